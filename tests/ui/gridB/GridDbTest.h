// A shown form over a fresh copy of the staged database for each test, with
// the keys and pictures the data grid tests use.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "../../platform/db/DbTestBase.h"
#include "../../platform/vcl/StdCtrlsTestUtil.h"

class GridDbTest : public VclFormTest {
 protected:
  void SetUp() override {
    VclFormTest::SetUp();
    form->SetBounds(20, 20, 700, 420);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = String(QUILLA_TEST_TMP) + "/" + info->test_suite_name() + "_" + info->name() + ".dat";
    std::filesystem::remove(path);
    std::filesystem::copy_file(String(CORE_STAGE_DIR) + "/DataBase/ZTHVKCDB.dat", path);
    owner = std::make_unique<TComponent>(nullptr);
    conn = new TADOConnection(owner.get());
    conn->SetConnectionString(ConnectionStringFor(path));
    conn->LoginPrompt = false;
    conn->Open();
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
  static void Press(BYTE vk, UINT mods = 0) {
    SimulateKey(vk, mods);
    PumpVcl();
  }
  String path;
  std::unique_ptr<TComponent> owner;
  TADOConnection* conn = nullptr;
};
