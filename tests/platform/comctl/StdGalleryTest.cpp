/*
 * Builds one window full of standard controls in various states, paints it and saves it as a PNG
 * for a person to look at. The picture is then loaded again for two checks: that its width equals
 * the window's, and that the selected list row has the system's highlight colour. Order matters:
 * states, focus and selection are set first, then messages are pumped and the screen composed, and
 * only then is the window saved.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "StdTestUtil.h"
#include "win/Display.h"

namespace {

// The standard controls in their normal, focused and disabled states, as a
// picture to look at; the checks only make sure the controls drew.
TEST(StdGallery, ClassicFormPicture) {
  HWND f = MakeHost(520, 330, "Standard controls");
  // The controls created through this helper share the id 100; nothing below looks one up by id,
  // only by the returned handle.
  auto add = [&](const char* cls, const char* text, DWORD style, int x, int y, int w, int h, DWORD ex = 0) {
    return MakeChild(f, cls, text, style, x, y, w, h, 100, ex);
  };
  add("STATIC", "&Name:", SS_LEFT, 10, 14, 60, 16);
  HWND name = add("EDIT", "Focused text", ES_AUTOHSCROLL | WS_TABSTOP, 70, 10, 140, 21, WS_EX_CLIENTEDGE);
  add("STATIC", "Disabled:", SS_LEFT, 10, 40, 60, 16);
  HWND off = add("EDIT", "Cannot edit", ES_AUTOHSCROLL, 70, 36, 140, 21, WS_EX_CLIENTEDGE);
  EnableWindow(off, FALSE);
  add("STATIC", "Password:", SS_LEFT, 10, 66, 60, 16);
  add("EDIT", "secret", ES_AUTOHSCROLL | ES_PASSWORD, 70, 62, 140, 21, WS_EX_CLIENTEDGE);
  add("EDIT", "A memo with several words that wrap onto more lines than fit, so that it scrolls.\r\nSecond paragraph.",
      ES_MULTILINE | WS_VSCROLL, 10, 90, 200, 60, WS_EX_CLIENTEDGE);
  add("BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 160, 75, 25);
  HWND dis = add("BUTTON", "Disabled", BS_PUSHBUTTON, 90, 160, 75, 25);
  EnableWindow(dis, FALSE);
  HWND c1 = add("BUTTON", "Checked", BS_AUTOCHECKBOX, 20, 213, 120, 18);
  SendMessage(c1, BM_SETCHECK, BST_CHECKED, 0);
  HWND c2 = add("BUTTON", "Grayed", BS_AUTO3STATE, 20, 233, 120, 18);
  SendMessage(c2, BM_SETCHECK, BST_INDETERMINATE, 0);
  HWND c3 = add("BUTTON", "Disabled", BS_AUTOCHECKBOX, 20, 253, 120, 18);
  EnableWindow(c3, FALSE);
  HWND r1 = add("BUTTON", "Radio on", BS_AUTORADIOBUTTON | WS_GROUP, 20, 273, 90, 18);
  SendMessage(r1, BM_SETCHECK, BST_CHECKED, 0);
  add("BUTTON", "Radio off", BS_AUTORADIOBUTTON, 110, 273, 90, 18);
  // After its controls, so that it lies under them in the sibling order.
  add("BUTTON", "Options", BS_GROUPBOX, 10, 195, 200, 100);
  add("STATIC", "", SS_ETCHEDHORZ, 10, 300, 200, 2);

  HWND list = add("LISTBOX", "", LBS_NOTIFY | WS_VSCROLL, 230, 10, 130, 120, WS_EX_CLIENTEDGE);
  // The temporary string lives until SendMessage returns, so its pointer stays valid for the whole
  // call.
  for (int i = 0; i < 12; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("Item " + std::to_string(i)).c_str()));
  SendMessage(list, LB_SETCURSEL, 2, 0);
  // A drop-down combo box's height of 150 includes its list. Closed it takes far less, which is
  // why the next one can sit only 30 pixels lower.
  HWND combo = add("COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL, 230, 140, 130, 150);
  for (const char* s : {"菜单", "Drinks", "Desserts"}) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  HWND edcombo = add("COMBOBOX", "Editable", CBS_DROPDOWN | WS_VSCROLL, 230, 170, 130, 150);
  (void)edcombo;
  HWND offcombo = add("COMBOBOX", "", CBS_DROPDOWNLIST, 230, 200, 130, 150);
  SendMessage(offcombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Disabled"));
  SendMessage(offcombo, CB_SETCURSEL, 0, 0);
  EnableWindow(offcombo, FALSE);
  HWND hs = add("SCROLLBAR", "", SBS_HORZ, 230, 235, 130, 17);
  SendMessage(hs, SBM_SETRANGE, 0, 10);
  SendMessage(hs, SBM_SETPOS, 3, TRUE);
  add("SCROLLBAR", "", SBS_VERT, 380, 10, 17, 120);
  add("STATIC", "Sunken static", SS_CENTER | SS_SUNKEN, 230, 262, 130, 20);
  add("STATIC", "", SS_ETCHEDFRAME, 380, 140, 120, 60);

  SetFocus(name);
  // Selects "Focused", the first 7 characters, so that the picture shows a selection in the edit
  // that has the focus.
  SendMessage(name, EM_SETSEL, 0, 7);
  Pump();
  ComposeScreen();
  // The file name is fixed, so each run writes to the same picture.
  std::string file = std::string(QUILLA_TEST_TMP) + "/StdGallery.png";
  ASSERT_TRUE(SaveWindowPng(f, file));
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(LoadPngPixels(file, &px, &w, &h));
  RECT wr;
  GetWindowRect(f, &wr);
  // The picture covers the whole window with its frame, so its size is compared with the window
  // rectangle, not the client area.
  EXPECT_EQ(w, wr.right - wr.left);
  // The selected list item is painted in the highlight colour.
  POINT p = ScreenOf(list, 40, 0);
  RECT ir;
  SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&ir));
  // Half way down row 2. At x = 40 the point has to hit the row's background and not a letter of
  // "Item 2".
  p.y += (ir.top + ir.bottom) / 2;
  COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
  // Pixels are stored row by row from the window's top left corner, so the screen point is first
  // made relative to that corner.
  std::uint32_t got = px[static_cast<std::size_t>((p.y - wr.top) * w + (p.x - wr.left))];
  // A COLORREF keeps red in its lowest byte, while the picture's pixels keep blue there, so the
  // colour is rebuilt the other way round. RGB(0, 120, 215), for example, is 0x00D77800 as a
  // COLORREF and 0x0078D7 here. The mask drops the top byte, which holds no colour.
  EXPECT_EQ(got & 0xFFFFFF, (static_cast<std::uint32_t>(GetRValue(hl)) << 16) | (GetGValue(hl) << 8) | GetBValue(hl));
  // This test has no fixture with a TearDown, so it removes its windows itself.
  DestroyAll();
}

}  // namespace
