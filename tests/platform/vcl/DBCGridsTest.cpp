/*
 * Drives a database control grid, which has one live panel of real controls and paints the other
 * visible records' panels from them. The tests bind the grid to the fixture's menu data, pump
 * messages, then send keys, clicks or repaints and compare record numbers, captions and pixels.
 * Pixel checks go through a saved PNG that is read back, so they see what was really drawn. Others
 * cover loading from form text and the order in which a data source and its users are freed.
 */
#include "DBCtrlsTestUtil.h"
#include "classes/Streaming.h"
#include "vcl/DBCGrids.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"

namespace {

// Notes the panel index and the label's caption at the moment a panel is painted, which shows
// whose record the shared label held then. The label must be set before the first paint, as it is
// used without a check.
struct PanelLog : TObject {
  TDBText* text = nullptr;
  std::vector<std::pair<int, String>> seen;
  void Paint(TDBCtrlGrid*, int Index) { seen.emplace_back(Index, text->Caption()); }
};

}  // namespace

class DBCtrlGridTest : public DbFormTest {
 protected:
  // A data control on the grid's panel, showing Field.
  template <class C>
  C* OnPanel(TDBCtrlGrid* Grid, int x, int y, int w, int h, const char* Field) {
    // The form owns the control although the panel is its parent. No data source is set here: the
    // grid hands its own to the panel's controls.
    auto* c = new C(form);
    c->SetParent(Grid->Panel());
    c->SetBounds(x, y, w, h);
    c->SetDataField(Field);
    return c;
  }
  // The window as a PNG in the test's folder, read back as pixels.
  static bool Shot(HWND Window, const char* Name, std::vector<std::uint32_t>* Pixels, int* W, int* H) {
    // The screen is composed before the window is saved, so the picture holds the latest drawing.
    // A failed save or a failed load both give false.
    ComposeScreen();
    String file = String(QUILLA_TEST_TMP) + "/" + Name;
    return SaveWindowPng(Window, file) && LoadPngPixels(file, Pixels, W, H);
  }
};

TEST_F(DBCtrlGridTest, OnePanelPerRecordAndScrolls) {
  auto* grid = Make<TDBCtrlGrid>(10, 10, 220, 120);
  grid->SetRowCount(2);
  auto* text = new TDBText(form);
  text->SetParent(grid->Panel());
  text->SetBounds(4, 4, 150, 20);
  text->SetDataField("MenuName30");
  grid->SetDataSource(source);
  PanelLog log;
  log.text = text;
  grid->OnPaintPanel = TPaintPanelEvent(&log, &PanelLog::Paint);
  PumpVcl();
  EXPECT_EQ(grid->PanelIndex(), 0);
  EXPECT_EQ(grid->Panel()->Top(), 0);
  // Drops the entries of earlier paints, so the list below holds just those of this one repaint.
  log.seen.clear();
  grid->Repaint();
  PumpVcl();
  // The other record's panel is painted with its own value, then the live one.
  EXPECT_EQ(log.seen, (std::vector<std::pair<int, String>>{{1, "拍黄瓜"}, {0, "宫保鸡丁"}}));
  EXPECT_EQ(text->Caption(), "宫保鸡丁");

  grid->SetFocus();
  PumpVcl();
  // The first Down has a free row to go to: record 1 to 2, panel 0 to 1, and the records stay
  // where they are.
  SimulateKey(VK_DOWN);
  PumpVcl();
  EXPECT_EQ(menu->RecNo(), 2);
  EXPECT_EQ(grid->PanelIndex(), 1);
  EXPECT_EQ(grid->Panel()->Top(), grid->PanelHeight());
  // The live panel is already in the last of the two rows, so this Down scrolls instead: record 3
  // in panel 1, with the first visible record at index 1, counted from zero.
  SimulateKey(VK_DOWN);
  PumpVcl();
  EXPECT_EQ(menu->RecNo(), 3);
  EXPECT_EQ(grid->PanelIndex(), 1);
  EXPECT_EQ(grid->DataLink()->FirstRecordIndex(), 1);
  EXPECT_EQ(text->Caption(), "水煮鱼");

  // The panel's controls keep the grid's data source.
  auto* other = new TDataSource(Owner.get());
  EXPECT_THROW(text->SetDataSource(other), EDatabaseError);
  EXPECT_EQ(text->DataSource(), source);

  // A click on the other panel moves there.
  ClickAt(grid, 100, grid->PanelHeight() / 2);
  // After the scroll the upper panel shows index 1, which is record 2, so the click lands there
  // and not on record 1.
  EXPECT_EQ(menu->RecNo(), 2);
  EXPECT_EQ(grid->PanelIndex(), 0);
}

// The typed text is not yet posted when the other two records' panels are painted, so a repaint
// that went through the live edit and left another value in it would lose the user's input.
TEST_F(DBCtrlGridTest, PaintingOtherPanelsKeepsWhatIsTyped) {
  auto* grid = Make<TDBCtrlGrid>(10, 10, 220, 150);
  grid->SetRowCount(3);
  auto* edit = new TDBEdit(form);
  edit->SetParent(grid->Panel());
  edit->SetBounds(4, 4, 150, 24);
  edit->SetDataField("MenuName30");
  grid->SetDataSource(source);
  PumpVcl();
  edit->SetFocus();
  PumpVcl();
  // Selecting everything makes the typed text replace the old name instead of being added to it.
  edit->SelectAll();
  SimulateText("新菜");
  PumpVcl();
  grid->Repaint();
  PumpVcl();
  EXPECT_EQ(edit->Text(), "新菜");
  menu->Post();
  // Reads the table with a query of its own, so the check does not depend on what the edit or the
  // data set holds.
  EXPECT_EQ(Scalar("select MenuName30 from Menu where MenuID='001'").AsString(), "新菜");
}

TEST_F(DBCtrlGridTest, GalleryOfDataControlsAsPng) {
  auto* types = Query("select * from MenuType order by TypeID");
  auto* typeSource = new TDataSource(Owner.get());
  typeSource->SetDataSet(types);
  // The cast result is used at once, so Price1 has to be a currency field.
  dynamic_cast<TCurrencyField*>(menu->FieldByName("Price1"))->SetDisplayFormat("#,##0.00元");

  auto* name = Make<TDBEdit>(10, 10, 130, 24);
  name->SetDataSource(source);
  name->SetDataField("MenuName30");
  auto* price = Make<TDBEdit>(150, 10, 100, 24);
  price->SetDataSource(source);
  price->SetDataField("Price1");
  auto* label = Make<TDBText>(260, 14, 100, 20);
  label->SetDataSource(source);
  label->SetDataField("MenuID");
  auto* check = Make<TDBCheckBox>(370, 10, 100, 24);
  check->SetCaption("启用");
  check->SetDataSource(source);
  check->SetDataField("IsUse");
  auto* lookup = Make<TDBLookupComboBox>(480, 10, 130, 24);
  lookup->SetListSource(typeSource);
  lookup->SetKeyField("TypeID");
  lookup->SetListField("TypeName");
  lookup->SetDataSource(source);
  lookup->SetDataField("TypeID");
  auto* nav = Make<TDBNavigator>(10, 44, 250, 25);
  nav->SetDataSource(source);
  auto* dbgrid = Make<TDBGrid>(10, 78, 600, 110);
  for (const char* f : {"MenuID", "MenuName30", "Unit1", "Price1", "TypeID"}) dbgrid->Columns()->Add()->SetFieldName(f);
  dbgrid->SetDataSource(source);
  auto* cgrid = Make<TDBCtrlGrid>(10, 196, 300, 180);
  cgrid->SetRowCount(3);
  OnPanel<TDBText>(cgrid, 6, 6, 120, 20, "MenuName30");
  OnPanel<TDBText>(cgrid, 140, 6, 100, 20, "Price1");
  cgrid->SetDataSource(source);
  // Moves off the first record, so the selected row checked below is one the grid had to follow
  // to.
  menu->Next();
  dbgrid->SetFocus();
  PumpVcl();
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Shot(form->Handle(), "DBCtrlsGallery.png", &px, &w, &h));
  EXPECT_EQ(w, form->Width());
  // The grid's selected cell is drawn in the highlight colour.
  TRect cell = dbgrid->CellRect(dbgrid->Col(), dbgrid->Row());
  // The cell is turned into the form's client coordinates, two pixels in from its corner. The
  // picture covers the whole window with its frame, so the distance from the window's corner to
  // the client origin is added next: a client area starting 4 right and 30 down shifts the point
  // by (4, 30).
  TPoint at = dbgrid->ClientToParent(TPoint{cell.left + 2, cell.top + 2}, form);
  TPoint org = form->ClientOrigin();
  int fx = at.x + (org.x - form->Left()), fy = at.y + (org.y - form->Top());
  // Stops the test before the index below could run past the picture.
  ASSERT_LT(fy * w + fx, static_cast<int>(px.size()));
  std::uint32_t pixel = px[static_cast<std::size_t>(fy * w + fx)];
  TColor hl = ColorToRGB(clHighlight);
  // A TColor has red in its low byte while the picture has it in the high one, so the channels are
  // swapped: 0x0000FF becomes 0xFF0000. The mask drops the alpha byte.
  EXPECT_EQ(pixel & 0xFFFFFF, static_cast<std::uint32_t>(((GetRValue(hl)) << 16) | (GetGValue(hl) << 8) | GetBValue(hl)))
      << std::hex << pixel;
}

TEST_F(DBCtrlGridTest, FormTextDeclaresDataControlsGridColumnsAndPanelControls) {
  source->SetName("dsMenu");
  source->FreeNotification(form);
  const char* text = R"(object Form1: TForm
  Left = 30
  Top = 30
  Width = 640
  Height = 460
  object edName: TDBEdit
    Left = 8
    Top = 8
    Width = 120
    DataField = 'MenuName30'
  end
  object gdMenu: TDBGrid
    Left = 8
    Top = 40
    Width = 400
    Height = 120
    Columns = <
      item
        FieldName = 'MenuID'
        Title.Caption = 'No.'
        Width = 60
      end
      item
        FieldName = 'Price1'
      end>
  end
  object cgMenu: TDBCtrlGrid
    Left = 8
    Top = 170
    Width = 200
    Height = 150
    RowCount = 3
    object txName: TDBText
      Left = 4
      Top = 4
      Width = 120
      Height = 18
      DataField = 'MenuName30'
    end
  end
end
)";
  // Reads into the form that already exists, and the nested controls can then be found through it
  // by name, the label inside the control grid included.
  ReadComponentText(text, form);
  auto* ed = dynamic_cast<TDBEdit*>(form->FindComponent("edName"));
  auto* gd = dynamic_cast<TDBGrid*>(form->FindComponent("gdMenu"));
  auto* cg = dynamic_cast<TDBCtrlGrid*>(form->FindComponent("cgMenu"));
  auto* tx = dynamic_cast<TDBText*>(form->FindComponent("txName"));
  ASSERT_TRUE(ed && gd && cg && tx);
  EXPECT_EQ(ed->DataField(), "MenuName30");
  ASSERT_EQ(gd->Columns()->Count(), 2);
  EXPECT_EQ(gd->Columns()->Items(0)->Title()->Caption(), "No.");
  EXPECT_EQ(gd->Columns()->Items(0)->Width(), 60);
  // The text nests the label directly under the grid, yet its parent must be the grid's inner
  // panel.
  EXPECT_EQ(tx->Parent(), cg->Panel());
  EXPECT_EQ(cg->RowCount(), 3);
  // The form text names no data source, so these three are bound in code; the label gets its
  // source from the grid.
  ed->SetDataSource(source);
  gd->SetDataSource(source);
  cg->SetDataSource(source);
  PumpVcl();
  EXPECT_EQ(ed->Text(), "宫保鸡丁");
  EXPECT_EQ(tx->Caption(), "宫保鸡丁");
  EXPECT_EQ(gd->ColumnAt(1)->Field(), menu->FieldByName("Price1"));
  String out = WriteComponentText(form);
  EXPECT_NE(out.find("object txName: TDBText"), String::npos);
  EXPECT_NE(out.find("DataField = 'MenuName30'"), String::npos);
  // The inner panel must not show up in the written text, which keeps the label directly under the
  // grid as in the text that was read.
  EXPECT_EQ(out.find("TDBCtrlPanel"), String::npos);
}

// Every visible panel shows its own record: the edits of the other records'
// panels are painted with their values, as the live panel's are.
TEST_F(DBCtrlGridTest, OtherPanelsShowTheirRecordsEdits) {
  auto* grid = Make<TDBCtrlGrid>(10, 10, 220, 150);
  grid->SetRowCount(3);
  auto* edit = OnPanel<TDBEdit>(grid, 4, 4, 150, 24, "MenuName30");
  OnPanel<TDBCheckBox>(grid, 160, 4, 50, 24, "IsUse")->SetCaption("启用");
  grid->SetDataSource(source);
  PumpVcl();
  grid->Repaint();
  PumpVcl();
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(Shot(grid->Handle(), "DBCtrlGridPanels.png", &px, &w, &h));
  ASSERT_EQ(w, grid->Width());
  TColor bg = ColorToRGB(clWindow);
  std::uint32_t white = (GetRValue(bg) << 16) | (GetGValue(bg) << 8) | GetBValue(bg);
  // In each panel, inside the edit's frame: its window background and dark
  // text.
  for (int i = 0; i < grid->PanelCount(); ++i) {
    // The edit sits at (4, 4) and is 150 x 24, so starting 8 in from the panel's corner stays
    // clear of its frame. The scan covers 142 x 16 pixels, cut off at the picture's edge.
    TRect r = grid->PanelRect(i);
    int background = 0, ink = 0;
    for (int y = r.top + 8; y < r.top + 24 && y < h; ++y)
      for (int x = r.left + 8; x < r.left + 150 && x < w; ++x) {
        std::uint32_t p = px[static_cast<std::size_t>(y * w + x)] & 0xFFFFFF;
        if (p == white) ++background;
        // The sum of the three channels runs from 0 to 765. Black text gives 0 and counts as ink,
        // while a middle grey of 128 each gives 384 and does not.
        int lum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        if (lum < 200) ++ink;
      }
    // Of 2272 pixels more than 1136 must be plain background, so a panel left unpainted in another
    // colour fails, and the ink count fails one with an empty edit.
    EXPECT_GT(background, 142 * 16 / 2) << "panel " << i;
    EXPECT_GT(ink, 20) << "panel " << i;
  }
  // Painting the other records must leave the live edit with its own record's text.
  EXPECT_EQ(edit->Text(), "宫保鸡丁");
}

// A data source freed before the grid and its panel's controls (declared
// after them, so freed first by their owner) or on its own lets go of them.
TEST_F(DBCtrlGridTest, DataSourceFreedBeforeThePanelsControls) {
  for (bool sourceFirst : {false, true}) {
    SCOPED_TRACE(sourceFirst ? "source made first" : "source made last");
    auto* owner = new TForm(nullptr);
    TDataSource* ds = nullptr;
    if (sourceFirst) ds = new TDataSource(owner);
    auto* grid = new TDBCtrlGrid(owner);
    grid->SetParent(owner);
    auto* edit = new TDBEdit(owner);
    edit->SetParent(grid->Panel());
    edit->SetDataField("MenuName30");
    auto* check = new TDBCheckBox(owner);
    check->SetParent(grid->Panel());
    check->SetDataField("IsUse");
    if (!sourceFirst) ds = new TDataSource(owner);
    // The data set belongs to the fixture and not to this owner, so it outlives the delete and
    // serves the second round too.
    ds->SetDataSet(menu);
    grid->SetDataSource(ds);
    owner->Show();
    PumpVcl();
    EXPECT_EQ(edit->Text(), "宫保鸡丁");
    EXPECT_NO_THROW(delete owner);
    // Handles what is still queued after the windows are gone, so a late message to a freed
    // control would show up here.
    PumpVcl();
  }
  // Freed alone, the source leaves the grid and its controls unbound.
  auto* grid = Make<TDBCtrlGrid>(10, 10, 220, 150);
  auto* edit = OnPanel<TDBEdit>(grid, 4, 4, 150, 24, "MenuName30");
  auto* ds = new TDataSource(form);
  ds->SetDataSet(menu);
  grid->SetDataSource(ds);
  PumpVcl();
  // The form still lives, so the grid and the edit have to drop their pointers to the source
  // themselves; the checks below expect null and an empty text.
  EXPECT_NO_THROW(delete ds);
  EXPECT_EQ(grid->DataSource(), nullptr);
  EXPECT_EQ(edit->DataSource(), nullptr);
  EXPECT_EQ(edit->Text(), "");
  // Lets the grid handle its pending messages once more with no source bound.
  PumpVcl();
}
