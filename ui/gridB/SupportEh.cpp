// Support routines of grid family B.
#include "gridB/SupportEh.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "classes/TypInfo.h"
#include "comctl/StdCtrlsApi.h"

// Gives a memory stream control over how its block grows, and wraps text drawing, window messages
// and dataset lookups in the library's types. Write and SetSize raise the capacity through
// SetCapacity before the base class does the work, so growth follows the step set there.
QUILLA_IMPLEMENT_CLASS(TMemoryStreamEh)

void TMemoryStreamEh::SetCapacity(std::int64_t NewCapacity) {
  const std::int64_t size = Size();
  if (NewCapacity > 0 && NewCapacity != size) {
    // The step is at least 2 bytes, as HalfGrowStep below 1 counts as 1. With the default of 4096
    // the step is 8192, so a request for 10000 becomes 16384.
    const std::int64_t step = 2 * static_cast<std::int64_t>(std::max(1, HalfGrowStep));
    NewCapacity = (NewCapacity + step - 1) / step * step;
  }
  if (NewCapacity == Capacity()) return;
  try {
    if (NewCapacity == 0) {
      // Swapping with an empty vector releases the memory; clear() would keep the capacity.
      std::vector<char>().swap(FData);
    } else if (NewCapacity < Capacity()) {
      std::vector<char> copy;
      copy.reserve(static_cast<size_t>(NewCapacity));
      // Shrinking below the size cuts the content off at the new capacity.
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
  // A negative Count counts as 0 here, so it never asks for room.
  const std::int64_t end = FPosition + std::max(0, Count);
  if (end > Capacity()) SetCapacity(end);
  return TMemoryStream::Write(Buffer, Count);
}

void TMemoryStreamEh::SetSize(std::int64_t NewSize) {
  if (NewSize > Capacity()) SetCapacity(NewSize);
  TMemoryStream::SetSize(NewSize);
}

int DrawTextEh(HDC DC, const String& Text, TRect& Rect, UINT Format) {
  return DrawText(DC, Text.c_str(), static_cast<int>(Text.size()), &Rect, Format);
}

int DrawTextExEh(HDC DC, const String& Text, TRect& Rect, UINT Format, const DRAWTEXTPARAMS* Params) {
  // DrawTextEx can write into the text (DT_MODIFYSTRING) and into the parameters record, so both
  // are copies and the caller's stay as they were.
  String copy = Text;
  DRAWTEXTPARAMS p{};
  if (Params) p = *Params;
  return DrawTextEx(DC, copy.data(), static_cast<int>(copy.size()), &Rect, Format, Params ? &p : nullptr);
}

bool ExtTextOutEh(HDC DC, int X, int Y, UINT Options, const TRect* Clip, const String& Text) {
  return ExtTextOut(DC, X, Y, Options, Clip, Text.c_str(), static_cast<UINT>(Text.size()), nullptr) != FALSE;
}

LRESULT SendStructMessage(HWND Wnd, UINT Msg, WPARAM WParam, void* Data) {
  return SendMessage(Wnd, Msg, WParam, reinterpret_cast<LPARAM>(Data));
}

LRESULT SendTextMessage(HWND Wnd, UINT Msg, WPARAM WParam, const String& Text) {
  return SendMessage(Wnd, Msg, WParam, reinterpret_cast<LPARAM>(Text.c_str()));
}

String SendGetTextMessage(HWND Wnd, UINT Msg, WPARAM WParam) {
  std::vector<char> buffer(4096, 0);
  const std::uint16_t size = 4096;
  std::memcpy(buffer.data(), &size, sizeof size);
  LRESULT n = SendMessage(Wnd, Msg, WParam, reinterpret_cast<LPARAM>(buffer.data()));
  // The answer comes from the window, so it is held between 0 and the buffer size before it is
  // used as a length.
  n = std::clamp<LRESULT>(n, 0, static_cast<LRESULT>(buffer.size()));
  return String(buffer.data(), static_cast<size_t>(n));
}

void GetEditSelection(HWND Wnd, int& SelStart, int& SelEnd) {
  // The two 32-bit outputs carry positions that would not fit into the 16-bit halves of the
  // message's result.
  DWORD a = 0, b = 0;
  SendMessage(Wnd, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  SelStart = static_cast<int>(a);
  SelEnd = static_cast<int>(b);
}

int CompareBookmarkStrings(TDataSet* DataSet, const TBookmark& A, const TBookmark& B) {
  return DataSet->CompareBookmarks(A, B);
}

TDataSet* MasterDataSetOf(TDataSet* DataSet) {
  if (!DataSet) return nullptr;
  try {
    // The property is looked up first because not every dataset class publishes it; a value that
    // is not a TDataSource ends as nullptr through the cast.
    if (!IsPublishedProp(DataSet, "MasterSource")) return nullptr;
    auto* source = dynamic_cast<TDataSource*>(GetObjectProp(DataSet, "MasterSource"));
    return source ? source->DataSet() : nullptr;
  } catch (const Exception&) {
    return nullptr;
  }
}
