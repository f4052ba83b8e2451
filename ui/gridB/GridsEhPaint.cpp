// The base grid's painting: the lines of every region in batches, the cells of
// the fixed, frozen, scrolling and contra bands in a fixed order, the raised
// frames of fixed cells, focus rectangles and the empty space.
#include <algorithm>

#include "gridB/GridsEh.h"

// Flips the x axis by mapping rather than by changing coordinates: with On, a logical x lands on
// device cr.right - x. In a client 200 wide, 0 goes to 200 and 200 goes to 0. Drawing code keeps
// computing left-to-right positions; FMirrored tells the helpers below when they must adjust.
void TCustomGridEh::MirrorCanvasOn(bool On) {
  HDC dc = Canvas()->Handle();
  TRect cr = ClientRect();
  // Window and viewport extents only take effect in a mapping mode such as this one; with MM_TEXT
  // the calls below would be ignored. Switching off keeps the mode and makes both extents equal,
  // which is a one-to-one mapping.
  SetMapMode(dc, MM_ANISOTROPIC);
  if (On) {
    SetWindowOrgEx(dc, cr.right, 0, nullptr);
    SetWindowExtEx(dc, -cr.right, cr.bottom, nullptr);
  } else {
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, cr.right, cr.bottom, nullptr);
  }
  SetViewportExtEx(dc, cr.right, cr.bottom, nullptr);
  FMirrored = On;
}

// Empty or inverted areas are skipped, so callers can pass computed edges without testing them.
// The canvas brush keeps Color afterwards.
void TCustomGridEh::FillArea(int L, int T, int R, int B, TColor Color) {
  if (R <= L || B <= T) return;
  Canvas()->Brush()->SetColor(Color);
  Canvas()->FillRect(TRect{L, T, R, B});
}

// Draws separate segments, each made of two consecutive points, with the pen selected at the time;
// six points give three lines. The caller's points are shifted in place when mirrored, so a vector
// must not be emitted twice.
void TCustomGridEh::EmitPolyLines(std::vector<POINT>& Points) {
  if (Points.empty()) return;
  // Mirrored, logical 0 maps to the client width, one pixel outside the window. Adding 1 brings it
  // back: at width 200, x = 0 becomes 1 and lands on device pixel 199.
  if (FMirrored)
    for (POINT& p : Points) ++p.x;
  std::vector<DWORD> counts(Points.size() / 2, 2);
  PolyPolyline(Canvas()->Handle(), Points.data(), counts.data(), static_cast<DWORD>(counts.size()));
}

void TCustomGridEh::EmitPolyline(const POINT* Points, int Count) {
  // Works on a copy because the points are const, while the mirrored shift has to change them.
  std::vector<POINT> copy(Points, Points + Count);
  if (FMirrored)
    for (POINT& p : copy) ++p.x;
  Polyline(Canvas()->Handle(), copy.data(), Count);
}

namespace {

// A pen of the grid-line width: geometric with flat ends and mitred joins
// when wider than one pixel, so that thick lines do not run into each other.
class LinePen {
 public:
  LinePen(HDC Dc, int Width, TColor Color) : FDc(Dc) {
    COLORREF c = ColorToRGB(Color);
    if (Width > 1) {
      LOGBRUSH lb{BS_SOLID, c, 0};
      FPen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, Width, &lb, 0, nullptr);
    } else {
      FPen = CreatePen(PS_SOLID, 1, c);
    }
    // The pen stays selected for the lifetime of the object, so anything drawn in that scope uses
    // it. The previous object is kept for the destructor.
    FOld = SelectObject(Dc, FPen);
  }
  ~LinePen() {
    // The old pen goes back first, because GDI objects must not be deleted while still selected
    // into a device context.
    SelectObject(FDc, FOld);
    DeleteObject(FPen);
  }
  // A copy would restore and delete the same pen a second time.
  LinePen(const LinePen&) = delete;
  LinePen& operator=(const LinePen&) = delete;

 private:
  HDC FDc;
  HPEN FPen;
  HGDIOBJ FOld;
};

}  // namespace

void TCustomGridEh::DrawLine(int X1, int Y1, int X2, int Y2, TColor Color) {
  std::vector<POINT> pts{POINT{X1, Y1}, POINT{X2, Y2}};
  LinePen pen(Canvas()->Handle(), FGridLineWidth, Color);
  EmitPolyLines(pts);
}

// Lines across one axis of a region: Horizontal = the lines between columns
// (vertical lines), walking the column widths.
void TCustomGridEh::DrawLineBatch(const GridLayout& L, const TRect& R, bool Horizontal, int FirstCell, TColor Color,
                                  int LastCell) {
  // The chosen axis supplies cell sizes and line width; the lines then run along the other axis,
  // between from and to.
  const GridAxisLayout& A = Horizontal ? L.Horz : L.Vert;
  const int lw = A.LineWidth;
  if (lw == 0) return;
  const int start = Horizontal ? R.left : R.top;
  const int end = Horizontal ? R.right : R.bottom;
  const int from = Horizontal ? R.top : R.left;
  const int to = Horizontal ? R.bottom : R.right;
  std::vector<POINT> pts;
  int pos = start;
  for (int c = FirstCell; c <= LastCell; ++c) {
    int size = A.CellSize(c);
    // A hidden cell can have size -1, which with a line width of 1 adds up to 0: it gets no line
    // and does not move pos.
    if (size + lw <= 0) continue;
    // This is the centre of the gap after the cell. From pos 0 with size 64 and width 1 the line
    // is at 64 and the next cell starts at 65; with width 3 it is at 65, covering 64 to 66, and
    // the next cell starts at 67.
    int linePos = pos + size + lw / 2;
    if (linePos > end + lw) break;
    if (Horizontal) {
      pts.push_back(POINT{linePos, from});
      pts.push_back(POINT{linePos, to});
    } else {
      pts.push_back(POINT{from, linePos});
      pts.push_back(POINT{to, linePos});
    }
    pos += size + lw;
  }
  LinePen pen(Canvas()->Handle(), FGridLineWidth, Color);
  EmitPolyLines(pts);
}

// Lines in a direction that is switched off are still drawn, in the background colour, since the
// gaps between cells are not covered by the cell fills. An enabled direction is drawn after a
// disabled one, so background lines never cut through visible ones at the crossings.
void TCustomGridEh::DrawRegionLines(const GridLayout& L, const TRect& R, int FirstCol, int FirstRow, bool Horz,
                                    bool Vert, TColor LineColor, TColor Background, int LastCol, int LastRow) {
  if (R.right <= R.left || R.bottom <= R.top) return;
  auto vertical = [&] { DrawLineBatch(L, R, true, FirstCol, Vert ? LineColor : Background, LastCol); };
  auto horizontal = [&] { DrawLineBatch(L, R, false, FirstRow, Horz ? LineColor : Background, LastRow); };
  if (Horz) {
    vertical();
    horizontal();
  } else {
    horizontal();
    vertical();
  }
}

// In flat mode the bottom and right edges take the current brush colour, so the caller must set
// the brush first. Only the top and one side edge are then raised; mirrored, that side is
// requested as the right one because x is flipped.
void TCustomGridEh::Draw3DFrame(TRect Rect) {
  HDC dc = Canvas()->Handle();
  if (FFlat) {
    TColor c = Canvas()->Brush()->Color();
    LinePen pen(dc, 1, c);
    POINT pts[3] = {{Rect.left, Rect.bottom - 1}, {Rect.right - 1, Rect.bottom - 1}, {Rect.right - 1, Rect.top - 1}};
    Polyline(dc, pts, 3);
    DrawEdge(dc, &Rect, BDR_RAISEDINNER, FMirrored ? (BF_RIGHT | BF_TOP) : (BF_LEFT | BF_TOP));
  } else {
    DrawEdge(dc, &Rect, BDR_RAISEDINNER, BF_RECT);
  }
}

// Walks rows down from TopY and columns across from LeftX until the region's edge or the last cell
// is reached. Each cell goes through background, DrawGridCell, raised frame and focus rectangle,
// in that order, so later steps lie on top of the cell's content.
void TCustomGridEh::PaintCellRegion(const GridLayout& L, int FirstCol, int FirstRow, int LeftX, TGridDrawState State,
                                    TColor Color, int RightX, int BottomY, int TopY, bool ContraPass) {
  HDC dc = Canvas()->Handle();
  const int lh = L.Horz.LineWidth, lv = L.Vert.LineWidth;
  // Contra cells have indices from FRowCount and FColCount upwards, so only the contra pass may go
  // beyond those counts. RightX and BottomY then have to stop the walk at the band's edge.
  const int rowLimit = ContraPass ? FullRowCount() : FRowCount;
  const int colLimit = ContraPass ? FullColCount() : FColCount;
  const TGridRect sel = SelectedRange();
  const bool focused = HasFormFocus();
  const bool designing = Designing();
  int y = TopY;
  for (int row = FirstRow; y < BottomY && row < rowLimit; ++row) {
    const int h = RowHeights(row);
    int x = LeftX;
    for (int col = FirstCol; x < RightX && col < colLimit; ++col) {
      const int w = ColWidths(col);
      TRect r{x, y, x + w, y + h};
      // The position advances before any continue below, so skipped cells still take up their
      // space. A width of -1 with a line width of 1 advances by 0, and the clamp keeps x from
      // moving backwards.
      x += std::max(0, w + lh);
      if (w <= 0 || h <= 0 || !RectVisible(dc, &r)) continue;
      TGridDrawState st = State;
      const bool isCurrent = col == FCurrent.X && row == FCurrent.Y;
      if (focused && isCurrent) st << gdFocused;
      if (col >= sel.Left && col <= sel.Right && row >= sel.Top && row <= sel.Bottom) st << gdSelected;
      // The cell under the visible editor is left alone, as the editor occupies it.
      if (isCurrent && st.Contains(gdFocused) && FOptions.Contains(goEditing) && FEditorShown && !designing) continue;
      if (DefaultCellDrawing || designing) {
        // Set again for each cell because a highlighted cell changes the font colour, which would
        // otherwise carry over to the next one.
        Canvas()->SetFont(Font());
        // The focused cell is not highlighted within a selection unless goDrawFocusSelected or
        // goRowSelect asks for it.
        if (st.Contains(gdSelected) && (!st.Contains(gdFocused) || FOptions.Contains(goDrawFocusSelected) ||
                                        FOptions.Contains(goRowSelect))) {
          Canvas()->Brush()->SetColor(clHighlight);
          Canvas()->Font()->SetColor(clHighlightText);
        } else {
          Canvas()->Brush()->SetColor(Color);
        }
        Canvas()->FillRect(r);
      }
      DrawGridCell(col, row, r, st);
      const bool rightEdge = FOptions.Contains(goFixedVertLine);
      const bool bottomEdge = FOptions.Contains(goFixedHorzLine);
      if (DefaultCellDrawing && st.Contains(gdFixed) && Ctl3D() && (rightEdge || bottomEdge)) {
        TRect fr = r;
        // With one kind of fixed line switched off, the frame grows over that gap. A cell 64 wide
        // with a line width of 1 gets a frame 65 wide, meeting the next cell's frame.
        if (!rightEdge) fr.right += lh;
        else if (!bottomEdge) fr.bottom += lv;
        // DrawGridCell may have left another brush colour, and the flat frame takes its edge
        // colour from the brush.
        Canvas()->Brush()->SetColor(Color);
        Draw3DFrame(fr);
      }
      // With goRowSelect the cells get no rectangle of their own; Paint draws one around the whole
      // selection.
      if (DefaultCellDrawing && !designing && st.Contains(gdFocused) &&
          !(FOptions.Contains(goEditing) && FOptions.Contains(goAlwaysShowEditor)) &&
          !FOptions.Contains(goRowSelect)) {
        Canvas()->Brush()->SetColor(Color);
        DrawFocusRect(dc, &r);
      }
    }
    y += std::max(0, h + lv);
  }
}

void TCustomGridEh::Paint() {
  if (FLayoutLock > 0) return;
  HDC dc = Canvas()->Handle();
  const bool rtl = RightToLeft();
  if (rtl) MirrorCanvasOn(true);
  // Undoes the mirroring on leaving Paint, after PaintContraBands has also drawn with it.
  struct MirrorOff {
    TCustomGridEh* g;
    bool on;
    ~MirrorOff() {
      if (on) g->MirrorCanvasOn(false);
    }
  } mirrorOff{this, rtl};
  GridLayout L;
  CalcLayout(L);
  const GridAxisLayout& H = L.Horz;
  const GridAxisLayout& V = L.Vert;
  const int FEh = H.FixedEnd, FEv = V.FixedEnd, UEh = H.UnfrozenFixedEnd, UEv = V.UnfrozenFixedEnd;
  const int SEh = H.ScrollEnd, SEv = V.ScrollEnd, SLh = H.ScrollLimit, SLv = V.ScrollLimit;
  // Frozen cells are the last ones of the fixed count, so they start at XC - ZC and XR - ZR. With
  // 3 fixed columns of which 1 is frozen, column 2 is the frozen one and lies between UEh and FEh.
  const int XC = FFixedCols, XR = FFixedRows, ZC = FFrozenColCount, ZR = FFrozenRowCount;
  const TGridCoord TL = FTopLeft;
  const TColor color = Color();
  const int lastCol = FColCount - 1, lastRow = FRowCount - 1;
  // Pixels by which the first scrolling column is pushed under the fixed band. With FEh = 100 and
  // an offset of 20, that column starts at x = 80 and its first 20 pixels are clipped away.
  const int off = FColOffset;
  {
    ClipSaver clip(dc);
    // Keeps the main pass out of the contra bands, which PaintContraBands draws afterwards.
    if (FContraColCount > 0 || FContraRowCount > 0) IntersectClipRect(dc, 0, 0, SLh, SLv);
    if (H.LineWidth > 0 || V.LineWidth > 0) {
      const bool fh = FOptions.Contains(goFixedHorzLine), fv = FOptions.Contains(goFixedVertLine);
      const bool dh = FOptions.Contains(goHorzLine), dv = FOptions.Contains(goVertLine);
      TGridLineColorsEh* lc = FLineColors.get();
      // Each region takes a single line colour, looked up from its first cell.
      auto fixedRegion = [&](TRect r, int c, int row) {
        DrawRegionLines(L, r, c, row, fh, fv, lc->RegionLineColor(c, row), FFixedColor, lastCol, lastRow);
      };
      fixedRegion(TRect{0, 0, FEh, UEv}, 0, 0);
      fixedRegion(TRect{0, UEv, UEh, FEv}, 0, XR - ZR);
      // The region stops one pixel short on both sides, leaving that last pixel for the frozen
      // boundary lines, which have their own colours.
      fixedRegion(TRect{UEh, UEv, FEh - 1, FEv - 1}, XC - ZC, XR - ZR);
      if (ZR > 0) DrawLine(UEh, FEv - 1, FEh, FEv - 1, lc->FrozenRowLineColor(XC - 1, XR - 1));
      if (ZC > 0) DrawLine(FEh - 1, UEv, FEh - 1, FEv, lc->FrozenColLineColor(XC - 1, XR - 1));
      fixedRegion(TRect{FEh - off, 0, SEh, UEv}, TL.X, 0);
      fixedRegion(TRect{FEh - off, UEv, SEh, FEv}, TL.X, XR - ZR);
      if (ZR > 0) DrawLine(FEh, FEv - 1, SEh, FEv - 1, lc->FrozenRowLineColor(TL.X, XR - 1));
      fixedRegion(TRect{0, FEv, UEh, SEv}, 0, TL.Y);
      fixedRegion(TRect{UEh, FEv, FEh - 1, SEv}, XC - ZC, TL.Y);
      if (ZC > 0) DrawLine(FEh - 1, FEv, FEh - 1, SEv, lc->FrozenColLineColor(XC - 1, TL.Y));
      DrawRegionLines(L, TRect{FEh - off, FEv, SEh, SEv}, TL.X, TL.Y, dh, dv, lc->RegionLineColor(TL.X, TL.Y), color,
                      lastCol, lastRow);
    }
    {
      ClipSaver cells(dc);
      PaintCellRegion(L, 0, 0, 0, TGridDrawState{gdFixed}, FFixedColor, FEh, UEv, 0, false);
      PaintCellRegion(L, 0, XR - ZR, 0, TGridDrawState{gdFixed}, FFixedColor, UEh, FEv, UEv, false);
      // Frozen cells get an empty state and the grid's own colour, so they look like data cells
      // and receive no raised frame.
      PaintCellRegion(L, XC - ZC, XR - ZR, UEh, TGridDrawState{}, color, FEh, FEv, UEv, false);
      {
        // Scrolling columns never paint over the fixed columns, also when a
        // single column is scrolled by pixels.
        ClipSaver band(dc);
        IntersectClipRect(dc, FEh, 0, SLh, SLv);
        PaintCellRegion(L, TL.X, 0, FEh - off, TGridDrawState{gdFixed}, FFixedColor, SEh, UEv, 0, false);
        PaintCellRegion(L, TL.X, XR - ZR, FEh - off, TGridDrawState{}, color, SEh, FEv, UEv, false);
        PaintCellRegion(L, TL.X, TL.Y, FEh - off, TGridDrawState{}, color, SEh, SEv, FEv, false);
      }
      PaintCellRegion(L, 0, TL.Y, 0, TGridDrawState{gdFixed}, FFixedColor, UEh, SEv, FEv, false);
      PaintCellRegion(L, XC - ZC, TL.Y, UEh, TGridDrawState{}, color, FEh, SEv, FEv, false);
    }
    if (FOptions.Contains(goRowSelect) && DefaultCellDrawing && HasFormFocus() && !Designing()) {
      TRect r = BoxBounds(SelectedRange(), false);
      // The mapping reverses left and right, so they are swapped to give an ordered rectangle on
      // the device. At width 200, 10 to 60 becomes 60 to 10 and lands on 140 to 190.
      if (FMirrored) std::swap(r.left, r.right);
      DrawFocusRect(dc, &r);
    }
    if (SEh < SLh) FillArea(SEh, 0, SLh, SEv, color);
    // Takes the full width, including the corner that the fill to the right of the cells leaves
    // out by stopping at SEv.
    if (SEv < SLv) FillArea(0, SEv, SLh, SLv, color);
  }
  PaintContraBands(L);
}

// Draws the bands after the last ordinary row and column, lines first and then cells, like the
// main pass. Contra rows scroll sideways with TL.X and contra columns scroll vertically with TL.Y,
// so each band repeats the fixed, frozen and scrolling split.
void TCustomGridEh::PaintContraBands(const GridLayout& L) {
  if (FContraColCount == 0 && FContraRowCount == 0) return;
  HDC dc = Canvas()->Handle();
  const GridAxisLayout& H = L.Horz;
  const GridAxisLayout& V = L.Vert;
  const int FEh = H.FixedEnd, FEv = V.FixedEnd, UEh = H.UnfrozenFixedEnd, UEv = V.UnfrozenFixedEnd;
  const int SEh = H.ScrollEnd, SEv = V.ScrollEnd, SLh = H.ScrollLimit, SLv = V.ScrollLimit;
  const int CEh = H.ClientExtent, CEv = V.ClientExtent;
  const int XC = FFixedCols, XR = FFixedRows, ZC = FFrozenColCount, ZR = FFrozenRowCount;
  const int CC = FColCount, RC = FRowCount;
  const TGridCoord TL = FTopLeft;
  const TColor color = Color();
  const int lastCol = FullColCount() - 1, lastRow = FullRowCount() - 1;
  const bool fh = FOptions.Contains(goFixedHorzLine), fv = FOptions.Contains(goFixedVertLine);
  const bool dh = FOptions.Contains(goHorzLine), dv = FOptions.Contains(goVertLine);
  TGridLineColorsEh* lc = FLineColors.get();
  const int off = FColOffset;
  const bool lines = H.LineWidth > 0 || V.LineWidth > 0;
  if (lines && FContraRowCount > 0) {
    // The separator line sits at SLv itself, so the band's own lines begin one pixel below it.
    const int y0 = SLv + 1;
    DrawRegionLines(L, TRect{0, y0, UEh, CEv}, 0, RC, fh, fv, lc->RegionLineColor(0, RC), FFixedColor, lastCol,
                    lastRow);
    DrawRegionLines(L, TRect{UEh, y0, FEh - 1, CEv}, XC - ZC, RC, fh, fv, lc->RegionLineColor(XC - ZC, RC),
                    FFixedColor, lastCol, lastRow);
    if (ZC > 0) DrawLine(FEh - 1, y0, FEh - 1, CEv, lc->FrozenColLineColor(XC - 1, RC));
    if (V.LineWidth > 0) DrawLine(0, SLv, FEh, SLv, lc->ContraRowLineColor(XC - ZC, RC));
    DrawRegionLines(L, TRect{FEh - off, y0, SEh, CEv}, TL.X, RC, dh, dv, lc->RegionLineColor(TL.X, RC), color,
                    lastCol, lastRow);
    if (V.LineWidth > 0) DrawLine(FEh, SLv, SEh, SLv, lc->ContraRowLineColor(TL.X, RC));
  }
  if (lines && FContraColCount > 0) {
    const int x0 = SLh + 1;
    DrawRegionLines(L, TRect{x0, 0, CEh, UEv}, CC, 0, fh, fv, lc->RegionLineColor(CC, 0), FFixedColor, lastCol,
                    lastRow);
    DrawRegionLines(L, TRect{x0, UEv, CEh, FEv - 1}, CC, XR - ZR, fh, fv, lc->RegionLineColor(CC, XR - ZR),
                    FFixedColor, lastCol, lastRow);
    if (ZR > 0) DrawLine(x0, FEv - 1, CEh, FEv - 1, lc->ContraColLineColor(CC, XR - 1));
    if (H.LineWidth > 0) DrawLine(SLh, 0, SLh, FEv, lc->ContraColLineColor(CC, XR - ZR));
    DrawRegionLines(L, TRect{x0, FEv, CEh, SEv}, CC, TL.Y, dh, dv, lc->RegionLineColor(CC, TL.Y), color, lastCol,
                    lastRow);
    if (H.LineWidth > 0) DrawLine(SLh, FEv, SLh, SEv, lc->ContraColLineColor(CC, TL.Y));
    // The corner where both bands meet belongs to neither pass above and is drawn only when both
    // exist.
    if (FContraRowCount > 0) {
      DrawRegionLines(L, TRect{x0, SLv + 1, CEh, CEv}, CC, RC, dh, dv, lc->DataLineColor(), color, lastCol, lastRow);
      if (H.LineWidth > 0) DrawLine(SLh, SLv, SLh, CEv, lc->ContraColLineColor(CC, RC));
      if (V.LineWidth > 0) DrawLine(SLh, SLv, CEh, SLv, lc->ContraRowLineColor(CC, RC));
    }
  }
  const int lh = H.LineWidth, lv = V.LineWidth;
  if (FContraRowCount > 0) {
    ClipSaver clip(dc);
    if (FContraColCount > 0) IntersectClipRect(dc, 0, SLv, SEh, CEv);
    // Cells start after the separator: with SLv = 200 and a line width of 1, the first contra row
    // begins at 201.
    PaintCellRegion(L, 0, RC, 0, TGridDrawState{gdFixed}, FFixedColor, UEh, CEv, SLv + lv, true);
    PaintCellRegion(L, XC - ZC, RC, UEh, TGridDrawState{}, color, FEh, CEv, SLv + lv, true);
    ClipSaver band(dc);
    // A partly scrolled column starts left of FEh, so without this clip it would paint over the
    // fixed and frozen cells of the band.
    IntersectClipRect(dc, FEh, SLv, SEh, CEv);
    PaintCellRegion(L, TL.X, RC, FEh - off, TGridDrawState{}, color, SEh, CEv, SLv + lv, true);
  }
  if (FContraColCount > 0) {
    {
      ClipSaver clip(dc);
      if (FContraRowCount > 0) IntersectClipRect(dc, SLh, 0, CEh, SEv);
      PaintCellRegion(L, CC, 0, SLh + lh, TGridDrawState{gdFixed}, FFixedColor, CEh, UEv, 0, true);
      PaintCellRegion(L, CC, XR - ZR, SLh + lh, TGridDrawState{}, color, CEh, FEv, UEv, true);
      PaintCellRegion(L, CC, TL.Y, SLh + lh, TGridDrawState{}, color, CEh, SEv, FEv, true);
    }
    // Painted outside the block above, whose clip ends at SEv and would cut the corner away.
    if (FContraRowCount > 0) PaintCellRegion(L, CC, RC, SLh + lh, TGridDrawState{}, color, CEh, CEv, SLv + lv, true);
  }
  // Covers the contra columns' space below the last scrolling row; the next line does the same for
  // contra rows to the right of the last scrolling column.
  if (FContraColCount > 0 && SEv < SLv) FillArea(SLh + lh, SEv, CEh, SLv, color);
  if (FContraRowCount > 0 && SEh < SLh) FillArea(SEh, SLv + lv, SLh, CEv, color);
}
