// Shared by the print tests: a scratch output folder for the PDF printer,
// reading PDF files back, and the poppler command-line tools when present.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "print/PrintSystem.h"

namespace printtest {

namespace fs = std::filesystem;

// Points the PDF printer at an empty folder of its own for each test.
class PrintFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::path(QUILLA_TEST_TMP) / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("QUILLA_PRINT_DIR", dir.c_str(), 1);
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

}  // namespace printtest
