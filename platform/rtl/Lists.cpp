/*
 * Keeps untyped pointers in a vector and reports non-null ones that come and go through the
 * virtual Notify, after the vector has been changed. TObjectList overrides Notify to free an
 * object reported as deleted, so ownership depends on removals going through Delete. Extract
 * reports a different action, which leaves the object to the caller.
 */
#include "Lists.h"

#include <algorithm>

QUILLA_IMPLEMENT_CLASS(TList)
QUILLA_IMPLEMENT_CLASS(TObjectList)

TList::~TList() { TList::Clear(); }

void TList::Error(int index) { throw EListError(Format("List index out of bounds (%d)", {index})); }

void TList::SetCount(int value) {
  if (value < 0) Error(value);
  while (Count() > value) Delete(Count() - 1);
  // By now only growth is left: surplus items went through Delete above, which notified the
  // non-null ones. New slots are null and raise no notification.
  FList.resize(static_cast<size_t>(value), nullptr);
}

void TList::SetCapacity(int value) {
  if (value < Count()) Error(value);
  FList.reserve(static_cast<size_t>(value));
}

void* TList::Items(int index) const {
  if (index < 0 || index >= Count()) Error(index);
  return FList[static_cast<size_t>(index)];
}

void TList::SetItems(int index, void* item) {
  if (index < 0 || index >= Count()) Error(index);
  void* old = FList[static_cast<size_t>(index)];
  // Storing the same pointer again must stop here, or an owning list would free the object it
  // still holds.
  if (old == item) return;
  FList[static_cast<size_t>(index)] = item;
  if (old) Notify(old, TListNotification::lnDeleted);
  if (item) Notify(item, TListNotification::lnAdded);
}

int TList::Add(void* item) {
  FList.push_back(item);
  if (item) Notify(item, TListNotification::lnAdded);
  return Count() - 1;
}

void TList::Insert(int index, void* item) {
  if (index < 0 || index > Count()) Error(index);
  FList.insert(FList.begin() + index, item);
  if (item) Notify(item, TListNotification::lnAdded);
}

void TList::Delete(int index) {
  if (index < 0 || index >= Count()) Error(index);
  void* item = FList[static_cast<size_t>(index)];
  FList.erase(FList.begin() + index);
  if (item) Notify(item, TListNotification::lnDeleted);
}

int TList::Remove(void* item) {
  int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* item) {
  int index = IndexOf(item);
  if (index < 0) return nullptr;
  FList.erase(FList.begin() + index);
  if (item) Notify(item, TListNotification::lnExtracted);
  return item;
}

void TList::Clear() {
  // Deleting from the end keeps indexes valid while owners free items.
  while (!FList.empty()) Delete(Count() - 1);
}

int TList::IndexOf(const void* item) const {
  auto it = std::find(FList.begin(), FList.end(), item);
  return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TList::Exchange(int index1, int index2) {
  if (index1 < 0 || index1 >= Count()) Error(index1);
  if (index2 < 0 || index2 >= Count()) Error(index2);
  std::swap(FList[static_cast<size_t>(index1)], FList[static_cast<size_t>(index2)]);
}

void TList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  if (newIndex < 0 || newIndex >= Count()) Error(newIndex);
  void* item = Items(curIndex);
  FList.erase(FList.begin() + curIndex);
  // newIndex counts positions after the removal: moving index 0 to 2 in A B C D gives B C D, then
  // B C A D.
  FList.insert(FList.begin() + newIndex, item);
}

// Needs no Notify, since null slots are not reported on entry either.
void TList::Pack() { FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end()); }

void TList::Sort(const TListSortCompare& compare) {
  std::stable_sort(FList.begin(), FList.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

void TList::Assign(const TList* source) {
  Clear();
  if (!source) return;
  for (void* item : source->FList) Add(item);
}

void TList::Notify(void*, TListNotification) {}

// Must clear here: once ~TList runs, Notify resolves to the base's empty version and owned objects
// would not be freed.
TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(void* item, TListNotification action) {
  if (FOwnsObjects && action == TListNotification::lnDeleted) delete static_cast<TObject*>(item);
}
