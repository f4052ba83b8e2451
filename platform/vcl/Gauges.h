// TGauge: a graphic control that shows how far something has come, as a
// horizontal or vertical bar, a pie, a needle or only the percentage.
#pragma once

#include "vcl/Controls.h"

QUILLA_ENUM(TGaugeKind, gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle)

class TGauge : public TGraphicControl {
  QUILLA_CLASS(TGauge, TGraphicControl)
 public:
  explicit TGauge(TComponent* AOwner);

  TGaugeKind Kind() const { return FKind; }
  void SetKind(TGaugeKind Value);
  // Kept within MinValue..MaxValue.
  int Progress() const { return FProgress; }
  void SetProgress(int Value);
  // MinValue may not exceed MaxValue: EInvalidOperation, except while the
  // control is being read from its form file.
  int MinValue() const { return FMinValue; }
  void SetMinValue(int Value);
  int MaxValue() const { return FMaxValue; }
  void SetMaxValue(int Value);
  TColor ForeColor() const { return FForeColor; }
  void SetForeColor(TColor Value);
  TColor BackColor() const { return FBackColor; }
  void SetBackColor(TColor Value);
  bool ShowText() const { return FShowText; }
  void SetShowText(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

  void AddProgress(int Value) { SetProgress(FProgress + Value); }
  // 0..100; 0 for an empty range.
  int PercentDone() const;

 protected:
  void Paint() override;

 private:
  void PaintText(const TRect& Area, const TRect& Filled);

  TGaugeKind FKind = gkHorizontalBar;
  int FProgress = 0;
  int FMinValue = 0;
  int FMaxValue = 100;
  TColor FForeColor = clBlack;
  TColor FBackColor = clWhite;
  bool FShowText = true;
  TBorderStyle FBorderStyle = bsSingle;
};
