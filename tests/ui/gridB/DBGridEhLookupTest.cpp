// Lookup columns of the data grid: the special row's description, its text
// in the cells, the list a lookup column drops down under its cell, the
// handlers of the editor's buttons, and the title bands of the Rich Text
// copy, on a copy of the staged database driven through injected keys and
// mouse clicks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "GridTestUtil.h"
#include "StagedDbUtil.h"
#include "gridB/DBGridEhEdit.h"
#include "gridB/DBGridEhImpExp.h"
#include "gridB/DBGridEhService.h"
#include "gridB/ExtraValueRowEh.h"
#include "gridB/DBLookupGridsEh.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/ExtCtrls.h"

TEST(SpecRowEhTest, CellsTextSplitsAtSemicolonsOutsideQuotes) {
  struct Case {
    const char* text;
    std::vector<String> cells;
  } cases[] = {
      {"a;;b", {"a", "", "b"}},
      {"a;", {"a"}},
      {";a", {"", "a"}},
      {"\"x;y\";z", {"x;y", "z"}},
      {"a; b", {"a", " b"}},
      {"\"say \"\"hi\"\"\";\"open", {"say \"hi\"", "open"}},
      {"\x01\x02全部\r\n;无", {"全部", "无"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    TSpecRowEh row(nullptr);
    row.SetCellsText(c.text);
    std::vector<String> got;
    for (int i = 0; i < row.CellCount(); ++i) got.push_back(row.CellTextAt(i));
    EXPECT_EQ(got, c.cells) << c.text;
    EXPECT_EQ(row.CellTextAt(row.CellCount()), "") << c.text;
  }
}

namespace {
struct Counter : TObject {
  int changes = 0;
  void Changed(TObject*) { ++changes; }
};
}  // namespace

class SpecRowEhOwnerTest : public VclFormTest {};

TEST_F(SpecRowEhOwnerTest, AssignNotifiesOnceAndColourFollowsTheOwner) {
  auto* owner = Make<TPanel>(0, 0, 100, 40);
  owner->SetColor(clYellow);
  TSpecRowEh row(owner), source(nullptr);
  Counter counter;
  row.OnChangeNotify = TNotifyEvent(&counter, &Counter::Changed);
  // Without a colour of its own the row takes its owner's, and follows it.
  EXPECT_EQ(row.Color(), clYellow);
  owner->SetColor(clAqua);
  EXPECT_EQ(row.Color(), clAqua);
  EXPECT_EQ(row.Font()->Name(), owner->Font()->Name());

  source.SetCellsText("全部");
  source.SetColor(clRed);
  source.Font()->SetSize(14);
  source.SetValue(Variant(3));
  source.SetVisible(true);
  row.Assign(&source);
  EXPECT_EQ(counter.changes, 1);
  EXPECT_EQ(row.CellTextAt(0), "全部");
  EXPECT_EQ(row.Color(), clRed);
  EXPECT_TRUE(row.FontIsOwn());
  EXPECT_EQ(row.Font()->Size(), 14);
  EXPECT_EQ(row.Value(), Variant(3));
  EXPECT_TRUE(row.Visible());
  // The same values again change nothing.
  row.SetValue(Variant(3));
  row.SetVisible(true);
  EXPECT_EQ(counter.changes, 1);
}

namespace {
struct Buttons : TObject {
  std::vector<String> calls;
  bool handleDown = false, handleClick = false;
  void Down(TObject*, bool, bool&, bool& Handled) {
    calls.push_back("down");
    Handled = handleDown;
  }
  void Click(TObject*, bool& Handled) {
    calls.push_back("click");
    Handled = handleClick;
  }
  void GridClick(TObject*) { calls.push_back("grid"); }
};
}  // namespace

class DBGridEhLookupTest : public GridFormTest {
 protected:
  void SetUp() override {
    GridFormTest::SetUp();
    form->SetBounds(20, 20, 520, 300);
    owner = std::make_unique<TComponent>(nullptr);
    conn = OpenStagedCopy(owner.get(), path);
    conn->Execute("delete from OrderInfo");
    // Orders in area 1, in no area, and in an area the list lacks.
    const char* orderAreas[] = {"1", "NULL", "9"};
    for (int i = 0; i < 3; ++i)
      conn->Execute("INSERT INTO OrderInfo (AreaID, OrderID, TableName6, SysID) VALUES (" +
                    String(orderAreas[i]) + ", 'KC0" + IntToStr(i + 1) + "', 'A1', 7)");
    areasQuery = OpenAreas(owner.get(), conn, {"大厅", "包间", "雅座"});
    query = OpenOrdersWithAreaName(owner.get(), conn, areasQuery);
    areaName = static_cast<TWideStringField*>(query->FieldByName("AreaName"));
    source = new TDataSource(owner.get());
    source->SetDataSet(query);
  }
  void TearDown() override {
    GridFormTest::TearDown();
    form = nullptr;
    owner.reset();
    std::filesystem::remove(path);
  }
  // The order number and the area's name, focused on the area column.
  TDBGridEh* LookupGrid() {
    auto* g = Make<TDBGridEh>(10, 10, 480, 200);
    const char* fields[] = {"OrderID", "AreaName"};
    const char* captions[] = {"单号", "区域"};
    for (int i = 0; i < 2; ++i) {
      TColumnEh* c = g->Columns()->Add();
      c->SetFieldName(fields[i]);
      c->Title()->SetCaption(captions[i]);
      c->SetWidth(150);
    }
    g->SetDataSource(source);
    g->SetSelectedIndex(1);
    g->SetFocus();
    PumpVcl();
    return g;
  }
  static TDBGridInplaceEdit* Editor(TDBGridEh* g) { return static_cast<TDBGridInplaceEdit*>(g->InplaceEditor()); }
  // The first order's area cell edited and its list dropped with Alt+Down;
  // none when the editor does not show.
  TDBGridInplaceEdit* DropFirstAreaList(TDBGridEh* g) {
    query->First();
    Press(VK_F2);
    TDBGridInplaceEdit* e = Editor(g);
    if (!e || !e->EditorVisible()) return nullptr;
    Press(VK_DOWN, SIM_ALT);
    return e;
  }
  // An ellipsis edit button on the area column; the grid's click handler
  // records into b.
  static TEditButtonEh* AddEllipsis(TDBGridEh* g, Buttons& b) {
    auto* dots = static_cast<TEditButtonEh*>(g->Columns()->Items(1)->EditButtons()->Add());
    dots->SetStyle(ebsEllipsisEh);
    g->OnEditButtonClick = TNotifyEvent(&b, &Buttons::GridClick);
    return dots;
  }
  String StoredArea(const String& order) {
    std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(conn);
    q->SQL()->SetText("select AreaID from OrderInfo where OrderID = '" + order + "'");
    q->Open();
    return q->Fields()->Fields(0)->IsNull() ? String("null") : q->Fields()->Fields(0)->AsString();
  }
  // The entries the dropped lookup grid offers: its special row, then the
  // list field of each record; and the position of the chosen one.
  static std::vector<String> Items(TDBGridInplaceEdit* e) {
    std::vector<String> v;
    TPopupDataGridEh* p = e->DataListBox();
    if (!p) return v;
    if (p->SpecialRow()->Visible()) v.push_back(p->SpecialRow()->CellTextAt(0));
    TDataSet* list = p->ListSource()->DataSet();
    const TBookmark at = list->GetBookmark();
    for (list->First(); !list->Eof(); list->Next()) v.push_back(p->ListFieldObject()->DisplayText());
    list->GotoBookmark(at);
    return v;
  }
  static int ChosenItem(TDBGridInplaceEdit* e) {
    TPopupDataGridEh* p = e->DataListBox();
    if (!p) return -1;
    const int special = p->SpecialRow()->Visible() ? 1 : 0;
    if (special && p->SpecialRow()->Selected) return 0;
    TDataSet* list = p->ListSource()->DataSet();
    const TBookmark at = list->GetBookmark();
    int i = 0, found = -1;
    for (list->First(); !list->Eof() && found < 0; list->Next(), ++i)
      if (VariantsEqual(list->FieldValues(p->KeyField()), p->KeyValue())) found = i + special;
    list->GotoBookmark(at);
    return found;
  }

  String path;
  std::unique_ptr<TComponent> owner;
  TADOConnection* conn = nullptr;
  TADOQuery* areasQuery = nullptr;
  TADOQuery* query = nullptr;
  TWideStringField* areaName = nullptr;
  TDataSource* source = nullptr;
};

TEST_F(DBGridEhLookupTest, TheSpecialRowStandsForItsValueAndForKeysNotInTheList) {
  auto* g = LookupGrid();
  TColumnEh* c = g->Columns()->Items(1);
  ASSERT_EQ(c->ColumnKind(), ckLookup);
  auto shown = [&] {
    std::vector<String> v;
    for (query->First(); !query->Eof(); query->Next()) v.push_back(c->GetDisplayedText());
    return v;
  };
  // A hidden special row changes nothing.
  c->DropDownSpecRow()->SetCellsText("无区域;-");
  EXPECT_EQ(shown(), (std::vector<String>{"大厅", "", ""}));
  // Shown, it stands for its value (here no area) and for unknown areas.
  c->DropDownSpecRow()->SetVisible(true);
  EXPECT_EQ(shown(), (std::vector<String>{"大厅", "无区域", "无区域"}));
  query->First();
  PumpVcl();
  ComposeScreen();
  EXPECT_TRUE(SaveWindowPng(g->Handle(), String(QUILLA_TEST_TMP) + "/dbgrid_lookup_special_row.png"));
  c->DropDownSpecRow()->SetShowIfNotInKeyList(false);
  EXPECT_EQ(shown(), (std::vector<String>{"大厅", "无区域", ""}));
  c->DropDownSpecRow()->SetValue(Variant(1));
  EXPECT_EQ(shown(), (std::vector<String>{"无区域", "", ""}));
}

TEST_F(DBGridEhLookupTest, ALookupColumnDropsDownItsListAndStoresTheChosenKey) {
  auto* g = LookupGrid();
  TColumnEh* c = g->Columns()->Items(1);
  c->DropDownSpecRow()->SetCellsText("无区域");
  c->DropDownSpecRow()->SetVisible(true);
  EXPECT_EQ(c->GetLookupListDataSet(), areasQuery);

  // The first order is in the hall; Alt+Down lists the special row and the
  // areas with the current one chosen, Down and Enter take the next one.
  query->First();
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  EXPECT_EQ(e->Text(), "大厅");
  EXPECT_GT(e->ButtonsWidth(), 0);
  Press(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(e->ListVisible());
  EXPECT_EQ(Items(e), (std::vector<String>{"无区域", "大厅", "包间", "雅座"}));
  EXPECT_EQ(ChosenItem(e), 1);
  // Listing the areas leaves the list dataset where it was.
  EXPECT_EQ(areasQuery->FieldByName("AreaID")->AsInteger(), 1);
  Press(VK_DOWN);
  ComposeScreen();
  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/dbgrid_lookup_dropdown.png"));
  Press(VK_RETURN);
  EXPECT_FALSE(e->ListVisible());
  EXPECT_EQ(e->Text(), "包间");
  Press(VK_RETURN);
  EXPECT_EQ(query->FieldByName("AreaID")->AsInteger(), 2);
  EXPECT_EQ(areaName->AsString(), "包间");
  // Leaving the record posts it.
  Press(VK_DOWN);
  Press(VK_UP);
  EXPECT_EQ(StoredArea("KC01"), "2");

  // The special row, chosen with the mouse, stores its value: no area.
  Press(VK_F2);
  e = Editor(g);
  const TRect drop = e->ButtonRect(-1);
  ClickAt(e, (drop.left + drop.right) / 2, e->Height() / 2);
  ASSERT_TRUE(e->ListVisible());
  TPopupDataGridEh* dropped = e->DataListBox();
  const TRect special = dropped->CellBounds(0, dropped->TopDataOffset() - 1);
  ClickAt(dropped, 10, (special.top + special.bottom) / 2);
  EXPECT_FALSE(e->ListVisible());
  EXPECT_EQ(e->Text(), "无区域");
  Press(VK_RETURN);
  Press(VK_DOWN);
  Press(VK_UP);
  EXPECT_EQ(StoredArea("KC01"), "null");
  EXPECT_EQ(c->GetDisplayedText(), "无区域");
}

// The dropped lookup list is its column's: deleted with the list open, the
// column takes the list along, and the editor lets go of it unread. The keys
// that would close the list choose nothing; the order keeps its area.
TEST_F(DBGridEhLookupTest, AnOpenListLetsGoWhenItsColumnGoes) {
  for (const WORD key : {VK_RETURN, VK_ESCAPE}) {
    SCOPED_TRACE(key);
    auto* g = LookupGrid();
    TDBGridInplaceEdit* e = DropFirstAreaList(g);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->ListVisible());
    Press(VK_DOWN);
    delete g->Columns()->Items(1);
    PumpVcl();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->DataListBox(), nullptr);
    Press(key);
    Press(VK_DOWN);
    Press(VK_UP);
    EXPECT_EQ(StoredArea("KC01"), "1");
    delete g;
    PumpVcl();
  }
}

TEST_F(DBGridEhLookupTest, AnEntryTakenFromTheListKeepsItsOwnKey) {
  // Two areas of the same name: the second one chosen is the one stored,
  // while a typed name stands for the first.
  conn->Execute("INSERT INTO AreaInfoCL (AreaID, AreaName, IsUse, SysID) VALUES (4, '大厅', 1, 7)");
  areasQuery->Close();
  areasQuery->Open();
  auto* g = LookupGrid();
  query->First();
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  Press(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(e->ListVisible());
  EXPECT_EQ(Items(e), (std::vector<String>{"大厅", "包间", "雅座", "大厅"}));
  for (int i = 0; i < 3; ++i) Press(VK_DOWN);
  Press(VK_RETURN);
  EXPECT_EQ(e->Text(), "大厅");
  Press(VK_RETURN);
  EXPECT_EQ(query->FieldByName("AreaID")->AsInteger(), 4);
  // The list opens on the record's own entry, not the first of its name.
  Press(VK_F2);
  Press(VK_DOWN, SIM_ALT);
  Press(VK_UP);
  Press(VK_RETURN);
  Press(VK_RETURN);
  EXPECT_EQ(query->FieldByName("AreaID")->AsInteger(), 3);
  Type("大厅");
  Press(VK_RETURN);
  EXPECT_EQ(query->FieldByName("AreaID")->AsInteger(), 1);
}

TEST_F(DBGridEhLookupTest, KeysTakeTheSpecialRowOrClearTheKey) {
  auto* g = LookupGrid();
  TColumnEh* c = g->Columns()->Items(1);
  c->DropDownSpecRow()->SetCellsText("散客");
  c->DropDownSpecRow()->SetValue(Variant(3));
  c->DropDownSpecRow()->SetVisible(true);
  query->First();
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  // Delete over part of the text does nothing; Alt+Delete takes the
  // special row and its value.
  Press(VK_DELETE);
  EXPECT_EQ(e->Text(), "大厅");
  Press(VK_DELETE, SIM_ALT);
  EXPECT_EQ(e->Text(), "散客");
  Press(VK_RETURN);
  EXPECT_EQ(query->FieldByName("AreaID")->AsInteger(), 3);
  // Delete over the whole text clears the area.
  Press(VK_F2);
  Press(VK_HOME);
  Press(VK_END, SIM_SHIFT);
  Press(VK_DELETE);
  EXPECT_EQ(e->Text(), "");
  Press(VK_RETURN);
  EXPECT_TRUE(query->FieldByName("AreaID")->IsNull());
}

TEST_F(DBGridEhLookupTest, ALookupWithoutAListNeverDropsDown) {
  areaName->SetLookupDataSet(nullptr);
  auto* g = LookupGrid();
  TColumnEh* c = g->Columns()->Items(1);
  EXPECT_EQ(c->GetLookupListDataSet(), nullptr);
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  EXPECT_EQ(e->ButtonsWidth(), 0);
  Press(VK_DOWN, SIM_ALT);
  EXPECT_FALSE(e->ListVisible());
  // The drop-down box's list source gives it a list.
  auto* listSource = new TDataSource(owner.get());
  listSource->SetDataSet(areasQuery);
  c->DropDownBox()->SetListSource(listSource);
  EXPECT_EQ(c->GetLookupListDataSet(), areasQuery);
}

// A list source on another form, once freed, leaves the column: F2 and
// Alt+Down list the field's own lookup data set again.
TEST_F(DBGridEhLookupTest, AFreedListSourceOnAnotherFormGivesWayToTheFieldsLookupList) {
  auto* g = LookupGrid();
  TColumnEh* c = g->Columns()->Items(1);
  auto other = std::make_unique<TForm>(nullptr);
  auto* rooms = new TADOQuery(other.get());
  rooms->SetConnection(conn);
  rooms->SQL()->SetText("select AreaID, AreaName from AreaInfoCL where AreaID = 2");
  rooms->Open();
  auto* listSource = new TDataSource(other.get());
  listSource->SetDataSet(rooms);
  c->DropDownBox()->SetListSource(listSource);
  TDBGridInplaceEdit* e = DropFirstAreaList(g);
  ASSERT_TRUE(e && e->ListVisible());
  EXPECT_EQ(Items(e), (std::vector<String>{"包间"}));
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  delete listSource;
  ASSERT_EQ(c->DropDownBox()->ListSource(), nullptr);
  EXPECT_EQ(c->GetLookupListDataSet(), areasQuery);
  e = DropFirstAreaList(g);
  ASSERT_TRUE(e && e->ListVisible());
  EXPECT_EQ(Items(e), (std::vector<String>{"大厅", "包间", "雅座"}));
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
}

// The list writes the key field: while that field cannot take a value the
// lookup column has no button and drops nothing down.
TEST_F(DBGridEhLookupTest, ALookupWhoseKeyFieldIsReadOnlyDropsNothingDown) {
  auto* g = LookupGrid();
  TColumnEh* c = g->Columns()->Items(1);
  for (bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only key" : "writable key");
    query->FieldByName("AreaID")->ReadOnly = readOnly;
    EXPECT_EQ(TDBGridInplaceEdit::ColumnEditStyle(c), readOnly ? iesSimple : iesDataList);
    query->First();
    Press(VK_F2);
    TDBGridInplaceEdit* e = Editor(g);
    ASSERT_TRUE(e && e->EditorVisible());
    EXPECT_EQ(e->ButtonsWidth() == 0, readOnly);
    Press(VK_DOWN, SIM_ALT);
    EXPECT_EQ(e->ListVisible(), !readOnly);
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
  }
}

TEST_F(DBGridEhLookupTest, ButtonHandlersRunBeforeTheEditorsOwnReaction) {
  auto* g = LookupGrid();
  TColumnEh* c = g->Columns()->Items(1);
  Buttons b;
  TEditButtonEh* dots = AddEllipsis(g, b);
  c->OnEditButtonDown = TButtonDownEventEh(&b, &Buttons::Down);
  c->OnEditButtonClick = TButtonClickEventEh(&b, &Buttons::Click);
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  auto click = [&](int Button) {
    const TRect r = e->ButtonRect(Button);
    ClickAt(e, (r.left + r.right) / 2, e->Height() / 2);
  };

  // The main button: its down handler, then its click handler; the list
  // opens unless the down handler took the press.
  click(-1);
  EXPECT_EQ(b.calls, (std::vector<String>{"down", "click"}));
  EXPECT_TRUE(e->ListVisible());
  click(-1);
  EXPECT_FALSE(e->ListVisible());
  b.handleClick = true;
  click(-1);
  EXPECT_TRUE(e->ListVisible());
  click(-1);
  EXPECT_TRUE(e->ListVisible()) << "a handled click leaves the list open";
  Press(VK_ESCAPE);
  b.handleDown = true;
  b.calls.clear();
  click(-1);
  EXPECT_FALSE(e->ListVisible());
  EXPECT_EQ(b.calls, (std::vector<String>{"down", "click"}));

  // An edit button: its own handlers, and the grid's only when its click
  // handler leaves the click unhandled.
  b.calls.clear();
  b.handleDown = b.handleClick = false;
  click(0);
  EXPECT_EQ(b.calls, (std::vector<String>{"grid"}));
  dots->OnDown = TButtonDownEventEh(&b, &Buttons::Down);
  dots->OnClick = TButtonClickEventEh(&b, &Buttons::Click);
  b.calls.clear();
  click(0);
  EXPECT_EQ(b.calls, (std::vector<String>{"down", "click", "grid"}));
  b.handleClick = true;
  b.calls.clear();
  click(0);
  EXPECT_EQ(b.calls, (std::vector<String>{"down", "click"}));
  // Its short cut does the same; the list's Alt+Down stays the list's.
  dots->SetShortCut(ShortCut(VK_F3, TShiftState{ssCtrl}));
  b.calls.clear();
  Press(VK_F3, SIM_CONTROL);
  EXPECT_EQ(b.calls, (std::vector<String>{"down", "click"}));
  Press(VK_DOWN, SIM_ALT);
  EXPECT_TRUE(e->ListVisible());
}

namespace {
struct ActionRuns : TObject {
  int runs = 0;
  void Execute(TObject*) { ++runs; }
};
}  // namespace

TEST_F(DBGridEhLookupTest, AnEditButtonsActionClicksForItAndLendsItsState) {
  auto* g = LookupGrid();
  Buttons b;
  TEditButtonEh* dots = AddEllipsis(g, b);
  ActionRuns runs;
  auto* action = new TAction(form);
  action->SetHint("选择区域");
  action->SetShortCut(ShortCut(VK_F4, TShiftState{ssCtrl}));
  action->OnExecute = TNotifyEvent(&runs, &ActionRuns::Execute);
  dots->SetAction(action);
  EXPECT_EQ(dots->Action(), action);
  EXPECT_EQ(dots->Hint(), "选择区域");
  EXPECT_EQ(dots->ShortCut(), ShortCut(VK_F4, TShiftState{ssCtrl}));
  // Linked values are not stored with the button.
  EXPECT_FALSE(dots->HintStored());
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  // The action runs for the button and the click counts as handled: the
  // grid's handler stays out; the short cut does the same.
  const TRect r = e->ButtonRect(0);
  ClickAt(e, (r.left + r.right) / 2, e->Height() / 2);
  EXPECT_EQ(runs.runs, 1);
  EXPECT_TRUE(b.calls.empty());
  Press(VK_F4, SIM_CONTROL);
  EXPECT_EQ(runs.runs, 2);
  // The action's changes reach the button; OnClick goes before the action.
  action->SetEnabled(false);
  EXPECT_FALSE(dots->Enabled());
  action->SetVisible(false);
  EXPECT_FALSE(dots->Visible());
  action->SetVisible(true);
  action->SetEnabled(true);
  dots->OnClick = TButtonClickEventEh(&b, &Buttons::Click);
  Press(VK_F4, SIM_CONTROL);
  EXPECT_EQ(runs.runs, 2);
  EXPECT_EQ(b.calls, (std::vector<String>{"click", "grid"}));
  // A freed action leaves the button alone.
  delete action;
  EXPECT_EQ(dots->Action(), nullptr);
  dots->SetAction(nullptr);
}

TEST_F(DBGridEhLookupTest, RichTextCopyKeepsTheTitleBands) {
  auto* g = LookupGrid();
  TColumnEh* note = g->Columns()->Add();
  note->SetFieldName("OrderID");
  note->Title()->SetCaption("备注");
  g->Columns()->Items(0)->Title()->SetCaption("订单|单号");
  g->Columns()->Items(1)->Title()->SetCaption("订单|区域");
  g->SetUseMultiTitle(true);
  TMemoryStream rtf;
  ExportGridToStream<TDBGridEhExportAsRTF>(g, &rtf, true);
  const String text(static_cast<char*>(rtf.Memory()), static_cast<size_t>(rtf.Size()));
  std::vector<String> rows;
  for (size_t at = text.find("\\trowd"); at != String::npos;) {
    const size_t next = text.find("\\trowd", at + 1);
    rows.push_back(text.substr(at, next == String::npos ? String::npos : next - at));
    at = next;
  }
  ASSERT_EQ(rows.size(), 5u) << "two title bands and three records";
  auto count = [](const String& s, const String& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != String::npos; at = s.find(what, at + 1)) ++n;
    return n;
  };
  // The group caption spans the first two columns in the upper band, the
  // third column's caption spans both bands: no borders inside the spans.
  EXPECT_EQ(count(rows[0], "\\clbrdr"), 9u);
  EXPECT_EQ(count(rows[1], "\\clbrdr"), 11u);
  EXPECT_EQ(count(rows[2], "\\clbrdr"), 12u);
  EXPECT_NE(rows[0].find(RtfText("订单") + "\\cell}"), String::npos);
  EXPECT_NE(rows[0].find(RtfText("备注") + "\\cell}"), String::npos);
  EXPECT_NE(rows[1].find(RtfText("单号") + "\\cell}"), String::npos);
  EXPECT_NE(rows[1].find(RtfText("区域") + "\\cell}"), String::npos);
  // Written cells are centred with the title margin's spacing; covered
  // ones are empty and unspaced.
  EXPECT_EQ(count(rows[0], "\\pard\\intbl{\\qc\\sb55\\sa55\\fs"), 2u);
  EXPECT_EQ(count(rows[0], "\\pard\\intbl{\\qc\\fs"), 1u);
  EXPECT_EQ(count(rows[1], "\\pard\\intbl{\\qc\\fs"), 1u);
  EXPECT_EQ(text.find("|"), String::npos);
}

namespace {
// Features of a dataset that search on their own: they note what they were
// asked and go to the last record.
struct SearchingFeatures : TDatasetFeaturesEh {
  std::vector<String>* asked;
  explicit SearchingFeatures(std::vector<String>* Asked) : asked(Asked) {}
  bool LocateText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                  const TLocateTextSettingsEh& Settings) override {
    asked->push_back(FieldName + "|" + Text + "|" + IntToStr(Settings.Options) + IntToStr(Settings.Direction) +
                     IntToStr(Settings.Matching));
    Grid->DataSource()->DataSet()->Last();
    return true;
  }
};
}  // namespace

TEST_F(DBGridEhLookupTest, IncrementalSearchAsksTheDatasetsFeatures) {
  auto* g = LookupGrid();
  g->SetOptionsEh(g->OptionsEh() + TDBGridEhOptions{dghIncSearch});
  g->SetReadOnly(true);
  g->SetSelectedIndex(0);
  query->First();
  PumpVcl();
  std::vector<String> asked;
  RegisterDatasetFeaturesEh(classid(TDataSet), std::make_unique<SearchingFeatures>(&asked));
  Type("k");
  UnregisterDatasetFeaturesEh(classid(TDataSet));
  // From the first record, case aside, on the shown texts, from the start.
  EXPECT_EQ(asked, std::vector<String>{"|k|522"});
  EXPECT_TRUE(g->Searching());
  EXPECT_EQ(query->FieldByName("OrderID")->AsString(), "KC03");
  EXPECT_EQ(g->SearchText(), "K");
  // Without features the grid's own search runs: KC01 is the first match.
  Press(VK_ESCAPE);
  Type("kc01");
  EXPECT_EQ(query->FieldByName("OrderID")->AsString(), "KC01");
  EXPECT_EQ(g->SearchText(), "KC01");
}

namespace {
struct NewTexts : TObject {
  std::vector<String> texts;
  void NotInList(TObject*, String Text, bool& Recheck) {
    texts.push_back(Text);
    Recheck = false;
  }
};
}  // namespace

TEST_F(DBGridEhLookupTest, TypingInALookupCellCompletesFromTheList) {
  auto* g = LookupGrid();
  TColumnEh* c = g->Columns()->Items(1);
  query->First();
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  // A typed letter completes to the first entry it starts, the rest
  // selected; the entry's key is the one stored.
  Press(VK_END);
  Press(VK_HOME, SIM_SHIFT);
  Type("雅");
  EXPECT_EQ(e->Text(), "雅座");
  EXPECT_EQ(e->SelText(), "座");
  // Without a handler for new texts, letters no entry starts with and
  // Backspace leave the text alone: Backspace only moves the caret.
  Type("x");
  EXPECT_EQ(e->Text(), "雅座");
  Press(VK_END);
  Press(VK_BACK);
  EXPECT_EQ(e->Text(), "雅座");
  EXPECT_EQ(e->SelStart(), Length(String("雅")));
  Press(VK_RETURN);
  EXPECT_EQ(query->FieldByName("AreaID")->AsInteger(), 3);

  // With the handler, unknown texts are typed and Backspace shortens them;
  // a text that names an entry again takes that entry's key.
  NewTexts handler;
  c->OnNotInList = TNotInListEventEh(&handler, &NewTexts::NotInList);
  Press(VK_F2);
  Press(VK_END);
  Type("x");
  EXPECT_EQ(e->Text(), "雅座x");
  Press(VK_BACK);
  EXPECT_EQ(e->Text(), "雅座");
  Variant key;
  ASSERT_TRUE(e->ChosenKey("雅座", key));
  EXPECT_EQ(key.AsInteger(), 3);
  Press(VK_BACK);
  EXPECT_EQ(e->Text(), "雅");
  EXPECT_FALSE(e->ChosenKey("雅", key));
  Press(VK_RETURN);
  EXPECT_EQ(handler.texts, std::vector<String>{"雅"});
  EXPECT_TRUE(query->FieldByName("AreaID")->IsNull());
}

// Pasted area names bind the area of exactly that name, even when another
// area whose name begins with it comes first in the list; a name only
// begun binds the first area it begins.
TEST_F(DBGridEhLookupTest, PastedLookupTextBindsTheExactEntryFirst) {
  conn->Execute("INSERT INTO AreaInfoCL (AreaID, AreaName, IsUse, SysID) VALUES (0, '包间贵宾', 1, 7)");
  areasQuery->Close();
  areasQuery->Open();
  auto* g = LookupGrid();
  struct Case {
    const char* pasted;
    int area;
  };
  const Case cases[] = {{"包间", 2}, {"包", 0}, {"雅座", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    query->First();
    g->SetSelectedIndex(1);
    TMemoryStream in;
    in.WriteBuffer(c.pasted, static_cast<int>(std::strlen(c.pasted)));
    in.SetPosition(0);
    ImportGridFromStream<TDBGridEhImportAsText>(g, &in, false);
    if (query->State() != dsBrowse) query->Post();
    query->First();
    EXPECT_EQ(query->FieldByName("AreaID")->AsInteger(), c.area);
  }
}

TEST_F(DBGridEhLookupTest, TheDroppedLookupGridStoresTheKeyOfTheRowChosenAndNothingWhenClosedWithoutAChoice) {
  auto* g = LookupGrid();
  TColumnEh* c = g->Columns()->Items(1);
  // Two list fields with titles: the key and the name.
  c->SetLookupDisplayFields("AreaID;AreaName");
  EXPECT_TRUE(c->LookupDisplayFieldsStored());
  g->ColumnDefValues()->DropDownShowTitles = true;
  g->ColumnDefValues()->DropDownSizing = true;
  // As wide as the list's columns: an id and a name of twelve characters.
  c->SetDropDownWidth(-1);
  areasQuery->FieldByName("AreaName")->SetDisplayWidth(12);
  TDBGridInplaceEdit* e = DropFirstAreaList(g);
  ASSERT_TRUE(e);
  TPopupDataGridEh* p = e->DataListBox();
  ASSERT_TRUE(p && e->ListVisible());
  EXPECT_EQ(p->Columns()->Count(), 2);
  EXPECT_EQ(p->KeyValue(), Variant(1)) << "the record's own area is chosen";
  EXPECT_FALSE(p->Focused());
  ComposeScreen();
  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/dbgrid_lookup_datagrid_titles.png"));
  // Escape after moving in the list: nothing is taken, nothing stored.
  Press(VK_DOWN);
  EXPECT_EQ(p->KeyValue(), Variant(2));
  Press(VK_ESCAPE);
  EXPECT_FALSE(e->ListVisible());
  EXPECT_EQ(e->Text(), "大厅");
  Press(VK_RETURN);
  Press(VK_DOWN);
  Press(VK_UP);
  EXPECT_EQ(StoredArea("KC01"), "1");
  // A click on the third area's row takes it; the editor keeps the focus.
  Press(VK_F2);
  e = Editor(g);
  Press(VK_DOWN, SIM_ALT);
  p = e->DataListBox();
  ASSERT_TRUE(p);
  const TRect row = p->CellBounds(1, p->TopDataOffset() + 2);
  ClickAt(p, (row.left + row.right) / 2, (row.top + row.bottom) / 2);
  EXPECT_FALSE(e->ListVisible());
  EXPECT_TRUE(e->Focused());
  EXPECT_EQ(e->Text(), "3") << "the first list field's text";
  Press(VK_RETURN);
  Press(VK_DOWN);
  Press(VK_UP);
  EXPECT_EQ(StoredArea("KC01"), "3");
  // Resizing the list with its grip is kept for the next opening.
  Press(VK_F2);
  e = Editor(g);
  Press(VK_DOWN, SIM_ALT);
  p = e->DataListBox();
  ASSERT_TRUE(p && p->SizeGrip()->HandleAllocated());
  const int rowsBefore = p->RowCount();
  TSizeGripEh* grip = p->SizeGrip();
  const POINT from = At(grip, grip->Width() / 2, grip->Height() / 2);
  SimulateDrag(from.x, from.y, from.x + 30, from.y + 3 * p->ListRowHeight(), 4);
  PumpVcl();
  EXPECT_GT(p->RowCount(), rowsBefore);
  Press(VK_ESCAPE);
  EXPECT_EQ(static_cast<int>(c->DropDownRows()), p->RowCount());
  EXPECT_EQ(c->DropDownWidth(), p->Width());
}

TEST_F(DBGridEhLookupTest, TheUpDownButtonAndADoubleClickStepALookupCellThroughItsListAndWrapRound) {
  auto* g = LookupGrid();
  TColumnEh* c = g->Columns()->Items(1);
  c->SetButtonStyle(cbsUpDown);
  query->First();
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  const TRect b = e->ButtonRect(-1);
  ASSERT_GT(b.right, b.left);
  auto click = [&](bool lower) {
    ClickAt(e, (b.left + b.right) / 2, lower ? b.bottom - 2 : b.top + 2);
    return query->FieldByName("AreaID")->AsInteger();
  };
  // The lower half takes the next area, the upper half the previous one;
  // both wrap round at the ends of the list.
  const struct {
    bool lower;
    int area;
  } steps[] = {{true, 2}, {true, 3}, {true, 1}, {false, 3}, {false, 2}};
  for (const auto& s : steps) EXPECT_EQ(click(s.lower), s.area) << (s.lower ? "lower" : "upper");
  EXPECT_EQ(areaName->AsString(), "包间");
  // The editor shows the text of the stepped key.
  EXPECT_EQ(e->Text(), "包间");
  Press(VK_RETURN);
  Press(VK_DOWN);
  Press(VK_UP);
  EXPECT_EQ(StoredArea("KC01"), "2");
  // A record without an area starts from the first one.
  Press(VK_DOWN);
  Press(VK_F2);
  e = Editor(g);
  EXPECT_EQ(click(false), 1);

  // A double click in the text steps forwards when the column has
  // DblClickNextVal, backwards with Shift; without it, it only selects.
  auto dblClick = [&](bool shift) {
    const POINT p = At(e, 6, e->Height() / 2);
    if (shift) SimulateKeyDown(VK_SHIFT);
    SimulateDblClick(p.x, p.y);
    PumpVcl();
    if (shift) SimulateKeyUp(VK_SHIFT);
    PumpVcl();
    return query->FieldByName("AreaID")->AsInteger();
  };
  EXPECT_EQ(dblClick(false), 1);
  c->SetDblClickNextVal(true);
  const struct {
    bool shift;
    int area;
  } dblSteps[] = {{false, 2}, {false, 3}, {false, 1}, {true, 3}, {true, 2}};
  for (const auto& s : dblSteps) EXPECT_EQ(dblClick(s.shift), s.area) << (s.shift ? "shift" : "plain");
  EXPECT_EQ(e->Text(), "包间");
  ComposeScreen();
  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/dbgrid_lookup_dblclick_step.png"));
}

TEST_F(DBGridEhLookupTest, TypingWhileTheLookupGridIsDroppedMovesItsChoice) {
  auto* g = LookupGrid();
  TDBGridInplaceEdit* e = DropFirstAreaList(g);
  ASSERT_TRUE(e);
  TPopupDataGridEh* p = e->DataListBox();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->KeyValue(), Variant(1));
  // The typed text completes to an area and the dropped list marks it.
  Press(VK_HOME);
  Press(VK_END, SIM_SHIFT);
  Type("雅");
  EXPECT_EQ(e->Text(), "雅座");
  EXPECT_EQ(p->KeyValue(), Variant(3));
  ComposeScreen();
  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/dbgrid_lookup_typeahead.png"));
  EXPECT_TRUE(SaveWindowPng(p->Handle(), String(QUILLA_TEST_TMP) + "/dbgrid_lookup_typeahead_list.png"));
  Press(VK_RETURN);
  EXPECT_FALSE(e->ListVisible());
  Press(VK_RETURN);
  EXPECT_EQ(query->FieldByName("AreaID")->AsInteger(), 3);
}

namespace {
struct DropDownCells : TObject {
  std::vector<String> fields;
  void GetCellParams(TObject*, TColumnEh* Column, TFont*, TColor& Background, TGridDrawState) {
    fields.push_back(Column->FieldName());
    Background = clYellow;
  }
};
}  // namespace

// A press on another control of the form closes the dropped lookup grid
// without taking the row moved to.
TEST_F(DBGridEhLookupTest, APressElsewhereClosesTheDroppedLookupGridUnchosen) {
  auto* g = LookupGrid();
  auto* elsewhere = Make<TPanel>(10, 230, 200, 40);
  TDBGridInplaceEdit* e = DropFirstAreaList(g);
  ASSERT_TRUE(e && e->DataListBox() && e->ListVisible());
  Press(VK_DOWN);
  ClickAt(elsewhere, 20, 20);
  EXPECT_FALSE(e->ListVisible());
  EXPECT_EQ(query->FieldByName("AreaID")->AsInteger(), 1);
  EXPECT_EQ(e->Text(), "大厅");
}

TEST_F(DBGridEhLookupTest, AColumnOffersTheEventsOfItsDropDownGrid) {
  auto* g = LookupGrid();
  TColumnEh* c = g->Columns()->Items(1);
  EXPECT_FALSE(c->OnDropDownBoxGetCellParams()) << "no grid yet, no event";
  EXPECT_EQ(c->DataListGrid(), nullptr);
  DropDownCells cells;
  c->SetOnDropDownBoxGetCellParams(TGetCellEhParamsEvent(&cells, &DropDownCells::GetCellParams));
  ASSERT_NE(c->DataListGrid(), nullptr);
  EXPECT_TRUE(c->OnDropDownBoxGetCellParams());
  EXPECT_TRUE(c->DataListGrid()->OnGetCellParams);
  // The dropped grid asks the handler for its cells' colours.
  TDBGridInplaceEdit* e = DropFirstAreaList(g);
  ASSERT_TRUE(e && e->DataListBox());
  e->DataListBox()->Repaint();
  PumpVcl();
  ASSERT_FALSE(cells.fields.empty());
  EXPECT_EQ(cells.fields.front(), "AreaName");
  Press(VK_ESCAPE);
}
