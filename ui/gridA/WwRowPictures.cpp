/*
 * Stacks equal row-sized slots in one memory bitmap and copies rows between them and a device
 * context. Prepare comes first: until it has succeeded FDC is null and the key lists are empty, so
 * Put finds nothing and Take returns at once. Take and Put both stamp the slot they touch from
 * FClock, so the lowest stamp marks the slot to reuse next.
 */
#include "WwRowPictures.h"

#include <algorithm>

TwwRowPictures::~TwwRowPictures() { Release(); }

void TwwRowPictures::Release() {
  if (FDC) {
    // The former bitmap goes back first, because a bitmap still selected into a device context
    // cannot be deleted.
    SelectObject(FDC, FOldBitmap);
    DeleteDC(FDC);
  }
  if (FBitmap) DeleteObject(FBitmap);
  FDC = nullptr;
  FBitmap = nullptr;
  FOldBitmap = nullptr;
  FKeys.clear();
  FUsed.clear();
}

void TwwRowPictures::Clear() {
  std::fill(FKeys.begin(), FKeys.end(), String());
  std::fill(FUsed.begin(), FUsed.end(), 0);
}

void TwwRowPictures::Prepare(HDC Reference, int Width, int Height, int Count) {
  if (Width <= 0 || Height <= 0 || Count <= 0) {
    Release();
    return;
  }
  if (FDC && Width == FWidth && Height == FHeight && Count == this->Count()) return;
  Release();
  // A 32-bit section, not a bitmap compatible with the window: a slot is
  // always drawn before it is read, so the pixels need no painting first
  // (a compatible bitmap is painted black, all of it, when made).
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = Width;
  info.bmiHeader.biHeight = -Height * Count;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  FDC = CreateCompatibleDC(Reference);
  FBitmap = CreateDIBSection(Reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!FDC || !FBitmap) {
    Release();
    return;
  }
  FOldBitmap = SelectObject(FDC, FBitmap);
  FWidth = Width;
  FHeight = Height;
  FKeys.assign(static_cast<std::size_t>(Count), String());
  FUsed.assign(static_cast<std::size_t>(Count), 0);
}

int TwwRowPictures::Find(const String& Key) const {
  for (std::size_t i = 0; i < FKeys.size(); ++i)
    if (!FKeys[i].empty() && FKeys[i] == Key) return static_cast<int>(i);
  return -1;
}

bool TwwRowPictures::Put(const String& Key, HDC Dest, int Y) {
  const int slot = Key.empty() ? -1 : Find(Key);
  if (slot < 0) return false;
  if (!BitBlt(Dest, 0, Y, FWidth, FHeight, FDC, 0, slot * FHeight, SRCCOPY)) return false;
  FUsed[static_cast<std::size_t>(slot)] = ++FClock;
  ++FPuts;
  return true;
}

void TwwRowPictures::Take(const String& Key, HDC Source, int Y) {
  if (!FDC || Key.empty()) return;
  int slot = Find(Key);
  // Free slots carry stamp 0 and used ones start at 1, so free slots go first: with stamps 3, 0, 2
  // slot 1 is taken.
  if (slot < 0)
    slot = static_cast<int>(std::min_element(FUsed.begin(), FUsed.end()) - FUsed.begin());
  if (!BitBlt(FDC, 0, slot * FHeight, FWidth, FHeight, Source, 0, Y, SRCCOPY)) {
    // After a failed copy the slot's pixels match no known key, so it is freed, even if it held
    // another row.
    FKeys[static_cast<std::size_t>(slot)].clear();
    FUsed[static_cast<std::size_t>(slot)] = 0;
    return;
  }
  FKeys[static_cast<std::size_t>(slot)] = Key;
  FUsed[static_cast<std::size_t>(slot)] = ++FClock;
}
