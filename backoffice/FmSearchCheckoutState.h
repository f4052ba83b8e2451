// The order-state search: the orders of one state (paid, returned, free)
// found by their number or by the period they were closed in, with the
// lines of the chosen one.
#pragma once

#include "FmOrderSearchBase.h"
#include "skin/SUICheckBox.h"
#include "vcl/Menus.h"

class TSearchCheckoutStateForm : public TOrderSearchBaseForm {
  QUILLA_CLASS(TSearchCheckoutStateForm, TOrderSearchBaseForm)
 public:
  explicit TSearchCheckoutStateForm(TComponent* AOwner) : TOrderSearchBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiRadioButton* R1 = nullptr;
  TsuiRadioButton* R2 = nullptr;
  TsuiRadioButton* R3 = nullptr;
  TsuiRadioButton* R4 = nullptr;
  TPopupMenu* pmOrderInfo = nullptr;
  TAction* atCheckOut = nullptr;

  // The state the search looks for.
  const String& State() const { return FState; }

  void FormShow(TObject* Sender);
  void atSelectStateExecute(TObject* Sender);

  bool Search() override;

 protected:
  TSearchCheckoutStateForm(TComponent* AOwner, TFormLayer) : TOrderSearchBaseForm(AOwner, FormLayer) {}
  String PrintState() override { return FState; }

 private:
  String FState = "结账";
};
