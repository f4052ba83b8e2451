// The tree view control: styles, the window and its re-making, the
// notifications of the window, sorting, image lists and the
// multi-selection settings.
#include "fcTreeView.h"

#include <algorithm>
#include <cstring>

#include "comctl/CommCtrl.h"
#include "fcCommon.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"

namespace {

// The window keeps the node's pointer in the item's lParam. A zero lParam gives a null node, so
// the notification cases below test for null before they use it.
TfcTreeNode* NodeOfParam(LPARAM p) { return reinterpret_cast<TfcTreeNode*>(p); }

// One empty 16 x 16 list serves every tree as its state list: its empty
// images reserve the room in which the tree draws check marks.
struct SharedStateList {
  TCustomImageList* list = nullptr;
  // Counts the living trees: the first constructor creates the list and the last destructor
  // deletes it, so the list exists exactly while a tree does.
  int users = 0;
};
SharedStateList& Shared() {
  static SharedStateList s;
  return s;
}

// Copies at most size - 1 bytes and always ends the text with a zero. A cut never falls inside a
// UTF-8 character: with the bytes 61 C3 A9 and size 3, n starts at 2, s[2] is the continuation
// byte A9, so n drops to 1 and only "a" is copied. Text that fits whole is not shortened.
// LPSTR_TEXTCALLBACK is a marker rather than a buffer and must not be written to.
void CopyText(const String& s, char* out, int size) {
  if (!out || size <= 0 || out == LPSTR_TEXTCALLBACK) return;
  size_t n = std::min<size_t>(s.size(), static_cast<size_t>(size - 1));
  while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}


}  // namespace

QUILLA_IMPLEMENT_CLASS(TfcCustomTreeView)

QUILLA_PUBLISHED(TfcTreeView,
  Republish("ParentColor").Default(false),
  Republish("TabStop").Default(true),
  Property("Ctl3D", &Self::Ctl3D, &Self::SetCtl3D).Default(true),
  Property("ParentCtl3D", &Self::ParentCtl3D, &Self::SetParentCtl3D).Default(true),
  Property("AutoExpand", &Self::AutoExpand, &Self::SetAutoExpand).Default(false),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("ChangeDelay", &Self::ChangeDelay, &Self::SetChangeDelay).Default(0),
  Property("DisableThemes", &Self::DisableThemes, &Self::SetDisableThemes).Default(false),
  Property("DragMode", &Self::DragMode, &Self::SetDragMode).Default(dmManual),
  Property("Images", &Self::Images, &Self::SetImages),
  Property("InactiveFocusColor", &Self::InactiveFocusColor, &Self::SetInactiveFocusColor).Default(clBtnFace),
  Property("Indent", &Self::Indent, &Self::SetIndent),
  Property("Items", &Self::Items, &Self::SetItems),
  Property("LineColor", &Self::LineColor, &Self::SetLineColor).Default(clBtnShadow),
  Property("MultiSelectAttributes", &Self::MultiSelectAttributes, &Self::SetMultiSelectAttributes),
  Property("Options", &Self::Options, &Self::SetOptions).Default(TfcTreeViewOptions::FromBits(1257)),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("RightClickSelects", &Self::RightClickSelects, &Self::SetRightClickSelects).Default(false),
  Property("SortType", &Self::SortType, &Self::SetSortType).Default(fcstNone),
  Property("StateImages", &Self::StateImages, &Self::SetStateImages),
  Property("StreamExpandedNode", &Self::StreamExpandedNode, &Self::SetStreamExpandedNode).Default(false),
  Property("UsePaintBuffering", &Self::UsePaintBuffering, &Self::SetUsePaintBuffering).Default(false),
  Property("OnCalcNodeAttributes", &Self::OnCalcNodeAttributes),
  Property("OnChange", &Self::OnChange),
  Property("OnChanging", &Self::OnChanging),
  Property("OnCollapsed", &Self::OnCollapsed),
  Property("OnCollapsing", &Self::OnCollapsing),
  Property("OnCompare", &Self::OnCompare),
  Property("OnDblClick", &Self::OnDblClick),
  Property("OnDeletion", &Self::OnDeletion),
  Property("OnDrawText", &Self::OnDrawText),
  Property("OnEdited", &Self::OnEdited),
  Property("OnEditing", &Self::OnEditing),
  Property("OnExpanded", &Self::OnExpanded),
  Property("OnExpanding", &Self::OnExpanding),
  Property("OnGetImageIndex", &Self::OnGetImageIndex),
  Property("OnGetSelectedIndex", &Self::OnGetSelectedIndex),
  Property("OnMouseDown", &Self::OnMouseDown),
  Property("OnMouseMove", &Self::OnMouseMove),
  Property("OnMouseUp", &Self::OnMouseUp),
  Property("OnToggleCheckbox", &Self::OnToggleCheckbox))

TfcCustomTreeView::TfcCustomTreeView(TComponent* AOwner)
    : TWinControl(AOwner),
      FTreeNodes(std::make_unique<TfcTreeNodes>(this)),
      FCanvas(std::make_unique<TfcCanvas>()),
      FMultiSelectAttributes(std::make_unique<TfcTVMultiSelectAttributes>(this)),
      FImageChangeLink(std::make_unique<TChangeLink>()),
      FStateChangeLink(std::make_unique<TChangeLink>()) {
  FCanvas->SetControl(this);
  // Both links lead to the same handler, since ApplyImageLists hands both lists to the window
  // again whichever of them changed.
  FImageChangeLink->OnChange = TNotifyEvent(this, &TfcCustomTreeView::ImageListChange);
  FStateChangeLink->OnChange = TNotifyEvent(this, &TfcCustomTreeView::ImageListChange);
  SetBounds(Left(), Top(), 121, 97);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  // IsRowInView takes this width off the control's height twice, for the upper and the lower
  // border.
  FBorderWidth = GetSystemMetrics(SM_CXBORDER);
  // The old value of the counter is tested, so only the step from 0 to 1 creates the list.
  if (Shared().users++ == 0) Shared().list = new TCustomImageList(nullptr, 16, 16);
}

// The window must go before FTreeNodes, because WMDestroy walks the node list to free the nodes.
// The change links are taken off last, since an image list can outlive the tree and would
// otherwise keep a pointer to a freed link.
TfcCustomTreeView::~TfcCustomTreeView() {
  HideHintWindow();
  FMultiSelectList.clear();
  if (HandleAllocated()) {
    // Makes WMDestroy silent, so no OnDeletion handler runs for a tree that is half destroyed.
    FDestroyingWindow = true;
    DestroyHandle();
  }
  FTreeNodes.reset();
  FSavedNodes.reset();
  FreePaintBuffer();
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  if (FStateImages) FStateImages->UnRegisterChanges(FStateChangeLink.get());
  if (--Shared().users == 0) {
    delete Shared().list;
    Shared().list = nullptr;
  }
}

TCustomImageList* TfcCustomTreeView::SharedStateList() { return Shared().list; }

TfcTreeNode* TfcCustomTreeView::CreateNode() { return new TfcTreeNode(FTreeNodes.get()); }

// ---------------------------------------------------------------------------
// Window

void TfcCustomTreeView::CreateParams(TCreateParams& Params) {
  // The common controls must be registered before CreateSubClass can build on the WC_TREEVIEW
  // class.
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, WC_TREEVIEW);
  // The border is either the sunken client edge or a plain line, never both. It is settled here
  // only, which is why changes of BorderStyle and Ctl3D make the window anew.
  if (FBorderStyle == bsSingle) {
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  if (FOptions.Contains(tvoShowLines)) Params.Style |= TVS_HASLINES;
  if (FOptions.Contains(tvoShowRoot)) Params.Style |= TVS_LINESATROOT;
  if (FOptions.Contains(tvoShowButtons)) Params.Style |= TVS_HASBUTTONS;
  // Labels can be edited only if the option asks for it and the tree is not read-only. SetOptions
  // and SetReadOnly keep the same rule for a living window.
  if (FOptions.Contains(tvoEditText) && !FReadOnly) Params.Style |= TVS_EDITLABELS;
  if (FOptions.Contains(tvoHideSelection)) Params.Style |= TVS_SHOWSELALWAYS;
  if (FOptions.Contains(tvoRowSelect)) Params.Style |= TVS_FULLROWSELECT;
  // Without automatic dragging the window reports no drag start; its own
  // tooltips are off.
  if (FDragMode == dmManual) Params.Style |= TVS_DISABLEDRAGDROP;
  Params.Style |= TVS_NOTOOLTIPS | TVS_CHECKBOXES;
  if (FOptions.Contains(tvoHotTrack)) Params.Style |= TVS_TRACKSELECT;
  if (FAutoExpand) Params.Style |= TVS_SINGLEEXPAND;
  // Without these class styles a change of size does not repaint the whole client area, which
  // reduces flicker.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Brings a new window to the state held in the fields. Colours, font, indent and image lists are
// sent first, then the nodes that DestroyWnd saved are read back, and last the top item and the
// selection, which need the nodes to exist.
void TfcCustomTreeView::CreateWnd() {
  FDestroyingWindow = false;
  TWinControl::CreateWnd();
  SendMessage(FHandle, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Color())));
  SendMessage(FHandle, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Font()->Color())));
  SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 0);
  // FSavedIndent is -1 unless DestroyWnd stored the indent of the previous window. A first window
  // therefore gets FIndent.
  SendMessage(FHandle, TVM_SETINDENT, static_cast<WPARAM>(FSavedIndent >= 0 ? FSavedIndent : FIndent), 0);
  FSavedIndent = -1;
  ApplyImageLists();
  if (FSavedNodes) {
    // The stream is moved to a local, so FSavedNodes is empty from here on and the memory is freed
    // even if reading throws.
    std::unique_ptr<TMemoryStream> saved = std::move(FSavedNodes);
    saved->SetPosition(0);
    FTreeNodes->ReadData(saved.get());
    if (FTreeNodes->Count() > 0) {
      // The saved positions are absolute indexes and are clamped to the nodes actually read: with
      // a saved top of 12 and 10 nodes, node 9 becomes the top item.
      SetTopItem(FTreeNodes->Items(std::min(FSavedTop, FTreeNodes->Count() - 1)));
      // An index of -1 records that nothing was selected, and then no selection is made.
      if (FSavedSelected >= 0) SetSelected(FTreeNodes->Items(std::min(FSavedSelected, FTreeNodes->Count() - 1)));
    }
    FSavedTop = FSavedSelected = 0;
  }
  SetStyleBit(TVS_SHOWSELALWAYS, true);
}

// Saves the nodes, the top item and the selection before the inherited call, because all of them
// are asked of the window. Nothing is saved when the component itself is being destroyed or the
// tree is empty. FDestroyingWindow stays set until CreateWnd clears it.
void TfcCustomTreeView::DestroyWnd() {
  FDestroyingWindow = true;
  if (!ComponentState().Contains(csDestroying) && FTreeNodes->Count() > 0) {
    FSavedNodes = std::make_unique<TMemoryStream>();
    FTreeNodes->WriteData(FSavedNodes.get());
    TfcTreeNode* top = TopItem();
    TfcTreeNode* sel = Selected();
    FSavedTop = top ? top->AbsoluteIndex() : 0;
    FSavedSelected = sel ? sel->AbsoluteIndex() : -1;
  }
  // Indent() can ask the window only while the handle exists, so this comes before the inherited
  // DestroyWnd.
  FSavedIndent = Indent();
  TWinControl::DestroyWnd();
}

// The window goes: every node goes with it, silently while the window is
// only re-made (its nodes wait in the memory stream).
void TfcCustomTreeView::WMDestroy(TMessage& Message) {
  bool silent = FDestroyingWindow || ComponentState().Contains(csDestroying);
  // The nodes are gathered before the first one is changed, because the loops below detach and
  // free them and could not walk the tree at the same time.
  std::vector<TfcTreeNode*> nodes;
  for (TfcTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->GetNext()) nodes.push_back(n);
  FTreeNodes->ResetCache();
  // While this is set, CNNotify ignores selection changes, so OnChanging and OnChange are not
  // called with nodes that are about to be freed.
  FClearing = true;
  // Every node leaves its item first, so that the handlers told of the
  // deletions below can neither delete a node twice nor reach an item.
  for (TfcTreeNode* n : nodes) {
    TVITEM it;
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = n->FItemId;
    // With a zero lParam, the TVN_DELETEITEM that the window later sends for this item finds no
    // node and does nothing.
    it.lParam = 0;
    TreeView_SetItem(FHandle, &it);
    n->FItemId = nullptr;
    n->FDeleting = true;
  }
  if (!silent)
    for (TfcTreeNode* n : nodes) Deletion(n);
  for (TfcTreeNode* n : nodes) delete n;
  FClearing = false;
  FMultiSelectList.clear();
  // The inherited handling comes last, while the loops above still need the window for
  // TreeView_SetItem.
  TWinControl::Dispatch(Message);
}

// Without a window this does nothing: the callers have stored their value in a field, and
// CreateParams reads it when the window is made. An unchanged style is not written, which spares
// the window the style change messages.
void TfcCustomTreeView::SetStyleBit(DWORD bit, bool on) {
  if (!HandleAllocated()) return;
  DWORD s = static_cast<DWORD>(GetWindowLong(FHandle, GWL_STYLE));
  DWORD n = on ? (s | bit) : (s & ~bit);
  if (n != s) SetWindowLong(FHandle, GWL_STYLE, static_cast<LONG>(n));
}

void TfcCustomTreeView::SetOptions(TfcTreeViewOptions Value) {
  if (FOptions == Value) return;
  TfcTreeViewOptions old = FOptions;
  FOptions = Value;
  if (!HandleAllocated()) return;
  // Compares the membership of one option in the old and the new set, so only the style bits whose
  // option really changed are touched.
  auto changed = [&](TfcTreeViewOption o) { return old.Contains(o) != Value.Contains(o); };
  if (changed(tvoRowSelect)) SetStyleBit(TVS_FULLROWSELECT, Value.Contains(tvoRowSelect));
  if (changed(tvoShowRoot)) SetStyleBit(TVS_LINESATROOT, Value.Contains(tvoShowRoot));
  if (changed(tvoShowLines)) SetStyleBit(TVS_HASLINES, Value.Contains(tvoShowLines));
  if (changed(tvoShowButtons)) SetStyleBit(TVS_HASBUTTONS, Value.Contains(tvoShowButtons));
  if (changed(tvoHideSelection)) SetStyleBit(TVS_SHOWSELALWAYS, !Value.Contains(tvoHideSelection));
  if (changed(tvoHotTrack)) SetStyleBit(TVS_TRACKSELECT, Value.Contains(tvoHotTrack));
  // Turning the option on has no visible effect while the tree is read-only. SetReadOnly(false)
  // sets the bit later.
  if (changed(tvoEditText)) SetStyleBit(TVS_EDITLABELS, Value.Contains(tvoEditText) && !FReadOnly);
  Invalidate();
}

void TfcCustomTreeView::SetAutoExpand(bool Value) {
  FAutoExpand = Value;
  SetStyleBit(TVS_SINGLEEXPAND, Value);
}

void TfcCustomTreeView::SetDragMode(TDragMode Value) {
  FDragMode = Value;
  // Only dmManual switches the window's own drag start off, the same choice as in CreateParams.
  SetStyleBit(TVS_DISABLEDRAGDROP, Value == dmManual);
}

void TfcCustomTreeView::SetReadOnly(bool Value) {
  FReadOnly = Value;
  // Without tvoEditText the bit is off already and must stay off, whatever the read-only state.
  if (FOptions.Contains(tvoEditText)) SetStyleBit(TVS_EDITLABELS, !Value);
}

void TfcCustomTreeView::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

// A timer that is already running keeps its interval. The new delay counts from the next change of
// selection.
void TfcCustomTreeView::SetChangeDelay(int Value) { FChangeDelay = Value; }

void TfcCustomTreeView::SetInactiveFocusColor(TColor Value) {
  if (FInactiveFocusColor == Value) return;
  FInactiveFocusColor = Value;
  Invalidate();
}

void TfcCustomTreeView::SetLineColor(TColor Value) {
  if (FLineColor == Value) return;
  FLineColor = Value;
  Invalidate();
}

// The window's value wins while there is a window. It is copied to FIndent, so the last known
// indent can still be read afterwards.
int TfcCustomTreeView::Indent() {
  if (HandleAllocated()) FIndent = static_cast<int>(SendMessage(FHandle, TVM_GETINDENT, 0, 0));
  return FIndent;
}

// The control raises an indent below its minimum to that minimum, so Indent() may then return more
// than Value.
void TfcCustomTreeView::SetIndent(int Value) {
  FIndent = Value;
  if (HandleAllocated()) SendMessage(FHandle, TVM_SETINDENT, static_cast<WPARAM>(Value), 0);
}

void TfcCustomTreeView::CMColorChanged(TMessage& Message) {
  TWinControl::Dispatch(Message);
  // The new window gets the colour in CreateWnd. The nodes, the top item and the selection travel
  // through the stream that DestroyWnd writes.
  if (HandleAllocated()) RecreateWnd();
}

// Font and text colour can be sent to the living window, so unlike a change of colour this does
// not re-make it.
void TfcCustomTreeView::CMFontChanged(TMessage& Message) {
  TWinControl::Dispatch(Message);
  if (HandleAllocated()) {
    SendMessage(FHandle, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(Font()->Color())));
    SendMessage(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 0);
  }
}

void TfcCustomTreeView::CMCtl3DChanged(TMessage& Message) {
  TWinControl::Dispatch(Message);
  // Ctl3D only chooses between the two kinds of single border, so a tree without a border keeps
  // its window.
  if (HandleAllocated() && FBorderStyle == bsSingle) RecreateWnd();
}

// ---------------------------------------------------------------------------
// Image lists

void TfcCustomTreeView::ApplyImageLists() {
  if (!HandleAllocated()) return;
  TreeView_SetImageList(FHandle, FImages ? FImages->Handle() : nullptr, TVSIL_NORMAL);
  // The program's own state list comes first. Without one the shared empty list keeps the room for
  // the check marks.
  TCustomImageList* state = FStateImages ? FStateImages : Shared().list;
  TreeView_SetImageList(FHandle, state ? state->Handle() : nullptr, TVSIL_STATE);
}

void TfcCustomTreeView::ReapplyStateImages() {
  if (!HandleAllocated()) return;
  for (TfcTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->GetNext()) {
    // The index of the state image sits in bits 12 to 15 of the item state: a masked state of
    // 0x2000 shifted by 12 gives 2.
    int shown = static_cast<int>(TreeView_GetItemState(FHandle, n->FItemId, TVIS_STATEIMAGEMASK) >> 12);
    // The window has no negative index, so a node with a negative FStateIndex should show 0. Only
    // nodes that differ are set again, which avoids needless repainting.
    if (shown != (n->FStateIndex < 0 ? 0 : n->FStateIndex)) n->SetStateIndex(n->FStateIndex);
  }
}

// The link is taken off the old list before the pointer changes, or that list would go on
// reporting its changes to this tree. FreeNotification has the new list announce its end, which
// Notification turns into SetImages(nullptr).
void TfcCustomTreeView::SetImages(TCustomImageList* Value) {
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink.get());
    FImages->FreeNotification(this);
  }
  ApplyImageLists();
  ReapplyStateImages();
}

void TfcCustomTreeView::SetStateImages(TCustomImageList* Value) {
  if (FStateImages) FStateImages->UnRegisterChanges(FStateChangeLink.get());
  FStateImages = Value;
  if (FStateImages) {
    FStateImages->RegisterChanges(FStateChangeLink.get());
    FStateImages->FreeNotification(this);
    ApplyImageLists();
  } else {
    ApplyImageLists();
    // When the list is taken away the window is made anew, and CreateWnd then applies the shared
    // list to it and reads the nodes back.
    if (HandleAllocated()) RecreateWnd();
  }
}

// The list's handle may be another one after a change, so the lists are handed over again before
// the repaint.
void TfcCustomTreeView::ImageListChange(TObject*) {
  ApplyImageLists();
  Invalidate();
}

void TfcCustomTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Going through the setters also makes the window let go of the list. Both tests are made,
  // because one list may serve as both images and state images.
  if (AComponent == FImages) SetImages(nullptr);
  if (AComponent == FStateImages) SetStateImages(nullptr);
}

// ---------------------------------------------------------------------------
// Selection, nodes at points

TfcTreeNode* TfcCustomTreeView::Selected() {
  if (!HandleAllocated()) return nullptr;
  return FTreeNodes->GetNode(TreeView_GetSelection(FHandle));
}

// A null Value clears the selection.
void TfcCustomTreeView::SetSelected(TfcTreeNode* Value) {
  TreeView_SelectItem(Handle(), Value ? Value->FItemId : nullptr);
}

TfcTreeNode* TfcCustomTreeView::TopItem() {
  if (!HandleAllocated()) return nullptr;
  return FTreeNodes->GetNode(TreeView_GetNextItem(FHandle, nullptr, TVGN_FIRSTVISIBLE));
}

void TfcCustomTreeView::SetTopItem(TfcTreeNode* Value) {
  if (HandleAllocated() && Value && Value->FItemId)
    SendMessage(FHandle, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(Value->FItemId));
}

// The window's drop highlight, or the drop target kept while the mouse is
// outside the tree during a drag.
TfcTreeNode* TfcCustomTreeView::DropTarget() {
  // The highlight of the window is asked first. FLastDropTarget counts only when the window shows
  // no highlight.
  TfcTreeNode* node =
      HandleAllocated() ? FTreeNodes->GetNode(TreeView_GetNextItem(FHandle, nullptr, TVGN_DROPHILITE)) : nullptr;
  return node ? node : FLastDropTarget;
}

void TfcCustomTreeView::SetDropTarget(TfcTreeNode* Value) {
  // The kept target is dropped with every new setting, so DropTarget() cannot return an old node
  // after the highlight was cleared with null.
  FLastDropTarget = nullptr;
  SendMessage(Handle(), TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(Value ? Value->FItemId : nullptr));
}

// X and Y are client coordinates. The result is null where the window finds no item, for example
// below the last row.
TfcTreeNode* TfcCustomTreeView::GetNodeAt(int X, int Y) {
  if (!HandleAllocated()) return nullptr;
  TVHITTESTINFO hit;
  hit.pt = POINT{X, Y};
  HTREEITEM h = TreeView_HitTest(FHandle, &hit);
  return h ? FTreeNodes->GetNode(h) : nullptr;
}

THitTests TfcCustomTreeView::HitTestAt(int X, int Y) {
  TVHITTESTINFO hit;
  hit.pt = POINT{X, Y};
  TreeView_HitTest(Handle(), &hit);
  THitTests r = HitTestsOf(hit.flags);
  // A node whose text takes the place of its image is hit on its label there.
  if (TfcTreeNode* n = hit.hItem ? FTreeNodes->GetNode(hit.hItem) : nullptr; n && FImages && n->ImageIndex() == -2) {
    // With the label's text from x = 40 to 90, a hit at 45 reported as htOnIcon becomes htOnLabel,
    // while a hit at 30 keeps the window's answer.
    TRect t = n->DisplayRect(true);
    if (X >= t.left && X < t.right && r.Contains(htOnIcon)) {
      r >> htOnIcon;
      r << htOnLabel;
    }
  }
  return r;
}

// Walks the nodes without a parent only; what lies below them is left to Expand(true). The watch
// is needed because expanding can run handlers of the program.
void TfcCustomTreeView::FullExpand() {
  TNodeWatch n(this, FTreeNodes->GetFirstNode());
  while (n.Node) {
    n.Node->Expand(true);
    // A handler that deleted the node ends the walk.
    n.Node = n.Node ? n.Node->GetNextSibling() : nullptr;
  }
  // Nodes whose state image in the window no longer matches their FStateIndex get it back.
  ReapplyStateImages();
}

bool TfcCustomTreeView::IsEditing() {
  HWND edit = HandleAllocated() ? TreeView_GetEditControl(FHandle) : nullptr;
  // The edit control must also be visible: one that exists but is hidden does not count as
  // editing.
  return edit && IsWindowVisible(edit);
}

void TfcCustomTreeView::InvalidateRowOf(TfcTreeNode* Node, bool Erase) {
  // Between the start and the end of an update nothing is invalidated here.
  if (!HandleAllocated() || !Node || !Node->FItemId || FTreeNodes->UpdateCount() > 0) return;
  RECT rc{};
  // The rectangle is that of the whole row, not just of the label. The call fails for an item
  // under a collapsed parent, and then there is nothing to repaint.
  if (TreeView_GetItemRect(FHandle, Node->FItemId, &rc, FALSE)) InvalidateRect(FHandle, &rc, Erase);
}

// ---------------------------------------------------------------------------
// Sorting

int TfcCustomTreeView::CompareNodes(TfcTreeNode* Node1, TfcTreeNode* Node2, int Data) {
  int result = 0;
  // An OnCompare handler replaces the text comparison completely. If it leaves the result alone,
  // the nodes count as equal.
  if (Assigned(OnCompare)) OnCompare(this, Node1, Node2, Data, result);
  else result = AnsiCompareStr(Node1->Text(), Node2->Text());
  return result;
}

namespace {
// The callback the window calls during a sort: a and b are the lParam values of two items, the
// third value is the tree that CustomSortChildren passed. An item without a node compares as
// equal.
int CompareThroughTree(LPARAM a, LPARAM b, LPARAM tree) {
  TfcTreeNode* x = NodeOfParam(a);
  TfcTreeNode* y = NodeOfParam(b);
  if (!x || !y) return 0;
  return reinterpret_cast<TfcCustomTreeView*>(tree)->CompareNodesFor(x, y);
}
}  // namespace

// Once a handler deleted a node during the sort, the nodes the window still
// names may be gone: they are not compared (nor handed to a handler) again.
int TfcCustomTreeView::CompareNodesFor(TfcTreeNode* a, TfcTreeNode* b) {
  // ForgetNode raises FForgotten with each node it drops. If the sort began at 5 and a handler
  // deletes a node, the counter is 6 and each further comparison returns 0 without touching the
  // nodes.
  if (FSorting && FForgotten != FSortStart) return 0;
  return CompareNodes(a, b, 0);
}

// Sorts the direct children of Parent. With a SortProc of the caller, Data is passed on to it;
// without one Data is ignored, and the tree itself goes along so that CompareThroughTree can reach
// CompareNodesFor.
bool TfcCustomTreeView::CustomSortChildren(HTREEITEM Parent, PFNTVCOMPARE SortProc, LPARAM Data) {
  if (!HandleAllocated()) return false;
  TVSORTCB cb;
  cb.hParent = Parent;
  cb.lpfnCompare = SortProc ? SortProc : CompareThroughTree;
  cb.lParam = SortProc ? Data : reinterpret_cast<LPARAM>(this);
  FTreeNodes->ResetCache();
  // The former values are kept because a compare handler may start another sort. When the inner
  // sort ends, the outer one goes on with its own starting count.
  const bool wasSorting = FSorting;
  const std::uint64_t wasStart = FSortStart;
  FSorting = true;
  FSortStart = FForgotten;
  LRESULT sorted = 0;
  try {
    sorted = SendMessage(FHandle, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&cb));
  } catch (...) {
    // An exception from a compare handler must not leave FSorting set, or CompareNodesFor would
    // treat later calls as part of a sort that is over.
    FSorting = wasSorting;
    FSortStart = wasStart;
    throw;
  }
  FSorting = wasSorting;
  FSortStart = wasStart;
  return sorted != 0;
}

bool TfcCustomTreeView::CustomSort(PFNTVCOMPARE SortProc, LPARAM Data) {
  return CustomSortChildren(TVI_ROOT, SortProc, Data);
}

// Sorts the top level first, then the children of each node that has any. The next node is asked
// for only after the present one's children are sorted, so the walk follows the new order. A
// handler that deletes the current node ends it.
bool TfcCustomTreeView::AlphaSort() {
  if (!HandleAllocated()) return false;
  bool result = CustomSort(nullptr, 0);
  TNodeWatch n(this, FTreeNodes->GetFirstNode());
  while (n.Node) {
    if (n.Node->HasChildren()) n.Node->AlphaSort();
    n.Node = n.Node ? n.Node->GetNext() : nullptr;
  }
  // Tells only whether the top level was sorted; the results of the lower levels are not gathered.
  return result;
}

void TfcCustomTreeView::SetSortType(TfcSortType Value) {
  if (FSortType == Value) return;
  FSortType = Value;
  // Sorting by data needs an OnCompare handler, because without one CompareNodes would compare the
  // texts. The other kinds also use the handler when there is one.
  if (Value == fcstText || Value == fcstBoth || (Value == fcstData && Assigned(OnCompare))) AlphaSort();
}

// ---------------------------------------------------------------------------
// Notifications

bool TfcCustomTreeView::CanEdit(TfcTreeNode* Node) {
  // Without a handler the answer is yes. CanChange, CanCollapse and CanExpand start the same way.
  bool allow = true;
  if (Assigned(OnEditing)) OnEditing(this, Node, allow);
  return allow;
}
bool TfcCustomTreeView::CanChange(TfcTreeNode* Node) {
  bool allow = true;
  if (Assigned(OnChanging)) OnChanging(this, Node, allow);
  return allow;
}
bool TfcCustomTreeView::CanCollapse(TfcTreeNode* Node) {
  bool allow = true;
  if (Assigned(OnCollapsing)) OnCollapsing(this, Node, allow);
  // The edit is ended only if the handler allowed the collapse. Ending it makes this answer false,
  // so the first attempt closes the editor and a second one collapses the node.
  return allow && !EditEndedFor(Node);
}
// Cancels the label edit if the selected node is Node itself or lies below it, and tells whether
// it did so. An edit elsewhere in the tree is left alone.
bool TfcCustomTreeView::EditEndedFor(TfcTreeNode* Node) {
  if (!IsEditing()) return false;
  TfcTreeNode* sel = Selected();
  if (!sel || (sel != Node && !sel->HasAsParent(Node))) return false;
  sel->EndEdit(false);
  return true;
}
bool TfcCustomTreeView::CanExpand(TfcTreeNode* Node) {
  bool allow = true;
  if (Assigned(OnExpanding)) OnExpanding(this, Node, allow);
  return allow && !EditEndedFor(Node);
}
void TfcCustomTreeView::Change(TfcTreeNode* Node) {
  if (Assigned(OnChange)) OnChange(this, Node);
}
void TfcCustomTreeView::Collapsed(TfcTreeNode* Node) {
  if (Assigned(OnCollapsed)) OnCollapsed(this, Node);
}
void TfcCustomTreeView::Deletion(TfcTreeNode* Node) {
  if (Assigned(OnDeletion)) OnDeletion(this, Node);
}
void TfcCustomTreeView::Edited(TfcTreeNode* Node, String& S) {
  if (Assigned(OnEdited)) OnEdited(this, Node, S);
}
void TfcCustomTreeView::Expanded(TfcTreeNode* Node) {
  if (Assigned(OnExpanded)) OnExpanded(this, Node);
}
void TfcCustomTreeView::DoGetImageIndex(TfcTreeNode* Node) {
  if (Assigned(OnGetImageIndex)) OnGetImageIndex(this, Node);
}
void TfcCustomTreeView::DoGetSelectedIndex(TfcTreeNode* Node) {
  if (Assigned(OnGetSelectedIndex)) OnGetSelectedIndex(this, Node);
}
void TfcCustomTreeView::DoToggleCheckbox(TfcTreeNode* Node) {
  if (Assigned(OnToggleCheckbox)) OnToggleCheckbox(this, Node);
}
void TfcCustomTreeView::DoCalcNodeAttributes(TfcTreeNode* Node, TfcItemStates State) {
  if (Assigned(OnCalcNodeAttributes)) OnCalcNodeAttributes(this, Node, State);
}
void TfcCustomTreeView::DoDrawText(TfcTreeNode* Node, TRect ARect, TfcItemStates AItemState, bool& DefaultDrawing) {
  if (Assigned(OnDrawText)) OnDrawText(this, Node, ARect, AItemState, DefaultDrawing);
}

void TfcCustomTreeView::ChangeTimerTick(TObject*) {
  // The timer serves once per change. It is stopped and FChangeNode is emptied before Change runs,
  // so a handler that selects another node can start a new delay without having it wiped out here.
  FChangeTimer->SetEnabled(false);
  TfcTreeNode* node = FChangeNode;
  FChangeNode = nullptr;
  Change(node);
}

// The watches of a tree form a stack: each joins it while it lives.
TfcCustomTreeView::TNodeWatch::TNodeWatch(TfcCustomTreeView* Tree, TfcTreeNode* ANode)
    : Node(ANode), FTree(Tree), FOuter(Tree->FWatches) {
  // Watches must end in the reverse order of their beginning, since the destructor simply puts the
  // outer one back on top. Use them as local variables only.
  Tree->FWatches = this;
}

TfcCustomTreeView::TNodeWatch::~TNodeWatch() { FTree->FWatches = FOuter; }

// Removes each reference the tree keeps to a node that is going away. A new field that holds a
// node must be cleared here too, or it would point to freed memory.
void TfcCustomTreeView::ForgetNode(TfcTreeNode* Node) {
  // Tells a running sort that its nodes may be gone; CompareNodesFor compares this count with the
  // one at its start.
  ++FForgotten;
  // The whole stack is searched, because nested handlers may have several watches on the same
  // node.
  for (TNodeWatch* w = FWatches; w; w = w->FOuter)
    if (w->Node == Node) w->Node = nullptr;
  if (FDragNode == Node) FDragNode = nullptr;
  if (FLastDropTarget == Node) FLastDropTarget = nullptr;
  // The list is searched only for nodes that carry the flag, so flag and list must always be
  // changed together.
  if (Node->FMultiSelected) {
    if (FAnchor == Node) FAnchor = nullptr;
    FMultiSelectList.erase(std::remove(FMultiSelectList.begin(), FMultiSelectList.end(), Node), FMultiSelectList.end());
  }
  if (FAnchor == Node) FAnchor = nullptr;
  if (FPressNode == Node) FPressNode = nullptr;
  if (FPressSelected == Node) FPressSelected = nullptr;
  if (FRightClickNode == Node) FRightClickNode = nullptr;
  if (FEditingNode == Node) FEditingNode = nullptr;
  if (FChangeNode == Node) FChangeNode = nullptr;
  if (F3DNode == Node) {
    F3DNode = nullptr;
    F3DPressed = false;
  }
  if (FHintNode == Node) {
    HideHintWindow();
    FHintNode = nullptr;
  }
}

void TfcCustomTreeView::CNNotify(TWMNotify& Message) {
  NMHDR* h = Message.NMHdr;
  // Zero lets the window go on. In the cases that ask for permission, TRUE refuses the action.
  Message.Result = 0;
  if (!h) return;
  auto* nm = reinterpret_cast<NMTREEVIEW*>(h);
  switch (h->code) {
    case TVN_SELCHANGING:
      if (!FClearing) Message.Result = CanChange(NodeOfParam(nm->itemNew.lParam)) ? FALSE : TRUE;
      break;
    case TVN_SELCHANGED:
      if (FClearing) break;
      // Each new selection restarts the timer, so only the last one is reported. With a delay of
      // 200 ms and changes at 0, 100 and 150 ms, OnChange comes once, at about 350 ms.
      if (FChangeDelay > 0) {
        if (!FChangeTimer) {
          FChangeTimer = std::make_unique<TTimer>(nullptr);
          FChangeTimer->SetEnabled(false);
          FChangeTimer->OnTimer = TNotifyEvent(this, &TfcCustomTreeView::ChangeTimerTick);
        }
        FChangeTimer->SetEnabled(false);
        FChangeTimer->SetInterval(static_cast<unsigned>(FChangeDelay));
        FChangeNode = NodeOfParam(nm->itemNew.lParam);
        FChangeTimer->SetEnabled(true);
      } else {
        Change(NodeOfParam(nm->itemNew.lParam));
      }
      break;
    case TVN_GETDISPINFO: {
      auto* di = reinterpret_cast<NMTVDISPINFO*>(h);
      // The handlers asked for the images may delete the node.
      TNodeWatch node(this, NodeOfParam(di->item.lParam));
      if (!node.Node) break;
      // The text is fetched before the image handlers run, since they may delete the node. The
      // copy is limited to the size of the window's buffer.
      if (di->item.mask & TVIF_TEXT) CopyText(GetDisplayText(node.Node), di->item.pszText, di->item.cchTextMax);
      if (di->item.mask & TVIF_IMAGE) {
        DoGetImageIndex(node.Node);
        // The handler answers by setting the node's image index, which is why the field is read
        // only after the call. A node deleted meanwhile gets no image.
        di->item.iImage = node.Node ? node.Node->FImageIndex : I_IMAGENONE;
      }
      if ((di->item.mask & TVIF_SELECTEDIMAGE) && node.Node) {
        DoGetSelectedIndex(node.Node);
        di->item.iSelectedImage = node.Node ? node.Node->FSelectedIndex : I_IMAGENONE;
      }
      break;
    }
    case TVN_SETDISPINFO: {
      auto* di = reinterpret_cast<NMTVDISPINFO*>(h);
      if (TfcTreeNode* node = NodeOfParam(di->item.lParam); node && (di->item.mask & TVIF_TEXT) && di->item.pszText)
        node->SetText(di->item.pszText);
      break;
    }
    case TVN_ITEMEXPANDING: {
      // With FExpandingSelf set, the window proceeds unasked and no expanding or collapsing event
      // is raised.
      if (FExpandingSelf) break;
      TfcTreeNode* node = NodeOfParam(nm->itemNew.lParam);
      if (!node) break;
      bool ok = nm->action == TVE_EXPAND ? CanExpand(node) : CanCollapse(node);
      Message.Result = ok ? FALSE : TRUE;
      break;
    }
    case TVN_ITEMEXPANDED: {
      if (FExpandingSelf) break;
      TfcTreeNode* node = NodeOfParam(nm->itemNew.lParam);
      if (!node) break;
      if (nm->action == TVE_EXPAND) Expanded(node);
      else Collapsed(node);
      break;
    }
    case TVN_DELETEITEM: {
      TfcTreeNode* node = NodeOfParam(nm->itemOld.lParam);
      if (!node) break;
      // The item is going, so the node must not use its handle any more, least of all in the
      // handlers called below.
      node->FItemId = nullptr;
      // A deletion stops a delayed OnChange that is still waiting, whichever node it was for.
      if (FChangeTimer) FChangeTimer->SetEnabled(false);
      if (node->FDeleting) {
        // Freed by the program: it is on its way already.
        if (!FDestroyingWindow) Deletion(node);
        break;
      }
      // The item is going without the program having freed its node. While the window is being
      // destroyed the node is freed directly and without OnDeletion; otherwise the node list
      // deletes it.
      if (FDestroyingWindow) {
        node->FDeleting = true;
        delete node;
      } else {
        FTreeNodes->Delete(node);
      }
      break;
    }
    case TVN_BEGINDRAG:
      FDragStarted = true;
      FDragNode = NodeOfParam(nm->itemNew.lParam);
      break;
    case TVN_BEGINLABELEDIT: {
      auto* di = reinterpret_cast<NMTVDISPINFO*>(h);
      TNodeWatch node(this, NodeOfParam(di->item.lParam));
      // No label is edited while the tree is dragged.
      if (!node.Node || Dragging() || !CanEdit(node.Node) || !node.Node) {
        Message.Result = TRUE;
        break;
      }
      FEditingNode = node.Node;
      // WMKillFocus uses this mark to tell the loss of focus to the label editor from any other.
      FEditJustBegun = true;
      break;
    }
    case TVN_ENDLABELEDIT: {
      auto* di = reinterpret_cast<NMTVDISPINFO*>(h);
      TNodeWatch node(this, NodeOfParam(di->item.lParam));
      // The edit control goes: its keys no longer come to the tree, and the
      // edit is over whether it was accepted or cancelled.
      FEditHandle = nullptr;
      FEditingNode = nullptr;
      // The text is null when the edit was cancelled; then neither OnEdited nor SetText is called.
      if (!node.Node || !di->item.pszText) break;
      // A copy of its own lets the OnEdited handler change the text before it goes into the node.
      String s = di->item.pszText;
      Edited(node.Node, s);
      if (node.Node) node.Node->SetText(s);
      Message.Result = FALSE;  // the node keeps its text; the window asks for it
      break;
    }
    case NM_CUSTOMDRAW:
      Message.Result = CustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(h));
      break;
    case NM_RCLICK: {
      TPoint p;
      // This notification carries no position, so the place of the click is taken from the cursor
      // and turned into client coordinates.
      CursorPosition(p);
      p = ScreenToClient(p);
      FRightClickNode = GetNodeAt(p.x, p.y);
      if (FRightClickNode) {
        if (FRightClickSelects) FRightClickNode->SetSelected(true);
        else FRightClickNode->InvalidateNode();
      }
      Invalidate();
      // The window then asks for the context menu as usual.
      Message.Result = 0;
      break;
    }
    case NM_CLICK:
      Click();
      break;
    default:
      break;
  }
}

void TfcCustomTreeView::WMKillFocus(TMessage& Message) {
  TWinControl::Dispatch(Message);
  // The label editor takes the focus when editing begins: its keys come to
  // the tree's key events first.
  if (FEditJustBegun && HandleAllocated()) {
    FEditJustBegun = false;
    HWND edit = TreeView_GetEditControl(FHandle);
    // An editor must not be hooked twice: the second time the saved procedure would be EditWndProc
    // itself, and every message would call it without end.
    if (edit && edit != FEditHandle) {
      FEditHandle = edit;
      SetProp(edit, "fcTreeView", reinterpret_cast<HANDLE>(this));
      // The replaced procedure stays with the window: every message, the
      // last ones of an editor the tree has already let go of included, is
      // passed on to it, and the editor's own class frees what it holds.
      SetProp(edit, "fcTreeViewProc",
              reinterpret_cast<HANDLE>(
                  SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TfcCustomTreeView::EditWndProc))));
    }
  }
  TfcTreeNode* first = FTreeNodes->GetFirstNode();
  if (first && !first->GetNextSibling()) first->InvalidateNode();
}

// Stands before the editor's own procedure and shows its keys to the key events of the tree. The
// saved procedure and the tree are found through the properties that WMKillFocus attached to the
// window.
LRESULT TfcCustomTreeView::EditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto base = reinterpret_cast<WNDPROC>(GetProp(hwnd, "fcTreeViewProc"));
  if (!base) return DefWindowProc(hwnd, msg, wParam, lParam);
  auto* tree = reinterpret_cast<TfcCustomTreeView*>(GetProp(hwnd, "fcTreeView"));
  // TVN_ENDLABELEDIT empties FEditHandle, so keys that still reach an editor whose edit is over
  // are no longer shown to the tree.
  bool hooked = tree && tree->FEditHandle == hwnd;
  if (hooked && (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR)) {
    try {
      TShiftState shift = KeyDataToShiftState(lParam);
      if (msg == WM_CHAR) {
        char c = static_cast<char>(wParam);
        if (Assigned(tree->OnKeyPress)) tree->OnKeyPress(tree, c);
        // A handler swallows a character by setting it to 0; any other change is passed on to the
        // editor. The same holds for the key codes below.
        if (c == 0) return 0;
        // The detour through unsigned char prevents sign extension: the byte E9 would be -23 as a
        // signed char and a huge WPARAM, but stays 233 this way.
        wParam = static_cast<unsigned char>(c);
      } else {
        WORD key = static_cast<WORD>(wParam);
        if (msg == WM_KEYDOWN && Assigned(tree->OnKeyDown)) tree->OnKeyDown(tree, key, shift);
        if (msg == WM_KEYUP && Assigned(tree->OnKeyUp)) tree->OnKeyUp(tree, key, shift);
        if (key == 0) return 0;
        wParam = key;
      }
    } catch (Exception& e) {
      // An exception must not leave a window procedure, so it is reported here and the key is
      // dropped.
      if (Application) Application->HandleException(tree);
      return 0;
    }
  }
  // The last message a window receives, so its properties must be removed now. The saved procedure
  // was read at the top and can still be called below.
  if (msg == WM_NCDESTROY) {
    RemoveProp(hwnd, "fcTreeView");
    RemoveProp(hwnd, "fcTreeViewProc");
    if (hooked) tree->FEditHandle = nullptr;
  }
  return CallWindowProc(base, hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Multi-selection

QUILLA_PUBLISHED(TfcTVMultiSelectAttributes,
  Property("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false),
  Property("AutoUnselect", &Self::AutoUnselect, &Self::SetAutoUnselect).Default(true),
  Property("MultiSelectLevel", &Self::MultiSelectLevel, &Self::SetMultiSelectLevel).Default(0),
  Property("MultiSelectCheckbox", &Self::MultiSelectCheckbox, &Self::SetMultiSelectCheckbox).Default(true))

void TfcTVMultiSelectAttributes::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TfcTVMultiSelectAttributes*>(Source)) {
    SetEnabled(s->FEnabled);
    SetMultiSelectCheckbox(s->FMultiSelectCheckbox);
    SetMultiSelectLevel(s->FMultiSelectLevel);
    return;
  }
  TPersistent::Assign(Source);
}

void TfcTVMultiSelectAttributes::SetEnabled(bool Value) {
  // Switching off clears the check image of nodes at the selected level that have no checkbox type
  // of their own. The loop runs while FEnabled still has its old value.
  if (FEnabled && !Value && FTree && FTree->HandleAllocated())
    for (TfcTreeNode* n = FTree->Items()->GetFirstNode(); n; n = n->GetNext())
      if (n->StateIndex() == 1 && n->CheckboxType() == 0 && FTree->LevelQualifies(n)) n->SetStateIndex(-1);
  FEnabled = Value;
  if (FTree) FTree->Invalidate();
}

void TfcTVMultiSelectAttributes::SetMultiSelectCheckbox(bool Value) {
  if (FMultiSelectCheckbox == Value) return;
  FMultiSelectCheckbox = Value;
  // The field is set first because ResetCheckStates reads it to decide which nodes lose their
  // check.
  if (!Value && FTree) FTree->ResetCheckStates();
  if (FTree) FTree->Invalidate();
}

// The nodes selected so far belong to the old level, so the selection is emptied. At -1 each level
// qualifies and no check state has to be reset for its level.
void TfcTVMultiSelectAttributes::SetMultiSelectLevel(int Value) {
  if (FMultiSelectLevel == Value) return;
  FMultiSelectLevel = Value;
  if (FTree) {
    FTree->ClearMultiSelection();
    if (Value >= 0) FTree->ResetCheckStates();
    FTree->Invalidate();
  }
}

// A level of -1 admits nodes of every level; any other value admits exactly that one.
bool TfcCustomTreeView::LevelQualifies(TfcTreeNode* Node) {
  int level = FMultiSelectAttributes->MultiSelectLevel();
  return level == -1 || Node->Level() == level;
}

bool TfcCustomTreeView::MultiSelectCheckboxApplies(TfcTreeNode* Node) {
  return FMultiSelectAttributes->Enabled() && FMultiSelectAttributes->MultiSelectCheckbox() && LevelQualifies(Node);
}

// A check is drawn either for multi-selection or because the node has a checkbox type of its own,
// which does not depend on the level.
bool TfcCustomTreeView::ShowsCheck(TfcTreeNode* Node) {
  return MultiSelectCheckboxApplies(Node) || Node->CheckboxType() != 0;
}

void TfcCustomTreeView::ResetCheckStates() {
  if (!HandleAllocated()) return;
  bool box = FMultiSelectAttributes->MultiSelectCheckbox();
  for (TfcTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->GetNext()) {
    // With checkboxes on, nodes outside the level are reset; with them off, those inside it are.
    // At level 1 a node of level 2 is cleared in the first case and kept in the second.
    if (box == LevelQualifies(n)) continue;
    n->FChecked = false;
    n->SetStateIndex(-1);
  }
}

// Node must not be null. Nodes of another level are ignored, for selecting and unselecting alike.
void TfcCustomTreeView::MultiSelectNode(TfcTreeNode* Node, bool Select, bool Repaint) {
  if (!LevelQualifies(Node)) return;
  if (FMultiSelectAttributes->MultiSelectCheckbox()) {
    // OnToggleCheckbox may delete the node.
    TNodeWatch node(this, Node);
    Node->SetChecked(Select);
    if (!node.Node) return;
  }
  // Tested only after SetChecked, whose handlers may already have changed the selection. This
  // keeps a node from entering the list twice.
  if (Select == Node->FMultiSelected) return;
  if (Select) FMultiSelectList.push_back(Node);
  else FMultiSelectList.erase(std::remove(FMultiSelectList.begin(), FMultiSelectList.end(), Node), FMultiSelectList.end());
  Node->FMultiSelected = Select;
  if (Repaint && IsRowInView(Node, true)) Node->InvalidateNode();
}

void TfcCustomTreeView::ClearMultiSelection(TfcTreeNode* Except) {
  // Works on a copy, so the loop does not depend on the list staying unchanged while the rows are
  // repainted.
  std::vector<TfcTreeNode*> list = FMultiSelectList;
  for (TfcTreeNode* n : list) {
    if (n == Except) continue;
    n->FMultiSelected = false;
    // The field is set directly rather than through SetChecked, which would bring up
    // OnToggleCheckbox for each node.
    if (FMultiSelectAttributes->MultiSelectCheckbox()) n->FChecked = false;
    if (IsRowInView(n, true)) n->InvalidateNode();
  }
  FMultiSelectList.clear();
  if (Except) FMultiSelectList.push_back(Except);
}

// The row's rectangle: the label's would ask the handlers for the node's
// image and text.
bool TfcCustomTreeView::IsRowInView(TfcTreeNode* Node, bool UseTop) {
  RECT rc{};
  if (!Node->FItemId || !TreeView_GetItemRect(Handle(), Node->FItemId, &rc, FALSE)) return false;
  // With a height of 100 and a border of 1 the limit is 98. A row from 90 to 106 is in view by its
  // top edge, but not by its bottom edge, which asks that the row fit whole at the lower end. Rows
  // scrolled off above have a bottom of 0 or less and are never in view.
  int edge = UseTop ? rc.top : rc.bottom;
  return edge < Height() - 2 * FBorderWidth && rc.bottom > 0;
}
