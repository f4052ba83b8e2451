// Data-aware controls: edits, labels, memos, check boxes, combo boxes,
// radio groups, images, a lookup combo box and a navigator, each bound to a
// field of a dataset through a TFieldDataLink.
//
// How they write back: a control marks its link modified when the person
// changes it (after putting the dataset in edit mode through the data
// source's AutoEdit); the value goes into the field when the control loses
// the focus or when the dataset posts (the dataset asks every link to
// update its record first). Enter is not taken by the edit: it goes on to
// the form (the default button), whose post then gathers the pending text.
// The lookup combo box writes its key into the field as soon as an item is
// chosen. Escape in an edit gives back the field's value.
//
// Every control answers CM_GETDATALINK with its TFieldDataLink, so that a
// container (the control grid) can make it show another record.
#pragma once

#include <memory>
#include <vector>

#include "db/DB.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Mask.h"
#include "vcl/StdCtrls.h"

// The control bound to a field through a link answers CM_GETDATALINK with the
// link's address.
TFieldDataLink* GetControlDataLink(TControl* Control);

// ---------------------------------------------------------------------------
class TDBEdit : public TCustomMaskEdit {
  QUILLA_CLASS(TDBEdit, TCustomMaskEdit)
 public:
  explicit TDBEdit(TComponent* AOwner);
  ~TDBEdit() override;

  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TField* Field() const { return FDataLink->Field(); }
  // The control's own read-only switch; a read-only field or dataset makes
  // the edit read-only as well.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  TFieldDataLink* DataLink() const { return FDataLink.get(); }

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Change() override;
  void DoEnter() override;
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 private:
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void ActiveChange(TObject* Sender);
  void UpdateReadOnly();
  void WMChar(TWMKey& Message);
  void WMPasteCut(TMessage& Message);
  void CMGetDataLink(TMessage& Message);

  std::unique_ptr<TFieldDataLink> FDataLink;
  bool FReadOnly = false;
  bool FFocused = false;
  bool FSetting = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_CHAR, TWMKey, WMChar)
    VCL_MESSAGE_HANDLER(WM_PASTE, TMessage, WMPasteCut)
    VCL_MESSAGE_HANDLER(WM_CUT, TMessage, WMPasteCut)
    VCL_MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
  END_MESSAGE_MAP(TCustomMaskEdit)
};

// ---------------------------------------------------------------------------
// A label showing the field's display text.
class TDBText : public TCustomLabel {
  QUILLA_CLASS(TDBText, TCustomLabel)
 public:
  explicit TDBText(TComponent* AOwner);
  ~TDBText() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TField* Field() const { return FDataLink->Field(); }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void DataChange(TObject* Sender);
  void CMGetDataLink(TMessage& Message);
  std::unique_ptr<TFieldDataLink> FDataLink;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
  END_MESSAGE_MAP(TCustomLabel)
};

// ---------------------------------------------------------------------------
class TDBMemo : public TCustomMemo {
  QUILLA_CLASS(TDBMemo, TCustomMemo)
 public:
  explicit TDBMemo(TComponent* AOwner);
  ~TDBMemo() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TField* Field() const { return FDataLink->Field(); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Change() override;
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void UpdateReadOnly();
  void WMChar(TWMKey& Message);
  void WMPasteCut(TMessage& Message);
  void CMGetDataLink(TMessage& Message);
  std::unique_ptr<TFieldDataLink> FDataLink;
  bool FReadOnly = false;
  bool FSetting = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_CHAR, TWMKey, WMChar)
    VCL_MESSAGE_HANDLER(WM_PASTE, TMessage, WMPasteCut)
    VCL_MESSAGE_HANDLER(WM_CUT, TMessage, WMPasteCut)
    VCL_MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
  END_MESSAGE_MAP(TCustomMemo)
};

// ---------------------------------------------------------------------------
// Checked when the field holds one of ValueChecked ("True" by default; a
// ";"-separated list is allowed), unchecked for ValueUnchecked, grayed for
// a null or another value. Boolean fields are read and written as booleans.
class TDBCheckBox : public TCustomCheckBox {
  QUILLA_CLASS(TDBCheckBox, TCustomCheckBox)
 public:
  explicit TDBCheckBox(TComponent* AOwner);
  ~TDBCheckBox() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TField* Field() const { return FDataLink->Field(); }
  bool ReadOnly() const { return FDataLink->ReadOnly(); }
  void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  String ValueChecked() const { return FValueChecked; }
  void SetValueChecked(const String& Value);
  String ValueUnchecked() const { return FValueUnchecked; }
  void SetValueUnchecked(const String& Value);

 protected:
  void Toggle() override;
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void CMGetDataLink(TMessage& Message);
  TCheckBoxState FieldState();
  std::unique_ptr<TFieldDataLink> FDataLink;
  String FValueChecked = "True";
  String FValueUnchecked = "False";

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
  END_MESSAGE_MAP(TCustomCheckBox)
};

// ---------------------------------------------------------------------------
// A combo box whose text is the field's text; with csDropDownList the field's
// value selects the item of the same text.
class TDBComboBox : public TCustomComboBox {
  QUILLA_CLASS(TDBComboBox, TCustomComboBox)
 public:
  explicit TDBComboBox(TComponent* AOwner);
  ~TDBComboBox() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TField* Field() const { return FDataLink->Field(); }
  bool ReadOnly() const { return FDataLink->ReadOnly(); }
  void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }

 protected:
  void KeyPress(char& Key) override;
  void Change() override;
  void Select() override;
  void DoExit() override;
  void CreateWnd() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void CMGetDataLink(TMessage& Message);
  void ShowFieldText();
  bool EditKeepingChoice();
  std::unique_ptr<TFieldDataLink> FDataLink;
  bool FSetting = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
  END_MESSAGE_MAP(TCustomComboBox)
};

// ---------------------------------------------------------------------------
// A drop-down list of the ListField of the records of ListSource; choosing
// an item writes that record's KeyField into DataField.
class TDBLookupComboBox : public TCustomComboBox {
  QUILLA_CLASS(TDBLookupComboBox, TCustomComboBox)
 public:
  explicit TDBLookupComboBox(TComponent* AOwner);
  ~TDBLookupComboBox() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TField* Field() const { return FDataLink->Field(); }
  TDataSource* ListSource() const;
  void SetListSource(TDataSource* Value);
  String KeyField() const { return FKeyField; }
  void SetKeyField(const String& Value);
  String ListField() const { return FListField; }
  void SetListField(const String& Value);
  bool ReadOnly() const { return FDataLink->ReadOnly(); }
  void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  // The key of the item shown (Null when none).
  Variant KeyValue() const { return FKeyValue; }
  void SetKeyValue(const Variant& Value);
  // The list text of the item shown.
  String GetText() const override;
  // Re-reads the list from the list dataset.
  void RefreshList();

 protected:
  void Select() override;
  void CreateWnd() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TLookupListLink;
  void DataChange(TObject* Sender);
  void CMGetDataLink(TMessage& Message);
  void ShowKey();
  std::unique_ptr<TFieldDataLink> FDataLink;
  std::unique_ptr<TDataLink> FListLink;
  String FKeyField, FListField;
  std::vector<Variant> FKeys;
  std::vector<String> FTexts;
  Variant FKeyValue;
  bool FFilling = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
  END_MESSAGE_MAP(TCustomComboBox)
};

// ---------------------------------------------------------------------------
// Radio buttons for the values of a field: item i stands for Values[i] (or
// Items[i] when Values has no entry i).
class TDBRadioGroup : public TCustomRadioGroup {
  QUILLA_CLASS(TDBRadioGroup, TCustomRadioGroup)
 public:
  explicit TDBRadioGroup(TComponent* AOwner);
  ~TDBRadioGroup() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TField* Field() const { return FDataLink->Field(); }
  bool ReadOnly() const { return FDataLink->ReadOnly(); }
  void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  TStrings* Values() const { return FValues.get(); }
  void SetValues(TStrings* Value) { FValues->Assign(Value); }
  // The value of the checked item ("" when none).
  String Value() const;
  void SetValue(const String& Value);
  TNotifyEvent OnChange;

 protected:
  void Click() override;
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void CMGetDataLink(TMessage& Message);
  String ValueOf(int Index) const;
  std::unique_ptr<TFieldDataLink> FDataLink;
  std::unique_ptr<TStringList> FValues;
  bool FInSetValue = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
  END_MESSAGE_MAP(TCustomRadioGroup)
};

// ---------------------------------------------------------------------------
// Shows the picture kept in a blob field (a BMP or JPEG image).
class TDBImage : public TCustomControl {
  QUILLA_CLASS(TDBImage, TCustomControl)
 public:
  explicit TDBImage(TComponent* AOwner);
  ~TDBImage() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TField* Field() const { return FDataLink->Field(); }
  TPicture* Picture() const { return FPicture.get(); }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // Reads the field's picture again.
  void LoadPicture();

 protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void DataChange(TObject* Sender);
  void CMGetDataLink(TMessage& Message);
  std::unique_ptr<TFieldDataLink> FDataLink;
  std::unique_ptr<TPicture> FPicture;
  bool FStretch = false;
  bool FCenter = true;
  TBorderStyle FBorderStyle = bsSingle;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_GETDATALINK, TMessage, CMGetDataLink)
  END_MESSAGE_MAP(TCustomControl)
};

// ---------------------------------------------------------------------------
QUILLA_ENUM(TNavigateBtn, nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh)
using TButtonSet = Set<TNavigateBtn>;
using TNavClick = TClosure<void(TObject* Sender, TNavigateBtn Button)>;

// A row of buttons that move through and edit the dataset of DataSource.
class TDBNavigator : public TCustomControl {
  QUILLA_CLASS(TDBNavigator, TCustomControl)
 public:
  explicit TDBNavigator(TComponent* AOwner);
  ~TDBNavigator() override;
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  TButtonSet VisibleButtons() const { return FVisibleButtons; }
  void SetVisibleButtons(TButtonSet Value);
  // Asks before deleting a record.
  bool ConfirmDelete = true;
  // Runs the button's action as a click would (when the button is enabled).
  void BtnClick(TNavigateBtn Index);
  bool ButtonEnabled(TNavigateBtn Index) const;
  // The button under a client point, or -1.
  int ButtonAt(int X, int Y) const;
  TRect ButtonRect(TNavigateBtn Index) const;
  TNavClick BeforeAction;
  TNavClick OnClick;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TNavDataLink;
  void StateChanged();
  std::unique_ptr<TDataLink> FDataLink;
  TButtonSet FVisibleButtons{nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh};
};
