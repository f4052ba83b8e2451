// The flat edit frame that the edit controls of grid family A draw in place
// of their window border, the flat or transparent look of their drop-down
// button, and the painting and invalidation helpers the controls call.
#pragma once

#include "classes/TypInfo.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

QUILLA_ENUM(TwwEditFrameEnabledType, efLeftBorder, efTopBorder, efRightBorder, efBottomBorder)
using TwwEditFrameEnabledSet = Set<TwwEditFrameEnabledType>;
QUILLA_ENUM(TwwEditFocusStyle, efsFrameBox, efsFrameSunken, efsFrameRaised, efsFrameEtched, efsFrameBump,
            efsFrameSingle)

class TwwEditFrame : public TPersistent {
  QUILLA_CLASS(TwwEditFrame, TPersistent)
 public:
  explicit TwwEditFrame(TComponent* Owner);

  void Assign(TPersistent* Source) override;
  // Copies Enabled and Transparent, then (unless Force is false and this
  // frame is now disabled) every other setting.
  void AssignFrame(TwwEditFrame* Source, bool Force);

  virtual void GetTextOffset(int& X, int& Y, bool Focused);
  void GetTextMargins(TRect& Rect);
  void AdjustHeight();
  void EraseFrameArea(bool WholeClient, bool Focused);
  void InvalidateFrameArea();

  TWinControl* Control = nullptr;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TwwEditFrameEnabledSet NonFocusBorders() const { return FNonFocusBorders; }
  void SetNonFocusBorders(TwwEditFrameEnabledSet Value);
  TwwEditFrameEnabledSet FocusBorders() const { return FFocusBorders; }
  void SetFocusBorders(TwwEditFrameEnabledSet Value);
  TwwEditFocusStyle FocusStyle = efsFrameBox;
  TwwEditFocusStyle NonFocusStyle() const { return FNonFocusStyle; }
  void SetNonFocusStyle(TwwEditFocusStyle Value);
  int NonFocusTextOffsetX = 0;
  int NonFocusTextOffsetY = 0;
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool ClearBackgroundOnRepaint = false;
  bool MouseEnterSameAsFocus = false;
  int AutoSizeHeightAdjust = 0;
  TColor NonFocusTransparentFontColor = clNone;
  TColor NonFocusColor = clNone;
  TColor NonFocusFontColor = clNone;
  bool TransparentOnCreate = false;

 private:
  bool IsEditControl() const;
  void RecreateForTransparency();
  bool FEnabled = false;
  TwwEditFrameEnabledSet FNonFocusBorders{efBottomBorder};
  TwwEditFrameEnabledSet FFocusBorders{efLeftBorder, efTopBorder, efRightBorder, efBottomBorder};
  TwwEditFocusStyle FNonFocusStyle = efsFrameBox;
  bool FTransparent = false;
};

class TwwButtonEffects : public TPersistent {
  QUILLA_CLASS(TwwButtonEffects, TPersistent)
 public:
  TwwButtonEffects(TWinControl* Control, TControl* Button) : Button(Button), Control(Control) {}
  void Assign(TPersistent* Source) override;
  // Repaints the button; the combo controls' variants override it.
  virtual void Refresh() {}
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TControl* Button = nullptr;
  TWinControl* Control = nullptr;

 private:
  bool FTransparent = false;
  bool FFlat = false;
};

bool IsFlatFrameStyle(TwwEditFocusStyle Style);
void PaintEditFrame(TWinControl* Control, TwwEditFrame* Frame, TCanvas* Canvas, bool Focused);
bool EditFrameActive(TwwEditFrame* Frame);
// The control's frame is transparent and active, and neither the control's
// form (or, without one, the control) is being designed.
bool IsTransparentFrameActive(TWinControl* Control);
// Fires a mouse enter or leave event (an exception of the handler ends it
// quietly); true when an unfocused control's active frame then takes its
// other look (MouseEnterSameAsFocus).
bool FireFrameMouseEvent(const TNotifyEvent& Event, TObject* Sender, TwwEditFrame* Frame, bool Focused);
bool ParentIsTransparent(TWinControl* Control);
// The mouse cursor is over the control's client area (a mouse leave that
// only went into a child, such as the button, is no leave).
bool CursorOverClient(TWinControl* Control);
void InvalidateTransparentParents(TWinControl* Control, bool Erase);
void RepaintTransparentBackground(TWinControl* Control);
TwwEditFrame* GetEditFrameProp(TObject* Control);
TwwButtonEffects* GetButtonEffectsProp(TObject* Control);
bool GetAutoSizeProp(TObject* Control);
void SetOrdPropByName(TObject* Control, const String& Name, int64_t Value);
