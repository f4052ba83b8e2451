// TClipboard over the window system's clipboard.
#include "vcl/Clipbrd.h"

#include <cstring>
#include <memory>

#include "vcl/Forms.h"

namespace {

// Wraps the system clipboard in one shared object that is made on first use and can be exchanged.
// Reading and writing go through a counted Open and Close, so nested calls share one real opening
// and only the outermost pair touches the system. Writers end in SetAsHandle, where Adding empties
// the old contents once per opening. Pictures are copied both ways, because the clipboard owns the
// handles it holds.
std::unique_ptr<TClipboard>& Instance() {
  static std::unique_ptr<TClipboard> clipboard;
  return clipboard;
}

}  // namespace

TClipboard* Clipboard() {
  auto& c = Instance();
  if (!c) c = std::make_unique<TClipboard>();
  return c.get();
}

TClipboard* SetClipboard(TClipboard* NewClipboard) {
  // Released, not reset, so the old object survives for the caller. After passing null, the next
  // Clipboard() call makes a new one.
  TClipboard* old = Instance().release();
  Instance().reset(NewClipboard);
  return old;
}

QUILLA_IMPLEMENT_CLASS(EClipboardException)
QUILLA_PUBLISHED(TClipboard)

TClipboard::~TClipboard() {
  if (FOpenRefCount > 0) {
    // However deep the nesting was, one Close now reaches zero and really closes.
    FOpenRefCount = 1;
    Close();
  }
}

void TClipboard::WndProc(TMessage& Message) {
  Message.Result = DefWindowProc(FClipboardWindow, Message.Msg, Message.WParam, Message.LParam);
}

void TClipboard::Open() {
  if (FOpenRefCount == 0) {
    // Uses the application's window if there is one, otherwise a window of its own that lives
    // until the last Close.
    FClipboardWindow = Application ? Application->Handle() : nullptr;
    FAllocated = !FClipboardWindow;
    if (FAllocated) FClipboardWindow = AllocateHWnd(TWndMethod(this, &TClipboard::WndProc));
    if (!OpenClipboard(FClipboardWindow)) {
      if (FAllocated) DeallocateHWnd(FClipboardWindow);
      FClipboardWindow = nullptr;
      // The count is still 0 here, so a failed Open must not be paired with a Close.
      throw EClipboardException("Cannot open clipboard");
    }
    FEmptied = false;
  }
  ++FOpenRefCount;
}

void TClipboard::Close() {
  // A Close without an Open is ignored, so the count never goes negative.
  if (FOpenRefCount == 0) return;
  if (--FOpenRefCount > 0) return;
  CloseClipboard();
  if (FAllocated) DeallocateHWnd(FClipboardWindow);
  FClipboardWindow = nullptr;
  FAllocated = false;
}

void TClipboard::Adding() {
  if (FOpenRefCount != 0 && !FEmptied) {
    // Emptying also makes the window that opened the clipboard its owner. It must come before the
    // first data, which it would otherwise discard.
    EmptyClipboard();
    FEmptied = true;
  }
}

void TClipboard::Clear() {
  Open();
  try {
    EmptyClipboard();
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

bool TClipboard::HasFormat(UINT Format) { return IsClipboardFormatAvailable(Format) != FALSE; }

int TClipboard::FormatCount() { return CountClipboardFormats(); }

UINT TClipboard::Formats(int Index) {
  Open();
  UINT f = 0;
  // Each call takes the previous format and gives the next, starting from 0, so Index 2 needs
  // three calls. Past the end the result is 0.
  for (int i = 0; i <= Index; ++i) {
    f = EnumClipboardFormats(f);
    if (!f) break;
  }
  Close();
  return f;
}

HANDLE TClipboard::GetAsHandle(UINT Format) {
  // A caller that reads through the handle should hold its own Open around this, so that the
  // clipboard cannot change meanwhile.
  Open();
  HANDLE h = GetClipboardData(Format);
  Close();
  return h;
}

void TClipboard::SetAsHandle(UINT Format, HANDLE Value) {
  Open();
  try {
    Adding();
    SetClipboardData(Format, Value);
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

void TClipboard::SetBuffer(UINT Format, const void* Buffer, std::size_t Size) {
  // The clipboard needs a movable block. It is not freed here, since it belongs to the clipboard
  // once handed over.
  HANDLE data = GlobalAlloc(GMEM_MOVEABLE, Size);
  if (!data) throw EClipboardException("Out of memory");
  std::memcpy(GlobalLock(data), Buffer, Size);
  GlobalUnlock(data);
  SetAsHandle(Format, data);
}

String TClipboard::AsText() {
  Open();
  String result;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    const char* p = static_cast<const char*>(GlobalLock(h));
    // The text ends at its NUL or at the block's end, whichever comes first.
    if (p) result.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  Close();
  return result;
}

// The extra byte is the closing NUL: "abc" goes on as 4 bytes.
void TClipboard::SetAsText(const String& Value) { SetBuffer(CF_TEXT, Value.c_str(), Value.size() + 1); }

int TClipboard::GetTextBuf(char* Buffer, int BufSize) {
  if (!Buffer || BufSize <= 0) return 0;
  String t = AsText();
  // Leaves room for the NUL: "hello" into 4 bytes gives "hel" and returns 3.
  int n = std::min<int>(BufSize - 1, static_cast<int>(t.size()));
  std::memcpy(Buffer, t.data(), static_cast<std::size_t>(n));
  Buffer[n] = 0;
  return n;
}

void TClipboard::SetTextBuf(const char* Buffer) { SetAsText(Buffer ? Buffer : ""); }

void TClipboard::Assign(TPersistent* Source) {
  if (auto* pic = dynamic_cast<TPicture*>(Source)) {
    // A picture without a graphic leaves the clipboard as it was.
    if (pic->Graphic()) Assign(pic->Graphic());
    return;
  }
  if (auto* bmp = dynamic_cast<TBitmap*>(Source)) {
    // The clipboard owns what it is given: it gets a copy.
    TBitmap copy;
    copy.Assign(bmp);
    // ReleaseHandle takes the bitmap away from the local copy, whose destructor would otherwise
    // delete what the clipboard now owns.
    SetAsHandle(CF_BITMAP, copy.ReleaseHandle());
    return;
  }
  if (auto* mf = dynamic_cast<TMetafile*>(Source)) {
    SetAsHandle(CF_ENHMETAFILE, CopyEnhMetaFile(mf->Handle(), nullptr));
    return;
  }
  TPersistent::Assign(Source);
}

void TClipboard::AssignTo(TPersistent* Dest) {
  if (auto* pic = dynamic_cast<TPicture*>(Dest)) {
    // A bitmap is preferred when both formats are present.
    if (HasFormat(CF_BITMAP)) {
      TBitmap bmp;
      AssignTo(&bmp);
      pic->Assign(&bmp);
      return;
    }
    if (HasFormat(CF_ENHMETAFILE)) {
      TMetafile mf;
      AssignTo(&mf);
      pic->Assign(&mf);
      return;
    }
  }
  if (auto* bmp = dynamic_cast<TBitmap*>(Dest)) {
    Open();
    HBITMAP h = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    if (h) {
      // A copy: the clipboard keeps its own bitmap.
      BITMAP info{};
      GetObject(h, sizeof info, &info);
      bmp->SetSize(info.bmWidth, info.bmHeight);
      HDC src = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(src, h);
      BitBlt(bmp->Canvas()->Handle(), 0, 0, info.bmWidth, info.bmHeight, src, 0, 0, SRCCOPY);
      // The clipboard's bitmap must leave the DC before the DC is deleted.
      SelectObject(src, old);
      DeleteDC(src);
    }
    Close();
    // After Close the handle serves only as a sign that something was copied; without it the base
    // class deals with Dest.
    if (h) return;
  }
  if (auto* mf = dynamic_cast<TMetafile*>(Dest)) {
    Open();
    auto h = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
    if (h) mf->SetHandle(CopyEnhMetaFile(h, nullptr));
    Close();
    if (h) return;
  }
  TPersistent::AssignTo(Dest);
}
