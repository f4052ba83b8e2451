// TDBCtrlGrid: panels of controls, one per visible record.
#include "vcl/DBCGrids.h"

#include <algorithm>

#include "vcl/DBCtrls.h"

// Shows several records with a single set of real controls. The link asks the dataset for as many
// buffered records as there are panels and sends its events to DataChanged, which moves the live
// panel onto the current record and invalidates the grid. Paint then makes each other buffered
// record active in turn, has the controls reread it and paints the panel at that record's place.
// FPainting marks that pass, so that the notifications it causes are ignored, and the active
// record must be put back before the flag is cleared.
class TDBCtrlGridLink : public TDataLink {
 public:
  explicit TDBCtrlGridLink(TDBCtrlGrid* Grid) : FGrid(Grid) { VisualControl = true; }

 protected:
  void ActiveChanged() override { FGrid->DataChanged(); }
  void DataSetChanged() override { FGrid->DataChanged(); }
  void DataSetScrolled(int) override { FGrid->DataChanged(); }
  void LayoutChanged() override { FGrid->DataChanged(); }

 private:
  TDBCtrlGrid* FGrid;
};

QUILLA_PUBLISHED(TDBCtrlPanel)

TDBCtrlPanel::TDBCtrlPanel(TDBCtrlGrid* Grid) : TCustomControl(Grid), FGrid(Grid) {
  FControlStyle.Include(csAcceptsControls);
  FControlStyle.Include(csOpaque);
}

void TDBCtrlPanel::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  // While FPainting is set the panel is standing in for another record, so it takes the grid's
  // colour; SelectedColor is for the current record only.
  bool live = !FGrid->FPainting && FGrid->SelectedColor() != clNone;
  c->Brush()->SetColor(live ? FGrid->SelectedColor() : FGrid->Color());
  c->FillRect(ClientRect());
  c->Pen()->SetColor(clBtnShadow);
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(ClientRect());
}

void TDBCtrlPanel::CMControlListChange(TMessage& Message) {
  // A data control put on the panel shows the grid's records.
  auto* control = reinterpret_cast<TControl*>(Message.WParam);
  // A nonzero LParam binds the control and a zero one releases it. The source is set on the link
  // itself, because the control's own SetDataSource is refused once DataSourceFixed is set. On
  // release just the flag is cleared and the data source stays.
  if (TFieldDataLink* l = control ? GetControlDataLink(control) : nullptr) {
    if (Message.LParam) {
      l->SetDataSource(FGrid->DataSource());
      l->DataSourceFixed = true;
    } else {
      l->DataSourceFixed = false;
    }
  }
  TCustomControl::Dispatch(Message);
}

QUILLA_PUBLISHED(TDBCtrlGrid,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("RowCount", &Self::RowCount, &Self::SetRowCount).Default(3),
  Property("ColCount", &Self::ColCount, &Self::SetColCount).Default(1),
  Property("SelectedColor", &Self::SelectedColor, &Self::SetSelectedColor).Default(clNone),
  Property("OnPaintPanel", &Self::OnPaintPanel))

TDBCtrlGrid::TDBCtrlGrid(TComponent* AOwner) : TCustomControl(AOwner), FDataLink(std::make_unique<TDBCtrlGridLink>(this)) {
  FControlStyle.Include(csOpaque);
  SetBounds(0, 0, 200, 240);
  SetTabStop(true);
  FColor = clBtnFace;
  FParentColor = false;
  FPanel = new TDBCtrlPanel(this);
  FPanel->SetParent(this);
  FPanel->SetParentColor(true);
  // The link must buffer one record per panel: 3 rows of 1 column ask for 3. The row and column
  // setters repeat this call for the same reason.
  FDataLink->SetBufferCount(PanelCount());
  PlacePanel();
}

// The link holds a plain pointer to the grid, so it goes while the grid still exists.
TDBCtrlGrid::~TDBCtrlGrid() { FDataLink.reset(); }

void TDBCtrlGrid::GetChildren(TGetChildProc Proc, TComponent* Root) {
  // The panel is the grid's own part: its controls are stored as the grid's.
  for (TControl* c : FPanel->ControlList())
    if (c->Owner() == Root) Proc(c);
}

TDataSource* TDBCtrlGrid::DataSource() const { return FDataLink->DataSource(); }

void TDBCtrlGrid::SetDataSource(TDataSource* Value) {
  if (Value == DataSource()) return;
  if (DataSource()) DataSource()->RemoveFreeNotification(this);
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  BindControls(FPanel);
  DataChanged();
}

void TDBCtrlGrid::BindControls(TWinControl* Parent) {
  // The controls on the panel follow the grid's data source.
  for (TControl* c : Parent->ControlList()) {
    // Goes straight to the link, which works for controls whose DataSourceFixed is set. The
    // recursion reaches controls nested in other containers.
    if (TFieldDataLink* l = GetControlDataLink(c)) l->SetDataSource(DataSource());
    if (auto* wc = dynamic_cast<TWinControl*>(c)) BindControls(wc);
  }
}

void TDBCtrlGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) FDataLink->SetDataSource(nullptr);
}

void TDBCtrlGrid::SetRowCount(int Value) {
  // At least 1, as PanelWidth, PanelHeight and PanelRect divide by these counts.
  FRowCount = std::max(1, Value);
  FDataLink->SetBufferCount(PanelCount());
  DataChanged();
}

void TDBCtrlGrid::SetColCount(int Value) {
  FColCount = std::max(1, Value);
  FDataLink->SetBufferCount(PanelCount());
  DataChanged();
}

void TDBCtrlGrid::SetSelectedColor(TColor Value) {
  FSelectedColor = Value;
  FPanel->Invalidate();
}

// Whole pixels only: a client width of 200 with 3 columns gives 66 and leaves 2 pixels unused. The
// minimum of 1 keeps the divisions in PanelAt valid in a tiny grid.
int TDBCtrlGrid::PanelWidth() const { return std::max(1, const_cast<TDBCtrlGrid*>(this)->ClientWidth() / FColCount); }
int TDBCtrlGrid::PanelHeight() const { return std::max(1, const_cast<TDBCtrlGrid*>(this)->ClientHeight() / FRowCount); }

TRect TDBCtrlGrid::PanelRect(int Index) const {
  // Panels are numbered along the rows: with 2 columns, index 3 is column 1 of row 1.
  int col = Index % FColCount, row = Index / FColCount;
  return Bounds(col * PanelWidth(), row * PanelHeight(), PanelWidth(), PanelHeight());
}

int TDBCtrlGrid::PanelAt(int X, int Y) const {
  // Needed before dividing, since division rounds toward zero and would put -5 into column 0.
  if (X < 0 || Y < 0) return -1;
  int col = X / PanelWidth(), row = Y / PanelHeight();
  // Points in the leftover pixels end here: with 3 columns of 66, x = 198 gives column 3.
  if (col >= FColCount || row >= FRowCount) return -1;
  return row * FColCount + col;
}

int TDBCtrlGrid::PanelIndex() const { return FDataLink->Active() ? FDataLink->ActiveRecord() : 0; }

void TDBCtrlGrid::SetPanelIndex(int Value) {
  // Drops the -1 that PanelAt returns for a miss, and panels past the last buffered record.
  if (!FDataLink->Active() || Value < 0 || Value >= FDataLink->RecordCount()) return;
  // The link moves by a distance: from panel 1 to panel 3 is MoveBy(2).
  FDataLink->MoveBy(Value - PanelIndex());
}

void TDBCtrlGrid::PlacePanel() {
  if (!FPanel) return;
  TRect r = PanelRect(PanelIndex());
  FPanel->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  // An open but empty dataset hides the panel; with no open dataset it stays visible.
  bool show = !FDataLink->Active() || FDataLink->RecordCount() > 0;
  FPanel->SetVisible(show);
}

void TDBCtrlGrid::DataChanged() {
  // Paint changes the active record itself; reacting to that would move the live panel and
  // invalidate the grid again in the middle of painting.
  if (FPainting) return;
  PlacePanel();
  Invalidate();
}

void TDBCtrlGrid::Resize() {
  TCustomControl::Resize();
  PlacePanel();
}

void TDBCtrlGrid::ResetPanelControls(TWinControl* Parent) {
  for (TControl* c : Parent->ControlList()) {
    if (TFieldDataLink* l = GetControlDataLink(c)) l->Reset();
    if (auto* wc = dynamic_cast<TWinControl*>(c)) ResetPanelControls(wc);
  }
}

void TDBCtrlGrid::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  if (!FDataLink->Active() || FPainting) return;
  int active = FDataLink->ActiveRecord();
  int count = FDataLink->RecordCount();
  TDataSet* ds = FDataLink->DataSet();
  if (ds->State() == dsEdit || ds->State() == dsInsert) {
    // What is typed on the live panel goes into the record first: the
    // controls show other records while the panels are painted.
    try {
      ds->UpdateRecord();
    } catch (const Exception&) {
      // Text the field refuses stays in its control; the other panels wait
      // for the next paint.
      return;
    }
  }
  FPainting = true;
  try {
    // The other records: the panel's controls show each in turn and are
    // painted where that record's panel is.
    for (int i = 0; i < count; ++i) {
      // The live panel is a real child control and paints itself.
      if (i == active) continue;
      FDataLink->SetActiveRecord(i);
      ResetPanelControls(FPanel);
      TRect r = PanelRect(i);
      FPanel->PaintTo(c, r.left, r.top);
      OnPaintPanel(this, i);
    }
  } catch (...) {
    // The same clean-up as on the normal way out, so that an error in a control or in OnPaintPanel
    // does not leave the link on another record or FPainting set.
    FDataLink->SetActiveRecord(active);
    ResetPanelControls(FPanel);
    FPainting = false;
    throw;
  }
  // The order matters: the active record goes back first, so that Reset rereads the current
  // record, and FPainting is cleared last, so that DataChanged stays quiet until then.
  FDataLink->SetActiveRecord(active);
  ResetPanelControls(FPanel);
  FPainting = false;
  OnPaintPanel(this, active);
}

// Asks the dialog keyboard handling to leave the arrow keys to KeyDown instead of moving the focus
// with them.
void TDBCtrlGrid::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

void TDBCtrlGrid::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (!FDataLink->Active()) return;
  switch (Key) {
    // Up and Down cross a whole row, which is FColCount records. With 3 rows and 2 columns they
    // move by 2, and Page Up and Page Down by 6.
    case VK_UP: FDataLink->MoveBy(-FColCount); break;
    case VK_DOWN: FDataLink->MoveBy(FColCount); break;
    case VK_LEFT: FDataLink->MoveBy(-1); break;
    case VK_RIGHT: FDataLink->MoveBy(1); break;
    case VK_PRIOR: FDataLink->MoveBy(-PanelCount()); break;
    case VK_NEXT: FDataLink->MoveBy(PanelCount()); break;
    case VK_HOME: FDataLink->DataSet()->First(); break;
    case VK_END: FDataLink->DataSet()->Last(); break;
    default: return;
  }
  // A key used here is marked as handled; other keys leave through the default case unchanged.
  Key = 0;
}

void TDBCtrlGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (CanFocus()) SetFocus();
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft) SetPanelIndex(PanelAt(X, Y));
}
