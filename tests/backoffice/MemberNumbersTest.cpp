// The numbers typed into the member windows, by keys: a member's discount
// the column cannot hold or that is no discount is refused with a message
// before anything is posted (the dialog stays open, no row is stored); a
// member level's discount starts at 1.00 and is refused at 0 or above 1;
// the top-up and refund amount field takes the focus with its whole text
// selected, so that a typed amount replaces it; every number of the member
// windows keeps its range and a discount its two decimals, and a paste into
// any of them goes through the filter of typing.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "IdleScript.h"
#include "MemberTestSupport.h"
#include "UMemberCZZYForm.h"
#include "UMemberEditZYForm.h"
#include "UMemberMainForm.h"
#include "UMemberTypeForm.h"
#include "UTypedNumber.h"
#include "skin/SUIEdit.h"
#include "vcl/Clipbrd.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace {

const char kCard[] = "A1B2C3D4";
const char kNotANumber[] = "请输入正确的数字！";
const char kOutOfRange[] = "输入的数字超出允许范围！";

template <class T>
T* Active() {
  return dynamic_cast<T*>(Screen->ActiveForm());
}

}  // namespace

class MemberNumbersTest : public MemberTest {
 protected:
  void TearDown() override {
    if (Members) Members->Close();
    delete Members;
    Members = nullptr;
    Card.reset();
    Pump();
    MemberTest::TearDown();
  }
  void OpenMembers() {
    Members = new TMemberMainForm(nullptr);
    Members->SetUIf(MakeUIf());
    Members->Show();
    Pump();
    Boxes().clear();
  }
  // Runs `Steps` inside the dialog that `Action` opens, one per idle pass;
  // a window that a key left over opens is closed again.
  void InDialog(TAction* Action, std::vector<std::function<void()>> Steps) {
    script.Set(std::move(Steps));
    script.Attach();
    Action->Execute();
    Pump();
    script.Detach();
  }
  // Focuses the control and types the text (the keys wait in the queue).
  static void TypeInto(TWinControl* Control, const String& Text) {
    Control->SetFocus();
    ClearFocusedEdit();
    Type(Text);
  }
  // Focuses the control and replaces its text, typed or with Ctrl+V.
  static void EnterInto(TWinControl* Control, const String& Text, bool Pasted) {
    if (!Pasted) return TypeInto(Control, Text);
    Clipboard()->SetAsText(Text);
    Control->SetFocus();
    ClearFocusedEdit();
    Press('V', SIM_CONTROL);
  }
  void OpenCard(bool Refund) {
    Card = std::make_unique<TMemberCZZYForm>(nullptr);
    Card->SetUIf(MakeUIf());
    Card->SetExchangeType(Refund ? "退款" : "充值");
    Card->SetMode(Refund ? "TK" : "CZ");
    Card->Show();
    Pump();
    Boxes().clear();
  }

  TMemberMainForm* Members = nullptr;
  std::unique_ptr<TMemberCZZYForm> Card;
  TIdleScript script;
};

// 会员管理 → 增加 → F3 → a name → 打折比率 → F5: each refused discount shows
// its message and leaves the dialog open with nothing stored; closing the
// dialog then stores nothing either, and the members list is not left
// holding the half-typed member.
TEST_F(MemberNumbersTest, MemberDiscountTheColumnCannotHoldIsRefused) {
  PutCard("0C0FFEE0");
  OpenMembers();
  const int members = Count("MemberInfo");
  struct Case {
    const char* Typed;
    bool Open = false;
    int Rows = -1;
  };
  Case cases[] = {{"1e309"}, {"99999999999"}, {"-1"}, {"0"}, {"1.01"}};
  std::vector<std::function<void()>> steps = {
      [] { Press(VK_F3); },
      [] { TypeInto(Active<TMemberEditZYForm>()->etMemberName, "韩梅梅"); },
  };
  for (Case& c : cases) {
    steps.push_back([&c] { TypeInto(Active<TMemberEditZYForm>()->etMemDiscount, c.Typed); });
    steps.push_back([] {
      Press(VK_F5);
      Press(VK_RETURN);  // answers the refusal
    });
    steps.push_back([&c, &cases, this] {
      c.Open = Active<TMemberEditZYForm>() != nullptr;
      c.Rows = Count("MemberInfo");
      if (&c == &cases[0]) SaveWindowPng(Active<TMemberEditZYForm>(), "member_dialog_discount_refused");
    });
  }
  steps.push_back([] { Press(VK_F4); });
  InDialog(Members->atAddMemberInfo, steps);
  std::vector<String> refusals;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    EXPECT_TRUE(c.Open);
    EXPECT_EQ(c.Rows, members);
    refusals.push_back(String("提示|") + DiscountRefusalText);
  }
  EXPECT_EQ(BoxTexts(), refusals);
  EXPECT_EQ(Count("MemberInfo"), members);
  EXPECT_EQ(Count("MemberInfo", "MemberCode = '0C0FFEE0'"), 0);
  EXPECT_EQ(Db->asMemberInfo->State(), dsBrowse);

  // A discount it can hold is stored as typed.
  Boxes().clear();
  InDialog(Members->atAddMemberInfo,
           {[] { Press(VK_F3); }, [] { TypeInto(Active<TMemberEditZYForm>()->etMemberName, "韩梅梅"); },
            [] { TypeInto(Active<TMemberEditZYForm>()->etMemDiscount, "0.85"); }, [] { Press(VK_F5); }});
  EXPECT_EQ(BoxTexts(), std::vector<String>{});
  EXPECT_EQ(Scalar("select MemDiscount from MemberInfo where MemberCode = '0C0FFEE0'").AsCurrency(), StrToCurr("0.85"));
  EXPECT_EQ(Scalar("select UserState from MemberInfo where MemberCode = '0C0FFEE0'").AsString(), "使用");
}

// A new level starts at 1.00 (no discount); 0 and more than 1 are refused.
TEST_F(MemberNumbersTest, LevelDiscountStartsAtOneAndStaysAFactor) {
  OpenMembers();
  Members->suiPCSysSet->SetActivePageIndex(3);
  String start;
  std::vector<std::function<void()>> steps = {
      [&] {
        start = Active<TMemberTypeForm>()->neMemDiscount->Text();
        SaveWindowPng(Active<TMemberTypeForm>(), "member_level_dialog_new");
        TypeInto(Active<TMemberTypeForm>()->etMemTypeID, "107");
      },
      [] { TypeInto(Active<TMemberTypeForm>()->etMemTypeName, "钻石卡"); },
  };
  for (const char* typed : {"0", "0.00", "1.5", "12"}) {
    steps.push_back([typed] { TypeInto(Active<TMemberTypeForm>()->neMemDiscount, typed); });
    steps.push_back([] {
      Press(VK_F5);
      Press(VK_RETURN);
    });
  }
  steps.push_back([] { TypeInto(Active<TMemberTypeForm>()->neMemDiscount, "1"); });
  steps.push_back([] { Press(VK_F5); });
  InDialog(Members->atAddType, steps);
  EXPECT_EQ(start, "1.00");
  EXPECT_EQ(BoxTexts(), std::vector<String>(4, String("提示|") + DiscountRefusalText));
  EXPECT_EQ(Scalar("select MemDiscount from MemInfoType where MemTypeID = '107'").AsCurrency(), Currency(1));

  // Left at its start, a level keeps its members paying in full.
  InDialog(Members->atAddType, {[] { TypeInto(Active<TMemberTypeForm>()->etMemTypeID, "108"); },
                                [] { TypeInto(Active<TMemberTypeForm>()->etMemTypeName, "普卡"); },
                                [] { Press(VK_F5); }});
  EXPECT_EQ(Scalar("select MemDiscount from MemInfoType where MemTypeID = '108'").AsCurrency(), Currency(1));
}

// After 读卡(F3), a click or Tab, the amount field holds its whole text
// selected: typing 50 books 50.00, not 0.50.
TEST_F(MemberNumbersTest, TypedAmountReplacesTheAmountField) {
  AddMember(kCard, "王五", "35.5");
  PutCard(kCard);
  enum How { ByRead, ByClick, ByTab };
  struct Case {
    bool Refund;
    How Way;
    const char* Typed;
    const char* Balance;
    const char* Box;
  } cases[] = {
      {false, ByRead, "50", "85.5", "当前会员编号成功充值(人民币):50.00"},
      {true, ByRead, "20", "65.5", "当前会员编号成功退款(人民币):20.00"},
      {false, ByClick, "100", "165.5", "当前会员编号成功充值(人民币):100.00"},
      {false, ByTab, "7", "172.5", "当前会员编号成功充值(人民币):7.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    OpenCard(c.Refund);
    Press(VK_F3);
    Pump();
    TsuiNumberEdit* amount = Card->suiStoreMoney;
    if (c.Way != ByRead) {
      Card->cbPrintOrder->SetFocus();
      Pump();
    }
    if (c.Way == ByClick) SimulateClick(amount->Handle(), amount->Width() / 2, amount->Height() / 2);
    for (int i = 0; c.Way == ByTab && i < 12 && !amount->Focused(); ++i) {
      Press(VK_TAB);
      Pump();
    }
    Pump();
    ASSERT_TRUE(amount->Focused());
    Type(c.Typed);
    Press(VK_F5);
    Press(VK_RETURN);
    Pump();
    EXPECT_EQ(StoreMoney(kCard), StrToCurr(c.Balance));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().front().Text, String(kCard) + c.Box);
    EXPECT_EQ(Count("MemberRec", "MemberCode = " + SqlQuoted(kCard) + " and ExchangeMoney = " +
                                     (c.Refund ? "-" : "") + c.Typed),
              1);
    Card.reset();
    Pump();
  }
}

// 会员设置: a number its column cannot hold, typed or pasted and left with
// Tab, or a member discount that is no factor, is refused by 保存设置 with a
// message: nothing saved, the typed text back in its field. Put right, the
// same click saves.
TEST_F(MemberNumbersTest, MemberSettingsRefuseWhatTheirColumnsCannotHold) {
  OpenMembers();
  Members->suiPCSysSet->SetActivePageIndex(3);
  Members->suiPCSysSetChange(Members->suiPCSysSet);
  auto* save = dynamic_cast<TWinControl*>(Members->FindComponent("btSaveSysConf"));
  ASSERT_NE(save, nullptr);
  auto clickSave = [&] {
    Boxes().clear();
    SimulateClick(save->Handle(), save->Width() / 2, save->Height() / 2);
    Press(VK_RETURN);  // answers the message the save shows
    Pump();
  };
  auto stored = [this] {
    String out;
    for (const char* column : {"PromptDay", "PaySumCoef", "MemberDiscount"})
      out += Scalar(String("select ") + column + " from SysConfigure").AsString() + "/";
    return out;
  };
  struct Case {
    TDBEdit* Edit;
    const char* Typed;
    bool Pasted;
    const char* Box;
  } cases[] = {
      {Members->etPromptDay, "99999", false, kOutOfRange},
      {Members->etPromptDay, "40000", false, kOutOfRange},
      {Members->etPaySumCoef, "99999999999", false, kOutOfRange},
      {Members->etPaySumCoef, "-", true, kNotANumber},
      {Members->etMemberDiscount, "1e309", false, kNotANumber},
      {Members->etMemberDiscount, "-0", false, DiscountRefusalText},
      {Members->etMemberDiscount, "0", false, DiscountRefusalText},
      {Members->etMemberDiscount, "1.5", false, DiscountRefusalText},
  };
  const String before = stored();
  const int promptDay = Db->SysConfigure.PromptDay;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    EnterInto(c.Edit, c.Typed, c.Pasted);
    Press(VK_TAB);
    Pump();
    clickSave();
    EXPECT_EQ(BoxTexts(), std::vector<String>{String("提示|") + c.Box});
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(c.Edit->Text(), c.Typed);
    EXPECT_TRUE(c.Edit->Focused());
    if (&c == &cases[0]) SaveWindowPng(Members, "member_settings_refused");
    TypeInto(c.Edit, c.Edit == Members->etMemberDiscount ? "1" : "3");
    Pump();
  }
  EXPECT_EQ(Db->SysConfigure.PromptDay, promptDay);
  TypeInto(Members->etPromptDay, "15");
  Pump();
  TypeInto(Members->etPaySumCoef, "4");
  Pump();
  TypeInto(Members->etMemberDiscount, "0.95");
  Press(VK_TAB);
  Pump();
  clickSave();
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|设置保存完成！"});
  EXPECT_EQ(stored(), "15/4/0.95/");
  EXPECT_EQ(Db->SysConfigure.PromptDay, 15);
}

// The member dialog's 当前积分, typed or pasted, left with Tab or still being
// typed: F5 refuses what the column cannot hold, and points below 0 (as the
// level's initial points are refused), instead of storing them, or 0, or
// the old points without a word; the points typed right are stored.
TEST_F(MemberNumbersTest, MemberPointsTheColumnCannotHoldAreRefused) {
  AddMember(kCard, "王五", "0");
  Exec("update MemberInfo set CurPaySum = 35, BookInDate = '2020-01-01' where MemberCode = " + SqlQuoted(kCard));
  OpenMembers();
  ASSERT_TRUE(Db->asMemberInfo->Locate("MemberCode", Variant(String(kCard)), TLocateOptions{}));
  struct Case {
    const char* Typed;
    bool Pasted;
    bool Tab;  // left with Tab before F5
    const char* Box;
    bool Open = false;
    String Shown = String();
  };
  Case cases[] = {{"-", true, true, kNotANumber},       {"99999999999", false, true, kOutOfRange},
                  {"-", false, true, kNotANumber},      {"-5", false, true, kOutOfRange},
                  {"-5", true, true, kOutOfRange},      {"-5", false, false, kOutOfRange},
                  {"-1", true, false, kOutOfRange},     {"99999999999", true, false, kOutOfRange}};
  std::vector<std::function<void()>> steps;
  for (Case& c : cases) {
    steps.push_back([&c] {
      EnterInto(Active<TMemberEditZYForm>()->etCurPaySum, c.Typed, c.Pasted);
      WatchedWindow() = Active<TMemberEditZYForm>()->etCurPaySum->Handle();
      if (c.Tab) Press(VK_TAB);
    });
    steps.push_back([] {
      Press(VK_F5);
      Press(VK_RETURN);  // answers the refusal
    });
    steps.push_back([&c] {
      auto* dialog = Active<TMemberEditZYForm>();
      c.Open = dialog != nullptr;
      if (dialog) c.Shown = dialog->etCurPaySum->Text();
    });
  }
  steps.push_back([] { Press(VK_F4); });
  InDialog(Members->atEditMemberInfo, steps);
  std::vector<String> refusals;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Typed) + (c.Pasted ? " pasted" : " typed") + (c.Tab ? ", Tab" : ""));
    EXPECT_TRUE(c.Open);
    EXPECT_EQ(c.Shown, c.Typed);
    refusals.push_back(String("提示|") + c.Box);
  }
  EXPECT_EQ(BoxTexts(), refusals);
  // Each refusal is shown over the text it refuses, not over the old points.
  std::vector<String> shownUnder, typed;
  for (const TShownBox& b : Boxes()) shownUnder.push_back(b.Watched);
  for (const Case& c : cases) typed.push_back(c.Typed);
  EXPECT_EQ(shownUnder, typed);
  EXPECT_EQ(Scalar("select CurPaySum from MemberInfo where MemberCode = " + SqlQuoted(kCard)).AsInteger(), 35);

  // Points typed right are stored without a word: 0, the least, included,
  // left with Tab or not.
  struct Right {
    const char* Typed;
    bool Tab;
    int Stored;
  };
  for (const Right& r : {Right{"120", true, 120}, Right{"0", false, 0}, Right{"7", false, 7}, Right{"0", true, 0}}) {
    SCOPED_TRACE(std::string(r.Typed) + (r.Tab ? ", Tab" : ""));
    Boxes().clear();
    ASSERT_TRUE(Db->asMemberInfo->Locate("MemberCode", Variant(String(kCard)), TLocateOptions{}));
    InDialog(Members->atEditMemberInfo, {[&r] {
                                           TypeInto(Active<TMemberEditZYForm>()->etCurPaySum, r.Typed);
                                           if (r.Tab) Press(VK_TAB);
                                         },
                                         [] { Press(VK_F5); }});
    EXPECT_EQ(BoxTexts(), std::vector<String>{});
    EXPECT_EQ(Scalar("select CurPaySum from MemberInfo where MemberCode = " + SqlQuoted(kCard)).AsInteger(),
              r.Stored);
  }

  // A new member with points below 0 is refused too, and not stored.
  Boxes().clear();
  PutCard("0C0FFEE1");
  const int members = Count("MemberInfo");
  bool open = false;
  InDialog(Members->atAddMemberInfo, {[] { Press(VK_F3); },
                                      [] { TypeInto(Active<TMemberEditZYForm>()->etMemberName, "韩梅梅"); },
                                      [] { TypeInto(Active<TMemberEditZYForm>()->etCurPaySum, "-5"); },
                                      [] {
                                        Press(VK_F5);
                                        Press(VK_RETURN);  // answers the refusal
                                      },
                                      [&open] { open = Active<TMemberEditZYForm>() != nullptr; },
                                      [] { Press(VK_F4); }});
  EXPECT_TRUE(open);
  EXPECT_EQ(BoxTexts(), std::vector<String>{String("提示|") + kOutOfRange});
  EXPECT_EQ(Count("MemberInfo"), members);
}

// The level dialog's 初始积分 (a spin edit reading what is no number as its
// least value): F5 refuses a pasted or typed number outside 0 .. 1000000
// instead of storing 0; nothing is stored until it is right.
TEST_F(MemberNumbersTest, LevelInitialPointsOutOfRangeAreRefused) {
  OpenMembers();
  Members->suiPCSysSet->SetActivePageIndex(3);
  struct Case {
    const char* Typed;
    bool Pasted;
    const char* Box;
  } cases[] = {{"99999999999", false, kOutOfRange},
               {"-", true, kNotANumber},
               {"-5", false, kOutOfRange},
               {"1000001", false, kOutOfRange}};
  std::vector<std::function<void()>> steps = {
      [] { TypeInto(Active<TMemberTypeForm>()->etMemTypeID, "109"); },
      [] { TypeInto(Active<TMemberTypeForm>()->etMemTypeName, "铂金卡"); },
  };
  std::vector<int> rows;
  for (const Case& c : cases) {
    steps.push_back([&c] { EnterInto(Active<TMemberTypeForm>()->spInitCurPaySum, c.Typed, c.Pasted); });
    steps.push_back([] {
      Press(VK_F5);
      Press(VK_RETURN);  // answers the refusal
    });
    steps.push_back([&rows, this] { rows.push_back(Count("MemInfoType", "MemTypeID = '109'")); });
  }
  steps.push_back([] { TypeInto(Active<TMemberTypeForm>()->spInitCurPaySum, "300"); });
  steps.push_back([] { Press(VK_F5); });
  InDialog(Members->atAddType, steps);
  std::vector<String> refusals;
  for (const Case& c : cases) refusals.push_back(String("提示|") + c.Box);
  EXPECT_EQ(BoxTexts(), refusals);
  EXPECT_EQ(rows, std::vector<int>(std::size(cases), 0));
  EXPECT_EQ(Scalar("select InitCurPaySum from MemInfoType where MemTypeID = '109'").AsInteger(), 300);
}

// Initial points out of range left by Tab, then mended in the field and
// saved with F5 there: what is typed now is stored, the points typed before
// are forgotten and refuse nothing.
TEST_F(MemberNumbersTest, LevelPointsMendedAfterTabAreStoredAsTyped) {
  OpenMembers();
  ASSERT_TRUE(Db->asMemInfoType->Locate("MemTypeID", Variant(String("101")), TLocateOptions{}));
  TAnswerWhenShown refused(kOutOfRange, VK_RETURN);
  bool open = false;  // still open after F5
  InDialog(Members->atEditType, {[] { TypeInto(Active<TMemberTypeForm>()->spInitCurPaySum, "-5"); },
                                 [] { Press(VK_TAB); },
                                 [] { TypeInto(Active<TMemberTypeForm>()->spInitCurPaySum, "10"); },
                                 [] { Press(VK_F5); },
                                 [&] {
                                   open = Active<TMemberTypeForm>() != nullptr;
                                   if (open) Press(VK_F4);
                                 }});
  EXPECT_FALSE(open);
  EXPECT_EQ(refused.Answered(), 0);
  EXPECT_EQ(BoxTexts(), std::vector<String>{});
  EXPECT_EQ(Scalar("select InitCurPaySum from MemInfoType where MemTypeID = '101'").AsInteger(), 10);
}

// A level's discount stored before the level dialog checked it comes to a
// new member with the level. One that is no factor is refused by the save
// with its message, the dialog stays open and no member is stored; a factor
// with more decimals than two (shown with them) is the member's as stored.
TEST_F(MemberNumbersTest, ALevelDiscountStoredUncheckedIsRefusedForANewMember) {
  PutCard("0C0FFEE0");
  OpenMembers();
  const int members = Count("MemberInfo");
  const struct {
    const char* Stored;
    const char* Refusal;  // none: stored
  } cases[] = {{"0", DiscountRefusalText}, {"0.885", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    Exec(String("update MemInfoType set MemDiscount = ") + c.Stored + " where MemTypeID = '106'");
    Boxes().clear();
    bool open = false;
    String level;
    InDialog(Members->atAddMemberInfo,
             {[] { Press(VK_F3); },
              [] { TypeInto(Active<TMemberEditZYForm>()->etMemberName, "韩梅梅"); },
              [] {
                Active<TMemberEditZYForm>()->frMemTypeList->cbMemType->SetFocus();
                Press(VK_END);  // the last level, 老主顾 (106)
              },
              [] {
                Press(VK_F5);
                Press(VK_RETURN);  // answers the refusal
              },
              [&] {
                auto* dialog = Active<TMemberEditZYForm>();
                open = dialog != nullptr;
                if (dialog) level = dialog->frMemTypeList->cbMemType->Text();
                Press(VK_F4);
              }});
    if (c.Refusal) {
      EXPECT_EQ(level, "老主顾");
      EXPECT_TRUE(open);
      EXPECT_EQ(BoxTexts(), std::vector<String>{String("提示|") + c.Refusal});
      EXPECT_EQ(Count("MemberInfo"), members);
    } else {
      EXPECT_FALSE(open);
      EXPECT_EQ(BoxTexts(), std::vector<String>{});
      EXPECT_EQ(Scalar("select MemTypeName from MemberInfo where MemberName = '韩梅梅'").AsString(), "老主顾");
      EXPECT_EQ(Scalar("select MemDiscount from MemberInfo where MemberName = '韩梅梅'").AsCurrency(),
                StrToCurr(c.Stored));
    }
  }
}

// The numbers of the member and level dialogs, typed or pasted, and the
// dialog left each way a person leaves it: F5 in the field, Tab then F5, a
// click on 确定, Enter through to 确定. Points are a count, 0 or more, up to
// what their column holds (the level's initial points up to what its spin
// edit allows); a discount is a factor of at most the two decimals the lists
// show it with (the level's number edit takes no sign). A value outside is
// refused with a message over the typed text in the focused field, the
// dialog open and nothing stored, however the field was left; one inside is
// stored as typed.
TEST_F(MemberNumbersTest, DialogNumbersAreStoredAsTypedOrRefused) {
  AddMember(kCard, "王五", "0");
  Exec("update MemberInfo set BookInDate = '2020-01-01' where MemberCode = " + SqlQuoted(kCard));
  OpenMembers();
  struct Case {
    bool Level;  // the level dialog on level 101, else the member dialog on kCard
    const char* Edit;
    const char* Typed;
    const char* Box;  // nullptr: stored as typed
    bool Pasted = false;
  } cases[] = {
      {false, "etCurPaySum", "-1", kOutOfRange},
      {false, "etCurPaySum", "2147483647", nullptr},
      {false, "etCurPaySum", "0", nullptr},
      {false, "etCurPaySum", "2147483648", kOutOfRange},
      {false, "etMemDiscount", "0.01", nullptr},
      {false, "etMemDiscount", "-1", DiscountRefusalText},
      {false, "etMemDiscount", "0", DiscountRefusalText},
      {false, "etMemDiscount", "1", nullptr},
      {false, "etMemDiscount", "1.01", DiscountRefusalText},
      {false, "etMemDiscount", "0.005", DiscountDecimalsText},
      {false, "etMemDiscount", "0.885", DiscountDecimalsText, true},
      {true, "spInitCurPaySum", "-1", kOutOfRange},
      {true, "spInitCurPaySum", "-5", kOutOfRange, true},
      {true, "spInitCurPaySum", "0", nullptr},
      {true, "spInitCurPaySum", "1000000", nullptr},
      {true, "spInitCurPaySum", "1000001", kOutOfRange},
      {true, "spInitCurPaySum", "99999999", kOutOfRange},
      {true, "neMemDiscount", "0.01", nullptr},
      {true, "neMemDiscount", "0", DiscountRefusalText},
      {true, "neMemDiscount", "1", nullptr},
      {true, "neMemDiscount", "1.01", DiscountRefusalText},
      {true, "neMemDiscount", "0.005", DiscountDecimalsText},
      {true, "neMemDiscount", "0.885", DiscountDecimalsText, true},
  };
  const std::map<String, String> columns = {
      {"etCurPaySum", "CurPaySum from MemberInfo where MemberCode = " + SqlQuoted(kCard)},
      {"etMemDiscount", "MemDiscount from MemberInfo where MemberCode = " + SqlQuoted(kCard)},
      {"spInitCurPaySum", "InitCurPaySum from MemInfoType where MemTypeID = '101'"},
      {"neMemDiscount", "MemDiscount from MemInfoType where MemTypeID = '101'"}};
  const char* const ways[] = {"F5 in the field", "Tab then F5", "a click on 确定", "Enter through to 确定"};
  for (int way = 0; way < 4; ++way) {
    for (const Case& c : cases) {
      SCOPED_TRACE(String(c.Edit) + " " + c.Typed + (c.Pasted ? " pasted, " : " typed, ") + ways[way]);
      const String stored = "select " + columns.at(c.Edit);
      const Currency before = Scalar(stored).AsCurrency();
      TDataSet* list = c.Level ? Db->asMemInfoType : Db->asMemberInfo;
      ASSERT_TRUE(list->Locate(c.Level ? "MemTypeID" : "MemberCode", Variant(String(c.Level ? "101" : kCard)),
                               TLocateOptions{}));
      Boxes().clear();
      bool open = false, focused = false;
      String shown;
      InDialog(c.Level ? Members->atEditType : Members->atEditMemberInfo,
               {[&c] {
                  auto* edit = dynamic_cast<TWinControl*>(Screen->ActiveForm()->FindComponent(c.Edit));
                  if (!edit) return ADD_FAILURE() << "the dialog is not open";
                  EnterInto(edit, c.Typed, c.Pasted);
                },
                [&c, way] {
                  auto* ok = dynamic_cast<TWinControl*>(Screen->ActiveForm()->FindComponent("btOK"));
                  if (!ok) return ADD_FAILURE() << "no 确定";
                  if (way == 0) {
                    Press(VK_F5);
                  } else if (way == 1) {
                    Press(VK_TAB);
                    Press(VK_F5);
                  } else if (way == 2) {
                    SimulateClick(ok->Handle(), ok->Width() / 2, ok->Height() / 2);
                  } else {
                    for (int i = 0; i < 30 && !ok->Focused(); ++i) {
                      Press(VK_RETURN);
                      Application->ProcessMessages();
                    }
                    if (!ok->Focused()) return ADD_FAILURE() << "Enter does not reach 确定";
                    Press(VK_RETURN);
                  }
                  if (c.Box) Press(VK_RETURN);  // answers the refusal
                },
                [&] {
                  open = Active<TMemberEditZYForm>() || Active<TMemberTypeForm>();
                  if (!open) return;
                  auto* edit = dynamic_cast<TCustomEdit*>(Screen->ActiveForm()->FindComponent(c.Edit));
                  if (!edit) return;
                  shown = edit->Text();
                  focused = edit->Focused();
                  Press(VK_F4);
                }});
      EXPECT_EQ(open, c.Box != nullptr);
      if (c.Box) {
        EXPECT_EQ(BoxTexts(), std::vector<String>{String("提示|") + c.Box});
        // Left, the level's number edit shows a whole number with its
        // decimals: the same number.
        if (shown != c.Typed) {
          EXPECT_EQ(StrToFloatDef(shown, -1), StrToFloatDef(c.Typed, -2)) << shown;
        }
        EXPECT_TRUE(focused);
        EXPECT_EQ(Scalar(stored).AsCurrency(), before);
      } else {
        EXPECT_EQ(BoxTexts(), std::vector<String>{});
        EXPECT_EQ(Scalar(stored).AsCurrency(), StrToCurr(c.Typed));
      }
    }
  }
}

// 会员设置, typed or pasted, left with Tab and saved with 保存设置: 生日提前提示天数
// is a count of days, 0 to 364 (a year would come round to today); 每消费..元积一分
// is 1 or more; the member discount is a factor of at most two decimals. A
// value outside is refused with a message over the typed text in the
// focused field and nothing is saved; one inside is saved as typed.
TEST_F(MemberNumbersTest, MemberSettingsAreSavedAsTypedOrRefused) {
  OpenMembers();
  auto toPage = [this] {
    Members->suiPCSysSet->SetActivePageIndex(3);
    Members->suiPCSysSetChange(Members->suiPCSysSet);
    Pump();
  };
  toPage();
  auto* save = dynamic_cast<TWinControl*>(Members->FindComponent("btSaveSysConf"));
  ASSERT_NE(save, nullptr);
  const char* const belowOne = "每消费多少元积一分不能小于1！";
  struct Case {
    TDBEdit* Edit;
    const char* Column;
    const char* Typed;
    const char* Box;  // nullptr: saved as typed
    bool Pasted = false;
  } cases[] = {
      {Members->etPromptDay, "PromptDay", "-1", kOutOfRange},
      {Members->etPromptDay, "PromptDay", "-5", kOutOfRange, true},
      {Members->etPromptDay, "PromptDay", "0", nullptr},
      {Members->etPromptDay, "PromptDay", "364", nullptr},
      {Members->etPromptDay, "PromptDay", "365", kOutOfRange},
      {Members->etPromptDay, "PromptDay", "32767", kOutOfRange},
      {Members->etPromptDay, "PromptDay", "32768", kOutOfRange},
      {Members->etPaySumCoef, "PaySumCoef", "-1", belowOne},
      {Members->etPaySumCoef, "PaySumCoef", "0", belowOne},
      {Members->etPaySumCoef, "PaySumCoef", "2147483647", nullptr},
      {Members->etPaySumCoef, "PaySumCoef", "2147483648", kOutOfRange},
      {Members->etMemberDiscount, "MemberDiscount", "0.01", nullptr},
      {Members->etMemberDiscount, "MemberDiscount", "-1", DiscountRefusalText},
      {Members->etMemberDiscount, "MemberDiscount", "0", DiscountRefusalText},
      {Members->etMemberDiscount, "MemberDiscount", "1", nullptr},
      {Members->etMemberDiscount, "MemberDiscount", "1.01", DiscountRefusalText},
      {Members->etMemberDiscount, "MemberDiscount", "0.005", DiscountDecimalsText},
      {Members->etMemberDiscount, "MemberDiscount", "0.885", DiscountDecimalsText, true},
      // More decimals than the money column keeps: still told as decimals.
      {Members->etMemberDiscount, "MemberDiscount", "0.88888", DiscountDecimalsText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.Column) + " " + c.Typed + (c.Pasted ? " pasted" : " typed"));
    const String stored = String("select ") + c.Column + " from SysConfigure";
    const Currency before = Scalar(stored).AsCurrency();
    EnterInto(c.Edit, c.Typed, c.Pasted);
    Press(VK_TAB);
    Pump();
    Boxes().clear();
    SimulateClick(save->Handle(), save->Width() / 2, save->Height() / 2);
    Press(VK_RETURN);  // answers the message the save shows
    Pump();
    EXPECT_EQ(BoxTexts(), std::vector<String>{String("提示|") + (c.Box ? c.Box : "设置保存完成！")});
    if (c.Box) {
      EXPECT_EQ(Scalar(stored).AsCurrency(), before);
      EXPECT_EQ(c.Edit->Text(), c.Typed);
      EXPECT_TRUE(c.Edit->Focused());
      toPage();  // drops what was refused
    } else {
      EXPECT_EQ(Scalar(stored).AsCurrency(), StrToCurr(c.Typed));
    }
  }
  EXPECT_EQ(Db->SysConfigure.PromptDay, 364);
  EXPECT_EQ(Db->SysConfigure.MemberDiscount, Currency(1));
}

// Every number field of the member windows takes a paste (Ctrl+V) through
// the filter of typing, as the counter's number fields do: a text that is
// no number, a number no field reads, or what could not be typed there is
// refused with a message and the field keeps what it showed; a number goes
// in. The level's spin edit and the birthday days are filtered too.
TEST_F(MemberNumbersTest, PastesIntoNumberFieldsGoThroughTheFilterOfTyping) {
  AddMember(kCard, "王五", "0");
  Exec("update MemberInfo set BookInDate = '2020-01-01' where MemberCode = " + SqlQuoted(kCard));
  OpenMembers();
  struct Paste {
    String Text;
    bool Refused;
  };
  const Paste pastes[] = {{"NaN", true},   {String(10240, '9'), true}, {"1;DROP TABLE x", true},
                          {"1e309", true}, {"１２", false},             {"12", false}};
  struct Seen {
    String Field;
    const Paste* Pasted;
    String Before, After, Box;
  };
  std::vector<Seen> seen;
  // The steps that paste each text over the whole of what the field shows.
  auto pasteSteps = [&](std::function<TCustomEdit*()> Field) {
    std::vector<std::function<void()>> steps;
    for (const Paste& p : pastes) {
      steps.push_back([&seen, &p, Field] {
        TCustomEdit* edit = Field();
        if (!edit) return ADD_FAILURE() << "the field is not shown";
        Boxes().clear();
        Clipboard()->SetAsText(p.Text);
        edit->SetFocus();
        edit->SelectAll();
        seen.push_back({edit->Name(), &p, edit->Text(), String(), String()});
        Press('V', SIM_CONTROL);
        if (p.Refused) Press(VK_RETURN);  // answers the refusal
      });
      steps.push_back([&seen, Field] {
        if (seen.empty() || !Field()) return;
        seen.back().After = Field()->Text();
        seen.back().Box = Boxes().empty() ? String() : Boxes().back().Text;
      });
    }
    return steps;
  };
  auto inDialog = [&](TAction* Action, const String& Name) {
    auto steps = pasteSteps([Name] { return dynamic_cast<TCustomEdit*>(Screen->ActiveForm()->FindComponent(Name)); });
    steps.push_back([] { Press(VK_F4); });
    InDialog(Action, steps);
  };
  auto inWindow = [&](TCustomEdit* Field) {
    for (auto& step : pasteSteps([Field] { return Field; })) {
      step();
      Pump();
    }
  };
  ASSERT_TRUE(Db->asMemberInfo->Locate("MemberCode", Variant(String(kCard)), TLocateOptions{}));
  inDialog(Members->atEditMemberInfo, "etCurPaySum");
  inDialog(Members->atEditMemberInfo, "etMemDiscount");
  Members->suiPCSysSet->SetActivePageIndex(3);
  Members->suiPCSysSetChange(Members->suiPCSysSet);
  Pump();
  inDialog(Members->atEditType, "spInitCurPaySum");
  inDialog(Members->atEditType, "neMemDiscount");
  for (TCustomEdit* field : std::initializer_list<TCustomEdit*>{Members->etPaySumCoef, Members->etMemberDiscount,
                                                               Members->etPromptDay})
    inWindow(field);
  Members->suiPCSysSet->SetActivePageIndex(2);
  Members->suiPCSysSetChange(Members->suiPCSysSet);
  Pump();
  inWindow(Members->cbBeginDay);
  inWindow(Members->cbEndDay);
  EXPECT_EQ(seen.size(), 9 * std::size(pastes));
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.Field + " <- " + s.Pasted->Text.substr(0, 16));
    EXPECT_EQ(s.After, s.Pasted->Refused ? s.Before : String("12"));
    EXPECT_EQ(s.Box, s.Pasted->Refused ? PasteRefusedText : "");
  }
}
