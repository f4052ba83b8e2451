// The locate dialog on a copy of the staged database, driven by injected keys
// as a person would: it finds a member by part of a name, reports a search
// that finds nothing with the program's own text, and refuses to run
// without an open dataset.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "../../ModalWaitLimit.h"
#include "Wwintl.h"
#include "Wwlocate.h"
#include "classes/Streaming.h"
#include "db/ADODB.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

std::vector<String> BoxTexts;

BOOL CollectStatic(HWND Wnd, LPARAM Param) {
  char cls[32] = {};
  GetClassName(Wnd, cls, sizeof cls);
  char text[512] = {};
  GetWindowText(Wnd, text, sizeof text);
  if (SameText(cls, "Static") && text[0]) *reinterpret_cast<String*>(Param) += text;
  return TRUE;
}

// Notes the text of every message box as it is activated (its parts may
// exist only once it takes the focus).
HWND LastBox = nullptr;
LRESULT BoxWatcher(int Code, WPARAM W, LPARAM L) {
  if (Code == HCBT_ACTIVATE || Code == HCBT_SETFOCUS) {
    HWND top = reinterpret_cast<HWND>(W);
    while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD) && GetParent(top)) top = GetParent(top);
    char cls[32] = {};
    if (top) GetClassName(top, cls, sizeof cls);
    if (top && String(cls) == "#32770") {
      String text;
      EnumChildWindows(top, CollectStatic, reinterpret_cast<LPARAM>(&text));
      if (top != LastBox || BoxTexts.empty()) {
        BoxTexts.push_back(text);
        LastBox = top;
      } else if (!text.empty()) {
        BoxTexts.back() = text;
      }
    }
  }
  return CallNextHookEx(nullptr, Code, W, L);
}

// Runs the script's steps one per idle moment while the dialog is on screen,
// so that the keys of one step are handled before the next step looks.
class TIdleScript : public TObject {
 public:
  void Idle(TObject*, bool& Done) {
    // While steps remain the loop comes back here instead of waiting.
    Done = Next >= Steps.size();
    if (Next >= Steps.size() || !Dialog->Form() || !Dialog->Form()->Visible()) return;
    Steps[Next++](Dialog->Form());
  }
  TwwLocateDialog* Dialog = nullptr;
  std::vector<std::function<void(TwwLocateDlg*)>> Steps;
  std::size_t Next = 0;
};

// The window's own texts, as the member window's OnInitDialog sets them.
class TInitHandler : public TObject {
 public:
  void Init(TwwLocateDlg* Dialog) {
    Dialog->FieldValueGroup->SetCaption("查询内容");
    Dialog->SearchTypeGroup->SetCaption("查询方式");
    Dialog->CaseSensitiveCheckBox->SetCaption("区分大小写");
    Dialog->ExactMatchBtn->SetCaption("完全匹配");
    Dialog->PartialMatchStartBtn->SetCaption("开头匹配");
    Dialog->PartialMatchAnyBtn->SetCaption("任意位置匹配");
    Dialog->FieldsGroup->SetCaption("查询字段");
    Calls++;
  }
  int Calls = 0;
};

class LocateDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    BoxTexts.clear();
    LastBox = nullptr;
    Hook = SetWindowsHookEx(WH_CBT, BoxWatcher, nullptr, GetCurrentThreadId());
    Path = String(QUILLA_TEST_TMP) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat";
    fs::remove(Path);
    fs::copy_file(fs::path(GRIDA_STAGE_DIR) / "DataBase/ZTHVKCDB.dat", Path);
    Owner = std::make_unique<TComponent>(nullptr);
    Conn = new TADOConnection(Owner.get());
    Conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=" + Path +
                              ";Mode=Share Deny None;Persist Security Info=False");
    Conn->LoginPrompt = false;
    Conn->Open();
    const char* members[][3] = {{"HY0001", "李小龙", "13800000001"},
                                {"HY0002", "张三丰", "13800000002"},
                                {"HY0003", "王五", "13800000003"},
                                {"HY0004", "O'Brien", "13800000004"},
                                {"HY0005", "张飞", "13800000005"}};
    for (const auto& m : members)
      Conn->Execute("insert into MemberInfo (MemberCode, MemberName, MobilePhone, UserState) values (" +
                    QuotedStr(m[0]) + ", " + QuotedStr(m[1]) + ", " + QuotedStr(m[2]) + ", '使用')");
    Members = new TADOQuery(Owner.get());
    Members->SetConnection(Conn);
    Members->SQL()->SetText("select MemberCode, MemberName, MobilePhone, Remark from MemberInfo order by MemberCode");
    Members->Open();
    Members->FieldByName("MemberCode")->SetDisplayLabel("会员编号");
    Members->FieldByName("MemberName")->SetDisplayLabel("会员~名称");
    Members->FieldByName("MobilePhone")->SetDisplayLabel("手机");
    Members->FieldByName("Remark")->SetVisible(false);
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Members);

    Intl = new TwwIntl(Owner.get());
    Intl->LocateDialog()->BtnFirst = "第一条";
    Intl->LocateDialog()->BtnNext = "下一个";
    Intl->LocateDialog()->BtnCancel = "取消";
    Intl->LocateDialog()->BtnClose = "关闭";
    Intl->LocateDialog()->BtnFirstHint = "第一条";
    Intl->UserMessages()->LocateNoMatches = "没有匹配的数据";
    Intl->UserMessages()->LocateNoMoreMatches = "没有匹配的数据";
    Intl->SetConnected(true);

    Search = new TwwLocateDialog(Owner.get());
    Search->Caption = "查询会员";
    Search->SetDataSource(Source);
    Search->SearchField = "MemberName";
    Search->MatchType = mtPartialMatchAny;
    Search->DefaultButton = dbFindFirst;
    Search->FieldSelection = fsVisibleFields;
    Search->Options = TwwLocateDlgOptions{ldoCloseOnMatch, ldoPreserveSearchText};
    Search->OnInitDialog = TwwOnInitLocateDlgEvent(&Init, &TInitHandler::Init);
    Script.Dialog = Search;
    Application->OnIdle = TIdleEvent(&Script, &TIdleScript::Idle);
    Limit = std::make_unique<TModalWaitLimit>("the search window of this test to close");
  }
  void TearDown() override {
    Limit.reset();
    Application->OnIdle = {};
    UnhookWindowsHookEx(Hook);
    TwwIntl defaults(nullptr);
    defaults.CopyToGlobal();
    Owner.reset();
    fs::remove(Path);
  }
  String Current() { return Members->FieldByName("MemberName")->AsString(); }

  HHOOK Hook = nullptr;
  String Path;
  std::unique_ptr<TComponent> Owner;
  TADOConnection* Conn = nullptr;
  TADOQuery* Members = nullptr;
  TDataSource* Source = nullptr;
  TwwIntl* Intl = nullptr;
  TwwLocateDialog* Search = nullptr;
  TInitHandler Init;
  TIdleScript Script;
  std::unique_ptr<TModalWaitLimit> Limit;
};

TEST_F(LocateDialogTest, FindsAMemberByPartOfTheName) {
  String png;
  std::vector<String> fields;
  String caption, cancelCaption, fieldText;
  String typed;
  Script.Steps.push_back([&](TwwLocateDlg* dlg) {
    caption = dlg->Caption();
    cancelCaption = dlg->CancelBtn->Caption();
    fieldText = dlg->FieldNameComboBox->Text();
    for (int i = 0; i < dlg->FieldNameComboBox->Items()->Count(); ++i)
      fields.push_back(dlg->FieldNameComboBox->Items()->Strings(i));
    SimulateText("三丰");
  });
  Script.Steps.push_back([&](TwwLocateDlg* dlg) {
    typed = dlg->SearchValue->Text();
    png = String(QUILLA_TEST_TMP) + "/locate_dialog.png";
    SaveWindowPng(dlg->Handle(), png);
    SimulateKey(VK_RETURN);
  });
  Members->First();
  EXPECT_TRUE(Search->Execute());
  EXPECT_EQ(typed, "三丰");
  EXPECT_EQ(Current(), "张三丰");
  EXPECT_EQ(Init.Calls, 1);
  EXPECT_EQ(caption, "查询会员");
  EXPECT_EQ(cancelCaption, "取消");
  EXPECT_EQ(fieldText, "会员 名称");
  // Visible fields only, sorted by label, "~" shown as a blank.
  EXPECT_EQ(fields, (std::vector<String>{"会员 名称", "会员编号", "手机"}));
  EXPECT_TRUE(BoxTexts.empty());
  EXPECT_TRUE(fs::exists(png));
  // The choices come back with the next dialog.
  EXPECT_EQ(Search->LastSearchValue, "三丰");
  EXPECT_EQ(Search->SearchField, "MemberName");
  EXPECT_EQ(Search->MatchType, mtPartialMatchAny);
}

// Two fields with one title are two entries, each named by its field, and
// the search runs on the field of the entry chosen. Two titles equal but
// for case are two titles: each is an entry as it is, and each searches its
// own field (the typed text is in the other field of no member).
TEST_F(LocateDialogTest, TwoFieldsWithOneTitleAreTwoEntries) {
  struct Case {
    const char* CodeTitle;
    const char* PhoneTitle;
    const char* Field;  // opened on
    const char* Typed;
    const char* Found;
    const char* Opened;  // the entry shown
    std::vector<String> Entries;
  };
  const Case cases[] = {
      {"会员编号", "会员编号", "MobilePhone", "00000004", "O'Brien", "会员编号（MobilePhone）",
       {"会员 名称", "会员编号（MemberCode）", "会员编号（MobilePhone）"}},
      {"No", "NO", "MobilePhone", "00000004", "O'Brien", "NO", {"会员 名称", "NO", "No"}},
      {"No", "NO", "MemberCode", "Y0003", "王五", "No", {"会员 名称", "NO", "No"}},
      {"NO", "No", "MemberCode", "Y0003", "王五", "NO", {"会员 名称", "NO", "No"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.CodeTitle) + " / " + c.PhoneTitle + " on " + c.Field);
    Members->FieldByName("MemberCode")->SetDisplayLabel(c.CodeTitle);
    Members->FieldByName("MobilePhone")->SetDisplayLabel(c.PhoneTitle);
    Search->SearchField = c.Field;
    Search->LastSearchValue = "";
    std::vector<String> fields;
    String opened;
    Script.Steps.clear();
    Script.Next = 0;
    Script.Steps.push_back([&](TwwLocateDlg* dlg) {
      opened = dlg->FieldNameComboBox->Text();
      for (int i = 0; i < dlg->FieldNameComboBox->Items()->Count(); ++i)
        fields.push_back(dlg->FieldNameComboBox->Items()->Strings(i));
      SimulateText(c.Typed);
    });
    Script.Steps.push_back([&](TwwLocateDlg*) {
      SimulateKey(VK_RETURN);
      // Found, the window closes; a search of the wrong field finds
      // nothing: its box is answered and the window left.
      SimulateKey(VK_RETURN);
      SimulateKey(VK_ESCAPE);
    });
    Members->First();
    EXPECT_TRUE(Search->Execute());
    // The keys the window did not need go.
    for (MSG msg; PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);) {
    }
    EXPECT_EQ(Current(), c.Found);
    EXPECT_EQ(opened, c.Opened);
    std::sort(fields.begin(), fields.end());
    std::vector<String> entries = c.Entries;
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(fields, entries);
    EXPECT_TRUE(BoxTexts.empty());
    EXPECT_EQ(Search->SearchField, c.Field);
  }
}

TEST_F(LocateDialogTest, AQuoteInTheTypedTextIsJustText) {
  Search->MatchType = mtPartialMatchStart;
  Script.Steps.push_back([&](TwwLocateDlg*) {
    SimulateText("o'b");
    SimulateKey(VK_RETURN);
  });
  Members->First();
  EXPECT_TRUE(Search->Execute());
  EXPECT_EQ(Current(), "O'Brien");
}

TEST_F(LocateDialogTest, NoMatchShowsTheProgramsTextAndStaysOnTheRecord) {
  Script.Steps.push_back([&](TwwLocateDlg*) {
    SimulateText("不存在的人");
    SimulateKey(VK_RETURN);  // First: nothing found, the box opens
    SimulateKey(VK_RETURN);  // closes the box
    SimulateKey(VK_ESCAPE);  // closes the dialog
  });
  Members->First();
  Members->Next();
  const String before = Current();
  EXPECT_FALSE(Search->Execute());
  EXPECT_EQ(Current(), before);
  ASSERT_EQ(BoxTexts.size(), 1u);
  EXPECT_EQ(BoxTexts[0], "没有匹配的数据");
}

// Without ldoCloseOnMatch the dialog stays open on the record found and its
// bottom-right button reads "关闭"; Next moves on from there.
TEST_F(LocateDialogTest, StaysOpenWithoutCloseOnMatch) {
  Search->Options = TwwLocateDlgOptions{ldoPreserveSearchText};
  Search->MatchType = mtPartialMatchStart;
  Search->SortFields = fsSortByFieldNo;
  String cancelCaption, firstFound, nextFound;
  std::vector<String> fields;
  bool stillOpen = false;
  Script.Steps.push_back([&](TwwLocateDlg* dlg) {
    cancelCaption = dlg->CancelBtn->Caption();
    for (int i = 0; i < dlg->FieldNameComboBox->Items()->Count(); ++i)
      fields.push_back(dlg->FieldNameComboBox->Items()->Strings(i));
    SaveWindowPng(dlg->Handle(), String(QUILLA_TEST_TMP) + "/locate_dialog_close.png");
    SimulateText("张");
    SimulateKey(VK_RETURN);  // First
  });
  Script.Steps.push_back([&](TwwLocateDlg* dlg) {
    stillOpen = dlg->Visible();
    firstFound = Current();
    dlg->FindNextBtnClick(dlg->NextButton);
  });
  Script.Steps.push_back([&](TwwLocateDlg*) {
    nextFound = Current();
    SimulateKey(VK_ESCAPE);
  });
  Members->Last();
  EXPECT_FALSE(Search->Execute());
  EXPECT_EQ(cancelCaption, "关闭");
  EXPECT_TRUE(stillOpen);
  // Field order, not sorted.
  EXPECT_EQ(fields, (std::vector<String>{"会员编号", "会员 名称", "手机"}));
  EXPECT_EQ(firstFound.rfind("张", 0), 0u);
  EXPECT_EQ(nextFound.rfind("张", 0), 0u);
  EXPECT_NE(firstFound, nextFound);
  EXPECT_TRUE(BoxTexts.empty());
}

// A search field the dataset lacks opens with no value and no field; First
// then finds nothing and says so.
TEST_F(LocateDialogTest, UnknownSearchFieldOpensEmpty) {
  Search->SearchField = "Nope";
  Search->FieldSelection = fsAllFields;  // the hidden memo field is listed too
  Search->LastSearchValue = "stale";
  String value = "?";
  int item = 0;
  bool memoListed = false;
  Script.Steps.push_back([&](TwwLocateDlg* dlg) {
    value = dlg->SearchValue->Text();
    item = dlg->FieldNameComboBox->ItemIndex();
    memoListed = dlg->FieldNameComboBox->Items()->IndexOf("Remark") >= 0;
    SimulateText("王");
    SimulateKey(VK_RETURN);
    SimulateKey(VK_RETURN);
    SimulateKey(VK_ESCAPE);
  });
  EXPECT_FALSE(Search->Execute());
  EXPECT_EQ(value, "");
  EXPECT_EQ(item, -1);
  EXPECT_TRUE(memoListed);
  ASSERT_EQ(BoxTexts.size(), 1u);
  EXPECT_EQ(BoxTexts[0], "没有匹配的数据");
  EXPECT_EQ(Search->SearchField, "");
}

// The dataset searched is freed while the window is open, a text typed:
// the window closes as cancelled, searching nothing. The field searched
// last stays as it was.
TEST_F(LocateDialogTest, TheWindowClosesWhenItsDatasetGoes) {
  bool closing = false;
  Script.Steps.push_back([&](TwwLocateDlg*) { SimulateText("三丰"); });
  Script.Steps.push_back([&](TwwLocateDlg* dlg) {
    delete Members;
    Members = nullptr;
    closing = dlg->ModalResult() == mrCancel;
    // A window left open is closed here, so that the test ends either way.
    if (!closing) dlg->SetModalResult(mrCancel);
  });
  EXPECT_FALSE(Search->Execute());
  EXPECT_TRUE(closing);
  EXPECT_TRUE(BoxTexts.empty());
  EXPECT_EQ(Search->SearchField, "MemberName");
  EXPECT_EQ(Search->LastSearchValue, "三丰");
}

// The program's windows switch the messages off before each use.
TEST_F(LocateDialogTest, NoMessageWhenMessagesAreOff) {
  Search->ShowMessages = false;
  Script.Steps.push_back([&](TwwLocateDlg*) {
    SimulateText("不存在的人");
    SimulateKey(VK_RETURN);
    SimulateKey(VK_ESCAPE);
  });
  EXPECT_FALSE(Search->Execute());
  EXPECT_TRUE(BoxTexts.empty());
}

// The member, shift and log windows' way of searching, on rows of every
// field kind: messages off, exact match and case-sensitive as stored, the
// dialog closing on each match. The person types the value, clicks the match
// type and the case box, clicks First, then reopens the dialog and clicks
// Next until a click finds nothing more; every matching row must be reached
// once, in the rows' order, whichever way the rows are sorted.
class LocateEveryMatchTest : public LocateDialogTest {
 protected:
  void SetUp() override {
    LocateDialogTest::SetUp();
    Conn->Execute("CREATE TABLE Shelf (Id LONG, Name TEXT(20), Qty LONG, Sold DATETIME, Price CURRENCY)");
    const char* rows[] = {
        "1, 'Birne', 12, '2024-03-04 23:59:59', 15",   "2, 'äpfel', 5, '2024-03-05 08:00:00', 5",
        "3, 'ωmega', 50, '2024-03-06 00:00:00', 50",   "4, 'ÄPFEL', 5, '2024-03-05 00:00:00', 4.5",
        "5, 'привет', 15, '2024-03-05 12:30:15', 5",   "6, 'Ωmega', 105, '2025-03-05 09:00:00', 0.5",
        "7, 'ｃｏｌａ', 5, '2024-03-05 23:59:59', 25",  "8, 'ПРИВЕТ', 55, '2023-03-05 10:00:00', 5.00",
        "9, 'Ｃｏｌａ', 5, '2024-03-05 17:45:00', 5.05", "10, 'Äpfelsaft', 0, '2024-03-07 08:00:00', 500"};
    for (const char* row : rows) Conn->Execute(String("INSERT INTO Shelf VALUES (") + row + ")");
    // Money shown as the program shows it.
    SavedMoneyFormat = FieldDisplayDefaults().MoneyFormat;
    FieldDisplayDefaults().MoneyFormat = "0.00";
    Search->SearchField = "";
    Search->MatchType = mtExactMatch;
    Search->CaseSensitive = true;
    Search->DefaultButton = dbFindNext;
    Search->ShowMessages = false;
    Search->Options = TwwLocateDlgOptions{ldoCloseOnMatch, ldoPreserveSearchText};
  }
  void TearDown() override {
    FieldDisplayDefaults().MoneyFormat = SavedMoneyFormat;
    LocateDialogTest::TearDown();
  }
  void OpenShelf(bool Descending) {
    Shelf = new TADOQuery(Owner.get());
    Shelf->SetConnection(Conn);
    Shelf->SQL()->SetText(String("select * from Shelf order by Id") + (Descending ? " desc" : ""));
    Shelf->Open();
    auto* source = new TDataSource(Owner.get());
    source->SetDataSet(Shelf);
    Search->SetDataSource(source);
  }
  static void Click(TWinControl* Control) { SimulateClick(Control->Handle(), 6, Control->Height() / 2); }
  // One opening of the dialog: the first step, then Esc when the dialog is
  // still open (nothing found). True when a match closed it.
  bool Open(std::function<void(TwwLocateDlg*)> Step) {
    Script.Steps = {std::move(Step), [](TwwLocateDlg*) { SimulateKey(VK_ESCAPE); }};
    Script.Next = 0;
    return Search->Execute();
  }
  // The Ids reached by First and then Next after Next.
  std::vector<int> Reached(const String& Field, const String& Value, TwwLocateMatchType Match, bool CaseSensitive) {
    std::vector<int> ids;
    Search->SearchField = Field;
    Search->LastSearchValue = "";
    Shelf->Last();
    bool found = Open([&](TwwLocateDlg* dlg) {
      SimulateText(Value);
      Click(Match == mtExactMatch ? dlg->ExactMatchBtn
            : Match == mtPartialMatchStart ? dlg->PartialMatchStartBtn : dlg->PartialMatchAnyBtn);
      if (dlg->CaseSensitiveCheckBox->Checked() != CaseSensitive) Click(dlg->CaseSensitiveCheckBox);
      Click(dlg->FirstButton);
    });
    while (found && ids.size() <= 10) {
      ids.push_back(Shelf->FieldByName("Id")->AsInteger());
      found = Open([&](TwwLocateDlg* dlg) { Click(dlg->NextButton); });
    }
    // Nothing more found: the last row reached stays current.
    if (!ids.empty()) {
      EXPECT_EQ(Shelf->FieldByName("Id")->AsInteger(), ids.back()) << Value;
    }
    return ids;
  }
  TADOQuery* Shelf = nullptr;
  String SavedMoneyFormat;
};

TEST_F(LocateEveryMatchTest, FirstThenNextReachEveryMatchInEitherOrder) {
  const struct {
    const char* Field;
    const char* Value;
    TwwLocateMatchType Match;
    bool CaseSensitive;
    std::vector<int> Ids;  // the matching rows, by Id
  } cases[] = {
      {"Name", "äpfel", mtExactMatch, false, {2, 4}},
      {"Name", "ÄPFEL", mtPartialMatchStart, false, {2, 4, 10}},
      {"Name", "ÄPFEL", mtExactMatch, true, {4}},
      {"Name", "ωmega", mtExactMatch, false, {3, 6}},
      {"Name", "Ωme", mtPartialMatchStart, false, {3, 6}},
      {"Name", "привет", mtExactMatch, false, {5, 8}},
      {"Name", "РИВ", mtPartialMatchAny, false, {5, 8}},
      {"Name", "ＯＬ", mtPartialMatchAny, false, {7, 9}},
      {"Name", "ｃｏｌａ", mtExactMatch, false, {7, 9}},
      // A number typed with a leading zero is the number.
      {"Qty", "05", mtExactMatch, true, {2, 4, 7, 9}},
      // A day finds every time of that day, a day and time that second.
      {"Sold", "2024-03-05", mtExactMatch, true, {2, 4, 5, 7, 9}},
      {"Sold", "2024-03-05 12:30:15", mtExactMatch, true, {5}},
      {"Sold", "2024-03-05", mtPartialMatchStart, true, {2, 4, 5, 7, 9}},
      // Money as the grid shows it.
      {"Price", "5.00", mtExactMatch, true, {2, 5, 8}},
      {"Price", "5.00", mtPartialMatchStart, true, {2, 5, 8}},
  };
  for (bool descending : {false, true}) {
    OpenShelf(descending);
    for (const auto& c : cases) {
      std::vector<int> expected = c.Ids;
      if (descending) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(Reached(c.Field, c.Value, c.Match, c.CaseSensitive), expected)
          << c.Field << " " << c.Value << (descending ? " descending" : " ascending");
    }
  }
  // The windows' messages are off: a search that ends shows nothing.
  EXPECT_TRUE(BoxTexts.empty());
}

// The dialog as the member, system-log and shift windows hold it: their
// grids' titles (sorted in the dialog's list by their readings, not in
// field order), exact and case-sensitive, messages off, closing on a match.
// For every title the person opens the dialog on that field (as the last
// search or the stored SearchField leaves it), types the value of row 2,
// clicks 第一个, then opens the dialog again and clicks 下一处 until nothing
// more is found. Every opening must show the field searched, and the search
// reach rows 2 and 4, the two rows holding that value, in order.
class LocateAsTheWindowsHoldItTest : public LocateEveryMatchTest {
 protected:
  struct Column {
    const char* Name;
    const char* Title;
    const char* Type;
    const char* Values[4];  // rows 1 to 4, as SQL literals; rows 2 and 4 alike
    const char* Typed;      // the value of row 2, as the person types it
  };
  // Makes the window's table, opens it in Id order with the window's titles
  // and searches every title; returns the titles that opened as another.
  void SearchEveryTitle(const String& Table, const std::vector<Column>& Columns) {
    String create = "CREATE TABLE " + Table + " (Id LONG";
    for (const Column& c : Columns) create += String(", ") + c.Name + " " + c.Type;
    Conn->Execute(create + ")");
    for (int row = 0; row < 4; ++row) {
      String values = std::to_string(row + 1);
      for (const Column& c : Columns) values += String(", ") + c.Values[row];
      Conn->Execute("INSERT INTO " + Table + " VALUES (" + values + ")");
    }
    auto* query = new TADOQuery(Owner.get());
    query->SetConnection(Conn);
    query->SQL()->SetText("select * from " + Table + " order by Id");
    query->Open();
    query->FieldByName("Id")->SetVisible(false);
    for (const Column& c : Columns) query->FieldByName(c.Name)->SetDisplayLabel(c.Title);
    auto* source = new TDataSource(Owner.get());
    source->SetDataSet(query);
    Search->SetDataSource(source);
    for (const Column& c : Columns) {
      SCOPED_TRACE(String(Table.c_str()) + " " + c.Title);
      Search->SearchField = c.Name;
      Search->LastSearchValue = "";
      query->Last();
      std::vector<String> shownOnOpening;
      std::vector<int> ids;
      // 第一个 after typing the value, or 下一处.
      const auto openAndClick = [&](bool First) {
        return Open([&](TwwLocateDlg* dlg) {
          shownOnOpening.push_back(dlg->FieldNameComboBox->Text());
          if (First) SimulateText(c.Typed);
          Click(First ? dlg->FirstButton : dlg->NextButton);
        });
      };
      for (bool found = openAndClick(true); found && ids.size() <= 4; found = openAndClick(false))
        ids.push_back(query->FieldByName("Id")->AsInteger());
      EXPECT_EQ(ids, (std::vector<int>{2, 4}));
      EXPECT_EQ(shownOnOpening, std::vector<String>(shownOnOpening.size(), c.Title));
      EXPECT_EQ(Search->SearchField, c.Name);
    }
    EXPECT_TRUE(BoxTexts.empty());
  }
  // The settings the windows give their dialogs.
  void HoldAsTheWindows(const String& SearchField, TwwLocateDlgOptions Options) {
    Search->Caption = "查询系统日志";
    Search->SearchField = SearchField;
    Search->MatchType = mtExactMatch;
    Search->CaseSensitive = true;
    Search->FieldSelection = fsVisibleFields;
    Search->ShowMessages = false;
    Search->Options = Options;
  }
};

TEST_F(LocateAsTheWindowsHoldItTest, MemberWindow) {
  // 会员管理 sets its dialog up in code.
  HoldAsTheWindows("", TwwLocateDlgOptions{ldoCloseOnMatch, ldoPreserveSearchText});
  SearchEveryTitle("MemberView",
                   {{"MemberCode", "会员编号", "TEXT(20)", {"'HY01'", "'HY02'", "'HY03'", "'HY02'"}, "HY02"},
                    {"MemberName", "会员名称", "TEXT(20)", {"'李四'", "'张三'", "'王五'", "'张三'"}, "张三"},
                    {"MobilePhone", "移动电话", "TEXT(20)", {"'13800000001'", "'13900000002'", "'13800000003'", "'13900000002'"}, "13900000002"},
                    {"MemDiscount", "打折", "DOUBLE", {"0.9", "0.88", "1", "0.88"}, "0.88"},
                    {"ConsumeSum", "消费累积", "CURRENCY", {"80", "120.5", "99.9", "120.5"}, "120.5"},
                    {"CurPaySum", "当前积分", "LONG", {"7", "15", "30", "15"}, "15"},
                    {"UserState", "用户状态", "TEXT(10)", {"'挂失'", "'使用'", "'停用'", "'使用'"}, "使用"},
                    {"MemTypeName", "会员等级", "TEXT(10)", {"'银卡'", "'金卡'", "'普通'", "'金卡'"}, "金卡"},
                    {"StoreMoney", "会员可用金额", "CURRENCY", {"0", "50", "12.5", "50"}, "50"},
                    {"MemberSex", "性别", "TEXT(4)", {"'女'", "'男'", "'未知'", "'男'"}, "男"},
                    {"ValidDate", "有效时间", "DATETIME", {"'2026-01-31'", "'2025-12-31'", "'2024-06-30'", "'2025-12-31'"}, "2025-12-31"},
                    {"MemBirthday", "会员生日", "DATETIME", {"'1985-02-03'", "'1990-05-01'", "'2000-11-11'", "'1990-05-01'"}, "1990-05-01"}});
}

TEST_F(LocateAsTheWindowsHoldItTest, SystemLogWindow) {
  // 系统日志's form stores its dialog with SearchField = 'LogIndex'.
  std::unique_ptr<TComponent> read(ReadComponentText("object InfoSearch: TwwLocateDialog\n"
                                                     "  Caption = '查询系统日志'\n"
                                                     "  SearchField = 'LogIndex'\n"
                                                     "  MatchType = mtExactMatch\n"
                                                     "  CaseSensitive = True\n"
                                                     "  FieldSelection = fsVisibleFields\n"
                                                     "  ShowMessages = False\n"
                                                     "end\n"));
  auto* stored = dynamic_cast<TwwLocateDialog*>(read.get());
  ASSERT_NE(stored, nullptr);
  Search->SearchField = stored->SearchField;
  Search->MatchType = stored->MatchType;
  Search->CaseSensitive = stored->CaseSensitive;
  Search->FieldSelection = stored->FieldSelection;
  Search->ShowMessages = stored->ShowMessages;
  Search->Options = stored->Options;
  Search->DefaultButton = stored->DefaultButton;
  SearchEveryTitle("SysLogView",
                   {{"LogIndex", "索引", "LONG", {"14", "15", "16", "15"}, "15"},
                    {"ComputerName", "计算机名称", "TEXT(30)", {"'POS-1'", "'后台'", "'POS-2'", "'后台'"}, "后台"},
                    {"EMPID", "员工编号", "TEXT(10)", {"'0001'", "'0002'", "'0003'", "'0002'"}, "0002"},
                    {"EMPName", "员工名称", "TEXT(20)", {"'李四'", "'Admin'", "'王五'", "'Admin'"}, "Admin"},
                    {"EvenTime", "事件发生时间", "DATETIME", {"'2024-03-05 08:00:00'", "'2024-03-05 12:30:15'", "'2024-03-06 12:30:15'", "'2024-03-05 12:30:15'"}, "2024-03-05 12:30:15"},
                    {"Remarks", "事件描述", "TEXT(100)", {"'退出系统'", "'登录系统'", "'交班'", "'登录系统'"}, "登录系统"}});
}

TEST_F(LocateAsTheWindowsHoldItTest, ShiftWindow) {
  // 交班管理 stores its dialog with SearchField = 'ShiftTime'.
  HoldAsTheWindows("ShiftTime", TwwLocateDlgOptions{ldoCloseOnMatch});
  SearchEveryTitle("ShiftView",
                   {{"ShiftTime", "交班时间", "DATETIME", {"'2024-03-04 22:00:00'", "'2024-03-05 22:00:00'", "'2024-03-06 22:00:00'", "'2024-03-05 22:00:00'"}, "2024-03-05 22:00:00"},
                    {"EMPName_Cur", "交班员工", "TEXT(20)", {"'李四'", "'张三'", "'王五'", "'张三'"}, "张三"},
                    {"EMPName_Next", "接班员工", "TEXT(20)", {"'张三'", "'王五'", "'李四'", "'王五'"}, "王五"},
                    {"BusinessSum", "营业总金额", "CURRENCY", {"1000", "2345.5", "800", "2345.5"}, "2345.5"},
                    {"ShiftSum", "交接金额", "CURRENCY", {"100", "200", "300", "200"}, "200"},
                    {"BusinessSumUp", "上交营业款", "CURRENCY", {"900", "2145.5", "500", "2145.5"}, "2145.5"},
                    {"BusinessSumDown", "下放营业款", "CURRENCY", {"10", "20", "30", "20"}, "20"},
                    {"CheckAccount", "签单金额", "CURRENCY", {"1", "2", "3", "2"}, "2"},
                    {"OnCredit", "挂账金额", "CURRENCY", {"4", "5", "6", "5"}, "5"},
                    {"StoreMoney", "会员充值", "CURRENCY", {"7", "8", "9", "8"}, "8"},
                    {"Refundment", "会员退款", "CURRENCY", {"11", "12", "13", "12"}, "12"},
                    {"MemberCardInCome", "会员卡消费", "CURRENCY", {"14", "15.5", "16", "15.5"}, "15.5"},
                    {"BookMoney", "押金收入", "CURRENCY", {"17", "18", "19", "18"}, "18"}});
}

// The component as the system-log window stores it.
TEST(LocateDialogStreamTest, StoredSettingsReadBack) {
  InitApplication();
  const String form =
      "object InfoSearch: TwwLocateDialog\n"
      "  Caption = '查询系统日志'\n"
      "  SearchField = 'LogIndex'\n"
      "  MatchType = mtExactMatch\n"
      "  CaseSensitive = True\n"
      "  SortFields = fsSortByFieldName\n"
      "  DefaultButton = dbFindFirst\n"
      "  FieldSelection = fsVisibleFields\n"
      "  ShowMessages = True\n"
      "  UseLocateMethod = True\n"
      "  Options = [ldoCloseOnMatch, ldoPreserveSearchText]\n"
      "end\n";
  std::unique_ptr<TComponent> read(ReadComponentText(form));
  auto* search = dynamic_cast<TwwLocateDialog*>(read.get());
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->Caption, "查询系统日志");
  EXPECT_EQ(search->SearchField, "LogIndex");
  EXPECT_EQ(search->MatchType, mtExactMatch);
  EXPECT_TRUE(search->CaseSensitive);
  EXPECT_EQ(search->DefaultButton, dbFindFirst);
  EXPECT_EQ(search->FieldSelection, fsVisibleFields);
  EXPECT_TRUE(search->UseLocateMethod);
  EXPECT_EQ(search->Options, (TwwLocateDlgOptions{ldoCloseOnMatch, ldoPreserveSearchText}));
  TwwLocateDialog defaults(nullptr);
  EXPECT_EQ(defaults.Caption, "Locate Field Value");
  EXPECT_EQ(defaults.MatchType, mtPartialMatchStart);
  EXPECT_EQ(defaults.Options, TwwLocateDlgOptions{ldoCloseOnMatch});
}

TEST_F(LocateDialogTest, AClosedDatasetIsReportedAndNotSearched) {
  Members->Close();
  SimulateKey(VK_RETURN);  // answers the error box
  EXPECT_FALSE(Search->Execute());
  ASSERT_EQ(BoxTexts.size(), 1u);
  EXPECT_EQ(BoxTexts[0], "数据源没有指向已打开的数据集");
  EXPECT_EQ(Search->Form(), nullptr);
}

}  // namespace
