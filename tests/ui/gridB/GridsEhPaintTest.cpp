// Painting of the base grid in the 3D and the flat style: grid lines, fixed
// cell frames, selection, contra bands, line options and the layout lock,
// checked by pixel probes on the composed screen; the pictures are saved.
#include <gtest/gtest.h>

#include "GridTestUtil.h"

namespace {

COLORREF Rgb(TColor c) { return static_cast<COLORREF>(ColorToRGB(c)); }

void Save(TWinControl* c, const char* name) {
  ComposeScreen();
  EXPECT_TRUE(SaveWindowPng(c->Handle(), String(QUILLA_TEST_TMP) + "/" + name + ".png"));
}

}  // namespace

class GridPaintTest : public GridFormTest {
 protected:
  // Default columns 64 wide and rows 24 high: the line right of column 0 is
  // at x 64, right of column 1 at x 129; the line below row 0 at y 24.
  TTestGridEh* Grid(bool Flat) {
    auto* g = MakeGrid(340, 180);
    g->SetColCount(6);
    g->SetRowCount(8);
    g->SetFlat(Flat);
    g->DrawText = true;
    PumpVcl();
    return g;
  }
};

TEST_F(GridPaintTest, ThreeDAndFlatStyles) {
  struct Case {
    bool flat;
    const char* png;
    TColor fixedLine;  // line between fixed cells
    TColor rightEdge;  // right pixel column inside a fixed cell
  } cases[] = {
      {false, "grid_3d", clBlack, clBtnShadow},
      {true, "grid_flat", clGray, clBtnFace},
  };
  for (const Case& c : cases) {
    auto* g = Grid(c.flat);
    Save(g, c.png);
    SCOPED_TRACE(c.png);
    EXPECT_EQ(Pixel(g, 64, 12), Rgb(c.fixedLine));       // fixed row, line after column 0
    EXPECT_EQ(Pixel(g, 30, 24), Rgb(c.fixedLine));       // fixed row, line below it
    EXPECT_EQ(Pixel(g, 0, 12), Rgb(clBtnHighlight));     // raised left edge of a fixed cell
    EXPECT_EQ(Pixel(g, 100, 0), Rgb(clBtnHighlight));    // raised top edge
    EXPECT_EQ(Pixel(g, 63, 12), Rgb(c.rightEdge));       // right side: 3D shadow, flat none
    EXPECT_EQ(Pixel(g, 129, 60), Rgb(clSilver));         // data line
    EXPECT_EQ(Pixel(g, 100, 60), Rgb(clWindow));         // data cell background
    EXPECT_EQ(Pixel(g, 30, 60), Rgb(clBtnFace));         // fixed column cell
    delete g;
    PumpVcl();
  }
}

TEST_F(GridPaintTest, SelectionAndFocus) {
  auto* g = Grid(false);
  g->SetCurrentCell(1, 1, true, false);
  g->SetAnchorCell(TGridCoord{2, 3});
  g->SetFocus();
  PumpVcl();
  Save(g, "grid_selection");
  // Selected cells other than the focused one are highlighted.
  EXPECT_EQ(Pixel(g, 160, 90), Rgb(clHighlight));
  EXPECT_EQ(Pixel(g, 120, 90), Rgb(clHighlight));
  // The focused cell keeps its colour unless goDrawFocusSelected.
  EXPECT_EQ(Pixel(g, 100, 40), Rgb(clWindow));
  g->SetOptions(g->Options() << goDrawFocusSelected);
  PumpVcl();
  EXPECT_EQ(Pixel(g, 100, 40), Rgb(clHighlight));
  // A subclass that draws its cells itself gets no fill from the base.
  g->DefaultCellDrawing = false;
  g->DrawText = false;
  g->Invalidate();
  PumpVcl();
  EXPECT_EQ(Pixel(g, 160, 90), Rgb(clYellow));
}

TEST_F(GridPaintTest, LineOptionsAndWidth) {
  auto* g = Grid(false);
  // Vertical data lines off: the gap is painted in the grid colour.
  g->SetOptions(g->Options() >> goVertLine);
  PumpVcl();
  Save(g, "grid_no_vert_lines");
  EXPECT_EQ(Pixel(g, 129, 60), Rgb(clWindow));
  EXPECT_EQ(Pixel(g, 100, 74), Rgb(clSilver));  // horizontal data line below row 2
  // Lines 2 pixels wide, with flat ends.
  g->SetOptions(g->Options() << goVertLine);
  g->SetGridLineWidth(2);
  g->Invalidate();
  PumpVcl();
  Save(g, "grid_wide_lines");
  EXPECT_EQ(Pixel(g, 64, 12), Rgb(clBlack));
  EXPECT_EQ(Pixel(g, 65, 12), Rgb(clBlack));
  EXPECT_EQ(Pixel(g, 66, 12), Rgb(clBtnHighlight));  // next fixed cell's raised edge
  EXPECT_EQ(Pixel(g, 130, 60), Rgb(clSilver));
  EXPECT_EQ(Pixel(g, 131, 60), Rgb(clSilver));
}

TEST_F(GridPaintTest, ContraRowStaysAtTheBottom) {
  auto* g = Grid(false);
  g->SetRowCount(40);
  g->SetContraRowCount(1);
  PumpVcl();
  GridLayout l;
  g->CalcLayout(l);
  const int line = l.Vert.ScrollLimit;
  EXPECT_EQ(Pixel(g, 100, line), Rgb(clBlack));  // contra row line: the fixed line colour
  EXPECT_EQ(Pixel(g, 100, line + 5), Rgb(clWindow));
  g->Perform(WM_VSCROLL, SB_BOTTOM, 0);
  PumpVcl();
  Save(g, "grid_contra_row");
  EXPECT_EQ(Pixel(g, 100, line), Rgb(clBlack));
  EXPECT_EQ(g->CellBounds(1, 40).top, line + 1);
}

TEST_F(GridPaintTest, LayoutLockLeavesTheWindowAlone) {
  auto* g = Grid(false);
  const int before = g->Drawn;
  g->LockLayout();
  g->Invalidate();
  PumpVcl();
  EXPECT_EQ(g->Drawn, before);
  g->UnlockLayout();
  g->Invalidate();
  PumpVcl();
  EXPECT_GT(g->Drawn, before);
}

TEST_F(GridPaintTest, RightToLeftMirrorsTheGrid) {
  auto* g = Grid(false);
  g->SetBiDiMode(bdRightToLeft);
  g->Invalidate();
  PumpVcl();
  Save(g, "grid_rtl");
  const int w = g->ClientWidth();
  // The fixed column stands at the right edge, and a click there finds it.
  EXPECT_EQ(Pixel(g, w - 30, 60), Rgb(clBtnFace));
  EXPECT_EQ(Pixel(g, w - 100, 60), Rgb(clWindow));
  EXPECT_EQ(g->CellAtPoint(w - 30, 60).X, 0);
  EXPECT_EQ(g->CellAtPoint(w - 100, 60).X, 1);
}
