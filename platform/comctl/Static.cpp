// The "STATIC" window class: text, filled and framed rectangles, etched
// lines and frames, bitmaps, icons and owner-drawn statics.
#include <algorithm>
#include <string>

#include "CommCtrlInternal.h"
#include "StdCtlCommon.h"

using namespace stdctl;

namespace {

// Shows a label, rectangle, frame, etched line or image, chosen by the type bits of the window
// style, which are read afresh at each paint. The window procedure creates this state at
// WM_NCCREATE, keeps the font and image handles that messages hand in, and invalidates the window
// when something visible changes. Neither handle is destroyed here, so both remain the caller's
// and must outlive their use. Mouse clicks and enabling are reported to the parent when the style
// has SS_NOTIFY.
struct Static {
  HWND hwnd = nullptr;
  HFONT font = nullptr;
  HANDLE image = nullptr;
  // Used to answer STM_GETIMAGE and STM_GETICON; what is drawn depends on the style, not on this.
  UINT imageType = IMAGE_BITMAP;
  DWORD Style() const { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
  // The type is a number in the masked bits, not a set of flags, so it must be compared whole.
  DWORD Type() const { return Style() & SS_TYPEMASK; }
  void Paint(HDC dc);
};

void Static::Paint(HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  DWORD st = Style();
  DWORD type = Type();
  bool enabled = IsWindowEnabled(hwnd);
  HGDIOBJ oldFont = SelectObject(dc, FontOr(font));
  HBRUSH bg = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
  // Read after ControlColor has passed the dc along with WM_CTLCOLORSTATIC, so a text colour set
  // on it during that call is used for the label.
  COLORREF fore = GetTextColor(dc);
  switch (type) {
    // The black, gray and white types take system colours, so they follow the colour scheme.
    case SS_BLACKRECT: FillRect(dc, &c, SysBrush(COLOR_3DDKSHADOW)); break;
    case SS_GRAYRECT: FillRect(dc, &c, SysBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: FillRect(dc, &c, SysBrush(COLOR_BTNHIGHLIGHT)); break;
    case SS_BLACKFRAME: FrameRect(dc, &c, SysBrush(COLOR_3DDKSHADOW)); break;
    case SS_GRAYFRAME: FrameRect(dc, &c, SysBrush(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(dc, &c, SysBrush(COLOR_BTNHIGHLIGHT)); break;
    case SS_ETCHEDHORZ: {
      FillRect(dc, &c, bg);
      // The line is two pixels thick and lies at the top edge, however high the control is.
      RECT r{c.left, c.top, c.right, c.top + 2};
      DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
      break;
    }
    case SS_ETCHEDVERT: {
      FillRect(dc, &c, bg);
      RECT r{c.left, c.top, c.left + 2, c.bottom};
      DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
      break;
    }
    case SS_ETCHEDFRAME:
      FillRect(dc, &c, bg);
      DrawEdge(dc, &c, EDGE_ETCHED, BF_RECT);
      break;
    // The background isn't filled for this type: the parent paints the whole client area.
    case SS_OWNERDRAW: {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_STATIC;
      dis.CtlID = static_cast<UINT>(CtlId(hwnd));
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = enabled ? 0 : ODS_DISABLED;
      dis.hwndItem = hwnd;
      dis.hDC = dc;
      dis.rcItem = c;
      if (HWND p = NotifyTarget(hwnd)) SendMessage(p, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      break;
    }
    case SS_BITMAP: {
      FillRect(dc, &c, bg);
      BITMAP bm{};
      // Without an image, or when GetObject fails, the filled background is all that shows.
      if (image && GetObject(static_cast<HGDIOBJ>(image), sizeof bm, &bm)) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, static_cast<HGDIOBJ>(image));
        int x = 0, y = 0;
        if (st & SS_CENTERIMAGE) {
          // A bitmap larger than the control gets a negative origin and is cropped evenly: 100
          // wide in a control of 60 starts at -20.
          x = (c.right - bm.bmWidth) / 2;
          y = (c.bottom - bm.bmHeight) / 2;
        }
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        // The image is taken out of the memory DC before that is deleted, because a bitmap can be
        // selected into one DC at a time.
        SelectObject(mem, old);
        DeleteDC(mem);
      }
      break;
    }
    case SS_ICON:
      FillRect(dc, &c, bg);
      // Zero width and height without DI_DEFAULTSIZE mean the icon's own size.
      if (image) DrawIconEx(dc, 0, 0, static_cast<HICON>(image), 0, 0, 0, nullptr, DI_NORMAL);
      break;
    default: {
      FillRect(dc, &c, bg);
      int n = GetWindowTextLength(hwnd);
      std::string text(static_cast<std::size_t>(n) + 1, '\0');
      // The buffer has one extra byte for the terminator that GetWindowText writes; resizing to
      // the returned length drops it again.
      text.resize(static_cast<std::size_t>(GetWindowText(hwnd, text.data(), n + 1)));
      UINT fmt = DT_EXPANDTABS;
      if (type == SS_CENTER) fmt |= DT_CENTER;
      else if (type == SS_RIGHT) fmt |= DT_RIGHT;
      if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) fmt |= DT_SINGLELINE;
      else fmt |= DT_WORDBREAK;
      // DT_VCENTER works on single lines alone, so word wrapping has to give way.
      if (st & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
      if (st & SS_NOPREFIX) fmt |= DT_NOPREFIX;
      // The ellipsis styles share two bits, and SS_WORDELLIPSIS has both set. Testing bits one by
      // one would take it for SS_ENDELLIPSIS.
      DWORD ell = st & SS_ELLIPSISMASK;
      if (ell == SS_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS;
      else if (ell == SS_PATHELLIPSIS) fmt |= DT_PATH_ELLIPSIS;
      else if (ell == SS_WORDELLIPSIS) fmt |= DT_WORD_ELLIPSIS;
      RECT r = c;
      DrawLabel(dc, text, &r, fmt, enabled, fore);
      break;
    }
  }
  // Drawn last so that the fills above don't cover the edge.
  if (st & SS_SUNKEN) {
    RECT r = c;
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  }
  SelectObject(dc, oldFont);
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Static* s = StateOf<Static>(hwnd);
  if (!s) {
    if (msg == WM_NCCREATE) {
      s = new Static;
      s->hwnd = hwnd;
      SetState(hwnd, s);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  switch (msg) {
    case WM_NCDESTROY:
      SetState<Static>(hwnd, nullptr);
      delete s;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST:
      // A static without SS_NOTIFY lets the mouse through to the window beneath, so the click
      // messages below normally arrive for SS_NOTIFY controls.
      if (!(s->Style() & SS_NOTIFY)) return HTTRANSPARENT;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      s->Paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      s->Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETTEXT: {
      // DefWindowProc stores the text first; Paint later fetches it with GetWindowText.
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      if (s->Style() & SS_NOTIFY) NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
      return 0;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_LBUTTONUP:
      if (s->Style() & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (s->Style() & SS_NOTIFY) NotifyParent(hwnd, STN_DBLCLK);
      return 0;
    case STM_SETIMAGE:
    case STM_SETICON: {
      HANDLE old = s->image;
      // STM_SETICON carries the handle in wParam, while STM_SETIMAGE has the image type there and
      // the handle in lParam. The previous handle goes back to the caller, who can then free it.
      s->image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
      s->imageType = msg == STM_SETICON ? IMAGE_ICON : static_cast<UINT>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
      // Asking for a different type than the one stored gives 0, not a handle of the wrong kind.
      return wParam == s->imageType ? reinterpret_cast<LRESULT>(s->image) : 0;
    case STM_GETICON:
      return s->imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterStaticClass() {
  WNDCLASS wc;
  // Without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive and STN_DBLCLK would never be sent.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = StaticProc;
  wc.cbWndExtra = kStateBytes;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "STATIC";
  RegisterClass(&wc);
}
