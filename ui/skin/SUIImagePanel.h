// Skinned panels: TsuiCustomPanel (a panel that shows a picture normal,
// stretched or tiled, the base of the group box), TsuiImagePanel (its
// published form) and TsuiPanel (a panel with a caption bar whose small
// button collapses it to the bar and expands it again, in animated steps).
#pragma once

#include <memory>

#include "SUIPublic.h"
#include "SUIThemes.h"
#include "vcl/ExtCtrls.h"

class TsuiFileTheme;

QUILLA_ENUM(TsuiDrawStyle, suiNormal, suiStretch, suiTile)

class TsuiCustomPanel : public TCustomPanel {
  QUILLA_CLASS(TsuiCustomPanel, TCustomPanel)
 public:
  explicit TsuiCustomPanel(TComponent* AOwner);
  ~TsuiCustomPanel() override;

  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value);
  TsuiDrawStyle DrawStyle() const { return FDrawStyle; }
  void SetDrawStyle(TsuiDrawStyle Value);
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value);
  bool PanelAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) override;

 protected:
  virtual void ClearBackground();
  virtual void TextAreaChanged(const TRect& /*LastCaptionRect*/) {}
  virtual void PictureChanged(TObject* Sender);
  void ApplyAutoSize();
  void Paint() override;
  void Resize() override;

  std::unique_ptr<TPicture> FPicture;
  bool FTransparent = false;
  TsuiDrawStyle FDrawStyle = suiNormal;
  TRect FLastCaptionRect{};

 private:
  void WMEraseBkgnd(TMessage& Message);
  void SUIMPaintCopy(TMessage& Message);
  void CMTextChanged(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(SUIM_PAINTCOPY, TMessage, SUIMPaintCopy)
    VCL_MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  END_MESSAGE_MAP(TCustomPanel)
};

class TsuiImagePanel : public TsuiCustomPanel {
  QUILLA_CLASS(TsuiImagePanel, TsuiCustomPanel)
 public:
  explicit TsuiImagePanel(TComponent* AOwner) : TsuiCustomPanel(AOwner) {}
};

// The collapse button picture: four parts of 13 x 12.
constexpr int SUI_PANEL_BUTTON_WIDTH = 13;
constexpr int SUI_PANEL_BUTTON_HEIGHT = 12;

class TsuiPanel : public TCustomPanel {
  QUILLA_CLASS(TsuiPanel, TCustomPanel)
 public:
  explicit TsuiPanel(TComponent* AOwner);
  ~TsuiPanel() override;

  // The expanded height; the control's height follows only while expanded.
  int PanelHeight() const { return FExpanded ? Height() : FExpandedHeight; }
  void SetPanelHeight(int Value);
  int ExpandedHeight() const { return FExpandedHeight; }
  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  TColor CaptionFontColor() const { return FCaptionFontColor; }
  void SetCaptionFontColor(TColor Value);
  bool ShowButton() const { return FShowButton; }
  void SetShowButton(bool Value);

  // Collapses the panel to its caption bar; raises Exception for a panel
  // aligned left, right or to the whole client.
  void Push();
  // Expands the panel to its expanded height.
  void Pop();
  bool IsPushed() const { return !FExpanded; }
  // The caption bar's height (the picture's).
  int BarHeight() const { return FTitleBitmap->Height(); }

  TNotifyEvent OnPush;
  TNotifyEvent OnPop;

 protected:
  void Paint() override;
  void Resize() override;
  void AdjustClientRect(TRect& Rect) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  bool ButtonShows() const;
  TRect ButtonRect() const;
  bool CursorOnButton();
  void DrawButton(TCanvas* ACanvas);

  std::shared_ptr<TBitmap> FTitleBitmap;  // a skin file's is shared with its other controls
  bool FShowButton = true;
  bool FMouseOnButton = false;
  // The left button went down on the collapse button: only a release that
  // follows it there collapses or expands the panel.
  bool FButtonPressed = false;
  bool FExpanded = true;
  bool FAnimating = false;
  int FExpandedHeight = 100;
  bool FSettingFileTheme = false;
  TColor FBorderColor = clBlack;
  TColor FCaptionFontColor = clWhite;
  TsuiFileTheme* FFileTheme = nullptr;
  TsuiUIStyle FUIStyle = DeepBlue;

  void WMEraseBkgnd(TMessage& Message);
  void SUIMPaintCopy(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(SUIM_PAINTCOPY, TMessage, SUIMPaintCopy)
  END_MESSAGE_MAP(TCustomPanel)
};
