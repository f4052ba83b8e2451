// The data-aware edit of grid family B, driven through injected keys and
// clicks: unbound and bound to a copy of the staged database's orders, its
// edit buttons (layout, auto-repeat, drop-down menus), its own painting and
// the drop-down of the texts it posted before.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "GridDbTest.h"
#include "WaitTestUtil.h"
#include "gridB/DBCtrlsEh.h"
#include "vcl/ExtCtrls.h"
#include "classes/Streaming.h"
#include "rtl/SysUtils.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBActns.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "../../platform/vcl/LaterTestUtil.h"

namespace {

struct ButtonLog : TObject {
  std::vector<bool> downs;  // TopButton of each press and repeat
  std::vector<std::chrono::steady_clock::time_point> at;
  int clicks = 0;
  bool stopAfterTwo = false;
  void Down(TObject*, bool TopButton, bool& AutoRepeat, bool&) {
    downs.push_back(TopButton);
    at.push_back(std::chrono::steady_clock::now());
    if (stopAfterTwo && downs.size() >= 2) AutoRepeat = false;
  }
  void Click(TObject*, bool& Handled) {
    ++clicks;
    Handled = true;
  }
  void MenuItem(TObject*) { ++clicks; }
};

}  // namespace

class DBEditEhTest : public GridDbTest {
 protected:
  void OpenOrders() {
    conn->Execute("delete from OrderInfo");
    for (int i = 1; i <= 3; ++i)
      conn->Execute("INSERT INTO OrderInfo (AreaID, OrderID, TableName6, SequenceID, BeginDatetime, CustomHumans, "
                    "OrderState, SumTotal, Discount, Tables, SysID) VALUES (0, 'KC0" + IntToStr(i) + "', 'A" +
                    IntToStr(i) + "', " + IntToStr(i) + ", '2013-11-26 09:10:00', " + IntToStr(i) +
                    ", '未结', " + IntToStr(10 * i) + ", 1, 1, 7)");
    query = new TADOQuery(owner.get());
    query->SetConnection(conn);
    query->SQL()->SetText("select OrderID, TableName6, CustomHumans, OrderState from OrderInfo order by OrderID");
    query->Open();
    source = new TDataSource(owner.get());
    source->SetDataSet(query);
  }
  TDBEditEh* Edit(int x = 10, int y = 10, int w = 160) {
    auto* e = Make<TDBEditEh>(x, y, w, 21);
    PumpVcl();
    return e;
  }
  void Focus(TWinControl* c) {
    c->SetFocus();
    PumpVcl();
  }
  TADOQuery* query = nullptr;
  TDataSource* source = nullptr;
};

// Unbound: the edit keeps what is typed; Text and Value agree; posting
// stores it, and Escape brings the stored value back.
TEST_F(DBEditEhTest, UnboundEditKeepsItsOwnValue) {
  auto* e = Edit();
  auto* other = Edit(10, 40);
  EXPECT_TRUE(e->DataLink()->Unbound());
  Focus(e);
  SimulateText("甲乙 abc");
  PumpVcl();
  EXPECT_EQ(e->Text(), "甲乙 abc");
  EXPECT_EQ(VarToStr(e->Value()), "甲乙 abc");
  // Leaving posts the text into the own value.
  Focus(other);
  EXPECT_EQ(VarToStr(e->DataLink()->UnboundValue), "甲乙 abc");
  Focus(e);
  SimulateText("xyz");
  PumpVcl();
  EXPECT_EQ(e->Text(), "xyz");
  Press(VK_ESCAPE);
  EXPECT_EQ(e->Text(), "甲乙 abc");
  // Text assigned in code is posted at once.
  e->SetText("set");
  EXPECT_EQ(VarToStr(e->DataLink()->UnboundValue), "set");
  // Ctrl+A selects everything.
  e->SetSelStart(1);
  e->SetSelLength(0);
  Press('A', SIM_CONTROL);
  EXPECT_EQ(e->SelText(), "set");
}

// Bound: the field's size limits the typing; the edit is read-only until
// the dataset can be edited; leaving writes the field; ReadOnly, and an
// OnUpdateData that takes the posting over, keep the field as it was.
TEST_F(DBEditEhTest, BoundEditReadsAndWritesItsField) {
  OpenOrders();
  auto* e = Edit();
  auto* other = Edit(10, 40);
  e->SetDataSource(source);
  e->SetDataField("TableName6");
  PumpVcl();
  EXPECT_EQ(e->Text(), "A1");
  EXPECT_EQ(e->MaxLength(), query->FieldByName("TableName6")->Size());
  Focus(e);
  Press(VK_END);
  SimulateText("x");
  PumpVcl();
  EXPECT_EQ(query->State(), dsEdit);
  Focus(other);
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "A1x");
  query->Post();
  // Unbinding drops the length taken from the field; one set by hand stays.
  e->SetDataField("");
  EXPECT_EQ(e->MaxLength(), 0);
  e->SetMaxLength(3);
  e->SetDataField("OrderID");
  e->SetDataField("");
  EXPECT_EQ(e->MaxLength(), 3);
  e->SetMaxLength(0);
  e->SetDataField("TableName6");
  PumpVcl();
  // Read-only: typing changes nothing.
  e->SetReadOnly(true);
  Focus(e);
  SimulateText("q");
  PumpVcl();
  EXPECT_EQ(e->Text(), "A1x");
  EXPECT_EQ(query->State(), dsBrowse);
  e->SetReadOnly(false);
  // Delete and Shift+Insert put the dataset into edit state.
  for (UINT mods : {0u, static_cast<UINT>(SIM_SHIFT)}) {
    Focus(e);
    Press(mods ? VK_INSERT : VK_DELETE, mods);
    EXPECT_EQ(query->State(), dsEdit);
    query->Cancel();
    PumpVcl();
  }
  // A handler that takes the posting over keeps the field unchanged;
  // Text assigned inside it does not post again.
  int calls = 0;
  struct Handler : TObject {
    int* calls;
    TDBEditEh* e;
    void Update(TObject*, bool& Handled) {
      ++*calls;
      e->SetText("inside");
      Handled = true;
    }
  } h;
  h.calls = &calls;
  h.e = e;
  e->OnUpdateData = TUpdateDataEventEh(&h, &Handler::Update);
  Focus(e);
  Press(VK_END);
  SimulateText("z");
  PumpVcl();
  Focus(other);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(query->FieldByName("TableName6")->AsString(), "A1x");
}

// A numeric field refuses letters: nothing is typed; digits go in.
TEST_F(DBEditEhTest, FieldRefusesCharactersItCannotHold) {
  OpenOrders();
  auto* e = Edit();
  e->SetDataSource(source);
  e->SetDataField("CustomHumans");
  PumpVcl();
  Focus(e);
  Press(VK_END);
  SimulateText("x人5");
  PumpVcl();
  EXPECT_EQ(e->Text(), "15");
}

namespace {
// Message boxes shown meanwhile: their number; each is closed at once.
int BoxesShown = 0;
LRESULT CloseBoxes(int Code, WPARAM W, LPARAM L) {
  if (Code == HCBT_ACTIVATE) {
    char cls[32] = {};
    GetClassName(reinterpret_cast<HWND>(W), cls, sizeof cls);
    if (String(cls) == "#32770") {
      ++BoxesShown;
      PostMessage(reinterpret_cast<HWND>(W), WM_KEYDOWN, VK_ESCAPE, 0);
    }
  }
  return CallNextHookEx(nullptr, Code, W, L);
}
}  // namespace

// A money field with a display format shows its value in that format also
// while edited; that text, and any other in the same format, posts back:
// each section read as the value it shows (the negative section in its own
// frame, a zero section as its own text).
TEST_F(DBEditEhTest, AMoneyFieldTakesItsOwnFormatBack) {
  OpenOrders();
  query->Close();
  query->SQL()->SetText("select OrderID, SumTotal from OrderInfo order by OrderID");
  query->Open();
  auto* sum = static_cast<TNumericField*>(query->FieldByName("SumTotal"));
  auto* e = Edit();
  auto* other = Edit(10, 40);
  e->SetDataSource(source);
  e->SetDataField("SumTotal");
  PumpVcl();
  HHOOK hook = SetWindowsHookEx(WH_CBT, CloseBoxes, nullptr, GetCurrentThreadId());
  BoxesShown = 0;
  const String plain = "¥#,##0.00", bracketed = "¥#,##0.00;(¥#,##0.00)", zeroText = "¥#,##0.00;-¥#,##0.00;零";
  struct Case {
    String format;
    const char* pasted;  // nullptr: the text shown, posted as it is
    const char* stored;
  } cases[] = {
      {plain, nullptr, "10"},
      {plain, "¥1,234.50", "1234.5"},
      {plain, "-¥6.50", "-6.5"},
      {plain, "¥0.25", "0.25"},
      {bracketed, "(¥6.50)", "-6.5"},
      {bracketed, "(¥1,234.00)", "-1234"},
      {bracketed, "¥6.50", "6.5"},
      {zeroText, "零", "0"},
      {zeroText, "-¥6.50", "-6.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format + " / " + (c.pasted ? c.pasted : "as shown"));
    sum->DisplayFormat = c.format;
    Focus(e);
    EXPECT_EQ(e->Text(), "¥10.00");
    Clipboard()->SetAsText(c.pasted ? c.pasted : e->Text());
    Press('A', SIM_CONTROL);
    Press('V', SIM_CONTROL);
    EXPECT_NO_THROW(Focus(other));
    EXPECT_EQ(sum->AsString(), c.stored);
    query->Cancel();
    PumpVcl();
  }
  // A zero shows as the zero text.
  sum->DisplayFormat = zeroText;
  query->Edit();
  sum->SetAsFloat(0);
  query->Post();
  Focus(e);
  EXPECT_EQ(e->Text(), "零");
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(BoxesShown, 0);
}

// A combo with an up-down button steps through its items: the upper half
// to the previous one, the lower half to the next.
TEST_F(DBEditEhTest, ComboUpDownButtonStepsItems) {
  auto* c = Make<TDBComboBoxEh>(10, 10, 160, 21);
  for (const char* s : {"大厅", "包间", "外卖"}) c->Items()->Add(s);
  c->EditButton()->SetStyle(ebsUpDownEh);
  c->AssignTextOnly("包间");
  PumpVcl();
  TEditButtonControlEh* b = c->ButtonControl(0);
  ClickAt(b, b->Width() / 2, 2);
  EXPECT_EQ(c->Text(), "大厅");
  ClickAt(b, b->Width() / 2, b->Height() - 2);
  ClickAt(b, b->Width() / 2, b->Height() - 2);
  EXPECT_EQ(c->Text(), "外卖");
  EXPECT_FALSE(c->ListVisible());
  Save(c, "gridB_combo_updown");
}

// Typing inside the text selects the tail only when the text becomes an
// item: "4" typed before "Cola" matches none, so the next character goes
// after it and "Cola" stays; Backspace at the start keeps the caret there;
// "o" typed into "Cla" makes the item "Cola".
TEST_F(DBEditEhTest, ComboTypingInsideTheTextKeepsTheRestUnlessItCompletesAnItem) {
  auto* c = Make<TDBComboBoxEh>(10, 10, 160, 21);
  for (const char* s : {"Cola", "Tea"}) c->Items()->Add(s);
  c->AssignTextOnly("Cola");
  c->SetFocus();
  PumpVcl();
  Press(VK_HOME);
  SimulateText("4");
  PumpVcl();
  SimulateText("\"");
  PumpVcl();
  EXPECT_EQ(c->Text(), "4\"Cola");
  // Backspace at the start changes nothing and leaves the caret there.
  c->AssignTextOnly("Cola");
  PumpVcl();
  Press(VK_HOME);
  Press(VK_BACK);
  SimulateText("'");
  PumpVcl();
  EXPECT_EQ(c->Text(), "'Cola");
  c->AssignTextOnly("Cla");
  PumpVcl();
  Press(VK_HOME);
  Press(VK_RIGHT);
  SimulateText("o");
  PumpVcl();
  EXPECT_EQ(c->Text(), "Cola");
  EXPECT_EQ(c->ItemIndex(), 0);
}

// Escape brings back the stored text as it is, not completed to the first
// item it begins: "A1" stays "A1" beside the item "A10", and stays stored.
TEST_F(DBEditEhTest, ComboEscapeBringsBackTheStoredTextUncompleted) {
  OpenOrders();
  auto* c = Make<TDBComboBoxEh>(10, 10, 160, 21);
  for (const char* s : {"A10", "A2"}) c->Items()->Add(s);
  c->SetDataSource(source);
  c->SetDataField("TableName6");
  auto* other = Edit(10, 40);
  Focus(c);
  ASSERT_EQ(c->Text(), "A1");
  Press(VK_END);
  SimulateText("辣");
  PumpVcl();
  ASSERT_EQ(c->Text(), "A1辣");
  Press(VK_ESCAPE);
  EXPECT_EQ(c->Text(), "A1");
  EXPECT_EQ(c->ItemIndex(), -1);
  Focus(other);
  if (query->State() != dsBrowse) query->Post();
  std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
  q->SetConnection(conn);
  q->SQL()->SetText("select TableName6 from OrderInfo where OrderID = 'KC01'");
  q->Open();
  EXPECT_EQ(q->FieldByName("TableName6")->AsString(), "A1");
}

// On a field that cannot change, the keys that step or clear the combo's
// value change nothing and bring up no box, neither at once nor on leaving.
TEST_F(DBEditEhTest, ComboKeysLeaveAReadOnlyFieldAlone) {
  OpenOrders();
  query->FieldByName("OrderState")->ReadOnly = true;
  auto* c = Make<TDBComboBoxEh>(10, 10, 160, 21);
  for (const char* s : {"未结", "结账"}) c->Items()->Add(s);
  c->SetDataSource(source);
  c->SetDataField("OrderState");
  auto* other = Edit(10, 40);
  HHOOK hook = SetWindowsHookEx(WH_CBT, CloseBoxes, nullptr, GetCurrentThreadId());
  BoxesShown = 0;
  struct Case {
    const char* name;
    bool keyMode;
    BYTE key;
  } cases[] = {{"Down", false, VK_DOWN}, {"Up", false, VK_UP}, {"Delete in key mode", true, VK_DELETE}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c->KeyItems()->Clear();
    if (k.keyMode)
      for (const char* s : {"未结", "结账"}) c->KeyItems()->Add(s);
    PumpVcl();
    Focus(c);
    ASSERT_EQ(c->Text(), "未结");
    Press(k.key);
    EXPECT_EQ(c->Text(), "未结");
    EXPECT_NO_THROW(Focus(other));
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(query->FieldByName("OrderState")->AsString(), "未结");
  }
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(BoxesShown, 0);
}

// In key mode a letter, a character beyond ASCII and a paste each choose
// the first item they begin; on a field that cannot change (read-only, or
// its source not editing on its own) they choose nothing and bring up no
// box.
TEST_F(DBEditEhTest, KeyModeComboSearchesWhatIsTypedOrPasted) {
  OpenOrders();
  auto* c = Make<TDBComboBoxEh>(10, 10, 160, 21);
  for (const char* s : {"大厅", "包间", "外卖", "Bar"}) c->Items()->Add(s);
  for (const char* s : {"A1", "A2", "A3", "A4"}) c->KeyItems()->Add(s);
  c->SetDataSource(source);
  c->SetDataField("TableName6");
  auto* other = Edit(10, 40);
  PumpVcl();
  HHOOK hook = SetWindowsHookEx(WH_CBT, CloseBoxes, nullptr, GetCurrentThreadId());
  BoxesShown = 0;
  TField* table = query->FieldByName("TableName6");
  const std::function<void()> letter = [] { SimulateText("b"); }, wide = [] { SimulateText("包"); },
                              paste = [] {
                                Clipboard()->SetAsText("外");
                                Press('V', SIM_CONTROL);
                              };
  struct Case {
    const char* name;
    bool readOnly, autoEdit;
    std::function<void()> type;
    const char* shown;
    const char* stored;
  } cases[] = {
      {"a letter", false, true, letter, "Bar", "A4"},
      {"a character beyond ASCII", false, true, wide, "包间", "A2"},
      {"a paste", false, true, paste, "外卖", "A3"},
      {"a letter on a read-only field", true, true, letter, "大厅", "A1"},
      {"a character beyond ASCII on a read-only field", true, true, wide, "大厅", "A1"},
      {"a paste on a read-only field", true, true, paste, "大厅", "A1"},
      {"a letter with the source not editing", false, false, letter, "大厅", "A1"},
      {"a paste with the source not editing", false, false, paste, "大厅", "A1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    table->ReadOnly = k.readOnly;
    source->AutoEdit = k.autoEdit;
    query->First();
    PumpVcl();
    Focus(c);
    ASSERT_EQ(c->Text(), "大厅");
    k.type();
    PumpVcl();
    EXPECT_EQ(c->Text(), k.shown);
    EXPECT_NO_THROW(Focus(other));
    if (query->State() != dsBrowse) query->Post();
    EXPECT_EQ(table->AsString(), k.stored);
    table->ReadOnly = false;
    query->Edit();
    table->SetAsString("A1");
    query->Post();
  }
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(BoxesShown, 0);
}

// Pressing the combo's button and dragging into the list takes the entry
// where the mouse is released.
TEST_F(DBEditEhTest, ComboButtonDragIntoTheList) {
  auto* c = Make<TDBComboBoxEh>(10, 10, 160, 21);
  for (const char* s : {"大厅", "包间", "外卖"}) c->Items()->Add(s);
  PumpVcl();
  TEditButtonControlEh* b = c->ButtonControl(0);
  const POINT from = ScreenPoint(b, b->Width() / 2, b->Height() / 2);
  SimulateMouseDown(from.x, from.y);
  PumpVcl();
  ASSERT_TRUE(c->ListVisible());
  TPopupListboxEh* l = c->ListControl();
  const POINT to = ScreenPoint(l, 10, 2 * l->ItemHeight() + l->ItemHeight() / 2);
  SimulateMouseMove(to.x, to.y);
  PumpVcl();
  SimulateMouseUp(to.x, to.y);
  PumpVcl();
  EXPECT_FALSE(c->ListVisible());
  EXPECT_EQ(c->Text(), "外卖");
}

// In key mode the list shows all the items; an entry with a key chooses
// that key, one beyond the keys chooses no value.
TEST_F(DBEditEhTest, KeyModeComboListsAllItems) {
  auto* c = Make<TDBComboBoxEh>(10, 10, 160, 21);
  for (const char* s : {"大厅", "包间", "外卖"}) c->Items()->Add(s);
  for (const char* s : {"H", "R"}) c->KeyItems()->Add(s);
  PumpVcl();
  TEditButtonControlEh* b = c->ButtonControl(0);
  struct PickCase {
    int entry;
    const char* key;
    const char* text;
  } cases[] = {{1, "R", "包间"}, {2, nullptr, ""}};
  for (const PickCase& k : cases) {
    SCOPED_TRACE(k.entry);
    ClickAt(b, b->Width() / 2, b->Height() / 2);
    ASSERT_TRUE(c->ListVisible());
    TPopupListboxEh* l = c->ListControl();
    EXPECT_EQ(l->Count(), 3);
    ClickAt(l, 10, k.entry * l->ItemHeight() + l->ItemHeight() / 2);
    EXPECT_FALSE(c->ListVisible());
    if (k.key) EXPECT_EQ(VarToStr(c->Value()), k.key);
    else EXPECT_TRUE(VarIsNull(c->Value()));
    EXPECT_EQ(c->Text(), k.text);
  }
}

// A flat edit draws its frame in the face colour until it is focused or
// hovered (or AlwaysShowBorder); then the frame is sunken.
TEST_F(DBEditEhTest, FlatBorderLightsUpOnFocus) {
  auto* e = Edit(10, 10, 160);
  auto* other = Edit(10, 40);
  e->SetFlat(true);
  e->EditButton()->SetVisible(true);
  e->SetText("平面");
  PumpVcl();
  Focus(other);
  EXPECT_FALSE(e->BorderActive());
  EXPECT_FALSE(e->ButtonControl(0)->Active());
  ComposeScreen();
  const POINT corner = ScreenPoint(e, -2, -2);
  const COLORREF idle = GetScreenPixel(corner.x, corner.y);
  EXPECT_EQ(idle, static_cast<COLORREF>(ColorToRGB(clBtnFace)));
  Save(e, "gridB_edit_flat");
  Focus(e);
  EXPECT_TRUE(e->BorderActive());
  EXPECT_TRUE(e->ButtonControl(0)->Active());
  ComposeScreen();
  EXPECT_NE(GetScreenPixel(corner.x, corner.y), idle);
  Save(e, "gridB_edit_flat_focused");
  Focus(other);
  e->SetAlwaysShowBorder(true);
  EXPECT_TRUE(e->BorderActive());
}

// The buttons: the main one leftmost, the items after it in order, each
// after its separator (shown only when flat); an invisible button takes no
// room; a click runs the button's own handler.
TEST_F(DBEditEhTest, ButtonsAreLaidOutAndClicked) {
  auto* e = Edit(10, 10, 220);
  e->SetFlat(true);
  ButtonLog log;
  e->EditButton()->SetVisible(true);
  e->EditButton()->SetStyle(ebsEllipsisEh);
  e->OnButtonClick = TButtonClickEventEh(&log, &ButtonLog::Click);
  for (auto style : {ebsPlusEh, ebsMinusEh, ebsUpDownEh}) {
    auto* b = static_cast<TEditButtonEh*>(e->EditButtons()->Add());
    b->SetStyle(style);
  }
  PumpVcl();
  ASSERT_EQ(e->ButtonControlCount(), 4);
  MeasureToolCtrls();
  int x = e->ClientWidth();
  for (int i = 3; i >= 0; --i) {
    SCOPED_TRACE(i);
    TEditButtonControlEh* c = e->ButtonControl(i);
    EXPECT_EQ(c->Width(), FlatEditButtonWidth);
    EXPECT_EQ(c->Left() + c->Width(), x);
    EXPECT_TRUE(e->ButtonSeparator(i)->Visible());
    EXPECT_EQ(e->ButtonSeparator(i)->Left() + 1, c->Left());
    x = c->Left() - 1;
  }
  EXPECT_EQ(e->ButtonWidth(), e->ClientWidth() - x);
  ComposeScreen();
  Save(e, "gridB_edit_buttons_flat");
  // Not flat: no separators, scroll-bar wide buttons; hidden ones take none.
  e->SetFlat(false);
  e->EditButtons()->Items(1)->SetVisible(false);
  PumpVcl();
  EXPECT_FALSE(e->ButtonSeparator(0)->Visible());
  EXPECT_EQ(e->ButtonControl(2)->Width(), 0);
  EXPECT_EQ(e->ButtonWidth(), 3 * GetSystemMetrics(SM_CXVSCROLL));
  // The text stops short of the buttons.
  Focus(e);
  SimulateText("0123456789 0123456789 0123456789");
  PumpVcl();
  ComposeScreen();
  Save(e, "gridB_edit_buttons");
  TEditButtonControlEh* main = e->ButtonControl(0);
  ClickAt(main, main->Width() / 2, main->Height() / 2);
  EXPECT_EQ(log.clicks, 1);
}

// Holding the upper half of an up-down button fires at once, after 400 ms
// and then every 100 ms; the lower half fires TopButton false; a handler
// that clears AutoRepeat stops the repeating.
TEST_F(DBEditEhTest, UpDownButtonRepeatsWhileHeld) {
  auto* e = Edit(10, 10, 160);
  ButtonLog log;
  auto* b = static_cast<TEditButtonEh*>(e->EditButtons()->Add());
  b->SetStyle(ebsUpDownEh);
  b->OnDown = TButtonDownEventEh(&log, &ButtonLog::Down);
  PumpVcl();
  TEditButtonControlEh* c = e->ButtonControl(1);
  ASSERT_GT(c->Height(), 8);
  POINT top = ScreenPoint(c, c->Width() / 2, 2);
  SimulateMouseDown(top.x, top.y);
  PumpVcl();
  // At once: with the press itself, before any timer could tick.
  EXPECT_EQ(log.downs.size(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return log.downs.size() >= 4; })) << "holding the button did not repeat";
  SimulateMouseUp(top.x, top.y);
  PumpVcl();
  for (bool t : log.downs) EXPECT_TRUE(t);
  using ms = std::chrono::milliseconds;
  EXPECT_GE(std::chrono::duration_cast<ms>(log.at[1] - log.at[0]).count(), 380);
  for (size_t i = 2; i < log.at.size(); ++i) {
    EXPECT_GE(std::chrono::duration_cast<ms>(log.at[i] - log.at[i - 1]).count(), 90);
    // Never sooner than the repeat can come (a loaded machine only makes it later).
    // Timers count whole milliseconds: a tick may come up to one early by
    // this clock.
    EXPECT_GE(std::chrono::duration_cast<ms>(log.at[i] - log.at[0]).count() + 1, 400 + 100 * static_cast<int>(i - 1));
  }
  // Released: no more ticks.
  const size_t count = log.downs.size();
  WaitPumping(250);
  EXPECT_EQ(log.downs.size(), count);
  // The lower half, with a handler that stops after the second press.
  log.downs.clear();
  log.stopAfterTwo = true;
  POINT low = ScreenPoint(c, c->Width() / 2, c->Height() - 2);
  SimulateMouseDown(low.x, low.y);
  ASSERT_TRUE(PumpUntil([&] { return log.downs.size() >= 2; })) << "holding the lower half did not repeat";
  // The handler stopped it: no third press however long it is held.
  WaitPumping(250);
  SimulateMouseUp(low.x, low.y);
  PumpVcl();
  EXPECT_EQ(log.downs, (std::vector<bool>{false, false}));
}

// A button with a drop-down menu shows the menu under it; the menu's item
// runs; the button's short cut presses it from the keyboard.
TEST_F(DBEditEhTest, ButtonDropDownMenuAndShortCut) {
  auto* e = Edit(10, 10, 160);
  ButtonLog log;
  auto* menu = new TPopupMenu(form);
  auto* item = new TMenuItem(menu);
  item->SetCaption("清除");
  item->OnClick = TNotifyEvent(&log, &ButtonLog::MenuItem);
  menu->Items()->Add(item);
  e->EditButton()->SetVisible(true);
  e->EditButton()->SetDropdownMenu(menu);
  PumpVcl();
  Focus(e);
  TEditButtonControlEh* c = e->ButtonControl(0);
  // Inside the menu's loop: the screen is saved, Enter takes the item.
  Later later([&] {
    ComposeScreen();
    EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/gridB_edit_menu.png"));
    SimulateKey(VK_DOWN);
    SimulateKey(VK_RETURN);
  });
  ClickAt(c, c->Width() / 2, c->Height() / 2);
  PumpUntil([&] { return log.clicks >= 1; });
  EXPECT_EQ(log.clicks, 1);
  EXPECT_FALSE(c->HeldDown());
  // A short cut on an extra button presses and clicks it.
  auto* b = static_cast<TEditButtonEh*>(e->EditButtons()->Add());
  b->OnClick = TButtonClickEventEh(&log, &ButtonLog::Click);
  b->OnDown = TButtonDownEventEh(&log, &ButtonLog::Down);
  PumpVcl();
  Press(VK_DOWN, SIM_ALT);  // Alt+Down, the default of the collection's buttons
  EXPECT_EQ(log.clicks, 2);
  EXPECT_EQ(log.downs, (std::vector<bool>{false}));
}

// Right alignment shows right-aligned text while the edit is not focused,
// and the window's left-aligned text while it is; a required empty value
// shows a red dotted line that a handler can hide.
TEST_F(DBEditEhTest, OwnPaintingAndRequiredMark) {
  auto* e = Edit(10, 10, 200);
  auto* other = Edit(10, 40);
  e->SetText("右对齐");
  e->SetAlignment(taRightJustify);
  PumpVcl();
  ComposeScreen();
  Save(e, "gridB_edit_right");
  auto darkest = [&](bool right) {
    int found = -1;
    for (int x = 0; x < e->ClientWidth(); ++x)
      for (int y = 2; y < e->ClientHeight() - 2; ++y) {
        COLORREF c = GetPixel(GetDC(e->Handle()), x, y);
        if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) {
          if (right || found < 0) found = x;
          break;
        }
      }
    return found;
  };
  const int lastInkUnfocused = darkest(true);
  EXPECT_GT(lastInkUnfocused, e->ClientWidth() - 10);
  Focus(e);
  e->SetSelLength(0);
  PumpVcl();
  ComposeScreen();
  EXPECT_LT(darkest(false), 10);
  Focus(other);
  // Required mark: an unbound empty edit with HighlightRequired.
  e->SetAlignment(taLeftJustify);
  e->SetText("");
  e->SetHighlightRequired(true);
  PumpVcl();
  ComposeScreen();
  auto redAtBottom = [&] {
    HDC dc = GetDC(e->Handle());
    int red = 0;
    for (int x = 0; x < e->ClientWidth(); ++x) {
      COLORREF c = GetPixel(dc, x, e->ClientHeight() - 1);
      if (GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60) ++red;
    }
    ReleaseDC(e->Handle(), dc);
    return red;
  };
  EXPECT_GT(redAtBottom(), 10);
  Save(e, "gridB_edit_required");
  struct Hide : TObject {
    void Check(TObject*, bool& Draw) { Draw = false; }
  } hide;
  e->OnCheckDrawRequiredState = TOnCheckDrawRequiredStateEventEh(&hide, &Hide::Check);
  e->Invalidate();
  PumpVcl();
  EXPECT_EQ(redAtBottom(), 0);
}

// The drop-down of remembered texts: filled by posting, opened by typing,
// filtered by each key, closed by a mismatch, Escape or a choice.
TEST_F(DBEditEhTest, MRUListRemembersAndOffersEntries) {
  auto* e = Edit(10, 10, 180);
  auto* other = Edit(10, 200);
  e->MRUList()->SetActive(true);
  for (const char* s : {"apple", "apricot", "banana"}) e->SetText(s);
  EXPECT_EQ(e->MRUList()->Items()->Count(), 3);
  e->SetText("");
  Focus(e);
  SimulateText("ap");
  PumpVcl();
  ASSERT_TRUE(e->MRUList()->IsDroppedDown);
  TMRUListboxEh* l = e->MRUListControl();
  EXPECT_EQ(l->Items()->Count(), 2);
  EXPECT_EQ(l->Items()->Strings(0), "apple");
  ComposeScreen();
  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/gridB_edit_mru.png"));
  SimulateText("x");
  PumpVcl();
  EXPECT_FALSE(e->MRUList()->IsDroppedDown);
  // Backspace back to "ap" reopens; Down then Enter takes the entry.
  Press(VK_BACK);
  ASSERT_TRUE(e->MRUList()->IsDroppedDown);
  Press(VK_DOWN);
  Press(VK_DOWN);
  Press(VK_RETURN);
  EXPECT_FALSE(e->MRUList()->IsDroppedDown);
  EXPECT_EQ(e->Text(), "apricot");
  EXPECT_EQ(e->SelText(), "apricot");
  // Escape closes without taking an entry.
  Press(VK_BACK);
  SimulateText("b");
  PumpVcl();
  ASSERT_TRUE(e->MRUList()->IsDroppedDown);
  Press(VK_DOWN);
  Press(VK_ESCAPE);
  EXPECT_FALSE(e->MRUList()->IsDroppedDown);
  // Clearing the text closes; Backspace in the empty edit offers all.
  e->SelectAll();
  Press(VK_BACK);
  Press(VK_BACK);
  ASSERT_TRUE(e->MRUList()->IsDroppedDown);
  EXPECT_EQ(l->Items()->Count(), 3);
  // A click on an entry takes it.
  ClickAt(l, 10, l->ItemHeight() * 2 + l->ItemHeight() / 2);
  EXPECT_FALSE(e->MRUList()->IsDroppedDown);
  EXPECT_EQ(e->Text(), "banana");
  // Case: "AP" matches apple only while the list ignores case.
  e->SelectAll();
  SimulateText("AP");
  PumpVcl();
  EXPECT_TRUE(e->MRUList()->IsDroppedDown);
  Press(VK_ESCAPE);
  e->MRUList()->CaseSensitive = true;
  e->SelectAll();
  SimulateText("AP");
  PumpVcl();
  EXPECT_FALSE(e->MRUList()->IsDroppedDown);
  // Leaving posts and remembers the text; focus loss closes an open list.
  e->SelectAll();
  SimulateText("cherry");
  PumpVcl();
  Focus(other);
  EXPECT_GE(e->MRUList()->Items()->IndexOf("cherry"), 0);
  Focus(e);
  e->SelectAll();
  SimulateText("ch");
  PumpVcl();
  ASSERT_TRUE(e->MRUList()->IsDroppedDown);
  Focus(other);
  EXPECT_FALSE(e->MRUList()->IsDroppedDown);
}

// Escape on the open list closes it without an entry; the stored text it
// then brings back is no typing and leaves the list closed.
TEST_F(DBEditEhTest, MRUListStaysClosedAfterEscape) {
  OpenOrders();
  auto* e = Edit(10, 10, 180);
  e->MRUList()->SetActive(true);
  for (const char* s : {"apple", "apricot", "banana"}) e->MRUList()->Remember(s);
  query->Edit();
  query->FieldByName("TableName6")->SetAsString("banana");
  query->Post();
  e->SetDataSource(source);
  e->SetDataField("TableName6");
  PumpVcl();
  Focus(e);
  e->SelectAll();
  SimulateText("a");
  PumpVcl();
  ASSERT_TRUE(e->MRUList()->IsDroppedDown);
  Press(VK_ESCAPE);
  PumpVcl();
  EXPECT_EQ(e->Text(), "banana");
  EXPECT_FALSE(e->MRUList()->IsDroppedDown);
  EXPECT_FALSE(e->MRUListControl()->Visible());
}

// A key-mode combo on a read-only field, its items Chinese: no road
// changes what it shows or stores, and none brings up a box: characters
// beyond ASCII typed one by one or several at once, a paste, a cut, the
// deleting keys, the arrow and page keys, the list dropped and chosen from
// by keys, and the mouse wheel.
TEST_F(DBEditEhTest, AKeyModeComboOnAReadOnlyFieldTakesNoRoad) {
  OpenOrders();
  auto* c = Make<TDBComboBoxEh>(10, 10, 160, 21);
  for (const char* s : {"大厅", "包间", "外卖", "雅座"}) c->Items()->Add(s);
  for (const char* s : {"A1", "A2", "A3", "A4"}) c->KeyItems()->Add(s);
  c->SetDataSource(source);
  c->SetDataField("TableName6");
  auto* other = Edit(10, 40);
  TField* table = query->FieldByName("TableName6");
  table->ReadOnly = true;
  PumpVcl();
  HHOOK hook = SetWindowsHookEx(WH_CBT, CloseBoxes, nullptr, GetCurrentThreadId());
  BoxesShown = 0;
  const std::function<void()> roads[] = {
      [] { SimulateText("包"); },
      [] { SimulateText("外卖雅"); },
      [] { SimulateText("雅x座"); },
      [] {
        Clipboard()->SetAsText("包间");
        Press('V', SIM_CONTROL);
      },
      [] { Press(VK_INSERT, SIM_SHIFT); },
      [] { Press('X', SIM_CONTROL); },
      [] { Press(VK_BACK); },
      [] { Press(VK_DELETE); },
      [] { Press(VK_DOWN); },
      [] { Press(VK_UP); },
      [] { Press(VK_NEXT); },
      [] { Press(VK_END, SIM_CONTROL); },
      [] {
        Press(VK_DOWN, SIM_ALT);
        Press(VK_DOWN);
        Press(VK_RETURN);
      },
      [&] {
        const POINT p = ScreenPoint(c, 20, 10);
        SimulateWheel(p.x, p.y, -120);
        PumpVcl();
      },
  };
  int road = 0;
  for (const auto& take : roads) {
    SCOPED_TRACE("road " + IntToStr(road++));
    Focus(c);
    ASSERT_EQ(c->Text(), "大厅");
    take();
    PumpVcl();
    EXPECT_EQ(c->Text(), "大厅");
    EXPECT_NO_THROW(Focus(other));
    EXPECT_EQ(query->State(), dsBrowse);
    EXPECT_EQ(table->AsString(), "A1");
  }
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(BoxesShown, 0);
}

// Escape on the list of remembered texts after typing: the list closes and
// stays closed and the text goes back to the stored one (the edit's own in
// an edit without a field), whether an entry was highlighted or not and
// after more typing; the next character typed opens the list again.
TEST_F(DBEditEhTest, EscapeOnTheRememberedTextsAfterTyping) {
  OpenOrders();
  query->Edit();
  query->FieldByName("TableName6")->SetAsString("banana");
  query->Post();
  auto* bound = Edit(10, 10, 180);
  bound->SetDataSource(source);
  bound->SetDataField("TableName6");
  auto* plain = Edit(10, 200, 180);
  for (auto* e : {bound, plain}) {
    e->MRUList()->SetActive(true);
    for (const char* s : {"apple", "apricot", "avocado", "banana"}) e->MRUList()->Remember(s);
  }
  plain->SetText("pear");
  PumpVcl();
  struct Case {
    const char* name;
    TDBEditEh* edit;
    const char* typed;
    int downs;
    const char* shown;  // after Escape
  } cases[] = {
      {"bound, typed", bound, "a", 0, "banana"},
      {"bound, typed more", bound, "apr", 0, "banana"},
      {"bound, an entry highlighted", bound, "ap", 2, "banana"},
      {"plain, typed", plain, "a", 0, "pear"},
      {"plain, an entry highlighted", plain, "av", 1, "pear"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Focus(k.edit);
    k.edit->SelectAll();
    SimulateText(k.typed);
    PumpVcl();
    ASSERT_TRUE(k.edit->MRUList()->IsDroppedDown);
    for (int i = 0; i < k.downs; ++i) Press(VK_DOWN);
    Press(VK_ESCAPE);
    EXPECT_EQ(k.edit->Text(), k.shown);
    EXPECT_FALSE(k.edit->MRUList()->IsDroppedDown);
    EXPECT_FALSE(PumpUntil([&] { return k.edit->MRUListControl()->Visible(); }, std::chrono::milliseconds(300)));
    // The next character typed offers the list again.
    k.edit->SelectAll();
    SimulateText("a");
    PumpVcl();
    EXPECT_TRUE(k.edit->MRUList()->IsDroppedDown);
    Press(VK_ESCAPE);
    Press(VK_ESCAPE);
    if (query->State() != dsBrowse) query->Cancel();
    PumpVcl();
  }
}

// Rows and the scroll bar: 7 rows of 5 entries show no scroll bar; of 12
// entries they show it with a page of 7, beside the grip; the list
// scrolls with the keys.
TEST_F(DBEditEhTest, MRUListScrollsWithItsOwnScrollBar) {
  auto* e = Edit(10, 10, 180);
  e->MRUList()->SetActive(true);
  for (int i = 0; i < 5; ++i) e->SetText("第" + IntToStr(i) + "桌");
  e->SetText("");
  Focus(e);
  Press(VK_BACK);
  ASSERT_TRUE(e->MRUList()->IsDroppedDown);
  TMRUListboxEh* l = e->MRUListControl();
  EXPECT_EQ(l->RowCount(), 5);
  EXPECT_FALSE(l->ScrollBar()->Visible());
  Press(VK_ESCAPE);
  for (int i = 5; i < 12; ++i) e->SetText("第" + IntToStr(i) + "桌");
  e->SetText("");
  Press(VK_BACK);
  ASSERT_TRUE(e->MRUList()->IsDroppedDown);
  EXPECT_EQ(l->RowCount(), 7);
  ASSERT_TRUE(l->ScrollBar()->Visible());
  EXPECT_EQ(l->ScrollBar()->PageSize(), 7);
  EXPECT_LE(l->ScrollBar()->Top() + l->ScrollBar()->Height(), l->SizeGrip()->Top());
  for (int i = 0; i < 9; ++i) Press(VK_DOWN);
  EXPECT_GT(l->TopIndex(), 0);
  EXPECT_EQ(l->ScrollBar()->Position(), l->TopIndex());
  ComposeScreen();
  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/gridB_edit_mru_scroll.png"));
  // Resized with its grip: more rows next time, still the text's width.
  const int width = l->Width();
  TSizeGripEh* grip = l->SizeGrip();
  const POINT from = ScreenPoint(grip, grip->Width() - 3, grip->Height() - 3);
  SimulateDrag(from.x, from.y, from.x + 30, from.y + 2 * l->ItemHeight(), 6);
  PumpVcl();
  EXPECT_EQ(e->MRUList()->Rows, 9);
  Press(VK_ESCAPE);
  e->SetText("");
  Press(VK_BACK);
  ASSERT_TRUE(e->MRUList()->IsDroppedDown);
  EXPECT_EQ(l->RowCount(), 9);
  EXPECT_EQ(l->Width(), width);
  Press(VK_ESCAPE);
}

// A read-only edit opens the list but a choice does not change its text.
TEST_F(DBEditEhTest, ReadOnlyEditIgnoresMRUChoice) {
  auto* e = Edit(10, 10, 180);
  e->MRUList()->SetActive(true);
  e->SetText("apple");
  e->SetText("");
  Focus(e);
  SimulateText("a");
  PumpVcl();
  ASSERT_TRUE(e->MRUList()->IsDroppedDown);
  e->SetReadOnly(true);
  Press(VK_DOWN);
  Press(VK_RETURN);
  EXPECT_EQ(e->Text(), "a");
}

// Tool tips show a text too long for the box, just below it in the edit's
// font; a short text shows no hint unless ShowHint asks for one.
TEST_F(DBEditEhTest, ToolTipsShowTextThatDoesNotFit) {
  auto* e = Edit(10, 10, 80);
  e->SetTooltips(true);
  e->SetText("短");
  PumpVcl();
  auto ask = [&](THintInfo& info) { return e->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)); };
  THintInfo info;
  EXPECT_FALSE(e->TextDoesNotFit());
  EXPECT_NE(ask(info), 0);  // suppressed
  e->SetShowHint(true);
  info = THintInfo{};
  EXPECT_EQ(ask(info), 0);
  e->SetText("一段放不下的很长很长的文字");
  EXPECT_TRUE(e->TextDoesNotFit());
  info = THintInfo{};
  EXPECT_EQ(ask(info), 0);
  EXPECT_EQ(info.HintStr, e->Text());
  EXPECT_EQ(info.HintPos.x, e->ClientToScreen(TPoint{0, 0}).x);
  EXPECT_EQ(info.HintPos.y, e->ClientToScreen(TPoint{0, e->Height()}).y);
  EXPECT_EQ(info.HintData, static_cast<void*>(e->Font()));
  TToolTipsWindow tip(nullptr);
  e->Font()->SetSize(20);
  const TRect big = tip.CalcHintRect(800, info.HintStr, e->Font());
  e->Font()->SetSize(8);
  const TRect small = tip.CalcHintRect(800, info.HintStr, e->Font());
  EXPECT_GT(big.right - big.left, small.right - small.left);
}

// The image at the left edge: the text starts after it, a handler picks the
// image, clicks on it do not reach the text, and a freed list is let go.
TEST_F(DBEditEhTest, ImageShowsLeftOfTheText) {
  auto* images = new TImageList(form);
  for (TColor c : {clRed, clBlue}) {
    TBitmap picture;
    picture.SetWidth(16);
    picture.SetHeight(16);
    picture.Canvas()->Brush()->SetColor(c);
    picture.Canvas()->FillRect(TRect{0, 0, 16, 16});
    images->AddMasked(&picture, clFuchsia);
  }
  auto* e = Edit(10, 10, 160);
  struct Pick : TObject {
    int index = 1;
    void Get(TObject*, int& ImageIndex) { ImageIndex = index; }
  } pick;
  e->EditImage()->SetImages(images);
  e->EditImage()->SetVisible(true);
  e->OnGetImageIndex = TGetImageIndexEventEh(&pick, &Pick::Get);
  e->SetText("图片");
  PumpVcl();
  EXPECT_EQ(e->ImageWidth(), 16 + 4);
  EXPECT_EQ(e->EditImage()->ImageIndex(), 1);
  TRect r;
  e->ComputeEditRect(r);
  EXPECT_EQ(r.left, e->ImageWidth());
  ComposeScreen();
  Save(e, "gridB_edit_image");
  const POINT in = ScreenPoint(e, 10, e->ClientHeight() / 2);
  EXPECT_EQ(GetScreenPixel(in.x, in.y), static_cast<COLORREF>(ColorToRGB(clBlue)));
  // The edit grows to the image when the image is taller than the text.
  EXPECT_GE(e->Height(), 16);
  Focus(e);
  e->SetSelStart(Length(e->Text()));
  ClickAt(e, 8, e->ClientHeight() / 2);
  EXPECT_EQ(e->SelStart(), Length(e->Text()));
  delete images;
  EXPECT_EQ(e->EditImage()->Images(), nullptr);
  PumpVcl();
  EXPECT_EQ(e->ImageWidth(), 0);
}

// A form file keeps what was set and only that: the mask and alignment
// only once assigned, the buttons, the remembered-text settings.
TEST_F(DBEditEhTest, StreamsItsPublishedProperties) {
  std::unique_ptr<TDBEditEh> e(new TDBEditEh(nullptr));
  e->SetName("edtTable");
  const String plain = WriteComponentText(e.get());
  EXPECT_EQ(plain.find("EditMask"), String::npos);
  EXPECT_EQ(plain.find("Alignment"), String::npos);
  e->SetEditMask(">L99;1;_");
  e->SetAlignment(taRightJustify);
  e->SetFlat(true);
  e->SetTooltips(true);
  e->EditButton()->SetVisible(true);
  e->EditButton()->SetStyle(ebsEllipsisEh);
  static_cast<TEditButtonEh*>(e->EditButtons()->Add())->SetStyle(ebsPlusEh);
  e->MRUList()->SetActive(true);
  e->MRUList()->SetLimit(5);
  e->SetText("B12");
  const String text = WriteComponentText(e.get());
  std::unique_ptr<TDBEditEh> back(new TDBEditEh(nullptr));
  ReadComponentText(text, back.get());
  EXPECT_EQ(back->EditMask(), ">L99;1;_");
  EXPECT_EQ(back->Alignment(), taRightJustify);
  EXPECT_TRUE(back->Flat());
  EXPECT_TRUE(back->Tooltips());
  EXPECT_TRUE(back->EditButton()->Visible());
  EXPECT_EQ(back->EditButton()->Style(), ebsEllipsisEh);
  ASSERT_EQ(back->EditButtons()->Count(), 1);
  EXPECT_EQ(back->EditButtons()->Items(0)->Style(), ebsPlusEh);
  EXPECT_TRUE(back->EditButtons()->Items(0)->Visible());
  EXPECT_TRUE(back->MRUList()->Active());
  EXPECT_EQ(back->MRUList()->Limit(), 5);
  EXPECT_EQ(back->Text(), "B12");
  EXPECT_EQ(VarToStr(back->DataLink()->UnboundValue), "B12");
}

namespace {
// A panel that hosts an edit in place: it sees the keys first, swallows
// F5 and decides whether the edit may change.
class THolderPanel : public TCustomControl, public IInplaceEditHolderEh {
 public:
  explicit THolderPanel(TComponent* AOwner) : TCustomControl(AOwner) {}
  bool canModify = true;
  std::vector<WORD> keys;
  bool HolderCanModify(TWinControl*) override { return canModify; }
  bool wantTab = false;
  TPoint pressedAt{-100, -100};
  long pressedTime = 0;
  bool HolderMouseDownInfo(TPoint& Pos, long& Time) override {
    Pos = pressedAt;
    Time = pressedTime;
    return true;
  }
  void HolderWndProc(TWinControl*, TMessage&) override {}
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_GETDLGCODE) {
      Message.Result = DLGC_WANTARROWS | (wantTab ? DLGC_WANTTAB : 0);
      return;
    }
    TCustomControl::WndProc(Message);
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    pressedAt = ClientToScreen(TPoint{X, Y});
    pressedTime = static_cast<long>(GetMessageTime());
    TCustomControl::MouseDown(Button, Shift, X, Y);
  }
  void HolderKeyDown(TWinControl*, WORD& Key, TShiftState) override {
    keys.push_back(Key);
    if (Key == VK_F5) Key = 0;
  }
  void HolderKeyPress(TWinControl*, char& Key) override {
    if (Key == '#') Key = 0;
  }
  void HolderKeyUp(TWinControl*, WORD&, TShiftState) override {}
};

// An edit hosted in place by Holder, moved to its rectangle.
TDBEditEh* HostedEdit(TComponent* Owner, THolderPanel* Holder) {
  auto* e = new TDBEditEh(Owner);
  e->SetParent(Holder);
  e->SetInplaceEditHolder(Holder);
  e->MoveTo(TRect{5, 5, 205, 26});
  return e;
}
}  // namespace

// In place: the holder sees the keys first and may refuse changes; the
// edit is moved in and hidden by rectangles.
TEST_F(DBEditEhTest, InplaceHolderSeesKeysFirst) {
  auto* holder = Make<THolderPanel>(10, 60, 300, 60);
  auto* e = HostedEdit(form, holder);
  EXPECT_TRUE(e->InplaceMode());
  PumpVcl();
  EXPECT_TRUE(IsWindowVisible(e->Handle()));
  EXPECT_EQ(e->Width(), 200);
  Focus(e);
  SimulateText("a#b");
  PumpVcl();
  Press(VK_F5);
  EXPECT_EQ(e->Text(), "ab");
  EXPECT_NE(std::find(holder->keys.begin(), holder->keys.end(), WORD{VK_F5}), holder->keys.end());
  // The holder sets the hosted edit's look and events through its interface.
  IHostedEditorEh* hosted = e;
  hosted->SetColor(clYellow);
  TFont font;
  font.SetSize(14);
  hosted->SetFont(&font);
  EXPECT_EQ(e->Color(), clYellow);
  EXPECT_EQ(hosted->GetFont()->Size(), 14);
  hosted->SetBorderStyle(bsNone);
  EXPECT_EQ(e->BorderStyle(), bsNone);
  holder->canModify = false;
  e->SyncReadOnly();
  SimulateText("c");
  PumpVcl();
  EXPECT_EQ(e->Text(), "ab");
  e->MoveTo(TRect{});
  PumpVcl();
  EXPECT_FALSE(IsWindowVisible(e->Handle()));
}

namespace {
struct DblClicks : TObject {
  int count = 0;
  void DblClick(TObject*) { ++count; }
};
}  // namespace

// In place, the holder stays the form's focused control; a press on the
// edit right after the holder's own makes a double click; Tab stays when
// the holder keeps it; a hidden edit takes no focus.
TEST_F(DBEditEhTest, InplaceEditFocusDoubleClickAndTab) {
  auto* holder = Make<THolderPanel>(10, 60, 300, 60);
  auto* e = HostedEdit(form, holder);
  e->SetBorderStyle(bsNone);
  e->MoveTo(TRect{5, 5, 205, 26});
  DblClicks clicks;
  e->OnDblClick = TNotifyEvent(&clicks, &DblClicks::DblClick);
  PumpVcl();
  e->SetFocus();
  PumpVcl();
  EXPECT_EQ(GetFocus(), e->Handle());
  EXPECT_EQ(form->ActiveControl(), holder);
  EXPECT_TRUE(e->Visible());

  // The holder's press just below the edit, then one on the edit: long
  // after the holder's press it is a click, soon after it a double click.
  const POINT below = ScreenPoint(holder, 100, 27);
  const TPoint inEdit = e->ScreenToClient(TPoint{below.x, below.y - 3});
  ASSERT_TRUE(inEdit.y >= 0 && inEdit.y < e->ClientHeight());
  for (const bool soon : {false, true}) {
    SimulateClick(below.x, below.y);
    PumpVcl();
    if (!soon) holder->pressedTime -= 10000;
    ClickAt(e, inEdit.x, inEdit.y);
    EXPECT_EQ(clicks.count, soon ? 1 : 0);
  }

  EXPECT_EQ(e->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, 0);
  holder->wantTab = true;
  EXPECT_NE(e->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, 0);

  e->SetVisible(false);
  PumpVcl();
  EXPECT_FALSE(e->Visible());
  EXPECT_FALSE(IsWindowVisible(e->Handle()));
  holder->SetFocus();
  PumpVcl();
  e->SetFocus();
  PumpVcl();
  EXPECT_EQ(GetFocus(), holder->Handle());
}

// Taking the parent's hint setting sets the edit's own ShowHint.
TEST_F(DBEditEhTest, ParentShowHintSetsTheOwnFlag) {
  auto* e = Edit();
  e->SetParentShowHint(false);
  form->SetShowHint(true);
  EXPECT_FALSE(e->ShowHint());
  e->SetParentShowHint(true);
  EXPECT_TRUE(e->ShowHint());
  EXPECT_TRUE(e->TControl::ShowHint());
}

// Data-set actions without a data source of their own reach the focused
// edit's records through its data link.
TEST_F(DBEditEhTest, DataSetActionsReachTheFocusedEditsRecords) {
  OpenOrders();
  auto* e = Edit();
  e->SetDataSource(source);
  e->SetDataField("TableName6");
  Focus(e);
  auto* list = new TActionList(form);
  auto* next = new TDataSetNext(form);
  next->SetActionList(list);
  auto* last = new TDataSetLast(form);
  last->SetActionList(list);
  ASSERT_TRUE(next->Execute());
  EXPECT_EQ(query->RecNo(), 2);
  EXPECT_EQ(e->Text(), "A2");
  ASSERT_TRUE(last->Execute());
  last->Update();
  EXPECT_FALSE(last->Enabled()) << "already on the last record";
}

// A holder that is not an in-place holder is refused.
TEST_F(DBEditEhTest, InplaceHolderMustBeOne) {
  auto* e = Edit();
  EXPECT_THROW(e->SetInplaceEditHolder(form), Exception);
  EXPECT_FALSE(e->InplaceMode());
  EXPECT_EQ(e->InplaceEditHolder(), nullptr);
}

// A press on another control of the form (one that takes no focus) closes
// the combo's list and the edit's remembered texts, taking nothing; a press
// inside the edit's own text leaves them open.
TEST_F(DBEditEhTest, APressElsewhereOnTheFormClosesTheDropDownsUnchosen) {
  auto* c = Make<TDBComboBoxEh>(10, 10, 160, 21);
  for (const char* s : {"大厅", "包间", "外卖"}) c->Items()->Add(s);
  c->AssignTextOnly("包间");
  auto* e = Edit(10, 60, 180);
  e->MRUList()->SetActive(true);
  for (const char* s : {"apple", "apricot"}) e->SetText(s);
  e->SetText("");
  auto* elsewhere = Make<TPanel>(220, 10, 150, 60);
  PumpVcl();
  Focus(c);
  Press(VK_DOWN, SIM_ALT);
  ASSERT_TRUE(c->ListVisible());
  Press(VK_DOWN);
  ClickAt(elsewhere, 20, 20);
  EXPECT_FALSE(c->ListVisible());
  EXPECT_EQ(c->Text(), "包间");

  Focus(e);
  SimulateText("ap");
  PumpVcl();
  ASSERT_TRUE(e->MRUList()->IsDroppedDown);
  ClickAt(e, 4, e->Height() / 2);
  EXPECT_TRUE(e->MRUList()->IsDroppedDown);
  Press(VK_DOWN);
  ClickAt(elsewhere, 20, 20);
  EXPECT_FALSE(e->MRUList()->IsDroppedDown);
  EXPECT_EQ(e->Text(), "ap");
}
