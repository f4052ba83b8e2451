// TCustomDBGrid: the records of the data link's window as grid rows, the
// columns, titles, the indicator, multi-select and the in-place edit.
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

// A title without text of its own falls back to the field's label, then to the column's field
// name, so assigning an empty caption brings the fallback back. A title that belongs to no column
// returns its own text even when that is empty.
String TColumnTitle::Caption() const {
  if (!FCaption.empty() || !FColumn) return FCaption;
  if (TField* f = FColumn->Field()) return f->DisplayLabel();
  return FColumn->FieldName();
}

void TColumnTitle::SetCaption(const String& Value) {
  FCaption = Value;
  // The default column width depends on the caption, so the grid has to lay itself out again.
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
  // The title finds its field, and reports its changes, through this back pointer.
  FTitle->FColumn = this;
  // The base constructor adds the item to the collection before the TColumn part exists, and a
  // layout run at that moment would treat a half-built object as a column. TDBGridColumns
  // therefore raises FAdding in Notify and ignores updates until this constructor lowers the flag
  // and sends the change itself.
  if (auto* cols = dynamic_cast<TDBGridColumns*>(Collection); cols && cols->FAdding) {
    cols->FAdding = false;
    Changed(false);
  }
}

TColumn::~TColumn() = default;

void TColumn::SetFieldName(const String& Value) {
  FFieldName = Value;
  Changed(false);
}

TCustomDBGrid* TColumn::Grid() const {
  auto* cols = dynamic_cast<TDBGridColumns*>(Collection());
  return cols ? cols->Grid() : nullptr;
}

// The field is looked up by name on each call and not kept, so a dataset that is closed or rebuilt
// leaves no stale pointer here. The result is null when there is no grid, the link is inactive,
// the name is empty or the dataset has no such field; callers must test for it.
TField* TColumn::Field() const {
  TCustomDBGrid* g = Grid();
  TDataSet* ds = g && g->DataLink()->Active() ? g->DataLink()->DataSet() : nullptr;
  return ds && !FFieldName.empty() ? ds->FindField(FFieldName) : nullptr;
}

void TColumn::SetTitle(TColumnTitle* Value) {
  if (!Value) return;
  // The stored caption is copied, not the one Caption() works out, so a title that follows its
  // field label still does so after the copy.
  FTitle->FCaption = Value->FCaption;
  FTitle->Alignment = Value->Alignment;
  FTitle->Font()->Assign(Value->Font());
  Changed(false);
}

// A negative FWidth means that no width was chosen, and the width then follows the field and the
// title.
int TColumn::Width() const { return FWidth >= 0 ? FWidth : DefaultWidth(); }

int TColumn::DefaultWidth() const {
  // Measured in the fonts the cells are drawn in, so a Chinese character
  // counts as the one glyph it is.
  TCustomDBGrid* g = Grid();
  if (!g) return 64;
  TField* f = Field();
  // With a display width of 10 and a "0" 7 pixels wide the data needs 70 pixels; a title 90 pixels
  // wide wins, and the column becomes 90 + 4 = 94. Without a field the data part counts as 64.
  int w = f ? f->DisplayWidth() * TCustomDBGrid::TextWidthIn(g->Font(), "0") : 64;
  TFont* titleFont = FTitle->FontAssigned ? FTitle->Font() : g->TitleFont();
  int t = TCustomDBGrid::TextWidthIn(titleFont, FTitle->Caption());
  return std::max(w, t) + 4;
}

void TColumn::SetWidth(int Value) {
  FWidth = Value;
  Changed(false);
}

TAlignment TColumn::Alignment() const {
  // A separate flag marks a chosen alignment, because taLeftJustify is itself a valid choice and
  // could not stand for "not set".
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

TDBGridColumns::TDBGridColumns(TCustomDBGrid* Grid) : TCollection(classid(TColumn)), FGrid(Grid) {}

TPersistent* TDBGridColumns::GetOwner() const { return FGrid; }

void TDBGridColumns::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  TCollection::Notify(Item, Action);
  // Raised after the base has handled the new item and lowered in the TColumn constructor; Update
  // does nothing in between.
  if (Action == cnAdded) FAdding = true;
}

void TDBGridColumns::Update(TCollectionItem*) {
  if (FAdding) return;
  // Only the chosen columns change the layout; the made ones follow it.
  if (FGrid && FGrid->FColumns.get() == this) FGrid->LayoutChanged();
}

// ===========================================================================
// The grid's link: the window of records is the rows that fit.

class TGridDataLink : public TDataLink {
 public:
  // The link calls back into the grid through FGrid, so it must not outlive it; the grid owns the
  // link and destroys it first.
  explicit TGridDataLink(TCustomDBGrid* Grid) : FGrid(Grid) { VisualControl = true; }

 protected:
  void ActiveChanged() override { FGrid->LinkActive(Active()); }
  void DataSetChanged() override { FGrid->DataChanged(); }
  void DataSetScrolled(int Distance) override { FGrid->Scroll(Distance); }
  void LayoutChanged() override { FGrid->LayoutChanged(); }
  void RecordChanged(TField* Field) override { FGrid->RecordChanged(Field); }
  // The edit state shows in the indicator, which is column 0, so the data cells need no repaint.
  void EditingChanged() override { FGrid->InvalidateCol(0); }
  // This call and CheckBrowseMode below both bring the text still in the in-place edit into its
  // field, before the record is posted or left.
  void UpdateData() override { FGrid->UpdateData(); }
  void CheckBrowseMode() override { FGrid->UpdateData(); }

 private:
  TCustomDBGrid* FGrid;
};

// ===========================================================================
// TBookmarkList

TDataSet* TBookmarkList::DataSet() const {
  TDataLink* link = FGrid->DataLink();
  return link && link->Active() ? link->DataSet() : nullptr;
}

// This order is the one FList is sorted by, and Find's binary search depends on it. Without an
// active dataset the bookmarks are compared as plain strings.
int TBookmarkList::Compare(const TBookmark& A, const TBookmark& B) const {
  TDataSet* ds = DataSet();
  return ds ? ds->CompareBookmarks(A, B) : A.compare(B);
}

// Index receives the place of the item, or the place where it would have to be inserted. In a list
// holding A, C and E, looking for D gives false with Index 2, and inserting there keeps the order.
bool TBookmarkList::Find(const TBookmark& Item, int& Index) const {
  auto it = std::lower_bound(FList.begin(), FList.end(), Item,
                             [this](const TBookmark& a, const TBookmark& b) { return Compare(a, b) < 0; });
  Index = static_cast<int>(it - FList.begin());
  return it != FList.end() && Compare(*it, Item) == 0;
}

int TBookmarkList::IndexOf(const TBookmark& Item) const {
  int i = 0;
  return Find(Item, i) ? i : -1;
}

// The answer is for the record the dataset currently reads. DrawCell relies on this: it makes the
// link point to the painted row before asking.
bool TBookmarkList::CurrentRowSelected() const {
  TDataSet* ds = DataSet();
  if (!ds || ds->IsEmpty()) return false;
  int i = 0;
  return Find(ds->GetBookmark(), i);
}

void TBookmarkList::SetCurrentRowSelected(bool Value) {
  TDataSet* ds = DataSet();
  if (!ds || ds->IsEmpty()) return;
  TBookmark b = ds->GetBookmark();
  int i = 0;
  bool found = Find(b, i);
  // Nothing to do when the record already has the wanted state; this also keeps a bookmark from
  // entering the list twice.
  if (found == Value) return;
  // Find left the sorted insertion point in i, or the item's own place when it was found, so both
  // branches can use it directly.
  if (Value) FList.insert(FList.begin() + i, b);
  else FList.erase(FList.begin() + i);
  FGrid->InvalidateRow(FGrid->Row());
}

void TBookmarkList::Clear() {
  if (FList.empty()) return;
  FList.clear();
  FGrid->Invalidate();
}

void TBookmarkList::Delete() {
  TDataSet* ds = DataSet();
  if (!ds) return;
  // With the controls disabled the grid does not follow each jump and deletion. EnableControls has
  // to be reached on both ways out, which is why the exception path repeats it.
  ds->DisableControls();
  try {
    // Goes from the last bookmark to the first and passes over those whose record no longer
    // exists.
    for (auto it = FList.rbegin(); it != FList.rend(); ++it)
      if (ds->BookmarkValid(*it)) {
        ds->GotoBookmark(*it);
        ds->Delete();
      }
  } catch (...) {
    ds->EnableControls();
    throw;
  }
  // Emptied before the controls wake up, so that the repaint they cause finds no marks on deleted
  // records.
  FList.clear();
  ds->EnableControls();
}

bool TBookmarkList::Refresh() {
  TDataSet* ds = DataSet();
  if (!ds) return false;
  // remove_if keeps the remaining bookmarks in their order, so the list stays sorted for Find. The
  // result tells whether any bookmark was dropped.
  auto gone = std::remove_if(FList.begin(), FList.end(), [ds](const TBookmark& b) { return !ds->BookmarkValid(b); });
  bool changed = gone != FList.end();
  FList.erase(gone, FList.end());
  if (changed) FGrid->Invalidate();
  return changed;
}

// ===========================================================================
// TCustomDBGrid

QUILLA_PUBLISHED(TCustomDBGrid)

QUILLA_PUBLISHED(TDBGrid,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("Columns", &Self::Columns, &Self::SetColumns),
  Property("Options", &Self::Options, &Self::SetOptions),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("TitleFont", &Self::TitleFont, &Self::SetTitleFont),
  Property("FixedColor", &Self::FixedColor, &Self::SetFixedColor).Default(clBtnFace),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("DefaultDrawing", &Self::DefaultDrawing, &Self::SetDefaultDrawing).Default(true),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("OnDrawColumnCell", &Self::OnDrawColumnCell),
  Property("OnDrawDataCell", &Self::OnDrawDataCell),
  Property("OnCellClick", &Self::OnCellClick),
  Property("OnTitleClick", &Self::OnTitleClick),
  Property("OnColEnter", &Self::OnColEnter),
  Property("OnColExit", &Self::OnColExit),
  Property("OnColumnMoved", &Self::OnColumnMoved))

TCustomDBGrid::TCustomDBGrid(TComponent* AOwner)
    : TCustomGrid(AOwner),
      FDataLink(std::make_unique<TGridDataLink>(this)),
      FColumns(std::make_unique<TDBGridColumns>(this)),
      FDefaultColumns(std::make_unique<TDBGridColumns>(nullptr)),
      FTitleFont(std::make_unique<TFont>()),
      FBookmarks(std::make_unique<TBookmarkList>(this)) {
  FControlStyle.Exclude(csAcceptsControls);
  SetScrollBars(ssHorizontal);
  SetBounds(FLeft, FTop, 320, 120);
  // FOptions is the source and the base grid's options are derived from it; the base must be told
  // before the first layout.
  TCustomGrid::SetOptions(GridOptions());
  LayoutChanged();
}

TCustomDBGrid::~TCustomDBGrid() {
  // The link goes first because its callbacks use the columns. LayoutChanged and Notification test
  // their pointers for null, which they are after these resets.
  FDataLink.reset();
  FColumns.reset();
  FDefaultColumns.reset();
}

int TCustomDBGrid::TextWidthIn(TFont* Font, const String& Text) {
  if (Text.empty()) return 0;
  // A memory DC measures as the screen's does, without composing the screen.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font->Handle());
  SIZE size{};
  GetTextExtentPoint32(dc, Text.c_str(), static_cast<int>(Text.size()), &size);
  // The old font goes back into the DC before the DC is deleted: the selected handle belongs to
  // Font and must not be tied to a DC that is going away.
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

TDataSource* TCustomDBGrid::DataSource() const { return FDataLink->DataSource(); }

void TCustomDBGrid::SetDataSource(TDataSource* Value) {
  if (Value == DataSource()) return;
  if (DataSource()) DataSource()->RemoveFreeNotification(this);
  // Bookmarks are valid for the dataset that made them, so they are dropped before the link
  // changes to another one.
  FBookmarks->FList.clear();
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  // Called directly, so the columns and rows are rebuilt for the new source whether or not the
  // link reports a change of its active state.
  LinkActive(FDataLink->Active());
}

void TCustomDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGrid::Notification(AComponent, Operation);
  // The data source may be destroyed before the grid; letting go of it here keeps the link from
  // holding a dangling pointer.
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
}

// Translates the database options into those of the base grid. The lines between fixed cells are
// always on, and dgColumnResize switches on both sizing and moving of columns.
TGridOptions TCustomDBGrid::GridOptions() const {
  TGridOptions o{goFixedVertLine, goFixedHorzLine};
  if (FOptions.Contains(dgColLines)) o.Include(goVertLine);
  if (FOptions.Contains(dgRowLines)) o.Include(goHorzLine);
  if (FOptions.Contains(dgColumnResize)) {
    o.Include(goColSizing);
    o.Include(goColMoving);
  }
  if (FOptions.Contains(dgTabs)) o.Include(goTabs);
  if (FOptions.Contains(dgRowSelect)) o.Include(goRowSelect);
  if (FOptions.Contains(dgEditing)) o.Include(goEditing);
  if (FOptions.Contains(dgAlwaysShowEditor)) o.Include(goAlwaysShowEditor);
  return o;
}

void TCustomDBGrid::SetOptions(TDBGridOptions Value) {
  if (Value == FOptions) return;
  // The marks cannot be seen or changed once multi-select is off, so they are dropped while the
  // old options still tell that it was on.
  if (FOptions.Contains(dgMultiSelect) && !Value.Contains(dgMultiSelect)) FBookmarks->Clear();
  FOptions = Value;
  TCustomGrid::SetOptions(GridOptions());
  LayoutChanged();
}

// The columns in use are the chosen ones as soon as there is at least one, otherwise those made
// from the fields. ColumnAt must make the same choice, or the count and the items would come from
// different sets.
int TCustomDBGrid::ColumnCount() const {
  const TDBGridColumns* cols = FColumns->Count() ? FColumns.get() : FDefaultColumns.get();
  return cols->Count();
}

TColumn* TCustomDBGrid::ColumnAt(int Index) const {
  const TDBGridColumns* cols = FColumns->Count() ? FColumns.get() : FDefaultColumns.get();
  // An index out of range gives null, which callers use for the spare column of a grid without
  // columns.
  return Index >= 0 && Index < cols->Count() ? cols->Items(Index) : nullptr;
}

void TCustomDBGrid::RebuildDefaultColumns() {
  // The made columns belong to the grid too, so that they find its fields.
  FDefaultColumns = std::make_unique<TDBGridColumns>(this);
  TDataSet* ds = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  // Without an open dataset the made set stays empty, and LayoutChanged then shows a single blank
  // column.
  if (!ds) return;
  for (TField* f : *ds->Fields())
    if (f->Visible) FDefaultColumns->Add()->SetFieldName(f->FieldName);
}

// Rebuilds columns, widths, row count and selection from the current columns and dataset. Setting
// counts and widths calls back into Resize, ColWidthsChanged and the column collection, so
// FLayoutLock makes nested calls return at once; it is lowered on the exception path too, or the
// grid would never lay itself out again.
void TCustomDBGrid::LayoutChanged() {
  if (FLayoutLock || !FDefaultColumns) return;
  ++FLayoutLock;
  try {
    if (FColumns->Count() == 0) RebuildDefaultColumns();
    const int ind = IndicatorOffset(), n = ColumnCount();
    // Fixed columns must stay fewer than all columns, so they go to zero while the count changes
    // and come back afterwards. With the indicator, three columns make a count of 4, and no
    // columns still make 2.
    SetFixedCols(0);
    SetColCount(ind + std::max(1, n));
    SetFixedCols(ind);
    SetDefaultRowHeight(FontHeight(Font()) + 3);
    if (ind) SetColWidths(0, 11);
    for (int i = 0; i < n; ++i) {
      TColumn* c = ColumnAt(i);
      // A hidden column keeps its place with a width of -1, so raw and data indexes differ by the
      // indicator alone. MoveCol recognises hidden columns by this negative width.
      SetColWidths(i + ind, c->Visible() ? c->Width() : -1);
    }
    if (n == 0) SetColWidths(ind, DefaultColWidth());
    // The row count is worked out twice: the title row has to exist before its height can be set,
    // and its new height changes how many records fit below it.
    UpdateRowCount();
    if (TitleOffset()) SetRowHeights(0, FontHeight(FTitleFont.get()) + 4);
    UpdateRowCount();
    // Keeps the selection on an existing column: index 5 becomes 2 when three columns are left,
    // and 0 when there are none.
    FSelectedIndex = std::clamp(FSelectedIndex, 0, std::max(0, n - 1));
    // With row select the current cell stays in the first data column and the anchor goes to the
    // last one, so the selected range spans the whole row.
    FCurrent.X = FOptions.Contains(dgRowSelect) ? ind : ind + FSelectedIndex;
    FAnchor = FCurrent;
    if (FOptions.Contains(dgRowSelect)) FAnchor.X = ColCount() - 1;
  } catch (...) {
    --FLayoutLock;
    throw;
  }
  --FLayoutLock;
  InvalidateEditor();
  Invalidate();
}

int TCustomDBGrid::RowsThatFit() {
  int h = ClientHeight();
  int lw = Options().Contains(dgRowLines) ? GridLineWidth() : 0;
  // The title row and its line are taken off before dividing. For a client height of 120, a title
  // of 17 and rows of 16 with a line of 1, (120 - 18) / 17 gives 6 records; a partly visible row
  // is not counted, and the result is at least 1.
  if (TitleOffset()) h -= RowHeights(0) + GridLineWidth();
  return std::max(1, h / std::max(1, DefaultRowHeight() + lw));
}

void TCustomDBGrid::UpdateRowCount() {
  const int titles = TitleOffset();
  int records = 1;
  if (FDataLink->Active()) {
    // The link's window is made as large as the visible rows; its RecordCount then tells how many
    // of them hold a record. With room for 6 and only 4 records, a grid with titles gets 5 rows;
    // an empty dataset still gets one blank data row.
    FDataLink->SetBufferCount(RowsThatFit());
    records = std::max(1, FDataLink->RecordCount());
  }
  if (RowCount() != titles + records) {
    // As with the columns, the fixed rows are removed before the count changes, so the title row
    // never exceeds a smaller count.
    SetFixedRows(0);
    SetRowCount(titles + records);
  }
  SetFixedRows(titles);
  UpdateActive();
}

// The current row follows the dataset, not the other way round. FCurrent is written directly
// instead of through the grid's own move, so SelectCell and the column events are not involved.
void TCustomDBGrid::UpdateActive() {
  if (!FDataLink->Active()) return;
  int row = TitleOffset() + FDataLink->ActiveRecord();
  if (row >= RowCount()) return;
  if (row != FCurrent.Y) {
    InvalidateRow(FCurrent.Y);
    FCurrent.Y = row;
    FAnchor.Y = row;
    InvalidateRow(row);
  }
}

void TCustomDBGrid::LinkActive(bool /*Value*/) {
  HideEditor();
  FBookmarks->FList.clear();
  LayoutChanged();
  UpdateScrollBar();
}

void TCustomDBGrid::DataChanged() {
  UpdateRowCount();
  UpdateScrollBar();
  // FInCommit means that the grid itself is writing to the field or starting the edit; reloading
  // the editor then would overwrite what is being typed.
  if (FInplaceEdit && FInplaceEdit->Visible() && !FInCommit) InvalidateEditor();
  Invalidate();
}

// The distance is not needed: the active record is read afresh and the whole grid is repainted.
void TCustomDBGrid::Scroll(int /*Distance*/) {
  UpdateActive();
  UpdateScrollBar();
  if (FInplaceEdit && FInplaceEdit->Visible() && !FInCommit) {
    // Another record under the edit: it shows that record's text.
    if (FOptions.Contains(dgAlwaysShowEditor)) InvalidateEditor();
    else HideEditor();
  }
  Invalidate();
}

void TCustomDBGrid::RecordChanged(TField* Field) {
  // A null Field stands for the whole record, so the editor reloads then as well as for its own
  // field.
  if (FInplaceEdit && FInplaceEdit->Visible() && !FInCommit && (!Field || Field == SelectedField())) InvalidateEditor();
  InvalidateRow(Row());
}

void TCustomDBGrid::UpdateData() {
  // While FInCommit is set a write is already under way, and answering the request would start a
  // second one inside it.
  if (FInplaceEdit && FInplaceEdit->Visible() && !FInCommit) UpdateText();
}

void TCustomDBGrid::CreateParams(TCreateParams& Params) {
  TCustomGrid::CreateParams(Params);
  // The constructor asks the base grid for a horizontal bar only; the vertical one is added as a
  // window style, and WMVScroll answers it in records instead of grid rows.
  Params.Style |= WS_VSCROLL;
}

void TCustomDBGrid::CreateWnd() {
  TCustomGrid::CreateWnd();
  // The number of rows depends on the client height, which is real once the window exists.
  UpdateRowCount();
  UpdateScrollBar();
}

void TCustomDBGrid::Resize() {
  TCustomGrid::Resize();
  // LayoutChanged works out the rows itself, so a resize it causes is left to it.
  if (!FLayoutLock) UpdateRowCount();
}

void TCustomDBGrid::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  SCROLLINFO si{};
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

void TCustomDBGrid::WMVScroll(TMessage& Message) {
  Message.Result = 0;
  if (!FDataLink->Active()) return;
  TDataSet* ds = FDataLink->DataSet();
  // The typed text must reach its field while its own record is still the current one.
  EndEdit();
  switch (LOWORD(Message.WParam)) {
    case SB_LINEUP: FDataLink->MoveBy(-1); break;
    case SB_LINEDOWN: FDataLink->MoveBy(1); break;
    case SB_PAGEUP: FDataLink->MoveBy(-VisibleRowCount()); break;
    case SB_PAGEDOWN: FDataLink->MoveBy(VisibleRowCount()); break;
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    // Acts when the thumb is let go; the tracking messages sent during a drag fall to the default
    // branch. The position is a record number, so it is used for sequenced datasets alone.
    case SB_THUMBPOSITION:
      if (ds->IsSequenced()) ds->SetRecNo(static_cast<int>(HIWORD(Message.WParam)));
      break;
    default: break;
  }
}

// --- columns and cells

void TCustomDBGrid::SetSelectedIndex(int Value) {
  Value = std::clamp(Value, 0, std::max(0, ColumnCount() - 1));
  if (Value == FSelectedIndex && FCurrent.X == DataToRawColumn(Value)) return;
  // With row select the current cell does not move, so the index is simply remembered.
  if (FOptions.Contains(dgRowSelect)) {
    FSelectedIndex = Value;
    return;
  }
  // Direction 0 turns off the passing over of hidden columns, since the caller named an exact
  // column.
  MoveCol(DataToRawColumn(Value), 0);
}

// RawCol counts the indicator, and Direction is -1, 1 or 0. With raw column 2 hidden, moving right
// from 1 arrives with 2, finds a negative width and goes on to 3. When the search runs past either
// edge nothing changes and the current column stays.
void TCustomDBGrid::MoveCol(int RawCol, int Direction) {
  // Hidden columns are passed over in the direction of travel.
  const int ind = IndicatorOffset();
  while (Direction && RawCol >= ind && RawCol < ColCount() && ColWidths(RawCol) < 0) RawCol += Direction;
  if (RawCol < ind || RawCol >= ColCount()) return;
  if (FOptions.Contains(dgRowSelect)) {
    // Whole rows are selected: the arrows scroll the columns instead.
    if (Direction) SetLeftCol(LeftCol() + Direction);
    return;
  }
  if (RawCol == FCurrent.X) {
    FSelectedIndex = RawToDataColumn(RawCol);
    return;
  }
  // The edit is closed before the move, while the selected column is still the one its text
  // belongs to.
  EndEdit();
  MoveColRow(RawCol, FCurrent.Y, true, true);
  UpdateEdit();
}

// The base grid asks this before it moves the current cell. ColExit runs while FSelectedIndex
// still names the old column and ColEnter when it names the new one, so handlers reading
// SelectedField get the matching field. The move is never refused.
bool TCustomDBGrid::SelectCell(int ACol, int /*ARow*/) {
  if (ACol != FCurrent.X) {
    ColExit();
    FSelectedIndex = RawToDataColumn(ACol);
    ColEnter();
  }
  return true;
}

void TCustomDBGrid::ColEnter() { OnColEnter(this); }
void TCustomDBGrid::ColExit() { OnColExit(this); }
void TCustomDBGrid::TitleClick(TColumn* Column) { OnTitleClick(Column); }
void TCustomDBGrid::CellClick(TColumn* Column) { OnCellClick(Column); }

bool TCustomDBGrid::ExecuteAction(TBasicAction* Action) {
  // The grid's own handling comes first; an action it does not take is offered to the data link.
  return TCustomGrid::ExecuteAction(Action) || FDataLink->ExecuteAction(Action);
}

bool TCustomDBGrid::UpdateAction(TBasicAction* Action) {
  return TCustomGrid::UpdateAction(Action) || FDataLink->UpdateAction(Action);
}

TField* TCustomDBGrid::SelectedField() const {
  TColumn* c = ColumnAt(FSelectedIndex);
  return c ? c->Field() : nullptr;
}

void TCustomDBGrid::TopLeftChanged() {
  TCustomGrid::TopLeftChanged();
  // Scrolling the cells moves the one under the editor, so the editor has to be placed again.
  if (FInplaceEdit && FInplaceEdit->Visible()) UpdateEdit();
}

void TCustomDBGrid::ColWidthsChanged() {
  // Widths set by LayoutChanged are ignored here. Storing them would turn each default width into
  // a chosen one, and the columns would stop following their fields and titles.
  if (!FLayoutLock) {
    // A column sized by the mouse keeps its new width.
    for (int i = 0; i < ColumnCount(); ++i) {
      TColumn* c = ColumnAt(i);
      int w = ColWidths(DataToRawColumn(i));
      // FWidth is written directly because SetWidth would start a new layout from inside the width
      // change. Hidden columns, with their negative width, are passed over.
      if (c->Visible() && w >= 0 && w != c->Width()) c->FWidth = w;
    }
  }
  TCustomGrid::ColWidthsChanged();
}

void TCustomDBGrid::ColumnMoved(int FromIndex, int ToIndex) {
  TColumn* c = ColumnAt(RawToDataColumn(FromIndex));
  if (c) {
    // The base grid moves its own column; the lock keeps the reordered collection from answering
    // with a full layout in the middle of that.
    ++FLayoutLock;
    c->SetIndex(RawToDataColumn(ToIndex));
    --FLayoutLock;
  }
  TCustomGrid::ColumnMoved(FromIndex, ToIndex);
  OnColumnMoved(this);
}

void TCustomDBGrid::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                    TGridDrawInfo& FixedInfo) {
  TCustomGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs, FixedInfo);
  // The indicator keeps its width; rows follow the font.
  if (State == gsRowSizing || (State == gsColSizing && Index < IndicatorOffset())) State = gsNormal;
}

// --- editing

bool TCustomDBGrid::CanEditAcceptKey(char Key) {
  TField* f = SelectedField();
  // A plain char may be signed, and a character such as 0xE9 would then be negative and pass the
  // test for control characters below.
  unsigned char c = static_cast<unsigned char>(Key);
  // Codes under 32, such as Backspace, are editing keys and not text, so the field is not asked
  // about them.
  return f && (c < 32 || f->IsValidChar(c));
}

bool TCustomDBGrid::CanEditModify() {
  // The dataset is put in edit mode last, after the grid, the link, the column and the field have
  // all allowed a change.
  if (FReadOnly || !FDataLink->Active() || FDataLink->ReadOnly()) return false;
  TColumn* c = ColumnAt(FSelectedIndex);
  TField* f = c ? c->Field() : nullptr;
  if (!f || c->ReadOnly() || !f->CanModify()) return false;
  FInCommit = true;
  bool ok = FDataLink->Edit();
  FInCommit = false;
  return ok && FDataLink->Editing();
}

// Showing the editor does not start an edit of the record; that waits for CanEditModify. Blob
// fields have no text to edit in a cell.
bool TCustomDBGrid::CanEditShow() {
  if (FReadOnly || !FDataLink->Active() || FDataLink->ReadOnly() || !TCustomGrid::CanEditShow()) return false;
  TColumn* c = ColumnAt(FSelectedIndex);
  TField* f = c ? c->Field() : nullptr;
  return f && !c->ReadOnly() && f->CanModify() && !f->IsBlob();
}

String TCustomDBGrid::GetEditText(int ACol, int /*ARow*/) {
  TColumn* c = ColumnAt(RawToDataColumn(ACol));
  TField* f = c ? c->Field() : nullptr;
  // The editor gets the field's Text, while painting uses DisplayText, so a formatted value is
  // edited in its editable form.
  return f ? f->Text() : String();
}

void TCustomDBGrid::SetEditText(int ACol, int /*ARow*/, const String& Value) {
  TColumn* c = ColumnAt(RawToDataColumn(ACol));
  TField* f = c ? c->Field() : nullptr;
  // Unchanged text is not written, so opening and closing the editor does not put the dataset in
  // edit mode.
  if (!f || FInCommit || Value == f->Text()) return;
  FInCommit = true;
  try {
    if (FDataLink->Edit()) f->SetText(Value);
  } catch (...) {
    // The field may reject the text by throwing. The flag must be lowered then too, or the editor
    // would ignore later changes of the data.
    FInCommit = false;
    throw;
  }
  FInCommit = false;
  InvalidateCell(ACol, Row());
}

int TCustomDBGrid::GetEditLimit() {
  TField* f = SelectedField();
  // Size is a length in characters for string fields alone; for the others 0 means no limit.
  return f && f->DataType() == ftString ? f->Size() : 0;
}

// To be called before the record or column changes, since UpdateText writes to the current ones.
// With dgAlwaysShowEditor the edit stays open.
void TCustomDBGrid::EndEdit() {
  if (!FInplaceEdit || !FInplaceEdit->Visible()) return;
  UpdateText();
  if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
}

// --- keys and mouse

void TCustomDBGrid::ClearSelection() {
  if (FOptions.Contains(dgMultiSelect)) FBookmarks->Clear();
}

// A handled key is set to 0 at the end so that nobody else acts on it; the branches that return
// early leave it intact for the form or the base.
void TCustomDBGrid::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0 || !FDataLink->Active()) return;
  TDataSet* ds = FDataLink->DataSet();
  const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
  const bool multi = FOptions.Contains(dgMultiSelect);
  // A vertical move: Shift extends the picked records in a multi-select grid.
  auto moveBy = [&](int distance) {
    EndEdit();
    if (multi && shift) {
      // Marking before and after the move takes in both the record left and the one reached. The
      // first is needed because a selection may start at a record not yet marked.
      FBookmarks->SetCurrentRowSelected(true);
      FDataLink->MoveBy(distance);
      FBookmarks->SetCurrentRowSelected(true);
    } else {
      // A plain move drops the marks; with Ctrl they stay, so that the person can go to another
      // record and mark it with Ctrl+Space.
      if (multi && !ctrl) ClearSelection();
      FDataLink->MoveBy(distance);
    }
  };
  switch (Key) {
    case VK_UP: moveBy(-1); break;
    case VK_DOWN: moveBy(1); break;
    case VK_PRIOR: moveBy(-VisibleRowCount()); break;
    case VK_NEXT: moveBy(VisibleRowCount()); break;
    case VK_LEFT: MoveCol(FCurrent.X - 1, -1); break;
    case VK_RIGHT: MoveCol(FCurrent.X + 1, 1); break;
    case VK_TAB:
      if (!FOptions.Contains(dgTabs) || ctrl) return;
      // At the outermost column MoveCol does nothing, yet the key still counts as handled, so Tab
      // neither wraps to another record nor leaves the grid.
      MoveCol(FCurrent.X + (shift ? -1 : 1), shift ? -1 : 1);
      break;
    case VK_HOME:
      EndEdit();
      if (ctrl) ds->First();
      else MoveCol(IndicatorOffset(), 1);
      break;
    case VK_END:
      EndEdit();
      // Without Ctrl the search starts at the last column and goes back, so a hidden last column
      // is passed over; Home does the same from the other side.
      if (ctrl) ds->Last();
      else MoveCol(ColCount() - 1, -1);
      break;
    case VK_F2:
    case VK_RETURN:
      if (!EditorMode()) ShowEditor();
      break;
    case VK_ESCAPE:
      // Escape first gives up a pending edit or insert; the marks are cleared by an Escape pressed
      // while nothing is being edited.
      if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Cancel();
      else ClearSelection();
      break;
    case VK_SPACE:
      if (!multi || !ctrl) return;
      FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
      break;
    case VK_DELETE:
      if (!ctrl) return;
      if (!FReadOnly && ds->CanModify() && !ds->IsEmpty() &&
          (!FOptions.Contains(dgConfirmDelete) ||
           MessageDlg("Delete record?", mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) == mrOk)) {
        // Marked records take precedence over the current one, which is deleted only when nothing
        // is marked.
        if (multi && FBookmarks->Count() > 0) FBookmarks->Delete();
        else ds->Delete();
      }
      break;
    default:
      return;
  }
  Key = 0;
}

void TCustomDBGrid::KeyPress(char& Key) {
  // Enter is taken in KeyDown; typed characters open the editor.
  if (Key == 13) {
    // The TCustomGrid step is left out on purpose: key handlers still see Enter, but the grid does
    // not treat it as a typed character.
    TCustomControl::KeyPress(Key);
    Key = 0;
    return;
  }
  TCustomGrid::KeyPress(Key);
}

void TCustomDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FTitleDownCol = -1;
  TGridDrawInfo di;
  TGridState sizing = gsNormal;
  int index = 0, pos = 0, ofs = 0;
  // Asked before the base grid handles the press, to tell a grab of a column border from a click
  // in a cell.
  CalcSizingState(X, Y, sizing, index, pos, ofs, di);
  TGridCoord cell = MouseCoord(X, Y);
  const int ind = IndicatorOffset(), titles = TitleOffset();
  if (Button != mbLeft || Shift.Contains(ssDouble) || sizing != gsNormal || (cell.Y >= 0 && cell.Y < titles)) {
    // Sizing, moving a column by its title, double clicks: the grid's own.
    if (sizing == gsNormal && cell.Y >= 0 && cell.Y < titles) FTitleDownCol = cell.X;
    TCustomGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  // When the in-place edit has the focus it stays there, as it counts as the grid's own.
  if (!Focused() && CanFocus() && !(FInplaceEdit && FInplaceEdit->Focused())) SetFocus();
  if (cell.X >= 0 && cell.Y >= titles && FDataLink->Active() && cell.Y - titles < FDataLink->RecordCount()) {
    // Has to be taken before the moves below, which change FCurrent.
    const bool sameCell = cell == FCurrent;
    EndEdit();
    const bool multi = FOptions.Contains(dgMultiSelect);
    if (multi && !Shift.Contains(ssCtrl) && !Shift.Contains(ssShift)) ClearSelection();
    if (multi && Shift.Contains(ssShift)) FBookmarks->SetCurrentRowSelected(true);
    // The distance is counted from the active record: with a title row, a click on grid row 5 is
    // record 4 of the window, and from active record 1 the move is 3.
    FDataLink->MoveBy(cell.Y - titles - FDataLink->ActiveRecord());
    if (multi && Shift.Contains(ssCtrl)) FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
    else if (multi && Shift.Contains(ssShift)) FBookmarks->SetCurrentRowSelected(true);
    // A click on the indicator moves to the record and may mark it, but leaves the selected column
    // alone.
    if (cell.X >= ind) {
      SetSelectedIndex(cell.X - ind);
      CellClick(ColumnAt(cell.X - ind));
      // The first click on a cell selects it, and a further click on the same cell opens the
      // editor.
      if (sameCell && !FOptions.Contains(dgRowSelect)) ShowEditor();
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // State, move positions and pressed title are read before the base handles the release, since
  // that ends the sizing or moving.
  const TGridState state = GridState();
  const bool moved = state == gsColMoving && FMovePos != FMoveIndex;
  const int down = FTitleDownCol;
  FTitleDownCol = -1;
  TCustomGrid::MouseUp(Button, Shift, X, Y);
  // A press and release on one title without moving it is a title click.
  TGridCoord cell = MouseCoord(X, Y);
  if (Button == mbLeft && down >= IndicatorOffset() && !moved && state != gsColSizing && cell.X == down &&
      cell.Y >= 0 && cell.Y < TitleOffset())
    TitleClick(ColumnAt(RawToDataColumn(down)));
}

bool TCustomDBGrid::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  // Wheel handlers come first and can take the event; otherwise one event moves one record,
  // whatever the size of WheelDelta.
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  if (!FDataLink->Active()) return false;
  EndEdit();
  FDataLink->MoveBy(WheelDelta > 0 ? -1 : 1);
  return true;
}

void TCustomDBGrid::DoExit() {
  TCustomGrid::DoExit();
  // An inserted record nobody typed into goes away with the focus.
  if (FOptions.Contains(dgCancelOnExit) && FDataLink->Active()) {
    TDataSet* ds = FDataLink->DataSet();
    if (ds->State() == dsInsert && !ds->Modified()) ds->Cancel();
  }
  // The selection colour depends on the focus, so the cells are painted again when it leaves.
  Invalidate();
}

// --- painting

void TCustomDBGrid::DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State) {
  TCanvas* c = Canvas();
  // Focus in the in-place edit counts as focus in the grid, so the selection does not fade while a
  // cell is edited.
  bool focused = Focused() || (FInplaceEdit && FInplaceEdit->Focused());
  bool selected = State.Contains(gdSelected) && (focused || FOptions.Contains(dgAlwaysShowSelection));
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
  // For a cell from 10 to 110 and a text 30 wide, right alignment starts at 110 - 30 - 2 = 78 and
  // centring at (10 + 110 - 30) / 2 = 45.
  if (Field->Alignment == taRightJustify) x = Rect.right - w - 2;
  else if (Field->Alignment == taCenter) x = (Rect.left + Rect.right - w) / 2;
  // The height comes from a fixed sample and not from the text, so all cells of a row share one
  // baseline.
  int y = Rect.top + (Rect.bottom - Rect.top - c->TextHeight("Wg")) / 2;
  c->TextRect(Rect, x, y, text);
}

// Expects DrawCell to have set the cell's font and brush, and replaces their colours for a
// selected cell. Unlike DefaultDrawDataCell it takes the alignment from the column, which may
// override the field's.
void TCustomDBGrid::DefaultDrawColumnCell(const TRect& Rect, int /*DataCol*/, TColumn* Column, TGridDrawState State) {
  TCanvas* c = Canvas();
  bool focused = Focused() || (FInplaceEdit && FInplaceEdit->Focused());
  bool selected = State.Contains(gdSelected) && (focused || FOptions.Contains(dgAlwaysShowSelection));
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

void TCustomDBGrid::DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State) {
  if (DefaultDrawing()) DefaultDrawColumnCell(Rect, DataCol, Column, State);
  // Grids without chosen columns also tell the older per-field hook.
  if (FColumns->Count() == 0) OnDrawDataCell(this, Rect, Column ? Column->Field() : nullptr, State);
  // Called after the default drawing, so a handler can paint over it or, with DefaultDrawing off,
  // draw the whole cell.
  OnDrawColumnCell(this, Rect, DataCol, Column, State);
}

void TCustomDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  TCanvas* c = Canvas();
  const int ind = IndicatorOffset(), titles = TitleOffset();
  if (ARow < titles) {
    // A title cell, or the corner above the indicator.
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(FixedColor());
    c->FillRect(ARect);
    TColumn* col = ACol >= ind ? ColumnAt(ACol - ind) : nullptr;
    if (!col) return;
    c->Font()->Assign(col->Title()->FontAssigned ? col->Title()->Font() : FTitleFont.get());
    // The background is already filled, so the caption is drawn without one; the solid style is
    // put back afterwards for the next cell.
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
  if (!FDataLink->Active() || ARow - titles >= FDataLink->RecordCount()) {
    // No record on this row: an empty cell.
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(ACol < ind ? FixedColor() : Color());
    c->FillRect(ARect);
    return;
  }
  const bool switching = FPaintActive < 0;
  // While PaintCell has moved the link to the painted row, ActiveRecord() names that row; the real
  // current record is then the one kept in FPaintActive. Called on its own, DrawCell switches the
  // link itself and restores it.
  const int active = switching ? FDataLink->ActiveRecord() : FPaintActive;
  if (switching) FDataLink->SetActiveRecord(ARow - titles);
  try {
    const bool picked = FOptions.Contains(dgMultiSelect) && FBookmarks->CurrentRowSelected();
    if (ACol < ind) {
      // The indicator: an arrow on the current record, a bar while it is
      // edited, a dot on a picked record.
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(FixedColor());
      c->FillRect(ARect);
      c->Brush()->SetColor(clBlack);
      c->Pen()->SetColor(clBlack);
      int cx = (ARect.left + ARect.right) / 2, cy = (ARect.top + ARect.bottom) / 2;
      TDataSet* ds = FDataLink->DataSet();
      if (ARow - titles == active) {
        if (ds->State() == dsEdit || ds->State() == dsInsert) c->FillRect(Rect(cx - 1, cy - 4, cx + 1, cy + 4));
        else c->Polygon(std::vector<TPoint>{{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}});
      } else if (picked) {
        c->Ellipse(cx - 2, cy - 2, cx + 3, cy + 3);
      }
    } else if (TColumn* col = ColumnAt(ACol - ind)) {
      c->Font()->Assign(Font());
      c->Brush()->SetStyle(bsSolid);
      // clWindow is the default column colour and stands for "none chosen", so such a column takes
      // the grid's colour.
      c->Brush()->SetColor(col->Color() == clWindow ? Color() : col->Color());
      TGridDrawState state = AState;
      // A marked record and, with row select, the whole active row are drawn as selected, although
      // the base grid knows just its own range.
      if (picked || (FOptions.Contains(dgRowSelect) && ARow - titles == active)) state.Include(gdSelected);
      DrawColumnCell(ARect, ACol - ind, col, state);
    }
  } catch (...) {
    if (switching) FDataLink->SetActiveRecord(active);
    throw;
  }
  if (switching) FDataLink->SetActiveRecord(active);
}

// Points the link at the painted row for the length of the drawing. If record 2 is active and row
// 4 is painted, FPaintActive holds 2, the fields read record 4, and record 2 is active again at
// the end. Title and blank rows, and calls made while a switch is in force, go straight to
// DrawCell.
void TCustomDBGrid::PaintCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  const int row = ARow - TitleOffset();
  if (row < 0 || !FDataLink->Active() || row >= FDataLink->RecordCount() || FPaintActive >= 0)
    return DrawCell(ACol, ARow, ARect, AState);
  // The row's record is the one the fields read while its cell is drawn.
  FPaintActive = FDataLink->ActiveRecord();
  const int active = FPaintActive;
  FDataLink->SetActiveRecord(row);
  try {
    DrawCell(ACol, ARow, ARect, AState);
  } catch (...) {
    // Both the mark and the active record are restored before the exception goes on; otherwise the
    // dataset would keep reading the painted row as its current one.
    FPaintActive = -1;
    FDataLink->SetActiveRecord(active);
    throw;
  }
  FPaintActive = -1;
  FDataLink->SetActiveRecord(active);
}
