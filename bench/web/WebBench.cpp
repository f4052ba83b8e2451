// Reading and laying out the news page: what the web view spends when a
// page arrives or the view changes width.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "web/WebPage.h"

namespace {

std::string NewsPage() {
  std::ifstream f(std::string(QUILLA_BENCH_DATA) + "/web/news.html", std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The sample page repeated, about 30 KB of mixed Chinese text and tables.
std::string LongPage() {
  std::string page = NewsPage();
  std::string body = page.substr(page.find("<body"), page.find("</body>") - page.find("<body"));
  std::string out = "<html><head><title>long</title></head>";
  for (int i = 0; i < 30; ++i) out += body;
  return out + "</body></html>";
}

void BM_ParseNewsPage(benchmark::State& state) {
  const std::string page = NewsPage();
  for (auto _ : state) benchmark::DoNotOptimize(ParseHtml(HtmlBytesToUtf8(page)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParseNewsPage);

void BM_LayoutNewsPage(benchmark::State& state) {
  HDC dc = CreateCompatibleDC(nullptr);
  TWebPage page;
  page.SetHtml(state.range(0) ? LongPage() : NewsPage(), "/bench/news.html");
  int width = 360;
  for (auto _ : state) {
    page.Layout(dc, width);
    width = width == 360 ? 361 : 360;  // a new width each time, as a resize does
  }
  state.counters["boxes"] = static_cast<double>(page.Boxes().size());
  DeleteDC(dc);
}
BENCHMARK(BM_LayoutNewsPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PaintNewsPage(benchmark::State& state) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 380, 460);
  HGDIOBJ old = SelectObject(dc, bmp);
  TWebPage page;
  page.SetHtml(NewsPage(), "/bench/news.html");
  page.Layout(dc, 360);
  for (auto _ : state) page.Paint(dc, 0, 0, TRect{0, 0, 380, 460});
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}
BENCHMARK(BM_PaintNewsPage)->Unit(benchmark::kMicrosecond);

}  // namespace
