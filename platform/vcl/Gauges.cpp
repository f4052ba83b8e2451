/*
 * Draws a gauge from a minimum, a maximum and a progress value. The setters store a value and call
 * Invalidate when it differs from the old one, and nothing is drawn until Paint runs. Paint takes
 * the percentage from PercentDone, fills the background and the coloured share of it, and ends
 * with PaintText, which gets both rectangles so that the number can change colour where the bar
 * ends. The limits and the progress depend on each other: outside loading, the setters keep the
 * range ordered and the progress inside it.
 */
#include "vcl/Gauges.h"

#include <algorithm>
#include <cmath>

QUILLA_PUBLISHED(TGauge,
  Property("BackColor", &Self::BackColor, &Self::SetBackColor).Idents(TColorTypeInfo()).Default(clWhite),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("ForeColor", &Self::ForeColor, &Self::SetForeColor).Idents(TColorTypeInfo()).Default(clBlack),
  Property("Kind", &Self::Kind, &Self::SetKind).Default(gkHorizontalBar),
  Property("MinValue", &Self::MinValue, &Self::SetMinValue).Default(0),
  Property("MaxValue", &Self::MaxValue, &Self::SetMaxValue).Default(100),
  Property("Progress", &Self::Progress, &Self::SetProgress).Default(0),
  Property("ShowText", &Self::ShowText, &Self::SetShowText).Default(true))

namespace {
String OutOfRange(int lo, int hi) {
  return "Value must be between " + IntToStr(lo) + " and " + IntToStr(hi);
}
}  // namespace

TGauge::TGauge(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle = FControlStyle + TControlStyle{csFramed, csOpaque};
  SetBounds(0, 0, 100, 100);
}

int TGauge::PercentDone() const {
  long long range = static_cast<long long>(FMaxValue) - FMinValue;
  if (range <= 0) return 0;
  // Worked in 64 bits because progress times 100 can pass the int range. The division truncates,
  // so 2 of 3 gives 66, and 100 appears only once progress reaches the maximum.
  return static_cast<int>((static_cast<long long>(FProgress) - FMinValue) * 100 / range);
}

void TGauge::SetKind(TGaugeKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  Invalidate();
}

void TGauge::SetProgress(int Value) {
  // While loading, the value is stored as it comes, since the limits may not have been read yet:
  // 150 would otherwise be cut to the default maximum of 100.
  int v = ComponentState().Contains(csLoading) ? Value : std::clamp(Value, FMinValue, FMaxValue);
  if (v == FProgress) return;
  FProgress = v;
  Invalidate();
}

void TGauge::SetMinValue(int Value) {
  if (Value == FMinValue) return;
  // Equal limits are allowed; PercentDone then reports 0.
  if (Value > FMaxValue && !ComponentState().Contains(csLoading))
    throw EInvalidOperation(OutOfRange(-2147483647, FMaxValue));
  FMinValue = Value;
  if (FProgress < Value) FProgress = Value;
  Invalidate();
}

void TGauge::SetMaxValue(int Value) {
  if (Value == FMaxValue) return;
  if (Value < FMinValue && !ComponentState().Contains(csLoading))
    throw EInvalidOperation(OutOfRange(FMinValue, 2147483647));
  FMaxValue = Value;
  // Progress follows the limit down: at progress 80, a new maximum of 50 leaves 50. The field is
  // set directly, so the control is invalidated once.
  if (FProgress > Value) FProgress = Value;
  Invalidate();
}

void TGauge::SetForeColor(TColor Value) {
  if (FForeColor == Value) return;
  FForeColor = Value;
  Invalidate();
}

void TGauge::SetBackColor(TColor Value) {
  if (FBackColor == Value) return;
  FBackColor = Value;
  Invalidate();
}

void TGauge::SetShowText(bool Value) {
  if (FShowText == Value) return;
  FShowText = Value;
  Invalidate();
}

void TGauge::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  Invalidate();
}

// The percentage in the middle: in the font's colour over the empty part and
// in the background colour over the filled part, so it reads on both.
void TGauge::PaintText(const TRect& Area, const TRect& Filled) {
  if (!FShowText) return;
  TCanvas* c = Canvas();
  String text = IntToStr(PercentDone()) + "%";
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsClear);
  TSize sz = c->TextExtent(text);
  // Centred on the whole area, not on either part, so the two clipped passes below join into one
  // text.
  int x = (Area.left + Area.right - sz.cx) / 2;
  int y = (Area.top + Area.bottom - sz.cy) / 2;
  // TextRect clips to its rectangle: the empty part, then the filled one.
  TRect empty = Area;
  bool hasFill = Filled.right > Filled.left && Filled.bottom > Filled.top;
  // Pies, needles and plain text come with an all-zero Filled, so the single pass over the whole
  // area draws their number.
  if (hasFill && FKind == gkHorizontalBar) empty.left = Filled.right;
  if (hasFill && FKind == gkVerticalBar) empty.bottom = Filled.top;
  c->Font()->SetColor(Font()->Color());
  if (empty.right > empty.left && empty.bottom > empty.top) c->TextRect(empty, x, y, text);
  if (hasFill) {
    c->Font()->SetColor(FBackColor);
    c->TextRect(Filled, x, y, text);
  }
  c->Brush()->SetStyle(bsSolid);
}

void TGauge::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (FBorderStyle == bsSingle) {
    c->Brush()->SetColor(clBlack);
    c->Brush()->SetStyle(bsSolid);
    c->FrameRect(r);
    // Shrunk by the frame's one pixel, so that the fills below do not paint over it.
    InflateRect(&r, -1, -1);
  }
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(FBackColor);
  int pct = PercentDone();
  TRect filled{0, 0, 0, 0};
  switch (FKind) {
    case gkText:
      c->FillRect(r);
      break;
    case gkHorizontalBar:
    case gkVerticalBar: {
      c->FillRect(r);
      filled = r;
      if (FKind == gkHorizontalBar)
        filled.right = r.left + (r.right - r.left) * pct / 100;
      else
        filled.top = r.bottom - (r.bottom - r.top) * pct / 100;
      if (filled.right > filled.left && filled.bottom > filled.top) {
        c->Brush()->SetColor(FForeColor);
        c->FillRect(filled);
      }
      break;
    }
    case gkPie:
    case gkNeedle: {
      // The background around the circle is the control's colour.
      c->Brush()->SetColor(Color());
      c->FillRect(r);
      c->Pen()->SetColor(clBlack);
      c->Pen()->SetWidth(1);
      c->Brush()->SetColor(FBackColor);
      int w = r.right - r.left, h = r.bottom - r.top;
      const double pi = 3.14159265358979323846;
      if (FKind == gkPie) {
        c->Ellipse(r);
        if (pct > 0) {
          c->Brush()->SetColor(FForeColor);
          // At 100 percent both radial points would lie in the same direction, so the full disc is
          // drawn as an ellipse.
          if (pct >= 100) {
            c->Ellipse(r);
          } else {
            // Clockwise from twelve o'clock; Pie runs counter-clockwise from
            // its first point to its second.
            double angle = pi / 2 - 2 * pi * pct / 100.0;
            // The points only give directions from the centre. At 25 percent the angle is 0, so
            // the first point lies due right; the second is straight above.
            int cx = r.left + w / 2, cy = r.top + h / 2;
            int x = cx + static_cast<int>(std::lround(std::cos(angle) * w));
            int y = cy - static_cast<int>(std::lround(std::sin(angle) * h));
            c->Pie(r.left, r.top, r.right, r.bottom, x, y, cx, r.top - h);
          }
        }
      } else {
        // A half dial with a needle from the centre of its base.
        TRect dial{r.left, r.top, r.right, r.bottom + h};
        // The box is twice as high as the area, which puts the ellipse's centre on the bottom
        // edge; the two bottom corners then cut out the upper half.
        c->Pie(dial.left, dial.top, dial.right, dial.bottom, r.right, r.bottom, r.left, r.bottom);
        // 0 percent points left, 50 straight up and 100 right.
        double angle = pi * (1.0 - pct / 100.0);
        int cx = r.left + w / 2, cy = r.bottom - 1;
        c->Pen()->SetColor(FForeColor);
        c->MoveTo(cx, cy);
        c->LineTo(cx + static_cast<int>(std::lround(std::cos(angle) * (w / 2 - 2))),
                  cy - static_cast<int>(std::lround(std::sin(angle) * (h - 2))));
        c->Pen()->SetColor(clBlack);
      }
      break;
    }
  }
  PaintText(r, filled);
}
