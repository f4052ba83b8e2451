#include <gtest/gtest.h>

#include <cmath>

#include "PrintTestUtil.h"
#include "chart/Chart.h"
#include "print/Printers.h"
#include "classes/Streaming.h"
#include "vcl/Forms.h"
#include "win/Display.h"

using namespace printtest;

namespace {

// Two charts as a sales window lays them out: a day chart with a red line
// and no point marks, a month chart with an orange line and no foot.
const char* const kChartForm = R"(object ChartHost: TForm
  Left = 20
  Top = 20
  Width = 720
  Height = 760
  Caption = '营业统计报表'
  object DaySellRep: TChart
    Left = 8
    Top = 8
    Width = 690
    Height = 340
    Title.Text.Strings = (
      '日营业统计报表')
    Legend.Visible = False
    View3D = False
    object Series1: TLineSeries
      SeriesColor = clRed
      Title = '营业额'
      Pointer.Visible = False
      XValues.Order = loAscending
    end
  end
  object MonSellRep: TChart
    Left = 8
    Top = 356
    Width = 690
    Height = 340
    Title.Text.Strings = (
      '月营业统计报表')
    Foot.Visible = False
    View3D = False
    object Series4: TLineSeries
      SeriesColor = 4227327
      Title = '客流量'
    end
  end
end
)";

class ChartTest : public PrintFolderTest {
 protected:
  void SetUp() override {
    PrintFolderTest::SetUp();
    InitApplication();
    Form = new TForm(Application);
    ReadComponentText(kChartForm, Form);
    Day = static_cast<TChart*>(Form->FindComponent("DaySellRep"));
    Month = static_cast<TChart*>(Form->FindComponent("MonSellRep"));
    ASSERT_TRUE(Day && Month);
  }
  void TearDown() override {
    delete Form;
    Application->ProcessMessages();
    PrintFolderTest::TearDown();
  }
  TLineSeries* Series(TChart* chart) { return static_cast<TLineSeries*>(chart->Series(0)); }

  // 31 days of turnover, as the day chart draws a month.
  void FillDays(TChart* chart) {
    TChartSeries* s = chart->Series(0);
    s->Clear();
    chart->Title()->Text()->Clear();
    chart->Title()->Text()->Add("2026-01-01 至 2026-01-31");
    chart->Title()->Text()->Add("日营业统计分析图");
    chart->LeftAxis()->Title()->SetCaption("营业额(元)");
    for (int d = 1; d <= 31; ++d)
      s->Add(1800 + 900 * std::sin(d / 3.0) + (d % 7 == 6 ? 1500 : 0), Format("2026-01-%.2d", d), clRed);
  }

  TForm* Form = nullptr;
  TChart* Day = nullptr;
  TChart* Month = nullptr;
};

TEST_F(ChartTest, AFormFileHoldsChartsWithTheirSeries) {
  EXPECT_EQ(Day->Title()->Text()->Strings(0), "日营业统计报表");
  EXPECT_FALSE(Day->Legend()->Visible());
  EXPECT_TRUE(Day->Foot()->Visible());
  EXPECT_FALSE(Day->View3D());
  ASSERT_EQ(Day->SeriesCount(), 1);
  TLineSeries* s1 = Series(Day);
  EXPECT_EQ(s1->Name(), "Series1");
  EXPECT_EQ(s1->Owner(), Form);
  EXPECT_EQ(s1->ParentChart(), Day);
  EXPECT_EQ(s1->SeriesColor(), clRed);
  EXPECT_FALSE(s1->Pointer()->Visible());
  EXPECT_EQ(s1->XValues()->Order(), loAscending);
  ASSERT_EQ(Month->SeriesCount(), 1);
  EXPECT_EQ(Series(Month)->SeriesColor(), 4227327);
  EXPECT_TRUE(Series(Month)->Pointer()->Visible());
  EXPECT_FALSE(Month->Foot()->Visible());
  EXPECT_TRUE(Month->Legend()->Visible());

  // Written back, each series sits inside its chart.
  String text = WriteComponentText(Form);
  size_t day = text.find("object DaySellRep: TChart"), s1At = text.find("object Series1: TLineSeries");
  size_t month = text.find("object MonSellRep: TChart"), s4At = text.find("object Series4: TLineSeries");
  ASSERT_NE(s1At, String::npos);
  EXPECT_TRUE(day < s1At && s1At < month && month < s4At) << text;

  // A freed series leaves its chart; a freed chart leaves its series alone.
  delete s1;
  EXPECT_EQ(Day->SeriesCount(), 0);
  TChartSeries* s4 = Month->Series(0);
  delete Month;
  Month = nullptr;
  EXPECT_EQ(s4->ParentChart(), nullptr);
}

TEST_F(ChartTest, PointsKeepValueLabelAndColour) {
  TChartSeries* s = Series(Month);
  s->Clear();
  EXPECT_EQ(s->Add(12.5, "2012-11", clRed), 0);
  EXPECT_EQ(s->Add(0, "2012-12"), 1);
  ASSERT_EQ(s->Count(), 2);
  EXPECT_EQ(s->YValue(0), 12.5);
  EXPECT_EQ(s->XLabel(1), "2012-12");
  EXPECT_EQ(s->ValueColor(0), clRed);
  EXPECT_EQ(s->ValueColor(1), 4227327);  // the series colour
  s->Clear();
  EXPECT_EQ(s->Count(), 0);
}

// 31 days saved as a bitmap, flat and in 3-D: the file has the chart's size
// and the series colour lies on the line between two days.
TEST_F(ChartTest, ThirtyOneDaysSaveAsABitmap) {
  FillDays(Day);
  for (bool view3D : {false, true}) {
    SCOPED_TRACE(view3D ? "3-D" : "flat");
    Day->SetView3D(view3D);
    String file = (dir / (view3D ? "day3d.bmp" : "day.bmp")).string();
    Day->SaveToBitmapFile(file);
    std::string bytes = ReadFile(file);
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    TBitmap bmp;
    bmp.LoadFromFile(file);
    EXPECT_EQ(bmp.Width(), 690);
    EXPECT_EQ(bmp.Height(), 340);
    TChartSeries* s = Day->Series(0);
    int reds = 0;
    for (int i : {0, 5, 14, 29}) {
      int x = (s->CalcXPos(i) + s->CalcXPos(i + 1)) / 2, y = (s->CalcYPos(i) + s->CalcYPos(i + 1)) / 2;
      reds += bmp.Canvas()->Pixels(x, y) == clRed;
    }
    EXPECT_EQ(reds, 4);
    // Later days lie further right; the highest day is nearest the top.
    EXPECT_LT(s->CalcXPos(0), s->CalcXPos(30));
    EXPECT_LT(s->CalcYPos(5), s->CalcYPos(9));  // 2026-01-06 carries the weekly peak
    // The 3-D view has a shaded floor under the plot; the flat one does not.
    int shaded = 0;
    for (int y = 0; y < bmp.Height(); y += 3)
      for (int x = 0; x < bmp.Width(); x += 3) shaded += bmp.Canvas()->Pixels(x, y) == static_cast<TColor>(RGB(204, 204, 204));
    if (view3D)
      EXPECT_GT(shaded, 50);
    else
      EXPECT_EQ(shaded, 0);
  }
  // Another extension still gets bitmap data.
  Day->SaveToBitmapFile((dir / "day.jpg").string());
  EXPECT_EQ(ReadFile(dir / "day.jpg").substr(0, 2), "BM");
}

TEST_F(ChartTest, EmptyAndFlatSeriesStillDraw) {
  struct Case {
    std::vector<double> values;
  };
  for (const Case& c : std::vector<Case>{{{}}, {{0}}, {{0, 0, 0}}, {{-5, 10}}, {{1e9, 2e9}}, {{0.01, 0.02}}}) {
    TChartSeries* s = Series(Day);
    s->Clear();
    for (double v : c.values) s->Add(v, "x", clRed);
    String file = (dir / "edge.bmp").string();
    EXPECT_NO_THROW(Day->SaveToBitmapFile(file));
    if (!c.values.empty()) {
      EXPECT_GT(Day->Series(0)->CalcYPos(0), 0);
    }
  }
}

TEST_F(ChartTest, ChartsShowOnAFormAndBarsStandBesideLines) {
  FillDays(Day);
  Day->SetView3D(true);
  TChartSeries* s4 = Series(Month);
  Month->Title()->Text()->Clear();
  Month->Title()->Text()->Add("2025-11月 至 2026-08");
  Month->Title()->Text()->Add("月营业统计分析图");
  Month->LeftAxis()->Title()->SetCaption("客流量(人)");
  auto* bars = new TBarSeries(Form);
  bars->SetName("Series5");
  bars->SetTitle("会员");
  bars->SetSeriesColor(static_cast<TColor>(RGB(0x3A, 0x7D, 0xC8)));
  Month->AddSeries(bars);
  const char* months[] = {"2025-11", "2025-12", "2026-01", "2026-02", "2026-03",
                          "2026-04", "2026-05", "2026-06", "2026-07", "2026-08"};
  for (int i = 0; i < 10; ++i) {
    s4->Add(3200 + 400 * (i % 4), months[i]);
    bars->Add(1100 + 260 * ((i * 7) % 5), months[i]);
  }
  bars->Marks()->SetVisible(true);
  Form->Show();
  Application->ProcessMessages();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/chart-form.png"));
  // The value mark stands over the first bar.
  TBitmap shot;
  shot.SetSize(Month->Width(), Month->Height());
  Month->Draw(shot.Canvas(), TRect{0, 0, Month->Width(), Month->Height()});
  EXPECT_EQ(shot.Canvas()->Pixels(bars->CalcXPos(0), bars->CalcYPos(0) - 12), static_cast<TColor>(RGB(255, 255, 225)));
  EXPECT_FALSE(Series(Month)->Marks()->Visible());
  Month->SetView3D(true);
  Day->SetView3D(false);
  Application->ProcessMessages();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/chart-form-3d.png"));
  // The bars and the line got their points placed.
  EXPECT_GT(bars->CalcYPos(0), 0);
  EXPECT_NE(bars->CalcXPos(0), s4->CalcXPos(0));
}

TEST_F(ChartTest, PrintsOnTheCurrentPrinter) {
  FillDays(Day);
  Day->Print();
  auto files = Files();
  ASSERT_EQ(files.size(), 1u);
  fs::path pdf = dir / files[0];
  EXPECT_EQ(ReadPdfPages(pdf).count, 1);
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  std::string text = RunCommand("pdftotext '" + pdf.string() + "' -");
  for (const char* want : {"2026-01-01 至 2026-01-31", "日营业统计分析图", "2026-01-01", "营业额(元)"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  // The line is drawn on the page, in ink.
  GrayPage page = RenderPage(pdf, 1, 50);
  ASSERT_GT(page.width, 0);
  EXPECT_GT(page.Ink(), 2000u);
}

// A chart is printed without a dialog, on the print server's default queue
// as it is at the time: one made the default since the last print is used,
// and a queue that rejects the job says so and counts nothing as printed.
TEST_F(ChartTest, PrintsOnTheServersDefaultAsItIsNow) {
  printserver::TestPrintServer server(fs::path(QUILLA_TEST_TMP) / "cups");
  ASSERT_TRUE(server.Running()) << server.LogTail();
  ASSERT_TRUE(server.AddQueue("LASERQ", printserver::kLetterPdfPpd));
  ASSERT_TRUE(server.AddQueue("RAWQ", ""));
  ASSERT_EQ(server.Run({"lpadmin", "-d", "LASERQ"}), 0);
  std::unique_ptr<TPrinter> printer(new TPrinter);
  TPrinter* previous = SetPrinter(printer.get());
  FillDays(Day);
  EXPECT_TRUE(Day->Print());
  EXPECT_TRUE(server.WaitReceived("LASERQ", 1)) << server.LogTail();
  ASSERT_EQ(server.Run({"lpadmin", "-d", "RAWQ"}), 0);
  EXPECT_TRUE(Day->Print());
  EXPECT_TRUE(server.WaitReceived("RAWQ", 1)) << server.LogTail();

  ASSERT_EQ(server.Run({"cupsreject", "RAWQ"}), 0);
  {
    TBoxCatcher boxes;
    EXPECT_FALSE(Day->Print());
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{"打印失败：打印机“RAWQ”不接受打印任务"});
  }
  SetPrinter(previous);
  EXPECT_EQ(server.Received("LASERQ").size(), 1u);
  EXPECT_EQ(server.Received("RAWQ").size(), 1u);
  EXPECT_TRUE(Files().empty()) << "no PDF file in the queue's place";
}

// A print server that takes the connection and never answers gets no
// chart, and the PDF printer left in the list does not get it either: the
// print says the server's list could not be read.
TEST_F(ChartTest, AChartIsNotMadeAFileWhenTheServerDoesNotAnswer) {
  printserver::TestPrintServer server(fs::path(QUILLA_TEST_TMP) / "cups");
  ASSERT_TRUE(server.Running()) << server.LogTail();
  ASSERT_TRUE(server.AddQueue("LASERQ", printserver::kLetterPdfPpd));
  ASSERT_EQ(server.Run({"lpadmin", "-d", "LASERQ"}), 0);
  std::unique_ptr<TPrinter> printer(new TPrinter);
  TPrinter* previous = SetPrinter(printer.get());
  FillDays(Day);
  server.Pause();
  {
    TBoxCatcher boxes;
    EXPECT_FALSE(Day->Print());
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{"打印失败：无法读取打印服务器的打印机列表：打印服务器没有回应"});
  }
  SetPrinter(previous);
  server.Resume();
  EXPECT_TRUE(Files().empty()) << "no PDF file in the queue's place";
  EXPECT_TRUE(server.Jobs().empty());
}

}  // namespace
