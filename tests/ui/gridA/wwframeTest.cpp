// The edit frame and the button effects: when the frame is active, what it
// paints on which sides, how it copies, and the text offsets.
#include <gtest/gtest.h>

#include <memory>

#include "Wwcommon.h"
#include "Wwintl.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "wwframe.h"

// A container that the family takes for a grid by its class name.
class TCustomGrid : public TCustomControl {
  QUILLA_CLASS(TCustomGrid, TCustomControl)
 public:
  explicit TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {}
};
QUILLA_IMPLEMENT_CLASS(TCustomGrid)

namespace {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 200, 100);
    Edit = new TEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(10, 10, 40, 20);
  }
  // Paints the frame on a white picture of the edit's client size and
  // answers whether the pixel is drawn.
  std::unique_ptr<TBitmap> Paint(TwwEditFrame& frame, bool focused) {
    const TRect r = Edit->ClientRect();
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(r.right, r.bottom);
    bmp->Canvas()->Brush()->SetColor(clWhite);
    bmp->Canvas()->FillRect(r);
    PaintEditFrame(Edit, &frame, bmp->Canvas(), focused);
    return bmp;
  }
  static bool Drawn(TBitmap* bmp, int x, int y) { return (bmp->Canvas()->Pixels(x, y) & 0xFFFFFF) != 0xFFFFFF; }

  std::unique_ptr<TForm> Form;
  TEdit* Edit = nullptr;
};

TEST_F(FrameTest, ActiveOnlyWhenEnabledAndOutsideAGrid) {
  TwwEditFrame frame(Edit);
  EXPECT_EQ(frame.Control, Edit);
  EXPECT_FALSE(EditFrameActive(&frame));
  EXPECT_TRUE(HasBorderProp(Edit));
  frame.SetEnabled(true);
  EXPECT_TRUE(EditFrameActive(&frame));
  EXPECT_FALSE(HasBorderProp(Edit));  // the frame replaces the border
  auto* grid = new TCustomGrid(Form.get());
  grid->SetParent(Form.get());
  Edit->SetParent(grid);
  EXPECT_TRUE(ParentIsGrid(Edit));
  EXPECT_FALSE(EditFrameActive(&frame));
  EXPECT_EQ(GetEditFrameProp(Edit), nullptr);
  EXPECT_FALSE(EditFrameActive(nullptr));
}

TEST_F(FrameTest, SidesAndStylesPainted) {
  TwwEditFrame frame(Edit);
  const TRect r = Edit->ClientRect();
  const int w = r.right;
  const int h = r.bottom;
  // Unfocused with the default sides: an underline only.
  auto under = Paint(frame, false);
  EXPECT_TRUE(Drawn(under.get(), w / 2, h - 1));
  EXPECT_FALSE(Drawn(under.get(), w / 2, 0));
  EXPECT_FALSE(Drawn(under.get(), 0, h / 2));
  // Focused: a flat box on all four sides.
  auto box = Paint(frame, true);
  EXPECT_TRUE(Drawn(box.get(), w / 2, 0));
  EXPECT_TRUE(Drawn(box.get(), 0, h / 2));
  EXPECT_TRUE(Drawn(box.get(), w - 1, h / 2));
  EXPECT_EQ(box->Canvas()->Pixels(0, h / 2), box->Canvas()->Pixels(w - 1, h / 2));  // mono: one colour
  // Transparent without the right side: the edge stops 2 pixels short.
  frame.SetTransparent(true);
  auto shortLine = Paint(frame, false);
  EXPECT_TRUE(Drawn(shortLine.get(), w - 4, h - 1));
  EXPECT_FALSE(Drawn(shortLine.get(), w - 2, h - 1));
}

TEST_F(FrameTest, AssigningAndOffsets) {
  TwwEditFrame enabled(Edit);
  enabled.SetEnabled(true);
  enabled.FocusStyle = efsFrameSunken;
  TwwEditFrame source(nullptr);
  source.FocusStyle = efsFrameRaised;
  source.NonFocusTextOffsetX = 9;
  enabled.Assign(&source);  // a disabled source copies only Enabled and Transparent
  EXPECT_FALSE(enabled.Enabled());
  EXPECT_EQ(enabled.FocusStyle, efsFrameSunken);
  EXPECT_EQ(enabled.NonFocusTextOffsetX, 0);
  source.SetEnabled(true);
  enabled.Assign(&source);
  EXPECT_TRUE(enabled.Enabled());
  EXPECT_EQ(enabled.FocusStyle, efsFrameRaised);
  EXPECT_EQ(enabled.NonFocusTextOffsetX, 9);

  TwwEditFrame frame(nullptr);
  frame.NonFocusTextOffsetX = 1;
  frame.NonFocusTextOffsetY = 2;
  const struct {
    TwwEditFocusStyle Style;
    bool Focused;
    int X, Y;
  } cases[] = {
      {efsFrameBox, true, 2 + 1, 2 + 2},      // flat, all sides
      {efsFrameSunken, true, 3 + 1, 3 + 2},   // 3-D, all sides
      {efsFrameBox, false, 1 + 1, 2 + 2},     // unfocused: bottom side only
  };
  for (const auto& c : cases) {
    frame.FocusStyle = c.Style;
    int x = 0, y = 0;
    frame.GetTextOffset(x, y, c.Focused);
    EXPECT_EQ(x, c.X) << c.Style << c.Focused;
    EXPECT_EQ(y, c.Y) << c.Style << c.Focused;
  }
  TRect margins{0, 0, 100, 20};
  frame.FocusStyle = efsFrameBox;
  frame.GetTextMargins(margins);
  EXPECT_EQ(margins.left, 2);
  EXPECT_EQ(margins.right, 99);
}

TEST_F(FrameTest, ButtonEffectsWithAndWithoutAButton) {
  TwwButtonEffects alone(Edit, nullptr);
  alone.SetFlat(true);
  EXPECT_TRUE(alone.Flat());
  TwwButtonEffects other(Edit, nullptr);
  other.Assign(&alone);
  EXPECT_TRUE(other.Flat());
  EXPECT_FALSE(other.Transparent());
  // The controller's frame is created without a control.
  TwwController controller(nullptr);
  EXPECT_EQ(controller.Frame()->Control, nullptr);
  TwwController* link = nullptr;
  SetControllerLink(link, &controller, Edit);
  EXPECT_EQ(link, &controller);
  EXPECT_EQ(controller.ControlList()->Count(), 1);
  SetControllerLink(link, nullptr, Edit);
  EXPECT_EQ(controller.ControlList()->Count(), 0);
}

TEST_F(FrameTest, PictureAppliedToTypedKeys) {
  Form->Show();
  const struct {
    const char* Before;
    int SelStart, SelLength;
    char32_t Key;
    bool Handled;
    const char* After;
    int Caret;
  } cases[] = {
      {"55", 2, 0, '5', true, "555-", 4},    // incomplete: the literal is filled in
      {"555-123", 7, 0, '4', true, "555-1234", 8},
      {"555-", 4, 0, 'a', true, "555-", 4},  // refused: the text stays
      {"5", 0, 1, '6', true, "6", 1},        // the whole text replaced
      {"55", 1, 0, '5', false, "55", 1},     // typing inside the text is the edit's
      {"55", 2, 0, '\b', false, "55", 2},
  };
  for (const auto& c : cases) {
    Edit->SetText(c.Before);
    Edit->SetSelStart(c.SelStart);
    Edit->SetSelLength(c.SelLength);
    char32_t key = c.Key;
    EXPECT_EQ(ApplyPictureToKey(Edit, "###-####", true, key), c.Handled) << c.Before;
    EXPECT_EQ(Edit->Text(), c.After) << c.Before;
    EXPECT_EQ(Edit->SelStart(), c.Caret) << c.Before;
    if (c.Handled) {
      EXPECT_EQ(key, 0u) << c.Before;
    }
  }
}

}  // namespace
