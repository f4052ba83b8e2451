#include "FmSearchHistoryRec.h"

#include "UDinDB.h"
#include "rtl/SysUtils.h"

QUILLA_PUBLISHED(TSearchHistoryRecForm,
  Field("etTableID", &Self::etTableID))

bool TSearchHistoryRecForm::Search() {
  const TDateTime from = dtBeginDate->DateTime();
  const TDateTime to = dtEndDate->DateTime();
  // A number that finds nothing falls back to the table, and that to the
  // period.
  const String number = Trim(etOrderID->Text());
  bool found = !number.empty() && DinDB->FindOrderByID(number);
  if (!found) {
    const String table = Trim(etTableID->Text());
    found = !table.empty() && DinDB->FindOrdersByTable(table);
    if (!found) found = DinDB->FindOrdersByEndTime(from, to);
  }
  return ShowFound(found);
}

String TSearchHistoryRecForm::PrintState() { return DinDB->asOrderInfo->FieldByName("OrderState")->AsString(); }
