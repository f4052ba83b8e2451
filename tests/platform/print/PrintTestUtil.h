// Shared by the print tests: a scratch output folder for the PDF printer,
// reading PDF files back, and the poppler command-line tools when present.
#pragma once

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../PrintServer.h"
#include "print/PrintSystem.h"
#include "comctl/CommCtrl.h"
#include "win/WinUser.h"

namespace printtest {

namespace fs = std::filesystem;

// Points the PDF printer at an empty folder of its own for each test, and
// the print system at no print server.
class PrintFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(QUILLA_TEST_TMP) / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("QUILLA_PRINT_DIR", dir.c_str(), 1);
    printserver::ShutOutPrintServers(dir);
    PrintSetPdfPrinterEnabled(true);
  }
  void TearDown() override { PrintSetPdfPrinterEnabled(true); }

  // The files of the folder, by name, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
};

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Page count and page sizes (points) from the page dictionaries, which are
// written uncompressed.
struct PdfPages {
  int count = 0;
  std::vector<std::pair<double, double>> sizes;
};
inline PdfPages ReadPdfPages(const fs::path& p) {
  std::string s = ReadFile(p);
  PdfPages r;
  std::regex page(R"(/Type\s*/Page[^s])");
  r.count = static_cast<int>(std::distance(std::sregex_iterator(s.begin(), s.end(), page), std::sregex_iterator()));
  std::regex box(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), box); it != std::sregex_iterator(); ++it)
    r.sizes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  return r;
}

inline bool HaveTool(const char* name) {
  std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Output of a command (stdout), or empty on failure.
inline std::string RunCommand(const std::string& cmd) {
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  pclose(f);
  return out;
}

// A page of a PDF rendered in grey levels (0 black .. 255 white).
struct GrayPage {
  int width = 0, height = 0;
  std::vector<unsigned char> px;
  int At(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
  // Pixels darker than paper white.
  size_t Ink() const { return static_cast<size_t>(std::count_if(px.begin(), px.end(), [](unsigned char v) { return v < 250; })); }
};

// Renders page `page` (from 1) at `dpi` with pdftoppm, all of it or the
// `width` x `height` pixels from (x, y); empty when that fails.
inline GrayPage RenderPage(const fs::path& pdf, int page, int dpi, int x = 0, int y = 0, int width = 0, int height = 0) {
  GrayPage g;
  std::string crop = width > 0 ? " -x " + std::to_string(x) + " -y " + std::to_string(y) + " -W " +
                                     std::to_string(width) + " -H " + std::to_string(height)
                               : std::string();
  std::string out = RunCommand("pdftoppm -gray -r " + std::to_string(dpi) + crop + " -f " + std::to_string(page) +
                               " -l " + std::to_string(page) + " '" + pdf.string() + "'");
  // Binary grey map: "P5", width, height, maximum, one whitespace, pixels.
  std::istringstream in(out);
  std::string magic;
  int maxval = 0;
  in >> magic >> g.width >> g.height >> maxval;
  if (magic != "P5" || g.width <= 0 || g.height <= 0 || maxval != 255) return {};
  in.get();
  size_t n = static_cast<size_t>(g.width) * g.height;
  std::string data = out.substr(static_cast<size_t>(in.tellg()));
  if (data.size() < n) return {};
  g.px.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
  return g;
}

// The message boxes shown while it lives, their texts oldest first; each
// is closed as soon as it waits for input, as a person would after reading.
class TBoxCatcher {
 public:
  TBoxCatcher() {
    InitCommonControls();  // a box keeps its text in a static control
    Self() = this;
    FHook = SetWindowsHookEx(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
  }
  ~TBoxCatcher() {
    UnhookWindowsHookEx(FHook);
    Self() = nullptr;
  }
  TBoxCatcher(const TBoxCatcher&) = delete;
  TBoxCatcher& operator=(const TBoxCatcher&) = delete;
  std::vector<std::string> Texts;

 private:
  static TBoxCatcher*& Self() {
    static TBoxCatcher* self = nullptr;
    return self;
  }
  static BOOL Collect(HWND Wnd, LPARAM Param) {
    char cls[32] = {};
    GetClassName(Wnd, cls, sizeof cls);
    char text[1024] = {};
    GetWindowText(Wnd, text, sizeof text);
    if (strcasecmp(cls, "Static") == 0 && *text) *reinterpret_cast<std::string*>(Param) += text;
    return TRUE;
  }
  static LRESULT Hook(int Code, WPARAM W, LPARAM L) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(L);
    if (Code == HC_ACTION && call->message == WM_ENTERIDLE && call->wParam == MSGF_MESSAGEBOX && Self()) {
      HWND box = reinterpret_cast<HWND>(call->lParam);
      std::string text;
      EnumChildWindows(box, Collect, reinterpret_cast<LPARAM>(&text));
      Self()->Texts.push_back(text);
      DestroyWindow(box);
    }
    return CallNextHookEx(nullptr, Code, W, L);
  }
  HHOOK FHook = nullptr;
};

inline size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace printtest
