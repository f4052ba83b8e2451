#include "UKCGLMDMainForm.h"

#include <memory>

#include "ULoginListKCForm.h"

QUILLA_PUBLISHED(TKCGLMDMainForm,
  Field("miOutSell", &Self::miOutSell),
  Field("miTempOrderAppend", &Self::miTempOrderAppend),
  Field("btTempOrderAppend", &Self::btTempOrderAppend),
  Field("btGZCheckout", &Self::btGZCheckout),
  Field("btMemberInfo", &Self::btMemberInfo),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("FormCloseQuery", &Self::FormCloseQuery),
  Method("atQuickInputBaseExecute", &Self::atQuickInputBaseExecute))

void TKCGLMDMainForm::FormCreate(TObject* Sender) {
  TInitMainBaseForm::FormCreate(Sender);
  // The cashier's own menu items sit second under the guests and fourth
  // under the checkout.
  if (miOutSell) miOutSell->SetMenuIndex(1);
  if (miTempOrderAppend) miTempOrderAppend->SetMenuIndex(3);
}

void TKCGLMDMainForm::FormShow(TObject* Sender) {
  TInitMainBaseForm::FormShow(Sender);
  std::unique_ptr<TLoginListKCForm> login(new TLoginListKCForm(Application));
  if (RunLogin(login.get())) {
    WriteSysLog("登陆:" + Caption());
    fcStatusBarBase->Panels()->GetItem(2)->SetText("操作员:" + FUIf.EMPName);
  } else {
    FQuietClose = true;
    Close();
  }
  login.reset();
  SetShortCuts();
  FAutoMemoCounter = "1";
}

void TKCGLMDMainForm::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TInitMainBaseForm::FormCloseQuery(Sender, CanClose);
}

void TKCGLMDMainForm::atQuickInputBaseExecute(TObject*) {
  if (etQuickInputBase && etQuickInputBase->CanFocus()) etQuickInputBase->SetFocus();
}

void TKCGLMDMainForm::SetShortCuts() {
  TInitMainBaseForm::SetShortCuts();
  atDeleteOrExitBase->SetShortCut(VK_DELETE);
  atCheckoutBase->SetShortCut(VK_F5);
  atBlankOutBase->SetShortCut(VK_F4);
  atPrinterBase->SetShortCut(VK_F9);
}

void TKCGLMDMainForm::ClearShortCuts() {
  TInitMainBaseForm::ClearShortCuts();
  for (TAction* a : {atDeleteOrExitBase, atCheckoutBase, atBlankOutBase, atPrinterBase})
    if (a) a->SetShortCut(0);
}

void TKCGLMDMainForm::BlockShortCuts() {
  TInitMainBaseForm::BlockShortCuts();
  for (TAction* a : {atDeleteOrExitBase, atCheckoutBase, atBlankOutBase, atPrinterBase})
    if (a) a->SetShortCut(BlockedKey);
}
