// A column's drop-down box (the settings of the small grid that drops down
// under a cell, most of them kept by that grid and reached through the
// column), the registry of objects that know particular kinds of dataset,
// and the grid data service through which grids filter, sort, move records,
// search text and open the find dialog.
#pragma once

#include <memory>
#include <vector>

#include "classes/ComponentRef.h"
#include "gridB/DBGridEh.h"
#include "gridB/ExtraValueRowEh.h"

QUILLA_ENUM(TDropDownAlign, daLeft, daRight, daCenter)
class TColumnDropDownBoxEh : public TPersistent {
  QUILLA_CLASS(TColumnDropDownBoxEh, TPersistent)
 public:
  explicit TColumnDropDownBoxEh(TPersistent* Owner);
  ~TColumnDropDownBoxEh() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override { return FOwner; }

  TDropDownAlign Align = daLeft;
  bool AutoDrop = false;
  bool AutoFitColWidths = true;
  int Rows = 0;
  bool ShowTitles = false;
  bool Sizable = false;
  bool UseMultiTitle = false;
  int Width = 0;
  // The extra row at the top of the dropped list; Assign leaves it alone.
  TSpecRowEh* SpecRow() const { return FSpecRow.get(); }

  TDataSource* ListSource() const { return FListSource; }
  void SetListSource(TDataSource* Value);
  // The drop-down grid's columns and column defaults; none without an owner
  // that offers the drop-down grid, and writes then go nowhere.
  TDBGridColumnsEh* Columns() const;
  void SetColumns(TDBGridColumnsEh* Value);
  bool ColumnsStored() const;
  TDBGridEhColumnDefValuesEh* ColumnDefValues() const;
  void SetColumnDefValues(TDBGridEhColumnDefValuesEh* Value);
  TDBLookupGridEhOptions Options() const;
  void SetOptions(TDBLookupGridEhOptions Value);

 private:
  IDropDownBoxOwnerEh* OwnerInterface() const { return dynamic_cast<IDropDownBoxOwnerEh*>(FOwner); }
  TCustomDBGridEh* DataList() const;
  TPersistent* FOwner;
  // Cleared when the source goes; the column then lists its field's lookup
  // data set.
  TComponentRef<TDataSource> FListSource;
  std::unique_ptr<TSpecRowEh> FSpecRow;
};

// --- dataset features

// The settings of a text search, as the find dialog passes them on: option
// bits (0 ignore case, 1 all columns, 2 display texts), the direction (0 up,
// 1 down, 2 all) and the matching (0 any part, 1 whole, 2 from the start).
struct TLocateTextSettingsEh {
  int Options = 0;
  int Direction = 2;
  int Matching = 0;
  int TreeRange = 0;
};

// What the data service may hand to an object that knows a kind of dataset.
class TDatasetFeaturesEh : public TObject {
  QUILLA_CLASS(TDatasetFeaturesEh, TObject)
 public:
  TClass DataSetClass = nullptr;
  virtual bool LocateText(TCustomDBGridEh* /*Grid*/, const String& /*FieldName*/, const String& /*Text*/,
                          const TLocateTextSettingsEh& /*Settings*/) {
    return false;
  }
  virtual bool MoveRecords(TCustomDBGridEh* /*Grid*/, const std::vector<TBookmark>& /*Bookmarks*/,
                           bool /*CheckOnly*/, int /*Target*/) {
    return false;
  }
  virtual void ApplySorting(TCustomDBGridEh* /*Grid*/, TDataSet* /*DataSet*/, bool /*IsReopen*/) {}
  virtual void ApplyFilter(TCustomDBGridEh* /*Grid*/, TDataSet* /*DataSet*/, bool /*IsReopen*/) {}
  virtual void ExecuteFindDialog(TCustomDBGridEh* /*Grid*/, const String& /*Text*/, bool /*Modal*/,
                                 const String& /*FieldName*/) {}
};

// Registers Features (owned from then on) for a dataset class and its
// descendants; one for the same class replaces the old one.
void RegisterDatasetFeaturesEh(TClass DataSetClass, std::unique_ptr<TDatasetFeaturesEh> Features);
void UnregisterDatasetFeaturesEh(TClass DataSetClass);
// The features of the nearest registered class of DataSet, or none.
TDatasetFeaturesEh* FeaturesForDataSet(TDataSet* DataSet);

// --- the data service

using TDBGridEhServiceEvent = TClosure<void(TCustomDBGridEh* Grid)>;
// The generic text search of a grid, installed by the unit that has it
// (none: the grid's own search of its current column).
using TStandardFindTextProcEh = bool (*)(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                                         const TLocateTextSettingsEh& Settings);
extern TStandardFindTextProcEh StandardFindTextProc;

class TDBGridEhDataService : public TPersistent {
  QUILLA_CLASS(TDBGridEhDataService, TPersistent)
 public:
  TDBGridEhServiceEvent SortHandler;
  TDBGridEhServiceEvent FilterHandler;

  virtual bool StandardFindText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                                const TLocateTextSettingsEh& Settings);
  virtual bool StandardMoveRecords(TCustomDBGridEh* Grid, const std::vector<TBookmark>& Bookmarks, bool CheckOnly,
                                   int Target);
  virtual bool SearchText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                          const TLocateTextSettingsEh& Settings);
  virtual bool MoveDraggedRecords(TCustomDBGridEh* Grid, const std::vector<TBookmark>& Bookmarks, bool CheckOnly,
                                  int Target);
  virtual void FilterGrid(TCustomDBGridEh* Grid);
  virtual void SortGrid(TCustomDBGridEh* Grid);
  virtual void StandardFilterGrid(TCustomDBGridEh* Grid);
  virtual void StandardSortGrid(TCustomDBGridEh* Grid);
  virtual void ShowFindDialog(TCustomDBGridEh* Grid, const String& Text, bool Modal, const String& FieldName);

 protected:
  // The features of the grid's dataset, looked up only when the grid has a
  // data source with a dataset.
  static TDatasetFeaturesEh* Features(TCustomDBGridEh* Grid);
};

// The one service all grids use (made on first use).
TDBGridEhDataService* DBGridEhDataService();
