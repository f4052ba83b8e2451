// The application object, the screen, timers and application events.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../../WaitLimit.h"

#include "ControlsTestUtil.h"
#include "classes/Thread.h"
#include "db/DB.h"
#include "vcl/AppEvnts.h"
#include "vcl/Timer.h"

namespace {

// Pumps until Done() or a deadline; false on the deadline.
template <class F>
bool PumpUntil(F Done, int Ms = kWaitLimitMs) {
  // With a condition that stays false this serves as a timed pump: some tests below pass one and
  // ignore the result, to show that nothing more happens in that time.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

struct TCounter : TObject {
  int Ticks = 0;
  std::vector<String> Log;
  void OneShot(TObject* Sender) {
    ++Ticks;
    static_cast<TTimer*>(Sender)->SetEnabled(false);
  }
  void Tick(TObject*) { ++Ticks; }
  void Caught(TObject*, Exception* E) { Log.push_back("events " + E->Message); }
  void Synced() { Log.push_back(GetCurrentThreadId() == MainThreadId ? "main" : "other"); }
  DWORD MainThreadId = 0;
};

}  // namespace

TEST(App, TimerMadeOneShotInItsHandler) {
  InitApplication();
  TCounter counter;
  TTimer timer(nullptr);
  timer.SetInterval(10);
  timer.OnTimer = TNotifyEvent(&counter, &TCounter::OneShot);
  timer.SetEnabled(false);
  timer.SetEnabled(true);
  ASSERT_TRUE(PumpUntil([&] { return counter.Ticks > 0; }));
  // 60 ms is six intervals of 10 ms, enough for a timer that is still running to tick again.
  PumpUntil([] { return false; }, 60);
  EXPECT_EQ(counter.Ticks, 1);
  EXPECT_FALSE(timer.Enabled());
  // Interval 0 never fires.
  timer.SetInterval(0);
  timer.SetEnabled(true);
  PumpUntil([] { return false; }, 40);
  EXPECT_EQ(counter.Ticks, 1);
}

TEST(App, ApplicationEventsSeeExceptionsAndShowingNeedsNoHandler) {
  InitApplication();
  TCounter counter;
  {
    TApplicationEvents events(nullptr);
    events.OnException = TExceptionEvent(&counter, &TCounter::Caught);
    try {
      throw EDatabaseError("Field 'Name' must have a value");
    } catch (...) {
      // Called inside the catch block, because HandleException is given no exception and has to
      // take the one being handled.
      Application->HandleException(nullptr);
    }
    // EAbort is silent.
    try {
      throw EAbort("");
    } catch (...) {
      Application->HandleException(nullptr);
    }
  }
  // A single entry proves both halves: the database error reached the handler and EAbort did not.
  EXPECT_EQ(counter.Log, (std::vector<String>{"events Field 'Name' must have a value"}));
}

TEST(App, SynchronizeRunsOnTheUiThreadWhileItPumps) {
  InitApplication();
  TCounter counter;
  counter.MainThreadId = GetCurrentThreadId();
  std::thread worker([&] { TThread::Synchronize(nullptr, TThreadMethod(&counter, &TCounter::Synced)); });
  bool done = PumpUntil([&] { return !counter.Log.empty(); });
  // Joined only after pumping: the worker sits in Synchronize until this thread runs Synced, so
  // joining first would block both. The ASSERT waits until after the join, as leaving the test
  // with a joinable std::thread ends the program.
  worker.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(counter.Log, (std::vector<String>{"main"}));
}

TEST(App, ScreenKnowsFormsCursorsAndMetrics) {
  InitApplication();
  // Counts are compared with this starting value, so forms that already exist do not matter.
  int before = Screen->FormCount();
  auto* form = new TCodeForm(nullptr);
  EXPECT_EQ(Screen->FormCount(), before + 1);
  EXPECT_EQ(Screen->PixelsPerInch(), 96);
  EXPECT_GT(Screen->Width(), 0);
  TRect work = Screen->WorkAreaRect();
  EXPECT_LE(work.right - work.left, Screen->Width());
  EXPECT_NE(Screen->Cursors(crHourGlass), nullptr);
  HCURSOR mine = LoadCursor(nullptr, IDC_HAND);
  Screen->SetCursors(5, mine);
  EXPECT_EQ(Screen->Cursors(5), mine);
  // A released form goes once the messages are handled.
  form->Show();
  Pump();
  form->Release();
  // Release leaves the form alive until messages are handled, so it is still counted here; after
  // the next Pump the pointer is dead.
  EXPECT_EQ(Screen->FormCount(), before + 1);
  Pump();
  EXPECT_EQ(Screen->FormCount(), before);
}

TEST(App, FormPositionsAndBorderStyles) {
  InitApplication();
  TCodeForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  form.SetPosition(poScreenCenter);
  form.SetBorderStyle(bsDialog);
  form.SetFormStyle(fsStayOnTop);
  form.Show();
  Pump();
  TRect work = Screen->WorkAreaRect();
  // Centred in the work area, not the screen: in an area 1000 wide starting at 0, the left edge is
  // (1000 - 200) / 2 = 400.
  EXPECT_EQ(form.Left(), work.left + (work.right - work.left - 200) / 2);
  EXPECT_EQ(form.Top(), work.top + (work.bottom - work.top - 100) / 2);
  LONG style = GetWindowLong(form.Handle(), GWL_STYLE);
  LONG ex = GetWindowLong(form.Handle(), GWL_EXSTYLE);
  EXPECT_TRUE(style & static_cast<LONG>(WS_CAPTION));
  EXPECT_FALSE(style & static_cast<LONG>(WS_THICKFRAME));
  EXPECT_FALSE(style & static_cast<LONG>(WS_MINIMIZEBOX));
  EXPECT_TRUE(ex & static_cast<LONG>(WS_EX_TOPMOST));
  EXPECT_TRUE(ex & static_cast<LONG>(WS_EX_DLGMODALFRAME));
  form.SetWindowState(wsMaximized);
  Pump();
  EXPECT_TRUE(IsZoomed(form.Handle()));
  form.Hide();
}

namespace {

class THintProbe : public TGraphicControl {
  QUILLA_CLASS(THintProbe, TGraphicControl)
 public:
  explicit THintProbe(TComponent* AOwner) : TGraphicControl(AOwner) {}
  int Enter = 0, Leave = 0, HintShow = 0;
  String Shown;
  void WndProc(TMessage& Message) override {
    // Only messages with LParam 0 count, so an enter or leave that arrives with another value does
    // not disturb the totals.
    if (Message.Msg == CM_MOUSEENTER && Message.LParam == 0) ++Enter;
    if (Message.Msg == CM_MOUSELEAVE && Message.LParam == 0) ++Leave;
    if (Message.Msg == CM_HINTSHOW) {
      ++HintShow;
      Shown = reinterpret_cast<THintInfo*>(Message.LParam)->HintStr;
    }
    TGraphicControl::WndProc(Message);
  }
};

struct THintLog : TObject {
  std::vector<String> Hints;
  void OnHint(TObject*) { Hints.push_back(Application->Hint()); }
};

}  // namespace

QUILLA_IMPLEMENT_CLASS(THintProbe)

TEST(App, MouseEnterLeaveAndHints) {
  InitApplication();
  THintLog log;
  Application->OnHint = TNotifyEvent(&log, &THintLog::OnHint);
  // A pause of 1 instead of 500 lets the hint appear soon after the mouse arrives.
  Application->HintPause = 1;
  TCodeForm form(nullptr);
  form.SetBounds(100, 100, 300, 200);
  auto* probe = new THintProbe(&form);
  probe->SetBounds(20, 20, 80, 40);
  // The part before the bar is the pop-up text; the part after it goes to Application->Hint, as
  // the checks on Shown and Hints tell.
  probe->SetHint("Save|Saves the order");
  probe->SetShowHint(true);
  probe->SetParent(&form);
  form.Show();
  Pump();
  POINT in = CenterOf(probe);
  SimulateMouseMove(in.x, in.y);
  ASSERT_TRUE(PumpUntil([&] { return probe->HintShow > 0; }));
  EXPECT_EQ(probe->Enter, 1);
  EXPECT_EQ(probe->Shown, "Save");
  // These are probe coordinates: 200,120 lies outside its 80 by 40 area and, with the probe at
  // 20,20, is 220,140 in the form.
  POINT out = probe->ClientToScreen(Point(200, 120));
  SimulateMouseMove(out.x, out.y);
  Pump();
  EXPECT_EQ(probe->Leave, 1);
  EXPECT_EQ(log.Hints, (std::vector<String>{"Saves the order", ""}));
  // Application outlives the test and log does not, so the handler must be detached; the pause is
  // global too and is raised from 1 for later tests.
  Application->OnHint = TNotifyEvent();
  Application->HintPause = 500;
  form.Hide();
}

TEST(App, RequiredFieldFocusesItsControl) {
  InitApplication();
  TCodeForm form(nullptr);
  form.SetBounds(50, 50, 300, 200);
  auto* first = form.AddEdit(&form, 8, 8, "first");
  auto* second = form.AddEdit(&form, 8, 40, "second");
  form.Show();
  Pump();
  ASSERT_TRUE(first->Focused());
  ASSERT_NE(DBFocusControlProc, nullptr);
  EXPECT_TRUE(DBFocusControlProc(second));
  EXPECT_TRUE(second->Focused());
  second->SetEnabled(false);
  // Returns false when the control cannot take the focus, here because it is disabled.
  EXPECT_FALSE(DBFocusControlProc(second));
  form.Hide();
}

TEST(App, ScrollBoxScrollsAChildIntoView) {
  InitApplication();
  TCodeForm form(nullptr);
  form.SetBounds(50, 50, 300, 300);
  auto* box = new TScrollBox(&form);
  box->SetBorderStyle(bsNone);
  box->SetBounds(0, 0, 120, 100);
  box->SetParent(&form);
  auto* far = form.AddEdit(box, 10, 250, "far");
  form.Show();
  Pump();
  EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
  box->ScrollInView(far);
  EXPECT_GE(far->Top(), 0);
  EXPECT_LE(far->Top() + far->Height(), box->ClientHeight());
  // The box scrolls just far enough to show the lower edge: 250 + 21 = 271 is the bottom of the
  // edit, so a client height of 100 gives position 171.
  EXPECT_EQ(box->VertScrollBar()->Position(), 250 + 21 - box->ClientHeight());
  form.Hide();
}

TEST(App, OwnerFormCenterPlacesTheFormOverItsOwner) {
  InitApplication();
  TCodeForm owner(nullptr);
  owner.SetBounds(100, 100, 400, 300);
  owner.Show();
  Pump();
  auto* child = new TCodeForm(&owner);
  child->SetBounds(0, 0, 200, 100);
  child->SetPosition(poOwnerFormCenter);
  child->Show();
  Pump();
  // Left is 100 + (400 - 200) / 2 = 200 and top 100 + (300 - 100) / 2 = 200; adding the size, 200
  // by 100, gives right 400 and bottom 300.
  EXPECT_EQ(child->BoundsRect(), Rect(200, 200, 400, 300));
  // poDesigned keeps the bounds given.
  child->Hide();
  child->SetPosition(poDesigned);
  child->SetBounds(7, 9, 200, 100);
  child->Show();
  Pump();
  EXPECT_EQ(child->Left(), 7);
  EXPECT_EQ(child->Top(), 9);
  child->Hide();
  owner.Hide();
}
