// The push button without a window of its own that sits at the right edge of
// the drop-down edits: a speed button that can be flat with hot tracking,
// belong to a group in which one button stays down, and show a caption and a
// strip of up to four state images. The state images of all buttons whose
// glyphs have one size are kept in one shared image list.
#pragma once

#include <memory>
#include <vector>

#include "vcl/Buttons.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

// An image list of one image size that hands out and takes back slots.
class TGlyphList : public TCustomImageList {
  QUILLA_CLASS(TGlyphList, TCustomImageList)
 public:
  TGlyphList(int AWidth, int AHeight);
  // Adds the image masked by the colour in the first free slot.
  int AddMasked(TBitmap* Image, TColor MaskColor);
  void Delete(int Index);
  int Count() const { return FCount; }

 private:
  std::vector<bool> FUsed;
  int FCount = 0;
};

// The lists of the process, one per image size.
class TGlyphCache : public TObject {
  QUILLA_CLASS(TGlyphCache, TObject)
 public:
  ~TGlyphCache() override;
  TGlyphList* GetList(int AWidth, int AHeight);
  void ReturnList(TGlyphList* List);
  bool Empty() const { return FLists.empty(); }
  int ListCount() const { return static_cast<int>(FLists.size()); }

 private:
  std::vector<TGlyphList*> FLists;
};

// The cache of the process (nullptr while no glyph holder needs it).
TGlyphCache* GlyphCache();

enum TwwComboButtonState { cbstUp = 0, cbstDisabled = 1, cbstDown = 2, cbstExclusive = 3 };

class TwwComboButtonGlyph : public TObject {
  QUILLA_CLASS(TwwComboButtonGlyph, TObject)
 public:
  TwwComboButtonGlyph();
  ~TwwComboButtonGlyph() override;

  TBitmap* Glyph() const { return FOriginal.get(); }
  void SetGlyph(TBitmap* Value);
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int Value);
  TColor TransparentColor() const { return FTransparentColor; }
  // The image index of a state, made on first need; -1 without a bitmap.
  int MakeStateImage(int State);
  void ReleaseImages();
  TGlyphList* List() const { return FGlyphList; }

  // Where the glyph and the caption go.
  void PlaceGlyphAndText(TCanvas* Canvas, const TRect& Client, const TPoint& Offset, const String& Caption,
                         TButtonLayout Layout, int Margin, int Spacing, TPoint& GlyphPos, TRect& TextBounds,
                         UINT TextFlags, bool Themed);
  // Lays out and draws the glyph of the state and the caption.
  TRect Draw(TCanvas* Canvas, const TRect& Client, const TPoint& Offset, const String& Caption, TButtonLayout Layout,
             int Margin, int Spacing, int State, bool Transparent, UINT TextFlags, bool Themed);

  // The button's repaint.
  TNotifyEvent OnChange;

 private:
  void GlyphChanged(TObject* Sender);
  void DrawGlyph(TCanvas* Canvas, const TPoint& Pos, int State, bool Transparent);
  void DrawCaption(TCanvas* Canvas, const String& Caption, TRect Bounds, int State, UINT Flags);
  std::unique_ptr<TBitmap> FOriginal;
  TGlyphList* FGlyphList = nullptr;
  int FIndexs[4] = {-1, -1, -1, -1};
  TColor FTransparentColor = static_cast<TColor>(0x008080);
  int FNumGlyphs = 1;
};

class TwwComboButton : public TGraphicControl {
  QUILLA_CLASS(TwwComboButton, TGraphicControl)
 public:
  explicit TwwComboButton(TComponent* AOwner);
  ~TwwComboButton() override;

  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TBitmap* Glyph() const { return FGlyph->Glyph(); }
  void SetGlyph(TBitmap* Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  int Margin() const { return FMargin; }
  void SetMargin(int Value);
  TNumGlyphs NumGlyphs() const { return FGlyph->NumGlyphs(); }
  void SetNumGlyphs(TNumGlyphs Value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

  // The ellipsis look (set by the drop-down edit that holds the button).
  bool Ellipsis = false;
  bool MouseInControl() const { return FMouseInControl; }
  int State() const { return FState; }
  bool Tracking() const { return FDragging; }
  TwwComboButtonGlyph* GlyphHolder() const { return FGlyph.get(); }
  void Loaded() override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void UpdateTracking();
  bool FMouseInControl = false;
  int FState = cbstUp;
  bool FDragging = false;

 private:
  void GlyphChanged(TObject* Sender);
  void UpdateExclusive();
  void CMButtonPressed(TMessage& Message);
  void CMDialogChar(TWMKey& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMSysColorChange(TMessage& Message);

  std::unique_ptr<TwwComboButtonGlyph> FGlyph;
  int FGroupIndex = 0;
  bool FDown = false;
  bool FAllowAllUp = false;
  TButtonLayout FLayout = blGlyphLeft;
  int FSpacing = 4;
  int FMargin = -1;
  bool FFlat = false;
  bool FTransparent = true;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_BUTTONPRESSED, TMessage, CMButtonPressed)
    VCL_MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
    VCL_MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
    VCL_MESSAGE_HANDLER(CM_MOUSEENTER, TMessage, CMMouseEnter)
    VCL_MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
    VCL_MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
    VCL_MESSAGE_HANDLER(CM_SYSCOLORCHANGE, TMessage, CMSysColorChange)
  END_MESSAGE_MAP(TGraphicControl)
};
