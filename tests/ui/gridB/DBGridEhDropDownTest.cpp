// The drop-downs of the data grid's cell editor and of the combo box, on a
// copy of the staged database driven through injected keys and the mouse:
// a column's own drop-down settings, lists that drop down when typing, the
// size grip that sizes a list in whole rows for its next opening, the cell's
// image in the editor, the editor of a right-to-left grid, the special row of a dropped lookup grid whose columns
// were moved, the combo's item images, requested items and closing check,
// the bookmark list's kept answer, and the lookup grid over a memory table.
#include <gtest/gtest.h>

#include <filesystem>

#include "GridTestUtil.h"
#include "StagedDbUtil.h"
#include "classes/TypInfo.h"
#include "gridB/CalculatorEh.h"
#include "gridB/DBCtrlsEh.h"
#include "gridB/DBGridEhEdit.h"
#include "gridB/DBLookupGridsEh.h"
#include "rtl/SysUtils.h"
#include "vcl/ImgList.h"

namespace {

// Squares of one colour each, 16 pixels, for the images of cells and items.
TImageList* MakeImages(TComponent* Owner, std::initializer_list<TColor> Colours) {
  auto* images = new TImageList(Owner);
  images->SetWidth(16);
  images->SetHeight(16);
  for (TColor c : Colours) {
    TBitmap b;
    b.SetSize(16, 16);
    b.Canvas()->Brush()->SetColor(c);
    b.Canvas()->FillRect(TRect{0, 0, 16, 16});
    images->Add(&b, nullptr);
  }
  return images;
}

// Whether a form file would hold the property.
bool Written(TObject* Obj, PPropInfo Info) { return IsStoredProp(Obj, Info) && !IsDefaultPropertyValue(Obj, Info); }

struct ButtonClicks : TObject {
  int clicks = 0;
  void GridClick(TObject*) { ++clicks; }
};

}  // namespace

class DBGridEhDropDownTest : public GridFormTest {
 protected:
  void SetUp() override {
    GridFormTest::SetUp();
    form->SetBounds(20, 20, 660, 420);
    owner = std::make_unique<TComponent>(nullptr);
    conn = OpenStagedCopy(owner.get(), path);
    query = OpenOrders(owner.get(), conn, 5);
    source = new TDataSource(owner.get());
    source->SetDataSet(query);
  }
  void TearDown() override {
    GridFormTest::TearDown();
    form = nullptr;
    owner.reset();
    std::filesystem::remove(path);
  }
  // An editable grid of the orders' number, table, guests and state,
  // focused on the first record.
  TDBGridEh* EditGrid() {
    auto* g = Make<TDBGridEh>(10, 10, 620, 200);
    for (const char* field : {"OrderID", "TableName6", "CustomHumans", "OrderState"}) {
      TColumnEh* c = g->Columns()->Add();
      c->SetFieldName(field);
      c->SetWidth(130);
    }
    g->SetDataSource(source);
    g->SetFocus();
    PumpVcl();
    return g;
  }
  // The table column picks A1, A2 or A3, each with its own image (red,
  // green, blue) shown beside the text.
  TColumnEh* ImageColumn(TDBGridEh* g) {
    TColumnEh* table = g->Columns()->Items(1);
    table->PickList()->SetText("A1\nA2\nA3");
    table->SetImageList(MakeImages(owner.get(), {clRed, clLime, clBlue}));
    table->SetShowImageAndText(true);
    return table;
  }
  static TDBGridInplaceEdit* Editor(TDBGridEh* g) { return static_cast<TDBGridInplaceEdit*>(g->InplaceEditor()); }
  // The columns of dark (text or glyph) pixels of the composed screen within
  // Row of c, skipping those inside Skip.
  static std::vector<int> InkColumns(TControl* c, const TRect& Row, const std::vector<TRect>& Skip) {
    std::vector<int> xs;
    for (int x = Row.left; x < Row.right; ++x) {
      bool skipped = false;
      for (const TRect& r : Skip) skipped = skipped || (x >= r.left && x < r.right);
      for (int y = Row.top; y < Row.bottom && !skipped; ++y) {
        const POINT p = At(c, x, y);
        const COLORREF px = GetScreenPixel(p.x, p.y);
        if (GetRValue(px) + GetGValue(px) + GetBValue(px) < 240) {
          xs.push_back(x);
          break;
        }
      }
    }
    return xs;
  }
  static void CloseEditor() {
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
  }

  String path;
  std::unique_ptr<TComponent> owner;
  TADOConnection* conn = nullptr;
  TADOQuery* query = nullptr;
  TDataSource* source = nullptr;
};

TEST_F(DBGridEhDropDownTest, AColumnsDropDownSettingsFollowTheGridUntilItHoldsItsOwn) {
  auto* g = EditGrid();
  TColumnEh* c = g->Columns()->Items(1);
  TColumnEh* copy = g->Columns()->Items(2);
  struct Setting {
    const char* name;
    bool (TColumnEh::*get)() const;
    void (TColumnEh::*set)(bool);
    bool TDBGridEhColumnDefValuesEh::*def;
  } settings[] = {
      {"AutoDropDown", &TColumnEh::AutoDropDown, &TColumnEh::SetAutoDropDown, &TDBGridEhColumnDefValuesEh::AutoDropDown},
      {"DropDownSizing", &TColumnEh::DropDownSizing, &TColumnEh::SetDropDownSizing,
       &TDBGridEhColumnDefValuesEh::DropDownSizing},
      {"DropDownShowTitles", &TColumnEh::DropDownShowTitles, &TColumnEh::SetDropDownShowTitles,
       &TDBGridEhColumnDefValuesEh::DropDownShowTitles},
  };
  TDBGridEhColumnDefValuesEh* defaults = g->ColumnDefValues();
  for (const Setting& s : settings) {
    SCOPED_TRACE(s.name);
    PPropInfo info = GetPropInfo(c, s.name);
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE((c->*s.get)());
    defaults->*s.def = true;
    EXPECT_TRUE((c->*s.get)()) << "follows the grid's default";
    EXPECT_FALSE(Written(c, info));
    (c->*s.set)(true);
    EXPECT_FALSE(Written(c, info)) << "held, but the same as the default";
    (c->*s.set)(false);
    EXPECT_FALSE((c->*s.get)());
    EXPECT_TRUE(Written(c, info));
    copy->Assign(c);
    EXPECT_FALSE((copy->*s.get)());
    EXPECT_TRUE(Written(copy, info)) << "a copy holds the value as its own";
    c->ResetToDefaults();
    EXPECT_TRUE((c->*s.get)());
    EXPECT_FALSE(Written(c, info));
    defaults->*s.def = false;
    EXPECT_FALSE((c->*s.get)());
  }
  PPropInfo tag = GetPropInfo(c, "Tag");
  ASSERT_NE(tag, nullptr);
  EXPECT_FALSE(Written(c, tag));
  SetOrdProp(c, tag, 58);
  EXPECT_EQ(c->Tag, 58);
  EXPECT_TRUE(Written(c, tag));
  copy->Assign(c);
  EXPECT_EQ(copy->Tag, 58);
}

TEST_F(DBGridEhDropDownTest, TypingInAColumnThatDropsDownByItselfOpensItsList) {
  auto* g = EditGrid();
  TColumnEh* table = g->Columns()->Items(1);
  table->PickList()->SetText("Apple\nbanana\n包间");
  TColumnEh* guests = g->Columns()->Items(2);
  guests->SetButtonStyle(cbsDropDown);  // a calculator on the number
  struct Case {
    int col;
    bool autoDrop;
    const char* typed;
    bool list;
    bool calculator;
  } cases[] = {
      {1, false, "b", false, false},
      {1, true, "b", true, false},
      {2, false, "7", false, false},
      {2, true, "7", false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(String(k.typed) + (k.autoDrop ? " drops" : " stays"));
    g->Columns()->Items(k.col)->SetAutoDropDown(k.autoDrop);
    g->SetSelectedIndex(k.col);
    Press(VK_F2);
    TDBGridInplaceEdit* e = Editor(g);
    ASSERT_TRUE(e && e->EditorVisible());
    Press(VK_END);
    Press(VK_HOME, SIM_SHIFT);
    Type(k.typed);
    EXPECT_EQ(e->ListVisible(), k.list);
    EXPECT_EQ(e->ValuePopup() != nullptr, k.calculator);
    if (k.list) {
      // The character went on to complete the text, and the list follows.
      EXPECT_EQ(e->Text(), "banana");
      EXPECT_EQ(e->PickListBox()->ItemIndex(), 1);
    }
    if (k.calculator) {
      // The digit went to the calculator; Enter takes its value.
      EXPECT_EQ(e->ValuePopup(), e->CalculatorPopup());
      Press(VK_RETURN);
      EXPECT_EQ(e->ValuePopup(), nullptr);
      EXPECT_EQ(e->Text(), "7");
    }
    CloseEditor();
  }
}

TEST_F(DBGridEhDropDownTest, ThePickListsGripSizesItInWholeRowsForItsNextOpening) {
  auto* g = EditGrid();
  TColumnEh* table = g->Columns()->Items(1);
  String items;
  for (int i = 1; i <= 12; ++i) items += "台" + IntToStr(i) + "\n";
  table->PickList()->SetText(items);
  table->SetDropDownSizing(true);
  g->SetSelectedIndex(1);
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  Press(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(e->ListVisible());
  TPopupListboxEh* list = e->PickListBox();
  const int row = list->ItemHeight();
  // A raised edge of two pixels on each side around whole rows.
  EXPECT_EQ(list->BorderWidth(), 2);
  EXPECT_EQ(list->BorderSize(), 4);
  EXPECT_EQ(list->Height(), 7 * row + 4);
  // The chosen entry is drawn as focused although the editor keeps the
  // focus: a dotted frame runs round it.
  EXPECT_NE(GetFocus(), list->Handle());
  list->SetItemIndex(1);
  list->Repaint();
  ComposeScreen();
  EXPECT_NE(Pixel(list, 0, row), static_cast<COLORREF>(ColorToRGB(clHighlight)));
  EXPECT_EQ(Pixel(list, list->ClientWidth() / 2, row + row / 2), static_cast<COLORREF>(ColorToRGB(clHighlight)));
  // The wheel over the list moves it by one row per notch.
  ASSERT_EQ(list->TopIndex(), 0);
  const POINT over = ScreenPoint(list, list->ClientWidth() / 2, row);
  SimulateWheel(over.x, over.y, -WHEEL_DELTA);
  PumpVcl();
  EXPECT_EQ(list->TopIndex(), 1);
  SimulateWheel(over.x, over.y, WHEEL_DELTA);
  PumpVcl();
  EXPECT_EQ(list->TopIndex(), 0);
  ASSERT_TRUE(e->ListVisible());
  TSizeGripEh* grip = list->SizeGrip();
  ASSERT_TRUE(IsWindowVisible(grip->Handle()));
  // Dragged down by two and a half rows, the list takes two whole rows more.
  const int x = grip->Width() - 3, y = grip->Height() - 3;
  Drag(grip, x, y, x + 40, y + row * 5 / 2);
  ASSERT_TRUE(e->ListVisible());
  EXPECT_EQ(list->RowCount(), 9);
  EXPECT_EQ(list->Height(), 9 * row + 4);
  const int width = list->Width();
  ComposeScreen();
  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/dbgrid_picklist_snapped.png"));
  // A pixel of the raised edge is light, the one inside it the list's.
  EXPECT_EQ(Pixel(list, -1, 5), static_cast<COLORREF>(ColorToRGB(clBtnHighlight)));
  Press(VK_ESCAPE);
  EXPECT_FALSE(e->ListVisible());
  EXPECT_EQ(table->DropDownRows(), 9u);
  EXPECT_EQ(table->DropDownWidth(), width);
  // The next opening has that size; an opening left alone keeps it.
  Press(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(e->ListVisible());
  EXPECT_EQ(list->Height(), 9 * row + 4);
  EXPECT_EQ(list->Width(), width);
  Press(VK_ESCAPE);
  EXPECT_EQ(table->DropDownRows(), 9u);
  CloseEditor();
}

TEST_F(DBGridEhDropDownTest, TheEditorShowsTheCellsImageAndKeepsItsTextBesideIt) {
  auto* g = EditGrid();
  TColumnEh* table = ImageColumn(g);
  // The text rectangle: inside the border, one pixel less at top and bottom
  // in a flat grid, right of the image, left of the button.
  struct Case {
    bool flat;
    bool image;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(String(k.flat ? "flat" : "3D") + (k.image ? " with image" : ""));
    g->SetFlat(k.flat);
    table->SetShowImageAndText(k.image);
    g->SetSelectedIndex(1);
    Press(VK_F2);
    TDBGridInplaceEdit* e = Editor(g);
    ASSERT_TRUE(e && e->EditorVisible());
    const TRect r = e->TextRect();
    EXPECT_EQ(r.left, k.image ? 2 + 16 + 5 : 2);
    EXPECT_EQ(r.top, k.flat ? 1 : 2);
    EXPECT_EQ(r.bottom, k.flat ? e->Height() - 1 : e->Height());
    EXPECT_EQ(r.right, e->Width() - 2 - e->ButtonsWidth());
    RECT w{};
    SendMessage(e->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&w));
    EXPECT_EQ(w.left, r.left) << "the edit keeps its text there";
    CloseEditor();
  }
  // The first record's cell shows the image of its entry (A1: red); a
  // choice from the list changes it (A3: blue).
  g->SetFlat(false);
  table->SetShowImageAndText(true);
  query->First();
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  EXPECT_EQ(e->ImageIndex(), 0);
  auto imagePixel = [&] {
    PumpVcl();
    ComposeScreen();
    const POINT p = At(e, 2 + 8, e->Height() / 2);
    return GetScreenPixel(p.x, p.y);
  };
  EXPECT_EQ(imagePixel(), static_cast<COLORREF>(ColorToRGB(clRed)));
  Press(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(e->ListVisible());
  // The entries show the same images.
  TPopupListboxEh* list = e->PickListBox();
  EXPECT_EQ(Pixel(list, 2 + 8, 2 * list->ItemHeight() + list->ItemHeight() / 2),
            static_cast<COLORREF>(ColorToRGB(clBlue)));
  Press(VK_DOWN);
  Press(VK_DOWN);
  Press(VK_RETURN);
  EXPECT_EQ(e->Text(), "A3");
  EXPECT_EQ(e->ImageIndex(), 2);
  EXPECT_EQ(imagePixel(), static_cast<COLORREF>(ColorToRGB(clBlue)));
  ComposeScreen();
  EXPECT_TRUE(SaveWindowPng(g->Handle(), String(QUILLA_TEST_TMP) + "/dbgrid_editor_image.png"));
  // Typing a text that names no entry shows the column's image for those.
  table->SetNotInKeyListIndex(1);
  Press(VK_END);
  Type("x");
  EXPECT_EQ(e->ImageIndex(), 1);
  CloseEditor();
}

// A right-to-left grid mirrors each cell's alignment: left-aligned texts
// (titles and cells) end at the cell's right edge, right-aligned numbers
// start at its left edge; the text stays where it is when the editor opens
// over it. A column with a reading order of its own aligns its texts by
// that, in either grid.
TEST_F(DBGridEhDropDownTest, RightToLeftCellsMirrorTheirTextAlignment) {
  auto* g = EditGrid();
  TColumnEh* table = g->Columns()->Items(1);
  struct Cell {
    const char* name;
    int dataCol, row;
    bool right;  // the column's own alignment is right
  } cells[] = {{"table title", 1, 0, false}, {"table", 1, 1, false}, {"guests", 2, 1, true}};
  struct Order {
    TBiDiMode grid;
    bool own;  // the table column has a reading order of its own (it keeps it)
    TBiDiMode table;
  } orders[] = {{bdLeftToRight, false, bdLeftToRight},
                {bdRightToLeft, false, bdLeftToRight},
                {bdLeftToRight, true, bdRightToLeft},
                {bdRightToLeft, true, bdLeftToRight}};
  for (const Order& o : orders) {
    g->SetBiDiMode(o.grid);
    if (o.own) table->SetBiDiMode(o.table);
    g->Invalidate();
    PumpVcl();
    ComposeScreen();
    if (o.grid == bdRightToLeft && !o.own) {
      EXPECT_TRUE(SaveWindowPng(g->Handle(), String(QUILLA_TEST_TMP) + "/dbgrid_rtl_text.png"));
    }
    if (o.own && o.table == bdRightToLeft) {
      EXPECT_TRUE(SaveWindowPng(g->Handle(), String(QUILLA_TEST_TMP) + "/dbgrid_rtl_column_text.png"));
    }
    for (const Cell& k : cells) {
      const bool rtl = (k.dataCol == 1 && o.own ? o.table : o.grid) == bdRightToLeft;
      SCOPED_TRACE(String(k.name) + (rtl ? ", right to left" : ", left to right") + (o.own ? ", own order" : ""));
      const TRect r = g->CellBounds(g->DataColToGridCol(k.dataCol), k.row);
      const std::vector<int> ink = InkColumns(g, TRect{r.left + 1, r.top + 2, r.right - 1, r.bottom - 2}, {});
      ASSERT_FALSE(ink.empty());
      // The text keeps to the side its alignment, mirrored or not, gives it.
      if (k.right != rtl) {
        EXPECT_GE(ink.back(), r.right - (k.right ? 3 : 2) - 4);
        EXPECT_LT(ink.back(), r.right - (k.right ? 3 : 2));
      } else {
        EXPECT_GE(ink.front(), r.left + (k.right ? 3 : 2));
        EXPECT_LE(ink.front(), r.left + (k.right ? 3 : 2) + 4);
      }
    }
  }
  // The editor follows the grid's order; so does the column again.
  g->SetBiDiMode(bdRightToLeft);
  table->SetBiDiMode(bdRightToLeft);
  PumpVcl();
  // The editor opened on the table cell shows its text where the cell did.
  g->SetSelectedIndex(1);
  const TRect r = g->CellBounds(g->DataColToGridCol(1), 1);
  const TRect row{r.left + 1, r.top + 2, r.right - 1, r.bottom - 2};
  const std::vector<int> cell = InkColumns(g, row, {});
  Press(VK_F2);
  ASSERT_TRUE(Editor(g) && Editor(g)->EditorVisible());
  PumpVcl();
  ComposeScreen();
  const std::vector<int> edited = InkColumns(g, row, {});
  ASSERT_FALSE(cell.empty());
  ASSERT_FALSE(edited.empty());
  EXPECT_NEAR(edited.back(), cell.back(), 2);
  EXPECT_NEAR(edited.front(), cell.front(), 2);
  Press(VK_ESCAPE);
}

// In a right-to-left grid the editor shows the cell as the cell shows
// itself: buttons at the left, the image at the right, the text between them
// and aligned to the right; presses on the buttons there press them, in the
// editor and on a cell that always shows them.
TEST_F(DBGridEhDropDownTest, TheEditorMirrorsItsButtonsImageAndTextRightToLeft) {
  auto* g = EditGrid();
  TColumnEh* table = ImageColumn(g);
  auto* dots = static_cast<TEditButtonEh*>(table->EditButtons()->Add());
  dots->SetStyle(ebsEllipsisEh);
  ButtonClicks b;
  g->OnEditButtonClick = TNotifyEvent(&b, &ButtonClicks::GridClick);
  struct Case {
    TBiDiMode mode;
    const char* png;
  } cases[] = {{bdLeftToRight, "dbgrid_editor_ltr.png"}, {bdRightToLeft, "dbgrid_editor_rtl.png"}};
  for (const Case& k : cases) {
    const bool rtl = k.mode == bdRightToLeft;
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    g->SetBiDiMode(k.mode);
    g->Invalidate();
    query->First();
    g->SetSelectedIndex(1);
    Press(VK_F2);
    TDBGridInplaceEdit* e = Editor(g);
    ASSERT_TRUE(e && e->EditorVisible());
    EXPECT_EQ(e->Mirrored(), rtl);
    const int w = e->Width(), bw = e->ButtonsWidth();
    ASSERT_GT(bw, 0);
    // The main button at the outer edge, the ellipsis beside it.
    const TRect main = e->ButtonRect(-1), ellipsis = e->ButtonRect(0);
    EXPECT_EQ(rtl ? main.left : main.right, rtl ? 0 : w);
    EXPECT_EQ(rtl ? ellipsis.left : ellipsis.right, rtl ? main.right : main.left);
    const TRect r = e->TextRect();
    EXPECT_EQ(r.left, rtl ? 2 + bw : 2 + 16 + 5);
    EXPECT_EQ(r.right, rtl ? w - 2 - 16 - 5 : w - 2 - bw);
    RECT er{};
    SendMessage(e->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&er));
    EXPECT_EQ(er.left, r.left) << "the edit keeps its text there";
    EXPECT_EQ(er.right, r.right);
    PumpVcl();
    ComposeScreen();
    EXPECT_EQ(Pixel(e, rtl ? w - 2 - 8 : 2 + 8, e->Height() / 2), static_cast<COLORREF>(ColorToRGB(clRed)))
        << "the image of A1";
    EXPECT_TRUE(SaveWindowPng(g->Handle(), String(QUILLA_TEST_TMP) + "/" + k.png));
    // The text's own pixels lie in the text rectangle, from its right end
    // (right to left) or its left end.
    const TRect image = rtl ? TRect{w - 2 - 16, 0, w - 2, e->Height()} : TRect{2, 0, 18, e->Height()};
    std::vector<int> ink = InkColumns(e, TRect{0, 2, w, e->Height() - 2}, {main, ellipsis, image});
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.front(), r.left);
    EXPECT_LT(ink.back(), r.right);
    if (rtl) EXPECT_GE(ink.back(), r.right - 4);
    else EXPECT_LE(ink.front(), r.left + 4);
    // A click on the ellipsis presses it; one on the main button drops the
    // list.
    const int clicks = b.clicks;
    ClickAt(e, (ellipsis.left + ellipsis.right) / 2, e->Height() / 2);
    EXPECT_EQ(b.clicks, clicks + 1);
    ClickAt(e, (main.left + main.right) / 2, e->Height() / 2);
    EXPECT_TRUE(e->ListVisible());
    Press(VK_ESCAPE);
    // Typed text takes the place of the chosen one, in the same rectangle.
    Press(VK_HOME);
    Press(VK_END, SIM_SHIFT);
    Type("B7");
    EXPECT_EQ(e->Text(), "B7");
    PumpVcl();
    ComposeScreen();
    ink = InkColumns(e, TRect{0, 2, w, e->Height() - 2}, {main, ellipsis});
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.front(), r.left);
    EXPECT_LT(ink.back(), r.right);
    if (rtl) EXPECT_GE(ink.back(), r.right - 4);
    else EXPECT_LE(ink.front(), r.left + 4);
    Press(VK_RETURN);
    EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "B7");
    query->Cancel();
    CloseEditor();
    // A cell that always shows its buttons: a press on the ellipsis of
    // another record's cell opens the editor there and presses it.
    table->SetAlwaysShowEditButton(true);
    g->Invalidate();
    PumpVcl();
    const TRect cell = g->CellBounds(g->DataColToGridCol(1), g->TopDataOffset() + 2);
    const TRect shown = table->EditButtonRect(0, cell, rtl);
    ClickAt(g, (shown.left + shown.right) / 2, (cell.top + cell.bottom) / 2);
    EXPECT_EQ(b.clicks, clicks + 2);
    EXPECT_EQ(query->FieldByName("OrderID")->AsString(), "KC03");
    table->SetAlwaysShowEditButton(false);
    CloseEditor();
  }
  g->SetBiDiMode(bdLeftToRight);
}

// In rows more than half as high again as the buttons are wide, the buttons
// keep their shape at the top of the editor and of a cell that always shows
// them; a press under them is no press on them.
TEST_F(DBGridEhDropDownTest, ButtonsKeepTheirShapeInTallRows) {
  auto* g = EditGrid();
  TColumnEh* table = g->Columns()->Items(1);
  table->PickList()->SetText("A1\nA2\nA3");
  static_cast<TEditButtonEh*>(table->EditButtons()->Add())->SetStyle(ebsEllipsisEh);
  ButtonClicks b;
  g->OnEditButtonClick = TNotifyEvent(&b, &ButtonClicks::GridClick);
  const int w = GetSystemMetrics(SM_CXVSCROLL);
  for (int rowHeight : {0, 3 * w}) {
    const bool tall = rowHeight > 0;
    SCOPED_TRACE(tall ? "tall rows" : "one-line rows");
    g->SetRowHeight(rowHeight);
    query->First();
    g->SetSelectedIndex(1);
    PumpVcl();
    Press(VK_F2);
    TDBGridInplaceEdit* e = Editor(g);
    ASSERT_TRUE(e && e->EditorVisible());
    ASSERT_EQ(e->Height() > (3 * w + 1) / 2, tall);
    const TRect main = e->ButtonRect(-1), ellipsis = e->ButtonRect(0);
    for (const TRect& r : {main, ellipsis}) {
      EXPECT_EQ(r.top, 0);
      EXPECT_EQ(r.bottom, tall ? w : e->Height());
    }
    const int clicks = b.clicks;
    if (tall) {
      ClickAt(e, (ellipsis.left + ellipsis.right) / 2, e->Height() - 3);
      EXPECT_EQ(b.clicks, clicks);
    }
    ClickAt(e, (ellipsis.left + ellipsis.right) / 2, (ellipsis.top + ellipsis.bottom) / 2);
    EXPECT_EQ(b.clicks, clicks + 1);
    if (tall) {
      ComposeScreen();
      EXPECT_TRUE(SaveWindowPng(g->Handle(), String(QUILLA_TEST_TMP) + "/dbgrid_editor_tall_row.png"));
    }
    CloseEditor();
    // A cell of another record that always shows them: the cell's colour
    // under them.
    table->SetAlwaysShowEditButton(true);
    g->Invalidate();
    PumpVcl();
    const TRect cell = g->CellBounds(g->DataColToGridCol(1), g->TopDataOffset() + 1);
    if (tall) {
      EXPECT_EQ(Pixel(g, cell.right - w / 2, cell.top + w + 3), static_cast<COLORREF>(ColorToRGB(clWindow)));
    }
    EXPECT_EQ(Pixel(g, cell.right - w + 3, cell.top + 3), static_cast<COLORREF>(ColorToRGB(clBtnFace)));
    table->SetAlwaysShowEditButton(false);
  }
  g->SetRowHeight(0);
}

// ---------------------------------------------------------------------------
// The dropped lookup grid whose columns the person moves.

class LookupDropDownTest : public DBGridEhDropDownTest {
 protected:
  void SetUp() override {
    DBGridEhDropDownTest::SetUp();
    areas_ = OpenAreas(owner.get(), conn, {"大厅", "包间", "雅座"});
    orders = OpenOrdersWithAreaName(owner.get(), conn, areas_);
    ordersSource = new TDataSource(owner.get());
    ordersSource->SetDataSet(orders);
  }
  TADOQuery* areas_ = nullptr;
  TADOQuery* orders = nullptr;
  TDataSource* ordersSource = nullptr;
};

TEST_F(LookupDropDownTest, SpecialRowTextsFollowTheListsMovedColumnsBackToTheColumn) {
  auto* g = Make<TDBGridEh>(10, 10, 480, 200);
  g->Columns()->Add()->SetFieldName("OrderID");
  TColumnEh* c = g->Columns()->Add();
  c->SetFieldName("AreaName");
  c->SetWidth(200);
  // The list shows the area's name and number, under titles, with a special
  // row whose cells read "无" and "-".
  c->SetLookupDisplayFields("AreaName;AreaID");
  c->SetDropDownShowTitles(true);
  c->DropDownSpecRow()->SetVisible(true);
  c->DropDownSpecRow()->SetCellsText("无;-");
  g->SetDataSource(ordersSource);
  g->SetSelectedIndex(1);
  g->SetFocus();
  PumpVcl();
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  Press(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(e->ListVisible());
  TPopupDataGridEh* p = e->DataListBox();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->TitlesVisible()) << "the column's own DropDownShowTitles";
  ASSERT_EQ(p->Columns()->Count(), 2);
  // The second column moved before the first, as the list's title drag
  // ends: the column moves, then the list tells of it.
  p->Columns()->Items(1)->SetIndex(0);
  ASSERT_TRUE(p->OnColumnMoved);
  p->OnColumnMoved(p, 1, 0);
  ASSERT_TRUE(e->ListVisible()) << "moving a column does not close the list";
  EXPECT_TRUE(e->ListColumnsMoved());
  EXPECT_EQ(p->Columns()->Items(0)->FieldName(), "AreaID");
  EXPECT_EQ(p->SpecialRow()->CellsText(), "-;无");
  Press(VK_ESCAPE);
  EXPECT_EQ(c->DropDownSpecRow()->CellsText(), "-;无");
  CloseEditor();
}

// ---------------------------------------------------------------------------
// The combo box's list.

namespace {
struct ComboEvents : TObject {
  std::vector<int> imageAsks;
  int requests = 0;
  bool refuse = false;
  std::vector<bool> closes;
  TCustomDBComboBoxEh* combo = nullptr;
  void ItemImage(TObject*, int ItemIndex, int& ImageIndex) {
    imageAsks.push_back(ItemIndex);
    ImageIndex = 2 - ItemIndex;  // the pictures run the other way
  }
  void Request(TObject*) {
    ++requests;
    combo->Items()->SetText("Apple\napricot\nBanana");
  }
  void BeforeClose(TObject*, bool& Accept) {
    closes.push_back(Accept);
    if (refuse) Accept = false;
  }
};

// A list box of the combo's own choosing.
class TWideListboxEh : public TPopupListboxEh {
  QUILLA_CLASS(TWideListboxEh, TPopupListboxEh)
 public:
  explicit TWideListboxEh(TComponent* AOwner) : TPopupListboxEh(AOwner) {}
};
QUILLA_PUBLISHED(TWideListboxEh)
}  // namespace

TEST_F(DBGridEhDropDownTest, TheCombosListAsksForItemsImagesAndWhetherToTakeTheChoice) {
  auto* combo = Make<TDBComboBoxEh>(10, 250, 200, 24);
  ComboEvents events;
  events.combo = combo;
  combo->OnItemsRequest = TNotifyEvent(&events, &ComboEvents::Request);
  combo->OnGetItemImageIndex = TListGetImageIndexEventEh(&events, &ComboEvents::ItemImage);
  combo->BeforeListClose = TBeforeListCloseEventEh(&events, &ComboEvents::BeforeClose);
  combo->ListBoxClass = classid(TWideListboxEh);
  combo->SetImages(MakeImages(owner.get(), {clRed, clLime, clBlue}));
  combo->DropDownBox()->Sizable = true;
  combo->SetFocus();
  PumpVcl();
  // The items are asked for when the list opens empty, and only then.
  Press(VK_F4);
  ASSERT_TRUE(combo->ListVisible());
  EXPECT_EQ(events.requests, 1);
  TPopupListboxEh* list = combo->ListControl();
  EXPECT_EQ(list->ClassType(), classid(TWideListboxEh));
  // The list reads the combo's items where they are, as it draws them.
  EXPECT_EQ(list->ExternalItems(), combo->Items());
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Items()->Strings(2), "Banana");
  EXPECT_EQ(list->Height(), 3 * list->ItemHeight() + list->BorderSize()) << "three rows, not seven";
  PumpVcl();
  ComposeScreen();
  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/combo_list_images.png"));
  EXPECT_FALSE(events.imageAsks.empty());
  // Each row shows the picture the handler names: Apple the blue one.
  const POINT apple = At(list, 2 + 8, list->ItemHeight() / 2);
  EXPECT_EQ(GetScreenPixel(apple.x, apple.y), static_cast<COLORREF>(ColorToRGB(clBlue)));
  // Type-ahead finds in the items the list does not keep itself.
  list->SearchTick = GetTickCount();
  SendMessage(list->Handle(), WM_CHAR, 'b', 0);
  EXPECT_EQ(list->ItemIndex(), 2);
  // A refused choice is not taken; an accepted one is, with its image.
  events.refuse = true;
  Press(VK_RETURN);
  EXPECT_FALSE(combo->ListVisible());
  EXPECT_EQ(events.closes, std::vector<bool>{true});
  EXPECT_EQ(combo->ItemIndex(), -1);
  events.refuse = false;
  Press(VK_F4);
  Press(VK_DOWN);
  Press(VK_RETURN);
  EXPECT_EQ(events.closes, (std::vector<bool>{true, true}));
  EXPECT_EQ(combo->Text(), "Apple");
  EXPECT_EQ(combo->ItemImageIndex(), 2);
  EXPECT_EQ(combo->EditImage()->ImageIndex(), 2);
  EXPECT_EQ(events.requests, 1);
}

// ---------------------------------------------------------------------------
// The bookmark list.

namespace {
// A bookmark list over a dataset, its entries open to the test.
class TOpenBMList : public TBMListEh {
 public:
  std::vector<TBookmark>& Entries() { return FItems; }
  int changes = 0;
  void Changed() override { ++changes; }
};
}  // namespace

TEST_F(DBGridEhDropDownTest, TheBookmarkListKeepsOrderAndItsLastAnswerUntilItChanges) {
  TOpenBMList list;
  list.SetDataSet(query);
  std::vector<TBookmark> marks;
  for (query->First(); !query->Eof(); query->Next()) marks.push_back(query->Bookmark());
  // Records chosen in the order 3, 1, 2 are kept in the dataset's order.
  for (int i : {2, 0, 1}) {
    query->GotoBookmark(marks[static_cast<size_t>(i)]);
    list.SetCurrentRowSelected(true);
  }
  ASSERT_EQ(list.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.Items(i), marks[static_cast<size_t>(i)]);
  list.SetCurrentRowSelected(true);
  EXPECT_EQ(list.Count(), 3) << "chosen twice, kept once";
  query->GotoBookmark(marks[4]);
  const int changes = list.changes;
  list.SetCurrentRowSelected(false);
  EXPECT_EQ(list.changes, changes) << "a record that was not chosen changes nothing";
  // The answer for the same bookmark is given again without searching: a
  // list altered behind its back still gives it.
  int at = -1;
  EXPECT_FALSE(list.Find(marks[3], at));
  EXPECT_EQ(at, 3);
  list.Entries().insert(list.Entries().begin() + 3, marks[3]);
  EXPECT_FALSE(list.Find(marks[3], at));
  list.Entries().erase(list.Entries().begin() + 3);
  // A change made through the list drops the kept answer.
  query->GotoBookmark(marks[3]);
  list.SetCurrentRowSelected(true);
  EXPECT_TRUE(list.Find(marks[3], at));
  EXPECT_EQ(at, 3);
  list.Clear();
  EXPECT_FALSE(list.Find(marks[3], at));
  // On a closed dataset the current record cannot be asked for.
  query->Close();
  try {
    list.CurrentRowSelected();
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Cannot perform this operation on a closed dataset");
  }
  EXPECT_THROW(list.SetCurrentRowSelected(true), Exception);
}

// ---------------------------------------------------------------------------
// The lookup grid over a memory table.

namespace {
// Areas kept as a memory table: the grid's rows are all the records.
class TMemAreas : public TADOQuery, public IMemTableEh {
 public:
  using TADOQuery::TADOQuery;
  int FetchRecords(int) override { return 0; }
  int CurrentRowIndex() override { return ActiveRecordIndex(); }
  bool NodeExpanded() override { return false; }
  bool NodeHasChildren() override { return false; }
  int NodeLevel() override { return 1; }
  int PriorNodeLevel() override { return 1; }
  int NextNodeLevel() override { return 1; }
  int CurrentRecordNo() override { return RecNo(); }
  int ViewRecordCount() override { return ViewCount(); }
  bool IsTreeView() override { return false; }
  bool LevelHasMoreSiblings(int) override { return false; }
  void GoToRecordNo(int RecNo) override { SetRecNo(RecNo); }
  int SetNodeExpanded(int, bool) override { return RecNo(); }
  void FieldValueList(const String&, TStrings*) override {}
  bool MoveRecords(TStrings*, int, int, bool) override { return false; }
  void PeekRowBegin(int Row) override { SetTempRecord(Row); }
  void PeekRowEnd() override { SetTempRecord(-1); }
};
}  // namespace

TEST_F(DBGridEhDropDownTest, ALookupGridOverAMemoryTableCountsAllRecordsAndCentresTheKey) {
  std::vector<String> names;
  for (int i = 1; i <= 20; ++i) names.push_back("区" + IntToStr(i));
  auto* areas = OpenAreas<TMemAreas>(owner.get(), conn, names);
  auto* areasSource = new TDataSource(owner.get());
  areasSource->SetDataSet(areas);
  auto* g = Make<TDBLookupGridEh>(10, 10, 200, 100);
  g->SetListSource(areasSource);
  g->SetKeyField("AreaID");
  g->SetListField("AreaName");
  g->SetAutoFitColWidths(true);
  g->FitToRows(5);
  g->SetTabStop(true);
  g->SetFocus();
  PumpVcl();
  ASSERT_TRUE(g->HasMemTable());
  // The record index and count are the record's place among all of them.
  struct Case {
    int key;
    int top;  // the first record shown (0-based)
  } cases[] = {{15, 12}, {2, 0}, {20, 15}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    g->SetKeyValue(Variant(k.key));
    PumpVcl();
    EXPECT_EQ(g->RecordIndex(), k.key - 1);
    EXPECT_EQ(g->RecordCount(), 20);
    EXPECT_EQ(g->SelectedText(), "区" + IntToStr(k.key));
    EXPECT_TRUE(g->KeyRowVisible());
    EXPECT_EQ(g->CurrentRow(), g->TopDataOffset() + k.key - 1);
    EXPECT_EQ(g->FirstScrollRow(), g->TopDataOffset() + k.top) << "the key's row in the middle where it can be";
  }
  // Keys move the choice from record to record over the whole table.
  g->SetKeyValue(Variant(15));
  Press(VK_DOWN);
  EXPECT_EQ(g->KeyValue(), Variant(16));
  EXPECT_EQ(g->RecordIndex(), 15);
  Press(VK_UP);
  Press(VK_UP);
  EXPECT_EQ(g->KeyValue(), Variant(14));
  ComposeScreen();
  EXPECT_TRUE(SaveWindowPng(g->Handle(), String(QUILLA_TEST_TMP) + "/lookupgrid_memtable.png"));
}
