// The data grid's cell controls: an edit of the form placed over the current
// cell and handing navigation keys back through the key hook, the grid's
// date-time picker, rich-text and picture cells, on a scratch staff table.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>

#include "../../pos/IdleScript.h"
#include "GridATestSupport.h"
#include "Wwdbcomb.h"
#include "Wwdbgrid.h"
#include "wwDateTimePicker.h"
#include "wwdbedit.h"
#include "wwrich.h"
#include "wwriched.h"
#include "rtl/Streams.h"
#include "vcl/DBCtrls.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

using namespace wwgrid;

namespace {

void Pump() {
  for (int i = 0; i < 6; ++i) Application->ProcessMessages();
}

void Key(BYTE vk, UINT mods = 0) {
  SimulateKey(vk, mods);
  Pump();
}

// A BMP of a plain colour, as the bytes a blob holds.
std::string BitmapBytes(TColor Color, int W, int H) {
  TBitmap b;
  b.SetSize(W, H);
  b.Canvas()->Brush()->SetColor(Color);
  b.Canvas()->FillRect(Rect(0, 0, W, H));
  TMemoryStream s;
  b.SaveToStream(&s);
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

// The 8-byte header some programs put before a stored picture.
std::string WithHeader(const std::string& Bytes, std::uint32_t Length) {
  std::string h(8, '\0');
  h[0] = 1;
  h[3] = 1;
  std::memcpy(&h[4], &Length, 4);
  return h + Bytes;
}

class TPickerEvents : public TObject {
 public:
  int Created = 0;
  void PickerCreated(TObject*, TwwDBCustomDateTimePicker*) { ++Created; }
};

}  // namespace

class WwDBGridControlsTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("CREATE TABLE Staff (Id LONG PRIMARY KEY, Name TEXT(20), Joined DATETIME, Notes MEMO, Photo OLEOBJECT)");
    Run("INSERT INTO Staff VALUES (1, '张三', '2024-03-01 08:30:00', "
        "'{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello {\\b world}\\par}', NULL)");
    Run("INSERT INTO Staff VALUES (2, '李四', '2025-07-15 00:00:00', 'just text', NULL)");
    Run("INSERT INTO Staff VALUES (3, '王五', NULL, NULL, NULL)");
    Staff = Open("SELECT * FROM Staff ORDER BY Id");
    // Pictures: one after the 8-byte header, one bare, one behind a header whose length is wrong.
    const std::string red = BitmapBytes(clRed, 20, 10);
    const std::string photos[] = {WithHeader(red, static_cast<std::uint32_t>(red.size())), BitmapBytes(clLime, 20, 10),
                                  WithHeader(BitmapBytes(clBlue, 20, 10), 7)};
    for (const std::string& photo : photos) {
      Staff->Edit();
      TStringStream bytes(photo);
      static_cast<TBlobField*>(Staff->FieldByName("Photo"))->LoadFromStream(&bytes);
      Staff->Post();
      Staff->Next();
    }
    Staff->First();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 640, 320);
    Form->SetCaption("员工");
    Source = new TDataSource(Form.get());
    Source->SetName("StaffSource");
    Source->SetDataSet(Staff);
    NameEdit = new TDBEdit(Form.get());
    NameEdit->SetName("NameEdit");
    NameEdit->SetParent(Form.get());
    NameEdit->SetBounds(8, 280, 100, 20);
    NotesEdit = new TwwDBRichEdit(Form.get());
    NotesEdit->SetName("NotesEdit");
    NotesEdit->SetParent(Form.get());
    NotesEdit->SetBounds(120, 280, 100, 20);
  }
  void TearDown() override {
    Form.reset();
    Pump();
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    Pump();
    GridADbTest::TearDown();
  }
  // An editable grid over the staff, columns from Selected, with the named cell controls.
  TwwDBGrid* MakeGrid(const String& ControlTypes) {
    auto* grid = new TwwDBGrid(Form.get());
    grid->SetName("StaffGrid");
    grid->SetParent(Form.get());
    grid->SetBounds(8, 8, 600, 260);
    grid->SetUseTFields(false);
    grid->KeyOptions = {};
    grid->Selected()->SetText("Id\t4\t编号\tT\nName\t10\t姓名\nJoined\t21\t入职\tT\nNotes\t14\t备注\nPhoto\t8\t照片");
    grid->ControlInfoInDataset = false;
    grid->ControlType()->SetText(ControlTypes);
    grid->SetDataSource(Source);
    Form->Show();
    Pump();
    grid->SetFocus();
    Pump();
    return grid;
  }
  static TColor PixelAt(TControl* c, int x, int y) {
    TPoint p = c->ClientToScreen(TPoint{x, y});
    return static_cast<TColor>(GetScreenPixel(p.x, p.y));
  }
  TListedQuery* Staff = nullptr;
  std::unique_ptr<TForm> Form;
  TDataSource* Source = nullptr;
  TDBEdit* NameEdit = nullptr;
  TwwDBRichEdit* NotesEdit = nullptr;
};

TEST_F(WwDBGridControlsTest, ControlsAreFoundByTheirNamesOnTheFormInFramesAndBesideTheDataset) {
  auto* frame = new TFrame(Form.get());
  frame->SetName("Panel1");
  frame->SetParent(Form.get());
  auto* inner = new TEdit(frame);
  inner->SetName("Inner");
  inner->SetParent(frame);
  auto* besideData = new TEdit(Owner.get());
  besideData->SetName("OwnerEdit");
  TwwDBGrid* grid = MakeGrid("Name;CustomEdit;NameEdit");
  const struct {
    const char* name;
    TWinControl* found;
  } cases[] = {
      {"NameEdit", NameEdit},          {"Panel1.Inner", inner},   {"StaffSource.OwnerEdit", besideData},
      {"Nobody.Inner", nullptr},       {"Panel1.", nullptr},      {"Missing", nullptr},
      {"StaffSource", nullptr},  // not a windowed control
  };
  for (const auto& c : cases) EXPECT_EQ(grid->FindControlByName(c.name), c.found) << c.name;
  // The named control is taken into the grid, bound to the column's field,
  // hidden and without a border until its cell is entered.
  EXPECT_EQ(NameEdit->Parent(), grid);
  EXPECT_FALSE(NameEdit->Visible());
  EXPECT_EQ(NameEdit->DataField(), "Name");
  EXPECT_EQ(NameEdit->DataSource(), Source);
  EXPECT_EQ(NameEdit->BorderStyle(), bsNone);
  // Only that column is served by a control (and the date column by the picker).
  EXPECT_TRUE(grid->IsControlCell(1, 0));
  EXPECT_FALSE(grid->IsControlCell(0, 0));
  EXPECT_TRUE(grid->IsControlCell(2, 0));
  // A disabled control type reads as none.
  grid->EditControlOptions.Include(ecoDisableCustomControls);
  TWinControl* control = nullptr;
  EXPECT_FALSE(grid->FindCellControl(1, 0, control));
}

TEST_F(WwDBGridControlsTest, AnEditOfTheFormSitsOverTheCurrentCellAndHandsKeysBack) {
  TwwDBGrid* grid = MakeGrid("Name;CustomEdit;NameEdit");
  ASSERT_TRUE(TwwCustomDBGrid::KeyboardHookInstalled());
  grid->SetSelectedIndex(1);
  Pump();
  ASSERT_EQ(grid->CurrentCellControl(), NameEdit);
  EXPECT_TRUE(NameEdit->Visible());
  const TRect cell = grid->DrawCellRect(grid->Col(), grid->Row());
  EXPECT_EQ(NameEdit->BoundsRect(), cell);
  EXPECT_EQ(NameEdit->Text(), "张三");

  // A typed key goes into the control, which takes the focus.
  Key('X');
  EXPECT_TRUE(NameEdit->Focused());
  EXPECT_NE(NameEdit->Text().find("x"), String::npos) << NameEdit->Text();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/WwDBGridCellEdit.png"));

  // Tab in the control moves the grid on; the control writes its text and goes.
  Key(VK_TAB);
  EXPECT_TRUE(grid->Focused());
  EXPECT_EQ(grid->SelectedIndex(), 3) << "the read-only date column is no tab stop";
  EXPECT_FALSE(NameEdit->Visible());
  EXPECT_NE(Staff->FieldByName("Name")->AsString().find("x"), String::npos);
  Staff->Post();

  // Arrows leave the control only at its edges.
  grid->SetSelectedIndex(1);
  Pump();
  Key(VK_F2);
  ASSERT_TRUE(NameEdit->Focused());
  NameEdit->SetSelStart(3);
  NameEdit->SetSelLength(0);
  Key(VK_LEFT);
  EXPECT_TRUE(NameEdit->Focused()) << "the caret moved inside the edit";
  EXPECT_EQ(grid->SelectedIndex(), 1);
  NameEdit->SetSelStart(0);
  NameEdit->SetSelLength(0);
  Key(VK_LEFT);
  EXPECT_EQ(grid->SelectedIndex(), 0);
  EXPECT_FALSE(NameEdit->Visible());

  // Down from the control moves the record; the control follows to the new row.
  grid->SetSelectedIndex(1);
  Pump();
  Key(VK_F2);
  ASSERT_TRUE(NameEdit->Focused());
  Key(VK_DOWN);
  EXPECT_EQ(Staff->FieldByName("Id")->AsInteger(), 2);
  EXPECT_TRUE(NameEdit->Visible());
  EXPECT_EQ(NameEdit->Top(), grid->DrawCellRect(grid->Col(), grid->Row()).top);
  EXPECT_EQ(NameEdit->Text(), "李四");

  // Leaving the grid from its control removes the hook and puts the control out of sight.
  Key(VK_F2);
  ASSERT_TRUE(NameEdit->Focused());
  auto* other = new TEdit(Form.get());
  other->SetParent(Form.get());
  other->SetBounds(300, 280, 80, 20);
  other->SetFocus();
  Pump();
  EXPECT_TRUE(other->Focused());
  EXPECT_FALSE(TwwCustomDBGrid::KeyboardHookInstalled());
  EXPECT_TRUE(!NameEdit->Visible() || NameEdit->Left() >= grid->ClientWidth()) << "out of sight";
}

TEST_F(WwDBGridControlsTest, DateColumnsGetOnePickerAndRichTextCellsShowTheirText) {
  TPickerEvents events;
  TwwDBGrid* grid = MakeGrid("Notes;RichEdit;NotesEdit");
  grid->OnCreateDateTimePicker = decltype(grid->OnCreateDateTimePicker)(&events, &TPickerEvents::PickerCreated);
  EXPECT_EQ(grid->DateTimePicker(), nullptr);
  grid->SetSelectedIndex(2);
  Pump();
  auto* picker = dynamic_cast<TwwDBDateTimePicker*>(grid->DateTimePicker());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(events.Created, 1);
  EXPECT_EQ(picker->Parent(), grid);
  EXPECT_EQ(picker->DataField(), "Joined");
  EXPECT_TRUE(picker->ReadOnly()) << "the column is read-only";
  EXPECT_TRUE(picker->Visible());
  EXPECT_EQ(picker->BoundsRect(), grid->DrawCellRect(grid->Col(), grid->Row()));
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/WwDBGridCellPicker.png"));
  grid->SetSelectedIndex(1);
  grid->SetSelectedIndex(2);
  Pump();
  EXPECT_EQ(events.Created, 1) << "the picker is made once";

  // Rich-text cells show their plain text; plain blobs their lines.
  const struct {
    int id;
    bool loadAll;
    const char* text;
  } cells[] = {{1, false, "Hello world"}, {1, true, "Hello world"}, {2, false, "just text"}};
  for (const auto& c : cells) {
    grid->LoadAllRTF = c.loadAll;
    Staff->Locate("Id", c.id, {});
    EXPECT_EQ(grid->GetCellText(3).find(c.text), 0u) << c.id << " " << grid->GetCellText(3);
  }

  // A row-select grid never attaches a control or a picker.
  auto* rows = new TwwDBGrid(Form.get());
  rows->SetParent(Form.get());
  rows->SetBounds(8, 8, 300, 100);
  rows->SetOptions(rows->Options() + TwwDBGridOptions{dgRowSelect});
  rows->SetDataSource(Source);
  rows->SetSelectedIndex(2);
  Pump();
  EXPECT_EQ(rows->DateTimePicker(), nullptr);
  EXPECT_EQ(rows->CurrentCellControl(), nullptr);
}

TEST_F(WwDBGridControlsTest, PictureCellsShowTheBitmapStoredInTheField) {
  // The header is skipped only when its length is the rest of the blob.
  const struct {
    int id;
    bool loads;
  } blobs[] = {{1, true}, {2, true}, {3, false}};
  for (const auto& b : blobs) {
    Staff->Locate("Id", b.id, {});
    TBitmap bitmap;
    TwwCustomDBGrid::LoadBlobBitmap(&bitmap, Staff->FieldByName("Photo"));
    EXPECT_EQ(bitmap.Width() == 20 && bitmap.Height() == 10, b.loads) << b.id;
  }
  const struct {
    const char* name;
    TCopyMode mode;
  } modes[] = {{"Source Copy", SRCCOPY}, {"Source And", SRCAND},     {"Not Source Copy", NOTSRCCOPY},
               {"Merge Paint", MERGEPAINT}, {"source copy", SRCCOPY}, {"", SRCCOPY}};
  for (const auto& m : modes) EXPECT_EQ(TwwCustomDBGrid::CopyModeFromName(m.name), m.mode) << m.name;

  Staff->First();
  TwwDBGrid* grid = MakeGrid("Photo;Bitmap;Stretch To Fit;Source Copy");
  grid->SetRowHeightPercent(160);
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/WwDBGridPictures.png"));
  auto middle = [&](int row) {
    const TRect r = grid->CellRect(5, row);
    return PixelAt(grid, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  EXPECT_EQ(middle(1), clRed);
  EXPECT_EQ(middle(2), clLime);
  EXPECT_EQ(middle(3), ColorToRGB(grid->Color())) << "a blob that holds no picture shows the cell's colour";
}

namespace {

class THintEvents : public TObject {
 public:
  bool Suppress = false;
  int Asked = 0;
  void CreateHint(TObject*, TwwGridHintWindow*, TField*, TRect&, bool&, int&, int&, bool& DoDefault) {
    ++Asked;
    if (Suppress) DoDefault = false;
  }
};

}  // namespace

TEST_F(WwDBGridControlsTest, TheIndicatorButtonSitsInTheCornerAndCellsThatDoNotFitShowAHint) {
  TwwDBGrid* grid = MakeGrid("");
  // The button: never right of or below the corner; the indicator column and
  // the title row take its size.
  auto* button = new TwwIButton(Form.get());
  button->SetParent(grid);
  button->SetCaption("?");
  button->SetBounds(5, 5, 22, 22);
  Pump();
  EXPECT_EQ(button->Left(), 0);
  EXPECT_EQ(button->Top(), 0);
  EXPECT_EQ(grid->IndicatorButton(), button);
  EXPECT_EQ(grid->ColWidths(0), 21);
  EXPECT_EQ(grid->RowHeights(0), 21);

  // Hints: the name column is too narrow for its names; the numbers fit.
  grid->Selected()->SetText("Id\t4\t编号\tT\nName\t2\t姓名\nJoined\t18\t入职\tT");
  grid->SetOptions(grid->Options() + TwwDBGridOptions{dgShowCellHint});
  grid->ApplySelected();
  Pump();
  THintEvents events;
  grid->OnCreateHintWindow = TwwCreateHintWindowEvent(&events, &THintEvents::CreateHint);
  auto moveTo = [&](int col, int row) {
    const TRect r = grid->CellRect(col, row);
    const TPoint p = grid->ClientToScreen(TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    SimulateMouseMove(p.x, p.y);
    Pump();
  };
  moveTo(2, 2);
  TwwGridHintWindow* hint = grid->CellHintWindow();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(IsWindowVisible(hint->Handle()));
  EXPECT_EQ(hint->Caption(), "李四");
  EXPECT_GT(hint->Width(), grid->ColWidths(2)) << "the hint is as wide as the text";
  ASSERT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/WwDBGridHint.png"));
  // Resting on the cell keeps the hint for 16 ticks of the timer.
  for (int i = 0; i < 16; ++i) grid->HintTimerStep();
  EXPECT_NE(grid->CellHintWindow(), nullptr);
  grid->HintTimerStep();
  EXPECT_EQ(grid->CellHintWindow(), nullptr);

  moveTo(1, 2);
  EXPECT_EQ(grid->CellHintWindow(), nullptr) << "a number that fits has no hint";
  events.Suppress = true;
  moveTo(2, 3);
  EXPECT_EQ(events.Asked, 2);
  ASSERT_NE(grid->CellHintWindow(), nullptr);
  EXPECT_FALSE(IsWindowVisible(grid->CellHintWindow()->Handle())) << "the handler kept it hidden";
  // Leaving the cell ends the hint at the next tick.
  const TPoint away = grid->ClientToScreen(TPoint{grid->ClientWidth() - 20, grid->ClientHeight() - 20});
  SimulateMouseMove(away.x, away.y);
  grid->HintTimerStep();
  EXPECT_EQ(grid->CellHintWindow(), nullptr);
}

namespace {

class TPickEvents : public TObject {
 public:
  std::vector<bool> Picks;
  void Picked(TwwDBGrid*, bool Selecting, bool&) { Picks.push_back(Selecting); }
};

}  // namespace

TEST_F(WwDBGridControlsTest, ProportionalColumnsFillTheGridAndFrozenOnesSizeOnlyWhenAllowed) {
  TwwDBGrid* grid = MakeGrid("");
  grid->Selected()->SetText("Id\t4\t编号\tT\nName\t10\t姓名\nJoined\t18\t入职\tT");
  grid->SetOptions(grid->Options() + TwwDBGridOptions{dgProportionalColResize});
  grid->ApplySelected();
  Pump();
  const int lw = grid->GridLineWidth();
  // (The vertical scroll bar lies outside the client area here.)
  const int scrollBar = grid->Width() - grid->ClientWidth() <= 9 ? GetSystemMetrics(SM_CXHTHUMB) + 1 : 0;
  auto filled = [&] {
    int total = grid->ColWidths(0);
    for (int c = 1; c < grid->ColCount(); ++c) total += grid->ColWidths(c) + lw;
    return total;
  };
  EXPECT_EQ(filled(), grid->ClientWidth() - 2 - scrollBar);
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/WwDBGridProportional.png"));
  EXPECT_LT(grid->ColWidths(1), grid->ColWidths(2));
  EXPECT_LT(grid->ColWidths(2), grid->ColWidths(3));
  EXPECT_EQ(grid->ScrollBars(), ssNone) << "no horizontal bar under proportional sizing";
  // The widths go back into Selected in characters.
  TBitmap b;
  b.Canvas()->Font()->Assign(grid->Font());
  const int zero = b.Canvas()->TextWidth("0");
  EXPECT_EQ(StrToInt(grid->Selected()->Strings(1).substr(5, grid->Selected()->Strings(1).find('\t', 5) - 5)),
            (grid->ColWidths(2) - 4) / zero);

  // A wider grid: the columns grow with it.
  const int nameBefore = grid->ColWidths(2);
  grid->SetBounds(8, 8, 600, 260);
  grid->SetWidth(560);
  Pump();
  EXPECT_EQ(filled(), grid->ClientWidth() - 2 - scrollBar);
  EXPECT_LT(grid->ColWidths(2), nameBefore);

  // Sizing a column by mouse: the columns right of it share what is left.
  const TRect name = grid->CellRect(2, 0);
  TPoint a = grid->ClientToScreen(TPoint{name.right, name.top + 4});
  SimulateDrag(a.x, a.y, a.x + 5 * zero, a.y);
  Pump();
  EXPECT_NEAR(grid->ColWidths(2), name.right - name.left + 5 * zero, zero);
  EXPECT_EQ(filled(), grid->ClientWidth() - 2 - scrollBar);
  // The last column's right border does not size (the press drags the title
  // instead): the column keeps its width wherever it goes, give or take the
  // pixel the shared widths round off differently in the new order.
  const int last = grid->ColWidths(3);
  const TRect joined = grid->CellRect(3, 0);
  a = grid->ClientToScreen(TPoint{joined.right, joined.top + 4});
  SimulateDrag(a.x, a.y, a.x - 4 * zero, a.y);
  Pump();
  int joinedCol = 3;
  for (int c = 1; c < grid->ColCount(); ++c)
    if (grid->Fields(c - 1)->FieldName == "Joined") joinedCol = c;
  EXPECT_NEAR(grid->ColWidths(joinedCol), last, 1);

  // A frozen column: not sized by mouse without dgFixedResizable, sized with it.
  grid->SetOptions(grid->Options() - TwwDBGridOptions{dgProportionalColResize});
  grid->SetFixedCols(1);
  Pump();
  ASSERT_EQ(static_cast<TCustomGrid*>(grid)->FixedCols(), 2);
  const int frozen = grid->ColWidths(1);
  // (The two drags start far enough apart not to make a double click.)
  auto dragFrozen = [&](int y) {
    const TRect id = grid->CellRect(1, 0);
    const TPoint p = grid->ClientToScreen(TPoint{id.right, id.top + y});
    SimulateDrag(p.x, p.y, p.x + 3 * zero, p.y);
    Pump();
  };
  dragFrozen(2);
  EXPECT_EQ(grid->ColWidths(1), frozen);
  grid->SetOptions(grid->Options() + TwwDBGridOptions{dgFixedResizable});
  dragFrozen(14);
  EXPECT_NEAR(grid->ColWidths(1), frozen + 3 * zero, zero);
  EXPECT_EQ(grid->Selected()->Strings(0), "Id\t" + IntToStr((grid->ColWidths(1) - 4 + std::max(0, zero / 2 - 3)) / zero) + "\t编号\tT");
}

TEST_F(WwDBGridControlsTest, AShiftClickPicksEveryRecordFromTheAnchorOnce) {
  TwwDBGrid* grid = MakeGrid("");
  grid->SetOptions(grid->Options() + TwwDBGridOptions{dgMultiSelect, dgRowSelect});
  grid->MultiSelectOptions = {msoShiftSelect};
  TPickEvents events;
  grid->OnMultiSelectRecord = TwwDBGrid::TwwSelectRecordEvent(&events, &TPickEvents::Picked);
  Pump();
  auto click = [&](int row, UINT mods) {
    const TRect r = grid->CellRect(2, row);
    const TPoint p = grid->ClientToScreen(TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    if (mods & SIM_CONTROL) SimulateKeyDown(VK_CONTROL);
    if (mods & SIM_SHIFT) SimulateKeyDown(VK_SHIFT);
    SimulateClick(p.x, p.y);
    Pump();
    if (mods & SIM_CONTROL) SimulateKeyUp(VK_CONTROL);
    if (mods & SIM_SHIFT) SimulateKeyUp(VK_SHIFT);
    Pump();
  };
  // The anchor on the last record, then a Shift-click on the first.
  click(3, SIM_CONTROL);
  ASSERT_EQ(grid->SelectedCount(), 1);
  click(1, SIM_SHIFT);
  EXPECT_EQ(grid->SelectedCount(), 3);
  EXPECT_EQ(events.Picks, (std::vector<bool>{true, true, true})) << "each record picked once";
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/WwDBGridShiftPicked.png"));
  // Without msoShiftSelect a Shift-click toggles the one record.
  grid->UnselectAll();
  grid->MultiSelectOptions = {};
  click(3, SIM_CONTROL);
  click(1, SIM_SHIFT);
  EXPECT_EQ(grid->SelectedCount(), 2);
}

namespace {

String ReadFile(const String& Path) {
  std::ifstream in(Path, std::ios::binary);
  return String((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(WwDBGridControlsTest, TheHtmlExportPutsGroupHeadersOverTheirColumns) {
  TwwDBGrid* grid = MakeGrid("");
  grid->Selected()->SetText("Id\t4\t编号\tT\nName\t10\t姓名\tF\t人员\nJoined\t18\t入职\tT\t人员\nNotes\t14\t备注");
  grid->ApplySelected();
  Pump();
  TwwExportOptions* x = grid->ExportOptions();
  x->ExportType = wwgetHTML;
  x->Options = {esoShowHeader, esoShowRecordNo};
  x->SetFileName(String(QUILLA_TEST_TMP) + "/staff.html");
  auto head = [&] {
    x->RunExport();
    const String html = ReadFile(x->FileName());
    const std::size_t a = html.find("<THEAD>"), b = html.find("</THEAD>");
    return a == String::npos || b == String::npos ? String() : html.substr(a, b - a);
  };
  struct TRefuse : TObject {
    String Name;
    void Field(TwwDBGrid*, TField* F, bool& Accept) { Accept = F->FieldName != Name; }
  } refuse;
  grid->OnExportField = TClosure<void(TwwDBGrid*, TField*, bool&)>(&refuse, &TRefuse::Field);
  const struct {
    const char* refused;
    const char* expected;
  } cases[] = {
      // The group spans its two columns; their titles form the second row.
      {"", "ColSpan=\"2\">人员</TD>"},
      // A refused member narrows the span.
      {"Joined", "ColSpan=\"1\">人员</TD>"},
  };
  for (const auto& c : cases) {
    refuse.Name = c.refused;
    const String h = head();
    EXPECT_NE(h.find(c.expected), String::npos) << h;
    EXPECT_NE(h.find("人员"), String::npos);
    EXPECT_NE(h.find("RowSpan=\"2\">"), String::npos) << "ungrouped titles span both rows";
    const std::size_t second = h.find("</TR>\r\n<TR ");
    ASSERT_NE(second, String::npos) << h;
    EXPECT_NE(h.find("姓名", second), String::npos) << "the grouped titles come in the second row";
    EXPECT_EQ(h.find("编号", second), String::npos);
  }
  // Without groups the second row is empty.
  grid->Selected()->SetText("Id\t4\t编号\tT\nName\t10\t姓名");
  grid->ApplySelected();
  refuse.Name = "";
  EXPECT_NE(head().find("</TR>\r\n<TR></TR>\r\n"), String::npos);
}

TEST_F(WwDBGridControlsTest, ExportsCarryCheckBoxesLinksFontStylesAndSylkGroupRows) {
  const struct {
    int id;
    const char* field;
    const char* value;
  } edits[] = {{1, "Name", "zhang@shop"}, {2, "Name", "李四#http://shop.cn/li"}, {2, "Notes", "first\r\nsecond"}};
  for (const auto& e : edits) {
    Staff->Locate("Id", e.id, {});
    Staff->Edit();
    Staff->FieldByName(e.field)->SetAsString(e.value);
    Staff->Post();
  }
  Staff->First();
  TwwDBGrid* grid = MakeGrid("Id;CheckBox;1;0\nName;URL-Link");
  grid->Selected()->SetText("Id\t4\t编号\tT\nName\t10\t姓名\tF\t人员\nJoined\t18\t入职\tT\t人员\nNotes\t14\t备注");
  grid->SetTitleLines(2);
  grid->SetMemoAttributes(grid->MemoAttributes() + TwwMemoAttributes{mGridShow});
  grid->TitleFont()->SetStyle(TFontStyles{fsBold, fsUnderline});
  grid->ApplySelected();
  Pump();
  TwwExportOptions* x = grid->ExportOptions();
  x->SetFileName(String(QUILLA_TEST_TMP) + "/staff.html");
  x->ExportType = wwgetHTML;
  x->Options = {esoShowHeader, esoAddControls, esoEmbedURL};
  x->RunExport();
  const String html = ReadFile(x->FileName());
  const char* inHtml[] = {
      "<input align=\"middle\" type=\"checkbox\" checked >",  // Id 1 is the checked value
      "<INPUT ALIGN=\"middle\" TYPE=\"checkbox\" >",
      "<A href=\"MailTo:zhang@shop\">zhang@shop</A>",           // a bare mail address
      "<A href=\"http://shop.cn/li\">李四</A>",                  // display text and address
      "first<BR>second",
  };
  for (const char* part : inHtml) EXPECT_NE(html.find(part), String::npos) << part << "\n" << html;

  x->ExportType = wwgetSYLK;
  x->Options = {esoShowHeader};
  x->SetFileName(String(QUILLA_TEST_TMP) + "/staff.slk");
  x->RunExport();
  const String slk = ReadFile(x->FileName());
  const String titleFont = ";M" + IntToStr(grid->TitleFont()->Size() * 20) + ";SBU\r\n";
  const char* inSylk[] = {
      titleFont.c_str(),                                        // the bold, underlined title font
      "F;SLRTM0;FG0L;Y1;X1\r\nC;K\"编号\"\r\n",                 // ungrouped titles start in row 1
      "F;SLTM0;FG0C;Y1;X2\r\nC;K\"人员\"\r\nF;STM0;FG0C;X3\r\nC;K\"\"\r\n",  // the group over its columns
      "F;SLRTBM0;FG0L;Y2;X2\r\nC;K\"姓名\"\r\n",                // grouped titles in row 2
      "F;SLRBM0;FG0L;Y2;X1\r\nF;SLRTBM0;FG0L;Y2;X2",           // nothing more below an ungrouped title
  };
  for (const char* part : inSylk) EXPECT_NE(slk.find(part), String::npos) << part << "\n" << slk.substr(0, 900);
}

TEST_F(WwDBGridControlsTest, ADoubleClickFitsAColumnAndARowSizedByMouseSetsThePercent) {
  TwwDBGrid* grid = MakeGrid("");
  grid->SetOptions(grid->Options() + TwwDBGridOptions{dgDblClickColSizing, dgRowResize});
  Pump();
  struct TClicks : TObject {
    int Count = 0;
    void Clicked(TObject*) { ++Count; }
  } clicks;
  grid->OnDblClick = TNotifyEvent(&clicks, &TClicks::Clicked);
  TBitmap b;
  b.Canvas()->Font()->Assign(grid->Font());
  const int zero = b.Canvas()->TextWidth("0");
  int widest = 0;
  for (const char* name : {"张三", "李四", "王五"}) widest = std::max(widest, b.Canvas()->TextWidth(name));
  // The name column (10 characters) shrinks to its widest name.
  const TRect title = grid->CellRect(2, 0);
  const TPoint p = grid->ClientToScreen(TPoint{title.right - 2, title.top + 4});
  SimulateDblClick(p.x, p.y);
  Pump();
  EXPECT_EQ(grid->Selected()->Strings(1).substr(0, grid->Selected()->Strings(1).find('\t', 5)),
            "Name\t" + IntToStr((widest + 4) / zero));
  EXPECT_EQ(clicks.Count, 0) << "a fitting double click is no double click of the grid";

  // A data row dragged 12 pixels taller: every data row takes the new percent.
  const int before = grid->DefaultRowHeight();
  const TRect row = grid->CellRect(0, 1);
  const TPoint q = grid->ClientToScreen(TPoint{row.left + 4, row.bottom});
  SimulateDrag(q.x, q.y, q.x, q.y + 12);
  Pump();
  EXPECT_GT(grid->RowHeightPercent(), 100);
  EXPECT_GT(grid->DefaultRowHeight(), before);
  EXPECT_EQ(grid->RowHeights(2), grid->DefaultRowHeight());
}

TEST_F(WwDBGridControlsTest, DraggedColumnsKeepGroupsTogether) {
  TwwDBGrid* grid = MakeGrid("");
  grid->Selected()->SetText("Id\t4\t编号\tT\nName\t10\t姓名\tF\t人员\nJoined\t18\t入职\tT\t人员\nNotes\t14\t备注");
  grid->ApplySelected();
  Pump();
  auto order = [&] {
    String names;
    for (int i = 0; i < grid->Selected()->Count(); ++i)
      names += (i ? "," : "") + grid->Selected()->Strings(i).substr(0, grid->Selected()->Strings(i).find('\t'));
    return names;
  };
  // (Each drag starts at another height, so that no two presses make a double click.)
  auto drag = [&](int fromCol, int y, int toCol, int dx) {
    const TRect from = grid->CellRect(fromCol, 0), to = grid->CellRect(toCol, 0);
    const TPoint a = grid->ClientToScreen(TPoint{from.left + 6 + dx, y});
    const TPoint b = grid->ClientToScreen(TPoint{(to.left + to.right) / 2, y});
    SimulateDrag(a.x, a.y, b.x, b.y, 8);
    Pump();
  };
  const int header = grid->RowHeights(0) / 4, lower = grid->RowHeights(0) * 3 / 4;
  const struct {
    int from;
    bool byHeader;
    int to;
    const char* order;
  } steps[] = {
      {4, false, 2, "Id,Notes,Name,Joined"},  // onto a group: before the whole group
      {3, true, 1, "Name,Joined,Id,Notes"},   // a whole group by its header
      {2, false, 1, "Joined,Name,Id,Notes"},  // within its group
      {2, false, 4, "Joined,Name,Id,Notes"},  // not out of its group
  };
  int n = 0;
  for (const auto& s : steps) {
    drag(s.from, s.byHeader ? header : lower, s.to, (n++ % 2) * 12);
    EXPECT_EQ(order(), s.order) << s.from << " to " << s.to;
  }
  grid->SetTitleLines(2);
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/WwDBGridGroups.png"));
}

TEST_F(WwDBGridControlsTest, ABorderInsideAGroupSizesOnlyBelowTheGroupsHeader) {
  TwwDBGrid* grid = MakeGrid("");
  grid->Selected()->SetText("Id\t4\t编号\tT\nName\t10\t姓名\tF\t人员\nJoined\t18\t入职\tT\t人员\nNotes\t14\t备注");
  grid->SetTitleLines(2);
  grid->ApplySelected();
  Pump();
  const struct {
    int col;         // the column whose right border is dragged
    bool inHeader;   // pressed in the group's header band
    bool sizes;
  } cases[] = {{2, true, false}, {2, false, true}, {3, true, true}};
  for (const auto& c : cases) {
    const int before = grid->ColWidths(c.col);
    const TRect r = grid->CellRect(c.col, 0);
    const int y = c.inHeader ? r.top + 3 : r.bottom - 3;
    const TPoint a = grid->ClientToScreen(TPoint{r.right, y});
    SimulateDrag(a.x, a.y, a.x + 20, a.y);
    Pump();
    EXPECT_EQ(grid->ColWidths(c.col) != before, c.sizes) << c.col << (c.inHeader ? " header" : " title");
  }
}

TEST_F(WwDBGridControlsTest, AClickOnACellWithACheckBoxControlReachesTheControl) {
  auto* tick = new TCheckBox(Form.get());
  tick->SetName("Tick");
  tick->SetParent(Form.get());
  tick->SetBounds(300, 280, 80, 20);
  TwwDBGrid* grid = MakeGrid("Name;CustomEdit;Tick");
  ASSERT_EQ(tick->Parent(), grid);
  const TRect r = grid->CellRect(2, 2);
  const TPoint p = grid->ClientToScreen(TPoint{r.left + 6, (r.top + r.bottom) / 2});
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(grid->CurrentCellControl(), tick);
  EXPECT_TRUE(tick->Visible());
  EXPECT_EQ(tick->Top(), grid->DrawCellRect(2, 2).top);
  EXPECT_TRUE(tick->Checked()) << "the click went on to the check box";
}

TEST_F(WwDBGridControlsTest, WithTheEditorAlwaysShownTheCellsControlTakesTheFocus) {
  TwwDBGrid* grid = MakeGrid("Name;CustomEdit;NameEdit");
  grid->SetOptions(grid->Options() + TwwDBGridOptions{dgAlwaysShowEditor});
  Pump();
  grid->SetSelectedIndex(1);
  Pump();
  EXPECT_TRUE(NameEdit->Visible());
  EXPECT_TRUE(NameEdit->Focused()) << "the control placed in the paint takes the focus";
  // Down moves the record; the control comes back on the new row with the focus.
  Key(VK_DOWN);
  EXPECT_EQ(Staff->FieldByName("Id")->AsInteger(), 2);
  EXPECT_TRUE(NameEdit->Focused());
  EXPECT_EQ(NameEdit->Top(), grid->DrawCellRect(grid->Col(), grid->Row()).top);
  // Tab leaves it (past the memo) for a column without a control.
  Key(VK_TAB);
  Key(VK_TAB);
  EXPECT_EQ(grid->SelectedIndex(), 4);
  EXPECT_FALSE(NameEdit->Visible());
  EXPECT_FALSE(NameEdit->Focused());
}

// Chinese and emoji typed on a cell served by a data-aware edit or combo
// (sent as an input method sends them) reach that control and the record.
TEST_F(WwDBGridControlsTest, CharactersBeyondAsciiTypedOnAControlCellReachTheControl) {
  auto* edit = new TwwDBEdit(Form.get());
  edit->SetName("NameWwEdit");
  auto* combo = new TwwDBComboBox(Form.get());
  combo->SetName("NameWwCombo");
  combo->Items()->SetText("张三\n李四");
  for (TCustomEdit* control : std::initializer_list<TCustomEdit*>{edit, combo}) {
    SCOPED_TRACE(control->Name());
    control->SetParent(Form.get());
    control->SetBounds(240, 280, 100, 20);
    TwwDBGrid* grid = MakeGrid("Name;CustomEdit;" + control->Name());
    grid->SetSelectedIndex(1);
    Pump();
    ASSERT_EQ(grid->CurrentCellControl(), control);
    SimulateText("汉堡🍔");
    Pump();
    EXPECT_EQ(control->Text(), "汉堡🍔");
    Key(VK_TAB);
    EXPECT_EQ(Staff->FieldByName("Name")->AsString(), "汉堡🍔");
    Staff->Cancel();
    delete grid;
    Pump();
  }
}

TEST_F(WwDBGridControlsTest, AComboWithAMapListShowsTheDisplayTextOfTheStoredValue) {
  auto* combo = new TwwDBComboBox(Form.get());
  combo->SetName("NameCombo");
  combo->SetParent(Form.get());
  combo->SetBounds(240, 280, 100, 20);
  combo->SetMapList(true);
  combo->Items()->SetText("店长\t张三\n收银\t李四");
  TwwDBGrid* grid = MakeGrid("Name;CustomEdit;NameCombo");
  Staff->First();
  EXPECT_EQ(grid->GetCellText(1), "店长");
  Staff->Next();
  EXPECT_EQ(grid->GetCellText(1), "收银");
  Staff->Next();
  EXPECT_EQ(grid->GetCellText(1), "王五") << "a value the list has no entry for shows the field's text";
  // Without a map list the combo has no text of its own: the field's text.
  combo->SetMapList(false);
  Staff->First();
  EXPECT_EQ(grid->GetCellText(1), "张三");
}

TEST_F(WwDBGridControlsTest, APictureColumnOfALookupFieldShowsThePictureOfTheLookedUpRecord) {
  // A roster naming staff by id; its picture column looks the photo up in the staff.
  Run("CREATE TABLE Roster (Seq LONG PRIMARY KEY, StaffId LONG)");
  for (const char* row : {"(1, 2)", "(2, 1)", "(3, 9)"}) Run(String("INSERT INTO Roster VALUES ") + row);
  TListedQuery* roster = Open("SELECT * FROM Roster ORDER BY Seq");
  roster->Close();
  for (const char* name : {"Seq", "StaffId"}) {
    auto* f = new TIntegerField(Owner.get());
    f->SetFieldName(name);
    f->SetDataSet(roster);
  }
  auto* picture = new TBlobField(Owner.get());
  picture->SetFieldName("Picture");
  picture->FieldKind = fkLookup;
  picture->KeyFields = "StaffId";
  picture->SetLookupDataSet(Staff);
  picture->LookupKeyFields = "Id";
  picture->LookupResultField = "Photo";
  picture->SetDataSet(roster);
  roster->Open();
  Source->SetDataSet(roster);
  TwwDBGrid* grid = MakeGrid("Picture;Bitmap;Stretch To Fit;Source Copy");
  grid->Selected()->SetText("Seq\t4\t序号\nPicture\t8\t照片");
  grid->ApplySelected();
  grid->SetRowHeightPercent(160);
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/WwDBGridLookupPictures.png"));
  auto middle = [&](int row) {
    const TRect r = grid->CellRect(2, row);
    return PixelAt(grid, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  EXPECT_EQ(middle(1), clLime) << "staff 2";
  EXPECT_EQ(middle(2), clRed) << "staff 1";
  EXPECT_EQ(middle(3), ColorToRGB(grid->Color())) << "no staff 9: the cell's colour";
}

TEST_F(WwDBGridControlsTest, ComboColumnsExportTheirOptionsAndMappedValues) {
  Run("CREATE TABLE Seat (Id LONG PRIMARY KEY, Kind SHORT)");
  Run("INSERT INTO Seat VALUES (1, 1)");
  Run("INSERT INTO Seat VALUES (2, 3)");
  Source->SetDataSet(Open("SELECT * FROM Seat ORDER BY Id"));
  auto* combo = new TwwDBComboBox(Form.get());
  combo->SetName("KindCombo");
  combo->SetParent(Form.get());
  combo->SetBounds(240, 280, 100, 20);
  combo->SetMapList(true);
  combo->Items()->SetText("大厅\t1\n包间\t2\n<外卖> & \"快送\"\t3");
  TwwDBGrid* grid = MakeGrid("Kind;CustomEdit;KindCombo");
  grid->Selected()->SetText("Id\t4\t编号\nKind\t8\t类别");
  grid->ApplySelected();
  Pump();
  TwwExportOptions* x = grid->ExportOptions();
  x->SetFileName(String(QUILLA_TEST_TMP) + "/seats.html");
  x->ExportType = wwgetHTML;
  x->Options = {esoAddControls};
  x->RunExport();
  const String html = ReadFile(x->FileName());
  const char* selects[] = {
      "<Select Name=\"wwCombo1\">\r\n<Option Value=\"1\" selected>大厅\r\n<Option Value=\"2\">包间\r\n"
      "<Option Value=\"3\">&lt;外卖&gt; &amp; &quot;快送&quot;\r\n</Select>\r\n",
      "<Select Name=\"wwCombo2\">\r\n<Option Value=\"1\">大厅\r\n<Option Value=\"2\">包间\r\n"
      "<Option Value=\"3\" selected>&lt;外卖&gt;",
  };
  for (const char* part : selects) EXPECT_NE(html.find(part), String::npos) << part << "\n" << html;

  // SYLK: the stored number, or the mapped text when the controls are exported.
  x->ExportType = wwgetSYLK;
  x->SetFileName(String(QUILLA_TEST_TMP) + "/seats.slk");
  const struct {
    TwwExportSaveOptions options;
    bool mapList;
    const char* first;
  } cases[] = {
      {{esoAddControls, esoDblQuoteFields}, true, "C;K\"大厅\"\r\n"},
      {{esoDblQuoteFields}, true, "C;K1\r\n"},
      {{esoAddControls, esoDblQuoteFields}, false, "C;K1\r\n"},
  };
  for (const auto& c : cases) {
    combo->SetMapList(c.mapList);
    x->Options = c.options;
    x->RunExport();
    const String slk = ReadFile(x->FileName());
    const std::size_t at = slk.find(";Y1;X2\r\n");
    ASSERT_NE(at, String::npos) << slk;
    EXPECT_EQ(slk.substr(at + 8, std::strlen(c.first)), c.first) << slk;
  }
}

TEST_F(WwDBGridControlsTest, WithDynamicColorsTheColourEventsStyleTheExportedCells) {
  TwwDBGrid* grid = MakeGrid("");
  grid->Selected()->SetText("Id\t4\t编号\nName\t10\t姓名");
  grid->ApplySelected();
  struct TColours : TObject {
    void Cell(TObject*, TField* F, TGridDrawState, bool, TFont* Font, TBrush* Brush) {
      if (F->FieldName != "Name" || F->AsString() != "李四") return;
      Brush->SetColor(clRed);
      Font->SetName("黑体");
      Font->SetStyle(TFontStyles{fsBold});
    }
    void Title(TObject*, const String& Name, TFont*, TBrush* Brush, TAlignment& Align) {
      if (Name != "Id") return;
      Brush->SetColor(clYellow);
      Align = taRightJustify;
    }
  } colours;
  grid->OnCalcCellColors = TwwCalcCellColorsEvent(&colours, &TColours::Cell);
  grid->OnCalcTitleAttributes = TwwCalcTitleAttributesEvent(&colours, &TColours::Title);
  TwwExportOptions* x = grid->ExportOptions();
  x->SetFileName(String(QUILLA_TEST_TMP) + "/colours.html");
  x->ExportType = wwgetHTML;
  for (bool dynamic : {false, true}) {
    x->Options = {esoShowHeader};
    if (dynamic) x->Options.Include(esoDynamicColors);
    x->RunExport();
    const String html = ReadFile(x->FileName());
    const bool styled = html.find("BGCOLOR=#ff0000") != String::npos;
    EXPECT_EQ(styled, dynamic) << html;
    EXPECT_EQ(html.find("font-family: 黑体") != String::npos, dynamic);
    EXPECT_EQ(html.find("<B>李四</B>") != String::npos, dynamic);
    EXPECT_EQ(html.find("ALIGN=\"right\" SCOPE=\"col\" bgcolor=#ffff00") != String::npos, dynamic) << html;
  }
  // SYLK: the cell's own font is registered and referred to by its number.
  x->ExportType = wwgetSYLK;
  x->SetFileName(String(QUILLA_TEST_TMP) + "/colours.slk");
  x->Options = {esoShowHeader, esoDynamicColors};
  x->RunExport();
  const String slk = ReadFile(x->FileName());
  EXPECT_NE(slk.find("P;F黑体;M"), String::npos) << slk;
  EXPECT_LT(slk.find("P;F黑体;M"), slk.find("B;Y"));
  EXPECT_NE(slk.find("F;SLRTBM0;FG0R;Y1;X1\r\n"), String::npos) << "the title's alignment";
  EXPECT_NE(slk.find(";FG0L;Y3;X2\r\n"), String::npos);
  int number = 0;  // the font's place among the font records
  for (std::size_t at = slk.find("\r\nP;F"); at + 2 < slk.find("P;F黑体"); at = slk.find("\r\nP;F", at + 1)) ++number;
  const std::size_t li = slk.find(";FG0L;Y3;X2\r\n");
  ASSERT_NE(li, String::npos);
  EXPECT_EQ(slk.substr(slk.rfind("SLTRBM", li), 8), "SLTRBM" + IntToStr(number) + ";") << slk;
  EXPECT_GT(number, 0);
}

// A rich edit in a cell keeps Left and Right for its caret, leaves at its
// text's edges, and hands Up, Down and an unchanged Escape to the grid
// unless it wants the navigation keys.
TEST_F(WwDBGridControlsTest, ARichTextCellMovesItsCaretAndHandsNavigationKeysToTheGrid) {
  TwwDBGrid* grid = MakeGrid("Notes;RichEdit;NotesEdit");
  auto enterCell = [&](int caret) {
    Staff->First();
    grid->SetSelectedIndex(3);
    Pump();
    ASSERT_EQ(grid->CurrentCellControl(), NotesEdit);
    NotesEdit->SetFocus();
    Pump();
    ASSERT_TRUE(NotesEdit->Focused());
    NotesEdit->SetSelStart(caret);
    NotesEdit->SetSelLength(0);
  };
  enterCell(5);
  Key(VK_LEFT);
  Key(VK_LEFT);
  Key(VK_RIGHT);
  EXPECT_TRUE(NotesEdit->Focused());
  EXPECT_EQ(NotesEdit->SelStart(), 4) << "the caret moved inside the text";
  EXPECT_EQ(grid->SelectedIndex(), 3);
  Key(VK_HOME);
  EXPECT_TRUE(NotesEdit->Focused()) << "Home took the caret to the start of the line";
  EXPECT_EQ(NotesEdit->SelStart(), 0);
  Key(VK_LEFT);
  EXPECT_EQ(grid->SelectedIndex(), 2) << "Left at the start of the text leaves the cell";

  const struct {
    WORD key;
    UINT mods;
    bool wantNavigation;
    int caret;
    bool toGrid;
  } keys[] = {
      {VK_DOWN, 0, false, 3, true},       {VK_DOWN, 0, true, 3, false},        {VK_NEXT, 0, false, 3, true},
      {VK_NEXT, 0, true, 3, false},       {VK_ESCAPE, 0, false, 3, true},      {VK_END, SIM_CONTROL, true, 3, true},
      {VK_END, 0, false, 3, false},       {VK_RIGHT, 0, false, 11, true},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(testing::Message() << "key " << k.key << " mods " << k.mods << " want " << k.wantNavigation);
    NotesEdit->WantNavigationKeys = k.wantNavigation;
    enterCell(k.caret);
    Key(static_cast<BYTE>(k.key), k.mods);
    EXPECT_EQ(NotesEdit->Focused(), !k.toGrid);
    const bool moved = Staff->FieldByName("Id")->AsInteger() != 1 || grid->SelectedIndex() != 3;
    if (k.key == VK_ESCAPE || k.key == VK_END)
      EXPECT_EQ(grid->Focused(), k.toGrid);
    else
      EXPECT_EQ(moved, k.toGrid);
  }

  // Enter breaks the line when the control wants returns, else (and always
  // with Ctrl) it goes to the grid.
  NotesEdit->WantNavigationKeys = false;
  const struct {
    bool wantReturns;
    UINT mods;
    bool toGrid;
  } enters[] = {{true, 0, false}, {true, SIM_CONTROL, true}, {false, 0, true}};
  for (const auto& k : enters) {
    SCOPED_TRACE(testing::Message() << "wantReturns " << k.wantReturns << " mods " << k.mods);
    NotesEdit->SetWantReturns(k.wantReturns);
    enterCell(5);
    Key(VK_RETURN, k.mods);
    EXPECT_EQ(grid->Focused(), k.toGrid);
    EXPECT_EQ(NotesEdit->GetText().find("Hello\r"), k.toGrid ? String::npos : 0u) << NotesEdit->GetText();
    grid->SetFocus();
    Pump();
    Staff->Cancel();
  }
}

TEST_F(WwDBGridControlsTest, ADoubleClickOnARichTextCellOpensTheEditorWindow) {
  TwwDBGrid* grid = MakeGrid("Notes;RichEdit;NotesEdit");
  grid->SetSelectedIndex(3);
  Pump();
  ASSERT_EQ(grid->CurrentCellControl(), NotesEdit);
  ASSERT_TRUE(NotesEdit->Visible());
  String shown;
  TIdleScript script;
  script.Add([&] {
    if (auto* w = dynamic_cast<TwwRichEditForm*>(NotesEdit->EditorForm())) {
      shown = w->RichEdit1->Text();
      w->Exit1Click(nullptr);
    }
  });
  script.Add([] {});
  script.Add([] {});
  script.Attach();
  const TPoint p = NotesEdit->ClientToScreen(TPoint{10, 5});
  SimulateDblClick(p.x, p.y);
  Pump();
  script.Detach();
  EXPECT_EQ(shown, "Hello world");
  EXPECT_EQ(NotesEdit->EditorForm(), nullptr);
}

// Over a dataset that cannot change, Insert and Shift+Insert (a paste) add
// no record and bring up no box: they are dropped as typing is.
TEST_F(WwDBGridControlsTest, InsertKeysOverAReadOnlyDatasetAreDroppedWithoutABox) {
  Staff->Close();
  Staff->LockType = ltReadOnly;
  Staff->Open();
  TwwDBGrid* grid = MakeGrid("");
  grid->KeyOptions = {dgAllowInsert};
  grid->SetSelectedIndex(1);
  Pump();
  SetClipboardText("元x");
  const std::vector<String> boxes = AnsweringBoxes([] {
    Key(VK_INSERT, SIM_SHIFT);
    Key(VK_INSERT);
  });
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ(Source->State(), dsBrowse);
  EXPECT_EQ(Staff->RecordCount(), 3);
  EXPECT_EQ(Staff->FieldByName("Name")->AsString(), "张三");
}
