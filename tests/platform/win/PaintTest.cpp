/*
 * Checks painting, clipping, stacking, scroll bars and the caret by drawing windows in known
 * colours and reading pixels back from the screen or from a saved PNG. "Painter" windows take
 * their colour from GWLP_USERDATA, so a test changes it by storing the value, invalidating, and
 * then letting Pump or UpdateWindow deliver WM_PAINT. "Recorder" windows serve where the order of
 * messages matters, and Painter windows feed the same log. Pixel positions are screen coordinates,
 * so a point inside a window is its origin plus the client offset and any frame.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "../../WaitLimit.h"

#include "WinTestUtil.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

// Windows of the "Painter" class fill their client area with the colour kept
// in GWLP_USERDATA.
LRESULT PainterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    // This branch returns without reaching RecorderProc, so the paint has to be logged here to be
    // seen by MessagesOf.
    Log().push_back({hwnd, msg, wParam, lParam});
    PAINTSTRUCT ps;
    // BeginPaint validates the update region and clips the context to it. Without it the window
    // would stay invalid and WM_PAINT would keep coming.
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(hwnd, GWLP_USERDATA)));
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return RecorderProc(hwnd, msg, wParam, lParam);
}

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRecorder();
    // The class registration outlasts a single test and a second one under the same name would
    // fail, so it is done once per process.
    static bool registered = false;
    if (!registered) {
      registered = true;
      WNDCLASS wc;
      wc.lpfnWndProc = PainterProc;
      wc.lpszClassName = "Painter";
      // A system colour is given as its index plus one, which keeps index 0 distinct from a null
      // brush.
      wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOW + 1));
      RegisterClass(&wc);
    }
    CleanUp();
  }
  void TearDown() override { CleanUp(); }
  // Takes edges and passes on a size: {100, 100, 300, 300} becomes 200 by 200 at (100, 100). The
  // rectangle is in screen coordinates for a popup and in the parent's client coordinates for a
  // child. The colour can be stored only once the window exists, so the window is invalidated
  // afterwards to replace anything painted before that.
  HWND Painter(RECT r, COLORREF c, DWORD style = WS_POPUP | WS_VISIBLE, HWND parent = nullptr) {
    HWND w = CreateWindowEx(0, "Painter", "", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                            nullptr, nullptr, nullptr);
    SetWindowLongPtr(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
    InvalidateRect(w, nullptr, TRUE);
    return w;
  }
  // Pixels lie row by row with red in bits 16 to 23, while COLORREF keeps red in the lowest byte,
  // so the channels are taken apart and reassembled. 0xFF0000 in the picture becomes RGB(255, 0,
  // 0), which is 0x0000FF as a number. The top byte is ignored.
  static COLORREF PngPixel(const std::vector<std::uint32_t>& px, int width, int x, int y) {
    std::uint32_t v = px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
  }
  static std::string TempFile(const char* name) { return std::string(QUILLA_TEST_TMP) + "/" + name; }
};

TEST_F(PaintTest, EraseComesBeforePaintAndOnlyWhenAsked) {
  HWND w = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  Pump();
  Log().clear();
  InvalidateRect(w, nullptr, TRUE);
  Pump();
  // WM_PAINT is logged first because the erase is sent from inside BeginPaint, while the paint is
  // already being handled. The erase still comes before any drawing.
  EXPECT_EQ(MessagesOf(w, {WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  Log().clear();
  InvalidateRect(w, nullptr, FALSE);
  Pump();
  EXPECT_EQ(MessagesOf(w, {WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_PAINT}));
  Log().clear();
  Pump();
  EXPECT_TRUE(MessagesOf(w, {WM_PAINT}).empty());  // painting validated it
}

TEST_F(PaintTest, UpdateRegionsAccumulateAndValidateRemovesThem) {
  HWND w = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  Pump();
  RECT a{10, 10, 20, 20}, b{50, 40, 60, 70}, u;
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, FALSE);
  ASSERT_TRUE(GetUpdateRect(w, &u, FALSE));
  // GetUpdateRect gives the bounding box of the region: left and top come from `a`, right and
  // bottom from `b`. The region itself is still two separate rectangles, so validating `a` below
  // leaves exactly `b`.
  EXPECT_EQ(u, (RECT{10, 10, 60, 70}));
  ValidateRect(w, &a);
  GetUpdateRect(w, &u, FALSE);
  EXPECT_EQ(u, b);
  ValidateRect(w, nullptr);
  EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
  Log().clear();
  Pump();
  EXPECT_TRUE(MessagesOf(w, {WM_PAINT}).empty());
  // UpdateWindow paints at once, without the loop.
  InvalidateRect(w, &a, FALSE);
  // Sends WM_PAINT straight to the procedure, so the log is complete without pumping.
  UpdateWindow(w);
  EXPECT_EQ(MessagesOf(w, {WM_PAINT}).size(), 1u);
}

TEST_F(PaintTest, ParentsPaintBeforeTheirChildren) {
  HWND top = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, nullptr, nullptr, nullptr);
  Pump();
  Log().clear();
  // The child is invalidated first on purpose, so the order found below must come from the window
  // hierarchy and not from the order of the requests.
  InvalidateRect(child, nullptr, TRUE);
  InvalidateRect(top, nullptr, TRUE);
  Pump();
  std::vector<HWND> painted;
  for (const Seen& s : Log())
    if (s.msg == WM_PAINT) painted.push_back(s.hwnd);
  EXPECT_EQ(painted, (std::vector<HWND>{top, child}));
}

TEST_F(PaintTest, TheScreenComposesWindowsInZOrder) {
  // Each later window is created above the earlier ones. At (240, 200) red and green overlap and
  // green wins; at (260, 200) all three overlap and blue wins.
  HWND red = Painter({100, 100, 300, 300}, kRed);
  HWND green = Painter({200, 150, 400, 350}, kGreen);
  Painter({250, 120, 280, 400}, kBlue);
  Pump();
  std::string file = TempFile("zorder.png");
  ASSERT_TRUE(SaveScreenPng(file));
  std::vector<std::uint32_t> px;
  int width = 0, height = 0;
  ASSERT_TRUE(LoadPngPixels(file, &px, &width, &height));
  EXPECT_EQ(width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(height, GetSystemMetrics(SM_CYSCREEN));
  struct Probe {
    int x, y;
    COLORREF c;
  } probes[] = {{150, 150, kRed}, {240, 200, kGreen}, {260, 200, kBlue}, {350, 320, kGreen}, {50, 50, GetSysColor(COLOR_BACKGROUND)}};
  for (const Probe& p : probes) EXPECT_EQ(PngPixel(px, width, p.x, p.y), p.c) << p.x << "," << p.y;
  // Raising the red window puts it over the others where they overlap.
  SetWindowPos(red, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Pump();
  EXPECT_EQ(GetScreenPixel(240, 200), kRed);
  EXPECT_EQ(GetScreenPixel(265, 200), kRed);
  // Red ends at y = 300, so at (265, 320) raising it changes nothing and blue still lies over
  // green.
  EXPECT_EQ(GetScreenPixel(265, 320), kBlue);
  EXPECT_EQ(GetScreenPixel(350, 320), kGreen);
  // Moving one leaves the desktop where it was.
  MoveWindow(green, 500, 400, 200, 200, TRUE);
  Pump();
  // Green now covers 500 to 700 by 400 to 600, so its old place must show the desktop again.
  EXPECT_EQ(GetScreenPixel(350, 320), GetSysColor(COLOR_BACKGROUND));
  EXPECT_EQ(GetScreenPixel(550, 450), kGreen);
}

TEST_F(PaintTest, ARoundRectRegionExcludesClicksAndPixelsInTheCorners) {
  HWND under = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 600, nullptr, nullptr, nullptr, nullptr);
  HWND w = Painter({100, 100, 300, 300}, kRed);
  // The system owns the region after this call, so it is not deleted here. Right and bottom edges
  // are exclusive, so 201 spans the 200-pixel window. The 60-pixel ellipse rounds each corner with
  // a radius of 30, which leaves window point (1, 1) outside.
  SetWindowRgn(w, CreateRoundRectRgn(0, 0, 201, 201, 60, 60), TRUE);
  Pump();
  EXPECT_EQ(GetScreenPixel(200, 200), kRed);
  EXPECT_NE(GetScreenPixel(101, 101), kRed);
  EXPECT_NE(GetScreenPixel(298, 298), kRed);
  EXPECT_EQ(GetScreenPixel(200, 101), kRed);  // the straight top edge is inside
  std::string file = TempFile("roundrect.png");
  ASSERT_TRUE(SaveScreenPng(file));
  std::vector<std::uint32_t> px;
  int width = 0, height = 0;
  ASSERT_TRUE(LoadPngPixels(file, &px, &width, &height));
  EXPECT_NE(PngPixel(px, width, 102, 102), kRed);
  EXPECT_EQ(PngPixel(px, width, 150, 150), kRed);
  Log().clear();
  SimulateClick(200, 200);
  SimulateClick(101, 101);  // falls through the corner (and activates the window below)
  Pump();
  // Of the two clicks only the one in the middle may arrive here; the one at the corner belongs to
  // `under`.
  EXPECT_EQ(MessagesOf(w, {WM_LBUTTONDOWN}).size(), 1u);
  EXPECT_EQ(MessagesOf(under, {WM_LBUTTONDOWN}).size(), 1u);
  // GetWindowRgn copies into a region that must already exist, so an empty one is made to receive
  // it. The copy belongs to the test, which deletes it.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(GetWindowRgn(w, copy), ERROR);
  EXPECT_FALSE(PtInRegion(copy, 1, 1));
  DeleteObject(copy);
}

TEST_F(PaintTest, ChildrenArePaintedInsideTheirParentsSurface) {
  // WS_CLIPCHILDREN keeps the parent's fill off the child's area; otherwise a repaint of the
  // parent would cover the blue.
  HWND top = Painter({100, 100, 300, 300}, kRed, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND child = Painter({20, 20, 70, 70}, kBlue, WS_CHILD | WS_VISIBLE, top);
  Pump();
  // The child covers 120 to 170 on the screen, the parent's origin of 100 plus its own 20 to 70.
  // So (130, 130) is inside it and (180, 180) is not.
  EXPECT_EQ(GetScreenPixel(130, 130), kBlue);
  EXPECT_EQ(GetScreenPixel(180, 180), kRed);
  std::string file = TempFile("child.png");
  ASSERT_TRUE(SaveWindowPng(child, file));
  std::vector<std::uint32_t> px;
  int width = 0, height = 0;
  ASSERT_TRUE(LoadPngPixels(file, &px, &width, &height));
  // The picture of a child holds only the child, so its points count from the child's own corner.
  EXPECT_EQ(width, 50);
  EXPECT_EQ(PngPixel(px, width, 25, 25), kBlue);
  // Resizing the top-level window draws the child again on the new surface.
  MoveWindow(top, 100, 100, 250, 250, TRUE);
  Pump();
  EXPECT_EQ(GetScreenPixel(130, 130), kBlue);
  // The old window ended at 300, so this point exists only on the enlarged surface, which now
  // reaches 350.
  EXPECT_EQ(GetScreenPixel(340, 340), kRed);
  ShowWindow(child, SW_HIDE);
  Pump();
  EXPECT_EQ(GetScreenPixel(130, 130), kRed);  // the parent painted where it was
}

TEST_F(PaintTest, StaticEdgeDrawsOneShadowLineAroundTheClient) {
  HWND top = Painter({100, 100, 300, 300}, kRed, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  // Created directly because the Painter helper has no parameter for an extended style. Its colour
  // therefore has to be stored and the window invalidated by hand.
  HWND child = CreateWindowEx(WS_EX_STATICEDGE, "Painter", "", WS_CHILD | WS_VISIBLE, 20, 20, 50, 50, top, nullptr,
                              nullptr, nullptr);
  SetWindowLongPtr(child, GWLP_USERDATA, static_cast<LONG_PTR>(kBlue));
  InvalidateRect(child, nullptr, TRUE);
  Pump();
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  // The child spans 120 to 169 on the screen in both directions. Its outermost pixels are the
  // edge, with left and top in shadow and right and bottom in highlight, and the client begins at
  // 121.
  EXPECT_EQ(GetScreenPixel(120, 140), shadow);  // left edge
  EXPECT_EQ(GetScreenPixel(140, 120), shadow);  // top edge
  EXPECT_EQ(GetScreenPixel(169, 140), light);   // right edge
  EXPECT_EQ(GetScreenPixel(140, 169), light);   // bottom edge
  EXPECT_EQ(GetScreenPixel(121, 140), kBlue);   // the client starts one pixel in
}

// A device context on a child keeps up with the windows above it, with its
// own region and with its siblings shown and hidden, however often one is
// taken in between.
TEST_F(PaintTest, AChildsDcFollowsWhatCoversIt) {
  HWND top = Painter({100, 100, 300, 300}, kRed, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  HWND above = Painter({150, 150, 180, 180}, kGreen, WS_CHILD | WS_VISIBLE, top);  // children are created below
  HWND below = Painter({20, 20, 120, 120}, kBlue, WS_CHILD | WS_VISIBLE, top);
  Pump();
  const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);
  // Takes a fresh context and tries to fill the whole 100 by 100 client area, so whatever keeps
  // its old colour was protected by clipping.
  auto fillBelow = [below](COLORREF c) {
    HDC dc = GetDC(below);
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, 100, 100};
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(below, dc);
  };
  struct Step {
    const char* What;
    std::function<void()> Do;
    POINT Covered, Open;  // screen points: one `below` may not draw on, one it may
  };
  // `below` spans 120 to 220 on the screen, and the steps build on one another. A sibling moved to
  // 40 covers 140 to 170, and at 60 it covers 160 to 190, which frees (145, 145). The region 0 to
  // 30 leaves 120 to 150 open; the region 10 to 40 leaves 130 to 160, so (125, 125) changes from
  // open to covered.
  const Step steps[] = {
      {"nothing above", [] {}, {230, 230}, {160, 160}},
      {"a sibling moves over it", [&] { MoveWindow(above, 40, 40, 30, 30, TRUE); }, {150, 150}, {125, 125}},
      {"the sibling moves on", [&] { MoveWindow(above, 60, 60, 30, 30, TRUE); }, {170, 170}, {145, 145}},
      {"the sibling is hidden", [&] { ShowWindow(above, SW_HIDE); }, {230, 230}, {170, 170}},
      {"its own region shrinks", [&] { SetWindowRgn(below, CreateRectRgn(0, 0, 30, 30), TRUE); }, {155, 155}, {125, 125}},
      {"its region is set again", [&] { SetWindowRgn(below, CreateRectRgn(10, 10, 40, 40), TRUE); }, {125, 125}, {135, 135}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.What);
    s.Do();
    Pump();
    // Two colours in turn make sure the open point really changes; with one, a pixel left over
    // from the step before could pass as freshly drawn.
    for (COLORREF c : {kBlack, kWhite}) {
      fillBelow(c);
      fillBelow(c);  // a second context on the window, as the first
      EXPECT_EQ(GetScreenPixel(s.Open.x, s.Open.y), c);
      EXPECT_NE(GetScreenPixel(s.Covered.x, s.Covered.y), c);
    }
  }
}

TEST_F(PaintTest, WindowDcDrawsOverTheFrameAndClientDcStaysInside) {
  HWND w = Painter({100, 100, 300, 300}, kRed, WS_POPUP | WS_BORDER | WS_VISIBLE);
  Pump();
  EXPECT_EQ(GetScreenPixel(100, 100), GetSysColor(COLOR_WINDOWFRAME));
  HDC dc = GetWindowDC(w);
  HBRUSH green = CreateSolidBrush(kGreen);
  // A window context has its origin at the corner of the frame, so this rectangle covers the
  // border and the client.
  RECT all{0, 0, 200, 200};
  FillRect(dc, &all, green);
  ReleaseDC(w, dc);
  EXPECT_EQ(GetScreenPixel(100, 100), kGreen);
  dc = GetDC(w);
  HBRUSH blue = CreateSolidBrush(kBlue);
  // Larger than the window on every side, so that only clipping can keep the fill off the border
  // and the desktop.
  RECT big{-50, -50, 500, 500};
  FillRect(dc, &big, blue);
  ReleaseDC(w, dc);
  EXPECT_EQ(GetScreenPixel(100, 100), kGreen);  // the client DC cannot reach the frame
  EXPECT_EQ(GetScreenPixel(101, 101), kBlue);
  EXPECT_EQ(GetScreenPixel(310, 310), GetSysColor(COLOR_BACKGROUND));
  DeleteObject(green);
  DeleteObject(blue);
}

TEST_F(PaintTest, ScrollWindowMovesPixelsAndInvalidatesWhatItUncovers) {
  HWND w = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100, nullptr, nullptr, nullptr, nullptr);
  Pump();
  HDC dc = GetDC(w);
  HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
  RECT top{0, 0, 100, 50}, bottom{0, 50, 100, 100};
  // Drawn outside WM_PAINT, so the window's procedure could not recreate this picture. Blue found
  // in the upper half after scrolling must have been moved there.
  FillRect(dc, &top, red);
  FillRect(dc, &bottom, blue);
  ReleaseDC(w, dc);
  DeleteObject(red);
  DeleteObject(blue);
  RECT uncovered;
  // Moves the content up by 50: blue from rows 50 to 99 lands in rows 0 to 49, and the lower half
  // is uncovered. Screen point (150, 110) is client row 10, which used to be row 60.
  ScrollWindowEx(w, 0, -50, nullptr, nullptr, nullptr, &uncovered, SW_INVALIDATE);
  EXPECT_EQ(uncovered, (RECT{0, 50, 100, 100}));
  EXPECT_EQ(GetScreenPixel(150, 110), kBlue);
  RECT u;
  // Nothing has been pumped since the scroll, so the area added by SW_INVALIDATE is still waiting
  // to be painted.
  ASSERT_TRUE(GetUpdateRect(w, &u, FALSE));
  EXPECT_EQ(u, uncovered);
}

TEST_F(PaintTest, TheCaretInvertsPixelsAndSurvivesRepainting) {
  HWND w = Painter({100, 100, 200, 200}, kRed);
  Pump();
  // Each channel of red turned over: 255 becomes 0 and 0 becomes 255.
  constexpr COLORREF kInverted = RGB(0, 255, 255);
  ASSERT_TRUE(CreateCaret(w, nullptr, 2, 10));
  // With a width of 2 the caret covers screen columns 105 and 106, so column 107 is the first one
  // left untouched.
  SetCaretPos(5, 5);
  EXPECT_EQ(GetScreenPixel(105, 105), kRed);  // created hidden
  ShowCaret(w);
  EXPECT_EQ(GetScreenPixel(105, 105), kInverted);
  EXPECT_EQ(GetScreenPixel(107, 105), kRed);  // two pixels wide
  HideCaret(w);
  EXPECT_EQ(GetScreenPixel(105, 105), kRed);
  ShowCaret(w);
  InvalidateRect(w, nullptr, TRUE);
  // The paint fills the caret's area with plain red. The caret must be taken off before and put
  // back after, or its inverted pixels would be lost and the next hide would invert red instead of
  // restoring it.
  UpdateWindow(w);
  EXPECT_EQ(GetScreenPixel(105, 105), kInverted);  // put back after the paint
  SetCaretPos(20, 5);
  // Moving a shown caret restores the old place and inverts the new one in the same call, with no
  // pumping in between.
  EXPECT_EQ(GetScreenPixel(105, 105), kRed);
  EXPECT_EQ(GetScreenPixel(120, 105), kInverted);
  DestroyCaret();
  EXPECT_EQ(GetScreenPixel(120, 105), kRed);
}

TEST_F(PaintTest, TheScreenDcReadsWhatIsShown) {
  HWND w = Painter({100, 100, 200, 200}, kGreen);
  Pump();
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetPixel(screen, 150, 150), kGreen);
  EXPECT_EQ(GetPixel(screen, 50, 50), GetSysColor(COLOR_BACKGROUND));
  // The screen context belongs to no window, unlike the one taken from `w` below.
  EXPECT_EQ(WindowFromDC(screen), nullptr);
  ReleaseDC(nullptr, screen);
  HDC dc = GetDC(w);
  EXPECT_EQ(WindowFromDC(dc), w);
  ReleaseDC(w, dc);
}

// A screen DC is mostly taken to measure text; the screen is composed when
// its pixels are read, so a window that changed after the DC was taken (and
// after text was measured with it) is read as it shows now.
TEST_F(PaintTest, TheScreenDcComposesWhenItsPixelsAreRead) {
  // Pairs a name for the failure trace with a way of reading one pixel. The lambdas capture
  // nothing, so they convert to plain function pointers.
  struct Read {
    const char* how;
    COLORREF (*pixel)(HDC screen, int x, int y);
  };
  const Read reads[] = {
      {"GetPixel", [](HDC screen, int x, int y) { return GetPixel(screen, x, y); }},
      {"BitBlt", [](HDC screen, int x, int y) {
         HDC mem = CreateCompatibleDC(screen);
         // Made compatible with the screen and not with `mem`: a new memory context holds a
         // monochrome bitmap, and a bitmap compatible with that would lose the colour.
         HBITMAP bmp = CreateCompatibleBitmap(screen, 1, 1);
         HGDIOBJ old = SelectObject(mem, bmp);
         BitBlt(mem, 0, 0, 1, 1, screen, x, y, SRCCOPY);
         COLORREF c = GetPixel(mem, 0, 0);
         // A bitmap cannot be deleted properly while it is selected, so the old one goes back
         // first.
         SelectObject(mem, old);
         DeleteObject(bmp);
         DeleteDC(mem);
         return c;
       }},
  };
  for (const Read& read : reads) {
    SCOPED_TRACE(read.how);
    HWND w = Painter({100, 100, 200, 200}, kGreen);
    Pump();
    HDC screen = GetDC(nullptr);
    SIZE extent{};
    // Uses the context before the window changes, so anything the measuring might have fixed in it
    // would show up as a stale green pixel below.
    EXPECT_TRUE(GetTextExtentPoint32(screen, "W", 1, &extent));
    EXPECT_GT(extent.cx, 0);
    SetWindowLongPtr(w, GWLP_USERDATA, static_cast<LONG_PTR>(kBlue));
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    EXPECT_EQ(read.pixel(screen, 150, 150), kBlue);
    ReleaseDC(nullptr, screen);
    // Removed before the next round, which creates its own green window in the same place.
    DestroyWindow(w);
  }
}

TEST_F(PaintTest, ScrollInfoShowsHidesAndClampsTheBar) {
  HWND w = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr, nullptr, nullptr);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 500;
  // The last position that still shows a full page is nMax - nPage + 1, here 99 - 10 + 1 = 90, so
  // 500 is brought down to that.
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 90);
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
  RECT c;
  GetClientRect(w, &c);
  // The bar takes its width from the client area, which shows that the frame was recalculated when
  // the bar appeared.
  EXPECT_EQ(c.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
  SCROLLINFO got;
  got.fMask = SIF_ALL;
  GetScrollInfo(w, SB_VERT, &got);
  EXPECT_EQ(got.nMax, 99);
  EXPECT_EQ(got.nPage, 10u);
  EXPECT_EQ(got.nPos, 90);
  SCROLLBARINFO sbi;
  ASSERT_TRUE(GetScrollBarInfo(w, OBJID_VSCROLL, &sbi));
  // Element 0 is the state of the bar as a whole, and 0 means visible and usable.
  EXPECT_EQ(sbi.rgstate[0], 0u);
  // In screen coordinates: 16 pixels at the right edge of a window reaching from 100 to 300.
  EXPECT_EQ(sbi.rcScrollBar, (RECT{284, 100, 300, 300}));
  // With the position at its end the thumb has left the arrow button; at position 0 it would touch
  // it.
  EXPECT_GT(sbi.xyThumbTop, sbi.dxyLineButton);
  // Everything fits: the bar goes away, unless asked to stay disabled.
  si.fMask = SIF_PAGE;
  // The range 0 to 99 holds 100 units, so a page of 100 leaves nothing to scroll.
  si.nPage = 100;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
  GetScrollBarInfo(w, OBJID_VSCROLL, &sbi);
  EXPECT_TRUE(sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE);
  si.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
  GetScrollBarInfo(w, OBJID_VSCROLL, &sbi);
  // The flag keeps the bar in place although nothing scrolls, so it is shown as unavailable
  // instead of hidden.
  EXPECT_EQ(sbi.rgstate[0], STATE_SYSTEM_UNAVAILABLE);
  // Hidden again by a range that fits, the bar comes back when a range that
  // scrolls is set with the same flag.
  si.fMask = SIF_PAGE;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  ASSERT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
  si.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
  si.nPage = 10;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
  GetScrollBarInfo(w, OBJID_VSCROLL, &sbi);
  EXPECT_EQ(sbi.rgstate[0], 0u);
}

TEST_F(PaintTest, ClickingTheScrollArrowsSendsScrollCodes) {
  HWND w = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr, nullptr, nullptr);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMax = 99;
  si.nPage = 10;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  Pump();
  Log().clear();
  // The bar spans 284 to 300 across and ends at y = 300, so this point is on the arrow at its
  // lower end. With the position still at the top, the next click lands between the thumb and that
  // arrow.
  SimulateClick(292, 295);  // down arrow
  SimulateClick(292, 250);  // below the thumb
  Pump();
  std::vector<WORD> codes;
  for (const Seen& s : Log())
    if (s.msg == WM_VSCROLL) codes.push_back(LOWORD(s.wParam));
  // Each click ends with SB_ENDSCROLL when the button is released, so two clicks give four codes.
  EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
}

}  // namespace

namespace {

class RedrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRecorder();
    CleanUp();
  }
  void TearDown() override { CleanUp(); }
};

TEST_F(RedrawTest, RedrawWindowFlagsChooseWhatIsPaintedAndWhen) {
  // The border gives WM_NCPAINT a frame to paint. WS_CLIPCHILDREN makes RedrawWindow leave the
  // child alone unless RDW_ALLCHILDREN is given, which is why only one case expects the child.
  HWND top = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_BORDER | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100,
                            nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, "Recorder", "", WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, top, nullptr, nullptr, nullptr);
  Pump();
  struct Case {
    UINT flags;
    std::vector<std::pair<bool, UINT>> seen;  // (is the top window, message), at once
  } cases[] = {
      {RDW_INVALIDATE | RDW_UPDATENOW, {{true, WM_PAINT}}},
      {RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW, {{true, WM_PAINT}, {true, WM_ERASEBKGND}}},
      {RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW, {{true, WM_PAINT}, {true, WM_NCPAINT}}},
      {RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW, {{true, WM_PAINT}, {false, WM_PAINT}}},
      {RDW_INVALIDATE, {}},
  };
  for (const Case& c : cases) {
    // Finishes whatever the previous case left pending, so that it cannot appear among the
    // messages of this one.
    Pump();
    Log().clear();
    // The log is read straight after this call without pumping. The case without RDW_UPDATENOW
    // therefore expects nothing, although its area is now invalid.
    RedrawWindow(top, nullptr, nullptr, c.flags);
    std::vector<std::pair<bool, UINT>> seen;
    for (const Seen& s : Log())
      if (s.msg == WM_PAINT || s.msg == WM_ERASEBKGND || s.msg == WM_NCPAINT) {
        EXPECT_TRUE(s.hwnd == top || s.hwnd == child);
        seen.push_back({s.hwnd == top, s.msg});
      }
    EXPECT_EQ(seen, c.seen) << std::hex << c.flags;
  }
  // RDW_VALIDATE takes back what was asked.
  Pump();
  InvalidateRect(top, nullptr, TRUE);
  // Validating alone covers the client area; the other two flags also withdraw a pending frame
  // paint and a pending internal paint.
  RedrawWindow(top, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOINTERNALPAINT);
  Log().clear();
  Pump();
  EXPECT_TRUE(MessagesOf(top, {WM_PAINT}).empty());
}

TEST_F(RedrawTest, ALockedWindowIsNotPaintedUntilUnlockedAndInvalidated) {
  HWND w = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  Pump();
  // Turns drawing off for the window, so the invalidation that follows must not lead to a paint.
  SendMessage(w, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(w, nullptr, TRUE);
  Log().clear();
  Pump();
  EXPECT_TRUE(MessagesOf(w, {WM_PAINT}).empty());
  SendMessage(w, WM_SETREDRAW, TRUE, 0);
  // Turning drawing on again does not by itself ask for a repaint, so the window is invalidated
  // once more.
  InvalidateRect(w, nullptr, TRUE);
  Pump();
  EXPECT_EQ(MessagesOf(w, {WM_PAINT}).size(), 1u);
}

std::vector<UINT> callWndProcSeen;
// For this hook lParam points to a CWPSTRUCT describing the sent message. The hook can only watch;
// it cannot change or stop the message.
LRESULT CallWndProcHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) callWndProcSeen.push_back(reinterpret_cast<CWPSTRUCT*>(lParam)->message);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(RedrawTest, ACallWndProcHookSeesSentMessagesBeforeTheWindow) {
  HWND w = CreateWindowEx(0, "Recorder", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // The window was created before the hook is installed, so its creation messages do not count.
  callWndProcSeen.clear();
  HHOOK h = SetWindowsHookEx(WH_CALLWNDPROC, CallWndProcHook, nullptr, GetCurrentThreadId());
  Handlers()[WM_USER + 7] = [](HWND, WPARAM, LPARAM) -> LRESULT {
    // Checked inside the handler, because the final list alone would not tell whether the hook ran
    // before or after the window.
    EXPECT_EQ(callWndProcSeen.size(), 1u);
    return 0;
  };
  SendMessage(w, WM_USER + 7, 0, 0);
  UnhookWindowsHookEx(h);
  EXPECT_EQ(callWndProcSeen, (std::vector<UINT>{WM_USER + 7}));
}

}  // namespace

namespace {

TEST(ScrollRepeat, HoldingAnArrowRepeatsUntilReleased) {
  RegisterRecorder();
  // Not a fixture test, so it cleans up by itself at both ends. The last call also matters because
  // the handler below refers to locals of this function.
  CleanUp();
  HWND w = CreateWindowEx(0, "Recorder", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr, nullptr, nullptr);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMax = 99;
  si.nPage = 10;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  int lines = 0;
  bool released = false;
  // Counts the repeats and lets the button go from inside the fourth, which ties the release to a
  // number of repeats and not to a duration. Counting continues after the release, so a fifth
  // repeat would make the comparison with 4 fail.
  Handlers()[WM_VSCROLL] = [&](HWND, WPARAM wp, LPARAM) -> LRESULT {
    if (LOWORD(wp) == SB_LINEDOWN && ++lines == 4 && !released) {
      released = true;
      SimulateMouseUp(292, 295);
    }
    return 0;
  };
  Pump();
  Log().clear();
  SimulateMouseMove(292, 295);
  // Only the press is simulated here, so the arrow stays held until the handler releases it.
  SimulateMouseDown(292, 295);
  MSG m;
  auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
  while (!released && std::chrono::steady_clock::now() < deadline && GetMessage(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  Pump();
  EXPECT_EQ(lines, 4);
  std::vector<WORD> codes;
  for (const Seen& s : Log())
    if (s.msg == WM_VSCROLL) codes.push_back(LOWORD(s.wParam));
  ASSERT_FALSE(codes.empty());
  // The release must end the scrolling and give up the mouse capture, or later input would still
  // go to this window.
  EXPECT_EQ(codes.back(), SB_ENDSCROLL);
  EXPECT_EQ(GetCapture(), nullptr);
  CleanUp();
}

}  // namespace

// When only scroll bars change, the frame painting that follows repaints
// only what changed of them; the window must then look exactly as after
// painting it whole.
TEST_F(PaintTest, ScrollBarChangesRepaintAsTheWholeFrameWould) {
  HWND w = CreateWindowEx(WS_EX_CLIENTEDGE, "Painter", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 100, 100,
                          300, 220, nullptr, nullptr, nullptr, nullptr);
  SetWindowLongPtr(w, GWLP_USERDATA, static_cast<LONG_PTR>(kGreen));
  // Fills every field, but only those named in `mask` take effect, so the zeros passed for the
  // others in the table below are ignored.
  auto set = [w](int bar, UINT mask, int min, int max, UINT page, int pos) {
    SCROLLINFO si;
    si.fMask = mask;
    si.nMin = min;
    si.nMax = max;
    si.nPage = page;
    si.nPos = pos;
    SetScrollInfo(w, bar, &si, TRUE);
  };
  set(SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0);
  set(SB_HORZ, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 499, 100, 0);
  UpdateWindow(w);
  // Uses EXPECT and not ASSERT, because a failing ASSERT returns without a value and this lambda
  // returns one. If saving or loading fails, the pixels may be empty.
  auto picture = [w](const char* name) {
    std::string file = TempFile(name);
    std::vector<std::uint32_t> px;
    int width = 0, height = 0;
    EXPECT_TRUE(SaveWindowPng(w, file));
    EXPECT_TRUE(LoadPngPixels(file, &px, &width, &height));
    return px;
  };
  struct Change {
    const char* What;
    std::function<void()> Do;
  };
  // The changes build on one another, so their order matters. "nothing changes" repeats the values
  // reached by then: range 0 to 299, page 30, position 60. Shrinking the horizontal range to 199
  // with a page of 100 also moves its thumb, as the last position becomes 199 - 100 + 1 = 100
  // instead of 250.
  const Change changes[] = {
      {"thumb down a page", [&] { set(SB_VERT, SIF_POS, 0, 0, 0, 10); }},
      {"thumb down twice before painting", [&] { set(SB_VERT, SIF_POS, 0, 0, 0, 30), set(SB_VERT, SIF_POS, 0, 0, 0, 50); }},
      {"thumb to the end", [&] { SetScrollPos(w, SB_VERT, 90, TRUE); }},
      {"thumb back to the top", [&] { SetScrollPos(w, SB_VERT, 0, TRUE); }},
      {"both bars move", [&] { SetScrollPos(w, SB_VERT, 40, TRUE), SetScrollPos(w, SB_HORZ, 250, TRUE); }},
      {"position unchanged", [&] { SetScrollPos(w, SB_VERT, 40, TRUE); }},
      {"page grows", [&] { set(SB_VERT, SIF_PAGE, 0, 0, 30, 0); }},
      {"range shrinks", [&] { set(SB_HORZ, SIF_RANGE, 0, 199, 0, 0); }},
      {"bar disabled", [&] { EnableScrollBar(w, SB_VERT, ESB_DISABLE_BOTH); }},
      {"bar enabled, thumb moves", [&] { EnableScrollBar(w, SB_VERT, ESB_ENABLE_BOTH), SetScrollPos(w, SB_VERT, 60, TRUE); }},
      {"range grows, thumb shrinks and moves", [&] { set(SB_VERT, SIF_RANGE, 0, 299, 0, 0); }},
      {"nothing changes", [&] { set(SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 299, 30, 60); }},
      {"page covers the range", [&] { set(SB_HORZ, SIF_PAGE | SIF_DISABLENOSCROLL, 0, 0, 500, 0); }},
      {"range changes while nothing scrolls", [&] { set(SB_HORZ, SIF_RANGE | SIF_DISABLENOSCROLL, 0, 99, 0, 0); }},
      {"range grows past the page again", [&] { set(SB_HORZ, SIF_RANGE | SIF_DISABLENOSCROLL, 0, 999, 0, 0); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.What);
    c.Do();
    // Paints only what the change left invalid. The picture must be taken before the full redraw
    // below, which would cover any mistake.
    UpdateWindow(w);
    std::vector<std::uint32_t> partial = picture("paint_bars_partial.png");
    RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    std::vector<std::uint32_t> whole = picture("paint_bars_whole.png");
    // The loop below indexes both pictures by the size of one, so a difference in size has to stop
    // the test here.
    ASSERT_EQ(partial.size(), whole.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) differing += partial[i] != whole[i];
    EXPECT_EQ(differing, 0u);
  }
}

// A frame invalid only in part is painted only there: the rest of the frame
// keeps what was drawn on it, and the part painted looks as the whole frame
// painted afresh does.
TEST_F(PaintTest, APartlyInvalidFrameIsPaintedOnlyWhereInvalid) {
  HWND w = Painter({100, 100, 300, 260}, kRed, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_BORDER);
  SetWindowText(w, "Frame");
  Pump();
  // The caption is sampled at both ends, each compared later with its own earlier colour, so the
  // two need not be alike.
  const COLORREF left = GetScreenPixel(104, 104), right = GetScreenPixel(250, 104);
  // Covers the whole frame with green, so that any part painted again can be told from a part left
  // alone.
  HDC dc = GetWindowDC(w);
  HBRUSH green = CreateSolidBrush(kGreen);
  RECT frame{0, 0, 200, 160};
  RECT client;
  GetClientRect(w, &client);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  // Clip coordinates of a window context count from the window's corner at (100, 100), hence the
  // subtraction. Leaving out the client keeps it red for the check below.
  ExcludeClipRect(dc, origin.x - 100, origin.y - 100, origin.x - 100 + client.right, origin.y - 100 + client.bottom);
  FillRect(dc, &frame, green);
  ReleaseDC(w, dc);
  DeleteObject(green);
  // The caption's left end, in client coordinates (the frame lies above and
  // left of the client).
  RECT part{100 - origin.x, 100 - origin.y, 140 - origin.x, 0};
  // The part spans screen columns 100 to 140 above the client, so (104, 104) is repainted while
  // (250, 104) must stay green.
  RedrawWindow(w, &part, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(GetScreenPixel(104, 104), left);
  EXPECT_EQ(GetScreenPixel(250, 104), kGreen);
  EXPECT_EQ(GetScreenPixel(150, 150), kRed);
  RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(GetScreenPixel(250, 104), right);
}

// A window owned by a top-most window is drawn and clicked above it, however
// the owner came to be top-most, and an ordinary window brought forward
// afterwards stays under both.
TEST_F(PaintTest, AWindowOwnedByATopMostWindowIsDrawnAndClickedAboveIt) {
  struct Case {
    const char* name;
    bool ownerCreatedTopmost;  // else made top-most after the owned window is made
  } cases[] = {{"owner created top-most", true}, {"owner made top-most later", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both rounds use the same places on the screen, so the windows of the first must be gone
    // before the second starts.
    CleanUp();
    HWND owner = CreateWindowEx(c.ownerCreatedTopmost ? WS_EX_TOPMOST : 0, "Painter", "", WS_POPUP | WS_VISIBLE, 100,
                                100, 300, 300, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(owner, GWLP_USERDATA, static_cast<LONG_PTR>(kRed));
    HWND owned = Painter({150, 150, 250, 250}, kBlue, WS_POPUP | WS_VISIBLE, owner);
    if (!c.ownerCreatedTopmost)
      SetWindowPos(owner, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The owner brought forward again, and an ordinary window over the
    // whole place brought forward after it.
    SetActiveWindow(owner);
    // Covers more than the other two, so three points tell the order: all windows meet at (200,
    // 200), the owner and this one at (120, 120), and only this one lies at (60, 60).
    HWND other = Painter({50, 50, 450, 450}, kGreen);
    SetActiveWindow(other);
    Pump();
    // The picture is not examined; the checks below read the screen directly.
    SaveScreenPng(TempFile("owned-over-topmost.png"));
    EXPECT_EQ(GetScreenPixel(200, 200), kBlue);
    EXPECT_EQ(GetScreenPixel(120, 120), kRed);
    EXPECT_EQ(GetScreenPixel(60, 60), kGreen);
    // `owned` was never given this style itself, so it must have taken it over from its owner.
    EXPECT_NE(GetWindowLongPtr(owned, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    Log().clear();
    SimulateClick(200, 200);
    Pump();
    EXPECT_EQ(MessagesOf(owned, {WM_LBUTTONDOWN}).size(), 1u);
    EXPECT_TRUE(MessagesOf(owner, {WM_LBUTTONDOWN}).empty());
    // Out of the band, the owned window leaves it with its owner, still
    // above it; the ordinary window can then cover both.
    SetWindowPos(owner, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindowLongPtr(owned, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    SetActiveWindow(owner);
    Pump();
    EXPECT_EQ(GetScreenPixel(200, 200), kBlue);
    SetActiveWindow(other);
    Pump();
    // With neither window top-most any longer, activating the ordinary one is enough to bring it
    // over both.
    EXPECT_EQ(GetScreenPixel(200, 200), kGreen);
  }
}

namespace {

// What the box test below saw of the open message box: its screen
// rectangle, the colour just inside its client area and whether its "是" button answered
// the click (else a key closed it with "否").
struct BoxSeen {
  RECT rect{};
  COLORREF inside = 0;
  // Counts the timer calls that found the box open. The first makes the click and the third falls
  // back on the key, so it must start at 0 for each box.
  int ticks = 0;
} gBoxSeen;

// MessageBox does not return until the box closes, so the test acts from a timer procedure, which
// the box's own message loop keeps calling. Calls made before the box exists return without
// counting.
void ClickYesOfTheBox(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = FindWindow("#32770", nullptr);
  if (!box) return;
  if (++gBoxSeen.ticks == 1) {
    ComposeScreen();
    GetWindowRect(box, &gBoxSeen.rect);
    RECT client;
    GetClientRect(box, &client);
    POINT at{(client.right - client.left) / 2, client.bottom - 11 - 11};  // the button row's middle
    ClientToScreen(box, &at);
    POINT inside{4, 4};
    ClientToScreen(box, &inside);
    gBoxSeen.inside = GetScreenPixel(inside.x, inside.y);
    SaveScreenPng(String(QUILLA_TEST_TMP) + "/box-over-topmost.png");
    SimulateClick(at.x - 40, at.y);  // "是": the left one of two 75-pixel buttons
  } else if (gBoxSeen.ticks == 3) {
    // Still open two ticks after the click, so the click did not close it. Answering with the key
    // makes MessageBox return something other than IDYES, and the test fails instead of waiting
    // forever.
    SetActiveWindow(box);  // the click went elsewhere
    SetFocus(box);
    SimulateKey('N');
  }
}

}  // namespace

// A message box opened while a top-most window is active shows above it and
// takes the click on its button, whether that window owns it or not.
TEST_F(PaintTest, AMessageBoxOverTheActiveTopMostWindowShowsAndTakesClicks) {
  HWND top = CreateWindowEx(WS_EX_TOPMOST, "Painter", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                            nullptr, nullptr);
  SetWindowLongPtr(top, GWLP_USERDATA, static_cast<LONG_PTR>(kRed));
  for (bool owned : {true, false}) {
    SCOPED_TRACE(owned ? "owned by it" : "without an owner");
    SetActiveWindow(top);
    Pump();
    gBoxSeen = {};
    // Started before the box opens, because the next line blocks until it is answered.
    UINT_PTR timer = SetTimer(nullptr, 0, 20, ClickYesOfTheBox);
    EXPECT_EQ(MessageBox(owned ? top : nullptr, "确定要退出安装程序吗？", "确认退出", MB_YESNO | MB_ICONQUESTION), IDYES);
    KillTimer(nullptr, timer);
    // The rectangle stays empty unless the timer procedure found the box, so this also shows that
    // the procedure ran.
    EXPECT_GT(gBoxSeen.rect.right, gBoxSeen.rect.left);
    // The button face colour and not red means the box was drawn above the top-most window.
    EXPECT_EQ(gBoxSeen.inside, GetSysColor(COLOR_BTNFACE));
    Pump();
    // The middle of the 640 by 480 window, which must be red again before the next round.
    EXPECT_EQ(GetScreenPixel(320, 240), kRed);  // gone again
  }
}
