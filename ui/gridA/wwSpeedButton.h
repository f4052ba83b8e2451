// The two controls the data navigator is built from: a panel that can leave
// its background unpainted so that the parent shows through, and a graphic
// push button drawing one image of an image list (with state images for
// disabled, pressed and hot) and an optional caption, raised or flat.
#pragma once

#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

class TwwCustomTransparentPanel : public TCustomPanel {
  QUILLA_CLASS(TwwCustomTransparentPanel, TCustomPanel)
 public:
  explicit TwwCustomTransparentPanel(TComponent* AOwner);
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value);
  // Transparent, and not in a form designer.
  virtual bool IsTransparent() const;

  // Transparent: the area the panel covers in its parent is invalidated
  // (erased), then every child, so that what shows through is drawn again.
  void Invalidate() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  // Transparent: the panel invalidates itself after its children moved.
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void WMEraseBkgnd(TMessage& Message);
  // Transparent: what shows through at the new place is drawn again.
  void WMMove(TMessage& Message);

 private:
  bool FTransparent = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(WM_MOVE, TMessage, WMMove)
  END_MESSAGE_MAP(TCustomPanel)
};

class TwwDisabledTextColors : public TPersistent {
  QUILLA_CLASS(TwwDisabledTextColors, TPersistent)
 public:
  TColor ShadeColor = static_cast<TColor>(8421504);
  TColor HighlightColor = clBtnHighlight;
};

class TwwSpeedButton : public TGraphicControl {
  QUILLA_CLASS(TwwSpeedButton, TGraphicControl)
 public:
  explicit TwwSpeedButton(TComponent* AOwner);
  ~TwwSpeedButton() override;

  virtual int ImageIndex() const { return FImageIndex; }
  virtual void SetImageIndex(int Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  int Margin() const { return FMargin; }
  void SetMargin(int Value);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int Value);
  bool ShowText() const { return FShowText; }
  void SetShowText(bool Value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TwwDisabledTextColors* DisabledTextColors() const { return FDisabledTextColors; }
  bool MouseInControl() const { return FMouseInControl; }
  // Held down with the left button while the mouse is over it.
  bool Pressed() const { return FLeftDown && FMouseInControl; }
  // The image the button draws in its present state: the disabled, pressed
  // or hot image that follows ImageIndex when NumGlyphs provides it.
  int StateImageIndex() const;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  // A quick second press is a press like the first: the button makes no
  // double clicks.
  void WndProc(TMessage& Message) override;
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

 private:
  template <typename T>
  void Change(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    Invalidate();
  }
  int FImageIndex = -1;
  // A freed image list leaves the button drawing its caption alone.
  TComponentRef<TCustomImageList> FImages{[this] { Invalidate(); }};
  bool FFlat = false;
  int FMargin = -1;
  int FNumGlyphs = 1;
  bool FShowText = false;
  int FSpacing = 4;
  bool FTransparent = true;
  bool FMouseInControl = false;
  bool FLeftDown = false;
  TwwDisabledTextColors* FDisabledTextColors;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_MOUSEENTER, TMessage, CMMouseEnter)
    VCL_MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
  END_MESSAGE_MAP(TGraphicControl)
};
