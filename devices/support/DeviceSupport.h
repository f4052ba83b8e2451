// Small helpers shared by the device libraries: their own folder, a plain
// INI reader and raw serial ports. The device libraries link nothing of the
// platform layer, so these stay self-contained.
#pragma once

#include <map>
#include <string>

namespace devsupport {

// Folder (with a trailing '/') of the shared object that holds `address`,
// so a library finds the files placed beside it wherever it is installed.
std::string FolderOfAddress(const void* address);

// Resolves `path` against `folder` unless it is absolute.
std::string ResolvePath(const std::string& folder, const std::string& path);

// Reads the whole of fileName into bytes: the platform's one rule for a
// file the program reads, kept here once as these libraries link nothing
// of the platform. The open never waits (a FIFO or a device in the file's
// place would hold the printing or the card reading for ever), a link at
// the name is not followed (the device settings are the account's own
// files, never written as links), and anything but a plain file is refused
// and said on standard error, naming it. False when nothing was read.
bool ReadPlainFile(const std::string& fileName, std::string& bytes);

// An INI file read once (by ReadPlainFile); sections and keys are found
// without regard to case, values are trimmed. Missing or refused file = no
// sections.
class IniText {
 public:
  static IniText Load(const std::string& fileName);
  static IniText Parse(const std::string& text);
  // Empty when the section or key is missing.
  std::string Value(const std::string& section, const std::string& key) const;
  bool Has(const std::string& section, const std::string& key) const;

 private:
  std::map<std::string, std::string> values_;  // "section\nkey" in upper case
};

std::string Upper(std::string s);
std::string Trim(const std::string& s);
// Whole decimal number; false for anything else.
bool ParseInt(const std::string& s, long& value);

// Opens a serial device raw (8 data bits, no parity, one stop bit) at
// `baud`; -1 when the device cannot be opened or configured.
int OpenSerial(const std::string& device, long baud, bool forReading);

// Writes all of `data`; false on any error or when `timeoutMs` passes
// without progress.
bool WriteAll(int fd, const std::string& data, int timeoutMs);

}  // namespace devsupport
