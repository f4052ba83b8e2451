// The rich edit with a note of 1,000 formatted paragraphs: reading and
// writing it as rich text, typing into its middle (each key lays the text
// out again), and laying it out onto printer-sized pages.
#include <benchmark/benchmark.h>

#include <string>

#include "comctl/CommCtrl.h"
#include "comctl/RichEditApi.h"
#include "comctl/RtfDocument.h"
#include "win/Simulate.h"

namespace {

RtfDocument Note() {
  RtfDocument d;
  RtfCharFormat bold;
  bold.effects = CFE_BOLD;
  bold.color = RGB(200, 0, 0);
  bold.autoColor = false;
  std::uint16_t b = d.InternChar(bold);
  for (int i = 0; i < 1000; ++i) {
    d.ReplaceText(d.Length(), d.Length(), U"第" + Utf8ToU32(std::to_string(i)) + U"行 ", b);
    d.ReplaceText(d.Length(), d.Length(), U"order note with some words 备忘 text\r", 0);
  }
  return d;
}

void BM_ReadRtf(benchmark::State& state) {
  std::string rtf = WriteRtf(Note());
  for (auto _ : state) benchmark::DoNotOptimize(ReadRtf(rtf).Length());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rtf.size()));
}
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond);

void BM_WriteRtf(benchmark::State& state) {
  RtfDocument d = Note();
  for (auto _ : state) benchmark::DoNotOptimize(WriteRtf(d).size());
}
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond);

struct Window {
  Window() {
    InitCommonControls();
    hwnd = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_POPUP | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0, 400, 300,
                          nullptr, nullptr, nullptr, nullptr);
    SendMessage(hwnd, EM_EXLIMITTEXT, 0, 0x7FFFFFF0);
    std::string rtf = WriteRtf(Note());
    struct Src {
      std::string* s;
      std::size_t pos;
    } src{&rtf, 0};
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&src);
    es.pfnCallback = [](DWORD_PTR c, BYTE* buf, LONG cb, LONG* done) -> DWORD {
      auto* s = reinterpret_cast<Src*>(c);
      std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(cb), s->s->size() - s->pos);
      std::copy_n(s->s->data() + s->pos, n, buf);
      s->pos += n;
      *done = static_cast<LONG>(n);
      return 0;
    };
    SendMessage(hwnd, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
  }
  ~Window() { DestroyWindow(hwnd); }
  HWND hwnd;
};

void BM_TypeInTheMiddle(benchmark::State& state) {
  Window w;
  SendMessage(w.hwnd, EM_SETSEL, 20000, 20000);
  for (auto _ : state) SendMessage(w.hwnd, WM_CHAR, 'x', 0), SendMessage(w.hwnd, EM_LINEFROMCHAR, 20000, 0);
}
BENCHMARK(BM_TypeInTheMiddle)->Unit(benchmark::kMillisecond);

void BM_FormatAllPages(benchmark::State& state) {
  Window w;
  HDC screen = GetDC(nullptr);
  LONG len = static_cast<LONG>(SendMessage(w.hwnd, EM_GETTEXTLENGTHEX, 0, 0));
  int pages = 0;
  for (auto _ : state) {
    FORMATRANGE fr;
    fr.chrg = {0, -1};
    pages = 0;
    while (fr.chrg.cpMin < len) {
      HDC page = CreateEnhMetaFile(screen, nullptr, nullptr, nullptr);
      fr.hdc = fr.hdcTarget = page;
      fr.rc = {720, 720, 720 + 7 * 1440, 720 + 10 * 1440};
      fr.chrg.cpMin = static_cast<LONG>(SendMessage(w.hwnd, EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&fr)));
      DeleteEnhMetaFile(CloseEnhMetaFile(page));
      ++pages;
    }
  }
  state.counters["pages"] = pages;
  ReleaseDC(nullptr, screen);
}
BENCHMARK(BM_FormatAllPages)->Unit(benchmark::kMillisecond);

}  // namespace
