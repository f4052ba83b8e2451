// Reading a file that must be a plain file: a FIFO, a device or a socket in
// its place (planted, or left there) is neither waited for at the open nor
// read, and is refused with a message.
#pragma once

#include <cstdint>
#include <string>

#include "System.h"

// The message of a file that is not a plain file, refused.
String NotAPlainFileText(const String& FileName);

// Reads the whole of the file FileName into Bytes when it is a plain file of
// at most MaxBytes, read no further than MaxBytes should it grow meanwhile.
// Size is the file's size when it could be opened. Bytes is empty unless
// Done.
enum class TPlainFileRead { Done, CannotOpen, NotAPlainFile, TooLarge };
TPlainFileRead ReadPlainFile(const String& FileName, std::string& Bytes, std::uint64_t MaxBytes,
                             std::uint64_t* Size = nullptr);
