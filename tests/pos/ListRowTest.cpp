// The point-of-sale lists whose actions take a record from the list: the
// record acted on is the row highlighted when the action runs, however the
// highlight got there (a click on a cell or on the row indicator, Down,
// Page Down, End, a search), and every field the action uses is that row's.
// Three bills of three members on account, one settled and printed after
// each move; three take-away orders, one cancelled after each move (three
// rows, so that End and Down land on different rows). All through injected
// clicks and keys, then the stored rows and the report read back.
#include <gtest/gtest.h>

#include <memory>

#include "FmSellOnCreditOrderRep.h"
#include "IdleScript.h"
#include "PosTestSupport.h"
#include "RowMoves.h"
#include "UOthCheckOutForm.h"
#include "USellOnCreditForm.h"
#include "UToGoMainForm.h"
#include "db/JetSql.h"
#include "report/ReportPreview.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

struct Bill {
  const char* MemberCode;
  const char* MemberName;
  const char* Factor;
  const char* Total;
  const char* Tel;
};
// A of 王芳 at 0.88, B of 赵六 at 0.50, C of 孙八 at 0.75: B or C is the
// one the list moves to.
const Bill kA{"30001", "王芳", "0.88", "17.50", "021-5550001"};
const Bill kB{"30002", "赵六", "0.50", "16.50", "021-5550002"};
const Bill kC{"30003", "孙八", "0.75", "18.00", "021-5550003"};
const Bill* const kBills[] = {&kA, &kB, &kC};

Currency M(const char* Text) { return StrToCurr(Text); }

}  // namespace

class ListRowTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    // Points for every 2 whole yuan; no whole-bill discount, no rounding.
    Exec("update SysConfigure set MemberPaySum = 1, PaySumCoef = 2, StartupDiscount = 0, Discount = 1, "
         "AutodRound = 0, AutoTruncInt = 0");
    Db->LoadSysConfigure();
  }
  void TearDown() override {
    script.Detach();
    delete Bills;
    Bills = nullptr;
    delete List;
    List = nullptr;
    Pump();
    PosTest::TearDown();
  }

  // The three members afresh, in use, with nothing consumed.
  void Members() {
    for (const Bill* b : kBills) {
      Exec(String("delete from MemberInfo where MemberCode = '") + b->MemberCode + "'");
      Exec(String("insert into MemberInfo (MemberCode, MemberName, MobilePhone, UserState, ValidDate, ConsumeSum, "
                  "CurPaySum, StoreMoney, MemDiscount, MemTypeID, MemTypeName) values ('") +
           b->MemberCode + "', '" + b->MemberName + "', '13700000000', '使用', '2099-12-31', 0, 0, 0, " + b->Factor +
           ", '100', '金卡会员')");
    }
  }
  // A counter bill of the member on account since today at 10:00 plus
  // Minute; answers its id.
  String OnAccount(const Bill& b, int Minute) {
    const String id = NewOneLineOrder(TableCashier, M(b.Total), Date() + EncodeTime(9, Minute, 0, 0), 1, 2);
    Exec(String("update OrderInfo set OrderState = '挂账', EndDatetime = ") +
         SqlQuoted(FormatDateTime("yyyy-MM-dd", Date()) + " 10:" + FormatFloat("00", Minute) + ":00") +
         ", AR = " + b.Total + ", IsMemberOrder = 1, MemberCode = '" + b.MemberCode + "', MemberName = '" +
         b.MemberName + "', MemberDiscount = " + b.Factor + ", CustomTel = '" + b.Tel +
         "', CustomMob = '13900000000', PrintOrder = '', COEMPName = '超级用户' where OrderID = " + SqlQuoted(id));
    return id;
  }
  // The three bills on account, A, B and C as listed, in a window opened
  // afresh; answers their ids.
  std::vector<String> OpenBills() {
    delete Bills;
    Bills = nullptr;
    Exec("update OrderInfo set OrderState = '取消' where OrderState = '挂账'");
    Members();
    std::vector<String> ids;
    for (const Bill* b : kBills) ids.push_back(OnAccount(*b, ++Minute));
    Bills = new TSellOnCreditForm(nullptr);
    Bills->SetUIf(MakeUIf());
    Bills->Show();
    Pump();
    EXPECT_EQ(Listed(Db->asOrderInfo), ids);
    EXPECT_EQ(Bills->OrderID(), ids[0]);
    return ids;
  }
  // Moves the bills' highlight from A by Move to Target, the bill it lands on.
  void MoveBills(TRowMove Move, const String& Target) {
    MoveFromFirstRow(Bills->dgOrderInfo, Move, [&] {
      Bills->etOrderID->SetFocus();
      Type(Target);
      Press(VK_F5);
    });
    ASSERT_TRUE(PumpUntil([&] { return Db->asOrderInfo->FieldByName("OrderID")->AsString() == Target; }))
        << "the highlight on the bill moved to";
    Pump();
  }
  static std::vector<String> Listed(TDataSet* Set) {
    std::vector<String> ids;
    const String at = Set->FieldByName("OrderID")->AsString();
    for (Set->First(); !Set->Eof(); Set->Next()) ids.push_back(Set->FieldByName("OrderID")->AsString());
    Set->Locate("OrderID", Variant(at), TLocateOptions{});
    return ids;
  }
  std::unique_ptr<TADOQuery> Row(const char* Table, const char* Key, const String& Value) {
    return Query(String("select * from ") + Table + " where " + Key + " = " + SqlQuoted(Value));
  }

  TSellOnCreditForm* Bills = nullptr;
  TToGoMainForm* List = nullptr;
  TIdleScript script;
  int Minute = 0;
};

// 结账(F6) settles the bill highlighted, under its own member and factor
// (B at 16.50 × 0.50, or C at 18.00 × 0.75), its points and consumption to
// its member; the other two stay on account and their members get nothing.
TEST_F(ListRowTest, TheOnAccountBillSettledIsTheBillHighlighted) {
  for (TRowMove move : kRowMoves) {
    SCOPED_TRACE(RowMoveName(move));
    const std::size_t target = static_cast<std::size_t>(RowAfterMove(move, 3) - 1);
    const Bill& t = *kBills[target];
    const Currency due = M(t.Total) * M(t.Factor);
    const int points = static_cast<int>(due.Trunc() / 2);
    const std::vector<String> ids = OpenBills();
    ASSERT_EQ(ids.size(), 3u);
    MoveBills(move, ids[target]);
    EXPECT_EQ(Db->asOrderListFind->FieldByName("OrderID")->AsString(), ids[target]) << "its lines shown";
    String checkoutOrder, shownDue;
    SettleOnAccountByKeys([&](TOthCheckOutForm* checkout) {
      checkoutOrder = checkout->lbOrderID->Caption();
      shownDue = checkout->lbDiscountPaidUpM->Caption();
    });
    EXPECT_EQ(checkoutOrder, ids[target]);
    EXPECT_EQ(shownDue, FormatCurr("0.00", due));
    auto settled = Row("OrderInfo", "OrderID", ids[target]);
    EXPECT_EQ(settled->FieldByName("OrderState")->AsString(), "结账");
    EXPECT_EQ(settled->FieldByName("MemberCode")->AsString(), t.MemberCode);
    EXPECT_EQ(settled->FieldByName("MemberDiscount")->AsCurrency(), M(t.Factor));
    EXPECT_EQ(settled->FieldByName("PaidUpM")->AsCurrency(), due);
    EXPECT_EQ(settled->FieldByName("CustomTel")->AsString(), t.Tel);
    auto member = Row("MemberInfo", "MemberCode", t.MemberCode);
    EXPECT_EQ(member->FieldByName("ConsumeSum")->AsCurrency(), due);
    EXPECT_EQ(member->FieldByName("CurPaySum")->AsInteger(), points);
    std::vector<String> left;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (i == target) continue;
      SCOPED_TRACE(kBills[i]->MemberName);
      left.push_back(ids[i]);
      auto other = Row("OrderInfo", "OrderID", ids[i]);
      EXPECT_EQ(other->FieldByName("OrderState")->AsString(), "挂账");
      EXPECT_EQ(other->FieldByName("MemberCode")->AsString(), kBills[i]->MemberCode);
      auto untouched = Row("MemberInfo", "MemberCode", kBills[i]->MemberCode);
      EXPECT_EQ(untouched->FieldByName("ConsumeSum")->AsCurrency(), Currency());
      EXPECT_EQ(untouched->FieldByName("CurPaySum")->AsInteger(), 0);
    }
    EXPECT_EQ(Listed(Db->asOrderInfo), left) << "the bill settled left the list";
  }
}

// 打印(F3) prints the bill highlighted, every label from that bill.
TEST_F(ListRowTest, TheOnAccountBillPrintedIsTheBillHighlighted) {
  for (TRowMove move : kRowMoves) {
    SCOPED_TRACE(RowMoveName(move));
    const std::size_t target = static_cast<std::size_t>(RowAfterMove(move, 3) - 1);
    const std::vector<String> ids = OpenBills();
    ASSERT_EQ(ids.size(), 3u);
    MoveBills(move, ids[target]);
    String order, phones, total;
    bool shown = false;
    script.Set({[&] {
      shown = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm()) != nullptr;
      for (int i = 0; i < Bills->ComponentCount(); ++i)
        if (auto* rep = dynamic_cast<TSellOnCreditOrderRep*>(Bills->Components(i))) {
          order = rep->qlbOrderID->Caption();
          phones = rep->qlbCustomMob->Caption();
        }
      SimulateKey(VK_ESCAPE);
    }});
    script.Attach();
    Press(VK_F3);
    ASSERT_TRUE(PumpUntil([&] { return script.Done() && !dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm()); }))
        << "the report shown and closed";
    script.Detach();
    EXPECT_TRUE(shown);
    EXPECT_EQ(order, ids[target]);
    EXPECT_EQ(phones, String(kBills[target]->Tel) + "/手机:13900000000");
  }
}

// 退订 of the take-away list deletes the order highlighted, not the one
// highlighted before nor another.
TEST_F(ListRowTest, TheTakeAwayOrderCancelledIsTheOrderHighlighted) {
  for (TRowMove move : kRowMoves) {
    SCOPED_TRACE(RowMoveName(move));
    const std::size_t target = static_cast<std::size_t>(RowAfterMove(move, 3) - 1);
    delete List;
    List = nullptr;
    Exec("delete from OrderInfo where TableName6 = " + SqlQuoted(TableTakeAway));
    std::vector<String> ids;
    const char* customers[] = {"王先生", "赵女士", "孙先生"};
    for (int i = 0; i < 3; ++i) {
      ids.push_back(NewOneLineOrder(TableTakeAway, M("12.00"), Now() - (3 - i) / 1440.0));
      Exec(String("update OrderInfo set OrderState = '外卖', IsSend = 0, CustomInfo = '") + customers[i] +
           "' where OrderID = " + SqlQuoted(ids.back()));
    }
    List = new TToGoMainForm(nullptr);
    List->SetUIf(MakeUIf());
    List->SetTableName(TableTakeAway);
    List->SetSubTableName(TableTakeAway);
    List->SetDefaultNum(1);
    List->SetListTableName(TableTakeAway);
    List->Show();
    Pump(10);
    List->cbEmpList->SetText("");
    List->atFindInfoExecute(List);
    Pump();
    ASSERT_EQ(Listed(Db->asOthOrderInfo), ids);
    MoveFromFirstRow(List->dbgOrderList, move, [&] {
      // The customer's name typed into the name field, looked up by name.
      List->r1->SetChecked(true);
      List->cbEmpList->SetFocus();
      ClearFocusedEdit();
      Type(customers[target]);
      auto* find = dynamic_cast<TWinControl*>(List->FindComponent("btFind"));  // 查询
      ASSERT_NE(find, nullptr);
      SimulateClick(find->Handle(), find->Width() / 2, find->Height() / 2);
    });
    ASSERT_TRUE(PumpUntil([&] { return Db->asOthOrderInfo->FieldByName("OrderID")->AsString() == ids[target]; }))
        << "the highlight on the order moved to";
    Pump();
    {
      TAnswerWhenShown yes("确定退订？", 'Y');
      Press(VK_F4);  // 退订
      ASSERT_TRUE(PumpUntil([&] { return yes.Answered() == 1; })) << "the question answered";
      Pump();
    }
    for (std::size_t i = 0; i < ids.size(); ++i)
      EXPECT_EQ(Scalar("select Count(*) from OrderInfo where OrderID = " + SqlQuoted(ids[i])).AsInteger(),
                i == target ? 0 : 1)
          << customers[i];
  }
}
