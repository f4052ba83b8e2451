// The tree view with 10,000 check-box nodes filled and paged through with a
// repaint of each page, against the bare tree window doing the same; a
// tree of 200,000 nodes (one chain, or siblings) read from its node stream,
// cleared and fully expanded, where clearing and expanding should cost
// about what reading does; a status panel's text change until its part
// shows it; and a bar of many panels added, taken away, resized and freed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "tree/fcStatusBar.h"
#include "tree/fcTreeView.h"
#include "vcl/Forms.h"

namespace {

TForm* MakeForm() {
  InitApplication();
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 400, 460);
  form->Show();
  Application->ProcessMessages();
  return form;
}

// 100 groups of 99 check-box children: 10,000 nodes.
void Fill(TfcTreeView* tree) {
  TfcTreeNodes* items = tree->Items();
  items->BeginUpdate();
  items->Clear();
  for (int g = 0; g < 100; ++g) {
    TfcTreeNode* group = items->Add(nullptr, "权限组 " + std::to_string(g));
    group->SetCheckboxType(2);
    for (int c = 0; c < 99; ++c) {
      TfcTreeNode* n = items->AddChild(group, "权限 " + std::to_string(g) + "." + std::to_string(c));
      n->SetCheckboxType(1);
      n->SetChecked(c % 2 == 0);
    }
  }
  items->EndUpdate();
  tree->FullExpand();
}

void PageThrough(HWND h) {
  UpdateWindow(h);
  for (int guard = 0; guard < 100000; ++guard) {
    int before = GetScrollPos(h, SB_VERT);
    SendMessage(h, WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(h);
    if (GetScrollPos(h, SB_VERT) == before) break;
  }
}

void BM_FcTreeFillAndPage10000(benchmark::State& state) {
  TForm* form = MakeForm();
  for (auto _ : state) {
    auto* tree = new TfcTreeView(form);
    tree->SetParent(form);
    tree->SetBounds(0, 0, 380, 420);
    Fill(tree);
    PageThrough(tree->Handle());
    state.PauseTiming();
    delete tree;
    state.ResumeTiming();
  }
  delete form;
}
BENCHMARK(BM_FcTreeFillAndPage10000)->Unit(benchmark::kMillisecond);

void BM_FcTreePage10000(benchmark::State& state) {
  TForm* form = MakeForm();
  auto* tree = new TfcTreeView(form);
  tree->SetParent(form);
  tree->SetBounds(0, 0, 380, 420);
  Fill(tree);
  for (auto _ : state) {
    SendMessage(tree->Handle(), WM_VSCROLL, SB_TOP, 0);
    PageThrough(tree->Handle());
  }
  delete form;
}
BENCHMARK(BM_FcTreePage10000)->Unit(benchmark::kMillisecond);

// The floor: the bare tree window with the same items, drawing them itself.
void BM_BareTreeFillAndPage10000(benchmark::State& state) {
  TForm* form = MakeForm();
  for (auto _ : state) {
    HWND h = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                            TVS_CHECKBOXES, 0, 0, 380, 420, form->Handle(), nullptr, nullptr, nullptr);
    SendMessage(h, WM_SETREDRAW, FALSE, 0);
    std::string text;
    for (int g = 0; g < 100; ++g) {
      TVINSERTSTRUCT is;
      is.hParent = TVI_ROOT;
      is.hInsertAfter = TVI_LAST;
      is.item.mask = TVIF_TEXT | TVIF_STATE;
      is.item.stateMask = TVIS_STATEIMAGEMASK | TVIS_EXPANDED;
      is.item.state = INDEXTOSTATEIMAGEMASK(1) | TVIS_EXPANDED;
      text = "权限组 " + std::to_string(g);
      is.item.pszText = text.data();
      HTREEITEM parent = TreeView_InsertItem(h, &is);
      is.hParent = parent;
      is.item.state = INDEXTOSTATEIMAGEMASK(1);
      for (int c = 0; c < 99; ++c) {
        text = "权限 " + std::to_string(g) + "." + std::to_string(c);
        is.item.pszText = text.data();
        TreeView_InsertItem(h, &is);
      }
    }
    SendMessage(h, WM_SETREDRAW, TRUE, 0);
    PageThrough(h);
    state.PauseTiming();
    DestroyWindow(h);
    state.ResumeTiming();
  }
  delete form;
}
BENCHMARK(BM_BareTreeFillAndPage10000)->Unit(benchmark::kMillisecond);

// 200,000 nodes: each the only child of the one before (range 0), or all
// at the top level (range 1); written expanded or not.
constexpr int kLargeTree = 200000;

std::unique_ptr<TMemoryStream> LargeTreeStream(TfcTreeView* tree, bool chain, bool expanded) {
  TfcTreeNodes* items = tree->Items();
  items->BeginUpdate();
  items->Clear();
  TfcTreeNode* n = nullptr;
  for (int i = 0; i < kLargeTree; ++i) n = items->AddChild(chain ? n : nullptr, "节点 " + std::to_string(i));
  items->EndUpdate();
  if (expanded)
    for (TfcTreeNode* e = items->GetFirstNode(); e; e = e->GetFirstChild()) e->Expand(false);
  auto stream = std::make_unique<TMemoryStream>();
  items->WriteData(stream.get());
  items->Clear();
  return stream;
}

TfcTreeView* LargeTree(TForm* form) {
  auto* tree = new TfcTreeView(form);
  tree->SetParent(form);
  tree->SetBounds(0, 0, 380, 420);
  tree->SetStreamExpandedNode(true);
  tree->HandleNeeded();
  return tree;
}

void ReadStream(TfcTreeView* tree, TMemoryStream* stream) {
  stream->SetPosition(0);
  tree->Items()->ReadData(stream);
}

void BM_FcTreeRead200000(benchmark::State& state) {
  TForm* form = MakeForm();
  TfcTreeView* tree = LargeTree(form);
  auto stream = LargeTreeStream(tree, state.range(0) == 0, true);
  for (auto _ : state) {
    ReadStream(tree, stream.get());
    state.PauseTiming();
    tree->Items()->Clear();
    state.ResumeTiming();
  }
  delete form;
}
BENCHMARK(BM_FcTreeRead200000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reads the stream (untimed; reading clears the tree first), then times
// the work on the tree read.
template <class Work>
void TimeAfterReading(benchmark::State& state, bool expanded, Work work) {
  TForm* form = MakeForm();
  TfcTreeView* tree = LargeTree(form);
  auto stream = LargeTreeStream(tree, state.range(0) == 0, expanded);
  for (auto _ : state) {
    state.PauseTiming();
    ReadStream(tree, stream.get());
    state.ResumeTiming();
    work(tree);
  }
  delete form;
}

void BM_FcTreeClear200000(benchmark::State& state) {
  TimeAfterReading(state, true, [](TfcTreeView* tree) { tree->Items()->Clear(); });
}
BENCHMARK(BM_FcTreeClear200000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FcTreeFullExpand200000(benchmark::State& state) {
  TimeAfterReading(state, false, [](TfcTreeView* tree) { tree->FullExpand(); });
}
BENCHMARK(BM_FcTreeFullExpand200000)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_FcPanelTextToScreen(benchmark::State& state) {
  TForm* form = MakeForm();
  form->SetBounds(0, 0, 1032, 200);
  auto* bar = new TfcStatusBar(form);
  bar->SetParent(form);
  for (const char* w : {"440", "250", "200", "50"}) bar->Panels()->Add()->SetWidth(w);
  TfcStatusPanel* op = bar->Panels()->GetItem(2);
  op->Font()->SetColor(clRed);
  op->Font()->SetStyle(TFontStyles{fsBold});
  Application->ProcessMessages();
  int i = 0;
  for (auto _ : state) op->SetText(++i % 2 ? "操作员:张三" : "操作员:李四");
  delete form;
}
BENCHMARK(BM_FcPanelTextToScreen)->Unit(benchmark::kMicrosecond);

// 10,000 panels added to a bar one by one, each given its default name
// (Panel0, Panel1, ...), against as many plain panels belonging to no bar:
// adding a panel costs the same at any count.
constexpr int kManyPanels = 10000;

void BM_FcStatusPanelsAdd10000(benchmark::State& state) {
  TForm* form = MakeForm();
  for (auto _ : state) {
    state.PauseTiming();
    auto* bar = new TfcStatusBar(form);
    bar->SetParent(form);
    bar->HandleNeeded();
    state.ResumeTiming();
    for (int i = 0; i < kManyPanels; ++i) bar->Panels()->Add();
    state.PauseTiming();
    if (bar->Panels()->GetItem(kManyPanels - 1)->Name() != "Panel" + std::to_string(kManyPanels - 1))
      state.SkipWithError("wrong default name");
    delete bar;
    state.ResumeTiming();
  }
  delete form;
}
BENCHMARK(BM_FcStatusPanelsAdd10000)->Unit(benchmark::kMillisecond);

// The floor: as many plain panels, made outside any bar.
void BM_LonePanels10000(benchmark::State& state) {
  std::vector<TfcStatusPanel*> panels(kManyPanels);
  for (auto _ : state) {
    for (auto& p : panels) p = new TfcStatusPanel(nullptr);
    state.PauseTiming();
    for (auto* p : panels) delete p;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LonePanels10000)->Unit(benchmark::kMillisecond);

// A shown bar of 10,000 or 40,000 panels worked on as a whole: adding them
// one by one (bare, each given its text as it comes, each given a width and
// then its text, or each put in front of the others and given its text),
// taking half of them one by one from the front and from the
// back, resizing the form (and the bar with it) back and forth, and
// deleting the bar. Each piece of work on four times the panels should
// cost about four times as much.
enum PanelWork {
  kPanelsAdd,
  kPanelsAddWithText,
  kPanelsRemoveFront,
  kPanelsRemoveBack,
  kPanelsResize,
  kPanelsDestroy,
  kPanelsAddWidthThenText,
  kPanelsInsertFrontWithText
};

void BM_FcStatusPanelsWork(benchmark::State& state) {
  const auto work = static_cast<PanelWork>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  const char* names[] = {"add",    "add with text", "remove from the front", "remove from the back",
                         "resize", "destroy",       "add, width, text",      "insert in front, text"};
  state.SetLabel(names[work]);
  TForm* form = MakeForm();
  // One bar made, shown and freed untimed: the first painting readies what
  // later ones reuse (fonts, the screen's buffers).
  {
    auto* bar = new TfcStatusBar(form);
    bar->SetParent(form);
    for (int i = 0; i < count; ++i) bar->Panels()->Add();
    Application->ProcessMessages();
    delete bar;
    Application->ProcessMessages();
  }
  for (auto _ : state) {
    state.PauseTiming();
    form->SetBounds(0, 0, 400, 460);
    auto* bar = new TfcStatusBar(form);
    bar->SetParent(form);
    bar->SetAlign(alBottom);
    bar->HandleNeeded();
    if (work == kPanelsRemoveFront || work == kPanelsRemoveBack || work == kPanelsResize || work == kPanelsDestroy)
      for (int i = 0; i < count; ++i) bar->Panels()->Add();
    Application->ProcessMessages();
    state.ResumeTiming();
    switch (work) {
      case kPanelsAdd:
        for (int i = 0; i < count; ++i) bar->Panels()->Add();
        break;
      case kPanelsAddWithText:
        for (int i = 0; i < count; ++i) bar->Panels()->Add()->SetText("面板" + std::to_string(i));
        break;
      case kPanelsAddWidthThenText:
        for (int i = 0; i < count; ++i) {
          TfcStatusPanel* panel = bar->Panels()->Add();
          panel->SetWidth(std::to_string(40 + i % 3 * 10));
          panel->SetText("面板" + std::to_string(i));
        }
        break;
      case kPanelsInsertFrontWithText:
        for (int i = 0; i < count; ++i)
          static_cast<TfcStatusPanel*>(bar->Panels()->Insert(0))->SetText("面板" + std::to_string(i));
        break;
      case kPanelsRemoveFront:
        for (int i = 0; i < count / 2; ++i) bar->Panels()->Delete(0);
        break;
      case kPanelsRemoveBack:
        for (int i = 0; i < count / 2; ++i) bar->Panels()->Delete(bar->Panels()->Count() - 1);
        break;
      case kPanelsResize:
        for (int w : {1000, 300, 800, 400}) {
          form->SetBounds(0, 0, w, 460);
          Application->ProcessMessages();
        }
        break;
      case kPanelsDestroy:
        delete bar;
        bar = nullptr;
        break;
    }
    Application->ProcessMessages();
    state.PauseTiming();
    delete bar;
    Application->ProcessMessages();
    state.ResumeTiming();
  }
  delete form;
}
BENCHMARK(BM_FcStatusPanelsWork)
    ->ArgsProduct({{kPanelsAdd, kPanelsAddWithText, kPanelsRemoveFront, kPanelsRemoveBack, kPanelsResize, kPanelsDestroy},
                   {10000, 40000}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
// Panels with their text at four times the panels again.
BENCHMARK(BM_FcStatusPanelsWork)->Args({kPanelsAddWithText, 160000})->Iterations(2)->Unit(benchmark::kMillisecond);
// Panels given a width then a text, and panels put in front then given a
// text, at 10,000, 40,000 and 160,000.
BENCHMARK(BM_FcStatusPanelsWork)
    ->ArgsProduct({{kPanelsAddWidthThenText, kPanelsInsertFrontWithText}, {10000, 40000, 160000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
