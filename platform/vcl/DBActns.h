// Standard data-set actions: move, insert, delete, edit, post, cancel and
// refresh the dataset of a data source (the one given, or the one of the
// data control acted on).
#pragma once

#include "db/DB.h"
#include "vcl/ActnList.h"

class TDataSetAction : public TAction {
  QUILLA_CLASS(TDataSetAction, TAction)
 public:
  explicit TDataSetAction(TComponent* AOwner) : TAction(AOwner) {}
  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* Value);
  bool HandlesTarget(TObject* Target) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TDataSet* GetDataSet(TObject* Target) const;

 private:
  TDataSource* FDataSource = nullptr;
};

#define QUILLA_DATASET_ACTION(Cls)                         \
  class Cls : public TDataSetAction {                      \
    QUILLA_CLASS(Cls, TDataSetAction)                      \
   public:                                                 \
    using TDataSetAction::TDataSetAction;                  \
    void ExecuteTarget(TObject* Target) override;          \
    void UpdateTarget(TObject* Target) override;           \
  };

QUILLA_DATASET_ACTION(TDataSetFirst)
QUILLA_DATASET_ACTION(TDataSetPrior)
QUILLA_DATASET_ACTION(TDataSetNext)
QUILLA_DATASET_ACTION(TDataSetLast)
QUILLA_DATASET_ACTION(TDataSetInsert)
QUILLA_DATASET_ACTION(TDataSetDelete)
QUILLA_DATASET_ACTION(TDataSetEdit)
QUILLA_DATASET_ACTION(TDataSetPost)
QUILLA_DATASET_ACTION(TDataSetCancel)
QUILLA_DATASET_ACTION(TDataSetRefresh)

#undef QUILLA_DATASET_ACTION
