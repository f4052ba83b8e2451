// Editing cells of the data grid in place, its pick-list drop-down, the
// clipboard and delete actions on the selection and their text formats, the
// drop-down box and data service, on a copy of the staged database's orders
// driven through injected keys and mouse clicks.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>
#include <limits>
#include <map>
#include <random>
#include <unistd.h>

#include "../../platform/vcl/PrintCancelling.h"
#include "../../platform/vcl/LaterTestUtil.h"
#include "FooterExportUtil.h"
#include "StagedDbUtil.h"
#include "GridTestUtil.h"
#include "WaitTestUtil.h"
#include "classes/Streaming.h"
#include "db/SqliteEngine.h"
#include "gridB/DBGridEhEdit.h"
#include "gridB/DBGridEhFindDlgs.h"
#include "gridB/DBGridEhImpExp.h"
#include "gridB/DBGridEhService.h"
#include "gridB/DBGridEhStyle.h"
#include "gridB/DBGridEhUtils.h"
#include "gridB/DbUtilsEh.h"
#include "rtl/FormatSettings.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrlsRich.h"
#include "vcl/ImgList.h"
#include "vcl/StdActns.h"

namespace {

// Message boxes shown meanwhile: their texts, each answered with BoxKey;
// an import's question whether to go on after an error with QuestionKey
// when one is set.
std::vector<String> BoxTexts;
BYTE BoxKey = VK_RETURN;
BYTE QuestionKey = 0;
// Run once when the next import question shows, before it is answered.
std::function<void()> DuringQuestion;
BOOL CollectText(HWND Wnd, LPARAM Out) {
  char text[512] = {};
  GetWindowText(Wnd, text, sizeof text);
  auto* s = reinterpret_cast<String*>(Out);
  if (text[0] && String(text) != "OK" && String(text) != "Cancel" && String(text) != "确定" &&
      String(text) != "取消")
    *s += text;
  return TRUE;
}
LRESULT AnswerBoxes(int Code, WPARAM W, LPARAM L) {
  if (Code == HCBT_ACTIVATE) {
    HWND wnd = reinterpret_cast<HWND>(W);
    char cls[32] = {};
    GetClassName(wnd, cls, sizeof cls);
    if (String(cls) == "#32770") {
      String text;
      EnumChildWindows(wnd, CollectText, reinterpret_cast<LPARAM>(&text));
      BoxTexts.push_back(text);
      const bool question = QuestionKey && text.find("继续导入吗？") != String::npos;
      if (question && DuringQuestion) std::exchange(DuringQuestion, nullptr)();
      PostMessage(wnd, WM_KEYDOWN, question ? QuestionKey : BoxKey, 0);
    }
  }
  return CallNextHookEx(nullptr, Code, W, L);
}

struct Validator : TObject {
  void CheckHumans(TField* Sender) {
    if (Sender->AsInteger() > 20) throw EDatabaseError("人数不能超过20");
  }
  int buttonClicks = 0;
  void ButtonClick(TObject*) { ++buttonClicks; }
  // A state typed that the list lacks joins it.
  std::vector<String> notInList;
  void AddState(TObject* Sender, String NewText, bool& RecheckInList) {
    notInList.push_back(NewText);
    auto* c = static_cast<TColumnEh*>(Sender);
    c->PickList()->Add(NewText);
    c->KeyList()->Add("挂起");
    RecheckInList = true;
  }
};

}  // namespace

class DBGridEhEditTest : public GridFormTest {
 protected:
  void SetUp() override {
    GridFormTest::SetUp();
    form->SetBounds(20, 20, 660, 360);
    owner = std::make_unique<TComponent>(nullptr);
    conn = OpenStagedCopy(owner.get(), path);
    query = OpenOrders(owner.get(), conn, 5);
    source = new TDataSource(owner.get());
    source->SetDataSet(query);
    hook = SetWindowsHookEx(WH_CBT, AnswerBoxes, nullptr, GetCurrentThreadId());
    BoxTexts.clear();
    BoxKey = VK_RETURN;
    QuestionKey = 0;
  }
  void TearDown() override {
    UnhookWindowsHookEx(hook);
    GridFormTest::TearDown();
    form = nullptr;
    owner.reset();
    std::filesystem::remove(path);
  }
  // An editable grid with the four columns, focused on the first record.
  // The grid over the orders; its first column FirstWidth pixels wide.
  TDBGridEh* EditGrid(int FirstWidth = 130) {
    auto* g = Make<TDBGridEh>(10, 10, 620, 300);
    const char* fields[] = {"OrderID", "TableName6", "CustomHumans", "OrderState"};
    const char* captions[] = {"单号", "台号", "人数", "状态"};
    for (int i = 0; i < 4; ++i) {
      TColumnEh* c = g->Columns()->Add();
      c->SetFieldName(fields[i]);
      c->Title()->SetCaption(captions[i]);
      c->SetWidth(i == 0 ? FirstWidth : 130);
    }
    g->SetDataSource(source);
    g->SetFocus();
    PumpVcl();
    return g;
  }
  static void Save(TWinControl* c, const char* name) {
    ComposeScreen();
    EXPECT_TRUE(SaveWindowPng(c->Handle(), String(QUILLA_TEST_TMP) + "/" + name + ".png"));
  }
  String Stored(const String& field, const String& order) {
    std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(conn);
    q->SQL()->SetText("select " + field + " from OrderInfo where OrderID = '" + order + "'");
    q->Open();
    return q->Fields()->Fields(0)->AsString();
  }
  // The stream holds Bytes, read from the start.
  static void Load(TMemoryStream& in, const String& Bytes) {
    in.WriteBuffer(Bytes.data(), static_cast<int>(Bytes.size()));
    in.SetPosition(0);
  }
  static TDBGridInplaceEdit* Editor(TDBGridEh* g) { return static_cast<TDBGridInplaceEdit*>(g->InplaceEditor()); }
  static bool EditorOpen(TDBGridEh* g) { return g->InplaceEditor() && g->InplaceEditor()->EditorVisible(); }
  static String ClipText(UINT format) {
    Clipboard()->Open();
    String s;
    if (HANDLE h = Clipboard()->GetAsHandle(format)) {
      const char* p = static_cast<const char*>(GlobalLock(h));
      s.assign(p, strnlen(p, GlobalSize(h)));
      GlobalUnlock(h);
    }
    Clipboard()->Close();
    return s;
  }

  String path;
  std::unique_ptr<TComponent> owner;
  TADOConnection* conn = nullptr;
  TADOQuery* query = nullptr;
  TDataSource* source = nullptr;
  HHOOK hook = nullptr;
  Validator validator;
};

TEST_F(DBGridEhEditTest, EditorOpensPostsAndCancels) {
  auto* g = EditGrid();
  g->SetSelectedIndex(1);
  // F2 opens the editor on the cell's text with the caret at the end; what
  // is typed goes on, Enter writes it into the field and closes the editor.
  Press(VK_F2);
  ASSERT_TRUE(EditorOpen(g));
  EXPECT_EQ(g->InplaceEditor()->Text(), "A1");
  Type("号");
  // A layout moves the editor with its cell and keeps what was typed.
  g->Columns()->Items(0)->SetWidth(90);
  PumpVcl();
  ASSERT_TRUE(EditorOpen(g));
  EXPECT_EQ(g->InplaceEditor()->Left(), g->CellBounds(g->DataColToGridCol(1), g->TopDataOffset()).left);
  EXPECT_EQ(g->InplaceEditor()->Text(), "A1号");
  Save(g, "dbgrid_editor_open");
  Press(VK_RETURN);
  EXPECT_FALSE(EditorOpen(g));
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "A1号");
  EXPECT_EQ(query->State(), dsEdit);
  // Leaving the record posts it.
  Press(VK_DOWN);
  EXPECT_EQ(query->State(), dsBrowse);
  EXPECT_EQ(Stored("TableName6", "KC01"), "A1号");

  // Typing opens the editor with the character in place of the text; the
  // first Escape takes the cell's edit back, the second the record's.
  Type("Z");
  ASSERT_TRUE(EditorOpen(g));
  EXPECT_EQ(g->InplaceEditor()->Text(), "Z");
  Press(VK_ESCAPE);
  EXPECT_FALSE(EditorOpen(g));
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "A2");
  Press(VK_ESCAPE);
  EXPECT_EQ(query->State(), dsBrowse);
  EXPECT_EQ(Stored("TableName6", "KC02"), "A2");

  // A click on the current cell opens the editor too; moving to another
  // column writes the edit and closes it.
  TRect r = g->CellBounds(g->DataColToGridCol(1), g->TopDataOffset() + g->DataLink()->ActiveRecord());
  ClickAt(g, r.left + 5, r.top + 5);
  ASSERT_TRUE(EditorOpen(g));
  Press(VK_END);
  Type("x");
  Press(VK_TAB);
  EXPECT_FALSE(EditorOpen(g));
  EXPECT_EQ(g->SelectedIndex(), 2);
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "A2x");
  EXPECT_TRUE(BoxTexts.empty());

  // Ctrl+' takes the value of the record above into the current cell.
  g->SetSelectedIndex(1);
  Press(222, SIM_CONTROL);
  EXPECT_TRUE(EditorOpen(g));
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "A1号");
  EXPECT_EQ(g->InplaceEditor()->Text(), "A1号");

  // Insert adds a record before the current one; Escape drops it again.
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  Press(VK_INSERT);
  EXPECT_EQ(query->State(), dsInsert);
  Press(VK_ESCAPE);
  EXPECT_EQ(query->State(), dsBrowse);
  EXPECT_EQ(query->RecordCount(), 5);

  // Down past the last record adds one; Up with nothing typed drops it.
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  query->Last();
  Press(VK_DOWN);
  EXPECT_EQ(query->State(), dsInsert);
  Press(VK_UP);
  EXPECT_EQ(query->State(), dsBrowse);
  EXPECT_EQ(query->RecordCount(), 5);
  EXPECT_EQ(query->FieldByName("OrderID")->AsString(), "KC05");
}

TEST_F(DBGridEhEditTest, AnAlwaysShownEditorFollowsTheCurrentCell) {
  auto* g = EditGrid();
  g->SetSelectedIndex(1);
  g->SetOptions(g->Options() + TDBGridOptions{dgAlwaysShowEditor});
  PumpVcl();
  ASSERT_TRUE(EditorOpen(g));
  EXPECT_EQ(g->InplaceEditor()->Text(), "A1");
  // Another column, another record: the editor moves along and loads the
  // cell; Escape takes the edit back but leaves the editor.
  Press(VK_TAB);
  ASSERT_TRUE(EditorOpen(g));
  EXPECT_EQ(g->InplaceEditor()->Text(), "1");
  Press(VK_DOWN);
  ASSERT_TRUE(EditorOpen(g));
  EXPECT_EQ(g->InplaceEditor()->Text(), "2");
  Type("8");
  Press(VK_ESCAPE);
  EXPECT_TRUE(EditorOpen(g));
  EXPECT_EQ(g->InplaceEditor()->Text(), "2");
  // A check-box column shows no editor; the next column has it again.
  g->Columns()->Items(3)->SetCheckboxes(true);
  Press(VK_TAB);
  EXPECT_FALSE(EditorOpen(g));
  Press(VK_TAB, SIM_SHIFT);
  ASSERT_TRUE(EditorOpen(g));
  EXPECT_EQ(g->InplaceEditor()->Text(), "2");
}

// A money cell refuses with a box an amount the database cannot hold
// exactly, typed or pasted into its editor, and the order keeps its amount;
// an amount the database holds is written as typed.
TEST_F(DBGridEhEditTest, AMoneyCellRefusesAnAmountTheDatabaseCannotHold) {
  auto* orders = new TADOQuery(owner.get());
  orders->SetConnection(conn);
  orders->SQL()->SetText("select OrderID, AR from OrderInfo order by OrderID");
  orders->Open();
  source->SetDataSet(orders);
  auto* g = Make<TDBGridEh>(10, 10, 620, 300);
  for (const char* f : {"OrderID", "AR"}) g->Columns()->Add()->SetFieldName(f);
  g->SetDataSource(source);
  g->SetFocus();
  PumpVcl();
  g->SetSelectedIndex(1);
  const String order = orders->FieldByName("OrderID")->AsString();
  const String before = Stored("AR", order);
  const struct {
    const char* Text;
    bool Taken;
  } cases[] = {{"922337203685477.58", false},
               {"549755813888.0003", false},
               {"0.00005", false},
               {"-549755813887.9999", true},
               {"922337203685477", true}};
  for (const bool paste : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(String(paste ? "pasted " : "typed ") + c.Text);
      BoxTexts.clear();
      Press(VK_F2);
      ASSERT_TRUE(EditorOpen(g));
      g->InplaceEditor()->SelectAll();
      if (paste) {
        Clipboard()->SetAsText(c.Text);
        Press('V', SIM_CONTROL);
      } else {
        Type(c.Text);
      }
      ASSERT_EQ(g->InplaceEditor()->Text(), c.Text);
      Press(VK_RETURN);
      EXPECT_EQ(BoxTexts.size(), c.Taken ? 0u : 1u);
      if (orders->State() == dsEdit) {
        if (c.Taken) orders->Post();
        else orders->Cancel();
      }
      Press(VK_ESCAPE);
      Press(VK_ESCAPE);
      EXPECT_EQ(Stored("AR", order), c.Taken ? String(c.Text) : before);
      conn->Execute("update OrderInfo set AR = " + (before.empty() ? String("null") : before) + " where OrderID = '" +
                    order + "'");
      orders->Refresh();
    }
}

TEST_F(DBGridEhEditTest, RefusedValuesAndKeysLeaveTheFieldAlone) {
  auto* g = EditGrid();
  query->FieldByName("CustomHumans")->OnValidate = TFieldNotifyEvent(&validator, &Validator::CheckHumans);
  g->SetSelectedIndex(2);
  // A number column takes no letters.
  Type("7x");
  ASSERT_TRUE(EditorOpen(g));
  EXPECT_EQ(g->InplaceEditor()->Text(), "7");
  // The field's error comes in a message box; the editor keeps the text.
  Press(VK_BACK);
  Type("25");
  Press(VK_RETURN);
  ASSERT_EQ(BoxTexts.size(), 1u);
  EXPECT_NE(BoxTexts[0].find("人数不能超过20"), String::npos);
  EXPECT_TRUE(EditorOpen(g));
  EXPECT_EQ(g->InplaceEditor()->Text(), "25");
  EXPECT_EQ(query->FieldByName("CustomHumans")->AsInteger(), 1);
  Press(VK_BACK);
  Press(VK_RETURN);
  EXPECT_EQ(query->FieldByName("CustomHumans")->AsInteger(), 2);

  // A read-only grid shows the editor but refuses changes; a grid without
  // dgEditing shows none.
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  g->SetReadOnly(true);
  Press(VK_F2);
  ASSERT_TRUE(EditorOpen(g));
  Type("9");
  EXPECT_EQ(g->InplaceEditor()->Text(), "1");
  EXPECT_EQ(query->State(), dsBrowse);
  Press(VK_ESCAPE);
  g->SetReadOnly(false);
  g->SetOptions(g->Options() - TDBGridOptions{dgEditing});
  Press(VK_F2);
  Type("9");
  EXPECT_FALSE(EditorOpen(g));
  EXPECT_EQ(query->FieldByName("CustomHumans")->AsInteger(), 1);
}

TEST_F(DBGridEhEditTest, PickListsDropDownUnderTheCell) {
  auto* g = EditGrid();
  TColumnEh* state = g->Columns()->Items(3);
  state->PickList()->SetText("已结账\n未结账");
  state->KeyList()->SetText("结账\n未结");
  TColumnEh* table = g->Columns()->Items(1);
  table->PickList()->SetText("大厅1\n大厅2\n包间");
  static_cast<TEditButtonEh*>(table->EditButtons()->Add())->SetStyle(ebsEllipsisEh);
  g->OnEditButtonClick = TNotifyEvent(&validator, &Validator::ButtonClick);

  // The key column shows and edits the pick texts and stores the keys.
  g->SetSelectedIndex(3);
  Press(VK_F2);
  ASSERT_TRUE(EditorOpen(g));
  auto* e = Editor(g);
  EXPECT_EQ(e->Text(), "已结账");
  EXPECT_GT(e->ButtonsWidth(), 0);
  Press(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(e->ListVisible());
  EXPECT_EQ(e->PickListBox()->ItemIndex(), 0);
  // The wheel goes to the dropped list, not to the records.
  const int recNo = query->RecNo();
  const POINT over = ScreenPoint(g, 100, 60);
  SimulateWheel(over.x, over.y, -WHEEL_DELTA);
  PumpVcl();
  EXPECT_EQ(query->RecNo(), recNo);
  ASSERT_TRUE(e->ListVisible());
  Press(VK_DOWN);
  // The list is a window of its own: the picture is the screen's.
  ComposeScreen();
  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/dbgrid_dropdown_open.png"));
  Press(VK_RETURN);
  EXPECT_FALSE(e->ListVisible());
  EXPECT_EQ(e->Text(), "未结账");
  Press(VK_RETURN);
  EXPECT_EQ(query->FieldByName("OrderState")->AsString(), "未结");
  // Without a handler for new texts the text stays an entry: Backspace and
  // a letter no entry starts with change nothing, typing completes from the
  // list; Delete over the whole text clears the value.
  Press(VK_F2);
  Press(VK_BACK);
  Type("x");
  EXPECT_EQ(e->Text(), "未结账");
  Press(VK_HOME);
  Type("已");
  EXPECT_EQ(e->Text(), "已结账");
  EXPECT_EQ(e->SelText(), "结账");
  Press(VK_END);
  Press(VK_HOME, SIM_SHIFT);
  Press(VK_DELETE);
  EXPECT_EQ(e->Text(), "");
  Press(VK_RETURN);
  EXPECT_TRUE(query->FieldByName("OrderState")->IsNull());
  // A text outside the list stores nothing, unless the column's handler
  // adds it to the list.
  state->OnNotInList = TNotInListEventEh(&validator, &Validator::AddState);
  Type("挂单");
  Press(VK_RETURN);
  EXPECT_EQ(validator.notInList, std::vector<String>{"挂单"});
  EXPECT_EQ(query->FieldByName("OrderState")->AsString(), "挂起");
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);

  // A click on the drop-down button opens the list, a click on an entry
  // takes it; the ellipsis button left of it reaches the grid's handler.
  g->SetSelectedIndex(1);
  Press(VK_F2);
  e = Editor(g);
  TRect drop = e->ButtonRect(-1);
  TRect dots = e->ButtonRect(0);
  EXPECT_EQ(dots.right, drop.left);
  ClickAt(e, (drop.left + drop.right) / 2, e->Height() / 2);
  ASSERT_TRUE(e->ListVisible());
  TPopupListboxEh* list = e->PickListBox();
  ClickAt(list, 10, list->ItemHeight() * 2 + list->ItemHeight() / 2);
  EXPECT_FALSE(e->ListVisible());
  EXPECT_EQ(e->Text(), "包间");
  ClickAt(e, (dots.left + dots.right) / 2, e->Height() / 2);
  EXPECT_EQ(validator.buttonClicks, 1);
  Press(VK_RETURN);
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "包间");

  // Typing in a plain pick-list cell completes from the list regardless of
  // case and selects the completed part; a letter no entry starts with is
  // typed as it is, and the open list follows the text.
  table->PickList()->SetText("Apple\nbanana\n包间");
  Press(VK_F2);
  Press(VK_END);
  Press(VK_HOME, SIM_SHIFT);
  Type("B");
  EXPECT_EQ(e->Text(), "banana");
  EXPECT_EQ(e->SelText(), "anana");
  Press(VK_END);
  Type("s");
  EXPECT_EQ(e->Text(), "bananas");
  Press(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(e->ListVisible());
  Press(VK_END);
  Press(VK_HOME, SIM_SHIFT);
  Type("包");
  EXPECT_EQ(e->Text(), "包间");
  EXPECT_EQ(e->PickListBox()->ItemIndex(), 2);
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
}

// A drop-down the cell editor shows (a pick list, the calculator) is its
// column's. When that column is deleted while it is shown, it closes
// unread: the keys that would take an entry or a value write nothing into
// the record, in any column.
TEST_F(DBGridEhEditTest, AnOpenDropDownGoesWithItsColumn) {
  struct Case {
    const char* name;
    int column;
    std::function<void(TColumnEh*)> setUp;
  } cases[] = {
      {"pick list", 1, [](TColumnEh* c) { c->PickList()->SetText("大厅1\n大厅2\n包间"); }},
      {"calculator", 2, [](TColumnEh* c) { c->SetButtonStyle(cbsDropDown); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* g = EditGrid();
    c.setUp(g->Columns()->Items(c.column));
    PumpVcl();
    const String table = Stored("TableName6", "KC01"), humans = Stored("CustomHumans", "KC01"),
                 state = Stored("OrderState", "KC01");
    g->SetSelectedIndex(c.column);
    Press(VK_F2);
    ASSERT_TRUE(EditorOpen(g));
    auto* e = Editor(g);
    Press(VK_DOWN, SIM_ALT);
    ASSERT_TRUE(e->ListVisible() || e->ValuePopup());
    Press(VK_DOWN);
    Type("7");
    delete g->Columns()->Items(c.column);
    PumpVcl();
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(e->ValuePopup(), nullptr);
    Press(VK_RETURN);
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
    EXPECT_EQ(Stored("TableName6", "KC01"), table);
    EXPECT_EQ(Stored("CustomHumans", "KC01"), humans);
    EXPECT_EQ(Stored("OrderState", "KC01"), state);
    delete g;
    PumpVcl();
  }
}

TEST_F(DBGridEhEditTest, ButtonStylesAndDropDownRows) {
  auto* g = EditGrid();
  g->OnEditButtonClick = TNotifyEvent(&validator, &Validator::ButtonClick);
  TColumnEh* table = g->Columns()->Items(1);
  TColumnEh* humans = g->Columns()->Items(2);

  // The list shows the column's DropDownRows rows at most.
  struct RowsCase {
    int items;
    unsigned most;
    int shown;
  } rowsCases[] = {{3, 7, 3}, {10, 7, 7}, {10, 2, 2}};
  g->SetSelectedIndex(1);
  for (const RowsCase& k : rowsCases) {
    SCOPED_TRACE(k.items);
    String items;
    for (int i = 0; i < k.items; ++i) items += "台" + IntToStr(i) + "\n";
    table->PickList()->SetText(items);
    table->SetDropDownRows(k.most);
    Press(VK_F2);
    auto* e = Editor(g);
    Press(VK_DOWN, SIM_ALT);
    ASSERT_TRUE(e->ListVisible());
    EXPECT_EQ(e->PickListBox()->Height(), k.shown * e->PickListBox()->ItemHeight() + 4);
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
  }
  // The list's inside is as wide as the cell's editor or its widest entry,
  // whichever is wider, plus 4; a null value marks no entry even where an
  // entry has the same (empty) text.
  table->SetDropDownRows(7);
  struct WidthCase {
    const char* items;
  } widthCases[] = {{"\n台1\n台2"}, {"\n台1\n大厅靠窗的十二人长桌带投影和音响设备预留"}};
  query->Edit();
  query->FieldByName("TableName6")->Clear();
  query->Post();
  for (const WidthCase& k : widthCases) {
    SCOPED_TRACE(k.items);
    table->PickList()->SetText(k.items);
    Press(VK_F2);
    auto* e = Editor(g);
    Press(VK_DOWN, SIM_ALT);
    ASSERT_TRUE(e->ListVisible());
    TPopupListboxEh* list = e->PickListBox();
    EXPECT_EQ(list->ItemIndex(), -1);
    list->Canvas()->Font()->Assign(e->Font());
    int widest = 0;
    for (int i = 0; i < list->Items()->Count(); ++i)
      widest = std::max(widest, list->Canvas()->TextWidth(list->Items()->Strings(i)));
    const int cellInside = e->Width() - (list->Width() - list->ClientWidth());
    EXPECT_EQ(list->ClientWidth(), std::max(cellInside, widest) + 4);
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
  }
  // A style of its own replaces the pick list's button: cbsNone shows no
  // button, an ellipsis clicks the grid's handler, also by Ctrl+Enter,
  // without typing anything.
  table->SetButtonStyle(cbsNone);
  Press(VK_F2);
  EXPECT_EQ(Editor(g)->ButtonsWidth(), 0);
  Press(VK_DOWN, SIM_ALT);
  EXPECT_FALSE(Editor(g)->ListVisible());
  Press(VK_ESCAPE);
  table->SetButtonStyle(cbsEllipsis);
  Press(VK_F2);
  auto* e = Editor(g);
  const String before = e->Text();
  EXPECT_GT(e->ButtonsWidth(), 0);
  const TRect dots = e->ButtonRect(-1);
  ClickAt(e, (dots.left + dots.right) / 2, e->Height() / 2);
  EXPECT_EQ(validator.buttonClicks, 1);
  EXPECT_FALSE(e->ListVisible());
  Press(VK_RETURN, SIM_CONTROL);
  EXPECT_EQ(validator.buttonClicks, 2);
  EXPECT_EQ(e->Text(), before);
  Press(VK_ESCAPE);

  // An up-down button steps a number by Increment: up on its upper half,
  // down on its lower half, starting from the text typed so far.
  humans->SetButtonStyle(cbsUpDown);
  humans->SetIncrement(5);
  g->SetSelectedIndex(2);
  Press(VK_F2);
  e = Editor(g);
  Press(VK_END);
  Press(VK_HOME, SIM_SHIFT);
  Type("10");
  const TRect updown = e->ButtonRect(-1);
  ClickAt(e, (updown.left + updown.right) / 2, updown.top + 2);
  EXPECT_EQ(query->FieldByName("CustomHumans")->AsInteger(), 15);
  ClickAt(e, (updown.left + updown.right) / 2, updown.bottom - 2);
  ClickAt(e, (updown.left + updown.right) / 2, updown.bottom - 2);
  EXPECT_EQ(query->FieldByName("CustomHumans")->AsInteger(), 5);
  Press(VK_RETURN);
  EXPECT_EQ(query->FieldByName("CustomHumans")->AsInteger(), 5);
}

TEST_F(DBGridEhEditTest, CellsThatAlwaysShowTheirButtonsPassAPressToTheEditor) {
  auto* g = EditGrid();
  g->OnEditButtonClick = TNotifyEvent(&validator, &Validator::ButtonClick);
  TColumnEh* table = g->Columns()->Items(1);
  table->SetButtonStyle(cbsEllipsis);
  // The grid's default reaches the columns without a setting of their own.
  EXPECT_FALSE(table->AlwaysShowEditButton());
  g->ColumnDefValues()->SetAlwaysShowEditButton(true);
  EXPECT_TRUE(table->AlwaysShowEditButton());
  g->ColumnDefValues()->SetAlwaysShowEditButton(false);
  table->SetAlwaysShowEditButton(true);
  g->Invalidate();
  g->Update();
  PumpVcl();
  Save(g, "dbgrid_cell_buttons");
  ComposeScreen();
  auto pixel = [&](int x, int y) {
    POINT p = ScreenPoint(g, x, y);
    return GetScreenPixel(p.x, p.y);
  };
  const int width = table->GetEditButtonsWidth();
  ASSERT_GT(width, 0);
  // Every row's cell shows the button face at its right, the other
  // columns none.
  for (int row = 1; row <= 4; ++row) {
    const TRect r = g->CellBounds(g->DataColToGridCol(1), row);
    EXPECT_EQ(pixel(r.right - width / 2, r.top + 2), static_cast<COLORREF>(ColorToRGB(clBtnFace))) << row;
    const TRect o = g->CellBounds(g->DataColToGridCol(2), row);
    EXPECT_EQ(pixel(o.right - width / 2, o.top + 2), static_cast<COLORREF>(ColorToRGB(clWindow))) << row;
  }
  // A press on the third record's button moves there, opens the editor and
  // clicks its button at once.
  ASSERT_EQ(query->RecNo(), 1);
  const TRect third = g->CellBounds(g->DataColToGridCol(1), 3);
  ClickAt(g, third.right - width / 2, (third.top + third.bottom) / 2);
  EXPECT_EQ(query->RecNo(), 3);
  EXPECT_TRUE(EditorOpen(g));
  EXPECT_EQ(validator.buttonClicks, 1);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  Press(VK_ESCAPE);
  // A press left of the buttons only moves.
  const TRect fourth = g->CellBounds(g->DataColToGridCol(1), 4);
  ClickAt(g, fourth.left + 5, (fourth.top + fourth.bottom) / 2);
  EXPECT_EQ(query->RecNo(), 4);
  EXPECT_FALSE(EditorOpen(g));
  EXPECT_EQ(validator.buttonClicks, 1);
  // Tool tips: the text ends before the buttons, and over them there is no
  // tip.
  table->SetToolTips(true);
  table->SetWidth(width + 10);
  PumpVcl();
  const TRect cut = g->CellBounds(g->DataColToGridCol(1), 2);
  String text;
  TRect tipRect{};
  EXPECT_TRUE(g->CellHintInfo(cut.left + 3, cut.top + 3, text, tipRect));
  EXPECT_EQ(text, "A2");
  EXPECT_EQ(tipRect.right, cut.right - width);
  EXPECT_FALSE(g->CellHintInfo(cut.right - 3, cut.top + 3, text, tipRect));
  // Fitting the column leaves room for the text and the buttons.
  g->FitColumnWidths({table});
  EXPECT_GE(table->Width(), width + 4 + MeasureTextWidth(g->Canvas(), "A5"));
}

TEST_F(DBGridEhEditTest, GlyphButtonsShowTheirPicture) {
  auto* g = EditGrid();
  TColumnEh* table = g->Columns()->Items(1);
  auto* b = static_cast<TEditButtonEh*>(table->EditButtons()->Add());
  b->SetStyle(ebsGlyphEh);
  b->SetWidth(20);
  // A red square of 8x8 whose bottom-left pixel (lime) marks the see-through
  // colour; a strip of two pictures, of which the first is drawn.
  TBitmap pic;
  pic.SetWidth(16);
  pic.SetHeight(8);
  pic.Canvas()->Brush()->SetColor(clRed);
  pic.Canvas()->FillRect(TRect{0, 0, 8, 8});
  pic.Canvas()->Brush()->SetColor(clBlue);
  pic.Canvas()->FillRect(TRect{8, 0, 16, 8});
  pic.Canvas()->SetPixels(0, 7, clLime);
  pic.SetTransparent(true);
  b->SetNumGlyphs(2);
  b->SetGlyph(&pic);
  table->SetAlwaysShowEditButton(true);
  auto rgb = [](TColor c) { return static_cast<COLORREF>(ColorToRGB(c)); };
  for (bool flat : {false, true}) {
    g->SetFlat(flat);
    g->Invalidate();
    g->Update();
    PumpVcl();
    if (!flat) Save(g, "dbgrid_glyph_buttons");
    ComposeScreen();
    auto pixel = [&](int x, int y) {
      POINT p = ScreenPoint(g, x, y);
      return GetScreenPixel(p.x, p.y);
    };
    const TRect cell = g->CellBounds(g->DataColToGridCol(1), 2);
    const TRect r = table->EditButtonRect(0, cell);
    ASSERT_EQ(r.right - r.left, flat ? 21 : 20);
    // A flat button's face starts after the line that parts it from the text.
    const int faceLeft = r.left + (flat ? 1 : 0);
    const int x = (faceLeft + r.right - 8) / 2, y = (r.top + r.bottom - 8) / 2;
    EXPECT_EQ(pixel(x + 3, y + 3), rgb(clRed)) << flat;
    EXPECT_EQ(pixel(x + 7, y + 3), rgb(clRed)) << flat;
    // Only the first picture: the face right of it; the see-through pixel
    // shows the face too.
    EXPECT_EQ(pixel(x + 8, y + 3), rgb(clBtnFace)) << flat;
    EXPECT_EQ(pixel(x, y + 7), rgb(clBtnFace)) << flat;
    // A flat button is framed in the cell's colour, another raised.
    if (flat) EXPECT_EQ(pixel(r.left, r.top + 5), rgb(clWindow));
    else EXPECT_EQ(pixel(r.left + 1, r.top + 5), rgb(clBtnHighlight));
  }
  // Copying a button copies its picture.
  auto* copy = static_cast<TEditButtonEh*>(table->EditButtons()->Add());
  copy->Assign(b);
  EXPECT_EQ(copy->Glyph()->Width(), 16);
  EXPECT_EQ(copy->Glyph()->Canvas()->Pixels(3, 3), clRed);
  // A strip holds one to four pictures: other counts are brought within.
  const std::pair<int, int> counts[] = {{0, 1}, {-5, 1}, {1, 1}, {4, 4}, {9, 4}};
  for (const auto& [given, held] : counts) {
    b->SetNumGlyphs(given);
    EXPECT_EQ(b->NumGlyphs(), held) << given;
  }
}

namespace {
struct RequiredChecks : TObject {
  std::vector<String> texts;
  bool hide = false;
  void Check(TObject*, const String& Text, bool& DrawState) {
    texts.push_back(Text);
    if (hide) DrawState = false;
  }
};
}  // namespace

TEST_F(DBGridEhEditTest, EmptyRequiredCellsOfTheEditedRecordAreMarkedInRed) {
  auto* g = EditGrid();
  g->SetName("dbgOrders");
  TColumnEh* humans = g->Columns()->Items(2);
  TColumnEh* state = g->Columns()->Items(3);
  query->FieldByName("CustomHumans")->Required = true;
  query->FieldByName("OrderState")->Required = true;
  // Columns follow the grid's default unless they have their own setting,
  // which is stored only where it differs from the default.
  state->SetHighlightRequired(false);
  EXPECT_FALSE(humans->HighlightRequired());
  EXPECT_EQ(WriteComponentText(g).find("HighlightRequired"), String::npos);
  g->ColumnDefValues()->SetHighlightRequired(true);
  EXPECT_TRUE(humans->HighlightRequired());
  EXPECT_FALSE(state->HighlightRequired());
  const String written = WriteComponentText(g);
  EXPECT_NE(written.find("HighlightRequired = True"), String::npos);
  EXPECT_NE(written.find("HighlightRequired = False"), String::npos);
  // Copying a column leaves its own setting behind.
  TColumnEh* copy = g->Columns()->Add();
  copy->Assign(state);
  EXPECT_TRUE(copy->HighlightRequired());
  delete copy;
  PumpVcl();

  auto redOnBottomLine = [&](int dataCol, int row) {
    const TRect r = g->CellBounds(g->DataColToGridCol(dataCol), row);
    int red = 0;
    for (int x = r.left; x < r.right; ++x)
      if (Pixel(g, x, r.bottom - 1) == RGB(255, 0, 0)) {
        ++red;
        // Two pixels in from the left, three from the right.
        EXPECT_GE(x, r.left + 2);
        EXPECT_LT(x, r.right - 3);
      }
    return red;
  };
  auto repaint = [&] {
    g->Invalidate();
    g->Update();
    PumpVcl();
  };
  // Browsing marks nothing.
  repaint();
  EXPECT_EQ(redOnBottomLine(2, g->CurrentRow()), 0);
  // A new record: its empty required cell is marked where the column asks
  // for it; the record's other cells and the other records are not.
  query->Insert();
  repaint();
  Save(g, "dbgrid_required_marks");
  const int row = g->CurrentRow();
  EXPECT_GT(redOnBottomLine(2, row), 5);
  EXPECT_EQ(redOnBottomLine(1, row), 0);  // not required
  EXPECT_EQ(redOnBottomLine(3, row), 0);  // required, but not asked for
  EXPECT_EQ(redOnBottomLine(2, row + 1), 0);
  // A change of the default repaints the grid by itself.
  for (bool on : {false, true}) {
    g->ColumnDefValues()->SetHighlightRequired(on);
    g->Update();
    PumpVcl();
    EXPECT_EQ(redOnBottomLine(2, row) > 0, on);
  }
  // The column's handler has the last word.
  RequiredChecks checks;
  humans->OnCheckDrawRequiredState = TOnColumnCheckDrawRequiredStateEventEh(&checks, &RequiredChecks::Check);
  checks.hide = true;
  repaint();
  EXPECT_EQ(redOnBottomLine(2, row), 0);
  ASSERT_FALSE(checks.texts.empty());
  EXPECT_EQ(checks.texts.back(), "");
  checks.hide = false;
  // The editor over the cell marks its text in the same way.
  g->SetSelectedIndex(2);
  Press(VK_F2);
  ASSERT_TRUE(EditorOpen(g));
  TDBGridInplaceEdit* ed = Editor(g);
  int editorRed = 0;
  for (int x = 0; x < ed->Width(); ++x)
    if (Pixel(ed, x, ed->ClientHeight() - 1) == RGB(255, 0, 0)) ++editorRed;
  EXPECT_GT(editorRed, 5);
  // A value takes the mark away.
  Type("3");
  Press(VK_RETURN);
  ASSERT_EQ(query->State(), dsInsert);
  EXPECT_EQ(query->FieldByName("CustomHumans")->AsInteger(), 3);
  repaint();
  EXPECT_EQ(redOnBottomLine(2, row), 0);
  query->Cancel();
}

TEST_F(DBGridEhEditTest, SelectedColumnsShowInTheFilterRowAndTheEmptyRows) {
  auto* g = EditGrid();
  g->STFilter()->SetVisible(true);
  // The last column has no filter: its filter cell is a plain fixed cell.
  g->Columns()->Items(3)->STFilter()->SetVisible(false);
  g->Columns()->Items(1)->SetColor(clYellow);
  PumpVcl();
  auto pixel = [&](int dataCol, int row) {
    g->Invalidate();
    g->Update();
    PumpVcl();
    const TRect r = g->CellBounds(g->DataColToGridCol(dataCol), row);
    return Pixel(g, r.left + 4, r.top + 3);
  };
  auto rgb = [](TColor c) { return static_cast<COLORREF>(ColorToRGB(c)); };
  const int filter = g->TopDataOffset() - 1;
  const int empty = g->TopDataOffset() + query->RecordCount() + 1;
  ASSERT_LT(empty, g->RowCount());
  const COLORREF filterColour = pixel(0, filter);
  EXPECT_NE(filterColour, RGB(64, 64, 64));
  EXPECT_EQ(pixel(3, filter), rgb(g->FixedColor()));
  // Below the data each column keeps its own colour.
  EXPECT_EQ(pixel(0, empty), rgb(clWindow));
  EXPECT_EQ(pixel(1, empty), rgb(clYellow));
  // A selected column: its filter cells dark grey like its title, its empty
  // rows lightened towards the selection colour; the other columns plain.
  g->Selection()->Columns()->Select(g->Columns()->Items(1), false);
  EXPECT_EQ(pixel(1, filter), RGB(64, 64, 64));
  EXPECT_EQ(pixel(1, empty), rgb(TDBGridEhStyle::BlendLighter(clYellow, clHighlight, true)));
  EXPECT_EQ(pixel(0, filter), filterColour);
  EXPECT_EQ(pixel(0, empty), rgb(clWindow));
  EXPECT_EQ(pixel(-1, empty), rgb(g->FixedColor()));
  // Everything selected reaches every column, the unfilterable one and the
  // indicator's title, filter and empty cells too.
  g->Selection()->SelectAll();
  for (int row : {0, filter, empty}) EXPECT_EQ(pixel(-1, row), RGB(64, 64, 64)) << row;
  EXPECT_EQ(pixel(0, filter), RGB(64, 64, 64));
  Save(g, "dbgrid_selected_filter_and_empty_rows");
  EXPECT_EQ(pixel(3, filter), RGB(64, 64, 64));
  EXPECT_EQ(pixel(0, empty), rgb(TDBGridEhStyle::BlendLighter(clWindow, clHighlight, true)));
  g->Selection()->Clear();
  EXPECT_EQ(pixel(0, filter), filterColour);
  EXPECT_EQ(pixel(1, empty), rgb(clYellow));
}

TEST_F(DBGridEhEditTest, FlatCellButtonsStandAfterALineInTheCellColour) {
  auto* g = EditGrid();
  g->SetFlat(true);
  TColumnEh* table = g->Columns()->Items(1);
  table->SetColor(clYellow);
  table->SetButtonStyle(cbsEllipsis);
  auto* extra = static_cast<TEditButtonEh*>(table->EditButtons()->Add());
  extra->SetStyle(ebsPlusEh);
  table->SetAlwaysShowEditButton(true);
  g->Invalidate();
  g->Update();
  PumpVcl();
  Save(g, "dbgrid_flat_cell_buttons");
  auto rgb = [](TColor c) { return static_cast<COLORREF>(ColorToRGB(c)); };
  const TRect cell = g->CellBounds(g->DataColToGridCol(1), g->TopDataOffset() + 2);
  const int mid = (cell.top + cell.bottom) / 2;
  for (int i : {-1, 0}) {
    SCOPED_TRACE(i);
    const TRect r = table->EditButtonRect(i, cell);
    ASSERT_GT(r.right - r.left, 2);
    // Each button's first pixel column is a line in the cell's colour; the
    // button's face starts after it.
    EXPECT_EQ(Pixel(g, r.left, mid), rgb(clYellow));
    EXPECT_EQ(Pixel(g, r.left, cell.top + 2), rgb(clYellow));
    EXPECT_NE(Pixel(g, r.left + 1, cell.top + 2), rgb(clYellow));
  }
}

TEST_F(DBGridEhEditTest, AssigningColumnDefaultsCopiesAllButLayoutAndFooter) {
  auto* from = new TDBGridEh(form);
  auto* to = new TDBGridEh(form);
  TDBGridEhColumnDefValuesEh* s = from->ColumnDefValues();
  s->SetAlwaysShowEditButton(true);
  s->SetEndEllipsis(true);
  s->AutoDropDown = s->DblClickNextVal = s->ToolTips = true;
  s->DropDownSizing = s->DropDownShowTitles = true;
  s->SetLayout(tlCenterEh);
  s->SetHighlightRequired(true);
  s->Footer()->ToolTips = true;
  s->Title()->SetAlignment(taRightJustify);
  s->Title()->SetColor(clYellow);
  s->Title()->EndEllipsis = s->Title()->TitleButton = s->Title()->ToolTips = true;
  s->Title()->SetOrientation(tohVertical);
  // The target holds its own title colour but no own alignment.
  TDBGridEhColumnDefValuesEh* d = to->ColumnDefValues();
  d->Title()->SetColor(clAqua);
  to->SetColumnDefValues(s);
  EXPECT_TRUE(d->AlwaysShowEditButton());
  EXPECT_TRUE(d->EndEllipsis() && d->AutoDropDown && d->DblClickNextVal && d->ToolTips);
  EXPECT_TRUE(d->DropDownSizing && d->DropDownShowTitles);
  EXPECT_EQ(d->Layout(), tlTopEh);
  EXPECT_FALSE(d->HighlightRequired());
  EXPECT_FALSE(d->Footer()->ToolTips);
  EXPECT_EQ(d->Title()->Color(), clYellow);
  EXPECT_EQ(d->Title()->Alignment(), taLeftJustify);
  EXPECT_TRUE(d->Title()->EndEllipsis && d->Title()->TitleButton && d->Title()->ToolTips);
  EXPECT_EQ(d->Title()->Orientation(), tohVertical);
  // Copying the defaults lets a column without its own setting follow them.
  TColumnEh* c = to->Columns()->Add();
  EXPECT_TRUE(c->AlwaysShowEditButton());
  // The footer defaults copy on their own.
  d->Footer()->Assign(s->Footer());
  EXPECT_TRUE(d->Footer()->ToolTips);
}

TEST_F(DBGridEhEditTest, TextAndCsvExportsOfTheSelection) {
  auto* g = EditGrid();
  g->Columns()->Items(0)->SetVisible(false);
  g->Columns()->Items(1)->Title()->SetCaption("台\"号");
  query->Edit();
  query->FieldByName("TableName6")->SetAsString("A\"1");
  query->Post();
  g->SetOptions(g->Options() + TDBGridOptions{dgMultiSelect});
  struct Case {
    const char* name;
    std::function<void()> select;
    const char* text;
    const char* csv;
  };
  const Case cases[] = {
      {"nothing", [&] { g->Selection()->Clear(); }, "", ""},
      {"records",
       [&] {
         query->First();
         g->SelectedRows()->SetCurrentRowSelected(true);
         query->Next();
         query->Next();
         g->SelectedRows()->SetCurrentRowSelected(true);
       },
       "\"台\"\"号\"\t人数\t状态\r\n\"A\"\"1\"\t1\t结账\r\nA3\t3\t结账",
       "\"台\"\"号\";\"人数\";\"状态\"\r\n\"A\"\"1\";\"1\";\"结账\"\r\n\"A3\";\"3\";\"结账\""},
      {"rectangle",
       [&] {
         query->First();
         g->Selection()->Rect()->Select(2, query->Bookmark(), false);
         query->Next();
         g->Selection()->Rect()->Select(3, query->Bookmark(), true);
       },
       "人数\t状态\r\n1\t结账\r\n2\t未结", "\"人数\";\"状态\"\r\n\"1\";\"结账\"\r\n\"2\";\"未结\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g->Selection()->Clear();
    c.select();
    TMemoryStream text, csv;
    ExportGridToStream<TDBGridEhExportAsText>(g, &text, false);
    ExportGridToStream<TDBGridEhExportAsCSV>(g, &csv, false);
    EXPECT_EQ(String(static_cast<char*>(text.Memory()), static_cast<size_t>(text.Size())), c.text);
    EXPECT_EQ(String(static_cast<char*>(csv.Memory()), static_cast<size_t>(csv.Size())), c.csv);
  }
  // Copy puts the text, "Csv", "Rich Text Format" and "VCLDBIF" on the
  // clipboard side by side.
  g->EditActions = TDBGridEhEditActions{geaCopyEh, geaCutEh, geaPasteEh, geaDeleteEh, geaSelectAllEh};
  Press('C', SIM_CONTROL);
  EXPECT_EQ(ClipText(CF_TEXT), "人数\t状态\r\n1\t结账\r\n2\t未结");
  EXPECT_EQ(ClipText(ClipFormatCsv), "\"人数\";\"状态\"\r\n\"1\";\"结账\"\r\n\"2\";\"未结\"");
  EXPECT_EQ(ClipText(ClipFormatRtf).find("{\\rtf1\\ansi\\ansicpg936"), 0u);
  EXPECT_EQ(ClipText(ClipFormatVcldbif).substr(0, 7), "VCLDBIF");

  // The standard copy action follows the selection; without geaCopyEh the
  // grid leaves the action alone.
  TEditCopy copy(owner.get());
  Clipboard()->SetAsText("-");
  EXPECT_TRUE(g->UpdateAction(&copy));
  EXPECT_TRUE(copy.Enabled());
  EXPECT_TRUE(g->ExecuteAction(&copy));
  EXPECT_EQ(ClipText(CF_TEXT), "人数\t状态\r\n1\t结账\r\n2\t未结");
  g->Selection()->Clear();
  g->UpdateAction(&copy);
  EXPECT_FALSE(copy.Enabled());
  g->EditActions = TDBGridEhEditActions{};
  EXPECT_FALSE(g->ExecuteAction(&copy));
}

TEST_F(DBGridEhEditTest, BinaryCopiesCarryTheFieldValues) {
  auto* g = EditGrid();
  g->SetOptions(g->Options() + TDBGridOptions{dgMultiSelect});
  g->EditActions = TDBGridEhEditActions{geaCopyEh, geaPasteEh};
  conn->Execute("update OrderInfo set CustomHumans = 5 where OrderID = 'KC01'");
  conn->Execute("update OrderInfo set CustomHumans = null where OrderID = 'KC02'");
  query->Close();
  query->Open();
  auto selectFirstTwo = [&] {
    g->Selection()->Clear();
    query->First();
    g->SelectedRows()->SetCurrentRowSelected(true);
    query->Next();
    g->SelectedRows()->SetCurrentRowSelected(true);
  };
  // One number column: header, one descriptor, 5, null, the end.
  for (int i : {0, 1, 3}) g->Columns()->Items(i)->SetVisible(false);
  selectFirstTwo();
  TMemoryStream bin;
  ExportGridToStream<TDBGridEhExportAsVCLDBIF>(g, &bin, false);
  const String expected = String("VCLDBIF\x01\x01\0\0\0\x01\0", 14) + String("\x03\x05\0\0\0\x02\0", 7);
  EXPECT_EQ(String(static_cast<char*>(bin.Memory()), static_cast<size_t>(bin.Size())), expected);

  // Copied and pasted two records further down, the values come back as
  // they were, the null too; the binary copy wins over the text beside it.
  for (int i : {1, 3}) g->Columns()->Items(i)->SetVisible(true);
  selectFirstTwo();
  Press('C', SIM_CONTROL);
  g->Selection()->Clear();
  query->First();
  query->MoveBy(3);
  g->SetSelectedIndex(1);
  Press('V', SIM_CONTROL);
  EXPECT_EQ(Stored("TableName6", "KC04"), "A1");
  EXPECT_EQ(Stored("CustomHumans", "KC04"), "5");
  EXPECT_EQ(Stored("OrderState", "KC04"), "结账");
  EXPECT_EQ(Stored("TableName6", "KC05"), "A2");
  EXPECT_EQ(Stored("CustomHumans", "KC05"), "");
  EXPECT_EQ(Stored("OrderState", "KC05"), "未结");

  // Broken data ends the paste with the format error; a type byte it does
  // not know stands for no value and the next cell is read on.
  struct Bad {
    const char* name;
    String bytes;
    bool fails;
  };
  const Bad cases[] = {
      {"not the format", String("VCLDBIX\x01\x01\0\0\0\x01\0\0", 13), true},
      {"cut inside a value", String("VCLDBIF\x01\x01\0\0\0\x01\0\x03\x05\0", 17), true},
      {"unknown type", String("VCLDBIF\x01\x02\0\0\0\x01\0\x01\0\x07\x03\x09\0\0\0\0", 23), false},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream in;
    Load(in, c.bytes);
    query->First();
    g->SetSelectedIndex(1);
    if (c.fails) {
      EXPECT_THROW(ImportGridFromStream<TDBGridEhImportAsVCLDBIF>(g, &in, false), Exception);
    } else {
      ImportGridFromStream<TDBGridEhImportAsVCLDBIF>(g, &in, false);
      query->First();
      EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "A1");
      EXPECT_EQ(query->FieldByName("CustomHumans")->AsInteger(), 9);
    }
    if (query->State() != dsBrowse) query->Cancel();
  }
}

TEST_F(DBGridEhEditTest, RichTextExportOfARectangle) {
  auto* g = EditGrid();
  g->SetOptions(g->Options() + TDBGridOptions{dgMultiSelect});
  g->Columns()->Items(1)->SetWidth(80);
  g->Columns()->Items(2)->SetWidth(120);
  TFont* title = g->Columns()->Items(1)->Title()->Font();
  title->SetSize(8);
  title->SetStyle(TFontStyles{fsBold});
  query->Edit();
  query->FieldByName("TableName6")->SetAsString("{a\\b}");
  query->Post();
  query->First();
  g->Selection()->Rect()->Select(1, query->Bookmark(), false);
  g->Selection()->Rect()->Select(2, query->Bookmark(), true);
  TMemoryStream rtf;
  ExportGridToStream<TDBGridEhExportAsRTF>(g, &rtf, false);
  const String text(static_cast<char*>(rtf.Memory()), static_cast<size_t>(rtf.Size()));
  // Black and white are always the first colours; cells end where the
  // column widths add up (in twips at 96 pixels an inch).
  EXPECT_EQ(text.find("{\\rtf1\\ansi\\ansicpg936\r\n{\\colortbl\\red0\\green0\\blue0;\\red255\\green255\\blue255;"), 0u);
  EXPECT_NE(text.find("\\cellx1200\r\n"), String::npos);
  EXPECT_NE(text.find("\\cellx3000\r\n"), String::npos);
  EXPECT_NE(text.find("\\fs16\\b\\f"), String::npos);
  EXPECT_NE(text.find(" \\{a\\\\b\\}\\cell}"), String::npos);
  const String end = "\\pard\\intbl\\row}\r\n}";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  // Two rows: the title and the one record.
  size_t rows = 0;
  for (size_t at = text.find("\\trowd"); at != String::npos; at = text.find("\\trowd", at + 1)) ++rows;
  EXPECT_EQ(rows, 2u);
}

// A cell's line breaks stay breaks in the rich text, its tabs tabs, and no
// other control character is written as a raw byte.
TEST_F(DBGridEhEditTest, RichTextKeepsLineBreaksAndEscapesControlCharacters) {
  auto* g = EditGrid();
  const struct {
    const char* typed;
    const char* written;
  } cases[] = {{"a\r\nb", " a\\line b\\cell}"},
               {"a\nb\rc", " a\\line b\\line c\\cell}"},
               {"a\tb", " a\\tab b\\cell}"},
               {"x\x01y\x1Fz\x7F", " x\\'01y\\'1Fz\\'7F\\cell}"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    query->First();
    query->Edit();
    query->FieldByName("TableName6")->SetAsString(c.typed);
    query->Post();
    TMemoryStream rtf;
    ExportGridToStream<TDBGridEhExportAsRTF>(g, &rtf, true);
    const String text(static_cast<char*>(rtf.Memory()), static_cast<size_t>(rtf.Size()));
    EXPECT_NE(text.find(c.written), String::npos) << text;
    for (size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      if (b < 0x20 && !(b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') && !(b == '\n' && i > 0 && text[i - 1] == '\r'))
        ADD_FAILURE() << "raw control byte " << int(b) << " at " << i;
      if (b == 0x7F) ADD_FAILURE() << "raw DEL at " << i;
    }
  }
}

TEST_F(DBGridEhEditTest, PastingTextWritesCellsFromTheCurrentOne) {
  auto* g = EditGrid();
  g->EditActions = TDBGridEhEditActions{geaCopyEh, geaPasteEh};
  struct Case {
    const char* name;
    const char* clip;
    std::vector<String> tables, humans;
  };
  // Cells go into the current column and those right of it; a tab before
  // the line end adds no cell; extra cells are dropped; a line feed alone
  // ends a line too, and stays in the text between double quotes; rows
  // past the last record become new records.
  const Case cases[] = {
      {"two rows", "B1\t11\r\nB2\t\t未结\textra", {"B1", "B2", "A3", "A4", "A5"}, {"11", "", "3", "4", "5"}},
      {"a line feed alone", "C\nD\t7\t\r\n", {"C", "D", "A3", "A4", "A5"}, {"1", "7", "3", "4", "5"}},
      {"a quoted line feed", "\"C\nD\"\t7\t\r\n", {"C\nD", "A2", "A3", "A4", "A5"}, {"7", "2", "3", "4", "5"}},
      {"appended", "E4\r\nE5\r\nE6", {"A1", "A2", "A3", "E4", "E5", "E6"}, {"1", "2", "3", "4", "5", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conn->Execute("update OrderInfo set TableName6 = 'A' & Mid(OrderID, 4), CustomHumans = Mid(OrderID, 4), "
                  "OrderState = '结账'");
    conn->Execute("delete from OrderInfo where OrderID > 'KC05'");
    query->Close();
    query->Open();
    query->First();
    if (String(c.name) == "appended") query->MoveBy(3);
    g->SetSelectedIndex(1);
    Clipboard()->SetAsText(c.clip);
    Press('V', SIM_CONTROL);
    query->First();
    std::vector<String> tables, humans;
    for (; !query->Eof(); query->Next()) {
      tables.push_back(query->FieldByName("TableName6")->AsString());
      humans.push_back(query->FieldByName("CustomHumans")->AsString());
    }
    EXPECT_EQ(tables, c.tables);
    EXPECT_EQ(humans, c.humans);
  }
  // A value its field refuses asks whether to go on (Yes here).
  query->First();
  Clipboard()->SetAsText("G1\tx\r\nG2\t9");
  Press('V', SIM_CONTROL);
  ASSERT_EQ(BoxTexts.size(), 2u);
  EXPECT_EQ(BoxTexts[0].find("导入时出错：\n第 1 行："), 0u) << BoxTexts[0];
  EXPECT_NE(BoxTexts[0].find("继续导入吗？"), String::npos);
  // The end counts the row stored without its refused value.
  EXPECT_EQ(BoxTexts[1], "导入完成。有 1 行导入了，但其中有的值出错，没有导入。");
  EXPECT_EQ(Stored("TableName6", "KC01"), "G1");
  EXPECT_EQ(Stored("CustomHumans", "KC02"), "9");
  // A carriage return without a line feed is no text the grid reads: said
  // in the user's words, naming the line.
  query->First();
  Clipboard()->SetAsText("F0\r\nF1\rF2");
  Press('V', SIM_CONTROL);
  ASSERT_EQ(BoxTexts.size(), 3u);
  EXPECT_NE(BoxTexts[2].find("第 2 行有单独的回车符"), String::npos) << BoxTexts[2];
  EXPECT_EQ(Stored("TableName6", "KC01"), "G1");
}

TEST_F(DBGridEhEditTest, DeletingTheSelectionAsksAsTheKindSays) {
  auto* g = EditGrid();
  g->SetOptions(g->Options() + TDBGridOptions{dgMultiSelect});
  g->EditActions = TDBGridEhEditActions{geaCopyEh, geaCutEh, geaDeleteEh};
  auto count = [&] {
    std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(conn);
    q->SQL()->SetText("select count(*) from OrderInfo");
    q->Open();
    return q->Fields()->Fields(0)->AsInteger();
  };
  // A rectangle is cleared, not deleted, after its question; Cancel keeps
  // everything.
  query->First();
  g->Selection()->Rect()->Select(1, query->Bookmark(), false);
  query->Next();
  g->Selection()->Rect()->Select(2, query->Bookmark(), true);
  BoxKey = VK_ESCAPE;
  Press(VK_DELETE, SIM_CONTROL);
  EXPECT_EQ(Stored("TableName6", "KC01"), "A1");
  BoxKey = VK_RETURN;
  Press(VK_DELETE, SIM_CONTROL);
  ASSERT_EQ(BoxTexts.size(), 2u);
  EXPECT_EQ(BoxTexts[1], "清空选中的单元格吗？");
  EXPECT_EQ(count(), 5);
  EXPECT_EQ(Stored("TableName6", "KC02"), "");
  EXPECT_EQ(Stored("CustomHumans", "KC01"), "");
  EXPECT_EQ(Stored("OrderState", "KC01"), "结账");

  // Two selected records: the plural question, then both go; cutting one
  // copies it first.
  g->Selection()->Clear();
  query->First();
  g->SelectedRows()->SetCurrentRowSelected(true);
  query->Next();
  g->SelectedRows()->SetCurrentRowSelected(true);
  Press(VK_DELETE, SIM_CONTROL);
  EXPECT_EQ(BoxTexts.back(), "删除选中的所有记录吗？");
  EXPECT_EQ(count(), 3);
  query->First();
  g->SelectedRows()->SetCurrentRowSelected(true);
  Press(VK_DELETE, SIM_SHIFT);
  EXPECT_EQ(BoxTexts.back(), "删除这条记录吗？");
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(ClipText(CF_TEXT), "单号\t台号\t人数\t状态\r\nKC03\tA3\t3\t结账");
  // Everything selected, or whole columns, are never emptied without a
  // question; Cancel keeps them.
  struct Whole {
    const char* name;
    std::function<void()> select;
    const char* question;
  };
  const Whole wholes[] = {
      {"columns", [&] { g->Selection()->Columns()->Select(g->Columns()->Items(1), false); }, "清空选中的列吗？"},
      {"all", [&] { g->Selection()->SelectAll(); }, "删除全部记录吗？"},
  };
  for (const Whole& w : wholes) {
    SCOPED_TRACE(w.name);
    g->Selection()->Clear();
    w.select();
    const size_t boxes = BoxTexts.size();
    BoxKey = VK_ESCAPE;
    Press(VK_DELETE, SIM_CONTROL);
    ASSERT_EQ(BoxTexts.size(), boxes + 1);
    EXPECT_EQ(BoxTexts.back(), w.question);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(Stored("TableName6", "KC04"), "A4");
  }
  BoxKey = VK_RETURN;
  g->Selection()->Clear();
  g->Selection()->Columns()->Select(g->Columns()->Items(1), false);
  Press(VK_DELETE, SIM_CONTROL);
  EXPECT_EQ(Stored("TableName6", "KC04"), "");
  EXPECT_EQ(Stored("OrderState", "KC04"), "未结");
  g->Selection()->SelectAll();
  Press(VK_DELETE, SIM_CONTROL);
  EXPECT_EQ(BoxTexts.back(), "删除全部记录吗？");
  EXPECT_EQ(count(), 0);
}

TEST_F(DBGridEhEditTest, RowColoursAreStoredOnlyWhenSet) {
  auto* g = EditGrid();
  g->SetName("dbgOrders");
  auto written = [&] { return WriteComponentText(g); };
  EXPECT_EQ(written().find("RowColor"), String::npos);
  g->SetEvenRowColor(clYellow);
  const String w = written();
  EXPECT_NE(w.find("EvenRowColor = clYellow"), String::npos);
  EXPECT_EQ(w.find("OddRowColor"), String::npos);
}

TEST_F(DBGridEhEditTest, DataRowsFillTheRoomLeftByTheHorizontalBar) {
  auto* g = EditGrid();
  g->SetFooterRowCount(1);
  PumpVcl();
  // Narrowing the grid brings the bar, widening it takes the bar away:
  // either way the rows between title and footer fill the client height
  // (the height is one where the bar changes the number of rows).
  for (int width : {400, 620}) {
    SCOPED_TRACE(width);
    g->SetBounds(10, 10, width, 299);
    PumpVcl();
    const TRect lastData = g->CellBounds(0, g->TopDataOffset() + g->VisibleDataRowCount() - 1);
    const TRect footer = g->CellBounds(0, g->RowCount());
    const int room = footer.top - lastData.bottom;
    EXPECT_GE(room, 0);
    EXPECT_LE(room, lastData.bottom - lastData.top + 1);
  }
}

namespace {

// A drop-down box owner that offers a grid of its own.
class BoxOwner : public TPersistent, public IDropDownBoxOwnerEh {
 public:
  explicit BoxOwner(TComponent* Owner) : list(new TDBGridEh(Owner)) {}
  void WatchComponent(TComponent* C) override { watched = C; }
  TCustomDBGridEh* GetDataList() override { return list; }
  TDBLookupGridEhOptions GetListOptions() override { return options; }
  void SetListOptions(TDBLookupGridEhOptions Value) override { options = Value; }
  TDBGridEh* list;
  TComponent* watched = nullptr;
  TDBLookupGridEhOptions options{dlgColLinesEh};
};

struct CountingFeatures : TDatasetFeaturesEh {
  int* filters;
  explicit CountingFeatures(int* f) : filters(f) {}
  void ApplyFilter(TCustomDBGridEh*, TDataSet*, bool IsReopen) override { *filters += IsReopen ? 1 : 100; }
  bool MoveRecords(TCustomDBGridEh*, const std::vector<TBookmark>&, bool, int) override { return true; }
};

struct ServiceLog : TObject {
  int filters = 0;
  void Filter(TCustomDBGridEh*) { ++filters; }
};

}  // namespace

TEST_F(DBGridEhEditTest, DropDownBoxAndDataService) {
  auto* g = EditGrid();
  // A column owns its drop-down box: the box reaches the column's drop-down
  // grid (made on first use, named "DataList") for columns and options,
  // and hands it the list source.
  TColumnEh* column = g->Columns()->Items(1);
  TColumnDropDownBoxEh* plain = column->DropDownBox();
  EXPECT_EQ(column->DataListGrid(), nullptr);
  plain->SetOptions(TDBLookupGridEhOptions{dlgRowLinesEh});
  plain->SetListSource(source);
  ASSERT_NE(column->DataListGrid(), nullptr);
  EXPECT_EQ(column->DataListGrid()->Name(), "DataList");
  EXPECT_EQ(plain->Columns(), column->DataListGrid()->Columns());
  EXPECT_EQ(plain->ColumnDefValues(), column->DataListGrid()->ColumnDefValues());
  EXPECT_EQ(plain->Options(), TDBLookupGridEhOptions{dlgRowLinesEh});
  EXPECT_TRUE(column->DataListGrid()->Options().Contains(dgRowLines));
  EXPECT_EQ(plain->ListSource(), source);
  EXPECT_EQ(column->DataListGrid()->DataSource(), source);
  EXPECT_TRUE(plain->AutoFitColWidths);

  // Through an owner: the drop-down grid gets the list source and keeps the
  // options; assigning a box whose columns are not customized drops the
  // customized ones (the grid's own columns follow its fields again).
  BoxOwner a(owner.get()), b(owner.get());
  TColumnDropDownBoxEh boxA(&a), boxB(&b);
  boxA.Columns()->Add()->SetFieldName("OrderID");
  boxA.SetListSource(source);
  EXPECT_EQ(a.list->DataSource(), source);
  EXPECT_EQ(a.watched, source);
  EXPECT_TRUE(boxA.ColumnsStored());
  boxA.Rows = 9;
  boxA.SetOptions(TDBLookupGridEhOptions{dlgRowLinesEh});
  boxB.Assign(&boxA);
  EXPECT_EQ(b.list->Columns()->Count(), 1);
  EXPECT_EQ(b.options, TDBLookupGridEhOptions{dlgRowLinesEh});
  EXPECT_EQ(boxB.Rows, 9);
  EXPECT_EQ(boxB.ListSource(), source);
  b.list->Columns()->Add()->SetFieldName("TableName6");
  boxB.Assign(plain);
  EXPECT_FALSE(boxB.ColumnsStored());
  EXPECT_EQ(boxB.ListSource(), source);

  // Without features for the dataset, moving reports false and filtering
  // does nothing unless a handler replaces it; features for a base class
  // serve its descendants.
  TDBGridEhDataService* service = DBGridEhDataService();
  ServiceLog log;
  EXPECT_FALSE(service->MoveDraggedRecords(g, {}, true, 0));
  service->FilterGrid(g);
  service->FilterHandler = TDBGridEhServiceEvent(&log, &ServiceLog::Filter);
  service->FilterGrid(g);
  EXPECT_EQ(log.filters, 1);
  service->FilterHandler = TDBGridEhServiceEvent();
  int applied = 0;
  RegisterDatasetFeaturesEh(classid(TDataSet), std::make_unique<CountingFeatures>(&applied));
  EXPECT_NE(FeaturesForDataSet(query), nullptr);
  service->FilterGrid(g);
  EXPECT_EQ(applied, 1);
  EXPECT_TRUE(service->MoveDraggedRecords(g, {}, true, 0));
  service->FilterHandler = TDBGridEhServiceEvent(&log, &ServiceLog::Filter);
  service->FilterGrid(g);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(log.filters, 2);
  service->FilterHandler = TDBGridEhServiceEvent();
  UnregisterDatasetFeaturesEh(classid(TDataSet));
  EXPECT_EQ(FeaturesForDataSet(query), nullptr);
}

// A selection written in each format and read back gives the same cells,
// Chinese text included; the rich text reads back in the platform's rich
// edit with the same characters.
TEST_F(DBGridEhEditTest, ExportedSelectionsImportBackEqual) {
  auto* g = EditGrid();
  g->SetOptions(g->Options() - TDBGridOptions{dgTitles} + TDBGridOptions{dgMultiSelect});
  conn->Execute("update OrderInfo set TableName6 = '大厅' & OrderID where OrderID <= 'KC02'");
  query->Close();
  query->Open();
  auto selectFirstTwo = [&] {
    g->Selection()->Clear();
    query->First();
    g->Selection()->Rect()->Select(1, query->Bookmark(), false);
    query->Next();
    g->Selection()->Rect()->Select(3, query->Bookmark(), true);
  };
  auto cells = [&](const char* from) {
    std::vector<String> out;
    for (const char* order : {from, from == String("KC01") ? "KC02" : "KC05"})
      for (const char* f : {"TableName6", "CustomHumans", "OrderState"}) out.push_back(Stored(f, order));
    return out;
  };
  const std::vector<String> original = cells("KC01");
  struct Format {
    const char* name;
    std::function<void(TStream*)> write, read;
  };
  const Format formats[] = {
      {"text", [&](TStream* s) { ExportGridToStream<TDBGridEhExportAsText>(g, s, false); },
       [&](TStream* s) { ImportGridFromStream<TDBGridEhImportAsText>(g, s, false); }},
      {"record format", [&](TStream* s) { ExportGridToStream<TDBGridEhExportAsVCLDBIF>(g, s, false); },
       [&](TStream* s) { ImportGridFromStream<TDBGridEhImportAsVCLDBIF>(g, s, false); }},
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    conn->Execute("update OrderInfo set TableName6 = 'x', CustomHumans = 0, OrderState = 'y' where OrderID >= 'KC04'");
    query->Close();
    query->Open();
    selectFirstTwo();
    TMemoryStream data;
    f.write(&data);
    data.SetPosition(0);
    g->Selection()->Clear();
    query->First();
    query->MoveBy(3);
    g->SetSelectedIndex(1);
    f.read(&data);
    if (query->State() != dsBrowse) query->Post();
    EXPECT_EQ(cells("KC04"), original);
  }
  // Rich text: a code page, Unicode escapes, and the same characters read
  // back by the rich edit.
  selectFirstTwo();
  TMemoryStream rtf;
  ExportGridToStream<TDBGridEhExportAsRTF>(g, &rtf, false);
  const String bytes(static_cast<char*>(rtf.Memory()), static_cast<size_t>(rtf.Size()));
  EXPECT_EQ(bytes.find("{\\rtf1\\ansi\\ansicpg936"), 0u);
  EXPECT_NE(bytes.find("\\fcharset134"), String::npos);
  EXPECT_EQ(bytes.find("大"), String::npos) << "no raw UTF-8 in the rich text";
  auto* rich = Make<TRichEdit>(10, 320, 300, 30);
  rtf.SetPosition(0);
  rich->Lines()->LoadFromStream(&rtf);
  const String shown = rich->Text();
  for (const char* cell : {"大厅KC01", "大厅KC02", "结账", "未结"}) EXPECT_NE(shown.find(cell), String::npos) << cell;
  // A character beyond the basic plane goes as a pair, with one fallback.
  EXPECT_EQ(RtfText("a{\\}\xF0\x9F\x8D\x9C"), "a\\{\\\\\\}\\uc0\\u-10180\\uc1\\u-8356\\'3F");
  EXPECT_EQ(RtfText("结"), "\\uc2\\u32467\\'BD\\'E1");
}

// Home from a later column goes to the first column that can be seen: what
// is typed there lands in that column, never in one narrower than a pixel.
TEST_F(DBGridEhEditTest, TypingAfterHomeLandsInAColumnThatIsSeen) {
  auto* g = EditGrid();
  g->Columns()->Items(0)->SetWidth(0);
  query->First();
  g->SetSelectedIndex(3);
  PumpVcl();
  Press(VK_HOME);
  EXPECT_EQ(g->SelectedIndex(), 1);
  Type("Q7");
  Press(VK_RETURN);
  Press(VK_DOWN);
  EXPECT_EQ(Stored("TableName6", "KC01"), "Q7");
  EXPECT_EQ(Stored("OrderID", "KC01"), "KC01");
}

// No road puts the current cell on a column narrower than a pixel: a new
// grid starts on the first column that is seen, a column chosen by the
// program or by a field's focus gives way to the nearest seen one, the text
// search passes such a column over, and the rectangle a drag scrolls stops
// short of it.
TEST_F(DBGridEhEditTest, NoRoadRestsOnAColumnNarrowerThanAPixel) {
  conn->Execute("update OrderInfo set TableName6 = 'xKC03' where OrderID = 'KC04'");
  query->Close();
  query->Open();
  auto* g = EditGrid(0);
  query->First();
  PumpVcl();
  EXPECT_EQ(g->SelectedIndex(), 1);
  Type("7");
  Press(VK_RETURN);
  Press(VK_DOWN);
  EXPECT_EQ(Stored("TableName6", "KC01"), "7");
  EXPECT_EQ(Stored("OrderID", "KC01"), "KC01");

  g->SetSelectedIndex(3);
  g->SetSelectedIndex(0);
  EXPECT_EQ(g->SelectedIndex(), 1);
  g->SetSelectedIndex(3);
  g->FocusFieldColumn(query->FieldByName("OrderID"));
  EXPECT_EQ(g->SelectedIndex(), 1);

  // "KC03" stands in the unseen order number first, then in a table name.
  query->First();
  g->SetSelectedIndex(1);
  ASSERT_TRUE(LocateTextInDataSet(g, String(), "KC03", 2, 1, 0, 0));
  EXPECT_EQ(query->FieldByName("OrderID")->AsString(), "KC04");
  EXPECT_EQ(g->SelectedIndex(), 1);

  // A rectangle dragged left past the data cells grows column by column up
  // to the first seen one.
  g->SetOptions(g->Options() + TDBGridOptions{dgMultiSelect});
  query->First();
  g->SetSelectedIndex(3);
  PumpVcl();
  const TRect from = g->CellBounds(g->DataColToGridCol(3), g->TopDataOffset());
  POINT p = ScreenPoint(g, from.left + 10, from.top + 5);
  SimulateMouseDown(p.x, p.y);
  PumpVcl();
  p = ScreenPoint(g, 2, from.top + 5);
  SimulateMouseMove(p.x, p.y);
  EXPECT_TRUE(PumpUntil([&] { return g->SelectedIndex() == 1; }));
  EXPECT_FALSE(PumpUntil([&] { return g->SelectedIndex() != 1; }, std::chrono::milliseconds(600)));
  SimulateMouseUp(p.x, p.y);
  PumpVcl();
  EXPECT_EQ(g->SelectedIndex(), 1);
}

// Columns narrower than a pixel (the order number and the guests here)
// are never the current one, whichever road leads there: clicks at every
// pixel of a row, keys over frozen columns, columns fitted to the client
// width, and the find dialog, which does not offer such a column.
TEST_F(DBGridEhEditTest, ColumnsNarrowerThanAPixelAreNeverCurrent) {
  auto* g = EditGrid(0);
  g->Columns()->Items(2)->SetWidth(0);
  g->SetReadOnly(true);
  PumpVcl();
  auto seen = [&] { return g->Columns()->Items(g->SelectedIndex())->Width() >= 1; };
  auto where = [&] { return "column " + IntToStr(g->SelectedIndex()); };
  query->First();
  g->SetSelectedIndex(3);
  PumpVcl();
  ASSERT_TRUE(seen()) << where();
  // Clicks at every pixel of the second record's row.
  const TRect row = g->CellBounds(g->DataColToGridCol(1), g->TopDataOffset() + 1);
  for (int x = 0; x < g->ClientWidth(); ++x) {
    const POINT p = ScreenPoint(g, x, row.top + 3);
    SimulateMouseDown(p.x, p.y);
    SimulateMouseUp(p.x, p.y);
    PumpVcl();
    ASSERT_TRUE(seen()) << "click at x " << x << ": " << where();
  }
  // Keys over frozen columns, the first of them narrower than a pixel.
  g->SetFrozenCols(2);
  PumpVcl();
  g->SetSelectedIndex(3);
  for (const std::pair<BYTE, UINT>& key :
       {std::pair<BYTE, UINT>{VK_HOME, 0}, {VK_LEFT, 0}, {VK_TAB, SIM_SHIFT}, {VK_HOME, SIM_CONTROL},
        {VK_RIGHT, 0}, {VK_END, 0}, {VK_LEFT, 0}, {VK_TAB, 0}, {VK_TAB, SIM_SHIFT}}) {
    Press(key.first, key.second);
    ASSERT_TRUE(seen()) << "key " << int(key.first) << ": " << where();
  }
  // Columns fitted to the client width keep an unseen column unseen, and
  // no key rests on it.
  g->SetAutoFitColWidths(true);
  PumpVcl();
  for (const std::pair<BYTE, UINT>& key :
       {std::pair<BYTE, UINT>{VK_HOME, 0}, {VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_LEFT, 0}, {VK_TAB, 0}, {VK_HOME, 0}}) {
    Press(key.first, key.second);
    ASSERT_TRUE(g->Columns()->Items(0)->Width() == 0 || seen()) << where();
    ASSERT_TRUE(seen()) << "fitted, key " << int(key.first) << ": " << where();
  }
  g->SetAutoFitColWidths(false);
  g->SetFrozenCols(0);
  PumpVcl();
  // The find dialog offers only the columns that are seen, and what it
  // finds leaves the current cell on one.
  query->First();
  g->SetSelectedIndex(1);
  std::vector<String> findIn;
  String found;
  Later act([&] {
    TDBGridEhFindDlg* d = DBGridEhFindDlg();
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < d->cbFindIn->Items()->Count(); ++i) findIn.push_back(d->cbFindIn->Items()->Strings(i));
    SimulateText("A3");
    PumpVcl();
    Press(VK_RETURN);
    found = query->FieldByName("OrderID")->AsString();
    d->SetModalResult(mrCancel);
  });
  Press('F', SIM_CONTROL);
  EXPECT_EQ(findIn, (std::vector<String>{"台号", "状态", "<All>"}));
  EXPECT_EQ(found, "KC03");
  EXPECT_TRUE(seen()) << where();
}

namespace {

// The cells of a table, row by row, as text.
std::vector<std::vector<String>> TableCells(TADOConnection* Conn, const String& Sql) {
  std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
  q->SetConnection(Conn);
  q->SQL()->SetText(Sql);
  q->Open();
  std::vector<std::vector<String>> rows;
  for (; !q->Eof(); q->Next()) {
    rows.emplace_back();
    for (int i = 0; i < q->Fields()->Count(); ++i) rows.back().push_back(q->Fields()->Fields(i)->AsString());
  }
  return rows;
}

}  // namespace

// One table holding every kind of value text has trouble with: NULL and
// empty texts and memos, doubles that need all 17 digits or lie at the ends
// of their range, Booleans shown in the program's words, keys of a key pick
// list in the list and not, lookup keys that are NULL. Exported as text and
// imported over other values, every stored value comes back exactly, NULL
// included, without a box. A carriage return without a line feed is refused
// before a cell is written.
TEST_F(DBGridEhEditTest, TextExportReadsBackEveryStoredValueExactly) {
  conn->Execute("create table Every (ID COUNTER PRIMARY KEY, Name TEXT(40), Note MEMO, Ratio DOUBLE, Paid YESNO, "
                "Kind TEXT(4), AreaID LONG)");
  TDataSet* areas = OpenAreas(owner.get(), conn, {"大厅", "包间", "雅座"});
  struct Row {
    const char *name, *note;  // nullptr: NULL
    double ratio;
    int paid;  // -1: NULL
    const char* kind;
    int area;  // 0: NULL
  } rows[] = {
      {nullptr, "", 0.1 + 0.2, 1, "H", 1},
      {"", nullptr, 123456789.12345679, 0, "X", 0},
      {"a", "memo", 1e300, -1, nullptr, 2},
      {"b\tc", nullptr, 5e-324, 0, "T", 3},
      {"", "", -2.5e-8, 1, "H", 0},
  };
  for (const Row& r : rows) {
    auto text = [](const char* t) { return t ? "'" + String(t) + "'" : String("NULL"); };
    char ratio[64];
    *std::to_chars(ratio, ratio + sizeof ratio - 1, r.ratio).ptr = '\0';
    conn->Execute("insert into Every (Name, Note, Ratio, Paid, Kind, AreaID) values (" + text(r.name) + ", " +
                  text(r.note) + ", " + ratio + ", " + (r.paid < 0 ? String("NULL") : IntToStr(r.paid)) + ", " +
                  text(r.kind) + ", " + (r.area ? IntToStr(r.area) : String("NULL")) + ")");
  }
  // What each row holds, read as the engine stores it: NULL, the bits of a
  // double, or the text of anything else.
  auto stored = [&] {
    std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(conn);
    q->SQL()->SetText("select Name, Note, Ratio, Paid, Kind, AreaID from Every order by ID");
    q->Open();
    std::vector<std::vector<String>> cells;
    for (; !q->Eof(); q->Next()) {
      cells.emplace_back();
      for (int i = 0; i < q->Fields()->Count(); ++i) {
        TField* f = q->Fields()->Fields(i);
        if (f->IsNull()) {
          cells.back().push_back("NULL");
        } else if (f->DataType() == ftFloat) {
          const double d = f->AsFloat();
          std::uint64_t bits = 0;
          std::memcpy(&bits, &d, sizeof bits);
          cells.back().push_back(IntToHex(static_cast<long long>(bits), 16));
        } else {
          cells.back().push_back("'" + f->AsString() + "'");
        }
      }
    }
    return cells;
  };
  const auto written = stored();
  ASSERT_EQ(written.size(), std::size(rows));
  ASSERT_EQ(written[0][0], "NULL");
  ASSERT_EQ(written[0][1], "''");

  auto* table = new TADOQuery(owner.get());
  table->SetConnection(conn);
  table->SQL()->SetText("select ID, Name, Note, Ratio, Paid, Kind, AreaID from Every order by ID");
  auto add = [&](TField* f, const char* name) {
    f->SetFieldName(name);
    f->SetDataSet(table);
    return f;
  };
  add(new TAutoIncField(owner.get()), "ID");
  static_cast<TWideStringField*>(add(new TWideStringField(owner.get()), "Name"))->SetSize(40);
  add(new TMemoField(owner.get()), "Note");
  add(new TFloatField(owner.get()), "Ratio");
  add(new TBooleanField(owner.get()), "Paid");
  static_cast<TWideStringField*>(add(new TWideStringField(owner.get()), "Kind"))->SetSize(4);
  add(new TIntegerField(owner.get()), "AreaID");
  AddAreaNameLookup(owner.get(), table, areas);
  table->Open();
  const String booleans = FieldDisplayDefaults().BooleanValues;
  FieldDisplayDefaults().BooleanValues = "是;否";
  struct Restore {
    String values;
    ~Restore() { FieldDisplayDefaults().BooleanValues = values; }
  } restore{booleans};
  source->SetDataSet(table);
  auto* g = Make<TDBGridEh>(10, 10, 620, 300);
  for (const char* f : {"Name", "Note", "Ratio", "Paid", "Kind", "AreaName"}) g->Columns()->Add()->SetFieldName(f);
  TColumnEh* kind = g->Columns()->Items(4);
  for (const char* k : {"H", "T"}) kind->KeyList()->Add(k);
  for (const char* p : {"堂食", "外卖"}) kind->PickList()->Add(p);
  g->SetDrawMemoText(true);
  g->SetOptions(g->Options() - TDBGridOptions{dgTitles});
  g->SetDataSource(source);
  PumpVcl();

  TMemoryStream text;
  ExportGridToStream<TDBGridEhExportAsText>(g, &text, true);
  text.SetPosition(0);
  conn->Execute("update Every set Name = 'old', Note = 'old', Ratio = 1, Paid = 1, Kind = 'T', AreaID = 1");
  table->Close();
  table->Open();
  ImportGridFromStream<TDBGridEhImportAsText>(g, &text, true);
  if (table->State() != dsBrowse) table->Post();
  const auto back = stored();
  ASSERT_EQ(back.size(), written.size());
  for (size_t r = 0; r < back.size(); ++r)
    for (size_t c = 0; c < back[r].size(); ++c) EXPECT_EQ(back[r][c], written[r][c]) << "row " << r << " column " << c;
  EXPECT_TRUE(BoxTexts.empty()) << BoxTexts.front();

  // A carriage return alone on the second line: nothing is written.
  TMemoryStream bad;
  Load(bad, "new1\r\nnew2\rnew3");
  table->First();
  EXPECT_THROW(ImportGridFromStream<TDBGridEhImportAsText>(g, &bad, true), Exception);
  if (table->State() != dsBrowse) table->Cancel();
  EXPECT_EQ(stored(), written);
}

// Rows that plain text does not carry as they are: tabs, line breaks and
// double quotes inside values, empty and null cells (the last one too),
// money and dates with display formats, Chinese and emoji. Written as text
// and read back over other values, the same rows come back, without a
// prompt and without a record more.
TEST_F(DBGridEhEditTest, TextExportReadsBackAsItWasWritten) {
  conn->Execute("create table Awkward (ID COUNTER PRIMARY KEY, Name TEXT(40), Price CURRENCY, Qty LONG, Sold DATETIME, Note TEXT(40))");
  struct Row {
    const char *name, *price, *qty, *sold, *note;  // nullptr: null
  } rows[] = {
      {"plain", "12.5", "7", "2026-12-14 09:10:37", "x"},
      {"宫保鸡丁", "1234.5", "2", "2026-01-02", "中文"},
      {"🍔 burger", "0.01", "3", nullptr, nullptr},
      {"tab\there", "3", "7", "2026-12-14 23:59:59", "t"},
      {"line1\r\nline2", "4.25", "5", "2026-12-14 09:10:00", "crlf"},
      {"lf\nonly", "-6.5", "-1", "2026-12-15 00:00:01", "cr\rlf\n"},
      {"say \"hi\"", "0", "0", "2026-12-16 12:00:00", "\"quoted\""},
      {"\"", "99999.99", "8", "2026-12-17 08:00:00", ""},
      {"", nullptr, nullptr, nullptr, "last"},
  };
  auto* table = new TADOQuery(owner.get());
  table->SetConnection(conn);
  table->SQL()->SetText("select * from Awkward order by ID");
  table->Open();
  for (const Row& r : rows) {
    table->Append();
    const char* values[] = {r.name, r.price, r.qty, r.sold, r.note};
    const char* names[] = {"Name", "Price", "Qty", "Sold", "Note"};
    for (int i = 0; i < 5; ++i) {
      if (values[i]) table->FieldByName(names[i])->SetAsString(values[i]);
      else table->FieldByName(names[i])->Clear();
    }
    table->Post();
  }
  static_cast<TNumericField*>(table->FieldByName("Price"))->DisplayFormat = "¥#,##0.00";
  static_cast<TDateTimeField*>(table->FieldByName("Sold"))->SetDisplayFormat("yyyy年mm月dd日 hh:nn");
  source->SetDataSet(table);
  auto* g = Make<TDBGridEh>(10, 10, 620, 300);
  for (const char* f : {"Name", "Price", "Qty", "Sold", "Note"}) g->Columns()->Add()->SetFieldName(f);
  g->SetOptions(g->Options() - TDBGridOptions{dgTitles});
  g->SetDataSource(source);
  PumpVcl();
  table->First();
  ASSERT_EQ(g->Columns()->Items(1)->GetDisplayedText(), "¥12.50");
  const String cells = "select Name, Price, Qty, Sold, Note from Awkward order by ID";
  const auto written = TableCells(conn, cells);

  TMemoryStream text;
  ExportGridToStream<TDBGridEhExportAsText>(g, &text, true);
  text.SetPosition(0);
  conn->Execute("update Awkward set Name = 'old', Price = 1, Qty = 1, Sold = '2000-01-01', Note = 'old'");
  table->Close();
  table->Open();
  ImportGridFromStream<TDBGridEhImportAsText>(g, &text, true);
  if (table->State() != dsBrowse) table->Post();
  EXPECT_EQ(TableCells(conn, cells), written);
  EXPECT_TRUE(BoxTexts.empty()) << BoxTexts.front();
}

// A file that is not UTF-8 text (GBK, a cut character, a zero byte) is
// refused before anything is written, in Chinese, naming the line and what
// is wrong there; so is a carriage return alone. A byte-order mark is no
// part of the first cell; UTF-16 with its mark (a spreadsheet's "Unicode
// text") is read in the byte order the mark says; lines may end in LF alone.
TEST_F(DBGridEhEditTest, TextImportRefusesWhatIsNotUtf8AndTakesOtherLineEnds) {
  auto* g = EditGrid();
  // The text in UTF-16 after its byte-order mark, little- or big-endian;
  // Units replace the text's own (a surrogate alone).
  auto utf16 = [](const String& Text, bool Big, std::vector<unsigned> Extra = {}) {
    std::vector<unsigned> units;
    for (size_t at = 0; at < Text.size();) {
      long cp = 0;
      at += Utf8Decode(Text, at, cp);
      if (cp >= 0x10000) units.insert(units.end(), {unsigned(0xD800 + ((cp - 0x10000) >> 10)), unsigned(0xDC00 + ((cp - 0x10000) & 0x3FF))});
      else units.push_back(static_cast<unsigned>(cp));
    }
    units.insert(units.end(), Extra.begin(), Extra.end());
    String bytes = Big ? "\xFE\xFF" : "\xFF\xFE";
    for (unsigned u : units) {
      const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      bytes += Big ? String{hi, lo} : String{lo, hi};
    }
    return bytes;
  };
  struct Case {
    const char* what;
    String bytes;
    int refusedLine;  // 0: read
    const char* why;  // what the refusal says is wrong
    const char *table1, *humans1, *table2;
  } cases[] = {
      {"GBK", "Z1\t4\r\n\xB9\xAC\xB1\xA3\t5", 2, "不是 UTF-8 编码的文本", "A1", "1", "A2"},
      {"a cut character", "Z1\t4\nZ2\t5\r\n\xE5\xAE", 3, "不是 UTF-8 编码的文本", "A1", "1", "A2"},
      {"a zero byte", String("Z1\t4\r\nZ\0\t5", 10), 2, "有空字符", "A1", "1", "A2"},
      {"a carriage return alone in a cell", "Z1\t4\r\nZ2\t5\r\nZ\r3\t6", 3, "有单独的回车符", "A1", "1", "A2"},
      {"a carriage return alone at the end", "Z1\t4\r\nZ2\t5\r", 2, "有单独的回车符", "A1", "1", "A2"},
      {"UTF-16 with a surrogate alone", utf16("Z1\t4\r\nZ2\t5\r\n", false, {0xD83D, '\t', '6'}), 3, "不是有效的 UTF-16 文本",
       "A1", "1", "A2"},
      {"a byte-order mark", "\xEF\xBB\xBFZ1\t4\r\nZ2\t5", 0, "", "Z1", "4", "Z2"},
      {"LF line ends", "Z1\t4\nZ2\t5\n", 0, "", "Z1", "4", "Z2"},
      {"UTF-16 little-endian", utf16("台1\t4\r\n\"台\r\n😀\"\t5\r\n", false), 0, "", "台1", "4", "台\r\n😀"},
      {"UTF-16 big-endian", utf16("台1\t4\r\n\"台\r\n😀\"\t5\r\n", true), 0, "", "台1", "4", "台\r\n😀"},
      {"UTF-16 with the clipboard's zero", utf16("Z1\t4\r\nZ2\t5", false, {0}), 0, "", "Z1", "4", "Z2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    conn->Execute("update OrderInfo set TableName6 = 'A' & SequenceID, CustomHumans = SequenceID");
    query->Close();
    query->Open();
    TMemoryStream in;
    Load(in, c.bytes);
    query->First();
    g->SetSelectedIndex(1);
    try {
      ImportGridFromStream<TDBGridEhImportAsText>(g, &in, false);
      EXPECT_EQ(c.refusedLine, 0) << "accepted";
    } catch (Exception& e) {
      EXPECT_NE(c.refusedLine, 0) << e.Message;
      EXPECT_EQ(e.Message.find("无法导入：第 " + IntToStr(c.refusedLine) + " 行" + c.why), 0u) << e.Message;
    }
    if (query->State() != dsBrowse) query->Post();
    EXPECT_EQ(Stored("TableName6", "KC01"), c.table1);
    EXPECT_EQ(Stored("CustomHumans", "KC01"), c.humans1);
    EXPECT_EQ(Stored("TableName6", "KC02"), c.table2);
  }
  EXPECT_TRUE(BoxTexts.empty());
}

// A text file has no terminator: its last character stays; a zero byte at
// the end (the clipboard's) is not data.
TEST_F(DBGridEhEditTest, TextImportReadsToTheEndOfTheStream) {
  auto* g = EditGrid();
  struct Case {
    const char* name;
    String bytes;
    const char* table;
    const char* humans;
  };
  const Case cases[] = {
      {"no terminator", "Z1\t7", "Z1", "7"},
      {"line end", "Z2\t8\r\n", "Z2", "8"},
      {"zero byte", String("Z3\t9\0", 5), "Z3", "9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream in;
    Load(in, c.bytes);
    query->First();
    g->SetSelectedIndex(1);
    EXPECT_NO_THROW(ImportGridFromStream<TDBGridEhImportAsText>(g, &in, false));
    if (query->State() != dsBrowse) query->Post();
    EXPECT_EQ(Stored("TableName6", "KC01"), c.table);
    EXPECT_EQ(Stored("CustomHumans", "KC01"), c.humans);
  }
}

namespace {

// The cells of a table exactly as the engine stores them: the storage class
// and, for a number, its bits; for a text, its bytes.
std::vector<std::vector<String>> RawCells(TADOConnection* Conn, const String& Sql) {
  // The engine's storage classes.
  enum { Integer = 1, Float = 2, Null = 5 };
  auto st = Conn->FileEngine()->Prepare(Sql);
  std::vector<std::vector<String>> rows;
  while (st->Step()) {
    rows.emplace_back();
    for (int i = 0; i < st->ColumnCount(); ++i) {
      switch (st->ColumnType(i)) {
        case Null: rows.back().push_back("NULL"); break;
        case Integer: rows.back().push_back("int " + IntToStr(st->ColumnInt(i))); break;
        case Float: {
          const double d = st->ColumnDouble(i);
          std::uint64_t bits = 0;
          std::memcpy(&bits, &d, sizeof bits);
          rows.back().push_back("real " + IntToHex(static_cast<long long>(bits), 16));
          break;
        }
        default: rows.back().push_back("text '" + st->ColumnText(i) + "'"); break;
      }
    }
  }
  return rows;
}

// Differences between two tables of cells, named by row and column.
std::vector<String> CellDifferences(const std::vector<std::vector<String>>& Was,
                                    const std::vector<std::vector<String>>& Is) {
  std::vector<String> out;
  if (Was.size() != Is.size()) out.push_back("rows " + IntToStr(Was.size()) + " became " + IntToStr(Is.size()));
  for (size_t r = 0; r < std::min(Was.size(), Is.size()); ++r)
    for (size_t c = 0; c < Was[r].size(); ++c)
      if (Was[r][c] != Is[r][c])
        out.push_back("row " + IntToStr(r + 1) + " column " + IntToStr(c) + ": " + Was[r][c] + " came back " + Is[r][c]);
  return out;
}

}  // namespace

// The grid over a table of Name, Note, Ratio, Price, Qty, Paid, Sold, Kind
// (keys H, T and D shown as 堂食, 外卖 and Dine) and AreaName (a lookup of
// AreaID into the areas).
class TextRoundTripTest : public DBGridEhEditTest {
 protected:
  void SetUp() override {
    DBGridEhEditTest::SetUp();
    conn->Execute("create table Lossy (ID COUNTER PRIMARY KEY, Name TEXT(60), Note MEMO, Ratio DOUBLE, "
                  "Price CURRENCY, Qty LONG, Paid YESNO, Sold DATETIME, Kind TEXT(8), AreaID LONG)");
    areas = OpenAreas(owner.get(), conn, {"大厅", "包间", "VIP", "vip", "大厅"});
    table = new TADOQuery(owner.get());
    table->SetConnection(conn);
    table->SQL()->SetText("select * from Lossy order by ID");
    auto add = [&](TField* f, const char* name) {
      f->SetFieldName(name);
      f->SetDataSet(table);
      return f;
    };
    add(new TAutoIncField(owner.get()), "ID");
    static_cast<TWideStringField*>(add(new TWideStringField(owner.get()), "Name"))->SetSize(60);
    add(new TMemoField(owner.get()), "Note");
    add(new TFloatField(owner.get()), "Ratio");
    add(new TCurrencyField(owner.get()), "Price");
    add(new TIntegerField(owner.get()), "Qty");
    add(new TBooleanField(owner.get()), "Paid");
    add(new TDateTimeField(owner.get()), "Sold");
    static_cast<TWideStringField*>(add(new TWideStringField(owner.get()), "Kind"))->SetSize(8);
    add(new TIntegerField(owner.get()), "AreaID");
    AddAreaNameLookup(owner.get(), table, areas);
    table->Open();
    source->SetDataSet(table);
  }
  // A grid of the named columns, without titles.
  TDBGridEh* Grid(std::initializer_list<const char*> Fields) {
    auto* g = Make<TDBGridEh>(10, 10, 620, 300);
    for (const char* f : Fields) {
      TColumnEh* c = g->Columns()->Add();
      c->SetFieldName(f);
      if (String(f) == "Kind") {
        for (const char* k : {"H", "T", "D"}) c->KeyList()->Add(k);
        for (const char* p : {"堂食", "外卖", "Dine"}) c->PickList()->Add(p);
      }
    }
    g->SetOptions(g->Options() - TDBGridOptions{dgTitles});
    g->SetDrawMemoText(true);
    g->SetDataSource(source);
    PumpVcl();
    return g;
  }
  // Exports the whole grid as text, writes other values over every cell of
  // its columns, imports the text and gives the cells that did not come
  // back.
  std::vector<String> RoundTrip(TDBGridEh* g) {
    const auto written = RawCells(conn, kCells);
    TMemoryStream text;
    ExportGridToStream<TDBGridEhExportAsText>(g, &text, true);
    text.SetPosition(0);
    const std::map<String, String> other = {
        {"Name", "Name = 'old'"},   {"Note", "Note = 'old'"}, {"Ratio", "Ratio = 7"},
        {"Price", "Price = 7"},     {"Qty", "Qty = 7"},       {"Paid", "Paid = 0"},
        {"Sold", "Sold = '2000-01-01 00:00:00'"},             {"Kind", "Kind = 'T'"},
        {"AreaName", "AreaID = 2"}};
    String sets;
    for (int i = 0; i < g->Columns()->Count(); ++i)
      sets += (sets.empty() ? "" : ", ") + other.at(g->Columns()->Items(i)->FieldName());
    conn->Execute("update Lossy set " + sets);
    table->Close();
    table->Open();
    ImportGridFromStream<TDBGridEhImportAsText>(g, &text, true);
    if (table->State() != dsBrowse) table->Post();
    return CellDifferences(written, RawCells(conn, kCells));
  }
  static constexpr const char* kCells = "SELECT Name, Note, Ratio, Price, Qty, Paid, Sold, Kind, AreaID FROM Lossy ORDER BY ID";
  TADOQuery* areas = nullptr;
  TADOQuery* table = nullptr;
};

// One table of the values text loses most easily: lookup texts shared by two
// areas or differing only in case and a key with no area; keys of a key
// pick list in another case and a key no list holds; NULL in a grid of one
// column, also in its last row; infinities; milliseconds; a first cell
// beginning with U+FEFF; a stored text that is no date. Every stored cell
// comes back as it was, without a box.
TEST_F(TextRoundTripTest, EveryStoredCellComesBack) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;  // nullptr: NULL
    double ratio;
    const char* sold;  // set through the field; nullptr: NULL
    const char* kind;
    int area;  // 0: NULL
  } rows[] = {
      {"\xEF\xBB\xBF" "first", inf, "2026-12-14 09:10:37.123", "h", 5},
      {"b", -inf, nullptr, "H", 4},
      {"", 0.1, "2026-12-14 00:00:00.001", "dine", 3},
      {nullptr, 1, "2026-12-15 23:59:59.999", nullptr, 99},
      {nullptr, -0.5, "2026-12-16 08:00:00", "x", 1},
  };
  for (const Row& r : rows) {
    table->Append();
    if (r.name) table->FieldByName("Name")->SetAsString(r.name);
    table->FieldByName("Ratio")->SetAsFloat(r.ratio);
    if (r.sold) table->FieldByName("Sold")->SetAsString(r.sold);
    if (r.kind) table->FieldByName("Kind")->SetAsString(r.kind);
    if (r.area) table->FieldByName("AreaID")->SetAsInteger(r.area);
    table->Post();
  }
  // A date typed with milliseconds is stored with them; a stored text that
  // is no date shows as it is.
  conn->Execute("update Lossy set Sold = '2026-02-29 00:00:00' where Name = 'b'");
  ASSERT_EQ(RawCells(conn, "SELECT Sold FROM Lossy ORDER BY ID")[0][0], "text '2026-12-14 09:10:37.123'");
  table->Close();
  table->Open();
  table->Next();
  ASSERT_EQ(table->FieldByName("Sold")->DisplayText(), "2026-02-29 00:00:00");

  {
    SCOPED_TRACE("every column");
    auto* g = Grid({"Name", "Ratio", "Sold", "Kind", "AreaName"});
    EXPECT_EQ(RoundTrip(g), std::vector<String>());
    delete g;
  }
  {
    SCOPED_TRACE("one column");
    auto* g = Grid({"Name"});
    EXPECT_EQ(RoundTrip(g), std::vector<String>());
    delete g;
  }
  EXPECT_TRUE(BoxTexts.empty()) << BoxTexts.front();

  // A key that is also a pick-list text names another key however it is
  // written: the export says which row it cannot write and writes nothing.
  table->Last();
  table->Edit();
  table->FieldByName("Kind")->SetAsString("堂食");
  table->Post();
  auto* g = Grid({"Name", "Kind"});
  TMemoryStream text;
  try {
    ExportGridToStream<TDBGridEhExportAsText>(g, &text, true);
    ADD_FAILURE() << "written: " << String(static_cast<char*>(text.Memory()), static_cast<size_t>(text.Size()));
  } catch (Exception& e) {
    EXPECT_NE(e.Message.find("第 5 行（Kind）"), String::npos) << e.Message;
  }
  EXPECT_EQ(text.Size(), 0);
}

// A grid as it comes (titles on) with a sum footer, a picture column, a
// check-box column with keys 1 and 0 holding 5 too, a pick list of doubles
// shown to one decimal, a memo the cells do not edit and dates, one of them
// a stored text that is no date: written as text and in the binary format
// under several regional formats, and read back over other values, every
// stored cell is the same, with no message. Bytes that are no UTF-8 text
// are refused before anything is written, naming their row and column.
TEST_F(TextRoundTripTest, EveryColumnKindOfADefaultGridComesBack) {
  struct Row {
    int qty, area;
    double ratio;
    const char *price, *note, *sold;
  } rows[] = {
      {0, 1, 0.25, "12.5", "第一行\r\n备注", "2026-01-02 21:10:37"},
      {2, 0, 12.345, "0.01", "", "1949-06-30 00:00:00"},
      {3, 5, 1e-7, "-3", "memo", "2026-12-31 23:59:59"},
      {1, 1, -2.5, "100", "x", "2000-02-29 08:00:00"},
  };
  for (const Row& r : rows)
    conn->Execute(String("insert into Lossy (Qty, AreaID, Ratio, Price, Note, Sold) values (") + IntToStr(r.qty) +
                  ", " + IntToStr(r.area) + ", " + FloatToStr(r.ratio) + ", " + r.price + ", '" + r.note + "', '" +
                  r.sold + "')");
  conn->Execute("update Lossy set Sold = 'not a date' where Qty = 3");
  static_cast<TFloatField*>(table->FieldByName("Ratio"))->SetDisplayFormat("0.0");
  table->Close();
  table->Open();
  auto* g = Make<TDBGridEh>(10, 10, 620, 300);
  for (const char* f : {"Qty", "AreaID", "Ratio", "Price", "Note", "Sold"}) g->Columns()->Add()->SetFieldName(f);
  TColumnEh* pictures = g->Columns()->Items(0);
  pictures->SetImageList(new TCustomImageList(owner.get(), 16, 16));
  TColumnEh* box = g->Columns()->Items(1);
  box->SetCheckboxes(true);
  for (const char* k : {"1", "0"}) box->KeyList()->Add(k);
  for (const char* p : {"0.3", "12.3"}) g->Columns()->Items(2)->PickList()->Add(p);
  g->SetFooterRowCount(1);
  g->Columns()->Items(3)->Footer()->SetValueType(fvtSum);
  g->SetDataSource(source);
  PumpVcl();
  ASSERT_EQ(pictures->ColumnKind(), ckImages);
  ASSERT_EQ(box->ColumnKind(), ckCheckbox);
  ASSERT_EQ(g->Columns()->Items(2)->ColumnKind(), ckPickList);

  const String cells = "SELECT Qty, AreaID, Ratio, Price, Note, Sold FROM Lossy ORDER BY ID";
  const auto written = RawCells(conn, cells);
  const TFormatSettings saved = FormatSettings;
  struct Restore {
    const TFormatSettings& s;
    ~Restore() { FormatSettings = s; }
  } restore{saved};
  struct Format {
    const char *date, *time;
  } formats[] = {{"M/d/yyyy", "h:nn:ss"}, {"yy-M-d", "hh:nn"}, {"yyyy-MM-dd", "ampm h:nn:ss"}};
  struct Route {
    const char* name;
    std::function<void(TStream*)> out, in;
  } routes[] = {
      {"text", [&](TStream* s) { ExportGridToStream<TDBGridEhExportAsText>(g, s, true); },
       [&](TStream* s) { ImportGridFromStream<TDBGridEhImportAsText>(g, s, true); }},
      {"binary", [&](TStream* s) { ExportGridToStream<TDBGridEhExportAsVCLDBIF>(g, s, true); },
       [&](TStream* s) { ImportGridFromStream<TDBGridEhImportAsVCLDBIF>(g, s, true); }},
  };
  for (const Format& f : formats)
    for (const Route& route : routes) {
      SCOPED_TRACE(String(route.name) + " under " + f.date + " " + f.time);
      FormatSettings.ShortDateFormat = f.date;
      FormatSettings.LongTimeFormat = f.time;
      FormatSettings.DateSeparator = f.date[1] == '/' ? '/' : '-';
      TMemoryStream data;
      route.out(&data);
      data.SetPosition(0);
      conn->Execute("update Lossy set Qty = 7, AreaID = 2, Ratio = 7, Price = 7, Note = 'old', "
                    "Sold = '2001-01-01 00:00:00'");
      table->Close();
      table->Open();
      route.in(&data);
      if (table->State() != dsBrowse) table->Post();
      EXPECT_EQ(CellDifferences(written, RawCells(conn, cells)), std::vector<String>());
      EXPECT_TRUE(BoxTexts.empty()) << BoxTexts.front();
      BoxTexts.clear();
    }

  // GBK bytes in a memo: the text export names the row and the column and
  // writes nothing.
  conn->Execute("update Lossy set Note = CAST(X'C4E3BAC3' AS TEXT) where Qty = 2");
  table->Close();
  table->Open();
  TMemoryStream text;
  try {
    ExportGridToStream<TDBGridEhExportAsText>(g, &text, true);
    ADD_FAILURE() << "written: " << String(static_cast<char*>(text.Memory()), static_cast<size_t>(text.Size()));
  } catch (Exception& e) {
    EXPECT_NE(e.Message.find("第 2 行（Note）"), String::npos) << e.Message;
  }
  EXPECT_EQ(text.Size(), 0);
}

// Rows of every field kind from a seeded generator: texts with tabs, line
// breaks, quotes, byte-order marks and Chinese, doubles of any bits,
// money, whole numbers, Booleans, dates to the millisecond, pick-list and
// lookup keys, each NULL now and then. Written as text and read back over
// other values, every stored cell is the same, bit for bit.
TEST_F(TextRoundTripTest, GeneratedRowsOfEveryKindComeBack) {
  std::mt19937_64 random(104);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* pieces[] = {"a", "Z", " ", "\t", "\r\n", "\n", "\r", "\"", "\"\"", "\xEF\xBB\xBF", "宫保", "鸡丁",
                          "🍔", ";", "\\", "INF", "2026-02-29", "0"};
  auto text = [&](int Most) {
    String t;
    for (int n = pick(Most + 1); n > 0; --n) t += pieces[pick(static_cast<int>(std::size(pieces)))];
    return t;
  };
  // Thousands of posts, each its own transaction: the test's copy of the
  // database need not wait for the disk.
  conn->FileEngine()->Prepare("PRAGMA synchronous = OFF")->Step();
  const char* kinds[] = {"H", "T", "D", "h", "t", "dine", "DINE", "X", "外卖x", ""};
  const int areaKeys[] = {1, 2, 3, 4, 5, 99, -7};
  table->DisableControls();
  for (int i = 0; i < 3000; ++i) {
    table->Append();
    auto some = [&] { return pick(8) != 0; };  // one in eight is NULL
    if (some()) table->FieldByName("Name")->SetAsVariant(Variant(text(4)));
    if (some()) table->FieldByName("Note")->SetAsVariant(Variant(text(12)));
    if (some()) {
      double d;
      do {
        const std::uint64_t bits = random();
        std::memcpy(&d, &bits, sizeof d);
      } while (std::isnan(d));
      if (pick(10) == 0) d = pick(2) ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
      table->FieldByName("Ratio")->SetAsFloat(d);
    }
    if (some())
      table->FieldByName("Price")->SetAsCurrency(Currency::FromRaw(static_cast<long long>(random() % 2000000000000000ULL) - 1000000000000000LL));
    if (some()) table->FieldByName("Qty")->SetAsInteger(static_cast<int>(static_cast<std::uint32_t>(random())));
    if (some()) table->FieldByName("Paid")->SetAsBoolean(pick(2));
    if (some()) {
      // Any millisecond from 1900 to 2100.
      const double days = 1.0 + pick(73000);
      const double ms = static_cast<double>(random() % 86400000ULL);
      table->FieldByName("Sold")->SetAsDateTime(days + ms / 86400000.0);
    }
    if (some()) table->FieldByName("Kind")->SetAsString(kinds[pick(static_cast<int>(std::size(kinds)))]);
    if (some()) table->FieldByName("AreaID")->SetAsInteger(areaKeys[pick(static_cast<int>(std::size(areaKeys)))]);
    table->Post();
  }
  table->EnableControls();
  auto* g = Grid({"Name", "Note", "Ratio", "Price", "Qty", "Paid", "Sold", "Kind", "AreaName"});
  const auto lost = RoundTrip(g);
  EXPECT_EQ(lost.size(), 0u);
  for (size_t i = 0; i < std::min<size_t>(lost.size(), 20); ++i) ADD_FAILURE() << lost[i];
  EXPECT_TRUE(BoxTexts.empty()) << BoxTexts.front();
}

// Counts and lengths of the record format are checked against the data
// before anything is allocated or looped over.
TEST_F(DBGridEhEditTest, RecordFormatRefusesCountsAndLengthsTheDataCannotHold) {
  auto* g = EditGrid();
  g->AllowedOperations = g->AllowedOperations + TDBGridEhAllowedOperations{alopAppendEh};
  auto header = [](std::int32_t n) { return String("VCLDBIF\x01", 8) + String(reinterpret_cast<char*>(&n), 4); };
  auto text = [](std::int32_t n) { return String("\x05", 1) + String(reinterpret_cast<char*>(&n), 4); };
  const String one = String("\x01\0", 2);
  struct Case {
    const char* name;
    String bytes;
  };
  const Case cases[] = {
      {"no columns", header(0) + String(46, '\x01')},
      {"negative columns", header(-3) + one},
      {"more columns than bytes", header(0x7FFFFFFF) + one},
      {"string longer than the data", header(1) + one + text(0x7FFFFFF0) + "abc"},
      {"negative string length", header(1) + one + text(-5) + "abc"},
  };
  const int before = query->RecordCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream in;
    Load(in, c.bytes);
    query->Last();
    g->SetSelectedIndex(1);
    try {
      ImportGridFromStream<TDBGridEhImportAsVCLDBIF>(g, &in, false);
      ADD_FAILURE() << "accepted";
    } catch (Exception& e) {
      EXPECT_NE(e.Message.find("Invalid VCLDBIF format"), String::npos);
    }
    if (query->State() != dsBrowse) query->Cancel();
    query->Close();
    query->Open();
    EXPECT_EQ(query->RecordCount(), before);
  }
}

// The average footer of an export is that of the exported rows.
TEST_F(DBGridEhEditTest, ExportedAverageFooterIsThatOfTheExportedRows) {
  auto* g = EditGrid();
  g->SetOptions(g->Options() - TDBGridOptions{dgTitles} + TDBGridOptions{dgMultiSelect});
  g->SetFooterRowCount(1);
  g->Columns()->Items(2)->Footer()->SetValueType(fvtAvg);
  g->Columns()->Items(1)->Footer()->SetValueType(fvtCount);
  g->SumList()->SetActive(true);
  PumpVcl();
  query->First();
  query->MoveBy(2);
  g->SelectedRows()->SetCurrentRowSelected(true);
  query->MoveBy(2);
  g->SelectedRows()->SetCurrentRowSelected(true);
  for (int i : {0, 3}) g->Columns()->Items(i)->SetVisible(false);
  TMemoryStream text;
  ExportGridToStream<TDBGridEhExportAsText>(g, &text, false);
  // The text holds the records alone.
  EXPECT_EQ(String(static_cast<char*>(text.Memory()), static_cast<size_t>(text.Size())), "A3\t3\r\nA5\t5");
  // Humans 3 and 5 of the whole 1..5: the export's average is 4, not 3.
  EXPECT_EQ(ExportedFooterRows(g, false), "2\t4");
}

// A table of its own under a grid with a sum footer, for what text brings
// into it.
class FooterRowsTest : public DBGridEhEditTest {
 protected:
  void SetUp() override {
    DBGridEhEditTest::SetUp();
    conn->Execute("create table Tally (ID COUNTER PRIMARY KEY, Label TEXT(20), Qty LONG)");
    tally = new TADOQuery(owner.get());
    tally->SetConnection(conn);
    tally->SQL()->SetText("select * from Tally order by ID");
    tally->Open();
    tallySource = new TDataSource(owner.get());
    tallySource->SetDataSet(tally);
  }
  // The grid over the columns, with a sum footer on Qty and "合计" under
  // Label.
  TDBGridEh* TallyGrid(std::initializer_list<const char*> Fields) {
    auto* g = Make<TDBGridEh>(10, 10, 400, 250);
    for (const char* f : Fields) {
      TColumnEh* c = g->Columns()->Add();
      c->SetFieldName(f);
      if (String(f) == "Qty") c->Footer()->SetValueType(fvtSum);
      if (String(f) == "Label") {
        c->Footer()->SetValueType(fvtStaticText);
        c->Footer()->SetValue("合计");
      }
    }
    g->SetFooterRowCount(1);
    g->EditActions = TDBGridEhEditActions{geaCopyEh, geaPasteEh};
    g->SetDataSource(tallySource);
    g->SetFocus();
    PumpVcl();
    return g;
  }
  void Fill(const std::vector<std::pair<String, int>>& Rows) {
    conn->Execute("delete from Tally");
    for (const auto& [label, qty] : Rows)
      conn->Execute("insert into Tally (Label, Qty) values (" + (label.empty() ? String("NULL") : QuotedStr(label)) +
                    ", " + IntToStr(qty) + ")");
    tally->Close();
    tally->Open();
  }
  std::vector<std::pair<String, int>> Rows() {
    if (tally->State() != dsBrowse) tally->Post();
    std::vector<std::pair<String, int>> rows;
    std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(conn);
    q->SQL()->SetText("select Label, Qty from Tally order by ID");
    q->Open();
    for (; !q->Eof(); q->Next()) rows.emplace_back(q->Fields()->Fields(0)->AsString(), q->Fields()->Fields(1)->AsInteger());
    return rows;
  }
  // The export written to a file, opened by a spreadsheet program and saved
  // again as tab-separated text, without a display; the saved file's name.
  String SavedAgainBySpreadsheet(TMemoryStream& Exported, bool Csv);
  TADOQuery* tally = nullptr;
  TDataSource* tallySource = nullptr;
};

// Text pasted or imported is data throughout: a row equal to the sum of
// the rows before it, or a total typed by hand, is stored as any other.
TEST_F(FooterRowsTest, UnmarkedRowsAreDataUnderASumFooter) {
  auto* g = TallyGrid({"Qty"});
  struct Case {
    const char* name;
    std::vector<int> before;
    bool paste;  // else imported as a file is
    const char* text;
    std::vector<int> after;
  };
  const Case cases[] = {
      {"pasted into Qty from the first of three 9s", {9, 9, 9}, true, "2\r\n2", {2, 2, 9}},
      {"imported into the empty grid", {}, false, "1\r\n2\r\n3", {1, 2, 3}},
      {"a total typed by hand after the rows", {}, false, "4\r\n5\r\n9\r\n", {4, 5, 9}},
      {"pasted past the last record", {9}, true, "7\r\n7", {7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<String, int>> before, after;
    for (int q : c.before) before.emplace_back(String(), q);
    for (int q : c.after) after.emplace_back(String(), q);
    Fill(before);
    tally->First();
    g->SetSelectedIndex(0);
    if (c.paste) {
      Clipboard()->SetAsText(c.text);
      Press('V', SIM_CONTROL);
    } else {
      TMemoryStream in;
      Load(in, c.text);
      ImportGridFromStream<TDBGridEhImportAsText>(g, &in, true);
    }
    EXPECT_EQ(Rows(), after);
  }
  EXPECT_TRUE(BoxTexts.empty()) << BoxTexts.front();
}

// The text export writes the records alone, no footer row, and the import
// reads them back whatever their cells hold (the footer's own words, the
// mark earlier versions began footer rows with), with one footer row, with
// two, and from a grid without footers into one with them. A text an
// earlier version wrote, its footer rows marked, brings back its records
// alone.
TEST_F(FooterRowsTest, ExportedRowsComeBackWithoutTheirFooters) {
  auto* g = TallyGrid({"Label", "Qty"});
  const std::vector<std::pair<String, int>> rows = {
      {"a", 2}, {String(1, FooterRowMark) + "b", 3}, {"", 5}, {"合计", 10}};
  struct Route {
    const char* name;
    int exported, imported;  // footer rows
  };
  const Route routes[] = {{"one footer row", 1, 1}, {"two footer rows", 2, 2}, {"exported without footers", 0, 1}};
  for (const Route& r : routes) {
    SCOPED_TRACE(r.name);
    Fill(rows);
    g->SetFooterRowCount(r.exported);
    TMemoryStream data;
    ExportGridToStream<TDBGridEhExportAsText>(g, &data, true);
    const String text(static_cast<char*>(data.Memory()), static_cast<size_t>(data.Size()));
    // The lines are the titles and the four records.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
    EXPECT_EQ(text.find(String("\n") + FooterRowMark), String::npos) << text;
    Fill({});
    g->SetFooterRowCount(r.imported);
    data.SetPosition(0);
    ImportGridFromStream<TDBGridEhImportAsText>(g, &data, true);
    EXPECT_EQ(Rows(), rows);
  }
  Fill({});
  TMemoryStream earlier;
  Load(earlier, String("Label\tQty\r\na\t2\r\n\"\x1E\"\"b\"\t3\r\n\x1E合计\t5\r\n\x1E\t\"\"\r\n"));
  ImportGridFromStream<TDBGridEhImportAsText>(g, &earlier, true);
  EXPECT_EQ(Rows(), (std::vector<std::pair<String, int>>{{"a", 2}, {"\x1E\"b", 3}}));
  EXPECT_TRUE(BoxTexts.empty()) << BoxTexts.front();
}

// An import that runs for more than a moment shows its rows in a window
// with 取消; cancelled, it leaves the table as it was, the rows written
// over and those added alike, and says so.
TEST_F(FooterRowsTest, ACancelledImportLeavesTheTableAsItWas) {
  auto* g = TallyGrid({"Label", "Qty"});
  String text;
  for (int i = 1; i <= 3000; ++i) text += "r" + IntToStr(i) + "\t" + IntToStr(i) + "\r\n";
  struct Case {
    const char* name;
    std::vector<std::pair<String, int>> before;
  };
  const Case cases[] = {{"over the records and past them", {{"x", 1}, {"y", 2}}}, {"into the empty table", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxTexts.clear();
    Fill(c.before);
    tally->First();
    g->SetSelectedIndex(0);
    TMemoryStream in;
    Load(in, text);
    {
      // 取消 pressed as soon as the window shows.
      TCancelPrintAtPage canceller(1);
      ImportGridFromStream<TDBGridEhImportAsText>(g, &in, true);
      ASSERT_TRUE(canceller.Pressed());
      EXPECT_EQ(canceller.Seen().find("正在导入：第 " + IntToStr(canceller.PagesDone()) + " 行"), 0u)
          << canceller.Seen();
    }
    EXPECT_EQ(tally->State(), dsBrowse);
    EXPECT_EQ(tally->RecordCount(), static_cast<int>(c.before.size()));
    EXPECT_EQ(Rows(), c.before);
    ASSERT_EQ(BoxTexts.size(), 1u);
    EXPECT_NE(BoxTexts[0].find("已取消导入，数据没有改变。"), String::npos) << BoxTexts[0];
    EXPECT_FALSE(conn->InTransaction());
  }
}

namespace {

// What a command writes to its output; Status its exit status.
String CommandOutput(const String& Command, int& Status) {
  String out;
  FILE* p = popen(Command.c_str(), "r");
  if (!p) {
    Status = -1;
    return out;
  }
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  Status = pclose(p);
  return out;
}

void WriteBytes(const String& Path, const String& Bytes) {
  FILE* f = fopen(Path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << Path;
  fwrite(Bytes.data(), 1, Bytes.size(), f);
  fclose(f);
}

String StreamBytes(TMemoryStream& Stream) {
  return String(static_cast<char*>(Stream.Memory()), static_cast<size_t>(Stream.Size()));
}

String Hex(const String& Text) {
  static const char digits[] = "0123456789abcdef";
  String hex;
  for (unsigned char c : Text) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// A file of this test process.
String TestFile(const char* Name) { return String(QUILLA_TEST_TMP) + "/grid_" + IntToStr(getpid()) + "_" + Name; }

}  // namespace

String FooterRowsTest::SavedAgainBySpreadsheet(TMemoryStream& Exported, bool Csv) {
  const String in = TestFile(Csv ? "sheet.csv" : "sheet.txt"), out = TestFile("saved.txt");
  WriteBytes(in, StreamBytes(Exported));
  int status = 0;
  const String said = CommandOutput("env -u DISPLAY timeout 120 ssconvert -I Gnumeric_stf:stf_csvtab "
                                    "-T Gnumeric_stf:stf_assistant "
                                    "-O 'separator=\"\t\" quoting-mode=auto eol=windows format=preserve' '" +
                                        in + "' '" + out + "' 2>&1",
                                    status);
  std::filesystem::remove(in);
  EXPECT_EQ(status, 0) << said;
  return out;
}

// The CSV export is CSV: a CSV reader reads every cell as the text the grid
// shows (double quotes, separators, tabs and line breaks inside cells,
// Chinese, no value), a record a row after the titles, with no byte a cell
// does not hold and no footer row; the CSV put on the clipboard is the same.
TEST_F(FooterRowsTest, ACsvReaderReadsTheCellsTheGridShows) {
  auto* g = TallyGrid({"Label", "Qty"});
  g->SetFooterRowCount(2);
  const std::vector<std::pair<String, int>> rows = {{"a\"b", 1},       {"x;y", 2}, {"多\r\n行", 3}, {"tab\there", 4},
                                                    {"lf\nonly", 5},  {"", 6},    {"合计", 21},   {"\"", -7}};
  Fill(rows);
  TMemoryStream csv;
  ExportGridToStream<TDBGridEhExportAsCSV>(g, &csv, true);
  const String bytes = StreamBytes(csv);
  EXPECT_EQ(bytes.find('\x1E'), String::npos);
  const String file = TestFile("export.csv"), reader = TestFile("read_csv.py");
  WriteBytes(file, bytes);
  // Each row a line, each cell its UTF-8 bytes in hexadecimal.
  WriteBytes(reader,
             "import csv, sys\n"
             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
             "    for row in csv.reader(f, delimiter=';', strict=True):\n"
             "        print(' '.join(cell.encode().hex() for cell in row))\n");
  int status = 0;
  const String read = CommandOutput("python3 '" + reader + "' '" + file + "' 2>&1", status);
  EXPECT_EQ(status, 0) << read;
  String expected = Hex("Label") + " " + Hex("Qty") + "\n";
  for (const auto& [label, qty] : rows) expected += Hex(label) + " " + Hex(IntToStr(qty)) + "\n";
  EXPECT_EQ(read, expected);
  g->Selection()->SelectAll();
  Press('C', SIM_CONTROL);
  EXPECT_EQ(ClipText(ClipFormatCsv), bytes);
  std::filesystem::remove(file);
  std::filesystem::remove(reader);
}

// A text or CSV export opened by a spreadsheet program and saved again as
// text brings back its records alone: no footer comes back as a record
// (here the last record is what a footer row would be: 合计 and the sum),
// and a label the program would run as a formula stays the text it is
// (none is computed).
TEST_F(FooterRowsTest, AFileASpreadsheetSavedAgainBringsBackItsRecordsAlone) {
  auto* g = TallyGrid({"Label", "Qty"});
  const std::vector<std::pair<String, int>> rows = {
      {"a\"b", 2}, {"宫保鸡丁", 3}, {"两\r\n行", 5},       {"x,y;z", 7},   {"", 4},    {"=1+2", 1},
      {"+1+1", 2}, {"-1+1", 3},      {"@SUM(B2:B3)", 4}, {"\t=1", 5},   {"=A1", 6}, {"合计", 42}};
  struct Route {
    const char* name;
    bool csv;
    int footers;
  };
  const Route routes[] = {{"text, one footer row", false, 1}, {"text, two footer rows", false, 2},
                          {"CSV, one footer row", true, 1}};
  for (const Route& r : routes) {
    SCOPED_TRACE(r.name);
    Fill(rows);
    g->SetFooterRowCount(r.footers);
    TMemoryStream exported;
    if (r.csv) {
      // The separator the spreadsheet program reads.
      const char separator = ExportCsvSeparator;
      ExportCsvSeparator = ',';
      ExportGridToStream<TDBGridEhExportAsCSV>(g, &exported, true);
      ExportCsvSeparator = separator;
    } else {
      ExportGridToStream<TDBGridEhExportAsText>(g, &exported, true);
    }
    String out;
    ASSERT_NO_FATAL_FAILURE(out = SavedAgainBySpreadsheet(exported, r.csv));
    Fill({});
    tally->First();
    g->SetSelectedIndex(0);
    TDBGridEhImportAsText importer;
    importer.DBGrid = g;
    importer.ImportFile(out, true);
    EXPECT_EQ(Rows(), rows);
    std::filesystem::remove(out);
  }
  EXPECT_TRUE(BoxTexts.empty()) << BoxTexts.front();
}

// A row the table refuses, wherever it lies, goes through the import's
// question as a value its field refuses does: too long for its column, a
// double quote never closed, a word where a number belongs. Yes goes on
// with the rest and asks again at the next; All goes on without asking
// again; No ends the import leaving the table as it was and says so. No
// record is ever left half-entered.
TEST_F(FooterRowsTest, RowsTheTableRefusesGoThroughTheQuestion) {
  auto* g = TallyGrid({"Label", "Qty"});
  const int count = 120;
  const std::vector<std::pair<String, int>> before = {{"x1", 101}, {"x2", 102}, {"x3", 103}};
  enum Kind { Good, TooLong, Unclosed, WrongKind };
  // Bad rows at random places, one among the records written over.
  std::mt19937 random(135);
  std::vector<Kind> kinds(count, Good);
  kinds[1] = TooLong;
  for (int placed = 0; placed < 6;) {
    const auto at = static_cast<size_t>(std::uniform_int_distribution<int>(3, count - 1)(random));
    if (kinds[at] != Good) continue;
    kinds[at] = static_cast<Kind>(1 + placed % 3);
    ++placed;
  }
  String text;
  for (int i = 0; i < count; ++i) {
    const String n = IntToStr(i + 1);
    switch (kinds[static_cast<size_t>(i)]) {
      case Good: text += "r" + n + "\t" + n; break;
      case TooLong: text += "r" + n + String(20, 'z') + "\t" + n; break;
      case Unclosed: text += "\"r" + n + "\t" + n; break;
      case WrongKind: text += "r" + n + "\tx" + n; break;
    }
    text += "\r\n";
  }
  // What each answer leaves: rows written over keep what a refused row
  // would have changed, new ones are not added; a word for the number
  // leaves the number as it was (none in a new record).
  std::vector<std::pair<String, int>> goneOn = before;
  for (int i = 0; i < count; ++i) {
    const Kind k = kinds[static_cast<size_t>(i)];
    const String n = IntToStr(i + 1);
    const bool over = i < static_cast<int>(before.size());
    if (k == TooLong || k == Unclosed) {
      if (!over) continue;
    } else if (over) {
      goneOn[static_cast<size_t>(i)] = {"r" + n, k == WrongKind ? before[static_cast<size_t>(i)].second : i + 1};
    } else {
      goneOn.emplace_back("r" + n, k == WrongKind ? 0 : i + 1);
    }
  }
  int bad = 0, firstBad = -1, notStored = 0, partly = 0;
  for (int i = 0; i < count; ++i)
    if (kinds[static_cast<size_t>(i)] != Good) {
      ++bad;
      if (firstBad < 0) firstBad = i;
      // A row the table or the reading refuses goes whole; a word for the
      // number leaves the rest of its row stored.
      if (kinds[static_cast<size_t>(i)] == WrongKind) ++partly;
      else ++notStored;
    }
  struct Answer {
    const char* name;
    BYTE key;
    size_t boxes;
    bool stored;
  };
  // Going on ends with the count of the rows passed over.
  const Answer answers[] = {{"Yes", 'Y', static_cast<size_t>(bad) + 1, true},
                            {"All", 'A', 2, true},
                            {"No", 'N', 2, false}};
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.name);
    BoxTexts.clear();
    QuestionKey = a.key;
    Fill(before);
    tally->First();
    g->SetSelectedIndex(0);
    TMemoryStream in;
    Load(in, text);
    ASSERT_NO_THROW(ImportGridFromStream<TDBGridEhImportAsText>(g, &in, true));
    EXPECT_EQ(tally->State(), dsBrowse);
    EXPECT_EQ(Rows(), a.stored ? goneOn : before);
    ASSERT_EQ(BoxTexts.size(), a.boxes);
    // The question names the line of the first bad row.
    EXPECT_EQ(BoxTexts[0].find("导入时出错：\n第 " + IntToStr(firstBad + 1) + " 行："), 0u) << BoxTexts[0];
    EXPECT_NE(BoxTexts[0].find("继续导入吗？"), String::npos) << BoxTexts[0];
    if (!a.stored) {
      EXPECT_NE(BoxTexts[1].find("已停止导入，数据没有改变。"), String::npos) << BoxTexts[1];
    } else {
      EXPECT_EQ(BoxTexts.back(), "导入完成。有 " + IntToStr(notStored) + " 行出错，没有导入。有 " + IntToStr(partly) +
                                     " 行导入了，但其中有的值出错，没有导入。");
    }
    EXPECT_FALSE(conn->InTransaction());
  }
}

// What the import holds goes while its question is shown (a column of the
// grid deleted, the grid freed): the import stops as if No had been
// answered, says so, and leaves the table as it was; nothing that went is
// read.
TEST_F(FooterRowsTest, AnImportStopsWhenItsGridOrAColumnGoes) {
  const std::vector<std::pair<String, int>> before = {{"x1", 101}, {"x2", 102}};
  // The second row's number is a word: the question comes at line 2.
  const String text = "r1\t1\r\nr2\tx2\r\nr3\t3\r\nr4\t4\r\n";
  struct Case {
    const char* name;
    bool freeGrid;
  } cases[] = {{"a column deleted", false}, {"the grid freed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* g = TallyGrid({"Label", "Qty"});
    BoxTexts.clear();
    QuestionKey = 'Y';
    Fill(before);
    tally->First();
    g->SetSelectedIndex(0);
    DuringQuestion = [&] {
      if (c.freeGrid) delete g;
      else delete g->Columns()->Items(0);
    };
    TMemoryStream in;
    Load(in, text);
    ASSERT_NO_THROW(ImportGridFromStream<TDBGridEhImportAsText>(g, &in, true));
    EXPECT_FALSE(DuringQuestion) << "no question";
    EXPECT_EQ(tally->State(), dsBrowse);
    EXPECT_EQ(Rows(), before);
    ASSERT_EQ(BoxTexts.size(), 2u);
    EXPECT_NE(BoxTexts[1].find("已停止导入，数据没有改变。"), String::npos) << BoxTexts[1];
    EXPECT_FALSE(conn->InTransaction());
    if (!c.freeGrid) delete g;
    PumpVcl();
  }
  QuestionKey = 0;
}

// An amount the money field would refuse on import (with decimals past
// 549 755 813 887.9999, as another program may store one) is not written:
// the export says which cell, in Chinese, and writes nothing; the largest
// amount the field takes goes and comes back.
TEST_F(FooterRowsTest, TextExportWritesOnlyMoneyItsImportTakes) {
  conn->Execute("create table Purse (ID COUNTER PRIMARY KEY, Amount CURRENCY)");
  auto* purse = new TADOQuery(owner.get());
  purse->SetConnection(conn);
  purse->SQL()->SetText("select * from Purse order by ID");
  auto* source = new TDataSource(owner.get());
  source->SetDataSet(purse);
  auto* g = Make<TDBGridEh>(10, 10, 400, 250);
  g->Columns()->Add()->SetFieldName("Amount");
  g->SetDataSource(source);
  const struct {
    const char* stored;
    bool written;
  } cases[] = {{"549755813887.9999", true}, {"-549755813887.9999", true}, {"549755813888.5", false},
               {"-700000000000.25", false}, {"922337203685477", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    conn->Execute("delete from Purse");
    conn->Execute("insert into Purse (Amount) values (1)");
    conn->Execute(String("insert into Purse (Amount) values (") + c.stored + ")");
    purse->Close();
    purse->Open();
    TMemoryStream text;
    if (!c.written) {
      try {
        ExportGridToStream<TDBGridEhExportAsText>(g, &text, true);
        ADD_FAILURE() << "written";
      } catch (Exception& e) {
        EXPECT_EQ(e.Message, "这些值无法写成导入时能读回的文本，没有导出任何数据：第 2 行（Amount）");
      }
      EXPECT_EQ(text.Size(), 0);
      continue;
    }
    ExportGridToStream<TDBGridEhExportAsText>(g, &text, true);
    const String written(static_cast<char*>(text.Memory()), static_cast<size_t>(text.Size()));
    EXPECT_EQ(written, String("Amount\r\n1\r\n") + c.stored);
    conn->Execute("update Purse set Amount = 3");
    purse->Close();
    purse->Open();
    text.SetPosition(0);
    ImportGridFromStream<TDBGridEhImportAsText>(g, &text, true);
    purse->First();
    purse->Next();
    EXPECT_EQ(purse->FieldByName("Amount")->AsString(), c.stored);
  }
  EXPECT_TRUE(BoxTexts.empty()) << BoxTexts.front();
}

// A label a spreadsheet would run as a formula goes to the text and CSV
// files after an apostrophe (one that begins with apostrophes before such a
// character gets one more), and the import reads the label it was; a plain
// number or any other text goes as it is.
TEST_F(FooterRowsTest, FormulaLikeCellsAreWrittenAsTextAndReadBack) {
  auto* g = TallyGrid({"Label", "Qty"});
  g->SetFooterRowCount(0);
  const struct {
    String label, text, csv;
  } cases[] = {
      {"=1+2", "'=1+2", "\"'=1+2\""},
      {"+A1", "'+A1", "\"'+A1\""},
      {"-2+3", "'-2+3", "\"'-2+3\""},
      {"@SUM(A1)", "'@SUM(A1)", "\"'@SUM(A1)\""},
      {"\t=1", "\"'\t=1\"", "\"'\t=1\""},
      {"\r\n=1", "\"'\r\n=1\"", "\"'\r\n=1\""},
      {"'=1", "''=1", "\"''=1\""},
      {"'abc", "'abc", "\"'abc\""},
      {"-12.5", "-12.5", "\"-12.5\""},
      {"+7", "+7", "\"+7\""},
      {"a=b", "a=b", "\"a=b\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Fill({{c.label, 1}});
    TMemoryStream text, csv;
    ExportGridToStream<TDBGridEhExportAsText>(g, &text, true);
    ExportGridToStream<TDBGridEhExportAsCSV>(g, &csv, true);
    const String written(static_cast<char*>(text.Memory()), static_cast<size_t>(text.Size()));
    const String csvWritten(static_cast<char*>(csv.Memory()), static_cast<size_t>(csv.Size()));
    EXPECT_EQ(written, "Label\tQty\r\n" + c.text + "\t1");
    EXPECT_EQ(csvWritten, "\"Label\";\"Qty\"\r\n" + c.csv + ";\"1\"");
    Fill({{"other", 9}});
    text.SetPosition(0);
    ImportGridFromStream<TDBGridEhImportAsText>(g, &text, true);
    EXPECT_EQ(Rows(), (std::vector<std::pair<String, int>>{{c.label, 1}}));
  }
  EXPECT_TRUE(BoxTexts.empty()) << BoxTexts.front();
}

// A double quote a row never closes takes no later row with it, also when
// a later cell opens with a quote and then a tab or a line break (as the
// text export quotes a label that begins with one): the row goes through
// the question and every other row lands on its own record.
TEST_F(FooterRowsTest, AQuoteNeverClosedKeepsToItsOwnRow) {
  auto* g = TallyGrid({"Label", "Qty"});
  const std::vector<std::pair<String, int>> before = {{"old1", 91}, {"old2", 92}, {"old3", 93},
                                                      {"old4", 94}, {"old5", 95}, {"old6", 96}};
  struct Case {
    const char* name;
    String unclosedRow;  // row 2, its quote never closed
    String openingCell;  // the label of row 4, as the file quotes it
    String label;        // that label as stored
  };
  const Case cases[] = {
      {"label, then a tab", "\"r2\t2", "\"\tr4\"", "\tr4"},
      {"label, then a line break", "\"r2\t2", "\"\r\nr4\"", "\r\nr4"},
      {"number, then a tab", "r2\t\"2", "\"\tr4\"", "\tr4"},
      {"number, then a line break", "r2\t\"2", "\"\r\nr4\"", "\r\nr4"},
  };
  QuestionKey = 'A';
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxTexts.clear();
    Fill(before);
    tally->First();
    g->SetSelectedIndex(0);
    const String text = "r1\t1\r\n" + c.unclosedRow + "\r\nr3\t3\r\n" + c.openingCell + "\t4\r\nr5\t5\r\nr6\t6\r\n";
    TMemoryStream in;
    Load(in, text);
    ASSERT_NO_THROW(ImportGridFromStream<TDBGridEhImportAsText>(g, &in, true));
    // Row 2 is passed over: its record keeps what it held.
    const std::vector<std::pair<String, int>> expected = {{"r1", 1},     {"old2", 92}, {"r3", 3},
                                                          {c.label, 4}, {"r5", 5},    {"r6", 6}};
    EXPECT_EQ(Rows(), expected);
    ASSERT_EQ(BoxTexts.size(), 2u);
    EXPECT_EQ(BoxTexts[0].find("导入时出错：\n第 2 行："), 0u) << BoxTexts[0];
    EXPECT_NE(BoxTexts[0].find("引号没有结束"), String::npos) << BoxTexts[0];
    EXPECT_EQ(BoxTexts[1], "导入完成。有 1 行出错，没有导入。");
  }
}

// A column refuses typing when it is read-only: by its own setting, else by
// the grid's or its field's. A column set writable still cannot change what
// the grid or the field refuses, and it is no tab stop over a read-only
// field.
TEST_F(DBGridEhEditTest, ColumnReadOnlyFollowsTheGridAndTheFieldUnlessSet) {
  struct Case {
    const char* what;
    bool gridReadOnly, fieldReadOnly;
    int column;  // -1 not set, else the column's own ReadOnly
    bool readOnly;  // the column's ReadOnly as read
    int tabTo;  // the column Tab goes to from the second one
    bool typed;
  } cases[] = {
      {"nothing read-only", false, false, -1, false, 2, true},
      // Every column follows the grid: no tab stops, Tab goes down a record.
      {"read-only grid", true, false, -1, true, 1, false},
      {"read-only field", false, true, -1, true, 3, false},
      {"column set read-only", false, false, 1, true, 3, false},
      {"column set writable on a read-only grid", true, false, 0, false, 2, false},
      {"column set writable over a read-only field", false, true, 0, false, 3, false},
  };
  TField* humans = query->FieldByName("CustomHumans");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    humans->ReadOnly = c.fieldReadOnly;
    auto* g = EditGrid();
    TColumnEh* column = g->Columns()->Items(2);
    g->SetReadOnly(c.gridReadOnly);
    if (c.column >= 0) column->SetReadOnly(c.column == 1);
    PumpVcl();
    EXPECT_EQ(column->ReadOnly(), c.readOnly);
    query->First();
    g->SetSelectedIndex(1);
    PumpVcl();
    Press(VK_TAB);
    EXPECT_EQ(g->SelectedIndex(), c.tabTo);
    query->First();
    PumpVcl();
    const int before = humans->AsInteger();
    ASSERT_NE(before, 9);
    const TRect cell = g->CellBounds(g->DataColToGridCol(2), g->TopDataOffset());
    ClickAt(g, cell.left + 10, cell.top + 5);
    ASSERT_EQ(g->SelectedIndex(), 2);
    Type("9");
    Press(VK_RETURN);
    EXPECT_EQ(humans->AsInteger(), c.typed ? 9 : before);
    EXPECT_EQ(query->State() != dsBrowse, c.typed);
    query->Cancel();
    humans->ReadOnly = false;
    delete g;
    PumpVcl();
  }
}

