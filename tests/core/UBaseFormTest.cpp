// The base windows: the error log file, the operation log rows, the
// application's error handler across freed windows, Enter moving the focus.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "../WaitLimit.h"
#include "CoreTestSupport.h"
#include "UBaseForm.h"
#include "UDBEditBaseForm.h"
#include "UDLLBaseForm.h"
#include "UIBaseForm.h"
#include "UPublicFunc.h"
#include "rtl/Gbk.h"
#include "rtl/Strings.h"
#include "vcl/StdCtrls.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

// Several passes, so that a message posted while another is being handled still gets its turn; the
// fixed count ends the pumping even if messages keep coming.
void Pump() {
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
}

// Decodes the file from GBK, so the lines compare directly with the Chinese literals in the tests.
std::vector<String> ReadLines(const String& file) {
  TStringList lines;
  lines.LoadFromFile(file, TEncoding::GBK);
  std::vector<String> out;
  for (int i = 0; i < lines.Count(); ++i) out.push_back(lines[i]);
  return out;
}

// The lines are numbered from "old 0", which lets the rotation test recognise the start of the old
// file.
void WriteLines(const String& file, int count) {
  TStringList lines;
  for (int i = 0; i < count; ++i) lines.Add("old " + std::to_string(i));
  lines.SaveToFile(file, TEncoding::GBK);
}

// Everything in the folder except Error.txt counts as rotated, so the folder has to be emptied
// before a case begins. The order of the result is the directory's own and means nothing.
std::vector<fs::path> RotatedFiles(const String& folder) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(folder))
    if (e.path().filename() != "Error.txt") out.push_back(e.path());
  return out;
}

// Raises from inside a handler, as a button click would.
void RaiseThroughApplication(const String& message) {
  try {
    throw Exception(message);
  } catch (...) {
    // HandleException is handed no exception, so the call has to stand inside the catch block,
    // where the one just thrown is still the current one.
    Application->HandleException(nullptr);
  }
}

}  // namespace

// Adds to the core fixture the log folder's path and a ready operator context. Tests that want
// operation log rows pass UIf to their window; the error log tests do without it.
class BaseFormTest : public CoreTest {
 protected:
  void SetUp() override {
    InitApplication();
    CoreTest::SetUp();
    // The path ends in a slash, so the tests append a file name to it directly.
    Log = Folder + "EventLog/";
    UIf.Connection = Db->ADOMainC;
    UIf.EMPID = "0001";
    UIf.EMPName = "Admin";
  }
  String Log;
  TUIf UIf;
};

TEST_F(BaseFormTest, ErrorLogEntriesStandNewestFirstAndInGbk) {
  fs::remove_all(Log);  // the folder itself is missing: it is created
  WriteErrorLog("收银", "first");
  auto lines = ReadLines(Log + "Error.txt");
  // An entry is two lines, the message and a line of stars. The newer entry goes on top, which
  // moves the first message from index 0 to index 2 below.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "收银 Error: first");
  // Fifteen stars open this line and nineteen close it, 34 together, so a length above 34 proves
  // that something stands between them.
  EXPECT_EQ(lines[1].substr(0, 15), "***************");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 19), "*******************");
  EXPECT_GT(lines[1].size(), 34u);  // the moment between the stars

  WriteErrorLog("登陆", "second");
  lines = ReadLines(Log + "Error.txt");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "登陆 Error: second");
  EXPECT_EQ(lines[2], "收银 Error: first");

  // The file is GBK, not UTF-8.
  std::ifstream in(Log + "Error.txt", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Two Chinese characters take four bytes in GBK, where UTF-8 would need six. Reading in binary
  // keeps the bytes as they are on disk.
  EXPECT_EQ(bytes.substr(0, 4), Utf8ToGbk("登陆"));
}

// A FIFO in the log's place: the error is said on standard error, nothing
// waits on the FIFO and nothing is thrown at the caller, which is often
// handling another error. Should the log wait on it after all, a writer
// ends the wait after the test's limit.
TEST_F(BaseFormTest, AFifoInTheLogsPlaceIsNotWaitedOn) {
  fs::remove_all(Log);
  fs::create_directories(Log);
  TPlantedFifo fifo(Log + "Error.txt");
  ASSERT_TRUE(fifo.Made);
  // The capture has to start before the call and be fetched right after it, since the message on
  // standard error is the only trace of the entry here.
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(WriteErrorLog("收银", "保存失败"));
  const std::string said = testing::internal::GetCapturedStderr();
  fifo.Over();
  EXPECT_NE(said.find("不是普通文件"), std::string::npos) << said;
  EXPECT_NE(said.find("收银 Error: 保存失败"), std::string::npos) << said;
}

TEST_F(BaseFormTest, ErrorLogRotatesAtFiveThousandLines) {
  struct Case {
    int before;
    bool rotated;
    size_t after;
  };
  // The limit is tested against the lines already there, before the new entry is added: 4999 lines
  // grow to 5001 in place, while 5000 are set aside and a new file starts with the entry's 2
  // lines.
  for (Case c : {Case{4999, false, 5001}, Case{5000, true, 2}, Case{6000, true, 2}}) {
    // Each case starts from an empty folder; a file rotated by the case before would otherwise be
    // counted again.
    fs::remove_all(Log);
    fs::create_directories(Log);
    WriteLines(Log + "Error.txt", c.before);
    WriteErrorLog("窗口", "boom");
    EXPECT_EQ(ReadLines(Log + "Error.txt").size(), c.after) << c.before;
    auto rotated = RotatedFiles(Log);
    ASSERT_EQ(rotated.size(), c.rotated ? 1u : 0u) << c.before;
    if (c.rotated) {
      const String name = rotated[0].filename().string();
      // The digits depend on the moment of rotation, so only the length, 19 characters, and the
      // prefix are compared.
      EXPECT_EQ(name.size(), String("Error2612120338.txt").size()) << name;
      EXPECT_EQ(name.substr(0, 5), "Error");
      // The old file is kept whole and in its order: all its lines are there and "old 0" is still
      // the first.
      EXPECT_EQ(ReadLines(rotated[0].string()).size(), static_cast<size_t>(c.before));
      EXPECT_EQ(ReadLines(rotated[0].string())[0], "old 0");
    }
  }
}

TEST_F(BaseFormTest, FormLoadsItsFrameActionsAndMenu) {
  auto* f = new TDBEditBaseForm(nullptr);
  ASSERT_NE(f->suBaseForm, nullptr);
  ASSERT_NE(f->atClose, nullptr);
  EXPECT_EQ(f->atOK->Caption(), "确定(F5)");
  EXPECT_EQ(f->atOK->ShortCut(), VK_F5);
  EXPECT_EQ(f->atClose->ShortCut(), VK_F4);
  // The button is tied to the action itself, so the caption, the shortcut and the handler are kept
  // in one place, atOK.
  EXPECT_EQ(f->btOK->Action(), f->atOK);
  EXPECT_EQ(f->btClose->Caption(), "关闭(F4)");
  EXPECT_EQ(f->N1->Action(), f->atClose);
  EXPECT_TRUE(f->KeyPreview);
  EXPECT_EQ(f->suBaseForm->GetTitleBarButtons()->Items(0)->ControlBoxMenu(), f->SysLeftPopu);
  EXPECT_EQ(f->Font()->Size(), 10);
  delete f;
}

TEST_F(BaseFormTest, ShowAndCloseWriteOperationLogRows) {
  const int before = Count("PubSystemLog");
  auto* f = new TDLLBaseForm(nullptr);
  f->suBaseForm->SetCaption("测试窗口");
  // The context has to be set before Show, because the opening row already carries the operator's
  // number and name.
  f->SetUIf(UIf);
  f->Show();
  Pump();
  SimulateKey(VK_F4);  // atClose
  Pump();
  EXPECT_FALSE(f->Visible());
  ASSERT_EQ(Count("PubSystemLog"), before + 2);
  // Newest row first, so the closing row is read before the opening one.
  auto q = Query("select Remarks, EMPID, EMPName, Tag, SysID, FrontID from PubSystemLog order by LogIndex desc");
  EXPECT_EQ(q->FieldByName("Remarks")->AsString(), "关闭:测试窗口");
  EXPECT_EQ(q->FieldByName("FrontID")->AsString(), "01") << "the counter's number of the staged options file";
  EXPECT_EQ(q->FieldByName("EMPID")->AsString(), "0001");
  EXPECT_EQ(q->FieldByName("EMPName")->AsString(), "Admin");
  EXPECT_EQ(q->FieldByName("Tag")->AsInteger(), 88800101);
  EXPECT_EQ(q->FieldByName("SysID")->AsInteger(), 7);
  q->Next();
  EXPECT_EQ(q->FieldByName("Remarks")->AsString(), "打开:测试窗口");
  delete f;

  // Without a context the rows are dropped silently.
  auto* g = new TBaseForm(nullptr);
  g->Show();
  Pump();
  g->Close();
  Pump();
  EXPECT_EQ(Count("PubSystemLog"), before + 2);
  delete g;
}

TEST_F(BaseFormTest, ErrorHandlerNeverRefersToAFreedWindow) {
  Application->SetTitle("Harvo");
  auto* first = new TBaseForm(nullptr);
  first->SetCaption("第一");
  auto* second = new TIBaseForm(nullptr);
  second->SetCaption("第二");

  RaiseThroughApplication("a");
  // With both windows alive the later one names the entry. Once it is freed the earlier one does,
  // and with no window left the application's title is used.
  EXPECT_EQ(ReadLines(Log + "Error.txt")[0], "第二 Error: a");
  delete second;
  RaiseThroughApplication("b");
  EXPECT_EQ(ReadLines(Log + "Error.txt")[0], "第一 Error: b");
  delete first;
  RaiseThroughApplication("c");
  EXPECT_EQ(ReadLines(Log + "Error.txt")[0], "Harvo Error: c");
  // Three errors of two lines each, so each was written exactly once.
  EXPECT_EQ(ReadLines(Log + "Error.txt").size(), 6u);
}

TEST_F(BaseFormTest, EnterMovesTheFocusInTabOrder) {
  auto* f = new TDBEditBaseForm(nullptr);
  auto* a = new TEdit(f);
  a->SetParent(f->suBaseForm);
  a->SetBounds(20, 60, 100, 21);
  a->SetTabOrder(0);
  auto* b = new TEdit(f);
  b->SetParent(f->suBaseForm);
  b->SetBounds(20, 90, 100, 21);
  b->SetTabOrder(1);
  f->Show();
  Pump();
  a->SetFocus();
  Pump();
  // Confirms the starting point, so that the check after Enter shows a real move from the first
  // edit to the second.
  ASSERT_EQ(f->ActiveControl(), a);
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_EQ(f->ActiveControl(), b);
  delete f;
}

namespace {
struct TThrower : TObject {
  // Has the signature of a notify event, so it can be bound to an action's OnExecute.
  void Raise(TObject*) { throw Exception("账单已结"); }
};
}  // namespace

TEST_F(BaseFormTest, AnErrorInAHandlerIsLoggedAndNotShown) {
  auto* f = new TDBEditBaseForm(nullptr);
  f->SetCaption("结账");
  TThrower thrower;
  f->atOK->OnExecute = TNotifyEvent(&thrower, &TThrower::Raise);
  f->Show();
  Pump();
  int activations = 0;
  // A hook procedure must be a plain function pointer, so the lambda can capture nothing; it
  // reaches the test's local count through this static pointer.
  static int* counter = nullptr;
  counter = &activations;
  HHOOK hook = SetWindowsHookEx(
      WH_CBT,
      [](int code, WPARAM w, LPARAM l) -> LRESULT {
        char cls[32] = {};
        // "#32770" is the window class of standard dialogs, message boxes included; other windows
        // being activated are not counted.
        if (code == HCBT_ACTIVATE && GetClassName(reinterpret_cast<HWND>(w), cls, sizeof(cls)) &&
            String(cls) == "#32770") {
          ++*counter;
          SimulateKey(VK_RETURN);  // closes the box the handler should never show
        }
        return CallNextHookEx(nullptr, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  SimulateKey(VK_F5);
  // As the application's message loop runs them: what escapes a message goes
  // to the application's handler.
  for (int i = 0; i < 5; ++i) {
    try {
      Application->ProcessMessages();
    } catch (...) {
      Application->HandleException(Application);
    }
  }
  // The hook goes before the test returns, since the pointer it uses leads to a local variable.
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(activations, 0);
  auto lines = ReadLines(Log + "Error.txt");
  // One entry only: an error handled twice would leave four lines.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "结账 Error: 账单已结");
  delete f;
}
