/*
 * Draws small generated images through a TImageList onto plain bitmaps and reads single pixels
 * back. Strip makes the input, a row of 8 x 8 cells with a dot in the middle, and Target the
 * background that shows through wherever nothing is painted. Within a cell, pixel 0,0 lies in the
 * border and 3,3 in the dot, so these two points tell transparent from opaque. Other tests count
 * change notifications and check who destroys a shared handle.
 */
#include <gtest/gtest.h>

#include <memory>

#include "vcl/ImgList.h"

namespace {

// FillRect leaves out the right and bottom edges, so each dot covers 2 to 5 in its cell; for image
// 1 that is x 10 to 13 of the strip. Callers often pass a temporary's pointer, which dies at the
// end of that statement.
std::unique_ptr<TBitmap> Strip(int images, TColor back, TColor dot) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(8 * images, 8);
  b->Canvas()->Brush()->SetColor(back);
  b->Canvas()->FillRect(Rect(0, 0, 8 * images, 8));
  for (int i = 0; i < images; ++i) {
    b->Canvas()->Brush()->SetColor(dot);
    b->Canvas()->FillRect(Rect(8 * i + 2, 2, 8 * i + 6, 6));
  }
  return b;
}

std::unique_ptr<TBitmap> Target(TColor fill) {
  auto t = std::make_unique<TBitmap>();
  t->SetSize(10, 10);
  t->Canvas()->Brush()->SetColor(fill);
  t->Canvas()->FillRect(Rect(0, 0, 10, 10));
  return t;
}

struct Counter : TObject {
  int n = 0;
  void Hit(TObject*) { ++n; }
};

TEST(ImageList, AddMaskedDrawsTransparently) {
  TImageList list(nullptr, 8, 8);
  auto strip = Strip(3, clFuchsia, clBlue);
  EXPECT_EQ(list.AddMasked(strip.get(), clFuchsia), 0);
  EXPECT_EQ(list.Count(), 3);
  auto t = Target(clGreen);
  // Drawn at 1,1, so target pixel 1,1 is the cell's masked corner and 4,4 is its pixel 3,3, inside
  // the dot.
  list.Draw(t->Canvas(), 1, 1, 2);
  EXPECT_EQ(t->Canvas()->Pixels(1, 1), clGreen);  // the mask colour shows the background
  EXPECT_EQ(t->Canvas()->Pixels(4, 4), clBlue);
  // With a background colour the transparent part takes it.
  list.SetBkColor(clYellow);
  auto u = Target(clGreen);
  list.Draw(u->Canvas(), 1, 1, 0);
  EXPECT_EQ(u->Canvas()->Pixels(1, 1), clYellow);
  // Out of range draws nothing.
  auto v = Target(clGreen);
  list.Draw(v->Canvas(), 0, 0, 7);
  EXPECT_EQ(v->Canvas()->Pixels(4, 4), clGreen);
}

TEST(ImageList, ReplaceDeleteMoveAndNotifications) {
  TImageList list(nullptr, 8, 8);
  Counter c;
  TChangeLink link;
  link.OnChange = TNotifyEvent(&c, &Counter::Hit);
  list.RegisterChanges(&link);
  list.AddMasked(Strip(2, clFuchsia, clBlue).get(), clFuchsia);
  list.Replace(1, Strip(1, clWhite, clRed).get(), nullptr);
  auto t = Target(clGreen);
  list.Draw(t->Canvas(), 0, 0, 1);
  EXPECT_EQ(t->Canvas()->Pixels(3, 3), clRed);
  // Brings the red image to the front, so the Delete(0) below removes it and leaves the blue one.
  list.Move(1, 0);
  auto u = Target(clGreen);
  list.Draw(u->Canvas(), 0, 0, 0);
  EXPECT_EQ(u->Canvas()->Pixels(3, 3), clRed);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_THROW(list.Delete(5), EInvalidOperation);
  // One call each for AddMasked, Replace, Move and the first Delete; the Delete that threw adds
  // none.
  EXPECT_EQ(c.n, 4);
  list.BeginUpdate();
  list.Clear();
  list.AddMasked(Strip(1, clFuchsia, clBlue).get(), clFuchsia);
  // Clear and AddMasked are held back until EndUpdate, which reports both as a single change.
  EXPECT_EQ(c.n, 4);
  list.EndUpdate();
  EXPECT_EQ(c.n, 5);
  list.UnRegisterChanges(&link);
  list.Clear();
  EXPECT_EQ(c.n, 5);
}

TEST(ImageList, SelectedBlendMaskAndDisabledLooks) {
  TImageList list(nullptr, 8, 8);
  list.AddMasked(Strip(1, clFuchsia, clBlue).get(), clFuchsia);
  // Selected: half way to the highlight colour.
  auto s = Target(clWhite);
  list.Draw(s->Canvas(), 0, 0, 0, dsSelected, itImage);
  TColor p = s->Canvas()->Pixels(3, 3);
  COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
  // The dot's blue channel is 255, so a highlight blue of 215 would give (255 + 215) / 2 = 235.
  EXPECT_EQ(GetBValue(p), (255 + GetBValue(hi)) / 2);
  // The mask: black where the image is, white where it is transparent.
  auto m = Target(clGreen);
  list.Draw(m->Canvas(), 0, 0, 0, dsNormal, itMask);
  EXPECT_EQ(m->Canvas()->Pixels(3, 3), clBlack);
  EXPECT_EQ(m->Canvas()->Pixels(0, 0), clWhite);
  // Disabled: only shadow and highlight colours over the background.
  auto d = Target(clBtnFace);
  list.Draw(d->Canvas(), 0, 0, 0, false);
  EXPECT_EQ(static_cast<COLORREF>(d->Canvas()->Pixels(3, 3)), GetSysColor(COLOR_BTNSHADOW));
  // The dot ends at 5, so 6,6 is reached only by the highlight copy, shifted one pixel down and
  // right.
  EXPECT_EQ(static_cast<COLORREF>(d->Canvas()->Pixels(6, 6)), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(static_cast<COLORREF>(d->Canvas()->Pixels(0, 0)), GetSysColor(COLOR_BTNFACE));
  // The handle functions with explicit colours.
  auto e = Target(clGreen);
  // A zero width and height draw the whole image; the explicit yellow fills its transparent
  // pixels.
  ImageList_DrawEx(list.Handle(), 0, e->Canvas()->Handle(), 0, 0, 0, 0, RGB(255, 255, 0), CLR_NONE, ILD_NORMAL);
  EXPECT_EQ(e->Canvas()->Pixels(0, 0), clYellow);
  EXPECT_EQ(e->Canvas()->Pixels(3, 3), clBlue);
}

TEST(ImageList, SharedHandlesOutliveTheirLists) {
  HIMAGELIST h = ImageList_Create(8, 8, ILC_MASK | ILC_COLOR32, 4, 4);
  {
    TImageList a(nullptr);
    // With this set, the list's destructor leaves the handle alone, so h still holds its image
    // after the block.
    a.ShareImages = true;
    a.SetHandle(h);
    EXPECT_EQ(a.Width(), 8);
    a.AddMasked(Strip(1, clFuchsia, clBlue).get(), clFuchsia);
  }
  EXPECT_EQ(ImageList_GetImageCount(h), 1);
  TImageList b(nullptr);
  b.ShareImages = true;
  b.SetHandle(h);
  TBitmap bmp;
  b.GetBitmap(0, &bmp);
  EXPECT_EQ(bmp.Canvas()->Pixels(3, 3), clBlue);
  EXPECT_EQ(bmp.Canvas()->Pixels(0, 0), clWindow == clWindow ? static_cast<TColor>(ColorToRGB(clWindow)) : 0);
  EXPECT_TRUE(ImageList_Destroy(h));
  EXPECT_FALSE(ImageList_Destroy(h));
}

TEST(ImageList, PublishedPropertiesAndAssign) {
  TImageList a(nullptr);
  // The size must be set before the strip is added, since it decides the cutting: 16 pixels make
  // two images.
  SetOrdProp(&a, "Width", 8);
  SetOrdProp(&a, "Height", 8);
  SetEnumProp(&a, "DrawingStyle", "dsTransparent");
  EXPECT_EQ(a.Width(), 8);
  EXPECT_EQ(a.DrawingStyle(), dsTransparent);
  a.AddMasked(Strip(2, clFuchsia, clBlue).get(), clFuchsia);
  TImageList b(nullptr);
  b.Assign(&a);
  EXPECT_EQ(b.Count(), 2);
  EXPECT_EQ(b.Width(), 8);
}

}  // namespace
