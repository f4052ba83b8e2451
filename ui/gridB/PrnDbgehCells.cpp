// Drawing of a grid print run: the text writer, data and footer cells, the
// printer's own footer sums as text, the column titles and the title band.
// Every routine measures (reports a height) or draws; during the counting
// pass drawing calls only measure.
#include <algorithm>
#include <cmath>
#include <functional>

#include "gridB/PrnDbgeh.h"

namespace {
int RoundEven(double X) { return static_cast<int>(std::nearbyint(X)); }
}  // namespace

TSize PrintCheckBoxSize() {
  static const TSize size = [] {
    TSize s{13, 13};
    if (HBITMAP bm = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES))) {
      BITMAP info{};
      if (GetObject(bm, sizeof info, &info)) s = TSize{info.bmWidth / 4, info.bmHeight / 3};
      DeleteObject(bm);
    }
    return s;
  }();
  return size;
}

bool TPrintDBGridEh::RightToLeft() const { return FDBGridEh && FDBGridEh->IsRightToLeft(); }

TRect TPrintDBGridEh::Mirror(const TRect& R) const {
  if (!RightToLeft()) return R;
  return TRect(FLeft + FRight - R.right, R.top, FLeft + FRight - R.left, R.bottom);
}

// ===========================================================================
// Text

int TPrintDBGridEh::DrawTextInRect(const TRect& R, bool Fill, int Dx, int Dy, const String& Text,
                                   TAlignment Alignment, TTextLayoutEh Layout, bool Wrap, bool EndEllipsis,
                                   int LeftMargin, int RightMargin, bool Measure, bool RightToLeft,
                                   bool RightToLeftReading) {
  HDC dc = FCanvas->Handle();
  String buffer = Text;
  RECT t{R.left + Dx, R.top + Dy, R.right - Dx, R.bottom - Dy};
  if (Measure) {
    UINT format = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
    if (Wrap) format |= DT_WORDBREAK;
    if (RightToLeftReading) format |= DT_RTLREADING;
    DrawText(dc, buffer.data(), static_cast<int>(buffer.size()), &t, format);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    return (t.bottom - t.top) + tm.tmExternalLeading + 2 * Dy;
  }
  if (Fill) {
    const TBrushStyle style = FCanvas->Brush()->Style();
    FCanvas->Brush()->SetStyle(bsSolid);
    FCanvas->FillRect(R);
    FCanvas->Brush()->SetStyle(style);
    dc = FCanvas->Handle();
  }
  if (RightToLeft) {
    if (Alignment == taLeftJustify) Alignment = taRightJustify;
    else if (Alignment == taRightJustify) Alignment = taLeftJustify;
    std::swap(LeftMargin, RightMargin);
  }
  UINT format = DT_NOPREFIX | DT_EXPANDTABS;
  if (Wrap) format |= DT_WORDBREAK;
  if (EndEllipsis) format |= DT_END_ELLIPSIS;
  if (Alignment == taRightJustify) format |= DT_RIGHT;
  else if (Alignment == taCenter) format |= DT_CENTER;
  if (RightToLeftReading) format |= DT_RTLREADING;
  DRAWTEXTPARAMS params;
  params.iLeftMargin = LeftMargin;
  params.iRightMargin = RightMargin;
  if (Layout != tlTopEh) {
    RECT c = t;
    String measure = Text;
    DrawTextEx(dc, measure.data(), static_cast<int>(measure.size()), &c, format | DT_CALCRECT, &params);
    const int h = c.bottom - c.top;
    if (Layout == tlCenterEh) t.top = t.top + (t.bottom - t.top) / 2 - h / 2;
    else t.top = t.bottom - h;
  }
  if (Dx > 0) t.bottom += 1;
  // The canvas's white brush would give the text a box of white under it:
  // paper over paper, and one more fill per cell on every printed page.
  const bool paper = FCanvas->Brush()->Style() == bsSolid && ColorToRGB(FCanvas->Brush()->Color()) == 0xFFFFFF;
  const int mode = paper ? SetBkMode(dc, TRANSPARENT) : 0;
  DrawTextEx(dc, buffer.data(), static_cast<int>(buffer.size()), &t, format, &params);
  if (paper) SetBkMode(dc, mode);
  return 0;
}

int TPrintDBGridEh::TextWidthOnCanvas(const String& Text) {
  String buffer = Text;
  RECT r{0, 0, 1, 0};
  DrawText(FCanvas->Handle(), buffer.data(), static_cast<int>(buffer.size()), &r,
           DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
  return r.right - r.left;
}

// ===========================================================================
// Cells

int TPrintDBGridEh::FillCellParams(TColumnEh* Column) {
  TColCellParamsEh& p = FCellParams;
  p.Row = -1;
  p.Col = -1;
  p.State = TGridDrawState();
  p.Font = FCanvas->Font();
  p.Background = clWhite;
  p.Alignment = Column->Alignment();
  p.ImageIndex = Column->GetCellImageIndex();
  p.Text = Column->DisplayText();
  p.CheckboxState = Column->CheckboxState();
  p.ReadOnly = Column->ReadOnly();
  TColor background = clWhite;
  FDBGridEh->OnGetCellParams(FDBGridEh, Column, p.Font, background, p.State);
  p.Background = background;
  Column->FireGetCellParams(false, p);
  return 0;
}

int TPrintDBGridEh::DrawCell(TColumnEh* Column, TRect R, const TPolyBookmark& Pos, int RowIndex, bool Measure) {
  const bool drawing = !Measure && !FCounting;
  const bool measuring = Measure || FCounting;
  TRect t(R.left + FHInset, R.top + FVInset, R.right - FHInset, R.bottom - FVInset);
  const bool wrap = Measure ? Options.Contains(pghRowAutoStretch) : FWrapRows;
  const bool colored = Options.Contains(pghColored);
  const bool rtl = RightToLeft(), rtlReading = FDBGridEh->UseRightToLeftReading();
  auto fill = [&](TColor Background) {
    FCanvas->Brush()->SetColor(Background);
    if (drawing && Background != clWhite) {
      FCanvas->Brush()->SetStyle(bsSolid);
      FCanvas->FillRect(R);
      FCanvas->Brush()->SetStyle(bsClear);
    }
  };
  if (Pos.IsRecord) {
    ApplyPrintFont(Column->Font());
    FillCellParams(Column);
    if (colored && FCellParams.Background == clWhite) FCellParams.Background = Column->Color();
    if (!Measure && Column->HideDuplicates()) {
      const String text = FCellParams.Text;
      auto it = FDuplicateTexts.find(Column);
      if (RowIndex > 0 && it != FDuplicateTexts.end() && it->second == text) {
        FCellParams.Text.clear();
        FCellParams.ImageIndex = -1;
      }
      FDuplicateTexts[Column] = text;
    }
    fill(FCellParams.Background);
    // The tree of the first column, then an image beside the text.
    if (const int tree = TreeAreaWidth(Column); tree > 0) {
      const TRect area(t.left, t.top, static_cast<int>(tree * FKx + t.left), t.bottom);
      if (!measuring) DrawTreeElements(area);
      t.left = static_cast<int>(area.right + FKx);
    }
    int minHeight = 0;
    TCustomImageList* images = Column->ImageList();
    if (images && Column->ShowImageAndText()) {
      const TRect box(t.left, t.top, static_cast<int>(images->Width() * FKx + t.left + 4 * FKx), t.bottom);
      if (colored) FCanvas->Brush()->SetColor(Column->Color());
      if (Measure) minHeight = static_cast<int>(images->Height() * FKy + 4 * FKy);
      else DrawImage(images, box, taCenter, FCellParams.ImageIndex);
      if (colored) FCanvas->Brush()->SetColor(FCellParams.Background);
      t.left = static_cast<int>(box.right + FKx);
    }
    if (Column->ColumnKind() == ckImages && !Measure) {
      DrawImage(images, TRect(t.left - FHInset, R.top, R.right, R.bottom), taCenter, FCellParams.ImageIndex);
      return 0;
    }
    if (Column->ColumnKind() == ckCheckbox && drawing) {
      const TSize box = PrintCheckBoxSize();
      const int w = static_cast<int>(box.cx * FKx), h = static_cast<int>(box.cy * FKy);
      const int tw = t.right - t.left, th = t.bottom - t.top;
      RECT b;
      b.left = tw < w ? t.left : t.left + (tw - w) / 2;
      b.right = tw < w ? t.right : b.left + w;
      b.top = th < h ? t.top : t.top + (th - h) / 2;
      b.bottom = th < h ? t.bottom : b.top + h;
      UINT state = DFCS_BUTTONCHECK;
      if (FCellParams.CheckboxState == cbChecked) state |= DFCS_CHECKED;
      else if (FCellParams.CheckboxState == cbGrayed) state |= DFCS_CHECKED | DFCS_BUTTON3STATE;
      DrawFrameControl(FCanvas->Handle(), &b, DFC_BUTTON, state);
      return 0;
    }
    return std::max(minHeight, DrawTextInRect(t, false, 0, 0, FCellParams.Text, FCellParams.Alignment,
                                              Column->Layout(), wrap, Column->EndEllipsis(), 0, 0, measuring, rtl,
                                              rtlReading) +
                                   2 * FVInset);
  }
  // A footer row.
  const int r = StrToInt(Pos.Text);
  TColumnFooterEh* footer = Column->FooterAt(r);
  TAlignment alignment = footer->Alignment();
  String text = footer->ValueType() == fvtSum || footer->ValueType() == fvtCount
                    ? FooterSumText(r, FPrintColumns.IndexOf(Column), Column)
                    : FDBGridEh->FooterText(r, Column);
  TColor background = colored ? footer->Color() : clWhite;
  ApplyPrintFont(footer->Font());
  FDBGridEh->OnGetFooterParams(FDBGridEh, Column->Index(), r, Column, FCanvas->Font(), background, alignment,
                               TGridDrawState(), text);
  fill(background);
  return DrawTextInRect(t, false, 0, 0, text, alignment, Column->Layout(), wrap, footer->EndEllipsis(), 0, 0,
                        measuring, rtl, rtlReading) +
         2 * FVInset;
}

String TPrintDBGridEh::FooterSumText(int Row, int PrintCol, TColumnEh* Column) {
  TColumnFooterEh* footer = Column->FooterAt(Row);
  const size_t index = static_cast<size_t>(PrintCol + Row * FPrintColumns.Count());
  const TSumTotalEh total = PrintCol >= 0 && index < FFooterValues.size() ? FFooterValues[index] : TSumTotalEh();
  if (footer->ValueType() == fvtCount) {
    const Currency value = total.ToCurrency();
    if (!footer->DisplayFormat().empty()) return FormatFloat(footer->DisplayFormat(), value);
    return IntToStr(value.Trunc());
  }
  TField* field =
      FDBGridEh->DataSet()->FindField(footer->FieldName().empty() ? Column->FieldName() : footer->FieldName());
  if (!field) return String();
  return ::FooterSumText(field, footer->DisplayFormat(), total, String());
}

// ===========================================================================
// Titles

namespace {
// The leaf part of a multi-level caption: from its last "|" on.
String LeafCaption(const String& Caption, bool MultiTitle) {
  if (!MultiTitle) return Caption;
  const size_t bar = Caption.rfind('|');
  return bar == String::npos ? Caption : Caption.substr(bar + 1);
}
}  // namespace

void TPrintDBGridEh::ComputeTitleHeight() {
  int height = 0;
  TFont* tallest = FDBGridEh->TitleFont();
  int tallestHeight = -1;
  auto consider = [&](TFont* Font) {
    ApplyPrintFont(Font);
    const int h = FCanvas->TextHeight("Wg");
    height = std::max(height, h + 2 * FVInset);
    if (h > tallestHeight) {
      tallestHeight = h;
      tallest = Font;
    }
  };
  if (FPrintColumns.Count() == 0) consider(FDBGridEh->TitleFont());
  for (int i = 0; i < FPrintColumns.Count(); ++i) consider(FPrintColumns.Items(i)->Title()->Font());
  if (FDBGridEh->TitleHeight() != 0 || FDBGridEh->TitleLines() != 0) {
    ApplyPrintFont(tallest);
    TEXTMETRIC tm{};
    GetTextMetrics(FCanvas->Handle(), &tm);
    height = FVInset + FDBGridEh->TitleLines() * tm.tmHeight + tm.tmExternalLeading +
             RoundEven(FDBGridEh->TitleHeight() * FKy);
    if (FDBGridEh->Options().Contains(dgRowLines)) height += FTitleLineAllowance;
  }
  FTitleHeight = height;
  if (FDBGridEh->UseMultiTitle()) {
    BuildTitleTree();
    FTitleHeight = MeasureTitleNode(FTitleRoot.get());
  }
}

// ---------------------------------------------------------------------------
// Multi-level titles

void TPrintDBGridEh::BuildTitleTree() {
  FTitleRoot = std::make_unique<TTitleNode>();
  FTitleLeaves.clear();
  TDBGridColumnsEh* cols = FDBGridEh->Columns();
  for (int c = 0; c < cols->Count(); ++c) {
    const std::vector<String> parts = FDBGridEh->TitleParts(c);
    TTitleNode* node = FTitleRoot.get();
    for (size_t d = 0; d + 1 < parts.size(); ++d) {
      // Neighbouring columns with the same leading parts share the group.
      TTitleNode* last = node->Children.empty() ? nullptr : node->Children.back().get();
      if (!last || last->Column || last->Text != parts[d] || last->LastColumn != c - 1) {
        auto group = std::make_unique<TTitleNode>();
        group->Text = parts[d];
        group->Parent = node;
        node->Children.push_back(std::move(group));
        last = node->Children.back().get();
      }
      last->LastColumn = c;
      node = last;
    }
    auto leaf = std::make_unique<TTitleNode>();
    leaf->Text = parts.empty() ? String() : parts.back();
    leaf->Column = cols->Items(c);
    leaf->Parent = node;
    leaf->LastColumn = c;
    const int printed = FPrintColumns.IndexOf(cols->Items(c));
    leaf->Width = printed >= 0 ? FClipWidths[static_cast<size_t>(printed)] : 0;
    FTitleLeaves.push_back(leaf.get());
    node->Children.push_back(std::move(leaf));
  }
  // A group is as wide as its children.
  std::function<int(TTitleNode*)> width = [&](TTitleNode* n) {
    if (n->Column) return n->Width;
    n->Width = 0;
    for (auto& ch : n->Children) n->Width += width(ch.get());
    return n->Width;
  };
  width(FTitleRoot.get());
}

// The height the children of Node need: each child's text above its own
// children; a group takes what its children leave, a leaf all of it.
int TPrintDBGridEh::MeasureTitleNode(TTitleNode* Node) {
  int total = 0;
  std::vector<std::pair<TTitleNode*, int>> below;
  for (auto& ch : Node->Children) {
    TTitleNode* n = ch.get();
    if (n->Width <= 0) continue;
    if (n->Column) ApplyPrintFont(n->Column->Title()->Font());
    else ApplyPrintFont(FDBGridEh->TitleFont());
    String text = n->Text.empty() ? String(" ") : n->Text;
    int own;
    if (n->Column && n->Column->Title()->Orientation() == tohVertical) {
      own = WriteVerticalText(TRect(), text, taCenter, 0, 0, true) + RoundEven(4 * FKy);
    } else {
      RECT r{0, 0, std::max(1, n->Width - RoundEven(4 * FKx)), 0};
      DrawText(FCanvas->Handle(), text.data(), static_cast<int>(text.size()), &r,
               DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
      own = (r.bottom - r.top) + RoundEven(FDBGridEh->VTitleMargin() * FKy);
    }
    const int children = n->Column ? 0 : MeasureTitleNode(n);
    below.emplace_back(n, children);
    total = std::max(total, own + children);
  }
  for (auto& [n, children] : below) n->Height = n->Column ? total : total - children;
  return total;
}

void TPrintDBGridEh::DrawMultiTitles(int First, int Last) {
  const int rowBottom = FTop + FVOffset;
  const bool colored = Options.Contains(pghColored);
  const int sliceRight = FLeft + ClippedWidthsBetween(First, Last);
  int minTop = rowBottom;
  auto drawCell = [&](const TRect& Cell, const String& Text, int CutLeft, int CutRight) {
    const TRect r = Mirror(Cell);
    FCanvas->Brush()->SetColor(colored ? FDBGridEh->FixedColor() : clWhite);
    DrawTextInRect(r, colored, 0, FTitleLineAllowance, Text, taCenter, tlCenterEh, true, false,
                   FHInset - CutLeft, FHInset - CutRight, FCounting, RightToLeft(), FDBGridEh->UseRightToLeftReading());
    AddLineRun({TPoint(r.left, r.top), TPoint(r.left, r.bottom), TPoint(r.right, r.bottom)});
    minTop = std::min(minTop, Cell.top);
  };
  const int firstCol = FPrintColumns.Items(First)->Index(), lastCol = FPrintColumns.Items(Last)->Index();
  int x = FLeft;
  for (int c = firstCol; c <= lastCol; ++c) {
    TTitleNode* leaf = FTitleLeaves[static_cast<size_t>(c)];
    if (leaf->Width <= 0) continue;
    const TRect cell(x, rowBottom - leaf->Height, x + leaf->Width, rowBottom);
    ApplyPrintFont(leaf->Column->Title()->Font());
    const bool image = HasTitleImage(leaf->Column);
    if (leaf->Column->Title()->Orientation() == tohVertical) {
      // The frame as for the others, the caption upwards and centred.
      drawCell(cell, String(), 0, 0);
      if (!image)
        WriteVerticalText(Mirror(cell), leaf->Text, taCenter, FTitleLineAllowance + FVInset, 0, FCounting);
    } else {
      drawCell(cell, image ? String() : leaf->Text, 0, 0);
    }
    if (image) DrawImage(FDBGridEh->TitleImages(), Mirror(cell), taCenter, leaf->Column->Title()->ImageIndex());
    // The groups above: drawn from their first child, or cut at the start
    // of a slice that begins inside them.
    TTitleNode* n = leaf;
    int nLeft = x, nTop = cell.top;
    bool sliceStart = c == firstCol;
    while (n->Parent && n->Parent != FTitleRoot.get()) {
      TTitleNode* p = n->Parent;
      const bool firstChild = p->Children.front().get() == n;
      if (!firstChild && !sliceStart) break;
      int cutLeft = 0;
      if (!firstChild)
        for (auto& ch : p->Children) {
          if (ch.get() == n) break;
          cutLeft += ch->Width;
        }
      const int full = nLeft + p->Width - cutLeft;
      const int right = std::min(full, sliceRight);
      ApplyPrintFont(FDBGridEh->TitleFont());
      const TRect groupCell(nLeft, nTop - p->Height, right, nTop);
      drawCell(groupCell, p->Text, cutLeft, full - right);
      nTop = groupCell.top;
      n = p;
    }
    x += leaf->Width;
  }
  const TRect top = Mirror(TRect(FLeft, minTop, x, rowBottom));
  AddLineRun({TPoint(top.left, top.top), TPoint(top.right, top.top), TPoint(top.right, top.bottom)});
  FCanvas->Brush()->SetColor(clWhite);
}

void TPrintDBGridEh::ComputeTitleBandHeight() {
  FTitleBandHeight = 0;
  if (FTitle->Count() == 0) return;
  ApplyPrintFont(FDBGridEh->TitleFont());
  const int dy = FDBGridEh->UseMultiTitle() ? RoundEven(FDBGridEh->VTitleMargin() * FKy / 2) : FVInset;
  const int width = ClippedWidthsBetween(0, FPrintColumns.Count() - 1);
  const String text = JoinedLines(FTitle.get());
  FTitleBandHeight = DrawTextInRect(TRect(0, 0, width, 0), false, FHInset, dy, text, taCenter, tlTopEh, true, false,
                                    0, 0, true, false, false);
}

void TPrintDBGridEh::DrawTitles(int Slice) {
  const int first = Slice == 0 ? 0 : FSliceEnds[static_cast<size_t>(Slice) - 1] + 1;
  const int last = FSliceEnds[static_cast<size_t>(Slice)];
  const int rowBottom = FTop + FVOffset, rowTop = rowBottom - FTitleHeight;
  if (FDBGridEh->UseMultiTitle() && FTitleRoot && last >= first) {
    DrawMultiTitles(first, last);
    DrawTitleBand(first, last);
    return;
  }
  const bool colored = Options.Contains(pghColored);
  const bool rtl = RightToLeft(), rtlReading = FDBGridEh->UseRightToLeftReading();
  int x = FLeft;
  for (int i = first; i <= last; ++i) {
    TColumnEh* col = FPrintColumns.Items(i);
    const TRect cell = Mirror(TRect(x, rowTop, x + FClipWidths[i], rowBottom));
    ApplyPrintFont(col->Title()->Font());
    if (colored) FCanvas->Brush()->SetColor(FDBGridEh->FixedColor());
    // A title image stands in for the caption; a vertical caption reads
    // upwards from the cell's bottom.
    const bool image = HasTitleImage(col);
    const String caption = image ? String() : LeafCaption(col->Title()->Caption(), FDBGridEh->UseMultiTitle());
    if (col->Title()->Orientation() == tohVertical)
      WriteVerticalText(cell, caption, col->Title()->Alignment(), 2 * FVInset, FHInset, FCounting);
    else
      DrawTextInRect(cell, colored, FHInset, FVInset, caption, col->Title()->Alignment(), tlTopEh, false,
                     col->Title()->EndEllipsis(), 0, 0, FCounting, rtl, rtlReading);
    if (image) DrawImage(FDBGridEh->TitleImages(), cell, col->Title()->Alignment(), col->Title()->ImageIndex());
    AddLineRun({TPoint(cell.left, cell.bottom), TPoint(cell.right, cell.bottom), TPoint(cell.right, cell.top)});
    x += FClipWidths[i];
  }
  const TRect row = Mirror(TRect(FLeft, rowTop, x, rowBottom));
  AddLineRun({TPoint(row.left, row.bottom), TPoint(row.left, row.top), TPoint(row.right, row.top)});
  FCanvas->Brush()->SetColor(clWhite);
  DrawTitleBand(first, last);
}

void TPrintDBGridEh::DrawTitleBand(int First, int Last) {
  if (FTitle->Count() == 0) return;
  const int bottom = FTop + FVOffset - FTitleHeight, top = bottom - FTitleBandHeight;
  const TRect band = Mirror(TRect(FLeft, top, FLeft + ClippedWidthsBetween(First, Last), bottom));
  ApplyPrintFont(FDBGridEh->TitleFont());
  const bool colored = Options.Contains(pghColored);
  if (colored) FCanvas->Brush()->SetColor(FDBGridEh->FixedColor());
  const int dy = FDBGridEh->UseMultiTitle() ? RoundEven(FDBGridEh->VTitleMargin() * FKy / 2) : FVInset;
  const String text = JoinedLines(FTitle.get());
  DrawTextInRect(band, colored, 0, dy, text, taCenter, tlTopEh, true, false,
                 FHInset - ClippedWidthsBetween(0, First - 1),
                 FHInset - ClippedWidthsBetween(Last + 1, FPrintColumns.Count() - 1), FCounting, RightToLeft(),
                 FDBGridEh->UseRightToLeftReading());
  AddLineRun({TPoint(band.left, band.bottom), TPoint(band.left, band.top), TPoint(band.right, band.top),
              TPoint(band.right, band.bottom)});
  FCanvas->Brush()->SetColor(clWhite);
}
