// The registry editor's file import: what "RegEdit.exe /s <file>" does.
//
// A file is a header line ("REGEDIT4" or "Windows Registry Editor Version
// 5.00") followed by key lines ([HKEY_CURRENT_USER\A\B], or [-...] to delete
// a key with everything below it) and value lines under them:
//   "name"="text"   @="text"   "name"=dword:0000000a   "name"=hex:01,02
//   "name"=hex(2):...   "name"=-   (delete the value)
// Text is UTF-16 with its byte-order mark, UTF-8 with its mark, or else
// UTF-8 when it reads as such and GBK otherwise. Lines starting with ';' are
// comments; hex data continues over lines ending in '\'.
//
// The import is all or nothing: the whole file is read first, and a line that
// cannot be read stops it before anything is changed. After an import that
// touches HKEY_CURRENT_USER\Control Panel\International the process's
// FormatSettings are loaded again from the store.
#pragma once

#include <string>
#include <vector>

#include "rtl/System.h"

struct TRegImportResult {
  bool Ok = true;
  int Line = 0;     // 1-based line of the first fault
  String Message;   // "<file>: line <n>: <what>"
};

// The largest file imported (1 MiB); a larger one, one that is not a plain
// file (a FIFO, a device), and one with a key deeper than the store keeps
// (RegMaxKeyDepth) are refused with nothing changed, and so is an import
// that would make a settings file larger than it may be (RegMaxHiveBytes).
inline constexpr size_t RegImportMaxBytes = 1u << 20;

TRegImportResult ImportRegFile(const String& FileName);
// The same for the bytes of a file (FileName only names it in messages).
// The HKEY_LOCAL_MACHINE keys in KeptMachineKeys ("\\SOFTWARE\\..." or
// without the leading separator) are left as they are: what the file says of
// them or of what lies below them is skipped, and so is a deletion of a key
// above one of them. Keys are compared as the store reads them, so that no
// other way of writing a kept key's name (a doubled '\\', other case)
// reaches it.
TRegImportResult ImportRegBytes(const std::string& Bytes, const String& FileName = "<text>",
                                const std::vector<String>& KeptMachineKeys = {});
