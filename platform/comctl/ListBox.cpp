// The "LISTBOX" window class, and "ComboLBox", the same list serving as a
// combo box's drop-down: items with texts and data, sorted or not, single,
// multiple and extended selection, owner draw with fixed or variable item
// heights, a vertical scroll bar, keyboard and mouse selection.
#include <algorithm>
#include <string>
#include <vector>

#include "CommCtrlInternal.h"
#include "StdCtlCommon.h"
#include "StdCtlList.h"
#include "rtl/SysUtils.h"

using namespace stdctl;

namespace {

// Holds a list's items, selection and scroll position and updates them from window messages.
// ListProc finds the ListBox behind the window and calls its methods; changes to the items end in
// UpdateScroll, which brings top back into range, and Invalidate, which leads to Paint. The
// person's choices in a normal list go through Select, which notifies, while the LB_ messages set
// the selection silently. When combo is set, the list works for that combo box: notices and
// owner-draw requests are routed through it, and a drop-down reports its pick by a private
// message.
struct Item {
  std::string text;
  ULONG_PTR data = 0;
  int height = 0;  // variable owner draw only
  bool selected = false;
};

// Single selection lives in cur, multiple selection in each item's selected flag; IsSelected hides
// the difference. Created in WM_NCCREATE and deleted in WM_NCDESTROY; the font and combo handles
// are not released here.
struct ListBox {
  HWND hwnd = nullptr;
  HWND combo = nullptr;  // the combo box served, for a drop-down or simple list
  std::vector<Item> items;
  int cur = -1;     // the selected item (single selection)
  int caret = 0;    // the focused item
  int anchor = 0;   // start of an extended selection
  // Index of the first item shown, even with variable heights: scrolling goes by whole items, not
  // by pixels.
  int top = 0;
  int itemHeight = 13;
  int hExtent = 0;
  bool focused = false;
  bool tracking = false;  // left button held after a press in the list
  bool redraw = true;
  bool vscroll = false;  // created with a scroll bar, shown when needed
  HFONT font = nullptr;
  std::string typed;  // incremental search
  // Tick count of the last typed character; after more than a second the search text starts
  // afresh.
  DWORD typedAt = 0;

  DWORD Style() const { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
  bool Multi() const { return (Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
  bool Extended() const { return (Style() & LBS_EXTENDEDSEL) != 0; }
  bool OwnerDraw() const { return (Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
  bool Variable() const { return (Style() & LBS_OWNERDRAWVARIABLE) != 0; }
  // An owner-drawn list without LBS_HASSTRINGS keeps just a data value per item, and text messages
  // then carry that value.
  bool HasStrings() const { return !OwnerDraw() || (Style() & LBS_HASSTRINGS); }
  // True for the popup form alone. The list of a simple combo box also has combo set but is a
  // child window, and behaves like a normal list.
  bool DropDown() const { return (Style() & LBS_COMBOBOX) && combo && !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD); }
  int Count() const { return static_cast<int>(items.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  // Falls back to the common height for an unmeasured item or an index out of range, so the result
  // can be used for an empty list too.
  int HeightOf(int i) const { return Variable() && Valid(i) && items[static_cast<std::size_t>(i)].height > 0 ? items[static_cast<std::size_t>(i)].height : itemHeight; }

  int ClientHeight() const {
    RECT c;
    GetClientRect(hwnd, &c);
    return c.bottom - c.top;
  }
  // Items that fit wholly from `from` down (at least one).
  int FitFrom(int from) const {
    // With a client height of 100 and items of 13, 7 fit wholly. The argument is ignored here
    // because all items are equally high.
    if (!Variable()) return std::max(1, ClientHeight() / std::max(1, itemHeight));
    int h = ClientHeight(), n = 0;
    for (int i = from; i < Count(); ++i) {
      h -= HeightOf(i);
      if (h < 0) break;
      ++n;
    }
    return std::max(1, n);
  }
  // The largest top that still fills the window. With 20 items of which 7 fit, it is 13.
  int MaxTop() const {
    if (!Variable()) return std::max(0, Count() - FitFrom(0));
    // Walks back from the end while whole items fit. For heights 20, 30 and 40 in 75 pixels, 40
    // and 30 fit and leave 5, so the result is 1.
    int h = ClientHeight(), i = Count();
    while (i > 0 && h - HeightOf(i - 1) >= 0) h -= HeightOf(--i);
    // If even the last item is too high for the window, it still becomes the top one, so it can be
    // seen.
    return std::min(i, std::max(0, Count() - 1));
  }
  // Measured from the item at top, so items above it get negative positions: with top 5 and height
  // 13, item 3 spans -26 to -13.
  RECT ItemRect(int i) const {
    RECT c;
    GetClientRect(hwnd, &c);
    int y = 0;
    if (!Variable()) {
      y = (i - top) * itemHeight;
    } else if (i >= top) {
      for (int k = top; k < i; ++k) y += HeightOf(k);
    } else {
      for (int k = i; k < top; ++k) y -= HeightOf(k);
    }
    return RECT{c.left, y, c.right, y + HeightOf(i)};
  }
  // Returns a usable neighbour even when it sets outside, so callers that need a real hit must
  // test the flag. An empty list gives 0 with outside set.
  int ItemAt(int y, bool* outside) const {
    *outside = false;
    if (y < 0) {
      *outside = true;
      // The item just above the view, or 0 when already at the start.
      return std::max(0, top - 1);
    }
    int i = top, at = 0;
    if (!Variable()) {
      // With top 5 and height 13, y = 30 is two items down, item 7.
      i = top + y / std::max(1, itemHeight);
    } else {
      while (i < Count() && at + HeightOf(i) <= y) at += HeightOf(i++);
    }
    if (i >= Count()) {
      *outside = true;
      return std::max(0, Count() - 1);
    }
    return i;
  }

  void Invalidate() {
    if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  }
  void UpdateScroll() {
    // Skipped while redrawing is off, so filling a long list does not update the scroll bar for
    // each item; WM_SETREDRAW catches up when it is turned on again.
    if (!redraw) return;
    // Items may have gone or the window grown since top was set, so it is limited again before
    // use.
    top = std::clamp(top, 0, MaxTop());
    if (!vscroll && !DropDown()) return;
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((Style() & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    si.nMin = 0;
    // The range includes its last value, hence the count less one.
    si.nMax = std::max(0, Count() - 1);
    si.nPage = static_cast<UINT>(FitFrom(top));
    si.nPos = top;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  }
  void SetTop(int t) {
    // Callers pass unchecked sums such as top - page and rely on this limit.
    t = std::clamp(t, 0, MaxTop());
    if (t == top) return;
    top = t;
    UpdateScroll();
    Invalidate();
  }
  void ShowItem(int i) {
    if (!Valid(i)) return;
    if (i < top) SetTop(i);
    else if (i >= top + FitFrom(top)) {
      // Scroll so that i is the last whole item.
      int t = i;
      if (!Variable()) {
        // With 7 items fitting, showing item 12 gives top 6, so 6 to 12 are in view.
        t = i - FitFrom(0) + 1;
      } else {
        // Heights differ, so it starts with item i itself and adds items above it while they fit.
        int h = ClientHeight() - HeightOf(i);
        while (t > 0 && h - HeightOf(t - 1) >= 0) h -= HeightOf(--t);
      }
      SetTop(t);
    }
  }
  // Without a combo box the parent hears of events only if the style has LBS_NOTIFY. A drop-down
  // stays silent here and reports through kListPicked instead.
  void Notify(WORD code) {
    if (combo) {
      // The combo box speaks for its list; a simple combo box's list tells
      // it of the person's choices.
      if (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD)
        SendMessage(combo, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(CtlId(hwnd)), code), reinterpret_cast<LPARAM>(hwnd));
      return;
    }
    if (Style() & LBS_NOTIFY) NotifyParent(hwnd, code);
  }
  HWND DrawTarget() const { return combo ? NotifyTarget(combo) : NotifyTarget(hwnd); }
  void Measure(int i) {
    if (!Variable() || !Valid(i)) return;
    MEASUREITEMSTRUCT mis;
    mis.CtlType = combo ? ODT_COMBOBOX : ODT_LISTBOX;
    mis.CtlID = static_cast<UINT>(CtlId(combo ? combo : hwnd));
    mis.itemID = static_cast<UINT>(i);
    // Starts from the common height, so an owner that does not answer leaves a sensible value.
    mis.itemHeight = static_cast<UINT>(itemHeight);
    mis.itemData = items[static_cast<std::size_t>(i)].data;
    if (HWND p = DrawTarget()) SendMessage(p, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    items[static_cast<std::size_t>(i)].height = static_cast<int>(mis.itemHeight);
  }
  // Must run while the item is still in the list, since it reads the item's data and reports its
  // index. Lists that are not owner drawn send it only for items with nonzero data.
  void DeleteNotice(int i) {
    const Item& it = items[static_cast<std::size_t>(i)];
    if (!OwnerDraw() && !it.data) return;
    DELETEITEMSTRUCT dis;
    dis.CtlType = combo ? ODT_COMBOBOX : ODT_LISTBOX;
    dis.CtlID = static_cast<UINT>(CtlId(combo ? combo : hwnd));
    dis.itemID = static_cast<UINT>(i);
    dis.hwndItem = combo ? combo : hwnd;
    dis.itemData = it.data;
    if (HWND p = DrawTarget()) SendMessage(p, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  }

  // at counts only when no sorting applies; -1 or an index past the end appends. Returns the index
  // where the item ended up.
  LRESULT Insert(int at, LPARAM lParam, bool sortable) {
    Item it;
    if (HasStrings()) it.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
    else it.data = static_cast<ULONG_PTR>(lParam);
    if (sortable && (Style() & LBS_SORT) && HasStrings()) {
      // The order of the control's own sorted list of items (a string list
      // sorted by AnsiCompareText, a new item before its equals), so that an
      // item keeps its index when the items move between list and window.
      auto pos = std::lower_bound(items.begin(), items.end(), it,
                                  [](const Item& a, const Item& b) { return AnsiCompareText(a.text, b.text) < 0; });
      // With "Ant", "Bee" and "Cat" present, a new "bee" compares equal to "Bee" and goes before
      // it, at index 1.
      at = static_cast<int>(pos - items.begin());
    } else if (at < 0 || at > Count()) {
      at = Count();
    }
    items.insert(items.begin() + at, std::move(it));
    // Keeps the same item selected: with cur 3, an insert at 1 moves it to 4. With no selection
    // cur is -1 and stays so.
    if (cur >= at) ++cur;
    // The first item of an empty list must not push the caret to 1, which would be out of range.
    if (caret >= at && Count() > 1) ++caret;
    // Runs after the insert because it works on the stored item, and before UpdateScroll, which
    // needs the height.
    Measure(at);
    UpdateScroll();
    Invalidate();
    return at;
  }
  LRESULT Delete(int i) {
    if (!Valid(i)) return LB_ERR;
    DeleteNotice(i);
    items.erase(items.begin() + i);
    // Deleting the selected item leaves no selection, and a selection further down moves up with
    // its item. No notice is sent for either.
    if (cur == i) cur = -1;
    else if (cur > i) --cur;
    if (caret >= Count()) caret = std::max(0, Count() - 1);
    UpdateScroll();
    Invalidate();
    return Count();
  }
  void Reset() {
    // The owner hears of each item before the items are cleared, so the indexes it receives still
    // match.
    for (int i = 0; i < Count(); ++i) DeleteNotice(i);
    items.clear();
    cur = -1;
    caret = anchor = top = 0;
    UpdateScroll();
    Invalidate();
  }
  // Searches once round the list, starting after start, and returns -1 if nothing matches. With 5
  // items and start 3 the order is 4, 0, 1, 2, 3, so the start item is tried last.
  int Find(int start, const std::string& s, bool exact) const {
    int n = Count();
    if (n == 0) return -1;
    int from = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
      int i = (from + k) % n;
      const std::string& t = items[static_cast<std::size_t>(i)].text;
      // Both kinds of match ignore case; the inexact one compares the beginning of the item's
      // text.
      if (exact ? AnsiSameText(t, s) : AnsiStartsText(s, t)) return i;
    }
    return -1;
  }
  // Selection by the person: moves the focus item and selects as the style says.
  void Select(int i, bool shift, bool ctrl, bool toggle) {
    if (!Valid(i) || (Style() & LBS_NOSEL)) return;
    if (!Multi()) {
      caret = i;
      // In single selection a notice goes out only on a real change, so pressing the selected item
      // again is silent.
      bool changed = cur != i;
      cur = i;
      ShowItem(i);
      Invalidate();
      if (changed) Notify(LBN_SELCHANGE);
      return;
    }
    // In a multiple-selection list without toggle this moves just the caret; toggle flips the one
    // item and leaves the others alone.
    if (!Extended() || toggle) {
      caret = i;
      if (toggle) items[static_cast<std::size_t>(i)].selected = !items[static_cast<std::size_t>(i)].selected;
    } else if (shift) {
      caret = i;
      // The range runs from the anchor, which stays put: with anchor 2, Shift at 5 selects 2 to 5,
      // and Shift at 0 next selects 0 to 2. With Ctrl as well, the earlier selection is kept.
      int a = std::min(anchor, i), b = std::max(anchor, i);
      if (!ctrl)
        for (auto& it : items) it.selected = false;
      for (int k = a; k <= b; ++k) items[static_cast<std::size_t>(k)].selected = true;
    } else if (ctrl) {
      // Ctrl alone flips one item and makes it the anchor for a later Shift.
      caret = anchor = i;
      items[static_cast<std::size_t>(i)].selected = !items[static_cast<std::size_t>(i)].selected;
    } else {
      caret = anchor = i;
      for (auto& it : items) it.selected = false;
      items[static_cast<std::size_t>(i)].selected = true;
    }
    ShowItem(i);
    Invalidate();
    Notify(LBN_SELCHANGE);
  }
  bool IsSelected(int i) const { return Multi() ? items[static_cast<std::size_t>(i)].selected : i == cur; }
  void Paint(HDC dc);
  void KeyDown(WPARAM vk);
};

void ListBox::Paint(HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  bool enabled = IsWindowEnabled(hwnd);
  // This must come before GetTextColor, since the answer to WM_CTLCOLORLISTBOX may set the text
  // colour in the device context.
  HBRUSH bg = ControlColor(combo ? combo : hwnd, dc, WM_CTLCOLORLISTBOX);
  COLORREF fore = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  FillRect(dc, &c, bg);
  HGDIOBJ oldFont = SelectObject(dc, FontOr(font));
  bool showFocus = focused || DropDown();
  for (int i = top; i < Count(); ++i) {
    RECT r = ItemRect(i);
    // Drawing stops at the first item wholly below the window; one cut off at the bottom is still
    // drawn.
    if (r.top >= c.bottom) break;
    bool sel = IsSelected(i);
    const Item& it = items[static_cast<std::size_t>(i)];
    if (OwnerDraw()) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = combo ? ODT_COMBOBOX : ODT_LISTBOX;
      dis.CtlID = static_cast<UINT>(CtlId(combo ? combo : hwnd));
      dis.itemID = static_cast<UINT>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (sel ? ODS_SELECTED : 0) | (showFocus && i == caret && !DropDown() ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      dis.hwndItem = combo ? combo : hwnd;
      dis.hDC = dc;
      dis.rcItem = r;
      dis.itemData = it.data;
      // The owner may change fonts, colours or clipping while drawing; the saved state keeps that
      // away from the next item.
      SaveDC(dc);
      if (HWND p = DrawTarget()) SendMessage(p, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      RestoreDC(dc, -1);
      continue;
    }
    // Unselected items need no fill of their own, because the whole background was painted above.
    if (sel) FillRect(dc, &r, SysBrush(COLOR_HIGHLIGHT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fore);
    RECT t = r;
    t.left += 2;
    UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((Style() & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0);
    DrawText(dc, it.text.c_str(), static_cast<int>(it.text.size()), &t, fmt);
    if (showFocus && focused && i == caret) DrawFocusRect(dc, &r);
  }
  // An empty list shows its focus as a frame where the first item would be.
  if (focused && Count() == 0 && !DropDown()) {
    RECT r{c.left, c.top, c.right, c.top + itemHeight};
    DrawFocusRect(dc, &r);
  }
  SelectObject(dc, oldFont);
}

void ListBox::KeyDown(WPARAM vk) {
  if (Count() == 0) return;
  // The qualified name is needed, as the member function of the same name would otherwise be
  // found.
  bool shift = stdctl::KeyDown(VK_SHIFT), ctrl = stdctl::KeyDown(VK_CONTROL);
  // Multiple selection moves from the caret; single selection moves from the selected item, or
  // from the caret if none is selected.
  int from = Multi() ? caret : (cur < 0 ? caret : cur);
  int to = from;
  // A page is one item less than fits, so one item stays in view as a guide: 7 fitting items give
  // steps of 6.
  int page = std::max(1, FitFrom(top) - 1);
  switch (vk) {
    case VK_UP: case VK_LEFT: to = from - 1; break;
    // With nothing selected, the first press of Down picks item 0 and does not skip to item 1.
    case VK_DOWN: case VK_RIGHT: to = (cur < 0 && !Multi()) ? 0 : from + 1; break;
    case VK_PRIOR: to = from - page; break;
    case VK_NEXT: to = from + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = Count() - 1; break;
    case VK_SPACE:
      if (Multi()) Select(caret, false, false, true);
      return;
    default:
      return;
  }
  // The steps above may leave the range, so Page Down near the end lands on the last item.
  to = std::clamp(to, 0, Count() - 1);
  // In a plain multiple-selection list the arrows move the caret alone; Space changes the
  // selection.
  if (Multi() && !Extended()) {
    caret = to;
    ShowItem(to);
    Invalidate();
    return;
  }
  // Ctrl without Shift moves the caret through an extended list and keeps the selection, so that
  // Space can then flip single items.
  if (Multi() && ctrl && !shift) {
    caret = to;
    ShowItem(to);
    Invalidate();
    return;
  }
  Select(to, shift, false, false);
}

LRESULT ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ListBox* l = StateOf<ListBox>(hwnd);
  if (!l) {
    if (msg == WM_NCCREATE) {
      l = new ListBox;
      l->hwnd = hwnd;
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      // The creation parameter is taken as a combo box handle only with LBS_COMBOBOX; for other
      // lists it belongs to the creator and is ignored.
      if (cs && (cs->style & LBS_COMBOBOX)) l->combo = static_cast<HWND>(cs->lpCreateParams);
      l->vscroll = cs && (cs->style & WS_VSCROLL);
      SetState(hwnd, l);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  switch (msg) {
    case WM_NCDESTROY:
      // Detaches the state before deleting it, so later messages fall through to the default
      // handling.
      SetState<ListBox>(hwnd, nullptr);
      delete l;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE: {
      l->itemHeight = LineHeightOf(hwnd, l->font);
      // Fixed owner draw asks for one height for all items, once, at creation. Variable lists ask
      // in Insert instead, for each item.
      if ((l->Style() & LBS_OWNERDRAWFIXED) && !l->Variable()) {
        MEASUREITEMSTRUCT mis;
        mis.CtlType = l->combo ? ODT_COMBOBOX : ODT_LISTBOX;
        mis.CtlID = static_cast<UINT>(CtlId(l->combo ? l->combo : hwnd));
        mis.itemHeight = static_cast<UINT>(l->itemHeight);
        if (HWND p = l->DrawTarget()) SendMessage(p, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        // An answer of 0 is ignored and the font's line height stays.
        if (mis.itemHeight > 0) l->itemHeight = static_cast<int>(mis.itemHeight);
      }
      l->UpdateScroll();
      return 0;
    }
    case kListSetCombo:
      l->combo = reinterpret_cast<HWND>(wParam);
      return 0;
    case WM_SIZE:
      l->UpdateScroll();
      l->Invalidate();
      return 0;
    case WM_SETREDRAW:
      l->redraw = wParam != 0;
      DefWindowProc(hwnd, msg, wParam, lParam);
      if (l->redraw) {
        // Makes up for the scroll updates and repaints that were skipped while redrawing was off.
        l->UpdateScroll();
        l->Invalidate();
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      l->Paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      l->Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_ENABLE:
      l->Invalidate();
      return 0;
    case WM_SETFONT:
      l->font = reinterpret_cast<HFONT>(wParam);
      // An owner-drawn list keeps the height its owner gave, whatever the font.
      if (!l->OwnerDraw()) l->itemHeight = LineHeightOf(hwnd, l->font);
      l->UpdateScroll();
      if (LOWORD(lParam)) l->Invalidate();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(l->font);
    case WM_GETDLGCODE:
      // Claims arrows and characters for the list, so a dialog does not use them to move between
      // controls.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      l->focused = true;
      l->Invalidate();
      l->Notify(LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      l->focused = false;
      l->Invalidate();
      l->Notify(LBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      l->KeyDown(wParam);
      return 0;
    case WM_CHAR: {
      // Control characters are no search text, and a list without strings has nothing to compare.
      if (wParam < 0x20 || l->Count() == 0 || !l->HasStrings()) return 0;
      DWORD now = GetTickCount();
      // Unsigned subtraction gives the right interval even when the tick counter wraps round to 0.
      if (now - l->typedAt > 1000) l->typed.clear();
      l->typedAt = now;
      l->typed += Utf8Encode(static_cast<UINT>(wParam));
      int from = l->Multi() ? l->caret : l->cur;
      // A repeated single letter steps through the items starting with it.
      int i = l->Find(l->typed.size() == 1 ? from : from - 1, l->typed, false);
      if (i >= 0) l->Select(i, false, false, false);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // One notch of 120 gives 1 and scrolls up three items; SetTop stops at the ends.
      int d = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      l->SetTop(l->top - d * 3);
      return 0;
    }
    case WM_VSCROLL: {
      int page = std::max(1, l->FitFrom(l->top) - 1);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: l->SetTop(l->top - 1); break;
        case SB_LINEDOWN: l->SetTop(l->top + 1); break;
        case SB_PAGEUP: l->SetTop(l->top - page); break;
        case SB_PAGEDOWN: l->SetTop(l->top + page); break;
        case SB_TOP: l->SetTop(0); break;
        case SB_BOTTOM: l->SetTop(l->MaxTop()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          SCROLLINFO si;
          si.fMask = SIF_TRACKPOS;
          GetScrollInfo(hwnd, SB_VERT, &si);
          // The message carries 16 bits of the position, so the upper bits come from the tracked
          // one. For 70000 the message holds 4464, and 65536 from nTrackPos completes it.
          l->SetTop(LOWORD(wParam) == SB_THUMBTRACK ? si.nTrackPos : static_cast<int>(HIWORD(wParam)) | (si.nTrackPos & ~0xFFFF));
          break;
        }
        default: break;
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      RECT c;
      GetClientRect(hwnd, &c);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (l->DropDown()) {
        if (!PtInRect(&c, p)) {
          // A press anywhere else closes the drop-down. The press itself
          // is not passed on.
          SendMessage(l->combo, kListCancel, 0, 0);
          return 0;
        }
        // A press in the drop-down just arms it; the item is chosen on release, so the person can
        // still slide to another one.
        l->tracking = true;
        return 0;
      }
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // Focus notices run the parent's code, which may destroy this window and with it the state l
      // points to.
      if (!IsWindow(hwnd)) return 0;
      bool outside;
      int i = l->ItemAt(p.y, &outside);
      if (l->Count() && !outside) l->Select(i, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0, (l->Style() & LBS_MULTIPLESEL) != 0);
      l->tracking = true;
      // Capture keeps the moves coming when the pointer leaves the window, which lets a drag
      // scroll the list.
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT c;
      GetClientRect(hwnd, &c);
      if (l->DropDown()) {
        // The drop-down follows the pointer.
        if (PtInRect(&c, p) && l->Count()) {
          bool outside;
          int i = l->ItemAt(p.y, &outside);
          // Moves the highlight silently; the combo box learns of the choice only when the button
          // is released.
          if (!outside && i != l->cur) {
            l->cur = l->caret = i;
            l->Invalidate();
          }
        }
        return 0;
      }
      if (l->tracking && GetCapture() == hwnd && l->Count() && !(l->Style() & LBS_MULTIPLESEL)) {
        bool outside;
        // Limits y to just above or just below the window, so a drag outside reaches one item past
        // the view and Select scrolls it in.
        int i = l->ItemAt(std::clamp<int>(p.y, -1, c.bottom), &outside);
        if (p.y < 0) i = std::max(0, l->top - 1);
        // Acts when the item changes, not at each pixel. In an extended list the drag passes as a
        // Shift selection, so it spans from the anchor set by the press.
        if (i != (l->Multi() ? l->caret : l->cur)) l->Select(i, l->Extended(), l->Extended() && (wParam & MK_CONTROL), false);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      bool was = l->tracking;
      l->tracking = false;
      if (l->DropDown()) {
        RECT c;
        GetClientRect(hwnd, &c);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Both press and release must fall inside the list, so the release of the click that
        // opened the drop-down picks nothing.
        if (was && PtInRect(&c, p) && l->Count()) {
          bool outside;
          int i = l->ItemAt(p.y, &outside);
          if (!outside) SendMessage(l->combo, kListPicked, static_cast<WPARAM>(i), 0);
        }
        return 0;
      }
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      // The second press of a quick pair arrives as a double click; treating it as a press arms
      // the list, so its release still picks.
      if (l->DropDown()) return SendMessage(hwnd, WM_LBUTTONDOWN, wParam, lParam);
      bool outside;
      int i = l->ItemAt(GET_Y_LPARAM(lParam), &outside);
      if (!outside && l->Count()) {
        // The final 1 marks a double click; the release in a drop-down sends 0.
        if (l->combo) SendMessage(l->combo, kListPicked, static_cast<WPARAM>(i), 1);
        else l->Notify(LBN_DBLCLK);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // A normal list ends its drag when capture goes elsewhere; a drop-down keeps its armed
      // state.
      if (!l->DropDown()) l->tracking = false;
      return 0;
    case LB_ADDSTRING:
      return l->Insert(-1, lParam, true);
    case LB_INSERTSTRING:
      return l->Insert(static_cast<int>(wParam), lParam, false);
    case LB_DELETESTRING:
      return l->Delete(static_cast<int>(wParam));
    case LB_RESETCONTENT:
      l->Reset();
      return 0;
    case LB_GETCOUNT:
      return l->Count();
    case LB_SETCOUNT: {
      // Setting a bare count makes sense only where the items carry no strings, or where the style
      // says there is no data.
      if (!(l->Style() & LBS_NODATA) && l->HasStrings()) return LB_ERR;
      l->items.resize(static_cast<std::size_t>(std::max<WPARAM>(0, wParam)));
      if (!l->Valid(l->cur)) l->cur = -1;
      // Shrinking the list may leave the caret past the end, so it moves to the last item, or to 0
      // when empty.
      l->caret = std::min(l->caret, std::max(0, l->Count() - 1));
      l->UpdateScroll();
      l->Invalidate();
      return 0;
    }
    case LB_INITSTORAGE:
      l->items.reserve(l->items.size() + static_cast<std::size_t>(wParam));
      return static_cast<LRESULT>(l->items.capacity());
    case LB_GETCURSEL:
      // With multiple selection the answer is the caret, which need not be a selected item.
      if (l->Multi()) return l->caret;
      return l->cur;
    case LB_SETCURSEL: {
      int i = static_cast<int>(wParam);
      if (l->Multi()) return LB_ERR;
      // An invalid index such as -1 is the way to clear the selection, though LB_ERR comes back
      // all the same.
      if (!l->Valid(i)) {
        l->cur = -1;
        l->Invalidate();
        return LB_ERR;
      }
      l->cur = l->caret = i;
      l->ShowItem(i);
      l->Invalidate();
      return i;
    }
    case LB_SETSEL: {
      if (!l->Multi()) return LB_ERR;
      int i = static_cast<int>(lParam);
      // An index of -1 sets or clears all items at once and leaves the caret where it is.
      if (i == -1) {
        for (auto& it : l->items) it.selected = wParam != 0;
      } else if (l->Valid(i)) {
        l->items[static_cast<std::size_t>(i)].selected = wParam != 0;
        l->caret = i;
      } else {
        return LB_ERR;
      }
      l->Invalidate();
      return 0;
    }
    case LB_GETSEL: {
      int i = static_cast<int>(wParam);
      if (!l->Valid(i)) return LB_ERR;
      return l->IsSelected(i) ? 1 : 0;
    }
    case LB_GETSELCOUNT: {
      if (!l->Multi()) return LB_ERR;
      return std::count_if(l->items.begin(), l->items.end(), [](const Item& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!l->Multi()) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      // wParam is the capacity of the caller's array in entries; further selected items are left
      // out.
      for (int i = 0; i < l->Count() && n < static_cast<int>(wParam); ++i)
        if (l->items[static_cast<std::size_t>(i)].selected) out[n++] = i;
      return n;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!l->Multi()) return LB_ERR;
      // LB_SELITEMRANGE packs both ends into lParam, which limits them to 65535. The EX form uses
      // both parameters in full.
      int a = msg == LB_SELITEMRANGE ? LOWORD(lParam) : static_cast<int>(wParam);
      int b = msg == LB_SELITEMRANGE ? HIWORD(lParam) : static_cast<int>(lParam);
      // The EX form tells its purpose by order: 2 to 5 selects these items, 5 to 2 deselects them.
      // This must be read before the ends are swapped.
      bool sel = msg == LB_SELITEMRANGE ? wParam != 0 : a <= b;
      if (a > b) std::swap(a, b);
      for (int i = std::max(0, a); i <= b && i < l->Count(); ++i) l->items[static_cast<std::size_t>(i)].selected = sel;
      l->Invalidate();
      return 0;
    }
    case LB_GETTEXT: {
      int i = static_cast<int>(wParam);
      if (!l->Valid(i)) return LB_ERR;
      const Item& it = l->items[static_cast<std::size_t>(i)];
      // Without strings the buffer receives the data value, and the length returned is the size of
      // that value.
      if (!l->HasStrings()) {
        if (lParam) *reinterpret_cast<ULONG_PTR*>(lParam) = it.data;
        return sizeof(ULONG_PTR);
      }
      if (!lParam) return LB_ERR;
      // The caller's buffer must hold the length from LB_GETTEXTLEN plus one byte for the
      // terminator; no size is passed to check against.
      it.text.copy(reinterpret_cast<char*>(lParam), it.text.size());
      reinterpret_cast<char*>(lParam)[it.text.size()] = 0;
      return static_cast<LRESULT>(it.text.size());
    }
    case LB_GETTEXTLEN: {
      int i = static_cast<int>(wParam);
      if (!l->Valid(i)) return LB_ERR;
      return l->HasStrings() ? static_cast<LRESULT>(l->items[static_cast<std::size_t>(i)].text.size()) : static_cast<LRESULT>(sizeof(ULONG_PTR));
    }
    case LB_GETITEMDATA: {
      int i = static_cast<int>(wParam);
      if (!l->Valid(i)) return LB_ERR;
      return static_cast<LRESULT>(l->items[static_cast<std::size_t>(i)].data);
    }
    case LB_SETITEMDATA: {
      int i = static_cast<int>(wParam);
      if (!l->Valid(i)) return LB_ERR;
      l->items[static_cast<std::size_t>(i)].data = static_cast<ULONG_PTR>(lParam);
      return 0;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      std::string s = lParam ? reinterpret_cast<const char*>(lParam) : "";
      return l->Find(static_cast<int>(wParam), s, msg == LB_FINDSTRINGEXACT);
    }
    case LB_SELECTSTRING: {
      if (l->Multi()) return LB_ERR;
      std::string s = lParam ? reinterpret_cast<const char*>(lParam) : "";
      // A low word of 0xFFFF counts as -1, so a caller that passes the start as 16 bits also
      // searches from the beginning.
      int i = l->Find(static_cast<int>(static_cast<SHORT>(LOWORD(wParam))) == -1 ? -1 : static_cast<int>(wParam), s, false);
      if (i < 0) return LB_ERR;
      l->cur = l->caret = i;
      l->ShowItem(i);
      l->Invalidate();
      return i;
    }
    case LB_GETTOPINDEX:
      return l->top;
    case LB_SETTOPINDEX:
      // 0 is accepted even for an empty list, where it is not a valid item.
      if (!l->Valid(static_cast<int>(wParam)) && wParam != 0) return LB_ERR;
      l->SetTop(static_cast<int>(wParam));
      return 0;
    case LB_GETCARETINDEX:
      return l->caret;
    case LB_SETCARETINDEX:
      if (!l->Valid(static_cast<int>(wParam))) return LB_ERR;
      l->caret = static_cast<int>(wParam);
      l->ShowItem(l->caret);
      l->Invalidate();
      return 0;
    case LB_GETANCHORINDEX:
      return l->anchor;
    case LB_SETANCHORINDEX:
      if (!l->Valid(static_cast<int>(wParam))) return LB_ERR;
      l->anchor = static_cast<int>(wParam);
      return 0;
    case LB_GETITEMHEIGHT:
      return l->Variable() ? l->HeightOf(static_cast<int>(wParam)) : l->itemHeight;
    case LB_SETITEMHEIGHT: {
      int h = LOWORD(lParam);
      // Heights from 1 to 255 are accepted, for one item in a variable list or for all items
      // otherwise.
      if (h <= 0 || h > 255) return LB_ERR;
      if (l->Variable()) {
        int i = static_cast<int>(wParam);
        if (!l->Valid(i)) return LB_ERR;
        l->items[static_cast<std::size_t>(i)].height = h;
      } else {
        l->itemHeight = h;
      }
      l->UpdateScroll();
      l->Invalidate();
      return 0;
    }
    case LB_GETITEMRECT: {
      int i = static_cast<int>(wParam);
      // An empty list still answers for item 0, with the place where its first item would go.
      if (!l->Valid(i) && !(i == 0 && l->Count() == 0)) return LB_ERR;
      if (lParam) *reinterpret_cast<RECT*>(lParam) = l->ItemRect(i);
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      bool outside;
      RECT c;
      GetClientRect(hwnd, &c);
      int x = GET_X_LPARAM(lParam);
      int i = l->ItemAt(GET_Y_LPARAM(lParam), &outside);
      if (x < c.left || x >= c.right) outside = true;
      // The low word is the nearest item and the high word is 1 for a point outside, so callers
      // must split the result before using the index.
      return MAKELONG(static_cast<WORD>(i), outside ? 1 : 0);
    }
    case LB_GETHORIZONTALEXTENT:
      return l->hExtent;
    case LB_SETHORIZONTALEXTENT:
      l->hExtent = static_cast<int>(wParam);
      return 0;
    case LB_SETTABSTOPS:
      return TRUE;
    case LB_SETCOLUMNWIDTH:
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// Registers two classes with the same procedure; the differences in behaviour come from window
// styles and the combo handle.
void RegisterListBoxClass() {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = ListProc;
  wc.cbWndExtra = kStateBytes;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "LISTBOX";
  RegisterClass(&wc);
  // CS_SAVEBITS lets the system restore what the briefly shown drop-down covered, without
  // repainting the windows below.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS | CS_SAVEBITS;
  wc.lpszClassName = "ComboLBox";
  RegisterClass(&wc);
}
