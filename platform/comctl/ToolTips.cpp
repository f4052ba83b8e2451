// The tooltip window class. The control learns where the pointer is from
// mouse messages relayed to it (TTM_RELAYEVENT) or taken from the tools'
// windows it sub-classes (TTF_SUBCLASS). Resting on a tool for the initial
// delay shows the tip below the pointer; leaving the tool, pressing a button
// or the automatic delay hides it. Tracking tools are shown and placed by
// the program.
#include <algorithm>
#include <map>
#include <vector>

#include "CommCtrlInternal.h"
#include "comctl/ToolTipsApi.h"

namespace {

// Runs a pop-up window that shows a short text for the tool under the pointer. Mouse messages
// arrive through WatchProc or from the program as TTM_RELAYEVENT and reach Relay, which picks the
// tool with FindAt and starts a timer; the timer leads through ShowAtCursor to Show, and Hide
// takes the window away. State lives in one Tip per window, kept in the window's extra bytes from
// WM_NCCREATE to WM_NCDESTROY, while the table of watched windows is shared by all tips. The index
// in current ties the steps together, so Hide must run before it changes.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr UINT_PTR kLeaveTimer = 3;
constexpr int kMargin = 3;

struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  String text;
  bool callback = false;
  LPARAM param = 0;
};

struct Tip {
  HWND hwnd = nullptr;
  std::vector<Tool> tools;
  bool active = true;
  int current = -1;  // the tool under the pointer
  bool shown = false;
  bool tracking = false;
  POINT trackPos{};
  DWORD lastHide = 0;
  UINT initial = 500, autopop = 5000, reshow = 100;
  COLORREF bk = CLR_NONE, fg = CLR_NONE;
  // Negative means a single line; zero or more turns on word wrap, and a positive value is the
  // wrap width in pixels.
  int maxWidth = -1;
  // The text as measured by Show; Paint draws this copy, so the owner is not asked again on a
  // repaint.
  String shownText;
  HFONT font = nullptr;
};

Tip* Get(HWND hwnd) { return reinterpret_cast<Tip*>(GetWindowLongPtr(hwnd, 0)); }

// Windows whose mouse messages the tooltips watch: their own procedure and
// the tips that watch them.
struct Watched {
  WNDPROC proc = nullptr;
  std::vector<HWND> tips;
};
std::map<HWND, Watched>& WatchedWindows() {
  static std::map<HWND, Watched> m;
  return m;
}

// Stands in for a watched window's procedure: it relays mouse messages to the tips first, then
// passes the message on to the procedure it replaced.
LRESULT WatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& all = WatchedWindows();
  auto it = all.find(hwnd);
  if (it == all.end()) return DefWindowProc(hwnd, msg, wParam, lParam);
  // Taken out before any relay or erase, because the entry may be gone by the time it is needed
  // below.
  WNDPROC proc = it->second.proc;
  if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_NCMOUSEMOVE) {
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    // A copy, because handling a relayed message can notify tool owners, and they may add or
    // remove tools and so change the list.
    std::vector<HWND> tips = it->second.tips;
    for (HWND tip : tips)
      if (IsWindow(tip)) SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    all.erase(hwnd);
  }
  return CallWindowProc(proc, hwnd, msg, wParam, lParam);
}

void Watch(HWND window, HWND tip) {
  if (!IsWindow(window)) return;
  auto& all = WatchedWindows();
  auto it = all.find(window);
  if (it == all.end()) {
    Watched w;
    // Sub-classes once per window. A second tip finds the entry and only joins the list;
    // sub-classing again would store WatchProc as its own next procedure and make it call itself
    // without end.
    w.proc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchProc)));
    it = all.emplace(window, w).first;
  }
  if (std::find(it->second.tips.begin(), it->second.tips.end(), tip) == it->second.tips.end())
    it->second.tips.push_back(tip);
}

void Unwatch(HWND window, HWND tip) {
  auto& all = WatchedWindows();
  auto it = all.find(window);
  if (it == all.end()) return;
  auto& tips = it->second.tips;
  tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
  // The procedure stays in place (another sub-class may sit above it); it
  // passes everything on once no tip watches.
}

HWND ToolWindow(const Tool& t) { return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd; }

int Find(Tip* tip, HWND hwnd, UINT_PTR id) {
  for (size_t i = 0; i < tip->tools.size(); ++i)
    if (tip->tools[i].hwnd == hwnd && tip->tools[i].id == id) return static_cast<int>(i);
  return -1;
}

// The first match in order of adding wins where rectangles overlap. Tracking tools are skipped
// because the program shows them. PtInRect leaves out the right and bottom edges: in {0,0,20,20},
// x = 19 hits and x = 20 does not.
int FindAt(Tip* tip, HWND window, POINT client) {
  for (size_t i = 0; i < tip->tools.size(); ++i) {
    const Tool& t = tip->tools[i];
    if (t.flags & TTF_TRACK) continue;
    if (t.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(t.id) == window) return static_cast<int>(i);
    } else if (t.hwnd == window && PtInRect(&t.rect, client)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Returns the stored text, or asks the owner for it. The owner may point lpszText at its own
// string or fill szText; lpszText wins when both are set. The answer is copied into a String at
// once.
String TextOf(Tip* tip, Tool& t) {
  if (!t.callback) return t.text;
  NMTTDISPINFO di;
  di.hdr.hwndFrom = tip->hwnd;
  di.hdr.idFrom = t.id;
  di.hdr.code = TTN_GETDISPINFO;
  di.uFlags = t.flags;
  di.lParam = t.param;
  if (!t.hwnd) return String();
  SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&di));
  String s = di.lpszText && di.lpszText != LPSTR_TEXTCALLBACK ? String(di.lpszText) : String(di.szText);
  if (s.empty() && IsWindow(t.hwnd)) {
    // Asked again under the request's other number, for owners that answer that one.
    di.hdr.code = TTN_NEEDTEXTW;
    di.lpszText = nullptr;
    di.szText[0] = '\0';
    SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&di));
    s = di.lpszText && di.lpszText != LPSTR_TEXTCALLBACK ? String(di.lpszText) : String(di.szText);
  }
  return s;
}

HFONT Font(Tip* tip) { return tip->font ? tip->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Measuring and painting must use the same flags, or the text would not fit the window Show sized
// for it.
UINT TextFormat(Tip* tip) {
  UINT f = DT_LEFT | DT_NOPREFIX;
  if (tip->maxWidth < 0) f |= DT_SINGLELINE;
  else f |= DT_WORDBREAK;
  return f;
}

// Stops the pop and leave timers even when nothing is shown. TTN_POP goes to the owner of the
// current tool, so callers change current after this call.
void Hide(Tip* tip) {
  KillTimer(tip->hwnd, kPopTimer);
  KillTimer(tip->hwnd, kLeaveTimer);
  if (!tip->shown) return;
  tip->shown = false;
  tip->lastHide = GetMessageTime();
  ShowWindow(tip->hwnd, SW_HIDE);
  if (tip->current >= 0 && tip->current < static_cast<int>(tip->tools.size())) {
    NMHDR nm;
    nm.hwndFrom = tip->hwnd;
    nm.idFrom = tip->tools[static_cast<size_t>(tip->current)].id;
    nm.code = TTN_POP;
    if (HWND to = tip->tools[static_cast<size_t>(tip->current)].hwnd)
      SendMessage(to, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
  }
}

// Shows tool `i` with its top-left corner at the screen point.
bool Show(Tip* tip, int i, POINT at) {
  if (i < 0 || i >= static_cast<int>(tip->tools.size())) return false;
  Tool& t = tip->tools[static_cast<size_t>(i)];
  String text = TextOf(tip, t);
  // An empty text means no tip: current and the window keep their state and the caller gets false.
  if (text.empty() || !IsWindow(tip->hwnd)) return false;
  tip->current = i;
  tip->shownText = text;
  HDC dc = GetDC(tip->hwnd);
  HGDIOBJ old = SelectObject(dc, Font(tip));
  RECT r{0, 0, tip->maxWidth > 0 ? tip->maxWidth : 4000, 0};
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, TextFormat(tip) | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(tip->hwnd, dc);
  // Adds the margin and one pixel of frame on both sides: a text of 100 by 16 gives a window of
  // 108 by 24. Paint insets by the same kMargin + 1.
  int w = (r.right - r.left) + 2 * kMargin + 2, h = (r.bottom - r.top) + 2 * kMargin + 2;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  int x = std::clamp<int>(at.x, 0, std::max(0, sw - w));
  int y = at.y;
  // Too low for the screen, the tip goes above the pointer instead. With a screen height of 1080,
  // the pointer at 1070 gives at.y = 1090; a tip 24 high would end at 1114, so y becomes 1042 and
  // the tip ends at 1066, four pixels above the pointer.
  if (y + h > sh) y = std::max(0, at.y - h - 24);
  SetWindowPos(tip->hwnd, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(tip->hwnd, nullptr, TRUE);
  tip->shown = true;
  NMHDR nm;
  nm.hwndFrom = tip->hwnd;
  nm.idFrom = t.id;
  nm.code = TTN_SHOW;
  if (t.hwnd) SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&nm));
  // Tracking tools stay up until the program ends tracking, so they get neither timer.
  if (!(t.flags & TTF_TRACK)) {
    if (tip->autopop > 0) SetTimer(tip->hwnd, kPopTimer, tip->autopop, nullptr);
    // Polls ten times a second whether the pointer has left, since no mouse message arrives once
    // it is over a window that is not relayed.
    SetTimer(tip->hwnd, kLeaveTimer, 100, nullptr);
  }
  return true;
}

void ShowAtCursor(Tip* tip, int i) {
  POINT p;
  GetCursorPos(&p);
  p.y += 20;
  Show(tip, i, p);
}

// Turns one mouse message into a change of current and a pending show. It does nothing while the
// control is inactive or a tracking tip is in use.
void Relay(Tip* tip, const MSG* m) {
  if (!m || !tip->active || tip->tracking) return;
  if (m->message != WM_MOUSEMOVE) {
    // Button and wheel messages end the tip and cancel a pending one; WM_NCMOUSEMOVE lies below
    // this range and changes nothing.
    if (m->message >= WM_LBUTTONDOWN && m->message <= WM_MOUSELAST) {
      KillTimer(tip->hwnd, kShowTimer);
      Hide(tip);
    }
    return;
  }
  POINT client{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
  int i = FindAt(tip, m->hwnd, client);
  // Nothing to do while the tip for this tool is up or the pointer stays outside the tools. With
  // the tip not up, a move on the same tool goes on and restarts the delay, so the tip comes when
  // the pointer rests.
  if (i == tip->current && (tip->shown || i < 0)) return;
  bool wasShown = tip->shown;
  if (i != tip->current) Hide(tip);
  tip->current = i;
  KillTimer(tip->hwnd, kShowTimer);
  if (i < 0) return;
  // Moving from one shown tip to the next shows it at once (the reshow delay).
  UINT delay = wasShown ? tip->reshow : tip->initial;
  if (delay == 0) ShowAtCursor(tip, i);
  else SetTimer(tip->hwnd, kShowTimer, delay, nullptr);
}

// Asks the system for the pointer's place instead of relying on the last message. The window under
// it must be the tool's own; a child window on top counts as having left.
bool CursorStillOn(Tip* tip) {
  if (tip->current < 0 || tip->current >= static_cast<int>(tip->tools.size())) return false;
  const Tool& t = tip->tools[static_cast<size_t>(tip->current)];
  POINT p;
  GetCursorPos(&p);
  HWND under = WindowFromPoint(p);
  HWND window = ToolWindow(t);
  if (under != window) return false;
  if (t.flags & TTF_IDISHWND) return true;
  ScreenToClient(window, &p);
  return PtInRect(&t.rect, p) != FALSE;
}

void ApplyInfo(Tool& t, const TOOLINFO& ti) {
  t.flags = ti.uFlags;
  t.hwnd = ti.hwnd;
  t.id = ti.uId;
  t.rect = ti.rect;
  t.callback = ti.lpszText == LPSTR_TEXTCALLBACK;
  t.text = !t.callback && ti.lpszText && !IS_INTRESOURCE(ti.lpszText) ? String(ti.lpszText) : String();
  t.param = ti.lParam;
}

// The text is left out, so lpszText stays as the caller set it.
void FillInfo(const Tool& t, TOOLINFO* ti) {
  ti->uFlags = t.flags;
  ti->hwnd = t.hwnd;
  ti->uId = t.id;
  ti->rect = t.rect;
  ti->lParam = t.param;
}

void Paint(Tip* tip, HDC dc) {
  RECT c{};
  GetClientRect(tip->hwnd, &c);
  COLORREF bk = tip->bk == CLR_NONE ? GetSysColor(COLOR_INFOBK) : tip->bk;
  COLORREF fg = tip->fg == CLR_NONE ? GetSysColor(COLOR_INFOTEXT) : tip->fg;
  HBRUSH b = CreateSolidBrush(bk);
  FillRect(dc, &c, b);
  DeleteObject(b);
  HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
  FrameRect(dc, &c, frame);
  DeleteObject(frame);
  HGDIOBJ old = SelectObject(dc, Font(tip));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fg);
  RECT r = c;
  InflateRect(&r, -(kMargin + 1), -(kMargin + 1));
  DrawText(dc, tip->shownText.c_str(), static_cast<int>(tip->shownText.size()), &r, TextFormat(tip));
  SelectObject(dc, old);
}

LRESULT TipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Tip* tip = Get(hwnd);
  if (!tip) {
    if (msg == WM_NCCREATE) {
      tip = new Tip;
      tip->hwnd = hwnd;
      SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(tip));
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  switch (msg) {
    case WM_CREATE: {
      // Always a bordered pop-up above the other windows, never activated.
      DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((style & ~(WS_CHILD | WS_BORDER | WS_CAPTION)) | WS_POPUP));
      DWORD ex = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
      SetWindowLong(hwnd, GWL_EXSTYLE, static_cast<LONG>(ex | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE));
      ShowWindow(hwnd, SW_HIDE);
      return 0;
    }
    case WM_NCDESTROY: {
      // Must come before the delete, or WatchProc would keep the handle of a window that is gone.
      for (const Tool& t : tip->tools)
        if (t.flags & TTF_SUBCLASS) Unwatch(ToolWindow(t), hwnd);
      SetWindowLongPtr(hwnd, 0, 0);
      delete tip;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    // Mouse input falls through to the tool below, so the tip does not itself count as the pointer
    // leaving the tool.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_SETFONT: tip->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(tip->font);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(hwnd, &ps);
      Paint(tip, dc);
      if (!wParam) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kShowTimer) {
        KillTimer(hwnd, kShowTimer);
        if (CursorStillOn(tip)) ShowAtCursor(tip, tip->current);
      } else if (wParam == kPopTimer) {
        Hide(tip);
      } else if (wParam == kLeaveTimer) {
        if (!CursorStillOn(tip)) {
          // Hide needs current for TTN_POP, so it is reset afterwards.
          Hide(tip);
          tip->current = -1;
        }
      }
      return 0;

    case TTM_ACTIVATE:
      tip->active = wParam != 0;
      if (!tip->active) Hide(tip);
      return 0;
    case TTM_SETDELAYTIME: {
      int v = static_cast<int>(static_cast<SHORT>(LOWORD(lParam)));
      switch (wParam) {
        case TTDT_INITIAL: tip->initial = v < 0 ? 500 : static_cast<UINT>(v); break;
        case TTDT_AUTOPOP: tip->autopop = v < 0 ? 5000 : static_cast<UINT>(v); break;
        case TTDT_RESHOW: tip->reshow = v < 0 ? 100 : static_cast<UINT>(v); break;
        default:
          // Sets all three from one value: 200 gives an initial delay of 200, an autopop of 2000
          // and a reshow of 40.
          tip->initial = v < 0 ? 500 : static_cast<UINT>(v);
          tip->autopop = tip->initial * 10;
          tip->reshow = tip->initial / 5;
          break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      switch (wParam) {
        case TTDT_AUTOPOP: return tip->autopop;
        case TTDT_RESHOW: return tip->reshow;
        default: return tip->initial;
      }
    case TTM_ADDTOOL: {
      auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
      if (!ti) return FALSE;
      Tool t;
      ApplyInfo(t, *ti);
      int at = Find(tip, t.hwnd, t.id);
      // Adding a known tool replaces it in place, so the indexes, and with them current, stay
      // valid.
      if (at >= 0) tip->tools[static_cast<size_t>(at)] = t;
      else tip->tools.push_back(t);
      if (t.flags & TTF_SUBCLASS) Watch(ToolWindow(t), hwnd);
      return TRUE;
    }
    case TTM_DELTOOL: {
      auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
      int at = ti ? Find(tip, ti->hwnd, ti->uId) : -1;
      if (at < 0) return 0;
      if (at == tip->current) {
        Hide(tip);
        tip->current = -1;
      } else if (at < tip->current) {
        // Later tools move down one place: with current 3, deleting tool 1 makes it 2.
        --tip->current;
      }
      Tool t = tip->tools[static_cast<size_t>(at)];
      tip->tools.erase(tip->tools.begin() + at);
      if (t.flags & TTF_SUBCLASS) Unwatch(ToolWindow(t), hwnd);
      return 0;
    }
    case TTM_NEWTOOLRECT: {
      auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
      int at = ti ? Find(tip, ti->hwnd, ti->uId) : -1;
      if (at >= 0) tip->tools[static_cast<size_t>(at)].rect = ti->rect;
      return 0;
    }
    case TTM_RELAYEVENT: Relay(tip, reinterpret_cast<const MSG*>(lParam)); return 0;
    case TTM_GETTOOLINFO:
    case TTM_GETCURRENTTOOL: {
      auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
      // The current tool counts only while its tip is up; ti may be null in that case, and the
      // answer just tells whether there is one.
      int at = msg == TTM_GETCURRENTTOOL ? (tip->shown ? tip->current : -1) : (ti ? Find(tip, ti->hwnd, ti->uId) : -1);
      if (at < 0) return FALSE;
      if (ti) FillInfo(tip->tools[static_cast<size_t>(at)], ti);
      return TRUE;
    }
    case TTM_SETTOOLINFO: {
      auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
      int at = ti ? Find(tip, ti->hwnd, ti->uId) : -1;
      if (at >= 0) ApplyInfo(tip->tools[static_cast<size_t>(at)], *ti);
      return 0;
    }
    case TTM_GETTEXT: {
      auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
      int at = ti ? Find(tip, ti->hwnd, ti->uId) : -1;
      if (at < 0 || !ti->lpszText) return 0;
      String s = TextOf(tip, tip->tools[static_cast<size_t>(at)]);
      // The buffer is at least 80 bytes, as the platform's callers give.
      size_t n = std::min<size_t>(s.size(), 79);
      while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
      // The cut does not split a UTF-8 character. If a two-byte character takes bytes 78 and 79 of
      // the text, n starts at 79, sees a continuation byte there and steps back to 78.
      s.copy(ti->lpszText, n);
      ti->lpszText[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case TTM_UPDATETIPTEXT: {
      auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
      int at = ti ? Find(tip, ti->hwnd, ti->uId) : -1;
      if (at < 0) return 0;
      Tool& t = tip->tools[static_cast<size_t>(at)];
      t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
      t.text = !t.callback && ti->lpszText ? String(ti->lpszText) : String();
      if (tip->shown && at == tip->current) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        Show(tip, at, POINT{r.left, r.top});
      }
      return 0;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(tip->tools.size());
    case TTM_TRACKACTIVATE: {
      auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
      int at = ti ? Find(tip, ti->hwnd, ti->uId) : -1;
      if (wParam && at >= 0) {
        // Set before Show, so that from here on Relay leaves the tip alone.
        tip->tracking = true;
        Show(tip, at, tip->trackPos);
      } else {
        tip->tracking = false;
        Hide(tip);
      }
      return 0;
    }
    case TTM_TRACKPOSITION:
      tip->trackPos = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (tip->tracking && tip->shown)
        SetWindowPos(hwnd, HWND_TOPMOST, tip->trackPos.x, tip->trackPos.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    case TTM_SETTIPBKCOLOR: tip->bk = static_cast<COLORREF>(wParam); InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case TTM_SETTIPTEXTCOLOR: tip->fg = static_cast<COLORREF>(wParam); InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case TTM_SETMAXTIPWIDTH: {
      int old = tip->maxWidth;
      // Takes effect at the next Show, which measures anew; the tip on screen is not resized.
      tip->maxWidth = static_cast<int>(lParam);
      return old;
    }
    case TTM_GETMAXTIPWIDTH: return tip->maxWidth;
    case TTM_POP: Hide(tip); return 0;
    case TTM_POPUP:
      // Shows the tool under the pointer now, without the delay.
      if (tip->current < 0 && !tip->tools.empty()) {
        POINT p;
        GetCursorPos(&p);
        HWND under = WindowFromPoint(p);
        ScreenToClient(under, &p);
        tip->current = FindAt(tip, under, p);
      }
      if (tip->current >= 0) ShowAtCursor(tip, tip->current);
      return 0;
    case TTM_UPDATE:
      if (tip->shown) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default: break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterToolTipsClass() {
  WNDCLASS wc;
  wc.style = CS_SAVEBITS | CS_GLOBALCLASS;
  wc.lpfnWndProc = TipProc;
  // Room for the Tip pointer that Get reads at offset 0.
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = TOOLTIPS_CLASS;
  RegisterClass(&wc);
}
