/*
 * Drives the program's windows in end-to-end tests through injected keys and records what they
 * show. SetUp starts a time limit thread, then installs thread hooks and an idle handler; TearDown
 * takes them down again, the time limit last. The hooks note message boxes in the static list
 * behind Boxes(), let a living TAnswerWhenShown answer them, and fail the test over a box left
 * unanswered. Keys are queued first and take effect when messages are pumped, so helpers press and
 * then call Pump. The rest prepares orders, operators, vouchers and refused writes in the
 * database, and reads printed PDFs back as text.
 */
#include "TestTmpDir.h"
#include "CheckedBuild.h"
#include "PosTestSupport.h"

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <filesystem>

#include "IdleScript.h"
#include "TestEngine.h"
#include "../WaitLimit.h"
#include "skin/SUICheckBox.h"
#include "UDatabaseServer.h"
#include "UOthCheckOutForm.h"
#include "vcl/AppEvnts.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "comctl/CommCtrl.h"
#include "db/JetSql.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace {

// Joins the non-empty static texts below a box into the String that Param points to, one per line,
// in the order they are enumerated. TRUE keeps the enumeration going; FALSE would stop it at the
// first child.
BOOL CollectStatic(HWND Wnd, LPARAM Param) {
  char cls[32] = {};
  GetClassName(Wnd, cls, sizeof(cls));
  if (SameText(cls, "Static")) {
    String text = PosTest::WindowText(Wnd);
    if (!text.empty()) {
      auto* out = reinterpret_cast<String*>(Param);
      if (!out->empty()) *out += "\n";
      *out += text;
    }
  }
  return TRUE;
}

// Records each message box when it takes the focus (its parts exist then).
HWND LastBox = nullptr;
// One box raises several of these events, first on activation and then as the focus moves to a
// button inside it. The first event adds a record; later ones for the same top window replace it,
// because the static child may not have held its text yet.
LRESULT BoxWatcher(int Code, WPARAM W, LPARAM L) {
  if (Code == HCBT_ACTIVATE || Code == HCBT_SETFOCUS) {
    HWND wnd = reinterpret_cast<HWND>(W);
    // The focus usually goes to a child such as a button, so climb to the window that is no child
    // before testing the class; "#32770" is the system's dialog class.
    HWND top = wnd;
    while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD) && GetParent(top)) top = GetParent(top);
    char cls[32] = {};
    if (top) GetClassName(top, cls, sizeof(cls));
    if (top && String(cls) == "#32770") {
      TShownBox box;
      box.Caption = PosTest::WindowText(top);
      EnumChildWindows(top, CollectStatic, reinterpret_cast<LPARAM>(&box.Text));
      auto& boxes = PosTest::Boxes();
      // The empty check matters when a test clears Boxes() while the same box is still up: back()
      // below would have nothing to refer to.
      if (top != LastBox || boxes.empty()) {
        if (HWND watched = PosTest::WatchedWindow()) box.Watched = PosTest::WindowText(watched);
        boxes.push_back(box);
        LastBox = top;
      } else if (!box.Text.empty()) {
        // Keeps the watched text of the moment the box came up, even if that window has changed
        // since.
        box.Watched = boxes.back().Watched;
        boxes.back() = box;
      }
    }
  }
  return CallNextHookEx(nullptr, Code, W, L);
}

// A message box waits for input: one that finds nothing left in the queue
// (its loop goes idle) is one the test did not expect, since nothing it
// queued answers it and nothing else will. The test fails there, naming the
// box, and the box goes as if closed unanswered, so that the test ends now
// instead of at its time limit.
LRESULT UnansweredBoxWatcher(int Code, WPARAM W, LPARAM L) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(L);
  // L points to a CWPSTRUCT for HC_ACTION, so the code is tested before the message is read.
  // WM_ENTERIDLE goes to the box's owner and carries the box itself in lParam.
  if (Code == HC_ACTION && call->message == WM_ENTERIDLE && call->wParam == MSGF_MESSAGEBOX) {
    HWND box = reinterpret_cast<HWND>(call->lParam);
    String text;
    EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&text));
    ADD_FAILURE() << "A message box came up that nothing answers: " << PosTest::WindowText(box) << "|" << text;
    DestroyWindow(box);
  }
  return CallNextHookEx(nullptr, Code, W, L);
}

}  // namespace

// A window of the program waits for input in its own loop as a message box
// does: one whose loop goes idle with nothing left in the queue, while no
// idle script drives it, is one that a step left open (a refused OK, say)
// and that nothing queued will close. The test fails there, naming the
// window's caption, and the window is closed as if cancelled, so that the
// test goes on to its end instead of waiting for its time limit.
class TUnansweredFormWatcher : public TObject {
 public:
  void Idle(TObject*, bool&) {
    // A handler in OnIdle may still close the window in its next step, so the window is left to
    // it.
    if (Application->OnIdle) return;
    TCustomForm* form = WaitingModalForm();
    if (!form) {
      FLast = nullptr;
      return;
    }
    ADD_FAILURE() << "A window was left open that nothing closes: " << form->Caption();
    // The same form found waiting four times in a row ends the program: the first time sets FTimes
    // to 1, the second and third raise it to 2 and 3, each asking for a cancel, and the fourth
    // makes it 4. An idle moment without a waiting form clears FLast, so the count starts again.
    if (form == FLast && ++FTimes > 3) {
      // Its close is refused each time: the test cannot go on.
      std::fprintf(stderr, "The window %s refuses to close; the test ends here\n", form->Caption().c_str());
      std::fflush(stderr);
      // _Exit runs no destructors and need not flush streams, hence the fflush before it. A normal
      // exit could get stuck on the window that is still open.
      std::_Exit(3);
    }
    if (form != FLast) FTimes = 1;
    FLast = form;
    // Setting the result ends the form's modal loop with mrCancel, unless the form refuses to
    // close.
    form->SetModalResult(mrCancel);
  }

 private:
  TCustomForm* FLast = nullptr;
  int FTimes = 0;
};

namespace {
// Head of the chain of living answers, linked outwards through FOuter. Hook searches it from the
// innermost, so an answer made later goes before an earlier one whose text also matches.
TAnswerWhenShown* InnermostAnswer = nullptr;
}  // namespace

// The outermost answer hooks the boxes for all of them.
TAnswerWhenShown::TAnswerWhenShown(String Text, String Keys, bool Repeat)
    : FText(std::move(Text)), FKeys(std::move(Keys)), FRepeat(Repeat) {
  FOuter = InnermostAnswer;
  InnermostAnswer = this;
  // One shared hook is enough, as Hook walks the whole chain itself. It is installed after the
  // hooks of SetUp and is therefore called before them.
  FHook = FOuter ? FOuter->FHook : SetWindowsHookEx(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
}

// Answers must go in the reverse order of their making, as nested scopes do: the outermost removes
// the hook that the inner ones share, and each puts its own FOuter back as the head.
TAnswerWhenShown::~TAnswerWhenShown() {
  if (!FOuter) UnhookWindowsHookEx(FHook);
  InnermostAnswer = FOuter;
}

LRESULT TAnswerWhenShown::Hook(int Code, WPARAM W, LPARAM L) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(L);
  if (Code == HC_ACTION && call->message == WM_ENTERIDLE && call->wParam == MSGF_MESSAGEBOX) {
    HWND box = reinterpret_cast<HWND>(call->lParam);
    String text;
    EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&text));
    for (TAnswerWhenShown* a = InnermostAnswer; a; a = a->FOuter) {
      if (text.find(a->FText) == String::npos) continue;
      // This box has its key already. Going idle again must neither use up the next key nor count
      // as unanswered.
      if (a->FLastBox == box) return 0;
      // With the keys "YN" the first matching box takes Y (next is 0) and the second N (next is
      // 1). A third finds next at 2, not below the size 2, so it breaks out and reaches
      // UnansweredBoxWatcher, which fails the test. A repeating answer stays at index 0.
      const std::size_t next = a->FRepeat ? 0 : static_cast<std::size_t>(a->FAnswered);
      if (next >= a->FKeys.size()) break;  // more boxes than answers
      // Both are noted before FBefore runs: if that callback pumps messages and the box goes idle
      // again, the nested call stops at the FLastBox test instead of answering twice.
      a->FLastBox = box;
      ++a->FAnswered;
      if (a->FBefore) a->FBefore();
      SimulateKey(static_cast<BYTE>(a->FKeys[next]));
      // Returning without CallNextHookEx keeps the event from UnansweredBoxWatcher, which would
      // otherwise fail the test and destroy the box before its key arrives.
      return 0;
    }
  }
  return InnermostAnswer ? CallNextHookEx(InnermostAnswer->FHook, Code, W, L) : 0;
}

// Looks at the components Owner owns directly, not at those owned by them in turn. A null Owner
// gives an empty map.
std::map<String, bool> PosTest::CheckBoxStates(TComponent* Owner) {
  std::map<String, bool> states;
  for (int i = 0; Owner && i < Owner->ComponentCount(); ++i)
    if (auto* box = dynamic_cast<TsuiCheckBox*>(Owner->Components(i))) states[box->Name()] = box->Checked();
  return states;
}

// The list is static because the hook is a plain function with no fixture at hand. It thus
// outlives a single test, and SetUp empties it.
std::vector<TShownBox>& PosTest::Boxes() {
  static std::vector<TShownBox> boxes;
  return boxes;
}

std::vector<String> PosTest::BoxTexts() {
  std::vector<String> out;
  for (const TShownBox& b : Boxes()) {
    String text;
    // Dropping '\r' lets a test compare against plain '\n': a box "Info" with the text "A\r\nB"
    // comes out as "Info|A\nB".
    for (char c : b.Text)
      if (c != '\r') text += c;
    out.push_back(b.Caption + "|" + text);
  }
  return out;
}

// Answers a reference so that a test can assign the handle; BoxWatcher reads it when a new box
// comes up.
HWND& PosTest::WatchedWindow() {
  static HWND watched = nullptr;
  return watched;
}

namespace {

// Each end-to-end test has five minutes (a loaded two-core machine may need
// several): one stuck in a modal loop nobody ends ends the program, naming
// itself, instead of running to the suite's limit.
class TTestTimeLimit {
 public:
  explicit TTestTimeLimit(std::chrono::seconds limit) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The name is taken here, while the test is current, so that the thread needs nothing from the
    // test framework when time runs out.
    FName = info ? String(info->test_suite_name()) + "." + info->name() : String("?");
    FThread = std::thread([this, limit] {
      std::unique_lock<std::mutex> l(FLock);
      // The predicate guards against spurious wake-ups and sees an FDone set before the wait
      // began. True means that the test ended in time.
      if (FWake.wait_for(l, limit, [this] { return FDone; })) return;
      std::fprintf(stderr, "%s ran past its time limit of %lld s (a modal window left open?)\n", FName.c_str(),
                   static_cast<long long>(limit.count()));
      std::fflush(stderr);
      std::_Exit(3);
    });
  }
  ~TTestTimeLimit() {
    {
      // FDone changes under the lock so that the wake-up cannot fall between the thread's check of
      // it and its going to sleep. Missed there, the join below would last until the limit and the
      // program would end.
      std::lock_guard<std::mutex> l(FLock);
      FDone = true;
    }
    FWake.notify_all();
    FThread.join();
  }

 private:
  String FName;
  std::mutex FLock;
  std::condition_variable FWake;
  bool FDone = false;
  std::thread FThread;
};

std::unique_ptr<TTestTimeLimit>& TimeLimit() {
  static std::unique_ptr<TTestTimeLimit> limit;
  return limit;
}

}  // namespace

void PosTest::SetUp() {
  // Started first so that the set-up below counts against the limit too. The factor stretches it
  // for slower builds: a factor of 2 would give 600 seconds.
  TimeLimit() = std::make_unique<TTestTimeLimit>(std::chrono::seconds(300) * kCheckedBuildSlowdown);
  InitApplication();
  // Message boxes keep their text in a static child only once the control
  // classes exist; a window without edits or buttons does not make them.
  InitCommonControls();
  // A start of the program narrows the process's file mode mask: each test
  // begins with the one a session starts programs with.
  ::umask(022);
  CoreTest::SetUp();
  // These three outlive a test, so they are reset before the hooks go in. A LastBox kept from the
  // test before could match a reused handle.
  Boxes().clear();
  WatchedWindow() = nullptr;
  LastBox = nullptr;
  FHook = SetWindowsHookEx(WH_CBT, BoxWatcher, nullptr, GetCurrentThreadId());
  // Installed before a test body can make a TAnswerWhenShown, whose hook then comes first and can
  // hold back the boxes it answers.
  FIdleHook = SetWindowsHookEx(WH_CALLWNDPROC, UnansweredBoxWatcher, nullptr, GetCurrentThreadId());
  // The header merely forward-declares both types. A shared_ptr remembers how to delete its object
  // from here, where the types are complete, which a unique_ptr member would not.
  FFormWatcher = std::make_shared<TUnansweredFormWatcher>();
  FFormEvents = std::make_shared<TApplicationEvents>(nullptr);
  FFormEvents->OnIdle = TIdleEvent(FFormWatcher.get(), &TUnansweredFormWatcher::Idle);
}

void PosTest::TearDown() {
  if (FHook) UnhookWindowsHookEx(FHook);
  if (FIdleHook) UnhookWindowsHookEx(FIdleHook);
  FHook = FIdleHook = nullptr;
  // The events object goes first, as its OnIdle holds a plain pointer to the watcher.
  FFormEvents.reset();
  FFormWatcher.reset();
  CoreTest::TearDown();
  // Last, so that a base TearDown that hangs is still ended by the time limit.
  TimeLimit().reset();
}

TUIf PosTest::MakeUIf() const {
  TUIf u;
  u.Connection = Db->ADOMainC;
  u.SysID = 7;
  u.EMPID = "Admin";
  u.EMPName = "超级用户";
  return u;
}

TUIf PosTest::OperatorWith(const String& EMPID, const String& Name, std::initializer_list<const char*> Rights,
                          bool Grouped) {
  Exec("insert into Employee (EMPID, EMPName, Password, IsOP, AutoSortID) values (" + SqlQuoted(EMPID) + ", " +
       SqlQuoted(Name) + ", '1', 0, 2)");
  if (Grouped) {
    // One character per right, indexed by SysPowerID: a granted right with ID 3 turns the fourth
    // character into '1'. IDs must lie within 0 to 40, and the length 41 is stored again as
    // PowerInfoLength below, so the two change together. A name in Rights that no row defines
    // grants nothing.
    String rights(41, '0');
    auto defined = Query("select SysPowerID, PowerName from BaseSysPowerDefine where SysID = 7");
    for (defined->First(); !defined->Eof(); defined->Next())
      for (const char* granted : Rights)
        if (defined->FieldByName("PowerName")->AsString() == granted)
          rights[defined->FieldByName("SysPowerID")->AsInteger()] = '1';
    // The group's ID derives from the operator's, so each operator has a group of its own: "02"
    // gets "G02".
    const String group = "G" + EMPID;
    Exec("insert into PubSysGroupPowerManage (PowerGroupID, SysID, PowerGroupName, PowerInfo, PowerInfoLength) "
         "values (" + SqlQuoted(group) + ", 7, " + SqlQuoted(Name) + ", '" + rights + "', 41)");
    Exec("insert into PubUserPowerManage (EMPID, EMPName, PowerGroupID, SysID, GroupOrUser, PowerType, "
         "InheritMarkType) values (" + SqlQuoted(EMPID) + ", " + SqlQuoted(Name) + ", " + SqlQuoted(group) +
         ", 7, '0', '0', '1')");
  }
  TUIf u = MakeUIf();
  u.EMPID = EMPID;
  u.EMPName = Name;
  // Matches the password stored in the Employee row above.
  u.EMPPassword = "1";
  return u;
}

void PosTest::Pump(int rounds) {
  for (int i = 0; i < rounds; ++i) Application->ProcessMessages();
}

bool PosTest::PumpUntil(const std::function<bool()>& Condition) {
  const auto until = std::chrono::steady_clock::now() + kWaitLimit;
  // The condition is tested before the clock, so one that holds already answers true without
  // pumping, and one fulfilled by the last round still counts. The steady clock is not moved by
  // changes of the system time.
  while (!Condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void PosTest::Type(const String& Text) { SimulateText(Text); }

void PosTest::Press(BYTE Key, UINT Modifiers) { SimulateKey(Key, Modifiers); }

void PosTest::ClearFocusedEdit() {
  SimulateKey(VK_HOME);
  SimulateKey(VK_END, SIM_SHIFT);
  SimulateKey(VK_DELETE);
}

void PosTest::Exec(const String& Sql) { Db->ADOMainC->Execute(Sql); }

void PosTest::StoreVoucher(const String& ID, const char* Face, const String& State, const String& Issued) {
  Exec("delete from TakenIncomTable where TokenIncomeID = " + SqlQuoted(ID));
  // Face goes in unquoted, as a number; the other values pass through SqlQuoted.
  Exec("insert into TakenIncomTable (TokenIncomeID, TokenIncome, RelDateTime, TokenIncomeState, Remarks, SysID) "
       "values (" + SqlQuoted(ID) + ", " + Face + ", " +
       SqlQuoted(Issued.empty() ? DateToStr(Date()) : Issued) + ", " + SqlQuoted(State) + ", '*', 7)");
}

void PosTest::AtAnotherPC(const String& Sql) {
  if (!TestOnServer()) return Exec(Sql);
  TADOConnection other(nullptr);
  other.SetConnectionString(ServerConnectionString(Sys->HVOption) + ";Application Name=" +
                            ConnectionStringValue("Quilla 02 office"));
  // Otherwise opening the connection could bring up a login dialog.
  other.LoginPrompt = false;
  other.Open();
  other.Execute(Sql);
  other.Close();
}

std::unique_ptr<TADOConnection> PosTest::TakenAtOtherCounter(const String& Number, const String& OrderID) {
  // The mark is written through the program's own connection on either store; the second
  // connection below exists for its session alone.
  Exec("update OrderInfo set TakenBy = " + SqlQuoted(Number) + " where OrderID = " + SqlQuoted(OrderID));
  if (!TestOnServer()) return nullptr;
  auto other = std::make_unique<TADOConnection>(nullptr);
  other->SetConnectionString(ServerConnectionString(Sys->HVOption) +
                             ";Application Name=" + ConnectionStringValue("Quilla " + Number + " elsewhere"));
  other->LoginPrompt = false;
  other->Open();
  return other;
}

void PosTest::RefuseWrites(const String& Name, const String& Event, const String& Table, const String& Message) {
  if (!TestOnServer()) {
    // This is the file database's form of trigger, where raise(abort, ...) undoes the statement
    // and reports the message.
    Exec("create trigger " + Name + " before " + Event + " on " + Table + " begin select raise(abort, " +
         SqlQuoted(Message) + "); end");
    return;
  }
  // The server's triggers call a function of their own.
  Db->ADOMainC->ExecuteNative("create function " + Name + "() returns trigger language plpgsql as $f$ begin " +
                              "raise exception " + SqlQuoted(Message) + "; end $f$");
  Db->ADOMainC->ExecuteNative("create trigger " + Name + " before " + Event + " on " + Table +
                              " for each row execute function " + Name + "()");
}

void PosTest::AllowWrites(const String& Name, const String& Table) {
  if (!TestOnServer()) {
    Exec("drop trigger " + Name);
    return;
  }
  // The trigger depends on the function, so the server would refuse to drop the function first.
  Db->ADOMainC->ExecuteNative("drop trigger " + Name + " on " + Table);
  Db->ADOMainC->ExecuteNative("drop function " + Name + "()");
}

String PosTest::NewOneLineOrder(const String& Table, const Currency& Price, TDateTime Opened, int Tables,
                                int Guests) {
  Db->NewOrderInfo(Table, 0, Currency(), Currency(), Tables, OrderStateOpen, "", Guests, 0, 0, "Admin", Opened);
  // The id is worked out from Opened, so orders made in one test need different opening times.
  const String id = TDinDB::OrderIDAt(Opened);
  TOrderMenuXHV menu;
  menu.EMPID = "Admin";
  menu.EMPName = "超级用户";
  menu.TypeID = 1;
  menu.TypeName = "热菜";
  menu.MenuID = "1001";
  menu.MenuName = "宫保鸡丁";
  menu.MenuNum = 1;
  menu.Price = Price;
  menu.MenuUnit = "份";
  menu.MenuState = "即起";
  Db->AddOrderLine(Table, id, menu, Table);
  return id;
}

TOthCheckOutForm* PosTest::OpenTakeAwayCheckout(const String& Table, const String& OrderID) {
  // This must come first, as the member fields below are read from the order head it opens. An
  // order that cannot be opened gives nullptr, which the caller has to expect.
  if (!Db->OpenOrderInfo(Table, OrderID)) return nullptr;
  TDataSet* h = Db->asOthOrderInfo;
  auto* checkout = new TOthCheckOutForm(nullptr);
  checkout->SetUIf(MakeUIf());
  checkout->SetCheckTableName(Table);
  checkout->SetCheckOrderID(OrderID);
  checkout->SetTableName(Table);
  checkout->SetSubTableName(Table);
  checkout->SetDefaultNum(1);
  checkout->SetIsMemberOrder(h->FieldByName("IsMemberOrder")->AsBoolean());
  checkout->SetCheckMemberCode(h->FieldByName("MemberCode")->AsString());
  checkout->SetCheckMemberName(h->FieldByName("MemberName")->AsString());
  checkout->SetCheckMemberDiscount(h->FieldByName("MemberDiscount")->AsCurrency());
  checkout->SetPrintMode(1);
  checkout->SetLinesDataSet(Db->asOthOrderListFind);
  checkout->Show();
  Pump(10);
  return checkout;
}

void PosTest::SettleOnAccountByKeys(const std::function<void(TOthCheckOutForm*)>& Inside) {
  SettleInCheckoutByKeys(VK_F6, Inside);
}

void PosTest::SettleInCheckoutByKeys(BYTE OpenKey, const std::function<void(TOthCheckOutForm*)>& Inside) {
  // The step runs when the program goes idle with the checkout on screen. It cannot simply follow
  // Press(OpenKey), because a modal checkout keeps Pump from returning until it is closed.
  TIdleScript script({[&] {
    // ASSERT_NE leaves this lambda, not the helper: with another window active no keys are
    // pressed, and the lines after the script still run.
    auto* checkout = dynamic_cast<TOthCheckOutForm*>(Screen->ActiveForm());
    ASSERT_NE(checkout, nullptr);
    if (Inside) Inside(checkout);
    Press(VK_F5);
    Press('Y');
    Press(VK_RETURN);
  }});
  script.Attach();
  // This just queues the key; the checkout opens, is settled and closes inside the Pump that
  // follows.
  Press(OpenKey);
  Pump(20);
  script.Detach();
  // Catches a key that opened no checkout, where the script's step never had its turn.
  EXPECT_TRUE(script.Done());
}

// "100 F5 Y RET" types 100, then presses F5, Y and Enter. Words are split at white space, so a
// typed text cannot hold a blank; SP presses one. The keys are queued and need a Pump afterwards.
void PosTest::Keys(const String& Script) {
  std::istringstream in(Script);
  String token;
  while (in >> token) {
    if (token == "F5") Press(VK_F5);
    else if (token == "F9") Press(VK_F9);
    else if (token == "SP") Press(VK_SPACE);
    else if (token == "TAB") Press(VK_TAB);
    else if (token == "STAB") Press(VK_TAB, SIM_SHIFT);
    else if (token == "Y") Press('Y');
    else if (token == "RET") Press(VK_RETURN);
    else Type(token);
  }
}

String PosTest::SettleByKeys(const Currency& Total, const char* Script, bool Member, TDateTime Opened,
                             const Currency& Discount) {
  const String id = NewOneLineOrder(TableCashier, Total, Opened);
  Db->OpenOrderInfo(TableCashier, id);
  std::unique_ptr<TOthCheckOutForm> checkout(new TOthCheckOutForm(nullptr));
  checkout->SetUIf(MakeUIf());
  checkout->SetCheckTableName(TableCashier);
  checkout->SetCheckOrderID(id);
  checkout->SetLinesDataSet(Db->asOthOrderListFind);
  checkout->SetIsMemberOrder(Member);
  // Discount counts for members; without one the factor is 1 whatever was passed.
  checkout->SetCheckMemberDiscount(Member ? Discount : Currency(1));
  if (Member) {
    checkout->SetCheckMemberCode("13800001");
    checkout->SetCheckMemberName("张伟");
  }
  checkout->Show();
  Pump(10);
  checkout->cbPrintOrder->SetChecked(false);
  Keys(Script);
  Pump(20);
  // The dialog was opened with Show, so its result is read from the form. On a mismatch the script
  // and the boxes recorded so far are printed, and the id is still answered.
  EXPECT_EQ(checkout->ModalResult(), mrOk) << Script << ": " << testing::PrintToString(BoxTexts());
  return id;
}

namespace {

// What pdftotext prints for the first PDF file in Dir with the given option;
// empty when there is none.
std::string PdfToText(const String& Dir, const char* Option) {
  // The directory is read in no fixed order, so "first" is well defined just for a folder with a
  // single PDF. The extension must be lower case, and a missing folder throws.
  for (const auto& e : std::filesystem::directory_iterator(Dir))
    if (e.path().extension() == ".pdf") {
      std::string out;
      // The quotes keep a path with blanks in one piece for the shell; the final "-" sends the
      // text to standard output, where the pipe reads it.
      const std::string cmd = std::string("pdftotext ") + Option + " '" + e.path().string() + "' -";
      if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
      }
      return out;
    }
  return std::string();
}

}  // namespace

std::string PosTest::PdfText(const String& Dir) { return PdfToText(Dir, "-layout"); }

std::vector<std::pair<std::string, std::pair<double, double>>> PosTest::PdfWordBoxes(const String& Dir) {
  std::vector<std::pair<std::string, std::pair<double, double>>> words;
  const std::string out = PdfToText(Dir, "-bbox");
  // From <word xMin="10" yMin="20" xMax="40.5" yMax="32">Total</word> this makes ("Total", (30.5,
  // 12)). The text is copied as it stands in the markup, so an ampersand stays "&amp;".
  for (size_t at = out.find("<word "); at != std::string::npos; at = out.find("<word ", at + 1)) {
    auto number = [&](const char* name) {
      // The search starts at this word's tag, so the first hit is its own attribute; stod stops at
      // the closing quote.
      const size_t k = out.find(name, at);
      return std::stod(out.substr(k + std::strlen(name)));
    };
    const size_t open = out.find('>', at) + 1;
    words.emplace_back(out.substr(open, out.find("</word>", open) - open),
                       std::make_pair(number("xMax=\"") - number("xMin=\""), number("yMax=\"") - number("yMin=\"")));
  }
  return words;
}

String PosTest::WindowText(HWND Wnd) {
  // Whole: a message naming a file and a backup runs past a few hundred
  // bytes.
  std::vector<char> text(static_cast<size_t>(std::max(GetWindowTextLength(Wnd), 0)) + 1, '\0');
  // The size passed includes the terminating null, for which the buffer has one byte more than the
  // text length.
  GetWindowText(Wnd, text.data(), static_cast<int>(text.size()));
  return text.data();
}

String PosTest::SaveWindowPng(TCustomForm* Form, const String& Name) {
  const String path = String(QUILLA_TEST_TMP) + "/" + Name + ".png";
  (void)Form;
  SaveScreenPng(path);
  return path;
}
