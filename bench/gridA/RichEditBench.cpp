// Loading a 1,000-paragraph rich text into the data-aware rich edit and
// counting its printed pages, against the platform's rich edit doing the
// same, in the same run.
#include <benchmark/benchmark.h>

#include <memory>

#include "print/Printers.h"
#include "vcl/Forms.h"
#include "wwriched.h"

namespace {

std::string ThousandParagraphs() {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  for (int i = 1; i <= 1000; ++i)
    rtf += "Paragraph " + std::to_string(i) + " {\\b of} the {\\i long} text with some words to wrap.\\par ";
  return rtf + "}";
}

// The platform's rich edit with its stream loading exposed.
class TPlainRich : public TRichEdit {
 public:
  using TRichEdit::TRichEdit;
  void Load(const std::string& s) { StreamIn(s, false, false); }
};

struct Host {
  Host() {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 500, 400);
  }
  std::unique_ptr<TForm> Form;
};

void BM_DBRichEditLoadAndPaginate(benchmark::State& state) {
  Host h;
  auto* e = new TwwDBRichEdit(h.Form.get());
  e->SetParent(h.Form.get());
  e->SetBounds(0, 0, 480, 380);
  std::string rtf = ThousandParagraphs();
  int pages = 0;
  for (auto _ : state) {
    e->LoadRichText(rtf);
    pages = e->CountPages();
  }
  state.counters["pages"] = pages;
}

void BM_PlatformRichEditLoadAndPaginate(benchmark::State& state) {
  Host h;
  auto* e = new TPlainRich(h.Form.get());
  e->SetParent(h.Form.get());
  e->SetBounds(0, 0, 480, 380);
  std::string rtf = ThousandParagraphs();
  HDC dc = Printer()->Handle();
  int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  TRect page{0, 0, MulDiv(Printer()->PageWidth(), 1440, dpiX), MulDiv(Printer()->PageHeight(), 1440, dpiY)};
  int pages = 0;
  for (auto _ : state) {
    e->Load(rtf);
    // Layout only: the pages are formatted without drawing.
    FORMATRANGE fr;
    fr.hdc = fr.hdcTarget = dc;
    fr.rcPage = page;
    LONG len = static_cast<LONG>(e->GetText().size()), pos = 0;
    pages = 0;
    while (true) {
      fr.rc = page;
      fr.chrg = {pos, -1};
      LONG next = static_cast<LONG>(SendMessage(e->Handle(), EM_FORMATRANGE, FALSE, reinterpret_cast<LPARAM>(&fr)));
      ++pages;
      if (next <= pos || next >= len) break;
      pos = next;
    }
    SendMessage(e->Handle(), EM_FORMATRANGE, FALSE, 0);
  }
  state.counters["pages"] = pages;
}

BENCHMARK(BM_DBRichEditLoadAndPaginate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlatformRichEditLoadAndPaginate)->Unit(benchmark::kMillisecond);

}  // namespace
