/*
 * Ties a collection to the display control it deletes on destruction and updates on behalf of its
 * items.
 */
#include "fcCollection.h"

QUILLA_IMPLEMENT_CLASS(TfcCollection)
QUILLA_IMPLEMENT_CLASS(TfcCollectionItem)

TfcCollection::~TfcCollection() {
  delete FDisplay;
  FDisplay = nullptr;
}

// The cast is unchecked, so ItemClass must derive from TfcCollectionItem.
TfcCollectionItem* TfcCollection::AddItem() { return static_cast<TfcCollectionItem*>(Add()); }

void NotifyDisplay(TCollectionItem* Item) {
  auto* c = Item ? dynamic_cast<TfcCollection*>(Item->Collection()) : nullptr;
  if (c && c->Display()) c->Display()->Update();
}
