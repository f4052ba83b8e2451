// The navigator's speed button and transparent panel: the state image each
// state draws, driven by the mouse, and how they look.
#include <gtest/gtest.h>

#include <memory>

#include "gridA/wwSpeedButton.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

class SpeedButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    Form = std::make_unique<TForm>(Application);
    Form->SetBounds(80, 80, 360, 140);
    Form->SetCaption("按钮");
    Images = new TCustomImageList(Form.get(), 16, 16);
    for (TColor colour : {clRed, clGreen, clBlue, clYellow}) {
      TBitmap b;
      b.SetWidth(16);
      b.SetHeight(16);
      b.Canvas()->Brush()->SetColor(colour);
      b.Canvas()->FillRect(TRect{2, 2, 14, 14});
      Images->Add(&b, nullptr);
    }
    Form->Show();
  }
  TwwSpeedButton* Button(int left, bool flat, const String& caption = "") {
    auto* b = new TwwSpeedButton(Form.get());
    b->SetParent(Host ? Host : Form.get());
    b->SetBounds(left, 10, caption.empty() ? 25 : 60, caption.empty() ? 25 : 44);
    b->SetImages(Images);
    b->SetImageIndex(0);
    b->SetNumGlyphs(4);
    b->SetFlat(flat);
    if (!caption.empty()) {
      b->SetCaption(caption);
      b->SetShowText(true);
    }
    return b;
  }
  // The middle of a control in screen coordinates.
  static POINT Middle(TControl* c) {
    POINT p{c->Left() + c->Width() / 2, c->Top() + c->Height() / 2};
    ClientToScreen(c->Parent()->Handle(), &p);
    return p;
  }
  std::unique_ptr<TForm> Form;
  TCustomImageList* Images = nullptr;
  TWinControl* Host = nullptr;
};

TEST_F(SpeedButtonTest, StateImagesFollowEnabledAndNumGlyphs) {
  struct Case {
    int ImageIndex, NumGlyphs;
    bool Enabled;
    int Drawn;
  } cases[] = {
      {0, 2, false, 1}, {0, 1, false, 0}, {-1, 2, false, 0}, {2, 4, true, 2}, {-1, 1, true, -1},
  };
  TwwSpeedButton* b = Button(10, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.NumGlyphs);
    b->SetImageIndex(c.ImageIndex);
    b->SetNumGlyphs(c.NumGlyphs);
    b->SetEnabled(c.Enabled);
    EXPECT_EQ(b->StateImageIndex(), c.Drawn);
  }
}

TEST_F(SpeedButtonTest, MouseMakesItHotAndPressed) {
  TwwSpeedButton* b = Button(10, true);
  int clicks = 0;
  struct Counter : TObject {
    int* N;
    void Click(TObject*) { ++*N; }
  } counter;
  counter.N = &clicks;
  b->OnClick = TNotifyEvent(&counter, &Counter::Click);
  POINT m = Middle(b);
  SimulateMouseMove(m.x, m.y);
  Application->ProcessMessages();
  EXPECT_TRUE(b->MouseInControl());
  EXPECT_EQ(b->StateImageIndex(), 3);
  SimulateMouseDown(m.x, m.y);
  Application->ProcessMessages();
  EXPECT_TRUE(b->Pressed());
  EXPECT_EQ(b->StateImageIndex(), 2);
  SimulateMouseUp(m.x, m.y);
  Application->ProcessMessages();
  EXPECT_EQ(b->StateImageIndex(), 3);
  EXPECT_EQ(clicks, 1);
  SimulateMouseMove(m.x + 150, m.y + 40);  // elsewhere on the form
  Application->ProcessMessages();
  EXPECT_FALSE(b->MouseInControl());
  EXPECT_EQ(b->StateImageIndex(), 0);
}

TEST_F(SpeedButtonTest, TransparencyAndLooks) {
  auto* panel = new TwwCustomTransparentPanel(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(8, 8, 330, 70);
  Host = panel;
  EXPECT_FALSE(panel->Transparent());
  EXPECT_EQ(panel->BevelOuter(), bvRaised);
  panel->SetTransparent(true);
  EXPECT_TRUE(panel->IsTransparent());
  EXPECT_FALSE(panel->ControlStyle().Contains(csOpaque));

  auto* b = new TwwSpeedButton(Form.get());
  EXPECT_EQ(b->Width(), 25);
  EXPECT_EQ(b->Height(), 25);
  EXPECT_TRUE(b->Transparent());
  EXPECT_FALSE(b->ControlStyle().Contains(csDoubleClicks));
  delete b;

  Button(10, false);
  Button(45, true);
  TwwSpeedButton* off = Button(80, false);
  off->SetEnabled(false);
  Button(115, false, "首条");
  TwwSpeedButton* offText = Button(185, true, "删除");
  offText->SetEnabled(false);
  Button(255, false, "");
  Application->ProcessMessages();
  EXPECT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/speed_buttons.png"));
}

}  // namespace
