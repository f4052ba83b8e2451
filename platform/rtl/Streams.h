// Byte streams: the abstract TStream, files, memory and strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "System.h"

enum TSeekOrigin { soBeginning, soCurrent, soEnd };
// The older numeric origins, accepted by the same Seek.
constexpr unsigned short soFromBeginning = 0;
constexpr unsigned short soFromCurrent = 1;
constexpr unsigned short soFromEnd = 2;

// File modes. Share modes are accepted and ignored: the files of this system
// are opened by one process at a time.
constexpr unsigned short fmCreate = 0xFF00;
constexpr unsigned short fmOpenRead = 0x0000;
constexpr unsigned short fmOpenWrite = 0x0001;
constexpr unsigned short fmOpenReadWrite = 0x0002;
constexpr unsigned short fmShareCompat = 0x0000;
constexpr unsigned short fmShareExclusive = 0x0010;
constexpr unsigned short fmShareDenyWrite = 0x0020;
constexpr unsigned short fmShareDenyRead = 0x0030;
constexpr unsigned short fmShareDenyNone = 0x0040;

class TStream : public TObject {
  QUILLA_CLASS(TStream, TObject)
 public:
  // Read and Write move up to `count` bytes and return how many they moved.
  virtual int Read(void* buffer, int count) = 0;
  virtual int Write(const void* buffer, int count) = 0;
  // Returns the new position.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
  std::int64_t Seek(std::int64_t offset, unsigned short origin) {
    return Seek(offset, static_cast<TSeekOrigin>(origin));
  }

  std::int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t pos) { Seek(pos, soBeginning); }
  virtual std::int64_t Size();
  virtual void SetSize(std::int64_t newSize);

  // All or nothing: EReadError "Stream read error" / EWriteError
  // "Stream write error" when fewer bytes move.
  void ReadBuffer(void* buffer, int count);
  void WriteBuffer(const void* buffer, int count);
  // Copies `count` bytes from the source's position; 0 copies the whole
  // source from its start. Returns the bytes copied.
  std::int64_t CopyFrom(TStream* source, std::int64_t count);
};

class TFileStream : public TStream {
  QUILLA_CLASS(TFileStream, TStream)
 public:
  // fmCreate creates or empties the file (EFCreateError "Cannot create file
  // \"name\". <reason>"); the open modes need the file (EFOpenError "Cannot
  // open file \"name\". <reason>").
  TFileStream(const String& fileName, unsigned short mode);
  TFileStream(const String& fileName, unsigned short mode, unsigned rights);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int Read(void* buffer, int count) override;
  int Write(const void* buffer, int count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  using TStream::Seek;
  void SetSize(std::int64_t newSize) override;
  const String& FileName() const { return FFileName; }
  int Handle() const { return FHandle; }

 private:
  String FFileName;
  int FHandle = -1;
};

class TCustomMemoryStream : public TStream {
  QUILLA_CLASS(TCustomMemoryStream, TStream)
 public:
  int Read(void* buffer, int count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  using TStream::Seek;
  std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }
  void* Memory() { return FData.data(); }
  void SaveToStream(TStream* stream);
  void SaveToFile(const String& fileName);

 protected:
  std::vector<char> FData;
  std::int64_t FPosition = 0;
};

class TMemoryStream : public TCustomMemoryStream {
  QUILLA_CLASS(TMemoryStream, TCustomMemoryStream)
 public:
  int Write(const void* buffer, int count) override;
  void SetSize(std::int64_t newSize) override;
  void Clear();
  void LoadFromStream(TStream* stream);
  void LoadFromFile(const String& fileName);
};

class TStringStream : public TStream {
  QUILLA_CLASS(TStringStream, TStream)
 public:
  explicit TStringStream(const String& data = {}) : FData(data) {}
  int Read(void* buffer, int count) override;
  int Write(const void* buffer, int count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  using TStream::Seek;
  void SetSize(std::int64_t newSize) override;
  const String& DataString() const { return FData; }
  // Reads up to `count` bytes from the position; writes at the position.
  String ReadString(int count);
  void WriteString(const String& s);

 private:
  String FData;
  std::int64_t FPosition = 0;
};
