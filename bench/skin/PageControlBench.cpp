// Repainting a skinned page control of 6 pages whose shown page holds 20
// skinned controls, against the floor of a plain panel with the same 20
// controls in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "skin/SUIButton.h"
#include "skin/SUIEdit.h"
#include "skin/SUIGroupBox.h"
#include "skin/SUIPageControl.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

namespace {

// Twenty controls: buttons, edits and group boxes in rows.
void AddControls(TForm* owner, TWinControl* parent) {
  for (int i = 0; i < 20; ++i) {
    int x = 10 + (i % 4) * 140, y = 10 + (i / 4) * 60;
    TControl* c;
    if (i % 3 == 0) {
      auto* b = new TsuiButton(owner);
      b->SetCaption("按钮 " + IntToStr(i + 1));
      c = b;
    } else if (i % 3 == 1) {
      auto* e = new TsuiEdit(owner);
      e->SetText("编辑 " + IntToStr(i + 1));
      c = e;
    } else {
      auto* g = new TsuiGroupBox(owner);
      g->SetCaption("分组 " + IntToStr(i + 1));
      c = g;
    }
    c->SetParent(parent);
    c->SetBounds(x, y, 120, i % 3 == 2 ? 50 : 25);
  }
}

TForm* MakeForm(bool skinned, TWinControl** target) {
  setenv("QUILLA_DISPLAY", "headless", 0);
  InitApplication();
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 640, 420);
  if (skinned) {
    auto* pc = new TsuiPageControl(form);
    pc->SetParent(form);
    pc->SetAlign(alClient);
    pc->SetUIStyle(Protein);
    for (int i = 0; i < 6; ++i) {
      auto* sheet = new TsuiTabSheet(form);
      sheet->SetCaption("页面 " + IntToStr(i + 1));
      sheet->SetParent(pc);
    }
    pc->SetActivePageIndex(0);
    AddControls(form, pc->Pages(0));
    *target = pc;
  } else {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetAlign(alClient);
    AddControls(form, panel);
    *target = panel;
  }
  form->Show();
  Application->ProcessMessages();
  return form;
}

// One iteration: the control invalidated and painted with its children.
void Repaint(benchmark::State& state, bool skinned) {
  TWinControl* target = nullptr;
  TForm* form = MakeForm(skinned, &target);
  for (auto _ : state) {
    RedrawWindow(target->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  delete form;
  Application->ProcessMessages();
}

void BM_RepaintPanelWith20Controls(benchmark::State& state) { Repaint(state, false); }
void BM_RepaintPageControl6PagesWith20Controls(benchmark::State& state) { Repaint(state, true); }

BENCHMARK(BM_RepaintPanelWith20Controls)->Iterations(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintPageControl6PagesWith20Controls)->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace
