// Pictures of a data grid's rows as they were last painted. A row that shows
// the same record in the same place and the same look again (a search box
// emptied lists the same dishes again) is copied back from its picture
// instead of being drawn cell by cell. Each picture is kept under a key that
// names everything its pixels depend on; the grid decides when pictures may
// be trusted and forgets them whenever it cannot tell.
#pragma once

#include <cstdint>
#include <vector>

#include "vcl/Graphics.h"

class TwwRowPictures {
 public:
  TwwRowPictures() = default;
  TwwRowPictures(const TwwRowPictures&) = delete;
  TwwRowPictures& operator=(const TwwRowPictures&) = delete;
  ~TwwRowPictures();

  // Forgets every picture (the memory stays for the next ones).
  void Clear();
  // Room for `Count` rows of `Width` x `Height` pixels like those of
  // `Reference`; pictures of another size are forgotten.
  void Prepare(HDC Reference, int Width, int Height, int Count);
  // Copies the picture kept under `Key` to the row at `Y` of `Dest`; false
  // when there is none.
  bool Put(const String& Key, HDC Dest, int Y);
  // Keeps the row at `Y` of `Source` under `Key`, in place of the picture
  // used longest ago.
  void Take(const String& Key, HDC Source, int Y);
  int Count() const { return static_cast<int>(FKeys.size()); }
  // How many rows were copied back so far.
  int Puts() const { return FPuts; }

 private:
  void Release();
  int Find(const String& Key) const;

  HDC FDC = nullptr;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  // Per slot: its key (empty: free) and when it was last put or taken.
  std::vector<String> FKeys;
  std::vector<std::uint64_t> FUsed;
  std::uint64_t FClock = 0;
  int FPuts = 0;
};
