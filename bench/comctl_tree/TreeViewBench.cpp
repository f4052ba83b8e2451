// Filling a tree view with 10,000 items and scrolling through all of them a
// page at a time, painting each page.
#include <benchmark/benchmark.h>

#include <string>

#include "comctl/CommCtrl.h"
#include "comctl/TreeViewApi.h"

namespace {

// Times a tree view through three shared steps: make a top-level window, fill it, and page down to
// its end. The fill benchmarks create a new tree in every pass and destroy it with the timer
// paused, so creation is measured and destruction is not. The scrolling benchmark fills one tree
// beforehand and reuses it.
HWND MakeTree() {
  InitCommonControls();
  return CreateWindowEx(WS_EX_CLIENTEDGE, WC_TREEVIEW, "",
                        WS_OVERLAPPED | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES,
                        0, 0, 300, 400, nullptr, nullptr, nullptr, nullptr);
}

// 100 groups of 99 expanded children: 10,000 rows. With `quiet` the
// window is told not to redraw while it fills, as the class library does.
void Fill(HWND tree, bool quiet = true) {
  if (quiet) SendMessage(tree, WM_SETREDRAW, FALSE, 0);
  std::string text;
  for (int g = 0; g < 100; ++g) {
    TVINSERTSTRUCT is;
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    is.item.mask = TVIF_TEXT | TVIF_STATE;
    is.item.stateMask = TVIS_STATEIMAGEMASK | TVIS_EXPANDED;
    // The expanded state is set at insertion, before the group has children, so that they count as
    // visible rows. Image 1 is the unchecked box.
    is.item.state = INDEXTOSTATEIMAGEMASK(1) | TVIS_EXPANDED;
    text = "Group " + std::to_string(g);
    is.item.pszText = text.data();
    HTREEITEM parent = TreeView_InsertItem(tree, &is);
    // The same structure serves the children: it keeps TVI_LAST and the mask, while the parent
    // changes and the expanded bit is dropped.
    is.hParent = parent;
    is.item.state = INDEXTOSTATEIMAGEMASK(1);
    for (int c = 0; c < 99; ++c) {
      text = "Item " + std::to_string(g) + "." + std::to_string(c);
      // Taken again after each assignment, because assigning may move the string's buffer.
      is.item.pszText = text.data();
      TreeView_InsertItem(tree, &is);
    }
  }
  if (quiet) SendMessage(tree, WM_SETREDRAW, TRUE, 0);
}

void ScrollThrough(HWND tree) {
  UpdateWindow(tree);
  for (int guard = 0; guard < 100000; ++guard) {
    int before = GetScrollPos(tree, SB_VERT);
    SendMessage(tree, WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(tree);
    // A page down that leaves the position unchanged means the bottom is reached; the guard bounds
    // the loop should that not happen.
    if (GetScrollPos(tree, SB_VERT) == before) break;
  }
}

void BM_TreeFill10000(benchmark::State& state) {
  for (auto _ : state) {
    HWND tree = MakeTree();
    Fill(tree);
    benchmark::DoNotOptimize(TreeView_GetCount(tree));
    state.PauseTiming();
    DestroyWindow(tree);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TreeFill10000)->Unit(benchmark::kMillisecond);

void BM_TreeFill10000Redrawing(benchmark::State& state) {
  for (auto _ : state) {
    HWND tree = MakeTree();
    Fill(tree, false);
    UpdateWindow(tree);
    state.PauseTiming();
    DestroyWindow(tree);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TreeFill10000Redrawing)->Unit(benchmark::kMillisecond);

void BM_TreeScroll10000(benchmark::State& state) {
  HWND tree = MakeTree();
  Fill(tree);
  for (auto _ : state) {
    // The previous pass ended at the bottom, and without this return to the top the next one would
    // stop after a single page.
    SendMessage(tree, WM_VSCROLL, SB_TOP, 0);
    ScrollThrough(tree);
  }
  DestroyWindow(tree);
}
BENCHMARK(BM_TreeScroll10000)->Unit(benchmark::kMillisecond);

void BM_TreeFillAndScroll10000(benchmark::State& state) {
  for (auto _ : state) {
    HWND tree = MakeTree();
    Fill(tree);
    ScrollThrough(tree);
    state.PauseTiming();
    DestroyWindow(tree);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TreeFillAndScroll10000)->Unit(benchmark::kMillisecond);

}  // namespace
