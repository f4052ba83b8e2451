// Shared helpers of the standard-control wrapper tests: a shown form to put
// controls on, and the message loop run until everything pending is handled.
#pragma once

#include <gtest/gtest.h>

#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"

inline void PumpVcl() { Application->ProcessMessages(); }

// The height of a font's line of text, in pixels.
inline int LineHeight(TFont* font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font->Handle());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

// Records the events a test binds, in order.
struct EventLog : TObject {
  std::vector<String> seen;
  void Click(TObject*) { seen.push_back("Click"); }
  void Change(TObject*) { seen.push_back("Change"); }
  void Select(TObject*) { seen.push_back("Select"); }
  void DropDown(TObject*) { seen.push_back("DropDown"); }
  void CloseUp(TObject*) { seen.push_back("CloseUp"); }
  void Enter(TObject*) { seen.push_back("Enter"); }
  void Exit(TObject*) { seen.push_back("Exit"); }
  int Count(const String& what) const { return static_cast<int>(std::count(seen.begin(), seen.end(), what)); }
};

class VclFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    form = new TForm(nullptr);
    form->SetBounds(40, 40, 420, 320);
    form->SetCaption("Test");
    form->Show();
    PumpVcl();
  }
  void TearDown() override {
    delete form;
    PumpVcl();
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    PumpVcl();
  }
  template <class C>
  C* Make(int x, int y, int w = -1, int h = -1) {
    auto* c = new C(form);
    c->SetParent(form);
    c->SetBounds(x, y, w < 0 ? c->Width() : w, h < 0 ? c->Height() : h);
    return c;
  }
  static POINT ScreenPoint(TControl* c, int x, int y) {
    TPoint p = c->ClientToScreen(TPoint{x, y});
    return POINT{p.x, p.y};
  }
  static void ClickAt(TControl* c, int x, int y) {
    POINT p = ScreenPoint(c, x, y);
    SimulateClick(p.x, p.y);
    PumpVcl();
  }
  TForm* form = nullptr;
  EventLog log;
};
