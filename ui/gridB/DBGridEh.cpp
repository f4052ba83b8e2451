// The data grid: model, data link, layout holds, layout and painting.
#include "gridB/DBGridEh.h"

#include <algorithm>
#include <functional>

#include "classes/TypInfo.h"
#include "gridB/DBGridEhEdit.h"
#include "gridB/DBGridEhFindDlgs.h"
#include "gridB/DBGridEhStyle.h"
#include "gridB/DBGridEhUtils.h"
#include "gridB/SupportEh.h"
#include "gridB/ToolCtrlsEh.h"
#include "rtl/FormatSettings.h"
#include "rtl/SysUtils.h"
#include "vcl/Menus.h"

// Ctrl+F opens the library's own find dialog unless a program installs another.
TFindDialogProcEh FindDialogProc = &ShowGridFindDialogProc;

// ===========================================================================
// The data link: the window of records is the data rows on screen.

void TGridDataLinkEh::DataEvent(TDataEvent Event, std::intptr_t Info) {
  // A change of the dataset's field list: the columns look their fields up
  // again.
  if (Event == deFieldListChange) FGrid->Columns()->ForgetFields();
  TDataLink::DataEvent(Event, Info);
}

void TGridDataLinkEh::ActiveChanged() {
  FGrid->DataLinkActivated(Active());
  FModified = false;
}
void TGridDataLinkEh::DataSetChanged() {
  FGrid->DataSetContentChanged();
  FModified = false;
  FGrid->EditorDataChanged();
}
void TGridDataLinkEh::DataSetScrolled(int Distance) { FGrid->DataSetScrolled(Distance); }
void TGridDataLinkEh::LayoutChanged() {
  FGrid->Columns()->ForgetFields();
  FGrid->RequestLayout();
  FGrid->DataSetContentChanged();
}
void TGridDataLinkEh::RecordChanged(TField* Field) {
  FGrid->RecordFieldChanged(Field);
  FModified = false;
  TField* selected = FGrid->SelectedField();
  // A lookup cell shows the text of its key: a changed key field changes it.
  const bool keyOfSelected = Field && selected && selected->FieldKind == fkLookup && selected->DataSet() &&
                             [&] {
                               std::vector<TField*> keys;
                               selected->DataSet()->GetFieldList(keys, selected->KeyFields);
                               return std::find(keys.begin(), keys.end(), Field) != keys.end();
                             }();
  if (!Field || Field == selected || keyOfSelected) FGrid->EditorDataChanged();
}
void TGridDataLinkEh::EditingChanged() {
  if (FGrid->Options().Contains(dgIndicator)) FGrid->Invalidate();
}

// ===========================================================================
// Published properties

QUILLA_PUBLISHED(TCustomDBGridEh)

QUILLA_PUBLISHED(TDBGridEh,
  Property("AllowedOperations", &Self::AllowedOperations),
  Property("EditActions", &Self::EditActions),
  Property("AllowedSelections", &Self::AllowedSelections, &Self::SetAllowedSelections),
  Property("AutoFitColWidths", &Self::AutoFitColWidths, &Self::SetAutoFitColWidths).Default(false),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("ColumnDefValues", &Self::ColumnDefValues),
  Property("Columns", &Self::Columns, &Self::SetColumns).Stored(&Self::ColumnsStored),
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("EvenRowColor", &Self::EvenRowColor, &Self::SetEvenRowColor)
      .Idents(TColorTypeInfo())
      .Stored(&Self::EvenRowColorStored),
  Property("OddRowColor", &Self::OddRowColor, &Self::SetOddRowColor)
      .Idents(TColorTypeInfo())
      .Stored(&Self::OddRowColorStored),
  Property("FixedColor", &Self::FixedColor, &Self::SetFixedColor).Idents(TColorTypeInfo()).Default(clBtnFace),
  Property("Flat", &Self::Flat, &Self::SetFlat).Default(false),
  Property("FooterColor", &Self::FooterColor, &Self::SetFooterColor).Idents(TColorTypeInfo()),
  Property("FooterFont", &Self::FooterFont, &Self::SetFooterFont),
  Property("FooterRowCount", &Self::FooterRowCount, &Self::SetFooterRowCount).Default(0),
  Property("FrozenCols", &Self::FrozenCols, &Self::SetFrozenCols).Default(0),
  Property("ContraColCount", &Self::ContraColCount, &Self::SetContraColCount).Default(0),
  Property("Options", &Self::Options, &Self::SetOptions),
  Property("OptionsEh", &Self::OptionsEh, &Self::SetOptionsEh),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("RowHeight", &Self::RowHeight, &Self::SetRowHeight).Default(0),
  Property("RowLines", &Self::RowLines, &Self::SetRowLines).Default(0),
  Property("RowSizingAllowed", &Self::RowSizingAllowed, &Self::SetRowSizingAllowed).Default(false),
  Property("HorzScrollBar", &Self::HorzScrollBar, &Self::SetHorzScrollBar),
  Property("STFilter", &Self::STFilter, &Self::SetSTFilter),
  Property("SumList", &Self::SumList),
  Property("TitleFont", &Self::TitleFont, &Self::SetTitleFont),
  Property("TitleHeight", &Self::TitleHeight, &Self::SetTitleHeight).Default(0),
  Property("TitleLines", &Self::TitleLines, &Self::SetTitleLines).Default(0),
  Property("TitleImages", &Self::TitleImages, &Self::SetTitleImages),
  Property("VertScrollBar", &Self::VertScrollBar, &Self::SetVertScrollBar),
  Property("UseMultiTitle", &Self::UseMultiTitle, &Self::SetUseMultiTitle).Default(false),
  Property("VTitleMargin", &Self::VTitleMargin, &Self::SetVTitleMargin).Default(10),
  Property("MinAutoFitWidth", &Self::MinAutoFitWidth, &Self::SetMinAutoFitWidth).Default(0),
  Property("DrawMemoText", &Self::DrawMemoText, &Self::SetDrawMemoText).Default(false),
  Property("DefaultDrawing", &Self::DefaultDrawing).Default(true),
  Property("SortLocal", &Self::SortLocal).Default(false),
  Property("OnColWidthsChanged", &Self::OnColWidthsChanged),
  Property("OnEditButtonClick", &Self::OnEditButtonClick),
  Property("OnGetFooterParams", &Self::OnGetFooterParams),
  Property("OnGetCellParams", &Self::OnGetCellParams),
  Property("OnDrawColumnCell", &Self::OnDrawColumnCell),
  Property("OnDrawDataCell", &Self::OnDrawDataCell),
  Property("OnDrawFooterCell", &Self::OnDrawFooterCell),
  Property("OnSelectionChanged", &Self::OnSelectionChanged),
  Property("OnCellClick", &Self::OnCellClick),
  Property("OnTitleClick", &Self::OnTitleClick),
  Property("OnColEnter", &Self::OnColEnter),
  Property("OnColExit", &Self::OnColExit),
  Property("OnColumnMoved", &Self::OnColumnMoved),
  Property("OnSumListRecalcAll", &Self::OnSumListRecalcAll),
  Property("OnSumListAfterRecalcAll", &Self::OnSumListAfterRecalcAll),
  Property("OnSortMarkingChanged", &Self::OnSortMarkingChanged),
  Property("OnTitleBtnClick", &Self::OnTitleBtnClick),
  Property("OnGetBtnParams", &Self::OnGetBtnParams),
  Property("OnCheckButton", &Self::OnCheckButton),
  Property("OnApplyFilter", &Self::OnApplyFilter),
  Property("OnMoveRecords", &Self::OnMoveRecords))

// ===========================================================================
// Creation

TCustomDBGridEh::TCustomDBGridEh(TComponent* AOwner)
    : TCustomGridEh(AOwner), FBookmarks(this), FSelection(this) {
  UseDefaultStyle();
  DefaultCellDrawing = false;
  FullRepaintOnResize = true;
  // The columns carry the widths and the layout the heights: written cell
  // sizes would be read back over the columns' widths before the grid has
  // its columns.
  StoreCellSizes = false;
  // Clicks and double clicks reach OnClick and OnDblClick.
  FControlStyle.Include(csClickEvents);
  FScrollBars = ssHorizontal;
  // The base grid's options that the default data grid options give.
  FOptions = TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goColMoving, goTabs,
                         goEditing};
  DesignTimeOptions = TGridOptions{goColSizing};
  FColumnDefValues = std::make_unique<TDBGridEhColumnDefValuesEh>(this);
  FColumns = std::make_unique<TDBGridColumnsEh>(this, classid(TDBGridColumnEh));
  FDataLink = std::make_unique<TGridDataLinkEh>(this);
  FTitleFont = std::make_unique<TFont>();
  FTitleFont->Assign(Font());
  FTitleFont->OnChange = TNotifyEvent(this, &TCustomDBGridEh::TitleFontChanged);
  FFooterFont = std::make_unique<TFont>();
  FFooterFont->Assign(Font());
  FFooterFont->OnChange = TNotifyEvent(this, &TCustomDBGridEh::FooterFontChanged);
  FSumList = std::make_unique<TDBGridEhSumList>(this);
  FSTFilter = std::make_unique<TSTDBGridEhFilter>(this);
  FHorzScrollBar = std::make_unique<TDBGridEhScrollBar>(this, sbHorizontal);
  FVertScrollBar = std::make_unique<TVertDBGridEhScrollBar>(this);
  FSumList->SumListChanged = TNotifyEvent(this, &TCustomDBGridEh::SumListChanged);
  FSumList->OnRecalcAll = TNotifyEvent(this, &TCustomDBGridEh::SumListRecalcAll);
  FSumList->OnAfterRecalcAll = TNotifyEvent(this, &TCustomDBGridEh::SumListAfterRecalcAll);
  SetColor(clWindow);
  FFooterColor = clWindow;
  SetParentColor(false);
  SetBounds(Left(), Top(), 320, 120);
  RequestLayout();
}

TCustomDBGridEh::~TCustomDBGridEh() {
  AttachStyleTo(nullptr);
  FSelection.Clear();
  FTitleFont->OnChange = TNotifyEvent();
  FFooterFont->OnChange = TNotifyEvent();
  // The sum list gives the dataset its handlers back before anything else
  // goes.
  FSumList->SetActive(false);
  FSumList->SetDataSet(nullptr);
  FDataLink->SetDataSource(nullptr);
  FColumns.reset();
  FDataLink.reset();
}

TDataSource* TCustomDBGridEh::DataSource() const { return FDataLink->DataSource(); }
TDataLink* TCustomDBGridEh::DataLink() const { return FDataLink.get(); }
TDataSet* TCustomDBGridEh::DataSet() const { return FDataLink ? FDataLink->DataSet() : nullptr; }

void TCustomDBGridEh::SetDataSource(TDataSource* Value) {
  if (Value == DataSource()) return;
  FSelection.Clear();
  if (DataSource()) DataSource()->RemoveFreeNotification(this);
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  DataLinkActivated(FDataLink->Active());
  FSumList->SetDataSet(Value ? Value->DataSet() : nullptr);
}

void TCustomDBGridEh::SetColumns(TDBGridColumnsEh* Value) { FColumns->Assign(Value); }

void TCustomDBGridEh::Notification(TComponent* AComponent, TOperation Operation) {
  // An image list being freed has already left its own class: only the
  // reference is dropped, before the generic clearing of published
  // references would call back into it through SetTitleImages.
  if (Operation == opRemove && AComponent != nullptr && AComponent == FTitleImages) {
    FTitleImages = nullptr;
    Invalidate();
  }
  // An image list being freed leaves every column that shows it.
  if (Operation == opRemove && AComponent != nullptr && FColumns)
    for (int i = 0; i < FColumns->Count(); ++i)
      if (static_cast<TComponent*>(FColumns->Items(i)->ImageList()) == AComponent)
        FColumns->Items(i)->DropImageList();
  TCustomGridEh::Notification(AComponent, Operation);
  if (Operation != opRemove || !FDataLink) return;
  if (AComponent == DataSource()) SetDataSource(nullptr);
  NotificationEh(AComponent);
  if (auto* f = dynamic_cast<TField*>(AComponent)) {
    for (int i = 0; i < FColumns->Count(); ++i)
      if (FColumns->Items(i)->Field() == f) FColumns->Items(i)->BindField(nullptr);
  }
}

void TCustomDBGridEh::Loaded() {
  TCustomGridEh::Loaded();
  if (DataSource()) {
    FSumList->SetDataSet(DataSource()->DataSet());
    FSumList->AfterOwnerLoaded();
  }
  for (int i = 0; i < FColumns->Count(); ++i) FColumns->Items(i)->RelinkFooterSums();
  CollectSortMarkedColumns();
  RequestLayout();
  DeferLayoutRebuild();
}

void TCustomDBGridEh::CreateWnd() {
  TCustomGridEh::CreateWnd();
  RequestLayout();
  SyncVertScrollBar();
  FCreatedImeMode = ImeMode;
  FCreatedImeName = ImeName;
}

void TCustomDBGridEh::Resize() {
  TCustomGridEh::Resize();
  RequestLayout();
}

// ===========================================================================
// Options and look

void TCustomDBGridEh::SetOptions(TDBGridOptions Value) {
  // A row-selecting grid does not edit.
  if (Value.Contains(dgRowSelect)) {
    Value.Exclude(dgEditing);
    Value.Exclude(dgAlwaysShowEditor);
  }
  if (Value == FDBOptions) return;
  FDBOptions = Value;
  TGridOptions o = FOptions;
  auto put = [&](TGridOption opt, bool on) {
    if (on) o.Include(opt);
    else o.Exclude(opt);
  };
  put(goVertLine, Value.Contains(dgColLines));
  put(goFixedVertLine, Value.Contains(dgColLines));
  put(goHorzLine, Value.Contains(dgRowLines));
  put(goFixedHorzLine, Value.Contains(dgRowLines));
  put(goColSizing, Value.Contains(dgColumnResize));
  put(goColMoving, Value.Contains(dgColumnResize));
  put(goTabs, Value.Contains(dgTabs));
  put(goRowSelect, Value.Contains(dgRowSelect));
  put(goEditing, Value.Contains(dgEditing));
  put(goAlwaysShowEditor, Value.Contains(dgAlwaysShowEditor));
  SetOptionsBase(o);
  if (!Value.Contains(dgEditing)) CloseEditor();
  if (!Value.Contains(dgMultiSelect)) FBookmarks.Clear();
  RequestLayout();
}

void TCustomDBGridEh::SetOptionsBase(TGridOptions Value) { TCustomGridEh::SetOptions(Value); }

void TCustomDBGridEh::SetRowSizingAllowed(bool Value) {
  if (Value == FRowSizingAllowed) return;
  FRowSizingAllowed = Value;
  TGridOptions o = FOptions;
  if (Value) o.Include(goRowSizing);
  else o.Exclude(goRowSizing);
  SetOptionsBase(o);
}

void TCustomDBGridEh::AfterRowHeightsChange() {
  if (FRowHeightDragged) {
    // A data row sized with the mouse gives every data row its height.
    FRowHeightDragged = false;
    for (int row = TitleRowCount(); row < RowCount(); ++row)
      if (RowHeights(row) != DefaultRowHeight()) {
        const int height = RowHeights(row);
        SetRowLines(0);
        SetRowHeight(height);
        SyncVertScrollBar();
        break;
      }
  }
  TCustomGridEh::AfterRowHeightsChange();
}

void TCustomDBGridEh::SetOptionsEh(TDBGridEhOptions Value) {
  if (Value == FOptionsEh) return;
  // Sorting by one column again: the first sort-marked column keeps its
  // marker, the others lose theirs.
  if (FOptionsEh.Contains(dghMultiSortMarking) && !Value.Contains(dghMultiSortMarking)) {
    const std::vector<TColumnEh*> marked = FSortMarkedColumns.Raw();
    for (size_t i = marked.size(); i-- > 1;) marked[i]->Title()->SetSortMarker(smNoneEh);
  }
  FOptionsEh = Value;
  // Row fitting, 3D titles and the rest change the layout.
  RequestLayout();
  Invalidate();
}

void TCustomDBGridEh::SetAllowedSelections(TDBGridEhAllowedSelections Value) {
  FAllowedSelections = Value;
  if (FSelection.SelectionType() != gstNon && !Value.Contains(FSelection.SelectionType())) FSelection.Clear();
}

void TCustomDBGridEh::SetFooterColor(TColor Value) {
  if (!ComponentState().Contains(csLoading)) SetParentColor(false);
  FFooterColor = Value;
  if (FFooterRowCount > 0) InvalidateFooterRows();
}

void TCustomDBGridEh::SetFooterRowCount(int Value) {
  if (Value < 0 || Value == FFooterRowCount) return;
  FFooterRowCount = Value;
  BindMemTable();
  RequestLayout();
}

void TCustomDBGridEh::SetEvenRowColor(TColor Value) {
  const bool changed = !FEvenRowColorSet || FEvenRowColor != Value;
  FEvenRowColor = Value;
  FEvenRowColorSet = true;
  if (changed) Invalidate();
}

void TCustomDBGridEh::SetOddRowColor(TColor Value) {
  const bool changed = !FOddRowColorSet || FOddRowColor != Value;
  FOddRowColor = Value;
  FOddRowColorSet = true;
  if (changed) Invalidate();
}

void TCustomDBGridEh::SetUseMultiTitle(bool Value) {
  FUseMultiTitle = Value;
  RequestLayout();
}

void TCustomDBGridEh::SetVTitleMargin(int Value) {
  FVTitleMargin = Value;
  RequestLayout();
}

void TCustomDBGridEh::SetDrawMemoText(bool Value) {
  FDrawMemoText = Value;
  Invalidate();
}

void TCustomDBGridEh::SetLayoutSize(int& Size, int Value) {
  Value = std::max(0, Value);
  if (Value == Size) return;
  Size = Value;
  RequestLayout();
}

void TCustomDBGridEh::SetRowHeight(int Value) { SetLayoutSize(FRowHeight, Value); }

void TCustomDBGridEh::SetRowLines(int Value) { SetLayoutSize(FRowLines, Value); }

void TCustomDBGridEh::SetTitleHeight(int Value) { SetLayoutSize(FTitleHeight, Value); }

void TCustomDBGridEh::SetTitleLines(int Value) { SetLayoutSize(FTitleLines, Value); }

void TCustomDBGridEh::SetContraColCount(int Value) {
  if (Value < 0) throw EInvalidGridOperationEh("FContraColCount can not be negative.");
  if (Value == FContraCols) return;
  FContraCols = Value;
  RequestLayout();
}

void TCustomDBGridEh::SetFrozenCols(int Value) {
  if (Value < 0 || Value == FFrozenCols) return;
  FFrozenCols = Value;
  RequestLayout();
}

void TCustomDBGridEh::SetAutoFitColWidths(bool Value) {
  if (Value == FAutoFitColWidths) return;
  FAutoFitColWidths = Value;
  if (!Designing()) {
    if (Value) {
      // The widths as they are become the shares the columns claim.
      if (!ComponentState().Contains(csLoading))
        for (int i = 0; i < FColumns->Count(); ++i) FColumns->Items(i)->BaseWidth = FColumns->Items(i)->Width();
      FTopLeft.X = std::max(FTopLeft.X, FixedCols());
    } else {
      // The columns go back to the widths they had before fitting.
      FColumns->BeginUpdate();
      try {
        for (int i = 0; i < FColumns->Count(); ++i) FColumns->Items(i)->SetWidth(FColumns->Items(i)->BaseWidth);
      } catch (...) {
        FColumns->EndUpdate();
        throw;
      }
      FColumns->EndUpdate();
    }
  }
  RequestLayout();
}

void TCustomDBGridEh::CMFontChangedEh(TMessage& Message) {
  TCustomGridEh::Dispatch(Message);
  if (!FColumns || ComponentState().Contains(csDestroying)) return;
  // Columns without a font of their own take the new one; rows follow.
  HoldLayout();
  for (int i = 0; i < FColumns->Count(); ++i) FColumns->Items(i)->SyncDefaultFont();
  ReleaseLayout();
}

void TCustomDBGridEh::CMParentFontChangedEh(TMessage& Message) {
  TCustomGridEh::Dispatch(Message);
  if (!ParentFont()) return;
  // The title and footer fonts follow the parent's too, and stay parent
  // fonts.
  struct Changing {
    bool& flag;
    ~Changing() { flag = false; }
  } changing{FSelfChangingFonts};
  FSelfChangingFonts = true;
  FTitleFont->Assign(Font());
  FFooterFont->Assign(Font());
  RequestLayout();
}

void TCustomDBGridEh::ChangeScale(int M, int D) {
  if (M != D && D != 0) {
    auto scale = [&](TFont* f) { f->SetSize(MulDiv(f->Size(), M, D)); };
    HoldLayout();
    struct Release {
      TCustomDBGridEh* g;
      ~Release() { g->ReleaseLayout(); }
    } release{this};
    if (!ParentFont()) {
      // Each font from its own size: a title font larger than the grid's
      // stays larger.
      struct Changing {
        bool& flag;
        ~Changing() { flag = false; }
      } changing{FSelfChangingFonts};
      FSelfChangingFonts = true;
      scale(Font());
      scale(FTitleFont.get());
      scale(FFooterFont.get());
    }
    int sum = 0, scaledBefore = 0;
    for (int i = 0; i < FColumns->Count(); ++i) {
      TColumnEh* c = FColumns->Items(i);
      if (c->FontHeld()) scale(c->Font());
      if (c->Title()->FontHeld()) scale(c->Title()->Font());
      if (c->Footer()->FontHeld()) scale(c->Footer()->Font());
      for (int k = 0; k < c->Footers()->Count(); ++k)
        if (c->Footers()->Items(k)->FontHeld()) scale(c->Footers()->Items(k)->Font());
      sum += c->Width();
      const int scaled = MulDiv(sum, M, D);
      c->SetWidth(scaled - scaledBefore);
      scaledBefore = scaled;
    }
    if (FRowHeight > 0) FRowHeight = MulDiv(FRowHeight, M, D);
  }
  TCustomGridEh::ChangeScale(M, D);
}

void TCustomDBGridEh::CMParentColorChangedEh(TMessage& Message) {
  TCustomGridEh::Dispatch(Message);
  if (!ParentColor()) return;
  FFooterColor = Color();
  Invalidate();
}

void TCustomDBGridEh::CMSysColorChangeEh(TMessage& Message) {
  TCustomGridEh::Dispatch(Message);
  FlushButtonPictures();
}

void TCustomDBGridEh::TitleFontChanged(TObject*) {
  if (!ComponentState().Contains(csLoading) && !FSelfChangingFonts) SetParentFont(false);
  for (int i = 0; i < FColumns->Count(); ++i) FColumns->Items(i)->Title()->RefreshDefaultFont();
  if (FDBOptions.Contains(dgTitles)) RequestLayout();
}

void TCustomDBGridEh::FooterFontChanged(TObject*) {
  if (!ComponentState().Contains(csLoading) && !FSelfChangingFonts) SetParentFont(false);
  for (int i = 0; i < FColumns->Count(); ++i) FColumns->Items(i)->Footer()->ReloadInheritedFont();
  if (FFooterRowCount > 0) RequestLayout();
}

void TCustomDBGridEh::SumListChanged(TObject*) {
  // While the dataset's controls are off (an import posting thousands of
  // records) the whole grid is repainted once they are back on.
  if (TDataSet* ds = DataSet(); ds && ds->ControlsDisabled()) return;
  InvalidateFooterRows();
}
void TCustomDBGridEh::SumListRecalcAll(TObject*) {
  if (OnSumListRecalcAll) OnSumListRecalcAll(FSumList.get());
}
void TCustomDBGridEh::SumListAfterRecalcAll(TObject*) {
  if (OnSumListAfterRecalcAll) OnSumListAfterRecalcAll(FSumList.get());
}

// ===========================================================================
// Layout holds

void TCustomDBGridEh::HoldLayout() {
  HoldUpdates();
  if (FLayoutHold++ == 0 && FColumns) FColumns->BeginUpdate();
}

void TCustomDBGridEh::ReleaseLayout() {
  if (FLayoutHold == 0) return;
  {
    struct Release {
      TCustomDBGridEh* g;
      ~Release() {
        if (--g->FLayoutHold == 0 && g->FColumns) g->FColumns->EndUpdate();
        g->ReleaseUpdates();
      }
    } release{this};
    if (FLayoutHold == 1) RebuildLayout();
  }
  // An open editor goes where its cell is now.
  if (FLayoutHold == 0 && FEditor && EditorShown()) PlaceEditor();
}

void TCustomDBGridEh::DropLayoutHold() {
  if (FLayoutHold == 0) return;
  if (--FLayoutHold == 0 && FColumns) FColumns->EndUpdate();
  ReleaseUpdates();
}

bool TCustomDBGridEh::TryHoldLayout() {
  if (FLayoutHold > 0 || FUpdateHold > 0) return false;
  HoldLayout();
  return true;
}

void TCustomDBGridEh::RequestLayout() {
  if (TryHoldLayout()) ReleaseLayout();
}

void TCustomDBGridEh::DeferLayoutRebuild() {
  // One queued rebuild at a time; the hold the caller may have taken goes,
  // and no hold it did not take.
  if (HandleAllocated() && !FLayoutQueued) {
    FLayoutQueued = true;
    PostMessage(Handle(), WM_USER + 100, 0, 0);
  }
  DropLayoutHold();
}

// ===========================================================================
// Drawing style

void TCustomDBGridEh::AttachStyleTo(TDBGridEhStyle* Style) {
  if (FStyle) {
    FStyle->DetachGrid(this);
    // The style's notice runs through one of its grids: another one that
    // stays takes it over.
    if (FStyle->OnDropStyle.Data == this)
      FStyle->OnDropStyle = FStyle->GridCount() > 0
                                ? TClosure<void(TObject*)>(static_cast<TCustomDBGridEh*>(FStyle->Grids(0)),
                                                           &TCustomDBGridEh::StyleDropped)
                                : nullptr;
  }
  FStyle = Style;
  if (!FStyle) return;
  FStyle->AttachGrid(this);
  FStyle->OnDropStyle = TClosure<void(TObject*)>(this, &TCustomDBGridEh::StyleDropped);
}

void TCustomDBGridEh::AttachStyle(TDBGridEhStyle* Style) {
  if (!Style) {
    UseDefaultStyle();
    return;
  }
  AttachStyleTo(Style);
  StyleChanged();
}

void TCustomDBGridEh::UseDefaultStyle() {
  AttachStyleTo(DefaultStyle());
  StyleChanged();
}

void TCustomDBGridEh::StyleChanged() {
  // Still being constructed: the constructor lays the grid out itself.
  if (FColumns) RequestLayout();
}

void TCustomDBGridEh::StyleDropped(TObject* Grid) { static_cast<TCustomDBGridEh*>(Grid)->FStyle = nullptr; }

void TCustomDBGridEh::WMLayout(TMessage&) {
  FLayoutQueued = false;
  if (TryHoldLayout()) ReleaseLayout();
  else if (HandleAllocated()) {
    FLayoutQueued = true;
    PostMessage(Handle(), WM_USER + 100, 0, 0);
  }
}

// ===========================================================================
// Layout

// The font's metrics, measured on a borrowed screen context.
static TEXTMETRIC FontMetrics(TFont* F) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, F->Handle());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm;
}

static int FontLineHeight(TFont* F) {
  const TEXTMETRIC tm = FontMetrics(F);
  return tm.tmHeight + tm.tmExternalLeading;
}

int TCustomDBGridEh::DataRowHeight() const {
  if (FOptionsEh.Contains(dghFitRowHeightToText)) {
    // Whole lines of text: the height is rounded to them, and RowLines and
    // RowHeight say so afterwards.
    const int line = FontLineHeight(const_cast<TCustomDBGridEh*>(this)->Font());
    const int extra = (Flat() ? 1 : 3) + (FDBOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
    const int h = FRowHeight > 0 || FRowLines > 0 ? FRowHeight + line * FRowLines : line + extra;
    return const_cast<TCustomDBGridEh*>(this)->FitRowHeightToText(h, line, extra);
  }
  if (FRowHeight > 0 && FRowLines == 0) return FRowHeight;
  const int line = FontLineHeight(const_cast<TCustomDBGridEh*>(this)->Font());
  int h = line + 3;
  if (FRowLines > 0) h = line * FRowLines + 3;
  return std::max(h, FRowHeight);
}

int TCustomDBGridEh::FooterRowHeight() const { return FontLineHeight(FFooterFont.get()) + FInterline; }

int TCustomDBGridEh::TitleRowHeight() const {
  if (FUseMultiTitle) return std::max(1, MeasureTitleBands() - (FOptionsEh.Contains(dghFixed3D) ? 1 : 3));
  // One line in the tallest of the columns' title fonts; with TitleLines or
  // TitleHeight that many lines of it and the extra height.
  TFont* tallest = FTitleFont.get();
  int tallestHeight = FontLineHeight(tallest);
  for (int i = 0; i < FColumns->Count(); ++i) {
    TFont* f = FColumns->Items(i)->Title()->Font();
    if (const int h = FontLineHeight(f); h > tallestHeight) {
      tallest = f;
      tallestHeight = h;
    }
  }
  if (FTitleLines == 0 && FTitleHeight == 0) return tallestHeight + FInterline;
  const TEXTMETRIC tm = FontMetrics(tallest);
  return FTitleLines * tm.tmHeight + tm.tmExternalLeading + FTitleHeight + 2 +
         (FDBOptions.Contains(dgRowLines) ? 1 : 0);
}

void TCustomDBGridEh::BuildFromColumns() const {
  THeadTreeNode* root = FHeadTree.get();
  FLeafFieldArr.clear();
  root->FreeChildren();
  const bool colLines = FDBOptions.Contains(dgColLines);
  const int line = colLines ? GridLineWidth() : 0;
  const int titleHeight = TitleRowCount() > 0 && RowCount() > 0 ? RowHeights(0) : 0;
  std::vector<THeadTreeNode*> leaves;
  for (int i = 0; i < FColumns->Count(); ++i) {
    TColumnEh* c = FColumns->Items(i);
    int extent = colLines ? -1 : 0;
    if (c->Visible()) {
      const int col = DataColToGridCol(i);
      extent = col < FullColCount() ? ColWidths(col) : c->Width();
    }
    THeadTreeNode* leaf = root->AppendChild(root, c->Title()->Caption(), extent, titleHeight);
    leaf->LeafColumn = c;
    leaf->MarkerIndent = c->Title()->SortMarker() != smNoneEh ? 16 : 0;
    leaf->LineWidth = line;
    FLeafFieldArr.push_back({c, leaf});
    leaves.push_back(leaf);
  }
  GroupTitleLeaves(root, leaves);
}

int TCustomDBGridEh::MeasureTitleTree(THeadTreeNode* Node) const {
  HDC dc = GetDC(nullptr);
  struct Release {
    HDC dc;
    ~Release() { ReleaseDC(nullptr, dc); }
  } release{dc};
  // The height of the text a node shows, with the margin.
  auto own = [&](const THeadTreeNode* C) {
    if (C->Extent <= 0) return 0;
    TColumnTitleEh* t = C->LeafColumn ? C->LeafColumn->Title() : nullptr;
    // Painted without the blanks around the separators.
    const String caption = Trim(C->Caption);
    const String text = caption.empty() ? String(" ") : caption;
    HGDIOBJ old = SelectObject(dc, (t ? t->Font() : FTitleFont.get())->Handle());
    int h;
    if (t && t->Orientation() == tohVertical) {
      SIZE size{};
      GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
      h = static_cast<int>(size.cx) + 6;
    } else {
      RECT r{0, 0, std::max(1, C->Extent - C->MarkerIndent - 4), 0};
      DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r,
               DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
      h = static_cast<int>(r.bottom - r.top) + FVTitleMargin;
    }
    SelectObject(dc, old);
    return h;
  };
  std::function<int(THeadTreeNode*)> measure = [&](THeadTreeNode* N) {
    THeadTreeNode* first = N->FirstChild;
    if (!first) return N->BandHeight = 0;
    std::vector<int> below;
    int height = 0;
    THeadTreeNode* C = first;
    do {
      below.push_back(C->FirstChild ? measure(C) : 0);
      height = std::max(height, below.back() + own(C));
      C = C->NextSibling;
    } while (C != first);
    size_t k = 0;
    C = first;
    do {
      C->BandHeight = height - below[k++];
      C = C->NextSibling;
    } while (C != first);
    return N->BandHeight = height;
  };
  return measure(Node);
}

int TCustomDBGridEh::MeasureTitleBands() const {
  BuildFromColumns();
  const int height = MeasureTitleTree(FHeadTree.get());
  const size_t n = FLeafFieldArr.size();
  FTitleBands.assign(n, std::vector<int>());
  FLeafBands.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const THeadTreeNode* leaf = FLeafFieldArr[i].Leaf;
    FLeafBands[i] = leaf->BandHeight;
    std::vector<int>& bands = FTitleBands[i];
    for (const THeadTreeNode* g = leaf->Parent; g && g->Parent; g = g->Parent) bands.insert(bands.begin(), g->BandHeight);
  }
  return height;
}

const std::vector<int>& TCustomDBGridEh::TitleGroupBands(int DataCol) const {
  if (static_cast<int>(FTitleBands.size()) != FColumns->Count()) MeasureTitleBands();
  static const std::vector<int> none;
  return DataCol >= 0 && DataCol < static_cast<int>(FTitleBands.size()) ? FTitleBands[static_cast<size_t>(DataCol)]
                                                                          : none;
}

int TCustomDBGridEh::LeafBandTop(int DataCol, const TRect& Rect) const {
  TitleGroupBands(DataCol);
  if (DataCol < 0 || DataCol >= static_cast<int>(FLeafBands.size())) return Rect.top;
  // A leaf's band reaches up from the bottom of the title row, its 3D frame
  // left out; the row is 3 pixels (1 in 3D) lower than the measured bands.
  const int bottom = Rect.bottom - (FOptionsEh.Contains(dghFixed3D) ? 1 : 0);
  const int top = bottom - FLeafBands[static_cast<size_t>(DataCol)] + 3;
  return std::clamp(top, static_cast<int>(Rect.top), static_cast<int>(Rect.bottom));
}

int TCustomDBGridEh::VerticalTitleExtent() const {
  if (!FUseMultiTitle) return 0;
  int widest = 0;
  HDC dc = GetDC(nullptr);
  for (int i = 0; i < FColumns->Count(); ++i) {
    TColumnEh* c = FColumns->Items(i);
    if (!c->Visible() || c->Title()->Orientation() != tohVertical) continue;
    const std::vector<String> parts = TitleParts(i);
    const String leaf = parts.empty() || parts.back().empty() ? String(" ") : parts.back();
    HGDIOBJ old = SelectObject(dc, c->Title()->Font()->Handle());
    SIZE size{};
    GetTextExtentPoint32(dc, leaf.c_str(), static_cast<int>(leaf.size()), &size);
    SelectObject(dc, old);
    widest = std::max(widest, static_cast<int>(size.cx) + 6);
  }
  ReleaseDC(nullptr, dc);
  return widest;
}

std::vector<String> TCustomDBGridEh::TitleParts(int Index) const {
  if (!FUseMultiTitle) return {FColumns->Items(Index)->Title()->Caption()};
  return AllTitleParts()[static_cast<size_t>(Index)];
}

// The captions' groups as the title tree makes them.
std::vector<std::vector<String>> TCustomDBGridEh::AllTitleParts() const {
  std::vector<String> captions;
  for (int i = 0; i < FColumns->Count(); ++i) captions.push_back(FColumns->Items(i)->Title()->Caption());
  return GroupedTitleParts(captions);
}

int TCustomDBGridEh::TitleLevelCount() const {
  if (!FUseMultiTitle) return 1;
  const std::vector<std::vector<String>> parts = AllTitleParts();
  size_t levels = 1;
  for (int i = 0; i < FColumns->Count(); ++i)
    if (FColumns->Items(i)->Visible()) levels = std::max(levels, parts[static_cast<size_t>(i)].size());
  return static_cast<int>(levels);
}

void TCustomDBGridEh::DropAutoColumnsBeforeCustom() {
  for (int i = 1; i < FColumns->Count(); ++i) {
    if (!FColumns->Items(i)->IsCustom || FColumns->Items(i - 1)->IsCustom) continue;
    for (int j = FColumns->Count() - 1; j >= 0; --j)
      if (!FColumns->Items(j)->IsCustom) FColumns->Delete(j);
    break;
  }
}

void TCustomDBGridEh::BuildAutoColumns() {
  DropAutoColumnsBeforeCustom();
  // Columns the grid made from the dataset's fields follow the fields.
  if (FColumns->IsCustomized()) return;
  TDataSet* ds = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  std::vector<TField*> fields;
  if (ds)
    for (TField* f : *ds->Fields())
      if (f->Visible) fields.push_back(f);
  bool same = static_cast<int>(fields.size()) == FColumns->Count();
  for (int i = 0; same && i < FColumns->Count(); ++i) same = FColumns->Items(i)->Field() == fields[static_cast<size_t>(i)];
  if (same) return;
  // The columns of fields still shown stay, with what was set on them, in
  // the fields' order; new fields get new columns.
  FColumns->BeginUpdate();
  try {
    for (int i = FColumns->Count() - 1; i >= 0; --i) {
      TField* f = FColumns->Items(i)->Field();
      if (!f || std::find(fields.begin(), fields.end(), f) == fields.end()) FColumns->Delete(i);
    }
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
      TField* f = fields[static_cast<size_t>(i)];
      TColumnEh* c = nullptr;
      for (int j = i; j < FColumns->Count() && !c; ++j)
        if (FColumns->Items(j)->Field() == f) c = FColumns->Items(j);
      if (!c) {
        c = FColumns->AddAutoColumn();
        c->BindField(f);
      }
      // Only the column moves: its field is in place already.
      c->TCollectionItem::SetIndex(i);
    }
  } catch (...) {
    FColumns->EndUpdate();
    throw;
  }
  FColumns->EndUpdate();
}

bool TGridDataLinkEh::MapField(const String& FieldName) {
  constexpr size_t Most = 0x0FFFFFFF;
  if (FFieldMap.size() >= Most) throw EInvalidGridOperationEh("Grid requested to display more than 256 columns");
  TDataSet* ds = DataSet();
  TField* f = nullptr;
  if (ds) f = SparseMap ? ds->FindField(FieldName) : ds->FieldByName(FieldName);
  FFieldMap.push_back(f ? f->Index() : -1);
  return true;
}

TField* TGridDataLinkEh::FieldAt(int Index) const {
  if (Index < 0 || Index >= FieldCount() || FFieldMap[static_cast<size_t>(Index)] < 0 || !DataSet()) return nullptr;
  const int i = FFieldMap[static_cast<size_t>(Index)];
  return i < DataSet()->FieldCount() ? DataSet()->Fields()->Fields(i) : nullptr;
}

bool TGridDataLinkEh::UsesDefaultFields() const {
  if (!DataSet()) return true;
  if (SparseMap && std::find(FFieldMap.begin(), FFieldMap.end(), -1) != FFieldMap.end()) return false;
  return DataSet()->DefaultFields();
}

void TCustomDBGridEh::BuildFieldMap() {
  FDataLink->ClearFieldMap();
  TDataSet* ds = FDataLink->DataSet();
  if (FColumns->IsCustomized()) {
    FDataLink->SparseMap = true;
    for (int i = 0; i < FColumns->Count(); ++i) FDataLink->MapField(FColumns->Items(i)->FieldName());
  } else {
    FDataLink->SparseMap = false;
    if (!ds) return;
    for (int i = 0; i < ds->FieldCount(); ++i)
      if (TField* f = ds->Fields()->Fields(i); f->Visible) FDataLink->MapField(f->FieldName);
  }
}

void TCustomDBGridEh::RebuildLayout() {
  if (FInLayout || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  FInLayout = true;
  struct Done {
    bool& f;
    ~Done() { f = false; }
  } done{FInLayout};
  FInterline = Flat() ? 2 : 4;
  BuildAutoColumns();
  BuildFieldMap();
  FVisibleColumns.Clear();
  for (int i = 0; i < FColumns->Count(); ++i)
    if (FColumns->Items(i)->Visible()) FVisibleColumns.Add(FColumns->Items(i));
  const int ind = IndicatorOffset();
  const int top = TopDataOffset();
  LockLayout();
  struct Unlock {
    TCustomDBGridEh* g;
    ~Unlock() {
      if (g) g->UnlockLayout();
    }
  } unlock{this};
  // Setting the fixed cells below puts the base grid on its first cell: the
  // current column and the first scrolled one are kept across the layout.
  const int keptCol = FCurrent.X;
  const int keptLeft = FTopLeft.X;
  // An external horizontal bar stands in for the window's own.
  // Fitted columns never need one.
  const bool ownHorz = FHorzScrollBar->Visible() && !FHorzScrollBar->ExtScrollBar() &&
                       !(FAutoFitColWidths && !Designing());
  FScrollBars = ownHorz ? ssHorizontal : ssNone;
  if (HandleAllocated() && !ownHorz) ShowScrollBar(Handle(), SB_HORZ, FALSE);
  SetFixedCols(0);
  SetFixedRows(0);
  // An empty column stands in when there are none: the base grid wants a
  // scrolling column. Pinned columns on the right are the base grid's
  // contra columns; at least one column beside the frozen ones scrolls.
  const int colCount = std::max(1, FColumns->Count());
  // Hidden columns among (and right after) the frozen ones do not count:
  // FrozenCols visible columns stay frozen.
  int hidden = 0;
  for (int i = 0; i < FColumns->Count() && i < FFrozenCols + hidden; ++i)
    if (!FColumns->Items(i)->Visible()) ++hidden;
  while (FFrozenCols + hidden < FColumns->Count() && !FColumns->Items(FFrozenCols + hidden)->Visible()) ++hidden;
  const int frozenSpan = std::min(FFrozenCols + hidden, colCount - 1);
  const int contra = FDataLink->Active() || FColumns->IsCustomized()
                         ? std::max(0, std::min(FContraCols, colCount - frozenSpan - 1))
                         : 0;
  SetContraCounts(contra, FFooterRowCount);
  SetColCount(ind + colCount - contra);
  if (ind) SetColWidths(0, 11);
  // Column widths: the columns' widths, then shares of the client width
  // when the grid fits its columns. Multi-level titles are measured in them.
  ApplyColumnAttributes();
  if (FAutoFitColWidths && !Designing() && HandleAllocated()) FitColumnsToClientWidth();
  // Rows: the title, as many data rows as fit, the footers.
  const int dataH = DataRowHeight();
  {
    const TEXTMETRIC tm = FontMetrics(Font());
    FWordWrapAllowed = tm.tmHeight + tm.tmExternalLeading + tm.tmInternalLeading + FInterline < dataH;
  }
  const int titleH = top > 0 ? TitleRowHeight() : 0;
  const int footH = FFooterRowCount > 0 ? FooterRowHeight() : 0;
  const int line = FDBOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
  const int usedHeight = ClientHeight();
  const int filterH = FilterRowCount() > 0 ? dataH : 0;
  int avail = usedHeight - (TitleRowCount() > 0 ? titleH + line : 0) - (filterH > 0 ? filterH + line : 0) -
              FFooterRowCount * (footH + line);
  FDataRowCount = std::max(1, avail / (dataH + line));
  SetRowCount(top + FDataRowCount);
  SetDefaultRowHeight(dataH);
  if (TitleRowCount() > 0) SetRowHeights(0, titleH);
  if (filterH > 0) SetRowHeights(top - 1, filterH);
  for (int i = 0; i < FFooterRowCount; ++i) SetRowHeights(top + FDataRowCount + i, footH);
  for (int r = top; r < top + FDataRowCount; ++r) SetRowHeights(r, dataH);
  SetFixedRows(top);
  SetFixedCols(ind + frozenSpan);
  FDataLink->SetBufferCount(FDataRowCount);
  if (keptCol >= FixedCols() && keptCol < ColCount()) FCurrent.X = FAnchor.X = keptCol;
  if (keptLeft >= FixedCols() && keptLeft < ColCount()) FTopLeft.X = keptLeft;
  UnlockLayout();
  unlock.g = nullptr;
  if (FSelection.SelectionType() == gstColumns) FSelection.Columns()->Refresh();
  // The current column stays on a visible column at least one pixel wide
  // (the first such, else the first visible one).
  if (FCurrent.X < ind + FFrozenCols || FCurrent.X >= ColCount() ||
      (FCurrent.X - ind < FColumns->Count() && !ColumnHasWidth(FCurrent.X - ind))) {
    int first = -1;
    for (int i = 0; i < FColumns->Count() && first < 0; ++i)
      if (ColumnHasWidth(i)) first = ind + i;
    for (int i = 0; i < FColumns->Count() && first < 0; ++i)
      if (FColumns->Items(i)->Visible()) first = ind + i;
    if (first < 0) first = ind + FFrozenCols;
    FCurrent.X = FAnchor.X = std::min(first, ColCount() - 1);
  }
  if (FTopLeft.X < FixedCols()) FTopLeft.X = FixedCols();
  FTopLeft.Y = FixedRows();
  MemRecountRows();
  SyncCurrentRow();
  SyncScrollBars();
  SyncVertScrollBar();
  FollowColumnPlaces();
  Invalidate();
  // Showing or hiding the horizontal bar changed the room for data rows; the
  // size message it sent came while this layout ran. Count the rows again
  // for the new height (once: the second pass finds the bar as it is).
  static int relayoutDepth = 0;
  if (ClientHeight() != usedHeight && relayoutDepth == 0) {
    ++relayoutDepth;
    struct Leave {
      ~Leave() { --relayoutDepth; }
    } leave;
    FInLayout = false;
    RebuildLayout();
  }
}

// A field the grid may not change: read-only itself, or a lookup whose key
// fields are all read-only (or that has no dataset to write them into).
static bool ReadOnlyForGrid(TField* F) {
  if (F->ReadOnly) return true;
  if (F->FieldKind != fkLookup) return false;
  if (!F->DataSet()) return true;
  std::vector<TField*> keys;
  F->DataSet()->GetFieldList(keys, F->KeyFields);
  return !keys.empty() && std::all_of(keys.begin(), keys.end(), [](TField* k) { return k->ReadOnly; });
}

// Tab stops only at columns that can be edited.
bool TCustomDBGridEh::ColumnTabStop(TColumnEh* Column) const {
  TField* f = Column->Field();
  return Column->Visible() && !Column->ReadOnly() && FDataLink->Active() && f && f->FieldKind != fkCalculated &&
         !ReadOnlyForGrid(f);
}

void TCustomDBGridEh::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  Invalidate();
  // Which columns are tab stops follows.
  if (!ComponentState().Contains(csReading)) RequestLayout();
}

void TCustomDBGridEh::ApplyColumnAttributes() {
  const int ind = IndicatorOffset();
  for (int i = 0; i < FColumns->Count(); ++i) {
    TColumnEh* c = FColumns->Items(i);
    SetColTabStops(ind + i, ColumnTabStop(c) ? 1 : 0);
    SetColWidths(ind + i, c->Visible() ? c->Width() : (FDBOptions.Contains(dgColLines) ? -1 : 0));
  }
}

int MulDivGuarded(int A, int B, int C) { return C <= 0 ? A : static_cast<int>(static_cast<long long>(A) * B / C); }

void TCustomDBGridEh::RecountRows() {
  if (FDataLink->BufferCount() != FDataRowCount) FDataLink->SetBufferCount(FDataRowCount);
}

void TCustomDBGridEh::ColumnsChanged(TColumnEh* Column) {
  if (ComponentState().Contains(csLoading)) return;
  if (!Column) {
    RequestLayout();
    CloseGoneFilterCell();
    return;
  }
  const int col = DataColToGridCol(Column->Index());
  if (col < ColCount()) {
    SetColTabStops(col, ColumnTabStop(Column) ? 1 : 0);
    int w = Column->Visible() ? Column->Width() : (FDBOptions.Contains(dgColLines) ? -1 : 0);
    // A fitted column given another width claims a share to match; the
    // next column gives or takes the difference.
    if (FAutoFitColWidths && !Designing() && !FInLayout && Column->AutoFitColWidth() && w > 0 && ColWidths(col) > 0 &&
        ColWidths(col) != w)
      ScaleBaseWidth(Column, w, ColWidths(col));
    if (FAutoFitColWidths || FUseMultiTitle || ColWidths(col) != w) RequestLayout();
    else RepaintColumn(col);
  }
}

void TCustomDBGridEh::AfterColWidthsChange() {
  TCustomGridEh::AfterColWidthsChange();
  if (FInLayout) return;
  // The user sized a column: the column keeps the new width (within its
  // limits); fitted columns share the change out through their base widths.
  bool refit = false;
  HoldLayout();
  for (int i = 0; i < FColumns->Count(); ++i) {
    TColumnEh* c = FColumns->Items(i);
    const int gridCol = DataColToGridCol(i);
    int w = ColWidths(gridCol);
    if (!c->Visible() || w <= 0) continue;
    if (c->ClampWidth(w) != w) {
      w = c->ClampWidth(w);
      SetColWidths(gridCol, w);
    }
    if (w == c->Width()) continue;
    if (FAutoFitColWidths && !Designing()) {
      ColumnResizedWhileFitting(c, c->Width(), w);
      refit = true;
    } else {
      c->SetWidth(w);
    }
  }
  DropLayoutHold();
  // The fitted columns share the client width again.
  if (refit) RequestLayout();
  if (OnColWidthsChanged) OnColWidthsChanged(this);
  FollowColumnPlaces();
}

// ===========================================================================
// Data link notifications

void TCustomDBGridEh::DataLinkActivated(bool Active) {
  BindMemTable();
  // A closed dataset leaves the editor nothing to show.
  if (!Active) CloseEditor();
  FColumns->ForgetFields();
  FSelection.LinkActive(Active);
  FSumList->SetDataSet(Active || DataSource() ? (DataSource() ? DataSource()->DataSet() : nullptr) : nullptr);
  RequestLayout();
  if (Active && EditorAllowedNow() && HandleAllocated()) ShowCellEditor();
  SyncVertScrollBar();
  Invalidate();
}

// The vertical bar coming or going changes the client width the fitted
// columns share: the layout is rebuilt once the notification is over.
void TCustomDBGridEh::SyncVertScrollBarRefitting() {
  const bool shown = FVertScrollBar->BarShown();
  SyncVertScrollBar();
  if (shown != FVertScrollBar->BarShown() && FAutoFitColWidths && !Designing()) DeferLayoutRebuild();
}

void TCustomDBGridEh::DataSetContentChanged() {
  if (!HandleAllocated() || FSumListRecalcGuard) return;
  // While designed the sum list follows no dataset events: the footers are
  // recalculated here.
  if (Designing() && FSumList->Active()) {
    FSumListRecalcGuard = true;
    struct Reset {
      bool& Flag;
      ~Reset() { Flag = false; }
    } reset{FSumListRecalcGuard};
    FSumList->RecalculateAll();
  }
  RecountRows();
  SyncVertScrollBarRefitting();
  SyncCurrentRow();
  ForgetGoneRecords();
  Invalidate();
}

void TCustomDBGridEh::ForgetGoneRecords() {
  // Records may have gone: the selection forgets them.
  if (FSelection.SelectionType() == gstRecordBookmarks && FBookmarks.Refresh()) FSelection.UpdateState();
}

void TCustomDBGridEh::DataSetScrolled(int Distance) {
  if (!HandleAllocated()) return;
  if (FMemTable) {
    MemScrolled(Distance);
    return;
  }
  ForgetGoneRecords();
  const int active = FDataLink->ActiveRecord();
  if (active < 0 || active >= FDataRowCount) RecountRows();
  // The record that was current loses its marks: its pending repaint moves
  // with its pixels when the rows scroll below.
  InvalidateGridRow(this, FCurrent.Y);
  SyncVertScrollBarRefitting();
  SyncCurrentRow();
  InvalidateGridRow(this, FCurrent.Y);
  if (Distance != 0) {
    // The editor is a child window the rows' pixels do not carry along.
    CloseEditor();
    GridLayout l;
    CalcLayout(l);
    const int fullRows = l.Vert.LastFullCell - l.Vert.FirstScrollCell + 1;
    if (std::abs(Distance) > fullRows) {
      Invalidate();
    } else {
      // The rows of records on screen move by the records' distance; only
      // the rows uncovered are painted anew. A row cut by the footers or the
      // bottom edge shows no record.
      const int step = RowHeights(TopDataOffset()) + (FDBOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
      const RECT rows{0, l.Vert.FixedEnd, l.Horz.ClientExtent, std::min(l.Vert.LastFullEnd, l.Vert.ScrollLimit)};
      ScrollWindowEx(Handle(), 0, -Distance * step, &rows, &rows, nullptr, nullptr, SW_INVALIDATE);
      // The current record's marks where it stands now.
      InvalidateGridRow(this, FCurrent.Y);
      // A value left out as a duplicate shows again in the top row.
      for (int i = 0; i < FColumns->Count(); ++i)
        if (FColumns->Items(i)->HideDuplicates()) {
          InvalidateGridRow(this, TopDataOffset());
          break;
        }
    }
    if (EditorAllowedNow()) ShowCellEditor();
  }
  // The footers show values of the current record.
  InvalidateFooterRows();
  if (!UpdatesHeld()) UpdateWindow(Handle());
}

void TCustomDBGridEh::RecordFieldChanged(TField* Field) {
  if (!HandleAllocated()) return;
  if (Field) {
    for (int i = 0; i < FColumns->Count(); ++i)
      if (FColumns->Items(i)->Field() == Field) InvalidateGridRow(this, FCurrent.Y);
  } else {
    Invalidate();
  }
  InvalidateFooterRows();
}

void TCustomDBGridEh::SyncCurrentRow() {
  // Another record ends the search, unless the search moved there.
  if (!FSearchStep) StopIncSearch();
  if (!FDataLink->Active() || ComponentState().Contains(csLoading)) return;
  if (FMemTable) {
    MemRecountRows();
    return;
  }
  const int row = TopDataOffset() + FDataLink->ActiveRecord();
  if (row != FCurrent.Y && row < RowCount()) {
    FCurrent.Y = row;
    FAnchor.Y = row;
    EditorCellMoved();
  }
}

void TCustomDBGridEh::SyncVertScrollBar() {
  if (!HandleAllocated()) return;
  if (FMemTable) {
    MemSyncVertScrollBar();
    return;
  }
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  TDataSet* ds = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  const TScrollBarVisibleModeEh mode = FVertScrollBar->VisibleMode();
  if (mode == sbNeverShowEh) {
    ShowScrollBar(Handle(), SB_VERT, FALSE);
    return;
  }
  // Always shown: a bar with nothing to scroll is disabled, not hidden.
  if (mode == sbAlwaysShowEh) si.fMask |= SIF_DISABLENOSCROLL;
  // Record numbers come from the dataset, or from the sum list's bookmarks
  // of a dataset that has none of its own.
  const bool numbered = ds && (ds->IsSequenced() || FSumList->DataIsSequenced());
  const int count = !ds ? 0 : ds->IsSequenced() ? ds->RecordCount() : FSumList->CountRecords();
  if (numbered && count > FDataRowCount) {
    // The thumb's positions are the record numbers: from the first record
    // at the top to the last one at the bottom.
    si.nMin = 1;
    si.nPage = static_cast<UINT>(FDataRowCount);
    si.nMax = count + FDataRowCount - 1;
    si.nPos = std::clamp(ds->IsSequenced() ? ds->RecNo() : FSumList->GetRecordNumber(), 1, count);
  } else if (ds && !numbered) {
    // Without record numbers the bar only tells where the data stands:
    // 0 at its beginning, 4 at its end, 2 in between.
    si.nMin = 0;
    si.nMax = 4;
    si.nPage = 0;
    si.nPos = ds->Bof() ? 0 : ds->Eof() ? 4 : 2;
  }
  if (FVertScrollBar->ExtScrollBar()) {
    SyncVertExtScrollBar(si);
    return;
  }
  SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

void TCustomDBGridEh::CreateParams(TCreateParams& Params) {
  TCustomGridEh::CreateParams(Params);
  // A flat grid with 3D controls frames itself with a thin sunken line.
  FFlatBorderWidth = 0;
  if (Flat() && Ctl3D()) {
    Params.Style &= ~WS_BORDER;
    Params.ExStyle &= ~WS_EX_CLIENTEDGE;
    FFlatBorderWidth = BorderStyle() == bsSingle ? 1 : 0;
  }
  Params.Style |= WS_CLIPCHILDREN;
  if (FVertScrollBar->Visible() && !FVertScrollBar->ExtScrollBar()) Params.Style |= WS_VSCROLL;
}

// ===========================================================================
// Scroll-bar settings

QUILLA_PUBLISHED(TDBGridEhScrollBar,
  Property("ExtScrollBar", &Self::ExtScrollBar, &Self::SetExtScrollBar),
  Property("Tracking", &Self::Tracking).Default(false),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(true))

QUILLA_PUBLISHED(TVertDBGridEhScrollBar,
  Property("Visible", &Self::Visible, &Self::SetVisible).Stored(false),
  Property("VisibleMode", &Self::VisibleMode, &Self::SetVisibleMode).Default(sbAutoShowEh))

void TDBGridEhScrollBar::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TDBGridEhScrollBar*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  SetVisible(s->Visible());
  Tracking = s->Tracking;
  SetExtScrollBar(s->FExtScrollBar);
}

void TDBGridEhScrollBar::SetVisibleMode(TScrollBarVisibleModeEh Value) {
  if (Value == FVisibleMode) return;
  FVisibleMode = Value;
  if (!FGrid) return;
  if (FKind == sbVertical) FGrid->SyncVertScrollBar();
  FGrid->RequestLayout();
  UpdateExtScrollBar();
}

// ===========================================================================
// Geometry

int TCustomDBGridEh::SelectedIndex() const { return GridColToDataCol(FCurrent.X); }

void TCustomDBGridEh::SetSelectedIndex(int Value) { MoveToColumn(Value); }

TColumnEh* TCustomDBGridEh::SelectedColumn() const {
  const int i = SelectedIndex();
  return i >= 0 && i < FColumns->Count() ? FColumns->Items(i) : nullptr;
}

bool TCustomDBGridEh::SelectedColumnIs(const TCollectionItem* Item) const {
  const int i = SelectedIndex();
  const TCollection& columns = *FColumns;
  return Item && i >= 0 && i < columns.Count() && columns.Items(i) == Item;
}

TField* TCustomDBGridEh::SelectedField() const {
  TColumnEh* c = SelectedColumn();
  return c ? c->Field() : nullptr;
}

int TCustomDBGridEh::DataRowsShown() const {
  if (!FDataLink->Active()) return 0;
  return FMemTable ? FMemTable->ViewRecordCount() : std::min(FDataLink->RecordCount(), FDataRowCount);
}

TRect TCustomDBGridEh::CellBoxRect(int Left, int Top, int Right, int Bottom) {
  return BoxBounds(TGridRect{Left, Top, Right, Bottom}, false);
}

TGridCoord TCustomDBGridEh::MouseCoord(int X, int Y) { return CellAtPoint(X, Y); }

// ===========================================================================
// Footers

namespace {

// A money column: a currency field, or a BCD field of four decimals as a
// table's CURRENCY column arrives (with Currency false).
bool IsMoneyField(TField* f) {
  auto* ff = dynamic_cast<TFloatField*>(f);
  return (ff && ff->Currency) || (f->DataType() == ftBCD && f->Size() == 4);
}

// The whole number nearest to a total of ten-thousandths, halves away from
// zero.
String WholeTenThousandthsText(TTenThousandthsEh v) {
  TTenThousandthsEh q = v / 10000;
  const TTenThousandthsEh r = v % 10000;
  if (r >= 5000) ++q;
  else if (r <= -5000) --q;
  const bool negative = q < 0;
  String digits;
  do {
    const int d = static_cast<int>(q % 10);
    digits.insert(digits.begin(), static_cast<char>('0' + (d < 0 ? -d : d)));
    q /= 10;
  } while (q != 0);
  return negative ? "-" + digits : digits;
}

}  // namespace

String FooterSumText(TField* f, const String& FooterFormat, const Currency& v, const String& Otherwise) {
  return FooterSumText(f, FooterFormat, TSumTotalEh(v.Val), Otherwise);
}

String FooterSumText(TField* f, const String& FooterFormat, const TSumTotalEh& total, const String& Otherwise) {
  auto* nf = dynamic_cast<TNumericField*>(f);
  const String own = nf ? nf->DisplayFormat : String();
  auto* ff = dynamic_cast<TFloatField*>(f);
  const bool money = IsMoneyField(f);
  const int precision = ff ? ff->Precision : 15;
  // In range the value is exact Currency; beyond, a floating-point number
  // written the same way.
  const bool inRange = total.InRange();
  const Currency v = total.ToCurrency();
  const long double x = total.ToFloat();
  auto withFormat = [&](const String& format) { return inRange ? FormatFloat(format, v) : FormatFloat(format, x); };
  auto asMoney = [&] {
    return inRange ? CurrToStrF(v, ffCurrency, FormatSettings.CurrencyDecimals)
                   : FloatToStrF(x, ffCurrency, precision, FormatSettings.CurrencyDecimals);
  };
  switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
      if (!FooterFormat.empty()) return withFormat(FooterFormat);
      if (!own.empty()) return withFormat(own);
      if (total.IsExact()) return WholeTenThousandthsText(total.Exact);
      return FloatToStrF(x, ffGeneral, precision, 0);
    case ftFloat:
    case ftCurrency:
      if (!FooterFormat.empty()) return withFormat(FooterFormat);
      if (!own.empty()) return withFormat(own);
      if (money) return asMoney();
      return FloatToStrF(inRange ? v.ToLongDouble() : x, ffGeneral, precision, 0);
    case ftBCD:
    case ftFMTBcd:
      if (!FooterFormat.empty()) return withFormat(FooterFormat);
      if (!own.empty()) return inRange ? FormatCurr(own, v) : FormatFloat(own, x);
      if (money) return asMoney();
      return inRange ? CurrToStrF(v, ffGeneral, 0) : FloatToStrF(x, ffGeneral, precision, 0);
    default:
      return Otherwise;
  }
}

String TCustomDBGridEh::FooterText(int Row, TColumnEh* Column) {
  TColumnFooterEh* F = Column->FooterAt(Row);
  TDataSet* ds = DataSet();
  switch (F->ValueType()) {
    case fvtSum:
    case fvtAvg: {
      String text = "0";
      if (!ds) return text;
      TField* f = ds->FindField(F->FieldName().empty() ? Column->FieldName() : F->FieldName());
      if (!f) return text;
      TDBSum* s = FSumList->Sums()->FindSum(F->ValueType() == fvtSum ? goSum : goAvg, f->FieldName);
      if (!s) return text;
      return FooterSumText(f, F->DisplayFormat(), s->AggregateTotal(), text);
    }
    case fvtCount: {
      TDBSum* s = FSumList->Sums()->FindSum(goCount, String());
      if (!s) return String();
      const Currency v = s->AggregateValue();
      if (!F->DisplayFormat().empty()) return FormatFloat(F->DisplayFormat(), v);
      return CurrToStrF(v, ffGeneral, 15);
    }
    case fvtFieldValue: {
      if (!ds || !ds->Active() || F->FieldName().empty()) return String();
      return FormatFieldValue(ds->FieldByName(F->FieldName()), F->DisplayFormat());
    }
    case fvtStaticText:
      return F->Value();
    default:
      return String();
  }
}

void TCustomDBGridEh::InvalidateFooterRows() {
  if (!HandleAllocated() || FFooterRowCount == 0) return;
  for (int i = FullRowCount() - 1; i >= FullRowCount() - FFooterRowCount && i >= 0; --i) InvalidateGridRow(this, i);
}

void TCustomDBGridEh::DoGetFooterParams(int DataCol, int Row, TColumnEh* Column, TFont* AFont, TColor& Background,
                                        TAlignment& Alignment, TGridDrawState State, String& Text) {
  if (OnGetFooterParams) OnGetFooterParams(this, DataCol, Row, Column, AFont, Background, Alignment, State, Text);
}

void TCustomDBGridEh::DoGetCellParams(TColumnEh* Column, TFont* AFont, TColor& Background, TGridDrawState State) {
  if (OnGetCellParams) OnGetCellParams(this, Column, AFont, Background, State);
}

bool TCustomDBGridEh::GetCellParams(TColumnEh* Column, TColCellParamsEh& Params, TGridDrawState State, bool EditMode,
                                    bool GridToo) {
  const unsigned removals = FColumns->Removals();
  if (GridToo) DoGetCellParams(Column, Params.Font, Params.Background, State);
  if (FColumns->Removals() != removals) return false;
  Column->FireGetCellParams(EditMode, Params);
  return FColumns->Removals() == removals;
}

void TCustomDBGridEh::DoTitleClick(TColumnEh* Column) {
  if (OnTitleClick) OnTitleClick(Column);
}

void TCustomDBGridEh::DoCellClick(TColumnEh* Column) {
  if (OnCellClick) OnCellClick(Column);
}

// ===========================================================================
// Painting

TColor TCustomDBGridEh::RowColor(int RecNo) const {
  return RecNo % 2 == 0 ? EvenRowColor() : OddRowColor();
}

void TCustomDBGridEh::WriteCellText(const TRect& Rect, const String& Text, TAlignment Alignment,
                                    TTextLayoutEh Layout, bool WordWrap, bool EndEllipsis, TColumnEh* Column) {
  TRect r = Rect;
  Canvas()->FillRect(r);
  // A column that aligns right to left mirrors its text in the cell with
  // the margins: left-aligned text ends 2 pixels before the cell's right
  // edge, where its editor shows it, and right-aligned text starts 3 pixels
  // after the left edge. A right-to-left grid paints on a mirrored canvas,
  // whose rectangles have their left at the right; the alignment flags
  // always place the text on the screen's sides.
  const bool rtlAligned = Column ? Column->RightToLeftAligned() : FMirrored && UseRightToLeftAlignment();
  const bool rtlReading = Column ? Column->RightToLeftReading() : UseRightToLeftReading();
  const int margin = 2;
  // A line of right-aligned text ends 3 pixels before the cell's edge.
  int leftMargin = margin, rightMargin = Alignment == taRightJustify && !WordWrap ? 3 : margin;
  if (rtlAligned != FMirrored) std::swap(leftMargin, rightMargin);
  r.left += leftMargin;
  r.right -= rightMargin;
  r.top += 1;
  TAlignment drawn = Alignment;
  if (rtlAligned && Alignment != taCenter) drawn = Alignment == taLeftJustify ? taRightJustify : taLeftJustify;
  UINT flags = DT_NOPREFIX;
  if (rtlReading) flags |= DT_RTLREADING;
  flags |= drawn == taRightJustify ? DT_RIGHT : drawn == taCenter ? DT_CENTER : DT_LEFT;
  if (WordWrap) flags |= DT_WORDBREAK;
  else flags |= DT_SINGLELINE;
  // One line is cut to the cell with "..."; wrapped text ends with the
  // drawing's own ellipsis.
  const String& shown = EndEllipsis && !WordWrap ? ShortenText(Text, Canvas(), r.right - r.left) : Text;
  if (EndEllipsis && WordWrap) flags |= DT_END_ELLIPSIS;
  if (!WordWrap) {
    if (Layout == tlCenterEh) flags |= DT_VCENTER;
    else if (Layout == tlBottomEh) flags |= DT_BOTTOM;
  } else if (Layout != tlTopEh) {
    // Wrapped lines are measured first and placed as a block.
    TRect block = r;
    DrawTextEh(Canvas()->Handle(), shown, block, flags | DT_CALCRECT);
    const int height = block.bottom - block.top;
    const int top = Layout == tlCenterEh ? r.top + (r.bottom - r.top) / 2 - height / 2 : r.bottom - height;
    r.top = std::max(r.top, top);
  }
  Canvas()->Brush()->SetStyle(bsClear);
  DrawTextEh(Canvas()->Handle(), shown, r, flags);
  Canvas()->Brush()->SetStyle(bsSolid);
}

bool TCustomDBGridEh::DrawIndicatorCell(int Row, const TRect& Rect) {
  Canvas()->Brush()->SetColor(FixedColor());
  Canvas()->FillRect(Rect);
  if (!FDataLink->Active()) return false;
  const int dataRow = Row - TopDataOffset();
  const bool record = dataRow >= 0 && dataRow < DataRowsShown();
  // Everything selected reaches the whole column, titles and empty rows too.
  bool multi = FSelection.SelectionType() == gstAll;
  if (!multi && record && FSelection.SelectionType() == gstRecordBookmarks) {
    PeekRowBegin(dataRow);
    multi = FBookmarks.CurrentRowSelected();
    PeekRowEnd();
  }
  bool highlighted = false;
  TColor bg = FixedColor();
  if (multi) {
    Canvas()->Font()->SetColor(clBlack);
    highlighted = HighlightFixedCell(0, Row, Canvas()->Font(), bg, true, TGridDrawState() << gdFixed,
                                     dataRow < 0 ? 0x000 : 0x200, dataRow, -1);
    Canvas()->Brush()->SetColor(bg);
    Canvas()->FillRect(Rect);
  }
  if (!record || !IsCurrentDataRow(dataRow)) return highlighted;
  // The current record's image by the dataset's state: an arrow (on a
  // highlighted row, or while searching, its variants), a pencil while it
  // is edited, an asterisk while it is inserted.
  TDataSet* ds = DataSet();
  if (!ds) return highlighted;
  int image = 0;
  if (ds->State() == dsBrowse) image = multi ? 5 : FSearching ? 6 : 0;
  else if (ds->State() == dsEdit) image = 1;
  else if (ds->State() == dsInsert) image = 2;
  TCustomImageList* images = IndicatorImages();
  const int margin = CellHas3DFrame(0, Row, TGridDrawState() << gdFixed, Rect) ? 1 : 2;
  images->Draw(Canvas(), Rect.right - images->Width() - margin,
               (Rect.top + Rect.bottom - images->Height()) / 2, image, true);
  // The frame drawn next takes the cell's background.
  Canvas()->Brush()->SetColor(bg);
  return highlighted;
}

void TCustomDBGridEh::FitColumnWidths(const std::vector<TColumnEh*>& List) {
  if (List.empty()) return;
  std::vector<int> widths;
  // The titles: caption (or image) beside the room of the sort marker.
  for (TColumnEh* c : List) {
    TColumnTitleEh* t = c->Title();
    const int marking = t->SortMarkerWidth() >= 3 ? t->SortMarkerWidth() + 2 : 4;
    if (FTitleImages && t->ImageIndex() >= 0) {
      widths.push_back(marking + FTitleImages->Width());
      continue;
    }
    Canvas()->SetFont(t->Font());
    const std::vector<String> parts = TitleParts(c->Index());
    const String caption = FUseMultiTitle && !parts.empty() ? parts.back() : t->Caption();
    const int text = t->Orientation() == tohVertical ? Canvas()->TextHeight("Wg") : MeasureTextWidth(Canvas(), caption);
    widths.push_back(text + marking);
  }
  if (!FDataLink->Active()) return;
  // Every record's text, in the font and colours its handler gives it.
  TDataSet* ds = DataSet();
  ds->DisableControls();
  // A handler that takes columns out ends the fitting: those listed may be gone.
  bool columnsGone = false;
  try {
    SaveViewPosition();
    ds->First();
    while (!ds->Eof() && !columnsGone) {
      for (size_t i = 0; i < List.size() && !columnsGone; ++i) {
        TColumnEh* c = List[i];
        // Room for the edit buttons a column always shows, the tree area of
        // the first column and an image beside the text.
        int extra = 4 + (c->AlwaysShowEditButton() ? c->GetEditButtonsWidth() : 0);
        if (!FVisibleColumns.Raw().empty() && FVisibleColumns.Items(0) == c) extra += NodeAreaWidth(c->Index());
        TCustomImageList* images = c->ImageList();
        if (images && c->ShowImageAndText()) extra += images->Width() + 4;
        int w;
        const TColumnKindEh kind = c->ColumnKind();
        if (kind == ckImages) {
          w = extra + images->Width();
        } else if (kind == ckCheckbox) {
          w = extra + SystemCheckBoxWidth;
        } else {
          Canvas()->SetFont(c->Font());
          TColCellParamsEh params;
          c->FillCellParams(params);
          params.Font = Canvas()->Font();
          columnsGone = !GetCellParams(c, params, TGridDrawState(), false, true);
          w = extra + MeasureTextWidth(Canvas(), params.Text);
        }
        widths[i] = std::max(widths[i], w);
      }
      if (columnsGone || (ds->IsSequenced() && ds->RecNo() >= ds->RecordCount())) break;
      ds->Next();
    }
    RestoreViewPosition();
  } catch (...) {
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
  if (FAutoFitColWidths || columnsGone) return;
  HoldLayout();
  try {
    FitColumnWidthsTo(List, widths);
  } catch (...) {
    DropLayoutHold();
    throw;
  }
  ReleaseLayout();
}

void TCustomDBGridEh::FitColumnWidthsTo(const std::vector<TColumnEh*>& List, std::vector<int>& Widths) {
  for (size_t i = 0; i < List.size(); ++i) {
    TColumnEh* c = List[i];
    // The footers' texts too.
    for (int row = 0; row < FFooterRowCount; ++row) {
      TColumnFooterEh* f = c->FooterAt(row);
      Canvas()->SetFont(f->Font());
      TColor bg = f->Color();
      TAlignment al = f->Alignment();
      String text = FooterText(row, c);
      DoGetFooterParams(c->Index(), row, c, Canvas()->Font(), bg, al, TGridDrawState(), text);
      Widths[i] = std::max(Widths[i], MeasureTextWidth(Canvas(), text) + 5);
    }
    c->SetWidth(Widths[i]);
  }
}

void TCustomDBGridEh::FitColumnsToContent(TColumnEh* Column) {
  std::vector<TColumnEh*> list;
  if (FSelection.SelectionType() == gstColumns) {
    for (int i = 0; i < FSelection.Columns()->Count(); ++i) list.push_back(FSelection.Columns()->Items(i));
  } else if (FSelection.SelectionType() == gstAll) {
    for (int i = 0; i < FColumns->Count(); ++i) list.push_back(FColumns->Items(i));
  }
  if (Column && std::find(list.begin(), list.end(), Column) == list.end()) list.push_back(Column);
  FitColumnWidths(list);
}


bool TCustomDBGridEh::ColumnInSelection(TColumnEh* Column) {
  return FSelection.SelectionType() == gstAll ||
         (FSelection.SelectionType() == gstColumns && FSelection.Columns()->IndexOf(Column) >= 0);
}

void TCustomDBGridEh::DrawTitleCell(int DataCol, const TRect& Rect) {
  TColumnEh* c = FColumns->Items(DataCol);
  TColumnTitleEh* t = c->Title();
  const bool selected = ColumnInSelection(c);
  const bool pressed = FTitlePressed && FPressedTitleCol == DataColToGridCol(DataCol);
  // The handler may change a bound column's background and sort marker,
  // then, once the title font is set, that font.
  TColor bg = t->Color();
  TSortMarkerEh marker = t->SortMarker();
  const bool ask = OnGetBtnParams && c->Field();
  if (ask) OnGetBtnParams(this, c, Canvas()->Font(), bg, marker, pressed);
  Canvas()->SetFont(t->Font());
  if (ask) {
    TColor ignoredBg = bg;
    TSortMarkerEh ignoredMarker = marker;
    OnGetBtnParams(this, c, Canvas()->Font(), ignoredBg, ignoredMarker, pressed);
  }
  const bool highlighted = HighlightFixedCell(DataColToGridCol(DataCol), 0, Canvas()->Font(), bg, selected,
                                             TGridDrawState() << gdFixed, 0x001, -1, DataCol);
  Canvas()->Brush()->SetColor(bg);
  // Titles are framed in flat grids too; a flat frame shows its top and
  // left edge only.
  const bool frame3D = FOptionsEh.Contains(dghFixed3D);
  const bool image = FTitleImages && t->ImageIndex() >= 0;
  // The caption, or the title image in its place, beside the sort marker.
  auto writeLeaf = [&](const TRect& r, const String& caption, TAlignment al, TTextLayoutEh layout, bool wrap) {
    TRect tr = r;
    tr.right -= t->SortMarkerWidth();
    if (tr.right < r.right) {
      TRect marker{tr.right, r.top, r.right, r.bottom};
      Canvas()->FillRect(marker);
    }
    if (pressed) OffsetRect(&tr, TitlePressedOffset(), TitlePressedOffset());
    WriteCellText(tr, image ? String() : caption, al, layout, wrap, t->EndEllipsis(), c);
    if (image) DrawTitleImage(c, tr);
    DrawSortMarker(c, TRect{tr.right - (pressed ? 1 : 0), r.top, r.right, r.bottom}, selected, marker);
  };
  // A vertical caption reads upwards, centred both ways.
  auto writeVertical = [&](const TRect& r, const String& caption) {
    TRect tr = r;
    tr.right -= t->SortMarkerWidth();
    if (tr.right < r.right) Canvas()->FillRect(TRect{tr.right, r.top, r.right, r.bottom});
    if (pressed) OffsetRect(&tr, TitlePressedOffset(), TitlePressedOffset());
    const int along = MeasureTextWidth(Canvas(), caption);
    const int across = Canvas()->TextHeight("Wg");
    Canvas()->Font()->SetOrientation(900);
    Canvas()->Brush()->SetStyle(bsClear);
    const int x = (tr.left + tr.right - across) / 2;
    const int y = (tr.top + tr.bottom + along) / 2;
    // The caller clips to the column's cell.
    Canvas()->TextOut(x, y, caption);
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Font()->SetOrientation(0);
    DrawSortMarker(c, TRect{tr.right - (pressed ? 1 : 0), r.top, r.right, r.bottom}, selected, marker);
  };
  if (!FUseMultiTitle) {
    // The text fills its rectangle; a 3D frame covers the border pixels.
    TRect r = Rect;
    if (frame3D) InflateRect(&r, -1, -1);
    const bool wrap = FTitleLines > 0 || FTitleHeight > 0;
    writeLeaf(r, t->Caption(), t->Alignment(), wrap ? tlCenterEh : tlTopEh, wrap);
    if (frame3D) {
      Canvas()->Brush()->SetColor(bg);
      PaintCellEdge(Canvas(), Rect, true, true, selected, pressed);
    }
    return;
  }
  // Several levels: the column's own caption at the bottom, in the band
  // measured for it; its groups above it come from the title tree.
  const std::vector<String> parts = TitleParts(DataCol);
  TRect cell = Rect;
  cell.top = LeafBandTop(DataCol, Rect);
  {
    const ClipTo clip(Canvas()->Handle(), Rect);
    Canvas()->FillRect(cell);
    TRect tr = cell;
    if (frame3D) InflateRect(&tr, -1, -1);
    if (t->Orientation() == tohVertical) writeVertical(tr, parts.back());
    else writeLeaf(tr, parts.back(), t->Alignment(), tlCenterEh, true);
    if (frame3D) {
      Canvas()->Brush()->SetColor(bg);
      PaintCellEdge(Canvas(), cell, true, true, selected, pressed);
    }
  }
  // A group cell spans several columns: it is painted in the grid's title
  // font and fixed colour (the highlight's background and text colour when
  // this title is highlighted), never in one member column's own title font
  // or colour.
  Canvas()->SetFont(FTitleFont.get());
  TColor groupBg = FixedColor();
  if (highlighted)
    HighlightFixedCell(DataColToGridCol(DataCol), 0, Canvas()->Font(), groupBg, selected, TGridDrawState() << gdFixed,
                       0x001, -1, DataCol);
  Canvas()->Brush()->SetColor(groupBg);
  if (DataCol < static_cast<int>(FLeafFieldArr.size()))
    PaintTitleGroup(FLeafFieldArr[static_cast<size_t>(DataCol)].Leaf, Rect, t->EndEllipsis());
}

void TCustomDBGridEh::PaintTitleGroup(THeadTreeNode* Leaf, const TRect& Rect, bool EndEllipsis) {
  const TColor bg = Canvas()->Brush()->Color();
  const bool frame3D = FOptionsEh.Contains(dghFixed3D);
  const int line = FDBOptions.Contains(dgColLines) ? GridLineWidth() : 0;
  const int rowLine = FDBOptions.Contains(dgRowLines) ? 1 : 0;
  int childTop = Leaf->LeafColumn ? LeafBandTop(Leaf->LeafColumn->Index(), Rect) : Rect.top;
  int childLeft = Rect.left;
  for (THeadTreeNode* node = Leaf; node->Parent && node->Parent->Parent; node = node->Parent) {
    THeadTreeNode* g = node->Parent;
    // The group's band reaches up from its member's band, the top group to
    // the cell's top. Its edges are reckoned from this cell by the members
    // before it, so that the caption keeps its place over the group also
    // when some members are scrolled out of view.
    for (THeadTreeNode* s = g->FirstChild; s != node; s = s->NextSibling) childLeft -= s->Extent + s->LineWidth;
    const int top = g->Parent->Parent ? std::max(static_cast<int>(Rect.top), childTop - g->BandHeight) : Rect.top;
    // With row lines the band's last pixel row is its line.
    const int bottom = std::max(top, childTop - rowLine);
    const TRect cell{childLeft, top, childLeft + g->Extent, bottom};
    // Each member paints the part within its cell, over the line to its
    // right when the group goes on (the lines are drawn before the cells);
    // the last frozen column leaves the line that parts the frozen columns
    // from the scrolling ones.
    TRect part = Rect;
    const bool lastFrozen = FrozenCols() > 0 && DataColToGridCol(Leaf->LeafColumn->Index()) == FixedCols() - 1;
    if (cell.right > Rect.right && !lastFrozen) part.right += line;
    const ClipTo clip(Canvas()->Handle(), part);
    Canvas()->Brush()->SetColor(bg);
    Canvas()->FillRect(cell);
    // The caption keeps off the group's edges by the text's own margins,
    // the width its band was measured for; the 3D frame takes a pixel above
    // and below it.
    TRect tr = cell;
    if (frame3D) InflateRect(&tr, 0, -1);
    WriteCellText(tr, g->Caption, taCenter, tlCenterEh, true, EndEllipsis, Leaf->LeafColumn);
    if (frame3D) {
      Canvas()->Brush()->SetColor(bg);
      PaintCellEdge(Canvas(), cell, true, true, false, false);
    }
    if (rowLine > 0) {
      Canvas()->Pen()->SetColor(FlatLineColor());
      Canvas()->MoveTo(cell.left, bottom);
      Canvas()->LineTo(cell.right, bottom);
    }
    g->Painted = true;
    childTop = top;
  }
}

void TCustomDBGridEh::DrawFooterCell(int DataCol, int FooterRow, const TRect& Rect, TGridDrawState State) {
  TColumnEh* c = FColumns->Items(DataCol);
  TColumnFooterEh* F = c->FooterAt(FooterRow);
  Canvas()->SetFont(F->Font());
  TColor bg = F->Color();
  Canvas()->Brush()->SetColor(bg);
  const bool frame3D = CellHas3DFrame(DataColToGridCol(DataCol), RowCount() + FooterRow, State, Rect);
  if (DefaultDrawing) {
    TAlignment al = F->Alignment();
    String text = FooterText(FooterRow, c);
    DoGetFooterParams(DataCol, FooterRow, c, Canvas()->Font(), bg, al, State, text);
    HighlightFixedCell(DataColToGridCol(DataCol), RowCount() + FooterRow, Canvas()->Font(), bg, ColumnInSelection(c),
                       State, 0x401, -1, DataCol);
    Canvas()->Brush()->SetColor(bg);
    TRect r = Rect;
    if (frame3D) InflateRect(&r, -1, -1);
    WriteCellText(r, text, al, c->Layout(), F->WordWrap() && FWordWrapAllowed, F->EndEllipsis(), c);
  }
  // The application may paint over the footer cell, also when the grid
  // leaves the cell to it.
  if (OnDrawFooterCell) OnDrawFooterCell(this, DataCol, FooterRow, c, Rect, State);
  if (frame3D) {
    Canvas()->Brush()->SetColor(bg);
    PaintCellEdge(Canvas(), Rect, true, true, false, false);
  }
}

void TCustomDBGridEh::DefaultDrawColumnDataCell(const TRect& Rect, int DataCol, TColumnEh* Column,
                                                TGridDrawState State) {
  // Outside the grid's own painting the column gives the parameters.
  TColCellParamsEh own;
  if (!FPaintParams) {
    Column->FillCellParams(own);
    own.State = State;
    own.Font = Canvas()->Font();
    own.Background = Canvas()->Brush()->Color();
    if (FPaintingDuplicate) {
      own.Text.clear();
      own.ImageIndex = -1;
    }
  }
  const TColCellParamsEh& p = FPaintParams ? *FPaintParams : own;
  TRect r = Rect;
  TCustomImageList* images = Column->ImageList();
  const TColumnKindEh kind = Column->ColumnKind();
  if (images && Column->ShowImageAndText() && kind != ckCheckbox) {
    // The image in a box at the left, on the column's colour; the text
    // after it.
    const TColor bg = Canvas()->Brush()->Color();
    const TRect box{r.left, r.top, std::min(r.right, r.left + images->Width() + 4), r.bottom};
    Canvas()->Brush()->SetColor(Column->Color());
    Canvas()->FillRect(box);
    DrawImageClipped(images, nullptr, Canvas(), taCenter, 0, p.ImageIndex, box);
    Canvas()->Brush()->SetColor(bg);
    r.left = box.right;
  }
  if (kind == ckImages) {
    Canvas()->FillRect(r);
    DrawImageClipped(images, nullptr, Canvas(), taCenter, 0, p.ImageIndex, r);
    return;
  }
  if (kind == ckCheckbox) {
    Canvas()->FillRect(r);
    const TRect box = CheckBoxPlacement(r, taCenter, tlCenter);
    PaintCheckBox(Canvas()->Handle(), box, static_cast<int>(p.CheckboxState), true, false, Flat(), true);
    return;
  }
  if (r.right <= r.left) return;
  WriteCellText(r, p.Text, p.Alignment, Column->Layout(), Column->WordWrap() && FWordWrapAllowed,
                Column->EndEllipsis(), Column);
  (void)DataCol;
}

bool TCustomDBGridEh::SameAsPriorRecord(TColumnEh* Column, int DataRow, const String& Text) {
  // Rows of the memory-table view are read one at a time; only the data
  // link's buffer is compared here.
  if (FMemTable || DataRow <= 0 || DataRow >= FDataLink->RecordCount()) return false;
  const int active = FDataLink->ActiveRecord();
  FDataLink->SetActiveRecord(DataRow - 1);
  String prior;
  try {
    prior = Column->DisplayText();
  } catch (...) {
    FDataLink->SetActiveRecord(active);
    throw;
  }
  FDataLink->SetActiveRecord(active);
  return prior == Text;
}

bool TCustomDBGridEh::CellIsSelected(int DataCol, const TBookmark& Bookmark) {
  return FSelection.CellIsSelected(DataCol, Bookmark);
}

void TCustomDBGridEh::DrawGridCell(int Col, int Row, const TRect& Rect, TGridDrawState State) {
  if (Rect.right <= Rect.left) return;
  if (ComponentState().Contains(csLoading)) {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(Rect);
    return;
  }
  const int dataCol = GridColToDataCol(Col);
  const int top = TopDataOffset();
  const int footerRow = Row - RowCount();
  // The indicator column.
  if (dataCol < 0) {
    // Footer rows too: the indicator column is fixed all the way down.
    const bool highlighted = DrawIndicatorCell(Row, Rect);
    if (CellHas3DFrame(Col, Row, State, Rect)) {
      PaintCellEdge(Canvas(), Rect, true, true, highlighted, false);
    }
    return;
  }
  if (dataCol >= FColumns->Count()) {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(Rect);
    return;
  }
  TColumnEh* column = FColumns->Items(dataCol);
  if (IsFilterRowCell(Col, Row)) {
    PaintFilterCell(Col, Rect);
    return;
  }
  if (Row < top) {
    DrawTitleCell(dataCol, Rect);
    return;
  }
  if (footerRow >= 0) {
    DrawFooterCell(dataCol, footerRow, Rect, State);
    return;
  }
  const int dataRow = Row - top;
  Canvas()->SetFont(column->Font());
  // A raised (sunken when highlighted) frame inside the cell; the contents
  // keep off its pixels.
  const bool has3D = CellHas3DFrame(Col, Row, State, Rect);
  TRect inner = Rect;
  if (has3D) InflateRect(&inner, -1, -1);
  if (!FDataLink->Active() || dataRow >= DataRowsShown()) {
    DrawEmptyDataCell(Col, Row, column, Rect, State);
    return;
  }
  const bool current = IsCurrentDataRow(dataRow);
  TColor bg = column->Color();
  TDataSet* ds = DataSet();
  PeekRowBegin(dataRow);
  struct Restore {
    TCustomDBGridEh* g;
    ~Restore() { g->PeekRowEnd(); }
  } restore{this};
  // Rows alternate their colours where records have numbers: a sequenced
  // dataset's own, or the places of the sum list's bookmarks of records.
  if (bg == Color()) {
    if (FMemTable || ds->IsSequenced()) bg = RowColor(DataRowRecNo(dataRow));
    else if (FSumList->Active() && FSumList->VirtualRecords()) bg = RowColor(FSumList->GetRecordNumber());
  }
  const bool focused = Focused() || HasFormFocus();
  TGridDrawState st = State;
  // The cell's parameters from the column, then the grid's handler and the
  // column's own may change them.
  TColCellParamsEh params;
  column->FillCellParams(params);
  params.Col = Col;
  params.Row = Row;
  params.State = st;
  params.Font = Canvas()->Font();
  params.Background = bg;
  if (!GetCellParams(column, params, st, false, true)) {
    // A handler took the column out: the grid is laid out and painted again.
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(Rect);
    return;
  }
  bg = params.Background;
  if (HighlightDataCell(dataCol, dataRow, Canvas()->Font(), bg, st)) st << gdSelected;
  Canvas()->Brush()->SetColor(bg);
  const bool duplicate = column->HideDuplicates() && SameAsPriorRecord(column, dataRow, params.Text);
  if (duplicate) {
    params.Text.clear();
    params.ImageIndex = -1;
  }
  FPaintParams = &params;
  struct EndParams {
    const TColCellParamsEh*& p;
    ~EndParams() { p = nullptr; }
  } endParams{FPaintParams};
  FPaintingDuplicate = duplicate;
  struct EndDuplicate {
    bool& f;
    ~EndDuplicate() { f = false; }
  } endDuplicate{FPaintingDuplicate};
  TRect cellRect = inner;
  if (const int tree = NodeAreaWidth(dataCol)) {
    // Within a frame the tree's boxes reach the frame and the text starts a
    // pixel earlier.
    cellRect.left = std::min(inner.right, inner.left + tree - (has3D ? 1 : 0));
    PaintNodeArea(TRect{inner.left, inner.top, inner.left + tree, inner.bottom}, bg, has3D);
  }
  // A column that always shows its edit buttons keeps them at the right.
  TRect buttons{};
  if (column->AlwaysShowEditButton())
    if (const int w = column->GetEditButtonsWidth(); w > 0) {
      buttons = TRect{std::max(cellRect.left, cellRect.right - w), cellRect.top, cellRect.right, cellRect.bottom};
      cellRect.right = buttons.left;
    }
  if (DefaultDrawing) DefaultDrawColumnDataCell(cellRect, dataCol, column, st);
  if (DefaultDrawing && buttons.right > buttons.left) {
    // Buttons lower than the row leave the cell's colour under them.
    Canvas()->Brush()->SetColor(bg);
    Canvas()->FillRect(buttons);
    PaintColumnEditButtons(Canvas()->Handle(), column, buttons, bg, FDataLink->Active(), -2, 0, false);
  }
  if (current) MarkRequiredCell(column, column->DisplayText(), cellRect);
  // A repeated cell joins the one above: the line between them takes the
  // cell's colour.
  if (duplicate && FDBOptions.Contains(dgRowLines) && Rect.top > 0) {
    const TRect line{Rect.left, Rect.top - 1, Rect.right, Rect.top};
    Canvas()->Brush()->SetColor(bg);
    Canvas()->FillRect(line);
  }
  if (OnDrawDataCell && !FColumns->IsCustomized()) OnDrawDataCell(this, inner, column->Field(), st);
  if (OnDrawColumnCell) OnDrawColumnCell(this, inner, dataCol, column, st);
  // The search text in yellow over the beginning of the searched cell.
  if (FSearching && current && Col == FCurrent.X && !FSearchText.empty())
    PaintIncSearchText(cellRect, column, params.Text, params.Alignment);
  // The focus frame of the current cell in a cell-selecting grid.
  if (current && Col == FCurrent.X && focused && !FDBOptions.Contains(dgRowSelect) && DefaultDrawing &&
      FSelection.SelectionType() == gstNon) {
    TRect fr = inner;
    DrawFocusRect(Canvas()->Handle(), &fr);
  }
  if (has3D) {
    Canvas()->Brush()->SetColor(bg);
    PaintCellEdge(Canvas(), Rect, true, true, st.Contains(gdSelected), false);
  }
}

void TCustomDBGridEh::DrawEmptyDataCell(int Col, int Row, TColumnEh* Column, const TRect& Rect,
                                        TGridDrawState State) {
  TColor bg = Column->Color();
  bool highlighted = false;
  // Without data there is nothing to select.
  if (FDataLink->Active())
    highlighted = HighlightFixedCell(Col, Row, Canvas()->Font(), bg, ColumnInSelection(Column), State, 0x201,
                                     Row - TopDataOffset(), GridColToDataCol(Col));
  Canvas()->Brush()->SetColor(bg);
  Canvas()->FillRect(Rect);
  if (CellHas3DFrame(Col, Row, State, Rect)) PaintCellEdge(Canvas(), Rect, true, true, highlighted, false);
}

void TCustomDBGridEh::MarkRequiredCell(TColumnEh* Column, const String& Text, const TRect& Rect) {
  if (!Column->RequiredMarkWanted(this, Text)) return;
  TPen* pen = Canvas()->Pen();
  const TColor savedColor = pen->Color();
  const TPenStyle savedStyle = pen->Style();
  pen->SetColor(static_cast<TColor>(255));
  pen->SetStyle(psDot);
  Canvas()->MoveTo(Rect.left + 2, Rect.bottom - 1);
  Canvas()->LineTo(Rect.right - 3, Rect.bottom - 1);
  pen->SetStyle(savedStyle);
  pen->SetColor(savedColor);
}

bool TCustomDBGridEh::HighlightFixedCell(int Col, int Row, TFont* Font, TColor& Background, bool MultiSelected,
                                         TGridDrawState State, int CellType, int DataRow, int DataCol) {
  TColumnEh* c = DataCol >= 0 && DataCol < FColumns->Count() ? FColumns->Items(DataCol) : nullptr;
  (void)Col;
  return FStyle && FStyle->HighlightFixedCell(this, c, Font, Background, MultiSelected, State, CellType, DataRow,
                                              DataCol, Row);
}

bool TCustomDBGridEh::HighlightDataCell(int DataCol, int DataRow, TFont* Font, TColor& Background,
                                        TGridDrawState State) {
  return FStyle && FStyle->HighlightDataCell(this, FColumns->Items(DataCol), Font, Background, false, State, DataRow,
                                             DataCol, DataRow + TopDataOffset());
}

bool TCustomDBGridEh::CanFocusWholeRow() {
  return !ComponentState().Contains(csDesigning) && FDBOptions.Contains(dgRowSelect) && DefaultDrawing && Focused();
}

bool TCustomDBGridEh::CellHas3DFrame(int Col, int Row, TGridDrawState State, const TRect&) {
  const int dataCol = Col - IndicatorOffset(), dataRow = Row - TopDataOffset();
  // A filter cell of a filterable column is an edit box, never framed.
  if (IsFilterRowCell(Col, Row) && dataCol >= 0 && ColumnFilterable(dataCol)) return false;
  const bool fixed = State.Contains(gdFixed);
  const bool footer = FFooterRowCount > 0 && Row >= RowCount();
  return (fixed && FOptionsEh.Contains(dghFixed3D) && (dataCol < 0 || dataRow < 0)) ||
         (FOptionsEh.Contains(dghFooter3D) && footer) || (FOptionsEh.Contains(dghData3D) && !fixed && !footer) ||
         (FOptionsEh.Contains(dghFrozen3D) && fixed && dataCol >= 0 && dataRow >= 0);
}

void TCustomDBGridEh::PaintCellEdge(TCanvas* ACanvas, const TRect& Rect, bool RightSide, bool LeftSide,
                                    bool Highlighted, bool Pressed) {
  HDC dc = ACanvas->Handle();
  const UINT edge = Highlighted || Pressed ? BDR_SUNKENINNER : BDR_RAISEDINNER;
  TRect r = Rect;
  if (Flat()) {
    // A flat cell's bottom and right lines take its background; only its
    // top and left show the edge.
    TPen* pen = ACanvas->Pen();
    const TColor savedPen = pen->Color();
    pen->SetColor(ACanvas->Brush()->Color());
    if (RightSide) {
      ACanvas->MoveTo(Rect.left, Rect.bottom - 1);
      ACanvas->LineTo(Rect.right - 1, Rect.bottom - 1);
      ACanvas->LineTo(Rect.right - 1, Rect.top - 1);
    } else {
      ACanvas->SetPixels(Rect.right - 1, Rect.bottom - 1, ACanvas->Brush()->Color());
    }
    pen->SetColor(savedPen);
    DrawEdge(dc, &r, edge, LeftSide ? (BF_LEFT | BF_TOP) : BF_TOP);
  } else if (RightSide && LeftSide) {
    DrawEdge(dc, &r, edge, BF_RECT);
  } else {
    DrawEdge(dc, &r, edge, LeftSide ? (BF_LEFT | BF_TOP) : BF_TOP);
    r = Rect;
    DrawEdge(dc, &r, edge, RightSide ? (BF_RIGHT | BF_BOTTOM) : BF_BOTTOM);
  }
}

