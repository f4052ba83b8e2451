// The status bar window class.
#include <algorithm>
#include <vector>

#include "BarsCommon.h"
#include "CommCtrlInternal.h"
#include "comctl/StatusBarApi.h"

namespace {

// Shows a row of text parts, or one simple text across the whole bar, and places the bar along an
// edge of its parent. Messages change the stored parts and invalidate what they affect; painting
// then asks for each part's rectangle, which is computed from the stored right edges and the
// current width. The simple text is kept apart from the parts, so switching modes loses neither. A
// WM_SIZE makes the bar work out its own place from the parent's client area, whatever size the
// message carries.
constexpr int kMaxParts = 256;
constexpr int kBorderY = 2;    // above the parts
constexpr int kGap = 2;        // between two parts
constexpr int kTextIndent = 3; // inside a part, before its text
// A marker, not a colour to paint: Background replaces it with the system button face. Sending it
// with CCM_SETBKCOLOR goes back to that colour.
constexpr COLORREF kDefaultColour = 0xFF000000;

struct Part {
  // Right edge in client coordinates; a negative value means up to the end of the bar.
  int right = -1;
  String text;
  UINT type = 0;  // SBT_ bits
  LPARAM data = 0;
};

// There is at least one part from the start, and SB_SETPARTS refuses a count of zero or less, so
// parts[0] can be used without a check.
struct StatusState {
  std::vector<Part> parts{Part{}};
  Part simple;
  bool simpleMode = false;
  HFONT font = nullptr;
  int minHeight = 0;
  COLORREF background = kDefaultColour;
};

bool HasGrip(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & SBARS_SIZEGRIP) != 0; }

int GripSize(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The grip is a square, so a bar lower than a scroll bar's width limits it in both directions.
  return std::min<int>(GetSystemMetrics(SM_CXVSCROLL), rc.bottom);
}

// The rectangle of part i, borders included. A part reaching the end (edge
// -1) ends at the bar's right edge, under the size grip when there is one;
// the grip is drawn over it and its text stops before the grip.
RECT PartRect(HWND hwnd, const StatusState& s, int i) {
  RECT client;
  GetClientRect(hwnd, &client);
  int end = client.right;
  RECT r{0, kBorderY, 0, client.bottom};
  if (s.simpleMode) {
    r.right = end;
    return r;
  }
  // Each part starts kGap after the previous edge, so the edges have to be walked from the first.
  // With edges 100, 200 and -1 in a bar of 300 the parts are 0 to 100, 102 to 200 and 202 to 300.
  int left = 0;
  for (int k = 0; k <= i; ++k) {
    int right = s.parts[k].right;
    if (right < 0 || right > end) right = end;
    if (k == i) {
      // An edge left of the part's own start gives an empty rectangle, not an inverted one: edges
      // 100 and 50 put the second part at 50 to 50, and PaintPart skips it.
      r.left = std::min(left, right);
      r.right = right;
    }
    left = right + kGap;
  }
  return r;
}

COLORREF Background(const StatusState& s) {
  return s.background == kDefaultColour ? GetSysColor(COLOR_BTNFACE) : s.background;
}

void DrawPartText(HDC dc, const Part& p, RECT r) {
  if (p.text.empty()) return;
  r.left += kTextIndent;
  r.right -= kTextIndent / 2;
  // "left\tcentre\tright": up to three segments aligned in turn.
  std::vector<String> segments;
  if (p.type & SBT_NOTABPARSING) {
    segments.push_back(p.text);
  } else {
    std::size_t start = 0;
    for (;;) {
      std::size_t tab = p.text.find('\t', start);
      // The third segment takes the rest of the text with its tabs. "a\tb\tc\td" splits into "a",
      // "b" and "c\td", while "\t\tx" gives two empty segments and a right-aligned "x".
      if (tab == String::npos || segments.size() == 2) {
        segments.push_back(p.text.substr(start));
        break;
      }
      segments.push_back(p.text.substr(start, tab - start));
      start = tab + 1;
    }
  }
  static const UINT kAlign[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  for (std::size_t k = 0; k < segments.size(); ++k) {
    if (segments[k].empty()) continue;
    // Each segment gets the full rectangle and differs in alignment alone, so long segments can
    // overlap.
    RECT t = r;
    DrawText(dc, segments[k].c_str(), static_cast<int>(segments[k].size()), &t,
             kAlign[k] | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

void PaintPart(HWND hwnd, HDC dc, const Part& p, int index, RECT r) {
  if (r.right <= r.left) return;
  if (!(p.type & SBT_NOBORDERS)) DrawEdge(dc, &r, (p.type & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
  RECT inner = r;
  InflateRect(&inner, -1, -1);
  if (p.type & SBT_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = 0;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemID = static_cast<UINT>(index);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = inner;
    dis.itemData = static_cast<ULONG_PTR>(p.data);
    // The parent draws into the bar's own DC. Saving it and clipping to the inner rectangle keeps
    // its drawing off the other parts and undoes whatever it selects.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    if (HWND parent = GetParent(hwnd))
      SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    RestoreDC(dc, saved);
    return;
  }
  if (HasGrip(hwnd)) {
    RECT client;
    GetClientRect(hwnd, &client);
    // Applies to any part that reaches under the grip, not just the last. Owner-drawn parts have
    // returned above and keep their full rectangle.
    inner.right = std::min<LONG>(inner.right, client.right - GripSize(hwnd));
  }
  int saved = SaveDC(dc);
  IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  DrawPartText(dc, p, inner);
  RestoreDC(dc, saved);
}

void Paint(HWND hwnd, HDC dc, StatusState& s) {
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH bg = CreateSolidBrush(Background(s));
  // The whole client area is filled here, which is why WM_ERASEBKGND has nothing to do.
  FillRect(dc, &client, bg);
  DeleteObject(bg);
  HGDIOBJ oldFont = SelectObject(dc, BarsFont(s.font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  if (s.simpleMode) {
    // A copy, so that the added flag isn't stored and SB_GETTEXT still reports the type that was
    // set.
    Part shown = s.simple;
    shown.type |= SBT_NOBORDERS;  // simple text runs along the bar without a frame
    PaintPart(hwnd, dc, shown, SB_SIMPLEID, PartRect(hwnd, s, 0));
  } else {
    for (int i = 0; i < static_cast<int>(s.parts.size()); ++i) PaintPart(hwnd, dc, s.parts[i], i, PartRect(hwnd, s, i));
  }
  // Comes after the parts, because the last one usually runs under the grip and would paint over
  // it.
  if (HasGrip(hwnd)) {
    int g = GripSize(hwnd);
    RECT grip{client.right - g, client.bottom - g, client.right, client.bottom};
    DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
  SelectObject(dc, oldFont);
}

// Places the bar along the bottom (or top) of its parent, as wide as the
// parent's client area and as high as its font asks.
void Reposition(HWND hwnd, StatusState& s) {
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  if (style & CCS_NORESIZE) return;
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  RECT pr;
  GetClientRect(parent, &pr);
  // The larger of two heights: a line height of 13 asks for 13 + 4 + 3 = 20, and a minimum height
  // of 30 for 30 + 4 = 34.
  int height = std::max(BarsLineHeight(hwnd, BarsFont(s.font)) + 2 * kBorderY + 3, s.minHeight + 2 * kBorderY);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  POINT origin{wr.left, wr.top};
  ScreenToClient(parent, &origin);
  int x = 0, y = 0, w = pr.right;
  // With this style the bar keeps its position and width, and its height alone is adjusted.
  if (style & CCS_NOPARENTALIGN) {
    x = origin.x;
    y = origin.y;
    w = wr.right - wr.left;
  } else if ((style & CCS_BOTTOM) == CCS_TOP) {
    // The CCS_BOTTOM mask contains the CCS_TOP bit, so the masked value is compared as a whole;
    // anything other than CCS_TOP puts the bar at the bottom.
    y = 0;
  } else {
    y = pr.bottom - height;
  }
  // Reposition runs from WM_SIZE, and SetWindowPos can send another one. The nested call finds the
  // bar already in place and stops here, which ends the recursion.
  if (origin.x != x || origin.y != y || wr.right - wr.left != w || wr.bottom - wr.top != height)
    SetWindowPos(hwnd, nullptr, x, y, w, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The pointer leads into the parts vector and is invalid once SB_SETPARTS resizes it, so it
// mustn't be kept between messages.
Part* PartAt(StatusState& s, UINT index) {
  if (index == SB_SIMPLEID) return &s.simple;
  if (index >= s.parts.size()) return nullptr;
  return &s.parts[index];
}

void InvalidatePart(HWND hwnd, StatusState& s, UINT index) {
  // In simple mode the parts aren't on screen and the simple text covers the bar, so there is no
  // smaller area to choose.
  if (index == SB_SIMPLEID || s.simpleMode) {
    InvalidateRect(hwnd, nullptr, TRUE);
    return;
  }
  RECT r = PartRect(hwnd, s, static_cast<int>(index));
  InvalidateRect(hwnd, &r, TRUE);
}

LRESULT StatusProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  StatusState* s = BarsAttach<StatusState>(hwnd, msg);
  if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE: {
      // The bar takes its place with the WM_SIZE that follows creation.
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs && cs->lpszName) s->parts[0].text = cs->lpszName;
      return 0;
    }
    case SB_SETTEXTA: {
      // The low byte is the part and the next byte its SBT_ bits: 0x0102 addresses part 2 with
      // SBT_NOBORDERS.
      UINT index = LOWORD(wParam) & 0xFF;
      Part* p = PartAt(*s, index);
      if (!p) return FALSE;
      p->type = LOWORD(wParam) & 0xFF00;
      if (p->type & SBT_OWNERDRAW) {
        // For an owner-drawn part lParam is a value of the application's, not a text. It is handed
        // back as itemData when drawing.
        p->data = lParam;
        p->text.clear();
      } else {
        p->data = 0;
        p->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      }
      InvalidatePart(hwnd, *s, index);
      return TRUE;
    }
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
      Part* p = PartAt(*s, static_cast<UINT>(wParam) & 0xFF);
      if (!p) return 0;
      if (p->type & SBT_OWNERDRAW) return p->data;
      // No buffer size is passed, so the caller's buffer must have room for the text and its
      // terminator; SB_GETTEXTLENGTH tells the length beforehand.
      if (msg == SB_GETTEXTA && lParam) std::memcpy(reinterpret_cast<char*>(lParam), p->text.c_str(), p->text.size() + 1);
      return MAKELONG(static_cast<WORD>(p->text.size()), static_cast<WORD>(p->type));
    }
    case SB_SETPARTS: {
      int count = static_cast<int>(wParam);
      const int* edges = reinterpret_cast<const int*>(lParam);
      if (count <= 0 || count > kMaxParts || !edges) return FALSE;
      // Parts that remain keep their text and type, new ones start empty, and those beyond the new
      // count are lost.
      s->parts.resize(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) s->parts[i].right = edges[i];
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      int n = static_cast<int>(s->parts.size());
      if (int* out = reinterpret_cast<int*>(lParam)) {
        // Copies no more edges than the caller has room for, but returns the full count, so a call
        // with a null array is a way to ask for it.
        int count = std::min(n, static_cast<int>(wParam));
        for (int i = 0; i < count; ++i) out[i] = s->parts[i].right;
      }
      return n;
    }
    case SB_GETBORDERS: {
      if (int* out = reinterpret_cast<int*>(lParam)) {
        out[0] = 0;
        out[1] = kBorderY;
        out[2] = kGap;
        return TRUE;
      }
      return FALSE;
    }
    case SB_SETMINHEIGHT:
      // Takes effect when the next WM_SIZE calls Reposition; nothing moves here.
      s->minHeight = static_cast<int>(wParam);
      return 0;
    case SB_SIMPLE: {
      bool simple = wParam != 0;
      // The parent is notified on a real change alone; repeating the current mode does nothing.
      if (simple != s->simpleMode) {
        s->simpleMode = simple;
        InvalidateRect(hwnd, nullptr, TRUE);
        BarsNotify(hwnd, SBN_FIRST - 0, nullptr);  // SBN_SIMPLEMODECHANGE
      }
      return 0;
    }
    case SB_ISSIMPLE:
      return s->simpleMode ? TRUE : FALSE;
    case SB_GETRECT: {
      auto* out = reinterpret_cast<RECT*>(lParam);
      UINT index = static_cast<UINT>(wParam);
      if (!out) return FALSE;
      if (s->simpleMode || index == SB_SIMPLEID) {
        bool was = s->simpleMode;
        // Borrows the simple-mode branch of PartRect to get the whole bar, then puts the mode back
        // so that the display doesn't change.
        s->simpleMode = true;  // the whole bar
        *out = PartRect(hwnd, *s, 0);
        s->simpleMode = was;
        return TRUE;
      }
      if (index >= s->parts.size()) return FALSE;
      *out = PartRect(hwnd, *s, static_cast<int>(index));
      return TRUE;
    }
    case CCM_SETBKCOLOR: {
      COLORREF old = s->background;
      s->background = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case WM_SETTEXT:
      s->parts[0].text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      // The first part has to stop being owner-drawn, or the new text would be stored but not
      // painted.
      s->parts[0].type &= ~SBT_OWNERDRAW;
      InvalidatePart(hwnd, *s, 0);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      // A new font redraws the bar if asked, but its height follows at the next WM_SIZE.
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE:
      // A parent can simply pass its own WM_SIZE on to the bar, since the size in the message
      // isn't read.
      Reposition(hwnd, *s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      // A caller may supply the DC in wParam; BeginPaint is used when it doesn't.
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
    case WM_NCHITTEST: {
      if (HasGrip(hwnd)) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        DWORD topStyle = top ? static_cast<DWORD>(GetWindowLong(top, GWL_STYLE)) : 0;
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &pt);
        RECT client;
        GetClientRect(hwnd, &client);
        int g = GripSize(hwnd);
        // The corner acts as a sizing border when the top-level window has one and isn't
        // maximized; otherwise it is ordinary client area. lParam is in screen coordinates, hence
        // the conversion above.
        if ((topStyle & WS_THICKFRAME) && !IsZoomed(top) && pt.x >= client.right - g && pt.y >= client.bottom - g)
          return HTBOTTOMRIGHT;
      }
      return HTCLIENT;
    }
    case WM_NCLBUTTONDOWN:
      if (wParam == static_cast<WPARAM>(HTBOTTOMRIGHT)) {
        // The grip sizes the top-level window, not the bar.
        HWND top = GetAncestor(hwnd, GA_ROOT);
        return SendMessage(top, WM_SYSCOMMAND, SC_SIZE | 8, lParam);
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_LBUTTONUP:
      BarsNotify(hwnd, NM_CLICK, nullptr);
      return 0;
    case WM_LBUTTONDBLCLK:
      BarsNotify(hwnd, NM_DBLCLK, nullptr);
      return 0;
    case WM_RBUTTONUP:
      BarsNotify(hwnd, NM_RCLICK, nullptr);
      // DefWindowProc turns the right button release into WM_CONTEXTMENU, so it is still called
      // after the notification.
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// Full redraws on a size change are needed because parts ending at the right edge and the grip
// move with it.
void RegisterStatusBarClass() { BarsRegister(STATUSCLASSNAME, StatusProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS); }
