// The printed detail of one member order: its lines with the table,
// category, name, price, quantity, unit, discount and amount, the order's
// total and count, the member, the phones, the staff and the guests.
#pragma once

#include "FmRepBase.h"
#include "db/ADODB.h"

class TMemberOrderRep : public TRepBaseForm {
  QUILLA_CLASS(TMemberOrderRep, TRepBaseForm)
 public:
  explicit TMemberOrderRep(TComponent* AOwner) : TRepBaseForm(AOwner, FormLayer) { InitForm(); }

  TADOQuery* asOrderListFind = nullptr;
  TReportLabel* qrTitle = nullptr;
  TReportLabel* qlbOrderID = nullptr;
  TReportLabel* qlbCheckOutTableID = nullptr;
  TReportLabel* qlbSUMTotalPrice = nullptr;
  TReportLabel* qlbSumMenuNum = nullptr;
  TReportLabel* qlbCustomInfo = nullptr;
  TReportLabel* qlbCustomMob = nullptr;
  TReportLabel* qlbCOEMPName = nullptr;
  TReportLabel* qlbEMPName = nullptr;
  TReportLabel* qlbOtherInfo = nullptr;
  TReportBand* SummaryBand1 = nullptr;
  TReportLabel* qlbSUMTotalPrice1 = nullptr;
  TReportLabel* qlbSumMenuNum1 = nullptr;

  void SetTableName(const String& Value) { FTableName = Value; }
  void SetOrderID(const String& Value) { FOrderID = Value; }
  const String& TableName() const { return FTableName; }
  const String& OrderID() const { return FOrderID; }
  void OpenLines(const String& TableName, const String& OrderID);
  // The order's total (its minimum charge when that is larger) and item
  // count, shown in the header and the summary.
  TSumOrderXHV SumOrder(const String& TableName, const String& OrderID);

 protected:
  TMemberOrderRep(TComponent* AOwner, TFormLayer) : TRepBaseForm(AOwner, FormLayer) {}
  TReportLabel* TitleLabel() const override { return qrTitle; }

 private:
  String FTableName;
  String FOrderID;
};
