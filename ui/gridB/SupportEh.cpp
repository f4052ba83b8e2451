// Support routines of grid family B.
#include "gridB/SupportEh.h"

#include <algorithm>

#include "classes/TypInfo.h"

QUILLA_IMPLEMENT_CLASS(TMemoryStreamEh)

void TMemoryStreamEh::SetCapacity(std::int64_t NewCapacity) {
  const std::int64_t size = Size();
  if (NewCapacity > 0 && NewCapacity != size) {
    const std::int64_t step = 2 * static_cast<std::int64_t>(std::max(1, HalfGrowStep));
    NewCapacity = (NewCapacity + step - 1) / step * step;
  }
  if (NewCapacity == Capacity()) return;
  try {
    if (NewCapacity == 0) {
      std::vector<char>().swap(FData);
    } else if (NewCapacity < Capacity()) {
      std::vector<char> copy;
      copy.reserve(static_cast<size_t>(NewCapacity));
      copy.assign(FData.begin(), FData.begin() + std::min<std::int64_t>(size, NewCapacity));
      FData.swap(copy);
    } else {
      FData.reserve(static_cast<size_t>(NewCapacity));
    }
  } catch (const std::bad_alloc&) {
    throw EStreamError("Out of memory while expanding memory stream");
  }
}

int TMemoryStreamEh::Write(const void* Buffer, int Count) {
  const std::int64_t end = FPosition + std::max(0, Count);
  if (end > Capacity()) SetCapacity(end);
  return TMemoryStream::Write(Buffer, Count);
}

void TMemoryStreamEh::SetSize(std::int64_t NewSize) {
  if (NewSize > Capacity()) SetCapacity(NewSize);
  TMemoryStream::SetSize(NewSize);
}

int CompareBookmarkStrings(TDataSet* DataSet, const TBookmark& A, const TBookmark& B) {
  return DataSet->CompareBookmarks(A, B);
}

TDataSet* MasterDataSetOf(TDataSet* DataSet) {
  if (!DataSet) return nullptr;
  try {
    if (!IsPublishedProp(DataSet, "MasterSource")) return nullptr;
    auto* source = dynamic_cast<TDataSource*>(GetObjectProp(DataSet, "MasterSource"));
    return source ? source->DataSet() : nullptr;
  } catch (const Exception&) {
    return nullptr;
  }
}
