// A memory bitmap selected into a memory DC, with pixel access for checks.
#pragma once

#include <string>
#include <vector>

#include "gdi/Gdi.h"
#include "gdi/GdiSurface.h"

struct MemCanvas {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  int w, h;
  MemCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : w(width), h(height) {
    dc = CreateCompatibleDC(nullptr);
    bmp = GdiCreateSurfaceBitmap(width, height, fill);
    old = SelectObject(dc, bmp);
  }
  ~MemCanvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  // The bitmap's own pixel, regardless of the DC's clip and mapping.
  COLORREF At(int x, int y) const {
    GdiPixels px;
    if (!GdiGetBitmapPixels(bmp, &px) || x < 0 || y < 0 || x >= px.width || y >= px.height) return CLR_INVALID;
    std::uint32_t v = px.data[y * (px.stride / 4) + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  std::vector<COLORREF> All() const {
    std::vector<COLORREF> v;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) v.push_back(At(x, y));
    return v;
  }
  // Rows of characters, one per pixel: the key's character for each colour.
  std::vector<std::string> Map(const std::vector<std::pair<COLORREF, char>>& key) const {
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
      std::string r;
      for (int x = 0; x < w; ++x) {
        char c = '?';
        for (auto& [col, ch] : key)
          if (At(x, y) == col) c = ch;
        r += c;
      }
      rows.push_back(r);
    }
    return rows;
  }
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += At(x, y) == c;
    return n;
  }
  // Bounding box of pixels not equal to `bg`.
  RECT Ink(COLORREF bg) const {
    RECT r{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (At(x, y) != bg) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    if (r.right < 0) return {};
    return r;
  }
};
