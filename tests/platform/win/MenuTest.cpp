/*
 * Exercises menus from lookup and editing through tracking, messages, drawing and the bar.
 * TrackPopupMenu runs its own loop and returns only once the menu closes, so a test either queues
 * input before the call or supplies it from a WM_ENTERIDLE handler, which runs while the menu is
 * open. Handlers() answers messages sent to a recorder window and Log() keeps what arrived; the
 * tests read both after the loop ends. A chosen command is posted, so Pump has to run before the
 * log is checked for it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "WinTestUtil.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

// None of the ids is 0, because 0 is what TPM_RETURNCMD returns for no choice. kSubA and kSubB are
// adjacent so that a radio group can name them as a range.
constexpr UINT kOpen = 101, kSave = 102, kGone = 103, kExit = 104, kSubA = 201, kSubB = 202;

// The fixed frame position and the item order of FilePopup are part of the contract here: tests
// compute hit points from the first and use positions 0 to 5 of the second.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRecorder();
    // Cleans before as well as after each test, so handlers and log entries are dealt with even if
    // something ran earlier without this fixture.
    CleanUp();
  }
  void TearDown() override { CleanUp(); }

  // The window covers x 40 to 440 and y 40 to 340 on the screen, and tests with literal
  // coordinates depend on that. Pump lets the creation messages through before the test goes on.
  HWND Frame(HMENU bar = nullptr) {
    HWND h = CreateWindowEx(0, "Recorder", "菜单", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300, nullptr, bar,
                            nullptr, nullptr);
    Pump();
    return h;
  }

  // 打开 / 保存 / (disabled) 作废 / - / 更多 > (子项甲, 子项乙) / 退出
  static HMENU FilePopup() {
    // Positions are 0 open, 1 save, 2 disabled, 3 separator, 4 submenu, 5 exit; the separator
    // counts, so there are six. The caller must destroy the menu or hand it to a bar, and the
    // submenu goes with it.
    HMENU m = CreatePopupMenu();
    // The & marks the mnemonic and the tab starts the shortcut column. Both stay in the stored
    // string, so GetMenuString gives them back unchanged.
    AppendMenu(m, MF_STRING, kOpen, "打开(&O)\tCtrl+O");
    AppendMenu(m, MF_STRING, kSave, "&Save");
    AppendMenu(m, MF_STRING | MF_GRAYED, kGone, "作废(&V)");
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    HMENU sub = CreatePopupMenu();
    AppendMenu(sub, MF_STRING, kSubA, "子项甲(&A)");
    AppendMenu(sub, MF_STRING | MF_CHECKED, kSubB, "子项乙(&B)");
    // With MF_POPUP the id argument carries the submenu's handle, so the item has no command id of
    // its own.
    AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "更多(&M)");
    AppendMenu(m, MF_STRING, kExit, "退出(&X)");
    return m;
  }

  // The strokes wait in the input queue until a menu loop or Pump reads them, so this can be
  // called before TrackPopupMenu.
  static void Keys(const std::vector<BYTE>& keys) {
    for (BYTE k : keys) SimulateKey(k);
  }

  // Looks at the whole log since it was last cleared and keeps arrival order, so a command sent
  // twice shows up twice.
  static std::vector<WPARAM> Commands(HWND h) {
    std::vector<WPARAM> out;
    for (const Seen& s : Log())
      if (s.hwnd == h && s.msg == WM_COMMAND) out.push_back(s.wParam);
    return out;
  }

  static POINT Center(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
};

// Lookups by command search the submenus as well, while positions count only the items of the menu
// given. The edits near the end shift positions, so their order matters.
TEST_F(MenuTest, ItemsAreFoundByCommandInSubmenusAndByPosition) {
  HMENU m = FilePopup();
  EXPECT_EQ(GetMenuItemCount(m), 6);
  EXPECT_EQ(GetMenuItemID(m, 0), kOpen);
  EXPECT_EQ(GetMenuItemID(m, 4), static_cast<UINT>(-1));  // a submenu
  HMENU sub = GetSubMenu(m, 4);
  ASSERT_NE(sub, nullptr);
  // For a submenu the state holds its item count in the second byte: two items give 0x200, joined
  // with MF_POPUP in the low byte.
  EXPECT_EQ(GetMenuState(m, 4, MF_BYPOSITION), (2u << 8) | MF_POPUP);
  EXPECT_EQ(GetMenuState(m, kSubB, MF_BYCOMMAND), MF_CHECKED);  // found inside the submenu
  EXPECT_EQ(GetMenuState(m, kGone, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION), MF_SEPARATOR);
  // A missing item gives all bits set, which can't be mistaken for an enabled, unchecked item,
  // whose state is 0.
  EXPECT_EQ(GetMenuState(m, 999, MF_BYCOMMAND), static_cast<UINT>(-1));

  char text[64];
  EXPECT_EQ(GetMenuString(m, kOpen, text, sizeof(text), MF_BYCOMMAND), static_cast<int>(strlen("打开(&O)\tCtrl+O")));
  EXPECT_STREQ(text, "打开(&O)\tCtrl+O");
  // A size of 4 leaves three bytes for text and one for the terminator, and the result doesn't
  // count the terminator.
  EXPECT_EQ(GetMenuString(m, kSubA, text, 4, MF_BYCOMMAND), 3);  // cut to the buffer

  // Both EnableMenuItem and CheckMenuItem return the state before the change, so each pair of
  // calls proves the first one took effect and then restores the item.
  EXPECT_EQ(EnableMenuItem(m, kGone, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(m, kGone, MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(m, 999, MF_GRAYED), static_cast<UINT>(-1));
  EXPECT_EQ(CheckMenuItem(m, kSubB, MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(m, kSubB, MF_CHECKED), MF_UNCHECKED);

  // The second item is checked at this point. Choosing the first within the range kSubA to kSubB
  // must clear it and turn the mark into a radio bullet.
  EXPECT_TRUE(CheckMenuRadioItem(sub, kSubA, kSubB, kSubA, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(sub, kSubA, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(GetMenuState(sub, kSubB, MF_BYCOMMAND) & MF_CHECKED, 0u);
  MENUITEMINFO mii;
  mii.fMask = MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfo(sub, kSubA, FALSE, &mii));
  EXPECT_TRUE(mii.fType & MFT_RADIOCHECK);

  // FALSE here names the item by command, while TRUE in the query asks for the answer as a
  // position: kExit is the sixth item, so 5.
  EXPECT_TRUE(SetMenuDefaultItem(m, kExit, FALSE));
  EXPECT_EQ(GetMenuDefaultItem(m, TRUE, 0), 5u);
  EXPECT_TRUE(InsertMenu(m, 1, MF_BYPOSITION | MF_STRING, 150, "新建(&N)"));
  EXPECT_EQ(GetMenuItemID(m, 1), 150u);
  EXPECT_TRUE(InsertMenu(m, kOpen, MF_BYCOMMAND | MF_STRING, 151, "前面"));  // before the item
  EXPECT_EQ(GetMenuItemID(m, 0), 151u);
  // The item is replaced where it stands: its id changes from 151 to 152 and position 0 stays the
  // same.
  EXPECT_TRUE(ModifyMenu(m, 151, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 152, "改了"));
  EXPECT_EQ(GetMenuItemID(m, 0), 152u);
  EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION), MF_GRAYED);
  DestroyMenu(m);
  EXPECT_FALSE(IsMenu(m));
  EXPECT_FALSE(IsMenu(sub));  // submenus go with their menu
}

// After RemoveMenu the submenu belongs to no menu and the caller has to destroy or attach it
// again. Removing one of six items leaves five, so the appended item lands at position 5, where
// DeleteMenu then finds it.
TEST_F(MenuTest, RemoveKeepsTheSubmenuAndDeleteDestroysIt) {
  HMENU m = FilePopup();
  HMENU sub = GetSubMenu(m, 4);
  EXPECT_TRUE(RemoveMenu(m, 4, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub));
  EXPECT_EQ(GetMenuItemCount(m), 5);
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "again");
  EXPECT_TRUE(DeleteMenu(m, 5, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_FALSE(DeleteMenu(m, 77, MF_BYCOMMAND));
  DestroyMenu(m);
}

TEST_F(MenuTest, ItemInfoRoundTrips) {
  HMENU m = CreatePopupMenu();
  MENUITEMINFO in;
  in.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_DATA;
  in.fType = MFT_STRING | MFT_RADIOCHECK;
  in.fState = MFS_CHECKED | MFS_DEFAULT;
  in.wID = 77;
  in.dwItemData = 0xABCD;
  char caption[] = "数据(&D)";
  in.dwTypeData = caption;
  ASSERT_TRUE(InsertMenuItem(m, 0, TRUE, &in));
  MENUITEMINFO out;
  // fMask picks the fields to be filled in. The first read goes by id and the second by position,
  // and both must reach the same item.
  out.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_DATA;
  out.dwTypeData = nullptr;
  ASSERT_TRUE(GetMenuItemInfo(m, 77, FALSE, &out));
  EXPECT_EQ(out.cch, strlen("数据(&D)"));  // no buffer: the length
  char buffer[32];
  out.dwTypeData = buffer;
  // cch is both input and output. After the length query it holds the bare text length, so it must
  // be set to the buffer size again or the terminator would have no room.
  out.cch = sizeof(buffer);
  ASSERT_TRUE(GetMenuItemInfo(m, 0, TRUE, &out));
  EXPECT_STREQ(buffer, "数据(&D)");
  EXPECT_EQ(out.fType, MFT_STRING | MFT_RADIOCHECK);
  EXPECT_EQ(out.fState, MFS_CHECKED | MFS_DEFAULT);
  EXPECT_EQ(out.wID, 77u);
  EXPECT_EQ(out.dwItemData, 0xABCDu);
  MENUITEMINFO change;
  change.fMask = MIIM_STATE;
  change.fState = MFS_GRAYED;
  ASSERT_TRUE(SetMenuItemInfo(m, 77, FALSE, &change));
  EXPECT_EQ(GetMenuState(m, 77, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  DestroyMenu(m);
}

// The frames have the same outer size, so any difference in client height is the room the bar
// takes.
TEST_F(MenuTest, MenuBarTakesRoomFromTheClientAreaAndGoesWithTheWindow) {
  HWND plain = Frame();
  RECT plainClient;
  GetClientRect(plain, &plainClient);
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(FilePopup()), "文件(&F)");
  AppendMenu(bar, MF_STRING, kExit, "退出(&X)");
  HWND h = Frame(bar);
  EXPECT_EQ(GetMenu(h), bar);
  RECT client;
  GetClientRect(h, &client);
  EXPECT_EQ(plainClient.bottom - client.bottom, GetSystemMetrics(SM_CYMENU));
  // WM_NCHITTEST takes screen coordinates. The window starts at 40, 40, so the point is 20 pixels
  // in from the left and just below the caption, inside the bar's row.
  LRESULT hit = SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(60, 40 + GetSystemMetrics(SM_CYCAPTION) + 8));
  EXPECT_EQ(hit, HTMENU);

  // SetMenu on the plain window gives it the same bar room; removing it gives it back.
  HMENU bar2 = CreateMenu();
  AppendMenu(bar2, MF_STRING, 1, "一");
  ASSERT_TRUE(SetMenu(plain, bar2));
  GetClientRect(plain, &client);
  EXPECT_EQ(plainClient.bottom - client.bottom, GetSystemMetrics(SM_CYMENU));
  ASSERT_TRUE(SetMenu(plain, nullptr));
  GetClientRect(plain, &client);
  EXPECT_EQ(client.bottom, plainClient.bottom);
  EXPECT_TRUE(IsMenu(bar2));  // SetMenu leaves the old menu alive
  DestroyMenu(bar2);

  // A menu still attached is destroyed with its window, unlike one that SetMenu has detached,
  // which the test had to destroy itself.
  DestroyWindow(h);
  EXPECT_FALSE(IsMenu(bar));

  // A bar too wide for its window wraps into a second row.
  HMENU wide = CreateMenu();
  for (int i = 0; i < 12; ++i) AppendMenu(wide, MF_STRING, 300 + i, "菜单项目");
  HWND narrow = CreateWindowEx(0, "Recorder", "窄", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 400, 300, nullptr,
                               wide, nullptr, nullptr);
  GetClientRect(narrow, &client);
  EXPECT_EQ(plainClient.bottom - client.bottom, 2 * GetSystemMetrics(SM_CYMENU));
  RECT first{}, last{};
  GetMenuItemRect(narrow, wide, 0, &first);
  GetMenuItemRect(narrow, wide, 11, &last);
  EXPECT_EQ(last.top, first.bottom);
  DestroyWindow(narrow);
}

// The keys must close the menu by their end, or TrackPopupMenu would go on waiting for input. An
// expected 0 means no choice was made.
struct KeyCase {
  const char* name;
  std::vector<BYTE> keys;
  UINT expected;
};

// The popup opens with nothing selected, so the first Down lands on open. Five Downs visit open,
// save, the disabled item, the submenu and exit; a sixth wraps to open. Arrows do stop on a
// disabled item, and Enter there closes the menu with 0, while its mnemonic leaves the menu open
// and needs an Escape. After M and Left the submenu item is still selected, so two Ups pass the
// separator and the disabled item to reach save.
TEST_F(MenuTest, KeyboardChoosesFromAPopupMenu) {
  const KeyCase cases[] = {
      {"first item", {VK_DOWN, VK_RETURN}, kOpen},
      {"second item", {VK_DOWN, VK_DOWN, VK_RETURN}, kSave},
      {"up wraps to the last", {VK_UP, VK_RETURN}, kExit},
      {"separator skipped", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, kExit},
      {"down wraps to the first", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, kOpen},
      {"disabled item closes without a command", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 0},
      {"escape", {VK_ESCAPE}, 0},
      {"mnemonic", {'S'}, kSave},
      {"mnemonic of a disabled item does nothing", {'V', VK_ESCAPE}, 0},
      {"submenu by the right arrow", {VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}, kSubB},
      {"submenu by mnemonics", {'M', 'A'}, kSubA},
      {"left closes the submenu", {'M', VK_LEFT, VK_UP, VK_UP, VK_RETURN}, kSave},
      {"escape closes one level", {'M', VK_ESCAPE, VK_DOWN, VK_RETURN}, kExit},
  };
  HWND h = Frame();
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    HMENU m = FilePopup();
    Keys(c.keys);
    UINT got = static_cast<UINT>(TrackPopupMenu(m, TPM_RETURNCMD | TPM_LEFTALIGN, 100, 100, 0, h, nullptr));
    EXPECT_EQ(got, c.expected);
    // Lets any posted command arrive first; without this the log would be empty whatever the menu
    // had done.
    Pump();
    EXPECT_TRUE(Commands(h).empty());  // TPM_RETURNCMD sends no WM_COMMAND
    DestroyMenu(m);
    Log().clear();
  }
}

TEST_F(MenuTest, WithoutReturnCmdTheChoiceIsPostedAsACommand) {
  HWND h = Frame();
  HMENU m = FilePopup();
  Keys({VK_DOWN, VK_DOWN, VK_RETURN});
  // Without TPM_RETURNCMD the result only tells success, and the choice travels as a posted
  // WM_COMMAND.
  EXPECT_TRUE(TrackPopupMenu(m, 0, 100, 100, 0, h, nullptr));
  Pump();
  EXPECT_EQ(Commands(h), std::vector<WPARAM>{kSave});
  DestroyMenu(m);
}

TEST_F(MenuTest, MouseClicksChooseButNotADisabledItem) {
  HWND h = Frame();
  HMENU m = FilePopup();
  int idle = 0;
  RECT disabled{}, save{};
  // The loop goes idle once its input is used up, so a second call means the first click was
  // handled and the menu is still open. Item rectangles are read in here because the popup has to
  // be on the screen first.
  Handlers()[WM_ENTERIDLE] = [&](HWND, WPARAM w, LPARAM) -> LRESULT {
    EXPECT_EQ(w, MSGF_MENU);
    ++idle;
    if (idle == 1) {
      GetMenuItemRect(h, m, 2, &disabled);
      GetMenuItemRect(h, m, 1, &save);
      POINT p = Center(disabled);
      SimulateClick(p.x, p.y);
    } else if (idle == 2) {
      POINT p = Center(save);
      SimulateMouseMove(p.x, p.y);
      SimulateClick(p.x, p.y);
    }
    return 0;
  };
  UINT got = static_cast<UINT>(TrackPopupMenu(m, TPM_RETURNCMD, 120, 80, 0, h, nullptr));
  EXPECT_EQ(got, kSave);
  EXPECT_GE(idle, 2);  // the click on the disabled item left the menu open
  EXPECT_GT(disabled.bottom, disabled.top);
  // The popup is placed at x = 120 and its items start 3 pixels inside its border.
  EXPECT_EQ(save.left, 120 + 3);
  DestroyMenu(m);
}

// The click at x = 60 is left of the menu, which starts at 120, but within the frame, which starts
// at 40. Closing this way counts as no choice, hence 0.
TEST_F(MenuTest, AClickOutsideClosesTheMenu) {
  HWND h = Frame();
  HMENU m = FilePopup();
  Handlers()[WM_ENTERIDLE] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
    SimulateClick(60, 250);  // the owner's client area, beside the menu
    return 0;
  };
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 120, 80, 0, h, nullptr), 0);
  DestroyMenu(m);
}

TEST_F(MenuTest, TheMenuLoopSendsItsMessagesInOrder) {
  HWND h = Frame();
  HMENU m = FilePopup();
  Log().clear();
  Keys({'M', 'B'});
  EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, h, nullptr)), kSubB);
  std::vector<UINT> seen = MessagesOf(h, {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP,
                                          WM_EXITMENULOOP});
  // Each popup gets its own init and uninit: the first pair of inits is the outer menu and then
  // the submenu, and both are closed before the loop reports its exit.
  std::vector<UINT> expected{WM_ENTERMENULOOP, WM_INITMENU,        WM_INITMENUPOPUP, WM_INITMENUPOPUP,
                             WM_UNINITMENUPOPUP, WM_UNINITMENUPOPUP, WM_EXITMENULOOP};
  EXPECT_EQ(seen, expected);
  // In WM_MENUSELECT the low word of wParam is the item, the high word its flags, and lParam the
  // menu.
  std::vector<std::pair<WPARAM, LPARAM>> selects;
  for (const Seen& s : Log())
    if (s.msg == WM_MENUSELECT) selects.push_back({s.wParam, s.lParam});
  ASSERT_GE(selects.size(), 3u);
  // The submenu item reports its position and MF_POPUP; the leaf its id.
  EXPECT_EQ(LOWORD(selects[0].first), 4);
  EXPECT_TRUE(HIWORD(selects[0].first) & MF_POPUP);
  EXPECT_EQ(LOWORD(selects[1].first), kSubA);  // the submenu opens on its first item
  EXPECT_EQ(LOWORD(selects[2].first), kSubB);
  // The last notice, with flags 0xFFFF and no menu, tells the owner that the menu has closed.
  EXPECT_EQ(selects.back(), (std::pair<WPARAM, LPARAM>{MAKEWPARAM(0, 0xFFFF), 0}));
  for (const Seen& s : Log())
    if (s.msg == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(s.wParam) == GetSubMenu(m, 4)) {
      EXPECT_EQ(LOWORD(s.lParam), 4);
    }
  DestroyMenu(m);
}

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  HWND h = Frame();
  HMENU m = CreatePopupMenu();
  // For an owner-drawn item the text argument is a plain value that comes back as itemData; it is
  // never read as a string, so a number can be cast to the pointer type.
  AppendMenu(m, MF_OWNERDRAW, 11, reinterpret_cast<const char*>(static_cast<std::uintptr_t>(0x1111)));
  AppendMenu(m, MF_OWNERDRAW, 12, reinterpret_cast<const char*>(static_cast<std::uintptr_t>(0x2222)));
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
  // The owner writes the size into the caller's structure. A copy is kept because the pointer is
  // good only during the message.
  Handlers()[WM_MEASUREITEM] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
    mis->itemWidth = 150;
    mis->itemHeight = 30;
    measured.push_back(*mis);
    return TRUE;
  };
  Handlers()[WM_DRAWITEM] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
    // The copies are compared after the menu has closed, so their hDC may be checked for null but
    // no longer drawn on.
    drawn.push_back(*dis);
    HBRUSH b = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(dis->hDC, &dis->rcItem, b);
    DeleteObject(b);
    return TRUE;
  };
  RECT r1{};
  Handlers()[WM_ENTERIDLE] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
    GetMenuItemRect(h, m, 1, &r1);
    SimulateKey(VK_DOWN);
    SimulateKey(VK_DOWN);
    SimulateKey(VK_RETURN);
    return 0;
  };
  EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, h, nullptr)), 12u);
  ASSERT_EQ(measured.size(), 2u);
  EXPECT_EQ(measured[0].CtlType, ODT_MENU);
  EXPECT_EQ(measured[0].itemID, 11u);
  EXPECT_EQ(measured[1].itemData, 0x2222u);
  // The item is exactly the 150 by 30 the owner asked for, with nothing added around it.
  EXPECT_EQ(r1.bottom - r1.top, 30);
  EXPECT_EQ(r1.right - r1.left, 150);
  ASSERT_FALSE(drawn.empty());
  // Items are drawn in several states, so one drawing of item 12 as selected is enough; the second
  // Down put the selection there.
  bool sawSelected = false;
  for (const DRAWITEMSTRUCT& d : drawn) {
    EXPECT_EQ(d.CtlType, ODT_MENU);
    EXPECT_EQ(reinterpret_cast<HMENU>(d.hwndItem), m);
    EXPECT_NE(d.hDC, nullptr);
    if (d.itemID == 12 && (d.itemState & ODS_SELECTED)) sawSelected = true;
  }
  EXPECT_TRUE(sawSelected);
  DestroyMenu(m);
}

TEST_F(MenuTest, TheMenuBarOpensByClickAltMnemonicF10AndAlt) {
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(FilePopup()), "文件(&F)");
  HMENU edit = CreatePopupMenu();
  AppendMenu(edit, MF_STRING, kSubA, "撤销(&U)");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "编辑(&E)");
  HWND h = Frame(bar);
  // Alt and F10 act on the window with the focus, so the keyboard cases below need this.
  SetActiveWindow(h);
  SetFocus(h);

  // A click on the bar item opens its popup; a click on an item chooses it.
  RECT fileItem{};
  ASSERT_TRUE(GetMenuItemRect(h, bar, 0, &fileItem));
  int idle = 0;
  Handlers()[WM_ENTERIDLE] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
    if (++idle == 1) {
      RECT first{}, save{};
      EXPECT_TRUE(GetMenuItemRect(h, GetSubMenu(bar, 0), 0, &first));
      EXPECT_TRUE(GetMenuItemRect(h, GetSubMenu(bar, 0), 1, &save));
      EXPECT_EQ(first.top, fileItem.bottom + 3);  // the popup hangs below the bar item
      POINT p = Center(save);
      SimulateClick(p.x, p.y);
    }
    return 0;
  };
  POINT p = Center(fileItem);
  // The single Pump dispatches the click, runs the whole menu loop inside that dispatch and then
  // delivers the command it posted.
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(Commands(h), std::vector<WPARAM>{kSave});
  Handlers().erase(WM_ENTERIDLE);

  struct BarCase {
    const char* name;
    std::vector<std::pair<BYTE, UINT>> keys;
    std::vector<WPARAM> commands;
  };
  // A popup opened from the bar by key starts on its first item, unlike one from TrackPopupMenu:
  // Alt+F and Enter give open, and one more Down gives save. Alt or F10 alone only activates the
  // bar. Escape first closes the popup and then leaves the bar, so two are needed.
  const BarCase cases[] = {
      {"Alt+F then Enter", {{'F', SIM_ALT}, {VK_RETURN, 0}}, {kOpen}},
      {"Alt+E then the item's letter", {{'E', SIM_ALT}, {'U', 0}}, {kSubA}},
      {"F10, Down, Enter", {{VK_F10, 0}, {VK_DOWN, 0}, {VK_RETURN, 0}}, {kOpen}},
      {"F10, Right, Down, Enter", {{VK_F10, 0}, {VK_RIGHT, 0}, {VK_DOWN, 0}, {VK_RETURN, 0}}, {kSubA}},
      {"Alt alone, Enter, Down, Enter", {{VK_MENU, 0}, {VK_RETURN, 0}, {VK_DOWN, 0}, {VK_RETURN, 0}}, {kSave}},
      {"Alt+F, Right moves to the next popup", {{'F', SIM_ALT}, {VK_RIGHT, 0}, {VK_RETURN, 0}}, {kSubA}},
      {"Escape twice closes", {{'F', SIM_ALT}, {VK_ESCAPE, 0}, {VK_ESCAPE, 0}}, {}},
      {"Alt+F on a disabled item does nothing", {{'F', SIM_ALT}, {'V', 0}, {VK_ESCAPE, 0}, {VK_ESCAPE, 0}}, {}},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    for (auto [key, mods] : c.keys) SimulateKey(key, mods);
    Pump();
    EXPECT_EQ(Commands(h), c.commands);
  }
  DestroyWindow(h);
}

TEST_F(MenuTest, EndMenuClosesAndTheSystemMenuSendsSysCommands) {
  HWND h = Frame();
  HMENU m = FilePopup();
  Handlers()[WM_ENTERIDLE] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
    EndMenu();
    return 0;
  };
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, h, nullptr), 0);
  // Left in place, the handler could end the system menu below as well.
  Handlers().erase(WM_ENTERIDLE);
  DestroyMenu(m);

  HMENU sys = GetSystemMenu(h, FALSE);
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(GetSystemMenu(h, FALSE), sys);
  EXPECT_NE(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
  Handlers()[WM_SYSCOMMAND] = [&](HWND, WPARAM, LPARAM) -> LRESULT { return 0; };  // keep the window
  SimulateKey(VK_UP);  // the last item: close
  SimulateKey(VK_RETURN);
  // The same flags on a system menu make the choice arrive as WM_SYSCOMMAND instead of WM_COMMAND.
  TrackPopupMenu(sys, 0, 100, 100, 0, h, nullptr);
  Pump();
  bool sawClose = false;
  // The low four bits of wParam are reserved for the system in WM_SYSCOMMAND and must be masked
  // off before comparing.
  for (const Seen& s : Log())
    if (s.msg == WM_SYSCOMMAND && (s.wParam & 0xFFF0) == SC_CLOSE) sawClose = true;
  EXPECT_TRUE(sawClose);
  EXPECT_TRUE(IsWindow(h));
}

TEST_F(MenuTest, PictureOfAWindowWithItsMenuBarAndAnOpenPopup) {
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(FilePopup()), "文件(&F)");
  AppendMenu(bar, MF_STRING, 7, "编辑(&E)");
  AppendMenu(bar, MF_STRING, 8, "帮助(&H)");
  WNDCLASS wc;
  wc.lpfnWndProc = RecorderProc;
  // A system colour given in place of a brush is its index plus one, so that index 0 isn't taken
  // for no brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = "MenuPicture";
  RegisterClass(&wc);
  HWND h = CreateWindowEx(0, "MenuPicture", "收银台 - 菜单", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 420, 260,
                          nullptr, bar, nullptr, nullptr);
  Pump();
  String file = String(QUILLA_TEST_TMP) + "/MenuBarPopup.png";
  COLORREF highlight = 0, menuBack = 0;
  // The picture has to be taken while the popup is open, so it happens here; the two Escapes then
  // close the popup and the bar so that Pump can return.
  Handlers()[WM_ENTERIDLE] = [&](HWND, WPARAM, LPARAM) -> LRESULT {
    RECT save{};
    GetMenuItemRect(h, GetSubMenu(bar, 0), 1, &save);
    ComposeScreen();
    EXPECT_TRUE(SaveScreenPng(file));
    // Two pixels in from the corner avoids the text. The second sample lies two pixels below save,
    // in the next, unselected item, and shows the plain menu background.
    highlight = GetScreenPixel(save.left + 2, save.top + 2);
    menuBack = GetScreenPixel(save.left + 2, save.bottom + 2);
    SimulateKey(VK_ESCAPE);
    SimulateKey(VK_ESCAPE);
    return 0;
  };
  SimulateKey('F', SIM_ALT);
  SimulateKey(VK_DOWN);
  Pump();
  EXPECT_EQ(highlight, GetSysColor(COLOR_HIGHLIGHT));  // 保存 selected
  EXPECT_EQ(menuBack, GetSysColor(COLOR_MENU));
  std::vector<std::uint32_t> pixels;
  int w = 0, hgt = 0;
  ASSERT_TRUE(LoadPngPixels(file, &pixels, &w, &hgt));
  EXPECT_GT(w, 420);
}

}  // namespace
