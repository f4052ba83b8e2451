// The table of embedded resources and the stream that reads one.
#include "classes/Resources.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "classes/TypInfo.h"

namespace {

// The address of an entry doubles as its handle: FindResource casts it to an HRSRC, and
// LockResource and SizeofResource cast it back, so an entry must not move once it is registered.
struct TResourceEntry {
  String Name;  // upper-cased; "#n" for numbers
  String Type;
  const void* Data;
  std::size_t Size;
};

// The registrations run while the program starts (static initialisers), so
// the table is made on first use.
std::vector<std::unique_ptr<TResourceEntry>>& Table() {
  // Held by unique_ptr so that a growing vector moves only the pointers, and handles given out
  // earlier stay valid.
  static std::vector<std::unique_ptr<TResourceEntry>> table;
  return table;
}

std::mutex& TableLock() {
  static std::mutex m;
  return m;
}

String Key(const char* NameOrId) {
  // This test has to come first: a number made with MAKEINTRESOURCE is no address, and UpperCase
  // would read through it. The number 10 becomes "#10".
  if (IS_INTRESOURCE(NameOrId)) return "#" + IntToStr(static_cast<int>(reinterpret_cast<uintptr_t>(NameOrId)));
  String s = UpperCase(NameOrId);
  // "#10" and MAKEINTRESOURCE(10) are the same name.
  if (s.size() > 1 && s[0] == '#') s = "#" + IntToStr(StrToIntDef(s.substr(1), -1));
  return s;
}

}  // namespace

HINSTANCE HInstance = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));

void RegisterResource(const char* Name, const char* Type, const void* Data, std::size_t Size) {
  std::lock_guard<std::mutex> lock(TableLock());
  // Both keys are normalised here, so FindResource can compare plain strings. A second entry of
  // the same name and type is kept, but the search returns the earlier one.
  Table().push_back(std::make_unique<TResourceEntry>(TResourceEntry{Key(Name), Key(Type ? Type : RT_RCDATA), Data, Size}));
}

HRSRC FindResource(HMODULE, const char* Name, const char* Type) {
  // MAKEINTRESOURCE(0) is a null pointer too, so the number 0 finds nothing.
  if (!Name || !Type) return nullptr;
  String name = Key(Name), type = Key(Type);
  std::lock_guard<std::mutex> lock(TableLock());
  for (const auto& e : Table())
    if (e->Name == name && e->Type == type) return reinterpret_cast<HRSRC>(e.get());
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC ResInfo) { return ResInfo; }

void* LockResource(HGLOBAL ResData) {
  return ResData ? const_cast<void*>(static_cast<TResourceEntry*>(ResData)->Data) : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC ResInfo) {
  return ResInfo ? static_cast<DWORD>(reinterpret_cast<TResourceEntry*>(ResInfo)->Size) : 0;
}

// Nothing was allocated by LoadResource, so there is nothing to release; FALSE is the platform's
// value for success.
BOOL FreeResource(HGLOBAL) { return FALSE; }

// ---------------------------------------------------------------------------

QUILLA_IMPLEMENT_CLASS(TResourceStream)

TResourceStream::TResourceStream(HINSTANCE Instance, const String& ResName, const char* ResType) {
  Initialize(Instance, ResName.c_str(), ResType);
}

TResourceStream::TResourceStream(HINSTANCE Instance, int ResID, const char* ResType) {
  Initialize(Instance, MAKEINTRESOURCE(ResID), ResType);
}

void TResourceStream::Initialize(HINSTANCE Instance, const char* Name, const char* Type) {
  HRSRC info = FindResource(Instance, Name, Type);
  if (!info) throw EResNotFound(Format("Resource %s not found", IS_INTRESOURCE(Name) ? Key(Name) : String(Name)));
  FData = static_cast<const char*>(LockResource(LoadResource(Instance, info)));
  // Taken from the entry itself, since SizeofResource narrows the size to a 32-bit DWORD.
  FSize = reinterpret_cast<TResourceEntry*>(info)->Size;
}

int TResourceStream::Read(void* buffer, int count) {
  if (count <= 0 || FPosition >= FSize) return 0;
  // With 10 bytes, position 8 and a count of 5 this reads 2; the next call returns 0.
  std::size_t n = std::min(static_cast<std::size_t>(count), FSize - FPosition);
  std::memcpy(buffer, FData + FPosition, n);
  FPosition += n;
  return static_cast<int>(n);
}

int TResourceStream::Write(const void*, int) { throw EStreamError("Can't write to a read-only resource stream"); }

std::int64_t TResourceStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? static_cast<std::int64_t>(FPosition)
                                                                      : static_cast<std::int64_t>(FSize);
  // A target before the start becomes 0. One past the end is kept, and Read then returns 0. With
  // 10 bytes, an offset of -3 from the end gives 7.
  FPosition = static_cast<std::size_t>(std::max<std::int64_t>(0, base + offset));
  return static_cast<std::int64_t>(FPosition);
}

void TResourceStream::SaveToStream(TStream* stream) {
  // In blocks: Write takes an int count.
  for (std::size_t at = 0; at < FSize;) {
    // Blocks of at most 16 MiB: 40 MiB goes out as 16, 16 and 8. FPosition is neither used nor
    // moved.
    int n = static_cast<int>(std::min<std::size_t>(FSize - at, 1 << 24));
    stream->WriteBuffer(FData + at, n);
    at += static_cast<std::size_t>(n);
  }
}

void TResourceStream::SaveToFile(const String& fileName) {
  TFileStream f(fileName, fmCreate);
  SaveToStream(&f);
}
