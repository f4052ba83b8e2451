/*
 * Keeps a native list view in step with item and column objects that exist with or without a
 * window. TListItems owns the items, and an item's place in it is its row in the window; the row
 * carries a pointer to the item, by which notices find it. Selection, focus and check marks are
 * read from a live window and otherwise from FState, which DestroyWnd fills and CreateItem uses to
 * build the next window. Column changes reach the window through TListColumns::Update. Notices
 * come in through CNNotify, which records the new state and then raises the events.
 */
#include "vcl/ComCtrlsList.h"

#include <algorithm>
#include <cstring>

#include "comctl/CommCtrl.h"

QUILLA_IMPLEMENT_CLASS(TListItem)

namespace {

// The pointer is the one CreateItem stored in the row's lParam.
TListItem* ItemParam(LPARAM p) { return reinterpret_cast<TListItem*>(p); }

int AlignmentFormat(TAlignment a) {
  return a == taRightJustify ? LVCFMT_RIGHT : a == taCenter ? LVCFMT_CENTER : LVCFMT_LEFT;
}

}  // namespace

// ---------------------------------------------------------------------------
// TListColumn

QUILLA_PUBLISHED(TListColumn,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taLeftJustify),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("Width", &Self::Width, &Self::SetWidth))

TListColumn::TListColumn(TCollection* Collection) : TCollectionItem(Collection) {
  // The base constructor runs while this object is not yet a TListColumn. Entering it in FBuilt
  // here marks it as usable, and Changed then has the list bring it into the window.
  if (auto* cols = dynamic_cast<TListColumns*>(Collection)) {
    cols->FBuilt.push_back(this);
    Changed(false);
  }
}

TListColumn::~TListColumn() {
  // Leaves FBuilt before the base destructor runs, so that an update of the columns from then on
  // does not touch a half-destroyed object.
  if (auto* cols = dynamic_cast<TListColumns*>(Collection())) {
    auto& b = cols->FBuilt;
    b.erase(std::remove(b.begin(), b.end(), this), b.end());
  }
}

// Sets the three fields directly and reports once, so the window is updated once and not for each
// property.
void TListColumn::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TListColumn*>(Source)) {
    FAlignment = c->FAlignment;
    FCaption = c->FCaption;
    FWidth = c->FWidth;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

String TListColumn::DisplayName() const { return FCaption.empty() ? TCollectionItem::DisplayName() : FCaption; }

void TListColumn::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Changed(false);
}

void TListColumn::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Changed(false);
}

int TListColumn::Width() {
  auto* cols = dynamic_cast<TListColumns*>(Collection());
  // The user may have dragged the divider, so a live window is asked and the answer kept in
  // FWidth. The count in the header is checked first because a new column can be in the collection
  // before it is in the window.
  if (cols && cols->Owner()->HandleAllocated() && Index() >= 0 &&
      Index() < Header_GetItemCount(ListView_GetHeader(cols->Owner()->Handle())))
    FWidth = static_cast<int>(SendMessage(cols->Owner()->Handle(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(Index()), 0));
  return FWidth;
}

void TListColumn::SetWidth(int Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  Changed(false);
}

// ---------------------------------------------------------------------------
// TListColumns

QUILLA_PUBLISHED(TListColumns)

TListColumns::TListColumns(TCustomListView* AOwner) : TCollection(classid(TListColumn)), FOwner(AOwner) {}

TPersistent* TListColumns::GetOwner() const { return FOwner; }

// Gives the column at Index, or null while it is being constructed or destroyed. Comparing base
// pointers finds this out without casting an object that may not be a TListColumn at that moment.
TListColumn* TListColumns::Built(int Index) const {
  TCollectionItem* item = TCollection::Items(Index);
  for (TListColumn* c : FBuilt)
    if (static_cast<TCollectionItem*>(c) == item) return c;
  return nullptr;
}

// A null Item means the collection changed as a whole, so all columns are rebuilt; otherwise just
// the one is brought up to date.
void TListColumns::Update(TCollectionItem* Item) {
  if (Item) FOwner->UpdateColumn(Item->Index());
  else FOwner->UpdateColumns();
}

// ---------------------------------------------------------------------------
// TListItem

TListItem::TListItem(TListItems* AOwner) : FOwner(AOwner), FSubItems(std::make_unique<TStringList>()) {
  // The strings are edited directly by callers, so their change event is how the item learns that
  // the window must be updated.
  FSubItems->OnChange = TNotifyEvent(this, &TListItem::SubItemsChanged);
}

TListItem::~TListItem() = default;

TCustomListView* TListItem::ListView() const { return FOwner ? FOwner->Owner() : nullptr; }

// The window to talk to, or null when there is none or the item is not in the list. Methods that
// change an item store first and then use this to decide whether to send, so they work in both
// cases.
HWND TListItem::Live() const {
  TCustomListView* lv = ListView();
  return lv && lv->HandleAllocated() && Index() >= 0 ? lv->Handle() : nullptr;
}

void TListItem::Assign(TPersistent* Source) {
  if (auto* i = dynamic_cast<TListItem*>(Source)) {
    // Goes through the setters where the window has to follow.
    SetCaption(i->FCaption);
    // The pointer itself is copied, so both items then refer to the same data.
    FData = i->FData;
    SetImageIndex(i->FImageIndex);
    FSubItems->Assign(i->FSubItems.get());
    // Checked() is not const because it may have to ask the window, hence the cast.
    SetChecked(const_cast<TListItem*>(i)->Checked());
    return;
  }
  TPersistent::Assign(Source);
}

// Searches the list from the front, so the cost grows with the number of items; -1 if the item is
// not in it.
int TListItem::Index() const { return FOwner->IndexOf(this); }

void TListItem::SetCaption(const String& Value) {
  FCaption = Value;
  if (HWND h = Live()) ListView_SetItemText(h, Index(), 0, FCaption.c_str());
}

void TListItem::SetImageIndex(int Value) {
  FImageIndex = Value;
  if (HWND h = Live()) {
    LVITEM it;
    it.mask = LVIF_IMAGE;
    it.iItem = Index();
    it.iImage = Value;
    ListView_SetItem(h, &it);
  }
}

void TListItem::SubItemsChanged(TObject*) {
  HWND h = Live();
  if (!h) return;
  // Looked up once before the loop, because Index() is a search.
  int i = Index();
  // Sub-item 0 is the caption, so string 0 goes to column 1, string 1 to column 2 and so on.
  for (int k = 0; k < FSubItems->Count(); ++k) ListView_SetItemText(h, i, k + 1, FSubItems->Strings(k).c_str());
  InvalidateRect(h, nullptr, TRUE);
}

// A live window is the authority on the state; FState stands in for it while there is none.
UINT TListItem::GetStateBits(UINT mask) {
  if (HWND h = Live()) return ListView_GetItemState(h, Index(), mask);
  return FState & mask;
}

void TListItem::SetStateBits(UINT state, UINT mask) {
  // Bits outside the mask are kept: clearing LVIS_SELECTED on a selected and focused item leaves
  // it focused.
  FState = (FState & ~mask) | (state & mask);
  if (HWND h = Live()) ListView_SetItemState(h, Index(), state, mask);
}

int TListItem::StateIndex() {
  // Bits 12 to 15 hold the number of the state image, counted from 1 with 0 for none. A stored 3
  // is therefore index 2, and a stored 0 gives -1.
  UINT s = GetStateBits(LVIS_STATEIMAGEMASK) >> 12;
  return s == 0 ? -1 : static_cast<int>(s) - 1;
}

void TListItem::SetStateIndex(int Value) {
  // The reverse of StateIndex: index 2 is stored as image 3, that is 0x3000, and any negative
  // value clears the image.
  SetStateBits(Value < 0 ? 0 : INDEXTOSTATEIMAGEMASK(static_cast<UINT>(Value + 1)), LVIS_STATEIMAGEMASK);
}

// The check boxes are state images: 1 is the empty box and 2 the ticked one.
bool TListItem::Checked() { return (GetStateBits(LVIS_STATEIMAGEMASK) >> 12) == 2; }

void TListItem::SetChecked(bool Value) {
  TCustomListView* lv = ListView();
  if (!lv || !lv->Checkboxes()) {
    // Kept for when the list gets check boxes.
    FState = (FState & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(Value ? 2 : 1);
    return;
  }
  UINT bits = INDEXTOSTATEIMAGEMASK(Value ? 2 : 1);
  TComponentState cs = lv->ComponentState();
  // The cases without events from here. A live window sends its own notices when the state is set,
  // so raising them here as well would tell the handlers twice; an unchanged value or an item
  // outside the list is no change to report.
  if (Live() || Checked() == Value || Index() < 0 || cs.Contains(csLoading) ||
      cs.Contains(csReading) || cs.Contains(csDestroying)) {
    SetStateBits(bits, LVIS_STATEIMAGEMASK);
    return;
  }
  // Without a window the list asks and tells about the change itself, as the
  // window's change notices do; not for items read from a form file.
  if (!lv->CanChange(this, ctState)) return;
  // Stored between asking and telling, so that a refusal leaves the item alone and an OnChange
  // handler already sees the new state.
  FState = (FState & ~LVIS_STATEIMAGEMASK) | bits;
  lv->Change(this, ctState);
}

bool TListItem::Selected() { return GetStateBits(LVIS_SELECTED) != 0; }

void TListItem::SetSelected(bool Value) {
  TCustomListView* lv = ListView();
  // In a list with single selection the others are cleared first, so that there are never two
  // selected, also when no window is there to see to it.
  if (Value && lv && !lv->MultiSelect())
    for (int k = 0; k < FOwner->Count(); ++k)
      if (FOwner->FItems[static_cast<size_t>(k)] != this && FOwner->FItems[static_cast<size_t>(k)]->Selected())
        FOwner->FItems[static_cast<size_t>(k)]->SetStateBits(0, LVIS_SELECTED);
  SetStateBits(Value ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

bool TListItem::Focused() { return GetStateBits(LVIS_FOCUSED) != 0; }

void TListItem::SetFocused(bool Value) {
  // A live window moves the focus by itself. Without one the mark is taken from the other items
  // here, so that one item has it at most.
  if (Value && !Live())
    for (TListItem* o : FOwner->FItems) o->FState &= ~LVIS_FOCUSED;
  SetStateBits(Value ? LVIS_FOCUSED : 0, LVIS_FOCUSED);
}

void TListItem::Delete() {
  // FDeleting is set before OnDeletion is raised, so a handler that deletes the same item again
  // does nothing. Otherwise the item is destroyed by this call and must not be used after it.
  if (!FDeleting) FOwner->Delete(Index());
}

void TListItem::MakeVisible(bool) {
  // The last argument, 0, asks for the item to be wholly in view and not just partly. The
  // parameter of this method is ignored.
  if (HWND h = Live()) SendMessage(h, LVM_ENSUREVISIBLE, static_cast<WPARAM>(Index()), 0);
}

// Code is handed to the window as it is and selects the part of the item to measure. Without a
// live window the rectangle is all zeros.
TRect TListItem::DisplayRect(int Code) {
  RECT rc{};
  if (HWND h = Live()) ListView_GetItemRect(h, Index(), &rc, Code);
  return rc;
}

// ---------------------------------------------------------------------------
// TListItems

QUILLA_PUBLISHED(TListItems)

TListItems::TListItems(TCustomListView* AOwner) : FOwner(AOwner) {}

// Frees the items directly, without OnDeletion and without messages to the window.
TListItems::~TListItems() {
  for (TListItem* i : FItems) delete i;
}

TPersistent* TListItems::GetOwner() const { return FOwner; }

TListItem* TListItems::Item(int Index) const {
  // Throws for a bad index, whereas TCustomListView::ItemOf returns null for one.
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FItems[static_cast<size_t>(Index)];
}

int TListItems::IndexOf(const TListItem* Value) const {
  auto it = std::find(FItems.begin(), FItems.end(), Value);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Builds the row for an item that is already in FItems at this index. Insert uses it for a new
// item and CreateWnd for those that outlived their last window.
void TListItems::CreateItem(int Index) {
  TListItem* item = FItems[static_cast<size_t>(Index)];
  HWND h = FOwner->Handle();
  LVITEM it;
  it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  it.iItem = Index;
  it.pszText = item->FCaption.data();
  it.iImage = item->FImageIndex;
  // Lets CNNotify and custom drawing get from a row back to its item.
  it.lParam = reinterpret_cast<LPARAM>(item);
  // The check state is sent only if the list shows boxes; otherwise it stays in FState until
  // SetCheckboxes needs it.
  it.stateMask = LVIS_SELECTED | LVIS_FOCUSED | (FOwner->Checkboxes() ? LVIS_STATEIMAGEMASK : 0);
  it.state = item->FState & it.stateMask;
  // State image 0 would show no box at all, so an item without a stored check state starts with
  // the empty box.
  if (FOwner->Checkboxes() && !(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
  ListView_InsertItem(h, &it);
  // Inserting sets the text of the first column alone, so the others follow once the row exists.
  for (int k = 0; k < item->FSubItems->Count(); ++k) ListView_SetItemText(h, Index, k + 1, item->FSubItems->Strings(k).c_str());
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int Index) {
  // Any index is accepted: with 3 items, 99 becomes 3 and -1 becomes 0.
  Index = std::clamp(Index, 0, Count());
  auto* item = new TListItem(this);
  // Goes into FItems before the window gets the row, because CreateItem looks the item up there.
  FItems.insert(FItems.begin() + Index, item);
  if (FOwner->HandleAllocated()) CreateItem(Index);
  // The handler sees the item while it is still blank, since callers set the caption on the
  // returned pointer.
  if (Assigned(FOwner->OnInsert)) FOwner->OnInsert(FOwner, item);
  return item;
}

// The order matters: OnDeletion comes first, while the item is intact and still has its index. The
// window row goes next, while the pointer in it is valid for any notice sent on the way. Only then
// does the item leave FItems and get freed.
void TListItems::Delete(int Index) {
  TListItem* item = Item(Index);
  item->FDeleting = true;
  FOwner->Delete(item);
  if (FOwner->HandleAllocated()) ListView_DeleteItem(FOwner->Handle(), Index);
  FItems.erase(FItems.begin() + Index);
  delete item;
}

void TListItems::Clear() {
  // Deletes from the end, so that no remaining item has to move up. Each deletion still raises
  // OnDeletion.
  BeginUpdate();
  while (!FItems.empty()) Delete(Count() - 1);
  EndUpdate();
}

void TListItems::BeginUpdate() {
  // Calls may be nested, and only the outermost one stops the drawing.
  if (FUpdateCount++ == 0 && FOwner->HandleAllocated()) SendMessage(FOwner->Handle(), WM_SETREDRAW, FALSE, 0);
}

void TListItems::EndUpdate() {
  // A call without a matching BeginUpdate is ignored, so the count cannot go below 0.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FOwner->HandleAllocated()) {
    // Nothing was drawn in the meantime, so the whole window is repainted after drawing is
    // switched on again.
    SendMessage(FOwner->Handle(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(FOwner->Handle(), nullptr, TRUE);
  }
}

void TListItems::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TListItems*>(Source)) {
    // Without this test Clear would empty the source before it is copied.
    if (src == this) return;
    // Clear has a pair of its own, so the count goes 1, 2, 1 and back to 0, and the list is
    // repainted once at the end.
    BeginUpdate();
    Clear();
    // Each item is in the list before it is filled, so the setters in TListItem::Assign send its
    // texts to a live window.
    for (TListItem* i : src->FItems) Add()->Assign(i);
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TCustomListView

QUILLA_PUBLISHED(TCustomListView)

QUILLA_PUBLISHED(TListView,
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("Checkboxes", &Self::Checkboxes, &Self::SetCheckboxes).Default(false),
  Property("Columns", &Self::Columns, &Self::SetColumns),
  Property("GridLines", &Self::GridLines, &Self::SetGridLines).Default(false),
  Property("HideSelection", &Self::HideSelection, &Self::SetHideSelection).Default(true),
  Property("LargeImages", &Self::LargeImages, &Self::SetLargeImages),
  Property("MultiSelect", &Self::MultiSelect, &Self::SetMultiSelect).Default(false),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("RowSelect", &Self::RowSelect, &Self::SetRowSelect).Default(false),
  Property("ShowColumnHeaders", &Self::ShowColumnHeaders, &Self::SetShowColumnHeaders).Default(true),
  Property("SmallImages", &Self::SmallImages, &Self::SetSmallImages),
  Property("StateImages", &Self::StateImages, &Self::SetStateImages),
  Property("ViewStyle", &Self::ViewStyle, &Self::SetViewStyle).Default(vsIcon),
  Property("OnChange", &Self::OnChange),
  Property("OnChanging", &Self::OnChanging),
  Property("OnColumnClick", &Self::OnColumnClick),
  Property("OnCustomDrawItem", &Self::OnCustomDrawItem),
  Property("OnDeletion", &Self::OnDeletion),
  Property("OnInsert", &Self::OnInsert),
  Property("OnSelectItem", &Self::OnSelectItem))

TCustomListView::TCustomListView(TComponent* AOwner)
    : TWinControl(AOwner),
      FListItems(std::make_unique<TListItems>(this)),
      FColumns(std::make_unique<TListColumns>(this)),
      FCanvas(std::make_unique<TCanvas>()),
      FSmallLink(std::make_unique<TChangeLink>()),
      FLargeLink(std::make_unique<TChangeLink>()),
      FStateLink(std::make_unique<TChangeLink>()) {
  // The window tracks its own presses; clicks come from its notifications.
  FControlStyle = TControlStyle{csDoubleClicks};
  FColor = clWindow;
  FParentColor = false;
  FTabStop = true;
  SetBounds(Left(), Top(), 250, 150);
  // Each of the three roles has its own link, so one image list can serve in two roles and be
  // taken out of one without ending the notices for the other.
  FSmallLink->OnChange = TNotifyEvent(this, &TCustomListView::ImageListChange);
  FLargeLink->OnChange = TNotifyEvent(this, &TCustomListView::ImageListChange);
  FStateLink->OnChange = TNotifyEvent(this, &TCustomListView::ImageListChange);
}

TCustomListView::~TCustomListView() {
  // The image lists may outlive this control and would otherwise keep a link that has been freed.
  if (FSmallImages) FSmallImages->UnRegisterChanges(FSmallLink.get());
  if (FLargeImages) FLargeImages->UnRegisterChanges(FLargeLink.get());
  if (FStateImages) FStateImages->UnRegisterChanges(FStateLink.get());
  // Must happen here and not in the base destructor: DestroyWnd of this class reads the items and
  // columns, and by then they would be gone.
  DestroyHandle();
}

void TCustomListView::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, WC_LISTVIEW);
  // Indexed by FViewStyle, so the order must follow the enum. SetViewStyle has the same table.
  static const DWORD views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
  // LVS_SHAREIMAGELISTS keeps the window from destroying the image lists with itself; they belong
  // to the image list components.
  Params.Style |= views[FViewStyle] | LVS_SHAREIMAGELISTS | WS_TABSTOP;
  if (!FMultiSelect) Params.Style |= LVS_SINGLESEL;
  if (!FHideSelection) Params.Style |= LVS_SHOWSELALWAYS;
  if (!FShowColumnHeaders) Params.Style |= LVS_NOCOLUMNHEADER;
  if (FBorderStyle == bsSingle) {
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Rebuilds the window's content from the objects. The check box style and the columns come before
// the rows, because the rows bring check states and sub-item texts that depend on them.
void TCustomListView::CreateWnd() {
  TWinControl::CreateWnd();
  UpdateExStyle();
  if (FColor != clWindow) SendMessage(FHandle, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(FColor)));
  SetImageList(FSmallImages, LVSIL_SMALL);
  SetImageList(FLargeImages, LVSIL_NORMAL);
  SetImageList(FStateImages, LVSIL_STATE);
  UpdateColumns();
  SendMessage(FHandle, WM_SETREDRAW, FALSE, 0);
  // Calls CreateItem and not Insert: the items already exist, so OnInsert must not be raised for
  // them again.
  for (int i = 0; i < FListItems->Count(); ++i) FListItems->CreateItem(i);
  SendMessage(FHandle, WM_SETREDRAW, TRUE, 0);
}

void TCustomListView::DestroyWnd() {
  // The items keep what the window knew of them for the next window.
  if (HandleAllocated())
    for (int i = 0; i < FListItems->Count(); ++i)
      FListItems->FItems[static_cast<size_t>(i)]->FState =
          ListView_GetItemState(FHandle, i, LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK);
  // Called for its side effect: Width() copies the width the user may have dragged into FWidth,
  // from which the next window gets it. It has to run while the window still exists.
  for (int c = 0; c < FColumns->Count(); ++c) FColumns->Items(c)->Width();
  TWinControl::DestroyWnd();
}

void TCustomListView::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // Called when another component goes away. Each setter given null drops the list and its link;
  // the three tests are separate because one list may have several roles.
  if (Operation != opRemove) return;
  if (AComponent == FSmallImages) SetSmallImages(nullptr);
  if (AComponent == FLargeImages) SetLargeImages(nullptr);
  if (AComponent == FStateImages) SetStateImages(nullptr);
}

void TCustomListView::UpdateExStyle() {
  if (!HandleAllocated()) return;
  // The styles are collected anew and sent as a full set, so one that was switched off is cleared
  // in the window as well.
  DWORD ex = 0;
  if (FCheckboxes) ex |= LVS_EX_CHECKBOXES;
  if (FGridLines) ex |= LVS_EX_GRIDLINES;
  if (FRowSelect) ex |= LVS_EX_FULLROWSELECT;
  ListView_SetExtendedListViewStyle(FHandle, ex);
}

void TCustomListView::UpdateColumns() {
  if (!HandleAllocated()) return;
  // Deletes the first column until the window reports that there is none left.
  while (SendMessage(FHandle, LVM_DELETECOLUMN, 0, 0)) {
  }
  for (int c = 0; c < FColumns->Count(); ++c) {
    TListColumn* col = FColumns->Built(c);
    // A column still being constructed is left out; its constructor calls Changed once it is
    // ready, and that brings it in.
    if (!col) continue;
    LVCOLUMN lc;
    lc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    // The structure wants a writable pointer, so it gets one into a local copy that lasts until
    // the column is inserted.
    String caption = col->Caption();
    lc.pszText = caption.data();
    lc.cx = col->FWidth;
    lc.fmt = AlignmentFormat(col->Alignment());
    lc.iSubItem = c;
    ListView_InsertColumn(FHandle, c, &lc);
  }
}

void TCustomListView::UpdateColumn(int Index) {
  if (!HandleAllocated()) return;
  if (Index < 0 || Index >= FColumns->Count()) return;
  // A different count means that a column came or went, for example 3 built but 2 in the window,
  // so all are rebuilt. With equal counts the one column is changed in place.
  if (Header_GetItemCount(ListView_GetHeader(FHandle)) != static_cast<int>(FColumns->FBuilt.size())) {
    UpdateColumns();
    return;
  }
  TListColumn* col = FColumns->Built(Index);
  if (!col) return;
  LVCOLUMN lc;
  lc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  String caption = col->Caption();
  lc.pszText = caption.data();
  // Reads the field and not Width(), which would ask the window: after SetWidth(80) on a column
  // shown at 50 it would overwrite the 80 with the old 50.
  lc.cx = col->FWidth;
  lc.fmt = AlignmentFormat(col->Alignment());
  SendMessage(FHandle, LVM_SETCOLUMN, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&lc));
}

void TCustomListView::SetViewStyle(TViewStyle Value) {
  if (FViewStyle == Value) return;
  FViewStyle = Value;
  if (HandleAllocated()) {
    static const DWORD views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    DWORD s = static_cast<DWORD>(GetWindowLong(FHandle, GWL_STYLE));
    // The view is a number within the mask and not a set of flags, so the old one must be cleared
    // first: report (1) laid over small icon (2) would give list (3). The window is kept, and with
    // it the selection.
    SetWindowLong(FHandle, GWL_STYLE, static_cast<LONG>((s & ~LVS_TYPEMASK) | views[Value]));
    InvalidateRect(FHandle, nullptr, TRUE);
  }
}

// The order matters: check states are saved while the window still has its boxes, and stored ones
// are put back only after UpdateExStyle has switched the boxes on.
void TCustomListView::SetCheckboxes(bool Value) {
  if (FCheckboxes == Value) return;
  if (!Value && HandleAllocated())  // the boxes' states stay with the items
    for (int i = 0; i < FListItems->Count(); ++i)
      ItemOf(i)->FState = (ItemOf(i)->FState & ~LVIS_STATEIMAGEMASK) |
                          ListView_GetItemState(FHandle, i, LVIS_STATEIMAGEMASK);
  FCheckboxes = Value;
  UpdateExStyle();
  // Items checked before the list had boxes show checked.
  if (Value && HandleAllocated())
    for (int i = 0; i < FListItems->Count(); ++i)
      if (ItemOf(i)->FState & LVIS_STATEIMAGEMASK)
        ListView_SetItemState(FHandle, i, ItemOf(i)->FState & LVIS_STATEIMAGEMASK, LVIS_STATEIMAGEMASK);
}

void TCustomListView::SetGridLines(bool Value) {
  FGridLines = Value;
  UpdateExStyle();
}

void TCustomListView::SetRowSelect(bool Value) {
  FRowSelect = Value;
  UpdateExStyle();
}

void TCustomListView::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  // The style is fixed in CreateParams, so the window is rebuilt. DestroyWnd saves states and
  // column widths before, and CreateWnd restores them after. The next three setters do the same.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListView::SetHideSelection(bool Value) {
  if (FHideSelection == Value) return;
  FHideSelection = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListView::SetShowColumnHeaders(bool Value) {
  if (FShowColumnHeaders == Value) return;
  FShowColumnHeaders = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListView::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomListView::SetImageList(TCustomImageList* List, WPARAM Which) {
  if (HandleAllocated()) ListView_SetImageList(FHandle, List ? List->Handle() : nullptr, Which);
}

// Shared by the three image properties: Field is the caller's own member, changed in place, and
// Which tells the window the role of the list.
void TCustomListView::SetImages(TCustomImageList*& Field, std::unique_ptr<TChangeLink>& Link, TCustomImageList* Value,
                                WPARAM Which) {
  if (Field == Value) return;
  // The old list lets go of the link before the new one takes it, so changes to the old list no
  // longer reach this control.
  if (Field) Field->UnRegisterChanges(Link.get());
  Field = Value;
  if (Field) {
    Field->RegisterChanges(Link.get());
    // Makes the list tell this control when it is destroyed, which arrives in Notification and
    // clears the field.
    Field->FreeNotification(this);
  }
  SetImageList(Field, Which);
}

void TCustomListView::SetSmallImages(TCustomImageList* Value) { SetImages(FSmallImages, FSmallLink, Value, LVSIL_SMALL); }
void TCustomListView::SetLargeImages(TCustomImageList* Value) { SetImages(FLargeImages, FLargeLink, Value, LVSIL_NORMAL); }
void TCustomListView::SetStateImages(TCustomImageList* Value) { SetImages(FStateImages, FStateLink, Value, LVSIL_STATE); }

void TCustomListView::ImageListChange(TObject* Sender) {
  if (!HandleAllocated()) return;
  // The list's handle is fetched and sent again after a change. The tests are not exclusive,
  // because the same list may fill more than one role.
  if (Sender == FSmallImages) SetImageList(FSmallImages, LVSIL_SMALL);
  if (Sender == FLargeImages) SetImageList(FLargeImages, LVSIL_NORMAL);
  if (Sender == FStateImages) SetImageList(FStateImages, LVSIL_STATE);
  InvalidateRect(FHandle, nullptr, TRUE);
}

// Gives null for an index outside the list, which callers use on purpose: a missed hit or an index
// of -1 simply becomes "no item".
TListItem* TCustomListView::ItemOf(int Index) const {
  return Index >= 0 && Index < FListItems->Count() ? FListItems->FItems[static_cast<size_t>(Index)] : nullptr;
}

// With several items selected this is the one with the lowest index. A live window is asked item
// by item.
TListItem* TCustomListView::Selected() {
  for (int i = 0; i < FListItems->Count(); ++i)
    if (ItemOf(i)->Selected()) return ItemOf(i);
  return nullptr;
}

void TCustomListView::SetSelected(TListItem* Value) {
  // Clears the others first, also with MultiSelect, so that Value ends up as the only selected
  // item. Null clears the whole selection.
  for (int i = 0; i < FListItems->Count(); ++i)
    if (ItemOf(i) != Value && ItemOf(i)->Selected()) ItemOf(i)->SetSelected(false);
  if (Value) {
    Value->SetSelected(true);
    Value->SetFocused(true);
    Value->MakeVisible(false);
  }
}

TListItem* TCustomListView::ItemFocused() {
  for (int i = 0; i < FListItems->Count(); ++i)
    if (ItemOf(i)->Focused()) return ItemOf(i);
  return nullptr;
}

void TCustomListView::SetItemFocused(TListItem* Value) {
  // Null takes the focus mark away from the item that has it.
  if (Value) Value->SetFocused(true);
  else if (TListItem* f = ItemFocused()) f->SetFocused(false);
}

int TCustomListView::ItemIndex() {
  TListItem* s = Selected();
  return s ? s->Index() : -1;
}

// An index outside the list, such as -1, clears the selection, because ItemOf gives null for it.
void TCustomListView::SetItemIndex(int Value) { SetSelected(ItemOf(Value)); }

int TCustomListView::SelCount() {
  int n = 0;
  for (int i = 0; i < FListItems->Count(); ++i) n += ItemOf(i)->Selected() ? 1 : 0;
  return n;
}

TListItem* TCustomListView::GetItemAt(int X, int Y) {
  LVHITTESTINFO hit;
  hit.pt = POINT{X, Y};
  int i = ListView_HitTest(Handle(), &hit);
  // Empty space beside or below the items does not count as a hit, so the result there is null.
  return (hit.flags & LVHT_ONITEM) ? ItemOf(i) : nullptr;
}

// Looks at no more than n places. With 5 items, StartIndex 3, not Inclusive and Wrap set, the
// order is 4, 0, 1, 2, 3, so the starting item comes last. Without Wrap the search ends after the
// last item. StartIndex -1 without Inclusive starts at the first item.
TListItem* TCustomListView::FindCaption(int StartIndex, const String& Value, bool Partial, bool Inclusive, bool Wrap) {
  int n = FListItems->Count();
  int from = Inclusive ? StartIndex : StartIndex + 1;
  for (int k = 0; k < n; ++k) {
    int i = from + k;
    if (i >= n) {
      if (!Wrap) return nullptr;
      i -= n;
    }
    if (i < 0) continue;
    const String& c = ItemOf(i)->Caption();
    // Partial means that the caption starts with Value, and an empty Value then matches any
    // caption. Case is ignored in both forms.
    bool hit = Partial ? (c.size() >= Value.size() && strncasecmp(c.c_str(), Value.c_str(), Value.size()) == 0)
                       : strcasecmp(c.c_str(), Value.c_str()) == 0;
    if (hit) return ItemOf(i);
  }
  return nullptr;
}

// Walks the items as FindCaption does but compares the pointers themselves, not what they point
// to.
TListItem* TCustomListView::FindData(int StartIndex, void* Value, bool Inclusive, bool Wrap) {
  int n = FListItems->Count();
  int from = Inclusive ? StartIndex : StartIndex + 1;
  for (int k = 0; k < n; ++k) {
    int i = from + k;
    if (i >= n) {
      if (!Wrap) return nullptr;
      i -= n;
    }
    if (i >= 0 && ItemOf(i)->Data() == Value) return ItemOf(i);
  }
  return nullptr;
}

bool TCustomListView::CanChange(TListItem* Item, TItemChange Change) {
  // Starts as true, so a change goes through when there is no handler or the handler leaves the
  // flag alone.
  bool allow = true;
  if (Assigned(OnChanging)) OnChanging(this, Item, Change, allow);
  return allow;
}

void TCustomListView::Change(TListItem* Item, TItemChange Change) {
  if (Assigned(OnChange)) OnChange(this, Item, Change);
}

void TCustomListView::DoSelectItem(TListItem* Item, bool Selected) {
  if (Assigned(OnSelectItem)) OnSelectItem(this, Item, Selected);
}

void TCustomListView::ColClick(TListColumn* Column) {
  if (Assigned(OnColumnClick)) OnColumnClick(this, Column);
}

// Only raises the event. The removal itself is done by TListItems::Delete, which calls this first.
void TCustomListView::Delete(TListItem* Item) {
  if (Assigned(OnDeletion)) OnDeletion(this, Item);
}

LRESULT TCustomListView::CustomDrawNotify(NMLVCUSTOMDRAW* cd) {
  if (!Assigned(OnCustomDrawItem)) return CDRF_DODEFAULT;
  // The first notice is for the whole list; this answer asks for one notice per item, and those
  // are the ones handled below.
  if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (cd->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  TListItem* item = ItemParam(cd->nmcd.lItemlParam);
  if (!item) return CDRF_DODEFAULT;
  // The canvas borrows the window's device context for this one notice, and gives it up again
  // before returning.
  FCanvas->SetHandle(cd->nmcd.hdc);
  FCanvas->Font()->Assign(Font());
  // The canvas starts with the colours the window was about to use, so a handler that changes
  // nothing changes no colour.
  FCanvas->Font()->SetColor(static_cast<TColor>(cd->clrText));
  FCanvas->Brush()->SetColor(static_cast<TColor>(cd->clrTextBk));
  bool defaultDraw = true;
  OnCustomDrawItem(this, item, TCustomDrawState::FromBits(cd->nmcd.uItemState & 0x1FF), defaultDraw);
  LRESULT r = CDRF_SKIPDEFAULT;
  // If the handler leaves the drawing to the window, its font and colours are handed back for the
  // window to use, and CDRF_NEWFONT says that a font was selected. Otherwise the window is told to
  // skip the item.
  if (defaultDraw) {
    cd->clrText = ColorToRGB(FCanvas->Font()->Color());
    cd->clrTextBk = ColorToRGB(FCanvas->Brush()->Color());
    SelectObject(cd->nmcd.hdc, FCanvas->Font()->Handle());
    r = CDRF_NEWFONT;
  }
  FCanvas->SetHandle(nullptr);
  return r;
}

void TCustomListView::CNNotify(TWMNotify& Message) {
  NMHDR* h = Message.NMHdr;
  Message.Result = 0;
  if (!h) return;
  auto* nm = reinterpret_cast<NMLISTVIEW*>(h);
  switch (h->code) {
    case LVN_ITEMCHANGING: {
      TListItem* item = ItemParam(nm->lParam);
      // The window reads TRUE as a refusal, the opposite of CanChange, hence the inversion.
      if (item && (nm->uChanged & LVIF_STATE)) Message.Result = CanChange(item, ctState) ? FALSE : TRUE;
      break;
    }
    case LVN_ITEMCHANGED: {
      TListItem* item = ItemParam(nm->lParam);
      if (!item || !(nm->uChanged & LVIF_STATE)) break;
      // Stored before the events, so the item's own record is up to date when the handlers run.
      item->FState = nm->uNewState;
      Change(item, ctState);
      // The exclusive or leaves the bit set only if the selection itself flipped, so an item that
      // merely gains or loses the focus raises no OnSelectItem.
      if ((nm->uOldState ^ nm->uNewState) & LVIS_SELECTED) DoSelectItem(item, (nm->uNewState & LVIS_SELECTED) != 0);
      break;
    }
    case LVN_COLUMNCLICK:
      // UpdateColumns gives each column its place in the collection as sub-item number, so the
      // number leads back to the column.
      if (nm->iSubItem >= 0 && nm->iSubItem < FColumns->Count()) ColClick(FColumns->Items(nm->iSubItem));
      break;
    case NM_CUSTOMDRAW:
      Message.Result = CustomDrawNotify(reinterpret_cast<NMLVCUSTOMDRAW*>(h));
      break;
    case NM_CLICK: Click(); break;
    case NM_DBLCLK: DblClick(); break;
    default: break;
  }
}

// Mouse buttons reach the window first; the library's mouse events follow.
void TCustomListView::WndProc(TMessage& Message) {
  if (Message.Msg >= WM_LBUTTONDOWN && Message.Msg <= WM_MBUTTONDBLCLK && HandleAllocated()) {
    // The window handles the button before the library's events, so a handler already finds the
    // new selection. FMouseDone is set after this call, since DefaultHandler would otherwise drop
    // the message here.
    DefaultHandler(Message);
    // The old mark is saved and put back at the end, because a handler may cause another button
    // message to come through here in the meantime.
    UINT was = FMouseDone;
    FMouseDone = Message.Msg;
    LRESULT r = Message.Result;
    TWinControl::WndProc(Message);
    // The window's own answer counts, whatever the base class left in the message.
    Message.Result = r;
    FMouseDone = was;
    return;
  }
  TWinControl::WndProc(Message);
}

void TCustomListView::DefaultHandler(TMessage& Message) {
  // The window has had this message already from WndProc, so when the base class arrives here with
  // it, it is not delivered a second time.
  if (FMouseDone != 0 && Message.Msg == FMouseDone) return;
  TWinControl::DefaultHandler(Message);
}
