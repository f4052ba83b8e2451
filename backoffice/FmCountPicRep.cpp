/*
 * Draws order sums from OrderInfo as two line charts, one by day and one by month. The find action
 * looks at the page in front and calls the matching draw method, which works out its periods, has
 * PeriodSums fetch all their sums in one query, and adds one point for each period. Both draw
 * methods go through the same query component, which PeriodSums closes and refills, so its rows
 * are copied into a map before the points are drawn.
 */
#include "FmCountPicRep.h"

#include <algorithm>
#include <cmath>

#include "SalesQuerySupport.h"
#include "UPublicFunc.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TCountPicRepForm,
  Field("asOrderInfo", &Self::asOrderInfo),
  Field("suiPageControl1", &Self::suiPageControl1),
  Field("tsDay", &Self::tsDay),
  Field("tsMonth", &Self::tsMonth),
  Field("dtBeginDate", &Self::dtBeginDate),
  Field("dtEndDate", &Self::dtEndDate),
  Field("RDC1", &Self::RDC1),
  Field("RDC2", &Self::RDC2),
  Field("cbD3D", &Self::cbD3D),
  Field("DaySellRep", &Self::DaySellRep),
  Field("Series1", &Self::Series1),
  Field("cbYearB", &Self::cbYearB),
  Field("cbMonB", &Self::cbMonB),
  Field("cbYearE", &Self::cbYearE),
  Field("cbMonE", &Self::cbMonE),
  Field("RMC1", &Self::RMC1),
  Field("RMC2", &Self::RMC2),
  Field("cbM3D", &Self::cbM3D),
  Field("MonSellRep", &Self::MonSellRep),
  Field("Series4", &Self::Series4),
  Field("suiButton4", &Self::suiButton4),
  Field("suiButton5", &Self::suiButton5),
  Field("SavePicD", &Self::SavePicD),
  Field("alRep", &Self::alRep),
  Field("atFind1", &Self::atFind1),
  Field("atPrint1", &Self::atPrint1),
  Field("atMonPrint", &Self::atMonPrint),
  Field("atClose1", &Self::atClose1),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("atFind1Execute", &Self::atFind1Execute),
  Method("atClose1Execute", &Self::atClose1Execute),
  Method("atMonPrintExecute", &Self::atMonPrintExecute),
  Method("btPrintClick", &Self::btPrintClick),
  Method("cbD3DClick", &Self::cbD3DClick),
  Method("cbM3DClick", &Self::cbM3DClick),
  Method("suiButton4Click", &Self::suiButton4Click),
  Method("suiButton5Click", &Self::suiButton5Click))

namespace {

const TColor kPointColor = static_cast<TColor>(255);

void SetTitle(TChart* Chart, const String& Period, const String& Name) {
  TStrings* lines = Chart->Title()->Text();
  // The old lines go first, or each new search would add two more to the title.
  lines->Clear();
  lines->Add(Period);
  lines->Add(Name);
}

const char* AxisTitle(bool Turnover) { return Turnover ? "营业额(元)" : "客流量(人)"; }

// The sum of Period, 0 when it had no orders.
double SumOf(const std::map<String, double>& Sums, const String& Period) {
  // A lookup with find leaves the map unchanged, and a missing period becomes a point at 0 instead
  // of a gap in the line.
  const auto it = Sums.find(Period);
  return it == Sums.end() ? 0 : it->second;
}

}  // namespace

void TCountPicRepForm::FormCreate(TObject* Sender) {
  TIBaseForm::FormCreate(Sender);
  // With the day page in front, the search that FormShow runs at first showing draws the day
  // chart.
  suiPageControl1->SetActivePage(tsDay);
  FillYears(cbYearB);
  FillYears(cbYearE);
  SelectCurrentMonth(cbYearB, cbMonB);
  SelectCurrentMonth(cbYearE, cbMonE);
}

void TCountPicRepForm::FormShow(TObject* Sender) {
  TIBaseForm::FormShow(Sender);
  const TDateTime now = Now();
  // The range starts as yesterday and today, which makes two points. The dates must be set before
  // the search below, which reads them.
  dtBeginDate->SetDateTime(now - 1);
  dtEndDate->SetDateTime(now);
  SavePicD->SetInitialDir(ProgramFolder() + "Backup/");
  atFind1Execute(this);
}

// The month chart's result can be dropped here, because a wrong year or month has been reported by
// then.
void TCountPicRepForm::atFind1Execute(TObject*) {
  if (suiPageControl1->ActivePage() == tsMonth)
    DrawMonthChart();
  else
    DrawDayChart();
}

void TCountPicRepForm::atClose1Execute(TObject*) { Close(); }

std::map<String, double> TCountPicRepForm::PeriodSums(const String& First, const String& Last, bool Turnover) {
  // The texts that begin with Last are those from Last up to Last with its
  // final character one higher: the span is a range of the stored texts,
  // read through the index on the opening time. Turnover is what the
  // settled orders were due, not what was tendered for them (the change
  // handed back is no takings).
  String pastLast = Last;
  // For days, "2024-03-09" becomes "2024-03-0:", which sorts after every time on the 9th; for
  // months, "2024-05-" becomes "2024-05.". Last must not be empty.
  ++pastLast.back();
  // The group key is cut to the length of First, 10 characters for a day and 8 for a month, so
  // that it equals the text the draw methods look up.
  const String period = "Left(BeginDatetime, " + std::to_string(First.size()) + ")";
  asOrderInfo->Close();
  // Only turnover is limited to settled orders; guests are summed over orders in any state.
  asOrderInfo->SQL()->SetText(
      " select " + period + " As Period, " + (Turnover ? "Sum(PaidUpM) As PayMents" : "Sum(CustomHumans) As Humans") +
      " from OrderInfo  where   BeginDatetime >= " + SqlQuoted(First) + " and BeginDatetime < " +
      SqlQuoted(pastLast) + (Turnover ? " and OrderState=" + SqlQuoted(OrderStatePaid) : String()) + " group by " +
      period);
  asOrderInfo->Open();
  std::map<String, double> sums;
  for (asOrderInfo->First(); !asOrderInfo->Eof(); asOrderInfo->Next()) {
    TField* sum = asOrderInfo->Fields()->Fields(1);
    // A sum is null when all the values in its group are null. Such a period gets no entry and is
    // drawn as 0.
    if (sum->IsNull()) continue;
    sums[asOrderInfo->Fields()->Fields(0)->AsString()] =
        Turnover ? static_cast<double>(sum->AsCurrency()) : static_cast<double>(sum->AsInteger());
  }
  return sums;
}

void TCountPicRepForm::DrawDayChart() {
  asOrderInfo->SetConnection(FUIf.Connection);
  // The time of day is cut off both ends, so that their difference counts calendar days.
  const TDateTime begin = DateOf(dtBeginDate->Date());
  const TDateTime end = DateOf(dtEndDate->Date());
  // Whole days between the two dates: an end one day before the begin is
  // before it, not the same day.
  const int n = static_cast<int>(std::lround(static_cast<double>(end - begin)));
  Series1->Clear();
  SetTitle(DaySellRep, FormatDateTime("yyyy-MM-dd", begin) + " 至 " + FormatDateTime("yyyy-MM-dd", end),
           "日营业统计分析图");
  const bool turnover = RDC2->Checked();
  DaySellRep->LeftAxis()->Title()->SetCaption(AxisTitle(turnover));
  // A reversed range leaves the chart empty under its new title, since the old points are already
  // cleared.
  if (n < 0) return;
  const std::map<String, double> sums =
      PeriodSums(FormatDateTime("yyyy-MM-dd", begin), FormatDateTime("yyyy-MM-dd", end), turnover);
  // Both ends count: from the 3rd to the 5th n is 2, and three points are added.
  for (int d = 0; d <= n; ++d) {
    const String day = FormatDateTime("yyyy-MM-dd", begin + d);
    Series1->Add(SumOf(sums, day), day, kPointColor);
  }
}

bool TCountPicRepForm::DrawMonthChart() {
  int yearB = 0, monB = 0, yearE = 0, monE = 0;
  // Both months are read before anything is cleared, so after a wrong entry the previous chart
  // stays. The first one that fails ends the reading.
  if (!ReadMonth(cbYearB, cbMonB, yearB, monB) || !ReadMonth(cbYearE, cbMonE, yearE, monE)) return false;
  asOrderInfo->SetConnection(FUIf.Connection);
  Series4->Clear();
  SetTitle(MonSellRep, MonthPeriod(yearB, monB) + "月 至 " + MonthPeriod(yearE, monE), "月营业统计分析图");
  const bool turnover = RMC2->Checked();
  MonSellRep->LeftAxis()->Title()->SetCaption(AxisTitle(turnover));
  std::vector<String> periods;
  auto months = [&](int year, int from, int to) {
    for (int m = from; m <= to; ++m) periods.push_back(MonthPeriod(year, m));
  };
  // From November 2023 to February 2024 this lists 11 and 12 of the first year, no whole year
  // between, then 1 and 2 of the last.
  if (yearB == yearE) {
    months(yearB, monB, monE);
  } else {
    months(yearB, monB, 12);
    for (int year = yearB + 1; year < yearE; ++year) months(year, 1, 12);
    months(yearE, 1, monE);
  }
  // Happens when the begin month is after the end month in one year, such as May to March. The
  // months are valid, so the result is true, but there is no smallest or largest period to take
  // below.
  if (periods.empty()) return true;
  // An end year before the begin year lists the later months first.
  const auto [first, last] = std::minmax_element(periods.begin(), periods.end());
  // The hyphen added here makes the keys of the map end in one, so the lookup below must add it
  // too.
  const std::map<String, double> sums = PeriodSums(*first + "-", *last + "-", turnover);
  for (const String& period : periods) Series4->Add(SumOf(sums, period + "-"), period, kPointColor);
  return true;
}

void TCountPicRepForm::btPrintClick(TObject*) {
  // The message below appears only when Print reports success; otherwise the click ends quietly.
  if (!DaySellRep->Print()) return;
  Application->MessageBox("打印日营业统计图完成", "提示", MB_OK | MB_ICONINFORMATION);
}

void TCountPicRepForm::atMonPrintExecute(TObject*) {
  if (!MonSellRep->Print()) return;
  Application->MessageBox("打印月营业统计图完成", "提示", MB_OK | MB_ICONINFORMATION);
}

void TCountPicRepForm::cbD3DClick(TObject*) { DaySellRep->SetView3D(cbD3D->Checked()); }

void TCountPicRepForm::cbM3DClick(TObject*) { MonSellRep->SetView3D(cbM3D->Checked()); }

void TCountPicRepForm::SaveChart(TChart* Chart) {
  // Cancelling the dialog writes nothing.
  if (!SavePicD->Execute()) return;
  String name = SavePicD->FileName();
  // Only the file's own name counts: a dot in a folder's name is no
  // extension.
  if (ExtractFileName(name).find('.') == String::npos) name += ".bmp";
  Chart->SaveToBitmapFile(name);
}

void TCountPicRepForm::suiButton4Click(TObject*) { SaveChart(DaySellRep); }

void TCountPicRepForm::suiButton5Click(TObject*) { SaveChart(MonSellRep); }
