// A shown form over a fresh copy of the staged database for each test, with
// the keys and pictures the data grid tests use.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "StagedDbUtil.h"
#include "classes/Streaming.h"
#include "../../platform/vcl/StdCtrlsTestUtil.h"

class GridDbTest : public VclFormTest {
 protected:
  void SetUp() override {
    VclFormTest::SetUp();
    form->SetBounds(20, 20, 700, 420);
    owner = std::make_unique<TComponent>(nullptr);
    conn = OpenStagedCopy(owner.get(), path);
  }
  void TearDown() override {
    VclFormTest::TearDown();
    form = nullptr;
    owner.reset();
    std::filesystem::remove(path);
  }
  static void Save(TWinControl* c, const char* name) {
    ComposeScreen();
    EXPECT_TRUE(SaveWindowPng(c->Handle(), String(QUILLA_TEST_TMP) + "/" + name + ".png"));
  }
  // Paints the control now (a grid's footer handler runs).
  static void Paint(TWinControl* c) {
    c->Invalidate();
    c->Update();
    PumpVcl();
  }
  // The shown form replaced by one read from a form file's text; its
  // component Name, of class T.
  template <class T>
  T* FormFromText(const char* Text, const char* Name) {
    delete form;
    form = new TForm(nullptr);
    ReadComponentText(Text, form);
    return dynamic_cast<T*>(form->FindComponent(Name));
  }
  static void Press(BYTE vk, UINT mods = 0) {
    SimulateKey(vk, mods);
    PumpVcl();
  }
  String path;
  std::unique_ptr<TComponent> owner;
  TADOConnection* conn = nullptr;
};
