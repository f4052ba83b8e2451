// Support routines of grid family B: the dataset helpers the other units call
// with the library's own types, and a memory stream that grows in steps.
#pragma once

#include <vector>

#include "db/DB.h"
#include "gdi/Gdi.h"
#include "rtl/Streams.h"

// An empty notification that data-aware controls call after changing a
// sub-object's property.
inline void NoteObjectChanged(TPersistent* /*Object*/) {}
// The dataset's order of two bookmarks held as strings: negative, 0 or positive.
int CompareBookmarkStrings(TDataSet* DataSet, const TBookmark& A, const TBookmark& B);
// The dataset of the data source in the dataset's published "MasterSource"
// property; nullptr when there is none. Never raises.
TDataSet* MasterDataSetOf(TDataSet* DataSet);

// Thin wrappers of platform calls with the library's string and record types.
int DrawTextEh(HDC DC, const String& Text, TRect& Rect, UINT Format);
// The parameters record is copied before the call.
int DrawTextExEh(HDC DC, const String& Text, TRect& Rect, UINT Format, const DRAWTEXTPARAMS* Params = nullptr);
bool ExtTextOutEh(HDC DC, int X, int Y, UINT Options, const TRect* Clip, const String& Text);
LRESULT SendStructMessage(HWND Wnd, UINT Msg, WPARAM WParam, void* Data);
LRESULT SendTextMessage(HWND Wnd, UINT Msg, WPARAM WParam, const String& Text);
// Fetches a text into a 4096-byte buffer whose first 16-bit word holds 4096
// (as EM_GETLINE wants); the count the window answers makes the string.
String SendGetTextMessage(HWND Wnd, UINT Msg, WPARAM WParam);
// The selection of an edit window (EM_GETSEL).
void GetEditSelection(HWND Wnd, int& SelStart, int& SelEnd);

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
