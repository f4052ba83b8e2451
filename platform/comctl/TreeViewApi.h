// The tree-view control ("SysTreeView32"): a hierarchy of items with text,
// images, a state image (check boxes), expand buttons and lines, spoken to
// through TVM_ messages and answering with TVN_ notifications and custom
// draw. Texts are UTF-8.
#pragma once

#include <cstring>

#include "comctl/CommCtrlApi.h"

// Gives programs the constants, structures and inline helpers for driving a tree-view window. Each
// helper packs its arguments into the WPARAM and LPARAM of a SendMessage call and casts the result
// back, so the helpers keep no state, and a structure passed by pointer has to live only until the
// call returns. Work starts with TreeView_InsertItem, whose returned handle names the item in
// later calls. In the other direction the notification structures carry NMHDR as their first
// member, so a handler can look at the code in the header before casting to the full type.
constexpr const char* WC_TREEVIEW = "SysTreeView32";

// Declared but not defined here, so a handle can be stored, compared and passed on, while the
// compiler rejects any attempt to look inside it or mix it with another handle type.
struct TREEITEM__;
using HTREEITEM = TREEITEM__*;

// Styles.
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_RTLREADING = 0x0040;
constexpr DWORD TVS_NOTOOLTIPS = 0x0080;
constexpr DWORD TVS_CHECKBOXES = 0x0100;
constexpr DWORD TVS_TRACKSELECT = 0x0200;
constexpr DWORD TVS_SINGLEEXPAND = 0x0400;
constexpr DWORD TVS_INFOTIP = 0x0800;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;
constexpr DWORD TVS_NOSCROLL = 0x2000;
constexpr DWORD TVS_NONEVENHEIGHT = 0x4000;
// With this one the sixteen low style bits are used up. The high half of the word belongs to the
// WS_ styles common to all windows.
constexpr DWORD TVS_NOHSCROLL = 0x8000;

// Messages.
constexpr UINT TV_FIRST = 0x1100;
// The offsets are a fixed contract with the window procedure and have gaps, such as 3, 23 and 26.
// Renumbering them to close a gap would send the wrong request.
constexpr UINT TVM_INSERTITEM = TV_FIRST + 0;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
constexpr UINT TVM_EXPAND = TV_FIRST + 2;
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
constexpr UINT TVM_SETINDENT = TV_FIRST + 7;
constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8;
constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
constexpr UINT TVM_GETITEM = TV_FIRST + 12;
constexpr UINT TVM_SETITEM = TV_FIRST + 13;
constexpr UINT TVM_EDITLABEL = TV_FIRST + 14;
constexpr UINT TVM_GETEDITCONTROL = TV_FIRST + 15;
constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
constexpr UINT TVM_HITTEST = TV_FIRST + 17;
constexpr UINT TVM_CREATEDRAGIMAGE = TV_FIRST + 18;
constexpr UINT TVM_SORTCHILDREN = TV_FIRST + 19;
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
constexpr UINT TVM_SORTCHILDRENCB = TV_FIRST + 21;
constexpr UINT TVM_ENDEDITLABELNOW = TV_FIRST + 22;
constexpr UINT TVM_SETTOOLTIPS = TV_FIRST + 24;
constexpr UINT TVM_GETTOOLTIPS = TV_FIRST + 25;
constexpr UINT TVM_SETITEMHEIGHT = TV_FIRST + 27;
constexpr UINT TVM_GETITEMHEIGHT = TV_FIRST + 28;
constexpr UINT TVM_SETBKCOLOR = TV_FIRST + 29;
constexpr UINT TVM_SETTEXTCOLOR = TV_FIRST + 30;
constexpr UINT TVM_GETBKCOLOR = TV_FIRST + 31;
constexpr UINT TVM_GETTEXTCOLOR = TV_FIRST + 32;
constexpr UINT TVM_GETITEMSTATE = TV_FIRST + 39;
constexpr UINT TVM_SETLINECOLOR = TV_FIRST + 40;
constexpr UINT TVM_GETLINECOLOR = TV_FIRST + 41;

// Item fields (TVITEM::mask).
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;
// Not a field bit: it is added to the mask beside the fields answered, as in TVIF_TEXT |
// TVIF_DI_SETITEM, which is 0x1001.
constexpr UINT TVIF_DI_SETITEM = 0x1000;  // in TVN_GETDISPINFO: keep the answer

// Item states.
constexpr UINT TVIS_FOCUSED = 0x0001;
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
constexpr UINT TVIS_OVERLAYMASK = 0x0F00;
// An index held in bits 12 to 15, not a set of flags. State image 2 is stored as 0x2000, and
// (state & TVIS_STATEIMAGEMASK) >> 12 gives back 2; index 0 means no state image. The overlay
// index sits the same way in bits 8 to 11.
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT TVIS_USERMASK = 0xF000;

// Insertion places.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
// These are marker values that no real item pointer takes, so they must not be dereferenced. Going
// through intptr_t sign-extends them to pointer width: -0x0FFFF ends in FFFF0001 with all higher
// bits set. They are inline const and not constexpr because reinterpret_cast is not allowed in a
// constant expression.
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD));

// TVM_EXPAND actions.
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
// Equals TVE_COLLAPSE | TVE_EXPAND, so an action must be compared as a whole value; testing only
// the TVE_EXPAND bit would also match a toggle.
constexpr UINT TVE_TOGGLE = 0x0003;
// This and TVE_COLLAPSERESET are modifiers added to an action: a partial expand is 0x4002, and a
// collapse that also drops the children is 0x8001.
constexpr UINT TVE_EXPANDPARTIAL = 0x4000;
constexpr UINT TVE_COLLAPSERESET = 0x8000;

// TVM_GETNEXTITEM / TVM_SELECTITEM.
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_DROPHILITE = 0x0008;
// The caret is the selected item. TreeView_GetSelection reads it and TreeView_SelectItem sets it
// with this same code.
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVGN_LASTVISIBLE = 0x000A;

// TVM_SETIMAGELIST lists.
constexpr WPARAM TVSIL_NORMAL = 0;
constexpr WPARAM TVSIL_STATE = 2;

// TVM_HITTEST flags.
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
// Comes to 0x0046. A hit on the expand button, the indent or the space right of the label is
// therefore not on the item, even though it lies in the item's row.
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;

// How a selection changed (NMTREEVIEW::action of TVN_SELCHANG*).
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

// Notifications.
constexpr UINT TVN_SELCHANGING = TVN_FIRST - 1;
// Codes count downwards from TVN_FIRST in unsigned arithmetic, so they should be compared for
// equality and not by order.
constexpr UINT TVN_SELCHANGED = TVN_FIRST - 2;
constexpr UINT TVN_GETDISPINFO = TVN_FIRST - 3;
constexpr UINT TVN_SETDISPINFO = TVN_FIRST - 4;
constexpr UINT TVN_ITEMEXPANDING = TVN_FIRST - 5;
constexpr UINT TVN_ITEMEXPANDED = TVN_FIRST - 6;
constexpr UINT TVN_BEGINDRAG = TVN_FIRST - 7;
constexpr UINT TVN_BEGINRDRAG = TVN_FIRST - 8;
constexpr UINT TVN_DELETEITEM = TVN_FIRST - 9;
constexpr UINT TVN_BEGINLABELEDIT = TVN_FIRST - 10;
constexpr UINT TVN_ENDLABELEDIT = TVN_FIRST - 11;
constexpr UINT TVN_KEYDOWN = TVN_FIRST - 12;
constexpr UINT TVN_SINGLEEXPAND = TVN_FIRST - 15;

// Used both to hand over and to fetch an item. The TVIF_ bits in mask tell which members count; a
// member whose bit is missing is ignored, whatever it holds.
struct TVITEM {
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  // Selects the bits of state that take part. Making an item bold without touching its other
  // states needs TVIS_BOLD in both state and stateMask; leaving it out of state only clears it.
  UINT stateMask = 0;
  char* pszText = nullptr;  // UTF-8; LPSTR_TEXTCALLBACK asks the parent
  int cchTextMax = 0;       // bytes of pszText, the terminating NUL included
  int iImage = 0;           // I_IMAGECALLBACK asks the parent
  int iSelectedImage = 0;
  int cChildren = 0;  // I_CHILDRENCALLBACK asks the parent
  LPARAM lParam = 0;
};
using TV_ITEM = TVITEM;
using LPTVITEM = TVITEM*;

struct TVINSERTSTRUCT {
  HTREEITEM hParent = nullptr;       // TVI_ROOT or nullptr for a top-level item
  HTREEITEM hInsertAfter = nullptr;  // TVI_FIRST, TVI_LAST, TVI_SORT or a sibling
  TVITEM item;
};
using TV_INSERTSTRUCT = TVINSERTSTRUCT;

// The caller fills pt; the control answers in flags and hItem. The flags matter even when an item
// is found, since they tell its button from its label.
struct TVHITTESTINFO {
  POINT pt{};  // client coordinates
  UINT flags = 0;
  HTREEITEM hItem = nullptr;
};

struct NMTREEVIEW {
  NMHDR hdr;
  UINT action = 0;  // TVC_ for selection changes, TVE_ for expansion
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag{};
};
using LPNMTREEVIEW = NMTREEVIEW*;

struct NMTVDISPINFO {
  NMHDR hdr;
  TVITEM item;
};

struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey = 0;
  UINT flags = 0;
};

// What the tree window knows of the item an item-drawing notice names,
// exactly as the window answers the questions about it while the notice is
// handled: a row's custom drawing needs them for every row, and asking
// each through the window's messages costs more than drawing the row.
struct TVITEMPAINTFACTS {
  HTREEITEM hParent = nullptr;  // TVGN_PARENT
  HTREEITEM hNext = nullptr;    // TVGN_NEXT
  HTREEITEM hPrev = nullptr;    // TVGN_PREVIOUS
  // Zero is also a legal item parameter, so the handle beside each value, and not the value
  // itself, tells whether that neighbour exists.
  LPARAM parentParam = 0, nextParam = 0, prevParam = 0;  // their TVIF_PARAM
  UINT state = 0;               // TVIF_STATE, all bits
  int cChildren = 0;            // TVIF_CHILDREN
  RECT rcText{};                // TVM_GETITEMRECT of the label
};

struct NMTVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText = 0;
  COLORREF clrTextBk = 0;
  int iLevel = 0;
  // The tree window's own addition, with CDDS_ITEMPREPAINT: null in a
  // notice made elsewhere.
  const TVITEMPAINTFACTS* facts = nullptr;
};

using PFNTVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
// The comparison gets the lParam values of two items, not their handles, and this lParam as its
// third argument. It returns a negative, zero or positive number for before, equal or after.
struct TVSORTCB {
  HTREEITEM hParent = nullptr;
  PFNTVCOMPARE lpfnCompare = nullptr;
  LPARAM lParam = 0;
};

// Message helpers.
inline HTREEITEM TreeView_InsertItem(HWND hwnd, const TVINSERTSTRUCT* is) {
  // A null result means that nothing was inserted.
  return reinterpret_cast<HTREEITEM>(SendMessage(hwnd, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(is)));
}
inline BOOL TreeView_DeleteItem(HWND hwnd, HTREEITEM item) {
  return static_cast<BOOL>(SendMessage(hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}
// TVI_ROOT stands for the whole tree here, so one message removes every item.
inline BOOL TreeView_DeleteAllItems(HWND hwnd) { return TreeView_DeleteItem(hwnd, TVI_ROOT); }
inline BOOL TreeView_Expand(HWND hwnd, HTREEITEM item, UINT code) {
  return static_cast<BOOL>(SendMessage(hwnd, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_GetItemRect(HWND hwnd, HTREEITEM item, RECT* rc, BOOL textOnly) {
  // The item goes in where the rectangle comes back.
  std::memcpy(static_cast<void*>(rc), &item, sizeof item);
  return static_cast<BOOL>(SendMessage(hwnd, TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rc)));
}
inline UINT TreeView_GetCount(HWND hwnd) { return static_cast<UINT>(SendMessage(hwnd, TVM_GETCOUNT, 0, 0)); }
inline HTREEITEM TreeView_GetNextItem(HWND hwnd, HTREEITEM item, UINT code) {
  return reinterpret_cast<HTREEITEM>(SendMessage(hwnd, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}
inline HTREEITEM TreeView_GetRoot(HWND hwnd) { return TreeView_GetNextItem(hwnd, nullptr, TVGN_ROOT); }
inline HTREEITEM TreeView_GetChild(HWND hwnd, HTREEITEM item) { return TreeView_GetNextItem(hwnd, item, TVGN_CHILD); }
inline HTREEITEM TreeView_GetNextSibling(HWND hwnd, HTREEITEM item) {
  return TreeView_GetNextItem(hwnd, item, TVGN_NEXT);
}
inline HTREEITEM TreeView_GetParent(HWND hwnd, HTREEITEM item) {
  return TreeView_GetNextItem(hwnd, item, TVGN_PARENT);
}
inline HTREEITEM TreeView_GetSelection(HWND hwnd) { return TreeView_GetNextItem(hwnd, nullptr, TVGN_CARET); }
// A null item clears the selection.
inline BOOL TreeView_SelectItem(HWND hwnd, HTREEITEM item) {
  return static_cast<BOOL>(SendMessage(hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
}
// Set mask and hItem first; to fetch text, also point pszText at a buffer and give its size in
// cchTextMax.
inline BOOL TreeView_GetItem(HWND hwnd, TVITEM* item) {
  return static_cast<BOOL>(SendMessage(hwnd, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_SetItem(HWND hwnd, const TVITEM* item) {
  return static_cast<BOOL>(SendMessage(hwnd, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(item)));
}
inline UINT TreeView_GetItemState(HWND hwnd, HTREEITEM item, UINT mask) {
  // Unlike the other item helpers, the handle travels in WPARAM here, because LPARAM carries the
  // mask.
  return static_cast<UINT>(SendMessage(hwnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
}
inline HTREEITEM TreeView_HitTest(HWND hwnd, TVHITTESTINFO* info) {
  return reinterpret_cast<HTREEITEM>(SendMessage(hwnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
inline HIMAGELIST TreeView_SetImageList(HWND hwnd, HIMAGELIST list, WPARAM which) {
  // The result is the list that was set before, or null, so a caller that owns it can still
  // release it.
  return reinterpret_cast<HIMAGELIST>(SendMessage(hwnd, TVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(list)));
}
inline HWND TreeView_EditLabel(HWND hwnd, HTREEITEM item) {
  return reinterpret_cast<HWND>(SendMessage(hwnd, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item)));
}
inline HWND TreeView_GetEditControl(HWND hwnd) {
  return reinterpret_cast<HWND>(SendMessage(hwnd, TVM_GETEDITCONTROL, 0, 0));
}
// TRUE for cancel drops what was typed; FALSE ends the edit and keeps it.
inline BOOL TreeView_EndEditLabelNow(HWND hwnd, BOOL cancel) {
  return static_cast<BOOL>(SendMessage(hwnd, TVM_ENDEDITLABELNOW, cancel, 0));
}
inline BOOL TreeView_EnsureVisible(HWND hwnd, HTREEITEM item) {
  return static_cast<BOOL>(SendMessage(hwnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
}
