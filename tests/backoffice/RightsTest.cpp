// Power groups and operator rights end to end: the rights editor, the new
// group dialog and the assignment window on a copy of the built database,
// their trees clicked with the mouse, then the rights strings and group
// memberships stored.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "FmAddPowerGroup.h"
#include "UBasicDataDialogs.h"
#include "UKCGLMDMainForm.h"
#include "FmShiftInfo.h"
#include "FmSellFindBase.h"
#include "FmSysLog.h"
#include "FmSysPowerManage.h"
#include "FmUserPowerAssign.h"
#include "IdleScript.h"
#include "PosTestSupport.h"
#include "UMemberEditZYForm.h"
#include "UMemberMainForm.h"
#include "UMemberTypeForm.h"
#include "UOthCheckOutForm.h"
#include "USellOnCreditForm.h"
#include "USysSetEasyKCForm.h"
#include "vcl/Menus.h"
#include "UTakenIncomForm.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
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

// An operator whose group holds only 挂单, 退出系统, 增加消费, 收银结算 and
// 营业报表 opens the sales query hub (营业报表 is its right) and from there
// every window it opens. Each action there that changes data or money is
// refused with the main window's words, "没有…的权限！", and leaves every
// row as it was.
class RestrictedOperatorTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    Operator = OperatorWith("E01", "王芳", {"挂单", "退出系统", "增加消费", "收银结算", "营业报表"});
    // An on-account bill of 30.00, a member at 0.99 with a level, three
    // logged events of today.
    Bill = NewOneLineOrder(TableCashier, StrToCurr("30.00"), Date() + EncodeTime(9, 0, 0, 0));
    Exec("update OrderInfo set OrderState = '挂账', EndDatetime = " +
         SqlQuoted(FormatDateTime("yyyy-MM-dd", Date()) + " 10:00:00") +
         ", AR = 30, COEMPName = '超级用户', COEMPID = 'Admin' where OrderID = " + SqlQuoted(Bill));
    Exec("insert into MemberInfo (MemberCode, MemberName, MobilePhone, UserState, ValidDate, ConsumeSum, CurPaySum, "
         "StoreMoney, MemDiscount, MemTypeID, MemTypeName, MemBirthday, MemBirthdayMD) values ('M0001', '张伟', "
         "'13700000000', '使用', '2099-12-31', 0, 0, 0, 0.99, '102', '普通会员', '1990-06-01', '0601')");
    for (const char* event : {"登陆:Quilla", "打开:交班管理", "关闭:Quilla"})
      Exec(String("insert into PubSystemLog (EvenTime, EMPID, EMPName, Remarks) values (") +
           SqlQuoted(FormatDateTime("yyyy-mm-dd", Date()) + " 08:00:00") + ", 'E01', '王芳', '" + event + "')");
  }
  void TearDown() override {
    script.Detach();
    delete Hub;
    Hub = nullptr;
    Pump();
    PosTest::TearDown();
  }
  // Every row of Table, each as its values joined.
  std::multiset<String> Rows(const String& Table) {
    std::multiset<String> rows;
    auto q = Query("select * from " + Table);
    for (q->First(); !q->Eof(); q->Next()) {
      String row;
      for (int i = 0; i < q->Fields()->Count(); ++i) row += q->Fields()->Fields(i)->AsString() + "|";
      rows.insert(row);
    }
    return rows;
  }
  // A click on the window's button of Action.
  static void ClickButtonOf(TComponent* Window, TBasicAction* Action) {
    TWinControl* button = nullptr;
    for (int i = 0; i < Window->ComponentCount() && !button; ++i)
      if (auto* b = dynamic_cast<TsuiButton*>(Window->Components(i)); b && b->Action() == Action) button = b;
    ASSERT_NE(button, nullptr) << Action->Name();
    SimulateClick(button->Handle(), button->Width() / 2, button->Height() / 2);
  }

  TUIf Operator;
  String Bill;
  TSellFindBaseForm* Hub = nullptr;
  TIdleScript script;
};

TEST_F(RestrictedOperatorTest, TheSalesQueryHubsWindowsRefuseWhatTheOperatorMayNotDo) {
  Hub = new TSellFindBaseForm(nullptr);
  Hub->SetUIf(Operator);
  Hub->Show();
  Pump();

  // What a careless operator goes on to do when the action is not refused.
  const auto settleIfOpen = [] {
    if (!dynamic_cast<TOthCheckOutForm*>(Screen->ActiveForm())) return;
    Press(VK_F5);
    Press('Y');
    Press(VK_RETURN);
  };
  const auto halveDiscountIfOpen = [] {
    auto* dialog = dynamic_cast<TMemberEditZYForm*>(Screen->ActiveForm());
    if (!dialog) return;
    dialog->etMemDiscount->SetFocus();
    ClearFocusedEdit();
    Type("0.50");
    Press(VK_F5);
  };
  const auto member = [](int Page, TAction* TMemberMainForm::*Action) {
    return [Page, Action] {
      auto* w = dynamic_cast<TMemberMainForm*>(Screen->ActiveForm());
      ASSERT_NE(w, nullptr);
      w->suiPCSysSet->SetActivePageIndex(Page);
      w->suiPCSysSetChange(w->suiPCSysSet);
      ClickButtonOf(w, w->*Action);
      Press(VK_RETURN);
    };
  };
  struct Case {
    const char* name;
    TAction* TSellFindBaseForm::*opener;
    std::vector<std::function<void()>> steps;
    const char* refusal;
  };
  const String noMembers = "警告|没有会员管理的权限！";
  const Case cases[] = {
      {"挂账订单查询 结账(F6)",
       &TSellFindBaseForm::atGZCheckoutBase,
       {[] {
          ASSERT_NE(dynamic_cast<TSellOnCreditForm*>(Screen->ActiveForm()), nullptr);
          Press(VK_F6);
          Press(VK_RETURN);
        },
        settleIfOpen},
       "警告|没有已挂账单结账的权限！"},
      {"会员消费查询 增加", &TSellFindBaseForm::atMemberOrderFind,
       {member(0, &TMemberMainForm::atAddMemberInfo), [] { Press(VK_ESCAPE); }}, noMembers.c_str()},
      {"会员消费查询 编辑", &TSellFindBaseForm::atMemberOrderFind,
       {member(0, &TMemberMainForm::atEditMemberInfo), halveDiscountIfOpen}, noMembers.c_str()},
      {"会员消费查询 删除", &TSellFindBaseForm::atMemberOrderFind,
       {member(0, &TMemberMainForm::atDeleteMemberInfo), [] { Press('Y'); }}, noMembers.c_str()},
      {"会员消费查询 等级增加", &TSellFindBaseForm::atMemberOrderFind,
       {member(3, &TMemberMainForm::atAddType), [] { Press(VK_ESCAPE); }}, noMembers.c_str()},
      {"会员消费查询 等级编辑", &TSellFindBaseForm::atMemberOrderFind,
       {member(3, &TMemberMainForm::atEditType), [] { Press(VK_F5); }}, noMembers.c_str()},
      {"会员消费查询 等级删除", &TSellFindBaseForm::atMemberOrderFind,
       {member(3, &TMemberMainForm::atDeleteType), [] { Press('Y'); }}, noMembers.c_str()},
      {"会员消费查询 保存设置", &TSellFindBaseForm::atMemberOrderFind,
       {[] {
          auto* w = dynamic_cast<TMemberMainForm*>(Screen->ActiveForm());
          ASSERT_NE(w, nullptr);
          w->suiPCSysSet->SetActivePageIndex(3);
          w->suiPCSysSetChange(w->suiPCSysSet);
          w->etPaySumCoef->SetFocus();
          ClearFocusedEdit();
          Type("7");
          ClickButtonOf(w, w->atSaveSysConfData);
          Press(VK_RETURN);
        }},
       noMembers.c_str()},
      {"系统日志查询 删除(Del)",
       &TSellFindBaseForm::atSysLogBase,
       {[] {
          auto* w = dynamic_cast<TSysLogForm*>(Screen->ActiveForm());
          ASSERT_NE(w, nullptr);
          w->wwDBGrid1->SetFocus();
          Press(VK_DELETE);
          Press(VK_RETURN);
        }},
       "警告|没有系统日志的权限！"},
      {"系统日志查询 删除按钮",
       &TSellFindBaseForm::atSysLogBase,
       {[] {
          auto* w = dynamic_cast<TSysLogForm*>(Screen->ActiveForm());
          ASSERT_NE(w, nullptr);
          ClickButtonOf(w, w->atDelete);
          Press(VK_RETURN);
        }},
       "警告|没有系统日志的权限！"},
  };
  const char* const tables[] = {"OrderInfo", "OrderList", "OrderTable", "MemberInfo", "MemInfoType",
                                "MemberRec", "SysConfigure"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::multiset<String>> before;
    for (const char* t : tables) before.push_back(Rows(t));
    const std::multiset<String> log = Rows("PubSystemLog");
    Boxes().clear();
    std::vector<std::function<void()>> steps = c.steps;
    steps.push_back([] { Press(VK_F4); });
    script.Set(steps);
    script.Attach();
    ClickButtonOf(Hub, Hub->*c.opener);
    Pump(20);
    script.Detach();
    EXPECT_TRUE(script.Done());
    std::vector<String> shown;
    for (const TShownBox& b : Boxes()) shown.push_back(b.Caption + "|" + b.Text);
    for (size_t i = 0; i < std::size(tables); ++i) EXPECT_EQ(Rows(tables[i]), before[i]) << tables[i];
    // Windows log their opening; no logged event goes.
    const std::multiset<String> logAfter = Rows("PubSystemLog");
    for (const String& row : log) EXPECT_EQ(logAfter.count(row), log.count(row)) << row;
    // An action not refused leaves what the next cases would wait on.
    ASSERT_EQ(shown, std::vector<String>{c.refusal});
    ASSERT_EQ(Screen->ActiveForm(), Hub) << "the window was closed";
  }
  EXPECT_EQ(Scalar("select OrderState from OrderInfo where OrderID = " + SqlQuoted(Bill)).AsString(), "挂账");
  EXPECT_EQ(Scalar("select MemDiscount from MemberInfo where MemberCode = 'M0001'").AsCurrency(),
            StrToCurr("0.99"));
}

// Every step that changes data in the settings, voucher, handover and rights
// windows, whichever window opened them, refuses an operator whose group
// lacks the step's right, and one with no group at all, with "没有…的权限！";
// no row changes. A refused step opens no dialog and asks nothing.
TEST_F(RestrictedOperatorTest, TheSettingsVoucherShiftAndRightsWindowsRefuseWhatTheOperatorMayNotDo) {
  // Runs Action as its shortcut or its button would (a button of a page
  // not shown may lie under another page's button there).
  const auto run = [](TComponent*, TBasicAction* Action) { Action->Execute(); };
  const auto click = [](TsuiButton* Button) {
    ASSERT_TRUE(Button->Showing()) << Button->Name();
    SimulateClick(Button->Handle(), Button->Width() / 2, Button->Height() / 2);
    // These windows' own boxes have no owner to say they wait: an Enter
    // queued after the click answers the box it brings.
    Press(VK_RETURN);
  };
  struct Step {
    String name;
    std::function<void()> act;
  };
  struct Window {
    std::function<TForm*(const TUIf&)> open;
    std::function<std::vector<Step>(TForm*)> steps;
    const char* refusal;
  };
  const auto shown = [](auto* Form, const TUIf& UIf) -> TForm* {
    Form->SetUIf(UIf);
    Form->Show();
    Pump(10);
    return Form;
  };
  const Window windows[] = {
      {[&](const TUIf& u) { return shown(new TSysSetEasyKCForm(nullptr), u); },
       [&](TForm* f) {
         auto* w = static_cast<TSysSetEasyKCForm*>(f);
         std::vector<Step> out;
         for (TAction* a : {w->atSaveClientSet, w->atAddMenuTypeInfo, w->atEditMenuTypeInfo, w->atDeleteMenuTypeInfo,
                            w->atAddMenuInfo, w->atEditMenuInfo, w->atDeleteMenuInfo, w->atAddMemoInfo,
                            w->atEditMemoInfo, w->atDeleteMemoInfo, w->atAddDiscountInfo, w->atEditDiscountInfo,
                            w->atDeleteDiscountInfo, w->atAddExitReason, w->atEditExitReason, w->atDeleteExitReason,
                            w->atAddEmpInfo, w->atEditEmpInfo, w->atDeleteEmpInfo, w->atAddEmpInfoOP,
                            w->atEditEmpInfoOP, w->atDeleteEmpInfoOP})
           out.push_back({a->Name(), [=] { run(w, a); }});
         return out;
       },
       "警告|没有系统设置的权限！"},
      {[&](const TUIf& u) { return shown(new TTakenIncomForm(nullptr), u); },
       [&](TForm* f) {
         auto* w = static_cast<TTakenIncomForm*>(f);
         std::vector<Step> out;
         for (TAction* a : {w->atAdd, w->atEdit, w->atDelete, w->atDeleteTRec})
           out.push_back({a->Name(), [=] { run(w, a); }});
         out.push_back({"双击代金券", [=] { w->TakenIncomTableGridDblClick(w); }});
         return out;
       },
       "警告|没有代金券管理的权限！"},
      {[&](const TUIf& u) { return shown(new TShiftInfoForm(nullptr), u); },
       [&](TForm* f) {
         auto* w = static_cast<TShiftInfoForm*>(f);
         return std::vector<Step>{{"确定交班(F5)", [=] { run(w, w->atOK); }}};
       },
       "警告|没有交班管理的权限！"},
      {[&](const TUIf& u) { return shown(new TSysPowerManageForm(nullptr), u); },
       [&](TForm* f) {
         auto* w = static_cast<TSysPowerManageForm*>(f);
         return std::vector<Step>{{"保存", [=] { click(w->btnServer); }}, {"删除", [=] { click(w->btnDelete); }}};
       },
       "警告|没有定义系统权限的权限！"},
      {[&](const TUIf& u) { return shown(new TAddPowerGroupForm(nullptr), u); },
       [&](TForm* f) {
         auto* w = static_cast<TAddPowerGroupForm*>(f);
         return std::vector<Step>{{"新增权限组 保存", [=] {
                                     w->EditPowerGroupID->SetFocus();
                                     Type("NIGHT");
                                     Pump();
                                     w->EditPowerGroupName->SetFocus();
                                     Type("夜班");
                                     Pump();
                                     click(w->btnSave);
                                   }}};
       },
       "警告|没有定义系统权限的权限！"},
      {[&](const TUIf& u) { return shown(new TUserPowerAssignForm(nullptr), u); },
       [&](TForm* f) {
         auto* w = static_cast<TUserPowerAssignForm*>(f);
         return std::vector<Step>{{"分配", [=] { click(w->btnAssign); }}, {"取消分配", [=] { click(w->btnCancel); }}};
       },
       "警告|没有系统权限分配的权限！"},
  };
  const char* const tables[] = {"Menu",       "MenuType",         "Additional",         "Discount",
                                "ExitOrder",  "Employee",         "SysConfigure",       "TakenIncomTable",
                                "ShiftInfo",  "PubSystemLog",     "PubSysGroupPowerManage", "PubUserPowerManage"};
  const std::pair<const char*, TUIf> operators[] = {
      {"few rights", Operator}, {"no group", OperatorWith("E09", "孙丽", {}, false)}};
  for (const auto& [who, uif] : operators) {
    for (const Window& window : windows) {
      std::unique_ptr<TForm> form(window.open(uif));
      for (const Step& step : window.steps(form.get())) {
        SCOPED_TRACE(String(who) + " " + form->Caption() + " " + step.name);
        std::vector<std::multiset<String>> before;
        for (const char* t : tables) before.push_back(Rows(t));
        Boxes().clear();
        // Escape closes any dialog the step opens.
        script.Set({});
        script.Attach();
        {
          // Enter answers the refusal once it shows (and any other box a
          // step not refused would show, so that it cannot stop the test).
          TAnswerWhenShown answer("", VK_RETURN);
          step.act();
          Pump(10);
        }
        Pump(10);
        script.Detach();
        std::vector<String> boxes;
        for (const TShownBox& b : Boxes()) boxes.push_back(b.Caption + "|" + b.Text);
        for (size_t i = 0; i < std::size(tables); ++i) EXPECT_EQ(Rows(tables[i]), before[i]) << tables[i];
        // A step not refused has opened what the next ones would wait on.
        ASSERT_EQ(boxes, std::vector<String>{window.refusal});
      }
      form->Hide();
      form.reset();
      Pump();
    }
  }
}

// An operator whose group holds one right alone is not refused what that
// right allows: 已挂账单结账 settles the on-account bill in the on-account
// list; 会员管理 edits and deletes a member, edits a level and saves the
// member settings in the members window. (会员充值 and 会员退款 alone are
// tried in the card dialog's own tests.)
TEST_F(RestrictedOperatorTest, ARightAloneAllowsWhatItGuards) {
  const auto onMembersPage = [](TMemberMainForm* w, int Page) {
    w->suiPCSysSet->SetActivePageIndex(Page);
    w->suiPCSysSetChange(w->suiPCSysSet);
    Pump();
  };
  // Runs Steps in the dialog Action's button opens.
  const auto inDialog = [this](TComponent* Window, TAction* Action, std::vector<std::function<void()>> Steps) {
    script.Set(std::move(Steps));
    script.Attach();
    ClickButtonOf(Window, Action);
    Pump(20);
    script.Detach();
    EXPECT_TRUE(script.Done()) << Action->Name();
  };
  const auto shown = [](auto* Form, const TUIf& UIf) -> TForm* {
    Form->SetUIf(UIf);
    Form->Show();
    Pump();
    return Form;
  };
  Exec("update MemberInfo set BookInDate = '2020-01-01' where MemberCode = 'M0001'");
  struct Case {
    const char* right;
    std::function<TForm*(const TUIf&)> open;
    std::function<void(TForm*)> act;
    std::function<void()> check;  // what the right allowed is stored
  };
  const Case cases[] = {
      {"已挂账单结账", [&](const TUIf& u) { return shown(new TSellOnCreditForm(nullptr), u); },
       [this](TForm*) { SettleOnAccountByKeys({}); },
       [this] {
         EXPECT_EQ(Scalar("select OrderState from OrderInfo where OrderID = " + SqlQuoted(Bill)).AsString(), "结账");
       }},
      {"会员管理", [&](const TUIf& u) { return shown(new TMemberMainForm(nullptr), u); },
       [&](TForm* f) {
         auto* w = static_cast<TMemberMainForm*>(f);
         onMembersPage(w, 0);
         ASSERT_TRUE(Db->asMemberInfo->Locate("MemberCode", Variant(String("M0001")), TLocateOptions{}));
         inDialog(w, w->atEditMemberInfo, {[] {
                    auto* dialog = dynamic_cast<TMemberEditZYForm*>(Screen->ActiveForm());
                    ASSERT_NE(dialog, nullptr);
                    dialog->etMemDiscount->SetFocus();
                    ClearFocusedEdit();
                    Type("0.50");
                    Press(VK_F5);
                  }});
         EXPECT_EQ(Scalar("select MemDiscount from MemberInfo where MemberCode = 'M0001'").AsCurrency(),
                   StrToCurr("0.50"));
         onMembersPage(w, 3);
         ASSERT_TRUE(Db->asMemInfoType->Locate("MemTypeID", Variant(String("102")), TLocateOptions{}));
         inDialog(w, w->atEditType, {[] {
                    auto* dialog = dynamic_cast<TMemberTypeForm*>(Screen->ActiveForm());
                    ASSERT_NE(dialog, nullptr);
                    dialog->lb90->Click();
                    Press(VK_F5);
                  }});
         w->etPaySumCoef->SetFocus();
         ClearFocusedEdit();
         Type("7");
         Pump();
         ClickButtonOf(w, w->atSaveSysConfData);
         Press(VK_RETURN);
         Pump(10);
         onMembersPage(w, 0);
         ASSERT_TRUE(Db->asMemberInfo->Locate("MemberCode", Variant(String("M0001")), TLocateOptions{}));
         ClickButtonOf(w, w->atDeleteMemberInfo);
         Press('Y');
         Pump(10);
       },
       [this] {
         EXPECT_EQ(Scalar("select MemDiscount from MemInfoType where MemTypeID = '102'").AsCurrency(),
                   StrToCurr("0.90"));
         EXPECT_EQ(Scalar("select PaySumCoef from SysConfigure").AsInteger(), 7);
         EXPECT_EQ(Count("MemberInfo", "MemberCode = 'M0001'"), 0);
       }},
  };
  int n = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    ++n;
    const TUIf alone = OperatorWith("E" + IntToStr(n), "李" + IntToStr(n), {c.right});
    std::unique_ptr<TForm> form(c.open(alone));
    Boxes().clear();
    c.act(form.get());
    for (const TShownBox& b : Boxes()) EXPECT_EQ(b.Text.find("的权限！"), String::npos) << b.Text;
    c.check();
    form->Hide();
    form.reset();
    Pump();
  }
}

// An operator whose group holds 系统设置 alone logs in at the cashier
// window. A click on the toolbar's 系统设置 opens the settings window, whose
// pages work for it: a category added there through its dialog, a setting
// saved. Every other button, menu item and key of the cashier window that a
// right in use guards is greyed and refused: it opens no window, changes
// no row, and says at most that its right is missing.
TEST_F(RestrictedOperatorTest, TheSettingsRightAloneOpensTheSettingsAndNothingElse) {
  OperatorWith("E21", "周敏", {"系统设置"});
  std::unique_ptr<TKCGLMDMainForm> main(new TKCGLMDMainForm(nullptr));
  script.Set({[] {
                ClearFocusedEdit();
                Type("E21");
              },
              [] { Press(VK_TAB); }, [] { Type("1"); }, [] { Press(VK_F5); }});
  script.Attach();
  main->Show();
  Pump();
  script.Detach();
  ASSERT_TRUE(main->Visible());
  ASSERT_EQ(main->UIf().EMPID, "E21");
  // The day's backup (due on the demo database) books its time before the
  // rows are compared.
  ASSERT_TRUE(PumpUntil([&] { return !main->AutoBackupRunning(); }));

  // The rights in use, by their tags; 退出系统 is everyone's.
  std::map<int, String> rights;
  auto defined = Query("select Tag, PowerName from BaseSysPowerDefine where SysID = 7 and IfUse <> 0");
  for (defined->First(); !defined->Eof(); defined->Next())
    rights[defined->FieldByName("Tag")->AsInteger()] = defined->FieldByName("PowerName")->AsString();
  ASSERT_EQ(rights[main->atSysSetBase->Tag], "系统设置");
  EXPECT_TRUE(main->atSysSetBase->Enabled());
  std::map<TBasicAction*, String> refused;  // each guarded action, with its right's name
  for (int i = 0; i < main->ComponentCount(); ++i) {
    auto* a = dynamic_cast<TAction*>(main->Components(i));
    if (!a || a == main->atSysSetBase || a == main->atCloseSysBase || !rights.count(a->Tag)) continue;
    EXPECT_FALSE(a->Enabled()) << a->Name();
    refused[a] = rights[a->Tag];
  }
  ASSERT_GE(refused.size(), 20u);

  // Every road to a refused action: its buttons clicked, its menu items
  // chosen, its key pressed, and Enter on a dish code (增加消费).
  struct Road {
    String name;
    String right;
    std::function<void()> go;
  };
  std::vector<Road> roads;
  for (int i = 0; i < main->ComponentCount(); ++i) {
    TComponent* c = main->Components(i);
    if (auto* b = dynamic_cast<TsuiButton*>(c); b && refused.count(b->Action()) && b->Showing())
      roads.push_back({b->Name(), refused[b->Action()], [b] {
                         SimulateClick(b->Handle(), b->Width() / 2, b->Height() / 2);
                       }});
    if (auto* m = dynamic_cast<TMenuItem*>(c); m && refused.count(m->Action()) && m->Visible()) {
      EXPECT_FALSE(m->Enabled()) << m->Name();
      roads.push_back({m->Name(), refused[m->Action()], [m] { m->Click(); }});
    }
  }
  for (const auto& [action, right] : refused)
    if (auto* a = static_cast<TAction*>(action); a->ShortCut() != 0)
      roads.push_back({a->Name() + " key", right, [&main, a] {
                         main->etMenuID->SetFocus();
                         Press(static_cast<BYTE>(a->ShortCut()));
                       }});
  roads.push_back({"Enter on a dish code", "增加消费", [&main] {
                     main->etMenuID->SetText("");
                     main->etMenuID->SetFocus();
                     Type("01001");
                     Press(VK_RETURN);
                   }});
  const char* const tables[] = {"OrderInfo", "OrderList", "OrderTable", "MemberInfo", "MemInfoType",
                                "MemberRec", "SysConfigure", "Menu", "MenuType", "Employee",
                                "TakenIncomTable", "ShiftInfo", "PubSysGroupPowerManage", "PubUserPowerManage"};
  const auto opened = [this] { return Count("PubSystemLog", "Remarks like '打开:%'"); };
  int buttons = 0, items = 0;
  for (const Road& r : roads) {
    SCOPED_TRACE(r.name);
    buttons += r.name.rfind("bt", 0) == 0;
    items += r.name.rfind("mi", 0) == 0;
    std::vector<std::multiset<String>> before;
    for (const char* t : tables) before.push_back(Rows(t));
    const int windows = opened();
    Boxes().clear();
    // A window the road opened would be closed with Escape.
    script.Set({});
    script.Attach();
    {
      TAnswerWhenShown answer("的权限！", VK_RETURN);
      r.go();
      Pump(10);
    }
    script.Detach();
    for (const TShownBox& b : Boxes()) EXPECT_EQ(b.Caption + "|" + b.Text, "警告|没有" + r.right + "的权限！");
    EXPECT_EQ(opened(), windows) << "a window opened";
    for (size_t i = 0; i < std::size(tables); ++i) EXPECT_EQ(Rows(tables[i]), before[i]) << tables[i];
    ASSERT_EQ(Screen->ActiveForm(), main.get());
  }
  EXPECT_GE(buttons, 5) << "the toolbar and the order's buttons";
  EXPECT_GE(items, 15) << "the menus";

  // 系统设置 by its toolbar button: a category added on the first page, the
  // days between backups saved on the charge page, no right missing.
  auto* button = dynamic_cast<TsuiButton*>(main->FindComponent("btSysSetBase"));
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->Showing());
  const int categories = Count("MenuType", "TypeName = '夜宵'");
  Boxes().clear();
  TSysSetEasyKCForm* settings = nullptr;
  const auto turn = [](TsuiPageControl* Pages, TsuiTabSheet* Page) {
    Pages->SetActivePage(Page);
    if (Pages->OnChange) Pages->OnChange(Pages);
    Pump();
  };
  script.Set({[&] {
                settings = dynamic_cast<TSysSetEasyKCForm*>(Screen->ActiveForm());
                ASSERT_NE(settings, nullptr);
                turn(settings->suiPCSysSet, settings->suiTabSheet2);
                turn(settings->suiPCMenu, settings->tsMenuType);
                auto* add = dynamic_cast<TWinControl*>(settings->FindComponent("btAddMenuTypeInfo"));
                ASSERT_NE(add, nullptr);
                SimulateClick(add->Handle(), add->Width() / 2, add->Height() / 2);
              },
              [] {
                ASSERT_NE(dynamic_cast<TMenuTypeInfoForm*>(Screen->ActiveForm()), nullptr);
                Type("夜宵");
                Press(VK_F5);
              },
              [&] {
                ASSERT_EQ(Screen->ActiveForm(), settings);
                turn(settings->suiPCSysSet, settings->tbCharge);
                settings->etAutoBackupTime->SetFocus();
                ClearFocusedEdit();
                Type("9");
                Pump();
                auto* save = dynamic_cast<TWinControl*>(settings->FindComponent("btSaveCharge"));
                ASSERT_NE(save, nullptr);
                SimulateClick(save->Handle(), save->Width() / 2, save->Height() / 2);
                Press(VK_RETURN);  // answers the message the save shows
              },
              [&] { settings->Close(); }});
  script.Attach();
  SimulateClick(button->Handle(), button->Width() / 2, button->Height() / 2);
  Pump(10);
  script.Detach();
  EXPECT_TRUE(script.Done());
  EXPECT_NE(settings, nullptr);
  std::vector<String> shown;
  for (const TShownBox& b : Boxes()) shown.push_back(b.Caption + "|" + b.Text);
  EXPECT_EQ(shown, std::vector<String>{"提示|设置保存完成！"});
  EXPECT_EQ(Count("MenuType", "TypeName = '夜宵'"), categories + 1);
  EXPECT_EQ(Scalar("select AutoBackupTime from SysConfigure").AsInteger(), 9);
  EXPECT_EQ(Count("PubSystemLog", "Remarks = '打开:快餐系统设置' and EMPID = 'E21'"), 1);
  main->Hide();
  main.reset();
  Pump();
}
