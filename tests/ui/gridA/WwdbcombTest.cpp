// The combo box of grid family A driven as a person does: items with values
// bound to a field, dropping down with the mouse and with Alt+Down, closing
// with and without a choice, completion of typed Latin and Chinese text,
// typed values that are not in the list; and its push button and the display
// texts of radio groups and check boxes.
#include <gtest/gtest.h>

#include <memory>

#include "GridATestSupport.h"
#include "Wwdbcomb.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"
#include "wwradiogroup.h"

namespace {

void Pump() { Application->ProcessMessages(); }

struct Counter : TObject {
  int Count = 0;
  void Bump(TObject*) { ++Count; }
  // Refuses the history entry "拒绝".
  bool Refused = false;
  void AddHistory(TObject*, String Value, bool& Accept) {
    if (Value == "拒绝") Refused = true, Accept = false;
  }
};

class ComboTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(100, 100, 360, 300);
    Form->SetCaption("组合框");
    Combo = new TwwDBComboBox(Form.get());
    Combo->SetParent(Form.get());
    Combo->SetBounds(16, 16, 180, 24);
    Other = new TEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(16, 200, 120, 24);
  }
  void TearDown() override {
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    Pump();
    Form.reset();
    GridADbTest::TearDown();
  }
  void Show() {
    Form->Show();
    Pump();
    Combo->SetFocus();
    Pump();
  }
  void Key(BYTE vk, UINT mods = 0) {
    SimulateKey(vk, mods);
    Pump();
  }
  void Type(const String& text) {
    for (char c : text) {
      if (c >= 'a' && c <= 'z')
        SimulateKey(static_cast<BYTE>(c - 'a' + 'A'));
      else if (c >= 'A' && c <= 'Z')
        SimulateKey(static_cast<BYTE>(c), SIM_SHIFT);
      else
        SimulateKey(static_cast<BYTE>(c));
      Pump();
    }
  }
  // Screen point of a list entry's middle.
  POINT ListEntry(int Index) {
    TRect r = Combo->ListBox()->ItemRect(Index);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(Combo->ListBox()->Handle(), &p);
    return p;
  }
  POINT ButtonPoint() {
    POINT p{Combo->Button()->Width() / 2, Combo->Button()->Height() / 2};
    ClientToScreen(Combo->ButtonHost()->Handle(), &p);
    return p;
  }
  std::unique_ptr<TForm> Form;
  TwwDBComboBox* Combo = nullptr;
  TEdit* Other = nullptr;
};

TEST_F(ComboTest, MapListShowsTextsAndStoresValues) {
  Run("create table Members (Id integer primary key, Name varchar(20), Paid integer)");
  Run("insert into Members values (1, '张三', 0)");
  TListedQuery* q = Open("select * from Members");
  auto* ds = new TDataSource(Owner.get());
  ds->SetDataSet(q);
  Combo->SetMapList(true);
  Combo->SetStyle(csDropDownList);
  Combo->Items()->SetText("是\t1\n否\t0\n");
  Combo->SetDataSource(ds);
  Combo->SetDataField("Paid");
  Show();
  EXPECT_EQ(Combo->Text(), "否");
  // Alt+Down opens, Up moves to 是, Enter takes it and the field gets 1.
  Key(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(Combo->ListIsOpen());
  EXPECT_TRUE(Combo->Focused());  // the list never takes the focus
  Key(VK_UP);
  Key(VK_RETURN);
  EXPECT_FALSE(Combo->ListIsOpen());
  EXPECT_EQ(Combo->Text(), "是");
  Other->SetFocus();
  Pump();
  q->Post();
  EXPECT_EQ(q->FieldByName("Paid")->AsInteger(), 1);
  EXPECT_EQ(Combo->DisplayForValue("0"), "否");
  EXPECT_EQ(Combo->ValueForDisplay("是"), "1");
  EXPECT_EQ(Combo->ValueForDisplay("也许"), "");
}

TEST_F(ComboTest, DropDownByMouseAndKeysWithAndWithoutChoice) {
  Combo->Items()->SetText("汉堡\n薯条\n可乐\n鸡翅\n");
  Combo->SetReadOnly(false);
  Show();
  String dir = QUILLA_TEST_TMP;
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), dir + "/combo_closed.png"));
  // A click on the button drops the list; a click on an entry takes it.
  POINT b = ButtonPoint();
  SimulateClick(b.x, b.y);
  Pump();
  ASSERT_TRUE(Combo->ListIsOpen());
  ASSERT_TRUE(SaveScreenPng(dir + "/combo_dropped.png"));
  POINT e = ListEntry(2);
  SimulateClick(e.x, e.y);
  Pump();
  EXPECT_FALSE(Combo->ListIsOpen());
  EXPECT_EQ(Combo->Text(), "可乐");
  EXPECT_EQ(Combo->ItemIndex(), 2);
  // F4 opens, Down moves, Esc closes and gives the old text back.
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListIsOpen());
  Key(VK_DOWN);
  EXPECT_EQ(Combo->Text(), "鸡翅");
  Key(VK_ESCAPE);
  EXPECT_FALSE(Combo->ListIsOpen());
  EXPECT_EQ(Combo->Text(), "可乐");
  // A second click on the button closes the list, keeping the highlight.
  SimulateClick(b.x, b.y);
  Pump();
  ASSERT_TRUE(Combo->ListIsOpen());
  Key(VK_UP);
  SimulateClick(b.x, b.y);
  Pump();
  EXPECT_FALSE(Combo->ListIsOpen());
  EXPECT_EQ(Combo->Text(), "薯条");
  // A press outside both closes, keeping the highlighted entry.
  Key(VK_DOWN, SIM_ALT);
  Key(VK_UP);
  POINT out{0, 0};
  ClientToScreen(Form->Handle(), &out);
  SimulateClick(out.x + 300, out.y + 250);
  Pump();
  EXPECT_FALSE(Combo->ListIsOpen());
  EXPECT_EQ(Combo->Text(), "汉堡");
}

TEST_F(ComboTest, TypedValuesAreNeverLost) {
  Run("create table Dishes (Id integer primary key, Name varchar(40))");
  Run("insert into Dishes values (1, '汉堡')");
  TListedQuery* q = Open("select * from Dishes");
  auto* ds = new TDataSource(Owner.get());
  ds->SetDataSet(q);
  Combo->Items()->SetText("汉堡\n薯条\n");
  Combo->SetDataSource(ds);
  Combo->SetDataField("Name");
  Show();
  EXPECT_EQ(Combo->Text(), "汉堡");
  Combo->SelectAll();
  SimulateText("鸡肉卷");
  Pump();
  Type("XL");
  EXPECT_EQ(Combo->Text(), "鸡肉卷XL");
  // Dropping down and closing without a choice keeps what was typed.
  Key(VK_DOWN, SIM_ALT);
  Key(VK_ESCAPE);
  EXPECT_EQ(Combo->Text(), "鸡肉卷XL");
  Key(VK_F4);
  Key(VK_F4);  // closes accepting with no entry highlighted
  EXPECT_EQ(Combo->Text(), "鸡肉卷XL");
  Other->SetFocus();
  Pump();
  q->Post();
  EXPECT_EQ(q->FieldByName("Name")->AsString(), "鸡肉卷XL");

  // With MapList an editable combo keeps a text that names no entry.
  Combo->SetMapList(true);
  Combo->Items()->SetText("汉堡\tH\n薯条\tF\n");
  Combo->SetFocus();
  Pump();
  Combo->SelectAll();
  SimulateText("奶昔");
  Pump();
  Other->SetFocus();
  Pump();
  q->Post();
  EXPECT_EQ(q->FieldByName("Name")->AsString(), "奶昔");
}

TEST_F(ComboTest, CompletionOfLatinAndChineseText) {
  Combo->Items()->SetText("Smith\nSmall\n香蕉\n香肠\n苹果\n");
  Combo->SetShowMatchText(true);
  Combo->SetReadOnly(false);
  Show();
  Type("Sm");
  EXPECT_EQ(Combo->Text(), "Smith");
  EXPECT_EQ(Combo->SelText(), "ith");
  Type("a");
  EXPECT_EQ(Combo->Text(), "Small");
  EXPECT_EQ(Combo->SelText(), "ll");
  Combo->SelectAll();
  SimulateText("香");
  Pump();
  EXPECT_EQ(Combo->Text(), "香蕉");
  EXPECT_EQ(Combo->SelText(), "蕉");
  SimulateText("肠");
  Pump();
  EXPECT_EQ(Combo->Text(), "香肠");
  // A text that matches nothing is typed as it is.
  Combo->SelectAll();
  SimulateText("菠萝");
  Pump();
  EXPECT_EQ(Combo->Text(), "菠萝");

  // A drop-down list without completion: a letter selects the next entry
  // that begins with it, without regard to case.
  Combo->SetShowMatchText(false);
  Combo->SetStyle(csDropDownList);
  Combo->Items()->SetText("Apple\nnuts\nNoodles\nBread\n");
  Combo->SetItemIndex(0);
  Type("n");
  EXPECT_EQ(Combo->Text(), "nuts");
  Type("n");
  EXPECT_EQ(Combo->Text(), "Noodles");
  Type("n");
  EXPECT_EQ(Combo->Text(), "nuts");
}

// Entries that differ only in characters without a GBK code are their own
// entries: the one chosen stores its own value, and typing one completes to
// it, not to the other.
TEST_F(ComboTest, TextsDifferingOutsideGbkAreTheirOwnEntries) {
  Run("create table Portions (Id integer primary key, Size integer)");
  Run("insert into Portions values (1, 1)");
  TListedQuery* q = Open("select * from Portions");
  auto* ds = new TDataSource(Owner.get());
  ds->SetDataSet(q);
  Combo->SetSorted(false);
  Combo->SetMapList(true);
  Combo->SetStyle(csDropDownList);
  Combo->Items()->SetText("½份\t1\n¼份\t2\n");
  Combo->SetDataSource(ds);
  Combo->SetDataField("Size");
  Show();
  EXPECT_EQ(Combo->Text(), "½份");
  Key(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(Combo->ListIsOpen());
  Key(VK_DOWN);
  Key(VK_RETURN);
  EXPECT_EQ(Combo->Text(), "¼份");
  Other->SetFocus();
  Pump();
  q->Post();
  EXPECT_EQ(q->FieldByName("Size")->AsInteger(), 2);

  Combo->SetDataSource(nullptr);
  Combo->SetMapList(false);
  Combo->SetStyle(csDropDown);
  Combo->Items()->SetText("王䶮\n王㛃\n");
  Combo->SetShowMatchText(true);
  Combo->SetReadOnly(false);
  Combo->SetFocus();
  Pump();
  Combo->SelectAll();
  SimulateText("王㛃");
  Pump();
  EXPECT_EQ(Combo->Text(), "王㛃");
}

TEST_F(ComboTest, ListSizeAndPlace) {
  for (int i = 0; i < 20; ++i) Combo->Items()->Add("项目" + std::to_string(i));
  Combo->SetReadOnly(false);
  Show();
  Key(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(Combo->ListIsOpen());
  int ih = Combo->ListBox()->ItemHeight();
  EXPECT_EQ(Combo->ListBox()->Height(), 8 * ih + 4);
  RECT lr, cr;
  GetWindowRect(Combo->ListBox()->Handle(), &lr);
  GetWindowRect(Combo->Handle(), &cr);
  EXPECT_GE(lr.top, cr.bottom - 1);  // below the combo
  Key(VK_ESCAPE);
  // Near the bottom of the screen the list opens above the combo.
  int sh = GetSystemMetrics(SM_CYSCREEN);
  Form->SetBounds(100, sh - 90, 360, 80);
  Pump();
  Key(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(Combo->ListIsOpen());
  GetWindowRect(Combo->ListBox()->Handle(), &lr);
  GetWindowRect(Combo->Handle(), &cr);
  EXPECT_LE(lr.bottom, cr.top);
  Key(VK_ESCAPE);
  // Up and Down while closed move the choice.
  Combo->SetItemIndex(3);
  Key(VK_DOWN);
  EXPECT_EQ(Combo->Text(), "项目4");
  Key(VK_UP);
  Key(VK_UP);
  EXPECT_EQ(Combo->Text(), "项目2");
}

TEST_F(ComboTest, HistoryKeepsTypedEntries) {
  Combo->Items()->SetText("汉堡\n");
  Combo->SetReadOnly(false);
  Combo->HistoryList()->Enabled = true;
  Combo->HistoryList()->MRUEnabled = true;
  Combo->HistoryList()->SetFileName(String(QUILLA_TEST_TMP) + "/combo_history.ini");
  Combo->HistoryList()->Section = "Combo";
  Combo->EmptyHistory();
  Counter refuse;
  Combo->OnAddHistoryItem = TwwComboAddHistoryEvent(&refuse, &Counter::AddHistory);
  Show();
  SimulateText("薯条");
  Pump();
  Key(VK_RETURN);
  Combo->AddToHistory("  拒绝 ");
  EXPECT_TRUE(refuse.Refused);
  Combo->AddToHistory("   ");
  ASSERT_EQ(Combo->HistoryList()->List()->Count(), 1);
  EXPECT_EQ(Combo->HistoryList()->List()->Strings(0), "薯条");
  Key(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(Combo->ListIsOpen());
  // The recent entry comes first, then the items.
  EXPECT_EQ(Combo->ListBox()->Items()->Strings(0), "薯条");
  EXPECT_EQ(Combo->ListBox()->Items()->Strings(1), "汉堡");
  Key(VK_ESCAPE);
  Combo->RemoveFromHistory("薯条");
  EXPECT_EQ(Combo->HistoryList()->List()->Count(), 0);
}

// --- the push button ---------------------------------------------------------------

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(50, 50, 200, 120);
    for (auto*& b : Buttons) {
      b = new TwwComboButton(Form.get());
      b->SetParent(Form.get());
    }
    Buttons[0]->SetBounds(10, 10, 40, 30);
    Buttons[1]->SetBounds(60, 10, 40, 30);
    Form->Show();
    Pump();
  }
  void TearDown() override { Form.reset(); }
  void Press(TwwComboButton* b, int x, int y) {
    POINT p{b->Left() + x, b->Top() + y};
    ClientToScreen(Form->Handle(), &p);
    POINT d{b->Left() + 5, b->Top() + 5};
    ClientToScreen(Form->Handle(), &d);
    SimulateMouseDown(d.x, d.y);
    SimulateMouseMove(p.x, p.y);
    SimulateMouseUp(p.x, p.y);
    Pump();
  }
  std::unique_ptr<TForm> Form;
  TwwComboButton* Buttons[2] = {};
};

TEST_F(ButtonTest, GroupsAndDownState) {
  TwwComboButton* a = Buttons[0];
  TwwComboButton* b = Buttons[1];
  a->SetDown(true);
  EXPECT_FALSE(a->Down());  // no group: never stays down
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  a->SetDown(true);
  EXPECT_TRUE(a->Down());
  Press(a, 5, 5);
  EXPECT_TRUE(a->Down());  // AllowAllUp false: stays down
  // Pressing the other raises the first and passes its AllowAllUp on.
  b->SetAllowAllUp(true);
  Press(b, 5, 5);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  EXPECT_TRUE(a->AllowAllUp());
  Press(b, 5, 5);
  EXPECT_FALSE(b->Down());
  // The bottom edge counts as inside, the right edge as outside.
  Counter clicks;
  a->SetGroupIndex(0);
  a->OnClick = TNotifyEvent(&clicks, &Counter::Bump);
  Press(a, 10, a->ClientHeight());
  EXPECT_EQ(clicks.Count, 1);
  Press(a, a->ClientWidth(), 10);
  EXPECT_EQ(clicks.Count, 1);
}

TEST_F(ButtonTest, GlyphStripsAndSharedImages) {
  TwwComboButton* a = Buttons[0];
  struct Case {
    int width, before, after;
  } cases[] = {{64, 1, 4}, {80, 1, 1}, {50, 3, 3}, {32, 1, 2}};
  for (const auto& c : cases) {
    a->SetNumGlyphs(c.before);
    TBitmap g;
    g.SetSize(c.width, 16);
    a->SetGlyph(&g);
    EXPECT_EQ(a->NumGlyphs(), c.after) << c.width;
  }
  a->SetNumGlyphs(7);
  EXPECT_EQ(a->NumGlyphs(), 4);
  a->SetMargin(-2);
  EXPECT_EQ(a->Margin(), -1);
  // Two 16 x 16 glyphs share one list; both gone, the list goes too.
  TBitmap g;
  g.SetSize(16, 16);
  g.Canvas()->Brush()->SetColor(clRed);
  g.Canvas()->FillRect(TRect{2, 2, 14, 14});
  a->SetGlyph(&g);
  Buttons[1]->SetGlyph(&g);
  ASSERT_GE(a->GlyphHolder()->MakeStateImage(cbstUp), 0);
  ASSERT_GE(Buttons[1]->GlyphHolder()->MakeStateImage(cbstUp), 0);
  EXPECT_EQ(a->GlyphHolder()->List(), Buttons[1]->GlyphHolder()->List());
  EXPECT_EQ(a->GlyphHolder()->List()->Count(), 2);
  int lists = GlyphCache()->ListCount();
  TBitmap none;
  a->SetGlyph(&none);
  Buttons[1]->SetGlyph(&none);
  EXPECT_EQ(GlyphCache()->ListCount(), lists - 1);
}

// --- display values -----------------------------------------------------------------

TEST(DisplayValues, RadioGroupAndCheckBox) {
  InitApplication();
  TForm form(nullptr);
  auto* g = new TwwRadioGroup(&form);
  g->SetParent(&form);
  g->Items()->SetText("A\nB\nC\nD\n");
  g->Values()->SetText("1\n\n3\n");
  struct Case {
    int index;
    const char* value;
  } items[] = {{0, "1"}, {1, "B"}, {2, "3"}, {3, "D"}, {4, ""}, {-1, ""}};
  for (const auto& c : items) EXPECT_EQ(RadioItemValue(g, c.index), c.value) << c.index;
  struct Text {
    const char* value;
    const char* text;
  } texts[] = {{"3", "C"}, {"2", ""}, {"B", "B"}, {"D", "D"}, {"b", ""}};
  for (const auto& c : texts) EXPECT_EQ(RadioDisplayText(g, c.value), c.text) << c.value;
  auto* cb = new TwwCheckBox(&form);
  cb->ValueChecked = "Y";
  cb->ValueUnchecked = "N";
  EXPECT_EQ(CheckedDisplayText(cb), "Y");
  EXPECT_EQ(UncheckedDisplayText(cb), "N");
  cb->DisplayValueChecked = "已付";
  EXPECT_EQ(CheckedDisplayText(cb), "已付");
  auto* x = new TwwExpandButton(&form);
  Counter placed;
  x->OnPlaceInCurrentCell = TNotifyEvent(&placed, &Counter::Bump);
  SetExpandButtonExpanded(x, false);
  EXPECT_FALSE(x->Expanded());
  EXPECT_EQ(placed.Count, 0);  // already collapsed: nothing happens
  SetExpandButtonExpanded(x, true);
  EXPECT_TRUE(x->Expanded());
  EXPECT_NE(ExpandButtonDropDownMessage(), 0u);
}

}  // namespace
