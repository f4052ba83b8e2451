// The whole install (folder tree, the worker writing every payload file
// through a temporary name with a sync and a rename, and its progress
// messages handled by a window) against copying the same files with cp, and
// with cp followed by a sync of the copies, into the same temporary folder.
//
//   build/bench/installer/installer_bench [--benchmark_filter=...]
// QUILLA_BENCH_DIR chooses the folder (default: the temporary folder).
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "InstallData.h"
#include "InstallSystem.h"
#include "InstallThread.h"
#include "classes/Resources.h"
#include "vcl/Forms.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

String BenchFolder() {
  const char* dir = std::getenv("QUILLA_BENCH_DIR");
  return String(dir && *dir ? dir : fs::temp_directory_path().string()) + "/quilla-install-bench/";
}

// The payload laid out once as plain files, the source of cp.
String PayloadCopy() {
  static const String source = [] {
    const String root = BenchFolder() + "source/";
    CreateTargetDirs(root);
    for (const TInstallFile& f : PayloadFiles()) {
      HRSRC res = FindResource(HInstance, f.ResName.c_str(), f.ResType.c_str());
      std::ofstream(root + f.Dir + f.FileName, std::ios::binary)
          .write(static_cast<const char*>(LockResource(LoadResource(HInstance, res))), SizeofResource(HInstance, res));
    }
    return root;
  }();
  return source;
}

int Run(const std::vector<String>& Args) {
  std::vector<char*> argv;
  std::vector<String> copy = Args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// The progress messages go to a window on this thread, as to the wizard's.
LRESULT SinkProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProc(hwnd, msg, w, l); }

class TEndWatch : public TObject {
 public:
  bool Ended = false;
  void Finished(TObject*) { Ended = true; }
};

void BM_Install(benchmark::State& state) {
  InitApplication();
  WNDCLASS wc{};
  wc.lpfnWndProc = SinkProc;
  wc.lpszClassName = "InstallBenchSink";
  RegisterClass(&wc);
  HWND sink = CreateWindowEx(0, "InstallBenchSink", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const String root = BenchFolder() + "install/";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(root);
    fs::create_directories(root);
    state.ResumeTiming();
    CreateTargetDirs(root);
    TEndWatch watch;
    auto* thread = new InstallThread(sink, 270, root, GetWindowsFolder());
    thread->OnTerminate = TNotifyEvent(&watch, &TEndWatch::Finished);
    thread->Resume();
    // As the wizard's message loop does: wait until something arrives.
    while (!watch.Ended) Application->HandleMessage();
  }
  DestroyWindow(sink);
}
BENCHMARK(BM_Install)->Unit(benchmark::kMillisecond)->UseRealTime();

void CopyWithCp(benchmark::State& state, bool sync) {
  const String source = PayloadCopy();
  const String target = BenchFolder() + "cp/";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
    Run({"cp", "-r", source, target});
    if (sync) {
      std::vector<String> args{"sync"};
      for (const TInstallFile& f : PayloadFiles()) args.push_back(target + f.Dir + f.FileName);
      Run(args);
    }
  }
}
void BM_Cp(benchmark::State& state) { CopyWithCp(state, false); }
void BM_CpSync(benchmark::State& state) { CopyWithCp(state, true); }
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpSync)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
