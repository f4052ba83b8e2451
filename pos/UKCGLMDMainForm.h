// The cashier window: the program's main window, on the main-window base.
// It logs the operator in at its first showing and adds the cashier's own
// short-cut keys (Del, F5, F4, F9) to the base's.
#pragma once

#include "UInitMainBaseForm.h"

class TKCGLMDMainForm : public TInitMainBaseForm {
  QUILLA_CLASS(TKCGLMDMainForm, TInitMainBaseForm)
 public:
  explicit TKCGLMDMainForm(TComponent* AOwner) : TInitMainBaseForm(AOwner, FormLayer) { InitForm(); }

  TMenuItem* miOutSell = nullptr;
  TMenuItem* miTempOrderAppend = nullptr;
  TsuiButton* btTempOrderAppend = nullptr;
  TsuiButton* btGZCheckout = nullptr;
  TsuiButton* btMemberInfo = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void atQuickInputBaseExecute(TObject* Sender);

  void SetShortCuts() override;
  void ClearShortCuts() override;
  void BlockShortCuts() override;

  // The counter of the automatic held-order remarks.
  const String& AutoMemoCounter() const { return FAutoMemoCounter; }

 protected:
  TKCGLMDMainForm(TComponent* AOwner, TFormLayer) : TInitMainBaseForm(AOwner, FormLayer) {}
  String FAutoMemoCounter = "1";
};
