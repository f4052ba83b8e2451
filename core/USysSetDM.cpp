/*
 * Appends, marks and searches the member-card transactions in MemberRec over the database module's
 * connection, so DinDB must exist before any of it runs. A transaction is stored under this
 * counter's number, and marking at handover picks rows by that same number, so the two must agree.
 * A search leaves its rows open in DinDB->asMemberRec, and the next search replaces them.
 */
#include "USysSetDM.h"

#include <memory>

#include "UDinDB.h"
#include "UShiftHandover.h"
#include "db/JetSql.h"

TSysSetDM* SysSetDM = nullptr;

QUILLA_PUBLISHED(TSysSetDM,
  Field("asTakenIncomTable", &Self::asTakenIncomTable),
  Field("asTakenIncomTableRec", &Self::asTakenIncomTableRec),
  Field("dsTakenIncomTable", &Self::dsTakenIncomTable),
  Field("dsTakenIncomTableRec", &Self::dsTakenIncomTableRec))

namespace {

// Zero-padded from year down to second, so moments in this form sort as text in time order:
// "2024-03-09 08:05:00" comes before "2024-03-10 07:00:00".
const char* const MomentFormat = "yyyy-MM-dd HH:mm:ss";

std::unique_ptr<TADOQuery> Query(const String& Sql) {
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(DinDB->ADOMainC);
  q->SQL()->SetText(Sql);
  q->Open();
  return q;
}

}  // namespace

TSysSetDM::TSysSetDM(TComponent* AOwner) : TDataModule(AOwner) {
  SysSetDM = this;
  try {
    InitFromResource();
    // A voucher edited in its window is written back with the values the
    // list read: one another PC changed since is not written over.
    asTakenIncomTable->UpdateCriteria = TCustomADODataSet::ucChangedColumns;
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the pointer must be
    // cleared here or it would dangle.
    if (SysSetDM == this) SysSetDM = nullptr;
    throw;
  }
}

TSysSetDM::~TSysSetDM() {
  DoDestroy();
  // A module created later has taken the pointer over and keeps it.
  if (SysSetDM == this) SysSetDM = nullptr;
}

bool TSysSetDM::InsertMemberRec(const TMemberRec& Rec) {
  auto q = Query(" Select * from MemberRec where AutoID = 0");
  auto f = [&q](const char* name) { return q->FieldByName(name); };
  q->Insert();
  f("MemberCode")->SetAsString(Rec.MemberCode);
  f("MemberName")->SetAsString(Rec.MemberName);
  f("ExchangeDateTime")->SetAsString(Rec.ExchangeDateTime);
  f("ChalkItUpDateTime")->SetAsString(Rec.ChalkItUpDateTime);
  f("IsChalkItUp")->SetAsString(Rec.IsChalkItUp);
  f("ExchangeType")->SetAsString(Rec.ExchangeType);
  f("ExchangeMoney")->SetAsCurrency(Rec.ExchangeMoney);
  f("OrderID")->SetAsString(Rec.OrderID);
  f("COEMPID")->SetAsString(Rec.COEMPID);
  f("COEMPName")->SetAsString(Rec.COEMPName);
  f("SysID")->SetAsInteger(Rec.SysID);
  // MarkMemberRecRecorded finds the row by this number; a row without one would count as counter
  // 01's.
  f("FrontID")->SetAsString(CounterNumber());
  q->Post();
  q->Close();
  return true;
}

bool TSysSetDM::MarkMemberRecRecorded(const TMemberRecRecEdit& Edit) {
  // One statement: the rows are marked all together or not at all, also
  // when the program dies half-way. This counter's rows only: each counter
  // hands over its own.
  const String shift = Edit.ShiftID > 0 ? ", ShiftID = " + std::to_string(Edit.ShiftID) : String();
  // Rows already booked fail the ChalkItUpNo condition and keep their shift. With a ShiftID of 0
  // the column is left out and stays as it was. No matching row is not an error.
  DinDB->ADOMainC->Execute(" update MemberRec set IsChalkItUp = " + SqlQuoted(Edit.IsChalkItUp) +
                           ", ChalkItUpDateTime = " + SqlQuoted(Edit.ChalkItUpDateTime) + shift +
                           " where SysID = " + std::to_string(Edit.SysID) + " and IsChalkItUp =" +
                           SqlQuoted(ChalkItUpNo) + " and " + CounterRowsSql(CounterNumber()));
  return true;
}

bool TSysSetDM::FindMemberRec(const String& Text, const String& ExchangeType, const String& Comparison,
                              TDateTime From, TDateTime To) {
  // The comparison goes into the statement as it is, so only the plain
  // operators are taken.
  static const char* const operators[] = {"=", "<>", "<", ">", "<=", ">="};
  bool known = false;
  for (const char* op : operators) known = known || Comparison == op;
  // Raised before the dataset is touched, so the previous list stays open.
  if (!known) DatabaseError("Invalid comparison '" + Comparison + "'", this);

  const String text = Trim(Text);
  auto build = [&](const char* column) {
    String sql = " select * from MemberRec  where SysID = " + String("7") + " and MemberCode " + Comparison +
                 SqlQuoted(WalkInMemberCode);
    if (ExchangeType != "*") sql += " and ExchangeType = " + SqlQuoted(ExchangeType);
    if (!text.empty()) sql += String(column) + SqlLikePattern(text);
    // Both ends are included, to the whole second.
    sql += " and ExchangeDateTime>=" + SqlQuoted(FormatDateTime(MomentFormat, From)) +
           " and ExchangeDateTime<=" + SqlQuoted(FormatDateTime(MomentFormat, To)) + " Order by AutoID ";
    return sql;
  };
  TADOQuery* recs = DinDB->asMemberRec;
  recs->Close();
  recs->SQL()->SetText(build(" and MemberCode  like "));
  recs->Open();
  // Names are tried only when no code matches, so one matching code hides every match by name.
  if (recs->IsEmpty()) {
    recs->Close();
    recs->SQL()->SetText(build(" and MemberName  like "));
    recs->Open();
  }
  return !recs->IsEmpty();
}
