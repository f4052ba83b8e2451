// Skinned panels and group boxes on a headless screen: collapsing and
// expanding a panel by its button, the steps of the animation, the refusal
// for side-aligned panels, the group box's frame and style broadcast, and
// the image panel's drawing styles.
#include <vector>

#include "SkinFormTestBase.h"
#include "skin/SUIButton.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIDlg.h"
#include "skin/SUIMgr.h"
#include "skin/SUIPageControl.h"
#include "skin/SUIScrollBar.h"
#include "skin/SUISideChannel.h"
#include "skin/SUIEdit.h"
#include "skin/SUIGroupBox.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIPublic.h"

namespace {

// Exercises panels, group boxes and image panels on a live form and checks them by sizes, event
// counts and pixels read back from the screen. The recorder notes a panel's height at each resize,
// which turns the collapse animation into a list that can be compared; Watched must be set before
// OnResize is hooked, because the handler reads through it. Pixel tests compare with colours taken
// from the control or with the same spot painted without the child, so few theme colours are
// written out. The last test creates classes by reference and reaches their properties by name.
struct Recorder : TObject {
  std::vector<int> Heights;
  int Pushes = 0, Pops = 0;
  // Not owned, and read without a null check in Resized.
  TControl* Watched = nullptr;
  void Resized(TObject*) { Heights.push_back(Watched->Height()); }
  void Pushed(TObject*) { ++Pushes; }
  void Popped(TObject*) { ++Pops; }
};

class SuiPanelTest : public SkinFormTest {};

TEST_F(SuiPanelTest, ButtonCollapsesAndExpandsInStepsOf15) {
  auto* panel = new TsuiPanel(form);
  panel->SetParent(form);
  panel->SetUIStyle(WinXP);
  // Collapsing changes the height, so the panel needs an alignment that leaves the height free;
  // left, right and client alignment are refused.
  panel->SetAlign(alBottom);
  panel->SetPanelHeight(300);
  panel->SetCaption("项目列表");
  Recorder rec;
  rec.Watched = panel;
  panel->OnResize = TNotifyEvent(&rec, &Recorder::Resized);
  panel->OnPush = TNotifyEvent(&rec, &Recorder::Pushed);
  panel->OnPop = TNotifyEvent(&rec, &Recorder::Popped);
  Pump();
  // The button position and the expected animation below are worked out from a bar of 21 pixels,
  // so the test stops if that differs.
  ASSERT_EQ(panel->BarHeight(), 21);
  ASSERT_EQ(panel->Height(), 300);
  auto* inside = Make<TsuiButton>(panel, 0, 0, 80, 27);
  inside->SetAlign(alTop);
  Pump();
  EXPECT_EQ(inside->Top(), 21 + 3) << "children start below the caption bar";
  EXPECT_EQ(inside->Left(), 3);

  // A button 12 pixels high centred in the bar of 21 starts at 4, so the clicks at t + 5 land on y
  // = 9, near its middle.
  const int t = (21 - 12) / 2;
  ClickAt(panel, panel->Width() - 12, t + 5);
  EXPECT_TRUE(panel->IsPushed());
  EXPECT_EQ(panel->Height(), 21);
  EXPECT_EQ(rec.Pushes, 1);
  std::vector<int> down;
  // Gives 285, 270 and so on down to 30, which is 18 entries. One more step would give 15, less
  // than the bar, so the last move goes straight to 21.
  for (int h = 285; h >= 30; h -= 15) down.push_back(h);
  down.push_back(21);
  EXPECT_EQ(rec.Heights, down) << "18 steps of 15 from 300 to 30, then the bar";

  // A height set while collapsed is only the height to come back to.
  panel->SetPanelHeight(240);
  EXPECT_EQ(panel->Height(), 21);
  // Drops the collapse heights so that front and back describe the expansion alone.
  rec.Heights.clear();
  ClickAt(panel, panel->Width() - 12, t + 5);
  EXPECT_FALSE(panel->IsPushed());
  EXPECT_EQ(panel->Height(), 240);
  EXPECT_EQ(rec.Pops, 1);
  ASSERT_FALSE(rec.Heights.empty());
  // The first step up is 21 + 15 = 36. Further steps reach 231, and as the next would be 246, the
  // panel ends at exactly 240.
  EXPECT_EQ(rec.Heights.front(), 36);
  EXPECT_EQ(rec.Heights.back(), 240);

  // A click on the bar beside the button does nothing.
  ClickAt(panel, 30, t + 5);
  EXPECT_FALSE(panel->IsPushed());
}

// The collapse button acts on a release that follows its own press: a
// press on the bar beside it, released over it, does nothing.
TEST_F(SuiPanelTest, TheButtonActsOnlyOnAReleaseAfterItsOwnPress) {
  auto* panel = new TsuiPanel(form);
  panel->SetParent(form);
  panel->SetUIStyle(DeepBlue);
  panel->SetAlign(alBottom);
  panel->SetPanelHeight(200);
  panel->SetCaption("项目列表");
  Pump();
  const int y = panel->BarHeight() / 2;
  // Both points lie at the same height in the bar, 40 pixels from the left edge and 12 from the
  // right.
  const TPoint beside = Screen(panel, 40, y), button = Screen(panel, panel->Width() - 12, y);
  // Sent as separate steps because press and release must fall on different points, which a plain
  // click cannot do.
  SimulateMouseMove(beside.x, beside.y);
  SimulateMouseDown(beside.x, beside.y);
  SimulateMouseMove(button.x, button.y);
  SimulateMouseUp(button.x, button.y);
  Pump();
  EXPECT_FALSE(panel->IsPushed());
  EXPECT_EQ(panel->Height(), 200);
  // A full click on the same point does collapse the panel, which proves that the release above
  // really was over the button.
  ClickAt(panel, panel->Width() - 12, y);
  EXPECT_TRUE(panel->IsPushed());
}

// A transparent button on a skinned panel shows the panel's painting under
// its rounded corners, as it does on a plain form.
TEST_F(SuiPanelTest, ATransparentButtonShowsThePanelUnderItsCorners) {
  for (TsuiUIStyle style : {MacOS, BlueGlass}) {
    SCOPED_TRACE(GetEnumName(style));
    auto* panel = new TsuiPanel(form);
    panel->SetParent(form);
    panel->SetUIStyle(style);
    panel->SetBounds(10, 10, 300, 120);
    panel->SetPanelHeight(120);
    // Strong, different colours for panel and image panel, so that a corner filled with the form's
    // colour would stand out.
    panel->SetColor(static_cast<TColor>(0x3050A0));
    auto* image = new TsuiImagePanel(form);
    image->SetParent(form);
    image->SetBounds(10, 150, 300, 80);
    image->SetColor(static_cast<TColor>(0x30A050));
    std::vector<TsuiButton*> buttons;
    for (TWinControl* parent : std::vector<TWinControl*>{panel, image}) {
      auto* b = new TsuiButton(form);
      b->SetParent(parent);
      b->SetUIStyle(style);
      b->SetBounds(20, 40, 90, 27);
      b->SetCaption("确定");
      // The rest relies on transparency, which is never set here; it has to be in place once the
      // style is set.
      ASSERT_TRUE(b->Transparent());
      buttons.push_back(b);
    }
    Pump();
    std::vector<TPoint> points;
    // The top left and bottom right pixels of each button lie outside the rounded shape. Two
    // buttons give four points, kept as screen positions so they can be read again later.
    for (TsuiButton* b : buttons)
      for (TPoint p : {TPoint{0, 0}, TPoint{b->Width() - 1, b->Height() - 1}}) points.push_back(Screen(b, p.x, p.y));
    // Screen pixels are read from the composed picture, so it has to be put together again after
    // each paint.
    ComposeScreen();
    std::vector<COLORREF> shown;
    for (TPoint p : points) shown.push_back(GetScreenPixel(p.x, p.y));
    SaveWindowPng(form->Handle(), String(QUILLA_TEST_TMP) + "/skin_panel_buttons_" + GetEnumName(style) + ".png");
    // With the buttons hidden, the same points show the bare parent. That is the expected value,
    // so no theme colour needs to be written into the test.
    for (TsuiButton* b : buttons) b->SetVisible(false);
    Pump();
    ComposeScreen();
    for (std::size_t i = 0; i < points.size(); ++i)
      EXPECT_EQ(shown[i], GetScreenPixel(points[i].x, points[i].y)) << "point " << i;
    // Both are removed before the next style, whose controls take the same places on the form.
    delete panel;
    delete image;
  }
}

TEST_F(SuiPanelTest, SideAlignedPanelRefusesToCollapse) {
  for (TAlign align : {alLeft, alRight, alClient}) {
    auto* panel = new TsuiPanel(form);
    panel->SetParent(form);
    panel->SetAlign(align);
    // Read after the alignment is set, since aligning may already have changed the height.
    int height = panel->Height();
    // Caught by hand instead of with EXPECT_THROW because the message text is checked as well.
    try {
      panel->Push();
      ADD_FAILURE() << "Push must refuse align " << static_cast<int>(align);
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, "Can't push when Align is alClient, alLeft or alRight.");
    }
    EXPECT_FALSE(panel->IsPushed());
    EXPECT_EQ(panel->Height(), height);
    delete panel;
  }
  // Pop runs on an expanded panel too: nothing moves, the event fires.
  auto* panel = Make<TsuiPanel>(form, 10, 10, 200, 120);
  Recorder rec;
  panel->OnPop = TNotifyEvent(&rec, &Recorder::Popped);
  // OnPop reports the call, not a movement: the panel was never collapsed, yet the event fires
  // once and the height stays 120.
  panel->Pop();
  EXPECT_EQ(panel->Height(), 120);
  EXPECT_EQ(rec.Pops, 1);
}

TEST_F(SuiPanelTest, StyleColoursOfThePanel) {
  struct Case {
    TsuiUIStyle style;
    TColor border, caption;
  } cases[] = {
      {MacOS, 0x7F7F7F, clBlack},
      {WinXP, 0x686868, clBlack},
      {DeepBlue, clBlack, clWhite},
      {BlueGlass, clBlack, clWhite},
  };
  for (const Case& c : cases) {
    auto* panel = Make<TsuiPanel>(form, 10, 10, 200, 100);
    panel->SetUIStyle(c.style);
    // Both sides are resolved to RGB, so a system or named colour compares equal to the same
    // colour given as a number.
    EXPECT_EQ(ColorToRGB(panel->BorderColor()), ColorToRGB(c.border)) << static_cast<int>(c.style);
    EXPECT_EQ(panel->CaptionFontColor(), c.caption) << static_cast<int>(c.style);
    EXPECT_EQ(panel->Color(), clWhite);
    delete panel;
  }
}

TEST_F(SuiPanelTest, GroupBoxFrameOpensUnderItsCaption) {
  auto* box = Make<TsuiGroupBox>(form, 20, 20, 200, 100);
  box->SetUIStyle(WinXP);
  box->SetColor(clWhite);
  box->SetCaption("基本信息");
  Pump();
  // The top line runs through the middle of the caption. Font heights can be negative, hence the
  // absolute value; a height of -12 gives 7.
  const int y0 = std::abs(box->Font()->Height()) / 2 + 1;
  const COLORREF border = ColorToRGB(box->BorderColor());
  EXPECT_EQ(border, RGB(0x68, 0x68, 0x68));
  EXPECT_EQ(ColorToRGB(box->Font()->Color()), RGB(0x02, 0x46, 0xCF));
  TBitmap measure;
  measure.Canvas()->SetFont(box->Font());
  const int textWidth = measure.Canvas()->TextWidth("基本信息");
  EXPECT_EQ(At(box, 1, y0), border);
  EXPECT_EQ(At(box, 0, 50), border);
  EXPECT_EQ(At(box, 199, 50), border);
  EXPECT_EQ(At(box, 100, 99), border);
  // The opening ends between textWidth + 4, which still shows the background, and textWidth + 10,
  // which is back on the line.
  EXPECT_EQ(At(box, textWidth + 10, y0), border);
  EXPECT_NE(At(box, 4, y0 + 3), border) << "the caption sits in the opening";
  EXPECT_EQ(At(box, textWidth + 4, y0), RGB(255, 255, 255)) << "the top line stays open after the caption";

  box->SetCaption("");
  // x = 10 lay within the opening while there was a caption, so the line has to close there once
  // the caption is empty.
  EXPECT_EQ(At(box, 10, y0), border) << "without a caption the top line is whole";

  // The children lie below the caption line.
  auto* child = Make<TsuiButton>(box, 0, 0, 60, 25);
  child->SetAlign(alTop);
  Pump();
  // The child is aligned to the top yet starts at the font height plus 5, for example at 17 for a
  // 12 pixel font, which keeps it clear of the caption.
  EXPECT_EQ(child->Top(), std::abs(box->Font()->Height()) + 5);
}

TEST_F(SuiPanelTest, DisabledGroupBoxDrawsItsCaptionGrey) {
  auto* box = Make<TsuiGroupBox>(form, 20, 20, 200, 100);
  box->SetColor(clWhite);
  box->Font()->SetHeight(-16);
  // Solid blocks fill whole areas with the plain text colour, where thin strokes might leave only
  // blended edge pixels that never equal the exact grey.
  box->SetCaption("■■■■");
  box->SetEnabled(false);
  Pump();
  bool grey = false;
  // Searches the caption area and stops at the first grey pixel, so the test does not depend on
  // where the glyphs fall.
  for (int x = 5; x < 60 && !grey; ++x)
    for (int y = 0; y < 16 && !grey; ++y) grey = At(box, x, y) == RGB(128, 128, 128);
  EXPECT_TRUE(grey);
}

TEST_F(SuiPanelTest, GroupBoxStyleReachesOnlyItsDirectChildren) {
  auto* box = Make<TsuiGroupBox>(form, 10, 10, 400, 300);
  auto* button = Make<TsuiButton>(box, 10, 30, 80, 27);
  auto* edit = Make<TsuiEdit>(box, 10, 70, 80, 21);
  auto* inner = Make<TsuiGroupBox>(box, 10, 110, 200, 150);
  auto* deep = Make<TsuiEdit>(inner, 10, 30, 80, 21);
  box->SetUIStyle(DeepBlue);
  // Sets the innermost edit directly so that it starts from a known style.
  deep->SetUIStyle(DeepBlue);
  box->SetUIStyle(Protein);
  EXPECT_EQ(button->UIStyle(), Protein);
  EXPECT_EQ(edit->UIStyle(), Protein);
  EXPECT_EQ(inner->UIStyle(), Protein);
  // The inner box passes the style on by its own setter; a panel would not.
  auto* panel = Make<TsuiPanel>(box, 220, 30, 150, 150);
  auto* underPanel = Make<TsuiEdit>(panel, 5, 30, 80, 21);
  panel->SetUIStyle(DeepBlue);
  // Set on the edit itself, since the panel does not hand its style down. The later change to
  // WinXP must then stop at the panel and leave this value alone.
  underPanel->SetUIStyle(DeepBlue);
  box->SetUIStyle(WinXP);
  EXPECT_EQ(panel->UIStyle(), WinXP);
  EXPECT_EQ(underPanel->UIStyle(), DeepBlue);
}

TEST_F(SuiPanelTest, ImagePanelDrawsItsPictureNormalStretchedOrTiled) {
  TBitmap picture;
  // Four different colours, one for each pixel, so a single reading tells which source pixel was
  // drawn.
  picture.SetSize(2, 2);
  picture.Canvas()->SetPixels(0, 0, clRed);
  picture.Canvas()->SetPixels(1, 0, clLime);
  picture.Canvas()->SetPixels(0, 1, clBlue);
  picture.Canvas()->SetPixels(1, 1, clYellow);
  auto* image = Make<TsuiImagePanel>(form, 10, 10, 40, 40);
  image->SetColor(clWhite);
  TPicture p;
  p.SetBitmap(&picture);
  image->SetPicture(&p);
  image->SetDrawStyle(suiNormal);
  EXPECT_EQ(At(image, 1, 1), RGB(255, 255, 0));
  EXPECT_EQ(At(image, 20, 20), RGB(255, 255, 255)) << "outside the picture the panel's colour";
  image->SetDrawStyle(suiTile);
  // The tiles repeat every 2 pixels from the corner: 20 is even and shows source pixel (0, 0),
  // while 21 is odd and shows (1, 1).
  EXPECT_EQ(At(image, 20, 20), RGB(255, 0, 0));
  EXPECT_EQ(At(image, 21, 21), RGB(255, 255, 0));
  image->SetDrawStyle(suiStretch);
  // Stretched to 40 by 40, each source pixel covers about 20 by 20. The points 5 and 35 lie well
  // inside the first and last quarter, away from the borders between colours.
  EXPECT_EQ(At(image, 5, 5), RGB(255, 0, 0));
  EXPECT_EQ(At(image, 35, 35), RGB(255, 255, 0));
  // The panel shrinks from 40 by 40 to the 2 by 2 size of the picture.
  image->SetAutoSize(true);
  EXPECT_EQ(image->Width(), 2);
  EXPECT_EQ(image->Height(), 2);
}

}  // namespace

namespace {

// Every skinned control of these units lets go of a freed file theme and
// falls back to DeepBlue; read and written by name as a form file would.
TEST_F(SuiPanelTest, FreedFileThemeFallsBackToDeepBlue) {
  const TClass classes[] = {TsuiPanel::StaticClass(),      TsuiGroupBox::StaticClass(),
                            TsuiPageControl::StaticClass(), TsuiTrackBar::StaticClass(),
                            TsuiScrollBar::StaticClass(),   TsuiSideChannel::StaticClass(),
                            TsuiDBEdit::StaticClass(),      TsuiDBMemo::StaticClass(),
                            TsuiDBComboBox::StaticClass(),  TsuiDBGrid::StaticClass(),
                            TsuiInputDialog::StaticClass()};
  for (TClass cls : classes) {
    const char* name = cls->Name;
    // Made anew in each round, because the round frees it while the component still refers to it.
    auto* theme = new TsuiFileTheme(form);
    TComponent* c = dynamic_cast<TComponent*>(ClassExtOf(cls)->Create(form));
    ASSERT_NE(c, nullptr) << name;
    // A component that is not a control has no parent, so it is tested with the form as owner
    // only.
    if (auto* control = dynamic_cast<TControl*>(c)) control->SetParent(form);
    SetEnumProp(c, "UIStyle", "FromThemeFile");
    SetObjectProp(c, "FileTheme", theme);
    EXPECT_EQ(GetObjectProp(c, "FileTheme"), theme) << name;
    // The order matters: the theme goes first while the component lives, so the component has to
    // drop its reference and change its style by itself.
    delete theme;
    EXPECT_EQ(GetObjectProp(c, "FileTheme"), nullptr) << name;
    EXPECT_EQ(GetEnumProp(c, "UIStyle"), "DeepBlue") << name;
    delete c;
  }
}

}  // namespace
