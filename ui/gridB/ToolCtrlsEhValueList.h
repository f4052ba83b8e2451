// The distinct texts of a field of a dataset, gathered on demand, sorted and
// without regard to case, and kept until the dataset reports a change; and
// the data link that hands every data event to a callback.
#pragma once

#include <memory>

#include "db/DB.h"
#include "rtl/Strings.h"

// What a list of a field's distinct values offers.
class IMemTableDataFieldValueListEh {
 public:
  virtual ~IMemTableDataFieldValueListEh() = default;
  virtual TStrings* ValueStrings() = 0;
};

using TDataEventNotifyEh = TClosure<void(TDataEvent Event, std::intptr_t Info)>;

// A data link that tells its owner of every data event.
class TDataLinkEh : public TDataLink {
 public:
  TDataEventNotifyEh OnDataEventNotify;
  void DataEvent(TDataEvent Event, std::intptr_t Info) override;
};

// A string list of this unit; it adds nothing.
class TStringListEh : public TStringList {};

class TDatasetFieldValueListEh : public TObject, public IMemTableDataFieldValueListEh {
  QUILLA_CLASS(TDatasetFieldValueListEh, TObject)
 public:
  TDatasetFieldValueListEh();
  ~TDatasetFieldValueListEh() override;
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  TDataSet* DataSet() const { return FDataSource->DataSet(); }
  void SetDataSet(TDataSet* Value);
  // The values, gathered again first when the list is stale; the list stays
  // the object's.
  TStrings* ValueStrings() override;
  bool Stale() const { return FStale; }

 protected:
  virtual void DataSetChanged(TDataEvent Event, std::intptr_t Info);

 private:
  void RebuildValues();
  std::unique_ptr<TStringList> FValues;
  bool FStale = false;
  String FFieldName;
  std::unique_ptr<TDataLinkEh> FDataLink;
  std::unique_ptr<TDataSource> FDataSource;
};
