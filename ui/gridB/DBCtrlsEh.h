// The combo box and the check box of grid family B: a combo whose list of
// item texts (optionally paired with key values) drops down under it and
// completes or searches what is typed, and a check box painted by the
// family's own button painter that maps a field to checked, unchecked and
// grayed.
#pragma once

#include <memory>

#include "db/DB.h"
#include "gridB/DBGridEhEdit.h"
#include "gridB/DBGridEhService.h"
#include "vcl/DBCtrls.h"
#include "vcl/StdCtrls.h"

using TCloseUpEventEh = TClosure<void(TObject* Sender, bool Accept)>;

// The size and placement of a combo's dropped list.
class TDropDownBoxEh : public TPersistent {
  QUILLA_CLASS(TDropDownBoxEh, TPersistent)
 public:
  TDropDownBoxEh() = default;
  // Copies Align, Rows, Width and Sizable (not AutoDrop).
  void Assign(TPersistent* Source) override;

  TDropDownAlign Align = daLeft;
  // Typing a character opens the list.
  bool AutoDrop = false;
  int Rows = 7;
  bool Sizable = false;
  // 0 or less: the combo's width; -1: the widest item.
  int Width = 0;
};

class TCustomDBComboBoxEh : public TCustomEdit {
  QUILLA_CLASS(TCustomDBComboBoxEh, TCustomEdit)
 public:
  explicit TCustomDBComboBoxEh(TComponent* AOwner);
  ~TCustomDBComboBoxEh() override;

  TStringList* Items() const { return FItems.get(); }
  void SetItems(TStringList* Value) { FItems->Assign(Value); }
  // With key items the combo is in key mode: its Value is the key of the
  // chosen item, and its text is always one of the items.
  TStringList* KeyItems() const { return FKeyItems.get(); }
  void SetKeyItems(TStringList* Value) { FKeyItems->Assign(Value); }
  TDropDownBoxEh* DropDownBox() const { return FDropDownBox.get(); }
  void SetDropDownBox(TDropDownBoxEh* Value) { FDropDownBox->Assign(Value); }
  bool KeyMode() const { return FKeyMode; }

  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value) { PutItemIndex(Value); }
  // Key mode: the chosen item's key (Null for none); else the text.
  Variant Value() const;
  void SetValue(const Variant& Value);
  void Clear();
  // Sets the text; in key mode only an item's text is taken, and it
  // chooses that item.
  void AssignTextOnly(const String& S);
  String ComboText() const { return Text(); }
  // The usable items: all of them, in key mode no more than there are keys.
  int ItemsCount() const { return FItemsCount; }

  bool ListVisible() const { return FListVisible; }
  // The dropped list, made on first use.
  TPopupListboxEh* ListControl();
  void OpenList();
  void CloseList(bool Accept);
  // One item up (Previous) or down; from no item, the last or the first.
  void StepItem(bool Previous);
  // The first usable item whose text (cut to S's length when Partial)
  // equals S regardless of case; -1 for none.
  int LocateItemByText(const String& S, bool Partial) const;
  // The width the widest usable item needs in the list.
  int WidestItemWidth();
  // The rectangle of the drop-down button, in client coordinates.
  TRect ButtonRect() const;

  TCloseUpEventEh OnCloseUp;
  TNotifyEvent OnDropDown;
  TNotInListEventEh OnNotInList;

 protected:
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Resize() override;
  virtual void PutItemIndex(int I);
  virtual bool FindItemByText(const String& S, bool PartialKey);
  virtual void SearchTyped(const String& S);

 private:
  void ItemsChanged(TObject* Sender);
  void KeyItemsChanged(TObject* Sender);
  void RefreshItems();
  void SyncItemIndex();
  void AdjustTextRect();
  void PaintButton();
  void ListFollows();

  std::unique_ptr<TDropDownBoxEh> FDropDownBox;
  int FItemIndex = -1;
  std::unique_ptr<TStringList> FItems;
  std::unique_ptr<TStringList> FKeyItems;
  bool FListVisible = false;
  TPopupListboxEh* FList = nullptr;
  int FItemsCount = 0;
  bool FKeyMode = false;
  Variant FKeyValue = Null();
  bool FButtonDown = false;
  // The press that opened the list keeps its own release from closing it.
  bool FNoClickCloseUp = false;
};

class TDBComboBoxEh : public TCustomDBComboBoxEh {
  QUILLA_CLASS(TDBComboBoxEh, TCustomDBComboBoxEh)
 public:
  explicit TDBComboBoxEh(TComponent* AOwner) : TCustomDBComboBoxEh(AOwner) {}
};

// A check box bound to one field, or keeping its own state when unbound.
// Boolean fields map directly; other fields through ValueChecked and
// ValueUnchecked, each a list of alternatives separated by ';'.
class TCustomDBCheckBoxEh : public TButtonControl {
  QUILLA_CLASS(TCustomDBCheckBoxEh, TButtonControl)
 public:
  explicit TCustomDBCheckBoxEh(TComponent* AOwner);
  ~TCustomDBCheckBoxEh() override;

  TCheckBoxState State() const { return FState; }
  // Sets the state and writes it to the field (or the unbound value).
  void SetState(TCheckBoxState Value);
  bool Checked() const { return FState == cbChecked; }
  void SetChecked(bool Value) override { SetState(Value ? cbChecked : cbUnchecked); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AllowGrayed = false;
  bool AlwaysShowBorder() const { return FAlwaysShowBorder; }
  void SetAlwaysShowBorder(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  String ValueChecked() const { return FValueChecked; }
  void SetValueChecked(const String& Value);
  String ValueUnchecked() const { return FValueUnchecked; }
  void SetValueUnchecked(const String& Value);
  bool ReadOnly() const { return FDataLink->ReadOnly(); }
  void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TField* Field() const { return FDataLink->Field(); }
  bool Modified() const { return FModified; }

  // The state the data gives: the unbound value, the field's value or text.
  TCheckBoxState FieldState();
  // The user's toggle: unchecked, (grayed,) checked.
  virtual void ToggleState();

 protected:
  bool GetChecked() const override { return Checked(); }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void PaintWindow(HDC DC) override;
  void WndProc(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Click() override;
  // Sets the state without writing it.
  virtual void PutState(TCheckBoxState S);
  virtual void WriteToLink();

 private:
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  bool IsUnbound() const { return !FDataLink->DataSource(); }
  static bool ValueMatches(const String& List, const String& Text);
  static String FirstValue(const String& List);

  TAlignment FAlignment = taRightJustify;
  bool FAlwaysShowBorder = false;
  bool FFlat = false;
  bool FModified = false;
  bool FMouseAbove = false;
  bool FMousePressed = false;
  bool FSpacePressed = false;
  TCheckBoxState FState = cbUnchecked;
  String FValueChecked = "True";
  String FValueUnchecked = "False";
  // The state of an unbound box: True, False or Null (grayed).
  Variant FUnboundValue = Variant(false);
  std::unique_ptr<TFieldDataLink> FDataLink;
  std::unique_ptr<TControlCanvas> FCanvas;
};

class TDBCheckBoxEh : public TCustomDBCheckBoxEh {
  QUILLA_CLASS(TDBCheckBoxEh, TCustomDBCheckBoxEh)
 public:
  explicit TDBCheckBoxEh(TComponent* AOwner) : TCustomDBCheckBoxEh(AOwner) {}
};
