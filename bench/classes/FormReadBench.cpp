// Time to read a form file: a dialog of 50 components and a large form of
// 300 components with 3,000 property assignments, against the time to parse
// the same text alone (the floor the reader cannot go below).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "classes/Classes.h"

namespace {

// A loop that frees a whole parse tree onto an otherwise empty heap makes the
// allocator hand its pages back to the system every time and fault them in
// again; a program holds other objects and does not see that. Keep freed
// memory for the whole run so the figures measure the reader.
[[maybe_unused]] const int keepFreedMemory = mallopt(M_TRIM_THRESHOLD, 256 << 20);

QUILLA_ENUM(TBenchAlign, baNone, baTop, baBottom, baLeft, baRight, baClient)

class TBenchFont : public TPersistent {
  QUILLA_CLASS(TBenchFont, TPersistent)
 public:
  String Name = "Arial";
  int Size = 9;
};

class TBenchControl : public TComponent {
  QUILLA_CLASS(TBenchControl, TComponent)
 public:
  explicit TBenchControl(TComponent* AOwner) : TComponent(AOwner) {}
  TBenchFont* Font() const { return const_cast<TBenchFont*>(&FFont); }
  void SetFont(TBenchFont* Value) { FFont = *Value; }
  int Left = 0, Top = 0, Width = 0, Height = 0, TabOrder = -1;
  bool Visible = true;
  String Caption;
  TBenchAlign Align = baNone;
  TBenchControl* Buddy = nullptr;
  TNotifyEvent OnClick;

 private:
  TBenchFont FFont;
};

class TBenchForm : public TComponent {
  QUILLA_CLASS(TBenchForm, TComponent)
 public:
  explicit TBenchForm(TComponent* AOwner) : TComponent(AOwner) {}
  void ButtonClick(TObject*) {}
  void GetChildren(TGetChildProc Proc, TComponent*) override {
    for (TComponent* c : ComponentList()) Proc(c);
  }
};

}  // namespace

QUILLA_PUBLISHED(TBenchFont,
  Property("Name", &Self::Name),
  Property("Size", &Self::Size).Default(9))
QUILLA_PUBLISHED(TBenchControl,
  Property("Left", &Self::Left),
  Property("Top", &Self::Top),
  Property("Width", &Self::Width),
  Property("Height", &Self::Height),
  Property("TabOrder", &Self::TabOrder).Default(-1),
  Property("Visible", &Self::Visible).Default(true),
  Property("Caption", &Self::Caption),
  Property("Align", &Self::Align).Default(baNone),
  Property("Font", &Self::Font, &Self::SetFont),
  Property("Buddy", &Self::Buddy),
  Property("OnClick", &Self::OnClick))
QUILLA_PUBLISHED(TBenchForm, Method("ButtonClick", &Self::ButtonClick))

namespace {

// components x 10 property assignments.
String MakeForm(int components) {
  String text = "object frmBench: TBenchForm\n";
  for (int i = 0; i < components; ++i) {
    String n = std::to_string(i);
    text += "  object Control" + n + ": TBenchControl\n";
    text += "    Left = " + std::to_string(8 + i % 40) + "\n";
    text += "    Top = " + std::to_string(16 + i) + "\n";
    text += "    Width = 75\n    Height = 25\n";
    text += "    TabOrder = " + n + "\n";
    text += "    Visible = False\n";
    text += "    Caption = '按钮 " + n + "'\n";
    text += "    Align = baTop\n";
    text += "    Font.Name = '宋体'\n";
    text += i > 0 ? "    Buddy = Control" + std::to_string(i - 1) + "\n" : "    OnClick = ButtonClick\n";
    text += "  end\n";
  }
  return text + "end\n";
}

void BM_ParseOnly(benchmark::State& state) {
  String text = MakeForm(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ParseFormText(text));
  state.SetLabel(std::to_string(state.range(0) * 10) + " properties");
}

void BM_ReadForm(benchmark::State& state) {
  String text = MakeForm(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TBenchForm form(nullptr);
    ReadComponentText(text, &form);
    benchmark::DoNotOptimize(form.ComponentCount());
  }
  state.SetLabel(std::to_string(state.range(0) * 10) + " properties");
}

void BM_WriteForm(benchmark::State& state) {
  String text = MakeForm(static_cast<int>(state.range(0)));
  TBenchForm form(nullptr);
  ReadComponentText(text, &form);
  for (auto _ : state) benchmark::DoNotOptimize(WriteComponentText(&form));
}

}  // namespace

BENCHMARK(BM_ParseOnly)->Arg(50)->Arg(100)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadForm)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteForm)->Arg(50)->Arg(300)->Unit(benchmark::kMicrosecond);
