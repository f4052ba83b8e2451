// The data-aware combo box of grid family A: a drop-down edit whose drop-down
// part is a pop-up list filled from its items. An item may carry a display
// text and a stored value ("text<TAB>value"); typed text can be completed
// from the items, and typed entries can be kept in a most-recently-used
// history.
#pragma once

#include <memory>

#include "Wwdotdot.h"
#include "vcl/StdCtrls.h"
#include "wwHistoryList.h"

class TwwDBCustomComboBox;

// The item list; any change makes the pop-up list stale.
class TwwComboStringList : public TStringList {
  QUILLA_CLASS(TwwComboStringList, TStringList)
 public:
  explicit TwwComboStringList(TwwDBCustomComboBox* Combo) : FCombo(Combo) {}

 protected:
  void Changed() override;

 private:
  TwwDBCustomComboBox* FCombo;
};

// The pop-up list: a top-most tool window that never takes the focus.
class TwwPopupListbox : public TCustomListBox {
  QUILLA_CLASS(TwwPopupListbox, TCustomListBox)
 public:
  explicit TwwPopupListbox(TComponent* AOwner);
  TwwDBCustomComboBox* Combo = nullptr;
  String SearchText;
  DWORD SearchTickCount = 0;
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
};

using TwwCloseUpEvent = TClosure<void(TObject* Sender, bool Select)>;
using TwwComboAddHistoryEvent = TClosure<void(TObject* Sender, String Value, bool& Accept)>;

class TwwDBCustomComboBox : public TwwDBCustomCombo {
  QUILLA_CLASS(TwwDBCustomComboBox, TwwDBCustomCombo)
 public:
  explicit TwwDBCustomComboBox(TComponent* AOwner);
  ~TwwDBCustomComboBox() override;

  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value);
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  bool MapList() const { return FMapList; }
  void SetMapList(bool Value) { FMapList = Value; }
  bool TwoColumnDisplay() const { return FTwoColumnDisplay; }
  void SetTwoColumnDisplay(bool Value) { FTwoColumnDisplay = Value; }
  int Column1Width() const { return FColumn1Width; }
  void SetColumn1Width(int Value) { FColumn1Width = Value; }
  bool AllowClearKey() const { return FAllowClearKey; }
  void SetAllowClearKey(bool Value) { FAllowClearKey = Value; }
  bool AutoDropDown() const { return FAutoDropDown; }
  void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
  bool ShowMatchText() const { return FShowMatchText; }
  void SetShowMatchText(bool Value) { FShowMatchText = Value; }
  bool DisableDropDownList() const { return FDisableDropDownList; }
  void SetDisableDropDownList(bool Value) { FDisableDropDownList = Value; }
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int Value) { FDropDownCount = Value; }
  int DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(int Value) { FDropDownWidth = Value; }
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value) { FItemHeight = Value; }
  bool Sorted() const { return FItems->Sorted(); }
  void SetSorted(bool Value);
  TwwHistoryList* HistoryList() const { return FHistoryList.get(); }
  void SetHistoryList(TwwHistoryList* Value) { FHistoryList->Assign(Value); }
  int ItemIndex();
  void SetItemIndex(int Value);
  TwwPopupListbox* ListBox() const { return FListBox.get(); }

  void FillDropDownList();
  String DisplayForValue(const String& Value);
  String ValueForDisplay(const String& Text);
  String ValueOfText();
  void ShowValue(const String& Value);
  int FindListEntry(const String& Text, int Start = -1);
  void OpenList() override;
  void CloseList(bool Accept) override;
  bool ListIsOpen() override;
  void SetListOpen(bool Open);
  void AddToHistory(const String& Text, bool Move = false);
  void RemoveFromHistory(const String& Text);
  void EmptyHistory();
  void EnsureHistoryLoaded();
  // The display text of a stored value, for grids (true with MapList).
  bool MapDisplayText(const String& Value, String& Text) override;
  bool EditIsTextBox() override;
  bool HasEditText() override;
  String GetFieldText() override;
  bool IsOwnerDraw() override { return FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable; }
  void DrawOwnerText(TCanvas* Canvas, const TRect& Rect, const String& Text, int X, int Y) override;
  // The pop-up list is made and filled when it is stale or empty.
  void MakeListReady();
  void MarkListStale() { FListStale = true; }
  // The number of history entries shown at the top of the list.
  int MRUCount();
  // Moves the list's selection (navigation while open) and shows it.
  void ListSelectionMoved();

  TNotifyEvent OnDropDown;
  TwwCloseUpEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  TwwComboAddHistoryEvent OnAddHistoryItem;

  void WndProc(TMessage& Message) override;

 protected:
  void DataChange(TObject* Sender) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  // A typed character (UTF-8) for completion and list search; true when taken.
  bool TypeCharacter(const String& Ch);
  void ListSearch(const String& Ch, bool Backspace);
  bool Writable();
  void ChooseEntry(int Index, bool SelectCompletion, int TypedLength);

 private:
  friend class TwwPopupListbox;
  void FieldDataChanged();
  void MoveChoice(int Delta);
  std::unique_ptr<TwwComboStringList> FItems;
  std::unique_ptr<TwwPopupListbox> FListBox;
  std::unique_ptr<TwwHistoryList> FHistoryList;
  TComboBoxStyle FStyle = csDropDown;
  bool FMapList = false;
  bool FTwoColumnDisplay = false;
  int FColumn1Width = 0;
  bool FAllowClearKey = false;
  bool FAutoDropDown = false;
  bool FShowMatchText = false;
  bool FDisableDropDownList = false;
  int FDropDownCount = 8;
  int FDropDownWidth = 0;
  int FItemHeight = 0;
  int FItemIndex = -1;
  bool FListStale = true;
  String FDropText;
  bool FSaveShowHint = false;
  bool FFirstKey = false;
  bool FWritingChoice = false;
  bool FInAutoDropDown = false;
  bool FDestroying = false;
  bool FOpen = false;
};

class TwwDBComboBox : public TwwDBCustomComboBox {
  QUILLA_CLASS(TwwDBComboBox, TwwDBCustomComboBox)
 public:
  explicit TwwDBComboBox(TComponent* AOwner) : TwwDBCustomComboBox(AOwner) {}
};
