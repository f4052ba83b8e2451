// TDBGrid: rows of records drawn from the data link's buffers, columns,
// titles, the indicator and the in-place edit.
#include "vcl/DBGrids.h"

#include <algorithm>

#include "vcl/Dialogs.h"

// ===========================================================================
// Columns

QUILLA_PUBLISHED(TColumnTitle,
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("Alignment", &Self::Alignment).Default(taLeftJustify))

TColumnTitle::TColumnTitle() : FFont(std::make_unique<TFont>()) {}
TColumnTitle::~TColumnTitle() = default;

String TColumnTitle::Caption() const {
  if (!FCaption.empty() || !FColumn) return FCaption;
  if (TField* f = FColumn->Field()) return f->DisplayLabel();
  return FColumn->FieldName();
}

void TColumnTitle::SetCaption(const String& Value) {
  FCaption = Value;
  if (FColumn) FColumn->Changed(false);
}

QUILLA_PUBLISHED(TColumn,
  Property("FieldName", &Self::FieldName, &Self::SetFieldName),
  Property("Title", &Self::Title, &Self::SetTitle),
  Property("Width", &Self::Width, &Self::SetWidth),
  Property("Alignment", &Self::Alignment, &Self::SetAlignment),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(true),
  Property("Color", &Self::Color, &Self::SetColor).Default(clWindow))

TColumn::TColumn(TCollection* Collection) : TCollectionItem(Collection), FTitle(std::make_unique<TColumnTitle>()) {
  FTitle->FColumn = this;
}

TColumn::~TColumn() = default;

void TColumn::SetFieldName(const String& Value) {
  FFieldName = Value;
  Changed(false);
}

TDBGrid* TColumn::Grid() const {
  auto* cols = dynamic_cast<TDBGridColumns*>(Collection());
  return cols ? cols->Grid() : nullptr;
}

TField* TColumn::Field() const {
  TDBGrid* g = Grid();
  TDataSet* ds = g && g->DataLink()->Active() ? g->DataLink()->DataSet() : nullptr;
  return ds && !FFieldName.empty() ? ds->FindField(FFieldName) : nullptr;
}

void TColumn::SetTitle(TColumnTitle* Value) {
  if (!Value) return;
  FTitle->FCaption = Value->FCaption;
  FTitle->Alignment = Value->Alignment;
  FTitle->Font()->Assign(Value->Font());
  Changed(false);
}

int TColumn::Width() const {
  if (FWidth >= 0) return FWidth;
  TField* f = Field();
  int chars = f ? f->DisplayWidth() : 10;
  int title = static_cast<int>(FTitle->Caption().size());
  return std::clamp(std::max(chars, title) * 8 + 6, 24, 320);
}

void TColumn::SetWidth(int Value) {
  FWidth = Value;
  Changed(false);
}

TAlignment TColumn::Alignment() const {
  if (FAlignmentSet) return FAlignment;
  TField* f = Field();
  return f ? f->Alignment : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  FAlignmentSet = true;
  Changed(false);
}

void TColumn::SetVisible(bool Value) {
  FVisible = Value;
  Changed(false);
}

void TColumn::SetColor(TColor Value) {
  FColor = Value;
  Changed(false);
}

String TColumn::DisplayName() const { return FFieldName.empty() ? TCollectionItem::DisplayName() : FFieldName; }

QUILLA_PUBLISHED(TDBGridColumns)

TDBGridColumns::TDBGridColumns(TDBGrid* Grid) : TCollection(classid(TColumn)), FGrid(Grid) {}

TPersistent* TDBGridColumns::GetOwner() const { return FGrid; }

void TDBGridColumns::Update(TCollectionItem*) {
  // Only the chosen columns change the layout; the made ones follow it.
  if (FGrid && FGrid->FColumns.get() == this) FGrid->LayoutChanged();
}

// ===========================================================================
// The grid's link: the window of records is the visible rows.

class TGridDataLink : public TDataLink {
 public:
  explicit TGridDataLink(TDBGrid* Grid) : FGrid(Grid) { VisualControl = true; }

 protected:
  void ActiveChanged() override { FGrid->LinkActive(); }
  void DataSetChanged() override { FGrid->DataChanged(); }
  void DataSetScrolled(int) override { FGrid->DataChanged(); }
  void LayoutChanged() override { FGrid->LayoutChanged(); }
  void RecordChanged(TField* Field) override { FGrid->RecordChanged(Field); }
  void EditingChanged() override { FGrid->Invalidate(); }
  void UpdateData() override { FGrid->UpdateData(); }
  void CheckBrowseMode() override { FGrid->UpdateData(); }

 private:
  TDBGrid* FGrid;
};

// The edit over the selected cell.
class TDBGridInplaceEdit : public TCustomEdit {
  QUILLA_CLASS(TDBGridInplaceEdit, TCustomEdit)
 public:
  explicit TDBGridInplaceEdit(TDBGrid* Grid) : TCustomEdit(Grid), FGrid(Grid) {
    SetBorderStyle(bsNone);
    SetAutoSize(false);
    SetTabStop(false);
  }

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override {
    switch (Key) {
      case VK_RETURN:
        FGrid->CommitEditor();
        FGrid->HideEditor();
        Key = 0;
        return;
      case VK_ESCAPE:
        FGrid->HideEditor();
        Key = 0;
        return;
      case VK_UP:
      case VK_DOWN:
      case VK_PRIOR:
      case VK_NEXT:
      case VK_TAB:
        FGrid->CommitEditor();
        FGrid->HideEditor();
        FGrid->KeyDown(Key, Shift);
        Key = 0;
        return;
      default:
        TCustomEdit::KeyDown(Key, Shift);
    }
  }
  void KeyPress(char& Key) override {
    TCustomEdit::KeyPress(Key);
    unsigned char c = static_cast<unsigned char>(Key);
    if (Key == 13 || Key == 27 || Key == 9) {
      Key = 0;
      return;
    }
    TField* f = FGrid->SelectedField();
    if (c >= 32 && f && !f->IsValidChar(c)) {
      MessageBeep(0);
      Key = 0;
    }
  }
  void Change() override {
    FGrid->FEditorModified = true;
    TCustomEdit::Change();
  }
  void DoExit() override {
    TCustomEdit::DoExit();
    if (Visible()) {
      FGrid->CommitEditor();
      FGrid->HideEditor();
    }
  }

 private:
  void WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB; }
  TDBGrid* FGrid;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  END_MESSAGE_MAP(TCustomEdit)
};

QUILLA_PUBLISHED(TDBGridInplaceEdit)

// ===========================================================================
// TDBGrid

QUILLA_PUBLISHED(TDBGrid,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("Columns", &Self::Columns, &Self::SetColumns),
  Property("Options", &Self::Options, &Self::SetOptions),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("TitleFont", &Self::TitleFont, &Self::SetTitleFont),
  Property("FixedColor", &Self::FixedColor, &Self::SetFixedColor).Default(clBtnFace),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("DefaultRowHeight", &Self::DefaultRowHeight, &Self::SetDefaultRowHeight).Default(20),
  Property("DefaultDrawing", &Self::DefaultDrawing).Default(true),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("OnDrawColumnCell", &Self::OnDrawColumnCell),
  Property("OnDrawDataCell", &Self::OnDrawDataCell),
  Property("OnCellClick", &Self::OnCellClick),
  Property("OnTitleClick", &Self::OnTitleClick),
  Property("OnColEnter", &Self::OnColEnter),
  Property("OnColExit", &Self::OnColExit))

TDBGrid::TDBGrid(TComponent* AOwner)
    : TCustomControl(AOwner),
      FDataLink(std::make_unique<TGridDataLink>(this)),
      FColumns(std::make_unique<TDBGridColumns>(this)),
      FDefaultColumns(std::make_unique<TDBGridColumns>(nullptr)),
      FTitleFont(std::make_unique<TFont>()) {
  FControlStyle.Include(csOpaque);
  FControlStyle.Include(csDoubleClicks);
  FControlStyle.Exclude(csAcceptsControls);
  SetBounds(0, 0, 320, 120);
  SetTabStop(true);
  FColor = clWindow;
  FParentColor = false;
}

TDBGrid::~TDBGrid() {
  FDataLink.reset();
  FColumns.reset();
  FDefaultColumns.reset();
}

TDataSource* TDBGrid::DataSource() const { return FDataLink->DataSource(); }

void TDBGrid::SetDataSource(TDataSource* Value) {
  if (Value == DataSource()) return;
  if (DataSource()) DataSource()->RemoveFreeNotification(this);
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  LinkActive();
}

void TDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
}

void TDBGrid::SetOptions(TDBGridOptions Value) {
  FOptions = Value;
  UpdateBufferCount();
  Invalidate();
}

void TDBGrid::SetFixedColor(TColor Value) {
  FFixedColor = Value;
  Invalidate();
}

void TDBGrid::SetDefaultRowHeight(int Value) {
  FRowHeight = std::max(8, Value);
  UpdateBufferCount();
  Invalidate();
}

int TDBGrid::ColumnCount() const {
  const TDBGridColumns* cols = FColumns->Count() ? FColumns.get() : FDefaultColumns.get();
  return cols->Count();
}

TColumn* TDBGrid::ColumnAt(int Index) const {
  const TDBGridColumns* cols = FColumns->Count() ? FColumns.get() : FDefaultColumns.get();
  return Index >= 0 && Index < cols->Count() ? cols->Items(Index) : nullptr;
}

void TDBGrid::RebuildDefaultColumns() {
  // The made columns belong to the grid too, so that they find its fields.
  FDefaultColumns = std::make_unique<TDBGridColumns>(this);
  TDataSet* ds = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  if (!ds) return;
  for (TField* f : *ds->Fields())
    if (f->Visible) FDefaultColumns->Add()->SetFieldName(f->FieldName);
}

void TDBGrid::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL;
  if (FBorderStyle == bsSingle) {
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
}

void TDBGrid::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TDBGrid::CreateWnd() {
  TCustomControl::CreateWnd();
  UpdateScrollBar();
}

void TDBGrid::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  TDataSet* ds = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  if (ds && ds->IsSequenced() && ds->RecordCount() > 0) {
    si.nMin = 1;
    si.nMax = ds->RecordCount();
    si.nPage = 1;
    si.nPos = std::clamp(ds->RecNo(), 1, si.nMax);
  }
  SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

void TDBGrid::WMVScroll(TMessage& Message) {
  if (!FDataLink->Active()) return;
  TDataSet* ds = FDataLink->DataSet();
  if (EditorMode()) {
    CommitEditor();
    HideEditor();
  }
  switch (LOWORD(Message.WParam)) {
    case SB_LINEUP: FDataLink->MoveBy(-1); break;
    case SB_LINEDOWN: FDataLink->MoveBy(1); break;
    case SB_PAGEUP: FDataLink->MoveBy(-VisibleRowCount()); break;
    case SB_PAGEDOWN: FDataLink->MoveBy(VisibleRowCount()); break;
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    case SB_THUMBPOSITION:
      if (ds->IsSequenced()) ds->SetRecNo(static_cast<int>(HIWORD(Message.WParam)));
      break;
    default: break;
  }
  Message.Result = 0;
}

void TDBGrid::LinkActive() {
  HideEditor();
  UpdateScrollBar();
  RebuildDefaultColumns();
  UpdateBufferCount();
  FSelectedIndex = std::clamp(FSelectedIndex, 0, std::max(0, ColumnCount() - 1));
  Invalidate();
}

void TDBGrid::LayoutChanged() {
  if (!FDefaultColumns) return;
  if (FColumns->Count() == 0) RebuildDefaultColumns();
  FSelectedIndex = std::clamp(FSelectedIndex, 0, std::max(0, ColumnCount() - 1));
  Invalidate();
}

void TDBGrid::DataChanged() {
  if (FEditor && FEditor->Visible() && !FInCommit) {
    // Another record: the editor follows it.
    HideEditor();
    if (FOptions.Contains(dgAlwaysShowEditor)) ShowEditor(nullptr);
  }
  UpdateScrollBar();
  Invalidate();
}

void TDBGrid::RecordChanged(TField* Field) {
  if (FEditor && FEditor->Visible() && !FInCommit && (!Field || Field == SelectedField())) {
    TField* f = SelectedField();
    FEditor->SetText(f ? f->Text() : String());
    FEditorModified = false;
  }
  Invalidate();
}

void TDBGrid::UpdateData() { CommitEditor(); }

void TDBGrid::UpdateBufferCount() {
  if (FDataLink) FDataLink->SetBufferCount(VisibleRowCount());
}

void TDBGrid::Resize() {
  TCustomControl::Resize();
  UpdateBufferCount();
  PlaceEditor();
}

int TDBGrid::IndicatorWidth() const { return FOptions.Contains(dgIndicator) ? 12 : 0; }
int TDBGrid::TitleHeight() const { return FOptions.Contains(dgTitles) ? FRowHeight : 0; }

int TDBGrid::VisibleRowCount() const {
  int h = const_cast<TDBGrid*>(this)->ClientHeight() - TitleHeight();
  return std::max(1, h / FRowHeight);
}

int TDBGrid::Row() const { return FDataLink->Active() ? FDataLink->ActiveRecord() : 0; }

int TDBGrid::ColumnLeft(int Col) const {
  int x = IndicatorWidth();
  for (int i = FLeftCol; i < Col && i < ColumnCount(); ++i)
    if (ColumnAt(i)->Visible()) x += ColumnAt(i)->Width() + 1;
  return x;
}

TRect TDBGrid::CellRect(int Col, int VisibleRow) const {
  TColumn* c = ColumnAt(Col);
  if (!c || Col < FLeftCol || !c->Visible()) return Rect(0, 0, 0, 0);
  int x = ColumnLeft(Col), y = TitleHeight() + VisibleRow * FRowHeight;
  return Rect(x, y, x + c->Width(), y + FRowHeight - 1);
}

bool TDBGrid::MouseCoord(int X, int Y, int& Col, int& VisibleRow) const {
  Col = -1;
  VisibleRow = Y < TitleHeight() ? -1 : (Y - TitleHeight()) / FRowHeight;
  if (X < IndicatorWidth()) return true;
  for (int i = FLeftCol; i < ColumnCount(); ++i) {
    if (!ColumnAt(i)->Visible()) continue;
    int l = ColumnLeft(i);
    if (X >= l && X <= l + ColumnAt(i)->Width()) {
      Col = i;
      return true;
    }
  }
  return false;
}

void TDBGrid::SetSelectedIndex(int Value) {
  Value = std::clamp(Value, 0, std::max(0, ColumnCount() - 1));
  if (Value == FSelectedIndex) return;
  if (EditorMode()) {
    CommitEditor();
    HideEditor();
  }
  OnColExit(this);
  FSelectedIndex = Value;
  // Keep the selected column in sight.
  if (FSelectedIndex < FLeftCol) FLeftCol = FSelectedIndex;
  while (FLeftCol < FSelectedIndex && ColumnLeft(FSelectedIndex) + ColumnAt(FSelectedIndex)->Width() > ClientWidth())
    ++FLeftCol;
  OnColEnter(this);
  Invalidate();
  if (FOptions.Contains(dgAlwaysShowEditor)) ShowEditor(nullptr);
}

TField* TDBGrid::SelectedField() const {
  TColumn* c = ColumnAt(FSelectedIndex);
  return c ? c->Field() : nullptr;
}

bool TDBGrid::CanEditCell() const {
  if (FReadOnly || !FOptions.Contains(dgEditing) || FOptions.Contains(dgRowSelect) || !FDataLink->Active())
    return false;
  TColumn* c = ColumnAt(FSelectedIndex);
  TField* f = c ? c->Field() : nullptr;
  return f && !c->ReadOnly() && !FDataLink->ReadOnly() && f->CanModify() && !f->IsBlob();
}

void TDBGrid::SetEditorMode(bool Value) {
  if (Value) ShowEditor(nullptr);
  else {
    CommitEditor();
    HideEditor();
  }
}

void TDBGrid::ShowEditor(const String* InitialText) {
  if (!CanEditCell()) return;
  if (!FEditor) {
    FEditor = new TDBGridInplaceEdit(this);
    FEditor->SetVisible(false);
    FEditor->SetParent(this);
  }
  TField* f = SelectedField();
  FInCommit = true;
  if (InitialText) {
    // Typing starts the edit of the record.
    if (!FDataLink->Edit()) {
      FInCommit = false;
      return;
    }
    FEditor->SetText(*InitialText);
  } else {
    FEditor->SetText(f->Text());
  }
  FInCommit = false;
  FEditorModified = InitialText != nullptr;
  FEditor->Font()->Assign(Font());
  PlaceEditor();
  FEditor->Show();
  if (Focused() || (GetParentForm(this) && CanFocus())) FEditor->SetFocus();
  FEditor->SetSelStart(InitialText ? static_cast<int>(InitialText->size()) : 0);
  if (!InitialText) FEditor->SelectAll();
}

void TDBGrid::PlaceEditor() {
  if (!FEditor || !FEditor->Visible()) return;
  TRect r = CellRect(FSelectedIndex, Row());
  FEditor->SetBounds(r.left + 1, r.top + 1, std::max(0, r.right - r.left - 2), std::max(0, r.bottom - r.top - 2));
}

void TDBGrid::HideEditor() {
  if (!FEditor || !FEditor->Visible()) return;
  bool hadFocus = FEditor->Focused();
  FEditor->Hide();
  FEditorModified = false;
  if (hadFocus && CanFocus()) SetFocus();
  Invalidate();
}

void TDBGrid::CommitEditor() {
  if (!FEditor || !FEditor->Visible() || !FEditorModified || FInCommit) return;
  TField* f = SelectedField();
  if (!f) return;
  FInCommit = true;
  try {
    String text = FEditor->Text();
    if (text != f->Text()) {
      if (FDataLink->Edit()) f->SetText(text);
    }
  } catch (...) {
    FInCommit = false;
    throw;
  }
  FInCommit = false;
  FEditorModified = false;
  Invalidate();
}

void TDBGrid::MoveCol(int Delta) {
  int c = FSelectedIndex + Delta;
  while (c >= 0 && c < ColumnCount() && !ColumnAt(c)->Visible()) c += Delta;
  if (c >= 0 && c < ColumnCount()) SetSelectedIndex(c);
}

void TDBGrid::WMGetDlgCode(TMessage& Message) {
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (FOptions.Contains(dgTabs) ? DLGC_WANTTAB : 0);
}

void TDBGrid::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0 || !FDataLink->Active()) return;
  TDataSet* ds = FDataLink->DataSet();
  bool ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_UP: FDataLink->MoveBy(-1); break;
    case VK_DOWN: FDataLink->MoveBy(1); break;
    case VK_PRIOR: FDataLink->MoveBy(-VisibleRowCount()); break;
    case VK_NEXT: FDataLink->MoveBy(VisibleRowCount()); break;
    case VK_LEFT: MoveCol(-1); break;
    case VK_RIGHT: MoveCol(1); break;
    case VK_TAB: MoveCol(Shift.Contains(ssShift) ? -1 : 1); break;
    case VK_HOME:
      if (ctrl) ds->First();
      else SetSelectedIndex(0);
      break;
    case VK_END:
      if (ctrl) ds->Last();
      else SetSelectedIndex(ColumnCount() - 1);
      break;
    case VK_F2:
    case VK_RETURN:
      if (!EditorMode()) ShowEditor(nullptr);
      break;
    case VK_ESCAPE:
      if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Cancel();
      break;
    case VK_DELETE:
      if (ctrl && !FReadOnly && ds->CanModify() && !ds->IsEmpty() &&
          (!FOptions.Contains(dgConfirmDelete) ||
           MessageDlg("Delete record?", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) == mrOk))
        ds->Delete();
      break;
    default:
      return;
  }
  Key = 0;
}

void TDBGrid::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  unsigned char c = static_cast<unsigned char>(Key);
  if (c < 32 || EditorMode() || !CanEditCell()) return;
  TField* f = SelectedField();
  if (!f->IsValidChar(c)) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  String text(1, Key);
  Key = 0;
  ShowEditor(&text);
}

void TDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (CanFocus() && !Focused() && !(FEditor && FEditor->Focused())) SetFocus();
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  int col = -1, row = -1;
  if (!MouseCoord(X, Y, col, row)) return;
  if (row < 0) {
    if (col >= 0) OnTitleClick(ColumnAt(col));
    return;
  }
  if (!FDataLink->Active() || row >= FDataLink->RecordCount()) return;
  bool sameCell = row == Row() && col == FSelectedIndex;
  if (EditorMode()) {
    CommitEditor();
    HideEditor();
  }
  if (row != Row()) FDataLink->MoveBy(row - Row());
  if (col >= 0) SetSelectedIndex(col);
  if (col >= 0) OnCellClick(ColumnAt(col));
  if (sameCell && col >= 0) ShowEditor(nullptr);
}

bool TDBGrid::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  if (!FDataLink->Active()) return false;
  FDataLink->MoveBy(WheelDelta > 0 ? -1 : 1);
  return true;
}

void TDBGrid::DoExit() {
  TCustomControl::DoExit();
  Invalidate();
}

void TDBGrid::DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State) {
  TCanvas* c = Canvas();
  bool selected = State.Contains(gdSelected) && (Focused() || (FEditor && FEditor->Focused()) ||
                                                 FOptions.Contains(dgAlwaysShowSelection));
  c->Brush()->SetStyle(bsSolid);
  if (selected) {
    c->Brush()->SetColor(clHighlight);
    c->Font()->SetColor(clHighlightText);
  }
  c->FillRect(Rect);
  if (!Field) return;
  String text = Field->DisplayText();
  int w = c->TextWidth(text);
  int x = Rect.left + 2;
  if (Field->Alignment == taRightJustify) x = Rect.right - w - 2;
  else if (Field->Alignment == taCenter) x = (Rect.left + Rect.right - w) / 2;
  int y = Rect.top + (Rect.bottom - Rect.top - c->TextHeight("Wg")) / 2;
  c->TextRect(Rect, x, y, text);
}

void TDBGrid::DefaultDrawColumnCell(const TRect& Rect, int /*DataCol*/, TColumn* Column, TGridDrawState State) {
  TCanvas* c = Canvas();
  bool selected = State.Contains(gdSelected) && (Focused() || (FEditor && FEditor->Focused()) ||
                                                 FOptions.Contains(dgAlwaysShowSelection));
  c->Brush()->SetStyle(bsSolid);
  if (selected) {
    c->Brush()->SetColor(clHighlight);
    c->Font()->SetColor(clHighlightText);
  }
  c->FillRect(Rect);
  TField* f = Column ? Column->Field() : nullptr;
  if (!f) return;
  String text = f->DisplayText();
  int w = c->TextWidth(text);
  int x = Rect.left + 2;
  TAlignment a = Column->Alignment();
  if (a == taRightJustify) x = Rect.right - w - 2;
  else if (a == taCenter) x = (Rect.left + Rect.right - w) / 2;
  int y = Rect.top + (Rect.bottom - Rect.top - c->TextHeight("Wg")) / 2;
  c->TextRect(Rect, x, y, text);
}

void TDBGrid::DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State) {
  if (DefaultDrawing) DefaultDrawColumnCell(Rect, DataCol, Column, State);
  // Grids without chosen columns also tell the older per-field hook.
  if (FColumns->Count() == 0) OnDrawDataCell(this, Rect, Column ? Column->Field() : nullptr, State);
  OnDrawColumnCell(this, Rect, DataCol, Column, State);
}

void TDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  TCanvas* c = Canvas();
  const int ind = IndicatorOffset(), titles = TitleOffset();
  if (ARow < titles) {
    // A title cell, or the corner above the indicator.
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FFixedColor);
    c->FillRect(ARect);
    RECT e = ARect;
    DrawEdge(c->Handle(), &e, BDR_RAISEDINNER, BF_RECT);
    TColumn* col = ACol >= ind ? ColumnAt(ACol - ind) : nullptr;
    if (!col) return;
    c->Font()->Assign(col->Title()->FontAssigned ? col->Title()->Font() : FTitleFont.get());
    c->Brush()->SetStyle(bsClear);
    String t = col->Title()->Caption();
    int tw = c->TextWidth(t);
    int tx = ARect.left + 2;
    if (col->Title()->Alignment == taRightJustify) tx = ARect.right - tw - 3;
    else if (col->Title()->Alignment == taCenter) tx = (ARect.left + ARect.right - tw) / 2;
    TRect inner = Rect(ARect.left + 1, ARect.top + 1, ARect.right - 1, ARect.bottom - 1);
    c->TextRect(inner, tx, ARect.top + (ARect.bottom - ARect.top - c->TextHeight("Wg")) / 2, t);
    c->Brush()->SetStyle(bsSolid);
    return;
  }
  if (ACol < ind) {
    // The indicator: an arrow on the current record, a bar while it is edited.
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FFixedColor);
    c->FillRect(ARect);
    RECT e = ARect;
    DrawEdge(c->Handle(), &e, BDR_RAISEDINNER, BF_RECT);
    if (ARow - titles != FDataLink->ActiveRecord() || !FDataLink->Active()) return;
    TDataSet* ds = FDataLink->DataSet();
    c->Brush()->SetColor(clBlack);
    c->Pen()->SetColor(clBlack);
    int cx = (ARect.left + ARect.right) / 2, cy = (ARect.top + ARect.bottom) / 2;
    if (ds->State() == dsEdit || ds->State() == dsInsert) c->FillRect(Rect(cx - 1, cy - 4, cx + 1, cy + 4));
    else c->Polygon(std::vector<TPoint>{{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}});
    return;
  }
  TColumn* col = ColumnAt(ACol - ind);
  if (!col) return;
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(col->Color() == clWindow ? Color() : col->Color());
  DrawColumnCell(ARect, ACol - ind, col, AState);
}

void TDBGrid::Paint() {
  TCanvas* c = Canvas();
  TRect client = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(client);
  const int ind = IndicatorWidth(), titleH = TitleHeight();
  const int indCols = IndicatorOffset(), titleRows = TitleOffset();
  const TColor lineColor = clSilver;

  if (titleH > 0) {
    c->Brush()->SetColor(FFixedColor);
    c->FillRect(Rect(0, 0, client.right, titleH));
    if (ind > 0) DrawCell(0, 0, Rect(0, 0, ind, titleH), TGridDrawState{gdFixed});
    for (int i = FLeftCol; i < ColumnCount(); ++i) {
      TColumn* col = ColumnAt(i);
      if (!col->Visible()) continue;
      int x = ColumnLeft(i);
      if (x > client.right) break;
      DrawCell(i + indCols, 0, Rect(x, 0, x + col->Width() + 1, titleH), TGridDrawState{gdFixed});
    }
  }

  if (!FDataLink->Active()) return;
  int active = FDataLink->ActiveRecord();
  int rows = FDataLink->RecordCount();
  bool focused = Focused() || (FEditor && FEditor->Focused());
  try {
    for (int r = 0; r < rows; ++r) {
      // The row's record becomes the one the fields read while it is drawn.
      FDataLink->SetActiveRecord(r);
      int y = titleH + r * FRowHeight;
      if (ind > 0) {
        FDataLink->SetActiveRecord(active);
        DrawCell(0, r + titleRows, Rect(0, y, ind, y + FRowHeight), TGridDrawState{gdFixed});
        FDataLink->SetActiveRecord(r);
      }
      for (int i = FLeftCol; i < ColumnCount(); ++i) {
        TColumn* col = ColumnAt(i);
        if (!col->Visible()) continue;
        TRect cell = CellRect(i, r);
        if (cell.left > client.right) break;
        TGridDrawState st;
        if (r == active && (i == FSelectedIndex || FOptions.Contains(dgRowSelect))) {
          st.Include(gdSelected);
          if (focused) st.Include(gdFocused);
        }
        DrawCell(i + indCols, r + titleRows, cell, st);
        if (FOptions.Contains(dgColLines)) {
          c->Pen()->SetColor(lineColor);
          c->MoveTo(cell.right, cell.top);
          c->LineTo(cell.right, cell.bottom + 1);
        }
        if (FOptions.Contains(dgRowLines)) {
          c->Pen()->SetColor(lineColor);
          c->MoveTo(cell.left, cell.bottom);
          c->LineTo(cell.right + 1, cell.bottom);
        }
      }
    }
  } catch (...) {
    FDataLink->SetActiveRecord(active);
    throw;
  }
  FDataLink->SetActiveRecord(active);
}
