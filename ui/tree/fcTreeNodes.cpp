// Tree nodes, the node list and the node stream.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fcTreeView.h"
#include "classes/Streaming.h"
#include "vcl/StdCtrls.h"  // EOutOfResources

QUILLA_IMPLEMENT_CLASS(TfcTreeNode)

namespace {

TfcTreeNode* NodeOfParam(LPARAM p) { return reinterpret_cast<TfcTreeNode*>(p); }

void Put32(BYTE* at, std::int32_t v) { std::memcpy(at, &v, 4); }
std::int32_t Get32(const BYTE* at) {
  std::int32_t v;
  std::memcpy(&v, at, 4);
  return v;
}

// An item of the window for the node, its text and images asked for by
// callback, as the last child of the parent's item (TVI_ROOT: the top
// level) or after the given item.
HTREEITEM InsertNodeItem(HWND h, TfcTreeNode* node, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCT is;
  is.hParent = parent;
  is.hInsertAfter = after;
  is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  is.item.pszText = LPSTR_TEXTCALLBACK;
  is.item.iImage = I_IMAGECALLBACK;
  is.item.iSelectedImage = I_IMAGECALLBACK;
  is.item.lParam = reinterpret_cast<LPARAM>(node);
  return TreeView_InsertItem(h, &is);
}

[[noreturn]] void StreamFault() { throw EReadError("Stream read error"); }

// At most 255 bytes of the text, never a UTF-8 sequence cut in half.
String StreamText(const String& text) {
  if (text.size() <= 255) return text;
  size_t n = 255;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace

// ---------------------------------------------------------------------------
// TfcTreeNode

TfcTreeNode::TfcTreeNode(TfcTreeNodes* AOwner) : FOwner(AOwner) {}

TfcCustomTreeView* TfcTreeNode::TreeView() const { return FOwner ? FOwner->Owner() : nullptr; }

HWND TfcTreeNode::Window() const { return TreeView()->Handle(); }

TfcTreeNode* TfcTreeNode::NodeOf(HTREEITEM h) const { return FOwner->GetNode(h); }

TfcTreeNode::~TfcTreeNode() {
  TfcCustomTreeView* tree = TreeView();
  FOwner->ResetCache();
  FDeleting = true;
  if (tree) tree->ForgetNode(this);
  if (FItemId && tree && tree->HandleAllocated()) {
    HWND h = tree->Handle();
    HTREEITEM parentItem = TreeView_GetParent(h, FItemId);
    TfcTreeNode* parent = parentItem ? NodeOf(parentItem) : nullptr;
    if (parent && !parent->FDeleting && TreeView_GetChild(h, parentItem) == FItemId &&
        !TreeView_GetNextSibling(h, FItemId)) {
      parent->SetHasChildren(false);
    }
    HTREEITEM item = FItemId;
    TreeView_DeleteItem(h, item);
    FItemId = nullptr;
  }
  FData = 0;
}

void TfcTreeNode::Assign(TPersistent* Source) {
  auto* n = dynamic_cast<TfcTreeNode*>(Source);
  if (!n) {
    TPersistent::Assign(Source);
    return;
  }
  // Copied first: the setters below may change what the source reads.
  String text = n->FText;
  int data = n->FData;
  int kind = n->FCheckboxType;
  String ds = n->FDataString, ds2 = n->FDataString2;
  int image = n->FImageIndex, selected = n->FSelectedIndex, state = n->FStateIndex, overlay = n->FOverlayIndex;
  bool focused = n->FItemId && n->Focused();
  bool drop = n->FItemId && n->DropTarget();
  bool cut = n->FItemId && n->Cut();
  bool children = n->FItemId && n->HasChildren();
  bool checked = n->FChecked;
  // The text and data may sort the siblings and the check reaches its
  // handler: a handler that deletes this node ends the copy.
  TfcCustomTreeView::TNodeWatch self(TreeView(), this);
  SetText(text);
  if (!self.Node) return;
  SetData(data);
  if (!self.Node) return;
  SetCheckboxType(kind);
  FDataString = ds;
  FDataString2 = ds2;
  SetImageIndex(image);
  SetSelectedIndex(selected);
  SetStateIndex(state);
  SetOverlayIndex(overlay);
  SetFocused(focused);
  SetDropTarget(drop);
  SetCut(cut);
  SetHasChildren(children);
  SetChecked(checked);
}

void TfcTreeNode::InvalidateNode() {
  TfcCustomTreeView* tree = TreeView();
  if (tree) tree->InvalidateRowOf(this);
}

void TfcTreeNode::SiblingsChanged() {
  if (!FInTree || !FItemId) return;
  if (TfcTreeNode* p = Parent()) p->AlphaSort();
  else TreeView()->CustomSort(nullptr, 0);
}

void TfcTreeNode::SetText(const String& Value) {
  FText = Value;
  if (!FItemId) return;
  UpdateItem(TVITEM{.mask = TVIF_TEXT, .pszText = LPSTR_TEXTCALLBACK});
  TfcSortType s = TreeView()->SortType();
  if (s == fcstText || s == fcstBoth) SiblingsChanged();
}

void TfcTreeNode::SetData(int Value) {
  FData = Value;
  TfcCustomTreeView* tree = TreeView();
  TfcSortType s = tree->SortType();
  if ((s == fcstData || s == fcstBoth) && Assigned(tree->OnCompare) && !FDeleting && FInTree && FItemId)
    SiblingsChanged();
}

void TfcTreeNode::SetImageIndex(int Value) {
  FImageIndex = Value;
  UpdateItem(TVITEM{.mask = TVIF_IMAGE, .iImage = I_IMAGECALLBACK});
}

void TfcTreeNode::SetSelectedIndex(int Value) {
  FSelectedIndex = Value;
  UpdateItem(TVITEM{.mask = TVIF_SELECTEDIMAGE, .iSelectedImage = I_IMAGECALLBACK});
}

UINT fcOverlayBits(int OverlayIndex) {
  // Four bits hold overlay images 0..14; any other index shows none.
  return OverlayIndex >= 0 && OverlayIndex < 15 ? static_cast<UINT>(OverlayIndex + 1) << 8 : 0;
}

void TfcTreeNode::SetOverlayIndex(int Value) {
  FOverlayIndex = Value;
  UpdateItem(TVITEM{.mask = TVIF_STATE, .state = fcOverlayBits(Value), .stateMask = TVIS_OVERLAYMASK});
}

void TfcTreeNode::SetStateIndex(int Value) {
  if (Value == 0) Value = -1;
  if (FCheckboxType == 1 && Value != -1 && Value != 1) return;
  FStateIndex = Value;
  // The window repaints on every item change: an unchanged image is left alone.
  UINT bits = INDEXTOSTATEIMAGEMASK(Value < 0 ? 0u : static_cast<UINT>(Value) & 0xF);
  if (!FItemId || (TreeView_GetItemState(Window(), FItemId, TVIS_STATEIMAGEMASK) & TVIS_STATEIMAGEMASK) == bits) return;
  UpdateItem(TVITEM{.mask = TVIF_STATE,
                    .state = INDEXTOSTATEIMAGEMASK(Value < 0 ? 0u : static_cast<UINT>(Value) & 0xF),
                    .stateMask = TVIS_STATEIMAGEMASK});
}

void TfcTreeNode::SetCheckboxType(int Value) {
  if (FCheckboxType == Value) return;
  FCheckboxType = static_cast<BYTE>(Value);
  SetStateIndex(Value == 1 || Value == 2 ? 1 : -1);
}

void TfcTreeNode::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  TfcCustomTreeView* tree = TreeView();
  if (FCheckboxType == 2) {
    if (!Value) return;
    TfcTreeNode* p = FItemId ? Parent() : nullptr;
    TfcTreeNode* s = p ? p->GetFirstChild() : FOwner->GetFirstNode();
    for (; s; s = s->GetNextSibling()) {
      if (s == this || !s->FChecked) continue;
      s->FChecked = false;
      s->InvalidateNode();
    }
  } else if (tree->MultiSelectCheckboxApplies(this)) {
    tree->MultiSelectNode(this, Value, true);
  }
  InvalidateNode();
  tree->DoToggleCheckbox(this);
}

void TfcTreeNode::SetGrayed(bool Value) {
  if (FGrayed == Value) return;
  FGrayed = Value;
  if (FCheckboxType == 2 && FItemId) {
    TfcTreeNode* p = Parent();
    for (TfcTreeNode* s = p ? p->GetFirstChild() : FOwner->GetFirstNode(); s; s = s->GetNextSibling()) {
      if (s == this) continue;
      s->FGrayed = Value;
      s->InvalidateNode();
    }
  }
  InvalidateNode();
}

void TfcTreeNode::SetMultiSelected(bool Value) {
  if (FMultiSelected != Value) TreeView()->MultiSelectNode(this, Value, true);
}

bool TfcTreeNode::GetState(UINT bit) {
  if (!FItemId) return false;
  return (TreeView_GetItemState(Window(), FItemId, bit) & bit) != 0;
}

void TfcTreeNode::SetState(UINT bit, bool on) {
  UpdateItem(TVITEM{.mask = TVIF_STATE, .state = on ? bit : 0, .stateMask = bit});
}

void TfcTreeNode::UpdateItem(TVITEM Item) {
  if (!FItemId) return;
  Item.mask |= TVIF_HANDLE;
  Item.hItem = FItemId;
  TreeView_SetItem(Window(), &Item);
}

bool TfcTreeNode::Expanded() { return GetState(TVIS_EXPANDED); }
void TfcTreeNode::SetExpanded(bool Value) {
  if (Value) Expand(false);
  else Collapse(false);
}
bool TfcTreeNode::Selected() { return FItemId && TreeView_GetSelection(Window()) == FItemId; }
void TfcTreeNode::SetSelected(bool Value) {
  TfcCustomTreeView* tree = TreeView();
  if (Value) tree->SetSelected(this);
  else if (Selected()) tree->SetSelected(nullptr);
}
bool TfcTreeNode::Focused() { return GetState(TVIS_FOCUSED); }
void TfcTreeNode::SetFocused(bool Value) { SetState(TVIS_FOCUSED, Value); }
bool TfcTreeNode::Cut() { return GetState(TVIS_CUT); }
void TfcTreeNode::SetCut(bool Value) { SetState(TVIS_CUT, Value); }
bool TfcTreeNode::DropTarget() { return GetState(TVIS_DROPHILITED); }
void TfcTreeNode::SetDropTarget(bool Value) {
  TfcCustomTreeView* tree = TreeView();
  if (Value) tree->SetDropTarget(this);
  else if (DropTarget()) tree->SetDropTarget(nullptr);
}

bool TfcTreeNode::HasChildren() {
  if (!FItemId) return false;
  TVITEM it;
  it.mask = TVIF_CHILDREN | TVIF_HANDLE;
  it.hItem = FItemId;
  TreeView_GetItem(Window(), &it);
  return it.cChildren > 0;
}

void TfcTreeNode::SetHasChildren(bool Value) { UpdateItem(TVITEM{.mask = TVIF_CHILDREN, .cChildren = Value ? 1 : 0}); }

TfcTreeNode* TfcTreeNode::Parent() { return FItemId ? NodeOf(TreeView_GetParent(Window(), FItemId)) : nullptr; }
TfcTreeNode* TfcTreeNode::GetFirstChild() { return FItemId ? NodeOf(TreeView_GetChild(Window(), FItemId)) : nullptr; }
TfcTreeNode* TfcTreeNode::GetLastChild() {
  TfcTreeNode* c = GetFirstChild();
  if (!c) return nullptr;
  while (TfcTreeNode* n = c->GetNextSibling()) c = n;
  return c;
}
TfcTreeNode* TfcTreeNode::GetNextSibling() {
  return FItemId ? NodeOf(TreeView_GetNextSibling(Window(), FItemId)) : nullptr;
}
TfcTreeNode* TfcTreeNode::GetPrevSibling() {
  return FItemId ? NodeOf(TreeView_GetNextItem(Window(), FItemId, TVGN_PREVIOUS)) : nullptr;
}

TfcTreeNode* TfcTreeNode::GetNext() {
  if (!FItemId) return nullptr;
  HWND h = Window();
  if (HTREEITEM c = TreeView_GetChild(h, FItemId)) return NodeOf(c);
  for (HTREEITEM i = FItemId; i; i = TreeView_GetParent(h, i))
    if (HTREEITEM s = TreeView_GetNextSibling(h, i)) return NodeOf(s);
  return nullptr;
}

TfcTreeNode* TfcTreeNode::GetPrev() {
  if (!FItemId) return nullptr;
  HWND h = Window();
  HTREEITEM p = TreeView_GetNextItem(h, FItemId, TVGN_PREVIOUS);
  if (!p) return NodeOf(TreeView_GetParent(h, FItemId));
  for (HTREEITEM c = TreeView_GetChild(h, p); c; c = TreeView_GetChild(h, p)) {
    p = c;
    while (HTREEITEM s = TreeView_GetNextSibling(h, p)) p = s;
  }
  return NodeOf(p);
}

int TfcTreeNode::Level() {
  int n = 0;
  if (!FItemId) return 0;
  HWND h = Window();
  for (HTREEITEM p = TreeView_GetParent(h, FItemId); p; p = TreeView_GetParent(h, p)) ++n;
  return n;
}

int TfcTreeNode::Index() {
  int n = 0;
  if (!FItemId) return -1;
  HWND h = Window();
  for (HTREEITEM p = TreeView_GetNextItem(h, FItemId, TVGN_PREVIOUS); p; p = TreeView_GetNextItem(h, p, TVGN_PREVIOUS)) ++n;
  return n;
}

int TfcTreeNode::AbsoluteIndex() {
  int n = -1;
  for (TfcTreeNode* p = this; p; p = p->GetPrev()) ++n;
  return n;
}

int TfcTreeNode::Count() {
  int n = 0;
  for (TfcTreeNode* c = GetFirstChild(); c; c = c->GetNextSibling()) ++n;
  return n;
}

TfcTreeNode* TfcTreeNode::Item(int Index) {
  TfcTreeNode* c = GetFirstChild();
  for (int i = 0; c && i < Index; ++i) c = c->GetNextSibling();
  if (!c) throw ETreeViewError("List index out of bounds (" + IntToStr(Index) + ")");
  return c;
}

int TfcTreeNode::IndexOf(TfcTreeNode* Child) {
  int i = 0;
  for (TfcTreeNode* c = GetFirstChild(); c; c = c->GetNextSibling(), ++i)
    if (c == Child) return i;
  return -1;
}

bool TfcTreeNode::HasAsParent(TfcTreeNode* Value) {
  for (TfcTreeNode* p = Parent(); p; p = p->Parent())
    if (p == Value) return true;
  return false;
}

// The row's rectangle answers it: the label's would ask the handlers for the
// node's image and text.
bool TfcTreeNode::IsVisible() {
  RECT rc{};
  return FItemId && TreeView_GetItemRect(Window(), FItemId, &rc, FALSE);
}

TRect TfcTreeNode::DisplayRect(bool TextOnly) {
  RECT rc{};
  if (FItemId) TreeView_GetItemRect(Window(), FItemId, &rc, TextOnly);
  return rc;
}

void TfcTreeNode::ExpandItem(UINT code) {
  TfcCustomTreeView* tree = TreeView();
  bool was = tree->FExpandingSelf;
  tree->FExpandingSelf = true;
  try {
    // The handlers may delete the node.
    TfcCustomTreeView::TNodeWatch self(tree, this);
    if (HasChildren()) {
      bool expand = code == TVE_EXPAND;
      if ((expand ? tree->CanExpand(this) : tree->CanCollapse(this)) && self.Node) {
        if (expand) tree->Expanded(this);
        else tree->Collapsed(this);
        if (self.Node && FItemId) TreeView_Expand(Window(), FItemId, code);
      }
    }
  } catch (...) {
    tree->FExpandingSelf = was;
    throw;
  }
  tree->FExpandingSelf = was;
}

void TfcTreeNode::Expand(bool Recursive) { ExpandBranch(TVE_EXPAND, Recursive); }

void TfcTreeNode::Collapse(bool Recursive) { ExpandBranch(TVE_COLLAPSE, Recursive); }

// The walk goes down and back up the links between the nodes, so each node
// costs the same at any depth. A handler that deletes a node of the branch
// ends it.
void TfcTreeNode::ExpandBranch(UINT code, bool Recursive) {
  TfcCustomTreeView* tree = TreeView();
  TfcCustomTreeView::TNodeWatch self(tree, this);
  ExpandItem(code);
  if (!Recursive || !self.Node) return;
  TfcCustomTreeView::TNodeWatch n(tree, GetFirstChild());
  while (n.Node && self.Node) {
    n.Node->ExpandItem(code);
    if (!n.Node || !self.Node) return;
    if (TfcTreeNode* child = n.Node->GetFirstChild()) {
      n.Node = child;
      continue;
    }
    while (n.Node != this && !n.Node->GetNextSibling()) n.Node = n.Node->Parent();
    n.Node = n.Node == this ? nullptr : n.Node->GetNextSibling();
  }
}

bool TfcTreeNode::AlphaSort() { return CustomSort(nullptr, 0); }


bool TfcTreeNode::CustomSort(PFNTVCOMPARE SortProc, LPARAM Data) {
  if (!FItemId) return false;
  return TreeView()->CustomSortChildren(FItemId, SortProc, Data);
}

void TfcTreeNode::EndEdit(bool Cancel) {
  if (FItemId) TreeView_EndEditLabelNow(Window(), Cancel);
}

bool TfcTreeNode::EditText() { return FItemId && TreeView_EditLabel(Window(), FItemId) != nullptr; }

void TfcTreeNode::Delete() {
  if (!FDeleting) FOwner->Delete(this);
}

void TfcTreeNode::ReapplyAll() { Assign(this); }

// Puts the node into a new item at the new place (after the given item
// under the parent's item), its old item keeping no node. Answers the old
// item.
HTREEITEM TfcTreeNode::MoveOwnItem(HTREEITEM NewParent, HTREEITEM After) {
  HWND h = Window();
  HTREEITEM old = FItemId;
  TVITEM detach;
  detach.mask = TVIF_PARAM | TVIF_HANDLE;
  detach.hItem = old;
  detach.lParam = 0;
  TreeView_SetItem(h, &detach);
  HTREEITEM fresh = InsertNodeItem(h, this, NewParent, After);
  if (!fresh) {
    detach.lParam = reinterpret_cast<LPARAM>(this);
    TreeView_SetItem(h, &detach);
    throw EOutOfResources("Unable to insert an item");
  }
  FItemId = fresh;
  return old;
}

// Puts the node and every node under it into new items at the new place,
// in pre-order, each as the last child of its parent's new item, then drops
// the old items. The walk follows the old items' links and keeps the new
// items of the nodes on the way down, so a branch of any depth moves
// without recursion.
bool TfcTreeNode::InternalMove(TfcTreeNode* NewParent, HTREEITEM After) {
  HWND h = Window();
  TfcCustomTreeView* tree = TreeView();
  TfcCustomTreeView::TNodeWatch self(tree, this), newParent(tree, NewParent), oldParent(tree, Parent());
  // Taken before the parent left without children collapses, which would
  // move the selection of a node of the branch to the parent.
  TfcCustomTreeView::TNodeWatch selected(tree, tree->Selected());
  if (selected.Node && selected.Node != this && !selected.Node->HasAsParent(this)) selected.Node = nullptr;
  if (oldParent.Node && oldParent.Node->Count() == 1) {
    // The handlers of the collapse may change the tree: the move goes on
    // only while the node and its new parent are still there.
    oldParent.Node->Collapse(false);
    if (!self.Node || (NewParent && !newParent.Node) || !FItemId) return false;
    if (oldParent.Node) oldParent.Node->SetHasChildren(false);
    if (NewParent && !NewParent->FItemId) return false;
  }
  struct Moved {
    TfcTreeNode* Node;
    bool Children;
    bool Selected;
  };
  std::vector<Moved> moved;
  moved.push_back({this, HasChildren(), Selected()});
  HTREEITEM oldTop = MoveOwnItem(NewParent ? NewParent->FItemId : TVI_ROOT, After);
  std::vector<HTREEITEM> path{FItemId};  // path[d]: the new item of the node d levels down
  size_t depth = 1;
  HTREEITEM old = TreeView_GetChild(h, oldTop);
  while (old) {
    HTREEITEM fresh = nullptr;
    if (TfcTreeNode* k = NodeOf(old)) {
      moved.push_back({k, k->HasChildren(), k->Selected()});
      k->MoveOwnItem(path[depth - 1], TVI_LAST);
      fresh = k->FItemId;
    }
    if (HTREEITEM child = fresh ? TreeView_GetChild(h, old) : nullptr) {
      path.resize(depth);
      path.push_back(fresh);
      ++depth;
      old = child;
      continue;
    }
    while (old != oldTop && !TreeView_GetNextSibling(h, old)) {
      old = TreeView_GetParent(h, old);
      --depth;
    }
    old = old == oldTop ? nullptr : TreeView_GetNextSibling(h, old);
  }
  TreeView_DeleteItem(h, oldTop);
  // Setting a node's values and selecting it may reach handlers (sorting,
  // check boxes, selection): once a node is deleted, the rest are left.
  const std::uint64_t forgotten = tree->FForgotten;
  for (const Moved& m : moved) {
    if (tree->FForgotten != forgotten) return self.Node != nullptr;
    m.Node->ReapplyAll();
    if (tree->FForgotten != forgotten) return self.Node != nullptr;
    m.Node->SetHasChildren(m.Children);
  }
  for (const Moved& m : moved) {
    if (tree->FForgotten != forgotten) break;
    if (m.Selected || m.Node == selected.Node) m.Node->SetSelected(true);
  }
  return self.Node != nullptr;
}

void TfcTreeNode::MoveTo(TfcTreeNode* Destination, TfcNodeAttachMode Mode) {
  TfcCustomTreeView* tree = TreeView();
  // The handlers reached while moving may delete the node itself.
  TfcCustomTreeView::TNodeWatch self(tree, this);
  TfcTVChangingEvent changing = tree->OnChanging;
  TfcTVChangedEvent change = tree->OnChange;
  tree->OnChanging = nullptr;
  tree->OnChange = nullptr;
  try {
    FOwner->ResetCache();
    bool inside = Destination && (Destination == this || Destination->HasAsParent(this));
    if (!inside && FItemId) {
      TfcTreeNode* parent = (Mode == fcnaAddChild || Mode == fcnaAddChildFirst) ? Destination
                            : Destination                                     ? Destination->Parent()
                                                                              : nullptr;
      HTREEITEM after = TVI_LAST;
      bool move = true;
      switch (Mode) {
        case fcnaAddFirst:
        case fcnaAddChildFirst: after = TVI_FIRST; break;
        case fcnaInsert: {
          TfcTreeNode* prev = Destination ? Destination->GetPrevSibling() : nullptr;
          if (prev == this) move = false;
          after = prev ? prev->FItemId : TVI_FIRST;
          break;
        }
        case fcnaInsertAfter: {
          after = Destination && Destination->GetNextSibling() ? Destination->FItemId : TVI_LAST;
          break;
        }
        default: break;
      }
      if ((Mode == fcnaInsert || Mode == fcnaInsertAfter) && !Destination) move = false;
      if (move) {
        TfcCustomTreeView::TNodeWatch newParent(tree, parent);
        if (InternalMove(parent, after) && newParent.Node && newParent.Node->FItemId) {
          newParent.Node->SetHasChildren(true);
          newParent.Node->Expand(false);
        }
      }
    }
  } catch (...) {
    tree->OnChanging = changing;
    tree->OnChange = change;
    if (self.Node) InvalidateNode();
    throw;
  }
  tree->OnChanging = changing;
  tree->OnChange = change;
  if (self.Node) InvalidateNode();
}

// The node's own size word, record and strings, without its children.
void TfcTreeNode::WriteOwnData(TStream* Stream, BYTE* Record) {
  std::memset(Record, 0, fcNodeRecordSize);
  String text = StreamText(FText);
  Put32(Record + 0, FImageIndex);
  Put32(Record + 4, FSelectedIndex);
  Put32(Record + 8, FStateIndex);
  Put32(Record + 12, FOverlayIndex);
  Record[16] = FCheckboxType;
  Record[17] = static_cast<BYTE>((FChecked ? 1 : 0) + 2 * (FGrayed ? 1 : 0));
  Record[18] = Expanded() ? 1 : 0;
  Put32(Record + 22, FData);
  Put32(Record + 26, static_cast<std::int32_t>(FDataString.size()));
  Put32(Record + 30, static_cast<std::int32_t>(FDataString2.size()));
  int count = Count();
  Put32(Record + 34, count);
  Record[38] = static_cast<BYTE>(text.size());
  std::memcpy(Record + 39, text.data(), text.size());
  std::int32_t size = fcNodeRecordFixed + static_cast<std::int32_t>(text.size());
  Stream->WriteBuffer(&size, 4);
  Stream->WriteBuffer(Record, size);
  if (!FDataString.empty()) Stream->WriteBuffer(FDataString.data(), static_cast<std::int64_t>(FDataString.size()));
  if (!FDataString2.empty()) Stream->WriteBuffer(FDataString2.data(), static_cast<std::int64_t>(FDataString2.size()));
}

// The node, then its descendants in pre-order. Trees nest to any depth, so
// the walk keeps no stack of its own: it follows the links between nodes.
void TfcTreeNode::WriteData(TStream* Stream, BYTE* Record) {
  WriteOwnData(Stream, Record);
  TfcTreeNode* n = GetFirstChild();
  while (n) {
    n->WriteOwnData(Stream, Record);
    if (TfcTreeNode* child = n->GetFirstChild()) {
      n = child;
      continue;
    }
    while (n != this && !n->GetNextSibling()) n = n->Parent();
    n = n == this ? nullptr : n->GetNextSibling();
  }
}

// Form files are not trusted: every size and count must fit the record and
// the bytes that are left, else the stream is refused before anything is
// read past its data. Answers the number of children that follow and the
// expanded flag of the record.
int TfcTreeNode::ReadOwnData(TStream* Stream, BYTE* Record, bool& Expanded) {
  std::int32_t size = 0;
  Stream->ReadBuffer(&size, 4);
  if (size < fcNodeRecordFixed || size > GetSizeOfNodeInfo()) StreamFault();
  Stream->ReadBuffer(Record, size);
  int textLength = Record[38];
  if (size != fcNodeRecordFixed + textLength) StreamFault();
  std::int32_t len1 = Get32(Record + 26), len2 = Get32(Record + 30), children = Get32(Record + 34);
  std::int64_t left = Stream->Size() - Stream->Position();
  if (len1 < 0 || len2 < 0 || children < 0) StreamFault();
  if (static_cast<std::int64_t>(len1) + len2 > left) StreamFault();
  // Each child takes at least its size word and the fixed part of a record.
  if (static_cast<std::int64_t>(children) * (4 + fcNodeRecordFixed) > left - len1 - len2) StreamFault();
  String text(reinterpret_cast<const char*>(Record + 39), static_cast<size_t>(textLength));
  String ds1(static_cast<size_t>(len1), '\0'), ds2(static_cast<size_t>(len2), '\0');
  if (len1 > 0) Stream->ReadBuffer(ds1.data(), len1);
  if (len2 > 0) Stream->ReadBuffer(ds2.data(), len2);
  FDataString = ds1;
  FDataString2 = ds2;
  int image = Get32(Record + 0), selected = Get32(Record + 4), state = Get32(Record + 8), overlay = Get32(Record + 12);
  int data = Get32(Record + 22);
  BYTE kind = Record[16], flags = Record[17];
  Expanded = Record[18] != 0;
  if (kind > 2) StreamFault();
  SetText(text);
  SetImageIndex(image);
  SetSelectedIndex(selected);
  SetStateIndex(state);
  SetOverlayIndex(overlay);
  SetData(data);
  SetCheckboxType(kind);
  SetChecked((flags & 1) != 0);
  SetGrayed((flags & 2) != 0);
  return children;
}

// The node, then its children, each after its own record. Nesting takes no
// stack: the nodes still waiting for children are kept in a list, so a
// stream reads back whatever depth the tree had when it was written.
void TfcTreeNode::ReadData(TStream* Stream, BYTE* Record, int StreamVersion) {
  (void)StreamVersion;
  struct Open {
    TfcTreeNode* Node;
    int Left;  // children still to read
    bool Expanded;
  };
  std::vector<Open> open;
  bool expanded = false;
  open.push_back({this, ReadOwnData(Stream, Record, expanded), expanded});
  while (!open.empty()) {
    Open& top = open.back();
    if (top.Left == 0) {
      // Expanded once the children exist.
      if (TreeView()->StreamExpandedNode()) top.Node->SetExpanded(top.Expanded);
      open.pop_back();
      continue;
    }
    --top.Left;
    TfcTreeNode* child = FOwner->AddChild(top.Node, "");
    const int children = child->ReadOwnData(Stream, Record, expanded);
    open.push_back({child, children, expanded});
  }
}

// ---------------------------------------------------------------------------
// TfcTreeNodes

QUILLA_PUBLISHED(TfcTreeNodes)

TfcTreeNodes::TfcTreeNodes(TfcCustomTreeView* AOwner) : FOwner(AOwner) {}

TfcTreeNodes::~TfcTreeNodes() {
  FDestroying = true;
  Clear();
}

TPersistent* TfcTreeNodes::GetOwner() const { return FOwner; }

int TfcTreeNodes::Count() const {
  return FOwner->HandleAllocated() ? static_cast<int>(TreeView_GetCount(FOwner->Handle())) : 0;
}

TfcTreeNode* TfcTreeNodes::GetNode(HTREEITEM ItemId) const {
  if (!ItemId || !FOwner->HandleAllocated()) return nullptr;
  TVITEM it;
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = ItemId;
  if (!TreeView_GetItem(FOwner->Handle(), &it)) return nullptr;
  return NodeOfParam(it.lParam);
}

TfcTreeNode* TfcTreeNodes::GetFirstNode() const {
  if (!FOwner->HandleAllocated()) return nullptr;
  return GetNode(TreeView_GetRoot(FOwner->Handle()));
}

TfcTreeNode* TfcTreeNodes::Items(int Index) {
  if (Index < 0) throw ETreeViewError("Invalid index");
  TfcTreeNode* found = nullptr;
  if (FCacheNode && std::abs(FCacheIndex - Index) <= 1) {
    if (Index == FCacheIndex) found = FCacheNode;
    else if (Index == FCacheIndex - 1) found = FCacheNode->GetPrev();
    else found = FCacheNode->GetNext();
  } else {
    found = GetFirstNode();
    for (int i = 0; found && i < Index; ++i) found = found->GetNext();
  }
  if (!found) throw ETreeViewError("Invalid index");
  FCacheNode = found;
  FCacheIndex = Index;
  return found;
}

TfcTreeNode* TfcTreeNodes::InternalAdd(TfcTreeNode* Parent, const String& S, int Data) {
  ResetCache();
  HWND h = FOwner->Handle();
  TfcTreeNode* node = FOwner->CreateNode();
  try {
    node->FData = Data;
    node->FText = S;
    node->FInTree = true;
    if (FOwner->FChangeTimer) FOwner->FChangeTimer->SetEnabled(false);
    HTREEITEM item = InsertNodeItem(h, node, Parent ? Parent->FItemId : TVI_ROOT, TVI_LAST);
    if (!item) throw EOutOfResources("Unable to insert an item");
    node->FItemId = item;
    if (Parent) {
      Parent->SetHasChildren(true);
      if (FUpdateCount == 0) {
        TfcTreeNode* shown = Parent;
        while (shown && !shown->IsVisible()) shown = shown->Parent();
        if (shown) shown->InvalidateNode();
      }
    }
    if (!FOwner->MultiSelectCheckboxApplies(node)) node->SetStateIndex(-1);
  } catch (...) {
    if (node->FItemId) {
      // The item goes with the node, and no one hears of its deletion.
      node->FDeleting = true;
    }
    delete node;
    throw;
  }
  return node;
}

TfcTreeNode* TfcTreeNodes::Add(TfcTreeNode* Sibling, const String& S) { return AddObject(Sibling, S, 0); }
TfcTreeNode* TfcTreeNodes::AddObject(TfcTreeNode* Sibling, const String& S, int Data) {
  return InternalAdd(Sibling ? Sibling->Parent() : nullptr, S, Data);
}
TfcTreeNode* TfcTreeNodes::AddChild(TfcTreeNode* Parent, const String& S) { return AddChildObject(Parent, S, 0); }
TfcTreeNode* TfcTreeNodes::AddChildObject(TfcTreeNode* Parent, const String& S, int Data) {
  return InternalAdd(Parent, S, Data);
}

void TfcTreeNodes::Delete(TfcTreeNode* Node) {
  if (!Node) return;
  if (!Node->FItemId && !Node->FDeleting) {
    // On its way: a handler that deletes it again leaves it to this.
    Node->FDeleting = true;
    FOwner->Deletion(Node);
  }
  delete Node;
}

namespace {

// The last node in pre-order: always a leaf.
HTREEITEM LastItem(HWND h) {
  HTREEITEM last = nullptr;
  for (HTREEITEM i = TreeView_GetRoot(h); i; i = TreeView_GetNextSibling(h, i)) last = i;
  while (last) {
    HTREEITEM c = TreeView_GetChild(h, last);
    if (!c) break;
    while (HTREEITEM s = TreeView_GetNextSibling(h, c)) c = s;
    last = c;
  }
  return last;
}

}  // namespace

void TfcTreeNodes::Clear() {
  ResetCache();
  if (!FOwner->HandleAllocated() || Count() == 0) return;
  HWND h = FOwner->Handle();
  const bool wasClearing = FOwner->FClearing;
  FOwner->FClearing = true;
  BeginUpdate();
  try {
    TreeView_SelectItem(h, nullptr);
    if (HTREEITEM root = TreeView_GetRoot(h)) SendMessage(h, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(root));
    // The last node in pre-order, then backwards: always a leaf, so the
    // window never has to move the items that remain. A handler told of a
    // deletion may delete nodes itself (or clear the tree): when the node
    // before is gone, the walk starts again from the last node left.
    TfcCustomTreeView::TNodeWatch n(FOwner, GetNode(LastItem(h)));
    while (n.Node) {
      TfcCustomTreeView::TNodeWatch prev(FOwner, n.Node->GetPrev());
      const bool first = !prev.Node;
      if (!n.Node->FItemId) break;
      TreeView_DeleteItem(h, n.Node->FItemId);
      n.Node = prev.Node ? prev.Node : first ? nullptr : GetNode(LastItem(h));
    }
    ResetCache();
  } catch (...) {
    FOwner->FClearing = wasClearing;
    if (!FDestroying) EndUpdate();
    throw;
  }
  FOwner->FClearing = wasClearing;
  if (!FDestroying) EndUpdate();
}

void TfcTreeNodes::BeginUpdate() {
  if (FUpdateCount++ == 0 && FOwner->HandleAllocated()) SendMessage(FOwner->Handle(), WM_SETREDRAW, FALSE, 0);
}

void TfcTreeNodes::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FOwner->HandleAllocated()) {
    SendMessage(FOwner->Handle(), WM_SETREDRAW, TRUE, 0);
    FOwner->Invalidate();
  }
}

void TfcTreeNodes::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TfcTreeNodes*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  if (src == this) return;
  if (FOwner->HandleAllocated()) {
    HDC dc = GetDC(FOwner->Handle());
    SendMessage(FOwner->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(FOwner->Handle(), dc);
  }
  FOwner->FStreamVersion = 1;
  Clear();
  TMemoryStream s;
  src->WriteData(&s);
  s.SetPosition(0);
  ReadData(&s);
  if (Count() > 0) Items(0)->SetSelected(true);
  FOwner->Invalidate();
}

void TfcTreeNodes::WriteData(TStream* Stream) {
  FOwner->FStreamVersion = 1;
  BYTE record[fcNodeRecordSize];
  std::int32_t n = 0;
  for (TfcTreeNode* r = GetFirstNode(); r; r = r->GetNextSibling()) ++n;
  Stream->WriteBuffer(&n, 4);
  for (TfcTreeNode* r = GetFirstNode(); r; r = r->GetNextSibling()) r->WriteData(Stream, record);
}

void TfcTreeNodes::ReadData(TStream* Stream) {
  BYTE record[fcNodeRecordSize] = {};
  Clear();
  std::int32_t top = 0;
  Stream->ReadBuffer(&top, 4);
  if (top < 0 || static_cast<std::int64_t>(top) * (4 + fcNodeRecordFixed) > Stream->Size() - Stream->Position())
    StreamFault();
  BeginUpdate();
  try {
    for (int i = 0; i < top; ++i) AddChild(nullptr, "")->ReadData(Stream, record, FOwner->FStreamVersion);
  } catch (...) {
    // A refused stream leaves no half-read nodes behind.
    Clear();
    EndUpdate();
    throw;
  }
  EndUpdate();
  FOwner->FStreamVersion = 1;
}

void TfcTreeNodes::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  Filer->DefineProperty(
      "StreamVersion", [this](TReader* r) { FOwner->FStreamVersion = static_cast<int>(r->ReadInteger()); },
      [](TWriter* w) { w->WriteInteger(1); }, true);
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); }, true);
}
