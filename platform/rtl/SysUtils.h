// Basic routines of the run time: exceptions, strings, numbers, files.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Currency.h"
#include "DateUtils.h"
#include "FormatSettings.h"
#include "System.h"
#include "WinTypes.h"

// The platform's exception root: a TObject with a message.
class Exception : public TObject, public std::exception {
  QUILLA_CLASS(Exception, TObject)
 public:
  explicit Exception(String msg = {}) : Message(std::move(msg)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  String Message;
};

#define QUILLA_EXCEPTION(Cls, ParentCls)      \
  class Cls : public ParentCls {              \
    QUILLA_CLASS(Cls, ParentCls)              \
   public:                                    \
    using ParentCls::ParentCls;               \
  };

QUILLA_EXCEPTION(EAbort, Exception)
QUILLA_EXCEPTION(EConvertError, Exception)
QUILLA_EXCEPTION(EInvalidOperation, Exception)
QUILLA_EXCEPTION(EInvalidPointer, Exception)
QUILLA_EXCEPTION(EStreamError, Exception)
QUILLA_EXCEPTION(EFOpenError, EStreamError)
QUILLA_EXCEPTION(EFCreateError, EStreamError)
QUILLA_EXCEPTION(EReadError, EStreamError)
QUILLA_EXCEPTION(EWriteError, EStreamError)
QUILLA_EXCEPTION(EListError, Exception)
QUILLA_EXCEPTION(EStringListError, Exception)
QUILLA_EXCEPTION(EDatabaseError, Exception)
QUILLA_EXCEPTION(EMathError, Exception)
QUILLA_EXCEPTION(EZeroDivide, EMathError)
QUILLA_EXCEPTION(EOverflow, EMathError)
QUILLA_EXCEPTION(EOSError, Exception)

class EInOutError : public Exception {
  QUILLA_CLASS(EInOutError, Exception)
 public:
  explicit EInOutError(String msg = {}, int code = 0) : Exception(std::move(msg)), ErrorCode(code) {}
  int ErrorCode;
};

// Raises the silent exception: the application's handler shows nothing for it.
[[noreturn]] void Abort();

bool SameText(const String& a, const String& b);

// ---------------------------------------------------------------------------
// Strings. Text is UTF-8. Routines that take or return positions and lengths
// (Length, Pos, AnsiPos, PosEx, Copy, Delete, Insert) count characters, as the
// platform's wide-string routines do, so that a Chinese character is one
// position; positions are 1-based and 0 means "not found". Trim works on
// bytes, which is the same for UTF-8. Case mapping touches ASCII letters only
// (Chinese text has no case).

// Number of characters (code points) in the text.
int Length(const String& s);
int Pos(const String& sub, const String& s);
int AnsiPos(const String& sub, const String& s);
// The first occurrence at or after character `offset` (1-based).
int PosEx(const String& sub, const String& s, int offset = 1);
// `count` characters from character `index` (1-based); out-of-range parts are
// clipped, as the platform does.
String Copy(const String& s, int index, int count);
void Delete(String& s, int index, int count);
void Insert(const String& source, String& s, int index);
String LeftStr(const String& s, int count);
String RightStr(const String& s, int count);
String StringOfChar(char c, int count);

// The line break of text files and TStrings::Text.
constexpr const char* sLineBreak = "\n";

// Blanks and control characters (bytes up to ' ') are trimmed.
String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);
String UpperCase(const String& s);
String LowerCase(const String& s);
String AnsiUpperCase(const String& s);
String AnsiLowerCase(const String& s);
// <0, 0, >0. CompareStr and CompareText compare bytes (CompareText ignoring
// ASCII case). The Ansi forms compare as the Chinese locale sorts: by the
// GBK form of the text, which puts the common characters in pinyin order.
int CompareStr(const String& a, const String& b);
int CompareText(const String& a, const String& b);
int AnsiCompareStr(const String& a, const String& b);
int AnsiCompareText(const String& a, const String& b);
bool SameStr(const String& a, const String& b);
bool AnsiSameText(const String& a, const String& b);
bool AnsiSameStr(const String& a, const String& b);
bool AnsiStartsText(const String& sub, const String& s);
bool AnsiStartsStr(const String& sub, const String& s);
bool AnsiEndsText(const String& sub, const String& s);
bool AnsiEndsStr(const String& sub, const String& s);
bool AnsiContainsText(const String& s, const String& sub);
bool AnsiContainsStr(const String& s, const String& sub);

enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
// A set of replace flags: TReplaceFlags() << rfReplaceAll, or
// rfReplaceAll | rfIgnoreCase.
struct TReplaceFlags {
  unsigned Bits = 0;
  constexpr TReplaceFlags() = default;
  constexpr TReplaceFlags(TReplaceFlag f) : Bits(f) {}
  constexpr TReplaceFlags& operator<<(TReplaceFlag f) { Bits |= f; return *this; }
  constexpr TReplaceFlags operator<<(TReplaceFlag f) const { TReplaceFlags r = *this; r.Bits |= f; return r; }
  constexpr bool Contains(TReplaceFlag f) const { return (Bits & f) != 0; }
};
constexpr TReplaceFlags operator|(TReplaceFlag a, TReplaceFlag b) { return TReplaceFlags(a) << b; }
constexpr TReplaceFlags operator|(TReplaceFlags a, TReplaceFlag b) { return a << b; }
String StringReplace(const String& s, const String& oldPattern, const String& newPattern, TReplaceFlags flags);

// 'text' with inner quotes doubled.
String QuotedStr(const String& s);
String AnsiQuotedStr(const String& s, char quote);
// Removes the quotes AnsiQuotedStr adds; text not starting with the quote
// is returned unchanged.
String AnsiDequotedStr(const String& s, char quote);

// ---------------------------------------------------------------------------
// Numbers.

String IntToStr(std::int64_t v);
// Upper-case hexadecimal, zero-padded to at least `digits`.
String IntToHex(std::int64_t v, int digits);
// Decimal, or hexadecimal with a '$' or "0x" prefix; leading blanks are
// skipped, nothing may follow the digits.
// Raises EConvertError "'text' is not a valid integer value".
int StrToInt(const String& s);
int StrToIntDef(const String& s, int def);
bool TryStrToInt(const String& s, int& v);
std::int64_t StrToInt64(const String& s);
std::int64_t StrToInt64Def(const String& s, std::int64_t def);
bool TryStrToInt64(const String& s, std::int64_t& v);
// Reads decimals with FormatSettings.DecimalSeparator, and exponents.
// Raises EConvertError "'text' is not a valid floating point value".
double StrToFloat(const String& s);
double StrToFloatDef(const String& s, double def);
bool TryStrToFloat(const String& s, double& v);
// "True"/"False" (any case) or a number (0 false).
// Raises EConvertError "'text' is not a valid boolean value".
bool StrToBool(const String& s);
bool StrToBoolDef(const String& s, bool def);
String BoolToStr(bool b, bool useBoolStrs = false);

// The general form with 15 significant digits: "0.1", "12.5", "1E20".
String FloatToStr(long double v);
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
String FloatToStrF(long double v, TFloatFormat format, int precision, int digits);
// Formats a number with the platform's format characters: '0' digit, '#'
// optional digit, '.' decimal point, ',' thousands (anywhere in the integer
// part), 'E+'/'E-'/'e+'/'e-' exponent, '%' is copied (no scaling), quoted
// literals, and up to three sections separated by ';' (positive; negative;
// zero). The value is first taken to 15 significant digits, then rounded half
// away from zero to the decimals the format shows, so 2.675 gives "2.68".
String FormatFloat(const String& format, long double v);
// Exact on the value's decimal digits (the same as FormatCurr).
String FormatFloat(const String& format, const Currency& v);
// Currency in the general, fixed, number or currency form with `digits`
// decimals, exactly on its decimal digits.
String CurrToStrF(const Currency& v, TFloatFormat format, int digits);

// Round: to the nearest integer, ties to even (Round(2.5) = 2, Round(3.5) =
// 4). Trunc: toward zero. Frac: what Trunc drops, with the value's sign.
// Round and Trunc raise EOverflow beyond the 64-bit range.
std::int64_t Round(long double v);
std::int64_t Round(const Currency& v);
std::int64_t Trunc(long double v);
long double Frac(long double v);


// ---------------------------------------------------------------------------
// Format: %[index:][-][width][.prec]type with types d u x s f e g n m p c and
// %% ; '*' takes a width or precision from the arguments. %f, %n, %m show two
// decimals unless a precision is given (%m: CurrencyDecimals); %x is
// upper-case. An argument that does not fit its type raises EConvertError
// "Format 'fmt' invalid or incompatible with argument".

struct TVarRec {
  enum Kind { vtInteger, vtInt64, vtExtended, vtString, vtChar, vtBoolean, vtPointer, vtCurrency };
  Kind VType = vtInteger;
  std::int64_t VInt = 0;
  long double VExtended = 0;
  String VString;
  const void* VPointer = nullptr;
  Currency VCurrency;

  TVarRec() = default;
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  TVarRec(T v) : VType(sizeof(T) > 4 ? vtInt64 : vtInteger), VInt(static_cast<std::int64_t>(v)) {}
  TVarRec(bool v) : VType(vtBoolean), VInt(v) {}
  TVarRec(char v) : VType(vtChar), VString(1, v) {}
  TVarRec(float v) : VType(vtExtended), VExtended(v) {}
  TVarRec(double v) : VType(vtExtended), VExtended(v) {}
  TVarRec(long double v) : VType(vtExtended), VExtended(v) {}
  TVarRec(const char* v) : VType(vtString), VString(v ? v : "") {}
  TVarRec(const String& v) : VType(vtString), VString(v) {}
  TVarRec(std::string_view v) : VType(vtString), VString(v) {}
  TVarRec(const Currency& v) : VType(vtCurrency), VCurrency(v) {}
  TVarRec(const TDateTime& v) : VType(vtExtended), VExtended(v.Val) {}
  TVarRec(const void* v) : VType(vtPointer), VPointer(v) {}
};

String Format(const String& format, const std::vector<TVarRec>& args);
template <class... Args>
String Format(const String& format, const Args&... args) {
  return Format(format, std::vector<TVarRec>{TVarRec(args)...});
}

// ---------------------------------------------------------------------------
// Files and folders. Paths use '/'; a '\\' in a path from a form or option
// file is accepted as a folder separator by the Extract routines.

constexpr char PathDelim = '/';
String ExtractFilePath(const String& fileName);   // with the trailing '/'
String ExtractFileDir(const String& fileName);    // without it
String ExtractFileName(const String& fileName);
String ExtractFileExt(const String& fileName);    // with the '.'
String ChangeFileExt(const String& fileName, const String& ext);
String IncludeTrailingPathDelimiter(const String& path);
String ExcludeTrailingPathDelimiter(const String& path);
String IncludeTrailingBackslash(const String& path);
String ExcludeTrailingBackslash(const String& path);
String ExpandFileName(const String& fileName);

bool FileExists(const String& fileName);
bool DirectoryExists(const String& dir);
// Creates the folder and any missing parents; true when it exists afterwards.
bool ForceDirectories(const String& dir);
bool CreateDir(const String& dir);
bool RemoveDir(const String& dir);
bool DeleteFile(const String& fileName);
bool RenameFile(const String& oldName, const String& newName);
// Copies a file; with failIfExists an existing target is left alone and the
// call fails. The copy is written beside the target and renamed over it, so a
// failed copy never leaves a half-written target.
bool CopyFile(const String& source, const String& target, bool failIfExists);
// Opens fileName for writing with the open(2) flags given, never through a
// link at that name: a link put in place of a file the program writes makes
// the open fail (ELOOP) instead of writing where the link points, whoever
// runs the program. Only a regular file is written: a FIFO, a device or a
// folder at the name is refused (ENXIO, EISDIR) without waiting for a
// reader, and a file is emptied (O_TRUNC) only once it is known to be a
// regular file. Every write of a file by name goes through here.
// -1 with errno when it cannot be opened.
int OpenForWriting(const String& fileName, int flags, unsigned mode = 0666);
// Why OpenForWriting refused fileName, in words for the user, when what
// lies at the name is no regular file (errno ELOOP, ENXIO or EISDIR);
// empty for any other errno.
String NotRegularFileText(const String& fileName, int code);
// Makes a new file beside target, in its folder, to be written and then
// renamed over it: a name no one can choose beforehand (.<name>.XXXXXX),
// made with O_EXCL and mode 0600, so never an existing file or a link.
// The descriptor (close-on-exec), its name in tempName; -1 with errno when
// it cannot be made.
int CreateTempFileBeside(const String& target, String& tempName);
// The file's modification time as a packed date and time (date in the high
// word), or -1 when it does not exist; the second form returns a TDateTime.
int FileAge(const String& fileName);
bool FileAge(const String& fileName, TDateTime& dateTime);
TDateTime FileDateToDateTime(int fileDate);
int DateTimeToFileDate(TDateTime dt);
// Sets a file's modification time from a packed date and time.
int FileSetDate(const String& fileName, int age);
std::int64_t FileSizeOf(const String& fileName);  // -1 when missing
String GetCurrentDir();
bool SetCurrentDir(const String& dir);

// The program file is ParamStr(0) (the full path of the running program);
// the command-line arguments follow.
String ParamStr(int index);
int ParamCount();

// Milliseconds since an arbitrary start, wrapping like a 32-bit counter.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

// The text of an operating-system error code.
String SysErrorMessage(int errorCode);
