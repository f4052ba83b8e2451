/*
 * Draws a ruler and turns marker positions into paragraph indents and back. CreateMarkers connects
 * the three icons to ApplyMarker, which snaps the dropped one and writes indents through RichEdit;
 * SyncFromParagraph goes the other way. Marker positions are in pixels, indents in twips (1440 to
 * the inch) and the scale in the editor's measurement unit. FBand is stored, so ComputeBand has to
 * run after a change of size and before markers are placed.
 */
#include "wwRulerPanel.h"

#include <algorithm>
#include <cmath>

#include "print/Printers.h"
#include "wwriched.h"

QUILLA_PUBLISHED(TwwRulerPanel)

namespace {

constexpr double kCmPerInch = 2.537;
// The least gap between the right-indent marker and the two others.
constexpr int kMinGap = 48;

// The printable page's width in inches, less the print margins.
double PageInches(TwwCustomRichEdit* Edit) {
  HDC dc = Printer()->Handle();
  const int physical = GetDeviceCaps(dc, PHYSICALWIDTH);
  // The lower bound keeps a device that reports 0 from causing a division by zero.
  const int dpi = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
  // At 600 dots per inch, a page 5100 dots wide comes to 12240 twips, or 8.5 inches.
  const double pageTwips = physical * 1440 / dpi;
  double margins = Edit->PrintMargins()->Left + Edit->PrintMargins()->Right;
  // The margins are in the editor's unit, while the page width is in inches.
  if (Edit->MeasurementUnits() == muCentimeters) margins /= kCmPerInch;
  return pageTwips / 1440 - margins;
}

}  // namespace

TwwRulerPanel::TwwRulerPanel(TComponent* AOwner) : TPanel(AOwner) { ComputeBand(); }

void TwwRulerPanel::ComputeBand() { FBand = Rect(6, 4, Width() - 6, Height() - 4); }

double TwwRulerPanel::PixelsPerUnit() const {
  const double ppi = RichEdit ? RichEdit->ScreenPixelsPerInch : 96;
  return RichEdit && RichEdit->MeasurementUnits() == muCentimeters ? ppi / kCmPerInch : ppi;
}

int TwwRulerPanel::TicksPerUnit() const {
  return RichEdit && RichEdit->MeasurementUnits() == muCentimeters ? 4 : 8;
}

// At 96 pixels per inch, 48 pixels are 720 twips; fractions are cut off. Both conversions need
// RichEdit to be set.
int TwwRulerPanel::ToTwips(int Pixels) const { return Pixels * 1440 / std::max(1, RichEdit->ScreenPixelsPerInch); }
int TwwRulerPanel::ToPixels(int Twips) const { return Twips * RichEdit->ScreenPixelsPerInch / 1440; }

void TwwRulerPanel::CreateMarkers(TComponent* MarkerOwner) {
  auto make = [&](const char* Bitmap) {
    auto* icon = new TwwTrackIcon(MarkerOwner);
    icon->SetParent(this);
    icon->SetBitmapName(Bitmap);
    icon->OnEndDrag = TNotifyEvent(this, &TwwRulerPanel::ApplyMarker);
    return icon;
  };
  FLeft = make("wwRulerUp");
  FRight = make("wwRulerUp");
  FFirst = make("wwRulerDown");
  const int w = FLeft->Width() / 2;
  for (TwwTrackIcon* icon : {FLeft, FRight, FFirst}) {
    // Half an icon is taken off so that the icon's centre, not its left edge, meets the ends of
    // the band.
    icon->MinValue = FBand.left - w;
    icon->MaxValue = FBand.right - w;
  }
  FLeft->SetBounds(FBand.left - w, FBand.bottom - FLeft->Height() + 4, FLeft->Width(), FLeft->Height());
  FRight->SetBounds(FBand.right - w, FBand.bottom - FRight->Height() + 4, FRight->Width(), FRight->Height());
  FFirst->SetBounds(FBand.left - w + 10, FBand.top - 2, FFirst->Width(), FFirst->Height());
}

void TwwRulerPanel::SizeToPage() {
  // The 12 makes up for the 6 pixels ComputeBand takes off at either side: 6.5 inches at 96 pixels
  // per inch give a panel of 636 and a band of 624.
  SetWidth(static_cast<int>(std::trunc(RichEdit->ScreenPixelsPerInch * PageInches(RichEdit))) + 12);
  ComputeBand();
  for (TwwTrackIcon* icon : {FLeft, FRight, FFirst})
    if (icon) icon->MaxValue = FBand.right - icon->Width() / 2;
}

void TwwRulerPanel::SyncFromParagraph() {
  if (!RichEdit || !FLeft) return;
  int offset = 0, right = 0, start = 0;
  RichEdit->GetParaIndents(offset, right, start);
  const int w = FLeft->Width() / 2;
  // The offset is counted from the first-line indent, so the left marker stands at the sum of the
  // two.
  FLeft->SetLeft(ToPixels(offset) + ToPixels(start) + FBand.left - w);
  FRight->SetLeft(Width() - ToPixels(right) - FRight->Width());
  FFirst->SetLeft(ToPixels(start) + FBand.left - w);
}

void TwwRulerPanel::SnapMarkers(TwwTrackIcon* Dragged) {
  const double ppu = PixelsPerUnit();
  // One tick in thousandths of a unit: 125 for eighths of an inch, 250 for quarters of a
  // centimetre.
  const int step = 1000 / TicksPerUnit();
  auto snapped = [&](TwwTrackIcon* icon) {
    const int centre = icon->Left() + icon->Width() / 2;
    int thousandths = static_cast<int>(std::trunc(centre / ppu * 1000));
    // Cuts down to a whole tick: at 96 pixels per inch an icon centred at 110 gives 1145, then
    // 1125, and its left edge goes to 109.
    thousandths = thousandths / step * step;
    const int left = static_cast<int>(std::trunc(ppu * thousandths / 1000.0 + 1));
    return icon->MaxValue != 0 ? std::min(left, icon->MaxValue) : left;
  };
  const int sL = snapped(FLeft), sF = snapped(FFirst);
  int sR = snapped(FRight);
  // The dragged marker alone moves, kept clear of the snapped places of the others: with the right
  // marker at 300, the left one stops at 252.
  if (Dragged == FLeft) {
    FLeft->SetLeft(std::min(sL, sR - kMinGap));
  } else if (Dragged == FRight) {
    if (sR - kMinGap < std::max(sL, sF)) sR = std::max(sL, sF) + kMinGap;
    FRight->SetLeft(sR);
  } else if (Dragged == FFirst) {
    FFirst->SetLeft(std::min(sR - kMinGap, sF));
  }
}

void TwwRulerPanel::ApplyMarker(TObject* Marker) {
  auto* dragged = dynamic_cast<TwwTrackIcon*>(Marker);
  if (!dragged || !RichEdit) return;
  // Snapping comes first because the indents below are read from the icons' positions. MinValue is
  // the position of a zero indent.
  SnapMarkers(dragged);
  const int L = ToTwips(FLeft->Left() - FLeft->MinValue);
  const int F = ToTwips(FFirst->Left() - FFirst->MinValue);
  if (dragged == FLeft || dragged == FFirst) {
    RichEdit->SetParaFormat(TwwParaAttributes{paStartIndent, paOffset}, "", false, L - F, 0, F, 0, {});
    return;
  }
  const int half = FRight->Width() / 2;
  // The right indent is measured back from the right end of the layout, which is the page or the
  // editor's own width.
  const int pixels =
      RichEdit->UsesPrinterWidth()
          ? FRight->MaxValue - RichEdit->GutterWidth - 4 - FRight->Left() + 2 * half
          : RichEdit->Width() - RichEdit->GutterWidth - 4 - FRight->Left() + half;
  RichEdit->SetParaFormat(TwwParaAttributes{paRightIndent}, "", false, 0, ToTwips(pixels), 0, 0, {});
}

double TwwRulerPanel::LengthInUnits() {
  if (RichEdit->UsesPrinterWidth()) {
    const double inches = PageInches(RichEdit);
    return RichEdit->MeasurementUnits() == muCentimeters ? inches * kCmPerInch : inches;
  }
  return (RichEdit->Width() - 12) / PixelsPerUnit();
}

void TwwRulerPanel::Paint() {
  TPanel::Paint();
  TCanvas* c = Canvas();
  const TRect& b = FBand;
  c->Brush()->SetColor(clWhite);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(b);
  auto line = [c](TColor Color, std::initializer_list<TPoint> Points) {
    c->Pen()->SetColor(Color);
    auto it = Points.begin();
    c->MoveTo(it->x, it->y);
    for (++it; it != Points.end(); ++it) c->LineTo(it->x, it->y);
  };
  line(clBtnShadow, {{b.left - 1, b.bottom}, {b.left - 1, b.top}, {b.right + 1, b.top}});
  line(clBlack, {{b.left, b.bottom}, {b.left, b.top + 1}, {b.right + 1, b.top + 1}});
  line(clBtnFace, {{b.left - 1, b.bottom}, {b.right + 1, b.bottom}, {b.right + 1, b.top}});
  line(clBtnHighlight, {{b.left - 1, b.bottom + 1}, {b.right + 2, b.bottom + 1}, {b.right + 2, b.top}});
  // Without an editor there is no length to mark, so the empty band is all that is drawn.
  if (!RichEdit) return;

  const double length = LengthInUnits();
  const double ppu = PixelsPerUnit();
  const int k = TicksPerUnit();
  const int n = static_cast<int>(std::trunc(length));
  if (n + 1 < 0) return;
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(clBlack);
  c->Pen()->SetColor(clBlack);
  for (int r = 0; r <= n + 1 && r < length; ++r) {
    if (r > 0) {
      const String number = IntToStr(r);
      c->TextOut(static_cast<int>(std::trunc(r * ppu + b.left - c->TextWidth(number) / 2)), b.top + 3, number);
    }
    // The end itself gets no tick: at 6.5 inches the last number is 6, followed by ticks at 1, 2
    // and 3 eighths. The cast avoids an integer division, which would give 0.
    for (int i = 1; i < k && r + static_cast<double>(i) / k < length; ++i) {
      const int x = static_cast<int>(std::trunc((r + static_cast<double>(i) / k) * ppu)) + b.left;
      if (i == k / 2) {
        c->MoveTo(x, b.top + 7);
        c->LineTo(x, b.bottom - 5);
      } else {
        c->MoveTo(x, b.top + 8);
        c->LineTo(x, b.bottom - 7);
      }
    }
  }
}
