// The program's start on a copy of the staged installation, headless: from
// creating the data modules to the login dialog painted, and from the login
// accepted to the main window painted; the peak resident memory of the
// process afterwards.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "UDinDB.h"
#include "UHVSysDM.h"
#include "UKCGLMDMainForm.h"
#include "UPublicFunc.h"
#include "USysSetDM.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void PrepareFolder() {
  const fs::path root = fs::temp_directory_path() / "quilla_start_bench";
  fs::remove_all(root);
  for (const char* sub : {"DataBase", "Backup", "Helps", "EventLog"}) fs::create_directories(root / sub);
  const fs::path stage = CORE_STAGE_DIR;
  fs::copy_file(stage / "DataBase/ZTHVKCDB.dat", root / "DataBase/ZTHVKCDB.dat");
  fs::copy_file(stage / "DataBase/ZTConF.ini", root / "DataBase/ZTConF.ini");
  fs::copy_file(stage / "Helps/CtroPanelReg.reg", root / "Helps/CtroPanelReg.reg");
  setenv("QUILLA_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("QUILLA_MACHINE_CONFIG", (root / "machine").c_str(), 1);
  SetProgramFolder(root.string());
}

// Runs one step at the first idle pass of the login's modal loop (the login
// dialog is painted by then).
struct TAtIdle : TObject {
  std::function<void()> Step;
  void Idle(TObject*, bool& Done) {
    Done = true;
    if (auto step = std::move(Step)) {
      Step = nullptr;
      step();
    }
  }
};

void Run(benchmark::State& state, bool toMain) {
  setenv("QUILLA_DISPLAY", "headless", 0);
  InitApplication();
  PrepareFolder();
  TAtIdle idle;
  for (auto _ : state) {
    Clock::time_point start = Clock::now(), mark;
    auto* sys = new THVSysDM(nullptr);
    auto* db = new TDinDB(nullptr);
    auto* setDM = new TSysSetDM(nullptr);
    auto* main = new TKCGLMDMainForm(nullptr);
    idle.Step = [&] {
      mark = Clock::now();
      if (toMain) {
        SimulateKey(VK_TAB);
        SimulateText("583160");
        SimulateKey(VK_F5);
      } else {
        SimulateKey(VK_F4);
      }
    };
    Application->OnIdle = TIdleEvent(&idle, &TAtIdle::Idle);
    main->Show();
    UpdateWindow(main->Handle());
    Application->ProcessMessages();
    Clock::time_point end = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(toMain ? end - mark : mark - start).count());
    Application->OnIdle = TIdleEvent();
    delete main;
    delete setDM;
    delete db;
    delete sys;
    Application->ProcessMessages();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = usage.ru_maxrss / 1024.0;
}

void BM_StartToLoginPainted(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_StartToLoginPainted)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoginToMainPainted(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_LoginToMainPainted)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
