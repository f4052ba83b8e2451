// Skinned combo box: a thin border in the style's colour, a flat or pictured
// drop-down button and a drawn arrow over the platform's combo box.
#pragma once

#include <functional>

#include "SUIThemes.h"
#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

class TsuiFileTheme;

class TsuiCustomComboBox : public TCustomComboBox {
  QUILLA_CLASS(TsuiCustomComboBox, TCustomComboBox)
 public:
  explicit TsuiCustomComboBox(TComponent* AOwner);

  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  TColor ArrowColor() const { return FArrowColor; }
  void SetArrowColor(TColor Value);
  TColor ButtonColor() const { return FButtonColor; }
  void SetButtonColor(TColor Value);
  void SetEnabled(bool Value) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CloseUp() override;
  virtual void PaintSkin();
  virtual void DrawArrow(TCanvas* ACanvas, int X, int Y);

 private:
  TsuiUIStyle FUIStyle = DeepBlue;
  TsuiFileTheme* FFileTheme = nullptr;
  TColor FBorderColor = clBlack;
  TColor FArrowColor = clBlack;
  TColor FButtonColor = clBtnFace;

  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_PAINT, TMessage, WMPaint)
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
  END_MESSAGE_MAP(TCustomComboBox)
};

class TsuiComboBox : public TsuiCustomComboBox {
  QUILLA_CLASS(TsuiComboBox, TsuiCustomComboBox)
 public:
  explicit TsuiComboBox(TComponent* AOwner) : TsuiCustomComboBox(AOwner) {}
};

// The skinned combo-box frame (border, drop-down button, arrow) drawn over a
// platform combo box; the skinned combo boxes share it.
void SuiPaintComboFrame(TCustomComboBox* Combo, TsuiUIStyle Style, TColor BorderColor, TColor ButtonColor,
                        const std::function<void(TCanvas*, int, int)>& DrawArrow);
// The small drop-down triangle; greyed with a white shadow when disabled.
void SuiDrawComboArrow(TCanvas* ACanvas, int X, int Y, bool Enabled, TColor ArrowColor);
