/*
 * Gives the rest of the program its data folder, file copy, rounding, options and small database
 * steps. Paths start from ProgramFolder, whose answer SetProgramFolder changes for the whole
 * process through one shared string. The database helpers build on each other: OpenQuery runs a
 * statement, NextStoredNumber uses it to propose a number, and PostNumbered stores a row under
 * such a number.
 */
#include "UPublicFunc.h"

#include <cmath>
#include <memory>
#include <vector>

#include "db/ADODB.h"
#include "db/DB.h"
#include "rtl/IniFiles.h"
#include "rtl/PlainFile.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "shell/SysInfo.h"

namespace {
String& FolderOverride() {
  static String folder;
  return folder;
}
}  // namespace

String ProgramFolder() {
  if (!FolderOverride().empty()) return FolderOverride();
  return ExtractFilePath(ParamStr(0));
}

void SetProgramFolder(const String& Folder) {
  String f = Folder;
  if (!f.empty() && f.back() != '/') f += '/';
  FolderOverride() = f;
}

bool CopyFileByStream(const String& Source, const String& Target) {
  // The streams close themselves on the way out, also when one raises.
  TFileStream source(Source, fmOpenRead | fmShareDenyNone);
  // Opened after the source, so a source that cannot be opened raises before fmCreate empties an
  // existing target.
  TFileStream target(Target, fmCreate);
  const std::int64_t size = source.Size();
  if (size > 0) target.CopyFrom(&source, size);
  return true;
}

std::int64_t RoundHalfUp(double x) {
  double whole = 0;
  const double frac = std::modf(x, &whole);
  auto result = static_cast<std::int64_t>(whole);
  if (frac >= 0.5) ++result;
  return result;
}

Currency RoundToFen(const Currency& Amount) {
  // Val counts ten-thousandths, so 100 of them are one fen. Division truncates toward zero and the
  // rest keeps the sign: 12.3450 is 123450, giving 1234 rest 50, so 1235 fen; -12.3450 gives
  // -1235.
  std::int64_t fen = Amount.Val / 100;
  const std::int64_t rest = Amount.Val % 100;
  if (rest >= 50) ++fen;
  if (rest <= -50) --fen;
  return Currency::FromRaw(fen * 100);
}

String GetWindowsDir() {
  std::vector<char> buffer(261, '\0');
  const UINT n = GetWindowsDirectory(buffer.data(), static_cast<UINT>(buffer.size()));
  // n is the length without the closing zero, 0 on failure, or the size needed when the buffer is
  // too short; the last two give an empty text.
  return String(buffer.data(), n < buffer.size() ? n : 0);
}

void ReadHVOption(const String& Folder, THVOption& Option) {
  const String file = Folder + "DataBase/ZTConF.ini";
  if (!FileExists(file)) return;
  // The options are the account's own file: something else in its place (a
  // FIFO, a device, a link) is not read, and the start says so and ends
  // rather than run with another shop's defaults.
  std::string bytes;
  if (ReadPlainFile(file, bytes, UINT64_MAX, nullptr, true) == TPlainFileRead::NotAPlainFile)
    throw EFOpenError(NotAPlainFileText(file));
  // The file is GBK, as the installer writes it.
  TMemIniFile ini(file, TEncoding::GBK);
  Option.Version = ini.ReadString("ZTV", "ZTHVV", "1.0.0.0");
  Option.LanguageID = ini.ReadString("ZTOption", "LanguageID", "CN");
  Option.ShopID = ini.ReadString("ZTOption", "ShopID", "999");
  Option.FrontID = ini.ReadString("ZTOption", "FrontID", "01");
  Option.SIPOrName = ini.ReadString("ZTOption", "SIPOrName", "127.0.0.1");
  Option.DBName = ini.ReadString("ZTOption", "DBName", "ZTHVDB");
  Option.DBUserName = ini.ReadString("ZTOption", "DBUserName", "sa");
  Option.DBUserPWD = ini.ReadString("ZTOption", "DBUserPWD", "");
  Option.DBEngine = ini.ReadString("ZTOption", "DBEngine", "");
}

void PostOrCancel(TDataSet* Set) {
  try {
    Set->Post();
  } catch (...) {
    Set->Cancel();
    throw;
  }
}

void PostNumbered(TDataSet* Set, int Number, const std::function<void(int)>& Take, const std::function<int()>& Next) {
  Take(Number);
  for (int tries = 1;; ++tries) {
    try {
      Set->Post();
      return;
    } catch (...) {
      // After the fifth failed post, or when Next still gives the same number, next equals Number
      // and the error goes on. Otherwise the row stays pending and Take only replaces its number.
      const int next = tries < 5 ? Next() : Number;
      if (next == Number) {
        Set->Cancel();
        throw;
      }
      Number = next;
      Take(Number);
    }
  }
}

int NextStoredNumber(TADOConnection* Connection, const String& Table, const String& Field, const String& Where) {
  auto q = OpenQuery(Connection, "select Max(" + Field + ") as Greatest from " + Table +
                                     (Where.empty() ? String() : " where " + Where));
  // Max over no rows still gives one row, holding null, which has to read as 0 for the first
  // number to be 1.
  return q->Eof() ? 1 : q->FieldByName("Greatest")->AsInteger() + 1;
}

std::unique_ptr<TADOQuery> OpenQuery(TADOConnection* Connection, const String& Sql) {
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(Connection);
  q->SQL()->SetText(Sql);
  q->Open();
  return q;
}
