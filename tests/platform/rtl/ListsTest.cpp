/*
 * Checks index errors, reordering and ownership in the pointer lists. TList only holds the
 * pointers given to it, here to local variables, while TObjectList also deletes its objects unless
 * it is constructed with false. A counter of living objects makes each deletion visible.
 */
#include <gtest/gtest.h>

#include "rtl/Lists.h"

namespace {
// Raises the caller's counter when built and lowers it when destroyed; the counter must outlive
// the object.
struct Counted : TObject {
  explicit Counted(int* alive) : alive(alive) { ++*alive; }
  ~Counted() override { --*alive; }
  int* alive;
};
}  // namespace

TEST(ListsTest, IndexErrorsNameTheIndex) {
  TList list;
  int a = 1;
  list.Add(&a);
  try {
    list.Items(3);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message, "List index out of bounds (3)");
  }
  EXPECT_THROW(list.Insert(5, &a), EListError);
  EXPECT_THROW(list.Delete(-1), EListError);
}

TEST(ListsTest, MovesExchangesPacksAndSorts) {
  int v[4] = {3, 1, 2, 0};
  TList list;
  for (int& x : v) list.Add(&x);
  list.Add(nullptr);
  // The null has to go before the sort, because the comparison reads through every pointer.
  list.Pack();
  EXPECT_EQ(list.Count(), 4);
  list.Sort([](void* a, void* b) { return *static_cast<int*>(a) - *static_cast<int*>(b); });
  for (int i = 0; i < 4; ++i) EXPECT_EQ(*static_cast<int*>(list[i]), i);
  // From 0 1 2 3 the move gives 1 2 3 0, and the exchange then gives 0 2 3 1, which puts the 3 at
  // index 2.
  list.Move(0, 3);
  EXPECT_EQ(*static_cast<int*>(list.Last()), 0);
  list.Exchange(0, 3);
  EXPECT_EQ(*static_cast<int*>(list.First()), 0);
  EXPECT_EQ(list.Remove(&v[0]), 2);  // value 3 sits third after the move and exchange
  EXPECT_EQ(list.IndexOf(&v[0]), -1);
}

TEST(ListsTest, ObjectListFreesWhatItOwnsButNotWhatItExtracts) {
  int alive = 0;
  Counted* kept;
  {
    TObjectList list;
    for (int i = 0; i < 3; ++i) list.Add(new Counted(&alive));
    // Extract hands the object back to the caller, who must delete it; Delete on the next line
    // destroys its object.
    kept = static_cast<Counted*>(list.Extract(list[0]));
    list.Delete(0);
    EXPECT_EQ(alive, 2);  // the extracted one and the one left in the list
  }
  EXPECT_EQ(alive, 1);
  delete kept;
  TObjectList notOwning(false);
  // Lives on the stack, so a list that deleted it on Clear would free memory that did not come
  // from new.
  Counted c(&alive);
  notOwning.Add(&c);
  notOwning.Clear();
  EXPECT_EQ(alive, 1);
}
