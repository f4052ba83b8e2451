// From creating the data modules on a copy of the staged installation to the
// login dialog painted on the screen; and the skinned login dialog repainted
// 10,000 times, with the resident memory before and after.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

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

// The three data modules and the login dialog shown on them, freed in the
// reverse order.
struct TLoginScene {
  TLoginScene() {
    sys = new THVSysDM(nullptr);
    db = new TDinDB(nullptr);
    setDM = new TSysSetDM(nullptr);
    TUIf uif;
    uif.Connection = db->ADOMainC;
    uif.SysID = 7;
    form = new TLoginListKCForm(nullptr);
    form->SetUIf(uif);
    form->Show();
  }
  ~TLoginScene() {
    delete form;
    delete setDM;
    delete db;
    delete sys;
    Application->ProcessMessages();
  }
  THVSysDM* sys;
  TDinDB* db;
  TSysSetDM* setDM;
  TLoginListKCForm* form;
};

void BM_ModulesToLoginPainted(benchmark::State& state) {
  setenv("QUILLA_DISPLAY", "headless", 0);
  InitApplication();
  PrepareFolder();
  for (auto _ : state) {
    auto scene = std::make_unique<TLoginScene>();
    UpdateWindow(scene->form->Handle());
    for (int i = 0; i < 3; ++i) Application->ProcessMessages();
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ModulesToLoginPainted)->Unit(benchmark::kMillisecond);

// Resident memory of the process in KiB.
double ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Every repaint paints the whole dialog, frame and skinned buttons included.
// Memory is measured after 100 repaints have filled the caches of fonts and
// pictures; what grows after that is kept by the painting itself.
void BM_LoginRepaintMemory(benchmark::State& state) {
  setenv("QUILLA_DISPLAY", "headless", 0);
  InitApplication();
  PrepareFolder();
  TLoginScene scene;
  HWND form = scene.form->Handle();
  Application->ProcessMessages();
  const UINT repaint = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW;
  for (int i = 0; i < 100; ++i) RedrawWindow(form, nullptr, nullptr, repaint);
  const double before = ResidentKiB();
  for (auto _ : state) RedrawWindow(form, nullptr, nullptr, repaint);
  const double after = ResidentKiB();
  state.counters["rss_before_KiB"] = before;
  state.counters["rss_after_KiB"] = after;
  state.counters["rss_growth_KiB"] = after - before;
}
BENCHMARK(BM_LoginRepaintMemory)->Iterations(10000)->Unit(benchmark::kMillisecond);

}  // namespace
