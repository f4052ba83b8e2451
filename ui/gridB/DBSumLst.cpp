// The aggregate engine.
#include "gridB/DBSumLst.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "classes/TypInfo.h"
#include "gridB/SupportEh.h"
#include "rtl/SysUtils.h"

QUILLA_PUBLISHED(TDBSum,
  Property("FieldName", &Self::FieldName, &Self::SetFieldName),
  Property("GroupOperation", &Self::GroupOperation, &Self::SetGroupOperation).Default(goSum))
QUILLA_IMPLEMENT_CLASS(TDBSumCollection)
QUILLA_IMPLEMENT_CLASS(TDBSumListProducer)

QUILLA_IMPLEMENT_CLASS(TSumListHookEh)

namespace {

constexpr std::int64_t One = 10000;
// Values of at most this many ten-thousandths (about 4e24 units) are held
// exactly: 2^31 of them still fit the 128-bit total.
constexpr long double ExactReach = 0x1p95L;

// Adds X to a floating-point sum, carrying what the addition rounded off in
// Error, so that adding and later subtracting a huge value leaves the small
// ones as they were.
void AddCompensated(long double& Sum, long double& Error, long double X) {
  const long double t = Sum + X;
  if (std::fabs(Sum) >= std::fabs(X)) Error += (Sum - t) + X;
  else Error += (X - t) + Sum;
  Sum = t;
}

}  // namespace

TTenThousandthsEh AddTenThousandths(long double X, TTenThousandthsEh Base) {
  if (std::isnan(X)) X = 0;
  X = std::clamp(X, -ExactReach, ExactReach);
  // Base is whole: only X's fraction is rounded, against the total's parity.
  const long double whole = std::floor(X);
  const long double fraction = X - whole;
  TTenThousandthsEh total = Base + static_cast<TTenThousandthsEh>(whole);
  if (fraction > 0.5L || (fraction == 0.5L && (total & 1) != 0)) ++total;
  return total;
}

namespace {

// Base with the value V (units) added; the exact part rounds V together with it.
TSumTotalEh AddValue(TSumTotalEh Base, long double V) {
  if (std::isnan(V)) {
    ++Base.NaNs;
  } else if (std::isinf(V)) {
    ++(V > 0 ? Base.PosInf : Base.NegInf);
  } else if (std::fabs(V * One) <= ExactReach) {
    Base.Exact = AddTenThousandths(V * One, Base.Exact);
  } else {
    AddCompensated(Base.Far, Base.FarError, V);
    ++Base.FarCount;
  }
  return Base;
}

}  // namespace

TSumTotalEh TSumTotalEh::OfValue(long double Value) { return AddValue(TSumTotalEh(), Value); }

bool TSumTotalEh::InRange() const {
  return IsExact() && Exact >= std::numeric_limits<std::int64_t>::min() &&
         Exact <= std::numeric_limits<std::int64_t>::max();
}

long double TSumTotalEh::ToFloat() const {
  if (NaNs > 0 || (PosInf > 0 && NegInf > 0)) return std::numeric_limits<long double>::quiet_NaN();
  if (PosInf > 0) return std::numeric_limits<long double>::infinity();
  if (NegInf > 0) return -std::numeric_limits<long double>::infinity();
  return static_cast<long double>(Exact) / One + (Far + FarError);
}

Currency TSumTotalEh::ToCurrency() const {
  if (InRange()) return Currency::FromRaw(static_cast<std::int64_t>(Exact));
  const long double v = ToFloat();
  if (std::isnan(v)) return Currency();
  return Currency::FromRaw(v < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max());
}

TSumTotalEh& TSumTotalEh::operator+=(const TSumTotalEh& Other) {
  Exact += Other.Exact;
  AddCompensated(Far, FarError, Other.Far);
  FarError += Other.FarError;
  FarCount += Other.FarCount;
  PosInf += Other.PosInf;
  NegInf += Other.NegInf;
  NaNs += Other.NaNs;
  // With the last far value gone the floating-point part is exactly 0 again.
  if (FarCount == 0) Far = FarError = 0;
  return *this;
}

TSumTotalEh& TSumTotalEh::operator-=(const TSumTotalEh& Other) {
  TSumTotalEh negated = Other;
  negated.Exact = -Other.Exact;
  negated.Far = -Other.Far;
  negated.FarError = -Other.FarError;
  negated.FarCount = -Other.FarCount;
  negated.PosInf = -Other.PosInf;
  negated.NegInf = -Other.NegInf;
  negated.NaNs = -Other.NaNs;
  return *this += negated;
}

TSumTotalEh AddFieldTenThousandths(TField* Field, const TSumTotalEh& Base) {
  const TFieldType t = Field->DataType();
  TSumTotalEh total = Base;
  if (t == ftLargeint) {
    total.Exact += static_cast<TTenThousandthsEh>(Field->AsLargeInt()) * One;
    return total;
  }
  if (t == ftCurrency || t == ftBCD || t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc) {
    total.Exact += Field->AsCurrency().Val;
    return total;
  }
  return AddValue(total, static_cast<long double>(Field->AsFloat()));
}

TSumTotalEh AverageOfTotal(const TSumTotalEh& Base, long long Count) {
  if (Count == 0) return TSumTotalEh();
  if (Base.IsExact()) return AddTenThousandths(static_cast<long double>(Base.Exact) / static_cast<long double>(Count));
  return TSumTotalEh::OfValue(Base.ToFloat() / static_cast<long double>(Count));
}

namespace {

// A field value in ten-thousandths.
TSumTotalEh Scaled(TField* Field) { return AddFieldTenThousandths(Field, TSumTotalEh()); }

}  // namespace

// ---------------------------------------------------------------------------
// TDBSum and its collection.

TDBSum::TDBSum(TCollection* Collection) : TCollectionItem(Collection) {}

void TDBSum::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TDBSum*>(Source)) {
    FGroupOperation = s->FGroupOperation;
    FFieldName = s->FFieldName;
    OldValue = s->OldValue;
    FAggregateValue = s->FAggregateValue;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

void TDBSum::SetFieldName(const String& Value) {
  if (Value == FFieldName) return;
  FFieldName = Value;
  Changed(false);
}

void TDBSum::SetGroupOperation(TGroupOperation Value) {
  if (Value == FGroupOperation) return;
  FGroupOperation = Value;
  Changed(false);
}

TDBSumCollection::TDBSumCollection(TDBSumListProducer* Owner) : TCollection(classid(TDBSum)), FOwner(Owner) {}

TPersistent* TDBSumCollection::GetOwner() const { return FOwner; }

void TDBSumCollection::Update(TCollectionItem* /*Item*/) {
  if (FOwner) FOwner->RefreshSums();
}

TDBSum* TDBSumCollection::FindSum(TGroupOperation Operation, const String& FieldName) const {
  for (int i = 0; i < Count(); ++i) {
    TDBSum* s = Items(i);
    if (s->GroupOperation() == Operation && AnsiCompareText(s->FieldName(), FieldName) == 0) return s;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The producer.

static void ForgetMaker(TDBSumListProducer* Producer);

// Hears of the freeing of the dataset an engine watches.
class TSumListWatchEh : public TComponent {
  QUILLA_CLASS(TSumListWatchEh, TComponent)
 public:
  explicit TSumListWatchEh(TDBSumListProducer* Producer) : TComponent(nullptr), FProducer(Producer) {}
  TComponent* Watched = nullptr;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent || AComponent != Watched) return;
    Watched = nullptr;
    FProducer->DataSetFreed();
  }

 private:
  TDBSumListProducer* FProducer;
};

QUILLA_IMPLEMENT_CLASS(TSumListWatchEh)

TDBSumListProducer::TDBSumListProducer(TComponent* Owner)
    : FOwner(Owner),
      FWatch(std::make_unique<TSumListWatchEh>(this)),
      FSums(std::make_unique<TDBSumCollection>(this)),
      FBookmarkList(std::make_unique<TStringList>()) {}

TDBSumListProducer::~TDBSumListProducer() {
  StopSums(false);
  // Still hooked in (the owner was loading): the hook forwards from now on.
  if (FHook) FHook->Producer = nullptr;
  ForgetMaker(this);
  // Items tell the collection they changed while it is freed: not us any more.
  FSums->BeginUpdate();
}

bool TDBSumListProducer::OwnerLoading() const { return FOwner && FOwner->ComponentState().Contains(csLoading); }

bool TDBSumListProducer::OwnerDesigning() const {
  return FOwner && FOwner->ComponentState().Contains(csDesigning) && !DesignTimeCalc;
}

bool TDBSumListProducer::Virtual() const {
  return FDataSet && !FDataSet->IsSequenced() && FVirtualRecords && FActive;
}

void TDBSumListProducer::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TDBSumListProducer*>(Source)) {
    SetActive(s->Active());
    SetDataSet(s->DataSet());
    SetExternalRecalc(s->ExternalRecalc());
    FSums->Assign(s->Sums());
    SumListChanged = s->SumListChanged;
    SetVirtualRecords(s->VirtualRecords());
    OnAfterRecalcAll = s->OnAfterRecalcAll;
    OnRecalcAll = s->OnRecalcAll;
    return;
  }
  TPersistent::Assign(Source);
}

void TDBSumListProducer::SetDataSet(TDataSet* Value) {
  // The owner passes on the notification that the dataset is being freed:
  // nothing is written into it (its own parts may be gone already).
  if (Value && Value == FDataSet && Value->ComponentState().Contains(csDestroying)) {
    DataSetFreed();
    return;
  }
  if (Value == FDataSet) return;
  if (OwnerLoading() || OwnerDesigning()) {
    WatchDataSet(Value);
    return;
  }
  bool wasActive = FActive;
  StopSums(true);
  WatchDataSet(Value);
  if (wasActive) StartSums(true);
}

void TDBSumListProducer::WatchDataSet(TDataSet* Value) {
  FDataSet = Value;
  if (FWatch->Watched) FWatch->RemoveFreeNotification(FWatch->Watched);
  FWatch->Watched = Value;
  if (Value) FWatch->FreeNotification(Value);
}

// The dataset is being freed, its own parts perhaps gone already: its
// handlers are not written back (nothing will call them), only the master's
// chain is put right.
void TDBSumListProducer::DataSetFreed() {
  if (FEventsHooked) {
    if (FHook) Unhook(false);
    FEventsHooked = false;
    FBookmarkList->Clear();
  }
  WatchDataSet(nullptr);
}

void TDBSumListProducer::SetActive(bool Value) {
  if (Value == FActive) return;
  if (Value) StartSums(true);
  else StopSums(true);
}

void TDBSumListProducer::SetExternalRecalc(bool Value) {
  if (Value == FExternalRecalc) return;
  FExternalRecalc = Value;
  RecalculateAll();
}

void TDBSumListProducer::SetVirtualRecords(bool Value) {
  if (Value == FVirtualRecords) return;
  FVirtualRecords = Value;
  if (Value) RecalculateAll();
}

void TDBSumListProducer::AfterOwnerLoaded() {
  if (FDataSet && FActive) StartSums(true);
}

void TDBSumListProducer::StartSums(bool Recalculate) {
  FActive = true;
  if (OwnerLoading() || OwnerDesigning()) return;
  HookDataSetEvents();
  if (Recalculate) RecalculateAll();
}

void TDBSumListProducer::StopSums(bool Clear) {
  FActive = false;
  if (OwnerLoading() || OwnerDesigning()) return;
  RestoreDataSetEvents();
  if (Clear) ResetSums();
}

void TDBSumListProducer::RefreshSums() {
  if (FOwner && (FOwner->ComponentState().Contains(csLoading) || FOwner->ComponentState().Contains(csDestroying)))
    return;
  RecalculateAll();
}

void TDBSumListProducer::NotifySumListChanged() { SumListChanged(this); }

// ---------------------------------------------------------------------------
// The hooks the producers install on datasets.

namespace {

using SavedMember = TDataSetNotifyEvent TSumListSavedEventsEh::*;
constexpr SavedMember DataSetEvents[] = {
    &TSumListSavedEventsEh::AfterEdit,   &TSumListSavedEventsEh::AfterInsert,  &TSumListSavedEventsEh::AfterOpen,
    &TSumListSavedEventsEh::AfterPost,   &TSumListSavedEventsEh::AfterScroll,  &TSumListSavedEventsEh::BeforeDelete,
    &TSumListSavedEventsEh::AfterClose,  &TSumListSavedEventsEh::AfterCancel,
};
// The same events as fields of a dataset, in the same order.
using SlotMember = TDataSetNotifyEvent TDataSet::*;
constexpr SlotMember DataSetSlots[] = {
    &TDataSet::AfterEdit,  &TDataSet::AfterInsert, &TDataSet::AfterOpen,  &TDataSet::AfterPost,
    &TDataSet::AfterScroll, &TDataSet::BeforeDelete, &TDataSet::AfterClose, &TDataSet::AfterCancel,
};

// Every hook, in use or left behind as a forwarder; freed once nothing can
// call it any more.
std::vector<std::unique_ptr<TSumListHookEh>>& Hooks() {
  static std::vector<std::unique_ptr<TSumListHookEh>> hooks;
  return hooks;
}

// A hook left behind whose dataset and master are both gone has no caller.
bool Unreachable(const TSumListHookEh* Hook) { return !Hook->Producer && !Hook->DataSet && !Hook->MasterSet; }

void FreeUnreachableHooks() {
  std::erase_if(Hooks(), [](const std::unique_ptr<TSumListHookEh>& h) { return Unreachable(h.get()); });
}

void FreeHook(TSumListHookEh* Hook) {
  std::erase_if(Hooks(), [Hook](const std::unique_ptr<TSumListHookEh>& h) { return h.get() == Hook; });
}

constexpr unsigned MasterHeld = 1u << 8;

}  // namespace

// The hooks an engine left behind are no longer its own once it is freed.
static void ForgetMaker(TDBSumListProducer* Producer) {
  for (const auto& h : Hooks())
    if (h->Maker == Producer) h->Maker = nullptr;
}

TSumListHookEh::TSumListHookEh(TDBSumListProducer* AProducer, TDataSet* ADataSet, TDataSet* AMasterSet)
    : TComponent(nullptr), Producer(AProducer), DataSet(ADataSet), MasterSet(AMasterSet) {
  DataSet->FreeNotification(this);
  if (MasterSet) MasterSet->FreeNotification(this);
}

TSumListSavedEventsEh TSumListHookEh::Own() {
  TSumListSavedEventsEh e;
  e.AfterEdit = TDataSetNotifyEvent(this, &TSumListHookEh::AfterEdit);
  e.AfterInsert = TDataSetNotifyEvent(this, &TSumListHookEh::AfterInsert);
  e.AfterOpen = TDataSetNotifyEvent(this, &TSumListHookEh::AfterOpen);
  e.AfterPost = TDataSetNotifyEvent(this, &TSumListHookEh::AfterPost);
  e.AfterScroll = TDataSetNotifyEvent(this, &TSumListHookEh::AfterScroll);
  e.BeforeDelete = TDataSetNotifyEvent(this, &TSumListHookEh::BeforeDelete);
  e.AfterClose = TDataSetNotifyEvent(this, &TSumListHookEh::AfterClose);
  e.AfterCancel = TDataSetNotifyEvent(this, &TSumListHookEh::AfterCancel);
  e.MasterAfterScroll = TDataSetNotifyEvent(this, &TSumListHookEh::MasterAfterScroll);
  return e;
}

// The producer's own handlers (a descendant's versions) while it is hooked
// in; afterwards the saved handler alone.
void TSumListHookEh::AfterEdit(TDataSet* D) { Producer ? Producer->HandleAfterEdit(D) : Saved.AfterEdit(D); }
void TSumListHookEh::AfterInsert(TDataSet* D) { Producer ? Producer->HandleAfterInsert(D) : Saved.AfterInsert(D); }
void TSumListHookEh::AfterOpen(TDataSet* D) { Producer ? Producer->HandleAfterOpen(D) : Saved.AfterOpen(D); }
void TSumListHookEh::AfterPost(TDataSet* D) { Producer ? Producer->HandleAfterPost(D) : Saved.AfterPost(D); }
void TSumListHookEh::AfterScroll(TDataSet* D) { Producer ? Producer->HandleAfterScroll(D) : Saved.AfterScroll(D); }
void TSumListHookEh::BeforeDelete(TDataSet* D) {
  Producer ? Producer->HandleBeforeDelete(D) : Saved.BeforeDelete(D);
}
void TSumListHookEh::AfterClose(TDataSet* D) { Producer ? Producer->HandleAfterClose(D) : Saved.AfterClose(D); }
void TSumListHookEh::AfterCancel(TDataSet* D) { Producer ? Producer->HandleAfterCancel(D) : Saved.AfterCancel(D); }
void TSumListHookEh::MasterAfterScroll(TDataSet* D) {
  Producer ? Producer->HandleMasterAfterScroll(D) : Saved.MasterAfterScroll(D);
}

// Told after the dataset's own parts are gone: the hook only stops pointing
// at it (its engine hears of it on its own). A hook that nothing can call
// any more goes with the last dataset it served.
void TSumListHookEh::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  if (AComponent == DataSet) DataSet = nullptr;
  if (AComponent == MasterSet) MasterSet = nullptr;
  if (Unreachable(this)) FreeHook(this);  // frees this: nothing may follow
}

const TSumListSavedEventsEh& TDBSumListProducer::Chained() const {
  static const TSumListSavedEventsEh none;
  return FHook ? FHook->Saved : none;
}

void TDBSumListProducer::HookDataSetEvents() {
  if (!FDataSet || FEventsHooked) return;
  FreeUnreachableHooks();
  TDataSet* master = MasterDataSetOf(FDataSet);
  // A hook this engine left behind on the dataset is still called by what
  // saved its handlers: it is taken back, so that those chains reach the
  // engine again (a component that writes back the handler it saved
  // restores a live engine); only the events nothing holds are hooked anew.
  TSumListHookEh* hook = nullptr;
  for (const auto& h : Hooks())
    if (h->Maker == this && !h->Producer && h->DataSet == FDataSet &&
        (h->MasterSet == master || !(h->Held & MasterHeld))) {
      hook = h.get();
      break;
    }
  if (!hook) {
    Hooks().push_back(std::make_unique<TSumListHookEh>(this, FDataSet, master));
    hook = Hooks().back().get();
    hook->Maker = this;
  } else if (hook->MasterSet != master) {
    hook->MasterSet = master;
    if (master) master->FreeNotification(hook);
  }
  hook->Producer = this;
  FHook = hook;
  const TSumListSavedEventsEh own = hook->Own();
  for (size_t i = 0; i < std::size(DataSetEvents); ++i) {
    if (hook->Held & (1u << i)) continue;
    hook->Saved.*DataSetEvents[i] = FDataSet->*DataSetSlots[i];
    FDataSet->*DataSetSlots[i] = own.*DataSetEvents[i];
  }
  if (master && !(hook->Held & MasterHeld)) {
    hook->Saved.MasterAfterScroll = master->AfterScroll;
    master->AfterScroll = own.MasterAfterScroll;
  }
  hook->Held = 0;
  FEventsHooked = true;
}

// The producer's handlers leave every chain they are in without dropping
// anything that came after them: where the dataset still holds the hook's
// handler, the saved one goes back; where another hook saved it (a producer
// that hooked in later), that hook gets the saved one instead. A handler
// held by anything else (a component that saved it and calls it) stays
// callable: the hook is left behind as a forwarder to what it saved.
void TDBSumListProducer::RestoreDataSetEvents() {
  if (!FDataSet || !FEventsHooked) return;
  Unhook(true);
}

void TDBSumListProducer::Unhook(bool DataSetWhole) {
  TSumListHookEh* hook = FHook;
  FHook = nullptr;
  FEventsHooked = false;
  FBookmarkList->Clear();
  // Without a hook it was marked hooked without handlers (a grid being
  // designed).
  if (!hook) return;
  const TSumListSavedEventsEh own = hook->Own();
  hook->Held = 0;
  auto unlink = [&](TDataSetNotifyEvent& slot, SavedMember member, unsigned bit) {
    const TDataSetNotifyEvent& mine = own.*member;
    const TDataSetNotifyEvent& saved = hook->Saved.*member;
    if (slot == mine) {
      slot = saved;
      return;
    }
    for (const auto& other : Hooks())
      if (other.get() != hook && other->Saved.*member == mine) {
        other->Saved.*member = saved;
        return;
      }
    hook->Held |= bit;
  };
  if (hook->DataSet && DataSetWhole)
    for (size_t i = 0; i < std::size(DataSetEvents); ++i)
      unlink(hook->DataSet->*DataSetSlots[i], DataSetEvents[i], 1u << i);
  if (hook->MasterSet) unlink(hook->MasterSet->AfterScroll, &TSumListSavedEventsEh::MasterAfterScroll, MasterHeld);
  hook->Producer = nullptr;
  if (!DataSetWhole) {
    // The dataset is gone or going: the hook serves at most the master's
    // chain; it goes now when nothing holds it there (or when its own
    // notice of the dataset's end comes, if that is still to come).
    if (!(hook->Held & MasterHeld)) hook->MasterSet = nullptr;
    if (Unreachable(hook)) FreeHook(hook);
  } else if (!hook->Held) {
    // Nothing calls it any more: it goes the next time the hooks are tidied.
    hook->DataSet = hook->MasterSet = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Dataset handlers.

void TDBSumListProducer::HandleAfterEdit(TDataSet* DataSet) {
  if (!FActive) return;
  RecordOldValues();
  Chained().AfterEdit(DataSet);
}

void TDBSumListProducer::HandleAfterInsert(TDataSet* DataSet) {
  if (FActive) ResetOldValues();
  Chained().AfterInsert(DataSet);
}

void TDBSumListProducer::HandleAfterPost(TDataSet* DataSet) {
  if (FActive && FRecalcDeferred) {
    // The recalculation that waited for the record counts it as stored.
    FInsertedBookmark.clear();
    FInsertPending = false;
    RecalculateAll();
  } else if (FActive) {
    ApplyDifferences();
    NotifySumListChanged();
  }
  Chained().AfterPost(DataSet);
}

void TDBSumListProducer::HandleBeforeDelete(TDataSet* DataSet) {
  Chained().BeforeDelete(DataSet);
  if (FActive) {
    RemoveRecord();
    NotifySumListChanged();
  }
}

void TDBSumListProducer::HandleAfterOpen(TDataSet* DataSet) {
  if (FActive) RecalculateAll();
  Chained().AfterOpen(DataSet);
}

void TDBSumListProducer::HandleAfterClose(TDataSet* DataSet) {
  if (FActive) {
    ResetSums();
    NotifySumListChanged();
    FRecalculating = false;
  }
  FBookmarkList->Clear();
  FRecalcDeferred = false;
  Chained().AfterClose(DataSet);
}

void TDBSumListProducer::HandleAfterCancel(TDataSet* DataSet) {
  Chained().AfterCancel(DataSet);
  if (!FActive) return;
  // A cancelled insert leaves no record behind: its bookmark goes too.
  if (!FInsertedBookmark.empty()) {
    for (int i = FBookmarkList->Count() - 1; i >= 0; --i)
      if (FBookmarkList->Strings(i) == FInsertedBookmark) {
        FBookmarkList->Delete(i);
        break;
      }
    FInsertedBookmark.clear();
  }
  FInsertPending = false;
  if (FRecalcDeferred) RecalculateAll();
}

void TDBSumListProducer::HandleAfterScroll(TDataSet* DataSet) {
  Chained().AfterScroll(DataSet);
  if (!FActive || FRecalculating) return;
  if (DataSet->Filtered() != FSnapFiltered || (DataSet->Filtered() && DataSet->GetFilter() != FSnapFilter))
    RecalculateAll();
}

void TDBSumListProducer::HandleMasterAfterScroll(TDataSet* DataSet) {
  Chained().MasterAfterScroll(DataSet);
  if (FActive && !FRecalculating) RecalculateAll();
}

// ---------------------------------------------------------------------------
// Incremental work.

void TDBSumListProducer::RecordOldValues() {
  for (int i = 0; i < FSums->Count(); ++i) {
    TDBSum* s = FSums->Items(i);
    if (s->FieldName().empty() && s->GroupOperation() != goCount) continue;
    if (s->GroupOperation() == goCount) {
      s->OldValue = One;
      if (!s->FieldName().empty() && FDataSet->FieldByName(s->FieldName())->IsNull()) s->OldValue = 0;
      continue;
    }
    TField* f = FDataSet->FieldByName(s->FieldName());
    s->OldValue = f->IsNull() ? 0 : Scaled(f);
    s->OldVariant = f->Value();
  }
}

// A new record contributed nothing before it is posted, whatever its fields
// hold at insert time (defaults, OnNewRecord values): every old value is 0.
void TDBSumListProducer::ResetOldValues() {
  for (int i = 0; i < FSums->Count(); ++i) {
    TDBSum* s = FSums->Items(i);
    s->OldValue = 0;
    s->OldVariant = Null();
  }
  FInsertedBookmark.clear();
  if (FVirtualRecords && FDataSet && !FDataSet->IsSequenced()) {
    TBookmark b = FDataSet->GetBookmark();
    if (!b.empty()) {
      FBookmarkList->Add(b);
      FInsertedBookmark = b;
    } else {
      FInsertPending = true;
    }
  }
}

void TDBSumListProducer::ApplyDifferences() {
  for (int i = 0; i < FSums->Count(); ++i) {
    TDBSum* s = FSums->Items(i);
    if (s->FieldName().empty()) {
      if (s->GroupOperation() == goCount) s->FAggregateValue = s->FAggregateValue - s->OldValue + One;
      continue;
    }
    TField* f = FDataSet->FieldByName(s->FieldName());
    const bool null = f->IsNull();
    switch (s->GroupOperation()) {
      case goSum:
        if (null) s->FAggregateValue -= s->OldValue;
        else s->FAggregateValue = AddFieldTenThousandths(f, s->FAggregateValue - s->OldValue);
        break;
      case goAvg:
        if (null) {
          if (!s->OldVariant.IsNull()) --s->NotNullCount;
          s->AverageBase -= s->OldValue;
        } else {
          if (s->OldVariant.IsNull()) ++s->NotNullCount;
          s->AverageBase = AddFieldTenThousandths(f, s->AverageBase - s->OldValue);
        }
        s->FAggregateValue = AverageOfTotal(s->AverageBase, s->NotNullCount);
        break;
      case goCount:
        s->FAggregateValue -= s->OldValue;
        if (!null) s->FAggregateValue += One;
        break;
    }
  }
  // The record is posted: the next edit starts from its new values.
  FInsertedBookmark.clear();
  if (FVirtualRecords && FDataSet && !FDataSet->IsSequenced() && FInsertPending) {
    InsertPostedBookmark();
    FInsertPending = false;
  }
}

void TDBSumListProducer::InsertPostedBookmark() {
  TBookmark b = FDataSet->GetBookmark();
  const int n = FBookmarkList->Count();
  int i = FLastBookmarkIndex < 0 || FLastBookmarkIndex >= n ? 0 : FLastBookmarkIndex;
  while (i < n && CompareBookmarkStrings(FDataSet, FBookmarkList->Strings(i), b) < 0) ++i;
  while (i > 0 && CompareBookmarkStrings(FDataSet, FBookmarkList->Strings(i - 1), b) > 0) --i;
  FBookmarkList->Insert(i, b);
  FLastBookmarkIndex = i;
}

void TDBSumListProducer::RemoveRecord() {
  for (int i = 0; i < FSums->Count(); ++i) {
    TDBSum* s = FSums->Items(i);
    if (s->FieldName().empty()) {
      if (s->GroupOperation() == goCount) s->FAggregateValue -= One;
      continue;
    }
    TField* f = FDataSet->FieldByName(s->FieldName());
    const bool null = f->IsNull();
    const TSumTotalEh v = null ? 0 : Scaled(f);
    switch (s->GroupOperation()) {
      case goSum: s->FAggregateValue -= v; break;
      case goAvg:
        s->AverageBase -= v;
        if (!null) --s->NotNullCount;
        s->FAggregateValue = AverageOfTotal(s->AverageBase, s->NotNullCount);
        break;
      case goCount:
        if (!null) s->FAggregateValue -= One;
        break;
    }
  }
  if (Virtual()) {
    int i = FindBookmarkIndex(FDataSet->GetBookmark());
    if (i >= 0) FBookmarkList->Delete(i);
  }
}

// ---------------------------------------------------------------------------
// Record numbers.

int TDBSumListProducer::FindBookmarkIndex(const TBookmark& Bookmark) {
  const int n = FBookmarkList->Count();
  if (n == 0) return -1;
  int i = FLastBookmarkIndex < 0 || FLastBookmarkIndex >= n ? 0 : FLastBookmarkIndex;
  int c = CompareBookmarkStrings(FDataSet, FBookmarkList->Strings(i), Bookmark);
  int result = -1;
  if (c == 0) {
    result = i;
  } else if (c > 0) {
    for (--i; i >= 0; --i)
      if (CompareBookmarkStrings(FDataSet, FBookmarkList->Strings(i), Bookmark) == 0) {
        result = i;
        break;
      }
  } else {
    for (++i; i < n; ++i)
      if (CompareBookmarkStrings(FDataSet, FBookmarkList->Strings(i), Bookmark) == 0) {
        result = i;
        break;
      }
  }
  FLastBookmarkIndex = std::clamp(i, 0, n - 1);
  return result;
}

int TDBSumListProducer::GetRecordNumber() {
  if (Virtual()) return FindBookmarkIndex(FDataSet->GetBookmark()) + 1;
  return FDataSet ? FDataSet->RecNo() : 0;
}

void TDBSumListProducer::SetRecordNumber(int N) {
  if (Virtual()) {
    if (N >= 1 && N <= FBookmarkList->Count()) FDataSet->GotoBookmark(FBookmarkList->Strings(N - 1));
  } else if (FDataSet) {
    FDataSet->SetRecNo(N);
  }
}

int TDBSumListProducer::CountRecords() {
  if (Virtual()) return FBookmarkList->Count();
  return FDataSet ? FDataSet->RecordCount() : 0;
}

bool TDBSumListProducer::DataIsSequenced() {
  if (!FDataSet) return false;
  if (FDataSet->IsSequenced()) return true;
  if (!Virtual()) return false;
  return FBookmarkList->Count() > 0 || (FDataSet->Bof() && FDataSet->Eof());
}

// ---------------------------------------------------------------------------
// Full recalculation.

void TDBSumListProducer::ResetSums() {
  for (int i = 0; i < FSums->Count(); ++i) {
    TDBSum* s = FSums->Items(i);
    s->FAggregateValue = 0;
    s->OldValue = 0;
    s->AverageBase = 0;
    s->NotNullCount = 0;
  }
  NotifySumListChanged();
}

void TDBSumListProducer::TakeFilterSnapshot() {
  if (!FDataSet) return;
  FSnapFiltered = FDataSet->Filtered();
  FSnapFilter = FDataSet->GetFilter();
}

void TDBSumListProducer::RecalculateAll() {
  if (OwnerDesigning() || OwnerLoading() || !FActive || !FDataSet || !FDataSet->Active() || !FEventsHooked) return;
  // A walk already under way counts every record.
  if (FRecalculating) return;
  // Walking the records moves the cursor, and moving it would post or cancel
  // the record being edited or inserted: the recalculation waits for the post
  // or the cancel, and the sums keep counting the stored records meanwhile.
  if (FDataSet->State() != dsBrowse) {
    FRecalcDeferred = true;
    return;
  }
  FRecalcDeferred = false;
  bool controlsDisabled = false;
  // The walk comes back to the record it started from: a recalculation the
  // program asks for (a footer changed, the sums switched on) or one that
  // waited for a post must not move the user to the first record.
  TBookmark here;
  auto comeBack = [&] {
    if (!here.empty() && FDataSet->BookmarkValid(here)) FDataSet->GotoBookmark(here);
    else FDataSet->First();
  };
  try {
    ResetSums();
    FLastBookmarkIndex = -1;
    OnRecalcAll(this);
    if (FExternalRecalc) {
      TakeFilterSnapshot();
    } else {
      const bool keepBookmarks = FVirtualRecords && !FDataSet->IsSequenced();
      bool walk = keepBookmarks;
      for (int i = 0; i < FSums->Count() && !walk; ++i)
        walk = FSums->Items(i)->GroupOperation() == goCount || !FSums->Items(i)->FieldName().empty();
      if (walk) {
        FDataSet->DisableControls();
        controlsDisabled = true;
        FBookmarkList->Clear();
        FRecalculating = true;
        here = FDataSet->GetBookmark();
        // The fields are looked up once per walk, not once per record.
        std::vector<TField*> fields(FSums->Count(), nullptr);
        for (int i = 0; i < FSums->Count(); ++i)
          if (!FSums->Items(i)->FieldName().empty()) fields[i] = FDataSet->FieldByName(FSums->Items(i)->FieldName());
        FDataSet->First();
        while (!FDataSet->Eof()) {
          for (int i = 0; i < FSums->Count(); ++i) {
            TDBSum* s = FSums->Items(i);
            TField* f = fields[i];
            if (!f) {
              if (s->GroupOperation() == goCount) s->FAggregateValue += One;
              continue;
            }
            const bool null = f->IsNull();
            switch (s->GroupOperation()) {
              case goSum:
                if (!null) s->FAggregateValue = AddFieldTenThousandths(f, s->FAggregateValue);
                break;
              case goAvg:
                if (!null) {
                  ++s->NotNullCount;
                  s->AverageBase = AddFieldTenThousandths(f, s->AverageBase);
                }
                break;
              case goCount:
                if (!null) s->FAggregateValue += One;
                break;
            }
          }
          if (keepBookmarks) FBookmarkList->Add(FDataSet->GetBookmark());
          FDataSet->Next();
        }
        comeBack();
        for (int i = 0; i < FSums->Count(); ++i) {
          TDBSum* s = FSums->Items(i);
          if (s->GroupOperation() == goAvg) s->FAggregateValue = AverageOfTotal(s->AverageBase, s->NotNullCount);
        }
        FDataSet->EnableControls();
        controlsDisabled = false;
      }
      OnAfterRecalcAll(this);
      TakeFilterSnapshot();
    }
  } catch (...) {
    FRecalculating = false;
    if (controlsDisabled) FDataSet->EnableControls();
    TakeFilterSnapshot();
    NotifySumListChanged();
    throw;
  }
  FRecalculating = false;
  NotifySumListChanged();
}
