// What the common controls share: the WM_NOTIFY header and codes, the
// custom-draw record with its stages, results and item states, the
// notification code ranges of each control, and the image-index and text
// callback markers.
#pragma once

#include "gdi/Gdi.h"
#include "rtl/WinTypes.h"
#include "win/WinUser.h"

// Every WM_NOTIFY carries a record that starts with this header; wParam is
// the control's id, lParam points at the record.
struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};
using LPNMHDR = NMHDR*;

// Notification code ranges (codes count down from each base).
constexpr UINT NM_FIRST = 0U - 0U;
constexpr UINT NM_LAST = 0U - 99U;
constexpr UINT LVN_FIRST = 0U - 100U;
constexpr UINT LVN_LAST = 0U - 199U;
constexpr UINT HDN_FIRST = 0U - 300U;
constexpr UINT HDN_LAST = 0U - 399U;
constexpr UINT TVN_FIRST = 0U - 400U;
constexpr UINT TVN_LAST = 0U - 499U;
constexpr UINT TTN_FIRST = 0U - 520U;
constexpr UINT TTN_LAST = 0U - 549U;
constexpr UINT TCN_FIRST = 0U - 550U;
constexpr UINT TCN_LAST = 0U - 580U;
constexpr UINT UDN_FIRST = 0U - 721U;
constexpr UINT UDN_LAST = 0U - 729U;
constexpr UINT MCN_FIRST = 0U - 746U;
constexpr UINT MCN_LAST = 0U - 759U;
constexpr UINT DTN_FIRST = 0U - 760U;
constexpr UINT DTN_LAST = 0U - 799U;
constexpr UINT SBN_FIRST = 0U - 880U;
constexpr UINT SBN_LAST = 0U - 899U;
constexpr UINT TRBN_FIRST = 0U - 1501U;
constexpr UINT TRBN_LAST = 0U - 1519U;

// Codes every control may send.
constexpr UINT NM_OUTOFMEMORY = NM_FIRST - 1;
constexpr UINT NM_CLICK = NM_FIRST - 2;
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RETURN = NM_FIRST - 4;
constexpr UINT NM_RCLICK = NM_FIRST - 5;
constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;
constexpr UINT NM_HOVER = NM_FIRST - 13;
constexpr UINT NM_NCHITTEST = NM_FIRST - 14;
constexpr UINT NM_KEYDOWN = NM_FIRST - 15;
constexpr UINT NM_RELEASEDCAPTURE = NM_FIRST - 16;
constexpr UINT NM_SETCURSOR = NM_FIRST - 17;
constexpr UINT NM_CHAR = NM_FIRST - 18;

// Custom draw: the control asks its parent before painting (CDDS_PREPAINT),
// before each item when asked to (CDDS_ITEMPREPAINT) and after painting when
// asked to (CDDS_POSTPAINT). The answer is a set of CDRF_ bits.
constexpr DWORD CDDS_PREPAINT = 0x00000001;
constexpr DWORD CDDS_POSTPAINT = 0x00000002;
constexpr DWORD CDDS_PREERASE = 0x00000003;
constexpr DWORD CDDS_POSTERASE = 0x00000004;
constexpr DWORD CDDS_ITEM = 0x00010000;
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
constexpr DWORD CDDS_ITEMPREERASE = CDDS_ITEM | CDDS_PREERASE;
constexpr DWORD CDDS_ITEMPOSTERASE = CDDS_ITEM | CDDS_POSTERASE;
constexpr DWORD CDDS_SUBITEM = 0x00020000;

constexpr LRESULT CDRF_DODEFAULT = 0x00000000;
constexpr LRESULT CDRF_NEWFONT = 0x00000002;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x00000004;
constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x00000010;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x00000020;
constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x00000020;
constexpr LRESULT CDRF_NOTIFYPOSTERASE = 0x00000040;

constexpr UINT CDIS_SELECTED = 0x0001;
constexpr UINT CDIS_GRAYED = 0x0002;
constexpr UINT CDIS_DISABLED = 0x0004;
constexpr UINT CDIS_CHECKED = 0x0008;
constexpr UINT CDIS_FOCUS = 0x0010;
constexpr UINT CDIS_DEFAULT = 0x0020;
constexpr UINT CDIS_HOT = 0x0040;
constexpr UINT CDIS_MARKED = 0x0080;
constexpr UINT CDIS_INDETERMINATE = 0x0100;

struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage = 0;
  HDC hdc = nullptr;
  RECT rc{};
  UINT_PTR dwItemSpec = 0;  // the item: a tree item handle, a list index ...
  UINT uItemState = 0;       // CDIS_ bits
  LPARAM lItemlParam = 0;    // the item's application data
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;

// Key notification (NM_KEYDOWN).
struct NMKEY {
  NMHDR hdr;
  UINT nVKey = 0;
  UINT uFlags = 0;
};

// Image indexes and texts that the control asks its parent for when drawing.
constexpr int I_IMAGECALLBACK = -1;
constexpr int I_IMAGENONE = -2;
constexpr int I_CHILDRENCALLBACK = -1;
inline char* const LPSTR_TEXTCALLBACK = reinterpret_cast<char*>(static_cast<intptr_t>(-1));

// The state-image index of an item sits in bits 12..15 of its state; the
// overlay index in bits 8..11 (the overlay mask value of the image lists).
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }

// Sends a notification record to the control's parent (WM_NOTIFY with the
// control's id); fills the header first. Returns the parent's answer.
inline LRESULT SendNotify(HWND control, UINT code, NMHDR* record) {
  record->hwndFrom = control;
  record->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  record->code = code;
  HWND parent = GetParent(control);
  if (!parent) return 0;
  return SendMessage(parent, WM_NOTIFY, record->idFrom, reinterpret_cast<LPARAM>(record));
}
