// The registry store against the floor of what it does on disk: a value
// write rewrites the hive through a temporary file, fsync and rename, so the
// baseline is that same file dance with the same bytes and no registry.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/Registry.h"

namespace {

std::string Scratch() {
  static std::string dir = [] {
    std::string d = std::filesystem::temp_directory_path().string() + "/quilla-bench-shell-" + std::to_string(getpid());
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    setenv("QUILLA_CONFIG_HOME", d.c_str(), 1);
    return d;
  }();
  return dir;
}

// A hive the size of a grid layout store: `values` string values.
HKEY Filled(int values) {
  Scratch();
  RegDeleteTree(HKEY_CURRENT_USER, "Bench");
  HKEY key;
  RegCreateKey(HKEY_CURRENT_USER, "Bench", &key);
  std::vector<TRegEdit> edits;
  for (int i = 0; i < values; ++i) {
    TRegEdit e;
    e.Kind = TRegEdit::ekSetValue;
    e.Path = "Bench";
    e.Name = "Column" + std::to_string(i);
    std::string text = "120;;Title " + std::to_string(i) + ";;F";
    e.Type = REG_SZ;
    e.Data.assign(text.begin(), text.end());
    e.Data.push_back(0);
    edits.push_back(e);
  }
  RegApplyEdits(HKEY_CURRENT_USER, edits);
  return key;
}

void BM_RegSetValue(benchmark::State& state) {
  HKEY key = Filled(static_cast<int>(state.range(0)));
  DWORD v = 0;
  for (auto _ : state) {
    ++v;
    RegSetValueEx(key, "Counter", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4);
  }
  RegCloseKey(key);
}
BENCHMARK(BM_RegSetValue)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The floor: write the same number of bytes to a temporary file, fsync,
// rename over the previous file.
void BM_AtomicFileRewrite(benchmark::State& state) {
  HKEY key = Filled(static_cast<int>(state.range(0)));
  RegCloseKey(key);
  std::string hive = RegistryHiveFile(HKEY_CURRENT_USER);
  std::string bytes(std::filesystem::file_size(hive), 'x');
  std::string file = Scratch() + "/floor.dat", tmp = file + ".tmp";
  for (auto _ : state) {
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    benchmark::DoNotOptimize(write(fd, bytes.data(), bytes.size()));
    fsync(fd);
    close(fd);
    std::rename(tmp.c_str(), file.c_str());
  }
}
BENCHMARK(BM_AtomicFileRewrite)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_RegQueryValue(benchmark::State& state) {
  HKEY key = Filled(static_cast<int>(state.range(0)));
  char buf[64];
  for (auto _ : state) {
    DWORD size = sizeof buf, type;
    RegQueryValueEx(key, "Column5", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    benchmark::DoNotOptimize(buf);
  }
  RegCloseKey(key);
}
BENCHMARK(BM_RegQueryValue)->Arg(10)->Arg(1000);

// Reading after another process changed the hive: the file is parsed again.
void BM_RegQueryAfterExternalChange(benchmark::State& state) {
  HKEY key = Filled(static_cast<int>(state.range(0)));
  std::string hive = RegistryHiveFile(HKEY_CURRENT_USER);
  char buf[64];
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(hive, hive + ".copy", std::filesystem::copy_options::overwrite_existing);
    std::rename((hive + ".copy").c_str(), hive.c_str());  // a new file, as another writer leaves it
    state.ResumeTiming();
    DWORD size = sizeof buf, type;
    RegQueryValueEx(key, "Column5", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  }
  RegCloseKey(key);
}
BENCHMARK(BM_RegQueryAfterExternalChange)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
