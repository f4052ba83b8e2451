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
  LPARAM lp = MAKELPARAM(static_cast<WORD>(-5), 300);
  EXPECT_EQ(GET_X_LPARAM(lp), -5);
  EXPECT_EQ(GET_Y_LPARAM(lp), 300);
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}
