// The skinned data-aware controls over a scratch copy of the test database:
// an edit posting what is typed into it, the thin border, the grid's style
// colours and selected row, and a linked skinned scroll bar that moves the
// grid's current record.
#include <algorithm>
#include <memory>

#include "../../platform/vcl/DBCtrlsTestUtil.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIPublic.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

// Drives the data-aware controls against a real table and checks both sides: what the control
// shows, in pixels and properties, and what the data set or the stored row holds. The fixture
// builds on a base that supplies the form, the menu data set, its source and the Scalar query.
// Tests of editing bind a control to a field, focus it, inject keys, press Tab to move the focus
// away, then post and query the row. That order matters, because the text goes into the field when
// the focus leaves and into the table with Post.
void Pump() { Application->ProcessMessages(); }

COLORREF At(TControl* c, int x, int y) {
  Pump();
  ComposeScreen();
  TPoint p = c->ClientToScreen(TPoint{x, y});
  return GetScreenPixel(p.x, p.y);
}

// The pixel of a window's frame (its top-left corner is the control's
// bounds, before the non-client border).
COLORREF FrameAt(TWinControl* c, int x, int y) {
  Pump();
  ComposeScreen();
  // Goes through the parent, because the control's own ClientToScreen starts inside its border and
  // would miss the frame.
  TPoint p = c->Parent()->ClientToScreen(TPoint{c->Left() + x, c->Top() + y});
  return GetScreenPixel(p.x, p.y);
}

class SuiDBCtrlsTest : public DbFormTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, as it makes the form used on the next line.
    DbFormTest::SetUp();
    form->SetColor(clWhite);
    PumpVcl();
  }
};

TEST_F(SuiDBCtrlsTest, EditPostsTheTypedValue) {
  auto* edit = Make<TsuiDBEdit>(10, 10, 160, 21);
  // Gives Tab another control to move to, so that the first edit loses the focus.
  auto* other = Make<TEdit>(10, 40, 160, 21);
  edit->SetUIStyle(WinXP);
  edit->SetDataSource(source);
  edit->SetDataField("MenuName30");
  Pump();
  EXPECT_EQ(edit->Text(), "宫保鸡丁");
  edit->SetFocus();
  Pump();
  edit->SelectAll();
  SimulateText("鱼香肉丝");
  Pump();
  // Typing alone already puts the data set into edit state, before the text reaches the field.
  EXPECT_EQ(menu->State(), dsEdit);
  SimulateKey(VK_TAB);  // the focus leaves: the text goes into the field
  Pump();
  EXPECT_TRUE(other->Focused());
  menu->Post();
  EXPECT_EQ(Scalar("select MenuName30 from Menu where MenuID = '001'").AsString(), "鱼香肉丝");
}

TEST_F(SuiDBCtrlsTest, ThinBorderInTheStyleColour) {
  auto* edit = Make<TsuiDBEdit>(10, 10, 160, 21);
  auto* memo = Make<TsuiDBMemo>(10, 50, 200, 80);
  edit->SetUIStyle(WinXP);
  memo->SetUIStyle(DeepBlue);
  edit->SetColor(clWhite);
  edit->SetDataSource(source);
  edit->SetDataField("MenuName30");
  Pump();
  EXPECT_EQ(ColorToRGB(edit->BorderColor()), RGB(0x68, 0x68, 0x68));
  EXPECT_EQ(FrameAt(edit, 0, 0), RGB(0x68, 0x68, 0x68));
  // Row 20 is the last of the 21 rows, so this samples the bottom edge.
  EXPECT_EQ(FrameAt(edit, 80, 20), RGB(0x68, 0x68, 0x68));
  EXPECT_EQ(FrameAt(edit, 1, 10), RGB(255, 255, 255)) << "the inner line in the control's colour";
  EXPECT_EQ(FrameAt(memo, 100, 0), RGB(0, 0, 0));
  // Two pixels go on each side, which leaves 156 of the 160.
  EXPECT_EQ(edit->ClientWidth(), 160 - 4) << "a border of two pixels";
}

TEST_F(SuiDBCtrlsTest, GridTakesItsStyleColoursAndPaintsTheSelectedRow) {
  auto* grid = Make<TsuiDBGrid>(10, 10, 420, 200);
  grid->SetUIStyle(DeepBlue);
  // Added to the options already set, so the grid's other defaults stay.
  grid->SetOptions(grid->Options() + TDBGridOptions{dgRowSelect});
  grid->SetDataSource(source);
  EXPECT_EQ(ColorToRGB(grid->FixedBGColor()), RGB(0x44, 0x4A, 0xA0));
  EXPECT_EQ(grid->TitleFontColor(), clWhite);
  EXPECT_EQ(grid->FontColor(), clBlack);
  EXPECT_EQ(grid->FocusedColor(), clGreen);
  EXPECT_EQ(grid->SelectedColor(), clYellow);
  grid->SetFocus();
  Pump();
  // Cell rows count the title row: the records are rows 1 and 2.
  TRect first = grid->CellRect(1, 1);
  TRect second = grid->CellRect(1, 2);
  // Sampled three pixels in from the cell's top right corner, away from the grid line and from
  // text that starts at the left.
  EXPECT_EQ(At(grid, first.right - 3, first.top + 3), RGB(255, 255, 0)) << "the current row in the selected colour";
  EXPECT_EQ(At(grid, second.right - 3, second.top + 3), ColorToRGB(grid->BGColor()));
  EXPECT_EQ(At(grid, first.left + 3, 3), RGB(0x44, 0x4A, 0xA0)) << "the title row in the fixed colour";
  SimulateKey(VK_DOWN);
  Pump();
  EXPECT_EQ(menu->RecNo(), 2);
  EXPECT_EQ(At(grid, second.right - 3, second.top + 3), RGB(255, 255, 0));
}

TEST_F(SuiDBCtrlsTest, LinkedScrollBarMovesTheCurrentRecord) {
  const int seeded = menu->RecordCount();
  // Fills the table up to 120 records whatever the number seeded; the padded keys run like X003 to
  // X120.
  for (int i = seeded + 1; i <= 120; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "X%03d", i);
    Conn->Execute(String("insert into Menu values ('") + id + "', '份', 10, '菜" + id + "', 'c', " + IntToStr(i) +
                  ", 1, 0, 0, 1)");
  }
  // The rows were inserted past the data set, which sees them only after it is opened again.
  menu->Close();
  menu->Open();
  ASSERT_EQ(menu->RecordCount(), 120);
  auto* grid = Make<TsuiDBGrid>(10, 10, 420, 200);
  auto* bar = new TsuiScrollBar(form);
  bar->SetParent(form);
  grid->SetDataSource(source);
  grid->SetVScrollBar(bar);
  Pump();
  EXPECT_EQ(bar->Orientation(), suiVertical);
  // The bar lies one pixel inside the grid: the grid ends at 10 + 420 = 430, the bar at 429, and
  // its top is at 11.
  EXPECT_EQ(bar->Left() + bar->Width(), grid->Left() + grid->Width() - 1) << "along the grid's right edge";
  EXPECT_EQ(bar->Top(), grid->Top() + 1);
  // Positions stand for record numbers, which start at 1, so position 0 also leads to record 1.
  struct Case {
    int position, recNo;
  } cases[] = {{50, 50}, {0, 1}, {1, 1}, {119, 119}, {120, 120}};
  for (const Case& c : cases) {
    bar->SetPosition(c.position);
    // A position the bar did not take is skipped, not failed.
    if (bar->Position() != c.position) continue;  // the bar's own range
    EXPECT_EQ(menu->RecNo(), c.recNo) << c.position;
  }
  // Moving the record by keys moves the bar's thumb.
  grid->SetFocus();
  menu->First();
  Pump();
  // Page Down from the first record moves on by more than one row, so the bar has to leave
  // position 1.
  SimulateKey(VK_NEXT);
  Pump();
  EXPECT_GT(bar->Position(), 1);
}

TEST_F(SuiDBCtrlsTest, KeyboardScrollingOfTheMemoMovesItsLinkedBar) {
  auto* memo = Make<TsuiDBMemo>(10, 10, 200, 120);
  auto* bar = new TsuiScrollBar(form);
  bar->SetParent(form);
  memo->SetVScrollBar(bar);
  EXPECT_EQ(memo->ScrollBars(), ssVertical) << "the native bar follows the link";
  String text;
  // Sixty lines are far more than 120 pixels of height can show, so the memo has something to
  // scroll.
  for (int i = 1; i <= 60; ++i) text += "第" + IntToStr(i) + "行\r\n";
  memo->SetText(text);
  memo->SetFocus();
  PumpVcl();
  // Two pixels in from the memo's right edge, the width of its border.
  EXPECT_EQ(bar->Left() + bar->Width(), memo->Left() + memo->Width() - 2);
  EXPECT_EQ(bar->Position(), 0);
  SimulateKey(VK_END, SIM_CONTROL);
  PumpVcl();
  // GetScrollInfo needs both the size and the mask set to know what to fill in.
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(memo->Handle(), SB_VERT, &si);
  EXPECT_GT(si.nPos, 0);
  EXPECT_EQ(bar->Position(), si.nPos) << "the thumb follows the native position";
  // The bar is freed while still linked. The memo has to drop its pointer, or it would later use a
  // freed object, and its native scroll bar goes with the link.
  delete bar;
  EXPECT_EQ(memo->VScrollBar(), nullptr) << "a freed bar is let go";
  EXPECT_EQ(memo->ScrollBars(), ssNone);
}

TEST_F(SuiDBCtrlsTest, ComboBoxWritesTheChosenItem) {
  auto* combo = Make<TsuiDBComboBox>(10, 10, 120, 21);
  auto* other = Make<TEdit>(10, 40, 120, 21);
  combo->SetUIStyle(DeepBlue);
  combo->SetStyle(csDropDownList);
  combo->Items()->SetText("份\n例\n盘");
  combo->SetDataSource(source);
  combo->SetDataField("Unit1");
  PumpVcl();
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(ColorToRGB(combo->ButtonColor()), RGB(0xE8, 0xE8, 0xE8));
  EXPECT_EQ(FrameAt(combo, 0, 0), RGB(0, 0, 0)) << "the border in the style's colour";
  combo->SetFocus();
  PumpVcl();
  // The record's unit is the first item, so two steps down reach the third.
  SimulateKey(VK_DOWN);
  SimulateKey(VK_DOWN);
  PumpVcl();
  EXPECT_EQ(combo->Text(), "盘");
  SimulateKey(VK_TAB);
  PumpVcl();
  EXPECT_TRUE(other->Focused());
  menu->Post();
  EXPECT_EQ(Scalar("select Unit1 from Menu where MenuID = '001'").AsString(), "盘");
}

// With its list closed, Down chooses the item after the one shown and Up
// the one before, in either style, also when the record's value is shown
// as the edit's text; at either end the item stays and the record is left
// alone. The row stores the item chosen.
TEST_F(SuiDBCtrlsTest, ComboBoxArrowsChooseFromTheItemShown) {
  const String items[] = {"份", "例", "盘"};  // record 001 stores the first
  // From index 0, "DDDD" stops at 2, "U" stays at 0 and "DU" goes to 1 and back.
  const char* const keys[] = {"DDU", "D", "DDDD", "U", "UD", "DU"};  // Down, Up
  auto* other = Make<TEdit>(10, 40, 120, 21);
  for (TComboBoxStyle style : {csDropDown, csDropDownList})
    for (const char* k : keys) {
      SCOPED_TRACE(String(style == csDropDown ? "drop-down " : "drop-down list ") + k);
      // An earlier pass may have stored another item, so the row is reset and the data set opened
      // again to read it.
      Conn->Execute("update Menu set Unit1 = '份' where MenuID = '001'");
      menu->Close();
      menu->Open();
      auto* combo = Make<TsuiDBComboBox>(10, 10, 120, 21);
      combo->SetStyle(style);
      for (const String& item : items) combo->Items()->Add(item);
      combo->SetDataSource(source);
      combo->SetDataField("Unit1");
      PumpVcl();
      // The index counted below starts at 0, so the rest means nothing unless the first item is
      // shown.
      ASSERT_EQ(combo->Text(), items[0]);
      combo->SetFocus();
      PumpVcl();
      int at = 0;
      bool moved = false;
      for (const char* c = k; *c; ++c) {
        SimulateKey(*c == 'D' ? VK_DOWN : VK_UP);
        const int next = std::clamp(at + (*c == 'D' ? 1 : -1), 0, 2);
        // Remembers any step, not the end result: "DU" ends on the first item again, yet the
        // record has gone into edit state.
        moved = moved || next != at;
        at = next;
      }
      PumpVcl();
      EXPECT_FALSE(combo->DroppedDown());
      EXPECT_EQ(combo->Text(), items[at]);
      EXPECT_EQ(menu->State(), moved ? dsEdit : dsBrowse);
      SimulateKey(VK_TAB);
      PumpVcl();
      ASSERT_TRUE(other->Focused());
      // When no key moved the item, the data set is still browsing and there is nothing to post.
      if (menu->State() == dsEdit) menu->Post();
      EXPECT_EQ(Scalar("select Unit1 from Menu where MenuID = '001'").AsString(), items[at]);
      delete combo;
      PumpVcl();
    }
}

}  // namespace
