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
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace {

const char kCard[] = "A1B2C3D4";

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
  // Runs `Steps` inside the dialog that `Action` opens, one per idle pass.
  void InDialog(TAction* Action, std::vector<std::function<void()>> Steps) {
    script.Run(Action, std::move(Steps));
    Pump();
  }
  // Focuses the control and types the text (the keys wait in the queue).
  static void TypeInto(TWinControl* Control, const String& Text) {
    Control->SetFocus();
    ClearFocusedEdit();
    Type(Text);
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
