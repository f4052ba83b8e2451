/*
 * Checks the clipboard calls: several formats held side by side, text offered in both text
 * formats, and changes refused while the clipboard is closed. Block() wraps a string in a global
 * memory block to hand over, and Read() turns such a block back into a string.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "win/WinUser.h"

namespace {

HANDLE Block(const std::string& bytes) {
  HANDLE h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
  std::memcpy(GlobalLock(h), bytes.c_str(), bytes.size() + 1);
  GlobalUnlock(h);
  return h;
}

std::string Read(UINT format) {
  HANDLE h = GetClipboardData(format);
  if (!h) return "<none>";
  // GlobalSize() may report more than was asked for, so the text is cut at its first NUL.
  std::string s(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
  GlobalUnlock(h);
  if (auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
  return s;
}

TEST(Clipboard, KeepsSeveralFormatsUntilEmptied) {
  UINT html = RegisterClipboardFormat("HTML Format");
  EXPECT_EQ(RegisterClipboardFormat("html format"), html);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // already open
  EmptyClipboard();
  // A successful SetClipboardData() passes the block to the clipboard, so the test does not free
  // it.
  SetClipboardData(CF_TEXT, Block("菜单\t12.50"));
  SetClipboardData(html, Block("<table><tr><td>x</td></tr></table>"));
  SetClipboardData(CF_SYLK, Block("ID;P\r\nC;Y1;X1;K\"x\"\r\nE\r\n"));
  CloseClipboard();

  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));  // text answers either text format
  EXPECT_TRUE(IsClipboardFormatAvailable(html));
  // CF_UNICODETEXT is answered from the text but does not count as a format of its own.
  EXPECT_EQ(CountClipboardFormats(), 3);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(Read(CF_TEXT), "菜单\t12.50");
  EXPECT_EQ(Read(CF_UNICODETEXT), "菜单\t12.50");
  EXPECT_EQ(Read(html), "<table><tr><td>x</td></tr></table>");
  EXPECT_EQ(Read(CF_SYLK).substr(0, 4), "ID;P");
  // 0 starts the enumeration and each format leads to the next, in the order they were set.
  EXPECT_EQ(EnumClipboardFormats(0), CF_TEXT);
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), html);
  CloseClipboard();

  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // closed
  SetClipboardText("only text");
  EXPECT_FALSE(IsClipboardFormatAvailable(html));
  EXPECT_EQ(GetClipboardText(), "only text");
}

TEST(Clipboard, ChangingItNeedsItOpen) {
  HANDLE h = Block("x");
  EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);
  // The refused call left the block with the caller, who has to free it.
  GlobalFree(h);
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(CloseClipboard());
}

}  // namespace
