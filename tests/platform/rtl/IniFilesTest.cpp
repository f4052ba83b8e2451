/*
 * Runs the two INI classes over a GBK options file and compares what they read, write and raise.
 * Both must read the same values, as one shared table checks, but they differ in when they write:
 * TIniFile puts each change into the file at once, while TMemIniFile holds changes until
 * UpdateFile. Tests that write check the raw bytes or open a second reader, because the object
 * that wrote could answer from its own memory. Edits have to keep the file's encoding, line
 * endings and comments.
 */
#include "rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "rtl/SysUtils.h"
#include "../../WaitLimit.h"

namespace {

const String Fixture = String(QUILLA_TEST_DATA) + "/rtl/options_gbk.ini";

String TmpPath(const String& name) { return String(QUILLA_TEST_TMP) + "/" + name; }

// Binary mode and no conversion, so that line endings and the encoding can be checked byte for
// byte.
std::string Bytes(const String& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ReadCase {
  String Section, Key, Default, Expected;
};

// What both kinds of INI file read from the GBK options file.
const ReadCase kReads[] = {
    {"ZTV", "ZTHVV", "1.0.0.0", "2.1.0.5"},      // value trimmed
    {"ZTOption", "ShopID", "999", "008"},         // section found without regard to case
    {"ztoption", "SHOPNAME", "", "快餐一号店"},     // GBK text read as UTF-8
    {"ZTOption", "DBName", "ZTHVDB", "ZTHVDB"},   // the line is a comment: default
    {"ZTOption", "Remark", "", "含;分号的值"},      // ';' inside a value is not a comment
    {"ZTOption", "Missing", "dflt", "dflt"},
    {"NoSection", "LanguageID", "CN?", "CN?"},
    {"打印机", "端口", "", "COM1"},
};

// An options file that is a FIFO reads as empty (every key its default)
// without waiting on it. Should the read wait after all, a writer ends the
// wait after the test's limit.
TEST(IniFile, AFifoReadsAsEmptyWithoutWaiting) {
  const String name = TmpPath("options-fifo.ini");
  TPlantedFifo fifo(name, "[ZTOption]\r\nShopID=fifo\r\n");
  ASSERT_TRUE(fifo.Made);
  TMemIniFile ini(name);
  fifo.Over();
  // The FIFO is planted with ShopID=fifo, so getting the default shows that its content was not
  // taken.
  EXPECT_EQ(ini.ReadString("ZTOption", "ShopID", "999"), "999");
}

TEST(IniFile, ReadsGbkFile) {
  TIniFile ini(Fixture);
  for (const auto& c : kReads) EXPECT_EQ(ini.ReadString(c.Section, c.Key, c.Default), c.Expected) << c.Key;
  // Blanks inside the quotes survive, although unquoted values are trimmed.
  EXPECT_EQ(ini.ReadString("ZTOption", "Quoted", ""), "  带引号  ");  // one pair of quotes dropped
  EXPECT_EQ(ini.ReadInteger("ZTOption", "PrintCount", 1), 3);
  // A value that is no number gives the caller's default, just as a missing key does.
  EXPECT_EQ(ini.ReadInteger("ZTOption", "BadNumber", 7), 7);
  EXPECT_EQ(ini.ReadInteger("ZTOption", "Missing", -1), -1);
  EXPECT_TRUE(ini.ReadBool("ZTOption", "AutoBackup", false));
  EXPECT_FALSE(ini.ReadBool("ZTOption", "Missing", false));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("ZTOption", "Rate", 1), 0.85);
  EXPECT_TRUE(ini.SectionExists("ZTOPTION"));
  EXPECT_FALSE(ini.SectionExists("Nope"));
  EXPECT_TRUE(ini.ValueExists("ZTOption", "frontid"));
  EXPECT_FALSE(ini.ValueExists("ZTOption", "DBName"));
}

TEST(IniFile, MemIniFileReadsTheSame) {
  TMemIniFile ini(Fixture);
  for (const auto& c : kReads) EXPECT_EQ(ini.ReadString(c.Section, c.Key, c.Default), c.Expected) << c.Key;
}

TEST(IniFile, ListsSectionsAndKeys) {
  TIniFile ini(Fixture);
  TStringList list;
  ini.ReadSections(&list);
  // Sections are listed in file order and as the file spells them, so "ztoption" appears here
  // although the next call finds it as "ZTOption".
  EXPECT_EQ(list.CommaText(), "ZTV,ztoption,打印机");
  ini.ReadSection("ZTOption", &list);
  EXPECT_EQ(list.CommaText(), "LanguageID,ShopID,ShopName,FrontID,Remark,PrintCount,AutoBackup,Rate,BadNumber,Quoted");
  ini.ReadSectionValues("ZTV", &list);
  EXPECT_EQ(list.Text(), "ZTHVV=2.1.0.5\n");
  // An unknown section must empty the list; otherwise the values of the call before would remain.
  ini.ReadSection("Nope", &list);
  EXPECT_EQ(list.Count(), 0);
}

TEST(IniFile, MissingFileGivesDefaults) {
  // Covers both a missing file in an existing folder and a missing folder; opening either must not
  // throw.
  for (const String& path : {TmpPath("absent.ini"), TmpPath("no/folder/absent.ini")}) {
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("ZTV", "ZTHVV", "1.0.0.0"), "1.0.0.0");
    EXPECT_EQ(ini.ReadInteger("A", "B", 5), 5);
    EXPECT_FALSE(ini.SectionExists("ZTV"));
    TStringList list;
    // Planted so that a ReadSections that returns early without clearing the list is caught.
    list.Add("stale");
    ini.ReadSections(&list);
    EXPECT_EQ(list.Count(), 0);
    TMemIniFile mem(path);
    EXPECT_EQ(mem.ReadString("ZTV", "ZTHVV", "d"), "d");
  }
}

// Gives every test its own fresh copy of the options file, so that writes neither change the
// shared test data nor carry over into the next test.
class IniWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Path = TmpPath("write.ini");
    ASSERT_TRUE(CopyFile(Fixture, Path, false));
  }
  String Path;
};

TEST_F(IniWriteTest, IniFileWritesThroughInGbk) {
  TIniFile ini(Path);
  // Both names differ in case from the file, so this must change the existing ShopID line and not
  // add a second key.
  ini.WriteString("ZTOPTION", "shopid", "010");
  ini.WriteString("ZTOption", "NewKey", "新值");
  ini.WriteInteger("新节", "Count", 12);
  ini.WriteBool("ZTV", "Flag", true);
  // Another reader sees every change at once.
  TIniFile other(Path);
  EXPECT_EQ(other.ReadString("ZTOption", "ShopID", ""), "010");
  EXPECT_EQ(other.ReadString("ZTOption", "NewKey", ""), "新值");
  EXPECT_EQ(other.ReadInteger("新节", "Count", 0), 12);
  EXPECT_TRUE(other.ReadBool("ZTV", "Flag", false));
  const std::string bytes = Bytes(Path);
  EXPECT_NE(bytes.find(Utf8ToGbk("ShopName=快餐一号店\r\n")), std::string::npos);
  EXPECT_NE(bytes.find(Utf8ToGbk("; DBName=注释掉的值\r\n")), std::string::npos);  // comments kept
  // The new key goes after the last key of its section and before the blank line that sets off the
  // next one, so the layout of the file is kept.
  EXPECT_NE(bytes.find(Utf8ToGbk("Quoted=\"  带引号  \"\r\nNewKey=新值\r\n\r\n[打印机]")), std::string::npos);
  EXPECT_NE(bytes.find(Utf8ToGbk("[新节]\r\nCount=12\r\n")), std::string::npos);
  // Guards against a rewrite that turns the whole file into UTF-8, which the readers above might
  // not notice.
  EXPECT_FALSE(IsValidUtf8(bytes));

  ini.DeleteKey("ZTOption", "NewKey");
  EXPECT_FALSE(ini.ValueExists("ZTOption", "NewKey"));
  ini.EraseSection("新节");
  EXPECT_FALSE(ini.SectionExists("新节"));
  ini.EraseSection("Never");  // nothing to do
}

TEST_F(IniWriteTest, MemIniFileWritesOnlyOnUpdate) {
  {
    TMemIniFile ini(Path);
    ini.WriteString("ZTV", "ZTHVV", "3.0");
    EXPECT_EQ(ini.ReadString("ZTV", "ZTHVV", ""), "3.0");
  }
  // The object above went out of scope with an unsaved change. Its destructor must not write it,
  // so the file still has the old value.
  EXPECT_EQ(TIniFile(Path).ReadString("ZTV", "ZTHVV", ""), "2.1.0.5");
  TMemIniFile ini(Path);
  ini.WriteString("ZTV", "ZTHVV", "3.0");
  ini.UpdateFile();
  EXPECT_EQ(TIniFile(Path).ReadString("ZTV", "ZTHVV", ""), "3.0");
  EXPECT_EQ(TIniFile(Path).ReadString("ztoption", "ShopName", ""), "快餐一号店");
}

TEST(IniFileErrors, WriteToMissingFolderRaises) {
  TIniFile ini(TmpPath("no/folder/x.ini"));
  // Opening the file in a missing folder succeeds; the error comes with the first write. For
  // TMemIniFile even WriteString succeeds, and only UpdateFile raises.
  try {
    ini.WriteString("A", "B", "C");
    ADD_FAILURE();
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message, "Unable to write to " + TmpPath("no/folder/x.ini"));
  }
  TMemIniFile mem(TmpPath("no/folder/y.ini"));
  mem.WriteString("A", "B", "C");
  EXPECT_THROW(mem.UpdateFile(), EIniFileException);
}

TEST(IniFileErrors, Utf8FileWithMarkStaysUtf8) {
  const String path = TmpPath("utf8.ini");
  // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
  // before the INI file is opened.
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF[S]\nName=快餐\n";
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("S", "Name", ""), "快餐");
  ini.WriteString("S", "Other", "店");
  // The leading mark and the bare \n line ends are both kept; the new line follows the file's
  // style, not the \r\n of the GBK file.
  EXPECT_EQ(Bytes(path), "\xEF\xBB\xBF[S]\nName=快餐\nOther=店\n");
}

}  // namespace
