// The order searches and the sales query hub end to end: orders closed on
// a copy of the built database, the windows driven by injected keys and
// clicks, then what they list, the bill detail they print (the minimum
// charge as the total) and the windows the hub and the main window open.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "FmCountPicRep.h"
#include "FmDayMonthRep.h"
#include "FmOnOrOffRep.h"
#include "FmSearchCheckoutState.h"
#include "FmSearchHistoryRec.h"
#include "FmSellFindBase.h"
#include "FmSellOnCreditOrderRep.h"
#include "FmShiftInfo.h"
#include "SalesQueryTestSupport.h"
#include "UKCGLMDMainForm.h"
#include "UOrderRep.h"
#include "USellOnCreditForm.h"
#include "db/JetSql.h"
#include "report/ReportPreview.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

String Moment(int DaysAgo, const char* Time) { return FormatDateTime("yyyy-MM-dd", Date() - DaysAgo) + " " + Time; }

}  // namespace

class OrderSearchTest : public SalesQueryTest {
 protected:

  // An order of one line priced `total` at `table`, closed `daysAgo` days
  // ago at 10:00 in `state`; answers its id.
  String Put(const char* total, const char* state, int daysAgo, const char* table = "快餐收银",
             const char* lowPrice = "0") {
    const String id =
        NewOneLineOrder(table, StrToCurr(total), Date() - daysAgo + EncodeTime(9, 0, ++count, 0), 1, 2);
    Exec("update OrderInfo set OrderState = " + SqlQuoted(state) + ", EndDatetime = " +
         SqlQuoted(Moment(daysAgo, "10:00:00")) + ", AR = " + total + ", CusPayment = " + total +
         ", LowPrice = " + lowPrice + ", COEMPName = '超级用户', EMPName = '李四' where OrderID = " + SqlQuoted(id));
    return id;
  }
  std::vector<String> Listed() { return Ids(Db->asOrderInfo); }
  // F3 on the search; answers the bill detail report shown in the preview.
  struct Printed {
    String Title, Total, PageInfo;
    std::string Pdf;
  };
  Printed PrintByKey(TOrderSearchBaseForm* search) {
    Printed out;
    script.Set({[&] {
      auto* preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm());
      ASSERT_NE(preview, nullptr);
      out.PageInfo = preview->PageInfo();
      TOrderRep* rep = nullptr;
      for (int i = 0; i < search->ComponentCount() && !rep; ++i) rep = dynamic_cast<TOrderRep*>(search->Components(i));
      ASSERT_NE(rep, nullptr);
      out.Title = rep->qrTitle->Caption();
      out.Total = rep->SUMTotalPrice1->Caption();
      if (HavePdfToText()) {
        rep->dcQP->Print();
        out.Pdf = PdfText(printDir.string());
      }
      SimulateKey(VK_ESCAPE);
    }});
    script.Attach();
    Press(VK_F3);
    Pump(20);
    EXPECT_TRUE(script.Done());
    script.Detach();
    return out;
  }

  int count = 0;
};

TEST_F(OrderSearchTest, HistorySearchFindsByNumberElseByTableElseByPeriod) {
  const String recent = Put("30.00", "结账", 1, "A01");
  const String today = Put("12.50", "退单", 0);
  const String old = Put("45.00", "结账", 9, "B02");
  auto* search = Open<TSearchHistoryRecForm>();
  EXPECT_EQ(search->suBaseForm->GetCaption(), "历史明细查询");
  EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss", search->dtBeginDate->DateTime()), Moment(7, "00:00:00"));
  EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss", search->dtEndDate->DateTime()), Moment(0, "23:59:59"));
  EXPECT_EQ(Listed(), (std::vector<String>{recent, today})) << "closed in the last eight days";
  EXPECT_EQ(search->OrderID(), recent);
  EXPECT_EQ(Db->asOrderListFind->FieldByName("OrderID")->AsString(), recent) << "the first order's lines";
  EXPECT_EQ(Db->asOrderInfo->FieldByName("AR")->DisplayText(), "30.00");
  EXPECT_EQ(Db->asOrderListFind->FieldByName("Discount")->DisplayText(), "100.00%");
  struct Case {
    String number, table;
    std::vector<String> listed;
  };
  const std::vector<String> period{recent, today};
  const Case cases[] = {
      {old, "", {old}},                      // closed outside the period: found by its number
      {" " + old + " ", "A01", {old}},       // the number is trimmed and comes first
      {"KC000000000000", "B02", {old}},      // no such number: the table
      {"", " B02 ", {old}},                  // the table alone
      {"", "C09", period},                   // no such table: the period
      {"KC'1 or 1=1", "A01' or '1'='1", period},  // quotes stay inside the texts
      {"", "", period},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number + "|" + c.table);
    search->etOrderID->SetText(c.number);
    search->etTableID->SetText(c.table);
    Press(VK_F5);
    Pump();
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(search->OrderID(), c.listed.front());
  }
  // Clicking another order shows its lines; printing titles the bill with
  // that order's state.
  Db->asOrderInfo->Last();
  search->dgOrderInfoCellClick(nullptr);
  EXPECT_EQ(search->OrderID(), today);
  EXPECT_EQ(Db->asOrderListFind->FieldByName("OrderID")->AsString(), today);
  EXPECT_EQ(PrintByKey(search).Title, "[退单]明细报表");
  SaveWindowPng(search, "history_search");
}

TEST_F(OrderSearchTest, AnEmptyPeriodListsNothingAndRefusesToPrint) {
  Put("30.00", "结账", 1);
  auto* search = Open<TSearchHistoryRecForm>();
  search->dtBeginDate->SetDateTime(Date() - 40);
  search->dtEndDate->SetDateTime(Date() - 30);
  Press(VK_F5);
  Pump();
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(search->OrderID(), "--");
  EXPECT_TRUE(Db->asOrderListFind->IsEmpty());
  Boxes().clear();
  Press(VK_F3);
  Press(VK_RETURN);  // waits in the queue for the message box
  Pump();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Caption + "|" + Boxes()[0].Text, "警告|订单不存在，不能进行打印操作");
  EXPECT_FALSE(dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm())) << "no report opened";
}

TEST_F(OrderSearchTest, StateSearchListsTheChosenStateOnly) {
  const String paid = Put("30.00", "结账", 1);
  const String returned = Put("20.00", "退单", 2);
  const String free = Put("15.00", "免费", 3);
  const String oldPaid = Put("45.00", "结账", 20);
  auto* search = Open<TSearchCheckoutStateForm>();
  EXPECT_EQ(search->suBaseForm->GetCaption(), "订单状态查询");
  EXPECT_FALSE(search->R3->Visible()) << "预订取消 is hidden";
  EXPECT_EQ(search->dgOrderInfo->Columns()->Items(1)->Title()->Caption(), "收银机");
  EXPECT_EQ(search->dgTableOrderList->Columns()->Items(0)->Title()->Caption(), "收银机");
  EXPECT_EQ(search->dgTableOrderList->Columns()->Items(2)->Title()->Caption(), "项目编号");
  EXPECT_FALSE(search->atCheckOut->Enabled());
  EXPECT_EQ(Listed(), std::vector<String>{paid});
  SaveWindowPng(search, "state_search");
  struct Case {
    TsuiRadioButton* radio;
    String number;
    String state;
    std::vector<String> listed;
  };
  const Case cases[] = {
      {search->R2, "", "退单", {returned}},
      {search->R4, "", "免费", {free}},
      {search->R1, oldPaid, "结账", {oldPaid}},   // the number, outside the period, in the state
      {search->R2, oldPaid, "退单", {returned}},  // the number in another state: the period
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    search->etOrderID->SetText(c.number);
    const std::vector<String> before = Listed();
    ClickOn(c.radio);
    Pump();
    EXPECT_EQ(search->State(), c.state);
    EXPECT_EQ(Listed(), before) << "a click only changes the word";
    Press(VK_F5);
    Pump();
    EXPECT_EQ(Listed(), c.listed);
  }
  EXPECT_EQ(PrintByKey(search).Title, "[退单]明细报表");
}

// The searches show as 实付金额 what was paid less the change handed back,
// and a checkout's time and operator only for the orders the checkout
// closed: a held order's stored end time and operator are not shown.
TEST_F(OrderSearchTest, SearchesShowTheTakingsAndTheCheckoutOfClosedOrdersOnly) {
  struct Order {
    const char* state;
    const char* total;
    const char* tendered;
    const char* change;  // none stored when null
  };
  const Order orders[] = {
      {"结账", "12.50", "20.00", "7.50"},
      {"结账", "33.00", "50.00", "17.00"},
      {"结账", "8.80", "8.80", nullptr},
      {"退单", "18.00", "20.00", "2.00"},
      {"挂单", "25.00", "30.00", "5.00"},
  };
  std::map<String, const Order*> byId;
  std::vector<String> ids;
  for (const Order& o : orders) {
    ids.push_back(Put(o.total, o.state, 0));
    byId[ids.back()] = &o;
    Exec(String("update OrderInfo set CusPayment = ") + o.tendered + ", OddChange = " + (o.change ? o.change : "Null") +
         " where OrderID = " + SqlQuoted(ids.back()));
  }
  auto expectShown = [&](TOrderSearchBaseForm* search, const std::vector<String>& listed) {
    ASSERT_EQ(Listed(), listed);
    // What the list's column titled `title` shows on the current row.
    auto cell = [search](const char* title) {
      TDBGridColumns* columns = search->dgOrderInfo->Columns();
      for (int i = 0; i < columns->Count(); ++i)
        if (columns->Items(i)->Title()->Caption() == title) return columns->Items(i)->Field()->DisplayText();
      ADD_FAILURE() << "no column " << title;
      return String();
    };
    TDataSet* list = Db->asOrderInfo;
    for (list->First(); !list->Eof(); list->Next()) {
      const String id = list->FieldByName("OrderID")->AsString();
      SCOPED_TRACE(id);
      const Order* o = byId.at(id);
      const Currency change = o->change ? StrToCurr(o->change) : Currency(0);
      EXPECT_EQ(cell("实付金额"), FormatFloat("0.00", StrToCurr(o->tendered) - change));
      const bool closed = String(o->state) != "挂单";
      EXPECT_EQ(cell("结账时间"), closed ? Moment(0, "10:00:00") : String());
      EXPECT_EQ(cell("结账人员"), closed ? String("超级用户") : String());
    }
    list->First();
  };
  auto* history = Open<TSearchHistoryRecForm>();
  {
    SCOPED_TRACE("history search");
    expectShown(history, ids);
  }
  SaveWindowPng(history, "history_search_takings");
  delete Form;
  Form = nullptr;
  auto* state = Open<TSearchCheckoutStateForm>();
  {
    SCOPED_TRACE("state search, paid");
    expectShown(state, {ids[0], ids[1], ids[2]});
  }
  ClickOn(state->R2);
  Pump();
  Press(VK_F5);
  Pump();
  {
    SCOPED_TRACE("state search, returned");
    expectShown(state, {ids[3]});
  }
}

// The bill detail prints the minimum charge as the total when the lines
// come to less.
TEST_F(OrderSearchTest, TheBillPrintsTheMinimumChargeAsItsTotal) {
  struct Case {
    const char* lowPrice;
    const char* total;
  };
  for (const Case& c : {Case{"50", "50.00"}, Case{"0", "30.00"}}) {
    SCOPED_TRACE(c.lowPrice);
    Exec("delete from OrderInfo");
    const String id = Put("30.00", "结账", 1, "快餐收银", c.lowPrice);
    auto* search = Open<TSearchCheckoutStateForm>();
    const Printed printed = PrintByKey(search);
    EXPECT_EQ(printed.Title, "[结账]明细报表");
    EXPECT_EQ(printed.Total, c.total);
    EXPECT_EQ(printed.PageInfo, "第 1 页  共 1 页");
    if (!printed.Pdf.empty()) {
      for (const String& expected : {String("[结账]明细报表"), id, String("宫保鸡丁"), String(c.total)})
        EXPECT_NE(printed.Pdf.find(expected), std::string::npos) << expected;
    }
    delete Form;
    Form = nullptr;
    for (const auto& e : fs::directory_iterator(printDir)) fs::remove(e.path());
  }
}

// The on-account bill raises its lines' sum to the minimum charge.
TEST_F(OrderSearchTest, TheOnAccountReportRaisesTheTotalToTheMinimumCharge) {
  struct Case {
    const char* lowPrice;
    const char* total;
  };
  for (const Case& c : {Case{"50", "50.00"}, Case{"0", "30.00"}, Case{"10", "30.00"}}) {
    SCOPED_TRACE(c.lowPrice);
    const String id = Put("30.00", "挂账", 1, "快餐收银", c.lowPrice);
    TSellOnCreditOrderRep rep(nullptr);
    rep.SetUIf(MakeUIf());
    TSumOrderXHV sum;
    rep.OpenLines("快餐收银", id);
    rep.SumOrder("快餐收银", id, sum);
    EXPECT_EQ(FormatFloat("0.00", sum.SumTotal), c.total);
    EXPECT_EQ(rep.SUMTotalPrice->Caption(), c.total);
    EXPECT_EQ(rep.SumMenuNum1->Caption(), "1.00");
  }
}

// Each button of the hub opens its window modally and frees it afterwards.
TEST_F(OrderSearchTest, TheHubOpensEveryQueryWindow) {
  auto* hub = new TSellFindBaseForm(nullptr);
  Form = hub;
  hub->SetUIf(MakeUIf());
  hub->Show();
  Pump();
  EXPECT_EQ(hub->suBaseForm->GetCaption(), "营业查询");
  for (TsuiButton* hidden : {hub->btSellTypeFind, hub->btDayMonthAnalyse, hub->btSellCount})
    EXPECT_FALSE(hidden->Visible());
  EXPECT_TRUE(hub->atMemberOrderFind->Enabled());
  EXPECT_EQ(hub->atDayMonthRep->Category(), "营业查询");
  SaveWindowPng(hub, "sales_query_hub");
  struct Case {
    TAction* action;
    String caption;
    bool withHandle = true;
  };
  const Case cases[] = {
      {hub->atSearchHistoryRecBase, "历史明细查询"},  {hub->atSearchCheckoutStateBase, "订单状态查询"},
      {hub->atCheckoutListFind, "收银明细查询"},      {hub->atGZCheckoutBase, "查询挂账订单"},
      {hub->atDayMonthRep, "日/月营业报表"},         {hub->atOrderListFind, "在店/离店消费明细"},
      {hub->atDayMonthPic, "营业统计报表"},          {hub->atMemberOrderFind, "会员管理"},
      {hub->atShiftList, "交班管理"},                {hub->atSysLogBase, "系统日志管理", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    String caption, operatorName;
    bool modal = false;
    script.Set({[&] {
      TCustomForm* shown = Screen->ActiveForm();
      ASSERT_NE(shown, nullptr);
      ASSERT_NE(shown, hub);
      modal = shown->Modal();
      if (auto* b = dynamic_cast<TBaseForm*>(shown)) {
        caption = b->suBaseForm->GetCaption();
        operatorName = b->UIf().EMPName;
        if (c.withHandle) {
          EXPECT_EQ(b->ParentHandle(), hub->Handle());
        }
        // The shift window opens on its history list, with nothing to hand over.
        if (auto* shift = dynamic_cast<TShiftInfoForm*>(shown)) {
          EXPECT_EQ(shift->pgShift->ActivePage(), shift->tsHistory);
          EXPECT_FALSE(shift->tsCurrent->TabVisible());
          EXPECT_FALSE(shift->atOK->Enabled());
        }
      } else if (auto* i = dynamic_cast<TIBaseForm*>(shown)) {
        caption = i->Caption();
        operatorName = i->UIf().EMPName;
      }
      Press(VK_F4);
    }});
    script.Attach();
    // The button of the action, clicked.
    TsuiButton* button = nullptr;
    for (int i = 0; i < hub->ComponentCount() && !button; ++i)
      if (auto* b = dynamic_cast<TsuiButton*>(hub->Components(i)); b && b->Action() == c.action) button = b;
    ASSERT_NE(button, nullptr);
    ClickOn(button);
    Pump(20);
    EXPECT_TRUE(script.Done());
    script.Detach();
    EXPECT_TRUE(modal);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(operatorName, "超级用户");
    EXPECT_EQ(Screen->ActiveForm(), hub) << "the window was closed and freed";
  }
}

// The main window's 营业查询, 订单状态查询 and 历史明细查询 open their
// windows with the short-cut keys off, and on again afterwards.
TEST_F(OrderSearchTest, TheMainWindowOpensTheHubAndBothSearches) {
  auto* main = new TKCGLMDMainForm(nullptr);
  script.Set({[] { Press(VK_TAB); }, [] { Type("583160"); }, [] { Press(VK_F5); }});
  script.Attach();
  main->Show();
  Pump();
  ASSERT_EQ(main->UIf().EMPID, "Admin");
  struct Case {
    TAction* action;
    String caption;
  };
  const Case cases[] = {{main->atSellFindBase, "营业查询"},
                        {main->atSearchCheckoutStateBase, "订单状态查询"},
                        {main->atSearchHistoryRecBase, "历史明细查询"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    String caption;
    TShortCut keyInside = 1;
    HWND parent = nullptr;
    script.Set({[&] {
      auto* w = dynamic_cast<TBaseForm*>(Screen->ActiveForm());
      ASSERT_NE(w, nullptr);
      caption = w->suBaseForm->GetCaption();
      parent = w->ParentHandle();
      keyInside = main->atStartOrderBase->ShortCut();
      w->Close();
    }});
    script.Attach();
    c.action->Execute();
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(parent, main->Handle());
    EXPECT_EQ(keyInside, 0) << "the keys are off while the window is open";
    EXPECT_EQ(main->atStartOrderBase->ShortCut(), VK_F2);
  }
  script.Detach();
  main->SetQuietClose(true);
  delete main;
  Pump();
}
