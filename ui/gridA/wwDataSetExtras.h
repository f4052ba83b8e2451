// What the family's dataset components (table, query, QBE, stored
// procedure) carry besides their base: the lists the grids and edit controls
// read (lookup fields and links, control types, picture masks), the lookup
// tables opened for calculated fields, picture-mask checks before posting and
// the record filter event.
#pragma once

#include <memory>
#include <vector>

#include "Wwcommon.h"
#include "wwLocalFilter.h"

// The filter event of the four datasets: (dataset, var Accept).
using TwwFilterEvent = TClosure<void(TDataSet* DataSet, bool& Accept)>;

class TwwDataSetExtras {
 public:
  // `Short` gives the stored procedure's record filter (see TwwLocalFilter).
  TwwDataSetExtras(TDataSet* DataSet, bool Short);
  ~TwwDataSetExtras();
  TwwDataSetExtras(const TwwDataSetExtras&) = delete;
  TwwDataSetExtras& operator=(const TwwDataSetExtras&) = delete;

  std::unique_ptr<TStringList> LookupFields = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> LookupLinks = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> ControlType = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> PictureMasks = std::make_unique<TStringList>();
  std::unique_ptr<TList> LookupTables = std::make_unique<TList>();
  bool ValidateWithMask = true;
  TwwInvalidValueEvent OnInvalidValue;
  TwwFilterEvent OnFilter;
  TDataSetNotifyEvent OnFilterEscape;
  TwwLocalFilter Filter;

  // Stale lines dropped, the lookup tables opened and positioned, the
  // calculated lookup fields filled (before the application's OnCalcFields).
  void CalcLookupFields();
  // Picture masks checked before a post (when ValidateWithMask is set).
  void ValidateBeforePost();
  // The lookup tables are freed (on closing and destruction).
  void FreeLookupTables();
  // Stores the event. With Install the record filter is installed (or
  // removed when the event is cleared); false when no filter resulted.
  bool SetOnFilter(TwwFilterEvent Value, bool Install);
  // Before the dataset reads its records: an assigned event filters them.
  void PrepareFilter();

 private:
  TDataSet* FDataSet;
};

// The extras of a dataset of the family; nullptr for any other dataset.
TwwDataSetExtras* DataSetExtrasOf(TDataSet* DataSet);

// The published surface the four datasets share, declared in each class.
#define WW_DATASET_EXTRAS_MEMBERS                                                                  \
  TStrings* LookupFields() const { return FExtras.LookupFields.get(); }                             \
  void SetLookupFields(TStrings* Value) { FExtras.LookupFields->Assign(Value); }                    \
  TStrings* LookupLinks() const { return FExtras.LookupLinks.get(); }                               \
  void SetLookupLinks(TStrings* Value) { FExtras.LookupLinks->Assign(Value); }                      \
  TStrings* ControlType() const { return FExtras.ControlType.get(); }                               \
  void SetControlType(TStrings* Value) { FExtras.ControlType->Assign(Value); }                      \
  TStrings* PictureMasks() const { return FExtras.PictureMasks.get(); }                             \
  void SetPictureMasks(TStrings* Value) { FExtras.PictureMasks->Assign(Value); }                    \
  TList* LookupTables() const { return FExtras.LookupTables.get(); }                                \
  TwwInvalidValueEvent GetOnInvalidValue() const { return FExtras.OnInvalidValue; }                 \
  void SetOnInvalidValue(TwwInvalidValueEvent Value) { FExtras.OnInvalidValue = Value; }            \
  TwwFilterEvent GetOnFilter() const { return FExtras.OnFilter; }                                   \
  TDataSetNotifyEvent GetOnFilterEscape() const { return FExtras.OnFilterEscape; }                  \
  void SetOnFilterEscape(TDataSetNotifyEvent Value) { FExtras.OnFilterEscape = Value; }             \
  TwwOnFilterOptions OnFilterOptions() const { return FExtras.Filter.OnFilterOptions(); }           \
  void SetOnFilterOptions(TwwOnFilterOptions Value) { FExtras.Filter.SetOnFilterOptions(Value); }   \
  /* A field of the record under test, inside OnFilter only. */                                     \
  TParam* FilterFieldParam(const String& FieldName) { return FExtras.Filter.FilterFieldParam(FieldName); } \
  TwwDataSetExtras& Extras() { return FExtras; }

#define WW_DATASET_EXTRAS_PROPERTIES                                                         \
  Property("ControlType", &Self::ControlType, &Self::SetControlType),                        \
  Property("LookupFields", &Self::LookupFields, &Self::SetLookupFields),                     \
  Property("LookupLinks", &Self::LookupLinks, &Self::SetLookupLinks),                        \
  Property("LookupTables", &Self::LookupTables).Stored(false),                                \
  Property("PictureMasks", &Self::PictureMasks, &Self::SetPictureMasks),                     \
  Property("OnInvalidValue", &Self::GetOnInvalidValue, &Self::SetOnInvalidValue),            \
  Property("OnFilter", &Self::GetOnFilter, &Self::SetOnFilter),                              \
  Property("OnFilterEscape", &Self::GetOnFilterEscape, &Self::SetOnFilterEscape),            \
  Property("OnFilterOptions", &Self::OnFilterOptions, &Self::SetOnFilterOptions)             \
      .Default(TwwOnFilterOptions{ofoEnabled, ofoShowHourGlass})
