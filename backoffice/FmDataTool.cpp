/*
 * Empties chosen parts of the shop's database or replaces the whole of it, for one operator only.
 * atOKExecute checks the operator and hands over to the virtual RunSelected, which picks the
 * action by the radio button checked. Each action asks before it changes data and returns false
 * when it was declined or not carried through. ClearBusinessData and ClearMasterData need no form,
 * only a connection, and put their deletions into one transaction.
 */
#include "FmDataTool.h"

#include <functional>
#include <memory>

#include "UDatabaseFile.h"
#include "UDinDB.h"
#include "UPublicFunc.h"
#include "UShopServer.h"
#include "UTransaction.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TDateToolForm,
  Field("rbInitDB", &Self::rbInitDB),
  Field("rdDeleteOrderDate", &Self::rdDeleteOrderDate),
  Field("rdDeleteSysLog", &Self::rdDeleteSysLog),
  Field("rdDeleteTriansmitLog", &Self::rdDeleteTriansmitLog),
  Field("lbNote", &Self::lbNote),
  Field("btOK", &Self::btOK),
  Field("btClose", &Self::btClose),
  Method("FormCreate", &Self::FormCreate),
  Method("atOKExecute", &Self::atOKExecute))

QUILLA_PUBLISHED(TSysDataToolForm,
  Field("rdDeleteAllData", &Self::rdDeleteAllData))

namespace {

void Tell(const String& Text) { Application->MessageBox(Text, "提示", MB_OK | MB_ICONINFORMATION); }
bool Ask(const String& Text) { return Application->MessageBox(Text, "提示", MB_YESNO | MB_ICONQUESTION) == IDYES; }

// The shop's data is never emptied under counters selling on it: told, and
// true, while other counters are connected to the server.
bool OthersConnected(TADOConnection* Connection) {
  const String refusal = ReplacementRefusal(Connection);
  if (refusal.empty()) return false;
  Application->MessageBox(refusal, "警告", MB_OK | MB_ICONWARNING);
  return true;
}

}  // namespace

void TDateToolForm::FormCreate(TObject* Sender) {
  TBaseForm::FormCreate(Sender);
  SetRestart(0);
}

// The operator check stands here, ahead of the virtual RunSelected, so it also covers the action a
// derived form adds.
void TDateToolForm::atOKExecute(TObject*) {
  if (FUIf.EMPID != "Admin") {
    Tell("你不是“Admin”用户，没有权限！");
    return;
  }
  RunSelected();
}

// Initialising and deleting the business data end the dialog with mrOk, but only when they return
// true. After a declined question, or after clearing the terminal data or the log, the form stays
// open for another choice.
void TDateToolForm::RunSelected() {
  if (rbInitDB->Checked()) {
    if (InitDatabase()) SetModalResult(mrOk);
  } else if (rdDeleteTriansmitLog->Checked()) {
    DeleteTerminalData();
  } else if (rdDeleteSysLog->Checked()) {
    DeleteSystemLog();
  } else if (rdDeleteOrderDate->Checked()) {
    if (DeleteBusinessData()) SetModalResult(mrOk);
  }
}

void TDateToolForm::ExecAll(std::initializer_list<const char*> Statements) {
  for (const char* sql : Statements) FUIf.Connection->Execute(sql);
}

bool TDateToolForm::InitDatabase() {
  const String source = Trim(ProgramFolder() + "Backup/" + "InitDB.dat");
  if (!FileExists(source)) {
    Tell("初始化文件不存在！");
    return false;
  }
  const String target = ProgramFolder() + "DataBase/" + DinDB->DBFileName + ".dat";
  if (!Ask("数据库初始化，数据将消除，执行吗！")) return false;
  // Only a checked copy of the initial database, one of this program,
  // replaces the working one; a failed copy leaves the working one as it was.
  const TDatabaseReplacement done = ReplaceDatabaseFile(DinDB->ADOMainC, source, target);
  // Either text being filled means the replacement did not go through. Changed decides whether the
  // message says that the working database was left untouched, and a refusal goes before a failure
  // as the reason given.
  if (!done.Refusal.empty() || !done.Failure.empty()) {
    Application->MessageBox((done.Changed ? "初始化失败！\n" : "初始化失败，数据库未被改动！\n") +
                                (done.Refusal.empty() ? done.Failure : done.Refusal),
                            "警告", MB_OK | MB_ICONWARNING);
    return false;
  }
  Tell("初始化完成,请重新启动系统！");
  SetRestart(1);
  return true;
}

bool TDateToolForm::DeleteTerminalData() {
  if (!Ask("删除所有点菜终端数据，执行吗！")) return false;
  ExecAll({"delete * from TriansmitLog  ", "delete * from TriansmitLogBak  "});
  Tell("所有点菜终端数据被删除！");
  return true;
}

bool TDateToolForm::DeleteSystemLog() {
  if (!Ask("删除所有系统日志，执行吗！")) return false;
  ExecAll({"delete * from PubSystemLog  "});
  Tell("所有系统日志被删除！");
  return true;
}

bool TDateToolForm::DeleteBusinessData() {
  // The check for other counters comes first, so the operator is not asked about a deletion that
  // cannot go ahead.
  if (OthersConnected(FUIf.Connection) || !Ask("删除所有营业数据，执行吗！")) return false;
  ClearBusinessData(FUIf.Connection);
  Tell("所有营业数据被删除，请重新启动系统！");
  SetRestart(1);
  return true;
}

namespace {

// Runs the statements, then More, on Connection as one unit of work.
void ExecAsOneUnit(TADOConnection* Connection, std::initializer_list<const char*> Statements,
                   const std::function<void()>& More = nullptr) {
  // Commit comes last, so an exception from a statement or from More leaves before it and nothing
  // is committed. More must work on this same Connection for its changes to belong to the unit.
  TTransaction work(Connection);
  for (const char* sql : Statements) Connection->Execute(sql);
  if (More) More();
  work.Commit();
}

}  // namespace

void ClearBusinessData(TADOConnection* Connection) {
  ExecAsOneUnit(Connection,
                {"delete * from OrderInfo  ", "delete * from OrderList  ", "delete * from OrderListSet  ",
                 "delete * from OrderTable  ", "delete * from OrderCustomInfo ", "delete * from OrderInfoBak  ",
                 "delete * from OrderListBak  ", "delete * from OrderListSetBak  ", "delete * from OrderTableBak  ",
                 "delete * from TableBufXHV  ", "delete * from TableBufXHVT  "},
                [Connection] {
                  // The query has no owner component, so the unique_ptr frees it, also when
                  // posting a row throws.
                  auto tables = std::make_unique<TADOQuery>(nullptr);
                  tables->SetConnection(Connection);
                  tables->SQL()->SetText("Select * from TableInfo where TableState > 0 ");
                  tables->Open();
                  tables->First();
                  while (!tables->Eof()) {
                    tables->Edit();
                    tables->FieldByName("TableState")->SetAsInteger(0);
                    tables->Post();
                    tables->Next();
                  }
                  tables->Close();
                });
}

// The conditions spare the lowest ids. In six of the area tables AreaID 1 stays and 2 and up go,
// while AreaInfoZY, with its limit of 0, loses 1 as well; MemberInfo keeps AutoID 1. Tables
// without a condition are emptied completely.
void ClearMasterData(TADOConnection* Connection) {
  ExecAsOneUnit(Connection,
                {"delete * from AreaInfoCL    where AreaID >1 ", "delete * from AreaInfoCY    where AreaID >1 ",
                 "delete * from AreaInfoHS    where AreaID >1 ", "delete * from AreaInfoJD    where AreaID >1 ",
                 "delete * from AreaInfoKF    where AreaID >1 ", "delete * from AreaInfoYL    where AreaID >1 ",
                 "delete * from AreaInfoZY    where AreaID >0 ", "delete * from MemberInfo    where AutoID >1 ",
                 "delete * from MenuType      where TypeID >0 ", "delete * from MemberRec  ", "delete * from Menu  ",
                 "delete * from TableInfo  ", "delete * from SetMenu  ", "delete * from SetMenuList  ",
                 "delete * from TakenIncomTable  ", "delete * from TakenIncomTableRec  ",
                 "delete * from ClearingInfo  ", "delete * from ShiftInfo  ", "delete * from TRPriceMeasureZY  ",
                 "delete * from TRPriceMeasureHS  ", "delete * from TRPriceMeasureJD  ",
                 "delete * from PriceMeasureCL    ", "delete * from PriceMeasureCY    ",
                 "delete * from PriceMeasureKF    ", "delete * from PriceMeasureYL    "});
}

// Without the extra button, or with it unchecked, the choice falls to the base form's four
// actions. Otherwise the steps run in turn, each with its own question, and declining one does not
// stop the next.
void TSysDataToolForm::RunSelected() {
  if (!rdDeleteAllData || !rdDeleteAllData->Checked()) {
    TDateToolForm::RunSelected();
    return;
  }
  DeleteTerminalData();
  DeleteSystemLog();
  DeleteBusinessData();
  DeleteAllData();
}

bool TSysDataToolForm::DeleteAllData() {
  // Other counters are looked for again here, as one may have connected since the business data
  // was handled.
  if (OthersConnected(FUIf.Connection) || !Ask("删除数据，执行吗！")) return false;
  ClearMasterData(FUIf.Connection);
  Tell("所有数据被删除，系统需要重新启动！");
  return true;
}
