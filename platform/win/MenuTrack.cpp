// Showing menus: the popup menu windows with the classic look, a window's
// menu bar in its non-client area, and the modal loop that tracks the mouse
// and the keyboard while a menu is open (TrackPopupMenu, clicks on the bar,
// F10, Alt and Alt+mnemonic).
#include <algorithm>
#include <cctype>

#include "win/MenuInternal.h"

namespace win {

namespace {

// Windows itself registers its popup menus under this class name.
constexpr const char* kMenuClass = "#32768";
constexpr int kBorder = 3;       // popup frame: raised edge plus one pixel
constexpr int kCheckColumn = 18;  // room for the check mark or the item's image
constexpr int kArrowColumn = 18;  // room for a submenu's arrow
constexpr int kSeparatorHeight = 9;
constexpr int kBarPadding = 7;    // left and right of a bar item's text

// Both fonts are created on the first call and kept, so callers select them but must not delete
// them. A later change of the system menu font has no effect here.
HFONT MenuFont(bool bold) {
  static HFONT normal = nullptr, heavy = nullptr;
  if (!normal) {
    NONCLIENTMETRICS ncm;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    normal = CreateFontIndirect(&ncm.lfMenuFont);
    LOGFONT lf = ncm.lfMenuFont;
    lf.lfWeight = FW_BOLD;
    heavy = CreateFontIndirect(&lf);
  }
  return bold ? heavy : normal;
}

// Windows takes a system colour index plus one in place of a brush handle; the plus one keeps
// index 0 distinct from a null brush. Such a value owns nothing and needs no DeleteObject.
HBRUSH SysBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(index + 1)); }

bool IsSeparator(const MenuItemRec& it) { return (it.type & MFT_SEPARATOR) != 0; }
bool IsOwnerDraw(const MenuItemRec& it) { return (it.type & MFT_OWNERDRAW) != 0; }
bool IsDisabled(const MenuItemRec& it) { return (it.state & (MF_GRAYED | MF_DISABLED)) != 0; }
// Disabled items count as selectable: the keyboard can rest on them, and the callers test
// IsDisabled before opening or choosing.
bool Selectable(const MenuItemRec& it) { return !IsSeparator(it); }

// The caption and the short-cut text after a tab.
void SplitText(const String& text, String* caption, String* accel) {
  // The first tab splits: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Further tabs stay in the
  // accelerator part.
  auto tab = text.find('\t');
  *caption = tab == String::npos ? text : text.substr(0, tab);
  *accel = tab == String::npos ? String() : text.substr(tab + 1);
}

// An empty string is measured as a space so that it still has a line's height; its width is then
// set back to 0.
SIZE TextSize(HDC dc, const String& s) {
  RECT r{0, 0, 0, 0};
  DrawText(dc, s.empty() ? " " : s.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
  SIZE sz{r.right - r.left, r.bottom - r.top};
  if (s.empty()) sz.cx = 0;
  return sz;
}

// The mnemonic of a caption: the character after a single '&', upper case.
int Mnemonic(const String& text) {
  // The bound i + 1 leaves a trailing '&' without a mnemonic. "&&" stands for a literal ampersand
  // and is skipped as a pair, so "Save && E&xit" gives 'X'.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    auto c = static_cast<unsigned char>(text[i + 1]);
    // Bytes from 0x80 up stay as they are, because upper-casing one byte of a multibyte character
    // would corrupt it. KeyMnemonic treats its key the same way, so the two can be compared.
    return c < 0x80 ? std::toupper(c) : c;
  }
  return 0;
}

// Measured once with a sample of Latin letters and a Chinese character, then cached for the rest
// of the process.
int TextHeight() {
  static int h = 0;
  if (!h) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MenuFont(false));
    h = TextSize(dc, "Wg中").cy;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  return h;
}

// The system menu height less one, unless the font needs more: with SM_CYMENU 20 and text 13 high
// the result is max(19, 18) = 19; with text 16 high it is 21.
int ItemHeight() { return std::max(GetSystemMetrics(SM_CYMENU) - 1, TextHeight() + 5); }

// Asks the owner for an owner-drawn item's size.
SIZE MeasureOwnerDraw(HWND owner, const MenuItemRec& it) {
  MEASUREITEMSTRUCT mis;
  mis.CtlType = ODT_MENU;
  mis.itemID = it.id;
  mis.itemData = it.data;
  // The usual height is filled in beforehand, so an owner that sets nothing but the width gets a
  // normal row.
  mis.itemHeight = static_cast<UINT>(ItemHeight());
  if (owner) SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
  return SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
}

void SendDrawItem(HWND owner, HMENU menu, const MenuItemRec& it, HDC dc, const RECT& rect, UINT state, UINT action) {
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_MENU;
  dis.itemID = it.id;
  dis.itemAction = action;
  dis.itemState = state;
  // For menus hwndItem carries the menu handle, not a window.
  dis.hwndItem = reinterpret_cast<HWND>(menu);
  dis.hDC = dc;
  dis.rcItem = rect;
  dis.itemData = it.data;
  if (owner) SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
}

// Translates the menu's state bits into the ODS_ bits that a WM_DRAWITEM handler expects.
// Selection is passed in because it lives in the tracker, not in the item.
UINT OwnerDrawState(const MenuItemRec& it, bool selected) {
  UINT s = 0;
  if (selected) s |= ODS_SELECTED;
  if (it.state & MF_GRAYED) s |= ODS_GRAYED;
  if (it.state & MF_DISABLED) s |= ODS_DISABLED;
  if (it.state & MF_CHECKED) s |= ODS_CHECKED;
  if (it.state & MFS_DEFAULT) s |= ODS_DEFAULT;
  return s;
}

// Glyphs drawn in the text colour.
void DrawCheckGlyph(HDC dc, const RECT& cell, COLORREF color, bool radio) {
  int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, brush);
  if (radio) {
    Ellipse(dc, cx - 3, cy - 3, cx + 3, cy + 3);
  } else {
    // A tick three pixels thick.
    for (int d = 0; d < 3; ++d) {
      // The same two strokes are drawn three times, one pixel lower each time. With cx = 12 and cy
      // = 12 the first runs from (9, 11) through (11, 13) towards (16, 8).
      MoveToEx(dc, cx - 3, cy - 1 + d, nullptr);
      LineTo(dc, cx - 1, cy + 1 + d);
      LineTo(dc, cx + 4, cy - 4 + d);
    }
  }
  // The old pen and brush go back first, since a GDI object must not be deleted while it is
  // selected into a DC.
  SelectObject(dc, op);
  SelectObject(dc, ob);
  DeleteObject(pen);
  DeleteObject(brush);
}

void DrawArrowGlyph(HDC dc, const RECT& cell, COLORREF color) {
  int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
  // A filled triangle pointing right, four pixels wide and eight high, centred in the cell.
  POINT pts[3] = {{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}};
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, brush);
  Polygon(dc, pts, 3);
  SelectObject(dc, op);
  SelectObject(dc, ob);
  DeleteObject(pen);
  DeleteObject(brush);
}

void DrawBitmapAt(HDC dc, HBITMAP bmp, const RECT& cell) {
  // HBMMENU_CALLBACK is a marker value that asks the owner to draw, not a bitmap that could be
  // selected.
  if (!bmp || bmp == HBMMENU_CALLBACK) return;
  BITMAP bm{};
  if (!GetObject(bmp, sizeof(bm), &bm)) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  // Centred without scaling: a 16 pixel image in the 18 pixel check column starts 1 pixel in.
  int x = cell.left + (cell.right - cell.left - bm.bmWidth) / 2;
  int y = cell.top + (cell.bottom - cell.top - bm.bmHeight) / 2;
  BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

// Text drawn greyed the classic way: a white copy one pixel down and right
// under the shadow-coloured text.
void DrawMenuText(HDC dc, const String& text, RECT r, UINT format, COLORREF color, bool grayed, bool selected) {
  SetBkMode(dc, TRANSPARENT);
  if (grayed && !selected) {
    RECT h = Offset(r, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
    DrawText(dc, text.c_str(), -1, &h, format);
    SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
  } else if (grayed) {
    // On the highlight bar the white copy is left out and the text is drawn once in flat grey.
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  } else {
    SetTextColor(dc, color);
  }
  DrawText(dc, text.c_str(), -1, &r, format);
}

// ---------------------------------------------------------------------------
// Popup layout and drawing.

// Lays out the items of a popup menu (item rectangles in the menu window's
// coordinates) and returns the window's size.
SIZE LayoutPopup(MenuRec* m, HWND owner) {
  // The screen DC serves for measuring, as the menu window does not exist yet: OpenLevel needs the
  // size from here to create it.
  HDC dc = GetDC(nullptr);
  HGDIOBJ oldFont = SelectObject(dc, MenuFont(false));
  const int itemH = ItemHeight();
  int x = kBorder, y = kBorder, colWidth = 0, maxBottom = kBorder;
  std::size_t colStart = 0;
  // Stretches the items of the finished column to its widest one, so that highlight, arrow and
  // right-aligned accelerator line up. It must run before colWidth and colStart are reset.
  auto finishColumn = [&](std::size_t end) {
    for (std::size_t i = colStart; i < end; ++i) m->items[i].rect.right = m->items[i].rect.left + colWidth;
  };
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    MenuItemRec& it = m->items[i];
    // A break on the very first item is ignored; it would only leave an empty column before it.
    if (i > 0 && (it.type & (MFT_MENUBREAK | MFT_MENUBARBREAK))) {
      finishColumn(i);
      // MFT_MENUBARBREAK leaves a gap of two pixels between the columns, MFT_MENUBREAK none.
      x += colWidth + ((it.type & MFT_MENUBARBREAK) ? 2 : 0);
      y = kBorder;
      colWidth = 0;
      colStart = i;
    }
    int w = 0, h = itemH;
    if (IsOwnerDraw(it)) {
      SIZE s = MeasureOwnerDraw(owner, it);
      w = s.cx;
      h = s.cy;
    } else if (IsSeparator(it)) {
      h = kSeparatorHeight;
    } else if (it.type & MFT_BITMAP) {
      BITMAP bm{};
      if (it.bitmap && GetObject(it.bitmap, sizeof(bm), &bm)) {
        w = bm.bmWidth + kCheckColumn;
        // Two pixels more than the bitmap, which DrawBitmapAt turns into one pixel above and one
        // below.
        h = std::max(h, static_cast<int>(bm.bmHeight) + 2);
      }
    } else {
      String caption, accel;
      SplitText(it.text, &caption, &accel);
      // The default item is painted bold, so it has to be measured bold or its text could be cut
      // off.
      SelectObject(dc, MenuFont((it.state & MFS_DEFAULT) != 0));
      // The parts must match those PaintPopupItem takes off again. A caption 50 wide needs 18 + 4
      // + 50 + 18 = 90; an accelerator 40 wide adds 20 + 40, which makes 150.
      w = kCheckColumn + 4 + TextSize(dc, caption).cx + kArrowColumn;
      if (!accel.empty()) w += 20 + TextSize(dc, accel).cx;
      SelectObject(dc, MenuFont(false));
    }
    // The right edge is provisional until finishColumn widens it to the column.
    it.rect = {x, y, x + w, y + h};
    y += h;
    colWidth = std::max(colWidth, w);
    maxBottom = std::max(maxBottom, y);
  }
  finishColumn(m->items.size());
  SelectObject(dc, oldFont);
  ReleaseDC(nullptr, dc);
  // x is the left edge of the last column. Two columns 90 and 60 wide give x = 3 + 90 = 93 and a
  // width of 93 + 60 + 3 = 156. The height follows the tallest column through maxBottom.
  int width = x + std::max(colWidth, 40) + kBorder;
  return SIZE{width, maxBottom + kBorder};
}

// Room left of the text: the check column (an accelerator-text column too,
// for items with a tab).
void PaintPopupItem(HDC dc, HWND owner, HMENU menu, const MenuItemRec& it, bool selected) {
  RECT r = it.rect;
  if (IsOwnerDraw(it)) {
    // The owner paints the whole rectangle, including background and check column; just the
    // submenu arrow is added here afterwards.
    SendDrawItem(owner, menu, it, dc, r, OwnerDrawState(it, selected), ODA_DRAWENTIRE);
    if (it.sub) {
      RECT a{r.right - kArrowColumn, r.top, r.right, r.bottom};
      DrawArrowGlyph(dc, a, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    }
    return;
  }
  if (IsSeparator(it)) {
    FillRect(dc, &r, SysBrush(COLOR_MENU));
    RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  // Greyed and disabled items look alike here; OwnerDrawState reports them separately.
  bool grayed = IsDisabled(it);
  FillRect(dc, &r, SysBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
  COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  RECT check{r.left, r.top, r.left + kCheckColumn, r.bottom};
  // The check column holds one thing, in this order: for a checked item its own checked bitmap or
  // else the drawn glyph, for the others the unchecked bitmap, then the item's image. A checked
  // item therefore hides its image.
  if (it.state & MF_CHECKED) {
    if (it.checked) DrawBitmapAt(dc, it.checked, check);
    else DrawCheckGlyph(dc, check, grayed ? GetSysColor(COLOR_GRAYTEXT) : text, (it.type & MFT_RADIOCHECK) != 0);
  } else if (it.unchecked) {
    DrawBitmapAt(dc, it.unchecked, check);
  } else if (it.bitmap && !(it.type & MFT_BITMAP)) {
    // With the callback marker the owner draws into the check column alone, while the text is
    // still drawn below.
    if (it.bitmap == HBMMENU_CALLBACK) SendDrawItem(owner, menu, it, dc, check, OwnerDrawState(it, selected), ODA_DRAWENTIRE);
    else DrawBitmapAt(dc, it.bitmap, check);
  }
  if (it.type & MFT_BITMAP) {
    // A bitmap item shows its bitmap in place of the text, so caption, accelerator and arrow are
    // not drawn.
    RECT b{r.left + kCheckColumn, r.top, r.right, r.bottom};
    DrawBitmapAt(dc, it.bitmap, b);
    return;
  }
  String caption, accel;
  SplitText(it.text, &caption, &accel);
  HGDIOBJ old = SelectObject(dc, MenuFont((it.state & MFS_DEFAULT) != 0));
  // Caption and accelerator share this rectangle, one aligned left and the other right; the 20
  // pixels added in LayoutPopup keep them apart.
  RECT t{r.left + kCheckColumn + 4, r.top, r.right - kArrowColumn, r.bottom};
  DrawMenuText(dc, caption, t, DT_SINGLELINE | DT_VCENTER | DT_LEFT, text, grayed, selected);
  if (!accel.empty()) DrawMenuText(dc, accel, t, DT_SINGLELINE | DT_VCENTER | DT_RIGHT, text, grayed, selected);
  SelectObject(dc, old);
  if (it.sub) {
    RECT a{r.right - kArrowColumn, r.top, r.right, r.bottom};
    DrawArrowGlyph(dc, a, grayed ? GetSysColor(COLOR_GRAYTEXT) : text);
  }
}

// ---------------------------------------------------------------------------
// Tracking.

struct Level {
  // One open popup. The sel field is an index into the menu's items, or -1 while nothing is
  // selected.
  HMENU menu = nullptr;
  HWND wnd = nullptr;
  int sel = -1;
  RECT screen{};  // the menu window on the screen
};

// State of one tracking run. It is a local variable of the function that starts the run, and the
// handlers below change it while RunLoop watches done. The choice is recorded here and is acted on
// after the popups have closed.
struct Tracker {
  HWND owner = nullptr;
  // TPM_ bits from TrackPopupMenuEx; they stay 0 when the bar is tracked, so notifications are on.
  UINT flags = 0;
  bool bar = false;     // tracking a window's menu bar
  Wnd* barWnd = nullptr;
  HMENU barMenu = nullptr;
  // Index of the selected bar item, or -1 for none.
  int barSel = -1;
  bool barOpen = false;  // the selected bar item shows its popup
  bool systemMenu = false;
  // The open popups as a stack: the first is the outermost, the last the deepest, and the last one
  // gets the keyboard.
  std::vector<Level> levels;
  // Ends the loop at its next test. It may be set before the loop starts, and then the loop
  // handles no message.
  bool done = false;
  bool chosen = false;
  UINT command = 0;
  bool chosenSystem = false;
  // Set when Alt goes down and cleared by another key, so that releasing Alt closes the menu only
  // if nothing was pressed in between.
  bool altAlone = false;
  RECT exclude{};
};

// The innermost running tracker, or nullptr when no menu is open. It points to a local variable of
// the running call, so it must not be kept beyond that. MenuWndProc and PaintMenuBar find the
// selection through it.
Tracker* gTracker = nullptr;

// The owner is tested on each call because a message handler may have destroyed it since the last
// one.
bool Notify(const Tracker& t) { return !(t.flags & TPM_NONOTIFY) && IsWindow(t.owner); }

LRESULT MenuWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEACTIVATE:
      // A click on the popup must not take the activation away from the owner window.
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      // Claims the background is erased, since WM_PAINT fills the whole window; erasing first
      // would flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT all;
      GetClientRect(hwnd, &all);
      // The code paints the full menu, but BeginPaint clips to the invalid area, so RepaintItem
      // changes a single row on the screen.
      FillRect(dc, &all, SysBrush(COLOR_MENU));
      DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
      if (gTracker) {
        for (const Level& l : gTracker->levels) {
          // The window keeps no pointer to its menu; it is recognised by its handle among the open
          // levels.
          if (l.wnd != hwnd) continue;
          MenuRec* m = MenuFromHandle(l.menu);
          if (!m) break;
          for (std::size_t i = 0; i < m->items.size(); ++i)
            PaintPopupItem(dc, gTracker->owner, l.menu, m->items[i], static_cast<int>(i) == l.sel);
        }
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Called before each popup is created; the flag makes later calls return at once.
void RegisterMenuClass() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc;
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = MenuWndProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kMenuClass;
  RegisterClass(&wc);
}

// The primary screen, whose top-left corner is 0, 0. OpenLevel keeps popups inside this area.
RECT ScreenArea() {
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return r;
}

void RepaintItem(const Level& l, int index) {
  MenuRec* m = MenuFromHandle(l.menu);
  // An index of -1 means no selection and is ignored, so Select can pass the old and the new index
  // without testing them.
  if (!m || index < 0 || static_cast<std::size_t>(index) >= m->items.size() || !IsWindow(l.wnd)) return;
  InvalidateRect(l.wnd, &m->items[static_cast<std::size_t>(index)].rect, FALSE);
  // Paints at once instead of waiting for WM_PAINT to reach the front of the queue.
  UpdateWindow(l.wnd);
}

// The bar lies outside the client area, so it is painted straight into the window DC; invalidating
// the client area would not reach it.
void RedrawBar(Tracker& t) {
  if (!t.bar || !t.barWnd || !IsWindow(t.barWnd->hwnd)) return;
  HDC dc = GetWindowDC(t.barWnd->hwnd);
  if (!dc) return;
  PaintMenuBar(t.barWnd, dc, MenuBarRect(t.barWnd));
  ReleaseDC(t.barWnd->hwnd, dc);
}

void SendMenuSelect(Tracker& t, HMENU menu, int index, bool mouse) {
  if (!Notify(t)) return;
  MenuRec* m = MenuFromHandle(menu);
  if (!m || index < 0 || static_cast<std::size_t>(index) >= m->items.size()) return;
  const MenuItemRec& it = m->items[static_cast<std::size_t>(index)];
  // State and type bits are copied over unchanged, as the MF_ and MFS_/MFT_ values agree for these
  // flags.
  UINT flags = MF_HILITE | (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | (it.type & (MF_OWNERDRAW | MF_BITMAP));
  if (it.sub) flags |= MF_POPUP;
  if (mouse) flags |= MF_MOUSESELECT;
  if (m->system) flags |= MF_SYSMENU;
  // An item with a submenu is reported by its position, a command by its id. A submenu third in
  // the menu is sent as 2 together with MF_POPUP.
  UINT item = it.sub ? static_cast<UINT>(index) : it.id;
  SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(item), static_cast<WORD>(flags)),
              reinterpret_cast<LPARAM>(menu));
}

void Select(Tracker& t, std::size_t level, int index, bool mouse) {
  if (level >= t.levels.size()) return;
  Level& l = t.levels[level];
  // Selecting the same item again does nothing, so mouse moves within one row cause no repaint and
  // no further WM_MENUSELECT.
  if (l.sel == index) return;
  int old = l.sel;
  // The new index must be stored before repainting, because MenuWndProc reads it to decide which
  // row is highlighted.
  l.sel = index;
  RepaintItem(l, old);
  RepaintItem(l, index);
  if (index >= 0) SendMenuSelect(t, l.menu, index, mouse);
}

// Closes from the deepest popup outwards, so a submenu goes before its parent. With from = 1 the
// outermost popup stays; with from at or above the count nothing happens.
void CloseLevelsFrom(Tracker& t, std::size_t from) {
  while (t.levels.size() > from) {
    Level l = t.levels.back();
    // Taken off the stack before the window is destroyed and the owner told, so handlers running
    // meanwhile no longer find this level.
    t.levels.pop_back();
    if (IsWindow(l.wnd)) DestroyWindow(l.wnd);
    if (Notify(t)) SendMessage(t.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(l.menu), 0);
  }
}

// The window menu's items follow the window's state.
void PrepareSystemMenu(HMENU menu, HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return;
  // A maximized window gets Restore enabled and Move, Size and Maximize greyed; Minimize then
  // depends on WS_MINIMIZEBOX.
  bool max = (w->style & WS_MAXIMIZE) != 0, min = (w->style & WS_MINIMIZE) != 0;
  EnableMenuItem(menu, SC_RESTORE, (max || min) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(menu, SC_MOVE, max ? MF_GRAYED : MF_ENABLED);
  EnableMenuItem(menu, SC_SIZE, (!max && (w->style & WS_THICKFRAME)) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(menu, SC_MINIMIZE, (!min && (w->style & WS_MINIMIZEBOX)) ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(menu, SC_MAXIMIZE, (!max && (w->style & WS_MAXIMIZEBOX)) ? MF_ENABLED : MF_GRAYED);
}

// Opens a popup level. anchor: the screen rectangle it belongs beside (the
// parent item, or the point for TrackPopupMenu); beside: to the right of the
// anchor rather than below it.
bool OpenLevel(Tracker& t, HMENU menu, const RECT& anchor, bool beside, int indexInParent, UINT align) {
  MenuRec* m = MenuFromHandle(menu);
  if (!m) return false;
  if (Notify(t)) {
    // The low word is the item's position in the parent menu, the high word tells whether this is
    // a window menu. The owner may fill or change the menu now, so items are counted and laid out
    // afterwards.
    SendMessage(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                MAKELPARAM(static_cast<WORD>(indexInParent), m->system ? 1 : 0));
    m = MenuFromHandle(menu);  // the handler may have destroyed it
    if (!m || t.done) return false;
  }
  // Runs after the owner's handler, so for these five commands the window's state overrides what
  // the handler set.
  if (m->system) PrepareSystemMenu(menu, t.owner);
  if (m->items.empty()) return false;
  SIZE size = LayoutPopup(m, t.owner);
  RECT scr = ScreenArea();
  int x, y;
  if (beside) {
    // The popup overlaps its parent by the frame, and its first row lines up with the parent item:
    // with the anchor's top at 100 the window starts at 97 and the row at 97 + 3 = 100.
    x = anchor.right - kBorder;
    y = anchor.top - kBorder;
    // Without room on the right the submenu goes to the left of its parent, with the same overlap.
    if (x + size.cx > scr.right) x = anchor.left - size.cx + kBorder;
    if (y + size.cy > scr.bottom) y = scr.bottom - size.cy;
  } else {
    x = anchor.left;
    y = anchor.bottom;
    // Left and top alignment are the zero values of these flags, so they need no branch.
    if (align & TPM_CENTERALIGN) x -= size.cx / 2;
    else if (align & TPM_RIGHTALIGN) x -= size.cx;
    if (align & TPM_VCENTERALIGN) y -= size.cy / 2;
    else if (align & TPM_BOTTOMALIGN) y -= size.cy;
    if (x + size.cx > scr.right) x = std::max<int>(scr.left, anchor.right - size.cx);
    // Below the anchor when it fits, else above it.
    if (y + size.cy > scr.bottom) y = anchor.top - size.cy;
  }
  // Done last, so that a menu larger than the screen loses its right or lower part and not its
  // first items.
  x = std::max<int>(x, scr.left);
  y = std::max<int>(y, scr.top);
  RegisterMenuClass();
  HWND wnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kMenuClass, "", WS_POPUP, x, y,
                            size.cx, size.cy, nullptr, nullptr, nullptr, nullptr);
  if (!wnd) return false;
  Level l;
  l.menu = menu;
  l.wnd = wnd;
  l.screen = {x, y, x + size.cx, y + size.cy};
  // The level has to be on the stack before the window is shown, because MenuWndProc looks there
  // for the items to paint. push_back may move the levels, so references to a Level taken earlier
  // are invalid from here on.
  t.levels.push_back(l);
  // Shown without activation: the owner keeps the focus.
  ShowWindow(wnd, SW_SHOWNA);
  UpdateWindow(wnd);
  return true;
}

int FirstSelectable(MenuRec* m, int from, int step) {
  int n = static_cast<int>(m->items.size());
  if (n == 0) return -1;
  for (int k = 0; k < n; ++k) {
    // Starts one step past from and wraps round; from itself is tried last. With 4 items, from =
    // -1 and step 1 begin at 0, from = 4 and step -1 begin at 3, and from = 0 with step -1 goes to
    // 3. A menu of separators gives -1.
    int i = ((from + step * (k + 1)) % n + n) % n;
    if (Selectable(m->items[static_cast<std::size_t>(i)])) return i;
  }
  return -1;
}

RECT ItemScreenRect(const Level& l, int index) {
  MenuRec* m = MenuFromHandle(l.menu);
  if (!m || index < 0 || static_cast<std::size_t>(index) >= m->items.size()) return {};
  return Offset(m->items[static_cast<std::size_t>(index)].rect, l.screen.left, l.screen.top);
}

// Opens the submenu of the selected item of a level; selectFirst for keyboard.
void OpenSubmenu(Tracker& t, std::size_t level, bool selectFirst) {
  if (level >= t.levels.size()) return;
  Level& l = t.levels[level];
  MenuRec* m = MenuFromHandle(l.menu);
  if (!m || l.sel < 0) return;
  const MenuItemRec& it = m->items[static_cast<std::size_t>(l.sel)];
  if (!it.sub || IsDisabled(it)) return;
  // Submenus already open below this level go first, so the new popup becomes level + 1.
  CloseLevelsFrom(t, level + 1);
  RECT anchor = ItemScreenRect(l, l.sel);
  // Handle and index are copied out because OpenLevel lets the owner change the menu and grows the
  // stack, after which neither it nor l may be used.
  HMENU sub = it.sub;
  int index = l.sel;
  if (OpenLevel(t, sub, anchor, true, index, 0) && selectFirst) {
    // Looked up again by handle, since the owner's handlers ran in between.
    MenuRec* sm = MenuFromHandle(sub);
    if (sm) Select(t, t.levels.size() - 1, FirstSelectable(sm, -1, 1), false);
  }
}

// The bar's items (window coordinates) are laid out by MenuBarHeight/PaintMenuBar.
RECT BarItemScreenRect(Tracker& t, int index) {
  MenuRec* m = MenuFromHandle(t.barMenu);
  if (!m || index < 0 || static_cast<std::size_t>(index) >= m->items.size()) return {};
  // Item rectangles are relative to the window's corner, so its screen position is added.
  POINT o = ScreenOrigin(t.barWnd);
  return Offset(m->items[static_cast<std::size_t>(index)].rect, o.x, o.y);
}

void SelectBar(Tracker& t, int index, bool open, bool selectFirst, bool mouse) {
  // There is one popup chain at a time: switching to another bar item closes the old chain
  // completely, and an index of -1 just clears the selection.
  CloseLevelsFrom(t, 0);
  t.barSel = index;
  t.barOpen = false;
  MenuRec* m = MenuFromHandle(t.barMenu);
  if (m && index >= 0) {
    SendMenuSelect(t, t.barMenu, index, mouse);
    const MenuItemRec& it = m->items[static_cast<std::size_t>(index)];
    if (open && it.sub && !IsDisabled(it)) {
      HMENU sub = it.sub;
      // Set before the redraw so that the item is painted sunken while its popup appears.
      t.barOpen = true;
      RedrawBar(t);
      if (OpenLevel(t, sub, BarItemScreenRect(t, index), false, index, 0) && selectFirst) {
        if (MenuRec* sm = MenuFromHandle(sub)) Select(t, 0, FirstSelectable(sm, -1, 1), false);
      }
      return;
    }
  }
  RedrawBar(t);
}

// Only records the choice and ends the loop; PostChoice sends it later. Callers pass a valid index
// and have ruled out disabled items and submenus.
void Choose(Tracker& t, MenuRec* m, int index) {
  const MenuItemRec& it = m->items[static_cast<std::size_t>(index)];
  t.chosen = true;
  t.command = it.id;
  t.chosenSystem = m->system;
  t.done = true;
}

// What lies under a screen point: a level and item, or a bar item.
struct Hit {
  // Here -1 means no hit. A level without an item is a popup's frame or an empty part of it; inBar
  // without barItem is the empty stretch of the bar.
  int level = -1;
  int item = -1;
  int barItem = -1;
  bool inBar = false;
};

Hit HitTestMenus(Tracker& t, POINT pt) {
  Hit h;
  // Deepest popup first, because submenus overlap their parents and lie on top of them.
  for (int i = static_cast<int>(t.levels.size()) - 1; i >= 0; --i) {
    const Level& l = t.levels[static_cast<std::size_t>(i)];
    if (!Contains(l.screen, pt)) continue;
    h.level = i;
    MenuRec* m = MenuFromHandle(l.menu);
    POINT p{pt.x - l.screen.left, pt.y - l.screen.top};
    if (m)
      for (std::size_t k = 0; k < m->items.size(); ++k)
        if (Contains(m->items[k].rect, p)) h.item = static_cast<int>(k);
    // Returns even if no item was hit, so a popup also covers the bar beneath it.
    return h;
  }
  if (t.bar && t.barWnd) {
    POINT o = ScreenOrigin(t.barWnd);
    RECT bar = Offset(MenuBarRect(t.barWnd), o.x, o.y);
    if (Contains(bar, pt)) {
      h.inBar = true;
      MenuRec* m = MenuFromHandle(t.barMenu);
      if (m)
        for (std::size_t k = 0; k < m->items.size(); ++k)
          if (Contains(BarItemScreenRect(t, static_cast<int>(k)), pt)) h.barItem = static_cast<int>(k);
    }
  }
  return h;
}

void MouseOver(Tracker& t, const Hit& h, bool pressed) {
  if (h.level >= 0) {
    auto level = static_cast<std::size_t>(h.level);
    // The frame leaves the selection and the open submenus as they are.
    if (h.item < 0) return;
    MenuRec* m = MenuFromHandle(t.levels[level].menu);
    if (!m) return;
    if (t.levels[level].sel != h.item) {
      // Moving to another item closes the submenus that belonged to the old one. Staying on the
      // parent of an open submenu keeps it open.
      CloseLevelsFrom(t, level + 1);
      Select(t, level, h.item, true);
    }
    const MenuItemRec& it = m->items[static_cast<std::size_t>(h.item)];
    // Submenus open at once on hovering, without a delay, and just when no deeper popup is open
    // yet.
    if (it.sub && t.levels.size() == level + 1) OpenSubmenu(t, level, false);
    return;
  }
  // A press opens a bar item; hovering alone has an effect only while a popup is already open.
  if (h.barItem >= 0 && (h.barItem != t.barSel || (pressed && !t.barOpen))) {
    // Moving along the bar switches popups while one is open.
    if (pressed || t.barOpen) SelectBar(t, h.barItem, true, false, true);
  }
}

void KeyMnemonic(Tracker& t, UINT ch) {
  int key = ch < 0x80 ? std::toupper(static_cast<int>(ch)) : static_cast<int>(ch);
  bool inBar = t.levels.empty();
  // The deepest open popup gets the character, or the bar when no popup is open.
  HMENU menu = inBar ? t.barMenu : t.levels.back().menu;
  MenuRec* m = MenuFromHandle(menu);
  if (!m) return;
  int current = inBar ? t.barSel : t.levels.back().sel;
  std::vector<int> matches;
  for (std::size_t i = 0; i < m->items.size(); ++i)
    if (!IsSeparator(m->items[i]) && Mnemonic(m->items[i].text) == key) matches.push_back(static_cast<int>(i));
  int target = -1;
  bool execute = false;
  if (matches.size() == 1) {
    target = matches[0];
    // A unique mnemonic acts at once. If several items share it, the key just moves the selection.
    execute = true;
  } else if (matches.size() > 1) {
    // Picks the next match after the current one and wraps to the first: with matches 1, 4 and 6,
    // item 4 leads to 6 and item 6 back to 1.
    target = matches[0];
    for (int i : matches)
      if (i > current) {
        target = i;
        break;
      }
  } else {
    LRESULT r = 0;
    if (IsWindow(t.owner))
      r = SendMessage(t.owner, WM_MENUCHAR, MAKEWPARAM(static_cast<WORD>(ch), inBar ? 0 : MF_POPUP),
                      reinterpret_cast<LPARAM>(menu));
    WORD action = HIWORD(static_cast<DWORD>(r));
    // The owner's handler may have destroyed the menu, so it is looked up again before its size is
    // used.
    m = MenuFromHandle(menu);
    if (!m) return;
    if (action == MNC_CLOSE) {
      t.done = true;
      return;
    }
    if ((action == MNC_EXECUTE || action == MNC_SELECT) && LOWORD(static_cast<DWORD>(r)) < m->items.size()) {
      target = LOWORD(static_cast<DWORD>(r));
      execute = action == MNC_EXECUTE;
    } else {
      MessageBeep(0);
      return;
    }
  }
  if (inBar) {
    SelectBar(t, target, execute, true, false);
    const MenuItemRec& it = m->items[static_cast<std::size_t>(target)];
    // A bar item without a submenu is a command of its own; one with a submenu has been opened by
    // SelectBar.
    if (execute && !it.sub && !IsDisabled(it)) Choose(t, m, target);
    return;
  }
  std::size_t level = t.levels.size() - 1;
  CloseLevelsFrom(t, level + 1);
  Select(t, level, target, false);
  const MenuItemRec& it = m->items[static_cast<std::size_t>(target)];
  if (!execute || IsDisabled(it)) return;
  if (it.sub) OpenSubmenu(t, level, true);
  else Choose(t, m, target);
}

void KeyDown(Tracker& t, WPARAM vk, const MSG& msg) {
  // Alt alone does nothing until it is released; RunLoop then closes the menu if altAlone is still
  // set.
  if (vk == VK_MENU) {
    t.altAlone = true;
    return;
  }
  t.altAlone = false;
  switch (vk) {
    case VK_ESCAPE:
      // Escape goes back one step at a time: submenu, then the bar without its popup, then out. A
      // single popup from TrackPopupMenu closes directly.
      if (t.levels.size() > 1) {
        CloseLevelsFrom(t, t.levels.size() - 1);
      } else if (t.bar && t.levels.size() == 1) {
        // Back to the bar with its item still selected.
        CloseLevelsFrom(t, 0);
        t.barOpen = false;
        RedrawBar(t);
      } else {
        t.done = true;
      }
      return;
    case VK_F10:
      t.done = true;
      return;
    case VK_UP:
    case VK_DOWN: {
      if (t.levels.empty()) {
        // With the bar selected but closed, Up and Down open its popup and select the first item.
        if (t.bar && t.barSel >= 0) SelectBar(t, t.barSel, true, true, false);
        return;
      }
      Level& l = t.levels.back();
      MenuRec* m = MenuFromHandle(l.menu);
      if (!m) return;
      // Without a selection the start lies just outside the list: -1 makes Down reach the first
      // item, the item count makes Up reach the last.
      int from = l.sel < 0 ? (vk == VK_DOWN ? -1 : static_cast<int>(m->items.size())) : l.sel;
      Select(t, t.levels.size() - 1, FirstSelectable(m, from, vk == VK_DOWN ? 1 : -1), false);
      return;
    }
    case VK_RIGHT: {
      if (!t.levels.empty()) {
        Level& l = t.levels.back();
        MenuRec* m = MenuFromHandle(l.menu);
        if (m && l.sel >= 0 && m->items[static_cast<std::size_t>(l.sel)].sub &&
            !IsDisabled(m->items[static_cast<std::size_t>(l.sel)])) {
          // An item with a submenu takes the Right key first; otherwise the key moves along the
          // bar.
          OpenSubmenu(t, t.levels.size() - 1, true);
          return;
        }
      }
      if (t.bar) {
        MenuRec* bm = MenuFromHandle(t.barMenu);
        // The neighbour opens too if a popup was open, otherwise just the selection moves.
        // FirstSelectable wraps from the last item to the first.
        if (bm) SelectBar(t, FirstSelectable(bm, t.barSel, 1), !t.levels.empty() || t.barOpen, true, false);
      }
      return;
    }
    case VK_LEFT: {
      // Left closes one submenu; from the outermost popup it moves to the previous bar item, and
      // without a bar it does nothing.
      if (t.levels.size() > 1) {
        CloseLevelsFrom(t, t.levels.size() - 1);
        return;
      }
      if (t.bar) {
        MenuRec* bm = MenuFromHandle(t.barMenu);
        if (bm) SelectBar(t, FirstSelectable(bm, t.barSel, -1), !t.levels.empty() || t.barOpen, true, false);
      }
      return;
    }
    case VK_RETURN: {
      if (t.levels.empty()) {
        if (!t.bar || t.barSel < 0) return;
        MenuRec* bm = MenuFromHandle(t.barMenu);
        if (!bm) return;
        const MenuItemRec& it = bm->items[static_cast<std::size_t>(t.barSel)];
        if (it.sub) SelectBar(t, t.barSel, true, true, false);
        else if (!IsDisabled(it)) Choose(t, bm, t.barSel);
        return;
      }
      Level& l = t.levels.back();
      MenuRec* m = MenuFromHandle(l.menu);
      if (!m || l.sel < 0) return;
      const MenuItemRec& it = m->items[static_cast<std::size_t>(l.sel)];
      if (it.sub) {
        OpenSubmenu(t, t.levels.size() - 1, true);
      } else if (IsDisabled(it)) {
        // Enter on a disabled item closes the menu without a command.
        t.done = true;
      } else {
        Choose(t, m, l.sel);
      }
      return;
    }
    default:
      // Turns the key into the WM_CHAR or WM_SYSCHAR that RunLoop hands to KeyMnemonic. The keys
      // handled above are not translated, so Enter or Escape cannot arrive a second time as a
      // character.
      TranslateMessage(&msg);
      return;
  }
}

bool IsMouseMessage(UINT msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK);
}

// The second of two quick clicks arrives as a double-click message, so those count as presses too.
bool IsButtonDown(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_NCLBUTTONDOWN ||
         msg == WM_NCRBUTTONDOWN || msg == WM_NCMBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK ||
         msg == WM_NCLBUTTONDBLCLK || msg == WM_NCRBUTTONDBLCLK;
}

void MouseMessage(Tracker& t, const MSG& msg) {
  // The message's own point is in screen coordinates whichever window it was meant for, so client
  // and non-client messages need no conversion.
  POINT pt = msg.pt;
  Hit h = HitTestMenus(t, pt);
  UINT m = msg.message;
  if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE) {
    MouseOver(t, h, false);
    return;
  }
  if (IsButtonDown(m)) {
    if (h.level < 0 && !h.inBar) {
      t.done = true;  // a click elsewhere closes the menu
      return;
    }
    if (h.barItem >= 0 && h.barItem == t.barSel && t.barOpen) {
      t.done = true;  // the open item clicked again
      return;
    }
    MouseOver(t, h, true);
    return;
  }
  bool up = m == WM_LBUTTONUP || m == WM_NCLBUTTONUP;
  bool rightUp = m == WM_RBUTTONUP || m == WM_NCRBUTTONUP;
  // The right button chooses only in the bar or when the caller asked for it with TPM_RIGHTBUTTON.
  if (!(up || (rightUp && ((t.flags & TPM_RIGHTBUTTON) || t.bar)))) return;
  if (h.level >= 0 && h.item >= 0) {
    MenuRec* menu = MenuFromHandle(t.levels[static_cast<std::size_t>(h.level)].menu);
    if (!menu) return;
    const MenuItemRec& it = menu->items[static_cast<std::size_t>(h.item)];
    // Commands are chosen on release, so pressing, dragging to an item and letting go works.
    // Releasing on a submenu's parent leaves the menu open.
    if (!it.sub && !IsSeparator(it) && !IsDisabled(it)) Choose(t, menu, h.item);
  } else if (h.barItem >= 0) {
    MenuRec* bm = MenuFromHandle(t.barMenu);
    if (!bm) return;
    const MenuItemRec& it = bm->items[static_cast<std::size_t>(h.barItem)];
    if (!it.sub && !IsDisabled(it)) Choose(t, bm, h.barItem);
  }
}

// The loop: input belongs to the menu; everything else is handled as usual.
void RunLoop(Tracker& t) {
  bool idle = false;
  while (!t.done) {
    // The owner may be destroyed by any message handled here, and without it nobody could receive
    // the command.
    if (!IsWindow(t.owner)) break;
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // WM_ENTERIDLE goes out once whenever the queue runs empty, not on each pass. The loop then
      // starts over, because the handler may have posted messages or ended the menu.
      if (!idle && Notify(t)) {
        idle = true;
        SendMessage(t.owner, WM_ENTERIDLE, MSGF_MENU,
                    reinterpret_cast<LPARAM>(t.levels.empty() ? nullptr : t.levels.back().wnd));
        continue;
      }
      WaitMessage();
      continue;
    }
    idle = false;
    if (msg.message == WM_QUIT) {
      // The quit message was taken from the queue here, so it is posted again for the program's
      // own message loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (IsMouseMessage(msg.message)) {
      MouseMessage(t, msg);
    } else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      KeyDown(t, msg.wParam, msg);
    } else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
      if (msg.wParam == VK_MENU && t.altAlone) t.done = true;
      t.altAlone = false;
    } else if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
      KeyMnemonic(t, static_cast<UINT>(msg.wParam));
    } else {
      // Painting, timers and other messages go to their windows, so the program stays alive behind
      // the menu. Mouse and key messages do not get here.
      DispatchMessage(&msg);
    }
  }
}

// Starts and ends a menu loop around `body`; returns the command chosen.
template <class Body>
UINT Track(Tracker& t, bool popupTrack, Body body) {
  // The outer tracker is put back at the end, which lets a menu be tracked from within another
  // one's handler.
  Tracker* outer = gTracker;
  // Set before body runs, as the popups opened there paint themselves through gTracker.
  gTracker = &t;
  if (IsWindow(t.owner)) SendMessage(t.owner, WM_ENTERMENULOOP, popupTrack ? TRUE : FALSE, 0);
  if (t.bar && IsWindow(t.owner)) SendMessage(t.owner, WM_INITMENU, reinterpret_cast<WPARAM>(t.barMenu), 0);
  body();
  RunLoop(t);
  CloseLevelsFrom(t, 0);
  if (t.bar) {
    // Cleared before the redraw, or the bar would keep its last item marked after the menu has
    // closed.
    t.barSel = -1;
    t.barOpen = false;
    RedrawBar(t);
  }
  // Flags of 0xFFFF with a null menu tell the owner that the menu has closed, so it can clear its
  // status text.
  if (Notify(t)) SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  if (IsWindow(t.owner)) SendMessage(t.owner, WM_EXITMENULOOP, popupTrack ? TRUE : FALSE, 0);
  gTracker = outer;
  return t.chosen ? t.command : 0;
}

void PostChoice(const Tracker& t) {
  // Called after Track has returned. The command is posted rather than sent, so it runs from the
  // owner's normal message loop with the menu already gone.
  if (!t.chosen || !IsWindow(t.owner)) return;
  if (t.chosenSystem) PostMessage(t.owner, WM_SYSCOMMAND, t.command, 0);
  else PostMessage(t.owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(t.command), 0), 0);
}

// Lays out the bar items in rows; returns the bar's height.
int LayoutBar(MenuRec* m, HWND owner, int width, int left, int top) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, MenuFont(false));
  const int rowH = GetSystemMetrics(SM_CYMENU);
  int x = left, y = top, rows = 1;
  for (MenuItemRec& it : m->items) {
    int w;
    int h = rowH;
    if (IsOwnerDraw(it)) {
      SIZE s = MeasureOwnerDraw(owner, it);
      // Only the width of an owner-drawn item counts in the bar; rows have a fixed height.
      w = s.cx;
    } else if (IsSeparator(it)) {
      w = 6;
    } else {
      String caption, accel;
      SplitText(it.text, &caption, &accel);
      // Text after a tab is neither measured nor drawn in the bar. A caption 50 wide takes 50 + 2
      // * 7 = 64.
      w = TextSize(dc, caption).cx + 2 * kBarPadding;
    }
    // The first test keeps an item wider than the bar alone in its row instead of leaving an empty
    // row before it. With left 4 and width 200, items of 90, 80 and 60 start at 4, 94 and 174; 174
    // + 60 exceeds 204, so the third opens row two.
    if (x > left && x + w > left + width) {
      x = left;
      y += rowH;
      ++rows;
    }
    it.rect = {x, y, x + w, y + h};
    x += w;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // At least one row, even for a menu without items.
  return rows * rowH;
}

}  // namespace

// ---------------------------------------------------------------------------
// The menu bar in the non-client area.

bool HasMenuBar(Wnd* w) { return w && !w->Child() && WindowMenu(w->hwnd) != nullptr; }

namespace {
// The bar's top-left corner and width inside the frame, in window coordinates.
void BarOrigin(Wnd* w, int windowWidth, int* left, int* top, int* width) {
  RECT in;
  int cap;
  NcMetrics(w->style, w->exStyle, &in, &cap);
  // The bar sits outside the client edge, so the edge is taken off the inset again. An inset of 6
  // with an edge of 2 puts the bar at 4, and a window 300 wide leaves it 300 - 8 = 292.
  int edge = (w->exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0;
  edge += (w->exStyle & WS_EX_STATICEDGE) ? 1 : 0;
  int frame = in.left - edge;
  *left = frame;
  *top = frame + cap;
  *width = windowWidth - 2 * frame;
}
}  // namespace

int MenuBarHeight(Wnd* w, int windowWidth) {
  if (!HasMenuBar(w) || (w->style & WS_MINIMIZE)) return 0;
  MenuRec* m = MenuFromHandle(WindowMenu(w->hwnd));
  if (!m) return 0;
  int left, top, width;
  BarOrigin(w, windowWidth, &left, &top, &width);
  // Measuring also stores the item rectangles, in window coordinates.
  return LayoutBar(m, w->hwnd, width, left, top);
}

RECT MenuBarRect(Wnd* w) {
  if (!HasMenuBar(w) || (w->style & WS_MINIMIZE)) return {};
  int left, top, width;
  BarOrigin(w, w->rect.right - w->rect.left, &left, &top, &width);
  // The height comes from the space the window really leaves above its client area, not from a new
  // layout. With top 23, the client at 44 and an edge of 2 the bar ends at 42; max keeps the
  // rectangle from turning upside down.
  int clientTop = w->client.top - w->rect.top;
  int edge = (w->exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0;
  return {left, top, left + width, std::max(top, clientTop - edge)};
}

void PaintMenuBar(Wnd* w, HDC dc, const RECT& bar) {
  MenuRec* m = MenuFromHandle(WindowMenu(w->hwnd));
  if (!m || Empty(bar)) return;
  // Laid out again on each paint, so the rectangles fit the bar as it is now.
  LayoutBar(m, w->hwnd, bar.right - bar.left, bar.left, bar.top);
  RECT fill = bar;
  FillRect(dc, &fill, SysBrush(COLOR_MENU));
  // The selection is shown only if the running tracker belongs to this window's bar; a popup menu
  // or another window's bar leaves it plain.
  Tracker* t = (gTracker && gTracker->bar && gTracker->barWnd == w) ? gTracker : nullptr;
  HGDIOBJ old = SelectObject(dc, MenuFont(false));
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    const MenuItemRec& it = m->items[i];
    RECT r = it.rect;
    // If the bar wraps into more rows than there is room for, items are cut at its lower edge.
    if (r.bottom > bar.bottom) r.bottom = bar.bottom;
    bool selected = t && t->barSel == static_cast<int>(i);
    if (IsOwnerDraw(it)) {
      SendDrawItem(w->hwnd, m->handle, it, dc, r, OwnerDrawState(it, selected) | (selected ? ODS_HOTLIGHT : 0),
                   ODA_DRAWENTIRE);
      continue;
    }
    if (IsSeparator(it)) continue;
    RECT tr = r;
    if (selected) {
      // A selected item is raised while closed and sunken while its popup is open; the text then
      // moves one pixel down and right, like a pressed button.
      DrawEdge(dc, &r, t->barOpen ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      if (t->barOpen) tr = Offset(tr, 1, 1);
    }
    String caption, accel;
    SplitText(it.text, &caption, &accel);
    // Passed as not selected because the bar has no highlight colour behind its text, so disabled
    // items keep the embossed look.
    DrawMenuText(dc, caption, tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER, GetSysColor(COLOR_MENUTEXT), IsDisabled(it),
                 false);
  }
  SelectObject(dc, old);
}

void TrackMenuBarMouse(Wnd* w, POINT screen) {
  // One menu at a time: a click on the bar is ignored while another menu is being tracked.
  if (gTracker || !HasMenuBar(w)) return;
  Tracker t;
  t.owner = w->hwnd;
  t.bar = true;
  t.barWnd = w;
  t.barMenu = WindowMenu(w->hwnd);
  Track(t, false, [&] {
    // If the click hit no item, done is set before the loop starts and Track just cleans up.
    Hit h = HitTestMenus(t, screen);
    if (h.barItem >= 0) SelectBar(t, h.barItem, true, false, true);
    else t.done = true;
  });
  PostChoice(t);
}

void TrackMenuBarKey(Wnd* w, UINT key) {
  if (gTracker) return;
  // Alt+Space is left to the window's own handling (the window menu of a
  // skinned frame); the bar answers F10, Alt and Alt+letter.
  if (key == ' ') return;
  if (!HasMenuBar(w)) return;
  Tracker t;
  t.owner = w->hwnd;
  t.bar = true;
  t.barWnd = w;
  t.barMenu = WindowMenu(w->hwnd);
  MenuRec* m = MenuFromHandle(t.barMenu);
  if (!m || m->items.empty()) return;
  // Tested before Track, so a letter that matches no item beeps without the owner seeing a menu
  // loop begin and end.
  if (key != 0) {
    int k = key < 0x80 ? std::toupper(static_cast<int>(key)) : static_cast<int>(key);
    bool any = false;
    for (const MenuItemRec& it : m->items)
      if (Mnemonic(it.text) == k) any = true;
    if (!any) {
      MessageBeep(0);
      return;
    }
  }
  Track(t, false, [&] {
    // F10 or Alt selects the first item without opening it; a letter goes the same way as one
    // typed while the bar is active.
    if (key == 0) SelectBar(t, FirstSelectable(m, -1, 1), false, false, false);
    else KeyMnemonic(t, key);
  });
  PostChoice(t);
}

}  // namespace win

using namespace win;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, const TPMPARAMS* params) {
  if (!MenuFromHandle(menu) || !IsWindow(hwnd)) return FALSE;
  // A second menu during tracking needs TPM_RECURSE; Track then nests it inside the first.
  if (gTracker && !(flags & TPM_RECURSE)) return FALSE;
  Tracker t;
  t.owner = hwnd;
  t.flags = flags;
  t.systemMenu = MenuFromHandle(menu)->system;
  if (params) t.exclude = params->rcExclude;
  bool opened = false;
  UINT cmd = Track(t, true, [&] {
    // Track sends WM_INITMENU for a bar only, so a popup sends its own here.
    if (Notify(t)) SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    // The point becomes a rectangle without extent, so OpenLevel places the menu's top or bottom
    // edge exactly at y.
    RECT anchor{x, y, x, y};
    opened = OpenLevel(t, menu, anchor, false, 0, flags);
    if (!opened) t.done = true;
  });
  // The caller gets the id and nothing is posted; 0 means that no command was chosen or that the
  // menu could not open.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(cmd);
  PostChoice(t);
  // Tells whether the menu was shown, not whether something was chosen.
  return opened ? TRUE : FALSE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/, HWND hwnd, const RECT* /*rect*/) {
  return TrackPopupMenuEx(menu, flags, x, y, hwnd, nullptr);
}

// Ends the innermost menu and drops a choice already made, so no command follows.
BOOL EndMenu() {
  if (!gTracker) return FALSE;
  gTracker->done = true;
  gTracker->chosen = false;
  PostMessage(gTracker->owner, WM_NULL, 0, 0);  // wakes the loop
  return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* rect) {
  if (!rect) return FALSE;
  MenuRec* m = MenuFromHandle(menu);
  if (!m || item >= m->items.size()) return FALSE;
  // An open popup is looked for first; a menu that is neither open nor this window's bar gives
  // FALSE.
  if (gTracker) {
    for (const Level& l : gTracker->levels)
      if (l.menu == menu) {
        *rect = ItemScreenRect(l, static_cast<int>(item));
        return TRUE;
      }
  }
  Wnd* w = FromHandle(hwnd);
  if (w && WindowMenu(hwnd) == menu) {
    RECT bar = MenuBarRect(w);
    if (Empty(bar)) return FALSE;
    // Laid out afresh because another caller may have left the rectangles with a different origin,
    // as GetMenuBarHeight does.
    LayoutBar(m, hwnd, bar.right - bar.left, bar.left, bar.top);
    POINT o = ScreenOrigin(w);
    *rect = Offset(m->items[item].rect, o.x, o.y);
    return TRUE;
  }
  return FALSE;
}

int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT pt) {
  MenuRec* m = MenuFromHandle(menu);
  if (!m) return -1;
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    RECT r;
    // Takes a screen point, since GetMenuItemRect returns screen rectangles. Items that are not
    // shown simply fail to match.
    if (GetMenuItemRect(hwnd, menu, static_cast<UINT>(i), &r) && Contains(r, pt)) return static_cast<int>(i);
  }
  return -1;
}

int GetMenuBarHeight(HWND hwnd, HMENU menu, int width) {
  MenuRec* m = MenuFromHandle(menu);
  if (!m) return 0;
  // Measures as if the bar began at 0, 0 and stores the item rectangles with that origin as well.
  return LayoutBar(m, hwnd, width, 0, 0);
}
