// Inside the control library: the image-list functions the item controls
// draw with. They belong to the class library's image lists, which link
// above this library; a program that has an image-list handle to give a
// control has linked them, so the references are weak and a control
// without image lists needs none of them.
#pragma once

#include "rtl/WinTypes.h"

BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdc, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF rgbFg,
                      UINT style) __attribute__((weak));
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) __attribute__((weak));
int ImageList_GetImageCount(HIMAGELIST himl) __attribute__((weak));
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) __attribute__((weak));
int ImageList_Add(HIMAGELIST himl, HBITMAP image, HBITMAP mask) __attribute__((weak));

namespace comctl_images {

// ILD_ values of the image lists.
constexpr UINT kNormal = 0x0000;
constexpr UINT kTransparent = 0x0001;
constexpr UINT kSelected = 0x0004;
constexpr UINT kColor24 = 0x0018;

inline bool Size(HIMAGELIST list, int* cx, int* cy) {
  *cx = *cy = 0;
  if (!list || !ImageList_GetIconSize) return false;
  return ImageList_GetIconSize(list, cx, cy) != FALSE;
}

inline int Count(HIMAGELIST list) {
  if (!list || !ImageList_GetImageCount) return 0;
  return ImageList_GetImageCount(list);
}

// Draws image `i` transparently, blended with the highlight when selected;
// `overlay` (1-based, 0 none) goes into the style's overlay bits.
inline void Draw(HIMAGELIST list, int i, HDC dc, int x, int y, bool selected, UINT overlay = 0) {
  if (!list || !ImageList_DrawEx || i < 0 || i >= Count(list)) return;
  UINT style = kTransparent | (selected ? kSelected : kNormal) | ((overlay & 0xF) << 8);
  ImageList_DrawEx(list, i, dc, x, y, 0, 0, 0xFFFFFFFF, 0xFF000000, style);
}

}  // namespace comctl_images
