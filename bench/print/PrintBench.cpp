// Costs of printing: listing printers, making a printer DC, and turning a
// drawn page into a PDF page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "gdi/GdiSurface.h"
#include "print/PrintSystem.h"

namespace {

void UseScratchFolder() {
  static std::filesystem::path dir = std::filesystem::temp_directory_path() / "quilla-print-bench";
  std::filesystem::create_directories(dir);
  setenv("QUILLA_PRINT_DIR", dir.c_str(), 1);
}

void BM_ListPrinters(benchmark::State& state) {
  UseScratchFolder();
  for (auto _ : state) benchmark::DoNotOptimize(PrintListPrinters());
}
BENCHMARK(BM_ListPrinters)->Unit(benchmark::kMicrosecond);

// A 300 dpi A4 page DC, and the 600 dpi DC of the no-printer case.
void BM_CreatePrinterDC(benchmark::State& state) {
  UseScratchFolder();
  PrintSetPdfPrinterEnabled(state.range(0) != 0);
  for (auto _ : state) {
    HDC dc = PrintCreateDC("", nullptr);
    PrintDeleteDC(dc);
  }
  PrintSetPdfPrinterEnabled(true);
}
BENCHMARK(BM_CreatePrinterDC)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One page of a grid printout (ruled rows of text) written to the PDF.
void BM_PrintPage(benchmark::State& state) {
  UseScratchFolder();
  HDC dc = PrintCreateDC("PDF", nullptr);
  DOCINFO di;
  di.lpszDocName = "bench";
  StartDoc(dc, &di);
  HFONT font = CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Sans");
  SelectObject(dc, font);
  for (auto _ : state) {
    StartPage(dc);
    for (int row = 0; row < 60; ++row) {
      int y = 150 + row * 55;
      TextOut(dc, 150, y, "Braised pork with rice", 22);
      TextOut(dc, 1800, y, "128.50", 6);
      MoveToEx(dc, 150, y + 52, nullptr);
      LineTo(dc, 2330, y + 52);
    }
    EndPage(dc);
  }
  AbortDoc(dc);
  PrintDeleteDC(dc);
  DeleteObject(font);
}
BENCHMARK(BM_PrintPage)->Unit(benchmark::kMillisecond);

// One page of a report: shaded bands, boxes, an ellipse, text and a
// 256 x 256 picture stretched to twice its size.
void BM_PrintReportPage(benchmark::State& state) {
  UseScratchFolder();
  HDC dc = PrintCreateDC("PDF", nullptr);
  DOCINFO di;
  di.lpszDocName = "bench-report";
  StartDoc(dc, &di);
  HFONT font = CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Sans");
  SelectObject(dc, font);
  HBRUSH shade = CreateSolidBrush(RGB(230, 230, 230));
  HBITMAP picture = GdiCreateSurfaceBitmap(256, 256, RGB(200, 30, 30));
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, picture);
  for (auto _ : state) {
    StartPage(dc);
    for (int row = 0; row < 40; ++row) {
      int y = 150 + row * 70;
      if (row % 2) {
        RECT band{150, y, 2330, y + 70};
        FillRect(dc, &band, shade);
      }
      SetBkMode(dc, TRANSPARENT);
      TextOut(dc, 160, y + 10, "Braised pork with rice", 22);
      TextOut(dc, 1800, y + 10, "128.50", 6);
    }
    Rectangle(dc, 150, 3000, 1200, 3300);
    Ellipse(dc, 1300, 3000, 2330, 3300);
    StretchBlt(dc, 1700, 150, 512, 512, mem, 0, 0, 256, 256, SRCCOPY);
    EndPage(dc);
  }
  AbortDoc(dc);
  PrintDeleteDC(dc);
  DeleteDC(mem);
  DeleteObject(picture);
  DeleteObject(shade);
  DeleteObject(font);
}
BENCHMARK(BM_PrintReportPage)->Unit(benchmark::kMillisecond);

// Floor: writing every pixel of a 300 dpi A4 page once.
void BM_PageFillFloor(benchmark::State& state) {
  std::vector<std::uint32_t> page(2480 * 3508);
  for (auto _ : state) {
    std::fill(page.begin(), page.end(), 0xFFFFFFFFu);
    benchmark::DoNotOptimize(page.data());
  }
}
BENCHMARK(BM_PageFillFloor)->Unit(benchmark::kMillisecond);

}  // namespace
