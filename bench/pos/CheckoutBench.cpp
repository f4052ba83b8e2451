// Settling one order at the checkout dialog: from OK pressed (the question
// answered, the success message closed) to the dialog done with the head
// written and the receipt bytes in the file printer, against the bare
// engine writing the same head row in its own transaction, in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "UDeviceLibraries.h"
#include "UDinDB.h"
#include "UHVSysDM.h"
#include "UOthCheckOutForm.h"
#include "UPublicFunc.h"
#include "USysSetDM.h"
#include "db/SqliteEngine.h"
#include "rtl/DateUtils.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

// Two ways of settling an order run here, each in a scratch program folder built from the staged
// database. The dialog benchmark opens the program's modules, then makes a new order and a new
// form in each iteration with the clock paused and drives the form by simulated keys. The bare one
// stores its orders through TDinDB first, closes it, and runs one prepared UPDATE over them in
// turn. Both pass a running moment to NewOrder, which keeps the order ids apart.
const String kTable = "快餐收银";

// Deletes what an earlier run left under the same name before copying, since copy_file throws when
// the target exists. The two environment variables are overwritten for the whole process, so they
// point to the folder prepared last.
fs::path PrepareFolder(const char* name) {
  const fs::path root = fs::temp_directory_path() / name;
  fs::remove_all(root);
  for (const char* sub : {"DataBase", "Backup", "Helps", "EventLog", "LibaryDir"}) fs::create_directories(root / sub);
  const fs::path stage = CORE_STAGE_DIR;
  fs::copy_file(stage / "DataBase/ZTHVKCDB.dat", root / "DataBase/ZTHVKCDB.dat");
  fs::copy_file(stage / "DataBase/ZTConF.ini", root / "DataBase/ZTConF.ini");
  fs::copy_file(stage / "Helps/CtroPanelReg.reg", root / "Helps/CtroPanelReg.reg");
  fs::copy_file(ZTPRINTIF_LIBRARY, root / "LibaryDir" / TDeviceLibraries::LibraryFileName("ZTPrintIF").c_str());
  fs::copy_file(ZTPRINTIF_INI, root / "LibaryDir/ZTPrintIF.ini");
  setenv("QUILLA_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("QUILLA_MACHINE_CONFIG", (root / "machine").c_str(), 1);
  return root;
}

// An open counter order of three lines; answers its id.
String NewOrder(TDinDB* db, TDateTime& moment) {
  // The id is derived from the moment, so the caller's variable is moved on before use: starting
  // from 08:00:00, the first order is stored at 08:00:01 and the next at 08:00:02.
  moment = IncSecond(moment, 1);
  db->NewOrderInfo(kTable, 0, Currency(), Currency(), 1, OrderStateOpen, "", 1, 0, 0, "Admin", moment);
  const String id = TDinDB::OrderIDAt(moment);
  TOrderMenuXHV dish;
  dish.EMPID = "Admin";
  dish.EMPName = "超级用户";
  dish.TypeID = 1;
  dish.TypeName = "盖浇饭";
  dish.MenuUnit = "份";
  dish.MenuState = "即起";
  dish.MenuNum = 1;
  for (int i = 0; i < 3; ++i) {
    // Gives dishes 01000, 01001 and 01002 at 17.5, 18.5 and 19.5, one of each: 55.5 together, the
    // sum that the bare UPDATE binds.
    dish.MenuID = "0100" + std::to_string(i);
    dish.MenuName = "鱼香肉丝盖饭";
    dish.Price = Currency(17.5 + i);
    db->AddOrderLine(kTable, id, dish, kTable);
  }
  return id;
}

void BM_CheckoutDialogOkToDone(benchmark::State& state) {
  setenv("QUILLA_DISPLAY", "headless", 0);
  InitApplication();
  const fs::path root = PrepareFolder("quilla_checkout_bench");
  SetProgramFolder(root.string());
  TDeviceLibraries::Instance().SetLibaryDir((root / "LibaryDir").string());
  auto sys = std::make_unique<THVSysDM>(nullptr);
  auto db = std::make_unique<TDinDB>(nullptr);
  auto setDM = std::make_unique<TSysSetDM>(nullptr);
  // Written by plain SQL on the connection, hence the configuration is loaded after it.
  db->ADOMainC->Execute("update SysConfigure set StartupFrontPrinter = 1, PrinterIF = 'USB', PrintNum = 1");
  db->LoadSysConfigure();
  TUIf uif;
  uif.Connection = db->ADOMainC;
  uif.SysID = 7;
  uif.EMPID = "Admin";
  uif.EMPName = "超级用户";
  TDateTime moment = EncodeDateTime(2026, 1, 1, 8, 0, 0, 0);
  std::int64_t receiptBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const String id = NewOrder(db.get(), moment);
    db->OpenOrderInfo(kTable, id);
    auto* form = new TOthCheckOutForm(nullptr);
    form->SetUIf(uif);
    form->SetCheckTableName(kTable);
    form->SetCheckOrderID(id);
    form->SetLinesDataSet(db->asOthOrderListFind);
    form->Show();
    // Showing the form and its first messages are handled while the clock is paused, so they are
    // not counted.
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();
    // Without this the size read below could be that of an earlier receipt. On the first pass
    // there may be no file, which remove accepts.
    fs::remove(root / "PrinterUSB.bin");
    state.ResumeTiming();
    SimulateKey(VK_F5);
    SimulateKey('Y');
    SimulateKey(VK_RETURN);
    while (form->ModalResult() != mrOk) Application->ProcessMessages();
    form->Hide();
    state.PauseTiming();
    receiptBytes = static_cast<std::int64_t>(fs::file_size(root / "PrinterUSB.bin"));
    delete form;
    Application->ProcessMessages();
    state.ResumeTiming();
  }
  // The size of the last iteration's receipt, not a sum.
  state.counters["receipt_bytes"] = static_cast<double>(receiptBytes);
  setDM.reset();
  db.reset();
  sys.reset();
  // The library folder and the program folder are process-wide settings, cleared so that the next
  // benchmark does not inherit this one's.
  TDeviceLibraries::Instance().SetLibaryDir("");
  SetProgramFolder("");
}
BENCHMARK(BM_CheckoutDialogOkToDone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same head row settled by one bare UPDATE in its own transaction.
void BM_BareHeadWrite(benchmark::State& state) {
  const fs::path root = PrepareFolder("quilla_checkout_bench_bare");
  SetProgramFolder(root.string());
  auto db = std::make_unique<TDinDB>(nullptr);
  TDateTime moment = EncodeDateTime(2026, 1, 1, 8, 0, 0, 0);
  std::vector<String> ids;
  for (int i = 0; i < 200; ++i) ids.push_back(NewOrder(db.get(), moment));
  // The program's connection is given up before the bare engine opens the same file for writing.
  db.reset();
  TSqliteDatabase bare;
  bare.Open((root / "DataBase/ZTHVKCDB.dat").string(), true);
  auto st = bare.Prepare(
      "UPDATE OrderInfo SET OrderState = ?, SumTotal = ?, COEMPID = ?, COEMPName = ?, MemberCode = ?, "
      "MemberName = ?, IsMemberOrder = 0, MemberDiscount = 1, IsDiscount = 0, Discount = 1, IsPreferential = 0, "
      "PreferentialPrice = 0, TotalPreferential = 0, AR = ?, PaidUpM = ?, CusPayment = ?, OddChange = 0, "
      "IsUnionCheckout = 0, CashIncome = ?, TokenIncome = 0, CreditCardIncome = 0, CreditCardID = '', "
      "MemberCardInCome = 0, EndDatetime = ?, PrintOrder = ?, StartupDiscount = 0, AllDiscount = 1 "
      "WHERE AreaID = 0 AND OrderID = ? AND TableName6 = ?");
  std::size_t next = 0;
  for (auto _ : state) {
    // After 200 updates the first order comes round again. The WHERE does not look at OrderState,
    // so an order already settled is still matched and written.
    if (next == ids.size()) next = 0;
    const String now = "2026-01-01 08:00:00";
    bare.BeginTransaction();
    st->Reset();
    st->BindText(1, "结账");
    st->BindDouble(2, 55.5);
    st->BindText(3, "Admin");
    st->BindText(4, "超级用户");
    st->BindText(5, "--------");
    st->BindText(6, "普通宾客");
    st->BindDouble(7, 55.5);
    st->BindDouble(8, 55.5);
    st->BindDouble(9, 55.5);
    st->BindDouble(10, 55.5);
    st->BindText(11, now);
    st->BindText(12, now);
    // Parameters 1 to 12 are the new values in the order of the SET list; 13 and 14 pick the row.
    st->BindText(13, ids[next++]);
    st->BindText(14, kTable);
    st->Step();
    bare.Commit();
  }
  // The statement belongs to the connection, so it is released before the close.
  st.reset();
  bare.Close();
  SetProgramFolder("");
}
BENCHMARK(BM_BareHeadWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
