// The base of the checkout and order-entry dialogs: a base window with
// nothing of its own.
#pragma once

#include "UBaseForm.h"

class TDLLBaseForm : public TBaseForm {
  QUILLA_CLASS(TDLLBaseForm, TBaseForm)
 public:
  explicit TDLLBaseForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

 protected:
  TDLLBaseForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}
};
