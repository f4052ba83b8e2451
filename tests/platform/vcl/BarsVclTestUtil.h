// Shared helpers of the bar and tab wrappers' tests: an application with a
// shown form to put controls on, an edit to associate, and the message loop.
#pragma once

#include <memory>
#include <vector>

#include "vcl/Forms.h"
#include "win/Simulate.h"

// A plain edit window, for the controls that work with one.
class TBarsTestEdit : public TWinControl {
  QUILLA_CLASS(TBarsTestEdit, TWinControl)
 public:
  explicit TBarsTestEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 80, 22);
    SetTabStop(true);
  }
  String WindowText() {
    char buf[128] = {};
    GetWindowText(Handle(), buf, sizeof buf);
    return buf;
  }

 protected:
  void CreateParams(TCreateParams& Params) override {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, "EDIT");
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  }
};

class BarsVclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    Form = new TForm(Application);
    Form->SetBounds(30, 30, 480, 360);
    Form->SetCaption("bars");
    Form->Show();
    Pump();
  }
  void TearDown() override {
    delete Form;
    Pump();
  }
  static void Pump() { Application->ProcessMessages(); }
  template <class T>
  T* Make(int left, int top, int width, int height, TWinControl* parent = nullptr) {
    T* c = new T(Form);
    static_cast<TControl*>(c)->SetParent(parent ? parent : Form);  // public on TControl
    c->SetBounds(left, top, width, height);
    return c;
  }
  static void Key(BYTE vk, UINT modifiers = 0) {
    SimulateKey(vk, modifiers);
    Pump();
  }
  static void Click(TWinControl* c, int x, int y) {
    SimulateClick(c->Handle(), x, y);
    Pump();
  }
  TForm* Form = nullptr;
};
