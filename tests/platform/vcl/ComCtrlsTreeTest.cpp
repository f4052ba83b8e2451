/*
 * Tests TTreeView and its nodes against the native tree window behind them. Nodes are built
 * through Items, then selected, expanded, checked, edited, drawn and deleted, by code or by
 * simulated input. TTreeEvents logs what the program is told and can veto a selection or an
 * expansion. The later tests look at the painted label, at the drag picture and at nodes written
 * to form text and read back. As in other window tests, input takes effect once Pump has run the
 * message queue.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classes/Streaming.h"
#include "vcl/ComCtrlsTree.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

class TTreeEvents : public TObject {
 public:
  std::vector<String> Log;
  bool AllowChange = true;
  bool AllowExpand = true;
  // The text and state bits of the nodes, in the order they are painted.
  std::vector<std::pair<String, unsigned>> Drawn;
  // The node may be null, logged as "-", so the handler can also take a change that leaves nothing
  // selected.
  void Change(TObject*, TTreeNode* Node) { Log.push_back("change " + (Node ? Node->Text() : String("-"))); }
  void Changing(TObject*, TTreeNode* Node, bool& Allow) {
    Log.push_back("changing " + (Node ? Node->Text() : String("-")));
    Allow = AllowChange;
  }
  void Expanding(TObject*, TTreeNode* Node, bool& Allow) {
    Log.push_back("expanding " + Node->Text());
    Allow = AllowExpand;
  }
  // The flag is left as it comes in, so collapsing is never refused here.
  void Collapsing(TObject*, TTreeNode* Node, bool&) { Log.push_back("collapsing " + Node->Text()); }
  // S is a reference: what the handler leaves in it becomes the node's text, so typing "new" ends
  // as "new!".
  void Edited(TObject*, TTreeNode*, String& S) { S += "!"; }
  void Deletion(TObject*, TTreeNode* Node) { Log.push_back("deleted " + Node->Text()); }
  void Clicked(TObject*) { Log.push_back("click"); }
  // The handler only prepares the canvas. DefaultDraw stays true, so the tree still paints the
  // node itself, using the brush chosen here.
  void DrawItem(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw) {
    Drawn.push_back({Node->Text(), static_cast<unsigned>(State.ToBits())});
    if (Node->Text() == "Silver") Sender->Canvas()->Brush()->SetColor(static_cast<TColor>(12632256));
    DefaultDraw = true;
  }
};

class TreeVclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    Form = new TForm(Application);
    Form->SetBounds(40, 40, 400, 320);
    Form->Show();
    Tree = new TTreeView(Form);
    static_cast<TControl*>(Tree)->SetParent(Form);
    Tree->SetBounds(10, 10, 250, 250);
    Pump();
  }
  void TearDown() override {
    delete Form;
    Pump();
  }
  static void Pump() { Application->ProcessMessages(); }
  // The rectangle covers the label alone, so its middle misses the expand button and any check box
  // to its left.
  POINT LabelPoint(TTreeNode* n) {
    TRect r = n->DisplayRect(true);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(Tree->Handle(), &p);
    return p;
  }
  TForm* Form = nullptr;
  TTreeView* Tree = nullptr;
  TTreeEvents Events;
};

TEST_F(TreeVclTest, NodesBuildTheTreeAndWalkDepthFirst) {
  TTreeNodes* items = Tree->Items();
  int payload = 42;
  // Add puts a node at the end of the level of the node given, and AddChild puts it below that
  // node. Insert goes just before the given node, AddFirst to the front of its level. So a0 lands
  // before a1, and "first" before a.
  TTreeNode* a = items->Add(nullptr, "a");
  TTreeNode* b = items->Add(a, "b");
  TTreeNode* a1 = items->AddChild(a, "a1");
  TTreeNode* a2 = items->AddChildObject(a, "a2", &payload);
  TTreeNode* a0 = items->Insert(a1, "a0");
  TTreeNode* first = items->AddFirst(a, "first");
  EXPECT_EQ(items->Count(), 6);
  std::vector<TTreeNode*> order;
  for (TTreeNode* n = items->GetFirstNode(); n; n = n->GetNext()) order.push_back(n);
  EXPECT_EQ(order, (std::vector<TTreeNode*>{first, a, a0, a1, a2, b}));
  // Item counts in the same depth-first order: first is 0, a is 1, a0 is 2 and a1 is 3. With six
  // nodes, 6 is already out of range.
  EXPECT_EQ(items->Item(3), a1);
  EXPECT_THROW(items->Item(6), ETreeViewError);
  EXPECT_EQ(a->Count(), 3);
  EXPECT_EQ(a->Item(2), a2);
  EXPECT_EQ(a2->Data(), &payload);
  EXPECT_EQ(a2->Parent(), a);
  // Level is the depth, 0 for top nodes; Index is the place among the node's siblings.
  EXPECT_EQ(a2->Level(), 1);
  EXPECT_EQ(a2->Index(), 2);
  EXPECT_EQ(a->getFirstChild(), a0);
  EXPECT_EQ(a0->getNextSibling(), a1);
  EXPECT_TRUE(a->HasChildren());
  EXPECT_FALSE(b->HasChildren());
  // The window shows the same tree.
  HWND h = Tree->Handle();
  EXPECT_EQ(TreeView_GetCount(h), 6u);
  EXPECT_EQ(TreeView_GetChild(h, a->ItemId()), a0->ItemId());
  a1->Delete();
  EXPECT_EQ(a->Count(), 2);
  EXPECT_EQ(TreeView_GetCount(h), 5u);
  // Walking by index sees additions and deletions made between lookups.
  EXPECT_EQ(items->Item(4), b);
  TTreeNode* b1 = items->AddChild(b, "b1");
  EXPECT_EQ(items->Count(), 6);
  EXPECT_EQ(items->Item(5), b1);
  // The order becomes first, a, a2, b, b1, so b moves from 4 to 3. A position remembered from an
  // earlier lookup would be wrong here.
  a0->Delete();
  EXPECT_EQ(items->Item(1), a);
  EXPECT_EQ(items->Item(3), b);
  items->Clear();
  EXPECT_EQ(items->Count(), 0);
  EXPECT_EQ(TreeView_GetCount(h), 0u);
}

TEST_F(TreeVclTest, SelectionEventsAndVeto) {
  Tree->OnChange = TTVChangedEvent(&Events, &TTreeEvents::Change);
  Tree->OnChanging = TTVChangingEvent(&Events, &TTreeEvents::Changing);
  Tree->OnClick = TNotifyEvent(&Events, &TTreeEvents::Clicked);
  TTreeNode* a = Tree->Items()->Add(nullptr, "a");
  TTreeNode* b = Tree->Items()->Add(nullptr, "b");
  a->SetSelected(true);
  EXPECT_EQ(Tree->Selected(), a);
  // Selecting a by code has already written to the log; clearing it leaves the click's own
  // entries.
  Events.Log.clear();
  POINT p = LabelPoint(b);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(Tree->Selected(), b);
  EXPECT_EQ(Events.Log, (std::vector<String>{"changing b", "change b", "click"}));
  Events.AllowChange = false;
  Events.Log.clear();
  Tree->SetSelected(a);
  EXPECT_EQ(Tree->Selected(), b);
  // A selection made by code is asked about too. After the refusal no "change" may follow.
  EXPECT_EQ(Events.Log, (std::vector<String>{"changing a"}));
}

TEST_F(TreeVclTest, ExpandingByKeyboardAskssTheProgram) {
  Tree->OnExpanding = TTVExpandingEvent(&Events, &TTreeEvents::Expanding);
  Tree->OnCollapsing = TTVCollapsingEvent(&Events, &TTreeEvents::Collapsing);
  TTreeNode* a = Tree->Items()->Add(nullptr, "a");
  Tree->Items()->AddChild(a, "a1");
  // The plus, minus and arrow keys act on the selected node of the focused tree, so both are set
  // before any key is sent.
  a->SetSelected(true);
  Tree->SetFocus();
  Pump();
  SimulateKey(VK_ADD);
  Pump();
  EXPECT_TRUE(a->Expanded());
  SimulateKey(VK_SUBTRACT);
  Pump();
  EXPECT_FALSE(a->Expanded());
  Events.AllowExpand = false;
  SimulateKey(VK_RIGHT);
  Pump();
  EXPECT_FALSE(a->Expanded());
  // The last entry is the refused attempt: the program was asked, but the node stayed closed.
  EXPECT_EQ(Events.Log, (std::vector<String>{"expanding a", "collapsing a", "expanding a"}));
}

TEST_F(TreeVclTest, CheckBoxesAreStateImagesOneAndTwo) {
  Tree->SetCheckBoxes(true);
  TTreeNode* a = Tree->Items()->Add(nullptr, "Sales");
  // Turning check boxes on gives a new node state image 1, unchecked; 2 means checked.
  EXPECT_EQ(a->StateIndex(), 1);
  TRect r = a->DisplayRect(true);
  // Eight pixels left of the label is inside the check box.
  POINT p{r.left - 8, (r.top + r.bottom) / 2};
  ClientToScreen(Tree->Handle(), &p);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(a->StateIndex(), 2);
  a->SetStateIndex(1);
  // The window keeps the state image index in bits 12 to 15 of the item state, so index 1 is
  // compared as 4096.
  EXPECT_EQ(TreeView_GetItemState(Tree->Handle(), a->ItemId(), TVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
}

TEST_F(TreeVclTest, NodesSurviveANewWindow) {
  TTreeNode* a = Tree->Items()->Add(nullptr, "a");
  TTreeNode* a1 = Tree->Items()->AddChild(a, "a1");
  // A state that differs from a new node's, so that it must be carried over and cannot reappear by
  // chance.
  a1->SetStateIndex(2);
  a->Expand(false);
  a1->SetSelected(true);
  HWND before = Tree->Handle();
  Tree->SetBorderStyle(bsNone);  // makes a new window
  Pump();
  EXPECT_NE(Tree->Handle(), before);
  EXPECT_EQ(TreeView_GetCount(Tree->Handle()), 2u);
  EXPECT_TRUE(a->Expanded());
  EXPECT_EQ(Tree->Selected(), a1);
  EXPECT_EQ(a1->StateIndex(), 2);
}

TEST_F(TreeVclTest, LabelEditGoesThroughOnEdited) {
  Tree->OnEdited = TTVEditedEvent(&Events, &TTreeEvents::Edited);
  TTreeNode* a = Tree->Items()->Add(nullptr, "old");
  Pump();
  ASSERT_TRUE(a->EditText());
  EXPECT_TRUE(Tree->IsEditing());
  // The typed text replaces "old" altogether, so the editor must open with the whole label
  // selected; otherwise the result would be "oldnew!".
  SimulateText("new");
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_EQ(a->Text(), "new!");
  Tree->SetReadOnly(true);
  // A read-only tree refuses to open the editor at all.
  EXPECT_FALSE(a->EditText());
}

TEST_F(TreeVclTest, CustomDrawItemSeesEveryShownNode) {
  Tree->OnCustomDrawItem = TTVCustomDrawItemEvent(&Events, &TTreeEvents::DrawItem);
  Tree->Items()->Add(nullptr, "Plain");
  TTreeNode* s = Tree->Items()->Add(nullptr, "Silver");
  s->SetSelected(true);
  Tree->SetFocus();
  Pump();
  // Paints made so far are dropped. The forced repaint below then has to report both nodes exactly
  // once.
  Events.Drawn.clear();
  InvalidateRect(Tree->Handle(), nullptr, TRUE);
  UpdateWindow(Tree->Handle());
  ASSERT_EQ(Events.Drawn.size(), 2u);
  EXPECT_EQ(Events.Drawn[0].first, "Plain");
  // The second record is "Silver", the one node that is both selected and focused.
  EXPECT_EQ(Events.Drawn[1].second, static_cast<unsigned>(TCustomDrawState{cdsSelected, cdsFocused}.ToBits()));
  // The brush colour chosen in the handler fills the label.
  TRect r = s->DisplayRect(true);
  // One pixel in from the corner hits the filled background and not the letters.
  POINT p{r.left + 1, r.top + 1};
  ClientToScreen(Tree->Handle(), &p);
  ComposeScreen();
  // The value has the same amount of red, green and blue, so the order of the channels does not
  // matter. The highlight of the selected node must not cover it.
  EXPECT_EQ(GetScreenPixel(p.x, p.y), static_cast<COLORREF>(12632256));
}

TEST_F(TreeVclTest, DragImageHoldsTheNodePicture) {
  TTreeNode* a = Tree->Items()->Add(nullptr, "Drag me");
  // The message hands over a new image list that belongs to the caller, hence the
  // ImageList_Destroy at the end.
  auto list = reinterpret_cast<HIMAGELIST>(
      SendMessage(Tree->Handle(), TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(a->ItemId())));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list), 1);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list, &cx, &cy);
  EXPECT_GT(cx, 20);
  ImageList_Destroy(list);
}

TEST_F(TreeVclTest, DeletionTellsOfEveryNodeOnce) {
  // The event type is borrowed from expanding; it fits because the handler takes the same sender
  // and node.
  Tree->OnDeletion = TTVExpandedEvent(&Events, &TTreeEvents::Deletion);
  TTreeNode* a = Tree->Items()->Add(nullptr, "a");
  Tree->Items()->AddChild(a, "a1");
  Tree->Items()->Delete(a);
  // Deleting a node takes its children along, and a child is reported before its parent.
  EXPECT_EQ(Events.Log, (std::vector<String>{"deleted a1", "deleted a"}));
}

TEST_F(TreeVclTest, NodesGoThroughFormText) {
  RegisterClass(classid(TTreeView));
  Tree->SetName("Rights");
  TTreeNode* a = Tree->Items()->Add(nullptr, "收银员");
  a->SetImageIndex(3);
  a->SetSelectedIndex(4);
  TTreeNode* a1 = Tree->Items()->AddChild(a, "Sales");
  a1->SetStateIndex(2);
  Tree->Items()->Add(nullptr, "Reports");
  String text = WriteComponentText(Tree);
  EXPECT_NE(text.find("Items.Data"), String::npos);
  // The text carries the name "Rights", and two components of one form cannot share a name. The
  // original gives it up before the copy reads it.
  Tree->SetName("Original");

  auto* copy = new TTreeView(Form);
  static_cast<TControl*>(copy)->SetParent(Form);
  ReadComponentText(text, copy);
  TTreeNodes* items = copy->Items();
  ASSERT_EQ(items->Count(), 3);
  EXPECT_EQ(items->Item(0)->Text(), "收银员");
  EXPECT_EQ(items->Item(0)->ImageIndex(), 3);
  EXPECT_EQ(items->Item(0)->SelectedIndex(), 4);
  EXPECT_EQ(items->Item(1)->Parent(), items->Item(0));
  EXPECT_EQ(items->Item(1)->StateIndex(), 2);
  EXPECT_EQ(items->Item(2)->Text(), "Reports");
  EXPECT_EQ(TreeView_GetCount(copy->Handle()), 3u);

  // A node record whose size does not match its text is refused, not guessed at.
  String bad = text;
  // The size is 34, hexadecimal 22, written with the low byte first. The 9 bytes are the three
  // characters of "收银员" in UTF-8.
  size_t at = bad.find("22000000");  // the first node: 25 + 9 bytes of text
  ASSERT_NE(at, String::npos);
  // The record now claims 255 bytes while its text is unchanged.
  bad.replace(at, 8, "FF000000");
  auto* broken = new TTreeView(Form);
  static_cast<TControl*>(broken)->SetParent(Form);
  Tree->SetName("Other");
  // The copy took the name "Rights" when it was read. It is renamed so that the error expected
  // below comes from the broken record and not from a name used twice.
  copy->SetName("Copy");
  EXPECT_ANY_THROW(ReadComponentText(bad, broken));
}

}  // namespace
