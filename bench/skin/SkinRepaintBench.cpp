// Repainting a skinned 800 x 600 form with 20 push buttons, against the floor
// of the same form without the frame and without buttons.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "vcl/Forms.h"

namespace {

// Four variants of one form, with or without the skin frame and with or without buttons, are each
// built once and then repainted synchronously in the timed loop. Comparing them separates the cost
// of the frame from that of the buttons, which are skinned in both variants that have them.
enum class TScene { Empty, Buttons, SkinnedEmpty, SkinnedButtons };

TForm* MakeForm(TScene scene) {
  // The final 0 keeps a display already chosen in the environment.
  setenv("QUILLA_DISPLAY", "headless", 0);
  InitApplication();
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 800, 600);
  TWinControl* host = form;
  if (scene == TScene::SkinnedEmpty || scene == TScene::SkinnedButtons) {
    auto* frame = new TsuiForm(form);
    frame->SetParent(form);
    frame->SetUIStyle(WinXP);
    frame->SetCaption("Repaint");
    // Buttons sit inside the frame when there is one, but the form owns them either way, so
    // deleting the form frees them.
    host = frame;
  }
  if (scene == TScene::Buttons || scene == TScene::SkinnedButtons) {
    for (int i = 0; i < 20; ++i) {
      auto* b = new TsuiButton(form);
      b->SetParent(host);
      // Five to a row: i = 7 goes to x = 320, y = 120, and the last ends at 720 x 267, inside the
      // form.
      b->SetBounds(20 + (i % 5) * 150, 60 + (i / 5) * 60, 100, 27);
      b->SetCaption("按钮 " + IntToStr(i + 1));
    }
  }
  form->Show();
  // Handles the messages queued by showing the form before the timed loop begins.
  Application->ProcessMessages();
  return form;
}

// One iteration: the whole window invalidated and painted, children included.
void Repaint(benchmark::State& state, TScene scene) {
  TForm* form = MakeForm(scene);
  for (auto _ : state) {
    // RDW_UPDATENOW paints before the call returns; without it an iteration would only mark the
    // window as invalid.
    RedrawWindow(form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  delete form;
  Application->ProcessMessages();
}

void BM_RepaintEmptyForm(benchmark::State& state) { Repaint(state, TScene::Empty); }
void BM_RepaintFormWith20SkinnedButtons(benchmark::State& state) { Repaint(state, TScene::Buttons); }
void BM_RepaintSkinnedFormAlone(benchmark::State& state) { Repaint(state, TScene::SkinnedEmpty); }
void BM_RepaintSkinnedFormWith20Buttons(benchmark::State& state) { Repaint(state, TScene::SkinnedButtons); }

BENCHMARK(BM_RepaintEmptyForm)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintFormWith20SkinnedButtons)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintSkinnedFormAlone)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintSkinnedFormWith20Buttons)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace
