// Buttons with pictures: TBitBtn (a push button with a glyph and the
// standard kinds OK, Cancel, Yes ...) and TSpeedButton (a windowless button
// that can stay down, alone or as one of a group).
#pragma once

#include <memory>

#include "vcl/StdCtrls.h"

QUILLA_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
QUILLA_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll)
QUILLA_ENUM(TButtonState, bsUp, bsDisabled, bsDown, bsExclusive)
using TNumGlyphs = int;

// Where a glyph and a caption go inside a button's face: Margin is the
// distance of the glyph from the edge it sits at (-1: the pair is centred),
// Spacing the distance between glyph and caption (-1: centred in the rest).
void LayoutGlyphAndText(const TRect& Client, TSize Glyph, TSize Text, TButtonLayout Layout, int Margin, int Spacing,
                        TPoint& GlyphPos, TRect& TextRect);

class TBitBtn : public TButton {
  QUILLA_CLASS(TBitBtn, TButton)
 public:
  explicit TBitBtn(TComponent* AOwner);
  ~TBitBtn() override;

  // The kind sets the caption, the glyph and the modal result of the
  // standard buttons; bkClose closes the form.
  TBitBtnKind Kind() const { return FKind; }
  void SetKind(TBitBtnKind Value);
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  int Margin() const { return FMargin; }
  void SetMargin(int Value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);
  // How many pictures side by side the glyph holds: up, disabled, down.
  TNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs Value);
  void Click() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void DrawItem(const DRAWITEMSTRUCT& DrawItemStruct);
  // Stays owner-drawn; the default look is drawn, not a window style.
  void SetButtonStyle(bool ADefault) override;
  bool IsCustom() const { return FKind == bkCustom; }

 private:
  void CNDrawItem(TMessage& Message);
  void CNMeasureItem(TMessage& Message);
  void CMFocusChanged2(TCMFocusChanged& Message);
  void CMTextChanged(TMessage& Message);
  void GlyphChanged(TObject* Sender);
  std::unique_ptr<TBitmap> FGlyph;
  TBitBtnKind FKind = bkCustom;
  TButtonLayout FLayout = blGlyphLeft;
  int FMargin = -1;
  int FSpacing = 4;
  TNumGlyphs FNumGlyphs = 1;
  bool FIsFocused = false;
  bool FSettingKind = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CN_DRAWITEM, TMessage, CNDrawItem)
    VCL_MESSAGE_HANDLER(CN_MEASUREITEM, TMessage, CNMeasureItem)
    VCL_MESSAGE_HANDLER(CM_FOCUSCHANGED, TCMFocusChanged, CMFocusChanged2)
    VCL_MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  END_MESSAGE_MAP(TButton)
};

class TSpeedButton : public TGraphicControl {
  QUILLA_CLASS(TSpeedButton, TGraphicControl)
 public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;

  // Buttons of one parent with the same GroupIndex (> 0) are down one at a
  // time; AllowAllUp lets the down one come up again with a click.
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  int Margin() const { return FMargin; }
  void SetMargin(int Value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);
  TNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs Value);
  TButtonState State() const { return FState; }
  void Click() override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  void UpdateExclusive();
  void GlyphChanged(TObject* Sender);
  void CMButtonPressed(TMessage& Message);
  void CMDialogChar(TWMKey& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMTextChanged(TMessage& Message);

  std::unique_ptr<TBitmap> FGlyph;
  bool FAllowAllUp = false;
  int FGroupIndex = 0;
  bool FDown = false;
  bool FFlat = false;
  bool FDragging = false;
  bool FMouseIn = false;
  TButtonLayout FLayout = blGlyphLeft;
  int FMargin = -1;
  int FSpacing = 4;
  TNumGlyphs FNumGlyphs = 1;
  TButtonState FState = bsUp;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_BUTTONPRESSED, TMessage, CMButtonPressed)
    VCL_MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
    VCL_MESSAGE_HANDLER(CM_MOUSEENTER, TMessage, CMMouseEnter)
    VCL_MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
    VCL_MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  END_MESSAGE_MAP(TGraphicControl)
};
