// TList, the list of untyped pointers, and TObjectList, a list of objects that
// can own them, as the class library offers them. Index errors raise
// EListError "List index out of bounds (i)".
#pragma once

#include <functional>
#include <vector>

#include "SysUtils.h"

using TListSortCompare = std::function<int(void* Item1, void* Item2)>;

class TList : public TObject {
  QUILLA_CLASS(TList, TObject)
 public:
  TList() = default;
  ~TList() override;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;

  int Count() const { return static_cast<int>(FList.size()); }
  void SetCount(int value);
  int Capacity() const { return static_cast<int>(FList.capacity()); }
  void SetCapacity(int value);
  void* Items(int index) const;
  void SetItems(int index, void* item);
  void* operator[](int index) const { return Items(index); }

  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  // Removes the first occurrence; returns its former index or -1.
  int Remove(void* item);
  // Removes the item without the owner's notification of deletion.
  void* Extract(void* item);
  virtual void Clear();
  int IndexOf(const void* item) const;
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }
  // Drops the nil items.
  void Pack();
  // Sorts with the comparison (negative, zero, positive); stable.
  void Sort(const TListSortCompare& compare);
  void Assign(const TList* source);

 protected:
  enum class TListNotification { lnAdded, lnExtracted, lnDeleted };
  // Called for every item that enters or leaves the list.
  virtual void Notify(void* item, TListNotification action);
  [[noreturn]] static void Error(int index);

 private:
  std::vector<void*> FList;
};

// A list of objects; with OwnsObjects (the default) it frees the objects that
// it deletes, removes or holds when it is cleared or destroyed.
class TObjectList : public TList {
  QUILLA_CLASS(TObjectList, TList)
 public:
  explicit TObjectList(bool ownsObjects = true) : FOwnsObjects(ownsObjects) {}
  ~TObjectList() override;

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool value) { FOwnsObjects = value; }
  TObject* Items(int index) const { return static_cast<TObject*>(TList::Items(index)); }
  TObject* operator[](int index) const { return Items(index); }
  int Add(TObject* obj) { return TList::Add(obj); }
  void Insert(int index, TObject* obj) { TList::Insert(index, obj); }
  int Remove(TObject* obj) { return TList::Remove(obj); }
  TObject* Extract(TObject* obj) { return static_cast<TObject*>(TList::Extract(obj)); }
  int IndexOf(const TObject* obj) const { return TList::IndexOf(obj); }

 protected:
  void Notify(void* item, TListNotification action) override;

 private:
  bool FOwnsObjects;
};
