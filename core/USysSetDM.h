// The settings module: the voucher datasets and the member-card
// transaction operations, on the database module's connection.
#pragma once

#include "USharedRecords.h"
#include "classes/DataModule.h"
#include "db/ADODB.h"
#include "rtl/DateUtils.h"

class TSysSetDM : public TDataModule {
  QUILLA_CLASS(TSysSetDM, TDataModule)
 public:
  // Needs the database module (DinDB) created first.
  explicit TSysSetDM(TComponent* AOwner);
  ~TSysSetDM() override;

  TADOQuery* asTakenIncomTable = nullptr;
  TADOQuery* asTakenIncomTableRec = nullptr;
  TDataSource* dsTakenIncomTable = nullptr;
  TDataSource* dsTakenIncomTableRec = nullptr;

  // Appends one member-card transaction.
  bool InsertMemberRec(const TMemberRec& Rec);
  // Marks every transaction of the record's SysID still "未记" with the
  // record's word and time (shift handover).
  bool MarkMemberRecRecorded(const TMemberRecRecEdit& Edit);
  // Lists on DinDB->asMemberRec the transactions of the period whose member
  // code compares to the walk-in guest's by `Comparison` ("<>" leaves the
  // walk-in guest out), of one exchange type ("*" for all), whose code, else
  // name, contains `Text` (any when empty). Comparison must be one of
  // = <> < > <= >=; anything else raises EDatabaseError.
  bool FindMemberRec(const String& Text, const String& ExchangeType, const String& Comparison, TDateTime From,
                     TDateTime To);
};

extern TSysSetDM* SysSetDM;
