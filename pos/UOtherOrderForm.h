// The counter-sale window: quick sales at the bar counter. Dishes are taken
// as in the take-away entry, without customer or member; each order is
// settled at once through the checkout dialog, after which the next order
// starts. Closing the window deletes the order still open.
#pragma once

#include "UOtherOrderKCForm.h"

class TOtherOrderForm : public TOtherOrderKCForm {
  QUILLA_CLASS(TOtherOrderForm, TOtherOrderKCForm)
 public:
  explicit TOtherOrderForm(TComponent* AOwner) : TOtherOrderKCForm(AOwner, FormLayer) { InitForm(); }

  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void atOKExecute(TObject* Sender);
  void atPrintExecute(TObject* Sender);
  void InitOrder() override;

 protected:
  TOtherOrderForm(TComponent* AOwner, TFormLayer) : TOtherOrderKCForm(AOwner, FormLayer) {}
  void StoreMenu() override;
};
