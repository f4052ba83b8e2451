// Layout and pagination of a grid print run: the printed columns and rows
// (the grid's selection decides), column widths, fitting to the page width
// or cutting into slices, bands of rows measured to fit a page, the page
// loop, the printer's own footer sums and the rich text before and after.
#include <algorithm>
#include <cmath>

#include "comctl/RichEditApi.h"
#include "gridB/PrnDbgeh.h"
#include "gridB/SupportEh.h"

namespace {
// Turns a grid's rows and columns into printed pages. The columns get widths, the widths are cut
// into slices that each take their own page, and the rows are walked in bands that fit a page
// height. Each PageLoopStep measures one band and then draws it slice by slice, with FRowHeights
// carrying the heights across and FVOffset telling how far down the page is already used. A row
// position is a record's bookmark, a footer row's number or the end, and stepping it also moves
// the dataset. Widths must be computed before scaling, and scaling before slices, since each reads
// the result of the one before.
int RoundEven(double X) { return static_cast<int>(std::nearbyint(X)); }
}  // namespace

// ===========================================================================
// Printed columns and the row sequence

void TPrintDBGridEh::BuildPrintColumns() {
  FPrintColumns.Clear();
  TDBGridEhSelection* sel = FDBGridEh->Selection();
  switch (sel->SelectionType()) {
    case gstRectangle: {
      TDBGridColumnsEh* cols = FDBGridEh->Columns();
      // The selected rectangle may reach past the real columns, so the index is checked at both
      // ends, and hidden columns inside it are skipped.
      for (int i = sel->Rect()->RectLeftCol(); i <= sel->Rect()->RectRightCol() && i < cols->Count(); ++i)
        if (i >= 0 && cols->Items(i)->Visible()) FPrintColumns.Add(cols->Items(i));
      break;
    }
    case gstColumns:
      for (int i = 0; i < sel->Columns()->Count(); ++i) FPrintColumns.Add(sel->Columns()->Items(i));
      break;
    default: {
      TColumnsEhList& visible = FDBGridEh->VisibleColumns();
      for (int i = 0; i < visible.Count(); ++i) FPrintColumns.Add(visible.Items(i));
      break;
    }
  }
}

namespace {
// The step after the last record. A grid without footer rows goes straight to the end, so callers
// need no separate case for it.
TPolyBookmark FooterStart(TCustomDBGridEh* Grid) {
  TPolyBookmark p;
  if (Grid->FooterRowCount() > 0) p.Text.push_back('0');  // the first footer row
  else p.AtEnd = true;
  return p;
}
}  // namespace

// Starts the sequence where the dataset stands and may move it. With selected records, the current
// one is kept if it belongs to the selection, otherwise the first selected one is taken. A dataset
// at its end starts with the footers.
TPolyBookmark TPrintDBGridEh::FirstPosition() {
  TDataSet* ds = FDBGridEh->DataSet();
  if (ds->Eof()) return FooterStart(FDBGridEh);
  TDBGridEhSelection* sel = FDBGridEh->Selection();
  if (sel->SelectionType() == gstRecordBookmarks) {
    TBookmarkListEh* rows = FDBGridEh->SelectedRows();
    int index = 0;
    if (!rows->Find(ds->Bookmark(), index) && rows->Count() > 0) ds->SetBookmark(rows->Items(0));
  } else if (sel->SelectionType() == gstRectangle) {
    ds->SetBookmark(sel->Rect()->RectTopBookmark());
  }
  TPolyBookmark p;
  p.Text = ds->Bookmark();
  p.IsRecord = true;
  return p;
}

// Steps from the dataset's current record, not from the bookmark in P, so for a record the dataset
// must already stand on P. GoToPosition restores that after the dataset has been elsewhere.
void TPrintDBGridEh::NextPosition(TPolyBookmark& P) {
  if (P.AtEnd) return;
  if (!P.IsRecord) {
    const int r = StrToInt(P.Text);
    // With three footer rows the text runs "0", "1", "2" and then the position is at the end.
    if (r < FDBGridEh->FooterRowCount() - 1) P.Text = IntToStr(r + 1);
    else P = TPolyBookmark{String(), false, true};
    return;
  }
  TDataSet* ds = FDBGridEh->DataSet();
  TDBGridEhSelection* sel = FDBGridEh->Selection();
  bool toFooters = false;
  if (sel->SelectionType() == gstRecordBookmarks) {
    TBookmarkListEh* rows = FDBGridEh->SelectedRows();
    int index = 0;
    if (rows->Find(ds->Bookmark(), index)) {
      if (index >= rows->Count() - 1) toFooters = true;
      else ds->SetBookmark(rows->Items(index + 1));
    } else if (rows->Count() > 0) {
      ds->SetBookmark(rows->Items(0));
    } else {
      toFooters = true;
    }
  } else if (sel->SelectionType() == gstRectangle) {
    ds->Next();
    // The bottom row of the rectangle still belongs to it: only a record that compares greater
    // than the bottom bookmark ends the records.
    toFooters = ds->Eof() ||
                CompareBookmarkStrings(ds, ds->Bookmark(), sel->Rect()->RectBottomBookmark()) > 0;
  } else {
    ds->Next();
    toFooters = ds->Eof();
  }
  if (toFooters) {
    P = FooterStart(FDBGridEh);
    return;
  }
  P.Text = ds->Bookmark();
}

// Footer and end positions have no record, so they leave the dataset alone. A dataset already on
// the record is not moved again.
void TPrintDBGridEh::GoToPosition(const TPolyBookmark& P) {
  if (P.IsRecord && !P.AtEnd) {
    TDataSet* ds = FDBGridEh->DataSet();
    if (ds->Bookmark() != P.Text) ds->SetBookmark(P.Text);
  }
}

// ===========================================================================
// Column widths, fitting and slices

void TPrintDBGridEh::ComputeColumnWidths() {
  const int n = FPrintColumns.Count();
  FColWidths.assign(static_cast<size_t>(n), 0);
  // A half rounds to the even neighbour: a width of 64 at a scale of 2.5 gives 162.5 and so 162.
  for (int i = 0; i < n; ++i) FColWidths[i] = RoundEven((FPrintColumns.Items(i)->Width() + 1) * FKx);
  if (Options.Contains(pghOptimalColWidths) && n > 0) {
    BeginScratchCanvas();
    for (int i = 0; i < n; ++i) {
      TColumnEh* col = FPrintColumns.Items(i);
      String caption = col->Title()->Caption();
      if (FDBGridEh->UseMultiTitle()) {
        const size_t bar = caption.rfind('|');
        if (bar != String::npos) caption = caption.substr(bar);
      }
      ApplyPrintFont(col->Title()->Font());
      // Optimal widths start over from the title, dropping the screen width set above. The loop
      // below can only widen them, so 10 is the least a column gets here.
      FColWidths[i] = std::max(10, TextWidthOnCanvas(caption) + 2 * FHInset);
    }
    TDataSet* ds = FDBGridEh->DataSet();
    ds->First();
    const TCursor cursor = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    try {
      const TSize box = PrintCheckBoxSize();
      // Walks the whole sequence, footers included, before anything is laid out, because one long
      // text in the last row can still widen its column.
      for (TPolyBookmark p = FirstPosition(); !p.AtEnd; NextPosition(p)) {
        for (int i = 0; i < n; ++i) {
          TColumnEh* col = FPrintColumns.Items(i);
          int w = 0;
          if (p.IsRecord) {
            if (col->ColumnKind() == ckCheckbox) {
              w = static_cast<int>(box.cx * FKx);
            } else {
              ApplyPrintFont(col->Font());
              // Fills FCellParams for this column at the dataset's current record; the text
              // measured next comes from there.
              FillCellParams(col);
              w = TextWidthOnCanvas(FCellParams.Text);
            }
          } else {
            const int r = StrToInt(p.Text);
            TColumnFooterEh* footer = col->FooterAt(r);
            ApplyPrintFont(footer->Font());
            String text = FDBGridEh->FooterText(r, col);
            TColor background = clWhite;
            TAlignment alignment = footer->Alignment();
            // The handler may replace the text or change the canvas font, so the width is taken
            // only after it has run.
            FDBGridEh->OnGetFooterParams(FDBGridEh, col->Index(), r, col, FCanvas->Font(), background, alignment,
                                         TGridDrawState(), text);
            w = TextWidthOnCanvas(text);
          }
          FColWidths[i] = std::max(FColWidths[i], w + 2 * FHInset);
        }
      }
    } catch (...) {
      Screen->SetCursor(cursor);
      EndScratchCanvas();
      throw;
    }
    Screen->SetCursor(cursor);
    // FirstPosition begins at the dataset's current record, so the walk above must be undone or a
    // later run would start at its end.
    ds->First();
    EndScratchCanvas();
  }
  int total = 0;
  for (int w : FColWidths) total += w;
  const int avail = FRight - FLeft - FLineWidth;
  if (Options.Contains(pghFitGridToPageWidth) && Options.Contains(pghFitingByColWidths) && avail < total &&
      total > 0) {
    int sum = 0;
    for (int& w : FColWidths) {
      // Each column keeps its share: widths of 100, 200 and 300 with 300 available become 50, 100
      // and 150.
      w = MulDiv(w, avail, total);
      sum += w;
    }
    // MulDiv rounds to the nearest, so the sum can come out too large. Three columns of 5 with 11
    // available become 4 each, and the last gives back 1.
    if (sum > avail && n > 0) FColWidths.back() -= sum - avail;
  }
}

// Fits the grid by enlarging the page's bounds instead of shrinking the columns; the ratio is kept
// in FFitG and FFitW. Columns already fitted by width leave the grid no wider than the page, so
// nothing is scaled twice.
void TPrintDBGridEh::FitByScaling() {
  FScaled = false;
  if (!Options.Contains(pghFitGridToPageWidth)) return;
  int g = FLineWidth;
  for (int w : FColWidths) g += w;
  const int w = FRight - FLeft;
  if (w <= 0 || w >= g) return;
  FScaled = true;
  FFitG = g;
  FFitW = w;
  // For a grid of 3000 on a page of 2000, bounds of 100 and 2100 become 150 and 3150, which are
  // 3000 apart.
  FRight = MulDiv(FRight, g, w);
  FLeft = MulDiv(FLeft, g, w);
  FTop = MulDiv(FTop, g, w);
  FBottom = MulDiv(FBottom, g, w);
}

// Fills FSliceEnds with the index of the last column in each slice. On a page from 0 to 1000 with
// a line width of 1, columns of 400, 500 and 300 reach 401, 901 and 1201, so the slices end at
// columns 1 and 2.
void TPrintDBGridEh::ComputeSlices() {
  const int n = FPrintColumns.Count();
  const int page = FRight - FLeft;
  FClipWidths.assign(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) FClipWidths[i] = std::min(FColWidths[i], page);
  FSliceEnds.clear();
  int x = FLeft + FLineWidth;
  for (int i = 0; i < n; ++i) {
    x += FClipWidths[i];
    // A first column as wide as the page goes over the edge by the line width alone; without the
    // check on i it would leave an empty slice before it.
    if (x > FRight && i > 0) {
      FSliceEnds.push_back(i - 1);
      x = FLeft + FLineWidth + FClipWidths[i];
    }
  }
  // Without columns one slice of none still prints the titles' band.
  FSliceEnds.push_back(n - 1);
}

// Limits both ends to the existing columns and gives 0 when Last lies before First, as it does for
// a slice of no columns.
int TPrintDBGridEh::ClippedWidthsBetween(int First, int Last) const {
  int sum = 0;
  for (int i = std::max(0, First); i <= Last && i < static_cast<int>(FClipWidths.size()); ++i) sum += FClipWidths[i];
  return sum;
}

void TPrintDBGridEh::ComputeMinRowHeight() {
  ApplyPrintFont(FDBGridEh->Font());
  TEXTMETRIC tm{};
  GetTextMetrics(FCanvas->Handle(), &tm);
  if (FDBGridEh->RowHeight() != 0 || FDBGridEh->RowLines() != 0)
    FMinRowHeight =
        FDBGridEh->RowLines() * (tm.tmHeight + tm.tmExternalLeading) + RoundEven(FDBGridEh->RowHeight() * FKy);
  else
    FMinRowHeight = FCanvas->TextHeight("Wg") + 2 * FVInset;
  // Text wraps when the row has more room than one line with its insets, or when rows may grow to
  // hold their text.
  FWrapRows = tm.tmHeight + tm.tmExternalLeading + 2 * FVInset < FMinRowHeight ||
              Options.Contains(pghRowAutoStretch);
}

// ===========================================================================
// The page loop

void TPrintDBGridEh::PageLoop() {
  PageLoopStart();
  while (PageLoopStep()) {
  }
}

// Must run before the first PageLoopStep: it prints the leading text, which sets FVOffset, and
// places FLoopPos on the first row.
void TPrintDBGridEh::PageLoopStart() {
  PrintRichText(FBeforeGridText.get());
  if (FVOffset >= FBottom - FTop) {
    StartNewPage();
    FVOffset = 0;
  }
  FLoopPos = FirstPosition();
}

// Prints one band and returns true while rows remain; the last call also prints the closing text.
// The loop repeats at most once, since a retry needs a positive FVOffset and sets it to 0.
bool TPrintDBGridEh::PageLoopStep() {
  for (;;) {
    const TPolyBookmark next = MeasureBand(FLoopPos, FTop + FVOffset, FBottom);
    const bool stuck = FRowHeights.empty() && !FLoopPos.AtEnd;
    if (stuck && FVOffset > 0) {
      // Nothing fits under what the page already holds: the band goes to
      // the next page.
      FVOffset = 0;
      // With the flag cleared, PrintBand starts a new page instead of drawing on the one that
      // holds the leading text.
      FFirstPageFresh = false;
      continue;
    }
    FVOffset = PrintBand(FLoopPos) + FLineWidth;
    if (next.AtEnd) break;
    FVOffset = 0;
    FLoopPos = next;
    return true;
  }
  FCanvas->Brush()->SetStyle(bsClear);
  FCanvas->Brush()->SetColor(clWhite);
  PrintRichText(FAfterGridText.get());
  return false;
}

// Returns the first position that is not part of the band, which is where the next one begins. An
// empty FRowHeights tells the caller that nothing fitted.
TPolyBookmark TPrintDBGridEh::MeasureBand(const TPolyBookmark& From, int StartY, int Limit) {
  FRowHeights.clear();
  GoToPosition(From);
  TPolyBookmark p = From;
  int y = StartY;
  for (;;) {
    if (p.AtEnd) return p;
    int h = FMinRowHeight;
    for (int i = 0; i < FPrintColumns.Count(); ++i)
      h = std::max(h, DrawCell(FPrintColumns.Items(i), TRect(0, 0, FClipWidths[i], 0), p, -1, true));
    y += h;
    // A row taller than a whole page is printed cut, alone on its page, so
    // that the run always moves on.
    if (y > Limit && !(FRowHeights.empty() && StartY == FTop)) return p;
    // Summed here and not in PrintBand, which passes over each row once per slice. A row that did
    // not fit has already returned above, so it is counted only when its band takes it.
    if (p.IsRecord) AddToFooterSums();
    FRowHeights.push_back(h);
    NextPosition(p);
    if (y > Limit) return p;
  }
}

// Draws the measured band once for each slice, each on its own page, and returns how far below the
// grid area's top the last row ended.
int TPrintDBGridEh::PrintBand(const TPolyBookmark& From) {
  int used = FTop + FVOffset - FGridArea.top;
  for (size_t slice = 0; slice < FSliceEnds.size(); ++slice) {
    if (FVP->Aborted()) throw EAbort("Operation aborted");
    if (FFirstPageFresh) FFirstPageFresh = false;
    else StartNewPage();
    FLinePoints.clear();
    FLineCounts.clear();
    // The slice before left the dataset on the band's last row, so each slice has to go back to
    // the start.
    GoToPosition(From);
    DrawTitles(static_cast<int>(slice));
    const int first = slice == 0 ? 0 : FSliceEnds[slice - 1] + 1;
    const int last = FSliceEnds[slice];
    int y = FTop + FVOffset;
    TPolyBookmark p = From;
    for (size_t j = 0; j < FRowHeights.size(); ++j) {
      const int bottom = y + FRowHeights[j];
      int x = FLeft;
      for (int i = first; i <= last; ++i) {
        const TRect r = Mirror(TRect(x, y, x + FClipWidths[i], bottom));
        DrawCell(FPrintColumns.Items(i), r, p, static_cast<int>(j), false);
        // Each cell draws its bottom and right edges, and the leftmost on paper its left edge too.
        // Mirrored, the leftmost is the slice's last column.
        if (i == (RightToLeft() ? last : first))
          AddLineRun({TPoint(r.left, r.top), TPoint(r.left, r.bottom), TPoint(r.right, r.bottom),
                      TPoint(r.right, r.top)});
        else
          AddLineRun({TPoint(r.left, r.bottom), TPoint(r.right, r.bottom), TPoint(r.right, r.top)});
        x += FClipWidths[i];
        if (FPumping && !FCounting) {
          Application->ProcessMessages();
          // What the run reads went meanwhile: it ends here.
          if (FLost) Abort();
        }
      }
      used = bottom - FGridArea.top;
      if (j + 1 == FRowHeights.size()) break;
      NextPosition(p);
      y = bottom;
    }
    // The lines are drawn after all cells of the slice, so no cell's background covers them.
    if (!FCounting) FlushLineRuns();
  }
  return used;
}

// Stores the runs as one flat list of points plus a length for each, the form PolyPolyline takes.
void TPrintDBGridEh::AddLineRun(std::initializer_list<TPoint> Points) {
  for (const TPoint& p : Points) FLinePoints.push_back(p);
  FLineCounts.push_back(static_cast<DWORD>(Points.size()));
}

void TPrintDBGridEh::FlushLineRuns() {
  if (!FLineCounts.empty()) {
    std::vector<POINT> pts(FLinePoints.begin(), FLinePoints.end());
    PolyPolyline(FCanvas->Handle(), pts.data(), FLineCounts.data(), static_cast<DWORD>(FLineCounts.size()));
  }
  FLinePoints.clear();
  FLineCounts.clear();
}

// ===========================================================================
// Footer sums

void TPrintDBGridEh::AddToFooterSums() {
  TDataSet* ds = FDBGridEh->DataSet();
  const int n = FPrintColumns.Count();
  for (int r = 0; r < FDBGridEh->FooterRowCount(); ++r)
    for (int i = 0; i < n; ++i) {
      TColumnEh* col = FPrintColumns.Items(i);
      TColumnFooterEh* footer = col->FooterAt(r);
      TField* field = ds->FindField(footer->FieldName().empty() ? col->FieldName() : footer->FieldName());
      if (!field) continue;
      // One flat array, footer row by footer row: with three columns, row 1 and column 2 land at
      // index 5.
      TSumTotalEh& sum = FFooterValues[static_cast<size_t>(i + r * n)];
      if (footer->ValueType() == fvtSum) {
        if (!field->IsNull()) sum = AddFieldTenThousandths(field, sum);
      } else if (footer->ValueType() == fvtCount) {
        // Totals are kept in ten-thousandths, so one record adds 10000. Unlike a sum, a count
        // includes records whose field is null.
        sum += 10000;
      }
    }
}

// ===========================================================================
// Rich text before and after the grid

void TPrintDBGridEh::PrintRichText(TRichEditStrings* Text) {
  if (!Text || Text->Count() == 0) return;
  HWND edit = Text->RichEdit()->Handle();
  // Rich edit formatting works in twips, 1440 to the inch: at 600 pixels per inch, 300 pixels are
  // 720 twips. The product is taken in 64 bits so that it cannot overflow an int.
  const auto twipsX = [&](int x) { return static_cast<int>(static_cast<std::int64_t>(x) * 1440 / FPx); };
  const auto twipsY = [&](int y) { return static_cast<int>(static_cast<std::int64_t>(y) * 1440 / FPy); };
  const RECT area{twipsX(FGridArea.left), twipsY(FGridArea.top), twipsX(FGridArea.right), twipsY(FGridArea.bottom)};
  GETTEXTLENGTHEX count;
  count.flags = GTL_NUMCHARS | GTL_PRECISE;
  const int length = static_cast<int>(SendMessage(edit, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&count), 0));
  // A null range makes the control drop its cached formatting. This is done before the run and on
  // both ways out, so no measurements for another device linger.
  SendMessage(edit, EM_FORMATRANGE, 0, 0);
  try {
    FORMATRANGE fr;
    fr.chrg.cpMin = 0;
    fr.chrg.cpMax = -1;
    for (;;) {
      fr.hdc = FCanvas->Handle();
      fr.hdcTarget = FVP->Handle();
      fr.rc = area;
      fr.rc.top += twipsY(FVOffset);
      fr.rcPage = area;
      const int next = static_cast<int>(
          SendMessage(edit, EM_FORMATRANGE, FCounting ? 0 : 1, reinterpret_cast<LPARAM>(&fr)));
      if (next <= fr.chrg.cpMin) break;  // nothing placed: stop rather than print empty pages
      // The control has moved the bottom of the rectangle to where the text really ended; that is
      // turned back into pixels.
      FVOffset = static_cast<int>(static_cast<std::int64_t>(fr.rc.bottom - area.top) * FPy / 1440);
      if (next >= length) break;
      StartNewPage();
      FVOffset = 0;
      fr.chrg.cpMin = next;
    }
  } catch (...) {
    SendMessage(edit, EM_FORMATRANGE, 0, 0);
    throw;
  }
  SendMessage(edit, EM_FORMATRANGE, 0, 0);
}
