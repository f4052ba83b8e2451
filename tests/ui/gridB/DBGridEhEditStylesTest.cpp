// The data grid's cell editor beyond pick lists: the month calendar of date
// columns, the calculator of numeric drop-down columns, the column's
// remembered texts, Enter as Tab, the column's edit mask, pasting into a
// key list and the wrapped editor; driven through injected keys and clicks
// on a copy of the staged database's orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "GridDbTest.h"
#include "WaitTestUtil.h"
#include "gridB/CalculatorEh.h"
#include "gridB/DBCtrlsEh.h"
#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhEdit.h"
#include "gridB/DBGridEhFindDlgs.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "vcl/Clipbrd.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "../../platform/vcl/LaterTestUtil.h"

class DBGridEhEditStylesTest : public GridDbTest {
 protected:
  void SetUp() override {
    GridDbTest::SetUp();
    // The orders' columns, with a real date column.
    conn->Execute("CREATE TABLE EditCells (OrderID TEXT(16), TableName6 TEXT(20), BeginDatetime DATETIME, "
                  "SumTotal CURRENCY, OrderState TEXT(12))");
    for (int i = 1; i <= 3; ++i)
      conn->Execute("INSERT INTO EditCells (OrderID, TableName6, BeginDatetime, SumTotal, OrderState) VALUES ('KC0" +
                    IntToStr(i) + "', 'A" + IntToStr(i) + "', '2013-11-2" + IntToStr(i) + " 00:00:00', " +
                    IntToStr(10 * i) + ", '未结')");
    query = new TADOQuery(owner.get());
    query->SetConnection(conn);
    query->SQL()->SetText(
        "select OrderID, TableName6, BeginDatetime, SumTotal, OrderState from EditCells order by OrderID");
    query->Open();
    source = new TDataSource(owner.get());
    source->SetDataSet(query);
  }
  // An editable grid of the five columns, focused on the first record.
  TDBGridEh* EditGrid() {
    auto* g = Make<TDBGridEh>(10, 10, 660, 300);
    const char* fields[] = {"OrderID", "TableName6", "BeginDatetime", "SumTotal", "OrderState"};
    const char* captions[] = {"单号", "台号", "开台时间", "金额", "状态"};
    for (int i = 0; i < 5; ++i) {
      TColumnEh* c = g->Columns()->Add();
      c->SetFieldName(fields[i]);
      c->Title()->SetCaption(captions[i]);
      c->SetWidth(i == 2 ? 150 : 115);
    }
    g->SetDataSource(source);
    g->SetFocus();
    PumpVcl();
    return g;
  }
  static TDBGridInplaceEdit* Editor(TDBGridEh* g) { return static_cast<TDBGridInplaceEdit*>(g->InplaceEditor()); }
  static void SaveScreen(const char* name) {
    ComposeScreen();
    EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/" + name + ".png"));
  }
  static void Type(const String& s) {
    SimulateText(s);
    PumpVcl();
  }
  TADOQuery* query = nullptr;
  TDataSource* source = nullptr;
};

// A date column drops a month calendar; Escape closes it without a choice,
// Enter takes the day moved to with the arrows, and the day is stored.
TEST_F(DBGridEhEditStylesTest, CalendarDropsDownAndClosesWithAndWithoutAChoice) {
  auto* g = EditGrid();
  g->SetSelectedIndex(2);
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  EXPECT_TRUE(e->HasCalendar());
  EXPECT_GT(e->ButtonsWidth(), 0);
  const String before = e->Text();
  Press(VK_DOWN, SIM_ALT);
  ASSERT_EQ(e->ValuePopup(), e->CalendarPopup());
  EXPECT_EQ(DateToStr(e->CalendarPopup()->Date()), DateToStr(EncodeDate(2013, 11, 21)));
  SaveScreen("gridB_editor_calendar");
  Press(VK_RIGHT);
  Press(VK_ESCAPE);
  EXPECT_EQ(e->ValuePopup(), nullptr);
  EXPECT_EQ(e->Text(), before);
  EXPECT_TRUE(e->EditorVisible());
  // Opened by its button: a move and Enter take the next day.
  const TRect b = e->ButtonRect(-1);
  ClickAt(e, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
  ASSERT_EQ(e->ValuePopup(), e->CalendarPopup());
  Press(VK_RIGHT);
  Press(VK_RETURN);
  EXPECT_EQ(e->ValuePopup(), nullptr);
  EXPECT_EQ(e->Text(), DateToStr(EncodeDate(2013, 11, 22)));
  Press(VK_RETURN);
  Press(VK_DOWN);
  EXPECT_EQ(query->Locate("OrderID", Variant("KC01"), TLocateOptions{}), true);
  EXPECT_EQ(DateToStr(query->FieldByName("BeginDatetime")->AsDateTime()), DateToStr(EncodeDate(2013, 11, 22)));
  SaveScreen("gridB_editor_calendar_closed");
  // A read-only date column has no calendar.
  g->Columns()->Items(2)->SetReadOnly(true);
  EXPECT_EQ(TDBGridInplaceEdit::ColumnEditStyle(g->Columns()->Items(2)), iesSimple);
  g->Columns()->Items(2)->SetReadOnly(false);
  EXPECT_EQ(TDBGridInplaceEdit::ColumnEditStyle(g->Columns()->Items(2)), iesDateCalendar);
}

// A drop-down button on a money column drops the calculator; the keys
// typed go to it, and Enter on "Ok" takes its result into the cell.
TEST_F(DBGridEhEditStylesTest, CalculatorTakesKeySequences) {
  auto* g = EditGrid();
  g->Columns()->Items(3)->SetButtonStyle(cbsDropDown);
  g->SetSelectedIndex(3);
  struct Case {
    const char* keys;   // typed while the calculator is open
    const char* shown;  // the cell's text after a final Enter (or Escape)
    bool accept;
  };
  const Case cases[] = {
      {"2*3=", "6", true},
      {"12+3=", "15", true},
      {"0-5=", "-5", true},
      {"7/2=", "3.5", true},
      {"99", "10", false},  // Escape keeps the cell's value
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    Press(VK_F2);
    TDBGridInplaceEdit* e = Editor(g);
    ASSERT_TRUE(e && e->EditorVisible());
    ASSERT_TRUE(e->HasCalculator());
    Press(VK_DOWN, SIM_ALT);
    ASSERT_EQ(e->ValuePopup(), e->CalculatorPopup());
    Type(k.keys);
    if (String(k.keys) == "2*3=") SaveScreen("gridB_editor_calculator");
    Press(k.accept ? VK_RETURN : VK_ESCAPE);
    EXPECT_EQ(e->ValuePopup(), nullptr);
    EXPECT_EQ(e->Text(), k.shown);
    // Escape takes the cell back to the record's value.
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
  }
  EXPECT_EQ(query->FieldByName("SumTotal")->AsString(), "10");
  // Taken and written.
  Press(VK_F2);
  Press(VK_DOWN, SIM_ALT);
  Type("4*5=");
  Press(VK_RETURN);
  Press(VK_RETURN);
  Press(VK_DOWN);
  query->First();
  EXPECT_EQ(query->FieldByName("SumTotal")->AsString(), "20");
}

// The column's remembered texts: what was written from the editor is
// offered again when typing in the column, and a choice takes it.
TEST_F(DBGridEhEditStylesTest, ColumnMRUListRemembersEntries) {
  auto* g = EditGrid();
  TColumnEh* table = g->Columns()->Items(1);
  table->MRUList()->SetActive(true);
  g->SetSelectedIndex(1);
  for (const char* s : {"大厅1", "大厅2", "包间"}) {
    Press(VK_F2);
    Editor(g)->SelectAll();
    Type(s);
    Press(VK_RETURN);
    if (query->RecNo() < 3) Press(VK_DOWN);
    g->SetSelectedIndex(1);
  }
  EXPECT_EQ(table->MRUList()->Items()->Count(), 3);
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "包间");
  query->First();
  PumpVcl();
  Press(VK_F2);
  Editor(g)->SelectAll();
  Type("大");
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  ASSERT_TRUE(table->MRUList()->IsDroppedDown);
  TMRUListboxEh* l = e->MRUListBox();
  EXPECT_EQ(l->Items()->Count(), 2);
  SaveScreen("gridB_editor_mru");
  Press(VK_DOWN);
  Press(VK_DOWN);
  Press(VK_RETURN);
  EXPECT_FALSE(table->MRUList()->IsDroppedDown);
  EXPECT_EQ(e->Text(), "大厅2");
  // Escape closes without a choice and takes the cell's edit back.
  e->SelectAll();
  Type("包");
  ASSERT_TRUE(table->MRUList()->IsDroppedDown);
  Press(VK_ESCAPE);
  EXPECT_FALSE(table->MRUList()->IsDroppedDown);
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "大厅1");
  // Typing something no entry starts with shows nothing.
  Type("x");
  EXPECT_FALSE(table->MRUList()->IsDroppedDown);
  // Opening the column's pick list closes the remembered texts.
  table->PickList()->SetText("大厅1\n包间");
  Press(VK_F2);
  e = Editor(g);
  e->SelectAll();
  Type("大");
  ASSERT_TRUE(table->MRUList()->IsDroppedDown);
  Press(VK_F4);
  EXPECT_FALSE(table->MRUList()->IsDroppedDown);
  EXPECT_TRUE(e->ListVisible());
  Press(VK_ESCAPE);
}

// With dghEnterAsTab, Enter writes the cell and moves to the next column,
// Shift+Enter back; at the last column it goes on to the next record.
TEST_F(DBGridEhEditStylesTest, EnterActsAsTab) {
  auto* g = EditGrid();
  TDBGridEhOptions options = g->OptionsEh();
  options.Include(dghEnterAsTab);
  g->SetOptionsEh(options);
  g->SetSelectedIndex(1);
  Press(VK_F2);
  Press(VK_END);
  Type("z");
  Press(VK_RETURN);
  EXPECT_EQ(g->SelectedIndex(), 2);
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "A1z");
  Press(VK_RETURN, SIM_SHIFT);
  EXPECT_EQ(g->SelectedIndex(), 1);
  g->SetSelectedIndex(4);
  Press(VK_RETURN);
  EXPECT_EQ(g->SelectedIndex(), 0);
  EXPECT_EQ(query->FieldByName("OrderID")->AsString(), "KC02");
}

// The column's edit mask goes to the editor; without one the field's.
TEST_F(DBGridEhEditStylesTest, ColumnEditMaskShapesTheEditor) {
  auto* g = EditGrid();
  TColumnEh* table = g->Columns()->Items(1);
  table->SetEditMask(">L99;1;_");
  g->SetSelectedIndex(1);
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  EXPECT_EQ(e->EditMask(), ">L99;1;_");
  e->SelectAll();
  Type("b12");
  EXPECT_EQ(e->Text(), "B12");
  Press(VK_RETURN);
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "B12");
  // A copy of the column keeps its mask.
  auto* other = g->Columns()->Add();
  other->Assign(table);
  EXPECT_EQ(other->EditMask(), ">L99;1;_");
}

// Pasting into a key-list column completes from the list; a text that
// names no entry changes nothing.
TEST_F(DBGridEhEditStylesTest, PasteIntoAKeyListCompletes) {
  auto* g = EditGrid();
  TColumnEh* state = g->Columns()->Items(4);
  state->PickList()->SetText("已结账\n未结账");
  state->KeyList()->SetText("结账\n未结");
  g->SetSelectedIndex(4);
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  EXPECT_EQ(e->Text(), "未结账");
  e->SelectAll();
  Clipboard()->SetAsText("已");
  Press('V', SIM_CONTROL);
  EXPECT_EQ(e->Text(), "已结账");
  EXPECT_EQ(e->SelText(), "结账");
  e->SelectAll();
  Clipboard()->SetAsText("外卖");
  Press('V', SIM_CONTROL);
  EXPECT_EQ(e->Text(), "已结账");
}

// A wrapped column on rows with room for several lines edits on several
// lines; Up and Down then move inside the editor.
TEST_F(DBGridEhEditStylesTest, WrappedColumnEditsOnSeveralLines) {
  auto* g = EditGrid();
  TColumnEh* table = g->Columns()->Items(1);
  table->SetWordWrap(true);
  g->SetSelectedIndex(1);
  Press(VK_F2);
  EXPECT_FALSE(Editor(g)->EditorWordWrap());  // one line per row
  Press(VK_ESCAPE);
  g->SetRowLines(3);
  PumpVcl();
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e->EditorWordWrap());
  Press(VK_END);
  Press(VK_RETURN, SIM_CONTROL);
  Type("第二行");
  EXPECT_NE(e->Text().find("第二行"), String::npos);
  EXPECT_EQ(SendMessage(e->Handle(), EM_GETLINECOUNT, 0, 0), 2);
  const int rec = query->RecNo();
  Press(VK_UP);
  EXPECT_EQ(query->RecNo(), rec);
  EXPECT_TRUE(e->EditorVisible());
  SaveScreen("gridB_editor_wrapped");
}

namespace {
struct MenuLog : TObject {
  int chosen = 0;
  void Choose(TObject*) { ++chosen; }
};
}  // namespace

// Holding the upper half of an up-down column's button steps the value at
// once, after 400 ms and then every 100 ms; the lower half steps down.
TEST_F(DBGridEhEditStylesTest, UpDownButtonRepeatsWhileHeld) {
  auto* g = EditGrid();
  g->Columns()->Items(3)->SetButtonStyle(cbsUpDown);
  g->SetSelectedIndex(3);
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  const TRect b = e->ButtonRect(-1);
  const POINT top = ScreenPoint(e, (b.left + b.right) / 2, b.top + 2);
  const auto pressed = std::chrono::steady_clock::now();
  SimulateMouseDown(top.x, top.y);
  PumpVcl();
  EXPECT_EQ(query->FieldByName("SumTotal")->AsInteger(), 11);
  // Each value is seen no sooner than its step can come: the second 400 ms
  // after the press, each further one 100 ms after the one before (a loaded
  // machine only makes them later).
  int held = 11;
  ASSERT_TRUE(PumpUntil([&] {
    const int now = query->FieldByName("SumTotal")->AsInteger();
    if (now != held) {
      const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed);
      // Timers count whole milliseconds: a step may come up to one early by
      // this clock.
      EXPECT_GE(after.count() + 1, 400 + 100 * (now - 12)) << "the value " << now << " came too soon";
      held = now;
    }
    return held >= 13;
  })) << "holding the button did not repeat";
  SimulateMouseUp(top.x, top.y);
  PumpVcl();
  WaitPumping(250);
  EXPECT_EQ(query->FieldByName("SumTotal")->AsInteger(), held);
  ClickAt(e, (b.left + b.right) / 2, b.bottom - 2);
  EXPECT_EQ(query->FieldByName("SumTotal")->AsInteger(), held - 1);
}

// A column's edit button with a drop-down menu shows the menu under it;
// the menu's item runs, the button's own click does not.
TEST_F(DBGridEhEditStylesTest, EditButtonDropDownMenu) {
  auto* g = EditGrid();
  MenuLog log;
  auto* menu = new TPopupMenu(form);
  auto* item = new TMenuItem(menu);
  item->SetCaption("清空台号");
  item->OnClick = TNotifyEvent(&log, &MenuLog::Choose);
  menu->Items()->Add(item);
  TColumnEh* table = g->Columns()->Items(1);
  auto* button = static_cast<TEditButtonEh*>(table->EditButtons()->Add());
  button->SetDropdownMenu(menu);
  g->SetSelectedIndex(1);
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  const TRect r = e->ButtonRect(0);
  Later later([&] {
    SaveScreen("gridB_editor_button_menu");
    SimulateKey(VK_DOWN);
    SimulateKey(VK_RETURN);
  });
  ClickAt(e, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  PumpUntil([&] { return log.chosen >= 1; });
  EXPECT_EQ(log.chosen, 1);
  EXPECT_TRUE(e->EditorVisible());
}

// A drop-down menu freed under a column's edit button or a data-aware
// edit's button (alone on the grid's form, with another form that owns it)
// leaves the button: the button reads nothing, and pressing it then runs
// the button's own click instead of showing a freed menu.
TEST_F(DBGridEhEditStylesTest, AFreedDropDownMenuLeavesTheButtonsThatShowIt) {
  struct Case {
    const char* name;
    bool columnButton;
    bool otherForm;
  };
  const Case cases[] = {
      {"column button, menu on this form", true, false},
      {"column button, menu on another form", true, true},
      {"edit button, menu on this form", false, false},
      {"edit button, menu on another form", false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<TForm> other(k.otherForm ? new TForm(nullptr) : nullptr);
    auto* menu = new TPopupMenu(k.otherForm ? static_cast<TComponent*>(other.get()) : form);
    menu->Items()->Add(new TMenuItem(menu));
    int clicks = 0;
    struct Clicks : TObject {
      int* n;
      void Click(TObject*, bool& Handled) {
        ++*n;
        Handled = true;
      }
    } clicksLog;
    clicksLog.n = &clicks;
    TDBGridEh* g = nullptr;
    TDBEditEh* edit = nullptr;
    TEditButtonEh* button = nullptr;
    if (k.columnButton) {
      g = EditGrid();
      button = static_cast<TEditButtonEh*>(g->Columns()->Items(1)->EditButtons()->Add());
    } else {
      edit = Make<TDBEditEh>(10, 340, 160, 21);
      button = static_cast<TEditButtonEh*>(edit->EditButtons()->Add());
    }
    button->SetDropdownMenu(menu);
    button->OnClick = TButtonClickEventEh(&clicksLog, &Clicks::Click);
    PumpVcl();
    if (k.otherForm) other.reset();
    else delete menu;
    EXPECT_EQ(button->DropdownMenu(), nullptr);
    if (k.columnButton) {
      g->SetFocus();
      g->SetSelectedIndex(1);
      Press(VK_F2);
      TDBGridInplaceEdit* e = Editor(g);
      ASSERT_TRUE(e && e->EditorVisible());
      const TRect r = e->ButtonRect(0);
      ClickAt(e, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
      delete g;
    } else {
      PumpVcl();
      TEditButtonControlEh* c = edit->ButtonControl(1);
      ASSERT_NE(c, nullptr);
      ClickAt(c, c->Width() / 2, c->Height() / 2);
      delete edit;
    }
    PumpVcl();
    EXPECT_EQ(clicks, 1);
  }
}

// Ctrl+F in the cell editor opens the find dialog with the selected text.
TEST_F(DBGridEhEditStylesTest, CtrlFInTheEditorOpensTheFindDialog) {
  auto* g = EditGrid();
  TDBGridEhOptions options = g->OptionsEh();
  options.Include(dghDialogFind);
  options.Exclude(dghIncSearch);
  g->SetOptionsEh(options);
  g->SetSelectedIndex(1);
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  e->SelectAll();
  String shown;
  Later act([&] {
    if (TDBGridEhFindDlg* d = DBGridEhFindDlg()) shown = d->cbText->Text();
    Press(VK_ESCAPE);
  });
  Press('F', SIM_CONTROL);
  EXPECT_EQ(shown, "A1");
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "A1");
}

// Ctrl+' in the cell editor takes the value of the record above.
TEST_F(DBGridEhEditStylesTest, PreviousValueShortCutInTheEditor) {
  auto* g = EditGrid();
  g->SetSelectedIndex(1);
  Press(VK_DOWN);
  Press(VK_F2);
  TDBGridInplaceEdit* e = Editor(g);
  ASSERT_TRUE(e && e->EditorVisible());
  EXPECT_EQ(e->Text(), "A2");
  Press(222, SIM_CONTROL);
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "A1");
  EXPECT_EQ(Editor(g)->Text(), "A1");
}

// A column's cell-parameter handler decides for the editor: it makes one
// record's cell read-only (typing changes nothing) and a read-only column's
// cell writable (typing is stored).
namespace {
struct CellLock : TObject {
  explicit CellLock(TADOQuery* q) : query(q) {}
  TADOQuery* query;
  void Params(TObject*, bool EditMode, TColCellParamsEh* Params) {
    if (EditMode) Params->ReadOnly = query->FieldByName("OrderID")->AsString() == "KC02";
  }
};
}  // namespace

TEST_F(DBGridEhEditStylesTest, CellParameterHandlerDecidesReadOnly) {
  auto* g = EditGrid();
  TColumnEh* table = g->Columns()->Items(1);
  TColumnEh* state = g->Columns()->Items(4);
  table->SetReadOnly(true);
  CellLock lock(query);
  table->SetOnGetCellParams(TGetColCellParamsEventEh(&lock, &CellLock::Params));
  state->SetOnGetCellParams(TGetColCellParamsEventEh(&lock, &CellLock::Params));
  // KC01: the read-only column made writable.
  g->SetSelectedIndex(1);
  Press(VK_F2);
  ASSERT_TRUE(Editor(g) && Editor(g)->EditorVisible());
  EXPECT_TRUE(Editor(g)->ReadOnlyFromParams());
  Press(VK_END);
  Type("x");
  Press(VK_RETURN);
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "A1x");
  // KC02: the writable column made read-only; what is typed is not stored.
  Press(VK_DOWN);
  EXPECT_EQ(query->FieldByName("OrderID")->AsString(), "KC02");
  g->SetSelectedIndex(4);
  Press(VK_F2);
  ASSERT_TRUE(Editor(g) && Editor(g)->EditorVisible());
  EXPECT_TRUE(Editor(g)->ReadOnlyFromParams());
  EXPECT_TRUE(Editor(g)->ReadOnly());
  Press(VK_END);
  Type("y");
  Press(VK_RETURN);
  EXPECT_EQ(query->FieldByName("OrderState")->AsString(), "未结");
  // Without a handler the column's own say holds again.
  table->SetOnGetCellParams(TGetColCellParamsEventEh());
  Press(VK_UP);
  g->SetSelectedIndex(1);
  Press(VK_F2);
  if (Editor(g) && Editor(g)->EditorVisible()) {
    EXPECT_FALSE(Editor(g)->ReadOnlyFromParams());
  }
  Type("z");
  Press(VK_RETURN);
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "A1x");
}

// A column's cell-parameter handler gives the text to edit: the editor
// opens showing it; the field takes it only when the person changed it
// (a Delete at the text's end changes nothing), and takes what was typed.
namespace {
struct EditTextGiver : TObject {
  explicit EditTextGiver(TADOQuery* q) : query(q) {}
  TADOQuery* query;
  void Params(TObject*, bool EditMode, TColCellParamsEh* Params) {
    if (EditMode && query->FieldByName("OrderID")->AsString() == "KC01") Params->Text = "X";
  }
};
}  // namespace

TEST_F(DBGridEhEditStylesTest, CellParameterHandlerGivesTheTextToEdit) {
  auto* g = EditGrid();
  TColumnEh* table = g->Columns()->Items(1);
  EditTextGiver giver(query);
  table->SetOnGetCellParams(TGetColCellParamsEventEh(&giver, &EditTextGiver::Params));
  auto stored = [&] {
    TADOQuery q(nullptr);
    q.SetConnection(conn);
    q.SQL()->SetText("select TableName6 from EditCells where OrderID = 'KC01'");
    q.Open();
    return q.Fields()->Fields(0)->AsString();
  };
  auto reset = [&] {
    conn->Execute("UPDATE EditCells SET TableName6 = 'A1' WHERE OrderID = 'KC01'");
    query->Close();
    query->Open();
  };
  struct Case {
    const char* name;
    std::function<void()> keys;  // after the editor opened on KC01
    const char* stored;
  } cases[] = {
      {"Escape", [] { Press(VK_ESCAPE); }, "A1"},
      {"moved away", [] { Press(VK_DOWN); }, "A1"},
      {"Delete at the end", [] { Press(VK_DELETE); Press(VK_DOWN); }, "A1"},
      {"Enter", [] { Press(VK_RETURN); Press(VK_DOWN); }, "A1"},
      {"typed over", [] { Press(VK_HOME); Press(VK_END, SIM_SHIFT); Type("Q7"); Press(VK_DOWN); }, "Q7"},
      {"typed after", [] { Type("y"); Press(VK_RETURN); Press(VK_DOWN); }, "Xy"},
      {"typed back", [] { Press(VK_BACK); Type("X"); Press(VK_DOWN); }, "X"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    reset();
    g->SetSelectedIndex(1);
    ASSERT_EQ(query->FieldByName("OrderID")->AsString(), "KC01");
    Press(VK_F2);
    TDBGridInplaceEdit* e = Editor(g);
    ASSERT_TRUE(e && e->EditorVisible());
    EXPECT_EQ(e->Text(), "X");
    k.keys();
    if (query->State() != dsBrowse) query->Post();
    EXPECT_EQ(stored(), k.stored);
  }
  // The next record has its own text, and typing straight into a cell
  // replaces the handler's text with the character.
  reset();
  g->SetSelectedIndex(1);
  Press(VK_DOWN);
  Press(VK_F2);
  ASSERT_TRUE(Editor(g) && Editor(g)->EditorVisible());
  EXPECT_EQ(Editor(g)->Text(), "A2");
  Press(VK_ESCAPE);
  Press(VK_UP);
  Type("z");
  ASSERT_TRUE(Editor(g) && Editor(g)->EditorVisible());
  EXPECT_EQ(Editor(g)->Text(), "z");
  Press(VK_DOWN);
  EXPECT_EQ(stored(), "z");
}

// The editor takes the column's font and colour; the grid's and the
// column's cell-parameter handlers have their say over the colour.
namespace {
struct CellTint : TObject {
  TColor column = clNone, grid = clNone;
  void ColumnParams(TObject*, bool EditMode, TColCellParamsEh* Params) {
    if (EditMode && column != clNone) Params->Background = column;
  }
  void GridParams(TObject*, TColumnEh*, TFont*, TColor& Background, TGridDrawState) {
    if (grid != clNone) Background = grid;
  }
};
}  // namespace

// A grid column whose memory, once the column is freed, is kept and filled
// with a poison instead of being given back: anything the grid still reads
// of a freed column reads the poison (a call through it stops the program)
// rather than whatever the allocator left there. The columns freed are
// remembered outside their own memory.
namespace {
std::vector<const void*> poisonedColumns;
std::vector<void*> quarantine;

class TPoisonedColumnEh : public TDBGridColumnEh {
 public:
  explicit TPoisonedColumnEh(TCollection* Collection) : TDBGridColumnEh(Collection) {}
  ~TPoisonedColumnEh() override { poisonedColumns.push_back(this); }
  static void operator delete(void* Memory, std::size_t Size) {
    std::memset(Memory, 0xA5, Size);
    quarantine.push_back(Memory);
  }
  // Gives the kept memory back once nothing can read it any more.
  static void FreeQuarantine() {
    for (void* m : quarantine) ::operator delete(m);
    quarantine.clear();
    poisonedColumns.clear();
  }
};
}  // namespace

// The grid's cell-parameter handler that takes the columns out while a
// cell is painted: no freed column is read after (their memory is
// poisoned), no column handler runs for a freed column, and the grid
// paints on and still edits.
TEST_F(DBGridEhEditStylesTest, ColumnsTakenOutByTheGridsCellHandlerAreLeftAlone) {
  auto* g = Make<TDBGridEh>(10, 10, 660, 300);
  for (const char* field : {"OrderID", "TableName6", "SumTotal"})
    (new TPoisonedColumnEh(g->Columns()))->SetFieldName(field);
  g->SetDataSource(source);
  g->SetFocus();
  PumpVcl();
  struct Clearing : TObject {
    TDBGridEh* grid = nullptr;
    bool clear = false;
    int cleared = 0;
    std::vector<const TObject*> freedCalled;
    void ColumnParams(TObject* Sender, bool, TColCellParamsEh*) {
      if (std::find(poisonedColumns.begin(), poisonedColumns.end(), Sender) != poisonedColumns.end())
        freedCalled.push_back(Sender);
    }
    void GridParams(TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState) {
      if (!clear) return;
      clear = false;
      ++cleared;
      grid->Columns()->Clear();
    }
  } log;
  log.grid = g;
  for (int i = 0; i < g->Columns()->Count(); ++i)
    g->Columns()->Items(i)->SetOnGetCellParams(TGetColCellParamsEventEh(&log, &Clearing::ColumnParams));
  g->OnGetCellParams = TGetCellEhParamsEvent(&log, &Clearing::GridParams);
  log.clear = true;
  Paint(g);
  EXPECT_EQ(log.cleared, 1);
  EXPECT_EQ(poisonedColumns.size(), 3u);
  Paint(g);
  EXPECT_TRUE(log.freedCalled.empty());
  // The grid, without columns of its own, shows and edits the fields.
  Press(VK_F2);
  ASSERT_TRUE(Editor(g) && Editor(g)->EditorVisible());
  EXPECT_EQ(Editor(g)->Text(), "KC01");
  Press(VK_ESCAPE);
  delete g;
  PumpVcl();
  TPoisonedColumnEh::FreeQuarantine();
}

// The cell editor keeps nothing of a column the grid frees: columns the
// grid made from the fields are freed when the dataset is opened again,
// columns set up for the grid with the grid itself, while the editor was
// loaded for one of them, its remembered texts shown. The editor goes on
// working with the new columns and goes with the grid reading nothing freed
// (the columns' memory is poisoned).
TEST_F(DBGridEhEditStylesTest, TheEditorKeepsNothingOfAColumnTheGridFrees) {
  for (bool reopened : {true, false}) {
    SCOPED_TRACE(reopened ? "columns made again on reopening" : "columns going with the grid");
    auto* g = Make<TDBGridEh>(10, 10, 660, 300);
    for (const char* field : {"OrderID", "TableName6", "BeginDatetime", "SumTotal", "OrderState"}) {
      auto* c = new TPoisonedColumnEh(g->Columns());
      // As the grid makes them from the fields (those set up for the grid
      // stay until the grid goes).
      c->IsCustom = !reopened;
      c->SetFieldName(field);
    }
    g->SetDataSource(source);
    g->SetFocus();
    PumpVcl();
    ASSERT_EQ(g->Columns()->IsCustomized(), !reopened);
    g->SetSelectedIndex(1);
    TColumnEh* table = g->Columns()->Items(1);
    table->MRUList()->SetActive(true);
    table->MRUList()->Items()->Add("A10");
    Press(VK_F2);
    ASSERT_TRUE(Editor(g) && Editor(g)->EditorVisible());
    Editor(g)->SelectAll();
    Type("A");
    ASSERT_TRUE(table->MRUList()->IsDroppedDown);
    ASSERT_EQ(Editor(g)->MRUList(), table->MRUList());
    if (reopened) {
      Press(VK_ESCAPE);
      Press(VK_ESCAPE);
      query->Close();
      query->Open();
      PumpVcl();
      ASSERT_EQ(poisonedColumns.size(), 5u);
      EXPECT_EQ(Editor(g)->MRUList(), nullptr);
      // The new columns edit as before.
      g->SetSelectedIndex(1);
      Press(VK_F2);
      ASSERT_TRUE(Editor(g)->EditorVisible());
      EXPECT_EQ(Editor(g)->MRUList(), g->Columns()->Items(1)->MRUList());
      Editor(g)->SelectAll();
      Type("B");
      Press(VK_ESCAPE);
    }
    delete g;
    PumpVcl();
    EXPECT_EQ(poisonedColumns.size(), 5u);
    TPoisonedColumnEh::FreeQuarantine();
    query->Close();
    query->Open();
  }
}

TEST_F(DBGridEhEditStylesTest, TheEditorTakesTheColumnsFontAndColour) {
  auto* g = EditGrid();
  TColumnEh* table = g->Columns()->Items(1);
  table->SetColor(clYellow);
  table->Font()->SetStyle(TFontStyles{fsBold});
  table->Font()->SetColor(clMaroon);
  CellTint tint;
  table->SetOnGetCellParams(TGetColCellParamsEventEh(&tint, &CellTint::ColumnParams));
  g->OnGetCellParams = TGetCellEhParamsEvent(&tint, &CellTint::GridParams);
  struct Case {
    TColor grid, column, shown;
  } cases[] = {{clNone, clNone, clYellow}, {clAqua, clNone, clAqua}, {clAqua, clLime, clLime}};
  for (const Case& k : cases) {
    tint.grid = k.grid;
    tint.column = k.column;
    g->SetSelectedIndex(1);
    Press(VK_F2);
    TDBGridInplaceEdit* e = Editor(g);
    ASSERT_TRUE(e && e->EditorVisible());
    EXPECT_EQ(e->Color(), k.shown);
    EXPECT_TRUE(e->Font()->Style().Contains(fsBold));
    EXPECT_EQ(e->Font()->Color(), clMaroon);
    PumpVcl();
    ComposeScreen();
    const POINT p = ScreenPoint(e, e->Width() - 4, e->Height() / 2);
    EXPECT_EQ(GetScreenPixel(p.x, p.y), static_cast<COLORREF>(ColorToRGB(k.shown)));
    Press(VK_ESCAPE);
  }
  // Another column edits in the grid's own font and colour.
  tint.grid = clNone;
  g->SetSelectedIndex(2);
  Press(VK_F2);
  ASSERT_TRUE(Editor(g) && Editor(g)->EditorVisible());
  EXPECT_EQ(Editor(g)->Color(), g->Color());
  EXPECT_FALSE(Editor(g)->Font()->Style().Contains(fsBold));
}

// A press on another control of the form (one that takes no focus) closes
// whatever the editor has dropped down, without taking its choice.
TEST_F(DBGridEhEditStylesTest, APressElsewhereOnTheFormClosesTheDropDownsUnchosen) {
  auto* g = EditGrid();
  auto* elsewhere = Make<TPanel>(10, 330, 200, 50);
  g->Columns()->Items(3)->SetButtonStyle(cbsDropDown);
  g->Columns()->Items(4)->PickList()->SetText("未结\n结账");
  TColumnEh* table = g->Columns()->Items(1);
  table->MRUList()->SetActive(true);
  table->MRUList()->Items()->SetText("A1号\nA2号");
  struct Case {
    const char* name;
    int column;
    std::function<void(TDBGridInplaceEdit*)> open;
    std::function<bool(TDBGridInplaceEdit*)> dropped;
  };
  const auto valuePopup = [](TDBGridInplaceEdit* e) { return e->ValuePopup() != nullptr; };
  const Case cases[] = {
      {"calendar", 2, [](TDBGridInplaceEdit*) { Press(VK_DOWN, SIM_ALT); }, valuePopup},
      {"calculator", 3, [](TDBGridInplaceEdit*) { Press(VK_DOWN, SIM_ALT); }, valuePopup},
      {"pick list", 4, [](TDBGridInplaceEdit*) { Press(VK_DOWN, SIM_ALT); },
       [](TDBGridInplaceEdit* e) { return e->ListVisible(); }},
      {"remembered texts", 1,
       [](TDBGridInplaceEdit* e) {
         e->SelectAll();
         Type("A");
       },
       [table](TDBGridInplaceEdit*) { return table->MRUList()->IsDroppedDown; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    g->SetSelectedIndex(k.column);
    Press(VK_F2);
    TDBGridInplaceEdit* e = Editor(g);
    ASSERT_TRUE(e && e->EditorVisible());
    k.open(e);
    ASSERT_TRUE(k.dropped(e));
    const String text = e->Text();
    // A press inside the editor's own text keeps it open.
    ClickAt(e, 4, e->Height() / 2);
    EXPECT_TRUE(k.dropped(e));
    ClickAt(elsewhere, 20, 20);
    EXPECT_FALSE(k.dropped(e));
    EXPECT_EQ(e->Text(), text);
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
  }
}

// Tab stops at the columns that can be edited: a read-only column, a hidden
// one and a read-only field are passed over, and past the row's end Tab goes
// on in the next record (Shift+Tab back).
TEST_F(DBGridEhEditStylesTest, TabStopsOnlyAtEditableColumns) {
  query->FieldByName("OrderState")->ReadOnly = true;
  auto* g = EditGrid();
  g->Columns()->Items(1)->SetReadOnly(true);
  g->Columns()->Items(3)->SetVisible(false);
  PumpVcl();
  query->First();
  g->SetSelectedIndex(0);
  struct Step {
    UINT mods;
    int column;
    const char* order;
  };
  const Step steps[] = {{0, 2, "KC01"}, {0, 0, "KC02"}, {SIM_SHIFT, 2, "KC01"}, {SIM_SHIFT, 0, "KC01"}};
  for (const Step& s : steps) {
    Press(VK_TAB, s.mods);
    EXPECT_EQ(g->SelectedIndex(), s.column);
    EXPECT_EQ(query->FieldByName("OrderID")->AsString(), s.order);
  }
  // The first column refuses edits too: only the date column is left.
  g->Columns()->Items(0)->SetReadOnly(true);
  PumpVcl();
  Press(VK_TAB);
  EXPECT_EQ(g->SelectedIndex(), 2);
  Press(VK_TAB);
  EXPECT_EQ(g->SelectedIndex(), 2);
  EXPECT_EQ(query->FieldByName("OrderID")->AsString(), "KC02");
}
