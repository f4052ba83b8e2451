// The chart panel and its parts: layout of titles, legend and axes, the
// automatic scale, the walls of the 3-D view, and the drawing of line and
// bar series on any canvas (screen, bitmap or printer page).
#include "chart/Chart.h"

#include <algorithm>
#include <cmath>

#include "classes/Streaming.h"
#include "print/Printers.h"

// ---------------------------------------------------------------------------
// Parts

namespace {

// The caller owns the returned font. OnChange is hooked up last, so the initial name, height and
// colour never reach the handler.
TFont* NewFont(TNotifyEvent Change, bool Bold) {
  auto* f = new TFont();
  f->SetName("宋体");
  f->SetHeight(-12);
  f->SetColor(clBlack);
  if (Bold) f->SetStyle(TFontStyles{fsBold});
  f->OnChange = Change;
  return f;
}

}  // namespace

QUILLA_PUBLISHED(TChartTitle,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taCenter),
  Property("Font", &Self::Font, &Self::SetFont),
  Property("Text", &Self::Text, &Self::SetText),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(true))

TChartTitle::TChartTitle(TChart* Chart, bool Bold) : FChart(Chart), FText(std::make_unique<TStringList>()) {
  // The change handler is live from here, so the two settings below can already reach Changed and
  // through it the chart. That works because a chart builds its panel base before it builds its
  // titles.
  FFont.reset(NewFont(TNotifyEvent(this, &TChartTitle::Changed), Bold));
  if (Bold) {
    FFont->SetHeight(-16);
    FFont->SetColor(clNavy);
  }
  // Lines edited directly in the list reach the chart this way, without going through SetText.
  FText->OnChange = TNotifyEvent(this, &TChartTitle::Changed);
}

TChartTitle::~TChartTitle() = default;

// Copies contents, not pointers: each title keeps its own font and line list, with handlers bound
// to its own chart. Visible and alignment are written straight to the fields, so Changed is called
// once at the end to cover them.
void TChartTitle::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TChartTitle*>(Source)) {
    FText->Assign(s->FText.get());
    FFont->Assign(s->FFont.get());
    FVisible = s->FVisible;
    FAlignment = s->FAlignment;
    Changed(this);
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent* TChartTitle::GetOwner() const { return FChart; }

void TChartTitle::SetVisible(bool Value) {
  FVisible = Value;
  Changed(this);
}

void TChartTitle::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Changed(this);
}

// The sender is ignored, so one handler serves the font's event, the text's event and the direct
// calls from the setters.
void TChartTitle::Changed(TObject*) { FChart->Invalidate(); }

QUILLA_PUBLISHED(TChartAxisTitle,
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("Font", &Self::Font, &Self::SetFont))

TChartAxisTitle::TChartAxisTitle(TChart* Chart) : FChart(Chart) {
  FFont.reset(NewFont(TNotifyEvent(this, &TChartAxisTitle::Changed), true));
}

TChartAxisTitle::~TChartAxisTitle() = default;

void TChartAxisTitle::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TChartAxisTitle*>(Source)) {
    FCaption = s->FCaption;
    FFont->Assign(s->FFont.get());
    Changed(this);
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent* TChartAxisTitle::GetOwner() const { return FChart; }

void TChartAxisTitle::SetCaption(const String& Value) {
  FCaption = Value;
  Changed(this);
}

void TChartAxisTitle::Changed(TObject*) { FChart->Invalidate(); }

QUILLA_PUBLISHED(TChartAxis,
  Property("Grid", &Self::Grid, &Self::SetGrid).Default(true),
  Property("LabelsFont", &Self::LabelsFont, &Self::SetLabelsFont),
  Property("Title", &Self::Title, &Self::SetTitle),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(true))

TChartAxis::TChartAxis(TChart* Chart) : FChart(Chart), FTitle(std::make_unique<TChartAxisTitle>(Chart)) {
  FLabelsFont.reset(NewFont(TNotifyEvent(this, &TChartAxis::Changed), false));
}

TChartAxis::~TChartAxis() = default;

// The title and the font are copied into this axis's own objects. FChart is not touched, so
// assigning from an axis of another chart leaves this one where it belongs.
void TChartAxis::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TChartAxis*>(Source)) {
    FTitle->Assign(s->FTitle.get());
    FLabelsFont->Assign(s->FLabelsFont.get());
    FVisible = s->FVisible;
    FGrid = s->FGrid;
    Changed(this);
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent* TChartAxis::GetOwner() const { return FChart; }

void TChartAxis::SetVisible(bool Value) {
  FVisible = Value;
  Changed(this);
}

void TChartAxis::SetGrid(bool Value) {
  FGrid = Value;
  Changed(this);
}

void TChartAxis::Changed(TObject*) { FChart->Invalidate(); }

QUILLA_PUBLISHED(TChartLegend,
  Property("Font", &Self::Font, &Self::SetFont),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(true))

TChartLegend::TChartLegend(TChart* Chart) : FChart(Chart) {
  FFont.reset(NewFont(TNotifyEvent(this, &TChartLegend::Changed), false));
}

TChartLegend::~TChartLegend() = default;

void TChartLegend::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TChartLegend*>(Source)) {
    FVisible = s->FVisible;
    FFont->Assign(s->FFont.get());
    Changed(this);
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent* TChartLegend::GetOwner() const { return FChart; }

void TChartLegend::SetVisible(bool Value) {
  FVisible = Value;
  Changed(this);
}

void TChartLegend::Changed(TObject*) { FChart->Invalidate(); }

QUILLA_PUBLISHED(TChartValueList,
  Property("Order", &Self::Order, &Self::SetOrder).Default(loNone))

void TChartValueList::Assign(TPersistent* Source) {
  // Only the order setting is copied; no points move and nothing is repainted.
  if (auto* s = dynamic_cast<TChartValueList*>(Source)) {
    FOrder = s->FOrder;
    return;
  }
  TPersistent::Assign(Source);
}

QUILLA_PUBLISHED(TSeriesPart,
  Property("Visible", &Self::Visible, &Self::SetVisible))

void TSeriesPart::Assign(TPersistent* Source) {
  // Goes through the setter, so copying an equal value causes no repaint.
  if (auto* s = dynamic_cast<TSeriesPart*>(Source)) {
    SetVisible(s->FVisible);
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent* TSeriesPart::GetOwner() const { return FSeries; }

void TSeriesPart::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  // Asks the series rather than a chart, because a series may not belong to one yet; Repaint then
  // does nothing.
  FSeries->Repaint();
}

QUILLA_PUBLISHED(TSeriesPointer,
  Republish("Visible").Default(true))

QUILLA_PUBLISHED(TSeriesMarks,
  Republish("Visible").Default(false))

// ---------------------------------------------------------------------------
// Series

QUILLA_PUBLISHED(TChartSeries,
  Property("Active", &Self::Active, &Self::SetActive).Default(true),
  Property("Marks", &Self::Marks, &Self::SetMarks),
  Property("ParentChart", &Self::ParentChart, &Self::SetParentChart).Stored(false),
  Property("SeriesColor", &Self::SeriesColor, &Self::SetSeriesColor).Idents(TColorTypeInfo()).Default(clRed),
  Property("Title", &Self::Title, &Self::SetTitle),
  Property("XValues", &Self::XValues, &Self::SetXValues))

TChartSeries::TChartSeries(TComponent* AOwner)
    : TComponent(AOwner),
      FXValues(std::make_unique<TChartValueList>()),
      FMarks(std::make_unique<TSeriesMarks>(this)) {}

// Leaves the chart's list first, so the chart is never left holding a pointer to a destroyed
// series.
TChartSeries::~TChartSeries() { SetParentChart(nullptr); }

// Keeps the two sides of the link in step: FParentChart here and the chart's FSeries list. Other
// code should join or leave a chart only through this method. Null detaches, and setting the same
// chart again returns early, which also prevents a series from being listed twice.
void TChartSeries::SetParentChart(TChart* Value) {
  if (FParentChart == Value) return;
  if (FParentChart) {
    auto& list = FParentChart->FSeries;
    // The remaining series keep their relative order, which decides the legend lines, the place of
    // bars within a slot and the depth of the ribbons.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    FParentChart->Invalidate();
  }
  FParentChart = Value;
  if (FParentChart) {
    FParentChart->FSeries.push_back(this);
    FParentChart->Invalidate();
  }
}

TComponent* TChartSeries::GetParentComponent() const { return FParentChart; }

// A parent that is not a chart becomes null in the cast, so the series is then detached.
void TChartSeries::SetParentComponent(TComponent* Value) { SetParentChart(dynamic_cast<TChart*>(Value)); }

void TChartSeries::ReadState(TReader* Reader) {
  // A series written inside a chart joins it.
  if (auto* chart = dynamic_cast<TChart*>(Reader->Parent())) SetParentChart(chart);
  // The base reads the properties after the series has joined its chart, so setters that repaint
  // already have a chart to invalidate.
  TComponent::ReadState(Reader);
}

void TChartSeries::SetSeriesColor(TColor Value) {
  FSeriesColor = Value;
  Repaint();
}

void TChartSeries::SetTitle(const String& Value) {
  FTitle = Value;
  Repaint();
}

void TChartSeries::SetActive(bool Value) {
  FActive = Value;
  Repaint();
}

// Only marks the chart for redrawing; point positions stay as they were until the next Draw.
void TChartSeries::Repaint() {
  if (FParentChart) FParentChart->Invalidate();
}

// The positions go with the points, so CalcXPos and CalcYPos answer 0 at once instead of
// describing points that no longer exist.
void TChartSeries::Clear() {
  FPoints.clear();
  FPositions.clear();
  Repaint();
}

// Returns the new point's index. Its pixel position is not known until the chart is next drawn.
int TChartSeries::Add(double AValue, const String& ALabel, TColor AColor) {
  // Points get X = their index, so "ascending X" keeps the order of adding.
  FPoints.push_back(TPoint_{AValue, ALabel, AColor});
  Repaint();
  return Count() - 1;
}

// clTeeColor means "use the series colour" and is resolved on reading, so a later SetSeriesColor
// also recolours such points. An index out of range throws from at().
TColor TChartSeries::ValueColor(int Index) const {
  TColor c = FPoints.at(static_cast<size_t>(Index)).Color;
  return c == clTeeColor ? FSeriesColor : c;
}

// Answers from the last drawing of this series, in the coordinates of the canvas used then. After
// printing or saving to a bitmap these are positions on that page or bitmap until the screen is
// painted again. An unknown index gives 0.
int TChartSeries::CalcXPos(int Index) const {
  return Index >= 0 && Index < static_cast<int>(FPositions.size()) ? FPositions[static_cast<size_t>(Index)].x : 0;
}

int TChartSeries::CalcYPos(int Index) const {
  return Index >= 0 && Index < static_cast<int>(FPositions.size()) ? FPositions[static_cast<size_t>(Index)].y : 0;
}

// ---------------------------------------------------------------------------
// Drawing helpers

namespace {

// A factor below 1 darkens: a channel of 200 with 0.55 becomes 110. System colours are first
// turned into real RGB values, since their codes have no channels to multiply.
TColor Shade(TColor Color, double Factor) {
  COLORREF c = ColorToRGB(Color);
  auto part = [&](int v) { return std::clamp(static_cast<int>(std::lround(v * Factor)), 0, 255); };
  return static_cast<TColor>(RGB(part(GetRValue(c)), part(GetGValue(c)), part(GetBValue(c))));
}

// Mixes Color towards white by Amount (0..1).
TColor Lighten(TColor Color, double Amount) {
  // Each channel moves the given share of its distance to 255: 100 with 0.35 gives 100 + 54.25,
  // rounded to 154.
  COLORREF c = ColorToRGB(Color);
  auto part = [&](int v) { return std::clamp(static_cast<int>(std::lround(v + (255 - v) * Amount)), 0, 255); };
  return static_cast<TColor>(RGB(part(GetRValue(c)), part(GetGValue(c)), part(GetBValue(c))));
}

// Turns a screen measure into canvas pixels. The minimum of 1 keeps lines and gaps from vanishing
// at small scales and keeps sizes used as divisors above zero.
int Px(double v, double scale) { return std::max(1, static_cast<int>(std::lround(v * scale))); }

// Scales the canvas's copy and leaves the chart's own font alone. The height is made negative,
// which means character height without internal leading. Orientation is in tenths of a degree and
// falls back to 0, so the next plain call also ends rotated text. It must run before text is
// measured, as widths depend on the selected font.
void UseFont(TCanvas* c, TFont* f, double scale, int orientation = 0) {
  c->Font()->Assign(f);
  c->Font()->SetHeight(-Px(std::abs(f->Height()), scale));
  c->Font()->SetOrientation(orientation);
}

void Pen(TCanvas* c, TColor color, int width, TPenStyle style = psSolid) {
  c->Pen()->SetColor(color);
  c->Pen()->SetWidth(width);
  c->Pen()->SetStyle(style);
}

void Fill(TCanvas* c, TColor color) {
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(color);
}

// A round step of the scale: 1, 2 or 5 times a power of ten, at least Rough.
double NiceStep(double Rough) {
  // Written as a negation so that NaN is caught along with zero and negative values.
  if (!(Rough > 0)) return 1;
  // The power of ten at or below Rough. For 23 it is 10, and the candidates 10 and 20 are too
  // small, so 50 is returned. The tiny tolerance in the test stops a rounding error from pushing
  // an exact match up to the next step.
  double p = std::pow(10.0, std::floor(std::log10(Rough)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= Rough * (1 - 1e-9)) return m * p;
  return 10 * p;
}

String TickText(double v, double step) {
  // Just enough decimals to tell neighbouring ticks apart: step 20 needs none, 0.2 needs one and
  // 0.05 needs two. The small subtraction keeps a step of 0.1 at one decimal when the logarithm
  // comes out slightly above 1.
  int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  String fmt = "#,##0";
  if (decimals > 0) fmt += "." + String(static_cast<size_t>(decimals), '0');
  // Ticks are made by repeated addition, so the one at zero may hold a tiny remainder; it is set
  // to a true zero to avoid a label such as -0.
  if (std::abs(v) < step * 1e-6) v = 0;
  return FormatFloat(fmt, v);
}

}  // namespace

// Where the series are drawn: the front plane of the plot, the depth of
// the 3-D view, the value scale and the number of X slots.
struct TChartSeries::TPlot {
  // In the 3-D view the back plane is this rectangle moved right and up by Depth; a point at depth
  // z is drawn at x + z, y - z.
  TRect Front;
  int Depth = 0;   // 0 in the flat view
  double Min = 0;  // the scale of the left axis
  // Must stay greater than Min, because Y divides by the difference; Draw makes sure of it.
  double Max = 1;
  int Slots = 1;   // points along the bottom axis
  double Scale = 1;

  // The middle of a slot, not its edge. With the front from 100 to 500 and 4 slots, index 0 lands
  // on 150 and index 3 on 450.
  int X(int Index) const {
    return Front.left + static_cast<int>(std::lround((Index + 0.5) * (Front.right - Front.left) / Slots));
  }
  // Pixels grow downwards, so the share of the scale is taken off the bottom. With a scale of 0 to
  // 50 and a front from 20 to 220, the value 25 gives 120. Values outside the scale are not
  // clamped.
  int Y(double Value) const {
    double f = (Value - Min) / (Max - Min);
    return Front.bottom - static_cast<int>(std::lround(f * (Front.bottom - Front.top)));
  }
  double SlotWidth() const { return static_cast<double>(Front.right - Front.left) / Slots; }
};

QUILLA_PUBLISHED(TLineSeries,
  Property("Pointer", &Self::Pointer, &Self::SetPointer))

TLineSeries::TLineSeries(TComponent* AOwner) : TChartSeries(AOwner), FPointer(std::make_unique<TSeriesPointer>(this)) {}

TLineSeries::~TLineSeries() = default;

void TLineSeries::DrawSeries(TCanvas* c, const TPlot& Plot, int Index, int Of) {
  // In the 3-D view each line is a ribbon in its own band of the depth;
  // its points are placed on the ribbon's middle.
  int band = Plot.Depth / std::max(1, Of);
  // A gap on both sides of the band, so neighbouring ribbons do not touch.
  int inset = Plot.Depth > 0 ? std::max(1, band / 6) : 0;
  // The first series gets the deepest band, and later ones are drawn nearer and may cover it. With
  // Depth 30 and two lines, band is 15 and inset 2: series 0 spans 17 to 28 and series 1 spans 2
  // to 13.
  int zFront = Plot.Depth - band * (Index + 1) + inset, zBack = Plot.Depth - band * Index - inset;
  int zMid = Plot.Depth > 0 ? (zFront + zBack) / 2 : 0;
  FPositions.clear();
  // Rebuilt on each drawing. The pointers below, the value marks in Draw and CalcXPos and CalcYPos
  // all read these positions, so they must be filled before any of them is used.
  for (int i = 0; i < Count(); ++i) FPositions.push_back(TPoint{Plot.X(i) + zMid, Plot.Y(YValue(i)) - zMid});
  if (Plot.Depth > 0 && Count() > 1) {
    for (int i = 0; i + 1 < Count(); ++i) {
      // These corners lie on the front plane; the polygon adds the ribbon's front and back depth
      // itself, so FPositions, which already includes the middle depth, cannot be used here.
      TPoint a{Plot.X(i), Plot.Y(YValue(i))}, b{Plot.X(i + 1), Plot.Y(YValue(i + 1))};
      TPoint poly[] = {{a.x + zFront, a.y - zFront}, {b.x + zFront, b.y - zFront},
                       {b.x + zBack, b.y - zBack}, {a.x + zBack, a.y - zBack}};
      // A segment takes the colour of the point it leads to, so the first point's colour shows
      // only on its pointer.
      TColor color = ValueColor(i + 1);
      Fill(c, color);
      Pen(c, Shade(color, 0.6), 1);
      c->Polygon(poly, 4);
    }
  } else if (Count() > 1) {
    for (int i = 0; i + 1 < Count(); ++i) {
      Pen(c, ValueColor(i + 1), Px(2, Plot.Scale));
      c->MoveTo(FPositions[static_cast<size_t>(i)].x, FPositions[static_cast<size_t>(i)].y);
      c->LineTo(FPositions[static_cast<size_t>(i) + 1].x, FPositions[static_cast<size_t>(i) + 1].y);
    }
  }
  // A single point has no segment to show it, so it gets its square even with the pointers
  // switched off.
  if (FPointer->Visible() || Count() == 1) {
    int r = Px(3.5, Plot.Scale);
    for (int i = 0; i < Count(); ++i) {
      TPoint p = FPositions[static_cast<size_t>(i)];
      Fill(c, ValueColor(i));
      Pen(c, Shade(ValueColor(i), 0.55), 1);
      // Rectangle leaves out its right and bottom edge; the extra 1 makes the square symmetric
      // around the point.
      c->Rectangle(p.x - r, p.y - r, p.x + r + 1, p.y + r + 1);
    }
  }
}

QUILLA_PUBLISHED(TBarSeries)

void TBarSeries::DrawSeries(TCanvas* c, const TPlot& Plot, int Index, int Of) {
  double slot = Plot.SlotWidth();
  // All bar series share the middle 70% of a slot. With a slot of 100 and two series, each bar is
  // 35 wide: the first runs from 15 to 50 and the second from 50 to 85.
  double group = slot * 0.7;
  double width = group / std::max(1, Of);
  // Bars grow from zero; the clamp keeps that base line on the scale.
  int base = Plot.Y(std::clamp(0.0, Plot.Min, Plot.Max));
  // A bar is no deeper than it is wide and takes at most 60% of the plot's depth, but at least 2
  // pixels. With Depth 30 and width 35 this gives 18, and dz is then 6, which centres the bar
  // between the front and back planes.
  int d = Plot.Depth > 0 ? std::max(2, static_cast<int>(std::lround(std::min<double>(Plot.Depth * 0.6, width)))) : 0;
  int dz = (Plot.Depth - d) / 2;
  FPositions.clear();
  for (int i = 0; i < Count(); ++i) {
    int left = static_cast<int>(std::lround(Plot.Front.left + i * slot + (slot - group) / 2 + Index * width)) + dz;
    // Both edges come from the same formula in floating point and are rounded last, so one bar's
    // right edge is the next series' left edge, without gaps from accumulated rounding.
    int right = static_cast<int>(std::lround(Plot.Front.left + i * slot + (slot - group) / 2 + (Index + 1) * width)) + dz;
    int top = Plot.Y(YValue(i)) - dz;
    int bottom = base - dz;
    // A negative value lies below the base line, so the edges are exchanged to keep top above
    // bottom. The recorded position is then on the base line, and a value mark stands above that.
    if (top > bottom) std::swap(top, bottom);
    // Keeps a bar at least one pixel wide when many points crowd the axis.
    right = std::max(right, left + 1);
    FPositions.push_back(TPoint{(left + right) / 2, top});
    TColor color = ValueColor(i);
    if (d > 0) {
      // The top and side faces go first and the front face last, so its outline covers the edges
      // they share. The side face reuses the pen set for the top.
      TPoint topFace[] = {{left, top}, {right, top}, {right + d, top - d}, {left + d, top - d}};
      Fill(c, Lighten(color, 0.35));
      Pen(c, Shade(color, 0.55), 1);
      c->Polygon(topFace, 4);
      TPoint side[] = {{right, top}, {right + d, top - d}, {right + d, bottom - d}, {right, bottom}};
      Fill(c, Shade(color, 0.7));
      c->Polygon(side, 4);
    }
    Fill(c, color);
    Pen(c, Shade(color, 0.55), 1);
    c->Rectangle(left, top, right + 1, bottom + 1);
  }
}

// ---------------------------------------------------------------------------
// The chart

QUILLA_PUBLISHED(TChart,
  Property("BackColor", &Self::BackColor, &Self::SetBackColor).Idents(TColorTypeInfo()).Default(clWhite),
  Property("BevelInner", &Self::BevelInner, &Self::SetBevelInner).Default(bvNone),
  Property("BevelOuter", &Self::BevelOuter, &Self::SetBevelOuter).Default(bvRaised),
  Property("BottomAxis", &Self::BottomAxis, &Self::SetBottomAxis),
  Property("Chart3DPercent", &Self::Chart3DPercent, &Self::SetChart3DPercent).Default(15),
  Property("Foot", &Self::Foot, &Self::SetFoot),
  Property("LeftAxis", &Self::LeftAxis, &Self::SetLeftAxis),
  Property("Legend", &Self::Legend, &Self::SetLegend),
  Property("Title", &Self::Title, &Self::SetTitle),
  Property("View3D", &Self::View3D, &Self::SetView3D).Default(true))

TChart::TChart(TComponent* AOwner)
    : TCustomPanel(AOwner),
      FTitle(std::make_unique<TChartTitle>(this, true)),
      FFoot(std::make_unique<TChartTitle>(this, false)),
      FLegend(std::make_unique<TChartLegend>(this)),
      FLeftAxis(std::make_unique<TChartAxis>(this)),
      FBottomAxis(std::make_unique<TChartAxis>(this)) {
  FControlStyle = FControlStyle - TControlStyle{csAcceptsControls, csSetCaption};
  FBottomAxis->SetGrid(false);
  SetBounds(0, 0, 400, 250);
}

// Each call takes the last series out of FSeries, which is what ends the loop. The series
// themselves are not deleted, only released, so that one outliving the chart does not reach back
// into it from its own destructor.
TChart::~TChart() {
  while (!FSeries.empty()) FSeries.back()->SetParentChart(nullptr);
}

void TChart::SetView3D(bool Value) {
  if (FView3D == Value) return;
  FView3D = Value;
  Invalidate();
}

void TChart::SetChart3DPercent(int Value) {
  FChart3DPercent = std::clamp(Value, 1, 100);
  Invalidate();
}

void TChart::SetBackColor(TColor Value) {
  FBackColor = Value;
  Invalidate();
}

// Hands the series to the streaming system as children, though they are not controls, but only
// those owned by Root. On loading, ReadState puts them back into the chart.
void TChart::GetChildren(TGetChildProc Proc, TComponent* Root) {
  TCustomPanel::GetChildren(Proc, Root);
  for (TChartSeries* s : FSeries)
    if (s->Owner() == Root) Proc(s);
}

void TChart::Paint() { Draw(Canvas(), ClientRect(), 1.0); }

// Works by shrinking r: titles, legend and axes each take a strip off it, and the plot gets what
// is left, so the order of the sections decides the layout. Fixed sizes and fonts are multiplied
// by Scale, which lets the same code serve screen and paper. The canvas's pen, brush and font are
// changed and not restored.
void TChart::Draw(TCanvas* c, const TRect& Rect, double Scale) {
  const double s = Scale;
  TRect r = Rect;
  // On paper the chart stands on white, without the panel's bevel.
  Fill(c, FPrinting ? clWhite : Color());
  c->FillRect(r);
  if (BevelOuter() != bvNone && !FPrinting) {
    // A copy, since Frame3D shrinks the rectangle it is given and the layout should start from the
    // full one.
    TRect edge = r;
    bool raised = BevelOuter() == bvRaised;
    Frame3D(c, edge, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, Px(1, s));
  }
  const int margin = Px(10, s);
  InflateRect(&r, -margin, -margin);
  // Text drawn with a solid brush would paint a box behind itself.
  c->Brush()->SetStyle(bsClear);

  // Title lines at the top, foot lines at the bottom.
  auto drawLines = [&](TChartTitle* t, bool top) {
    // A hidden or empty title takes no space at all.
    if (!t->Visible() || t->Text()->Count() == 0) return;
    UseFont(c, t->Font(), s);
    int lh = c->TextHeight("Ag");
    int n = t->Text()->Count();
    // The foot is placed as a block whose last line ends at the bottom edge.
    int y = top ? r.top : r.bottom - n * lh;
    for (int i = 0; i < n; ++i) {
      String line = t->Text()->Strings(i);
      int w = c->TextWidth(line);
      int x = t->Alignment() == taLeftJustify ? r.left
              : t->Alignment() == taRightJustify ? r.right - w
                                                 : (r.left + r.right - w) / 2;
      c->TextOut(x, y + i * lh, line);
    }
    if (top)
      r.top += n * lh + Px(6, s);
    else
      r.bottom -= n * lh + Px(6, s);
  };
  drawLines(FTitle.get(), true);
  drawLines(FFoot.get(), false);

  std::vector<TChartSeries*> active;
  for (TChartSeries* series : FSeries)
    if (series->Active()) active.push_back(series);

  // The legend: a framed box right of the plot, one line per series.
  if (FLegend->Visible() && !active.empty()) {
    UseFont(c, FLegend->Font(), s);
    int lh = c->TextHeight("Ag") + Px(4, s);
    int swatch = Px(14, s);
    int textW = 0;
    // A series without a title is listed by its component name; the same choice is made when the
    // text is drawn below, so the box fits it.
    for (TChartSeries* series : active)
      textW = std::max(textW, c->TextWidth(series->Title().empty() ? series->Name() : series->Title()));
    int pad = Px(6, s);
    // Three pads: left of the swatch, between swatch and text, and right of the text. At scale 1 a
    // text of 60 gives 18 + 14 + 60 = 92.
    int boxW = pad * 3 + swatch + textW;
    int boxH = pad * 2 + lh * static_cast<int>(active.size());
    TRect box{r.right - boxW, (r.top + r.bottom - boxH) / 2, r.right, 0};
    box.bottom = box.top + boxH;
    Fill(c, clWhite);
    Pen(c, clGray, 1);
    c->Rectangle(box);
    for (size_t i = 0; i < active.size(); ++i) {
      int y = box.top + pad + static_cast<int>(i) * lh;
      Fill(c, active[i]->SeriesColor());
      Pen(c, Shade(active[i]->SeriesColor(), 0.55), 1);
      int sy = y + (lh - swatch / 2) / 2 - Px(2, s);
      c->Rectangle(box.left + pad, sy, box.left + pad + swatch, sy + swatch / 2);
      c->Brush()->SetStyle(bsClear);
      c->TextOut(box.left + pad * 2 + swatch, y, active[i]->Title().empty() ? active[i]->Name() : active[i]->Title());
    }
    r.right = box.left - Px(10, s);
  }

  // The bottom axis: its title, then a row of labels under the plot.
  int slots = 1;
  // The longest active series sets the number of slots, and shorter ones fill only the first of
  // them. Starting from 1 keeps the division by Slots valid when there are no points.
  for (TChartSeries* series : active) slots = std::max(slots, series->Count());
  UseFont(c, FBottomAxis->LabelsFont(), s);
  // This height of the bottom axis font is also used further down to space and centre the left
  // axis labels and to size the value marks.
  int labelH = c->TextHeight("Ag");
  int tick = Px(4, s);
  // Only the title is drawn now. Room for the labels is reserved here, but they are drawn later,
  // once the horizontal extent of the plot is known.
  if (FBottomAxis->Visible()) {
    if (!FBottomAxis->Title()->Caption().empty()) {
      UseFont(c, FBottomAxis->Title()->Font(), s);
      int th = c->TextHeight("Ag");
      c->TextOut((r.left + r.right - c->TextWidth(FBottomAxis->Title()->Caption())) / 2, r.bottom - th,
                 FBottomAxis->Title()->Caption());
      r.bottom -= th + Px(4, s);
    }
    r.bottom -= labelH + tick + Px(3, s);
  }

  // The scale of the left axis, from the values (zero always shown).
  double lo = 0, hi = 0;
  bool any = false;
  for (TChartSeries* series : active)
    for (int i = 0; i < series->Count(); ++i) {
      double v = series->YValue(i);
      // One infinite or undefined value would otherwise spoil the scale for all the others.
      if (!std::isfinite(v)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      any = true;
    }
  // Without values, or with nothing but zeros, the scale becomes 0 to 1 instead of an empty range.
  if (!any || hi - lo <= 0) hi = lo + 1;
  UseFont(c, FLeftAxis->LabelsFont(), s);
  int depth = 0;
  // The percentage is taken of the shorter side and then halved: 250 pixels at 15% give 37, and so
  // a depth of 18.
  if (FView3D) depth = std::max(Px(4, s), (std::min(r.right - r.left, r.bottom - r.top) * FChart3DPercent) / 100 / 2);
  // An estimate of the final plot height, needed before the left labels can be measured: it takes
  // off the depth and the half label height that r.top loses further down.
  int plotH = std::max(1, r.bottom - r.top - depth - labelH / 2);
  // Allows about two label heights per tick: 200 pixels with labels 12 high give 200 / 30 = 6 at
  // scale 1.
  int maxTicks = std::clamp(plotH / (labelH * 2 + Px(6, s)), 2, 10);
  // With values from 0 to 93 and 6 ticks the rough step 15.5 becomes 20, and the scale is widened
  // to whole steps, 0 to 100. The small tolerances below keep a value already on a step from
  // adding another one.
  double step = NiceStep((hi - lo) / maxTicks);
  double axisMin = std::floor(lo / step + 1e-9) * step;
  double axisMax = std::ceil(hi / step - 1e-9) * step;
  if (axisMax <= axisMin) axisMax = axisMin + step;
  std::vector<double> ticks;
  // The tolerance keeps the last tick when repeated addition ends slightly above axisMax.
  for (double v = axisMin; v <= axisMax + step * 1e-6; v += step) ticks.push_back(v);

  // The left axis: its title written upwards, then the tick labels.
  if (FLeftAxis->Visible()) {
    if (!FLeftAxis->Title()->Caption().empty()) {
      UseFont(c, FLeftAxis->Title()->Font(), s, 900);
      const String& caption = FLeftAxis->Title()->Caption();
      int tw = c->TextWidth(caption);
      int th = c->TextHeight("Ag");
      // The text is turned by 90 degrees and runs upwards from its starting point, so it starts
      // half its width below the middle. On the page it takes up its height as width, which is why
      // r.left moves by th.
      c->TextOut(r.left, (r.top + r.bottom + tw) / 2, caption);
      r.left += th + Px(6, s);
    }
    UseFont(c, FLeftAxis->LabelsFont(), s);
    int labelW = 0;
    // Measured with the same text that is drawn later, so the longest label fits between the title
    // and the ticks.
    for (double v : ticks) labelW = std::max(labelW, c->TextWidth(TickText(v, step)));
    r.left += labelW + tick + Px(3, s);
  }
  // The topmost label is centred on its tick and can reach half its height above it.
  r.top += labelH / 2;
  r.right -= Px(4, s);
  // Too small for a plot. Titles and legend are already drawn, but the series are not, so their
  // positions remain those of an earlier drawing.
  if (r.right - r.left < 10 || r.bottom - r.top < 10) return;

  TChartSeries::TPlot plot;
  // The front plane gives up the depth at the top and on the right, so the back plane, shifted by
  // the same amount, ends exactly at the edges of r.
  plot.Front = TRect{r.left, r.top + depth, r.right - depth, r.bottom};
  plot.Depth = depth;
  plot.Min = axisMin;
  plot.Max = axisMax;
  plot.Slots = slots;
  plot.Scale = s;
  const TRect& f = plot.Front;
  const TColor axisColor = clBlack;
  const TColor gridColor = static_cast<TColor>(RGB(0xC8, 0xC8, 0xC8));

  // Walls: the back wall, and in the 3-D view the left wall and the floor.
  if (depth > 0) {
    TRect back{f.left + depth, f.top - depth, f.right + depth, f.bottom - depth};
    Fill(c, FBackColor);
    Pen(c, clGray, 1);
    c->Rectangle(back.left, back.top, back.right + 1, back.bottom + 1);
    TPoint left[] = {{f.left, f.top}, {back.left, back.top}, {back.left, back.bottom}, {f.left, f.bottom}};
    Fill(c, Shade(FBackColor, 0.9));
    c->Polygon(left, 4);
    TPoint floor[] = {{f.left, f.bottom}, {back.left, back.bottom}, {back.right, back.bottom}, {f.right, f.bottom}};
    Fill(c, Shade(FBackColor, 0.8));
    c->Polygon(floor, 4);
  } else {
    Fill(c, FBackColor);
    Pen(c, clGray, 1);
    c->Rectangle(f.left, f.top, f.right + 1, f.bottom + 1);
  }

  // Grid lines and tick labels of the left axis.
  UseFont(c, FLeftAxis->LabelsFont(), s);
  c->Brush()->SetStyle(bsClear);
  for (double v : ticks) {
    int y = plot.Y(v);
    // No grid line at the lowest tick, where the edge of the plot already runs.
    if (FLeftAxis->Grid() && v > axisMin) {
      Pen(c, gridColor, 1, depth > 0 ? psSolid : psDot);
      // The line climbs along the left wall and then crosses the back wall, linking the tick in
      // front with its height at the back.
      if (depth > 0) {
        c->MoveTo(f.left, y);
        c->LineTo(f.left + depth, y - depth);
        c->LineTo(f.right + depth, y - depth);
      } else {
        c->MoveTo(f.left + 1, y);
        c->LineTo(f.right, y);
      }
    }
    if (FLeftAxis->Visible()) {
      Pen(c, axisColor, 1);
      c->MoveTo(f.left - tick, y);
      c->LineTo(f.left, y);
      String text = TickText(v, step);
      c->Brush()->SetStyle(bsClear);
      c->TextOut(f.left - tick - Px(3, s) - c->TextWidth(text), y - labelH / 2, text);
    }
  }

  // Labels of the bottom axis: the points' labels, every k-th one when they
  // would not fit side by side.
  if (FBottomAxis->Visible()) {
    // Labels come from the first active series that fills all the slots. If no active series has
    // points this stays null, and neither labels nor vertical grid lines are drawn.
    TChartSeries* labelled = nullptr;
    for (TChartSeries* series : active)
      if (series->Count() == slots) {
        labelled = series;
        break;
      }
    UseFont(c, FBottomAxis->LabelsFont(), s);
    int widest = 0;
    if (labelled)
      for (int i = 0; i < slots; ++i) widest = std::max(widest, c->TextWidth(labelled->XLabel(i)));
    double slot = plot.SlotWidth();
    // With the widest label 60, a gap of 10 and slots 25 wide, 70 / 25 rounds up to 3, so points
    // 0, 3, 6 and so on are labelled.
    int every = std::max(1, static_cast<int>(std::ceil((widest + Px(10, s)) / std::max(1.0, slot))));
    Pen(c, axisColor, 1);
    for (int i = 0; labelled && i < slots; ++i) {
      int x = plot.X(i);
      // Drawn before the skip below, so slots without a label still get their grid line.
      if (FBottomAxis->Grid()) {
        Pen(c, gridColor, 1, depth > 0 ? psSolid : psDot);
        c->MoveTo(x + depth, f.bottom - depth);
        c->LineTo(x + depth, f.top - depth);
        Pen(c, axisColor, 1);
      }
      if (i % every != 0) continue;
      c->MoveTo(x, f.bottom);
      c->LineTo(x, f.bottom + tick);
      const String& text = labelled->XLabel(i);
      int w = c->TextWidth(text);
      int tx = std::clamp(x - w / 2, Rect.left + margin, Rect.right - margin - w);
      c->Brush()->SetStyle(bsClear);
      c->TextOut(tx, f.bottom + tick + Px(2, s), text);
    }
  }

  // The series: bars first, then lines over them; deeper ones first.
  int bars = 0, lines = 0;
  // Counted apart because they share different things: bars divide the width of a slot, lines
  // divide the depth of the plot. Each kind therefore also has its own running index.
  for (TChartSeries* series : active) (series->IsBar() ? bars : lines) += 1;
  int barIndex = 0, lineIndex = 0;
  // GetClipRgn fills an existing region, so an empty one is made first. It answers 1 only if the
  // canvas had a clip region, and that decides what is put back afterwards.
  HRGN clip = CreateRectRgn(0, 0, 0, 0);
  int hadClip = GetClipRgn(c->Handle(), clip);
  // The clip covers the front and back planes together, so ribbons and bars shifted into the depth
  // are not cut off.
  IntersectClipRect(c->Handle(), f.left, f.top - depth, f.right + depth + 1, f.bottom + 1);
  for (TChartSeries* series : active)
    if (series->IsBar()) series->DrawSeries(c, plot, barIndex++, bars);
  for (TChartSeries* series : active)
    if (!series->IsBar()) series->DrawSeries(c, plot, lineIndex++, lines);
  // Null removes the clip when there was none before. SelectClipRgn works with a copy, so the
  // region can be deleted right after.
  SelectClipRgn(c->Handle(), hadClip == 1 ? clip : nullptr);
  DeleteObject(clip);

  // Value marks: a small pale box with the value over each point.
  UseFont(c, FLeftAxis->LabelsFont(), s);
  // Runs after the clip is lifted, so a mark over a high point may stand above the plot, and after
  // all the series, so none of them covers it.
  for (TChartSeries* series : active) {
    if (!series->Marks()->Visible()) continue;
    for (int i = 0; i < series->Count() && i < static_cast<int>(series->FPositions.size()); ++i) {
      String text = FormatFloat("#,##0.##", series->YValue(i));
      TPoint p = series->FPositions[static_cast<size_t>(i)];
      int w = c->TextWidth(text) + Px(6, s), h = labelH + Px(2, s);
      // Centred on the point and ending 7 scaled pixels above it. The right edge is derived from
      // the left one, so an odd width is not cut by the halving.
      TRect box{p.x - w / 2, p.y - h - Px(7, s), p.x - w / 2 + w, p.y - Px(7, s)};
      Fill(c, static_cast<TColor>(RGB(255, 255, 225)));
      Pen(c, clGray, 1);
      c->Rectangle(box);
      c->Brush()->SetStyle(bsClear);
      c->TextOut(box.left + Px(3, s), box.top + Px(1, s), text);
    }
  }

  // The axis lines over the walls.
  Pen(c, axisColor, 1);
  if (FLeftAxis->Visible()) {
    c->MoveTo(f.left, f.top);
    c->LineTo(f.left, f.bottom);
  }
  if (FBottomAxis->Visible()) {
    c->MoveTo(f.left, f.bottom);
    c->LineTo(f.right + 1, f.bottom);
  }
  c->Brush()->SetStyle(bsSolid);
}

// Printer errors are shown to the user and answered with false; other exceptions pass through to
// the caller. PrintPage has already dropped the unfinished job by the time the message appears.
bool TChart::Print() {
  TPrinter* p = Printer();
  try {
    // Printed without a dialog: on the printer as the print server has it
    // now (its default may have changed since the last print).
    if (!p->Printing()) p->Refresh();
    PrintPage(p);
  } catch (const EPrinter& e) {
    ShowPrintFailure(e.Message);
    return false;
  }
  return true;
}

void TChart::PrintPage(TPrinter* p) {
  // Outside the try block: if the job cannot be started, there is nothing to abort.
  p->BeginDoc();
  try {
    int pw = p->PageWidth(), ph = p->PageHeight();
    int margin = pw / 20;
    int w = std::max(1, Width()), h = std::max(1, Height());
    int dw = pw - 2 * margin;
    // Fills the width between the margins and keeps the chart's proportions. A 400 by 250 chart on
    // a 2000 by 3000 page gets margins of 100 and becomes 1800 by 1125, at scale 4.5. The product
    // is formed in 64 bits, as printer pixels times screen pixels can grow large.
    int dh = static_cast<int>(static_cast<long long>(dw) * h / w);
    // Too tall for the page, so the height sets the size instead: a square chart on a 3000 by 2000
    // page becomes 1700 by 1700.
    if (dh > ph - 2 * margin) {
      dh = ph - 2 * margin;
      dw = static_cast<int>(static_cast<long long>(dh) * w / h);
    }
    TRect area{margin, margin, margin + dw, margin + dh};
    // Makes Draw use a white ground and no bevel. It has to be cleared on both ways out, or the
    // chart would keep that look on the screen.
    FPrinting = true;
    Draw(p->Canvas(), area, static_cast<double>(dw) / w);
    FPrinting = false;
  } catch (...) {
    FPrinting = false;
    // Drops the page only if a job is still open, then passes the exception on so that Print can
    // report it.
    if (p->Printing()) p->Abort();
    throw;
  }
  p->EndDoc();
}

// Draws afresh instead of copying the screen, so a covered or hidden chart is saved whole. The
// picture keeps the panel's colour and bevel, and its size is at least 1 by 1.
void TChart::SaveToBitmapFile(const String& FileName) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(std::max(1, Width()), std::max(1, Height()));
  Draw(bmp.Canvas(), TRect{0, 0, bmp.Width(), bmp.Height()}, 1.0);
  bmp.SaveToFile(FileName);
}
