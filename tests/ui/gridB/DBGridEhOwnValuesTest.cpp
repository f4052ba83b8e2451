// The data grid on a copy of the staged database's orders: a grid written to
// a form file and read back still follows its own colours and fonts; column
// ranges chosen by Shift-clicks on the titles; the vertical bar over a
// dataset without record numbers; Tab past the last record; scrolled group
// titles; right-aligned text and its tool tip; sized columns reported.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

#include "GridDbTest.h"
#include "WaitTestUtil.h"
#include "classes/Streaming.h"
#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhImpExp.h"
#include "gridB/ExtraValueRowEh.h"
#include "rtl/SysUtils.h"
#include "vcl/Clipbrd.h"

namespace {

// A query that cannot tell record numbers.
class TUnsequencedQuery : public TADOQuery {
 public:
  using TADOQuery::TADOQuery;
  bool IsSequenced() const override { return false; }
};

struct GridEvents : TObject {
  int widthChanges = 0;
  void ColWidthsChanged(TObject*) { ++widthChanges; }
};

}  // namespace

class DBGridEhOwnValuesTest : public GridDbTest {
 protected:
  void SetUp() override {
    GridDbTest::SetUp();
    for (int i = 1; i <= 9; ++i)
      conn->Execute("INSERT INTO OrderInfo (AreaID, OrderID, TableName6, SequenceID, BeginDatetime, CustomHumans, "
                    "OrderState, SumTotal, Discount, Tables, SysID) VALUES (0, 'KC1311260" + IntToStr(i) +
                    "00', '快餐收银', " + IntToStr(i) + ", '2013-11-26 09:" + IntToStr(10 + i) + ":00', " +
                    IntToStr(i % 3 + 1) + ", '结账', " + IntToStr(10 + i) + "." + IntToStr(i) + "5, 1, 1, 7)");
    query = OrdersQuery<TADOQuery>();
    source = new TDataSource(owner.get());
    source->SetDataSet(query);
  }
  template <class Query>
  Query* OrdersQuery() {
    auto* q = new Query(owner.get());
    q->SetConnection(conn);
    q->SQL()->SetText("select OrderID, TableName6, BeginDatetime, CustomHumans, SumTotal, OrderState "
                      "from OrderInfo order by OrderID");
    q->Open();
    return q;
  }
  // Six columns, one per field, each Width pixels wide.
  TDBGridEh* OrdersGrid(int w = 640, int h = 260, int Width = 90) {
    auto* g = Make<TDBGridEh>(10, 10, w, h);
    const char* fields[] = {"OrderID", "TableName6", "BeginDatetime", "CustomHumans", "SumTotal", "OrderState"};
    for (const char* f : fields) {
      TColumnEh* c = g->Columns()->Add();
      c->SetFieldName(f);
      c->SetWidth(Width);
    }
    g->SetDataSource(source);
    PumpVcl();
    return g;
  }
  // Frees G and reads its form text into a new grid over the same data.
  TDBGridEh* ReadBack(TDBGridEh* G, const String& Text) {
    delete G;
    PumpVcl();
    auto* back = Make<TDBGridEh>(10, 10, 640, 260);
    ReadComponentText(Text, back);
    back->SetDataSource(source);
    PumpVcl();
    return back;
  }
  TADOQuery* query = nullptr;
  TDataSource* source = nullptr;
};

// Written and read back, a grid keeps what its columns, titles and footers
// hold themselves, and nothing they only inherit: the columns, titles and
// footers read back still follow the grid's colours and fonts.
TEST_F(DBGridEhOwnValuesTest, ReadBackColumnsTitlesAndFootersFollowTheGrid) {
  auto* g = OrdersGrid();
  g->SetName("dbgOrders");
  g->SetFooterRowCount(2);
  g->SetFooterColor(clYellow);
  g->SumList()->SetActive(true);
  TColumnEh* id = g->Columns()->Items(0);
  TColumnEh* table = g->Columns()->Items(1);
  TColumnEh* money = g->Columns()->Items(4);
  id->Title()->SetCaption("单号");
  id->Footer()->SetValueType(fvtStaticText);
  table->SetColor(clAqua);
  money->SetColor(g->Color());  // held, but what it would inherit anyway
  money->Title()->SetColor(clRed);
  money->Title()->SetAlignment(taCenter);
  money->Footer()->SetValueType(fvtSum);
  money->Footer()->SetColor(clLime);
  money->Footers()->Add();
  static_cast<TColumnFooterEh*>(money->Footers()->Items(0))->SetValueType(fvtCount);
  table->Title()->Font()->SetStyle(TFontStyles{fsBold});
  g->SortLocal = true;
  g->DefaultDrawing = false;
  const String text = WriteComponentText(g);
  for (const char* absent :
       {"Increment", "Footer.Color = clYellow", "Title.Color = clBtnFace", "ColumnDefValues.Title", "Footer.Font",
        "Title.Alignment = taLeftJustify", "Footer.ToolTips", "Title.EndEllipsis", "Title.ToolTips"})
    EXPECT_EQ(text.find(absent), String::npos) << absent;
  for (const char* present : {"Color = clAqua", "Title.Color = clRed", "Footer.Color = clLime", "Title.Font.Style",
                              "Title.Alignment = taCenter", "SortLocal = True", "DefaultDrawing = False"})
    EXPECT_NE(text.find(present), String::npos) << present;
  // The inherited colour written once: only by the grid itself.
  EXPECT_EQ(text.find("Color = clWindow\n", text.find("Columns")), String::npos);

  auto* back = ReadBack(g, text);
  ASSERT_EQ(back->Columns()->Count(), 6);

  EXPECT_TRUE(back->SortLocal);
  EXPECT_FALSE(back->DefaultDrawing);
  TColumnEh* bId = back->Columns()->Items(0);
  TColumnEh* bTable = back->Columns()->Items(1);
  TColumnEh* bMoney = back->Columns()->Items(4);
  EXPECT_EQ(bId->Title()->Caption(), "单号");
  EXPECT_EQ(bId->Increment(), 1.0);
  ASSERT_EQ(bMoney->Footers()->Count(), 1);
  EXPECT_EQ(static_cast<TColumnFooterEh*>(bMoney->Footers()->Items(0))->ValueType(), fvtCount);
  EXPECT_EQ(bMoney->Title()->Alignment(), taCenter);
  // The grid's colours and fonts change: what was inherited follows, what
  // was held stays.
  back->SetColor(clInfoBk);
  back->SetFixedColor(clSilver);
  back->SetFooterColor(clFuchsia);
  back->Font()->SetColor(clNavy);
  back->TitleFont()->SetColor(clGreen);
  back->FooterFont()->SetColor(clMaroon);
  back->ColumnDefValues()->Title()->ToolTips = true;
  EXPECT_EQ(bId->Color(), clInfoBk);
  EXPECT_EQ(bMoney->Color(), clInfoBk);
  EXPECT_EQ(bTable->Color(), clAqua);
  EXPECT_EQ(bId->Title()->Color(), clSilver);
  EXPECT_EQ(bMoney->Title()->Color(), clRed);
  EXPECT_EQ(bId->Footer()->Color(), clFuchsia);
  EXPECT_EQ(bMoney->Footer()->Color(), clLime);
  EXPECT_EQ(static_cast<TColumnFooterEh*>(bMoney->Footers()->Items(0))->Color(), clFuchsia);
  EXPECT_EQ(bId->Font()->Color(), clNavy);
  EXPECT_EQ(bId->Title()->Font()->Color(), clGreen);
  EXPECT_EQ(bTable->Title()->Font()->Color(), clWindowText);
  EXPECT_TRUE(bTable->Title()->Font()->Style().Contains(fsBold));
  EXPECT_EQ(bId->Footer()->Font()->Color(), clMaroon);
  EXPECT_TRUE(bId->Title()->ToolTips());
  // Every column keeps the width it was written with; the cell sizes of
  // the grid itself are not written over them.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back->Columns()->Items(i)->Width(), 90) << i;
  EXPECT_EQ(text.find("ColWidths"), String::npos);
}

// Shift-clicks on the lower edge of the titles: ranges from the anchor, the
// last Shift-click given back when the range shrinks or turns over the
// anchor, and a range from an anchor toggled off that deselects.
TEST_F(DBGridEhOwnValuesTest, ShiftClickRangesFollowTheAnchor) {
  auto* g = OrdersGrid(700, 220, 100);
  g->SetOptions(g->Options() << dgMultiSelect);
  PumpVcl();
  TDBGridEhSelection* sel = g->Selection();
  enum Mod { Plain, Ctrl, Shift };
  struct Step {
    Mod mod;
    int col;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::set<int> selected;
    int hidden = -1;
  };
  const Case cases[] = {
      {"ctrl-click then shift-click", {{Plain, 1}, {Ctrl, 4}, {Shift, 5}}, {1, 4, 5}},
      {"range to the right", {{Plain, 2}, {Shift, 5}}, {2, 3, 4, 5}},
      {"range shrinks", {{Plain, 2}, {Shift, 5}, {Shift, 4}}, {2, 3, 4}},
      {"range turns over the anchor", {{Plain, 2}, {Shift, 5}, {Shift, 4}, {Shift, 0}}, {0, 1, 2}},
      {"range to the left", {{Plain, 3}, {Shift, 1}}, {1, 2, 3}},
      {"anchor toggled off deselects", {{Plain, 0}, {Shift, 4}, {Ctrl, 2}, {Shift, 4}}, {0, 1}},
      {"shrinking gives back", {{Plain, 0}, {Shift, 4}, {Ctrl, 2}, {Shift, 4}, {Shift, 3}}, {0, 1, 4}},
      {"hidden column skipped", {{Plain, 1}, {Shift, 5}}, {1, 2, 4, 5}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sel->Clear();
    for (int i = 0; i < g->Columns()->Count(); ++i) g->Columns()->Items(i)->SetVisible(i != c.hidden);
    PumpVcl();
    for (const Step& s : c.steps) {
      const TRect t = g->CellBounds(g->DataColToGridCol(s.col), 0);
      if (s.mod != Plain) SimulateKeyDown(s.mod == Ctrl ? VK_CONTROL : VK_SHIFT);
      ClickAt(g, (t.left + t.right) / 2, t.bottom - 3);
      if (s.mod != Plain) SimulateKeyUp(s.mod == Ctrl ? VK_CONTROL : VK_SHIFT);
      PumpVcl();
    }
    std::set<int> got;
    for (int i = 0; i < sel->Columns()->Count(); ++i) got.insert(sel->Columns()->Items(i)->Index());
    EXPECT_EQ(got, c.selected);
    EXPECT_EQ(sel->SelectionType(), gstColumns);
    // Clicks of the next case are not double clicks of this one.
    std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
  }
}

// A dataset without record numbers: the bar has five places (first record,
// a page up, in between, a page down, last record), and its thumb tells
// where the data stands.
TEST_F(DBGridEhOwnValuesTest, UnsequencedDataScrolledWithTheBar) {
  query->Last();
  const String lastId = query->FieldByName("OrderID")->AsString();
  auto* unsequenced = OrdersQuery<TUnsequencedQuery>();
  source->SetDataSet(unsequenced);
  auto* g = OrdersGrid(640, 150, 90);
  g->SetFocus();
  PumpVcl();
  auto bar = [&] {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    EXPECT_TRUE(GetScrollInfo(g->Handle(), SB_VERT, &si));
    return si;
  };
  SCROLLINFO si = bar();
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 4);
  EXPECT_EQ(si.nPage, 0u);
  EXPECT_EQ(si.nPos, 0);
  ASSERT_TRUE(g->VertScrollBar()->BarShown());
  // The bar lies right of the client area; its arrows are as long as it is
  // wide.
  const int arrow = GetSystemMetrics(SM_CXVSCROLL);
  const int x = g->ClientWidth() + arrow / 2;
  const String first = unsequenced->FieldByName("OrderID")->AsString();
  // A click below the thumb pages down: the thumb goes to the middle.
  ClickAt(g, x, g->ClientHeight() - arrow - 4);
  EXPECT_NE(unsequenced->FieldByName("OrderID")->AsString(), first);
  EXPECT_EQ(bar().nPos, 2);
  // The thumb dragged to the bottom: the last record.
  auto dragThumb = [&](int toY) {
    const SCROLLINFO now = bar();
    const int track = g->ClientHeight() - 3 * arrow;
    const int thumbY = arrow + now.nPos * track / 4 + arrow / 2;
    POINT a = ScreenPoint(g, x, thumbY), b = ScreenPoint(g, x, toY);
    SimulateDrag(a.x, a.y, b.x, b.y, 6);
    PumpVcl();
  };
  dragThumb(g->ClientHeight() + 40);
  EXPECT_EQ(unsequenced->FieldByName("OrderID")->AsString(), lastId);
  EXPECT_EQ(bar().nPos, 4);
  // And to the top: the first record.
  dragThumb(-40);
  EXPECT_EQ(unsequenced->FieldByName("OrderID")->AsString(), first);
  EXPECT_EQ(bar().nPos, 0);
  // The keys move the thumb along.
  Press(VK_DOWN);
  EXPECT_EQ(bar().nPos, 2);
  Press(VK_END, SIM_CONTROL);
  EXPECT_EQ(bar().nPos, 4);
}

// The thumb of a dataset without record numbers, dragged from the middle and
// let go at each of the bar's five places, with and without tracking: the
// first record, a page up, nothing, a page down, the last record.
TEST_F(DBGridEhOwnValuesTest, UnsequencedThumbLetGoAtEachPlace) {
  // Eleven orders more: a page up or down from the middle stops short of
  // the ends.
  for (int i = 10; i <= 20; ++i)
    conn->Execute("INSERT INTO OrderInfo (AreaID, OrderID, TableName6, SequenceID, BeginDatetime, CustomHumans, "
                  "OrderState, SumTotal, Discount, Tables, SysID) VALUES (0, 'KC131126" + IntToStr(i) +
                  "00', '快餐收银', " + IntToStr(i) + ", '2013-11-26 10:" + IntToStr(i) + ":00', 2, '结账', 10, 1, 1, 7)");
  std::vector<String> ids;
  auto* numbered = OrdersQuery<TADOQuery>();
  for (numbered->First(); !numbered->Eof(); numbered->Next()) ids.push_back(numbered->FieldByName("OrderID")->AsString());
  auto* unsequenced = OrdersQuery<TUnsequencedQuery>();
  source->SetDataSet(unsequenced);
  auto* g = OrdersGrid(640, 150, 90);
  g->SetFocus();
  PumpVcl();
  const int rows = g->VisibleDataRowCount();
  const int last = static_cast<int>(ids.size()) - 1, middle = last / 2;
  ASSERT_GE(rows, 2);
  ASSERT_LT(rows, middle) << "the grid shows less than half the orders";
  // The bar's thumb on the screen, and how far to drag it from the middle
  // to each place (an eighth of a step further, within the step).
  auto thumb = [&] {
    SCROLLBARINFO info{};
    EXPECT_TRUE(GetScrollBarInfo(g->Handle(), OBJID_VSCROLL, &info));
    return info;
  };
  auto distance = [&](int Place) {
    const SCROLLBARINFO info = thumb();
    const int room = info.rcScrollBar.bottom - info.rcScrollBar.top - 2 * info.dxyLineButton -
                     (info.xyThumbBottom - info.xyThumbTop);
    return (Place - 2) * room / 4 + (Place > 2 ? room / 8 : Place < 2 ? -room / 8 : 0);
  };
  auto barPos = [&] {
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_POS;
    GetScrollInfo(g->Handle(), SB_VERT, &si);
    return si.nPos;
  };
  struct Case {
    int place;
    int record;  // index into ids
  } cases[] = {{0, 0}, {1, middle - rows}, {2, middle}, {3, middle + rows}, {4, last}};
  for (bool tracking : {false, true}) {
    g->VertScrollBar()->Tracking = tracking;
    for (const Case& c : cases) {
      SCOPED_TRACE(String(tracking ? "tracking, " : "") + "place " + IntToStr(c.place));
      unsequenced->First();
      unsequenced->MoveBy(middle);
      PumpVcl();
      ASSERT_EQ(barPos(), 2);
      const SCROLLBARINFO info = thumb();
      const int x = (info.rcScrollBar.left + info.rcScrollBar.right) / 2;
      const int y = info.rcScrollBar.top + (info.xyThumbTop + info.xyThumbBottom) / 2;
      SimulateDrag(x, y, x, y + distance(c.place), 6);
      PumpVcl();
      EXPECT_EQ(unsequenced->FieldByName("OrderID")->AsString(), ids[static_cast<size_t>(c.record)]);
      EXPECT_EQ(barPos(), c.record == 0 ? 0 : c.record == last ? 4 : 2);
      // The next press is no double click of this one.
      std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
    }
  }
}

// Tab past the last column of the last record appends a record, as Down
// does; Shift+Tab back out of the untouched new record drops it.
TEST_F(DBGridEhOwnValuesTest, TabPastTheLastRecordAppends) {
  auto* g = OrdersGrid();
  g->SetFocus();
  query->Last();
  g->SetSelectedIndex(5);
  PumpVcl();
  const int count = query->RecordCount();
  const String last = query->FieldByName("OrderID")->AsString();
  Press(VK_TAB);
  EXPECT_EQ(query->State(), dsInsert);
  EXPECT_EQ(g->SelectedIndex(), 0);
  // Tab on through the new record's columns, and past its end: nothing
  // typed, so no second record comes.
  for (int i = 0; i < 6; ++i) Press(VK_TAB);
  EXPECT_EQ(query->State(), dsInsert);
  EXPECT_EQ(g->SelectedIndex(), 0);
  Press(VK_TAB, SIM_SHIFT);
  EXPECT_EQ(query->State(), dsBrowse);
  EXPECT_EQ(query->RecordCount(), count);
  EXPECT_EQ(query->FieldByName("OrderID")->AsString(), last);
  EXPECT_EQ(g->SelectedIndex(), 5);
  // A read-only grid does not append.
  g->SetReadOnly(true);
  Press(VK_TAB);
  EXPECT_EQ(query->State(), dsBrowse);
  EXPECT_EQ(query->RecordCount(), count);
}

// Sizing a column by its title's right edge reports the new widths.
TEST_F(DBGridEhOwnValuesTest, SizedColumnsAreReported) {
  auto* g = OrdersGrid();
  GridEvents events;
  g->OnColWidthsChanged = TNotifyEvent(&events, &GridEvents::ColWidthsChanged);
  const TRect t = g->CellBounds(g->DataColToGridCol(1), 0);
  POINT a = ScreenPoint(g, t.right, t.top + 4), b = ScreenPoint(g, t.right + 30, t.top + 4);
  SimulateDrag(a.x, a.y, b.x, b.y, 4);
  PumpVcl();
  EXPECT_EQ(g->Columns()->Items(1)->Width(), 120);
  EXPECT_GE(events.widthChanges, 1);
  // A width set by the program is no user's sizing.
  const int seen = events.widthChanges;
  g->Columns()->Items(2)->SetWidth(50);
  PumpVcl();
  EXPECT_EQ(events.widthChanges, seen);
}

// Columns that all claim no share of the client width share it evenly, and
// fill it exactly.
TEST_F(DBGridEhOwnValuesTest, AutoFitWithEveryBaseWidthZero) {
  auto* g = OrdersGrid(600, 200, 80);
  g->SetAutoFitColWidths(true);
  PumpVcl();

  for (int i = 0; i < g->Columns()->Count(); ++i) g->Columns()->Items(i)->BaseWidth = 0;
  g->RequestLayout();
  PumpVcl();
  const int line = g->GridLineWidth();
  const int room = g->ClientWidth() - (g->ColWidths(0) + line) - g->Columns()->Count() * line;
  int sum = 0;
  for (int i = 0; i < g->Columns()->Count(); ++i) {
    const int w = g->Columns()->Items(i)->Width();
    EXPECT_NEAR(w, room / g->Columns()->Count(), g->Columns()->Count()) << i;
    sum += w;
  }
  EXPECT_EQ(sum, room);
}

// A group title whose first column is scrolled out keeps its caption over
// the group, centred on the whole group: its visible part still shows ink.
TEST_F(DBGridEhOwnValuesTest, ScrolledGroupTitleKeepsItsCaption) {
  auto* g = OrdersGrid(420, 200, 120);
  const char* captions[] = {"单号", "订单明细|台号", "订单明细|开单时间", "订单明细|人数", "金额", "状态"};
  for (int i = 0; i < 6; ++i) g->Columns()->Items(i)->Title()->SetCaption(captions[i]);
  g->SetUseMultiTitle(true);
  PumpVcl();
  // The first member of the group scrolled out of view.
  g->SetFirstScrollCol(g->DataColToGridCol(2));
  PumpVcl();
  ASSERT_EQ(g->FirstScrollCol(), g->DataColToGridCol(2));
  Paint(g);
  const String path = String(QUILLA_TEST_TMP) + "/dbgrid_scrolled_group_title.png";
  ComposeScreen();
  EXPECT_TRUE(SaveWindowPng(g->Handle(), path));
  // The group band over the two members still shown: the caption, centred
  // on the three members' full width, falls on the first one shown.
  const TRect first = g->CellBounds(g->DataColToGridCol(2), 0);
  const TRect second = g->CellBounds(g->DataColToGridCol(3), 0);
  const int bandBottom = first.top + (first.bottom - first.top) / 2;
  const COLORREF face = static_cast<COLORREF>(ColorToRGB(g->FixedColor()));
  auto inkIn = [&](int left, int right) {
    int ink = 0;
    for (int y = first.top + 3; y < bandBottom - 5; ++y)
      for (int x = left; x < right; ++x) {
        POINT p = ScreenPoint(g, x, y);
        if (GetScreenPixel(p.x, p.y) != face) ++ink;
      }
    return ink;
  };
  EXPECT_GT(inkIn(first.left + 2, first.right - 2), 20);
  EXPECT_EQ(inkIn(second.left + 2, second.right - 2), 0);
}

// Pasted text ends at its first zero byte: what follows is not imported.
TEST_F(DBGridEhOwnValuesTest, PastedTextEndsAtItsZeroByte) {
  auto* g = OrdersGrid();
  g->SetFocus();
  query->First();
  g->SetSelectedIndex(3);
  PumpVcl();
  const String secondBefore = [&] {
    query->Next();
    const String s = query->FieldByName("CustomHumans")->AsString();
    query->First();
    return s;
  }();
  // The second row comes after the zero byte, with the clipboard's own
  // terminator after it.
  const std::string bytes("8\t12.5\0\r\n9\t13.5\r\n\0", 18);
  Clipboard()->Open();
  Clipboard()->Clear();
  HANDLE block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  Clipboard()->SetAsHandle(CF_TEXT, block);
  Clipboard()->Close();
  GridPasteFromClipboard(g, false);
  if (query->State() != dsBrowse) query->Post();
  query->First();
  EXPECT_EQ(query->FieldByName("CustomHumans")->AsString(), "8");
  EXPECT_DOUBLE_EQ(query->FieldByName("SumTotal")->AsFloat(), 12.5);
  query->Next();
  EXPECT_EQ(query->FieldByName("CustomHumans")->AsString(), secondBefore);
}

// Right-aligned text ends 3 pixels before the cell's edge; a right-aligned
// value of a column the view cuts shows its tool tip at once, laid over
// the cell's text in the cell's font.
TEST_F(DBGridEhOwnValuesTest, RightAlignedTextAndItsToolTip) {
  auto* g = OrdersGrid(600, 200, 100);
  g->SetOptions(g->Options() - TDBGridOptions{dgRowLines});
  TColumnEh* money = g->Columns()->Items(4);
  ASSERT_EQ(money->Alignment(), taRightJustify);
  money->Font()->SetStyle(TFontStyles{fsBold});
  money->SetToolTips(true);
  g->SetShowHint(true);
  query->First();
  PumpVcl();
  Paint(g);
  ComposeScreen();
  // The rightmost ink of the first record's sum is 3 pixels from the edge.
  const int row = g->TopDataOffset();
  TRect cell = g->CellBounds(g->DataColToGridCol(4), row);
  const COLORREF bg = static_cast<COLORREF>(ColorToRGB(money->Color()));
  auto rightmostInk = [&](const TRect& r) {
    for (int x = r.right - 1; x >= r.left; --x)
      for (int y = r.top; y < r.bottom; ++y) {
        POINT p = ScreenPoint(g, x, y);
        if (GetScreenPixel(p.x, p.y) != bg) return x;
      }
    return -1;
  };
  const int ink = rightmostInk(cell);
  EXPECT_GE(ink, cell.right - 5);
  EXPECT_LT(ink, cell.right - 3);
  // The money column cut by the view: the whole text would fit the column,
  // but its end is out of sight.
  String text;
  TRect r;
  EXPECT_FALSE(g->CellHintInfo(cell.left + 5, cell.top + 3, text, r));
  g->SetBounds(g->Left(), g->Top(), cell.left + 60 + (g->Width() - g->ClientWidth()), g->Height());
  PumpVcl();
  cell = g->CellBounds(g->DataColToGridCol(4), row);
  ASSERT_LT(cell.right - cell.left, 100);
  ASSERT_TRUE(g->CellHintInfo(cell.left + 5, cell.top + 3, text, r));
  EXPECT_EQ(text, query->FieldByName("SumTotal")->DisplayText());
  // The mouse rests on the cell: the tip comes without the hint pause (one
  // far longer than a loaded machine could delay the tip).
  Application->HintPause = 2 * kWaitLimitMs;
  // From outside the grid onto the cell.
  POINT away = ScreenPoint(form, 3, 3), over = ScreenPoint(g, cell.left + 10, cell.top + 4);
  SimulateMouseMove(away.x, away.y);
  PumpVcl();
  SimulateMouseMove(over.x, over.y);
  const auto start = std::chrono::steady_clock::now();
  HWND tip = nullptr;
  PumpUntil([&] { return (tip = FindWindow(nullptr, text.c_str())) != nullptr; });
  ASSERT_NE(tip, nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kWaitLimit);
  ComposeScreen();
  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/dbgrid_right_aligned_tooltip.png"));
  // Laid over the text: its right end where the whole text would end, its
  // top at the cell's; in the cell's font.
  RECT w;
  GetWindowRect(tip, &w);
  const TPoint cellTopLeft = g->ClientToScreen(TPoint{cell.left, cell.top});
  const int limit = g->ClientToScreen(TPoint{cell.left + money->Width(), 0}).x;
  EXPECT_EQ(w.top, cellTopLeft.y - 1);
  EXPECT_NEAR(w.right, limit, 6);
  EXPECT_GT(w.right, g->ClientToScreen(TPoint{g->ClientWidth(), 0}).x);
  TWinControl* tipControl = FindControl(tip);
  ASSERT_NE(tipControl, nullptr);
  EXPECT_TRUE(tipControl->Font()->Style().Contains(fsBold));
  Application->CancelHint();
  Application->HintPause = 500;
}

// Text columns wrap by default where the rows have room for two lines;
// number columns and columns set not to wrap keep one line.
TEST_F(DBGridEhOwnValuesTest, TextColumnsWrapWhereRowsHaveRoom) {
  auto* g = OrdersGrid(640, 260, 90);
  // Narrower than their texts on one line.
  TColumnEh* table = g->Columns()->Items(1);
  TColumnEh* state = g->Columns()->Items(5);
  table->SetWidth(40);
  state->SetWidth(24);
  state->SetWordWrap(false);
  EXPECT_TRUE(table->WordWrap());
  EXPECT_FALSE(g->Columns()->Items(3)->WordWrap());
  query->First();
  // Rows of ink in the upper and the lower half of the second record's cell.
  auto inkHalves = [&](TColumnEh* c) {
    const TRect cell = g->CellBounds(g->DataColToGridCol(c->Index()), g->TopDataOffset() + 1);
    const COLORREF bg = static_cast<COLORREF>(ColorToRGB(c->Color()));
    std::pair<bool, bool> ink{false, false};
    const int middle = (cell.top + cell.bottom) / 2;
    for (int y = cell.top + 1; y < cell.bottom - 1; ++y)
      for (int x = cell.left + 1; x < cell.right - 1; ++x) {
        POINT p = ScreenPoint(g, x, y);
        if (GetScreenPixel(p.x, p.y) != bg) (y < middle ? ink.first : ink.second) = true;
      }
    return ink;
  };
  Paint(g);
  Save(g, "dbgrid_wrap_one_line_rows");
  // One line per row: nothing wraps (the text is cut).
  EXPECT_TRUE(inkHalves(table).first);
  g->SetRowLines(2);
  PumpVcl();
  Paint(g);
  Save(g, "dbgrid_wrap_two_line_rows");
  EXPECT_EQ(inkHalves(table), std::make_pair(true, true));
  EXPECT_EQ(inkHalves(state), std::make_pair(true, false));
}

// The column's ReadOnly and WordWrap are written only where the column
// holds a value other than the one it would follow; read back, a column
// that held none follows the grid and the field again.
TEST_F(DBGridEhOwnValuesTest, ReadOnlyAndWordWrapAreWrittenOnlyWhereTheyDiffer) {
  auto* g = OrdersGrid();
  g->SetName("dbgOrders");
  auto col = [&](TDBGridEh* grid, int i) { return grid->Columns()->Items(i); };
  col(g, 0)->SetReadOnly(true);    // written
  col(g, 1)->SetWordWrap(false);   // a text column: written
  col(g, 3)->SetWordWrap(true);    // a number column: written
  col(g, 4)->SetWordWrap(false);   // what it follows anyway
  col(g, 5)->SetReadOnly(false);   // likewise
  const String text = WriteComponentText(g);
  auto count = [&](const char* what) {
    int n = 0;
    for (size_t at = text.find(what); at != String::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("ReadOnly = "), 1);
  EXPECT_EQ(count("ReadOnly = True"), 1);
  EXPECT_EQ(count("WordWrap = "), 2);
  EXPECT_EQ(count("WordWrap = False"), 1);
  EXPECT_EQ(count("WordWrap = True"), 1);

  auto* back = ReadBack(g, text);
  ASSERT_EQ(back->Columns()->Count(), 6);
  // Text columns (the times are text) wrap unless set not to.
  const bool wraps[] = {true, false, true, true, false, true};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(col(back, i)->WordWrap(), wraps[i]) << i;
  EXPECT_TRUE(col(back, 0)->ReadOnly());
  EXPECT_FALSE(col(back, 5)->ReadOnly());
  // The grid and the field decide for the columns that hold nothing.
  query->FieldByName("OrderState")->ReadOnly = true;
  EXPECT_TRUE(col(back, 5)->ReadOnly());
  query->FieldByName("OrderState")->ReadOnly = false;
  back->SetReadOnly(true);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(col(back, i)->ReadOnly()) << i;
  back->SetReadOnly(false);
  EXPECT_FALSE(col(back, 5)->ReadOnly());
  EXPECT_TRUE(col(back, 0)->ReadOnly());
}

// The special row's value goes to the form file unless it is Null and
// comes back as the same kind of value.
TEST_F(DBGridEhOwnValuesTest, SpecialRowValueReadsBack) {
  auto* g = OrdersGrid();
  g->SetName("dbgOrders");
  auto row = [](TDBGridEh* grid, int i) { return grid->Columns()->Items(i)->DropDownSpecRow(); };
  row(g, 0)->SetValue(Variant("无"));
  row(g, 0)->SetCellsText("(无)");
  row(g, 1)->SetValue(Variant(-1));
  row(g, 2)->SetValue(Variant(12.5));
  row(g, 3)->SetValue(Variant(Currency::FromRaw(123456)));
  row(g, 4)->SetValue(Variant(7));
  row(g, 4)->SetValue(Null());  // back to the default
  const String text = WriteComponentText(g);
  for (const char* present : {"DropDownSpecRow.Value = '无'", "DropDownSpecRow.Value = -1",
                              "DropDownSpecRow.Value = 12.5\n", "DropDownSpecRow.Value = 12.3456c"})
    EXPECT_NE(text.find(present), String::npos) << present;
  EXPECT_EQ(text.find("Value = Null"), String::npos);

  auto* back = ReadBack(g, text);
  EXPECT_EQ(row(back, 0)->Value().VType(), varString);
  EXPECT_EQ(row(back, 0)->Value().AsString(), "无");
  EXPECT_EQ(row(back, 0)->CellTextAt(0), "(无)");
  EXPECT_EQ(row(back, 1)->Value().VType(), varInteger);
  EXPECT_EQ(row(back, 1)->Value().AsInteger(), -1);
  EXPECT_EQ(row(back, 2)->Value().VType(), varDouble);
  EXPECT_DOUBLE_EQ(row(back, 2)->Value().AsDouble(), 12.5);
  EXPECT_EQ(row(back, 3)->Value().VType(), varCurrency);
  EXPECT_EQ(row(back, 3)->Value().AsCurrency().Val, 123456);
  for (int i : {4, 5}) EXPECT_TRUE(row(back, i)->Value().IsNull()) << i;
}

// Columns the grid built from its dataset's fields are not written to the
// form: read back over another dataset, the grid builds them afresh from
// that dataset's fields. Columns of its own are written and kept.
TEST_F(DBGridEhOwnValuesTest, OnlyCustomisedColumnsAreWrittenToTheForm) {
  auto* other = new TADOQuery(owner.get());
  other->SetConnection(conn);
  other->SQL()->SetText("select SequenceID as ID, CustomHumans as Qty from OrderInfo");
  other->Open();
  auto* otherSource = new TDataSource(owner.get());
  otherSource->SetDataSet(other);
  struct Case {
    bool customised;
    std::vector<String> want;
    bool customisedBack;
  } cases[] = {
      {false, {"ID", "Qty"}, false},
      {true, {"OrderID", "TableName6", "BeginDatetime", "CustomHumans", "SumTotal", "OrderState"}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.customised ? "own columns" : "columns from the fields");
    TDBGridEh* g;
    if (k.customised) {
      g = OrdersGrid();
    } else {
      g = Make<TDBGridEh>(10, 10, 640, 260);
      g->SetDataSource(source);
      PumpVcl();
      ASSERT_EQ(g->Columns()->Count(), 6);
    }
    EXPECT_EQ(g->Columns()->IsCustomized(), k.customised);
    const String text = WriteComponentText(g);
    EXPECT_EQ(text.find("Columns = <") != String::npos, k.customised);
    delete g;
    PumpVcl();
    auto* back = Make<TDBGridEh>(10, 10, 640, 260);
    ReadComponentText(text, back);
    back->SetDataSource(otherSource);
    PumpVcl();
    std::vector<String> names;
    for (int i = 0; i < back->Columns()->Count(); ++i) names.push_back(back->Columns()->Items(i)->FieldName());
    EXPECT_EQ(names, k.want);
    EXPECT_EQ(back->Columns()->IsCustomized(), k.customisedBack);
    if (!k.customised) {
      for (int i = 0; i < back->Columns()->Count(); ++i)
        EXPECT_EQ(back->Columns()->Items(i)->Field(), other->Fields()->Fields(i)) << i;
    }
    delete back;
    PumpVcl();
  }
}

// ResetToDefaults takes back every value a column holds (and its lists and
// button style); Assign begins with it, so nothing the target held survives
// unless the source has it, and the source's effective layout and edit
// button come along even where only its grid's defaults give them.
TEST_F(DBGridEhOwnValuesTest, ResetToDefaultsAndAssignTakeBackWhatTheColumnHeld) {
  auto* g = OrdersGrid();
  TColumnEh* c = g->Columns()->Items(1);
  TColumnEh* plain = g->Columns()->Items(2);
  auto lines = [](TStrings* s) { return s->Count(); };
  struct Case {
    const char* property;
    std::function<void(TColumnEh*)> hold;
    std::function<bool(TColumnEh*)> held;
  } cases[] = {
      {"LookupDisplayFields", [](TColumnEh* x) { x->SetLookupDisplayFields("AreaName"); },
       [](TColumnEh* x) { return x->LookupDisplayFieldsStored() || x->LookupDisplayFields() == "AreaName"; }},
      {"PickList", [](TColumnEh* x) { x->PickList()->Add("堂食"); }, [&](TColumnEh* x) { return lines(x->PickList()) > 0; }},
      {"KeyList", [](TColumnEh* x) { x->KeyList()->Add("1"); }, [&](TColumnEh* x) { return lines(x->KeyList()) > 0; }},
      {"ButtonStyle", [](TColumnEh* x) { x->SetButtonStyle(cbsEllipsis); },
       [](TColumnEh* x) { return x->ButtonStyle() != cbsAuto; }},
      {"Color", [](TColumnEh* x) { x->SetColor(clAqua); }, [](TColumnEh* x) { return x->Color() == clAqua; }},
      {"Layout", [](TColumnEh* x) { x->SetLayout(tlBottomEh); }, [](TColumnEh* x) { return x->Layout() == tlBottomEh; }},
      {"AlwaysShowEditButton", [](TColumnEh* x) { x->SetAlwaysShowEditButton(true); },
       [](TColumnEh* x) { return x->AlwaysShowEditButton(); }},
      {"BiDiMode", [](TColumnEh* x) { x->SetBiDiMode(bdRightToLeft); }, [](TColumnEh* x) { return x->BiDiModeStored(); }},
      {"ImeMode", [](TColumnEh* x) { x->SetImeMode(imChinese); }, [](TColumnEh* x) { return x->ImeModeHeld(); }},
      {"ImeName", [](TColumnEh* x) { x->SetImeName("拼音"); }, [](TColumnEh* x) { return x->ImeNameHeld(); }},
      {"Title.Caption", [](TColumnEh* x) { x->Title()->SetCaption("台号"); },
       [](TColumnEh* x) { return x->Title()->Caption() == "台号"; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.property);
    k.hold(c);
    EXPECT_TRUE(k.held(c));
    c->ResetToDefaults();
    EXPECT_FALSE(k.held(c));
    k.hold(c);
    c->Assign(plain);
    EXPECT_FALSE(k.held(c));
    EXPECT_EQ(c->FieldName(), plain->FieldName());
    c->SetFieldName("TableName6");
  }
  // The source's layout and edit button, from its grid's defaults, are
  // copied into a column of a grid whose defaults differ.
  g->ColumnDefValues()->SetLayout(tlCenterEh);
  g->ColumnDefValues()->SetAlwaysShowEditButton(true);
  auto* other = Make<TDBGridEh>(10, 280, 300, 100);
  TColumnEh* copy = other->Columns()->Add();
  copy->Assign(plain);
  EXPECT_EQ(copy->Layout(), tlCenterEh);
  EXPECT_TRUE(copy->AlwaysShowEditButton());
  // Held input settings come along only where the source holds them.
  plain->SetImeMode(imChinese);
  copy->Assign(plain);
  EXPECT_EQ(copy->ImeMode(), imChinese);
  EXPECT_FALSE(copy->ImeNameHeld());
  // Hidden duplicates come along; the reading order and the required mark
  // stay the target's.
  plain->SetHideDuplicates(true);
  plain->SetBiDiMode(bdRightToLeft);
  plain->SetHighlightRequired(true);
  copy->Assign(plain);
  EXPECT_TRUE(copy->HideDuplicates());
  EXPECT_FALSE(copy->BiDiModeStored());
  EXPECT_FALSE(copy->HighlightRequired());
}

// A column's reading order and input method are its own only once set:
// until then they follow the grid and are not written. Entering a column
// hands its input method to the grid and the in-place editor; the grid's
// own comes back in a column without one. (The platform switches no input
// method per window: the values are kept and written, and change nothing.)
TEST_F(DBGridEhOwnValuesTest, ColumnReadingOrderAndInputMethodFollowTheGridUnlessSet) {
  auto* g = OrdersGrid();
  g->SetName("dbgOrders");
  const TImeName gridName = g->ImeName;
  TColumnEh* table = g->Columns()->Items(1);
  TColumnEh* humans = g->Columns()->Items(3);
  // The column's texts read, and are aligned, right to left as its own
  // reading order says, else as the grid's.
  struct Order {
    TBiDiMode grid;
    bool own;
    TBiDiMode column;
    bool reading, aligned;
  } orders[] = {
      {bdLeftToRight, false, bdLeftToRight, false, false},
      {bdRightToLeft, false, bdLeftToRight, true, true},
      {bdRightToLeftNoAlign, false, bdLeftToRight, true, false},
      {bdRightToLeftReadingOnly, false, bdLeftToRight, true, false},
      {bdRightToLeft, true, bdLeftToRight, false, false},
      {bdLeftToRight, true, bdRightToLeft, true, true},
      {bdLeftToRight, true, bdRightToLeftReadingOnly, true, false},
  };
  for (const Order& k : orders) {
    SCOPED_TRACE(String(GetEnumName(k.grid)) + (k.own ? String(", column ") + GetEnumName(k.column) : String()));
    auto* c = static_cast<TColumnEh*>(g->Columns()->Add());
    if (k.own) c->SetBiDiMode(k.column);
    g->SetBiDiMode(k.grid);
    EXPECT_EQ(c->BiDiMode(), k.own ? k.column : k.grid);
    EXPECT_EQ(c->RightToLeftReading(), k.reading);
    EXPECT_EQ(c->RightToLeftAligned(), k.aligned);
    delete c;
  }
  g->SetBiDiMode(bdLeftToRight);
  table->SetBiDiMode(bdLeftToRight);  // held, though the grid reads the same
  table->SetImeMode(imChinese);
  table->SetImeName("拼音");
  humans->SetImeName(gridName);  // the grid's own: not held
  EXPECT_FALSE(humans->ImeNameHeld());
  humans->SetImeMode(g->ImeMode);
  EXPECT_FALSE(humans->ImeModeHeld());
  const String text = WriteComponentText(g);
  for (const char* present : {"BiDiMode = bdLeftToRight", "ImeMode = imChinese", "ImeName = '"})
    EXPECT_NE(text.find(present, text.find("Columns")), String::npos) << present;
  EXPECT_EQ(text.find("ImeName", text.find("Columns")), text.rfind("ImeName"));
  g->SetOptions(g->Options() << dgEditing << dgAlwaysShowEditor);
  g->SetFocus();
  PumpVcl();
  const TImeMode gridMode = g->ImeMode;
  g->SetSelectedIndex(1);
  PumpVcl();
  EXPECT_EQ(g->ImeMode, imChinese);
  EXPECT_EQ(g->ImeName, "拼音");
  ASSERT_NE(g->InplaceEditor(), nullptr);
  EXPECT_EQ(g->InplaceEditor()->ImeMode, imChinese);
  EXPECT_EQ(g->InplaceEditor()->ImeName, "拼音");
  g->SetSelectedIndex(3);
  PumpVcl();
  EXPECT_EQ(g->ImeMode, gridMode);
  EXPECT_EQ(g->ImeName, gridName);
  EXPECT_EQ(g->InplaceEditor()->ImeMode, gridMode);
  EXPECT_EQ(g->InplaceEditor()->ImeName, gridName);
  TDBGridOptions options = g->Options();
  options.Exclude(dgAlwaysShowEditor);
  g->SetOptions(options);
  Press(VK_ESCAPE);
  ASSERT_FALSE(g->EditorShown());
  // Away from the grid (and its editor) the screen's input method holds;
  // the column keeps its own, which comes back with the focus.
  g->SetSelectedIndex(1);
  PumpVcl();
  ASSERT_TRUE(g->Focused());
  EXPECT_EQ(g->ImeMode, imChinese);
  auto* other = Make<TEdit>(10, 280, 120, 24);
  other->SetFocus();
  PumpVcl();
  ASSERT_TRUE(other->Focused());
  EXPECT_EQ(g->ImeMode, imDontCare);
  EXPECT_EQ(g->ImeName, TImeName());
  EXPECT_EQ(table->ImeMode(), imChinese);
  EXPECT_EQ(table->ImeName(), "拼音");
  g->SetFocus();
  PumpVcl();
  EXPECT_EQ(g->ImeMode, imChinese);
  EXPECT_EQ(g->ImeName, "拼音");
  // An input method starting to compose opens the cell's editor.
  SendMessage(g->Handle(), WM_IME_STARTCOMPOSITION, 0, 0);
  EXPECT_TRUE(g->EditorShown());

  auto* back = ReadBack(g, text);
  TColumnEh* t = back->Columns()->Items(1);
  EXPECT_TRUE(t->BiDiModeStored());
  EXPECT_EQ(t->ImeMode(), imChinese);
  EXPECT_EQ(t->ImeName(), "拼音");
  EXPECT_FALSE(back->Columns()->Items(0)->BiDiModeStored());
  EXPECT_FALSE(back->Columns()->Items(3)->ImeNameHeld());
}

// The cell editor and the filter row's editor are the grid's own parts: a
// grid written while one of them is open is read back whole, without them.
TEST_F(DBGridEhOwnValuesTest, AGridWrittenWithAnEditorOpenReadsBack) {
  enum class Open { CellEditor, FilterEditor };
  for (Open open : {Open::CellEditor, Open::FilterEditor}) {
    SCOPED_TRACE(open == Open::CellEditor ? "cell editor" : "filter editor");
    auto* g = OrdersGrid();
    g->SetName("dbgOrders");
    g->SetOptions(g->Options() << dgEditing);
    g->STFilter()->SetVisible(true);
    g->SetFocus();
    PumpVcl();
    if (open == Open::CellEditor) {
      g->SetSelectedIndex(1);
      g->ShowCellEditor();
      ASSERT_TRUE(g->EditorShown());
    } else {
      g->BeginFilterEdit(1);
      ASSERT_TRUE(g->FilterEditing());
    }
    PumpVcl();
    const String text = WriteComponentText(g);
    EXPECT_EQ(text.find("object "), text.rfind("object ")) << text;
    auto* back = ReadBack(g, text);
    EXPECT_EQ(back->Columns()->Count(), 6);
    EXPECT_EQ(back->ComponentCount(), 0);
    delete back;
    PumpVcl();
  }
}
