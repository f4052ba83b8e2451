// The order searches and the sales query hub end to end: orders closed on
// a copy of the built database, the windows driven by injected keys and
// clicks, then what they list, the bill detail they print (the minimum
// charge as the total) and the windows the hub and the main window open.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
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
#include "UMemberMainForm.h"
#include "UOthCheckOutForm.h"
#include "SalesData.h"
#include "SalesQueryTestSupport.h"
#include "UKCGLMDMainForm.h"
#include "UOrderRep.h"
#include "USellOnCreditForm.h"
#include "db/JetSql.h"
#include "gridA/Wwdbgrid.h"
#include "report/ReportPreview.h"
#include "rtl/DateUtils.h"
#include "rtl/FreedMemory.h"
#include "rtl/SysUtils.h"
#include "skin/SUIPageControl.h"

namespace fs = std::filesystem;

namespace {

}  // namespace

// The checked build's allocator (the address sanitizer's) keeps what is
// freed in a quarantine of its own and gives no page back by itself; there
// it is told to before memory is measured. The ordinary build has no such
// call and measures what the program itself gives back.
extern "C" void __sanitizer_purge_allocator() __attribute__((weak));

namespace {

// The memory the process holds (resident), in bytes.
double Resident() {
  if (__sanitizer_purge_allocator) __sanitizer_purge_allocator();
  long size = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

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
  // An order number (sixteen characters, the counter's number at its end)
  // shows whole in its column: its text, from the cell's margin, ends
  // before the column's line.
  ASSERT_EQ(today.size(), 16u);
  TColumn* number = nullptr;
  for (int i = 0; i < search->dgOrderInfo->Columns()->Count(); ++i)
    if (search->dgOrderInfo->Columns()->Items(i)->FieldName() == "OrderID") number = search->dgOrderInfo->Columns()->Items(i);
  ASSERT_NE(number, nullptr);
  TBitmap measure;
  measure.Canvas()->Font()->Assign(search->dgOrderInfo->Font());
  EXPECT_LE(2 + measure.Canvas()->TextWidth(today) + 1, number->Width()) << today;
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

// ---------------------------------------------------------------------------
// Orders settled at the checkout by keys (paid in parts with change, given
// free, returned, for members in use and since stopped), then looked up in
// the searches and the member order list through typed numbers, typed
// periods, chosen states and clicked rows. What each row shows is worked
// out here from the prices and from what was handed over.

namespace {

// One sale: the line's price, the member it was taken for, the state it is
// settled in and what is handed over for it.
struct Sale {
  const char* total;
  const char* member;  // nullptr: a walk-in guest
  const char* state;   // 免费 and 退单 are checked, with nothing handed over
  const char* cash;
  const char* voucher = "0";  // a voucher and a card: paid in parts
  const char* card = "0";
};

const char* const kCard = "6222020200112233";

// The keys that settle a sale in the checkout: the option checked (Tab from
// the amount: five to 订单免费, six to 订单退单), the cash typed, or the
// split dialog (F9) with its three parts checked and typed, the card's
// number after its amount; then OK, yes and Enter on the message.
String KeysOf(const Sale& s) {
  const String state = s.state;
  String keys;
  if (state == "免费" || state == "退单") {
    for (int i = 0; i < (state == "免费" ? 5 : 6); ++i) keys += "TAB ";
    keys += "SP";
  } else if (String(s.voucher) == "0" && String(s.card) == "0") {
    keys = s.cash;
  } else {
    // Leaving an amount goes to 确定; back from there to the next box.
    keys = String("F9 SP ") + s.cash + " TAB STAB STAB STAB SP " + s.voucher + " TAB STAB STAB SP " + s.card +
           " TAB " + kCard;
  }
  return keys + " F5 Y RET";
}

}  // namespace

class SettledOrderSearchTest : public OrderSearchTest {
 protected:
  void SetUp() override {
    OrderSearchTest::SetUp();
    Exec("update SysConfigure set StartupDiscount = 0, Discount = 1, AutodRound = 0, AutoTruncInt = 0, "
         "MemberPaySum = 1, PaySumCoef = 2");
    Db->LoadSysConfigure();
  }

  // The member's discount as stored, 1 for a walk-in guest.
  Currency DiscountOf(const char* member) {
    return member ? Scalar("select MemDiscount from MemberInfo where MemberCode = " + SqlQuoted(member)).AsCurrency()
                  : Currency(1);
  }
  // An order of one line priced at the sale's total, taken for its member
  // as the take-away entry stores it, settled by the sale's keys in the
  // checkout the take-away list opens. Answers its id; `refused` counts the
  // messages that the member could not be used.
  String Settle(const Sale& s, int* refused = nullptr) {
    const String id = NewOneLineOrder(TableCashier, StrToCurr(s.total), Date() + EncodeTime(8, ++count, 0, 0));
    if (s.member) {
      const String code = s.member;
      Exec("update OrderInfo set IsMemberOrder = 1, MemberCode = " + SqlQuoted(code) + ", MemberName = " +
           SqlQuoted(Scalar("select MemberName from MemberInfo where MemberCode = " + SqlQuoted(code)).AsString()) +
           ", MemberDiscount = " + FormatCurr("0.0000", DiscountOf(s.member)) + " where OrderID = " + SqlQuoted(id));
    }
    TAnswerWhenShown refusal("本单按原价结账", VK_RETURN);
    std::unique_ptr<TOthCheckOutForm> checkout(OpenTakeAwayCheckout(TableCashier, id));
    EXPECT_NE(checkout, nullptr);
    if (!checkout) return id;
    checkout->cbPrintOrder->SetChecked(false);
    // The voucher the keys name is numbered as its face value.
    if (String(s.voucher) != "0") StoreVoucher(s.voucher, s.voucher);
    Keys(KeysOf(s));
    Pump(20);
    EXPECT_EQ(checkout->ModalResult(), mrOk) << KeysOf(s);
    if (refused) *refused = refusal.Answered();
    return id;
  }
  // Settles the sales in turn, the member of each taken; answers their ids.
  std::vector<String> SettleAll(const std::vector<Sale>& sales) {
    std::vector<String> ids;
    for (const Sale& s : sales) {
      SCOPED_TRACE(KeysOf(s));
      int refused = 0;
      ids.push_back(Settle(s, &refused));
      EXPECT_EQ(refused, 0);
    }
    return ids;
  }
  // What the customer paid for a sale: the parts handed over less the
  // change, which is what they come to beyond the amount due.
  static Currency Takings(const Sale& s, const Currency& due) {
    const Currency handed = StrToCurr(s.cash) + StrToCurr(s.voucher) + StrToCurr(s.card);
    return String(s.state) == "结账" ? std::min(handed, due) : Currency();
  }

  // What a list of order heads shows, row by row: column title -> text.
  using Rows = std::vector<std::map<String, String>>;
  static Rows Shown(TDBGrid* grid) {
    Rows rows;
    TDataSet* set = grid->DataSource()->DataSet();
    for (set->First(); !set->Eof(); set->Next()) {
      std::map<String, String>& row = rows.emplace_back();
      for (int i = 0; i < grid->Columns()->Count(); ++i) {
        TColumn* c = grid->Columns()->Items(i);
        row[c->Title()->Caption()] = c->Field() ? c->Field()->DisplayText() : String();
      }
    }
    set->First();
    return rows;
  }
  static Rows Shown(TwwDBGrid* grid) {
    Rows rows;
    TDataSet* set = grid->DataSource()->DataSet();
    for (set->First(); !set->Eof(); set->Next()) {
      std::map<String, String>& row = rows.emplace_back();
      for (int i = 0; i < grid->ColumnCount(); ++i) row[grid->ColumnByIndex(i)->DisplayLabel()] = grid->GetCellText(i);
    }
    set->First();
    return rows;
  }
  // Clicks data row `row` (0 the first) of a grid with a title row and an
  // indicator column.
  static void ClickRow(TCustomGrid* grid, int row) {
    const TRect r = grid->CellRect(1, row + 1);
    SimulateClick(grid->Handle(), r.left + 4, (r.top + r.bottom) / 2);
    Pump();
  }
  // Clicks into an edit, empties it and types the text.
  static void TypeInto(TWinControl* edit, const String& text) {
    ClickOn(edit);
    Pump();
    ClearFocusedEdit();
    Type(text);
    Pump();
  }
  // Clicks into the year of a date picker and types the day's digits.
  static void TypeDay(TDateTimePicker* picker, TDateTime day) {
    SimulateClick(picker->Handle(), 6, picker->Height() / 2);
    Pump();
    Type(FormatDateTime("yyyymmdd", day));
    Pump();
  }
  // The moments a settlement can be stamped with, as stored texts.
  static String Stamp() { return FormatDateTime("yyyy-MM-dd HH:mm:ss", Now()); }
};

// A day of counter sales: paid in cash with change, in cash, vouchers and a
// card with change, given free and returned. Each order found by its typed
// number, and the day by its typed period, shows its state, the price, what
// was taken (tendered less the change; nothing for the free and returned
// orders), the checkout's time and operator and its line.
TEST_F(SettledOrderSearchTest, SplitFreeAndReturnedOrdersInBothSearches) {
  const std::vector<Sale> sales = {
      {"57.80", nullptr, "结账", "100"},
      {"100.00", nullptr, "结账", "40", "20", "50"},
      {"12.34", nullptr, "免费", "0"},
      {"18.00", nullptr, "退单", "0"},
  };
  const String from = Stamp();
  const std::vector<String> ids = SettleAll(sales);
  ASSERT_FALSE(HasFatalFailure());
  const String to = Stamp();
  // The split is booked in its three parts: the change comes out of the cash.
  {
    const Sale& split = sales[1];
    const Currency change =
        StrToCurr(split.cash) + StrToCurr(split.voucher) + StrToCurr(split.card) - StrToCurr(split.total);
    ASSERT_EQ(FormatCurr("0.00", change), "10.00");
    auto head = Query("select * from OrderInfo where OrderID = " + SqlQuoted(ids[1]));
    EXPECT_EQ(head->FieldByName("CashIncome")->AsCurrency(), StrToCurr(split.cash) - change);
    EXPECT_EQ(head->FieldByName("TokenIncome")->AsCurrency(), StrToCurr(split.voucher));
    EXPECT_EQ(head->FieldByName("CreditCardIncome")->AsCurrency(), StrToCurr(split.card));
    EXPECT_EQ(head->FieldByName("CreditCardID")->AsString(), kCard);
  }

  // What the order list shows of sale i, and of its line.
  auto expectRow = [&](const std::map<String, String>& row, size_t i) {
    const Sale& s = sales[i];
    SCOPED_TRACE(KeysOf(s));
    const Currency total = StrToCurr(s.total);
    EXPECT_EQ(row.at("订单编号"), ids[i]);
    EXPECT_EQ(row.at("订单状态"), s.state);
    EXPECT_EQ(row.at("消费金额"), FormatCurr("0.00", total));
    EXPECT_EQ(row.at("实付金额"), FormatCurr("0.00", Takings(s, total)));
    EXPECT_EQ(row.at("签单优惠"), "0.00");
    EXPECT_EQ(row.at("结账人员"), "超级用户");
    EXPECT_EQ(row.at("会员"), "否");
    const String settled = row.at("结账时间");
    EXPECT_TRUE(settled >= from && settled <= to) << settled;
  };
  auto expectLine = [&](TOrderSearchBaseForm* search, size_t i, const char* nameTitle) {
    const Rows lines = Shown(search->dgTableOrderList);
    ASSERT_EQ(lines.size(), 1u);
    const String price = FormatCurr("0.00", StrToCurr(sales[i].total));
    EXPECT_EQ(lines[0].at(nameTitle), "宫保鸡丁");
    EXPECT_EQ(lines[0].at("金额"), price);
    EXPECT_EQ(lines[0].at("打折"), "100.00%");
  };

  {
    SCOPED_TRACE("历史明细查询");
    auto* search = Open<TSearchHistoryRecForm>();
    for (size_t i = 0; i < ids.size(); ++i) {
      TypeInto(search->etOrderID, ids[i]);
      Press(VK_F5);
      Pump();
      const Rows rows = Shown(search->dgOrderInfo);
      ASSERT_EQ(rows.size(), 1u) << ids[i];
      expectRow(rows[0], i);
      expectLine(search, i, "商品名称");
    }
    // The day typed as the period: all four, and what they took together.
    TypeInto(search->etOrderID, "");
    TypeDay(search->dtBeginDate, Date());
    TypeDay(search->dtEndDate, Date());
    Press(VK_F5);
    Pump();
    EXPECT_EQ(FormatDateTime("yyyy-MM-dd", search->dtBeginDate->DateTime()), FormatDateTime("yyyy-MM-dd", Date()));
    const Rows rows = Shown(search->dgOrderInfo);
    ASSERT_EQ(rows.size(), ids.size());
    Currency taken;
    for (size_t i = 0; i < ids.size(); ++i) {
      expectRow(rows[i], i);
      taken += Takings(sales[i], StrToCurr(sales[i].total));
    }
    EXPECT_EQ(FormatCurr("0.00", taken), "157.80");
    // The free order clicked: its line, and its bill printed as free.
    ClickRow(search->dgOrderInfo, 2);
    EXPECT_EQ(search->OrderID(), ids[2]);
    expectLine(search, 2, "商品名称");
    const Printed printed = PrintByKey(search);
    EXPECT_EQ(printed.Title, "[免费]明细报表");
    EXPECT_EQ(printed.Total, "12.34");
    SaveWindowPng(search, "history_search_settled_by_keys");
    // The day before holds none of them.
    TypeDay(search->dtBeginDate, Date() - 1);
    TypeDay(search->dtEndDate, Date() - 1);
    Press(VK_F5);
    Pump();
    EXPECT_TRUE(Shown(search->dgOrderInfo).empty());
    EXPECT_EQ(search->OrderID(), "--");
    delete Form;
    Form = nullptr;
  }
  {
    SCOPED_TRACE("订单状态查询");
    auto* search = Open<TSearchCheckoutStateForm>();
    struct Case {
      TsuiRadioButton* radio;
      String number;
      std::vector<size_t> listed;
    };
    const Case cases[] = {
        {search->R1, "", {0, 1}},
        {search->R4, "", {2}},
        {search->R2, "", {3}},
        {search->R2, ids[3], {3}},
        {search->R4, ids[2], {2}},
        {search->R1, ids[1], {1}},
        {search->R2, ids[2], {3}},  // the free order is no returned one: the period's
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.radio->Caption() + " " + c.number);
      ClickOn(c.radio);
      Pump();
      TypeInto(search->etOrderID, c.number);
      Press(VK_F5);
      Pump();
      const Rows rows = Shown(search->dgOrderInfo);
      ASSERT_EQ(rows.size(), c.listed.size());
      for (size_t k = 0; k < rows.size(); ++k) expectRow(rows[k], c.listed[k]);
      expectLine(search, c.listed[0], "项目名称");
    }
    ClickOn(search->R2);
    Pump();
    TypeInto(search->etOrderID, "");
    Press(VK_F5);
    Pump();
    EXPECT_EQ(PrintByKey(search).Title, "[退单]明细报表");
    SaveWindowPng(search, "state_search_settled_by_keys");
  }
}

// The member order list (会员消费查询): 张伟's orders paid in cash, in parts
// and given free or returned, 王芳's paid while she was in use and one
// taken for her after she was stopped, which is settled as a walk-in
// guest's at its full price. Each order found by its typed number shows
// the price and what was taken at the member's discount (nothing for the
// free and returned ones); what each member's rows took is the
// consumption, and the points, shown for that member in the member list.
TEST_F(SettledOrderSearchTest, MemberOrdersOfMembersInUseStoppedAndPaidInParts) {
  const char* const zhang = "13800001";  // 金卡会员, 0.88
  const char* const wang = "13800002";   // 银卡会员, 0.89
  const std::vector<Sale> sales = {
      {"50.00", zhang, "结账", "50"},
      {"100.00", zhang, "结账", "30", "20", "38"},  // 88.00 due
      {"12.50", zhang, "免费", "0"},
      {"9.00", zhang, "退单", "0"},
      {"20.00", wang, "结账", "20"},
  };
  const String from = Stamp();
  const std::vector<String> ids = SettleAll(sales);
  ASSERT_FALSE(HasFatalFailure());
  // 王芳 stopped; an order taken for her before is settled at its full
  // price, as a walk-in guest's; so is a walk-in guest's own.
  Exec("update MemberInfo set UserState = '停用' where MemberCode = " + SqlQuoted(wang));
  const Sale afterStop{"30.00", wang, "结账", "30"};
  int refused = 0;
  const String stopped = Settle(afterStop, &refused);
  EXPECT_EQ(refused, 1);
  const String walkIn = Settle({"8.80", nullptr, "结账", "10"});
  const String to = Stamp();
  EXPECT_EQ(Scalar("select PaidUpM from OrderInfo where OrderID = " + SqlQuoted(stopped)).AsCurrency(),
            StrToCurr(afterStop.total));

  auto* members = Open<TMemberMainForm>();
  // The tab of the member orders, clicked.
  auto clickTab = [&](int index) {
    TsuiTabControlTopPanel* strip = members->suiPCSysSet->TopPanel();
    int x = strip->LeftMargin();
    for (int i = strip->FirstShownTab(); i < index; ++i)
      if (strip->TabVisible(i)) x += strip->TabWidth(i);
    SimulateClick(strip->Handle(), x + strip->TabWidth(index) / 2, strip->Height() / 2);
    Pump();
  };
  clickTab(1);
  ASSERT_EQ(members->suiPCSysSet->ActivePage(), members->suiTabSheet2);
  TsuiButton* find = nullptr;
  for (int i = 0; i < members->ComponentCount() && !find; ++i)
    if (auto* b = dynamic_cast<TsuiButton*>(members->Components(i)); b && b->Action() == members->atFindMemberOrderInfo)
      find = b;
  ASSERT_NE(find, nullptr);

  // What the list shows of sale i.
  std::map<String, Currency> taken;
  std::map<String, int> points;
  auto expectRow = [&](const std::map<String, String>& row, size_t i) {
    const Sale& s = sales[i];
    SCOPED_TRACE(ids[i]);
    const Currency total = StrToCurr(s.total);
    const Currency due = total * DiscountOf(s.member);
    EXPECT_EQ(row.at("订单编号"), ids[i]);
    EXPECT_EQ(row.at("会员编号"), s.member);
    EXPECT_EQ(row.at("会员名称"), String(s.member) == zhang ? "张伟" : "王芳");
    EXPECT_EQ(row.at("订单状态"), s.state);
    EXPECT_EQ(row.at("应收金额"), FormatCurr("0.00", total));
    EXPECT_EQ(row.at("实收金额"), FormatCurr("0.00", Takings(s, due)));
    const String settled = row.at("结账时间");
    EXPECT_TRUE(settled >= from && settled <= to) << settled;
  };
  std::vector<size_t> all;
  for (size_t i = 0; i < ids.size(); ++i) {
    all.push_back(i);
    const Currency due = StrToCurr(sales[i].total) * DiscountOf(sales[i].member);
    taken[sales[i].member] += Takings(sales[i], due);
    if (String(sales[i].state) == "结账") points[sales[i].member] += static_cast<int>(due.Trunc()) / 2;
  }
  struct Case {
    String typed;
    std::vector<size_t> listed;
  };
  const Case cases[] = {
      {ids[1], {1}},  // paid in parts
      {ids[2], {2}},  // free
      {ids[3], {3}},  // returned
      {ids[4], {4}},  // the stopped member's, paid while in use
      {stopped, all},  // no member order: the period's
      {walkIn, all},
      {"", all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("typed " + c.typed);
    TypeInto(members->etOrderID, c.typed);
    ClickOn(find);
    Pump();
    const Rows rows = Shown(members->dgOrderInfo);
    ASSERT_EQ(rows.size(), c.listed.size());
    for (size_t k = 0; k < rows.size(); ++k) expectRow(rows[k], c.listed[k]);
    EXPECT_EQ(members->OrderID(), ids[c.listed[0]]);
  }
  // The day typed as the period; the split clicked shows its line.
  TypeDay(members->dtBeginDate, Date());
  TypeDay(members->dtEndDate, Date());
  ClickOn(find);
  Pump();
  EXPECT_EQ(members->dtBeginDate->Date(), Date());
  ASSERT_EQ(Shown(members->dgOrderInfo).size(), all.size());
  ClickRow(members->dgOrderInfo, 1);
  EXPECT_EQ(members->OrderID(), ids[1]);
  const Rows lines = Shown(members->dgTableOrderList);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].at("商品名称"), "宫保鸡丁");
  EXPECT_EQ(lines[0].at("金额"), "100.00");
  SaveWindowPng(members, "member_orders_settled_by_keys");
  EXPECT_EQ(FormatCurr("0.00", taken[zhang]), "132.00");  // 44.00 + 88.00

  // The member list: what each member's rows took is the member's
  // consumption; the stopped member's later order added nothing.
  clickTab(0);
  ASSERT_EQ(members->suiPCSysSet->ActivePage(), members->suiTSTableInfo);
  std::map<String, std::map<String, String>> listed;
  for (const auto& row : Shown(members->wwDBGrid1)) listed[row.at("会员编号")] = row;
  for (const char* code : {zhang, wang}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(StrToCurr(listed.at(code).at("消费累积")), taken[code]);
    EXPECT_EQ(listed.at(code).at("当前积分"), IntToStr(points[code]));
  }
  EXPECT_EQ(listed.at(wang).at("用户状态"), "停用");
  EXPECT_EQ(listed.at(zhang).at("用户状态"), "使用");
}

// The history search tells the member orders from the others: the split of
// a member in use is a member order that took its discounted amount, the
// order taken for a member since stopped a walk-in guest's at full price.
TEST_F(SettledOrderSearchTest, HistorySearchShowsWhichOrdersWereAMembers) {
  const char* const zhang = "13800001";  // 0.88
  const Sale split{"100.00", zhang, "结账", "30", "20", "50"};
  const String splitId = Settle(split);
  Exec("update MemberInfo set UserState = '停用' where MemberCode = " + SqlQuoted(zhang));
  const Sale afterStop{"30.00", zhang, "结账", "30"};
  int refused = 0;
  const String stoppedId = Settle(afterStop, &refused);
  EXPECT_EQ(refused, 1);
  struct Case {
    String id;
    const Sale* sale;
    Currency due;
    const char* member;
  };
  const Case cases[] = {
      {splitId, &split, StrToCurr(split.total) * DiscountOf(zhang), "是"},
      {stoppedId, &afterStop, StrToCurr(afterStop.total), "否"},
  };
  auto* search = Open<TSearchHistoryRecForm>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TypeInto(search->etOrderID, c.id);
    Press(VK_F5);
    Pump();
    const Rows rows = Shown(search->dgOrderInfo);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("会员"), c.member);
    EXPECT_EQ(rows[0].at("消费金额"), FormatCurr("0.00", StrToCurr(c.sale->total)));
    EXPECT_EQ(rows[0].at("实付金额"), FormatCurr("0.00", Takings(*c.sale, c.due)));
  }
}

// A year's 历史明细 list gives its memory back when its window closes: the
// lists of the data module it showed are closed, and the process holds
// about what it held before the window opened.
TEST_F(OrderSearchTest, AYearsListGivesItsMemoryBackWhenItsWindowCloses) {
  GenerateYearOfOrders(Db->ADOMainC, 2013, 12000);
  const int year = static_cast<int>(Scalar("select count(*) from OrderInfo where EndDatetime >= '2013-01-01' and "
                                           "EndDatetime <= '2013-12-31 23:59:59'").AsInteger());
  ASSERT_GT(year, 10000);
  // The window opened and closed once on its own eight days first: what
  // any first opening loads (its form, fonts, statements) is not the year's.
  Open<TSearchHistoryRecForm>();
  delete Form;
  Form = nullptr;
  Pump();
  ReturnFreedMemory();
  const double before = Resident();
  auto* search = Open<TSearchHistoryRecForm>();
  search->dtBeginDate->SetDateTime(EncodeDate(2013, 1, 1));
  search->dtEndDate->SetDateTime(EncodeDate(2013, 12, 31) + EncodeTime(23, 59, 59, 0));
  Press(VK_F5);
  Pump();
  ASSERT_EQ(Db->asOrderInfo->RecordCount(), year);
  const double shown = Resident() - before;
  // Closed as a person closes it (F4 or the close button ends its modal
  // loop; the opener then frees it).
  delete Form;
  Form = nullptr;
  Pump();
  const double after = Resident() - before;
  EXPECT_FALSE(Db->asOrderInfo->Active()) << "the year's rows are held after the window closed";
  ASSERT_GT(shown, 8e6) << "a year's list takes memory while it is shown";
  // What stays is the engine's page cache (2 MB at most), not the rows.
  EXPECT_LT(after, shown / 2) << "held " << after / 1e6 << " MB of the " << shown / 1e6 << " MB the list took";
}
