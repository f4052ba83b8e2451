// The tree view draws every item itself: lines, expand buttons, check
// marks, state images, node images, the selection background and the text,
// with OnDrawText before the text. The window is painted off screen and
// copied in one block.
#include <algorithm>
#include <utility>
#include <vector>

#include "fcCommon.h"
#include "fcTreeView.h"

namespace {

// The centre of a rectangle as the tree's drawing takes it.
TPoint Centre(const TRect& r) {
  // The offset from the top comes out even, because an odd half height is rounded up by one: a
  // height of 18 halves to 9 and gives 10, a height of 16 gives 8.
  int h = RectHeightOf(r), w = RectWidthOf(r);
  int y = ((h / 2) % 2 != 0) ? r.top + (h + 2) / 2 : r.top + h / 2;
  return {r.left + w / 2, y};
}

// Half the side of the check box, capped at 6: a row 12 high gives 6 / 2 + 2 = 5, and rows of 16
// or more give 6.
int HalfBox(const TRect& slot) { return SmallerInt((RectHeightOf(slot) / 2) / 2 + 2, 6); }
// Lines and expand button both take their column from here, so the button sits on the vertical
// line.
int LineColumn(const TRect& slot) { return slot.left + 1 + HalfBox(slot); }

}  // namespace

// ---------------------------------------------------------------------------
// Paint pass

void TfcCustomTreeView::WMPaint(TWMPaint& Message) {
  // While the nodes are being updated, or when the caller brings its own DC, the default handler
  // paints straight away and the off-screen bitmap is left out.
  TMessage m(WM_PAINT, reinterpret_cast<WPARAM>(Message.DC), 0);
  if (FTreeNodes->UpdateCount() > 0 || Message.DC) {
    DefaultHandler(m);
    Message.Result = m.Result;
    return;
  }
  // Must be set before BeginPaint, which may send WM_ERASEBKGND at once; erasing the window ahead
  // of the copy would flicker. The old value is put back on both ways out.
  bool oldSkip = FSkipErase;
  if (FTreeNodes->Count() > 0) FSkipErase = true;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(FHandle, &ps);
  RECT client;
  GetClientRect(FHandle, &client);
  RECT update = ps.rcPaint;
  update.right = std::min(update.right, client.right);
  update.bottom = std::min(update.bottom, client.bottom);
  if (IsRectEmpty(&update)) update = client;
  // The off-screen bitmap stays from one pass to the next while the size holds.
  int w = std::max<LONG>(1, client.right), h = std::max<LONG>(1, client.bottom);
  if (!FPaintDC || FPaintSize.cx != w || FPaintSize.cy != h) {
    FreePaintBuffer();
    HDC screen = GetDC(nullptr);
    FPaintDC = CreateCompatibleDC(screen);
    // Made from the screen DC, since a fresh memory DC holds a monochrome bitmap and a bitmap
    // compatible with that would have no colours.
    FPaintBitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    FPaintOld = SelectObject(FPaintDC, FPaintBitmap);
    FPaintSize = TSize{w, h};
  }
  try {
    // With the memory DC in wParam the default handler paints into the bitmap instead of the
    // window.
    TMessage paint(WM_PAINT, reinterpret_cast<WPARAM>(FPaintDC), 0);
    DefaultHandler(paint);
  } catch (...) {
    // An exception can leave the pass before CDDS_POSTPAINT, so the facts are dropped and the pass
    // is closed here. EndPaint still has to match BeginPaint.
    ForgetPaintFacts();
    FPaintFacts.active = false;
    EndPaint(FHandle, &ps);
    FSkipErase = oldSkip;
    throw;
  }
  BitBlt(dc, update.left, update.top, update.right - update.left, update.bottom - update.top, FPaintDC, update.left,
         update.top, SRCCOPY);
  EndPaint(FHandle, &ps);
  FSkipErase = oldSkip;
  Message.Result = 0;
}

// Does nothing without a buffer, so it can be called before the first one is made. The original
// bitmap goes back into the DC first, because a bitmap still selected in a DC can't be deleted.
// FPaintSize keeps its old value; the null FPaintDC is what makes WMPaint build a new buffer.
void TfcCustomTreeView::FreePaintBuffer() {
  if (!FPaintDC) return;
  SelectObject(FPaintDC, FPaintOld);
  DeleteObject(FPaintBitmap);
  DeleteDC(FPaintDC);
  FPaintDC = nullptr;
  FPaintBitmap = nullptr;
  FPaintOld = nullptr;
}

void TfcCustomTreeView::WMEraseBkgnd(TMessage& Message) {
  if (FSkipErase) {
    // A nonzero result tells Windows that the background is dealt with.
    Message.Result = 1;
    return;
  }
  TWinControl::Dispatch(Message);
}

// One pass runs as prepaint, then an item stage for each drawn row, then postpaint. Prepaint opens
// the facts cache and lends the window's DC to FCanvas; postpaint takes both back.
LRESULT TfcCustomTreeView::CustomDraw(NMTVCUSTOMDRAW* cd) {
  switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: {
      // Leftovers go before the cache is switched on, so that no answer from an earlier pass is
      // reused.
      ForgetPaintFacts();
      FPaintFacts.active = true;
      FPaintIndent = Indent();
      FCanvas->SetHandle(cd->nmcd.hdc);
      FCanvas->Font()->Assign(Font());
      FCanvas->Brush()->SetColor(Color());
      // A state list of one image is taken for the check marks' room only.
      if (FStateImages && FStateImages->Count() == 1 && !ComponentState().Contains(csDesigning)) {
        FStateImages->Clear();
        if (SharedStateList()) TreeView_SetImageList(FHandle, SharedStateList()->Handle(), TVSIL_STATE);
      }
      BeginPainting();
      // Without these two flags the window would send neither the item stage nor the postpaint
      // stage that ends the pass.
      return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    }
    case CDDS_ITEMPREPAINT: {
      auto* node = reinterpret_cast<TfcTreeNode*>(cd->nmcd.lItemlParam);
      if (!node) return CDRF_DODEFAULT;
      // The facts are taken only if they describe the very item this node owns. Otherwise the
      // drawing code asks the window.
      if (cd->facts && node->FItemId && reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec) == node->FItemId) {
        FPaintFacts.item = cd->facts;
        FPaintFacts.itemNode = node;
      }
      // Every step may reach a handler that deletes the node.
      TNodeWatch watch(this, node);
      TRect text = FPaintFacts.item ? TRect(FPaintFacts.item->rcText) : node->DisplayRect(true);
      if (!watch.Node) return CDRF_SKIPDEFAULT;
      cd->nmcd.rc = text;
      TfcItemStates state = TfcItemStates::FromBits(cd->nmcd.uItemState & 0x1FF);
      try {
        BeginItemPainting(node, text, state);
        if (watch.Node) PaintItem(node, text, state);
        if (watch.Node) EndItemPainting(node, text, state);
      } catch (...) {
        // The facts belong to this one notification. Both ways out clear them, so a later row
        // can't read them through PaintFactsOf.
        FPaintFacts.item = nullptr;
        FPaintFacts.itemNode = nullptr;
        throw;
      }
      FPaintFacts.item = nullptr;
      FPaintFacts.itemNode = nullptr;
      return CDRF_SKIPDEFAULT;
    }
    case CDDS_POSTPAINT:
      // EndPainting runs while the canvas still has its DC; the handle is given up only
      // afterwards.
      EndPainting();
      FCanvas->SetHandle(nullptr);
      ForgetPaintFacts();
      FPaintFacts.active = false;
      return CDRF_DODEFAULT;
    default: return CDRF_DODEFAULT;
  }
}

// ---------------------------------------------------------------------------
// What a paint pass asks the window, once

void TfcCustomTreeView::ForgetPaintFacts() {
  FPaintFacts.item = nullptr;
  FPaintFacts.itemNode = nullptr;
  FPaintFacts.treeKnown = false;
  FPaintFacts.links.clear();
  FPaintFacts.nodes.clear();
}

// Looks a handle up once per pass and remembers the answer, a null one included. Outside a pass
// nothing is stored, as nothing would clear it.
TfcTreeNode* TfcCustomTreeView::PaintNodeOf(HTREEITEM Item) {
  if (!Item) return nullptr;
  if (auto it = FPaintFacts.nodes.find(Item); it != FPaintFacts.nodes.end()) return it->second;
  TfcTreeNode* node = FTreeNodes->GetNode(Item);
  if (FPaintFacts.active) FPaintFacts.nodes.emplace(Item, node);
  return node;
}

// Shares the cache with the overload above, but takes the node from the item's param and so spares
// the GetNode call.
TfcTreeNode* TfcCustomTreeView::PaintNodeOf(HTREEITEM Item, LPARAM Param) {
  if (!Item) return nullptr;
  if (auto it = FPaintFacts.nodes.find(Item); it != FPaintFacts.nodes.end()) return it->second;
  auto* node = reinterpret_cast<TfcTreeNode*>(Param);  // what TfcTreeNodes::GetNode finds
  if (FPaintFacts.active) FPaintFacts.nodes.emplace(Item, node);
  return node;
}

// Answers only for the row being drawn. For an ancestor it gives null, and the caller then turns
// to the window.
const TVITEMPAINTFACTS* TfcCustomTreeView::PaintFactsOf(TfcTreeNode* Node) const {
  return FPaintFacts.item && FPaintFacts.itemNode == Node ? FPaintFacts.item : nullptr;
}

// Parent and next sibling of a node, kept for the pass because rows below the same ancestors ask
// for them again. Null means no pass is active or the node has no item; callers then use the
// node's own methods.
TfcCustomTreeView::TPaintLinks* TfcCustomTreeView::PaintLinksOf(TfcTreeNode* Node) {
  if (!FPaintFacts.active || !Node->FItemId) return nullptr;
  if (auto it = FPaintFacts.links.find(Node); it != FPaintFacts.links.end()) return &it->second;
  TPaintLinks links;
  if (const TVITEMPAINTFACTS* facts = PaintFactsOf(Node)) {
    links.parent = PaintNodeOf(facts->hParent, facts->parentParam);
    links.hasNext = PaintNodeOf(facts->hNext, facts->nextParam) != nullptr;
  } else {
    links.parent = PaintNodeOf(TreeView_GetParent(FHandle, Node->FItemId));
    links.hasNext = PaintNodeOf(TreeView_GetNextSibling(FHandle, Node->FItemId)) != nullptr;
  }
  // Tested again after the questions above: if the pass has ended meanwhile, nothing may be
  // stored.
  if (!FPaintFacts.active) return nullptr;
  return &FPaintFacts.links.insert_or_assign(Node, links).first->second;
}

TfcTreeNode* TfcCustomTreeView::PaintParentOf(TfcTreeNode* Node) {
  TPaintLinks* links = PaintLinksOf(Node);
  return links ? links->parent : Node->Parent();
}

bool TfcCustomTreeView::PaintHasNextSibling(TfcTreeNode* Node) {
  TPaintLinks* links = PaintLinksOf(Node);
  return links ? links->hasNext : Node->GetNextSibling() != nullptr;
}

bool TfcCustomTreeView::PaintHasPrevSibling(TfcTreeNode* Node) {
  TPaintLinks* links = PaintLinksOf(Node);
  if (!links) return Node->GetPrevSibling() != nullptr;
  // A negative value means not asked yet. DrawLines needs this answer only for nodes without a
  // parent, so it isn't fetched along with the other links.
  if (links->hasPrev < 0) {
    const TVITEMPAINTFACTS* facts = PaintFactsOf(Node);
    bool hasPrev = facts ? PaintNodeOf(facts->hPrev, facts->prevParam) != nullptr
                         : PaintNodeOf(TreeView_GetNextItem(FHandle, Node->FItemId, TVGN_PREVIOUS)) != nullptr;
    // The entry is fetched anew, since the cache may have been cleared while the window was asked
    // and the old pointer would then dangle.
    links = PaintLinksOf(Node);
    if (!links) return hasPrev;
    links->hasPrev = hasPrev ? 1 : 0;
  }
  return links->hasPrev != 0;
}

// Within a pass the answers are kept until ForgetPaintFacts clears treeKnown. Outside one
// treeKnown stays false, so each call asks afresh.
void TfcCustomTreeView::KnowPaintTree() {
  if (FPaintFacts.active && FPaintFacts.treeKnown) return;
  HTREEITEM selected = TreeView_GetSelection(FHandle);
  TfcTreeNode* drop = DropTarget();
  bool editing = IsEditing();
  FPaintFacts.selected = selected;
  FPaintFacts.drop = drop;
  FPaintFacts.editing = editing;
  FPaintFacts.treeKnown = FPaintFacts.active;
}

// ---------------------------------------------------------------------------
// Geometry. The platform's tree window keeps a state slot on every row, so
// the button slot always lies one state slot left of the image.

bool TfcCustomTreeView::ShowsStateSlot(TfcTreeNode* Node) {
  if (MultiSelectCheckboxApplies(Node)) return true;
  int s = Node->StateIndex();
  if (Node->CheckboxType() != 0) return true;
  // The window keeps the state image in four bits, where 0 means none. An index of 16 or 32 would
  // end up as 0 there, so it counts as no image.
  return FStateImages && s > 0 && s % 16 != 0 && s < FStateImages->Count();
}

// Works leftwards from the text. With text at 100, indent 19 and both image widths 16, the left
// edge goes 81, 63, 47 and ends at 48, the right edge at 67. The state slot is always stepped
// over; StateSlot only reports whether something is drawn in it.
TRect TfcCustomTreeView::ButtonSlot(TfcTreeNode* Node, const TRect& TextRect, bool& StateSlot) {
  TRect s{TextRect.left - FPaintIndent, TextRect.top, TextRect.left, TextRect.bottom};
  bool image = FImages && Node->ImageIndex() != -2;
  if (image) OffsetRect(&s, -(FImages->Width() + 2), 0);
  StateSlot = ShowsStateSlot(Node);
  int stateWidth = FStateImages ? FStateImages->Width() : 16;
  OffsetRect(&s, -stateWidth, 0);
  if (image) OffsetRect(&s, 1, 0);
  return s;
}

// ---------------------------------------------------------------------------
// Drawing an item

void TfcCustomTreeView::DrawLines(TfcTreeNode* Node, const TRect& Slot, const TRect& Row) {
  FCanvas->Pen()->SetColor(FLineColor);
  int h = RectHeightOf(Slot);
  TPoint c = Centre(Slot);
  int x = LineColumn(Slot);
  // The node's own line.
  TfcTreeNode* parent = PaintParentOf(Node);
  // The very first root has nothing above it, so its line starts at the centre instead of the
  // row's top.
  bool firstTop = !parent && !PaintHasPrevSibling(Node);
  bool hasNext = PaintHasNextSibling(Node);
  int y1 = firstTop ? c.y : Row.top;
  // A last sibling's line stops just past the centre: in a row 16 high it ends 9 below the top,
  // with the centre at 8.
  int y2 = hasNext ? Row.bottom : Row.bottom - (h / 2 - 1);
  // Kept from row to row: a list for each row would be made and freed
  // thousands of times a paging.
  std::vector<std::pair<TPoint, TPoint>>& lines = FRowLines;
  lines.clear();
  lines.push_back({TPoint{x, y1}, TPoint{x, y2}});
  // The lines of the ancestors that go on below this row.
  int ax = x;
  // Each step up moves one indent to the left. An ancestor without a next sibling leaves its
  // column empty, as its branch has already ended above.
  for (TfcTreeNode* a = parent; a; a = PaintParentOf(a)) {
    ax -= FPaintIndent;
    if (PaintHasNextSibling(a)) lines.push_back({TPoint{ax, Row.top}, TPoint{ax, Row.bottom}});
  }
  if (FOptions.Contains(tvoShowRoot) || parent) {
    int end = Slot.right;
    // Leaves a small gap before the check box.
    if (ShowsCheck(Node)) end -= 2;
    // The window keeps a state slot on every row: without a check mark or
    // state image there, the line goes on through it to the image or text.
    if (!ShowsStateSlot(Node)) end += FStateImages ? FStateImages->Width() : 16;
    lines.push_back({TPoint{x, c.y}, TPoint{end, c.y}});
  }
  DottedLines(FCanvas.get(), lines);
}

void TfcCustomTreeView::DrawButton(TfcTreeNode* Node, const TRect& Slot) {
  if (!FOptions.Contains(tvoShowButtons)) return;
  // The box is side + 1 pixels wide, an odd number for an even side, so the sign has a true
  // middle: a row 16 high gives side 8 and a box from x - 4 up to x + 5.
  int side = LargerInt(RectHeightOf(Slot) / 2, 8);
  int x = LineColumn(Slot), y = Centre(Slot).y;
  TRect b{x - side / 2, y - side / 2, x + side / 2 + 1, y + side / 2 + 1};
  TColor oldBrush = FCanvas->Brush()->Color();
  int shift = 0;
  if (FOptions.Contains(tvoExpandButtons3D)) {
    FCanvas->Brush()->SetColor(clBtnFace);
    FCanvas->FillRect(b);
    RECT frame{b.left, b.top, b.right + 1, b.bottom + 1};
    bool pressed = Node == F3DNode && F3DPressed;
    DrawFrameControl(FCanvas->Handle(), &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    if (pressed) shift = 1;
    if (ColorToRGB(Color()) == RGB(255, 255, 255)) {
      FCanvas->Pen()->SetColor(clBtnFace);
      FCanvas->MoveTo(b.left - 1, b.bottom);
      FCanvas->LineTo(b.left - 1, b.top - 1);
      FCanvas->LineTo(b.right + 1, b.top - 1);
    }
  } else if (ThemesActiveFor(this)) {
    FCanvas->Brush()->SetColor(oldBrush);
    return;
  } else {
    FCanvas->Brush()->SetColor(clWhite);
    FCanvas->FillRect(b);
    FCanvas->Brush()->SetColor(clBtnShadow);
    FCanvas->FrameRect(b);
  }
  FCanvas->Pen()->SetColor(clBlack);
  // For side 8 the inset is 2, and the stroke runs from x - 2 to x + 2, as LineTo leaves out its
  // end point.
  int inset = (side / 2) / 2;
  FCanvas->MoveTo(b.left + inset + shift, y + shift);
  FCanvas->LineTo(b.right - inset + shift, y + shift);
  // The upright stroke turns the minus of an expanded node into a plus.
  if (!Node->Expanded()) {
    FCanvas->MoveTo(x + shift, b.top + inset + shift);
    FCanvas->LineTo(x + shift, b.bottom - inset + shift);
  }
  FCanvas->Brush()->SetColor(oldBrush);
}

void TfcCustomTreeView::DrawImage(TfcTreeNode* Node, const TRect& Slot, bool /*StateSlot*/, TfcItemStates State) {
  // An index of -2 also takes away the image's room in ButtonSlot; other negative indexes keep the
  // room and draw nothing.
  if (!FImages || Node->ImageIndex() < 0 || Node->ImageIndex() >= FImages->Count()) return;
  int stateWidth = FStateImages ? FStateImages->Width() : 16;
  // The image always lies one state slot right of the button slot, matching the steps in
  // ButtonSlot: 67 + 16 = 83 in the example there, which ends one pixel before the text.
  int x = Slot.right + stateWidth;
  int y = Slot.top + (RectHeightOf(Slot) - FImages->Height()) / 2;
  int index = Node->ImageIndex();
  if (State.Contains(fcisSelected) && Node->SelectedIndex() >= 0 && Node->SelectedIndex() < FImages->Count())
    index = Node->SelectedIndex();
  UINT style = ILD_TRANSPARENT;
  // While a drop target exists, it takes the highlight over from the selected node.
  bool highlighted = (Node->Selected() && !DropTarget()) || Node->DropTarget();
  if (highlighted && FImages->BlendColor() != clNone && !FOptions.Contains(tvoRowSelect)) style |= ILD_SELECTED;
  COLORREF fg = ImageListColor(FImages->BlendColor());
  // A cut node is blended with white, whatever blend colour the list has, so it looks faded.
  if (Node->Cut()) {
    style |= ILD_SELECTED;
    fg = RGB(255, 255, 255);
  }
  style |= fcOverlayBits(Node->OverlayIndex());
  ImageList_DrawEx(FImages->Handle(), index, FCanvas->Handle(), x, y, 0, 0, CLR_NONE, fg, style);
}

void TfcCustomTreeView::DrawCheckOrState(TfcTreeNode* Node, const TRect& Slot, bool StateSlot) {
  if (!StateSlot) return;
  if (ShowsCheck(Node)) {
    int b = HalfBox(Slot);
    TPoint c = Centre(Slot);
    // A square of 2 * b + 1 pixels: with b = 6 it is 13 wide and 13 high.
    RECT box{Slot.right + 1, c.y - b, Slot.right + 2 * b + 2, c.y + b + 1};
    UINT style = Node->CheckboxType() == 2 ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (FOptions.Contains(tvoFlatCheckBoxes)) style |= DFCS_FLAT;
    if (Node->Grayed()) style |= DFCS_INACTIVE;
    if (Node->Checked()) style |= DFCS_CHECKED;
    SelectDrawingObjects(FCanvas.get());
    DrawFrameControl(FCanvas->Handle(), &box, DFC_BUTTON, style);
    return;
  }
  // A check box type can reserve the slot even when there is no state list.
  if (FStateImages)
    ImageList_DrawEx(FStateImages->Handle(), Node->StateIndex(), FCanvas->Handle(), Slot.right,
                     Slot.top + (RectHeightOf(Slot) - FStateImages->Height()) / 2, 0, 0, CLR_NONE, CLR_DEFAULT,
                     ILD_TRANSPARENT);
}

// The order matters: lines lie under the button, and the background is filled before the images
// and text that stand on it. T is a copy, so widening and insetting it here doesn't reach the
// caller.
void TfcCustomTreeView::PaintItem(TfcTreeNode* Node, TRect T, TfcItemStates State) {
  // The item's state bits and whether it has children, in one question.
  TVITEM item{};
  item.mask = TVIF_STATE | TVIF_CHILDREN | TVIF_HANDLE;
  item.hItem = Node->FItemId;
  item.stateMask = TVIS_STATEIMAGEMASK | TVIS_DROPHILITED;
  if (const TVITEMPAINTFACTS* facts = PaintFactsOf(Node)) {
    item.state = facts->state & item.stateMask;
    item.cChildren = facts->cChildren;
  } else if (!Node->FItemId || !TreeView_GetItem(FHandle, &item)) {
    // Without an item or an answer the row is drawn with no button and no drop highlight.
    item.state = item.cChildren = 0;
  }
  int shown = static_cast<int>((item.state & TVIS_STATEIMAGEMASK) >> 12);
  // Compares the four bits the window holds with the low four of the node's index, so 17 matches a
  // shown 1. On a difference the node's index is set again.
  if (shown != (Node->StateIndex() < 0 ? 0 : (Node->StateIndex() & 0xF))) Node->SetStateIndex(Node->StateIndex());
  KnowPaintTree();
  bool stateSlot = false;
  TRect slot = ButtonSlot(Node, T, stateSlot);
  TRect row{0, T.top, Width(), T.bottom};
  if (FOptions.Contains(tvoShowLines)) DrawLines(Node, slot, row);
  if (item.cChildren > 0) DrawButton(Node, slot);
  if (MultiSelectCheckboxApplies(Node)) Node->SetStateIndex(1);

  // Colours.
  bool multi = FMultiSelectAttributes->Enabled();
  bool focused = Focused();
  FCanvas->Font()->Assign(Font());
  FCanvas->Brush()->SetStyle(bsSolid);
  FCanvas->Brush()->SetColor(Color());
  // Costs nothing if the facts still stand, but fetches them again if a step above dropped them.
  KnowPaintTree();
  TfcTreeNode* drop = FPaintFacts.drop;
  // The handle test keeps a node without an item from matching an empty selection, as both would
  // be null.
  bool selected = Node->FItemId && FPaintFacts.selected == Node->FItemId;
  bool dropTarget = (item.state & TVIS_DROPHILITED) != 0;
  if (((selected && (!drop || drop == Node)) || dropTarget) && !multi) {
    if (focused) {
      FCanvas->Brush()->SetColor(clHighlight);
      FCanvas->Font()->SetColor(clHighlightText);
    } else if (!FOptions.Contains(tvoHideSelection)) {
      // An inactive colour equal to the tree's own would hide the selection, so grey stands in for
      // it.
      FCanvas->Brush()->SetColor(FInactiveFocusColor == Color() ? static_cast<TColor>(RGB(128, 128, 128))
                                                                : FInactiveFocusColor);
    }
  } else if (multi && Node->MultiSelected()) {
    FCanvas->Brush()->SetColor(clHighlight);
    FCanvas->Font()->SetColor(clHighlightText);
  }
  if (State.Contains(fcisHot) || (FOptions.Contains(tvoAutoURL) && !Node->DataString().empty())) {
    // Blue is left out on a focused selection, which keeps the text colour chosen for the
    // highlight.
    if (!(selected && focused)) FCanvas->Font()->SetColor(static_cast<TColor>(RGB(0, 0, 255)));
    FCanvas->Font()->SetStyle(FCanvas->Font()->Style() + TFontStyles{fsUnderline});
  }
  TNodeWatch node(this, Node);
  DoCalcNodeAttributes(Node, State);
  // The handler may have deleted the node, so nothing below may touch it without this test.
  if (!node.Node) return;
  SelectDrawingObjects(FCanvas.get());
  String text = GetDisplayText(Node);
  // The handler may have changed the font, so bold or italic text is measured again. The 4 extra
  // pixels cover the 3 that the insets below take: 50 wide gives 54, of which 51 are left for the
  // text.
  if (FCanvas->Font()->Style().Contains(fsBold) || FCanvas->Font()->Style().Contains(fsItalic)) {
    RECT m{0, 0, 0, 0};
    DrawText(FCanvas->Handle(), text.c_str(), static_cast<int>(text.size()), &m, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    T.right = T.left + (m.right - m.left) + 4;
  }

  // The background of the text (or of the row).
  FCanvas->Pen()->SetColor(Color());
  TRect F = T;
  if (IsRowSelect()) {
    int stateWidth = FStateImages ? FStateImages->Width() : 16;
    bool image = FImages && Node->ImageIndex() != -2;
    // The row's background starts left of the state slot: text at 100 with both widths 16 gives
    // 100 - 16 - 20 = 64.
    F.right = Width() - 4;
    if (image) F.left -= FImages->Width();
    F.left -= stateWidth + 4;
    if (!multi) F.bottom += 1;
  }
  KnowPaintTree();
  bool editingThis = FPaintFacts.editing && selected;
  // Nothing is filled under an open editor or when a handler has set the brush to clNone. With
  // multi-select on, only the chosen nodes get a background.
  if (!editingThis && FCanvas->Brush()->Color() != clNone && (!multi || Node->MultiSelected())) {
    if (State.Contains(fcisFocused)) {
      FCanvas->Rectangle(F);
    } else {
      TRect fill = F;
      fill.bottom -= 1;
      FCanvas->FillRect(fill);
    }
  }
  DrawImage(Node, slot, stateSlot, State);
  DrawCheckOrState(Node, slot, stateSlot);

  InflateRect(&T, -1, -1);
  T.left += 1;
  HDC dc = FCanvas->Handle();
  int oldMode = SetBkMode(dc, TRANSPARENT);
  try {
    if (!editingThis) {
      bool defaultDrawing = true;
      // A handler that clears defaultDrawing takes over the text and the focus rectangle as well.
      DoDrawText(Node, T, State, defaultDrawing);
      if (defaultDrawing) {
        TRect result;
        // Set once more, as the handler may have changed the background mode.
        SetBkMode(FCanvas->Handle(), TRANSPARENT);
        DrawTextEffect(FCanvas.get(), text, T, result, DT_NOPREFIX | DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
        if (State.Contains(fcisFocused) && focused && !(IsRowSelect() && !multi)) FCanvas->DrawFocusRect(F);
      }
    }
  } catch (...) {
    // The old mode goes back on the exception path too, since the DC goes on to serve other rows.
    SetBkMode(FCanvas->Handle(), oldMode);
    throw;
  }
  SetBkMode(FCanvas->Handle(), oldMode);
}
