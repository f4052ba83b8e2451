// Reading a file that must be a plain file: a FIFO, a device or a socket in
// its place (planted, or left there) is neither waited for at the open nor
// read, and is refused with a message.
#pragma once

#include <cstdint>
#include <string>

#include "System.h"

// The message of a file that is not a plain file, refused.
String NotAPlainFileText(const String& FileName);

// Opens FileName for reading: the one way a file the program reads is
// opened (settings, options, notes, skins, help files, imports). The open
// never waits (a FIFO or a device in a file's place would hold the reader,
// at a start before any window, for ever), and only a plain file is
// opened: anything else is refused (errno ENXIO, EISDIR for a folder).
// OwnFile says the file is one the program keeps for its account and
// writes itself (its settings, options, notes, device settings): it writes
// those only as plain files, never through a link, so a link at such a
// name was put there by somebody else and is refused too (errno ELOOP). A
// file the person names, or one laid down with the program (help files,
// skins, the settings it imports), may be reached through a link. The
// descriptor reads blocking again and is closed on exec; -1 with errno.
int OpenForReading(const String& FileName, bool OwnFile);
// True for the errno of a file OpenForReading refused for what it is (a
// link, a FIFO, a device, a folder): NotAPlainFileText says why.
bool RefusedAsNotPlain(int Code);

// Reads the whole of the file FileName into Bytes when it is a plain file of
// at most MaxBytes, read no further than MaxBytes should it grow meanwhile.
// Size is the file's size when it could be opened. Bytes is empty unless
// Done. Opened by OpenForReading (OwnFile as there): a link refused there
// is NotAPlainFile.
enum class TPlainFileRead { Done, CannotOpen, NotAPlainFile, TooLarge };
TPlainFileRead ReadPlainFile(const String& FileName, std::string& Bytes, std::uint64_t MaxBytes,
                             std::uint64_t* Size = nullptr, bool OwnFile = false);
