// The grid printer's images, tree elements and turned titles: cell and
// title images scaled to the page and clipped to their cells, the tree lines
// and node buttons of a grid that shows its dataset as a tree, and titles
// written upwards.
#include <algorithm>

#include "gridB/PrnDbgeh.h"
#include "gridB/ToolCtrlsEh.h"
#include "vcl/ImgList.h"

namespace {
// The width of one tree element on the grid's screen.
constexpr int TreeElementWidth = 18;
}  // namespace

bool TPrintDBGridEh::HasTitleImage(TColumnEh* Column) const {
  return FDBGridEh->TitleImages() && Column->Title()->ImageIndex() != -1;
}

void TPrintDBGridEh::DrawImage(TCustomImageList* Images, const TRect& R, TAlignment Alignment, int Index) {
  if (FCounting || !Images || Index < 0 || Index >= Images->Count()) return;
  const int iw = Images->Width(), ih = Images->Height();
  const int w = static_cast<int>(iw * FKx), h = static_cast<int>(ih * FKy);
  if (w <= 0 || h <= 0) return;
  int x = (R.left + R.right - w) / 2;
  if (Alignment == taLeftJustify) x = R.left;
  else if (Alignment == taRightJustify) x = R.right - w;
  const int y = (R.top + R.bottom - h) / 2;
  // The image on the cell's colour, copied onto the page at its scale.
  TBitmap image;
  image.SetSize(iw, ih);
  image.Canvas()->Brush()->SetColor(FCanvas->Brush()->Color());
  image.Canvas()->FillRect(TRect(0, 0, iw, ih));
  Images->Draw(image.Canvas(), 0, 0, Index, true);
  HDC dc = FCanvas->Handle();
  const bool inside = x >= R.left && y >= R.top && x + w <= R.right && y + h <= R.bottom;
  HRGN saved = nullptr;
  bool hadClip = false;
  if (!inside) {
    saved = CreateRectRgn(0, 0, 0, 0);
    hadClip = GetClipRgn(dc, saved) == 1;
    IntersectClipRect(dc, R.left, R.top, R.right, R.bottom);
  }
  StretchBlt(dc, x, y, w, h, image.Canvas()->Handle(), 0, 0, iw, ih, SRCCOPY);
  if (saved) {
    SelectClipRgn(dc, hadClip ? saved : nullptr);
    DeleteObject(saved);
  }
}

int TPrintDBGridEh::TreeAreaWidth(TColumnEh* Column) {
  // Trees print only from a dataset that offers its tree to a grid using
  // it, and not under footers.
  IMemTableEh* tree = FDBGridEh->UseMemTable ? FDBGridEh->MemTable() : nullptr;
  if (!tree || !tree->IsTreeView() || FDBGridEh->FooterRowCount() > 0) return 0;
  return FDBGridEh->NodeAreaWidth(Column->Index());
}

void TPrintDBGridEh::DrawTreeElements(const TRect& R) {
  IMemTableEh* tree = FDBGridEh->MemTable();
  if (FCounting || !tree) return;
  const int level = tree->NodeLevel();
  const int step = static_cast<int>(TreeElementWidth * FKx);
  const TColor brush = FCanvas->Brush()->Color();
  for (int i = 1; i <= level; ++i) {
    const TRect box(R.left + (i - 1) * step, R.top, R.left + i * step, R.bottom);
    FCanvas->Brush()->SetColor(brush);
    FCanvas->FillRect(box);
    const int kind = TreeElementKind(tree, i, level);
    if (kind >= 0) DrawTreeGlyph(FCanvas, box, kind, false, FKy, FKx, false);
  }
  FCanvas->Brush()->SetColor(brush);
}

int TPrintDBGridEh::WriteVerticalText(const TRect& R, const String& Text, TAlignment Alignment, int MarginY,
                                      int OffsetX, bool Measure) {
  const int along = FCanvas->TextWidth(Text);
  if (Measure) return along;
  const int across = FCanvas->TextHeight("Wg");
  int x = (R.left + R.right - across) / 2;
  if (Alignment == taLeftJustify) x = R.left + OffsetX;
  else if (Alignment == taRightJustify) x = R.right - across;
  const int y = R.bottom - MarginY;
  HDC dc = FCanvas->Handle();
  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  const bool hadClip = GetClipRgn(dc, saved) == 1;
  IntersectClipRect(dc, R.left, R.top, R.right, R.bottom);
  FCanvas->Font()->SetOrientation(900);
  const TBrushStyle style = FCanvas->Brush()->Style();
  FCanvas->Brush()->SetStyle(bsClear);
  FCanvas->TextOut(x, y, Text);
  FCanvas->Brush()->SetStyle(style);
  FCanvas->Font()->SetOrientation(0);
  SelectClipRgn(dc, hadClip ? saved : nullptr);
  DeleteObject(saved);
  return along;
}
