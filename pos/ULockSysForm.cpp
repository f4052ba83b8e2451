/*
 * Vetoes a close of the window until the typed text equals FUIf.EMPPassword exactly; a refusal
 * puts the focus back in the field.
 */
#include "ULockSysForm.h"

QUILLA_PUBLISHED(TLockSysForm,
  Field("lbLockPass", &Self::lbLockPass),
  Field("etLockPass", &Self::etLockPass),
  Field("btUnlock", &Self::btUnlock),
  Method("FormCloseQuery", &Self::FormCloseQuery))

void TLockSysForm::FormCloseQuery(TObject*, bool& CanClose) {
  if (etLockPass->Text() != FUIf.EMPPassword) {
    Application->MessageBox("解锁密码错误码！", "提示", MB_OK);
    CanClose = false;
    etLockPass->SetFocus();
    return;
  }
  CanClose = true;
}
