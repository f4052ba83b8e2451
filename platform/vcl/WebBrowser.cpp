/*
 * Shows HTML pages from the web or from local files in a scrolling control, loading each page on a
 * worker thread. Navigate, Refresh, GoBack and GoForward all end in StartLoad, which shares a job
 * object with a detached thread running RunJob. A 20 ms timer polls that job on the UI thread, and
 * PollTimer passes the result to Finish, which sets the page, lays it out and fires the events.
 * Layout is put off by FLayoutDirty until EnsureLayout runs. FScrollY, the page row at the top of
 * the view, ties together painting, the scroll bar and the search for links under the mouse.
 */
#include "vcl/WebBrowser.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "rtl/PlainFile.h"
#include "rtl/Streams.h"
#include "vcl/Graphics.h"
#include "vcl/Jpeg.h"
#include "web/Http.h"

QUILLA_PUBLISHED(TWebBrowser,
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(false),
  Property("OnTitleChange", &Self::GetOnTitleChange, &Self::SetOnTitleChange),
  Property("OnNavigateComplete2", &Self::GetOnNavigateComplete2, &Self::SetOnNavigateComplete2),
  Property("OnDocumentComplete", &Self::GetOnDocumentComplete, &Self::SetOnDocumentComplete))

// One page being fetched. The worker thread owns a reference and fills in
// the result; the control polls it and drops it when a newer navigation
// starts, so a worker that is still waiting never touches the control.
struct TWebBrowserJob {
  // Guards the result fields from Done to Images. Cancel is atomic and needs no lock; Deadline is
  // set before the worker starts and read only by the control.
  std::mutex Lock;
  bool Done = false;
  bool Ok = false;
  std::string Body;
  String ContentType;
  String FinalUrl;
  std::map<String, std::string> Images;  // pictures of an http:// page, by address
  std::atomic<bool> Cancel{false};
  std::chrono::steady_clock::time_point Deadline;
};

namespace {

constexpr int kLineStep = 20;
constexpr size_t kMaxPictures = 32;
// This limit holds for local pages and pictures, which go through ReadFileBytes.
constexpr std::int64_t kMaxFileBytes = 32 * 1024 * 1024;

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
String LowerAscii(String s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool IsHttp(const String& url) {
  const String scheme = LowerAscii(url.substr(0, 8));
  return scheme.rfind("http://", 0) == 0 || scheme == "https://";
}

// An address with a scheme other than file: (a drive letter is not one).
bool HasOtherScheme(const String& url) {
  size_t colon = url.find(':');
  // In "C:\help.htm" the colon is at index 1, so it counts as a drive and the address as local.
  if (colon == String::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = url[i];
    // A character no scheme may hold shows that the colon belongs to a path, as in "dir/a:b.htm".
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return LowerAscii(url.substr(0, colon)) != "file";
}

// Turns "a%20b" into "a b"; a percent sign without two hex digits after it, as in "100%", stays as
// it is.
String PercentDecode(const String& s) {
  String out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool IsRegularFile(const String& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file a local address names; Windows separators are accepted.
String LocalPath(const String& url) {
  String p = url;
  size_t hash = p.find('#');
  // The fragment is cut before decoding, so a "%23" in a file: address still becomes a "#" in the
  // file name.
  if (hash != String::npos) p.resize(hash);
  if (LowerAscii(p.substr(0, 7)) == "file://") {
    p = PercentDecode(p.substr(7));
    // "/C:/help/a.htm" loses its leading slash and becomes "C:/help/a.htm".
    if (p.size() > 2 && p[0] == '/' && p[2] == ':') p = p.substr(1);  // file:///C:/...
  }
  // The name is tried as written first, since a backslash may be a real part of a file name here;
  // only when no such file exists are the separators turned.
  if (!IsRegularFile(p) && p.find('\\') != String::npos) {
    String q = p;
    std::replace(q.begin(), q.end(), '\\', '/');
    return q;
  }
  return p;
}

bool ReadFileBytes(const String& path, std::string& out) {
  // A page or a picture is read only when it is a plain file, without
  // waiting at the open: a FIFO in a help page's place holds nothing up.
  return ReadPlainFile(path, out, static_cast<std::uint64_t>(kMaxFileBytes)) == TPlainFileRead::Done;
}

// The sources of the pictures of a page, resolved.
void PictureSources(const THtmlNode* n, const String& base, std::vector<String>& out) {
  // An explicit stack replaces recursion, so a deeply nested page cannot exhaust the call stack in
  // this walk.
  std::vector<const THtmlNode*> todo{n};
  while (!todo.empty() && out.size() < kMaxPictures) {
    const THtmlNode* c = todo.back();
    todo.pop_back();
    if (c->Kind == THtmlNode::nkElement && c->Tag == "img" && !c->Attr("src").empty()) {
      String u = HtmlResolveUrl(base, c->Attr("src"));
      if (std::find(out.begin(), out.end(), u) == out.end()) out.push_back(u);
    }
    // Pushing the children in reverse makes them pop in document order, so the limit keeps the
    // first pictures of the page.
    for (size_t i = c->Children.size(); i-- > 0;) todo.push_back(c->Children[i].get());
  }
}

// Runs on the worker thread. It works on locals and takes the lock only at the end, so the control
// sees either no result or a whole one. Its own reference keeps the job alive even when the
// control is gone.
void RunJob(std::shared_ptr<TWebBrowserJob> job, String url, int timeout) {
  bool ok = false;
  std::string body;
  String contentType, finalUrl = url;
  std::map<String, std::string> pictures;
  try {
    if (IsHttp(url)) {
      auto start = std::chrono::steady_clock::now();
      THttpResponse r = HttpGet(url, timeout, &job->Cancel);
      // After a redirect this is the address reached, and the page's relative picture addresses
      // are resolved against it.
      finalUrl = r.Url;
      if (r.Ok && r.Status >= 200 && r.Status < 300) {
        ok = true;
        body.swap(r.Body);
        contentType = r.ContentType;
        // The page's pictures, within what is left of the time.
        auto root = ParseHtml(HtmlBytesToUtf8(body, HttpCharset(contentType)));
        std::vector<String> sources;
        PictureSources(root.get(), finalUrl, sources);
        for (const String& src : sources) {
          if (!IsHttp(src)) continue;
          // One timeout covers the page and its pictures: with 10000 ms and 3000 already used, the
          // next picture gets at most 7000. A picture that fails is simply missing from the map.
          int used = static_cast<int>(
              std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
          if (used >= timeout || job->Cancel) break;
          THttpResponse p = HttpGet(src, timeout - used, &job->Cancel);
          if (p.Ok && p.Status >= 200 && p.Status < 300) pictures[src].swap(p.Body);
        }
      }
    } else if (!HasOtherScheme(url)) {
      ok = ReadFileBytes(LocalPath(url), body);
    }
  } catch (...) {
    // An exception leaving a detached thread would end the program. It fails the whole load, even
    // when the page itself had arrived and only its pictures were being collected.
    ok = false;
  }
  std::lock_guard<std::mutex> g(job->Lock);
  job->Ok = ok;
  job->Body.swap(body);
  job->ContentType = contentType;
  job->FinalUrl = finalUrl;
  job->Images.swap(pictures);
  job->Done = true;
}

// A picture's bytes as a bitmap: BMP and JPEG; anything else is left out.
bool DecodePicture(const std::string& bytes, HBITMAP& bitmap, int& width, int& height) {
  if (bytes.size() < 4) return false;
  TStringStream stream(bytes);
  std::unique_ptr<TGraphic> graphic;
  // The decoder is chosen by the leading bytes, not by the file name or content type.
  if (bytes[0] == 'B' && bytes[1] == 'M') {
    auto bmp = std::make_unique<TBitmap>();
    bmp->LoadFromStream(&stream);
    graphic = std::move(bmp);
  } else if (static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8) {
    auto jpg = std::make_unique<TJPEGImage>();
    jpg->LoadFromStream(&stream);
    graphic = std::move(jpg);
  } else {
    return false;
  }
  width = graphic->Width();
  height = graphic->Height();
  // Allows up to 16777216 pixels, such as 4096 by 4096. The product is taken in 64 bits so that it
  // cannot overflow.
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > 16LL * 1024 * 1024) return false;
  TBitmap out;
  out.SetPixelFormat(pf24bit);
  out.SetSize(width, height);
  out.Canvas()->Draw(0, 0, graphic.get());
  // ReleaseHandle passes the bitmap to the caller; otherwise it would be deleted together with the
  // local TBitmap.
  bitmap = out.ReleaseHandle();
  return bitmap != nullptr;
}

}  // namespace

TWebBrowser::TWebBrowser(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 300;
  FHeight = 150;
  SetTabStop(false);
  DoubleBuffered = true;
  FPoll = std::make_unique<TTimer>(nullptr);
  FPoll->SetEnabled(false);
  FPoll->SetInterval(20);
  FPoll->OnTimer = TNotifyEvent(this, &TWebBrowser::PollTimer);
  FPage.SetImageLoader([this](const String& Url, HBITMAP& Bitmap, int& Width, int& Height) {
    return LoadImage(Url, Bitmap, Width, Height);
  });
}

TWebBrowser::~TWebBrowser() {
  FPoll->SetEnabled(false);
  // The worker is told to stop but not waited for, so closing a window is not held up by a slow
  // server.
  if (FJob) FJob->Cancel = true;
}

void TWebBrowser::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL;
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TWebBrowser::CreateWnd() {
  TWinControl::CreateWnd();
  FLayoutDirty = true;
  UpdateScrollBar();
}

void TWebBrowser::Navigate(const String& URL) {
  // A new navigation drops the forward entries: with A, B, C and B current, going to D leaves A,
  // B, D.
  if (FHistoryIndex + 1 < static_cast<int>(FHistory.size())) FHistory.resize(static_cast<size_t>(FHistoryIndex + 1));
  FHistory.push_back(URL);
  FHistoryIndex = static_cast<int>(FHistory.size()) - 1;
  StartLoad(URL);
}

void TWebBrowser::Refresh() {
  // Loads the current address again without touching the history.
  if (!FLocationURL.empty()) StartLoad(FLocationURL);
}

void TWebBrowser::Stop() {
  if (FJob) FJob->Cancel = true;
  // Without FJob the result is never picked up, so the old page stays on view and no event fires
  // for the stopped load.
  FJob.reset();
  FPoll->SetEnabled(false);
  FBusy = false;
}

void TWebBrowser::GoBack() {
  if (FHistoryIndex <= 0) return;
  // The index moves at once, before the page has arrived, and stays moved if the load is stopped
  // or fails.
  --FHistoryIndex;
  StartLoad(FHistory[static_cast<size_t>(FHistoryIndex)]);
}

void TWebBrowser::GoForward() {
  if (FHistoryIndex + 1 >= static_cast<int>(FHistory.size())) return;
  ++FHistoryIndex;
  StartLoad(FHistory[static_cast<size_t>(FHistoryIndex)]);
}

void TWebBrowser::StartLoad(const String& URL) {
  if (FJob) FJob->Cancel = true;
  // Finish compares this number to find out whether an event handler has started another load.
  ++FNavigation;
  auto job = std::make_shared<TWebBrowserJob>();
  // The extra second lets the worker report its own timeout before the control gives up on it.
  job->Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FTimeout + 1000);
  FJob = job;
  FBusy = true;
  FPendingURL = URL;
  std::thread(RunJob, job, URL, FTimeout).detach();
  FPoll->SetEnabled(true);
}

void TWebBrowser::PollTimer(TObject*) {
  // A reference of its own keeps the job alive here, whatever happens to FJob meanwhile.
  std::shared_ptr<TWebBrowserJob> job = FJob;
  if (!job) {
    FPoll->SetEnabled(false);
    return;
  }
  bool done, ok = false;
  std::string body;
  String contentType, finalUrl;
  {
    std::lock_guard<std::mutex> g(job->Lock);
    done = job->Done;
    if (done) {
      ok = job->Ok;
      // Only the body is moved out; the pictures stay in the job, where LoadImage finds them
      // during layout.
      body.swap(job->Body);
      contentType = job->ContentType;
      finalUrl = job->FinalUrl;
    }
  }
  if (!done) {
    // The worker keeps its own time; this is the last word if it does not.
    if (std::chrono::steady_clock::now() < job->Deadline) return;
    job->Cancel = true;
    // Past the deadline ok is still false, so Finish shows an empty page under the address asked
    // for.
    finalUrl = FPendingURL;
  }
  // Polling stops before Finish because an event handler there may navigate and switch the timer
  // on again; stopping it afterwards would strand that load.
  FPoll->SetEnabled(false);
  Finish(ok, body, contentType, finalUrl.empty() ? FPendingURL : finalUrl);
}

bool TWebBrowser::LoadImage(const String& Url, HBITMAP& Bitmap, int& Width, int& Height) {
  std::string bytes;
  if (FJob) {
    // The lock is needed because a layout can run while a newer load is pending, whose worker may
    // be filling this very job.
    std::lock_guard<std::mutex> g(FJob->Lock);
    auto it = FJob->Images.find(Url);
    if (it != FJob->Images.end()) bytes = it->second;
  }
  if (bytes.empty()) {
    // Web pictures are never fetched here, since this runs on the UI thread during layout; one the
    // worker did not bring is left out.
    if (IsHttp(Url) || HasOtherScheme(Url)) return false;
    if (!ReadFileBytes(LocalPath(Url), bytes)) return false;
  }
  try {
    return DecodePicture(bytes, Bitmap, Width, Height);
  } catch (...) {
    return false;  // a broken picture is left out
  }
}

void TWebBrowser::Finish(bool Ok, const std::string& Body, const String& ContentType, const String& FinalUrl) {
  // A handler that navigates changes FNavigation. The remaining events of this page are then
  // skipped and FBusy stays true for the new load.
  const unsigned nav = FNavigation;
  String location = FinalUrl;
  if (!IsHttp(location) && !HasOtherScheme(location)) location = FPendingURL;
  FLocationURL = location;
  if (Ok) {
    // A local page gets its file path as base, so its relative links and pictures resolve to
    // files.
    FPage.SetHtml(HtmlBytesToUtf8(Body, HttpCharset(ContentType)), IsHttp(location) ? location : LocalPath(location));
  } else {
    // A failed load shows an empty page, and the same events fire as for a good one.
    FPage.SetHtml(String(), location);
  }
  // The pictures are read now, while the fetched ones are at hand.
  FLayoutDirty = true;
  EnsureLayout();
  FJob.reset();
  FScrollY = 0;
  FLocationName = FPage.Title().empty() ? location : FPage.Title();
  // EnsureLayout has set the bar with the old page's offset, so it is set again after the return
  // to the top.
  UpdateScrollBar();
  Invalidate();
  if (OnNavigateComplete2) OnNavigateComplete2(this, location);
  if (nav != FNavigation) return;
  if (OnTitleChange) OnTitleChange(this, FLocationName);
  if (nav != FNavigation) return;
  // Cleared before the last event, so its handler sees the load as finished, and a navigation it
  // starts is not marked idle afterwards.
  FBusy = false;
  if (OnDocumentComplete) OnDocumentComplete(this, location);
}

void TWebBrowser::EnsureLayout() {
  int width = std::max(1, ClientWidth());
  // Line breaks depend on the client width, so a new width forces a layout even when nothing
  // marked it dirty.
  if (!FLayoutDirty && FPage.LayoutWidth() == width) return;
  FLayoutDirty = false;
  HDC dc = CreateCompatibleDC(nullptr);
  FPage.Layout(dc, width);
  DeleteDC(dc);
  // A wider view can make the page shorter, which may leave the old offset past its end.
  FScrollY = std::clamp(FScrollY, 0, MaxScroll());
  UpdateScrollBar();
}

const TWebPage& TWebBrowser::Page() {
  EnsureLayout();
  return FPage;
}

// A page 1000 high in a view of 300 scrolls to 700 at most; a page that fits gives 0.
int TWebBrowser::MaxScroll() { return std::max(0, FPage.ContentHeight() - ClientHeight()); }

// Keys, wheel, scroll bar and links within the page all scroll through here, so the range is kept
// in one place and an unchanged position repaints nothing.
void TWebBrowser::SetScrollTop(int Value) {
  EnsureLayout();
  int v = std::clamp(Value, 0, MaxScroll());
  if (v == FScrollY) return;
  FScrollY = v;
  UpdateScrollBar();
  Invalidate();
}

void TWebBrowser::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  // SIF_DISABLENOSCROLL greys the bar instead of hiding it when the page fits, so the width used
  // for layout does not change with the page's height.
  si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  // nMax is inclusive: for a height of 1000 and a view of 300 it is 999, and the furthest thumb
  // position, 999 - 300 + 1 = 700, equals MaxScroll.
  si.nMax = std::max(0, FPage.ContentHeight() - 1);
  si.nPage = static_cast<UINT>(std::max(0, ClientHeight()));
  si.nPos = FScrollY;
  SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

void TWebBrowser::Resize() {
  TWinControl::Resize();
  FLayoutDirty = true;
  if (HandleAllocated()) {
    EnsureLayout();
    Invalidate();
  }
}

void TWebBrowser::PaintWindow(HDC DC) {
  EnsureLayout();
  TRect client = ClientRect();
  HBRUSH br = CreateSolidBrush(FPage.Background());
  FillRect(DC, &client, br);
  DeleteObject(br);
  // The clip is in page coordinates: scrolled by 200 in a view of 300, rows 200 to 500 are
  // painted.
  TRect clip{0, FScrollY, client.right, FScrollY + client.bottom};
  FPage.Paint(DC, 0, -FScrollY, clip);
}

// PaintWindow fills the whole client area itself, so erasing it first would only add flicker.
void TWebBrowser::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// Without this a dialog would use the arrow keys to move the focus instead of letting them scroll.
void TWebBrowser::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

void TWebBrowser::WMKeyDown(TMessage& Message) {
  // A page step keeps one line step in view: 280 for a height of 300, and never less than 20.
  int page = std::max(kLineStep, ClientHeight() - kLineStep);
  switch (Message.WParam) {
    case VK_UP: SetScrollTop(FScrollY - kLineStep); break;
    case VK_DOWN: SetScrollTop(FScrollY + kLineStep); break;
    case VK_PRIOR: SetScrollTop(FScrollY - page); break;
    case VK_NEXT: SetScrollTop(FScrollY + page); break;
    case VK_HOME: SetScrollTop(0); break;
    case VK_END: SetScrollTop(MaxScroll()); break;
    default: TWinControl::Dispatch(Message); return;
  }
  Message.Result = 0;
}

void TWebBrowser::WMVScroll(TMessage& Message) {
  int page = std::max(kLineStep, ClientHeight() - kLineStep);
  switch (LOWORD(Message.WParam)) {
    case SB_LINEUP: SetScrollTop(FScrollY - kLineStep); break;
    case SB_LINEDOWN: SetScrollTop(FScrollY + kLineStep); break;
    case SB_PAGEUP: SetScrollTop(FScrollY - page); break;
    case SB_PAGEDOWN: SetScrollTop(FScrollY + page); break;
    case SB_TOP: SetScrollTop(0); break;
    case SB_BOTTOM: SetScrollTop(MaxScroll()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      // The position is asked for because the message carries only 16 bits of it, too few for a
      // page taller than 65535.
      si.fMask = SIF_TRACKPOS;
      if (GetScrollInfo(Handle(), SB_VERT, &si)) SetScrollTop(si.nTrackPos);
      break;
    }
    default: break;
  }
  Message.Result = 0;
}

bool TWebBrowser::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TWinControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // One notch of 120 scrolls 60 pixels. Multiplying before dividing keeps the small steps of fine
  // wheels: a delta of 40 still gives 20.
  SetScrollTop(FScrollY - WheelDelta * 3 * kLineStep / WHEEL_DELTA);
  return true;
}

void TWebBrowser::WMSetCursor(TMessage& Message) {
  POINT pt{};
  if (LOWORD(Message.LParam) == HTCLIENT && GetCursorPos(&pt) && ::ScreenToClient(Handle(), &pt) &&
      FPage.LinkAt(pt.x, pt.y + FScrollY) >= 0) {
    ::SetCursor(LoadCursor(nullptr, IDC_HAND));
    Message.Result = TRUE;
    return;
  }
  TWinControl::Dispatch(Message);
}

void TWebBrowser::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TWinControl::MouseDown(Button, Shift, X, Y);
  // A click gives the view the focus, so that the wheel and the keys
  // scroll it.
  if (!Focused() && CanFocus()) SetFocus();
  // Link positions are in page coordinates, hence the added scroll offset.
  if (Button == mbLeft) FPressedLink = FPage.LinkAt(X, Y + FScrollY);
}

void TWebBrowser::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TWinControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  int link = FPage.LinkAt(X, Y + FScrollY);
  int pressed = FPressedLink;
  FPressedLink = -1;
  // The button must go down and up on the same link, so dragging off it before the release cancels
  // the click.
  if (link < 0 || link != pressed) return;
  String url = FPage.Links()[static_cast<size_t>(link)].Url;
  String lower = LowerAscii(url);
  // Script and mail links do nothing here; a link within the page goes to
  // its top. Any target (a new window too) opens in this view.
  if (lower.compare(0, 11, "javascript:") == 0 || lower.compare(0, 7, "mailto:") == 0) return;
  size_t hash = url.find('#');
  if (hash != String::npos && url.substr(0, hash) == FPage.BaseUrl()) {
    SetScrollTop(0);
    return;
  }
  Navigate(url);
}
