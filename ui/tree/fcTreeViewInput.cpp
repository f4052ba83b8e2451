// How the tree view answers the mouse and the keyboard beyond what the
// platform's tree window does: check marks and radio groups, the
// multi-selection, the hint for long texts, label editing and address nodes.
#include <algorithm>

#include "fcCommon.h"
#include "fcTreeView.h"
#include "shell/ShellApi.h"
#include "vcl/Forms.h"


// Mouse buttons: the window has the press first (it selects and waits for
// the release), then the tree's mouse-down handling runs; the window ate
// the release, so the tree sends itself one for the mouse-up handling.
namespace {

// Messages that only ask the tree window something (and the notifications
// it sends while painting): they leave what a paint pass learnt valid.
bool OnlyAsks(UINT msg) {
  switch (msg) {
    case TVM_GETITEMRECT:
    case TVM_GETCOUNT:
    case TVM_GETINDENT:
    case TVM_GETIMAGELIST:
    case TVM_GETNEXTITEM:
    case TVM_GETITEM:
    case TVM_GETEDITCONTROL:
    case TVM_GETVISIBLECOUNT:
    case TVM_HITTEST:
    case TVM_GETTOOLTIPS:
    case TVM_GETITEMHEIGHT:
    case TVM_GETBKCOLOR:
    case TVM_GETTEXTCOLOR:
    case TVM_GETITEMSTATE:
    case TVM_GETLINECOLOR:
    case WM_GETFONT:
    case CN_NOTIFY: return true;
    default: return false;
  }
}

}  // namespace

void TfcCustomTreeView::WndProc(TMessage& Message) {
  if (FPaintFacts.active && !OnlyAsks(Message.Msg)) ForgetPaintFacts();
  if (!HandleAllocated() || ComponentState().Contains(csDesigning)) {
    TWinControl::WndProc(Message);
    return;
  }
  if (F3DNode && (Message.Msg == WM_MOUSEMOVE || Message.Msg == WM_LBUTTONUP || Message.Msg == WM_LBUTTONDOWN ||
                  Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_CANCELMODE || Message.Msg == WM_CAPTURECHANGED)) {
    Track3DButton(Message);
    return;
  }
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
      LeftButtonDown(Message);
      return;
    case WM_LBUTTONDBLCLK:
      if (FOptions.Contains(tvoExpandOnDblClk)) {
        DefaultHandler(Message);
        UINT was = FMouseDone;
        FMouseDone = Message.Msg;
        LRESULT r = Message.Result;
        MouseToHandlers(Message);
        Message.Result = r;
        FMouseDone = was;
      } else {
        UINT was = FMouseDone;
        FMouseDone = Message.Msg;
        MouseToHandlers(Message);
        FMouseDone = was;
      }
      return;
    case WM_RBUTTONDOWN:
      Invalidate();
      TWinControl::WndProc(Message);
      return;
    default:
      TWinControl::WndProc(Message);
  }
}

void TfcCustomTreeView::DefaultHandler(TMessage& Message) {
  if (FMouseDone != 0 && Message.Msg == FMouseDone) return;  // the window had it already
  TWinControl::DefaultHandler(Message);
}

bool TfcCustomTreeView::AutoDragging() {
  return FDragMode == dmAutomatic && DragKind == dkDrag && !Dragging() && !ComponentState().Contains(csDesigning);
}

void TfcCustomTreeView::MouseToHandlers(TMessage& Message) {
  if (!AutoDragging()) {
    TWinControl::WndProc(Message);
    return;
  }
  if (Application) Application->CancelHint();
  Dispatch(Message);
}

void TfcCustomTreeView::LeftButtonDown(TMessage& Message) {
  int x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
  TVHITTESTINFO hit;
  hit.pt = POINT{x, y};
  HTREEITEM item = TreeView_HitTest(FHandle, &hit);
  FPressSelected = Selected();
  FPressNode = item ? FTreeNodes->GetNode(item) : nullptr;
  bool onButton = (hit.flags & TVHT_ONITEMBUTTON) != 0;
  // A three-dimensional button is the tree's own: it looks pressed while the
  // mouse holds it and acts on a release over it.
  if (onButton && FPressNode && FOptions.Contains(tvoExpandButtons3D)) {
    F3DNode = FPressNode;
    F3DPressed = true;
    F3DNode->InvalidateNode();
    SetCapture(FHandle);
    return;
  }
  if (!onButton) Invalidate();
  // The press selects the node under it, also on its check mark (the
  // platform's window leaves the selection alone there).
  if ((hit.flags & TVHT_ONITEMSTATEICON) && FPressNode && !FPressNode->Selected()) FPressNode->SetSelected(true);
  FDragStarted = false;
  FDragNode = nullptr;
  bool autoDrag = AutoDragging();
  DefaultHandler(Message);
  if (!HandleAllocated()) return;
  UINT was = FMouseDone;
  FMouseDone = Message.Msg;
  LRESULT r = Message.Result;
  MouseToHandlers(Message);
  Message.Result = r;
  FMouseDone = was;
  if (!HandleAllocated()) return;
  if (autoDrag) {
    if (CanFocus()) SetFocus();
    if (FDragStarted) {
      // The window saw the mouse move away with the button held on a node:
      // the node is focused and selected, and the tree is dragged.
      FDragStarted = false;
      if (FDragNode) FDragNode->SetFocused(true);
      if (FDragNode) FDragNode->SetSelected(true);
      if (HandleAllocated() && !Dragging()) BeginDrag(false);
      return;
    }
  }
  POINT p;
  GetCursorPos(&p);
  ::ScreenToClient(FHandle, &p);
  Perform(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

// The hit test may ask the handlers for images: the node's item is taken
// first.
bool TfcCustomTreeView::OnButtonOf(TfcTreeNode* Node, int X, int Y) {
  HTREEITEM own = Node->ItemId();
  TVHITTESTINFO hit;
  hit.pt = POINT{X, Y};
  HTREEITEM item = TreeView_HitTest(FHandle, &hit);
  return item && item == own && (hit.flags & TVHT_ONITEMBUTTON);
}

void TfcCustomTreeView::Track3DButton(TMessage& Message) {
  TNodeWatch node(this, F3DNode);
  int x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
  switch (Message.Msg) {
    case WM_MOUSEMOVE: {
      bool over = OnButtonOf(node.Node, x, y);
      if (node.Node && over != F3DPressed) {
        F3DPressed = over;
        node.Node->InvalidateNode();
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: break;  // swallowed while the button is held
    case WM_LBUTTONUP: {
      bool over = OnButtonOf(node.Node, x, y);
      F3DNode = nullptr;
      F3DPressed = false;
      if (node.Node) node.Node->InvalidateNode();
      // Selecting and folding reach handlers that may delete the node.
      if (over && node.Node) {
        if (node.Node->Expanded()) {
          if (FAutoExpand) node.Node->SetSelected(true);
          if (node.Node) node.Node->Collapse(false);
        } else {
          node.Node->Expand(false);
        }
      }
      if (GetCapture() == FHandle) ReleaseCapture();
      TWinControl::WndProc(Message);
      break;
    }
    default:
      F3DNode = nullptr;
      F3DPressed = false;
      if (node.Node) node.Node->InvalidateNode();
      TWinControl::WndProc(Message);
      break;
  }
}

void TfcCustomTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TWinControl::MouseDown(Button, Shift, X, Y);
  DoMouseDownHandling(Button, Shift, X, Y);
}

// Every event below may come to a handler that changes the tree: after
// each, the node is used only while the watch says it still exists.

// A radio button is checked (and no longer grayed); a checked three-state
// box becomes grayed; any other check toggles and loses its gray.
void TfcCustomTreeView::ToggleCheck(TfcTreeNode* Node, bool ByKey) {
  bool designing = ComponentState().Contains(csDesigning);
  TNodeWatch node(this, Node);
  if (Node->CheckboxType() == 2) {
    if (!ByKey || !designing) Node->SetGrayed(false);
    Node->SetChecked(true);
  } else if (FOptions.Contains(tvo3StateCheckbox) && Node->Checked() && !Node->Grayed()) {
    Node->SetGrayed(true);
  } else {
    Node->SetChecked(!Node->Checked());
    if (node.Node && (FOptions.Contains(tvo3StateCheckbox) || !designing)) node.Node->SetGrayed(false);
  }
}

void TfcCustomTreeView::DoMouseDownHandling(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TNodeWatch node(this, GetNodeAt(X, Y));
  // A handler that changes the check mark of the node itself has done the
  // click's toggle; the tree then does not toggle it a second time.
  bool checkedBefore = node.Node && node.Node->Checked();
  bool grayedBefore = node.Node && node.Node->Grayed();
  if (Assigned(OnMouseDown)) OnMouseDown(this, node.Node, Button, Shift, X, Y);
  if (Shift.Contains(ssDouble) && Assigned(OnDblClick)) OnDblClick(this, node.Node, Button, Shift, X, Y);
  if (!node.Node || !HandleAllocated()) return;
  if (Shift.Contains(ssDouble) && Button == mbLeft) return;
  if (Button == mbRight && !FRightClickSelects) return;
  if (Button != mbLeft) return;
  THitTests hit = HitTestAt(X, Y);  // may ask the handlers for images
  if (!node.Node) return;

  // Editing a label: a press on the label of the node that was selected.
  if (node.Node == FPressSelected && hit.Contains(htOnLabel) && FOptions.Contains(tvoEditText) && !FReadOnly) {
    HideHintWindow();
    FHintNode = nullptr;
    node.Node->EditText();
    return;
  }

  // Check marks.
  if (node.Node == FPressNode && hit.Contains(htOnStateIcon) && ShowsCheck(node.Node) && !FReadOnly) {
    if (node.Node->Checked() == checkedBefore && node.Node->Grayed() == grayedBefore) ToggleCheck(node.Node, false);
    return;
  }

  // Multi-selection.
  if (!FMultiSelectAttributes->Enabled()) return;
  bool counts;
  if (FOptions.Contains(tvoRowSelect)) {
    bool stateSlot = false;
    const TRect text = node.Node->DisplayRect(true);
    if (!node.Node) return;
    TRect slot = ButtonSlot(node.Node, text, stateSlot);
    counts = X >= slot.left + FPaintIndent;
  } else {
    counts = hit.Contains(htOnItem);
  }
  bool shift = Shift.Contains(ssShift), ctrl = Shift.Contains(ssCtrl);
  bool autoUnselect = FMultiSelectAttributes->AutoUnselect();
  if (counts) {
    TNodeWatch anchor(this, FAnchor && FAnchor->Parent() == node.Node->Parent() ? FAnchor : nullptr);
    if (!ctrl && autoUnselect) {
      if (shift && anchor.Node) ClearMultiSelection(anchor.Node);
      else if (LevelQualifies(node.Node)) ClearMultiSelection();
    }
    if (!shift) {
      if (autoUnselect || ctrl) MultiSelectNode(node.Node, !node.Node->MultiSelected(), true);
      if (node.Node && !node.Node->Selected()) node.Node->SetSelected(true);
    } else if (anchor.Node) {
      // The siblings from the anchor to the node, or from the node up to
      // the anchor; a handler that deletes any of them ends the range.
      bool after = node.Node->Index() > anchor.Node->Index();
      if (after && !autoUnselect) MultiSelectNode(anchor.Node, true, true);
      TNodeWatch s(this, after ? (anchor.Node ? anchor.Node->GetNextSibling() : nullptr) : node.Node);
      while (s.Node && node.Node && anchor.Node && s.Node != anchor.Node) {
        TfcTreeNode* at = s.Node;
        MultiSelectNode(at, true, true);
        if (after && at == node.Node) break;
        s.Node = s.Node ? s.Node->GetNextSibling() : nullptr;
      }
      if (!after && !autoUnselect && anchor.Node) MultiSelectNode(anchor.Node, true, true);
      if (node.Node && !node.Node->Selected()) node.Node->SetSelected(true);
    }
  }
  if (!shift && node.Node) FAnchor = node.Node;
}

void TfcCustomTreeView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TWinControl::MouseUp(Button, Shift, X, Y);
  TNodeWatch node(this, nullptr);
  if (Assigned(OnMouseUp) || FOptions.Contains(tvoAutoURL)) node.Node = GetNodeAt(X, Y);
  if (Assigned(OnMouseUp)) OnMouseUp(this, node.Node, Button, Shift, X, Y);
  const bool onItem = FOptions.Contains(tvoAutoURL) && Button == mbLeft && node.Node && HitTestAt(X, Y).Contains(htOnItem);
  if (onItem && node.Node && !node.Node->DataString().empty()) {
    if (Screen) Screen->SetCursor(crHourGlass);
    ShellExecute(FHandle, "OPEN", node.Node->DataString().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (Screen) Screen->SetCursor(crDefault);
  }
}

void TfcCustomTreeView::MouseMove(TShiftState Shift, int X, int Y) {
  TWinControl::MouseMove(Shift, X, Y);
  TNodeWatch node(this, nullptr);
  bool url = FOptions.Contains(tvoAutoURL), tips = FOptions.Contains(tvoToolTips);
  if (Assigned(OnMouseMove) || url || tips || ThemesActiveFor(this)) node.Node = GetNodeAt(X, Y);
  if (Assigned(OnMouseMove)) OnMouseMove(this, node.Node, Shift, X, Y);
  if (url) {
    bool hand = node.Node && !node.Node->DataString().empty() && HitTestAt(X, Y).Contains(htOnItem);
    SetCursor(hand ? crHandPoint : crDefault);
  }
  if (tips) ShowHintFor(node.Node);
}

// The space key checks the selected node.
void TfcCustomTreeView::KeyDown(WORD& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  if (Key != VK_SPACE) return;
  TfcTreeNode* node = Selected();
  if (!node || FEditingNode) return;
  if (FMultiSelectAttributes->Enabled() && !FMultiSelectAttributes->MultiSelectCheckbox() && LevelQualifies(node)) {
    if (Shift.Contains(ssCtrl)) node->SetMultiSelected(!node->MultiSelected());
    return;
  }
  if (!FReadOnly) ToggleCheck(node, true);
  Key = 0;
}

// ---------------------------------------------------------------------------
// Drag and drop

void TfcCustomTreeView::DoStartDrag(TDragObject*& DragObject) {
  TWinControl::DoStartDrag(DragObject);
  // The node whose drag start the window reported, else the one under the
  // mouse; its picture follows the mouse on the screen, held two pixels in.
  if (!FDragNode && HandleAllocated()) {
    TPoint p;
    CursorPosition(p);
    p = ScreenToClient(p);
    FDragNode = GetNodeAt(p.x, p.y);
  }
  if (!FDragImage) {
    FDragImage = std::make_unique<TDragImageList>(nullptr, 32, 32);
    FDragImage->ShowOnScreen = true;
  }
  FDragImage->Clear();
  if (FDragNode && HandleAllocated()) {
    auto image = reinterpret_cast<HIMAGELIST>(
        SendMessage(FHandle, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(FDragNode->FItemId)));
    if (image) {
      FDragImage->SetHandle(image);
      FDragImage->SetDragImage(0, 2, 2);
    }
  }
}

TDragImageList* TfcCustomTreeView::GetDragImages() {
  return FDragImage && FDragImage->Count() > 0 ? FDragImage.get() : nullptr;
}

void TfcCustomTreeView::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  if (HandleAllocated()) {
    TfcTreeNode* shown = FTreeNodes->GetNode(TreeView_GetNextItem(FHandle, nullptr, TVGN_DROPHILITE));
    if (State == dsDragLeave) {
      // Kept while the mouse is away; the highlight goes.
      if (shown) FLastDropTarget = shown;
      SendMessage(FHandle, TVM_SELECTITEM, TVGN_DROPHILITE, 0);
    } else if (TfcTreeNode* node = GetNodeAt(X, Y); node && node != shown) {
      // The picture is hidden while the rows repaint under it.
      TDragImageList* images = ::DragObject() ? ::DragObject()->GetDragImages() : nullptr;
      bool showing = images && images->DragImageShowing();
      if (showing) images->HideDragImage();
      SendMessage(FHandle, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(node->FItemId));
      UpdateWindow(FHandle);
      if (showing) images->ShowDragImage();
    }
  }
  TWinControl::DragOver(Source, X, Y, State, Accept);
}

// The drop and the end of a drag forget the drop target; its highlight
// goes too, so that the selection shows again.
void TfcCustomTreeView::DragDrop(TObject* Source, int X, int Y) {
  TWinControl::DragDrop(Source, X, Y);
  if (HandleAllocated()) SetDropTarget(nullptr);
  FLastDropTarget = nullptr;
}

void TfcCustomTreeView::DoEndDrag(TObject* Target, int X, int Y) {
  TWinControl::DoEndDrag(Target, X, Y);
  FDragNode = nullptr;
  FDragStarted = false;
  if (FDragImage) FDragImage->Clear();
  if (HandleAllocated()) SetDropTarget(nullptr);
  FLastDropTarget = nullptr;
}

// ---------------------------------------------------------------------------
// Hint for a long text

void TfcCustomTreeView::HideHintWindow() {
  FHintTicks = 0;
  FHintWindow.reset();
  if (FHintTimer) FHintTimer->SetEnabled(false);
}

void TfcCustomTreeView::ShowHintFor(TfcTreeNode* Node) {
  if (!Node || Node == FEditingNode || Node == FHintNode) return;
  HideHintWindow();
  FHintTimer.reset();
  TNodeWatch node(this, Node);
  TRect t = Node->DisplayRect(true);  // may ask the handlers for its image
  if (!node.Node) return;
  FCanvas->Font()->Assign(Font());
  String text = GetDisplayText(Node);
  int width = FCanvas->TextWidth(text);
  if (width + t.left <= ClientWidth() - 4) {
    FHintNode = nullptr;
    return;
  }
  FHintTimer = std::make_unique<TTimer>(nullptr);
  FHintTimer->SetInterval(250);
  FHintTimer->OnTimer = TNotifyEvent(this, &TfcCustomTreeView::HintTimerTick);
  FHintNode = Node;
  FHintWindow = std::make_unique<TfcTreeHintWindow>(this);
  FHintWindow->Node = Node;
  FHintWindow->Tree = this;
  FHintWindow->SetColor(clInfoBk);
  FHintWindow->Font()->Assign(Font());
  FHintWindow->Font()->SetColor(clInfoText);
  TPoint tl = ClientToScreen(TPoint{t.left - 1, t.top - 2});
  TRect r{tl.x, tl.y, tl.x + width + 6, tl.y + FCanvas->TextHeight(text) + 2};
  FHintWindow->ActivateHint(r, text);
  FHintTimer->SetEnabled(true);
}

void TfcCustomTreeView::HintTimerTick(TObject*) {
  TPoint p;
  CursorPosition(p);
  p = ScreenToClient(p);
  TRect c = ClientRect();
  if (p.x < c.left || p.x >= c.right || p.y < c.top || p.y >= c.bottom) {
    HideHintWindow();
    FHintNode = nullptr;
    return;
  }
  if (++FHintTicks > 16) HideHintWindow();
}

QUILLA_IMPLEMENT_CLASS(TfcTreeHintWindow)

void TfcTreeHintWindow::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(clInfoBk);
  c->FillRect(r);
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(r);
  r.left += 2;
  r.top += 2;
  c->Font()->Assign(Font());
  if (Tree && Node && Tree->Options().Contains(tvoAutoURL) && !Node->DataString().empty()) {
    c->Font()->SetColor(static_cast<TColor>(RGB(0, 0, 255)));
    c->Font()->SetStyle(c->Font()->Style() + TFontStyles{fsUnderline});
  } else {
    c->Font()->SetColor(clInfoText);
  }
  String text = Caption();
  SetBkMode(c->Handle(), TRANSPARENT);
  RECT rr = r;
  DrawText(c->Handle(), text.c_str(), static_cast<int>(text.size()), &rr, DT_NOPREFIX | DT_WORDBREAK);
}
