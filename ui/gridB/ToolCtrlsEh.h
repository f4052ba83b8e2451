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
#include "vcl/ComCtrlsDate.h"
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

// --- drop-downs: how they close, the remembered texts, the month calendar

// How a dropped value editor closes: the owner takes the value (Accept) or
// not.
class IDropDownOwnerEh {
 public:
  virtual ~IDropDownOwnerEh() = default;
  virtual void CloseUp(bool Accept) = 0;
};

// What a dropped value editor offers its owner.
class IPopupValueEditorEh {
 public:
  virtual ~IPopupValueEditorEh() = default;
  virtual bool EnterAccepts() = 0;
  virtual bool GetFlat() = 0;
  virtual Variant GetValue() = 0;
  virtual void SetFlat(bool Value) = 0;
  virtual void SetValue(const Variant& Value) = 0;
};

using TAcceptItemEventEh = TClosure<void(TObject* Sender, bool& Accept)>;
using TMRUCloseUpEventEh = TClosure<void(TObject* Sender, bool Accept)>;

// The texts a person entered, most recent last, offered again filtered by
// what is being typed.
class TMRUListEh : public TPersistent {
  QUILLA_CLASS(TMRUListEh, TPersistent)
 public:
  explicit TMRUListEh(TPersistent* Owner = nullptr);
  ~TMRUListEh() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override { return FOwner; }

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  bool AutoAdd = true;
  bool CaseSensitive = false;
  TStringList* Items() const { return FItems.get(); }
  void SetItems(TStringList* Value);
  int Limit() const { return FLimit; }
  void SetLimit(int Value);
  int Rows = 7;
  int Width = 0;
  bool StopOnPendingKey = true;
  bool IsDroppedDown = false;

  TNotifyEvent OnActiveToggled;
  TAcceptItemEventEh OnAcceptItem;
  TMRUCloseUpEventEh OnCloseUpNotify;
  TNotifyEvent OnDropDownNotify;

  virtual void NotifyCloseUp(bool Accept);
  virtual void NotifyDropDown();
  // Moves Text to the end (most recent), adding it when new; blank texts
  // are not remembered.
  void Remember(const String& Text);
  // Target gets the items that begin with MaskText, oldest first; false
  // when a waiting key press stopped the filtering early.
  bool FilterByPrefix(TStrings* Target, const String& MaskText);

 private:
  void ApplyLimit();
  TPersistent* FOwner;
  bool FActive = false;
  std::unique_ptr<TStringList> FItems;
  int FLimit = 100;
};

// Sent to itself to close the calendar after the focus left it.
constexpr UINT CloseUpMessage = WM_USER + 101;

// The platform's month calendar as a popup that closes itself through its
// owner's IDropDownOwnerEh: Enter or a click on a day accepts; Escape, a
// click outside or the loss of the focus cancels.
class TPopupMonthCalendarEh : public TMonthCalendar {
  QUILLA_CLASS(TPopupMonthCalendarEh, TMonthCalendar)
 public:
  explicit TPopupMonthCalendarEh(TComponent* AOwner);
  void QueueCloseUp(bool Accept);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

 private:
  IDropDownOwnerEh* DropDownOwner() const;
  void CloseUp(bool Accept);
  int FBorderWidth = 2;
};
