// The rich edit with a note of 1,000 formatted paragraphs: reading and
// writing it as rich text, typing into its middle (each key lays the text
// out again), and laying it out onto printer-sized pages. Loading one long
// paragraph is measured against the same text cut into short lines: laying
// out a paragraph costs what its length costs, however long it is.
#include <benchmark/benchmark.h>

#include <string>

#include "comctl/CommCtrl.h"
#include "comctl/RichEditApi.h"
#include "comctl/RtfDocument.h"
#include "win/Simulate.h"

namespace {

// Builds one formatted note in memory and uses it in two ways. The read and write benchmarks
// convert it to and from rich text directly, with no window. The others construct a Window, which
// streams the same note into a visible rich edit, and then time messages sent to that control.
// Building the note and the window happens before the measured loops, so setup stays out of the
// figures.
RtfDocument Note() {
  RtfDocument d;
  RtfCharFormat bold;
  bold.effects = CFE_BOLD;
  bold.color = RGB(200, 0, 0);
  bold.autoColor = false;
  std::uint16_t b = d.InternChar(bold);
  for (int i = 0; i < 1000; ++i) {
    // An empty range at the current end makes ReplaceText an append. The length is read again for
    // each call because the call before it has moved the end.
    d.ReplaceText(d.Length(), d.Length(), U"第" + Utf8ToU32(std::to_string(i)) + U"行 ", b);
    d.ReplaceText(d.Length(), d.Length(), U"order note with some words 备忘 text\r", 0);
  }
  return d;
}

void BM_ReadRtf(benchmark::State& state) {
  // The rich text is written once, ahead of the loop, so that parsing alone is timed. Throughput
  // is counted in bytes of this markup, not of the plain text.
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

// Owns one rich edit filled with the note, from construction to destruction. EM_STREAMIN runs the
// callback before SendMessage returns, which is why the cookie may point at locals of the
// constructor.
struct Window {
  Window() {
    InitCommonControls();
    hwnd = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_POPUP | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0, 400, 300,
                          nullptr, nullptr, nullptr, nullptr);
    // Raised before streaming, since the limit applies to rich text streamed in as well as to
    // typed characters.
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
      // Hands over what is left, at most cb bytes. Once pos reaches the end, n is 0, and a count
      // of 0 with a return of 0 ends the stream normally.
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

// About `bytes` of note text; one paragraph, or a line break every 80 bytes.
std::string LongText(std::size_t bytes, bool shortLines) {
  static const std::string words = "order note with some words 备忘 text ";
  std::string s;
  std::size_t line = 0;
  while (s.size() < bytes) {
    s += words;
    line += words.size();
    // The phrase is 39 bytes in UTF-8, so two copies (78) stay below 80 and the third brings the
    // break: lines hold 117 bytes plus the two of the line end.
    if (shortLines && line >= 80) {
      s += "\r\n";
      line = 0;
    }
  }
  return s;
}

void LoadText(benchmark::State& state, bool shortLines) {
  Window w;
  const std::string text = LongText(static_cast<std::size_t>(state.range(0)), shortLines);
  LRESULT lines = 0;
  for (auto _ : state) {
    SendMessage(w.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Asking for the line count needs the finished layout, so the layout work falls inside the
    // measured pass.
    lines = SendMessage(w.hwnd, EM_GETLINECOUNT, 0, 0);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
void BM_LoadOneLongParagraph(benchmark::State& state) { LoadText(state, false); }
void BM_LoadShortLines(benchmark::State& state) { LoadText(state, true); }
BENCHMARK(BM_LoadShortLines)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOneLongParagraph)->Arg(10 << 10)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_TypeInTheMiddle(benchmark::State& state) {
  Window w;
  // An empty selection, so keys insert instead of replacing. The note has about 40,900 characters,
  // which puts 20000 near its middle.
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
    // EM_FORMATRANGE returns the index of the first character that did not fit, which becomes the
    // start of the next page; the loop ends when that reaches the text's length.
    while (fr.chrg.cpMin < len) {
      HDC page = CreateEnhMetaFile(screen, nullptr, nullptr, nullptr);
      fr.hdc = fr.hdcTarget = page;
      // In twips, 1440 to the inch: a half-inch offset, then an area 7 inches wide and 10 high.
      fr.rc = {720, 720, 720 + 7 * 1440, 720 + 10 * 1440};
      fr.chrg.cpMin = static_cast<LONG>(SendMessage(w.hwnd, EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&fr)));
      // Closing the metafile's device context yields a handle that must be deleted too, or one
      // would be left behind per page.
      DeleteEnhMetaFile(CloseEnhMetaFile(page));
      ++pages;
    }
  }
  state.counters["pages"] = pages;
  ReleaseDC(nullptr, screen);
}
BENCHMARK(BM_FormatAllPages)->Unit(benchmark::kMillisecond);

}  // namespace
