// A shown form on the headless screen and the small helpers the tests of the
// skinned containers share: pumping, waiting, pixels and injected input at
// client points of a control.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../../WaitLimit.h"

#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"

class SkinFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    form = new TForm(nullptr);
    form->SetBounds(20, 20, 560, 420);
    form->SetColor(clWhite);
    form->Show();
    Pump();
  }
  void TearDown() override {
    delete form;
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    SimulateMouseMove(1000, 700);
    Pump();
  }
  static void Pump() { Application->ProcessMessages(); }
  template <class F>
  static bool PumpUntil(F done, int ms = kWaitLimitMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      Pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  template <class C>
  C* Make(TWinControl* parent, int x, int y, int w, int h) {
    auto* c = new C(form);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    return c;
  }
  static TPoint Screen(TControl* c, int x, int y) { return c->ClientToScreen(TPoint{x, y}); }
  static void MoveTo(TControl* c, int x, int y) {
    TPoint p = Screen(c, x, y);
    SimulateMouseMove(p.x, p.y);
    Pump();
  }
  static void ClickAt(TControl* c, int x, int y) {
    TPoint p = Screen(c, x, y);
    SimulateMouseMove(p.x, p.y);
    SimulateClick(p.x, p.y);
    Pump();
  }
  // A pixel of the control as shown on the screen.
  static COLORREF At(TControl* c, int x, int y) {
    Pump();
    ComposeScreen();
    TPoint p = Screen(c, x, y);
    return GetScreenPixel(p.x, p.y);
  }
  TForm* form = nullptr;
};
