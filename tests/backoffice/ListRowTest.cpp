// The back-office lists whose action takes a record from the list: 打印 of
// the two order searches and of 会员管理's member orders prints the order
// highlighted when F3 is pressed, however the highlight got there (a click
// on a cell or on the row indicator, Down, Page Down, End, a search), every
// label from that order. Two closed orders of two members, through injected
// clicks and keys, then the report's labels read back.
#include <gtest/gtest.h>

#include <functional>

#include "FmSearchCheckoutState.h"
#include "FmSearchHistoryRec.h"
#include "RowMoves.h"
#include "SalesQueryTestSupport.h"
#include "UMemberMainForm.h"
#include "UMemberOrderRep.h"
#include "UOrderRep.h"
#include "db/JetSql.h"
#include "report/ReportPreview.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "skin/SUIButton.h"

namespace {

struct Order {
  const char* State;
  const char* MemberCode;
  const char* MemberName;
  const char* Tel;
  const char* Cashier;
};
const Order kFirst{"结账", "30001", "王芳", "021-5550001", "李四"};
const Order kSecond{"退单", "30002", "赵六", "021-5550002", "王五"};

}  // namespace

class ListRowTest : public SalesQueryTest {
 protected:
  // The two orders closed today, the first one listed first; answers
  // their ids.
  void PutOrders(String& First, String& Second, bool SameState = false) {
    Exec("update OrderInfo set EndDatetime = '2000-01-01 00:00:00'");
    String* ids[] = {&First, &Second};
    const Order* orders[] = {&kFirst, &kSecond};
    for (int i = 0; i < 2; ++i) {
      const Order& o = *orders[i];
      *ids[i] = NewOneLineOrder(TableCashier, StrToCurr("20"), Date() + EncodeTime(8, ++count, 0, 0));
      Exec(String("update OrderInfo set OrderState = '") + (SameState ? "结账" : o.State) +
           "', EndDatetime = " + SqlQuoted(FormatDateTime("yyyy-MM-dd", Date()) + " 09:0" + IntToStr(i) + ":00") +
           ", IsMemberOrder = 1, MemberCode = '" + o.MemberCode + "', MemberName = '" + o.MemberName +
           "', CustomTel = '" + o.Tel + "', CustomMob = '13900000000', COEMPName = '" + o.Cashier +
           "', LowPrice = 0 where OrderID = " + SqlQuoted(*ids[i]));
    }
  }
  // Moves Grid's highlight to Second by Move (a search types its number
  // into Number and runs Find), checks the lines shown are its lines, then
  // presses F3 and answers the labels of the report of type TRep that the
  // window Owner shows (Labels reads them).
  template <class TRep>
  std::vector<String> PrintAfter(const std::function<std::vector<String>(TRep*)>& Labels, TRowMove Move, TCustomGrid* Grid, TWinControl* Number,
                                 const std::function<void()>& Find, TComponent* Owner, const String& Second) {
    MoveToSecondRow(Grid, Move, [&] {
      Number->SetFocus();
      ClearFocusedEdit();
      Type(Second);
      Find();
    });
    EXPECT_TRUE(PumpUntil([&] { return Db->asOrderInfo->FieldByName("OrderID")->AsString() == Second; }))
        << "the highlight on the second order";
    Pump();
    EXPECT_EQ(Db->asOrderListFind->FieldByName("OrderID")->AsString(), Second) << "its lines shown";
    std::vector<String> labels;
    script.Set({[&] {
      for (int i = 0; i < Owner->ComponentCount(); ++i)
        if (auto* rep = dynamic_cast<TRep*>(Owner->Components(i))) labels = Labels(rep);
      SimulateKey(VK_ESCAPE);
    }});
    script.Attach();
    Press(VK_F3);
    EXPECT_TRUE(PumpUntil([&] { return script.Done() && !dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm()); }))
        << "the report shown and closed";
    script.Detach();
    return labels;
  }
  void Close() {
    delete Form;
    Form = nullptr;
    Pump();
  }

  int count = 0;
};

TEST_F(ListRowTest, TheOrderSearchesPrintTheOrderHighlighted) {
  // The bill detail of the order searches: its title (the state) and id.
  const std::function<std::vector<String>(TOrderRep*)> kBill = [](TOrderRep* rep) {
    return std::vector<String>{rep->qrTitle->Caption(), rep->qlbOrderID->Caption()};
  };
  for (TRowMove move : kRowMoves) {
    SCOPED_TRACE(RowMoveName(move));
    {
      SCOPED_TRACE("历史明细查询");
      String first, second;
      PutOrders(first, second);
      auto* search = Open<TSearchHistoryRecForm>();
      ASSERT_EQ(Ids(Db->asOrderInfo), (std::vector<String>{first, second}));
      const auto labels = PrintAfter<TOrderRep>(
          kBill, move, search->dgOrderInfo, search->etOrderID, [] { Press(VK_F5); }, search, second);
      EXPECT_EQ(labels, (std::vector<String>{"[退单]明细报表", second}));
      Close();
    }
    {
      SCOPED_TRACE("结账状态查询");
      String first, second;
      PutOrders(first, second, true);
      auto* search = Open<TSearchCheckoutStateForm>();
      ASSERT_EQ(Ids(Db->asOrderInfo), (std::vector<String>{first, second}));
      const auto labels = PrintAfter<TOrderRep>(
          kBill, move, search->dgOrderInfo, search->etOrderID, [] { Press(VK_F5); }, search, second);
      EXPECT_EQ(labels, (std::vector<String>{"[结账]明细报表", second}));
      Close();
    }
  }
}

TEST_F(ListRowTest, TheMemberOrderPrintedIsTheOrderHighlighted) {
  for (TRowMove move : kRowMoves) {
    SCOPED_TRACE(RowMoveName(move));
    String first, second;
    PutOrders(first, second);
    auto* members = Open<TMemberMainForm>();
    members->suiPCSysSet->SetActivePageIndex(1);
    members->suiPCSysSetChange(members->suiPCSysSet);
    Pump();
    ASSERT_EQ(Ids(Db->asOrderInfo), (std::vector<String>{first, second}));
    ASSERT_TRUE(Db->asOrderInfo->Locate("OrderID", Variant(first), TLocateOptions{}));
    Pump();
    ASSERT_EQ(members->OrderID(), first);
    auto* find = dynamic_cast<TWinControl*>(members->FindComponent("btFindOrder"));
    ASSERT_NE(find, nullptr);
    const auto labels = PrintAfter<TMemberOrderRep>(
        [](TMemberOrderRep* rep) {
          return std::vector<String>{rep->qrTitle->Caption(), rep->qlbOrderID->Caption(),
                                     rep->qlbCOEMPName->Caption(), rep->qlbCustomInfo->Caption(),
                                     rep->qlbCustomMob->Caption()};
        },
        move, members->dgOrderInfo, members->etOrderID, [&] { ClickOn(find); }, members, second);
    EXPECT_EQ(labels, (std::vector<String>{"[退单]会员消费明细表", second, kSecond.Cashier,
                                           String(kSecond.MemberCode) + "/" + kSecond.MemberName,
                                           String(kSecond.Tel) + "/手机:13900000000"}));
    Close();
  }
}
