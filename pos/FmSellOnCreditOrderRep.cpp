#include "FmSellOnCreditOrderRep.h"

#include <memory>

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
  std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
  q->SetConnection(FUIf.Connection);
  q->SQL()->SetText(
      " select Sum(((MenuNum+ExitNum)*Price)*Discount) as SumARTotal , Sum(MenuNum+ExitNum) as MenuNumTotal  from "
      "OrderList" + where);
  q->Open();
  Currency total = q->FieldByName("SumARTotal")->AsCurrency();
  Sum.Count = static_cast<float>(q->FieldByName("MenuNumTotal")->AsFloat());
  Sum.CountText = FormatFloat("0.00", static_cast<long double>(Sum.Count));
  q->Close();
  q->SQL()->SetText("select LowPrice  from OrderInfo" + where);
  q->Open();
  if (!q->IsEmpty()) {
    const Currency lowPrice = q->FieldByName("LowPrice")->AsCurrency();
    if (lowPrice > total) total = lowPrice;
  }
  Sum.SumTotal = total;
  const String text = FormatFloat("0.00", total);
  SUMTotalPrice->SetCaption(text);
  SUMTotalPrice1->SetCaption(text);
  SumMenuNum->SetCaption(Sum.CountText);
  SumMenuNum1->SetCaption(Sum.CountText);
}
