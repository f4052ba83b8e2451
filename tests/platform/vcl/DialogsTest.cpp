/*
 * Runs message boxes modally and answers them with injected keys. Keys are either queued before
 * the box opens or injected from a hook that the owner window calls when the box reports itself
 * idle, which is also when its caption and place can be read. The fixture makes the owner the
 * active window and holds a wait limit while a test runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../../ModalWaitLimit.h"
#include "vcl/Dialogs.h"
#include "win/Simulate.h"

namespace {

// The stored lambdas refer to locals of a test body, so TearDown clears this before it destroys
// the owner.
std::function<void(HWND box)> gOnIdle;

// The window that owns the dialogs: it sees them go idle.
LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ENTERIDLE && wParam == MSGF_MESSAGEBOX && gOnIdle) gOnIdle(reinterpret_cast<HWND>(lParam));
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

String TextOf(HWND h) {
  char buffer[128] = {};
  GetWindowText(h, buffer, sizeof(buffer));
  return buffer;
}

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    static bool registered = false;
    // The fixture is set up anew for each test, but a window class name can be registered just
    // once, hence the static flag.
    if (!registered) {
      registered = true;
      WNDCLASS wc;
      wc.lpfnWndProc = OwnerProc;
      wc.lpszClassName = "DialogOwner";
      RegisterClass(&wc);
    }
    owner = CreateWindowEx(0, "DialogOwner", "主窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 400, 300, nullptr,
                           nullptr, nullptr, nullptr);
    // The tests pass no owner to MessageDlg; they rely on the box taking the active window,
    // disabling it and sending it WM_ENTERIDLE.
    SetActiveWindow(owner);
    Limit = std::make_unique<TModalWaitLimit>("the boxes of this test to be answered");
  }
  void TearDown() override {
    Limit.reset();
    gOnIdle = nullptr;
    // The language is global and the captions test leaves it English, while other tests expect
    // Chinese captions.
    MsgDlgLanguage = mlChinese;
    DestroyWindow(owner);
  }
  HWND owner = nullptr;
  std::unique_ptr<TModalWaitLimit> Limit;
};

struct DlgCase {
  const char* name;
  TMsgDlgType type;
  TMsgDlgButtons buttons;
  std::vector<BYTE> keys;
  int expected;
};

TEST_F(DialogsTest, ButtonSetsAnswerTheKeys) {
  const DlgCase cases[] = {
      {"Yes/No: Y", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, {'Y'}, mrYes},
      {"Yes/No: Enter takes Yes", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, {VK_RETURN}, mrYes},
      {"Yes/No: Escape is No", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, {VK_ESCAPE}, mrNo},
      {"OK/Cancel: Escape", mtWarning, mbOKCancel, {VK_ESCAPE}, mrCancel},
      {"OK/Cancel: Enter", mtWarning, mbOKCancel, {VK_RETURN}, mrOk},
      {"Yes/No/Cancel: N", mtInformation, mbYesNoCancel, {'N'}, mrNo},
      {"Abort/Retry/Ignore: Escape ignored", mtError, mbAbortRetryIgnore, {VK_ESCAPE, VK_TAB, VK_RETURN}, mrRetry},
      {"OK alone: Escape", mtError, TMsgDlgButtons{mbOK}, {VK_ESCAPE}, mrOk},
      {"no buttons at all still closes", mtCustom, TMsgDlgButtons{}, {VK_RETURN}, mrOk},
  };
  // In the Abort/Retry/Ignore row Escape does nothing, Tab moves from Abort to Retry and Enter
  // presses it, which gives mrRetry.
  for (const DlgCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Queued first, because MessageDlg does not return until the box is answered.
    for (BYTE k : c.keys) SimulateKey(k);
    EXPECT_EQ(MessageDlg("删除之后将不能恢复，真的要删除！", c.type, c.buttons, 0), c.expected);
  }
}

TEST_F(DialogsTest, CaptionsAreChineseUnlessEnglishIsAsked) {
  std::vector<String> captions;
  // Seven boxes must give seven captions, so the hook has to run once per box; its Enter closes
  // the box it was called for.
  gOnIdle = [&](HWND box) {
    captions.push_back(TextOf(box));
    EXPECT_FALSE(IsWindowEnabled(owner));
    SimulateKey(VK_RETURN);
  };
  MessageDlg("x", mtWarning, TMsgDlgButtons{mbOK}, 0);
  MessageDlg("x", mtError, TMsgDlgButtons{mbOK}, 0);
  MessageDlg("x", mtInformation, TMsgDlgButtons{mbOK}, 0);
  MessageDlg("x", mtConfirmation, TMsgDlgButtons{mbOK}, 0);
  // The language argument wins over MsgDlgLanguage, which is still Chinese here.
  MessageDlg("Delete record?", mtConfirmation, mbOKCancel, 0, mlEnglish);
  MsgDlgLanguage = mlEnglish;
  MessageDlg("No lookup table specified!", mtWarning, TMsgDlgButtons{mbOK}, 0);
  Application->SetTitle("快餐");
  ShowMessage("完成");
  EXPECT_EQ(captions, (std::vector<String>{"警告", "错误", "信息", "确认", "Confirm", "Warning", "快餐"}));
  EXPECT_EQ(MsgDlgButtonCaption(mbYes, mlChinese), "是(&Y)");
  EXPECT_EQ(MsgDlgButtonCaption(mbNo, mlEnglish), "&No");
  EXPECT_EQ(MsgDlgButtonCaption(mbOK, mlChinese), "确定");
  EXPECT_EQ(MsgDlgButtonCaption(mbCancel, mlChinese), "取消");
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogsTest, PositionedDialogAndTheDialogAsAForm) {
  // Filled while the box is open; its window cannot be measured after the call returns.
  RECT where{};
  gOnIdle = [&](HWND box) {
    GetWindowRect(box, &where);
    SimulateKey('N');
  };
  EXPECT_EQ(MessageDlgPos("确定结账吗？", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0, 25, 35), mrNo);
  EXPECT_EQ(where.left, 25);
  EXPECT_EQ(where.top, 35);

  String caption;
  gOnIdle = [&](HWND box) {
    caption = TextOf(box);
    SimulateKey(VK_ESCAPE);
  };
  std::unique_ptr<TForm> dialog(CreateMessageDialog("没有打印内容！", mtWarning, mbOKCancel));
  EXPECT_EQ(dialog->Caption(), "警告");
  dialog->SetCaption("打印");
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_EQ(dialog->ModalResult(), mrCancel);
  EXPECT_EQ(caption, "打印");
}

}  // namespace
