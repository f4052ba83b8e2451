/*
 * Builds a disposable program folder for a test and runs the data modules on it. SetUp lays out
 * the folder and points the process at it before creating the modules; TearDown undoes this in
 * reverse. The query helpers share the connection of Db, so they work only between those two
 * calls.
 */
#include "TestTmpDir.h"
#include "CoreTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "TestEngine.h"
#include "UPublicFunc.h"

String MakeProgramFolder(const String& name, bool withOptionsFile) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(QUILLA_TEST_TMP) / name;
  // Leftovers of an earlier run must go first: copy_file without options fails when its target
  // already exists.
  fs::remove_all(root);
  for (const char* sub : {"DataBase", "Backup", "Helps", "EventLog"}) fs::create_directories(root / sub);
  const fs::path stage = CORE_STAGE_DIR;
  fs::copy_file(stage / "DataBase/ZTHVKCDB.dat", root / "DataBase/ZTHVKCDB.dat");
  fs::copy_file(stage / "Backup/InitDB.dat", root / "Backup/InitDB.dat");
  fs::copy_file(stage / "Helps/CtroPanelReg.reg", root / "Helps/CtroPanelReg.reg");
  if (withOptionsFile) fs::copy_file(stage / "DataBase/ZTConF.ini", root / "DataBase/ZTConF.ini");
  // The server copy of a test program works on a database of its own made
  // from the staged one on the tests' server, named by the options file.
  if (withOptionsFile && TestOnServer()) WriteServerOptions(root.string() + "/", TestServerDatabase(name));
  // The regional settings import writes the user's configuration.
  setenv("QUILLA_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("QUILLA_MACHINE_CONFIG", (root / "machine").c_str(), 1);
  SetProgramFolder(root.string());
  return root.string() + "/";
}

void CoreTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Suite and test name together keep folders apart: test Pay of suite OrderTest gets
  // OrderTest_Pay.
  Folder = MakeProgramFolder(String(info->test_suite_name()) + "_" + info->name());
  Sys = std::make_unique<THVSysDM>(nullptr);
  Db = std::make_unique<TDinDB>(nullptr);
  SetDM = std::make_unique<TSysSetDM>(nullptr);
}

void CoreTest::TearDown() {
  SetDM.reset();
  Db.reset();
  Sys.reset();
  SetProgramFolder("");
}

// The caller owns the query but not its connection, so it must be released before TearDown.
std::unique_ptr<TADOQuery> CoreTest::Query(const String& sql) {
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(Db->ADOMainC);
  q->SQL()->SetText(sql);
  q->Open();
  return q;
}

// Reads the first column of the row the query opens on, so `sql` should yield a row.
Variant CoreTest::Scalar(const String& sql) { return Query(sql)->Fields()->Fields(0)->Value(); }

int CoreTest::Count(const String& table, const String& where) {
  return Scalar("select count(*) from " + table + (where.empty() ? "" : " where " + where)).AsInteger();
}
