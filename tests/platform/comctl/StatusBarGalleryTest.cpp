// A picture of the bar controls in their normal, focused and disabled
// states, saved for a person to look at, with a few pixels checked.
#include <gtest/gtest.h>

#include "BarsTestUtil.h"
#include "comctl/ProgressApi.h"
#include "comctl/StatusBarApi.h"
#include "comctl/TabControlApi.h"
#include "comctl/TrackBarApi.h"
#include "comctl/UpDownApi.h"
#include "win/Display.h"

namespace {

// Stands in for an edit field beside the up-down: it paints its own window text in a sunken frame,
// so the number that the up-down writes there shows in the picture.
LRESULT GalleryBuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    // BF_ADJUST shrinks the rectangle to the inside of the edge, so the fill after it does not
    // paint over the frame.
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    char text[32];
    GetWindowText(hwnd, text, sizeof text);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    r.left += 2;
    DrawText(dc, text, -1, &r, DT_SINGLELINE | DT_VCENTER);
    // The device context gets its old font back before EndPaint gives it up.
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
    return 0;
  }
  // New text does not repaint a window by itself. The message still goes on to DefWindowProc,
  // which stores the text, and the painting comes later and finds it there.
  if (msg == WM_SETTEXT) InvalidateRect(hwnd, nullptr, TRUE);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(BarsGallery, ClassicLookInEveryState) {
  HWND top = BarsParent(640, 520);
  WNDCLASS wc;
  wc.lpfnWndProc = GalleryBuddyProc;
  wc.lpszClassName = "BarsGalleryBuddy";
  RegisterClass(&wc);
  SetWindowText(top, "Bars");
  const char* names[3] = {"normal", "focused", "disabled"};
  HWND focusTab = nullptr, focusTrack = nullptr;
  std::vector<HWND> disabled;
  // One column for each state, starting at x = 10, 220 and 430. The states themselves are set
  // after the loop.
  for (int col = 0; col < 3; ++col) {
    int x = 10 + col * 210;
    HWND tab = BarsChild(top, WC_TABCONTROL, WS_TABSTOP, {x, 10, x + 200, 110}, 10 + col);
    for (const char* t : {"常规", "Advanced", names[col]}) {
      TCITEM item;
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<char*>(t);
      // An index beyond the last tab appends, so 9 keeps the labels in the order of the list.
      SendMessage(tab, TCM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&item));
    }
    SendMessage(tab, TCM_SETCURSEL, 1, 0);
    HWND smooth = BarsChild(top, PROGRESS_CLASS, PBS_SMOOTH, {x, 120, x + 200, 138});
    SendMessage(smooth, PBM_SETPOS, 40 + col * 20, 0);
    HWND blocks = BarsChild(top, PROGRESS_CLASS, 0, {x, 144, x + 200, 162});
    SendMessage(blocks, PBM_SETPOS, 60, 0);
    HWND track = BarsChild(top, TRACKBAR_CLASS, TBS_AUTOTICKS | WS_TABSTOP, {x, 170, x + 200, 205});
    SendMessage(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessage(track, TBM_SETPOS, TRUE, 3 + col);
    HWND buddy = BarsChild(top, "BarsGalleryBuddy", 0, {x, 215, x + 80, 237}, 30 + col, "0");
    // The rectangle matters little, since UDS_ALIGNRIGHT places the control at the right edge of
    // its buddy.
    HWND ud = BarsChild(top, UPDOWN_CLASS, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, {0, 0, 16, 22});
    // The order counts: the position is held to the range, and UDS_SETBUDDYINT can write it only
    // into a buddy that is already set.
    SendMessage(ud, UDM_SETRANGE32, 0, 99999);
    SendMessage(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    SendMessage(ud, UDM_SETPOS32, 0, 12345);
    HWND vtrack = BarsChild(top, TRACKBAR_CLASS, TBS_VERT | TBS_BOTH, {x + 150, 215, x + 190, 330});
    SendMessage(vtrack, TBM_SETPOS, TRUE, 30);
    HWND vprog = BarsChild(top, PROGRESS_CLASS, PBS_VERTICAL, {x + 110, 215, x + 128, 330});
    SendMessage(vprog, PBM_SETPOS, 70, 0);
    for (DWORD style : {TCS_BOTTOM, TCS_BUTTONS}) {
      int y = style == TCS_BOTTOM ? 340 : 410;
      HWND more = BarsChild(top, WC_TABCONTROL, style, {x, y, x + 200, y + (style == TCS_BOTTOM ? 60 : 26)});
      for (const char* t : {"One", "Two", "Three"}) {
        TCITEM item;
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(t);
        SendMessage(more, TCM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&item));
      }
      SendMessage(more, TCM_SETCURSEL, 1, 0);
      if (col == 2) disabled.push_back(more);
    }
    // Only one window can have the focus, so the middle column keeps its tab and its track bar for
    // two pictures, one with each focused.
    if (col == 1) {
      focusTab = tab;
      focusTrack = track;
    }
    if (col == 2)
      for (HWND h : {tab, smooth, blocks, track, buddy, ud, vtrack, vprog}) disabled.push_back(h);
  }
  // The empty rectangle is enough because a status bar places itself along the bottom of its
  // parent.
  HWND status = BarsChild(top, STATUSCLASSNAME, SBARS_SIZEGRIP, {0, 0, 0, 0}, 50);
  // These are the right edges of the parts, not their widths; -1 runs the last part to the end of
  // the bar.
  int edges[4] = {200, 330, 460, -1};
  SendMessage(status, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(edges));
  SendMessage(status, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("F1 帮助  F2 结账"));
  // The part number and the drawing flags share one parameter, and a leading tab centres the text.
  SendMessage(status, SB_SETTEXT, 1 | SBT_POPOUT, reinterpret_cast<LPARAM>("\tpop-out"));
  SendMessage(status, SB_SETTEXT, 2 | SBT_NOBORDERS, reinterpret_cast<LPARAM>("操作员:张三"));
  // For an owner-drawn part the last parameter is a value handed to the parent, not a string.
  SendMessage(status, SB_SETTEXT, 3 | SBT_OWNERDRAW, 1);
  for (HWND h : disabled) EnableWindow(h, FALSE);
  SetFocus(focusTab);
  BarsPump();
  String file = String(QUILLA_TEST_TMP) + "/bars-gallery.png";
  ASSERT_TRUE(SaveWindowPng(top, file));
  SetFocus(focusTrack);
  // The focus change has to be painted before the second picture is taken.
  BarsPump();
  ASSERT_TRUE(SaveWindowPng(top, String(QUILLA_TEST_TMP) + "/bars-gallery-track-focused.png"));

  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(LoadPngPixels(file, &px, &w, &h));
  EXPECT_GT(w, 600);
  // The owner-drawn status part shows the parent's green.
  RECT part;
  SendMessage(status, SB_GETRECT, 3, reinterpret_cast<LPARAM>(&part));
  // Sampling the middle of the part keeps clear of its borders and of the size grip in the corner.
  EXPECT_EQ(BarsPixel(status, (part.left + part.right) / 2, (part.top + part.bottom) / 2), RGB(0, 128, 0));
  DestroyWindow(top);
  BarsPump();
}

}  // namespace
