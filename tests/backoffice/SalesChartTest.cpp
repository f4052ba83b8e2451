// The sales charts end to end on a copy of the built database: the points
// of day and month ranges (turnover as the amount due of the settled
// orders, guests of every order), the refusals, the 3-D switch, printing to
// the PDF printer and saving as a bitmap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "../FakeClock.h"
#include "FmCountPicRep.h"
#include "SalesData.h"
#include "SalesQueryTestSupport.h"
#include "StatementPlans.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

std::vector<String> Labels(TChartSeries* Series) {
  std::vector<String> out;
  for (int i = 0; i < Series->Count(); ++i) out.push_back(Series->XLabel(i));
  return out;
}

}  // namespace

class SalesChartTest : public SalesQueryTest {
 protected:
  void SetUp() override {
    SalesQueryTest::SetUp();
    Exec("delete from OrderInfo");
  }
  void Open() { Chart = SalesQueryTest::Open<TCountPicRepForm>(); }
  // An order opened at `begin` in `state`, due `due` (paid up `paidUp`
  // after discounts and rounding, the amount due when not given; paid `paid`).
  void Order(const String& begin, const char* state, const char* due, const char* paid, int guests,
             const char* paidUp = nullptr) {
    const String id = AddOrderHead(Db->ADOMainC, begin, begin, state, due, guests);
    Exec("update OrderInfo set CusPayment = " + String(paid) + ", PaidUpM = " + String(paidUp ? paidUp : due) +
         " where OrderID = '" + id + "'");
  }
  void DayRange(int y1, int m1, int d1, int y2, int m2, int d2) {
    Chart->dtBeginDate->SetDateTime(EncodeDate(y1, m1, d1));
    Chart->dtEndDate->SetDateTime(EncodeDate(y2, m2, d2));
    Press(VK_F5);
    Pump();
  }
  void MonthRange(const char* y1, const char* m1, const char* y2, const char* m2) {
    Chart->cbYearB->SetText(y1);
    Chart->cbMonB->SetText(m1);
    Chart->cbYearE->SetText(y2);
    Chart->cbMonE->SetText(m2);
    Press(VK_F5);
    Pump();
  }

  TCountPicRepForm* Chart = nullptr;
};

// Turnover is the amount due of the settled orders; guests count every
// order opened that day.
TEST_F(SalesChartTest, DayPointsAreTheSettledAmountsDueOrTheGuestsOfEachDay) {
  Order("2013-06-01 11:00:00", "结账", "100.00", "150.00", 2);  // 50.00 change
  Order("2013-06-01 12:00:00", "结账", "20.35", "20.35", 3);
  Order("2013-06-01 23:59:59", "退单", "70.00", "70.00", 4);    // not takings
  Order("2013-06-03 09:00:00", "挂账", "30.00", "0", 1);        // not paid yet
  Order("2013-06-03 10:00:00", "结账", "0.05", "0.05", 1);
  Order("2013-06-04 00:00:00", "结账", "99.00", "99.00", 5);    // the day after
  Open();
  EXPECT_EQ(Chart->Caption(), "营业统计报表");
  EXPECT_TRUE(Chart->RDC2->Checked());
  DayRange(2013, 6, 1, 2013, 6, 3);
  EXPECT_EQ(Labels(Chart->Series1), (std::vector<String>{"2013-06-01", "2013-06-02", "2013-06-03"}));
  ASSERT_EQ(Chart->Series1->Count(), 3);
  EXPECT_DOUBLE_EQ(Chart->Series1->YValue(0), 120.35);
  EXPECT_DOUBLE_EQ(Chart->Series1->YValue(1), 0) << "a day without orders";
  EXPECT_DOUBLE_EQ(Chart->Series1->YValue(2), 0.05);
  EXPECT_EQ(Chart->Series1->ValueColor(0), static_cast<TColor>(255));
  EXPECT_EQ(Chart->DaySellRep->Title()->Text()->Text(), "2013-06-01 至 2013-06-03\n日营业统计分析图\n");
  EXPECT_EQ(Chart->DaySellRep->LeftAxis()->Title()->Caption(), "营业额(元)");
  SaveWindowPng(Chart, "day_chart");
  Chart->RDC1->SetChecked(true);
  Press(VK_F5);
  Pump();
  EXPECT_EQ(Chart->DaySellRep->LeftAxis()->Title()->Caption(), "客流量(人)");
  ASSERT_EQ(Chart->Series1->Count(), 3);
  EXPECT_DOUBLE_EQ(Chart->Series1->YValue(0), 9);
  EXPECT_DOUBLE_EQ(Chart->Series1->YValue(1), 0);
  EXPECT_DOUBLE_EQ(Chart->Series1->YValue(2), 2);
}

// The turnover point is what was paid up after the member discount and the
// rounding, not the amount before them: on one order, and month by month on
// a generated year where the two differ.
TEST_F(SalesChartTest, TurnoverIsWhatWasPaidUp) {
  Order("2012-06-01 11:00:00", "结账", "100.00", "100.00", 2, "88.00");
  Open();
  DayRange(2012, 6, 1, 2012, 6, 1);
  ASSERT_EQ(Chart->Series1->Count(), 1);
  EXPECT_DOUBLE_EQ(Chart->Series1->YValue(0), 88);

  GenerateYearOfOrders(Db->ADOMainC, 2013, 1200);
  std::map<String, Currency> paidUp, due;
  auto q = Query("select BeginDatetime, AR, PaidUpM from OrderInfo where OrderState = '结账'");
  for (q->First(); !q->Eof(); q->Next()) {
    const String month = q->FieldByName("BeginDatetime")->AsString().substr(0, 7);
    paidUp[month] += q->FieldByName("PaidUpM")->AsCurrency();
    due[month] += q->FieldByName("AR")->AsCurrency();
  }
  Chart->suiPageControl1->SetActivePage(Chart->tsMonth);
  Pump();
  MonthRange("2013", "01", "2013", "12");
  ASSERT_EQ(Chart->Series4->Count(), 12);
  for (int m = 0; m < 12; ++m) {
    const String month = Chart->Series4->XLabel(m);
    SCOPED_TRACE(month);
    EXPECT_NE(paidUp[month], due[month]) << "the generated orders tell the two apart";
    EXPECT_DOUBLE_EQ(Chart->Series4->YValue(m), paidUp[month].ToDouble());
  }
}

// A chart is one statement over its whole period, which finds the orders of
// the period through an index; the points keep to the edges of the days and
// months, a period without orders at 0.
TEST_F(SalesChartTest, EachChartIsOneIndexedStatementOverItsPeriod) {
  Order("2013-05-31 23:59:59", "结账", "1.00", "1.00", 1);  // the day before
  Order("2013-06-01 00:00:00", "结账", "2.00", "2.00", 2);
  Order("2013-06-01 12:00:00", "退单", "64.00", "64.00", 4);  // guests, no takings
  Order("2013-06-03 23:59:59", "结账", "4.00", "4.00", 3);
  Order("2013-06-04 00:00:00", "结账", "8.00", "8.00", 5);  // the day after
  Order("2013-08-01 00:00:00", "结账", "16.00", "16.00", 6);
  Open();
  struct Case {
    bool months, turnover;
    std::vector<double> points;
    const char* fromYear = "2013";
    const char* fromMonth = "05";
  };
  const Case cases[] = {
      {false, true, {2, 0, 4}},
      {false, false, {6, 0, 3}},
      {true, true, {1, 14, 0, 16}},
      {true, false, {1, 14, 0, 6}},
      // An end year before the begin year: 2014-11, 2014-12, then 2013-01 to 2013-08.
      {true, true, {0, 0, 0, 0, 0, 0, 1, 14, 0, 16}, "2014", "11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.months ? "months " : "days ") + (c.turnover ? "turnover " : "guests ") + c.fromYear);
    TStatementLog log(Db->ADOMainC);
    TChartSeries* series = c.months ? Chart->Series4 : Chart->Series1;
    if (c.months) {
      Chart->suiPageControl1->SetActivePage(Chart->tsMonth);
      (c.turnover ? Chart->RMC2 : Chart->RMC1)->SetChecked(true);
      MonthRange(c.fromYear, c.fromMonth, "2013", "08");
    } else {
      Chart->suiPageControl1->SetActivePage(Chart->tsDay);
      (c.turnover ? Chart->RDC2 : Chart->RDC1)->SetChecked(true);
      DayRange(2013, 6, 1, 2013, 6, 3);
    }
    std::vector<double> points;
    for (int i = 0; i < series->Count(); ++i) points.push_back(series->YValue(i));
    EXPECT_EQ(points, c.points);
    if (!log.Traced()) continue;  // the reads checked are the file engine's
    EXPECT_EQ(log.Reading("OrderInfo").size(), 1u) << testing::PrintToString(log.Reading("OrderInfo"));
    EXPECT_EQ(log.Scans("OrderInfo"), std::vector<String>{});
  }
}

TEST_F(SalesChartTest, DayRangesGiveOnePointPerDay) {
  Open();
  struct Case {
    int y1, m1, d1, y2, m2, d2;
    int points;
  };
  const Case cases[] = {
      {2013, 6, 5, 2013, 6, 5, 1},     // one day
      {2013, 2, 27, 2013, 3, 2, 4},    // across a month end
      {2013, 12, 31, 2014, 1, 1, 2},   // across a year end
      {2013, 6, 5, 2013, 6, 4, 0},     // the end a day before the begin
      {2013, 6, 5, 2013, 5, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(IntToStr(c.m1) + "-" + IntToStr(c.d1) + ".." + IntToStr(c.m2) + "-" + IntToStr(c.d2));
    DayRange(c.y1, c.m1, c.d1, c.y2, c.m2, c.d2);
    EXPECT_EQ(Chart->Series1->Count(), c.points);
  }
}

TEST_F(SalesChartTest, MonthRangesGiveOnePointPerMonth) {
  Order("2013-02-28 23:59:59", "结账", "12.34", "20.00", 2);
  Order("2013-03-01 00:00:00", "结账", "1.00", "1.00", 1);
  Open();
  Chart->suiPageControl1->SetActivePage(Chart->tsMonth);
  Pump();
  EXPECT_TRUE(Chart->RMC2->Checked());
  MonthRange("2012", "11", "2014", "02");
  std::vector<String> expected{"2012-11", "2012-12"};
  for (int m = 1; m <= 12; ++m) expected.push_back("2013-" + FormatFloat("00", static_cast<long double>(m)));
  expected.push_back("2014-01");
  expected.push_back("2014-02");
  EXPECT_EQ(Labels(Chart->Series4), expected);
  EXPECT_DOUBLE_EQ(Chart->Series4->YValue(3), 12.34) << "2013-02";
  EXPECT_DOUBLE_EQ(Chart->Series4->YValue(4), 1.00) << "2013-03";
  EXPECT_EQ(Chart->MonSellRep->Title()->Text()->Text(), "2012-11月 至 2014-02\n月营业统计分析图\n");
  SaveWindowPng(Chart, "month_chart");
  struct Case {
    const char *y1, *m1, *y2, *m2;
    std::vector<String> labels;
  };
  const Case cases[] = {
      {"2013", "03", "2013", "05", {"2013-03", "2013-04", "2013-05"}},
      {"2013", "05", "2013", "03", {}},                                    // end before begin
      {"2014", "11", "2013", "02", {"2014-11", "2014-12", "2013-01", "2013-02"}},  // end year before begin
      {"2013", "4", "2013", "4", {"2013-04"}},                              // a one-digit month
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.y1) + "-" + c.m1 + ".." + c.y2 + "-" + c.m2);
    MonthRange(c.y1, c.m1, c.y2, c.m2);
    EXPECT_EQ(Labels(Chart->Series4), c.labels);
  }
  // A year or month that is no month is refused and the chart stays.
  Boxes().clear();
  Chart->cbYearE->SetText("2O13");
  Press(VK_F5);
  Press(VK_RETURN);
  Pump();
  EXPECT_EQ(BoxesText(), "警告|年份或月份不正确，请重新选择！;");
  EXPECT_EQ(Labels(Chart->Series4), std::vector<String>{"2013-04"});
}

TEST_F(SalesChartTest, TheThreeDSwitchFollowsItsCheckBox) {
  Open();
  EXPECT_FALSE(Chart->DaySellRep->View3D());
  Chart->cbD3D->SetChecked(true);
  EXPECT_TRUE(Chart->DaySellRep->View3D());
  Chart->cbD3D->SetChecked(false);
  EXPECT_FALSE(Chart->DaySellRep->View3D());
  Chart->cbM3D->SetChecked(true);
  EXPECT_TRUE(Chart->MonSellRep->View3D());
}

TEST_F(SalesChartTest, PrintingReportsItsEnd) {
  Open();
  Boxes().clear();
  Press(VK_F3);
  Press(VK_RETURN);  // waits in the queue for the message box
  Pump(10);
  Press(VK_RETURN);
  Chart->atMonPrint->Execute();
  Pump(10);
  EXPECT_EQ(BoxesText(), "提示|打印日营业统计图完成;提示|打印月营业统计图完成;");
  int pdfs = 0;
  for (const auto& e : fs::directory_iterator(printDir)) pdfs += e.path().extension() == ".pdf";
  EXPECT_EQ(pdfs, 2);
}

// A name without a dot gets ".bmp"; any other name keeps its extension and
// still receives a bitmap showing the series.
TEST_F(SalesChartTest, SavingWritesABitmapOfTheChart) {
  Order("2013-06-01 11:00:00", "结账", "100.00", "100.00", 2);
  Order("2013-06-02 11:00:00", "结账", "300.00", "300.00", 2);
  Open();
  DayRange(2013, 6, 1, 2013, 6, 3);
  const fs::path dotted = fs::path(Folder) / "a.b";
  fs::create_directories(dotted);
  struct Case {
    String typed;
    fs::path written;
  };
  const Case cases[] = {
      {(fs::path(Folder) / "day").string(), fs::path(Folder) / "day.bmp"},
      {(fs::path(Folder) / "day.png").string(), fs::path(Folder) / "day.png"},
      {(dotted / "chart").string(), dotted / "chart.bmp"},  // a dot in a folder is no extension
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    script.Set({[&] { Type(c.typed); }, [] { Press(VK_RETURN); }});
    script.Attach();
    Chart->suiButton4->Click();
    Pump();
    script.Detach();
    ASSERT_TRUE(fs::exists(c.written));
    std::ifstream in(c.written, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // The red line of the series is among the pixels (24-bit, blue first).
    bool red = false;
    for (size_t i = 54; i + 2 < bytes.size() && !red; i += 3)
      red = static_cast<unsigned char>(bytes[i + 2]) > 200 && static_cast<unsigned char>(bytes[i + 1]) < 60 &&
            static_cast<unsigned char>(bytes[i]) < 60;
    EXPECT_TRUE(red);
  }
  EXPECT_EQ(Chart->SavePicD->Filter(), "Bitmaps (*.bmp)|*.bmp");
  EXPECT_EQ(Chart->SavePicD->InitialDir(), Folder + "Backup/");
}

// After 2030 the month chart opens on the clock's month in both year
// lists (2006 to the year after), and 查询 draws that month.
TEST_F(SalesChartTest, AfterTheYear2030TheMonthChartOpensOnTheCurrentMonth) {
  if (!UnderFakeClock()) return RunUnderFakeClock("@2031-03-15 10:00:00");
  Order("2031-03-02 12:00:00", "结账", "18.50", "20.00", 2);
  Order("2031-03-14 19:00:00", "结账", "31.00", "31.00", 3);
  Order("2031-02-28 20:00:00", "结账", "7.00", "7.00", 1);
  Open();
  for (TsuiComboBox* years : {Chart->cbYearB, Chart->cbYearE}) {
    EXPECT_EQ(years->Text(), "2031");
    ASSERT_EQ(years->Items()->Count(), 2032 - 2006 + 1);
    EXPECT_EQ(years->Items()->Strings(0), "2006");
    EXPECT_EQ(years->Items()->Strings(years->Items()->Count() - 1), "2032");
  }
  EXPECT_EQ(Chart->cbMonB->Text(), "03");
  EXPECT_EQ(Chart->cbMonE->Text(), "03");
  Chart->suiPageControl1->SetActivePage(Chart->tsMonth);
  Pump();
  Press(VK_F5);
  Pump();
  EXPECT_EQ(Labels(Chart->Series4), std::vector<String>{"2031-03"});
  ASSERT_EQ(Chart->Series4->Count(), 1);
  EXPECT_DOUBLE_EQ(Chart->Series4->YValue(0), 18.50 + 31.00);
}
