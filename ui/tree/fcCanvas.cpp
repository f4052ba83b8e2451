#include "fcCanvas.h"

#include <cstdlib>

#include "fcCommon.h"

QUILLA_IMPLEMENT_CLASS(TfcCanvas)

void SelectDrawingObjects(TCanvas* canvas) {
  HDC dc = canvas->Handle();
  SelectObject(dc, canvas->Pen()->Handle());
  SelectObject(dc, canvas->Font()->Handle());
  SelectObject(dc, canvas->Brush()->Handle());
}

void DottedLine(TCanvas* canvas, TPoint from, TPoint to) {
  SelectDrawingObjects(canvas);
  HDC dc = canvas->Handle();
  int dx = to.x - from.x, dy = to.y - from.y;
  int n = LargerInt(std::abs(dy), std::abs(dx));
  int step = LargerInt(1, n / 2);
  TPoint p = from;
  COLORREF c = ColorToRGB(canvas->Pen()->Color());
  for (int i = 0; i <= n; ++i) {
    if (i % 2 != 0) continue;
    SetPixelV(dc, p.x, p.y, c);
    p.x += dx / step;
    p.y += dy / step;
  }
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
