// The data grid's in-place editor: the base grid's editor with the current
// column's buttons at its right edge (the drop-down button of a pick-list
// column and the column's visible edit buttons) and the pick list that drops
// down under the cell.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gridB/DBGridEh.h"
#include "gridB/ToolCtrlsEh.h"
#include "vcl/StdCtrls.h"

class TDBGridInplaceEdit;
class TPopupDataGridEh;

enum TSizeGripCorner : std::uint8_t { GripTopLeft = 0, GripTopRight = 1, GripBottomRight = 2, GripBottomLeft = 3 };

// The triangular grip in a corner of a dropped list with which the person
// resizes the list.
class TSizeGripEh : public TCustomControl {
  QUILLA_CLASS(TSizeGripEh, TCustomControl)
 public:
  explicit TSizeGripEh(TComponent* AOwner);
  TSizeGripCorner Corner() const { return FCorner; }
  void SetCorner(TSizeGripCorner Value);
  bool TriangularShape() const { return FTriangularShape; }
  void SetTriangularShape(bool Value);
  // Shows or hides the window only.
  void ShowGrip(bool Visible);
  // Side codes: 0 to the left, 1 to the right, 2 to the top, 3 to the bottom.
  void MoveToSide(int SideCode);
  void SnapToCorner();
  TNotifyEvent OnHostResized;

 protected:
  void CreateWnd() override;
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;

 private:
  void UpdateRegion();
  TPoint FStart{};
  TPoint FLast{};
  bool FInternalMove = false;
  int FStartClientWidth = 0, FStartClientHeight = 0, FStartWidth = 0, FStartHeight = 0;
  TSizeGripCorner FCorner = GripBottomRight;
  bool FTriangularShape = true;
};

// The dropped list: a top-most tool window that never takes the focus,
// framed by a raised edge (with Ctl3D) and as high as whole rows. A press
// selects and captures the mouse; a release inside takes the entry.
class TPopupListboxEh : public TCustomListBox {
  QUILLA_CLASS(TPopupListboxEh, TCustomListBox)
 public:
  explicit TPopupListboxEh(TComponent* AOwner);
  TPopupListboxEh(TComponent* AOwner, TDBGridInplaceEdit* Editor);
  // For other owners of a dropped list: CloseUp runs on a release inside.
  TPopupListboxEh(TComponent* AOwner, std::function<void(bool Accept)> CloseUp);
  void SetCloseUp(std::function<void(bool Accept)> CloseUp) { FCloseUp = std::move(CloseUp); }
  void WndProc(TMessage& Message) override;
  // The height is cut to whole rows (one at least) and the frame.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  TSizeGripEh* SizeGrip() const { return FSizeGrip; }
  // Set on every resize: the owner learns that the person resized the list.
  bool GripResized = false;
  // The width of the raised edge on each side: 2 with Ctl3D, else 0.
  int BorderWidth() const { return FBorderWidth; }
  // The height the window's frame and the edge add.
  int BorderSize();
  // Height for Rows rows (at least one) and the frame.
  void FitRows(int Rows);
  // The whole rows the list shows.
  int RowCount() const { return FRowCount; }
  // The text height of the list's font on the screen.
  int TextHeight();
  // Images before the entries (none: text only); an entry's image is its
  // own index unless OnGetItemImageIndex (Sender: the list's owner) says
  // otherwise.
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TClosure<void(TObject* Sender, int ItemIndex, int& ImageIndex)> OnGetItemImageIndex;
  // Entries kept by someone else: the list then counts them (SetCount)
  // and reads each when it draws it, without a copy (none: its own items).
  TStrings* ExternalItems() const { return FExternalItems; }
  void SetExternalItems(TStrings* Value);
  // Type-ahead: characters typed within 2000 ms of each other (32 at most)
  // select the first entry that begins with them.
  const String& SearchText() const { return FSearchText; }
  DWORD SearchTick = 0;

 protected:
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
  virtual void PaintNonClientBorder();
  virtual void SupplyVirtualItem(TWinControl* Control, int Index, String& Data);

 private:
  // Answers whether the character was taken by the type-ahead.
  bool TypeAhead(UINT Code);
  TCustomImageList* FImages = nullptr;
  TStrings* FExternalItems = nullptr;
  String FSearchText;
  TDBGridInplaceEdit* FEditor = nullptr;
  std::function<void(bool Accept)> FCloseUp;
  TSizeGripEh* FSizeGrip = nullptr;
  int FBorderWidth = 2;
  int FRowCount = 1;
  // The mouse position last seen, for hot tracking.
  TPoint FLastMouse{-1, -1};
};

// Paints a column's edit buttons into Area (PressedButton: -1 the main one,
// 0.. an edit button, -2 none; MainDown the main button's pressed part;
// InEditor: for the in-place editor rather than a cell; Mirrored: at Area's
// left, as in a right-to-left grid).
void PaintColumnEditButtons(HDC DC, TColumnEh* Column, const TRect& Area, TColor Color, bool Enabled,
                            int PressedButton, int MainDown, bool InEditor, bool Mirrored = false);

class TPopupCalculatorEh;
class TMRUListboxEh;

// What the cell editor shows at its right edge and drops down.
QUILLA_ENUM(TInplaceEditStyleEh, iesSimple, iesEllipsis, iesPickList, iesDataList, iesDateCalendar, iesUpDown,
            iesDropDown)

class TDBGridInplaceEdit : public TInplaceEditEh, public IDropDownOwnerEh {
  QUILLA_CLASS(TDBGridInplaceEdit, TInplaceEditEh)
 public:
  explicit TDBGridInplaceEdit(TComponent* AOwner);
  TCustomDBGridEh* DBGrid() const { return static_cast<TCustomDBGridEh*>(Grid()); }
  // The current column of the grid (the one being edited).
  TColumnEh* Column() const;

  // The width kept at the right for the buttons.
  int ButtonsWidth() const { return FButtonsWidth; }
  // The main button drops down a list: a pick list, or the list of a
  // lookup column that has one, to choose from.
  bool HasDropDownButton() const;
  // The main button's kind (an ellipsis, a drop-down arrow or an up-down
  // pair), from the column's ButtonStyle; false when there is none.
  bool MainButtonKind(TDrawButtonKindEh& Kind) const;
  // Button Index (-1 the main one) in client coordinates.
  TRect ButtonRect(int Index) const;
  // The editor lies over a cell of a right-to-left grid: its buttons stand
  // at the left, its image and tree area at the right, as the cell shows
  // them.
  bool Mirrored() const;
  // -1 the main button, 0.. a visible edit button, -2 none.
  int ButtonAt(int X, int Y) const;

  bool ListVisible() const { return FListVisible; }
  // The lookup grid a lookup column drops down, while it is shown.
  TPopupDataGridEh* DataListBox() const { return FDataList; }
  TPopupListboxEh* PickListBox() const { return FList; }
  void DropDown();
  // Hides the list; with Accept its chosen entry becomes the editor's text.
  void CloseUp(bool Accept) override;

  void AdjustEditRect() override;
  void LoadFromGrid() override;
  // The key of the lookup entry last taken from the list, while the editor
  // still holds that entry's Text: entries of the same text keep their own
  // keys.
  bool ChosenKey(const String& Text, Variant& Key) const;
  // Re-reads the chosen lookup key from the editor's text: the key of the
  // list entry whose text it is, none when no entry has that text.
  void MatchTextToList();
  // Position of the first of Strings equal to Text regardless of case (with
  // Partial, the first that starts with Text); -1 when none.
  static int FindListItem(TStrings* Strings, const String& Text, bool Partial);

  // --- edit styles, the calendar and calculator, remembered texts
  // The style a column asks for.
  static TInplaceEditStyleEh ColumnEditStyle(TColumnEh* Column);
  // A drop-down button on a numeric field drops a calculator.
  bool HasCalculator() const;
  // An editable date column drops a month calendar.
  bool HasCalendar() const;
  TPopupMonthCalendarEh* CalendarPopup();
  TPopupCalculatorEh* CalculatorPopup();
  // The calendar or calculator while it is shown, else nil.
  TWinControl* ValuePopup() const { return FValuePopup; }
  // True when a cell-parameters handler set the editor's read-only state.
  bool ReadOnlyFromParams() const { return FReadOnlyFromParams; }
  // The column's font and colour, the image and the read-only state, as the
  // cell-parameter handlers leave them.
  void LoadReadOnlyFromParams();
  // The editor's lines wrap (the column wraps and the rows have room).
  bool EditorWordWrap() const { return FWordWrap; }
  // The remembered texts of the column the editor was loaded for.
  TMRUListEh* MRUList() const;
  // The column is being freed (Item may be part-way gone): what the editor
  // held of it is let go without being read.
  void ColumnRemoved(const TCollectionItem* Item);
  TMRUListboxEh* MRUListBox();
  void OpenMRUList();
  void CloseMRUList(bool Accept);
  void MRUListResized(TObject* Sender);
  // The image left of the text (-1: none): the cell's, then the one of the
  // entry the text names.
  int ImageIndex() const { return FImageIndex; }
  // Re-reads the image from the text (pick-list columns) or the field.
  void RefreshImageIndex();
  // The rectangle the text keeps to: inside the border (a flat grid's cell
  // keeps one pixel less at top and bottom), right of the image and the
  // tree area, left of the buttons (the other way round when Mirrored).
  TRect TextRect() const;
  // The person moved a column of the dropped lookup grid: its special-row
  // texts go back to the column when the list closes.
  bool ListColumnsMoved() const { return FListColumnsMoved; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  // Opens the calendar or calculator when the style has one (true).
  bool OpenValuePopup();
  // Closes a shown calendar or calculator (true when one was shown).
  bool CloseValuePopup(bool Accept);
  // Keys and focus while a calendar, calculator or remembered-text list is
  // shown, and paste into list columns; true when Message was handled.
  bool ValuePopupWndProc(TMessage& Message);
  // After a change the person made: offers the remembered texts.
  void UserTextChanged();
  // The cell parameters may make the editor read-only; word wrap, the
  // column's remembered texts.
  void LoadStyleContents();
  // Enter as Tab, and Up and Down inside a wrapped editor; true when Key
  // was taken.
  bool StyleKeyDown(WORD& Key, TShiftState Shift);
  bool PasteIntoList();
  // The press that closed edit button Index's menu is swallowed (true).
  bool SwallowMenuPress(int Index);
  // Shows edit button Index's drop-down menu under it (true when it has one).
  bool ShowButtonMenu(int Index);
  // Up-down buttons repeat while held: first after 400 ms, then every 100.
  bool StartButtonRepeat(int Index);
  void StopButtonRepeat();
  void ButtonRepeatTick();
  void WndProc(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  // A double click steps the value of a column with DblClickNextVal
  // (backwards with Shift).
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  void PaintButtons();
  // The cell's image left of the text (right of it when mirrored).
  void PaintCellImage();
  // The current row's tree levels, as the grid draws them in the cell.
  void PaintTreeArea();
  // R reflected within the editor when it is mirrored.
  TRect MirrorRect(const TRect& R) const;
  int FImageIndex = -1;
  bool FListColumnsMoved = false;
  void DataListColumnMoved(TObject* Sender, int FromIndex, int ToIndex);
  // The red dotted line under an empty required field being edited.
  void PaintRequiredMark();
  // Lower: the press was on the lower half (of an up-down button).
  void ButtonPressed(int Index, bool Lower);
  // The up-down button steps the cell's value.
  void StepByButton(bool Lower);
  // The texts the list offers, and for a lookup column the key of each.
  void FillList(TColumnEh* Column);
  bool LookupKeyDown(WORD Key, TShiftState Shift);
  // Backspace in a lookup or key-pick-list cell; answers whether it was
  // taken (false: Key may have been turned into a caret move).
  bool ListBackspace(WORD& Key);
  // Completes the text from the column's list for the typed Chars; Chars
  // comes back empty when the character must not be typed as it is.
  void TypeChars(String& Chars);
  // Searches the lookup list's result texts for Text (whole or prefix,
  // regardless of case); the entry's text and key when found.
  bool FindLookupEntry(TColumnEh* Column, const String& Text, bool Partial, String& Found, Variant& Key) const;
  // The open list marks the entry of the chosen key or of the text.
  void ListFollows();
  TWinControl* FValuePopup = nullptr;
  TPopupMonthCalendarEh* FCalendarPopup = nullptr;
  TPopupCalculatorEh* FCalculatorPopup = nullptr;
  // The column whose remembered texts the editor offers; the grid tells the
  // editor when it goes.
  TColumnEh* FMRUColumn = nullptr;
  TMRUListboxEh* FMRUListBox = nullptr;
  bool FReadOnlyFromParams = false;
  bool FWordWrap = false;
  int FRepeatButton = -2;
  unsigned FRepeatInterval = 0;
  bool FRepeatStepping = false;
  std::vector<Variant> FListKeys;
  bool FHasChosenKey = false;
  Variant FChosenKey;
  String FChosenText;
  // The press that opened the list keeps the click that ends it from
  // closing the list again.
  bool FSuppressClickCloseUp = false;
  TPopupListboxEh* FList = nullptr;
  bool FListVisible = false;
  // Hides the shown pick list, nothing taken from it.
  void HidePickList();
  int FButtonsWidth = 0;
  int FPressedButton = -2;
  bool FPressedLower = false;
  // The character of a key that closed the list is not typed.
  bool FSwallowChar = false;
  // A lookup column drops down its lookup grid (answers whether the column
  // is one; a lookup without a list drops nothing); the grid shows the
  // list through FLookupSource.
  bool DropDownDataList();
  void CloseDataList(bool Accept);
  void DataListCloseUp(TObject* Sender, bool Accept);
  // Keys for the dropped lookup grid; answers whether Key was taken.
  bool DataListKey(WORD& Key, TShiftState Shift);
  TPopupDataGridEh* FDataList = nullptr;
  // The column whose list is dropped down: the list is the column's and
  // goes with it.
  const TCollectionItem* FDataListColumn = nullptr;
  std::unique_ptr<TDataSource> FLookupSource;
};
