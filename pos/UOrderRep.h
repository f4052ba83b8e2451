// The printed detail of one bill: its lines with the table, category, name,
// price, quantity, unit, discount and amount, the bill's total and count.
#pragma once

#include "FmRepBase.h"
#include "db/ADODB.h"

class TOrderRep : public TRepBaseForm {
  QUILLA_CLASS(TOrderRep, TRepBaseForm)
 public:
  explicit TOrderRep(TComponent* AOwner) : TRepBaseForm(AOwner, FormLayer) { InitForm(); }

  TADOQuery* asOrderListFind = nullptr;
  TReportLabel* qrTitle = nullptr;
  TReportLabel* qlbOrderID = nullptr;
  TReportLabel* qlbCheckOutTableID = nullptr;
  TReportLabel* SUMTotalPrice = nullptr;
  TReportLabel* SumMenuNum = nullptr;
  TReportBand* SummaryBand1 = nullptr;
  TReportLabel* SUMTotalPrice1 = nullptr;
  TReportLabel* SumMenuNum1 = nullptr;

  void SetOrderID(const String& Value) { FOrderID = Value; }
  void SetTableName(const String& Value) { FTableName = Value; }
  const String& OrderID() const { return FOrderID; }
  const String& TableName() const { return FTableName; }
  void OpenLines(const String& TableName, const String& OrderID);
  void SumOrder(const String& TableName, const String& OrderID, TSumOrderXHV& Sum);

 protected:
  TOrderRep(TComponent* AOwner, TFormLayer) : TRepBaseForm(AOwner, FormLayer) {}
  TReportLabel* TitleLabel() const override { return qrTitle; }

 private:
  String FOrderID;
  String FTableName;
};
