/*
 * Gives each test its own database file, opens queries on it, and feeds keyboard input and message
 * box answers to the code under test. SetUp names and empties the file, Run and Open work on it,
 * and TearDown frees the components before removing it. AnsweringBoxes and its hook procedure
 * AnswerBox share two globals, and the hook does nothing unless gBoxTexts points at a list.
 */
#include "TestTmpDir.h"
#include "GridATestSupport.h"

#include <cstdio>
#include <fstream>

#include "db/SqliteEngine.h"
#include "comctl/CommCtrl.h"
#include "vcl/Forms.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TListedQuery,
  Property("ControlType", &Self::ControlType, &Self::SetControlType),
  Property("PictureMasks", &Self::PictureMasks, &Self::SetPictureMasks))

TListedQuery::TListedQuery(TComponent* AOwner) : TADOQuery(AOwner) {}

void GridADbTest::SetUp() {
  InitApplication();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  Path = String(QUILLA_TEST_TMP) + "/" + info->test_suite_name() + "_" + info->name() + ".dat";
  std::remove(Path.c_str());
  { std::ofstream create(Path, std::ios::binary); }
  Owner = std::make_unique<TComponent>(nullptr);
}

void GridADbTest::Run(const String& sql) {
  // Once Open has made the connection, statements go through it; before that a separate handle is
  // opened and closed around this one call, so nothing holds the file afterwards.
  if (Conn) {
    Conn->Execute(sql);
    return;
  }
  TSqliteDatabase db;
  db.Open(Path, false);
  db.Run(sql, nullptr);
  db.Close();
}

TListedQuery* GridADbTest::Open(const String& select) {
  if (!Conn) {
    Conn = new TADOConnection(Owner.get());
    Conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=" + Path +
                              ";Mode=Share Deny None;Persist Security Info=False");
    Conn->LoginPrompt = false;
    Conn->Open();
  }
  auto* q = new TListedQuery(Owner.get());
  q->SetConnection(Conn);
  q->SQL()->SetText(select);
  q->Open();
  return q;
}

void GridADbTest::TearDown() {
  // Owner owns the connection and the queries, so Conn is just cleared, not deleted. The file goes
  // last, when the connection to it is gone.
  Owner.reset();
  Conn = nullptr;
  std::remove(Path.c_str());
}

namespace {

std::vector<String>* gBoxTexts = nullptr;
HWND gLastBox = nullptr;

BOOL CollectStatic(HWND Wnd, LPARAM Param) {
  char cls[32] = {};
  GetClassName(Wnd, cls, sizeof cls);
  char text[512] = {};
  GetWindowText(Wnd, text, sizeof text);
  if (SameText(cls, "Static") && text[0]) *reinterpret_cast<String*>(Param) += text;
  return TRUE;
}

LRESULT AnswerBox(int Code, WPARAM W, LPARAM L) {
  if ((Code == HCBT_ACTIVATE || Code == HCBT_SETFOCUS) && gBoxTexts) {
    // A focus event can name a button inside the box, so climb from child windows to the top
    // before looking at the class.
    HWND top = reinterpret_cast<HWND>(W);
    while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD) && GetParent(top)) top = GetParent(top);
    char cls[32] = {};
    if (top) GetClassName(top, cls, sizeof cls);
    if (top && String(cls) == "#32770") {
      String text;
      EnumChildWindows(top, CollectStatic, reinterpret_cast<LPARAM>(&text));
      // The first event of a box records its text and posts Enter, which waits in the queue until
      // the box runs its loop. Later events of the same box replace the text, in case it was not
      // complete at first.
      if (top != gLastBox) {
        gBoxTexts->push_back(text);
        gLastBox = top;
        PostMessage(top, WM_KEYDOWN, VK_RETURN, 0);
      } else if (!text.empty()) {
        gBoxTexts->back() = text;
      }
    }
  }
  return CallNextHookEx(nullptr, Code, W, L);
}

}  // namespace

void TypeOrPaste(const String& Text, bool Paste) {
  if (Paste) {
    SetClipboardText(Text);
    SimulateKey('V', SIM_CONTROL);
  } else {
    SimulateText(Text);
  }
}

std::vector<String> AnsweringBoxes(const std::function<void()>& f) {
  InitCommonControls();  // message boxes keep their text in a static child
  std::vector<String> texts;
  gBoxTexts = &texts;
  gLastBox = nullptr;
  HHOOK hook = SetWindowsHookEx(WH_CBT, AnswerBox, nullptr, GetCurrentThreadId());
  try {
    f();
  } catch (...) {
    // The hook and the pointer to the local list must go on this path too, or a later box would
    // write into a destroyed vector.
    UnhookWindowsHookEx(hook);
    gBoxTexts = nullptr;
    throw;
  }
  UnhookWindowsHookEx(hook);
  gBoxTexts = nullptr;
  return texts;
}
