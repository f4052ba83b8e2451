// The "COMBOBOX" window class: a selection field (an edit for the simple and
// drop-down styles, drawn text for the drop-down list style) with a list,
// either always shown below (simple) or dropped as a pop-up ("ComboLBox")
// that holds the mouse until a pick or a click elsewhere.
#include <algorithm>
#include <string>

#include "CommCtrlInternal.h"
#include "StdCtlCommon.h"
#include "StdCtlList.h"

using namespace stdctl;

namespace {

// Runs a selection field and a list box as one control: the items and the current selection live
// in the list, and most CB_ messages are passed on to it as their LB_ counterparts. WM_CREATE
// builds the list and, except for the drop-down list style, an edit whose keys pass through
// ComboEditProc first. Drop shows the pop-up list and gives it the mouse capture; the list answers
// with kListPicked or kListCancel, and both end in CloseUp. Choices by the person send CBN_
// notifications, while changes made by the program update the field silently. Parent handlers can
// run inside many of these calls.
constexpr int kEditId = 1001;
constexpr int kListId = 1000;
constexpr int kBorder = 2;

WNDPROC editProc = nullptr;  // the EDIT class's procedure, under the combo's subclass

// Per-window state, made at WM_NCCREATE and deleted at WM_NCDESTROY. An edit exists in every style
// but CBS_DROPDOWNLIST, so a test of `edit` also tells who holds the text.
struct Combo {
  HWND hwnd = nullptr;
  HWND edit = nullptr;
  HWND list = nullptr;
  bool dropped = false;
  bool focused = false;
  // When set, a plain Down key opens the closed list instead of moving the selection.
  bool extendedUI = false;
  bool settingText = false;  // our own edit changes are not the person's
  int fieldHeight = 15;      // the selection field, without the border
  int droppedHeight = 0;     // asked for through the window's height
  // A minimum only: the list is at least as wide as the combo box.
  int droppedWidth = 0;
  // The item that a cancelled drop-down goes back to, and the one CloseUp compares with to decide
  // whether the selection changed.
  int selAtDrop = -1;
  HFONT font = nullptr;

  DWORD Style() const { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
  // The two low bits hold the style as a number, not as flags. A value of 0 is neither simple nor
  // a drop-down list, so it acts as a drop-down with an edit.
  DWORD Kind() const { return Style() & 0x3; }
  bool Simple() const { return Kind() == CBS_SIMPLE; }
  bool DropList() const { return Kind() == CBS_DROPDOWNLIST; }
  bool OwnerDraw() const { return (Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
  // The field plus the border and one spare pixel above and below: a field of 15 gives 15 + 4 + 2
  // = 21. ItemRect takes the same amounts off again, from 3 to 18, and so returns the 15.
  int TotalField() const { return fieldHeight + 2 * kBorder + 2; }
  int ButtonWidth() const { return Simple() ? 0 : GetSystemMetrics(SM_CXVSCROLL); }
  RECT ClientR() const {
    RECT c;
    GetClientRect(hwnd, &c);
    return c;
  }
  // In the simple style the button has no width, so the rectangle is empty and no click can fall
  // in it.
  RECT ButtonRect() const {
    RECT c = ClientR();
    int h = Simple() ? TotalField() : c.bottom;
    return RECT{c.right - kBorder - ButtonWidth(), kBorder, c.right - kBorder, h - kBorder};
  }
  RECT ItemRect() const {
    RECT c = ClientR();
    int h = Simple() ? TotalField() : c.bottom;
    return RECT{kBorder + 1, kBorder + 1, c.right - kBorder - ButtonWidth() - (Simple() ? 1 : 0), h - kBorder - 1};
  }
  // Negative when nothing is selected.
  int Cur() const { return static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0)); }
  int Count() const { return static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); }
  std::string ItemText(int i) const {
    LRESULT n = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // Covers an empty item and the error value for a bad index alike.
    if (n <= 0) return {};
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    n = SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return s;
  }
  void Redraw() { InvalidateRect(hwnd, nullptr, TRUE); }
  // The item the field shows: the current one, or else (a program set the
  // text, or the person typed it) the item that reads as the edit's text.
  // The arrow keys move on from it.
  // The text of the field (of a combo with an edit).
  std::string EditText() const {
    std::string text(static_cast<std::size_t>(GetWindowTextLength(edit)) + 1, '\0');
    text.resize(static_cast<std::size_t>(std::max(0, GetWindowText(edit, text.data(), static_cast<int>(text.size())))));
    return text;
  }
  // Tries the current item first, so that among several items with the same text the selected one
  // wins. Failing that, it searches from the top for an exact match, and falls back to the current
  // item, or -1, if the text is in no item.
  int Shown() const {
    const int cur = Cur();
    if (!edit) return cur;
    const std::string text = EditText();
    if (cur >= 0 && ItemText(cur) == text) return cur;
    const int i = static_cast<int>(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())));
    return i >= 0 ? i : cur;
  }
  void Layout();
  void ShowSel() {
    // The field shows the current item.
    if (edit) {
      int i = Cur();
      // SetWindowText makes the edit send EN_CHANGE and EN_UPDATE before it returns; the flag
      // keeps WM_COMMAND from passing them on as typing. With no current item the field is
      // emptied.
      settingText = true;
      SetWindowText(edit, i >= 0 ? ItemText(i).c_str() : "");
      SendMessage(edit, EM_SETSEL, 0, -1);
      settingText = false;
    }
    Redraw();
  }
  void SelectByPerson(int i) {
    // The list's current item is chosen again when the field shows another
    // text (typed over it): the field shows the item again.
    if (i < 0 || i >= Count() || (i == Cur() && (!edit || EditText() == ItemText(i)))) return;
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    // CloseUp then sees no difference and does not send CBN_SELCHANGE a second time.
    if (dropped) selAtDrop = i;  // kept even if the drop-down is then cancelled
    ShowSel();
    NotifyParent(hwnd, CBN_SELCHANGE);
  }
  void Drop();
  void CloseUp(bool ok);
  bool Key(WPARAM vk, bool alt);
  void Paint(HDC dc);
  // The list counts only in the simple style, where it is a visible child; the pop-up is shown
  // without being activated.
  bool OwnsFocus() const {
    HWND f = GetFocus();
    return f && (f == hwnd || f == edit || (Simple() && f == list));
  }
};

// Places the child windows from fieldHeight and the client size, so it must run after either
// changes. The pop-up list is left out, as Drop positions it each time.
void Combo::Layout() {
  RECT c = ClientR();
  RECT it = ItemRect();
  if (edit) MoveWindow(edit, it.left, it.top, it.right - it.left, it.bottom - it.top, TRUE);
  if (Simple() && list) MoveWindow(list, 0, TotalField(), c.right, std::max<int>(0, c.bottom - TotalField()), TRUE);
}

void Combo::Drop() {
  // A simple combo box shows its list all the time and has nothing to drop.
  if (dropped || Simple() || !list) return;
  // Sent before the list is measured, so a parent may fill the list in its handler and the new
  // items count towards the height.
  NotifyParent(hwnd, CBN_DROPDOWN);
  if (!IsWindow(hwnd)) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int ih = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
  if (ih <= 0) ih = 13;
  // Without a height asked for, 1 to 8 rows are shown, plus 2 for the border: 3 items of 13 give
  // 41, 20 items give 106, and an empty list still gets one row, 15.
  int h = droppedHeight > 0 ? droppedHeight : ih * std::clamp(Count(), 1, 8) + 2;
  // Rounds down to whole rows: a height of 100 with rows of 13 gives 98 / 13 = 7 rows, so 7 * 13 +
  // 2 = 93. At least one row is kept.
  if (!(Style() & CBS_NOINTEGRALHEIGHT) && !(Style() & CBS_OWNERDRAWVARIABLE)) h = std::max(1, (h - 2) / ih) * ih + 2;
  int w = std::max<int>(droppedWidth, wr.right - wr.left);
  int y = wr.bottom;
  int screenH = GetSystemMetrics(SM_CYSCREEN);
  // Opens upwards if the list would pass the bottom of the screen, but only when it fits above;
  // otherwise it stays below.
  if (y + h > screenH && wr.top - h >= 0) y = wr.top - h;
  selAtDrop = Cur();
  SetWindowPos(list, HWND_TOPMOST, wr.left, y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Selecting the item again once the list has its final size lets LB_SETCURSEL scroll it into
  // view.
  if (selAtDrop >= 0) SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(selAtDrop), 0);
  dropped = true;
  // Capture lets the list see clicks outside itself, which it needs to close.
  SetCapture(list);
  Redraw();
}

// Closes the list, keeping the new selection when ok is set and going back to selAtDrop when not.
// The parent gets CBN_SELENDOK or CBN_SELENDCANCEL, then CBN_CLOSEUP, and CBN_SELCHANGE last if an
// accepted item differs from the one at the start.
void Combo::CloseUp(bool ok) {
  if (!dropped) return;
  // Cleared before capture is released and the parent is called, so a nested CloseUp returns at
  // once.
  dropped = false;
  if (GetCapture() == list) ReleaseCapture();
  ShowWindow(list, SW_HIDE);
  // Read before any notification, so the comparison below uses what the person picked even if a
  // handler changes the selection.
  int now = Cur();
  if (ok) {
    NotifyParent(hwnd, CBN_SELENDOK);
  } else {
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(selAtDrop), 0);
    NotifyParent(hwnd, CBN_SELENDCANCEL);
  }
  if (!IsWindow(hwnd)) return;
  NotifyParent(hwnd, CBN_CLOSEUP);
  if (!IsWindow(hwnd)) return;
  if (ok && now != selAtDrop) {
    ShowSel();
    NotifyParent(hwnd, CBN_SELCHANGE);
  } else {
    Redraw();
  }
}

// Keys of the combo box and of its edit. True when handled.
bool Combo::Key(WPARAM vk, bool alt) {
  // These keys toggle the list, and closing with them accepts the selection. In the simple style
  // Drop does nothing, but the key still counts as handled.
  if ((alt && (vk == VK_DOWN || vk == VK_UP)) || vk == VK_F4) {
    if (dropped) CloseUp(true);
    else Drop();
    return true;
  }
  // Enter and Escape are taken only while the list is open; otherwise they go on to the edit or to
  // default handling.
  if (dropped && vk == VK_RETURN) {
    CloseUp(true);
    return true;
  }
  if (dropped && vk == VK_ESCAPE) {
    CloseUp(false);
    return true;
  }
  if (alt) return false;
  if (extendedUI && !dropped && vk == VK_DOWN && !Simple()) {
    Drop();
    return true;
  }
  int n = Count();
  // With no items the movement keys are still swallowed, while Home, End and the rest go on to the
  // edit.
  if (n == 0) return vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT;
  int from = Shown(), to = from;
  int page = 8;
  switch (vk) {
    // With nothing shown, both Up and Down lead to the first item: Up by this case, Down by -1 +
    // 1.
    case VK_UP: to = from < 0 ? 0 : from - 1; break;
    case VK_DOWN: to = from + 1; break;
    case VK_PRIOR: to = from - page; break;
    case VK_NEXT: to = from + page; break;
    case VK_HOME:
      // With an edit, Home and End move the caret, so they are left to it.
      if (!DropList()) return false;
      to = 0;
      break;
    case VK_END:
      if (!DropList()) return false;
      to = n - 1;
      break;
    default: return false;
  }
  // Steps past an end stop there: Page Down from item 2 of 5 aims at 10 and lands on 4.
  to = std::clamp(to, 0, n - 1);
  // At either end of the list the item shown stays, selected whole as a
  // step to it would leave it; nothing is announced.
  if (to != from) SelectByPerson(to);
  else if (edit) SendMessage(edit, EM_SETSEL, 0, -1);
  return true;
}

void Combo::Paint(HDC dc) {
  RECT c = ClientR();
  bool enabled = IsWindowEnabled(hwnd);
  HGDIOBJ oldFont = SelectObject(dc, FontOr(font));
  RECT field = c;
  // In the simple style the list child covers the rest of the window.
  if (Simple()) field.bottom = TotalField();
  HBRUSH bg = ControlColor(hwnd, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
  COLORREF fore = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  FillRect(dc, &field, enabled ? bg : SysBrush(COLOR_BTNFACE));
  DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT);
  if (!Simple()) {
    RECT b = ButtonRect();
    DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (dropped ? DFCS_PUSHED | DFCS_FLAT : 0) | (enabled ? 0 : DFCS_INACTIVE));
  }
  if (DropList()) {
    RECT it = ItemRect();
    // While the list is open it shows the selection itself, so the field drops its highlight.
    bool focus = focused && !dropped;
    int cur = Cur();
    if (OwnerDraw()) {
      DRAWITEMSTRUCT dis;
      dis.CtlType = ODT_COMBOBOX;
      dis.CtlID = static_cast<UINT>(CtlId(hwnd));
      // With nothing selected the parent receives -1 as an unsigned value, and itemData is 0.
      dis.itemID = static_cast<UINT>(cur);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = ODS_COMBOBOXEDIT | (focus ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      dis.hwndItem = hwnd;
      dis.hDC = dc;
      dis.rcItem = it;
      dis.itemData = cur >= 0 ? static_cast<ULONG_PTR>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(cur), 0)) : 0;
      // Undoes whatever the parent does to the DC's colours, font or clipping, so the rest of the
      // painting starts from a known state.
      SaveDC(dc);
      if (HWND p = NotifyTarget(hwnd)) SendMessage(p, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      RestoreDC(dc, -1);
    } else {
      if (focus) FillRect(dc, &it, SysBrush(COLOR_HIGHLIGHT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, focus ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fore);
      RECT t = it;
      t.left += 1;
      std::string s = cur >= 0 ? ItemText(cur) : std::string();
      // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the next letter.
      DrawText(dc, s.c_str(), static_cast<int>(s.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      if (focus) DrawFocusRect(dc, &it);
    }
  }
  SelectObject(dc, oldFont);
}

// Stands in front of the EDIT procedure so that Combo::Key sees each key first; a key it handles
// does not reach the edit. If the parent no longer has state, messages go straight to the edit's
// own procedure.
LRESULT ComboEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND comboWnd = GetParent(hwnd);
  Combo* cb = comboWnd ? StateOf<Combo>(comboWnd) : nullptr;
  if (cb) {
    switch (msg) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        bool alt = msg == WM_SYSKEYDOWN || (lParam & KF_ALTDOWN_BIT);
        if (cb->Key(wParam, alt)) return 0;
        break;
      }
      case WM_CHAR:
        if (cb->dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE)) return 0;
        break;
      case WM_GETDLGCODE: {
        LRESULT r = CallWindowProc(editProc, hwnd, msg, wParam, lParam);
        // While the list is open, Enter and Escape must come here instead of pressing a dialog's
        // default or cancel button.
        if (cb->dropped) r |= DLGC_WANTALLKEYS;
        return r;
      }
      default:
        break;
    }
  }
  return CallWindowProc(editProc, hwnd, msg, wParam, lParam);
}

LRESULT ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Combo* cb = StateOf<Combo>(hwnd);
  if (!cb) {
    if (msg == WM_NCCREATE) {
      cb = new Combo;
      cb->hwnd = hwnd;
      SetState(hwnd, cb);
      // Scroll bar styles are the list's, not the combo box's own.
      LONG st = GetWindowLong(hwnd, GWL_STYLE);
      SetWindowLong(hwnd, GWL_STYLE, st & ~static_cast<LONG>(WS_VSCROLL | WS_HSCROLL));
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      DWORD st = cb->Style();
      // Must be set before TotalField and ItemRect are used below, as the size and place of both
      // children come from it.
      cb->fieldHeight = LineHeightOf(hwnd, nullptr) + 2;
      if (cb->OwnerDraw()) {
        MEASUREITEMSTRUCT mis;
        mis.CtlType = ODT_COMBOBOX;
        mis.CtlID = static_cast<UINT>(CtlId(hwnd));
        // An item number of -1 asks for the height of the selection field. The default is filled
        // in beforehand, so a parent that does not answer, or answers 0, leaves it in force.
        mis.itemID = static_cast<UINT>(-1);
        mis.itemHeight = static_cast<UINT>(cb->fieldHeight);
        if (HWND p = NotifyTarget(hwnd)) SendMessage(p, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        if (mis.itemHeight > 0) cb->fieldHeight = static_cast<int>(mis.itemHeight);
      }
      // The list's styles are built from the combo box's own, so sorting, string storage and owner
      // drawing are done by the list.
      DWORD ls = LBS_COMBOBOX | LBS_NOTIFY | WS_VSCROLL;
      if (st & CBS_SORT) ls |= LBS_SORT;
      if (st & CBS_HASSTRINGS) ls |= LBS_HASSTRINGS;
      if (st & CBS_OWNERDRAWFIXED) ls |= LBS_OWNERDRAWFIXED;
      if (st & CBS_OWNERDRAWVARIABLE) ls |= LBS_OWNERDRAWVARIABLE;
      if (st & CBS_NOINTEGRALHEIGHT) ls |= LBS_NOINTEGRALHEIGHT;
      if (st & CBS_DISABLENOSCROLL) ls |= LBS_DISABLENOSCROLL;
      if (cb->Simple()) {
        cb->list = CreateWindowEx(WS_EX_CLIENTEDGE, "ComboLBox", "", ls | WS_CHILD | WS_VISIBLE, 0, cb->TotalField(), cs->cx,
                                  std::max(0, cs->cy - cb->TotalField()), hwnd, reinterpret_cast<HMENU>(kListId), nullptr, hwnd);
      } else {
        // A pop-up can reach beyond the parent's client area. The size of 10 by 10 is a
        // placeholder until Drop sets the real one.
        cb->list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, "ComboLBox", "", ls | WS_POPUP | WS_BORDER,
                                  0, 0, 10, 10, hwnd, nullptr, nullptr, hwnd);
      }
      // Returning -1 from WM_CREATE makes the creation of the window fail.
      if (!cb->list) return -1;
      if (!cb->DropList()) {
        DWORD es = WS_CHILD | WS_VISIBLE;
        if (st & CBS_AUTOHSCROLL) es |= ES_AUTOHSCROLL;
        if (st & CBS_UPPERCASE) es |= ES_UPPERCASE;
        if (st & CBS_LOWERCASE) es |= ES_LOWERCASE;
        RECT it = cb->ItemRect();
        cb->edit = CreateWindowEx(0, "EDIT", cs->lpszName ? cs->lpszName : "", es | ES_AUTOHSCROLL, it.left, it.top,
                                  it.right - it.left, it.bottom - it.top, hwnd, reinterpret_cast<HMENU>(kEditId), nullptr, nullptr);
        if (!cb->edit) return -1;
        // Saved once and shared by every combo box. It must be read before the line below replaces
        // the procedure, or ComboEditProc would end up calling itself.
        if (!editProc) editProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(cb->edit, GWLP_WNDPROC));
        SetWindowLongPtr(cb->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditProc));
      }
      if (!cb->Simple()) {
        // The window keeps the height of its field; more height asks for a longer drop-down.
        if (cs->cy > cb->TotalField()) cb->droppedHeight = cs->cy - cb->TotalField();
        SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, cb->TotalField(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      cb->Layout();
      return 0;
    }
    case WM_DESTROY:
      if (cb->dropped) {
        cb->dropped = false;
        if (GetCapture() == cb->list) ReleaseCapture();
      }
      // The pop-up is owned and not a child, so it is destroyed here; a simple combo box's list
      // goes with its parent.
      if (cb->list && !cb->Simple()) DestroyWindow(cb->list);
      cb->list = nullptr;
      return 0;
    case WM_NCDESTROY:
      SetState<Combo>(hwnd, nullptr);
      delete cb;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // Holds drop-down styles to the height of the field whoever resizes them. Extra height
      // becomes the list's: asking for 150 with a total of 21 stores 129. A smaller height is
      // refused and the stored one stays.
      if (!cb->Simple() && !(wp->flags & SWP_NOSIZE) && wp->cy != cb->TotalField()) {
        if (wp->cy > cb->TotalField()) cb->droppedHeight = wp->cy - cb->TotalField();
        wp->cy = cb->TotalField();
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_SIZE:
      // WM_SIZE can arrive before the children have been created.
      if (cb->list) cb->Layout();
      cb->Redraw();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      cb->Paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      cb->Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // The parts' colours are the combo box's.
      return reinterpret_cast<LRESULT>(ControlColor(hwnd, reinterpret_cast<HDC>(wParam), msg));
    case WM_SETFONT:
      cb->font = reinterpret_cast<HFONT>(wParam);
      if (cb->edit) SendMessage(cb->edit, WM_SETFONT, wParam, lParam);
      if (cb->list) SendMessage(cb->list, WM_SETFONT, wParam, lParam);
      // An owner-drawn field keeps the height the parent gave, whatever the font.
      if (!cb->OwnerDraw()) cb->fieldHeight = LineHeightOf(hwnd, cb->font) + 2;
      if (!cb->Simple()) {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, cb->TotalField(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      // Called directly because a simple combo box is not resized above, and a resize to the same
      // height need not bring a WM_SIZE.
      cb->Layout();
      if (LOWORD(lParam)) cb->Redraw();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(cb->font);
    case WM_ENABLE:
      if (cb->edit) EnableWindow(cb->edit, wParam != 0);
      if (cb->list && cb->Simple()) EnableWindow(cb->list, wParam != 0);
      // A disabled combo box must not keep its list open with the mouse captured, so the drop-down
      // is cancelled.
      if (!wParam) cb->CloseUp(false);
      cb->Redraw();
      return 0;
    case WM_SETTEXT: {
      DefWindowProc(hwnd, msg, wParam, lParam);
      std::string s = lParam ? reinterpret_cast<const char*>(lParam) : "";
      // With an edit any text is accepted and the list's selection is left as it was; Shown later
      // matches the two up. Without one, the text must equal an item, otherwise the selection is
      // cleared and CB_ERR returned.
      if (cb->edit) {
        cb->settingText = true;
        SetWindowText(cb->edit, s.c_str());
        cb->settingText = false;
        return TRUE;
      }
      int i = static_cast<int>(SendMessage(cb->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s.c_str())));
      SendMessage(cb->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      cb->Redraw();
      return i >= 0 ? TRUE : CB_ERR;
    }
    case WM_GETTEXT:
      if (cb->edit) return SendMessage(cb->edit, msg, wParam, lParam);
      return CopyOut(cb->Cur() >= 0 ? cb->ItemText(cb->Cur()) : std::string(), reinterpret_cast<char*>(lParam), wParam);
    case WM_GETTEXTLENGTH:
      if (cb->edit) return SendMessage(cb->edit, msg, wParam, lParam);
      return cb->Cur() >= 0 ? static_cast<LRESULT>(cb->ItemText(cb->Cur()).size()) : 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (cb->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      if (cb->edit) {
        // The edit takes the focus in place of the combo box. Its EN_SETFOCUS then sets `focused`
        // and sends CBN_SETFOCUS, so neither is done here.
        SetFocus(cb->edit);
        SendMessage(cb->edit, EM_SETSEL, 0, -1);
        return 0;
      }
      cb->focused = true;
      cb->Redraw();
      NotifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // The focus is just moving into the combo box's own edit; EN_KILLFOCUS reports the real
      // loss.
      if (cb->edit) return 0;
      cb->focused = false;
      cb->CloseUp(false);
      // CloseUp notifies the parent, which may destroy the combo box and free cb.
      if (!IsWindow(hwnd)) return 0;
      cb->Redraw();
      NotifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lParam);
      WORD code = HIWORD(wParam);
      if (from && from == cb->edit) {
        switch (code) {
          case EN_CHANGE:
            if (!cb->settingText) NotifyParent(hwnd, CBN_EDITCHANGE);
            break;
          case EN_UPDATE:
            if (!cb->settingText) NotifyParent(hwnd, CBN_EDITUPDATE);
            break;
          case EN_SETFOCUS:
            cb->focused = true;
            cb->Redraw();
            NotifyParent(hwnd, CBN_SETFOCUS);
            break;
          case EN_KILLFOCUS:
            cb->focused = false;
            cb->CloseUp(false);
            if (IsWindow(hwnd)) NotifyParent(hwnd, CBN_KILLFOCUS);
            break;
          default: break;
        }
      } else if (from && from == cb->list) {
        if (code == LBN_SELCHANGE) {
          // The field is brought up to date first, so a parent that reads the text in its
          // CBN_SELCHANGE handler gets the new item.
          cb->ShowSel();
          NotifyParent(hwnd, CBN_SELCHANGE);
        }
      }
      return 0;
    }
    // Sent by the list with the picked item in wParam. In the simple style an lParam of 1 is
    // reported as a double click.
    case kListPicked:
      if (lParam == 1 && cb->Simple()) {
        NotifyParent(hwnd, CBN_DBLCLK);
        return 0;
      }
      // Selected before closing, since CloseUp compares the current item with selAtDrop.
      SendMessage(cb->list, LB_SETCURSEL, wParam, 0);
      cb->CloseUp(true);
      return 0;
    case kListCancel:
      cb->CloseUp(false);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (cb->Key(wParam, msg == WM_SYSKEYDOWN || (lParam & KF_ALTDOWN_BIT))) return 0;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CHAR: {
      if (!cb->DropList() || wParam < 0x20) return 0;
      std::string s = Utf8Encode(static_cast<UINT>(wParam));
      // The search starts after the current item and wraps round, so repeating a letter steps
      // through the items that begin with it: with Apple, Avocado and Banana, A moves from Apple
      // to Avocado and then back to Apple.
      int i = static_cast<int>(SendMessage(cb->list, LB_FINDSTRING, static_cast<WPARAM>(cb->Cur()), reinterpret_cast<LPARAM>(s.c_str())));
      if (i >= 0) cb->SelectByPerson(i);
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (!cb->dropped && cb->OwnsFocus()) {
        // One wheel message moves one item whatever its delta, and a positive delta, away from the
        // person, moves up.
        cb->Key(GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? VK_UP : VK_DOWN, false);
        return 0;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!cb->OwnsFocus()) SetFocus(hwnd);
      // The focus change may have led a handler to destroy the window, so cb is not touched before
      // this test.
      if (!IsWindow(hwnd)) return 0;
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT b = cb->ButtonRect();
      // A drop-down list opens from a click anywhere in the field, a drop-down with an edit only
      // from its button.
      if (cb->DropList() || PtInRect(&b, p)) {
        if (cb->dropped) cb->CloseUp(true);
        else cb->Drop();
      }
      return 0;
    }
    case CB_ADDSTRING: return SendMessage(cb->list, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return SendMessage(cb->list, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
      LRESULT r = SendMessage(cb->list, LB_DELETESTRING, wParam, lParam);
      cb->Redraw();
      return r;
    }
    case CB_RESETCONTENT:
      SendMessage(cb->list, LB_RESETCONTENT, 0, 0);
      if (cb->edit) {
        cb->settingText = true;
        SetWindowText(cb->edit, "");
        cb->settingText = false;
      }
      cb->Redraw();
      return CB_OKAY;
    case CB_GETCOUNT: return SendMessage(cb->list, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return cb->Cur();
    case CB_SETCURSEL: {
      LRESULT r = SendMessage(cb->list, LB_SETCURSEL, wParam, 0);
      // The field follows, but no CBN_SELCHANGE is sent for a change by the program. An index of
      // -1 clears the selection and the edit.
      cb->ShowSel();
      return r;
    }
    case CB_GETLBTEXT: return SendMessage(cb->list, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return SendMessage(cb->list, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return SendMessage(cb->list, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return SendMessage(cb->list, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
      LRESULT r = SendMessage(cb->list, LB_SELECTSTRING, wParam, lParam);
      // When no item matches, the field keeps its text.
      if (r >= 0) cb->ShowSel();
      return r;
    }
    case CB_GETITEMDATA: return SendMessage(cb->list, LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA: return SendMessage(cb->list, LB_SETITEMDATA, wParam, lParam);
    case CB_GETTOPINDEX: return SendMessage(cb->list, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX: return SendMessage(cb->list, LB_SETTOPINDEX, wParam, 0);
    case CB_INITSTORAGE: return SendMessage(cb->list, LB_INITSTORAGE, wParam, lParam);
    case CB_GETITEMHEIGHT:
      // Item -1 stands for the selection field; other values go to the list.
      if (static_cast<int>(wParam) == -1) return cb->fieldHeight;
      return SendMessage(cb->list, LB_GETITEMHEIGHT, wParam, 0);
    case CB_SETITEMHEIGHT:
      if (static_cast<int>(wParam) == -1) {
        int h = LOWORD(lParam);
        if (h <= 0) return CB_ERR;
        cb->fieldHeight = h;
        // A drop-down window's height follows its field; a simple one keeps its size, and Layout
        // divides it anew between field and list.
        if (!cb->Simple()) {
          RECT wr;
          GetWindowRect(hwnd, &wr);
          SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, cb->TotalField(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        cb->Layout();
        cb->Redraw();
        return 0;
      }
      return SendMessage(cb->list, LB_SETITEMHEIGHT, wParam, lParam);
    case CB_SHOWDROPDOWN:
      if (wParam) cb->Drop();
      else cb->CloseUp(false);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return cb->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT wr;
      GetWindowRect(hwnd, &wr);
      // While open, the real list rectangle is joined to the window's. While closed, the height is
      // worked out: 3 items of 13 with no height asked for add 3 * 13 + 2 = 41 below the window.
      if (cb->dropped) {
        RECT lr;
        GetWindowRect(cb->list, &lr);
        wr.right = std::max(wr.right, lr.right);
        wr.bottom = std::max(wr.bottom, lr.bottom);
      } else if (!cb->Simple()) {
        int ih = static_cast<int>(SendMessage(cb->list, LB_GETITEMHEIGHT, 0, 0));
        wr.bottom += cb->droppedHeight > 0 ? cb->droppedHeight : ih * std::clamp(cb->Count(), 1, 8) + 2;
        wr.right = std::max<LONG>(wr.right, wr.left + cb->droppedWidth);
      }
      *reinterpret_cast<RECT*>(lParam) = wr;
      return TRUE;
    }
    case CB_GETDROPPEDWIDTH: {
      RECT wr;
      GetWindowRect(hwnd, &wr);
      return std::max<LRESULT>(cb->droppedWidth, wr.right - wr.left);
    }
    case CB_SETDROPPEDWIDTH:
      // Takes effect at the next drop; a list already open keeps its width.
      cb->droppedWidth = static_cast<int>(wParam);
      return cb->droppedWidth;
    case CB_SETEXTENDEDUI:
      cb->extendedUI = wParam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return cb->extendedUI;
    case CB_LIMITTEXT:
      if (!cb->edit) return CB_ERR;
      SendMessage(cb->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!cb->edit) return CB_ERR;
      return SendMessage(cb->edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
      if (!cb->edit) return CB_ERR;
      // Both ends are packed as signed 16-bit values, so 0xFFFF becomes -1: a start of 0 with an
      // end of -1 selects all the text.
      SendMessage(cb->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
                  static_cast<LPARAM>(static_cast<SHORT>(HIWORD(lParam))));
      return TRUE;
    case CB_GETCOMBOBOXINFO: {
      auto* info = reinterpret_cast<COMBOBOXINFO*>(lParam);
      if (!info) return FALSE;
      info->rcItem = cb->ItemRect();
      info->rcButton = cb->Simple() ? RECT{} : cb->ButtonRect();
      info->stateButton = cb->Simple() ? STATE_SYSTEM_INVISIBLE : (cb->dropped ? STATE_SYSTEM_PRESSED : 0);
      info->hwndCombo = hwnd;
      // A drop-down list has no edit and draws its own field, so the combo box itself is named as
      // the item window.
      info->hwndItem = cb->edit ? cb->edit : hwnd;
      info->hwndList = cb->list;
      return TRUE;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

BOOL GetComboBoxInfo(HWND combo, COMBOBOXINFO* info) {
  // 52 is the record's size where handles are four bytes; code written
  // for that platform may still pass it.
  if (!info || !IsWindow(combo) || (info->cbSize != sizeof(COMBOBOXINFO) && info->cbSize != 52)) return FALSE;
  // Asks through a message, so that the window procedure, which can reach the state, fills the
  // record in.
  return SendMessage(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
}

// Must run before the first combo box is created. Creating one also needs the "EDIT" and
// "ComboLBox" classes, because WM_CREATE fails when a part it needs cannot be made.
void RegisterComboBoxClass() {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = ComboProc;
  wc.cbWndExtra = kStateBytes;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "COMBOBOX";
  RegisterClass(&wc);
}
