// The login dialog the cashier window opens: the login dialog with its own
// top picture.
#pragma once

#include "ULoginListBaseForm.h"

class TLoginListKCForm : public TLoginListBaseForm {
  QUILLA_CLASS(TLoginListKCForm, TLoginListBaseForm)
 public:
  explicit TLoginListKCForm(TComponent* AOwner) : TLoginListBaseForm(AOwner, FormLayer) { InitForm(); }
};
