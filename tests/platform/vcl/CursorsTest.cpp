// Cursors made from bitmaps: from bit planes and from a colour bitmap, put in
// the screen's cursor table and shown over a control.
#include "StdCtrlsTestUtil.h"
#include "gdi/GdiSurface.h"
#include "vcl/StdCtrls.h"

namespace {

// A 16 x 16 cursor: a black square with a white centre, transparent outside.
HCURSOR SquareCursor() {
  WORD andPlane[16], xorPlane[16];
  for (int y = 0; y < 16; ++y) {
    bool inside = y >= 4 && y < 12;
    andPlane[y] = inside ? 0xF00F : 0xFFFF;  // 0 bits: drawn
    xorPlane[y] = (y >= 6 && y < 10) ? 0x03C0 : 0x0000;  // 1 bits: white
  }
  // Rows are big-endian words of bits, leftmost pixel in the top bit.
  for (WORD& w : andPlane) w = static_cast<WORD>((w >> 8) | (w << 8));
  for (WORD& w : xorPlane) w = static_cast<WORD>((w >> 8) | (w << 8));
  return CreateCursor(nullptr, 8, 8, 16, 16, andPlane, xorPlane);
}

}  // namespace

TEST(CursorsTest, BitPlanesMakeACursorWithItsHotSpot) {
  InitApplication();
  HCURSOR c = SquareCursor();
  ASSERT_NE(c, nullptr);
  HCURSOR before = SetCursor(c);
  EXPECT_EQ(DisplayCursorId(), 0);
  int w = 0, h = 0, hx = 0, hy = 0;
  std::vector<std::uint32_t> px;
  ASSERT_TRUE(DisplayCursorImage(&w, &h, &hx, &hy, &px));
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(hx, 8);
  EXPECT_EQ(hy, 8);
  struct Probe {
    int x, y;
    std::uint32_t argb;
  } probes[] = {{0, 0, 0u}, {4, 4, 0xFF000000u}, {8, 8, 0xFFFFFFFFu}, {11, 11, 0xFF000000u}, {12, 8, 0u}};
  for (const Probe& p : probes) EXPECT_EQ(px[p.y * 16 + p.x], p.argb) << p.x << "," << p.y;
  SetCursor(before);
  EXPECT_TRUE(DestroyCursor(c));
}

TEST(CursorsTest, AColourCursorInTheCursorTableShowsOverItsControl) {
  InitApplication();
  TBitmap colour, mask;
  colour.SetSize(8, 8);
  colour.Canvas()->Brush()->SetColor(clRed);
  colour.Canvas()->FillRect(Rect(0, 0, 8, 8));
  mask.SetSize(8, 8);
  mask.SetMonochrome(true);
  mask.Canvas()->Brush()->SetColor(clWhite);
  mask.Canvas()->FillRect(Rect(0, 0, 8, 8));
  mask.Canvas()->Brush()->SetColor(clBlack);
  mask.Canvas()->FillRect(Rect(0, 0, 4, 8));  // the left half is drawn
  ICONINFO ii;
  ii.fIcon = FALSE;
  ii.xHotspot = 1;
  ii.yHotspot = 2;
  ii.hbmMask = mask.Handle();
  ii.hbmColor = colour.Handle();
  HCURSOR c = CreateIconIndirect(&ii);
  ASSERT_NE(c, nullptr);
  Screen->SetCursors(5, c);
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(100, 100, 200, 150);
  form->Show();
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(10, 10, 120, 24);
  edit->SetCursor(5);
  Application->ProcessMessages();
  TPoint p = edit->ClientToScreen(TPoint{20, 10});
  SimulateMouseMove(p.x, p.y);
  Application->ProcessMessages();
  ASSERT_EQ(DisplayCursorId(), 0);
  int w = 0, h = 0, hx = 0, hy = 0;
  std::vector<std::uint32_t> px;
  ASSERT_TRUE(DisplayCursorImage(&w, &h, &hx, &hy, &px));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(hx, 1);
  EXPECT_EQ(hy, 2);
  EXPECT_EQ(px[3 * 8 + 1], 0xFFFF0000u);
  EXPECT_EQ(px[3 * 8 + 6], 0u);
  // Off the control, the standard arrow again.
  TPoint away = form->ClientToScreen(TPoint{180, 100});
  SimulateMouseMove(away.x, away.y);
  Application->ProcessMessages();
  EXPECT_EQ(DisplayCursorId(), IDC_ARROW);
}
