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

// A running total in ten-thousandths, held wider than Currency so that a sum
// past the money range never wraps round: it reads as Currency while it
// fits, and beyond as a floating-point number.
using TSumTotalEh = __int128;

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
  // nearest end of the range when it lies beyond (see AggregateInRange).
  Currency AggregateValue() const;
  // Whether the result fits Currency; AggregateTotal holds it either way.
  bool AggregateInRange() const;
  TSumTotalEh AggregateTotal() const { return FAggregateValue; }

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
  TDataSet* MasterSet() const { return FMasterSet; }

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

  TComponent* FOwner;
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
  TDataSet* FMasterSet = nullptr;

  struct SavedEvents {
    TDataSetNotifyEvent AfterEdit, AfterInsert, AfterOpen, AfterPost, AfterScroll, BeforeDelete, AfterClose,
        AfterCancel, MasterAfterScroll;
  } FSaved;
  // Producers hooked into datasets, so that one that stops while another
  // hooked after it can unlink itself from the chain.
  static std::vector<TDBSumListProducer*>& Hooked();
  SavedEvents OwnHandlers();
};

// R(X + Base): X brought to the nearest whole number of ten-thousandths
// together with the whole Base, ties to the even total. X beyond any
// money (or infinite) counts at a bound far past the Currency range.
TSumTotalEh AddTenThousandths(long double X, TSumTotalEh Base = 0);
// R(v x 10000 + Base) for the field's value v: the total with the value,
// brought to a whole number of ten-thousandths at once; exact for money
// and whole numbers.
TSumTotalEh AddFieldTenThousandths(TField* Field, TSumTotalEh Base);
bool SumTotalInRange(TSumTotalEh Total);
// The text of a total past the Currency range: the value as a
// floating-point number, in the footer's format when it has one.
String SumBeyondRangeText(TSumTotalEh Total, const String& Format);
