#include <gtest/gtest.h>

#include <functional>

#include "GdiTestUtil.h"

namespace {

// A page with the kinds of drawing a report records: fills, lines, shapes,
// text, a clip and a bitmap copy.
void DrawPage(HDC dc, HDC picture) {
  RECT r{2, 2, 40, 20};
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  FillRect(dc, &r, yellow);
  DeleteObject(yellow);
  HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HGDIOBJ op = SelectObject(dc, blue);
  MoveToEx(dc, 0, 25, nullptr);
  LineTo(dc, 60, 25);
  Rectangle(dc, 45, 2, 58, 12);
  Ellipse(dc, 45, 14, 58, 24);
  POINT tri[3] = {{5, 28}, {20, 28}, {5, 38}};
  Polygon(dc, tri, 3);
  SelectObject(dc, op);
  DeleteObject(blue);
  HFONT f = CreateFont(-10, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
  HGDIOBJ of = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(200, 0, 0));
  TextOut(dc, 22, 28, "合计 9", -1);
  SelectObject(dc, of);
  DeleteObject(f);
  int saved = SaveDC(dc);
  IntersectClipRect(dc, 0, 0, 10, 10);
  RECT all{0, 0, 60, 40};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  RestoreDC(dc, saved);
  BitBlt(dc, 30, 30, 4, 4, picture, 0, 0, SRCCOPY);
}

constexpr int kW = 60, kH = 40;

struct Picture {
  MemCanvas canvas{4, 4, RGB(0, 128, 0)};
  Picture() { SetPixel(canvas.dc, 1, 1, RGB(255, 0, 255)); }
};

TEST(Metafile, PlaybackAtScaleTwoMatchesDirectDrawingAtScaleTwo) {
  Picture pic;
  RECT frame{0, 0, 2540 * kW / 96, 2540 * kH / 96};
  ASSERT_EQ(frame.right, 1587);  // 60 px is not a whole number of .01 mm
  frame = {0, 0, 1588, 1058};
  HDC rec = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
  ASSERT_TRUE(rec);
  DrawPage(rec, pic.canvas.dc);
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  ASSERT_TRUE(emf);

  // Direct drawing with a 2x mapping.
  MemCanvas direct(2 * kW + 4, 2 * kH + 4);
  SetMapMode(direct.dc, MM_ANISOTROPIC);
  SetWindowExtEx(direct.dc, 1, 1, nullptr);
  SetViewportExtEx(direct.dc, 2, 2, nullptr);
  DrawPage(direct.dc, pic.canvas.dc);

  // Playback of the frame's exact pixel size into a rectangle twice as large.
  ENHMETAHEADER h;
  ASSERT_EQ(GetEnhMetaFileHeader(emf, sizeof h, &h), sizeof h);
  EXPECT_GT(h.nRecords, 10u);
  MemCanvas played(2 * kW + 4, 2 * kH + 4);
  double fw = 1588 * 96 / 2540.0, fh = 1058 * 96 / 2540.0;
  RECT target{0, 0, static_cast<LONG>(2 * fw + 0.5), static_cast<LONG>(2 * fh + 0.5)};
  ASSERT_TRUE(PlayEnhMetaFile(played.dc, emf, &target));
  // The frame is 60.03 x 39.99 px: compare where rounding cannot differ.
  int differing = 0;
  for (int y = 0; y < 2 * kH; ++y)
    for (int x = 0; x < 2 * kW; ++x) differing += played.At(x, y) != direct.At(x, y);
  EXPECT_LT(differing, 2 * kW * 2 * kH / 200) << "more than 0.5% of pixels differ";
  // The playing DC's state is as before.
  EXPECT_EQ(GetMapMode(played.dc), MM_TEXT);
  EXPECT_EQ(GetTextColor(played.dc), RGB(0, 0, 0));
  DeleteEnhMetaFile(emf);
}

TEST(Metafile, ExactScaleFramesReplayPixelForPixel) {
  Picture pic;
  // A frame given in .01 mm that is a whole number of pixels: 96 px = 2540.
  RECT frame{0, 0, 2540, 2540};
  HDC rec = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
  DrawPage(rec, pic.canvas.dc);
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  for (int scale : {1, 2, 3}) {
    MemCanvas direct(96 * scale, 96 * scale), played(96 * scale, 96 * scale);
    SetMapMode(direct.dc, MM_ANISOTROPIC);
    SetWindowExtEx(direct.dc, 1, 1, nullptr);
    SetViewportExtEx(direct.dc, scale, scale, nullptr);
    DrawPage(direct.dc, pic.canvas.dc);
    RECT target{0, 0, 96 * scale, 96 * scale};
    PlayEnhMetaFile(played.dc, emf, &target);
    EXPECT_EQ(played.All(), direct.All()) << "scale " << scale;
    int shown = 0;
    for (int y = 0; y < 96 * scale && shown < 12; ++y)
      for (int x = 0; x < 96 * scale && shown < 12; ++x)
        if (played.At(x, y) != direct.At(x, y)) {
          ++shown;
          ADD_FAILURE() << "scale " << scale << " at " << x << "," << y << " played " << std::hex << played.At(x, y)
                        << " direct " << direct.At(x, y);
        }
  }
  // Played at an offset, the picture moves with the rectangle.
  MemCanvas moved(120, 120), plain(120, 120);
  RECT at{10, 20, 106, 116};
  PlayEnhMetaFile(moved.dc, emf, &at);
  RECT origin{0, 0, 96, 96};
  PlayEnhMetaFile(plain.dc, emf, &origin);
  EXPECT_EQ(moved.At(10 + 5, 20 + 5), plain.At(5, 5));
  EXPECT_EQ(moved.At(10 + 31, 20 + 31), RGB(255, 0, 255));
  DeleteEnhMetaFile(emf);
}

TEST(Metafile, RecordingDcMeasuresButDrawsNothingItself) {
  HDC rec = CreateEnhMetaFile(nullptr, nullptr, nullptr, nullptr);
  SIZE sz;
  EXPECT_TRUE(GetTextExtentPoint32(rec, "abc", 3, &sz));
  EXPECT_GT(sz.cx, 0);
  TEXTMETRIC tm;
  EXPECT_TRUE(GetTextMetrics(rec, &tm));
  EXPECT_EQ(GetDeviceCaps(rec, TECHNOLOGY), DT_METAFILE);
  RECT r{10, 10, 30, 20};
  FillRect(rec, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  ENHMETAHEADER h;
  GetEnhMetaFileHeader(emf, sizeof h, &h);
  EXPECT_EQ(h.rclBounds, r);
  // Without a frame the picture is its drawn bounds.
  MemCanvas m(40, 40);
  RECT target{0, 0, 20, 10};
  PlayEnhMetaFile(m.dc, emf, &target);
  EXPECT_EQ(m.Ink(RGB(255, 255, 255)), target);
  // Objects selected while recording may be deleted before playback.
  HDC rec2 = CreateEnhMetaFile(nullptr, nullptr, nullptr, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ ob = SelectObject(rec2, red);
  SelectObject(rec2, GetStockObject(NULL_PEN));
  Rectangle(rec2, 0, 0, 5, 5);
  SelectObject(rec2, ob);
  DeleteObject(red);
  HENHMETAFILE emf2 = CloseEnhMetaFile(rec2);
  MemCanvas n(8, 8);
  RECT t2{0, 0, 4, 4};
  PlayEnhMetaFile(n.dc, emf2, &t2);
  EXPECT_EQ(n.At(1, 1), RGB(255, 0, 0));
  EXPECT_FALSE(PlayEnhMetaFile(n.dc, nullptr, &t2));
  DeleteEnhMetaFile(emf);
  DeleteEnhMetaFile(emf2);
}

TEST(DeviceCaps, PrinterAndScreen) {
  HDC p = GdiCreatePrinterDC(2400, 3300, 300, 50, 60);
  EXPECT_EQ(GetDeviceCaps(p, LOGPIXELSX), 300);
  EXPECT_EQ(GetDeviceCaps(p, HORZRES), 2400);
  EXPECT_EQ(GetDeviceCaps(p, VERTRES), 3300);
  EXPECT_EQ(GetDeviceCaps(p, PHYSICALWIDTH), 2500);
  EXPECT_EQ(GetDeviceCaps(p, PHYSICALOFFSETY), 60);
  EXPECT_EQ(GetDeviceCaps(p, HORZSIZE), 203);
  EXPECT_EQ(GetDeviceCaps(p, TECHNOLOGY), DT_RASPRINTER);
  // Fonts are in logical units: a 300 dpi page draws 12 pt text 50 px high.
  HFONT f = CreateFont(-MulDiv(12, 300, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  SelectObject(p, f);
  TEXTMETRIC tm;
  GetTextMetrics(p, &tm);
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 50);
  SelectObject(p, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
  EXPECT_TRUE(GdiGetDCBitmap(p));
  DeleteDC(p);
  HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  DeleteDC(screen);
}

// A printer DC measures and clips over its whole page before it has pixels,
// and draws onto them like any bitmap once something draws.
TEST(DeviceCaps, PrinterDCDrawsOnDemand) {
  HDC p = GdiCreatePrinterDC(2400, 3300, 300, 50, 60);
  RECT box;
  EXPECT_EQ(GetClipBox(p, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 2400);
  EXPECT_EQ(box.bottom, 3300);
  EXPECT_EQ(IntersectClipRect(p, 100, 100, 200, 200), SIMPLEREGION);
  SIZE ext;
  EXPECT_TRUE(GetTextExtentPoint32(p, "Total", 5, &ext));
  EXPECT_GT(ext.cx, 0);
  EXPECT_EQ(GetPixel(p, 150, 150), RGB(255, 255, 255));
  RECT all{0, 0, 2400, 3300};
  FillRect(p, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  GdiPixels px;
  ASSERT_TRUE(GdiGetBitmapPixels(GdiGetDCBitmap(p), &px));
  EXPECT_EQ(px.width, 2400);
  EXPECT_EQ(px.height, 3300);
  EXPECT_EQ(GetPixel(p, 150, 150), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(p, 99, 150), CLR_INVALID);  // clipped away
  EXPECT_EQ(px.data[99 * (px.stride / 4) + 99] & 0xFFFFFF, 0xFFFFFFu);
  DeleteDC(p);
}

}  // namespace
