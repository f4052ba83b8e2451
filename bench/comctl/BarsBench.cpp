// Timing of the bar controls' commonest work: a status-bar text change shown
// at once, turning the tabs of a crowded tab control, a progress step.
#include <benchmark/benchmark.h>

#include "comctl/CommCtrl.h"
#include "comctl/ProgressApi.h"
#include "comctl/StatusBarApi.h"
#include "comctl/TabControlApi.h"

namespace {

// Each benchmark creates its own control under one shared visible window and drives it with
// messages, calling UpdateWindow inside the measured loop so that painting counts in the time. The
// shared parent is made on the first call, which also runs InitCommonControls, and later calls
// return the same handle. A benchmark destroys its control after the loop, while the parent stays
// for the rest of the run.
HWND Parent() {
  static HWND parent = [] {
    InitCommonControls();
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = "BarsBenchParent";
    RegisterClass(&wc);
    return CreateWindowEx(0, "BarsBenchParent", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024, 700, nullptr,
                          nullptr, nullptr, nullptr);
  }();
  return parent;
}

HWND Child(const char* cls, DWORD style, int x, int y, int w, int h) {
  return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, Parent(), nullptr, nullptr, nullptr);
}

void BM_StatusBarTextShownAtOnce(benchmark::State& state) {
  HWND bar = Child(STATUSCLASSNAME, SBARS_SIZEGRIP, 0, 0, 0, 0);
  // Right edges of the four parts; -1 runs the last one to the bar's right side. Part 2, the one
  // rewritten in the loop, spans 690 to 890.
  int edges[4] = {440, 690, 890, -1};
  SendMessage(bar, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(edges));
  SendMessage(bar, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("F1 帮助  F2 结账  F3 挂单  F5 会员"));
  int n = 0;
  for (auto _ : state) {
    // The number cycles through 0 to 99, so consecutive passes set different texts.
    String text = "操作员:收银员" + IntToStr(n++ % 100);
    SendMessage(bar, SB_SETTEXT, 2, reinterpret_cast<LPARAM>(text.c_str()));
    UpdateWindow(bar);
  }
  DestroyWindow(bar);
}
BENCHMARK(BM_StatusBarTextShownAtOnce);

void BM_TabControlTurn64Tabs(benchmark::State& state) {
  HWND tab = Child(WC_TABCONTROL, state.range(0) ? TCS_MULTILINE : 0, 10, 10, 600, 400);
  for (int i = 0; i < 64; ++i) {
    String caption = "页面 " + IntToStr(i);
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessage(tab, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  int i = 0;
  for (auto _ : state) {
    // The index wraps from 63 back to 0, so consecutive passes select different tabs.
    SendMessage(tab, TCM_SETCURSEL, static_cast<WPARAM>(i++ % 64), 0);
    UpdateWindow(tab);
  }
  DestroyWindow(tab);
}
BENCHMARK(BM_TabControlTurn64Tabs)->Arg(0)->Arg(1);

void BM_ProgressStepShown(benchmark::State& state) {
  HWND bar = Child(PROGRESS_CLASS, 0, 10, 450, 500, 18);
  SendMessage(bar, PBM_SETSTEP, 1, 0);
  for (auto _ : state) {
    SendMessage(bar, PBM_STEPIT, 0, 0);
    UpdateWindow(bar);
  }
  DestroyWindow(bar);
}
BENCHMARK(BM_ProgressStepShown);

}  // namespace
