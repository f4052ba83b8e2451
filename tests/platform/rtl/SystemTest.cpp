/*
 * Checks class information, assignment errors, the packing of coordinates and colours into
 * integers, and calls through bound methods. The tests share no state: each builds what it needs
 * locally, and the closures are bound to a listener declared ahead of them.
 */
#include <gtest/gtest.h>

#include "rtl/SysUtils.h"

TEST(SystemTest, ClassInformationFollowsTheHierarchy) {
  EConvertError e("x");
  EXPECT_EQ(e.ClassName(), "EConvertError");
  EXPECT_TRUE(e.InheritsFrom(classid(Exception)));
  EXPECT_TRUE(e.InheritsFrom(classid(TObject)));
  EXPECT_FALSE(e.InheritsFrom(classid(EAbort)));
  EXPECT_TRUE(e.ClassNameIs("econverterror"));
  EXPECT_EQ(e.ClassParent(), classid(Exception));
}

TEST(SystemTest, AssignWithoutSupportRaisesConvertError) {
  TPersistent a, b;
  try {
    a.Assign(&b);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "Cannot assign a TPersistent to a TPersistent");
  }
  EXPECT_THROW(a.Assign(nullptr), EConvertError);
}

#include "rtl/WinTypes.h"

TEST(WinTypesTest, PackingKeepsSignedCoordinates) {
  // The cast wraps -5 to 0xFFFB in the low word, so reading x back must extend the sign; taken as
  // unsigned it would be 65531.
  LPARAM lp = MAKELPARAM(static_cast<WORD>(-5), 300);
  EXPECT_EQ(GET_X_LPARAM(lp), -5);
  EXPECT_EQ(GET_Y_LPARAM(lp), 300);
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}

namespace {
struct Listener : TPersistent {
  int calls = 0;
  TObject* last = nullptr;
  void Changed(TObject* Sender) { ++calls; last = Sender; }
  void Other(TObject*) {}
  // Changes its argument and returns another number, so one call shows that both the reference and
  // the result pass through a closure: 3 becomes 6, and 7 comes back.
  int Twice(int& v) { v *= 2; return v + 1; }
};
}  // namespace

TEST(ClosureTest, BindsCallsAndCompares) {
  Listener l;
  TNotifyEvent e(&l, &Listener::Changed);
  TNotifyEvent empty;
  EXPECT_TRUE(Assigned(e));
  EXPECT_FALSE(Assigned(empty));
  empty(&l);  // no-op
  e(&l);
  EXPECT_EQ(l.calls, 1);
  EXPECT_EQ(l.last, &l);
  EXPECT_EQ(e, TNotifyEvent(&l, &Listener::Changed));
  EXPECT_FALSE(e == TNotifyEvent(&l, &Listener::Other));
  // Round trip through the untyped form keeps the binding.
  TNotifyEvent back(e.AsMethod());
  back(nullptr);
  EXPECT_EQ(l.calls, 2);

  TClosure<int(int&)> r(&l, &Listener::Twice);
  int v = 3;
  EXPECT_EQ(r(v), 7);
  EXPECT_EQ(v, 6);
  EXPECT_EQ(TClosure<int(int&)>()(v), 0);
}
