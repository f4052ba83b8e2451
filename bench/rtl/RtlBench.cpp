// FormatFloat("0.00") against snprintf("%.2f"), and Utf8ToGbk against a raw
// iconv call, on the same inputs. The ratio of each pair is what matters.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <iconv.h>

#include "rtl/Gbk.h"
#include "rtl/SysUtils.h"

namespace {

// Each pair of benchmarks runs over identical inputs built before timing starts and reports items
// per second, so the two rates compare directly. The amounts mix whole cents with a third decimal
// that forces rounding: i = 1 gives 1.375, i = 2 gives 2.75.
std::vector<double> Amounts() {
  std::vector<double> v;
  for (int i = 0; i < 1000; ++i) v.push_back(i * 1.37 + 0.005 * (i % 7));
  return v;
}

// Two of the eight lines are pure ASCII; the others mix in Chinese text, so both one-byte and
// multi-byte characters get converted.
std::vector<std::string> ReceiptLines() {
  return {"1 宫保鸡丁盖饭", "1001          12.50 2.00 25.00", "应收:38.00    实付:50.00",
          "会员:--------         普通宾客", "备注:少辣 不要葱", "谢谢惠顾，欢迎再次光临！",
          "Table A12 / 2 guests", "找零:12.00    折让:0.00"};
}

void BM_FormatFloat(benchmark::State& state) {
  const auto values = Amounts();
  for (auto _ : state)
    for (double v : values) benchmark::DoNotOptimize(FormatFloat("0.00", v));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_FormatFloat);

void BM_Snprintf(benchmark::State& state) {
  const auto values = Amounts();
  char buf[64];
  for (auto _ : state)
    for (double v : values) {
      std::snprintf(buf, sizeof buf, "%.2f", v);
      // Building a string charges the baseline for a string result too, not just for filling the
      // buffer.
      benchmark::DoNotOptimize(std::string(buf));
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_Snprintf);

void BM_Utf8ToGbk(benchmark::State& state) {
  const auto lines = ReceiptLines();
  for (auto _ : state)
    for (const auto& line : lines) benchmark::DoNotOptimize(Utf8ToGbk(line));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_Utf8ToGbk);

void BM_RawIconv(benchmark::State& state) {
  const auto lines = ReceiptLines();
  // Opened once outside the loop, so the baseline measures conversion without the cost of opening
  // a descriptor.
  iconv_t cd = iconv_open("GBK", "UTF-8");
  for (auto _ : state)
    for (const auto& line : lines) {
      // Ample room, since GBK needs at most two bytes per character. A 20-byte ASCII line gets 56
      // bytes, leaves 36 unused, and is cut back to 20 below.
      std::string out(line.size() * 2 + 16, '\0');
      char* src = const_cast<char*>(line.data());
      size_t srcLeft = line.size();
      char* dst = out.data();
      size_t dstLeft = out.size();
      iconv(cd, &src, &srcLeft, &dst, &dstLeft);
      out.resize(out.size() - dstLeft);
      benchmark::DoNotOptimize(out);
    }
  iconv_close(cd);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_RawIconv);

}  // namespace
