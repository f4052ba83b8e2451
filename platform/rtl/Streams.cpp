/*
 * Moves bytes between callers and a file descriptor, a vector or a string behind one stream
 * interface, and reads plain files under a size limit. The base class builds Size, ReadBuffer,
 * WriteBuffer and CopyFrom out of the virtual Read, Write and Seek. Read and Write may return a
 * short count; the Buffer variants turn that into an exception. Reading and writing a stream share
 * one position, so switching between them usually needs a seek.
 */
#include "Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PlainFile.h"
#include "SysUtils.h"

QUILLA_IMPLEMENT_CLASS(TStream)
QUILLA_IMPLEMENT_CLASS(TFileStream)
QUILLA_IMPLEMENT_CLASS(TCustomMemoryStream)
QUILLA_IMPLEMENT_CLASS(TMemoryStream)
QUILLA_IMPLEMENT_CLASS(TStringStream)

std::int64_t TStream::Size() {
  // Measures by seeking to the end, then puts the position back. Memory streams override this;
  // TStringStream uses it as it is.
  const std::int64_t pos = Seek(0, soCurrent);
  const std::int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(std::int64_t) { throw EStreamError("Stream size cannot be changed"); }

void TStream::ReadBuffer(void* buffer, int count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count) {
  if (count == 0) {
    source->SetPosition(0);
    count = source->Size();
  }
  // Kept apart because count runs down to zero. For 100000 bytes the loop moves 65536, then 34464;
  // a source that ends early raises EReadError from ReadBuffer.
  const std::int64_t total = count;
  char buf[65536];
  while (count > 0) {
    const int n = static_cast<int>(std::min<std::int64_t>(count, sizeof buf));
    source->ReadBuffer(buf, n);
    WriteBuffer(buf, n);
    count -= n;
  }
  return total;
}

// ---------------------------------------------------------------------------

String NotAPlainFileText(const String& FileName) {
  return "文件“" + FileName + "”不是普通文件（它可能是链接、管道或设备），没有打开。";
}

bool RefusedAsNotPlain(int Code) { return Code == ELOOP || Code == ENXIO || Code == EISDIR; }

TPlainFileRead ReadPlainFile(const String& FileName, std::string& Bytes, std::uint64_t MaxBytes,
                             std::uint64_t* Size, bool OwnFile) {
  Bytes.clear();
  const int fd = OpenForReading(FileName, OwnFile);
  if (fd < 0) return RefusedAsNotPlain(errno) ? TPlainFileRead::NotAPlainFile : TPlainFileRead::CannotOpen;
  struct stat st {};
  TPlainFileRead result = TPlainFileRead::Done;
  if (::fstat(fd, &st) != 0) result = TPlainFileRead::CannotOpen;
  else if (static_cast<std::uint64_t>(st.st_size) > MaxBytes) result = TPlainFileRead::TooLarge;
  // Set for a file that is too large as well, so a caller can still tell how big the refused file
  // is.
  if (Size) *Size = static_cast<std::uint64_t>(st.st_size);
  char buffer[65536];
  // The limit is tested again before each read, because the file may grow after fstat. With
  // MaxBytes 100 and a file grown from 80 to 150 bytes, one read can bring in all 150; the check
  // after the loop then answers TooLarge and Bytes is emptied. An interrupted read is repeated.
  for (ssize_t n; result == TPlainFileRead::Done && Bytes.size() <= MaxBytes &&
                  ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR));)
    if (n > 0) Bytes.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  if (result == TPlainFileRead::Done && Bytes.size() > MaxBytes) result = TPlainFileRead::TooLarge;
  if (result != TPlainFileRead::Done) Bytes.clear();
  return result;
}

TFileStream::TFileStream(const String& fileName, unsigned short mode) : TFileStream(fileName, mode, 0666) {}

TFileStream::TFileStream(const String& fileName, unsigned short mode, unsigned rights) : FFileName(fileName) {
  // fmCreate fills the high byte, so it is tested before the low two bits, which select reading,
  // writing or both. The share bits lie between and are masked out: fmOpenRead | fmShareDenyWrite
  // is 0x0020, and & 3 gives 0, reading.
  if ((mode & 0xFF00) == fmCreate) {
    FHandle = OpenForWriting(fileName, O_RDWR | O_CREAT | O_TRUNC, rights);
    if (FHandle < 0) {
      // A link, a FIFO or a device at the name is refused, and said so.
      const int code = errno;
      const String refusal = NotRegularFileText(fileName, code);
      throw EFCreateError(refusal.empty() ? "Cannot create file \"" + fileName + "\". " + SysErrorMessage(code) : refusal);
    }
    return;
  }
  int flags = O_RDONLY;
  switch (mode & 3) {
    case fmOpenWrite: flags = O_WRONLY; break;
    case fmOpenReadWrite: flags = O_RDWR; break;
    default: break;
  }
  // Read without waiting at the open: a FIFO or a device in a file's place
  // would hold the reader for ever (before any window, at a start). Only a
  // plain file is read.
  FHandle = flags == O_RDONLY ? OpenForReading(fileName, false) : OpenForWriting(fileName, flags);
  if (FHandle < 0) {
    // Saved at once, as building the message strings may change errno.
    const int code = errno;
    // A folder gets the ordinary message with the system's reason, although RefusedAsNotPlain
    // counts EISDIR as a refusal.
    if (flags == O_RDONLY && code != EISDIR && RefusedAsNotPlain(code)) throw EFOpenError(NotAPlainFileText(fileName));
    const String refusal = flags == O_RDONLY ? String() : NotRegularFileText(fileName, code);
    throw EFOpenError(refusal.empty() ? "Cannot open file \"" + fileName + "\". " + SysErrorMessage(code) : refusal);
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int TFileStream::Read(void* buffer, int count) {
  if (count <= 0) return 0;
  int done = 0;
  // The system may deliver less than asked, so reading goes on until count is reached, the file
  // ends or an error occurs. Bytes already read still count in the result.
  while (done < count) {
    const ssize_t n = ::read(FHandle, static_cast<char*>(buffer) + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int>(n);
  }
  return done;
}

int TFileStream::Write(const void* buffer, int count) {
  if (count <= 0) return 0;
  int done = 0;
  while (done < count) {
    const ssize_t n = ::write(FHandle, static_cast<const char*>(buffer) + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int>(n);
  }
  return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soCurrent ? SEEK_CUR : (origin == soEnd ? SEEK_END : SEEK_SET);
  return ::lseek(FHandle, offset, whence);
}

void TFileStream::SetSize(std::int64_t newSize) {
  if (::ftruncate(FHandle, newSize) != 0) throw EStreamError("Cannot set the size of \"" + FFileName + "\"");
  // ftruncate leaves the file offset alone; without this a write after shrinking would leave a gap
  // of zeros.
  if (Position() > newSize) SetPosition(newSize);
}

// ---------------------------------------------------------------------------

int TCustomMemoryStream::Read(void* buffer, int count) {
  if (count <= 0 || FPosition >= Size()) return 0;
  const int n = static_cast<int>(std::min<std::int64_t>(count, Size() - FPosition));
  std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t pos = offset;
  if (origin == soCurrent) pos += FPosition;
  else if (origin == soEnd) pos += Size();
  // Only the lower bound is held. A position past the end is allowed: Read returns 0 there and
  // TMemoryStream::Write fills the gap.
  if (pos < 0) pos = 0;
  FPosition = pos;
  return FPosition;
}

// Writes the whole content, whatever the current position.
void TCustomMemoryStream::SaveToStream(TStream* stream) {
  if (!FData.empty()) stream->WriteBuffer(FData.data(), static_cast<int>(FData.size()));
}

void TCustomMemoryStream::SaveToFile(const String& fileName) {
  TFileStream f(fileName, fmCreate);
  SaveToStream(&f);
}

int TMemoryStream::Write(const void* buffer, int count) {
  if (count <= 0) return 0;
  const std::int64_t end = FPosition + count;
  // Growth fills with zeros: with 4 bytes held and the position at 10, writing 3 bytes makes the
  // size 13 and bytes 4 to 9 zero.
  if (end > Size()) FData.resize(static_cast<std::size_t>(end));
  std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
  FPosition = end;
  return count;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
  FData.resize(static_cast<std::size_t>(std::max<std::int64_t>(newSize, 0)));
  if (FPosition > newSize) FPosition = newSize;
}

void TMemoryStream::Clear() {
  FData.clear();
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream) {
  stream->SetPosition(0);
  const std::int64_t size = stream->Size();
  // Gives FData its full length first, because ReadBuffer writes straight into it.
  SetSize(size);
  if (size > 0) stream->ReadBuffer(FData.data(), static_cast<int>(size));
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const String& fileName) {
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&f);
}

// ---------------------------------------------------------------------------

int TStringStream::Read(void* buffer, int count) {
  if (count <= 0 || FPosition >= static_cast<std::int64_t>(FData.size())) return 0;
  const int n = static_cast<int>(std::min<std::int64_t>(count, static_cast<std::int64_t>(FData.size()) - FPosition));
  std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

int TStringStream::Write(const void* buffer, int count) {
  if (count <= 0) return 0;
  const std::int64_t end = FPosition + count;
  if (end > static_cast<std::int64_t>(FData.size())) FData.resize(static_cast<std::size_t>(end));
  std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
  FPosition = end;
  return count;
}

std::int64_t TStringStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t pos = offset;
  if (origin == soCurrent) pos += FPosition;
  else if (origin == soEnd) pos += static_cast<std::int64_t>(FData.size());
  // Unlike in the memory stream, the position is kept within the data: with 5 bytes, seeking to 9
  // lands on 5.
  FPosition = std::clamp<std::int64_t>(pos, 0, static_cast<std::int64_t>(FData.size()));
  return FPosition;
}

void TStringStream::SetSize(std::int64_t newSize) {
  FData.resize(static_cast<std::size_t>(std::max<std::int64_t>(newSize, 0)));
  if (FPosition > newSize) FPosition = newSize;
}

String TStringStream::ReadString(int count) {
  String s(static_cast<std::size_t>(std::max(count, 0)), '\0');
  // Cut to what Read delivered, so near the end the result is shorter than count instead of padded
  // with zeros.
  s.resize(static_cast<std::size_t>(Read(s.data(), count)));
  return s;
}

void TStringStream::WriteString(const String& s) { Write(s.data(), static_cast<int>(s.size())); }
