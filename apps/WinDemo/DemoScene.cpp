/*
 * Draws a two-window scene through the Win32 calls alone. CreateDemoScene registers one window
 * class for each procedure, creates the framed window and then the panel it owns, and returns both
 * handles. From then on the two procedures do the work as the caller's message loop dispatches to
 * them.
 */
#include "DemoScene.h"

namespace {

LRESULT BackProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      HBRUSH b = CreateSolidBrush(kDemoBackColour);
      FillRect(dc, &r, b);
      // A brush made for one painting is released in it; otherwise each repaint would leave a
      // brush behind.
      DeleteObject(b);
      SetBkMode(dc, TRANSPARENT);
      RECT text{10, 10, r.right - 10, 60};
      DrawText(dc, "点菜单 — two windows of the window system", -1, &text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT FrontProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      HBRUSH b = CreateSolidBrush(kDemoFrontColour);
      FillRect(dc, &r, b);
      DeleteObject(b);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(255, 255, 255));
      DrawText(dc, "Drag me", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCHITTEST: {
      // The whole body moves the window, as a caption does.
      LRESULT hit = DefWindowProc(hwnd, msg, wParam, lParam);
      return hit == HTCLIENT ? HTCAPTION : hit;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

TDemoScene CreateDemoScene() {
  static bool registered = false;
  // Class names are registered once in a process, so a second scene reuses the classes of the
  // first.
  if (!registered) {
    registered = true;
    WNDCLASS back;
    back.lpfnWndProc = BackProc;
    back.hCursor = LoadCursor(nullptr, IDC_ARROW);
    back.lpszClassName = "DemoBack";
    RegisterClass(&back);
    WNDCLASS front;
    front.lpfnWndProc = FrontProc;
    front.hCursor = LoadCursor(nullptr, IDC_HAND);
    front.lpszClassName = "DemoFront";
    RegisterClass(&front);
  }
  TDemoScene s;
  s.Back = CreateWindowEx(0, "DemoBack", "Quilla window system", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 60, 480, 360,
                          nullptr, nullptr, nullptr, nullptr);
  // The panel covers x 360 to 660 and the framed window x 80 to 560, so they overlap by 200 pixels
  // across.
  s.Front = CreateWindowEx(WS_EX_TOOLWINDOW, "DemoFront", "", WS_POPUP | WS_VISIBLE, 360, 240, 300, 200, s.Back,
                           nullptr, nullptr, nullptr);
  // The region's right and bottom edges are exclusive, hence 301 by 201 for a 300 by 200 window.
  // Once set, the region belongs to the system and must not be deleted here.
  SetWindowRgn(s.Front, CreateRoundRectRgn(0, 0, 301, 201, 40, 40), TRUE);
  return s;
}
