// Lays out the shipped data of an installation below a program folder:
//   DataBase/ZTHVKCDB.dat   the working database (seed rows and sample data)
//   Backup/InitDB.dat       the initial database (seed rows only)
//   DataBase/ZTConF.ini     the options file (GBK)
//   Helps/CtroPanelReg.reg  the regional settings the program imports (GBK)
// Usage: DbBuilder [--demo] <program folder> <schema file>
//        DbBuilder [--demo] --server "<connection string>" <schema file>
// With --demo (the demo installation the build lays out) the working
// database holds the demo members too; without it, it is a shop's (the one
// the installer carries), with no member and no stored money. With
// --server the working database's tables and rows go onto the server's
// database the connection string names
// ("Provider=PostgreSQL;Data Source=...;Initial Catalog=...;User ID=...;Password=...").
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SeedData.h"
#include "rtl/Gbk.h"
#include "rtl/SysUtils.h"

namespace {

String ReadFileText(const String& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteGbkFile(const String& path, const String& utf8Text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw Exception("cannot write " + path);
  const std::string bytes = Utf8ToGbk(utf8Text);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const char* const OptionsText =
    "[ZTV]\r\n"
    "ZTHVV=1.0.0.0\r\n"
    "\r\n"
    "[ZTOption]\r\n"
    "LanguageID=CN\r\n"
    "ShopID=999\r\n"
    "FrontID=01\r\n"
    "SIPOrName=127.0.0.1\r\n"
    "DBName=ZTHVDB\r\n"
    "DBUserName=sa\r\n"
    "DBUserPWD=\r\n";

// The user's regional settings as the program expects them: dates
// "yyyy-MM-dd", times "HH:mm:ss" (the stored moments are read with these).
const char* const RegionalText =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Control Panel\\International]\r\n"
    "\"iCountry\"=\"86\"\r\n"
    "\"iCurrDigits\"=\"2\"\r\n"
    "\"iCurrency\"=\"0\"\r\n"
    "\"iDate\"=\"2\"\r\n"
    "\"iDigits\"=\"2\"\r\n"
    "\"iLZero\"=\"1\"\r\n"
    "\"iMeasure\"=\"0\"\r\n"
    "\"iNegCurr\"=\"2\"\r\n"
    "\"iTime\"=\"1\"\r\n"
    "\"iTLZero\"=\"1\"\r\n"
    "\"Locale\"=\"00000804\"\r\n"
    "\"s1159\"=\"上午\"\r\n"
    "\"s2359\"=\"下午\"\r\n"
    "\"sCountry\"=\"中华人民共和国\"\r\n"
    "\"sCurrency\"=\"￥\"\r\n"
    "\"sDate\"=\"-\"\r\n"
    "\"sDecimal\"=\".\"\r\n"
    "\"sLanguage\"=\"CHS\"\r\n"
    "\"sList\"=\",\"\r\n"
    "\"sLongDate\"=\"yyyy-MM-dd\"\r\n"
    "\"sShortDate\"=\"yyyy-MM-dd\"\r\n"
    "\"sThousand\"=\",\"\r\n"
    "\"sTime\"=\":\"\r\n"
    "\"sTimeFormat\"=\"HH:mm:ss\"\r\n"
    "\"iTimePrefix\"=\"0\"\r\n"
    "\"iFirstDayOfWeek\"=\"6\"\r\n"
    "\"sMonDecimalSep\"=\".\"\r\n"
    "\"sMonThousandSep\"=\",\"\r\n"
    "\"sGrouping\"=\"3;0\"\r\n"
    "\"sNativeDigits\"=\"0123456789\"\r\n"
    "\r\n";

}  // namespace

int main(int argc, char** argv) {
  const bool demo = argc > 1 && String(argv[1]) == "--demo";
  argc -= demo ? 1 : 0;
  argv += demo ? 1 : 0;
  const bool server = argc == 4 && String(argv[1]) == "--server";
  if (argc != 3 && !server) {
    std::fprintf(stderr,
                 "usage: DbBuilder [--demo] <program folder> <schema file>\n"
                 "       DbBuilder [--demo] --server \"<connection string>\" <schema file>\n");
    return 2;
  }
  try {
    if (server) {
      BuildServerDatabase(argv[2], ReadFileText(argv[3]), demo ? TSampleData::Demo : TSampleData::Shop);
      return 0;
    }
    namespace fs = std::filesystem;
    const fs::path root = argv[1];
    for (const char* sub : {"DataBase", "Backup", "Helps", "EventLog", "LibaryDir"})
      fs::create_directories(root / sub);
    const String schema = ReadFileText(argv[2]);
    BuildDatabase((root / "DataBase" / "ZTHVKCDB.dat").string(), schema,
                  demo ? TSampleData::Demo : TSampleData::Shop);
    BuildDatabase((root / "Backup" / "InitDB.dat").string(), schema, TSampleData::None);
    WriteGbkFile((root / "DataBase" / "ZTConF.ini").string(), OptionsText);
    WriteGbkFile((root / "Helps" / "CtroPanelReg.reg").string(), RegionalText);
  } catch (const Exception& e) {
    std::fprintf(stderr, "DbBuilder: %s\n", e.Message.c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "DbBuilder: %s\n", e.what());
    return 1;
  }
  return 0;
}
