// TwwCustomDBGrid painting: cells (titles, indicator, data), their colours,
// the grid lines, the area right of the last column and the footer band.
#include <algorithm>

#include "Wwdbigrd.h"
#include "Wwintl.h"
#include "Wwstr.h"
#include "wwBitmap.h"

using namespace wwgrid;

namespace {

// Rectangles that are empty or inverted paint nothing, so callers may pass clamped ranges without
// testing them first. The brush is left solid and in `Colour`: code that needs the brush colour it
// had before must set it again afterwards.
void FillSolid(TCanvas* C, const TRect& R, TColor Colour) {
  if (R.right <= R.left || R.bottom <= R.top) return;
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Colour);
  C->FillRect(R);
}

// X1 is exclusive, so 0 to 5 covers pixels 0 to 4. The line is a one-pixel fill and therefore
// changes the canvas brush as well; VLine follows the same rule with Y1.
void HLine(TCanvas* C, int X0, int X1, int Y, TColor Colour) { FillSolid(C, Rect(X0, Y, X1, Y + 1), Colour); }
void VLine(TCanvas* C, int X, int Y0, int Y1, TColor Colour) { FillSolid(C, Rect(X, Y0, X + 1, Y1), Colour); }

// ColorToRGB resolves system colours first, so a system colour counts as white when it currently
// maps to white. The mask drops the top byte.
bool IsWhite(TColor C) { return (ColorToRGB(C) & 0xFFFFFF) == 0xFFFFFF; }

// Whether every pixel of `R` is painted now (none hidden by another window
// or left out of the region being painted).
bool WholeInClip(HDC DC, const RECT& R) {
  // The clip region is narrowed to `R` and then asked for its box. A part hidden at an edge makes
  // the box smaller, and a hole in the middle makes the region complex, so only a simple region
  // with an equal box means every pixel is painted. SaveDC and RestoreDC bring the caller's clip
  // region back.
  const int saved = SaveDC(DC);
  IntersectClipRect(DC, R.left, R.top, R.right, R.bottom);
  RECT box{};
  const int kind = GetClipBox(DC, &box);
  RestoreDC(DC, saved);
  return kind == SIMPLEREGION && EqualRect(&box, &R);
}

}  // namespace

// With dgMultiSelect, the row selection alone decides for cells that are not fixed, and the early
// return also skips the focus rule below. Otherwise a cell is lit by its own selected state, or by
// standing in the current row when an active record colour is set; that second way also reaches
// frozen cells, which never get gdSelected.
bool TwwCustomDBGrid::IsHighlighted(int /*DataCol*/, int DataRow, TGridDrawState State) {
  if (FOptions.Contains(dgMultiSelect) && !State.Contains(gdFixed)) return IsRowSelected(DataRow);
  bool lit = State.Contains(gdSelected) ||
             (FDataLink->Active() && DataRow == CurrentDataRow() &&
              FPaintOptions->ActiveRecordColor() != wwclNone);
  if (!FOptions.Contains(dgAlwaysShowSelection) && !FFocused) lit = false;
  return lit;
}

// The handler starts from the colours already on the canvas, which for a lit cell are the
// highlight colours. FBrushChanged therefore means "the handler chose another colour", not "the
// cell has a special colour", and callers have to test `lit || FBrushChanged`. A handler that sets
// the same colour again counts as no change.
void TwwCustomDBGrid::CalcCellColors(TField* Field, TGridDrawState State, bool Highlight, TFont* AFont,
                                     TBrush* ABrush) {
  const TColor before = ABrush->Color();
  OnCalcCellColors(this, Field, State, Highlight, AFont, ABrush);
  FBrushChanged = ABrush->Color() != before;
  FWhiteBackground = IsWhite(ABrush->Color());
}

// Works as CalcCellColors does for data. DrawCell reads FBrushChanged right afterwards to let a
// colour chosen by the handler win over the title row's tint.
void TwwCustomDBGrid::CalcTitleAttributes(const String& FieldName, TFont* AFont, TBrush* ABrush,
                                          TAlignment& ATitleAlignment) {
  const TColor before = ABrush->Color();
  OnCalcTitleAttributes(this, FieldName, AFont, ABrush, ATitleAlignment);
  FBrushChanged = ABrush->Color() != before;
}

// Takes the first fill that applies: the alternating row colour, the copy of the background
// picture, then a plain colour. The plain fill is left out when OnBeforePaint is assigned, leaving
// what is already on the canvas. A negative `Row` never alternates, and a `Colour` of wwclNone
// stands for the current brush colour.
void TwwCustomDBGrid::FillDataCell(const TRect& R, int Row, TColor Colour) {
  TCanvas* c = Canvas();
  const TColor alt = FPaintOptions->AlternatingRowColor();
  // FRowParity flips which rows are tinted: while it is false rows 1, 3 and 5 get the colour,
  // while it is true rows 0, 2 and 4 do.
  if (alt != wwclNone && FPaintOptions->AlternatingRowRegions().Contains(arrDataColumns) && Row >= 0 &&
      ((Row & 1) != 0) != FRowParity) {
    TRect r = R;
    if (!FOptions.Contains(dgColLinesDisableFixed)) r.left -= 1;
    if (!FOptions.Contains(dgRowLines) && !FOptions.Contains(dgHideBottomDataLine)) r.bottom += 1;
    // Source and target are the same rectangle because the tint bitmap is laid out in grid
    // coordinates. Neighbouring cells then join without a seam in the texture.
    if (TwwBitmap* tint = FPaintOptions->AlternatingTint()) c->CopyRect(r, tint->Canvas(), r);
    else FillSolid(c, r, alt);
  } else if (TBitmap* copy = FPaintOptions->FillsDataCells() ? FPaintOptions->BackgroundCopy() : nullptr) {
    c->CopyRect(R, copy->Canvas(), R);
  } else if (!OnBeforePaint) {
    FillSolid(c, R, Colour == wwclNone ? c->Brush()->Color() : Colour);
  }
}

// The counterpart of FillDataCell for frozen cells, the indicator, the pad area and the footer. It
// uses the fixed column tint in place of the background copy, and it fills even when OnBeforePaint
// is assigned. Callers that must not alternate pass -1 as `Row`.
void TwwCustomDBGrid::FillFixedCell(const TRect& R, int Row, TColor Colour) {
  TCanvas* c = Canvas();
  const TColor alt = FPaintOptions->AlternatingRowColor();
  if (alt != wwclNone && FPaintOptions->AlternatingRowRegions().Contains(arrFixedColumns) && Row >= 0 &&
      ((Row & 1) != 0) != FRowParity) {
    if (TwwBitmap* tint = FPaintOptions->AlternatingTint()) c->CopyRect(R, tint->Canvas(), R);
    else FillSolid(c, R, alt);
  } else if (TwwBitmap* fixed = FPaintOptions->FixedColumnTint()) {
    c->CopyRect(R, fixed->Canvas(), R);
  } else {
    FillSolid(c, R, Colour == wwclNone ? c->Brush()->Color() : Colour);
  }
}

// Draws into FCellInfo->Rect rather than into a rectangle passed in, so DrawCell swaps that field
// when the text belongs elsewhere and puts it back afterwards. Despite its name it serves data
// cells too: a negative DataRow selects the title branch, where `Transparent` has no effect.
void TwwCustomDBGrid::DrawTitleText(const String& Text, TAlignment Alignment, bool Transparent) {
  if (!FCellInfo->ShowCellText) return;
  TCanvas* c = Canvas();
  const TRect& r = FCellInfo->Rect;
  if (FCellInfo->DataRow < 0) {
    const int pressed = FTitleButtons && FPressedTitle >= 0 && FPressedTitle == FCellInfo->DataCol ? 1 : 0;
    // Each '~' in a title starts a new line, and the block is centred vertically. With a title 40
    // pixels high, text 13 high and "Order~No", there are 2 lines and top is 20 - 13 = 7, or 8
    // while the title is pressed. When FTitleLines is 1 the block is placed as a single line.
    int lines = 1;
    if (FTitleLines != 1) lines = static_cast<int>(std::count(Text.begin(), Text.end(), '~')) + 1;
    String shown = Text;
    std::replace(shown.begin(), shown.end(), '~', '\n');
    const int th = c->TextHeight("W");
    const int top = (r.bottom - r.top) / 2 - th * lines / 2 + pressed;
    unsigned char flags = dctTransparent | dctEllipsis;
    if (!FUseTFields) flags |= dctPrefix;
    DrawCellText(c, r, 2 + pressed, top, shown, Alignment, flags);
    return;
  }
  // Wrapping and the ellipsis exclude each other. Wrapping needs dgWordWrap and rows of more than
  // one line; the ellipsis needs dgTrailingEllipsis together with either one-line rows or no
  // dgWordWrap.
  unsigned char flags = Transparent ? dctTransparent : 0;
  const int top = HasRowLines() ? 2 : 1;
  if (FOptions.Contains(dgTrailingEllipsis) && FOneLineRows) flags |= dctEllipsis;
  if (FOptions.Contains(dgWordWrap)) {
    if (!FOneLineRows) flags |= dctWordWrap;
  } else if (FOptions.Contains(dgTrailingEllipsis)) {
    flags |= dctEllipsis;
  }
  DrawCellText(c, r, 2, top, Text, Alignment, flags);
}

void TwwCustomDBGrid::PaintIndicator(int DataRow, const TRect& R) {
  TDataSet* ds = FDataLink->DataSet();
  if (!ds) return;
  const bool active = DataRow == CurrentDataRow();
  // The order of the tests is the order of precedence. Editing or inserting in the active row
  // hides its selection mark, a selected row has one glyph when active and another when not, and
  // -1 leaves the cell without a glyph.
  int glyph = -1;
  if (active && ds->State() == dsEdit) glyph = 1;
  else if (active && ds->State() == dsInsert) glyph = 2;
  else if (FOptions.Contains(dgMultiSelect) && IsRowSelected(DataRow)) glyph = active ? 4 : 3;
  else if (active) glyph = 0;
  if (glyph < 0) return;
  TCanvas* c = Canvas();
  // 6 x 11 glyphs, drawn in the indicator colour.
  const int x = R.left + (R.right - R.left - 6) / 2 + 1;
  // Centred on the default row height, not on the height of `R`, so in a taller row the glyph
  // stays level with the first line.
  const int y = R.top + (DefaultRowHeight() - 11) / 2;
  const TColor k = FIndicatorIconColor;
  auto arrow = [&] {
    // Columns of 9, 7, 5, 3 and 1 pixels, each starting one pixel lower than the last, form a
    // triangle pointing right.
    for (int i = 0; i < 5; ++i) VLine(c, x + i, y + 1 + i, y + 10 - i, k);
  };
  switch (glyph) {
    case 0: arrow(); break;
    case 1:  // an I-beam
      HLine(c, x, x + 5, y, k);
      VLine(c, x + 2, y, y + 11, k);
      HLine(c, x, x + 5, y + 10, k);
      break;
    case 2:  // an asterisk
      VLine(c, x + 2, y + 2, y + 9, k);
      HLine(c, x - 1, x + 6, y + 5, k);
      // The two diagonals cross at i = 2, on pixel (x + 2, y + 5), where the upright and the level
      // stroke meet as well.
      for (int i = 0; i < 5; ++i) {
        FillSolid(c, Rect(x + i, y + 3 + i, x + i + 1, y + 4 + i), k);
        FillSolid(c, Rect(x + 4 - i, y + 3 + i, x + 5 - i, y + 4 + i), k);
      }
      break;
    case 3: FillSolid(c, Rect(x + 1, y + 4, x + 5, y + 8), k); break;
    case 4:
      arrow();
      FillSolid(c, Rect(x - 2, y + 4, x, y + 7), k);
      break;
  }
}

// Finds the unbroken run of neighbouring columns with the same group name, ignoring case, and
// returns the upper half of the title row over that run. The result may reach beyond the visible
// cells when part of the group is scrolled away, so drawing into it needs clipping. Call it only
// for a column that has a group name: an empty one would join neighbouring ungrouped columns.
TRect TwwCustomDBGrid::GroupHeaderRect(int ACol) {
  const int dc = DataColOf(ACol);
  const String g = ColumnByIndex(dc)->GroupName();
  int first = dc, last = dc;
  while (first > 0 && SameText(ColumnByIndex(first - 1)->GroupName(), g)) --first;
  while (last + 1 < ColumnCount() && SameText(ColumnByIndex(last + 1)->GroupName(), g)) ++last;
  TRect me = CellRect(ACol, 0);
  int left = me.left;
  // Starts from this column's own place and adds the widths of its neighbours with their grid
  // lines. If this column begins at 100 and the one before it in the group is 50 wide with a line
  // of 1, the left edge becomes 49.
  for (int i = dc - 1; i >= first; --i) left -= ColWidths(i + IndicatorOffset()) + GridLineWidth();
  int right = me.right;
  for (int i = dc + 1; i <= last; ++i) right += ColWidths(i + IndicatorOffset()) + GridLineWidth();
  return Rect(left, me.top, right, me.top + (me.bottom - me.top) / 2);
}

// One cell; the data row's record is the data link's active record meanwhile.
void TwwCustomDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  TCanvas* c = Canvas();
  const int dataCol = DataColOf(ACol), dataRow = DataRowOf(ARow);
  const bool fixed = AState.Contains(gdFixed);
  const bool active = FDataLink->Active();
  if (active && dataRow >= FDataLink->RecordCount()) return;
  // Both flags describe the cell being drawn. Left over from the previous cell, FBrushChanged
  // would make this one fill its background as if a handler had recoloured it.
  FBrushChanged = false;
  FWhiteBackground = false;
  TwwCustomDrawGridCellInfo& info = *FCellInfo;
  info.Rect = ARect;
  info.Field = dataCol >= 0 ? FieldAt(dataCol) : nullptr;
  info.State = AState;
  info.DataCol = dataCol;
  info.DataRow = dataRow;
  // These are defaults only. The grouping code below and the OnBeforeDrawCell handler, which gets
  // a pointer to `info`, may switch them off, and the painting further down obeys what is left.
  info.PaintBackground = info.PaintTopLine = info.PaintBottomLine = info.ShowCellText = true;
  TField* field = info.Field;

  // The group field's repeated values.
  if (dataRow >= 0 && active && (!FGroupFieldName.empty() || OnBeforeDrawCell)) {
    // For the values A, A, B the first row keeps its text but loses its bottom line, the second
    // loses its text and top line, and the third is drawn in full. The equal values look like one
    // tall cell.
    if (field && SameText(field->FieldName, FGroupFieldName)) {
      const String me = field->AsString();
      String other;
      if (NextRecordValue(FGroupFieldName, other) && other == me) info.PaintBottomLine = false;
      if (PriorRecordValue(FGroupFieldName, other) && other == me) info.ShowCellText = info.PaintTopLine = false;
    }
    OnBeforeDrawCell(this, &info);
    // Tells PaintRowCells, which draws the lines after this method returns, what to leave out: bit
    // 1 means no bottom line, bit 2 no top line. Only the first 256 rows have a place here; later
    // ones are read as 0 and get both lines.
    if (dataRow < 256 && dataCol >= 0 && dataCol < ColumnCount()) {
      auto& flags = FColumns[dataCol]->RowFlags;
      if (flags.empty()) flags.assign(256, 0);
      flags[dataRow] = (info.PaintBottomLine ? 0 : 1) | (info.PaintTopLine ? 0 : 2);
    }
  }

  // The canvas keeps its font between cells of the same kind.
  TFont* want = fixed ? FTitleFont.get() : Font();
  // Whoever changes the canvas font during a cell must set FCanvasFontTouched. Otherwise the
  // comparison finds the same font object, skips the assignment, and the change carries on into
  // the following cells.
  if (FCanvasFont != want || FCanvasFontTouched) {
    c->Font()->Assign(want);
    FCanvasFont = want;
    FCanvasFontTouched = false;
  }
  // The fills of the previous cell leave their own colour in the brush. It has to be the plain
  // cell colour again here, because FBrushChanged is found by comparing with it.
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(fixed ? FTitleColor : Color());

  // A true result means the cell is already painted, so the title, indicator and text branches are
  // skipped. OnAfterDrawCell still runs for such cells.
  if (!PaintControlTypeCell(ACol, ARow, ARect, AState, field)) {
    if (dataRow < 0) {
      // The title row.
      TwwColumn* col = ColumnByIndex(dataCol);
      if (dataCol >= 0 && (field || (!FUseTFields && !col->IsSpare()))) {
        String text = field ? field->DisplayLabel() : String();
        int index = -1;
        // Without TFields the title is the third tab-separated part of the column's entry in
        // FSelected. In "City\t15\tTown\tF" the tabs stand at 4, 7 and 12, so 4 characters are
        // taken from position 8, giving "Town". An entry with fewer than two tabs gives an empty
        // title, and without a third tab the rest of the entry is taken.
        if (!FUseTFields && SelectedIndexOf(FSelected.get(), col->FieldName(), index)) {
          std::vector<String> parts;
          const String& e = FSelected->Strings(index);
          std::size_t a = e.find('\t');
          std::size_t b = a == String::npos ? String::npos : e.find('\t', a + 1);
          text = b == String::npos ? String() : e.substr(b + 1, e.find('\t', b + 1) - b - 1);
        }
        const String group = col->GroupName();
        TAlignment align = FTitleAlignment;
        // Set because the handler may change the font it is given, and nothing reports back
        // whether it did.
        if (OnCalcTitleAttributes) FCanvasFontTouched = true;
        CalcTitleAttributes(col->FieldName(), c->Font(), c->Brush(), align);
        TRect bg = ARect;
        if (info.PaintBackground) {
          if (FBrushChanged) c->FillRect(bg);
          else if (TwwBitmap* tint = FPaintOptions->FixedRowTint()) c->CopyRect(bg, tint->Canvas(), bg);
          else FillSolid(c, Rect(bg.left - 1, bg.top, bg.right, bg.bottom), c->Brush()->Color());
        }
        TwwTitleImageAttributes image;
        if (field) OnCalcTitleImage(this, field, image);
        TRect textRect = ARect;
        bool centredImage = false;
        if (image.ImageIndex >= 0 && TitleImageList && info.PaintBackground) {
          const int iw = TitleImageList->Width(), ih = TitleImageList->Height();
          const int iy = ARect.top + (ARect.bottom - ARect.top - ih) / 2;
          int ix;
          if (image.Alignment == taLeftJustify) {
            ix = ARect.left + image.Margin;
            // The text keeps the room beside the image. With the cell at 100, a margin of 2 and an
            // image 16 wide, the image starts at 102 and the text at 118. The min and max here and
            // below keep the text rectangle from turning inside out in a column narrower than its
            // image.
            textRect.left = std::min(ARect.right, ix + iw);
          } else if (image.Alignment == taRightJustify) {
            ix = ARect.right - image.Margin - iw;
            textRect.right = std::max(ARect.left, ix);
          } else {
            ix = ARect.left + (ARect.right - ARect.left - iw) / 2;
            // A centred image takes the place of the title text, which is then not drawn at all.
            centredImage = true;
          }
          TitleImageList->Draw(c, ix, iy, image.ImageIndex);
        }
        if (!group.empty()) {
          // The group's name, centred over the whole group in the upper band;
          // each column paints the part above itself. Its own title goes below.
          const TRect header = GroupHeaderRect(ACol);
          bool groupDefault = true;
          OnDrawGroupHeaderCell(this, c, group, header, groupDefault);
          if (groupDefault) {
            HDC dc = c->Handle();
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, ARect.left, header.top, ARect.right, header.bottom);
            const TRect own = info.Rect;
            // DrawTitleText reads its rectangle from `info`, so the header is lent to it for one
            // call. It must be put back, since OnAfterDrawCell receives the same `info` later.
            info.Rect = header;
            DrawTitleText(group, taCenter, true);
            info.Rect = own;
            RestoreDC(dc, saved);
          }
          textRect.top = header.bottom + 1;
        }
        bool deflt = true;
        // The handler gets the area below the group's band, but over the full cell width: the room
        // taken by an image is not subtracted.
        OnDrawTitleCell(this, c, field, Rect(ARect.left, textRect.top, ARect.right, ARect.bottom), deflt);
        if (deflt && !centredImage) {
          const TRect saved = info.Rect;
          info.Rect = textRect;
          DrawTitleText(text, align, !FBrushChanged);
          info.Rect = saved;
        }
      } else {
        // Reached by title cells without a column of their own to name, such as the corner above
        // the indicator and spare columns.
        FillSolid(c, Rect(ARect.left - 1, ARect.top, ARect.right, ARect.bottom), FTitleColor);
      }
    } else if (dataCol < 0) {
      // The indicator.
      TRect bg = Rect(ARect.left - 1, ARect.top - 1, ARect.right, ARect.bottom + 1);
      // Passing -1 as the row keeps the indicator out of the alternating colours. The rectangle is
      // one pixel larger on the left, top and bottom, so it also covers the lines there.
      FillFixedCell(bg, -1, FTitleColor);
      if (active) PaintIndicator(dataRow, ARect);
    } else if (active) {
      // A data cell.
      String text = GetCellText(dataCol);
      const bool lit = IsHighlighted(dataCol, dataRow, AState);
      if (IsURLColumn(dataCol)) {
        // A link: underlined, blue (red while the mouse is over it).
        String address;
        SplitURL(text, text, address);
        // The link's look is set before SetCellColors, so in a highlighted cell the highlight text
        // colour replaces the blue or red, and an OnCalcCellColors handler has the last word.
        c->Font()->SetStyle(c->Font()->Style() + TFontStyles{fsUnderline});
        c->Font()->SetColor(FURLHover.X == ACol && FURLHover.Y == ARow ? static_cast<TColor>(255)
                                                                       : static_cast<TColor>(0xFF0000));
        FCanvasFontTouched = true;
      }
      SetCellColors(ACol, dataRow, field, AState);
      TAlignment align = field ? field->Alignment : taLeftJustify;
      const bool frozen = dataCol < FixedCols() - IndicatorOffset();
      // A frozen cell is always filled here. A scrolling one is filled only for a background
      // picture or when its text is suppressed; otherwise the background laid down by Paint is
      // what lies under the text.
      if (info.PaintBackground) {
        if (frozen) {
          FillFixedCell(Rect(ARect.left, ARect.top, ARect.right, ARect.bottom + 1), dataRow,
                        lit || FBrushChanged ? c->Brush()->Color() : FTitleColor);
        } else if (FPaintOptions->FillsDataCells()) {
          FillDataCell(ARect, dataRow, wwclNone);
        } else if (DefaultDrawing() && !info.ShowCellText) {
          FillDataCell(Rect(ARect.left, ARect.top - 1, ARect.right, ARect.bottom + 1), dataRow, Color());
        }
      }
      // A highlighted or recoloured cell draws its text opaque, so that its own colour covers the
      // background. All others draw it transparently and let the tint or picture show through.
      if (DefaultDrawing() && info.ShowCellText) DrawTitleText(text, align, !(lit || FBrushChanged));
      try {
        OnDrawDataCell(this, ARect, field, AState);
      } catch (...) {
      }
    }
  }
  OnAfterDrawCell(this, &info);
  if (dataRow >= 0 && active && !FGroupFieldName.empty() && field) {
    TField* g = FDataLink->DataSet()->FindField(FGroupFieldName);
    String next;
    if (g && NextRecordValue(FGroupFieldName, next) && next != g->AsString())
      HLine(c, ARect.left, ARect.right + GridLineWidth(), ARect.bottom, clBlack);
  }
}

// Paints the columns from Col0 up to, but not including, Col1, starting at pixel X0. The caller
// must already have made this row's record the active one of the data link. FixedBand marks all
// cells as fixed, which Paint uses for the title row.
void TwwCustomDBGrid::PaintRowCells(int ARow, int Col0, int Col1, int X0, int Y, int XLimit, bool FixedBand) {
  TCanvas* c = Canvas();
  const int lw = GridLineWidth();
  const int h = RowHeights(ARow);
  const bool focused = FFocused;
  const int dataRow = DataRowOf(ARow);
  const bool dark = !IsWhite(Color()) && !FPaintOptions->FillsDataCells();
  // 3D lines need a light and a dark edge to show against the background, so a white grid or one
  // with a background picture gets single lines whatever LineStyle says.
  const bool threeD = LineStyle == glsSingle ? false : dark;
  int x = X0;
  for (int col = Col0; col < Col1 && x < XLimit; ++col) {
    const int w = ColWidths(col);
    // A column with a negative width takes no room at all, not even for its grid line. Every other
    // walk over the scrolling columns has to skip it too, or the lines and the footer would drift
    // away from the cells.
    if (w < 0) continue;
    TRect r = Rect(x, Y, x + w, Y + h);
    // Cells outside the update rectangle are passed over, but `x` still moves on below, so the
    // cells after them keep their place.
    if (r.right > FUpdateRect.left && r.left < FUpdateRect.right) {
      TGridDrawState state;
      const bool isFixed = FixedBand || col < FixedCols() || ARow < FixedRows();
      if (isFixed) {
        state.Include(gdFixed);
      } else {
        if (FOptions.Contains(dgRowSelect) ? ARow == FCurrent.Y : (ARow == FCurrent.Y && col == FCurrent.X))
          state.Include(gdSelected);
        if (focused && ARow == FCurrent.Y && col == FCurrent.X) state.Include(gdFocused);
      }
      // The visible in-place editor covers the focused cell, so neither the cell nor its lines are
      // painted under it.
      const bool covered = state.Contains(gdFocused) && FInplaceEdit && FInplaceEdit->Visible();
      if (!covered) {
        DrawCell(col, ARow, r, state);
        // The lines of the cell: 3D or single along the bottom, a light top line.
        if (!HideAllLines && dataRow >= 0 && !isFixed && FOptions.Contains(dgRowLines)) {
          // Columns without an entry in FColumns yield an empty list, which gives f = 0 and both
          // lines. The choice between a member and a temporary produces a copy, and the reference
          // keeps that copy alive.
          const auto& flags = col - IndicatorOffset() < ColumnCount() && col >= IndicatorOffset()
                                  ? FColumns[col - IndicatorOffset()]->RowFlags
                                  : std::vector<unsigned char>{};
          const unsigned char f = dataRow < static_cast<int>(flags.size()) ? flags[dataRow] : 0;
          if (!threeD) {
            if (!(f & 1)) HLine(c, r.left, r.right + lw, r.bottom, FLineColors->DataColor);
          } else {
            if (!(f & 1)) HLine(c, r.left, r.right + lw, r.bottom, FLineColors->ShadowColor);
            // The current row gets no light top line when it is shown as a bar in its own colour,
            // since the line would cut across it.
            const bool current = ARow == FCurrent.Y && (focused || FOptions.Contains(dgAlwaysShowEditor)) &&
                                 (FOptions.Contains(dgRowSelect) || FPaintOptions->ActiveRecordColor() != wwclNone);
            if (!(f & 2) && !current) HLine(c, r.left, r.right, r.top, FLineColors->HighlightColor);
          }
        }
      }
    }
    x += w + lw;
  }
}

// Works from the back to the front: background, rows, pad area, column lines, title edges, sizing
// line, focus frame, footer, and last a dragged title. Lines come after cells because a cell's
// fill may reach a pixel over its border. During the row loop the data link's active record is
// moved from row to row; it is restored before anything else is drawn, also when an exception
// passes through.
void TwwCustomDBGrid::Paint() {
  TCanvas* c = Canvas();
  FUpdateRect = c->ClipRect();
  // The canvas may hold a different font from the one left by the last paint, so the first cell is
  // made to assign its own.
  FCanvasFont = nullptr;
  // Has to happen before the first fill, since the fills copy from the blended bitmaps prepared
  // here.
  if (FPaintOptions->RebuildNeeded()) {
    TGraphic* g = FPaintOptions->BackgroundBitmap()->Graphic();
    if (g && g->Width() > 0) FPaintOptions->PrepareBlendBitmaps(false);
  }
  RefreshSelectionFlags();
  const int W = ClientWidth();
  const int footer = FooterBandHeight();
  const int H = ClientHeight() - footer;
  const int lw = GridLineWidth();
  // Rows follow each other at their height and the line across (if any).
  const int rlw = RowLineWidth();
  const bool active = FDataLink->Active();
  // The background: the grid's colour (or its picture). While rows are put
  // back from their pictures (which cover their rows whole), it is filled
  // row by row under the rows drawn cell by cell only, and below the rows
  // after them. (A row drawn cell by cell stays within its own row and the
  // line above it then; without lines it may reach into the row below.)
  const bool fillByRows = FPutRowPictures && rlw > 0 && !FPaintOptions->FillsDataCells();
  auto fillBackground = [&](int Top, int Bottom) {
    FillSolid(c, Rect(FUpdateRect.left, std::max<int>(FUpdateRect.top, Top), FUpdateRect.right,
                      std::min<int>(FUpdateRect.bottom, Bottom)),
              Color());
  };
  if (FPaintOptions->FillsDataCells()) FillDataCell(FUpdateRect, -1, wwclNone);
  else if (!fillByRows) fillBackground(FUpdateRect.top, H);
  TGridDrawInfo di;
  CalcDrawInfo(di);
  if (!active) {
    // With no open dataset the row loop stops at the first data row, so the title band and the
    // indicator column are filled here over their whole extent. Without a title row the first
    // rectangle has no height and paints nothing.
    FillSolid(c, Rect(0, 0, W, TitleOffset() ? RowHeights(0) + rlw : 0), FTitleColor);
    if (HasIndicator()) FillSolid(c, Rect(0, 0, ColWidths(0) + lw, H), FTitleColor);
  }
  OnBeforePaint(this);

  const int fixedCols = FixedCols();
  const int dark = !IsWhite(Color()) && !FPaintOptions->FillsDataCells();
  const bool singleLines = LineStyle == glsSingle || !dark;
  int y = 0;
  int dataBottom = 0;
  int lastRowBottom = 0;
  // The band of data rows drawn cell by cell: the lines along the columns
  // are drawn over it only (rows put back from pictures have theirs).
  int drawnTop = H, drawnBottom = 0;
  const int savedActive = active ? FDataLink->ActiveRecord() : 0;
  // Remembers the real active record while the row loop moves the link's own. It goes back to -1
  // together with the link, on the normal path and in the catch block alike.
  FPaintActive = savedActive;
  const int records = active ? FDataLink->RecordCount() : 0;
  // The places of data rows painted now remember what they show.
  const bool byRows = RepaintsByRows();
  const int places = byRows ? VisibleDataRowCount() : 0;
  const String look = byRows ? ShownLook() : String();
  // A changed number of places invalidates the whole memory, so every entry is reset to a marker
  // that stays until its place is painted again.
  if (!byRows) FShownRows.clear();
  else if (static_cast<int>(FShownRows.size()) != places) FShownRows.assign(static_cast<std::size_t>(places), "\x1e");
  // The focus frame round the current cell, drawn last.
  const bool focusFrame = active && FFocused && !FOptions.Contains(dgAlwaysShowEditor) &&
                          !FOptions.Contains(dgRowSelect) && !(FInplaceEdit && FInplaceEdit->Visible()) &&
                          (FCurrent.X >= FTopLeft.X || FCurrent.X < fixedCols);
  // Whole data rows are put back from their pictures, or kept as pictures
  // once painted (not the current row under a focus frame: the frame is
  // drawn over it by inversion); rows read just before in this paint are
  // not read again.
  const bool pictures = byRows && (FPutRowPictures || FTakeRowPictures);
  // Rows read earlier are used only if the look and the number of places still match. The size
  // test also keeps the indexing by `dataRow` below within FReadRows.
  const bool readBefore = byRows && FReadLook == look && static_cast<int>(FReadRows.size()) == places;
  if (pictures) {
    // Two pictures a place (a list and the same list filtered, in turns),
    // fewer in a wide grid of many rows: not much above 4 MB, and never
    // fewer than one a place.
    const long long rowBytes = 4LL * W * (DefaultRowHeight() + rlw);
    const int affordable = static_cast<int>((4LL << 20) / std::max(1LL, rowBytes));
    FRowPictures.Prepare(c->Handle(), W, DefaultRowHeight() + rlw,
                         std::max(places + 2, std::min(2 * places + 2, affordable)));
  }
  // Rows to be kept as pictures are only noted in the loop, with their key and top. At that point
  // the column lines are not yet drawn over them.
  std::vector<std::pair<String, int>> toTake;
  const String pictureLook = pictures ? RowPictureLook() : String();
  try {
    for (int row = 0; row < RowCount() && y < H; ++row) {
      // The fixed rows come first, then the loop jumps to the first row in sight. The skipped rows
      // do not advance `y`.
      if (row >= FixedRows() && row < FTopLeft.Y) continue;
      const int h = RowHeights(row);
      if (h < 0) continue;
      const int dataRow = DataRowOf(row);
      // A data row that does not fit whole is not painted.
      if (dataRow >= 0 && y + h > H) break;
      if (dataRow >= 0 && !active) break;
      // With no records the first data row is still walked, so its lines appear although DrawCell
      // returns at once for it.
      if (dataRow >= 0 && dataRow >= std::max(1, records)) break;
      // (Rows are tested against the region being painted, not only its
      // bounds: rows repainted by themselves may lie far apart.)
      const RECT rowRect{0, y, W, y + h + rlw};
      if (y + h + rlw > FUpdateRect.top && y < FUpdateRect.bottom && RectVisible(c->Handle(), &rowRect)) {
        // Field values are read through the active record, so it must be set before ShownRecord
        // and before any cell is drawn.
        if (dataRow >= 0 && dataRow < records) FDataLink->SetActiveRecord(dataRow);
        String shown;
        if (dataRow >= 0 && dataRow < places) {
          if (dataRow >= records) shown = look;
          else if (readBefore) shown = FReadRows[static_cast<std::size_t>(dataRow)];
          else shown = look + ShownRecord(dataRow);
        }
        // An empty key means the row is neither put back from a picture nor kept as one. That
        // covers rows of another height too, since the pictures are all prepared for the default
        // row height.
        String key;
        if (pictures && dataRow >= 0 && dataRow < records && dataRow < places && !(focusFrame && dataRow == savedActive) &&
            h == DefaultRowHeight())
          key = RowPictureKey(dataRow, dataRow == std::min(records, places) - 1, pictureLook + shown);
        // If no picture can be put back under this key, the row is drawn cell by cell like any
        // other.
        if (!(FPutRowPictures && !key.empty() && FRowPictures.Put(key, c->Handle(), y))) {
          if (fillByRows) fillBackground(y, std::min(y + h + rlw, H));
          FPaintDataRow = dataRow;
          if (dataRow >= 0) {
            // (A cell's background may reach a pixel into the rows next
            // to it: the lines there are drawn again too.)
            drawnTop = std::min(drawnTop, y - 2);
            drawnBottom = std::max(drawnBottom, y + h + rlw + 2);
          }
          // Two passes: the frozen columns from the left edge, then the scrolling ones from
          // FTopLeft.X, starting where the frozen part ends.
          PaintRowCells(row, 0, fixedCols, 0, y, W, false);
          PaintRowCells(row, FTopLeft.X, ColCount(), di.Horz.FixedBoundary, y, W, dataRow < 0);
          FPaintDataRow = -1;
          // A row that is partly clipped must not be kept, because its picture would hold whatever
          // was on the canvas in the clipped part.
          if (FTakeRowPictures && !key.empty() && WholeInClip(c->Handle(), rowRect)) toTake.emplace_back(key, y);
        }
        if (dataRow >= 0 && dataRow < places) FShownRows[static_cast<std::size_t>(dataRow)] = shown;
      }
      y += h + rlw;
      // `y` already points past the line under the row, so this is the last pixel of that line: a
      // first row 20 high with a line of 1 gives 20.
      if (dataRow >= 0) dataBottom = y - 1;
      lastRowBottom = y - 1;
    }
  } catch (...) {
    if (active) FDataLink->SetActiveRecord(savedActive);
    FPaintDataRow = -1;
    FPaintActive = -1;
    throw;
  }
  if (active) FDataLink->SetActiveRecord(savedActive);
  FPaintActive = -1;
  if (fillByRows) fillBackground(y, H);
  // Empty places painted now show nothing.
  if (byRows) {
    const int top = TitleOffset() ? RowHeights(0) + rlw : 0;
    // Begins at 1 even without records, because the loop above has already dealt with place 0.
    for (int place = std::max(records, 1); place < places; ++place) {
      const RECT placeRect{0, top + place * (DefaultRowHeight() + rlw), W, top + (place + 1) * (DefaultRowHeight() + rlw)};
      if (RectVisible(c->Handle(), &placeRect)) FShownRows[static_cast<std::size_t>(place)] = look;
    }
  }
  // The title's bottom line, or -1 without titles, so that titleBottom + 1 is where the data
  // begins in both cases.
  const int titleBottom = TitleOffset() ? RowHeights(0) : -1;
  if (!active) dataBottom = titleBottom;

  // Right edge of the cells in sight.
  int rightEdge = di.Horz.FixedBoundary;
  // Stops once the client width is reached, so rightEdge is the true end of the columns only when
  // it is at most W. allVisible tests exactly that.
  for (int col = FTopLeft.X; col < ColCount() && rightEdge < W; ++col)
    if (ColWidths(col) >= 0) rightEdge += ColWidths(col) + lw;
  const bool allVisible = rightEdge <= W;

  // The pad area right of the last column.
  if (allVisible && PadColumnStyle != pcsPlain) {
    const TRect pad = Rect(rightEdge, 0, W, PadColumnStyle == pcsPadHeader ? titleBottom + 1 : H);
    FillFixedCell(pad, -1, FTitleColor);
    if (!HideAllLines) VLine(c, rightEdge, 0, pad.bottom, FLineColors->HighlightColor);
  }

  if (!HideAllLines) {
    // Vertical lines of the scrolling columns.
    const int linesTop = std::max(titleBottom + 1, drawnTop);
    if (FOptions.Contains(dgColLines) && dataBottom > titleBottom) {
      int x = di.Horz.FixedBoundary;
      for (int col = FTopLeft.X; col < ColCount() && x < W; ++col) {
        const int w = ColWidths(col);
        if (w < 0) continue;
        x += w;
        const int bottom = std::min(dataBottom + 1, drawnBottom);
        if (singleLines) {
          VLine(c, x, linesTop, bottom, FLineColors->DataColor);
        } else {
          VLine(c, x, linesTop, bottom, FLineColors->ShadowColor);
          VLine(c, x + 1, linesTop, bottom, FLineColors->HighlightColor);
        }
        x += lw;
      }
    }
    // Raised edges of the frozen columns (indicator included).
    if (active && fixedCols > 0) {
      const int fixedRight = di.Horz.FixedBoundary;
      int yy = titleBottom + 1;
      for (int row = FTopLeft.Y; row < RowCount() && yy < H; ++row) {
        const int h = RowHeights(row);
        // Stops under the same conditions as the row loop, so no edge is drawn below the last
        // record or beside a row that does not fit.
        if (DataRowOf(row) >= records || yy + h > H) break;
        yy += h;
        // (Only over rows drawn now: the rest is clipped away or put back.)
        if (yy + 1 >= std::max<int>(FUpdateRect.top, drawnTop) && yy < std::min<int>(FUpdateRect.bottom, drawnBottom)) {
          HLine(c, 0, fixedRight - lw, yy, FLineColors->FixedColor);
          HLine(c, 0, fixedRight - lw, yy + 1, FLineColors->HighlightColor);
        }
        yy += rlw;
      }
      int x = 0;
      for (int col = 0; col < fixedCols; ++col) {
        if (col == 0 && HasIndicator())
          VLine(c, 0, linesTop, std::min(dataBottom, drawnBottom), FLineColors->HighlightColor);
        x += ColWidths(col);
        if (!FOptions.Contains(dgColLinesDisableFixed)) {
          VLine(c, x, linesTop, std::min(dataBottom + 1, drawnBottom), FLineColors->FixedColor);
          VLine(c, x + 1, linesTop, std::min(dataBottom + 1, drawnBottom), FLineColors->HighlightColor);
        }
        x += lw;
      }
    }
    // Raised title cells (their edges lie within the title row).
    if (TitleOffset() && FUpdateRect.top <= titleBottom) {
      // The right and bottom of `r` are the positions of the border lines themselves, not the end
      // of the cell's inside. In a grouped column a dark line above a light one at g.bottom
      // separates the group's band from the column's own title.
      auto titleEdges = [&](int col, const TRect& r) {
        const int dc = DataColOf(col);
        const bool grouped = dc >= 0 && dc < ColumnCount() && !ColumnByIndex(dc)->GroupName().empty();
        const TRect g = grouped ? GroupHeaderRect(col) : r;
        // Inside a group the band of its name has no borders between the columns.
        const int leftTop = grouped && r.left > g.left ? g.bottom : r.top;
        const int rightTop = grouped && r.right < g.right ? g.bottom : r.top;
        HLine(c, r.left, r.right, r.top, FLineColors->HighlightColor);
        VLine(c, r.left, leftTop, r.bottom, FLineColors->HighlightColor);
        VLine(c, r.right, rightTop, r.bottom + 1, FLineColors->FixedColor);
        HLine(c, r.left, r.right + 1, r.bottom, FLineColors->FixedColor);
        if (grouped) {
          HLine(c, r.left, r.right + 1, g.bottom - 1, FLineColors->FixedColor);
          HLine(c, r.left, r.right, g.bottom, FLineColors->HighlightColor);
        }
        // The inner shadow that makes titles look like buttons is drawn only while no title is
        // held down.
        if (FTitleButtons && FPressedTitle < 0) {
          VLine(c, r.right - 1, r.top, r.bottom, FLineColors->ShadowColor);
          HLine(c, r.left, r.right, r.bottom - 1, FLineColors->ShadowColor);
        }
      };
      int x = 0;
      for (int col = 0; col < fixedCols; ++col) {
        titleEdges(col, Rect(x, 0, x + ColWidths(col), titleBottom));
        x += ColWidths(col) + lw;
      }
      x = di.Horz.FixedBoundary;
      for (int col = FTopLeft.X; col < ColCount() && x < W; ++col) {
        if (ColWidths(col) < 0) continue;
        titleEdges(col, Rect(x, 0, x + ColWidths(col), titleBottom));
        x += ColWidths(col) + lw;
      }
      if (allVisible && PadColumnStyle != pcsPlain) HLine(c, rightEdge, W, 0, FLineColors->HighlightColor);
      if (allVisible && PadColumnStyle == pcsPadHeader) HLine(c, rightEdge, W, titleBottom, FLineColors->FixedColor);
    }
  }

  // Column sizing and moving feedback.
  if (FGridState == gsColSizing) FillSolid(c, Rect(FSizingPos, 0, FSizingPos + 1, H), clBtnShadow);

  // The focus frame round the current cell.
  if (focusFrame) {
    // CellRect may yield an empty rectangle for a cell out of sight; no frame is drawn then.
    TRect r = CellRect(FCurrent.X, FCurrent.Y);
    if (r.right > r.left) PaintFocusFrame(c, r);
  }
  (void)lastRowBottom;
  if (footer > 0) PaintFooter();
  // A dragged title floats over everything else.
  PaintDragFeedback();
  FCanvasFont = nullptr;
  // The rows painted whole are kept as they show now, lines and all.
  for (const auto& [key, top] : toTake) FRowPictures.Take(key, c->Handle(), top);
}

TRect TwwCustomDBGrid::GetFooterRect() {
  const int h = FooterBandHeight();
  const int top = ClientHeight() - h;
  return Rect(0, top, ClientWidth(), ClientHeight());
}

// The band is drawn even without an open dataset, but the cells are not. Paint calls this after
// restoring the active record, so handlers that read fields see the current one.
void TwwCustomDBGrid::PaintFooter() {
  TCanvas* c = Canvas();
  TRect band = GetFooterRect();
  FillFixedCell(band, -1, FFooterColor);
  VLine(c, band.left, band.top, band.bottom, FLineColors->HighlightColor);
  HLine(c, band.left, band.right, band.top, clBlack);
  HLine(c, band.left, band.right, band.bottom - 1, clBlack);
  if (!FDataLink->Active()) return;
  const int lw = GridLineWidth();
  TGridDrawInfo di;
  CalcDrawInfo(di);
  auto cell = [&](int col, int x) {
    const int dc = DataColOf(col);
    const int w = ColWidths(col);
    // Skips the indicator, which has no data column, and hidden columns.
    if (dc < 0 || w <= 0) return;
    TwwColumn* column = ColumnByIndex(dc);
    const String text = column->FooterValue();
    TRect r = Rect(x, band.top + 2, x + w, band.bottom - 2);
    // Font and brush are set anew for each cell because the handler of the previous one may have
    // changed them.
    c->Font()->Assign(Font());
    c->Brush()->SetColor(FFooterCellColor);
    bool deflt = true;
    OnDrawFooterCell(this, c, r, FieldAt(dc), text, deflt);
    // A handler that clears `deflt` has drawn the cell itself. Without a text there is no sunken
    // box either, and the plain band shows.
    if (!deflt || text.empty()) return;
    FillSolid(c, r, FFooterCellColor);
    HLine(c, r.left - 1, r.right, r.top, FLineColors->ShadowColor);
    VLine(c, r.left - 1, r.top, r.bottom, FLineColors->ShadowColor);
    HLine(c, r.left - 1, r.right + 1, r.bottom, FLineColors->HighlightColor);
    VLine(c, r.right, r.top, r.bottom + 1, FLineColors->HighlightColor);
    TField* f = FieldAt(dc);
    c->Brush()->SetStyle(bsClear);
    // Leaves 5 pixels on the left and 2 on the right: a cell from 100 to 160 gets text from 105 to
    // 158. The max keeps columns narrower than 7 pixels from giving a negative width.
    TRect tr = Rect(r.left + 5, r.top, r.left + 5 + std::max(0, w - 7), r.bottom);
    const int th = c->TextHeight("A");
    tr.top = r.top + (r.bottom - r.top - th) / 2;
    // A text too wide for its cell ends with an ellipsis, whatever its
    // alignment, instead of showing part of a character at the cut.
    DrawCellText(c, tr, 0, 0, text, f ? f->Alignment : taLeftJustify, dctTransparent | dctEllipsis);
    c->Brush()->SetStyle(bsSolid);
  };
  // The same walk over the columns as for the rows, which keeps each footer cell under its column.
  int x = 0;
  for (int col = 0; col < FixedCols(); ++col) {
    cell(col, x);
    x += ColWidths(col) + lw;
  }
  x = di.Horz.FixedBoundary;
  for (int col = FTopLeft.X; col < ColCount() && x < ClientWidth(); ++col) {
    if (ColWidths(col) < 0) continue;
    cell(col, x);
    x += ColWidths(col) + lw;
  }
}

// ===========================================================================
// Cells of a control type

void TwwCustomDBGrid::GetControlInfo(const String& FieldName, String& Kind, String& Parameters) {
  TDataSet* ds = FDataLink->DataSet();
  // The grid's own settings apply unless ControlInfoInDataset is set and the dataset carries a
  // control type property.
  TObject* source = this;
  if (ControlInfoInDataset && ds && GetControlTypeProp(ds)) source = ds;
  GetControlTypeInfo(source, FieldName, Kind, Parameters);
  // An emptied kind makes the column paint as text.
  if (EditControlOptions.Contains(ecoDisableCustomControls) && IsCustomControlType(Kind)) {
    Kind.clear();
    Parameters.clear();
  }
}

// Builds one entry per data column for PaintControlTypeCell, which reads the kind and parameters
// only from here. It therefore has to run again whenever the columns, their fields or the control
// settings change. Columns without a field keep an empty entry.
void TwwCustomDBGrid::CacheColumnControls() {
  FColumnControls.assign(ColumnCount(), TColumnControl{});
  for (int i = 0; i < ColumnCount(); ++i) {
    TField* f = FieldAt(i);
    if (!f) continue;
    String kind, params;
    GetControlInfo(f->FieldName, kind, params);
    TColumnControl& cc = FColumnControls[i];
    cc.Kind = kind;
    std::size_t start = 0;
    // Splits at each semicolon: "Y;N" gives "Y" and "N", and "Y;" gives "Y" and an empty part. An
    // empty string gives no parts, so readers must check the size first. Only the break ends the
    // loop, as `params` itself does not change.
    while (!params.empty()) {
      std::size_t sep = params.find(';', start);
      cc.Parameters.push_back(params.substr(start, sep == String::npos ? String::npos : sep - start));
      if (sep == String::npos) break;
      start = sep + 1;
    }
    if (IsCustomControlType(kind)) {
      // A custom kind whose control is missing paints as text.
      cc.ShowAlways = cc.Parameters.size() > 1 && cc.Parameters[1] == "T";
      TWinControl* control = nullptr;
      if (FindCellControl(i, 0, control) && control != FDateTimePicker) {
        cc.Control = control;
        // The cache holds a bare pointer to a control it does not own, so the grid asks to be told
        // when that control is destroyed.
        control->FreeNotification(this);
      } else {
        cc.Kind.clear();
        cc.ShowAlways = false;
      }
    }
  }
}

// The offsets of both marks are made for the 10 x 10 box that PaintControlTypeCell passes and do
// not scale with `Box`. Without a GlobalIntl object the check mark is used.
void TwwCustomDBGrid::PaintCheckBox(const TRect& Box, bool Checked) {
  TCanvas* c = Canvas();
  FillSolid(c, Box, clWindow);
  HLine(c, Box.left, Box.right, Box.top, clBtnShadow);
  VLine(c, Box.left, Box.top, Box.bottom, clBtnShadow);
  HLine(c, Box.left, Box.right, Box.bottom - 1, clBtnHighlight);
  VLine(c, Box.right - 1, Box.top, Box.bottom, clBtnHighlight);
  if (!Checked) return;
  const TColor k = clWindowText;
  if (GlobalIntl && GlobalIntl->CheckBoxInGridStyle() == cbStyleXmark) {
    for (int i = 2; i < 8; ++i) {
      FillSolid(c, Rect(Box.left + i, Box.top + i, Box.left + i + 1, Box.top + i + 1), k);
      FillSolid(c, Rect(Box.right - 1 - i, Box.top + i, Box.right - i, Box.top + i + 1), k);
    }
    return;
  }
  // A check mark: down from the left, then up to the right, two pixels thick.
  for (int i = 0; i < 3; ++i) VLine(c, Box.left + 2 + i, Box.top + 4 + i, Box.top + 6 + i, k);
  for (int i = 0; i < 4; ++i) VLine(c, Box.left + 5 + i, Box.top + 5 - i, Box.top + 7 - i, k);
}

// Expects the plain cell colour in the brush and returns whether the cell is lit. The highlight
// colours go in first, so an OnCalcCellColors handler sees them and may replace them.
bool TwwCustomDBGrid::SetCellColors(int ACol, int DataRow, TField* Field, TGridDrawState State) {
  TCanvas* c = Canvas();
  const bool lit = IsHighlighted(DataColOf(ACol), DataRow, State);
  if (lit) {
    // Without row selection the current cell stands out in clHighlight, while other lit cells use
    // HighlightColor(). With dgRowSelect the whole row has the one colour.
    const bool currentCell = ACol == Col() && DataRow == CurrentDataRow();
    c->Brush()->SetColor(currentCell && !FOptions.Contains(dgRowSelect) ? clHighlight : HighlightColor());
    c->Font()->SetColor(clHighlightText);
    FCanvasFontTouched = true;
  }
  if (OnCalcCellColors) FCanvasFontTouched = true;
  CalcCellColors(Field, State, lit, c->Font(), c->Brush());
  return lit;
}

bool TwwCustomDBGrid::PaintControlTypeCell(int ACol, int ARow, const TRect& ARect, TGridDrawState State,
                                           TField* Field) {
  const int dataCol = DataColOf(ACol), dataRow = DataRowOf(ARow);
  // A false result hands the cell back to DrawCell, to be painted as a title, indicator or text.
  // The size test is needed because the cached list may be shorter than the current set of
  // columns.
  if (!Field || dataRow < 0 || dataCol < 0 || dataCol >= static_cast<int>(FColumnControls.size()) ||
      !FDataLink->Active())
    return false;
  const TColumnControl& cc = FColumnControls[dataCol];
  const bool checkBox = SameText(cc.Kind, "CheckBox");
  const bool image = SameText(cc.Kind, "ImageIndex");
  const bool bitmap = SameText(cc.Kind, "Bitmap");
  TWinControl* pictured = nullptr;
  if (SameText(cc.Kind, "CustomEdit") || SameText(cc.Kind, "RichEdit")) {
    // The control's picture stands in every row but the one it sits on.
    TWinControl* control = nullptr;
    if (FindCellControl(dataCol, dataRow, control) && control != FDateTimePicker &&
        (cc.ShowAlways || ClassNameInherits(control, "TwwExpandButton") || ClassNameInherits(control, "TwwRadioGroup") ||
         ClassNameInherits(control, "TwwCheckbox") || ClassNameInherits(control, "TwwMonthCalendar")))
      pictured = control;
    if (!pictured) return false;
  }
  if (!checkBox && !image && !bitmap && !pictured) return false;
  TCanvas* c = Canvas();
  const bool frozen = ACol < FixedCols();
  if (pictured) {
    const bool current = ACol == Col() && dataRow == CurrentDataRow();
    if (FCellInfo->PaintBackground) {
      if (frozen) FillFixedCell(Rect(ARect.left - 1, ARect.top, ARect.right, ARect.bottom), dataRow, FTitleColor);
      else FillDataCell(ARect, dataRow, Color());
    }
    c->Brush()->SetColor(frozen ? FTitleColor : Color());
    // In the current cell a visible control shows itself, so its picture is painted only elsewhere
    // or while the control is hidden.
    if (!pictured->Visible() || !current) PaintControlImage(pictured, Field, DrawCellRect(ACol, ARow), State);
    return true;
  }
  if (bitmap) {
    if (FCellInfo->PaintBackground) FillSolid(c, ARect, frozen ? FTitleColor : Color());
    PaintBitmapCell(ACol, ARow, ARect, State, Field);
    return true;
  }
  if (FCellInfo->PaintBackground) {
    if (frozen) FillFixedCell(Rect(ARect.left - 1, ARect.top, ARect.right, ARect.bottom), dataRow, FTitleColor);
    else FillSolid(c, ARect, Color());
  }
  // Colours as a text cell would have them.
  c->Brush()->SetColor(frozen ? FTitleColor : Color());
  const bool lit = SetCellColors(ACol, dataRow, Field, State);
  if (lit || FBrushChanged) c->FillRect(ARect);
  const int rowHeight = DefaultRowHeight();
  if (checkBox) {
    const String on = cc.Parameters.empty() ? String() : cc.Parameters[0];
    String text;
    // A calculated field named "selected" shows the row's selection instead of a stored value: the
    // first parameter when selected, otherwise the second.
    if (Field->Calculated() && SameText(Field->FieldName, "selected"))
      text = IsCurrentRecordSelected() ? on : (cc.Parameters.size() > 1 ? cc.Parameters[1] : String());
    else
      text = GetCellText(dataCol);
    // Centred across the cell, but vertically within the default row height. A cell from 100 to
    // 160 with top 40 and a row height of 20 puts the box at 125, 45.
    const int left = (ARect.left + ARect.right - 10) / 2, top = (ARect.top + ARect.top + rowHeight - 10) / 2;
    PaintCheckBox(Rect(left, top, left + 10, top + 10), SameText(text, on));
  } else if (ImageList) {
    const TFieldType t = Field->DataType();
    if (t == ftInteger || t == ftSmallint || t == ftWord || t == ftLargeint || t == ftFloat || t == ftAutoInc) {
      const int index = Field->AsInteger();
      // An index outside the list leaves just the background. The result is still true, so the
      // number is not written as text instead.
      if (index >= 0 && index < ImageList->Count()) {
        const int x = (ARect.left + ARect.right - ImageList->Width()) / 2;
        const int y = ARect.top + (rowHeight - ImageList->Height()) / 2;
        ImageList->Draw(c, x, y, index);
      }
    }
  }
  return true;
}
