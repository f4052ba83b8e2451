// The numbers typed into the member windows, by keys: a member's discount
// the column cannot hold or that is no discount is refused with a message
// before anything is posted (the dialog stays open, no row is stored); a
// member level's discount starts at 1.00 and is refused at 0 or above 1;
// the top-up and refund amount field takes the focus with its whole text
// selected, so that a typed amount replaces it.
#include <gtest/gtest.h>

#include <memory>

#include "IdleScript.h"
#include "MemberTestSupport.h"
#include "UMemberCZZYForm.h"
#include "UMemberEditZYForm.h"
#include "UMemberMainForm.h"
#include "UMemberTypeForm.h"
#include "UTypedNumber.h"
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
      {Members->etPaySumCoef, "1e309", true, kNotANumber},
      {Members->etMemberDiscount, "1e309", true, kNotANumber},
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
  Case cases[] = {{"1e309", true, true, kNotANumber},   {"99999999999", false, true, kOutOfRange},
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
  } cases[] = {{"99999999999", true, kOutOfRange},
               {"1e309", true, kNotANumber},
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
