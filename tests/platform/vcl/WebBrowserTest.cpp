/*
 * Loads pages into a web view on a real form and checks its events, layout, painted pixels,
 * scrolling and history. Navigate starts a load and returns at once; the result arrives while
 * messages are pumped, so a test navigates, calls WaitLoaded and then looks at the page. The
 * fixture builds the form and routes three of the view's events into a recorder that keeps their
 * order. Pages come from the test data, from files written to the temporary folder or from HTTP
 * servers inside the test. The last test creates the view from form text instead.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "../../WaitLimit.h"

#include "../web/TestHttpServer.h"
#include "classes/Streaming.h"
#include "rtl/Gbk.h"
#include "vcl/Forms.h"
#include "vcl/WebBrowser.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

using Clock = std::chrono::steady_clock;

// Ends with a slash so that a file name can be appended directly; LocationURL is compared with the
// joined string.
const std::string kData = std::string(QUILLA_TEST_DATA) + "/web/";

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Records the browser's events in order.
class TRecorder : public TObject {
 public:
  std::vector<std::string> Events;
  std::vector<bool> BusyAtComplete;
  // Must be set before a page completes, since DocumentComplete asks it for Busy().
  TWebBrowser* Browser = nullptr;
  void TitleChange(TObject*, const String& Text) { Events.push_back("title:" + Text); }
  void NavigateComplete(TObject*, const String& URL) { Events.push_back("nav:" + URL); }
  void DocumentComplete(TObject*, const String& URL) {
    Events.push_back("done:" + URL);
    BusyAtComplete.push_back(Browser->Busy());
  }
};

class WebBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    Form = new TForm(Application);
    Form->SetBounds(20, 20, 420, 520);
    Form->SetCaption("news");
    // The form owns the view, so TearDown deletes just the form.
    Browser = new TWebBrowser(Form);
    static_cast<TControl*>(Browser)->SetParent(Form);
    Browser->SetBounds(0, 0, 380, 460);
    Rec.Browser = Browser;
    // The handlers point at Rec, a member of the fixture, which outlives the form deleted in
    // TearDown.
    Browser->OnTitleChange = TWebBrowserTitleChange(&Rec, &TRecorder::TitleChange);
    Browser->OnNavigateComplete2 = TWebBrowserNavigateComplete2(&Rec, &TRecorder::NavigateComplete);
    Browser->OnDocumentComplete = TWebBrowserDocumentComplete(&Rec, &TRecorder::DocumentComplete);
    Form->Show();
    Pump();
  }
  void TearDown() override {
    delete Form;
    Pump();
  }
  static void Pump() { Application->ProcessMessages(); }
  // Runs the message loop until the page is shown; the time it took.
  long long WaitLoaded(int limitMs = kWaitLimitMs) {
    // Reaching the limit is no failure here: the loop just ends, so a caller that needs the page
    // checks Busy() itself. With nothing loading, the call costs one Pump.
    auto start = Clock::now();
    while (Browser->Busy() && Clock::now() - start < std::chrono::milliseconds(limitMs)) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Pump();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  }
  // Gives the first text box containing the needle, or null. The pointer leads into the current
  // page's boxes, so it must not be kept across a navigation.
  const TWebBox* Text(const std::string& needle) {
    for (const TWebBox& b : Browser->Page().Boxes())
      if (b.Kind == TWebBox::bkText && b.Text.find(needle) != std::string::npos) return &b;
    return nullptr;
  }
  // Takes client coordinates. Box rectangles are in page coordinates, which agree with them while
  // the view is not scrolled; otherwise ScrollTop() has to be subtracted from y.
  COLORREF ScreenPixel(int x, int y) {
    // Painted first, so that the pixel read belongs to the current page.
    Browser->Repaint();
    HDC dc = GetDC(Browser->Handle());
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(Browser->Handle(), dc);
    return c;
  }
  TForm* Form = nullptr;
  TWebBrowser* Browser = nullptr;
  TRecorder Rec;
};

TEST_F(WebBrowserTest, TheLocalNewsPageRenders) {
  const std::string url = kData + "news.html";
  Browser->Navigate(url);
  // Even a local file is loaded in the background, so the load is still pending here.
  EXPECT_TRUE(Browser->Busy());
  WaitLoaded();
  ASSERT_FALSE(Browser->Busy());
  // The checks below index the list and depend on its order: address, title, completion.
  ASSERT_EQ(Rec.Events.size(), 3u);
  EXPECT_EQ(Rec.Events[0], "nav:" + url);
  EXPECT_EQ(Rec.Events[1], "title:Zelto软件 产品消息 SS3600105");
  EXPECT_EQ(Rec.Events[2], "done:" + url);
  EXPECT_FALSE(Rec.BusyAtComplete.at(0));  // the program ignores completions while busy
  EXPECT_EQ(Browser->LocationURL(), url);
  EXPECT_EQ(Browser->LocationName(), "Zelto软件 产品消息 SS3600105");

  const TWebBox* h1 = Text("产品消息");
  const TWebBox* body = Text("欢迎使用");
  ASSERT_TRUE(h1 && body);
  EXPECT_GT(h1->Rect.bottom - h1->Rect.top, body->Rect.bottom - body->Rect.top);
  // The table's cells share columns.
  const TWebBox *v1 = Text("3.6.1"), *v2 = Text("3.6.2"), *d1 = Text("2026-11-01");
  ASSERT_TRUE(v1 && v2 && d1);
  EXPECT_EQ(v1->Rect.left, v2->Rect.left);
  EXPECT_GT(d1->Rect.left, v1->Rect.right);
  EXPECT_EQ(d1->Rect.top, v1->Rect.top);
  // The picture is shown: orange with a green bar across.
  const TWebBox* pic = nullptr;
  // There is no break, so the last image on the page is the one taken.
  for (const TWebBox& b : Browser->Page().Boxes())
    if (b.Kind == TWebBox::bkImage) pic = &b;
  ASSERT_TRUE(pic);
  ASSERT_GE(pic->Image, 0);
  EXPECT_EQ(ScreenPixel(pic->Rect.left + 5, pic->Rect.top + 5), RGB(255, 128, 0));
  EXPECT_EQ(ScreenPixel(pic->Rect.left + 40, pic->Rect.top + 20), RGB(0, 100, 0));
  // The page's own background colour.
  EXPECT_EQ(ScreenPixel(300, 3), RGB(255, 255, 240));
  const String png = String(QUILLA_TEST_TMP) + "/news.png";
  EXPECT_TRUE(SaveWindowPng(Form->Handle(), png));
}

TEST_F(WebBrowserTest, ALinkClickOpensTheLinkedPageAndHistoryGoesBack) {
  const std::string url = kData + "news.html";
  for (const char* label : {"下一页", "新窗口"}) {  // a new-window target opens here too
    Browser->Navigate(url);
    WaitLoaded();
    const TWebBox* link = Text(label);
    ASSERT_TRUE(link) << label;
    // Scrolls the link towards the top of the view. The click height uses ScrollTop() as read
    // back: a link from 600 to 620 in a view scrolled to 560 is clicked at 610 - 560 = 50.
    Browser->SetScrollTop(link->Rect.top - 40);
    int x = (link->Rect.left + link->Rect.right) / 2;
    int y = (link->Rect.top + link->Rect.bottom) / 2 - Browser->ScrollTop();
    // Drops the events of the first load, so that the last entry below belongs to the click.
    Rec.Events.clear();
    SimulateClick(Browser->Handle(), x, y);
    Pump();
    // The click started a load: still going, or (its page read by the
    // worker and polled while the click was pumped) done with page 2.
    ASSERT_TRUE(Browser->Busy() || Browser->LocationURL() == kData + "page2.html") << label;
    WaitLoaded();
    EXPECT_EQ(Browser->LocationURL(), kData + "page2.html") << label;
    EXPECT_EQ(Browser->LocationName(), "Zelto软件 第二页 MM新消息");
    EXPECT_EQ(Rec.Events.back(), "done:" + kData + "page2.html");
    EXPECT_EQ(Browser->ScrollTop(), 0);
  }
  // The two rounds visited news, page2, news, page2, so one step back is the news page and one
  // step forward is page 2 again.
  Browser->GoBack();
  WaitLoaded();
  EXPECT_EQ(Browser->LocationURL(), url);
  Browser->GoForward();
  WaitLoaded();
  EXPECT_EQ(Browser->LocationURL(), kData + "page2.html");
  // A click beside the links does nothing.
  SimulateClick(Browser->Handle(), 370, 440);
  Pump();
  EXPECT_FALSE(Browser->Busy());
}

TEST_F(WebBrowserTest, AMissingPageShowsAnEmptyViewAndStillCompletes) {
  const std::string missing = kData + "no-such-page.html";
  Browser->Navigate(missing);
  WaitLoaded();
  EXPECT_FALSE(Browser->Busy());
  EXPECT_TRUE(Browser->Page().Boxes().empty());
  ASSERT_EQ(Rec.Events.size(), 3u);
  // Without a title the address stands for it, as browsers show.
  EXPECT_EQ(Rec.Events[1], "title:" + missing);
  EXPECT_EQ(Rec.Events[2], "done:" + missing);
  EXPECT_EQ(ScreenPixel(100, 100), RGB(255, 255, 255));

  // Windows separators in a local path are accepted.
  std::string windowsStyle = std::string(QUILLA_TEST_DATA) + "\\web\\gbk.html";
  Browser->Navigate(windowsStyle);
  WaitLoaded();
  EXPECT_EQ(Browser->LocationName(), "中文标题");  // a GB2312 page read by its declaration
  EXPECT_TRUE(Text("简体中文页面"));
}

TEST_F(WebBrowserTest, AnHttpPageFromALocalServerRenders) {
  // Declared before the server, whose handler refers to it while answering.
  const std::string logo = ReadFile(kData + "logo.bmp");
  TTestHttpServer server([&](const std::string& path, const std::string&) -> std::string {
    // The page declares no charset itself; the Content-Type header tells that its bytes are GBK.
    // Its relative image address resolves to /pics/logo.bmp, answered by the next branch.
    if (path == "/MiniCN_7.html")
      return TTestHttpServer::Ok(Utf8ToGbk("<html><head><title>Zelto软件 MM今日特价</title></head><body>"
                                           "<h2>今日特价</h2><p><img src=\"pics/logo.bmp\"> 套餐八折</p></body></html>"),
                                 "text/html; charset=GBK");
    if (path == "/pics/logo.bmp") return TTestHttpServer::Ok(logo, "image/bmp");
    if (path == "/old") return "HTTP/1.1 302 Found\r\nLocation: /MiniCN_7.html\r\nContent-Length: 0\r\n\r\n";
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
  });
  Browser->Navigate(server.Url("/old"));
  WaitLoaded();
  // The address reported is the one the redirect led to, not the one asked for.
  EXPECT_EQ(Browser->LocationURL(), server.Url("/MiniCN_7.html"));
  EXPECT_EQ(Browser->LocationName(), "Zelto软件 MM今日特价");
  EXPECT_TRUE(Text("套餐八折"));
  const TWebBox* pic = nullptr;
  for (const TWebBox& b : Browser->Page().Boxes())
    if (b.Kind == TWebBox::bkImage) pic = &b;
  ASSERT_TRUE(pic);
  EXPECT_GE(pic->Image, 0);
  EXPECT_EQ(ScreenPixel(pic->Rect.left + 3, pic->Rect.top + 3), RGB(255, 128, 0));
  // A page the server does not have: an empty view.
  Browser->Navigate(server.Url("/MiniCN_8.html"));
  WaitLoaded();
  EXPECT_TRUE(Browser->Page().Boxes().empty());
}

TEST_F(WebBrowserTest, UnreachableAndSilentServersFailInTimeWithoutBlocking) {
  // An empty string from the handler leaves the request unanswered, so a fetch from this server
  // runs into the timeout.
  TTestHttpServer silent([](const std::string&, const std::string&) { return std::string(); });
  int freePort;
  {
    // The probe lives just long enough to be given a port. Once the block ends nobody listens
    // there, and a connection is refused.
    TTestHttpServer probe([](const std::string&, const std::string&) { return std::string("x"); });
    freePort = probe.Port();
  }
  Browser->SetTimeout(700);
  // MaxMs is set against the 700 ms timeout. The closed port has to fail within 500 ms, so without
  // waiting the timeout out; the silent servers get 2500 ms, which leaves room for a slow machine.
  struct Case {
    std::string Url;
    long long MaxMs;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(freePort) + "/MiniCN_7.html", 500},
      {silent.Url("/MiniCN_7.html"), 2500},
      // A secure address over a server that never answers waits its time too.
      {"https://127.0.0.1:" + std::to_string(silent.Port()) + "/MiniCN_7.html", 2500},
  };
  for (const Case& c : cases) {
    Rec.Events.clear();
    // The UI keeps running while the page is awaited: a timer keeps firing.
    int ticks = 0;
    struct TTicker : TObject {
      int* Count;
      void Tick(TObject*) { ++*Count; }
    } ticker;
    ticker.Count = &ticks;
    // Declared after the ticker, so the timer is destroyed before the object its handler points
    // to.
    TTimer timer(nullptr);
    timer.SetInterval(10);
    timer.OnTimer = TNotifyEvent(&ticker, &TTicker::Tick);
    auto t = Clock::now();
    Browser->Navigate(c.Url);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count(), 100) << c.Url;
    long long took = WaitLoaded();
    timer.SetEnabled(false);
    EXPECT_FALSE(Browser->Busy()) << c.Url;
    EXPECT_LT(took, c.MaxMs) << c.Url;
    // A refused connection may end before the timer has fired, so ticks are required for longer
    // waits only. 200 ms at a 10 ms interval has room for about 20 of them; asking for more than 5
    // tolerates a busy machine.
    if (took > 200) {
      EXPECT_GT(ticks, 5) << c.Url;
    }
    EXPECT_TRUE(Browser->Page().Boxes().empty()) << c.Url;
    ASSERT_FALSE(Rec.Events.empty()) << c.Url;
    EXPECT_EQ(Rec.Events.back(), "done:" + c.Url);
  }
}

TEST_F(WebBrowserTest, StopKeepsThePageShownAndRefreshReloadsIt) {
  const std::string path = std::string(QUILLA_TEST_TMP) + "/refresh.html";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // view reads it.
  std::ofstream(path, std::ios::binary) << "<title>first</title><p>one</p>";
  Browser->Navigate(path);
  WaitLoaded();
  ASSERT_TRUE(Text("one"));
  TTestHttpServer silent([](const std::string&, const std::string&) { return std::string(); });
  Rec.Events.clear();
  Browser->Navigate(silent.Url("/slow.html"));
  Pump();
  Browser->Stop();
  EXPECT_FALSE(Browser->Busy());
  WaitLoaded(300);
  EXPECT_TRUE(Rec.Events.empty());  // a stopped navigation reports nothing
  EXPECT_TRUE(Text("one"));
  std::ofstream(path, std::ios::binary) << "<title>second</title><p>two</p>";
  // Reloads the page shown, not the address of the stopped navigation.
  Browser->Refresh();
  WaitLoaded();
  EXPECT_EQ(Browser->LocationName(), "second");
  EXPECT_TRUE(Text("two"));
}

// The news pane's logic: a page whose title lacks the maker's name sends
// the view back to the local page, unless that page itself just completed.
class TNewsPane : public TObject {
 public:
  TWebBrowser* Browser = nullptr;
  // Title is already the new page's when DocumentComplete reads it, because a load reports its
  // title first.
  String Local, Title;
  int Completions = 0;
  void TitleChange(TObject*, const String& Text) { Title = Text; }
  void DocumentComplete(TObject*, const String& URL) {
    ++Completions;
    if (Browser->Busy()) return;
    // Without the comparison with Local, a local page lacking the name would be loaded again after
    // each of its own completions.
    if (Title.find("Zelto软件") == String::npos && URL != Local) Browser->Navigate(Local);
  }
};

TEST_F(WebBrowserTest, AFailedNewsPageFallsBackToTheLocalPage) {
  TNewsPane pane;
  pane.Browser = Browser;
  pane.Local = kData + "news.html";
  Browser->OnTitleChange = TWebBrowserTitleChange(&pane, &TNewsPane::TitleChange);
  Browser->OnDocumentComplete = TWebBrowserDocumentComplete(&pane, &TNewsPane::DocumentComplete);
  Browser->SetTimeout(500);
  int freePort;
  {
    TTestHttpServer probe([](const std::string&, const std::string&) { return std::string("x"); });
    freePort = probe.Port();
  }
  Browser->Navigate("http://127.0.0.1:" + std::to_string(freePort) + "/MiniCN_7.html");
  WaitLoaded();
  // The completion may arrive in the last Pump of the first wait, after its loop has ended, and
  // start the local load there; the second wait covers that.
  WaitLoaded();
  EXPECT_EQ(Browser->LocationURL(), pane.Local);
  // One for the unreachable address, whose title is the address itself and so lacks the name, and
  // one for the local page.
  EXPECT_EQ(pane.Completions, 2);
  EXPECT_TRUE(Text("产品消息"));
}

TEST_F(WebBrowserTest, LongPagesScrollByWheelBarAndKeys) {
  std::string html = "<html><body>";
  for (int i = 0; i < 120; ++i) html += "<p>第 " + std::to_string(i) + " 段 paragraph</p>";
  html += "</body></html>";
  const std::string path = std::string(QUILLA_TEST_TMP) + "/long.html";
  std::ofstream(path, std::ios::binary) << html;
  Browser->Navigate(path);
  WaitLoaded();
  ASSERT_GT(Browser->MaxScroll(), 1000);
  EXPECT_EQ(Browser->ScrollTop(), 0);
  SimulateClick(Browser->Handle(), 300, 100);  // takes the focus, as a click does
  Pump();
  // The wheel is simulated at a point on the screen, so the client point is converted first.
  POINT p{100, 100};
  ClientToScreen(Browser->Handle(), &p);
  SimulateWheel(p.x, p.y, -WHEEL_DELTA);
  Pump();
  EXPECT_EQ(Browser->ScrollTop(), 60);
  // SendMessage returns once the message is handled, so the new position can be read without a
  // Pump.
  SendMessage(Browser->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(Browser->ScrollTop(), 300);
  SendMessage(Browser->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(Browser->ScrollTop(), Browser->MaxScroll());
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(Browser->Handle(), SB_VERT, &si));
  EXPECT_EQ(si.nPos, Browser->ScrollTop());
  // nMax is the last position counted from zero: a content height of 3000 gives 2999.
  EXPECT_EQ(si.nMax + 1, Browser->Page().ContentHeight());
  SendMessage(Browser->Handle(), WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(Browser->ScrollTop(), 0);
  // The last paragraph is drawn where the scrolled view shows it.
  Browser->SetScrollTop(Browser->MaxScroll());
  // The paragraphs are numbered 0 to 119, so "119" occurs in the last one only.
  const TWebBox* last = Text("119");
  ASSERT_TRUE(last);
  int y = last->Rect.top - Browser->ScrollTop();
  EXPECT_GE(y, 0);
  EXPECT_LT(y, Browser->ClientHeight());
  SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/scrolled.png");
}

// A form that declares the news pane in its form text.
class TNewsHostForm : public TForm {
  QUILLA_CLASS(TNewsHostForm, TForm)
 public:
  explicit TNewsHostForm(TComponent* AOwner) : TForm(AOwner) {}
  // Filled in by ReadComponentText through the published field of the same name; null until then.
  TWebBrowser* wbMiniCN = nullptr;
  String Title;
  int Completed = 0;
  void wbMiniCNTitleChange(TObject*, const String& Text) { Title = Text; }
  void wbMiniCNDocumentComplete(TObject*, const String&) { ++Completed; }
};

}  // namespace

// The strings are the names the form text uses for the object and its handlers, so they have to
// change together with it.
QUILLA_PUBLISHED(TNewsHostForm,
  Field("wbMiniCN", &Self::wbMiniCN),
  Method("wbMiniCNTitleChange", &Self::wbMiniCNTitleChange),
  Method("wbMiniCNDocumentComplete", &Self::wbMiniCNDocumentComplete))

namespace {

TEST(WebBrowserStreaming, AFormTextDeclaresTheViewAndItsHandlers) {
  InitApplication();
  const char* text = R"(object NewsHost: TNewsHostForm
  Left = 10
  Top = 10
  Width = 300
  Height = 300
  Caption = 'news'
  object wbMiniCN: TWebBrowser
    Left = 0
    Top = 0
    Width = 280
    Height = 260
    OnTitleChange = wbMiniCNTitleChange
    OnDocumentComplete = wbMiniCNDocumentComplete
  end
end
)";
  auto* form = new TNewsHostForm(nullptr);
  ReadComponentText(text, form);
  ASSERT_NE(form->wbMiniCN, nullptr);
  EXPECT_EQ(form->wbMiniCN->Parent(), form);
  form->Show();
  form->wbMiniCN->Navigate(kData + "page2.html");
  // Polls as the fixture's WaitLoaded does, which a plain TEST cannot call.
  for (auto until = Clock::now() + kWaitLimit; form->wbMiniCN->Busy() && Clock::now() < until;) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(form->Title, "Zelto软件 第二页 MM新消息");
  EXPECT_EQ(form->Completed, 1);
  // Writing the form turns the connected handler back into its published name.
  String written = WriteComponentText(form);
  EXPECT_NE(written.find("OnDocumentComplete = wbMiniCNDocumentComplete"), String::npos) << written;
  delete form;
  Application->ProcessMessages();
}

}  // namespace
