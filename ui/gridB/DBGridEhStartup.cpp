// What every data grid of the program shares: the key combinations and
// colours of incremental search, the images of the indicator column and of
// the sort markers (from the grid's bitmap resources), the cell parameters
// shared while painting, and the switch that keeps grids from buffering
// their painting.
#include <cstdint>

#include "gridB/DBGridEh.h"
#include "vcl/ActnList.h"
#include "vcl/ImgList.h"

TShortCut IncSearchKey = ShortCut('F', TShiftState{ssCtrl});
TShortCut IncSearchNextKey = ShortCut(VK_RETURN, TShiftState{ssCtrl});
TShortCut IncSearchPriorKey = ShortCut(VK_RETURN, TShiftState{ssCtrl, ssShift});
TShortCut CopyPriorValueKey = ShortCut(222, TShiftState{ssCtrl});
TShortCut FindDialogKey = ShortCut('F', TShiftState{ssCtrl});
int IncSearchTimeOut = 1500;
TColor IncSearchColor = clYellow;
TColor IncSearchTextColor = clBlack;
bool NoBufferedPaint = false;

namespace {

// The pictures of the grid's bitmaps, one character a pixel: '#' black,
// '+' white, '-' grey, '.' the transparent colour of the bitmap, 'o' its
// other background.
struct Picture {
  const char* name;
  int width, height;
  TColor transparent;
  const char* rows[11];
};

const Picture kPictures[] = {
    // The current record: an arrow pointing at the row.
    {"DBGARROWEH", 6, 11, clWhite,
     {"......", "#.....", "##....", "###...", "####..", "#####.", "####..", "###...", "##....", "#.....", "......"}},
    // Being edited: a pencil.
    {"DBEDITEH", 6, 11, clWhite,
     {"......", "...##.", "..#+#.", "..#+#.", ".#+#..", ".#+#..", "#+#...", "#+#...", "##....", "#.....", "......"}},
    // Being inserted: an asterisk.
    {"DBINSERTEH", 6, 11, clWhite,
     {"......", "......", "..#...", "#.#.#.", ".###..", "#####.", ".###..", "#.#.#.", "..#...", "......", "......"}},
    {"DBMULTIDOTEH", 6, 11, clWhite,
     {"......", "......", "......", "......", ".##...", "####..", "####..", ".##...", "......", "......", "......"}},
    {"DBMULTIARROWEH", 6, 11, clWhite,
     {"......", "#.....", "##....", "###...", "#+##..", "#++##.", "#+##..", "###...", "##....", "#.....", "......"}},
    // The current record on a highlighted row: a white arrow edged black.
    {"DBGARROWEHW", 6, 11, clTeal,
     {"......", "#.....", "##....", "#+#...", "#++#..", "#+++#.", "#++#..", "#+#...", "##....", "#.....", "......"}},
    // Sort markers: down and up.
    {"DBSMDOWNEH", 10, 9, clFuchsia,
     {"..........", ".-------..", ".-------..", "..-----...", "..-----...", "...---....", "...---....", "....-.....",
      ".........."}},
    {"DBSMUPEH", 10, 9, clFuchsia,
     {"..........", "....-.....", "...---....", "...---....", "..-----...", "..-----...", ".-------..", ".-------..",
      ".........."}},
};

// A 24-bit bitmap file of the picture.
std::vector<std::uint8_t> BitmapFile(const Picture& P) {
  const int stride = (P.width * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> b(54 + static_cast<size_t>(stride) * P.height, 0);
  auto put32 = [&b](size_t at, std::uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(P.width));
  put32(22, static_cast<std::uint32_t>(P.height));
  b[26] = 1, b[28] = 24;
  put32(34, static_cast<std::uint32_t>(stride * P.height));
  for (int y = 0; y < P.height; ++y) {
    const char* row = P.rows[P.height - 1 - y];  // bottom-up rows
    for (int x = 0; x < P.width; ++x) {
      TColor c = P.transparent;
      if (row[x] == '#') c = clBlack;
      else if (row[x] == '+') c = clWhite;
      else if (row[x] == '-') c = clBtnShadow;
      const std::uint32_t rgb = static_cast<std::uint32_t>(ColorToRGB(c));
      const size_t at = 54 + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
      b[at] = static_cast<std::uint8_t>(rgb >> 16);  // blue, green, red
      b[at + 1] = static_cast<std::uint8_t>(rgb >> 8);
      b[at + 2] = static_cast<std::uint8_t>(rgb);
    }
  }
  return b;
}

void RegisterGridBitmaps() {
  static const bool done = [] {
    for (const Picture& p : kPictures) {
      const std::vector<std::uint8_t> file = BitmapFile(p);
      RegisterBitmapResource(p.name, file.data(), file.size());
    }
    return true;
  }();
  (void)done;
}

std::unique_ptr<TBitmap> LoadGridBitmap(const char* Name) {
  RegisterGridBitmaps();
  auto b = std::make_unique<TBitmap>();
  b->LoadFromResourceName(nullptr, Name);
  return b;
}

TImageList* BuildIndicatorImages() {
  std::unique_ptr<TBitmap> b = LoadGridBitmap("DBGARROWEH");
  auto* list = new TImageList(nullptr, b->Width(), b->Height());
  list->AddMasked(b.get(), clWhite);
  for (const char* name : {"DBEDITEH", "DBINSERTEH", "DBMULTIDOTEH", "DBMULTIARROWEH"})
    list->AddMasked(LoadGridBitmap(name).get(), clWhite);
  list->AddMasked(LoadGridBitmap("DBGARROWEHW").get(), clTeal);
  return list;
}

TImageList* BuildSortMarkerImages() {
  std::unique_ptr<TBitmap> b = LoadGridBitmap("DBSMDOWNEH");
  auto* list = new TImageList(nullptr, b->Width(), b->Height());
  list->AddMasked(b.get(), clFuchsia);
  list->AddMasked(LoadGridBitmap("DBSMUPEH").get(), clFuchsia);
  return list;
}

}  // namespace

TCustomImageList* IndicatorImages() {
  static TImageList* list = [] {
    TImageList* l = BuildIndicatorImages();
    BuildSearchIndicator(l);
    return l;
  }();
  return list;
}

TCustomImageList* SortMarkerImages() {
  static TImageList* list = BuildSortMarkerImages();
  return list;
}

TColCellParamsEh* SharedCellParams() {
  static TColCellParamsEh params;
  return &params;
}

void BuildSearchIndicator(TCustomImageList* Indicators) {
  std::unique_ptr<TBitmap> b = LoadGridBitmap("DBGARROWEHW");
  // The white parts take the search colour; a teal search colour would
  // vanish in the teal transparency and is drawn a shade darker.
  const TColor background =
      ColorToRGB(IncSearchColor) == ColorToRGB(clTeal) ? static_cast<TColor>(RGB(0, 127, 127)) : IncSearchColor;
  TImageList temp(nullptr, b->Width(), b->Height());
  temp.SetBkColor(background);
  temp.AddMasked(b.get(), clWhite);
  temp.Draw(b->Canvas(), 0, 0, 0, true);
  if (Indicators->Count() >= 7) Indicators->Delete(6);
  Indicators->AddMasked(b.get(), clTeal);
}
