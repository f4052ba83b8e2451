// The base of the add / edit dialogs: a base window with OK and close
// buttons at the bottom of the frame and an edit mode.
#pragma once

#include "UBaseForm.h"
#include "skin/SUIButton.h"

class TDBEditBaseForm : public TBaseForm {
  QUILLA_CLASS(TDBEditBaseForm, TBaseForm)
 public:
  explicit TDBEditBaseForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiButton* btOK = nullptr;
  TsuiButton* btClose = nullptr;

  // 0 add, 1 edit.
  void SetEditMode(int Value) { FEditMode = Value; }
  int EditMode() const { return FEditMode; }
  void suiButton6Click(TObject* Sender);

 protected:
  TDBEditBaseForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}
  int FEditMode = 0;
};
