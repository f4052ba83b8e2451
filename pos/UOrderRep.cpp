/*
 * Fills the printed bill from the database: one method loads the order's lines into the report's
 * query, the other puts its total and count into the labels, each working from the table name and
 * order number passed in, not the stored ones.
 */
#include "UOrderRep.h"

#include "UDinDB.h"
#include "db/JetSql.h"
#include "rtl/SysUtils.h"

QUILLA_PUBLISHED(TOrderRep,
  Field("asOrderListFind", &Self::asOrderListFind),
  Field("qrTitle", &Self::qrTitle),
  Field("qlbOrderID", &Self::qlbOrderID),
  Field("qlbCheckOutTableID", &Self::qlbCheckOutTableID),
  Field("SUMTotalPrice", &Self::SUMTotalPrice),
  Field("SumMenuNum", &Self::SumMenuNum),
  Field("SummaryBand1", &Self::SummaryBand1),
  Field("SUMTotalPrice1", &Self::SUMTotalPrice1),
  Field("SumMenuNum1", &Self::SumMenuNum1))

void TOrderRep::OpenLines(const String& TableName, const String& OrderID) {
  asOrderListFind->Close();
  asOrderListFind->SetConnection(FUIf.Connection);
  // A line must match both table and order number; its amount is worked out in the query and
  // returned as ARTotal.
  asOrderListFind->SQL()->SetText(
      " select  Discount, MenuName, MenuNum, " + String(LineAmountSql) + " as ARTotal, MenuUnit, Price, "
      "SubTableName6,TypeName From OrderList  where  TableName6 = " +
      SqlQuoted(TableName) + " and OrderID =" + SqlQuoted(OrderID) + " Order by SortID ");
  asOrderListFind->Open();
}

void TOrderRep::SumOrder(const String& TableName, const String& OrderID, TSumOrderXHV& Sum) {
  SumOrderOn(FUIf.Connection, TableName, OrderID, Sum);
  // Two decimals are forced, so 12.5 prints as 12.50; both total labels share this one text and
  // cannot differ.
  const String total = FormatFloat("0.00", Sum.SumTotal);
  SUMTotalPrice->SetCaption(total);
  SUMTotalPrice1->SetCaption(total);
  SumMenuNum->SetCaption(Sum.CountText);
  SumMenuNum1->SetCaption(Sum.CountText);
}
