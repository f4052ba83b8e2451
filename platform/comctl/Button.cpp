// The "BUTTON" window class: push and default push buttons, check boxes of
// two and three states, radio buttons, group boxes and owner-drawn buttons,
// in the classic look.
#include <algorithm>
#include <string>
#include <strings.h>

#include "CommCtrlInternal.h"
#include "StdCtlCommon.h"

using namespace stdctl;

namespace {

// Draws push buttons, check boxes, radio buttons and group boxes, and turns mouse and keyboard
// input into clicks reported to the parent. ButtonProc keeps one state object per window, made at
// WM_NCCREATE and freed at WM_NCDESTROY. Its handlers change that state and invalidate the window,
// and the WM_PAINT that follows picks a painter from the current style bits. Mouse, Space and
// BM_CLICK all end in Click, which moves the check mark of the automatic types through BM_SETCHECK
// and then sends BN_CLICKED. RegisterButtonClass has to run before a window of the class can be
// created.
constexpr int kCheckSize = 13;

// Per-window state, found again through StateOf. The style is not cached: Type and its relatives
// read GWL_STYLE on each call, so a style change counts from the next use.
struct Button {
  HWND hwnd = nullptr;
  // BM_SETCHECK is the one place that writes this, and it brings other values into the three BST_
  // check states.
  WPARAM check = BST_UNCHECKED;
  bool pushed = false;   // drawn pressed (mouse or Space held, or BM_SETSTATE)
  bool tracking = false; // mouse button held after a press on the button
  // Cleared on loss of focus as well as on release, so a key-up that arrives after the focus has
  // left and come back makes no click.
  bool spaceDown = false;
  bool focused = false;
  HFONT font = nullptr;
  // Stays the program's: the button draws it and hands it back when it is replaced, but does not
  // delete it.
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;

  DWORD Style() const { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
  DWORD Type() const { return Style() & BS_TYPEMASK; }
  bool IsCheck() const {
    DWORD t = Type();
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
  }
  bool IsRadio() const { return Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON; }
  // Push-like check boxes and radio buttons count as push buttons for drawing and alignment, yet
  // IsCheck and IsRadio stay true for them, so they keep a check state.
  bool IsPush() const {
    DWORD t = Type();
    return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON || ((Style() & BS_PUSHLIKE) && (IsCheck() || IsRadio()));
  }
  std::string Text() const {
    int n = GetWindowTextLength(hwnd);
    // The extra char is room for the terminator that WM_GETTEXT writes; resizing to the returned
    // count drops it again.
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    s.resize(static_cast<std::size_t>(DefWindowProc(hwnd, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()))));
    return s;
  }
  void Redraw() { InvalidateRect(hwnd, nullptr, TRUE); }
  void Click();
  void Paint(HDC dc);
  void PaintPush(HDC dc, const RECT& c, bool enabled);
  void PaintCheck(HDC dc, const RECT& c, bool enabled);
  void PaintGroup(HDC dc, const RECT& c, bool enabled);
  void PaintOwner(HDC dc, const RECT& c, bool enabled);
  UINT TextFormat() const;
};

UINT Button::TextFormat() const {
  DWORD st = Style();
  UINT f = (st & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  // BS_CENTER is BS_LEFT and BS_RIGHT together, so it doubles as the mask of the horizontal bits;
  // BS_VCENTER does the same for top and bottom below. With no horizontal bit set, push buttons
  // centre and the other types stay at the left.
  DWORD h = st & BS_CENTER;
  if (h == BS_LEFT) f |= DT_LEFT;
  else if (h == BS_RIGHT) f |= DT_RIGHT;
  else if (h == BS_CENTER || (h == 0 && IsPush())) f |= DT_CENTER;
  DWORD v = st & BS_VCENTER;
  // DrawText honours DT_VCENTER and DT_BOTTOM for single lines only, so a multi-line caption gets
  // no vertical flag.
  if (!(st & BS_MULTILINE)) {
    if (v == BS_TOP) f |= DT_TOP;
    else if (v == BS_BOTTOM) f |= DT_BOTTOM;
    else f |= DT_VCENTER;
  }
  return f;
}

// Unchecks the other automatic radio buttons of the group around `hwnd`
// (the siblings between WS_GROUP marks).
void UncheckGroup(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  HWND first = hwnd;
  // Walks back to the sibling that opens the group, or to the very first sibling if none is
  // marked. With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C goes back to A, clears
  // A and B, and stops at D.
  while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
    // The first window may carry WS_GROUP itself, so the mark ends the walk only on a later one.
    if (h != first && (GetWindowLong(h, GWL_STYLE) & WS_GROUP)) break;
    if (h == hwnd) continue;
    char cls[16] = {};
    GetClassName(h, cls, sizeof cls);
    if (strcasecmp(cls, "BUTTON") != 0) continue;
    // Plain BS_RADIOBUTTON siblings are left alone, since their check state is the program's to
    // manage.
    if ((GetWindowLong(h, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON && SendMessage(h, BM_GETCHECK, 0, 0))
      SendMessage(h, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// Applies the state change first and notifies last, so a parent that asks for BM_GETCHECK in its
// BN_CLICKED handler reads the new state. Types that are not automatic get the notification alone.
void Button::Click() {
  switch (Type()) {
    case BS_AUTOCHECKBOX:
      SendMessage(hwnd, BM_SETCHECK, check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // The cycle runs unchecked, checked, indeterminate and back to unchecked.
      SendMessage(hwnd, BM_SETCHECK, check == BST_UNCHECKED ? BST_CHECKED : check == BST_CHECKED ? BST_INDETERMINATE : BST_UNCHECKED, 0);
      break;
    case BS_AUTORADIOBUTTON:
      // A click on a radio button that is already checked leaves the group as it is but still
      // sends BN_CLICKED.
      if (check != BST_CHECKED) {
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        UncheckGroup(hwnd);
      }
      break;
    default:
      break;
  }
  if (IsWindow(hwnd)) NotifyParent(hwnd, BN_CLICKED);
}

void DrawImage(HDC dc, HANDLE image, UINT type, const RECT& r, bool enabled) {
  if (!image) return;
  if (type == IMAGE_ICON) {
    ICONINFO ii{};
    // Used when the icon gives no colour bitmap to measure, as with a monochrome icon.
    int w = 32, h = 32;
    if (GetIconInfo(static_cast<HICON>(image), &ii)) {
      BITMAP bm{};
      if (ii.hbmColor && GetObject(ii.hbmColor, sizeof bm, &bm)) w = bm.bmWidth, h = bm.bmHeight;
      // GetIconInfo hands out fresh bitmaps that the caller must delete; without this each paint
      // would leak two GDI objects.
      if (ii.hbmColor) DeleteObject(ii.hbmColor);
      if (ii.hbmMask) DeleteObject(ii.hbmMask);
    }
    // Centres the icon in the rectangle: from 4 to 104 with a width of 32, the left edge is (108 -
    // 32) / 2 = 38, which leaves 34 on either side.
    DrawIconEx(dc, (r.left + r.right - w) / 2, (r.top + r.bottom - h) / 2, static_cast<HICON>(image), w, h, 0, nullptr, DI_NORMAL);
    return;
  }
  BITMAP bm{};
  if (!GetObject(static_cast<HGDIOBJ>(image), sizeof bm, &bm)) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, static_cast<HGDIOBJ>(image));
  BitBlt(dc, (r.left + r.right - bm.bmWidth) / 2, (r.top + r.bottom - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0,
         SRCCOPY);
  // The bitmap has to leave the memory DC before that DC is deleted, as a bitmap can be selected
  // into one DC at a time and the program still uses it.
  SelectObject(mem, old);
  DeleteDC(mem);
  (void)enabled;
}

void Button::PaintPush(HDC dc, const RECT& c, bool enabled) {
  bool def = Type() == BS_DEFPUSHBUTTON;
  // A push-like check box or radio button stays down for as long as it is checked or
  // indeterminate, not just while it is pressed.
  bool down = pushed || ((Style() & BS_PUSHLIKE) && check != BST_UNCHECKED);
  HBRUSH bg = ControlColor(hwnd, dc, WM_CTLCOLORBTN);
  FillRect(dc, &c, bg);
  RECT r = c;
  if (def || focused) {
    // The default button wears a dark outline.
    FrameRect(dc, &r, SysBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  // A pressed button with the dark outline gets a flat face with a shadow line; without the
  // outline DrawFrameControl draws the sunken edge instead.
  if (down && (def || focused)) {
    FillRect(dc, &r, SysBrush(COLOR_BTNFACE));
    FrameRect(dc, &r, SysBrush(COLOR_BTNSHADOW));
  } else {
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0) | ((Style() & BS_FLAT) ? DFCS_FLAT : 0));
  }
  RECT t = c;
  InflateRect(&t, -4, -4);
  // The content moves one pixel right and down with the press, while the focus rectangle below is
  // built from the client area and stays put.
  if (down) OffsetRect(&t, 1, 1);
  DWORD st = Style();
  // The image needs both the style bit and a handle; if either is missing the caption is drawn.
  if ((st & (BS_BITMAP | BS_ICON)) && image) {
    DrawImage(dc, image, imageType, t, enabled);
  } else {
    DrawLabel(dc, Text(), &t, TextFormat(), enabled, GetTextColor(dc));
  }
  if (focused) {
    RECT f = c;
    InflateRect(&f, -4, -4);
    DrawFocusRect(dc, &f);
  }
}

void Button::PaintCheck(HDC dc, const RECT& c, bool enabled) {
  HBRUSH bg = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
  // Read after ControlColor, because the parent may set the DC's text colour while it answers the
  // colour message.
  COLORREF fore = GetTextColor(dc);
  FillRect(dc, &c, bg);
  bool right = (Style() & BS_LEFTTEXT) != 0;
  // Centres the box vertically: in a client area 20 high, (20 - 13) / 2 puts it at 3 to 16.
  int top = (c.top + c.bottom - kCheckSize) / 2;
  RECT box = right ? RECT{c.right - kCheckSize, top, c.right, top + kCheckSize} : RECT{c.left, top, c.left + kCheckSize, top + kCheckSize};
  UINT state = IsRadio() ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (check == BST_CHECKED) state |= DFCS_CHECKED;
  else if (check == BST_INDETERMINATE) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
  if (pushed) state |= DFCS_PUSHED;
  if (!enabled) state |= DFCS_INACTIVE;
  if (Style() & BS_FLAT) state |= DFCS_FLAT;
  DrawFrameControl(dc, &box, DFC_BUTTON, state);
  RECT t = right ? RECT{c.left, c.top, box.left - 4, c.bottom} : RECT{box.right + 4, c.top, c.right, c.bottom};
  UINT fmt = TextFormat();
  std::string text = Text();
  DrawLabel(dc, text, &t, fmt, enabled, fore);
  if (focused && !text.empty()) {
    // The focus rectangle hugs the caption.
    RECT m = t;
    // Measures without the alignment flags, so the size is counted from the rectangle's top left
    // corner; the vertical centring is redone by hand below. A caption 13 high in a height of 20
    // starts at 3, and the focus rectangle runs from 2 to 17.
    DrawText(dc, text.c_str(), -1, &m, (fmt & ~(DT_VCENTER | DT_BOTTOM | DT_CENTER | DT_RIGHT)) | DT_CALCRECT);
    int h = m.bottom - m.top, w = m.right - m.left;
    RECT f{t.left - 1, (t.top + t.bottom - h) / 2 - 1, t.left + w + 1, (t.top + t.bottom - h) / 2 + h + 1};
    f.right = std::min(f.right, c.right);
    DrawFocusRect(dc, &f);
  }
}

void Button::PaintGroup(HDC dc, const RECT& c, bool enabled) {
  // The inside stays as the parent painted it: the group's controls may lie
  // under the box in the sibling order.
  HBRUSH bg = ControlColor(hwnd, dc, WM_CTLCOLORSTATIC);
  COLORREF fore = GetTextColor(dc);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  RECT frame = c;
  // Lowers the frame by half a text line so that its top edge runs through the middle of the
  // caption: with a line height of 16 it starts at 8.
  frame.top += tm.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  std::string text = Text();
  if (text.empty()) return;
  RECT t{c.left + 8, c.top, c.right - 8, c.top + tm.tmHeight};
  RECT m = t;
  DrawText(dc, text.c_str(), -1, &m, DT_SINGLELINE | DT_CALCRECT);
  // Cuts a gap in the frame behind the caption, two pixels wider on each side. A caption 40 wide
  // starts at 8, so the gap runs from 6 to 50, but it stops two pixels short of the right edge.
  RECT clear{t.left - 2, t.top, std::min<LONG>(t.left + (m.right - m.left) + 2, c.right - 2), t.bottom};
  FillRect(dc, &clear, bg);
  DrawLabel(dc, text, &t, DT_SINGLELINE | DT_LEFT | DT_TOP, enabled, fore);
}

// Leaves the whole look to the parent: the button fills in its state and sends WM_DRAWITEM with
// the font already selected. Without a target window nothing is drawn.
void Button::PaintOwner(HDC dc, const RECT& c, bool enabled) {
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(CtlId(hwnd));
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = (pushed ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
  dis.hwndItem = hwnd;
  dis.hDC = dc;
  dis.rcItem = c;
  HWND p = NotifyTarget(hwnd);
  if (p) SendMessage(p, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Serves WM_PAINT and WM_PRINTCLIENT alike. The font is selected before a painter runs because the
// painters measure and draw with whatever the DC holds.
void Button::Paint(HDC dc) {
  RECT c;
  GetClientRect(hwnd, &c);
  bool enabled = IsWindowEnabled(hwnd);
  HGDIOBJ old = SelectObject(dc, FontOr(font));
  DWORD t = Type();
  if (t == BS_OWNERDRAW) PaintOwner(dc, c, enabled);
  else if (t == BS_GROUPBOX) PaintGroup(dc, c, enabled);
  else if (IsPush()) PaintPush(dc, c, enabled);
  else PaintCheck(dc, c, enabled);
  SelectObject(dc, old);
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Button* b = StateOf<Button>(hwnd);
  // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no state and get default
  // handling.
  if (!b) {
    if (msg == WM_NCCREATE) {
      b = new Button;
      b->hwnd = hwnd;
      SetState(hwnd, b);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  switch (msg) {
    case WM_NCDESTROY:
      // The link is cut before the delete, so a message sent during the final DefWindowProc cannot
      // reach freed memory.
      SetState<Button>(hwnd, nullptr);
      delete b;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST:
      // Lets the mouse through to the windows that the group box surrounds.
      if (b->Type() == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      b->Paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      b->Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      // Claims the erase as done: the push and check painters fill the client area themselves,
      // which avoids flicker, and a group box leaves its inside as it was.
      return 1;
    case WM_SETTEXT:
    case WM_ENABLE: {
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      b->Redraw();
      return msg == WM_SETTEXT ? r : 0;
    }
    case WM_SETFONT:
      b->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) b->Redraw();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(b->font);
    case WM_GETDLGCODE: {
      DWORD t = b->Type();
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      // Tested before the push types, so a push-like radio button still tells the dialog manager
      // that it is a radio button.
      if (b->IsRadio()) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW || t == BS_USERBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    }
    case WM_SETFOCUS:
      b->focused = true;
      b->Redraw();
      if (b->Style() & BS_NOTIFY) NotifyParent(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      b->focused = false;
      b->spaceDown = false;
      // During a mouse press the pushed look belongs to the tracking code, so only a press from
      // Space or BM_SETSTATE ends here.
      if (b->pushed && !b->tracking) b->pushed = false;
      b->Redraw();
      if (b->Style() & BS_NOTIFY) NotifyParent(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (b->Type() == BS_GROUPBOX) return 0;
      // With BS_NOTIFY the second press becomes BN_DOUBLECLICKED; otherwise it counts as a normal
      // press, so two quick clicks toggle a check box twice.
      if (msg == WM_LBUTTONDBLCLK && (b->Style() & BS_NOTIFY)) {
        NotifyParent(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // SetFocus runs other handlers, BN_SETFOCUS among them, which may destroy the window and
      // free b; the local handle is tested before b is used again.
      if (!IsWindow(hwnd)) return 0;
      b->tracking = true;
      b->pushed = true;
      SetCapture(hwnd);
      b->Redraw();
      return 0;
    case WM_MOUSEMOVE:
      if (b->tracking) {
        RECT c;
        GetClientRect(hwnd, &c);
        // Capture keeps the moves coming from outside the window, so the button rises when the
        // pointer leaves and sinks when it returns. Letting go outside therefore makes no click.
        bool in = PtInRect(&c, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (in != b->pushed) {
          b->pushed = in;
          b->Redraw();
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (b->tracking) {
        bool click = b->pushed;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler then
        // finds nothing to cancel. Click comes last because the parent may destroy the button in
        // answer.
        b->tracking = false;
        b->pushed = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        b->Redraw();
        if (click) b->Click();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Capture was taken away in mid-press, so the press is dropped without a click.
      if (b->tracking) {
        b->tracking = false;
        b->pushed = false;
        b->Redraw();
      }
      return 0;
    case WM_KEYDOWN:
      // Auto-repeat is ignored; the click waits for the key to come up.
      if (wParam == VK_SPACE && !(lParam & KF_REPEAT_BIT) && b->Type() != BS_GROUPBOX) {
        b->spaceDown = true;
        b->pushed = true;
        b->Redraw();
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && b->spaceDown) {
        b->spaceDown = false;
        b->pushed = false;
        b->Redraw();
        b->Click();
      }
      return 0;
    case WM_CHAR:
      return 0;
    case BM_CLICK:
      if (!IsWindowEnabled(hwnd) || b->Type() == BS_GROUPBOX) return 0;
      b->Click();
      return 0;
    case BM_GETCHECK:
      return static_cast<LRESULT>(b->check);
    case BM_SETCHECK: {
      if (!b->IsCheck() && !b->IsRadio()) return 0;
      WPARAM v = wParam;
      // Two-state types have no third look, so indeterminate becomes checked for them, and so does
      // a value beyond the known ones, such as 5. The parent is not told here; that is left to
      // Click.
      if (v == BST_INDETERMINATE && b->Type() != BS_3STATE && b->Type() != BS_AUTO3STATE) v = BST_CHECKED;
      if (v > BST_INDETERMINATE) v = BST_CHECKED;
      if (v != b->check) {
        b->check = v;
        b->Redraw();
      }
      return 0;
    }
    case BM_GETSTATE:
      return static_cast<LRESULT>(b->check | (b->pushed ? BST_PUSHED : 0) | (b->focused ? BST_FOCUS : 0));
    case BM_SETSTATE:
      if ((wParam != 0) != b->pushed) {
        b->pushed = wParam != 0;
        b->Redraw();
      }
      return 0;
    case BM_SETSTYLE: {
      LONG st = GetWindowLong(hwnd, GWL_STYLE);
      // The low 16 bits hold the button's own styles and are replaced whole; the WS_ bits above
      // them are kept.
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((static_cast<DWORD>(st) & ~0xFFFFu) | (wParam & 0xFFFF)));
      if (lParam) b->Redraw();
      return 0;
    }
    case BM_GETIMAGE:
      return wParam == b->imageType ? reinterpret_cast<LRESULT>(b->image) : 0;
    case BM_SETIMAGE: {
      // The former handle goes back to the caller, who can then free it.
      HANDLE old = b->image;
      b->image = reinterpret_cast<HANDLE>(lParam);
      b->imageType = static_cast<UINT>(wParam);
      b->Redraw();
      return reinterpret_cast<LRESULT>(old);
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterButtonClass() {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = ButtonProc;
  // Room in each window for the state that SetState stores.
  wc.cbWndExtra = kStateBytes;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "BUTTON";
  RegisterClass(&wc);
}
