// The header control ("SysHeader32"): a row of column buttons that can be
// clicked and resized by dragging their dividers; the list view's report
// view shows one. Texts are UTF-8.
#pragma once

#include "comctl/CommCtrlApi.h"

// Declares the messages, item structures and notifications through which a parent and the header
// window talk. Requests go in by SendMessage, with mask bits choosing the fields of an HDITEM, and
// events come back as NMHEADER.
constexpr const char* WC_HEADER = "SysHeader32";

constexpr DWORD HDS_HORZ = 0x0000;
constexpr DWORD HDS_BUTTONS = 0x0002;
constexpr DWORD HDS_HOTTRACK = 0x0004;
constexpr DWORD HDS_HIDDEN = 0x0008;
constexpr DWORD HDS_DRAGDROP = 0x0040;
constexpr DWORD HDS_FULLDRAG = 0x0080;

constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
constexpr UINT HDM_INSERTITEM = HDM_FIRST + 1;
constexpr UINT HDM_DELETEITEM = HDM_FIRST + 2;
constexpr UINT HDM_GETITEM = HDM_FIRST + 3;
constexpr UINT HDM_SETITEM = HDM_FIRST + 4;
constexpr UINT HDM_LAYOUT = HDM_FIRST + 5;
constexpr UINT HDM_HITTEST = HDM_FIRST + 6;
constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;
constexpr UINT HDM_SETIMAGELIST = HDM_FIRST + 8;
constexpr UINT HDM_GETIMAGELIST = HDM_FIRST + 9;

constexpr UINT HDI_WIDTH = 0x0001;
// The same bit as the width, because both share the field cxy.
constexpr UINT HDI_HEIGHT = HDI_WIDTH;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;
constexpr UINT HDI_LPARAM = 0x0008;
constexpr UINT HDI_IMAGE = 0x0020;

constexpr int HDF_LEFT = 0x0000;
constexpr int HDF_RIGHT = 0x0001;
constexpr int HDF_CENTER = 0x0002;
// Alignment is a two-bit value, so compare it after masking and do not test single bits.
constexpr int HDF_JUSTIFYMASK = 0x0003;
constexpr int HDF_IMAGE = 0x0800;
constexpr int HDF_STRING = 0x4000;

// For a read, the caller sets mask and, for text, supplies pszText and cchTextMax, which counts
// the terminator.
struct HDITEM {
  UINT mask = 0;
  int cxy = 0;
  char* pszText = nullptr;
  HBITMAP hbm = nullptr;
  int cchTextMax = 0;
  int fmt = 0;
  LPARAM lParam = 0;
  int iImage = 0;
  int iOrder = 0;
};

// Both pointers must be set, or HDM_LAYOUT returns FALSE.
struct HDLAYOUT {
  RECT* prc = nullptr;         // in: the parent's area; out: what is left below the header
  WINDOWPOS* pwpos = nullptr;  // out: where the header goes
};

constexpr UINT HHT_NOWHERE = 0x0001;
constexpr UINT HHT_ONHEADER = 0x0002;
constexpr UINT HHT_ONDIVIDER = 0x0004;
constexpr UINT HHT_ONDIVOPEN = 0x0008;
// These four describe points outside the client area, and a vertical one can combine with a
// horizontal one.
constexpr UINT HHT_ABOVE = 0x0100;
constexpr UINT HHT_BELOW = 0x0200;
constexpr UINT HHT_TORIGHT = 0x0400;
constexpr UINT HHT_TOLEFT = 0x0800;

struct HDHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  int iItem = -1;
};

// Codes count down from HDN_FIRST.
constexpr UINT HDN_ITEMCHANGING = HDN_FIRST - 0;
constexpr UINT HDN_ITEMCHANGED = HDN_FIRST - 1;
constexpr UINT HDN_ITEMCLICK = HDN_FIRST - 2;
constexpr UINT HDN_ITEMDBLCLICK = HDN_FIRST - 3;
constexpr UINT HDN_DIVIDERDBLCLICK = HDN_FIRST - 5;
constexpr UINT HDN_BEGINTRACK = HDN_FIRST - 6;
constexpr UINT HDN_ENDTRACK = HDN_FIRST - 7;
constexpr UINT HDN_TRACK = HDN_FIRST - 8;

// hdr comes first, so a handler given the NMHDR pointer can cast it to this type.
struct NMHEADER {
  NMHDR hdr;
  int iItem = -1;
  int iButton = 0;
  // Null for clicks, double clicks and HDN_BEGINTRACK.
  HDITEM* pitem = nullptr;
};

inline int Header_GetItemCount(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, HDM_GETITEMCOUNT, 0, 0)); }
// Returns the index actually used, or -1 for a null item.
inline int Header_InsertItem(HWND hwnd, int i, const HDITEM* item) {
  return static_cast<int>(SendMessage(hwnd, HDM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item)));
}
inline BOOL Header_GetItemRect(HWND hwnd, int i, RECT* rc) {
  return static_cast<BOOL>(SendMessage(hwnd, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(rc)));
}
