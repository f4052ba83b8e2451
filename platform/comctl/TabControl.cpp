// The tab control window class.
#include <algorithm>
#include <vector>

#include "BarsCommon.h"
#include "CommCtrlInternal.h"
#include "comctl/TabControlApi.h"

namespace {

// Both arrows sit side by side, so an overflowing row gives up 32 pixels at its right end.
constexpr int kArrowWidth = 16;  // each scroll arrow of an overflowing single row

// One tab. An image of -1 means none; param is the caller's value, handed back by TCM_GETITEMA and
// passed as itemData when the parent draws the tab.
struct Item {
  String text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
};

// State of one tab window, fetched by TabProc on each message. cur and focusItem are indices into
// items, or -1 for none, so an insertion or deletion has to shift both along with the tabs.
struct TabState {
  std::vector<Item> items;
  int cur = -1;
  int focusItem = -1;
  int first = 0;  // first tab shown in a single row that overflows
  HFONT font = nullptr;
  LRESULT imageList = 0;
  // The width counts only with TCS_FIXEDWIDTH; the height replaces the font-based row height in
  // any style. Zero or less leaves the size to the text.
  SIZE fixed{0, 0};  // TCM_SETITEMSIZE
  SIZE padding{6, 3};
  // Negative means the default, which Compute derives from the padding and the font's average
  // character width.
  int minWidth = -1;
  bool focused = false;
  // Tab widths and row height as last measured; cleared by anything that
  // changes them (items, font, sizes, styles).
  std::vector<int> widths;
  int rowHeight = 0;
  bool measured = false;
};

// Where everything sits: each tab's rectangle (empty when scrolled out of a
// single row), the strip of tabs, the body and the scroll arrows.
struct Layout {
  // Client coordinates, one entry per item and in the same order.
  std::vector<RECT> tabs;
  // The row as filled from the first tab on, not the row's place on screen, which depends on the
  // selection.
  std::vector<int> rowOf;
  int rows = 1;
  int rowHeight = 0;
  RECT strip{};
  RECT body{};
  bool overflow = false;
  RECT leftArrow{};
  RECT rightArrow{};
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

int TextWidth(HDC dc, const String& s) {
  SIZE sz{0, 0};
  if (!s.empty()) GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &sz);
  return sz.cx;
}

// Builds the layout afresh from the client size, the style and the state. Painting, hit testing,
// scrolling and the rectangle messages all go through here, so they agree on where a tab is. The
// only thing it changes in the state is the cached measurements.
Layout Compute(HWND hwnd, TabState& s) {
  Layout l;
  RECT client;
  GetClientRect(hwnd, &client);
  DWORD style = Style(hwnd);
  bool bottom = (style & TCS_BOTTOM) != 0;
  bool buttons = (style & TCS_BUTTONS) != 0;
  // Measuring needs a device context and the font, so it is done once and kept until TabProc
  // clears the flag. A resize leaves the measurements valid, because only the wrapping and the
  // positions depend on the client size.
  if (!s.measured) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ oldFont = SelectObject(dc, BarsFont(s.font));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // With the default padding of 3, a font 13 pixels high gives 13 + 6 + 2 = 21.
    s.rowHeight = s.fixed.cy > 0 ? s.fixed.cy : tm.tmHeight + 2 * s.padding.cy + 2;
    int minWidth = s.minWidth >= 0 ? s.minWidth : 2 * s.padding.cx + 2 * tm.tmAveCharWidth;
    s.widths.clear();
    for (const Item& it : s.items) {
      int w = (style & TCS_FIXEDWIDTH) && s.fixed.cx > 0 ? s.fixed.cx : TextWidth(dc, it.text) + 2 * s.padding.cx;
      // The minimum also widens tabs of fixed width.
      s.widths.push_back(std::max(w, minWidth));
    }
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
    s.measured = true;
  }
  l.rowHeight = s.rowHeight;
  const std::vector<int>& widths = s.widths;

  // The selected tab is drawn 2 pixels wider on each side, and this margin keeps the first one
  // from being cut at the window's edge.
  const int left = buttons ? 0 : 2;
  const int avail = std::max<int>(1, client.right - 2 * left);
  l.tabs.assign(s.items.size(), RECT{0, 0, 0, 0});
  l.rowOf.assign(s.items.size(), 0);
  // Rows hold item indices. There is always at least one row, even without tabs, so the modulo by
  // the row count below cannot divide by zero.
  std::vector<std::vector<int>> rows(1);
  if (style & TCS_MULTILINE) {
    int x = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      // With 100 pixels available and tabs of 40 each, the third would reach 120 and starts a new
      // row. The test for x > 0 lets a tab wider than the whole row stay in it, where it would
      // otherwise leave an empty row behind.
      if (x > 0 && x + widths[i] > avail) {
        rows.emplace_back();
        x = 0;
      }
      rows.back().push_back(static_cast<int>(i));
      x += widths[i] + (buttons ? 3 : 0);
    }
  } else {
    for (std::size_t i = 0; i < widths.size(); ++i) rows[0].push_back(static_cast<int>(i));
  }
  l.rows = static_cast<int>(rows.size());
  // The row holding the selected tab sits next to the body; the others
  // keep their order behind it.
  int selRow = 0;
  // With no tab selected nothing is found, and row 0 stays next to the body.
  for (int r = 0; r < l.rows; ++r)
    if (std::find(rows[r].begin(), rows[r].end(), s.cur) != rows[r].end()) selRow = r;
  // The 2 extra pixels are room for the selected tab, which Paint extends that far away from the
  // body. Without tabs the strip vanishes and the body fills the client area.
  int stripHeight = s.items.empty() ? 0 : l.rows * l.rowHeight + (buttons ? 0 : 2);
  l.strip = bottom ? RECT{0, client.bottom - stripHeight, client.right, client.bottom}
                   : RECT{0, 0, client.right, stripHeight};
  l.body = client;
  // The limits keep the body from turning inside out when the window is smaller than the strip.
  if (bottom)
    l.body.bottom = std::max(l.body.top, l.strip.top);
  else
    l.body.top = std::min(l.body.bottom, l.strip.bottom);
  for (int r = 0; r < l.rows; ++r) {
    // The rows are rotated, not swapped. With three rows and the selection in row 1, row 1 gets 0,
    // row 2 gets 1 and row 0 gets 2.
    int visual = (r - selRow + l.rows) % l.rows;  // 0: next to the body
    int y = bottom ? l.strip.top + visual * l.rowHeight : l.strip.bottom - (visual + 1) * l.rowHeight;
    int x = left;
    int total = 0;
    for (int i : rows[r]) total += widths[i];
    int extra = 0;
    // Only a wrapped layout is stretched to full width. Three tabs of 25 in 100 pixels get 25 / 3
    // = 8 more each, and the last takes the rounding remainder: 33, 33 and 34.
    bool stretch = l.rows > 1 && !(style & TCS_RAGGEDRIGHT) && !rows[r].empty();
    if (stretch) extra = std::max(0, avail - total) / static_cast<int>(rows[r].size());
    if (!(style & TCS_MULTILINE)) {
      int sum = 0;
      for (int w : widths) sum += w;
      l.overflow = sum > avail;
      if (l.overflow) {
        // Starts left of the margin by the width of the hidden tabs. The loop below adds the same
        // widths back as it skips them, so the first shown tab lands exactly on the margin.
        for (int i = 0; i < s.first && i < static_cast<int>(widths.size()); ++i) x -= widths[i];
      }
    }
    for (std::size_t k = 0; k < rows[r].size(); ++k) {
      int i = rows[r][k];
      int w = widths[i] + extra;
      if (stretch && k + 1 == rows[r].size()) w = std::max(w, left + avail - x);
      l.rowOf[i] = r;
      // Hidden tabs keep their empty rectangle, which is how drawing and hit testing know to pass
      // over them.
      if (!(style & TCS_MULTILINE) && (i < s.first)) {
        x += w;
        continue;
      }
      l.tabs[i] = RECT{x, y, x + w, y + l.rowHeight};
      x += w + (buttons ? 3 : 0);
    }
  }
  if (l.overflow) {
    int ay = bottom ? l.strip.top + 2 : l.strip.bottom - l.rowHeight;
    l.rightArrow = RECT{client.right - kArrowWidth, ay, client.right, ay + std::min(l.rowHeight, 16)};
    l.leftArrow = RECT{client.right - 2 * kArrowWidth, ay, client.right - kArrowWidth, l.rightArrow.bottom};
    // Tabs under the arrows are clipped when drawn but still count.
  }
  return l;
}

// Asks the parent, then selects the tab; false when the parent refused.
bool Choose(HWND hwnd, TabState& s, int index) {
  // Choosing the tab already selected does nothing and sends no notification.
  if (index < 0 || index >= static_cast<int>(s.items.size()) || index == s.cur) return false;
  // A nonzero answer is a refusal, so the question comes before any state changes.
  if (BarsNotify(hwnd, TCN_SELCHANGING, nullptr)) return false;
  s.cur = index;
  s.focusItem = index;
  // Bring the chosen tab into a single row that overflows.
  if (!(Style(hwnd) & TCS_MULTILINE)) {
    if (s.cur < s.first) s.first = s.cur;
    // Scrolls one tab at a time until the chosen one clears the arrows. If they start at 168 and
    // the tab ends at 230, hiding a first tab 70 wide moves its end to 160 and the loop stops. It
    // also stops once the chosen tab is the first shown, since a tab wider than the free space can
    // never clear them. The guard bounds the steps by the number of tabs.
    for (int guard = 0; guard < static_cast<int>(s.items.size()); ++guard) {
      Layout l = Compute(hwnd, s);
      if (!l.overflow) {
        s.first = 0;
        break;
      }
      if (l.tabs[s.cur].right <= l.leftArrow.left || s.first >= s.cur) break;
      ++s.first;
    }
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  // Sent after the state is updated, so a parent that asks for the selection while handling it
  // gets the new tab.
  BarsNotify(hwnd, TCN_SELCHANGE, nullptr);
  return true;
}

void Line(HDC dc, COLORREF c, std::initializer_list<POINT> pts) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(dc, pen);
  std::vector<POINT> v(pts);
  Polyline(dc, v.data(), static_cast<int>(v.size()));
  // The pen must be out of the context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// A classic tab: light on the left and top with cut corners, shadow on the
// right, open towards the body.
void DrawTabShape(HDC dc, RECT r, bool bottom) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), sh = GetSysColor(COLOR_BTNSHADOW), dk = GetSysColor(COLOR_3DDKSHADOW);
  // A RECT's right and bottom lie just outside it, so rr and b are the last pixel column and row
  // inside the tab.
  int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
  if (!bottom) {
    // The line runs one pixel past the tab's bottom to meet the body, and steps in 2 pixels at the
    // top left for the cut corner.
    Line(dc, hi, {{l, b + 1}, {l, t + 2}, {l + 2, t}, {rr - 1, t}});
    Line(dc, dk, {{rr - 1, t + 1}, {rr, t + 2}, {rr, b + 1}});
    Line(dc, sh, {{rr - 1, t + 2}, {rr - 1, b + 1}});
  } else {
    // Mirrored for tabs below the body: the sides begin one pixel above the tab and the cut
    // corners are at the bottom.
    Line(dc, hi, {{l, t - 1}, {l, b - 2}});
    Line(dc, dk, {{l + 1, b - 1}, {l + 2, b}, {rr - 1, b}, {rr, b - 1}, {rr, t - 1}});
    Line(dc, sh, {{l + 2, b - 1}, {rr - 1, b - 1}, {rr - 1, t - 1}});
  }
}

// Draws from back to front: background, body edge, unselected tabs, the selected tab, then the
// arrows. The selected tab has to follow the body edge, because it overlaps that edge to look
// joined to the body.
void Paint(HWND hwnd, HDC dc, TabState& s) {
  RECT client;
  GetClientRect(hwnd, &client);
  DWORD style = Style(hwnd);
  bool bottom = (style & TCS_BOTTOM) != 0;
  bool buttons = (style & TCS_BUTTONS) != 0;
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  Layout l = Compute(hwnd, s);
  if (!buttons) {
    RECT body = l.body;
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
  }
  HGDIOBJ oldFont = SelectObject(dc, BarsFont(s.font));
  SetBkMode(dc, TRANSPARENT);
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  // Saved after the font is selected, so that restoring lifts the clipping for the arrows but
  // keeps the font.
  int saved = SaveDC(dc);
  // Keeps tabs that run under the arrows from painting there.
  if (l.overflow) ExcludeClipRect(dc, l.leftArrow.left, l.strip.top, client.right, l.strip.bottom);
  auto drawOne = [&](int i) {
    RECT r = l.tabs[i];
    if (r.right <= r.left) return;
    bool sel = i == s.cur;
    if (buttons) {
      UINT state = sel ? DFCS_PUSHED : 0;
      DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | state);
    } else {
      if (sel) {
        // Grows over its neighbours, away from the body by 2 pixels and into it by 1. This uses up
        // the margin and the spare strip height that Compute set aside.
        InflateRect(&r, 2, 0);
        if (bottom) {
          r.top -= 1;
          r.bottom += 2;
        } else {
          r.top -= 2;
          r.bottom += 1;
        }
      }
      DrawTabShape(dc, r, bottom);
    }
    RECT text = r;
    if (sel && !buttons) OffsetRect(&text, 0, bottom ? 1 : -1);
    // The control has already drawn the tab's shape; the parent draws only the content, inside a
    // rectangle 2 pixels smaller on each side. The focus is reported in itemState, and no focus
    // rectangle is drawn here.
    if (style & TCS_OWNERDRAWFIXED) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_TAB;
      dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
      dis.itemID = static_cast<UINT>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = (sel ? ODS_SELECTED : 0) | (enabled ? 0 : ODS_DISABLED) |
                      (s.focused && i == s.focusItem ? ODS_FOCUS : 0);
      dis.hwndItem = hwnd;
      dis.hDC = dc;
      dis.rcItem = text;
      InflateRect(&dis.rcItem, -2, -2);
      dis.itemData = static_cast<ULONG_PTR>(s.items[i].param);
      if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      return;
    }
    const String& t = s.items[i].text;
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawText(dc, t.c_str(), static_cast<int>(t.size()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (s.focused && i == s.focusItem && !(style & TCS_FOCUSNEVER)) {
      RECT f = text;
      InflateRect(&f, -3, -3);
      DrawFocusRect(dc, &f);
    }
  };
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i)
    if (i != s.cur) drawOne(i);
  if (s.cur >= 0 && s.cur < static_cast<int>(s.items.size())) drawOne(s.cur);  // on top of its neighbours
  RestoreDC(dc, saved);
  if (l.overflow) {
    UINT off = enabled ? 0 : DFCS_INACTIVE;
    RECT a = l.leftArrow, b = l.rightArrow;
    // The left arrow is greyed when nothing is hidden on that side, and both are greyed when the
    // control is disabled.
    DrawFrameControl(dc, &a, DFC_SCROLL, DFCS_SCROLLLEFT | (s.first == 0 ? DFCS_INACTIVE : off));
    DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLRIGHT | off);
  }
  SelectObject(dc, oldFont);
}

int HitTest(HWND hwnd, TabState& s, POINT pt) {
  Layout l = Compute(hwnd, s);
  // The arrows are tested first, because the tabs beneath them keep their full rectangles and
  // would otherwise be hit.
  if (l.overflow && pt.x >= l.leftArrow.left && pt.y >= l.strip.top && pt.y < l.strip.bottom) return -1;
  for (int i = 0; i < static_cast<int>(l.tabs.size()); ++i)
    if (PtInRect(&l.tabs[i], pt)) return i;
  return -1;
}

// Display area from the window rectangle (larger false) or the reverse.
void Adjust(HWND hwnd, TabState& s, bool larger, RECT* r) {
  // The strip's height comes from the window's present size and row count, not from the rectangle
  // passed in.
  Layout l = Compute(hwnd, s);
  DWORD style = Style(hwnd);
  int strip = l.strip.bottom - l.strip.top;
  int border = (style & TCS_BUTTONS) ? 0 : 4;
  int sign = larger ? -1 : 1;
  r->left += sign * border;
  r->right -= sign * border;
  if (style & TCS_BOTTOM) {
    r->top += sign * border;
    r->bottom -= sign * (strip + border - 2);
  } else {
    // With a strip of 23 and a border of 4, turning the window rectangle 0, 0, 200, 100 into the
    // display area moves the top by 23 + 4 - 2 = 25 and the other sides by 4, giving 4, 25, 196,
    // 96. The other direction applies the same amounts with the sign reversed.
    r->top += sign * (strip + border - 2);
    r->bottom -= sign * border;
  }
}

// Fills only the fields named in the mask. Text is cut to fit and always terminated: a buffer of 8
// receives at most 7 bytes and the NUL.
void ReadItem(const Item& it, TCITEM* out) {
  if (out->mask & TCIF_TEXT && out->pszText && out->cchTextMax > 0) {
    std::size_t n = std::min(it.text.size(), static_cast<std::size_t>(out->cchTextMax - 1));
    std::memcpy(out->pszText, it.text.data(), n);
    out->pszText[n] = '\0';
  }
  if (out->mask & TCIF_IMAGE) out->iImage = it.image;
  if (out->mask & TCIF_PARAM) out->lParam = it.param;
  if (out->mask & TCIF_STATE) out->dwState = it.state & out->dwStateMask;
}

// Changes only the fields named in the mask, so a caller can set one and keep the rest. A null
// text or the callback marker is stored as an empty text.
void WriteItem(Item& it, const TCITEM* in) {
  if (in->mask & TCIF_TEXT) it.text = in->pszText && in->pszText != LPSTR_TEXTCALLBACK ? in->pszText : "";
  if (in->mask & TCIF_IMAGE) it.image = in->iImage;
  if (in->mask & TCIF_PARAM) it.param = in->lParam;
  // Bits outside dwStateMask survive: a state of 3 with mask 1 and new state 0 becomes 2.
  if (in->mask & TCIF_STATE) it.state = (it.state & ~in->dwStateMask) | (in->dwState & in->dwStateMask);
}

LRESULT TabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TabState* s = BarsAttach<TabState>(hwnd, msg);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  int count = static_cast<int>(s->items.size());
  // Runs ahead of the real handling so that a Compute made while handling the message already
  // measures anew. A request that is then refused costs only one extra measurement.
  switch (msg) {
    case TCM_INSERTITEMA:
    case TCM_SETITEMA:
    case TCM_DELETEITEM:
    case TCM_DELETEALLITEMS:
    case TCM_SETITEMSIZE:
    case TCM_SETPADDING:
    case TCM_SETMINTABWIDTH:
    case WM_SETFONT:
    case WM_STYLECHANGED:
      s->measured = false;
      break;
    default:
      break;
  }
  switch (msg) {
    case TCM_GETITEMCOUNT:
      return count;
    case TCM_INSERTITEMA: {
      auto* in = reinterpret_cast<const TCITEM*>(lParam);
      if (!in) return -1;
      // An index past the end appends, and a negative one inserts at the front.
      int at = std::clamp(static_cast<int>(wParam), 0, count);
      Item it;
      WriteItem(it, in);
      s->items.insert(s->items.begin() + at, it);
      // Keeps the same tab selected: with tab 1 selected, an insertion at 0 makes it tab 2.
      if (s->cur >= at) ++s->cur;
      if (s->focusItem >= at) ++s->focusItem;
      if (s->cur < 0) s->cur = s->focusItem = 0;  // the first tab is selected at once
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case TCM_SETITEMA: {
      auto* in = reinterpret_cast<const TCITEM*>(lParam);
      // The cast to int lets an index of -1 be caught here, before it is used as a subscript.
      if (!in || static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= count) return FALSE;
      WriteItem(s->items[wParam], in);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_GETITEMA: {
      auto* out = reinterpret_cast<TCITEM*>(lParam);
      if (!out || static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= count) return FALSE;
      ReadItem(s->items[wParam], out);
      return TRUE;
    }
    case TCM_DELETEITEM: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= count) return FALSE;
      s->items.erase(s->items.begin() + i);
      --count;
      if (s->cur == i)
        s->cur = -1;  // as the platform does: no tab is selected until one is chosen
      else if (s->cur > i)
        --s->cur;
      // Relies on cur having been corrected just above, since the focus may fall back to it, and
      // on count already being the new number of tabs.
      if (s->focusItem >= count || s->focusItem == i) s->focusItem = s->cur;
      else if (s->focusItem > i) --s->focusItem;
      // The inner max keeps the upper limit at 0 when the last tab goes, because clamp needs its
      // limits in order.
      s->first = std::clamp(s->first, 0, std::max(0, count - 1));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      s->items.clear();
      s->cur = s->focusItem = -1;
      s->first = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL:
      return s->cur;
    // Selects without asking or telling the parent, unlike TCM_SETCURFOCUS. Returns the previous
    // selection, or -1 for an index out of range.
    case TCM_SETCURSEL: {
      int i = static_cast<int>(wParam);
      int old = s->cur;
      if (i == -1) {  // no tab selected
        s->cur = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
      }
      if (i < 0 || i >= count) return -1;
      s->cur = s->focusItem = i;
      if (!(Style(hwnd) & TCS_MULTILINE)) {
        if (i < s->first) s->first = i;
        // Scrolls the tab into view by the same steps as Choose.
        for (int guard = 0; guard < count; ++guard) {
          Layout l = Compute(hwnd, *s);
          if (!l.overflow) {
            s->first = 0;
            break;
          }
          if (l.tabs[i].right <= l.leftArrow.left || s->first >= i) break;
          ++s->first;
        }
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS:
      return s->focusItem;
    // Goes through Choose, so the parent is notified and may refuse.
    case TCM_SETCURFOCUS: {
      int i = static_cast<int>(wParam);
      if (i >= 0 && i < count) Choose(hwnd, *s, i);
      return 0;
    }
    case TCM_GETITEMRECT: {
      auto* out = reinterpret_cast<RECT*>(lParam);
      int i = static_cast<int>(wParam);
      // A tab scrolled out to the left still succeeds here, with an empty rectangle.
      if (!out || i < 0 || i >= count) return FALSE;
      *out = Compute(hwnd, *s).tabs[i];
      return TRUE;
    }
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!info) return -1;
      int i = HitTest(hwnd, *s, info->pt);
      info->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
      return i;
    }
    case TCM_ADJUSTRECT:
      if (auto* r = reinterpret_cast<RECT*>(lParam)) Adjust(hwnd, *s, wParam != 0, r);
      return 0;
    case TCM_SETITEMSIZE: {
      LRESULT old = MAKELONG(static_cast<WORD>(s->fixed.cx), static_cast<WORD>(s->fixed.cy));
      // The casts to SHORT keep the sign of each half: 0xFFFF becomes -1, not 65535.
      s->fixed = SIZE{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_SETPADDING:
      s->padding = SIZE{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TCM_SETMINTABWIDTH: {
      int old = s->minWidth;
      s->minWidth = static_cast<int>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_GETROWCOUNT:
      return Compute(hwnd, *s).rows;
    case TCM_SETIMAGELIST: {
      LRESULT old = s->imageList;
      s->imageList = lParam;
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_GETIMAGELIST:
      return s->imageList;
    case TCM_HIGHLIGHTITEM: {
      int i = static_cast<int>(wParam);
      if (i < 0 || i >= count) return FALSE;
      if (LOWORD(lParam))
        s->items[i].state |= TCIS_HIGHLIGHTED;
      else
        s->items[i].state &= ~TCIS_HIGHLIGHTED;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case WM_SETFONT:
      // The font is only borrowed; it is never deleted here, so the caller has to keep it alive
      // while the control uses it.
      s->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move between controls and they would not
      // reach WM_KEYDOWN.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      Layout l = Compute(hwnd, *s);
      if (l.overflow && PtInRect(&l.leftArrow, pt)) {
        if (s->first > 0) --s->first;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      }
      if (l.overflow && PtInRect(&l.rightArrow, pt)) {
        // Scrolls on only while the last tab still reaches under the arrows.
        if (count > 0 && l.tabs[count - 1].right > l.leftArrow.left) ++s->first;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      }
      int i = HitTest(hwnd, *s, pt);
      if (i < 0) return 0;
      // Focus is taken even when the click lands on the tab already selected.
      if (!(Style(hwnd) & TCS_FOCUSNEVER) && GetFocus() != hwnd) SetFocus(hwnd);
      Choose(hwnd, *s, i);
      return 0;
    }
    case WM_LBUTTONUP:
      BarsNotify(hwnd, NM_CLICK, nullptr);
      return 0;
    case WM_RBUTTONUP:
      // A nonzero answer means the parent has dealt with the click. Otherwise the default handling
      // goes on to produce WM_CONTEXTMENU.
      if (BarsNotify(hwnd, NM_RCLICK, nullptr)) return 0;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_KEYDOWN: {
      NMTCKEYDOWN nm;
      nm.wVKey = static_cast<WORD>(wParam);
      nm.flags = static_cast<UINT>(HIWORD(lParam));
      BarsNotify(hwnd, TCN_KEYDOWN, &nm.hdr);
      // With neither a selection nor a focus tab this is -1, so the right arrow picks tab 0 and
      // the left arrow does nothing.
      int from = s->cur >= 0 ? s->cur : s->focusItem;
      if (wParam == VK_RIGHT || wParam == VK_DOWN) {
        if (from + 1 < count) Choose(hwnd, *s, from + 1);
        return 0;
      }
      if (wParam == VK_LEFT || wParam == VK_UP) {
        if (from > 0) Choose(hwnd, *s, from - 1);
        return 0;
      }
      if (wParam == VK_HOME) {
        if (count) Choose(hwnd, *s, 0);
        return 0;
      }
      if (wParam == VK_END) {
        if (count) Choose(hwnd, *s, count - 1);
        return 0;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = msg == WM_SETFOCUS;
      if (s->focused && s->focusItem < 0) s->focusItem = s->cur;
      InvalidateRect(hwnd, nullptr, TRUE);
      if (HWND parent = GetParent(hwnd)) {
        NMHDR nm;
        (void)parent;
        BarsNotify(hwnd, s->focused ? NM_SETFOCUS : NM_KILLFOCUS, &nm);
      }
      return 0;
    case WM_ENABLE:
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so erasing first would only add flicker.
      return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      // A context passed in wParam belongs to the sender and is drawn on directly, without
      // BeginPaint and EndPaint.
      if (msg == WM_PRINTCLIENT || wParam) {
        Paint(hwnd, reinterpret_cast<HDC>(wParam), *s);
        return 0;
      }
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(hwnd, dc, *s);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// Has to run before a tab control window is created. CS_DBLCLKS makes the second of two quick
// clicks arrive as WM_LBUTTONDBLCLK, which TabProc treats as another press, so fast clicks on an
// arrow each scroll. The redraw styles repaint the whole control when its size changes.
void RegisterTabControlClass() {
  BarsRegister(WC_TABCONTROL, TabProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
}
