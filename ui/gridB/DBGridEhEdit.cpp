// Editing a data grid's cell in place: when the editor may appear, which
// keys it takes, the text it starts with, whether the record may change, and
// how the edited text goes back into the field when the record is written;
// the editor's buttons and its dropped pick list.
#include "gridB/DBGridEhEdit.h"

#include <algorithm>
#include <functional>

#include "comctl/StdCtlCommon.h"
#include "gridB/DBGridEhUtils.h"
#include "gridB/DBLookupGridsEh.h"
#include "gridB/ExtraValueRowEh.h"
#include "gridB/ToolCtrlsEh.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

// ===========================================================================
// The data link's side of an edit.

void TGridDataLinkEh::ResetEdit() {
  if (FModified) {
    RecordChanged(nullptr);
  } else if (DataSet()) {
    DataSet()->Cancel();
  }
}

void TGridDataLinkEh::UpdateData() {
  if (FInUpdateData) return;
  FInUpdateData = true;
  struct Done {
    bool& f;
    ~Done() { f = false; }
  } done{FInUpdateData};
  if (FModified) FGrid->WriteEditorToField();
  FModified = false;
}

// ===========================================================================
// When the editor may appear and what it may do.

TInplaceEditEh* TCustomDBGridEh::CreateCellEditor() { return new TDBGridInplaceEdit(this); }

void TCustomDBGridEh::GetChildren(TGetChildProc Proc, TComponent* Root) {
  TCustomGridEh::GetChildren(
      [&](TComponent* Child) {
        if (Child != FFilterEdit) Proc(Child);
      },
      Root);
}

// The cell editor and the filter row's editor are never open together.
void TCustomDBGridEh::ShowCellEditor() {
  if (FFilterEditing) EndFilterEdit();
  OpenEditor();
}

void TCustomDBGridEh::SyncEditorMode() {
  if (EditorAllowedNow()) ShowCellEditor();
  else CloseEditor();
}

bool TCustomDBGridEh::EditorAllowedNow() const {
  return FDBOptions.Contains(dgAlwaysShowEditor) && !FFilterEditing;
}

bool TCustomDBGridEh::ColumnEditable(int DataCol) {
  if (DataCol < 0 || DataCol >= FColumns->Count()) return false;
  return FDBOptions.Contains(dgEditing) && FColumns->Items(DataCol)->CanEditValue(false);
}

bool TCustomDBGridEh::FieldWritable(TField* Field) {
  if (!Field) return false;
  if (Field->FieldKind != fkLookup) return Field->CanModify();
  if (Field->KeyFields.empty() || !Field->DataSet()) return false;
  std::vector<TField*> keys;
  Field->DataSet()->GetFieldList(keys, Field->KeyFields);
  if (keys.empty()) return false;
  return std::all_of(keys.begin(), keys.end(), [](TField* k) { return k->CanModify(); });
}

bool TCustomDBGridEh::UpdateAllowed() {
  if (!FDataLink->Active()) return false;
  TDataSet* ds = DataSet();
  const bool inserting = ds->State() == dsInsert;
  if (!AllowedOperations.Contains(alopUpdateEh) && !inserting) return false;
  return !ds->IsEmpty() || inserting || AllowedOperations.Contains(alopInsertEh) ||
         AllowedOperations.Contains(alopAppendEh);
}

bool TCustomDBGridEh::EditorCanShow() {
  if (LayoutHeld() || !TCustomGridEh::EditorCanShow()) return false;
  TColumnEh* c = SelectedColumn();
  // A selection the next move clears takes precedence over the editor.
  const bool selected = FSelection.SelectionType() != gstNon && FOptionsEh.Contains(dghClearSelection) &&
                        FAllowedSelections.Contains(gstRectangle);
  if (c && c->ColumnKind() != ckCheckbox && c->ColumnKind() != ckImages && !selected && !FSearching) return true;
  // The editor may stay meant to show; it just is not there for this cell.
  RemoveEditor();
  return false;
}

bool TCustomDBGridEh::EditorAcceptsKey(char Ch) {
  TColumnEh* c = SelectedColumn();
  // A cell made read-only or writable by the cell-parameter handlers.
  const TDBGridInplaceEdit* e = dynamic_cast<const TDBGridInplaceEdit*>(InplaceEditor());
  const bool fromParams = e && e->ReadOnlyFromParams();
  if (!FDataLink->Active() || !c || !c->Field()) return fromParams && !e->ReadOnly();
  if (fromParams && e->ReadOnly()) return false;
  if (c->KeyList()->Count() > 0) return true;
  // Bytes of a character beyond ASCII are text to any text field.
  const unsigned char b = static_cast<unsigned char>(Ch);
  if (b >= 0x80) return c->Field()->DataType() == ftString || c->Field()->DataType() == ftWideString ||
                        c->Field()->DataType() == ftMemo;
  return c->Field()->IsValidChar(b);
}

bool TCustomDBGridEh::EditorCanModify() {
  TColumnEh* c = SelectedColumn();
  if (!c || c->ColumnKind() == ckCheckbox || FSearching) return false;
  // The cell-parameter handlers decided: a writable cell puts the record
  // into edit state whatever the column says.
  if (const TDBGridInplaceEdit* e = dynamic_cast<const TDBGridInplaceEdit*>(InplaceEditor());
      e && e->ReadOnlyFromParams()) {
    if (e->ReadOnly() || !FDataLink->Active()) return false;
    ++FEditorReloadHold;
    FDataLink->Edit();
    --FEditorReloadHold;
    FDataLink->MarkModified();
    return true;
  }
  return PrepareEditModify();
}

bool TCustomDBGridEh::PrepareEditModify() {
  if (FReadOnly || !FDataLink->Active() || FDataLink->ReadOnly() || !FDBOptions.Contains(dgEditing)) return false;
  TColumnEh* c = SelectedColumn();
  if (!c || c->ReadOnly()) return false;
  TField* f = c->Field();
  if (!FieldWritable(f)) return false;
  if (f->IsBlob() && !f->OnSetText && !(FDrawMemoText && f->DataType() == ftMemo)) return false;
  if (!c->CanEditValue(false)) return false;
  // Going into edit state re-reads the record: the editor keeps its text.
  ++FEditorReloadHold;
  struct Release {
    int& n;
    ~Release() { --n; }
  } release{FEditorReloadHold};
  FDataLink->Edit();
  if (!FDataLink->Editing()) return false;
  FDataLink->MarkModified();
  return true;
}

String TCustomDBGridEh::GetCellEditText(int Col, int /*Row*/) {
  FEditText.clear();
  FOwnEditText.clear();
  FEditTextFromParams = false;
  if (!FDataLink->Active()) return FEditText;
  const int dataCol = GridColToDataCol(Col);
  if (dataCol < 0 || dataCol >= FColumns->Count()) return FEditText;
  TColumnEh* c = FColumns->Items(dataCol);
  if (TField* f = c->Field()) {
    if (c->KeyList()->Count() > 0) {
      const int i = c->KeyList()->IndexOf(f->Text());
      if (i >= 0 && i < c->PickList()->Count()) FEditText = c->PickList()->Strings(i);
    } else if (FDrawMemoText && f->DataType() == ftMemo) {
      // The whole memo, its line breaks as the editor shows them.
      String text;
      for (char ch : f->AsString()) {
        if (ch == '\n' && (text.empty() || text.back() != '\r')) text += '\r';
        text += ch;
      }
      FEditText = text;
    } else if (c->ShowsSpecRow()) {
      FEditText = c->DropDownSpecRow()->CellTextAt(0);
    } else {
      FEditText = f->Text();
    }
  }
  // The column's cell-parameter handler may show another text to edit.
  TColCellParamsEh params;
  params.Text = FEditText;
  params.Font = Canvas()->Font();
  if (!GetCellParams(c, params, TGridDrawState(), true, false)) return FEditText;
  FOwnEditText = FEditText;
  FEditText = params.Text;
  FEditTextFromParams = FEditText != FOwnEditText;
  return FEditText;
}

void TCustomDBGridEh::KeepEditTextFromParams(const String& Text) {
  FEditText = Text;
  FEditTextFromParams = FEditText != FOwnEditText;
}

// A text that differs from the one kept is the person's edit.
void TCustomDBGridEh::SetCellEditText(int /*Col*/, int /*Row*/, const String& Text) {
  if (Text != FEditText) FEditTextFromParams = false;
  FEditText = Text;
}

int TCustomDBGridEh::GetCellEditLimit() {
  TColumnEh* c = SelectedColumn();
  if (!c || c->KeyList()->Count() > 0 || !c->Field()) return 0;
  TField* f = c->Field();
  return f->DataType() == ftString || f->DataType() == ftWideString ? f->Size() : 0;
}

String TCustomDBGridEh::GetCellEditMask(int Col, int /*Row*/) {
  if (!FDataLink->Active()) return String();
  const int dataCol = GridColToDataCol(Col);
  if (dataCol < 0 || dataCol >= FColumns->Count()) return String();
  TColumnEh* c = FColumns->Items(dataCol);
  if (!c->EditMask().empty()) return c->EditMask();
  if (c->Field() && c->KeyList()->Count() == 0) return c->Field()->EditMask;
  return String();
}

void TCustomDBGridEh::WriteEditorToField() {
  TColumnEh* c = SelectedColumn();
  // A text the cell-parameter handlers show in place of the cell's own is
  // no value of the cell: unless the person changed it, nothing is written
  // (a Delete at the text's end marks the record modified yet changes no
  // text).
  if (!c || FEditTextFromParams) return;
  TField* f = c->Field();
  const String text = FEditText;
  if (!f) {
    c->WriteCellValue(text, Variant(text), true);
    return;
  }
  auto pickIndex = [&] {
    for (int k = 0; k < c->PickList()->Count(); ++k)
      if (AnsiSameText(c->PickList()->Strings(k), text)) return k;
    return -1;
  };
  switch (c->ColumnKind()) {
    case ckKeyPickList: {
      // The text's place in the pick list gives the stored key; a text
      // outside the list stores nothing unless the handler adds it.
      int i = pickIndex();
      if (i < 0 && !text.empty() && c->OnNotInList) {
        bool recheck = false;
        c->OnNotInList(c, text, recheck);
        if (recheck) i = pickIndex();
      }
      Variant key;
      if (i >= 0 && i < c->KeyList()->Count() && !text.empty()) key = Variant(c->KeyList()->Strings(i));
      c->WriteCellValue(text, key, false);
      return;
    }
    case ckPickList:
      if (c->OnNotInList && pickIndex() < 0) {
        bool recheck = false;
        c->OnNotInList(c, text, recheck);
      }
      c->WriteCellValue(text, Variant(text), true);
      return;
    default:
      if (f->FieldKind == fkLookup) {
        // The lookup's key comes from its list; the text names the entry.
        TDataSet* list = c->GetLookupListDataSet();
        Variant key;
        auto locate = [&] {
          return list && list->Active() && !text.empty() &&
                 list->Locate(f->LookupResultField, Variant(text), TLocateOptions{loCaseInsensitive});
        };
        // An entry taken from the list keeps its own key; else the special
        // row's text stands for the special row's value, and any other
        // text names the first entry of that text.
        Variant chosen;
        auto* editor = dynamic_cast<TDBGridInplaceEdit*>(FEditor);
        const bool picked = editor && editor->ChosenKey(text, chosen);
        TSpecRowEh* specRow = c->DropDownSpecRow();
        const bool special = !picked && specRow->Visible() && AnsiSameText(text, specRow->CellTextAt(0));
        bool found = !picked && !special && locate();
        if (!picked && !special && !found && !text.empty() && c->OnNotInList) {
          bool recheck = false;
          c->OnNotInList(c, text, recheck);
          if (recheck) found = locate();
        }
        if (picked) key = chosen;
        else if (special) key = specRow->Value();
        else if (found) key = list->FieldValues(f->LookupKeyFields);
        if (FieldWritable(f)) {
          f->DataSet()->Edit();
          c->WriteCellValue(text, key, false);
        }
        return;
      }
      c->WriteCellValue(text, Variant(text), true);
  }
}

void TCustomDBGridEh::CopyValueFromPriorRecord() {
  TColumnEh* c = SelectedColumn();
  const int active = FDataLink->Active() ? FDataLink->ActiveRecord() : 0;
  if (active == 0 || !c || !c->Field() || !c->CanEditValue(false)) return;
  TField* f = c->Field();
  TDataSet* ds = f->DataSet();
  const bool lookup = f->FieldKind == fkLookup;
  Variant value;
  FDataLink->SetActiveRecord(active - 1);
  {
    struct Restore {
      TDataLink* l;
      int r;
      ~Restore() { l->SetActiveRecord(r); }
    } restore{FDataLink.get(), active};
    value = lookup ? ds->FieldValues(f->KeyFields) : f->Value();
  }
  FSelection.Clear();
  if (!c->CanEditValue(true)) return;
  if (lookup) SetFieldsValue(ds, f->KeyFields, value);
  else f->SetValue(value);
  ShowCellEditor();
  if (FEditor) FEditor->SelectAll();
}

void TCustomDBGridEh::DoEditButtonClick() {
  if (OnEditButtonClick) OnEditButtonClick(this);
}

// The editor follows the current cell: it closes unless it always shows,
// and an always-shown editor loads the new cell.
void TCustomDBGridEh::EditorCellMoved() {
  if (!FEditor) {
    if (EditorAllowedNow() && HandleAllocated()) ShowCellEditor();
    return;
  }
  if (EditorAllowedNow()) ResetEditorCell();
  else CloseEditor();
}

// The record changed under the editor (another value, a cancel, a post):
// the editor shows the field again.
void TCustomDBGridEh::EditorDataChanged() {
  if (FEditorReloadHold > 0 || !FEditor || !FEditor->EditorVisible()) return;
  ResetEditorCell();
}

void TCustomDBGridEh::DoExit() {
  if (FDataLink->Active()) {
    TDataSet* ds = DataSet();
    try {
      // A new record nobody touched is dropped on leaving the grid.
      if (FDBOptions.Contains(dgCancelOnExit) && ds->State() == dsInsert && !ds->Modified() &&
          !FDataLink->Modified())
        ds->Cancel();
      else
        FDataLink->UpdateRecord();
    } catch (...) {
      if (CanFocus()) SetFocus();
      throw;
    }
  }
  FinishSortMarking();
  TCustomGridEh::DoExit();
}

// ===========================================================================
// Characters: a search takes them, else they open the editor.

bool TCustomDBGridEh::CharSearches() {
  if (FSearching) return true;
  if (FOptionsEh.Contains(dghIncSearch) && !ColumnEditable(SelectedIndex())) return true;
  return FOptionsEh.Contains(dghPreferIncSearch) && !FDBOptions.Contains(dgAlwaysShowEditor) && !EditorShown();
}

void TCustomDBGridEh::WMCharEh(TWMKey& Message) {
  if (FTreeKeyChar) {
    FTreeKeyChar = false;
    const WORD ch = Message.CharCode;
    if (ch == '*' || ch == '+' || ch == '-') return;
  }
  TColumnEh* c = SelectedColumn();
  const bool stepping = c && (c->ColumnKind() == ckCheckbox || c->ColumnKind() == ckImages) &&
                        !FDBOptions.Contains(dgRowSelect);
  const bool editing = FOptions.Contains(goEditing) && (Message.CharCode == 8 || Message.CharCode >= 32);
  if (stepping || !editing || CharSearches()) {
    // The key-press path only.
    TMessage m(WM_CHAR, Message.CharCode, Message.KeyData);
    TCustomControl::Dispatch(m);
    Message.Result = m.Result;
    return;
  }
  WMChar(Message);
}

// ===========================================================================
// The editor.

QUILLA_IMPLEMENT_CLASS(TSizeGripEh)
QUILLA_PUBLISHED(TPopupListboxEh)
QUILLA_IMPLEMENT_CLASS(TDBGridInplaceEdit)

namespace {
int DefaultButtonWidth(bool Flat) {
  MeasureToolCtrls();
  return Flat ? FlatEditButtonWidth + 1 : GetSystemMetrics(SM_CXVSCROLL);
}
}  // namespace

TSizeGripEh::TSizeGripEh(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  FControlStyle.Include(csCaptureMouse);
  SetBounds(0, 0, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYVSCROLL));
  SetColor(clBtnFace);
  SetCursor(crSizeNWSE);
}

void TSizeGripEh::SetCorner(TSizeGripCorner Value) {
  FCorner = Value;
  if (HandleAllocated()) RecreateWnd();
  HandleNeeded();
}

void TSizeGripEh::SetTriangularShape(bool Value) {
  FTriangularShape = Value;
  UpdateRegion();
}

void TSizeGripEh::ShowGrip(bool Visible) {
  SetVisible(Visible);
  if (Visible) {
    HandleNeeded();
    SnapToCorner();
    ShowWindow(Handle(), SW_SHOW);
  }
}

void TSizeGripEh::MoveToSide(int SideCode) {
  TSizeGripCorner c = FCorner;
  switch (SideCode) {
    case 0: c = c == GripTopRight ? GripTopLeft : c == GripBottomRight ? GripBottomLeft : c; break;
    case 1: c = c == GripTopLeft ? GripTopRight : c == GripBottomLeft ? GripBottomRight : c; break;
    case 2: c = c == GripBottomRight ? GripTopRight : c == GripBottomLeft ? GripTopLeft : c; break;
    case 3: c = c == GripTopRight ? GripBottomRight : c == GripTopLeft ? GripBottomLeft : c; break;
    default: break;
  }
  if (c != FCorner) SetCorner(c);
}

void TSizeGripEh::SnapToCorner() {
  TWinControl* p = Parent();
  if (!p) return;
  const int right = p->ClientWidth() - Width(), bottom = p->ClientHeight() - Height();
  const TPoint at = FCorner == GripTopLeft    ? TPoint{0, 0}
                    : FCorner == GripTopRight ? TPoint{right, 0}
                    : FCorner == GripBottomRight ? TPoint{right, bottom}
                                                 : TPoint{0, bottom};
  FInternalMove = true;
  SetBounds(at.x, at.y, Width(), Height());
  FInternalMove = false;
}

void TSizeGripEh::UpdateRegion() {
  if (!HandleAllocated()) return;
  const int w = Width(), h = Height();
  if (FTriangularShape) {
    POINT pts[3];
    switch (FCorner) {
      case GripBottomRight: pts[0] = {0, h}, pts[1] = {w, h}, pts[2] = {w, 0}; break;
      case GripBottomLeft: pts[0] = {w, h}, pts[1] = {0, h}, pts[2] = {0, 0}; break;
      case GripTopLeft: pts[0] = {w - 1, 0}, pts[1] = {0, 0}, pts[2] = {0, h - 1}; break;
      default: pts[0] = {w, h - 1}, pts[1] = {w, 0}, pts[2] = {1, 0}; break;
    }
    SetWindowRgn(Handle(), CreatePolygonRgn(pts, 3, WINDING), TRUE);
  } else {
    SetWindowRgn(Handle(), nullptr, TRUE);
  }
  SnapToCorner();
  SetCursor(FCorner == GripTopLeft || FCorner == GripBottomRight ? crSizeNWSE : crSizeNESW);
}

void TSizeGripEh::CreateWnd() {
  TCustomControl::CreateWnd();
  UpdateRegion();
}

void TSizeGripEh::Paint() {
  TCanvas* c = Canvas();
  const int w = Width();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(TRect{0, 0, w, Height()});
  // Lines parallel to the corner's diagonal, four pixels a group: light,
  // two dark, face.
  const TColor colors[4] = {clBtnHighlight, clBtnShadow, clBtnShadow, clBtnFace};
  auto line = [&](int d, TColor color) {
    c->Pen()->SetColor(color);
    // Bottom-right: from (d, w) to (w, d); the other corners mirror it.
    TPoint a{d, w}, b{w, d};
    const bool left = FCorner == GripBottomLeft || FCorner == GripTopLeft;
    const bool top = FCorner == GripTopLeft || FCorner == GripTopRight;
    if (left) a.x = w - a.x, b.x = w - b.x;
    if (top) a.y = w - a.y, b.y = w - b.y;
    c->MoveTo(a.x, a.y);
    c->LineTo(b.x, b.y);
  };
  for (int g = 1; g < w; g += 4)
    for (int k = 0; k < 4 && g + k < w; ++k) line(g + k, colors[k]);
}

void TSizeGripEh::WndProc(TMessage& Message) {
  TCustomControl::WndProc(Message);
  // Moved by anything but itself: back into its corner.
  if (Message.Msg == WM_MOVE && !FInternalMove) SnapToCorner();
}

void TSizeGripEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  FStart = FLast = ClientToScreen(TPoint{X, Y});
  if (TWinControl* p = Parent()) {
    FStartClientWidth = p->ClientWidth();
    FStartClientHeight = p->ClientHeight();
    FStartWidth = p->Width();
    FStartHeight = p->Height();
  }
}

void TSizeGripEh::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  TWinControl* p = Parent();
  if (!p || !Shift.Contains(ssLeft) || GetCapture() != Handle() || FInternalMove) return;
  const TPoint at = ClientToScreen(TPoint{X, Y});
  if (at.x == FLast.x && at.y == FLast.y) return;
  const int workRight = GetSystemMetrics(SM_CXSCREEN), workBottom = GetSystemMetrics(SM_CYSCREEN);
  const int oldW = p->ClientWidth(), oldH = p->ClientHeight();
  const int dx = at.x - FStart.x, dy = at.y - FStart.y;
  const bool right = FCorner == GripTopRight || FCorner == GripBottomRight;
  const bool bottom = FCorner == GripBottomRight || FCorner == GripBottomLeft;
  int left = p->Left(), top = p->Top(), width = p->Width(), height = p->Height();
  const int frameW = FStartWidth - FStartClientWidth, frameH = FStartHeight - FStartClientHeight;
  if (right) {
    width = std::max(Width(), FStartClientWidth + dx) + frameW;
    width -= std::max(0, left + width - workRight);
  } else {
    width = std::max(Width() + frameW, FStartWidth - dx);
    const int rightEdge = left + p->Width();
    width = std::min(width, rightEdge);
    left = rightEdge - width;
  }
  if (bottom) {
    height = std::max(Height(), FStartClientHeight + dy) + frameH;
    height -= std::max(0, top + height - workBottom);
  } else {
    height = std::max(Height() + frameH, FStartHeight - dy);
    const int bottomEdge = top + p->Height();
    height = std::min(height, bottomEdge);
    top = bottomEdge - height;
  }
  p->SetBounds(left, top, width, height);
  FLast = at;
  if (p->ClientWidth() != oldW || p->ClientHeight() != oldH) {
    if (OnHostResized) OnHostResized(this);
  }
  SnapToCorner();
}

TPopupListboxEh::TPopupListboxEh(TComponent* AOwner) : TCustomListBox(AOwner) {
  FControlStyle.Include(csReplicatable);
  SetVisible(false);
  SetBorderStyle(bsNone);  // framed by its raised edge
  SetTabStop(false);
  FSizeGrip = new TSizeGripEh(this);
  FSizeGrip->SetVisible(false);
  FSizeGrip->SetParent(this);
  OnData = TLBGetDataEvent(this, &TPopupListboxEh::SupplyVirtualItem);
  // A window of its own on the desktop, so that showing it shows its grip.
  SetParentWindow(GetDesktopWindow());
}

TPopupListboxEh::TPopupListboxEh(TComponent* AOwner, TDBGridInplaceEdit* Editor) : TPopupListboxEh(AOwner) {
  FEditor = Editor;
}

TPopupListboxEh::TPopupListboxEh(TComponent* AOwner, std::function<void(bool Accept)> CloseUp)
    : TPopupListboxEh(AOwner) {
  FCloseUp = std::move(CloseUp);
}

void TPopupListboxEh::CreateParams(TCreateParams& Params) {
  TCustomListBox::CreateParams(Params);
  FBorderWidth = Ctl3D() ? 2 : 0;
  Params.Style = (Params.Style & ~(WS_CHILD | WS_VISIBLE | WS_BORDER)) | WS_POPUP | WS_CLIPCHILDREN;
  if (!Ctl3D()) Params.Style |= WS_BORDER;
  Params.ExStyle = (Params.ExStyle & ~WS_EX_CLIENTEDGE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  Params.WindowClass.style |= CS_SAVEBITS;
  Params.WndParent = nullptr;
  // Entries with images are drawn by the list itself: the window it
  // belongs to hands the drawing back to it.
  if (auto* owner = dynamic_cast<TWinControl*>(Owner()); FImages && owner && owner->HandleAllocated())
    Params.WndParent = owner->Handle();
}

// A wheel nobody else takes moves the list by one row per notch.
bool TPopupListboxEh::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TCustomListBox::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  SetTopIndex(TopIndex() + (WheelDelta < 0 ? 1 : -1));
  return true;
}

void TPopupListboxEh::CreateWnd() {
  TCustomListBox::CreateWnd();
  // The list never takes the focus, yet draws its chosen entry as focused:
  // its window class is told once that it has it.
  CallWindowProc(DefWndProc(), Handle(), WM_SETFOCUS, 0, 0);
  if (FExternalItems) SetCount(FExternalItems->Count());
}

int TPopupListboxEh::BorderSize() {
  RECT r{0, 0, 0, 0};
  const DWORD style = HandleAllocated() ? static_cast<DWORD>(GetWindowLong(Handle(), GWL_STYLE))
                                        : WS_POPUP | (Ctl3D() ? 0 : WS_BORDER);
  const DWORD exStyle = HandleAllocated() ? static_cast<DWORD>(GetWindowLong(Handle(), GWL_EXSTYLE)) : 0;
  AdjustWindowRectEx(&r, style & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL), FALSE, exStyle);
  return (r.bottom - r.top) + 2 * (Ctl3D() ? 2 : 0);
}

void TPopupListboxEh::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (!FSizeGrip) {  // still being made
    TCustomListBox::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  const int b = BorderSize();
  int i = ItemHeight();
  if (i <= 0) i = TextHeight();
  i = std::max(1, i);
  FRowCount = std::max((AHeight - b) / i, 1);
  TCustomListBox::SetBounds(ALeft, ATop, AWidth, b + i * FRowCount);
}

void TPopupListboxEh::FitRows(int Rows) { SetHeight(std::max(Rows, 1) * ItemHeight() + BorderSize()); }

int TPopupListboxEh::TextHeight() {
  Canvas()->Font()->Assign(Font());
  return Canvas()->TextHeight("Wg");
}

void TPopupListboxEh::PaintNonClientBorder() {
  if (FBorderWidth <= 0 || !HandleAllocated()) return;
  HDC dc = GetWindowDC(Handle());
  RECT r{0, 0, Width(), Height()};
  DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
  InflateRect(&r, -1, -1);
  DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  ReleaseDC(Handle(), dc);
}

void TPopupListboxEh::WndProc(TMessage& Message) {
  auto pointOf = [&Message] {
    return TPoint{static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))};
  };
  switch (Message.Msg) {
    case WM_MOUSEACTIVATE: Message.Result = MA_NOACTIVATE; return;
    case WM_MOUSEWHEEL:
      // The wheel goes through the list's own wheel handling, not the
      // window class's page-wise scrolling.
      DoMouseWheel(KeysToShiftState(LOWORD(Message.WParam)), static_cast<short>(HIWORD(Message.WParam)),
                   pointOf());
      Message.Result = 1;
      return;
    case WM_CHAR:
      if (TypeAhead(static_cast<UINT>(Message.WParam))) {
        Message.Result = 0;
        return;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int i = ItemAtPos(pointOf(), true);
      if (i >= 0) SetItemIndex(i);
      SetCapture(Handle());
      Message.Result = 0;
      return;
    }
    case WM_MOUSEMOVE: {
      const TPoint p = pointOf();
      // Pressed or hovering, the entry under the mouse is the chosen one.
      const bool moved = p.x != FLastMouse.x || p.y != FLastMouse.y;
      FLastMouse = p;
      if (GetCapture() == Handle() || (moved && (Message.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0)) {
        const int i = ItemAtPos(p, true);
        if (i >= 0 && i != ItemIndex()) SetItemIndex(i);
        if (GetCapture() == Handle()) {
          Message.Result = 0;
          return;
        }
      }
      break;
    }
    case WM_SIZE:
      TCustomListBox::WndProc(Message);
      FSizeGrip->SnapToCorner();
      GripResized = true;
      return;
    case SizeGripPositionMessage:
      FSizeGrip->MoveToSide(static_cast<int>(Message.WParam));
      return;
    case WM_NCCALCSIZE: {
      TCustomListBox::WndProc(Message);
      RECT* r = Message.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                               : reinterpret_cast<RECT*>(Message.LParam);
      if (r) {
        InflateRect(r, -FBorderWidth, -FBorderWidth);
        if (r->right < r->left) r->right = r->left;
        if (r->bottom < r->top) r->bottom = r->top;
      }
      return;
    }
    case WM_NCPAINT:
      TCustomListBox::WndProc(Message);
      PaintNonClientBorder();
      return;
    case WM_WINDOWPOSCHANGING:
      KeepGripRoom(this, Message);
      break;
    case CM_CTL3DCHANGED:
      TCustomListBox::WndProc(Message);
      FBorderWidth = Ctl3D() ? 2 : 0;
      if (HandleAllocated()) RecreateWnd();
      return;
    case WM_LBUTTONUP: {
      if (GetCapture() == Handle()) ReleaseCapture();
      const TPoint p = pointOf();
      const TRect r = ClientRect();
      if (PtInRect(&r, POINT{p.x, p.y})) {
        const int i = ItemAtPos(p, true);
        if (i >= 0) SetItemIndex(i);
        if (FEditor) FEditor->CloseUp(true);
        else if (FCloseUp) FCloseUp(true);
      }
      Message.Result = 0;
      return;
    }
    default: break;
  }
  TCustomListBox::WndProc(Message);
}

TDBGridInplaceEdit::TDBGridInplaceEdit(TComponent* AOwner) : TInplaceEditEh(AOwner) {}

void TCustomDBGridEh::ColumnRemoved(const TCollectionItem* Item) {
  if (auto* editor = dynamic_cast<TDBGridInplaceEdit*>(InplaceEditor())) editor->ColumnRemoved(Item);
  // The text typed for the column edited goes with it: the editor loads the
  // cell that takes its place once the columns are laid out again.
  if (SelectedColumnIs(Item)) FEditorCol = FEditorRow = -1;
  FilterColumnRemoved(Item);
  // A watcher told may take itself off.
  const std::vector<TColumnsWatcherEh*> watchers = FColumnsWatchers;
  for (TColumnsWatcherEh* w : watchers)
    if (std::find(FColumnsWatchers.begin(), FColumnsWatchers.end(), w) != FColumnsWatchers.end())
      w->GridColumnRemoved(this, Item);
}

void TCustomDBGridEh::AddColumnsWatcher(TColumnsWatcherEh* Watcher) {
  if (Watcher && std::find(FColumnsWatchers.begin(), FColumnsWatchers.end(), Watcher) == FColumnsWatchers.end())
    FColumnsWatchers.push_back(Watcher);
}

void TCustomDBGridEh::RemoveColumnsWatcher(TColumnsWatcherEh* Watcher) { std::erase(FColumnsWatchers, Watcher); }

TColumnEh* TDBGridInplaceEdit::Column() const { return DBGrid() ? DBGrid()->SelectedColumn() : nullptr; }

bool TDBGridInplaceEdit::HasDropDownButton() const {
  TColumnEh* c = Column();
  return c && c->HasDropDownButton();
}

bool TDBGridInplaceEdit::MainButtonKind(TDrawButtonKindEh& Kind) const {
  TColumnEh* c = Column();
  return c && c->MainButtonKind(Kind);
}

TRect TDBGridInplaceEdit::ButtonRect(int Index) const {
  TColumnEh* c = Column();
  return c ? c->EditButtonRect(Index, TRect{0, 0, Width(), Height()}, Mirrored()) : TRect{};
}

int TDBGridInplaceEdit::ButtonAt(int X, int Y) const {
  TColumnEh* c = Column();
  return c ? c->EditButtonAt(TRect{0, 0, Width(), Height()}, X, Y, Mirrored()) : -2;
}

bool TDBGridInplaceEdit::Mirrored() const { return DBGrid() && DBGrid()->UseRightToLeftReading(); }

TRect TDBGridInplaceEdit::MirrorRect(const TRect& R) const {
  return Mirrored() ? TRect{Width() - R.right, R.top, Width() - R.left, R.bottom} : R;
}

// ---------------------------------------------------------------------------
// A column's edit buttons, shared by the editor and by cells that always
// show them: the main button at the right, the visible edit buttons left of
// it (the last one nearest).

bool TColumnEh::HasDropDownButton() const {
  if (ButtonStyle() != cbsAuto) return false;
  switch (ColumnKind()) {
    case ckPickList:
    case ckKeyPickList: return true;
    case ckLookup: return TDBGridInplaceEdit::ColumnEditStyle(const_cast<TColumnEh*>(this)) == iesDataList;
    default: return TDBGridInplaceEdit::ColumnEditStyle(const_cast<TColumnEh*>(this)) == iesDateCalendar;
  }
}

bool TColumnEh::MainButtonKind(TDrawButtonKindEh& Kind) const {
  switch (ButtonStyle()) {
    case cbsEllipsis: Kind = bkEllipsisEh; return true;
    case cbsUpDown: Kind = bkUpDownEh; return true;
    case cbsDropDown: Kind = bkDropDownEh; return true;
    case cbsNone: return false;
    default: Kind = bkDropDownEh; return HasDropDownButton();
  }
}

namespace {
int EditButtonWidth(TEditButtonEh* Button, bool Flat) {
  return Button->Width() > 0 ? Button->Width() + (Flat ? 1 : 0) : DefaultButtonWidth(Flat);
}
bool GridIsFlat(const TColumnEh* Column) { return Column->Grid() && Column->Grid()->Flat(); }
}  // namespace

int TColumnEh::GetEditButtonsWidth() const {
  const bool flat = GridIsFlat(this);
  int width = 0;
  if (TDrawButtonKindEh kind; MainButtonKind(kind)) width += DefaultButtonWidth(flat);
  for (int i = 0; i < EditButtons()->Count(); ++i)
    if (EditButtons()->Items(i)->Visible()) width += EditButtonWidth(EditButtons()->Items(i), flat);
  return width;
}

int TColumnEh::EditButtonsHeight(int AreaHeight) const {
  const bool flat = GridIsFlat(this);
  // A button keeps to its own proportions where the row is more than half
  // as high again as it is wide; the lowest button sets the height of all.
  // (A flat button's room holds its parting line besides its face.)
  auto roomy = [&](int Width) { return EditButtonHeightFor(Width, true) < AreaHeight; };
  const int line = flat ? 1 : 0;
  int height = AreaHeight;
  if (TDrawButtonKindEh kind; MainButtonKind(kind)) {
    const int w = DefaultButtonWidth(flat) - line;
    if (roomy(w)) height = std::min(height, EditButtonHeightFor(w, flat));
  }
  for (int i = 0; i < EditButtons()->Count(); ++i) {
    TEditButtonEh* b = EditButtons()->Items(i);
    if (!b->Visible()) continue;
    const int w = EditButtonWidth(b, flat) - line;
    if (roomy(w)) height = std::min(height, w);
  }
  return height;
}

TRect TColumnEh::EditButtonRect(int Index, const TRect& Area, bool Mirrored) const {
  const bool flat = GridIsFlat(this);
  const int bottom = Area.top + EditButtonsHeight(Area.bottom - Area.top);
  // Laid out from the right edge; mirrored, from the left edge.
  auto place = [&](int Right, int Width) {
    return Mirrored ? TRect{Area.left + Area.right - Right, Area.top, Area.left + Area.right - Right + Width, bottom}
                    : TRect{Right - Width, Area.top, Right, bottom};
  };
  int right = Area.right;
  if (TDrawButtonKindEh kind; MainButtonKind(kind)) {
    const int w = DefaultButtonWidth(flat);
    if (Index == -1) return place(right, w);
    right -= w;
  }
  for (int i = EditButtons()->Count() - 1; i >= 0; --i) {
    TEditButtonEh* b = EditButtons()->Items(i);
    if (!b->Visible()) continue;
    const int w = EditButtonWidth(b, flat);
    if (i == Index) return place(right, w);
    right -= w;
  }
  return TRect{};
}

int TColumnEh::EditButtonAt(const TRect& Area, int X, int Y, bool Mirrored) const {
  for (int i = -1; i < EditButtons()->Count(); ++i) {
    if (TDrawButtonKindEh kind; i == -1 && !MainButtonKind(kind)) continue;
    if (i >= 0 && !EditButtons()->Items(i)->Visible()) continue;
    const TRect r = EditButtonRect(i, Area, Mirrored);
    if (X >= r.left && X < r.right && Y >= r.top && Y < r.bottom) return i;
  }
  return -2;
}

namespace {
// A glyph button: a flat one is framed in the cell's colour around a button
// face, another is a raised button; its picture (the first of the strip)
// sits centred on the face, cut to it.
void PaintGlyphButton(HDC DC, TRect Rect, TEditButtonEh* Button, TColor Color, bool Flat) {
  if (Flat) {
    HBRUSH frame = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(Color)));
    FrameRect(DC, &Rect, frame);
    DeleteObject(frame);
    InflateRect(&Rect, -1, -1);
    HBRUSH face = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(clBtnFace)));
    FillRect(DC, &Rect, face);
    DeleteObject(face);
  } else {
    DrawEdge(DC, &Rect, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    InflateRect(&Rect, -2, -2);
  }
  TBitmap* glyph = Button->Glyph();
  if (glyph->Empty() || Rect.right <= Rect.left || Rect.bottom <= Rect.top) return;
  const int w = glyph->Width() / std::max(1, Button->NumGlyphs()), h = glyph->Height();
  const int x = (Rect.left + Rect.right - w) / 2, y = (Rect.top + Rect.bottom - h) / 2;
  const int saved = SaveDC(DC);
  IntersectClipRect(DC, std::max(x, Rect.left), std::max(y, Rect.top), std::min(x + w, Rect.right),
                    std::min(y + h, Rect.bottom));
  TCanvas canvas;
  canvas.SetHandle(DC);
  canvas.Draw(x, y, glyph);
  canvas.SetHandle(nullptr);
  RestoreDC(DC, saved);
}
}  // namespace

void PaintColumnEditButtons(HDC DC, TColumnEh* Column, const TRect& Area, TColor Color, bool Enabled,
                            int PressedButton, int MainDown, bool InEditor, bool Mirrored) {
  const bool flat = GridIsFlat(Column);
  // A flat button keeps the pixel of its room on the text's side for a line
  // that parts it from the text or the button before it: button face in the
  // editor and under a pressed button, else the cell's colour.
  auto face = [&](int Index, bool Pressed) {
    TRect r = Column->EditButtonRect(Index, Area, Mirrored);
    if (flat && r.right > r.left) {
      HBRUSH line = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(InEditor || Pressed ? clBtnFace : Color)));
      TRect l = Mirrored ? TRect{r.right - 1, r.top, r.right, r.bottom} : TRect{r.left, r.top, r.left + 1, r.bottom};
      FillRect(DC, &l, line);
      DeleteObject(line);
      if (Mirrored) --r.right;
      else ++r.left;
    }
    return r;
  };
  if (TDrawButtonKindEh kind; Column->MainButtonKind(kind))
    PaintEditButtonFace(DC, face(-1, MainDown != 0), Color, kind, MainDown, flat, true, Enabled, 0);
  for (int i = 0; i < Column->EditButtons()->Count(); ++i) {
    TEditButtonEh* b = Column->EditButtons()->Items(i);
    if (!b->Visible()) continue;
    if (b->Style() == ebsGlyphEh) {
      PaintGlyphButton(DC, face(i, PressedButton == i), b, Color, flat);
      continue;
    }
    TDrawButtonKindEh kind = bkDropDownEh;
    switch (b->Style()) {
      case ebsEllipsisEh: kind = bkEllipsisEh; break;
      case ebsUpDownEh: kind = bkUpDownEh; break;
      case ebsPlusEh: kind = bkPlusEh; break;
      case ebsMinusEh: kind = bkMinusEh; break;
      default: break;
    }
    PaintEditButtonFace(DC, face(i, PressedButton == i), Color, kind, PressedButton == i, flat, true,
                        Enabled && b->Enabled(), 0);
  }
}

void TDBGridInplaceEdit::LoadFromGrid() {
  CloseUp(false);
  FHasChosenKey = false;
  TInplaceEditEh::LoadFromGrid();
  LoadStyleContents();
  TColumnEh* c = Column();
  FButtonsWidth = c ? c->GetEditButtonsWidth() : 0;
}

TRect TDBGridInplaceEdit::TextRect() const {
  TCustomDBGridEh* g = DBGrid();
  TRect r = g && g->Flat() ? TRect{2, 1, Width() - 2, Height() - 1} : TRect{2, 2, Width() - 2, Height()};
  // A rectangle lower than a line of text takes a pixel more where there
  // is one.
  if (r.bottom < Height() && HandleAllocated() && r.bottom - r.top < ScreenFontHeight(Font())) ++r.bottom;
  // The image and the tree area stand where the text begins, the buttons
  // where it ends: left and right, or the other way round in a right-to-left
  // grid.
  int start = 0;
  if (TColumnEh* c = Column()) {
    if (c->ImageList() && c->ShowImageAndText()) start += c->ImageList()->Width() + 5;
    if (const int tree = g->NodeAreaWidth(c->Index())) start += tree + 1;
  }
  if (Mirrored()) {
    r.left += FButtonsWidth;
    r.right -= start;
  } else {
    r.left += start;
    r.right -= FButtonsWidth;
  }
  r.right = std::max(r.left, r.right);
  return r;
}

void TDBGridInplaceEdit::PaintCellImage() {
  TColumnEh* c = Column();
  if (!c || !HandleAllocated() || !EditorVisible() || !c->ImageList() || !c->ShowImageAndText() || FImageIndex < 0)
    return;
  TCustomImageList* images = c->ImageList();
  const int tree = DBGrid()->NodeAreaWidth(c->Index());
  HDC dc = GetDC(Handle());
  DrawListImage(dc, MirrorRect(TRect{tree + 2, 0, tree + images->Width() + 2, Height()}), images, false, FImageIndex);
  ReleaseDC(Handle(), dc);
}

void TDBGridInplaceEdit::PaintTreeArea() {
  TColumnEh* c = Column();
  TCustomDBGridEh* g = DBGrid();
  if (!c || !HandleAllocated() || !EditorVisible()) return;
  const int tree = g->NodeAreaWidth(c->Index());
  if (tree <= 0) return;
  // The grid draws the current row's tree area as it draws it in the cell:
  // in its own coordinates, at the cell's place (mirrored as the grid
  // mirrors its cells) and with the row line's edges (which fall outside the
  // editor), so that its lines meet the rows above and below dot for dot.
  const int w = Width(), h = Height();
  const bool mirrored = Mirrored();
  const int left = mirrored ? g->ClientWidth() - Left() - w : Left();
  HDC dc = GetDC(Handle());
  const int saved = SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, mirrored ? left + w : left, Top(), nullptr);
  SetWindowExtEx(dc, mirrored ? -w : w, h, nullptr);
  SetViewportExtEx(dc, w, h, nullptr);
  {
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Brush()->SetColor(Color());
    g->PaintNodeLines(&canvas, TRect{left, Top(), left + tree, Top() + h}, true);
    canvas.SetHandle(nullptr);
  }
  RestoreDC(dc, saved);
  ReleaseDC(Handle(), dc);
}

void TDBGridInplaceEdit::RefreshImageIndex() {
  TColumnEh* c = Column();
  if (!c || !c->ImageList()) return;
  int index = FImageIndex;
  if (c->PickList()->Count() > 0) {
    index = c->PickList()->IndexOf(Text());
  } else if (TField* f = c->Field()) {
    NumberImageIndex(f, index);
  }
  if (index == -1) index = c->NotInKeyListIndex();
  if (index == FImageIndex) return;
  FImageIndex = index;
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
}

void TDBGridInplaceEdit::AdjustEditRect() {
  if (!HandleAllocated()) return;
  RECT r = TextRect();
  SendMessage(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
  SendMessage(Handle(), EM_SCROLLCARET, 0, 0);
}

void TDBGridInplaceEdit::PaintRequiredMark() {
  TColumnEh* c = Column();
  if (!c || !HandleAllocated() || !c->RequiredMarkWanted(this, Text())) return;
  const TRect r = TextRect();
  HDC dc = GetDC(Handle());
  HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, r.left + 2, ClientHeight() - 1, nullptr);
  LineTo(dc, r.right - 3, ClientHeight() - 1);
  SelectObject(dc, old);
  DeleteObject(pen);
  ReleaseDC(Handle(), dc);
}

void TDBGridInplaceEdit::PaintButtons() {
  TColumnEh* c = Column();
  if (FButtonsWidth <= 0 || !HandleAllocated() || !c) return;
  HDC dc = GetDC(Handle());
  int mainDown = 0;
  if (TDrawButtonKindEh kind; c->MainButtonKind(kind))
    mainDown = FPressedButton == -1 ? (FPressedLower && kind == bkUpDownEh ? 2 : 1) : FListVisible || FValuePopup ? 1 : 0;
  PaintColumnEditButtons(dc, c, TRect{0, 0, Width(), Height()}, DBGrid()->Color(), DBGrid()->DataLink()->Active(),
                         FPressedButton, mainDown, true, Mirrored());
  ReleaseDC(Handle(), dc);
}

// A press runs the button's down handler, then its click handler; a
// handler that reports Handled stops the editor's own reaction.
void TDBGridInplaceEdit::StepByButton(bool Lower) {
  TColumnEh* c = Column();
  if (!c || !c->CanEditValue(true)) return;
  // Text typed so far is written first, so that the step starts from it.
  if (DBGrid()->FDataLink->Modified()) DBGrid()->FDataLink->UpdateRecord();
  // A list steps to the previous entry on the upper half.
  const double sign = c->ColumnKind() == ckSimple ? 1.0 : -1.0;
  c->StepValue(Lower ? -c->Increment() * sign : sign * c->Increment());
}

void TDBGridInplaceEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TInplaceEditEh::MouseDown(Button, Shift, X, Y);
  TColumnEh* c = Column();
  if (Button != mbLeft || !Shift.Contains(ssDouble) || !c || !c->DblClickNextVal()) return;
  // Text typed so far is written first, so that the step starts from it.
  if (DBGrid()->FDataLink->Modified()) DBGrid()->FDataLink->UpdateRecord();
  c->StepValue(Shift.Contains(ssShift) ? -1 : 1);
}

void TDBGridInplaceEdit::ButtonPressed(int Index, bool Lower) {
  TColumnEh* c = Column();
  if (!c) return;
  bool handled = false, autoRepeat = false;
  if (Index == -1) {
    if (c->OnEditButtonDown) c->OnEditButtonDown(this, !Lower, autoRepeat, handled);
    if (!handled && c->ButtonStyle() == cbsUpDown) {
      StepByButton(Lower);
    } else if (!handled && !FListVisible && !FValuePopup && (HasDropDownButton() || HasCalculator())) {
      DropDown();
      FSuppressClickCloseUp = true;
    }
    handled = false;
    // An ellipsis or drop-down button of the column's own reaches the
    // grid's handler.
    if (c->ButtonStyle() == cbsEllipsis || c->ButtonStyle() == cbsDropDown) DBGrid()->DoEditButtonClick();
    if (c->OnEditButtonClick) c->OnEditButtonClick(this, handled);
    if (!handled && (FListVisible || FValuePopup) && !FSuppressClickCloseUp) CloseUp(false);
    FSuppressClickCloseUp = false;
    return;
  }
  if (Index >= c->EditButtons()->Count()) return;
  if (SwallowMenuPress(Index)) return;
  TEditButtonEh* b = c->EditButtons()->Items(Index);
  if (b->OnDown) b->OnDown(this, !Lower, autoRepeat, handled);
  if (!handled && ShowButtonMenu(Index)) return;
  handled = false;
  b->ExecuteClick(this, handled);
  if (!handled) DBGrid()->DoEditButtonClick();
}

void TDBGridInplaceEdit::WndProc(TMessage& Message) {
  // Typing in a column that drops down by itself opens its list first; the
  // character then goes to it as to the open list.
  if (Message.Msg == WM_CHAR && Message.WParam >= 32 && !FListVisible && !FValuePopup) {
    TColumnEh* c = Column();
    const TInplaceEditStyleEh style = ColumnEditStyle(c);
    if (c && c->AutoDropDown() &&
        (style == iesPickList || style == iesDataList || style == iesDateCalendar || HasCalculator()))
      DropDown();
  }
  if (ValuePopupWndProc(Message)) return;
  switch (Message.Msg) {
    case WM_PAINT:
      TInplaceEditEh::WndProc(Message);
      PaintTreeArea();
      PaintRequiredMark();
      PaintCellImage();
      PaintButtons();
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int x = static_cast<short>(LOWORD(Message.LParam)), y = static_cast<short>(HIWORD(Message.LParam));
      const int b = ButtonAt(x, y);
      if (b != -2) {
        if (!Focused() && CanFocus()) SetFocus();
        const TRect r = ButtonRect(b);
        FPressedButton = b;
        FPressedLower = y >= (r.top + r.bottom) / 2;
        PaintButtons();
        ButtonPressed(b, FPressedLower);
        // An up-down button stays pressed and repeats until released.
        if (StartButtonRepeat(b)) {
          Message.Result = 0;
          return;
        }
        FPressedButton = -2;
        FPressedLower = false;
        PaintButtons();
        Message.Result = 0;
        return;
      }
      break;
    }
    case WM_SETCURSOR: {
      POINT p{};
      GetCursorPos(&p);
      const TPoint cp = ScreenToClient(TPoint{p.x, p.y});
      if (ButtonAt(cp.x, cp.y) != -2 && Screen) {
        ::SetCursor(Screen->Cursors(crArrow));
        Message.Result = 1;
        return;
      }
      break;
    }
    case WM_CHAR:
      // Text typed through an input method skips the key-press checks; it
      // completes from the column's list as typed letters do.
      if (Message.WParam >= 0x80) {
        if (!DBGrid()->EditorAcceptsKey(static_cast<char>(0x80)) || !DBGrid()->EditorCanModify()) {
          Message.Result = 0;
          return;
        }
        String chars = stdctl::Utf8Encode(static_cast<UINT>(Message.WParam));
        TypeChars(chars);
        if (chars.empty()) {
          Message.Result = 0;
          return;
        }
      }
      break;
    case WM_KILLFOCUS: CloseUp(false); break;
    case WM_WINDOWPOSCHANGED:
      TInplaceEditEh::WndProc(Message);
      if (!IsWindowVisible(Handle())) CloseUp(false);
      return;
    default: break;
  }
  TInplaceEditEh::WndProc(Message);
}

void TDBGridInplaceEdit::DropDown() {
  if (OpenValuePopup()) return;
  TColumnEh* c = Column();
  if (FListVisible || !c || !HasDropDownButton() || !HandleAllocated()) return;
  if (DropDownDataList()) return;
  if (!FList) {
    FList = new TPopupListboxEh(this, this);
  }
  // The entries show the images their cells would show.
  FList->SetImages(c->ImageList());
  FList->HandleNeeded();
  FList->SetFont(Font());
  FillList(c);
  int index = -1;
  // A lookup whose text is still the record's own marks the record's key,
  // so that entries of the same text stay apart.
  Variant key;
  const bool chosen = ChosenKey(Text(), key);
  if (chosen || (!FListKeys.empty() && Text() == c->GetDisplayedText() && c->Field()->DataSet())) {
    if (!chosen)
      key = c->ShowsSpecRow() ? c->DropDownSpecRow()->Value()
                              : c->Field()->DataSet()->FieldValues(c->Field()->KeyFields);
    for (size_t i = 0; i < FListKeys.size() && index < 0; ++i)
      if (VariantsEqual(FListKeys[i], key)) index = static_cast<int>(i);
  }
  for (int i = 0; i < FList->Items()->Count() && index < 0; ++i)
    if (AnsiSameText(FList->Items()->Strings(i), Text())) index = i;
  // A pick list over a null field marks no entry.
  const bool pickList = c->ColumnKind() != ckLookup || !c->Field() || !c->GetLookupListDataSet();
  if (pickList && c->Field() && c->Field()->IsNull()) index = -1;
  FList->SetItemIndex(index);
  // The column's DropDownRows rows at most. A pick list starts as wide as
  // the cell, takes its widest entry's width when wider, plus 4, unless its
  // size grip left a width in the column's DropDownWidth; a lookup list is as
  // DropDownWidth says (-1: as its entries need); never narrower than the cell.
  const int count = FList->Items()->Count();
  const int rows = std::clamp(count, 1, std::max(1, static_cast<int>(c->DropDownRows())));
  const int frame = 2 * FList->BorderWidth() + (rows < count ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  auto widestEntry = [&] {
    FList->Canvas()->Font()->Assign(Font());
    int w = 0;
    for (int i = 0; i < count; ++i) w = std::max(w, MeasureTextWidth(FList->Canvas(), FList->Items()->Strings(i)));
    return w + 4 + frame;
  };
  if (pickList && c->DropDownWidth() <= 0) {
    FList->FitRows(rows);
    FList->SetWidth(Width());
    FList->SetClientWidth(std::max(FList->ClientWidth(), widestEntry() - frame - 4) + 4);
  } else {
    int width = Width();
    if (c->DropDownWidth() > 0) width = std::max(width, c->DropDownWidth());
    else if (c->DropDownWidth() == -1) width = std::max(width, widestEntry());
    FList->SetWidth(std::max(width, 60));
    FList->FitRows(rows);
  }
  const TPoint p = PlaceDropDownWindow(this, FList, paLeft);
  SetWindowPos(FList->Handle(), HWND_TOPMOST, p.x, p.y, FList->Width(), FList->Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  FList->SetVisible(true);
  FList->SizeGrip()->ShowGrip(c->DropDownSizing());
  FList->GripResized = false;
  FListVisible = true;
  PaintButtons();
}

// Walks the records of a lookup list until Visit answers true (answering
// whether it did), with its controls held and its place kept.
static bool VisitListRecords(TDataSet* List, const std::function<bool()>& Visit) {
  List->DisableControls();
  const TBookmark at = List->GetBookmark();
  struct Restore {
    TDataSet* d;
    const TBookmark& at;
    ~Restore() {
      if (d->BookmarkValid(at)) d->GotoBookmark(at);
      d->EnableControls();
    }
  } restore{List, at};
  for (List->First(); !List->Eof(); List->Next())
    if (Visit()) return true;
  return false;
}

// The editor's text with its selected part taken out; Caret gets where the
// selection began.
static String SelectionRemovedText(TDBGridInplaceEdit* Editor, int& Caret) {
  const String text = Editor->Text();
  Caret = std::clamp(Editor->SelStart(), 0, Length(text));
  const int len = std::clamp(Editor->SelLength(), 0, Length(text) - Caret);
  return Copy(text, 1, Caret) + Copy(text, Caret + len + 1, Length(text));
}

// In a lookup cell the special row's short cut takes the special row. In a
// lookup or key-pick-list cell Delete over the whole text clears the value;
// Delete over part of it does nothing, as the text must name an entry,
// unless OnNotInList takes texts the list lacks: then the selected part
// goes and the text is matched against the list again. Answers whether the
// key was taken.
bool TDBGridInplaceEdit::LookupKeyDown(WORD Key, TShiftState Shift) {
  TColumnEh* c = Column();
  if (!c || !c->CanEditValue(false)) return false;
  const bool lookup = c->ColumnKind() == ckLookup;
  if (!lookup && c->ColumnKind() != ckKeyPickList) return false;
  TSpecRowEh* specRow = c->DropDownSpecRow();
  const bool special = lookup && specRow->Visible() && ShortCut(Key, Shift) == specRow->ShortCut();
  const bool del = Key == VK_DELETE && Shift.Empty();
  const bool clear = del && !Text().empty() && SelLength() == Length(Text());
  if (del && !clear) {
    if (!c->OnNotInList) return true;
    if (!DBGrid()->EditorCanModify()) return true;
    int caret = 0;
    SetText(SelectionRemovedText(this, caret));
    SetSelStart(caret);
    SetSelLength(0);
    MatchTextToList();
    ListFollows();
    return true;
  }
  if (!special && !clear) return false;
  if (!DBGrid()->EditorCanModify()) return true;
  SetText(special ? specRow->CellTextAt(0) : String());
  FHasChosenKey = lookup;
  FChosenKey = special ? specRow->Value() : Null();
  FChosenText = Text();
  SelectAll();
  ListFollows();
  return true;
}

bool TDBGridInplaceEdit::ListBackspace(WORD& Key) {
  TColumnEh* c = Column();
  if (!c || (c->ColumnKind() != ckLookup && c->ColumnKind() != ckKeyPickList)) return false;
  if (!c->OnNotInList) {
    // The text must name an entry: Backspace only moves the caret.
    Key = VK_LEFT;
    return false;
  }
  if (!c->CanEditValue(false) || !DBGrid()->EditorCanModify()) return true;
  int caret = 0;
  String text = SelectionRemovedText(this, caret);
  if (caret > 0) {
    text = Copy(text, 1, caret - 1) + Copy(text, caret + 1, Length(text));
    --caret;
  }
  SetText(text);
  SetSelStart(caret);
  SetSelLength(0);
  MatchTextToList();
  ListFollows();
  return true;
}

int TDBGridInplaceEdit::FindListItem(TStrings* Strings, const String& Text, bool Partial) {
  for (int i = 0; i < Strings->Count(); ++i)
    if (Partial ? AnsiStartsText(Text, Strings->Strings(i)) : AnsiSameText(Text, Strings->Strings(i))) return i;
  return -1;
}

bool TDBGridInplaceEdit::FindLookupEntry(TColumnEh* Column, const String& Text, bool Partial, String& Found,
                                         Variant& Key) const {
  TField* f = Column->Field();
  TDataSet* list = Column->GetLookupListDataSet();
  if (!f || !list || !list->Active()) return false;
  TField* result = list->FindField(f->LookupResultField);
  if (!result) return false;
  return VisitListRecords(list, [&] {
    const String t = result->DisplayText();
    if (!(Partial ? AnsiStartsText(Text, t) : AnsiSameText(Text, t))) return false;
    Found = t;
    Key = list->FieldValues(f->LookupKeyFields);
    return true;
  });
}

void TDBGridInplaceEdit::MatchTextToList() {
  TColumnEh* c = Column();
  if (!c || !c->CanEditValue(true)) return;
  FHasChosenKey = false;
  if (c->ColumnKind() != ckLookup) return;
  String found;
  Variant key;
  if (FindLookupEntry(c, Text(), false, found, key)) {
    FHasChosenKey = true;
    FChosenKey = key;
    FChosenText = Text();
  }
}

void TDBGridInplaceEdit::ListFollows() {
  if (FListVisible && FDataList) {
    // The dropped lookup grid marks the entry of the chosen key.
    FDataList->SetKeyValue(FHasChosenKey && Text() == FChosenText ? FChosenKey : Null());
    return;
  }
  if (!FListVisible || !FList) return;
  int index = -1;
  if (FHasChosenKey && Text() == FChosenText)
    for (size_t i = 0; i < FListKeys.size() && index < 0; ++i)
      if (VariantsEqual(FListKeys[i], FChosenKey)) index = static_cast<int>(i);
  if (index < 0 && FListKeys.empty()) index = FindListItem(FList->Items(), Text(), false);
  FList->SetItemIndex(index);
}

void TDBGridInplaceEdit::TypeChars(String& Chars) {
  if (Chars.size() == 1 && static_cast<unsigned char>(Chars[0]) < 32 && Chars[0] != '\b') return;
  TColumnEh* c = Column();
  if (!c) return;
  const bool back = Chars == "\b";
  const String before = Copy(Text(), 1, std::max(0, SelStart()));
  const String search = before + Chars;
  if (c->ColumnKind() == ckLookup && c->GetLookupListDataSet()) {
    // The character never reaches the text as it is: the text is an entry
    // of the list, or what was typed when OnNotInList takes new texts.
    const bool found = [&] {
      if (back || !DBGrid()->AllowedOperations.Contains(alopUpdateEh)) return false;
      String text;
      Variant key;
      if (!FindLookupEntry(c, search, true, text, key)) return false;
      if (DBGrid()->EditorCanModify()) {
        SetText(text);
        SetSelStart(Length(search));
        SetSelLength(Length(text) - Length(search));
        FHasChosenKey = true;
        FChosenKey = key;
        FChosenText = text;
      }
      return true;
    }();
    if (!found && !back && DBGrid()->AllowedOperations.Contains(alopUpdateEh) && c->OnNotInList &&
        DBGrid()->EditorCanModify()) {
      SetText(search);
      CaretToEnd();
      FHasChosenKey = false;
    }
    ListFollows();
    Chars.clear();
    return;
  }
  const bool keyPick = c->ColumnKind() == ckKeyPickList;
  if (!keyPick && c->ColumnKind() != ckPickList) return;
  if (!back) {
    const int i = FindListItem(c->PickList(), search, true);
    if (i >= 0) {
      Chars.clear();
      if (DBGrid()->EditorCanModify()) {
        const String item = c->PickList()->Strings(i);
        SetText(item);
        SetSelStart(Length(search));
        SetSelLength(Length(item) - Length(search));
        if (FListVisible && FList) FList->SetItemIndex(i < FList->Items()->Count() ? i : -1);
      }
    } else if (keyPick && c->OnNotInList && DBGrid()->EditorCanModify()) {
      SetText(search);
      CaretToEnd();
      if (FListVisible && FList) FList->SetItemIndex(-1);
    }
  }
  // A key-pick-list cell holds entries of its list only: nothing is typed.
  if (keyPick) Chars.clear();
}

bool TDBGridInplaceEdit::ChosenKey(const String& Text, Variant& Key) const {
  if (!FHasChosenKey || Text != FChosenText) return false;
  Key = FChosenKey;
  return true;
}

void TDBGridInplaceEdit::FillList(TColumnEh* Column) {
  FListKeys.clear();
  TField* f = Column->Field();
  TDataSet* list = Column->GetLookupListDataSet();
  if (Column->ColumnKind() != ckLookup || !f || !list) {
    FList->Items()->Assign(Column->PickList());
    // With keys, only the entries that have one.
    if (const int keys = Column->KeyList()->Count(); keys > 0)
      while (FList->Items()->Count() > keys) FList->Items()->Delete(FList->Items()->Count() - 1);
    return;
  }
  // A lookup column offers its special row first, then the result texts of
  // the list's records, each with the key it stands for.
  TStrings* items = FList->Items();
  items->BeginUpdate();
  struct EndUpdate {
    TStrings* s;
    ~EndUpdate() { s->EndUpdate(); }
  } endUpdate{items};
  items->Clear();
  if (TSpecRowEh* specRow = Column->DropDownSpecRow(); specRow->Visible()) {
    items->Add(specRow->CellTextAt(0));
    FListKeys.push_back(specRow->Value());
  }
  if (list->Active()) {
    TField* result = list->FindField(f->LookupResultField);
    VisitListRecords(list, [&] {
      items->Add(result ? result->DisplayText() : String());
      FListKeys.push_back(list->FieldValues(f->LookupKeyFields));
      return false;
    });
  }
}

void TDBGridInplaceEdit::HidePickList() {
  FListVisible = false;
  if (GetCapture() == FList->Handle()) ReleaseCapture();
  SetWindowPos(FList->Handle(), nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  FList->SetVisible(false);
}

void TDBGridInplaceEdit::CloseUp(bool Accept) {
  if (CloseValuePopup(Accept)) return;
  if (!FListVisible) return;
  if (FDataList) {
    CloseDataList(Accept);
    return;
  }
  HidePickList();
  // A list resized with its grip opens at that size next time.
  if (TColumnEh* c = Column(); c && FList->GripResized) {
    c->SetDropDownRows(static_cast<unsigned>(std::max(1, FList->ClientHeight() / std::max(1, FList->ItemHeight()))));
    c->SetDropDownWidth(FList->Width());
  }
  const int i = FList->ItemIndex();
  if (Accept && i >= 0 && DBGrid()->EditorCanModify()) {
    SetText(FList->Items()->Strings(i));
    SelectAll();
    FHasChosenKey = static_cast<size_t>(i) < FListKeys.size();
    if (FHasChosenKey) {
      FChosenKey = FListKeys[static_cast<size_t>(i)];
      FChosenText = FList->Items()->Strings(i);
    }
    RefreshImageIndex();
  }
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
}

void TDBGridInplaceEdit::KeyDown(WORD& Key, TShiftState Shift) {
  const bool alt = Shift.Contains(ssAlt);
  // Ctrl+Enter clicks an ellipsis or drop-down button of the column's own;
  // its character is not typed.
  if (TColumnEh* c = Column(); c && Key == VK_RETURN && Shift == TShiftState{ssCtrl} &&
                               (c->ButtonStyle() == cbsEllipsis || c->ButtonStyle() == cbsDropDown)) {
    MSG pending{};
    if (HandleAllocated()) PeekMessage(&pending, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
    Key = 0;
    DBGrid()->DoEditButtonClick();
    return;
  }
  if (StyleKeyDown(Key, Shift)) return;
  if ((Key == VK_DOWN && alt) || (Key == VK_F4 && Shift.Empty())) {
    if (FListVisible || FValuePopup) CloseUp(true);
    else DropDown();
    Key = 0;
    return;
  }
  if (!FListVisible && LookupKeyDown(Key, Shift)) {
    Key = 0;
    return;
  }
  if (Key == VK_BACK && Shift.Empty() && ListBackspace(Key)) {
    Key = 0;
    return;
  }
  if (FListVisible && FDataList && DataListKey(Key, Shift)) return;
  if (FListVisible && !FDataList) {
    const int count = FList->Items()->Count();
    switch (Key) {
      case VK_UP:
      case VK_DOWN:
      case VK_PRIOR:
      case VK_NEXT: {
        const int page = std::max(1, FList->ClientHeight() / std::max(1, FList->ItemHeight()));
        const int step = Key == VK_UP ? -1 : Key == VK_DOWN ? 1 : Key == VK_PRIOR ? -page : page;
        FList->SetItemIndex(std::clamp(FList->ItemIndex() + step, 0, std::max(0, count - 1)));
        Key = 0;
        return;
      }
      case VK_RETURN:
      case VK_ESCAPE:
        CloseUp(Key == VK_RETURN);
        FSwallowChar = true;
        Key = 0;
        return;
      default: break;
    }
  }
  // An edit button's short cut presses and clicks it.
  if (TColumnEh* c = Column(); c && Key != 0) {
    const TShortCut sc = ShortCut(Key, Shift);
    for (int i = 0; i < c->EditButtons()->Count(); ++i)
      if (c->EditButtons()->Items(i)->ShortCut() == sc) {
        ButtonPressed(i, false);
        Key = 0;
        return;
      }
  }
  TInplaceEditEh::KeyDown(Key, Shift);
}

void TDBGridInplaceEdit::KeyPress(char& Key) {
  if (FSwallowChar && (Key == '\r' || Key == 27)) {
    FSwallowChar = false;
    Key = 0;
    return;
  }
  FSwallowChar = false;
  // Ctrl+Enter is never typed into a one-line cell.
  if (Key == '\n' && !FWordWrap && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) >= 0 &&
      GetKeyState(VK_MENU) >= 0) {
    Key = 0;
    return;
  }
  if (Key != 0) {
    String chars(1, Key);
    TypeChars(chars);
    if (chars.empty()) {
      Key = 0;
      return;
    }
  }
  TInplaceEditEh::KeyPress(Key);
}
