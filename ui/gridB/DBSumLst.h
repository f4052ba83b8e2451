// The aggregate engine: running sums, averages and counts of fields of one
// dataset, kept current from the old and new values of each edit, insert and
// delete (in ten-thousandths, as Currency) by taking over the dataset's event
// handlers and chaining to the ones it replaced; recalculated by walking the
// dataset on open, on a filter change and when the master dataset scrolls.
#pragma once

#include <cstdint>
#include <memory>

#include "db/DB.h"
#include "rtl/Strings.h"

QUILLA_ENUM(TGroupOperation, goSum, goAvg, goCount)

class TDBSumListProducer;

// The dataset handlers an engine replaced, and the master's AfterScroll.
struct TSumListSavedEventsEh {
  TDataSetNotifyEvent AfterEdit, AfterInsert, AfterOpen, AfterPost, AfterScroll, BeforeDelete, AfterClose,
      AfterCancel, MasterAfterScroll;
};

// The object whose handlers an engine installs on a dataset. While the engine
// is hooked in they call the engine's handlers; when the engine stops or is
// freed while a component that came later still calls one of them (it saved
// the handler and chained to it), the hook stays behind as a plain forwarder
// to what it saved, until the dataset and its master are freed (it is freed
// with them). So nothing in a chain ever calls a freed or stopped engine, and
// nothing is dropped. An engine that starts again on the same dataset takes
// its hook back, so that the chains still running through it reach a live
// engine again.
class TSumListHookEh : public TComponent {
  QUILLA_CLASS(TSumListHookEh, TComponent)
 public:
  TSumListHookEh(TDBSumListProducer* Producer, TDataSet* DataSet, TDataSet* MasterSet);
  TSumListSavedEventsEh Saved;
  TSumListSavedEventsEh Own();
  TDBSumListProducer* Producer = nullptr;
  // The engine that installed the hook, also while the hook is left behind
  // (nullptr once that engine is freed).
  TDBSumListProducer* Maker = nullptr;
  TDataSet* DataSet = nullptr;
  TDataSet* MasterSet = nullptr;
  // The events (bit i: the i-th dataset event, bit 8: the master's
  // AfterScroll) whose handler something else still holds and calls since
  // the engine stopped.
  unsigned Held = 0;

  void AfterEdit(TDataSet* D);
  void AfterInsert(TDataSet* D);
  void AfterOpen(TDataSet* D);
  void AfterPost(TDataSet* D);
  void AfterScroll(TDataSet* D);
  void BeforeDelete(TDataSet* D);
  void AfterClose(TDataSet* D);
  void AfterCancel(TDataSet* D);
  void MasterAfterScroll(TDataSet* D);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
};

// Ten-thousandths, held wider than Currency so that a total past the money
// range never wraps round.
using TTenThousandthsEh = __int128;

// A running total of field values. Values up to about 4e24 are held exactly
// in ten-thousandths (no number of rows an int can count overflows them);
// values beyond join a floating-point sum kept with its rounding error, so
// that taking such a value out again gives back what the others made;
// infinities and NaNs are counted, so that a total holding one reads as
// infinite or NaN until that value is taken out again.
struct TSumTotalEh {
  TTenThousandthsEh Exact = 0;
  long double Far = 0, FarError = 0;
  int FarCount = 0;
  int PosInf = 0, NegInf = 0, NaNs = 0;

  TSumTotalEh() = default;
  TSumTotalEh(TTenThousandthsEh TenThousandths) : Exact(TenThousandths) {}
  // The total of one value given in units (not ten-thousandths).
  static TSumTotalEh OfValue(long double Value);

  // Only exact ten-thousandths, no value beyond, infinite or NaN.
  bool IsExact() const { return FarCount == 0 && PosInf == 0 && NegInf == 0 && NaNs == 0; }
  // Exact and within Currency.
  bool InRange() const;
  // The total in units: NaN with a NaN (or both infinities) in it,
  // infinite with an infinity in it.
  long double ToFloat() const;
  // The total as Currency: exact in range, else the nearest end of the
  // range (0 for NaN).
  Currency ToCurrency() const;

  TSumTotalEh& operator+=(const TSumTotalEh& Other);
  TSumTotalEh& operator-=(const TSumTotalEh& Other);
  friend TSumTotalEh operator+(TSumTotalEh A, const TSumTotalEh& B) { return A += B; }
  friend TSumTotalEh operator-(TSumTotalEh A, const TSumTotalEh& B) { return A -= B; }
};

class TDBSum : public TCollectionItem {
  QUILLA_CLASS(TDBSum, TCollectionItem)
 public:
  explicit TDBSum(TCollection* Collection);
  void Assign(TPersistent* Source) override;

  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  TGroupOperation GroupOperation() const { return FGroupOperation; }
  void SetGroupOperation(TGroupOperation Value);
  // The result: sum, average or count (a count of n is n x 10000); the
  // nearest end of the range when it lies beyond (see AggregateTotal).
  Currency AggregateValue() const { return FAggregateValue.ToCurrency(); }
  // Whether the result is exact and fits Currency; AggregateTotal holds it
  // either way.
  bool AggregateInRange() const { return FAggregateValue.InRange(); }
  const TSumTotalEh& AggregateTotal() const { return FAggregateValue; }

  // The current record's contribution before the pending change.
  TSumTotalEh OldValue = 0;
  int NotNullCount = 0;
  TSumTotalEh AverageBase = 0;
  Variant OldVariant;

 private:
  friend class TDBSumListProducer;
  String FFieldName;
  TGroupOperation FGroupOperation = goSum;
  TSumTotalEh FAggregateValue = 0;
};

class TDBSumCollection : public TCollection {
  QUILLA_CLASS(TDBSumCollection, TCollection)
 public:
  explicit TDBSumCollection(TDBSumListProducer* Owner);
  TDBSum* Items(int Index) const { return static_cast<TDBSum*>(TCollection::Items(Index)); }
  TDBSum* Add() { return static_cast<TDBSum*>(TCollection::Add()); }
  // The first item with the operation whose field name matches without
  // regard to case; nullptr when none.
  TDBSum* FindSum(TGroupOperation Operation, const String& FieldName) const;
  TPersistent* GetOwner() const override;

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TDBSumListProducer* FOwner;
};

class TSumListWatchEh;

class TDBSumListProducer : public TPersistent {
  QUILLA_CLASS(TDBSumListProducer, TPersistent)
 public:
  explicit TDBSumListProducer(TComponent* Owner);
  ~TDBSumListProducer() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override { return FOwner; }

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  bool ExternalRecalc() const { return FExternalRecalc; }
  void SetExternalRecalc(bool Value);
  bool VirtualRecords() const { return FVirtualRecords; }
  void SetVirtualRecords(bool Value);
  bool DesignTimeCalc = false;
  bool EventsHooked() const { return FEventsHooked; }
  bool Recalculating() const { return FRecalculating; }
  bool RecalcDeferred() const { return FRecalcDeferred; }
  TDBSumCollection* Sums() const { return FSums.get(); }
  TStringList* BookmarkList() const { return FBookmarkList.get(); }
  TDataSet* MasterSet() const { return FHook ? FHook->MasterSet : nullptr; }

  TNotifyEvent OnAfterRecalcAll;
  TNotifyEvent OnRecalcAll;
  TNotifyEvent SumListChanged;

  void AfterOwnerLoaded();
  void StartSums(bool Recalculate);
  void StopSums(bool Clear);
  void RefreshSums();
  void NotifySumListChanged();

  virtual int GetRecordNumber();
  virtual int FindBookmarkIndex(const TBookmark& Bookmark);
  virtual void SetRecordNumber(int N);
  virtual void HandleAfterCancel(TDataSet* DataSet);
  virtual void HandleAfterClose(TDataSet* DataSet);
  virtual void HandleAfterEdit(TDataSet* DataSet);
  virtual void HandleAfterInsert(TDataSet* DataSet);
  virtual void HandleAfterOpen(TDataSet* DataSet);
  virtual void HandleAfterPost(TDataSet* DataSet);
  virtual void HandleAfterScroll(TDataSet* DataSet);
  virtual void HandleBeforeDelete(TDataSet* DataSet);
  void HandleMasterAfterScroll(TDataSet* DataSet);
  virtual void RestoreDataSetEvents();
  virtual bool DataIsSequenced();
  virtual int CountRecords();
  virtual void ResetSums();
  virtual void RecalculateAll();
  virtual void HookDataSetEvents();

 protected:
  bool OwnerLoading() const;
  bool OwnerDesigning() const;
  bool Virtual() const;
  bool FEventsHooked = false;

 private:
  void RecordOldValues();
  void ResetOldValues();
  void ApplyDifferences();
  void RemoveRecord();
  void TakeFilterSnapshot();
  void InsertPostedBookmark();

  // The dataset is freed: forgotten without writing into it.
  friend class TSumListWatchEh;
  void DataSetFreed();
  void WatchDataSet(TDataSet* Value);
  // Takes the hook out of the chains of its dataset (when DataSetWhole) and
  // of the master's AfterScroll.
  void Unhook(bool DataSetWhole);

  TComponent* FOwner;
  // Tells the engine when its dataset is freed, hooked in or not.
  std::unique_ptr<TSumListWatchEh> FWatch;
  TDataSet* FDataSet = nullptr;
  bool FActive = true;
  bool FVirtualRecords = false;
  bool FExternalRecalc = false;
  bool FRecalculating = false;
  bool FInsertPending = false;
  // A recalculation asked for while a record was being edited or inserted:
  // it runs once the record is posted or cancelled.
  bool FRecalcDeferred = false;
  // The bookmark the last insert appended (taken back when it is cancelled).
  TBookmark FInsertedBookmark;
  bool FSnapFiltered = false;
  String FSnapFilter;
  std::unique_ptr<TDBSumCollection> FSums;
  std::unique_ptr<TStringList> FBookmarkList;
  int FLastBookmarkIndex = -1;
  // Installed on the dataset while hooked in; left to the hook registry
  // when stopped.
  TSumListHookEh* FHook = nullptr;
  // What the handlers chain to.
  const TSumListSavedEventsEh& Chained() const;
};

// R(X + Base): X (ten-thousandths) brought to the nearest whole number of
// ten-thousandths together with the whole Base, ties to the even total. X is
// finite and within the exact part's reach (see TSumTotalEh).
TTenThousandthsEh AddTenThousandths(long double X, TTenThousandthsEh Base = 0);
// R(v x 10000 + Base) for the field's value v: the total with the value,
// brought to a whole number of ten-thousandths at once; exact for money and
// whole numbers.
TSumTotalEh AddFieldTenThousandths(TField* Field, const TSumTotalEh& Base);
// The average of Count values totalling Base, to the ten-thousandth while
// the total is exact; 0 for no values.
TSumTotalEh AverageOfTotal(const TSumTotalEh& Base, long long Count);
