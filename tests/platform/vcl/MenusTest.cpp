/*
 * Drives popup menus, main menus and a form's menu bar through simulated keys and compares the
 * clicks, native menu state and screen pixels that result. The fixture owns the menus through one
 * component and wires the items it builds to a shared log, so a test clears the log when it wants
 * to see only later clicks. Keys for a popup are queued before Popup is called, because that call
 * returns only once the menu has closed. Work that must happen while a popup is open goes through
 * PictureHook, which stands in for a moment as the window procedure of the popup list window.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

// Handles what is queued and returns as soon as nothing is left, without waiting for new messages.
void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// Records what the menu events saw.
class TMenuLog : public TObject {
 public:
  // Holds item names in the order of their clicks; Execute adds "action" instead, which tells an
  // action's own event from a plain item click.
  std::vector<String> clicks;
  int popups = 0;
  int measured = 0;
  // Keeps one entry for each draw, so a test can look at the first draw and search the later ones.
  std::vector<bool> drawnSelected;
  int advancedSelected = 0;
  void Click(TObject* Sender) { clicks.push_back(static_cast<TMenuItem*>(Sender)->Name()); }
  void Popup(TObject*) { ++popups; }
  void Measure(TObject*, TCanvas* Canvas, int& Width, int& Height) {
    // Width and Height are handed back through the references, here 140 by 26.
    ++measured;
    EXPECT_NE(Canvas, nullptr);
    Width = 140;
    Height = 26;
  }
  void Draw(TObject*, TCanvas* Canvas, const TRect& Rect, bool Selected) {
    drawnSelected.push_back(Selected);
    Canvas->Brush()->SetColor(Selected ? clRed : clWhite);
    Canvas->FillRect(Rect);
  }
  void AdvancedDraw(TObject*, TCanvas*, const TRect&, TOwnerDrawState State) {
    if (State.Contains(odSelected)) ++advancedSelected;
  }
  void Execute(TObject*) { clicks.push_back("action"); }
};

class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    owner = std::make_unique<TComponent>(nullptr);
    // An active window takes the keys the tests type.
    static bool registered = false;
    // The class name may be registered only once in a process while SetUp runs for each test,
    // hence the static flag.
    if (!registered) {
      registered = true;
      WNDCLASS wc;
      wc.lpfnWndProc = DefWindowProc;
      wc.lpszClassName = "MenusTestFrame";
      RegisterClass(&wc);
    }
    frame = CreateWindowEx(0, "MenusTestFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 300, 300, 200,
                           nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // The menus and items go while the frame still exists, and the final Pump keeps leftover
    // messages from reaching the next test. A test that destroys the frame itself sets it to null
    // so that the same handle is not destroyed twice.
    owner.reset();
    DestroyWindow(frame);
    Pump();
  }
  HWND frame = nullptr;

  TMenuItem* Item(const String& name, const String& caption, TMenuItem* parent) {
    // The item belongs to owner, not to its parent item, and needs its name because Click logs it.
    // Parents and separators get the same handler as other items.
    auto* item = new TMenuItem(owner.get());
    item->SetName(name);
    item->SetCaption(caption);
    item->OnClick = TNotifyEvent(&log, &TMenuLog::Click);
    parent->Add(item);
    return item;
  }

  // 打开 / 保存 (F5) / - / 更多 > 甲 乙
  TPopupMenu* Popup() {
    auto* menu = new TPopupMenu(owner.get());
    Item("Open", "打开(&O)", menu->Items());
    Item("Save", "保存(&S)", menu->Items())->SetShortCut(VK_F5);
    Item("Line", "-", menu->Items());
    TMenuItem* more = Item("More", "更多(&M)", menu->Items());
    Item("A", "甲(&A)", more);
    Item("B", "乙(&B)", more);
    menu->OnPopup = TNotifyEvent(&log, &TMenuLog::Popup);
    return menu;
  }

  // Only queues the keys; the menu's modal loop, or a later Pump, takes them out.
  static void Keys(const std::vector<BYTE>& keys) {
    for (BYTE k : keys) SimulateKey(k);
  }

  std::unique_ptr<TComponent> owner;
  TMenuLog log;
};

TEST_F(MenusTest, PopupRunsTheChosenItemsClickBeforeReturning) {
  TPopupMenu* menu = Popup();
  struct Case {
    std::vector<BYTE> keys;
    std::vector<String> clicks;
  };
  // A letter picks the item whose caption marks it with &, so S runs Save at once, while M opens
  // the submenu in which B is then looked up.
  const Case cases[] = {
      {{VK_DOWN, VK_RETURN}, {"Open"}},
      {{'S'}, {"Save"}},
      {{'M', 'B'}, {"More", "B"}},  // a parent item's OnClick runs as its submenu opens
      {{VK_ESCAPE}, {}},
  };
  for (const Case& c : cases) {
    log.clicks.clear();
    Keys(c.keys);
    menu->Popup(200, 150);
    EXPECT_EQ(log.clicks, c.clicks);
  }
  // One OnPopup for each of the four cases; opening the submenu in the third adds none.
  EXPECT_EQ(log.popups, 4);
  EXPECT_EQ(menu->PopupPoint(), (TPoint{200, 150}));
}

TEST_F(MenusTest, TheHandleFollowsTheItems) {
  TPopupMenu* menu = Popup();
  // The handle is fetched once and used for nearly all checks below, so changes to the items must
  // show in this same native menu and not in a new one.
  HMENU h = menu->Handle();
  ASSERT_EQ(GetMenuItemCount(h), 4);
  char text[64];
  GetMenuString(h, 1, text, sizeof(text), MF_BYPOSITION);
  // The native text is the caption, a tab and the name of the shortcut.
  EXPECT_STREQ(text, "保存(&S)\tF5");
  EXPECT_EQ(GetMenuState(h, 2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  // The submenu of a native item is the handle of the TMenuItem that holds the children.
  EXPECT_EQ(GetSubMenu(h, 3), menu->Items()->Items(3)->Handle());

  TMenuItem* save = menu->Items()->Items(1);
  save->SetVisible(false);
  EXPECT_EQ(GetMenuItemCount(h), 3);  // hidden items are left out
  save->SetVisible(true);
  save->SetEnabled(false);
  save->SetCaption("另存(&A)");
  EXPECT_EQ(GetMenuState(h, 1, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
  GetMenuString(h, 1, text, sizeof(text), MF_BYPOSITION);
  EXPECT_STREQ(text, "另存(&A)\tF5");
  // The command number and the shortcut still lead to Save after its caption, visibility and
  // enabled state have changed.
  EXPECT_EQ(menu->FindItem(static_cast<UINT_PTR>(save->Command()), fkCommand), save);
  EXPECT_EQ(menu->FindItem(VK_F5, fkShortCut), save);
  EXPECT_EQ(menu->Items()->Find("另存(A)"), save);  // compared without the &

  // A disabled item is not chosen.
  log.clicks.clear();
  // The first Down reaches Open and the second the disabled Save, so Enter must log nothing.
  Keys({VK_DOWN, VK_DOWN, VK_RETURN});
  menu->Popup(10, 10);
  EXPECT_TRUE(log.clicks.empty());

  // Without Open, the items Save, Line and More are left, so position 9 is out of range and
  // raises.
  menu->Items()->Delete(0);
  EXPECT_EQ(GetMenuItemCount(h), 3);
  EXPECT_THROW(menu->Items()->Items(9), EMenuError);
  TMenuItem* loose = new TMenuItem(owner.get());
  menu->Items()->Add(loose);
  // The first Add gave the item a parent; adding it again while it has one raises.
  EXPECT_THROW(menu->Items()->Add(loose), EMenuError);
}

TEST_F(MenusTest, RadioItemsOfAGroupExcludeEachOther) {
  TPopupMenu* menu = Popup();
  TMenuItem* more = menu->Items()->Items(3);
  // Both items need the radio flag and the same group number before a check on one clears the
  // other.
  for (int i = 0; i < 2; ++i) {
    more->Items(i)->SetRadioItem(true);
    more->Items(i)->SetGroupIndex(1);
  }
  more->Items(0)->SetChecked(true);
  more->Items(1)->SetChecked(true);
  EXPECT_FALSE(more->Items(0)->Checked());
  MENUITEMINFO mii;
  mii.fMask = MIIM_FTYPE | MIIM_STATE;
  // TRUE makes the 1 a position, so this reads B, the item checked last.
  GetMenuItemInfo(more->Handle(), 1, TRUE, &mii);
  EXPECT_TRUE(mii.fType & MFT_RADIOCHECK);
  EXPECT_TRUE(mii.fState & MFS_CHECKED);
  // With AutoCheck on, Click itself checks the item, and the group rule then clears B.
  more->Items(0)->SetAutoCheck(true);
  more->Items(0)->Click();
  EXPECT_TRUE(more->Items(0)->Checked());
  EXPECT_FALSE(more->Items(1)->Checked());
}

TEST_F(MenusTest, ShortCutsRunEnabledVisibleItemsOnly) {
  TPopupMenu* menu = Popup();
  TMenuItem* save = menu->Items()->Items(1);
  TMenuItem* b = menu->Items()->Items(3)->Items(1);
  b->SetShortCut(scCtrl | 'B');
  TWMKey f5(WM_KEYDOWN, VK_F5, 0);
  // IsShortCut does more than ask: it clicks the matching item and returns whether one ran. It
  // takes a key message or a shortcut value, and both calls here leave their click in the log.
  EXPECT_TRUE(menu->IsShortCut(f5));
  EXPECT_TRUE(menu->IsShortCut(scCtrl | 'B'));  // inside a submenu
  EXPECT_EQ(log.clicks, (std::vector<String>{"Save", "B"}));
  save->SetEnabled(false);
  EXPECT_FALSE(menu->IsShortCut(f5));
  // Each obstacle is undone before the next one is set, so a refusal has a single cause.
  save->SetEnabled(true);
  save->SetVisible(false);
  EXPECT_FALSE(menu->IsShortCut(f5));
  save->SetVisible(true);
  menu->Items()->Items(3)->SetEnabled(false);  // a disabled parent
  EXPECT_FALSE(menu->IsShortCut(scCtrl | 'B'));
  save->SetShortCut(1000);
  // Save is enabled and visible again here, yet this value runs nothing, and the log still holds
  // just the two clicks from the start.
  EXPECT_FALSE(menu->IsShortCut(TShortCut{1000}));
  EXPECT_EQ(log.clicks.size(), 2u);
}

TEST_F(MenusTest, AnActionsItemUpdatesBeforeThePopupShows) {
  TPopupMenu* menu = Popup();
  auto* list = new TActionList(owner.get());
  auto* checkout = new TAction(owner.get());
  checkout->SetActionList(list);
  checkout->SetCaption("结账(F6)");
  TMenuItem* item = menu->Items()->Items(0);
  // The action's caption replaces the item's at once, before the menu is ever opened.
  item->SetAction(checkout);
  EXPECT_EQ(item->Caption(), "结账(F6)");
  // No OnExecute: disabled when the menu opens, so Enter on it does nothing.
  Keys({VK_DOWN, VK_RETURN});
  menu->Popup(50, 50);
  EXPECT_FALSE(item->Enabled());
  EXPECT_TRUE(log.clicks.empty());

  checkout->SetOnExecute(TNotifyEvent(&log, &TMenuLog::Execute));
  Keys({VK_DOWN, VK_RETURN});
  menu->Popup(50, 50);
  EXPECT_TRUE(item->Enabled());
  // The item was built with a Click handler that would log "Open"; "action" shows that the
  // action's event ran in its place.
  EXPECT_EQ(log.clicks, std::vector<String>{"action"});
}

TEST_F(MenusTest, OwnerDrawEventsMeasureAndDrawItems) {
  TPopupMenu* menu = Popup();
  TMenuItem* open = menu->Items()->Items(0);
  TMenuItem* save = menu->Items()->Items(1);
  // Open gets the measure and plain draw events, Save the advanced one, so both ways of drawing
  // are covered in a single popup.
  open->SetOnMeasureItem(TMenuMeasureItemEvent(&log, &TMenuLog::Measure));
  open->SetOnDrawItem(TMenuDrawItemEvent(&log, &TMenuLog::Draw));
  save->SetOnAdvancedDrawItem(TAdvancedMenuDrawItemEvent(&log, &TMenuLog::AdvancedDraw));
  MENUITEMINFO mii;
  mii.fMask = MIIM_FTYPE;
  GetMenuItemInfo(menu->Handle(), 0, TRUE, &mii);
  EXPECT_TRUE(mii.fType & MFT_OWNERDRAW);
  // The two Downs select Open and then Save, so each is drawn selected once before Escape closes
  // the menu.
  Keys({VK_DOWN, VK_DOWN, VK_ESCAPE});
  menu->Popup(60, 60);
  // Only a lower bound is checked, as the number of measure and draw calls is not fixed.
  EXPECT_GE(log.measured, 1);
  ASSERT_FALSE(log.drawnSelected.empty());
  // The first draw shows the menu as it opens, before Down has selected anything.
  EXPECT_FALSE(log.drawnSelected.front());
  bool sawSelected = false;
  for (bool s : log.drawnSelected) sawSelected = sawSelected || s;
  EXPECT_TRUE(sawSelected);  // Down selected it
  EXPECT_GE(log.advancedSelected, 1);
}

TEST_F(MenusTest, StreamedMenuKeepsItsTree) {
  TPopupMenu* menu = Popup();
  // GetParentMenu climbs from a nested item to the menu itself. GetParentComponent goes one step:
  // a top item names the menu, not its root item, and a nested one names the item above it.
  EXPECT_EQ(menu->Items()->Items(3)->Items(0)->GetParentMenu(), menu);
  EXPECT_EQ(menu->Items()->Items(0)->GetParentComponent(), menu);
  EXPECT_EQ(menu->Items()->Items(3)->Items(0)->GetParentComponent(), menu->Items()->Items(3));
  std::vector<TComponent*> children;
  // Only the four top items are reported; A and B would come from More.
  menu->GetChildren([&](TComponent* c) { children.push_back(c); }, owner.get());
  EXPECT_EQ(children.size(), 4u);
  // A single & is a mnemonic mark and is dropped, while && stands for one real & and is kept as
  // such.
  EXPECT_EQ(StripHotkey("保存(&S) && 退出"), "保存(S) & 退出");
  EXPECT_EQ(GetHotkey("保存(&S)"), 'S');
  // The letter is compared without regard to case, so s matches &S.
  EXPECT_TRUE(IsAccel('s', "保存(&S)"));
  EXPECT_FALSE(IsAccel('x', "保存(&S)"));
}

// A plain window whose menu messages go to its main menu.
TMainMenu* gMainMenu = nullptr;
// The menu sees each message first, and its result is returned only if it took the message; the
// others get the default handling. The pointer is null outside the test that uses it, which makes
// this a plain window.
LRESULT MainMenuHost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (gMainMenu) {
    TMessage m(msg, wParam, lParam);
    if (gMainMenu->ProcessMenuMessage(m)) return m.Result;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(MenusTest, AMainMenuIsTheWindowsMenuBar) {
  static bool registered = false;
  if (!registered) {
    registered = true;
    WNDCLASS wc;
    wc.lpfnWndProc = MainMenuHost;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "MainMenuHost";
    RegisterClass(&wc);
  }
  auto* menu = new TMainMenu(owner.get());
  // Set before the window is created, so that menu messages find the menu from the start.
  gMainMenu = menu;
  TMenuItem* file = Item("File", "文件(&F)", menu->Items());
  Item("New", "新建(&N)", file);
  Item("Quit", "退出(&X)", file);
  Item("Help", "帮助(&H)", menu->Items());
  HWND h = CreateWindowEx(0, "MainMenuHost", "主菜单", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 400, 300, nullptr,
                          nullptr, nullptr, nullptr);
  SetFocus(h);
  menu->SetWindowHandle(h);
  EXPECT_EQ(GetMenu(h), menu->Handle());
  EXPECT_EQ(GetMenuItemCount(menu->Handle()), 2);

  // Alt+F opens File with New already selected, so a single Down moves on to Quit. File is logged
  // as well, since a parent is clicked when it opens.
  SimulateKey('F', SIM_ALT);
  SimulateKey(VK_DOWN);
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_EQ(log.clicks, (std::vector<String>{"File", "Quit"}));

  // Items added later show on the bar.
  Item("Edit", "编辑(&E)", menu->Items());
  EXPECT_EQ(GetMenuItemCount(GetMenu(h)), 3);
  log.clicks.clear();
  // Edit has no submenu, so its mnemonic clicks it directly.
  SimulateKey('E', SIM_ALT);
  Pump();
  EXPECT_EQ(log.clicks, std::vector<String>{"Edit"});

  // Windows destroys a menu that is still attached when its window is destroyed, so the bar is
  // taken off first and its handle stays with TMainMenu.
  menu->SetWindowHandle(nullptr);
  EXPECT_EQ(GetMenu(h), nullptr);
  DestroyWindow(h);
  gMainMenu = nullptr;
}

// PictureHook is a plain function, so what it needs comes through these globals: the procedure it
// replaced, the picture file to write, and an action to run while the menu is open.
WNDPROC gPopupListProc = nullptr;
String gPicture;
std::function<void()> gWhileOpen;
// WM_ENTERIDLE with MSGF_MENU comes when the menu's modal loop has run out of messages, so the
// queued keys have been worked off and the menu is open. Every message is passed on to the
// replaced procedure in the end.
LRESULT PictureHook(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ENTERIDLE && wParam == MSGF_MENU && gWhileOpen) {
    auto f = gWhileOpen;
    // Emptied before the call, so a further idle message arriving while the action runs does not
    // start it again.
    gWhileOpen = nullptr;
    f();
  }
  if (msg == WM_ENTERIDLE && wParam == MSGF_MENU && !gPicture.empty()) {
    ComposeScreen();
    EXPECT_TRUE(SaveScreenPng(gPicture));
    // An empty name means the picture has been taken; it stops a second one, and the test reads it
    // as proof that the hook ran.
    gPicture.clear();
    SimulateKey(VK_ESCAPE);
    SimulateKey(VK_ESCAPE);
  }
  return CallWindowProc(gPopupListProc, hwnd, msg, wParam, lParam);
}

TEST_F(MenusTest, PictureOfAFormWithAMenuBarAndAnOpenPopupMenu) {
  DestroyWindow(frame);  // the form alone on the screen
  frame = nullptr;
  auto* form = new TForm(owner.get());
  form->SetCaption("点菜 - 收银");
  form->SetBounds(40, 40, 480, 320);
  auto* mainMenu = new TMainMenu(form);
  TMenuItem* sys = Item("Sys", "系统(&S)", mainMenu->Items());
  Item("Backup", "数据备份(&B)", sys);
  Item("Quit", "退出(&X)", sys);
  Item("Order", "点菜(&O)", mainMenu->Items());
  Item("Report", "报表(&R)", mainMenu->Items());
  form->SetMenu(mainMenu);
  form->Show();
  Pump();
  EXPECT_EQ(GetMenu(form->Handle()), mainMenu->Handle());

  auto* list = new TActionList(owner.get());
  auto* gift = new TAction(owner.get());
  gift->SetActionList(list);
  gift->SetCaption("不赠[-]");
  gift->SetShortCut(VK_SUBTRACT);
  gift->SetOnExecute(TNotifyEvent(&log, &TMenuLog::Execute));
  TPopupMenu* popup = Popup();
  TMenuItem* giftItem = new TMenuItem(owner.get());
  giftItem->SetAction(gift);
  // Inserting at 2 moves the line to 3 and More to 4, so the item disabled below is More.
  popup->Items()->Insert(2, giftItem);
  popup->Items()->Items(0)->SetDefault(true);
  popup->Items()->Items(1)->SetChecked(true);
  popup->Items()->Items(4)->SetEnabled(false);

  // This window receives the menu messages of open popups, the idle message among them. Its old
  // procedure must be stored before the hook is installed, as the hook calls it, and it is put
  // back after Popup.
  HWND list0 = TPopupMenu::PopupListWindow();
  gPopupListProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(list0, GWLP_WNDPROC));
  SetWindowLongPtr(list0, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PictureHook));
  gPicture = String(QUILLA_TEST_TMP) + "/FormMenuPopup.png";
  // The hook empties gPicture, so the name is copied for loading the picture later.
  String file = gPicture;
  Keys({VK_DOWN, VK_DOWN});
  POINT at{120, 140};
  // Popup takes screen coordinates, while the point is given relative to the form's client area.
  ClientToScreen(form->Handle(), &at);
  popup->Popup(at.x, at.y);
  SetWindowLongPtr(list0, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gPopupListProc));
  EXPECT_TRUE(gPicture.empty());
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(LoadPngPixels(file, &pixels, &w, &h));
  // The picture is of the whole screen, so it must be wider than the 480 pixel form.
  EXPECT_GT(w, 480);
}

}  // namespace

namespace {

TEST_F(MenusTest, ItemsWithImagesAreDrawnWithTheirImage) {
  TPopupMenu* menu = Popup();
  auto* images = new TImageList(owner.get());
  TBitmap red;
  red.SetSize(16, 16);
  red.Canvas()->Brush()->SetColor(clRed);
  red.Canvas()->FillRect(TRect{0, 0, 16, 16});
  images->Add(&red, nullptr);
  menu->SetImages(images);
  TMenuItem* open = menu->Items()->Items(0);
  open->SetImageIndex(0);
  // An image index is enough to make an item owner-drawn; Save has none and stays an ordinary
  // item.
  EXPECT_TRUE(open->IsOwnerDraw());
  EXPECT_FALSE(menu->Items()->Items(1)->IsOwnerDraw());
  HWND list0 = TPopupMenu::PopupListWindow();
  gPopupListProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(list0, GWLP_WNDPROC));
  SetWindowLongPtr(list0, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PictureHook));
  COLORREF imagePixel = 0, textArea = 0;
  // The captured locals are still alive when this runs, because the hook calls it inside Popup
  // below. It has to send Escape itself, or the menu would stay open and Popup would not return.
  gWhileOpen = [&] {
    RECT r{};
    GetMenuItemRect(list0, menu->Handle(), 0, &r);
    ComposeScreen();
    // 8 is half the 16 pixel image and 3 the gap before it, so the sample falls in the middle of
    // the red square. The second one lies near the top right corner, clear of the text, and shows
    // the menu's background.
    imagePixel = GetScreenPixel(r.left + 3 + 8, (r.top + r.bottom) / 2);
    textArea = GetScreenPixel(r.right - 4, r.top + 1);
    SimulateKey(VK_ESCAPE);
  };
  menu->Popup(100, 100);
  SetWindowLongPtr(list0, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gPopupListProc));
  EXPECT_EQ(imagePixel, RGB(255, 0, 0));
  EXPECT_EQ(textArea, GetSysColor(COLOR_MENU));
}

}  // namespace

namespace {

TEST_F(MenusTest, AFormsMenuBarAnswersClicksAndAltMnemonics) {
  // With the frame gone the form is the window that gets the keys.
  DestroyWindow(frame);
  frame = nullptr;
  auto* form = new TForm(owner.get());
  form->SetCaption("主窗口");
  form->SetBounds(60, 60, 400, 300);
  auto* mainMenu = new TMainMenu(form);
  TMenuItem* sys = Item("Sys", "系统(&S)", mainMenu->Items());
  Item("Backup", "数据备份(&B)", sys);
  TMenuItem* quit = Item("Quit", "退出(&X)", sys);
  form->SetMenu(mainMenu);
  form->Show();
  Pump();
  SimulateKey('S', SIM_ALT);
  SimulateKey('X');
  Pump();
  EXPECT_EQ(log.clicks, (std::vector<String>{"Sys", "Quit"}));

  // A disabled item is not chosen by its letter; F10 and the arrows reach the other.
  quit->SetEnabled(false);
  log.clicks.clear();
  // Alt+S logs the first Sys and X finds Quit disabled. The two Escapes leave the submenu and then
  // the bar; F10 enters the bar again, Down opens the submenu and logs the second Sys, and Enter
  // runs Backup.
  SimulateKey('S', SIM_ALT);
  SimulateKey('X');
  SimulateKey(VK_ESCAPE);
  SimulateKey(VK_ESCAPE);
  SimulateKey(VK_F10);
  SimulateKey(VK_DOWN);
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_EQ(log.clicks, (std::vector<String>{"Sys", "Sys", "Backup"}));
}

}  // namespace
