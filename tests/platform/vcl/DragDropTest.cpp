// Dragging between list boxes with the mouse: a target that refuses, one
// that takes the drop, and the source told how it ended.
#include "StdCtrlsTestUtil.h"
#include "vcl/ComCtrlsTree.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "win/Display.h"

namespace {

struct DragLog : TObject {
  std::vector<String> seen;
  TListBox* source = nullptr;
  void OverRefuse(TObject*, TObject* Source, int, int, TDragState State, bool& Accept) {
    if (State == dsDragEnter) seen.push_back(String("enter refuser from ") + (Source == source ? "source" : "?"));
    Accept = false;
  }
  void OverAccept(TObject*, TObject* Source, int, int, TDragState State, bool& Accept) {
    if (State == dsDragEnter) seen.push_back("enter target");
    if (State == dsDragLeave) seen.push_back("leave target");
    Accept = Source == source;
  }
  void Drop(TObject* Sender, TObject* Source, int, int) {
    auto* from = dynamic_cast<TListBox*>(Source);
    auto* to = dynamic_cast<TListBox*>(Sender);
    to->Items()->Add(from->Items()->Strings(from->ItemIndex()));
    seen.push_back("drop " + from->Items()->Strings(from->ItemIndex()));
  }
  void End(TObject*, TObject* Target, int, int) {
    auto* c = dynamic_cast<TComponent*>(Target);
    seen.push_back("end " + (c ? c->Name() : String("nothing")));
  }
};

class DragDropTest : public VclFormTest {
 protected:
  void SetUp() override {
    VclFormTest::SetUp();
    src = Make<TListBox>(10, 10, 100, 150);
    src->SetName("src");
    for (const char* s : {"宫保鸡丁", "拍黄瓜", "水煮鱼"}) src->Items()->Add(s);
    src->SetDragMode(dmAutomatic);
    refuser = Make<TListBox>(130, 10, 100, 150);
    refuser->SetName("refuser");
    target = Make<TListBox>(250, 10, 100, 150);
    target->SetName("target");
    dlog.source = src;
    refuser->OnDragOver = TDragOverEvent(&dlog, &DragLog::OverRefuse);
    refuser->OnDragDrop = TDragDropEvent(&dlog, &DragLog::Drop);
    target->OnDragOver = TDragOverEvent(&dlog, &DragLog::OverAccept);
    target->OnDragDrop = TDragDropEvent(&dlog, &DragLog::Drop);
    src->OnEndDrag = TEndDragEvent(&dlog, &DragLog::End);
    PumpVcl();
  }
  void DragTo(TControl* to, int steps = 6) {
    POINT a = ScreenPoint(src, 20, 30), b = ScreenPoint(to, 30, 40);
    SimulateDrag(a.x, a.y, b.x, b.y, steps);
    PumpVcl();
  }
  TListBox* src = nullptr;
  TListBox* refuser = nullptr;
  TListBox* target = nullptr;
  DragLog dlog;
};

}  // namespace

TEST_F(DragDropTest, ARefusingListGetsNothingAndAnAcceptingOneTheItem) {
  src->SetItemIndex(1);
  DragTo(refuser);
  EXPECT_EQ(refuser->Items()->Count(), 0);
  EXPECT_EQ(dlog.seen, (std::vector<String>{"enter refuser from source", "end nothing"}));
  EXPECT_EQ(DragControl(), nullptr);
  dlog.seen.clear();
  DragTo(target);
  ASSERT_EQ(target->Items()->Count(), 1);
  EXPECT_EQ(target->Items()->Strings(0), "拍黄瓜");
  // On the way the refusing list is asked too.
  EXPECT_EQ(dlog.seen,
            (std::vector<String>{"enter refuser from source", "enter target", "drop 拍黄瓜", "end target"}));
  // Passing over the target and letting go beside it: left, nothing dropped.
  dlog.seen.clear();
  POINT a = ScreenPoint(src, 20, 30), over = ScreenPoint(target, 30, 40), away = ScreenPoint(form, 380, 250);
  SimulateMouseDown(a.x, a.y);
  SimulateMouseMove(a.x + 10, a.y);
  SimulateMouseMove(over.x, over.y);
  SimulateMouseMove(away.x, away.y);
  SimulateMouseUp(away.x, away.y);
  PumpVcl();
  EXPECT_EQ(dlog.seen, (std::vector<String>{"enter target", "leave target", "end nothing"}));
  EXPECT_EQ(target->Items()->Count(), 1);
}

TEST_F(DragDropTest, ShortMovesDoNotDragAndCodeCanStartAndCancel) {
  // Less than the threshold: no target is asked.
  POINT a = ScreenPoint(src, 20, 30);
  SimulateDrag(a.x, a.y, a.x + DragThreshold - 2, a.y, 2);
  PumpVcl();
  EXPECT_EQ(dlog.seen, (std::vector<String>{"end nothing"}));
  EXPECT_FALSE(src->Dragging());
  // A manual drag started at once and cancelled by code.
  dlog.seen.clear();
  src->SetDragMode(dmManual);
  POINT over = ScreenPoint(target, 30, 40);
  SimulateMouseMove(over.x, over.y);
  PumpVcl();
  src->BeginDrag(true);
  EXPECT_TRUE(src->Dragging());
  EXPECT_EQ(dlog.seen, (std::vector<String>{"enter target"}));
  src->EndDrag(false);
  EXPECT_FALSE(src->Dragging());
  EXPECT_EQ(target->Items()->Count(), 0);
  EXPECT_EQ(dlog.seen.back(), "end nothing");
  // Started at once and dropped by code on the accepting target.
  src->SetItemIndex(2);
  src->BeginDrag(true);
  src->EndDrag(true);
  ASSERT_EQ(target->Items()->Count(), 1);
  EXPECT_EQ(target->Items()->Strings(0), "水煮鱼");
}

TEST(DragImageListTest, TheImageFollowsTheMouseFromItsHotSpot) {
  TDragImageList images(nullptr);
  images.SetWidth(32);
  images.SetHeight(32);
  TBitmap b;
  b.SetSize(32, 32);
  images.Add(&b, nullptr);
  EXPECT_FALSE(images.SetDragImage(3, 0, 0));
  ASSERT_TRUE(images.SetDragImage(0, 2, 2));
  ASSERT_TRUE(images.BeginDrag(nullptr, 100, 50));
  EXPECT_FALSE(images.BeginDrag(nullptr, 0, 0)) << "one drag at a time";
  images.DragMove(120, 70);
  EXPECT_EQ(images.DragImagePos(), (TPoint{118, 68}));
  images.HideDragImage();
  EXPECT_FALSE(images.DragImageShowing());
  EXPECT_TRUE(images.EndDrag());
  EXPECT_FALSE(images.Dragging());
}

// An 8 x 8 red square whose top left 2 x 2 pixels are transparent.
void AddMaskedSquare(TCustomImageList& list) {
  TBitmap b;
  b.SetSize(8, 8);
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FillRect(Rect(0, 0, 8, 8));
  b.Canvas()->Brush()->SetColor(clFuchsia);
  b.Canvas()->FillRect(Rect(0, 0, 2, 2));
  list.AddMasked(&b, clFuchsia);
}

// The screen far from every window, where only the background shows.
constexpr int kFarX = 700, kFarY = 500;

bool RedAt(int x, int y) { return GetScreenPixel(x, y) == RGB(255, 0, 0); }

// The picture of a dragged image is drawn above every window with its hot
// spot on the given point; it moves, hides and shows, and leaves nothing
// behind where it was.
TEST(ImageListDragTest, ThePictureFollowsThePointOnTheScreen) {
  TImageList list(nullptr, 8, 8);
  AddMaskedSquare(list);
  COLORREF back = GetScreenPixel(kFarX, kFarY);
  ASSERT_NE(back, RGB(255, 0, 0));
  EXPECT_FALSE(ImageList_BeginDrag(list.Handle(), 1, 0, 0)) << "no such image";
  EXPECT_FALSE(ImageList_DragMove(kFarX, kFarY)) << "no drag yet";
  ASSERT_TRUE(ImageList_BeginDrag(list.Handle(), 0, 3, 2));
  EXPECT_FALSE(GetScreenOverlay(nullptr)) << "hidden until entered";
  ASSERT_TRUE(ImageList_DragEnter(nullptr, kFarX, kFarY));
  RECT r{};
  ASSERT_TRUE(GetScreenOverlay(&r));
  EXPECT_EQ(r.left, kFarX - 3);
  EXPECT_EQ(r.top, kFarY - 2);
  EXPECT_EQ(r.right - r.left, 8);
  EXPECT_EQ(r.bottom - r.top, 8);
  EXPECT_TRUE(RedAt(r.left + 2, r.top + 2));
  EXPECT_TRUE(RedAt(r.right - 1, r.bottom - 1));
  EXPECT_EQ(GetScreenPixel(r.left, r.top), back) << "the masked corner lets the screen through";
  EXPECT_EQ(GetScreenPixel(r.left - 1, r.top + 4), back);

  // Moved 20 pixels right: the old place shows the screen again.
  ASSERT_TRUE(ImageList_DragMove(kFarX + 20, kFarY));
  EXPECT_TRUE(RedAt(kFarX + 20, kFarY));
  EXPECT_EQ(GetScreenPixel(kFarX, kFarY), back);
  ASSERT_TRUE(ImageList_DragShowNolock(FALSE));
  EXPECT_FALSE(GetScreenOverlay(nullptr));
  EXPECT_EQ(GetScreenPixel(kFarX + 20, kFarY), back);
  ImageList_DragMove(kFarX + 40, kFarY);  // moves while hidden
  ASSERT_TRUE(ImageList_DragShowNolock(TRUE));
  EXPECT_TRUE(RedAt(kFarX + 40, kFarY));
  ASSERT_TRUE(ImageList_DragLeave(nullptr));
  EXPECT_EQ(GetScreenPixel(kFarX + 40, kFarY), back);
  ImageList_EndDrag();
  EXPECT_FALSE(GetScreenOverlay(nullptr));
  EXPECT_FALSE(ImageList_DragShowNolock(TRUE)) << "the drag is over";
  EXPECT_EQ(GetScreenPixel(kFarX + 40, kFarY), back);
}

// Coordinates relative to a window are relative to its whole rectangle, and
// the picture lies above the window.
TEST_F(DragDropTest, ThePictureIsPlacedInTheLockWindowsCoordinatesAboveIt) {
  TImageList list(nullptr, 8, 8);
  AddMaskedSquare(list);
  RECT w{};
  GetWindowRect(src->Handle(), &w);
  ASSERT_TRUE(ImageList_BeginDrag(list.Handle(), 0, 0, 0));
  ASSERT_TRUE(ImageList_DragEnter(src->Handle(), 30, 40));
  EXPECT_TRUE(RedAt(w.left + 34, w.top + 44));
  RECT r{};
  ASSERT_TRUE(GetScreenOverlay(&r));
  EXPECT_EQ(r.left, w.left + 30);
  EXPECT_EQ(r.top, w.top + 40);
  // The window under it still gets the mouse.
  EXPECT_EQ(WindowFromPoint(POINT{w.left + 34, w.top + 44}), src->Handle());
  ImageList_EndDrag();
  EXPECT_FALSE(RedAt(w.left + 34, w.top + 44));
}

// A drag image list draws its picture only when asked to; while it does, the
// picture follows BeginDrag, DragMove, HideDragImage and ShowDragImage, and
// goes with EndDrag or with the list.
TEST(DragImageListTest, ShowOnScreenDrawsThePictureWhileItIsDragged) {
  auto images = std::make_unique<TDragImageList>(nullptr, 8, 8);
  AddMaskedSquare(*images);
  ASSERT_TRUE(images->SetDragImage(0, 2, 2));
  ASSERT_TRUE(images->BeginDrag(nullptr, kFarX, kFarY));
  EXPECT_FALSE(GetScreenOverlay(nullptr)) << "not asked to";
  EXPECT_FALSE(RedAt(kFarX, kFarY));
  images->EndDrag();

  images->ShowOnScreen = true;
  ASSERT_TRUE(images->BeginDrag(nullptr, kFarX, kFarY));
  RECT r{};
  ASSERT_TRUE(GetScreenOverlay(&r));
  EXPECT_EQ(r.left, kFarX - 2);
  EXPECT_EQ(r.top, kFarY - 2);
  EXPECT_TRUE(RedAt(kFarX, kFarY));
  images->DragMove(kFarX + 30, kFarY + 10);
  EXPECT_TRUE(RedAt(kFarX + 30, kFarY + 10));
  EXPECT_FALSE(RedAt(kFarX, kFarY));
  images->HideDragImage();
  EXPECT_FALSE(RedAt(kFarX + 30, kFarY + 10));
  images->ShowDragImage();
  EXPECT_TRUE(RedAt(kFarX + 30, kFarY + 10));
  EXPECT_TRUE(images->EndDrag());
  EXPECT_FALSE(GetScreenOverlay(nullptr));
  EXPECT_FALSE(RedAt(kFarX + 30, kFarY + 10));

  ASSERT_TRUE(images->BeginDrag(nullptr, kFarX, kFarY));
  EXPECT_TRUE(RedAt(kFarX, kFarY));
  images.reset();
  EXPECT_FALSE(GetScreenOverlay(nullptr)) << "the picture goes with its list";
  EXPECT_FALSE(RedAt(kFarX, kFarY));
}

TEST_F(DragDropTest, FormTextWritesTheDragModeButNotItsDefaults) {
  String out = WriteComponentText(src);
  EXPECT_NE(out.find("DragMode = dmAutomatic"), String::npos) << out;
  EXPECT_EQ(out.find("DragCursor"), String::npos) << "the default is not written";
  EXPECT_EQ(WriteComponentText(target).find("DragMode"), String::npos);
}

TEST_F(DragDropTest, ATreeViewDragCarriesThePictureOfItsNode) {
  auto* tree = Make<TTreeView>(10, 170, 200, 120);
  TTreeNode* root = tree->Items()->Add(nullptr, "主食");
  TTreeNode* dish = tree->Items()->AddChild(root, "宫保鸡丁");
  root->Expand(false);
  PumpVcl();
  TRect r = dish->DisplayRect(true);
  POINT p = ScreenPoint(tree, r.left + 4, (r.top + r.bottom) / 2);
  SimulateMouseMove(p.x, p.y);
  PumpVcl();
  tree->BeginDrag(true);
  ASSERT_TRUE(tree->Dragging());
  TDragImageList* images = DragObject()->GetDragImages();
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images->Count(), 1);
  EXPECT_EQ(images->DragHotspot(), (TPoint{2, 2}));
  EXPECT_TRUE(images->Dragging());
  EXPECT_GE(images->Width(), r.right - r.left) << "at least the node's text";
  tree->EndDrag(false);
  EXPECT_FALSE(images->Dragging());
  EXPECT_EQ(images->Count(), 0);
  // No node under the mouse and none selected: a drag without a picture.
  tree->Items()->Clear();
  tree->BeginDrag(true);
  EXPECT_EQ(DragObject()->GetDragImages(), nullptr);
  tree->EndDrag(false);
}
