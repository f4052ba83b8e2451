// The fixture of the member windows' tests: a program folder with the
// staged printer library (front printer "USB" writes PrinterUSB.bin in the
// program folder) and card reader (the card on the reader is the serial in
// CardOnReader.txt), reports printed as PDF files into PrintDir, the member
// settings on, and helpers to add members, put a card on the reader and
// read what was printed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EscPosDump.h"
#include "PosTestSupport.h"
#include "UDeviceLibraries.h"
#include "db/JetSql.h"
#include "report/Reports.h"
#include "rtl/SysUtils.h"

class MemberTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories(Folder + "LibaryDir");
    fs::copy_file(ZTPRINTIF_LIBRARY, Folder + "LibaryDir/" + TDeviceLibraries::LibraryFileName("ZTPrintIF"));
    fs::copy_file(ZTPRINTIF_INI, Folder + "LibaryDir/ZTPrintIF.ini");
    fs::copy_file(ZTD100_LIBRARY, Folder + "LibaryDir/" + fs::path(ZTD100_LIBRARY).filename().string());
    fs::copy_file(CARDREADER_INI, Folder + "LibaryDir/CardReader.ini");
    TDeviceLibraries::Instance().SetLibaryDir(Folder + "LibaryDir");
    PrintDir = fs::path(Folder) / "printed";
    fs::create_directories(PrintDir);
    setenv("QUILLA_PRINT_DIR", PrintDir.c_str(), 1);
    Exec("update SysConfigure set StartupFrontPrinter = 1, PrinterIF = 'USB', PrintNum = 1, "
         "AutoOpenMoneyBox = 0, AutoCutPaper = 0, IsICMember = 1, ReaderIF = 0, ReaderType = 'ZTD100'");
    Db->LoadSysConfigure();
  }
  void TearDown() override {
    TDeviceLibraries::Instance().SetLibaryDir("");
    PosTest::TearDown();
  }

  // A member in use until 2099 with the given stored money.
  void AddMember(const String& Code, const String& Name, const char* Money, const String& Level = "金卡会员",
                 const String& State = "使用") {
    Exec("insert into MemberInfo (MemberCode, MemberName, MobilePhone, UserState, ValidDate, ConsumeSum, CurPaySum, "
         "StoreMoney, MemDiscount, MemTypeID, MemTypeName, MemBirthday, MemBirthdayMD) values (" +
         SqlQuoted(Code) + ", " + SqlQuoted(Name) + ", '13700000000', " + SqlQuoted(State) +
         ", '2099-12-31', 0, 0, " + Money + ", 1, '1', " + SqlQuoted(Level) + ", '1990-06-01', '0601')");
  }
  // Puts a card on the reader; an empty serial takes it away.
  void PutCard(const String& Serial) {
    std::filesystem::remove(Folder + "CardOnReader.txt");
    if (!Serial.empty()) std::ofstream(Folder + "CardOnReader.txt") << Serial << "\n";
  }
  Currency StoreMoney(const String& Code) {
    return Scalar("select StoreMoney from MemberInfo where MemberCode = " + SqlQuoted(Code)).AsCurrency();
  }
  // The front printer's paper as lines.
  std::vector<std::string> Paper() {
    std::ifstream in(Folder + "PrinterUSB.bin", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return DecodeEscPos(ss.str());
  }
  // The text of the report printed last, as pdftotext lays it out; empty
  // when pdftotext is not installed.
  std::string PrintedReport(TReport* Report) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) return std::string();
    Report->Print();
    return PdfText(PrintDir.string());
  }

  std::filesystem::path PrintDir;
};
