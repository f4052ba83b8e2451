// Dragging between list boxes with the mouse: a target that refuses, one
// that takes the drop, and the source told how it ended.
#include "StdCtrlsTestUtil.h"
#include "vcl/ComCtrlsTree.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"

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
