// The receipt library's cost per job against the floor of writing the same
// bytes straight to the device, and the ESC/POS reader's speed.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "EscPosDump.h"
#include "ZTPrintIF.h"

namespace {

namespace fs = std::filesystem;

struct Printer {
  Printer() {
    dir = fs::temp_directory_path() / ("device_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(ZTPRINTIF_LIBRARY, dir / "libZTPrintIF.so", fs::copy_options::overwrite_existing);
    // /dev/null reads nothing back: it is a printer that does not answer.
    std::ofstream(dir / "ZTPrintIF.ini") << "[AnswersStatus]\nNULL=no\n[Ports]\nNULL=dev:/dev/null\nFILE=file:job.bin\n";
    handle = dlopen((dir / "libZTPrintIF.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    Open = reinterpret_cast<ZTOpenPrinterFn>(dlsym(handle, "ZTOpenPrinter"));
    Info = reinterpret_cast<ZTPrinterInfoFn>(dlsym(handle, "ZTPrinterInfo"));
    LF = reinterpret_cast<ZTPrinterLFFn>(dlsym(handle, "ZTPrinterLF"));
    Align = reinterpret_cast<ZTPrinterAlignFn>(dlsym(handle, "ZTPrinterAlign"));
    Cut = reinterpret_cast<ZTPrinterCutPaperFn>(dlsym(handle, "ZTPrinterCutPaper"));
    Close = reinterpret_cast<ZTClosePrinterFn>(dlsym(handle, "ZTClosePrinter"));
  }
  ~Printer() {
    dlclose(handle);
    fs::remove_all(dir);
  }
  // A receipt of 40 lines of mixed GBK text.
  void Job(const char* port) {
    ZTOpenRecord rec{};
    rec.Flag = -1;
    std::strncpy(rec.PortText, port, sizeof rec.PortText);
    Open(rec);
    Align(0);
    const char line[] = "1001          18.00 1.00 18.00 \xB9\xAC\xB1\xA3\xBC\xA6\xB6\xA1";
    for (int i = 0; i < 40; ++i) {
      Info(line, sizeof line - 1);
      LF();
    }
    Cut(1);
    Close();
  }
  fs::path dir;
  void* handle = nullptr;
  ZTOpenPrinterFn Open;
  ZTPrinterInfoFn Info;
  ZTPrinterLFFn LF;
  ZTPrinterAlignFn Align;
  ZTPrinterCutPaperFn Cut;
  ZTClosePrinterFn Close;
};

Printer& P() {
  static Printer p;
  return p;
}

std::string JobBytes() {
  static std::string bytes = [] {
    fs::remove(P().dir / "job.bin");
    P().Job("FILE");
    std::ifstream in(P().dir / "job.bin", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  return bytes;
}

// Floor: open the device, write the job's bytes, close.
void BM_RawWrite(benchmark::State& state) {
  std::string bytes = JobBytes();
  for (auto _ : state) {
    int fd = ::open("/dev/null", O_WRONLY);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_RawWrite);

// The same job through the library (ini lookup, command building, write).
void BM_LibraryJob(benchmark::State& state) {
  std::string bytes = JobBytes();
  for (auto _ : state) P().Job("NULL");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LibraryJob);

void BM_DecodeEscPos(benchmark::State& state) {
  std::string bytes = JobBytes();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeEscPos(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeEscPos);

}  // namespace
