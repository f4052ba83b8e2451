/*
 * Keeps a tree of node objects and mirrors it in a native tree view window. The objects outlive
 * the window: items are inserted from them when a window is made, and the states it tracks are
 * copied back before it goes. Setters write the object and then the matching item if there is one,
 * while several getters ask the window first. An item carries its node's address, by which
 * notifications find the node and become events. The node collection adds, deletes, saves and
 * loads nodes, and caches positions that a change of shape must drop.
 */
#include "vcl/ComCtrlsTree.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "classes/Streaming.h"
#include "comctl/CommCtrl.h"
#include "rtl/Streams.h"

QUILLA_IMPLEMENT_CLASS(TTreeNode)

namespace {

// Item fields every insertion and update carries.
constexpr UINT kAllFields = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;

// The item parameter is the node's address, as CreateItem and UpdateItem store it; an item
// parameter of 0 gives a null node.
TTreeNode* NodeOf(LPARAM p) { return reinterpret_cast<TTreeNode*>(p); }

}  // namespace

// ---------------------------------------------------------------------------
// TTreeNode

TTreeNode::TTreeNode(TTreeNodes* AOwner) : FOwner(AOwner) {}

// Frees the whole branch below by recursion, but touches neither the window nor the list that
// holds this node. TTreeNodes::Delete does both before it gets here.
TTreeNode::~TTreeNode() {
  for (TTreeNode* c : FChildren) delete c;
}

TCustomTreeView* TTreeNode::TreeView() const { return FOwner ? FOwner->Owner() : nullptr; }

namespace {
// The window to talk to about this node, or null when the tree has no window or the node has no
// item in it. Null sends the callers to the values kept in the node.
HWND LiveHandle(const TTreeNode* n) {
  TCustomTreeView* tv = n->TreeView();
  return tv && tv->HandleAllocated() && n->ItemId() ? tv->Handle() : nullptr;
}
}  // namespace

// Copies the node's own values and its data pointer, not its children. Going through the setters
// brings the window's item up to date as well.
void TTreeNode::Assign(TPersistent* Source) {
  if (auto* n = dynamic_cast<TTreeNode*>(Source)) {
    SetText(n->FText);
    FData = n->FData;
    SetImageIndex(n->FImageIndex);
    SetSelectedIndex(n->FSelectedIndex);
    SetStateIndex(n->FStateIndex);
    SetOverlayIndex(n->FOverlayIndex);
    SetHasChildren(n->FHasChildren);
    return;
  }
  TPersistent::Assign(Source);
}

// Sends the fields named by mask from the node to its item. The structure is filled in regardless,
// since the window reads just what the mask names. Without an item nothing is sent; CreateItem
// takes the values later.
void TTreeNode::UpdateItem(UINT mask) {
  HWND h = LiveHandle(this);
  if (!h) return;
  TVITEM it;
  it.mask = mask | TVIF_HANDLE;
  it.hItem = FItemId;
  it.pszText = FText.data();
  it.iImage = FImageIndex;
  it.iSelectedImage = FSelectedIndex;
  it.lParam = reinterpret_cast<LPARAM>(this);
  it.cChildren = HasChildren() ? 1 : 0;
  if (mask & TVIF_STATE) {
    it.stateMask = TVIS_STATEIMAGEMASK | TVIS_OVERLAYMASK;
    // The state image sits in bits 12 to 15 and the overlay in bits 8 to 11. In both 0 means none,
    // so the overlay is stored one higher: state 2 with overlay 0 gives 0x2000 | 0x100 = 0x2100.
    it.state = INDEXTOSTATEIMAGEMASK(FStateIndex > 0 ? static_cast<UINT>(FStateIndex) : 0) |
               ((FOverlayIndex >= 0 ? static_cast<UINT>(FOverlayIndex + 1) : 0u) << 8);
  }
  TreeView_SetItem(h, &it);
}

void TTreeNode::SetText(const String& Value) {
  FText = Value;
  UpdateItem(TVIF_TEXT);
}

void TTreeNode::SetImageIndex(int Value) {
  FImageIndex = Value;
  UpdateItem(TVIF_IMAGE);
}

void TTreeNode::SetSelectedIndex(int Value) {
  FSelectedIndex = Value;
  UpdateItem(TVIF_SELECTEDIMAGE);
}

// The window can change the state image by itself, as when a check box is clicked, so it is asked
// first and the field is refreshed. An item state of 0x2000 gives 2; 0 gives -1.
int TTreeNode::StateIndex() {
  if (HWND h = LiveHandle(this)) {
    UINT s = TreeView_GetItemState(h, FItemId, TVIS_STATEIMAGEMASK) >> 12;
    FStateIndex = s == 0 ? -1 : static_cast<int>(s);
  }
  return FStateIndex;
}

void TTreeNode::SetStateIndex(int Value) {
  // Four bits hold the state image, so 15 is the highest; a value out of range means none.
  FStateIndex = Value < 0 || Value > 15 ? -1 : Value;
  UpdateItem(TVIF_STATE);
}

void TTreeNode::SetOverlayIndex(int Value) {
  // The limit is 14, because the stored value is one higher and must still fit into four bits.
  FOverlayIndex = Value < 0 || Value > 14 ? -1 : Value;
  UpdateItem(TVIF_STATE);
}

// A live item has the last word; FState answers while there is none.
bool TTreeNode::GetStateBit(UINT bit) {
  if (HWND h = LiveHandle(this)) return (TreeView_GetItemState(h, FItemId, bit) & bit) != 0;
  return (FState & bit) != 0;
}

void TTreeNode::SetStateBit(UINT bit, bool on) {
  // The node's copy is written even with a live window, so the value is still there when the item
  // is gone.
  FState = on ? (FState | bit) : (FState & ~bit);
  if (HWND h = LiveHandle(this)) {
    TVITEM it;
    it.mask = TVIF_STATE | TVIF_HANDLE;
    it.hItem = FItemId;
    it.stateMask = bit;
    it.state = on ? bit : 0;
    TreeView_SetItem(h, &it);
  }
}

bool TTreeNode::Expanded() { return GetStateBit(TVIS_EXPANDED); }

void TTreeNode::SetExpanded(bool Value) {
  if (Value) Expand(false);
  else Collapse(false);
}

// With a window the selection is the window's single selected item; the bit in FState counts just
// while there is none.
bool TTreeNode::Selected() {
  if (HWND h = LiveHandle(this)) return TreeView_GetSelection(h) == FItemId;
  return (FState & TVIS_SELECTED) != 0;
}

void TTreeNode::SetSelected(bool Value) {
  TCustomTreeView* tv = TreeView();
  if (Value) {
    if (tv) tv->SetSelected(this);
  } else if (Selected() && tv) {
    tv->SetSelected(nullptr);
  }
}

bool TTreeNode::Focused() { return Selected(); }
void TTreeNode::SetFocused(bool Value) { SetSelected(Value); }
bool TTreeNode::Cut() { return GetStateBit(TVIS_CUT); }
void TTreeNode::SetCut(bool Value) { SetStateBit(TVIS_CUT, Value); }
bool TTreeNode::DropTarget() { return GetStateBit(TVIS_DROPHILITED); }

void TTreeNode::SetDropTarget(bool Value) {
  if (TCustomTreeView* tv = TreeView()) tv->SetDropTarget(Value ? this : nullptr);
}

// True also for children that are merely promised through FHasChildren, so a node can show its
// button before they are added.
bool TTreeNode::HasChildren() const { return FHasChildren || !FChildren.empty(); }

void TTreeNode::SetHasChildren(bool Value) {
  FHasChildren = Value;
  UpdateItem(TVIF_CHILDREN);
}

// Checks the range and throws, unlike the sibling and walk methods, which return null at the end.
TTreeNode* TTreeNode::Item(int Index) const {
  if (Index < 0 || Index >= Count()) throw ETreeViewError("List index out of bounds (" + IntToStr(Index) + ")");
  return FChildren[static_cast<size_t>(Index)];
}

int TTreeNode::Level() const {
  int n = 0;
  for (TTreeNode* p = FParent; p; p = p->FParent) ++n;
  return n;
}

// A linear search through the siblings, so its cost grows with their number; the sibling and walk
// methods below rely on it.
int TTreeNode::Index() const {
  const auto& list = FParent ? FParent->FChildren : FOwner->FRoots;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The place in the order of GetNext, where a parent comes before its children. It walks from the
// first node, so it is slow for late nodes.
int TTreeNode::AbsoluteIndex() const {
  int i = 0;
  for (TTreeNode* n = FOwner->GetFirstNode(); n; n = n->GetNext(), ++i)
    if (n == this) return i;
  return -1;
}

// Tells whether the branches above are open, not whether the node is scrolled into view. A root
// node is visible by this rule.
bool TTreeNode::IsVisible() {
  for (TTreeNode* p = FParent; p; p = p->FParent)
    if (!p->Expanded()) return false;
  return true;
}

TTreeNode* TTreeNode::getNextSibling() const {
  const auto& list = FParent ? FParent->FChildren : FOwner->FRoots;
  int i = Index();
  return i >= 0 && i + 1 < static_cast<int>(list.size()) ? list[static_cast<size_t>(i + 1)] : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
  const auto& list = FParent ? FParent->FChildren : FOwner->FRoots;
  int i = Index();
  return i > 0 ? list[static_cast<size_t>(i - 1)] : nullptr;
}

// Walks parents before children: the first child, else the next sibling of the node or of its
// nearest ancestor that has one. For A with children B and C, followed by D, the order is A, B, C,
// D.
TTreeNode* TTreeNode::GetNext() const {
  if (!FChildren.empty()) return FChildren.front();
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (TTreeNode* s = n->getNextSibling()) return s;
  return nullptr;
}

// The reverse of GetNext: the last node of the previous sibling's branch, else the parent. In the
// tree above D leads back to C, and B to A.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* p = getPrevSibling();
  if (!p) return FParent;
  while (!p->FChildren.empty()) p = p->FChildren.back();
  return p;
}

TTreeNode* TTreeNode::GetNextVisible() {
  // From here on every ancestor is known to be open, so the siblings found while climbing are
  // visible too.
  if (!IsVisible()) return nullptr;
  if (!FChildren.empty() && Expanded()) return FChildren.front();
  for (TTreeNode* n = this; n; n = n->FParent)
    if (TTreeNode* s = n->getNextSibling()) return s;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() {
  // Goes down into the previous sibling just as far as its branches are open.
  TTreeNode* p = getPrevSibling();
  if (!p) return FParent;
  while (!p->FChildren.empty() && p->Expanded()) p = p->FChildren.back();
  return p;
}

bool TTreeNode::HasAsParent(TTreeNode* Value) const {
  for (TTreeNode* p = FParent; p; p = p->FParent)
    if (p == Value) return true;
  return false;
}

int TTreeNode::IndexOf(TTreeNode* Value) const {
  auto it = std::find(FChildren.begin(), FChildren.end(), Value);
  return it == FChildren.end() ? -1 : static_cast<int>(it - FChildren.begin());
}

void TTreeNode::Expand(bool Recurse) {
  // A node with neither real nor promised children is not opened, but the recursion below still
  // runs.
  if (HasChildren()) {
    if (HWND h = LiveHandle(this)) {
      TreeView_Expand(h, FItemId, TVE_EXPAND);
    } else {
      TCustomTreeView* tv = TreeView();
      // Without a window no notification asks the handler, so it is asked here, and the open state
      // waits in FState for CreateItems.
      if (!tv || tv->CanExpand(this)) FState |= TVIS_EXPANDED;
    }
  }
  // The loop comes after the opening, so children that a handler adds on the spot are opened as
  // well.
  if (Recurse)
    for (TTreeNode* c : FChildren) c->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
  if (HWND h = LiveHandle(this)) {
    TreeView_Expand(h, FItemId, TVE_COLLAPSE);
  } else {
    // Same as in Expand: with no window the handler is asked directly and the bit in FState is
    // changed.
    TCustomTreeView* tv = TreeView();
    if (!tv || tv->CanCollapse(this)) FState &= ~TVIS_EXPANDED;
  }
  if (Recurse)
    for (TTreeNode* c : FChildren) c->Collapse(true);
}

void TTreeNode::MakeVisible() {
  if (HWND h = LiveHandle(this)) {
    TreeView_EnsureVisible(h, FItemId);
    return;
  }
  // With no window the ancestors are marked open directly, without asking OnExpanding; the node
  // itself is left as it is.
  for (TTreeNode* p = FParent; p; p = p->FParent) p->FState |= TVIS_EXPANDED;
}

bool TTreeNode::EditText() {
  HWND h = LiveHandle(this);
  // Needs a live item, and fails when the window does not open an editor, as when OnEditing
  // refuses.
  return h && TreeView_EditLabel(h, FItemId) != nullptr;
}

void TTreeNode::EndEdit(bool Cancel) {
  if (HWND h = LiveHandle(this)) TreeView_EndEditLabelNow(h, Cancel);
}

void TTreeNode::Delete() {
  // FDeleting is set while the node is being deleted or moved, so a handler that calls Delete on
  // it then does not start a second deletion.
  if (!FDeleting) FOwner->Delete(this);
}

void TTreeNode::DeleteChildren() {
  while (!FChildren.empty()) FOwner->Delete(FChildren.back());
}

// Moves the node with its branch and keeps the objects, so pointers to them stay good. The items
// cannot move: they are deleted and inserted again at the new place.
void TTreeNode::MoveTo(TTreeNode* Destination, TNodeAttachMode Mode) {
  // A node cannot go beside itself or into its own branch, which would cut the branch off from the
  // tree in a ring.
  if (Destination == this || (Destination && Destination->HasAsParent(this))) return;
  TTreeNodes* nodes = FOwner;
  bool wasSelected = Selected();
  // Out of the window with the whole branch (kept as objects), then back in.
  if (HWND h = LiveHandle(this)) {
    // The list grows while it is walked, hence the index instead of an iterator. It ends up with
    // the whole branch, parents before children.
    std::vector<TTreeNode*> branch{this};
    for (size_t k = 0; k < branch.size(); ++k)
      for (TTreeNode* c : branch[k]->FChildren) branch.push_back(c);
    for (TTreeNode* n : branch) n->FState = n->GetStateBit(TVIS_EXPANDED) ? TVIS_EXPANDED : 0;
    // Called for its side effect: it copies the state image from the window into the node before
    // the item goes.
    for (TTreeNode* n : branch) n->StateIndex();
    FDeleting = true;
    // The window reports the items it drops, and CNNotify then clears FItemId in their nodes.
    TreeView_DeleteItem(h, FItemId);
    FDeleting = false;
  }
  nodes->ShapeChanged();
  auto& from = nodes->SiblingsOf(FParent);
  // The node leaves its list before the new place is worked out. Moving A before C in A, B, C
  // leaves B, C, where C has index 1, and inserting there gives B, A, C.
  from.erase(std::find(from.begin(), from.end(), this));
  TTreeNode* parent = nullptr;
  int pos = 0;
  switch (Mode) {
    case naAdd:
    case naAddFirst:
      parent = Destination ? Destination->FParent : nullptr;
      pos = Mode == naAdd ? static_cast<int>(nodes->SiblingsOf(parent).size()) : 0;
      break;
    case naAddChild:
    case naAddChildFirst:
      // A null Destination means the top level in all modes: as a parent here, and as a missing
      // sibling in the others.
      parent = Destination;
      pos = Mode == naAddChild ? static_cast<int>(nodes->SiblingsOf(parent).size()) : 0;
      break;
    case naInsert:
      parent = Destination ? Destination->FParent : nullptr;
      pos = Destination ? Destination->Index() : static_cast<int>(nodes->SiblingsOf(parent).size());
      break;
  }
  auto& to = nodes->SiblingsOf(parent);
  to.insert(to.begin() + std::clamp(pos, 0, static_cast<int>(to.size())), this);
  FParent = parent;
  if (TCustomTreeView* tv = TreeView(); tv && tv->HandleAllocated()) {
    // The node's item must exist before its children's items, which name it as their parent.
    nodes->CreateItem(this);
    nodes->CreateItems(this);
    if (wasSelected) tv->SetSelected(this);
  }
}

TRect TTreeNode::DisplayRect(bool TextOnly) {
  // Stays an empty rectangle when the node has no item, or when the window has none to give for a
  // hidden one.
  RECT rc{};
  if (HWND h = LiveHandle(this)) TreeView_GetItemRect(h, FItemId, &rc, TextOnly);
  return rc;
}

// ---------------------------------------------------------------------------
// TTreeNodes

QUILLA_PUBLISHED(TTreeNodes)

TTreeNodes::TTreeNodes(TCustomTreeView* AOwner) : FOwner(AOwner) {}

// Deleting the roots frees all nodes by recursion. OnDeletion is not raised on this path.
TTreeNodes::~TTreeNodes() {
  for (TTreeNode* n : FRoots) delete n;
}

TPersistent* TTreeNodes::GetOwner() const { return FOwner; }

int TTreeNodes::Count() const {
  // A negative FCount marks the cached number as out of date; the walk is made once and the result
  // kept until the shape changes.
  if (FCount < 0) {
    FCount = 0;
    for (TTreeNode* x = GetFirstNode(); x; x = x->GetNext()) ++FCount;
  }
  return FCount;
}

// Finds a node by its place in the order of GetNext. The last one found is remembered, so a loop
// over rising indexes takes one step per call instead of starting over.
TTreeNode* TTreeNodes::Item(int Index) const {
  if (Index < 0) throw ETreeViewError("Invalid index");
  int i = 0;
  TTreeNode* x = GetFirstNode();
  // After Item(10), Item(12) goes on for two steps; Item(3) lies before the remembered place and
  // starts from the first node.
  if (FLastNode && FLastIndex >= 0 && FLastIndex <= Index) {
    i = FLastIndex;
    x = FLastNode;
  }
  for (; x && i < Index; ++i) x = x->GetNext();
  // Thrown before the cache is written, so a bad index leaves the remembered place as it was.
  if (!x) throw ETreeViewError("Invalid index");
  FLastIndex = Index;
  FLastNode = x;
  return x;
}

// Asks the window for the item's parameter, which is the node. Null for no item, no window, or an
// item the window does not know.
TTreeNode* TTreeNodes::GetNode(HTREEITEM ItemId) const {
  if (!ItemId || !FOwner->HandleAllocated()) return nullptr;
  TVITEM it;
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = ItemId;
  if (!TreeView_GetItem(FOwner->Handle(), &it)) return nullptr;
  return NodeOf(it.lParam);
}

// Inserts one node into the window. The order matters: the parent's item must already exist, and
// so should that of the previous sibling, because the place is given relative to it.
void TTreeNodes::CreateItem(TTreeNode* Node) {
  HWND h = FOwner->Handle();
  TVINSERTSTRUCT is;
  is.hParent = Node->FParent ? Node->FParent->FItemId : TVI_ROOT;
  TTreeNode* prev = Node->getPrevSibling();
  is.hInsertAfter = prev && prev->FItemId ? prev->FItemId : TVI_FIRST;
  // The children field is sent just for promised children; otherwise the window goes by the items
  // actually inserted below.
  is.item.mask = kAllFields | (Node->FHasChildren ? TVIF_CHILDREN : 0);
  is.item.pszText = Node->FText.data();
  is.item.iImage = Node->FImageIndex;
  is.item.iSelectedImage = Node->FSelectedIndex;
  is.item.lParam = reinterpret_cast<LPARAM>(Node);
  is.item.cChildren = 1;
  is.item.stateMask = TVIS_STATEIMAGEMASK | TVIS_OVERLAYMASK | TVIS_CUT;
  // The same packing as in UpdateItem, with the cut mark added. The open state is left out, as the
  // item has no children yet that could be shown.
  is.item.state = INDEXTOSTATEIMAGEMASK(Node->FStateIndex > 0 ? static_cast<UINT>(Node->FStateIndex) : 0) |
                  ((Node->FOverlayIndex >= 0 ? static_cast<UINT>(Node->FOverlayIndex + 1) : 0u) << 8) |
                  (Node->FState & TVIS_CUT);
  Node->FItemId = TreeView_InsertItem(h, &is);
  if (!Node->FItemId) throw ETreeViewError("Unable to insert an item");
}

// Puts the children of Parent (all nodes when null) into the window, then
// opens the branches that were open.
void TTreeNodes::CreateItems(TTreeNode* Parent) {
  for (TTreeNode* n : SiblingsOf(Parent)) {
    CreateItem(n);
    CreateItems(n);
  }
  // Opening waits until the children are inserted, since an item without any cannot be opened.
  // Deeper levels were opened inside the recursion, so branches open from the bottom up.
  for (TTreeNode* n : SiblingsOf(Parent))
    if (n->FState & TVIS_EXPANDED) TreeView_Expand(FOwner->Handle(), n->FItemId, TVE_EXPAND);
}

// The one way by which new nodes enter the tree. It links the node into its list first, because
// CreateItem looks up the previous sibling there, and then inserts the item if there is a window.
TTreeNode* TTreeNodes::InternalAdd(TTreeNode* Parent, int Position, const String& S, void* Ptr) {
  ShapeChanged();
  auto* n = new TTreeNode(this);
  n->FText = S;
  n->FData = Ptr;
  n->FParent = Parent;
  // State image 1 is the unchecked box, the same value SetCheckBoxes gives to nodes that exist
  // already.
  if (FOwner->CheckBoxes()) n->FStateIndex = 1;
  auto& list = SiblingsOf(Parent);
  if (FOwner->SortType() == stText || FOwner->SortType() == stBoth) {
    // A text sort order overrides the position asked for. The new node goes after equal texts,
    // without regard to case: "pear" added to "Apple", "Pear" lands at 2. This expects a list
    // already in order and does not ask OnCompare.
    Position = 0;
    while (Position < static_cast<int>(list.size()) && strcasecmp(list[static_cast<size_t>(Position)]->FText.c_str(), S.c_str()) <= 0)
      ++Position;
  }
  Position = std::clamp(Position, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + Position, n);
  if (FOwner->HandleAllocated()) {
    try {
      CreateItem(n);
    } catch (...) {
      // If the window refuses the item, the node is unlinked and freed, so that the list does not
      // keep a node without an item.
      list.erase(std::find(list.begin(), list.end(), n));
      delete n;
      throw;
    }
    // A first child gives the parent its expand button.
    if (Parent && Parent->FItemId) Parent->UpdateItem(TVIF_CHILDREN);
  }
  return n;
}

namespace {
int EndOf(const std::vector<TTreeNode*>& list) { return static_cast<int>(list.size()); }
}  // namespace

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const String& S) { return AddObject(Sibling, S, nullptr); }

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const String& S, void* Ptr) {
  // The sibling just names the level: the node goes to the end of that level, or of the top level
  // when there is no sibling.
  TTreeNode* parent = Sibling ? Sibling->FParent : nullptr;
  return InternalAdd(parent, EndOf(SiblingsOf(parent)), S, Ptr);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const String& S) {
  return InternalAdd(Sibling ? Sibling->FParent : nullptr, 0, S, nullptr);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const String& S) { return AddChildObject(Parent, S, nullptr); }

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const String& S, void* Ptr) {
  return InternalAdd(Parent, EndOf(SiblingsOf(Parent)), S, Ptr);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const String& S) { return InternalAdd(Parent, 0, S, nullptr); }

TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const String& S) { return InsertObject(Sibling, S, nullptr); }

TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const String& S, void* Ptr) {
  // With no sibling to stand before, the node goes to the end of the top level.
  if (!Sibling) return InternalAdd(nullptr, EndOf(FRoots), S, Ptr);
  return InternalAdd(Sibling->FParent, Sibling->Index(), S, Ptr);
}

// Deletes a node and its branch in a fixed order: events, window items, list entry, objects. Null
// or a node of another tree is ignored.
void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node || Node->FOwner != this) return;
  ShapeChanged();
  // Tell of the branch, deepest first, while the nodes are whole.
  std::vector<TTreeNode*> branch{Node};
  // Parents come before children in this list, so walking it backwards tells of children before
  // their parents.
  for (size_t k = 0; k < branch.size(); ++k)
    for (TTreeNode* c : branch[k]->FChildren) branch.push_back(c);
  for (auto it = branch.rbegin(); it != branch.rend(); ++it) {
    (*it)->FDeleting = true;
    FOwner->Delete(*it);
  }
  // The window reports the dropped items while the node objects still exist; CNNotify writes to
  // them, so this has to come before the delete.
  if (HWND h = LiveHandle(Node)) TreeView_DeleteItem(h, Node->FItemId);
  auto& list = SiblingsOf(Node->FParent);
  list.erase(std::find(list.begin(), list.end(), Node));
  // Read before the node is freed; the parent is needed below.
  TTreeNode* parent = Node->FParent;
  delete Node;
  ShapeChanged();  // handlers of the deletion may have looked nodes up
  // A parent that lost its last child loses the button too, unless FHasChildren still promises
  // children.
  if (parent) parent->UpdateItem(TVIF_CHILDREN);
}

void TTreeNodes::Clear() {
  BeginUpdate();
  while (!FRoots.empty()) Delete(FRoots.back());
  EndUpdate();
}

void TTreeNodes::BeginUpdate() {
  // The calls nest, and just the outermost one stops the drawing.
  if (FUpdateCount++ == 0 && FOwner->HandleAllocated()) SendMessage(FOwner->Handle(), WM_SETREDRAW, FALSE, 0);
}

void TTreeNodes::EndUpdate() {
  // A surplus call is ignored, so the counter does not go below zero.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FOwner->HandleAllocated()) {
    SendMessage(FOwner->Handle(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(FOwner->Handle(), nullptr, TRUE);
  }
}

// Copies by writing the other tree to memory and reading it back. Data pointers are therefore not
// copied, and texts are cut to 255 bytes as in a form file.
void TTreeNodes::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TTreeNodes*>(Source)) {
    // Assigning a tree to itself would replace all its nodes with new objects, so it does nothing.
    if (src == this) return;
    TMemoryStream s;
    src->WriteData(&s);
    s.SetPosition(0);
    ReadData(&s);
    return;
  }
  TPersistent::Assign(Source);
}

// Form data (little-endian): the node count of the top level, then each
// node as int32 size of what follows up to its children (25 + text length),
// int32 ImageIndex, SelectedIndex, StateIndex, OverlayIndex, int32 data
// (always 0: pointers do not go into files), int32 child count, uint8 text
// length and the text (UTF-8, at most 255 bytes), then its children.
void TTreeNodes::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); }, !FRoots.empty());
}

namespace {

struct NodeRecord {
  std::int32_t image, selected, state, overlay, data, count;
};
// The record is written as one block of memory, so padding in it would change the format.
static_assert(sizeof(NodeRecord) == 24, "the node record is six 32-bit fields");

void WriteNode(TStream* s, TTreeNode* n) {
  String text = n->Text().substr(0, 255);
  // Cuts at a character border. The test looks at the first byte left out: if it continues a
  // character, the last kept byte goes too. With 254 plain letters and a two-byte character, 255
  // bytes are taken, one is dropped, and 254 remain.
  while (!text.empty() && text.size() < n->Text().size() && (static_cast<unsigned char>(n->Text()[text.size()]) & 0xC0) == 0x80)
    text.pop_back();
  // Counts the record, the length byte and the text, not the children: a text of 4 bytes gives 24
  // + 1 + 4 = 29.
  std::int32_t size = static_cast<std::int32_t>(sizeof(NodeRecord) + 1 + text.size());
  // StateIndex() asks a live window, so check boxes are saved as they stand on the screen.
  NodeRecord r{n->ImageIndex(), n->SelectedIndex(), n->StateIndex(), n->OverlayIndex(), 0, n->Count()};
  auto len = static_cast<std::uint8_t>(text.size());
  s->WriteBuffer(&size, 4);
  s->WriteBuffer(&r, sizeof r);
  s->WriteBuffer(&len, 1);
  if (len) s->WriteBuffer(text.data(), len);
  for (int i = 0; i < n->Count(); ++i) WriteNode(s, n->Item(i));
}

}  // namespace

void TTreeNodes::WriteData(TStream* Stream) {
  auto n = static_cast<std::int32_t>(FRoots.size());
  Stream->WriteBuffer(&n, 4);
  for (TTreeNode* r : FRoots) WriteNode(Stream, r);
}

// Replaces the whole tree with the one in the stream. Nested levels are kept on a stack of its own
// instead of in recursion, so deep data does not use up the call stack.
void TTreeNodes::ReadData(TStream* Stream) {
  Clear();
  BeginUpdate();
  // One level being read: the node that gets the children, and how many are still to come. A top
  // level of 1 whose node has 2 children starts as {null, 1}, becomes {null, 0}, and then {node,
  // 2} goes on top.
  struct Frame {
    TTreeNode* parent;
    int left;
  };
  std::int32_t top = 0;
  Stream->ReadBuffer(&top, 4);
  if (top < 0) throw ETreeViewError("Invalid index");
  std::vector<Frame> stack{{nullptr, top}};
  try {
    while (!stack.empty()) {
      // This level is complete, so reading goes on with the one above it.
      if (stack.back().left == 0) {
        stack.pop_back();
        continue;
      }
      // Counted off before the node is read, since pushing the node's own level below changes what
      // back() refers to.
      --stack.back().left;
      std::int32_t size = 0;
      NodeRecord r{};
      std::uint8_t len = 0;
      Stream->ReadBuffer(&size, 4);
      Stream->ReadBuffer(&r, sizeof r);
      Stream->ReadBuffer(&len, 1);
      // The size must match the record and text exactly, which catches data out of step before a
      // node is made from it.
      if (size != static_cast<std::int32_t>(sizeof r + 1 + len) || r.count < 0)
        throw ETreeViewError("Invalid index");
      String text(len, '\0');
      if (len) Stream->ReadBuffer(text.data(), len);
      // Nodes come in file order, so the end of the list is their place; a text sort order still
      // overrides it in InternalAdd.
      TTreeNode* n = InternalAdd(stack.back().parent, EndOf(SiblingsOf(stack.back().parent)), text, nullptr);
      n->SetImageIndex(r.image);
      n->SetSelectedIndex(r.selected);
      n->SetStateIndex(r.state);
      n->SetOverlayIndex(r.overlay);
      if (r.count > 0) stack.push_back({n, r.count});
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---------------------------------------------------------------------------
// TCustomTreeView

QUILLA_PUBLISHED(TCustomTreeView)

QUILLA_PUBLISHED(TTreeView,
  Property("AutoExpand", &Self::AutoExpand, &Self::SetAutoExpand).Default(false),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("CheckBoxes", &Self::CheckBoxes, &Self::SetCheckBoxes).Default(false),
  Property("HideSelection", &Self::HideSelection, &Self::SetHideSelection).Default(true),
  Property("HotTrack", &Self::HotTrack, &Self::SetHotTrack).Default(false),
  Property("Images", &Self::Images, &Self::SetImages),
  Property("Indent", &Self::Indent, &Self::SetIndent),
  Property("Items", &Self::Items, &Self::SetItems),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("RightClickSelect", &Self::RightClickSelect, &Self::SetRightClickSelect).Default(false),
  Property("RowSelect", &Self::RowSelect, &Self::SetRowSelect).Default(false),
  Property("ShowButtons", &Self::ShowButtons, &Self::SetShowButtons).Default(true),
  Property("ShowLines", &Self::ShowLines, &Self::SetShowLines).Default(true),
  Property("ShowRoot", &Self::ShowRoot, &Self::SetShowRoot).Default(true),
  Property("SortType", &Self::SortType, &Self::SetSortType).Default(stNone),
  Property("StateImages", &Self::StateImages, &Self::SetStateImages),
  Property("ToolTips", &Self::ToolTips, &Self::SetToolTips).Default(true),
  Property("OnChange", &Self::OnChange),
  Property("OnChanging", &Self::OnChanging),
  Property("OnCollapsed", &Self::OnCollapsed),
  Property("OnCollapsing", &Self::OnCollapsing),
  Property("OnCompare", &Self::OnCompare),
  Property("OnCustomDraw", &Self::OnCustomDraw),
  Property("OnCustomDrawItem", &Self::OnCustomDrawItem),
  Property("OnDeletion", &Self::OnDeletion),
  Property("OnEdited", &Self::OnEdited),
  Property("OnEditing", &Self::OnEditing),
  Property("OnExpanded", &Self::OnExpanded),
  Property("OnExpanding", &Self::OnExpanding),
  Property("OnGetImageIndex", &Self::OnGetImageIndex),
  Property("OnGetSelectedIndex", &Self::OnGetSelectedIndex))

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TWinControl(AOwner),
      FTreeNodes(std::make_unique<TTreeNodes>(this)),
      FDragImage(std::make_unique<TDragImageList>(nullptr)),
      FCanvas(std::make_unique<TCanvas>()),
      FImageChangeLink(std::make_unique<TChangeLink>()),
      FStateChangeLink(std::make_unique<TChangeLink>()) {
  // The window tracks its own presses (and keeps the release), so the
  // library neither captures the mouse nor makes clicks from releases:
  // OnClick and OnDblClick come from the window's notifications.
  FControlStyle = TControlStyle{csDoubleClicks};
  FColor = clWindow;
  FParentColor = false;
  FTabStop = true;
  SetBounds(Left(), Top(), 121, 97);
  FImageChangeLink->OnChange = TNotifyEvent(this, &TCustomTreeView::ImageListChange);
  FStateChangeLink->OnChange = TNotifyEvent(this, &TCustomTreeView::ImageListChange);
}

TCustomTreeView::~TCustomTreeView() {
  // The lists can outlive this view, so they must let go of its links before the links are freed.
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  if (FStateImages) FStateImages->UnRegisterChanges(FStateChangeLink.get());
  // The window goes first, so that its deletion notices find whole nodes.
  FRecreating = true;
  DestroyHandle();
}

// The style as the fields have it. Read-only, hidden selection and tool tips are inverted, because
// the window's bits mean the opposite.
DWORD TCustomTreeView::StyleBits() const {
  DWORD s = 0;
  if (FShowButtons) s |= TVS_HASBUTTONS;
  if (FShowLines) s |= TVS_HASLINES;
  if (FShowRoot) s |= TVS_LINESATROOT;
  if (!FReadOnly) s |= TVS_EDITLABELS;
  if (!FHideSelection) s |= TVS_SHOWSELALWAYS;
  if (FHotTrack) s |= TVS_TRACKSELECT;
  if (!FToolTips) s |= TVS_NOTOOLTIPS;
  if (FRowSelect) s |= TVS_FULLROWSELECT;
  if (FCheckBoxes) s |= TVS_CHECKBOXES;
  if (FAutoExpand) s |= TVS_SINGLEEXPAND;
  return s;
}

void TCustomTreeView::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, WC_TREEVIEW);
  Params.Style |= StyleBits() | WS_TABSTOP;
  if (FBorderStyle == bsSingle) {
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  // Without these bits a change of size does not repaint the whole window.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Fills a new window from the object: colours and image lists first, then the nodes, then the
// selection and scroll position that DestroyWnd put aside.
void TCustomTreeView::CreateWnd() {
  TWinControl::CreateWnd();
  HWND h = FHandle;
  SendMessage(h, TVM_SETINDENT, static_cast<WPARAM>(FIndent), 0);
  if (FColor != clWindow) SendMessage(h, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(FColor)));
  SendMessage(h, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Font()->Color())));
  if (FImages) SetImageList(FImages->Handle(), TVSIL_NORMAL);
  if (FStateImages) SetImageList(FStateImages->Handle(), TVSIL_STATE);
  // Drawing is off while the items go in, so a large tree is not painted for one item at a time.
  SendMessage(h, WM_SETREDRAW, FALSE, 0);
  FTreeNodes->CreateItems(nullptr);
  SendMessage(h, WM_SETREDRAW, TRUE, 0);
  if (FSavedSelected) SetSelected(FSavedSelected);
  // The top item comes last, because selecting a node may scroll the view.
  if (FSavedTop) SetTopItem(FSavedTop);
  FSavedSelected = FSavedTop = nullptr;
}

void TCustomTreeView::DestroyWnd() {
  // The nodes keep what the window knew of them for the next window.
  if (HandleAllocated()) {
    for (TTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->GetNext()) {
      // The result is not needed; the call copies the state image from the window into the node.
      n->StateIndex();
      UINT s = n->FItemId ? TreeView_GetItemState(FHandle, n->FItemId, TVIS_EXPANDED | TVIS_CUT) : 0;
      // Overwrites the whole field, so just the open and cut bits remain. The selection is carried
      // by FSavedSelected instead.
      n->FState = s;
    }
    FSavedSelected = Selected();
    FSavedTop = TopItem();
  }
  bool was = FRecreating;
  FRecreating = true;
  TWinControl::DestroyWnd();
  FRecreating = was;
  // Item handles belong to the window that is gone. A null one makes LiveHandle fall back to the
  // node's own values.
  for (TTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->GetNext()) n->FItemId = nullptr;
}

void TCustomTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The list is about to be freed; setting null drops the pointer and takes it out of the window.
  if (AComponent == FImages) SetImages(nullptr);
  if (AComponent == FStateImages) SetStateImages(nullptr);
}

// Changes a bit of an existing window in place, with no need to recreate it. Without a window
// nothing is lost, as StyleBits() builds the style from the fields later.
void TCustomTreeView::SetStyleBit(DWORD bit, bool on) {
  if (!HandleAllocated()) return;
  DWORD s = static_cast<DWORD>(GetWindowLong(FHandle, GWL_STYLE));
  DWORD n = on ? (s | bit) : (s & ~bit);
  if (n != s) {
    SetWindowLong(FHandle, GWL_STYLE, static_cast<LONG>(n));
    InvalidateRect(FHandle, nullptr, TRUE);
  }
}

void TCustomTreeView::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomTreeView::SetHideSelection(bool Value) {
  FHideSelection = Value;
  SetStyleBit(TVS_SHOWSELALWAYS, !Value);
}
void TCustomTreeView::SetHotTrack(bool Value) {
  FHotTrack = Value;
  SetStyleBit(TVS_TRACKSELECT, Value);
}
void TCustomTreeView::SetReadOnly(bool Value) {
  FReadOnly = Value;
  SetStyleBit(TVS_EDITLABELS, !Value);
}
void TCustomTreeView::SetRowSelect(bool Value) {
  FRowSelect = Value;
  SetStyleBit(TVS_FULLROWSELECT, Value);
}
void TCustomTreeView::SetShowButtons(bool Value) {
  FShowButtons = Value;
  SetStyleBit(TVS_HASBUTTONS, Value);
}
void TCustomTreeView::SetShowLines(bool Value) {
  FShowLines = Value;
  SetStyleBit(TVS_HASLINES, Value);
}
void TCustomTreeView::SetShowRoot(bool Value) {
  FShowRoot = Value;
  SetStyleBit(TVS_LINESATROOT, Value);
}
void TCustomTreeView::SetToolTips(bool Value) {
  FToolTips = Value;
  SetStyleBit(TVS_NOTOOLTIPS, !Value);
}

// When turned on, nodes that already show a state image above 0 keep it and the others get 1. When
// turned off, all are set to -1.
void TCustomTreeView::SetCheckBoxes(bool Value) {
  if (FCheckBoxes == Value) return;
  FCheckBoxes = Value;
  // Every node gets an unchecked box (or loses its box).
  for (TTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->GetNext())
    if (Value ? n->StateIndex() <= 0 : true) n->SetStateIndex(Value ? 1 : -1);
  SetStyleBit(TVS_CHECKBOXES, Value);
}

void TCustomTreeView::SetSortType(TSortType Value) {
  if (FSortType == Value) return;
  FSortType = Value;
  // Sorts what is there; from then on InternalAdd puts new nodes in their sorted place.
  if (Value == stText || Value == stBoth) AlphaSort();
}

int TCustomTreeView::Indent() {
  // The window may use another value than the one it was given, so it is asked and its answer kept
  // for the next window.
  if (HandleAllocated()) FIndent = static_cast<int>(SendMessage(FHandle, TVM_GETINDENT, 0, 0));
  return FIndent;
}

void TCustomTreeView::SetIndent(int Value) {
  FIndent = Value;
  if (HandleAllocated()) SendMessage(FHandle, TVM_SETINDENT, static_cast<WPARAM>(Value), 0);
}

void TCustomTreeView::SetImageList(HIMAGELIST Value, WPARAM Which) {
  if (HandleAllocated()) TreeView_SetImageList(FHandle, Value, Which);
}

void TCustomTreeView::ImageListChange(TObject* Sender) {
  if (!HandleAllocated()) return;
  // The handle is sent again with every change of the list, and the window is then repainted with
  // the new pictures.
  if (Sender == FImages) SetImageList(FImages->Handle(), TVSIL_NORMAL);
  else if (Sender == FStateImages) SetImageList(FStateImages->Handle(), TVSIL_STATE);
  InvalidateRect(FHandle, nullptr, TRUE);
}

// Lets go of the old list before taking the new one. FreeNotification makes the list's end known
// to Notification, which comes back here with null.
void TCustomTreeView::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink.get());
    FImages->FreeNotification(this);
    SetImageList(FImages->Handle(), TVSIL_NORMAL);
  } else {
    SetImageList(nullptr, TVSIL_NORMAL);
  }
}

void TCustomTreeView::SetStateImages(TCustomImageList* Value) {
  if (FStateImages == Value) return;
  if (FStateImages) FStateImages->UnRegisterChanges(FStateChangeLink.get());
  FStateImages = Value;
  if (FStateImages) {
    FStateImages->RegisterChanges(FStateChangeLink.get());
    FStateImages->FreeNotification(this);
    SetImageList(FStateImages->Handle(), TVSIL_STATE);
  } else {
    SetImageList(nullptr, TVSIL_STATE);
  }
}

TTreeNode* TCustomTreeView::Selected() {
  // The window holds the selection while it exists; otherwise the node marked in FState is looked
  // up.
  if (HandleAllocated()) return FTreeNodes->GetNode(TreeView_GetSelection(FHandle));
  for (TTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->GetNext())
    if (n->FState & TVIS_SELECTED) return n;
  return nullptr;
}

// With a window, OnChanging and OnChange follow from its notifications in CNNotify. Without one,
// the same steps are made here by hand: ask, move the mark, tell.
void TCustomTreeView::SetSelected(TTreeNode* Value) {
  if (HandleAllocated()) {
    TreeView_SelectItem(FHandle, Value ? Value->FItemId : nullptr);
    return;
  }
  TTreeNode* old = Selected();
  // Selecting the same node again raises no events.
  if (old == Value) return;
  if (!CanChange(Value)) return;
  if (old) old->FState &= ~TVIS_SELECTED;
  if (Value) Value->FState |= TVIS_SELECTED;
  Change(Value);
}

TTreeNode* TCustomTreeView::TopItem() {
  if (!HandleAllocated()) return FTreeNodes->GetFirstNode();
  return FTreeNodes->GetNode(TreeView_GetNextItem(FHandle, nullptr, TVGN_FIRSTVISIBLE));
}

void TCustomTreeView::SetTopItem(TTreeNode* Value) {
  if (HandleAllocated() && Value && Value->FItemId)
    SendMessage(FHandle, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(Value->FItemId));
}

TTreeNode* TCustomTreeView::DropTarget() {
  if (!HandleAllocated()) return nullptr;
  return FTreeNodes->GetNode(TreeView_GetNextItem(FHandle, nullptr, TVGN_DROPHILITE));
}

void TCustomTreeView::SetDropTarget(TTreeNode* Value) {
  if (HandleAllocated())
    SendMessage(FHandle, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(Value ? Value->FItemId : nullptr));
}

// Takes client coordinates. A point in the indent or to the right of the text belongs to an item's
// row but does not count as a hit.
TTreeNode* TCustomTreeView::GetNodeAt(int X, int Y) {
  TVHITTESTINFO hit;
  hit.pt = POINT{X, Y};
  HTREEITEM h = TreeView_HitTest(Handle(), &hit);
  if (!h || !(hit.flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON))) return nullptr;
  return FTreeNodes->GetNode(h);
}

// Several results can hold at once. TVHT_ONITEM combines the icon, label and state icon bits, so a
// point on the label gives both htOnLabel and htOnItem.
THitTests HitTestsOf(UINT Flags) {
  THitTests r;
  struct Pair {
    UINT flag;
    THitTestItem item;
  } pairs[] = {{TVHT_ABOVE, htAbove},         {TVHT_BELOW, htBelow},           {TVHT_NOWHERE, htNowhere},
               {TVHT_ONITEMBUTTON, htOnButton}, {TVHT_ONITEMICON, htOnIcon},     {TVHT_ONITEMINDENT, htOnIndent},
               {TVHT_ONITEMLABEL, htOnLabel}, {TVHT_ONITEMRIGHT, htOnRight},   {TVHT_ONITEMSTATEICON, htOnStateIcon},
               {TVHT_TOLEFT, htToLeft},       {TVHT_TORIGHT, htToRight}};
  for (const Pair& p : pairs)
    if (Flags & p.flag) r << p.item;
  if (Flags & TVHT_ONITEM) r << htOnItem;
  return r;
}

THitTests TCustomTreeView::GetHitTestInfoAt(int X, int Y) {
  TVHITTESTINFO hit;
  hit.pt = POINT{X, Y};
  TreeView_HitTest(Handle(), &hit);
  return HitTestsOf(hit.flags);
}

void TCustomTreeView::FullExpand() {
  // Goes along the top level; the recursion in Expand covers the nodes below.
  for (TTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->getNextSibling()) n->Expand(true);
}

void TCustomTreeView::FullCollapse() {
  for (TTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->getNextSibling()) n->Collapse(true);
}

bool TCustomTreeView::IsEditing() { return HandleAllocated() && TreeView_GetEditControl(FHandle) != nullptr; }

namespace {

// Compares two nodes given by their addresses, in the form the window's sort callback requires.
// The list sort uses it too, so objects and window follow one rule: OnCompare if set, else the
// text without regard to case.
int CompareNodes(LPARAM a, LPARAM b, LPARAM view) {
  auto* tv = reinterpret_cast<TCustomTreeView*>(view);
  TTreeNode* x = NodeOf(a);
  TTreeNode* y = NodeOf(b);
  int r = 0;
  if (Assigned(tv->OnCompare)) tv->OnCompare(tv, x, y, 0, r);
  else r = strcasecmp(x->Text().c_str(), y->Text().c_str());
  return r;
}

}  // namespace

bool TCustomTreeView::AlphaSort() {
  FTreeNodes->ShapeChanged();
  // The nodes in order first, then the window the same way.
  std::vector<std::vector<TTreeNode*>*> lists{&FTreeNodes->FRoots};
  // The lists are gathered before any is sorted, because the walk itself goes by the order of the
  // nodes.
  for (TTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->GetNext())
    if (!n->FChildren.empty()) lists.push_back(&n->FChildren);
  for (auto* l : lists)
    std::stable_sort(l->begin(), l->end(), [this](TTreeNode* a, TTreeNode* b) {
      return CompareNodes(reinterpret_cast<LPARAM>(a), reinterpret_cast<LPARAM>(b), reinterpret_cast<LPARAM>(this)) < 0;
    });
  if (HandleAllocated()) {
    TVSORTCB cb;
    cb.lpfnCompare = CompareNodes;
    cb.lParam = reinterpret_cast<LPARAM>(this);
    cb.hParent = TVI_ROOT;
    SendMessage(FHandle, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&cb));
    // The window sorts one level per call, so each parent with children gets its own.
    for (TTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->GetNext())
      if (!n->FChildren.empty() && n->FItemId) {
        cb.hParent = n->FItemId;
        SendMessage(FHandle, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&cb));
      }
  }
  return true;
}

// Asks the handler, with yes as the answer when there is none. The other Can methods follow the
// same pattern.
bool TCustomTreeView::CanChange(TTreeNode* Node) {
  bool allow = true;
  if (Assigned(OnChanging)) OnChanging(this, Node, allow);
  return allow;
}
void TCustomTreeView::Change(TTreeNode* Node) {
  if (Assigned(OnChange)) OnChange(this, Node);
}
bool TCustomTreeView::CanExpand(TTreeNode* Node) {
  bool allow = true;
  if (Assigned(OnExpanding)) OnExpanding(this, Node, allow);
  return allow;
}
bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
  bool allow = true;
  if (Assigned(OnCollapsing)) OnCollapsing(this, Node, allow);
  return allow;
}
// Tells of an expansion that has already happened; it does not open anything. Collapse below is
// the same, and the nodes are opened and closed by TTreeNode.
void TCustomTreeView::Expand(TTreeNode* Node) {
  if (Assigned(OnExpanded)) OnExpanded(this, Node);
}
void TCustomTreeView::Collapse(TTreeNode* Node) {
  if (Assigned(OnCollapsed)) OnCollapsed(this, Node);
}
bool TCustomTreeView::CanEdit(TTreeNode* Node) {
  // A read-only tree refuses without asking the handler.
  bool allow = !FReadOnly;
  if (allow && Assigned(OnEditing)) OnEditing(this, Node, allow);
  return allow;
}
void TCustomTreeView::Edit(TTreeNode* Node, String& S) {
  if (Assigned(OnEdited)) OnEdited(this, Node, S);
}
// Just raises the event. TTreeNodes::Delete calls it for the nodes of a branch before they are
// removed.
void TCustomTreeView::Delete(TTreeNode* Node) {
  if (Assigned(OnDeletion)) OnDeletion(this, Node);
}
void TCustomTreeView::GetImageIndex(TTreeNode* Node) {
  if (Assigned(OnGetImageIndex)) OnGetImageIndex(this, Node);
}
void TCustomTreeView::GetSelectedIndex(TTreeNode* Node) {
  if (Assigned(OnGetSelectedIndex)) OnGetSelectedIndex(this, Node);
}

// Lets handlers draw the tree or alter its colours and font. The window calls first for the whole
// control and, if the answer asks for it, again for the items.
LRESULT TCustomTreeView::CustomDrawNotify(NMTVCUSTOMDRAW* cd) {
  bool wantItems = Assigned(OnCustomDrawItem);
  if (!Assigned(OnCustomDraw) && !wantItems) return CDRF_DODEFAULT;
  LRESULT result = CDRF_DODEFAULT;
  FCanvas->SetHandle(cd->nmcd.hdc);
  FCanvas->Font()->Assign(Font());
  if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
    FCanvas->Brush()->SetColor(Color());
    bool defaultDraw = true;
    if (Assigned(OnCustomDraw)) OnCustomDraw(this, cd->nmcd.rc, defaultDraw);
    // Items are announced just when an item handler is set; a handler that drew all by itself
    // stops the rest.
    result = !defaultDraw ? CDRF_SKIPDEFAULT : wantItems ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
  } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    TTreeNode* node = NodeOf(cd->nmcd.lItemlParam);
    TCustomDrawState state = TCustomDrawState::FromBits(cd->nmcd.uItemState & 0x1FF);
    // The canvas starts with the colours the window chose, so a handler that changes nothing
    // leaves the item as it was.
    FCanvas->Font()->SetColor(static_cast<TColor>(cd->clrText));
    FCanvas->Brush()->SetColor(static_cast<TColor>(cd->clrTextBk));
    bool defaultDraw = true;
    if (node) OnCustomDrawItem(this, node, state, defaultDraw);
    if (!defaultDraw) {
      result = CDRF_SKIPDEFAULT;
    } else {
      // Canvas colours may be system colour numbers, while the window needs real RGB values.
      cd->clrText = ColorToRGB(FCanvas->Font()->Color());
      cd->clrTextBk = ColorToRGB(FCanvas->Brush()->Color());
      SelectObject(cd->nmcd.hdc, FCanvas->Font()->Handle());
      // Tells the window that the font in its device context was changed and the text must be
      // measured with it.
      result = CDRF_NEWFONT;
    }
  }
  // The device context is lent for this call, so the canvas must not hold on to it.
  FCanvas->SetHandle(nullptr);
  return result;
}

// Turns the window's notifications into node updates and events. For the asking ones TRUE means
// refuse, the reverse of what the Can methods return.
void TCustomTreeView::CNNotify(TWMNotify& Message) {
  NMHDR* h = Message.NMHdr;
  Message.Result = 0;
  if (!h) return;
  auto* nm = reinterpret_cast<NMTREEVIEW*>(h);
  switch (h->code) {
    case TVN_SELCHANGING:
      // The node is null when the selection is being taken away, so handlers must expect that.
      Message.Result = CanChange(NodeOf(nm->itemNew.lParam)) ? FALSE : TRUE;
      break;
    case TVN_SELCHANGED:
      Change(NodeOf(nm->itemNew.lParam));
      break;
    case TVN_ITEMEXPANDING: {
      TTreeNode* node = NodeOf(nm->itemNew.lParam);
      if (!node) break;
      bool ok = nm->action == TVE_EXPAND ? CanExpand(node) : CanCollapse(node);
      Message.Result = ok ? FALSE : TRUE;
      break;
    }
    case TVN_ITEMEXPANDED: {
      TTreeNode* node = NodeOf(nm->itemNew.lParam);
      if (!node) break;
      if (nm->action == TVE_EXPAND) {
        // Keeps the node's copy in step before the handler runs.
        node->FState |= TVIS_EXPANDED;
        Expand(node);
      } else {
        node->FState &= ~TVIS_EXPANDED;
        Collapse(node);
      }
      break;
    }
    case TVN_DELETEITEM: {
      // The node object is ours; the window only lets go of it.
      TTreeNode* node = NodeOf(nm->itemOld.lParam);
      if (node) node->FItemId = nullptr;
      break;
    }
    case TVN_BEGINLABELEDIT: {
      auto* di = reinterpret_cast<NMTVDISPINFO*>(h);
      TTreeNode* node = NodeOf(di->item.lParam);
      Message.Result = node && CanEdit(node) ? FALSE : TRUE;
      break;
    }
    case TVN_ENDLABELEDIT: {
      auto* di = reinterpret_cast<NMTVDISPINFO*>(h);
      TTreeNode* node = NodeOf(di->item.lParam);
      // A null text means that editing was cancelled, and the node keeps its old text.
      if (!node || !di->item.pszText) break;
      String s(di->item.pszText);
      // The handler gets the text by reference and may change it; what it leaves is stored.
      Edit(node, s);
      node->FText = s;
      node->UpdateItem(TVIF_TEXT);
      Message.Result = FALSE;  // the text is set above, as edited by the handler
      break;
    }
    case TVN_GETDISPINFO: {
      auto* di = reinterpret_cast<NMTVDISPINFO*>(h);
      TTreeNode* node = NodeOf(di->item.lParam);
      if (!node) break;
      if (di->item.mask & TVIF_IMAGE) {
        // The handler sets the image on the node, and the value is read from there afterwards.
        GetImageIndex(node);
        di->item.iImage = node->FImageIndex;
      }
      if (di->item.mask & TVIF_SELECTEDIMAGE) {
        GetSelectedIndex(node);
        di->item.iSelectedImage = node->FSelectedIndex;
      }
      break;
    }
    case NM_CUSTOMDRAW:
      Message.Result = CustomDrawNotify(reinterpret_cast<NMTVCUSTOMDRAW*>(h));
      break;
    case NM_CLICK:
      Click();
      break;
    case NM_DBLCLK:
      DblClick();
      break;
    case NM_RCLICK:
      if (FRightClickSelect) {
        // The click position is taken from the cursor, in screen coordinates, and GetNodeAt needs
        // client ones.
        POINT p;
        GetCursorPos(&p);
        ::ScreenToClient(FHandle, &p);
        if (TTreeNode* n = GetNodeAt(p.x, p.y)) SetSelected(n);
      }
      break;
    default:
      break;
  }
}

// Mouse buttons reach the window first: it selects, expands or toggles and
// waits for the release; the library's mouse events follow.
void TCustomTreeView::WndProc(TMessage& Message) {
  // The range covers presses, releases and double clicks of the three buttons, but neither moves
  // nor the wheel.
  if (Message.Msg >= WM_LBUTTONDOWN && Message.Msg <= WM_MBUTTONDBLCLK && HandleAllocated()) {
    DefaultHandler(Message);
    UINT was = FMouseDone;
    // Marks the message as handled by the window, so that DefaultHandler drops it when the base
    // procedure passes it on; otherwise the window would act on a press twice.
    FMouseDone = Message.Msg;
    LRESULT r = Message.Result;
    TWinControl::WndProc(Message);
    // The window's own answer counts, not the one left by the base procedure.
    Message.Result = r;
    // The former mark comes back instead of 0, because these calls can nest when a handler runs a
    // message loop.
    FMouseDone = was;
    return;
  }
  TWinControl::WndProc(Message);
}

void TCustomTreeView::DefaultHandler(TMessage& Message) {
  if (FMouseDone != 0 && Message.Msg == FMouseDone) return;  // the window had it already
  TWinControl::DefaultHandler(Message);
}

void TCustomTreeView::CMColorChanged(TMessage& Message) {
  TWinControl::Dispatch(Message);
  if (HandleAllocated())
    SendMessage(FHandle, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(FColor == clWindow ? CLR_NONE : ColorToRGB(FColor)));
}

void TCustomTreeView::CMFontChanged(TMessage& Message) {
  TWinControl::Dispatch(Message);
  if (HandleAllocated()) SendMessage(FHandle, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Font()->Color())));
}

// ---------------------------------------------------------------------------
// The drag picture

void TCustomTreeView::DoStartDrag(TDragObject*& DragObject) {
  // Chooses the dragged node and has the window make a picture of it. The base runs first and may
  // supply the drag object.
  TWinControl::DoStartDrag(DragObject);
  POINT p;
  GetCursorPos(&p);
  TPoint pt = ScreenToClient(TPoint{p.x, p.y});
  FDragNode = GetNodeAt(pt.x, pt.y);
  // If the cursor is not on a node, the selected one is dragged.
  if (!FDragNode) FDragNode = Selected();
  FDragImage->Clear();
  if (FDragNode && HandleAllocated()) {
    auto h = reinterpret_cast<HIMAGELIST>(
        SendMessage(Handle(), TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(FDragNode->ItemId())));
    // When the window makes no picture, FDragImage stays empty, GetDragImages returns null, and
    // the drag goes on without one.
    if (h) {
      FDragImage->SetHandle(h);
      FDragImage->SetDragImage(0, 2, 2);
    }
  }
}

void TCustomTreeView::DoEndDrag(TObject* Target, int X, int Y) {
  // The base comes first, so the picture and FDragNode are still there while it ends the drag.
  TWinControl::DoEndDrag(Target, X, Y);
  FDragImage->Clear();
  FDragNode = nullptr;
}

TDragImageList* TCustomTreeView::GetDragImages() { return FDragImage->Count() > 0 ? FDragImage.get() : nullptr; }
