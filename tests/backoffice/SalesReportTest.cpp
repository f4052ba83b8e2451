// The day and month reports and the in-shop and left-shop details end to
// end, on a copy of the built database holding a year of generated orders:
// the lists chosen by opening time and state, every footer count and sum
// against the same figures computed here from the stored rows, the printed
// month report read back from the PDF, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <regex>
#include <set>
#include <filesystem>
#include <map>

#include "../FakeClock.h"
#include "FmCountPicRep.h"
#include "FmDayMonthRep.h"
#include "FmOnOrOffRep.h"
#include "FmSearchCheckoutState.h"
#include "FmSearchHistoryRec.h"
#include "FmSellFindBase.h"
#include "FmShiftInfo.h"
#include "UMemberMainForm.h"
#include "SalesData.h"
#include "SalesQueryTestSupport.h"
#include "UPrintPreviewForm.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"

namespace {

// The footer texts as the grid paints them, after the window's own handler.
struct FooterReader : TObject {
  explicit FooterReader(TDBGridEh* Grid) : grid(Grid), inner(Grid->OnGetFooterParams) {
    grid->OnGetFooterParams = TGetFooterParamsEventEh(this, &FooterReader::Get);
  }
  ~FooterReader() override { grid->OnGetFooterParams = inner; }
  void Get(TObject* Sender, int DataCol, int Row, TColumnEh* Column, TFont* Font, TColor& Background,
           TAlignment& Alignment, TGridDrawState State, String& Text) {
    inner(Sender, DataCol, Row, Column, Font, Background, Alignment, State, Text);
    texts[Column->FieldName()] = Text;
    aligned[Column->FieldName()] = Alignment;
  }
  std::map<String, String> Read() {
    texts.clear();
    grid->Invalidate();
    grid->Update();
    Application->ProcessMessages();
    return texts;
  }
  TDBGridEh* grid;
  TGetFooterParamsEventEh inner;
  std::map<String, String> texts;
  std::map<String, TAlignment> aligned;  // as of the last Read
};

// One stored order head as the reports see it.
struct StoredOrder {
  String Id, Begin, State;
  int Guests;
  Currency Due, Paid, Change;
};

// What a list's footer should read and the ids it should list.
struct Expected {
  std::vector<String> Ids;
  std::map<String, String> Footer;
};

Expected Summarise(const std::vector<const StoredOrder*>& Orders) {
  Expected e;
  long long guests = 0;
  Currency due, paid;
  for (const StoredOrder* o : Orders) {
    e.Ids.push_back(o->Id);
    guests += o->Guests;
    due += o->Due;
    paid += o->Paid - o->Change;
  }
  std::sort(e.Ids.begin(), e.Ids.end());
  e.Footer["OrderID"] = "订单数:" + IntToStr(static_cast<int>(Orders.size())) + "笔";
  e.Footer["CustomHumans"] = IntToStr(static_cast<int>(guests));
  e.Footer["AR"] = FormatFloat("#0.00", due);
  // 实付金额: what was paid less the change handed back.
  e.Footer["NetPayment"] = FormatFloat("#0.00", paid);
  return e;
}

String Day(int DaysAgo) { return FormatDateTime("yyyy-MM-dd", Date() - DaysAgo); }

const char* const kStates[] = {"所有账单", "结账", "消费", "预订", "退单", "取消",
                               "免费",     "挂账", "外卖", "挂单", "寄存"};

}  // namespace

class SalesReportTest : public SalesQueryTest {
 protected:
  void SetUp() override {
    SalesQueryTest::SetUp();
    GenerateYearOfOrders(Db->ADOMainC, 2013, 3000);
  }
  // Every stored head, read once.
  const std::vector<StoredOrder>& Stored() {
    if (stored.empty()) {
      auto q = Query("select OrderID, BeginDatetime, OrderState, CustomHumans, AR, CusPayment, OddChange from OrderInfo");
      for (q->First(); !q->Eof(); q->Next())
        stored.push_back({q->FieldByName("OrderID")->AsString(), q->FieldByName("BeginDatetime")->AsString(),
                          q->FieldByName("OrderState")->AsString(), q->FieldByName("CustomHumans")->AsInteger(),
                          q->FieldByName("AR")->AsCurrency(), q->FieldByName("CusPayment")->AsCurrency(),
                          q->FieldByName("OddChange")->AsCurrency()});
    }
    return stored;
  }
  // The stored heads opened from `From` to `To` (texts compared as stored)
  // in `State` ("所有账单" for every state; a leading '!' for every state
  // but the one named).
  Expected Select(const String& From, const String& To, const String& State) {
    std::vector<const StoredOrder*> chosen;
    for (const StoredOrder& o : Stored()) {
      if (o.Begin < From || o.Begin > To) continue;
      if (State == "所有账单" || (State[0] == '!' ? o.State != State.substr(1) : o.State == State))
        chosen.push_back(&o);
    }
    return Summarise(chosen);
  }
  void Check(TDBGridEh* Grid, const Expected& e) {
    EXPECT_EQ(Ids(Grid->DataSource()->DataSet()), e.Ids);
    FooterReader footer(Grid);
    const auto shown = footer.Read();
    for (const auto& [field, text] : e.Footer) EXPECT_EQ(shown.at(field), text) << field;
  }

  // Prints a list through its preview into a fresh PDF; answers its text.
  std::string Printed(TAction* Print) {
    for (const auto& e : std::filesystem::directory_iterator(printDir)) std::filesystem::remove(e.path());
    script.Set({[&] {
                  auto* preview = dynamic_cast<TPrintPreviewForm*>(Screen->ActiveForm());
                  ASSERT_NE(preview, nullptr);
                  SaveWindowPng(preview, "takings_preview");
                  Press(VK_F5);
                },
                [] { Press(VK_RETURN); },
                [] { Press(VK_F4); }});
    script.Attach();
    Print->Execute();
    Pump(20);
    script.Detach();
    EXPECT_TRUE(script.Done());
    return PdfText(printDir.string());
  }

  std::vector<StoredOrder> stored;
};

TEST_F(SalesReportTest, OpensOnYesterdayAndTodayWithTheLocalMonthChosen) {
  // Far east of UTC the local month starts hours before the UTC one.
  const char* savedTz = getenv("TZ");
  const std::string saved = savedTz ? savedTz : "";
  setenv("TZ", "XST-14", 1);
  tzset();
  auto* w = Open<TDayMonthRepForm>();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The days the window shows are the zone's days, not the test machine's.
  const String yesterday = Day(1), today = Day(0);
  if (savedTz) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  EXPECT_EQ(w->Caption(), "日/月营业报表");
  EXPECT_EQ(w->cbYear->Text(), IntToStr(local.tm_year + 1900));
  EXPECT_EQ(w->cbMon->Text(), FormatFloat("00", static_cast<long double>(local.tm_mon + 1)));
  // From 2006 to the year after the clock's.
  EXPECT_EQ(w->cbYear->Items()->Count(), local.tm_year + 1900 + 1 - 2006 + 1);
  EXPECT_EQ(w->cbYear->Items()->Strings(0), "2006");
  EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss", w->dtBeginDate->DateTime()).substr(0, 10), yesterday);
  EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss", w->dtEndDate->DateTime()), today + " 23:59:59");
  for (TsuiComboBox* states : {w->cbOrderState, w->cbMonOrderState}) {
    ASSERT_EQ(states->Items()->Count(), 11);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(states->Items()->Strings(i), kStates[i]);
    EXPECT_EQ(states->Text(), "所有账单");
  }
  EXPECT_TRUE(w->asOrderInfo->Active());
  EXPECT_FALSE(w->asMonthOrderInfo->Active()) << "the month list waits until it is asked for";
  EXPECT_EQ(w->DayGrid->EvenRowColor(), static_cast<TColor>(15851156));
  EXPECT_EQ(w->DayGrid->FooterColor(), clYellow);
}

// The month page before its first query: no rows, and the money columns'
// footers read as money.
TEST_F(SalesReportTest, TheMonthPageBeforeItsFirstQueryShowsMoneyAsMoney) {
  auto* w = Open<TDayMonthRepForm>();
  w->suiPageControl1->SetActivePage(w->tsMonth);
  Pump();
  ASSERT_FALSE(w->asMonthOrderInfo->Active());
  FooterReader month(w->MonthGrid);
  const auto footer = month.Read();
  EXPECT_EQ(footer.at("AR"), "0.00");
  EXPECT_EQ(footer.at("NetPayment"), "0.00");
  EXPECT_EQ(footer.at("CustomHumans"), "0");  // a count of people stays a whole number
  EXPECT_EQ(footer.at("OrderID"), "订单数:0笔");
  SaveWindowPng(w, "month_report_empty");
}

// The month footers stand where they stand after a query before the first
// one too: the sums on the right, the order count on the left.
TEST_F(SalesReportTest, MonthFootersAreAlignedBeforeTheFirstQueryAsAfterIt) {
  auto* w = Open<TDayMonthRepForm>();
  w->suiPageControl1->SetActivePage(w->tsMonth);
  Pump();
  ASSERT_FALSE(w->asMonthOrderInfo->Active());
  FooterReader month(w->MonthGrid);
  month.Read();
  const auto before = month.aligned;
  SaveWindowPng(w, "month_report_footers_before");
  Press(VK_F5);
  Pump();
  ASSERT_TRUE(w->asMonthOrderInfo->Active());
  month.Read();
  EXPECT_EQ(before, month.aligned);
  EXPECT_EQ(month.aligned.at("AR"), taRightJustify);
  EXPECT_EQ(month.aligned.at("OrderID"), taLeftJustify);
}

// The 顾客信息 column of every order list shows a member's take-away
// customer text ("name[level]", here with a three-character name) whole.
TEST_F(SalesReportTest, CustomerColumnsShowAMembersTextWhole) {
  const String text = "欧阳娜[银卡会员]";
  const String id = AddOrderHead(Db->ADOMainC, Day(0) + " 12:00:00", Day(0) + " 13:00:00", "外卖", "17.50", 1);
  Db->ADOMainC->Execute("update OrderInfo set CustomInfo = " + SqlQuoted(text) + " where OrderID = '" + id + "'");
  auto* day = Open<TDayMonthRepForm>();
  day->suiPageControl1->SetActivePage(day->tsMonth);
  Press(VK_F5);
  Pump();
  SaveWindowPng(day, "month_report_customer");
  auto* shop = Open<TOnOrOffRepForm>();
  shop->suiPageControl1->SetActivePage(shop->tsOff);
  Pump();
  SaveWindowPng(shop, "left_shop_customer");
  TBitmap measure;
  for (TDBGridEh* grid : {day->DayGrid, day->MonthGrid, shop->OnGrid, shop->OffGrid}) {
    SCOPED_TRACE(grid->Name());
    measure.Canvas()->Font()->Assign(grid->Font());
    bool found = false;
    for (int i = 0; i < grid->Columns()->Count(); ++i) {
      TColumnEh* c = grid->Columns()->Items(i);
      if (c->FieldName() != "CustomInfo") continue;
      found = true;
      EXPECT_GE(c->Width(), measure.Canvas()->TextWidth(text) + 4);
    }
    EXPECT_TRUE(found);
  }
}

// Orders are chosen by their opening time: one opened yesterday at 23:50
// and closed today at 00:10 is yesterday's, and so is one opened in the
// day's last second.
TEST_F(SalesReportTest, TheDayListChoosesOrdersByTheirOpeningTime) {
  const String late = AddOrderHead(Db->ADOMainC, Day(1) + " 23:50:00", Day(0) + " 00:10:00", "结账", "88.80", 2);
  const String last = AddOrderHead(Db->ADOMainC, Day(1) + " 23:59:59", Day(0) + " 00:20:00", "结账", "66.60", 1);
  auto* w = Open<TDayMonthRepForm>();
  struct Case {
    int fromDaysAgo, toDaysAgo;
    bool listed;
  };
  for (const Case& c : {Case{1, 1, true}, Case{0, 0, false}, Case{2, 0, true}, Case{0, 1, false}}) {
    SCOPED_TRACE(IntToStr(c.fromDaysAgo) + ".." + IntToStr(c.toDaysAgo));
    w->dtBeginDate->SetDateTime(Date() - c.fromDaysAgo);
    w->dtEndDate->SetDateTime(Date() - c.toDaysAgo);
    Press(VK_F5);
    Pump();
    const std::vector<String> ids = Ids(w->asOrderInfo);
    for (const String& id : {late, last}) EXPECT_EQ(std::count(ids.begin(), ids.end(), id), c.listed ? 1 : 0) << id;
  }
}

// Every footer of the day list equals the figures of the stored rows, for
// every state choice.
TEST_F(SalesReportTest, DayFootersEqualTheStoredRowsForEveryState) {
  auto* w = Open<TDayMonthRepForm>();
  w->dtBeginDate->SetDateTime(EncodeDate(2013, 3, 1));
  w->dtEndDate->SetDateTime(EncodeDate(2013, 3, 31));
  // The state combo answers the arrow keys.
  w->cbOrderState->SetFocus();
  Press(VK_DOWN);
  Pump();
  EXPECT_EQ(w->cbOrderState->Text(), "结账");
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(kStates[i]);
    w->cbOrderState->SetItemIndex(i);
    Press(VK_F5);
    Pump();
    const Expected e = Select("2013-03-01 00:00:00", "2013-03-31 23:59:59", kStates[i]);
    EXPECT_FALSE(e.Ids.empty());
    Check(w->DayGrid, e);
  }
  SaveWindowPng(w, "day_report");
}

// The month list holds every order opened in the month ("yyyy-MM-" of its
// opening time), and its footers equal the stored rows for every state.
TEST_F(SalesReportTest, MonthFootersEqualTheStoredRowsForEveryState) {
  const String first = AddOrderHead(Db->ADOMainC, "2013-06-01 00:00:00", "2013-06-01 00:30:00", "结账", "10.01", 1);
  const String last = AddOrderHead(Db->ADOMainC, "2013-06-30 23:59:59", "2013-07-01 00:20:00", "结账", "20.02", 2);
  const String before = AddOrderHead(Db->ADOMainC, "2013-05-31 23:59:59", "2013-06-01 00:10:00", "结账", "30.03", 3);
  const String after = AddOrderHead(Db->ADOMainC, "2013-07-01 00:00:00", "2013-07-01 00:40:00", "结账", "40.04", 4);
  auto* w = Open<TDayMonthRepForm>();
  w->suiPageControl1->SetActivePage(w->tsMonth);
  Pump();
  w->cbYear->SetItemIndex(w->cbYear->Items()->IndexOf("2013"));
  w->cbMon->SetItemIndex(5);
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(kStates[i]);
    w->cbMonOrderState->SetItemIndex(i);
    Press(VK_F5);
    Pump();
    Check(w->MonthGrid, Select("2013-06-01 00:00:00", "2013-06-30 23:59:59", kStates[i]));
    if (i == 0) {
      const std::vector<String> ids = Ids(w->asMonthOrderInfo);
      for (const String& in : {first, last}) EXPECT_EQ(std::count(ids.begin(), ids.end(), in), 1) << in;
      for (const String& out : {before, after}) EXPECT_EQ(std::count(ids.begin(), ids.end(), out), 0) << out;
      SaveWindowPng(w, "month_report");
    }
  }
  // The day list kept its own count.
  w->suiPageControl1->SetActivePage(w->tsDay);
  Pump();
  FooterReader day(w->DayGrid);
  EXPECT_EQ(day.Read().at("OrderID"), "订单数:" + IntToStr(w->asOrderInfo->RecordCount()) + "笔");
}

// A year or month that is no month is refused before it reaches the
// statement; the list stays as it was.
TEST_F(SalesReportTest, AMalformedMonthIsRefused) {
  auto* w = Open<TDayMonthRepForm>();
  w->suiPageControl1->SetActivePage(w->tsMonth);
  w->cbYear->SetText("2013");
  w->cbMon->SetText("6");
  Press(VK_F5);
  Pump();
  ASSERT_TRUE(w->asMonthOrderInfo->Active()) << "a one-digit month is that month";
  const int june = w->asMonthOrderInfo->RecordCount();
  EXPECT_EQ(june, static_cast<int>(Select("2013-06-01 00:00:00", "2013-06-30 23:59:59", "所有账单").Ids.size()));
  struct Case {
    const char *year, *month;
  };
  for (const Case& c : {Case{"20l3", "06"}, Case{"2013", "13"}, Case{"2013", "0"}, Case{"13", "06"},
                        Case{"2013'", "06"}, Case{"2013", "0%"}, Case{"", "06"}}) {
    SCOPED_TRACE(String(c.year) + "-" + c.month);
    w->cbYear->SetText(c.year);
    w->cbMon->SetText(c.month);
    Boxes().clear();
    Press(VK_F5);
    Press(VK_RETURN);  // waits in the queue for the message box
    Pump();
    EXPECT_EQ(BoxesText(), "警告|年份或月份不正确，请重新选择！;");
    EXPECT_EQ(w->asMonthOrderInfo->RecordCount(), june);
  }
}

// The printed month report lists every row once, with the footer's count
// and sums under it.
TEST_F(SalesReportTest, ThePrintedMonthReportHoldsEveryRowOnceAndTheFooters) {
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
  auto* w = Open<TDayMonthRepForm>();
  w->suiPageControl1->SetActivePage(w->tsMonth);
  w->cbYear->SetItemIndex(w->cbYear->Items()->IndexOf("2013"));
  w->cbMon->SetItemIndex(1);
  w->cbMonOrderState->SetItemIndex(1);  // 结账
  Press(VK_F5);
  Pump();
  const Expected e = Select("2013-02-01 00:00:00", "2013-02-28 23:59:59", "结账");
  ASSERT_EQ(Ids(w->asMonthOrderInfo), e.Ids);
  String header, footer;
  script.Set({[&] {
                auto* preview = dynamic_cast<TPrintPreviewForm*>(Screen->ActiveForm());
                ASSERT_NE(preview, nullptr);
                header = preview->GridPrint->PageHeader()->CenterText()->Text();
                footer = preview->GridPrint->PageFooter()->LeftText()->Text();
                SaveWindowPng(preview, "month_report_preview");
                Press(VK_F5);  // the print dialog
              },
              [] { Press(VK_RETURN); },
              [] { Press(VK_F4); }});
  script.Attach();
  w->atMonPrint->Execute();
  Pump(20);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(header, "\n\n月营业报表\n\n\n");
  EXPECT_EQ(footer, "打印:超级用户 时间:" + Day(0) + "\n");
  const std::string text = PdfText(printDir.string());
  ASSERT_FALSE(text.empty());
  for (const String& id : e.Ids) {
    size_t n = 0;
    for (size_t at = text.find(id); at != std::string::npos; at = text.find(id, at + 1)) ++n;
    EXPECT_EQ(n, 1u) << id;
  }
  for (const auto& [field, value] : e.Footer) EXPECT_NE(text.find(value), std::string::npos) << field << " " << value;
  EXPECT_NE(text.find("月营业报表"), std::string::npos);
  // Each row prints on one line: the columns, shrunk to the page's width,
  // still hold a settle time whole (a grid wider than the page shrinks
  // them until the time wraps under its date, each row two lines high and
  // the report twice the pages).
  const std::regex moment("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}");
  const auto whole = std::distance(std::sregex_iterator(text.begin(), text.end(), moment), std::sregex_iterator());
  EXPECT_EQ(whole, static_cast<long>(e.Ids.size())) << text.substr(0, 2000);
  // The titles print at the grid's title font size (a Chinese character is
  // one em wide), the last column included: the grid fits the page width.
  TFont* font = w->MonthGrid->TitleFont();
  const double points = -font->Height() * 72.0 / font->PixelsPerInch;
  int found = 0;
  for (const auto& [word, box] : PdfWordBoxes(printDir.string())) {
    if (word != "订单编号" && word != "结账人员") continue;
    ++found;
    EXPECT_NEAR(box.first / Utf8Count(word), points, points * 0.1) << word;
  }
  EXPECT_GE(found, 2);
}

TEST_F(SalesReportTest, AnEmptyListPrintsNothing) {
  auto* w = Open<TDayMonthRepForm>();
  w->dtBeginDate->SetDateTime(EncodeDate(2001, 1, 1));
  w->dtEndDate->SetDateTime(EncodeDate(2001, 1, 2));
  Press(VK_F5);
  Pump();
  ASSERT_TRUE(w->asOrderInfo->IsEmpty());
  Boxes().clear();
  Press(VK_RETURN);  // waits in the queue for the message box
  w->atPrint1->Execute();
  Pump();
  EXPECT_EQ(BoxesText(), "提示|没有信息可供打印;");
  EXPECT_FALSE(dynamic_cast<TPrintPreviewForm*>(Screen->ActiveForm()));
}

// The in-shop list holds the open orders of the period, the left-shop list
// every other state; both footers equal the stored rows.
TEST_F(SalesReportTest, InShopAndLeftShopSplitTheOrdersByState) {
  const char* const states[] = {"消费", "消费", "挂单", "结账", "挂账", "免费", "退单", "外卖"};
  int second = 0;
  for (const char* state : states) {
    for (int day : {0, 1}) {
      const String at = Day(day) + " 12:00:" + FormatFloat("00", static_cast<long double>(second++));
      AddOrderHead(Db->ADOMainC, at, String(state) == "消费" ? String() : Day(day) + " 13:00:00", state,
                   IntToStr(10 + second) + ".35", second % 5 + 1);
    }
  }
  AddOrderHead(Db->ADOMainC, Day(2) + " 12:00:00", "", "消费", "9.90", 1);  // before the period
  auto* w = Open<TOnOrOffRepForm>();
  EXPECT_EQ(w->Caption(), "在店/离店消费明细");
  EXPECT_EQ(w->suiPageControl1->ActivePage(), w->tsOn);
  const String from = Day(1) + " 00:00:00", to = Day(0) + " 23:59:59";
  const Expected on = Select(from, to, "消费");
  EXPECT_EQ(on.Ids.size(), 4u);
  Check(w->OnGrid, on);
  SaveWindowPng(w, "in_shop_details");
  // Changing the page queries it.
  w->suiPageControl1->SetActivePage(w->tsOff);
  Pump();
  const Expected off = Select(from, to, "!消费");
  EXPECT_EQ(off.Ids.size(), 12u);
  Check(w->OffGrid, off);
  SaveWindowPng(w, "left_shop_details");
  // F5 queries the active page with its own pickers.
  w->dtBeginDateOFF->SetDateTime(Date());
  Press(VK_F5);
  Pump();
  Check(w->OffGrid, Select(Day(0) + " 00:00:00", to, "!消费"));
  EXPECT_EQ(Ids(w->asOnOrderInfo), on.Ids) << "the other page kept its list";
}

// A day of orders with change handed back: every report, its preview and its
// PDF give as 实付金额 what was paid less the change, the same sum as the
// sales chart's turnover of the day; a held order shows no checkout time or
// operator.
TEST_F(SalesReportTest, TheTakingsArePaidLessTheChangeInEveryReport) {
  struct Order {
    const char* state;
    const char* time;
    const char* due;
    const char* paid;
    const char* change;
  };
  const Order orders[] = {
      {"结账", "11:00:01", "32.50", "50.00", "17.50"},  {"结账", "11:30:02", "61.49", "100.00", "38.51"},
      {"结账", "12:00:03", "20.00", "20.00", "0"},      {"挂账", "12:30:04", "30.00", "0", "0"},
      {"挂单", "13:40:05", "25.00", "0", "0"},          {"消费", "14:00:06", "12.50", "0", "0"},
      {"免费", "15:00:07", "0", "0", "0"},              {"退单", "15:30:08", "0", "0", "0"},
  };
  Currency net, tendered, settledNet;
  std::map<String, Currency> netOf;
  std::set<String> closed;  // closed at the checkout: settled, on account, free or returned
  for (const Order& o : orders) {
    const String begin = Day(0) + " " + o.time;
    // A held order carries the time and the operator of its holding.
    const String end = String(o.state) == "消费" ? String() : Day(0) + " 13:49:36";
    const String id = AddOrderHead(Db->ADOMainC, begin, end, o.state, o.due, 2);
    Exec(String("update OrderInfo set PaidUpM = ") + o.due + ", CusPayment = " + o.paid + ", OddChange = " +
         o.change + " where OrderID = " + SqlQuoted(id));
    const Currency paidLessChange = StrToCurr(o.paid) - StrToCurr(o.change);
    net += paidLessChange;
    tendered += StrToCurr(o.paid);
    if (String(o.state) == "结账") settledNet += paidLessChange;
    netOf[id] = paidLessChange;
    if (String(o.state) != "挂单" && String(o.state) != "消费") closed.insert(id);
  }
  const String takings = FormatFloat("#0.00", net);
  ASSERT_NE(takings, FormatFloat("#0.00", tendered)) << "a day with change";

  // The chart's turnover of the day.
  {
    auto* chart = Open<TCountPicRepForm>();
    chart->dtBeginDate->SetDateTime(Date());
    chart->dtEndDate->SetDateTime(Date());
    Press(VK_F5);
    Pump();
    ASSERT_EQ(chart->Series1->Count(), 1);
    EXPECT_DOUBLE_EQ(chart->Series1->YValue(0), settledNet.ToDouble());
    delete Form;
    Form = nullptr;
  }
  EXPECT_EQ(FormatFloat("#0.00", settledNet), takings) << "what was not settled was not paid";

  // The column of a grid titled Title.
  const auto column = [](TDBGridEh* Grid, const char* Title) -> TColumnEh* {
    for (int i = 0; i < Grid->Columns()->Count(); ++i)
      if (Grid->Columns()->Items(i)->Title()->Caption() == Title) return Grid->Columns()->Items(i);
    return nullptr;
  };
  struct Report {
    const char* name;
    std::function<TDBGridEh*()> show;
    std::function<TAction*()> print;
    String sum;
    int rows;   // of the day's orders
    int times;  // checkout times printed
  };
  TDayMonthRepForm* dayMonth = nullptr;
  TOnOrOffRepForm* onOff = nullptr;
  const Report reports[] = {
      {"日营业报表",
       [&] {
         dayMonth = Open<TDayMonthRepForm>();
         dayMonth->dtBeginDate->SetDateTime(Date());
         Press(VK_F5);
         Pump();
         return dayMonth->DayGrid;
       },
       [&] { return dayMonth->atPrint1; }, takings, 8, 6},
      {"月营业报表",
       [&] {
         dayMonth = Open<TDayMonthRepForm>();
         dayMonth->suiPageControl1->SetActivePage(dayMonth->tsMonth);
         Press(VK_F5);
         Pump();
         return dayMonth->MonthGrid;
       },
       [&] { return dayMonth->atMonPrint; }, takings, 8, 6},
      {"离店消费明细",
       [&] {
         onOff = Open<TOnOrOffRepForm>();
         onOff->suiPageControl1->SetActivePage(onOff->tsOff);
         Pump();
         return onOff->OffGrid;
       },
       [&] { return onOff->atPrint1; }, takings, 7, 6},
      {"在店消费明细",
       [&] {
         onOff = Open<TOnOrOffRepForm>();
         return onOff->OnGrid;
       },
       [&] { return onOff->atPrint1; }, "0.00", 1, 0},
  };
  for (const Report& r : reports) {
    SCOPED_TRACE(r.name);
    TDBGridEh* grid = r.show();
    TDataSet* list = grid->DataSource()->DataSet();
    TColumnEh* paid = column(grid, "实付金额");
    TColumnEh* time = column(grid, "结账时间");
    TColumnEh* by = column(grid, "结账人员");
    ASSERT_TRUE(paid && time && by);
    // Row by row, then the footer.
    int rows = 0;
    for (list->First(); !list->Eof(); list->Next()) {
      const String id = list->FieldByName("OrderID")->AsString();
      if (!netOf.count(id)) continue;
      ++rows;
      SCOPED_TRACE(id);
      EXPECT_EQ(FormatFloat("#0.00", paid->Field()->AsCurrency()), FormatFloat("#0.00", netOf[id]));
      const bool shows = closed.count(id) > 0;
      EXPECT_EQ(time->Field()->AsString().empty(), !shows);
      EXPECT_EQ(by->Field()->AsString().empty(), !shows);
    }
    EXPECT_EQ(rows, r.rows);
    {
      // The reader hands the grid its handler back before the form goes.
      FooterReader footer(grid);
      EXPECT_EQ(footer.Read().at(paid->FieldName()), r.sum);
    }
    const std::string pdf = Printed(r.print());
    if (!pdf.empty()) {
      EXPECT_NE(pdf.find(r.sum), std::string::npos) << pdf;
      EXPECT_EQ(pdf.find(FormatFloat("#0.00", tendered)), std::string::npos) << pdf;
      // The checkout time of the orders closed at the checkout, never the
      // held order's time of holding.
      int times = 0;
      for (size_t at = pdf.find("13:49:36"); at != std::string::npos; at = pdf.find("13:49:36", at + 1)) ++times;
      EXPECT_EQ(times, r.times);
    }
    delete Form;
    Form = nullptr;
  }
}

// One business day settled at the checkout by keys: cash with change, cash
// and a voucher, cash and a card, a member's bill put on account and one
// given free. The order searches, the member order list, the day report
// with its PDF and the handover show the sums worked out here from the keys:
// the takings are what was tendered less the change (nothing for the bills
// on account and free), the amount due every bill's total.
TEST_F(SalesReportTest, ADaySettledByKeysShowsItsSumsInEveryWindow) {
  Exec("update SysConfigure set StartupDiscount = 0, Discount = 1, AutodRound = 0, AutoTruncInt = 0");
  Db->LoadSysConfigure();
  Exec("delete from MemberRec");
  Exec("delete from ShiftInfo");
  // The previous handover closed the day before.
  Exec("insert into ShiftInfo (ShiftTime, EMPID_Cur, ShiftSum) values (" + SqlQuoted(Day(1) + " 23:00:00") +
       ", 'Admin', 0)");
  struct Sale {
    const char* total;
    const char* keys;
    bool member;
    const char* state;
    const char* takings;  // tendered less the change
  };
  StoreVoucher("40", "40");  // the voucher the keys name
  const Sale day[] = {
      {"57.80", "100 F5 Y RET", false, "结账", "57.80"},  // 100.00 tendered, 42.20 back
      {"100.00", "F9 SP 60 TAB STAB STAB STAB SP 40 F5 Y RET", false, "结账", "100.00"},
      {"100.00", "F9 SP 30 TAB STAB STAB SP 70 TAB 6222020200112233 F5 Y RET", false, "结账", "100.00"},
      {"88.88", "TAB TAB TAB TAB SP F5 Y RET", true, "挂账", "0.00"},
      {"12.34", "TAB TAB TAB TAB TAB SP F5 Y RET", true, "免费", "0.00"},
  };
  std::map<String, const Sale*> sold;
  std::vector<String> ids, paidIds, memberIds;
  Currency takings, due;
  int n = 0;
  for (const Sale& s : day) {
    SCOPED_TRACE(s.keys);
    const String id = SettleByKeys(StrToCurr(s.total), s.keys, s.member, Date() + EncodeTime(9, ++n, 0, 0));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Scalar("select OrderState from OrderInfo where OrderID = " + SqlQuoted(id)).AsString(), s.state);
    sold[id] = &s;
    ids.push_back(id);
    if (String(s.state) == "结账") paidIds.push_back(id);
    if (s.member) memberIds.push_back(id);
    takings += StrToCurr(s.takings);
    due += StrToCurr(s.total);
  }
  ASSERT_EQ(FormatFloat("0.00", takings), "257.80");
  ASSERT_EQ(FormatFloat("0.00", due), "359.02");

  // The order searches: each bill's takings, and their sum.
  const auto searched = [&](TOrderSearchBaseForm* Search, const std::vector<String>& Listed) {
    TDataSet* list = Db->asOrderInfo;
    ASSERT_EQ(Ids(list), Listed);
    TColumn* paid = nullptr;
    for (int i = 0; i < Search->dgOrderInfo->Columns()->Count(); ++i)
      if (Search->dgOrderInfo->Columns()->Items(i)->Title()->Caption() == "实付金额")
        paid = Search->dgOrderInfo->Columns()->Items(i);
    ASSERT_NE(paid, nullptr);
    Currency sum;
    for (list->First(); !list->Eof(); list->Next()) {
      const String id = list->FieldByName("OrderID")->AsString();
      EXPECT_EQ(paid->Field()->DisplayText(), sold.at(id)->takings) << id;
      sum += paid->Field()->AsCurrency();
    }
    list->First();
    EXPECT_EQ(FormatFloat("0.00", sum), "257.80");
  };
  {
    SCOPED_TRACE("历史明细");
    searched(Open<TSearchHistoryRecForm>(), ids);
    delete Form;
    Form = nullptr;
  }
  {
    SCOPED_TRACE("订单状态 结账");
    searched(Open<TSearchCheckoutStateForm>(), paidIds);
    delete Form;
    Form = nullptr;
  }

  {
    SCOPED_TRACE("收银明细, from the hub");
    auto* hub = Open<TSellFindBaseForm>();
    TsuiButton* button = nullptr;
    for (int i = 0; i < hub->ComponentCount() && !button; ++i)
      if (auto* b = dynamic_cast<TsuiButton*>(hub->Components(i)); b && b->Action() == hub->atCheckoutListFind)
        button = b;
    ASSERT_NE(button, nullptr);
    String caption;
    script.Set({[&] {
                  auto* search = dynamic_cast<TSearchCheckoutStateForm*>(Screen->ActiveForm());
                  ASSERT_NE(search, nullptr);
                  caption = search->suBaseForm->GetCaption();
                  searched(search, paidIds);
                },
                [] { Press(VK_F4); }});
    script.Attach();
    ClickOn(button);
    Pump(20);
    script.Detach();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(caption, "收银明细查询");
    delete Form;
    Form = nullptr;
  }

  // The member order list: the member's two bills, due and paid up.
  {
    SCOPED_TRACE("会员消费");
    auto* members = Open<TMemberMainForm>();
    members->suiPCSysSet->SetActivePageIndex(1);
    members->suiPCSysSetChange(members->suiPCSysSet);
    members->etOrderID->SetFocus();
    members->etOrderID->SetText("");
    members->atFindMemberOrderInfo->Execute();
    Pump();
    TDataSet* list = Db->asOrderInfo;
    EXPECT_EQ(Ids(list), memberIds);
    for (list->First(); !list->Eof(); list->Next()) {
      const Sale* s = sold.at(list->FieldByName("OrderID")->AsString());
      EXPECT_EQ(list->FieldByName("MemberCode")->AsString(), "13800001");
      EXPECT_EQ(list->FieldByName("AR")->AsCurrency(), StrToCurr(s->total));
      EXPECT_EQ(list->FieldByName("PaidUpM")->AsCurrency(), StrToCurr(s->total));
      EXPECT_EQ(list->FieldByName("OrderState")->AsString(), s->state);
    }
    delete Form;
    Form = nullptr;
  }

  // The day report, its footer and its PDF.
  {
    SCOPED_TRACE("日营业报表");
    auto* report = Open<TDayMonthRepForm>();
    report->dtBeginDate->SetDateTime(Date());
    Press(VK_F5);
    Pump();
    std::vector<String> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Ids(report->DayGrid->DataSource()->DataSet()), sorted);
    {
      FooterReader footer(report->DayGrid);
      const auto shown = footer.Read();
      EXPECT_EQ(shown.at("OrderID"), "订单数:5笔");
      EXPECT_EQ(shown.at("AR"), "359.02");
      EXPECT_EQ(shown.at("NetPayment"), "257.80");
    }
    const std::string pdf = Printed(report->atPrint1);
    if (!pdf.empty()) {
      EXPECT_NE(pdf.find("257.80"), std::string::npos) << pdf;
      EXPECT_NE(pdf.find("359.02"), std::string::npos) << pdf;
    }
    delete Form;
    Form = nullptr;
  }

  // The handover: cash 57.80 + 60 + 30, voucher 40, card 70.
  {
    SCOPED_TRACE("交班");
    auto* shift = Open<TShiftInfoForm>();
    Pump(10);
    const TShiftFigures& f = shift->Figures();
    EXPECT_EQ(f.CashIncome, StrToCurr("147.80"));
    EXPECT_EQ(f.TokenIncome, StrToCurr("40"));
    EXPECT_EQ(f.CreditCardIncome, StrToCurr("70"));
    EXPECT_EQ(f.OnCredit, StrToCurr("88.88"));
    EXPECT_EQ(f.BusinessSum, takings);
    EXPECT_EQ(shift->etBusinessSum->Text(), "257.80");
    shift->Close();
    Pump();
    delete Form;
    Form = nullptr;
  }
}

// After 2030 the month report opens on the clock's month, its years running
// from 2006 to the year after: the month's orders are listed and printed
// without the year being typed again.
TEST_F(SalesReportTest, AfterTheYear2030TheMonthReportOpensOnTheCurrentMonth) {
  if (!UnderFakeClock()) return RunUnderFakeClock("@2031-03-15 10:00:00");
  const String first = AddOrderHead(Db->ADOMainC, "2031-03-02 12:00:00", "2031-03-02 12:30:00", "结账", "18.50", 2);
  const String second = AddOrderHead(Db->ADOMainC, "2031-03-14 19:00:00", "2031-03-14 19:40:00", "结账", "31.00", 3);
  AddOrderHead(Db->ADOMainC, "2031-02-28 20:00:00", "2031-02-28 20:30:00", "结账", "7.00", 1);
  auto* w = Open<TDayMonthRepForm>();
  EXPECT_EQ(w->cbYear->Text(), "2031");
  EXPECT_EQ(w->cbMon->Text(), "03");
  ASSERT_EQ(w->cbYear->Items()->Count(), 2032 - 2006 + 1);
  EXPECT_EQ(w->cbYear->Items()->Strings(0), "2006");
  EXPECT_EQ(w->cbYear->Items()->Strings(w->cbYear->Items()->Count() - 1), "2032");
  w->suiPageControl1->SetActivePage(w->tsMonth);
  Pump();
  Press(VK_F5);
  Pump();
  std::vector<String> ids = {first, second};
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(Ids(w->asMonthOrderInfo), ids);
  FooterReader footer(w->MonthGrid);
  const auto shown = footer.Read();
  EXPECT_EQ(shown.at("OrderID"), "订单数:2笔");
  EXPECT_EQ(shown.at("AR"), "49.50");
  if (!HavePdfToText()) return;
  Boxes().clear();
  const std::string text = Printed(w->atMonPrint);
  EXPECT_TRUE(Boxes().empty()) << BoxesText();
  for (const String& id : ids) EXPECT_NE(text.find(id), std::string::npos) << id;
}

// Two counters' orders of one day: the day list and the order search show
// each order's counter and, with a counter chosen by the arrow keys, only
// its orders. An order stored without a counter's number is counter 01's.
TEST_F(SalesReportTest, ACounterChosenListsOnlyThatCountersOrders) {
  const String first = AddOrderHead(Db->ADOMainC, Day(0) + " 10:00:00", Day(0) + " 10:05:00", "结账", "10.00", 1);
  const String second = AddOrderHead(Db->ADOMainC, Day(0) + " 10:01:00", Day(0) + " 10:06:00", "结账", "12.00", 1);
  Exec("update OrderInfo set FrontID = '02' where OrderID = " + SqlQuoted(second));
  struct Choice {
    const char* Counter;
    std::vector<String> Listed;
  };
  const Choice choices[] = {{"所有机号", {first, second}}, {"01", {first}}, {"02", {second}}};
  auto listed = [](TDataSet* Orders) {
    std::map<String, String> counters;  // order id: the counter shown
    for (Orders->First(); !Orders->Eof(); Orders->Next())
      counters[Orders->FieldByName("OrderID")->AsString()] = Orders->FieldByName("FrontID")->AsString();
    return counters;
  };
  auto check = [&](TDataSet* Orders, const Choice& c) {
    const std::map<String, String> counters = listed(Orders);
    for (const String& id : {first, second}) {
      const bool wanted = std::count(c.Listed.begin(), c.Listed.end(), id) == 1;
      EXPECT_EQ(counters.count(id), wanted ? 1u : 0u) << id;
    }
    if (counters.count(second)) EXPECT_EQ(counters.at(second), "02");
  };

  // Each choice in turn, by the arrow key, listed with F5.
  auto chooseEach = [&](TsuiComboBox* Counters, TDataSet* Orders) {
    Counters->SetFocus();
    Pump();
    for (const Choice& c : choices) {
      SCOPED_TRACE(c.Counter);
      EXPECT_EQ(Counters->Text(), c.Counter);
      Press(VK_F5);
      Pump();
      check(Orders, c);
      Counters->SetFocus();
      Press(VK_DOWN);
      Pump();
    }
  };
  auto* report = Open<TDayMonthRepForm>();
  report->dtBeginDate->SetDateTime(Date());
  report->dtEndDate->SetDateTime(Date());
  chooseEach(report->cbFrontID, report->asOrderInfo);
  delete Form;
  Form = nullptr;
  auto* search = Open<TSearchHistoryRecForm>();
  search->dtBeginDate->SetDateTime(Date());
  search->dtEndDate->SetDateTime(Date() + EncodeTime(23, 59, 59, 0));
  chooseEach(search->cbFrontID, DinDB->asOrderInfo);
}
