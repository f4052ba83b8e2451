// TDataSet: the client-side record store, the cursor, editing, searching,
// filters, sorting, ranges and master-detail.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "DB.h"
#include "DbText.h"
#include "FilterExpr.h"
#include "rtl/Streams.h"

// ===========================================================================
// TDataSet

TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner),
      FFields(std::make_unique<TFields>(this)),
      FFieldDefs(std::make_unique<TFieldDefs>(this)),
      FIndexDefs(std::make_unique<TIndexDefs>(this)),
      FMasterLink(std::make_unique<TMasterDataLink>(this)) {}

TDataSet::~TDataSet() {
  Destroying();
  // FState is set directly, so no source hears of the closing and no close event runs. An
  // exception must not leave a destructor, so it ends here.
  try {
    if (Active()) {
      FState = dsInactive;
      CloseCursor();
    }
  } catch (...) {
  }
  FMasterLink->SetDataSource(nullptr);
  // SetDataSet(nullptr) takes the source out of FDataSources, hence the walk over a copy.
  for (TDataSource* s : std::vector<TDataSource*>(FDataSources)) s->SetDataSet(nullptr);
  DestroyDefaultFields();
  // What is left are fields that CreateFields did not make; they may live on, so they lose their
  // pointer to this dataset.
  for (TField* f : std::vector<TField*>(FFields->begin(), FFields->end())) f->FDataSet = nullptr;
  FFields->Clear();
}

void TDataSet::Error(const String& Message) const { DatabaseError(Message, const_cast<TDataSet*>(this)); }

void TDataSet::CheckActive() const {
  if (FState == dsInactive) Error("Cannot perform this operation on a closed dataset");
}

// Opening may change properties that otherwise need a closed dataset, so dsOpening and binding
// pass as well.
void TDataSet::CheckInactive() const {
  if (FState != dsInactive && FState != dsOpening && !FBinding) Error("Cannot perform this operation on an open dataset");
}

void TDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent && AComponent == FDroppingField) {
    // A default field going with the others while the dataset owns nothing
    // else: no one else owned is there to hear of it (told every field,
    // freeing a reading's fields took time in the square of their number).
    RemoveFreeNotification(AComponent);
    return;
  }
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMasterSource) {
    FMasterSource = nullptr;
    FMasterLink->SetDataSource(nullptr);
  }
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  // SetActive only noted the wish while the component was loading; the dataset opens now that its
  // other properties have been read.
  if (FStreamedActive) {
    FStreamedActive = false;
    SetActive(true);
  }
}

void TDataSet::GetChildren(TGetChildProc Proc, TComponent* Root) {
  // Default fields are left out, because the next opening makes them again from the field
  // definitions.
  for (TField* f : *FFields)
    if (!f->FDefaultField && f->Owner() == Root) Proc(f);
}

void TDataSet::SetChildOrder(TComponent* Child, int Order) {
  if (auto* f = dynamic_cast<TField*>(Child))
    if (FFields->IndexOf(f) >= 0) FFields->SetFieldIndex(f, Order);
}

// Opening runs BeforeOpen, OpenCursor, the change to dsBrowse and then AfterOpen; closing mirrors
// it. Asking for the present state does nothing and fires no event.
void TDataSet::SetActive(bool Value) {
  if (ComponentState().Contains(csLoading)) {
    FStreamedActive = Value;
    return;
  }
  if (Value == Active()) return;
  if (Value) {
    BeforeOpen(this);
    try {
      OpenCursor(false);
    } catch (...) {
      // A failed opening is taken down again: half-made records and default fields go in
      // CloseCursor, whose own errors are dropped so that the caller sees the first one.
      FState = dsInactive;
      try {
        CloseCursor();
      } catch (...) {
      }
      throw;
    }
    SetState(dsBrowse);
    DoAfterOpen();
  } else {
    if (!ComponentState().Contains(csDestroying)) BeforeClose(this);
    // The sources are told before the cursor closes, so links let go of fields and records while
    // these still exist.
    SetState(dsInactive);
    CloseCursor();
    if (!ComponentState().Contains(csDestroying)) AfterClose(this);
  }
}

void TDataSet::Open() { SetActive(true); }
void TDataSet::Close() { SetActive(false); }

void TDataSet::DoAfterOpen() {
  AfterOpen(this);
  if (!IsEmpty()) DoAfterScroll();
}

// Definitions come first, then fields, slots, rows, calculated values, the filter and last the
// view; each step reads what the one before left. With InfoQuery the definitions alone are
// fetched.
void TDataSet::OpenCursor(bool InfoQuery) {
  if (InfoQuery) {
    InternalInitFieldDefs();
    return;
  }
  FState = dsOpening;
  ClearRecords();
  FFieldDefs->Clear();
  InternalInitFieldDefs();
  FFieldDefs->Updated = true;
  // Fields placed on the dataset beforehand are used as they are; default ones are made only when
  // there are none.
  if (FFields->Count() == 0) CreateFields();
  // Binding sets FDataSlots and FCalcSlots, the width AddRecord gives each record, so it has to
  // come before the rows are read.
  BindFields(true);
  InternalOpen();
  // Filters and sort keys may read calculated fields, so these are filled before the view is
  // built.
  if (FCalcSlots > 0)
    for (auto& r : FRecords)
      if (r) CalculateFields(*r);
  if (FFilterExpr == nullptr && FFiltered && !Filter.empty()) FFilterExpr = std::make_unique<TFilterExpr>(Filter, this);
  FCur = -1;
  RebuildView(false);
  FBof = true;
  FEof = FView.empty();
  FModified = false;
}

void TDataSet::CloseCursor() {
  // Kept and present records go first, then the slots are unbound and the default fields deleted;
  // fields that stay read as null from then on.
  ForgetReadings();
  InternalClose();
  ClearRecords();
  FEditBuffer = TRecord();
  FTempRecord = nullptr;
  FFilterExpr.reset();
  BindFields(false);
  DestroyDefaultFields();
  FBof = FEof = true;
  FCur = -1;
  // The arena's blocks go back now, not with the dataset: a data module's
  // dataset lives as long as the program, closed after a window listed a
  // year in it (the next opening takes a block or two anew).
  FArena.Release();
}

void TDataSet::CreateFields() {
  FDefaultFields = true;
  for (int i = 0; i < FFieldDefs->Count(); ++i) {
    TFieldDef* d = FFieldDefs->Items(i);
    // A definition without a field class gets no field but still takes its slot, since BindFields
    // counts every definition.
    if (!d->FieldClass()) continue;
    TField* f = d->CreateField(this, this);
    f->FDefaultField = true;
  }
}

void TDataSet::DestroyDefaultFields() {
  if (!FDefaultFields) return;
  FDefaultFields = false;
  // When the dataset owns nothing but default fields, FDroppingField lets Notification return
  // early for each one. A single other component turns the shortcut off, as it may need to hear of
  // the deletion.
  bool ownsFieldsOnly = true;
  for (TComponent* c : ComponentList()) {
    auto* f = dynamic_cast<TField*>(c);
    if (!f || !f->FDefaultField) ownsFieldsOnly = false;
  }
  for (TField* f : std::vector<TField*>(FFields->begin(), FFields->end())) {
    if (f->FDefaultField) {
      FFields->Remove(f);
      f->FDataSet = nullptr;
      FDroppingField = ownsFieldsOnly ? f : nullptr;
      delete f;
      FDroppingField = nullptr;
    }
  }
}

// Data fields use the index of their definition as slot, the others follow in field order. With 5
// definitions and 2 calculated fields, the latter get slots 5 and 6, FCalcSlots is 2 and a record
// is 7 values wide.
void TDataSet::BindFields(bool Binding) {
  FDataSlots = Binding ? FFieldDefs->Count() : 0;
  int calc = 0;
  for (TField* f : *FFields) {
    if (!Binding) {
      f->Bind(0, -1);
      continue;
    }
    if (f->FieldKind == fkData) {
      int i = FFieldDefs->IndexOf(f->FieldName);
      if (i < 0) Error("Field '" + f->FieldName + "' not found");
      TFieldDef* d = FFieldDefs->Items(i);
      f->Bind(d->FieldNo, i);
      // A size set beforehand on a field of the dataset's own is kept; 0 and default fields take
      // the definition's.
      if (f->FSize == 0 || f->FDefaultField) f->FSize = d->Size;
      // The database assigns this value, so SetFieldData must refuse it.
      if (d->DataType == ftAutoInc) f->ReadOnly = true;
    } else {
      f->Bind(-1, FDataSlots + calc);
      ++calc;
    }
  }
  FCalcSlots = Binding ? calc : 0;
}

void TDataSet::FieldListChanged(bool NamesChanged) {
  if (NamesChanged) FFields->FHashValid = false;
  if (Active()) DataEvent(deFieldListChange, 0);
  if (Active()) DataEvent(deLayoutChange, 0);
}

// Answers room for at least the given bytes without taking it: the caller may fill less and then
// call Commit with what it used. Sizes round up to a multiple of 16, so 20 becomes 32.
unsigned char* TRecordArena::Room(std::size_t bytes, std::size_t* available) {
  bytes = (bytes + 15) & ~static_cast<std::size_t>(15);
  // Blocks too short for the request are passed over, and their tails stay unused until Reset.
  while (FCurrent < FBlocks.size() && FUsed + bytes > FSizes[FCurrent]) {
    ++FCurrent;
    FUsed = 0;
  }
  if (FCurrent == FBlocks.size()) {
    // Blocks are 1 MiB, or as large as a single bigger request.
    std::size_t size = std::max<std::size_t>(bytes, 1024 * 1024);
    FBlocks.emplace_back(new unsigned char[size]);
    FSizes.push_back(size);
    FUsed = 0;
  }
  *available = FSizes[FCurrent] - FUsed;
  return FBlocks[FCurrent].get() + FUsed;
}

void TRecordArena::Commit(std::size_t bytes) { FUsed += (bytes + 15) & ~static_cast<std::size_t>(15); }

void* TRecordArena::Allocate(std::size_t bytes) {
  std::size_t available = 0;
  unsigned char* p = Room(bytes, &available);
  Commit(bytes);
  return p;
}

// The blocks stay for the next rows. Objects living in them must have been destroyed before, as
// ClearRecords does.
void TRecordArena::Reset() {
  FCurrent = 0;
  FUsed = 0;
}

void TRecordArena::Release() {
  FBlocks.clear();
  FSizes.clear();
  FCurrent = FUsed = 0;
}

void TRecordArena::Swap(TRecordArena& Other) noexcept {
  FBlocks.swap(Other.FBlocks);
  FSizes.swap(Other.FSizes);
  std::swap(FCurrent, Other.FCurrent);
  std::swap(FUsed, Other.FUsed);
}

// Unpacked values are not copied: they belong to the record's own arena or heap and are made again
// from Packed on demand. Both records then point at the same packed row, which must outlive them.
TDataSet::TRecord& TDataSet::TRecord::operator=(const TRecord& o) {
  if (this == &o) return *this;
  DropUnpacked();
  Values = o.Values;
  Packed = o.Packed;
  Id = o.Id;
  Pending = o.Pending;
  Deleted = o.Deleted;
  return *this;
}

TDataSet::TRecord& TDataSet::TRecord::operator=(TRecord&& o) noexcept {
  if (this == &o) return *this;
  DropUnpacked();
  Values = std::move(o.Values);
  Packed = o.Packed;
  Id = o.Id;
  Pending = o.Pending;
  Deleted = o.Deleted;
  return *this;
}

// Past this many unpacked values a record looks them up by slot.
constexpr int kUnpackedChain = 8;

// The table is indexed without a bounds check, so the slot must lie below the width given to
// AddUnpacked; SlotValue sees to that.
const Variant* TDataSet::TRecord::FindUnpacked(int Slot) const {
  if (UnpackedBySlot) {
    TUnpacked* u = UnpackedBySlot[Slot];
    return u ? &u->Value : nullptr;
  }
  for (TUnpacked* u = Unpacked; u; u = u->Next)
    if (u->Slot == Slot) return &u->Value;
  return nullptr;
}

// Nodes do not move once made, so the reference returned stays good until DropUnpacked, however
// many values follow.
const Variant& TDataSet::TRecord::AddUnpacked(int Slot, Variant&& Value, int Width) const {
  TRecordArena* arena = Values.get_allocator().Arena;
  void* place = arena ? arena->Allocate(sizeof(TUnpacked)) : ::operator new(sizeof(TUnpacked));
  auto* u = new (place) TUnpacked{Unpacked, Slot, std::move(Value)};
  Unpacked = u;
  ++UnpackedCount;
  // The ninth value brings the table. The new node is already in the chain, so the loop enters it
  // along with the other eight.
  if (!UnpackedBySlot && UnpackedCount > kUnpackedChain) {
    std::size_t bytes = sizeof(TUnpacked*) * static_cast<std::size_t>(Width);
    void* t = arena ? arena->Allocate(bytes) : ::operator new(bytes);
    UnpackedBySlot = static_cast<TUnpacked**>(t);
    std::fill(UnpackedBySlot, UnpackedBySlot + Width, nullptr);
    for (TUnpacked* x = Unpacked; x; x = x->Next) UnpackedBySlot[x->Slot] = x;
  } else if (UnpackedBySlot) {
    UnpackedBySlot[Slot] = u;
  }
  return u->Value;
}

// Destructors run in both cases, since a value may own memory elsewhere; the nodes and the table
// are freed only when they came from the heap, as an arena takes its room back as a whole.
void TDataSet::TRecord::DropUnpacked() {
  bool heap = Values.get_allocator().Arena == nullptr;
  for (TUnpacked* u = Unpacked; u;) {
    TUnpacked* next = u->Next;
    u->~TUnpacked();
    if (heap) ::operator delete(u);
    u = next;
  }
  if (heap && UnpackedBySlot) ::operator delete(UnpackedBySlot);
  Unpacked = nullptr;
  UnpackedBySlot = nullptr;
  UnpackedCount = 0;
}

// Ids count up from 0 with each push, so a record's Id is also its index in FRecords, and FView
// stores these numbers. Removed records leave a null entry to keep that true. The reference
// survives later additions, as the vector holds pointers.
TDataSet::TRecord& TDataSet::AddRecord(bool Sized) {
  std::unique_ptr<TRecord, TRecordEnd> r(new (FArena.Allocate(sizeof(TRecord))) TRecord(&FArena));
  r->Id = FNextId++;
  if (Sized) r->Values.resize(static_cast<std::size_t>(FDataSlots + FCalcSlots));
  FRecords.push_back(std::move(r));
  return *FRecords.back();
}

void TDataSet::ClearRecords() {
  FTempRecord = nullptr;
  FRecords.clear();
  FView.clear();
  FNextId = 0;
  FCur = -1;
  // The arena is reset last, because the records cleared above live in its blocks.
  FArena.Reset();
}

TDataSet::TRecord* TDataSet::RecordAt(int viewIndex) const {
  if (viewIndex < 0 || viewIndex >= static_cast<int>(FView.size())) return nullptr;
  return FRecords[static_cast<std::size_t>(FView[static_cast<std::size_t>(viewIndex)])].get();
}

TDataSet::TRecord* TDataSet::CurrentRecord() const { return RecordAt(FCur); }

// Rows added without room for values, or with too little, are widened here before a slot is
// written.
void TDataSet::EnsureSized(const TRecord& r) const {
  std::size_t width = static_cast<std::size_t>(FDataSlots + FCalcSlots);
  if (r.Values.size() < width) r.Values.resize(width);
}

// The first read of a packed slot makes a Variant and keeps it with the record, so later reads and
// held references use the same one. Calculated slots lie in Values even for a packed row, and a
// slot out of range reads as null.
const Variant& TDataSet::SlotValue(const TRecord& r, int slot) const {
  if (r.Packed && slot >= 0 && slot < FDataSlots) {
    if (const Variant* v = r.FindUnpacked(slot)) return *v;
    return r.AddUnpacked(slot, UnpackSlot(r, slot), FDataSlots);
  }
  if (slot < 0 || slot >= static_cast<int>(r.Values.size())) return FNullValue;
  return r.Values[static_cast<std::size_t>(slot)];
}

// Turns a packed row into plain values. It is needed before an edit or a post, because SlotValue
// prefers the packed bytes and would hide anything written to Values.
void TDataSet::Materialize(TRecord& Record) const {
  if (!Record.Packed) return;
  EnsureSized(Record);
  for (int i = 0; i < FDataSlots; ++i) {
    const Variant* v = Record.FindUnpacked(i);
    Record.Values[static_cast<std::size_t>(i)] = v ? *v : UnpackSlot(Record, i);
  }
  // The unpacked values stay (references to them remain good) until the
  // record goes.
  Record.Packed = nullptr;
}

// Decides which record a field reads: the key buffer in dsSetKey, then the temporary record, then
// the edit buffer, then the cursor's row. Calculation and filtering work by setting the temporary
// record.
const TDataSet::TRecord* TDataSet::ReadingRecord() const {
  if (FState == dsInactive) return nullptr;
  if (FState == dsSetKey) return FKeyBuffers[FKeyIndex].get();
  if (FTempRecord) return FTempRecord;
  return FState == dsEdit || FState == dsInsert ? &FEditBuffer : CurrentRecord();
}

const Variant& TDataSet::FieldData(const TField* Field) const {
  if (Field->FSlot < 0) return FNullValue;
  const TRecord* r = ReadingRecord();
  return r ? SlotValue(*r, Field->FSlot) : FNullValue;
}

TPlainValue TDataSet::PlainFieldData(const TField* Field) const {
  // Read from the packed row only where SlotValue would unpack it: its
  // unpacked Variant is made from the same bytes.
  const int slot = Field->FSlot;
  if (slot < 0 || slot >= FDataSlots) return {};
  const TRecord* r = ReadingRecord();
  if (!r || !r->Packed) return {};
  return PlainSlot(*r, slot);
}

// The stored row is read instead of the edit buffer, so this is the value before the edit; a
// record being inserted has none.
Variant TDataSet::FieldOldData(const TField* Field) const {
  if (FState == dsInsert) return Null();
  const TRecord* r = CurrentRecord();
  if (!r) return Null();
  const Variant& v = SlotValue(*r, Field->FSlot);
  return v.IsEmpty() ? Null() : v;
}

void TDataSet::SetFieldData(TField* Field, Variant Value) {
  if (Field->FSlot < 0) Error("Cannot perform this operation on a closed dataset");
  std::size_t slot = static_cast<std::size_t>(Field->FSlot);
  // Key values skip validation and change events; they are only collected for a search or a range.
  if (FState == dsSetKey) {
    auto& kb = FKeyBuffers[FKeyIndex];
    if (!kb) kb = std::make_unique<TRecord>();
    if (kb->Values.size() <= slot) kb->Values.resize(static_cast<std::size_t>(FDataSlots + FCalcSlots));
    kb->Values[slot] = std::move(Value);
    return;
  }
  if (FState == dsCalcFields || FState == dsInternalCalc) {
    // While fields are calculated, the value goes into the record at hand; assigning a data field
    // then has no effect.
    if (FTempRecord && slot < FTempRecord->Values.size() && Field->FieldKind != fkData)
      FTempRecord->Values[slot] = std::move(Value);
    return;
  }
  if (FState != dsEdit && FState != dsInsert) Error("Dataset not in edit or insert mode");
  if (Field->FieldKind == fkData && Field->ReadOnly && !FBinding)
    Error("Field '" + Field->DisplayName() + "' cannot be modified");
  // A temporary record would hide the edit buffer from ReadingRecord, and OnValidate has to see
  // the new value.
  TRecord* saved = FTempRecord;
  FTempRecord = nullptr;
  if (FEditBuffer.Values.size() <= slot) FEditBuffer.Values.resize(static_cast<std::size_t>(FDataSlots + FCalcSlots));
  // The value it had comes back if the field's check refuses the new one.
  Variant old = std::move(FEditBuffer.Values[slot]);
  FEditBuffer.Values[slot] = std::move(Value);
  try {
    Field->OnValidate(Field);
  } catch (...) {
    FEditBuffer.Values[slot] = std::move(old);
    FTempRecord = saved;
    throw;
  }
  FModified = true;
  // Calculated fields are refreshed before the events go out, so listeners read values that match
  // the new one.
  if (Field->FieldKind == fkData && AutoCalcFields && FCalcSlots > 0) CalculateFields(FEditBuffer);
  FTempRecord = saved;
  DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(Field));
  Field->OnChange(Field);
}

void TDataSet::SetTempRecord(int ViewIndex) {
  // The cursor's own row needs no temporary record, and must not have one: ReadingRecord would
  // then show the stored row in place of the edit buffer.
  if (ViewIndex < 0 || ViewIndex == FCur) {
    FTempRecord = nullptr;
    return;
  }
  FTempRecord = RecordAt(ViewIndex);
}

void TDataSet::CalculateFields(TRecord& r) {
  // FInCalc stops a calculation from starting another when its handler touches fields.
  if (FCalcSlots == 0 || FInCalc) return;
  FInCalc = true;
  TRecord* savedTemp = FTempRecord;
  TDataSetState savedState = FState;
  // With this record as the temporary one and the state dsCalcFields, field reads and assignments
  // in the handler land in it. Both are put back on an exception too.
  FTempRecord = &r;
  FState = dsCalcFields;
  EnsureSized(r);
  try {
    // A field the handler leaves alone ends up null, not with the value of an earlier calculation.
    for (int i = FDataSlots; i < FDataSlots + FCalcSlots && i < static_cast<int>(r.Values.size()); ++i)
      r.Values[static_cast<std::size_t>(i)] = Null();
    // Lookup fields are filled before OnCalcFields, whose handler may use them; one whose dataset
    // is closed stays null.
    for (TField* f : *FFields) {
      if (f->FieldKind != fkLookup || !f->LookupDataSet || !f->LookupDataSet->Active()) continue;
      std::vector<TField*> keys;
      GetFieldList(keys, f->KeyFields);
      std::vector<Variant> vals;
      for (TField* k : keys) vals.push_back(k->AsVariant());
      // Lookup takes a plain value for one key field and an array for several.
      Variant key = vals.size() == 1 ? vals[0] : VarArrayOf(vals);
      r.Values[static_cast<std::size_t>(f->FSlot)] = f->LookupDataSet->Lookup(f->LookupKeyFields, key, f->LookupResultField);
    }
    DoOnCalcFields();
  } catch (...) {
    FState = savedState;
    FTempRecord = savedTemp;
    FInCalc = false;
    throw;
  }
  FState = savedState;
  FTempRecord = savedTemp;
  FInCalc = false;
}

// --- the view: filtering, ranges, details and sorting ----------------------

std::vector<TDataSet::TSortKey> TDataSet::SortKeys() const {
  std::vector<TSortKey> keys;
  String fieldNames = FIndexFieldNames;
  String desc, cins;
  bool allDesc = false;
  // FIndexFieldNames wins; the named index counts when that is empty, and a name without a
  // definition gives no keys, so the view keeps the reading order.
  if (fieldNames.empty() && !FIndexName.empty()) {
    if (FIndexDefs->IndexOf(FIndexName) >= 0) {
      TIndexDef* d = FIndexDefs->Find(FIndexName);
      fieldNames = d->Fields;
      desc = d->DescFields;
      cins = d->CaseInsFields;
      allDesc = d->Options.Contains(ixDescending);
    }
  }
  auto descList = SplitFieldNames(desc);
  for (const String& name : SplitFieldNames(fieldNames)) {
    // The client-side Sort text may say "Field DESC" / "Field ASC".
    String n = name;
    bool d = allDesc;
    auto blank = n.find_last_of(' ');
    if (blank != String::npos) {
      // "Price DESC" becomes the field "Price" in descending order, while "Unit Price" stays whole
      // because its last word is neither desc nor asc.
      String word = n.substr(blank + 1);
      if (dbtext::EqualNoCase(word, "desc")) d = true, n = dbtext::Trim(n.substr(0, blank));
      else if (dbtext::EqualNoCase(word, "asc")) n = dbtext::Trim(n.substr(0, blank));
    }
    for (const String& dn : descList)
      if (dbtext::EqualNoCase(dn, n)) d = true;
    TField* f = FieldByName(n);
    keys.push_back({f, d, true});
  }
  return keys;
}

int TDataSet::CompareRecords(const TRecord& a, const TRecord& b, const std::vector<TSortKey>& keys) const {
  for (const auto& k : keys) {
    int c = VarCompareValue(SlotValue(a, k.Field->FSlot), SlotValue(b, k.Field->FSlot), k.CaseInsensitive);
    // The sign is turned for a descending key, so a negative answer always means "earlier in the
    // view".
    if (c) return k.Descending ? -c : c;
  }
  return 0;
}

// Compares as many leading key fields as there are key values, so a short key equals every row
// that shares its start. With partial, the last text value counts as a prefix: the key "Sm" equals
// "Smith".
int TDataSet::CompareKey(const TRecord& r, const std::vector<Variant>& key, const std::vector<TSortKey>& keys,
                         std::size_t count, bool partial) const {
  for (std::size_t i = 0; i < count && i < keys.size() && i < key.size(); ++i) {
    const Variant& v = SlotValue(r, keys[i].Field->FSlot);
    int c;
    if (partial && i + 1 == count && key[i].IsString() && !v.IsNull()) {
      String s = v.AsString();
      const String& p = key[i].RawString();
      if (dbtext::StartsWithNoCase(s, p)) c = 0;
      else c = dbtext::CompareNoCase(s, p) < 0 ? -1 : 1;
    } else {
      c = VarCompareValue(v, key[i], keys[i].CaseInsensitive);
    }
    if (c) return keys[i].Descending ? -c : c;
  }
  return 0;
}

bool TDataSet::RecordAccepted(TRecord& r) {
  // A record still being inserted has to stay in the view whatever the filter or range says, since
  // the cursor stands on it.
  if (r.Pending) return true;
  if (FMasterLink->Active() && !FMasterLink->Fields.empty()) {
    std::vector<TField*> details;
    auto idx = SplitFieldNames(FIndexFieldNames);
    auto masters = FMasterLink->Fields;
    for (std::size_t i = 0; i < masters.size(); ++i) {
      // The first master field pairs with the first index field, and so on; where the index has no
      // such field, the detail field with the master's name is used.
      TField* d = i < idx.size() ? FindField(idx[i]) : FindField(masters[i]->FieldName);
      if (!d) d = FindField(masters[i]->FieldName);
      if (!d) Error("Field '" + masters[i]->FieldName + "' not found");
      if (VarCompareValue(SlotValue(r, d->FSlot), masters[i]->AsVariant(), true) != 0) return false;
      // A null in the master matches no detail row, not even one that is null itself.
      if (masters[i]->IsNull()) return false;
    }
  }
  if (FRangeActive) {
    auto keys = SortKeys();
    if (CompareKey(r, FRangeStart, keys, FRangeStart.size()) < 0) return false;
    // The end is compared as a prefix, so a range ending at "B" still holds "Bob".
    if (CompareKey(r, FRangeEnd, keys, FRangeEnd.size(), true) > 0) return false;
  }
  const bool filtered = FFiltered && (FFilterExpr || OnFilterRecord.Assigned());
  // Cursor filters apply even when Filtered is off; the expression and OnFilterRecord need it on.
  // A row must pass each of them, and the first refusal skips the rest.
  if (filtered || !FCursorFilters.empty()) {
    TRecord* savedTemp = FTempRecord;
    TDataSetState savedState = FState;
    // Fields read the tested row during the filters, wherever the cursor stands.
    FTempRecord = &r;
    FState = dsFilter;
    bool accept = true;
    try {
      // A filter may drop itself while it runs: the list is walked by copy.
      if (!FCursorFilters.empty()) {
        const auto filters = FCursorFilters;
        for (const auto& f : filters)
          if (accept) accept = f.second(this);
      }
      if (accept && filtered && FFilterExpr) accept = FFilterExpr->Eval(FilterOptions);
      if (accept && filtered && OnFilterRecord.Assigned()) OnFilterRecord(this, accept);
    } catch (...) {
      FState = savedState;
      FTempRecord = savedTemp;
      throw;
    }
    FState = savedState;
    FTempRecord = savedTemp;
    return accept;
  }
  return true;
}

void TDataSet::RebuildView(bool keepPosition) {
  // A kept reading holds a view in its own order, which a new filter, range or index would make
  // stale. ReloadRecords raises the flag because it manages the kept reading itself.
  if (!FReloading) ForgetReadings();
  // The record's index is remembered instead of its position, as sorting may move it.
  int curId = keepPosition && FCur >= 0 && FCur < static_cast<int>(FView.size()) ? FView[static_cast<std::size_t>(FCur)] : -1;
  int oldCur = FCur;
  FView.clear();
  FView.reserve(FRecords.size());
  for (std::size_t i = 0; i < FRecords.size(); ++i) {
    TRecord* r = FRecords[i].get();
    if (r && !r->Deleted && RecordAccepted(*r)) FView.push_back(static_cast<int>(i));
  }
  auto keys = SortKeys();
  if (!keys.empty()) {
    // Records with equal keys keep the order in which they were read.
    std::stable_sort(FView.begin(), FView.end(), [&](int a, int b) {
      return CompareRecords(*FRecords[static_cast<std::size_t>(a)], *FRecords[static_cast<std::size_t>(b)], keys) < 0;
    });
  }
  FCur = -1;
  if (curId >= 0) {
    auto it = std::find(FView.begin(), FView.end(), curId);
    if (it != FView.end()) FCur = static_cast<int>(it - FView.begin());
  }
  // When the current record fell out of the view, the cursor stays at its old position as far as
  // possible: from 7 in a view now 5 rows long it goes to 4.
  if (FCur < 0 && !FView.empty()) FCur = keepPosition ? std::clamp(oldCur, 0, static_cast<int>(FView.size()) - 1) : 0;
  // For a view with rows, the flags are the caller's to set.
  if (FView.empty()) FBof = FEof = true;
}

// --- navigation ------------------------------------------------------------

bool TDataSet::IsEmpty() const { return FView.empty(); }
int TDataSet::RecordCount() const {
  CheckActive();
  return static_cast<int>(FView.size());
}
// Counts from 1; a closed or empty dataset answers -1.
int TDataSet::RecNo() const {
  if (FState == dsInactive || FView.empty()) return -1;
  return FCur + 1;
}

void TDataSet::SetRecNo(int Value) {
  CheckBrowseMode();
  if (FView.empty()) return;
  // Values out of range go to the nearest end: 0 means the first record and 99 in a view of 10 the
  // last.
  int target = std::clamp(Value - 1, 0, static_cast<int>(FView.size()) - 1);
  if (target == FCur) return;
  DoBeforeScroll();
  FCur = target;
  FBof = FEof = false;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::DoBeforeScroll() { BeforeScroll(this); }
void TDataSet::DoAfterScroll() { AfterScroll(this); }

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  // Sources hear of the move only if the cursor changed place. Callers that have just rebuilt the
  // view, which already puts it on row 0, therefore send deDataSetChange themselves.
  bool moved = FCur != 0;
  FCur = FView.empty() ? -1 : 0;
  FBof = true;
  FEof = FView.empty();
  if (moved) DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  int target = static_cast<int>(FView.size()) - 1;
  bool moved = FCur != target;
  FCur = target;
  FEof = true;
  FBof = FView.empty();
  if (moved) DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

// Answers the rows really moved. From row 8 of 10 (counted from 0), a distance of 5 stops at 9,
// sets FEof and answers 1.
int TDataSet::MoveBy(int Distance) {
  CheckBrowseMode();
  int result = 0;
  if (Distance == 0 || FView.empty()) {
    if (FView.empty() && Distance != 0) {
      FBof = Distance < 0 || FBof;
      FEof = Distance > 0 || FEof;
    }
    return 0;
  }
  // Already at that end: no event runs.
  if ((Distance > 0 && FEof) || (Distance < 0 && FBof)) return 0;
  DoBeforeScroll();
  FBof = FEof = false;
  int target = FCur + Distance;
  int last = static_cast<int>(FView.size()) - 1;
  // Landing on the last row does not set FEof, only trying to pass it does, so a loop with Next
  // visits that row before it stops.
  if (target > last) {
    target = last;
    FEof = true;
  } else if (target < 0) {
    target = 0;
    FBof = true;
  }
  result = target - FCur;
  FCur = target;
  if (result != 0) DataEvent(deDataSetScroll, result);
  DoAfterScroll();
  return result;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

bool TDataSet::FindFirst() {
  First();
  return !IsEmpty();
}
bool TDataSet::FindLast() {
  Last();
  return !IsEmpty();
}
bool TDataSet::FindNext() {
  Next();
  return !FEof;
}
bool TDataSet::FindPrior() {
  Prior();
  return !FBof;
}

void TDataSet::MoveTo(int viewIndex, bool notify) {
  if (FView.empty()) return;
  viewIndex = std::clamp(viewIndex, 0, static_cast<int>(FView.size()) - 1);
  if (notify) DoBeforeScroll();
  int distance = viewIndex - FCur;
  FCur = viewIndex;
  // Both flags are cleared even on the first or last row, because the record was reached by a
  // jump.
  FBof = FEof = false;
  if (notify) {
    if (distance != 0) DataEvent(deDataSetScroll, distance);
    DoAfterScroll();
  }
}

void TDataSet::SetCur(int viewIndex) { MoveTo(viewIndex, true); }

void TDataSet::Refresh() {
  CheckBrowseMode();
  BeforeRefresh(this);
  InternalRefresh();
  DataEvent(deDataSetChange, 0);
  AfterRefresh(this);
}

// Here the view is rebuilt from the records in memory; nothing is read again.
void TDataSet::InternalRefresh() { RebuildView(true); }

// One earlier reading, held so that it can be shown again without being read. Arena stands before
// Records, so on destruction the records go before the blocks they live in.
struct TDataSet::TKeptReading {
  String Key;
  TRecordArena Arena;
  std::vector<std::unique_ptr<TRecord, TRecordEnd>> Records;
  std::vector<int> View;
  int NextId = 0;
};

void TDataSet::SwapReading(TKeptReading& Kept) {
  // The records' values keep allocating from FArena, the object: whichever
  // blocks it holds are theirs while they are the dataset's records.
  FTempRecord = nullptr;
  FRecords.swap(Kept.Records);
  FView.swap(Kept.View);
  std::swap(FNextId, Kept.NextId);
  FArena.Swap(Kept.Arena);
  FReadingKey.swap(Kept.Key);
}

void TDataSet::ForgetReadings() {
  // With the key gone, the present rows are not kept at the next reload either.
  FReadingKey.clear();
  if (!FKeptReading) return;
  // The records go before the blocks they live in.
  FKeptReading->Records.clear();
  FKeptReading.reset();
}

// Keeps the present reading and the one before it. Going from reading A to B and back to A swaps
// A's rows in again; a third reading C pushes out the older of the two. An empty key means the
// reading cannot be kept.
void TDataSet::ReloadRecords() {
  int cur = FCur;
  // Filters, calculations, ranges and masters may depend on more than the
  // rows read: such readings are not kept.
  const String key =
      FFiltered || !FCursorFilters.empty() || FCalcSlots > 0 || FMasterSource || FRangeActive ? String() : ReadingKey();
  if (!key.empty() && FKeptReading && FKeptReading->Key == key) {
    // The rows of the reading before last, unchanged since: they come back
    // in the order they were shown, and the present ones are kept instead.
    SwapReading(*FKeptReading);
    // After the swap this is the key of the rows just put aside; it is empty when they were edited
    // or had none, and then they are not worth holding.
    if (FKeptReading->Key.empty()) {
      FKeptReading->Records.clear();
      FKeptReading.reset();
    }
    FCur = FView.empty() ? -1 : std::clamp(cur, 0, static_cast<int>(FView.size()) - 1);
  } else {
    if (!key.empty() && !FReadingKey.empty()) {
      if (!FKeptReading) FKeptReading = std::make_unique<TKeptReading>();
      // The present rows move into the kept place, and what was kept comes out into FRecords,
      // where the next step clears it and reuses its blocks.
      SwapReading(*FKeptReading);
    }
    // (What is held now, the present reading or the one kept before, goes.)
    ClearRecords();
    FReadingKey.clear();
    FTempRecord = nullptr;
    InternalOpen();
    if (FCalcSlots > 0)
      for (auto& r : FRecords)
        if (r) CalculateFields(*r);
    // ClearRecords has lost the position; RebuildView clamps this one to the new rows.
    FCur = cur;
    // The destructor lowers the flag even when a filter or sort key throws.
    struct TReloading {
      bool& Flag;
      ~TReloading() { Flag = false; }
    } reloading{FReloading = true};
    RebuildView(true);
    FReadingKey = key;
  }
  FBof = FCur <= 0;
  FEof = FView.empty();
}

void TDataSet::Resync(TResyncModes) {
  if (!Active()) return;
  DataEvent(deDataSetChange, 0);
}

// --- editing ---------------------------------------------------------------

void TDataSet::SetState(TDataSetState Value) {
  if (FState == Value) return;
  // Records edited or added are no longer those of a reading.
  if (Value == dsEdit || Value == dsInsert) FReadingKey.clear();
  FState = Value;
  // Each change of state starts unmodified, so entering dsEdit alone does not cause a post.
  FModified = false;
  DataEvent(deUpdateState, 0);
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) Error("Cannot modify a read-only dataset");
}

// Called before nearly every move or change, it ends a pending edit: a modified record is posted,
// an untouched one cancelled. An exception from Post reaches the caller and stops the operation it
// was about to do.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  // Detail datasets hear this through their master link and finish their own edits first.
  DataEvent(deCheckBrowseMode, 0);
  switch (FState) {
    case dsEdit:
    case dsInsert:
      // The controls hand over their typed text here, which may set FModified, so the test has to
      // follow.
      UpdateRecord();
      if (FModified) Post();
      else Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

void TDataSet::UpdateRecord() {
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey) Error("Dataset not in edit or insert mode");
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::Edit() {
  if (FState == dsEdit || FState == dsInsert) return;
  // There is no record to edit in an empty view, so a new one is started.
  if (FView.empty()) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  BeforeEdit(this);
  // The copy must carry plain values: a buffer still packed would go on reading the old bytes
  // after an assignment.
  Materialize(*CurrentRecord());
  FEditBuffer = *CurrentRecord();
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  AfterEdit(this);
}

void TDataSet::DoOnNewRecord() { OnNewRecord(this); }

void TDataSet::Insert() {
  CheckBrowseMode();
  CheckCanModify();
  BeforeInsert(this);
  DoBeforeScroll();
  TRecord& r = AddRecord();
  // The mark keeps the row in the view during a rebuild and tells Cancel that it may be removed.
  r.Pending = true;
  // The new row takes the cursor's place and pushes the current one down; an empty view starts at
  // 0.
  int pos = FCur < 0 ? 0 : FCur;
  FView.insert(FView.begin() + pos, r.Id);
  FCur = pos;
  NewEditBuffer(r);
  FBof = FEof = false;
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    Cancel();
    throw;
  }
  // Defaults set in OnNewRecord do not count as a change, so CheckBrowseMode cancels a new record
  // nobody typed into.
  FModified = false;
  DataEvent(deDataSetChange, 0);
  AfterInsert(this);
  DoAfterScroll();
}

void TDataSet::Append() {
  CheckBrowseMode();
  CheckCanModify();
  BeforeInsert(this);
  DoBeforeScroll();
  TRecord& r = AddRecord();
  r.Pending = true;
  FView.push_back(r.Id);
  FCur = static_cast<int>(FView.size()) - 1;
  NewEditBuffer(r);
  FBof = false;
  FEof = true;
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    // A failing handler must not leave the half-made row behind; Cancel takes it out again.
    Cancel();
    throw;
  }
  FModified = false;
  DataEvent(deDataSetChange, 0);
  AfterInsert(this);
  DoAfterScroll();
}

// The base class stores nothing outside memory; a derived dataset writes the change to its
// database here, and throws to refuse it.
void TDataSet::InternalPost(TRecord&, const TRecord*, bool) {}
void TDataSet::InternalDelete(const TRecord&) {}

// Repeats the action until it succeeds or the handler gives up. Without a handler the answer stays
// daFail and the exception goes on; exceptions other than EDatabaseError pass straight through.
void TDataSet::DoPostAttempt(const std::function<void()>& action, TDataSetErrorEvent& handler) {
  for (;;) {
    try {
      action();
      return;
    } catch (EDatabaseError& e) {
      TDataAction act = daFail;
      if (handler.Assigned()) handler(this, &e, act);
      if (act == daFail) throw;
      if (act == daAbort) Abort();
    }
  }
}

void TDataSet::Post() {
  UpdateRecord();
  // Posting a key only returns to browsing; the key buffer stays for GotoKey, GotoNearest or
  // ApplyRange.
  if (FState == dsSetKey) {
    DataEvent(deCheckBrowseMode, 0);
    SetState(dsBrowse);
    DataEvent(deDataSetChange, 0);
    return;
  }
  if (FState != dsEdit && FState != dsInsert) Error("Dataset not in edit or insert mode");
  DoBeforePost();
  for (TField* f : *FFields) {
    // Read-only fields are exempt, since the user could not fill them. The field gets the focus
    // before the error is raised.
    if (f->Required && !f->ReadOnly && f->FieldKind == fkData && f->IsNull()) {
      f->FocusControl();
      Error("Field '" + f->DisplayName() + "' must have a value");
    }
  }
  bool inserting = FState == dsInsert;
  TRecord* target = CurrentRecord();
  if (!target) Error("Cannot perform this operation on an empty dataset");
  // The row's values are replaced below, and leftover packed bytes would hide them.
  Materialize(*target);
  // The edit buffer is written as it stands; a retry after OnPostError
  // writes it again with whatever the handler changed in it.
  auto post = [&] { InternalPost(FEditBuffer, inserting ? nullptr : target, inserting); };
  DoPostAttempt(std::ref(post), OnPostError);
  // Memory is changed only after the write succeeded; if it throws, the dataset is still in edit
  // with the buffer whole. The row keeps its place here, as Post itself neither sorts nor filters
  // again.
  target->Values = std::move(FEditBuffer.Values);
  target->Pending = false;
  if (target->Values.size() < static_cast<std::size_t>(FDataSlots + FCalcSlots))
    target->Values.resize(static_cast<std::size_t>(FDataSlots + FCalcSlots));
  CalculateFields(*target);
  ClearEditBuffer();
  SetState(dsBrowse);
  DataEvent(deDataSetChange, 0);
  AfterPost(this);
}

void TDataSet::NewEditBuffer(const TRecord& Fresh) {
  // The record was just added: its values are all unassigned, as the
  // buffer's become without giving up their room.
  ClearEditBuffer();
  FEditBuffer.Values.resize(Fresh.Values.size());
  FEditBuffer.Id = Fresh.Id;
  FEditBuffer.Pending = Fresh.Pending;
}

void TDataSet::ClearEditBuffer() {
  // As an empty record, keeping the room of its values for the next edit.
  FEditBuffer.DropUnpacked();
  FEditBuffer.Values.clear();
  FEditBuffer.Packed = nullptr;
  FEditBuffer.Id = 0;
  FEditBuffer.Pending = false;
  FEditBuffer.Deleted = false;
}

void TDataSet::Cancel() {
  if (FState == dsSetKey) {
    SetState(dsBrowse);
    return;
  }
  if (FState != dsEdit && FState != dsInsert) return;
  BeforeCancel(this);
  // A new row leaves the view altogether, while an edited one needs nothing undone, because the
  // edit lived in the buffer.
  if (FState == dsInsert) {
    TRecord* r = CurrentRecord();
    if (r && r->Pending) {
      if (FTempRecord == r) FTempRecord = nullptr;
      FView.erase(FView.begin() + FCur);
      // The entry becomes null instead of being erased, so the other Ids still match their index.
      FRecords[static_cast<std::size_t>(r->Id)].reset();
      if (FCur >= static_cast<int>(FView.size())) FCur = static_cast<int>(FView.size()) - 1;
    }
    if (FView.empty()) FBof = FEof = true;
  }
  FEditBuffer = TRecord();
  SetState(dsBrowse);
  DataEvent(deDataSetChange, 0);
  AfterCancel(this);
}

void TDataSet::Delete() {
  CheckActive();
  if (FState == dsInsert) {
    // A record not posted yet is unknown to the database, so dropping it is enough.
    Cancel();
    return;
  }
  if (FView.empty()) Error("Cannot perform this operation on an empty dataset");
  // Details finish their edits, but this dataset's own edit is not posted: its record is about to
  // go.
  DataEvent(deCheckBrowseMode, 0);
  BeforeDelete(this);
  // The rows will no longer be those that the reading gave, so they must not be kept under its
  // key.
  FReadingKey.clear();
  DoBeforeScroll();
  TRecord* r = CurrentRecord();
  Materialize(*r);
  // The row is removed from memory after this succeeds; an exception leaves it in the view.
  DoPostAttempt([&] { InternalDelete(*r); }, OnDeleteError);
  r->Deleted = true;
  if (FTempRecord == r) FTempRecord = nullptr;
  FView.erase(FView.begin() + FCur);
  FRecords[static_cast<std::size_t>(r->Id)].reset();
  if (FCur >= static_cast<int>(FView.size())) {
    FCur = static_cast<int>(FView.size()) - 1;
    // Deleting the last row sets FEof, so a loop that deletes until the end stops.
    if (!FView.empty()) FEof = true;
  }
  if (FView.empty()) FBof = FEof = true;
  FEditBuffer = TRecord();
  if (FState != dsBrowse) SetState(dsBrowse);
  DataEvent(deDataSetChange, 0);
  AfterDelete(this);
  DoAfterScroll();
}

void TDataSet::ClearFields() {
  if (FState != dsEdit && FState != dsInsert) Error("Dataset not in edit or insert mode");
  // The buffer is written directly, without OnValidate or an event for each field; one record
  // change follows for them all.
  for (TField* f : *FFields)
    if (f->FieldKind == fkData && !f->ReadOnly) FEditBuffer.Values[static_cast<std::size_t>(f->FSlot)] = Null();
  FModified = true;
  DataEvent(deRecordChange, 0);
}

void TDataSet::SetFields(std::initializer_list<Variant> Values) {
  int i = 0;
  for (const Variant& v : Values) {
    // Values go to the fields in their order. Surplus ones are ignored, and an unassigned one
    // skips its field, which keeps its default.
    if (i >= FFields->Count()) break;
    TField* f = FFields->Fields(i++);
    if (!v.IsEmpty()) f->SetAsVariant(v);
  }
}

void TDataSet::InsertRecord(std::initializer_list<Variant> Values) {
  Insert();
  SetFields(Values);
  Post();
}

void TDataSet::AppendRecord(std::initializer_list<Variant> Values) {
  Append();
  SetFields(Values);
  Post();
}

// --- bookmarks -------------------------------------------------------------

static TBookmark MakeBookmark(int id) {
  // A bookmark is the raw bytes of the record's Id. Ids start again at 0 when the records are
  // cleared, so it means nothing after that.
  TBookmark b(sizeof(int), '\0');
  std::memcpy(b.data(), &id, sizeof(int));
  return b;
}

static int BookmarkId(const TBookmark& b) {
  // A bookmark of another length, the empty one included, gives -1, which matches no record.
  if (b.size() != sizeof(int)) return -1;
  int id;
  std::memcpy(&id, b.data(), sizeof(int));
  return id;
}

TBookmark TDataSet::GetBookmark() const {
  // While a grid draws another row, the bookmark is that row's.
  const TRecord* r = FTempRecord ? FTempRecord : CurrentRecord();
  return r ? MakeBookmark(r->Id) : TBookmark();
}

bool TDataSet::BookmarkValid(const TBookmark& Bookmark) const {
  int id = BookmarkId(Bookmark);
  if (!Active() || id < 0 || id >= static_cast<int>(FRecords.size()) || !FRecords[static_cast<std::size_t>(id)])
    return false;
  // A record that exists but is filtered out cannot be gone to, so it does not count.
  return std::find(FView.begin(), FView.end(), id) != FView.end();
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
  CheckBrowseMode();
  int id = BookmarkId(Bookmark);
  auto it = std::find(FView.begin(), FView.end(), id);
  if (id < 0 || it == FView.end()) Error("Record not found");
  MoveTo(static_cast<int>(it - FView.begin()), true);
}

// Order is that of the view when both records are in it, else that of their Ids. Unusable
// bookmarks come first and equal each other.
int TDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const {
  int a = BookmarkId(Bookmark1), b = BookmarkId(Bookmark2);
  if (a < 0 || b < 0) return a < 0 && b < 0 ? 0 : (a < 0 ? -1 : 1);
  if (a == b) return 0;
  auto ia = std::find(FView.begin(), FView.end(), a), ib = std::find(FView.begin(), FView.end(), b);
  if (ia != FView.end() && ib != FView.end()) return ia < ib ? -1 : 1;
  return a < b ? -1 : 1;
}

// --- searching -------------------------------------------------------------

bool TDataSet::MatchKeys(TRecord& r, const std::vector<TField*>& fields, const Variant& values, TLocateOptions options) {
  bool ci = options.Contains(loCaseInsensitive), partial = options.Contains(loPartialKey);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // A single field takes a plain value or an array of one; several fields take their values by
    // position.
    const Variant& key = fields.size() == 1 && !values.IsArray() ? values : values[static_cast<int>(i)];
    TField* f = fields[i];
    bool keyNull = key.IsNull() || key.IsEmpty();
    if (r.Packed && &r != &FEditBuffer && key.IsString() && f->FSlot >= 0 && f->FSlot < FDataSlots) {
      // A text key against stored text is compared on the row's own bytes,
      // as SlotValue would give them, without making a value of each row.
      const TPlainValue plain = PlainSlot(r, f->FSlot);
      if (plain.Kind == TPlainValue::Text) {
        const String& k = key.RawString();
        if (partial ? !(ci ? dbtext::StartsWithNoCase(plain.Chars, k) : plain.Chars.substr(0, k.size()) == k)
                    : !(ci ? dbtext::EqualNoCase(plain.Chars, k) : plain.Chars == k))
          return false;
        continue;
      }
      if (plain.Kind == TPlainValue::Null) return false;
    }
    const Variant& v = SlotValue(r, f->FSlot);
    bool valueNull = v.IsNull() || v.IsEmpty();
    if (keyNull || valueNull) {
      // Null matches null and nothing else.
      if (keyNull != valueNull) return false;
      continue;
    }
    bool textual = key.IsString() || v.IsString();
    // If either side is text, both are compared as text. With loPartialKey and loCaseInsensitive
    // the key "sm" finds "Smith"; without the latter it does not.
    if (textual) {
      String sCopy, kCopy;
      const String& s = v.IsString() ? v.RawString() : (sCopy = v.AsString());
      const String& k = key.IsString() ? key.RawString() : (kCopy = key.AsString());
      if (partial) {
        if (!(ci ? dbtext::StartsWithNoCase(s, k) : s.compare(0, k.size(), k) == 0)) return false;
      } else if (!(ci ? dbtext::EqualNoCase(s, k) : s == k)) {
        // A text key against a number field compares by value ("12" = 12.0).
        double x, y;
        if (!(dbtext::ParseNumber(s, x) && dbtext::ParseNumber(k, y) && !v.IsString() && x == y)) return false;
      }
    } else if (VarCompareValue(v, key) != 0) {
      return false;
    }
  }
  return true;
}

// Tries the rows in view order and answers the view index of the first match, or -1. Filtered-out
// records are not found.
int TDataSet::FindRecordByKeys(const std::vector<TField*>& fields, const Variant& values, TLocateOptions options) {
  if (fields.size() > 1 && (!values.IsArray() || values.ArrayCount() < static_cast<int>(fields.size())))
    Error("Invalid variant type: the key needs one value per field");
  for (int i = 0; i < static_cast<int>(FView.size()); ++i) {
    TRecord* r = RecordAt(i);
    // The row being edited is matched by what has been typed, not by what is stored.
    if (i == FCur && (FState == dsEdit || FState == dsInsert)) r = &FEditBuffer;
    if (MatchKeys(*r, fields, values, options)) return i;
  }
  return -1;
}

bool TDataSet::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
  CheckBrowseMode();
  std::vector<TField*> fields;
  GetFieldList(fields, KeyFields);
  int i = FindRecordByKeys(fields, KeyValues, Options);
  if (i < 0) return false;
  MoveTo(i, true);
  return true;
}

// Unlike Locate, this neither moves the cursor nor ends an edit: the result fields read the found
// row as a temporary record. One result field gives its value, several an array, no match null.
Variant TDataSet::Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) {
  if (!Active()) return Null();
  std::vector<TField*> fields, results;
  GetFieldList(fields, KeyFields);
  GetFieldList(results, ResultFields);
  int i = FindRecordByKeys(fields, KeyValues, TLocateOptions());
  if (i < 0) return Null();
  TRecord* saved = FTempRecord;
  FTempRecord = RecordAt(i);
  std::vector<Variant> out;
  for (TField* f : results) out.push_back(f->AsVariant());
  FTempRecord = saved;
  return out.size() == 1 ? out[0] : VarArrayOf(out);
}

// --- controls --------------------------------------------------------------

// Links hear deDisabledStateChange when controls go off (Info 0) and come
// back (Info 1), even though other events are held back meanwhile.
void TDataSet::DisableControls() {
  // Only the outermost call notes the state; nested ones just count, and as many EnableControls
  // must follow.
  if (FDisableCount == 0) {
    FDisabledState = FState;
    FEnableEvent = deDataSetChange;
  }
  ++FDisableCount;
  if (FDisableCount == 1) NotifySources(deDisabledStateChange, 0);
}

void TDataSet::EnableControls() {
  if (FDisableCount == 0) return;
  if (--FDisableCount == 0) {
    NotifySources(deDisabledStateChange, 1);
    // If the state is the same again, as after a close and a reopening, FEnableEvent has become
    // deLayoutChange, which makes field links look up their fields anew.
    if (FDisabledState != FState) DataEvent(deUpdateState, 0);
    if (FDisabledState != dsInactive && FState != dsInactive) DataEvent(FEnableEvent, 0);
  }
}

void TDataSet::RegisterDataSource(TDataSource* Source, bool Add) {
  auto it = std::find(FDataSources.begin(), FDataSources.end(), Source);
  if (Add && it == FDataSources.end()) FDataSources.push_back(Source);
  if (!Add && it != FDataSources.end()) FDataSources.erase(it);
}

void TDataSet::DataEvent(TDataEvent Event, std::intptr_t Info) {
  // Events held back are not queued; one FEnableEvent stands for them when the controls come back.
  if (FDisableCount > 0) {
    if (Event == deLayoutChange || Event == deFieldListChange || (Event == deUpdateState && FState == dsInactive))
      FEnableEvent = deLayoutChange;
    return;
  }
  NotifySources(Event, Info);
}

void TDataSet::NotifySources(TDataEvent Event, std::intptr_t Info) {
  if (FDataSources.empty()) return;
  // A handler may attach or detach sources, so the list is copied.
  for (TDataSource* s : std::vector<TDataSource*>(FDataSources)) s->DataEvent(Event, Info);
}

// --- fields ----------------------------------------------------------------

TField* TDataSet::FieldByName(const String& FieldName) const { return FFields->FieldByName(FieldName); }

// Names are appended without clearing the list, and an unknown one raises through FieldByName.
void TDataSet::GetFieldList(std::vector<TField*>& List, const String& FieldNames) const {
  for (const String& n : SplitFieldNames(FieldNames)) List.push_back(FieldByName(n));
}

void TDataSet::GetFieldList(TList* List, const String& FieldNames) const {
  for (const String& n : SplitFieldNames(FieldNames)) List->Add(FieldByName(n));
}

void TDataSet::GetFieldNames(TStrings* List) const {
  List->Clear();
  if (FFields->Count() > 0) {
    for (TField* f : *FFields) List->Add(f->FieldName);
  } else {
    // A dataset without fields is asked for its definitions, so names can be listed before it is
    // opened.
    const_cast<TDataSet*>(this)->FFieldDefs->Update();
    for (int i = 0; i < FFieldDefs->Count(); ++i) List->Add(FFieldDefs->Items(i)->Name);
  }
}

Variant TDataSet::FieldValues(const String& FieldNames) {
  std::vector<TField*> fields;
  GetFieldList(fields, FieldNames);
  if (fields.size() == 1) return fields[0]->AsVariant();
  std::vector<Variant> out;
  for (TField* f : fields) out.push_back(f->AsVariant());
  return VarArrayOf(out);
}

void TDataSet::SetFieldValues(const String& FieldNames, const Variant& Value) {
  std::vector<TField*> fields;
  GetFieldList(fields, FieldNames);
  if (fields.size() == 1) {
    fields[0]->SetAsVariant(Value);
    return;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i]->SetAsVariant(Value[static_cast<int>(i)]);
}

// --- filters ---------------------------------------------------------------

void TDataSet::SetFilter(const String& Value) {
  if (Value == Filter) return;
  Filter = Value;
  if (!Active()) return;
  // A pending edit is posted while the old filter still holds.
  CheckBrowseMode();
  FFilterExpr.reset();
  if (!Filter.empty()) FFilterExpr = std::make_unique<TFilterExpr>(Filter, this);
  if (FFiltered) {
    RebuildView(false);
    First();
    // RebuildView has already put the cursor on row 0, so First sees no move and the sources must
    // be told here.
    DataEvent(deDataSetChange, 0);
  }
}

void TDataSet::SetFiltered(bool Value) {
  if (Value == FFiltered) return;
  if (Active()) CheckBrowseMode();
  FFiltered = Value;
  if (!Active()) return;
  if (Value && !Filter.empty() && !FFilterExpr) FFilterExpr = std::make_unique<TFilterExpr>(Filter, this);
  RebuildView(false);
  First();
  DataEvent(deDataSetChange, 0);
}

// The filter takes effect at the next rebuild, so the caller follows with RefilterRecords. Handles
// count up and are not given out twice.
int TDataSet::AddCursorFilter(TCursorFilter Callback) {
  const int handle = FNextCursorFilter++;
  FCursorFilters.emplace_back(handle, std::move(Callback));
  return handle;
}

void TDataSet::DropCursorFilter(int Handle) {
  std::erase_if(FCursorFilters, [Handle](const auto& f) { return f.first == Handle; });
}

void TDataSet::RefilterRecords() {
  if (!Active()) return;
  CheckBrowseMode();
  // The cursor stays on its record if that still passes, otherwise near its old position.
  RebuildView(true);
  FBof = FCur <= 0;
  FEof = FView.empty();
  DataEvent(deDataSetChange, 0);
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
  FilterOptions = Value;
  if (Active() && FFiltered) {
    CheckBrowseMode();
    RebuildView(false);
    First();
    DataEvent(deDataSetChange, 0);
  }
}

// --- indexes, keys and ranges ------------------------------------------------

void TDataSet::SetIndexFieldNames(const String& Value) {
  if (Value == FIndexFieldNames) return;
  if (Active()) CheckBrowseMode();
  FIndexFieldNames = Value;
  // The two ways to name an index exclude each other: setting one clears the other.
  if (!Value.empty()) FIndexName.clear();
  if (Active()) {
    SortKeys();  // raises for an unknown field
    RebuildView(true);
    DataEvent(deDataSetChange, 0);
  }
}

void TDataSet::SetIndexName(const String& Value) {
  if (Value == FIndexName) return;
  if (Active()) CheckBrowseMode();
  FIndexName = Value;
  if (!Value.empty()) FIndexFieldNames.clear();
  if (Active()) {
    if (!Value.empty()) FIndexDefs->Find(Value);
    RebuildView(true);
    DataEvent(deDataSetChange, 0);
  }
}

int TDataSet::IndexFieldCount() const { return Active() ? static_cast<int>(SortKeys().size()) : 0; }

TField* TDataSet::IndexFields(int Index) const {
  auto keys = SortKeys();
  if (Index < 0 || Index >= static_cast<int>(keys.size())) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return keys[static_cast<std::size_t>(Index)].Field;
}

// Field assignments in dsSetKey go to FKeyBuffers[FKeyIndex]: 0 is the search key, 1 the start of
// a range, 2 its end. SetKey starts with an empty key, EditKey keeps the earlier values.
void TDataSet::SetKey() {
  CheckBrowseMode();
  FKeyIndex = 0;
  FKeyBuffers[0] = std::make_unique<TRecord>();
  FKeyBuffers[0]->Values.resize(static_cast<std::size_t>(FDataSlots + FCalcSlots));
  SetState(dsSetKey);
  DataEvent(deDataSetChange, 0);
}

void TDataSet::EditKey() {
  CheckBrowseMode();
  FKeyIndex = 0;
  if (!FKeyBuffers[0]) {
    FKeyBuffers[0] = std::make_unique<TRecord>();
    FKeyBuffers[0]->Values.resize(static_cast<std::size_t>(FDataSlots + FCalcSlots));
  }
  SetState(dsSetKey);
}

// Stops at the first key field without a value. With an index on City and Name and only City
// given, the key is one value long and Name plays no part; a null that was assigned does count.
std::vector<Variant> TDataSet::KeyOfRecord(const TRecord& r, const std::vector<TSortKey>& keys) const {
  std::vector<Variant> out;
  for (const auto& k : keys) {
    const Variant& v = SlotValue(r, k.Field->FSlot);
    if (v.IsEmpty()) break;
    out.push_back(v);
  }
  return out;
}

bool TDataSet::GotoKey() {
  // Post fetches what the controls hold and returns to browsing, which the move needs.
  if (FState == dsSetKey) Post();
  auto keys = SortKeys();
  if (keys.empty()) Error("No index currently active");
  if (!FKeyBuffers[0]) return false;
  auto key = KeyOfRecord(*FKeyBuffers[0], keys);
  for (int i = 0; i < static_cast<int>(FView.size()); ++i) {
    // A key without values equals any row, so the first one is taken.
    if (CompareKey(*RecordAt(i), key, keys, key.size()) == 0) {
      MoveTo(i, true);
      return true;
    }
  }
  return false;
}

void TDataSet::GotoNearest() {
  if (FState == dsSetKey) Post();
  auto keys = SortKeys();
  if (keys.empty()) Error("No index currently active");
  if (!FKeyBuffers[0]) return;
  auto key = KeyOfRecord(*FKeyBuffers[0], keys);
  // Takes the first row not before the key, else the last. With 10, 20 and 30 in the view, 15 goes
  // to 20 and 40 to 30.
  int found = static_cast<int>(FView.size()) - 1;
  for (int i = 0; i < static_cast<int>(FView.size()); ++i) {
    if (CompareKey(*RecordAt(i), key, keys, key.size()) >= 0) {
      found = i;
      break;
    }
  }
  if (found >= 0) MoveTo(found, true);
}

bool TDataSet::FindKey(std::initializer_list<Variant> KeyValues) {
  CheckBrowseMode();
  // From here on, SetAsVariant on a key field fills the key buffer, not a record. Values beyond
  // the index's fields are ignored.
  SetKey();
  auto keys = SortKeys();
  std::size_t i = 0;
  for (const Variant& v : KeyValues) {
    if (i >= keys.size()) break;
    keys[i++].Field->SetAsVariant(v);
  }
  return GotoKey();
}

void TDataSet::FindNearest(std::initializer_list<Variant> KeyValues) {
  CheckBrowseMode();
  SetKey();
  auto keys = SortKeys();
  std::size_t i = 0;
  for (const Variant& v : KeyValues) {
    if (i >= keys.size()) break;
    keys[i++].Field->SetAsVariant(v);
  }
  GotoNearest();
}

void TDataSet::SetRangeStart() {
  CheckBrowseMode();
  FKeyIndex = 1;
  FKeyBuffers[1] = std::make_unique<TRecord>();
  FKeyBuffers[1]->Values.resize(static_cast<std::size_t>(FDataSlots + FCalcSlots));
  SetState(dsSetKey);
}

void TDataSet::SetRangeEnd() {
  CheckBrowseMode();
  FKeyIndex = 2;
  FKeyBuffers[2] = std::make_unique<TRecord>();
  FKeyBuffers[2]->Values.resize(static_cast<std::size_t>(FDataSlots + FCalcSlots));
  SetState(dsSetKey);
}

void TDataSet::EditRangeStart() {
  CheckBrowseMode();
  FKeyIndex = 1;
  // Without an earlier start there is nothing to edit, so a fresh one is begun.
  if (!FKeyBuffers[1]) return SetRangeStart();
  SetState(dsSetKey);
}

void TDataSet::EditRangeEnd() {
  CheckBrowseMode();
  FKeyIndex = 2;
  if (!FKeyBuffers[2]) return SetRangeEnd();
  SetState(dsSetKey);
}

void TDataSet::ApplyRange() {
  CheckBrowseMode();
  auto keys = SortKeys();
  if (keys.empty()) Error("No index currently active");
  // An end that was not set becomes an empty key, which equals every row and leaves that side
  // open.
  FRangeStart = FKeyBuffers[1] ? KeyOfRecord(*FKeyBuffers[1], keys) : std::vector<Variant>();
  FRangeEnd = FKeyBuffers[2] ? KeyOfRecord(*FKeyBuffers[2], keys) : std::vector<Variant>();
  FRangeActive = true;
  RebuildView(false);
  First();
  DataEvent(deDataSetChange, 0);
}

void TDataSet::CancelRange() {
  CheckBrowseMode();
  if (!FRangeActive) return;
  FRangeActive = false;
  RebuildView(false);
  First();
  DataEvent(deDataSetChange, 0);
}

// Values go straight into the slots of the key buffers, so the dataset stays in dsBrowse and the
// fields see no assignment. Each call replaces both ends of an earlier range.
void TDataSet::SetRange(std::initializer_list<Variant> StartValues, std::initializer_list<Variant> EndValues) {
  CheckBrowseMode();
  auto assign = [&](int which, std::initializer_list<Variant> values) {
    FKeyIndex = which;
    FKeyBuffers[which] = std::make_unique<TRecord>();
    FKeyBuffers[which]->Values.resize(static_cast<std::size_t>(FDataSlots + FCalcSlots));
    auto keys = SortKeys();
    std::size_t i = 0;
    for (const Variant& v : values) {
      if (i >= keys.size()) break;
      FKeyBuffers[which]->Values[static_cast<std::size_t>(keys[i++].Field->FSlot)] = v;
    }
  };
  assign(1, StartValues);
  assign(2, EndValues);
  ApplyRange();
}

void TDataSet::GotoCurrent(TDataSet* DataSet) {
  if (!DataSet || !DataSet->Active()) return;
  // Bookmarks are record numbers, so this fits two datasets that read the same rows in the same
  // order.
  GotoBookmark(DataSet->GetBookmark());
}

// --- master-detail -----------------------------------------------------------

void TDataSet::SetMasterSource(TDataSource* Value) {
  if (Value && Value->DataSet() == this) Error("Circular datalinks are not allowed");
  FMasterSource = Value;
  if (Value) Value->FreeNotification(this);
  // The names must be in place before the source is attached, since attaching an active one
  // collects the master fields at once.
  FMasterLink->FieldNames = FMasterFields;
  FMasterLink->SetDataSource(Value);
  MasterChanged();
}

void TDataSet::SetMasterFields(const String& Value) {
  FMasterFields = Value;
  FMasterLink->FieldNames = Value;
  // This makes an active link collect its fields by the new names; an inactive one does so when
  // the master opens.
  FMasterLink->DataEvent(deLayoutChange, 0);
  MasterChanged();
}

bool TDataSet::IsLinkedTo(TDataSource* DataSource) const {
  // Climbs from master to master; the test at the end of the loop stops a chain that comes back to
  // its start.
  for (const TDataSet* ds = this; ds; ds = ds->FMasterSource ? ds->FMasterSource->DataSet() : nullptr) {
    if (ds->FMasterSource == DataSource && DataSource) return true;
    if (ds->FMasterSource && ds->FMasterSource->DataSet() == this) break;
  }
  return false;
}

// The master moved or its linking fields changed: a pending edit is finished first, then the rows
// are chosen again and the cursor goes to the first. A closed or loading dataset picks its rows
// when it opens.
void TDataSet::MasterChanged() {
  if (!Active() || ComponentState().Contains(csLoading)) return;
  CheckBrowseMode();
  RebuildView(false);
  FCur = FView.empty() ? -1 : 0;
  FBof = true;
  FEof = FView.empty();
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

// --- blobs -------------------------------------------------------------------

namespace {
// A blob opened for writing writes its bytes back into the field when freed.
class TBlobWriteStream : public TMemoryStream {
 public:
  explicit TBlobWriteStream(TField* field) : Field(field) {}
  ~TBlobWriteStream() override {
    // A destructor must not throw, so an error from the field ends here. The field has to outlive
    // the stream.
    try {
      String data(static_cast<const char*>(Memory()), static_cast<std::size_t>(Size()));
      Field->SetAsString(data);
    } catch (...) {
    }
  }
  TField* Field;
};
}  // namespace

// The caller owns the stream. For reading it holds a copy of the value; bmReadWrite starts with
// the present bytes at position 0, and bmWrite starts empty. The field changes when the stream is
// deleted, so the dataset must still be in edit then.
TStream* TDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  if (Mode == bmRead) {
    return new TStringStream(Field->AsString());
  }
  auto* s = new TBlobWriteStream(Field);
  if (Mode == bmReadWrite) {
    String data = Field->AsString();
    if (!data.empty()) s->WriteBuffer(data.data(), static_cast<int>(data.size()));
    s->SetPosition(0);
  }
  return s;
}
