// TClipboard: the window system's clipboard as an object. Open/Close nest;
// inside one Open..Close the first thing put on the clipboard empties it and
// the following ones join it, so a bitmap and its text go on together.
// Outside an Open each setter opens, empties, sets and closes by itself.
#pragma once

#include "vcl/Graphics.h"
#include "vcl/Messages.h"

QUILLA_EXCEPTION(EClipboardException, Exception)

class TClipboard : public TPersistent {
  QUILLA_CLASS(TClipboard, TPersistent)
 public:
  TClipboard() = default;
  ~TClipboard() override;

  void Open();
  void Close();
  void Clear();
  bool HasFormat(UINT Format);
  int FormatCount();
  UINT Formats(int Index);
  // The data of a format as the clipboard keeps it (a memory block, or a
  // bitmap or metafile handle); it stays the clipboard's.
  HANDLE GetAsHandle(UINT Format);
  // Hands the clipboard the data (it owns it from then on); a null handle
  // promises the format, rendered when somebody asks for it.
  void SetAsHandle(UINT Format, HANDLE Value);
  String AsText();
  void SetAsText(const String& Value);
  int GetTextBuf(char* Buffer, int BufSize);
  void SetTextBuf(const char* Buffer);
  // Copies a bitmap, metafile or picture onto the clipboard.
  void Assign(TPersistent* Source) override;
  // The window that owns what this object put on the clipboard.
  HWND Handle() const { return FClipboardWindow; }

 protected:
  void AssignTo(TPersistent* Dest) override;
  // Empties the clipboard the first time something is put on it in an Open.
  void Adding();
  void SetBuffer(UINT Format, const void* Buffer, std::size_t Size);

 private:
  void WndProc(TMessage& Message);
  int FOpenRefCount = 0;
  HWND FClipboardWindow = nullptr;
  bool FAllocated = false;
  bool FEmptied = false;
};

// The program's clipboard object, made on first use.
TClipboard* Clipboard();
// Puts another object in its place; answers the old one (the caller frees it).
TClipboard* SetClipboard(TClipboard* NewClipboard);
