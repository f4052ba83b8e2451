// TwwDBGrid: controls of the form embedded in cells (attached to the grid,
// placed over the current cell while it is painted, shown after the paint,
// hidden when the cell is left), the date-time picker of date columns, the
// keys and characters handed to them, and the text of rich-text cells.
#include "Wwdbgrid.h"

#include "wwDateTimePicker.h"
#include "wwriched.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/WinUser.h"

using namespace wwgrid;

namespace {

// Keys that type into a cell: Backspace, Space, Delete, digits, letters, the
// numeric pad and the punctuation keys.
bool IsTypingKey(WORD Key) {
  return Key == VK_BACK || Key == VK_SPACE || Key == VK_DELETE || (Key >= '0' && Key <= 111) || Key > 145;
}

// The rich-text bytes a partial load reads: the first two blocks.
constexpr std::size_t kPartialRichTextBytes = 2 * 4096;

}  // namespace

void TwwDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomDBGrid::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FRichEdit) FRichEdit = nullptr;
}

TwwDBCustomDateTimePicker* TwwDBGrid::CreateDateTimePicker() { return new TwwDBDateTimePicker(this); }

void TwwDBGrid::BindCellControl(TWinControl* Control, const String& FieldName, bool Attaching) {
  if (Attaching) Control->SetVisible(false);
  if (Control->Parent() != this) Control->SetParent(this);
  SetDataSourceProp(Control, DataSource());
  if (Attaching || !SameText(GetDataFieldProp(Control), FieldName)) SetDataFieldProp(Control, FieldName);
  Control->SetCtl3D(false);
  if (Attaching) Control->SetFont(Font());
  if (!ClassNameInherits(Control, "TwwDataInspector")) SetBorderStyleProp(Control, false);
  Control->FreeNotification(this);
}

void TwwDBGrid::AttachCellControls() {
  if (!FDataLink->DataSet() || ComponentState().Contains(csLoading) ||
      EditControlOptions.Contains(ecoDisableCustomControls))
    return;
  TStrings* list = ControlTypeList();
  for (int i = 0; i < list->Count(); ++i) {
    const std::vector<String> parts = SplitControlTypeEntry(list->Strings(i));
    if (parts.size() < 3 || !IsCustomControlType(parts[1])) continue;
    if (TWinControl* control = FindControlByName(parts[2])) BindCellControl(control, parts[0], true);
  }
  FCellControlsAttached = true;
}

void TwwDBGrid::AttachCellControl() {
  if (ComponentState().Contains(csDesigning) || Options().Contains(dgRowSelect) || !FDataLink->Active()) return;
  TField* field = SelectedField();
  if (!field) return;
  const int dc = SelectedIndex();
  TWinControl* control = nullptr;
  if (FindCellControl(dc, DataRowOf(Row()), control) && control != FDateTimePicker && CellControlActive()) {
    BindCellControl(control, field->FieldName, false);
    PlaceCellControl();
    return;
  }
  if (EditControlOptions.Contains(ecoDisableDateTimePicker) || !IsDateTimeField(field)) return;
  if (!FDateTimePicker) {
    TwwDBCustomDateTimePicker* created = CreateDateTimePicker();
    FDateTimePicker = created;
    created->FreeNotification(this);
    DoCreateDateTimePicker(created);
  }
  auto* picker = static_cast<TwwDBCustomDateTimePicker*>(FDateTimePicker);
  picker->SetReadOnly(field->ReadOnly || ColumnByIndex(dc)->ReadOnly());
  picker->SetVisible(false);
  BindCellControl(picker, field->FieldName, false);
  picker->HandleNeeded();
  picker->Perform(WM_SIZE, 0, 0);
}

bool TwwDBGrid::IsControlCell(int DataCol, int DataRow) {
  TField* field = FieldAt(DataCol);
  if (!field || DataRow < 0 || DataCol >= static_cast<int>(FColumnControls.size())) return false;
  const String& kind = FColumnControls[DataCol].Kind;
  if (SameText(kind, "Bitmap") || SameText(kind, "ImageIndex") || SameText(kind, "CheckBox")) return true;
  if (IsDateTimeField(field) && !EditControlOptions.Contains(ecoDisableDateTimePicker)) return true;
  // A custom kind stays in the cache only while its control exists.
  return IsCustomControlType(kind);
}

void TwwDBGrid::ShowCellControl() {
  const int dc = SelectedIndex(), dr = DataRowOf(Row());
  if (Focused() && !IsMemoCell(dc) && !IsControlCell(dc, dr) && Options().Contains(dgAlwaysShowEditor)) {
    // The in-place editor serves this cell.
    FCellControl = nullptr;
    return;
  }
  if (!FCellControl || !CellControlActive()) return;
  TWinControl* control = FCellControl;
  // A control left behind by a cell of another column stays hidden.
  TWinControl* own = nullptr;
  if (!FindCellControl(dc, dr, own) || own != control) return;
  if (!control->Visible()) {
    if (!FPlacedInPaint) control->SetLeft(Width() + 10);
    control->SetVisible(true);
    if (auto* edit = dynamic_cast<TCustomEdit*>(control)) edit->SetModified(false);
  }
  if (FPlacedInPaint && Options().Contains(dgAlwaysShowEditor)) {
    TCustomForm* form = GetParentForm(this);
    TWinControl* focused = FindControl(GetFocus());
    const bool focusInGrid = focused && (focused == this || ContainsControl(focused));
    if (form && Screen->ActiveCustomForm() == form && focusInGrid && !CellControlFocused() && control->CanFocus())
      control->SetFocus();
    control->Invalidate();
  }
}

void TwwDBGrid::HideCellControl() {
  if (!FCellControl || !FCellControl->Visible() || FCellControl->Parent() != this || FHidingControl) return;
  if (CellControlFocused()) {
    FCellControl->SetLeft(ClientWidth() + 10);
    if (CanFocus()) SetFocus();
    if (!Focused()) Abort();
  }
  FHidingControl = true;
  try {
    FCellControl->SetVisible(false);
  } catch (...) {
    FHidingControl = false;
    throw;
  }
  FHidingControl = false;
}

void TwwDBGrid::ColEnter() {
  AttachCellControl();
  TwwCustomDBGrid::ColEnter();
}

void TwwDBGrid::ColExit() {
  if (!ComponentState().Contains(csDesigning) && (Focused() || CellControlFocused())) HideCellControl();
  TwwCustomDBGrid::ColExit();
}

void TwwDBGrid::ColumnMoved(int FromIndex, int ToIndex) {
  HideCellControl();
  TwwCustomDBGrid::ColumnMoved(FromIndex, ToIndex);
}

void TwwDBGrid::UpdateData() {
  TwwCustomDBGrid::UpdateData();
  // The visible control writes its own value as it would on leaving it.
  if (FInUpdateData || !FCellControl || !FCellControl->Visible()) return;
  FInUpdateData = true;
  try {
    FCellControl->Perform(CM_EXIT, 0, 0);
  } catch (...) {
    FInUpdateData = false;
    throw;
  }
  FInUpdateData = false;
}

void TwwDBGrid::DoExit() {
  HideCellControl();
  TwwCustomDBGrid::DoExit();
}

void TwwDBGrid::TopLeftChanged() {
  TwwCustomDBGrid::TopLeftChanged();
  if (!FCellControl || !FCellControl->Visible() || FCellControl->Parent() != this) return;
  const TRect r = DrawCellRect(Col(), Row());
  const bool inView = r.right > r.left && r.bottom > r.top;
  if (!inView) {
    HideCellControl();
  } else if (r.left != FCellControl->Left() || r.top != FCellControl->Top()) {
    HideCellControl();
    Invalidate();
  }
}

void TwwDBGrid::Paint() {
  FPlacedInPaint = false;
  // A control whose field is no longer shown goes.
  if (FCellControl && FCellControl->Visible() && FCellControl->Parent() == this) {
    const String name = GetDataFieldProp(FCellControl);
    TDataSet* ds = FDataLink->DataSet();
    TField* f = ds ? ds->FindField(name) : nullptr;
    int index = -1;
    // (A control without a field of its own is left alone.)
    if (!name.empty() && (!f || !f->Visible || (!UseTFields() && !SelectedIndexOf(Selected(), name, index))))
      HideCellControl();
  }
  TwwCustomDBGrid::Paint();
  ShowCellControl();
}

void TwwDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  const int dc = DataColOf(ACol), dr = DataRowOf(ARow);
  if (dc >= 0 && dr >= 0 && ACol == Col() && ARow == Row() && FDataLink->Active() &&
      !ComponentState().Contains(csDesigning) && (AState.Contains(gdSelected) || AState.Contains(gdFocused))) {
    TWinControl* control = nullptr;
    if (FindCellControl(dc, dr, control) && CellControlActive()) {
      if (control == FindControl(GetFocus()) || control->ContainsControl(FindControl(GetFocus()))) {
        // The control has the focus: it only follows the cell.
        TRect r = DrawCellRect(ACol, ARow);
        if (r.bottom > ClientHeight()) r = Rect(r.left, ClientHeight() - (r.bottom - r.top), r.right, ClientHeight());
        if (UseRightToLeftAlignment()) r = Rect(ClientWidth() - r.right + 1, r.top, ClientWidth() - r.left, r.bottom);
        if (control->Left() != r.left || control->Top() != r.top || control->Width() != r.right - r.left)
          control->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
      } else if (Focused() && (AState.Contains(gdSelected) || PaintOptions()->ActiveRecordColor() != wwclNone)) {
        // The control takes the cell's text and stands in for the cell.
        TField* field = FieldAt(dc);
        if (ClassNameInherits(control, "TwwDBCustomLookupCombo")) {
          if (field && GetPropInfo(control, "Text")) {
            const String value = field->AsString();
            if (GetStrProp(control, "Text") != value) SetStrProp(control, "Text", value);
          }
        } else if (auto* edit = dynamic_cast<TCustomEdit*>(control);
                   edit && !dynamic_cast<TCustomRichEdit*>(control) && !ClassNameInherits(control, "TfcTreeCombo") &&
                   control != FDateTimePicker) {
          const String text = GetCellText(dc);
          if (edit->Text() != text) edit->SetText(text);
        }
        if (control->Parent() != this) {
          control->SetParent(this);
          control->SetCtl3D(false);
          if (!ClassNameInherits(control, "TwwDataInspector")) SetBorderStyleProp(control, false);
        }
        PlaceCellControl();
        FPlacedInPaint = FCellControl == control;
        if (FPlacedInPaint) return;
      }
    }
  }
  TwwCustomDBGrid::DrawCell(ACol, ARow, ARect, AState);
}

// ===========================================================================
// Keys and characters for embedded controls

// A character typed on a cell served by its own control (or a memo cell)
// goes to that control; answers whether it went.
bool TwwDBGrid::CharToCellControl(UINT Code) {
  if (!FDataLink->Active() || !FCellControl || !FCellControl->Visible() || !FCellControl->HandleAllocated())
    return false;
  const int dc = SelectedIndex();
  TWinControl* control = nullptr;
  const bool ownControl = FindCellControl(dc, DataRowOf(Row()), control) && control == FCellControl;
  if (!IsMemoCell(dc) && !(CanEdit() && ownControl)) return false;
  // The control takes the focus with its first character, as with a key
  // pressed on the cell (text from an input method comes without one); the
  // characters after it go to the control directly, so the first one is
  // handed over at once to stay in front of them.
  if (!IsMemoCell(dc) && !FCellControl->Focused() && FCellControl->CanFocus()) {
    FCellControl->SetFocus();
    if (FCellControl->Focused()) {
      SendMessage(FCellControl->Handle(), WM_CHAR, Code, 0);
      return true;
    }
  }
  PostMessage(FCellControl->Handle(), WM_CHAR, Code, 0);
  return true;
}

void TwwDBGrid::KeyPress(char& Key) {
  const unsigned char c = static_cast<unsigned char>(Key);
  if ((c == 8 || c >= 32) && CharToCellControl(c)) {
    Key = 0;
    return;
  }
  TwwCustomDBGrid::KeyPress(Key);
}

// Characters beyond ASCII (an input method's text) go the same way.
void TwwDBGrid::WideKeyPress(UINT& Key) {
  if (CharToCellControl(Key)) {
    Key = 0;
    return;
  }
  TwwCustomDBGrid::WideKeyPress(Key);
}

void TwwDBGrid::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_DOWN && Shift == TShiftState{ssAlt} && FCellControl && FCellControl->Visible() &&
      FCellControl->CanFocus()) {
    // Alt+Down opens the control's drop-down part.
    FCellControl->SetFocus();
    PostKeyWithShift(FCellControl->Handle(), VK_DOWN, VK_MENU);
    Key = 0;
    return;
  }
  const bool space = Key == VK_SPACE && Shift.Empty();
  TwwCustomDBGrid::KeyDown(Key, Shift);
  if (!FDataLink->Active()) return;
  const int dc = SelectedIndex();
  if (space && Key != 0 && IsCheckBoxColumn(dc)) {
    ToggleCheckBox(dc);
    Key = 0;
    return;
  }
  if (Key == 0) return;
  const bool memo = IsMemoCell(dc);
  if (!memo && !CanEdit() && !IsSelectedCheckBoxColumn(dc)) return;
  TWinControl* control = nullptr;
  const bool hasControl = FindCellControl(dc, DataRowOf(Row()), control) && CellControlActive();
  const bool richEdit = dc < static_cast<int>(FColumnControls.size()) && SameText(FColumnControls[dc].Kind, "RichEdit");
  const bool shown = hasControl && control == FCellControl && control->Visible() && control->CanFocus();
  if (richEdit && Key == VK_F2 && hasControl && control->HandleAllocated()) {
    if (control->CanFocus()) control->SetFocus();
    control->Perform(WM_KEYDOWN, VK_F2, 0);
    Key = 0;
  } else if (hasControl) {
    if (!shown) return;
    if (Key == VK_F2) {
      control->SetFocus();
      Key = 0;
    } else if (IsTypingKey(Key) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
      control->SetFocus();
      PostKeyWithShift(control->Handle(), Key, 0);
      Key = 0;
    }
  } else if (memo && Key == VK_F2) {
    OpenMemoDialog();
    Key = 0;
  } else if (CanEdit() && Key == VK_DELETE && Shift.Empty() && !IsControlCell(dc, DataRowOf(Row()))) {
    ShowEditor();
    if (FInplaceEdit && FInplaceEdit->Visible()) FInplaceEdit->Perform(WM_KEYDOWN, VK_DELETE, 0);
    Key = 0;
  }
}

bool TwwDBGrid::IsSelectedCheckBoxColumn(int DataCol) const {
  TField* f = FieldAt(DataCol);
  return f && IsCheckBoxColumn(DataCol) && SameText(f->FieldName, "selected");
}

// ===========================================================================
// Rich-text cells

String TwwDBGrid::RichTextCellText(TField* Field) {
  if (!FRichEdit) {
    FRichEdit = new TwwDBRichEdit(this);
    FRichEdit->SetVisible(false);
    FRichEdit->SetParent(this);
    SetBorderStyleProp(FRichEdit, false);
  }
  const std::string bytes = Field->IsNull() ? std::string() : std::string(Field->AsString());
  if (bytes.rfind("{\\rtf", 0) == 0) {
    if (LoadAllRTF) FRichEdit->LoadFromBlobField(Field);
    else FRichEdit->LoadRichText(bytes.substr(0, kPartialRichTextBytes));
  } else {
    FRichEdit->Lines()->SetText(bytes);
  }
  return FRichEdit->Text();
}
