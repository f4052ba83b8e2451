// The lookup combo over the scratch database, through injected keys and
// mouse: finding a member by typing, dropping down the list grid and taking
// a row, storing the key in the record, Escape, and text not in the list.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "GridATestSupport.h"
#include "../../WaitLimit.h"
#include "Wwdbgrid.h"
#include "wwtable.h"
#include "Wwcommon.h"
#include "classes/TypInfo.h"
#include "vcl/Graphics.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"
#include "wwdblook.h"
#include "Wwdbdlg.h"
#include "Wwintl.h"
#include "vcl/Grids.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "classes/Streaming.h"


namespace {

void Pump() { Application->ProcessMessages(); }

// A persistent field of the dataset, owned by Owner.
template <class TFieldClass>
TFieldClass* AddField(TComponent* Owner, TDataSet* DataSet, const char* Name, TFieldKind Kind = fkData) {
  auto* f = new TFieldClass(Owner);
  f->SetFieldName(Name);
  f->FieldKind = Kind;
  f->SetDataSet(DataSet);
  return f;
}

// A lookup field: the record's KeyFields find the lookup record whose
// LookupKeys hold them, and the field shows that record's Result field.
void AddLookupField(TComponent* Owner, TDataSet* DataSet, const char* Name, const char* KeyFields, TDataSet* Lookup,
                    const char* LookupKeys, const char* Result) {
  auto* f = new TWideStringField(Owner);
  f->SetFieldName(Name);
  f->FieldKind = fkLookup;
  f->KeyFields = KeyFields;
  f->SetLookupDataSet(Lookup);
  f->LookupKeyFields = LookupKeys;
  f->LookupResultField = Result;
  f->SetDataSet(DataSet);
}

// Counts the calls of an event.
struct EventCount : TObject {
  int Count = 0;
  void Fire(TObject*) { ++Count; }
};

struct NotInList : TObject {
  int Calls = 0;
  bool Answer = false;
  String Value;
  void Ask(TObject*, TDataSet*, String NewValue, bool& Accept) {
    ++Calls;
    Value = NewValue;
    Accept = Answer;
  }
};

class LookupTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("create table Members (Id integer primary key, Name varchar(20), Phone varchar(20))");
    Run("create table Orders (Id integer primary key, MemberId integer, Note varchar(20))");
    const char* names[] = {"张三", "王五", "李四", "Smith", "Adams", "王小明", "赵六", "Baker", "钱七", "孙八"};
    for (int i = 0; i < 10; ++i)
      Run("insert into Members values (" + std::to_string(i + 1) + ", '" + names[i] + "', '13" + std::to_string(i) +
          "')");
    Run("insert into Orders values (1, 3, '')");
    Members = Open("select * from Members order by Name");
    Orders = Open("select * from Orders");
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Orders);
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(100, 100, 380, 260);
    Form->SetCaption("会员");
    Combo = new TwwDBCustomLookupCombo(Form.get());
    Combo->SetParent(Form.get());
    Combo->SetBounds(16, 16, 180, 24);
    Combo->SetLookupTable(Members);
    Combo->SetLookupField("Id");
    Combo->Selected()->SetText("Name\t12\t姓名\nPhone\t8\t电话\n");
    Combo->SetUseTFields(false);
    Combo->ShowMatchText = true;
    Combo->SetDataSource(Source);
    Combo->SetDataField("MemberId");
    Other = new TEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(16, 200, 120, 24);
    Form->Show();
    Pump();
    Combo->SetFocus();
    Pump();
  }
  void TearDown() override {
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    Pump();
    Form.reset();
    GridADbTest::TearDown();
  }
  void Key(BYTE vk, UINT mods = 0) {
    SimulateKey(vk, mods);
    Pump();
  }
  // Runs a search the timer holds, as the pause in typing would.
  void Settle() {
    Pump();
    if (Combo->Timer()->Enabled()) Combo->DoSearch();
    Pump();
  }
  void Leave() {
    Other->SetFocus();
    Pump();
  }
  TListedQuery* Members = nullptr;
  TListedQuery* Orders = nullptr;
  TDataSource* Source = nullptr;
  std::unique_ptr<TForm> Form;
  TwwDBCustomLookupCombo* Combo = nullptr;
  TEdit* Other = nullptr;
};

TEST_F(LookupTest, ShowsTheDisplayFieldOfTheStoredKey) {
  EXPECT_EQ(Combo->Text(), "李四");
  EXPECT_EQ(Combo->LookupValue(), "3");
  Orders->Edit();
  Orders->FieldByName("MemberId")->SetAsInteger(4);
  Pump();
  EXPECT_EQ(Combo->Text(), "Smith");
  Orders->Cancel();
}

TEST_F(LookupTest, TypingFindsAMemberAndStoresTheKey) {
  Combo->SelectAll();
  SimulateText("王");
  Settle();
  EXPECT_EQ(Combo->Text(), "王五");  // completed, the rest selected
  EXPECT_EQ(Combo->SelText(), "五");
  SimulateText("小");
  Settle();
  EXPECT_EQ(Combo->Text(), "王小明");
  EXPECT_EQ(Combo->LookupValue(), "6");
  Leave();
  Orders->Post();
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), 6);
  // Latin text, without regard to case.
  Combo->SetFocus();
  Pump();
  Combo->SelectAll();
  Key('S');
  Settle();
  EXPECT_EQ(Combo->Text(), "Smith");
  Leave();
  Orders->Post();
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), 4);
}

TEST_F(LookupTest, DropDownListGridByKeysAndMouse) {
  String dir = QUILLA_TEST_TMP;
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), dir + "/lookup_closed.png"));
  Key(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(Combo->ListVisible());
  EXPECT_TRUE(Combo->Focused());
  EXPECT_EQ(Members->FieldByName("Name")->AsString(), "李四");  // the list opens on the record's member
  ASSERT_TRUE(SaveScreenPng(dir + "/lookup_dropped.png"));
  Key(VK_DOWN);
  String next = Members->FieldByName("Name")->AsString();
  EXPECT_EQ(Combo->Text(), next);
  Key(VK_RETURN);
  EXPECT_FALSE(Combo->ListVisible());
  Leave();
  Orders->Post();
  Members->Locate("Name", Variant(next), TLocateOptions{});
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), Members->FieldByName("Id")->AsInteger());

  // Escape closes and gives the text at entry back.
  Combo->SetFocus();
  Pump();
  String before = Combo->Text();
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_ESCAPE);
  EXPECT_FALSE(Combo->ListVisible());
  EXPECT_EQ(Combo->Text(), before);

  // A click on the button opens the list; a click on a row takes it.
  POINT b{Combo->Width() - 8, Combo->Height() / 2};
  ClientToScreen(Form->Handle(), &b);
  b.x += Combo->Left();
  b.y += Combo->Top();
  SimulateClick(b.x, b.y);
  Pump();
  ASSERT_TRUE(Combo->ListVisible());
  TwwPopupGrid* g = Combo->Grid();
  int rowH = g->DefaultRowHeight();
  POINT r{20, rowH / 2 + 1};
  ClientToScreen(g->Handle(), &r);
  SimulateClick(r.x, r.y);
  Pump();
  EXPECT_FALSE(Combo->ListVisible());
  String first = Combo->Text();
  Leave();
  Orders->Post();
  Members->Locate("Name", Variant(first), TLocateOptions{});
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), Members->FieldByName("Id")->AsInteger());
}

TEST_F(LookupTest, TextNotInTheListIsAskedAboutOrRestored) {
  NotInList ask;
  Combo->SelectAll();
  SimulateText("周");
  Settle();
  EXPECT_EQ(Combo->Text(), "周");
  Leave();
  // Without OnNotInList a text that names no member gives the text at entry back.
  EXPECT_EQ(Combo->Text(), "李四");
  Orders->Cancel();
  Combo->OnNotInList = TwwNotInListEvent(&ask, &NotInList::Ask);
  Combo->SetFocus();
  Pump();
  Combo->SelectAll();
  SimulateText("周九");
  Settle();
  Leave();
  EXPECT_EQ(ask.Calls, 1);
  EXPECT_EQ(ask.Value, "周九");
  EXPECT_EQ(Combo->Text(), "李四");
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), 3);
}

// OnNotInList that adds the typed text to the lookup table and accepts it.
struct AddsToTheList : TObject {
  int Calls = 0;
  void Add(TObject*, TDataSet* Table, String NewValue, bool& Accept) {
    ++Calls;
    Table->Append();
    Table->FieldByName("Id")->SetAsInteger(99);
    Table->FieldByName("Name")->SetAsString(NewValue);
    Table->Post();
    Accept = true;
  }
};

// A new member accepted through OnNotInList is the one the record gets, and
// the one the combo shows, with the list open or closed and whichever way
// the combo is left.
TEST_F(LookupTest, AcceptedNewValueIsStoredAndShown) {
  AddsToTheList adds;
  Combo->OnNotInList = TwwNotInListEvent(&adds, &AddsToTheList::Add);
  enum Leaving { ByTab, ByClick, ByPost };
  const char* names[] = {"Tab", "a click elsewhere", "posting"};
  for (bool listOpen : {false, true})
    for (Leaving way : {ByTab, ByClick, ByPost}) {
      // An open list is left by a key or a click (a click on a button that
      // posts closes the list first).
      if (listOpen && way == ByPost) continue;
      SCOPED_TRACE(String(listOpen ? "list open, " : "list closed, ") + names[way]);
      Combo->SetFocus();
      Pump();
      ASSERT_EQ(Combo->Text(), "李四");
      if (listOpen) {
        Key(VK_F4);
        ASSERT_TRUE(Combo->ListVisible());
      }
      Combo->SelectAll();
      SimulateText("Zed");
      Settle();
      ASSERT_EQ(Combo->Text(), "Zed");
      if (way == ByTab) {
        Key(VK_TAB);
      } else if (way == ByClick) {
        POINT p{Other->Width() / 2, Other->Height() / 2};
        ClientToScreen(Other->Handle(), &p);
        SimulateClick(p.x, p.y);
        Pump();
      }
      if (way != ByPost) {
        EXPECT_FALSE(Combo->ListVisible());
        EXPECT_EQ(Combo->Text(), "Zed");
      }
      ASSERT_NE(Orders->State(), dsBrowse);
      Orders->Post();
      Pump();
      EXPECT_EQ(adds.Calls, 1);
      EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), 99);
      EXPECT_EQ(Combo->Text(), "Zed");
      // The next round starts again from member 3.
      adds.Calls = 0;
      Leave();
      Orders->Edit();
      Orders->FieldByName("MemberId")->SetAsInteger(3);
      Orders->Post();
      ASSERT_TRUE(Members->Locate("Id", Variant(99), TLocateOptions{}));
      Members->Delete();
      Pump();
    }
}

// A combo whose text is only chosen, without OnNotInList: a text that names
// no member, typed after the list moved, gives back the text and the value
// shown at entry; the record keeps its member.
TEST_F(LookupTest, ListOnlyComboRestoresTheValueAtEntryForATextNotFound) {
  Combo->Style = csDropDownList;
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  Key(VK_DOWN);
  ASSERT_NE(Combo->LookupValue(), "3");
  SimulateText("周");
  Pump();
  Key(VK_RETURN);
  EXPECT_FALSE(Combo->ListVisible());
  EXPECT_EQ(Combo->Text(), "李四");
  EXPECT_EQ(Combo->LookupValue(), "3");
  Leave();
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), 3);
  Orders->Cancel();
}

TEST_F(LookupTest, GridTableIsSearchedThroughItsIndex) {
  Run("create index MembersName on Members (Name)");
  auto* table = new TwwTable(Owner.get());
  table->SetConnection(Conn);
  table->SetTableName("Members");
  table->Open();
  Combo->SetLookupTable(table);
  EXPECT_FALSE(Combo->UseValueSearch());
  Combo->SelectAll();
  SimulateText("王");
  Settle();
  // The table is switched to the index of the display field and searched there.
  EXPECT_EQ(FirstIndexFieldOf(table), "Name");
  EXPECT_EQ(Combo->SearchFieldIndexPosition(), 0);
  EXPECT_EQ(Combo->Text(), "王五");
  SimulateText("小");
  Settle();
  EXPECT_EQ(Combo->Text(), "王小明");
  EXPECT_EQ(Combo->LookupValue(), "6");
  EXPECT_FALSE(Combo->FindIndexedValue("周", "Name", true));
  EXPECT_EQ(table->FieldByName("Name")->AsString(), "王小明");  // a miss does not move the table
  Leave();
  Orders->Post();
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), 6);
}

// A table narrowed by the typed text shows all its records again when
// Backspace empties the text.
TEST_F(LookupTest, NarrowedTableIsWidenedWhenTheTextIsGone) {
  Run("create index MembersName on Members (Name)");
  auto* table = new TwwTable(Owner.get());
  table->SetConnection(Conn);
  table->SetTableName("Members");
  table->NarrowSearch = true;
  table->Open();
  Combo->SetLookupTable(table);
  Combo->Grid()->SetOptions(TwwDBLookupListOptions{loSearchOnBackspace});
  Combo->SelectAll();
  SimulateText("王");
  Settle();
  EXPECT_EQ(table->RecordCount(), 2);
  Combo->SelectAll();
  Key(VK_BACK);
  Settle();
  EXPECT_EQ(Combo->Text(), "");
  EXPECT_EQ(table->RecordCount(), 10);
}

// A table in the order of the searched field is searched by halving; the
// record found is always the one Locate finds.
TEST_F(LookupTest, OrderedTableFindsWhatLocateFinds) {
  int id = 11;
  for (const char* n : {"smith", "SMITHSON", "", "王", "smiths"})
    Run("insert into Members values (" + std::to_string(id++) + ", '" + n + "', '')");
  Run("insert into Members values (" + std::to_string(id++) + ", null, '')");
  Members->Close();
  Members->Open();
  Members->SetIndexFieldNames("Name");
  struct Case {
    const char* value;
    bool partial;
  } cases[] = {{"smi", true}, {"SMITH", false}, {"smiths", false}, {"王", true}, {"王", false}, {"王小", true},
               {"zz", true},  {"A", true},      {"钱七", false},   {"Smithsonian", true}, {"孙", true}};
  for (const auto& c : cases) {
    Members->Last();
    bool ours = Combo->FindValue(c.value, "Name", false, false, c.partial);
    int oursAt = Members->RecNo();
    Members->Last();
    TLocateOptions options{loCaseInsensitive};
    if (c.partial) options += TLocateOptions{loPartialKey, loCaseInsensitive};
    bool theirs = Members->Locate("Name", Variant(String(c.value)), options);
    EXPECT_EQ(ours, theirs) << c.value;
    EXPECT_EQ(oursAt, Members->RecNo()) << c.value;
  }
}

TEST_F(LookupTest, ListShrinksToFewRecords) {
  Combo->DropDownCount = 20;
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  EXPECT_EQ(Combo->Grid()->RowsShown(), 10);
  EXPECT_FALSE(Combo->Grid()->ShowVertScrollBar());
  int shrunk = Combo->Grid()->Height();
  Key(VK_ESCAPE);
  Combo->DropDownCount = 4;
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  EXPECT_EQ(Combo->Grid()->RowsShown(), 4);
  EXPECT_TRUE(Combo->Grid()->ShowVertScrollBar());
  EXPECT_LT(Combo->Grid()->Height(), shrunk);
  Key(VK_ESCAPE);
}

// A list shrunk to the table's few records is painted as it opens, every
// record in a row of its own, the last one whole above the bottom edge.
TEST_F(LookupTest, ShrunkListShowsEveryRecordAsItOpens) {
  Combo->DropDownCount = 20;
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  TwwPopupGrid* g = Combo->Grid();
  const String png = String(QUILLA_TEST_TMP) + "/lookup_shrunk.png";
  ASSERT_TRUE(SaveScreenPng(png));
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(LoadPngPixels(png, &pixels, &w, &h));
  RECT r;
  GetWindowRect(g->Handle(), &r);
  POINT origin{0, 0};
  ClientToScreen(g->Handle(), &origin);
  EXPECT_EQ(g->VisibleDataRowCount(), 10);
  // Each row band holds text: pixels darker than the list's background.
  const int rowH = g->DefaultRowHeight();
  std::vector<int> inked;
  for (int row = 0; row < 10; ++row) {
    int dark = 0;
    for (int y = origin.y + row * rowH; y < origin.y + (row + 1) * rowH && y < r.bottom; ++y)
      for (int x = origin.x; x < origin.x + g->ClientWidth() && x < w; ++x) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
        const int lum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        if (lum < 3 * 96) ++dark;
      }
    inked.push_back(dark);
  }
  for (int row = 0; row < 10; ++row) EXPECT_GT(inked[row], 5) << "row " << row << " of " << png;
  EXPECT_LE(origin.y + 10 * rowH, r.bottom) << "the last row fits";
  Key(VK_ESCAPE);
}

// The list's own options decide the grid's lines and titles and whether the
// drop-down keeps its height; a click below the title row takes that row.
TEST_F(LookupTest, ListOptionsShapeTheDropDown) {
  struct Case {
    TwwDBLookupListOptions options;
    bool colLines, rowLines, titles;
    int rows;
  } cases[] = {
      {{}, false, false, false, 10},
      {{loColLines, loRowLines}, true, true, false, 10},
      {{loTitles}, false, false, true, 10},
      {{loFixedDropDownHeight}, false, false, false, 12},
  };
  Combo->DropDownCount = 12;
  TwwPopupGrid* g = Combo->Grid();
  EXPECT_TRUE(g->Options().Empty());
  // Published by name, as a form file names it.
  SetSetProp(g, "Options", "[loTitles,loFixedDropDownHeight]");
  EXPECT_EQ(g->Options(), (TwwDBLookupListOptions{loTitles, loFixedDropDownHeight}));
  for (const auto& c : cases) {
    g->SetOptions(c.options);
    TwwDBGridOptions grid = g->TwwCustomDBGrid::Options();
    EXPECT_EQ(grid.Contains(wwgrid::dgColLines), c.colLines);
    EXPECT_EQ(grid.Contains(wwgrid::dgRowLines), c.rowLines);
    EXPECT_EQ(grid.Contains(wwgrid::dgTitles), c.titles);
    EXPECT_TRUE(grid.Contains(wwgrid::dgRowSelect));
    Key(VK_F4);
    ASSERT_TRUE(Combo->ListVisible());
    EXPECT_EQ(g->RowsShown(), c.rows);
    EXPECT_EQ(g->ShowVertScrollBar(), c.rows > 10);
    int t = c.titles ? 1 : 0, l = c.rowLines ? 1 : 0;
    EXPECT_EQ(g->Height(), (t * Combo->DropDownGridOptions()->TitleLines + c.rows) * (g->DefaultRowHeight() + l) +
                               3 * t + 2);
    // The last column reaches the list's right edge.
    EXPECT_GE(g->CellRect(g->ColCount() - 1, 0).right, g->ClientWidth() - 1);
    Key(VK_ESCAPE);
  }

  g->SetOptions(TwwDBLookupListOptions{loTitles, loColLines, loRowLines});
  Key(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(Combo->ListVisible());
  ASSERT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/lookup_titles.png"));
  Members->First();
  String first = Members->FieldByName("Name")->AsString();
  TRect cell = g->CellRect(0, 1);
  POINT r{cell.left + 10, (cell.top + cell.bottom) / 2};
  ClientToScreen(g->Handle(), &r);
  SimulateClick(r.x, r.y);
  Pump();
  EXPECT_FALSE(Combo->ListVisible());
  EXPECT_EQ(Combo->Text(), first);
}

// Backspace searches again only when the list asks for it.
TEST_F(LookupTest, BackspaceSearchesWithTheListOption) {
  for (bool option : {false, true}) {
    Combo->Grid()->SetOptions(option ? TwwDBLookupListOptions{loSearchOnBackspace} : TwwDBLookupListOptions{});
    Combo->SelectAll();
    SimulateText("王小");
    Settle();
    ASSERT_EQ(Combo->Text(), "王小明");
    ASSERT_EQ(Combo->LookupValue(), "6");
    Key(VK_BACK);
    Key(VK_BACK);
    EXPECT_EQ(Combo->Text(), "王");
    EXPECT_EQ(Combo->Timer()->Enabled(), option);
    Settle();
    // The search finds the first member for the shorter text, and a
    // deletion is not completed again.
    EXPECT_EQ(Combo->Text(), "王") << option;
    EXPECT_EQ(Combo->LookupValue(), option ? "2" : "6") << option;
    EXPECT_EQ(Combo->DisplayText(), option ? "王五" : "王小明") << option;
  }
}

// A press opens the list; moving on with the button held carries into the
// list, and the release there takes the row: from the button, and from the
// text of a drop-down-list combo.
TEST_F(LookupTest, PressAndDragIntoTheList) {
  for (bool onText : {false, true}) {
    Combo->Style = onText ? csDropDownList : csDropDown;
    Combo->SetFocus();
    Pump();
    POINT b{onText ? 10 : Combo->Width() - 8, Combo->Height() / 2};
    ClientToScreen(Combo->Handle(), &b);
    SimulateMouseDown(b.x, b.y);
    Pump();
    ASSERT_TRUE(Combo->ListVisible()) << onText;
    TwwPopupGrid* g = Combo->Grid();
    int rowH = g->DefaultRowHeight();
    POINT top{20, rowH / 2 + 1}, lower{20, rowH * 4 + rowH / 2};
    ClientToScreen(g->Handle(), &top);
    ClientToScreen(g->Handle(), &lower);
    SimulateMouseMove(b.x, b.y + 10);
    SimulateMouseMove(top.x, top.y);
    Pump();
    String first = Members->FieldByName("Name")->AsString();
    SimulateMouseMove(lower.x, lower.y);
    Pump();
    String picked = Members->FieldByName("Name")->AsString();
    EXPECT_NE(first, picked) << onText;
    SimulateMouseUp(lower.x, lower.y);
    Pump();
    EXPECT_FALSE(Combo->ListVisible()) << onText;
    EXPECT_EQ(Combo->Text(), picked) << onText;
    Leave();
    Orders->Post();
    Members->Locate("Name", Variant(picked), TLocateOptions{});
    EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), Members->FieldByName("Id")->AsInteger()) << onText;
  }
}

TEST_F(LookupTest, FramedComboPaintsItsFaceWhenUnfocused) {
  Combo->Frame()->SetEnabled(true);
  Combo->Frame()->NonFocusColor = clYellow;
  Leave();
  Combo->Invalidate();
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/lookup_framed.png"));
  HDC dc = GetDC(Combo->Handle());
  EXPECT_EQ(GetPixel(dc, 3, Combo->ClientHeight() - 3), ColorToRGB(clYellow));
  bool ink = false;
  for (int x = 2; x < Combo->ClientWidth() / 2; ++x)
    for (int y = 2; y < Combo->ClientHeight() - 2; ++y) {
      COLORREF p = GetPixel(dc, x, y);
      if (GetRValue(p) < 96 && GetGValue(p) < 96 && GetBValue(p) < 96) ink = true;
    }
  ReleaseDC(Combo->Handle(), dc);
  EXPECT_TRUE(ink);  // the text "李四"
  // Focused, the edit paints itself.
  Combo->SetFocus();
  Pump();
  dc = GetDC(Combo->Handle());
  EXPECT_NE(GetPixel(dc, 3, Combo->ClientHeight() - 3), ColorToRGB(clYellow));
  ReleaseDC(Combo->Handle(), dc);
}

// After Backspace or Delete took a completion away, the next letter typed
// completes the text again.
TEST_F(LookupTest, TypingOnAfterADeletionCompletesAgain) {
  for (BYTE deletion : {VK_BACK, VK_DELETE}) {
    SCOPED_TRACE(deletion == VK_BACK ? "Backspace" : "Delete");
    Combo->SelectAll();
    Key('S');
    Key('M');
    Settle();
    ASSERT_EQ(Combo->Text(), "Smith");
    ASSERT_EQ(Combo->SelText(), "ith");
    Key(deletion);
    Settle();
    EXPECT_EQ(Combo->Text(), "Sm");  // what was removed is not put back
    Key('I');
    Settle();
    EXPECT_EQ(Combo->Text(), "Smith");
    EXPECT_EQ(Combo->SelText(), "th");
  }
}

// With a picture mask, a character the mask refuses never reaches the
// text, and one it takes is searched for at once.
TEST_F(LookupTest, PictureMaskFiltersTypedCharacters) {
  Combo->Picture()->SetPictureMask("*?");  // letters only
  // Typed, and then pasted: a paste meets the mask as the keys do.
  struct Case {
    bool Paste;
    const char* Typed;
    const char* Text;
  } cases[] = {{false, "5", "李四"}, {false, "b", "Baker"}, {true, "5", "Baker"}, {true, "b", "Baker"}};
  for (const Case& c : cases) {
    Combo->SelectAll();
    TypeOrPaste(c.Typed, c.Paste);
    Pump();
    EXPECT_EQ(Combo->Text(), c.Text) << c.Typed << (c.Paste ? " pasted" : " typed");
    EXPECT_FALSE(Combo->Timer()->Enabled()) << c.Typed;  // no search left pending
  }
  Leave();
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), 8);
  Orders->Cancel();
}

// Where the typed text is the field's value (the key is shown), a character
// the field does not take is refused; a name typed to find a numeric key is
// a search text and is taken.
// Characters typed after Chinese text, or over a selected Chinese
// character, land where the caret or the selection is.
TEST_F(LookupTest, PictureMaskTypesInPlaceInChineseText) {
  Combo->Picture()->SetPictureMask("*@");
  Combo->ShowMatchText = false;
  Combo->SelectAll();
  SimulateText("汉堡包");
  Pump();
  SimulateText("1");
  Pump();
  SimulateText("2");
  Pump();
  EXPECT_EQ(Combo->Text(), "汉堡包12");
  Combo->SetSelStart(1);
  Combo->SetSelLength(1);
  EXPECT_EQ(Combo->SelText(), "堡");
  SimulateText("X");
  Pump();
  EXPECT_EQ(Combo->Text(), "汉X包12");
  Orders->Cancel();
}

TEST_F(LookupTest, CharacterTheFieldRefusesIsRefusedWhereTheTextIsTheValue) {
  Combo->ShowMatchText = false;
  struct Case {
    const char* Selected;
    BYTE Key;
    const char* Text;
  } cases[] = {
      {"", 'X', "3"},
      {"", '7', "7"},
      {"Name\t12\t姓名\n", 'X', "x"},
  };
  for (const Case& c : cases) {
    Combo->Selected()->SetText(c.Selected);
    Combo->SetLookupField("Id");
    Combo->SelectAll();
    Key(c.Key);
    EXPECT_EQ(Combo->Text(), c.Text) << c.Selected << c.Key;
    Orders->Cancel();
    Pump();
  }
}

// A held key that changes the text keeps Tab from the form until it is let
// go; the search it starts then drops the list, and Tab takes the member.
TEST_F(LookupTest, HeldKeyKeepsTabUntilItsSearchHasRun) {
  Combo->ShowMatchText = false;
  Combo->AutoDropDown = true;
  Combo->SelectAll();
  SimulateKeyDown('S');
  SimulateText("s");
  Pump();
  Key(VK_TAB);
  EXPECT_TRUE(Combo->Focused());
  EXPECT_FALSE(Combo->ListVisible());
  SimulateKeyUp('S');
  Pump();
  ASSERT_TRUE(Combo->ListVisible());
  EXPECT_EQ(Combo->DisplayText(), "Smith");
  Key(VK_TAB);
  EXPECT_FALSE(Combo->ListVisible());
  EXPECT_EQ(Combo->Text(), "Smith");
  EXPECT_TRUE(Other->Focused());
  EXPECT_EQ(Combo->SelLength(), 0);  // left, the text is shown from its start
  Orders->Post();
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), 4);

  // A key let go after the focus went elsewhere holds nothing back.
  Combo->SetFocus();
  Pump();
  Combo->SetSelStart(static_cast<int>(Combo->Text().size()));
  Combo->SetSelLength(0);
  SimulateKeyDown(VK_DELETE);  // at the end: nothing to delete
  Pump();
  Leave();
  SimulateKeyUp(VK_DELETE);
  Pump();
  Combo->SetFocus();
  Pump();
  Key(VK_TAB);
  EXPECT_TRUE(Other->Focused());
}

// Painted as a copy (a grid cell of another record), the combo shows the
// member of the record it stands for, not the text it is editing.
TEST_F(LookupTest, CopyShowsTheMemberOfItsRecord) {
  Combo->Style = csDropDownList;
  Leave();
  auto copyPixels = [this] {
    HDC dc = GetDC(Combo->Handle());
    Combo->PaintTo(dc, 0, 0);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < Combo->ClientHeight(); ++y)
      for (int x = 0; x < Combo->ClientWidth(); ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(Combo->Handle(), dc);
    return pixels;
  };
  const std::vector<COLORREF> lisi = copyPixels();
  // The record moves on without the combo hearing of it.
  Orders->DisableControls();
  Orders->Edit();
  Orders->FieldByName("MemberId")->SetAsInteger(4);
  ASSERT_EQ(Combo->Text(), "李四");
  const std::vector<COLORREF> copy = copyPixels();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/lookup_copy.png"));
  Orders->EnableControls();
  Pump();
  ASSERT_EQ(Combo->Text(), "Smith");
  const std::vector<COLORREF> smith = copyPixels();
  EXPECT_NE(smith, lisi);
  EXPECT_EQ(copy, smith);
  Orders->Cancel();
}

// Deleting the text of a key the combo shows reaches the record; a list
// over a value that may not change keeps its record under the moving keys.
TEST_F(LookupTest, DeletingAndMovingKeysFollowWhetherTheValueMayChange) {
  Combo->ShowMatchText = false;
  Combo->Selected()->Clear();
  Combo->SetLookupField("Id");
  ASSERT_EQ(Combo->Text(), "3");
  Combo->SelectAll();
  Key(VK_DELETE);
  EXPECT_EQ(Orders->State(), dsEdit);
  Leave();
  EXPECT_TRUE(Orders->FieldByName("MemberId")->IsNull());
  Orders->Cancel();
  Pump();

  Combo->SetReadOnly(true);
  Combo->SetFocus();
  Pump();
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(Combo->Text(), "3");
  Key(VK_RETURN);
  EXPECT_EQ(Combo->Text(), "3");
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), 3);
}

// With the list open, F4 and Alt with a moving key are the list's keys:
// F4 leaves it open, Alt+Down moves on as Down does.
TEST_F(LookupTest, OpenListKeepsF4AndAltMoves) {
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  Key(VK_F4);
  EXPECT_TRUE(Combo->ListVisible());
  EXPECT_EQ(Combo->Text(), "李四");
  Key(VK_DOWN);
  const String next = Combo->Text();
  ASSERT_NE(next, "李四");
  Key(VK_UP);
  ASSERT_EQ(Combo->Text(), "李四");
  Key(VK_DOWN, SIM_ALT);
  EXPECT_TRUE(Combo->ListVisible());
  EXPECT_EQ(Combo->Text(), next);
  Key(VK_RETURN);
  EXPECT_FALSE(Combo->ListVisible());
  EXPECT_EQ(Combo->Text(), next);
}

// With the list open, a text typed in another case of any script (a
// Latin letter with a mark, Greek, Cyrillic, full-width letters) moves the
// list to its member, and Enter takes that member: the combo folds case as
// the locate dialog and the filter do.
TEST_F(LookupTest, OpenListTakesTheMemberOfATextInAnotherCaseOfAnyScript) {
  const struct {
    const char* Name;
    const char* Typed;
  } cases[] = {{"Äpfel", "äp"}, {"Ωmega", "ωm"}, {"Привет", "прив"}, {"Éclair", "éc"}, {"Ｃｏｌａ", "ＣＯ"}};
  int id = 11;
  for (const auto& c : cases)
    Run("insert into Members values (" + std::to_string(id++) + ", '" + c.Name + "', '139')");
  Members->Close();
  Members->Open();
  id = 11;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    Combo->SetFocus();
    Pump();
    Key(VK_F4);
    ASSERT_TRUE(Combo->ListVisible());
    Combo->SelectAll();
    SimulateText(c.Typed);
    Settle();
    EXPECT_EQ(Members->FieldByName("Name")->AsString(), c.Name);  // the list's row
    Key(VK_RETURN);
    EXPECT_FALSE(Combo->ListVisible());
    EXPECT_EQ(Combo->Text(), c.Name);
    Leave();
    EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), id++);
    Orders->Post();
  }
}

// An open list follows its combo when the form moves.
TEST_F(LookupTest, OpenListFollowsTheMovedCombo) {
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  Form->SetLeft(Form->Left() + 60);
  Form->SetTop(Form->Top() + 30);
  Combo->Invalidate();
  Pump();
  RECT combo, list;
  GetWindowRect(Combo->Handle(), &combo);
  GetWindowRect(Combo->Grid()->Handle(), &list);
  EXPECT_EQ(list.left, combo.left);
  EXPECT_EQ(list.top, combo.bottom - 1);
  Key(VK_ESCAPE);
}

// Only a first lookup field the table lacks is refused; a missing second
// one is left out.
TEST_F(LookupTest, LookupFieldRefusesOnlyAMissingFirstField) {
  EXPECT_THROW(Combo->SetLookupField("Nothing;Id"), EInvalidOperation);
  EXPECT_NO_THROW(Combo->SetLookupField("Id;Nothing"));
  EXPECT_EQ(Combo->Text(), "李四");
  EXPECT_EQ(Combo->LookupValue(), "3");
  EXPECT_EQ(Combo->LookupValue2(), "");
}

// A lookup table that is the detail of the record's own dataset: the dishes
// of the line's kind. Moving through the lines shows each line's dish, never
// the dish of the same code in the kind the table still held.
class DetailLookupTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("create table Dishes (Kind varchar(4), Code varchar(4), Name varchar(20), primary key (Kind, Code))");
    Run("create table Lines (Id integer primary key, Kind varchar(4), DishCode varchar(4))");
    Run("insert into Dishes values ('A', '1', '宫保鸡丁'), ('A', '2', '鱼香肉丝'), ('B', '1', '红烧肉'), "
        "('B', '2', '清蒸鱼')");
    Run("insert into Lines values (1, 'A', '2'), (2, 'B', '1'), (3, 'B', '2'), (4, 'A', '1')");
    Lines = Open("select * from Lines order by Id");
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Lines);
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(100, 100, 300, 200);
    Combo = new TwwDBCustomLookupCombo(Form.get());
    Combo->SetParent(Form.get());
    Combo->SetBounds(16, 16, 180, 24);
    // The combo hears of a move of the lines before the dishes follow.
    Combo->SetDataSource(Source);
    Dishes = new TwwTable(Owner.get());
    Dishes->SetConnection(Conn);
    Dishes->SetTableName("Dishes");
    Dishes->SetIndexFieldNames("Kind;Code");
    Dishes->SetMasterSource(Source);
    Dishes->SetMasterFields("Kind");
    Dishes->Open();
    Combo->SetLookupTable(Dishes);
    Combo->SetLookupField("Code");
    Combo->Selected()->SetText("Name\t10\t菜品\n");
    Combo->SetUseTFields(false);
    Combo->SetDataField("DishCode");
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    Form.reset();
    GridADbTest::TearDown();
  }
  // The combo on a lookup field of the lines (by kind and code).
  TListedQuery* LinkLines() {
    TListedQuery* all = Open("select * from Dishes");
    TListedQuery* lines = Open("select * from Lines order by Id");
    lines->Close();
    AddField<TIntegerField>(Owner.get(), lines, "Id");
    for (const char* name : {"Kind", "DishCode"}) AddField<TWideStringField>(Owner.get(), lines, name);
    AddLookupField(Owner.get(), lines, "DishName", "Kind;DishCode", all, "Kind;Code", "Name");
    lines->Open();
    Source->SetDataSet(lines);
    Combo->SetLookupField("Kind;Code");
    Combo->SetDataField("DishName");
    EXPECT_TRUE(Combo->IsLinkedDataField());
    return lines;
  }
  TListedQuery* Lines = nullptr;
  TwwTable* Dishes = nullptr;
  TDataSource* Source = nullptr;
  std::unique_ptr<TForm> Form;
  TwwDBCustomLookupCombo* Combo = nullptr;
};

TEST_F(DetailLookupTest, ShowsTheDishOfEachLinesKind) {
  ASSERT_TRUE(Combo->HasMasterLookupTable());
  const char* expected[] = {"鱼香肉丝", "红烧肉", "清蒸鱼", "宫保鸡丁"};
  Lines->First();
  for (const char* name : expected) {
    Application->ProcessMessages();
    EXPECT_EQ(Combo->Text(), name) << Lines->FieldByName("Id")->AsInteger();
    EXPECT_EQ(Combo->LookupValue(), Lines->FieldByName("DishCode")->AsString());
    Lines->Next();
  }
  Lines->First();
  Application->ProcessMessages();
  EXPECT_EQ(Combo->Text(), "鱼香肉丝");
}

TEST_F(DetailLookupTest, PickingADishWritesItsCodeForTheLinesKind) {
  Lines->Next();  // kind B, dish 1
  Combo->SetFocus();
  Application->ProcessMessages();
  SimulateKey(VK_F4, 0);
  Application->ProcessMessages();
  ASSERT_TRUE(Combo->ListVisible());
  EXPECT_EQ(Dishes->RecordCount(), 2);
  SimulateKey(VK_DOWN, 0);
  SimulateKey(VK_RETURN, 0);
  Application->ProcessMessages();
  EXPECT_EQ(Combo->Text(), "清蒸鱼");
  Lines->Post();
  EXPECT_EQ(Lines->FieldByName("DishCode")->AsString(), "2");
  EXPECT_EQ(Lines->FieldByName("Kind")->AsString(), "B");
}

// A lookup field of the line (kind and code) over the detail table: the
// combo shows the field's text and a picked dish writes its code; the kind
// is the master's and stays.
TEST_F(DetailLookupTest, LinkedFieldTakesThePickedDishCode) {
  TListedQuery* lines = LinkLines();
  Application->ProcessMessages();
  EXPECT_EQ(Combo->Text(), "鱼香肉丝");
  lines->Next();
  Application->ProcessMessages();
  EXPECT_EQ(Combo->Text(), "红烧肉");
  Combo->SetFocus();
  Application->ProcessMessages();
  SimulateKey(VK_F4, 0);
  Application->ProcessMessages();
  ASSERT_TRUE(Combo->ListVisible());
  SimulateKey(VK_DOWN, 0);
  SimulateKey(VK_RETURN, 0);
  Application->ProcessMessages();
  EXPECT_EQ(lines->FieldByName("DishCode")->AsString(), "2");
  EXPECT_EQ(lines->FieldByName("Kind")->AsString(), "B");
  lines->Post();
  Application->ProcessMessages();
  EXPECT_EQ(Combo->Text(), "清蒸鱼");
  EXPECT_EQ(lines->FieldByName("DishCode")->AsString(), "2");
}

// A lookup field whose record may not go into edit keeps its dish while the
// list is open: the arrows do not move it.
TEST_F(DetailLookupTest, ArrowsLeaveALinkedFieldThatMayNotChange) {
  TListedQuery* lines = LinkLines();
  Source->AutoEdit = false;
  Combo->SetFocus();
  Application->ProcessMessages();
  ASSERT_EQ(Combo->Text(), "鱼香肉丝");
  SimulateKey(VK_F4, 0);
  Application->ProcessMessages();
  ASSERT_TRUE(Combo->ListVisible());
  SimulateKey(VK_UP, 0);
  Application->ProcessMessages();
  EXPECT_EQ(Combo->Text(), "鱼香肉丝");
  SimulateKey(VK_RETURN, 0);
  Application->ProcessMessages();
  EXPECT_EQ(lines->State(), dsBrowse);
  EXPECT_EQ(lines->FieldByName("DishCode")->AsString(), "2");
  EXPECT_EQ(Combo->Text(), "鱼香肉丝");
}

// The combo's lookup list follows the data record for each kind of data
// field: a plain key field, a lookup field of the record (by its key
// fields) and a calculated field (by the dataset's lookup link), over a
// table of the grid family and over a query.
TEST_F(GridADbTest, ListPositionsOnPlainLinkedAndCalculatedFields) {
  Run("create table Kinds (KindNo integer primary key, Title varchar(20))");
  const char* titles[] = {"饮料", "小食", "主食", "甜品", "汤", "套餐"};
  for (int i = 0; i < 6; ++i) Run("insert into Kinds values (" + std::to_string(i + 1) + ", '" + titles[i] + "')");
  Run("create table Dish (Id integer primary key, Name varchar(20), KindNo integer)");
  Run("insert into Dish values (1, '可乐', 1), (2, '汉堡', 6), (3, '蛋挞', 4), (4, '新品', 99)");
  TListedQuery* kindsQuery = Open("select * from Kinds order by Title");  // opens the connection
  auto* kindsTable = new TwwTable(Owner.get());
  kindsTable->SetConnection(Conn);
  kindsTable->SetTableName("Kinds");
  kindsTable->SetIndexFieldNames("KindNo");
  kindsTable->Open();
  // The data record: persistent fields with a lookup field and a calculated
  // one whose lookup link the dataset keeps.
  auto* dishes = new TwwTable(Owner.get());
  dishes->SetConnection(Conn);
  dishes->SetTableName("Dish");
  dishes->SetIndexFieldNames("Id");
  AddField<TIntegerField>(Owner.get(), dishes, "Id");
  AddField<TWideStringField>(Owner.get(), dishes, "Name");
  AddField<TIntegerField>(Owner.get(), dishes, "KindNo");
  AddLookupField(Owner.get(), dishes, "KindTitle", "KindNo", kindsQuery, "KindNo", "Title");
  AddField<TWideStringField>(Owner.get(), dishes, "KindCalc", fkCalculated);
  dishes->LookupFields()->Add("KindCalc;;Kinds;Title");
  dishes->LookupLinks()->Add("KindNo;KindNo");
  dishes->Open();
  auto* source = new TDataSource(Owner.get());
  source->SetDataSet(dishes);
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(100, 100, 320, 240);
  form->SetCaption("菜品类别");
  form->Show();

  struct Case {
    const char* DataField;
    TDataSet* Lookup;
    bool Linked;
  } cases[] = {
      {"KindNo", kindsTable, false},    {"KindNo", kindsQuery, false},   {"KindTitle", kindsTable, true},
      {"KindTitle", kindsQuery, true},  {"KindCalc", kindsTable, true},  {"KindCalc", kindsQuery, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.DataField) + (c.Lookup == kindsTable ? " over the table" : " over the query"));
    auto* combo = new TwwDBCustomLookupCombo(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(16, 16, 180, 24);
    combo->SetLookupTable(c.Lookup);
    combo->SetLookupField("KindNo");
    // A plain field shows the first Selected field; a linked one its link's
    // result field, with Selected empty.
    if (!c.Linked) combo->Selected()->SetText("Title\t12\t类别\n");
    combo->SetUseTFields(false);
    combo->SetDataSource(source);
    combo->SetDataField(c.DataField);
    Pump();
    ASSERT_EQ(combo->IsLinkedDataField(), c.Linked);
    ASSERT_TRUE(combo->DisplayField());
    EXPECT_EQ(combo->DisplayField()->FieldName, "Title");
    const std::pair<int, const char*> records[] = {{2, "套餐"}, {3, "甜品"}, {1, "饮料"}, {4, ""}};
    for (const auto& [dish, title] : records) {
      dishes->Locate("Id", Variant(dish), {});
      c.Lookup->First();
      const bool found = combo->PositionOnDataValue();
      const String key = dishes->FieldByName("KindNo")->AsString();
      EXPECT_EQ(found, *title != 0) << dish;
      if (*title) {
        EXPECT_EQ(c.Lookup->FieldByName("KindNo")->AsString(), key) << dish;
        EXPECT_EQ(c.Lookup->FieldByName("Title")->AsString(), title) << dish;
        EXPECT_EQ(combo->LookupValue(), key) << dish;
      } else if (c.Linked) {
        EXPECT_EQ(combo->LookupValue(), "") << dish;  // not found: cleared
      }
    }
    // Dropped down on a linked record, the list shows that record chosen.
    combo->DropDownCount = 4;
    dishes->Locate("Id", Variant(2), {});
    combo->SetFocus();
    Pump();
    SimulateKey(VK_F4, 0);
    Pump();
    ASSERT_TRUE(combo->ListVisible());
    EXPECT_EQ(c.Lookup->FieldByName("Title")->AsString(), "套餐");
    Pump();
    if (c.DataField == String("KindTitle") && c.Lookup == kindsQuery) {
      ASSERT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/lookup_list_dropped.png"));
    }
    SimulateKey(VK_ESCAPE, 0);
    Pump();
    EXPECT_FALSE(combo->ListVisible());
    delete combo;
  }
}

// A detail lookup table that is opened again (its layout changes) holds new
// records: the combo shows the record's dish again and the table stands on it.
TEST_F(DetailLookupTest, LayoutChangeOfTheDetailTableShowsTheRecordAgain) {
  Lines->First();  // kind A, dish 2
  Application->ProcessMessages();
  ASSERT_EQ(Combo->Text(), "鱼香肉丝");
  Dishes->Close();
  Dishes->Open();
  Application->ProcessMessages();
  EXPECT_EQ(Combo->Text(), "鱼香肉丝");
  EXPECT_EQ(Combo->LookupValue(), "2");
  EXPECT_EQ(Dishes->FieldByName("Code")->AsString(), "2");
  // Not while the library itself moves the table.
  Dishes->InFindRecordCount = 1;
  Dishes->Close();
  Dishes->Open();
  Dishes->InFindRecordCount = 0;
  EXPECT_EQ(Dishes->FieldByName("Code")->AsString(), "1");
}

// The member type of a member of the staged database: typing finds the type
// by its name and the member record keeps the type's key.
TEST_F(GridADbTest, StagedMemberTypeIsFoundByTypingAndStoredByKey) {
  std::filesystem::copy_file(std::filesystem::path(GRIDA_STAGE_DIR) / "DataBase/ZTHVKCDB.dat", Path.c_str(),
                             std::filesystem::copy_options::overwrite_existing);
  TListedQuery* types = Open("select * from MemInfoType where IsDelete = false order by MemTypeName");
  TListedQuery* members = Open("select * from MemberInfo where MemberCode = '13800001'");
  auto* source = new TDataSource(Owner.get());
  source->SetDataSet(members);
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(100, 100, 300, 200);
  auto* combo = new TwwDBCustomLookupCombo(form.get());
  combo->SetParent(form.get());
  combo->SetBounds(16, 16, 180, 24);
  combo->SetLookupTable(types);
  combo->SetLookupField("MemTypeID");
  combo->Selected()->SetText("MemTypeName\t12\t会员类型\n");
  combo->SetUseTFields(false);
  combo->ShowMatchText = true;
  combo->SetDataSource(source);
  combo->SetDataField("MemTypeID");
  auto* other = new TEdit(form.get());
  other->SetParent(form.get());
  other->SetBounds(16, 100, 120, 24);
  form->Show();
  combo->SetFocus();
  Pump();
  EXPECT_EQ(combo->Text(), "金卡会员");
  combo->SelectAll();
  SimulateText("银");
  Pump();
  combo->DoSearch();
  EXPECT_EQ(combo->Text(), "银卡会员");
  other->SetFocus();
  Pump();
  members->Post();
  members->Requery();
  EXPECT_EQ(members->FieldByName("MemTypeID")->AsString(), "101");
  EXPECT_EQ(combo->Text(), "银卡会员");
  form.reset();
}

// Esc with the list closed gives back the text and value shown on entry and
// the record forgets the typing; the form's cancel button does not see that
// Esc, but sees the next one.
TEST_F(LookupTest, EscapeGivesBackWhatWasShownOnEntry) {
  EventCount cancelled;
  auto* cancel = new TButton(Form.get());
  cancel->SetParent(Form.get());
  cancel->SetBounds(200, 200, 80, 24);
  cancel->SetCancel(true);
  cancel->OnClick = TNotifyEvent(&cancelled, &EventCount::Fire);
  Combo->ShowMatchText = false;
  Combo->SetFocus();
  Pump();
  ASSERT_EQ(Combo->Text(), "李四");
  Combo->SelectAll();
  Key('T');
  Key('W');
  Settle();
  ASSERT_EQ(Combo->Text(), "tw");
  ASSERT_TRUE(Combo->Modified());
  Key(VK_ESCAPE);
  EXPECT_EQ(Combo->Text(), "李四");
  EXPECT_EQ(Combo->LookupValue(), "3");
  EXPECT_FALSE(Combo->Modified());
  EXPECT_EQ(cancelled.Count, 0);
  Leave();
  if (Orders->State() != dsBrowse) Orders->Post();
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), 3);
  EXPECT_EQ(Combo->Text(), "李四");
  // Unchanged, Esc is the form's.
  Combo->SetFocus();
  Pump();
  Key(VK_ESCAPE);
  EXPECT_EQ(cancelled.Count, 1);
  EXPECT_EQ(Combo->Text(), "李四");
}

// A borderless combo (a multi-line edit, which keeps Enter and Esc from the
// form) hands them to its parent: the form's default and cancel buttons.
TEST_F(LookupTest, BorderlessComboLetsTheFormHaveEnterAndEsc) {
  EventCount ok, cancelled;
  auto button = [&](int x, bool isDefault, EventCount& clicks) {
    auto* b = new TButton(Form.get());
    b->SetParent(Form.get());
    b->SetBounds(x, 200, 70, 24);
    if (isDefault)
      b->SetDefault(true);
    else
      b->SetCancel(true);
    b->OnClick = TNotifyEvent(&clicks, &EventCount::Fire);
  };
  button(150, true, ok);
  button(230, false, cancelled);
  Combo->SetBorderStyle(bsNone);
  Combo->SetFocus();
  Pump();
  ASSERT_TRUE(GetWindowLong(Combo->Handle(), GWL_STYLE) & ES_MULTILINE);
  Key(VK_RETURN);
  EXPECT_EQ(ok.Count, 1);
  Key(VK_ESCAPE);
  EXPECT_EQ(cancelled.Count, 1);
  EXPECT_EQ(Combo->Text(), "李四");
}

// Unfocused, a combo with a transparent frame shows its parent through; with
// the focus it is the plain edit again.
TEST_F(LookupTest, TransparentFrameShowsTheParentUntilFocused) {
  Form->SetColor(clYellow);
  Combo->Frame()->SetEnabled(true);
  Combo->Frame()->SetTransparent(true);
  Leave();
  Form->Invalidate();
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/lookup_transparent.png"));
  auto pixel = [&] {
    HDC dc = GetDC(Form->Handle());
    COLORREF p = GetPixel(dc, Combo->Left() + Combo->Width() / 2 + 20, Combo->Top() + Combo->Height() / 2);
    ReleaseDC(Form->Handle(), dc);
    return p;
  };
  EXPECT_TRUE(GetWindowLong(Combo->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
  EXPECT_EQ(pixel(), ColorToRGB(clYellow));
  Combo->SetFocus();
  Pump();
  EXPECT_FALSE(GetWindowLong(Combo->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
  EXPECT_EQ(pixel(), ColorToRGB(clWindow));
  Leave();
  EXPECT_TRUE(GetWindowLong(Combo->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT);
  EXPECT_EQ(Combo->Text(), "李四");
}

// With AllowClearKey, Delete on the whole text empties the value; the
// record takes the empty value when the combo is left.
TEST_F(LookupTest, ClearKeyEmptiesTheValue) {
  Combo->AllowClearKey = true;
  Combo->SetFocus();
  Pump();
  Combo->SelectAll();
  Key(VK_DELETE);
  EXPECT_EQ(Combo->Text(), "");
  EXPECT_EQ(Combo->LookupValue(), "");
  Leave();
  if (Orders->State() != dsBrowse) Orders->Post();
  EXPECT_TRUE(Orders->FieldByName("MemberId")->IsNull());
}

// Inside a grid, with the list closed, the grid's moving keys go to the grid;
// Alt+Down still opens the list.
TEST_F(LookupTest, MovingKeysInsideAGridGoToTheGrid) {
  auto* grid = new TStringGrid(Form.get());
  grid->SetParent(Form.get());
  grid->SetBounds(10, 60, 300, 120);
  grid->SetRowCount(6);
  Combo->SetParent(grid);
  Combo->SetBounds(2, 2, 180, 24);
  Pump();
  Combo->SetFocus();
  Pump();
  const int row = grid->Row();
  Key(VK_DOWN);
  EXPECT_TRUE(grid->Focused());
  EXPECT_EQ(grid->Row(), row + 1);
  Combo->SetFocus();
  Pump();
  Key(VK_DOWN, SIM_ALT);
  EXPECT_TRUE(Combo->ListVisible());
  EXPECT_EQ(grid->Row(), row + 1);
  Key(VK_ESCAPE);
  EXPECT_FALSE(Combo->ListVisible());
}

// Inside a data grid the grid is told that its cell editor starts while the
// combo puts the record into edit, and told so no longer afterwards.
TEST_F(LookupTest, PuttingTheRecordIntoEditTellsTheGridAround) {
  struct Watch : TObject {
    TwwDBGrid* Grid = nullptr;
    std::vector<bool> Seen;
    void BeforeEdit(TDataSet*) { Seen.push_back(Grid->InPlaceEditStarting); }
  } watch;
  auto* grid = new TwwDBGrid(Form.get());
  grid->SetParent(Form.get());
  grid->SetBounds(10, 60, 300, 120);
  watch.Grid = grid;
  Orders->BeforeEdit = TDataSetNotifyEvent(&watch, &Watch::BeforeEdit);
  Combo->SetParent(grid);
  Combo->SetBounds(2, 2, 180, 24);
  Pump();
  Combo->SetFocus();
  Pump();
  Key(VK_DELETE);
  ASSERT_FALSE(watch.Seen.empty()) << "the record was not put into edit";
  EXPECT_TRUE(watch.Seen.front());
  EXPECT_FALSE(grid->InPlaceEditStarting);
  Orders->BeforeEdit = {};
}

// The mouse coming over the combo (also over its button) and going away is
// told once each way.
TEST_F(LookupTest, MouseEnterAndLeaveAreToldOnce) {
  EventCount entered, left;
  Combo->OnMouseEnter = TNotifyEvent(&entered, &EventCount::Fire);
  Combo->OnMouseLeave = TNotifyEvent(&left, &EventCount::Fire);
  auto at = [&](TControl* c, int x, int y) {
    POINT p{x, y};
    ClientToScreen(c == Combo ? Combo->Handle() : Form->Handle(), &p);
    SimulateMouseMove(p.x, p.y);
    Pump();
  };
  at(Form.get(), 300, 150);
  at(Combo, 10, 8);
  EXPECT_EQ(entered.Count, 1);
  at(Combo, Combo->ClientWidth() - 6, 8);  // over the button
  EXPECT_EQ(entered.Count, 1);
  EXPECT_EQ(left.Count, 0);
  at(Form.get(), 300, 150);
  EXPECT_EQ(entered.Count, 1);
  EXPECT_EQ(left.Count, 1);
}

// The looks of the button: the plain arrow with its raised edge; flat and
// transparent arrows that show the small drop-down glyph and no edge until
// the combo has the focus; an ellipsis; a custom glyph; a wider button.
TEST_F(LookupTest, ButtonLooks) {
  Combo->SetParent(nullptr);
  struct Look {
    const char* Name;
    TwwComboButtonStyle Style;
    bool Flat, Transparent;
    int Width;
  } looks[] = {
      {"arrow", cbsDownArrow, false, false, 0},        {"flat", cbsDownArrow, true, false, 0},
      {"transparent", cbsDownArrow, false, true, 0},   {"ellipsis", cbsEllipsis, false, false, 0},
      {"flat_ellipsis", cbsEllipsis, true, false, 0},  {"custom", cbsCustom, false, false, 30},
  };
  TBitmap red;
  red.SetSize(8, 8);
  red.Canvas()->Brush()->SetColor(clRed);
  red.Canvas()->FillRect(TRect{0, 0, 8, 8});
  red.Canvas()->SetPixels(0, 7, clWhite);  // the glyph's see-through colour
  std::vector<TwwDBCustomLookupCombo*> combos;
  int y = 8;
  for (const Look& l : looks) {
    auto* c = new TwwDBCustomLookupCombo(Form.get());
    c->SetParent(Form.get());
    c->SetBounds(16, y, 160, 24);
    y += 30;
    c->SetLookupTable(Members);
    c->SetLookupField("Id");
    c->Selected()->SetText("Name\t12\t姓名\n");
    c->SetButtonStyle(l.Style);
    c->ButtonEffects()->SetFlat(l.Flat);
    c->ButtonEffects()->SetTransparent(l.Transparent);
    if (l.Style == cbsCustom) c->SetButtonGlyph(&red);
    c->SetButtonWidth(l.Width);
    combos.push_back(c);
  }
  Other->SetFocus();
  Pump();
  for (auto* c : combos) c->Invalidate();
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/lookup_buttons.png"));
  // The button's pixels, read on the holder.
  struct Pixels {
    COLORREF Edge;  // just inside the bottom right corner
    int Dark = 0;   // near-black pixels in the middle third
    int Red = 0;
  };
  auto read = [](TwwDBCustomLookupCombo* c) {
    TBtnWinControl* h = c->ButtonHolder();
    TwwLookupComboButton* b = c->Button();
    HDC dc = GetDC(h->Handle());
    Pixels p;
    p.Edge = GetPixel(dc, b->Left() + b->Width() - 1, b->Top() + b->Height() - 1);
    for (int x = b->Left() + b->Width() / 3; x < b->Left() + 2 * b->Width() / 3; ++x)
      for (int yy = b->Top() + b->Height() / 4; yy < b->Top() + 3 * b->Height() / 4; ++yy) {
        COLORREF px = GetPixel(dc, x, yy);
        if (GetRValue(px) < 64 && GetGValue(px) < 64 && GetBValue(px) < 64) ++p.Dark;
        if (px == RGB(255, 0, 0)) ++p.Red;
      }
    ReleaseDC(h->Handle(), dc);
    return p;
  };
  const COLORREF shadow = ColorToRGB(cl3DDkShadow);
  for (std::size_t i = 0; i < combos.size(); ++i) {
    SCOPED_TRACE(looks[i].Name);
    TwwDBCustomLookupCombo* c = combos[i];
    const Pixels p = read(c);
    const bool effects = looks[i].Flat || looks[i].Transparent;
    const bool arrowGlyph = looks[i].Style == cbsDownArrow && effects;
    EXPECT_EQ(!c->ButtonGlyph()->Empty(), arrowGlyph || looks[i].Style == cbsCustom);
    // A flat button at rest has no edge; the others are raised.
    if (looks[i].Flat) {
      EXPECT_NE(p.Edge, shadow);
    } else if (!looks[i].Transparent) {
      EXPECT_EQ(p.Edge, shadow);
    }
    EXPECT_GT(looks[i].Style == cbsCustom ? p.Red : p.Dark, 0);
  }
  EXPECT_EQ(combos[5]->Button()->Width(), 30);
  EXPECT_EQ(combos[5]->ButtonHolder()->Width(), 30);
  // Focused, the flat button shows its edge.
  combos[1]->SetFocus();
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/lookup_buttons_focused.png"));
  EXPECT_EQ(read(combos[1]).Edge, shadow);
  // Without the effects the arrow draws its own face again.
  combos[1]->ButtonEffects()->SetFlat(false);
  EXPECT_TRUE(combos[1]->ButtonGlyph()->Empty());
}

// What a form may say about the combo comes back from its form text.
TEST_F(LookupTest, PublishedPropertiesComeBackFromTheFormText) {
  auto* controller = new TwwController(Form.get());
  controller->SetName("ctlFrames");
  auto* images = new TImageList(Form.get());
  images->SetName("imgKinds");
  Combo->SetName("cboMember");
  Combo->SeqSearchOptions = TwwSeqSearchOptions{ssoEnabled, ssoCaseSensitive};
  Combo->Frame()->SetEnabled(true);
  Combo->Frame()->NonFocusColor = clYellow;
  Combo->SetImageList(images);
  Combo->DisableThemes = true;
  // A controller hands its frame to the combo, also as both are read.
  auto* kinds = new TwwDBCustomLookupCombo(Form.get());
  kinds->SetName("cboKind");
  kinds->SetParent(Form.get());
  controller->Frame()->SetEnabled(true);
  controller->Frame()->NonFocusColor = clAqua;
  kinds->SetController(controller);
  EXPECT_TRUE(kinds->Frame()->Enabled());
  Combo->ButtonEffects()->SetFlat(true);
  Combo->SetButtonWidth(22);
  Combo->SetCharCase(ecUpperCase);
  Combo->SetMaxLength(12);
  Combo->SetAutoSelect(false);
  kinds->SetBorderStyle(bsNone);
  kinds->SetAutoSize(false);
  const String text = WriteComponentText(Form.get());
  for (const char* name : {"SeqSearchOptions", "Controller", "ImageList", "DisableThemes", "Frame.Enabled",
                           "ButtonEffects.Flat", "ButtonWidth"})
    EXPECT_NE(text.find(name), String::npos) << name;
  // The arrow's own glyph is not written; a custom one is.
  EXPECT_EQ(text.find("ButtonGlyph"), String::npos);

  auto copy = std::make_unique<TForm>(nullptr);
  ReadComponentText(text, copy.get());
  auto* c = dynamic_cast<TwwDBCustomLookupCombo*>(copy->FindComponent("cboMember"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->SeqSearchOptions, (TwwSeqSearchOptions{ssoEnabled, ssoCaseSensitive}));
  auto* kindsCopy = dynamic_cast<TwwDBCustomLookupCombo*>(copy->FindComponent("cboKind"));
  EXPECT_EQ(kindsCopy->Controller(), copy->FindComponent("ctlFrames"));
  // The controller's own frame comes back, and the combo takes it.
  EXPECT_TRUE(kindsCopy->Frame()->Enabled());
  EXPECT_EQ(kindsCopy->Frame()->NonFocusColor, clAqua);
  EXPECT_EQ(c->ImageList(), copy->FindComponent("imgKinds"));
  EXPECT_TRUE(c->DisableThemes);
  EXPECT_TRUE(c->Frame()->Enabled());
  EXPECT_EQ(c->Frame()->NonFocusColor, clYellow);
  EXPECT_TRUE(c->ButtonEffects()->Flat());
  EXPECT_EQ(c->ButtonWidth(), 22);
  EXPECT_EQ(c->Button()->Width(), 22);
  EXPECT_FALSE(c->ButtonGlyph()->Empty());  // the flat arrow's glyph
  EXPECT_EQ(c->CharCase(), ecUpperCase);
  EXPECT_EQ(c->MaxLength(), 12);
  EXPECT_FALSE(c->AutoSelect());
  EXPECT_EQ(kindsCopy->BorderStyle(), bsNone);
  EXPECT_FALSE(kindsCopy->AutoSize());
}

// A lookup table keyed on two or three fields: the record's first key alone
// names several dishes; the combo shows the one all of the record's keys
// name, over a table of the family (searched by key) and over a query
// (searched by value).
TEST_F(GridADbTest, SeveralLookupFieldsShowTheRecordOfAllKeys) {
  Run("create table Dishes2 (Code integer, Kind varchar(4), Name varchar(20), primary key (Code, Kind))");
  Run("insert into Dishes2 values (1, 'A', 'AAA-one'), (1, 'B', 'BBB-one'), (2, 'A', 'AAA-two')");
  Run("create table Dishes3 (Code integer, Kind varchar(4), Size varchar(4), Name varchar(20), "
      "primary key (Code, Kind, Size))");
  Run("insert into Dishes3 values (1, 'A', 'S', 'AAA-one'), (1, 'B', 'S', 'BBB-one'), (1, 'B', 'L', 'BBB-one-L'), "
      "(2, 'A', 'S', 'AAA-two')");
  Run("create table Lines (Id integer primary key, Code integer, Kind varchar(4), Size varchar(4))");
  Run("insert into Lines values (1, 1, 'B', 'S'), (2, 1, 'A', 'S'), (3, 1, 'B', 'L'), (4, 2, 'A', 'S')");
  TListedQuery* lines = Open("select * from Lines order by Id");
  auto* source = new TDataSource(Owner.get());
  source->SetDataSet(lines);
  auto openTable = [&](const char* name, const char* index) {
    auto* table = new TwwTable(Owner.get());
    table->SetConnection(Conn);
    table->SetTableName(name);
    table->SetIndexFieldNames(index);
    table->Open();
    return table;
  };
  TwwTable* table2 = openTable("Dishes2", "Code;Kind");
  TwwTable* table3 = openTable("Dishes3", "Code;Kind;Size");
  TListedQuery* query2 = Open("select * from Dishes2 order by Code, Kind");
  TListedQuery* query3 = Open("select * from Dishes3 order by Code, Kind, Size");
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(100, 100, 300, 200);
  form->Show();
  struct Case {
    const char* LookupField;
    TDataSet* Lookup;
    const char* Names[4];  // shown for lines 1 to 4
  } cases[] = {
      {"Code;Kind", table2, {"BBB-one", "AAA-one", "BBB-one", "AAA-two"}},
      {"Code;Kind", query2, {"BBB-one", "AAA-one", "BBB-one", "AAA-two"}},
      {"Code;Kind;Size", table3, {"BBB-one", "AAA-one", "BBB-one-L", "AAA-two"}},
      {"Code;Kind;Size", query3, {"BBB-one", "AAA-one", "BBB-one-L", "AAA-two"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.LookupField) + (dynamic_cast<TwwTable*>(c.Lookup) ? " over the table" : " over the query"));
    auto* combo = new TwwDBCustomLookupCombo(form.get());
    combo->SetParent(form.get());
    combo->SetBounds(16, 16, 180, 24);
    combo->SetLookupTable(c.Lookup);
    combo->SetLookupField(c.LookupField);
    combo->Selected()->SetText("Name\t12\t名称\n");
    combo->SetUseTFields(false);
    combo->SetDataSource(source);
    combo->SetDataField("Code");
    const bool three = String(c.LookupField).find("Size") != String::npos;
    lines->First();
    for (int i = 0; i < 4; ++i, lines->Next()) {
      Pump();
      EXPECT_EQ(combo->Text(), c.Names[i]) << "line " << i + 1;
      EXPECT_EQ(combo->LookupValue(), lines->FieldByName("Code")->AsString()) << "line " << i + 1;
      EXPECT_EQ(combo->LookupValue2(), lines->FieldByName("Kind")->AsString()) << "line " << i + 1;
      if (three) {
        EXPECT_EQ(combo->LookupValue3(), lines->FieldByName("Size")->AsString()) << "line " << i + 1;
      }
    }
    // A record moved without telling the combo: the text follows the list's
    // record for it when asked.
    lines->First();
    Pump();
    lines->DisableControls();
    lines->Next();
    combo->SyncTextFromList();
    EXPECT_EQ(combo->Text(), "AAA-one");
    EXPECT_EQ(combo->LookupValue(), "1");
    lines->EnableControls();
    delete combo;
  }
}

// The screen point of a data row of the combo's open list, and of the
// combo's button.
POINT InList(TwwDBCustomLookupCombo* Combo, int Row) {
  TwwPopupGrid* g = Combo->Grid();
  TRect r = g->DrawCellRect(0, Row + g->TitleRows());
  POINT p{r.left + 20, (r.top + r.bottom) / 2};
  ClientToScreen(g->Handle(), &p);
  return p;
}
POINT OnButton(TwwDBCustomLookupCombo* Combo) {
  POINT p{Combo->Width() - 8, Combo->Height() / 2};
  ClientToScreen(Combo->Handle(), &p);
  return p;
}

// A click on a row takes it also after a typed text that named nothing, and
// closing the list with its button takes the row and selects the whole text.
TEST_F(LookupTest, ListClickAndButtonAcceptTheRow) {
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  SimulateText("zz");
  Settle();
  EXPECT_FALSE(Combo->Found());
  POINT p = InList(Combo, 2);
  SimulateClick(p.x, p.y);
  Pump();
  ASSERT_FALSE(Combo->ListVisible());
  const String clicked = Members->FieldByName("Name")->AsString();
  EXPECT_EQ(Combo->Text(), clicked);
  Leave();
  if (Orders->State() != dsBrowse) Orders->Post();
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), Members->FieldByName("Id")->AsInteger());

  Combo->SetFocus();
  Pump();
  Key(VK_F4);
  SimulateText("王");
  Settle();
  ASSERT_EQ(Combo->Text(), "王五");
  ASSERT_EQ(Combo->SelText(), "五");
  POINT b = OnButton(Combo);
  SimulateClick(b.x, b.y);
  Pump();
  EXPECT_FALSE(Combo->ListVisible());
  EXPECT_EQ(Combo->SelText(), "王五");
  Leave();
  if (Orders->State() != dsBrowse) Orders->Post();
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), 2);
}

// A press on a row and a drag below the list scrolls the list on its timer;
// the release takes the row reached.
TEST_F(LookupTest, DragBelowTheListScrollsIt) {
  Combo->DropDownCount = 4;
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  TwwPopupGrid* g = Combo->Grid();
  POINT p = InList(Combo, 0);
  SimulateMouseDown(p.x, p.y);
  Pump();
  RECT list;
  GetWindowRect(g->Handle(), &list);
  SimulateMouseMove(p.x, list.bottom + 20);
  const auto until = std::chrono::steady_clock::now() + kWaitLimit;
  while (Members->RecNo() < Members->RecordCount() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Pump();
  }
  EXPECT_EQ(Members->RecNo(), Members->RecordCount());
  SimulateMouseUp(p.x, list.bottom + 20);
  Pump();
  EXPECT_FALSE(Combo->ListVisible());
  Members->Last();
  EXPECT_EQ(Combo->Text(), Members->FieldByName("Name")->AsString());
  EXPECT_EQ(Combo->LookupValue(), Members->FieldByName("Id")->AsString());
}

// A hidden list is not laid out for a new size and does not follow the
// lookup table; it finds its row and its widths again as it drops down.
TEST_F(LookupTest, HiddenListFollowsNothing) {
  Key(VK_F4);
  Key(VK_ESCAPE);
  TwwPopupGrid* g = Combo->Grid();
  ASSERT_FALSE(Combo->ListVisible());
  const int last = g->ColCount() - 1;
  const int width = g->ColWidths(last);
  const int chosen = g->SelectedRow();
  ASSERT_GE(chosen, 1);
  g->SetWidth(g->Width() + 150);
  EXPECT_EQ(g->ColWidths(last), width);
  // Past the first row the list holds.
  const int steps = g->DataLink()->ActiveRecord() + 1;
  for (int i = 0; i < steps; ++i) Members->Prior();
  EXPECT_EQ(g->SelectedRow(), chosen);
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  EXPECT_EQ(Members->FieldByName("Name")->AsString(), "李四");
  EXPECT_TRUE(g->HighlightRecord(g->DataLink()->ActiveRecord()));
  EXPECT_EQ(g->SelectedRow(), g->DataLink()->ActiveRecord());
  Key(VK_ESCAPE);
}

// Entering the combo takes its text as the list's display text.
TEST_F(LookupTest, EnteringTakesTheTextAsTheDisplayText) {
  Leave();
  Combo->SetText("手写");
  EXPECT_EQ(Combo->DisplayValue(), "李四");
  Combo->SetFocus();
  Pump();
  EXPECT_EQ(Combo->DisplayValue(), "手写");
}

// Inside a right-to-left data grid, Esc on the open list repaints the
// grid's current row, across the whole row.
TEST_F(LookupTest, EscapeInARightToLeftGridRepaintsItsCurrentRow) {
  auto* grid = new TwwDBGrid(Form.get());
  grid->SetParent(Form.get());
  grid->SetBounds(4, 50, 360, 150);
  grid->SetDataSource(Source);
  grid->SetBiDiMode(bdRightToLeft);
  Pump();
  const TRect cell = grid->DrawCellRect(grid->ColCount() - 1, grid->Row());
  Combo->SetParent(grid);
  Combo->SetBounds(cell.left, cell.top, 60, cell.bottom - cell.top);
  Pump();
  Combo->SetFocus();
  Pump();
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  ValidateRect(grid->Handle(), nullptr);
  SimulateKey(VK_ESCAPE);
  // The key alone, not the painting that follows.
  MSG m;
  while (PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  EXPECT_FALSE(Combo->ListVisible());
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(grid->Handle(), rgn, FALSE);
  // Every cell of the row beside the combo.
  int checked = 0;
  for (int col = 0; col < grid->ColCount(); ++col) {
    const TRect r = grid->DrawCellRect(col, grid->Row());
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    if (x >= Combo->Left() && x < Combo->Left() + Combo->Width()) continue;
    EXPECT_TRUE(PtInRegion(rgn, x, y)) << "column " << col;
    ++checked;
  }
  EXPECT_GT(checked, 0);
  DeleteObject(rgn);
  Pump();
}

// A read-only combo without a record takes no row of its list, by keys or
// by the mouse.
TEST_F(LookupTest, ReadOnlyComboTakesNoRowFromItsList) {
  auto* loose = new TwwDBCustomLookupCombo(Form.get());
  loose->SetParent(Form.get());
  loose->SetBounds(200, 16, 160, 24);
  loose->SetLookupTable(Members);
  loose->SetLookupField("Id");
  loose->Selected()->SetText("Name\t12\t姓名\n");
  loose->SetUseTFields(false);
  loose->SetReadOnly(true);
  loose->SetLookupValue("3");
  ASSERT_EQ(loose->Text(), "李四");
  loose->SetFocus();
  Pump();
  Key(VK_F4);
  ASSERT_TRUE(loose->ListVisible());
  Key(VK_DOWN);
  POINT p = InList(loose, 0);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_FALSE(loose->ListVisible());
  EXPECT_EQ(loose->Text(), "李四");
  EXPECT_EQ(loose->LookupValue(), "3");
}

// The record holds the member typed once the combo is told it is left.
TEST_F(LookupTest, ExitSeesTheValueInTheRecord) {
  struct Watch : TObject {
    TDataSet* Orders = nullptr;
    String Seen;
    void Exit(TObject*) { Seen = Orders->FieldByName("MemberId")->AsString(); }
  } watch;
  watch.Orders = Orders;
  Combo->OnExit = TNotifyEvent(&watch, &Watch::Exit);
  Combo->SelectAll();
  Key('S');
  Settle();
  ASSERT_EQ(Combo->Text(), "Smith");
  Leave();
  EXPECT_EQ(watch.Seen, "4");
  Combo->OnExit = {};
  Orders->Cancel();
}

// Whether the window shows the caret: hiding it once takes it off the pixel
// under it; the show that follows puts the count back as it was.
bool CaretShown(HWND W) {
  POINT p;
  if (!GetCaretPos(&p)) return false;
  ClientToScreen(W, &p);
  const COLORREF with = GetScreenPixel(p.x, p.y);
  if (!HideCaret(W)) return false;
  const COLORREF without = GetScreenPixel(p.x, p.y);
  ShowCaret(W);
  return with != without;
}

// The caret stands where the text can be typed: a drop-down-list combo
// shows it only while its list is open (typing searches there), however the
// list was opened and however often; a drop-down combo always.
TEST_F(LookupTest, CaretShowsWhereTheTextCanBeTyped) {
  Combo->Style = csDropDownList;
  Leave();
  Combo->SetFocus();
  Pump();
  const HWND h = Combo->Handle();
  EXPECT_FALSE(CaretShown(h)) << "focused, closed";
  Key(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(Combo->ListVisible());
  EXPECT_TRUE(CaretShown(h)) << "opened by Alt+Down";
  Key(VK_ESCAPE);
  ASSERT_FALSE(Combo->ListVisible());
  EXPECT_FALSE(CaretShown(h)) << "closed by Esc";
  SimulateClick(h, 20, Combo->ClientHeight() / 2);
  Pump();
  ASSERT_TRUE(Combo->ListVisible());
  EXPECT_TRUE(CaretShown(h)) << "opened by a click on the text";
  Key(VK_DOWN);
  Key(VK_RETURN);
  ASSERT_FALSE(Combo->ListVisible());
  EXPECT_FALSE(CaretShown(h)) << "closed by Enter";
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  EXPECT_TRUE(CaretShown(h)) << "opened again";
  Key(VK_ESCAPE);

  Combo->Style = csDropDown;
  Leave();
  Combo->SetFocus();
  Pump();
  EXPECT_TRUE(CaretShown(h)) << "a drop-down combo, closed";
  Key(VK_F4);
  EXPECT_TRUE(CaretShown(h)) << "a drop-down combo, open";
  Key(VK_RETURN);
  EXPECT_TRUE(CaretShown(h)) << "a drop-down combo, closed by Enter";
  Leave();
  Orders->Cancel();
}

// While the list is open the mouse wheel is the list's, also when the list's
// table has been closed: the form behind it does not get the wheel.
TEST_F(LookupTest, WheelStaysWithTheOpenList) {
  struct Wheels : TObject {
    int Count = 0;
    void Turned(TObject*, TShiftState, int, TPoint, bool& Handled) {
      ++Count;
      Handled = true;
    }
  } form;
  Form->OnMouseWheel = TMouseWheelEvent(&form, &Wheels::Turned);
  POINT p{20, Combo->Height() / 2};
  ClientToScreen(Combo->Handle(), &p);
  SimulateWheel(p.x, p.y, -120);
  Pump();
  ASSERT_EQ(form.Count, 1) << "closed, the wheel is the form's";
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  const String before = Combo->Text();
  SimulateWheel(p.x, p.y, -120);
  Pump();
  EXPECT_NE(Combo->Text(), before) << "the list moved down";
  Members->Close();
  Pump();
  ASSERT_TRUE(Combo->ListVisible());
  SimulateWheel(p.x, p.y, -120);
  Pump();
  EXPECT_EQ(form.Count, 1);
  Form->OnMouseWheel = {};
  Key(VK_ESCAPE);
  Orders->Cancel();
}

// The program's own search of a closed lookup table runs once for the
// member of the record as the record's dataset opens.
TEST_F(LookupTest, OpeningTheRecordsSearchesAClosedTableOnce) {
  struct Search : TObject {
    int Calls = 0;
    void Find(TObject*, TDataSet*, String, String, bool, bool& Found) {
      ++Calls;
      Found = false;
    }
  } search;
  Leave();
  Orders->Cancel();
  Combo->OnPerformCustomSearch = TwwLookupSearchEvent(&search, &Search::Find);
  Members->Close();
  Orders->Close();
  Pump();
  search.Calls = 0;
  Orders->Open();
  Pump();
  EXPECT_EQ(search.Calls, 1);
  Combo->OnPerformCustomSearch = {};
}

// Another window taking the focus from an open list takes the list's record
// only for a text the person emptied; a typed text whose search has not run
// yet is not searched for on the way out: the list's record stays the value.
TEST_F(LookupTest, FocusToAnotherWindowTakesTheListRecordOnlyForAnEmptiedText) {
  TForm other(nullptr);
  other.SetBounds(500, 100, 200, 100);
  auto* edit = new TEdit(&other);
  edit->SetParent(&other);
  struct Case {
    bool clearKey;
    std::vector<BYTE> keys;
    const char* text;
    const char* value;
  };
  const Case cases[] = {
      {false, {'S'}, "李四", "3"},       // typed, search pending
      {false, {VK_DELETE}, "李四", "3"},  // emptied: the list's record
      {true, {VK_DELETE}, "", ""},        // emptied, clearing allowed
  };
  for (const Case& c : cases) {
    Combo->AllowClearKey = c.clearKey;
    Form->Show();
    Combo->SetFocus();
    Pump();
    Key(VK_F4);
    ASSERT_TRUE(Combo->ListVisible());
    Combo->SelectAll();
    for (BYTE k : c.keys) Key(k);
    ASSERT_TRUE(Combo->Modified());
    other.Show();
    edit->SetFocus();
    Pump();
    EXPECT_FALSE(Combo->ListVisible()) << c.text;
    EXPECT_EQ(Combo->Text(), c.text);
    EXPECT_EQ(Combo->LookupValue(), c.value);
    other.Hide();
    Pump();
    Orders->Cancel();
    Pump();
  }
  Combo->AllowClearKey = false;
}

// A typed text that is not found is the record's edit when something else
// cancels the combo's mode, also when the record had left edit meanwhile.
TEST_F(LookupTest, CancelModeEditsTheRecordForATextNotFound) {
  Combo->SetText("zz");
  Combo->SetModified(true);
  Combo->DoSearch();
  ASSERT_EQ(Orders->State(), dsBrowse);
  SendMessage(Combo->Handle(), CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Combo));
  EXPECT_EQ(Orders->State(), dsEdit);
  Orders->Cancel();
  Pump();
  // A found text leaves the record as it is.
  Combo->SetText("Smith");
  Combo->SetModified(true);
  Combo->DoSearch();
  SendMessage(Combo->Handle(), CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Combo));
  EXPECT_EQ(Orders->State(), dsBrowse);
}

// Without lookup fields the list opens with the edit's text as its display
// text.
TEST_F(LookupTest, ListWithoutLookupFieldsShowsTheTypedText) {
  Combo->SetLookupField("");
  Combo->ShowMatchText = false;
  Combo->SelectAll();
  Key('4');
  Key('2');
  ASSERT_EQ(Combo->Text(), "42");
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  EXPECT_EQ(Combo->DisplayValue(), "42");
  Key(VK_ESCAPE);
  Orders->Cancel();
}

// With the program's own search, opening the list first gives the record
// the typed member; Esc then comes back to that member, not to the one
// shown when the combo was entered.
TEST_F(LookupTest, CustomSearchOpensTheListFromTheRecord) {
  struct Search : TObject {
    void Find(TObject*, TDataSet* Table, String Field, String Value, bool, bool& Found) {
      Found = Table->Locate(Field, Value, TLocateOptions{loPartialKey, loCaseInsensitive});
    }
  } search;
  Combo->OnPerformCustomSearch = TwwLookupSearchEvent(&search, &Search::Find);
  Combo->SelectAll();
  Key('S');
  Key('M');
  Settle();
  ASSERT_EQ(Combo->Text(), "Smith");
  Key(VK_F4);
  ASSERT_TRUE(Combo->ListVisible());
  EXPECT_EQ(Orders->FieldByName("MemberId")->AsInteger(), 4);
  Key(VK_DOWN);
  ASSERT_NE(Combo->Text(), "Smith");
  Key(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(Combo->ListVisible());
  EXPECT_EQ(Combo->Text(), "Smith");
  EXPECT_EQ(Combo->LookupValue(), "4");
  Combo->OnPerformCustomSearch = {};
  Orders->Cancel();
}

// A combo too narrow to place a list under takes its list's looks but opens
// nothing.
TEST_F(LookupTest, NarrowComboOpensNoList) {
  EventCount before, dropped;
  Combo->OnBeforeDropDown = TNotifyEvent(&before, &EventCount::Fire);
  Combo->OnDropDown = TNotifyEvent(&dropped, &EventCount::Fire);
  Combo->DropDownGridOptions()->Color = clYellow;
  Combo->SetWidth(20);
  Pump();
  Key(VK_F4);
  EXPECT_FALSE(Combo->ListVisible());
  EXPECT_EQ(before.Count, 1);
  EXPECT_EQ(dropped.Count, 0);
  EXPECT_EQ(Combo->Grid()->Color(), clYellow);
  Combo->SetWidth(21);
  Pump();
  Key(VK_F4);
  EXPECT_TRUE(Combo->ListVisible());
  EXPECT_EQ(dropped.Count, 1);
  Key(VK_ESCAPE);
  Combo->OnBeforeDropDown = {};
  Combo->OnDropDown = {};
}

HWND gRefusedFocus = nullptr;
LRESULT RefuseFocus(int Code, WPARAM W, LPARAM L) {
  if (Code == HCBT_SETFOCUS && reinterpret_cast<HWND>(W) == gRefusedFocus) return 1;
  return CallNextHookEx(nullptr, Code, W, L);
}

// A press on the button of a combo that cannot take the focus (a check
// refuses it) does nothing; on a child window of a multi-window form the
// list opens all the same once the combo is that form's active control.
TEST_F(LookupTest, ButtonPressNeedsTheFocusOrTheFormsActiveControl) {
  for (TFormStyle style : {fsNormal, fsMDIChild}) {
    SCOPED_TRACE(style == fsNormal ? "a plain form" : "a child window");
    Leave();
    Form->SetFormStyle(style);
    gRefusedFocus = Combo->Handle();
    HHOOK hook = SetWindowsHookEx(WH_CBT, RefuseFocus, nullptr, GetCurrentThreadId());
    const POINT b = OnButton(Combo);
    SimulateClick(b.x, b.y);
    Pump();
    UnhookWindowsHookEx(hook);
    gRefusedFocus = nullptr;
    EXPECT_FALSE(Combo->Focused());
    EXPECT_EQ(Combo->ListVisible(), style == fsMDIChild);
    if (Combo->ListVisible()) Combo->CloseUp(false);
  }
  Form->SetFormStyle(fsNormal);
}

// A lookup field of a record of a read-only table takes no pick from the
// list: the data link is not told of a change it cannot write.
TEST_F(GridADbTest, ReadOnlyTablesLookupFieldTakesNoPick) {
  Run("create table Kinds (KindNo integer primary key, Title varchar(20))");
  Run("insert into Kinds values (1, '饮料'), (2, '小食'), (3, '主食')");
  Run("create table Dish (Id integer primary key, Name varchar(20), KindNo integer)");
  Run("insert into Dish values (1, '可乐', 1)");
  TListedQuery* kinds = Open("select * from Kinds order by KindNo");
  auto* dishes = new TwwTable(Owner.get());
  dishes->SetConnection(Conn);
  dishes->SetTableName("Dish");
  dishes->SetReadOnly(true);
  AddField<TIntegerField>(Owner.get(), dishes, "Id");
  AddField<TWideStringField>(Owner.get(), dishes, "Name");
  AddField<TIntegerField>(Owner.get(), dishes, "KindNo");
  AddLookupField(Owner.get(), dishes, "KindTitle", "KindNo", kinds, "KindNo", "Title");
  dishes->Open();
  auto* source = new TDataSource(Owner.get());
  source->AutoEdit = false;
  source->SetDataSet(dishes);
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(100, 100, 320, 200);
  form->SetCaption("菜品类别");
  auto* combo = new TwwDBCustomLookupCombo(form.get());
  combo->SetParent(form.get());
  combo->SetBounds(16, 16, 180, 24);
  combo->SetLookupTable(kinds);
  combo->SetUseTFields(false);
  combo->SetDataSource(source);
  combo->SetDataField("KindTitle");
  form->Show();
  Pump();
  ASSERT_TRUE(combo->IsLinkedDataField());
  ASSERT_EQ(combo->Text(), "饮料");
  combo->SetFocus();
  Pump();
  SimulateKey(VK_F4, 0);
  Pump();
  ASSERT_TRUE(combo->ListVisible());
  SimulateKey(VK_DOWN, 0);
  SimulateKey(VK_RETURN, 0);
  Pump();
  EXPECT_FALSE(combo->ListVisible());
  auto* link = reinterpret_cast<TFieldDataLink*>(combo->Perform(CM_GETDATALINK, 0, 0));
  ASSERT_TRUE(link);
  EXPECT_FALSE(link->Modified());
  EXPECT_EQ(combo->Text(), "饮料");
  EXPECT_EQ(dishes->State(), dsBrowse);
}

// A plain field keyed with two more fields of the record: picking a dish
// writes all three keys, whichever way the pick is made; the record never
// points at a dish that does not exist.
class ThreeKeyPickTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("create table Dishes (Code integer, Kind varchar(4), Size varchar(4), Name varchar(20), "
        "primary key (Code, Kind, Size))");
    Run("insert into Dishes values (1, 'B', 'L', '大汉堡'), (2, 'A', 'S', '小薯条')");
    Run("create table Lines (Id integer primary key, Code integer, Kind varchar(4), Size varchar(4))");
    Run("insert into Lines values (1, 1, 'B', 'L')");
    Dishes = Open("select * from Dishes order by Code, Kind, Size");
    Lines = Open("select * from Lines");
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Lines);
  }
  void TearDown() override {
    Pump();
    Form.reset();
    GridADbTest::TearDown();
  }
  // A new form with the combo and another edit to leave it for.
  template <class TCombo>
  TCombo* MakeCombo(bool ShowName) {
    Form.reset();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(100, 100, 380, 260);
    Other = new TEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(16, 200, 120, 24);
    auto* combo = new TCombo(Form.get());
    combo->SetParent(Form.get());
    combo->SetBounds(16, 16, 180, 24);
    combo->SetLookupTable(Dishes);
    combo->SetLookupField("Code;Kind;Size");
    if (ShowName) combo->Selected()->SetText("Name\t12\t菜名\n");
    combo->SetUseTFields(false);
    combo->SetDataSource(Source);
    combo->SetDataField("Code");
    Form->Show();
    Pump();
    combo->SetFocus();
    Pump();
    return combo;
  }
  // The record's three keys, "Code/Kind/Size".
  String Keys() {
    return Lines->FieldByName("Code")->AsString() + "/" + Lines->FieldByName("Kind")->AsString() + "/" +
           Lines->FieldByName("Size")->AsString();
  }
  TListedQuery* Dishes = nullptr;
  TListedQuery* Lines = nullptr;
  TDataSource* Source = nullptr;
  std::unique_ptr<TForm> Form;
  TEdit* Other = nullptr;
};

TEST_F(ThreeKeyPickTest, PickWritesEveryKey) {
  enum Way { Enter, Typed, Tab, Click, Drag, Button, Elsewhere };
  struct Case {
    Way How;
    bool ShowName;
    const char* Name;
  } cases[] = {
      {Enter, true, "Enter"},          {Enter, false, "Enter, the code shown"},
      {Tab, true, "Tab"},              {Click, true, "click on the row"},
      {Click, false, "click on the row, the code shown"},
      {Drag, true, "press on the button, release on the row"},
      {Button, true, "the button"},    {Elsewhere, true, "a click elsewhere"},
      {Typed, true, "a typed name, Enter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Lines->Close();
    Run("update Lines set Code = 1, Kind = 'B', Size = 'L'");
    Lines->Open();
    auto* combo = MakeCombo<TwwDBCustomLookupCombo>(c.ShowName);
    const String picked = c.ShowName ? "小薯条" : "2";
    ASSERT_EQ(combo->Text(), c.ShowName ? "大汉堡" : "1");
    if (c.How == Drag) {
      POINT b = OnButton(combo);
      SimulateMouseDown(b.x, b.y);
      Pump();
      ASSERT_TRUE(combo->ListVisible());
      POINT r = InList(combo, 1);
      SimulateMouseMove(b.x, b.y + 10);
      SimulateMouseMove(r.x, r.y);
      Pump();
      SimulateMouseUp(r.x, r.y);
      Pump();
    } else {
      SimulateKey(VK_F4);
      Pump();
      ASSERT_TRUE(combo->ListVisible());
      if (c.How == Click) {
        POINT r = InList(combo, 1);
        SimulateClick(r.x, r.y);
        Pump();
      } else if (c.How == Typed) {
        // Enter takes the search the pause in typing would have run.
        SimulateText("小");
        SimulateKey(VK_RETURN);
        Pump();
      } else {
        SimulateKey(VK_DOWN);
        Pump();
        if (c.How == Enter) SimulateKey(VK_RETURN);
        if (c.How == Tab) SimulateKey(VK_TAB);
        if (c.How == Button) {
          POINT b = OnButton(combo);
          SimulateClick(b.x, b.y);
        }
        if (c.How == Elsewhere) {
          POINT o{10, 10};
          ClientToScreen(Other->Handle(), &o);
          SimulateClick(o.x, o.y);
        }
        Pump();
      }
    }
    EXPECT_FALSE(combo->ListVisible());
    EXPECT_EQ(Keys(), "2/A/S");
    EXPECT_EQ(combo->Text(), picked);
    EXPECT_EQ(combo->LookupValue2(), "A");
    EXPECT_EQ(combo->LookupValue3(), "S");
    Other->SetFocus();
    Pump();
    if (Lines->State() != dsBrowse) Lines->Post();
    EXPECT_EQ(Keys(), "2/A/S");
    EXPECT_EQ(combo->Text(), picked);
  }
}

// The combo that always copies the other keys: a pick in its search dialog
// writes all three.
TEST_F(ThreeKeyPickTest, DialogPickWritesEveryKey) {
  struct Person : TObject {
    int Shown = 0;
    void Act(TwwLookupDlg*) {
      ++Shown;
      SimulateKey(VK_DOWN);
      Application->ProcessMessages();
      SimulateKey(VK_RETURN);
    }
  } person;
  auto* combo = MakeCombo<TwwDBLookupComboDlg>(true);
  ASSERT_TRUE(combo->AlwaysCopyExtraValues());
  combo->OnDialogShown = TwwOnInitDialogEvent(&person, &Person::Act);
  POINT b = OnButton(combo);
  SimulateClick(b.x, b.y);
  Pump();
  ASSERT_EQ(person.Shown, 1);
  EXPECT_EQ(Keys(), "2/A/S");
  EXPECT_EQ(combo->Text(), "小薯条");
  Other->SetFocus();
  Pump();
  if (Lines->State() != dsBrowse) Lines->Post();
  EXPECT_EQ(Keys(), "2/A/S");
}


// A pick that keeps the first key and changes the others (1/B/L to 1/A/S)
// shows every new key in the record at once, before the focus moves.
TEST_F(ThreeKeyPickTest, PickKeepingTheFirstKeyWritesTheOthers) {
  Run("insert into Dishes values (1, 'A', 'S', '小汉堡')");
  Dishes->Close();
  Dishes->Open();
  enum Way { Enter, Click, Typed };
  const struct {
    Way How;
    const char* Name;
  } cases[] = {{Enter, "Up, Enter"}, {Click, "click on the row"}, {Typed, "a typed name, Enter"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Lines->Close();
    Run("update Lines set Code = 1, Kind = 'B', Size = 'L'");
    Lines->Open();
    auto* combo = MakeCombo<TwwDBCustomLookupCombo>(true);
    ASSERT_EQ(combo->Text(), "大汉堡");
    SimulateKey(VK_F4);
    Pump();
    ASSERT_TRUE(combo->ListVisible());
    if (c.How == Click) {
      POINT r = InList(combo, 0);
      SimulateClick(r.x, r.y);
    } else {
      if (c.How == Enter) SimulateKey(VK_UP);
      if (c.How == Typed) SimulateText("小汉");
      SimulateKey(VK_RETURN);
    }
    Pump();
    EXPECT_FALSE(combo->ListVisible());
    ASSERT_TRUE(combo->Focused());
    EXPECT_EQ(Keys(), "1/A/S");
    EXPECT_EQ(combo->Text(), "小汉堡");
    Other->SetFocus();
    Pump();
    if (Lines->State() != dsBrowse) Lines->Post();
    EXPECT_EQ(Keys(), "1/A/S");
  }
}

// A display field that is the lookup field itself takes a text that no
// lookup record holds, with the list open or closed, by Enter, Tab or a
// click elsewhere; OnNotInList, when assigned, decides.
class FreeTextTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("create table Names (Name varchar(20))");
    Run("insert into Names values ('Amy'), ('Bob'), ('Carl')");
    Run("create table Notes (Id integer primary key, Who varchar(20))");
    Run("insert into Notes values (1, 'Bob')");
    Names = Open("select * from Names order by Name");
    Notes = Open("select * from Notes");
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Notes);
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(100, 100, 380, 260);
    Combo = new TwwDBCustomLookupCombo(Form.get());
    Combo->SetParent(Form.get());
    Combo->SetBounds(16, 16, 180, 24);
    Combo->SetLookupTable(Names);
    Combo->SetLookupField("Name");
    Combo->SetDataSource(Source);
    Combo->SetDataField("Who");
    Other = new TEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(16, 200, 120, 24);
    Form->Show();
    Pump();
  }
  void TearDown() override {
    Pump();
    Form.reset();
    GridADbTest::TearDown();
  }
  String Who() { return Notes->FieldByName("Who")->AsString(); }
  TListedQuery* Names = nullptr;
  TListedQuery* Notes = nullptr;
  TDataSource* Source = nullptr;
  std::unique_ptr<TForm> Form;
  TwwDBCustomLookupCombo* Combo = nullptr;
  TEdit* Other = nullptr;
};

TEST_F(FreeTextTest, TextInNoRecordReachesTheField) {
  enum Way { Enter, Tab, Elsewhere };
  enum Event { NoEvent, Accepting, Refusing };
  const char* ways[] = {"Enter", "Tab", "click elsewhere"};
  const char* events[] = {"no event", "event accepting", "event refusing"};
  int clicks = 0;
  for (bool open : {true, false})
    for (Way how : {Enter, Tab, Elsewhere})
      for (Event event : {NoEvent, Accepting, Refusing}) {
        SCOPED_TRACE(String(open ? "list open, " : "list closed, ") + ways[how] + ", " + events[event]);
        if (Notes->State() != dsBrowse) Notes->Cancel();
        Notes->Close();
        Run("update Notes set Who = 'Bob'");
        Notes->Open();
        NotInList ask;
        ask.Answer = event == Accepting;
        Combo->OnNotInList = event == NoEvent ? TwwNotInListEvent() : TwwNotInListEvent(&ask, &NotInList::Ask);
        Combo->SetFocus();
        Pump();
        ASSERT_EQ(Combo->Text(), "Bob");
        Combo->SelectAll();
        if (open) {
          SimulateKey(VK_F4);
          Pump();
          ASSERT_TRUE(Combo->ListVisible());
        }
        SimulateText("Zed");
        Pump();
        ASSERT_EQ(Combo->Text(), "Zed");
        if (how == Elsewhere) {
          // Two clicks in a row on one spot would make a double click.
          POINT o{(clicks++ % 2) ? 60 : 10, 10};
          ClientToScreen(Other->Handle(), &o);
          SimulateClick(o.x, o.y);
        } else {
          SimulateKey(how == Enter ? VK_RETURN : VK_TAB);
        }
        Pump();
        EXPECT_FALSE(Combo->ListVisible());
        const String taken = event == Refusing ? "Bob" : "Zed";
        // With the list closed, Enter leaves the text in the combo until the
        // record is posted.
        const bool waits = !open && how == Enter;
        EXPECT_EQ(Who(), waits ? "Bob" : taken);
        if (!waits) {
          EXPECT_EQ(Combo->Text(), taken);
        }
        Other->SetFocus();
        Pump();
        if (Notes->State() != dsBrowse) Notes->Post();
        EXPECT_EQ(Who(), taken);
        EXPECT_EQ(Combo->Text(), taken);
        EXPECT_EQ(ask.Calls, event == NoEvent ? 0 : 1);
        if (event != NoEvent) {
          EXPECT_EQ(ask.Value, "Zed");
        }
        Combo->OnNotInList = {};
      }
}

}  // namespace
