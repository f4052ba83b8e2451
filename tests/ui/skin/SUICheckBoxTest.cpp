// Skinned check box and radio button on a headless screen: toggling by
// click and Space, OnClick rules, radio groups, accelerators, the disabled
// picture, auto size and a PNG in every style.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "classes/Streaming.h"
#include "skin/SUICheckBox.h"
#include "skin/SUIMgr.h"
#include "skin/SUIPublic.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

void Pump() { Application->ProcessMessages(); }

COLORREF Rgb(TColor c) { return static_cast<COLORREF>(ColorToRGB(c)); }

struct Counter : TObject {
  int Clicks = 0;
  void Click(TObject*) { ++Clicks; }
};

class SuiCheckBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    form = new TForm(nullptr);
    form->SetBounds(30, 30, 460, 300);
    other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(300, 240, 100, 24);
    form->Show();
    Pump();
  }
  void TearDown() override {
    delete form;
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    SimulateMouseMove(1000, 700);
    Pump();
  }
  template <class C = TsuiCheckBox>
  C* Make(TWinControl* parent, int x, int y, const String& caption, TsuiUIStyle style = WinXP) {
    auto* c = new C(form);
    c->SetParent(parent);
    c->SetLeft(x);
    c->SetTop(y);
    c->SetCaption(caption);
    c->SetUIStyle(style);
    c->OnClick = TNotifyEvent(&count, &Counter::Click);
    return c;
  }
  void ClickOn(TControl* c) {
    Pump();
    TPoint p = c->ClientToScreen(TPoint{5, c->Height() / 2});
    SimulateClick(p.x, p.y);
    Pump();
  }
  TForm* form = nullptr;
  TEdit* other = nullptr;
  Counter count;
};

TEST_F(SuiCheckBoxTest, Defaults) {
  auto* c = new TsuiCheckBox(form);
  EXPECT_FALSE(c->Checked());
  EXPECT_EQ(c->State(), cbUnchecked);
  EXPECT_TRUE(c->AutoSize());
  EXPECT_FALSE(c->Transparent());
  EXPECT_TRUE(c->TabStop());
  EXPECT_EQ(c->Width(), 93);
  EXPECT_EQ(c->Height(), 17);
  EXPECT_EQ(c->UIStyle(), DeepBlue);
  auto* r = new TsuiRadioButton(form);
  EXPECT_EQ(r->GroupIndex(), 0);
  EXPECT_FALSE(r->Checked());
}

TEST_F(SuiCheckBoxTest, CheckedFiresOnClickOnlyOnChange) {
  auto* c = Make(form, 10, 10, "打印账单");
  c->SetChecked(false);
  EXPECT_EQ(count.Clicks, 0);
  c->SetChecked(true);
  EXPECT_EQ(count.Clicks, 1);
  c->SetChecked(true);
  EXPECT_EQ(count.Clicks, 1);
  c->SetState(cbUnchecked);
  EXPECT_FALSE(c->Checked());
  EXPECT_EQ(count.Clicks, 2);
}

TEST_F(SuiCheckBoxTest, ClickAndSpaceToggleACheckBox) {
  auto* c = Make(form, 10, 10, "订单挂账");
  ClickOn(c);
  EXPECT_TRUE(c->Checked());
  EXPECT_EQ(count.Clicks, 1);
  EXPECT_TRUE(c->Focused());  // the mouse gives it the focus
  SimulateKey(VK_SPACE);
  Pump();
  EXPECT_FALSE(c->Checked());
  EXPECT_EQ(count.Clicks, 2);
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_TRUE(c->Checked());
  c->SetEnabled(false);
  ClickOn(c);
  EXPECT_TRUE(c->Checked());  // disabled: nothing
  EXPECT_EQ(count.Clicks, 3);
}

// A key toggles the box on its release only when it went down while the box
// had the focus: the release of an Enter (or Space) that brought the focus
// here from the control before leaves the box as it was. Held down, the
// key still toggles once, at its release.
TEST_F(SuiCheckBoxTest, OnlyAKeyPressedOnTheBoxTogglesIt) {
  struct Mover : TObject {
    TWinControl* To = nullptr;
    void KeyDown(TObject*, WORD& Key, TShiftState) {
      if (Key == VK_RETURN || Key == VK_SPACE) To->SetFocus();
    }
  } mover;
  auto* c = Make(form, 10, 10, "打印账单");
  mover.To = c;
  other->OnKeyDown = TKeyEvent(&mover, &Mover::KeyDown);
  for (BYTE key : {VK_RETURN, VK_SPACE}) {
    SCOPED_TRACE(key == VK_RETURN ? "Enter" : "Space");
    other->SetFocus();
    Pump();
    SimulateKey(key);
    Pump();
    EXPECT_TRUE(c->Focused());
    EXPECT_FALSE(c->Checked());
    EXPECT_EQ(count.Clicks, 0);
  }
  // Pressed on the box, both keys toggle it, once each, also held down.
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_TRUE(c->Checked());
  SimulateKeyDown(VK_SPACE);
  SimulateKeyDown(VK_SPACE);
  SimulateKeyUp(VK_SPACE);
  Pump();
  EXPECT_FALSE(c->Checked());
  EXPECT_EQ(count.Clicks, 2);
  // A key that went down on the box and up after the focus left and came
  // back: the press was given up with the focus.
  SimulateKeyDown(VK_SPACE);
  Pump();
  other->SetFocus();
  Pump();
  c->SetFocus();
  Pump();
  SimulateKeyUp(VK_SPACE);
  Pump();
  EXPECT_FALSE(c->Checked());
  EXPECT_EQ(count.Clicks, 2);
}

TEST_F(SuiCheckBoxTest, RadioGroups) {
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(220, 10, 200, 120);
  auto* a = Make<TsuiRadioButton>(form, 10, 10, "数据库初始化");
  auto* b = Make<TsuiRadioButton>(form, 10, 40, "删除所有营业数据");
  auto* other = Make<TsuiRadioButton>(form, 10, 70, "删除所有系统日志数据");
  other->SetGroupIndex(1);
  auto* elsewhere = Make<TsuiRadioButton>(panel, 10, 10, "外卖");
  other->SetChecked(true);
  elsewhere->SetChecked(true);
  count.Clicks = 0;
  ClickOn(a);
  EXPECT_TRUE(a->Checked());
  EXPECT_EQ(count.Clicks, 1);
  ClickOn(b);
  EXPECT_TRUE(b->Checked());
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(other->Checked());      // another group index
  EXPECT_TRUE(elsewhere->Checked());  // another parent
  EXPECT_EQ(count.Clicks, 2);         // unchecking a fires nothing
  ClickOn(b);
  EXPECT_TRUE(b->Checked());  // a checked radio button stays checked
  EXPECT_EQ(count.Clicks, 2);
  // Space on a focused radio button does nothing.
  a->SetFocus();
  Pump();
  SimulateKey(VK_SPACE);
  Pump();
  EXPECT_FALSE(a->Checked());
  EXPECT_EQ(count.Clicks, 2);
}

TEST_F(SuiCheckBoxTest, LoadingHoldsOnlyOnClickBack) {
  const char* text = R"(object Form1: TForm
  Left = 0
  Top = 0
  Width = 300
  Height = 200
  object rb1: TsuiRadioButton
    Left = 10
    Top = 10
    Caption = 'One'
    Checked = True
    UIStyle = WinXP
  end
  object rb2: TsuiRadioButton
    Left = 10
    Top = 40
    Caption = 'Two'
    Checked = True
    UIStyle = WinXP
  end
  object chk: TsuiCheckBox
    Left = 10
    Top = 70
    Caption = 'Three'
    Font.Color = clRed
    State = cbChecked
    UIStyle = MacOS
  end
end
)";
  auto* loaded = new TForm(nullptr);
  ReadComponentText(text, loaded);
  auto* rb1 = dynamic_cast<TsuiRadioButton*>(loaded->FindComponent("rb1"));
  auto* rb2 = dynamic_cast<TsuiRadioButton*>(loaded->FindComponent("rb2"));
  auto* chk = dynamic_cast<TsuiCheckBox*>(loaded->FindComponent("chk"));
  ASSERT_TRUE(rb1 && rb2 && chk);
  EXPECT_FALSE(rb1->Checked());  // unchecked by its group while loading
  EXPECT_TRUE(rb2->Checked());
  EXPECT_TRUE(chk->Checked());
  EXPECT_EQ(chk->UIStyle(), MacOS);
  String written = WriteComponentText(chk);
  EXPECT_NE(written.find("Checked = True"), String::npos) << written;
  EXPECT_EQ(written.find("AutoSize"), String::npos);  // default
  delete loaded;
}

TEST_F(SuiCheckBoxTest, AcceleratorClicksWithoutAlt) {
  auto* button = new TButton(form);
  button->SetParent(form);
  button->SetBounds(300, 200, 80, 24);
  auto* c = Make(form, 10, 10, "&Free");
  button->SetFocus();
  Pump();
  SimulateKey('F');
  Pump();
  EXPECT_TRUE(c->Checked());
  EXPECT_TRUE(c->Focused());
  EXPECT_EQ(count.Clicks, 1);
}

TEST_F(SuiCheckBoxTest, AutoSizeFitsPictureAndCaption) {
  auto* c = Make(form, 10, 10, "打印账单");
  c->Font()->SetSize(9);
  c->Invalidate();
  Pump();
  TBitmap probe;
  probe.SetSize(10, 10);
  probe.Canvas()->Font()->Assign(c->Font());
  int th = probe.Canvas()->TextHeight("W"), tw = probe.Canvas()->TextWidth("打印账单");
  EXPECT_EQ(c->Width(), 13 + tw + 8);
  EXPECT_EQ(c->Height(), std::max(th + 2, 13) + 4);
  c->SetAutoSize(false);
  c->SetBounds(10, 10, 200, 30);
  Pump();
  EXPECT_EQ(c->Width(), 200);
}

TEST_F(SuiCheckBoxTest, PictureShowsTheState) {
  // Parts of the WinXP strip: checked 1, unchecked 2, disabled checked 3,
  // disabled unchecked 4; compared at every pixel of the 13 x 13 picture.
  auto* c = Make(form, 10, 10, "允许修改价格");
  struct Case {
    bool checked, enabled;
    int part;
  } cases[] = {{true, true, 1}, {false, true, 2}, {true, false, 3}, {false, false, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.part);
    c->SetChecked(k.checked);
    c->SetEnabled(k.enabled);
    Pump();
    ComposeScreen();
    TBitmap part;
    GetThemeBitmapPart(WinXP, SUI_THEME_CHECKBOX_IMAGE, &part, k.part, 4);
    ASSERT_EQ(part.Width(), 13);
    int py = (c->ClientHeight() - part.Height()) / 2;
    TPoint o = c->ClientToScreen(TPoint{1, py});
    int same = 0;
    for (int y = 0; y < 13; ++y)
      for (int x = 0; x < 13; ++x) same += GetScreenPixel(o.x + x, o.y + y) == Rgb(part.Canvas()->Pixels(x, y));
    EXPECT_EQ(same, 169);
  }
}

TEST_F(SuiCheckBoxTest, ADisabledOptionReadsGreyed) {
  // The label's darkest pixels: black while enabled, the grey of disabled
  // text once disabled, in every style.
  for (TsuiUIStyle style : {WinXP, DeepBlue, Protein}) {
    SCOPED_TRACE(int(style));
    auto* c = Make(form, 10, 10 + 30 * int(style), "订单挂账", style);
    c->SetTransparent(false);
    auto darkest = [&] {
      Pump();
      ComposeScreen();
      int best = 255 * 3;
      COLORREF colour = 0;
      for (int y = 0; y < c->Height(); ++y)
        for (int x = 20; x < c->Width(); ++x) {
          TPoint p = c->ClientToScreen(TPoint{x, y});
          COLORREF px = GetScreenPixel(p.x, p.y);
          int sum = GetRValue(px) + GetGValue(px) + GetBValue(px);
          if (sum < best) {
            best = sum;
            colour = px;
          }
        }
      return colour;
    };
    // Text edges are blended: close to the colour is what a person sees.
    auto near = [](COLORREF a, COLORREF b) {
      return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= 24 &&
             std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= 24 &&
             std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= 24;
    };
    COLORREF enabled = darkest();
    EXPECT_TRUE(near(enabled, Rgb(clBlack))) << std::hex << enabled;
    c->SetEnabled(false);
    COLORREF disabled = darkest();
    EXPECT_TRUE(near(disabled, Rgb(clGrayText))) << std::hex << disabled;
  }
}

TEST_F(SuiCheckBoxTest, FocusRectangleAroundTheCaption) {
  auto* c = Make(form, 10, 10, "订单免费", DeepBlue);
  Pump();
  ComposeScreen();
  for (int y = 0; y < c->Height(); ++y) {
    TPoint q = c->ClientToScreen(TPoint{c->Width() - 1, y});
    ASSERT_EQ(GetScreenPixel(q.x, q.y), Rgb(c->Color()));  // no dots before the focus
  }
  c->SetFocus();
  Pump();
  ComposeScreen();
  bool changed = false;
  for (int y = 0; y < c->Height(); ++y) {
    TPoint q = c->ClientToScreen(TPoint{c->Width() - 1, y});
    if (GetScreenPixel(q.x, q.y) != Rgb(c->Color())) changed = true;
  }
  EXPECT_TRUE(changed);
}

TEST_F(SuiCheckBoxTest, RemovedFileThemeFallsBackToDeepBlue) {
  auto* theme = new TsuiFileTheme(form);
  auto* c = Make(form, 10, 10, "会员充值", FromThemeFile);
  c->SetFileTheme(theme);
  c->SetChecked(true);
  Pump();  // a theme that loaded nothing paints the built-in strip
  delete theme;
  EXPECT_EQ(c->FileTheme(), nullptr);
  EXPECT_EQ(c->UIStyle(), DeepBlue);
  Pump();
}

TEST_F(SuiCheckBoxTest, PngOfTheControlsInEveryStyle) {
  int y = 10;
  for (TsuiUIStyle style : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    auto* a = Make(form, 10, y, String("打印账单 ") + GetEnumName(style), style);
    a->SetChecked(true);
    Make(form, 150, y, "订单挂账", style);
    auto* d = Make(form, 260, y, "订单退单", style);
    d->SetChecked(true);
    d->SetEnabled(false);
    auto* r = Make<TsuiRadioButton>(form, 10, y + 20, "数据库初始化", style);
    r->SetGroupIndex(static_cast<int>(style));
    r->SetChecked(true);
    auto* r2 = Make<TsuiRadioButton>(form, 150, y + 20, "删除所有营业数据", style);
    r2->SetGroupIndex(static_cast<int>(style));
    y += 46;
  }
  other->SetVisible(false);
  Pump();
  ComposeScreen();
  EXPECT_TRUE(SaveWindowPng(form->Handle(), String(QUILLA_TEST_TMP) + "/skin_checkbox.png"));
}

}  // namespace
