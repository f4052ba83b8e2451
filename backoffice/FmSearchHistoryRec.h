// The history search: orders found by their number, else by their table,
// else by the period they were closed in, with the lines of the chosen one.
#pragma once

#include "FmOrderSearchBase.h"

class TSearchHistoryRecForm : public TOrderSearchBaseForm {
  QUILLA_CLASS(TSearchHistoryRecForm, TOrderSearchBaseForm)
 public:
  explicit TSearchHistoryRecForm(TComponent* AOwner) : TOrderSearchBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiEdit* etTableID = nullptr;

  bool Search() override;

 protected:
  TSearchHistoryRecForm(TComponent* AOwner, TFormLayer) : TOrderSearchBaseForm(AOwner, FormLayer) {}
  // The state of the order on the current row.
  String PrintState() override;
};
