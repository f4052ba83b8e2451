/*
 * Searches the orders of one state and hands the outcome to ShowFound of the base window. The
 * radio buttons only set FState; Search and PrintState read it later, so a changed choice has no
 * effect on the orders already listed.
 */
#include "FmSearchCheckoutState.h"

#include "UDinDB.h"
#include "rtl/SysUtils.h"

QUILLA_PUBLISHED(TSearchCheckoutStateForm,
  Field("R1", &Self::R1),
  Field("R2", &Self::R2),
  Field("R3", &Self::R3),
  Field("R4", &Self::R4),
  Field("pmOrderInfo", &Self::pmOrderInfo),
  Field("atCheckOut", &Self::atCheckOut),
  Method("FormShow", &Self::FormShow),
  Method("atSelectStateExecute", &Self::atSelectStateExecute))

void TSearchCheckoutStateForm::FormShow(TObject* Sender) {
  R3->SetVisible(false);
  TOrderSearchBaseForm::FormShow(Sender);
  // Counter orders stand at the till, not at a table.
  dgOrderInfo->Columns()->Items(1)->Title()->SetCaption("收银机");
  dgTableOrderList->Columns()->Items(0)->Title()->SetCaption("收银机");
}

// The first checked button wins. With none checked FState keeps its last word, which is 结账 at the
// start.
void TSearchCheckoutStateForm::atSelectStateExecute(TObject*) {
  // Only the word changes; the search runs on F5.
  if (R1->Checked()) FState = "结账";
  else if (R2->Checked()) FState = "退单";
  else if (R4->Checked()) FState = "免费";
  else if (R3->Checked()) FState = "取消";
}

bool TSearchCheckoutStateForm::Search() {
  const TDateTime from = dtBeginDate->DateTime();
  const TDateTime to = dtEndDate->DateTime();
  const String number = Trim(etOrderID->Text());
  // The number counts only together with the chosen state. When that finds nothing, or the field
  // is blank, the period decides.
  bool found = !number.empty() && DinDB->FindOrderByIDAndState(number, FState);
  if (!found) found = DinDB->FindOrdersByEndTimeAndState(FState, from, to);
  return ShowFound(found);
}
