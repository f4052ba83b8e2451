// The guide of the cashier and the manager (Helps/帮助说明.txt), tried in the
// running program rather than matched as text: every key of its key table is
// pressed at the cashier window and must do what the guide says it does
// (what the program shows in answer shares a word with the guide's line),
// every menu path it names is walked through the menu and the windows the
// menu opens, and 帮助 shows the guide itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "FmAddPowerGroup.h"
#include "FmShiftInfo.h"
#include "FmSysPowerManage.h"
#include "FmUserPowerAssign.h"
#include "IdleScript.h"
#include "PosTestSupport.h"
#include "UDeviceLibraries.h"
#include "UBasicDataDialogs.h"
#include "UHelpViewForm.h"
#include "UKCGLMDMainForm.h"
#include "ULockSysForm.h"
#include "USysSetEasyKCForm.h"
#include "db/JetSql.h"
#include "rtl/SysUtils.h"
#include "skin/SUIPageControl.h"
#include "vcl/ComCtrlsTabs.h"
#include "vcl/Menus.h"
#include "win/Simulate.h"

namespace fs = std::filesystem;

namespace {

std::u32string Wide(const String& Text) {
  std::u32string out;
  for (std::size_t i = 0; i < Text.size();) {
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n && i + k < Text.size(); ++k) cp = (cp << 6) | (Text[i + k] & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

bool IsHan(char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

// The two-character words (runs of two Chinese characters) of a text.
std::set<std::u32string> Words(const String& Text) {
  std::set<std::u32string> words;
  const std::u32string w = Wide(Text);
  for (std::size_t i = 0; i + 1 < w.size(); ++i)
    if (IsHan(w[i]) && IsHan(w[i + 1])) words.insert(w.substr(i, 2));
  return words;
}

bool ShareAWord(const String& A, const std::vector<String>& B) {
  const std::set<std::u32string> a = Words(A);
  for (const String& b : B)
    for (const std::u32string& w : Words(b))
      if (a.count(w)) return true;
  return false;
}

String Joined(const std::vector<String>& Texts) {
  String out;
  for (const String& t : Texts) out += (out.empty() ? "" : " | ") + t;
  return out.empty() ? String("(nothing)") : out;
}

// A caption as the user reads it: without the mnemonic's '&' and without a
// trailing key in brackets ("增加[F3]", "结账(F5)", "来宾管理(&B)").
String Plain(String Caption) {
  Caption = std::regex_replace(Caption, std::regex("(\\[[^\\]]*\\]|\\([^)]*\\))$"), "");
  Caption.erase(std::remove(Caption.begin(), Caption.end(), '&'), Caption.end());
  return Trim(Caption);
}

std::vector<String> GuideLines(const String& File) {
  std::ifstream in(File);
  std::vector<String> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One key of the guide's key table: the key, whether it is pressed in the
// order's line list, and what the guide says of it.
struct TGuideKey {
  String Name;
  WORD Key = 0;
  bool InLines = false;
  String Says;
};

// The lines of section "2. 收银窗口的按键": "F5  收银结算：…", "Del 退菜：…" and
// "小键盘/  修改数量".
std::vector<TGuideKey> GuideKeys(const std::vector<String>& Lines) {
  std::vector<TGuideKey> keys;
  bool inTable = false;
  const std::regex fkey("^\\s+(F([1-9]|1[0-2])|Del)\\s+(.+)$");
  const std::regex pad("^\\s+小键盘([/*-])\\s+(.+)$");
  for (const String& line : Lines) {
    if (line.rfind("2. 收银窗口的按键", 0) == 0) {
      inTable = true;
      continue;
    }
    if (inTable && !line.empty() && line[0] != ' ') break;
    if (!inTable) continue;
    std::smatch m;
    if (std::regex_match(line, m, fkey)) {
      TGuideKey k{m[1], 0, false, m[3]};
      k.Key = k.Name == "Del" ? VK_DELETE : static_cast<WORD>(VK_F1 + std::stoi(m[2]) - 1);
      keys.push_back(k);
    } else if (std::regex_match(line, m, pad)) {
      const char c = m[1].str()[0];
      keys.push_back({"小键盘" + m[1].str(), static_cast<WORD>(c == '/' ? VK_DIVIDE : c == '*' ? VK_MULTIPLY : VK_SUBTRACT),
                      true, m[2]});
    }
  }
  return keys;
}

// The text of the guide's numbered section Title ("7. 交班"): its heading
// and the indented lines below it, joined without their line breaks.
String GuideSection(const std::vector<String>& Lines, const String& Title) {
  String text;
  bool in = false;
  for (const String& line : Lines) {
    if (in && (line.empty() || line[0] != ' ')) break;
    if (line.rfind(Title, 0) == 0) in = true;
    if (in) text += Trim(line);
  }
  return text;
}

// The nodes of a tree whose text is Text.
std::vector<TfcTreeNode*> NodesNamed(TfcTreeView* Tree, const String& Text) {
  std::vector<TfcTreeNode*> nodes;
  for (TfcTreeNode* n = Tree->Items()->GetFirstNode(); n; n = n->GetNext())
    if (n->Text() == Text) nodes.push_back(n);
  return nodes;
}

// A click on a node's text, as the mouse gives it.
void ClickNode(TfcTreeView* Tree, TfcTreeNode* Node) {
  const TRect r = Node->DisplayRect(true);
  SimulateClick(Tree->Handle(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}

// The paths the guide names between quotes: “系统管理 → 会员充值”.
std::vector<std::vector<String>> GuidePaths(const std::vector<String>& Lines) {
  std::vector<std::vector<String>> paths;
  String all;
  for (const String& l : Lines) all += l;  // a path may be broken over two lines
  const String open = "“", close = "”", arrow = "→";
  for (std::size_t from = 0, at; (at = all.find(open, from)) != String::npos;) {
    const std::size_t begin = at + open.size(), end = all.find(close, begin);
    if (end == String::npos) break;
    from = end + close.size();
    const String text = all.substr(begin, end - begin);
    if (text.find(arrow) == String::npos) continue;
    std::vector<String> steps;
    std::size_t start = 0;
    for (std::size_t a; (a = text.find(arrow, start)) != String::npos; start = a + arrow.size())
      steps.push_back(Trim(text.substr(start, a - start)));
    steps.push_back(Trim(text.substr(start)));
    paths.push_back(steps);
  }
  return paths;
}

// The captions of everything the user can see and press in a window: its
// controls, its actions and the tabs of its pages.
std::vector<TComponent*> Pressables(TComponent* Owner) {
  std::vector<TComponent*> out;
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* c = Owner->Components(i);
    out.push_back(c);
    if (c->ComponentCount() > 0 && !dynamic_cast<TCustomForm*>(c))
      for (TComponent* inner : Pressables(c)) out.push_back(inner);
  }
  return out;
}

String CaptionOf(TComponent* C) {
  if (auto* a = dynamic_cast<TCustomAction*>(C)) return a->Caption();
  if (auto* m = dynamic_cast<TMenuItem*>(C)) return m->Caption();
  if (auto* t = dynamic_cast<TsuiTabSheet*>(C)) return t->Caption();
  if (auto* t = dynamic_cast<TTabSheet*>(C)) return t->Caption();
  if (auto* c = dynamic_cast<TControl*>(C)) return c->Caption();
  return String();
}

// Notes the caption of every action the application runs, and lets it run.
class TActionsRun : public TObject {
 public:
  void Record(TBasicAction* Action, bool& Handled) {
    Handled = false;
    if (auto* a = dynamic_cast<TCustomAction*>(Action)) Ran.push_back(a->Caption());
  }
  std::vector<String> Ran;
};

}  // namespace

class HelpGuideTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    StagePrinterLibrary();
    // The guide as the installation lays it down.
    fs::copy_file(fs::path(CORE_STAGE_DIR) / "Helps/帮助说明.txt", std::string(Guide()));
  }
  void TearDown() override {
    script.Detach();
    if (Application) Application->OnActionExecute = TActionEvent();
    delete Main;
    Main = nullptr;
    Pump();
    TDeviceLibraries::Instance().SetLibaryDir("");
    PosTest::TearDown();
  }
  void Start() {
    Main = new TKCGLMDMainForm(nullptr);
    script.Set({[] { Press(VK_TAB); }, [] { Type("583160"); }, [] { Press(VK_F5); }});
    script.Attach();
    Main->Show();
    Pump();
    script.Detach();
    ASSERT_TRUE(Main->Visible());
  }
  String Guide() const { return Folder + "Helps/帮助说明.txt"; }
  int Lines() const {
    return Main->asOLFKC->Active() ? Main->asOLFKC->RecordCount() : 0;
  }
  // The order on screen holds one line of 01001.
  void OneLine() {
    while (Lines() > 1) {
      Main->dbgOrderList->SetFocus();
      Main->atDeleteOrExitBase->Execute();
      Pump();
    }
    if (Lines() == 1) return;
    Main->etOrderNum->SetValue(1);
    Main->etMenuID->SetText("");
    Main->etMenuID->SetFocus();
    Type("01001");
    Press(VK_RETURN);
    Pump();
  }
  static std::uintmax_t SizeOf(const String& File) {
    std::error_code ec;
    const auto n = fs::file_size(File, ec);
    return ec ? 0 : n;
  }

  // Presses the key at the cashier window with an order of one line on
  // screen; what the program shows in answer (a window, a question, an
  // action run, a changed line, printed bytes) shares a word with what is
  // said of the key.
  void TryKey(const TGuideKey& k) {
    SCOPED_TRACE(k.Name + "  " + k.Says);
    OneLine();
    ASSERT_EQ(Lines(), 1);
    const String name = Main->asOLFKC->FieldByName("MenuName")->AsString();
    const String number = Main->asOLFKC->FieldByName("MenuNum")->AsString();
    const std::size_t boxes = Boxes().size();
    const std::uintmax_t printed = SizeOf(Folder + "PrinterUSB.bin") + SizeOf(Folder + "PrinterTCP.bin");
    std::map<TAction*, String> captions;
    for (int i = 0; i < Main->ComponentCount(); ++i)
      if (auto* a = dynamic_cast<TAction*>(Main->Components(i))) captions[a] = a->Caption();
    Run.Ran.clear();
    std::vector<String> shown;
    script.Set({[&shown] {
      TCustomForm* f = WaitingModalForm();
      if (!f) return;
      shown.push_back(f->Caption());
      if (auto* lock = dynamic_cast<TLockSysForm*>(f)) {
        lock->etLockPass->SetText("");
        Type("583160");
        Press(VK_F4);  // 解锁
        return;
      }
      f->Close();  // the title bar's close button
    }});
    script.Attach();
    if (k.InLines) Main->dbgOrderList->SetFocus();
    else Main->etMenuID->SetFocus();
    Press(static_cast<BYTE>(k.Key));
    Pump();
    script.Detach();

    for (std::size_t i = boxes; i < Boxes().size(); ++i) shown.push_back(Boxes()[i].Text);
    for (const String& r : Run.Ran) shown.push_back(r);
    for (auto& [action, caption] : captions)
      if (action->Caption() != caption) shown.insert(shown.end(), {caption, action->Caption()});
    if (Lines() != 1) shown.push_back(Lines() > 1 ? "增加菜品" : "订单的菜品删除");
    else if (Main->asOLFKC->FieldByName("MenuName")->AsString() != name)
      shown.push_back(Main->asOLFKC->FieldByName("MenuName")->AsString());
    else if (Main->asOLFKC->FieldByName("MenuNum")->AsString() != number)
      shown.push_back("数量");
    if (SizeOf(Folder + "PrinterUSB.bin") + SizeOf(Folder + "PrinterTCP.bin") > printed) shown.push_back("打印");
    EXPECT_TRUE(ShareAWord(k.Says, shown)) << "the guide says " << k.Name << " " << k.Says
                                           << "; the program showed: " << Joined(shown);
  }

  TKCGLMDMainForm* Main = nullptr;
  TIdleScript script;
  TActionsRun Run;
};

// Each key of the guide's table, pressed at the cashier window with an order
// of one line on screen, does something the program shows (a window, a
// question, an action run, a changed line, printed bytes), and what it shows
// shares a word with what the guide says of the key. A key the program does
// not know (F6 at the cashier window) shows nothing and fails.
TEST_F(HelpGuideTest, EveryKeyOfTheGuidesTableDoesWhatTheGuideSays) {
  const std::vector<TGuideKey> keys = GuideKeys(GuideLines(Guide()));
  ASSERT_GE(keys.size(), 10u) << "the guide's key table under 2. 收银窗口的按键";
  Start();
  Application->OnActionExecute = TActionEvent(&Run, &TActionsRun::Record);
  TAnswerWhenShown yes("", VK_RETURN);  // questions answered yes, notices read
  for (const TGuideKey& k : keys) TryKey(k);
}

// The window's own key help in its status bar ("F1-快速输入；…") names keys
// that do what it says, as the guide's do.
TEST_F(HelpGuideTest, TheKeyHelpOfTheStatusBarNamesKeysThatDoWhatItSays) {
  Start();
  const String help = Main->fcStatusBarBase->Panels()->GetItem(0)->Text();
  std::vector<TGuideKey> keys;
  const String gap = "；";
  const std::regex one("F([1-9]|1[0-2])-(.+)");
  for (std::size_t from = 0; from < help.size();) {
    std::size_t at = help.find(gap, from);
    if (at == String::npos) at = help.size();
    const String part = help.substr(from, at - from);
    from = at + gap.size();
    std::smatch m;
    if (std::regex_match(part, m, one))
      keys.push_back({"F" + m[1].str(), static_cast<WORD>(VK_F1 + std::stoi(m[1]) - 1), false, m[2]});
  }
  ASSERT_GE(keys.size(), 4u) << help;
  Application->OnActionExecute = TActionEvent(&Run, &TActionsRun::Record);
  TAnswerWhenShown yes("", VK_RETURN);
  for (const TGuideKey& k : keys) TryKey(k);
}

// Every path the guide names between quotes (“系统管理 → 会员充值”) is the
// program's: its steps are items of the main menu, and a step beyond an item
// that opens a window is a button, an action or a page of that window.
TEST_F(HelpGuideTest, EveryMenuPathOfTheGuideLeadsWhereItSays) {
  const std::vector<std::vector<String>> paths = GuidePaths(GuideLines(Guide()));
  ASSERT_GE(paths.size(), 12u) << "the guide names its menu paths as “菜单 → 项目”";
  Start();
  TAnswerWhenShown read("", VK_RETURN);
  for (const std::vector<String>& path : paths) {
    String text;
    for (const String& s : path) text += (text.empty() ? "" : " → ") + s;
    SCOPED_TRACE(text);
    TMenuItem* item = nullptr;
    TMenuItem* items = Main->MainMenuBase->Items();
    std::size_t step = 0;
    for (; step < path.size(); ++step) {
      TMenuItem* next = nullptr;
      for (int i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Visible() && Plain(items->Items(i)->Caption()) == path[step]) next = items->Items(i);
      if (!next) break;
      item = next;
      items = next;
    }
    if (step == path.size()) continue;
    if (step == 0 || item->Count() != 0) {
      ADD_FAILURE() << "no item " << path[step] << (step ? " under " + path[step - 1] : String(" in the main menu"));
      continue;
    }
    // The rest lies in the window the item opens.
    std::vector<String> missing;
    std::vector<String> rest(path.begin() + static_cast<long>(step), path.end());
    bool opened = false;
    script.Set({[&] {
      TCustomForm* f = WaitingModalForm();
      if (!f) return;
      opened = true;
      std::vector<TComponent*> all = Pressables(f);
      for (const String& want : rest) {
        const bool found = std::any_of(all.begin(), all.end(), [&](TComponent* c) { return Plain(CaptionOf(c)) == want; });
        if (!found) missing.push_back(want);
      }
      f->Close();  // the title bar's close button
    }});
    script.Attach();
    item->Click();
    Pump();
    script.Detach();
    EXPECT_TRUE(opened) << path[step - 1] << " opens no window";
    EXPECT_TRUE(missing.empty()) << "not in the window " << path[step - 1] << " opens: " << Joined(missing);
  }
}

// 帮助系统's help item shows the guide itself in a window of the program;
// only without the guide does it say that there is no help file.
TEST_F(HelpGuideTest, TheHelpItemShowsTheGuide) {
  std::ifstream in(Guide());
  std::stringstream file;
  file << in.rdbuf();
  ASSERT_FALSE(file.str().empty());
  Start();
  TMenuItem* help = Main->MainMenuBase->Items()->Find("帮助系统");
  ASSERT_NE(help, nullptr);
  TMenuItem* item = help->Find("Harvo系统使用帮助");
  ASSERT_NE(item, nullptr) << "the item as the menu shows it";
  String shown, caption;
  script.Set({[&] {
    auto* f = dynamic_cast<THelpViewForm*>(WaitingModalForm());
    if (!f) return;
    caption = f->Caption();
    shown = f->mmGuide->Lines()->Text();
    PosTest::SaveWindowPng(f, "help_guide");
    Press(VK_F4);  // 关闭(F4)
  }});
  script.Attach();
  Boxes().clear();
  item->Click();
  Pump();
  script.Detach();
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0].Text;
  EXPECT_EQ(caption, "系统帮助");
  // The memo keeps the file's lines; line ends aside, it is the file.
  auto lines = [](const String& t) {
    std::vector<String> out;
    std::stringstream s(t);
    for (std::string l; std::getline(s, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      out.push_back(l);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  };
  EXPECT_EQ(lines(shown), lines(file.str()));

  // Without the guide: the box, and no window.
  fs::remove(Guide());
  Press(VK_RETURN);
  shown.clear();
  script.Set({[&] {
    if (auto* f = dynamic_cast<THelpViewForm*>(WaitingModalForm())) shown = f->Caption();
  }});
  script.Attach();
  item->Click();
  Pump();
  script.Detach();
  EXPECT_EQ(shown, "");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "没有发现帮助文件！");
}

// The guide's first shift on a fresh installation: the steps of its section
// "7. 交班" done in the order it gives them, in the windows it names, with
// the group, the rights and the operator it says to make. Then the
// handover offers the new cashier, who logs in with the password made for
// her and holds an order with F2 as the guide teaches.
TEST_F(HelpGuideTest, TheGuidesFirstShiftCanBeDoneOnAFreshInstallation) {
  const String section = GuideSection(GuideLines(Guide()), "7. 交班");
  ASSERT_FALSE(section.empty());
  std::vector<String> steps;
  const std::regex step("第.+?步 “(.+?)”");
  for (auto it = std::sregex_iterator(section.begin(), section.end(), step); it != std::sregex_iterator(); ++it)
    steps.push_back((*it)[1]);
  ASSERT_GE(steps.size(), 2u) << "the steps of the first handover, in order: " << section;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(section, m, std::regex("权限组编号填 (\\S+?)，"))) << section;
  const String groupID = m[1];
  ASSERT_TRUE(std::regex_search(section, m, std::regex("权限组名称填 (\\S+?)，"))) << section;
  const String groupName = m[1];
  ASSERT_TRUE(std::regex_search(section, m, std::regex("用到的权限：(.+?)，按"))) << section;
  std::vector<String> rights;
  const String listed = std::regex_replace(String(m[1]), std::regex("（.*?）"), "");
  for (std::size_t from = 0, at; from <= listed.size(); from = at + String("、").size()) {
    at = listed.find("、", from);
    if (at == String::npos) at = listed.size();
    rights.push_back(Trim(listed.substr(from, at - from)));
  }
  ASSERT_EQ(Count("PubSysGroupPowerManage", "PowerGroupID <> 'Admin'"), 0) << "a fresh installation";
  const String cashier = "王芳", cashierID = "S01", password = "2468";

  TIdleScript dialogs;
  auto defineGroup = [&] {
    std::unique_ptr<TSysPowerManageForm> w(new TSysPowerManageForm(nullptr));
    w->SetUIf(MakeUIf());
    w->Show();
    Pump(5);
    // 增加权限组: 新增, the id and the name, 保存 (Enter reads the message), closed.
    dialogs.Set({[&] {
      auto* add = dynamic_cast<TAddPowerGroupForm*>(Screen->ActiveForm());
      ASSERT_NE(add, nullptr);
      add->btnAdd->Click();
      add->EditPowerGroupID->SetFocus();
      Type(groupID);
      Pump();
      add->EditPowerGroupName->SetFocus();
      Type(groupName);
      Pump();
      Press(VK_RETURN);
      add->btnSave->Click();
      Pump();
      add->Close();
    }});
    dialogs.Attach();
    w->btnAdd->Click();
    Pump(5);
    dialogs.Detach();
    TfcTreeView* groups = w->PowerGroupListFrame->PowerGroupTree;
    ASSERT_EQ(NodesNamed(groups, groupName).size(), 1u) << "the group made";
    ClickNode(groups, NodesNamed(groups, groupName)[0]);
    for (const String& right : rights) {
      const std::vector<TfcTreeNode*> nodes = NodesNamed(w->SystemListFrame->CNetTree, right);
      EXPECT_FALSE(nodes.empty()) << "no right " << right;
      for (TfcTreeNode* n : nodes) ClickNode(w->SystemListFrame->CNetTree, n);
    }
    Press(VK_RETURN);
    w->btnServer->Click();
    Pump(3);
  };
  auto makeOperator = [&] {
    std::unique_ptr<TSysSetEasyKCForm> w(new TSysSetEasyKCForm(nullptr));
    w->SetUIf(MakeUIf());
    w->Show();
    Pump();
    w->suiPCSysSet->SetActivePage(w->tbOPEMP);
    if (w->suiPCSysSet->OnChange) w->suiPCSysSet->OnChange(w->suiPCSysSet);
    Pump();
    dialogs.Set({[&] {
      auto* d = dynamic_cast<TEmpInfoForm*>(Screen->ActiveForm());
      ASSERT_NE(d, nullptr);
      for (auto [edit, text] : {std::pair<TWinControl*, String>{d->etEMPID, cashierID}, {d->etEMPName, cashier},
                                {d->etPassword, password}}) {
        edit->SetFocus();
        Pump();
        Type(text);
        Pump();
      }
      Press(VK_F5);
    }});
    dialogs.Attach();
    w->atAddEmpInfoOP->Execute();
    Pump();
    dialogs.Detach();
  };
  auto assign = [&] {
    std::unique_ptr<TUserPowerAssignForm> w(new TUserPowerAssignForm(nullptr));
    w->SetUIf(MakeUIf());
    w->Show();
    Pump(5);
    TfcTreeView* groups = w->PowerGroupListFrame->PowerGroupTree;
    TfcTreeView* free = w->PubUserListFrameF->PubUserTree;
    ASSERT_EQ(NodesNamed(groups, groupName).size(), 1u) << "a group to assign";
    ASSERT_EQ(NodesNamed(free, cashier).size(), 1u) << "the cashier among those without rights";
    ClickNode(groups, NodesNamed(groups, groupName)[0]);
    ClickNode(free, NodesNamed(free, cashier)[0]);
    Press(VK_RETURN);
    w->btnAssign->Click();
    Pump(3);
  };
  for (const String& path : steps) {
    SCOPED_TRACE(path);
    if (path.find("定义系统权限") != String::npos) defineGroup();
    else if (path.find("操作员设置") != String::npos) makeOperator();
    else if (path.find("系统权限分配") != String::npos) assign();
    else ADD_FAILURE() << "a step the test does not know";
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_EQ(Count("PubUserPowerManage", "EMPID = " + SqlQuoted(cashierID) + " and SysID = 7"), 1)
      << "the cashier is in a group";

  // The handover offers her.
  {
    std::unique_ptr<TShiftInfoForm> shift(new TShiftInfoForm(nullptr));
    shift->SetUIf(MakeUIf());
    shift->Show();
    Pump(5);
    std::vector<String> offered;
    for (int i = 0; i < shift->frEmpInfoList->cbEMPData->Items()->Count(); ++i)
      offered.push_back(shift->frEmpInfoList->cbEMPData->Items()->Strings(i));
    EXPECT_NE(std::find(offered.begin(), offered.end(), cashier), offered.end()) << Joined(offered);
    shift->Close();
    Pump();
  }

  // She logs in and holds an order with F2.
  Boxes().clear();
  Main = new TKCGLMDMainForm(nullptr);
  script.Set({[&] {
                ClearFocusedEdit();
                Type(cashierID);
              },
              [] { Press(VK_TAB); }, [&] { Type(password); }, [] { Press(VK_F5); }});
  script.Attach();
  Main->Show();
  Pump();
  script.Detach();
  ASSERT_TRUE(Main->Visible()) << Joined([this] {
    std::vector<String> t;
    for (const TShownBox& b : Boxes()) t.push_back(b.Text);
    return t;
  }());
  ASSERT_EQ(Main->UIf().EMPID, cashierID);
  const String id = Main->OrderID();
  OneLine();
  Press(VK_F2);
  Press('Y');
  Pump(10);
  EXPECT_EQ(Scalar("select OrderState from OrderInfo where OrderID = " + SqlQuoted(id)).AsString(), "挂单");
  for (const TShownBox& b : Boxes()) EXPECT_EQ(b.Text.find("的权限"), String::npos) << b.Text;
}
