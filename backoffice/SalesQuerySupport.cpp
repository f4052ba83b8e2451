/*
 * Turns a chosen year and month into checked numbers and period text, and prepares order lists for
 * screen and paper. The year combo must be filled before the current month is selected, because
 * the selection looks the year up among the listed items. ReadMonth later reads the combos' text
 * back, typed or picked. No state is kept here between calls; it stays in the controls and
 * datasets passed in.
 */
#include "SalesQuerySupport.h"

#include <algorithm>
#include <memory>

#include "UGridPrintSeam.h"
#include "UOrderRep.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "win/WinUser.h"

namespace {

// Empty text is refused, and so is a sign or an inner space, so a number conversion is not the
// only check on typed text.
bool AllDigits(const String& Text) {
  if (Text.empty()) return false;
  for (char c : Text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

int LastListedYear() { return YearOf(Date()) + 1; }

void FillYears(TCustomComboBox* Years) {
  Years->Items()->Clear();
  // A clock set before the first year (a board's clock gone back) still
  // finds its year listed.
  const int last = LastListedYear();
  // last - 1 is the clock's own year: in 2003 the list is 2003 and 2004, in 2024 it runs from 2006
  // to 2025.
  for (int year = std::min(FirstListedYear, last - 1); year <= last; ++year) Years->Items()->Add(IntToStr(year));
}

void SelectCurrentMonth(TCustomComboBox* Years, TCustomComboBox* Months) {
  // The local clock: the owner's month starts at local midnight, not at
  // midnight UTC.
  unsigned short year = 0, month = 0, day = 0;
  DecodeDate(Date(), year, month, day);
  const int index = Years->Items()->IndexOf(IntToStr(year));
  // A year missing from the list falls back to the first entry instead of clearing the selection.
  Years->SetItemIndex(index >= 0 ? index : 0);
  Months->SetItemIndex(month - 1);
}

bool ReadMonth(TCustomComboBox* Years, TCustomComboBox* Months, int& Year, int& Month) {
  // A typed year or month becomes part of a LIKE pattern: only digits that
  // make a month of a year get there.
  const String year = Trim(Years->Text());
  const String month = Trim(Months->Text());
  int y = 0, m = 0;
  // The length limits come before the conversion: "3" and "03" both give month 3, while "003" and
  // "0" are refused.
  if (year.size() != 4 || !AllDigits(year) || month.size() > 2 || !AllDigits(month) || !TryStrToInt(year, y) ||
      !TryStrToInt(month, m) || m < 1 || m > 12) {
    Application->MessageBox("年份或月份不正确，请重新选择！", "警告", MB_OK | MB_ICONWARNING);
    return false;
  }
  // Written only after every check has passed, so a refusal leaves the caller's values untouched.
  Year = y;
  Month = m;
  return true;
}

String MonthPeriod(int Year, int Month) { return IntToStr(Year) + "-" + (Month < 10 ? "0" : "") + IntToStr(Month); }

String DayBegin(TDateTime Day) { return FormatDateTime("yyyy-mm-dd", Day) + " 00:00:00"; }

String DayEnd(TDateTime Day) { return FormatDateTime("yyyy-mm-dd", Day) + " 23:59:59"; }

void ShowOrderFields(TDataSet* Orders) {
  if (!Orders->Active()) return;
  // A field that the dataset lacks, or that is not numeric, fails the cast and is skipped, so
  // differing queries can share this.
  for (const char* name : {"TotalPreferential", "AR", "CusPayment", "NetPayment", "PaidUpM"})
    if (auto* f = dynamic_cast<TNumericField*>(Orders->FindField(name))) f->SetDisplayFormat("0.00");
  if (auto* f = dynamic_cast<TBooleanField*>(Orders->FindField("IsMemberOrder"))) f->SetDisplayValues("是;否");
}

void PreviewOrderBill(TComponent* Owner, const TUIf& UIf, const String& TableName, const String& OrderID,
                      const String& State) {
  // The report is freed on every way out, even when opening the lines throws.
  std::unique_ptr<TOrderRep> rep(new TOrderRep(Owner));
  rep->SetUIf(UIf);
  rep->SetOrderID(OrderID);
  rep->SetTableName(TableName);
  TSumOrderXHV sum;
  rep->OpenLines(TableName, OrderID);
  rep->SumOrder(TableName, OrderID, sum);
  rep->qrTitle->SetCaption("[" + State + "]明细报表");
  rep->qlbOrderID->SetCaption(OrderID);
  rep->qlbCheckOutTableID->SetCaption(TableName);
  rep->qlbRightHeader->SetCaption("");
  rep->qlbUserName->SetCaption(UIf.EMPName);
  rep->Preview();
}

void PrintOrderList(TComponent* Owner, TDBGridEh* Grid, const String& Title, const TUIf& UIf) {
  TDataSet* list = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
  if (!list || !list->Active() || list->IsEmpty()) {
    Application->MessageBox("没有信息可供打印", "提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  ShowGridPrintPreview(Owner, Grid, Title, "打印:" + UIf.EMPName + " 时间:" + FormatDateTime("yyyy-MM-dd", Date()));
}

String OrderCountFooter(TDBGridEh* Grid, TColumnEh* Column, const String& Text) {
  if (!Grid || !Column || !SameText(Column->FieldName(), "OrderID")) return Text;
  TDataSet* list = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
  // A closed or missing list counts as 0 rows.
  const int rows = list && list->Active() ? list->RecordCount() : 0;
  return "订单数:" + IntToStr(rows) + "笔";
}

void OrderListFooter(TDBGridEh* Grid, TColumnEh* Column, TAlignment& Alignment, String& Text) {
  Text = OrderCountFooter(Grid, Column, Text);
  if (!Column || Column->Footer()->ValueType() != fvtSum) return;
  // A list not asked for yet, or an empty one, has no sums: its money
  // columns still read 0.00.
  const String format = Column->Footer()->DisplayFormat();
  // With the format "0.00", "0" or empty text becomes "0.00"; a sum such as "12.50" passes
  // unchanged.
  if ((Text == "0" || Text.empty()) && !format.empty()) Text = FormatFloat(format, 0.0L);
  Alignment = taRightJustify;
}
