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

namespace {

constexpr std::int64_t One = 10000;
// Contributions are held at most this far from 0 (about 5e33 ten-thousandths),
// so that even a few million of them cannot overflow the total.
constexpr long double Bound = 0x1p112L;

}  // namespace

TSumTotalEh AddTenThousandths(long double X, TSumTotalEh Base) {
  if (std::isnan(X)) X = 0;
  X = std::clamp(X, -Bound, Bound);
  // Base is whole: only X's fraction is rounded, against the total's parity.
  const long double whole = std::floor(X);
  const long double fraction = X - whole;
  TSumTotalEh total = Base + static_cast<TSumTotalEh>(whole);
  if (fraction > 0.5L || (fraction == 0.5L && (total & 1) != 0)) ++total;
  return total;
}

bool SumTotalInRange(TSumTotalEh Total) {
  return Total >= std::numeric_limits<std::int64_t>::min() && Total <= std::numeric_limits<std::int64_t>::max();
}

String SumBeyondRangeText(TSumTotalEh Total, const String& Format) {
  const long double v = static_cast<long double>(Total) / One;
  return Format.empty() ? FloatToStr(v) : FormatFloat(Format, v);
}

Currency TDBSum::AggregateValue() const {
  if (SumTotalInRange(FAggregateValue)) return Currency::FromRaw(static_cast<std::int64_t>(FAggregateValue));
  return Currency::FromRaw(FAggregateValue < 0 ? std::numeric_limits<std::int64_t>::min()
                                                : std::numeric_limits<std::int64_t>::max());
}

bool TDBSum::AggregateInRange() const { return SumTotalInRange(FAggregateValue); }

TSumTotalEh AddFieldTenThousandths(TField* Field, TSumTotalEh Base) {
  const TFieldType t = Field->DataType();
  if (t == ftLargeint) return static_cast<TSumTotalEh>(Field->AsLargeInt()) * One + Base;
  if (t == ftCurrency || t == ftBCD || t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc)
    return Field->AsCurrency().Val + Base;
  return AddTenThousandths(static_cast<long double>(Field->AsFloat()) * One, Base);
}

namespace {

// A field value in ten-thousandths.
TSumTotalEh Scaled(TField* Field) { return AddFieldTenThousandths(Field, 0); }

TSumTotalEh Average(TSumTotalEh Base, int Count) {
  if (Count == 0) return 0;
  return AddTenThousandths(static_cast<long double>(Base) / Count);
}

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

std::vector<TDBSumListProducer*>& TDBSumListProducer::Hooked() {
  static std::vector<TDBSumListProducer*> list;
  return list;
}

TDBSumListProducer::TDBSumListProducer(TComponent* Owner)
    : FOwner(Owner), FSums(std::make_unique<TDBSumCollection>(this)), FBookmarkList(std::make_unique<TStringList>()) {}

TDBSumListProducer::~TDBSumListProducer() {
  StopSums(false);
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
  // The owner passes on the notification that the dataset is being freed.
  if (Value && Value == FDataSet && Value->ComponentState().Contains(csDestroying)) {
    RestoreDataSetEvents();
    FDataSet = nullptr;
    return;
  }
  if (Value == FDataSet) return;
  if (OwnerLoading() || OwnerDesigning()) {
    FDataSet = Value;
    return;
  }
  bool wasActive = FActive;
  StopSums(true);
  FDataSet = Value;
  if (wasActive) StartSums(true);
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

TDBSumListProducer::SavedEvents TDBSumListProducer::OwnHandlers() {
  SavedEvents e;
  e.AfterEdit = TDataSetNotifyEvent(this, &TDBSumListProducer::HandleAfterEdit);
  e.AfterInsert = TDataSetNotifyEvent(this, &TDBSumListProducer::HandleAfterInsert);
  e.AfterOpen = TDataSetNotifyEvent(this, &TDBSumListProducer::HandleAfterOpen);
  e.AfterPost = TDataSetNotifyEvent(this, &TDBSumListProducer::HandleAfterPost);
  e.AfterScroll = TDataSetNotifyEvent(this, &TDBSumListProducer::HandleAfterScroll);
  e.BeforeDelete = TDataSetNotifyEvent(this, &TDBSumListProducer::HandleBeforeDelete);
  e.AfterClose = TDataSetNotifyEvent(this, &TDBSumListProducer::HandleAfterClose);
  e.AfterCancel = TDataSetNotifyEvent(this, &TDBSumListProducer::HandleAfterCancel);
  e.MasterAfterScroll = TDataSetNotifyEvent(this, &TDBSumListProducer::HandleMasterAfterScroll);
  return e;
}

void TDBSumListProducer::HookDataSetEvents() {
  if (!FDataSet || FEventsHooked) return;
  FMasterSet = MasterDataSetOf(FDataSet);
  SavedEvents own = OwnHandlers();
  TDataSet* d = FDataSet;
  FSaved.AfterEdit = d->AfterEdit;
  FSaved.AfterInsert = d->AfterInsert;
  FSaved.AfterOpen = d->AfterOpen;
  FSaved.AfterPost = d->AfterPost;
  FSaved.AfterScroll = d->AfterScroll;
  FSaved.BeforeDelete = d->BeforeDelete;
  FSaved.AfterClose = d->AfterClose;
  FSaved.AfterCancel = d->AfterCancel;
  d->AfterEdit = own.AfterEdit;
  d->AfterInsert = own.AfterInsert;
  d->AfterOpen = own.AfterOpen;
  d->AfterPost = own.AfterPost;
  d->AfterScroll = own.AfterScroll;
  d->BeforeDelete = own.BeforeDelete;
  d->AfterClose = own.AfterClose;
  d->AfterCancel = own.AfterCancel;
  if (FMasterSet) {
    FSaved.MasterAfterScroll = FMasterSet->AfterScroll;
    FMasterSet->AfterScroll = own.MasterAfterScroll;
  }
  FEventsHooked = true;
  Hooked().push_back(this);
}

// Writing the saved handlers back blindly would drop the hook of a producer
// that came later and hand it our (soon freed) handlers, or throw away a
// handler another component set after us. So: where the dataset still holds
// our handler, the saved one goes back; where a later producer saved our
// handler, that producer gets our saved one instead; any other handler the
// dataset holds now stays.
void TDBSumListProducer::RestoreDataSetEvents() {
  if (!FDataSet || !FEventsHooked) return;
  const SavedEvents own = OwnHandlers();
  auto unlink = [&](TDataSetNotifyEvent& slot, const TDataSetNotifyEvent& mine, const TDataSetNotifyEvent& saved,
                    TDataSetNotifyEvent SavedEvents::*member) {
    if (slot == mine) {
      slot = saved;
      return;
    }
    for (TDBSumListProducer* p : Hooked())
      if (p != this && p->FSaved.*member == mine) {
        p->FSaved.*member = saved;
        return;
      }
  };
  TDataSet* d = FDataSet;
  unlink(d->AfterEdit, own.AfterEdit, FSaved.AfterEdit, &SavedEvents::AfterEdit);
  unlink(d->AfterInsert, own.AfterInsert, FSaved.AfterInsert, &SavedEvents::AfterInsert);
  unlink(d->AfterOpen, own.AfterOpen, FSaved.AfterOpen, &SavedEvents::AfterOpen);
  unlink(d->AfterPost, own.AfterPost, FSaved.AfterPost, &SavedEvents::AfterPost);
  unlink(d->AfterScroll, own.AfterScroll, FSaved.AfterScroll, &SavedEvents::AfterScroll);
  unlink(d->BeforeDelete, own.BeforeDelete, FSaved.BeforeDelete, &SavedEvents::BeforeDelete);
  unlink(d->AfterClose, own.AfterClose, FSaved.AfterClose, &SavedEvents::AfterClose);
  unlink(d->AfterCancel, own.AfterCancel, FSaved.AfterCancel, &SavedEvents::AfterCancel);
  if (FMasterSet)
    unlink(FMasterSet->AfterScroll, own.MasterAfterScroll, FSaved.MasterAfterScroll, &SavedEvents::MasterAfterScroll);
  FSaved = SavedEvents{};
  FMasterSet = nullptr;
  FEventsHooked = false;
  FBookmarkList->Clear();
  auto& list = Hooked();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// ---------------------------------------------------------------------------
// Dataset handlers.

void TDBSumListProducer::HandleAfterEdit(TDataSet* DataSet) {
  if (!FActive) return;
  RecordOldValues();
  FSaved.AfterEdit(DataSet);
}

void TDBSumListProducer::HandleAfterInsert(TDataSet* DataSet) {
  if (FActive) ResetOldValues();
  FSaved.AfterInsert(DataSet);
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
  FSaved.AfterPost(DataSet);
}

void TDBSumListProducer::HandleBeforeDelete(TDataSet* DataSet) {
  FSaved.BeforeDelete(DataSet);
  if (FActive) {
    RemoveRecord();
    NotifySumListChanged();
  }
}

void TDBSumListProducer::HandleAfterOpen(TDataSet* DataSet) {
  if (FActive) RecalculateAll();
  FSaved.AfterOpen(DataSet);
}

void TDBSumListProducer::HandleAfterClose(TDataSet* DataSet) {
  if (FActive) {
    ResetSums();
    NotifySumListChanged();
    FRecalculating = false;
  }
  FBookmarkList->Clear();
  FRecalcDeferred = false;
  FSaved.AfterClose(DataSet);
}

void TDBSumListProducer::HandleAfterCancel(TDataSet* DataSet) {
  FSaved.AfterCancel(DataSet);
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
  FSaved.AfterScroll(DataSet);
  if (!FActive || FRecalculating) return;
  if (DataSet->Filtered() != FSnapFiltered || (DataSet->Filtered() && DataSet->GetFilter() != FSnapFilter))
    RecalculateAll();
}

void TDBSumListProducer::HandleMasterAfterScroll(TDataSet* DataSet) {
  FSaved.MasterAfterScroll(DataSet);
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
        s->FAggregateValue = Average(s->AverageBase, s->NotNullCount);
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
        s->FAggregateValue = Average(s->AverageBase, s->NotNullCount);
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
          if (s->GroupOperation() == goAvg) s->FAggregateValue = Average(s->AverageBase, s->NotNullCount);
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
