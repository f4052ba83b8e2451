// The lookup combo of grid family A: an edit that shows, for a field of a
// record, the matching record of a lookup table. The person types (the
// table is searched shortly after each pause in typing, the text optionally
// completed) or picks a record in the drop-down list grid; the combo writes
// the record's key (its lookup value) into the field, or into the key fields
// behind a lookup field, and shows the display field's text.
#pragma once

#include <memory>

#include "Wwdbigrd.h"
#include "Wwdotdot.h"
#include "vcl/StdCtrls.h"
#include "vcl/Timer.h"
#include "wwDBLookupList.h"
#include "wwdbedit.h"

class TwwDBCustomLookupCombo;
class TwwController;

namespace wwlookup {
// Holds a flag for the run of a block, clearing it on every exit.
struct FlagGuard {
  bool& Flag;
  explicit FlagGuard(bool& F) : Flag(F) { Flag = true; }
  ~FlagGuard() { Flag = false; }
};
}  // namespace wwlookup

// csDropDown or csDropDownList.
using TwwDBLookupComboStyle = TComboBoxStyle;
QUILLA_ENUM(TwwSeqSearchOption, ssoEnabled, ssoCaseSensitive)
using TwwSeqSearchOptions = Set<TwwSeqSearchOption>;
using TwwNotInListEvent = TClosure<void(TObject* Sender, TDataSet* LookupTable, String NewValue, bool& Accept)>;
using TNotifyCloseUpEvent = TClosure<void(TObject* Sender, TDataSet* LookupTable, TDataSet* FillTable, bool Modified)>;
using TwwLookupSearchEvent = TClosure<void(TObject* Sender, TDataSet* LookupTable, String SearchField,
                                           String SearchValue, bool PerformLookup, bool& Found)>;

// The drop-down list grid: the combo's lookup list as a top-most pop-up
// that never takes the focus; a press picks the row under the mouse and the
// release takes it.
class TwwPopupGrid : public TwwDBLookupList {
  QUILLA_CLASS(TwwPopupGrid, TwwDBLookupList)
 public:
  // Owner: the combo.
  explicit TwwPopupGrid(TComponent* AOwner);
  void WndProc(TMessage& Message) override;
  int RowsShown() const { return FRowsShown; }
  void SetRowsShown(int Value) { FRowsShown = Value; }
  bool CanModifyValue() override;
  void FitColumnWidths() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  // The lookup table's current record is the chosen one.
  bool IsHighlighted(int DataCol, int DataRow, TGridDrawState State) override;

 private:
  int FRowsShown = 0;
};

// The title lines, colour and title alignment of the drop-down.
class TwwDropDownGridOptions : public TPersistent {
  QUILLA_CLASS(TwwDropDownGridOptions, TPersistent)
 public:
  int TitleLines = 1;
  TColor Color = clWindow;
  TAlignment TitleAlignment = taLeftJustify;
};

class TwwLookupComboButton : public TwwComboButton {
  QUILLA_CLASS(TwwLookupComboButton, TwwComboButton)
 public:
  explicit TwwLookupComboButton(TComponent* AOwner) : TwwComboButton(AOwner) {}
  TwwDBCustomLookupCombo* Combo = nullptr;
  // The press opened or closed the list; the click that follows does not.
  bool PressHandled = false;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
};

class TwwDBCustomLookupCombo : public TCustomEdit {
  QUILLA_CLASS(TwwDBCustomLookupCombo, TCustomEdit)
 public:
  explicit TwwDBCustomLookupCombo(TComponent* AOwner);
  ~TwwDBCustomLookupCombo() override;

  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value);
  TField* Field() const { return FDataLink->Field(); }
  TDataSet* LookupTable() const { return FLookupSource->DataSet(); }
  void SetLookupTable(TDataSet* Value);
  String LookupField() const { return FLookupField; }
  void SetLookupField(const String& Value);
  TStrings* Selected() const { return FSelected.get(); }
  void SetSelected(TStrings* Value) { FSelected->Assign(Value); }
  bool ReadOnly() const { return FDataLink->ReadOnly(); }
  void SetReadOnly(bool Value);
  TwwDBLookupComboStyle Style = csDropDown;
  int SearchDelay = 0;
  TwwSeqSearchOptions SeqSearchOptions{ssoEnabled};
  bool AutoDropDown = false;
  bool OrderByDisplay = true;
  bool AllowClearKey = false;
  bool ShowMatchText = false;
  bool UseTFields() const { return FUseTFields; }
  void SetUseTFields(bool Value);
  int DropDownCount = 8;
  int DropDownWidth = 0;
  int DropDownExtraHeight = 0;
  unsigned char DropDownAlignment = 0;
  TwwDropDownGridOptions* DropDownGridOptions() const { return FGridOptions.get(); }
  TwwComboButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TwwComboButtonStyle Value);
  bool ShowButton() const { return FBtnParent->Visible(); }
  void SetShowButton(bool Value);
  TwwEditFrame* Frame() const { return FFrame.get(); }
  void SetFrame(TwwEditFrame* Value) { FFrame->Assign(Value); }
  TwwDBPicture* Picture() const { return FPicture.get(); }
  // Hands its frame to the combo (and to the other controls it lists).
  TwwController* Controller() const { return FController; }
  void SetController(TwwController* Value);
  // Given to the drop-down list grid each time it drops down.
  TCustomImageList* ImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* Value);
  // The button is drawn without the desktop's visual styles.
  bool DisableThemes = false;
  // The flat and transparent looks of the button.
  TwwButtonEffects* ButtonEffects() const { return FButtonEffects.get(); }
  void SetButtonEffects(TwwButtonEffects* Value) { FButtonEffects->Assign(Value); }
  // The button's glyph; written to a form only for a custom button.
  TBitmap* ButtonGlyph() const;
  void SetButtonGlyph(TBitmap* Value);
  bool IsGlyphStored() const { return FButtonStyle == cbsCustom; }
  // 0: the width of a scroll bar's arrow, at least 15.
  int ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(int Value);
  // A flat or transparent button shows what lies behind it: the parent
  // paints that area again, then the button.
  void RedrawButtonBackground();
  // The arrow or ellipsis face; a custom button leaves DefaultPaint set.
  virtual void DrawButtonFace(TCanvas* Canvas, const TRect& Rect, bool& DefaultPaint, TControlState State,
                              int ButtonState);
  // A flat or transparent arrow button shows the small drop-down glyph.
  void UpdateButtonGlyph();
  TwwLookupComboButton* Button() const { return FButton; }
  TBtnWinControl* ButtonHolder() const { return FBtnParent; }
  // Set while the parent paints the area behind the button holder: the
  // holder and the button paint nothing meanwhile.
  bool RepaintingBackground() const { return FRepaintingBackground; }
  bool& BackgroundRepaintFlag() { return FRepaintingBackground; }
  bool FocusedState() const { return FFocusedState; }
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // The values of the chosen lookup record (held by the list).
  String LookupValue() const;
  void SetLookupValue(const String& Value);
  String LookupValue2() const;
  String LookupValue3() const;
  String DisplayText() const;
  // The shown text of the chosen record: the list looks up the record for it.
  String DisplayValue() const { return DisplayText(); }
  void SetDisplayValue(const String& Value);
  // The text follows the list's record for the data record (used where the
  // record moves while the combo is not told, as in a record view panel).
  void SyncTextFromList();
  bool Found() const { return FFound; }
  // The field shown in the edit: the first Selected entry, else a linked
  // field's lookup result, else lookup field 1.
  TField* DisplayField();
  TField* LookupFieldAt(int Index);
  bool IsLinkedDataField();
  bool IsTextEditable();
  bool CanEditValue();
  TwwPopupGrid* Grid() const { return FGrid; }
  TTimer* Timer() const { return FTimer; }
  bool ListVisible();

  virtual void DropDown();
  virtual void CloseUp(bool Accept);
  virtual void DoSearch(TObject* Sender = nullptr);
  virtual bool AlwaysCopyExtraValues() { return false; }
  virtual bool FindValue(const String& Value, const String& FieldName, bool PerformLookup, bool CaseSensitive,
                         bool Partial);
  virtual void DoPerformCustomSearch(const String& FieldName, const String& Value, bool PerformLookup, bool& Found);
  // The search through the index of a table of the grid family.
  virtual bool FindIndexedValue(const String& Value, const String& FieldName, bool Partial);
  // False for a grid-family table with an index (searched through it).
  bool UseValueSearch();
  // The search field's position among the table's index fields: -1 when the
  // table has no index or lacks it, 0 without a search field.
  int SearchFieldIndexPosition();
  // Makes current the index for the lookup field (false) or, with
  // OrderByDisplay, for the display field (true).
  void SelectSearchIndex(bool ForDisplay);
  bool HasMasterLookupTable();
  // The field used by the indexed search and the index choice.
  const String& SearchFieldName() const { return FSearchField; }
  // Draws the edit frame over the face (active frames only).
  virtual void PaintFrame(TCanvas* Canvas);
  void SelectFromList(TObject* Sender = nullptr);
  void TakeListRecord();
  bool WriteLookupFields();
  // Moves the lookup table to the record of the field's value.
  bool PositionOnDataValue();
  void ButtonClick();
  void ButtonClickEvent(TObject* Sender);
  // A move with the left button held over the list continues there.
  void ForwardDragToList(TControl* Source, int X, int Y);

  TNotifyEvent OnDropDown;
  TNotifyEvent OnBeforeDropDown;
  TNotifyCloseUpEvent OnCloseUp;
  TwwNotInListEvent OnNotInList;
  TwwLookupSearchEvent OnPerformCustomSearch;

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  // The key-down handling before the last search text is settled.
  void KeyDownSteps(WORD& Key, TShiftState Shift);
  // The search a released key starts at once (a closed list that drops on
  // typing, or completes the text); false when the key is dropped.
  bool KeyUpSearch(WORD Key);
  // A character the picture mask takes (or refuses): true when handled.
  bool PictureKey(char32_t Key);
  // A character the field does not take, where the typed text is the
  // field's value.
  bool FieldRefuses(char32_t Key);
  // The same test without the beep.
  bool FieldTakesNot(char32_t Key);
  // A paste that goes in as typed keys, for the filters above to judge.
  bool PasteIsTyped(const String& Clip);
  // The text of the face: a copy shows its record's value.
  String FaceText();
  void KeyPress(char& Key) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void Change() override;
  void DoEnter() override;
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();
  virtual void ButtonPressed();
  void LayoutButton();
  void DataLinkEdit();
  // Writes lookup values 2 and 3 into the data record's fields named like
  // lookup fields 2 and 3; true when one of them changed.
  bool CopyExtraValues();
  void StartSearch(const String& NewText, bool AnyText = false);
  void TypedCharacter(const String& NewText, bool Backspace = false);
  void RestoreEntry();
  bool FindAcceptedText();
  void PlaceDropDown();
  int ColumnsWidth(bool SkipLast = false);
  bool NeedsOwnFace();
  // An empty Selected gets one entry for the display field.
  void AddDisplayEntry();
  void PaintFace(HDC DC);
  // The frame painted on the window as it stands now.
  void PaintFrameNow();
  void ApplyEditRect();
  // The key goes to the grid that holds the combo.
  void PassKeyToGrid(WORD& Key, TShiftState Shift);
  // The grid's keys of a combo inside one, before the combo's own.
  void GridKeyDown(WORD& Key, TShiftState Shift);
  // Esc: the text and value shown on entry come back.
  void EscapeRestore();
  // The lookup value's setter; Force looks the value up even when it is
  // the one the list holds.
  void AssignLookupValue(const String& Value, bool Force);
  // The combo's part of the key before the form sees it: true when the key
  // was taken (or is left to the combo's own key handling).
  bool ControlKeyDown(TMessage& Message);
  // A transparent combo is made anew see-through once it is left.
  void RecreateTransparent();
  // The edit's caret, hidden and shown by the combo at most once each in
  // turn: the window system counts hides, so a second hide would outlast
  // the show that follows it. The caret is shown only where the text can
  // be typed.
  void HideEditCaret();
  void ShowEditCaret();
  bool FCaretHidden = false;
  // The last search text after Backspace or Delete removed a completion:
  // the next search does not complete again.
  static constexpr const char* kDeletedSearch = "~~~~";
  bool FDropping = false;
  bool FClosing = false;
  bool FRestoring = false;
  bool FBusy = false;
  bool FInternalUpdate = false;
  bool FSetByList = false;
  bool FTyped = false;
  bool FInCustomSearch = false;
  String FLastSearch;
  String FTextBeforeSearch;
  String FEntryValue, FEntryText;

 private:
  friend class TwwDBLookupList;
  friend class TwwPopupGrid;
  friend class TwwLookupComboButton;
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void ActiveChange(TObject* Sender);
  friend class TwwLookupTableLink;
  // The records of the lookup table were replaced (a detail table followed
  // its master): the combo shows the record's value again.
  void LookupTableChanged();
  // False while a detail lookup table still holds the records of another
  // master record than the data record's.
  bool DetailFollowsRecord();
  void ReadListRecord();
  // The data record's field named like lookup field 2 or 3 (Index 1 or 2),
  // and whether those fields differ from lookup values 2 and 3.
  TField* ExtraField(int Index);
  bool ExtraValuesDiffer();
  void KeyFieldNames(std::vector<String>& Names);
  bool IncrementalFind(const String& Text, int Position);
  bool QueryLocate(class TwwQuery* Query, const String& Field, const String& Value, bool CaseSensitive,
                   bool Partial);
  std::unique_ptr<TControlCanvas> FCanvas;
  String FSearchField;
  bool FFocusedState = false;
  // A press on the text opened the list and holds the mouse.
  bool FToggleClicked = false;
  std::unique_ptr<TFieldDataLink> FDataLink;
  std::unique_ptr<TDataSource> FLookupSource;
  std::unique_ptr<TDataLink> FTableLink;
  // Raised while DataChange runs (and while the lookup table's change re-runs
  // it), so that the detail table checks run only for the outermost change.
  int FDataChangeNesting = 0;
  std::unique_ptr<TStringList> FSelected;
  std::unique_ptr<TwwDropDownGridOptions> FGridOptions;
  std::unique_ptr<TwwDBPicture> FPicture;
  std::unique_ptr<TwwEditFrame> FFrame;
  TwwPopupGrid* FGrid = nullptr;
  TBtnWinControl* FBtnParent = nullptr;
  TwwLookupComboButton* FButton = nullptr;
  TTimer* FTimer = nullptr;
  String FLookupField;
  bool FFound = true;
  bool FUseTFields = true;
  bool FSaveShowHint = false;
  TwwComboButtonStyle FButtonStyle = cbsDownArrow;
  TwwController* FController = nullptr;
  TCustomImageList* FImageList = nullptr;
  std::unique_ptr<TwwButtonEffects> FButtonEffects;
  int FButtonWidth = 0;
  bool FRepaintingBackground = false;
  bool FButtonDown = false;
  bool FMouseInside = false;
  // The mouse is over an unfocused combo whose frame then looks focused.
  bool FFrameHot = false;
};
