// Images in the data grid's cells: a column's image list and the image of
// each cell, the cell parameters the column's handler may change, fitting a
// column's width to its data, and the routines that write a shortened text
// or a clipped image into a cell.
#include <algorithm>

#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhUtils.h"
#include "rtl/Utf8.h"
#include "vcl/ImgList.h"

// ===========================================================================
// Column images

// The list as long as it lives: a freed list clears the link's sender, also
// for a column outside a grid.
TCustomImageList* TColumnEh::ImageList() const {
  return FImageChangeLink && FImageChangeLink->Sender ? FImageList : nullptr;
}

void TColumnEh::SetImageList(TCustomImageList* Value) {
  if (ImageList() == Value) return;
  if (!FImageChangeLink) {
    FImageChangeLink = std::make_unique<TChangeLink>();
    FImageChangeLink->OnChange = TNotifyEvent(this, &TColumnEh::ImageListChanged);
  }
  if (TCustomImageList* old = FImageChangeLink->Sender) old->UnRegisterChanges(FImageChangeLink.get());
  FImageList = Value;
  TCustomDBGridEh* g = Grid();
  if (Value) {
    Value->RegisterChanges(FImageChangeLink.get());
    // The grid hears when the list goes and drops it from its columns.
    if (g) Value->FreeNotification(g);
  }
  if (g) g->Invalidate();
}

void TColumnEh::ImageListChanged(TObject*) {
  if (TCustomDBGridEh* g = Grid()) g->Invalidate();
}

void TColumnEh::SetShowImageAndText(bool Value) {
  if (FShowImageAndText == Value) return;
  FShowImageAndText = Value;
  NotifyChanged(false);
}

void TColumnEh::SetOnGetCellParams(TGetColCellParamsEventEh Value) {
  if (FOnGetCellParams == Value) return;
  FOnGetCellParams = Value;
  if (TCustomDBGridEh* g = Grid()) g->Invalidate();
}

int TColumnEh::GetCellImageIndex() const {
  TField* f = GetBoundField();
  if (!f) return -1;
  int index = -1;
  if (FKeyList->Count() > 0) {
    index = FKeyList->IndexOf(f->Text());
  } else if (FPickList->Count() > 0) {
    index = FPickList->IndexOf(f->Text());
  } else {
    NumberImageIndex(f, index);
  }
  return index == -1 ? FNotInKeyListIndex : index;
}

void TColumnEh::FillCellParams(TColCellParamsEh& Params) const {
  Params.Row = -1;
  Params.Col = -1;
  Params.State = TGridDrawState();
  Params.Font = Font();
  Params.Background = Color();
  Params.Alignment = Alignment();
  Params.ImageIndex = GetCellImageIndex();
  Params.Text = GetDisplayedText();
  Params.CheckboxState = CheckboxState();
  Params.ReadOnly = ReadOnly();
}

void TColumnEh::FireGetCellParams(bool EditMode, TColCellParamsEh& Params) {
  if (FOnGetCellParams) FOnGetCellParams(this, EditMode, &Params);
}

void TColumnEh::FitWidthToData() {
  if (TCustomDBGridEh* g = Grid()) g->FitColumnWidths({this});
}

// ===========================================================================
// Text and image routines

String ShortenText(const String& Text, TCanvas* Canvas, int MaxWidth) {
  String result = Text;
  const size_t length = Utf8Count(Text);
  // The first shortening takes two characters off for the dots, each
  // further one a character more.
  for (size_t i = 1; i <= length && Canvas->TextWidth(result) > MaxWidth; ++i)
    result = Text.substr(0, Utf8Offset(Text, length > i + 1 ? length - i - 1 : 0)) + "...";
  return result;
}

void DrawImageClipped(TCustomImageList* Images, TBitmap* Bitmap, TCanvas* Canvas, TAlignment Alignment, int OffsetX,
                      int ImageIndex, const TRect& Rect) {
  if (!Images && !Bitmap) return;
  if (Images && (ImageIndex < 0 || ImageIndex >= Images->Count())) return;
  const int w = Images ? Images->Width() : Bitmap->Width();
  const int h = Images ? Images->Height() : Bitmap->Height();
  int x = (Rect.left + Rect.right - w) / 2 + OffsetX;
  if (Alignment == taLeftJustify) x = Rect.left + OffsetX;
  else if (Alignment == taRightJustify) x = Rect.right - w + OffsetX;
  const int y = (Rect.top + Rect.bottom - h) / 2;
  auto draw = [&] {
    if (Images) Images->Draw(Canvas, x, y, ImageIndex, true);
    else Canvas->Draw(x, y, Bitmap);
  };
  if (x >= Rect.left && y >= Rect.top && x + w <= Rect.right && y + h <= Rect.bottom) {
    draw();
    return;
  }
  // A larger image is cut at the cell; the canvas clip is as it was after.
  HDC dc = Canvas->Handle();
  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  const bool hadClip = GetClipRgn(dc, saved) == 1;
  IntersectClipRect(dc, Rect.left, Rect.top, Rect.right, Rect.bottom);
  try {
    draw();
  } catch (...) {
    SelectClipRgn(dc, hadClip ? saved : nullptr);
    DeleteObject(saved);
    throw;
  }
  SelectClipRgn(dc, hadClip ? saved : nullptr);
  DeleteObject(saved);
}
