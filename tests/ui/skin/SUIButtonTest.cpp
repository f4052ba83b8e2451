// Skinned push buttons on a headless screen: state pictures, focus marks,
// repeat while held, the dialog keys, accelerators, the private message and
// a PNG of the buttons in every style.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../../WaitLimit.h"

#include "classes/Streaming.h"
#include "skin/SUIButton.h"
#include "skin/SUICheckBox.h"
#include "vcl/ActnList.h"
#include "skin/SUIPublic.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

// Handles the messages already waiting and returns. It does not wait for time to pass, so anything
// driven by a timer goes through PumpUntil instead.
void Pump() { Application->ProcessMessages(); }

// Pumps before each check, so the condition sees the effects of messages already queued. After the
// deadline it is asked one last time, which lets a condition that came true during the final sleep
// still count. A condition that is always false turns the call into a fixed wait of `ms` with the
// message loop running.
template <class F>
bool PumpUntil(F done, int ms = kWaitLimitMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    Pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// Puts a button into a state for the pictures a person would see.
class TProbeButton : public TsuiButton {
 public:
  using TsuiButton::TsuiButton;
  // Writes the two flags directly, without any mouse input, so a picture can be chosen wherever
  // the pointer is. Invalidate only asks for a repaint; the new picture is on the screen after the
  // next pump.
  void SetState(bool mouseIn, bool pressed) {
    FMouseIn = mouseIn;
    FMouseDown = pressed;
    Invalidate();
  }
};

// The handlers ignore the sender, so one counter hooked to several controls adds their events
// together. A test that must tell two buttons apart needs a second counter.
struct Counter : TObject {
  int Clicks = 0, Repeats = 0, Enters = 0, Exits = 0;
  void Click(TObject*) { ++Clicks; }
  void Repeat(TObject*) { ++Repeats; }
  void Enter(TObject*) { ++Enters; }
  void Exit(TObject*) { ++Exits; }
};

// Each test gets a fresh fixture, so the counts start at zero. The form owns the controls the
// tests create and deletes them in TearDown, while `count`, which their events point to, is still
// alive.
class SuiButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    form = new TForm(nullptr);
    form->SetBounds(30, 30, 460, 260);
    form->Show();
    Pump();
  }
  void TearDown() override {
    delete form;
    // Simulated keys and the pointer do not belong to the form, so they would carry over into the
    // next test. The modifiers are released here, and the pointer is then moved well clear of the
    // area where the forms open, so that no new button starts out hot.
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    SimulateMouseMove(1000, 700);
    Pump();
  }
  // The form is both owner and parent, so a test need not delete the button. Every button made
  // here reports its clicks to the shared `count` unless the test replaces OnClick.
  template <class B = TsuiButton>
  B* Make(int x, int y, TsuiUIStyle style = DeepBlue) {
    auto* b = new B(form);
    b->SetParent(form);
    b->SetBounds(x, y, 80, 27);
    b->SetUIStyle(style);
    b->OnClick = TNotifyEvent(&count, &Counter::Click);
    return b;
  }
  // A pixel of the button as shown on the screen.
  COLORREF At(TControl* c, int x, int y) {
    // The order matters: pumping lets pending repaints happen, composing then puts the windows
    // together into the screen picture, and only after that is the pixel read. Without the first
    // two steps the colour could date from before the last change.
    Pump();
    ComposeScreen();
    TPoint p = c->ClientToScreen(TPoint{x, y});
    return GetScreenPixel(p.x, p.y);
  }
  // The point may lie outside the control, which is how a test finds a place to move the pointer
  // off a button.
  TPoint Screen(TControl* c, int x, int y) { return c->ClientToScreen(TPoint{x, y}); }
  TForm* form = nullptr;
  Counter count;
};

TEST_F(SuiButtonTest, DefaultsAndPublishedOrder) {
  auto* b = new TsuiButton(form);
  EXPECT_EQ(b->Width(), 80);
  EXPECT_EQ(b->Height(), 27);
  EXPECT_TRUE(b->TabStop());
  EXPECT_EQ(b->Spacing(), 4);
  EXPECT_EQ(b->Layout(), blGlyphLeft);
  EXPECT_EQ(b->MouseContinuouslyDownInterval(), 100);
  EXPECT_EQ(b->FocusedRectMargin(), 2);
  EXPECT_EQ(b->ResHandle(), 0u);
  EXPECT_TRUE(b->Glyph()->Empty());
  // Font is read before UIStyle, Transparent after it.
  TPropList props = GetPropList(b);
  // Gives the position in the published list, or -1 for a name that is not there. That is why the
  // event below is checked with >= 0.
  auto index = [&](const char* name) {
    for (std::size_t i = 0; i < props.size(); ++i)
      if (props[i]->Name == name) return static_cast<int>(i);
    return -1;
  };
  EXPECT_LT(index("Font"), index("UIStyle"));
  EXPECT_LT(index("UIStyle"), index("Transparent"));
  EXPECT_GE(index("OnMouseContinuouslyDown"), 0);
}

// Font is read before UIStyle (which sets the caption black) and
// Transparent after it, so the stored values win where they are stored.
TEST_F(SuiButtonTest, FormFileRoundTrip) {
  // The properties are applied in the order they stand here. For btnClose the red font comes
  // before UIStyle and is overwritten with black, while Transparent = False comes after it and
  // stays. btnOK leaves out its size, to show that the constructor's values remain.
  const char* text = R"(object Form1: TForm
  Left = 40
  Top = 40
  Width = 300
  Height = 200
  object btnClose: TsuiButton
    Left = 8
    Top = 8
    Width = 90
    Height = 27
    Caption = '关闭(F4)'
    Font.Color = clRed
    Font.Style = [fsBold]
    ParentFont = False
    UIStyle = BlueGlass
    Transparent = False
    ModalResult = 2
    Cancel = True
    TabOrder = 0
  end
  object btnOK: TsuiButton
    Left = 100
    Top = 8
    Caption = 'OK'
    UIStyle = WinXP
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
end
)";
  auto* loaded = new TForm(nullptr);
  ReadComponentText(text, loaded);
  auto* close = dynamic_cast<TsuiButton*>(loaded->FindComponent("btnClose"));
  auto* ok = dynamic_cast<TsuiButton*>(loaded->FindComponent("btnOK"));
  ASSERT_NE(close, nullptr);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(close->Caption(), "关闭(F4)");
  EXPECT_EQ(close->UIStyle(), BlueGlass);
  EXPECT_FALSE(close->Transparent());  // stored after UIStyle
  EXPECT_EQ(close->Font()->Color(), clBlack);  // the style's black wins over the stored red
  EXPECT_TRUE(close->Font()->Style().Contains(fsBold));
  EXPECT_EQ(close->ModalResult(), mrCancel);
  EXPECT_TRUE(close->Cancel());
  EXPECT_TRUE(ok->Default());
  // No Width is stored for btnOK, so this is the default of 80.
  EXPECT_EQ(ok->Width(), 80);
  String written = WriteComponentText(loaded);
  EXPECT_NE(written.find("UIStyle = WinXP"), String::npos) << written;
  EXPECT_NE(written.find("Default = True"), String::npos);
  EXPECT_EQ(written.find("Spacing"), String::npos);  // defaults are not written
  // This form was created without an owner, so the test deletes it, and the buttons read into it
  // go with it.
  delete loaded;
}

TEST_F(SuiButtonTest, StatesShowTheirPictures) {
  for (TsuiUIStyle style : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    SCOPED_TRACE(GetEnumName(style));
    auto* b = Make<TProbeButton>(20, 20, style);
    // With no caption, no text can cover the sampled pixel, and a difference in colour comes from
    // the picture alone.
    b->SetCaption("");
    const int x = 40, y = 4;
    COLORREF normal = At(b, x, y);
    b->SetState(true, false);
    COLORREF hot = At(b, x, y);
    b->SetState(true, true);
    COLORREF pressed = At(b, x, y);
    // The hot and pressed flags are cleared first, so the disabled picture is compared with the
    // normal one under the same conditions.
    b->SetState(false, false);
    b->SetEnabled(false);
    COLORREF disabled = At(b, x, y);
    EXPECT_NE(normal, hot);
    EXPECT_NE(hot, pressed);
    EXPECT_NE(normal, pressed);
    EXPECT_EQ(disabled, normal);  // a disabled button shows part 1 of the strip
    // The next style's button goes to the same place, so this one has to be gone before it is
    // sampled.
    delete b;
  }
}

TEST_F(SuiButtonTest, DisabledCaptionIsDrawnWhiteThenGrey) {
  auto* b = Make(20, 20, WinXP);
  b->SetCaption("WWWW");
  // Counts exact matches over the whole button, face and border included. The zero counts below
  // therefore also show that the WinXP picture itself contains neither pure black nor this grey,
  // and that the non-zero ones come from the caption.
  auto countColour = [&](COLORREF colour) {
    Pump();
    ComposeScreen();
    int n = 0;
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) {
        TPoint p = b->ClientToScreen(TPoint{x, y});
        if (GetScreenPixel(p.x, p.y) == colour) ++n;
      }
    return n;
  };
  EXPECT_EQ(countColour(RGB(128, 128, 128)), 0);
  EXPECT_GT(countColour(RGB(0, 0, 0)), 0);
  b->SetEnabled(false);
  EXPECT_GT(countColour(RGB(128, 128, 128)), 0);
  EXPECT_EQ(countColour(RGB(0, 0, 0)), 0);
}

TEST_F(SuiButtonTest, TransparentStylesShowTheParentInTheCorners) {
  // Red serves as a marker: a pure red pixel inside a button's bounds means the form shows through
  // there. The last check takes the middle of the 80 x 27 button, where the face must cover it.
  form->SetColor(clRed);
  auto* glass = Make(20, 20, BlueGlass);
  auto* deep = Make(120, 20, DeepBlue);
  EXPECT_TRUE(glass->Transparent());
  EXPECT_FALSE(deep->Transparent());
  EXPECT_EQ(At(glass, 0, 0), RGB(255, 0, 0));  // the parent's colour under the rounded corner
  EXPECT_NE(At(deep, 0, 0), RGB(255, 0, 0));
  EXPECT_NE(At(glass, 40, 13), RGB(255, 0, 0));
}

TEST_F(SuiButtonTest, MouseMakesItHotAndPressed) {
  auto* b = Make(20, 20);
  b->OnMouseEnter = TNotifyEvent(&count, &Counter::Enter);
  b->OnMouseExit = TNotifyEvent(&count, &Counter::Exit);
  TPoint in = Screen(b, 40, 13);
  SimulateMouseMove(in.x, in.y);
  // Waits for the hot state instead of relying on a single pump; the press that follows needs the
  // pointer to be known as inside.
  ASSERT_TRUE(PumpUntil([&] { return b->MouseIn(); }));
  EXPECT_EQ(count.Enters, 1);
  SimulateMouseDown(in.x, in.y);
  Pump();
  EXPECT_TRUE(b->MouseDown());
  EXPECT_TRUE(b->Focused());
  SimulateMouseUp(in.x, in.y);
  Pump();
  EXPECT_FALSE(b->MouseDown());
  EXPECT_EQ(count.Clicks, 1);
  // Relative to the button, (200, 100) is far outside its 80 x 27 area, so moving there must end
  // the hot state.
  TPoint out = Screen(b, 200, 100);
  SimulateMouseMove(out.x, out.y);
  ASSERT_TRUE(PumpUntil([&] { return !b->MouseIn(); }));
  EXPECT_EQ(count.Exits, 1);
}

// Clicks that come as quickly as a double click are each a click: the
// button and the skinned check box take no double clicks.
TEST_F(SuiButtonTest, QuickClicksAreEachAClick) {
  auto* b = Make(20, 20);
  TPoint in = Screen(b, 40, 13);
  // All three clicks are sent before the loop is pumped, close enough together to count as double
  // clicks. A window that takes double clicks would get the second press as a double-click message
  // instead of a plain press, and a click could be lost.
  for (int i = 0; i < 3; ++i) SimulateClick(in.x, in.y);
  Pump();
  EXPECT_EQ(count.Clicks, 3);

  auto* box = new TsuiCheckBox(form);
  box->SetParent(form);
  box->SetBounds(20, 80, 120, 20);
  Pump();
  TPoint boxIn = Screen(box, 8, 10);
  SimulateClick(boxIn.x, boxIn.y);
  SimulateClick(boxIn.x, boxIn.y);
  Pump();
  // Two clicks must bring the box back to unchecked; if the second were swallowed it would still
  // be checked. The third click then shows that clicks do reach the box, since a box that received
  // none would also be unchecked here.
  EXPECT_FALSE(box->Checked()) << "the second quick click did not uncheck it";
  SimulateClick(boxIn.x, boxIn.y);
  Pump();
  EXPECT_TRUE(box->Checked());
}

TEST_F(SuiButtonTest, FocusMarkDependsOnTheStyle) {
  // Takes the focus away from the button under test, so that its unfocused look can be sampled
  // first.
  auto* other = Make(200, 20);
  for (TsuiUIStyle style : {WinXP, BlueGlass}) {
    SCOPED_TRACE(GetEnumName(style));
    auto* b = Make(20, 20, style);
    // BlueGlass marks the focus through the caption, so with an empty one nothing may change.
    // WinXP's rectangle does not depend on the text.
    b->SetCaption("");
    other->SetFocus();
    // Samples one point on the top edge and one on the left edge of a rectangle 2 pixels inside
    // the button. A dotted line leaves gaps, so a change at either point is enough.
    COLORREF before = At(b, 20, 2);
    COLORREF beforeCorner = At(b, 2, 10);
    b->SetFocus();
    COLORREF after = At(b, 20, 2);
    COLORREF afterCorner = At(b, 2, 10);
    bool changed = before != after || beforeCorner != afterCorner;
    // WinXP draws a dotted rectangle 2 pixels inside; BlueGlass a bold caption.
    EXPECT_EQ(changed, style == WinXP);
    delete b;
  }
}

TEST_F(SuiButtonTest, RepeatsWhileHeldWhenAsked) {
  auto* b = Make(20, 20);
  // Shorter than the default of 100 ms, so that three repeats come quickly.
  b->SetMouseContinuouslyDownInterval(20);
  b->OnMouseContinuouslyDown = TNotifyEvent(&count, &Counter::Repeat);
  TPoint in = Screen(b, 40, 13);
  SimulateMouseMove(in.x, in.y);
  SimulateMouseDown(in.x, in.y);
  Pump();
  ASSERT_NE(b->RepeatTimer(), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return count.Repeats >= 3; }));
  SimulateMouseUp(in.x, in.y);
  Pump();
  EXPECT_EQ(b->RepeatTimer(), nullptr);
  // The repeats go to their own event; the whole press is still one click, made on release.
  EXPECT_EQ(count.Clicks, 1);
  int seen = count.Repeats;
  // The condition never holds, so this pumps for 80 ms, time for about four repeats at 20 ms if
  // the timer were still running.
  PumpUntil([] { return false; }, 80);
  EXPECT_EQ(count.Repeats, seen);  // nothing after the release

  // Interval 0: the timer exists but never fires.
  b->SetMouseContinuouslyDownInterval(0);
  count.Repeats = 0;
  SimulateMouseDown(in.x, in.y);
  Pump();
  EXPECT_NE(b->RepeatTimer(), nullptr);
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(count.Repeats, 0);
  // Ends the press, so the button is not still held down when the form is deleted.
  SimulateMouseUp(in.x, in.y);
  Pump();
}

TEST_F(SuiButtonTest, AnswersTheButtonAcceleratorMessage) {
  auto* b = Make(20, 20);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(20, 80, 100, 22);
  // The message is sent straight to each window and the result is that window's own answer: 1 from
  // the skinned button, 0 from an ordinary edit and from the form.
  EXPECT_EQ(SendMessage(b->Handle(), 35768, 0, 0), 1);
  EXPECT_EQ(SendMessage(edit->Handle(), 35768, 0, 0), 0);
  EXPECT_EQ(SendMessage(form->Handle(), 35768, 0, 0), 0);
}

TEST_F(SuiButtonTest, AcceleratorWithoutAltOnlyWhileASkinnedButtonHasTheFocus) {
  auto* query = Make(20, 20);
  query->SetCaption("&Query");
  auto* other = Make(120, 20);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(20, 80, 100, 22);
  struct Case {
    TWinControl* focus;
    LPARAM keyData;
    bool clicks;
  };
  // The same key is tried with three settings. A plain q is refused while the edit has the focus,
  // accepted while a skinned button has it, and accepted even from the edit when bit 29 of the key
  // data, the Alt flag, is set.
  const Case cases[] = {
      {edit, 0, false},
      {other, 0, true},
      {edit, 0x20000000, true},  // with Alt
  };
  for (const Case& c : cases) {
    c.focus->SetFocus();
    Pump();
    count.Clicks = 0;
    // Given directly to the button instead of typed, so the result is this button's own decision
    // and no other control can take the character first. A non-zero answer means it was handled.
    LRESULT handled = query->Perform(CM_DIALOGCHAR, 'q', c.keyData);
    EXPECT_EQ(handled != 0, c.clicks);
    EXPECT_EQ(count.Clicks, c.clicks ? 1 : 0);
  }
  // A disabled button ignores its accelerator, Space and Enter.
  query->SetEnabled(false);
  // The focus is on a skinned button and the call below also carries the Alt flag. Either would be
  // enough for an enabled button, so only the disabled state can explain the missing click.
  other->SetFocus();
  count.Clicks = 0;
  EXPECT_EQ(query->Perform(CM_DIALOGCHAR, 'q', 0x20000000), 0);
  EXPECT_EQ(count.Clicks, 0);
}

TEST_F(SuiButtonTest, DialogKeysClickDefaultAndCancel) {
  auto* ok = Make(20, 20);
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = Make(120, 20);
  cancel->SetCancel(true);
  // A separate counter, because the test has to know which of the two buttons was clicked.
  Counter cancelCount;
  cancel->OnClick = TNotifyEvent(&cancelCount, &Counter::Click);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(20, 80, 100, 22);
  // The edit is not a button, so Enter has to go to the default button and Escape to the cancel
  // button.
  edit->SetFocus();
  Pump();
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_EQ(count.Clicks, 1);
  EXPECT_EQ(form->ModalResult(), mrOk);
  SimulateKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(cancelCount.Clicks, 1);
  // With Ctrl held neither happens.
  SimulateKey(VK_RETURN, SIM_CONTROL);
  SimulateKey(VK_ESCAPE, SIM_CONTROL);
  Pump();
  EXPECT_EQ(count.Clicks, 1);
  EXPECT_EQ(cancelCount.Clicks, 1);
  // Enter with the focus on another skinned button clicks that one.
  cancel->SetFocus();
  Pump();
  // While another skinned button has the focus, the default button gives up its active state, and
  // Enter goes to the active one. So `count` stays at 1 and `cancelCount` goes from 1 to 2.
  EXPECT_FALSE(ok->Active());
  EXPECT_TRUE(cancel->Active());
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_EQ(count.Clicks, 1);
  EXPECT_EQ(cancelCount.Clicks, 2);
  // Space on the focused button: pressed on key down, click on key up.
  SimulateKeyDown(VK_SPACE);
  Pump();
  EXPECT_TRUE(cancel->MouseDown());
  SimulateKeyUp(VK_SPACE);
  Pump();
  EXPECT_FALSE(cancel->MouseDown());
  EXPECT_EQ(cancelCount.Clicks, 3);
}

TEST_F(SuiButtonTest, ClickHandsItsModalResultToTheFormEvenZero) {
  auto* b = Make(20, 20);
  // The form starts with a non-zero result, so that the button's own unset result of zero can be
  // seen to overwrite it.
  form->SetModalResult(mrOk);
  b->Click();
  EXPECT_EQ(form->ModalResult(), mrNone);
  EXPECT_EQ(count.Clicks, 1);
}

TEST_F(SuiButtonTest, GlyphLayoutAndTwoImageGlyphs) {
  auto* b = Make(20, 20, WinXP);
  b->SetBounds(20, 20, 120, 40);
  b->SetCaption("");
  TBitmap glyph;  // two 16 x 16 images: red (enabled), blue (disabled); white is transparent
  glyph.SetSize(32, 16);
  glyph.Canvas()->Brush()->SetColor(clWhite);
  glyph.Canvas()->FillRect(Rect(0, 0, 32, 16));
  glyph.Canvas()->Brush()->SetColor(clRed);
  // Rect leaves out its right and bottom edges, so the red square covers columns 2 to 13 of the
  // first image and leaves a white margin of 2 pixels. The blue square lies the same way in the
  // second image, which starts at column 16.
  glyph.Canvas()->FillRect(Rect(2, 2, 14, 14));
  glyph.Canvas()->Brush()->SetColor(clBlue);
  glyph.Canvas()->FillRect(Rect(18, 2, 30, 14));
  b->SetGlyph(&glyph);
  // No caption: glyph x = (120 - 16 - 0 - 4) div 2 = 50, y = (40 - 16) div 2 = 12.
  EXPECT_EQ(At(b, 50 + 8, 12 + 8), RGB(255, 0, 0));
  EXPECT_NE(At(b, 50 + 8, 12 + 8 + 8), RGB(255, 255, 255));  // the transparent colour shows the face
  b->SetEnabled(false);
  // The same spot now shows column 8 of the second image, which is column 24 of the bitmap and
  // inside the blue square.
  EXPECT_EQ(At(b, 50 + 8, 12 + 8), RGB(0, 0, 255));
  b->SetEnabled(true);
  b->SetLayout(blGlyphRight);
  // Right, no caption: x = (120 + 0 + 4 - 16) div 2 = 54.
  EXPECT_EQ(At(b, 54 + 10, 12 + 8), RGB(255, 0, 0));
  // Column 55 of the button is column 1 of the glyph here, in its transparent margin. With the
  // glyph on the left it would be column 5, which is red, so this check fails if the layout did
  // not change.
  EXPECT_NE(At(b, 54 + 1, 12 + 8), RGB(255, 0, 0));
}

TEST_F(SuiButtonTest, AutoSizeTakesAThirdOfTheStrip) {
  auto* b = Make(20, 20, WinXP);
  b->SetAutoSize(true);
  EXPECT_EQ(b->Width(), 18);
  EXPECT_EQ(b->Height(), 21);
  b->SetUIStyle(DeepBlue);
  b->SetAutoSize(true);
  EXPECT_EQ(b->Width(), 74);
  b->SetUIStyle(FromThemeFile);  // no picture for the file style itself: 74 x 21 stands in
  b->SetAutoSize(true);
  // 74 div 3 = 24; the remainder is dropped.
  EXPECT_EQ(b->Width(), 24);
  EXPECT_EQ(b->Height(), 21);
}

TEST_F(SuiButtonTest, ImageAndArrowButtons) {
  auto* image = new TsuiImageButton(form);
  image->SetParent(form);
  image->SetBounds(20, 20, 40, 40);
  EXPECT_EQ(image->GetUIStyle(), FromThemeFile);
  TBitmap pic;
  pic.SetSize(30, 20);
  pic.Canvas()->Brush()->SetColor(clLime);
  pic.Canvas()->FillRect(Rect(0, 0, 30, 20));
  pic.Canvas()->SetPixels(0, 0, clFuchsia);
  TPicture picture;
  picture.SetBitmap(&pic);
  image->SetPicNormal(&picture);
  // The image button takes the size of the whole picture, 30 x 20, not a third of its width as the
  // strip buttons do.
  image->SetAutoSize(true);
  EXPECT_EQ(image->Width(), 30);
  EXPECT_EQ(image->Height(), 20);
  EXPECT_EQ(At(image, 10, 10), RGB(0, 255, 0));  // the hot picture falls back to the normal one

  auto* arrow = new TsuiArrowButton(form);
  arrow->SetParent(form);
  arrow->SetBounds(100, 20, 15, 10);
  // The sampled column 7 lies within the arrow's 6 pixel width, which starts at column 4.
  arrow->SetArrow(suiDown);
  // x0 = (15 - 6) div 2 = 4, y0 = (10 - 3) div 2 = 3: the top edge of the down arrow.
  EXPECT_EQ(At(arrow, 7, 3), RGB(0, 0, 0));
}

TEST_F(SuiButtonTest, PictureOfEveryStyle) {
  const TsuiUIStyle styles[] = {MacOS, WinXP, DeepBlue, Protein, BlueGlass};
  form->SetBounds(10, 10, 470, 240);
  form->SetColor(clWhite);
  // Gets one button per row, in row order, so its index is also the index into `styles`.
  std::vector<TProbeButton*> focusable;
  for (int row = 0; row < 5; ++row) {
    const char* captions[] = {"正常", "Hot", "按下", "焦点", "禁用"};
    for (int col = 0; col < 5; ++col) {
      // The 90 x 40 grid leaves gaps between the 80 x 27 buttons. The last one ends at 8 + 4 * 90
      // + 80 = 448 across and 8 + 4 * 40 + 27 = 195 down, which fits the form size set above.
      auto* b = Make<TProbeButton>(8 + col * 90, 8 + row * 40, styles[row]);
      b->SetCaption(captions[col]);
      if (col == 1) b->SetState(true, false);
      if (col == 2) b->SetState(true, true);
      if (col == 3) focusable.push_back(b);
      if (col == 4) b->SetEnabled(false);
    }
  }
  // Only one control can have the focus, so the focus mark appears in a single row of the picture.
  focusable[1]->SetFocus();  // the WinXP row shows its dotted rectangle
  Pump();
  String path = String(QUILLA_TEST_TMP) + "/buttons.png";
  ASSERT_TRUE(SaveWindowPng(form->Handle(), path));
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  // Reading the file back shows that it is a complete PNG of about the form's width, not just that
  // something was written.
  ASSERT_TRUE(LoadPngPixels(path, &pixels, &w, &h));
  EXPECT_GT(w, 400);
}

}  // namespace

TEST_F(SuiButtonTest, ControlsBoundToAnActionFollowItsCaptionEnabledAndVisible) {
  // Like the cashier's gift button: the program changes the action's caption
  // and the skinned button on it reads the new one, as the menu item does.
  auto* list = new TActionList(form);
  auto* action = new TAction(form);
  action->SetActionList(list);
  action->SetCaption("赠菜[-]");
  action->OnExecute = TNotifyEvent(&count, &Counter::Click);
  // Held as TControl, so that both skinned controls and the plain button go through exactly the
  // same checks.
  std::vector<TControl*> controls = {new TsuiButton(form), new TsuiCheckBox(form), new TButton(form)};
  int x = 10;
  for (TControl* c : controls) {
    c->SetParent(form);
    c->SetBounds(x, 20, 100, 27);
    c->SetAction(action);
    x += 110;
  }
  Pump();
  struct Step {
    const char* Caption;
    bool Enabled;
    bool Visible;
  };
  // The caption changes at every step, while the second step only disables and the third enables
  // again and hides. A control that mixed up the two flags would fail at one of them.
  const Step steps[] = {{"不赠[-]", true, true}, {"赠送[-]", false, true}, {"赠菜[-]", true, false}};
  for (const Step& s : steps) {
    action->SetCaption(s.Caption);
    action->SetEnabled(s.Enabled);
    action->SetVisible(s.Visible);
    Pump();
    for (TControl* c : controls) {
      SCOPED_TRACE(String(c->ClassName()) + " " + s.Caption);
      EXPECT_EQ(c->GetText(), s.Caption);
      EXPECT_EQ(c->Enabled(), s.Enabled);
      EXPECT_EQ(c->Visible(), s.Visible);
    }
    // The cast relies on the skinned button being first in the list. Its Caption must agree with
    // the text read through the base class.
    EXPECT_EQ(static_cast<TsuiButton*>(controls[0])->Caption(), s.Caption);
  }
  // A control given a caption of its own keeps it.
  static_cast<TsuiButton*>(controls[0])->SetCaption("自定");
  // Only the first control has left the action's caption behind. The plain button still follows
  // it, even though the last step left it hidden.
  action->SetCaption("又改");
  EXPECT_EQ(static_cast<TsuiButton*>(controls[0])->Caption(), "自定");
  EXPECT_EQ(controls[2]->GetText(), "又改");
}
