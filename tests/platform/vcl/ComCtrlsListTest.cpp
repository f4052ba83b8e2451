/*
 * Drives a TListView on a shown form from both sides: through its own methods and through
 * simulated mouse clicks. Results are checked in the control's objects, in the native window by
 * list-view messages, and in the log that TListEvents fills. The fixture builds a fresh form and
 * list for each test, and Pump lets posted input reach the window before anything is checked.
 * Several tests also pin down what has to outlive a missing or replaced window: checks, selection,
 * rows and columns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/ComCtrlsList.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

// The logging handlers share one Log, so a test can compare the whole sequence, including the
// order between different kinds of event. Changing writes nothing and merely answers with Allow.
class TListEvents : public TObject {
 public:
  std::vector<String> Log;
  bool Allow = true;
  void Changed(TObject*, TListItem* Item, TItemChange) { Log.push_back("change " + Item->Caption()); }
  void Changing(TObject*, TListItem*, TItemChange, bool& AllowChange) { AllowChange = Allow; }
  void SelectItem(TObject*, TListItem* Item, bool Selected) {
    Log.push_back(String(Selected ? "select " : "unselect ") + Item->Caption());
  }
  void ColumnClick(TObject*, TListColumn* Column) { Log.push_back("column " + Column->Caption()); }
  void Deletion(TObject*, TListItem* Item) { Log.push_back("deleted " + Item->Caption()); }
};

class ListVclTest : public ::testing::Test {
 protected:
  // The form is shown before the list gets its parent, so the list can have a real window from the
  // start. Check boxes are on for all tests, which is why the space left of a label can be
  // clicked.
  void SetUp() override {
    InitApplication();
    Form = new TForm(Application);
    Form->SetBounds(40, 40, 420, 300);
    Form->Show();
    List = new TListView(Form);
    static_cast<TControl*>(List)->SetParent(Form);
    List->SetBounds(10, 10, 300, 200);
    List->SetViewStyle(vsReport);
    List->SetCheckboxes(true);
    TListColumn* c = List->Columns()->Add();
    c->SetCaption("Control");
    c->SetWidth(140);
    c = List->Columns()->Add();
    c->SetCaption("Rights");
    c->SetWidth(90);
    Pump();
  }
  // Events is a member of the fixture and so is still alive here. Handlers that run while the form
  // takes its list down still have a target.
  void TearDown() override {
    delete Form;
    Pump();
  }
  static void Pump() { Application->ProcessMessages(); }
  TListItem* Add(const String& caption, const String& sub = String()) {
    TListItem* i = List->Items()->Add();
    i->SetCaption(caption);
    if (!sub.empty()) i->SubItems()->Add(sub);
    return i;
  }
  // Gives a screen point dx pixels from the left edge of the label, at half the row's height. A
  // positive dx hits the caption; a negative one lands left of it, so -8 hits the check box.
  POINT At(TListItem* item, int dx) {
    TRect r = item->DisplayRect(LVIR_LABEL);
    POINT p{r.left + dx, (r.top + r.bottom) / 2};
    ClientToScreen(List->Handle(), &p);
    return p;
  }
  TForm* Form = nullptr;
  TListView* List = nullptr;
  TListEvents Events;
};

TEST_F(ListVclTest, ItemsAndSubItemsShowInTheWindow) {
  TListItem* a = Add("收银", "all");
  Add("Reports", "read");
  HWND h = List->Handle();
  ASSERT_EQ(ListView_GetItemCount(h), 2);
  char buf[32] = {};
  LVITEM it;
  // Sub-item 1 is the first string in SubItems; 0 would be the caption. The row goes in wParam, so
  // the message needs just this index, the buffer and its size.
  it.iSubItem = 1;
  it.pszText = buf;
  it.cchTextMax = sizeof buf;
  SendMessage(h, LVM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_STREQ(buf, "all");
  a->SubItems()->SetStrings(0, "none");
  SendMessage(h, LVM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&it));
  EXPECT_STREQ(buf, "none");
  EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(h)), 2);
  EXPECT_EQ(List->Columns()->Items(0)->Width(), 140);
  // Removing row 0 moves "Reports" down to index 0, which leaves index 1 one past the end.
  List->Items()->Delete(0);
  EXPECT_EQ(ListView_GetItemCount(h), 1);
  EXPECT_EQ(List->Items()->Item(0)->Caption(), "Reports");
  EXPECT_THROW(List->Items()->Item(1), EListError);
}

TEST_F(ListVclTest, CheckBoxClicksReachTheProgram) {
  List->OnChange = TLVChangeEvent(&Events, &TListEvents::Changed);
  TListItem* a = Add("Sales");
  TListItem* b = Add("Refunds");
  EXPECT_FALSE(a->Checked());
  POINT p = At(a, -8);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_TRUE(a->Checked());
  EXPECT_FALSE(b->Checked());
  // OnChange was set before the rows were added, so a single entry also shows that adding and
  // captioning rows was not reported.
  EXPECT_EQ(Events.Log, (std::vector<String>{"change Sales"}));
  b->SetChecked(true);
  EXPECT_TRUE(ListView_GetCheckState(List->Handle(), 1));
  // A refusal keeps the box as it was.
  List->OnChanging = TLVChangingEvent(&Events, &TListEvents::Changing);
  // The second click would clear the box again, so a still checked row proves that the answer
  // false was obeyed.
  Events.Allow = false;
  SimulateMouseMove(p.x + 50, p.y + 50);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_TRUE(a->Checked());
}

// A check set by the program is told as a window's check is, also before
// the list has a window: asked first, told once, nothing for no change.
TEST_F(ListVclTest, ProgramChecksAreToldWithOrWithoutAWindow) {
  // Form is the owner but not yet the parent: the list has no window, yet it is freed with the
  // form.
  auto* lv = new TListView(Form);
  lv->SetViewStyle(vsReport);
  lv->SetCheckboxes(true);
  lv->OnChange = TLVChangeEvent(&Events, &TListEvents::Changed);
  TListItem* a = lv->Items()->Add();
  a->SetCaption("Sales");
  TListItem* b = lv->Items()->Add();
  b->SetCaption("Refunds");
  ASSERT_FALSE(lv->HandleAllocated());
  Events.Log.clear();
  a->SetChecked(true);
  // Setting the value a row already has must stay silent. Of these three calls only the first
  // changes anything, hence one entry in the log.
  a->SetChecked(true);
  b->SetChecked(false);
  EXPECT_TRUE(a->Checked());
  EXPECT_FALSE(b->Checked());
  EXPECT_EQ(Events.Log, (std::vector<String>{"change Sales"}));
  // A refusal keeps the box as it was.
  lv->OnChanging = TLVChangingEvent(&Events, &TListEvents::Changing);
  Events.Allow = false;
  b->SetChecked(true);
  EXPECT_FALSE(b->Checked());
  Events.Allow = true;
  b->SetChecked(true);
  EXPECT_TRUE(b->Checked());
  EXPECT_EQ(Events.Log, (std::vector<String>{"change Sales", "change Refunds"}));
  // With a window the checks come through and are told the same way.
  static_cast<TControl*>(lv)->SetParent(Form);
  lv->SetBounds(10, 220, 300, 60);
  Pump();
  ASSERT_TRUE(lv->HandleAllocated());
  EXPECT_TRUE(ListView_GetCheckState(lv->Handle(), 0));
  EXPECT_TRUE(ListView_GetCheckState(lv->Handle(), 1));
  // Entries made while the window was being created are dropped, so the check below covers the
  // next change alone.
  Events.Log.clear();
  a->SetChecked(false);
  EXPECT_FALSE(ListView_GetCheckState(lv->Handle(), 0));
  EXPECT_EQ(Events.Log, (std::vector<String>{"change Sales"}));
}

TEST_F(ListVclTest, SelectingAndColumnClicks) {
  List->OnSelectItem = TLVSelectItemEvent(&Events, &TListEvents::SelectItem);
  List->OnColumnClick = TLVColumnClickEvent(&Events, &TListEvents::ColumnClick);
  TListItem* a = Add("a");
  TListItem* b = Add("b");
  POINT p = At(b, 4);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(List->Selected(), b);
  EXPECT_EQ(List->ItemIndex(), 1);
  // With single selection, choosing row 0 by code first takes the selection from b. That gives
  // "unselect b" and then "select a" in the log.
  List->SetItemIndex(0);
  EXPECT_EQ(List->Selected(), a);
  EXPECT_EQ(List->SelCount(), 1);
  HWND header = ListView_GetHeader(List->Handle());
  // The rectangle is in the header window's own coordinates, so the conversion below must use the
  // header's handle and not the list's.
  RECT hr{};
  Header_GetItemRect(header, 1, &hr);
  POINT q{(hr.left + hr.right) / 2, (hr.top + hr.bottom) / 2};
  ClientToScreen(header, &q);
  SimulateClick(q.x, q.y);
  Pump();
  EXPECT_EQ(Events.Log, (std::vector<String>{"select b", "unselect b", "select a", "column Rights"}));
}

TEST_F(ListVclTest, ItemsSurviveANewWindow) {
  TListItem* a = Add("a", "x");
  a->SetChecked(true);
  Add("b")->SetSelected(true);
  // The old handle is kept to prove that SetMultiSelect really replaced the window; otherwise the
  // checks below would show nothing.
  HWND before = List->Handle();
  List->SetMultiSelect(true);
  Pump();
  EXPECT_NE(List->Handle(), before);
  EXPECT_EQ(ListView_GetItemCount(List->Handle()), 2);
  EXPECT_TRUE(a->Checked());
  EXPECT_EQ(List->Selected(), List->Items()->Item(1));
  EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(List->Handle())), 2);
}

TEST_F(ListVclTest, CheckedSurvivesSwitchingTheBoxesOffAndOn) {
  TListItem* a = Add("a");
  a->SetChecked(true);
  List->SetCheckboxes(false);
  // This row is added while the list has no boxes, so its check cannot come from an earlier box
  // state.
  TListItem* b = Add("b");
  b->SetChecked(true);  // kept until the list has boxes again
  List->SetCheckboxes(true);
  EXPECT_TRUE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(ListView_GetCheckState(List->Handle(), 1));
}

TEST_F(ListVclTest, DeletionAndFinding) {
  List->OnDeletion = TLVDeletedEvent(&Events, &TListEvents::Deletion);
  int tag = 5;
  Add("Alpha");
  TListItem* b = Add("Beta");
  b->SetData(&tag);
  EXPECT_EQ(List->FindCaption(0, "be", true, true, false), b);
  // Just the third argument differs from the call above: with it "be" matches the start of "Beta",
  // without it the whole caption would have to match. Case is ignored in the first call.
  EXPECT_EQ(List->FindCaption(0, "be", false, true, false), nullptr);
  EXPECT_EQ(List->FindData(0, &tag, true, false), b);
  List->Items()->Clear();
  // Clear reports the rows from last to first.
  EXPECT_EQ(Events.Log, (std::vector<String>{"deleted Beta", "deleted Alpha"}));
}

TEST_F(ListVclTest, SmallImagesShowBesideTheCaption) {
  auto* images = new TImageList(Form);
  for (TColor c : {clRed, clBlue}) {
    // The bitmap dies at the end of each turn, so the image list has to keep its own copy of the
    // pixels. Red becomes image 0 and blue image 1.
    TBitmap bmp;
    bmp.SetSize(16, 16);
    bmp.Canvas()->Brush()->SetColor(c);
    bmp.Canvas()->FillRect(TRect{0, 0, 16, 16});
    images->Add(&bmp, nullptr);
  }
  List->SetSmallImages(images);
  TListItem* a = Add("Selected", "yes");
  a->SetImageIndex(0);
  TListItem* b = Add("Not selected", "no");
  b->SetImageIndex(1);
  b->SetChecked(true);
  List->SetRowSelect(true);
  a->SetSelected(true);
  List->SetFocus();
  Pump();
  // Row b is not selected, so its icon is expected in the plain colour with no highlight over it.
  TRect icon = b->DisplayRect(LVIR_ICON);
  POINT p{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
  ClientToScreen(List->Handle(), &p);
  ComposeScreen();
  EXPECT_EQ(GetScreenPixel(p.x, p.y), ColorToRGB(clBlue));
  std::string file = std::string(QUILLA_TEST_TMP) + "/ListViewImages.png";
  EXPECT_TRUE(SaveWindowPng(Form->Handle(), file));
}

}  // namespace
