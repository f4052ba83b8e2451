/*
 * Fills the printout of one order from the database. OpenLines loads the rows the report prints,
 * while SumOrder works out total and count and writes them to the header and summary labels. Both
 * select the order by the table name and order id passed in, not by the values kept through
 * SetTableName and SetOrderID, so pass both calls the same pair or the total will not belong to
 * the lines.
 */
#include "UMemberOrderRep.h"

#include <memory>

#include "UDinDB.h"
#include "db/JetSql.h"
#include "rtl/SysUtils.h"

QUILLA_PUBLISHED(TMemberOrderRep,
  Field("asOrderListFind", &Self::asOrderListFind),
  Field("qrTitle", &Self::qrTitle),
  Field("qlbOrderID", &Self::qlbOrderID),
  Field("qlbCheckOutTableID", &Self::qlbCheckOutTableID),
  Field("qlbSUMTotalPrice", &Self::qlbSUMTotalPrice),
  Field("qlbSumMenuNum", &Self::qlbSumMenuNum),
  Field("qlbCustomInfo", &Self::qlbCustomInfo),
  Field("qlbCustomMob", &Self::qlbCustomMob),
  Field("qlbCOEMPName", &Self::qlbCOEMPName),
  Field("qlbEMPName", &Self::qlbEMPName),
  Field("qlbOtherInfo", &Self::qlbOtherInfo),
  Field("SummaryBand1", &Self::SummaryBand1),
  Field("qlbSUMTotalPrice1", &Self::qlbSUMTotalPrice1),
  Field("qlbSumMenuNum1", &Self::qlbSumMenuNum1))

namespace {

// Used on both OrderList and OrderInfo, so it may name only columns that the two tables share.
String OrderWhere(const String& TableName, const String& OrderID) {
  return " where TableName6 = " + SqlQuoted(TableName) + " and OrderID =" + SqlQuoted(OrderID);
}

}  // namespace

void TMemberOrderRep::OpenLines(const String& TableName, const String& OrderID) {
  asOrderListFind->Close();
  asOrderListFind->SetConnection(FUIf.Connection);
  // ARTotal is calculated by the query from LineAmountSql and is not read as a column; SortID
  // fixes the printed order.
  asOrderListFind->SQL()->SetText(
      " select  Discount, MenuName, MenuNum, " + String(LineAmountSql) + " as ARTotal, MenuUnit, Price, "
      "SubTableName6,TypeName From OrderList " +
      OrderWhere(TableName, OrderID) + " Order by SortID ");
  asOrderListFind->Open();
}

TSumOrderXHV TMemberOrderRep::SumOrder(const String& TableName, const String& OrderID) {
  TSumOrderXHV sum;
  Currency count;
  // Fills the total and the count by reference, so it has to run before the comparison with
  // LowPrice.
  SumOrderLinesOn(FUIf.Connection, TableName, OrderID, false, sum.SumTotal, count);
  sum.Count = static_cast<float>(count.ToDouble());
  sum.CountText = FormatCurr("0.00", count);
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(FUIf.Connection);
  // The minimum charge stands when the lines come to less.
  q->SQL()->SetText("select LowPrice  from OrderInfo" + OrderWhere(TableName, OrderID));
  q->Open();
  if (!q->IsEmpty()) {
    // Lines of 80.00 with a LowPrice of 100.00 give 100.00, while lines of 120.00 stay as they
    // are. Without an OrderInfo row the sum of the lines stands.
    const Currency low = q->FieldByName("LowPrice")->AsCurrency();
    if (low > sum.SumTotal) sum.SumTotal = low;
  }
  const String total = FormatCurr("0.00", sum.SumTotal);
  qlbSUMTotalPrice->SetCaption(total);
  qlbSUMTotalPrice1->SetCaption(total);
  qlbSumMenuNum->SetCaption(sum.CountText);
  qlbSumMenuNum1->SetCaption(sum.CountText);
  return sum;
}
