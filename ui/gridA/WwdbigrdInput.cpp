// TwwCustomDBGrid input: the in-place editor and the commit of its text,
// ditto, keys, mouse, wheel, scroll bar and focus.
#include <algorithm>
#include <cmath>

#include "Wwdbigrd.h"
#include "Wwintl.h"
#include "Wwscan.h"
#include "Wwstr.h"
#include "wwPictureValidator.h"
#include "rtl/Utf8.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "shell/ShellApi.h"

using namespace wwgrid;

// ===========================================================================
// The in-place editor

namespace {

// Stands between the keyboard or clipboard and the base editor. Characters and pastes are first
// judged by the field's picture mask or by what the field takes, and what passes goes into the
// window text. Enter hands the text to the grid through CommitEditText, while Escape and
// Ctrl+Delete are passed to the grid's own key handling. A key used here is set to 0 so that
// nothing after it acts on it again.
class TwwInplaceEdit : public TInplaceEdit {
 public:
  explicit TwwInplaceEdit(TwwCustomDBGrid* Grid) : TInplaceEdit(Grid), FWwGrid(Grid) {}

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override {
    if (Key == VK_RETURN && !Shift.Contains(ssCtrl)) {
      // Enter writes the text into the field (a refused text keeps the editor).
      Key = 0;
      FWwGrid->CommitEditText();
      if (FWwGrid->Options().Contains(dgAlwaysShowEditor)) SelectAll();
      else FWwGrid->SetEditorMode(false);
      return;
    }
    if (Key == VK_ESCAPE) {
      // The grid gets a copy and Key is cleared first, so the key counts as used here whatever the
      // grid does with its copy.
      WORD k = Key;
      Key = 0;
      FWwGrid->GridKeyDown(k, Shift);
      return;
    }
    if (Key == VK_DELETE && Shift.Contains(ssCtrl)) {
      WORD k = Key;
      Key = 0;
      // The grid takes the focus before it gets the key, since its Ctrl+Delete removes the whole
      // record. Delete without Ctrl falls through to the base and edits the text.
      FWwGrid->SetFocus();
      FWwGrid->GridKeyDown(k, Shift);
      return;
    }
    TInplaceEdit::KeyDown(Key, Shift);
  }
  // A number cell takes a paste only when every character of it is one the
  // field takes, as typing does; a refused paste leaves the text alone.
  void WndProc(TMessage& Message) override {
    // The number check comes before the mask, so a refused paste is dropped whole: "12a" for an
    // integer field puts in not even the "12".
    if (Message.Msg == WM_PASTE && !PasteFitsField()) {
      MessageBeep(0);
      Message.Result = 0;
      return;
    }
    if (Message.Msg == WM_PASTE && PasteThroughMask()) {
      Message.Result = 0;
      return;
    }
    TInplaceEdit::WndProc(Message);
  }
  // A cell with a picture mask takes a paste as typed keys: the mask judges
  // each character as it judges a typed one.
  bool PasteThroughMask() {
    bool autoFill = false;
    // False means no mask, and WndProc then lets the base editor do an ordinary paste.
    if (FieldMask(autoFill).empty()) return false;
    TypePastedText(this, Clipboard()->AsText());
    return true;
  }
  bool PasteFitsField() {
    TField* f = FWwGrid->SelectedField();
    if (!f) return true;
    switch (f->DataType()) {
      case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc:
      case ftFloat: case ftCurrency: case ftBCD: break;
      default: return true;
    }
    const String clip = Clipboard()->AsText();
    // The text is walked by code point, not by byte: Utf8Decode returns the bytes used, so a
    // three-byte character is judged once. An empty clipboard passes, as there is nothing to
    // refuse.
    for (std::size_t pos = 0; pos < clip.size();) {
      long cp = 0;
      pos += Utf8Decode(clip, pos, cp);
      if (cp < 0 || !f->IsValidChar(static_cast<char32_t>(cp))) return false;
    }
    return true;
  }
  // The picture mask of the cell's field (empty: none).
  String FieldMask(bool& AutoFill) {
    String mask;
    AutoFill = false;
    if (TField* f = FWwGrid->SelectedField()) {
      bool second = false;
      GetFieldPictureMask(PictureMaskSource(FWwGrid, f->DataSet()), f->FieldName, true, AutoFill, second, mask);
    }
    return mask;
  }
  // A picture mask checks the text as it will be with the character; it
  // writes the text itself, or refuses the character with a beep.
  void MaskChar(const String& Ch, const String& Mask, bool AutoFill) {
    // The candidate is the whole text with the selection replaced: in "1934", with two characters
    // selected from position 1, typing 5 gives "154". The mask judges that result, not the lone
    // character.
    const String text = Text();
    String next = ReplaceSelection(text, SelStart(), SelLength(), Ch);
    TwwPictureValidator v(Mask, AutoFill);
    TwwPicResult r = v.MatchPicture(next, AutoFill);
    if (r == prError) {
      MessageBeep(0);
      FWwGrid->OnCheckValue(this, false);
      return;
    }
    // Asked after the mask has accepted, so a refused character does not put the record into edit.
    // If the grid allows no change, the window text stays as it was.
    if (!FWwGrid->EditModify()) return;
    SetText(next);
    SetSelStart(Length(next));
    SetSelLength(0);
    // A text the mask finds merely unfinished is still written, but is reported as not valid yet.
    // UpdateData is stricter and takes nothing short of a complete match.
    FWwGrid->OnCheckValue(this, r == prComplete || r == prEmpty || r == prAmbiguous);
    // The grid's copy must follow the window text, because UpdateData falls back on it when the
    // editor is not visible.
    FWwGrid->SetCachedEditText(next);
  }
  void KeyPress(char& Key) override {
    // Codes below 32, such as Backspace, pass the mask by and go to the base. The cast matters
    // where char is signed: a byte above 127 would be negative and be taken for a control code.
    if (static_cast<unsigned char>(Key) >= 32) {
      bool autoFill = false;
      const String mask = FieldMask(autoFill);
      if (!mask.empty()) {
        MaskChar(String(1, Key), mask, autoFill);
        Key = 0;
        return;
      }
    }
    TInplaceEdit::KeyPress(Key);
  }
  // A character beyond ASCII meets the rules an ASCII one does: the mask,
  // else what the field takes.
  void WideKeyPress(UINT& Key) override {
    TInplaceEdit::WideKeyPress(Key);
    // ASCII characters are left to KeyPress; judging them here as well would run them through the
    // mask twice. A key the base has cleared to 0 ends here too.
    if (Key < 0x80) return;
    bool autoFill = false;
    const String mask = FieldMask(autoFill);
    if (!mask.empty()) {
      MaskChar(Utf8Encode(static_cast<char32_t>(Key)), mask, autoFill);
      Key = 0;
      return;
    }
    if (!FWwGrid->CanEditAcceptChar(static_cast<char32_t>(Key))) {
      MessageBeep(0);
      Key = 0;
    }
  }

 private:
  TwwCustomDBGrid* FWwGrid;
};

}  // namespace

TInplaceEdit* TwwCustomDBGrid::CreateEditor() { return new TwwInplaceEdit(this); }

// Key comes by value, so the caller does not learn whether KeyDown used it. The editor clears its
// own copy before calling.
void TwwCustomDBGrid::GridKeyDown(WORD Key, TShiftState Shift) { KeyDown(Key, Shift); }

void TwwCustomDBGrid::SetCachedEditText(const String& Text) { FCachedEditText = Text; }

// The cast to unsigned char stops a negative char from being widened into a huge code point.
bool TwwCustomDBGrid::CanEditAcceptKey(char Key) { return CanEditAcceptChar(static_cast<unsigned char>(Key)); }

// A character is judged by what it is: a number cell takes no 汉, ３ or ½.
bool TwwCustomDBGrid::CanEditAcceptChar(char32_t Ch) {
  TField* f = SelectedField();
  // Control codes below 32 are accepted whatever the field's type, so Backspace and the like are
  // not judged as content.
  return FDataLink->Active() && FieldCount() > 0 && f && (Ch < 32 || f->IsValidChar(Ch));
}

// A character beyond ASCII the cell's field does not take opens no editor,
// as an ASCII one does not.
void TwwCustomDBGrid::WideKeyPress(UINT& Key) {
  TCustomGrid::WideKeyPress(Key);
  if (Key >= 0x80 && !CanEditAcceptChar(static_cast<char32_t>(Key))) Key = 0;
}

// Only string fields have a length limit; for the others 0 means no limit.
int TwwCustomDBGrid::GetEditLimit() {
  TField* f = SelectedField();
  return f && (f->DataType() == ftString || f->DataType() == ftWideString) ? f->Size() : 0;
}

// This does more than answer: when the tests pass it puts the record into edit and marks the link
// modified. CommitEditText relies on that mark to tell a typed text from one merely shown, so a
// call made just to ask would make an untouched text look typed.
bool TwwCustomDBGrid::CanEditModify() {
  TDataSet* ds = FDataLink->DataSet();
  // Editing an empty dataset starts a new record, so it needs the same permission as an insert.
  if (ds && ds->State() == dsBrowse && ds->IsEmpty() && !KeyOptions.Contains(dgAllowInsert)) return false;
  if (FReadOnly || !FDataLink->Active() || FDataLink->ReadOnly() || FieldCount() == 0) return false;
  TField* f = SelectedField();
  if (!f) return false;
  // A calculated field normally cannot be modified; EditCalculated lets it through as long as the
  // field itself is not read-only.
  if (!f->CanModify() && !(EditCalculated && f->Calculated() && !f->ReadOnly)) return false;
  if (ColumnByIndex(SelectedIndex())->ReadOnly()) return false;
  FDataLink->Edit();
  if (FDataLink->Editing()) FDataLink->Modified = true;
  return FDataLink->Editing();
}

bool TwwCustomDBGrid::CanEditShow() { return CellTakesEditor() && TCustomGrid::CanEditShow(); }

// Whether the current cell is one the in-place editor serves (editor mode
// aside): F2 asks this before it turns editor mode on.
bool TwwCustomDBGrid::CellTakesEditor() {
  if (!FOptions.Contains(dgEditing) || FReadOnly || !FDataLink->Active()) return false;
  TField* f = SelectedField();
  // Memo cells and cells with a control of their own are edited by other means. The control test
  // also needs the data row, so the answer can differ between rows of one column.
  if (!f || IsMemoCell(SelectedIndex()) || IsControlCell(SelectedIndex(), DataRowOf(Row()))) return false;
  return true;
}

String TwwCustomDBGrid::GetEditMask(int ACol, int /*ARow*/) {
  TField* f = FieldAt(DataColOf(ACol));
  return f ? f->EditMask : String();
}

String TwwCustomDBGrid::GetEditText(int ACol, int /*ARow*/) {
  TField* f = FieldAt(DataColOf(ACol));
  // Fetching the text also refreshes the cache, so a text left over from another cell is not taken
  // for this one's.
  FCachedEditText = f ? f->Text() : String();
  return FCachedEditText;
}

// The text is only kept here; the field itself is written in UpdateData.
void TwwCustomDBGrid::SetEditText(int /*ACol*/, int /*ARow*/, const String& Value) { FCachedEditText = Value; }

void TwwCustomDBGrid::ShowEditorIfAllowed() {
  if (EditControlOptions.Contains(ecoDisableEditorIfReadOnly) && ColumnByIndex(SelectedIndex())->ReadOnly()) return;
  ShowEditor();
}

void TwwCustomDBGrid::UpdateData() {
  TField* f = SelectedField();
  // The field is written through the link, which put the record into edit
  // when the text was typed; a record that is not in edit is left alone.
  if (!f || !FDataLink->Editing()) return;
  // The window text is what the person typed.
  if (FInplaceEdit && FInplaceEdit->Visible()) FCachedEditText = FInplaceEdit->Text();
  String mask;
  bool autoFill = false;
  bool second = false;
  GetFieldPictureMask(PictureMaskSource(this, f->DataSet()), f->FieldName, true, autoFill, second, mask);
  if (!mask.empty() && !FCachedEditText.empty()) {
    // Auto-fill is off and a copy is matched, so the text is judged as it stands and nothing is
    // added to it at commit. An empty text skips the mask, which lets a cell be cleared.
    TwwPictureValidator v(mask, false);
    String copy = FCachedEditText;
    if (v.MatchPicture(copy, false) != prComplete) {
      MessageBeep(0);
      // Thrown before SetText, so the field keeps its old value. DoExit catches such a refusal and
      // keeps the focus in the grid.
      throw EInvalidGridOperation(InvalidInputText);
    }
  }
  // Compared before the write, because SetText changes what f->Text() returns.
  const bool same = f->Text() == FCachedEditText;
  const TFieldType t = f->DataType();
  if ((t == ftDateTime || t == ftDate || t == ftTime || t == ftTimeStamp) && !FCachedEditText.empty()) {
    f->SetText(FCachedEditText);
  } else {
    f->SetText(FCachedEditText);
  }
  if (same) return;
  FFieldNotified = false;
}

// True means a typed text was handed to the record; false covers both a closed dataset and nothing
// typed. A refused text comes out as an exception from UpdateRecord, so callers must not count on
// the lines after this call being reached.
bool TwwCustomDBGrid::CommitEditText() {
  if (!FDataLink->Active()) return false;
  if (FInplaceEdit && FInplaceEdit->Visible()) FCachedEditText = FInplaceEdit->Text();
  // Only a text that was typed is written: typing put the record into edit
  // through the link and marked the link modified. An editor opened and
  // left as it was asks nothing of the record.
  if (!FDataLink->Modified) return false;
  FDataLink->UpdateRecord();
  InvalidateCurrentRow();
  return true;
}

// ===========================================================================
// Ditto

namespace {
// Set when the last ditto was refused in a box: its key is then taken.
bool gDittoRefused = false;
// Set while a ditto key is handled: the box of a refusal reads the
// messages, the key itself among them, which is then that same ditto.
bool gDittoRunning = false;
}  // namespace

// Copies a neighbouring record's value into Field and returns whether it was written. The skip
// options are tested first, then the value is looked up, then OnDitto may refuse it, and the
// record goes into edit last. A ditto given up at an earlier step therefore leaves the dataset's
// state alone.
bool TwwCustomDBGrid::DittoField(TField* Field, TwwDittoDirection Direction) {
  gDittoRefused = false;
  if (!Field) return false;
  const TwwDittoOptions o = FDittoAttributes->Options;
  if (o.Contains(wwdoSkipReadOnlyFields) && (Field->ReadOnly || ColumnByName(Field->FieldName)->ReadOnly()))
    return false;
  if (o.Contains(wwdoSkipBlobFields) && Field->IsBlob()) return false;
  String value;
  bool found = false;
  // Any direction other than prior or next tries the record before and, if that gives nothing, the
  // one after.
  if (Direction == wwDittoPrior) found = PriorRecordValue(Field->FieldName, value);
  else if (Direction == wwDittoNext) found = NextRecordValue(Field->FieldName, value);
  else found = PriorRecordValue(Field->FieldName, value) || NextRecordValue(Field->FieldName, value);
  if (!found) return false;
  bool allow = true;
  OnDitto(this, FDataLink->DataSet(), Field, value, allow);
  if (!allow) return false;
  // The field takes the value only when it may be changed; a refused value
  // leaves the record as it was.
  TDataSet* ds = FDataLink->DataSet();
  if (FReadOnly || !ds || !ds->CanModify() || !Field->CanModify()) return false;
  // Remembered before Edit(), so a refused value cancels just an edit begun here. An edit or
  // insert the person already had under way keeps its other changes.
  const bool wasEditing = ds->State() == dsEdit || ds->State() == dsInsert;
  FDataLink->Edit();
  if (!FDataLink->Editing()) return false;
  try {
    Field->SetAsString(value);
  } catch (const Exception&) {
    // A value the field refuses (a money value past money's range on the
    // row copied from) is said in a box, and the record stays as it was.
    if (!wasEditing && !ds->Modified()) ds->Cancel();
    const String name = Field->DisplayName();
    MessageDlg(MsgDlgLanguage == mlChinese ? "不能把 " + value + " 复制到“" + name + "”：它不是这一栏的有效值。"
                                           : "Cannot copy " + value + " into '" + name + "': it is not a valid value there.",
               mtWarning, TMsgDlgButtons{mbOK});
    gDittoRefused = true;
    return false;
  }
  if (FInplaceEdit && FInplaceEdit->Visible() && Field == SelectedField()) {
    // UpdateData reads the visible editor's text. Without this refresh the next commit would write
    // the old window text over the copied value.
    FInplaceEdit->UpdateContents();
    FInplaceEdit->SelectAll();
  }
  return true;
}

// Returns true when the key is used up. The key and its modifiers are joined into one shortcut
// value and compared with the two configured ones; a configured value of 0 turns that shortcut
// off.
bool TwwCustomDBGrid::HandleDittoKey(WORD Key, TShiftState Shift) {
  TShortCut sc = Key;
  if (Shift.Contains(ssShift)) sc |= scShift;
  if (Shift.Contains(ssCtrl)) sc |= scCtrl;
  if (Shift.Contains(ssAlt)) sc |= scAlt;
  if (sc == 0 || !FDataLink->Active()) return false;
  const bool record = FDittoAttributes->ShortCutDittoRecord && sc == FDittoAttributes->ShortCutDittoRecord;
  const bool field = FDittoAttributes->ShortCutDittoField && sc == FDittoAttributes->ShortCutDittoField;
  if (!record && !field) return false;
  if (gDittoRunning) return true;
  gDittoRunning = true;
  // The destructor clears the flag on each way out, exceptions included. If it stayed set, later
  // ditto keys would be swallowed without effect.
  struct Running {
    ~Running() { gDittoRunning = false; }
  } running;
  const TwwDittoDirection dir = FDittoAttributes->DittoDirection;
  if (record) {
    // The grid's own field list holds the fields it shows; the dataset's list also reaches those
    // it does not.
    if (FDittoAttributes->Options.Contains(wwdoSkipHiddenFields)) {
      for (int i = 0; i < FieldCount(); ++i) DittoField(Fields(i), dir);
    } else {
      for (TField* f : *FDataLink->DataSet()->Fields()) DittoField(f, dir);
    }
    return true;
  }
  // A field ditto that copied nothing returns false, so KeyDown goes on to the key's ordinary
  // meaning. After a refusal box the key counts as used, or the person would get a second action
  // after closing the box.
  return DittoField(SelectedField(), dir) || gDittoRefused;
}

// ===========================================================================
// Navigation

bool TwwCustomDBGrid::ConfirmDelete() {
  if (!FOptions.Contains(dgConfirmDelete)) return true;
  return MessageDlg("删除这条记录吗？", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) != mrCancel;
}

void TwwCustomDBGrid::MoveByRows(int Distance) {
  if (FDataLink->Active()) FDataLink->MoveBy(Distance);
}

void TwwCustomDBGrid::NextRow(bool Append) {
  TDataSet* ds = FDataLink->DataSet();
  if (!ds) return;
  // An inserted record that nobody has typed into is dropped instead of being posted by the move.
  // At the end of the data there is no row to go to, so it stays.
  if (ds->State() == dsInsert && !ds->Modified() && !FDataLink->Modified) {
    if (ds->Eof()) return;
    ds->Cancel();
  } else if (ds->Eof() && FDataLink->ActiveRecord() < FDataLink->RecordCount() - 1 && ds->State() != dsInsert) {
    FDataLink->SetActiveRecord(FDataLink->ActiveRecord() + 1);
  } else {
    ds->Next();
  }
  // Tab and the Down key pass Append as true and can add a record at the end; the wheel and the
  // scroll bar pass false, so scrolling does not create records.
  if (Append && ds->Eof() && ds->CanModify() && FOptions.Contains(dgEditing) && KeyOptions.Contains(dgAllowInsert) &&
      !FReadOnly) {
    HideCellControl();
    ds->Append();
  }
}

void TwwCustomDBGrid::PriorRow() {
  TDataSet* ds = FDataLink->DataSet();
  if (!ds) return;
  // Leaving an untouched record at the end upwards is done by cancelling it; the cancel takes the
  // place of the step up.
  if (ds->State() == dsInsert && ds->Eof() && !ds->Modified() && !FDataLink->Modified) {
    ds->Cancel();
  } else if (ds->Bof() && FDataLink->ActiveRecord() > 0) {
    FDataLink->SetActiveRecord(FDataLink->ActiveRecord() - 1);
  } else {
    ds->Prior();
  }
}

void TwwCustomDBGrid::SetSelectedIndex(int Value) {
  // Typed text is committed while the old column is still selected, because UpdateData writes to
  // SelectedField(). If the commit throws, the selection does not move.
  if (FDataLink->Active()) FDataLink->UpdateRecord();
  const int n = std::max(1, FieldCount() > 0 ? FieldCount() : ColumnCount());
  Value = std::clamp(Value, 0, n - 1);
  // Frozen columns are passed over unless dgFixedEditable is set: with an indicator and two frozen
  // data columns, FixedCols() is 3 and an asked index of 0 becomes 2. The upper bound is applied
  // again below in case the frozen columns reach past the last field.
  if (!FOptions.Contains(dgFixedEditable)) Value = std::max(Value, FixedCols() - IndicatorOffset());
  Value = std::min(Value, n - 1);
  const int target = Value + IndicatorOffset();
  // An unchanged column ends here, so the exit and enter notifications and the hiding of the
  // editor do not run for it.
  if (target == Col() || target >= ColCount()) return;
  ColExit();
  HideEditor();
  MoveColRow(target, Row(), true, true);
  if (FOptions.Contains(dgAlwaysShowEditor)) ShowEditorIfAllowed();
  ColEnter();
  FPrevCol = Col();
}

// Steps to the next column with a tab stop, going round to the neighbouring row at either end or
// leaving the grid with dgTabExitsOnLastCol. With four columns and the last one selected, a
// forward step gives 4, moves a row down and goes on from the first allowed column.
void TwwCustomDBGrid::TabToColumn(bool Forward) {
  const int n = ColumnCount();
  if (n == 0) return;
  const int first = FOptions.Contains(dgFixedEditable) ? 0 : std::max(0, FixedCols() - IndicatorOffset());
  const int start = SelectedIndex();
  int i = start;
  // The guard and the test against the starting column end the search when no other column has a
  // tab stop.
  for (int guard = 0; guard <= n; ++guard) {
    i += Forward ? 1 : -1;
    if (i < first) {
      HideCellControl();
      if (FOptions.Contains(dgTabExitsOnLastCol)) {
        if (TCustomForm* f = GetParentForm(this)) f->SelectNext(this, false, true);
        return;
      }
      PriorRow();
      i = n - 1;
    } else if (i >= n) {
      HideCellControl();
      if (FOptions.Contains(dgTabExitsOnLastCol)) {
        if (TCustomForm* f = GetParentForm(this)) f->SelectNext(this, true, true);
        return;
      }
      NextRow(true);
      i = first;
    }
    if (i == start) return;
    if (i < static_cast<int>(FTabStops.size()) && FTabStops[i]) {
      SetSelectedIndex(i);
      return;
    }
  }
}

void TwwCustomDBGrid::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);  // OnKeyDown first
  // A Key of 0 means the OnKeyDown handler has used it. Further down, the branches that handle a
  // key end by clearing it and those that do not return with it intact.
  if (Key == 0 || !FDataLink->Active()) return;
  if (HandleDittoKey(Key, Shift)) {
    Key = 0;
    return;
  }
  TDataSet* ds = FDataLink->DataSet();
  if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) {
    // The embedded control goes out of sight until the new row is painted.
    if (FCellControl && FCellControl->Parent() == this) FCellControl->SetLeft(ClientWidth() + 10);
    if (!FocusGrid()) return;
  }
  const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
  const bool rowSelect = FOptions.Contains(dgRowSelect);
  if (ctrl) {
    switch (Key) {
      case VK_PRIOR:
      // Stays within the rows on screen: with ten rows and the active one at 3, Ctrl+Up moves by
      // -3 to the first and Ctrl+Down by +6 to the last.
      case VK_UP: MoveByRows(-FDataLink->ActiveRecord()); break;
      case VK_NEXT:
      case VK_DOWN: MoveByRows(FDataLink->RecordCount() - FDataLink->ActiveRecord() - 1); break;
      case VK_HOME: ds->First(); break;
      case VK_END: ds->Last(); break;
      case VK_LEFT:
        // A grid inside another grid does not jump to its first column, yet the key is still used
        // up.
        if (!dynamic_cast<TwwCustomDBGrid*>(Parent())) SetSelectedIndex(0);
        break;
      case VK_RIGHT: SetSelectedIndex(FieldCount() - 1); break;
      case VK_DELETE:
        // ConfirmDelete comes last in the chain, so the question appears only when the record may
        // be deleted.
        if (KeyOptions.Contains(dgAllowDelete) && !FReadOnly && ds->CanModify() && FOptions.Contains(dgEditing) &&
            !ds->IsEmpty() && ConfirmDelete()) {
          ds->Delete();
          HideEditor();
        }
        break;
      default: return;
    }
    Key = 0;
    return;
  }
  // The range from VK_PRIOR to VK_DOWN takes in Page Up, Page Down, End, Home and the four arrows.
  if ((Key == VK_TAB || Key == VK_RETURN || (Key >= VK_PRIOR && Key <= VK_DOWN) || Key == VK_INSERT ||
       Key == VK_DELETE) &&
      CellControlFocused()) {
    // A key passed on from the embedded control: the grid takes the focus first.
    SetFocus();
    if (!Focused()) return;
  }
  switch (Key) {
    case VK_TAB:
      if (Shift.Contains(ssAlt) || !FOptions.Contains(dgTabs)) return;
      TabToColumn(!shift);
      break;
    case VK_RETURN:
      if (!KeyOptions.Contains(dgEnterToTab)) return;
      TabToColumn(!shift);
      break;
    case VK_ESCAPE:
      FDataLink->Reset();
      if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
      break;
    case VK_PRIOR: MoveByRows(-VisibleDataRowCount()); break;
    case VK_NEXT: MoveByRows(VisibleDataRowCount()); break;
    case VK_HOME:
      // With one field or row selection there is no column to move to, so Home and End go to the
      // first and last record instead.
      if (FieldCount() == 1 || rowSelect) ds->First();
      else SetSelectedIndex(0);
      break;
    case VK_END:
      if (FieldCount() == 1 || rowSelect) ds->Last();
      else SetSelectedIndex(FieldCount() - 1);
      break;
    case VK_LEFT:
      if (rowSelect) PriorRow();
      else SetSelectedIndex(SelectedIndex() - 1);
      break;
    case VK_UP: PriorRow(); break;
    case VK_RIGHT:
      if (rowSelect) NextRow(false);
      else SetSelectedIndex(SelectedIndex() + 1);
      break;
    case VK_DOWN: NextRow(true); break;
    case VK_INSERT:
      if (!FReadOnly && ds->CanModify() && FOptions.Contains(dgEditing) && KeyOptions.Contains(dgAllowInsert))
        ds->Insert();
      break;
    case VK_F2:
      // A cell served by its own control (or a memo cell) leaves F2 to the published grid.
      if (rowSelect || !CellTakesEditor()) return;
      ShowEditor();
      break;
    default: return;
  }
  Key = 0;
}

void TwwCustomDBGrid::KeyPress(char& Key) {
  // KeyDown has already moved the column for this Enter. As a Tab character it no longer meets the
  // Enter branch below, which would commit and deal with the editor.
  if (KeyOptions.Contains(dgEnterToTab) && Key == 13) Key = 9;
  if (Key == 13 && !FOptions.Contains(dgAlwaysShowEditor)) {
    if (FDataLink->Active()) FDataLink->UpdateRecord();
    const bool canShow = FOptions.Contains(dgEditing) && !FOptions.Contains(dgRowSelect) && !FReadOnly;
    if (!canShow) {
      if (EditorMode()) HideEditor();
      // Goes round TCustomGrid::KeyPress, whose handling of Enter switches the editor on and off.
      TCustomControl::KeyPress(Key);
      return;  // the Enter key stays for the form's default button
    }
  }
  TCustomGrid::KeyPress(Key);
}

// ===========================================================================
// Mouse

void TwwCustomDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FTitleDownCol = -1;
  HideCellHint();
  if (Button == mbLeft && Shift.Contains(ssDouble)) {
    // The control's double-click message has fired DblClick already.
    if (!ControlStyle().Contains(csClickEvents) && FocusGrid()) DblClick();
    return;
  }
  TGridDrawInfo di;
  TGridState sizing = gsNormal;
  int index = 0, pos = 0, ofs = 0;
  CalcSizingState(X, Y, sizing, index, pos, ofs, di);
  // Tested before the cell under the mouse: a press on a border also lies in a title or indicator
  // cell and would otherwise start a title click or a column drag.
  if (sizing != gsNormal && Button == mbLeft) {
    FSizingColumn = sizing == gsColSizing ? index : -1;
    FSizingRow = sizing == gsRowSizing ? index : -1;
    // Pending text is committed while the sizes are still the old ones.
    if (FDataLink->Active()) FDataLink->UpdateRecord();
    TCustomGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  TGridCoord cell = MouseCell(X, Y);
  if (cell.X < 0) {
    if (FocusGrid()) TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  const int titles = TitleOffset();
  if (cell.Y < titles) {
    if (!FocusGrid()) return;
    if (cell.X >= IndicatorOffset()) {
      FTitleDownCol = cell.X;
      if (FTitleButtons) {
        FPressedTitle = DataColOf(cell.X);
        InvalidateTitles();
      }
    }
    // A press in a group header drags the whole group; below it, the column within its group.
    const String group = cell.X >= IndicatorOffset() ? ColumnByIndex(DataColOf(cell.X))->GroupName() : String();
    // The two flags exclude each other, and both stay false for a column without a group.
    // MoveWithGroups reads them at the drop to choose between moving the group, moving inside it
    // and moving a single column.
    FGroupDrag = !group.empty() && Y < GroupHeaderRect(cell.X).bottom;
    FInGroupDrag = !group.empty() && !FGroupDrag;
    if (cell.X >= FixedCols() && FOptions.Contains(dgColumnResize) && Button == mbLeft) DragColumn(X, Y);
    TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (!FDataLink->Active()) return;
  // A press below the last record gives the grid the focus but selects nothing.
  if (cell.Y - titles >= FDataLink->RecordCount()) {
    if (FocusGrid()) TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  const bool sameCell = cell.X == Col() && cell.Y == Row();
  // The editor opens on a press in the cell that is already current, and only if the grid had the
  // focus before. The click that first enters the grid therefore just selects.
  if (sameCell && Button != mbRight && cell.X >= IndicatorOffset() && !IsMemoCell(DataColOf(cell.X)) &&
      !IsControlCell(DataColOf(cell.X), DataRowOf(cell.Y)) && FOptions.Contains(dgEditing) &&
      !FOptions.Contains(dgRowSelect) && Focused())
    ShowEditorIfAllowed();
  const bool rowChanges = cell.Y != Row();
  // A click can change column and row in two steps. Suppressing the notification around both lets
  // DoCellChanged run once afterwards. The former value is restored on the refused-focus and
  // exception paths too, so an outer suppression stays in force.
  const bool suppressed = FSuppressCellChanged;
  FSuppressCellChanged = true;
  if (FocusOnClick && !FocusGrid()) {
    FSuppressCellChanged = suppressed;
    return;
  }
  try {
    if (!FOptions.Contains(dgRowSelect) && cell.X >= std::max(FixedCols(), IndicatorOffset()))
      SetSelectedIndex(DataColOf(cell.X));
    // The move is the difference between the rows: clicking data row 5 while 2 is active moves by
    // 3.
    if (rowChanges) FDataLink->MoveBy(DataRowOf(cell.Y) - FDataLink->ActiveRecord());
  } catch (...) {
    FSuppressCellChanged = suppressed;
    throw;
  }
  FSuppressCellChanged = suppressed;
  if (!sameCell) DoCellChanged();
  if (Button == mbLeft && IsURLColumn(DataColOf(cell.X))) DoURLOpen(FieldAt(DataColOf(cell.X)));
  if (FOptions.Contains(dgMultiSelect) && Button == mbLeft) {
    // Ctrl and Shift act alike and toggle the clicked record; Shift selects no range. A plain
    // click with msoAutoUnselect leaves the clicked record as the only one selected.
    if (Shift.Contains(ssCtrl) || Shift.Contains(ssShift)) {
      if (IsCurrentRecordSelected()) UnselectRecord();
      else SelectRecord();
    } else if (MultiSelectOptions.Contains(msoAutoUnselect)) {
      UnselectAll();
      SelectRecord();
    }
  }
  InvalidateCell(Col(), Row());
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TwwCustomDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Read before the base MouseUp, which sets the grid's state back to normal; the tests for row
  // and column sizing below need the state of the press.
  const TGridState state = GridState();
  // A press that turned into a column drag is no title click.
  const bool moved = FTitleMoved;
  if (Button == mbLeft && (FDrag.Armed || FDrag.Active)) EndColumnDragAt(X, Y);
  FTitleMoved = false;
  // The press is copied and cleared before other handlers run, so it cannot be left over for a
  // later release.
  const int down = FTitleDownCol;
  FTitleDownCol = -1;
  const bool pressed = FPressedTitle >= 0;
  FPressedTitle = -1;
  if (pressed) InvalidateTitles();
  TCustomGrid::MouseUp(Button, Shift, X, Y);
  FSizingColumn = -1;
  if (state == gsRowSizing && FOptions.Contains(dgRowResize) && FSizingRow >= TitleOffset() && FSizingRow < RowCount()) {
    // A data row sized by mouse sets the percent of every data row.
    TCanvas* c = PaintCanvas();
    c->Font()->Assign(Font());
    const int natural = c->TextHeight("W") + 2 + (HasRowLines() ? 1 : 0);
    const int limit = ClientHeight() - 1 - (FOptions.Contains(dgTitles) ? RowHeights(0) : 0);
    const int h = std::min(RowHeights(FSizingRow), limit);
    // The height is kept as a percentage of one text line's natural height: a natural 16 dragged
    // to 32 gives 200. It does not go below the designed percentage, and the client height limits
    // it from above.
    const int percent = std::max(h * 100 / std::max(1, natural), FDesignRowHeightPercent);
    if (percent == FRowHeightPercent) SetRowHeights(FSizingRow, natural * FDesignRowHeightPercent / 100);
    FRowHeightPercent = percent;
    LayoutChanged();
  }
  FSizingRow = -1;
  TGridCoord cell = MouseCell(X, Y);
  // A title click needs press and release in the same column, with no drag or column sizing in
  // between.
  if (Button == mbLeft && FTitleButtons && down >= IndicatorOffset() && !moved && state != gsColSizing &&
      cell.X == down && cell.Y >= 0 && cell.Y < TitleOffset())
    DoTitleButtonClick(ColumnByIndex(DataColOf(down))->FieldName());
}

void TwwCustomDBGrid::DblClick() {
  FAutoFitted = false;
  if (FOptions.Contains(dgDblClickColSizing)) {
    // A double click on (or just left of) a title's right border fits the column.
    TPoint p;
    GetCursorPos(&p);
    p = ScreenToClient(p);
    // Looking 5 pixels to the left finds the column whose right border was hit, even when the
    // click fell just past it. With a border at 100, a click at 97 still counts (100 - 92 = 8) and
    // one at 96 does not.
    const TGridCoord cell = MouseCell(p.x - 5, p.y);
    if (cell.X >= IndicatorOffset() && cell.Y >= 0 && cell.Y < TitleOffset() &&
        CellRect(cell.X, 0).right - (p.x - 5) <= 8) {
      AutoFitColumn(cell.X);
      FAutoFitted = true;
      return;
    }
  }
  TCustomGrid::DblClick();
}

// Fits the column to the widest text among the rows on screen; records further away are not read.
// The active record is moved along those rows and put back on both paths.
void TwwCustomDBGrid::AutoFitColumn(int ACol) {
  TField* field = FieldAt(DataColOf(ACol));
  if (!field || !FDataLink->Active()) return;
  TCanvas* c = PaintCanvas();
  c->Font()->Assign(Font());
  int widest = 0;
  const int saved = FDataLink->ActiveRecord();
  const int rows = std::min(FDataLink->RecordCount(), VisibleDataRowCount());
  try {
    for (int r = 0; r < rows; ++r) {
      FDataLink->SetActiveRecord(r);
      widest = std::max(widest, c->TextWidth(field->DisplayText()));
    }
  } catch (...) {
    FDataLink->SetActiveRecord(saved);
    throw;
  }
  FDataLink->SetActiveRecord(saved);
  const int w = widest + 4, current = ColWidths(ACol), half = ClientWidth() / 2;
  // Widening is refused when the column is already past half the client width or would end up so;
  // narrowing is not limited. With a client width of 600, 100 to 250 is done, 100 to 320 is not,
  // and 400 to 320 is.
  if (current < w && (half < current || half < w)) return;
  if (current == w) return;
  // The display width counts characters, so pixels are divided by the width of "0" and rounded
  // down: 74 pixels at 7 each give 10.
  ColumnByIndex(DataColOf(ACol))->SetDisplayWidth(w / std::max(1, c->TextWidth("0")));
}

bool TwwCustomDBGrid::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  TDataSet* ds = FDataLink->DataSet();
  if (FDataLink->Active() && ds && ds->Active()) {
    // One row per wheel notch and at least one, so the small deltas of a fine wheel still move:
    // 240 gives two rows and 40 gives one.
    const int steps = std::max(1, std::abs(WheelDelta) / WHEEL_DELTA);
    for (int i = 0; i < steps; ++i) {
      if (WheelDelta < 0) NextRow(false);
      else PriorRow();
    }
  }
  return true;
}

void TwwCustomDBGrid::TimedScroll(TGridScrollDirection Direction) {
  if (!FDataLink->Active()) return;
  // The distance goes one record past the edge of the rows shown, which makes the data scroll.
  // With ten rows and row 2 active, up is -3 and down is +8, while the last visible row would be
  // +7.
  if (Direction.Contains(sdUp)) MoveByRows(-(FDataLink->ActiveRecord() + 1));
  if (Direction.Contains(sdDown)) MoveByRows(FDataLink->RecordCount() - FDataLink->ActiveRecord());
  if (Direction.Contains(sdLeft) || Direction.Contains(sdRight)) TCustomGrid::TimedScroll(Direction);
}

void TwwCustomDBGrid::WMVScroll(TMessage& Message) {
  Message.Result = 0;
  if (!FDataLink->Active() || !FocusGrid()) return;
  TDataSet* ds = FDataLink->DataSet();
  switch (LOWORD(Message.WParam)) {
    case SB_LINEUP: PriorRow(); break;
    case SB_LINEDOWN: NextRow(false); break;
    case SB_PAGEUP: MoveByRows(-VisibleDataRowCount()); break;
    case SB_PAGEDOWN: MoveByRows(VisibleDataRowCount()); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      const int pos = static_cast<int>(HIWORD(Message.WParam));
      if (ds->IsSequenced()) {
        // A pending edit is posted before the position is read and changed, so a refused post
        // stops the scroll.
        ds->CheckBrowseMode();
        const int before = ds->RecNo();
        // For a sequenced dataset the thumb position is a record number: among 50 records, 20 goes
        // to record 20, while 1 or less and 50 or more go to the ends.
        if (pos <= 1) ds->First();
        else if (pos < ds->RecordCount()) ds->SetRecNo(pos);
        else ds->Last();
        if (ds->RecNo() != before) DoTopRowChanged();
      } else {
        // Without record numbers the thumb has a few fixed positions: the ends go to the first and
        // last record, their neighbours move by a page, and 2 in the middle does nothing.
        switch (pos) {
          case 0: ds->First(); break;
          case 1: MoveByRows(-VisibleDataRowCount()); break;
          case 3: MoveByRows(VisibleDataRowCount()); break;
          case 4: ds->Last(); break;
          default: break;
        }
      }
      break;
    }
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    default: break;
  }
}

// ===========================================================================
// Focus

void TwwCustomDBGrid::DoEnter() {
  TCustomGrid::DoEnter();
  FFocused = true;
  InstallKeyboardHook();
  if (FPaintOptions->ActiveRecordColor() != wwclNone && !FOptions.Contains(dgAlwaysShowSelection))
    InvalidateCurrentRow();
  Invalidate();
}

void TwwCustomDBGrid::DoExit() {
  // A grid nested in another leaves the keyboard hook in place when it loses the focus.
  if (!dynamic_cast<TwwCustomDBGrid*>(Parent())) RemoveKeyboardHook();
  if (FDataLink->Active()) {
    TDataSet* ds = FDataLink->DataSet();
    try {
      // With dgCancelOnExit an inserted record nobody has touched is dropped; anything else
      // pending is committed.
      if (FOptions.Contains(dgCancelOnExit) && ds->State() == dsInsert && !ds->Modified() && !FDataLink->Modified)
        ds->Cancel();
      else
        FDataLink->UpdateRecord();
    } catch (...) {
      // A refused commit keeps the grid focused.
      if (CanFocus()) SetFocus();
      // Returns before the base DoExit, so FFocused stays true and no exit event is raised for a
      // grid that keeps the focus.
      return;
    }
  }
  TCustomGrid::DoExit();
  FFocused = false;
  Invalidate();
}

// ===========================================================================
// Cells, columns and sizes

bool TwwCustomDBGrid::SelectCell(int ACol, int /*ARow*/) {
  // Runs before the move, so Col() is still the column being left. No move is refused here, as the
  // result is always true.
  if (ACol != Col() && ACol >= IndicatorOffset()) ColExit();
  return true;
}

void TwwCustomDBGrid::TopLeftChanged() {
  HideCellHint();
  TCustomGrid::TopLeftChanged();
  OnLeftColChanged(this, LeftCol());
  // After a scroll the editor's cell lies elsewhere, so a visible editor has to be placed again.
  if (FInplaceEdit && FInplaceEdit->Visible()) UpdateEdit();
}

void TwwCustomDBGrid::ColumnMoved(int FromIndex, int ToIndex) {
  // Grid columns count the indicator and data columns do not; a move that involves the indicator
  // gives a negative index and changes no order here.
  const int from = DataColOf(FromIndex), to = DataColOf(ToIndex);
  TCustomGrid::ColumnMoved(FromIndex, ToIndex);
  if (from < 0 || to < 0 || from == to) return;
  if (!FUseTFields) {
    if (from < FSelected->Count() && to < FSelected->Count()) FSelected->Move(from, to);
  } else if (TField* f = FieldAt(from)) {
    TField* target = FieldAt(to);
    TDataSet* ds = FDataLink->DataSet();
    // The dataset may hold fields the grid does not show, so the new place is the target field's
    // own index in the dataset and not the grid column.
    if (target && ds) ds->Fields()->SetFieldIndex(f, ds->Fields()->IndexOf(target));
  }
  LayoutChanged();
  OnColumnMoved(this, from, to);
}

void TwwCustomDBGrid::MoveWithGroups(int Source, int Target) {
  auto group = [&](int col) { return ColumnByIndex(DataColOf(col))->GroupName(); };
  // The grid columns of the group run a grouped column lies in.
  auto run = [&](int col, int& first, int& last) {
    // The run is widened in both directions while the group name matches, ignoring case. It does
    // not grow into the frozen columns or past the last column.
    const String g = group(col);
    first = last = col;
    while (first - 1 >= std::max(IndicatorOffset(), FixedCols()) && SameText(group(first - 1), g)) --first;
    while (last + 1 < ColCount() && SameText(group(last + 1), g)) ++last;
  };
  const String source = group(Source), target = group(Target);
  int first = 0, last = 0;
  if (FGroupDrag && !source.empty()) {
    run(Source, first, last);
    if (Target >= first && Target <= last) return;
    int tFirst = Target, tLast = Target;
    if (!target.empty()) run(Target, tFirst, tLast);
    const int n = last - first + 1;
    if (Target > last) {
      const int to = target.empty() ? Target : tLast;
      // Moving right starts with the last column, so the ones still to be moved keep their
      // indices: columns 2 and 3 going to end at 6 are moved 3 to 6, then 2 to 5.
      for (int k = 0; k < n; ++k) MoveColumn(last - k, to - k);
    } else {
      const int to = target.empty() ? Target : tFirst;
      // Moving left starts with the first column: 5 and 6 going to 2 are moved 5 to 2, then 6 to
      // 3, which keeps their order.
      for (int k = 0; k < n; ++k) MoveColumn(first + k, to + k);
    }
  } else if (FInGroupDrag && !source.empty()) {
    run(Source, first, last);
    // A column dragged inside its group stays within it; a drop outside the run moves nothing.
    if (Target >= first && Target <= last) MoveColumn(Source, Target);
  } else if (!target.empty()) {
    // A column dropped onto a group goes before or after the whole group.
    run(Target, first, last);
    // Taking the near end when coming from the right and the far end when coming from the left
    // keeps the dropped column from splitting the group.
    const int to = Target < Source ? first : last;
    MoveColumn(Source, to);
    ScrollColumnIntoView(to);
  } else {
    MoveColumn(Source, Target);
  }
  InvalidateTitles();
}

void TwwCustomDBGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                      TGridDrawInfo& FixedInfo) {
  // The base class finds the border under the mouse; the tests that follow can only take sizing
  // back, so a new rule belongs after this call.
  TCustomGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs, FixedInfo);
  // The indicator keeps its width; rows size only with dgRowResize.
  if (State == gsColSizing && Index < IndicatorOffset()) State = gsNormal;
  if (State == gsColSizing && !FOptions.Contains(dgColumnResize)) State = gsNormal;
  if (State == gsRowSizing && !FOptions.Contains(dgRowResize)) State = gsNormal;
  // Frozen columns size only with dgFixedResizable; under proportional sizing
  // the last column's right border does not size.
  if (State == gsColSizing && Index < FixedCols() && !FOptions.Contains(dgFixedResizable)) State = gsNormal;
  if (State == gsColSizing && UsesProportionalWidths() && Index == ColCount() - 1) State = gsNormal;
  // Inside a group, the borders between its columns size only below the
  // group's header band.
  if (State == gsColSizing && TitleOffset() && Y >= 0 && Y < RowHeights(0)) {
    const TGridCoord cell = MouseCell(X - 5, Y);
    if (cell.X >= IndicatorOffset() && cell.Y == 0 && !ColumnByIndex(DataColOf(cell.X))->GroupName().empty()) {
      int first = 0, last = 0;
      GroupSpan(cell.X, first, last);
      // The group's last column is exempt, so the border at the group's end sizes over the full
      // title height.
      if (cell.X < last && Y < GroupHeaderRect(cell.X).bottom) State = gsNormal;
    }
  }
}

// ===========================================================================
// Link cells

void TwwCustomDBGrid::SplitURL(const String& Text, String& Display, String& Address) {
  // The text is split at "#": "Home#www#tip" gives the display "Home" and the address "www", and
  // what follows the second mark is dropped. Without a mark the whole text serves as both, and an
  // empty address falls back to the display part.
  const std::size_t hash = Text.find('#');
  if (hash == String::npos) {
    Address = Text;
    Display = Text;
    return;
  }
  // Copied first, because the caller may pass the same string as Text and as one of the results.
  const String all = Text;
  Display = all.substr(0, hash);
  const std::size_t next = all.find('#', hash + 1);
  Address = all.substr(hash + 1, next == String::npos ? String::npos : next - hash - 1);
  if (Address.empty()) Address = Display;
}

// OnURLOpen sees the address first and may replace it or take over the opening by clearing
// useDefault. The prefix and the scheme test below work on the address as the handler left it.
void TwwCustomDBGrid::DoURLOpen(TField* Field) {
  if (!Field) return;
  String display, address;
  SplitURL(Field->AsString(), display, address);
  bool useDefault = true;
  OnURLOpen(this, address, Field, useDefault);
  if (!useDefault) return;
  const String upper = UpperCase(address);
  const std::size_t at = address.find('@'), dot = address.find('.');
  if (upper.find("MAILTO:") == String::npos && at != String::npos && at > 0 && (dot == String::npos || at < dot))
    address = "MailTo:" + address;
  // Only web and mail addresses go to the shell: a database text naming a
  // program or a local file is not opened.
  const String u = UpperCase(address);
  // rfind with position 0 matches at the very start only, so a scheme name further inside the text
  // does not count. The comparison uses the upper-case copy, while the address is opened as
  // written.
  if (u.rfind("HTTP://", 0) != 0 && u.rfind("HTTPS://", 0) != 0 && u.rfind("MAILTO:", 0) != 0) return;
  const TCursor old = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  ShellExecute(Handle(), "OPEN", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  Screen->SetCursor(old);
}
