// Opening, showing and closing a form of 50 controls read from its form file.
#include <benchmark/benchmark.h>

#include "comctl/CommCtrl.h"
#include "vcl/Forms.h"

namespace {

class TBenchPanel : public TCustomControl {
  QUILLA_CLASS(TBenchPanel, TCustomControl)
 public:
  explicit TBenchPanel(TComponent* AOwner) : TCustomControl(AOwner) { FControlStyle.Include(csAcceptsControls); }

 protected:
  void Paint() override {
    FCanvas->Brush()->SetColor(Color());
    FCanvas->FillRect(ClientRect());
  }
};

// GetCaption and PutCaption give the caption plain member functions whose addresses the
// registration below can take.
class TBenchButton : public TCustomControl {
  QUILLA_CLASS(TBenchButton, TCustomControl)
 public:
  explicit TBenchButton(TComponent* AOwner) : TCustomControl(AOwner) { FTabStop = true; }
  String GetCaption() const { return Caption(); }
  void PutCaption(const String& Value) { SetCaption(Value); }

 protected:
  void Paint() override {
    FCanvas->Brush()->SetColor(clBtnFace);
    FCanvas->FillRect(ClientRect());
    FCanvas->TextOut(4, 4, Caption());
  }
};

class TBenchEdit : public TWinControl {
  QUILLA_CLASS(TBenchEdit, TWinControl)
 public:
  explicit TBenchEdit(TComponent* AOwner) : TWinControl(AOwner) { FTabStop = true; }
  String GetTextProp() const { return Text(); }
  void PutText(const String& Value) { SetText(Value); }

 protected:
  // The base class fills Params first, then CreateSubClass bases the window class on the system's
  // EDIT, which is why this class has no Paint of its own.
  void CreateParams(TCreateParams& Params) override {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, "EDIT");
  }
};

// The constructor calls InitForm, so creating the object already includes reading the form file.
// FormCreate and ButtonClick have the signature of event handlers, and Created counts the calls of
// the first.
class TBenchForm : public TForm {
  QUILLA_CLASS(TBenchForm, TForm)
 public:
  explicit TBenchForm(TComponent* AOwner) : TForm(AOwner) { InitForm(); }
  void FormCreate(TObject*) { ++Created; }
  void ButtonClick(TObject*) {}
  int Created = 0;
};

}  // namespace

// The strings registered here are the names by which properties and handlers are found, so a
// renamed one must be changed in the form file that uses it too.
QUILLA_PUBLISHED(TBenchPanel)
QUILLA_PUBLISHED(TBenchButton, Property("Caption", &Self::GetCaption, &Self::PutCaption))
QUILLA_PUBLISHED(TBenchEdit, Property("Text", &Self::GetTextProp, &Self::PutText))
QUILLA_PUBLISHED(TBenchForm,
  Method("FormCreate", &Self::FormCreate),
  Method("ButtonClick", &Self::ButtonClick))

static void BM_OpenShowCloseForm(benchmark::State& state) {
  InitCommonControls();
  InitApplication();
  for (auto _ : state) {
    auto* form = new TBenchForm(Application);
    form->Show();
    Application->ProcessMessages();
    form->Close();
    delete form;
    // Messages left by closing and destroying the form are handled inside the iteration that
    // caused them, not in the next.
    Application->ProcessMessages();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenShowCloseForm)->Iterations(1000)->Unit(benchmark::kMillisecond);

// Creates and deletes the form without showing it; the time BM_OpenShowCloseForm takes beyond this
// is the cost of showing, message handling and closing.
static void BM_ReadFormOnly(benchmark::State& state) {
  InitCommonControls();
  InitApplication();
  for (auto _ : state) {
    auto* form = new TBenchForm(Application);
    delete form;
  }
}
BENCHMARK(BM_ReadFormOnly)->Iterations(1000)->Unit(benchmark::kMillisecond);

// Runs no message loop between Show and Close, so paint messages waiting in the queue are not
// handled here.
static void BM_OpenShowCloseNoPaint(benchmark::State& state) {
  InitCommonControls();
  InitApplication();
  for (auto _ : state) {
    auto* form = new TBenchForm(Application);
    form->Show();
    form->Close();
    delete form;
  }
}
BENCHMARK(BM_OpenShowCloseNoPaint)->Iterations(1000)->Unit(benchmark::kMillisecond);
