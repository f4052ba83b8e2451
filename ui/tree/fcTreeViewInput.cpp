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
        TWinControl::WndProc(Message);
        Message.Result = r;
        FMouseDone = was;
      } else {
        UINT was = FMouseDone;
        FMouseDone = Message.Msg;
        TWinControl::WndProc(Message);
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
  DefaultHandler(Message);
  if (!HandleAllocated()) return;
  UINT was = FMouseDone;
  FMouseDone = Message.Msg;
  LRESULT r = Message.Result;
  TWinControl::WndProc(Message);
  Message.Result = r;
  FMouseDone = was;
  if (!HandleAllocated()) return;
  POINT p;
  GetCursorPos(&p);
  ::ScreenToClient(FHandle, &p);
  Perform(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

bool TfcCustomTreeView::OnButtonOf(TfcTreeNode* Node, int X, int Y) {
  TVHITTESTINFO hit;
  hit.pt = POINT{X, Y};
  HTREEITEM item = TreeView_HitTest(FHandle, &hit);
  return item && item == Node->ItemId() && (hit.flags & TVHT_ONITEMBUTTON);
}

void TfcCustomTreeView::Track3DButton(TMessage& Message) {
  TfcTreeNode* node = F3DNode;
  int x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
  switch (Message.Msg) {
    case WM_MOUSEMOVE: {
      bool over = OnButtonOf(node, x, y);
      if (over != F3DPressed) {
        F3DPressed = over;
        node->InvalidateNode();
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: break;  // swallowed while the button is held
    case WM_LBUTTONUP: {
      bool over = OnButtonOf(node, x, y);
      F3DNode = nullptr;
      F3DPressed = false;
      node->InvalidateNode();
      if (over) {
        if (node->Expanded()) {
          if (FAutoExpand) node->SetSelected(true);
          node->Collapse(false);
        } else {
          node->Expand(false);
        }
      }
      if (GetCapture() == FHandle) ReleaseCapture();
      TWinControl::WndProc(Message);
      break;
    }
    default:
      F3DNode = nullptr;
      F3DPressed = false;
      node->InvalidateNode();
      TWinControl::WndProc(Message);
      break;
  }
}

void TfcCustomTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TWinControl::MouseDown(Button, Shift, X, Y);
  DoMouseDownHandling(Button, Shift, X, Y);
}

void TfcCustomTreeView::ToggleByMouse(TfcTreeNode* Node) {
  if (Node->CheckboxType() == 2) {
    Node->SetGrayed(false);
    Node->SetChecked(true);
  } else if (FOptions.Contains(tvo3StateCheckbox) && Node->Checked() && !Node->Grayed()) {
    Node->SetGrayed(true);
  } else {
    Node->SetChecked(!Node->Checked());
    if (FOptions.Contains(tvo3StateCheckbox) || !ComponentState().Contains(csDesigning)) Node->SetGrayed(false);
  }
}

void TfcCustomTreeView::DoMouseDownHandling(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TfcTreeNode* node = GetNodeAt(X, Y);
  // A handler that changes the check mark of the node itself has done the
  // click's toggle; the tree then does not toggle it a second time.
  bool checkedBefore = node && node->Checked();
  bool grayedBefore = node && node->Grayed();
  if (Assigned(OnMouseDown)) OnMouseDown(this, node, Button, Shift, X, Y);
  if (Shift.Contains(ssDouble) && Assigned(OnDblClick)) OnDblClick(this, node, Button, Shift, X, Y);
  if (!node || !HandleAllocated()) return;
  if (Shift.Contains(ssDouble) && Button == mbLeft) return;
  if (Button == mbRight && !FRightClickSelects) return;
  if (Button != mbLeft) return;
  THitTests hit = HitTestAt(X, Y);

  // Editing a label: a press on the label of the node that was selected.
  if (node == FPressSelected && hit.Contains(htOnLabel) && FOptions.Contains(tvoEditText) && !FReadOnly) {
    HideHintWindow();
    FHintNode = nullptr;
    node->EditText();
    return;
  }

  // Check marks.
  if (node == FPressNode && hit.Contains(htOnStateIcon) && ShowsCheck(node) && !FReadOnly) {
    if (node->Checked() == checkedBefore && node->Grayed() == grayedBefore) ToggleByMouse(node);
    return;
  }

  // Multi-selection.
  if (!FMultiSelectAttributes->Enabled()) return;
  bool counts;
  if (FOptions.Contains(tvoRowSelect)) {
    bool stateSlot = false;
    TRect slot = ButtonSlot(node, node->DisplayRect(true), stateSlot);
    counts = X >= slot.left + FPaintIndent;
  } else {
    counts = hit.Contains(htOnItem);
  }
  bool shift = Shift.Contains(ssShift), ctrl = Shift.Contains(ssCtrl);
  bool autoUnselect = FMultiSelectAttributes->AutoUnselect();
  if (counts) {
    bool sameParentAnchor = FAnchor && FAnchor->Parent() == node->Parent();
    if (!ctrl && autoUnselect) {
      if (shift && sameParentAnchor) ClearMultiSelection(FAnchor);
      else if (LevelQualifies(node)) ClearMultiSelection();
    }
    if (!shift) {
      if (autoUnselect || ctrl) MultiSelectNode(node, !node->MultiSelected(), true);
      if (!node->Selected()) node->SetSelected(true);
    } else if (sameParentAnchor) {
      if (node->Index() > FAnchor->Index()) {
        if (!autoUnselect) MultiSelectNode(FAnchor, true, true);
        for (TfcTreeNode* s = FAnchor->GetNextSibling(); s; s = s->GetNextSibling()) {
          MultiSelectNode(s, true, true);
          if (s == node) break;
        }
      } else {
        for (TfcTreeNode* s = node; s && s != FAnchor; s = s->GetNextSibling()) MultiSelectNode(s, true, true);
        if (!autoUnselect) MultiSelectNode(FAnchor, true, true);
      }
      if (!node->Selected()) node->SetSelected(true);
    }
  }
  if (!shift) FAnchor = node;
}

void TfcCustomTreeView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TWinControl::MouseUp(Button, Shift, X, Y);
  TfcTreeNode* node = nullptr;
  if (Assigned(OnMouseUp) || FOptions.Contains(tvoAutoURL)) node = GetNodeAt(X, Y);
  if (Assigned(OnMouseUp)) OnMouseUp(this, node, Button, Shift, X, Y);
  if (FOptions.Contains(tvoAutoURL) && Button == mbLeft && node && !node->DataString().empty() &&
      HitTestAt(X, Y).Contains(htOnItem)) {
    if (Screen) Screen->SetCursor(crHourGlass);
    ShellExecute(FHandle, "OPEN", node->DataString().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (Screen) Screen->SetCursor(crDefault);
  }
}

void TfcCustomTreeView::MouseMove(TShiftState Shift, int X, int Y) {
  TWinControl::MouseMove(Shift, X, Y);
  TfcTreeNode* node = nullptr;
  bool url = FOptions.Contains(tvoAutoURL), tips = FOptions.Contains(tvoToolTips);
  if (Assigned(OnMouseMove) || url || tips || ThemesActiveFor(this)) node = GetNodeAt(X, Y);
  if (Assigned(OnMouseMove)) OnMouseMove(this, node, Shift, X, Y);
  if (url) {
    bool hand = node && !node->DataString().empty() && HitTestAt(X, Y).Contains(htOnItem);
    SetCursor(hand ? crHandPoint : crDefault);
  }
  if (tips) ShowHintFor(node);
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
  if (!FReadOnly) {
    bool designing = ComponentState().Contains(csDesigning);
    if (node->CheckboxType() == 2) {
      if (!designing) node->SetGrayed(false);
      node->SetChecked(true);
    } else if (FOptions.Contains(tvo3StateCheckbox) && node->Checked() && !node->Grayed()) {
      node->SetGrayed(true);
    } else {
      node->SetChecked(!node->Checked());
      if (FOptions.Contains(tvo3StateCheckbox) || !designing) node->SetGrayed(false);
    }
  }
  Key = 0;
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
  TRect t = Node->DisplayRect(true);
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
