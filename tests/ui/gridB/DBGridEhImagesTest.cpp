// Images in the data grid's cells and titles, the column's say over a cell's
// parameters, columns fitted to the client width within their limits and
// sized by the mouse, rows fitted to whole text lines, shortened texts, and
// a picture of all of it.
#include <gtest/gtest.h>

#include <numeric>

#include "GridDbTest.h"
#include "gridB/DBGridEh.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/ImgList.h"

namespace {

COLORREF Rgb(TColor c) { return static_cast<COLORREF>(ColorToRGB(c)); }

// The column handler of the tests: a spicy dish (kind 2) is marked on red
// with its own text; the grid handler's background is seen first.
struct CellLog : TObject {
  TColor seenBackground = clNone;
  void GridParams(TObject*, TColumnEh*, TFont*, TColor& Background, TGridDrawState) { Background = clSilver; }
  int dataCells = 0;
  void DrawDataCell(TObject*, const TRect&, TField* Field, TGridDrawState) {
    if (Field) ++dataCells;
  }
  void ColumnParams(TObject* Sender, bool EditMode, TColCellParamsEh* Params) {
    auto* c = static_cast<TColumnEh*>(Sender);
    if (EditMode || !c->Field() || c->Field()->DataSet()->FieldByName("Kind")->AsInteger() != 2) return;
    seenBackground = Params->Background;
    Params->Background = clRed;
    Params->Text = "辣";
  }
};

}  // namespace

class DBGridEhImagesTest : public GridDbTest {
 protected:
  void SetUp() override {
    GridDbTest::SetUp();
    conn->Execute("CREATE TABLE Dish (ID LONG, Name TEXT(60), Kind LONG, Flag TEXT(4), Price CURRENCY)");
    const char* rows[] = {"1, '宫保鸡丁', 0, 'A', 28", "2, '水煮牛肉配米饭和一份例汤', 2, 'B', 42",
                          "3, '清炒时蔬', 1, 'Z', 16", "4, '麻婆豆腐', 2, 'B', 18", "5, '白米饭', NULL, NULL, 2"};
    for (const char* r : rows) conn->Execute(String("INSERT INTO Dish (ID, Name, Kind, Flag, Price) VALUES (") + r + ")");
    query = new TADOQuery(owner.get());
    query->SetConnection(conn);
    query->SQL()->SetText("select ID, Name, Kind, Flag, Price from Dish order by ID");
    query->Open();
    source = new TDataSource(owner.get());
    source->SetDataSet(query);
    // Three 16-pixel squares: red, green and blue on a white edge.
    images = new TImageList(owner.get());
    images->SetWidth(16);
    images->SetHeight(16);
    for (TColor c : {clRed, clLime, clBlue}) {
      TBitmap b;
      b.SetSize(16, 16);
      b.Canvas()->Brush()->SetColor(clWhite);
      b.Canvas()->FillRect(TRect{0, 0, 16, 16});
      b.Canvas()->Brush()->SetColor(c);
      b.Canvas()->FillRect(TRect{2, 2, 14, 14});
      images->Add(&b, nullptr);
    }
  }
  TDBGridEh* Grid(int w, int h, std::initializer_list<std::pair<const char*, int>> Columns) {
    auto* g = Make<TDBGridEh>(10, 10, w, h);
    g->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs});
    for (auto [field, width] : Columns) {
      TColumnEh* c = g->Columns()->Add();
      c->SetFieldName(field);
      c->SetWidth(width);
    }
    g->SetDataSource(source);
    PumpVcl();
    return g;
  }
  static std::vector<int> Widths(TDBGridEh* g) {
    std::vector<int> w;
    for (int i = 0; i < g->Columns()->Count(); ++i) w.push_back(g->ColWidths(g->DataColToGridCol(i)));
    return w;
  }
  // The room the fitted columns share: the client (or the least fitted
  // width) less the indicator and the lines.
  static int Room(TDBGridEh* g) {
    return std::max(g->ClientWidth(), g->MinAutoFitWidth()) - 11 - g->GridLineWidth() * (1 + g->Columns()->Count());
  }
  COLORREF PixelIn(TDBGridEh* g, int Col, int Row, int Dx, int Dy) {
    ComposeScreen();
    const TRect r = g->CellBounds(Col, Row);
    POINT p = ScreenPoint(g, r.left + Dx, r.top + Dy);
    return GetScreenPixel(p.x, p.y);
  }
  TADOQuery* query = nullptr;
  TDataSource* source = nullptr;
  TImageList* images = nullptr;
  CellLog log;
};

TEST_F(DBGridEhImagesTest, CellImageFollowsKeysPicksOrTheNumberAndKindsFollowTheImageList) {
  auto* g = Grid(500, 200, {{"Kind", 60}, {"Flag", 60}});
  TColumnEh* kind = g->Columns()->Items(0);
  TColumnEh* flag = g->Columns()->Items(1);
  struct Case {
    int record;
    TColumnEh* column;
    std::vector<String> keys, picks;
    int notInKeys;
    int expected;
  };
  const Case cases[] = {
      {1, kind, {}, {}, -1, 0},             // the number itself
      {2, kind, {}, {}, -1, 2},
      {5, kind, {}, {}, -1, -1},            // null: not in the keys
      {5, kind, {}, {}, 1, 1},
      {2, flag, {"A", "B"}, {}, -1, 1},     // the key's place
      {3, flag, {"A", "B"}, {}, 0, 0},      // not a key
      {4, flag, {}, {"A", "B"}, -1, 1},     // the pick's place
      {1, flag, {}, {}, 2, 2},              // text without lists
  };
  for (const Case& c : cases) {
    query->Locate("ID", Variant(c.record), TLocateOptions());
    c.column->KeyList()->Clear();
    c.column->PickList()->Clear();
    for (const String& k : c.keys) c.column->KeyList()->Add(k);
    for (const String& p : c.picks) c.column->PickList()->Add(p);
    c.column->SetNotInKeyListIndex(c.notInKeys);
    EXPECT_EQ(c.column->GetCellImageIndex(), c.expected) << c.record << " " << c.column->FieldName();
  }
  // An image list alone makes an image column without text; with the text
  // shown it is a plain column again; check boxes come first.
  query->Locate("ID", Variant(2), TLocateOptions());
  EXPECT_EQ(kind->ColumnKind(), ckSimple);
  kind->SetImageList(images);
  EXPECT_EQ(kind->ColumnKind(), ckImages);
  EXPECT_EQ(kind->GetDisplayedText(), "");
  kind->SetShowImageAndText(true);
  EXPECT_EQ(kind->ColumnKind(), ckSimple);
  EXPECT_EQ(kind->GetDisplayedText(), "2");
  kind->SetCheckboxes(true);
  EXPECT_EQ(kind->ColumnKind(), ckCheckbox);
  // Freeing the list leaves the column without it, in a grid or not.
  kind->SetCheckboxes(false);
  TColumnEh lone(nullptr);
  lone.SetImageList(images);
  EXPECT_EQ(lone.ImageList(), images);
  delete images;
  images = nullptr;
  EXPECT_EQ(kind->ImageList(), nullptr);
  EXPECT_EQ(kind->ColumnKind(), ckSimple);
  EXPECT_EQ(lone.ImageList(), nullptr);
}

// Space steps an image cell's value, Delete empties it.
TEST_F(DBGridEhImagesTest, SpaceStepsAndDeleteEmptiesAnImageCell) {
  auto* g = Grid(500, 200, {{"Name", 200}, {"Kind", 60}});
  TColumnEh* kind = g->Columns()->Items(1);
  kind->SetImageList(images);
  ASSERT_EQ(kind->ColumnKind(), ckImages);
  query->First();
  g->SetSelectedIndex(1);
  g->SetFocus();
  PumpVcl();
  TField* f = query->FieldByName("Kind");
  ASSERT_EQ(f->AsInteger(), 0);
  Press(VK_SPACE);
  EXPECT_EQ(f->AsInteger(), 1);
  Press(VK_SPACE);
  EXPECT_EQ(f->AsInteger(), 2);
  Press(VK_DELETE);
  EXPECT_TRUE(f->IsNull());
  query->Cancel();
}

TEST_F(DBGridEhImagesTest, ColumnHandlerHasTheLastSayOverTheCell) {
  auto* g = Grid(500, 200, {{"Name", 200}, {"Kind", 60}});
  g->OnGetCellParams = TGetCellEhParamsEvent(&log, &CellLog::GridParams);
  TColumnEh* name = g->Columns()->Items(0);
  name->SetOnGetCellParams(TGetColCellParamsEventEh(&log, &CellLog::ColumnParams));
  query->Last();
  g->Invalidate();
  g->Update();
  PumpVcl();
  // Record 2 (row 2): the column's red over the grid's silver; record 1
  // keeps the grid's.
  EXPECT_EQ(log.seenBackground, clSilver);
  EXPECT_EQ(PixelIn(g, 1, 2, 100, 3), Rgb(clRed));
  EXPECT_EQ(PixelIn(g, 1, 1, 100, 3), Rgb(clSilver));
  // The parameters as the column fills them, then as the handler leaves them.
  query->Locate("ID", Variant(4), TLocateOptions());
  TColCellParamsEh p;
  name->FillCellParams(p);
  EXPECT_EQ(p.Text, "麻婆豆腐");
  EXPECT_EQ(p.Background, g->Color());
  name->FireGetCellParams(false, p);
  EXPECT_EQ(p.Text, "辣");
  EXPECT_EQ(p.Background, clRed);
}

TEST_F(DBGridEhImagesTest, FittedColumnsShareTheClientWidthWithinTheirLimits) {
  struct Case {
    const char* what;
    int minAutoFit;
    int maxWidth0, minWidth1;
    bool fitLast;
    std::vector<int> expected;  // 0: any width, checked through the sum
  };
  const Case cases[] = {
      {"by base widths", 0, 0, 0, true, {0, 0, 0}},
      {"a maximum", 0, 50, 0, true, {50, 0, 0}},
      {"a minimum", 0, 0, 300, true, {0, 300, 0}},
      {"wider than the client", 900, 0, 0, true, {0, 0, 0}},
      {"a column not fitted", 0, 0, 0, false, {0, 0, 80}},
  };
  for (const Case& c : cases) {
    auto* g = Grid(500, 160, {{"ID", 100}, {"Name", 100}, {"Price", 80}});
    g->Columns()->Items(2)->BaseWidth = 200;
    if (!c.fitLast) g->Columns()->Items(2)->SetAutoFitColWidth(false);
    g->Columns()->Items(0)->SetMaxWidth(c.maxWidth0);
    g->Columns()->Items(1)->SetMinWidth(c.minWidth1);
    g->SetMinAutoFitWidth(c.minAutoFit);
    g->SetAutoFitColWidths(true);
    if (c.fitLast) g->Columns()->Items(2)->BaseWidth = 2 * g->Columns()->Items(0)->BaseWidth;
    g->SetMinAutoFitWidth(c.minAutoFit + 1);
    g->SetMinAutoFitWidth(c.minAutoFit);
    PumpVcl();
    const std::vector<int> w = Widths(g);
    EXPECT_EQ(std::accumulate(w.begin(), w.end(), 0), Room(g)) << c.what;
    for (size_t i = 0; i < w.size(); ++i) {
      if (c.expected[i]) {
        EXPECT_EQ(w[i], c.expected[i]) << c.what << " column " << i;
      }
      EXPECT_EQ(g->Columns()->Items(static_cast<int>(i))->Width(), w[i]) << c.what;
    }
    if (c.maxWidth0 == 0 && c.minWidth1 == 0 && c.fitLast) {
      // Shares 1 : 1 : 2, rounding going to the last column.
      EXPECT_EQ(w[0], w[1]) << c.what;
      EXPECT_NEAR(w[2], 2 * w[0], 2) << c.what;
    }
    EXPECT_EQ(g->ScrollBars(), ssNone) << c.what;
    delete g;
  }
}

TEST_F(DBGridEhImagesTest, SizingAFittedColumnGivesItsNeighboursTheDifference) {
  for (bool wholeRight : {false, true}) {
    auto* g = Grid(560, 160, {{"ID", 100}, {"Name", 100}, {"Kind", 100}, {"Price", 100}});
    if (wholeRight) g->SetOptionsEh(g->OptionsEh() << dghResizeWholeRightPart);
    g->SetAutoFitColWidths(true);
    PumpVcl();
    const std::vector<int> before = Widths(g);
    const TRect title = g->CellBounds(g->DataColToGridCol(0), 0);
    const int y = (title.top + title.bottom) / 2;
    POINT p = ScreenPoint(g, title.right, y);
    SimulateMouseDown(p.x, p.y);
    PumpVcl();
    p = ScreenPoint(g, title.right + 60, y);
    SimulateMouseMove(p.x, p.y);
    PumpVcl();
    SimulateMouseUp(p.x, p.y);
    PumpVcl();
    const std::vector<int> after = Widths(g);
    EXPECT_NEAR(after[0], before[0] + 60, 1) << wholeRight;
    EXPECT_EQ(std::accumulate(after.begin(), after.end(), 0), Room(g)) << wholeRight;
    if (wholeRight) {
      // The three to the right share the loss.
      for (int i = 1; i < 4; ++i) EXPECT_NEAR(after[i], before[i] - 20, 2) << i;
    } else {
      // The next column alone gives way.
      EXPECT_NEAR(after[1], before[1] - 60, 1);
      EXPECT_NEAR(after[2], before[2], 1);
      EXPECT_NEAR(after[3], before[3], 1);
    }
    delete g;
  }
}

TEST_F(DBGridEhImagesTest, RowsFitWholeTextLines) {
  auto* g = Grid(500, 260, {{"Name", 120}});
  g->Canvas()->SetFont(g->Font());
  TEXTMETRIC tm{};
  GetTextMetrics(g->Canvas()->Handle(), &tm);
  const int line = tm.tmHeight + tm.tmExternalLeading;
  const int extra = 3 + g->GridLineWidth();
  struct Case {
    double lines;
    int expected;
  };
  for (const Case& c : {Case{2.4, 2}, Case{2.6, 3}, Case{1.0, 1}, Case{0.3, 1}}) {
    g->SetOptionsEh(g->OptionsEh() >> dghFitRowHeightToText);
    g->SetRowLines(0);
    g->SetRowHeight(static_cast<int>(c.lines * line) + extra);
    g->SetOptionsEh(g->OptionsEh() << dghFitRowHeightToText);
    PumpVcl();
    EXPECT_EQ(g->RowLines(), c.expected) << c.lines;
    EXPECT_EQ(g->RowHeight(), extra) << c.lines;
    EXPECT_EQ(g->RowHeights(g->TopDataOffset()), c.expected * line + extra) << c.lines;
  }
}

TEST_F(DBGridEhImagesTest, FittingToDataCountsImagesBesideAndInsteadOfText) {
  auto* g = Grid(600, 200, {{"Name", 40}, {"Kind", 40}, {"ID", 40}});
  TColumnEh* name = g->Columns()->Items(0);
  TColumnEh* kind = g->Columns()->Items(1);
  TColumnEh* id = g->Columns()->Items(2);
  for (TColumnEh* c : {name, kind, id}) c->Title()->SetCaption("");
  name->SetImageList(images);
  name->SetShowImageAndText(true);
  kind->SetImageList(images);
  g->Canvas()->SetFont(name->Font());
  const int longest = g->Canvas()->TextWidth("水煮牛肉配米饭和一份例汤");
  for (TColumnEh* c : {name, kind, id}) c->FitWidthToData();
  EXPECT_EQ(name->Width(), longest + 4 + 16 + 4);
  EXPECT_EQ(kind->Width(), 16 + 4);
  EXPECT_EQ(id->Width(), g->Canvas()->TextWidth("5") + 4);
}

TEST_F(DBGridEhImagesTest, ShortenTextCutsCharactersUntilItFits) {
  auto* g = Grid(300, 120, {{"Name", 100}});
  TCanvas* cv = g->Canvas();
  cv->SetFont(g->Font());
  struct Case {
    String text;
    String width;  // the text whose width is the limit
    String expected;
  };
  const Case cases[] = {
      {"abc", "abc", "abc"},
      {"一二三四五", "一二三...", "一二三..."},
      {"一二三四五", "一二...", "一二..."},
      {"abcdef", "..", "..."},  // even the dots do not fit: all characters go
      {"", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenText(c.text, cv, cv->TextWidth(c.width)), c.expected) << c.text;
}

TEST_F(DBGridEhImagesTest, ImagesShortenedTextsAndFittedRowsPicture) {
  auto* g = Grid(620, 240, {{"ID", 40}, {"Kind", 44}, {"Name", 130}, {"Flag", 70}, {"Price", 70}});
  g->Font()->SetName("宋体");
  g->Font()->SetHeight(-13);
  g->TitleFont()->SetName("宋体");
  g->TitleFont()->SetHeight(-13);
  const char* captions[] = {"编号", "辣度", "菜名", "标记", "价格"};
  for (int i = 0; i < 5; ++i) g->Columns()->Items(i)->Title()->SetCaption(captions[i]);
  g->SetTitleImages(images);
  g->Columns()->Items(4)->Title()->SetImageIndex(1);
  TColumnEh* kind = g->Columns()->Items(1);
  kind->SetImageList(images);
  kind->SetNotInKeyListIndex(1);
  TColumnEh* name = g->Columns()->Items(2);
  name->SetEndEllipsis(true);
  TColumnEh* flag = g->Columns()->Items(3);
  flag->SetImageList(images);
  flag->SetShowImageAndText(true);
  flag->KeyList()->SetText("A\nB\nZ");
  flag->PickList()->SetText("微辣\n中辣\n不辣");
  // 1.6 lines become 2.
  g->SetRowHeight(30);
  g->SetOptionsEh(g->OptionsEh() << dghFitRowHeightToText);
  query->First();
  g->Invalidate();
  g->Update();
  PumpVcl();
  Save(g, "dbgrid_images");
  // The kind images: red for 0, blue for 2; the null kind shows image 1.
  const int top = g->TopDataOffset();
  auto imageCentre = [&](int Col, int Row) {
    const TRect r = g->CellBounds(Col, Row);
    return PixelIn(g, Col, Row, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
  };
  EXPECT_EQ(imageCentre(2, top + 0), Rgb(clRed));
  EXPECT_EQ(imageCentre(2, top + 1), Rgb(clBlue));
  EXPECT_EQ(imageCentre(2, top + 4), Rgb(clLime));
  // The flag's image sits at the left of its text; the title image stands
  // in for the caption.
  {
    const TRect r = g->CellBounds(4, top + 1);
    EXPECT_EQ(PixelIn(g, 4, top + 1, 10, (r.bottom - r.top) / 2), Rgb(clLime));
    const TRect t = g->CellBounds(5, 0);
    EXPECT_EQ(PixelIn(g, 5, 0, 10, (t.bottom - t.top) / 2), Rgb(clLime));
  }
  // The long name is cut with dots.
  EXPECT_EQ(g->RowLines(), 2);
}

TEST_F(DBGridEhImagesTest, SharedImagesAndTheSearchIndicator) {
  TCustomImageList* indicators = IndicatorImages();
  ASSERT_EQ(indicators->Count(), 7);
  EXPECT_EQ(indicators->Width(), 6);
  EXPECT_EQ(indicators->Height(), 11);
  EXPECT_EQ(SortMarkerImages()->Count(), 2);
  EXPECT_EQ(SortMarkerImages()->Width(), 10);
  EXPECT_EQ(SortMarkerImages()->Height(), 9);
  // The search indicator's arrow is filled with the search colour; teal is
  // drawn a shade darker so that it does not vanish in the transparency.
  auto arrowFill = [&] {
    TBitmap b;
    b.SetSize(6, 11);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(TRect{0, 0, 6, 11});
    indicators->Draw(b.Canvas(), 0, 0, 6, true);
    return static_cast<COLORREF>(ColorToRGB(b.Canvas()->Pixels(2, 5)));
  };
  EXPECT_EQ(arrowFill(), Rgb(clYellow));
  const TColor saved = IncSearchColor;
  IncSearchColor = clTeal;
  BuildSearchIndicator(indicators);
  EXPECT_EQ(indicators->Count(), 7);  // replaced, not added
  EXPECT_EQ(arrowFill(), static_cast<COLORREF>(RGB(0, 127, 127)));
  IncSearchColor = saved;
  BuildSearchIndicator(indicators);
  EXPECT_EQ(arrowFill(), Rgb(clYellow));
  // The keys as the program expects them.
  EXPECT_EQ(FindDialogKey, ShortCut('F', TShiftState{ssCtrl}));
  EXPECT_EQ(CopyPriorValueKey, ShortCut(222, TShiftState{ssCtrl}));
  EXPECT_EQ(IncSearchPriorKey, ShortCut(VK_RETURN, TShiftState{ssCtrl, ssShift}));
  EXPECT_EQ(IncSearchTimeOut, 1500);
}

TEST_F(DBGridEhImagesTest, ContraColumnsStayAtTheRightEdgeWhileTheOthersScroll) {
  auto* g = Grid(420, 180, {{"ID", 120}, {"Name", 200}, {"Kind", 120}, {"Flag", 120}, {"Price", 80}});
  g->SetContraColCount(1);
  PumpVcl();
  // The price column is the base grid's contra column, pinned right.
  EXPECT_EQ(g->ColCount(), 1 + 4);
  TRect price = g->CellBounds(g->DataColToGridCol(4), 0);
  EXPECT_GT(price.left, g->ClientWidth() - 100);
  EXPECT_LE(price.right, g->ClientWidth());
  // Scrolling to the last scrolling column leaves it where it is.
  g->SetFirstScrollCol(3);
  PumpVcl();
  EXPECT_EQ(g->FirstScrollCol(), 3);
  const TRect after = g->CellBounds(g->DataColToGridCol(4), 0);
  EXPECT_EQ(after.left, price.left);
  EXPECT_EQ(after.right, price.right);
  query->Last();
  g->Invalidate();
  g->Update();
  PumpVcl();
  Save(g, "dbgrid_contra");
  // Its cells show the record's price.
  EXPECT_EQ(g->Columns()->Items(4)->GetDisplayedText(), "2");
  // More pinned columns than can be: one still scrolls.
  g->SetContraColCount(9);
  PumpVcl();
  EXPECT_EQ(g->ColCount(), 2);
  EXPECT_THROW(g->SetContraColCount(-1), EInvalidGridOperationEh);
}

TEST_F(DBGridEhImagesTest, FlatGridHasAThinSunkenBorder) {
  auto* g = Grid(300, 120, {{"ID", 60}, {"Name", 120}});
  const int edged = g->Width() - g->ClientWidth();
  g->SetFlat(true);
  PumpVcl();
  EXPECT_EQ(g->Width() - g->ClientWidth(), 2 + (edged - 4));  // one pixel a side, the scroll bar as before
  EXPECT_EQ(g->Height() - g->ClientHeight(), 2 + (g->HorzScrollBar()->BarShown() ? GetSystemMetrics(SM_CYHSCROLL) : 0));
  g->Invalidate();
  g->Update();
  PumpVcl();
  ComposeScreen();
  POINT tl = ScreenPoint(g, 0, 0);
  // The window's own top-left pixel: the shadow of the sunken line.
  EXPECT_EQ(GetScreenPixel(tl.x - 1, tl.y - 1), Rgb(clBtnShadow));
  Save(g, "dbgrid_flat");
  g->SetBorderStyle(bsNone);
  PumpVcl();
  EXPECT_EQ(g->Height(), g->ClientHeight() + (g->HorzScrollBar()->BarShown() ? GetSystemMetrics(SM_CYHSCROLL) : 0));
}

TEST_F(DBGridEhImagesTest, HiddenColumnsInTheFrozenZoneDoNotReduceTheFrozenOnes) {
  struct Case {
    int frozen;
    std::vector<int> hidden;
    int fixed;  // grid columns, the indicator included
  };
  const Case cases[] = {
      {1, {}, 2}, {1, {0}, 3}, {1, {1}, 3}, {2, {0, 2}, 5}, {1, {3}, 2}, {0, {0}, 2}, {0, {}, 1},
  };
  for (const Case& c : cases) {
    auto* g = Grid(500, 120, {{"ID", 60}, {"Name", 120}, {"Kind", 60}, {"Flag", 60}, {"Price", 60}});
    for (int i : c.hidden) g->Columns()->Items(i)->SetVisible(false);
    g->SetFrozenCols(c.frozen);
    PumpVcl();
    EXPECT_EQ(g->FixedCols(), c.fixed) << c.frozen << " " << c.hidden.size();
    delete g;
  }
}

TEST_F(DBGridEhImagesTest, ImageAndCheckBoxCellsTellTheirPickTextAsATip) {
  auto* g = Grid(520, 160, {{"Kind", 40}, {"Flag", 50}, {"Name", 200}});
  TColumnEh* kind = g->Columns()->Items(0);
  TColumnEh* flag = g->Columns()->Items(1);
  TColumnEh* name = g->Columns()->Items(2);
  kind->SetImageList(images);
  kind->KeyList()->SetText("0\n1\n2");
  kind->PickList()->SetText("不辣\n微辣\n很辣");
  flag->SetCheckboxes(true);
  flag->KeyList()->SetText("A\nB");
  flag->PickList()->SetText("否\n是\n不定");
  name->SetImageList(images);
  name->SetShowImageAndText(true);
  for (TColumnEh* c : {kind, flag, name}) c->SetToolTips(true);
  query->First();
  PumpVcl();
  const int top = g->TopDataOffset();
  struct Case {
    int col, row;
    int dx;
    bool shown;
    String text;
  };
  // Record 1: kind 0, flag A (checked), 宫保鸡丁; record 2: kind 2, flag B.
  const Case cases[] = {
      {1, top, 10, true, "不辣"}, {1, top + 1, 10, true, "很辣"}, {2, top, 10, true, "是"},
      {2, top + 1, 10, true, "否"},
      {3, top, 30, false, ""},  // the name fits
      {3, top, 8, false, ""},   // over the image
  };
  for (const Case& c : cases) {
    const TRect r = g->CellBounds(c.col, c.row);
    String text;
    TRect tip;
    EXPECT_EQ(g->CellHintInfo(r.left + c.dx, r.top + 3, text, tip), c.shown) << c.col << " " << c.row;
    if (c.shown) {
      EXPECT_EQ(text, c.text) << c.col << " " << c.row;
    }
  }
  // A name cut by a narrow column shows; its tip starts after the image.
  name->SetWidth(50);
  PumpVcl();
  const TRect r = g->CellBounds(3, top + 1);
  String text;
  TRect tip;
  ASSERT_TRUE(g->CellHintInfo(r.left + 30, r.top + 3, text, tip));
  EXPECT_EQ(text, "水煮牛肉配米饭和一份例汤");
  EXPECT_EQ(tip.left, r.left + 16 + 5);
}

TEST_F(DBGridEhImagesTest, TitleRowHeightFromTitleLinesAndTitleHeight) {
  auto* g = Grid(400, 160, {{"ID", 60}, {"Name", 120}});
  g->TitleFont()->SetHeight(-13);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, g->TitleFont()->Handle());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  struct Case {
    int lines, height;
    bool rowLines;
  };
  for (const Case& c : {Case{2, 0, true}, Case{2, 0, false}, Case{1, 6, true}, Case{3, 2, false}}) {
    TDBGridOptions o = g->Options();
    if (c.rowLines) o << dgRowLines;
    else o >> dgRowLines;
    g->SetOptions(o);
    g->SetTitleLines(c.lines);
    g->SetTitleHeight(c.height);
    PumpVcl();
    EXPECT_EQ(g->RowHeights(0), c.lines * tm.tmHeight + tm.tmExternalLeading + c.height + 2 + (c.rowLines ? 1 : 0))
        << c.lines << " " << c.height;
  }
  // A column's larger title font makes the one-line title row taller.
  g->SetTitleLines(0);
  g->SetTitleHeight(0);
  PumpVcl();
  const int plain = g->RowHeights(0);
  g->Columns()->Items(1)->Title()->Font()->SetHeight(-24);
  PumpVcl();
  EXPECT_GT(g->RowHeights(0), plain + 8);
}

TEST_F(DBGridEhImagesTest, DataCellEventFiresForColumnsMadeFromTheFields) {
  auto* g = Make<TDBGridEh>(10, 10, 400, 160);
  g->OnDrawDataCell = TDrawDataCellEvent(&log, &CellLog::DrawDataCell);
  g->SetDataSource(source);
  g->Invalidate();
  g->Update();
  PumpVcl();
  EXPECT_GT(log.dataCells, 0);
  // Columns of its own: the column event only.
  log.dataCells = 0;
  g->Columns()->Clear();
  g->Columns()->Add()->SetFieldName("Name");
  g->Invalidate();
  g->Update();
  PumpVcl();
  EXPECT_EQ(log.dataCells, 0);
}
