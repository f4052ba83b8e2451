// Support routines of grid family B: the dataset helpers the other units call
// with the library's own types, and a memory stream that grows in steps.
#pragma once

#include <vector>

#include "db/DB.h"
#include "rtl/Streams.h"

// An empty notification that data-aware controls call after changing a
// sub-object's property.
inline void NoteObjectChanged(TPersistent* /*Object*/) {}
// The dataset's order of two bookmarks held as strings: negative, 0 or positive.
int CompareBookmarkStrings(TDataSet* DataSet, const TBookmark& A, const TBookmark& B);
// The dataset of the data source in the dataset's published "MasterSource"
// property; nullptr when there is none. Never raises.
TDataSet* MasterDataSetOf(TDataSet* DataSet);

// A memory stream that grows in steps of 2 x HalfGrowStep bytes.
class TMemoryStreamEh : public TMemoryStream {
  QUILLA_CLASS(TMemoryStreamEh, TMemoryStream)
 public:
  int HalfGrowStep = 4096;
  int Write(const void* Buffer, int Count) override;
  void SetSize(std::int64_t NewSize) override;
  std::int64_t Capacity() const { return static_cast<std::int64_t>(FData.capacity()); }
  // A positive capacity other than the current size is rounded up to a whole
  // step; the current size itself is taken exactly; 0 frees the block.
  void SetCapacity(std::int64_t NewCapacity);
};
