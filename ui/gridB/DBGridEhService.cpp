// The drop-down box of a column, the dataset features registry and the grid
// data service.
#include "gridB/DBGridEhService.h"

#include <climits>

#include "classes/TypInfo.h"
#include "gridB/DbUtilsEh.h"

// ===========================================================================
// The drop-down box.

QUILLA_PUBLISHED(TColumnDropDownBoxEh,
  Property("AutoFitColWidths", &Self::AutoFitColWidths).Default(true),
  Property("ColumnDefValues", &Self::ColumnDefValues, &Self::SetColumnDefValues).Stored(false),
  Property("Columns", &Self::Columns, &Self::SetColumns).Stored(&Self::ColumnsStored),
  Property("ListSource", &Self::ListSource, &Self::SetListSource),
  Property("Options", &Self::Options, &Self::SetOptions).Stored(false),
  Property("UseMultiTitle", &Self::UseMultiTitle).Default(false))

TColumnDropDownBoxEh::TColumnDropDownBoxEh(TPersistent* Owner)
    : FOwner(Owner), FSpecRow(std::make_unique<TSpecRowEh>(this)) {}

TColumnDropDownBoxEh::~TColumnDropDownBoxEh() = default;

// The owner is cross-cast on each call, so a null owner and one that does not offer the drop-down
// grid both end as null here. The accessors below build on this and test for null themselves.
TCustomDBGridEh* TColumnDropDownBoxEh::DataList() const {
  IDropDownBoxOwnerEh* owner = OwnerInterface();
  return owner ? owner->GetDataList() : nullptr;
}

TDBGridColumnsEh* TColumnDropDownBoxEh::Columns() const {
  TCustomDBGridEh* g = DataList();
  return g ? g->Columns() : nullptr;
}

void TColumnDropDownBoxEh::SetColumns(TDBGridColumnsEh* Value) {
  if (TCustomDBGridEh* g = DataList()) g->SetColumns(Value);
}

// Without a drop-down grid this is false, which also sends Assign down its clearing branch.
bool TColumnDropDownBoxEh::ColumnsStored() const {
  TDBGridColumnsEh* c = Columns();
  return c && c->IsCustomized();
}

TDBGridEhColumnDefValuesEh* TColumnDropDownBoxEh::ColumnDefValues() const {
  TCustomDBGridEh* g = DataList();
  return g ? g->ColumnDefValues() : nullptr;
}

// The defaults object belongs to the drop-down grid, so it is written into, never swapped for
// Value. Settings not listed here keep what they had; a new one that should survive Assign needs
// its own line.
void TColumnDropDownBoxEh::SetColumnDefValues(TDBGridEhColumnDefValuesEh* Value) {
  TDBGridEhColumnDefValuesEh* own = ColumnDefValues();
  if (!own || !Value || own == Value) return;
  own->SetEndEllipsis(Value->EndEllipsis());
  own->ToolTips = Value->ToolTips;
  own->SetLayout(Value->Layout());
  own->Title()->SetAlignment(Value->Title()->Alignment());
  own->Title()->SetColor(Value->Title()->Color());
  own->Title()->EndEllipsis = Value->Title()->EndEllipsis;
  own->Title()->ToolTips = Value->Title()->ToolTips;
  own->Title()->TitleButton = Value->Title()->TitleButton;
  own->Footer()->ToolTips = Value->Footer()->ToolTips;
}

TDBLookupGridEhOptions TColumnDropDownBoxEh::Options() const {
  IDropDownBoxOwnerEh* owner = OwnerInterface();
  return owner ? owner->GetListOptions() : TDBLookupGridEhOptions{};
}

void TColumnDropDownBoxEh::SetOptions(TDBLookupGridEhOptions Value) {
  if (IDropDownBoxOwnerEh* owner = OwnerInterface()) owner->SetListOptions(Value);
}

void TColumnDropDownBoxEh::SetListSource(TDataSource* Value) {
  // An unchanged source stops here, so the owner and the grid hear only of real changes.
  if (Value == FListSource) return;
  // Kept even when no owner can take it, so ListSource still returns it.
  FListSource = Value;
  if (IDropDownBoxOwnerEh* owner = OwnerInterface()) {
    owner->WatchComponent(Value);
    if (TCustomDBGridEh* g = owner->GetDataList()) g->SetDataSource(Value);
  }
}

void TColumnDropDownBoxEh::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TColumnDropDownBoxEh*>(Source);
  if (!src) {
    // The base class decides what to do with a source of another type.
    TPersistent::Assign(Source);
    return;
  }
  Align = src->Align;
  AutoDrop = src->AutoDrop;
  AutoFitColWidths = src->AutoFitColWidths;
  // Null when the source box has no grid; the setter then leaves this box's defaults alone.
  SetColumnDefValues(src->ColumnDefValues());
  // Only a customized column list is copied. Otherwise this box's own columns are cleared, so that
  // none from an earlier setup outlive the assignment.
  if (src->ColumnsStored()) SetColumns(src->Columns());
  else if (TDBGridColumnsEh* own = Columns()) own->Clear();
  // A source without a usable owner yields the empty set, which switches off the options here.
  SetOptions(src->Options());
  Rows = src->Rows;
  Width = src->Width;
  Sizable = src->Sizable;
  ShowTitles = src->ShowTitles;
  UseMultiTitle = src->UseMultiTitle;
  // Comes last, so the grid receives the data source with columns and options already in place.
  SetListSource(src->ListSource());
}

// ===========================================================================
// Dataset features.

QUILLA_IMPLEMENT_CLASS(TDatasetFeaturesEh)
QUILLA_IMPLEMENT_CLASS(TDBGridEhDataService)

namespace {

// A local static is built on the first call, so other units can register from their own static
// initialisers whatever order those run in. The vector owns the features objects.
std::vector<std::unique_ptr<TDatasetFeaturesEh>>& Registry() {
  static std::vector<std::unique_ptr<TDatasetFeaturesEh>> registry;
  return registry;
}

// Parent steps from Class up to Ancestor (0 for itself), INT_MAX when it is
// none of its ancestors.
int ClassDistance(TClass Class, TClass Ancestor) {
  int steps = 0;
  for (TClass c = Class; c; c = c->Parent, ++steps)
    if (c == Ancestor) return steps;
  // Also the answer for a null Class. The strict comparison in FeaturesForDataSet can never pick
  // this value.
  return INT_MAX;
}

}  // namespace

// Features must not be null, as it is dereferenced. Removing the old entry first keeps one entry
// per class, and destroys the old object, so pointers obtained earlier from FeaturesForDataSet
// must not be held across this call.
void RegisterDatasetFeaturesEh(TClass DataSetClass, std::unique_ptr<TDatasetFeaturesEh> Features) {
  UnregisterDatasetFeaturesEh(DataSetClass);
  // Set before the move below, which leaves Features empty.
  Features->DataSetClass = DataSetClass;
  Registry().push_back(std::move(Features));
}

void UnregisterDatasetFeaturesEh(TClass DataSetClass) {
  auto& r = Registry();
  // Matches the exact class only: entries for its ancestors or descendants stay. An unknown class
  // removes nothing.
  std::erase_if(r, [&](const auto& f) { return f->DataSetClass == DataSetClass; });
}

// The smallest distance wins. For a dataset of class C, derived from B, derived from A, with A and
// B registered, the distances are 2 and 1, so B's features are returned. Ties cannot occur, since
// a parent chain has one class per step and the registry one entry per class.
TDatasetFeaturesEh* FeaturesForDataSet(TDataSet* DataSet) {
  if (!DataSet) return nullptr;
  TDatasetFeaturesEh* best = nullptr;
  int bestDistance = INT_MAX;
  for (auto& f : Registry()) {
    const int d = ClassDistance(DataSet->ClassType(), f->DataSetClass);
    if (d < bestDistance) {
      best = f.get();
      bestDistance = d;
    }
  }
  return best;
}

// ===========================================================================
// The data service.

namespace {
bool LocateTextDefault(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                       const TLocateTextSettingsEh& Settings) {
  return LocateTextInDataSet(Grid, FieldName, Text, Settings.Options, Settings.Direction, Settings.Matching,
                             Settings.TreeRange);
}
}  // namespace

// May be replaced at run time; null selects the fallback in StandardFindText.
TStandardFindTextProcEh StandardFindTextProc = &LocateTextDefault;

TDatasetFeaturesEh* TDBGridEhDataService::Features(TCustomDBGridEh* Grid) {
  if (!Grid || !Grid->DataSource() || !Grid->DataSource()->DataSet()) return nullptr;
  return FeaturesForDataSet(Grid->DataSource()->DataSet());
}

bool TDBGridEhDataService::StandardFindText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                                            const TLocateTextSettingsEh& Settings) {
  // The fallback below has no use for FieldName or for any setting but the direction.
  if (StandardFindTextProc) return StandardFindTextProc(Grid, FieldName, Text, Settings);
  // Without the generic search the grid's own one serves the incremental
  // search, the only caller then.
  return Grid && Grid->LocateInCurrentColumn(Text, Settings.Direction);
}

bool TDBGridEhDataService::StandardMoveRecords(TCustomDBGridEh* Grid, const std::vector<TBookmark>& Bookmarks,
                                               bool CheckOnly, int Target) {
  TDatasetFeaturesEh* f = Features(Grid);
  // No features means no move. CheckOnly is passed on untouched, so telling a trial from a real
  // move is up to the features object.
  return f && f->MoveRecords(Grid, Bookmarks, CheckOnly, Target);
}

bool TDBGridEhDataService::SearchText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                                      const TLocateTextSettingsEh& Settings) {
  // The features' answer is final: a false is not retried with the standard search. A features
  // class that does not override LocateText therefore finds nothing.
  if (TDatasetFeaturesEh* f = Features(Grid)) return f->LocateText(Grid, FieldName, Text, Settings);
  return StandardFindText(Grid, FieldName, Text, Settings);
}

bool TDBGridEhDataService::MoveDraggedRecords(TCustomDBGridEh* Grid, const std::vector<TBookmark>& Bookmarks,
                                              bool CheckOnly, int Target) {
  return StandardMoveRecords(Grid, Bookmarks, CheckOnly, Target);
}

void TDBGridEhDataService::FilterGrid(TCustomDBGridEh* Grid) {
  // The handler replaces the standard filtering. One that wants to add to it can call
  // StandardFilterGrid; calling FilterGrid would come straight back to the handler.
  if (FilterHandler) FilterHandler(Grid);
  else StandardFilterGrid(Grid);
}

void TDBGridEhDataService::SortGrid(TCustomDBGridEh* Grid) {
  if (SortHandler) SortHandler(Grid);
  else StandardSortGrid(Grid);
}

void TDBGridEhDataService::StandardFilterGrid(TCustomDBGridEh* Grid) {
  // A non-null result proves that the grid, its data source and its dataset exist, so the chain
  // needs no further tests.
  if (TDatasetFeaturesEh* f = Features(Grid)) f->ApplyFilter(Grid, Grid->DataSource()->DataSet(), true);
}

void TDBGridEhDataService::StandardSortGrid(TCustomDBGridEh* Grid) {
  if (TDatasetFeaturesEh* f = Features(Grid)) f->ApplySorting(Grid, Grid->DataSource()->DataSet(), true);
}

void TDBGridEhDataService::ShowFindDialog(TCustomDBGridEh* Grid, const String& Text, bool Modal,
                                          const String& FieldName) {
  // Registered features take over completely, even if their ExecuteFindDialog is the empty base
  // version; FindDialogProc serves only datasets without features.
  if (TDatasetFeaturesEh* f = Features(Grid)) {
    f->ExecuteFindDialog(Grid, Text, Modal, FieldName);
    return;
  }
  if (FindDialogProc) FindDialogProc(Grid, Text, nullptr, Modal);
}

// One instance for the program, owned here, so callers must not delete it. A handler set on it
// acts on every grid that goes through it.
TDBGridEhDataService* DBGridEhDataService() {
  static TDBGridEhDataService service;
  return &service;
}

// ===========================================================================
// The incremental search goes through the data service, so that datasets
// with search features of their own find the text their way.

bool TCustomDBGridEh::FindTextInColumn(const String& Text, int Direction) {
  TLocateTextSettingsEh settings;
  settings.Options = 1 | 4;  // case aside, on the texts the cells show
  settings.Direction = Direction;
  settings.Matching = 2;  // from the start of the text
  // Without features and without a StandardFindTextProc this call ends in LocateInCurrentColumn
  // below.
  return DBGridEhDataService()->SearchText(this, String(), Text, settings);
}

bool TCustomDBGridEh::LocateInCurrentColumn(const String& Text, int Direction) {
  TBookmark found;
  // A miss returns before the dataset is moved, so the current record stays where it was.
  if (!FindInColumn(Text, Direction, found)) return false;
  DataSet()->GotoBookmark(found);
  return true;
}
