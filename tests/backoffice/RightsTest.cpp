// Power groups and operator rights end to end: the rights editor, the new
// group dialog and the assignment window on a copy of the built database,
// their trees clicked with the mouse, then the rights strings and group
// memberships stored.
#include <gtest/gtest.h>

#include "FmAddPowerGroup.h"
#include "FmSysPowerManage.h"
#include "FmUserPowerAssign.h"
#include "PosTestSupport.h"
#include "win/Simulate.h"

namespace {

TfcTreeNode* NodeOf(TfcTreeView* Tree, const String& Data) {
  for (TfcTreeNode* n = Tree->Items()->GetFirstNode(); n; n = n->GetNext())
    if (n->DataString() == Data) return n;
  return nullptr;
}

// Clicks a node: on its text, or on its check box.
void Click(TfcTreeView* Tree, TfcTreeNode* Node, bool OnCheckBox = false) {
  ASSERT_NE(Node, nullptr);
  const TRect r = Node->DisplayRect(true);
  const int y = (r.top + r.bottom) / 2;
  int x = (r.left + r.right) / 2;
  if (OnCheckBox)
    for (x = r.left; x > 0 && !Tree->HitTestAt(x, y).Contains(htOnStateIcon); --x) {
    }
  SimulateClick(Tree->Handle(), x, y);
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}

}  // namespace

class RightsTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    Exec("insert into PubSysGroupPowerManage (PowerGroupID, SysID, PowerGroupName, PowerInfo, PowerInfoLength) "
         "values ('CASH', 7, '收银员', '101', 3)");
    Exec("insert into PubSysGroupPowerManage (PowerGroupID, SysID, PowerGroupName, PowerInfo, PowerInfoLength) "
         "values ('BOSS', 7, '店长', '', 0)");
    for (const char* e : {"E01|王芳|0", "E02|刘洋|0", "E03|陈静|0", "W01|赵磊|1"}) {
      const String s = e;
      Exec("insert into Employee (EMPID, EMPName, Password, IsOP) values ('" + s.substr(0, 3) + "', '" +
           s.substr(4, s.size() - 6) + "', '1', " + s.substr(s.size() - 1) + ")");
    }
  }
  void TearDown() override {
    delete Manage;
    Manage = nullptr;
    delete Assign;
    Assign = nullptr;
    Pump();
    PosTest::TearDown();
  }
  void OpenManage() {
    Manage = new TSysPowerManageForm(nullptr);
    Manage->SetUIf(MakeUIf());
    Manage->Show();
    Pump(5);
  }
  void OpenAssign() {
    Assign = new TUserPowerAssignForm(nullptr);
    Assign->SetUIf(MakeUIf());
    Assign->Show();
    Pump(5);
  }
  TfcTreeView* Groups(TPowerGroupListFrame* f) { return f->PowerGroupTree; }
  TfcTreeView* Rights() { return Manage->SystemListFrame->CNetTree; }
  String Stored(const char* group) {
    return Scalar(String("select PowerInfo from PubSysGroupPowerManage where SysID = 7 and PowerGroupID = '") + group +
                  "'")
        .AsString();
  }
  // Saves the checked group's rights; Enter answers the message.
  void Save() {
    Boxes().clear();
    Press(VK_RETURN);
    Manage->btnServer->Click();
    Pump(3);
  }
  std::vector<String> BoxTexts() const {
    std::vector<String> out;
    for (const TShownBox& b : Boxes()) out.push_back(b.Caption + "|" + b.Text);
    return out;
  }
  std::vector<String> Names(TfcTreeView* Tree) {
    std::vector<String> out;
    for (TfcTreeNode* n = Tree->Items()->GetFirstNode(); n; n = n->GetNext()) out.push_back(n->Text());
    return out;
  }

  TSysPowerManageForm* Manage = nullptr;
  TUserPowerAssignForm* Assign = nullptr;
};

TEST_F(RightsTest, CheckedRightsAreSavedAsTheGroupsString) {
  OpenManage();
  EXPECT_EQ(Names(Groups(Manage->PowerGroupListFrame)), (std::vector<String>{"收银员", "店长"}))
      << "the built-in group is not listed";
  Click(Groups(Manage->PowerGroupListFrame), NodeOf(Groups(Manage->PowerGroupListFrame), "CASH"));
  // The group's string checks rights 0 and 2; nothing beyond its end.
  EXPECT_TRUE(NodeOf(Rights(), "0")->Checked());
  EXPECT_FALSE(NodeOf(Rights(), "1")->Checked());
  EXPECT_TRUE(NodeOf(Rights(), "2")->Checked());
  EXPECT_FALSE(NodeOf(Rights(), "5")->Checked());
  // One click on a check box toggles it once; a click on the text too.
  Click(Rights(), NodeOf(Rights(), "1"), true);
  Click(Rights(), NodeOf(Rights(), "5"));
  Click(Rights(), NodeOf(Rights(), "127"));  // the root does not count
  SaveWindowPng(Manage, "rights_editor");
  Save();
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|保存权限组成功 ！"});
  String expected(41, '0');
  for (int k : {0, 1, 2, 5}) expected[k] = '1';
  EXPECT_EQ(Stored("CASH"), expected);
  EXPECT_EQ(Scalar("select PowerInfoLength from PubSysGroupPowerManage where PowerGroupID = 'CASH'").AsInteger(), 41);

  // 全选: every shown right, never the hidden ones (35 to 40).
  Manage->RadioButtonT->Click();
  Save();
  EXPECT_EQ(Stored("CASH"), String(35, '1') + String(6, '0'));
}

TEST_F(RightsTest, SavingOrDeletingWithoutAGroupAndDeletingAGroupInUse) {
  OpenManage();
  struct Case {
    TsuiButton* button;
    const char* message;
  };
  Exec("insert into PubUserPowerManage (EMPID, EMPName, PowerGroupID, SysID) values ('E01', '王芳', 'BOSS', 7)");
  const Case cases[] = {{Manage->btnServer, "提示|请选择对应的权限组！"},
                        {Manage->btnDelete, "提示|请选择您要删除的权限组！"}};
  for (const Case& c : cases) {
    Boxes().clear();
    Press(VK_RETURN);
    c.button->Click();
    Pump(3);
    EXPECT_EQ(BoxTexts(), std::vector<String>{c.message});
  }
  Click(Groups(Manage->PowerGroupListFrame), NodeOf(Groups(Manage->PowerGroupListFrame), "BOSS"));
  Boxes().clear();
  Press(VK_RETURN);
  Manage->btnDelete->Click();
  Pump(3);
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|该权限组分配有用户信息，\r\n请先删除该权限组的用户信息！"});
  EXPECT_EQ(Count("PubSysGroupPowerManage", "PowerGroupID = 'BOSS'"), 1);
  // A group nobody belongs to goes.
  Click(Groups(Manage->PowerGroupListFrame), NodeOf(Groups(Manage->PowerGroupListFrame), "CASH"));
  Boxes().clear();
  Press(VK_RETURN);
  Manage->btnDelete->Click();
  Pump(3);
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|删除权限组成功 ！"});
  EXPECT_EQ(Names(Groups(Manage->PowerGroupListFrame)), std::vector<String>{"店长"});
}

TEST_F(RightsTest, NewGroupStartsWithNoRightsAndRefusesAnExistingID) {
  std::unique_ptr<TAddPowerGroupForm> add(new TAddPowerGroupForm(nullptr));
  add->SetUIf(MakeUIf());
  add->Show();
  Pump(5);
  SaveWindowPng(add.get(), "add_power_group");
  EXPECT_EQ(add->PowerInfo(), String(41, '0'));
  struct Case {
    const char* id;
    const char* name;
    const char* message;
  };
  const Case cases[] = {{"", "夜班", "提示|权限组编号不能为空，请检查！"},
                        {"NIGHT", " ", "提示|权限组名称不能为空，请检查！"},
                        {"cash", "夜班", "提示|该权限组编号已经存在，请重新输入！"},  // ids compare without case
                        {"O'NEIL", "夜班", "提示|添加成功，要继续添加，请点击新增！"},
                        {"NIGHT", "夜班", "提示|添加成功，要继续添加，请点击新增！"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    add->btnAdd->Click();
    add->EditPowerGroupID->SetFocus();
    Type(c.id);
    Pump();
    add->EditPowerGroupName->SetFocus();
    Type(c.name);
    Pump();
    Boxes().clear();
    Press(VK_RETURN);
    add->btnSave->Click();
    Pump(3);
    EXPECT_EQ(BoxTexts(), std::vector<String>{c.message});
  }
  EXPECT_EQ(Scalar("select PowerInfo from PubSysGroupPowerManage where PowerGroupID = 'NIGHT'").AsString(),
            String(41, '0'));
  EXPECT_EQ(Count("PubSysGroupPowerManage", "PowerGroupID = 'O''NEIL'"), 1);
}

TEST_F(RightsTest, OperatorsAreAssignedAndCancelledThroughTheTrees) {
  OpenAssign();
  TfcTreeView* free = Assign->PubUserListFrameF->PubUserTree;
  TfcTreeView* members = Assign->PubUserListFrameT->PubUserTree;
  TfcTreeView* groups = Groups(Assign->PowerGroupListFrame);
  // Operators in no group; never the waiter, never Admin.
  EXPECT_EQ(Names(free), (std::vector<String>{"王芳", "刘洋", "陈静"}));
  // No group checked.
  Click(free, NodeOf(free, "E01"));
  Boxes().clear();
  Press(VK_RETURN);
  Assign->btnAssign->Click();
  Pump(3);
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|请选择权限组"});

  Click(free, NodeOf(free, "E02"));
  Click(groups, NodeOf(groups, "CASH"));
  SaveWindowPng(Assign, "rights_assignment");
  Assign->btnAssign->Click();
  Pump(3);
  EXPECT_EQ(Count("PubUserPowerManage", "PowerGroupID = 'CASH' and SysID = 7"), 2);
  EXPECT_EQ(Names(members), (std::vector<String>{"王芳", "刘洋"}));
  EXPECT_EQ(Names(free), std::vector<String>{"陈静"});

  // Clicking the group again unchecks it but still lists its members.
  Click(groups, NodeOf(groups, "CASH"));
  EXPECT_FALSE(NodeOf(groups, "CASH")->Checked());
  EXPECT_EQ(Names(members).size(), 2u);
  Click(groups, NodeOf(groups, "CASH"));
  Click(members, NodeOf(members, "E01"));
  Assign->btnCancel->Click();
  Pump(3);
  EXPECT_EQ(Count("PubUserPowerManage", "EMPID = 'E01'"), 0);
  EXPECT_EQ(Names(members), std::vector<String>{"刘洋"});
  EXPECT_EQ(Names(free), (std::vector<String>{"王芳", "陈静"}));
}
