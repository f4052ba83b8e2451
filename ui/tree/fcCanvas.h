// The drawing surface of the tree view: a control canvas that the tree
// points at the device context of each paint pass, with the dotted
// connecting lines and text with an embossed look.
#pragma once

#include <utility>
#include <vector>

#include "vcl/Controls.h"

// The DrawText flag bit that asks DrawTextEffect for embossed text.
constexpr UINT fcDT_EMBOSSED = 0x80000;

class TfcCanvas : public TControlCanvas {
  QUILLA_CLASS(TfcCanvas, TControlCanvas)
 public:
  TfcCanvas() = default;
  ~TfcCanvas() override;
  TfcCanvas(const TfcCanvas&) = delete;
  TfcCanvas& operator=(const TfcCanvas&) = delete;
  // The alternate-pixel pen of the dotted lines in a colour, kept while the
  // colour stays (a tree draws the lines of every row in one colour).
  HPEN DotPen(COLORREF Color);

 private:
  HPEN FDotPen = nullptr;
  COLORREF FDotColor = 0;
};

// Selects the canvas's pen, font and brush into its device context.
void SelectDrawingObjects(TCanvas* canvas);
// A dotted line: one pixel every second step from `from` to `to`.
void DottedLine(TCanvas* canvas, TPoint from, TPoint to);
// Several dotted lines in the canvas's pen colour, each as DottedLine draws it.
void DottedLines(TCanvas* canvas, const std::vector<std::pair<TPoint, TPoint>>& lines);
// Draws text into R in the canvas's colours; fcDT_EMBOSSED asks for a
// highlight copy one pixel down and right first.
void DrawTextEffect(TCanvas* canvas, const String& text, TRect R, TRect& result, UINT format);
