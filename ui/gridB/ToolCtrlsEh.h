// Painting of the small buttons of grid family B (drop-down, ellipsis,
// up-down, plus, minus) and of check boxes, through a cache of pictures, and
// the drawing, placement and value helpers the edit controls, the grid and
// its columns share.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "db/DB.h"
#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"  // TTextLayout

// Draw kinds; the ordinals are part of the picture key.
enum TDrawButtonKindEh : std::uint8_t {
  bkDropDownEh = 0,
  bkEllipsisEh = 1,
  bkUpDownEh = 2,
  bkCheckBoxEh = 3,
  bkPlusEh = 4,
  bkMinusEh = 5
};

struct ButtonBitmapKey {
  int Width = 0;
  int Height = 0;
  std::uint8_t DrawKind = 0;
  bool Flat = false;
  bool Pressed = false;
  bool Active = false;
  bool Enabled = true;
  bool LowerHalf = false;
  std::uint8_t CheckState = 0;  // 0 unchecked, 1 checked, 2 grayed
  friend bool operator==(const ButtonBitmapKey&, const ButtonBitmapKey&) = default;
};

class TButtonBitmapInfoBitmapEh : public TObject {
 public:
  ButtonBitmapKey Key;
  std::unique_ptr<TBitmap> Bitmap;
};

// The cache of button pictures. It keeps at most MaxEntries pictures: the
// oldest goes when a new one would exceed it, so that resizing columns all
// day does not make it grow without end.
class TButtonsBitmapCache {
 public:
  static constexpr int MaxEntries = 256;
  TBitmap* LookupButtonPicture(ButtonBitmapKey Key);
  void Clear() { FEntries.clear(); }
  int Count() const { return static_cast<int>(FEntries.size()); }

 private:
  std::vector<std::unique_ptr<TButtonBitmapInfoBitmapEh>> FEntries;
};

TButtonsBitmapCache& ButtonsBitmapCache();
void FlushButtonPictures();

extern int SystemCheckBoxWidth;
extern int SystemCheckBoxHeight;
extern int FlatEditButtonWidth;
// Measures the system check box and the flat button width into the globals
// above (once; the painters and CheckBoxPlacement call it themselves).
void MeasureToolCtrls();

// DownPart: 0 none, 1 whole button or upper half, 2 lower half.
void PaintEditButtonFace(HDC DC, TRect Rect, TColor ParentColor, TDrawButtonKindEh DrawKind, int DownPart, bool Flat,
                         bool Active, bool Enabled, int CheckState);
void PaintButtonKind(HDC DC, TDrawButtonKindEh Kind, TRect Rect, bool LowerHalf, bool Pressed, bool Active, bool Flat,
                     bool Enabled);
void PaintCheckBox(HDC DC, TRect Rect, int CheckState, bool Active, bool Pressed, bool Flat, bool Enabled);
void PaintEllipsisGlyph(HDC DC, TRect Rect, bool Pressed, bool Flat, bool Enabled);
void PaintPlusMinusGlyph(HDC DC, TRect Rect, bool Plus, bool Pressed, bool Flat, bool Enabled);
TRect CheckBoxPlacement(const TRect& ClientRect, TAlignment Alignment, TTextLayout Layout);
int FlatButtonWidthFromFont();
int EditButtonHeightFor(int ButtonWidth, bool Flat);

// --- drawing, placement and value helpers
using TFieldsArrEh = std::vector<TField*>;
constexpr UINT SizeGripPositionMessage = WM_USER + 100;

class TCustomImageList;
// A colour for the image-list drawing call: clNone transparent, clDefault
// the list's own, any other its RGB value.
COLORREF ImageListColor(TColor Color);
// One image of the list centred in Rect, clipped to it when larger.
void DrawListImage(HDC DC, const TRect& Rect, TCustomImageList* Images, bool Selected, int ImageIndex);
void DrawDottedLine(TCanvas* Canvas, TPoint From, int Length, bool OddPhase, bool Horizontal);
void DrawTreeGlyph(TCanvas* Canvas, TRect Rect, int Kind, bool ShiftLeft, double UnitY, double UnitX, bool OddPhase);
TPoint PlaceDropDownRect(const TRect& MasterRect, TWinControl* DropDown, TPopupAlignment Align);
TPoint PlaceDropDownWindow(TControl* Master, TWinControl* DropDown, TPopupAlignment Align);
bool IsSecondClickOfDouble(TPoint OldPos, TPoint NewPos, unsigned Interval);
bool VariantsEqual(const Variant& V1, const Variant& V2);
void CollectFields(std::vector<TField*>* List, TDataSet* DataSet, TComponent* Control, const String& FieldNames);
void FieldsArray(TDataSet* DataSet, TComponent* Control, const String& FieldNames, TFieldsArrEh& Fields);
void SetFieldsValue(TDataSet* DataSet, const String& FieldNames, const Variant& Value);
