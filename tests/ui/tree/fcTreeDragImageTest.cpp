// The picture of a node dragged by the mouse on a headless screen: it is
// drawn above the windows with its hot spot on the mouse, follows the mouse,
// is off the screen while the rows repaint for a new drop target, and is
// gone after the drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tree/fcTreeView.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

void Pump() { Application->ProcessMessages(); }

constexpr COLORREF kIconColour = RGB(30, 160, 60);

// Whether the picture was on the screen each time a new drop target's row
// was drawn.
struct Painting : TObject {
  std::vector<bool> PictureShown;
  TfcTreeNode* LastTarget = nullptr;
  void Calc(TfcCustomTreeView*, TfcTreeNode* Node, TfcItemStates) {
    if (!Node->DropTarget() || Node == LastTarget) return;
    LastTarget = Node;
    PictureShown.push_back(GetScreenOverlay(nullptr));
  }
  void DragOver(TObject*, TObject*, int, int, TDragState, bool& Accept) { Accept = true; }
};

// Pixels of a PNG picture.
struct Picture {
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  bool Load(const String& path) { return LoadPngPixels(path, &px, &w, &h); }
  COLORREF At(int x, int y) const {
    std::uint32_t v = px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
  }
};

class TreeDragImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    form = new TForm(nullptr);
    form->SetBounds(20, 20, 420, 360);
    tree = new TfcTreeView(form);
    tree->SetParent(form);
    tree->SetBounds(10, 10, 300, 300);
    tree->SetIndent(19);
    images = new TImageList(form, 16, 16);
    TBitmap icon;
    icon.SetSize(16, 16);
    icon.Canvas()->Brush()->SetColor(static_cast<TColor>(kIconColour));
    icon.Canvas()->FillRect(TRect{0, 0, 16, 16});
    images->Add(&icon, nullptr);
    tree->SetImages(images);
    for (const char* t : {"宫保鸡丁", "拍黄瓜", "水煮鱼", "麻婆豆腐"}) tree->Items()->Add(nullptr, t)->SetImageIndex(0);
    tree->SetDragMode(dmAutomatic);
    tree->OnDragOver = TDragOverEvent(&painting, &Painting::DragOver);
    tree->OnCalcNodeAttributes = TfcCalcNodeAttributesEvent(&painting, &Painting::Calc);
    form->Show();
    Pump();
  }
  void TearDown() override {
    if (tree->Dragging()) tree->EndDrag(false);
    delete form;
    SimulateMouseMove(1000, 700);
    Pump();
  }
  POINT LabelPoint(int index) {
    TRect r = tree->Items()->Items(index)->DisplayRect(true);
    POINT p{r.left + 6, (r.top + r.bottom) / 2};
    ClientToScreen(tree->Handle(), &p);
    return p;
  }
  // Presses on the first node and moves away with the button held.
  bool DragFirstNode() {
    POINT first = LabelPoint(0);
    SimulateMouseMove(first.x, first.y);
    SimulateMouseDown(first.x, first.y);
    SimulateMouseMove(first.x + 12, first.y);
    SimulateMouseMove(first.x + 24, first.y);
    Pump();
    return tree->Dragging();
  }
  void MoveTo(POINT p) {
    SimulateMouseMove(p.x, p.y);
    Pump();
  }
  // The dragged node's picture as its image list holds it.
  Picture DragPicture() {
    Picture p;
    TDragImageList* list = DragObject() ? DragObject()->GetDragImages() : nullptr;
    if (!list) return p;
    TBitmap b;
    list->GetBitmap(list->DragIndex(), &b);
    p.w = b.Width();
    p.h = b.Height();
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        COLORREF c = GetPixel(b.Canvas()->Handle(), x, y);
        p.px.push_back(0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
                       (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c));
      }
    return p;
  }
  // How many pixels of `pic` differ from the screen with its top left corner
  // at `at`.
  static int Mismatches(const Picture& screen, const Picture& pic, POINT at) {
    int bad = 0;
    for (int y = 0; y < pic.h; ++y)
      for (int x = 0; x < pic.w; ++x) {
        int sx = at.x + x, sy = at.y + y;
        if (sx < 0 || sy < 0 || sx >= screen.w || sy >= screen.h || screen.At(sx, sy) != pic.At(x, y)) ++bad;
      }
    return bad;
  }
  Picture Screen(const char* name) {
    String path = String(QUILLA_TEST_TMP) + "/" + name;
    EXPECT_TRUE(SaveScreenPng(path));
    Picture p;
    EXPECT_TRUE(p.Load(path));
    return p;
  }
  // How many pixels of the screen differ from the form's own surface, in a
  // rectangle of the screen inside the form.
  int DifferFromForm(const Picture& screen, const RECT& r) {
    String path = String(QUILLA_TEST_TMP) + "/tree_drag_form.png";
    EXPECT_TRUE(SaveWindowPng(form->Handle(), path));
    Picture f;
    EXPECT_TRUE(f.Load(path));
    RECT w{};
    GetWindowRect(form->Handle(), &w);
    int bad = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (screen.At(x, y) != f.At(x - w.left, y - w.top)) ++bad;
    return bad;
  }
  TForm* form = nullptr;
  TfcTreeView* tree = nullptr;
  TImageList* images = nullptr;
  Painting painting;
};

TEST_F(TreeDragImageTest, TheNodesPictureFollowsTheMouseAndGoesOnDrop) {
  POINT second = LabelPoint(1), third = LabelPoint(2);
  ASSERT_TRUE(DragFirstNode());
  Picture pic = DragPicture();
  ASSERT_GT(pic.w, 16);
  ASSERT_GT(pic.h, 0);

  // The picture is the node's icon and text.
  int iconPixels = 0, textPixels = 0;
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      COLORREF c = pic.At(x, y);
      if (x < 16 && c == kIconColour) ++iconPixels;
      if (x >= 18 && GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) ++textPixels;
    }
  EXPECT_GE(iconPixels, 16 * 14);
  EXPECT_GT(textPixels, 20);

  // On the screen with its hot spot (2, 2) on the mouse, over the node below.
  MoveTo(second);
  ASSERT_EQ(tree->DropTarget(), tree->Items()->Items(1));
  Picture screen = Screen("tree_drag_image_1.png");
  EXPECT_EQ(Mismatches(screen, pic, POINT{second.x - 2, second.y - 2}), 0);
  RECT where{};
  ASSERT_TRUE(GetScreenOverlay(&where));
  EXPECT_EQ(where.left, second.x - 2);
  EXPECT_EQ(where.top, second.y - 2);

  // It moves with the mouse, a new drop target is drawn while it is off the
  // screen, and the place it left shows the windows again.
  POINT later{third.x + 15, third.y + 3};
  MoveTo(later);
  ASSERT_EQ(tree->DropTarget(), tree->Items()->Items(2));
  screen = Screen("tree_drag_image_2.png");
  EXPECT_EQ(Mismatches(screen, pic, POINT{later.x - 2, later.y - 2}), 0);
  RECT left{second.x - 2, second.y - 2, second.x - 2 + pic.w, std::min<LONG>(second.y - 2 + pic.h, later.y - 2)};
  EXPECT_EQ(DifferFromForm(screen, left), 0);
  ASSERT_GE(painting.PictureShown.size(), 2u);
  for (bool shown : painting.PictureShown) EXPECT_FALSE(shown);
  EXPECT_TRUE(GetScreenOverlay(nullptr)) << "shown again after the rows repainted";

  // Outside the tree, over the form, it still follows.
  TPoint onForm = form->ClientToScreen(TPoint{360, 120});
  MoveTo(POINT{onForm.x, onForm.y});
  screen = Screen("tree_drag_image_3.png");
  EXPECT_EQ(Mismatches(screen, pic, POINT{onForm.x - 2, onForm.y - 2}), 0);

  // Dropped on the last node: the picture is gone, the screen shows the form.
  POINT fourth = LabelPoint(3);
  MoveTo(fourth);
  SimulateMouseUp(fourth.x, fourth.y);
  Pump();
  EXPECT_FALSE(tree->Dragging());
  EXPECT_FALSE(GetScreenOverlay(nullptr));
  screen = Screen("tree_drag_image_4.png");
  RECT wasAt{fourth.x - 2, fourth.y - 2, fourth.x - 2 + pic.w, fourth.y - 2 + pic.h};
  EXPECT_EQ(DifferFromForm(screen, wasAt), 0);
}

// Ending the drag without a drop takes the picture away too.
TEST_F(TreeDragImageTest, ThePictureGoesWhenTheDragEnds) {
  POINT third = LabelPoint(2);
  ASSERT_TRUE(DragFirstNode());
  MoveTo(third);
  ASSERT_TRUE(GetScreenOverlay(nullptr));
  tree->EndDrag(false);
  Pump();
  EXPECT_FALSE(GetScreenOverlay(nullptr));
  Picture screen = Screen("tree_drag_image_ended.png");
  RECT wasAt{third.x - 2, third.y - 2, third.x + 60, third.y + 14};
  EXPECT_EQ(DifferFromForm(screen, wasAt), 0);
  SimulateMouseUp(third.x, third.y);
  Pump();
}

}  // namespace
