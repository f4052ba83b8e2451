// The data grid's text search and its find dialog (Ctrl+F), and the combo
// box and check box the dialog is made of, driven through injected keys and
// clicks on a copy of the staged database's orders.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "GridDbTest.h"
#include "gridB/DBCtrlsEh.h"
#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhFindDlgs.h"
#include "gridB/DbUtilsEh.h"
#include "rtl/SysUtils.h"
#include "../../platform/vcl/LaterTestUtil.h"

namespace {

// A grid whose find dialog stays open beside it.
class TModelessFindGridEh : public TDBGridEh {
 public:
  using TDBGridEh::TDBGridEh;
  bool FindDialogModal() const override { return false; }
};

struct CloseLog : TObject {
  std::vector<bool> accepted;
  void CloseUp(TObject*, bool Accept) { accepted.push_back(Accept); }
};

}  // namespace

class DBGridEhFindTest : public GridDbTest {
 protected:
  void SetUp() override {
    GridDbTest::SetUp();
    conn->Execute("delete from OrderInfo");
    // Tables A1..A5 with one "b2" among them, states alternating; KC03 has
    // "ab" in its state so that an "<All>" search finds it in a later column.
    const char* tables[] = {"A1", "b2", "A3", "ABC", "A5"};
    const char* states[] = {"结账", "未结", "xab", "未结", "结账"};
    for (int i = 1; i <= 5; ++i)
      conn->Execute("INSERT INTO OrderInfo (AreaID, OrderID, TableName6, SequenceID, BeginDatetime, CustomHumans, "
                    "OrderState, SumTotal, Discount, Tables, SysID) VALUES (0, 'KC0" + IntToStr(i) + "', '" +
                    tables[i - 1] + "', " + IntToStr(i) + ", '2013-11-26 09:1" + IntToStr(i) + ":00', " +
                    IntToStr(i) + ", '" + states[i - 1] + "', " + IntToStr(10 * i) + ", 1, 1, 7)");
    query = new TADOQuery(owner.get());
    query->SetConnection(conn);
    query->SQL()->SetText("select OrderID, TableName6, CustomHumans, OrderState from OrderInfo order by OrderID");
    query->Open();
    source = new TDataSource(owner.get());
    source->SetDataSet(query);
  }
  // A read-only grid with the four columns, as the report windows have it
  // (with OwnColumns false, the columns the grid makes from the fields).
  template <class G = TDBGridEh>
  G* Grid(int Width = 620, bool OwnColumns = true) {
    auto* g = Make<G>(10, 10, Width, 220);
    const char* fields[] = {"OrderID", "TableName6", "CustomHumans", "OrderState"};
    const char* captions[] = {"单号", "台号", "人数", "状态"};
    for (int i = 0; OwnColumns && i < 4; ++i) {
      TColumnEh* c = g->Columns()->Add();
      c->SetFieldName(fields[i]);
      c->Title()->SetCaption(captions[i]);
      c->SetWidth(130);
    }
    g->SetReadOnly(true);
    g->SetDataSource(source);
    PumpVcl();
    g->SetFocus();
    PumpVcl();
    return g;
  }
  String Current() { return query->FieldByName("OrderID")->AsString(); }
  // Ctrl+F on the first order's second column: the dialog opened.
  TDBGridEhFindDlg* FindFromSecondColumn(TDBGridEh* g) {
    GoTo("KC01");
    g->SetSelectedIndex(1);
    Press('F', SIM_CONTROL);
    return DBGridEhFindDlg();
  }
  void GoTo(const String& OrderId) {
    query->First();
    while (!query->Eof() && Current() != OrderId) query->Next();
  }
  TADOQuery* query = nullptr;
  TDataSource* source = nullptr;
};

TEST_F(DBGridEhFindTest, TextSearchWalksRecordsAndColumns) {
  auto* g = Grid();
  struct Case {
    const char* name;
    const char* text;
    int options;  // 1 ignore case, 2 all columns, 4 shown texts
    int direction, matching;
    const char* start;
    int startCol;
    bool found;
    const char* order;  // where the grid is afterwards
    int col;
  };
  const Case cases[] = {
      {"whole field, case aside", "abc", 1 | 4, 2, 1, "KC01", 1, true, "KC04", 1},
      {"whole field, case kept", "abc", 4, 2, 1, "KC02", 1, false, "KC02", 1},
      {"from the beginning", "AB", 1, 2, 2, "KC01", 1, true, "KC04", 1},
      {"any part", "5", 1, 2, 0, "KC01", 1, true, "KC05", 1},
      {"down skips the current record", "A1", 1, 1, 1, "KC01", 1, false, "KC01", 1},
      {"up from the first record", "A1", 1, 0, 1, "KC01", 1, false, "KC01", 1},
      {"up finds an earlier one", "b2", 1, 0, 1, "KC04", 1, true, "KC02", 1},
      // "<All>": the current column on, then the next record from its first
      // column; case kept still moves to the column of the match.
      {"all columns to the right", "xab", 2 | 4, 1, 1, "KC02", 3, true, "KC03", 3},
      {"all columns, next record", "KC04", 2, 1, 1, "KC03", 3, true, "KC04", 0},
      {"all columns upwards", "A1", 2 | 1, 0, 1, "KC02", 0, true, "KC01", 1},
      {"nothing anywhere", "zz", 2 | 1, 2, 0, "KC03", 2, false, "KC03", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GoTo(c.start);
    g->SetSelectedIndex(c.startCol);
    EXPECT_EQ(LocateTextInDataSet(g, String(), c.text, c.options, c.direction, c.matching, 0), c.found);
    EXPECT_EQ(Current(), c.order);
    EXPECT_EQ(g->SelectedIndex(), c.col);
  }
}

TEST_F(DBGridEhFindTest, AllColumnsSearchReachesScrolledColumnsAndSkipsHiddenOnes) {
  // A grid narrower than its columns: the last ones are out of view.
  auto* g = Grid(260);
  g->Columns()->Items(1)->SetVisible(false);
  PumpVcl();
  GoTo("KC01");
  g->SetSelectedIndex(0);
  // The hidden table column is never searched; the state column beyond the
  // window is.
  EXPECT_FALSE(LocateTextInDataSet(g, String(), "ABC", 2 | 1, 2, 1, 0));
  EXPECT_EQ(Current(), "KC01");
  EXPECT_TRUE(LocateTextInDataSet(g, String(), "xab", 2, 2, 1, 0));
  EXPECT_EQ(Current(), "KC03");
  EXPECT_EQ(g->SelectedIndex(), 3);
}

// The report grids' road: Ctrl+F opens the real dialog, Enter finds on,
// Ctrl+Enter finds back, "<All>" searches every column.
TEST_F(DBGridEhFindTest, CtrlFOpensTheFindDialogAndFindsForwardsAndBackwards) {
  auto* g = Grid();
  GoTo("KC01");
  g->SetSelectedIndex(1);
  std::vector<String> seen;
  std::vector<String> findIn;
  String caption, chosen, direction;
  bool matchFormat = false, matchCase = true;
  Later act([&] {
    TDBGridEhFindDlg* d = DBGridEhFindDlg();
    ASSERT_NE(d, nullptr);
    caption = d->Caption();
    for (int i = 0; i < d->cbFindIn->Items()->Count(); ++i) findIn.push_back(d->cbFindIn->Items()->Strings(i));
    chosen = d->cbFindIn->Text();
    direction = d->cbFindDirection->Text();
    matchFormat = d->cbUseFormat->Checked();
    matchCase = d->cbCharCase->Checked();
    ComposeScreen();
    SaveWindowPng(d->Handle(), String(QUILLA_TEST_TMP) + "/gridB_find_dialog.png");
    // "All": the first Enter searches from the first record, the next
    // ones go on downwards; Ctrl+Enter goes back up.
    SimulateText("a");
    PumpVcl();
    for (int i = 0; i < 3; ++i) {
      Press(VK_RETURN);
      seen.push_back(Current() + "/" + IntToStr(g->SelectedIndex()));
    }
    Press(VK_RETURN, SIM_CONTROL);
    seen.push_back(Current() + "/" + IntToStr(g->SelectedIndex()));
    // "<All>" chosen by typing in the Find in box (Alt+I goes there).
    Press('I', SIM_ALT);
    SimulateText("<");
    PumpVcl();
    seen.push_back(d->cbFindIn->Text());
    Press(VK_TAB, SIM_SHIFT);
    SimulateKey('A', SIM_CONTROL);
    SimulateText("xab");
    PumpVcl();
    Press(VK_RETURN);
    seen.push_back(Current() + "/" + IntToStr(g->SelectedIndex()));
    // Escape closes the modal dialog through its Close button.
    Press(VK_ESCAPE);
  });
  Press('F', SIM_CONTROL);
  EXPECT_EQ(caption, "Find text");
  EXPECT_EQ(findIn, (std::vector<String>{"单号", "台号", "人数", "状态", "<All>"}));
  EXPECT_EQ(chosen, "台号");
  EXPECT_EQ(direction, "All");
  EXPECT_TRUE(matchFormat);
  EXPECT_FALSE(matchCase);
  EXPECT_EQ(seen, (std::vector<String>{"KC01/1", "KC03/1", "KC04/1", "KC03/1", "<All>", "KC03/3"}));
  TDBGridEhFindDlg* d = DBGridEhFindDlg();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->Visible());
  // The texts searched are remembered for the next opening.
  EXPECT_GE(d->cbText->Items()->IndexOf("a"), 0);
  EXPECT_GE(d->cbText->Items()->IndexOf("xab"), 0);
}

// A grid that wants its find dialog beside it: Ctrl+F returns at once with
// the dialog open and the grid still usable; Enter finds, Escape closes.
TEST_F(DBGridEhFindTest, AModelessFindDialogStaysBesideTheGrid) {
  auto* g = Grid<TModelessFindGridEh>();
  TDBGridEhFindDlg* d = FindFromSecondColumn(g);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->Visible());
  EXPECT_FALSE(d->Modal());
  EXPECT_TRUE(IsWindowEnabled(form->Handle()));
  SimulateText("a");
  PumpVcl();
  Press(VK_RETURN);
  Press(VK_RETURN);
  EXPECT_EQ(Current(), "KC03");
  EXPECT_TRUE(d->Visible());
  // The grid takes keys while the dialog is open.
  g->SetFocus();
  PumpVcl();
  Press(VK_DOWN);
  EXPECT_EQ(Current(), "KC04");
  d->SetFocus();
  PumpVcl();
  Press(VK_ESCAPE);
  EXPECT_FALSE(d->Visible());
}

// The find dialog left open beside its grid keeps no column that goes: a
// column deleted, the columns made again when the dataset is opened again,
// the grid itself freed. The next search reads the grid's columns as they
// are now, the column chosen kept by its title (<All> when it went).
TEST_F(DBGridEhFindTest, AnOpenFindDialogLetsGoOfColumnsThatGo) {
  struct Case {
    const char* name;
    bool ownColumns;                             // the grid's own columns, else made from the fields
    std::function<void(TDBGridEh*&)> meanwhile;  // done while the dialog is open
    std::vector<String> found;                   // the orders each Enter reaches
  };
  const Case cases[] = {
      // "b" in 台号: b2, then ABC.
      {"another column deleted", true, [](TDBGridEh*& g) { delete g->Columns()->Items(2); }, {"KC02", "KC04"}},
      // 台号 gone: "b" in every column left, first in xab.
      {"the chosen column deleted", true, [](TDBGridEh*& g) { delete g->Columns()->Items(1); }, {"KC03"}},
      {"the dataset opened again", false,
       [this](TDBGridEh*&) {
         query->Close();
         query->Open();
         GoTo("KC01");
       },
       {"KC02", "KC04"}},
      {"the grid freed", true,
       [](TDBGridEh*& g) {
         delete g;
         g = nullptr;
       },
       {"KC01", "KC01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDBGridEh* g = Grid<TModelessFindGridEh>(620, c.ownColumns);
    TDBGridEhFindDlg* d = FindFromSecondColumn(g);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->Visible());
    SimulateText("b");
    PumpVcl();
    c.meanwhile(g);
    PumpVcl();
    d->SetFocus();
    PumpVcl();
    std::vector<String> found;
    for (size_t i = 0; i < c.found.size(); ++i) {
      Press(VK_RETURN);
      found.push_back(Current());
    }
    EXPECT_EQ(found, c.found);
    Press(VK_ESCAPE);
    EXPECT_FALSE(d->Visible());
    delete g;
  }
}

// A combo box in key mode (the dialog's direction chooser) and in text
// mode (the searched text), keyed and clicked.
class DBComboBoxEhTest : public GridDbTest {};

TEST_F(DBComboBoxEhTest, KeyModeChoosesOnlyItems) {
  auto* c = Make<TDBComboBoxEh>(10, 10, 144, 21);
  for (const char* s : {"Up", "Down", "All"}) {
    c->Items()->Add(s);
    c->KeyItems()->Add(String("k") + s);
  }
  c->AssignTextOnly("All");
  PumpVcl();
  c->SetFocus();
  PumpVcl();
  EXPECT_TRUE(c->KeyMode());
  EXPECT_EQ(VarToStr(c->Value()), "kAll");
  struct Step {
    BYTE key;
    UINT mods;
    const char* text;  // the text afterwards ("" with no item)
  };
  const Step steps[] = {
      {'D', 0, "Down"},  // typed letters search the items
      {VK_UP, 0, "Up"},  {VK_UP, 0, "Up"},   {VK_DOWN, 0, "Down"}, {VK_DOWN, 0, "All"},
      {VK_DOWN, 0, "All"}, {'X', 0, "All"},  // a letter no item starts with changes nothing
      {VK_DELETE, 0, ""},  {VK_UP, 0, "All"},  // from no item, up goes to the last
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    c->SelectAll();
    Press(s.key, s.mods);
    EXPECT_EQ(c->Text(), s.text);
  }
  c->SetValue(Null());
  EXPECT_TRUE(c->Value().IsNull());
  EXPECT_EQ(c->ItemIndex(), -1);
  c->SetValue(Variant("kDown"));
  EXPECT_EQ(c->Text(), "Down");
}

TEST_F(DBComboBoxEhTest, TypingCompletesFromTheItems) {
  auto* c = Make<TDBComboBoxEh>(10, 10, 160, 21);
  c->Items()->Add("apple");
  c->Items()->Add("apricot");
  c->Items()->Add("a.b");
  PumpVcl();
  c->SetFocus();
  PumpVcl();
  struct Case {
    const char* typed;
    const char* text;
    const char* selected;
  };
  const Case cases[] = {
      {"a", "apple", "pple"},
      {"apr", "apricot", "icot"},
      {"a.", "a.", ""},  // a '.' does not complete
      {"x", "x", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    c->SetText(String());
    SimulateText(k.typed);
    PumpVcl();
    EXPECT_EQ(c->Text(), k.text);
    EXPECT_EQ(c->SelText(), k.selected);
  }
}

TEST_F(DBComboBoxEhTest, ListDropsDownAndClosesWithAndWithoutAChoice) {
  auto* c = Make<TDBComboBoxEh>(10, 10, 80, 21);
  for (const char* s : {"From any part of field", "Whole field", "From beging of field"}) c->Items()->Add(s);
  c->KeyItems()->Assign(c->Items());
  c->AssignTextOnly("Whole field");
  c->DropDownBox()->Rows = 17;
  c->DropDownBox()->Width = -1;
  CloseLog log;
  c->OnCloseUp = TCloseUpEventEh(&log, &CloseLog::CloseUp);
  PumpVcl();
  c->SetFocus();
  PumpVcl();
  // Alt+Down drops the list: three rows for three items, never narrower
  // than the widest item nor than the box.
  Press(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(c->ListVisible());
  TPopupListboxEh* l = c->ListControl();
  EXPECT_EQ(l->ClientHeight(), 3 * l->ItemHeight());
  EXPECT_GE(l->Width(), c->WidestItemWidth());
  EXPECT_GT(l->Width(), c->Width());
  EXPECT_EQ(l->ItemIndex(), 1);
  ComposeScreen();
  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/gridB_combo_dropped.png"));
  // Down moves in the list; Escape closes without taking it.
  Press(VK_DOWN);
  EXPECT_EQ(l->ItemIndex(), 2);
  Press(VK_ESCAPE);
  EXPECT_FALSE(c->ListVisible());
  EXPECT_EQ(c->Text(), "Whole field");
  // Opened by a click on its button, Down and Enter take the entry.
  const TRect b = c->ButtonRect();
  ClickAt(c, (b.left + b.right) / 2 + 2, (b.top + b.bottom) / 2 + 2);
  ASSERT_TRUE(c->ListVisible());
  Press(VK_DOWN);
  Press(VK_RETURN);
  EXPECT_FALSE(c->ListVisible());
  EXPECT_EQ(c->Text(), "From beging of field");
  // A click on an entry takes it.
  Press(VK_F4);
  ASSERT_TRUE(c->ListVisible());
  ClickAt(l, 10, l->ItemHeight() / 2);
  EXPECT_FALSE(c->ListVisible());
  EXPECT_EQ(c->Text(), "From any part of field");
  EXPECT_EQ(log.accepted, (std::vector<bool>{false, true, true}));
  ComposeScreen();
  Save(c, "gridB_combo_closed");
}

// A sizable list shows its grip; a size given with it is kept for the next
// opening.
TEST_F(DBComboBoxEhTest, SizeGripResizesTheListForNextTime) {
  auto* c = Make<TDBComboBoxEh>(10, 10, 120, 21);
  for (int i = 0; i < 12; ++i) c->Items()->Add("第" + IntToStr(i) + "项");
  c->DropDownBox()->Sizable = true;
  PumpVcl();
  c->SetFocus();
  PumpVcl();
  Press(VK_DOWN, SIM_ALT);
  TPopupListboxEh* l = c->ListControl();
  TSizeGripEh* grip = l->SizeGrip();
  ASSERT_TRUE(grip->Visible());
  EXPECT_EQ(grip->Left() + grip->Width(), l->ClientWidth());
  EXPECT_EQ(grip->Top() + grip->Height(), l->ClientHeight());
  ComposeScreen();
  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/gridB_combo_grip.png"));
  const int rows = c->DropDownBox()->Rows;
  const int width = l->Width();
  const POINT from = ScreenPoint(grip, grip->Width() - 3, grip->Height() - 3);
  SimulateDrag(from.x, from.y, from.x + 40, from.y + 3 * l->ItemHeight(), 6);
  PumpVcl();
  EXPECT_GT(l->Width(), width);
  EXPECT_TRUE(l->GripResized);
  Press(VK_ESCAPE);
  EXPECT_GT(c->DropDownBox()->Rows, rows);
  EXPECT_GT(c->DropDownBox()->Width, width);
  // Not sizable: no grip.
  c->DropDownBox()->Sizable = false;
  Press(VK_DOWN, SIM_ALT);
  EXPECT_FALSE(grip->Visible());
  Press(VK_ESCAPE);
}

TEST_F(DBComboBoxEhTest, CheckBoxTogglesAndMapsFieldTexts) {
  auto* box = Make<TDBCheckBoxEh>(10, 10, 144, 17);
  box->SetCaption("Match &Case");
  PumpVcl();
  // Unbound: clicks alternate; with grayed allowed the cycle has three.
  std::vector<TCheckBoxState> seen;
  for (int i = 0; i < 2; ++i) {
    ClickAt(box, 6, 8);
    seen.push_back(box->State());
  }
  box->AllowGrayed = true;
  for (int i = 0; i < 3; ++i) {
    ClickAt(box, 6, 8);
    seen.push_back(box->State());
  }
  EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbChecked, cbUnchecked, cbGrayed, cbChecked, cbUnchecked}));
  box->AllowGrayed = false;
  // Space toggles once on release; the accelerator focuses and toggles.
  box->SetFocus();
  Press(VK_SPACE);
  EXPECT_TRUE(box->Checked());
  Press('C', SIM_ALT);
  EXPECT_FALSE(box->Checked());
  Save(box, "gridB_checkbox");

  // Bound to a text field: any of the checked texts shows checked; a
  // change writes the first text of its list.
  auto* q = new TADOQuery(owner.get());
  q->SetConnection(conn);
  q->SQL()->SetText("select OrderID, OrderState from OrderInfo order by OrderID");
  q->Open();
  auto* src = new TDataSource(owner.get());
  src->SetDataSet(q);
  box->SetValueChecked("True;Yes;1");
  box->SetValueUnchecked("False;No");
  box->SetDataSource(src);
  box->SetDataField("OrderState");
  struct Case {
    const char* stored;
    TCheckBoxState state;
  };
  const Case cases[] = {{"yes", cbChecked}, {"1", cbChecked}, {"NO", cbUnchecked}, {"未结", cbGrayed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    q->Edit();
    q->FieldByName("OrderState")->SetAsString(c.stored);
    q->Post();
    EXPECT_EQ(box->State(), c.state);
  }
  q->Edit();
  q->FieldByName("OrderState")->SetAsString("yes");
  q->Post();
  box->SetFocus();
  Press(VK_SPACE);
  EXPECT_EQ(box->State(), cbUnchecked);
  // The record takes the box's state as it is posted.
  q->Post();
  EXPECT_EQ(q->FieldByName("OrderState")->AsString(), "False");
}

// What cells show: repeated texts once with HideDuplicates, boolean fields
// as check boxes unless a column says otherwise.
class DBGridEhCellsTest : public DBGridEhFindTest {
 protected:
  // Pixels of the cell that differ from its background colour at (2, 2).
  static int InkIn(TDBGridEh* g, int Col, int Row) {
    ComposeScreen();
    const TRect r = g->CellBounds(Col, Row);
    HDC dc = GetDC(g->Handle());
    const COLORREF bg = GetPixel(dc, r.left + 2, r.top + 2);
    int ink = 0;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
      for (int x = r.left + 1; x < r.right - 1; ++x)
        if (GetPixel(dc, x, y) != bg) ++ink;
    ReleaseDC(g->Handle(), dc);
    return ink;
  }
};

TEST_F(DBGridEhCellsTest, RepeatedTextsShowOnceAndBooleansAsCheckBoxes) {
  conn->Execute("update OrderInfo set OrderState = '结账' where OrderID <= 'KC03'");
  query->Close();
  query->Open();
  auto* g = Grid();
  TColumnEh* state = g->Columns()->Items(3);
  // Setting the property repaints the grid by itself.
  state->SetHideDuplicates(true);
  PumpVcl();
  Save(g, "gridB_hide_duplicates");
  // Grid column 4 (after the indicator); data rows start at row 1.
  const int shown[] = {InkIn(g, 4, 1), InkIn(g, 4, 2), InkIn(g, 4, 3), InkIn(g, 4, 4)};
  EXPECT_GT(shown[0], 10);
  EXPECT_EQ(shown[1], 0);
  EXPECT_EQ(shown[2], 0);
  EXPECT_GT(shown[3], 10) << "a different text shows again";
  state->SetHideDuplicates(false);
  PumpVcl();
  EXPECT_GT(InkIn(g, 4, 2), 10);

  // A boolean field: check boxes by default, text when the column says so.
  conn->Execute("delete from AreaInfoCL");
  conn->Execute("INSERT INTO AreaInfoCL (AreaID, AreaName, IsUse, SysID) VALUES (1, '大厅', 1, 7)");
  conn->Execute("INSERT INTO AreaInfoCL (AreaID, AreaName, IsUse, SysID) VALUES (2, '包间', 0, 7)");
  auto* areas = new TADOQuery(owner.get());
  areas->SetConnection(conn);
  areas->SQL()->SetText("select AreaName, IsUse from AreaInfoCL order by AreaID");
  areas->Open();
  auto* areaSource = new TDataSource(owner.get());
  areaSource->SetDataSet(areas);
  auto* b = Make<TDBGridEh>(10, 240, 300, 100);
  for (const char* f : {"AreaName", "IsUse"}) {
    TColumnEh* c = b->Columns()->Add();
    c->SetFieldName(f);
    c->SetWidth(100);
  }
  b->SetDataSource(areaSource);
  PumpVcl();
  TColumnEh* use = b->Columns()->Items(1);
  EXPECT_TRUE(use->Checkboxes());
  EXPECT_EQ(use->ColumnKind(), ckCheckbox);
  EXPECT_EQ(use->CheckboxState(), cbChecked);
  EXPECT_FALSE(b->Columns()->Items(0)->Checkboxes());
  Save(b, "gridB_boolean_checkboxes");
  use->SetCheckboxes(false);
  EXPECT_EQ(use->ColumnKind(), ckSimple);
  EXPECT_TRUE(use->CheckboxesStored());
}

// The data link maps grid data columns to fields: the columns' own when
// customized (a missing name maps to nothing), else the dataset's visible
// fields.
TEST_F(DBGridEhCellsTest, FieldMapFollowsTheColumns) {
  auto* g = Grid();
  auto* link = dynamic_cast<TGridDataLinkEh*>(g->DataLink());
  ASSERT_NE(link, nullptr);
  ASSERT_EQ(link->FieldCount(), 4);
  EXPECT_EQ(link->FieldAt(3), query->FieldByName("OrderState"));
  EXPECT_EQ(link->FieldAt(4), nullptr);
  EXPECT_EQ(link->FieldAt(-1), nullptr);
  g->Columns()->BeginUpdate();
  g->Columns()->Items(1)->SetFieldName("Missing");
  g->Columns()->EndUpdate();
  PumpVcl();
  EXPECT_TRUE(link->SparseMap);
  EXPECT_EQ(link->FieldAt(1), nullptr);
  EXPECT_FALSE(link->UsesDefaultFields());
  // Without columns of its own the grid maps every visible field.
  auto* plain = Make<TDBGridEh>(10, 240, 300, 100);
  plain->SetDataSource(source);
  PumpVcl();
  auto* plainLink = dynamic_cast<TGridDataLinkEh*>(plain->DataLink());
  EXPECT_FALSE(plainLink->SparseMap);
  EXPECT_EQ(plainLink->FieldCount(), query->FieldCount());
  EXPECT_EQ(plainLink->FieldAt(0), query->Fields()->Fields(0));
}
