// The library's collection bases: a collection that may own a display
// control, and items with a free tag and an item notification.
#pragma once

#include "classes/Component.h"
#include "vcl/Controls.h"

class TfcCollectionItem;

class TfcCollection : public TCollection {
  QUILLA_CLASS(TfcCollection, TCollection)
 public:
  explicit TfcCollection(TClass ItemClass) : TCollection(ItemClass) {}
  ~TfcCollection() override;
  TControl* Display() const { return FDisplay; }
  // Attaches the display; a previous one is not freed.
  virtual void SetDisplay(TControl* Value) { FDisplay = Value; }
  virtual TfcCollectionItem* AddItem();

 private:
  TControl* FDisplay = nullptr;  // owned
};

class TfcCollectionItem : public TCollectionItem {
  QUILLA_CLASS(TfcCollectionItem, TCollectionItem)
 public:
  explicit TfcCollectionItem(TCollection* Collection) : TCollectionItem(Collection) {}
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }
  TNotifyEvent OnNotify;

  virtual void Hook(TObject*, int) {}
  virtual void Notify() {
    if (Assigned(OnNotify)) OnNotify(this);
  }
  virtual void HookAfter() {}
  virtual void HookBefore() {}

 private:
  int FTag = 0;
};

// Asks the item's collection's display to update itself at once.
void NotifyDisplay(TCollectionItem* Item);
