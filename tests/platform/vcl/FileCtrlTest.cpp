#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "../../ModalWaitLimit.h"
#include "vcl/ComCtrls.h"
#include "vcl/FileCtrl.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace fs = std::filesystem;

namespace {

// Runs the test's action once the picker waits for input; a picker still
// open afterwards is cancelled so that the test fails instead of hanging.
struct TPickerProbe : TObject {
  std::function<void(TCustomForm*, TTreeView*)> Action;
  void Idle(TObject*, bool& Done) {
    Done = true;
    TCustomForm* form = Screen->ActiveForm();
    if (!form || !form->Modal()) return;
    if (!Action) {
      SimulateKey(VK_ESCAPE);
      return;
    }
    TTreeView* tree = nullptr;
    for (int i = 0; i < form->ComponentCount() && !tree; ++i) tree = dynamic_cast<TTreeView*>(form->Components(i));
    auto action = std::move(Action);
    Action = nullptr;
    Bound.Step(this, &TPickerProbe::Idle);
    action(form, tree);
    Done = false;  // come back to cancel a picker the action left open
  }
  TIdleStepsBound Bound;
};

TEST(FileCtrlTest, TheFolderPickerReturnsTheChosenFolder) {
  InitApplication();
  fs::path root = fs::path(QUILLA_TEST_TMP) / "disk";
  fs::remove_all(root);
  for (const char* d : {"opt/Quilla/Backup", "opt/Quilla/DataBase", "home/user", "srv", ".hidden"})
    fs::create_directories(root / d);
  TPickerProbe probe;
  Application->OnIdle = TIdleEvent(&probe, &TPickerProbe::Idle);

  // The starting folder is opened and selected; Enter takes it.
  std::vector<String> topLevel;
  probe.Action = [&](TCustomForm* form, TTreeView* tree) {
    ASSERT_NE(tree, nullptr);
    TTreeNode* top = tree->Items()->Item(0);
    for (int i = 0; i < top->Count(); ++i) topLevel.push_back(top->Item(i)->Text());
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text(), "DataBase");
    SaveWindowPng(form->Handle(), String(QUILLA_TEST_TMP) + "/folder-picker.png");
    SimulateKey(VK_RETURN);
  };
  String dir = (root / "opt/Quilla/DataBase").string();
  EXPECT_TRUE(SelectDirectory("选择安装目录", root.string(), dir));
  EXPECT_EQ(dir, (root / "opt/Quilla/DataBase").string());
  EXPECT_EQ(topLevel, (std::vector<String>{"home", "opt", "srv"}));  // sorted, hidden ones left out

  // Another folder chosen in the tree.
  probe.Action = [&](TCustomForm*, TTreeView* tree) {
    TTreeNode* top = tree->Items()->Item(0);
    tree->SetSelected(top->Item(2));  // srv
    SimulateKey(VK_RETURN);
  };
  EXPECT_TRUE(SelectDirectory("", root.string() + "/", dir));
  EXPECT_EQ(dir, (root / "srv").string());

  // Cancelled: the folder stays as it was.
  probe.Action = [&](TCustomForm*, TTreeView*) { SimulateKey(VK_ESCAPE); };
  dir = "/nowhere";
  EXPECT_FALSE(SelectDirectory("", root.string(), dir));
  EXPECT_EQ(dir, "/nowhere");
  Application->OnIdle = nullptr;
}

}  // namespace
