/*
 * Runs imports of registry text and checks what they leave in the stored keys, in the hive file on
 * disk and in the global FormatSettings. The fixture gives a test a scratch configuration and
 * settings of its own; the test then imports from a file, from bytes in memory or through a
 * RegEdit command line, and reads the outcome back through the registry calls. For refused imports
 * the checks cover the reported line or message as well as a store that has not changed. Text is
 * expected as UTF-8 with its closing zero, whatever encoding it was written in.
 */
#include "shell/RegImport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../WaitLimit.h"
#include "ShellTestSupport.h"
#include "rtl/DateUtils.h"
#include "rtl/FormatSettings.h"
#include "shell/Regional.h"
#include "shell/Registry.h"
#include "shell/ShellApi.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(QUILLA_TEST_DATA) + "/shell/";

class RegImportTest : public ::testing::Test {
 protected:
  // A test also calls this directly inside a loop, so it has to work when run more than once under
  // the same test name.
  void SetUp() override {
    Root = UseScratchConfig(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Settings unlike the program's, so that an import visibly changes them.
    FormatSettings = TFormatSettings{};
    FormatSettings.ShortDateFormat = "M/d/yyyy";
    FormatSettings.LongTimeFormat = "h:mm:ss ampm";
    FormatSettings.DateSeparator = '/';
    FormatSettings.CurrencyString = "$";
  }
  // FormatSettings is global to the process; without this reset the formats of one test would
  // reach the next.
  void TearDown() override { FormatSettings = TFormatSettings{}; }

  // Returns the stored bytes as they are, so a text value includes its closing zero and the
  // expected strings append one. A missing key or value gives a marker text in place of data, and
  // type is then left unwritten, so a caller that reuses its variable still holds the earlier
  // type.
  static std::string ReadValue(HKEY root, const char* key, const char* name, DWORD* type = nullptr) {
    HKEY k;
    if (RegOpenKeyEx(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
    DWORD t = 0, size = 0;
    // This query passes no buffer and only learns the size; the second one fills a string of
    // exactly that many bytes.
    if (RegQueryValueEx(k, name, nullptr, &t, nullptr, &size) != ERROR_SUCCESS) {
      RegCloseKey(k);
      return "<no value>";
    }
    std::string data(size, '\0');
    RegQueryValueEx(k, name, nullptr, &t, reinterpret_cast<BYTE*>(data.data()), &size);
    RegCloseKey(k);
    if (type) *type = t;
    return data;
  }

  // Reads in binary mode so that two snapshots of a hive compare byte for byte. A file that cannot
  // be opened reads as empty.
  static std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string Root;
};

TEST_F(RegImportTest, TheProgramsRegionalSettingsChangeHowDatesAreRead) {
  for (const char* file : {"CtroPanelReg-gbk.reg", "CtroPanelReg-utf16.reg"}) {
    // Puts the M/d/yyyy settings back before each file. Otherwise the formats left by the first
    // import would satisfy the checks on the second.
    SetUp();
    TRegImportResult r = ImportRegFile(kFixtures + file);
    ASSERT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(FormatSettings.ShortDateFormat, "yyyy-MM-dd") << file;
    EXPECT_EQ(FormatSettings.LongTimeFormat, "HH:mm:ss") << file;
    EXPECT_EQ(FormatSettings.ShortTimeFormat, "HH:mm") << file;
    EXPECT_EQ(FormatSettings.DateSeparator, '-') << file;
    EXPECT_EQ(FormatSettings.TimeSeparator, ':') << file;
    EXPECT_EQ(FormatSettings.CurrencyString, "￥") << file;
    EXPECT_EQ(FormatSettings.CurrencyDecimals, 2) << file;
    EXPECT_EQ(FormatSettings.TimeAMString, "上午") << file;
    TDateTime moment = StrToDateTime("2013-11-26 08:05:09");
    // A TDateTime counts in days, so 1e-9 allows for less than a tenth of a millisecond of
    // rounding.
    EXPECT_NEAR(static_cast<double>(moment), static_cast<double>(EncodeDateTime(2013, 11, 26, 8, 5, 9, 0)), 1e-9);
    // The texts arrive as UTF-8, whatever the file's encoding.
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, "Control Panel\\International", "sCountry"),
              std::string("中华人民共和国") + '\0');
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, "Control Panel\\International\\Geo", "Nation"), std::string("45") + '\0');
  }
}

TEST_F(RegImportTest, StartUpWithNothingStoredGivesThePlatformDefaults) {
  // The fixture has already set formats of its own, so this load has to end at the defaults
  // whatever was in force before.
  LoadRegionalSettings();
  TFormatSettings defaults;
  EXPECT_EQ(FormatSettings.ShortDateFormat, defaults.ShortDateFormat);
  EXPECT_EQ(FormatSettings.LongTimeFormat, defaults.LongTimeFormat);
  EXPECT_EQ(FormatSettings.CurrencyString, defaults.CurrencyString);
  // A stored, partial set changes only what it holds.
  HKEY k;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Control Panel\\International", &k), ERROR_SUCCESS);
  // The sizes count the closing zero: ten characters of dd/MM/yyyy make 11, and the single slash
  // makes 2.
  RegSetValueEx(k, "sShortDate", 0, REG_SZ, reinterpret_cast<const BYTE*>("dd/MM/yyyy"), 11);
  RegSetValueEx(k, "sDate", 0, REG_SZ, reinterpret_cast<const BYTE*>("/"), 2);
  RegSetValueEx(k, "sTimeFormat", 0, REG_SZ, reinterpret_cast<const BYTE*>("h:mm:ss tt"), 11);
  RegSetValueEx(k, "sThousand", 0, REG_SZ, reinterpret_cast<const BYTE*>("\xC2\xA0"), 3);  // not one byte: ignored
  RegCloseKey(k);
  LoadRegionalSettings();
  EXPECT_EQ(FormatSettings.ShortDateFormat, "dd/MM/yyyy");
  EXPECT_EQ(FormatSettings.DateSeparator, '/');
  EXPECT_EQ(FormatSettings.LongTimeFormat, "h:mm:ss ampm");
  // No short time format was stored; the expected text is the long one without its seconds.
  EXPECT_EQ(FormatSettings.ShortTimeFormat, "h:mm ampm");
  EXPECT_EQ(FormatSettings.ThousandSeparator, defaults.ThousandSeparator);
  EXPECT_EQ(FormatSettings.CurrencyString, defaults.CurrencyString);
}

TEST_F(RegImportTest, AMalformedFileImportsNothingAndNamesTheLine) {
  HKEY k;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Control Panel\\International", &k), ERROR_SUCCESS);
  RegSetValueEx(k, "sShortDate", 0, REG_SZ, reinterpret_cast<const BYTE*>("M/d/yyyy"), 9);
  RegCloseKey(k);
  // Both snapshots are taken after the key is written and closed, so they include the M/d/yyyy
  // value and a later write to the hive would show as a difference.
  std::string hive = RegistryHiveFile(HKEY_CURRENT_USER);
  std::string before = FileBytes(hive);
  TFormatSettings settingsBefore = FormatSettings;

  TRegImportResult r = ImportRegFile(kFixtures + "malformed.reg");
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Line, 7);
  EXPECT_NE(r.Message.find("malformed.reg: line 7:"), std::string::npos) << r.Message;
  EXPECT_EQ(FileBytes(hive), before);
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, "Control Panel\\International", "sShortDate"), std::string("M/d/yyyy") + '\0');
  EXPECT_EQ(FormatSettings.ShortDateFormat, settingsBefore.ShortDateFormat);
}

TEST_F(RegImportTest, FaultsAreFoundOnTheirLine) {
  // Line is the number the result must report, counted from 1. Blank lines count and may stand
  // before the header, so the third case fails on 4. A value continued with a backslash is
  // reported where it begins: in the last case the bad zz stands on the fourth line of text, but 3
  // is expected.
  struct Case {
    const char* Text;
    int Line;
  } cases[] = {
      {"", 1},
      {"REGEDIT5\n[HKEY_CURRENT_USER\\A]\n", 1},
      {"\n\nREGEDIT4\n\"x\"=\"value before any key\"\n", 4},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A\n", 2},
      {"REGEDIT4\n[HKEY_SOMEWHERE\\A]\n", 2},
      {"REGEDIT4\n[-HKEY_CURRENT_USER]\n", 2},
      {"REGEDIT4\n[-HKEY_CURRENT_USER\\\\]\n", 2},  // the root, written with separators
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"n\"=dword:123456789\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"n\"=dword:xyz\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"n\"=hex:01,zz\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"n\"=hex:01 02\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"n\"=hex(2:01\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"n\"=\"text\" more\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"n\"=float:1\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"n\" \"missing equals\"\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"unclosed name=\"x\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\nstray words\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"n\"=hex:01,\\\n  02,zz\n\"m\"=\"ok\"\n", 3},
  };
  for (const auto& c : cases) {
    TRegImportResult r = ImportRegBytes(c.Text, "t.reg");
    EXPECT_FALSE(r.Ok) << c.Text;
    EXPECT_EQ(r.Line, c.Line) << c.Text << "\n" << r.Message;
    HKEY k;
    // Many of the cases name key A correctly before their fault, so its absence shows that the
    // lines ahead of a fault leave nothing behind either.
    EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "A", &k), ERROR_FILE_NOT_FOUND) << c.Text;
  }
}

TEST_F(RegImportTest, EveryKindOfLine) {
  // The order of lines matters here. The value "gone" is set and later removed by its =- line, and
  // Old receives a value before the line with the minus sign deletes it. The value written after
  // that deletion must be dropped, not bring the key back.
  const char* text =
      "Windows Registry Editor Version 5.00\r\n"
      "; a comment\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\r\n"
      "\"x\"=\"1\"\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Keep]\r\n"
      "\"gone\"=\"soon\"\r\n"
      "\"Path\"=\"C:\\\\Program Files\\\\\\\"Q\\\"\"\r\n"
      "@=\"default\"\r\n"
      "\"Number\"=dword:0000002a\r\n"
      "\"Bytes\"=hex:00,ff,\\\r\n"
      "  10\r\n"
      "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
      "\"Multi\"=hex(7):61,00,00,00,2d,4e,00,00,00,00\r\n"
      "\"Quad\"=hex(b):01,00,00,00,00,00,00,00\r\n"
      "\"gone\"=-\r\n"
      "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\r\n"
      "\"ignored\"=\"under a deleted key\"\r\n";
  HKEY k;
  // Gives Old a child key first, so that the import has to delete a whole subtree and not just an
  // empty key.
  ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Old\\Child", &k), ERROR_SUCCESS);
  RegCloseKey(k);
  TRegImportResult r = ImportRegBytes(text);
  ASSERT_TRUE(r.Ok) << r.Message;
  const char* key = "SOFTWARE\\Keep";
  DWORD type = 0;
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, key, "Path", &type), std::string("C:\\Program Files\\\"Q\"") + '\0');
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, key, ""), std::string("default") + '\0');
  // A dword is stored with its low byte first, so 0000002a becomes 2a 00 00 00. The explicit
  // length keeps the zeros, at which a plain C string would end.
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, key, "Number", &type), std::string("\x2a\0\0\0", 4));
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, key, "Bytes", &type), std::string("\x00\xff\x10", 3));
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, key, "Expand", &type), std::string("%A%") + '\0');
  EXPECT_EQ(type, REG_EXPAND_SZ);
  // With the version 5.00 header the hex text is UTF-16, low byte first: 61,00 is "a" and 2d,4e is
  // 中. Stored as UTF-8 that is 1 byte, a zero, 3 bytes and two zeros, 7 in all.
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, key, "Multi"), std::string("a\0中\0\0", 7));
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, key, "Quad", &type).size(), 8u);
  EXPECT_EQ(type, REG_QWORD);
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, key, "gone"), "<no value>");
  EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Old", &k), ERROR_FILE_NOT_FOUND);
}

// The header decides how hex(2) bytes are read: after REGEDIT4 they are 8-bit text, where the
// version 5.00 header means UTF-16. Here d6,d0 must become one character and not two.
TEST_F(RegImportTest, Regedit4HexTextIsTheEightBitCodePage) {
  // "中" is D6 D0 in GBK.
  TRegImportResult r = ImportRegBytes("REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"E\"=hex(2):d6,d0,00\n");
  ASSERT_TRUE(r.Ok) << r.Message;
  EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, "A", "E"), std::string("中") + '\0');
}

TEST_F(RegImportTest, RegEditStartedHiddenImportsInThisProcess) {
  // The program's command line: the file unquoted, in a folder with blanks.
  std::string folder = Root + "/Zelto软件/Quilla 管理软件/Helps";
  fs::create_directories(folder);
  fs::copy_file(kFixtures + "CtroPanelReg-gbk.reg", folder + "/CtroPanelReg.reg");
  // The path holds a blank and no quotes, so the file name has to be taken as everything after the
  // switch; splitting at blanks would cut it short.
  std::string line = "RegEdit.exe /s " + folder + "/CtroPanelReg.reg";
  STARTUPINFO si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = 0;
  PROCESS_INFORMATION pi;
  ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  // Read at once, without waiting on pi: the import must be complete when CreateProcess returns.
  // It must also have run in this process, as a child could not change this global.
  EXPECT_EQ(FormatSettings.ShortDateFormat, "yyyy-MM-dd");

  // A missing file still counts as started; the settings stay.
  FormatSettings.ShortDateFormat = "M/d/yyyy";
  // WinExec reports failure with values up to 31, so anything above means started.
  EXPECT_GT(WinExec(("RegEdit.exe /s " + Root + "/none/CtroPanelReg.reg").c_str(), 0), 31u);
  EXPECT_EQ(FormatSettings.ShortDateFormat, "M/d/yyyy");
  EXPECT_GT(WinExec("regedit /s", 0), 31u);  // no file: nothing to do
  // A quoted file name, relative to the folder the process starts in.
  std::string quoted = "\"RegEdit.exe\" /S \"CtroPanelReg.reg\"";
  // The format was set back to M/d/yyyy above, so its change shows that this start really
  // imported. The file name is relative and is found through the folder argument.
  ASSERT_TRUE(CreateProcess(nullptr, quoted.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi));
  EXPECT_EQ(FormatSettings.ShortDateFormat, "yyyy-MM-dd");
}

// A key the import keeps (the installer's record) is reached by no other
// way of writing its name: a doubled separator, a leading or trailing one,
// other case, nor by deleting a key above it written so. The rest of each
// file is imported.
TEST_F(RegImportTest, AKeptKeyIsReachedByNoOtherSpellingOfItsName) {
  const char* const record = "SOFTWARE\\Zelto软件\\Quilla管理软件";
  // Run before each file so that every case starts with the record in place, whatever the case
  // before did to it. The size 5 is "cash" and its closing zero.
  auto setRecord = [&] {
    HKEY k;
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, record, &k), ERROR_SUCCESS);
    RegSetValueEx(k, "SetupAccount", 0, REG_SZ, reinterpret_cast<const BYTE*>("cash"), 5);
    RegCloseKey(k);
  };
  // The first four write to the record or below it; the last three delete its parent, the key
  // above that, and the record itself. Registry names match without regard to case, so the lower
  // and upper case spellings name the same key.
  const char* const files[] = {
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\\\Zelto软件\\Quilla管理软件]\n\"SetupAccount\"=\"evil\"\n",
      "[HKEY_LOCAL_MACHINE\\\\SOFTWARE\\Zelto软件\\Quilla管理软件]\n\"SetupAccount\"=\"evil\"\n",
      "[HKEY_LOCAL_MACHINE\\software\\ZELTO软件\\quilla管理软件\\]\n\"SetupAccount\"=\"evil\"\n",
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zelto软件\\\\Quilla管理软件\\\\Sub]\n\"x\"=\"1\"\n",
      "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\\\Zelto软件]\n",
      "[-HKEY_LOCAL_MACHINE\\\\SOFTWARE]\n",
      "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Zelto软件\\Quilla管理软件\\\\]\n",
  };
  for (const char* body : files) {
    SCOPED_TRACE(body);
    setRecord();
    // The Imported key added at the end is the witness that only the kept key is passed over: the
    // import still succeeds and the lines after it take effect.
    const std::string text = std::string("REGEDIT4\n") + body + "[HKEY_CURRENT_USER\\Imported]\n\"x\"=\"yes\"\n";
    // The kept key is given without its root's name and with a leading separator.
    TRegImportResult r = ImportRegBytes(text, "<text>", {std::string("\\") + record});
    EXPECT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, record, "SetupAccount"), std::string("cash") + '\0');
    HKEY sub;
    EXPECT_NE(RegOpenKeyEx(HKEY_LOCAL_MACHINE, (std::string(record) + "\\Sub").c_str(), 0, KEY_READ, &sub),
              ERROR_SUCCESS);
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, "Imported", "x"), std::string("yes") + '\0');
    // Removed so that the next file has to create it again; a leftover would make the check above
    // pass by itself.
    RegDeleteTree(HKEY_CURRENT_USER, "Imported");
  }
}

// What an import may take is bounded, and what lies beyond is refused with
// nothing changed and a message: a key deeper than the store keeps (one
// 50,000 levels deep, written in a 100 KB file), a file larger than 1 MiB,
// a file that is not a plain file (a FIFO, which would hold the start for
// ever), and keys whose settings file would outgrow its bound.
TEST_F(RegImportTest, AnImportIsBoundedAndRefusesWhatLiesBeyond) {
  // Puts something in the user hive before the snapshot, so that the comparisons below are made
  // against real content.
  HKEY k;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Before", &k), ERROR_SUCCESS);
  RegSetValueEx(k, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
  RegCloseKey(k);
  const std::string userHive = RegistryHiveFile(HKEY_CURRENT_USER), before = FileBytes(userHive);
  // Builds a key line with the same name repeated; 2 levels of "d" give [HKEY_CURRENT_USER\d\d].
  // The root is not counted as a level.
  auto deepKey = [](size_t Levels, const std::string& Name) {
    std::string key = "[HKEY_CURRENT_USER";
    for (size_t i = 0; i < Levels; ++i) key += "\\" + Name;
    return key + "]\n";
  };
  // 64 levels are kept; 65 are not.
  {
    TRegImportResult r = ImportRegBytes("REGEDIT4\n" + deepKey(RegMaxKeyDepth, "d") + "\"x\"=\"1\"\n");
    EXPECT_TRUE(r.Ok) << r.Message;
    // Takes the whole chain away again. The snapshot was made before this import, so the hive must
    // return to exactly its earlier bytes for the comparisons below to hold.
    RegDeleteTree(HKEY_CURRENT_USER, "d");
  }
  const std::string wide = [] {
    // 80 keys 64 levels deep with names of 200 bytes: each line of the
    // settings file holds a key's whole path, some 33 MB in all.
    std::string text = "REGEDIT4\n", name(200, 'n');
    for (int i = 0; i < 80; ++i) {
      std::string key = "[HKEY_CURRENT_USER\\" + std::to_string(i);
      // Starts at 1 because the numbered key is already the first level. Each path thus ends
      // exactly at the permitted depth, and depth cannot be the reason for the refusal.
      for (size_t l = 1; l < RegMaxKeyDepth; ++l) key += "\\" + name;
      text += key + "]\n";
    }
    return text;
  }();
  // The text comes to about 1.01 million bytes, just under 1 MiB. This check makes sure that the
  // size of the import file is not what stops it, leaving the size of the resulting settings file.
  ASSERT_LT(wide.size(), RegImportMaxBytes);
  struct TCase {
    const char* What;
    std::string Text;
    // A part of the expected message, so that a case refused for some other reason fails the test.
    const char* Message;
  };
  const TCase cases[] = {
      {"65 levels", "REGEDIT4\n" + deepKey(RegMaxKeyDepth + 1, "d") + "\"x\"=\"1\"\n", "键的层次太深"},
      {"50,000 levels", "REGEDIT4\n" + deepKey(50000, "d") + "\"x\"=\"1\"\n", "键的层次太深"},
      {"2 MiB", "REGEDIT4\n[HKEY_CURRENT_USER\\Big]\n\"x\"=\"" + std::string(2u << 20, 'x') + "\"\n", "注册文件太大"},
      {"a settings file of 33 MB", wide, "导入后设置文件将超过"},
  };
  const std::string file = Root + "/case.reg";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // import opens the file. Each case replaces the text of the one before.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.Text;
    TRegImportResult r = ImportRegFile(file);
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Message.find(c.Message), std::string::npos) << r.Message;
    EXPECT_EQ(FileBytes(userHive), before);
  }
  // The store itself makes no key deeper either.
  std::string deep;
  // The loop includes the limit itself, which gives 65 names, one more than is kept.
  for (size_t i = 0; i <= RegMaxKeyDepth; ++i) deep += "d\\";
  EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, deep.c_str(), &k), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(FileBytes(userHive), before);

  // A FIFO in the file's place: refused at once. Should the import wait
  // on it after all, a writer ends the wait after the test's limit.
  const std::string fifo = Root + "/fifo.reg";
  // Opening a FIFO for reading normally blocks until a writer opens it, so the refusal has to come
  // from the kind of file and not from its content.
  TPlantedFifo planted(fifo);
  ASSERT_TRUE(planted.Made);
  TRegImportResult r = ImportRegFile(fifo);
  planted.Over();
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(r.Message.find("不是普通文件"), std::string::npos) << r.Message;
}

}  // namespace
