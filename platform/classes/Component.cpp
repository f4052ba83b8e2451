/*
 * Keeps the ownership tree of components and the ordered collections of items. An owner lists its
 * components and deletes them when it goes; naming, inserting and removing a component also keep
 * the owner's field of that name in step. A component deleted on its own first tells its watchers
 * and its owner, then clears the published references to it among the owner's components, and only
 * then leaves the owner's list. Items join and leave a collection through InsertItem and
 * RemoveItem, whichever side starts it. Changes to a collection end in Update, which is held back
 * while the update count is above zero.
 */
#include "classes/Component.h"

#include <algorithm>

#include "classes/Streaming.h"

namespace {

[[noreturn]] void IndexError(int index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// Component names are ASCII identifiers: folding ASCII letters is enough, and
// this runs for every sibling each time a form file names a component.
bool SameName(const String& a, const String& b) {
  if (a.size() != b.size()) return false;
  // Compared from the end: siblings such as Button1 and Button2 differ only in their last
  // character, so a mismatch shows at once.
  for (size_t i = a.size(); i-- > 0;) {
    char x = a[i], y = b[i];
    if (x == y) continue;
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). The range test is needed because other
    // pairs differ in that bit too: '[' (0x5B) and '{' (0x7B) must stay different.
    if ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z') return false;
  }
  return true;
}

}  // namespace

// Unchecked casts: the caller must already know that the object is of that class.
TComponent* quilla_rtti::AsComponent(TObject* obj) { return static_cast<TComponent*>(obj); }
TCollection* quilla_rtti::AsCollection(TObject* obj) { return static_cast<TCollection*>(obj); }
TClass quilla_rtti::ComponentClass() { return classid(TComponent); }

// A name the form files accept: a letter or '_' followed by letters, digits and '_'.
static bool ValidComponentName(const String& ident) {
  // An empty name is refused here, but SetName lets one through without asking, so a component can
  // lose its name.
  if (ident.empty()) return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!alpha(ident[0])) return false;
  for (char c : ident)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// ---------------------------------------------------------------------------
// TComponent

QUILLA_PUBLISHED(TComponent,
  Property("Name", &Self::Name, &Self::SetName).Stored(false),
  Property("Tag", &Self::Tag).Default(0))

TComponent::TComponent(TComponent* AOwner) {
  // Runs while only the TComponent part exists: the owner's Notification gets opInsert before the
  // constructors of derived classes have run. The name is still empty, so no clash is possible and
  // no field of the owner is set until SetName.
  if (AOwner) AOwner->InsertComponent(this);
}

namespace {
// Holder's published properties that refer to Gone are set to nothing.
void ClearReferencesTo(TComponent* Holder, TComponent* Gone) {
  if (const TClassExt* ext = ClassExtOf(Holder->ClassType()))
    for (PPropInfo p : ext->ReferenceProperties())
      if (p->Access->GetObject(Holder) == Gone) p->Access->SetObject(Holder, nullptr);
}
}  // namespace

// A destroying delete receives the object still whole, so TellGoing can reach the overrides of the
// derived classes. In exchange it must run the destructor and free the memory itself, and it has
// to find the start of the memory before the destructor ends the object.
void TComponent::operator delete(TComponent* Instance, std::destroying_delete_t) {
  // The start of the whole object, which the allocation returned.
  void* memory = dynamic_cast<void*>(Instance);
  Instance->TellGoing();
  Instance->~TComponent();
  ::operator delete(memory);
}

// Runs twice for a deleted component, from operator delete and again from ~TComponent. The second
// run does not repeat the first: the csDestroying flag, the emptied watcher list and FOwnerTold
// each stop their step.
void TComponent::TellGoing() {
  Destroying();
  // Everyone watching this component forgets it.
  while (!FFreeNotifies.empty()) {
    // Both ends of the link are cut before the call, and the list is read afresh each round, since
    // a notified component may change it.
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    other->RemoveNotification(this);
    other->Notification(this, opRemove);
  }
  if (FOwner && !FOwnerTold) {
    // The owner's components hear now, while the component is whole; the
    // references they publish to it are cleared once its own destructors
    // have run (a page going hands the active page on first).
    FOwnerTold = true;
    FOwner->Notification(this, opRemove);
  }
}

TComponent::~TComponent() {
  // A component not deleted (one on the stack) tells its watchers here.
  TellGoing();
  // Owned components go while this one is still in its owner's list and before the references to
  // it are cleared.
  DestroyComponents();
  if (FOwner) {
    // No published reference to it stays behind among its owner's components.
    std::function<void(TComponent*)> forget = [&](TComponent* c) {
      ClearReferencesTo(c, this);
      // Walked from the end and re-clamped: clearing a reference may free others.
      for (int i = c->ComponentCount() - 1; i >= 0; --i)
        if (i < c->ComponentCount() && c->FComponents[static_cast<size_t>(i)] != this)
          forget(c->FComponents[static_cast<size_t>(i)]);
    };
    // Covers the owner itself and everything below it, at any depth.
    forget(FOwner);
    // Must come before Remove, which sets FOwner to null: the field is found through the owner.
    SetReference(false);
    FOwner->Remove(this);
  }
  if (FGlobalRoot) RemoveGlobalRoot(this);
}

void TComponent::SetName(const String& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !ValidComponentName(NewName))
    throw EComponentError("'" + NewName + "' is not a valid component name");
  // The owner checks for a clash among its components. Without an owner the component is asked
  // itself, with null, and the check here then passes. Both checks come before any change, so a
  // refused name leaves the old one in place.
  if (FOwner)
    FOwner->ValidateRename(this, FName, NewName);
  else
    ValidateRename(nullptr, FName, NewName);
  // SetReference looks the field up by the current name, so the old field is cleared before the
  // change and the new one set after it. Renaming Button1 to OkButton empties the field Button1
  // and fills OkButton, where the owner has such fields.
  SetReference(false);
  ChangeName(NewName);
  SetReference(true);
}

// Called on the owner. A change of case only, edit1 to Edit1, passes, as the search would find the
// component itself. A component not yet owned by this one passes too, which is why InsertComponent
// looks for a clash on its own.
void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
  if (AComponent && !SameName(CurName, NewName) && AComponent->FOwner == this && FindComponent(NewName))
    throw EComponentError("A component named " + NewName + " already exists");
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) IndexError(Index);
  return FComponents[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// An index out of range is clamped, not refused: with four components, 9 means 3. The list is
// shortened before the insertion, so Value is the final place whichever way the component moves.
void TComponent::SetComponentIndex(int Value) {
  if (!FOwner) return;
  auto& list = FOwner->FComponents;
  int cur = ComponentIndex();
  if (cur < 0) return;
  int last = static_cast<int>(list.size()) - 1;
  Value = std::clamp(Value, 0, last);
  if (Value == cur) return;
  list.erase(list.begin() + cur);
  list.insert(list.begin() + Value, this);
}

// Looks only at directly owned components. An empty name finds nothing, so any number of unnamed
// components can share an owner.
TComponent* TComponent::FindComponent(const String& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameName(c->FName, AName)) return c;
  return nullptr;
}

// Insert and Remove change only the list and FOwner. Name checks, the owner's field and
// notifications are left to the callers.
void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it != FComponents.end()) FComponents.erase(it);
  AComponent->FOwner = nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  // Names stay unique among the owner's components, whoever brings them.
  if (FindComponent(AComponent->FName))
    throw EComponentError("A component named " + AComponent->FName + " already exists");
  // The checks come before the old owner is touched: if one throws, the component stays where it
  // was.
  ValidateRename(AComponent, String(), AComponent->FName);
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  AComponent->SetReference(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  ValidateRename(AComponent, AComponent->FName, String());
  // The component is still listed and its field still set when the others hear of it. The field is
  // cleared before Remove, because SetReference needs FOwner. Nothing is deleted here.
  Notification(AComponent, opRemove);
  AComponent->SetReference(false);
  Remove(AComponent);
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    // Last in, first out. Either branch takes the component off the list and clears its FOwner, so
    // the loop moves on and the component's destructor leaves this owner alone.
    TComponent* instance = FComponents.back();
    // Siblings hear of a component going only when something watches it.
    if (instance->FComponentState.Contains(csFreeNotification))
      RemoveComponent(instance);
    else
      Remove(instance);
    delete instance;
  }
}

// Marks the whole tree below before any of it is deleted. The flag also ends the walk where a
// branch is already marked.
void TComponent::Destroying() {
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState << csDestroying;
  for (TComponent* c : FComponents) c->Destroying();
}

// The link is mutual, so whichever side goes first tells the other. The call back to the other
// component ends the recursion: it calls here again, finds itself listed and goes no further.
// Components of one owner get only the flag, which makes DestroyComponents choose RemoveComponent
// for them.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // Components of the same owner hear of each other through the owner.
  if (!FOwner || AComponent->FOwner != FOwner) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
      FFreeNotifies.push_back(AComponent);
      AComponent->FreeNotification(this);
    }
  }
  FComponentState << csFreeNotification;
}

// Cuts one direction only; RemoveFreeNotification cuts both.
void TComponent::RemoveNotification(TComponent* AComponent) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) {
    // Unlinked first, so that neither side keeps a pointer to the other in its watcher list.
    RemoveFreeNotification(AComponent);
    // A freed component leaves no published reference to it behind (those
    // of its owner's components go after its destructors, see ~TComponent).
    if (AComponent->FComponentState.Contains(csDestroying) && AComponent != this && !AComponent->FOwnerTold)
      ClearReferencesTo(this, AComponent);
  }
  // Walked from the end and re-clamped: a notified component may free others.
  int i = ComponentCount() - 1;
  // Passes the news down through all owned components. With five components and i at 4, a call
  // that frees three leaves two; i drops to 3 and is then clamped to 1.
  while (i >= 0) {
    FComponents[static_cast<size_t>(i)]->Notification(AComponent, Operation);
    --i;
    if (i >= ComponentCount()) i = ComponentCount() - 1;
  }
}

void TComponent::SetReference(bool Enable) {
  // An owner that is itself going keeps its fields as they are.
  if (!FOwner || FName.empty() || FOwner->FComponentState.Contains(csDestroying)) return;
  const TClassExt* ext = ClassExtOf(FOwner->ClassType());
  const TFieldInfo* field = ext ? ext->FindField(FName) : nullptr;
  if (!field) return;
  if (Enable) {
    // The class is checked first, so a field never receives a component of a class it was not
    // declared for.
    if (InheritsFrom(field->FieldClass)) field->Access->Set(FOwner, this);
  } else if (field->Access->Get(FOwner) == this) {
    // Cleared only if the field still holds this component; one that was given another component
    // keeps it.
    field->Access->Set(FOwner, nullptr);
  }
}

String TComponent::GetNamePath() const { return FName; }

void TComponent::Loaded() { FComponentState >> csLoading; }

void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }

void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }

void TComponent::DefineProperties(TFiler* Filer) {
  // A component without a parent keeps where it sits in the form.
  Filer->DefineProperty(
      "Left", [this](TReader* r) { FDesignLeft = static_cast<int>(r->ReadInteger()); },
      [this](TWriter* w) { w->WriteInteger(FDesignLeft); }, FDesignLeft != 0);
  Filer->DefineProperty(
      "Top", [this](TReader* r) { FDesignTop = static_cast<int>(r->ReadInteger()); },
      [this](TWriter* w) { w->WriteInteger(FDesignTop); }, FDesignTop != 0);
}

// Defaults for components that have no children or parent to stream.
void TComponent::GetChildren(TGetChildProc, TComponent*) {}
void TComponent::SetChildOrder(TComponent*, int) {}
void TComponent::SetParentComponent(TComponent*) {}
void TComponent::Updating() { FComponentState << csUpdating; }
void TComponent::Updated() { FComponentState >> csUpdating; }

void TComponent::SetComponentStateFlag(TComponentStateItem Flag, bool On) {
  if (On)
    FComponentState << Flag;
  else
    FComponentState >> Flag;
}

void TComponent::SetSubComponent(bool IsSubComponent) {
  if (IsSubComponent)
    FComponentStyle << csSubComponent;
  else
    FComponentStyle >> csSubComponent;
}

// Goes down the whole tree of owned components, unlike SetInline.
void TComponent::SetAncestor(bool Value) {
  SetComponentStateFlag(csAncestor, Value);
  for (TComponent* c : FComponents) c->SetAncestor(Value);
}

void TComponent::SetInline(bool Value) { SetComponentStateFlag(csInline, Value); }

// ---------------------------------------------------------------------------
// TCollectionItem

QUILLA_PUBLISHED(TCollectionItem)

TActionTargetProc ActionTargetProc = nullptr;

// Both go through the one hook, whose last argument tells executing (true) from updating (false).
// Until a hook is set the answer is false, meaning not handled.
bool TComponent::ExecuteAction(TBasicAction* Action) { return ActionTargetProc && ActionTargetProc(Action, this, true); }
bool TComponent::UpdateAction(TBasicAction* Action) { return ActionTargetProc && ActionTargetProc(Action, this, false); }

// The item joins at the end of the collection here, so cnAdded and Update can reach the collection
// before the constructors of a derived item class have run.
TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

// Deleting an item is enough to take it out of its collection; the loops that empty a collection
// rely on this.
TCollectionItem::~TCollectionItem() {
  if (FCollection) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  std::size_t at = FCollection->IndexOf(this);
  return at == static_cast<std::size_t>(-1) ? -1 : static_cast<int>(at);
}

void TCollectionItem::SetIndex(int Value) {
  // Index goes through IndexOf, which leaves the positions valid; the shortcut for the front below
  // depends on that.
  int cur = Index();
  if (cur < 0 || cur == Value) return;
  auto& items = FCollection->FItems;
  if (Value < 0 || Value >= static_cast<int>(items.size())) IndexError(Value);
  if (Value == 0 && cur + 1 == static_cast<int>(items.size())) {
    // The last item put in front (as Insert(0) does): the others keep
    // their positions, this one takes the one before the first.
    items.pop_back();
    items.push_front(this);
    // With three items at positions 0, 1 and 2 and base 0, the last one takes the position before
    // 0 and the base moves there too. The other two, untouched, now count as 1 and 2.
    FPos = --FCollection->FBase;
  } else {
    // Value is the final place: moving A to 2 in A B C D gives B C D, then B C A D. The items
    // between have shifted, so the positions are marked stale and IndexOf renumbers them when next
    // asked.
    items.erase(items.begin() + cur);
    items.insert(items.begin() + Value, this);
    FCollection->FPositioned = false;
  }
  Changed(true);
}

// The text is not kept here; the collection only hears that the item changed.
void TCollectionItem::SetDisplayName(const String&) { Changed(false); }

String TCollectionItem::GetNamePath() const {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

void TCollectionItem::DefineProperties(TFiler*) {}

// Update receives null when the whole collection is affected, otherwise the one item. While an
// update is open the call is dropped, and EndUpdate reports the whole collection instead.
void TCollectionItem::Changed(bool AllItems) {
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

// ---------------------------------------------------------------------------
// TCollection

QUILLA_PUBLISHED(TCollection)
QUILLA_PUBLISHED(TOwnedCollection)

TCollection::TCollection(TClass ItemClass) : FItemClass(ItemClass ? ItemClass : classid(TCollectionItem)) {}

TCollection::~TCollection() {
  // No change notifications while going.
  FUpdateCount = 1;
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Add() {
  TObject* obj = CreateObjectOf(FItemClass, this);
  return static_cast<TCollectionItem*>(obj);
}

TCollectionItem* TCollection::Insert(int Index) {
  // Added at the end, then moved. An Index equal to the old count leaves the item where Add put
  // it.
  TCollectionItem* item = Add();
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(int Index) {
  TCollectionItem* item = Items(Index);
  // Sent only by Delete; the item's destructor then adds cnExtracting through RemoveItem. Clear
  // sends cnExtracting alone.
  Notify(item, cnDeleting);
  delete item;
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  // Each deletion calls Changed, so the open update turns many calls into one. The count is closed
  // on an exception too, or the collection would stay silent from then on.
  BeginUpdate();
  try {
    while (!FItems.empty()) delete FItems.back();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

// Copies Value into the item already at Index; the item itself, its place and its ID remain.
void TCollection::SetItem(int Index, TCollectionItem* Value) { Items(Index)->Assign(Value); }

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == ID) return item;
  return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  // In nested updates only the outermost EndUpdate gets through, as Changed tests the count.
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Update(TCollectionItem*) {}
void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}
void TCollection::SetItemName(TCollectionItem*) {}
void TCollection::DefineProperties(TFiler*) {}

void TCollection::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TCollection*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  BeginUpdate();
  try {
    Clear();
    // The source keeps its items: each is copied into a new one, which gets an ID of its own from
    // this collection.
    for (TCollectionItem* item : source->FItems) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// An item's index is its position less FBase, so taking items off the front costs no renumbering.
// After the first of positions 0, 1, 2 goes, FBase is 1 and the item at position 2 has index 1.
// The entry found is compared with Item, which catches a stale position or an item from elsewhere;
// a renumbering then settles it, and -1 means not in the collection.
std::size_t TCollection::IndexOf(const TCollectionItem* Item) const {
  if (FPositioned) {
    std::size_t at = Item->FPos - FBase;
    if (at < FItems.size() && FItems[at] == Item) return at;
  }
  FBase = 0;
  for (std::size_t i = 0; i < FItems.size(); ++i) FItems[i]->FPos = i;
  FPositioned = true;
  std::size_t at = Item->FPos;
  return at < FItems.size() && FItems[at] == Item ? at : static_cast<std::size_t>(-1);
}

void TCollection::InsertItem(TCollectionItem* Item) {
  // Continues the numbering: with FBase 1 and two items left, the new one gets position 3.
  Item->FPos = FBase + FItems.size();
  FItems.push_back(Item);
  Item->FCollection = this;
  // IDs count upwards and are not handed out again when items go, so an ID outlives changes of
  // index.
  Item->FID = FNextID++;
  SetItemName(Item);
  Notify(Item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  Notify(Item, cnExtracting);
  // The index is taken after the notification, which may itself have changed the list.
  std::size_t at = IndexOf(Item);
  if (at >= FItems.size()) {
    // Not among the items (never joined): nothing to take out.
  } else if (at == 0) {
    FItems.pop_front();
    ++FBase;
  } else if (at + 1 == FItems.size()) {
    FItems.pop_back();
  } else {
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(at));
    // Items after the gap now have positions one too high. Removal at either end leaves the rest
    // correct, so only this case needs renumbering.
    FPositioned = false;
  }
  Item->FCollection = nullptr;
  Changed();
}

String TCollection::PropName() const {
  TPersistent* owner = GetOwner();
  if (!owner) return {};
  // A collection does not store its property's name; it is found by looking for the owner's
  // property that holds this very object.
  for (PPropInfo p : GetPropList(owner, TTypeKinds{tkClass}))
    if (p->Access->GetObject(owner) == this) return p->Name;
  return {};
}

String TCollection::GetNamePath() const {
  TPersistent* owner = GetOwner();
  if (!owner) return ClassName();
  // Gives a path such as Grid1.Columns, to which an item adds its index: Grid1.Columns[2]. If the
  // owner has no path or no published property holds the collection, the class name stands in.
  String s = owner->GetNamePath();
  if (s.empty()) return ClassName();
  String p = PropName();
  if (p.empty()) return ClassName();
  return s + "." + p;
}

// ---------------------------------------------------------------------------

TPersistent* GetPersistentOwner(const TPersistent* Instance) {
  // Only these three kinds are asked for their owner; any other persistent object gives null.
  if (auto* c = dynamic_cast<const TComponent*>(Instance)) return c->Owner();
  if (auto* c = dynamic_cast<const TCollection*>(Instance)) return c->GetOwner();
  if (auto* i = dynamic_cast<const TCollectionItem*>(Instance)) return i->GetOwner();
  return nullptr;
}

void CallDefineProperties(TPersistent* Instance, TFiler* Filer) {
  if (Instance) Instance->DefineProperties(Filer);
}
