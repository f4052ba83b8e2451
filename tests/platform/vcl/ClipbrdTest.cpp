// The clipboard object over the window system's clipboard: a picture and its
// text at once, nesting, registered formats and formats rendered on demand.
#include <cstring>

#include "StdCtrlsTestUtil.h"
#include "vcl/Clipbrd.h"

namespace {

// Window procedure target that stands in for a program that promises text: it makes the data only
// when WM_RENDERFORMAT arrives and counts those requests in rendered.
struct Renderer : TObject {
  HWND wnd = nullptr;
  int rendered = 0;
  void WndProc(TMessage& Message) {
    if (Message.Msg == WM_RENDERFORMAT && Message.WParam == CF_TEXT) {
      ++rendered;
      const char text[] = "按需提供";
      // Clipboard memory has to be movable global memory, and sizeof text counts the closing zero
      // that ends CF_TEXT data.
      HANDLE h = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
      std::memcpy(GlobalLock(h), text, sizeof text);
      GlobalUnlock(h);
      // Whoever asked for the text already holds the clipboard open, so the handler must not open
      // it itself. After this call the system owns h, which is why it is not freed here.
      SetClipboardData(CF_TEXT, h);
      return;
    }
    Message.Result = DefWindowProc(wnd, Message.Msg, Message.WParam, Message.LParam);
  }
};

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { InitApplication(); }
  // The clipboard outlives a test, so it is emptied to keep one test's formats out of the next.
  void TearDown() override { Clipboard()->Clear(); }
};

}  // namespace

TEST_F(ClipboardTest, KeepsABitmapAndItsTextTogether) {
  TBitmap red;
  red.SetSize(20, 10);
  red.Canvas()->Brush()->SetColor(clRed);
  red.Canvas()->FillRect(Rect(0, 0, 20, 10));
  // Holding the clipboard open across both setters lets the text join the picture instead of
  // replacing it.
  Clipboard()->Open();
  Clipboard()->Assign(&red);
  Clipboard()->SetAsText("宫保鸡丁 12.50");
  Clipboard()->Close();
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_EQ(Clipboard()->FormatCount(), 2);
  EXPECT_EQ(Clipboard()->AsText(), "宫保鸡丁 12.50");
  // The clipboard keeps a bitmap handle of its own; reading gives a copy.
  HANDLE h = Clipboard()->GetAsHandle(CF_BITMAP);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(h, static_cast<HANDLE>(red.Handle()));
  TBitmap back;
  back.Assign(Clipboard());
  EXPECT_EQ(back.Width(), 20);
  EXPECT_EQ(back.Height(), 10);
  EXPECT_EQ(back.Canvas()->Pixels(5, 5), ColorToRGB(clRed));
  // Outside Open, a setter empties the clipboard first.
  Clipboard()->SetAsText("拍黄瓜");
  EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
  EXPECT_EQ(Clipboard()->AsText(), "拍黄瓜");
  char buf[7];
  // Each of these characters takes three bytes in UTF-8, so seven bytes hold two of them and the
  // closing zero: 6 is the length without that zero.
  EXPECT_EQ(Clipboard()->GetTextBuf(buf, sizeof buf), 6);
  EXPECT_EQ(String(buf), "拍黄");
}

TEST_F(ClipboardTest, OpenNestsAndOnlyTheLastCloseLetsGo) {
  Clipboard()->Open();
  Clipboard()->Open();
  Clipboard()->Close();
  // Two opens and one close leave one open outstanding, so a direct call to the system must still
  // be refused.
  EXPECT_FALSE(OpenClipboard(nullptr)) << "still held";
  Clipboard()->Close();
  ASSERT_TRUE(OpenClipboard(nullptr));
  CloseClipboard();
  Clipboard()->Close();  // one close too many does nothing
  // While somebody else holds it, opening fails with an exception.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_THROW(Clipboard()->Open(), EClipboardException);
  CloseClipboard();
}

TEST_F(ClipboardTest, RegisteredFormatsCarryTheirBytes) {
  UINT f = RegisterClipboardFormat("Quilla Grid Rows");
  // Registered formats get numbers from 0xC000 up, and the same name gives the same number again.
  EXPECT_GE(f, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat("Quilla Grid Rows"), f);
  // The zero in the middle shows that the data is carried by its size and not as a string, which
  // would end after 'a'.
  const char bytes[] = {'a', 0, 'b', 'c'};
  HANDLE h = GlobalAlloc(GMEM_MOVEABLE, sizeof bytes);
  std::memcpy(GlobalLock(h), bytes, sizeof bytes);
  GlobalUnlock(h);
  // The handle is handed over with this call and the test does not free it.
  Clipboard()->SetAsHandle(f, h);
  ASSERT_TRUE(Clipboard()->HasFormat(f));
  Clipboard()->Open();
  HANDLE got = Clipboard()->GetAsHandle(f);
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(GlobalSize(got), sizeof bytes);
  EXPECT_EQ(std::memcmp(GlobalLock(got), bytes, sizeof bytes), 0);
  GlobalUnlock(got);
  Clipboard()->Close();
}

TEST_F(ClipboardTest, APromisedFormatIsRenderedByItsOwnerWhenAskedFor) {
  Renderer r;
  r.wnd = AllocateHWnd(TWndMethod(&r, &Renderer::WndProc));
  ASSERT_TRUE(OpenClipboard(r.wnd));
  // Emptying makes r.wnd, which opened the clipboard, its owner, and the owner is the window that
  // gets WM_RENDERFORMAT.
  EmptyClipboard();
  // A null handle promises the format without data. The call returns the handle it was given, so
  // null is the expected result here.
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
  CloseClipboard();
  EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_EQ(r.rendered, 0);
  EXPECT_EQ(Clipboard()->AsText(), "按需提供");
  EXPECT_EQ(Clipboard()->AsText(), "按需提供");
  // The first read made the owner store real data, so the second one finds it there and sends no
  // request.
  EXPECT_EQ(r.rendered, 1) << "rendered once";
  DeallocateHWnd(r.wnd);
}
