// Message boxes: a modal window with an icon, the text wrapped to fit and a
// row of push buttons, drawn with the classic look. The owner is disabled
// while the box is open; Enter presses the focused button (the default one
// at first), Escape and the close box the cancel button where there is one,
// a button's mnemonic letter presses it, Tab and the arrows move between
// the buttons.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "win/WinInternal.h"

namespace {

// MessageBox and MessageBoxEx turn the classic type flags into a list of buttons and hand it to
// MessageBoxCustom, which lays out the box, creates its window and pumps messages until there is
// an answer. Input reaches BoxProc, which finds the Box through the window's user data and records
// the answer with Finish; the loop in MessageBoxCustom sees the done flag and takes the window
// down. LayoutBox must run before the window exists, since the window's size comes from it, and
// its rectangles then serve both painting and hit testing.
constexpr const char* kBoxClass = "#32770";
constexpr int kMargin = 11;
constexpr int kIconSize = 32;
constexpr int kButtonHeight = 23;
constexpr int kButtonMinWidth = 75;
constexpr int kButtonGap = 6;

struct Button {
  int id = 0;
  String text;
  // In client coordinates once LayoutBox has finished; between its two passes only the width, held
  // in right, means anything.
  RECT rect{};
};

// One box's state. It lives on the stack of MessageBoxCustom, so the window may refer to it only
// while that call is running.
struct Box {
  HWND hwnd = nullptr;
  String text;
  UINT icon = 0;
  std::vector<Button> buttons;
  // Index into buttons, not an id. It is clamped at the start and wrapped by SetBoxFocus, so it
  // can be used as a subscript whenever there are buttons.
  int focus = 0;
  int pressed = -1;  // the button held down by the mouse
  // Zero means that the box has no cancel button: Escape and WM_CLOSE then do nothing.
  int cancelId = 0;
  RECT textRect{};
  bool done = false;
  int result = 0;
};

Box* gBox = nullptr;  // the box being shown on this thread (innermost)

// Created on first use and shared by later boxes. LayoutBox measures with the same font that
// PaintBox draws with, which is what makes the text fit its rectangle.
HFONT BoxFont() {
  static HFONT font = nullptr;
  if (!font) {
    NONCLIENTMETRICS ncm;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    font = CreateFontIndirect(&ncm.lfMessageFont);
  }
  return font;
}

// Returns the upper-case letter after the first single '&', or 0 when there is none or it is not
// ASCII. A doubled '&' stands for a literal one and is skipped as a pair: in "&&A&b" the scan
// passes both leading signs and returns 'B'. The loop stops one short of the end, so a trailing
// '&' has no letter to read.
int Mnemonic(const String& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    auto c = static_cast<unsigned char>(text[i + 1]);
    return c < 0x80 ? std::toupper(c) : 0;
  }
  return 0;
}

// Only records the answer, and the first one wins. The window stays until the loop in
// MessageBoxCustom notices the flag, so handlers may go on using the box after this call.
void Finish(Box* box, int id) {
  if (box->done || id == 0) return;  // a button with id 0 does not close the box
  box->done = true;
  box->result = id;
}

// The four classic icons, drawn with shapes.
void DrawBoxIcon(HDC dc, UINT icon, int x, int y) {
  auto fill = [&](COLORREF inside, COLORREF edge, auto shape) {
    HBRUSH b = CreateSolidBrush(inside);
    HPEN p = CreatePen(PS_SOLID, 1, edge);
    HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
    shape();
    // The old objects go back into the DC first, because a brush or pen must not be deleted while
    // it is selected.
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(b);
    DeleteObject(p);
  };
  auto glyph = [&](const char* text, COLORREF color, int height) {
    LOGFONT lf{};
    // A negative height asks GDI for the character height; a positive one would mean the cell
    // height, with its internal leading.
    lf.lfHeight = -height;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::snprintf(lf.lfFaceName, sizeof(lf.lfFaceName), "%s", "Times New Roman");
    HFONT f = CreateFontIndirect(&lf);
    HGDIOBJ of = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    RECT r{x, y, x + kIconSize, y + kIconSize};
    DrawText(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, of);
    DeleteObject(f);
  };
  switch (icon & MB_ICONMASK) {
    case MB_ICONHAND:
      fill(RGB(0xE0, 0x10, 0x10), RGB(0x80, 0, 0), [&] { Ellipse(dc, x, y, x + kIconSize, y + kIconSize); });
      {
        HPEN p = CreatePen(PS_SOLID, 4, RGB(255, 255, 255));
        HGDIOBJ op = SelectObject(dc, p);
        MoveToEx(dc, x + 10, y + 10, nullptr);
        LineTo(dc, x + 22, y + 22);
        MoveToEx(dc, x + 22, y + 10, nullptr);
        LineTo(dc, x + 10, y + 22);
        SelectObject(dc, op);
        DeleteObject(p);
      }
      break;
    case MB_ICONEXCLAMATION: {
      POINT tri[3] = {{x + kIconSize / 2, y + 1}, {x + kIconSize - 1, y + kIconSize - 3}, {x + 1, y + kIconSize - 3}};
      fill(RGB(0xFF, 0xE0, 0x00), RGB(0, 0, 0), [&] { Polygon(dc, tri, 3); });
      RECT r{x, y + 6, x + kIconSize, y + kIconSize - 2};
      (void)r;
      glyph("!", RGB(0, 0, 0), 22);
      break;
    }
    case MB_ICONASTERISK:
      fill(RGB(255, 255, 255), RGB(0x00, 0x00, 0xC0), [&] { Ellipse(dc, x, y, x + kIconSize, y + kIconSize); });
      glyph("i", RGB(0x00, 0x00, 0xC0), 24);
      break;
    case MB_ICONQUESTION:
      fill(RGB(255, 255, 255), RGB(0x00, 0x00, 0xC0), [&] { Ellipse(dc, x, y, x + kIconSize, y + kIconSize); });
      glyph("?", RGB(0x00, 0x00, 0xC0), 24);
      break;
    // Other icon values draw nothing, though LayoutBox has still set the icon's space aside.
    default:
      break;
  }
}

void PaintBox(Box* box, HDC dc) {
  RECT client;
  GetClientRect(box->hwnd, &client);
  // GDI's convention for passing a system colour as a brush is its index plus one, so that index 0
  // is not taken for a null handle. The whole client area is filled here because WM_ERASEBKGND
  // leaves it alone.
  FillRect(dc, &client, reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1)));
  if (box->icon & MB_ICONMASK) DrawBoxIcon(dc, box->icon, kMargin, kMargin);
  HGDIOBJ old = SelectObject(dc, BoxFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  RECT t = box->textRect;
  // These flags must match the ones LayoutBox measures with, apart from DT_CALCRECT, or the lines
  // would wrap differently from the rectangle made for them. DT_NOPREFIX shows an '&' in the
  // message as it is; the button labels leave it out, so theirs underlines the mnemonic.
  DrawText(dc, box->text.c_str(), -1, &t, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_EDITCONTROL);
  for (std::size_t i = 0; i < box->buttons.size(); ++i) {
    const Button& b = box->buttons[i];
    bool focused = static_cast<int>(i) == box->focus && GetFocus() == box->hwnd;
    // The outline follows the focus, so the outlined button is the one Enter presses.
    bool isDefault = static_cast<int>(i) == box->focus;
    bool down = static_cast<int>(i) == box->pressed;
    RECT r = b.rect;
    if (isDefault) {
      // The default button's black outline.
      FrameRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      InflateRect(&r, -1, -1);
    }
    if (down) {
      FrameRect(dc, &r, reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNSHADOW + 1)));
      RECT in = r;
      InflateRect(&in, -1, -1);
      FillRect(dc, &in, reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1)));
    } else {
      DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    RECT tr = r;
    if (down) OffsetRect(&tr, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawText(dc, b.text.c_str(), -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (focused) {
      RECT f = r;
      InflateRect(&f, -4, -4);
      DrawFocusRect(dc, &f);
    }
  }
  SelectObject(dc, old);
}

int ButtonAt(Box* box, POINT client) {
  for (std::size_t i = 0; i < box->buttons.size(); ++i)
    if (win::Contains(box->buttons[i].rect, client)) return static_cast<int>(i);
  return -1;
}

void SetBoxFocus(Box* box, int index) {
  int n = static_cast<int>(box->buttons.size());
  if (n == 0) return;
  // Wraps both ways. The second step is needed because % keeps the sign in C++: with three
  // buttons, -1 gives -1, then 2, and 2 stays; 3 gives 0.
  box->focus = ((index % n) + n) % n;
  InvalidateRect(box->hwnd, nullptr, FALSE);
}

Box* BoxOf(HWND hwnd) { return reinterpret_cast<Box*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)); }

LRESULT BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Box* box = BoxOf(hwnd);
  // There is no Box yet for messages sent while CreateWindowEx runs, and none again once the
  // pointer is cleared before the window is destroyed.
  if (!box) return DefWindowProc(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      PaintBox(box, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background as erased, since PaintBox fills it; erasing here too would only add
      // flicker.
      return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_GETDLGCODE:
      // Asks for Enter, Escape, Tab and the arrows to be left to this window, which handles them
      // itself in WM_KEYDOWN.
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_RETURN:
        case VK_SPACE:
          if (!box->buttons.empty()) Finish(box, box->buttons[static_cast<std::size_t>(box->focus)].id);
          return 0;
        case VK_ESCAPE:
          if (box->cancelId) Finish(box, box->cancelId);
          return 0;
        case VK_TAB:
          SetBoxFocus(box, box->focus + ((GetKeyState(VK_SHIFT) < 0) ? -1 : 1));
          return 0;
        case VK_RIGHT:
        case VK_DOWN:
          SetBoxFocus(box, box->focus + 1);
          return 0;
        case VK_LEFT:
        case VK_UP:
          SetBoxFocus(box, box->focus - 1);
          return 0;
        default:
          break;
      }
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR: {
      int key = wParam < 0x80 ? std::toupper(static_cast<int>(wParam)) : 0;
      // Zero must not be compared: Mnemonic also returns 0 for a label without a letter, so an
      // unmatched key would press the first such button. When two labels share a letter, the
      // earlier button wins.
      if (key)
        for (const Button& b : box->buttons)
          if (Mnemonic(b.text) == key) {
            Finish(box, b.id);
            return 0;
          }
      // Alt combinations that press no button go on to the default handling, which includes the
      // system menu.
      if (msg == WM_SYSCHAR) return DefWindowProc(hwnd, msg, wParam, lParam);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      int i = ButtonAt(box, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (i >= 0) {
        box->pressed = i;
        box->focus = i;
        // With the capture held, the release arrives here even when the mouse has left the window,
        // so the button cannot stay drawn as pressed.
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      int i = ButtonAt(box, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      int was = box->pressed;
      box->pressed = -1;
      if (GetCapture() == hwnd) ReleaseCapture();
      InvalidateRect(hwnd, nullptr, FALSE);
      // Counts as a press only when the mouse went down and up on the same button. Down on button
      // 0 and up on button 1 answers nothing, but the focus stays on 0.
      if (i >= 0 && i == was) Finish(box, box->buttons[static_cast<std::size_t>(i)].id);
      return 0;
    }
    case WM_CLOSE:
      if (box->cancelId) Finish(box, box->cancelId);
      // Not passed on, because the default handling of WM_CLOSE destroys the window.
      // MessageBoxCustom does that itself after the loop.
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void RegisterBoxClass() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASS wc;
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = BoxProc;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kBoxClass;
  RegisterClass(&wc);
}

// Lays the box out: text and icon on top, the buttons centred below.
SIZE LayoutBox(Box* box, const char* caption) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, BoxFont());
  const bool hasIcon = (box->icon & MB_ICONMASK) != 0;
  // Text wraps at five eighths of the screen width, but at no less than 200 pixels: a 1920 pixel
  // screen gives 1200.
  const int maxText = std::max(200, GetSystemMetrics(SM_CXSCREEN) * 5 / 8);
  RECT t{0, 0, maxText, 0};
  // Empty text is measured as a space, so that the text area still has the height of a line.
  DrawText(dc, box->text.empty() ? " " : box->text.c_str(), -1, &t,
           DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_EDITCONTROL);
  int textW = t.right - t.left, textH = t.bottom - t.top;
  int textX = hasIcon ? kMargin + kIconSize + 12 : kMargin + 4;
  int textY = kMargin;
  // Text shorter than the icon is centred against it: a height of 16 starts at 11 + (32 - 16) / 2
  // = 19.
  if (hasIcon && textH < kIconSize) textY = kMargin + (kIconSize - textH) / 2;
  box->textRect = {textX, textY, textX + textW, textY + textH};
  // The top of the button row, below the lower of icon and text. With an icon and that 16 pixel
  // line it is max(43, 35) + 15 = 58.
  int contentBottom = std::max(hasIcon ? kMargin + kIconSize : 0, textY + textH) + kMargin + 4;
  int rowWidth = 0;
  for (Button& b : box->buttons) {
    RECT c{0, 0, 0, 0};
    DrawText(dc, b.text.c_str(), -1, &c, DT_CALCRECT | DT_SINGLELINE);
    int w = std::max(kButtonMinWidth, static_cast<int>(c.right - c.left) + 16);
    // Only the width is known in this pass; the position has to wait until the whole row has been
    // measured and the box's width settled.
    b.rect = {0, 0, w, kButtonHeight};
    rowWidth += w;
  }
  if (!box->buttons.empty()) rowWidth += kButtonGap * static_cast<int>(box->buttons.size() - 1);
  RECT cap{0, 0, 0, 0};
  DrawText(dc, caption, -1, &cap, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The widest of text, button row, caption and a fixed minimum decides. With text ending at 300,
  // one 75 pixel button and a 40 pixel caption, the candidates are 315, 97, 90 and 120; the box
  // gets 315 and the button starts at (315 - 75) / 2 = 120.
  int width = std::max({box->textRect.right + kMargin + 4, rowWidth + 2 * kMargin,
                        static_cast<int>(cap.right - cap.left) + 50, 120});
  int x = (width - rowWidth) / 2;
  for (Button& b : box->buttons) {
    int w = b.rect.right;
    b.rect = {x, contentBottom, x + w, contentBottom + kButtonHeight};
    x += w + kButtonGap;
  }
  return SIZE{width, contentBottom + kButtonHeight + kMargin};
}

// The answer of a box closed without one (the program ending): its cancel
// button, else No, else its last button.
int Unanswered(const MSGBOXCUSTOMPARAMS* p) {
  if (p->cancelId) return p->cancelId;
  for (int i = 0; i < p->buttonCount; ++i)
    if (p->buttons[i].id == IDNO) return IDNO;
  return p->buttons[p->buttonCount - 1].id;
}

}  // namespace

// Blocks until the box is answered and returns the id of the chosen button. It returns 0 when
// there are no buttons to show or the window cannot be created.
int MessageBoxCustom(const MSGBOXCUSTOMPARAMS* p) {
  if (!p || p->buttonCount <= 0 || !p->buttons) return 0;
  // Nobody is left to answer once the session ends.
  if (win::SessionEnding()) return Unanswered(p);
  RegisterBoxClass();
  Box box;
  box.text = p->text ? p->text : "";
  box.icon = p->icon;
  box.cancelId = p->cancelId;
  for (int i = 0; i < p->buttonCount; ++i) box.buttons.push_back({p->buttons[i].id, p->buttons[i].text ? p->buttons[i].text : "", {}});
  box.focus = std::clamp(p->defaultIndex, 0, p->buttonCount - 1);
  const char* caption = p->caption ? p->caption : "错误";
  SIZE client = LayoutBox(&box, caption);

  // The owner is the top-level window of the one given.
  HWND owner = p->owner && IsWindow(p->owner) ? GetAncestor(p->owner, GA_ROOT) : nullptr;
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
  DWORD exStyle = WS_EX_DLGMODALFRAME | (p->topMost ? WS_EX_TOPMOST : 0);
  // An owned box stacks above its owner, top-most with it when it is. A box
  // without one, opened while a top-most window is active, must not open
  // under that window either.
  HWND active = GetActiveWindow();
  if (!owner && active && (GetWindowLongPtr(active, GWL_EXSTYLE) & WS_EX_TOPMOST)) exStyle |= WS_EX_TOPMOST;
  RECT frame{0, 0, client.cx, client.cy};
  // Grows the client size from LayoutBox to the size of the whole window. The frame depends on the
  // styles, so exStyle has to be final by now.
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  int x = p->x, y = p->y;
  // A negative coordinate asks for centring, over the owner if it is visible and not minimised,
  // else on the screen. Coordinates given by the caller are used as they are.
  if (x < 0 || y < 0) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &area);
    x = area.left + (area.right - area.left - w) / 2;
    y = area.top + (area.bottom - area.top - h) / 2;
    // Keeps a centred box on the screen: on one 1024 wide, a 300 wide box over an owner spanning
    // 900 to 1300 would start at 950 and is moved to 724. The inner max keeps the upper bound from
    // falling below 0 when the box is larger than the screen, which std::clamp does not allow.
    x = std::clamp(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - w));
    y = std::clamp(y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - h));
  }
  HWND hwnd = CreateWindowEx(exStyle, kBoxClass, caption, style, x, y, w, h, owner, nullptr, nullptr, nullptr);
  if (!hwnd) return 0;
  box.hwnd = hwnd;
  SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
  // The box paints its text itself; a hidden static child (item 0xFFFF, as
  // dialog boxes keep their text) holds it too, so that whoever reads the
  // box's parts finds the message. Without the control library's static
  // class there is no such child, and nothing else changes.
  CreateWindowEx(0, "STATIC", box.text.c_str(), WS_CHILD, 0, 0, 0, 0, hwnd, reinterpret_cast<HMENU>(0xFFFF),
                 nullptr, nullptr);
  // The greyed close box matches BoxProc, which ignores WM_CLOSE when there is no cancel id.
  if (!box.cancelId) EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_GRAYED);

  // An owner that was already disabled, by an outer box for instance, must stay so afterwards;
  // only what this call disabled is enabled again.
  bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  Box* outer = gBox;
  gBox = &box;
  ShowWindow(hwnd, SW_SHOW);
  SetActiveWindow(hwnd);
  SetFocus(hwnd);
  if (p->icon & MB_ICONMASK) MessageBeep(p->icon & MB_ICONMASK);

  bool idle = false;
  // The end of the session (SIGTERM, a lost display) ends the box as
  // unanswered, whether or not a window of the program turns it into a quit.
  while (!box.done && IsWindow(hwnd) && !win::SessionEnding()) {
    MSG m;
    // No window filter, so the thread's other windows keep painting and getting their timers while
    // the box waits.
    if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (!idle && owner && IsWindow(owner)) {
        idle = true;
        // Sent once each time the queue runs empty. The queue is then looked at again before
        // waiting, since the owner's handler may have posted something or ended the box; the next
        // message taken out rearms it.
        SendMessage(owner, WM_ENTERIDLE, MSGF_MESSAGEBOX, reinterpret_cast<LPARAM>(hwnd));
        continue;
      }
      WaitMessage();
      continue;
    }
    idle = false;
    if (m.message == WM_QUIT) {
      // Put back for the loop outside this one, which has to see the quit as well. The box itself
      // ends as unanswered.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  gBox = outer;
  // The owner comes back before the box goes, so that it takes the activation.
  if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(hwnd)) {
    // Cleared first, so that messages sent during the destruction go to the default handling and
    // not to the Box.
    SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }
  if (owner && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
  // No answer was recorded if the loop ended through a quit, the end of the session or the window
  // being destroyed from elsewhere.
  return box.done ? box.result : Unanswered(p);
}

namespace {

struct Captions {
  const char* ok;
  const char* cancel;
  const char* abort;
  const char* retry;
  const char* ignore;
  const char* yes;
  const char* no;
  const char* tryAgain;
  const char* cont;
  const char* help;
};

// Filled by position, so the order must follow the fields of Captions. The bracketed Latin letters
// give these labels an ASCII mnemonic that Mnemonic can return.
constexpr Captions kChinese{"确定", "取消", "中止(&A)", "重试(&R)", "忽略(&I)", "是(&Y)", "否(&N)", "重试(&T)", "继续(&C)", "帮助"};
constexpr Captions kEnglish{"OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&Yes", "&No", "&Try Again", "&Continue", "Help"};

}  // namespace

int MessageBoxEx(HWND hwnd, const char* text, const char* caption, UINT type, WORD languageId) {
  // Any primary language but English gets the Chinese labels, including the neutral one that
  // MessageBox passes.
  const Captions& c = PRIMARYLANGID(languageId) == LANG_ENGLISH ? kEnglish : kChinese;
  std::vector<MSGBOXBUTTON> buttons;
  // Stays 0 for Abort/Retry/Ignore and Yes/No, so those boxes can only be left through one of
  // their buttons.
  int cancelId = 0;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      buttons = {{IDOK, c.ok}, {IDCANCEL, c.cancel}};
      cancelId = IDCANCEL;
      break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{IDABORT, c.abort}, {IDRETRY, c.retry}, {IDIGNORE, c.ignore}};
      break;
    case MB_YESNOCANCEL:
      buttons = {{IDYES, c.yes}, {IDNO, c.no}, {IDCANCEL, c.cancel}};
      cancelId = IDCANCEL;
      break;
    case MB_YESNO:
      buttons = {{IDYES, c.yes}, {IDNO, c.no}};
      break;
    case MB_RETRYCANCEL:
      buttons = {{IDRETRY, c.retry}, {IDCANCEL, c.cancel}};
      cancelId = IDCANCEL;
      break;
    case MB_CANCELTRYCONTINUE:
      buttons = {{IDCANCEL, c.cancel}, {IDTRYAGAIN, c.tryAgain}, {IDCONTINUE, c.cont}};
      cancelId = IDCANCEL;
      break;
    default:
      buttons = {{IDOK, c.ok}};
      // A lone OK button doubles as the cancel button, so Escape and the close box work there too.
      cancelId = IDOK;
      break;
  }
  if (type & MB_HELP) buttons.push_back({IDHELP, c.help});
  MSGBOXCUSTOMPARAMS p;
  p.owner = hwnd;
  p.text = text;
  p.caption = caption;
  p.icon = type & MB_ICONMASK;
  // Points into the vector, so every button must have been added by now and the vector must
  // outlive the call.
  p.buttons = buttons.data();
  p.buttonCount = static_cast<int>(buttons.size());
  // The default button's number sits in bits 8 and up: MB_DEFBUTTON3 is 0x200, which gives index
  // 2. With only two buttons it is lowered to 1.
  p.defaultIndex = std::min(static_cast<int>((type & MB_DEFMASK) >> 8), p.buttonCount - 1);
  p.cancelId = cancelId;
  p.topMost = (type & (MB_TOPMOST | MB_SYSTEMMODAL)) != 0;
  if (!hwnd && (type & MB_TASKMODAL)) {
    // Every top-level window of the thread waits for the answer.
    std::vector<HWND> disabled;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM l) -> BOOL {
          // Windows already disabled or hidden are left out, so that the loop after the answer
          // does not enable what was disabled before.
          if (IsWindowEnabled(w) && IsWindowVisible(w)) {
            reinterpret_cast<std::vector<HWND>*>(l)->push_back(w);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&disabled));
    // Done before the box is created, so the box itself is not among the windows disabled.
    for (HWND w : disabled) EnableWindow(w, FALSE);
    int r = MessageBoxCustom(&p);
    for (HWND w : disabled)
      if (IsWindow(w)) EnableWindow(w, TRUE);
    return r;
  }
  return MessageBoxCustom(&p);
}

int MessageBox(HWND hwnd, const char* text, const char* caption, UINT type) {
  return MessageBoxEx(hwnd, text, caption, type, LANG_NEUTRAL);
}
