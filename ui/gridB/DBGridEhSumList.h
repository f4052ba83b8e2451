// The data grid's sum list: the aggregate engine owned by a grid, inactive
// until the grid's footers switch it on, and calculating also while the grid
// is designed; at design time it never replaces the dataset's handlers.
#pragma once

#include "gridB/DBSumLst.h"

class TDBGridEhSumList : public TDBSumListProducer {
  QUILLA_CLASS(TDBGridEhSumList, TDBSumListProducer)
 public:
  explicit TDBGridEhSumList(TComponent* Grid);

  // Published notifications, as closures the form reader binds by name.
  const TNotifyEvent& GetOnRecalcAll() const { return OnRecalcAll; }
  void SetOnRecalcAll(const TNotifyEvent& Value) { OnRecalcAll = Value; }
  const TNotifyEvent& GetOnAfterRecalcAll() const { return OnAfterRecalcAll; }
  void SetOnAfterRecalcAll(const TNotifyEvent& Value) { OnAfterRecalcAll = Value; }
  const TNotifyEvent& GetSumListChanged() const { return SumListChanged; }
  void SetSumListChanged(const TNotifyEvent& Value) { SumListChanged = Value; }

  void HookDataSetEvents() override;
  void RestoreDataSetEvents() override;

 private:
  bool GridDesigning() const;
};
