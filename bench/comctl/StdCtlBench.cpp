// A list box with 100,000 items: filling it, scrolling through it page by
// page, and painting one page, against a floor of filling a plain vector of
// the same texts in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "comctl/StdCtrlsApi.h"

namespace {

constexpr int kItems = 100000;

const std::vector<std::string>& Texts() {
  static std::vector<std::string> t = [] {
    std::vector<std::string> v;
    v.reserve(kItems);
    for (int i = 0; i < kItems; ++i) v.push_back("菜品 " + std::to_string(i) + " 宫保鸡丁");
    return v;
  }();
  return t;
}

HWND Host() {
  static HWND host = [] {
    InitCommonControls();
    return CreateWindowEx(0, "STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
  }();
  return host;
}

HWND NewList() {
  return CreateWindowEx(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 0, 0, 200, 300, Host(),
                        nullptr, nullptr, nullptr);
}

void Fill(HWND l) {
  SendMessage(l, WM_SETREDRAW, FALSE, 0);
  SendMessage(l, LB_INITSTORAGE, kItems, 0);
  for (const std::string& s : Texts()) SendMessage(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  SendMessage(l, WM_SETREDRAW, TRUE, 0);
}

void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

void BM_VectorFloor(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> v;
    v.reserve(kItems);
    for (const std::string& s : Texts()) v.push_back(s);
    benchmark::DoNotOptimize(v.data());
    state.PauseTiming();
    v = {};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_VectorFloor)->Unit(benchmark::kMillisecond);

void BM_ListBoxFill(benchmark::State& state) {
  for (auto _ : state) {
    HWND l = NewList();
    Fill(l);
    state.PauseTiming();
    DestroyWindow(l);
    Pump();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ListBoxFill)->Unit(benchmark::kMillisecond);

// Page down from the first item to the last, as the scroll bar's page area
// sends it, then paint the last page.
void BM_ListBoxScrollThrough(benchmark::State& state) {
  HWND l = NewList();
  Fill(l);
  UpdateWindow(l);
  for (auto _ : state) {
    SendMessage(l, WM_VSCROLL, SB_TOP, 0);
    while (SendMessage(l, LB_GETTOPINDEX, 0, 0) < kItems - 30) SendMessage(l, WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(l);
  }
  DestroyWindow(l);
  Pump();
}
BENCHMARK(BM_ListBoxScrollThrough)->Unit(benchmark::kMillisecond);

// Fill and scroll through together: the figure the target is about.
void BM_ListBoxFillAndScroll(benchmark::State& state) {
  for (auto _ : state) {
    HWND l = NewList();
    Fill(l);
    while (SendMessage(l, LB_GETTOPINDEX, 0, 0) < kItems - 30) SendMessage(l, WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(l);
    state.PauseTiming();
    DestroyWindow(l);
    Pump();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ListBoxFillAndScroll)->Unit(benchmark::kMillisecond);

// One page painted, in the middle of the list.
void BM_ListBoxPaintPage(benchmark::State& state) {
  HWND l = NewList();
  Fill(l);
  SendMessage(l, LB_SETTOPINDEX, kItems / 2, 0);
  for (auto _ : state) {
    InvalidateRect(l, nullptr, TRUE);
    UpdateWindow(l);
  }
  DestroyWindow(l);
  Pump();
}
BENCHMARK(BM_ListBoxPaintPage)->Unit(benchmark::kMicrosecond);

}  // namespace
