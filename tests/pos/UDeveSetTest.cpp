// The device settings window on a copy of the built database: the handset
// list loaded from SlaveStation and saved back by position, select all and
// clear all, the pictures following the check boxes, the area channels
// written through the panel's check boxes, and the main window's opener.
#include <gtest/gtest.h>

#include "IdleScript.h"
#include "PosTestSupport.h"
#include "UDeveSetForm.h"
#include "UKCGLMDMainForm.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

class DeveSetTest : public PosTest {
 protected:
  void TearDown() override {
    script.Detach();
    if (Form) {
      Form->Hide();
      delete Form;
      Form = nullptr;
    }
    delete Main;
    Main = nullptr;
    Pump();
    PosTest::TearDown();
  }
  void Open() {
    Boxes().clear();
    Form = new TDeveSetForm(nullptr);
    Form->SetUIf(MakeUIf());
    Form->Show();
    Pump(10);
  }
  TListItem* Item(int i) { return Form->lvCtrls->Items()->Item(i); }
  int Selected() { return Scalar("select count(*) from SlaveStation where IsSelect = true").AsInteger(); }
  // Presses 保存设置, answering its message.
  void Save() {
    Press(VK_RETURN);
    Form->btSave->Click();
    Pump(10);
  }

  TDeveSetForm* Form = nullptr;
  TKCGLMDMainForm* Main = nullptr;
  TIdleScript script;
};

// Showing: the area page in front, one item per handset (the first four in
// use, with their pictures), the areas on the panel grid.
TEST_F(DeveSetTest, ShowsHandsetsAndAreas) {
  Open();
  EXPECT_EQ(Form->Caption(), "系统设备设置");
  EXPECT_EQ(Form->pgDevices->ActivePage(), Form->tsFloors);
  ASSERT_EQ(Form->lvCtrls->Items()->Count(), 32);
  for (int i : {0, 3, 4, 31}) {
    EXPECT_EQ(Item(i)->Caption(), "#" + IntToStr(i + 1));
    EXPECT_EQ(Item(i)->Checked(), i < 4) << i;
    EXPECT_EQ(Item(i)->ImageIndex(), i < 4 ? 0 : 1) << i;
  }
  EXPECT_EQ(Form->ilCtrls->Count(), 2);
  ASSERT_TRUE(Form->asFloorInfo->Active());
  EXPECT_EQ(Form->asFloorInfo->RecordCount(), 16);
  // Box n shows ChannelID n−1 of the current area (area 1 listens on 1 and 2).
  for (int n = 1; n <= 16; ++n) {
    TDBCheckBox* box = Form->ChannelBox(n);
    ASSERT_NE(box, nullptr) << n;
    EXPECT_EQ(box->Caption(), "信道" + IntToStr(n));
    EXPECT_EQ(box->DataField(), "ChannelID" + IntToStr(n - 1));
    EXPECT_EQ(box->Checked(), n == 1 || n == 2) << n;
  }
  SaveWindowPng(Form, "device_settings_areas");
  Form->pgDevices->SetActivePage(Form->tsCtrls);
  Pump(10);
  SaveWindowPng(Form, "device_settings_handsets");
  EXPECT_TRUE(Boxes().empty());
}

// 全清 then 保存设置 leaves every handset out of use; 全选 puts them back;
// a picture follows its check box; a renamed handset is saved by position;
// a row beyond the list is left as it was.
TEST_F(DeveSetTest, SaveWritesEachHandsetByItsPosition) {
  Open();
  Exec("insert into SlaveStation (ADDID, ADDNAME, IsSelect) values (40, '#40', true)");
  Form->btClearAll->Click();
  for (int i = 0; i < 32; ++i) ASSERT_EQ(Item(i)->ImageIndex(), 1) << i;
  Save();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "保存成功");
  EXPECT_EQ(Boxes()[0].Caption, "提示");
  EXPECT_EQ(Scalar("select count(*) from SlaveStation where IsSelect = true and ADDID <= 32").AsInteger(), 0);
  EXPECT_TRUE(Scalar("select IsSelect from SlaveStation where ADDID = 40").AsBoolean());

  Form->btSelectAll->Click();
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(Item(i)->Checked() && Item(i)->ImageIndex() == 0) << i;
  // Space on the seventh handset takes it out of use: its picture follows.
  Form->pgDevices->SetActivePage(Form->tsCtrls);
  Pump();
  Form->lvCtrls->SetFocus();
  Item(6)->SetFocused(true);
  Item(6)->SetSelected(true);
  Pump();
  Press(VK_SPACE);
  Pump();
  EXPECT_FALSE(Item(6)->Checked());
  EXPECT_EQ(Item(6)->ImageIndex(), 1);
  Item(2)->SetCaption("吧台'点菜机");
  Save();
  EXPECT_EQ(Selected(), 32);  // 31 of the list and the row beyond it
  EXPECT_FALSE(Scalar("select IsSelect from SlaveStation where ADDID = 7").AsBoolean());
  EXPECT_EQ(Scalar("select ADDNAME from SlaveStation where ADDID = 3").AsString(), "吧台'点菜机");
  EXPECT_EQ(Scalar("select ADDNAME from SlaveStation where ADDID = 40").AsString(), "#40");
}

// A channel box writes its area's channel; the area changed last is written
// when the window closes.
TEST_F(DeveSetTest, ChannelBoxesWriteTheirArea) {
  Open();
  Form->asFloorInfo->Locate("floorID", Variant(3), TLocateOptions());
  Pump();
  TDBCheckBox* box = Form->ChannelBox(9);
  ASSERT_FALSE(box->Checked());
  box->SetFocus();
  Pump();
  Press(VK_SPACE);
  Pump();
  EXPECT_TRUE(box->Checked());
  // Moving to the next area posts the change.
  Form->asFloorInfo->Next();
  Pump();
  EXPECT_TRUE(Scalar("select ChannelID8 from FloorInfo where floorID = 3").AsBoolean());
  EXPECT_FALSE(Scalar("select ChannelID8 from FloorInfo where floorID = 4").AsBoolean());
  // A change left on the current area is written at closing.
  Form->ChannelBox(16)->SetFocus();
  Pump();
  Press(VK_SPACE);
  Pump();
  Press(VK_F4);
  Pump(10);
  EXPECT_FALSE(Form->Visible());
  EXPECT_TRUE(Scalar("select ChannelID15 from FloorInfo where floorID = 4").AsBoolean());
}

// The main window's opener shows the window modally and switches the
// short-cut keys back on afterwards.
TEST_F(DeveSetTest, MainWindowOpensIt) {
  Main = new TKCGLMDMainForm(nullptr);
  script.Set({[] { Press(VK_TAB); }, [] { Type("583160"); }, [] { Press(VK_F5); }});
  script.Attach();
  Main->Show();
  Pump();
  String caption;
  script.Set({[&] {
                if (auto* f = dynamic_cast<TDeveSetForm*>(Screen->ActiveForm())) caption = f->Caption();
              },
              [] { Press(VK_F4); }});
  script.Attach();
  Main->atClientDevSysSetBase->Execute();
  Pump();
  script.Detach();
  EXPECT_EQ(caption, "系统设备设置");
  EXPECT_EQ(Main->atStartOrderBase->ShortCut(), VK_F2);
}
