// The data grid over the dish list of a copy of the staged database, laid out
// from a form file with the program's settings, painted (checked by pixel and
// saved as PNG) and driven by injected keys and mouse.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "GridATestSupport.h"
#include "Wwdbgrid.h"
#include "Wwintl.h"
#include "classes/Streaming.h"
#include "db/ADODB.h"
#include "rtl/IniFiles.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

void Pump() {
  for (int i = 0; i < 4; ++i) Application->ProcessMessages();
}

void Key(BYTE vk, UINT mods = 0) {
  SimulateKey(vk, mods);
  Pump();
}

// The grid of the program's dish picker: row select, read only, frozen first
// column, the program's colours, columns from Selected.
const char kDishForm[] =
    "object DishForm: TForm\n"
    "  Left = 0\n"
    "  Top = 0\n"
    "  Width = 640\n"
    "  Height = 420\n"
    "  Caption = '菜品'\n"
    "  object DishGrid: TwwDBGrid\n"
    "    Left = 8\n"
    "    Top = 8\n"
    "    Width = 600\n"
    "    Height = 360\n"
    "    Selected.Strings = (\n"
    "      'MenuID'#9'8'#9'编号'#9'F'\n"
    "      'MenuName30'#9'20'#9'菜品名称'#9'F'\n"
    "      'Unit1'#9'4'#9'单位'#9'F'\n"
    "      'Price1'#9'8'#9'价格'#9'F'\n"
    "      'MenuName10'#9'8'#9'简码'#9'F')\n"
    "    IniAttributes.Delimiter = ';;'\n"
    "    IniAttributes.SaveToRegistry = True\n"
    "    TitleColor = 14072485\n"
    "    FixedCols = 1\n"
    "    ShowHorzScrollBar = True\n"
    "    Color = 16515071\n"
    "    DataSource = DishSource\n"
    "    KeyOptions = []\n"
    "    Options = [dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, "
    "dgRowSelect, dgConfirmDelete, dgCancelOnExit, dgWordWrap, dgNoLimitColSize]\n"
    "    ReadOnly = True\n"
    "    TabOrder = 0\n"
    "    TitleAlignment = taCenter\n"
    "    TitleFont.Charset = GB2312_CHARSET\n"
    "    TitleFont.Color = clBlack\n"
    "    TitleFont.Height = -12\n"
    "    TitleFont.Name = '宋体'\n"
    "    TitleLines = 1\n"
    "    TitleButtons = False\n"
    "    UseTFields = False\n"
    "    FooterColor = 16759671\n"
    "    IndicatorIconColor = clRed\n"
    "    LineColors.DataColor = clBlue\n"
    "    LineColors.HighlightColor = clWhite\n"
    "    PadColumnStyle = pcsPlain\n"
    "    PaintOptions.AlternatingRowColor = 16772313\n"
    "    PaintOptions.ActiveRecordColor = 16744448\n"
    "    PaintOptions.BackgroundOptions = [coFillDataCells, coBlendFixedRow, coBlendActiveRecord, "
    "coBlendAlternatingRow]\n"
    "    RowHeightPercent = 120\n"
    "    Font.Height = -12\n"
    "    Font.Name = '宋体'\n"
    "    ControlType.Strings = (\n"
    "      'CardState;CheckBox;1;0'\n"
    "      'CardUserPassword;CustomEdit;CardPassword;T')\n"
    "    PictureMaskFromDataSet = False\n"
    "  end\n"
    "  object DishSource: TDataSource\n"
    "  end\n"
    "end\n";

class TEvents : public TObject {
 public:
  int RowChanges = 0;
  std::vector<String> Titles;
  void RowChanged(TObject*) { ++RowChanges; }
  void TitleClicked(TObject*, const String& Name) { Titles.push_back(Name); }
};

}  // namespace

class WwDBGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    RegisterClasses({TwwDBGrid::StaticClass()});
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    Path = String(QUILLA_TEST_TMP) + "/WwDBGrid_" + info->name() + ".dat";
    fs::remove(Path);
    fs::copy_file(fs::path(GRIDA_STAGE_DIR) / "DataBase/ZTHVKCDB.dat", Path);
    Owner = std::make_unique<TComponent>(nullptr);
    Conn = new TADOConnection(Owner.get());
    Conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=" + Path +
                              ";Mode=Share Deny None;Persist Security Info=False");
    Conn->LoginPrompt = false;
    Conn->Open();
    Dishes = new TADOQuery(Owner.get());
    Dishes->SetConnection(Conn);
    Dishes->SQL()->SetText("select * from Menu order by MenuID");
    Dishes->Open();
  }
  void TearDown() override {
    Form.reset();
    Pump();
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    Pump();
    Owner.reset();
  }
  // The dish form, read from its form text and shown.
  TwwDBGrid* ShowDishForm() {
    Form.reset(static_cast<TForm*>(ReadComponentText(kDishForm, nullptr, nullptr)));
    auto* source = static_cast<TDataSource*>(Form->FindComponent("DishSource"));
    source->SetDataSet(Dishes);
    Form->Show();
    Pump();
    auto* grid = static_cast<TwwDBGrid*>(Form->FindComponent("DishGrid"));
    grid->SetFocus();
    Pump();
    return grid;
  }
  // An editable grid over the dishes: the default options, columns from Selected.
  TwwDBGrid* MakeEditableGrid() {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 640, 400);
    auto* source = new TDataSource(Form.get());
    source->SetDataSet(Dishes);
    auto* grid = new TwwDBGrid(Form.get());
    grid->SetParent(Form.get());
    grid->SetBounds(8, 8, 600, 300);
    grid->SetUseTFields(false);
    grid->Selected()->SetText("MenuID\t8\t编号\tT\nMenuName30\t20\t菜品名称\nPrice1\t8\t价格\nUnit1\t4\t单位");
    grid->SetDataSource(source);
    return grid;
  }
  // The editable grid shown and focused, on the price column.
  TwwDBGrid* ShowEditableGridOnThePrice() {
    TwwDBGrid* grid = MakeEditableGrid();
    Form->Show();
    Pump();
    grid->SetFocus();
    Pump();
    grid->SetSelectedIndex(2);
    return grid;
  }
  // A dish added at the end; the current dish renamed.
  void AppendDish() {
    Dishes->Append();
    Dishes->FieldByName("MenuID")->SetAsString("99999");
    Dishes->FieldByName("MenuName30")->SetAsString("新菜");
    Dishes->FieldByName("TypeID")->SetAsInteger(1);
    Dishes->Post();
  }
  void RenameDish(const String& Name) {
    Dishes->Edit();
    Dishes->FieldByName("MenuName30")->SetAsString(Name);
    Dishes->Post();
  }
  static std::string FileBytes(const String& Path) {
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static TColor PixelAt(TControl* c, int x, int y) {
    TPoint p = c->ClientToScreen(TPoint{x, y});
    return static_cast<TColor>(GetScreenPixel(p.x, p.y));
  }
  static int ZeroWidth(TFont* font) {
    TBitmap b;
    b.Canvas()->Font()->Assign(font);
    return b.Canvas()->TextWidth("0");
  }
  String Path;
  std::unique_ptr<TComponent> Owner;
  TADOConnection* Conn = nullptr;
  TADOQuery* Dishes = nullptr;
  std::unique_ptr<TForm> Form;
};

TEST_F(WwDBGridTest, LaysOutTheSelectedColumnsOfTheFormFile) {
  TwwDBGrid* grid = ShowDishForm();
  EXPECT_FALSE(grid->UseTFields());
  EXPECT_EQ(grid->TitleColor(), static_cast<TColor>(14072485));
  ASSERT_EQ(grid->ColumnCount(), 5);
  EXPECT_EQ(grid->GetColCount(), 6);  // the indicator first
  EXPECT_EQ(grid->FixedCols(), 1);
  EXPECT_EQ(static_cast<TCustomGrid*>(grid)->FixedCols(), 2) << "the indicator and the first data column";
  EXPECT_EQ(grid->Fields(1), Dishes->FieldByName("MenuName30"));
  EXPECT_EQ(grid->ColumnByIndex(3)->DisplayLabel(), "价格");
  EXPECT_EQ(grid->ColumnByName("price1")->DisplayWidth(), 8);
  EXPECT_TRUE(grid->ColumnByName("NoSuchField")->IsSpare());
  // Widths: characters of "0" plus 4 (titles may be wider: no limit is set).
  const int zero = ZeroWidth(grid->Font());
  EXPECT_EQ(grid->ColWidths(2), 20 * zero + 4);
  EXPECT_EQ(grid->ColWidths(3), 4 * zero + 4);
  EXPECT_EQ(grid->ColWidths(0), 11);
  // Rows: ("W" height + 3) at 120 percent.
  TBitmap b;
  b.Canvas()->Font()->Assign(grid->Font());
  EXPECT_EQ(grid->DefaultRowHeight(), (b.Canvas()->TextHeight("W") + 3) * 120 / 100);
  // The row count is the records that fit, the current record on the current row.
  EXPECT_EQ(grid->RowCount() - 1, grid->VisibleDataRowCount());
  EXPECT_EQ(grid->Row(), 1);
}

TEST_F(WwDBGridTest, TheMemberListLaysOutItsSelectedFieldsAndExportsThem) {
  auto* members = new TADOQuery(Owner.get());
  members->SetConnection(Conn);
  members->SQL()->SetText("select * from MemberInfo where AutoID > 1 order by MemberCode");
  members->Open();
  Form = std::make_unique<TForm>(nullptr);
  Form->SetBounds(0, 0, 560, 300);
  Form->SetCaption("会员");
  auto* source = new TDataSource(Form.get());
  source->SetDataSet(members);
  auto* grid = new TwwDBGrid(Form.get());
  grid->SetParent(Form.get());
  grid->SetBounds(8, 8, 530, 240);
  grid->SetUseTFields(false);
  grid->SetOptions(grid->Options() + TwwDBGridOptions{wwgrid::dgRowSelect});
  grid->Selected()->SetText(
      "MemberCode\t10\t会员卡号\nMemberName\t8\t姓名\nMemTypeName\t10\t会员类型\nMemDiscount\t6\t折扣\n"
      "StoreMoney\t8\t储值余额\nNoSuchField\t8\t无");
  grid->SetDataSource(source);
  Form->Show();
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/WwDBGridMembers.png"));
  ASSERT_EQ(grid->FieldCount(), 5) << "a field the table lacks gets no column";
  const char* names[] = {"MemberCode", "MemberName", "MemTypeName", "MemDiscount", "StoreMoney"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(grid->Fields(i)->FieldName, names[i]);
  EXPECT_EQ(grid->ColumnByIndex(2)->DisplayLabel(), "会员类型");
  EXPECT_EQ(grid->GetCellText(1), "张伟");
  const String discount = grid->GetCellText(3);
  EXPECT_NE(discount.find("0.88"), String::npos);
  Key(VK_END);
  EXPECT_EQ(members->RecNo(), members->RecordCount());
  grid->ExportOptions()->SetFileName(String(QUILLA_TEST_TMP) + "/members.txt");
  grid->ExportOptions()->Options = {esoShowHeader};
  grid->ExportOptions()->RunExport();
  std::ifstream in(String(QUILLA_TEST_TMP) + "/members.txt", std::ios::binary);
  String line;
  std::getline(in, line);
  EXPECT_EQ(line, "会员卡号,姓名,会员类型,折扣,储值余额\r");
  std::getline(in, line);
  EXPECT_EQ(line.rfind("13800001,张伟,金卡会员," + discount + ",", 0), 0u) << line;
  EXPECT_EQ(members->RecNo(), members->RecordCount()) << "the export keeps the current member";
}

TEST_F(WwDBGridTest, SelectedEntriesOfMissingFieldsGoAndWidthsAreWrittenBack) {
  TwwDBGrid* grid = ShowDishForm();
  grid->Selected()->Add("Gone\t5\t没有");
  grid->ApplySelected();
  EXPECT_EQ(grid->ColumnCount(), 5);
  EXPECT_EQ(grid->Selected()->Count(), 5);
  // A column dragged wider stores its width in characters.
  const int zero = ZeroWidth(grid->Font());
  TRect title = grid->CellRect(3, 0);
  TPoint a = grid->ClientToScreen(TPoint{title.right, title.top + 4});
  SimulateDrag(a.x, a.y, a.x + 4 * zero, a.y);
  Pump();
  EXPECT_EQ(grid->Selected()->Strings(2), "Unit1\t8\t单位\tF");
  EXPECT_EQ(grid->ColWidths(3), 8 * zero + 4);
}

TEST_F(WwDBGridTest, KeysWheelAndClicksMoveTheRecord) {
  TwwDBGrid* grid = ShowDishForm();
  TEvents events;
  grid->OnRowChanged = TNotifyEvent(&events, &TEvents::RowChanged);
  const int page = grid->VisibleDataRowCount();
  struct Step {
    BYTE key;
    UINT mods;
    int recNo;
  } steps[] = {
      {VK_DOWN, 0, 2},         {VK_DOWN, 0, 3},         {VK_UP, 0, 2},
      {VK_NEXT, 0, 2 + page},  {VK_PRIOR, 0, 2},        {VK_END, 0, Dishes->RecordCount()},
      {VK_HOME, 0, 1},         {VK_RIGHT, 0, 2},        {VK_LEFT, 0, 1},
      {VK_END, SIM_CONTROL, Dishes->RecordCount()},    {VK_HOME, SIM_CONTROL, 1},
  };
  for (const Step& s : steps) {
    Key(s.key, s.mods);
    EXPECT_EQ(Dishes->RecNo(), s.recNo) << "key " << int(s.key);
    EXPECT_EQ(grid->Row() - 1, grid->DataLink()->ActiveRecord());
  }
  EXPECT_EQ(events.RowChanges, 11);
  // Up on the first record stays.
  Key(VK_UP);
  EXPECT_EQ(Dishes->RecNo(), 1);
  // The wheel: a step down, a step up.
  TPoint mid = grid->ClientToScreen(TPoint{200, 100});
  SimulateWheel(mid.x, mid.y, -WHEEL_DELTA);
  Pump();
  EXPECT_EQ(Dishes->RecNo(), 2);
  SimulateWheel(mid.x, mid.y, WHEEL_DELTA);
  Pump();
  EXPECT_EQ(Dishes->RecNo(), 1);
  // A click on the fifth data row makes its record current.
  TRect r = grid->CellRect(3, 5);
  TPoint p = grid->ClientToScreen(TPoint{r.left + 5, r.top + 5});
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(Dishes->RecNo(), 5);
  // Tab keeps the record in a row-select grid.
  Key(VK_TAB);
  EXPECT_EQ(Dishes->RecNo(), 5);
}

TEST_F(WwDBGridTest, PaintsTitlesIndicatorFrozenColumnAndCurrentRow) {
  TwwDBGrid* grid = ShowDishForm();
  Key(VK_DOWN);
  Key(VK_DOWN);  // the third record: data row 2
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/WwDBGridDishes.png"));
  TRect title = grid->CellRect(3, 0);
  EXPECT_EQ(PixelAt(grid, title.left + 3, title.top + 3), static_cast<TColor>(14072485)) << "title colour";
  // Data cells of other rows show the grid's colour.
  TRect plain = grid->CellRect(3, 2);
  EXPECT_EQ(PixelAt(grid, plain.right - 3, plain.top + 4), static_cast<TColor>(16515071));
  // The frozen column: title colour on even rows, the alternating colour on odd ones.
  TRect frozen0 = grid->CellRect(1, 1), frozen1 = grid->CellRect(1, 2);
  EXPECT_EQ(PixelAt(grid, frozen0.right - 3, frozen0.top + 4), static_cast<TColor>(14072485));
  EXPECT_EQ(PixelAt(grid, frozen1.right - 3, frozen1.top + 4), static_cast<TColor>(16772313));
  // The current row, focused: the active record colour.
  TRect current = grid->CellRect(4, 3);
  EXPECT_EQ(PixelAt(grid, current.right - 3, current.top + 4), static_cast<TColor>(16744448));
  // The indicator's arrow is red on the current row only.
  auto redIn = [&](int row) {
    TRect ind = grid->CellRect(0, row);
    int red = 0;
    for (int x = ind.left; x < ind.right; ++x)
      for (int y = ind.top; y < ind.bottom; ++y) red += PixelAt(grid, x, y) == clRed;
    return red;
  };
  EXPECT_GT(redIn(3), 10);
  EXPECT_EQ(redIn(2), 0);
}


TEST_F(WwDBGridTest, FooterCellsShowInTheFooterBandUnderTheirColumns) {
  TwwDBGrid* grid = ShowDishForm();
  grid->SetFooterCellColor(clWhite);
  grid->ColumnByName("Price1")->SetFooterValue("88.5");
  grid->SetOptions(grid->Options() + TwwDBGridOptions{wwgrid::dgShowFooter});
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/WwDBGridFooter.png"));
  const int y = grid->ClientHeight() - 6;
  const TRect price = grid->CellRect(4, 0), name = grid->CellRect(2, 0);
  EXPECT_EQ(PixelAt(grid, price.left + 3, y), clWhite) << "a footer cell";
  EXPECT_EQ(PixelAt(grid, name.right - 3, y), static_cast<TColor>(16759671)) << "the band without a footer text";
  int dark = 0;
  for (int x = price.left + 4; x < price.right - 1; ++x)
    for (int yy = y - 8; yy < y + 3; ++yy) dark += (ColorToRGB(PixelAt(grid, x, yy)) & 0xFFFFFF) < 0x808080;
  EXPECT_GT(dark, 5) << "the footer text";
  // The data rows stop above the band.
  const TRect last = grid->CellRect(2, grid->VisibleDataRowCount());
  EXPECT_LT(last.bottom, y - 4);
}

// A footer text too wide for its cell ends with an ellipsis, as a data
// cell's does: the cut is at its end, not inside its first character.
TEST_F(WwDBGridTest, AFooterTooWideForItsCellEndsWithAnEllipsis) {
  TwwDBGrid* grid = ShowDishForm();
  grid->SetFooterCellColor(clWhite);
  grid->ColumnByName("Price1")->SetFooterValue("合计 131.125");
  grid->SetOptions(grid->Options() + TwwDBGridOptions{wwgrid::dgShowFooter});
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/WwDBGridFooterEllipsis.png"));
  const TRect price = grid->CellRect(4, 0);
  const int left = price.left + 5, textRight = price.left + 5 + std::max(0, price.right - price.left - 7);
  auto dark = [&](int x, int y) { return (ColorToRGB(PixelAt(grid, x, y)) & 0xFFFFFF) < 0x808080; };
  // The rows of the footer text (the band's lines run across the whole cell).
  int ymin = -1, ymax = -1, text = 0;
  for (int y = grid->ClientHeight() - 30; y < grid->ClientHeight() - 1; ++y) {
    int n = 0;
    for (int x = left; x < textRight; ++x) n += dark(x, y);
    if (n == 0 || n > (textRight - left) * 8 / 10) continue;
    if (ymin < 0) ymin = y;
    ymax = y;
    text += n;
  }
  ASSERT_GE(ymin, 0) << "the footer text";
  // Digits fill the line's upper half; an ellipsis sits on the base line.
  int upper = 0;
  for (int x = textRight - 8; x < textRight; ++x)
    for (int y = ymin; y < (ymin + ymax) / 2; ++y) upper += dark(x, y);
  EXPECT_EQ(upper, 0) << "the text's end is cut off, with an ellipsis in its place";
  EXPECT_GT(text, 20) << "the footer text";
}

TEST_F(WwDBGridTest, TheEditorPostsAValueAndRefusesAWrongOne) {
  TwwDBGrid* grid = ShowEditableGridOnThePrice();
  EXPECT_EQ(grid->SelectedField(), Dishes->FieldByName("Price1"));
  // Letters are refused by the number field; digits replace the text.
  SimulateText("x");
  Pump();
  EXPECT_FALSE(grid->EditorMode());
  SimulateText("23.5");
  Pump();
  ASSERT_TRUE(grid->EditorMode());
  Key(VK_RETURN);
  EXPECT_EQ(Dishes->State(), dsEdit);
  EXPECT_DOUBLE_EQ(Dishes->FieldByName("Price1")->AsFloat(), 23.5);
  Key(VK_DOWN);  // leaving the record posts it
  EXPECT_EQ(Dishes->State(), dsBrowse);
  std::unique_ptr<TADOQuery> check(new TADOQuery(nullptr));
  check->SetConnection(Conn);
  check->SQL()->SetText("select Price1 from Menu where MenuID = '01001'");
  check->Open();
  EXPECT_DOUBLE_EQ(check->Fields()->Fields(0)->AsFloat(), 23.5);
  // The read-only column of Selected takes no typing.
  grid->SetSelectedIndex(0);
  SimulateText("9");
  Pump();
  EXPECT_EQ(Dishes->State(), dsBrowse);
  // A picture mask refuses a text that does not complete it, and the field keeps its value.
  // (The text is typed before the mask is given, which would refuse it.)
  grid->SetSelectedIndex(3);
  const String before = Dishes->FieldByName("Unit1")->AsString();
  SimulateText("盘");
  Pump();
  ASSERT_TRUE(grid->InplaceEditor());
  ASSERT_EQ(grid->InplaceEditor()->Text(), "盘");
  grid->PictureMasks()->SetText("Unit1\t{份,碗}\tF\tF");
  EXPECT_THROW(grid->CommitEditText(), EInvalidGridOperation);
  EXPECT_EQ(Dishes->FieldByName("Unit1")->AsString(), before);
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  EXPECT_EQ(Dishes->State(), dsBrowse);
}

// Enter opens the cell's editor and Enter again writes what was typed: with
// nothing typed the second Enter asks nothing of the record, whether the
// dataset can change or not.
TEST_F(WwDBGridTest, EnterWithNothingTypedAsksNothingOfTheRecord) {
  struct Case {
    const char* Name;
    bool ReadOnly;
    std::vector<BYTE> Keys;
  } cases[] = {
      {"read-only, Enter, Enter", true, {VK_RETURN, VK_RETURN}},
      {"read-only, Right, Enter, Enter", true, {VK_RIGHT, VK_RETURN, VK_RETURN}},
      {"writable, Right, Enter, Enter", false, {VK_RIGHT, VK_RETURN, VK_RETURN}},
      {"writable, Right, F2, Enter", false, {VK_RIGHT, VK_F2, VK_RETURN}},
  };
  TwwDBGrid* last = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Form.reset();
    Dishes->Close();
    Dishes->LockType = c.ReadOnly ? ltReadOnly : ltOptimistic;
    Dishes->Open();
    TwwDBGrid* grid = last = MakeEditableGrid();
    Form->Show();
    Pump();
    grid->SetFocus();
    Pump();
    const String name = Dishes->FieldByName("MenuName30")->AsString();
    std::vector<String> boxes = AnsweringBoxes([&] {
      for (BYTE k : c.Keys) Key(k);
    });
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? String() : boxes[0]);
    EXPECT_EQ(Dishes->State(), dsBrowse);
    EXPECT_EQ(Dishes->FieldByName("MenuName30")->AsString(), name);
  }
  const std::vector<String> boxes = AnsweringBoxes([&] {
    // F2 shows the editor on a plain cell.
    Key(VK_RIGHT);
    Key(VK_F2);
    EXPECT_TRUE(last->EditorMode());
    Key(VK_ESCAPE);
    Key(VK_LEFT);
    // What is typed after Enter opened the editor still reaches the record.
    Key(VK_RETURN);
    SimulateText("凉菜");
    Pump();
    Key(VK_RETURN);
  });
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? String() : boxes[0]);
  EXPECT_EQ(Dishes->FieldByName("MenuName30")->AsString(), "凉菜");
}

// A number cell filters a paste as it filters typing: a text with a
// character the field does not take is refused whole.
TEST_F(WwDBGridTest, ANumberCellRefusesAPasteItsFieldDoesNotTake) {
  TwwDBGrid* grid = ShowEditableGridOnThePrice();
  const struct {
    const char* Pasted;
    bool Taken;
  } cases[] = {{"12abc", false}, {"１２", false}, {"汉", false}, {"23.5", true}, {"1e9", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pasted);
    Key(VK_F2);
    ASSERT_TRUE(grid->EditorMode());
    TInplaceEdit* editor = grid->InplaceEditor();
    editor->SelectAll();
    const String before = editor->Text();
    Clipboard()->SetAsText(c.Pasted);
    Key('V', SIM_CONTROL);
    EXPECT_EQ(editor->Text(), c.Taken ? String(c.Pasted) : before);
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
  }
  EXPECT_EQ(Dishes->State(), dsBrowse);
}

// A money cell refuses with a box an amount the database cannot hold
// exactly, pasted or typed, and the dish keeps its price; an amount it holds
// is written as typed.
TEST_F(WwDBGridTest, AMoneyCellRefusesAnAmountTheDatabaseCannotHold) {
  TwwDBGrid* grid = ShowEditableGridOnThePrice();
  const String id = Dishes->FieldByName("MenuID")->AsString();
  const std::int64_t before = Dishes->FieldByName("Price1")->AsCurrency().Val;
  const struct {
    const char* Text;
    bool Taken;
    std::int64_t Raw;
  } cases[] = {{"922337203685477.58", false, before},
               {"549755813888.0003", false, before},
               {"0.00005", false, before},
               {"-549755813887.9999", true, -5497558138879999},
               {"922337203685477", true, 9223372036854770000}};
  for (const bool paste : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(String(paste ? "pasted " : "typed ") + c.Text);
      Key(VK_F2);
      ASSERT_TRUE(grid->EditorMode());
      grid->InplaceEditor()->SelectAll();
      if (paste) {
        Clipboard()->SetAsText(c.Text);
        Key('V', SIM_CONTROL);
      } else {
        SimulateText(c.Text);
        Pump();
      }
      ASSERT_EQ(grid->InplaceEditor()->Text(), c.Text);
      const std::vector<String> boxes = AnsweringBoxes([&] {
        Key(VK_RETURN);
        if (Dishes->State() == dsEdit) {
          if (c.Taken) Dishes->Post();
          else Dishes->Cancel();
        }
      });
      EXPECT_EQ(boxes.size(), c.Taken ? 0u : 1u);
      AnsweringBoxes([&] {
        Key(VK_ESCAPE);
        Key(VK_ESCAPE);
      });
      std::unique_ptr<TADOQuery> back(new TADOQuery(nullptr));
      back->SetConnection(Conn);
      back->SQL()->SetText("select Price1 from Menu where MenuID = '" + id + "'");
      back->Open();
      EXPECT_EQ(back->FieldByName("Price1")->AsCurrency().Val, c.Raw);
      back->Close();
      Conn->Execute("update Menu set Price1 = " + CurrToStr(Currency::FromRaw(before)) + " where MenuID = '" + id + "'");
      Dishes->Refresh();
    }
}

// A number cell judges a character by what it is: 汉, a full-width ３ and ½
// open no editor and are refused in an open one, as a letter is; the digits
// typed after them are the value. A ### mask refuses them the same way.
TEST_F(WwDBGridTest, ANumberCellRefusesCharactersOfEveryScriptAtTheKey) {
  TwwDBGrid* grid = ShowEditableGridOnThePrice();
  // Any box (a refused value, Escape asking whether changes go) is answered
  // as it comes.
  AnsweringBoxes([&] {
    for (const char* typed : {"汉", "３", "½", "x"}) {
      SCOPED_TRACE(typed);
      SimulateText(typed);
      Pump();
      EXPECT_FALSE(grid->EditorMode());
    }
    SimulateText("2");
    Pump();
    ASSERT_TRUE(grid->EditorMode());
    SimulateText("汉３½x5");
    Pump();
    EXPECT_EQ(grid->InplaceEditor()->Text(), "25");
    Key(VK_RETURN);
    EXPECT_DOUBLE_EQ(Dishes->FieldByName("Price1")->AsFloat(), 25);
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    // A ### mask on a text cell.
    grid->PictureMasks()->SetText("MenuName30\t###\tF\tF");
    grid->SetSelectedIndex(1);
    SimulateText("１汉3½12");
    Pump();
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->InplaceEditor()->Text(), "312");
    // A paste meets the mask as the keys do.
    grid->InplaceEditor()->SelectAll();
    Clipboard()->SetAsText("１汉4½56");
    Key('V', SIM_CONTROL);
    EXPECT_EQ(grid->InplaceEditor()->Text(), "456");
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
  });
}

// The cell editor's picture mask places typed characters where the caret
// or the selection is, also after and inside Chinese text.
TEST_F(WwDBGridTest, TheEditorsPictureMaskTypesInPlaceInChineseText) {
  TwwDBGrid* grid = ShowEditableGridOnThePrice();
  grid->PictureMasks()->SetText("MenuName30\t*@\tF\tF");
  grid->SetSelectedIndex(1);
  // Escape asks whether the typed changes go (answered as the boxes come).
  AnsweringBoxes([&] {
    SimulateText("汉堡包");
    Pump();
    ASSERT_TRUE(grid->EditorMode());
    TInplaceEdit* editor = grid->InplaceEditor();
    Key('1');
    Key('2');
    EXPECT_EQ(editor->Text(), "汉堡包12");
    editor->SetSelStart(1);
    editor->SetSelLength(1);
    Key('X', SIM_SHIFT);
    EXPECT_EQ(editor->Text(), "汉X包12");
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
  });
}

TEST_F(WwDBGridTest, DittoCopiesTheValueOfTheRecordAbove) {
  TwwDBGrid* grid = MakeEditableGrid();
  grid->DittoAttributes()->ShortCutDittoField = VK_F9;
  Form->Show();
  Pump();
  grid->SetFocus();
  Pump();
  grid->SetSelectedIndex(1);
  const String first = Dishes->FieldByName("MenuName30")->AsString();
  // No record above the first: nothing is copied.
  Key(VK_F9);
  EXPECT_EQ(Dishes->State(), dsBrowse);
  Key(VK_DOWN);
  Key(VK_F9);
  EXPECT_EQ(Dishes->FieldByName("MenuName30")->AsString(), first);
  EXPECT_EQ(Dishes->RecNo(), 2);
  // The read-only skip option leaves a read-only column alone.
  grid->DittoAttributes()->Options = {wwdoSkipReadOnlyFields};
  EXPECT_FALSE(grid->DittoField(Dishes->FieldByName("MenuID"), wwDittoPrior));
}

// A price past money's range that another program stored: the SYLK export
// writes it as the grid shows it, marked, as the text export does, and the
// ditto key on the row below it says in a box that it cannot be copied,
// leaving that row as it was.
TEST_F(WwDBGridTest, AMarkedMoneyValueIsExportedAsShownAndNotDittoed) {
  Dishes->Close();
  Dishes->SQL()->SetText("select MenuID, MenuName30, Unit1, Price1 from Menu where MenuID < '01004' order by MenuID");
  Dishes->Open();
  Dishes->Next();
  const String marked = Dishes->FieldByName("MenuID")->AsString();
  Dishes->Next();
  const String below = Dishes->FieldByName("MenuID")->AsString();
  const Currency belowPrice = Dishes->FieldByName("Price1")->AsCurrency();
  Conn->Execute("update Menu set Price1 = 1e300 where MenuID = '" + marked + "'");
  Dishes->Close();
  Dishes->Open();
  TwwDBGrid* grid = ShowEditableGridOnThePrice();
  grid->DittoAttributes()->ShortCutDittoField = VK_F9;
  const String base = String(QUILLA_TEST_TMP) + "/marked";
  TwwExportOptions* x = grid->ExportOptions();
  x->SetFileName(base + ".txt");
  x->RunExport();
  EXPECT_NE(FileBytes(base + ".txt").find("#1E+300"), String::npos);
  x->ExportType = wwgetSYLK;
  x->Options = {esoShowHeader};
  x->SetFileName(base + ".slk");
  x->RunExport();
  const String slk = FileBytes(base + ".slk");
  EXPECT_EQ(slk.rfind("ID;PW2W 3000;N;E", 0), 0u) << slk;
  EXPECT_NE(slk.find("C;K\"#1E+300\"\r\n"), String::npos) << slk;
  EXPECT_EQ(slk.substr(slk.size() - 1), "E");
  // Ditto on the price of the row below the marked one.
  const TMsgDlgLanguage language = MsgDlgLanguage;
  MsgDlgLanguage = mlChinese;
  Key(VK_DOWN);
  Key(VK_DOWN);
  ASSERT_EQ(Dishes->FieldByName("MenuID")->AsString(), below);
  const std::vector<String> boxes = AnsweringBoxes([&] { Key(VK_F9); });
  MsgDlgLanguage = language;
  ASSERT_EQ(boxes.size(), 1u) << boxes[0] << "|" << boxes.back();
  EXPECT_NE(boxes[0].find("#1E+300"), String::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("不能"), String::npos) << boxes[0];
  EXPECT_EQ(Dishes->State(), dsBrowse);
  EXPECT_EQ(Dishes->FieldByName("MenuID")->AsString(), below);
  EXPECT_EQ(Dishes->FieldByName("Price1")->AsCurrency(), belowPrice);
}

TEST_F(WwDBGridTest, TitleButtonsAndColumnDragging) {
  TwwDBGrid* grid = ShowDishForm();
  TEvents events;
  grid->SetTitleButtons(true);
  grid->OnTitleButtonClick = TwwTitleButtonClickEvent(&events, &TEvents::TitleClicked);
  TRect code = grid->CellRect(5, 0);
  TPoint c = grid->ClientToScreen(TPoint{code.left + 10, code.top + 5});
  SimulateClick(c.x, c.y);
  Pump();
  ASSERT_EQ(events.Titles.size(), 1u);
  EXPECT_EQ(events.Titles[0], "MenuName10");
  TRect price = grid->CellRect(4, 0);
  TPoint p = grid->ClientToScreen(TPoint{price.left + 10, price.top + 5});
  // The price title dragged left of the name: the Selected entries follow.
  TRect name = grid->CellRect(2, 0);
  TPoint to = grid->ClientToScreen(TPoint{name.left + 5, name.top + 5});
  SimulateDrag(p.x, p.y, to.x, to.y, 6);
  Pump();
  EXPECT_EQ(grid->Selected()->Strings(1).substr(0, 6), "Price1");
  EXPECT_EQ(grid->Fields(1), Dishes->FieldByName("Price1"));
  EXPECT_EQ(events.Titles.size(), 1u) << "a drag is no title click";
}

TEST_F(WwDBGridTest, ATitleMovedByTwoPixelsIsClickedAndByThreeIsDragged) {
  TwwDBGrid* grid = ShowDishForm();
  TEvents events;
  grid->SetTitleButtons(true);
  grid->OnTitleButtonClick = TwwTitleButtonClickEvent(&events, &TEvents::TitleClicked);
  const struct {
    int dx, dy;
    bool clicked;
  } moves[] = {{2, 2, true}, {-2, 0, true}, {3, 0, false}, {0, 3, false}};
  int n = 0;
  for (const auto& m : moves) {
    events.Titles.clear();
    // Presses alternate between two titles, so that no two make a double click.
    const TRect unit = grid->CellRect(3 + n++ % 2, 0);
    const TPoint a = grid->ClientToScreen(TPoint{unit.left + 10, unit.top + 5});
    SimulateMouseDown(a.x, a.y);
    SimulateMouseMove(a.x + m.dx, a.y + m.dy);
    SimulateMouseUp(a.x + m.dx, a.y + m.dy);
    Pump();
    EXPECT_EQ(events.Titles.size(), m.clicked ? 1u : 0u) << m.dx << "," << m.dy;
    EXPECT_EQ(grid->Selected()->Strings(2).substr(0, 5), "Unit1") << "a short drag moves nothing";
    EXPECT_EQ(grid->Selected()->Strings(3).substr(0, 6), "Price1");
  }
}

TEST_F(WwDBGridTest, ADraggedTitleFloatsWithDropArrowsAndScrollsTheColumns) {
  TwwDBGrid* grid = ShowDishForm();
  grid->SetWidth(300);
  Pump();
  ASSERT_LT(grid->CellRect(5, 0).right, 1) << "the last column is out of sight";
  ASSERT_EQ(grid->CellRect(3, 0).right - grid->CellRect(3, 0).left, grid->ColWidths(3)) << "the unit column is whole";
  const int firstScrolling = 2;  // indicator and the frozen code column
  ASSERT_EQ(grid->LeftCol(), firstScrolling);
  // The unit title picked up 10 pixels inside and carried left over the name.
  const TRect unit = grid->CellRect(3, 0), name = grid->CellRect(2, 0);
  const TPoint a = grid->ClientToScreen(TPoint{unit.left + 10, unit.top + 5});
  SimulateMouseDown(a.x, a.y);
  const int mx = name.left + 30;
  const TPoint to = grid->ClientToScreen(TPoint{mx, unit.top + 5});
  SimulateMouseMove(a.x - 5, a.y);
  SimulateMouseMove(to.x, to.y);
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/WwDBGridColumnDrag.png"));
  // The picture: the title's colour, framed, DragVertOffset below the title row's top.
  const int left = mx - 10, top = grid->DragVertOffset, width = unit.right - unit.left;
  const int bottom = top + unit.bottom - unit.top;
  EXPECT_EQ(PixelAt(grid, left + 2, top + 1), static_cast<TColor>(14072485));
  EXPECT_EQ(PixelAt(grid, left + width / 2, bottom - 1), clBlack) << "raised frame";
  EXPECT_EQ(PixelAt(grid, left + width - 1, top + 5), clBlack);
  // Moving left onto the name: one arrow ending at its left edge, one starting after it.
  EXPECT_EQ(PixelAt(grid, name.left - 7, 4), clBlack);
  EXPECT_EQ(PixelAt(grid, name.left + 7, 4), clBlack);
  EXPECT_EQ(grid->Selected()->Strings(2).substr(0, 5), "Unit1") << "nothing moves before the release";

  // Near the right edge while moving right, each tick scrolls one column in.
  const TPoint edge = grid->ClientToScreen(TPoint{grid->ClientWidth() - 4, unit.top + 5});
  SimulateMouseMove(edge.x, edge.y);
  Pump();
  SendMessage(grid->Handle(), WM_TIMER, 1, 0);
  Pump();
  EXPECT_EQ(grid->LeftCol(), firstScrolling + 1);
  // Back at the frozen column's edge while moving left, it scrolls back.
  const TRect frozen = grid->CellRect(1, 0);
  const TPoint back = grid->ClientToScreen(TPoint{frozen.right + 4, unit.top + 5});
  SimulateMouseMove(back.x, back.y);
  Pump();
  SendMessage(grid->Handle(), WM_TIMER, 1, 0);
  Pump();
  EXPECT_EQ(grid->LeftCol(), firstScrolling);
  SendMessage(grid->Handle(), WM_TIMER, 1, 0);
  Pump();
  EXPECT_EQ(grid->LeftCol(), firstScrolling) << "never behind the frozen columns";
  // Dropped there: the unit goes before the name.
  SimulateMouseUp(back.x, back.y);
  Pump();
  EXPECT_EQ(grid->Selected()->Strings(1).substr(0, 5), "Unit1");
  EXPECT_EQ(grid->Selected()->Strings(2).substr(0, 10), "MenuName30");
}

TEST_F(WwDBGridTest, CellAtPointOfARightToLeftGridWithFrozenColumns) {
  TwwDBGrid* grid = ShowDishForm();
  grid->SetWidth(260);
  grid->SetBiDiMode(bdRightToLeft);
  Pump();
  grid->SetLeftCol(3);  // the name column scrolled away
  Pump();
  const struct {
    int col, row;
  } cells[] = {{0, 1}, {1, 0}, {1, 3}, {3, 2}, {4, 4}};
  for (const auto& c : cells) {
    const TRect r = grid->CellRect(c.col, c.row);
    ASSERT_GT(r.right, r.left) << c.col;
    const TGridCoord hit = grid->CellAtPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(hit.X, c.col);
    EXPECT_EQ(hit.Y, c.row);
    // Just right of the left edge is still the same column.
    EXPECT_EQ(grid->CellAtPoint(r.left + 1, r.top + 2).X, c.col);
  }
  EXPECT_EQ(grid->CellAtPoint(-5, 40).X, -1);
}

TEST_F(WwDBGridTest, TheColumnLayoutIsStoredAndLoaded) {
  TwwDBGrid* grid = ShowDishForm();
  const String ini = String(QUILLA_TEST_TMP) + "/layout.ini";
  fs::remove(ini);
  grid->IniAttributes()->SaveToRegistry = false;
  grid->IniAttributes()->SetFileName(ini);
  grid->Selected()->SetStrings(4, "MenuName10\t8\t简码\tF\t名称");
  grid->SaveIniAttributes();
  TIniFile file(ini);
  EXPECT_EQ(file.ReadString("DishFormDishGrid", "MenuID", ""), "8;;编号;;F");
  EXPECT_EQ(file.ReadString("DishFormDishGrid", "MenuName10", ""), "8;;简码;;F;;名称");
  // Loading puts the stored widths back.
  file.WriteString("DishFormDishGrid", "Price1", "12;;售价;;F");
  grid->LoadIniAttributes();
  int index = -1;
  ASSERT_TRUE(SelectedIndexOf(grid->Selected(), "Price1", index));
  EXPECT_EQ(grid->Selected()->Strings(index), "Price1\t12\t售价\tF");
  EXPECT_EQ(grid->ColumnByName("Price1")->DisplayLabel(), "售价");
}

namespace {

String ReadFile(const String& path) {
  std::ifstream in(path, std::ios::binary);
  return String(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(WwDBGridTest, ExportsReadBackWholeInTextHtmlAndSylk) {
  Conn->Execute("insert into Menu (MenuID, MenuName30, Unit1, Price1) values ('00000', '\"特价\" 鸡翅, <辣>&甜', '份', 12.5)");
  Dishes->Close();
  Dishes->SQL()->SetText("select MenuID, MenuName30, Unit1, Price1 from Menu where MenuID < '01003' order by MenuID");
  Dishes->Open();
  TwwDBGrid* grid = MakeEditableGrid();
  Form->Show();
  Pump();
  Dishes->Next();  // the export keeps the current record
  const String base = String(QUILLA_TEST_TMP) + "/dishes";
  TwwExportOptions* x = grid->ExportOptions();

  // Delimited text: quotes doubled, the comma inside a value kept.
  x->SetFileName(base + ".csv");
  x->RunExport();
  EXPECT_EQ(Dishes->RecNo(), 2);
  const String csv = ReadFile(base + ".csv");
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "\"编号\",\"菜品名称\",\"价格\",\"单位\"");
  EXPECT_NE(csv.find("\"00000\",\"\"\"特价\"\" 鸡翅, <辣>&甜\",\"12.5\",\"份\"\r\n"), String::npos) << csv;
  EXPECT_NE(csv.find("\"01002\",\"宫保鸡丁盖饭\""), String::npos);

  // A refused last field leaves no trailing delimiter.
  struct TRefuse : TObject {
    void Field(TwwDBGrid*, TField* F, bool& Accept) { Accept = F->FieldName != "Unit1"; }
  } refuse;
  grid->OnExportField = TClosure<void(TwwDBGrid*, TField*, bool&)>(&refuse, &TRefuse::Field);
  x->Options = {esoShowHeader};
  x->RunExport();
  EXPECT_EQ(ReadFile(base + ".csv").substr(0, ReadFile(base + ".csv").find("\r\n")), "编号,菜品名称,价格");
  // Unquoted text still quotes a value holding the delimiter or quotes.
  EXPECT_NE(ReadFile(base + ".csv").find("\r\n00000,\"\"\"特价\"\" 鸡翅, <辣>&甜\",12.5\r\n"), String::npos)
      << ReadFile(base + ".csv");
  grid->OnExportField = nullptr;

  // HTML: UTF-8 declared, text escaped, the table closed before the body.
  x->ExportType = wwgetHTML;
  x->Options = {esoShowHeader, esoShowTitle, esoShowAlternating};
  x->TitleName = "菜品 <全部>";
  x->SetFileName(base + ".html");
  x->RunExport();
  const String html = ReadFile(base + ".html");
  EXPECT_NE(html.find("charset=utf-8"), String::npos);
  EXPECT_NE(html.find("菜品 &lt;全部&gt;"), String::npos);
  EXPECT_NE(html.find("&quot;特价&quot; 鸡翅, &lt;辣&gt;&amp;甜"), String::npos);
  EXPECT_EQ(html.find("<辣>"), String::npos);
  EXPECT_LT(html.find("</TABLE>"), html.find("</BODY>"));

  // SYLK: the declared rows hold the title rows and the records; numbers are numbers.
  x->ExportType = wwgetSYLK;
  x->Options = {esoShowHeader};
  x->SetFileName(base + ".slk");
  x->RunExport();
  const String slk = ReadFile(base + ".slk");
  EXPECT_EQ(slk.substr(0, 16), "ID;PW2W 3000;N;E");
  EXPECT_NE(slk.find("B;Y4;X4\r\n"), String::npos) << slk;
  EXPECT_NE(slk.find("C;K12.5\r\n"), String::npos);
  EXPECT_NE(slk.find("C;K\"特价\" 鸡翅, <辣>&甜\r\n"), String::npos);
  EXPECT_EQ(slk.substr(slk.size() - 1), "E");

  // The clipboard takes the text.
  x->ExportType = wwgetTxt;
  x->Options = {esoClipboard};
  x->Delimiter = "\t";
  x->RunExport();
  EXPECT_NE(Clipboard()->AsText().find("01001\t鱼香肉丝盖饭\t17.5\t份"), String::npos);

  // HTML and SYLK on the clipboard: the HTML format's offsets are byte
  // offsets of the fragment inside its markers; SYLK has its own format too.
  auto read = [](UINT format) {
    String s;
    if (!OpenClipboard(nullptr)) return s;
    if (HANDLE h = GetClipboardData(format)) {
      s.assign(static_cast<const char*>(GlobalLock(h)));
      GlobalUnlock(h);
    }
    CloseClipboard();
    return s;
  };
  x->ExportType = wwgetHTML;
  x->Options = {esoClipboard, esoShowHeader};
  x->RunExport();
  const String cf = read(RegisterClipboardFormat("HTML Format"));
  auto offset = [&](const char* name) {
    const std::size_t at = cf.find(name);
    return at == String::npos ? std::size_t(0) : static_cast<std::size_t>(std::stoul(cf.substr(at + std::strlen(name), 10)));
  };
  ASSERT_EQ(cf.rfind("Version:0.9\r\nStartHTML:", 0), 0u) << cf.substr(0, 200);
  EXPECT_EQ(offset("StartHTML:"), cf.find("<!--StartFragment-->"));
  EXPECT_EQ(offset("EndHTML:"), cf.size());
  EXPECT_EQ(offset("StartFragment:"), cf.find("<!--StartFragment-->") + 20);
  EXPECT_EQ(offset("EndFragment:"), cf.find("<!--EndFragment-->"));
  EXPECT_EQ(offset("StartSelection:"), offset("StartFragment:"));
  EXPECT_EQ(offset("EndSelection:"), offset("EndFragment:"));
  EXPECT_NE(cf.find("鱼香肉丝盖饭"), String::npos) << "UTF-8 on the clipboard";
  EXPECT_EQ(Clipboard()->AsText().rfind("<HTML>", 0), 0u);
  x->ExportType = wwgetSYLK;
  x->RunExport();
  EXPECT_EQ(read(CF_SYLK).rfind("ID;PW2W 3000;N;E\r\n", 0), 0u);
  EXPECT_EQ(Clipboard()->AsText(), read(CF_SYLK));
}

// A dish name a spreadsheet would run as a formula goes to the text file
// after an apostrophe, quoted or not; a plain negative number as it is.
// SYLK marks its texts as texts and writes the name itself.
TEST_F(WwDBGridTest, TextExportWritesFormulaLikeCellsAsText) {
  const struct {
    const char* id;
    const char* name;
    const char* quoted;
    const char* plain;
  } cases[] = {{"00001", "=1+2", "\"'=1+2\"", "'=1+2"},
               {"00002", "@SUM(A1)", "\"'@SUM(A1)\"", "'@SUM(A1)"},
               {"00003", "+A1", "\"'+A1\"", "'+A1"},
               {"00004", "-3", "\"-3\"", "-3"}};
  for (const auto& c : cases)
    Conn->Execute(String("insert into Menu (MenuID, MenuName30, Unit1, Price1) values ('") + c.id + "', '" + c.name +
                  "', '份', 1)");
  Dishes->Close();
  Dishes->SQL()->SetText("select MenuID, MenuName30, Unit1, Price1 from Menu where MenuID < '00005' order by MenuID");
  Dishes->Open();
  TwwDBGrid* grid = MakeEditableGrid();
  Form->Show();
  Pump();
  const String base = String(QUILLA_TEST_TMP) + "/formulas";
  TwwExportOptions* x = grid->ExportOptions();
  x->SetFileName(base + ".csv");
  x->RunExport();
  const String quoted = ReadFile(base + ".csv");
  x->Options = {esoShowHeader};
  x->RunExport();
  const String plain = ReadFile(base + ".csv");
  x->ExportType = wwgetSYLK;
  x->Options = {esoShowHeader, esoDblQuoteFields};
  x->SetFileName(base + ".slk");
  x->RunExport();
  const String slk = ReadFile(base + ".slk");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(quoted.find(String("\r\n\"") + c.id + "\"," + c.quoted + ","), String::npos) << quoted;
    EXPECT_NE(plain.find(String("\r\n") + c.id + "," + c.plain + ","), String::npos) << plain;
    EXPECT_NE(slk.find(String("C;K\"") + c.name + "\"\r\n"), String::npos) << slk;
  }
}

TEST_F(WwDBGridTest, CheckBoxCellsShowTheirFieldsState) {
  Conn->Execute("update Menu set IsUse = 1 where MenuID = '01001'");
  Conn->Execute("update Menu set IsUse = 0 where MenuID = '01002'");
  Dishes->Close();
  Dishes->SQL()->SetText("select MenuID, MenuName30, IsUse from Menu order by MenuID");
  Dishes->Open();
  const String on = Dishes->FieldByName("IsUse")->DisplayText();
  Dishes->Next();
  const String off = Dishes->FieldByName("IsUse")->DisplayText();
  Dishes->First();
  ASSERT_NE(on, off);
  Form = std::make_unique<TForm>(nullptr);
  Form->SetBounds(0, 0, 640, 400);
  auto* source = new TDataSource(Form.get());
  source->SetDataSet(Dishes);
  auto* grid = new TwwDBGrid(Form.get());
  grid->SetParent(Form.get());
  grid->SetBounds(8, 8, 600, 300);
  grid->ControlType()->SetText("IsUse;CheckBox;" + on + ";" + off);
  grid->SetDataSource(source);
  Form->Show();
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/WwDBGridCheckBoxes.png"));
  // Dark pixels of a check mark in the first row's box, none in the second's.
  auto marks = [&](int row) {
    TRect r = grid->CellRect(3, row);
    int dark = 0;
    for (int x = r.left; x < r.right; ++x)
      for (int y = r.top; y < r.bottom; ++y) dark += ColorToRGB(PixelAt(grid, x, y)) == 0;
    return dark;
  };
  EXPECT_GT(marks(1), 8);
  EXPECT_EQ(marks(2), 0);
  // Space flips the current record's box; the field takes the other value.
  grid->SetFocus();
  Pump();
  grid->SetSelectedIndex(2);
  Key(VK_SPACE);
  EXPECT_EQ(Dishes->State(), dsEdit);
  EXPECT_EQ(Dishes->FieldByName("IsUse")->DisplayText(), off);
  EXPECT_FALSE(grid->EditorMode()) << "a check-box cell has no text editor";
  // A double click flips it back.
  TRect r = grid->CellRect(3, 1);
  TPoint p = grid->ClientToScreen(TPoint{r.left + 4, r.top + 4});
  SimulateDblClick(p.x, p.y);
  Pump();
  EXPECT_EQ(Dishes->FieldByName("IsUse")->DisplayText(), on);
}

TEST_F(WwDBGridTest, CtrlClicksPickRecordsThatExportAlone) {
  TwwDBGrid* grid = MakeEditableGrid();
  grid->SetOptions(grid->Options() + TwwDBGridOptions{wwgrid::dgMultiSelect, wwgrid::dgRowSelect});
  TEvents events;
  grid->OnRowChanged = TNotifyEvent(&events, &TEvents::RowChanged);
  Form->Show();
  Pump();
  grid->SetFocus();
  Pump();
  EXPECT_EQ(events.RowChanges, 1) << "once for the first record";
  auto ctrlClick = [&](int row) {
    TRect r = grid->CellRect(2, row);
    TPoint p = grid->ClientToScreen(TPoint{r.left + 4, r.top + 4});
    SimulateKeyDown(VK_CONTROL);
    SimulateClick(p.x, p.y);
    SimulateKeyUp(VK_CONTROL);
    Pump();
  };
  ctrlClick(2);
  ctrlClick(4);
  EXPECT_EQ(grid->SelectedCount(), 2);
  EXPECT_EQ(events.RowChanges, 3);
  ctrlClick(2);  // picked again: dropped
  EXPECT_EQ(grid->SelectedCount(), 1);
  EXPECT_EQ(Dishes->RecNo(), 2);
  // The picked record's row shows the picked mark in the indicator.
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/WwDBGridPicked.png"));
  TRect ind = grid->CellRect(0, 4);
  int dark = 0;
  for (int x = ind.left; x < ind.right; ++x)
    for (int y = ind.top; y < ind.bottom; ++y) dark += ColorToRGB(PixelAt(grid, x, y)) == 0;
  EXPECT_GT(dark, 4);
  // Only the picked record is exported.
  grid->ExportOptions()->SetFileName(String(QUILLA_TEST_TMP) + "/picked.txt");
  grid->ExportOptions()->Options = {esoSaveSelectedOnly};
  grid->ExportOptions()->RunExport();
  EXPECT_EQ(ReadFile(String(QUILLA_TEST_TMP) + "/picked.txt"), "01004,西红柿鸡蛋盖饭,14.5,份\r\n");
  EXPECT_EQ(Dishes->RecNo(), 2) << "the export leaves the current record";
}

TEST_F(WwDBGridTest, LinkCellsShowTheirTextAndHandTheirAddressOver) {
  struct Case {
    const char* text;
    const char* display;
    const char* address;
  } cases[] = {{"客服#kefu@quilla.cn", "客服", "kefu@quilla.cn"},
               {"http://quilla.cn", "http://quilla.cn", "http://quilla.cn"},
               {"#", "", ""}};
  for (const Case& c : cases) {
    String display, address;
    TwwCustomDBGrid::SplitURL(c.text, display, address);
    EXPECT_EQ(display, c.display);
    EXPECT_EQ(address, c.address);
  }
  Conn->Execute("update Menu set MenuName10 = '客服#kefu@quilla.cn' where MenuID = '01002'");
  Dishes->Requery();
  TwwDBGrid* grid = MakeEditableGrid();
  grid->Selected()->Add("MenuName10\t12\t联系");
  grid->ControlType()->SetText("MenuName10;URL-Link");
  grid->ApplySelected();
  struct TOpen : TObject {
    std::vector<String> opened;
    void Open(TObject*, String& URL, TField*, bool& UseDefault) {
      opened.push_back(URL);
      UseDefault = false;
    }
  } open;
  grid->OnURLOpen = TwwURLOpenEvent(&open, &TOpen::Open);
  Form->Show();
  Pump();
  TRect r = grid->CellRect(5, 2);
  TPoint p = grid->ClientToScreen(TPoint{r.left + 4, r.top + 4});
  SimulateClick(p.x, p.y);
  Pump();
  ASSERT_EQ(open.opened.size(), 1u);
  EXPECT_EQ(open.opened[0], "kefu@quilla.cn");
  EXPECT_EQ(grid->GetCellText(4), "客服") << "a link cell's text is its display part";
}

// A change of the data repaints the rows that show something else; what the
// grid shows then is exactly what a repaint of the whole grid shows.
TEST_F(WwDBGridTest, RowsRepaintedAfterAChangeLookLikeAWholeRepaint) {
  TwwDBGrid* grid = MakeEditableGrid();
  using namespace wwgrid;
  grid->SetOptions(TwwDBGridOptions{dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs, dgAlwaysShowSelection});
  Form->Show();
  Pump();
  const String shown = String(QUILLA_TEST_TMP) + "/WwDBGridRowsChanged.png";
  const String whole = String(QUILLA_TEST_TMP) + "/WwDBGridRowsWhole.png";
  struct Case {
    const char* What;
    std::function<void()> Change;
  };
  const Case cases[] = {
      {"the next record current", [&] { Dishes->Next(); }},
      {"a value of a shown row", [&] { RenameDish("改过的名字"); }},
      {"a record added at the end", [&] { AppendDish(); }},
      {"the records read again, the first current", [&] {
         Dishes->Refresh();
         Dishes->First();
       }},
      {"a record deleted", [&] { Dishes->Delete(); }},
      {"the last record current", [&] { Dishes->Last(); }},
      {"fewer records than places", [&] {
         Dishes->SetFilter("MenuID = '01002'");
         Dishes->SetFiltered(true);
       }},
      {"every record again", [&] { Dishes->SetFiltered(false); }},
      {"a narrower reading",
       [&] {
         Dishes->Close();
         Dishes->SQL()->SetText("select * from Menu where MenuID like '0100%' order by MenuID");
         Dishes->Open();
       }},
  };
  for (const Case& c : cases) {
    c.Change();
    Pump();
    ASSERT_TRUE(SaveWindowPng(grid->Handle(), shown));
    grid->Invalidate();
    Pump();
    ASSERT_TRUE(SaveWindowPng(grid->Handle(), whole));
    ASSERT_TRUE(FileBytes(shown) == FileBytes(whole)) << c.What;
  }
}

// Rows that show again what they showed before in the same place are copied
// back from their pictures; the grid looks exactly like a twin painted whole
// after every change.
TEST_F(WwDBGridTest, RowsPutBackFromTheirPicturesLookLikeAWholeRepaint) {
  struct TPictureGrid : TwwDBGrid {
    using TwwDBGrid::TwwDBGrid;
    int RowsPutBack() const { return FRowPictures.Puts(); }
  };
  using namespace wwgrid;
  Form = std::make_unique<TForm>(nullptr);
  Form->SetBounds(0, 0, 1260, 400);
  // The focus stays in an edit box: neither grid shows it.
  auto* edit = new TEdit(Form.get());
  edit->SetParent(Form.get());
  edit->SetBounds(8, 320, 100, 24);
  auto* source = new TDataSource(Form.get());
  source->SetDataSet(Dishes);
  TwwDBGrid* twins[2] = {new TPictureGrid(Form.get()), new TwwDBGrid(Form.get())};
  for (int i = 0; i < 2; ++i) {
    TwwDBGrid* g = twins[i];
    g->SetParent(Form.get());
    g->SetBounds(8 + 620 * i, 8, 600, 300);
    g->SetUseTFields(false);
    g->Selected()->SetText("MenuID\t8\t编号\tT\nMenuName30\t20\t菜品名称\nPrice1\t8\t价格\nUnit1\t4\t单位");
    g->SetOptions(TwwDBGridOptions{dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs, dgAlwaysShowSelection});
    g->SetDataSource(source);
  }
  auto* pictures = static_cast<TPictureGrid*>(twins[0]);
  Form->Show();
  Pump();
  edit->SetFocus();
  Pump();
  const String shown = String(QUILLA_TEST_TMP) + "/WwDBGridRowsPutBack.png";
  const String whole = String(QUILLA_TEST_TMP) + "/WwDBGridRowsPutBackWhole.png";
  const String firstName = Dishes->FieldByName("MenuName30")->AsString();
  struct Case {
    const char* What;
    std::function<void()> Change;
  };
  const Case cases[] = {
      {"the next record current", [&] { Dishes->Next(); }},
      {"the first record current again", [&] { Dishes->Prior(); }},
      {"one record left", [&] {
         Dishes->SetFilter("MenuID = '01002'");
         Dishes->SetFiltered(true);
       }},
      {"every record again", [&] { Dishes->SetFiltered(false); }},
      {"the current row renamed", [&] { RenameDish("改过的名字"); }},
      {"its name back", [&] { RenameDish(firstName); }},
      {"the third record current", [&] {
         Dishes->First();
         Dishes->MoveBy(2);
       }},
      {"one record left again", [&] { Dishes->SetFiltered(true); }},
      {"every record, the first current", [&] {
         Dishes->SetFiltered(false);
         Dishes->First();
       }},
      {"a record added at the end", [&] { AppendDish(); }},
      {"the records read again, the first current", [&] {
         Dishes->Refresh();
         Dishes->First();
       }},
      // A setting changed without a repaint shows in the rows repainted next.
      {"the lines in another colour, one record left", [&] {
         for (TwwDBGrid* g : twins) g->LineColors()->DataColor = clRed;
         Dishes->SetFiltered(true);
       }},
      {"every record again, in that colour", [&] { Dishes->SetFiltered(false); }},
  };
  for (const Case& c : cases) {
    c.Change();
    Pump();
    ASSERT_TRUE(SaveWindowPng(twins[0]->Handle(), shown));
    twins[1]->Invalidate();
    Pump();
    ASSERT_TRUE(SaveWindowPng(twins[1]->Handle(), whole));
    ASSERT_TRUE(FileBytes(shown) == FileBytes(whole)) << c.What;
  }
  EXPECT_GT(pictures->RowsPutBack(), 10) << "rows showing again what they showed were copied back";
}
