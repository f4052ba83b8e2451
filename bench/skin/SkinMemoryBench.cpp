// What skin files' pictures take: themes of one small skin file whose
// button picture is 3000 x 3000, each theme shown by one button, and forms
// framed in one small file's skin whose border pictures are 1500 x 1500.
// Each count is built in a child process of its own and measured by its
// peak resident memory above a child that builds as many in the built-in
// style (the floor), beside what the pictures made for the controls take
// (the file's own count).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "SkinFileWriter.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUIMgr.h"
#include "vcl/Forms.h"

namespace {

using namespace skin_file_writer;

// A small skin file whose keys all name one Side x Side picture.
String WriteSkinFile(const String& Name, const std::vector<String>& Keys, int Side) {
  const Bytes file = Archive(SharedPictureData(Keys, LargePicture(Side, Side))).Data;
  const String path = "/tmp/quilla-bench-" + std::to_string(getpid()) + "-" + Name;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return path;
}

long PeakKb() {
  long kb = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) kb = std::atol(line.c_str() + 6);
  return kb;
}

struct TMeasure {
  long PeakKb = 0;
  std::uint64_t MadeBytes = 0;
};

// Builds the scene in a child process (the benchmark itself never starts
// the application) and answers its peak memory and what the scene reports.
TMeasure InChild(const std::function<std::uint64_t()>& Scene) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    setenv("QUILLA_DISPLAY", "headless", 0);
    InitApplication();
    TMeasure m;
    m.MadeBytes = Scene();
    m.PeakKb = PeakKb();
    if (write(fds[1], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  TMeasure m;
  if (pid < 0 || read(fds[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) m = {};
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return m;
}

// Count themes of the file, each shown by a button of its own ("" : as many
// buttons in the built-in style).
std::uint64_t Themes(int Count, const String& File) {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 800, 600);
  TsuiFileTheme* first = nullptr;
  for (int i = 0; i < Count; ++i) {
    auto* theme = new TsuiFileTheme(form);
    if (!File.empty()) theme->SetThemeFile(File);
    if (!first) first = theme;
    auto* button = new TsuiButton(form);
    button->SetParent(form);
    button->SetBounds(10 + (i % 8) * 95, 10 + (i / 8) * 40, 90, 30);
    button->SetFileTheme(File.empty() ? nullptr : theme);
    button->SetUIStyle(File.empty() ? DeepBlue : FromThemeFile);
  }
  form->Show();
  Application->ProcessMessages();
  return first ? first->SharedBytes() : 0;
}

// Count shown forms framed in the file's skin of one theme ("" : in the
// built-in style), each of the size a new form has, or (Tall) tall enough
// for the bottom border. A new form framed in the skin grows to the
// frame's minimum height, which holds the whole bottom border: its window
// (and the window's pixels on the screen) is then as tall as the border
// picture; at the same window size a frame costs nothing of its own.
std::uint64_t Frames(int Count, const String& File, bool Tall) {
  auto* owner = new TForm(nullptr);
  auto* theme = new TsuiFileTheme(owner);
  if (!File.empty()) theme->SetThemeFile(File);
  for (int i = 0; i < Count; ++i) {
    auto* form = new TForm(owner);
    if (Tall) form->SetBounds(10 + i % 20 * 20, 10 + i % 20 * 20, 1000, 1600);
    auto* frame = new TsuiForm(form);
    frame->SetFileTheme(File.empty() ? nullptr : theme);
    frame->SetUIStyle(File.empty() ? DeepBlue : FromThemeFile);
    form->Show();
  }
  Application->ProcessMessages();
  return theme->SharedBytes();
}

void Measure(benchmark::State& state, const std::function<std::uint64_t(int, const String&)>& Scene,
             const String& File) {
  const int count = static_cast<int>(state.range(0));
  TMeasure floor, skinned;
  for (auto _ : state) {
    floor = InChild([&] { return Scene(count, String()); });
    skinned = InChild([&] { return Scene(count, File); });
  }
  if (!floor.PeakKb || !skinned.PeakKb) state.SkipWithError("a child run failed");
  state.counters["MB_above_builtin"] = static_cast<double>(skinned.PeakKb - floor.PeakKb) / 1024.0;
  state.counters["builtin_MB"] = static_cast<double>(floor.PeakKb) / 1024.0;
  state.counters["made_MB"] = static_cast<double>(skinned.MadeBytes) / (1024.0 * 1024.0);
}

void BM_ThemesOfOneFileWithAButtonEach(benchmark::State& state) {
  static const String file = WriteSkinFile("buttons.skn", {"SKIN2_BUTTON"}, 3000);
  Measure(state, Themes, file);
}
BENCHMARK(BM_ThemesOfOneFileWithAButtonEach)->Arg(1)->Arg(12)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FramesOfOneFile(benchmark::State& state) {
  static const String file =
      WriteSkinFile("borders.skn", {"SKIN2_FORMLEFTBORDER", "SKIN2_FORMRIGHTBORDER", "SKIN2_FORMBOTTOMBORDER1"}, 1500);
  const bool tall = state.range(1) != 0;
  Measure(state, [tall](int Count, const String& File) { return Frames(Count, File, tall); }, file);
}
BENCHMARK(BM_FramesOfOneFile)
    ->ArgsProduct({{12, 50, 200}, {0, 1}})
    ->ArgNames({"frames", "tall"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
