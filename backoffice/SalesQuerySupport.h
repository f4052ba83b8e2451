// What the sales query windows share: the year and month combos of the
// reports and charts (the local clock's month preselected, a typed year or
// month checked before it enters a statement), the text moments of a
// period, the display of order heads and lines, and the printed bill
// detail of one order, and the printed order lists with their footers.
#pragma once

#include "USharedRecords.h"
#include "classes/Classes.h"
#include "db/DB.h"
#include "gridB/DBGridEh.h"
#include "vcl/StdCtrls.h"

// The first year the year combos offer.
constexpr int FirstListedYear = 2006;
// The last: the year after the local clock's, so that the lists reach the
// years the shop lives (and the turn of the year).
int LastListedYear();

// Fills a year combo with FirstListedYear (or the clock's year, when
// earlier) to LastListedYear().
void FillYears(TCustomComboBox* Years);
// Selects the year and the month of the local clock (always listed); the
// month combo lists "01" to "12".
void SelectCurrentMonth(TCustomComboBox* Years, TCustomComboBox* Months);
// The year and month the combos show. A year that is not four digits or a
// month that is not 1 to 12 is refused with a warning, and the answer is
// false.
bool ReadMonth(TCustomComboBox* Years, TCustomComboBox* Months, int& Year, int& Month);
// A month as the stored moments begin: "yyyy-MM".
String MonthPeriod(int Year, int Month);

// The first and the last moment of the day of `Day` as the stored text
// ("yyyy-MM-dd 00:00:00" and "yyyy-MM-dd 23:59:59").
String DayBegin(TDateTime Day);
String DayEnd(TDateTime Day);

// Order heads show money with two decimals and the member flag in words.
void ShowOrderFields(TDataSet* Orders);

// Previews the bill detail of an order, titled "[" + State + "]明细报表";
// the report belongs to Owner while it is shown and is freed afterwards.
void PreviewOrderBill(TComponent* Owner, const TUIf& UIf, const String& TableName, const String& OrderID,
                      const String& State);

// Previews a list of orders through the grid print preview, titled Title,
// with the operator and the day at the foot of each page; an empty list
// prints nothing and says so.
void PrintOrderList(TComponent* Owner, TDBGridEh* Grid, const String& Title, const TUIf& UIf);
// The footer of an order list: under the order number the count of the
// grid's own rows ("订单数:N笔"); any other column keeps Text.
String OrderCountFooter(TDBGridEh* Grid, TColumnEh* Column, const String& Text);
// A footer of an order list as the lists show it: the order count, and the
// sums as money standing on the right, whether or not the list was asked
// for yet or has rows to tell a computed column's type.
void OrderListFooter(TDBGridEh* Grid, TColumnEh* Column, TAlignment& Alignment, String& Text);
