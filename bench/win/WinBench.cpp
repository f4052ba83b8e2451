// Message throughput and screen composition.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "win/Display.h"
#include "win/WinUser.h"

namespace {

// Counts the WM_USER messages that reached CountingProc; the posting benchmark sets it to zero for
// each iteration and compares it with the number posted.
long handled = 0;

LRESULT CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) {
    ++handled;
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Fills the client area with the colour kept in the window's user data, so one class serves
// windows of different colours. BeginPaint also marks the area as painted; without it WM_PAINT
// would keep coming and Drain would not end.
LRESULT FillProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(hwnd, GWLP_USERDATA)));
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The static initialiser registers the class and creates the window on the first call. Later calls
// return the same handle, so the message benchmarks share one window.
HWND CountingWindow() {
  static HWND w = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "BenchCounting";
    RegisterClass(&wc);
    return CreateWindowEx(0, "BenchCounting", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }();
  return w;
}

void Drain() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

// One million posts, then one million retrievals and dispatches.
void BM_PostThenDispatchMillion(benchmark::State& state) {
  HWND w = CountingWindow();
  Drain();
  const int n = 1000000;
  for (auto _ : state) {
    handled = 0;
    // The queue has to hold all million messages at once, since none is taken out until the
    // posting is over.
    for (int i = 0; i < n; ++i) PostMessage(w, WM_USER, static_cast<WPARAM>(i), 0);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    if (handled != n) state.SkipWithError("messages lost");
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PostThenDispatchMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

// One message at a time: post, retrieve, dispatch.
void BM_MessageRoundTrip(benchmark::State& state) {
  HWND w = CountingWindow();
  Drain();
  MSG m;
  for (auto _ : state) {
    PostMessage(w, WM_USER, 0, 0);
    // Drain left the queue empty, so the message taken here is the one just posted.
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    DispatchMessage(&m);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MessageRoundTrip);

// A direct send, the floor of any dispatch.
void BM_SendMessage(benchmark::State& state) {
  HWND w = CountingWindow();
  for (auto _ : state) benchmark::DoNotOptimize(SendMessage(w, WM_USER, 0, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessage);

// The whole 1024x768 screen composed again from 20 overlapping windows.
void BM_ComposeTwentyWindows(benchmark::State& state) {
  SetScreenSize(1024, 768);
  WNDCLASS wc;
  wc.lpfnWndProc = FillProc;
  wc.lpszClassName = "BenchFill";
  RegisterClass(&wc);
  // A fixed seed repeats the same positions, sizes and colours in each run.
  std::srand(7);
  std::vector<HWND> windows;
  for (int i = 0; i < 20; ++i) {
    int x = std::rand() % 700, y = std::rand() % 500;
    HWND w = CreateWindowEx(0, "BenchFill", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 200 + std::rand() % 300,
                            150 + std::rand() % 250, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(w, GWLP_USERDATA, RGB(std::rand() % 256, std::rand() % 256, std::rand() % 256));
    // Windows 0, 4, 8, 12 and 16 are cut to a rounded 200 x 150 shape, the smallest size a window
    // can get here. The system owns the region after the call, so it is not deleted.
    if (i % 4 == 0) SetWindowRgn(w, CreateRoundRectRgn(0, 0, 201, 151, 20, 20), FALSE);
    windows.push_back(w);
  }
  Drain();
  ComposeScreen();
  for (auto _ : state) {
    InvalidateScreen();
    ComposeScreen();
  }
  for (HWND w : windows) DestroyWindow(w);
}
BENCHMARK(BM_ComposeTwentyWindows)->Unit(benchmark::kMillisecond);

}  // namespace
