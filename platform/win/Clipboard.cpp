// The clipboard: data by format, kept in the program and, for text, shared
// with the desktop's clipboard when the presenter has one. Memory blocks of
// the GlobalAlloc family carry the data.
#include <algorithm>
#include <cstring>

#include "win/WinInternal.h"

namespace win {
namespace {

struct Block {
  std::size_t size = 0;
  int locks = 0;
  // The bytes follow.
  unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
};

struct ClipboardState {
  bool open = false;
  HWND opener = nullptr;
  HWND owner = nullptr;
  std::vector<std::pair<UINT, String>> data;  // in the order set
  // Bitmaps, palettes and metafiles are kept as the handles they are; a
  // null handle is a format promised and rendered on demand by the owner.
  std::vector<std::pair<UINT, HANDLE>> handles;
  bool rendering = false;
  String desktopSeen;                          // desktop text when we last looked
};

ClipboardState& C() {
  static ClipboardState c;
  return c;
}

std::vector<HANDLE>& Handed() {
  // Blocks given out by GetClipboardData, freed when the clipboard changes.
  static std::vector<HANDLE> h;
  return h;
}

void FreeHanded() {
  for (HANDLE h : Handed()) GlobalFree(h);
  Handed().clear();
}

bool IsHandleFormat(UINT f) {
  return f == CF_BITMAP || f == CF_PALETTE || f == CF_ENHMETAFILE || f == CF_METAFILEPICT;
}

void FreeHandle(UINT format, HANDLE h) {
  if (!h) return;
  if (format == CF_BITMAP || format == CF_PALETTE) DeleteObject(static_cast<HGDIOBJ>(h));
  else if (format == CF_ENHMETAFILE) DeleteEnhMetaFile(static_cast<HENHMETAFILE>(h));
  else GlobalFree(h);
}

void FreeHandles() {
  for (auto& [format, h] : C().handles) FreeHandle(format, h);
  C().handles.clear();
}

std::pair<UINT, HANDLE>* FindHandle(UINT format) {
  for (auto& entry : C().handles)
    if (entry.first == format) return &entry;
  return nullptr;
}

bool IsText(UINT f) { return f == CF_TEXT || f == CF_UNICODETEXT || f == CF_OEMTEXT; }

// Text another program put on the desktop clipboard replaces ours.
void SyncFromDesktop() {
  if (!DesktopClipboard()) return;
  String t = GetDesktopClipboard();
  auto& c = C();
  if (t == c.desktopSeen) return;
  c.desktopSeen = t;
  String ours;
  for (auto& d : c.data)
    if (d.first == CF_TEXT) ours = d.second;
  if (t == ours) return;
  c.data.clear();
  FreeHandles();
  if (!t.empty()) c.data.emplace_back(CF_TEXT, t);
  c.owner = nullptr;
}

const String* Find(UINT format) {
  auto& c = C();
  for (auto& d : c.data)
    if (d.first == format) return &d.second;
  if (IsText(format))
    for (auto& d : c.data)
      if (IsText(d.first)) return &d.second;
  return nullptr;
}

}  // namespace
}  // namespace win

using namespace win;

HANDLE GlobalAlloc(UINT flags, std::size_t bytes) {
  void* p = ::operator new(sizeof(Block) + bytes + 1, std::nothrow);
  if (!p) return nullptr;
  auto* b = new (p) Block;
  b->size = bytes;
  if (flags & GMEM_ZEROINIT) std::memset(b->Data(), 0, bytes + 1);
  else b->Data()[bytes] = 0;
  return b;
}

void* GlobalLock(HANDLE mem) {
  if (!mem) return nullptr;
  auto* b = static_cast<Block*>(mem);
  ++b->locks;
  return b->Data();
}

BOOL GlobalUnlock(HANDLE mem) {
  if (!mem) return FALSE;
  auto* b = static_cast<Block*>(mem);
  if (b->locks > 0) --b->locks;
  return b->locks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HANDLE mem) { return mem ? static_cast<Block*>(mem)->size : 0; }

HANDLE GlobalFree(HANDLE mem) {
  if (mem) {
    static_cast<Block*>(mem)->~Block();
    ::operator delete(mem);
  }
  return nullptr;
}

BOOL OpenClipboard(HWND owner) {
  auto& c = C();
  if (c.open) return FALSE;
  c.open = true;
  c.opener = owner;
  SyncFromDesktop();
  return TRUE;
}

BOOL CloseClipboard() {
  auto& c = C();
  if (!c.open) return FALSE;
  c.open = false;
  if (const String* t = Find(CF_TEXT); t && DesktopClipboard() && c.owner == c.opener) {
    SetDesktopClipboard(*t);
    c.desktopSeen = *t;
  }
  return TRUE;
}

BOOL EmptyClipboard() {
  auto& c = C();
  if (!c.open) return FALSE;
  if (c.owner && c.owner != c.opener && IsWindow(c.owner)) SendMessage(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
  c.data.clear();
  FreeHandles();
  FreeHanded();
  c.owner = c.opener;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  auto& c = C();
  if (!c.open && !c.rendering) return nullptr;
  if (!data || IsHandleFormat(format)) {
    // Kept as given: a handle, or nothing yet for a promised format.
    if (auto* old = FindHandle(format)) {
      if (old->second != data) FreeHandle(format, old->second);
      old->second = data;
    } else {
      c.handles.emplace_back(format, data);
    }
    if (data) {
      auto it = std::find_if(c.data.begin(), c.data.end(), [format](auto& d) { return d.first == format; });
      if (it != c.data.end()) c.data.erase(it);
    }
    if (!c.rendering) c.owner = c.opener;
    return data;
  }
  if (auto* promised = FindHandle(format); promised && !promised->second)
    c.handles.erase(c.handles.begin() + (promised - c.handles.data()));
  auto* b = static_cast<Block*>(data);
  String bytes(reinterpret_cast<const char*>(b->Data()), b->size);
  // Text is kept up to its terminating NUL.
  if (IsText(format) || format >= 0xC000) {
    auto nul = bytes.find('\0');
    if (nul != String::npos && IsText(format)) bytes.resize(nul);
  }
  auto it = std::find_if(c.data.begin(), c.data.end(), [format](auto& d) { return d.first == format; });
  if (it != c.data.end()) it->second = std::move(bytes);
  else c.data.emplace_back(format, std::move(bytes));
  if (!c.rendering) c.owner = c.opener;
  GlobalFree(data);  // the clipboard owns the data now
  return data;
}

HANDLE GetClipboardData(UINT format) {
  auto& c = C();
  if (!c.open) return nullptr;
  if (auto* entry = FindHandle(format)) {
    if (!entry->second && c.owner && IsWindow(c.owner) && !c.rendering) {
      // A promised format: its owner renders it now.
      c.rendering = true;
      SendMessage(c.owner, WM_RENDERFORMAT, format, 0);
      c.rendering = false;
      entry = FindHandle(format);
    }
    if (entry && entry->second) return entry->second;
    if (entry) return nullptr;
  }
  const String* s = Find(format);
  if (!s) return nullptr;
  HANDLE h = GlobalAlloc(GMEM_ZEROINIT, s->size() + (IsText(format) ? 1 : 0));
  std::memcpy(static_cast<Block*>(h)->Data(), s->data(), s->size());
  Handed().push_back(h);
  return h;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  SyncFromDesktop();
  return Find(format) || FindHandle(format) ? TRUE : FALSE;
}

int CountClipboardFormats() {
  SyncFromDesktop();
  return static_cast<int>(C().data.size() + C().handles.size());
}

UINT EnumClipboardFormats(UINT format) {
  auto& c = C();
  if (!c.open) return 0;
  // The data formats, then the handle formats, in the order set.
  std::vector<UINT> all;
  for (auto& d : c.data) all.push_back(d.first);
  for (auto& h : c.handles) all.push_back(h.first);
  if (format == 0) return all.empty() ? 0 : all.front();
  for (std::size_t i = 0; i + 1 < all.size(); ++i)
    if (all[i] == format) return all[i + 1];
  return 0;
}

HWND GetClipboardOwner() { return C().owner; }

BOOL SetClipboardText(const String& text) {
  if (!OpenClipboard(nullptr)) return FALSE;
  EmptyClipboard();
  HANDLE h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
  return TRUE;
}

String GetClipboardText() {
  if (!OpenClipboard(nullptr)) return {};
  String result;
  if (HANDLE h = GetClipboardData(CF_TEXT)) result = static_cast<const char*>(GlobalLock(h));
  CloseClipboard();
  return result;
}
