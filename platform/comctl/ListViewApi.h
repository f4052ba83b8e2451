// The list-view control ("SysListView32"): items with a label, images,
// sub-item texts shown in columns (report view), check boxes and a state
// per item, shown as a report, a list, or small or large icons. Spoken to
// through LVM_ messages; answers with LVN_ notifications and custom draw.
// Texts are UTF-8.
#pragma once

#include "comctl/HeaderApi.h"

// Defines the vocabulary for talking to a list view: class name, styles, messages, notification
// codes, the records that travel with them, and thin inline wrappers around SendMessage. A caller
// fills an LVITEM or LVCOLUMN, sets mask bits to say which fields count, and passes its address in
// lParam; the control reads or fills that same record. News comes back to the parent through
// WM_NOTIFY in records that begin with an NMHDR. The wrappers keep no state and add no checks, so
// the result is whatever the control answered, cast to the expected type.
constexpr const char* WC_LISTVIEW = "SysListView32";

// Styles.
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
// The view is a two-bit number, not a set of flags: LVS_LIST (3) has the bits of both LVS_REPORT
// (1) and LVS_SMALLICON (2). Compare (style & LVS_TYPEMASK) == LVS_REPORT; testing the LVS_REPORT
// bit alone would also accept a list view.
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_SORTASCENDING = 0x0010;
constexpr DWORD LVS_SORTDESCENDING = 0x0020;
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
constexpr DWORD LVS_NOLABELWRAP = 0x0080;
constexpr DWORD LVS_AUTOARRANGE = 0x0100;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_NOSCROLL = 0x2000;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;

// Extended styles (LVM_SETEXTENDEDLISTVIEWSTYLE).
constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x0002;
constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
constexpr DWORD LVS_EX_TRACKSELECT = 0x0008;
constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x0010;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;
constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x0040;
constexpr DWORD LVS_EX_FLATSB = 0x0100;

// Messages.
constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0;
constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;
constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEM = LVM_FIRST + 5;
constexpr UINT LVM_SETITEM = LVM_FIRST + 6;
constexpr UINT LVM_INSERTITEM = LVM_FIRST + 7;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_FINDITEM = LVM_FIRST + 13;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_GETSTRINGWIDTH = LVM_FIRST + 17;
constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_SCROLL = LVM_FIRST + 20;
constexpr UINT LVM_REDRAWITEMS = LVM_FIRST + 21;
constexpr UINT LVM_ARRANGE = LVM_FIRST + 22;
constexpr UINT LVM_GETCOLUMN = LVM_FIRST + 25;
constexpr UINT LVM_SETCOLUMN = LVM_FIRST + 26;
constexpr UINT LVM_INSERTCOLUMN = LVM_FIRST + 27;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_GETHEADER = LVM_FIRST + 31;
constexpr UINT LVM_GETTEXTCOLOR = LVM_FIRST + 35;
constexpr UINT LVM_SETTEXTCOLOR = LVM_FIRST + 36;
constexpr UINT LVM_GETTEXTBKCOLOR = LVM_FIRST + 37;
constexpr UINT LVM_SETTEXTBKCOLOR = LVM_FIRST + 38;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
constexpr UINT LVM_UPDATE = LVM_FIRST + 42;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETITEMTEXT = LVM_FIRST + 45;
constexpr UINT LVM_SETITEMTEXT = LVM_FIRST + 46;
constexpr UINT LVM_SETITEMCOUNT = LVM_FIRST + 47;
constexpr UINT LVM_SORTITEMS = LVM_FIRST + 48;
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
constexpr UINT LVM_GETSUBITEMRECT = LVM_FIRST + 56;
constexpr UINT LVM_SUBITEMHITTEST = LVM_FIRST + 57;
constexpr UINT LVM_GETSELECTIONMARK = LVM_FIRST + 66;
constexpr UINT LVM_SETSELECTIONMARK = LVM_FIRST + 67;

// Item fields and states.
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIF_INDENT = 0x0010;
// Set by the parent in its answer to LVN_GETDISPINFO to have the control store the supplied data
// and not ask for it again.
constexpr UINT LVIF_DI_SETITEM = 0x1000;

constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_CUT = 0x0004;
constexpr UINT LVIS_DROPHILITED = 0x0008;
constexpr UINT LVIS_OVERLAYMASK = 0x0F00;
// Four bits holding a one-based state image index, with 0 for no image. Index 2 is stored as
// 0x2000; the check box helpers below read and write this field.
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;

// LVM_GETNEXTITEM.
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
// The LVNI_ values up to here filter by state, while this one and the next give a direction; both
// kinds can be combined in one flags value.
constexpr UINT LVNI_ABOVE = 0x0100;
constexpr UINT LVNI_BELOW = 0x0200;

// LVM_GETITEMRECT parts.
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;
constexpr int LVIR_SELECTBOUNDS = 3;

// Hit testing.
constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
// Has the same value as LVHT_ONITEMSTATEICON, so a point above the control also gives a non-zero
// result for flags & LVHT_ONITEM. Look at iItem as well before taking the bit to mean an item was
// hit.
constexpr UINT LVHT_ABOVE = 0x0008;
constexpr UINT LVHT_BELOW = 0x0010;
constexpr UINT LVHT_TORIGHT = 0x0020;
constexpr UINT LVHT_TOLEFT = 0x0040;

// Image lists.
constexpr WPARAM LVSIL_NORMAL = 0;
constexpr WPARAM LVSIL_SMALL = 1;
constexpr WPARAM LVSIL_STATE = 2;

// Columns.
constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr UINT LVCF_IMAGE = 0x0010;
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;
// Alignment is a two-bit value like the view type, so mask fmt with this before comparing it with
// LVCFMT_LEFT, which is 0 and cannot be tested as a bit.
constexpr int LVCFMT_JUSTIFYMASK = 0x0003;
// Negative values sent in place of a pixel width in LVM_SETCOLUMNWIDTH: this one fits the column
// to its item texts, the next one takes the header text into account too.
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

// LVM_FINDITEM.
constexpr UINT LVFI_PARAM = 0x0001;
constexpr UINT LVFI_STRING = 0x0002;
// Matches items whose text begins with the search string, where LVFI_STRING alone wants the whole
// text.
constexpr UINT LVFI_PARTIAL = 0x0008;
constexpr UINT LVFI_WRAP = 0x0020;

// Notifications.
constexpr UINT LVN_ITEMCHANGING = LVN_FIRST - 0;
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVN_INSERTITEM = LVN_FIRST - 2;
constexpr UINT LVN_DELETEITEM = LVN_FIRST - 3;
constexpr UINT LVN_DELETEALLITEMS = LVN_FIRST - 4;
constexpr UINT LVN_BEGINLABELEDIT = LVN_FIRST - 5;
constexpr UINT LVN_ENDLABELEDIT = LVN_FIRST - 6;
constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;
constexpr UINT LVN_BEGINDRAG = LVN_FIRST - 9;
constexpr UINT LVN_BEGINRDRAG = LVN_FIRST - 11;
constexpr UINT LVN_ITEMACTIVATE = LVN_FIRST - 14;
constexpr UINT LVN_GETDISPINFO = LVN_FIRST - 50;
constexpr UINT LVN_SETDISPINFO = LVN_FIRST - 51;
constexpr UINT LVN_KEYDOWN = LVN_FIRST - 55;

// One item or one sub-item cell, used for both setting and getting. Fields whose LVIF_ bit is
// missing from mask are not exchanged, so a value filled in without its bit has no effect.
struct LVITEM {
  UINT mask = 0;
  int iItem = 0;
  // 0 is the item's own label; the texts in the further columns count from 1.
  int iSubItem = 0;
  UINT state = 0;
  // Says which bits of state are meant, so one bit can change while the others stay as they are.
  UINT stateMask = 0;
  char* pszText = nullptr;  // UTF-8; LPSTR_TEXTCALLBACK asks the parent
  // Capacity of the pszText buffer when text is read, counted in char and so in bytes of UTF-8,
  // not in characters. It plays no part when text is set.
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
  int iIndent = 0;
};
using LV_ITEM = LVITEM;

struct LVCOLUMN {
  UINT mask = 0;
  int fmt = 0;
  int cx = 0;
  char* pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
  int iImage = 0;
  int iOrder = 0;
};
using LV_COLUMN = LVCOLUMN;

// The caller fills pt in client coordinates; the control answers in the other fields. An iItem of
// -1 means no item was hit.
struct LVHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = 0;
};

// The flags choose which field is searched by: LVFI_PARAM uses lParam, the string flags use psz.
struct LVFINDINFO {
  UINT flags = 0;
  const char* psz = nullptr;
  LPARAM lParam = 0;
  POINT pt{};
  UINT vkDirection = 0;
};

using PFNLVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

// The NMHDR has to stay the first member, here and in the records below: the parent receives an
// NMHDR pointer, looks at its code and casts to the full record.
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;  // LVIF_ bits of what changed
  POINT ptAction{};
  LPARAM lParam = 0;
};
using LPNMLISTVIEW = NMLISTVIEW*;

// Begins with the same fields in the same order as NMLISTVIEW and adds the key flags at the end;
// keep the common part alike when either changes.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction{};
  LPARAM lParam = 0;
  UINT uKeyFlags = 0;
};

// On LVN_GETDISPINFO, item.mask names the fields the control wants, and the parent writes them
// into item before it returns.
struct NMLVDISPINFO {
  NMHDR hdr;
  LVITEM item;
};

struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey = 0;
  UINT flags = 0;
};

// The parent may change clrText and clrTextBk while handling the notification to recolour the item
// or cell about to be drawn.
struct NMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText = 0;
  COLORREF clrTextBk = 0;
  int iSubItem = 0;
};

// Message helpers.
inline int ListView_GetItemCount(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, LVM_GETITEMCOUNT, 0, 0)); }
// Returns the index the item really got, which in a sorted list can differ from item->iItem, or -1
// on failure.
inline int ListView_InsertItem(HWND hwnd, const LVITEM* item) {
  return static_cast<int>(SendMessage(hwnd, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_DeleteItem(HWND hwnd, int i) {
  return static_cast<BOOL>(SendMessage(hwnd, LVM_DELETEITEM, static_cast<WPARAM>(i), 0));
}
inline BOOL ListView_DeleteAllItems(HWND hwnd) { return static_cast<BOOL>(SendMessage(hwnd, LVM_DELETEALLITEMS, 0, 0)); }
inline BOOL ListView_GetItem(HWND hwnd, LVITEM* item) {
  return static_cast<BOOL>(SendMessage(hwnd, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL ListView_SetItem(HWND hwnd, const LVITEM* item) {
  return static_cast<BOOL>(SendMessage(hwnd, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
inline int ListView_InsertColumn(HWND hwnd, int i, const LVCOLUMN* col) {
  return static_cast<int>(SendMessage(hwnd, LVM_INSERTCOLUMN, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(col)));
}
// The item index travels in wParam and mask stays 0, since this message reads just iSubItem and
// pszText. The const_cast is there because LVITEM serves for reading too.
inline void ListView_SetItemText(HWND hwnd, int i, int sub, const char* text) {
  LVITEM it;
  it.iSubItem = sub;
  it.pszText = const_cast<char*>(text);
  SendMessage(hwnd, LVM_SETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
}
// Bits outside mask keep their value. With state 0 and mask LVIS_SELECTED, an item is deselected
// but keeps its focus and check mark.
inline void ListView_SetItemState(HWND hwnd, int i, UINT state, UINT mask) {
  LVITEM it;
  it.state = state;
  it.stateMask = mask;
  SendMessage(hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
}
inline UINT ListView_GetItemState(HWND hwnd, int i, UINT mask) {
  return static_cast<UINT>(SendMessage(hwnd, LVM_GETITEMSTATE, static_cast<WPARAM>(i), mask));
}
// Image 1 is the empty box and image 2 the ticked one: 0x2000 >> 12 is 2, less 1 is 1, so TRUE. An
// item with no state image gives 0 - 1, which wraps to a huge unsigned value and so reads as
// unchecked.
inline BOOL ListView_GetCheckState(HWND hwnd, int i) {
  return ((ListView_GetItemState(hwnd, i, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1;
}
inline void ListView_SetCheckState(HWND hwnd, int i, BOOL check) {
  ListView_SetItemState(hwnd, i, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}
// The search begins after start, so pass -1 to include the first item and then the previous result
// to go on, until -1 comes back.
inline int ListView_GetNextItem(HWND hwnd, int start, UINT flags) {
  return static_cast<int>(SendMessage(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
}
// The rectangle is input as well as output: its left field carries the LVIR_ code to the control
// and is then overwritten by the answer. Whatever rc->left held before is lost.
inline BOOL ListView_GetItemRect(HWND hwnd, int i, RECT* rc, int code) {
  rc->left = code;
  return static_cast<BOOL>(SendMessage(hwnd, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(rc)));
}
inline int ListView_HitTest(HWND hwnd, LVHITTESTINFO* info) {
  return static_cast<int>(SendMessage(hwnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
// A wParam of 0 means no mask, so style replaces the whole set of extended styles. To add one,
// read the current set first and combine them.
inline DWORD ListView_SetExtendedListViewStyle(HWND hwnd, DWORD style) {
  return static_cast<DWORD>(SendMessage(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}
// Returns the list that was set before for this kind, which matters to a caller who has to destroy
// it.
inline HIMAGELIST ListView_SetImageList(HWND hwnd, HIMAGELIST list, WPARAM which) {
  return reinterpret_cast<HIMAGELIST>(SendMessage(hwnd, LVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(list)));
}
inline HWND ListView_GetHeader(HWND hwnd) { return reinterpret_cast<HWND>(SendMessage(hwnd, LVM_GETHEADER, 0, 0)); }
