// The combo history kept in an INI file and in the registry.
#include <gtest/gtest.h>

#include <filesystem>

#include "Wwintl.h"
#include "rtl/IniFiles.h"
#include "shell/Registry.h"
#include "wwHistoryList.h"

TEST(HistoryListTest, KeepsTheLastEntriesInAnIniFileAndInTheRegistry) {
  const String ini = String(QUILLA_TEST_TMP) + "/history.ini";
  // Leftovers from an earlier run would break the empty first load below; remove() just returns
  // false if the file is absent.
  std::filesystem::remove(ini);
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.DeleteKey("Software\\QuillaTest\\History");
  }
  for (TwwStorageType storage : {stIniFile, stRegistry}) {
    SCOPED_TRACE(storage == stIniFile ? "INI" : "registry");
    TStringList combo;
    {
      // This scope ends before the second list is made, so what that one loads must come from
      // storage.
      TwwHistoryList h;
      h.StorageType = storage;
      h.SetFileName(storage == stIniFile ? ini : String("Software\\QuillaTest\\History"));
      h.Section = "MemberSearch";
      h.MaxSize = 10;
      h.LoadHistory(&combo);  // nothing stored yet
      EXPECT_EQ(combo.Count(), 0);
      // Twelve entries against a MaxSize of 10, so 会员0 and 会员1 must drop out.
      for (int i = 0; i < 12; ++i) h.List()->Add("会员" + IntToStr(i));
      h.SaveHistory();
      EXPECT_EQ(h.List()->Count(), storage == stRegistry ? 10 : 12) << "only the registry cuts the list";
    }
    if (storage == stIniFile) {
      TIniFile file(ini);
      // Keys keep each entry's index in the list: 12 - 10 = 2 is the first one stored, so key 1 is
      // missing.
      EXPECT_EQ(file.ReadString("MemberSearch", "1", "-"), "-");
      EXPECT_EQ(file.ReadString("MemberSearch", "2", "-"), "会员2");
      EXPECT_EQ(file.ReadString("MemberSearch", "11", "-"), "会员11");
    }
    TwwHistoryList back;
    back.StorageType = storage;
    back.SetFileName(storage == stIniFile ? ini : String("Software\\QuillaTest\\History"));
    back.Section = "MemberSearch";
    // Overlaps the stored 会员2 to 会员11, so loading adds nine: 1 + 9 = 10.
    combo.Add("会员5");
    back.LoadHistory(&combo);
    EXPECT_EQ(back.List()->Count(), 10);
    EXPECT_EQ(back.List()->Strings(0), "会员2");
    EXPECT_EQ(combo.Count(), 10) << "an entry the combo has is not added twice";
    // Stays 0 despite ten loaded entries until both flags are set.
    EXPECT_EQ(back.RecentCount(), 0);
    back.Enabled = back.MRUEnabled = true;
    EXPECT_EQ(back.RecentCount(), 2);
  }
}
