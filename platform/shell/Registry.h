// The registry: a file-backed store with the per-user hive (HKEY_CURRENT_USER)
// and the per-machine hive (HKEY_LOCAL_MACHINE), the calls that open, create,
// read, write, enumerate and delete keys and values, and the class library's
// TRegistry and TRegIniFile over them.
//
// Each hive is one file, rewritten whole on every change through a temporary
// file and a rename, under an exclusive lock on a lock file beside it: a
// process killed in the middle of a write leaves the previous content, and
// concurrent processes never lose each other's changes. Key and value names
// compare without regard to case and keep the case they were created with.
// Text is UTF-8; a REG_SZ value holds its text and a terminating zero.
#pragma once

#include <cstdint>
#include <vector>

#include "rtl/SysUtils.h"
#include "rtl/WinTypes.h"
#include "shell/WinError.h"

class TStrings;

using REGSAM = DWORD;
using PHKEY = HKEY*;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;

struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

// The predefined roots.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u));
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u));
inline const HKEY HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000005u));

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Access rights. A key opened without the right to set values, create or
// delete refuses those operations with ERROR_ACCESS_DENIED.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// The folders that hold the hive files. The user's is $QUILLA_CONFIG_HOME,
// else $XDG_CONFIG_HOME/quilla, else ~/.config/quilla; the machine's is
// $QUILLA_MACHINE_CONFIG, else /etc/quilla.
String UserConfigFolder();
String MachineConfigFolder();
// The file of a root's hive ("" for a root this platform does not keep).
String RegistryHiveFile(HKEY root);
// Why the hive of root cannot be read or written, in words for the user
// naming the file or folder; empty when it can (or it is simply missing).
// Its file is read only when it is a plain file: a FIFO, a device, a
// folder or a link in its place is refused, never waited on. The machine's
// hive (it holds the install record) is kept only in a folder that no
// account but root and the one running may change, and that no other
// account may write in: elsewhere it is neither read nor written. Every
// call of the store on a refused hive fails with ERROR_ACCESS_DENIED.
String RegistryRefusal(HKEY root);

LONG RegOpenKeyEx(HKEY hKey, const char* lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegOpenKey(HKEY hKey, const char* lpSubKey, PHKEY phkResult);
LONG RegCreateKeyEx(HKEY hKey, const char* lpSubKey, DWORD Reserved, char* lpClass, DWORD dwOptions,
                    REGSAM samDesired, void* lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
LONG RegCreateKey(HKEY hKey, const char* lpSubKey, PHKEY phkResult);
LONG RegCloseKey(HKEY hKey);
LONG RegFlushKey(HKEY hKey);
// With lpData null only the type and the size are returned; a buffer too small
// gives ERROR_MORE_DATA with the size needed in *lpcbData.
LONG RegQueryValueEx(HKEY hKey, const char* lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData);
LONG RegSetValueEx(HKEY hKey, const char* lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                   DWORD cbData);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise).
LONG RegDeleteKey(HKEY hKey, const char* lpSubKey);
// Deletes a key with everything below it; a null or empty subkey empties hKey.
LONG RegDeleteTree(HKEY hKey, const char* lpSubKey);
LONG RegDeleteValue(HKEY hKey, const char* lpValueName);
// Subkeys enumerate in the order of their names, values in the order they
// were first set. *lpcchName counts characters without the terminating zero.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, char* lpName, LPDWORD lpcchName, LPDWORD lpReserved, char* lpClass,
                  LPDWORD lpcchClass, FILETIME* lpftLastWriteTime);
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, char* lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG RegQueryInfoKey(HKEY hKey, char* lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                     LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                     LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                     FILETIME* lpftLastWriteTime);

// One change of a batch applied at once (the .reg importer): either the whole
// batch lands in the hive or none of it.
struct TRegEdit {
  enum TKind { ekCreateKey, ekDeleteKey, ekSetValue, ekDeleteValue };
  TKind Kind = ekCreateKey;
  String Path;  // below the root, '\' separated
  String Name;
  DWORD Type = REG_NONE;
  std::vector<BYTE> Data;
};
// Applies the changes to one root's hive under one lock and one write.
// ERROR_INVALID_PARAMETER, with nothing changed, when an edit names a key
// deeper than RegMaxKeyDepth.
LONG RegApplyEdits(HKEY root, const std::vector<TRegEdit>& edits);

// The bounds of a hive: a key lies at most RegMaxKeyDepth names below its
// root (creating one deeper fails with ERROR_INVALID_PARAMETER, and one
// deeper in a hive file is not read), and a hive file holds at most
// RegMaxHiveBytes (a change that would make it larger fails with
// ERROR_FILE_TOO_LARGE and leaves the file as it was).
inline constexpr size_t RegMaxKeyDepth = 64;
inline constexpr size_t RegMaxHiveBytes = 16u << 20;
// The names of a key path as the store reads them: split at '', empty
// names (a doubled, leading or trailing '') left out, each folded as the
// store compares names (A-Z as a-z).
std::vector<String> RegKeyPathNames(const String& Path);

// ---------------------------------------------------------------------------
// The class library's registry classes.

class ERegistryException : public Exception {
  QUILLA_CLASS(ERegistryException, Exception)
 public:
  using Exception::Exception;
};

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegKeyInfo {
  int NumSubKeys = 0;
  int MaxSubKeyLen = 0;
  int NumValues = 0;
  int MaxValueLen = 0;
  int MaxDataLen = 0;
  FILETIME FileTime;
};

struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  int DataSize = 0;
};

class TRegistry : public TObject {
  QUILLA_CLASS(TRegistry, TObject)
 public:
  TRegistry();
  explicit TRegistry(DWORD AAccess);
  ~TRegistry() override;
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  void CloseKey();
  bool CreateKey(const String& Key);
  // Deletes the key with all its subkeys.
  bool DeleteKey(const String& Key);
  bool DeleteValue(const String& Name);
  bool GetDataInfo(const String& ValueName, TRegDataInfo& Value);
  // The size of the value's data in bytes; -1 when there is no such value.
  int GetDataSize(const String& ValueName);
  TRegDataType GetDataType(const String& ValueName);
  bool GetKeyInfo(TRegKeyInfo& Value);
  void GetKeyNames(TStrings* Strings);
  void GetValueNames(TStrings* Strings);
  bool HasSubKeys();
  bool KeyExists(const String& Key);
  // A key beginning with '\' is taken from the root; any other key is taken
  // below the current key when one is open.
  bool OpenKey(const String& Key, bool CanCreate);
  bool OpenKeyReadOnly(const String& Key);
  bool ValueExists(const String& Name);

  // Reading a value of another type, or a missing value (except with
  // ReadString, which gives ""), raises ERegistryException.
  String ReadString(const String& Name);
  int ReadInteger(const String& Name);
  bool ReadBool(const String& Name);
  double ReadFloat(const String& Name);
  // Copies the value into Buffer and returns its size; a value larger than
  // BufSize raises ERegistryException.
  int ReadBinaryData(const String& Name, void* Buffer, int BufSize);

  void WriteString(const String& Name, const String& Value);
  void WriteExpandString(const String& Name, const String& Value);
  void WriteInteger(const String& Name, int Value);
  void WriteBool(const String& Name, bool Value);
  void WriteFloat(const String& Name, double Value);
  void WriteBinaryData(const String& Name, const void* Buffer, int BufSize);

  HKEY CurrentKey() const { return FCurrentKey; }
  String CurrentPath() const { return FCurrentPath; }
  HKEY RootKey() const { return FRootKey; }
  // Changing the root closes the current key.
  void SetRootKey(HKEY Value);
  DWORD Access() const { return FAccess; }
  void SetAccess(DWORD Value) { FAccess = Value; }
  bool LazyWrite = true;

 protected:
  HKEY GetBaseKey(bool Relative) const;
  void ChangeKey(HKEY Value, const String& Path);
  // Opens Key (relative or from the root) with the current access; null when
  // it cannot be opened. The caller closes it.
  HKEY GetKey(const String& Key);
  void SetCurrentKey(HKEY Value) { FCurrentKey = Value; }
  int GetData(const String& Name, void* Buffer, DWORD BufSize, TRegDataType& RegData);
  void PutData(const String& Name, const void* Buffer, DWORD BufSize, TRegDataType RegData);

 private:
  HKEY FRootKey;
  HKEY FCurrentKey = nullptr;
  String FCurrentPath;
  DWORD FAccess = KEY_ALL_ACCESS;
  bool FCloseRootKey = false;
};

// INI-file style access to the registry: the file name is a key below the
// root (HKEY_CURRENT_USER), sections are its subkeys, identifiers their values.
class TRegIniFile : public TRegistry {
  QUILLA_CLASS(TRegIniFile, TRegistry)
 public:
  explicit TRegIniFile(const String& FileName);
  TRegIniFile(const String& FileName, DWORD AAccess);

  String FileName() const { return FFileName; }

  String ReadString(const String& Section, const String& Ident, const String& Default);
  int ReadInteger(const String& Section, const String& Ident, int Default);
  bool ReadBool(const String& Section, const String& Ident, bool Default);
  void WriteString(const String& Section, const String& Ident, const String& Value);
  void WriteInteger(const String& Section, const String& Ident, int Value);
  void WriteBool(const String& Section, const String& Ident, bool Value);
  // The identifiers of a section; the sections; "ident=value" lines.
  void ReadSection(const String& Section, TStrings* Strings);
  void ReadSections(TStrings* Strings);
  void ReadSectionValues(const String& Section, TStrings* Strings);
  void EraseSection(const String& Section);
  void DeleteKey(const String& Section, const String& Ident);
  using TRegistry::DeleteKey;

 private:
  String FFileName;
};
