// The navigator's speed button and transparent panel: the state image each
// state draws, driven by the mouse, and how they look.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gridA/wwSpeedButton.h"
#include "vcl/ExtCtrls.h"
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

// A disabled caption is drawn twice, in the highlight colour one pixel right
// and down and then in the shade colour, and in none other; an enabled one in
// the button's font colour. Counted over the button alone: a flat button
// without images draws nothing else while the mouse is elsewhere.
TEST_F(SpeedButtonTest, CaptionColoursFollowTheEnabledState) {
  const COLORREF shade = RGB(128, 128, 128), highlight = ColorToRGB(clBtnHighlight);
  const COLORREF fontColour = RGB(0, 0, 160);
  struct Case {
    bool Enabled;
    bool Shade, Highlight, Font;  // which colours the caption shows
  } cases[] = {{false, true, true, false}, {true, false, false, true}};
  int left = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Enabled);
    auto* b = new TwwSpeedButton(Form.get());
    b->SetParent(Form.get());
    b->SetBounds(left, 10, 160, 60);
    left += 170;
    b->SetFlat(true);
    b->Font()->SetSize(26);
    b->Font()->SetColor(static_cast<TColor>(fontColour));
    b->SetCaption("删除");
    b->SetShowText(true);
    b->SetEnabled(c.Enabled);
    Application->ProcessMessages();
    Form->Update();
    HDC dc = GetDC(Form->Handle());
    int shades = 0, highlights = 0, fonts = 0, dark = 0;
    for (int x = b->Left(); x < b->Left() + b->Width(); ++x)
      for (int y = b->Top(); y < b->Top() + b->Height(); ++y) {
        const COLORREF p = GetPixel(dc, x, y);
        shades += p == shade;
        highlights += p == highlight;
        fonts += p == fontColour;
        dark += GetRValue(p) < 64 && GetGValue(p) < 64 && GetBValue(p) < 64;
      }
    ReleaseDC(Form->Handle(), dc);
    EXPECT_EQ(shades > 20, c.Shade) << shades;
    // Most of the highlight lies under the shade: its edge shows.
    EXPECT_EQ(highlights > 5, c.Highlight) << highlights;
    EXPECT_EQ(fonts > 20, c.Font) << fonts;
    EXPECT_EQ(dark, 0);
  }
  EXPECT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/speed_button_captions.png"));
}

// A button that counts how often it is invalidated.
class TCountingButton : public TwwSpeedButton {
 public:
  using TwwSpeedButton::TwwSpeedButton;
  void Invalidate() override {
    ++Invalidated;
    TwwSpeedButton::Invalidate();
  }
  int Invalidated = 0;
};

// Invalidating a transparent panel invalidates the area it covers in its
// parent and then each child; an opaque panel only itself. Aligning the
// children invalidates a transparent panel again.
TEST_F(SpeedButtonTest, TransparentPanelInvalidatesParentAreaAndChildren) {
  auto* panel = new TwwCustomTransparentPanel(Form.get());
  panel->SetParent(Form.get());
  panel->SetBounds(20, 30, 200, 60);
  std::vector<TCountingButton*> kids;
  for (int i = 0; i < 3; ++i) {
    auto* b = new TCountingButton(Form.get());
    b->SetParent(panel);
    b->SetBounds(5 + 30 * i, 5, 25, 25);
    kids.push_back(b);
  }
  Application->ProcessMessages();
  auto counts = [&] {
    int n = 0;
    for (TCountingButton* b : kids) n += b->Invalidated;
    return n;
  };
  auto formUpdate = [&] {
    RECT r{};
    GetUpdateRect(Form->Handle(), &r, FALSE);
    return r;
  };
  struct Case {
    bool Transparent;
    int Children;      // child invalidations
    bool ParentArea;   // the covered area of the form is invalid
  } cases[] = {{false, 0, false}, {true, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Transparent);
    panel->SetTransparent(c.Transparent);
    Application->ProcessMessages();
    ValidateRect(Form->Handle(), nullptr);
    for (TCountingButton* b : kids) b->Invalidated = 0;
    panel->Invalidate();
    EXPECT_EQ(counts(), c.Children);
    RECT r = formUpdate();
    if (c.ParentArea) {
      EXPECT_EQ(r.left, 20);
      EXPECT_EQ(r.top, 30);
      EXPECT_EQ(r.right, 220);
      EXPECT_EQ(r.bottom, 90);
    } else {
      EXPECT_TRUE(IsRectEmpty(&r));
    }
  }
  // Re-aligning the children: the panel invalidates itself, so each child once.
  Application->ProcessMessages();
  for (TCountingButton* b : kids) b->Invalidated = 0;
  kids[0]->SetAlign(alLeft);
  EXPECT_GE(kids[1]->Invalidated, 1);
  EXPECT_GE(kids[2]->Invalidated, 1);
  // Without a parent window the panel invalidates as any panel does.
  auto* loose = new TwwCustomTransparentPanel(Form.get());
  loose->SetTransparent(true);
  auto* child = new TCountingButton(Form.get());
  child->SetParent(loose);
  child->Invalidated = 0;
  loose->Invalidate();
  EXPECT_EQ(child->Invalidated, 0);
}

// A transparent panel brings its window up to date as soon as it has
// painted: a child window it holds is painted with it, not later.
TEST_F(SpeedButtonTest, TransparentPanelUpdatesItsWindowAfterPainting) {
  for (bool transparent : {true, false}) {
    SCOPED_TRACE(transparent);
    auto* panel = new TwwCustomTransparentPanel(Form.get());
    panel->SetTransparent(transparent);
    panel->SetParent(Form.get());
    panel->SetBounds(20, 30, 200, 60);
    auto* child = new TPanel(Form.get());
    child->SetParent(panel);
    child->SetBounds(10, 10, 40, 30);
    Application->ProcessMessages();
    InvalidateRect(child->Handle(), nullptr, TRUE);
    InvalidateRect(panel->Handle(), nullptr, TRUE);
    SendMessage(panel->Handle(), WM_PAINT, 0, 0);
    RECT owed{};
    EXPECT_EQ(GetUpdateRect(child->Handle(), &owed, FALSE) == FALSE, transparent);
    delete child;
    delete panel;
  }
}

// A transparent panel moved on its parent invalidates itself, so that the
// form beneath its new place shows through; an opaque one paints itself.
class TCountingPanel : public TwwCustomTransparentPanel {
 public:
  using TwwCustomTransparentPanel::TwwCustomTransparentPanel;
  void Invalidate() override {
    ++Invalidated;
    TwwCustomTransparentPanel::Invalidate();
  }
  int Invalidated = 0;
};

TEST_F(SpeedButtonTest, AMovedTransparentPanelIsInvalidated) {
  struct Case {
    const char* Name;
    bool Transparent;
    void (*Move)(TControl*);
    bool Invalidated;
    TRect NewPlace;  // the panel's area in the form after the move
  } cases[] = {
      {"left", true, [](TControl* c) { c->SetLeft(60); }, true, {60, 30, 160, 70}},
      {"top", true, [](TControl* c) { c->SetTop(50); }, true, {20, 50, 120, 90}},
      {"opaque", false, [](TControl* c) { c->SetLeft(60); }, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* panel = new TCountingPanel(Form.get());
    panel->SetTransparent(c.Transparent);
    panel->SetParent(Form.get());
    panel->SetBounds(20, 30, 100, 40);
    Application->ProcessMessages();
    ValidateRect(Form->Handle(), nullptr);
    panel->Invalidated = 0;
    c.Move(panel);
    EXPECT_EQ(panel->Invalidated > 0, c.Invalidated);
    if (c.Invalidated) {
      RECT r{};
      GetUpdateRect(Form->Handle(), &r, FALSE);
      RECT inter{};
      RECT place{c.NewPlace.left, c.NewPlace.top, c.NewPlace.right, c.NewPlace.bottom};
      IntersectRect(&inter, &r, &place);
      EXPECT_TRUE(EqualRect(&inter, &place));
    }
    delete panel;
  }
}

}  // namespace

// An image list freed under a button, on the button's form or with another
// form that owns it: the button lets it go and paints on without it.
TEST_F(SpeedButtonTest, AFreedImageListLeavesTheButton) {
  for (bool otherForm : {false, true}) {
    SCOPED_TRACE(otherForm ? "list on another form" : "list on the button's form");
    auto other = std::make_unique<TForm>(Application);
    TComponent* home = otherForm ? static_cast<TComponent*>(other.get()) : Form.get();
    auto* list = new TCustomImageList(home, 16, 16);
    TBitmap b;
    b.SetWidth(16);
    b.SetHeight(16);
    list->Add(&b, nullptr);
    TwwSpeedButton* button = Button(10, false, "图片");
    button->SetImages(list);
    Application->ProcessMessages();
    if (otherForm) other.reset();
    else delete list;
    EXPECT_EQ(button->Images(), nullptr);
    button->Repaint();
    Application->ProcessMessages();
    delete button;
  }
}
