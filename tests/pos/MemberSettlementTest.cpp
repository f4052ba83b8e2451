// A member order settled after its member was stopped, let expire or
// deleted: every road to a settlement (外卖管理 → 结账, and 已挂账单结账 of
// a bill put on account while the member was in use) says the member is
// refused, settles the order at its undiscounted price as a walk-in guest's
// and books neither points nor consumption to the member. Driven by keys in
// the take-away list, the checkout and the on-account bills window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "IdleScript.h"
#include "PosTestSupport.h"
#include "UOthCheckOutForm.h"
#include "UPublicFunc.h"
#include "USellOnCreditForm.h"
#include "UToGoMainForm.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

const char kRefusal[] = "会员已停用、已过期或已删除，本单按原价结账，不打折、不积分！";
const char kMember[] = "20001";

}  // namespace

class MemberSettlementTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    StagePrinterLibrary();
    // Points for every 2 whole yuan paid; no rounding, no whole-bill discount.
    Exec("update SysConfigure set MemberPaySum = 1, PaySumCoef = 2, StartupFrontPrinter = 1, "
         "StartupCookroomPrinter = 0, PrinterIF = 'USB', PrintNum = 1, PrintNumCookroom = 1, "
         "StartupDiscount = 0, Discount = 1, AutodRound = 0, AutoTruncInt = 0");
    Db->LoadSysConfigure();
    Price = Scalar("select Price1 from Menu where MenuID = '01001'").AsCurrency();
    Started = Now();
  }
  void TearDown() override {
    delete List;
    List = nullptr;
    delete Bills;
    Bills = nullptr;
    Pump();
    PosTest::TearDown();
  }
  // Member 20001 王芳 (金卡, 0.88), in use, with 5 points and 100.00 consumed.
  void MemberInUse() {
    Exec(String("delete from MemberInfo where MemberCode = '") + kMember + "'");
    Exec(String("insert into MemberInfo (MemberCode, MemberName, MobilePhone, UserState, ValidDate, ConsumeSum, "
                "CurPaySum, StoreMoney, MemDiscount, MemTypeID, MemTypeName) values ('") +
         kMember + "', '王芳', '13700000002', '使用', '2030-12-31', 100, 5, 0, 0.88, '100', '金卡会员')");
  }
  // A take-away order of one dish at the price of 01001, taken for the
  // member as the entry stores it; answers its id.
  String TakeAwayOrder() {
    // A minute apart: each order its own id.
    const String id = NewOneLineOrder(TableTakeAway, Price, Started - (++Taken) / 1440.0);
    Exec(String("update OrderInfo set OrderState = '外卖', IsMemberOrder = 1, MemberCode = '") + kMember +
         "', MemberName = '王芳', MemberDiscount = 0.88, Discount = 0.88, IsDiscount = 1, EMPName = '', "
         "CustomInfo = '王芳[金卡会员]', IsSend = 0 where OrderID = " + SqlQuoted(id));
    return id;
  }
  void OpenList(const String& id) {
    List = new TToGoMainForm(nullptr);
    List->SetUIf(MakeUIf());
    List->SetTableName(TableTakeAway);
    List->SetSubTableName(TableTakeAway);
    List->SetDefaultNum(1);
    List->SetListTableName(TableTakeAway);
    List->Show();
    Pump(10);
    // Every take-away order of the period, whoever delivers it.
    List->cbEmpList->SetText("");
    List->atFindInfoExecute(List);
    ASSERT_TRUE(Db->asOthOrderInfo->Locate("OrderID", Variant(id), TLocateOptions{}));
    List->dbgOrderListRowChanged(List);
  }
  // Runs Open (a key that opens the checkout) and, in the checkout, reads
  // the amount due, runs Keys, then OK, yes and Enter on the message after.
  String InCheckout(const std::function<void()>& Open, const std::function<void()>& Keys) {
    String due;
    TIdleScript script;
    std::function<void()> settle = [&] {
      auto* checkout = dynamic_cast<TOthCheckOutForm*>(WaitingModalForm());
      if (!checkout) {
        script.Add(settle);  // not open yet
        return;
      }
      due = checkout->lbDiscountPaidUpM->Caption();
      if (Keys) Keys();
      Press(VK_F5);
      Press('Y');
      Press(VK_RETURN);
    };
    script.Set({settle});
    script.Attach();
    Open();
    Pump(20);
    script.Detach();
    return due;
  }
  std::unique_ptr<TADOQuery> Head(const String& id) {
    return Query("select * from OrderInfo where OrderID = " + SqlQuoted(id));
  }
  std::unique_ptr<TADOQuery> Member() {
    return Query(String("select * from MemberInfo where MemberCode = '") + kMember + "'");
  }

  Currency Price;
  TDateTime Started;
  int Taken = 0;
  TToGoMainForm* List = nullptr;
  TSellOnCreditForm* Bills = nullptr;
};

TEST_F(MemberSettlementTest, AMemberNoLongerUsableIsRefusedAtEverySettlement) {
  const String yesterday = FormatDateTime("yyyy-mm-dd", Date() - 1);
  struct State {
    const char* name;
    String change;  // what happened to the member after the order was taken
  };
  const State states[] = {
      {"in use", ""},
      {"stopped", String("update MemberInfo set UserState = '停用' where MemberCode = '") + kMember + "'"},
      {"expired", "update MemberInfo set ValidDate = '" + yesterday + "' where MemberCode = '" + kMember + "'"},
      {"deleted", String("delete from MemberInfo where MemberCode = '") + kMember + "'"},
  };
  // The member's price and points, worked out from the dish's price.
  const Currency discounted = RoundToFen(Price * StrToCurr("0.88"));
  const int points = static_cast<int>(discounted.Trunc() / 2);
  const auto tabs = [](int n) {
    return [n] {
      for (int i = 0; i < n; ++i) Press(VK_TAB);
      Press(VK_SPACE);
    };
  };
  for (const State& s : states) {
    for (const bool onAccount : {false, true}) {
      SCOPED_TRACE(String(s.name) + (onAccount ? " 已挂账单结账" : " 外卖管理 结账"));
      const bool usable = s.change.empty();
      MemberInUse();
      const String id = TakeAwayOrder();
      OpenList(id);
      if (onAccount) {
        // Put on account from the list while the member is in use (four
        // tabs from the amount to 订单挂账).
        const String due = InCheckout([] { Press(VK_F5); }, tabs(4));
        EXPECT_EQ(due, FormatCurr("0.00", discounted));
        ASSERT_EQ(Head(id)->FieldByName("OrderState")->AsString(), "挂账");
        EXPECT_TRUE(Head(id)->FieldByName("IsMemberOrder")->AsBoolean());
      }
      if (!usable) Exec(s.change);
      Boxes().clear();
      TAnswerWhenShown answer(kRefusal, VK_RETURN);
      String due;
      if (onAccount) {
        Bills = new TSellOnCreditForm(nullptr);
        Bills->SetUIf(MakeUIf());
        Bills->Show();
        Pump();
        ASSERT_EQ(Bills->OrderID(), id);
        due = InCheckout([] { Press(VK_F6); }, {});
      } else {
        due = InCheckout([] { Press(VK_F5); }, {});
      }
      EXPECT_EQ(answer.Answered(), usable ? 0 : 1);
      EXPECT_EQ(due, FormatCurr("0.00", usable ? discounted : Price));
      auto h = Head(id);
      EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "结账");
      EXPECT_EQ(h->FieldByName("PaidUpM")->AsCurrency(), usable ? discounted : Price);
      EXPECT_EQ(h->FieldByName("IsMemberOrder")->AsBoolean(), usable);
      EXPECT_EQ(h->FieldByName("MemberCode")->AsString(), usable ? kMember : "--------");
      EXPECT_EQ(h->FieldByName("MemberDiscount")->AsCurrency(), usable ? StrToCurr("0.88") : Currency(1LL));
      if (s.name != String("deleted")) {
        auto m = Member();
        EXPECT_EQ(m->FieldByName("CurPaySum")->AsInteger(), usable ? 5 + points : 5);
        EXPECT_EQ(m->FieldByName("ConsumeSum")->AsCurrency(), usable ? Currency(100LL) + discounted : Currency(100LL));
      }
      delete Bills;
      Bills = nullptr;
      delete List;
      List = nullptr;
      Pump();
    }
  }
}

// The points writer itself books nothing to a member that cannot be used,
// whoever calls it.
TEST_F(MemberSettlementTest, PointsAreBookedOnlyToAUsableMember) {
  MemberInUse();
  TMemberSum sum;
  sum.MemberCode = kMember;
  sum.Points = 3;
  sum.PaidUpM = StrToCurr("6.50");
  EXPECT_TRUE(Db->AddMemberPoints(sum));
  Exec(String("update MemberInfo set UserState = '停用' where MemberCode = '") + kMember + "'");
  EXPECT_FALSE(Db->AddMemberPoints(sum));
  auto m = Member();
  EXPECT_EQ(m->FieldByName("CurPaySum")->AsInteger(), 8);
  EXPECT_EQ(m->FieldByName("ConsumeSum")->AsCurrency(), StrToCurr("106.50"));
}
