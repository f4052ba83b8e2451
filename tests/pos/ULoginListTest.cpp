// The login dialog and the operator picker, end to end: the dialog on a copy
// of the built database, driven by injected keys only.
#include <gtest/gtest.h>

#include <filesystem>

#include "PosTestSupport.h"
#include "ULoginListKCForm.h"
#include "win/Display.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

const char kMismatch[] = "用户名称和用户密码不匹配，\r\n不能进入系统！";
const char kNoRights[] = "当前用户没有分配权限，\r\n不能进入系统！";

// The box's text as the box shows it: its line break is a line of its own.
String Shown(const String& text) {
  String out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

// The message box keeps its text in a static child, as dialog boxes do.
void ExpectBoxText(const TShownBox& box, const char* message) {
  EXPECT_EQ(Shown(box.Text), Shown(message));
}

}  // namespace

class LoginTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    Before = Count("PubSystemLog");
  }
  void TearDown() override {
    delete Form;
    Form = nullptr;
    PosTest::TearDown();
  }
  // The dialog as the cashier window makes it, shown without a modal loop.
  void Open() {
    Form = new TLoginListKCForm(nullptr);
    Form->SetUIf(MakeUIf());
    Form->Show();
    Pump();
    Form->etUserID->SetFocus();
    Pump();
  }
  // An operator (IsOP 0) or waiter (1), with a power group for SysID 7 or not.
  void AddStaff(const String& id, const String& name, const String& pass, int isOP, bool withGroup) {
    Exec("insert into Employee (EMPID, EMPName, Password, IsOP) values (" + SqlQ(id) + ", " + SqlQ(name) + ", " +
         SqlQ(pass) + ", " + std::to_string(isOP) + ")");
    if (withGroup)
      Exec("insert into PubUserPowerManage (EMPID, EMPName, PowerGroupID, SysID, GroupOrUser, PowerType, "
           "InheritMarkType) values (" + SqlQ(id) + ", " + SqlQ(name) + ", 'Admin', 7, '0', '0', '1')");
  }
  static String SqlQ(const String& s) {
    String out = "'";
    for (char c : s) out += c == '\'' ? String("''") : String(1, c);
    return out + "'";
  }
  // Types the id (replacing the picker's) and the password, then F5.
  void Login(const String& id, const String& pass) {
    Form->etUserID->SetFocus();
    Pump();
    ClearFocusedEdit();
    Type(id);
    Press(VK_TAB);
    Type(pass);
    Press(VK_F5);
    Press(VK_RETURN);  // answers a box if one opens
    Pump(10);
  }

  TLoginListKCForm* Form = nullptr;
  int Before = 0;
};

TEST_F(LoginTest, AdminLogsInModallyAndLogsOpenAndClose) {
  Form = new TLoginListKCForm(nullptr);
  Form->SetUIf(MakeUIf());
  // The id is the picker's first operator (Admin), focus starts on it.
  Press(VK_TAB);
  Type("583160");
  Press(VK_F5);
  Press(VK_F4);  // only reached if the dialog were still open
  EXPECT_EQ(Form->ShowModal(), mrOk);
  Pump();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Form->EMPID(), "Admin");
  EXPECT_EQ(Form->EMPName(), "超级用户");
  EXPECT_EQ(Form->Password(), "583160");
  EXPECT_TRUE(Form->UserSysPower().HasRights);
  EXPECT_EQ(Form->UserSysPower().SysID, 7);
  EXPECT_EQ(Form->UserSysPower().PowerInfoLength, 41);
  EXPECT_EQ(Form->UserSysPower().Tags.size(), 41u);
  EXPECT_FALSE(Form->UserSysPower().PowerNames[0].empty());
  EXPECT_EQ(Form->suBaseForm->GetCaption(), "Harvo系统登陆");
  auto q = Query("select Remarks, EMPID from PubSystemLog order by LogIndex desc");
  EXPECT_EQ(q->FieldByName("Remarks")->AsString(), "关闭:Harvo系统登陆");
  EXPECT_EQ(q->FieldByName("EMPID")->AsString(), "Admin");
  q->Next();
  EXPECT_EQ(q->FieldByName("Remarks")->AsString(), "打开:Harvo系统登陆");
  EXPECT_EQ(Count("PubSystemLog"), Before + 2);
}

TEST_F(LoginTest, IdOrNameWithPasswordInAnyLetterCaseLogsIn) {
  AddStaff("C01", "收银甲", "AbCd", 0, true);
  struct Case {
    const char* id;
    const char* pass;
    const char* empID;
  };
  for (Case c : {Case{"超级用户", "583160", "Admin"}, Case{"aDMIN", "583160", "Admin"}, Case{"c01", "aBcD", "C01"},
                 Case{"收银甲", "ABCD", "C01"}}) {
    Open();
    Login(c.id, c.pass);
    EXPECT_TRUE(Boxes().empty()) << c.id;
    EXPECT_EQ(Form->ModalResult(), mrOk) << c.id;
    EXPECT_EQ(Form->EMPID(), c.empID);
    delete Form;
    Form = nullptr;
  }
}

TEST_F(LoginTest, WrongPasswordSaysSoAndFocusesThePassword) {
  Open();
  Login("Admin", "583161");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Caption, "提示");
  ExpectBoxText(Boxes()[0], kMismatch);
  EXPECT_EQ(Form->EMPID(), "");  // the password check refused it
  EXPECT_NE(Form->ModalResult(), mrOk);
  EXPECT_TRUE(Form->Visible());
  EXPECT_EQ(Form->ActiveControl(), Form->etUserPass);
  // The user may try again.
  Form->etUserPass->SetText("");
  Pump();
  Type("583160");
  Press(VK_F5);
  Pump(10);
  EXPECT_EQ(Form->ModalResult(), mrOk);
}

TEST_F(LoginTest, RefusedOperators) {
  AddStaff("N01", "无权限", "111", 0, false);
  AddStaff("W01", "服务员", "222", 1, true);
  AddStaff("O'Neil", "欧尼尔", "333", 0, true);
  struct Case {
    const char* id;
    const char* pass;
    const char* message;  // nullptr: logs in
  };
  for (Case c : {Case{"N01", "111", kNoRights}, Case{"W01", "222", kMismatch}, Case{"服务员", "222", kMismatch},
                 Case{"x' or '1'='1", "x' or '1'='1", kMismatch}, Case{"O'Brien", "333", kMismatch},
                 Case{"O'Neil", "333", nullptr}}) {
    Boxes().clear();
    Open();
    Login(c.id, c.pass);
    if (c.message) {
      ASSERT_EQ(Boxes().size(), 1u) << c.id;
      EXPECT_EQ(Boxes()[0].Caption, "提示");
      ExpectBoxText(Boxes()[0], c.message);
      EXPECT_NE(Form->ModalResult(), mrOk) << c.id;
      // Which check refused: the password check keeps no operator; the
      // rights check has one and found no power group.
      if (c.message == kNoRights) {
        EXPECT_EQ(Form->EMPID(), c.id);
        EXPECT_FALSE(Form->UserSysPower().HasRights);
      } else {
        EXPECT_EQ(Form->EMPID(), "") << c.id;
        EXPECT_EQ(Form->ActiveControl(), Form->etUserPass) << c.id;
      }
    } else {
      EXPECT_TRUE(Boxes().empty()) << c.id;
      EXPECT_EQ(Form->ModalResult(), mrOk) << c.id;
    }
    delete Form;
    Form = nullptr;
  }
  // No database error reached the error log.
  EXPECT_FALSE(fs::exists(Folder + "EventLog/Error.txt"));
}

TEST_F(LoginTest, ChoosingANameReplacesTheId) {
  AddStaff("C01", "收银甲", "1", 0, true);
  AddStaff("C02", "收银甲", "2", 0, true);  // the same name: its own entry
  Open();
  EXPECT_EQ(Form->etUserID->Text(), "Admin");
  ASSERT_EQ(Form->frEmpList->cbEMPData->Items()->Count(), 3);
  EXPECT_EQ(Form->frEmpList->cbEMPData->Items()->Strings(0), "超级用户");
  Form->frEmpList->cbEMPData->SetFocus();
  Pump();
  Press(VK_DOWN);
  Press(VK_DOWN);
  Pump();
  EXPECT_EQ(Form->etUserID->Text(), "C02");
  EXPECT_EQ(Form->frEmpList->Password(), "2");
  EXPECT_EQ(Form->etUserPass->Text(), "");
}

TEST_F(LoginTest, F4ClosesWithCancel) {
  Form = new TLoginListKCForm(nullptr);
  Form->SetUIf(MakeUIf());
  Press(VK_F4);
  EXPECT_EQ(Form->ShowModal(), mrCancel);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LoginTest, PickerListsInCreationOrderWithOptionalAllEntry) {
  AddStaff("Z01", "阿明", "1", 0, false);
  AddStaff("A01", "赵亮", "2", 0, false);
  AddStaff("W01", "服务员", "3", 1, false);
  auto* frame = new TEmpInfoListFrame(nullptr);
  frame->SetConnection(Db->ADOMainC);
  frame->LoadEmployees(0);
  ASSERT_EQ(frame->cbEMPData->Items()->Count(), 3);
  EXPECT_EQ(frame->cbEMPData->Items()->Strings(1), "阿明");
  EXPECT_EQ(frame->cbEMPData->Items()->Strings(2), "赵亮");
  EXPECT_EQ(frame->EmpID(), "Admin");
  frame->SetShowAll(true);
  frame->LoadEmployees(0);
  ASSERT_EQ(frame->cbEMPData->Items()->Count(), 4);
  EXPECT_EQ(frame->cbEMPData->Items()->Strings(0), "全部员工");
  EXPECT_EQ(frame->EmpID(), "*");
  EXPECT_EQ(frame->Password(), "*");
  // No entry: the chosen values stay.
  frame->SetShowAll(false);
  frame->LoadEmployees(5);
  EXPECT_EQ(frame->cbEMPData->Items()->Count(), 0);
  EXPECT_EQ(frame->EmpID(), "*");
  delete frame;
}

TEST_F(LoginTest, PictureOfTheDialog) {
  Open();
  Form->etUserPass->SetFocus();
  Pump(10);
  const String path = SaveWindowPng(Form, "login_dialog");
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(LoadPngPixels(path, &pixels, &w, &h));
  EXPECT_GT(w, 0);
  std::printf("login dialog picture: %s\n", path.c_str());
  // The operator picker is whole: the middle of its bottom edge shows the
  // same border as the middle of its top edge, and the drop button ends
  // inside the picker.
  TsuiComboBox* picker = Form->frEmpList->cbEMPData;
  auto pixel = [&](int x, int y) {
    POINT p{x, y};
    ClientToScreen(picker->Handle(), &p);
    EXPECT_TRUE(p.x >= 0 && p.x < w && p.y >= 0 && p.y < h);
    return pixels[static_cast<size_t>(p.y) * w + p.x] & 0xFFFFFF;
  };
  EXPECT_LE(picker->Top() + picker->Height(), Form->frEmpList->ClientHeight());
  EXPECT_EQ(pixel(picker->Width() / 3, picker->Height() - 1), pixel(picker->Width() / 3, 0))
      << "picker " << picker->Height() << " high in a frame of " << Form->frEmpList->Height();
}
