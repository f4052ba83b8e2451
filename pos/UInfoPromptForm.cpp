/*
 * Lists the members picked by BirthdayWhere for today and FPromptDay, then closes by itself when
 * TimerClose fires. A mouse press in the grid puts the closing off.
 */
#include "UInfoPromptForm.h"

#include "UInitMainBaseForm.h"
#include "rtl/DateUtils.h"

QUILLA_PUBLISHED(TInfoPromptForm,
  Field("asMemberInfoB", &Self::asMemberInfoB),
  Field("dsMemberInfoB", &Self::dsMemberInfoB),
  Field("dbgPrompt", &Self::dbgPrompt),
  Field("TimerClose", &Self::TimerClose),
  Method("FormShow", &Self::FormShow),
  Method("TimerCloseTimer", &Self::TimerCloseTimer),
  Method("dbgPromptMouseDown", &Self::dbgPromptMouseDown))

void TInfoPromptForm::FormShow(TObject* Sender) {
  TIBaseForm::FormShow(Sender);
  LoadBirthdays(Date());
  TimerClose->SetEnabled(true);
}

void TInfoPromptForm::LoadBirthdays(TDateTime Today) {
  asMemberInfoB->Close();
  asMemberInfoB->SetConnection(FUIf.Connection);
  // Rows whose MemberCode is eight dashes are kept out of the list.
  asMemberInfoB->SQL()->SetText(" select * from MemberInfo where MemberCode <>'--------' and  " +
                                TInitMainBaseForm::BirthdayWhere(Today, FPromptDay));
  asMemberInfoB->Open();
}

void TInfoPromptForm::TimerCloseTimer(TObject*) {
  // Stopped first so that it cannot fire again while the window closes.
  TimerClose->SetEnabled(false);
  Close();
}

void TInfoPromptForm::dbgPromptMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  // Switching off and on restarts the count, so each press gives a full 10 seconds from that
  // moment.
  TimerClose->SetEnabled(false);
  TimerClose->SetInterval(10000);
  TimerClose->SetEnabled(true);
}
