/*
 * Checks three things about the shared records: the word for each menu state code, the values a
 * fresh record starts with, and that copies do not share their texts.
 */
#include "USharedRecords.h"

#include <gtest/gtest.h>

TEST(MenuStateName, WordOfEachCode) {
  // Codes 9 and 11 share one word, so a word cannot be turned back into its code.
  const std::pair<int, const char*> cases[] = {
      {1, "即起"}, {2, "叫起"},  {3, "急起"},  {4, "预点"},  {5, "暂存"}, {6, "起菜"},
      {7, "重传"}, {8, "已上"},  {9, "退单"},  {10, "催菜"}, {11, "退单"}, {12, "赠送"},
      {0, "未知"}, {13, "未知"}, {-1, "未知"},
  };
  for (const auto& [code, word] : cases) {
    // The non-empty start shows that the old text is replaced, also for codes outside 1 to 12.
    String text = "x";
    MenuStateName(code, text);
    EXPECT_EQ(text, word) << code;
  }
}

TEST(SharedRecords, DefaultsTheBuildersRelyOn) {
  TMemberBaseInfo member;
  EXPECT_EQ(member.MemberCode, WalkInMemberCode);
  EXPECT_EQ(member.MemberName, "普通宾客");
  EXPECT_EQ(member.MemTypeID, "0");
  EXPECT_EQ(member.MemTypeName, "普通会员");
  TOrderMenuXHV dish;
  EXPECT_EQ(dish.OtherNum, 1);
  EXPECT_TRUE(dish.Reserved2);
  EXPECT_TRUE(dish.Reserved4);
  THVOption option;
  EXPECT_TRUE(option.Version.empty() && option.DBUserPWD.empty());
}

TEST(SharedRecords, CopiesKeepTheirOwnTexts) {
  TSysConfigure_CY a;
  a.PrinterIF = "USB";
  TSysConfigure_CY b = a;
  b.PrinterIF = "TCP";
  EXPECT_EQ(a.PrinterIF, "USB");
}
