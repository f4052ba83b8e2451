// The list-view window class. Items sit in an array in display order; each
// view places them on a grid of equal cells: rows (report view, under a
// header child), columns filled top to bottom (list view), or cells filled
// left to right (icon views). Scrolling counts rows in the report view,
// columns in the list view and pixels in the icon views.
#include <algorithm>
#include <cstring>
#include <vector>

#include "CommCtrlInternal.h"
#include "TreeViewImageLists.h"
#include "comctl/ListViewApi.h"
#include "rtl/SysUtils.h"

namespace {

// Pixels kept free left of the icon for a check box or state image. The box that PaintItem draws
// is 13 pixels wide and starts one pixel in, so it fits.
constexpr int kStateSlot = 16;
// Size in bytes, with the closing zero, of the buffers used for callback texts and header
// captions.
constexpr int kTextMax = 1024;
// Fixed cell width of the large icon view. PartsOf limits a label to two pixels less, 74, so that
// neighbours do not touch.
constexpr int kIconCellW = 76;

// One row or cell. Its position in ListView::items is its index in messages and notifications, so
// an insert, a delete or a sort renumbers the items behind it. The selection, focus and check bits
// are stored here and therefore travel with the item.
struct LvItem {
  String text;
  bool textCallback = false;
  int image = 0;
  UINT state = 0;
  LPARAM param = 0;
  int indent = 0;
  // Entry 0 belongs to sub-item 1. The vector grows on demand, and TextOf reads a missing entry as
  // an empty text.
  std::vector<String> sub;  // sub-item 1.. texts
  // Cached label width in pixels including 4 pixels of padding, or -1 when it must be measured
  // again. It has to be reset whenever the text or the font changes.
  int width = -1;
};

// The list's own part of a column. Width and caption live in the header control under the same
// index, so this vector and the header's items must be inserted and deleted in step.
struct LvColumn {
  int fmt = LVCFMT_LEFT;
  int subItem = 0;
};

// The state of one window. It is created in WM_NCCREATE, reached through the window's extra bytes
// and deleted in WM_NCDESTROY. The font and the image lists are handles passed in by callers; this
// code stores them and does not destroy them.
struct ListView {
  HWND hwnd = nullptr;
  HWND header = nullptr;
  std::vector<LvItem> items;
  std::vector<LvColumn> columns;
  DWORD exStyle = 0;
  HIMAGELIST normal = nullptr, small = nullptr, stateList = nullptr;
  // CLR_NONE stands for the system colour, which Paint looks up at each painting. An unset textBk
  // follows the window background.
  COLORREF bk = CLR_NONE, fg = CLR_NONE, textBk = CLR_NONE;
  HFONT font = nullptr;
  int top = 0;  // first row (report), first column (list) or pixel offset (icons)
  // Horizontal scroll offset of the report view in pixels. Rows and header are both shifted left
  // by it.
  int xPos = 0;
  int rowHeight = 17;
  int textHeight = 13;
  int headerHeight = 0;
  int mark = -1;  // the selection mark (anchor of Shift ranges)
  int widest = -1;  // the widest label of the list views' cells, -1 when unknown
  bool focused = false;
  // False between WM_SETREDRAW off and on. Invalidation and scroll bar updates are skipped
  // meanwhile, so a caller can add many items cheaply; switching it on again runs Relayout to
  // catch up.
  bool redraw = true;
};

// Gives null before WM_NCCREATE has stored the pointer and after WM_NCDESTROY has cleared it. Code
// that dispatches messages compares the result with its own pointer to learn whether the list
// still exists.
ListView* Get(HWND hwnd) { return reinterpret_cast<ListView*>(GetWindowLongPtr(hwnd, 0)); }
// Read from the window each time, so a style change needs no copy updated here, just the Relayout
// that WM_STYLECHANGED does.
DWORD Style(ListView* v) { return static_cast<DWORD>(GetWindowLong(v->hwnd, GWL_STYLE)); }
DWORD View(ListView* v) { return Style(v) & LVS_TYPEMASK; }
int Count(ListView* v) { return static_cast<int>(v->items.size()); }
bool Valid(ListView* v, int i) { return i >= 0 && i < Count(v); }
HFONT Font(ListView* v) { return v->font ? v->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
bool HasStateSlot(ListView* v) { return v->stateList || (v->exStyle & LVS_EX_CHECKBOXES); }

RECT Client(ListView* v) {
  RECT rc{};
  GetClientRect(v->hwnd, &rc);
  return rc;
}

void Invalidate(ListView* v) {
  if (v->redraw) InvalidateRect(v->hwnd, nullptr, TRUE);
}

// ---------------------------------------------------------------------------
// Texts and notifications

LRESULT NotifyItem(ListView* v, UINT code, int i, UINT changed = 0, UINT oldState = 0, UINT newState = 0,
                   POINT pt = POINT{}) {
  NMLISTVIEW nm;
  nm.iItem = i;
  nm.uChanged = changed;
  nm.uOldState = oldState;
  nm.uNewState = newState;
  nm.ptAction = pt;
  // The parent gets the item's own value along with the index, so it can find its data without
  // asking back. An index of -1, as in LVN_DELETEALLITEMS, gives 0.
  nm.lParam = Valid(v, i) ? v->items[static_cast<size_t>(i)].param : 0;
  return SendNotify(v->hwnd, code, &nm.hdr);
}

// The index must be valid. For a callback text the parent is asked on each call, so measuring and
// painting such items sends notifications, and the parent's handler runs in the middle of them.
String TextOf(ListView* v, int i, int sub) {
  LvItem& it = v->items[static_cast<size_t>(i)];
  if (sub > 0) return sub <= static_cast<int>(it.sub.size()) ? it.sub[static_cast<size_t>(sub - 1)] : String();
  if (!it.textCallback) return it.text;
  NMLVDISPINFO di;
  char buffer[kTextMax] = {};
  di.item.mask = LVIF_TEXT;
  di.item.iItem = i;
  di.item.lParam = it.param;
  di.item.pszText = buffer;
  di.item.cchTextMax = kTextMax;
  SendNotify(v->hwnd, LVN_GETDISPINFO, &di.hdr);
  // The parent may fill the buffer or point pszText at a string of its own, so the result is read
  // through the structure and not from the buffer.
  if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACK) return String();
  return String(di.item.pszText);
}

void CopyText(const String& s, char* out, int size) {
  if (!out || size <= 0) return;
  // At most size - 1 bytes are copied. If the first byte left out is a UTF-8 continuation byte,
  // the cut moves back to the start of that character. For the bytes C3 A9 and a size of 2, n
  // starts at 1, s[1] is A9, n drops to 0 and the result is empty instead of half a character.
  size_t n = std::min<size_t>(s.size(), static_cast<size_t>(size - 1));
  while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

// Measures with the list's own font, since a fresh window DC carries the system default one. The
// old font goes back in before the DC is released.
int TextWidth(ListView* v, const String& s) {
  HDC dc = GetDC(v->hwnd);
  HGDIOBJ old = SelectObject(dc, Font(v));
  SIZE sz{};
  GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &sz);
  SelectObject(dc, old);
  ReleaseDC(v->hwnd, dc);
  return sz.cx;
}

int LabelWidth(ListView* v, int i) {
  LvItem& it = v->items[static_cast<size_t>(i)];
  // A callback text is measured again on each call because the parent can change it without
  // telling the list. Other labels are measured once and then served from the cache.
  if (it.width < 0 || it.textCallback) it.width = TextWidth(v, TextOf(v, i, 0)) + 4;
  return it.width;
}

// ---------------------------------------------------------------------------
// Geometry

int ColumnCount(ListView* v) { return static_cast<int>(v->columns.size()); }

// The header is the one place where widths are kept, so a divider dragged by the user counts at
// once. Without a header, or for an index it does not know, the width is 0.
int ColumnWidth(ListView* v, int c) {
  HDITEM hi;
  hi.mask = HDI_WIDTH;
  if (!v->header || !SendMessage(v->header, HDM_GETITEM, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&hi))) return 0;
  return hi.cxy;
}

// Adds up the columns before c, starting at the scroll offset. With widths 100 and 50 and xPos 20,
// column 2 starts at 130.
int ColumnLeft(ListView* v, int c) {
  int x = -v->xPos;
  for (int k = 0; k < c; ++k) x += ColumnWidth(v, k);
  return x;
}

int TotalWidth(ListView* v) {
  int w = 0;
  for (int c = 0; c < ColumnCount(v); ++c) w += ColumnWidth(v, c);
  return w;
}

// Without a small image list both sizes become 0, so callers can add them without a special case.
void SmallIconSize(ListView* v, int* cx, int* cy) {
  if (!comctl_images::Size(v->small, cx, cy)) *cx = *cy = 0;
}

// The width of a cell of the list and small-icon views.
int ListCellWidth(ListView* v) {
  // The widest label is found by a scan that runs again only after widest was reset to -1.
  if (v->widest < 0) {
    // The smallest label width of a cell is 60. It is stored before the loop because measuring a
    // callback text calls the parent; a query coming back from there finds a provisional width and
    // does not start the scan again.
    v->widest = 60;
    for (int i = 0; i < Count(v); ++i) v->widest = std::max(v->widest, LabelWidth(v, i));
  }
  int w = v->widest;
  int cx, cy;
  SmallIconSize(v, &cx, &cy);
  // The last 8 pixels are spacing. With a widest label of 60, no icons and check boxes on, a cell
  // is 60 + 0 + 16 + 8 = 84 wide.
  return w + cx + (HasStateSlot(v) ? kStateSlot : 0) + 8;
}

// Room for the icon, two text lines and 10 pixels of spacing. With 32 pixel icons and a text
// height of 13 that is 32 + 26 + 10 = 68. Icons smaller than 32 do not shrink the cell.
int IconCellHeight(ListView* v) {
  int cx = 0, cy = 32;
  comctl_images::Size(v->normal, &cx, &cy);
  return std::max(cy, 32) + v->textHeight * 2 + 10;
}

// The part of the client area that shows items. The header covers the top of the report view, so
// headerHeight must be current before this is used.
RECT Area(ListView* v) {
  RECT rc = Client(v);
  if (View(v) == LVS_REPORT) rc.top += v->headerHeight;
  return rc;
}

// Counts whole rows; a row cut off at the bottom is left out. The minimum of 1 matters because
// item indexes are divided by this number even when the window is tiny.
int RowsPerColumn(ListView* v) {
  RECT a = Area(v);
  return std::max(1, static_cast<int>((a.bottom - a.top) / v->rowHeight));
}

// Whole items that fit without scrolling. The icon views answer with the item count, so Page Up
// and Page Down there run to the first or last item.
int PerPage(ListView* v) {
  RECT a = Area(v);
  switch (View(v)) {
    case LVS_REPORT: return std::max(1, static_cast<int>((a.bottom - a.top) / v->rowHeight));
    case LVS_LIST: return RowsPerColumn(v) * std::max(1, static_cast<int>((a.right - a.left) / ListCellWidth(v)));
    default: return Count(v);
  }
}

int IconColumns(ListView* v) {
  RECT a = Area(v);
  int cell = View(v) == LVS_ICON ? kIconCellW : ListCellWidth(v);
  // Never below 1, as callers divide by it. An area 400 pixels wide holds 400 / 76 = 5 large icon
  // cells.
  return std::max(1, static_cast<int>((a.right - a.left) / cell));
}

// The whole cell of an item in client coordinates.
RECT Bounds(ListView* v, int i) {
  // Plain arithmetic without a check of the index or of visibility: an item scrolled out of view
  // gets a rectangle outside the area, for instance with a negative top. EnsureVisible relies on
  // that to see how far it must scroll.
  RECT a = Area(v);
  switch (View(v)) {
    case LVS_REPORT: {
      int y = a.top + (i - v->top) * v->rowHeight;
      // A row is as wide as its columns together, not as wide as the window, so a point to the
      // right of the last column hits no row.
      return RECT{-v->xPos, y, -v->xPos + std::max<int>(TotalWidth(v), 0), y + v->rowHeight};
    }
    case LVS_LIST: {
      int per = RowsPerColumn(v), w = ListCellWidth(v);
      // Here top counts columns. With 10 rows per column and top 1, item 23 is in column 2 - 1 =
      // 1, row 3.
      int col = i / per - v->top, row = i % per;
      return RECT{a.left + col * w, a.top + row * v->rowHeight, a.left + (col + 1) * w, a.top + (row + 1) * v->rowHeight};
    }
    case LVS_SMALLICON: {
      int cols = IconColumns(v), w = ListCellWidth(v);
      int col = i % cols, row = i / cols;
      // Here top is a pixel offset and is subtracted after the row position has been worked out.
      int y = a.top + row * v->rowHeight - v->top;
      return RECT{a.left + col * w, y, a.left + (col + 1) * w, y + v->rowHeight};
    }
    default: {
      int cols = IconColumns(v), h = IconCellHeight(v);
      int col = i % cols, row = i / cols;
      int y = a.top + row * h - v->top;
      return RECT{a.left + col * kIconCellW, y, a.left + (col + 1) * kIconCellW, y + h};
    }
  }
}

// Where the three parts of an item lie. State and icon have zero width when the list has no state
// slot or no small images.
struct Parts {
  RECT state{}, icon{}, label{};
};

// Splits a cell into state slot, icon and label. PaintItem and HitTest both use the result, which
// keeps the clickable parts where they are drawn; a change in the layout belongs here and not in
// either of them.
Parts PartsOf(ListView* v, int i) {
  Parts p;
  RECT b = Bounds(v, i);
  if (View(v) == LVS_ICON) {
    int cx = 32, cy = 32;
    comctl_images::Size(v->normal, &cx, &cy);
    int mid = (b.left + b.right) / 2;
    // The right edge is taken from the left one plus cx, so an odd width survives the halving: 33
    // gives mid - 16 to mid + 17.
    p.icon = RECT{mid - cx / 2, b.top + 2, mid - cx / 2 + cx, b.top + 2 + cy};
    p.state = RECT{p.icon.left - (HasStateSlot(v) ? kStateSlot : 0), p.icon.bottom - kStateSlot, p.icon.left, p.icon.bottom};
    int w = std::min(LabelWidth(v, i), kIconCellW - 2);
    p.label = RECT{mid - w / 2, p.icon.bottom + 2, mid - w / 2 + w, p.icon.bottom + 4 + v->textHeight};
    return p;
  }
  int x = b.left + 2;
  if (View(v) == LVS_REPORT) {
    int cx, cy;
    SmallIconSize(v, &cx, &cy);
    // One indent step is an icon's width but at least 16 pixels, so indents show without images
    // too: indent 2 then moves the content 32 pixels.
    x += v->items[static_cast<size_t>(i)].indent * std::max(cx, 16);
  }
  int stateW = HasStateSlot(v) ? kStateSlot : 0;
  p.state = RECT{x, b.top, x + stateW, b.bottom};
  x += stateW;
  int cx, cy;
  SmallIconSize(v, &cx, &cy);
  p.icon = RECT{x, b.top, x + cx, b.bottom};
  x += cx;
  int right = View(v) == LVS_REPORT ? b.left + (ColumnCount(v) > 0 ? ColumnWidth(v, 0) : 0) : x + LabelWidth(v, i);
  // In the report view a label ends with its text or with column 0, whichever comes first. With x
  // 18, a row starting at 0 and a column of 100, a label width of 40 ends at 60, while one of 120
  // is cut at 100.
  if (View(v) == LVS_REPORT) right = std::min(std::max(right, x), x + LabelWidth(v, i) + 2);
  p.label = RECT{x, b.top, std::max(x, right), b.bottom};
  return p;
}

// Derives the text and row height from the font and the image lists. Run it after one of these
// changes and before Relayout, because the paging and scroll ranges divide by rowHeight.
void UpdateMetrics(ListView* v) {
  HDC dc = GetDC(v->hwnd);
  HGDIOBJ old = SelectObject(dc, Font(v));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(v->hwnd, dc);
  v->textHeight = tm.tmHeight;
  int h = std::max<int>(tm.tmHeight + 4, 16);
  int cx, cy;
  SmallIconSize(v, &cx, &cy);
  // One pixel is added to the image height so that images in neighbouring rows do not touch. A
  // text height of 13 and images 16 high both ask for 17.
  h = std::max(h, cy + 1);
  if (comctl_images::Size(v->stateList, &cx, &cy)) h = std::max(h, cy + 1);
  v->rowHeight = h;
}

void LayoutHeader(ListView* v) {
  if (!v->header) return;
  RECT rc = Client(v);
  bool show = View(v) == LVS_REPORT && !(Style(v) & LVS_NOCOLUMNHEADER);
  HDLAYOUT l;
  WINDOWPOS wp;
  l.prc = &rc;
  l.pwpos = &wp;
  // The header does not move itself; it fills in the rectangle and the window position for the
  // given client area, and the code below applies them.
  SendMessage(v->header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&l));
  // Stays 0 while the header is hidden, so that Area then covers the whole client area.
  v->headerHeight = show ? wp.cy : 0;
  // The header window is moved left by the scroll offset, so its captions stay above their
  // columns, and made wider so that its right end still covers the window. With a client width of
  // 200, columns of 300 and xPos 50 it lies at -50 and is 500 wide.
  SetWindowPos(v->header, nullptr, wp.x - v->xPos, wp.y, std::max(wp.cx + v->xPos, TotalWidth(v) + wp.cx), wp.cy,
               SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Besides setting the bars this is where top is brought into range, so other code may store a
// rough value and call it. Nothing happens while redraw is off; the Relayout at switching on does
// the clamping then.
void UpdateScrollBars(ListView* v) {
  if (!v->redraw || (Style(v) & LVS_NOSCROLL)) return;
  RECT a = Area(v);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  SCROLLINFO none;
  none.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  switch (View(v)) {
    case LVS_REPORT: {
      int page = PerPage(v);
      // The last page stays full. With 50 items and a page of 10, top ends at 40. The scroll bar
      // agrees: its last index of 49 less the page plus 1 is 40 as well.
      v->top = std::clamp(v->top, 0, std::max(0, Count(v) - page));
      si.nMax = std::max(0, Count(v) - 1);
      si.nPage = static_cast<UINT>(page);
      si.nPos = v->top;
      SetScrollInfo(v->hwnd, SB_VERT, &si, TRUE);
      SCROLLINFO h;
      h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      h.nMax = std::max(0, TotalWidth(v) - 1);
      h.nPage = static_cast<UINT>(std::max<LONG>(1, a.right - a.left));
      h.nPos = v->xPos;
      SetScrollInfo(v->hwnd, SB_HORZ, &h, TRUE);
      // SetScrollInfo limits the position to the range, so the value is read back. When columns
      // became narrower, xPos shrinks with them.
      v->xPos = GetScrollPos(v->hwnd, SB_HORZ);
      break;
    }
    case LVS_LIST: {
      int per = RowsPerColumn(v);
      // Rounded up, so a partly filled last column counts: 23 items at 10 per column give 3
      // columns.
      int cols = (Count(v) + per - 1) / per;
      int visible = std::max(1, static_cast<int>((a.right - a.left) / ListCellWidth(v)));
      v->top = std::clamp(v->top, 0, std::max(0, cols - visible));
      si.nMax = std::max(0, cols - 1);
      si.nPage = static_cast<UINT>(visible);
      si.nPos = v->top;
      SetScrollInfo(v->hwnd, SB_HORZ, &si, TRUE);
      SetScrollInfo(v->hwnd, SB_VERT, &none, TRUE);
      break;
    }
    default: {
      int cols = IconColumns(v);
      int rows = (Count(v) + cols - 1) / cols;
      int h = View(v) == LVS_ICON ? IconCellHeight(v) : v->rowHeight;
      // The icon views scroll by pixels, so range and page are heights here and not item counts.
      int total = rows * h, page = a.bottom - a.top;
      v->top = std::clamp(v->top, 0, std::max(0, total - page));
      si.nMax = std::max(0, total - 1);
      si.nPage = static_cast<UINT>(std::max(1, page));
      si.nPos = v->top;
      SetScrollInfo(v->hwnd, SB_VERT, &si, TRUE);
      SetScrollInfo(v->hwnd, SB_HORZ, &none, TRUE);
      break;
    }
  }
}

// The header comes first, as its height decides how much area is left and thus the page size that
// the scroll bars need.
void Relayout(ListView* v) {
  LayoutHeader(v);
  UpdateScrollBars(v);
  Invalidate(v);
}

// Repaints a strip across the whole client width. A label or selection that became longer or
// shorter is covered without comparing the old and new extent. In the views with several columns
// the neighbours in the strip are repainted too.
void InvalidateItem(ListView* v, int i) {
  if (!v->redraw || !Valid(v, i)) return;
  RECT b = Bounds(v, i);
  RECT c = Client(v);
  b.left = c.left;
  b.right = c.right;
  InvalidateRect(v->hwnd, &b, TRUE);
}

// The wanted position may lie outside the range, since UpdateScrollBars corrects it. The
// comparison comes after that, so scrolling on at either end causes no repaint.
void ScrollTo(ListView* v, int top) {
  int old = v->top;
  v->top = top;
  UpdateScrollBars(v);
  if (v->top != old) Invalidate(v);
}

// Scrolls as little as possible. With a page of 10 and top 0, asking for row 12 sets top to 3,
// which shows rows 3 to 12.
void EnsureVisible(ListView* v, int i) {
  if (!Valid(v, i)) return;
  RECT a = Area(v);
  switch (View(v)) {
    case LVS_REPORT: {
      int page = PerPage(v);
      if (i < v->top) ScrollTo(v, i);
      else if (i >= v->top + page) ScrollTo(v, i - page + 1);
      break;
    }
    case LVS_LIST: {
      int per = RowsPerColumn(v), col = i / per;
      int visible = std::max(1, static_cast<int>((a.right - a.left) / ListCellWidth(v)));
      if (col < v->top) ScrollTo(v, col);
      else if (col >= v->top + visible) ScrollTo(v, col - visible + 1);
      break;
    }
    default: {
      RECT b = Bounds(v, i);
      // The top edge is tested first, so an item taller than the area is not handled by its bottom
      // edge when its top is hidden above.
      if (b.top < a.top) ScrollTo(v, v->top - (a.top - b.top));
      else if (b.bottom > a.bottom) ScrollTo(v, v->top + (b.bottom - a.bottom));
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// States

// Changes an item's state; the parent may refuse with TRUE to LVN_ITEMCHANGING.
bool SetState(ListView* v, int i, UINT state, UINT mask) {
  LvItem& it = v->items[static_cast<size_t>(i)];
  UINT old = it.state;
  // Bits outside the mask keep their value, so selection, focus and state image can be changed one
  // by one.
  UINT now = (old & ~mask) | (state & mask);
  // No change means no notification, and it counts as success. Setting a state twice tells the
  // parent once.
  if (now == old) return true;
  if (NotifyItem(v, LVN_ITEMCHANGING, i, LVIF_STATE, old, now)) return false;
  // The parent's handler may have removed items, which makes the index and the reference taken
  // above stale. Both are checked or taken anew before the state is written.
  if (!Valid(v, i)) return false;
  LvItem& again = v->items[static_cast<size_t>(i)];
  again.state = now;
  // The first item selected while there is no mark becomes the anchor, so a later Shift selection
  // has a start.
  if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED) && v->mark < 0) v->mark = i;
  InvalidateItem(v, i);
  NotifyItem(v, LVN_ITEMCHANGED, i, LVIF_STATE, old, now);
  return true;
}

void ToggleCheck(ListView* v, int i) {
  if (!Valid(v, i) || !(v->exStyle & LVS_EX_CHECKBOXES)) return;
  // The state image index sits in bits 12 to 15: 1 is unchecked and 2 is checked. An index other
  // than 2 turns into 2. The change goes through SetState, so the parent can refuse it.
  UINT idx = (v->items[static_cast<size_t>(i)].state & LVIS_STATEIMAGEMASK) >> 12;
  SetState(v, i, INDEXTOSTATEIMAGEMASK(idx == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// Selects exactly one item (or a range with `extend`) and moves the focus to it.
void SelectOnly(ListView* v, int i, bool extend, bool toggle) {
  if (!Valid(v, i)) return;
  bool single = (Style(v) & LVS_SINGLESEL) != 0;
  // Toggling wins over extending, so Ctrl with Shift toggles one item. In a single-selection list
  // it falls through to the plain selection below.
  if (toggle && !single) {
    UINT sel = v->items[static_cast<size_t>(i)].state & LVIS_SELECTED;
    SetState(v, i, sel ? 0 : LVIS_SELECTED, LVIS_SELECTED);
  } else {
    int from = i, to = i;
    // The range runs from the mark to i in either direction, and the mark stays put while
    // extending. With the mark at 3, Shift on 6 selects 3 to 6, and Shift on 1 afterwards selects
    // 1 to 3.
    if (extend && !single && Valid(v, v->mark)) {
      from = std::min(v->mark, i);
      to = std::max(v->mark, i);
    }
    for (int k = 0; k < Count(v); ++k) {
      bool want = k >= from && k <= to;
      UINT has = v->items[static_cast<size_t>(k)].state & LVIS_SELECTED;
      // Items that already are as wanted are skipped, so the parent hears just of real changes.
      if (want != (has != 0)) SetState(v, k, want ? LVIS_SELECTED : 0, LVIS_SELECTED);
      // SetState calls the parent, which may delete items, so the target is checked again after
      // each step.
      if (!Valid(v, i)) return;
    }
    if (!extend) v->mark = i;
  }
  // The old focus is taken away before the new one is set, so two items do not carry it together.
  for (int k = 0; k < Count(v); ++k)
    if (k != i && (v->items[static_cast<size_t>(k)].state & LVIS_FOCUSED)) SetState(v, k, 0, LVIS_FOCUSED);
  if (Valid(v, i)) SetState(v, i, LVIS_FOCUSED, LVIS_FOCUSED);
  EnsureVisible(v, i);
}

int Focused(ListView* v) {
  for (int k = 0; k < Count(v); ++k)
    if (v->items[static_cast<size_t>(k)].state & LVIS_FOCUSED) return k;
  return -1;
}

// ---------------------------------------------------------------------------
// Items

void ApplyItem(ListView* v, int i, const LVITEM& in) {
  // Copies text, image, value and indent but leaves LVIF_STATE to the callers: Insert stores the
  // state silently, while LVM_SETITEM sends it through SetState with notifications.
  LvItem& it = v->items[static_cast<size_t>(i)];
  if (in.iSubItem > 0) {
    if (in.mask & LVIF_TEXT) {
      // Setting sub-item 3 of an item without any makes three entries and fills the last; the two
      // before it stay empty.
      if (static_cast<int>(it.sub.size()) < in.iSubItem) it.sub.resize(static_cast<size_t>(in.iSubItem));
      it.sub[static_cast<size_t>(in.iSubItem - 1)] =
          in.pszText && in.pszText != LPSTR_TEXTCALLBACK ? String(in.pszText) : String();
    }
    return;
  }
  if (in.mask & LVIF_TEXT) {
    it.textCallback = in.pszText == LPSTR_TEXTCALLBACK;
    it.text = !it.textCallback && in.pszText ? String(in.pszText) : String();
    // Both the item's own width and the common cell width may depend on the old text, so both are
    // marked unknown.
    it.width = -1;
    v->widest = -1;
  }
  if (in.mask & LVIF_IMAGE) it.image = in.iImage;
  if (in.mask & LVIF_PARAM) it.param = in.lParam;
  if (in.mask & LVIF_INDENT) it.indent = in.iIndent;
}

int Insert(ListView* v, const LVITEM* in) {
  if (!in || in->iSubItem != 0) return -1;
  // An index past the end appends, and a negative one inserts at the front.
  int i = std::clamp(in->iItem, 0, Count(v));
  LvItem item;
  if (v->exStyle & LVS_EX_CHECKBOXES) item.state = INDEXTOSTATEIMAGEMASK(1);
  DWORD sort = Style(v) & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
  // A sorted list ignores the requested index if the new item brings a text to compare. Callback
  // texts cannot be placed this way and go to the requested index.
  if (sort && in->pszText && in->pszText != LPSTR_TEXTCALLBACK) {
    String key(in->pszText);
    i = 0;
    while (i < Count(v)) {
      // The order of every sorted list of the platform (Chinese by its GBK
      // codes, Latin letters without regard to case).
      int c = ::AnsiCompareText(v->items[static_cast<size_t>(i)].text, key);
      // The search stops at the first item strictly behind the new key, so equal texts keep their
      // order of insertion. In ascending order a new "b" goes into a, b, c at index 2.
      if ((sort & LVS_SORTASCENDING) ? c > 0 : c < 0) break;
      ++i;
    }
  }
  v->items.insert(v->items.begin() + i, item);
  if (v->mark >= i) ++v->mark;
  // ApplyItem resets the cell width when it stores a text. The old value is kept here so that the
  // whole list need not be measured again for each insert.
  int widest = v->widest;
  ApplyItem(v, i, *in);
  if (in->mask & LVIF_STATE) {
    LvItem& it = v->items[static_cast<size_t>(i)];
    // Written directly, so an insert sends no state notifications. Bits outside stateMask, such as
    // the unchecked box set above, remain.
    it.state = (it.state & ~in->stateMask) | (in->state & in->stateMask);
  }
  // A new label can only widen the cells.
  bool cells = View(v) == LVS_LIST || View(v) == LVS_SMALLICON;
  // Only the new label is compared. A width that was unknown stays unknown, and the other two
  // views, which have no use for it, drop it.
  v->widest = widest >= 0 && cells ? std::max(widest, LabelWidth(v, i)) : -1;
  NotifyItem(v, LVN_INSERTITEM, i);
  UpdateScrollBars(v);
  Invalidate(v);
  return i;
}

bool Delete(ListView* v, int i) {
  if (!Valid(v, i)) return false;
  // Sent while the item is still in the list, so the parent can read it and release what belongs
  // to it. The handler may itself delete items, hence the second check.
  NotifyItem(v, LVN_DELETEITEM, i);
  if (!Valid(v, i)) return false;
  v->items.erase(v->items.begin() + i);
  v->widest = -1;
  // The mark follows its item: with the mark at 5, deleting item 2 moves it to 4. Deleting the
  // marked item leaves no mark.
  if (v->mark == i) v->mark = -1;
  else if (v->mark > i) --v->mark;
  UpdateScrollBars(v);
  Invalidate(v);
  return true;
}

void DeleteAll(ListView* v) {
  if (v->items.empty()) return;
  // A nonzero answer means that the parent does not want a LVN_DELETEITEM for each item. The items
  // stay in place until these notifications are done.
  bool quiet = NotifyItem(v, LVN_DELETEALLITEMS, -1) != 0;
  if (!quiet)
    for (int i = 0; i < Count(v); ++i) NotifyItem(v, LVN_DELETEITEM, i);
  v->items.clear();
  v->widest = -1;
  v->mark = -1;
  v->top = 0;
  UpdateScrollBars(v);
  Invalidate(v);
}

bool GetItem(ListView* v, LVITEM* out) {
  if (!out || !Valid(v, out->iItem)) return false;
  LvItem& it = v->items[static_cast<size_t>(out->iItem)];
  if (out->mask & LVIF_TEXT) CopyText(TextOf(v, out->iItem, out->iSubItem), out->pszText, out->cchTextMax);
  // A sub-item has nothing but a text, so the other fields of the structure are left as they came.
  if (out->iSubItem > 0) return true;
  if (out->mask & LVIF_IMAGE) out->iImage = it.image;
  if (out->mask & LVIF_PARAM) out->lParam = it.param;
  // Only the bits that the caller asked for in stateMask are returned.
  if (out->mask & LVIF_STATE) out->state = it.state & out->stateMask;
  if (out->mask & LVIF_INDENT) out->iIndent = it.indent;
  return true;
}

// Turns a client point into an item, the part hit and, in the report view, the sub-item. The
// return value and iItem are -1 when nothing was hit.
int HitTest(ListView* v, LVHITTESTINFO* info) {
  RECT c = Client(v);
  POINT p = info->pt;
  info->flags = 0;
  info->iItem = -1;
  info->iSubItem = 0;
  // Outside the client area the flags combine, for example above and to the left, and no item is
  // looked for.
  if (p.y < c.top) info->flags |= LVHT_ABOVE;
  if (p.y >= c.bottom) info->flags |= LVHT_BELOW;
  if (p.x < c.left) info->flags |= LVHT_TOLEFT;
  if (p.x >= c.right) info->flags |= LVHT_TORIGHT;
  if (info->flags) return -1;
  // Cells are on a regular grid; only the candidates near the point are tried.
  for (int i = 0; i < Count(v); ++i) {
    RECT b = Bounds(v, i);
    if (View(v) == LVS_REPORT && (p.y < b.top || p.y >= b.bottom)) continue;
    if (!PtInRect(&b, p)) continue;
    Parts parts = PartsOf(v, i);
    info->iItem = i;
    if (PtInRect(&parts.state, p)) info->flags = LVHT_ONITEMSTATEICON;
    else if (PtInRect(&parts.icon, p)) info->flags = LVHT_ONITEMICON;
    else if (PtInRect(&parts.label, p)) info->flags = LVHT_ONITEMLABEL;
    else if (View(v) == LVS_REPORT && (v->exStyle & LVS_EX_FULLROWSELECT)) info->flags = LVHT_ONITEMLABEL;
    else {
      // The point is inside the cell but on none of its parts. In the report view without full-row
      // selection this includes the other columns, as the label ends within column 0.
      info->iItem = -1;
      info->flags = LVHT_NOWHERE;
      break;
    }
    // Going from the right, the first column that starts at or before the point is the one hit.
    // With columns starting at 0, 100 and 150, x = 120 gives the middle one. What is reported is
    // its sub-item number, not its position.
    if (View(v) == LVS_REPORT)
      for (int col = ColumnCount(v) - 1; col >= 0; --col)
        if (p.x >= ColumnLeft(v, col)) {
          info->iSubItem = v->columns[static_cast<size_t>(col)].subItem;
          break;
        }
    return i;
  }
  info->flags = LVHT_NOWHERE;
  return -1;
}

// ---------------------------------------------------------------------------
// Painting

void FillSolid(HDC dc, const RECT& rc, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &rc, b);
  DeleteObject(b);
}

// Draws one item over the background that Paint has filled. The colours arrive ready chosen, after
// the parent's custom drawing had its say.
void PaintItem(ListView* v, HDC dc, int i, COLORREF fg, COLORREF textBk, COLORREF bk) {
  LvItem& it = v->items[static_cast<size_t>(i)];
  Parts p = PartsOf(v, i);
  RECT b = Bounds(v, i);
  bool selected = (it.state & LVIS_SELECTED) != 0;
  UINT stateIndex = (it.state & LVIS_STATEIMAGEMASK) >> 12;
  // Index 0 means no state image. From 1 on the index is one higher than the position in the image
  // list, so index 1 draws image 0.
  if (stateIndex > 0 && HasStateSlot(v)) {
    int mid = (p.state.top + p.state.bottom) / 2;
    if (v->stateList) {
      int cx = 0, cy = 0;
      comctl_images::Size(v->stateList, &cx, &cy);
      comctl_images::Draw(v->stateList, static_cast<int>(stateIndex) - 1, dc, p.state.left, mid - cy / 2, false);
    } else {
      RECT box{p.state.left + 1, mid - 6, p.state.left + 14, mid + 7};
      UINT s = DFCS_BUTTONCHECK | DFCS_FLAT | (stateIndex == 2 ? DFCS_CHECKED : 0);
      if (!IsWindowEnabled(v->hwnd)) s |= DFCS_INACTIVE;
      DrawFrameControl(dc, &box, DFC_BUTTON, s);
    }
  }
  HIMAGELIST list = View(v) == LVS_ICON ? v->normal : v->small;
  if (list) {
    int cx = 0, cy = 0;
    comctl_images::Size(list, &cx, &cy);
    int y = View(v) == LVS_ICON ? p.icon.top : (p.icon.top + p.icon.bottom - cy) / 2;
    comctl_images::Draw(list, it.image, dc, p.icon.left, y, selected && v->focused);
  }
  bool full = View(v) == LVS_REPORT && (v->exStyle & LVS_EX_FULLROWSELECT);
  RECT sel = p.label;
  // With full-row selection the highlight and the focus frame reach to the end of the last column,
  // otherwise they surround the label alone.
  if (full) sel.right = std::max<LONG>(sel.right, b.right);
  // The window background is already there, so filling is needed only for a different colour.
  if (textBk != bk) FillSolid(dc, sel, textBk);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, fg);
  String text = TextOf(v, i, 0);
  RECT tr = p.label;
  tr.left += 2;
  // DT_NOPREFIX keeps an ampersand in a label as it is instead of underlining the next character.
  UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (View(v) == LVS_ICON) fmt = DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &tr, fmt);
  if (View(v) == LVS_REPORT) {
    for (int col = 1; col < ColumnCount(v); ++col) {
      int sub = v->columns[static_cast<size_t>(col)].subItem;
      // A column that shows sub-item 0 needs nothing here, as the label was drawn above.
      if (sub <= 0) continue;
      String s = TextOf(v, i, sub);
      // A margin of 6 pixels on each side. LVM_SETCOLUMNWIDTH adds the same 12 when it fits a
      // column to its texts.
      RECT cr{ColumnLeft(v, col) + 6, b.top, ColumnLeft(v, col) + ColumnWidth(v, col) - 6, b.bottom};
      int just = v->columns[static_cast<size_t>(col)].fmt & LVCFMT_JUSTIFYMASK;
      UINT align = just == LVCFMT_RIGHT ? DT_RIGHT : just == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
      // Sub-items keep the window colours unless the whole row is selected.
      SetTextColor(dc, full || !selected ? fg : GetSysColor(IsWindowEnabled(v->hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      DrawText(dc, s.c_str(), static_cast<int>(s.size()), &cr, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
  }
  if ((it.state & LVIS_FOCUSED) && v->focused) DrawFocusRect(dc, &sel);
}

void Paint(ListView* v, HDC dc, const RECT& update) {
  RECT c = Client(v);
  bool enabled = IsWindowEnabled(v->hwnd);
  COLORREF bk = v->bk == CLR_NONE ? GetSysColor(COLOR_WINDOW) : v->bk;
  COLORREF fgDefault = !enabled ? GetSysColor(COLOR_GRAYTEXT) : v->fg == CLR_NONE ? GetSysColor(COLOR_WINDOWTEXT) : v->fg;
  COLORREF textBkDefault = v->textBk == CLR_NONE ? bk : v->textBk;
  HGDIOBJ oldFont = SelectObject(dc, Font(v));
  NMLVCUSTOMDRAW cd;
  cd.nmcd.dwDrawStage = CDDS_PREPAINT;
  cd.nmcd.hdc = dc;
  cd.nmcd.rc = c;
  // The answer steers the rest: the parent can take over the whole painting, ask for a call per
  // item, or ask for one at the end.
  LRESULT pre = SendNotify(v->hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
  if (pre & CDRF_SKIPDEFAULT) {
    SelectObject(dc, oldFont);
    return;
  }
  FillSolid(dc, update, bk);
  RECT a = Area(v);
  DWORD style = Style(v);
  for (int i = 0; i < Count(v); ++i) {
    RECT b = Bounds(v, i);
    if (View(v) == LVS_REPORT) {
      if (b.bottom <= a.top) continue;
      // Rows of the report view run downwards, so the first one below the area ends the loop. The
      // other views have no such order and depend on the test against the update rectangle.
      if (b.top >= a.bottom) break;
    }
    RECT x{};
    RECT wide = b;
    // The test uses the full client width, like the strips that InvalidateItem marks.
    wide.left = c.left;
    wide.right = c.right;
    if (!IntersectRect(&x, &wide, &update)) continue;
    LvItem& it = v->items[static_cast<size_t>(i)];
    bool selected = (it.state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0;
    COLORREF fg = fgDefault, textBk = textBkDefault;
    // A drop target is highlighted with or without the focus. Other selected items lose the
    // highlight when the list loses the focus, and then show a grey background just with
    // LVS_SHOWSELALWAYS.
    if (selected && (v->focused || (it.state & LVIS_DROPHILITED))) {
      fg = GetSysColor(COLOR_HIGHLIGHTTEXT);
      textBk = GetSysColor(COLOR_HIGHLIGHT);
    } else if (selected && (style & LVS_SHOWSELALWAYS)) {
      textBk = GetSysColor(COLOR_BTNFACE);
    }
    LRESULT itemResult = CDRF_DODEFAULT;
    if (pre & CDRF_NOTIFYITEMDRAW) {
      cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
      cd.nmcd.rc = b;
      cd.nmcd.dwItemSpec = static_cast<UINT_PTR>(i);
      cd.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) | ((it.state & LVIS_FOCUSED) && v->focused ? CDIS_FOCUS : 0) |
                           (enabled ? 0 : CDIS_DISABLED) | (((it.state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? CDIS_CHECKED : 0);
      cd.nmcd.lItemlParam = it.param;
      // The chosen colours are offered to the parent and read back after the call, so it can
      // recolour an item without drawing it.
      cd.clrText = fg;
      cd.clrTextBk = textBk;
      cd.iSubItem = 0;
      itemResult = SendNotify(v->hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
      // The handler runs the parent's code, which may have shortened the list.
      if (!Valid(v, i)) break;
      fg = cd.clrText;
      textBk = cd.clrTextBk;
      // Without CDRF_NEWFONT the list's own font is put back. A font announced with the flag stays
      // in the DC until an item without the flag follows.
      if (!(itemResult & CDRF_NEWFONT)) SelectObject(dc, Font(v));
    }
    if (!(itemResult & CDRF_SKIPDEFAULT)) PaintItem(v, dc, i, fg, textBk, bk);
    if (itemResult & CDRF_NOTIFYPOSTPAINT) {
      cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
      SendNotify(v->hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    }
  }
  if (View(v) == LVS_REPORT && (v->exStyle & LVS_EX_GRIDLINES)) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    HGDIOBJ old = SelectObject(dc, pen);
    // Lines lie on the last pixel row of each row and go on below the last item to the bottom of
    // the area. They meet the rows because the report view scrolls by whole rows.
    for (int y = a.top + v->rowHeight - 1; y < a.bottom; y += v->rowHeight) {
      MoveToEx(dc, a.left, y, nullptr);
      LineTo(dc, std::min<LONG>(a.right, TotalWidth(v) - v->xPos), y);
    }
    int x = -v->xPos;
    for (int col = 0; col < ColumnCount(v); ++col) {
      x += ColumnWidth(v, col);
      MoveToEx(dc, x - 1, a.top, nullptr);
      LineTo(dc, x - 1, a.bottom);
    }
    // The pen has to leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  if (pre & CDRF_NOTIFYPOSTPAINT) {
    cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
    cd.nmcd.rc = c;
    cd.nmcd.dwItemSpec = 0;
    SendNotify(v->hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
  }
  SelectObject(dc, oldFont);
}

// ---------------------------------------------------------------------------
// Input

// Waits for the release of a press (consumed) or a drag start.
bool TrackPress(ListView* v, POINT start) {
  // The system's drag distance, but at least 2 pixels, so that a trembling hand does not start a
  // drag.
  int dx = std::max(GetSystemMetrics(SM_CXDRAG), 2), dy = std::max(GetSystemMetrics(SM_CYDRAG), 2);
  // Kept apart from v, because the messages dispatched below may destroy the list.
  HWND self0 = v->hwnd;
  // With the capture the release arrives here even when it happens outside the window. The loop
  // runs inside the handling of the button press and removes the matching release, so the window
  // procedure does not see it.
  SetCapture(self0);
  bool drag = false;
  for (;;) {
    MSG m;
    if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_LBUTTONUP && m.hwnd == v->hwnd) break;
      if (m.message == WM_MOUSEMOVE && m.hwnd == v->hwnd) {
        POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
        if (std::abs(p.x - start.x) > dx || std::abs(p.y - start.y) > dy) {
          drag = true;
          break;
        }
        continue;
      }
      if (m.message == WM_QUIT) {
        // The quit message was taken from the queue, so it is posted again for the program's own
        // message loop.
        PostQuitMessage(static_cast<int>(m.wParam));
        break;
      }
      HWND self = v->hwnd;
      TranslateMessage(&m);
      DispatchMessage(&m);
      // The window may be gone, and v with it, so nothing of v may be touched. The false returned
      // looks like a plain click; callers must make the same check before they go on.
      if (!IsWindow(self) || Get(self) != v) return false;  // gone while waiting
      // Another mouse button, a wheel turn or a key ends the wait, as does the loss of the capture
      // below.
      if ((m.message >= WM_LBUTTONDOWN && m.message <= WM_MOUSELAST) || m.message == WM_KEYDOWN) break;
      if (GetCapture() != v->hwnd) break;
      continue;
    }
    // The queue is empty and the button is up: the release went elsewhere, and waiting for it
    // would not end.
    if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) break;
    WaitMessage();
  }
  // Another window may have taken the capture meanwhile, and it must not lose it here.
  if (GetCapture() == self0) ReleaseCapture();
  return drag;
}

LRESULT NotifyActivate(ListView* v, UINT code, const LVHITTESTINFO& hit, WPARAM keys) {
  NMITEMACTIVATE nm;
  nm.iItem = hit.iItem;
  nm.iSubItem = hit.iSubItem;
  nm.ptAction = hit.pt;
  nm.lParam = Valid(v, hit.iItem) ? v->items[static_cast<size_t>(hit.iItem)].param : 0;
  nm.uKeyFlags = ((keys & MK_SHIFT) ? 0x4u : 0u) | ((keys & MK_CONTROL) ? 0x1u : 0u);
  return SendNotify(v->hwnd, code, &nm.hdr);
}

void LeftDown(ListView* v, POINT p, WPARAM keys, bool dbl) {
  // Focus comes first, so that the selection made below is painted highlighted at once.
  if (GetFocus() != v->hwnd) SetFocus(v->hwnd);
  LVHITTESTINFO hit;
  hit.pt = p;
  int i = HitTest(v, &hit);
  if (dbl) {
    NotifyActivate(v, NM_DBLCLK, hit, keys);
    // A double click on the check box toggles it; elsewhere on an item it activates. The index is
    // tested again because the parent has just handled NM_DBLCLK.
    if (Valid(v, i) && (hit.flags & LVHT_ONITEMSTATEICON)) ToggleCheck(v, i);
    else if (Valid(v, i)) NotifyActivate(v, LVN_ITEMACTIVATE, hit, keys);
    return;
  }
  if (!Valid(v, i)) {
    // A click on empty space clears the selection, except with Shift or Ctrl held, where the user
    // is building one up. The NM_CLICK that follows carries item -1.
    if (!(keys & (MK_SHIFT | MK_CONTROL)))
      for (int k = 0; k < Count(v); ++k)
        if (v->items[static_cast<size_t>(k)].state & LVIS_SELECTED) SetState(v, k, 0, LVIS_SELECTED);
    NotifyActivate(v, NM_CLICK, hit, keys);
    return;
  }
  HWND self = v->hwnd;
  if (hit.flags & LVHT_ONITEMSTATEICON) {
    // A check box changes on release and leaves the selection alone. ToggleCheck tests the index
    // itself and does nothing in a list that has state images but no check boxes.
    TrackPress(v, p);
    if (!IsWindow(self) || Get(self) != v) return;
    NotifyActivate(v, NM_CLICK, hit, keys);
    ToggleCheck(v, i);
    return;
  }
  // Selection happens at the press, not the release, so a drag that starts from here already has
  // the pressed item selected.
  SelectOnly(v, i, (keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0);
  bool drag = TrackPress(v, p);
  if (!IsWindow(self) || Get(self) != v) return;
  if (drag) {
    // A drag replaces the click: the parent gets either LVN_BEGINDRAG or NM_CLICK for a press.
    NotifyItem(v, LVN_BEGINDRAG, i, 0, 0, 0, p);
    return;
  }
  NotifyActivate(v, NM_CLICK, hit, keys);
}

void KeyDown(ListView* v, WPARAM vk) {
  NMLVKEYDOWN kd;
  kd.wVKey = static_cast<WORD>(vk);
  // The parent hears of the key first and may change the list, so the focus and the count are read
  // after this call.
  SendNotify(v->hwnd, LVN_KEYDOWN, &kd.hdr);
  if (v->items.empty()) return;
  int f = Focused(v);
  int n = Count(v);
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  int step = 1;
  if (View(v) == LVS_ICON || View(v) == LVS_SMALLICON) step = IconColumns(v);
  int target = -1;
  switch (vk) {
    case VK_UP: target = f < 0 ? 0 : f - (View(v) == LVS_REPORT || View(v) == LVS_LIST ? 1 : step); break;
    case VK_DOWN: target = f < 0 ? 0 : f + (View(v) == LVS_REPORT || View(v) == LVS_LIST ? 1 : step); break;
    case VK_LEFT:
      if (View(v) == LVS_LIST) target = f - RowsPerColumn(v);
      else if (View(v) != LVS_REPORT) target = f - 1;
      break;
    case VK_RIGHT:
      if (View(v) == LVS_LIST) target = f + RowsPerColumn(v);
      else if (View(v) != LVS_REPORT) target = f + 1;
      break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    // A page step is one item less than a page, so one row stays visible for orientation: a page
    // of 10 moves by 9.
    case VK_PRIOR: target = f - std::max(1, PerPage(v) - 1); break;
    case VK_NEXT: target = f + std::max(1, PerPage(v) - 1); break;
    case VK_SPACE:
      if (f >= 0) {
        if (v->exStyle & LVS_EX_CHECKBOXES) ToggleCheck(v, f);
        else SelectOnly(v, f, false, false);
      }
      // Space has its own effect and does not move the focus.
      return;
    case VK_RETURN: {
      if (f < 0) return;
      LVHITTESTINFO hit;
      hit.iItem = f;
      NMHDR nm;
      SendNotify(v->hwnd, NM_RETURN, &nm);
      NotifyActivate(v, LVN_ITEMACTIVATE, hit, 0);
      return;
    }
    default: return;
  }
  if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT) {
    // Without a focused item these keys start at the first one.
    if (f < 0) target = 0;
  }
  // A step past the end lands on the last item. With 10 items in 4 columns, Down on item 7 aims at
  // 11 and ends at 9.
  target = std::clamp(target, 0, n - 1);
  // With Shift held the selection grows from the mark; without it the target is selected alone and
  // becomes the mark.
  SelectOnly(v, target, shift, false);
}

// The search begins behind start, so -1 covers the list from the first item and a found index can
// be passed back to find the next. With LVFI_WRAP the start item is tried last: 5 items and start
// 3 give 4, 0, 1, 2, 3.
int Find(ListView* v, int start, const LVFINDINFO* fi) {
  if (!fi) return -1;
  int n = Count(v);
  int from = start + 1;
  for (int k = 0; k < n; ++k) {
    int i = from + k;
    if (i >= n) {
      if (!(fi->flags & LVFI_WRAP)) return -1;
      i -= n;
    }
    if (i < 0 || i >= n) continue;
    LvItem& it = v->items[static_cast<size_t>(i)];
    // A search by value takes precedence over one by text. Texts are compared without regard to
    // case, either whole or, with LVFI_PARTIAL, by their beginning.
    if (fi->flags & LVFI_PARAM) {
      if (it.param == fi->lParam) return i;
    } else if (fi->psz) {
      String t = TextOf(v, i, 0);
      if (fi->flags & LVFI_PARTIAL) {
        if (AnsiStartsText(fi->psz, t)) return i;
      } else if (AnsiSameText(t, fi->psz)) {
        return i;
      }
    }
  }
  return -1;
}

LRESULT ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ListView* v = Get(hwnd);
  if (!v) {
    // The state must exist before WM_CREATE arrives. Messages that come even earlier get the
    // default handling.
    if (msg == WM_NCCREATE) {
      v = new ListView;
      v->hwnd = hwnd;
      SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(v));
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  switch (msg) {
    case WM_CREATE:
      // Created without a size and not yet visible; LayoutHeader places it and shows it in the
      // report view alone.
      v->header = CreateWindowEx(0, WC_HEADER, "", WS_CHILD | HDS_BUTTONS | HDS_HORZ, 0, 0, 0, 0, hwnd, nullptr,
                                 nullptr, nullptr);
      UpdateMetrics(v);
      Relayout(v);
      return 0;
    case WM_DESTROY:
      // Done here because the window and its state still work, so the parent gets its
      // LVN_DELETEITEM notifications and can release what the items refer to.
      DeleteAll(v);
      return 0;
    case WM_NCDESTROY:
      // Cleared before the delete, so that a message arriving later finds no state and takes the
      // default path.
      SetWindowLongPtr(hwnd, 0, 0);
      delete v;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      v->font = reinterpret_cast<HFONT>(wParam);
      if (v->header) SendMessage(v->header, WM_SETFONT, wParam, lParam);
      // The measured widths belong to the old font.
      for (LvItem& it : v->items) it.width = -1;
      v->widest = -1;
      UpdateMetrics(v);
      Relayout(v);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(v->font);
    case WM_SETREDRAW:
      v->redraw = wParam != 0;
      DefWindowProc(hwnd, msg, wParam, lParam);
      if (v->redraw) Relayout(v);
      return 0;
    case WM_SIZE:
    case WM_STYLECHANGED:
      Relayout(v);
      return 0;
    case WM_ENABLE: Invalidate(v); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      v->focused = msg == WM_SETFOCUS;
      Invalidate(v);
      NMHDR nm;
      SendNotify(hwnd, v->focused ? NM_SETFOCUS : NM_KILLFOCUS, &nm);
      return 0;
    }
    // Paint fills the background itself, so erasing it beforehand would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // A caller may pass its own DC in wParam. The whole client area is painted into it then,
      // without BeginPaint and EndPaint.
      HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(hwnd, &ps);
      Paint(v, dc, wParam ? Client(v) : ps.rcPaint);
      if (!wParam) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: Paint(v, reinterpret_cast<HDC>(wParam), Client(v)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      LeftDown(v, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, wParam, msg == WM_LBUTTONDBLCLK);
      return 0;
    case WM_RBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      LVHITTESTINFO hit;
      hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int i = HitTest(v, &hit);
      // A right click on a selected item keeps the selection, so a menu can act on several items;
      // on another item it selects that one alone.
      if (Valid(v, i) && !(v->items[static_cast<size_t>(i)].state & LVIS_SELECTED)) SelectOnly(v, i, false, false);
      return 0;
    }
    case WM_RBUTTONUP: {
      LVHITTESTINFO hit;
      hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      HitTest(v, &hit);
      // A nonzero answer from the parent means that it dealt with the click. Otherwise the list
      // sends itself WM_CONTEXTMENU, which expects screen coordinates, and the default handling
      // passes it up.
      if (!NotifyActivate(v, NM_RCLICK, hit, wParam)) {
        POINT p = hit.pt;
        ClientToScreen(hwnd, &p);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
      }
      return 0;
    }
    case WM_KEYDOWN: KeyDown(v, wParam); return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: {
      bool vert = msg == WM_VSCROLL;
      int bar = vert ? SB_VERT : SB_HORZ;
      bool pixels = View(v) == LVS_ICON || View(v) == LVS_SMALLICON;
      bool rows = (View(v) == LVS_REPORT && vert) || (View(v) == LVS_LIST && !vert);
      SCROLLINFO si;
      si.fMask = SIF_ALL;
      GetScrollInfo(hwnd, bar, &si);
      // One row or list column, one row height in the icon views, or 8 pixels sideways in the
      // report view: the units of the bar being moved.
      int line = rows ? 1 : pixels ? v->rowHeight : 8;
      int page = std::max<int>(static_cast<int>(si.nPage), 1);
      int pos = si.nPos;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: pos -= line; break;
        case SB_LINEDOWN: pos += line; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_TOP: pos = si.nMin; break;
        case SB_BOTTOM: pos = si.nMax; break;
        case SB_THUMBTRACK:
        // The 32-bit tracking position is used because the one in wParam has just 16 bits, too few
        // for a long list or a tall icon view.
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        default: return 0;
      }
      if (View(v) == LVS_REPORT && !vert) {
        // The last position shows the right end. For columns of 500 and a window of 200, nMax is
        // 499 and the limit 499 - 200 + 1 = 300.
        v->xPos = std::clamp(pos, 0, std::max(0, si.nMax - page + 1));
        // The header is a window of its own and has to be moved along with the rows.
        LayoutHeader(v);
        UpdateScrollBars(v);
        Invalidate(v);
      } else {
        ScrollTo(v, pos);
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // A notch towards the user scrolls three lines down, one away three lines up. The icon views
      // turn lines into pixels; the list view, which scrolls sideways, ignores the wheel.
      int lines = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3;
      if (View(v) == LVS_REPORT) ScrollTo(v, v->top + lines);
      else if (View(v) != LVS_LIST) ScrollTo(v, v->top + lines * v->rowHeight);
      return 0;
    }
    case WM_NOTIFY: {
      auto* h = reinterpret_cast<NMHDR*>(lParam);
      if (!h || h->hwndFrom != v->header) break;
      auto* nh = reinterpret_cast<NMHEADER*>(h);
      if (h->code == HDN_ITEMCLICK) {
        if (Style(v) & LVS_NOSORTHEADER) return 0;
        NMLISTVIEW nm;
        nm.iItem = -1;
        // The parent is told the sub-item that the column shows, not its position. An index
        // outside the columns is passed on as it is.
        nm.iSubItem = nh->iItem >= 0 && nh->iItem < ColumnCount(v) ? v->columns[static_cast<size_t>(nh->iItem)].subItem : nh->iItem;
        SendNotify(hwnd, LVN_COLUMNCLICK, &nm.hdr);
        return 0;
      }
      if (h->code == HDN_ITEMCHANGED) {
        // A changed column width alters the horizontal range and shifts the columns to its right.
        UpdateScrollBars(v);
        Invalidate(v);
        return 0;
      }
      // Other header notifications go on to the list's parent as they are.
      HWND parent = GetParent(hwnd);
      return parent ? SendMessage(parent, WM_NOTIFY, wParam, lParam) : 0;
    }

    // The detour through LONG extends the sign, so CLR_NONE reaches the caller as -1 on 64-bit
    // systems as well.
    case LVM_GETBKCOLOR: return static_cast<LRESULT>(static_cast<LONG>(v->bk));
    case LVM_SETBKCOLOR: v->bk = static_cast<COLORREF>(lParam); Invalidate(v); return TRUE;
    case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(static_cast<LONG>(v->fg));
    case LVM_SETTEXTCOLOR: v->fg = static_cast<COLORREF>(lParam); Invalidate(v); return TRUE;
    case LVM_GETTEXTBKCOLOR: return static_cast<LRESULT>(static_cast<LONG>(v->textBk));
    case LVM_SETTEXTBKCOLOR: v->textBk = static_cast<COLORREF>(lParam); Invalidate(v); return TRUE;
    case LVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wParam == LVSIL_NORMAL ? v->normal : wParam == LVSIL_SMALL ? v->small
                                       : wParam == LVSIL_STATE ? v->stateList : nullptr);
    case LVM_SETIMAGELIST: {
      auto list = reinterpret_cast<HIMAGELIST>(lParam);
      HIMAGELIST* slot = wParam == LVSIL_NORMAL ? &v->normal : wParam == LVSIL_SMALL ? &v->small
                         : wParam == LVSIL_STATE ? &v->stateList : nullptr;
      if (!slot) return 0;
      // The previous list goes back to the caller, who decides what becomes of it.
      HIMAGELIST old = *slot;
      *slot = list;
      UpdateMetrics(v);
      Relayout(v);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT: return Count(v);
    case LVM_GETITEM: return GetItem(v, reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEM: {
      auto* in = reinterpret_cast<const LVITEM*>(lParam);
      if (!in || !Valid(v, in->iItem)) return FALSE;
      ApplyItem(v, in->iItem, *in);
      if ((in->mask & LVIF_STATE) && in->iSubItem == 0) SetState(v, in->iItem, in->state, in->stateMask);
      InvalidateItem(v, in->iItem);
      return TRUE;
    }
    case LVM_INSERTITEM: return Insert(v, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_DELETEITEM: return Delete(v, static_cast<int>(wParam));
    case LVM_DELETEALLITEMS: DeleteAll(v); return TRUE;
    case LVM_GETNEXTITEM: {
      int start = static_cast<int>(static_cast<LONG_PTR>(wParam));
      UINT flags = static_cast<UINT>(lParam);
      // An item matches if it has all the wanted bits; with neither flag given, the next item in
      // the chosen direction matches. The search leaves out the start itself, so -1 finds the
      // first.
      UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED);
      int dir = (flags & LVNI_ABOVE) ? -1 : 1;
      for (int i = start + dir; i >= 0 && i < Count(v); i += dir)
        if ((v->items[static_cast<size_t>(i)].state & want) == want) return i;
      return -1;
    }
    case LVM_FINDITEM: return Find(v, static_cast<int>(static_cast<LONG_PTR>(wParam)), reinterpret_cast<const LVFINDINFO*>(lParam));
    case LVM_GETITEMRECT: {
      auto* rc = reinterpret_cast<RECT*>(lParam);
      int i = static_cast<int>(wParam);
      if (!rc || !Valid(v, i)) return FALSE;
      // On entry left says which part is wanted, so it must be read before the rectangle is
      // overwritten. LVM_GETSUBITEMRECT uses top in the same way for the sub-item.
      int code = rc->left;
      Parts p = PartsOf(v, i);
      switch (code) {
        case LVIR_ICON: *rc = p.icon; break;
        case LVIR_LABEL: *rc = p.label; break;
        case LVIR_SELECTBOUNDS: UnionRect(rc, &p.icon, &p.label); break;
        default: *rc = Bounds(v, i); break;
      }
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* rc = reinterpret_cast<RECT*>(lParam);
      int i = static_cast<int>(wParam);
      if (!rc || !Valid(v, i) || View(v) != LVS_REPORT) return FALSE;
      int sub = rc->top;
      RECT b = Bounds(v, i);
      for (int col = 0; col < ColumnCount(v); ++col)
        if (v->columns[static_cast<size_t>(col)].subItem == sub) {
          *rc = RECT{ColumnLeft(v, col), b.top, ColumnLeft(v, col) + ColumnWidth(v, col), b.bottom};
          // Sub-item 0 in the leftmost column stands for the item, so it gets the whole row.
          if (sub == 0 && rc->left == -v->xPos) rc->right = b.right;
          return TRUE;
        }
      return FALSE;
    }
    case LVM_GETSTRINGWIDTH: {
      auto* s = reinterpret_cast<const char*>(lParam);
      return s ? TextWidth(v, String(s)) : 0;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      return info ? HitTest(v, info) : -1;
    }
    case LVM_ENSUREVISIBLE: EnsureVisible(v, static_cast<int>(wParam)); return Valid(v, static_cast<int>(wParam));
    case LVM_SCROLL: {
      int dy = static_cast<int>(lParam);
      // The distance is given in pixels but rows scroll whole: 40 pixels at a row height of 17
      // move 2 rows.
      if (View(v) == LVS_REPORT) ScrollTo(v, v->top + dy / std::max(1, v->rowHeight));
      else if (View(v) == LVS_LIST) ScrollTo(v, v->top + static_cast<int>(wParam) / std::max(1, ListCellWidth(v)));
      else ScrollTo(v, v->top + dy);
      return TRUE;
    }
    case LVM_REDRAWITEMS:
      for (int i = static_cast<int>(wParam); i <= static_cast<int>(lParam); ++i) InvalidateItem(v, i);
      return TRUE;
    case LVM_UPDATE:
    case LVM_ARRANGE: Relayout(v); return TRUE;
    case LVM_GETCOLUMN: {
      auto* col = reinterpret_cast<LVCOLUMN*>(lParam);
      int c = static_cast<int>(wParam);
      if (!col || c < 0 || c >= ColumnCount(v)) return FALSE;
      HDITEM hi;
      char buf[kTextMax] = {};
      // Width and caption come from the header, format and sub-item from the list's own columns.
      hi.mask = HDI_WIDTH | HDI_TEXT;
      hi.pszText = buf;
      hi.cchTextMax = kTextMax;
      SendMessage(v->header, HDM_GETITEM, wParam, reinterpret_cast<LPARAM>(&hi));
      if (col->mask & LVCF_WIDTH) col->cx = hi.cxy;
      if (col->mask & LVCF_TEXT) CopyText(buf, col->pszText, col->cchTextMax);
      if (col->mask & LVCF_FMT) col->fmt = v->columns[static_cast<size_t>(c)].fmt;
      if (col->mask & LVCF_SUBITEM) col->iSubItem = v->columns[static_cast<size_t>(c)].subItem;
      return TRUE;
    }
    case LVM_SETCOLUMN:
    case LVM_INSERTCOLUMN: {
      auto* col = reinterpret_cast<const LVCOLUMN*>(lParam);
      int c = static_cast<int>(wParam);
      if (!col) return msg == LVM_INSERTCOLUMN ? -1 : FALSE;
      if (msg == LVM_INSERTCOLUMN) {
        // The new column is entered in both places with basic values first; the code shared with
        // LVM_SETCOLUMN then fills in what the caller gave. Without a sub-item the position serves
        // as its number.
        c = std::clamp(c, 0, ColumnCount(v));
        LvColumn lc;
        lc.subItem = (col->mask & LVCF_SUBITEM) ? col->iSubItem : c;
        v->columns.insert(v->columns.begin() + c, lc);
        HDITEM hi;
        hi.mask = HDI_WIDTH | HDI_FORMAT;
        hi.cxy = (col->mask & LVCF_WIDTH) ? col->cx : 50;
        hi.fmt = HDF_STRING;
        SendMessage(v->header, HDM_INSERTITEM, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&hi));
      } else if (c < 0 || c >= ColumnCount(v)) {
        return FALSE;
      }
      LvColumn& lc = v->columns[static_cast<size_t>(c)];
      HDITEM hi;
      if (col->mask & LVCF_FMT) {
        lc.fmt = col->fmt;
        hi.mask |= HDI_FORMAT;
        // The justification bits have the same values in list columns and header items, so they
        // are copied without translation.
        hi.fmt = HDF_STRING | (col->fmt & LVCFMT_JUSTIFYMASK);
      }
      if (col->mask & LVCF_SUBITEM) lc.subItem = col->iSubItem;
      if (col->mask & LVCF_TEXT) {
        hi.mask |= HDI_TEXT;
        hi.pszText = col->pszText;
      }
      if (col->mask & LVCF_WIDTH) {
        hi.mask |= HDI_WIDTH;
        hi.cxy = col->cx;
      }
      if (hi.mask) SendMessage(v->header, HDM_SETITEM, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&hi));
      Relayout(v);
      return msg == LVM_INSERTCOLUMN ? c : TRUE;
    }
    case LVM_DELETECOLUMN: {
      int c = static_cast<int>(wParam);
      if (c < 0 || c >= ColumnCount(v)) return FALSE;
      v->columns.erase(v->columns.begin() + c);
      SendMessage(v->header, HDM_DELETEITEM, wParam, 0);
      Relayout(v);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
      int c = static_cast<int>(wParam);
      if (View(v) == LVS_LIST) return ListCellWidth(v);
      return c >= 0 && c < ColumnCount(v) ? ColumnWidth(v, c) : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
      int c = static_cast<int>(wParam);
      if (c < 0 || c >= ColumnCount(v)) return FALSE;
      // The low word is read as signed, because the two automatic widths are the negative numbers
      // -1 and -2.
      int width = static_cast<int>(static_cast<SHORT>(LOWORD(lParam)));
      if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
        int sub = v->columns[static_cast<size_t>(c)].subItem;
        width = 0;
        for (int i = 0; i < Count(v); ++i) width = std::max(width, TextWidth(v, TextOf(v, i, sub)) + 12);
        if (sub == 0) {
          Parts p = Count(v) > 0 ? PartsOf(v, 0) : Parts{};
          // Adds the space in front of the label: indent, state slot and icon, measured on the
          // first item.
          width += p.label.left - Bounds(v, 0).left;
        }
        // The caption counts when the caller asks for it, and also when no item gave a width.
        if (width == 0 || static_cast<SHORT>(LOWORD(lParam)) == LVSCW_AUTOSIZE_USEHEADER) {
          char buf[kTextMax] = {};
          HDITEM hi;
          hi.mask = HDI_TEXT;
          hi.pszText = buf;
          hi.cchTextMax = kTextMax;
          SendMessage(v->header, HDM_GETITEM, wParam, reinterpret_cast<LPARAM>(&hi));
          width = std::max(width, TextWidth(v, buf) + 14);
        }
      }
      HDITEM hi;
      hi.mask = HDI_WIDTH;
      hi.cxy = width;
      SendMessage(v->header, HDM_SETITEM, wParam, reinterpret_cast<LPARAM>(&hi));
      Relayout(v);
      return TRUE;
    }
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(v->header);
    case LVM_GETTOPINDEX:
      if (View(v) == LVS_REPORT) return v->top;
      // Here top counts columns, so it is turned into the index of the first item shown: column 2
      // at 10 rows gives 20.
      if (View(v) == LVS_LIST) return v->top * RowsPerColumn(v);
      return 0;
    case LVM_GETCOUNTPERPAGE: return PerPage(v);
    case LVM_SETITEMSTATE: {
      auto* in = reinterpret_cast<const LVITEM*>(lParam);
      if (!in) return FALSE;
      int i = static_cast<int>(static_cast<LONG_PTR>(wParam));
      // Index -1 addresses all items. Each change goes through SetState, so each is announced and
      // can be refused on its own.
      if (i == -1) {
        for (int k = 0; k < Count(v); ++k) SetState(v, k, in->state, in->stateMask);
        return TRUE;
      }
      if (!Valid(v, i)) return FALSE;
      // Focus belongs to one item at a time.
      if ((in->stateMask & LVIS_FOCUSED) && (in->state & LVIS_FOCUSED))
        for (int k = 0; k < Count(v); ++k)
          if (k != i && (v->items[static_cast<size_t>(k)].state & LVIS_FOCUSED)) SetState(v, k, 0, LVIS_FOCUSED);
      return SetState(v, i, in->state, in->stateMask);
    }
    case LVM_GETITEMSTATE: {
      int i = static_cast<int>(wParam);
      return Valid(v, i) ? static_cast<LRESULT>(v->items[static_cast<size_t>(i)].state & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_GETITEMTEXT: {
      auto* out = reinterpret_cast<LVITEM*>(lParam);
      int i = static_cast<int>(wParam);
      if (!out || !Valid(v, i)) return 0;
      String s = TextOf(v, i, out->iSubItem);
      CopyText(s, out->pszText, out->cchTextMax);
      // The length is that of the text as stored in the caller's buffer, after any shortening.
      return out->pszText ? static_cast<LRESULT>(std::strlen(out->pszText)) : 0;
    }
    case LVM_SETITEMTEXT: {
      auto* in = reinterpret_cast<const LVITEM*>(lParam);
      int i = static_cast<int>(wParam);
      if (!in || !Valid(v, i)) return FALSE;
      LVITEM copy = *in;
      // The message implies the text, so the caller's mask is replaced and other fields, perhaps
      // unset, are not applied.
      copy.mask = LVIF_TEXT;
      ApplyItem(v, i, copy);
      InvalidateItem(v, i);
      return TRUE;
    }
    // Only memory is reserved; the item count stays as it is.
    case LVM_SETITEMCOUNT: v->items.reserve(static_cast<size_t>(wParam)); return TRUE;
    case LVM_SORTITEMS: {
      auto cmp = reinterpret_cast<PFNLVCOMPARE>(lParam);
      if (!cmp) return FALSE;
      // The callback compares the values stored with the items, not their indexes. Items it calls
      // equal keep their order, so sorting by one column and then another keeps the first order
      // within equal groups.
      std::stable_sort(v->items.begin(), v->items.end(),
                       [&](const LvItem& a, const LvItem& b) { return cmp(a.param, b.param, static_cast<LPARAM>(wParam)) < 0; });
      // The mark is an index and would now point to a different item. Selection and focus are
      // stored in the items and have moved with them.
      v->mark = -1;
      Invalidate(v);
      return TRUE;
    }
    case LVM_GETSELECTEDCOUNT: {
      int n = 0;
      for (const LvItem& it : v->items) n += (it.state & LVIS_SELECTED) ? 1 : 0;
      return n;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = v->exStyle;
      // A mask of 0 means that all bits are replaced; otherwise bits outside it are kept.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
      v->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      // Turning check boxes on gives each item without a state image an unchecked box; turning
      // them off removes the state images. Both write the states directly, without notifying the
      // parent.
      if ((v->exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
        for (LvItem& it : v->items)
          if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
      if (!(v->exStyle & LVS_EX_CHECKBOXES) && (old & LVS_EX_CHECKBOXES))
        for (LvItem& it : v->items) it.state &= ~LVIS_STATEIMAGEMASK;
      UpdateMetrics(v);
      Relayout(v);
      return static_cast<LRESULT>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(v->exStyle);
    case LVM_GETSELECTIONMARK: return v->mark;
    case LVM_SETSELECTIONMARK: {
      int old = v->mark;
      v->mark = static_cast<int>(lParam);
      return old;
    }
    default: break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterListViewClass() {
  WNDCLASS wc;
  // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive; without it a double click would come as
  // two single presses.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = ListProc;
  // Room for the one pointer that ListProc stores at offset 0 and Get reads.
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_LISTVIEW;
  RegisterClass(&wc);
}
