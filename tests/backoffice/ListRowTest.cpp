// The back-office lists whose action takes a record from the list: 打印 of
// the two order searches and of 会员管理's member orders prints the order
// highlighted when F3 is pressed, however the highlight got there (a click
// on a cell or on the row indicator, Down, Page Down, End, a search), every
// label from that order. Three closed orders of three members, so that End
// and Down land on different orders, through injected clicks and keys, then
// the report's labels read back.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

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
const Order kThird{"结账", "30003", "孙八", "021-5550003", "周九"};
const Order* const kOrders[] = {&kFirst, &kSecond, &kThird};

}  // namespace

class ListRowTest : public SalesQueryTest {
 protected:
  // The three orders closed today, in the order listed; answers their ids.
  std::vector<String> PutOrders(bool SameState = false) {
    Exec("update OrderInfo set EndDatetime = '2000-01-01 00:00:00'");
    std::vector<String> ids(std::size(kOrders));
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const Order& o = *kOrders[i];
      ids[i] = NewOneLineOrder(TableCashier, StrToCurr("20"), Date() + EncodeTime(8, ++count, 0, 0));
      Exec(String("update OrderInfo set OrderState = '") + (SameState ? "结账" : o.State) +
           "', EndDatetime = " +
           SqlQuoted(FormatDateTime("yyyy-MM-dd", Date()) + " 09:0" + IntToStr(static_cast<int>(i)) + ":00") +
           ", IsMemberOrder = 1, MemberCode = '" + o.MemberCode + "', MemberName = '" + o.MemberName +
           "', CustomTel = '" + o.Tel + "', CustomMob = '13900000000', COEMPName = '" + o.Cashier +
           "', LowPrice = 0 where OrderID = " + SqlQuoted(ids[i]));
    }
    return ids;
  }
  // Moves Grid's highlight from its first row by Move to Target, the order
  // it lands on (a search types its number into Number and runs Find),
  // checks the lines shown are its lines, then presses F3 and answers the
  // labels of the report of type TRep that the window Owner shows (Labels
  // reads them).
  template <class TRep>
  std::vector<String> PrintAfter(const std::function<std::vector<String>(TRep*)>& Labels, TRowMove Move, TCustomGrid* Grid, TWinControl* Number,
                                 const std::function<void()>& Find, TComponent* Owner, const String& Target) {
    MoveFromFirstRow(Grid, Move, [&] {
      Number->SetFocus();
      ClearFocusedEdit();
      Type(Target);
      Find();
    });
    EXPECT_TRUE(PumpUntil([&] { return Db->asOrderInfo->FieldByName("OrderID")->AsString() == Target; }))
        << "the highlight on the order moved to";
    Pump();
    EXPECT_EQ(Db->asOrderListFind->FieldByName("OrderID")->AsString(), Target) << "its lines shown";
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
    const std::size_t target = static_cast<std::size_t>(RowAfterMove(move, 3) - 1);
    {
      SCOPED_TRACE("历史明细查询");
      const std::vector<String> ids = PutOrders();
      auto* search = Open<TSearchHistoryRecForm>();
      ASSERT_EQ(Ids(Db->asOrderInfo), ids);
      const auto labels = PrintAfter<TOrderRep>(
          kBill, move, search->dgOrderInfo, search->etOrderID, [] { Press(VK_F5); }, search, ids[target]);
      EXPECT_EQ(labels, (std::vector<String>{String("[") + kOrders[target]->State + "]明细报表", ids[target]}));
      Close();
    }
    {
      SCOPED_TRACE("结账状态查询");
      const std::vector<String> ids = PutOrders(true);
      auto* search = Open<TSearchCheckoutStateForm>();
      ASSERT_EQ(Ids(Db->asOrderInfo), ids);
      const auto labels = PrintAfter<TOrderRep>(
          kBill, move, search->dgOrderInfo, search->etOrderID, [] { Press(VK_F5); }, search, ids[target]);
      EXPECT_EQ(labels, (std::vector<String>{"[结账]明细报表", ids[target]}));
      Close();
    }
  }
}

TEST_F(ListRowTest, TheMemberOrderPrintedIsTheOrderHighlighted) {
  for (TRowMove move : kRowMoves) {
    SCOPED_TRACE(RowMoveName(move));
    const std::size_t target = static_cast<std::size_t>(RowAfterMove(move, 3) - 1);
    const Order& o = *kOrders[target];
    const std::vector<String> ids = PutOrders();
    auto* members = Open<TMemberMainForm>();
    members->suiPCSysSet->SetActivePageIndex(1);
    members->suiPCSysSetChange(members->suiPCSysSet);
    Pump();
    ASSERT_EQ(Ids(Db->asOrderInfo), ids);
    ASSERT_TRUE(Db->asOrderInfo->Locate("OrderID", Variant(ids[0]), TLocateOptions{}));
    Pump();
    ASSERT_EQ(members->OrderID(), ids[0]);
    auto* find = dynamic_cast<TWinControl*>(members->FindComponent("btFindOrder"));
    ASSERT_NE(find, nullptr);
    const auto labels = PrintAfter<TMemberOrderRep>(
        [](TMemberOrderRep* rep) {
          return std::vector<String>{rep->qrTitle->Caption(), rep->qlbOrderID->Caption(),
                                     rep->qlbCOEMPName->Caption(), rep->qlbCustomInfo->Caption(),
                                     rep->qlbCustomMob->Caption()};
        },
        move, members->dgOrderInfo, members->etOrderID, [&] { ClickOn(find); }, members, ids[target]);
    EXPECT_EQ(labels, (std::vector<String>{String("[") + o.State + "]会员消费明细表", ids[target], o.Cashier,
                                           String(o.MemberCode) + "/" + o.MemberName,
                                           String(o.Tel) + "/手机:13900000000"}));
    Close();
  }
}
