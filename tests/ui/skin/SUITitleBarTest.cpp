/*
 * Drives a skinned title bar on a live form and checks its lists of buttons and sections, the
 * sizes and colours a style sets, caption shortening, mouse handling and painted pixels. Most
 * tests hang the bar straight on the fixture's form through Bar(); two reach it through a TsuiForm
 * frame instead. Mouse input is given in screen coordinates, so those tests show the form and pump
 * messages before they convert client points, then pump again before they read a result. Buttons
 * are addressed by index, which rests on the default order the first test pins down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "skin/SUIForm.h"
#include "skin/SUITitleBar.h"
#include "skin/SUIThemes.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

// Three passes, so that work one pass leaves behind is picked up before a test looks at the
// result.
void Pump() {
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}

class SkinTitleBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(120, 80, 360, 240);
  }
  void TearDown() override {
    // The form goes first, so the pump that follows handles leftover messages before the next test
    // makes its own form.
    form.reset();
    Pump();
  }
  // A bar placed straight on the form (no frame).
  TsuiTitleBar* Bar() {
    // The form is the bar's owner and frees it; the pointer is good only until form is reset.
    auto* bar = new TsuiTitleBar(form.get());
    bar->SetParent(form.get());
    return bar;
  }
  std::unique_ptr<TForm> form;
};

TEST_F(SkinTitleBarTest, CreatedWithFourButtonsAndTheStylesSections) {
  TsuiTitleBar* bar = Bar();
  // Later tests count on these positions: 1 is close, 2 maximize and 3 minimize, and added buttons
  // start at 4.
  const TsuiTitleBarBtnType order[] = {suiControlBox, suiClose, suiMax, suiMin};
  // Asserted rather than expected, because the loop below would otherwise index past the end of a
  // shorter list.
  ASSERT_EQ(bar->Buttons()->Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bar->Buttons()->Items(i)->ButtonType(), order[i]);
  ASSERT_EQ(bar->Sections()->Count(), 3);
  EXPECT_EQ(bar->Sections()->Items(1)->Align(), suiRight);
  EXPECT_EQ(bar->Sections()->Items(2)->Align(), suiClient);
  EXPECT_TRUE(bar->Sections()->Items(2)->Stretch());
  EXPECT_EQ(bar->Font()->Name(), "Tahoma");
  EXPECT_TRUE(bar->Font()->Style().Contains(fsBold));
  EXPECT_EQ(bar->Font()->Color(), clWhite);
  EXPECT_TRUE(bar->DrawAppIcon());
  EXPECT_TRUE(bar->FormActive());
  EXPECT_EQ(bar->Align(), alTop);
  // DeepBlue without a frame: the bar is as high as the title pictures.
  EXPECT_EQ(bar->Height(), 32);
  EXPECT_EQ(bar->Sections()->Items(0)->Width(), bar->Sections()->Items(0)->Picture()->Width());
}

TEST_F(SkinTitleBarTest, StyleSetsHeightsOffsetsFontColourAndFormLimits) {
  struct Case {
    TsuiUIStyle style;
    int height;
    TColor font;
    int minWidth;
  };
  // One bar goes through all the styles in turn, so a value left over from the previous style
  // shows up: the minimum width must rise to 150 for WinXP and fall back to 130 for DeepBlue.
  const Case cases[] = {{MacOS, 23, clBlack, 130},   {WinXP, 29, clWhite, 150},    {DeepBlue, 32, clWhite, 130},
                        {Protein, 23, clWhite, 130}, {BlueGlass, 33, clWhite, 270}};
  TsuiTitleBar* bar = Bar();
  for (const Case& c : cases) {
    bar->SetUIStyle(c.style);
    EXPECT_EQ(bar->Height(), c.height) << static_cast<int>(c.style);
    EXPECT_EQ(bar->Font()->Color(), c.font);
    EXPECT_EQ(form->Constraints()->MinWidth(), c.minWidth);
    EXPECT_EQ(form->Constraints()->MinHeight(), 50);
    // Compared with the theme's own table instead of literals, so these checks follow a change of
    // the table while the heights above do not.
    EXPECT_EQ(bar->LeftBtnXOffset(), GetThemeInt(c.style, 7));
    EXPECT_EQ(bar->RightBtnXOffset(), GetThemeInt(c.style, 8));
    EXPECT_EQ(bar->RoundCorner(), GetThemeInt(c.style, 14));
    EXPECT_EQ(bar->RoundCornerBottom(), 0);
  }
  // A custom bar keeps its sections.
  bar->SetCustom(true);
  bar->Sections()->Items(0)->SetWidth(77);
  // The loop ended with BlueGlass, so this is a real change of style and not a repeat that might
  // be skipped.
  bar->SetUIStyle(WinXP);
  EXPECT_EQ(bar->Sections()->Items(0)->Width(), 77);
}

TEST_F(SkinTitleBarTest, InAFrameTheWinXPBarIsThreePixelsLower) {
  auto* frame = new TsuiForm(form.get());
  frame->SetUIStyle(WinXP);
  // 29 is the height the same style gives a bar without a frame, so 26 is expected here.
  EXPECT_EQ(frame->TitleBar()->Height(), 29 - 3);
}

TEST_F(SkinTitleBarTest, SecondClientSectionAndSecondControlBoxAreRefused) {
  TsuiTitleBar* bar = Bar();
  // The error box is answered with Enter.
  SimulateKey(VK_RETURN);
  // The Enter must be waiting before this call, since the box opens inside it. Section 2 already
  // has suiClient, so section 0 has to stay at suiLeft.
  bar->Sections()->Items(0)->SetAlign(suiClient);
  EXPECT_EQ(bar->Sections()->Items(0)->Align(), suiLeft);
  EXPECT_EQ(bar->Sections()->Items(2)->Align(), suiClient);
  SimulateKey(VK_RETURN);
  // Each refusal uses up one Enter, hence the second key. Button 0 is the control box already, so
  // button 1 must remain the close button.
  bar->Buttons()->Items(1)->SetButtonType(suiControlBox);
  EXPECT_EQ(bar->Buttons()->Items(1)->ButtonType(), suiClose);
  // Stretch stays on for the client section.
  bar->Sections()->Items(2)->SetStretch(false);
  EXPECT_TRUE(bar->Sections()->Items(2)->Stretch());
}

TEST_F(SkinTitleBarTest, CopyingButtonsAndSections) {
  TsuiTitleBar* bar = Bar();
  TsuiTitleBarButton* a = bar->Buttons()->Items(2);
  auto* extra = bar->Buttons()->Add();
  extra->Assign(a);
  EXPECT_EQ(extra->ButtonType(), suiMax);
  EXPECT_EQ(extra->PicNormal()->Width(), a->PicNormal()->Width());
  TsuiTitleBarSection* s = bar->Sections()->Items(0);
  // Switched on in the source first; otherwise a false in the copy would not show that Assign
  // leaves it out.
  s->SetCapSec(true);
  auto* copy = bar->Sections()->Add();
  copy->Assign(s);
  EXPECT_EQ(copy->Width(), s->Width());
  EXPECT_FALSE(copy->CapSec());  // not copied
}

TEST_F(SkinTitleBarTest, LongCaptionsEndInDotsShortOnesStayWhole) {
  TsuiTitleBar* bar = Bar();
  form->Show();
  Pump();
  bar->PutCaption("收银");
  bar->Repaint();
  EXPECT_EQ(bar->DrawnCaption(), "收银");
  String longText;
  // 240 characters, far more than a form 360 pixels wide can show in its caption.
  for (int i = 0; i < 60; ++i) longText += "点菜收银";
  bar->PutCaption(longText);
  bar->Repaint();
  String drawn = bar->DrawnCaption();
  // Guards the substr calls below: size() - 3 would wrap round for a shorter string.
  ASSERT_GE(drawn.size(), 3u);
  EXPECT_EQ(drawn.substr(drawn.size() - 3), "...");
  EXPECT_LT(drawn.size(), longText.size());
  // Without its dots the drawn text must be an unchanged beginning of the full caption.
  EXPECT_EQ(longText.compare(0, drawn.size() - 3, drawn.substr(0, drawn.size() - 3)), 0);
}

TEST_F(SkinTitleBarTest, DoubleClickWithoutAVisibleMaximizeButtonDoesNothing) {
  TsuiTitleBar* bar = Bar();
  bar->Buttons()->Items(2)->SetVisible(false);
  form->Show();
  Pump();
  POINT p{bar->Width() / 2, 10};
  ClientToScreen(bar->Handle(), &p);
  SimulateDblClick(p.x, p.y);
  Pump();
  EXPECT_EQ(form->WindowState(), wsNormal);
  // The same point is clicked again with the button visible. This proves that the spot does react,
  // so the first result was not just a missed click.
  bar->Buttons()->Items(2)->SetVisible(true);
  SimulateDblClick(p.x, p.y);
  Pump();
  EXPECT_EQ(form->WindowState(), wsMaximized);
}

TEST_F(SkinTitleBarTest, CustomAndHelpButtonsReportTheirIndex) {
  TsuiTitleBar* bar = Bar();
  struct Log : public TObject {
    std::vector<int> custom, help;
    void Custom(TObject*, int i) { custom.push_back(i); }
    void Help(TObject*, int i) { help.push_back(i); }
  } log;
  bar->OnCustomBtnsClick = TsuiTitleBarButtonClickEvent(&log, &Log::Custom);
  bar->OnHelpBtnClick = TsuiTitleBarButtonClickEvent(&log, &Log::Help);
  auto* help = bar->Buttons()->Add();
  help->SetButtonType(suiHelp);
  auto* custom = bar->Buttons()->Add();
  // Assign copies the button type too, so the type has to be set after it.
  custom->Assign(bar->Buttons()->Items(1));  // close pictures ...
  custom->SetButtonType(suiCustom);          // ... kept by a custom button
  form->Show();
  Pump();
  for (int target : {4, 5}) {
    bool clicked = false;
    // Searches leftwards from the right edge, one pixel at a time, until the bar reports the
    // wanted button, so the test needs no knowledge of the layout.
    for (int x = bar->Width() - 2; x > 0 && !clicked; --x) {
      POINT p{x, 8};
      ClientToScreen(bar->Handle(), &p);
      SimulateMouseMove(p.x, p.y);
      Pump();
      if (bar->HoveredButton() == target) {
        SimulateClick(p.x, p.y);
        Pump();
        clicked = true;
      }
    }
    EXPECT_TRUE(clicked) << target;
  }
  EXPECT_EQ(log.help, std::vector<int>{4});
  EXPECT_EQ(log.custom, std::vector<int>{5});
}

}  // namespace

namespace {

// A form without an icon of its own shows the library's picture in the
// control-box place: a white bowl on an orange tile, corners left out.
TEST_F(SkinTitleBarTest, ControlBoxPlaceShowsAnIconWhenTheFormHasNone) {
  TsuiTitleBar* bar = Bar();
  ASSERT_TRUE(form->Icon() == nullptr || form->Icon()->Empty());
  form->Show();
  Pump();
  bar->Repaint();
  Pump();
  // The icon's top-left corner on the screen (no frame: border answer 0).
  const int left = std::max(bar->LeftBtnXOffset() + 1 - 4, 0) + 3;
  const int top = GetThemeInt(DeepBlue, 9);
  auto at = [&](int x, int y) {
    POINT p{left + x, top + y};
    ClientToScreen(bar->Handle(), &p);
    // The mask drops the top byte, leaving the plain colour for comparison.
    return static_cast<TColor>(GetScreenPixel(p.x, p.y) & 0xFFFFFF);
  };
  EXPECT_EQ(at(8, 10), clWhite);  // the bowl
  // Red is in the lowest byte of a colour value and blue in the third, which is why the checks
  // below shift for blue only.
  const TColor tile = at(4, 3);
  EXPECT_GT(tile & 0xFF, 0xC0u) << std::hex << tile;          // red
  EXPECT_LT((tile >> 16) & 0xFF, 0x80u) << std::hex << tile;  // little blue
  EXPECT_NE(at(0, 0), static_cast<TColor>(0xFF00FF));          // corner left out
}

TEST_F(SkinTitleBarTest, TheControlBoxPopsUpItsMenuBelowTheBar) {
  auto* frame = new TsuiForm(form.get());
  frame->SetUIStyle(DeepBlue);
  auto* menu = new TsuiPopupMenu(form.get());
  auto* item = new TMenuItem(form.get());
  item->SetCaption("关于");
  menu->Items()->Add(item);
  struct Log : public TObject {
    int popups = 0;
    void Popup(TObject*) { ++popups; }
  } log;
  menu->OnPopup = TNotifyEvent(&log, &Log::Popup);
  frame->GetTitleBarButtons()->Items(0)->SetControlBoxMenu(menu);
  form->Show();
  Pump();
  TsuiTitleBar* bar = frame->TitleBar();
  // The application icon's place at the left of the bar.
  POINT p{11, GetThemeInt(DeepBlue, 9) - 3 + 8};
  ClientToScreen(bar->Handle(), &p);
  SimulateClick(p.x, p.y);
  // Sent before the pump so that it is already waiting when the menu opens; it closes the menu and
  // lets the pump return.
  SimulateKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(log.popups, 1);
  // Client row Height() is the first one below the bar, so the menu should open at the bar's
  // bottom left corner.
  POINT below{0, bar->Height()};
  ClientToScreen(bar->Handle(), &below);
  EXPECT_EQ(menu->PopupPoint(), (TPoint{below.x, below.y}));
  // Freeing the menu clears the button's reference.
  delete menu;
  EXPECT_EQ(frame->GetTitleBarButtons()->Items(0)->ControlBoxMenu(), nullptr);
}

}  // namespace

TEST_F(SkinTitleBarTest, TheBarShowsTheVisibleButtonsWhateverTheBorder) {
  // The buttons a person finds by moving the mouse along the bar: those the
  // form file keeps visible, whatever the form's border; hidden ones only
  // are left out (and their system-menu entries disabled).
  struct Case {
    TFormBorderStyle Border;
    bool HideMinMax;
    std::vector<int> Buttons;
    // Checked here only through the double-click at the end: whether it maximizes the form.
    bool MinMaxInMenu;
  };
  const Case cases[] = {{bsSizeable, false, {1, 2, 3}, true},
                        {bsDialog, false, {1, 2, 3}, true},
                        {bsDialog, true, {1}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Border));
    // Replaces the form from SetUp, so each case starts with a fresh window whose border is set
    // before it is shown.
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(120, 80, 360, 240);
    form->SetBorderStyle(c.Border);
    TsuiTitleBar* bar = Bar();
    for (int i : {2, 3}) bar->Buttons()->Items(i)->SetVisible(!c.HideMinMax);
    form->Show();
    Pump();
    std::vector<int> found;
    // Tries a grid over the right half of the bar; a height of 32 gives rows 2, 6 and so on to 26.
    // The control box on the left is outside it, so index 0 is not expected.
    for (int y = 2; y < bar->Height() - 2; y += 4)
      for (int x = bar->Width() / 2; x < bar->Width(); x += 3) {
        POINT p{x, y};
        ClientToScreen(bar->Handle(), &p);
        SimulateMouseMove(p.x, p.y);
        Pump();
        bar->PaintNow();
        int h = bar->HoveredButton();
        // A negative index means no button is under the mouse, and a button met at several points
        // is noted once.
        if (h >= 0 && std::find(found.begin(), found.end(), h) == found.end()) found.push_back(h);
      }
    // Buttons are found in screen order, while the expected lists are in index order.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.Buttons);
    // Double-clicking the caption maximizes only a form that offers it.
    POINT mid{bar->Width() / 3, bar->Height() / 2};
    ClientToScreen(bar->Handle(), &mid);
    SimulateDblClick(mid.x, mid.y);
    Pump();
    EXPECT_EQ(form->WindowState() == wsMaximized, c.MinMaxInMenu);
    form.reset();
    Pump();
  }
}
