// Data-aware controls on TFieldDataLink.
#include "vcl/DBCtrls.h"

#include <algorithm>

#include "vcl/Dialogs.h"
#include "vcl/Jpeg.h"

// Ties edit, label, memo, check box, combo, radio group and image controls to one field each, and
// a row of buttons to a dataset. A field link calls DataChange to show the record's value and, in
// controls that are written back on exit, UpdateData to store it. A change by the person first
// goes through EditField, then Modify marks the link, and DoExit has UpdateRecord write the value.
// Entering edit mode shows the old value again, so a choice must be saved before or made after it.
// Other code finds a control's link by a message; the control keeps ownership.
TFieldDataLink* GetControlDataLink(TControl* Control) {
  if (!Control) return nullptr;
  return reinterpret_cast<TFieldDataLink*>(Control->Perform(CM_GETDATALINK, 0, 0));
}

namespace {

// Writes the control's value into the record as the focus leaves it; when the
// record refuses the value, the focus stays on the control and the error goes on.
void UpdateRecordOnExit(TFieldDataLink* Link, TWinControl* Control) {
  try {
    Link->UpdateRecord();
  } catch (...) {
    // The focus is taken back before the error goes on, so the person returns to the refused
    // value.
    if (Control->CanFocus()) Control->SetFocus();
    throw;
  }
}

// A control bound to a field gets the focus when the field's FocusControl
// asks for it.
bool FocusDataControl(TComponent* Control) {
  auto* wc = dynamic_cast<TWinControl*>(Control);
  if (!wc || !wc->CanFocus()) return false;
  wc->SetFocus();
  return true;
}

// The static object below installs the focus hook during program start, and leaves one that is
// already there in place.
struct InstallFocusProc {
  InstallFocusProc() {
    if (!DBFocusControlProc) DBFocusControlProc = &FocusDataControl;
  }
} installFocusProc;

// Runs in the controls' initializer lists; the constructor bodies then attach the events they
// need.
std::unique_ptr<TFieldDataLink> MakeLink(TComponent* Control) {
  auto link = std::make_unique<TFieldDataLink>();
  link->Control = Control;
  link->VisualControl = true;
  return link;
}

void LinkSource(TFieldDataLink* Link, TComponent* Control, TDataSource* Value) {
  if (Value == Link->DataSource()) return;
  // A control on a control grid's panel takes the grid's data source; a
  // data source being freed is let go, whichever goes first.
  bool going = !Value && Link->DataSource() && Link->DataSource()->ComponentState().Contains(csDestroying);
  // Setting the source the link already has returns above, so it is accepted even on a control
  // grid. Clearing is accepted there only while the old source is being destroyed.
  if (Link->DataSourceFixed && !going) DatabaseError("Operation not allowed in a DBCtrlGrid", Control);
  // The old source is released while the link still names it; after SetDataSource it could no
  // longer be reached from here.
  if (Link->DataSource()) Link->DataSource()->RemoveFreeNotification(Control);
  Link->SetDataSource(Value);
  if (Value) Value->FreeNotification(Control);
}

// Puts the record in edit mode for a change of the control's field; false
// when the field or the dataset cannot change (the record is left alone).
bool EditField(TFieldDataLink* Link) { return Link->CanModify() && Link->Edit(); }

// Typing that changes the text: printable characters, Backspace, Ctrl+V,
// Ctrl+X.
bool IsEditingKey(char Key) {
  // Where char is signed, a character such as 0xE9 is negative and would fail the test against 32
  // without this conversion. Ctrl+C, code 3, does not count, so copying never starts an edit.
  unsigned char c = static_cast<unsigned char>(Key);
  return c >= 32 || c == 8 || c == 22 || c == 24;
}

}  // namespace

// ===========================================================================
// TDBEdit

QUILLA_PUBLISHED(TDBEdit,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("AutoSelect", &Self::AutoSelect, &Self::SetAutoSelect).Default(true),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("CharCase", &Self::CharCase, &Self::SetCharCase).Default(ecNormal),
  Property("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0),
  Property("PasswordChar", &Self::PasswordChar, &Self::SetPasswordChar).Default(0),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("OnChange", &Self::OnChange))

TDBEdit::TDBEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner), FDataLink(MakeLink(this)) {
  FControlStyle.Include(csReplicatable);
  FDataLink->OnDataChange = TNotifyEvent(this, &TDBEdit::DataChange);
  FDataLink->OnEditingChange = TNotifyEvent(this, &TDBEdit::EditingChange);
  FDataLink->OnUpdateData = TNotifyEvent(this, &TDBEdit::UpdateData);
  FDataLink->OnActiveChange = TNotifyEvent(this, &TDBEdit::ActiveChange);
}

// reset() empties FDataLink before the link is deleted, a state the test in Notification allows
// for.
TDBEdit::~TDBEdit() { FDataLink.reset(); }

void TDBEdit::SetDataSource(TDataSource* Value) { LinkSource(FDataLink.get(), this, Value); }

void TDBEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMaskEdit::Notification(AComponent, Operation);
  // Works on the link itself and so bypasses the DataSourceFixed check in LinkSource: a source
  // that is going away has to be let go.
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
}

void TDBEdit::Loaded() {
  TCustomMaskEdit::Loaded();
  // Shows the value once more when the properties have been read, as they may arrive in any order.
  DataChange(this);
}

void TDBEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  FDataLink->SetReadOnly(Value);
  UpdateReadOnly();
}

void TDBEdit::UpdateReadOnly() {
  // Without a field the edit is a plain edit; with one, it follows the field.
  bool ro = FReadOnly || (FDataLink->Field() && !FDataLink->CanModify());
  // Calls the base method on purpose: TDBEdit::SetReadOnly would store the field's state in
  // FReadOnly and call back into this method.
  TCustomMaskEdit::SetReadOnly(ro);
}

void TDBEdit::ActiveChange(TObject*) { UpdateReadOnly(); }

void TDBEdit::DataChange(TObject*) {
  TField* f = FDataLink->Field();
  // Tells Change that the new text comes from the record. Without it, merely showing a value would
  // mark the link as modified.
  FSetting = true;
  try {
    if (f) {
      if (f->EditMask != EditMask()) SetEditMask(f->EditMask);
      // Only a MaxLength of 0 is replaced: a string field of size 20 then limits typing to 20,
      // while a limit that is already set stays.
      if (dynamic_cast<TStringField*>(f) && f->Size() > 0 && MaxLength() == 0) SetMaxLength(f->Size());
      // The field's display format while the edit is not being typed in.
      SetText(FFocused && FDataLink->CanModify() ? f->Text() : f->DisplayText());
    } else {
      // In the designer an edit without a field shows its own name.
      SetText(ComponentState().Contains(csDesigning) ? Name() : String());
    }
  } catch (...) {
    FSetting = false;
    throw;
  }
  FSetting = false;
  UpdateReadOnly();
}

void TDBEdit::EditingChange(TObject*) { UpdateReadOnly(); }

void TDBEdit::UpdateData(TObject*) {
  TField* f = FDataLink->Field();
  if (!f) return;
  // Comes before the field is touched, so an error raised here leaves the field's value as it was.
  ValidateEdit();
  f->SetText(Text());
}

void TDBEdit::Change() {
  // Only a change that did not come from DataChange marks the link, which is what makes
  // UpdateRecord worth running on exit.
  if (!FSetting) FDataLink->Modify();
  TCustomMaskEdit::Change();
}

void TDBEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomMaskEdit::KeyDown(Key, Shift);
  // These keys change the text without producing a character, so KeyPress does not see them.
  // Setting Key to 0 drops the key when the record cannot be edited.
  if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) {
    if (FDataLink->Field() && !EditField(FDataLink.get())) Key = 0;
  }
}

void TDBEdit::KeyPress(char& Key) {
  // The base runs first and may set Key to 0; the tests below then let it pass without starting an
  // edit.
  TCustomMaskEdit::KeyPress(Key);
  TField* f = FDataLink->Field();
  unsigned char c = static_cast<unsigned char>(Key);
  // Control characters are left out of the field's test, or Backspace could be refused by a
  // numeric field.
  if (c >= 32 && f && !f->IsValidChar(c)) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  // Escape gives up the typed text: Reset shows the record's value again, and the key goes no
  // further.
  if (Key == 27) {
    FDataLink->Reset();
    SelectAll();
    Key = 0;
    return;
  }
  // EditField comes last in the condition because it has an effect: the record enters edit mode
  // only for a key that changes the text of a bound edit.
  if (Key != 0 && IsEditingKey(Key) && f && !EditField(FDataLink.get())) Key = 0;
}

void TDBEdit::WMChar(TWMKey& Message) {
  // Characters beyond ASCII skip KeyPress; a numeric field still refuses them.
  TField* f = FDataLink->Field();
  if (Message.CharCode >= 0x80 && f) {
    if (!f->IsValidChar(static_cast<char32_t>(Message.CharCode)) || !EditField(FDataLink.get())) {
      MessageBeep(0);
      return;
    }
  }
  // Dispatch takes the general message form, so the key message is repacked and its result copied
  // back.
  TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
  TCustomMaskEdit::Dispatch(m);
  Message.Result = m.Result;
}

void TDBEdit::WMPasteCut(TMessage& Message) {
  // Returning before Dispatch keeps the native edit from pasting or cutting. Without a field the
  // message passes as in a plain edit.
  if (FDataLink->Field() && !EditField(FDataLink.get())) return;
  TCustomMaskEdit::Dispatch(Message);
}

void TDBEdit::DoEnter() {
  // Set before DataChange, which chooses by this flag between the plain text for editing and the
  // formatted text. A number shown as 1,234.50 might be edited as 1234.5.
  FFocused = true;
  if (FDataLink->Field() && FDataLink->CanModify()) DataChange(this);
  TCustomMaskEdit::DoEnter();
}

void TDBEdit::DoExit() {
  try {
    // On an error the focus returns and FFocused stays true, so the refused text is not replaced
    // by the formatted value.
    FDataLink->UpdateRecord();
  } catch (...) {
    SelectAll();
    if (CanFocus()) SetFocus();
    throw;
  }
  FFocused = false;
  // With FFocused now false, this brings the display format back.
  if (FDataLink->Field()) DataChange(this);
  TCustomMaskEdit::DoExit();
}

// The pointer travels in the message result and is cast back in GetControlDataLink; both sides
// must use the same type.
void TDBEdit::CMGetDataLink(TMessage& Message) { Message.Result = reinterpret_cast<LRESULT>(FDataLink.get()); }

// ===========================================================================
// TDBText

QUILLA_PUBLISHED(TDBText,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taLeftJustify),
  Property("Transparent", &Self::Transparent, &Self::SetTransparent).Default(false),
  Property("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false))

TDBText::TDBText(TComponent* AOwner) : TCustomLabel(AOwner), FDataLink(MakeLink(this)) {
  FControlStyle.Include(csReplicatable);
  // The label keeps its size when records with longer or shorter text are shown.
  SetAutoSize(false);
  // An ampersand in the data appears as it is, instead of underlining the next letter.
  SetShowAccelChar(false);
  // The label only shows, so it needs neither the editing nor the update event.
  FDataLink->OnDataChange = TNotifyEvent(this, &TDBText::DataChange);
}

TDBText::~TDBText() { FDataLink.reset(); }

void TDBText::SetDataSource(TDataSource* Value) { LinkSource(FDataLink.get(), this, Value); }

void TDBText::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomLabel::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
}

void TDBText::DataChange(TObject*) {
  TField* f = FDataLink->Field();
  SetCaption(f ? f->DisplayText() : String());
}

void TDBText::CMGetDataLink(TMessage& Message) { Message.Result = reinterpret_cast<LRESULT>(FDataLink.get()); }

// ===========================================================================
// TDBMemo

QUILLA_PUBLISHED(TDBMemo,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("ScrollBars", &Self::ScrollBars, &Self::SetScrollBars).Default(ssNone),
  Property("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(true),
  Property("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("OnChange", &Self::OnChange))

TDBMemo::TDBMemo(TComponent* AOwner) : TCustomMemo(AOwner), FDataLink(MakeLink(this)) {
  FDataLink->OnDataChange = TNotifyEvent(this, &TDBMemo::DataChange);
  FDataLink->OnEditingChange = TNotifyEvent(this, &TDBMemo::EditingChange);
  FDataLink->OnUpdateData = TNotifyEvent(this, &TDBMemo::UpdateData);
}

TDBMemo::~TDBMemo() { FDataLink.reset(); }

void TDBMemo::SetDataSource(TDataSource* Value) { LinkSource(FDataLink.get(), this, Value); }

void TDBMemo::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMemo::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
}

void TDBMemo::SetReadOnly(bool Value) {
  FReadOnly = Value;
  FDataLink->SetReadOnly(Value);
  UpdateReadOnly();
}

void TDBMemo::UpdateReadOnly() {
  // As in TDBEdit, the base method is called so that FReadOnly keeps the value set by the program.
  TCustomMemo::SetReadOnly(FReadOnly || (FDataLink->Field() && !FDataLink->CanModify()));
}

void TDBMemo::DataChange(TObject*) {
  TField* f = FDataLink->Field();
  // Keeps Change from taking the record's text for typing.
  FSetting = true;
  SetText(f ? f->AsString() : String());
  FSetting = false;
  UpdateReadOnly();
}

void TDBMemo::EditingChange(TObject*) { UpdateReadOnly(); }

void TDBMemo::UpdateData(TObject*) {
  if (TField* f = FDataLink->Field()) f->SetAsString(Text());
}

void TDBMemo::Change() {
  if (!FSetting) FDataLink->Modify();
  TCustomMemo::Change();
}

// Delete, Shift+Delete and Shift+Insert change the text without a
// character: they too put the record in edit first, or are dropped.
void TDBMemo::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomMemo::KeyDown(Key, Shift);
  // Tested after the base handler, so a key it has set to 0 is not treated as an edit.
  if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) {
    if (FDataLink->Field() && !EditField(FDataLink.get())) Key = 0;
  }
}

void TDBMemo::KeyPress(char& Key) {
  TCustomMemo::KeyPress(Key);
  // Escape returns to the record's text, here without selecting it.
  if (Key == 27) {
    FDataLink->Reset();
    Key = 0;
    return;
  }
  // Enter and Ctrl+Enter, codes 13 and 10, count as editing here because they break lines in a
  // memo; IsEditingKey alone would let them pass without starting an edit.
  if (Key != 0 && (IsEditingKey(Key) || Key == 13 || Key == 10) && FDataLink->Field() && !EditField(FDataLink.get()))
    Key = 0;
}

void TDBMemo::WMChar(TWMKey& Message) {
  // Characters from 0x80 up are handled here, with no test by the field as in TDBEdit; they only
  // need the record to be editable.
  if (Message.CharCode >= 0x80 && FDataLink->Field() && !EditField(FDataLink.get())) return;
  TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
  TCustomMemo::Dispatch(m);
  Message.Result = m.Result;
}

void TDBMemo::WMPasteCut(TMessage& Message) {
  if (FDataLink->Field() && !EditField(FDataLink.get())) return;
  TCustomMemo::Dispatch(Message);
}

void TDBMemo::DoExit() {
  // If the record refuses the text, the exception leaves from here and the base DoExit does not
  // run.
  UpdateRecordOnExit(FDataLink.get(), this);
  TCustomMemo::DoExit();
}

void TDBMemo::CMGetDataLink(TMessage& Message) { Message.Result = reinterpret_cast<LRESULT>(FDataLink.get()); }

// ===========================================================================
// TDBCheckBox

QUILLA_PUBLISHED(TDBCheckBox,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("ValueChecked", &Self::ValueChecked, &Self::SetValueChecked),
  Property("ValueUnchecked", &Self::ValueUnchecked, &Self::SetValueUnchecked),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taRightJustify),
  Property("AllowGrayed", &Self::AllowGrayed, &Self::SetAllowGrayed).Default(false),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true))

namespace {

// True when Text is one of the ";"-separated values of List (case ignored).
bool InValueList(const String& Text, const String& List) {
  // With the list "Yes;Y", the text "y" matches the second value.
  for (const String& v : SplitFieldNames(List))
    if (SameText(v, Text)) return true;
  return false;
}

String FirstOfList(const String& List) {
  auto items = SplitFieldNames(List);
  // An empty list gives an empty string, which UpdateData stores as null.
  return items.empty() ? String() : items.front();
}

}  // namespace

TDBCheckBox::TDBCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner), FDataLink(MakeLink(this)) {
  FControlStyle.Include(csReplicatable);
  SetState(cbUnchecked);
  FDataLink->OnDataChange = TNotifyEvent(this, &TDBCheckBox::DataChange);
  FDataLink->OnUpdateData = TNotifyEvent(this, &TDBCheckBox::UpdateData);
}

TDBCheckBox::~TDBCheckBox() { FDataLink.reset(); }

void TDBCheckBox::SetDataSource(TDataSource* Value) { LinkSource(FDataLink.get(), this, Value); }

void TDBCheckBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomCheckBox::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
}

void TDBCheckBox::SetValueChecked(const String& Value) {
  // The lists decide how the field's value is read, so the box is worked out again at once.
  FValueChecked = Value;
  DataChange(this);
}

void TDBCheckBox::SetValueUnchecked(const String& Value) {
  FValueUnchecked = Value;
  DataChange(this);
}

// No field or a null value gives the grayed state. A boolean field is decided by AsBoolean alone;
// for other types the text is looked up in the two lists, and text found in neither is grayed too.
TCheckBoxState TDBCheckBox::FieldState() {
  TField* f = FDataLink->Field();
  if (!f || f->IsNull()) return cbGrayed;
  if (f->DataType() == ftBoolean) {
    // A boolean field reads through the lists when they name other words.
    bool b = f->AsBoolean();
    return b ? cbChecked : cbUnchecked;
  }
  String text = f->Text();
  // Tried first, so a value named in both lists counts as checked.
  if (InValueList(text, FValueChecked)) return cbChecked;
  if (InValueList(text, FValueUnchecked)) return cbUnchecked;
  return cbGrayed;
}

void TDBCheckBox::DataChange(TObject*) {
  // The old setting is saved and put back instead of being cleared, so a caller that had already
  // disabled clicks keeps them disabled.
  bool saved = ClicksDisabled;
  ClicksDisabled = true;
  // Without a field the box is unchecked; FieldState would answer grayed.
  SetState(FDataLink->Field() ? FieldState() : cbUnchecked);
  ClicksDisabled = saved;
}

void TDBCheckBox::Toggle() {
  // Edit mode must come before the base toggles: entering it shows the field's value again through
  // DataChange, which would undo a toggle already made.
  if (FDataLink->Field() && !EditField(FDataLink.get())) return;
  TCustomCheckBox::Toggle();
  FDataLink->Modify();
}

void TDBCheckBox::UpdateData(TObject*) {
  TField* f = FDataLink->Field();
  if (!f) return;
  // Grayed is stored as null, the counterpart of FieldState reading null as grayed.
  if (State() == cbGrayed) {
    f->Clear();
  } else if (f->DataType() == ftBoolean) {
    f->SetAsBoolean(Checked());
  } else {
    // Reading accepts every value of the list but writing uses the first: "Yes;Y" stores "Yes".
    String v = FirstOfList(Checked() ? FValueChecked : FValueUnchecked);
    if (v.empty()) f->Clear();
    else f->SetText(v);
  }
}

void TDBCheckBox::DoExit() {
  UpdateRecordOnExit(FDataLink.get(), this);
  TCustomCheckBox::DoExit();
}

void TDBCheckBox::CMGetDataLink(TMessage& Message) { Message.Result = reinterpret_cast<LRESULT>(FDataLink.get()); }

// ===========================================================================
// TDBComboBox

QUILLA_PUBLISHED(TDBComboBox,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("Style", &Self::Style, &Self::SetStyle).Default(csDropDown),
  Property("Items", &Self::Items, &Self::SetItems),
  Property("DropDownCount", &Self::DropDownCount, &Self::SetDropDownCount).Default(8),
  Property("Sorted", &Self::Sorted, &Self::SetSorted).Default(false),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("OnChange", &Self::OnChange))

TDBComboBox::TDBComboBox(TComponent* AOwner) : TCustomComboBox(AOwner), FDataLink(MakeLink(this)) {
  FControlStyle.Include(csReplicatable);
  FDataLink->OnDataChange = TNotifyEvent(this, &TDBComboBox::DataChange);
  FDataLink->OnUpdateData = TNotifyEvent(this, &TDBComboBox::UpdateData);
}

TDBComboBox::~TDBComboBox() { FDataLink.reset(); }

void TDBComboBox::SetDataSource(TDataSource* Value) { LinkSource(FDataLink.get(), this, Value); }

void TDBComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomComboBox::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
}

void TDBComboBox::CreateWnd() {
  TCustomComboBox::CreateWnd();
  // The new window has to be given the field's value again.
  ShowFieldText();
}

void TDBComboBox::ShowFieldText() {
  TField* f = FDataLink ? FDataLink->Field() : nullptr;
  if (!f) return;
  FSetting = true;
  String text = f->Text();
  // A drop-down list can only show one of its items: text that is not among them gives index -1
  // and no selection.
  if (Style() == csDropDownList) SetItemIndex(Items()->IndexOf(text));
  else SetText(text);
  FSetting = false;
}

void TDBComboBox::DataChange(TObject*) {
  // FSetting is not needed in the two branches without a field, since Change and Select test for
  // the field before they start an edit.
  if (FDataLink->Field()) ShowFieldText();
  else if (Style() == csDropDownList) SetItemIndex(-1);
  else SetText("");
}

void TDBComboBox::UpdateData(TObject*) {
  TField* f = FDataLink->Field();
  if (!f) return;
  if (Style() == csDropDownList) {
    int i = ItemIndex();
    // No selected item writes an empty text.
    f->SetText(i >= 0 ? Items()->Strings(i) : String());
  } else {
    f->SetText(Text());
  }
}

bool TDBComboBox::EditKeepingChoice() {
  // Going into edit mode tells the controls the record changed, which would
  // show the field's old value again: the person's choice is put back.
  // The caret goes back where it was too: a character committed by an
  // input method or a paste starts the edit after it is in the text, and
  // the next one typed goes after it, not at the start.
  int index = ItemIndex();
  String text = Text();
  DWORD selStart = 0, selEnd = 0;
  // A drop-down list has no edit part and so no caret, and without a window there is nothing to
  // ask.
  const bool keepsCaret = Style() != csDropDownList && HandleAllocated();
  if (keepsCaret)
    SendMessage(Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
  // A refused edit shows the field's value again, and the false result stops Change and Select
  // before the base raises its events.
  if (!EditField(FDataLink.get())) {
    ShowFieldText();
    return false;
  }
  // Putting the choice back must not count as another change, or Change would come back into this
  // method.
  FSetting = true;
  if (Style() == csDropDownList) SetItemIndex(index);
  else if (Text() != text) SetText(text);
  // The message carries both ends of the selection packed in one parameter, 16 bits each.
  if (keepsCaret)
    SendMessage(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(selStart), static_cast<WORD>(selEnd)));
  FSetting = false;
  // Marks the link only now that the control shows the new choice again, so a later UpdateRecord
  // writes that and not the old value.
  FDataLink->Modify();
  return true;
}

void TDBComboBox::Change() {
  // The record enters edit mode before the base reports the change, so handlers find the dataset
  // already editing; if it refuses, they are not called.
  if (!FSetting && FDataLink->Field() && !EditKeepingChoice()) return;
  TCustomComboBox::Change();
}

void TDBComboBox::Select() {
  if (!FSetting && FDataLink->Field() && !EditKeepingChoice()) return;
  TCustomComboBox::Select();
}

void TDBComboBox::KeyPress(char& Key) {
  TCustomComboBox::KeyPress(Key);
  TField* f = FDataLink->Field();
  unsigned char c = static_cast<unsigned char>(Key);
  // Refuses a character the field cannot hold before any attempt to edit the record.
  if (c >= 32 && f && !f->IsValidChar(c)) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  // Escape drops the change and shows the field's value, selected.
  if (Key == 27) {
    FDataLink->Reset();
    SelectAll();
    Key = 0;
    return;
  }
  if (Key != 0 && IsEditingKey(Key) && f && !EditField(FDataLink.get())) Key = 0;
}

void TDBComboBox::DoExit() {
  UpdateRecordOnExit(FDataLink.get(), this);
  TCustomComboBox::DoExit();
}

void TDBComboBox::CMGetDataLink(TMessage& Message) { Message.Result = reinterpret_cast<LRESULT>(FDataLink.get()); }

// ===========================================================================
// TDBLookupComboBox

// Follows the list dataset: opening, closing and changes fill the list again.
class TLookupListLink : public TDataLink {
 public:
  explicit TLookupListLink(TDBLookupComboBox* Owner) : FOwner(Owner) {}

 protected:
  void ActiveChanged() override { FOwner->RefreshList(); }
  void DataSetChanged() override {
    // Moving through the list dataset while filling must not refill it.
    if (!FOwner->FFilling) FOwner->RefreshList();
  }
  // Moving to another row of the list dataset changes no row, so the list is kept.
  void DataSetScrolled(int) override {}
  void LayoutChanged() override { FOwner->RefreshList(); }

 private:
  TDBLookupComboBox* FOwner;
};

QUILLA_PUBLISHED(TDBLookupComboBox,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("ListSource", &Self::ListSource, &Self::SetListSource),
  Property("KeyField", &Self::KeyField, &Self::SetKeyField),
  Property("ListField", &Self::ListField, &Self::SetListField),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("DropDownCount", &Self::DropDownCount, &Self::SetDropDownCount).Default(8),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true))

TDBLookupComboBox::TDBLookupComboBox(TComponent* AOwner)
    : TCustomComboBox(AOwner), FDataLink(MakeLink(this)), FListLink(std::make_unique<TLookupListLink>(this)) {
  // Nothing can be typed in this style, so the chosen index always stands for an entry of FKeys.
  SetStyle(csDropDownList);
  // No OnUpdateData is attached, as Select writes the key into the field itself.
  FDataLink->OnDataChange = TNotifyEvent(this, &TDBLookupComboBox::DataChange);
}

TDBLookupComboBox::~TDBLookupComboBox() {
  // The list link points back to this control; RefreshList returns at once when FListLink is
  // empty.
  FListLink.reset();
  FDataLink.reset();
}

void TDBLookupComboBox::SetDataSource(TDataSource* Value) { LinkSource(FDataLink.get(), this, Value); }

TDataSource* TDBLookupComboBox::ListSource() const { return FListLink->DataSource(); }

void TDBLookupComboBox::SetListSource(TDataSource* Value) {
  if (Value == ListSource()) return;
  if (ListSource()) ListSource()->RemoveFreeNotification(this);
  FListLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  RefreshList();
}

void TDBLookupComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomComboBox::Notification(AComponent, Operation);
  // Both tests below run, since one data source may serve as both the data and the list source.
  if (Operation != opRemove) return;
  if (FDataLink && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
  if (FListLink && AComponent == FListLink->DataSource()) {
    FListLink->SetDataSource(nullptr);
    RefreshList();
  }
}

void TDBLookupComboBox::SetKeyField(const String& Value) {
  FKeyField = Value;
  RefreshList();
}

void TDBLookupComboBox::SetListField(const String& Value) {
  FListField = Value;
  RefreshList();
}

void TDBLookupComboBox::RefreshList() {
  // FKeys, FTexts and Items must match index for index, so a nested call may not rebuild them half
  // way. This also covers calls made while no list link exists.
  if (FFilling || !FListLink) return;
  FKeys.clear();
  FTexts.clear();
  TDataSet* ds = FListLink->Active() ? FListLink->DataSet() : nullptr;
  TField* key = ds && !FKeyField.empty() ? ds->FindField(FKeyField) : nullptr;
  // The first name of ListField supplies the text, so "Name;City" shows Name. Without a ListField
  // the key itself is shown.
  String listName = FListField.empty() ? FKeyField : FirstOfList(FListField);
  TField* text = ds && !listName.empty() ? ds->FindField(listName) : nullptr;
  if (key && text) {
    FFilling = true;
    // Filling walks the whole dataset, which other controls may be showing. The bookmark brings
    // the cursor back, and DisableControls keeps those controls from following each step.
    TBookmark mark = ds->GetBookmark();
    ds->DisableControls();
    try {
      for (ds->First(); !ds->Eof(); ds->Next()) {
        FKeys.push_back(key->Value());
        FTexts.push_back(text->DisplayText());
      }
      ds->GotoBookmark(mark);
    } catch (...) {
      // EnableControls has to match the DisableControls above on this path too, or the dataset's
      // controls would stay silent; FFilling would otherwise block every later refresh.
      ds->EnableControls();
      FFilling = false;
      throw;
    }
    // FFilling is still set here, so a change notice sent by EnableControls does not start another
    // fill.
    ds->EnableControls();
    FFilling = false;
  }
  Items()->BeginUpdate();
  // Runs even when the dataset is closed or a field was not found; the list is then left empty.
  Items()->Clear();
  for (const String& t : FTexts) Items()->Add(t);
  Items()->EndUpdate();
  // Clearing the items lost the selection, so it is found again from FKeyValue.
  ShowKey();
}

void TDBLookupComboBox::CreateWnd() {
  TCustomComboBox::CreateWnd();
  ShowKey();
}

void TDBLookupComboBox::ShowKey() {
  int index = -1;
  // A null key selects nothing, even if the list has a row with a null key. Among equal keys the
  // first row wins.
  if (!FKeyValue.IsNull())
    for (std::size_t i = 0; i < FKeys.size(); ++i)
      if (VarCompareValue(FKeys[i], FKeyValue) == 0) {
        index = static_cast<int>(i);
        break;
      }
  // Avoids setting an index the control already has.
  if (index != ItemIndex()) SetItemIndex(index);
}

void TDBLookupComboBox::SetKeyValue(const Variant& Value) {
  FKeyValue = Value;
  ShowKey();
}

// Looks the text up from the key instead of asking the native control. A key that is not in the
// list gives an empty string, although FKeyValue keeps it.
String TDBLookupComboBox::GetText() const {
  for (std::size_t i = 0; i < FKeys.size(); ++i)
    if (!FKeyValue.IsNull() && VarCompareValue(FKeys[i], FKeyValue) == 0) return FTexts[i];
  return String();
}

void TDBLookupComboBox::DataChange(TObject*) {
  TField* f = FDataLink->Field();
  // Without a field the key becomes null and the selection is cleared.
  SetKeyValue(f ? f->Value() : Null());
}

void TDBLookupComboBox::Select() {
  // Read before EditField, because entering edit mode may call DataChange and select the old key
  // again.
  int i = ItemIndex();
  // Guards the FKeys lookups below, also against -1 for no selection.
  if (i < 0 || i >= static_cast<int>(FKeys.size())) return;
  TField* f = FDataLink->Field();
  if (f) {
    // The chosen key goes into the field at once.
    if (!EditField(FDataLink.get())) {
      // The edit was refused: FKeyValue has not taken the new key, so ShowKey returns the list to
      // the old one.
      ShowKey();
      return;
    }
    FKeyValue = FKeys[static_cast<std::size_t>(i)];
    f->SetValue(FKeyValue);
  } else {
    // Without a field the control still works as a plain chooser and remembers the key.
    FKeyValue = FKeys[static_cast<std::size_t>(i)];
  }
  TCustomComboBox::Select();
}

void TDBLookupComboBox::CMGetDataLink(TMessage& Message) {
  Message.Result = reinterpret_cast<LRESULT>(FDataLink.get());
}

// ===========================================================================
// TDBRadioGroup

QUILLA_PUBLISHED(TDBRadioGroup,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("Columns", &Self::Columns, &Self::SetColumns).Default(1),
  Property("Items", &Self::Items, &Self::SetItems),
  Property("Values", &Self::Values, &Self::SetValues),
  Property("OnChange", &Self::OnChange))

TDBRadioGroup::TDBRadioGroup(TComponent* AOwner)
    : TCustomRadioGroup(AOwner), FDataLink(MakeLink(this)), FValues(std::make_unique<TStringList>()) {
  FDataLink->OnDataChange = TNotifyEvent(this, &TDBRadioGroup::DataChange);
  FDataLink->OnUpdateData = TNotifyEvent(this, &TDBRadioGroup::UpdateData);
}

TDBRadioGroup::~TDBRadioGroup() { FDataLink.reset(); }

void TDBRadioGroup::SetDataSource(TDataSource* Value) { LinkSource(FDataLink.get(), this, Value); }

void TDBRadioGroup::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomRadioGroup::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
}

// Values come first and the caption stands in where there is none: with items A, B, C and values
// 1, 2, the indexes 0, 1, 2 give 1, 2 and C. A negative index gives an empty string.
String TDBRadioGroup::ValueOf(int Index) const {
  if (Index < 0) return String();
  if (Index < FValues->Count()) return FValues->Strings(Index);
  if (Index < Items()->Count()) return Items()->Strings(Index);
  return String();
}

String TDBRadioGroup::Value() const { return ValueOf(ItemIndex()); }

void TDBRadioGroup::SetValue(const String& Value) {
  int index = -1;
  // The first item with this value wins; when none has it, index stays -1 and no button is
  // selected.
  for (int i = 0; i < Items()->Count(); ++i)
    if (ValueOf(i) == Value) {
      index = i;
      break;
    }
  // Click tests this flag, so showing a value does not put the record in edit mode.
  FInSetValue = true;
  SetItemIndex(index);
  FInSetValue = false;
}

void TDBRadioGroup::DataChange(TObject*) {
  TField* f = FDataLink->Field();
  SetValue(f ? f->Text() : String());
}

void TDBRadioGroup::UpdateData(TObject*) {
  TField* f = FDataLink->Field();
  if (!f) return;
  String v = Value();
  // No choice is stored as null and not as an empty text.
  if (v.empty()) f->Clear();
  else f->SetText(v);
}

void TDBRadioGroup::Click() {
  if (!FInSetValue && FDataLink->Field()) {
    // Remembered before EditField, as entering edit mode selects the field's old value.
    int chosen = ItemIndex();
    if (!EditField(FDataLink.get())) {
      // The dataset cannot change: back to the field's value.
      DataChange(this);
      return;
    }
    // Going into edit mode showed the field's old value again.
    FInSetValue = true;
    // The person's choice must be back in place before Modify, since UpdateData reads it from
    // ItemIndex.
    SetItemIndex(chosen);
    FInSetValue = false;
    FDataLink->Modify();
    // Called only for a choice made with a field bound; the base Click below runs without a field
    // too.
    OnChange(this);
  }
  TCustomRadioGroup::Click();
}

void TDBRadioGroup::DoExit() {
  UpdateRecordOnExit(FDataLink.get(), this);
  TCustomRadioGroup::DoExit();
}

void TDBRadioGroup::CMGetDataLink(TMessage& Message) { Message.Result = reinterpret_cast<LRESULT>(FDataLink.get()); }

// ===========================================================================
// TDBImage

QUILLA_PUBLISHED(TDBImage,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("Stretch", &Self::Stretch, &Self::SetStretch).Default(false),
  Property("Center", &Self::Center, &Self::SetCenter).Default(true),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle))

TDBImage::TDBImage(TComponent* AOwner)
    : TCustomControl(AOwner), FDataLink(MakeLink(this)), FPicture(std::make_unique<TPicture>()) {
  FControlStyle.Include(csReplicatable);
  FControlStyle.Include(csOpaque);
  SetBounds(0, 0, 105, 105);
  SetTabStop(true);
  // The picture is only shown, so no update event is attached.
  FDataLink->OnDataChange = TNotifyEvent(this, &TDBImage::DataChange);
}

TDBImage::~TDBImage() { FDataLink.reset(); }

void TDBImage::SetDataSource(TDataSource* Value) { LinkSource(FDataLink.get(), this, Value); }

void TDBImage::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
}

void TDBImage::SetStretch(bool Value) {
  FStretch = Value;
  Invalidate();
}

void TDBImage::SetCenter(bool Value) {
  FCenter = Value;
  Invalidate();
}

void TDBImage::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  Invalidate();
}

void TDBImage::LoadPicture() {
  // Cleared first, so a null value or a missing field leaves an empty image and not the previous
  // record's picture.
  FPicture->SetGraphic(nullptr);
  TField* f = FDataLink->Field();
  if (f && !f->IsNull()) {
    String data = f->AsString();
    TStringStream stream(data);
    try {
      // A JPEG stream begins with the bytes FF D8; all other data is tried as a bitmap. The size
      // test keeps the two index reads inside the data.
      if (data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0xFF &&
          static_cast<unsigned char>(data[1]) == 0xD8) {
        TJPEGImage jpeg;
        jpeg.LoadFromStream(&stream);
        FPicture->SetGraphic(&jpeg);
      } else {
        TBitmap bmp;
        bmp.LoadFromStream(&stream);
        FPicture->SetGraphic(&bmp);
      }
    } catch (const Exception&) {
      // Data that is not a picture shows as an empty image.
      FPicture->SetGraphic(nullptr);
    }
  }
  Invalidate();
}

void TDBImage::DataChange(TObject*) { LoadPicture(); }

void TDBImage::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  if (FBorderStyle == bsSingle) {
    c->Pen()->SetColor(clBtnShadow);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(r);
    // Keeps the picture off the one-pixel frame: 0,0 to 105,105 becomes 1,1 to 104,104.
    r = Rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  }
  TGraphic* g = FPicture->Graphic();
  if (!g || g->Empty()) return;
  if (FStretch) {
    c->StretchDraw(r, g);
  } else {
    int x = r.left, y = r.top;
    if (FCenter) {
      // Half of the spare width goes on the left: an inner width of 103 and a picture 43 wide give
      // 30, so x is 31. A picture 203 wide gives -50, which shows its middle part.
      x += (r.right - r.left - g->Width()) / 2;
      y += (r.bottom - r.top - g->Height()) / 2;
    }
    c->Draw(x, y, g);
  }
}

void TDBImage::CMGetDataLink(TMessage& Message) { Message.Result = reinterpret_cast<LRESULT>(FDataLink.get()); }

// ===========================================================================
// TDBNavigator

class TNavDataLink : public TDataLink {
 public:
  explicit TNavDataLink(TDBNavigator* Owner) : FOwner(Owner) {}

 protected:
  // Every event ends in a repaint, because the enabled state of the buttons is not stored but
  // worked out while painting.
  void ActiveChanged() override { FOwner->StateChanged(); }
  void EditingChanged() override { FOwner->StateChanged(); }
  void DataSetChanged() override { FOwner->StateChanged(); }
  void DataSetScrolled(int) override { FOwner->StateChanged(); }

 private:
  TDBNavigator* FOwner;
};

QUILLA_PUBLISHED(TDBNavigator,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("ConfirmDelete", &Self::ConfirmDelete).Default(true))

TDBNavigator::TDBNavigator(TComponent* AOwner) : TCustomControl(AOwner), FDataLink(std::make_unique<TNavDataLink>(this)) {
  SetBounds(0, 0, 241, 25);
  FControlStyle.Exclude(csAcceptsControls);
  FControlStyle.Include(csOpaque);
}

TDBNavigator::~TDBNavigator() { FDataLink.reset(); }

TDataSource* TDBNavigator::DataSource() const { return FDataLink->DataSource(); }

void TDBNavigator::SetDataSource(TDataSource* Value) {
  if (DataSource()) DataSource()->RemoveFreeNotification(this);
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  StateChanged();
}

void TDBNavigator::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
}

void TDBNavigator::SetVisibleButtons(TButtonSet Value) {
  // The widths depend on how many buttons are visible, so the whole control is painted again.
  FVisibleButtons = Value;
  Invalidate();
}

void TDBNavigator::StateChanged() { Invalidate(); }

// Used by both Paint and BtnClick, so a button that looks gray also does nothing. The Active test
// comes first because the dataset is used right after it.
bool TDBNavigator::ButtonEnabled(TNavigateBtn Index) const {
  if (!Enabled() || !FDataLink->Active()) return false;
  TDataSet* ds = FDataLink->DataSet();
  bool editing = FDataLink->Editing();
  bool canModify = ds->CanModify();
  switch (Index) {
    case nbFirst:
    case nbPrior: return !ds->Bof();
    case nbNext:
    case nbLast: return !ds->Eof();
    // Inserting stays possible during an edit, unlike nbEdit and nbRefresh.
    case nbInsert: return canModify;
    case nbDelete: return canModify && !ds->IsEmpty();
    case nbEdit: return canModify && !editing;
    case nbPost:
    case nbCancel: return editing;
    case nbRefresh: return !editing;
  }
  return false;
}

TRect TDBNavigator::ButtonRect(TNavigateBtn Index) const {
  int count = 0, pos = -1;
  // The loop relies on the button values being consecutive from nbFirst to nbRefresh, and their
  // order is the order on screen.
  for (int b = nbFirst; b <= nbRefresh; ++b) {
    if (!FVisibleButtons.Contains(static_cast<TNavigateBtn>(b))) continue;
    if (b == Index) pos = count;
    ++count;
  }
  // A hidden button gets an empty rectangle; a zero count would also break the division below.
  if (pos < 0 || count == 0) return Rect(0, 0, 0, 0);
  int w = Width() / count;
  // The last button takes the rounding remainder. At width 241 with ten buttons, w is 24 and the
  // last one runs from 216 to 241, which makes it 25 wide.
  return Rect(pos * w, 0, pos == count - 1 ? Width() : (pos + 1) * w, Height());
}

int TDBNavigator::ButtonAt(int X, int Y) const {
  for (int b = nbFirst; b <= nbRefresh; ++b) {
    auto btn = static_cast<TNavigateBtn>(b);
    if (!FVisibleButtons.Contains(btn)) continue;
    TRect r = ButtonRect(btn);
    // Right and bottom edges belong to the next area: with buttons 24 wide, x = 24 hits the second
    // one.
    if (X >= r.left && X < r.right && Y >= r.top && Y < r.bottom) return b;
  }
  return -1;
}

void TDBNavigator::BtnClick(TNavigateBtn Index) {
  // Tested here as well, since a click can land on a button that is painted gray.
  if (!ButtonEnabled(Index)) return;
  TDataSet* ds = FDataLink->DataSet();
  BeforeAction(this, Index);
  switch (Index) {
    case nbFirst: ds->First(); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbLast: ds->Last(); break;
    case nbInsert: ds->Insert(); break;
    case nbEdit: ds->Edit(); break;
    case nbPost: ds->Post(); break;
    case nbCancel: ds->Cancel(); break;
    case nbRefresh: ds->Refresh(); break;
    case nbDelete:
      // With ConfirmDelete off the question is skipped, and any answer other than OK keeps the
      // record.
      if (!ConfirmDelete || MessageDlg("Delete record?", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) == mrOk)
        ds->Delete();
      break;
  }
  // Also called after a declined delete, but not when the dataset call raises an exception.
  OnClick(this, Index);
}

void TDBNavigator::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  int b = ButtonAt(X, Y);
  if (b >= 0) BtnClick(static_cast<TNavigateBtn>(b));
}

void TDBNavigator::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(clBtnFace);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(ClientRect());
  for (int b = nbFirst; b <= nbRefresh; ++b) {
    auto btn = static_cast<TNavigateBtn>(b);
    if (!FVisibleButtons.Contains(btn)) continue;
    TRect r = ButtonRect(btn);
    // DrawEdge gets a copy, and the drawing inside the button is measured from r.
    RECT edge = r;
    DrawEdge(c->Handle(), &edge, EDGE_RAISED, BF_RECT);
    TColor ink = ButtonEnabled(btn) ? clBtnText : clGrayText;
    c->Pen()->SetColor(ink);
    c->Brush()->SetColor(ink);
    // s is half the height of the symbol: a button 25 high gives 5, and a very low one still gets
    // 2.
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, s = std::max(2, (r.bottom - r.top) / 5);
    // The upright side is at x and the tip lies s away in the direction dir. With cy = 12 and s =
    // 5, tri(10, 1) has the corners 10,7 and 10,17 and the tip 15,12.
    auto tri = [&](int x, int dir) {
      c->Polygon(std::vector<TPoint>{{x, cy - s}, {x, cy + s}, {x + dir * s, cy}});
    };
    switch (btn) {
      // With cx = 12 and s = 5 the bar covers 5 to 7, and the triangle runs from 14 back to its
      // tip at 9.
      case nbFirst: c->FillRect(Rect(cx - s - 2, cy - s, cx - s, cy + s + 1)); tri(cx + s / 2, -1); break;
      case nbPrior: tri(cx + s / 2, -1); break;
      case nbNext: tri(cx - s / 2, 1); break;
      case nbLast: tri(cx - s / 2, 1); c->FillRect(Rect(cx + s, cy - s, cx + s + 2, cy + s + 1)); break;
      case nbInsert:
        // FillRect leaves out the right and bottom edges, so the extra 1 makes the bar reach cx +
        // s.
        c->FillRect(Rect(cx - s, cy - 1, cx + s + 1, cy + 1));
        c->FillRect(Rect(cx - 1, cy - s, cx + 1, cy + s + 1));
        break;
      case nbDelete: c->FillRect(Rect(cx - s, cy - 1, cx + s + 1, cy + 1)); break;
      case nbEdit: c->FillRect(Rect(cx - s, cy + s - 1, cx + s + 1, cy + s + 1)); tri(cx - s, 1); break;
      case nbPost:
        c->MoveTo(cx - s, cy);
        c->LineTo(cx - 1, cy + s);
        // LineTo does not draw its end point, so the line aims one pixel further.
        c->LineTo(cx + s + 1, cy - s - 1);
        break;
      case nbCancel:
        c->MoveTo(cx - s, cy - s);
        c->LineTo(cx + s + 1, cy + s + 1);
        c->MoveTo(cx + s, cy - s);
        c->LineTo(cx - s - 1, cy + s + 1);
        break;
      case nbRefresh:
        // A clear brush leaves the circle as an outline; solid is set again for the fills that
        // follow.
        c->Brush()->SetStyle(bsClear);
        c->Ellipse(cx - s, cy - s, cx + s + 1, cy + s + 1);
        c->Brush()->SetStyle(bsSolid);
        break;
    }
  }
}
