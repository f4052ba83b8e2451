// The header window class: column buttons side by side. A press on a
// button shows it pushed and reports HDN_ITEMCLICK on release over it; a
// press near a divider drags the width of the column to its left.
#include <algorithm>
#include <cstring>
#include <vector>

#include "CommCtrlInternal.h"
#include "TreeViewImageLists.h"
#include "comctl/HeaderApi.h"

namespace {

// Keeps an ordered list of column widths and texts behind a header window and turns mouse input
// into pushes, width drags and notifications. HeaderProc fetches the Header state stored in the
// window and hands work to the helpers; HitTest decides whether a point belongs to a divider or a
// button. A left press sets either tracking or pressed, mouse moves act on whichever is set, and
// release or loss of capture clears it. Column positions are not stored: ItemRect sums the widths
// each time, so a width change moves the columns to its right.
constexpr int kDividerSlop = 4;

// The defaults matter when an item is inserted with a partial mask: ApplyItem leaves unmasked
// fields alone, so such a column is 50 pixels wide, left aligned and without an image.
struct Column {
  String text;
  int width = 50;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM param = 0;
  int image = -1;
};

// One instance lives per window, from WM_NCCREATE to WM_NCDESTROY. The font and image list are
// borrowed handles that are not deleted with it. A value of -1 in pressed or tracking means no
// such action is running.
struct Header {
  HWND hwnd = nullptr;
  std::vector<Column> columns;
  HFONT font = nullptr;
  HIMAGELIST images = nullptr;
  int pressed = -1;  // the button held down
  bool pressedInside = false;
  int tracking = -1;  // the column being resized
  // Distance from the press point to the divider, so the divider does not jump to the pointer when
  // a drag starts.
  int trackOffset = 0;
};

// Gives null until WM_NCCREATE has stored the state and again after WM_NCDESTROY has cleared it.
Header* Get(HWND hwnd) { return reinterpret_cast<Header*>(GetWindowLongPtr(hwnd, 0)); }

HFONT Font(Header* h) { return h->font ? h->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The index must be valid. With widths 50 and 80, column 1 spans x from 50 to 130; the bottom is
// that of the client area.
RECT ItemRect(Header* h, int i) {
  RECT c{};
  GetClientRect(h->hwnd, &c);
  int x = 0;
  for (int k = 0; k < i; ++k) x += h->columns[static_cast<size_t>(k)].width;
  return RECT{x, 0, x + h->columns[static_cast<size_t>(i)].width, c.bottom};
}

int Count(Header* h) { return static_cast<int>(h->columns.size()); }

// Reads info->pt in client coordinates and fills iItem and flags. Outside the window, flags may
// combine, such as above and to the left, and iItem stays -1.
void HitTest(Header* h, HDHITTESTINFO* info) {
  RECT c{};
  GetClientRect(h->hwnd, &c);
  POINT p = info->pt;
  info->iItem = -1;
  info->flags = 0;
  if (p.y < 0) info->flags |= HHT_ABOVE;
  if (p.y >= c.bottom) info->flags |= HHT_BELOW;
  if (p.x < 0) info->flags |= HHT_TOLEFT;
  if (p.x >= c.right) info->flags |= HHT_TORIGHT;
  if (info->flags) return;
  // Dividers first: a press near the right edge of a column resizes it.
  int x = 0;
  for (int i = 0; i < Count(h); ++i) {
    x += h->columns[static_cast<size_t>(i)].width;
    // With a first column 50 wide, x from 46 to 54 counts as its divider, which includes the first
    // pixels of the next column. If two dividers are in reach, the left one is taken.
    if (std::abs(p.x - x) <= kDividerSlop) {
      info->iItem = i;
      info->flags = HHT_ONDIVIDER;
      return;
    }
  }
  x = 0;
  for (int i = 0; i < Count(h); ++i) {
    int right = x + h->columns[static_cast<size_t>(i)].width;
    // The right edge is exclusive, so neighbouring columns never both claim a pixel.
    if (p.x >= x && p.x < right) {
      info->iItem = i;
      info->flags = HHT_ONHEADER;
      return;
    }
    x = right;
  }
  info->flags = HHT_NOWHERE;
}

// Returns the parent's answer; for the ITEMCHANGING, BEGINTRACK and TRACK codes the callers treat
// nonzero as a refusal.
LRESULT Notify(Header* h, UINT code, int item, HDITEM* hi = nullptr, int button = 0) {
  NMHEADER nm;
  nm.iItem = item;
  nm.iButton = button;
  nm.pitem = hi;
  return SendNotify(h->hwnd, code, &nm.hdr);
}

// Copies just the fields named in the mask. A masked null text clears the column's text, and a
// negative width becomes 0.
void ApplyItem(Column& c, const HDITEM& it) {
  if (it.mask & HDI_WIDTH) c.width = std::max(0, it.cxy);
  if (it.mask & HDI_TEXT) c.text = it.pszText ? String(it.pszText) : String();
  if (it.mask & HDI_FORMAT) c.fmt = it.fmt;
  if (it.mask & HDI_LPARAM) c.param = it.lParam;
  if (it.mask & HDI_IMAGE) c.image = it.iImage;
}

// Changes a column's width through HDN_ITEMCHANGING (which may refuse).
bool SetWidth(Header* h, int i, int width) {
  HDITEM it;
  it.mask = HDI_WIDTH;
  it.cxy = std::max(0, width);
  if (Notify(h, HDN_ITEMCHANGING, i, &it)) return false;
  // The parent's handler may have deleted columns during the notification, so the index is checked
  // again before use.
  if (i >= Count(h)) return false;
  // Takes the width from the notified item, so a handler that edits cxy decides the final width.
  h->columns[static_cast<size_t>(i)].width = it.cxy;
  InvalidateRect(h->hwnd, nullptr, TRUE);
  Notify(h, HDN_ITEMCHANGED, i, &it);
  return true;
}

void Paint(Header* h, HDC dc) {
  RECT c{};
  GetClientRect(h->hwnd, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old = SelectObject(dc, Font(h));
  SetBkMode(dc, TRANSPARENT);
  bool enabled = IsWindowEnabled(h->hwnd);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  int right = 0;
  for (int i = 0; i < Count(h); ++i) {
    const Column& col = h->columns[static_cast<size_t>(i)];
    RECT r = ItemRect(h, i);
    right = r.right;
    // A held button pops up again while the pointer is off it, since both conditions are needed
    // for the sunken look.
    bool down = i == h->pressed && h->pressedInside;
    RECT e = r;
    DrawEdge(dc, &e, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | (down ? BF_FLAT : 0));
    RECT tr = r;
    // Leaves 6 pixels free at each side of the content; a pushed button's content then moves one
    // pixel right and down.
    InflateRect(&tr, -6, 0);
    if (down) OffsetRect(&tr, 1, 1);
    if (h->images && col.image >= 0 && (col.fmt & HDF_IMAGE)) {
      int cx = 0, cy = 0;
      comctl_images::Size(h->images, &cx, &cy);
      // Centres the image vertically: a 16 pixel image in a button from 0 to 24 starts at y = 4.
      // The text then begins 4 pixels after the image.
      comctl_images::Draw(h->images, col.image, dc, tr.left, (r.top + r.bottom - cy) / 2, false);
      tr.left += cx + 4;
    }
    UINT align = (col.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT : (col.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER : DT_LEFT;
    DrawText(dc, col.text.c_str(), static_cast<int>(col.text.size()), &tr,
             align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // The space right of the last column is an empty raised button.
  if (right < c.right) {
    RECT rest{right, 0, c.right, c.bottom};
    DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT);
  }
  SelectObject(dc, old);
}

// Adds 7 pixels to the font height, so a 13 pixel font gives a 20 pixel header. The old font goes
// back into the device context before it is released.
int Height(Header* h) {
  HDC dc = GetDC(h->hwnd);
  HGDIOBJ old = SelectObject(dc, Font(h));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h->hwnd, dc);
  return tm.tmHeight + 7;
}

LRESULT HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Header* h = Get(hwnd);
  if (!h) {
    if (msg == WM_NCCREATE) {
      h = new Header;
      h->hwnd = hwnd;
      SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(h));
    }
    // Messages that arrive before the state exists, and WM_NCCREATE itself, get the default
    // handling.
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  switch (msg) {
    case WM_NCDESTROY:
      // Clears the stored pointer before the delete, so a later message to this window cannot
      // reach freed state.
      SetWindowLongPtr(hwnd, 0, 0);
      delete h;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SETFONT:
      h->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(h->font);
    // Paint fills the whole client area itself; erasing first would just add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // A caller may pass its own device context in wParam; BeginPaint and EndPaint are then both
      // skipped.
      HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(hwnd, &ps);
      Paint(h, dc);
      if (!wParam) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: Paint(h, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_SETCURSOR: {
      POINT p;
      // The cursor position comes in screen coordinates, while HitTest expects client ones.
      GetCursorPos(&p);
      ScreenToClient(hwnd, &p);
      HDHITTESTINFO hit;
      hit.pt = p;
      HitTest(h, &hit);
      if (hit.flags & HHT_ONDIVIDER) {
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_LBUTTONDOWN: {
      HDHITTESTINFO hit;
      hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      HitTest(h, &hit);
      if (hit.flags & HHT_ONDIVIDER) {
        // Asks before any state is set or the mouse captured, so a refusal leaves nothing to undo.
        if (Notify(h, HDN_BEGINTRACK, hit.iItem)) return 0;
        h->tracking = hit.iItem;
        // For a divider at x = 100 pressed at 97 the offset is 3.
        h->trackOffset = ItemRect(h, hit.iItem).right - hit.pt.x;
        SetCapture(hwnd);
      } else if ((hit.flags & HHT_ONHEADER) && (GetWindowLong(hwnd, GWL_STYLE) & HDS_BUTTONS)) {
        h->pressed = hit.iItem;
        h->pressedInside = true;
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    // The class has CS_DBLCLKS, so the second press of a double click arrives here and not as
    // WM_LBUTTONDOWN; it starts no drag or push.
    case WM_LBUTTONDBLCLK: {
      HDHITTESTINFO hit;
      hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      HitTest(h, &hit);
      if (hit.flags & HHT_ONDIVIDER) Notify(h, HDN_DIVIDERDBLCLICK, hit.iItem);
      else if (hit.flags & HHT_ONHEADER) Notify(h, HDN_ITEMDBLCLICK, hit.iItem);
      return 0;
    }
    case WM_MOUSEMOVE: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (h->tracking >= 0 && h->tracking < Count(h)) {
        RECT r = ItemRect(h, h->tracking);
        // For a column starting at 50 with offset 3, a pointer at 117 gives 117 + 3 - 50 = 70.
        // Dragging left of the column's start stops at width 0.
        int width = std::max<int>(0, p.x + h->trackOffset - r.left);
        HDITEM it;
        it.mask = HDI_WIDTH;
        it.cxy = width;
        // The parent can refuse a step twice: here through HDN_TRACK, then through
        // HDN_ITEMCHANGING inside SetWidth.
        if (!Notify(h, HDN_TRACK, h->tracking, &it)) SetWidth(h, h->tracking, width);
      } else if (h->pressed >= 0 && h->pressed < Count(h)) {
        RECT r = ItemRect(h, h->pressed);
        bool inside = PtInRect(&r, p) != FALSE;
        // Repaints only when the pointer crosses the button's border, not at each move.
        if (inside != h->pressedInside) {
          h->pressedInside = inside;
          InvalidateRect(hwnd, &r, TRUE);
        }
      }
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      if (h->tracking >= 0) {
        int i = h->tracking;
        // Must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this
        // case; the nested call then finds no drag, and HDN_ENDTRACK is sent once.
        h->tracking = -1;
        if (msg == WM_LBUTTONUP) ReleaseCapture();
        if (i < Count(h)) {
          HDITEM it;
          it.mask = HDI_WIDTH;
          it.cxy = h->columns[static_cast<size_t>(i)].width;
          Notify(h, HDN_ENDTRACK, i, &it);
        }
      } else if (h->pressed >= 0) {
        int i = h->pressed;
        bool inside = h->pressedInside;
        h->pressed = -1;
        h->pressedInside = false;
        if (msg == WM_LBUTTONUP) ReleaseCapture();
        InvalidateRect(hwnd, nullptr, TRUE);
        // Loss of capture cancels the push without a click. The state is already reset here, so
        // the handler may change the columns freely.
        if (msg == WM_LBUTTONUP && inside && i < Count(h)) Notify(h, HDN_ITEMCLICK, i);
      }
      return 0;
    }

    case HDM_GETITEMCOUNT: return Count(h);
    case HDM_INSERTITEM: {
      auto* it = reinterpret_cast<const HDITEM*>(lParam);
      if (!it) return -1;
      // An index past the end appends, and a negative one inserts at the front.
      int i = std::clamp(static_cast<int>(wParam), 0, Count(h));
      Column c;
      ApplyItem(c, *it);
      h->columns.insert(h->columns.begin() + i, c);
      InvalidateRect(hwnd, nullptr, TRUE);
      return i;
    }
    case HDM_DELETEITEM: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= Count(h)) return FALSE;
      h->columns.erase(h->columns.begin() + i);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case HDM_GETITEM: {
      auto* it = reinterpret_cast<HDITEM*>(lParam);
      int i = static_cast<int>(wParam);
      if (!it || i < 0 || i >= Count(h)) return FALSE;
      const Column& c = h->columns[static_cast<size_t>(i)];
      if (it->mask & HDI_WIDTH) it->cxy = c.width;
      if ((it->mask & HDI_TEXT) && it->pszText && it->cchTextMax > 0) {
        // Leaves room for the terminator, then backs off a UTF-8 continuation byte so no character
        // is split. For the three bytes of "aé" and cchTextMax 3, n starts at 2, lands inside the
        // é and drops to 1, giving "a".
        size_t n = std::min<size_t>(c.text.size(), static_cast<size_t>(it->cchTextMax - 1));
        while (n > 0 && n < c.text.size() && (static_cast<unsigned char>(c.text[n]) & 0xC0) == 0x80) --n;
        std::memcpy(it->pszText, c.text.data(), n);
        it->pszText[n] = '\0';
      }
      if (it->mask & HDI_FORMAT) it->fmt = c.fmt;
      if (it->mask & HDI_LPARAM) it->lParam = c.param;
      if (it->mask & HDI_IMAGE) it->iImage = c.image;
      return TRUE;
    }
    case HDM_SETITEM: {
      auto* it = reinterpret_cast<const HDITEM*>(lParam);
      int i = static_cast<int>(wParam);
      if (!it || i < 0 || i >= Count(h)) return FALSE;
      // Only a width change is announced to the parent; text, format, data and image changes go in
      // silently.
      if (it->mask & HDI_WIDTH) {
        // The caller's item is const, so the parent gets a copy, and edits to that copy are not
        // applied.
        HDITEM copy = *it;
        if (Notify(h, HDN_ITEMCHANGING, i, &copy)) return FALSE;
      }
      ApplyItem(h->columns[static_cast<size_t>(i)], *it);
      InvalidateRect(hwnd, nullptr, TRUE);
      if (it->mask & HDI_WIDTH) {
        HDITEM copy = *it;
        Notify(h, HDN_ITEMCHANGED, i, &copy);
      }
      return TRUE;
    }
    case HDM_LAYOUT: {
      auto* l = reinterpret_cast<HDLAYOUT*>(lParam);
      if (!l || !l->prc || !l->pwpos) return FALSE;
      bool hidden = (GetWindowLong(hwnd, GWL_STYLE) & HDS_HIDDEN) != 0;
      // Calculates a placement without moving the window; the caller has to apply pwpos. A hidden
      // header takes no height, so prc stays as it was.
      int height = hidden ? 0 : Height(h);
      *l->pwpos = WINDOWPOS{};
      l->pwpos->hwnd = hwnd;
      l->pwpos->x = l->prc->left;
      l->pwpos->y = l->prc->top;
      l->pwpos->cx = l->prc->right - l->prc->left;
      l->pwpos->cy = height;
      l->pwpos->flags = hidden ? SWP_HIDEWINDOW : SWP_SHOWWINDOW;
      // Takes the header's strip off the caller's area: top 0 with height 20 becomes 20.
      l->prc->top += height;
      return TRUE;
    }
    case HDM_HITTEST: {
      auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
      if (!info) return -1;
      HitTest(h, info);
      return info->iItem;
    }
    case HDM_GETITEMRECT: {
      auto* rc = reinterpret_cast<RECT*>(lParam);
      int i = static_cast<int>(wParam);
      if (!rc || i < 0 || i >= Count(h)) return FALSE;
      *rc = ItemRect(h, i);
      return TRUE;
    }
    case HDM_SETIMAGELIST: {
      HIMAGELIST old = h->images;
      h->images = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      // Hands the previous list back to the caller, as nothing here destroys it.
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(h->images);
    default: break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void RegisterHeaderClass() {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = HeaderProc;
  // Room for the one pointer that Get reads at offset 0.
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = WC_HEADER;
  RegisterClass(&wc);
}
