// The data modules coming up: the connection, the settings row, the printer
// rows, the options file, the regional settings; and the system component.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "CoreTestSupport.h"
#include "TestEngine.h"
#include "ULoadSystem.h"
#include "UDeviceLibraries.h"
#include "ZTPrinterIF.h"
#include <fstream>
#include "UPublicFunc.h"
#include "shell/Registry.h"
#include "vcl/CommDlg.h"

namespace {

using ModulesTest = CoreTest;

// Both kinds of run share the checks on the module's wiring; just the connection string is told
// apart, since a server run and a Jet file run build it from different parts.
TEST_F(ModulesTest, ConnectionOpensTheProgramsDatabase) {
  EXPECT_TRUE(Db->ADOMainC->Connected());
  EXPECT_EQ(Db->DBFileName, "ZTHVKCDB");
  const String cs = Db->ADOMainC->ConnectionString;
  if (TestOnServer()) {
    // The database the test's options file names, on the tests' server.
    const String db = Scalar("select current_database()").AsString();
    // Asking the server itself for the name shows that the session landed in the database of the
    // options file, not merely that the string was put together properly.
    EXPECT_EQ(db, Sys->HVOption.DBName);
    // The session named as the program's, of counter 01 (the options have no
    // FrontID) on this machine.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // The buffer starts zeroed and gethostname gets one byte less than its size, so a NUL ends the
    // text even for a long host name.
    EXPECT_EQ(cs, TestConnectionString(db) + ";Application Name=" + ConnectionStringValue("Quilla 机号01 " + String(host)));
  } else {
    EXPECT_EQ(Db->ADOMainC->DataSourceFile(), Folder + "DataBase/ZTHVKCDB.dat");
    // A position of 0 means the string begins with this text. The two pieces after it may stand
    // anywhere, so their order is left open.
    EXPECT_EQ(cs.find("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source="), 0u) << cs;
    EXPECT_NE(cs.find(";Mode=Share Deny Read|Share Deny Write;Extended Properties=\"\";"), String::npos);
    EXPECT_NE(cs.find(";Jet OLEDB:Database Password=PLUMAV_837204;"), String::npos);
    // The closing option is 19 characters long, so it must be the very end of the string, with no
    // semicolon behind it.
    EXPECT_EQ(cs.substr(cs.size() - 19), "Jet OLEDB:SFP=False");
  }
  EXPECT_EQ(Db->ADOMainC->Mode, cmShareExclusive);
  // Code that reaches the modules through the globals must get the same objects the fixture made.
  EXPECT_EQ(DinDB, Db.get());
  EXPECT_EQ(SysSetDM, SetDM.get());
  // The settings module works on the database module's connection.
  EXPECT_EQ(SetDM->asTakenIncomTable->Connection(), Db->ADOMainC);
  SetDM->asTakenIncomTableRec->Open();
  EXPECT_TRUE(SetDM->asTakenIncomTableRec->IsEmpty());
}

TEST_F(ModulesTest, EveryDatasetOpens) {
  int datasets = 0;
  // Walks what the module owns instead of a list of names, so a new query is tried without
  // touching this loop. The cast passes over components that are no queries.
  for (int i = 0; i < Db->ComponentCount(); ++i) {
    auto* ds = dynamic_cast<TADOQuery*>(Db->Components(i));
    if (!ds) continue;
    ++datasets;
    // A query whose SQL does not fit the tables is reported by name, and the loop goes on to the
    // others.
    EXPECT_NO_THROW(ds->Open()) << ds->Name();
    ds->Close();
  }
  // Adding a query to the module or taking one out changes this count, so the number has to be
  // changed with it. It also keeps the loop from passing when it finds nothing.
  EXPECT_EQ(datasets, 33);
  // Asserted rather than expected, because the next line goes through the pointer.
  ASSERT_NE(Db->dsOthOrderListFind, nullptr);
  EXPECT_EQ(Db->dsOthOrderListFind->DataSet(), Db->asOthOrderListFind);
  Db->asTypeMenuList->Open();
  EXPECT_GT(Db->asTypeMenuList->RecordCount(), 300);
  EXPECT_NE(Db->asTypeMenuList->FindField("TypeName"), nullptr);
}

TEST_F(ModulesTest, PrinterSetUpDialogComesWithTheModule) {
  // The dialog must be reachable by field and by component name as one object, and be owned by the
  // module, which by the VCL's rule frees it.
  ASSERT_NE(Db->PosPrinterSetup, nullptr);
  EXPECT_EQ(Db->FindComponent("PosPrinterSetup"), Db->PosPrinterSetup);
  EXPECT_EQ(Db->PosPrinterSetup->Owner(), Db.get());
  EXPECT_EQ(Db->PosPrinterSetup->ClassName(), "TPrinterSetupDialog");
}

TEST_F(ModulesTest, SettingsRowLoadsInRecordOrder) {
  // A reference, not a copy: after the reload further down the same name shows the new values.
  const TSysConfigure_CY& c = Db->SysConfigure;
  EXPECT_TRUE(c.IsICMember);
  EXPECT_EQ(c.ReaderType, "ZTD103");
  EXPECT_EQ(c.PaySumCoef, 2);
  EXPECT_FALSE(c.AllowInput);
  EXPECT_EQ(c.MemberDiscount, Currency(1.0));
  EXPECT_EQ(c.PromptDay, 10);
  EXPECT_FALSE(c.FreewillDiscount);
  EXPECT_EQ(c.UpBackupTime, "2013-11-26");
  EXPECT_EQ(c.PrinterIF, "USB");
  EXPECT_EQ(c.RepTitle1, "Harvo前台小票");
  EXPECT_EQ(c.RepSize, 58);
  EXPECT_EQ(c.PrinterIFCookroom, "TCP");
  EXPECT_EQ(c.AutoAccountTime, "06:00:00");

  // FreewillDiscount sits after UpBackupTime in the record, not where the
  // table keeps it (after Discount).
  String sql = "update SysConfigure set FreewillDiscount = 1";
  for (const char* flag : {"IsICMember", "MemberPaySum", "AllowInput", "AllowNameFind", "BirthdayPrompt",
                           "ShowBirthPrompt", "StartupDiscount", "StartupCusShow", "TableState3To0",
                           "StartupClientHH", "AutoTruncInt", "AutodRound", "AutoBackupDB", "StartupFrontPrinter",
                           "AutoCutPaper", "CheckoutPrint", "AutoOpenMoneyBox", "SoundPromptCheckout",
                           "StartupCookroomSys", "StartupCookroomPrinter", "AutoCutPaperCookroom", "AutoAccount"})
    sql += String(", ") + flag + " = 0";
  // With no where clause the update reaches whichever row the loading reads.
  Db->ADOMainC->Execute(sql);
  Db->LoadSysConfigure();
  EXPECT_TRUE(c.FreewillDiscount);
  EXPECT_FALSE(c.StartupCusShow);
  EXPECT_FALSE(c.StartupDiscount);
  EXPECT_FALSE(c.StartupFrontPrinter);
  // Loading copies the row into the record and closes the query, so no open dataset keeps the old
  // values.
  EXPECT_FALSE(Db->asSysConfigure->Active());
}

TEST_F(ModulesTest, PrinterRowsAndReloading) {
  EXPECT_EQ(Db->FrontPrinterInfo.PrinterOption, "前台");
  EXPECT_EQ(Db->FrontPrinterInfo.PrinterName, "前台打印机");
  EXPECT_EQ(Db->FrontPrinterInfo.SysID, 7);
  EXPECT_EQ(Db->FrontPrinterInfo.IFType, -3);
  EXPECT_EQ(Db->FrontPrinterInfo.PortID, 9100);
  EXPECT_EQ(Db->FrontPrinterInfo.HostPortID, 5000);
  EXPECT_EQ(Db->CookroomPrinterInfo.PrinterOption, "后厨");
  EXPECT_EQ(Db->CookroomPrinterInfo.RepSize, 80);

  Db->ADOMainC->Execute("update SysConfigure set PrinterIF = 'COM1'");
  // Just the kitchen row of SysID 7 goes; the front row with the same SysID stays, so
  // PrinterOption is needed in the condition.
  Db->ADOMainC->Execute("delete from PrinterInfo where SysID = 7 and PrinterOption = '后厨'");
  Db->LoadSysConfigure();
  // The reload has to overwrite the whole kitchen record. It held a RepSize of 80 and its other
  // values before, and a load that skipped a missing row would leave them standing.
  EXPECT_EQ(Db->SysConfigure.PrinterIF, "COM1");
  // No kitchen row: zeros and empty texts.
  EXPECT_EQ(Db->CookroomPrinterInfo.PrinterName, "");
  EXPECT_EQ(Db->CookroomPrinterInfo.IFType, 0);
  EXPECT_EQ(Db->CookroomPrinterInfo.PortID, 0);
}

TEST_F(ModulesTest, ReloadedPrinterPortTakesTheNextReceipt) {
  namespace fs = std::filesystem;
  // The printing library gets a folder of its own with an options file that sends each port to a
  // plain file. The paths begin with ../ and so end up in the program folder, where the checks
  // look for them.
  fs::create_directories(Folder + "LibaryDir");
  // copy_file throws when the target exists, so the program folder has to be a fresh one.
  fs::copy_file(ZTPRINTIF_LIBRARY, Folder + "LibaryDir/libZTPrintIF.so");
  std::ofstream(Folder + "LibaryDir/ZTPrintIF.ini") << "[Ports]\nUSB=file:../usb.bin\nCOM1=file:../com1.bin\n";
  TDeviceLibraries::Instance().SetLibaryDir(Folder + "LibaryDir");

  // One moment serves both calls: the order is opened at it, and OrderIDAt derives from it the ID
  // under which the dish is added. Two separate readings of the clock could name different orders.
  TDateTime at = EncodeDateTime(2026, 3, 14, 12, 0, 0, 0);
  Db->NewOrderInfo("快餐收银", 0, Currency(), Currency(), 1, OrderStateOpen, "", 1, 0, 0, "Admin", at);
  TOrderMenuXHV dish;
  dish.TypeID = 1;
  dish.MenuID = "01001";
  dish.MenuName = "鱼香肉丝盖饭";
  dish.MenuNum = 1;
  dish.Price = Currency(17.5);
  dish.MenuUnit = "份";
  Db->AddOrderLine("快餐收银", TDinDB::OrderIDAt(at), dish, "快餐收银");

  // Each call makes a new printer and hands it the settings as they are at that moment, so the
  // second receipt can follow the reloaded port without a restart.
  auto print = [this] {
    TZTPrinterIF printer(nullptr);
    printer.SetConfig(Db->SysConfigure);
    printer.Lines = Db->asOthOrderListFind;
    return printer.PrintReceipt();
  };
  EXPECT_TRUE(print());
  EXPECT_TRUE(fs::exists(Folder + "usb.bin"));
  EXPECT_FALSE(fs::exists(Folder + "com1.bin"));
  // Removed so that its absence after the second print proves that receipt went to COM1 alone.
  fs::remove(Folder + "usb.bin");
  Db->ADOMainC->Execute("update SysConfigure set PrinterIF = 'COM1'");
  // The update changes the table only; the record that SetConfig reads follows with this reload.
  Db->LoadSysConfigure();
  EXPECT_TRUE(print());
  EXPECT_TRUE(fs::exists(Folder + "com1.bin"));
  EXPECT_FALSE(fs::exists(Folder + "usb.bin"));
  // The folder belongs to the one shared instance, which outlives this test, so it is taken back
  // here for the tests that run later in the process.
  TDeviceLibraries::Instance().SetLibaryDir("");
}

TEST_F(ModulesTest, SystemModuleReadsOptionsAndImportsRegionalSettings) {
  EXPECT_EQ(HVSysDM, Sys.get());
  EXPECT_EQ(Sys->AppTitle, "Quilla管理软件");
  const THVOption& o = Sys->HVOption;
  EXPECT_EQ(o.Version, "1.0.0.0");
  EXPECT_EQ(o.LanguageID, "CN");
  EXPECT_EQ(o.ShopID, "999");
  EXPECT_EQ(o.FrontID, "01");
  if (TestOnServer()) {
    // The server's keys the test's program folder was given.
    EXPECT_EQ(o.SIPOrName, String(std::getenv("QUILLA_TEST_PGHOST")));
    EXPECT_EQ(o.DBName, Scalar("select current_database()").AsString());
    EXPECT_EQ(o.DBUserName, String(std::getenv("QUILLA_TEST_PGUSER")));
  } else {
    EXPECT_EQ(o.SIPOrName, "127.0.0.1");
    EXPECT_EQ(o.DBName, "ZTHVDB");
    EXPECT_EQ(o.DBUserName, "sa");
  }
  EXPECT_EQ(o.DBUserPWD, "");

  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  // The body writes neither value, so both must be there once the modules are up. Asserted because
  // the reads need the open key.
  ASSERT_TRUE(reg.OpenKeyReadOnly("Control Panel\\International"));
  EXPECT_EQ(reg.ReadString("sShortDate"), "yyyy-MM-dd");
  EXPECT_EQ(reg.ReadString("sTimeFormat"), "HH:mm:ss");
}

// Not on the fixture, since the folder has to lack its options file before the module is created.
// Creation must succeed all the same.
TEST(ModulesStartup, MissingOptionsFileLeavesTheOptionsEmpty) {
  MakeProgramFolder("ModulesStartup_NoOptions", false);
  THVSysDM sys(nullptr);
  const THVOption& o = sys.HVOption;
  for (const String* s : {&o.Version, &o.LanguageID, &o.ShopID, &o.FrontID, &o.SIPOrName, &o.DBName,
                          &o.DBUserName, &o.DBUserPWD})
    EXPECT_EQ(*s, "");
  // The program folder is state of the whole process, so the test puts it back.
  SetProgramFolder("");
}

TEST(ModulesStartup, MissingDatabaseRaisesOutOfCreation) {
  const String folder = MakeProgramFolder("ModulesStartup_NoDatabase");
  std::filesystem::remove(folder + "DataBase/ZTHVKCDB.dat");
  // The exception leaves the constructor, so no object exists afterwards and the global must not
  // point at the half-made one.
  EXPECT_ANY_THROW(TDinDB db(nullptr));
  EXPECT_EQ(DinDB, nullptr);
  SetProgramFolder("");
}

TEST(LoadSystem, QueriesAnswerAndShellOperationsAreHarmless) {
  TLoadSystem sys(nullptr);
  const String name = sys.ComputerName();
  EXPECT_FALSE(name.empty());
  EXPECT_LE(name.size(), 15u);
  EXPECT_GT(sys.TotalPhysMemory(), 0);
  EXPECT_FALSE(sys.WindowsDirectory().empty());
  EXPECT_FALSE(sys.SystemDirectory().empty());
  // This answer and the drive letter are fixed ones, expected whatever machine runs the test.
  EXPECT_EQ(sys.OperatorSystem(), bsWinNT);
  EXPECT_EQ(sys.DiskName(), 'c');
  EXPECT_GT(sys.DiskTotalSpace(), 0);
  // The refusal must also leave the name as it was, which the next check reads back.
  EXPECT_FALSE(sys.SetComputerName("OTHER"));
  EXPECT_EQ(sys.ComputerName(), name);
  // These four have no result to compare; they pass by returning.
  sys.HideTaskbar();
  sys.ShowTaskbar();
  sys.HideDesktop();
  sys.ShowDesktop();
  // A false result means the request was not carried out; a real one would end the test run with
  // the session.
  EXPECT_FALSE(sys.Logoff());
  EXPECT_FALSE(sys.ShutDown());
  EXPECT_FALSE(sys.Reboot());

  // Tips are cut to the 63 bytes the notification area keeps, never inside
  // a character.
  sys.ShowTray(String(70, 'a'), nullptr, nullptr);
  EXPECT_TRUE(sys.TrayShown());
  EXPECT_EQ(sys.TrayTip().size(), 63u);
  String chinese;
  // 30 characters of three bytes make 90 bytes, well over the limit, so the tip set by ModifyTray
  // has to be cut as the one from ShowTray was.
  for (int i = 0; i < 30; ++i) chinese += "菜";
  sys.ModifyTray(chinese, nullptr);
  EXPECT_EQ(sys.TrayTip().size(), 63u);  // 21 characters of three bytes
  sys.OnIconNotify(WM_ICONNOTIFY, 0, 513);
  sys.DeleteTray();
  EXPECT_FALSE(sys.TrayShown());
}

}  // namespace
