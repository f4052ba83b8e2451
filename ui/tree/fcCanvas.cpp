#include "fcCanvas.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "fcCommon.h"

QUILLA_IMPLEMENT_CLASS(TfcCanvas)

// The dot pen is selected only while DottedLines draws.
TfcCanvas::~TfcCanvas() {
  if (FDotPen) DeleteObject(FDotPen);
}

HPEN TfcCanvas::DotPen(COLORREF Color) {
  if (FDotPen && FDotColor == Color) return FDotPen;
  if (FDotPen) DeleteObject(FDotPen);
  FDotPen = ::CreatePen(PS_ALTERNATE, 1, Color);
  FDotColor = Color;
  return FDotPen;
}

void SelectDrawingObjects(TCanvas* canvas) {
  HDC dc = canvas->Handle();
  SelectObject(dc, canvas->Pen()->Handle());
  SelectObject(dc, canvas->Font()->Handle());
  SelectObject(dc, canvas->Brush()->Handle());
}

namespace {

// The dots of one line, a pixel at a time.
void PixelDots(HDC dc, TPoint from, TPoint to, COLORREF c) {
  int dx = to.x - from.x, dy = to.y - from.y;
  int n = LargerInt(std::abs(dy), std::abs(dx));
  int step = LargerInt(1, n / 2);
  TPoint p = from;
  for (int i = 0; i <= n; ++i) {
    if (i % 2 != 0) continue;
    SetPixelV(dc, p.x, p.y, c);
    p.x += dx / step;
    p.y += dy / step;
  }
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

void DottedLine(TCanvas* canvas, TPoint from, TPoint to) { DottedLines(canvas, {{from, to}}); }

void DottedLines(TCanvas* canvas, const std::vector<std::pair<TPoint, TPoint>>& lines) {
  HDC dc = canvas->Handle();
  COLORREF c = ColorToRGB(canvas->Pen()->Color());
  // A level or upright line of more than three pixels has its dots on every
  // second pixel from the start: the same pixels as an alternate-pixel pen
  // draws up to one pixel past the end, so all such lines go in one call.
  // Other lines, and pages that are not pixels, take the dots one by one.
  bool raster = GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY;
  // Trees draw a few lines for every row they paint: the point lists are
  // kept from one call to the next instead of being allocated each time.
  thread_local std::vector<POINT> points;
  thread_local std::vector<DWORD> counts;
  points.clear();
  counts.clear();
  for (const auto& [from, to] : lines) {
    int dx = to.x - from.x, dy = to.y - from.y;
    int n = LargerInt(std::abs(dy), std::abs(dx));
    if (!raster || (dx != 0 && dy != 0) || n == 0 || n == 3) {
      PixelDots(dc, from, to, c);
      continue;
    }
    points.push_back(from);
    points.push_back(POINT{to.x + Sign(dx), to.y + Sign(dy)});
    counts.push_back(2);
  }
  if (counts.empty()) return;
  auto* own = dynamic_cast<TfcCanvas*>(canvas);
  HPEN pen = own ? own->DotPen(c) : CreatePen(PS_ALTERNATE, 1, c);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  int oldRop = SetROP2(dc, R2_COPYPEN);
  PolyPolyline(dc, points.data(), counts.data(), static_cast<DWORD>(counts.size()));
  SetROP2(dc, oldRop);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldPen);
  if (!own) DeleteObject(pen);
}

void DrawTextEffect(TCanvas* canvas, const String& text, TRect R, TRect& result, UINT format) {
  HDC dc = canvas->Handle();
  SetBkColor(dc, ColorToRGB(canvas->Brush()->Color()));
  SetTextColor(dc, ColorToRGB(canvas->Font()->Color()));
  SelectDrawingObjects(canvas);
  UINT flags = format & ~fcDT_EMBOSSED;
  String copy = text;
  if ((format & fcDT_EMBOSSED) && !(format & DT_CALCRECT)) {
    canvas->Font()->SetColor(clBtnHighlight);
    SelectDrawingObjects(canvas);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    OffsetRect(&R, 1, 1);
    DrawText(dc, copy.c_str(), static_cast<int>(copy.size()), &R, flags);
    SetBkMode(dc, TRANSPARENT);
    OffsetRect(&R, -1, -1);
    canvas->Font()->SetColor(clBtnShadow);
    SelectDrawingObjects(canvas);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
  }
  DrawTextEx(dc, copy.data(), static_cast<int>(copy.size()), &R, flags, nullptr);
  result = R;
}
