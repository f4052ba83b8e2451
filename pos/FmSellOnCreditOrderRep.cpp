#include "FmSellOnCreditOrderRep.h"

QUILLA_PUBLISHED(TSellOnCreditOrderRep,
  Field("qlbIsMemberOrder", &Self::qlbIsMemberOrder),
  Field("qlbCOEMPName", &Self::qlbCOEMPName),
  Field("qlbEMPName", &Self::qlbEMPName),
  Field("qlbCustomInfo", &Self::qlbCustomInfo),
  Field("qlbCustomMob", &Self::qlbCustomMob),
  Field("qlbOtherInfo", &Self::qlbOtherInfo))
