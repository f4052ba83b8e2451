// A shown form over a scratch copy of the test database, with the menu
// table open in a query and a data source on it.
#pragma once

#include "../db/DbTestBase.h"
#include "StdCtrlsTestUtil.h"

class DbFormTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    InitApplication();
    form = new TForm(nullptr);
    form->SetBounds(30, 30, 640, 460);
    form->SetCaption("Data");
    menu = Query("select * from Menu order by MenuID");
    source = new TDataSource(Owner.get());
    source->SetDataSet(menu);
    form->Show();
    PumpVcl();
  }
  void TearDown() override {
    delete form;
    PumpVcl();
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    PumpVcl();
    DbTest::TearDown();
  }
  template <class C>
  C* Make(int x, int y, int w, int h) {
    auto* c = new C(form);
    c->SetParent(form);
    c->SetBounds(x, y, w, h);
    return c;
  }
  static void ClickAt(TControl* c, int x, int y) {
    TPoint p = c->ClientToScreen(TPoint{x, y});
    SimulateClick(p.x, p.y);
    PumpVcl();
  }
  static void Type(const String& text) {
    SimulateText(text);
    PumpVcl();
  }
  static void Key(BYTE vk, UINT mods = 0) {
    SimulateKey(vk, mods);
    PumpVcl();
  }
  TForm* form = nullptr;
  TADOQuery* menu = nullptr;
  TDataSource* source = nullptr;
};
