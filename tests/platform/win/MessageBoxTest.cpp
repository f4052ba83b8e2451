/*
 * Checks message boxes by the button id they return and by their state while open. MessageBox
 * blocks in its own loop, so answers are either queued beforehand or given by the owner's
 * WM_ENTERIDLE handler, whose lParam is the box. Each test gets a new owner window from the
 * fixture. The last test runs in a separate process because it ends the session.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "WinTestUtil.h"
#include "../../CheckedBuild.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRecorder();
    CleanUp();
    owner = CreateWindowEx(0, "Recorder", "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 500, 360, nullptr,
                           nullptr, nullptr, nullptr);
    Pump();
  }
  void TearDown() override { CleanUp(); }
  HWND owner = nullptr;
};

// The keys must lead to an answer by their end, or the box would keep waiting; each key is paired
// with its modifiers.
struct BoxCase {
  const char* name;
  UINT type;
  std::vector<std::pair<BYTE, UINT>> keys;
  int expected;
};

// Escape answers Cancel where there is such a button and OK in a box with OK alone. Yes/No and
// Abort/Retry/Ignore ignore it, so those cases need a later Enter to close. In the last one Right
// moves from Abort to Retry, and Enter takes that.
TEST_F(MessageBoxTest, KeysChooseTheButtonsOfEachSet) {
  const BoxCase cases[] = {
      {"OK: Enter", MB_OK, {{VK_RETURN, 0}}, IDOK},
      {"OK: Escape", MB_OK, {{VK_ESCAPE, 0}}, IDOK},
      {"OK/Cancel: Enter", MB_OKCANCEL, {{VK_RETURN, 0}}, IDOK},
      {"OK/Cancel: Escape", MB_OKCANCEL, {{VK_ESCAPE, 0}}, IDCANCEL},
      {"OK/Cancel: default 2", MB_OKCANCEL | MB_DEFBUTTON2, {{VK_RETURN, 0}}, IDCANCEL},
      {"Yes/No: Y", MB_YESNO | MB_ICONQUESTION, {{'Y', 0}}, IDYES},
      {"Yes/No: N", MB_YESNO | MB_ICONQUESTION, {{'N', 0}}, IDNO},
      {"Yes/No: Escape is ignored", MB_YESNO, {{VK_ESCAPE, 0}, {VK_RETURN, 0}}, IDYES},
      {"Yes/No: Tab then Enter", MB_YESNO, {{VK_TAB, 0}, {VK_RETURN, 0}}, IDNO},
      {"Yes/No: Shift+Tab wraps", MB_YESNO | MB_DEFBUTTON2, {{VK_TAB, SIM_SHIFT}, {VK_RETURN, 0}}, IDYES},
      {"Yes/No: default 2 and Space", MB_YESNO | MB_DEFBUTTON2, {{VK_SPACE, 0}}, IDNO},
      {"Yes/No: Alt+N", MB_YESNO, {{'N', SIM_ALT}}, IDNO},
      {"Yes/No/Cancel: Escape", MB_YESNOCANCEL, {{VK_ESCAPE, 0}}, IDCANCEL},
      {"Yes/No/Cancel: default 3", MB_YESNOCANCEL | MB_DEFBUTTON3, {{VK_RETURN, 0}}, IDCANCEL},
      {"Retry/Cancel: R", MB_RETRYCANCEL | MB_ICONWARNING, {{'R', 0}}, IDRETRY},
      {"Retry/Cancel: Escape", MB_RETRYCANCEL, {{VK_ESCAPE, 0}}, IDCANCEL},
      {"Abort/Retry/Ignore: I", MB_ABORTRETRYIGNORE | MB_ICONERROR, {{'I', 0}}, IDIGNORE},
      {"Abort/Retry/Ignore: A", MB_ABORTRETRYIGNORE, {{'A', 0}}, IDABORT},
      {"Abort/Retry/Ignore: Escape is ignored", MB_ABORTRETRYIGNORE, {{VK_ESCAPE, 0}, {VK_RIGHT, 0}, {VK_RETURN, 0}},
       IDRETRY},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto [key, mods] : c.keys) SimulateKey(key, mods);
    EXPECT_EQ(MessageBox(owner, "确定删除吗？删除将不能恢复！", "提示", c.type), c.expected);
    EXPECT_EQ(FindWindow("#32770", nullptr), nullptr);  // the box is gone
  }
}

TEST_F(MessageBoxTest, TheOwnerIsDisabledWhileTheBoxIsOpen) {
  // Starts as true so that the test fails if the handler never runs.
  bool ownerEnabledInside = true;
  HWND box = nullptr;
  String caption;
  Handlers()[WM_ENTERIDLE] = [&](HWND, WPARAM w, LPARAM l) -> LRESULT {
    EXPECT_EQ(w, MSGF_MESSAGEBOX);
    box = reinterpret_cast<HWND>(l);
    ownerEnabledInside = IsWindowEnabled(owner) != FALSE;
    char text[64] = {};
    GetWindowText(box, text, sizeof(text));
    caption = text;
    EXPECT_EQ(GetActiveWindow(), box);
    // Enter is queued only after the checks, so the box is sure to be open while they run.
    SimulateKey(VK_RETURN);
    return 0;
  };
  EXPECT_EQ(MessageBox(owner, "ZeltoQuilla软件已经运行！", "警告", MB_OK | MB_ICONWARNING), IDOK);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(caption, "警告");
  EXPECT_FALSE(IsWindow(box));
  EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(MessageBoxTest, AClickOnTheButtonAndTheCloseBox) {
  Handlers()[WM_ENTERIDLE] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
    HWND box = reinterpret_cast<HWND>(l);
    RECT client;
    GetClientRect(box, &client);
    // The button is centred across the client area and its middle is 22 pixels above the bottom
    // edge. The point is turned into screen coordinates because SimulateClick expects them.
    POINT p{(client.left + client.right) / 2, client.bottom - 11 - 11};  // the single button
    ClientToScreen(box, &p);
    SimulateClick(p.x, p.y);
    return 0;
  };
  EXPECT_EQ(MessageBox(owner, "打印日营业统计图完成", "提示", MB_OK | MB_ICONINFORMATION), IDOK);

  Handlers()[WM_ENTERIDLE] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
    // Posted rather than sent, so the box handles it from its own loop after this handler has
    // returned. Closing the box this way counts as Cancel.
    PostMessage(reinterpret_cast<HWND>(l), WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
  };
  EXPECT_EQ(MessageBox(owner, "退出系统吗？", "提示", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
}

TEST_F(MessageBoxTest, LongTextWrapsIntoATallerBox) {
  RECT shortBox{}, longBox{};
  Handlers()[WM_ENTERIDLE] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
    // shortBox.right is 0 until the first box has been measured, so the first box fills shortBox
    // and the second longBox.
    GetWindowRect(reinterpret_cast<HWND>(l), shortBox.right ? &longBox : &shortBox);
    SimulateKey(VK_RETURN);
    return 0;
  };
  MessageBox(owner, "短", "提示", MB_OK);
  String text;
  for (int i = 0; i < 40; ++i) text += "钱箱没连接好，或者没有接打印机! ";
  MessageBox(owner, text.c_str(), "提示", MB_OK);
  EXPECT_GT(longBox.bottom - longBox.top, (shortBox.bottom - shortBox.top) + 40);
  EXPECT_LE(longBox.right - longBox.left, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(MessageBoxTest, EnglishButtonsKeepTheirMnemonics) {
  // Queued before the call; it matches only if the language id gives the No button an N mnemonic.
  SimulateKey('N');
  EXPECT_EQ(MessageBoxEx(owner, "Delete record?", "Confirm", MB_YESNO, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
            IDNO);
}

TEST_F(MessageBoxTest, CustomButtonsAndPosition) {
  MSGBOXBUTTON buttons[] = {{11, "全部(&A)"}, {12, "跳过(&S)"}, {13, "取消"}};
  MSGBOXCUSTOMPARAMS p;
  p.owner = owner;
  p.text = "复制文件";
  p.caption = "确认";
  p.buttons = buttons;
  p.buttonCount = 3;
  // The index counts from 0, so Enter takes the second button and returns its id, 12. Escape
  // returns cancelId, 13, which is the id of the third.
  p.defaultIndex = 1;
  p.cancelId = 13;
  p.x = 30;
  p.y = 40;
  RECT where{};
  Handlers()[WM_ENTERIDLE] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
    GetWindowRect(reinterpret_cast<HWND>(l), &where);
    SimulateKey(VK_RETURN);
    return 0;
  };
  EXPECT_EQ(MessageBoxCustom(&p), 12);
  EXPECT_EQ(where.left, 30);
  EXPECT_EQ(where.top, 40);
  // Without the handler nothing presses Enter, so the Escape queued next is the only answer.
  Handlers().erase(WM_ENTERIDLE);
  SimulateKey(VK_ESCAPE);
  EXPECT_EQ(MessageBoxCustom(&p), 13);
}

TEST_F(MessageBoxTest, PictureOfAChineseQuestionBox) {
  String file = String(QUILLA_TEST_TMP) + "/MessageBoxQuestion.png";
  Handlers()[WM_ENTERIDLE] = [&](HWND, WPARAM, LPARAM l) -> LRESULT {
    ComposeScreen();
    EXPECT_TRUE(SaveWindowPng(reinterpret_cast<HWND>(l), file));
    // An extra picture of the whole screen; only the window's picture is checked and read back.
    SaveScreenPng(String(QUILLA_TEST_TMP) + "/MessageBoxScreen.png");
    SimulateKey('N');
    return 0;
  };
  EXPECT_EQ(MessageBox(owner, "小票打印机没连接好，\r\n或者没有打印纸!\r\n准备好了按[是]再次打印,否则不打印。", "提示",
                       MB_YESNO | MB_ICONQUESTION),
            IDNO);
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(LoadPngPixels(file, &pixels, &w, &h));
  EXPECT_GT(w, 200);
  EXPECT_GT(h, 100);
}

// The end of the session (SIGTERM; a lost display ends it the same way)
// while a box is up and no window of the program turns it into a quit
// message (here the owner lets it pass): the box ends at once, unanswered
// (Cancel). In a process of its own, as the session ends there for good; a
// box that waited on would end that process by its alarm.
TEST_F(MessageBoxTest, TheEndOfTheSessionEndsABoxNoWindowTurnsIntoAQuit) {
  // The threadsafe style starts the test program again for the child, which goes through the
  // fixture's SetUp and so has its own owner window.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The timer fires inside the box's loop after 20 ms, removes itself and raises SIGTERM. Exit
  // code 0 stands for Cancel and 3 for any other answer. Death by the alarm is a signal rather
  // than an exit, so it fails the check too.
  EXPECT_EXIT(
      {
        alarm(60 * kCheckedBuildSlowdown);
        SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR Id, DWORD) {
          KillTimer(nullptr, Id);
          kill(getpid(), SIGTERM);
        });
        const int answer = MessageBox(owner, "退出系统吗？", "提示", MB_OKCANCEL | MB_ICONQUESTION);
        _exit(answer == IDCANCEL ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
