/*
 * Keeps menus as trees of items and mirrors them in window-system menus. A TMenu holds one root
 * TMenuItem, and parent links lead from any item up to it. Handles are made when first asked for
 * and filled with the visible items; later changes travel up the tree, and the menu holding the
 * changed item is refilled. ProcessMenuMessage finds an item by command id or menu handle, then
 * clicks, measures or draws it; popup menus receive these messages through one shared hidden
 * window. Action links copy an action's properties to an item as long as the two agree.
 */
#include "vcl/Menus.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

#include "classes/Streaming.h"

QUILLA_IMPLEMENT_CLASS(EMenuError)

// ---------------------------------------------------------------------------
// Hot keys.

String StripHotkey(const String& Text) {
  // A doubled '&' stands for one real ampersand and a single one is dropped: "&Cut && Paste"
  // becomes "Cut & Paste". A lone '&' at the end vanishes too.
  String result;
  result.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '&') {
      if (i + 1 < Text.size() && Text[i + 1] == '&') {
        result += '&';
        ++i;
      }
      continue;
    }
    result += Text[i];
  }
  return result;
}

// Finds the character after the first single '&', in upper case: "Save && E&xit" gives 'X'. The
// doubled pair is stepped over as a whole, so its second '&' is not taken for a marker. A hot key
// outside ASCII gives 0, the same as no hot key, and an '&' at the very end marks nothing.
char GetHotkey(const String& Text) {
  for (std::size_t i = 0; i + 1 < Text.size(); ++i) {
    if (Text[i] != '&') continue;
    if (Text[i + 1] == '&') {
      ++i;
      continue;
    }
    auto c = static_cast<unsigned char>(Text[i + 1]);
    return c < 0x80 ? static_cast<char>(std::toupper(c)) : 0;
  }
  return 0;
}

bool IsAccel(WORD Key, const String& Text) {
  char hot = GetHotkey(Text);
  // Both sides are in upper case, so 'x' and 'X' match alike. The test for 0 keeps a Key of 0 from
  // matching a text without a hot key.
  return hot != 0 && Key < 0x80 && std::toupper(static_cast<int>(Key)) == hot;
}

namespace {

// Command ids of menu items, unique while the item lives.
std::set<int>& UsedCommands() {
  // A function-local set exists from its first use, so items made during static initialization
  // elsewhere can already draw ids from it.
  static std::set<int> used;
  return used;
}

// Hands out ids from 1 to 0xFFFE, going round and skipping those still in use. 0 is left out
// because TrackPopupMenu returns it when nothing was chosen, and the upper end fits the 16-bit id
// of WM_COMMAND. After 0xFFFE, next becomes 0xFFFE % 0xFFFE + 1 = 1. The destructor of TMenuItem
// gives the id back.
int NewCommand() {
  static int next = 0;
  for (int tries = 0; tries < 0xFFFF; ++tries) {
    next = next % 0xFFFE + 1;
    if (UsedCommands().insert(next).second) return next;
  }
  throw EMenuError("Too many menu items");
}

// The pixels between the image column and the text; MeasureItem and AdvancedDrawItem must use the
// same value for the text to fit.
constexpr int kCheckGap = 6;

// The ODS bits are independent, so one item can end up with several states, such as selected and
// disabled together.
TOwnerDrawState StateFromItemState(UINT s) {
  TOwnerDrawState st;
  if (s & ODS_SELECTED) st.Include(odSelected);
  if (s & ODS_GRAYED) st.Include(odGrayed);
  if (s & ODS_DISABLED) st.Include(odDisabled);
  if (s & ODS_CHECKED) st.Include(odChecked);
  if (s & ODS_FOCUS) st.Include(odFocused);
  if (s & ODS_DEFAULT) st.Include(odDefault);
  if (s & ODS_HOTLIGHT) st.Include(odHotLight);
  if (s & ODS_INACTIVE) st.Include(odInactive);
  if (s & ODS_NOACCEL) st.Include(odNoAccel);
  if (s & ODS_NOFOCUSRECT) st.Include(odNoFocusRect);
  return st;
}

}  // namespace

// ---------------------------------------------------------------------------
// TMenuActionLink.

QUILLA_IMPLEMENT_CLASS(TMenuActionLink)

TMenuActionLink::TMenuActionLink(TObject* AClient) : TActionLink(AClient) { AssignClient(AClient); }

// A client that is not a menu item leaves FClient null, and then the Is...Linked tests below
// answer false and the setters do nothing.
void TMenuActionLink::AssignClient(TObject* AClient) { FClient = dynamic_cast<TMenuItem*>(AClient); }

namespace {
// The properties compared below belong to TCustomAction; for a simpler action this gives null, and
// those properties count as not linked.
TCustomAction* LinkedAction(TBasicAction* a) { return dynamic_cast<TCustomAction*>(a); }
}  // namespace

// A property is linked as long as the item and the action hold the same value; no separate flag is
// kept. Giving the item its own caption, for example, ends the link for the caption alone, and
// making the two equal again restores it. The tests that follow work the same way.
bool TMenuActionLink::IsAutoCheckLinked() {
  auto* a = LinkedAction(FAction);
  return a && FClient && FClient->AutoCheck() == a->AutoCheck();
}
bool TMenuActionLink::IsCaptionLinked() {
  auto* a = LinkedAction(FAction);
  return a && FClient && FClient->Caption() == a->Caption();
}
bool TMenuActionLink::IsCheckedLinked() {
  auto* a = LinkedAction(FAction);
  return a && FClient && FClient->Checked() == a->Checked();
}
bool TMenuActionLink::IsEnabledLinked() {
  auto* a = LinkedAction(FAction);
  return a && FClient && FClient->Enabled() == a->Enabled();
}
bool TMenuActionLink::IsGroupIndexLinked() {
  auto* a = LinkedAction(FAction);
  return a && FClient && FClient->GroupIndex() == a->GroupIndex();
}
bool TMenuActionLink::IsHelpContextLinked() {
  auto* a = LinkedAction(FAction);
  return a && FClient && FClient->HelpContext() == a->HelpContext();
}
bool TMenuActionLink::IsHintLinked() {
  auto* a = LinkedAction(FAction);
  return a && FClient && FClient->Hint() == a->Hint();
}
bool TMenuActionLink::IsImageIndexLinked() {
  auto* a = LinkedAction(FAction);
  return a && FClient && FClient->ImageIndex() == a->ImageIndex();
}
bool TMenuActionLink::IsShortCutLinked() {
  auto* a = LinkedAction(FAction);
  return a && FClient && FClient->ShortCut() == a->ShortCut();
}
bool TMenuActionLink::IsVisibleLinked() {
  auto* a = LinkedAction(FAction);
  return a && FClient && FClient->Visible() == a->Visible();
}
// Uses FAction directly, since OnExecute already exists on the basic action and no cast is needed.
bool TMenuActionLink::IsOnExecuteLinked() {
  return FAction && FClient && FClient->OnClick == FAction->OnExecute;
}

// The setters pass a value on only while the property is linked. The test compares with what the
// action holds at that moment, so a caller has to call the setter before the action takes a
// different new value; otherwise the two already differ and the item keeps its old one.
void TMenuActionLink::SetAutoCheck(bool Value) {
  if (IsAutoCheckLinked()) FClient->SetAutoCheck(Value);
}
void TMenuActionLink::SetCaption(const String& Value) {
  if (IsCaptionLinked()) FClient->SetCaption(Value);
}
void TMenuActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked()) FClient->SetChecked(Value);
}
void TMenuActionLink::SetEnabled(bool Value) {
  if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TMenuActionLink::SetGroupIndex(int Value) {
  if (IsGroupIndexLinked()) FClient->SetGroupIndex(Value);
}
void TMenuActionLink::SetHelpContext(int Value) {
  if (IsHelpContextLinked()) FClient->SetHelpContext(Value);
}
void TMenuActionLink::SetHint(const String& Value) {
  if (IsHintLinked()) FClient->SetHint(Value);
}
void TMenuActionLink::SetImageIndex(int Value) {
  if (IsImageIndexLinked()) FClient->SetImageIndex(Value);
}
void TMenuActionLink::SetShortCut(TShortCut Value) {
  if (IsShortCutLinked()) FClient->SetShortCut(Value);
}
void TMenuActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked()) FClient->SetVisible(Value);
}
// A handler set on the item itself differs from the action's OnExecute and so is not overwritten.
void TMenuActionLink::SetOnExecute(const TNotifyEvent& Value) {
  if (IsOnExecuteLinked()) FClient->OnClick = Value;
}

// ---------------------------------------------------------------------------
// TMenuItem.

QUILLA_PUBLISHED(TMenuItem,
  Property("Action", &Self::Action, &Self::SetAction),
  Property("AutoCheck", &Self::AutoCheck, &Self::SetAutoCheck).Default(false).Stored(&Self::IsAutoCheckStored),
  Property("AutoHotkeys", &Self::AutoHotkeys, &Self::SetAutoHotkeys).Default(maParent),
  Property("AutoLineReduction", &Self::AutoLineReduction, &Self::SetAutoLineReduction).Default(maParent),
  Property("Bitmap", &Self::Bitmap, &Self::SetBitmap).Stored(&Self::IsBitmapStored),
  Property("Break", &Self::Break, &Self::SetBreak).Default(mbNone),
  Property("Caption", &Self::Caption, &Self::SetCaption).Stored(&Self::IsCaptionStored),
  Property("Checked", &Self::Checked, &Self::SetChecked).Default(false).Stored(&Self::IsCheckedStored),
  Property("SubMenuImages", &Self::SubMenuImages, &Self::SetSubMenuImages),
  Property("Default", &Self::Default, &Self::SetDefault).Default(false),
  Property("Enabled", &Self::Enabled, &Self::SetEnabled).Default(true).Stored(&Self::IsEnabledStored),
  Property("GroupIndex", &Self::GroupIndex, &Self::SetGroupIndex).Default(0).Stored(&Self::IsGroupIndexStored),
  Property("HelpContext", &Self::HelpContext, &Self::SetHelpContext).Default(0).Stored(&Self::IsHelpContextStored),
  Property("Hint", &Self::Hint, &Self::SetHint).Stored(&Self::IsHintStored),
  Property("ImageIndex", &Self::ImageIndex, &Self::SetImageIndex).Default(-1).Stored(&Self::IsImageIndexStored),
  Property("RadioItem", &Self::RadioItem, &Self::SetRadioItem).Default(false),
  Property("ShortCut", &Self::ShortCut, &Self::SetShortCut).Default(0).Stored(&Self::IsShortCutStored),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(true).Stored(&Self::IsVisibleStored),
  Property("OnAdvancedDrawItem", &Self::OnAdvancedDrawItem),
  Property("OnClick", &Self::GetOnClick, &Self::SetOnClick).Stored(&Self::IsOnClickStored),
  Property("OnDrawItem", &Self::OnDrawItem),
  Property("OnMeasureItem", &Self::OnMeasureItem))

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(NewCommand()) {}

// Leaves the parent first, so the parent's list and window-system menu drop the item while it is
// still whole. The order after that keeps the sub-items from calling back into an item that is
// being taken apart.
TMenuItem::~TMenuItem() {
  if (FParent) FParent->Remove(this);
  // The sub-items go too, without telling this item about each one.
  std::vector<TMenuItem*> items;
  // With FItems emptied and the back pointers cleared, a sub-item's destructor finds no parent to
  // remove itself from, and the list being walked does not change.
  items.swap(FItems);
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    (*it)->FParent = nullptr;
    (*it)->FMenu = nullptr;
    (*it)->RemoveFreeNotification(this);
    // The item deletes its sub-items whatever their owner, so items made with a null owner are
    // freed along with the menu.
    delete *it;
  }
  delete FActionLink;
  FActionLink = nullptr;
  delete FBitmap;
  delete FImageChangeLink;
  if (FHandle) DestroyMenu(FHandle);
  // From here on NewCommand may give the id to another item.
  UsedCommands().erase(FCommand);
}

// Raises EMenuError for an index outside 0 to Count() - 1; Delete relies on this check.
TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EMenuError("Menu index out of range");
  return FItems[static_cast<std::size_t>(Index)];
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Add(const std::vector<TMenuItem*>& AItems) {
  for (TMenuItem* item : AItems) Add(item);
}

// An item can have one parent at a time, so it must be removed from the old one before it is
// inserted again. Index may equal Count(), which appends. A null item is ignored.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item) return;
  if (Item->FParent) throw EMenuError("Menu inserted twice");
  if (Index < 0 || Index > Count()) throw EMenuError("Menu index out of range");
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
  // The whole branch below the item learns its menu, not just the item.
  Item->SetParentMenu(GetParentMenu());
  // Asks to be told when the item is freed, so that Notification can take it out of the list;
  // Remove cancels this.
  Item->FreeNotification(this);
  // A checked radio item that joins a group wins over the one checked there, before the menu is
  // refilled.
  if (Item->FRadioItem && Item->FChecked) Item->TurnSiblingsOff();
  SubItemChanged(Item, true);
}

void TMenuItem::Delete(int Index) {
  TMenuItem* item = Items(Index);
  Remove(item);
  delete item;
}

// Takes the item out without freeing it, so the caller becomes responsible for it. Its own
// window-system menu stays alive, as RebuildHandle only detaches entries. Raises EMenuError when
// the item is not a direct sub-item.
void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) throw EMenuError("Sub-menu is not in menu");
  FItems.erase(it);
  Item->FParent = nullptr;
  Item->SetParentMenu(nullptr);
  Item->RemoveFreeNotification(this);
  SubItemChanged(Item, true);
}

// The loop ends because a deleted item removes itself from FItems in its destructor.
void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Looks at the direct sub-items alone, without regard to case or hot keys, so "open" finds
// "&Open". The first match wins.
TMenuItem* TMenuItem::Find(const String& ACaption) const {
  const String wanted = StripHotkey(ACaption);
  for (TMenuItem* item : FItems)
    if (CompareText(StripHotkey(item->FCaption), wanted) == 0) return item;
  return nullptr;
}

int TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

void TMenuItem::SetMenuIndex(int Value) {
  if (!FParent) return;
  TMenuItem* parent = FParent;
  int count = parent->Count();
  // Out-of-range positions go to the nearest end: with three items, 9 becomes 2 and -1 becomes 0.
  Value = std::clamp(Value, 0, count - 1);
  if (Value == MenuIndex()) return;
  // Removing first means Value is the final position in the list. The item is briefly without a
  // parent, which is why the parent was put in a local variable.
  parent->Remove(this);
  parent->Insert(Value, this);
}

// Climbs to the topmost item and takes the menu from there, so the answer follows from the tree. A
// branch that belongs to no menu gives null.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* item = this;
  while (item->FParent) item = item->FParent;
  return item->FMenu;
}

void TMenuItem::SetParentMenu(TMenu* Value) {
  FMenu = Value;
  for (TMenuItem* item : FItems) item->SetParentMenu(Value);
}

// The root item is hidden from streaming: items directly below it name the menu itself as their
// parent. SetParentComponent is the counterpart and turns a menu back into its root item.
TComponent* TMenuItem::GetParentComponent() const {
  if (FParent && FParent->FMenu && FParent->FMenu->Items() == FParent) return FParent->FMenu;
  return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  if (FParent) FParent->Remove(this);
  if (auto* menu = dynamic_cast<TMenu*>(Value)) menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(Value)) item->Add(this);
}

// Limits streaming to the items owned by Root, the form or module being written.
void TMenuItem::GetChildren(TGetChildProc Proc, TComponent* Root) {
  for (TMenuItem* item : FItems)
    if (item->Owner() == Root) Proc(item);
}

void TMenuItem::SetChildOrder(TComponent* Child, int Order) {
  if (auto* item = dynamic_cast<TMenuItem*>(Child))
    if (item->FParent == this) item->SetMenuIndex(Order);
}

void TMenuItem::ReadState(TReader* Reader) {
  // The item joins the menu or item it is written inside (an inherited form
  // reads an item its ancestor already placed).
  if (!FParent) SetParentComponent(Reader->Parent());
  TComponent::ReadState(Reader);
}

void TMenuItem::Loaded() {
  TComponent::Loaded();
  // After loading, values read from the stream take precedence: with CheckDefaults true the action
  // fills in just the properties that still have their default.
  if (FActionLink) ActionChange(FActionLink->Action(), true);
}

// Does nothing for a disabled item. A handler of the item's own runs first choice; when OnClick is
// merely the copy of the action's OnExecute, the click goes through the action link instead, so
// the action itself is executed.
void TMenuItem::Click() {
  if (!FEnabled) return;
  // The handler may free the item; keep what is needed on the stack.
  const bool actionAutoCheck = FActionLink && FActionLink->IsAutoCheckLinked() && FAutoCheck;
  // When the automatic check is shared with the action, the item does not flip its mark here, as
  // that is left to the action; flipping in both places would cancel out.
  if (FAutoCheck && !actionAutoCheck) SetChecked(!FChecked);
  TBasicAction* action = Action();
  if (OnClick.Assigned() && (!action || !(OnClick == action->OnExecute))) OnClick(this);
  else if (FActionLink && action) FActionLink->Execute(this);
  else OnClick(this);
}

// Lets the action refresh its state, and through the link the item's, before the item is shown or
// run by its short-cut.
void TMenuItem::InitiateAction() {
  if (FActionLink) FActionLink->Update();
}

// Creates the window-system menu on first use and again when the old handle is dead, as happens
// when a window is destroyed together with its menu bar. Only the root item of a menu bar gets a
// bar; everything else is a popup.
HMENU TMenuItem::Handle() {
  if (!FHandle || !IsMenu(FHandle)) {
    TMenu* menu = GetParentMenu();
    bool bar = menu && menu->Items() == this && menu->IsMenuBar();
    FHandle = bar ? CreateMenu() : CreatePopupMenu();
    // Filling asks sub-items with children for their own Handle, so the whole visible branch is
    // built. FHandle must be set by now, since the entries are appended to it.
    PopulateMenu();
  }
  return FHandle;
}

// Gives the position in the window-system menu, where hidden items have no entry. If the second of
// three items is hidden, the third has list index 2 but visible index 1. A hidden item or one
// without a parent gives -1.
int TMenuItem::VisibleIndex() const {
  if (!FParent || !FVisible) return -1;
  int index = 0;
  for (TMenuItem* item : FParent->FItems) {
    if (item == this) return index;
    if (item->FVisible) ++index;
  }
  return -1;
}

// Decides whether the program draws the item: because the menu asks for it, a drawing or measuring
// handler is set, or there is a picture to show. AppendTo turns the answer into a flag, so a
// change to any of these needs the entry to be made anew.
bool TMenuItem::IsOwnerDraw() const {
  TMenu* menu = GetParentMenu();
  if (menu && menu->OwnerDraw()) return true;
  if (OnDrawItem.Assigned() || OnAdvancedDrawItem.Assigned() || OnMeasureItem.Assigned()) return true;
  if (FBitmap && !FBitmap->Empty()) return true;
  return FImageIndex >= 0 && GetImageList() != nullptr;
}

// The nearest ancestor with a SubMenuImages list wins, then the menu's Images. The search starts
// at the parent, because an item's own list is meant for its sub-items.
TCustomImageList* TMenuItem::GetImageList() const {
  for (const TMenuItem* p = FParent; p; p = p->FParent)
    if (p->FSubMenuImages) return p->FSubMenuImages;
  TMenu* menu = GetParentMenu();
  return menu ? menu->Images() : nullptr;
}

String TMenuItem::ShortCutText() const { return ShortCutToText(FShortCut); }

// Adds this item as the last entry of Menu, so the order of calls gives the order on screen.
void TMenuItem::AppendTo(HMENU Menu, bool /*ARightToLeft*/) {
  MENUITEMINFO mii;
  mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
  String text = FCaption;
  if (IsLine()) {
    mii.fType = MFT_SEPARATOR;
    text.clear();
  } else {
    mii.fType = MFT_STRING;
    // The tab puts the short-cut into the right-hand column. Items below the first level get it,
    // and so do first-level items of a popup; an entry on the menu bar itself shows its caption
    // alone.
    if (FShortCut != 0 && FParent && FParent->FParent) text += "\t" + ShortCutText();
    else if (FShortCut != 0 && !(GetParentMenu() && GetParentMenu()->IsMenuBar())) text += "\t" + ShortCutText();
  }
  if (FRadioItem) mii.fType |= MFT_RADIOCHECK;
  if (FBreak == mbBreak) mii.fType |= MFT_MENUBREAK;
  else if (FBreak == mbBarBreak) mii.fType |= MFT_MENUBARBREAK;
  if (!IsLine() && IsOwnerDraw()) mii.fType |= MFT_OWNERDRAW;
  mii.fState = (FEnabled ? MFS_ENABLED : MFS_GRAYED) | (FChecked ? MFS_CHECKED : 0) | (FDefault ? MFS_DEFAULT : 0);
  mii.wID = static_cast<UINT>(FCommand);
  // Only items with sub-items get a submenu handle, and asking for it builds that submenu first.
  mii.hSubMenu = FItems.empty() ? nullptr : Handle();
  // The item's address travels with the entry, and the measure and draw messages compare it to
  // make sure that the id found belongs to the same item.
  mii.dwItemData = reinterpret_cast<ULONG_PTR>(this);
  mii.dwTypeData = text.data();
  InsertMenuItem(Menu, static_cast<UINT>(GetMenuItemCount(Menu)), TRUE, &mii);
}

void TMenuItem::PopulateMenu() {
  TMenu* menu = GetParentMenu();
  bool rtl = menu && menu->IsRightToLeft();
  // Hidden items are left out altogether, which is why VisibleIndex has to count them away.
  for (TMenuItem* item : FItems)
    if (item->FVisible) item->AppendTo(FHandle, rtl);
}

// Refills an existing menu in place, so the handle stays the same for a window or parent menu that
// holds it. A menu not built yet is left alone, since Handle fills it on first use; a dead handle
// is forgotten so that Handle makes a new one.
void TMenuItem::RebuildHandle() {
  if (!FHandle || !IsMenu(FHandle)) {
    FHandle = nullptr;
    return;
  }
  // Removing keeps the sub-items' own handles alive.
  while (GetMenuItemCount(FHandle) > 0) RemoveMenu(FHandle, 0, MF_BYPOSITION);
  PopulateMenu();
}

// Only the item whose own list is affected is refilled; the ancestors pass the news up with
// Rebuild false. At the root the owning menu is told, with this root as sender and the changed
// item as Source.
void TMenuItem::SubItemChanged(TMenuItem* Source, bool Rebuild) {
  if (Rebuild) RebuildHandle();
  if (FParent) FParent->SubItemChanged(Source, false);
  else if (FMenu) FMenu->MenuChanged(this, Source, Rebuild);
}

// An item's look is stored as an entry in its parent's menu, so the parent is the one to refill.
// The root has no such entry and reports to the menu directly. Items being destroyed stay silent.
void TMenuItem::MenuChanged(bool Rebuild) {
  if (ComponentState().Contains(csDestroying)) return;
  if (FParent) FParent->SubItemChanged(this, Rebuild);
  else if (FMenu) FMenu->MenuChanged(this, this, Rebuild);
}

// Within one parent, radio items with the same GroupIndex exclude each other. The fields are set
// directly and not through SetChecked, which would refill the menu once for each sibling.
void TMenuItem::TurnSiblingsOff() {
  if (!FParent) return;
  for (TMenuItem* item : FParent->FItems)
    if (item != this && item->FRadioItem && item->FGroupIndex == FGroupIndex && item->FChecked) {
      item->FChecked = false;
      if (item->FActionLink && item->FActionLink->IsCheckedLinked()) {
        if (auto* a = LinkedAction(item->Action())) a->SetChecked(false);
      }
    }
}

TBasicAction* TMenuItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

// Passing null drops the link, while the values already copied from the action stay on the item.
void TMenuItem::SetAction(TBasicAction* Value) {
  if (!Value) {
    delete FActionLink;
    FActionLink = nullptr;
    return;
  }
  if (!FActionLink) {
    FActionLink = new TMenuActionLink(this);
    FActionLink->OnChange = TNotifyEvent(this, &TMenuItem::DoActionChange);
  }
  FActionLink->SetAction(Value);
  // While the form is loading, the action must not overwrite what the stream has already set, so
  // it fills in defaults alone.
  ActionChange(Value, ComponentState().Contains(csLoading));
  // The action may be freed before the item; the notice lets Notification drop the link.
  Value->FreeNotification(this);
}

void TMenuItem::DoActionChange(TObject* Sender) {
  // Ignores a change reported by anything other than the action now linked.
  if (Sender == Action()) ActionChange(Sender, false);
}

// Copies the action's properties to the item. With CheckDefaults, a property is copied only if it
// still has its default: a caption set to "Open" stays, an empty one takes the action's. Without
// it, the action's values replace everything listed here.
void TMenuItem::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  if (!a) return;
  if (!CheckDefaults || FAutoCheck == false) SetAutoCheck(a->AutoCheck());
  if (!CheckDefaults || FCaption.empty()) SetCaption(a->Caption());
  if (!CheckDefaults || !FChecked) SetChecked(a->Checked());
  if (!CheckDefaults || FEnabled) SetEnabled(a->Enabled());
  if (!CheckDefaults || FHelpContext == 0) SetHelpContext(a->HelpContext());
  if (!CheckDefaults || FHint.empty()) SetHint(a->Hint());
  if (!CheckDefaults || FImageIndex == -1) SetImageIndex(a->ImageIndex());
  if (!CheckDefaults || FShortCut == 0) SetShortCut(a->ShortCut());
  if (!CheckDefaults || FVisible) SetVisible(a->Visible());
  if (!CheckDefaults || FGroupIndex == 0) SetGroupIndex(a->GroupIndex());
  if (!CheckDefaults || !OnClick.Assigned()) OnClick = a->OnExecute;
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Below this point the item drops its pointers to a component that is going away: its action,
  // its image list or a sub-item.
  if (Operation != opRemove) return;
  if (FActionLink && AComponent == FActionLink->Action()) {
    delete FActionLink;
    FActionLink = nullptr;
  }
  if (AComponent == FSubMenuImages) SetSubMenuImages(nullptr);
  if (auto* item = dynamic_cast<TMenuItem*>(AComponent))
    if (item->FParent == this) Remove(item);
}

// These tests decide what is written to the stream. A property that still agrees with the action
// is left out, because the action supplies it again on loading; one that differs is written.
bool TMenuItem::IsCaptionStored() const { return !FActionLink || !FActionLink->IsCaptionLinked(); }
bool TMenuItem::IsCheckedStored() const { return !FActionLink || !FActionLink->IsCheckedLinked(); }
bool TMenuItem::IsEnabledStored() const { return !FActionLink || !FActionLink->IsEnabledLinked(); }
bool TMenuItem::IsHintStored() const { return !FActionLink || !FActionLink->IsHintLinked(); }
bool TMenuItem::IsImageIndexStored() const { return !FActionLink || !FActionLink->IsImageIndexLinked(); }
bool TMenuItem::IsShortCutStored() const { return !FActionLink || !FActionLink->IsShortCutLinked(); }
bool TMenuItem::IsVisibleStored() const { return !FActionLink || !FActionLink->IsVisibleLinked(); }
bool TMenuItem::IsGroupIndexStored() const { return !FActionLink || !FActionLink->IsGroupIndexLinked(); }
bool TMenuItem::IsHelpContextStored() const { return !FActionLink || !FActionLink->IsHelpContextLinked(); }
bool TMenuItem::IsOnClickStored() const { return !FActionLink || !FActionLink->IsOnExecuteLinked(); }
bool TMenuItem::IsAutoCheckStored() const { return !FActionLink || !FActionLink->IsAutoCheckLinked(); }
bool TMenuItem::IsBitmapStored() const { return FBitmap && !FBitmap->Empty(); }

// Made on first request, so most plain items carry no bitmap. The change event is hooked up here,
// so drawing into the bitmap later refreshes the menu as well. Code that just wants to know
// whether there is a picture tests FBitmap, which does not create one.
TBitmap* TMenuItem::Bitmap() {
  if (!FBitmap) {
    FBitmap = new TBitmap;
    FBitmap->OnChange = TNotifyEvent(this, &TMenuItem::BitmapChanged);
  }
  return FBitmap;
}

void TMenuItem::SetBitmap(TBitmap* Value) {
  Bitmap()->Assign(Value);
  MenuChanged(true);
}

void TMenuItem::BitmapChanged(TObject* /*Sender*/) { MenuChanged(true); }

void TMenuItem::SetAutoCheck(bool Value) {
  if (Value == FAutoCheck) return;
  FAutoCheck = Value;
}

void TMenuItem::SetBreak(TMenuBreak Value) {
  if (Value == FBreak) return;
  FBreak = Value;
  MenuChanged(true);
}

void TMenuItem::SetCaption(const String& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  MenuChanged(true);
}

void TMenuItem::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  // The siblings are cleared before the menu is refilled, so one refill shows the new mark and the
  // removed one.
  if (Value && FRadioItem) TurnSiblingsOff();
  MenuChanged(true);
}

void TMenuItem::SetDefault(bool Value) {
  if (Value == FDefault) return;
  if (Value && FParent)
    for (TMenuItem* item : FParent->FItems) item->FDefault = false;
  FDefault = Value;
  MenuChanged(true);
}

void TMenuItem::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  MenuChanged(true);
}

void TMenuItem::SetGroupIndex(int Value) {
  if (Value == FGroupIndex) return;
  FGroupIndex = Value;
  // The item may have moved into a group that already has a checked item, and this one wins.
  if (FChecked && FRadioItem) TurnSiblingsOff();
}

void TMenuItem::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  MenuChanged(true);
}

void TMenuItem::SetRadioItem(bool Value) {
  if (Value == FRadioItem) return;
  FRadioItem = Value;
  if (FChecked && FRadioItem) TurnSiblingsOff();
  MenuChanged(true);
}

void TMenuItem::SetShortCut(TShortCut Value) {
  if (Value == FShortCut) return;
  FShortCut = Value;
  MenuChanged(true);
}

void TMenuItem::SetSubMenuImages(TCustomImageList* Value) {
  if (Value == FSubMenuImages) return;
  // The old list must let go of the link before the new one takes it, or changes in the old list
  // would still refresh this menu.
  if (FSubMenuImages && FImageChangeLink) FSubMenuImages->UnRegisterChanges(FImageChangeLink);
  FSubMenuImages = Value;
  if (Value) {
    if (!FImageChangeLink) {
      FImageChangeLink = new TChangeLink;
      FImageChangeLink->OnChange = TNotifyEvent(this, &TMenuItem::BitmapChanged);
    }
    Value->RegisterChanges(FImageChangeLink);
    // If the list is freed first, Notification resets the property to null.
    Value->FreeNotification(this);
  }
  MenuChanged(true);
}

void TMenuItem::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  MenuChanged(true);
}

void TMenuItem::SetOnClick(const TNotifyEvent& Value) { OnClick = Value; }

// A drawing or measuring handler changes what IsOwnerDraw answers, and the entry carries that as a
// flag, so these setters refill the menu. A click handler is not part of the entry and needs no
// refill.
void TMenuItem::SetOnDrawItem(const TMenuDrawItemEvent& Value) {
  OnDrawItem = Value;
  MenuChanged(true);
}

void TMenuItem::SetOnAdvancedDrawItem(const TAdvancedMenuDrawItemEvent& Value) {
  OnAdvancedDrawItem = Value;
  MenuChanged(true);
}

void TMenuItem::SetOnMeasureItem(const TMenuMeasureItemEvent& Value) {
  OnMeasureItem = Value;
  MenuChanged(true);
}

// The classic look, drawn on a canvas for owner-drawn items.
void TMenuItem::MeasureItem(TCanvas* ACanvas, int& Width, int& Height) {
  TMenu* menu = GetParentMenu();
  // Entries directly on a menu bar are laid out differently: no image column and no short-cut.
  bool topLevel = menu && menu->IsMenuBar() && FParent == menu->Items();
  if (IsLine()) {
    Width = 10;
    Height = 9;
  } else {
    int textW = ACanvas->TextWidth(StripHotkey(FCaption));
    int textH = ACanvas->TextHeight("W");
    if (topLevel) {
      Width = textW + 14;
      Height = GetSystemMetrics(SM_CYMENU);
    } else {
      int imageW = 16, imageH = 16;
      if (TCustomImageList* images = GetImageList(); images && FImageIndex >= 0) {
        imageW = std::max(imageW, images->Width());
        imageH = images->Height();
      } else if (FBitmap && !FBitmap->Empty()) {
        imageW = std::max(imageW, FBitmap->Width());
        imageH = FBitmap->Height();
      }
      // The sum mirrors the layout in AdvancedDrawItem: image column, gap, 4 pixels, text, and 18
      // pixels free on the right. Without an image and with a 50 pixel text that is 16 + 6 + 4 +
      // 50 + 18 = 94; a 40 pixel short-cut adds 60 and makes it 154.
      Width = imageW + kCheckGap + 4 + textW + 18;
      if (FShortCut != 0) Width += 20 + ACanvas->TextWidth(ShortCutText());
      // The tallest of text, image and standard menu row decides. With a text of 15, an image of
      // 16 and a system height of 20 that is max(21, 20, 19) = 21.
      Height = std::max({textH + 6, imageH + 4, GetSystemMetrics(SM_CYMENU) - 1});
    }
  }
  // The handler gets the computed size by reference and can change it, so it has to run last.
  OnMeasureItem(this, ACanvas, Width, Height);
}

// Draws outside a window message: the state is put together from the item's own properties instead
// of coming from the window system.
void TMenuItem::DrawItem(TCanvas* ACanvas, const TRect& ARect, bool Selected) {
  TOwnerDrawState state;
  if (Selected) state.Include(odSelected);
  if (!FEnabled) state.Include(odDisabled);
  if (FChecked) state.Include(odChecked);
  if (FDefault) state.Include(odDefault);
  TMenu* menu = GetParentMenu();
  AdvancedDrawItem(ACanvas, ARect, state, menu && menu->IsMenuBar() && FParent == menu->Items());
}

void TMenuItem::DoDrawText(TCanvas* ACanvas, const String& ACaption, TRect& Rect, bool Selected, int Flags) {
  HDC dc = ACanvas->Handle();
  SetBkMode(dc, TRANSPARENT);
  if (!FEnabled) {
    if (!Selected) {
      // Disabled text looks engraved: a light copy one pixel down and to the right, then the dark
      // text over it. The copy of the rectangle keeps Rect in place for the second pass.
      TRect h = Rect;
      OffsetRect(&h, 1, 1);
      SetTextColor(dc, ColorToRGB(clBtnHighlight));
      DrawText(dc, ACaption.c_str(), -1, &h, static_cast<UINT>(Flags));
      SetTextColor(dc, ColorToRGB(clBtnShadow));
    } else {
      // On the highlight colour the light copy is left out and plain grey is used.
      SetTextColor(dc, ColorToRGB(clGrayText));
    }
  } else {
    SetTextColor(dc, ColorToRGB(Selected ? clHighlightText : clMenuText));
  }
  DrawText(dc, ACaption.c_str(), -1, &Rect, static_cast<UINT>(Flags));
}

// One painter does the whole job: OnAdvancedDrawItem first, then OnDrawItem, then the built-in
// look below. A handler therefore has to draw background and text itself.
void TMenuItem::AdvancedDrawItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool TopLevel) {
  if (OnAdvancedDrawItem.Assigned()) {
    OnAdvancedDrawItem(this, ACanvas, ARect, State);
    return;
  }
  const bool selected = State.Contains(odSelected);
  if (OnDrawItem.Assigned()) {
    OnDrawItem(this, ACanvas, ARect, selected);
    return;
  }
  ACanvas->Font()->SetStyle(FDefault ? TFontStyles{fsBold} : TFontStyles{});
  // A selected entry on the menu bar keeps the normal background, since its state is shown by a
  // sunken edge.
  ACanvas->Brush()->SetColor(selected && !TopLevel ? clHighlight : clMenu);
  ACanvas->FillRect(ARect);
  if (IsLine()) {
    TRect line{ARect.left + 1, (ARect.top + ARect.bottom) / 2 - 1, ARect.right - 1, (ARect.top + ARect.bottom) / 2 + 1};
    DrawEdge(ACanvas->Handle(), &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  if (TopLevel) {
    TRect r = ARect;
    if (selected || State.Contains(odHotLight)) {
      DrawEdge(ACanvas->Handle(), &r, selected ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      // The text moves one pixel with the sunken edge, like a pressed button.
      if (selected) OffsetRect(&r, 1, 1);
    }
    // Selected is passed as false because the background is not highlighted here; the highlight
    // text colour would not suit it.
    DoDrawText(ACanvas, FCaption, r, false, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    return;
  }
  // The image column: the image (sunken when checked), else the check mark.
  int imageW = 16;
  TCustomImageList* images = GetImageList();
  bool hasImage = false;
  // An index beyond the end of the list counts as no image, and the bitmap or the check mark gets
  // its turn.
  if (images && FImageIndex >= 0 && FImageIndex < images->Count()) {
    imageW = std::max(imageW, images->Width());
    // Centres the image in the row: in a row of 22 pixels an image of 16 starts 3 pixels down.
    int x = ARect.left + 3, y = ARect.top + (ARect.bottom - ARect.top - images->Height()) / 2;
    if (FChecked) {
      TRect frame{x - 1, y - 1, x + images->Width() + 1, y + images->Height() + 1};
      DrawEdge(ACanvas->Handle(), &frame, BDR_SUNKENOUTER, BF_RECT);
    }
    images->Draw(ACanvas, x, y, FImageIndex, FEnabled);
    hasImage = true;
  } else if (FBitmap && !FBitmap->Empty()) {
    imageW = std::max(imageW, FBitmap->Width());
    int y = ARect.top + (ARect.bottom - ARect.top - FBitmap->Height()) / 2;
    ACanvas->Draw(ARect.left + 3, y, FBitmap);
    hasImage = true;
  }
  // With a picture from the image list the sunken frame shows the checked state, so the mark is
  // drawn only when no picture was.
  if (FChecked && !hasImage) {
    TRect cell{ARect.left, ARect.top, ARect.left + imageW + kCheckGap, ARect.bottom};
    HDC dc = ACanvas->Handle();
    COLORREF color = ColorToRGB(!FEnabled ? clGrayText : selected ? clHighlightText : clMenuText);
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, brush);
    int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
    if (FRadioItem) {
      Ellipse(dc, cx - 3, cy - 3, cx + 3, cy + 3);
    } else {
      // The tick is drawn three times, one pixel lower each time, which makes the thin line three
      // pixels high.
      for (int d = 0; d < 3; ++d) {
        MoveToEx(dc, cx - 3, cy - 1 + d, nullptr);
        LineTo(dc, cx - 1, cy + 1 + d);
        LineTo(dc, cx + 4, cy - 4 + d);
      }
    }
    // The old pen and brush go back before the new ones are deleted, as GDI objects must not be
    // deleted while selected in a device context.
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(pen);
    DeleteObject(brush);
  }
  // Starts at the same offset MeasureItem reckoned with: 16 + 6 + 4 = 26 pixels from the left
  // without a wide image. Caption and short-cut share this rectangle, one aligned left and the
  // other right.
  TRect text{ARect.left + imageW + kCheckGap + 4, ARect.top, ARect.right - 18, ARect.bottom};
  DoDrawText(ACanvas, FCaption, text, selected, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (FShortCut != 0) DoDrawText(ACanvas, ShortCutText(), text, selected, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
}

// ---------------------------------------------------------------------------
// TMenu.

QUILLA_PUBLISHED(TMenu)

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
  // The root item is never shown as an entry itself; it stands for the menu, and its sub-items are
  // the first level. Its FMenu is what GetParentMenu finds at the top of the tree.
  FItems = new TMenuItem(this);
  FItems->FMenu = this;
  FImageChangeLink = new TChangeLink;
  FImageChangeLink->OnChange = TNotifyEvent(this, &TMenu::ImageListChange);
}

TMenu::~TMenu() {
  // The bar is taken off the window before deleting the items destroys its handle, but only if the
  // window still shows this menu and not another.
  if (FWindowHandle && IsWindow(FWindowHandle) && GetMenu(FWindowHandle) == FItems->FHandle)
    ::SetMenu(FWindowHandle, nullptr);
  delete FImageChangeLink;
  FImageChangeLink = nullptr;
  // The items go before the menu stops being one.
  FItems->FMenu = nullptr;
  delete FItems;
  FItems = nullptr;
}

HMENU TMenu::Handle() { return FItems->Handle(); }

// For a menu bar, the old window loses the menu if it still shows it, and the new one gets it,
// built at this moment if need be. Other menus just remember the window.
void TMenu::SetWindowHandle(HWND Value) {
  if (FWindowHandle == Value) return;
  HWND old = FWindowHandle;
  FWindowHandle = Value;
  if (IsMenuBar()) {
    if (old && IsWindow(old) && GetMenu(old) == FItems->FHandle) ::SetMenu(old, nullptr);
    if (Value && IsWindow(Value)) ::SetMenu(Value, Handle());
  }
}

// Returns false for an id that is not in this menu, so the caller can offer the command elsewhere.
bool TMenu::DispatchCommand(WORD ACommand) {
  TMenuItem* item = FindItem(ACommand, fkCommand);
  if (!item) return false;
  item->Click();
  return true;
}

bool TMenu::DispatchPopup(HMENU AMenuHandle) {
  TMenuItem* item = FindItem(reinterpret_cast<UINT_PTR>(AMenuHandle), fkHandle);
  if (!item) return false;
  // The items follow their actions before they show; the parent item's
  // OnClick runs as its submenu opens.
  for (TMenuItem* sub : std::vector<TMenuItem*>(item->FItems)) sub->InitiateAction();
  // The root has no caption or click of its own, so opening it updates the actions and nothing
  // more.
  if (item != FItems) item->Click();
  return true;
}

// Searches depth first, an item before its sub-items, and returns the first match. The root can be
// found by handle, since it owns the outermost menu, but not by command id or short-cut.
TMenuItem* TMenu::FindItem(UINT_PTR Value, TFindItemKind Kind) {
  std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* item) -> TMenuItem* {
    switch (Kind) {
      case fkCommand:
        if (item != FItems && static_cast<UINT_PTR>(item->FCommand) == Value) return item;
        break;
      case fkHandle:
        if (item->FHandle && reinterpret_cast<UINT_PTR>(item->FHandle) == Value) return item;
        break;
      case fkShortCut:
        if (item != FItems && item->FShortCut != 0 && item->FShortCut == Value) return item;
        break;
    }
    for (TMenuItem* sub : item->FItems)
      if (TMenuItem* found = find(sub)) return found;
    return nullptr;
  };
  return find(FItems);
}

bool TMenu::IsShortCut(TWMKey& Message) { return IsShortCut(ShortCutFromMessage(Message)); }

// Finds the item, brings it up to date and clicks it. True means the key was used.
bool TMenu::IsShortCut(TShortCut ShortCut) {
  if (ShortCut == 0 || !IsProducibleShortCut(ShortCut)) return false;
  // The first visible item with the short-cut whose parents are visible too.
  std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* item) -> TMenuItem* {
    for (TMenuItem* sub : item->FItems) {
      // Skipping a hidden item skips its whole branch.
      if (!sub->FVisible) continue;
      if (sub->FShortCut == ShortCut && !sub->IsLine()) return sub;
      if (TMenuItem* found = find(sub)) return found;
    }
    return nullptr;
  };
  TMenuItem* item = find(FItems);
  if (!item) return false;
  // The action is asked first, so the test for enabled sees its current state even if the menu was
  // not opened lately.
  item->InitiateAction();
  // A disabled item or parent blocks the short-cut; the search does not go on to another item with
  // the same keys.
  for (TMenuItem* p = item; p && p != FItems; p = p->FParent)
    if (!p->FEnabled) return false;
  item->Click();
  return true;
}

namespace {
// A canvas on a device context it does not own.
class TMenuCanvas : public TCanvas {
 public:
  explicit TMenuCanvas(HDC dc) { SetHandle(dc); }
  // Lets go of the borrowed context before the base destructor runs; it belongs to the caller.
  ~TMenuCanvas() override { SetHandle(nullptr); }
};

// The system's menu font is read once, on first use, and kept for the life of the program. Callers
// assign it to their canvas font, so the drawing code can change the style there.
TFont* MenuFontTemplate() {
  static TFont* font = [] {
    auto* f = new TFont;
    NONCLIENTMETRICS ncm;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    f->SetHandle(CreateFontIndirect(&ncm.lfMenuFont));
    return f;
  }();
  return font;
}
}  // namespace

// Returns true only when the message concerned an item of this menu and Result is set. On false
// the caller can try another menu or the default handling.
bool TMenu::ProcessMenuMessage(TMessage& Message) {
  switch (Message.Msg) {
    case WM_COMMAND:
      // Commands from a menu have 0 in the high word and in LParam; accelerators and controls do
      // not, and are left to others.
      if (HIWORD(static_cast<DWORD>(Message.WParam)) != 0 || Message.LParam != 0) return false;
      if (!DispatchCommand(LOWORD(static_cast<DWORD>(Message.WParam)))) return false;
      Message.Result = 0;
      return true;
    case WM_INITMENUPOPUP:
      if (!DispatchPopup(reinterpret_cast<HMENU>(Message.WParam))) return false;
      Message.Result = 0;
      return true;
    case WM_MENUCHAR: {
      // Owner-drawn items carry no text the window system could read.
      TMenuItem* parent = FindItem(static_cast<UINT_PTR>(Message.LParam), fkHandle);
      if (!parent) return false;
      WORD ch = LOWORD(static_cast<DWORD>(Message.WParam));
      int found = -1, count = 0;
      // Counts the visible items whose hot key matches. A single match is executed, several make
      // the first one selected so the user can choose. The reply needs the position in the
      // window-system menu, hence VisibleIndex and not the list index.
      for (TMenuItem* item : parent->FItems)
        if (item->FVisible && IsAccel(ch, item->FCaption)) {
          if (found < 0) found = item->VisibleIndex();
          ++count;
        }
      if (found < 0) return false;
      Message.Result = MAKELONG(static_cast<WORD>(found), count == 1 ? MNC_EXECUTE : MNC_SELECT);
      return true;
    }
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
      if (!mis || mis->CtlType != ODT_MENU) return false;
      TMenuItem* item = FindItem(mis->itemID, fkCommand);
      // Command ids can be met with in menus that are not ours, so the stored address must match
      // as well before the item is used.
      if (!item || reinterpret_cast<ULONG_PTR>(item) != mis->itemData) return false;
      HDC dc = GetDC(nullptr);
      {
        // The inner block ends the canvas before its device context is released.
        TMenuCanvas canvas(dc);
        canvas.Font()->Assign(MenuFontTemplate());
        int w = static_cast<int>(mis->itemWidth), h = static_cast<int>(mis->itemHeight);
        item->MeasureItem(&canvas, w, h);
        // A handler may have set a negative size, which would turn into a huge number as UINT.
        mis->itemWidth = static_cast<UINT>(std::max(w, 0));
        mis->itemHeight = static_cast<UINT>(std::max(h, 0));
      }
      ReleaseDC(nullptr, dc);
      Message.Result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
      if (!dis || dis->CtlType != ODT_MENU) return false;
      TMenuItem* item = FindItem(dis->itemID, fkCommand);
      if (!item || reinterpret_cast<ULONG_PTR>(item) != dis->itemData) return false;
      // Fonts, colours and modes changed while drawing are undone by the RestoreDC below; the
      // inner block makes sure that the canvas is finished by then.
      int saved = SaveDC(dis->hDC);
      {
        TMenuCanvas canvas(dis->hDC);
        canvas.Font()->Assign(MenuFontTemplate());
        bool topLevel = IsMenuBar() && item->FParent == FItems;
        item->AdvancedDrawItem(&canvas, dis->rcItem, StateFromItemState(dis->itemState), topLevel);
      }
      RestoreDC(dis->hDC, saved);
      Message.Result = TRUE;
      return true;
    }
    default:
      return false;
  }
}

void TMenu::SetImages(TCustomImageList* Value) {
  if (Value == FImages) return;
  // The link moves from the old list to the new one, so that only the current list can refresh the
  // menu.
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink);
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink);
    FImages->FreeNotification(this);
  }
  // Whether items are drawn by the program depends on the image list, so entries at each level
  // need new flags.
  RebuildHandle();
  MenuChanged(this, nullptr, true);
}

void TMenu::SetOwnerDraw(bool Value) {
  if (Value == FOwnerDraw) return;
  FOwnerDraw = Value;
  RebuildHandle();
  MenuChanged(this, nullptr, true);
}

// Refills the menus from the innermost outwards. RebuildHandle on a single item covers just its
// direct entries, which is not enough when a setting of the whole menu changes.
void TMenu::RebuildHandle() {
  std::function<void(TMenuItem*)> rebuild = [&](TMenuItem* item) {
    for (TMenuItem* sub : item->FItems) rebuild(sub);
    item->RebuildHandle();
  };
  rebuild(FItems);
}

void TMenu::ImageListChange(TObject* /*Sender*/) {
  RebuildHandle();
  MenuChanged(this, nullptr, true);
}

void TMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) { OnChange(Sender, Source, Rebuild); }

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The image list is being freed, so the menu lets go of it and shows its items without images.
  if (Operation == opRemove && AComponent == FImages) SetImages(nullptr);
}

void TMenu::Loaded() {
  TComponent::Loaded();
  // Reports the finished menu once, with no Source item and nothing to rebuild.
  MenuChanged(this, nullptr, false);
}

// Hands out the first-level items as the menu's own children, so the hidden root does not appear
// in the stream.
void TMenu::GetChildren(TGetChildProc Proc, TComponent* Root) {
  for (TMenuItem* item : FItems->FItems)
    if (item->Owner() == Root) Proc(item);
}

// ---------------------------------------------------------------------------
// TMainMenu.

QUILLA_PUBLISHED(TMainMenu,
  Property("AutoHotkeys", &Self::AutoHotkeys, &Self::SetAutoHotkeys).Default(maAutomatic),
  Property("AutoLineReduction", &Self::AutoLineReduction, &Self::SetAutoLineReduction).Default(maAutomatic),
  Property("AutoMerge", &Self::AutoMerge).Default(false),
  Property("BiDiMode", &Self::BiDiMode, &Self::SetBiDiMode).Default(bdLeftToRight),
  Property("Images", &Self::Images, &Self::SetImages),
  Property("OwnerDraw", &Self::OwnerDraw, &Self::SetOwnerDraw).Default(false),
  Property("ParentBiDiMode", &Self::ParentBiDiMode).Default(true),
  Property("OnChange", &Self::OnChange))

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

HMENU TMainMenu::Handle() { return TMenu::Handle(); }

void TMainMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
  if (FWindowHandle && IsWindow(FWindowHandle)) {
    // Attaches the bar when the window shows a different menu or none and a built handle exists;
    // otherwise the bar is redrawn, because the window system does not repaint it by itself after
    // a change. The inherited call comes last, so OnChange finds the window up to date.
    if (GetMenu(FWindowHandle) != FItems->FHandle && FItems->FHandle && IsMenu(FItems->FHandle))
      ::SetMenu(FWindowHandle, FItems->FHandle);
    else
      DrawMenuBar(FWindowHandle);
  }
  TMenu::MenuChanged(Sender, Source, Rebuild);
}

// ---------------------------------------------------------------------------
// TPopupMenu.

QUILLA_PUBLISHED(TPopupMenu,
  Property("Alignment", &Self::Alignment).Default(paLeft),
  Property("AutoHotkeys", &Self::AutoHotkeys, &Self::SetAutoHotkeys).Default(maAutomatic),
  Property("AutoLineReduction", &Self::AutoLineReduction, &Self::SetAutoLineReduction).Default(maAutomatic),
  Property("AutoPopup", &Self::AutoPopup).Default(true),
  Property("BiDiMode", &Self::BiDiMode, &Self::SetBiDiMode).Default(bdLeftToRight),
  Property("HelpContext", &Self::HelpContext).Default(0),
  Property("Images", &Self::Images, &Self::SetImages),
  Property("MenuAnimation", &Self::MenuAnimation).Default(maNone),
  Property("OwnerDraw", &Self::OwnerDraw, &Self::SetOwnerDraw).Default(false),
  Property("ParentBiDiMode", &Self::ParentBiDiMode).Default(true),
  Property("TrackButton", &Self::TrackButton).Default(tbRightButton),
  Property("OnChange", &Self::OnChange),
  Property("OnPopup", &Self::OnPopup))

namespace {

std::vector<TPopupMenu*>& PopupList() {
  static std::vector<TPopupMenu*> list;
  return list;
}

// The popup menus' messages come to one hidden window; each menu answers
// those about its own items.
LRESULT PopupListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
    case WM_INITMENUPOPUP:
    case WM_MENUCHAR:
    case WM_MEASUREITEM:
    case WM_DRAWITEM: {
      TMessage m(msg, wParam, lParam);
      // Walks a copy of the list, because a handler may create or free popup menus. The first menu
      // that knows the item ends the search.
      for (TPopupMenu* menu : std::vector<TPopupMenu*>(PopupList()))
        if (menu->ProcessMenuMessage(m)) return m.Result;
      break;
    }
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

HWND TPopupMenu::PopupListWindow() {
  static HWND wnd = nullptr;
  // One window serves all popup menus. It is made on first use and again if it was destroyed,
  // while the class is registered just once.
  if (wnd && IsWindow(wnd)) return wnd;
  static bool registered = false;
  if (!registered) {
    registered = true;
    WNDCLASS wc;
    wc.lpfnWndProc = PopupListProc;
    wc.lpszClassName = "QuillaPopupList";
    RegisterClass(&wc);
  }
  wnd = CreateWindowEx(WS_EX_TOOLWINDOW, "QuillaPopupList", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                       nullptr);
  return wnd;
}

// Being in the list is what makes the menu receive messages from the shared window; the destructor
// takes it out again.
TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) { PopupList().push_back(this); }

TPopupMenu::~TPopupMenu() {
  auto& list = PopupList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TPopupMenu::DoPopup(TObject* Sender) { OnPopup(Sender); }

void TPopupMenu::Popup(int X, int Y) {
  FPopupPoint = {X, Y};
  // OnPopup runs before the handle is asked for and the entries are counted, so a handler can
  // still build or change the menu, even from empty.
  DoPopup(this);
  // The tables are indexed by the enumeration values, so their order has to follow the order in
  // which the enumerators are declared.
  static constexpr UINT kAlign[] = {TPM_LEFTALIGN, TPM_RIGHTALIGN, TPM_CENTERALIGN};
  static constexpr UINT kButtons[] = {TPM_RIGHTBUTTON, TPM_LEFTBUTTON};
  // TPM_RETURNCMD makes the tracking call return the chosen id instead of sending WM_COMMAND, so a
  // choice runs once, here. 0 means that the menu was closed without one.
  UINT flags = kAlign[Alignment] | kButtons[TrackButton] | TPM_RETURNCMD;
  HMENU menu = Handle();
  if (GetMenuItemCount(menu) <= 0) return;
  UINT command = static_cast<UINT>(TrackPopupMenu(menu, flags, X, Y, 0, PopupListWindow(), nullptr));
  // The choice runs before Popup returns.
  if (command != 0) DispatchCommand(static_cast<WORD>(command));
}

// ---------------------------------------------------------------------------
// Building menus in code.

TMenuItem* NewMenuItem(TComponent* AOwner, const String& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled,
                       const TNotifyEvent& AOnClick, int hCtx, const String& AName) {
  auto* item = new TMenuItem(AOwner);
  item->SetCaption(ACaption);
  item->SetShortCut(AShortCut);
  item->SetChecked(AChecked);
  item->SetEnabled(AEnabled);
  // Set directly, as the item has no parent yet and a click handler is not part of its menu entry.
  item->OnClick = AOnClick;
  item->SetHelpContext(hCtx);
  // An unnamed item keeps its name untouched, here and in the functions below.
  if (!AName.empty()) item->SetName(AName);
  return item;
}

TMenuItem* NewLine() {
  // Has no owner, so it is freed by the parent it is added to, or by the caller if it never gets
  // one.
  auto* item = new TMenuItem(nullptr);
  item->SetCaption("-");
  return item;
}

TMenuItem* NewSubMenu(const String& ACaption, int hCtx, const String& AName, const std::vector<TMenuItem*>& AItems,
                      bool AEnabled) {
  auto* item = new TMenuItem(nullptr);
  item->SetCaption(ACaption);
  item->SetHelpContext(hCtx);
  item->SetEnabled(AEnabled);
  if (!AName.empty()) item->SetName(AName);
  // The items must not have a parent yet, or Insert raises EMenuError. From here on they are freed
  // together with this item.
  item->Add(AItems);
  return item;
}

TMainMenu* NewMenu(TComponent* Owner, const String& AName, const std::vector<TMenuItem*>& Items) {
  auto* menu = new TMainMenu(Owner);
  if (!AName.empty()) menu->SetName(AName);
  // The items become the first level, added in the order of the list to the menu's root item.
  menu->Items()->Add(Items);
  return menu;
}

TPopupMenu* NewPopupMenu(TComponent* Owner, const String& AName, TPopupAlignment Alignment, bool AutoPopup,
                         const std::vector<TMenuItem*>& Items) {
  auto* menu = new TPopupMenu(Owner);
  if (!AName.empty()) menu->SetName(AName);
  menu->Alignment = Alignment;
  menu->AutoPopup = AutoPopup;
  // Nothing is shown yet; the window-system menu is made when Popup or another caller asks for the
  // handle.
  menu->Items()->Add(Items);
  return menu;
}
