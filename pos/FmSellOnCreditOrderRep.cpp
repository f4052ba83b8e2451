/*
 * Works out a bill's total and item count, then puts them both in the caller's Sum and in two
 * pairs of report captions. SumOrderLinesOn adds up the lines first; the OrderInfo query that
 * follows can only raise that total, so the captions are set last.
 */
#include "FmSellOnCreditOrderRep.h"

#include <memory>

#include "UDinDB.h"
#include "db/JetSql.h"
#include "rtl/SysUtils.h"

QUILLA_PUBLISHED(TSellOnCreditOrderRep,
  Field("qlbIsMemberOrder", &Self::qlbIsMemberOrder),
  Field("qlbCOEMPName", &Self::qlbCOEMPName),
  Field("qlbEMPName", &Self::qlbEMPName),
  Field("qlbCustomInfo", &Self::qlbCustomInfo),
  Field("qlbCustomMob", &Self::qlbCustomMob),
  Field("qlbOtherInfo", &Self::qlbOtherInfo))

void TSellOnCreditOrderRep::SumOrder(const String& TableName, const String& OrderID, TSumOrderXHV& Sum) {
  const String where = " where TableName6 = " + SqlQuoted(TableName) + " and OrderID =" + SqlQuoted(OrderID);
  Currency total, count;
  SumOrderLinesOn(FUIf.Connection, TableName, OrderID, false, total, count);
  Sum.Count = static_cast<float>(count.ToDouble());
  Sum.CountText = FormatCurr("0.00", count);
  std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
  q->SetConnection(FUIf.Connection);
  q->SQL()->SetText("select LowPrice  from OrderInfo" + where);
  q->Open();
  if (!q->IsEmpty()) {
    const Currency lowPrice = q->FieldByName("LowPrice")->AsCurrency();
    // Lines of 80.00 with a LowPrice of 100.00 give 100.00, while lines of 120.00 stay at 120.00.
    // With no OrderInfo row the sum of the lines stands.
    if (lowPrice > total) total = lowPrice;
  }
  Sum.SumTotal = total;
  const String text = FormatFloat("0.00", total);
  SUMTotalPrice->SetCaption(text);
  SUMTotalPrice1->SetCaption(text);
  SumMenuNum->SetCaption(Sum.CountText);
  SumMenuNum1->SetCaption(Sum.CountText);
}
