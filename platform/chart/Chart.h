// Business charts: a chart panel (TChart) with title and foot lines, a
// legend, a left and a bottom axis with automatic scales, a flat or 3-D
// view, and the series it plots (TLineSeries, TBarSeries). A chart prints
// itself on the current printer and saves itself as a bitmap file.
//
// In a form file the series are written inside their chart:
//
//   object DaySellRep: TChart
//     Title.Text.Strings = ('日营业统计报表')
//     Legend.Visible = False
//     View3D = False
//     object Series1: TLineSeries
//       SeriesColor = clRed
//       Pointer.Visible = False
//       XValues.Order = loAscending
//     end
//   end
//
// The series belong to the form (its fields name them) and join the chart
// they are written in.
#pragma once

#include <memory>
#include <vector>

#include "vcl/ExtCtrls.h"

class TPrinter;

class TChart;
class TChartSeries;

QUILLA_ENUM(TChartListOrder, loNone, loAscending, loDescending)

// Title or foot of a chart: lines of text centred over or under the plot.
class TChartTitle : public TPersistent {
  QUILLA_CLASS(TChartTitle, TPersistent)
 public:
  TChartTitle(TChart* Chart, bool Bold);
  ~TChartTitle() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override;

  TStrings* Text() const { return FText.get(); }
  void SetText(TStrings* Value) { FText->Assign(Value); }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);

 private:
  void Changed(TObject* Sender);
  TChart* FChart;
  std::unique_ptr<TStringList> FText;
  std::unique_ptr<TFont> FFont;
  bool FVisible = true;
  TAlignment FAlignment = taCenter;
};

// The caption written along an axis.
class TChartAxisTitle : public TPersistent {
  QUILLA_CLASS(TChartAxisTitle, TPersistent)
 public:
  explicit TChartAxisTitle(TChart* Chart);
  ~TChartAxisTitle() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override;

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }

 private:
  void Changed(TObject* Sender);
  TChart* FChart;
  String FCaption;
  std::unique_ptr<TFont> FFont;
};

// An axis: its scale is worked out from the values of the series, its tick
// labels from the scale (left axis) or from the points' labels (bottom axis).
class TChartAxis : public TPersistent {
  QUILLA_CLASS(TChartAxis, TPersistent)
 public:
  explicit TChartAxis(TChart* Chart);
  ~TChartAxis() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override;

  TChartAxisTitle* Title() const { return FTitle.get(); }
  void SetTitle(TChartAxisTitle* Value) { FTitle->Assign(Value); }
  TFont* LabelsFont() const { return FLabelsFont.get(); }
  void SetLabelsFont(TFont* Value) { FLabelsFont->Assign(Value); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Grid lines across the plot at each tick.
  bool Grid() const { return FGrid; }
  void SetGrid(bool Value);

 private:
  void Changed(TObject* Sender);
  TChart* FChart;
  std::unique_ptr<TChartAxisTitle> FTitle;
  std::unique_ptr<TFont> FLabelsFont;
  bool FVisible = true;
  bool FGrid = true;
};

// The box listing the series with their colours, right of the plot.
class TChartLegend : public TPersistent {
  QUILLA_CLASS(TChartLegend, TPersistent)
 public:
  explicit TChartLegend(TChart* Chart);
  ~TChartLegend() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override;

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }

 private:
  void Changed(TObject* Sender);
  TChart* FChart;
  bool FVisible = true;
  std::unique_ptr<TFont> FFont;
};

// The order a series keeps its points in, by X.
class TChartValueList : public TPersistent {
  QUILLA_CLASS(TChartValueList, TPersistent)
 public:
  TChartValueList() = default;
  void Assign(TPersistent* Source) override;
  TChartListOrder Order() const { return FOrder; }
  void SetOrder(TChartListOrder Value) { FOrder = Value; }

 private:
  TChartListOrder FOrder = loNone;
};

// Something of a series that can be shown or hidden.
class TSeriesPart : public TPersistent {
  QUILLA_CLASS(TSeriesPart, TPersistent)
 public:
  TSeriesPart(TChartSeries* Series, bool Visible) : FSeries(Series), FVisible(Visible) {}
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override;
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

 private:
  TChartSeries* FSeries;
  bool FVisible;
};

class TSeriesPointer : public TSeriesPart {
  QUILLA_CLASS(TSeriesPointer, TSeriesPart)
 public:
  explicit TSeriesPointer(TChartSeries* Series) : TSeriesPart(Series, true) {}
};

// The value written in a small box over each point; hidden unless asked for.
class TSeriesMarks : public TSeriesPart {
  QUILLA_CLASS(TSeriesMarks, TSeriesPart)
 public:
  explicit TSeriesMarks(TChartSeries* Series) : TSeriesPart(Series, false) {}
};

// A list of points (value, label, colour) drawn by a chart.
class TChartSeries : public TComponent {
  QUILLA_CLASS(TChartSeries, TComponent)
 public:
  explicit TChartSeries(TComponent* AOwner);
  ~TChartSeries() override;

  TChart* ParentChart() const { return FParentChart; }
  void SetParentChart(TChart* Value);
  // The colour of the line or bars (points added with clTeeColor take it).
  TColor SeriesColor() const { return FSeriesColor; }
  void SetSeriesColor(TColor Value);
  // The name the legend shows (the component's name when empty).
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value);
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  TChartValueList* XValues() const { return FXValues.get(); }
  void SetXValues(TChartValueList* Value) { FXValues->Assign(Value); }
  TSeriesMarks* Marks() const { return FMarks.get(); }
  void SetMarks(TSeriesMarks* Value) { FMarks->Assign(Value); }

  void Clear();
  // Adds a point after the last one and returns its index.
  int Add(double AValue, const String& ALabel = String(), TColor AColor = clTeeColor);
  int Count() const { return static_cast<int>(FPoints.size()); }
  double YValue(int Index) const { return FPoints.at(static_cast<size_t>(Index)).Y; }
  const String& XLabel(int Index) const { return FPoints.at(static_cast<size_t>(Index)).Label; }
  // The colour a point is drawn in.
  TColor ValueColor(int Index) const;
  // Where the chart last drew a point, in the coordinates of its canvas
  // (the front plane in a 3-D view).
  int CalcXPos(int Index) const;
  int CalcYPos(int Index) const;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void ReadState(TReader* Reader) override;

  static constexpr TColor clTeeColor = static_cast<TColor>(0x20000000);

 protected:
  friend class TChart;
  friend class TSeriesPart;
  struct TPoint_ {
    double Y;
    String Label;
    TColor Color;
  };
  struct TPlot;
  // Draws the series into the plot; Index is its place among the series of
  // its kind (bars stand side by side).
  virtual void DrawSeries(TCanvas* Canvas, const TPlot& Plot, int Index, int Of) = 0;
  virtual bool IsBar() const { return false; }
  void Repaint();
  std::vector<TPoint_> FPoints;
  std::vector<TPoint> FPositions;

 private:
  TChart* FParentChart = nullptr;
  TColor FSeriesColor = clRed;
  String FTitle;
  bool FActive = true;
  std::unique_ptr<TChartValueList> FXValues;
  std::unique_ptr<TSeriesMarks> FMarks;
};

class TLineSeries : public TChartSeries {
  QUILLA_CLASS(TLineSeries, TChartSeries)
 public:
  explicit TLineSeries(TComponent* AOwner);
  ~TLineSeries() override;
  // The marks at each point.
  TSeriesPointer* Pointer() const { return FPointer.get(); }
  void SetPointer(TSeriesPointer* Value) { FPointer->Assign(Value); }

 protected:
  void DrawSeries(TCanvas* Canvas, const TPlot& Plot, int Index, int Of) override;

 private:
  std::unique_ptr<TSeriesPointer> FPointer;
};

class TBarSeries : public TChartSeries {
  QUILLA_CLASS(TBarSeries, TChartSeries)
 public:
  explicit TBarSeries(TComponent* AOwner) : TChartSeries(AOwner) {}

 protected:
  void DrawSeries(TCanvas* Canvas, const TPlot& Plot, int Index, int Of) override;
  bool IsBar() const override { return true; }
};

class TChart : public TCustomPanel {
  QUILLA_CLASS(TChart, TCustomPanel)
 public:
  explicit TChart(TComponent* AOwner);
  ~TChart() override;

  TChartTitle* Title() const { return FTitle.get(); }
  void SetTitle(TChartTitle* Value) { FTitle->Assign(Value); }
  TChartTitle* Foot() const { return FFoot.get(); }
  void SetFoot(TChartTitle* Value) { FFoot->Assign(Value); }
  TChartLegend* Legend() const { return FLegend.get(); }
  void SetLegend(TChartLegend* Value) { FLegend->Assign(Value); }
  TChartAxis* LeftAxis() const { return FLeftAxis.get(); }
  void SetLeftAxis(TChartAxis* Value) { FLeftAxis->Assign(Value); }
  TChartAxis* BottomAxis() const { return FBottomAxis.get(); }
  void SetBottomAxis(TChartAxis* Value) { FBottomAxis->Assign(Value); }
  bool View3D() const { return FView3D; }
  void SetView3D(bool Value);
  // The depth of the 3-D view, in percent of the plot's smaller side.
  int Chart3DPercent() const { return FChart3DPercent; }
  void SetChart3DPercent(int Value);
  // The colour behind the plot.
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor Value);

  int SeriesCount() const { return static_cast<int>(FSeries.size()); }
  TChartSeries* Series(int Index) const { return FSeries.at(static_cast<size_t>(Index)); }
  void AddSeries(TChartSeries* Series) { Series->SetParentChart(this); }
  void RemoveSeries(TChartSeries* Series) { Series->SetParentChart(nullptr); }

  // Draws the whole chart into Rect of Canvas; Scale multiplies fonts, pens
  // and margins (a printer's page has many more pixels than the screen).
  void Draw(TCanvas* Canvas, const TRect& Rect, double Scale = 1.0);
  // Prints the chart on one page of the current printer, as wide as the
  // page's printable area and as tall as the chart's proportions allow;
  // true when printed. A failure of the printer is told in a message box
  // (ShowPrintFailure).
  bool Print();
  // Writes the chart at its size on screen as a 24-bit bitmap file.
  void SaveToBitmapFile(const String& FileName);

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;

 protected:
  void Paint() override;

 private:
  friend class TChartSeries;
  void PrintPage(TPrinter* Printer);
  std::unique_ptr<TChartTitle> FTitle;
  std::unique_ptr<TChartTitle> FFoot;
  std::unique_ptr<TChartLegend> FLegend;
  std::unique_ptr<TChartAxis> FLeftAxis;
  std::unique_ptr<TChartAxis> FBottomAxis;
  std::vector<TChartSeries*> FSeries;
  bool FView3D = true;
  int FChart3DPercent = 15;
  TColor FBackColor = clWhite;
  bool FPrinting = false;
};
