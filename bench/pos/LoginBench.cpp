// From creating the data modules on a copy of the staged installation to the
// login dialog painted on the screen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "UDinDB.h"
#include "UHVSysDM.h"
#include "ULoginListKCForm.h"
#include "UPublicFunc.h"
#include "USysSetDM.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

String PrepareFolder() {
  const fs::path root = fs::temp_directory_path() / "quilla_login_bench";
  fs::remove_all(root);
  for (const char* sub : {"DataBase", "Backup", "Helps", "EventLog"}) fs::create_directories(root / sub);
  const fs::path stage = CORE_STAGE_DIR;
  fs::copy_file(stage / "DataBase/ZTHVKCDB.dat", root / "DataBase/ZTHVKCDB.dat");
  fs::copy_file(stage / "DataBase/ZTConF.ini", root / "DataBase/ZTConF.ini");
  fs::copy_file(stage / "Backup/InitDB.dat", root / "Backup/InitDB.dat");
  fs::copy_file(stage / "Helps/CtroPanelReg.reg", root / "Helps/CtroPanelReg.reg");
  setenv("QUILLA_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("QUILLA_MACHINE_CONFIG", (root / "machine").c_str(), 1);
  SetProgramFolder(root.string());
  return root.string();
}

void BM_ModulesToLoginPainted(benchmark::State& state) {
  setenv("QUILLA_DISPLAY", "headless", 0);
  InitApplication();
  PrepareFolder();
  for (auto _ : state) {
    auto* sys = new THVSysDM(nullptr);
    auto* db = new TDinDB(nullptr);
    auto* setDM = new TSysSetDM(nullptr);
    TUIf uif;
    uif.Connection = db->ADOMainC;
    uif.SysID = 7;
    auto* form = new TLoginListKCForm(nullptr);
    form->SetUIf(uif);
    form->Show();
    UpdateWindow(form->Handle());
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
    state.PauseTiming();
    delete form;
    delete setDM;
    delete db;
    delete sys;
    Application->ProcessMessages();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ModulesToLoginPainted)->Unit(benchmark::kMillisecond);

}  // namespace
