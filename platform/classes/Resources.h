// Binary resources compiled into the program (see quilla_resources() in
// cmake/QuillaResources.cmake): found by name and type, mapped read-only,
// and read as a stream. The program has one module, so the instance handle
// of every call is accepted and ignored.
#pragma once

#include <cstdint>

#include "rtl/Streams.h"
#include "rtl/WinTypes.h"

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = HANDLE;

// Raw data, the type the build embeds files as.
#define RT_RCDATA MAKEINTRESOURCE(10)

// The module handle of the program.
extern HINSTANCE HInstance;

// Called by the generated registration code of quilla_resources(): Name and
// Type are kept as given (Type nullptr: RT_RCDATA); Data lives as long as
// the program.
void RegisterResource(const char* Name, const char* Type, const void* Data, std::size_t Size);

// Names compare without regard to case; a name or type may be a number made
// with MAKEINTRESOURCE or written "#n". nullptr when there is no such resource.
HRSRC FindResource(HMODULE Module, const char* Name, const char* Type);
HGLOBAL LoadResource(HMODULE Module, HRSRC ResInfo);
void* LockResource(HGLOBAL ResData);
DWORD SizeofResource(HMODULE Module, HRSRC ResInfo);
BOOL FreeResource(HGLOBAL ResData);

// A read-only stream over a resource; EResNotFound "Resource %s not found"
// when there is none of that name and type, EStreamError on writing.
class TResourceStream : public TStream {
  QUILLA_CLASS(TResourceStream, TStream)
 public:
  TResourceStream(HINSTANCE Instance, const String& ResName, const char* ResType);
  TResourceStream(HINSTANCE Instance, int ResID, const char* ResType);

  int Read(void* buffer, int count) override;
  int Write(const void* buffer, int count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  using TStream::Seek;
  std::int64_t Size() override { return static_cast<std::int64_t>(FSize); }
  const void* Memory() const { return FData; }
  void SaveToStream(TStream* stream);
  void SaveToFile(const String& fileName);

 private:
  void Initialize(HINSTANCE Instance, const char* Name, const char* Type);
  const char* FData = nullptr;
  std::size_t FSize = 0;
  std::size_t FPosition = 0;
};
