// Skinned combo box on a headless screen: border, button, arrow (enabled,
// disabled, pictured), the drop-down by keyboard and the list outline.
#include <gtest/gtest.h>

#include <algorithm>

#include "classes/Streaming.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIPublic.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

// Checks the combo box by reading pixels back from the composed screen and by injecting keys. Each
// test gets a fresh form from SetUp; Make puts a three-item drop-down list on it, At turns client
// coordinates into a screen pixel, and Button asks the window for its button rectangle, from which
// the tests work out where the arrow lies. Keys and repaints travel through the message queue, so
// it is pumped before their effect is read.
void Pump() { Application->ProcessMessages(); }

COLORREF Rgb(TColor c) { return static_cast<COLORREF>(ColorToRGB(c)); }

class SuiComboBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    form = new TForm(nullptr);
    form->SetBounds(30, 30, 420, 300);
    form->Show();
    Pump();
  }
  void TearDown() override {
    delete form;
    // A modifier key still held from one test would change the meaning of the keys the next one
    // simulates.
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    Pump();
  }
  TsuiComboBox* Make(int x, int y, TsuiUIStyle style = DeepBlue) {
    auto* c = new TsuiComboBox(form);
    c->SetParent(form);
    c->SetBounds(x, y, 145, 21);
    c->SetStyle(csDropDownList);
    c->SetUIStyle(style);
    for (const char* s : {"现金", "银行卡", "会员卡"}) c->Items()->Add(s);
    // Comes after the items are added, since index 0 needs an item to point at.
    c->SetItemIndex(0);
    return c;
  }
  // The order matters: pending paints run first, then the screen is composed from the windows, and
  // only then does the pixel hold the new state.
  COLORREF At(TControl* c, int x, int y) {
    Pump();
    ComposeScreen();
    TPoint p = c->ClientToScreen(TPoint{x, y});
    return GetScreenPixel(p.x, p.y);
  }
  // cbSize has to be filled in before the call. A failed call is recorded but the test goes on
  // with an empty rectangle.
  RECT Button(TsuiComboBox* c) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetComboBoxInfo(c->Handle(), &info));
    return info.rcButton;
  }
  TForm* form = nullptr;
};

TEST_F(SuiComboBoxTest, StyleColours) {
  for (TsuiUIStyle style : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    SCOPED_TRACE(GetEnumName(style));
    auto* c = Make(20, 20, style);
    EXPECT_EQ(c->BorderColor(), GetThemeColor(style, SUI_THEME_CONTROL_BORDER_COLOR));
    EXPECT_EQ(c->ButtonColor(), GetThemeColor(style, SUI_THEME_FORM_BACKGROUND_COLOR));
    EXPECT_EQ(c->ArrowColor(), clBlack);
    delete c;
  }
}

TEST_F(SuiComboBoxTest, BorderButtonAndArrow) {
  auto* c = Make(20, 20, DeepBlue);
  Pump();
  EXPECT_EQ(At(c, 0, 0), Rgb(c->BorderColor()));
  EXPECT_EQ(At(c, 1, 10), Rgb(c->Color()));
  RECT b = Button(c);
  ASSERT_GT(b.right - b.left, 8);
  EXPECT_EQ(At(c, b.right - 2, b.top + 1), Rgb(c->ButtonColor()));
  EXPECT_EQ(At(c, b.left, (b.top + b.bottom) / 2), Rgb(c->BorderColor()));  // the line on its left
  // The arrow is taken as seven pixels wide, starting three left of the middle: in a button 17
  // wide, x is b.left + 5 and x + 3 the middle column b.left + 8.
  int x = b.left + (b.right - b.left) / 2 - 3, y = (b.bottom - b.top) / 2;
  EXPECT_EQ(At(c, x + 3, y + 1), Rgb(clBlack));
  c->SetArrowColor(clRed);
  EXPECT_EQ(At(c, x + 3, y + 1), Rgb(clRed));
}

TEST_F(SuiComboBoxTest, DisabledArrowIsGreyWithAWhiteShadow) {
  auto* c = Make(20, 20, DeepBlue);
  c->SetEnabled(false);
  RECT b = Button(c);
  int x = b.left + (b.right - b.left) / 2 - 3, y = (b.bottom - b.top) / 2;
  EXPECT_EQ(At(c, x + 3, y + 1), Rgb(static_cast<TColor>(0x808080)));
  // Three columns right of the grey sample and one row down, where the shadow shows beside the
  // arrow.
  EXPECT_EQ(At(c, x + 6, y + 2), Rgb(clWhite));
}

TEST_F(SuiComboBoxTest, WinXPShowsItsButtonPictureAndNoArrow) {
  auto* c = Make(20, 20, WinXP);
  RECT b = Button(c);
  int x = b.left + (b.right - b.left) / 2 - 3, y = (b.bottom - b.top) / 2;
  // Red makes an arrow, if one were drawn, stand out from the colours of the picture.
  c->SetArrowColor(clRed);
  for (int dx = 0; dx <= 6; ++dx) EXPECT_NE(At(c, x + dx, y), Rgb(clRed)) << dx;
  EXPECT_NE(At(c, b.right - 3, b.top + 3), Rgb(c->ButtonColor()));
  auto* mac = Make(20, 60, MacOS);
  RECT mb = Button(mac);
  x = mb.left + (mb.right - mb.left) / 2 - 3;
  y = (mb.bottom - mb.top) / 2;
  EXPECT_EQ(At(mac, x + 3, y + 1), Rgb(clBlack));  // MacOS: picture and arrow
}

TEST_F(SuiComboBoxTest, DropDownByKeyboardShowsTheListOutline) {
  auto* c = Make(20, 20, Protein);
  c->SetFocus();
  Pump();
  SimulateKey(VK_F4);
  Pump();
  ASSERT_TRUE(c->DroppedDown());
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(c->Handle(), &info));
  // Repaints the combo while the list is open; the outline is then read at the list's own window,
  // in screen coordinates.
  c->Invalidate();
  Pump();
  ComposeScreen();
  RECT lr{};
  GetWindowRect(info.hwndList, &lr);
  EXPECT_EQ(GetScreenPixel(lr.left, lr.top + 5), Rgb(c->BorderColor()));
  SimulateKey(VK_DOWN);
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_FALSE(c->DroppedDown());
  EXPECT_EQ(c->ItemIndex(), 1);
  EXPECT_EQ(c->Text(), "银行卡");
}

// Receives OnSelect and counts how often a choice is announced.
struct Selections : TObject {
  int Count = 0;
  void Selected(TObject*) { ++Count; }
};

// With its list closed, Down chooses the next item and Up the one before,
// as a drop-down list (the program's style) and as a drop-down whose text
// was set to an item; at either end the item stays and no choice is
// announced.
TEST_F(SuiComboBoxTest, ArrowsChooseTheNextOrTheItemBefore) {
  const String items[] = {"现金", "银行卡", "会员卡"};
  const char* const keys[] = {"DDU", "DDD", "U", "UD", "DUU"};  // Down, Up
  for (TComboBoxStyle style : {csDropDownList, csDropDown})
    for (const char* k : keys) {
      SCOPED_TRACE(String(style == csDropDown ? "drop-down " : "drop-down list ") + k);
      auto* c = Make(20, 20);
      c->SetStyle(style);
      if (style == csDropDown) {
        // With no index selected, the first arrow key has only the text to tell it where it
        // starts.
        c->SetItemIndex(-1);
        c->SetText(items[0]);
      }
      Selections chosen;
      // Attached after the set-up calls, so that only choices made by key are counted.
      c->OnSelect = TNotifyEvent(&chosen, &Selections::Selected);
      c->SetFocus();
      Pump();
      int at = 0, changes = 0;
      for (const char* key = k; *key; ++key) {
        SimulateKey(*key == 'D' ? VK_DOWN : VK_UP);
        // The expected index, held within 0 to 2: "DDU" goes 1, 2, 1 with three changes, "DUU"
        // goes 1, 0, 0 with two.
        const int next = std::clamp(at + (*key == 'D' ? 1 : -1), 0, 2);
        changes += next != at;
        at = next;
      }
      Pump();
      EXPECT_FALSE(c->DroppedDown());
      EXPECT_EQ(c->Text(), items[at]);
      // Without a change the drop-down may still have the index -1 set above, so only its text is
      // compared.
      if (changes > 0) {
        EXPECT_EQ(c->ItemIndex(), at);
      }
      EXPECT_EQ(chosen.Count, changes);
      delete c;
      Pump();
    }
}

TEST_F(SuiComboBoxTest, StoredWithItsStyle) {
  auto* c = Make(20, 20, BlueGlass);
  c->SetName("cbxPay");
  String text = WriteComponentText(c);
  EXPECT_NE(text.find("UIStyle = BlueGlass"), String::npos) << text;
  EXPECT_NE(text.find("Style = csDropDownList"), String::npos) << text;
  auto* loaded = new TForm(nullptr);
  // The stored text is wrapped in a form object, so the reader creates the combo as a component of
  // the new form.
  ReadComponentText("object F: TForm\n" + text + "end\n", loaded);
  auto* back = dynamic_cast<TsuiComboBox*>(loaded->FindComponent("cbxPay"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->UIStyle(), BlueGlass);
  EXPECT_EQ(back->Items()->Count(), 3);
  delete loaded;
}

TEST_F(SuiComboBoxTest, PngOfTheComboBoxesInEveryStyle) {
  int y = 10;
  for (TsuiUIStyle style : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    Make(10, y, style);
    auto* off = Make(170, y, style);
    off->SetEnabled(false);
    y += 30;
  }
  Pump();
  ComposeScreen();
  EXPECT_TRUE(SaveWindowPng(form->Handle(), String(QUILLA_TEST_TMP) + "/skin_combobox.png"));
}

}  // namespace
