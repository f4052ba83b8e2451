// The lookup grid, its columns with their special-row cells, and the popup
// data grid.
#include "gridB/DBLookupGridsEh.h"

#include <algorithm>
#include <climits>

#include "classes/TypInfo.h"
#include "comctl/StdCtlCommon.h"
#include "vcl/Forms.h"
#include "gridB/DBGridEhUtils.h"
#include "gridB/ToolCtrlsEh.h"
#include "rtl/SysUtils.h"

// Shows the records of a list dataset and turns the chosen row into a key value, which goes to the
// key fields of a second dataset, or stays in the grid when no such fields are resolved. Changes
// on the data side pass through DataRecordChanged, changes on the list side through
// ResolveListFields, and a new key reaches ApplyKeyValue, which locates its record. Keys and mouse
// work the other way: they move the list first, then TakeCurrentKey reads the key with
// FLockPosition raised. ListDataChanged must have refreshed FRecordIndex and FRecordCount before
// relative moves are worked out from them. A popup descendant reports choices and closing through
// events.
DWORD TDBLookupGridEh::LastSearchTick = 0;

namespace {

// These three predicates limit streaming to what was set on the cell itself. The getters also
// return values borrowed from the special row, and without the predicates those would be written
// out as the cell's own.
bool SpecCellTextStored(const TGridColumnSpecCellEh* C) { return C->TextAssigned(); }
bool SpecCellColorStored(const TGridColumnSpecCellEh* C) { return C->ColorAssigned(); }
bool SpecCellFontStored(const TGridColumnSpecCellEh* C) { return C->FontAssigned(); }

// The field names of Fields joined by ";".
String JoinFieldNames(const std::vector<TField*>& Fields) {
  String s;
  for (TField* f : Fields) {
    if (!s.empty()) s += ";";
    s += f->FieldName;
  }
  return s;
}

// Counts characters, not bytes: a UTF-8 continuation byte has the bit pattern 10xxxxxx and is
// skipped. A two-byte letter such as "é" therefore adds 1, which keeps the search length limit the
// same for every script.
size_t Utf8Length(const String& S) {
  size_t n = 0;
  for (unsigned char c : S)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Runs the body with Flag raised, lowering it on every exit.
struct FlagGuard {
  bool& Flag;
  bool Saved;
  // The earlier value is kept and put back instead of a plain false, so guards on the same flag
  // can nest: the inner one leaves the flag raised for the outer one.
  explicit FlagGuard(bool& F) : Flag(F), Saved(F) { Flag = true; }
  ~FlagGuard() { Flag = Saved; }
};

}  // namespace

// ===========================================================================
// Special cell

QUILLA_PUBLISHED(TGridColumnSpecCellEh,
  Property("Text", &Self::Text, &Self::SetText).Stored(&SpecCellTextStored),
  Property("Color", &Self::Color, &Self::SetColor).Idents(TColorTypeInfo()).Stored(&SpecCellColorStored),
  Property("Font", &Self::Font, &Self::SetFont).Stored(&SpecCellFontStored))

TGridColumnSpecCellEh::TGridColumnSpecCellEh(TPersistent* Owner) : FOwner(Owner) {
  FFont = std::make_unique<TFont>();
  // Every change to the font object, even one made directly through the pointer that Font()
  // returns, arrives in FontChanged and marks the font as the cell's own.
  FFont->OnChange = TNotifyEvent(this, &TGridColumnSpecCellEh::FontChanged);
}

TGridColumnSpecCellEh::~TGridColumnSpecCellEh() { FFont->OnChange = TNotifyEvent(); }

// Gives null when the owner is not a lookup column or the column is in no lookup grid. The getters
// then fall back to the cell's own fields.
TSpecRowEh* TGridColumnSpecCellEh::GridSpecRow() const {
  auto* column = dynamic_cast<TDBLookupGridColumnEh*>(FOwner);
  TDBLookupGridEh* g = column ? column->LookupGrid() : nullptr;
  return g ? g->SpecialRow() : nullptr;
}

void TGridColumnSpecCellEh::FontChanged(TObject*) { FFontAssigned = true; }

String TGridColumnSpecCellEh::Text() const {
  if (FTextAssigned) return FText;
  TSpecRowEh* row = GridSpecRow();
  // The cast of FOwner cannot give null here: a row was found only because GridSpecRow had already
  // recognised the owner as a lookup column. The column's index picks its part of the row's text.
  return row ? row->CellTextAt(static_cast<TCollectionItem*>(dynamic_cast<TColumnEh*>(FOwner))->Index()) : FText;
}

void TGridColumnSpecCellEh::SetText(const String& Value) {
  // Equality alone is not enough to return early. Setting a value that happens to equal the unused
  // FText must still raise FTextAssigned, or the cell would go on following the special row.
  // SetColor keeps the same rule.
  if (FTextAssigned && Value == FText) return;
  FText = Value;
  FTextAssigned = true;
}

TColor TGridColumnSpecCellEh::Color() const {
  if (FColorAssigned) return FColor;
  TSpecRowEh* row = GridSpecRow();
  return row ? row->Color() : FColor;
}

void TGridColumnSpecCellEh::SetColor(TColor Value) {
  if (FColorAssigned && Value == FColor) return;
  FColor = Value;
  FColorAssigned = true;
}

// Returns the cell's own font object in either case. While the cell follows the special row, the
// object is refreshed from the row's font on request, so a caller holding the pointer sees later
// row changes only after calling Font() again.
TFont* TGridColumnSpecCellEh::Font() const {
  if (FFontAssigned) return FFont.get();
  TSpecRowEh* row = GridSpecRow();
  if (row && row->Font()->Handle() != FFont->Handle()) {
    // A silent copy: following the default does not make it the cell's own.
    const TNotifyEvent saved = FFont->OnChange;
    FFont->OnChange = TNotifyEvent();
    FFont->Assign(row->Font());
    FFont->OnChange = saved;
  }
  return FFont.get();
}

void TGridColumnSpecCellEh::SetFont(TFont* Value) { FFont->Assign(Value); }

// Text and colour are taken as the source shows them, so they become this cell's own even where
// the source follows its special row. The font is copied only when the source has one of its own.
void TGridColumnSpecCellEh::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TGridColumnSpecCellEh*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  SetText(src->Text());
  SetColor(src->Color());
  if (src->FontAssigned()) SetFont(src->Font());
}

// ===========================================================================
// Lookup column

QUILLA_PUBLISHED(TDBLookupGridColumnEh, Property("SpecCell", &Self::SpecCell, &Self::SetSpecCell))

TDBLookupGridColumnEh::TDBLookupGridColumnEh(TCollection* Collection) : TColumnEh(Collection) {
  FSpecCell = std::make_unique<TGridColumnSpecCellEh>(this);
}

TDBLookupGridColumnEh::~TDBLookupGridColumnEh() = default;

TDBLookupGridEh* TDBLookupGridColumnEh::LookupGrid() const { return dynamic_cast<TDBLookupGridEh*>(Grid()); }

// Moves a column together with what is kept by column position: the special row's texts and, for
// automatic columns, FListFieldIndex and the list field names. With no active list, or when the
// index stays the same, only the inherited move runs.
void TDBLookupGridColumnEh::SetIndex(int Value) {
  TDBLookupGridEh* g = LookupGrid();
  const int old = Index();
  const bool active = g && g->DataLink()->Active() && Value != old;
  // The special row's cell texts follow the move.
  auto moveSpecTexts = [&] {
    std::vector<String> texts;
    const int n = g->Columns()->Count();
    for (int i = 0; i < n; ++i) texts.push_back(g->SpecialRow()->CellTextAt(i));
    // The moved text is taken out first and then inserted at the target, clamped to the valid
    // positions. Moving index 0 to 2 in "x;y;z" leaves "y;z" and then gives "y;z;x".
    const String moved = texts[static_cast<size_t>(old)];
    texts.erase(texts.begin() + old);
    texts.insert(texts.begin() + std::clamp(Value, 0, n - 1), moved);
    String joined;
    for (size_t i = 0; i < texts.size(); ++i) joined += (i ? ";" : "") + texts[i];
    g->SpecialRow()->SetCellsText(joined);
  };
  if (active && IsAutoColumn()) {
    g->HoldUpdates();
    struct Release {
      TDBLookupGridEh* g;
      ~Release() { g->ReleaseUpdates(); }
    } release{g};
    // The list field keeps pointing at the same field.
    int& lf = g->FListFieldIndex;
    // Follows the list field through a removal at old and an insertion at Value. With old 0, Value
    // 2 and the index at 1, the removal lowers it to 0 and the insertion behind it changes
    // nothing. With old 2, Value 0 and the index at 1, only the insertion counts and gives 2.
    if (lf == old) lf = Value;
    else {
      if (old < lf) --lf;
      if (lf >= Value) ++lf;
    }
    moveSpecTexts();
    // The move is the column's own: the list's fields stay in their order.
    AsOwnColumn([&] { TColumnEh::SetIndex(Value); });
    // The names are rewritten from the columns in their new order, so fields "A;B;C" with A moved
    // to the end become "B;C;A". BuildAutoColumns compares columns with the list fields, and
    // matching orders let it keep the existing columns. Columns without a field contribute no
    // name.
    std::vector<TField*> order;
    for (int i = 0; i < g->Columns()->Count(); ++i)
      if (TField* f = g->Columns()->Items(i)->Field()) order.push_back(f);
    g->SetListField(JoinFieldNames(order));
    return;
  }
  if (active) moveSpecTexts();
  TColumnEh::SetIndex(Value);
}

void TDBLookupGridColumnEh::SetWidth(int Value) {
  AsOwnColumn([&] { TColumnEh::SetWidth(Value); });
}

template <class F>
void TDBLookupGridColumnEh::AsOwnColumn(F Change) {
  // The previous state is restored on the normal path and on an exception alike. An automatic
  // column thus counts as custom only while Change runs and is automatic again afterwards.
  const bool wasCustom = IsCustom;
  IsCustom = true;
  try {
    Change();
  } catch (...) {
    IsCustom = wasCustom;
    throw;
  }
  IsCustom = wasCustom;
}

QUILLA_PUBLISHED(TDBLookupGridColumnDefValuesEh)

// ===========================================================================
// Data link of the data side

void TLookupGridDataLinkEh::ActiveChanged() {
  if (FGrid) FGrid->ResolveDataFields();
}

void TLookupGridDataLinkEh::LayoutChanged() {
  if (FGrid) FGrid->ResolveDataFields();
}

void TLookupGridDataLinkEh::RecordChanged(TField* Field) {
  if (FGrid) FGrid->DataRecordChanged(Field);
}

void TLookupGridDataLinkEh::FocusControl(TField** Field) {
  // Only the first data field leads to this grid, and only if the grid can take the focus.
  // Clearing the caller's field pointer marks the request as handled, so it must happen only when
  // the focus really is taken here.
  if (!FGrid || !Field || !*Field) return;
  if (!FGrid->FDataFields.empty() && *Field == FGrid->FDataFields.front() && FGrid->CanFocus()) {
    *Field = nullptr;
    FGrid->SetFocus();
  }
}

// ===========================================================================
// Lookup grid

QUILLA_PUBLISHED(TDBLookupGridEh,
  Property("KeyField", &Self::KeyField, &Self::SetKeyField),
  Property("ListField", &Self::ListField, &Self::SetListField),
  Property("ListFieldIndex", &Self::ListFieldIndex, &Self::SetListFieldIndex).Default(0),
  Property("ListSource", &Self::ListSource, &Self::SetListSource),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("DataSource", &Self::DataSourceOfKey, &Self::SetDataSourceOfKey),
  Property("Options", &Self::LookupOptions, &Self::SetLookupOptions),
  Property("SpecialRow", &Self::SpecialRow, &Self::SetSpecialRow),
  Property("AutoFitColWidths", &Self::AutoFitColWidths, &Self::SetAutoFitColWidths).Default(false),
  Property("ColumnDefValues", &Self::ColumnDefValues),
  Property("Columns", &Self::Columns, &Self::SetColumns).Stored(&Self::ColumnsStored),
  Property("Flat", &Self::Flat, &Self::SetFlat).Default(true),
  Property("ReadOnly", &Self::ListReadOnly, &Self::SetListReadOnly).Default(false),
  Property("OnGetCellParams", &Self::OnGetCellParams),
  Property("OnDrawColumnCell", &Self::OnDrawColumnCell))

TDBLookupGridEh::TDBLookupGridEh(TComponent* AOwner) : TCustomDBGridEh(AOwner) {
  FColumns = std::make_unique<TDBGridColumnsEh>(this, classid(TDBLookupGridColumnEh));
  FColumnDefValues = std::make_unique<TDBLookupGridColumnDefValuesEh>(this);
  FControlStyle.Include(csReplicatable);
  SetParentColor(false);
  // This source has no component owner and belongs to the grid alone. SwitchLookupMode points it
  // at the lookup field's dataset and makes it the list source.
  FLookupSource = std::make_unique<TDataSource>(nullptr);
  FKeyLink = std::make_unique<TLookupGridDataLinkEh>(this);
  FKeyValue = Null();
  // The special row is made after the inherited constructor and several setters have run.
  // SetBounds, FilterRowCount and IsSpecialRowCell can be reached before this point and therefore
  // test the pointer for null.
  FSpecialRow = std::make_unique<TSpecRowEh>(this);
  FSpecialRow->OnChangeNotify = TNotifyEvent(this, &TDBLookupGridEh::SpecialRowChanged);
  SetOptions(TDBGridOptions{dgColLines, dgRowSelect});
  TDBGridEhOptions eh = OptionsEh();
  eh.Include(dghTraceColSizing);
  SetOptionsEh(eh);
  SetFlat(true);
  FDrawMemoText = true;
  SetTabStop(false);
  FVTitleMargin = 5;
}

TDBLookupGridEh::~TDBLookupGridEh() {
  // The callbacks are cut before the sources are cleared. Otherwise a late change could ask a
  // half-destroyed grid to resolve its fields or lay out its rows again.
  FSpecialRow->OnChangeNotify = TNotifyEvent();
  FKeyLink->Detach();
  FKeyLink->SetDataSource(nullptr);
  SetDataSource(nullptr);
}

void TDBLookupGridEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomDBGridEh::Notification(AComponent, Operation);
  // Drops the key source when that component is destroyed, the counterpart of the FreeNotification
  // call in SetDataSourceOfKey. FKeyLink is tested because a notification can arrive while the
  // link does not exist.
  if (Operation == opRemove && FKeyLink && AComponent == FKeyLink->DataSource()) FKeyLink->SetDataSource(nullptr);
}

// Guards the properties that a lookup field supplies itself. SwitchLookupMode goes around the
// guard by writing FKeyFieldName and calling SetDataSource directly.
void TDBLookupGridEh::RejectInLookupMode() {
  if (FLookupMode) DatabaseError("Property already defined by lookup field", this);
  if (FKeyLink->DataSourceFixed) DatabaseError("Operation not allowed in a DBCtrlGrid", this);
}

void TDBLookupGridEh::RejectCircularLink() {
  // A closed list or a missing key source passes without a check, so the test is repeated whenever
  // either side resolves its fields and both may have become active.
  TDataSet* list = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  if (!list || !FKeyLink->DataSource()) return;
  // The dataset receiving the key is the list, or follows it as a detail:
  // choosing would move the very record that takes the key.
  bool circular = list->IsLinkedTo(FKeyLink->DataSource());
  int depth = 0;
  // Climbs from the dataset that receives the key through its master sources and looks for the
  // list among them. The limit of 64 steps ends the climb even if the master links themselves form
  // a ring.
  for (TDataSet* ds = FKeyLink->DataSource()->DataSet(); ds && !circular && depth < 64; ++depth) {
    circular = ds == list;
    ds = ds->MasterSource() ? ds->MasterSource()->DataSet() : nullptr;
  }
  if (circular) DatabaseError("Circular datalinks are not allowed", this);
}

void TDBLookupGridEh::SetListSource(TDataSource* Value) {
  RejectInLookupMode();
  SetDataSource(Value);
}

void TDBLookupGridEh::SetKeyField(const String& Value) {
  RejectInLookupMode();
  if (Value == FKeyFieldName) return;
  FKeyFieldName = Value;
  ResolveListFields();
  FitToColumns();
}

void TDBLookupGridEh::SetListField(const String& Value) {
  if (Value == FListFieldName) return;
  FListFieldName = Value;
  ResolveListFields();
  FitToColumns();
}

void TDBLookupGridEh::SetKeyValue(const Variant& Value) {
  // An equal value stops here, which ends the round trip when a key written to the data side comes
  // back through DataRecordChanged. It also means that the list is not searched again for an
  // unchanged key.
  if (VariantsEqual(Value, FKeyValue)) return;
  FKeyValue = Value;
  ApplyKeyValue();
}

void TDBLookupGridEh::SetDataSourceOfKey(TDataSource* Value) {
  if (FKeyLink->DataSourceFixed && ComponentState().Contains(csLoading)) return;
  // The notification request is withdrawn from the old source and placed with the new one, so
  // Notification hears about the source the link really uses.
  if (FKeyLink->DataSource()) FKeyLink->DataSource()->RemoveFreeNotification(this);
  FKeyLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TDBLookupGridEh::SetDataField(const String& Value) {
  if (Value == FDataFieldName) return;
  FDataFieldName = Value;
  ResolveDataFields();
}

void TDBLookupGridEh::SetLookupOptions(TDBLookupGridEhOptions Value) {
  if (Value == FLookupOptions) return;
  FLookupOptions = Value;
  // The lookup options are mirrored into the inherited option sets. Only the listed members are
  // touched, and the others, such as dgRowSelect from the constructor, keep their state.
  TDBGridOptions o = Options();
  auto follow = [](auto& set, auto member, bool on) {
    if (on) set.Include(member);
    else set.Exclude(member);
  };
  follow(o, dgColumnResize, Value.Contains(dlgColumnResizeEh));
  follow(o, dgColLines, Value.Contains(dlgColLinesEh));
  follow(o, dgRowLines, Value.Contains(dlgRowLinesEh));
  SetOptions(o);
  TDBGridEhOptions eh = OptionsEh();
  follow(eh, dghAutoSortMarking, Value.Contains(dlgAutoSortMarkingEh));
  follow(eh, dghMultiSortMarking, Value.Contains(dlgMultiSortMarkingEh));
  SetOptionsEh(eh);
}

// --- the data side

TField* TDBLookupGridEh::LookupDataField() const {
  // Lookup mode needs exactly one data field, and it must be a lookup field. Several fields are
  // treated as a plain composite key even if one of them is a lookup field.
  return FDataFields.size() == 1 && FDataFields.front()->FieldKind == fkLookup ? FDataFields.front() : nullptr;
}

// Separates the field shown on the data side from the fields that take the key. For a lookup field
// CityName with key field CityID, FDataFields holds CityName and FKeyTargets holds CityID. For
// ordinary fields the two lists are the same. The key is then read anew, and becomes Null if
// nothing was resolved.
void TDBLookupGridEh::ResolveDataFields() {
  FKeyTargetNames.clear();
  FDataFields.clear();
  FKeyTargets.clear();
  if (FKeyLink->Active() && !FDataFieldName.empty()) {
    RejectCircularLink();
    FieldsArray(FKeyLink->DataSet(), this, FDataFieldName, FDataFields);
    if (TField* lookup = LookupDataField()) FieldsArray(FKeyLink->DataSet(), this, lookup->KeyFields, FKeyTargets);
    else FKeyTargets = FDataFields;
    FKeyTargetNames = JoinFieldNames(FKeyTargets);
  }
  SwitchLookupMode(LookupDataField() != nullptr);
  DataRecordChanged(nullptr);
}

void TDBLookupGridEh::DataRecordChanged(TField* Field) {
  // A null Field means that the whole record may have changed. A change to one named field matters
  // only if that field is part of the key.
  if (Field && std::find(FKeyTargets.begin(), FKeyTargets.end(), Field) == FKeyTargets.end()) return;
  if (FKeyTargets.empty()) SetKeyValue(Null());
  else SetKeyValue(FKeyLink->DataSet()->FieldValues(FKeyTargetNames));
}

void TDBLookupGridEh::SwitchLookupMode(bool On) {
  if (On == FLookupMode) return;
  if (On) {
    TField* f = LookupDataField();
    FieldsArray(FKeyLink->DataSet(), this, f->KeyFields, FKeyTargets);
    FLookupSource->SetDataSet(f->LookupDataSet);
    // The key field name and the mode are set before the source is connected. Connecting can
    // activate the list, and ResolveListFields then needs both to find the key and the result
    // field.
    FKeyFieldName = f->LookupKeyFields;
    FLookupMode = true;
    SetDataSource(FLookupSource.get());
  } else {
    // The list is disconnected while the lookup settings still stand. The mode, the key name and
    // the inner source's dataset are cleared only after that.
    SetDataSource(nullptr);
    FLookupMode = false;
    FKeyFieldName.clear();
    FLookupSource->SetDataSet(nullptr);
    FKeyTargets = FDataFields;
  }
}

// --- the list side

void TDBLookupGridEh::ResolveListFields() {
  FListActive = false;
  FListField = nullptr;
  FListFields.clear();
  // In lookup mode the result field is the list field, and it is put in front if the list does not
  // name it. Otherwise FListFieldIndex chooses: with "Name;Code", index 1 gives Code, while 5 or
  // -1 falls back to Name. An empty list shows the key fields.
  auto choose = [this](bool SetActive) {
    TDataSet* list = DataLink()->DataSet();
    if (TField* lookup = FLookupMode ? LookupDataField() : nullptr) {
      TField* result = list->FindField(lookup->LookupResultField);
      if (!result) DatabaseError("Field '" + lookup->LookupResultField + "' not found", this);
      FListField = result;
      if (std::find(FListFields.begin(), FListFields.end(), result) == FListFields.end())
        FListFields.insert(FListFields.begin(), result);
    } else {
      if (FListFields.empty()) FListFields = FKeyFields;
      const bool inRange = FListFieldIndex >= 0 && FListFieldIndex < static_cast<int>(FListFields.size());
      FListField = FListFields.empty() ? nullptr : FListFields[inRange ? static_cast<size_t>(FListFieldIndex) : 0];
    }
    if (SetActive) FListActive = true;
  };
  try {
    if (DataLink()->Active() && !FKeyFieldName.empty()) {
      RejectCircularLink();
      FieldsArray(DataLink()->DataSet(), this, FKeyFieldName, FKeyFields);
      try {
        CollectFields(&FListFields, DataLink()->DataSet(), this, FListFieldName);
      } catch (const EDatabaseError&) {
        FListFields.clear();
        DatabaseError("Field '" + FListFieldName + "' not found", this);
      }
      choose(true);
      // The lookup field may name its key again once the list is open.
      if (TField* lookup = FLookupMode ? LookupDataField() : nullptr) FKeyFieldName = lookup->LookupKeyFields;
      if (DataLink()->Active() && !FKeyFieldName.empty()) {
        FieldsArray(DataLink()->DataSet(), this, FKeyFieldName, FKeyFields);
        choose(false);
      }
    }
  } catch (...) {
    // FListActive tells how far the attempt came. Once it is raised the key can be applied to the
    // list. Before that only the record counts and the view are reset.
    if (FListActive) ApplyKeyValue();
    else ListDataChanged();
    throw;
  }
  if (FListActive) ApplyKeyValue();
  else ListDataChanged();
}

void TDBLookupGridEh::ListDataSetFields(std::vector<TField*>& List) {
  List.insert(List.end(), FListFields.begin(), FListFields.end());
}

void TDBLookupGridEh::BuildAutoColumns() {
  DropAutoColumnsBeforeCustom();
  if (FColumns->IsCustomized()) {
    TCustomDBGridEh::BuildAutoColumns();
    return;
  }
  std::vector<TField*> fields;
  if (DataLink()->Active()) ListDataSetFields(fields);
  // The columns are rebuilt only when the number, the fields or their order differ. Reopening the
  // same list thus keeps the column objects and the widths set on them.
  bool same = static_cast<int>(fields.size()) == FColumns->Count();
  for (int i = 0; same && i < FColumns->Count(); ++i) same = FColumns->Items(i)->Field() == fields[static_cast<size_t>(i)];
  if (same) return;
  FColumns->Clear();
  for (TField* f : fields) FColumns->AddAutoColumn()->BindField(f);
}

void TDBLookupGridEh::BuildFieldMap() {
  auto* link = static_cast<TGridDataLinkEh*>(DataLink());
  link->ClearFieldMap();
  if (FColumns->IsCustomized()) {
    // Customised columns are mapped one by one, in column order and by their own field names.
    // Automatic columns are mapped straight from FListFields.
    link->SparseMap = true;
    for (int i = 0; i < FColumns->Count(); ++i) link->MapField(FColumns->Items(i)->FieldName());
  } else {
    link->SparseMap = false;
    for (TField* f : FListFields) link->MapField(f->FieldName);
  }
}

// --- the key

bool TDBLookupGridEh::CanChangeKey() {
  // A grid with no data source may change its own key freely. With a source, the key needs
  // resolved target fields, and every one of them must accept changes, because a composite key is
  // written as a whole.
  if (!FListActive || FKeyLink->ReadOnly()) return false;
  if (!FKeyLink->DataSource()) return true;
  if (FKeyTargets.empty()) return false;
  return std::all_of(FKeyTargets.begin(), FKeyTargets.end(), [](TField* f) { return f->CanModify(); });
}

bool TDBLookupGridEh::KeyValueFits(const std::vector<TField*>&, const Variant&) { return true; }

bool TDBLookupGridEh::FindKeyRecord() {
  TDataSet* list = DataLink()->DataSet();
  // A null key or a closed list counts as not found, and so does an exception from the search.
  // Callers get a plain false and choose what to show instead.
  if (FKeyValue.IsNull() || !list || !list->Active() || !KeyValueFits(FKeyFields, FKeyValue)) return false;
  try {
    const Variant kept = FKeyValue;
    if (!list->Locate(FKeyFieldName, kept, TLocateOptions{})) return false;
    // Data events during the locate may have changed the key.
    FKeyValue = kept;
    // Over a memory table the rows are all the records: the found one is
    // brought to the middle of the rows shown.
    if (HasMemTable() && HandleAllocated()) {
      MemRecountRows();
      // With 7 rows shown and the key in record 20, the top is set to data row 20 - 1 - 3 = 16,
      // counted from 0. The record at row 19 is then the fourth of the seven.
      MemSetTopRow(TopDataOffset() + list->RecNo() - 1 - (FRowCountShown - 1) / 2, false);
    }
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Brings the selection, the list position and FSelectedText into line with FKeyValue. The special
// row is selected when its value equals the key, or when it is set to stand in for keys missing
// from the list. While FLockPosition is raised the list is not moved, since the caller has already
// placed it.
void TDBLookupGridEh::ApplyKeyValue() {
  const bool specVisible = FSpecialRow->Visible();
  if (specVisible) {
    FSpecialRow->Selected = VariantsEqual(FKeyValue, FSpecialRow->Value());
    if (!FLockPosition && !FSpecialRow->Selected && FSpecialRow->ShowIfNotInKeyList()) {
      if (FindKeyRecord()) ListDataChanged();
      else FSpecialRow->Selected = true;
    }
  } else {
    FSpecialRow->Selected = false;
  }
  if (FListActive && !FLockPosition) {
    if (FindKeyRecord() || FSpecialRow->Selected) ListDataChanged();
    else if (TDataSet* list = DataLink()->DataSet()) list->First();
  }
  // The text comes from the special row or from the current list record, so it is read only after
  // the list has been positioned above.
  if (specVisible && FSpecialRow->Selected) FSelectedText = FSpecialRow->CellTextAt(FListFieldIndex);
  else if (FListField) FSelectedText = FListField->DisplayText();
  else FSelectedText.clear();
  if (HandleAllocated()) {
    SyncCurrentRow();
    Invalidate();
  }
}

// Refreshes the record position and count that the key, mouse and scroll code subtract from. This
// happens even without a window handle, while the scroll bar and the rows wait for one.
void TDBLookupGridEh::ListDataChanged() {
  TDataSet* list = DataLink()->DataSet();
  if (FListActive && list && HasMemTable()) {
    // Over a memory table: the current record's place among all records.
    FRecordIndex = list->RecNo() - 1;
    FRecordCount = list->RecordCount();
    // A null key with the list at its beginning means that nothing is chosen. In every other case
    // with an active list the key counts as selected.
    FKeySelected = !(FKeyValue.IsNull() && list->Bof());
  } else if (FListActive && list) {
    FRecordIndex = DataLink()->ActiveRecord();
    FRecordCount = DataLink()->RecordCount();
    FKeySelected = !(FKeyValue.IsNull() && list->Bof());
  } else {
    FRecordIndex = 0;
    FRecordCount = 0;
    FKeySelected = false;
  }
  if (!HandleAllocated()) return;
  SyncVertScrollBar();
  // Over a memory table the rows stay all the records: they are counted
  // again where the view is, not laid out anew from the top.
  if (HasMemTable()) MemRecountRows();
  else RequestLayout();
}

// With target fields the key is not stored here. It is written to the dataset and returns through
// RecordChanged and DataRecordChanged to SetKeyValue. If Edit is refused nothing is written and
// the old key stays, yet the repaint and Click still follow.
void TDBLookupGridEh::ChooseKeyValue(const Variant& Value) {
  if (FKeyTargets.empty()) {
    SetKeyValue(Value);
  } else if (FKeyLink->Edit()) {
    FKeyLink->DataSet()->SetFieldValues(FKeyTargetNames, Value);
  }
  SyncCurrentRow();
  Repaint();
  Click();
}

void TDBLookupGridEh::TakeCurrentKey() {
  // The list already stands on the wanted record. The raised flag stops ApplyKeyValue from
  // searching for the new key and moving the list again.
  FlagGuard lock(FLockPosition);
  TDataSet* list = DataLink()->DataSet();
  if (!list || FKeyFieldName.empty()) return;
  const Variant v = list->FieldValues(FKeyFieldName);
  if (!VariantsEqual(v, FKeyValue)) ChooseKeyValue(v);
}

void TDBLookupGridEh::SelectSpecialRow() {
  FlagGuard lock(FLockPosition);
  if (!VariantsEqual(FSpecialRow->Value(), FKeyValue)) ChooseKeyValue(FSpecialRow->Value());
  // Set explicitly because ChooseKeyValue is skipped when the special row's value is already the
  // key, and ApplyKeyValue would then not run to select the row.
  FSpecialRow->Selected = true;
  FSelectedText = FSpecialRow->CellTextAt(FListFieldIndex);
  Invalidate();
}

void TDBLookupGridEh::SpecialRowChanged(TObject*) {
  if (ComponentState().Contains(csLoading)) return;
  // A special row shown or hidden keeps the rows and changes the height.
  const int height = FSpecialRow->Visible() ? SpecialRowHeight() : 0;
  if (height != FSpecialRowHeight) FitToRows(FRowCountShown);
  RequestLayout();
  Invalidate();
}

// Extends the typed text by one key and chooses the first record whose list field begins with it,
// ignoring case. Only stored or internally calculated string fields are searched. Backspace and
// Escape both clear the whole text. A letter that finds nothing is not added, so after "ab" a
// failing "x" leaves the key where it was.
void TDBLookupGridEh::IncrementalSearch(const String& Key) {
  if (!FListField || !(FListField->FieldKind == fkData || FListField->FieldKind == fkInternalCalc) ||
      (FListField->DataType() != ftString && FListField->DataType() != ftWideString))
    return;
  if (Key == "\b" || Key == "\x1b") {
    FSearchText.clear();
    return;
  }
  if (Key.empty() || static_cast<unsigned char>(Key[0]) < 32 || !CanChangeKey()) return;
  const DWORD t = GetTickCount();
  // A pause of more than 2000 ms starts a new word. The unsigned difference stays right when the
  // tick counter wraps round to 0. LastSearchTick is static, so all lookup grids share it.
  if (t - LastSearchTick > 2000) FSearchText.clear();
  LastSearchTick = t;
  if (Utf8Length(FSearchText) >= 32) return;
  const String s = FSearchText + Key;
  TDataSet* list = DataLink()->DataSet();
  try {
    if (list->Locate(FListField->FieldName, Variant(s), TLocateOptions{loCaseInsensitive, loPartialKey})) {
      ChooseKeyValue(list->FieldValues(FKeyFieldName));
      FSearchText = s;
    }
  } catch (const Exception&) {
    FSearchText = s;
  }
}

// --- sizing

int TDBLookupGridEh::FrameHeight() { return HandleAllocated() ? Height() - ClientHeight() : 0; }

int TDBLookupGridEh::ListRowHeight() {
  return DataRowHeight() + (Options().Contains(dgRowLines) ? GridLineWidth() : 0);
}

int TDBLookupGridEh::SpecialRowHeight() { return ListRowHeight(); }

int TDBLookupGridEh::TitleRowHeightEh() { return TitlesVisible() ? TitleRowHeight() : 0; }

void TDBLookupGridEh::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (!FSpecialRow) {  // still being made
    TCustomDBGridEh::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  // Rounds the height down to whole rows, with at least one. For a height of 100, a frame of 4, no
  // titles, rows of 18 without lines and a special row of 18, (100 - 4 - 18) / 18 gives 4 rows,
  // and the height becomes 4 + 72 + 18 = 94.
  FSpecialRowHeight = FSpecialRow->Visible() ? SpecialRowHeight() : 0;
  const int rowH = std::max(1, ListRowHeight());
  FRowCountShown = std::max(1, (AHeight - FrameHeight() - TitleRowHeightEh() - FSpecialRowHeight) / rowH);
  const int h = TitleRowHeightEh() + FrameHeight() + rowH * FRowCountShown + FSpecialRowHeight +
                (Options().Contains(dgRowLines) ? GridLineWidth() : 0);
  TCustomDBGridEh::SetBounds(ALeft, ATop, AWidth, h);
}

// Asks for the height that holds N rows, and SetBounds works the count out again from it. With
// rows of 17 and lines of 1, five rows need 5 * 18 + 1 = 91 besides title, frame and special row,
// and 91 / 18 gives 5 again.
void TDBLookupGridEh::FitToRows(int N) {
  N = std::clamp(N, 1, 100);
  const bool lines = Options().Contains(dgRowLines);
  int h = TitleRowHeightEh() + (lines ? GridLineWidth() : 0);
  h += N * DataRowHeight() + (lines ? N * GridLineWidth() : 0);
  FSpecialRowHeight = FSpecialRow->Visible() ? SpecialRowHeight() : 0;
  SetBounds(Left(), Top(), Width(), h + FrameHeight() + FSpecialRowHeight);
}

void TDBLookupGridEh::SetTitlesVisible(bool Value) {
  if (Value == TitlesVisible()) return;
  TDBGridOptions o = Options();
  if (Value) o.Include(dgTitles);
  else o.Exclude(dgTitles);
  SetOptions(o);
  // The height is worked out after the options have changed, so the title part already has its new
  // size and FRowCountShown stays as it was.
  SetBounds(Left(), Top(), Width(),
            ListRowHeight() * FRowCountShown + FrameHeight() + TitleRowHeightEh() + FSpecialRowHeight);
}

void TDBLookupGridEh::SetUseMultiTitle(bool Value) {
  TCustomDBGridEh::SetUseMultiTitle(Value);
  FitToRows(FRowCountShown);
}

void TDBLookupGridEh::SetAutoFitColWidths(bool Value) {
  if (Value == FLookupAutoFit) return;
  FLookupAutoFit = Value;
  HorzScrollBar()->SetVisible(!Value);
  FitToRows(FRowCountShown);
  SyncVertScrollBar();
  FitToColumns();
}

void TDBLookupGridEh::FitColumnsNow() {
  // The flag keeps this work from starting itself again: while it is raised, FitToColumns and
  // AfterColWidthsChange return at once, and WM_SIZE goes straight to the inherited handler.
  FlagGuard guard(FInternalWidthSetting);
  // The data grid's fitting shares the client width out; the columns keep
  // those widths as their own, so that sizing one later is not refused.
  TCustomDBGridEh::SetAutoFitColWidths(true);
  HoldLayout();
  struct Release {
    TDBLookupGridEh* g;
    ~Release() { g->DropLayoutHold(); }
  } release{this};
  // The widths must be copied before the inherited fitting is switched off below. Hidden columns
  // and those with no grid width are passed over and keep the width they had.
  for (int i = 0; i < FColumns->Count(); ++i)
    if (TColumnEh* c = FColumns->Items(i); c->Visible() && ColWidths(DataColToGridCol(i)) > 0)
      c->SetWidth(ColWidths(DataColToGridCol(i)));
  TCustomDBGridEh::SetAutoFitColWidths(false);
}

void TDBLookupGridEh::FitToColumns() {
  if (FInternalWidthSetting) return;
  if (FLookupAutoFit) FitColumnsNow();
  FitToRows(FRowCountShown);
}

int TDBLookupGridEh::ColumnsWidthToFit() {
  int w = 0;
  const int line = Options().Contains(dgColLines) ? GridLineWidth() : 0;
  for (int i = 0; i < FColumns->Count(); ++i) {
    TColumnEh* c = FColumns->Items(i);
    if (c->Visible()) w += c->Width();
    w += line;
  }
  return w;
}

TRect TDBLookupGridEh::ListDataRect() {
  const int top = FSpecialRow->Visible() ? TopDataOffset() - 1 : TopDataOffset();
  const int bottom = TopDataOffset() + FRowCountShown - 1;
  return CellBoxRect(IndicatorOffset(), top, ColCount() - 1, bottom);
}

void TDBLookupGridEh::CreateWnd() {
  TCustomDBGridEh::CreateWnd();
  FitToRows(FRowCountShown);
}

void TDBLookupGridEh::AfterColWidthsChange() {
  TCustomDBGridEh::AfterColWidthsChange();
  // Only a width change made by dragging resizes the list, and only with automatic fitting on. The
  // flag raised below stops the resulting WM_SIZE from sharing the widths out again.
  const bool sizing = FTraceSizing || MouseState() == gsColSizingEh;
  if (FInternalWidthSetting || !HandleAllocated() || !sizing || !FLookupAutoFit) return;
  // Sizing a column sizes the whole list.
  int w = 0;
  const int line = Options().Contains(dgColLines) ? GridLineWidth() : 0;
  for (int i = 0; i < ColCount(); ++i) w += ColWidths(i) + line;
  FlagGuard guard(FInternalWidthSetting);
  SetClientWidth(w);
}

// --- rows and records

int TDBLookupGridEh::FindKeyInBuffer(int RestoreTo, bool RestoreEachProbe) {
  if (FKeyValue.IsNull() || !DataLink()->Active() || FKeyFieldName.empty()) return -1;
  struct Restore {
    TDataLink* l;
    int r;
    ~Restore() { l->SetActiveRecord(r); }
  } restore{DataLink(), RestoreTo};
  for (int i = 0; i < DataLink()->RecordCount(); ++i) {
    DataLink()->SetActiveRecord(i);
    const bool match = VariantsEqual(DataLink()->DataSet()->FieldValues(FKeyFieldName), FKeyValue);
    if (RestoreEachProbe) DataLink()->SetActiveRecord(RestoreTo);
    if (match) return i;
  }
  return -1;
}

int TDBLookupGridEh::KeyRecordIndex() {
  // Over a memory table the rows stand for all records, so the current record's number serves as
  // the row, and the buffer is not searched.
  if (HasMemTable() && !FKeyValue.IsNull() && DataLink()->Active()) return DataLink()->DataSet()->RecNo() - 1;
  return FindKeyInBuffer(DataLink()->ActiveRecord(), false);
}

int TDBLookupGridEh::KeyBufferIndex() { return FindKeyInBuffer(FRecordIndex, true); }

void TDBLookupGridEh::SyncCurrentRow() {
  if (!FSearchStep) StopIncSearch();
  FKeyRowVisible = false;
  if (!DataLink()->Active() || !HandleAllocated() || ComponentState().Contains(csLoading)) return;
  const int i = KeyRecordIndex();
  if (i < 0) return;
  const int row = i + TopDataOffset();
  if (row != CurrentRow() && row < TCustomGridEh::RowCount()) {
    if (!Options().Contains(dgAlwaysShowEditor)) CloseEditor();
    // The row is written straight into FCurrent and the anchor, which marks the key's row without
    // moving the dataset. FKeyRowVisible stays false if the key has no row in the buffer.
    FCurrent.Y = FAnchor.Y = row;
  }
  FKeyRowVisible = true;
}

void TDBLookupGridEh::RecountRows() {
  // During WM_SIZE the flag holds this back, and WndProc calls ListDataChanged itself when the
  // inherited handling is done.
  if (FInternalHeightSetting) return;
  TCustomDBGridEh::RecountRows();
  ListDataChanged();
}

void TDBLookupGridEh::DataLinkActivated(bool Active) {
  // The fields are resolved before the inherited handler runs, because BuildAutoColumns and
  // BuildFieldMap read FListFields. The size is fitted last, when the columns are known.
  ResolveListFields();
  TCustomDBGridEh::DataLinkActivated(Active);
  FitToColumns();
}

void TDBLookupGridEh::DataSetContentChanged() {
  TCustomDBGridEh::DataSetContentChanged();
  ListDataChanged();
}

void TDBLookupGridEh::DataSetScrolled(int Distance) {
  // Updates are held until the inherited scroll and the new record counts are both in place.
  // HighlightDataCell marks no row during that time.
  HoldUpdates();
  struct Release {
    TDBLookupGridEh* g;
    ~Release() { g->ReleaseUpdates(); }
  } release{this};
  TCustomDBGridEh::DataSetScrolled(Distance);
  ListDataChanged();
}

void TDBLookupGridEh::SyncVertScrollBar() {
  if (!HandleAllocated()) return;
  if (HasMemTable()) {
    TCustomDBGridEh::SyncVertScrollBar();
    return;
  }
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  si.nMax = 4;
  TDataSet* list = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  if (!list) {
    si.nMax = 2;
  } else if (list->IsSequenced()) {
    si.nPage = static_cast<UINT>(DataRowsShown());
    si.nMax = list->RecordCount() - 1;
    const TDataSetState st = list->State();
    // The position is the number of the top row's record, counted from 0. With record 25 current
    // and 4 buffered records above it, it is 25 - 4 - 1 = 20.
    if (st == dsInactive || st == dsBrowse || st == dsEdit) si.nPos = list->RecNo() - DataLink()->ActiveRecord() - 1;
  } else if (DataRowsShown() != list->RecordCount()) {
    si.nMax = 0;
  } else {
    // Without record numbers the thumb knows only three places on a scale from 0 to 4: start, end
    // and somewhere between. VertScroll reads positions 0, 1, 3 and 4 on this scale.
    si.nPos = list->Bof() ? 0 : list->Eof() ? 4 : 2;
  }
  SCROLLINFO cur{};
  cur.cbSize = sizeof(cur);
  cur.fMask = SIF_ALL;
  GetScrollInfo(Handle(), SB_VERT, &cur);
  // The bar is written only when something differs, which spares it needless redrawing as this
  // runs after each list change.
  if (cur.nMin != 0 || cur.nMax != si.nMax || cur.nPage != si.nPage || cur.nPos != si.nPos)
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

void TDBLookupGridEh::VertScroll(int Code, int Position) {
  FSearchText.clear();
  TDataSet* list = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  if (!list) return;
  // Moves are counted from the current record, so its place in the buffer is taken off first. With
  // 10 records and index 3, line up moves by -4 and line down by 7, each one past the buffer's
  // edge. Page up moves by -12 and page down by 15, which shifts the rows by 9 and keeps one in
  // sight.
  const int ri = FRecordIndex, rc = FRecordCount;
  switch (Code) {
    case SB_LINEUP: list->MoveBy(-ri - 1); break;
    case SB_LINEDOWN: list->MoveBy(rc - ri); break;
    case SB_PAGEUP: list->MoveBy(1 - ri - rc); break;
    case SB_PAGEDOWN: list->MoveBy(2 * rc - ri - 2); break;
    case SB_THUMBPOSITION:
      switch (Position) {
        case 0: list->First(); break;
        case 1: list->MoveBy(1 - ri - rc); break;
        case 3: list->MoveBy(2 * rc - ri - 2); break;
        case 4: list->Last(); break;
        default: break;
      }
      break;
    case SB_THUMBTRACK:
      if (list->IsSequenced()) {
        const int r = list->RecNo() - ri - 1;
        if (Position < r) list->MoveBy(Position - r);
        else if (Position > r) list->MoveBy(DataLink()->RecordCount() + Position - r - 1);
      }
      break;
    case SB_TOP: list->First(); break;
    case SB_BOTTOM: list->Last(); break;
    default: break;
  }
}

// --- painting

int TDBLookupGridEh::FilterRowCount() const {
  // The special row takes a filter row's place in the layout. That is why it counts here, sits
  // directly above the first data row and is drawn by PaintFilterCell.
  return TCustomDBGridEh::FilterRowCount() + (FSpecialRow && FSpecialRow->Visible() ? 1 : 0);
}

bool TDBLookupGridEh::IsSpecialRowCell(int Row) const {
  return FSpecialRow && FSpecialRow->Visible() && Row == TopDataOffset() - 1;
}

void TDBLookupGridEh::PaintFilterCell(int Col, const TRect& Rect) {
  if (!FSpecialRow->Visible()) {
    TCustomDBGridEh::PaintFilterCell(Col, Rect);
    return;
  }
  const int dataCol = Col - IndicatorOffset();
  TCanvas* c = Canvas();
  if (dataCol < 0 || dataCol >= FColumns->Count()) {
    c->Brush()->SetColor(FSpecialRow->Color());
    c->FillRect(Rect);
    return;
  }
  auto* column = static_cast<TDBLookupGridColumnEh*>(FColumns->Items(dataCol));
  c->SetFont(FSpecialRow->Font());
  // The cell's colour already falls back to the special row's. The row's font is set first and
  // replaced only by a font of the cell's own, and the highlight colours override both when the
  // row is selected.
  TColor bg = column->SpecCell()->Color();
  if (column->SpecCell()->FontAssigned()) c->SetFont(column->SpecCell()->Font());
  const bool selected = FSpecialRow->Selected;
  if (selected) {
    c->Font()->SetColor(clHighlightText);
    bg = clHighlight;
  }
  c->Brush()->SetColor(bg);
  c->FillRect(Rect);
  TRect r{Rect.left, Rect.top + 1, Rect.right, Rect.bottom};
  WriteCellText(r, column->SpecCell()->Text(), column->Alignment(), tlTopEh, false, false);
  if (selected) {
    c->Font()->SetColor(clWindowText);
    c->Brush()->SetColor(clWindow);
    // One focus frame around the whole row: drawn with its last cell.
    if (dataCol == FColumns->Count() - 1) {
      TRect row = CellBoxRect(IndicatorOffset(), TopDataOffset() - 1, ColCount() - 1, TopDataOffset() - 1);
      row.bottom = Rect.bottom;
      DrawFocusRect(c->Handle(), &row);
    }
  }
}

bool TDBLookupGridEh::CellHas3DFrame(int Col, int Row, TGridDrawState State, const TRect& Rect) {
  if (IsSpecialRowCell(Row)) return false;
  return TCustomDBGridEh::CellHas3DFrame(Col, Row, State, Rect);
}

bool TDBLookupGridEh::HighlightDataCell(int, int, TFont* Font, TColor& Background, TGridDrawState) {
  // Compares the key of the list's current record with FKeyValue and ignores the cell coordinates,
  // so the dataset must stand on the record of the row being painted.
  if (FKeyValue.IsNull() || !FListActive || UpdatesHeld() || FKeyFieldName.empty()) return false;
  if (!VariantsEqual(DataLink()->DataSet()->FieldValues(FKeyFieldName), FKeyValue)) return false;
  Background = clHighlight;
  Font->SetColor(clHighlightText);
  return true;
}

// --- keys and mouse

void TDBLookupGridEh::KeyDown(WORD& Key, TShiftState Shift) {
  const bool hbar = HorzScrollBar()->Visible() && !FLookupAutoFit && ColumnsWidthToFit() > ClientWidth();
  int delta = 0;
  switch (Key) {
    // A page is one less than the rows shown, so 10 rows move by 9 and one row stays as a link.
    // For End and Home the number only gives the direction, since they go to the last or first
    // record below.
    case VK_PRIOR: delta = 1 - DataRowsShown(); break;
    case VK_NEXT: delta = DataRowsShown() - 1; break;
    case VK_END: delta = INT_MAX; break;
    case VK_HOME: delta = -INT_MAX; break;
    case VK_LEFT: delta = hbar ? 0 : -1; break;
    case VK_UP: delta = -1; break;
    case VK_RIGHT: delta = hbar ? 0 : 1; break;
    case VK_DOWN: delta = 1; break;
    default: break;
  }
  if (delta == 0 || !CanChangeKey()) {
    TCustomDBGridEh::KeyDown(Key, Shift);
    return;
  }
  FSearchText.clear();
  TDataSet* list = DataLink()->DataSet();
  // Going up from the first record ends on the special row. The list is then put on its first
  // record, ready for the way back down.
  if (delta < 0 && FSpecialRow->Visible() && (list->Bof() || FSpecialRow->Selected)) {
    SelectSpecialRow();
    list->First();
    Key = 0;
    return;
  }
  if (delta > 0 && FSpecialRow->Selected) list->First();
  if (Key == VK_HOME) {
    list->First();
  } else if (Key == VK_END) {
    list->Last();
  } else {
    // The move starts from the key's own record.
    if (!HasMemTable()) {
      const int b = KeyBufferIndex();
      // The user may have scrolled the key's record out of the buffer. This key press then only
      // brings the key back through ApplyKeyValue, and delta becomes 0 so that no step is taken
      // from an unrelated record.
      if (b < 0) {
        ApplyKeyValue();
        delta = 0;
      } else {
        list->MoveBy(b - FRecordIndex);
      }
    }
    if (delta != 0) list->MoveBy(delta);
  }
  TakeCurrentKey();
  Key = 0;
}

void TDBLookupGridEh::SelectRowAt(int X, int Y) {
  const int titleH = TitleRowHeightEh();
  if (FSpecialRow->Visible() && Y > titleH && Y <= titleH + FSpecialRowHeight) {
    SelectSpecialRow();
    return;
  }
  // A pointer below the client area counts as being on its last line, so dragging past the bottom
  // keeps choosing the last row. Points above the data rows choose nothing.
  Y = std::min(Y, ClientHeight() - 1);
  if (Y < titleH + FSpecialRowHeight) return;
  const TGridCoord cell = MouseCoord(X, Y);
  const int dataRow = cell.Y - TopDataOffset();
  if (cell.X < IndicatorOffset() || dataRow < 0 || dataRow >= DataRowsShown()) return;
  TDataSet* list = DataLink()->DataSet();
  FSpecialRow->Selected = false;
  // A click on data row 5 while the current record is in row 2 moves the list by 3. Only then is
  // the key read from the new record.
  list->MoveBy(dataRow - FRecordIndex);
  TakeCurrentKey();
}

void TDBLookupGridEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TGridCoord cell = MouseCoord(X, Y);
  const bool special = IsSpecialRowCell(cell.Y) && cell.X >= IndicatorOffset();
  const bool inData = cell.X >= IndicatorOffset() && cell.Y >= TopDataOffset() &&
                      cell.Y < TopDataOffset() + DataRowsShown();
  if (!special && (!inData || TreeNodeClick(X, Y, true))) {
    TCustomDBGridEh::MouseDown(Button, Shift, X, Y);
    return;
  }
  // The inherited handler is not called on this path, so the event is fired here, before any of
  // the tests that may end the click. MouseMove and MouseUp do the same while tracking.
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FSearchText.clear();
  // The popup works without the focus. An ordinary grid must really have gained it before a click
  // may change the key.
  if (!FPopup) {
    if (CanFocus()) SetFocus();
    if (!Focused()) return;
  }
  if (!CanChangeKey()) return;
  if (Shift.Contains(ssDouble) && inData && cell.Y - TopDataOffset() == FRecordIndex) {
    DblClick();
    return;
  }
  FListTracking = true;
  // Tracking begins even if the press was on nothing that can be chosen. The following moves
  // select rows until MouseUp lowers FListTracking.
  if (Y > TitleRowHeightEh()) SelectRowAt(X, Y);
}

void TDBLookupGridEh::MouseMove(TShiftState Shift, int X, int Y) {
  if (FListTracking) {
    SelectRowAt(X, Y);
    FMousePos = Y;
    AutoScrollStep();
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
    return;
  }
  TCustomDBGridEh::MouseMove(Shift, X, Y);
}

void TDBLookupGridEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FListTracking) {
    FListTracking = false;
    StopAutoScroll();
    if (Y > TitleRowHeightEh()) SelectRowAt(X, Y);
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
    return;
  }
  TCustomDBGridEh::MouseUp(Button, Shift, X, Y);
}

// While tracking, scrolls one record at a time as long as the pointer is above or below the client
// area, choosing the key at each step. At the beginning of the list an upward step goes on to the
// special row.
void TDBLookupGridEh::AutoScrollStep() {
  if (!FListTracking) {
    TCustomDBGridEh::AutoScrollStep();
    return;
  }
  const int p = FMousePos;
  int direction = 0, distance = 0;
  if (p < 0) {
    direction = -1;
    distance = -p;
  } else if (p >= ClientHeight()) {
    direction = 1;
    distance = p - ClientHeight() + 1;
  } else {
    StopAutoScroll();
    return;
  }
  TDataSet* list = DataLink()->DataSet();
  if (FSpecialRow->Visible() && p < 0 && list->Bof()) SelectSpecialRow();
  else if (list->MoveBy(direction) != 0) TakeCurrentKey();
  // The further out the pointer is, the shorter the interval: 1 pixel gives 185 and 10 pixels give
  // 50. From 14 pixels on the result would be negative and is held at 0.
  RestartAutoScroll(std::max(200 - 15 * distance, 0));
}

bool TDBLookupGridEh::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  TDataSet* list = DataLink()->DataSet();
  if (!list) return false;
  if (HasMemTable()) {
    if (Shift.Empty()) TCustomDBGridEh::DoMouseWheel(Shift, WheelDelta, MousePos);
    return true;
  }
  // One record beyond the rows shown, without choosing a key.
  if (WheelDelta < 0) list->MoveBy(FRecordCount - FRecordIndex);
  else list->MoveBy(-FRecordIndex - 1);
  return true;
}

void TDBLookupGridEh::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    // Asks the dialog for arrow keys and characters, which it would otherwise use itself to move
    // between controls or find shortcuts.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_CHAR: {
      const auto code = static_cast<UINT>(Message.WParam);
      // Only Backspace, Escape and printable characters feed the search. Tab, Enter and other
      // control codes go on to the inherited handler.
      if (code == 8 || code == 27 || code >= 32) {
        IncrementalSearch(code < 0x80 ? String(1, static_cast<char>(code)) : stdctl::Utf8Encode(code));
        Message.Result = 0;
        return;
      }
      break;
    }
    case WM_VSCROLL:
      if (!HasMemTable()) {
        VertScroll(LOWORD(Message.WParam), static_cast<short>(HIWORD(Message.WParam)));
        Message.Result = 0;
        return;
      }
      FSearchText.clear();
      break;
    case WM_SETFOCUS:
      FSearchText.clear();
      FHasFocus = true;
      TCustomDBGridEh::WndProc(Message);
      Invalidate();
      return;
    case WM_KILLFOCUS:
      FHasFocus = false;
      TCustomDBGridEh::WndProc(Message);
      Invalidate();
      return;
    case WM_SIZE:
      if (FInternalWidthSetting) break;
      {
        // The flag silences RecountRows while the inherited handler takes in the new size. The
        // columns are fitted and the record counts refreshed afterwards, once, against the final
        // client area.
        FlagGuard height(FInternalHeightSetting);
        TCustomDBGridEh::WndProc(Message);
      }
      if (FLookupAutoFit && HandleAllocated()) FitColumnsNow();
      ListDataChanged();
      return;
    case WM_SETCURSOR: {
      POINT p{};
      GetCursorPos(&p);
      const TPoint cp = ScreenToClient(TPoint{p.x, p.y});
      // The special row always shows the arrow, whatever cursor the inherited handler would pick
      // there. A result of 1 tells Windows that the cursor is set.
      if (IsSpecialRowCell(MouseCoord(cp.x, cp.y).Y)) {
        ::SetCursor(Screen->Cursors(crArrow));
        Message.Result = 1;
        return;
      }
      break;
    }
    case CM_HINTSHOW:
      if (auto* info = reinterpret_cast<THintInfo*>(Message.LParam)) info->HintStr = Hint();
      break;
    default: break;
  }
  TCustomDBGridEh::WndProc(Message);
}

// ===========================================================================
// Popup data grid

QUILLA_PUBLISHED(TPopupDataGridEh)

TPopupDataGridEh::TPopupDataGridEh(TComponent* AOwner) : TDBLookupGridEh(AOwner) {
  FControlStyle.Include(csNoDesignVisible);
  FPopup = true;
  SetVisible(false);
  SetBorderStyle(bsNone);  // the window's own raised edge
  // The grip is created with the grid as its owner, which frees it, so the destructor has nothing
  // to do for it.
  FSizeGrip = new TSizeGripEh(this);
  FSizeGrip->SetVisible(false);
  FSizeGrip->SetParent(this);
  SetShowHint(true);
  // A window of its own on the desktop, so that it shows above the form.
  SetParentWindow(GetDesktopWindow());
}

TPopupDataGridEh::~TPopupDataGridEh() = default;

void TPopupDataGridEh::CreateParams(TCreateParams& Params) {
  TDBLookupGridEh::CreateParams(Params);
  // Turns the child window into a topmost popup without a parent window. WS_EX_NOACTIVATE keeps a
  // click from activating it, and WS_EX_TOOLWINDOW keeps it off the taskbar.
  Params.Style = (Params.Style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP | WS_CLIPCHILDREN | WS_BORDER;
  Params.ExStyle = (Params.ExStyle & ~WS_EX_CLIENTEDGE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  Params.WindowClass.style |= CS_SAVEBITS | CS_HREDRAW;
  Params.WndParent = nullptr;
}

// OnUserKeyChange fires only for keys applied while one of the input handlers below has
// FUserKeyChange raised. A key set from code or arriving from the data side stays silent.
void TPopupDataGridEh::ApplyKeyValue() {
  TDBLookupGridEh::ApplyKeyValue();
  if (FUserKeyChange && OnUserKeyChange) OnUserKeyChange(this);
}

void TPopupDataGridEh::KeyDown(WORD& Key, TShiftState Shift) {
  FlagGuard change(FUserKeyChange);
  TDBLookupGridEh::KeyDown(Key, Shift);
}

void TPopupDataGridEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FlagGuard change(FUserKeyChange);
  // Remembers that the press began in the list, which MouseUp needs before it may close the popup.
  // A click on a tree node opens or closes a branch and takes the mark back, so the list stays
  // open.
  FKeySelection = true;
  TDBLookupGridEh::MouseDown(Button, Shift, X, Y);
  if (TreeNodeClick(X, Y, true)) FKeySelection = false;
}

void TPopupDataGridEh::MouseMove(TShiftState Shift, int X, int Y) {
  {
    FlagGuard change(FUserKeyChange);
    TDBLookupGridEh::MouseMove(Shift, X, Y);
  }
  // The row under the pointer is the choice while the mouse hovers.
  if (!Shift.Contains(ssLeft) && !Shift.Contains(ssRight) && !Shift.Contains(ssMiddle) && !ListReadOnly() &&
      !FListTracking && MouseState() == gsNormalEh) {
    FlagGuard change(FUserKeyChange);
    SelectRowAt(X, Y);
  }
}

void TPopupDataGridEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The mouse state is read before the inherited handler, which may reset it. Releasing the button
  // after sizing a column therefore does not pass for a choice.
  const BYTE state = MouseState();
  TDBLookupGridEh::MouseUp(Button, Shift, X, Y);
  if (state != gsNormalEh || !FKeySelection) return;
  FKeySelection = false;
  // A release on a data row or the special row closes the list with the choice accepted, and one
  // outside the window closes it without. A release elsewhere inside, such as on a title, leaves
  // it open.
  if (X >= 0 && Y >= 0 && X < Width() && Y < Height()) {
    const TGridCoord cell = MouseCoord(X, Y);
    const bool inData = cell.X >= IndicatorOffset() && cell.Y >= TopDataOffset() &&
                        cell.Y < TopDataOffset() + DataRowsShown();
    const bool special = SpecialRow()->Visible() && cell.Y == TopDataOffset() - 1 && cell.X >= IndicatorOffset();
    if ((inData || special) && OnListCloseUp) OnListCloseUp(this, true);
  } else if (OnListCloseUp) {
    OnListCloseUp(this, false);
  }
}

void TPopupDataGridEh::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    // Refusing activation leaves the window that was active as it is while the user clicks in the
    // list. Reporting the background as erased avoids flicker before the cells are painted.
    case WM_MOUSEACTIVATE: Message.Result = MA_NOACTIVATE; return;
    case WM_ERASEBKGND: Message.Result = 1; return;
    case SizeGripPositionMessage:
      FSizeGrip->MoveToSide(static_cast<int>(Message.WParam & 0xFF));
      return;
    case WM_SIZE:
      // The inherited handler may still correct the size, so the grip is moved to its corner only
      // afterwards.
      TDBLookupGridEh::WndProc(Message);
      FSizeGrip->SnapToCorner();
      GripResized = true;
      return;
    case WM_WINDOWPOSCHANGING:
      KeepGripRoom(this, Message);
      break;
    default: break;
  }
  TDBLookupGridEh::WndProc(Message);
}
