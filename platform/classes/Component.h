// Components and collections: TComponent (ownership, names, free
// notification, loading state) and TCollection/TCollectionItem.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <new>
#include <vector>

#include "classes/TypInfo.h"

class TFiler;
class TReader;
class TWriter;
class TComponent;

enum TOperation { opInsert, opRemove };

QUILLA_ENUM(TComponentStateItem, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor,
            csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance)
using TComponentState = Set<TComponentStateItem>;

QUILLA_ENUM(TComponentStyleItem, csInheritable, csCheckPropAvail, csSubComponent, csTransient)
using TComponentStyle = Set<TComponentStyleItem>;

// The state of the shift keys and mouse buttons that key and mouse events carry.
QUILLA_ENUM(TShiftStateItem, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
using TShiftState = Set<TShiftStateItem>;

// Called for each child a component streams (see GetChildren).
using TGetChildProc = std::function<void(TComponent* Child)>;

// TPersistent::DefineProperties is the hook for extra streamed data; this
// mix-in only makes a class state that it must provide one.
class TDefinesProperties {
 public:
  virtual ~TDefinesProperties() = default;
  virtual void DefineProperties(TFiler* Filer) = 0;
};

class TBasicAction;

// How a component acts as an action's target (installed by the action unit):
// runs or updates the action on Target when the action handles it.
using TActionTargetProc = bool (*)(TBasicAction* Action, TObject* Target, bool Execute);
extern TActionTargetProc ActionTargetProc;

class TComponent : public TPersistent {
  QUILLA_CLASS(TComponent, TPersistent)
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // The component as the target of a standard action: true when the action
  // handles it (and then ran, or updated itself, for it).
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);

  // Deletes the component; its owner forgets it and its owned components go too.
  void Free() { delete this; }
  // Every delete of a component: those watching it (and its owner's other
  // components) are told it goes before any part of it is taken down, so
  // that what they do when told (a tree unregistering from its image list, a
  // control letting go of its data source) finds the whole component. Its
  // own destructors run after.
  void operator delete(TComponent* Instance, std::destroying_delete_t);

  TComponent* Owner() const { return FOwner; }
  const String& Name() const { return FName; }
  // Raises EComponentError "'%s' is not a valid component name" and
  // "A component named %s already exists" (among the owner's components).
  virtual void SetName(const String& NewName);
  // Published as an integer; free for the application.
  int Tag = 0;

  TComponentState ComponentState() const { return FComponentState; }
  TComponentStyle ComponentStyle() const { return FComponentStyle; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  // Raises EListError "List index out of bounds (%d)".
  TComponent* Components(int Index) const;
  const std::vector<TComponent*>& ComponentList() const { return FComponents; }
  int ComponentIndex() const;
  void SetComponentIndex(int Value);
  // The owned component of that name (case ignored), or nullptr.
  TComponent* FindComponent(const String& AName) const;

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Frees the owned components, last first. A descendant whose components
  // need its own parts while they go calls this from its destructor.
  void DestroyComponents();
  // Marks this component and its owned ones as being destroyed.
  void Destroying();

  // Asks to be told (Notification opRemove) when AComponent is freed; both
  // sides forget each other when either goes.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  String GetNamePath() const override;

  // Streaming hooks, called by the form reader and writer.
  // After the whole form is read and its references fixed up.
  virtual void Loaded();
  // Reads this component's properties and children from the reader; a
  // control sets its parent (Reader->Parent()) first.
  virtual void ReadState(TReader* Reader);
  virtual void WriteState(TWriter* Writer);
  // Extra data written and read by name besides the published properties.
  void DefineProperties(TFiler* Filer) override;
  // Calls Proc for each component streamed inside this one (Root: the form).
  virtual void GetChildren(TGetChildProc Proc, TComponent* Root);
  virtual void SetChildOrder(TComponent* Child, int Order);
  // A component with a parent (a control) is streamed inside it.
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* Value);
  // Who owns and who parents the components read inside this one; nullptr
  // owner means the root being read (a frame owns its own).
  virtual TComponent* GetChildOwner() { return nullptr; }
  virtual TComponent* GetChildParent() { return this; }
  // Told when a component is inserted into or removed from the owner, or when a
  // component this one watches is freed.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);
  virtual void Updating();
  virtual void Updated();

  // State changes made by the streaming system.
  void SetComponentStateFlag(TComponentStateItem Flag, bool On);
  void SetSubComponent(bool IsSubComponent);
  void SetAncestor(bool Value);
  void SetInline(bool Value);

 private:
  friend void AddGlobalRoot(TComponent* Root);
  friend void RemoveGlobalRoot(TComponent* Root);
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveNotification(TComponent* AComponent);
  // Marks the component as going and tells its watchers and its owner.
  void TellGoing();
  void SetReference(bool Enable);
  void ChangeName(const String& NewName) { FName = NewName; }

  TComponent* FOwner = nullptr;
  String FName;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  TComponentState FComponentState;
  TComponentStyle FComponentStyle{csInheritable};
  // Where a component without a parent sits in its form file ("Left"/"Top").
  int FDesignLeft = 0;
  int FDesignTop = 0;
  bool FGlobalRoot = false;
  // The owner was told already (by TellGoing) that the component goes.
  bool FOwnerTold = false;
  // The most derived class whose form file has been applied to this root.
  TClass FFormLayer = nullptr;
  friend bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor);
};

// ---------------------------------------------------------------------------
// Collections.

class TCollection;

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
  QUILLA_CLASS(TCollectionItem, TPersistent)
 public:
  explicit TCollectionItem(TCollection* Collection);
  ~TCollectionItem() override;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  TCollection* Collection() const { return FCollection; }
  virtual void SetCollection(TCollection* Value);
  int ID() const { return FID; }
  int Index() const;
  virtual void SetIndex(int Value);
  // The text an editor shows: the class name unless a descendant names it.
  virtual String DisplayName() const { return ClassName(); }
  virtual void SetDisplayName(const String& Value);
  String GetNamePath() const override;
  TPersistent* GetOwner() const override;
  void DefineProperties(TFiler* Filer) override;

 protected:
  // Tells the collection: this item changed, or (AllItems) all of them.
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
  // Where the item stands: its index is FPos less the collection's FBase
  // while the collection's positions hold (see TCollection::FPositioned).
  mutable std::size_t FPos = 0;
};

class TCollection : public TPersistent {
  QUILLA_CLASS(TCollection, TPersistent)
 public:
  explicit TCollection(TClass ItemClass);
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  TCollectionItem* Add();
  TCollectionItem* Insert(int Index);
  // Raises EListError "List index out of bounds (%d)".
  void Delete(int Index);
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  TCollectionItem* Items(int Index) const;
  // Copies Value into the item at Index.
  void SetItem(int Index, TCollectionItem* Value);
  TCollectionItem* FindItemID(int ID) const;
  TClass ItemClass() const { return FItemClass; }

  virtual void BeginUpdate();
  virtual void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // Copies the items of another collection (each item assigned from the
  // source's item of the same index).
  void Assign(TPersistent* Source) override;
  String GetNamePath() const override;
  // The object that publishes this collection (for names and streaming).
  TPersistent* GetOwner() const override { return nullptr; }
  void DefineProperties(TFiler* Filer) override;
  // The property of the owner that holds this collection, found by looking.
  String PropName() const;

 protected:
  // Item changed; nullptr means all of them. Called when not updating.
  virtual void Update(TCollectionItem* Item);
  virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
  virtual void SetItemName(TCollectionItem* Item);
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);
  // The item's index, from its position while the positions hold, else
  // after numbering every item again.
  std::size_t IndexOf(const TCollectionItem* Item) const;

  TClass FItemClass;
  // Items are added at the end and taken from either end at no cost to the
  // others: their positions count on from FBase, which grows by one for an
  // item taken from the front. Only a move or a removal from the middle
  // makes the positions wrong, until an index is next asked for.
  std::deque<TCollectionItem*> FItems;
  mutable std::size_t FBase = 0;
  mutable bool FPositioned = true;
  int FUpdateCount = 0;
  int FNextID = 0;
};

// A collection that knows the object publishing it.
class TOwnedCollection : public TCollection {
  QUILLA_CLASS(TOwnedCollection, TCollection)
 public:
  TOwnedCollection(TPersistent* AOwner, TClass ItemClass) : TCollection(ItemClass), FOwner(AOwner) {}
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  TPersistent* FOwner;
};

// The owner of a persistent as the streaming system sees it (a collection's
// owner, an item's collection, a component's owner).
TPersistent* GetPersistentOwner(const TPersistent* Instance);
// Calls DefineProperties of whichever kind of persistent Instance is.
void CallDefineProperties(TPersistent* Instance, TFiler* Filer);
