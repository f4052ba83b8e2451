// The printed detail of a bill on account: the bill detail report with the
// member flag, the closing and ordering staff, the customer, the contact
// phones and the guest and table counts in its page header.
#pragma once

#include "UOrderRep.h"

class TSellOnCreditOrderRep : public TOrderRep {
  QUILLA_CLASS(TSellOnCreditOrderRep, TOrderRep)
 public:
  explicit TSellOnCreditOrderRep(TComponent* AOwner) : TOrderRep(AOwner, FormLayer) { InitForm(); }

  TReportLabel* qlbIsMemberOrder = nullptr;
  TReportLabel* qlbCOEMPName = nullptr;
  TReportLabel* qlbEMPName = nullptr;
  TReportLabel* qlbCustomInfo = nullptr;
  TReportLabel* qlbCustomMob = nullptr;
  TReportLabel* qlbOtherInfo = nullptr;

  // The bill's total is the sum of all its lines, raised to the minimum
  // charge when that is larger; the labels show it and the item count.
  void SumOrder(const String& TableName, const String& OrderID, TSumOrderXHV& Sum);

 protected:
  TSellOnCreditOrderRep(TComponent* AOwner, TFormLayer) : TOrderRep(AOwner, FormLayer) {}
};
