// The navigator's glyphs: one 18 x 18, 16-colour picture per button style,
// drawn here on a grid of colour letters and registered at start-up as the
// program's bitmap resources "WW_DBN_<STYLE>_ENABLED" and "..._DISABLED".
// The disabled picture is the enabled one's shape in grey with a white
// shadow one pixel down and right, as disabled glyphs are drawn.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "wwDBNavigator.h"

namespace {

constexpr int kSize = 18;
using TGrid = std::array<std::array<char, kSize>, kSize>;

// The 16 colours of the pictures; '.' (fuchsia) is the transparent colour.
struct TPaletteEntry {
  char Letter;
  std::uint8_t R, G, B;
};
constexpr TPaletteEntry kPalette[16] = {
    {'k', 0, 0, 0},       {'r', 128, 0, 0},   {'g', 0, 128, 0},     {'y', 128, 128, 0},
    {'b', 0, 0, 128},     {'p', 128, 0, 128}, {'t', 0, 128, 128},   {'s', 192, 192, 192},
    {'d', 128, 128, 128}, {'R', 255, 0, 0},   {'G', 0, 255, 0},     {'Y', 255, 255, 0},
    {'B', 0, 0, 255},     {'.', 255, 0, 255}, {'c', 0, 255, 255},   {'w', 255, 255, 255},
};

int PaletteIndex(char letter) {
  for (int i = 0; i < 16; ++i)
    if (kPalette[i].Letter == letter) return i;
  return 13;
}

TGrid Empty() {
  TGrid g;
  for (auto& row : g) row.fill('.');
  return g;
}

void Put(TGrid& g, int x, int y, char c) {
  if (x >= 0 && x < kSize && y >= 0 && y < kSize) g[y][x] = c;
}

void Fill(TGrid& g, int x1, int y1, int x2, int y2, char c) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) Put(g, x, y, c);
}

// A solid triangle pointing left with its tip at column `tip`, rows 8 and 9,
// five columns deep and ten rows high at its base.
void TriangleLeft(TGrid& g, int tip, char c) {
  for (int j = 0; j < 5; ++j) Fill(g, tip + j, 8 - j, tip + j, 9 + j, c);
}

// A line `width` pixels thick from (x1, y1) to (x2, y2).
void Line(TGrid& g, double x1, double y1, double x2, double y2, double width, char c) {
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double dx = x2 - x1, dy = y2 - y1;
      const double len2 = dx * dx + dy * dy;
      double t = len2 > 0 ? ((px - x1) * dx + (py - y1) * dy) / len2 : 0;
      t = t < 0 ? 0 : (t > 1 ? 1 : t);
      const double ex = x1 + t * dx - px, ey = y1 + t * dy - py;
      if (ex * ex + ey * ey <= width * width / 4) Put(g, x, y, c);
    }
}

// A ring (inner < distance <= outer) or disc (inner < 0) around (cx, cy).
void Ring(TGrid& g, double cx, double cy, double inner, double outer, char c) {
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d <= outer && d > inner) Put(g, x, y, c);
    }
}

TGrid Mirror(const TGrid& g) {
  TGrid m;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) m[y][x] = g[y][kSize - 1 - x];
  return m;
}

// A bookmark ribbon hanging from the top with a notch at its foot.
void Ribbon(TGrid& g, char c) {
  Fill(g, 5, 2, 12, 15, c);
  for (int j = 0; j < 3; ++j) Fill(g, 8 - j, 15 - j, 9 + j, 15 - j, '.');
}

void Magnifier(TGrid& g, double cx, double cy, double r) {
  Ring(g, cx, cy, -1, r - 1.2, 'c');
  Ring(g, cx, cy, r - 1.2, r, 'k');
  Line(g, cx + r * 0.7, cy + r * 0.7, cx + r * 0.7 + 4.5, cy + r * 0.7 + 4.5, 2.6, 'y');
}

TGrid Enabled(TwwNavButtonStyle style) {
  TGrid g = Empty();
  switch (style) {
    case nbsFirst:
      Fill(g, 5, 4, 6, 13, 'k');
      TriangleLeft(g, 8, 'k');
      break;
    case nbsPrior:
      TriangleLeft(g, 6, 'k');
      break;
    case nbsNext:
      return Mirror(Enabled(nbsPrior));
    case nbsLast:
      return Mirror(Enabled(nbsFirst));
    case nbsPriorPage:
      TriangleLeft(g, 4, 'k');
      TriangleLeft(g, 9, 'k');
      break;
    case nbsNextPage:
      return Mirror(Enabled(nbsPriorPage));
    case nbsInsert:
      Fill(g, 8, 3, 9, 14, 'g');
      Fill(g, 3, 8, 14, 9, 'g');
      break;
    case nbsDelete:
      Fill(g, 3, 8, 14, 9, 'r');
      break;
    case nbsEdit:
      Line(g, 5.5, 12.5, 13, 5, 3.4, 'y');
      Line(g, 12, 4, 14, 6, 3.4, 'R');
      Line(g, 3, 15, 5, 13, 2, 'k');
      break;
    case nbsPost:
      Line(g, 3.5, 9.5, 7.5, 13.5, 2.4, 'g');
      Line(g, 7.5, 13.5, 14.5, 4, 2.4, 'g');
      break;
    case nbsCancel:
      Line(g, 4.5, 4.5, 13.5, 13.5, 2.4, 'R');
      Line(g, 13.5, 4.5, 4.5, 13.5, 2.4, 'R');
      break;
    case nbsRefresh: {
      Ring(g, 9, 9.5, 3.6, 5.8, 'g');
      Fill(g, 10, 2, 15, 7, '.');
      // the arrow head at the ring's open end
      for (int j = 0; j < 4; ++j) Fill(g, 10 + j, 2 + j, 10 + j, 8 - j, 'g');
      break;
    }
    case nbsSaveBookmark:
      Ribbon(g, 'R');
      Fill(g, 8, 5, 9, 10, 'w');
      Fill(g, 6, 7, 11, 8, 'w');
      break;
    case nbsRestoreBookmark:
      Ribbon(g, 'b');
      for (int j = 0; j < 3; ++j) Fill(g, 7 + j, 7 - j, 7 + j, 8 + j, 'w');
      Fill(g, 10, 7, 11, 8, 'w');
      break;
    case nbsFilterDialog:
      for (int y = 3; y <= 8; ++y) Fill(g, 2 + (y - 3), y, 15 - (y - 3), y, 'b');
      Fill(g, 4, 4, 13, 4, 'c');
      Fill(g, 7, 9, 10, 14, 'b');
      Fill(g, 8, 9, 9, 13, 'c');
      break;
    case nbsRecordViewDialog:
      Fill(g, 2, 3, 15, 14, 'k');
      Fill(g, 3, 4, 14, 13, 'w');
      Fill(g, 3, 4, 14, 5, 'b');
      for (int y : {7, 9, 11}) {
        Fill(g, 4, y, 6, y, 'd');
        Fill(g, 8, y, 13, y, 'B');
      }
      break;
    case nbsLocateDialog:
      Magnifier(g, 7.5, 7.5, 5);
      break;
    case nbsSearchDialog:
      for (int y : {3, 6, 9, 12}) Fill(g, 1, y, 8, y, 'd');
      Magnifier(g, 10.5, 9, 4.2);
      break;
    case nbsCustom:
      break;
  }
  return g;
}

TGrid Disabled(const TGrid& e) {
  TGrid g = Empty();
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (e[y][x] != '.') Put(g, x + 1, y + 1, 'w');
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (e[y][x] != '.') g[y][x] = 'd';
  return g;
}

void Put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& b, unsigned v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A 4-bit BMP file of the grid, bottom row first.
std::vector<std::uint8_t> Bmp(const TGrid& g) {
  const unsigned stride = 12;  // 18 pixels of 4 bits = 9 bytes, padded to 4
  const unsigned pixels = stride * kSize;
  const unsigned offset = 14 + 40 + 16 * 4;
  std::vector<std::uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, offset + pixels);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, kSize);
  Put32(b, kSize);
  Put16(b, 1);
  Put16(b, 4);
  Put32(b, 0);
  Put32(b, pixels);
  Put32(b, 3780);
  Put32(b, 3780);
  Put32(b, 16);
  Put32(b, 0);
  for (const TPaletteEntry& p : kPalette) {
    b.push_back(p.B);
    b.push_back(p.G);
    b.push_back(p.R);
    b.push_back(0);
  }
  for (int y = kSize - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < kSize; ++x) {
      const int i = PaletteIndex(g[y][x]);
      row[x / 2] |= x % 2 == 0 ? static_cast<std::uint8_t>(i << 4) : static_cast<std::uint8_t>(i);
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

bool RegisterNavGlyphResources() {
  for (int s = nbsFirst; s < nbsCustom; ++s) {
    const auto style = static_cast<TwwNavButtonStyle>(s);
    const TGrid enabled = Enabled(style);
    const std::vector<std::uint8_t> on = Bmp(enabled), off = Bmp(Disabled(enabled));
    RegisterBitmapResource(NavButtonGlyphStem(style) + "_ENABLED", on.data(), on.size());
    RegisterBitmapResource(NavButtonGlyphStem(style) + "_DISABLED", off.data(), off.size());
  }
  return true;
}

}  // namespace

// The unit start-up of the navigator: its glyphs become resources at once.
void RegisterNavGlyphs() {
  static const bool registered = RegisterNavGlyphResources();
  (void)registered;
}
