// The cashier window, its checkout and split dialogs and their questions,
// driven headless by seeded random sequences of what a cashier presses:
// codes of real and unknown dishes, Enter, F2, F3, F5, F9, Escape, Delete,
// digits and quantities, pastes, Yes and No, Space and Tab through the
// dialogs, with a receipt printer that answers, is out of paper, or hangs.
// Keys come in bursts, one burst each time the window on top waits for
// input; the keys of one burst are typed quickly, so that some arrive while
// the program is still busy (printing, say). Once a sequence has run out,
// what is still open is closed with No and Escape.
//
// After each sequence the database must keep the counter's rules, whatever
// was pressed:
//  - every settled order's amount is the sum of its lines;
//  - a paid order: tendered - change = due, and the income columns add up
//    to the due;
//  - no order is settled twice (no more "settled" messages than settled
//    orders);
//  - no line is on an order that no add key put there: Enter adds only a
//    code typed for this order, F3, 增加 and the dish list add what is chosen;
//  - every open order is the one on screen (or held);
//  - a receipt the program did not report as unprinted reached the printer.
// A failing sequence is shortened to the fewest bursts that still fail and
// printed with its seed, so that it can be run again alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "../devices/TestPrinterServer.h"
#include "HarnessSupport.h"
#include "IdleScript.h"
#include "PosTestSupport.h"
#include "UDeviceLibraries.h"
#include "UKCGLMDMainForm.h"
#include "UOtherOrderForm.h"
#include "db/JetSql.h"
#include "vcl/Clipbrd.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

using harness::TPick;

constexpr std::uint32_t kSuiteSeed = 20261214;
constexpr int kSuiteCount = 120;

const char kPrinting[] = "结账成功，准备打印账单！";
const char kDone[] = "结账成功！";
const char kNotPrinted[] = "订单已经结账，账单没有打印！";

// --- what a cashier presses --------------------------------------------------

// One key, or typed text, or a paste.
struct TPress {
  BYTE Vk = 0;
  UINT Mods = 0;
  String Text;    // typed (Vk 0) or pasted (Vk 'V' with Ctrl)
};

// Keys typed in one go.
struct TBurst {
  std::vector<TPress> Keys;
};

String KeyName(const TPress& p) {
  if (p.Vk == 0) return "type \"" + p.Text + "\"";
  if (p.Vk == 'V' && (p.Mods & SIM_CONTROL)) return "paste \"" + p.Text + "\"";
  String n;
  if (p.Mods & SIM_CONTROL) n += "Ctrl+";
  if (p.Mods & SIM_SHIFT) n += "Shift+";
  if (p.Mods & SIM_ALT) n += "Alt+";
  switch (p.Vk) {
    case VK_RETURN: return n + "Enter";
    case VK_ESCAPE: return n + "Esc";
    case VK_TAB: return n + "Tab";
    case VK_SPACE: return n + "Space";
    case VK_DELETE: return n + "Del";
    case VK_BACK: return n + "Backspace";
    case VK_UP: return n + "Up";
    case VK_DOWN: return n + "Down";
    case VK_MULTIPLY: return n + "Num*";
    default:
      if (p.Vk >= VK_F1 && p.Vk <= VK_F12) return n + "F" + IntToStr(p.Vk - VK_F1 + 1);
      if (p.Vk >= 'A' && p.Vk <= 'Z') return n + String(1, static_cast<char>(p.Vk));
      return n + "key " + IntToStr(p.Vk);
  }
}

String Describe(const std::vector<TBurst>& bursts) {
  String out;
  for (const TBurst& b : bursts) {
    String one;
    for (const TPress& p : b.Keys) one += (one.empty() ? "" : " ") + KeyName(p);
    out += (out.empty() ? "" : " | ") + one;
  }
  return out.empty() ? String("(nothing)") : out;
}

const std::vector<String> kRealCodes = {"01001", "01002", "01003", "01004", "02001", "02006", "01021", "02015"};
const std::vector<String> kOtherCodes = {"99999", "010", "0", "01 001", "０１００１", "'", "宫保", "01001'--"};
const std::vector<String> kAmounts = {"100", "20", "17.5", "0", "0.01", "1000", "5", "17.555", "-5", "１００"};
const std::vector<String> kPastes = {"01003", "01001\r\n01002", "100.00", "abc", "'; delete from OrderList;--",
                                     "13800001", String(200, '9')};

// Full-width digits read as the digits they show.
String Narrow(const String& s) {
  String out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xEF && static_cast<unsigned char>(s[i + 1]) == 0xBC &&
        static_cast<unsigned char>(s[i + 2]) >= 0x90 && static_cast<unsigned char>(s[i + 2]) <= 0x99) {
      out += static_cast<char>('0' + static_cast<unsigned char>(s[i + 2]) - 0x90);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

TPress Key(BYTE vk, UINT mods = 0) { return TPress{vk, mods, ""}; }
TPress Typed(const String& t) { return TPress{0, 0, t}; }

// The window driven: the cashier window (F5 settles, F2 holds) or the
// counter sale (F6 settles, F4 cancels and closes it).
enum class TWindow { Cashier, CounterSale };

TBurst One(TPress p) { return TBurst{{std::move(p)}}; }

// One key or a few typed at once.
TBurst MakeBurst(TPick& pick) {
  TBurst b;
  const int r = pick.Below(100);
  if (r < 22) {
    b.Keys.push_back(Typed(pick.Chance(80) ? pick.One(kRealCodes) : pick.One(kOtherCodes)));
  } else if (r < 40) {
    b.Keys.push_back(Key(VK_RETURN));
  } else if (r < 50) {
    b.Keys.push_back(Key(VK_F5));
  } else if (r < 57) {
    b.Keys.push_back(Key('Y'));
  } else if (r < 60) {
    b.Keys.push_back(Key('N'));
  } else if (r < 64) {
    b.Keys.push_back(Key(VK_ESCAPE));
  } else if (r < 67) {
    b.Keys.push_back(Key(VK_F2));
  } else if (r < 69) {
    b.Keys.push_back(Key(VK_F3));
  } else if (r < 72) {
    b.Keys.push_back(Typed(pick.One(kAmounts)));
  } else if (r < 75) {
    // A quantity: down to the quantity field, a number.
    b.Keys.push_back(Key(VK_DOWN));
    b.Keys.push_back(Typed(pick.One(std::vector<String>{"2", "3", "1.5", "0", "10", "0.001"})));
  } else if (r < 78) {
    b.Keys.push_back(Key(VK_F9));
  } else if (r < 80) {
    b.Keys.push_back(Key(VK_DELETE));
  } else if (r < 83) {
    b.Keys.push_back(Key(VK_TAB));
  } else if (r < 85) {
    b.Keys.push_back(Key(VK_SPACE));
  } else if (r < 87) {
    b.Keys.push_back(Typed(pick.One(kPastes)));
    b.Keys.back().Vk = 'V';
    b.Keys.back().Mods = SIM_CONTROL;
  } else if (r < 89) {
    b.Keys.push_back(Key(VK_BACK));
  } else if (r < 90) {
    b.Keys.push_back(Key(VK_F4));
  } else if (r < 91) {
    b.Keys.push_back(Key(pick.Chance(50) ? VK_UP : VK_DOWN));
  } else {
    // A hurried cashier: several Enters (or a code and Enter) at once.
    const int n = 2 + pick.Below(3);
    if (pick.Chance(40)) b.Keys.push_back(Typed(pick.One(kRealCodes)));
    for (int i = 0; i < n; ++i) b.Keys.push_back(Key(VK_RETURN));
  }
  return b;
}

// What a cashier does next: a dish added, a code typed and left, the order
// settled or held as the dialogs ask, or any one key; each key of an
// action waits for the window it is meant for.
void AddAction(TPick& pick, std::vector<TBurst>& bursts, TWindow window) {
  const BYTE settle = window == TWindow::Cashier ? VK_F5 : VK_F6;
  const int r = pick.Below(100);
  if (r < 24) {
    bursts.push_back(One(Typed(pick.One(kRealCodes))));
    bursts.push_back(One(Key(VK_RETURN)));
  } else if (r < 34) {
    bursts.push_back(One(Typed(pick.One(kRealCodes))));
  } else if (r < 48) {
    // The checkout (F5, or F6 in the counter sale), perhaps an amount, OK
    // (F5 or Enter), yes, Enter on the message.
    bursts.push_back(One(Key(settle)));
    if (pick.Chance(40)) bursts.push_back(One(Typed(pick.One(kAmounts))));
    bursts.push_back(One(Key(pick.Chance(70) ? VK_F5 : VK_RETURN)));
    bursts.push_back(One(Key('Y')));
    bursts.push_back(One(Key(VK_RETURN)));
    // The cashier's habitual Enter for the next customer.
    if (pick.Chance(50)) bursts.push_back(One(Key(VK_RETURN)));
  } else if (r < 53) {
    // The checkout split between cash, vouchers and card: F9 in the
    // checkout, amounts with Tab between them, OK, OK, yes, Enter.
    bursts.push_back(One(Key(settle)));
    bursts.push_back(One(Key(VK_F9)));
    for (int i = 0, n = 1 + pick.Below(3); i < n; ++i) {
      bursts.push_back(One(Typed(pick.One(kAmounts))));
      bursts.push_back(One(Key(VK_TAB)));
    }
    bursts.push_back(One(Key(VK_F5)));
    bursts.push_back(One(Key(VK_F5)));
    bursts.push_back(One(Key('Y')));
    bursts.push_back(One(Key(VK_RETURN)));
  } else if (r < 58 && window == TWindow::Cashier) {
    bursts.push_back(One(Key(VK_F2)));
    bursts.push_back(One(Key('Y')));
    if (pick.Chance(50)) bursts.push_back(One(Key(VK_RETURN)));
  } else {
    TBurst b = MakeBurst(pick);
    for (TPress& p : b.Keys) {
      // The counter sale's F4 closes it, and F6 is its checkout.
      if (window == TWindow::CounterSale && p.Vk == VK_F4) p.Vk = VK_F6;
      if (window == TWindow::CounterSale && p.Vk == VK_F2) p.Vk = VK_F7;
    }
    bursts.push_back(b);
  }
}

enum class TPrinter { Answers, OutOfPaper, Hangs };


const char* PrinterName(TPrinter p) {
  return p == TPrinter::Answers ? "a printer that answers"
                                : p == TPrinter::OutOfPaper ? "a printer out of paper" : "a printer that hangs";
}

// An application idle handler calling a function.
class TIdleForwarder : public TObject {
 public:
  std::function<void(bool&)> Call;
  void Idle(TObject*, bool& Done) { Call(Done); }
};

// --- the round ---------------------------------------------------------------

class CounterRound : public PosTest {
 protected:
  void SetUp() override {
    // The round's scratch folder (database, printer files) is named after
    // the test alone: a second run of the same round from this build tree
    // would empty it and take its receipts while this one runs, and the
    // rules would report faults of neither. The second run stops at once.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string lock =
        std::string(QUILLA_TEST_TMP) + "/" + info->test_suite_name() + "_" + info->name() + ".lock";
    fs::create_directories(QUILLA_TEST_TMP);
    FolderLock = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (FolderLock < 0 || ::flock(FolderLock, LOCK_EX | LOCK_NB) != 0) {
      if (FolderLock >= 0) ::close(FolderLock);
      FolderLock = -1;
      GTEST_FAIL() << "another run of this round works in its scratch folder (" << lock
                   << " is held): run one round at a time per build tree, a long run from a second build tree";
    }
    PosTest::SetUp();
    StagePrinterLibrary();
    fs::copy_file(Folder + "LibaryDir/ZTPrintIF.ini", Folder + "LibaryDir/ZTPrintIF.ini.staged");
    Instance = this;
  }
  void TearDown() override {
    if (FolderLock < 0) return;
    Instance = nullptr;
    TDeviceLibraries::Instance().SetLibaryDir("");
    PosTest::TearDown();
    ::close(FolderLock);
    FolderLock = -1;
  }
  int FolderLock = -1;

  // What happened to an order while the sequence ran: the codes typed while
  // it was on screen, whether a key that adds what is chosen was pressed.
  struct TOrderLog {
    std::vector<String> Typed;
    bool AnyDish = false;
    bool Space = false;  // a box may have been ticked
  };

  // Runs one sequence from a fresh start (no orders stored) and answers the
  // first rule that broke, empty when all held.
  String RunSequence(const std::vector<TBurst>& bursts, TPrinter printer) {
    Exec("delete from OrderList");
    Exec("delete from OrderInfo");
    fs::remove(Folder + "PrinterUSB.bin");
    fs::copy_file(Folder + "LibaryDir/ZTPrintIF.ini.staged", Folder + "LibaryDir/ZTPrintIF.ini",
                  fs::copy_options::overwrite_existing);
    std::unique_ptr<StatusPrinterServer> server;
    if (printer == TPrinter::Answers) {
      Exec("update SysConfigure set StartupFrontPrinter = 1, PrinterIF = 'USB', PrintNum = 1, "
           "StartupCookroomPrinter = 1, PrinterIFCookroom = 'COM1', PrintNumCookroom = 1");
    } else {
      const std::vector<std::string> one =
          printer == TPrinter::OutOfPaper
              ? std::vector<std::string>{StatusPrinterServer::PaperEnd, StatusPrinterServer::PaperEnd,
                                         StatusPrinterServer::PaperEnd}
              : std::vector<std::string>{StatusPrinterServer::ReadsNothing};
      server = std::make_unique<StatusPrinterServer>(std::vector<std::vector<std::string>>(40, one));
      std::ofstream(Folder + "LibaryDir/ZTPrintIF.ini", std::ios::app)
          << "NET=tcp:127.0.0.1:" << server->Port() << "\n";
      Exec("update SysConfigure set StartupFrontPrinter = 1, PrinterIF = 'NET', PrintNum = 1, "
           "StartupCookroomPrinter = 1, PrinterIFCookroom = 'COM1', PrintNumCookroom = 1");
    }
    Db->LoadSysConfigure();
    Boxes().clear();
    Logs.clear();
    Bursts = &bursts;
    Next = 0;
    Draining = false;
    Failure.clear();

    if (Window == TWindow::Cashier) {
      auto* cashier = new TKCGLMDMainForm(nullptr);
      Main = cashier;
      CurrentOrder = [cashier] { return cashier->OrderID(); };
      TIdleScript login({[] { Press(VK_TAB); }, [] { Type("583160"); }, [] { Press(VK_F5); }});
      login.Attach();
      Main->Show();
      Pump();
      login.Detach();
    } else {
      // The counter sale, as the program opens it.
      auto* bar = new TOtherOrderForm(nullptr);
      Main = bar;
      CurrentOrder = [bar] { return bar->OrderID(); };
      bar->SetUIf(MakeUIf());
      bar->SetTableName("快餐吧台");
      bar->SetSubTableName("快餐吧台");
      bar->SetOrderTableName("快餐吧台");
      bar->SetDefaultNum(1);
      bar->SetCaption("吧台销售");
      bar->suBaseForm->SetCaption("吧台销售");
      bar->Show();
      Pump(10);
    }
    if (!Main->Visible()) {
      delete Main;
      Main = nullptr;
      return "the cashier window did not open";
    }
    // Every window that waits for input gets the next burst: the cashier
    // window from here, a modal dialog from its idle passes, a message box
    // when it goes idle.
    const TIdleEvent savedIdle = Application->OnIdle;
    TIdleForwarder forwarder;
    forwarder.Call = [this](bool& Done) { Idle(nullptr, Done); };
    Application->OnIdle = TIdleEvent(&forwarder, &TIdleForwarder::Idle);
    HHOOK hook = SetWindowsHookEx(WH_CALLWNDPROC, BoxIdle, nullptr, GetCurrentThreadId());
    try {
      while (Next < Bursts->size()) {
        Feed();
        Pump();
      }
      Draining = true;
      Pump(10);
      Note();
    } catch (const Exception& e) {
      Fail("raised past the window: " + e.Message);
    }
    UnhookWindowsHookEx(hook);
    Application->OnIdle = savedIdle;

    const String current = CurrentOrder();
    Stats.Sequences++;
    Stats.Settled += Count("OrderInfo", "OrderState in ('结账', '挂账', '免费')");
    Stats.Held += Count("OrderInfo", "OrderState = '挂单'");
    Stats.Lines += Count("OrderList");
    CheckRules(current, server.get());
    delete Main;
    Main = nullptr;
    Pump();
    return Failure;
  }

  void Fail(const String& what) {
    if (Failure.empty()) Failure = what;
  }

  // Types the next burst, noting what it may add to the order on screen.
  void Feed() {
    if (!Bursts || Next >= Bursts->size()) return;
    Note();
    const TBurst& b = (*Bursts)[Next++];
    FedOrder = Main ? CurrentOrder() : String();
    Fed = &b;
    Credit(FedOrder, b);
    for (const TPress& p : b.Keys) {
      if (p.Vk == 0) {
        SimulateText(p.Text);
      } else if (p.Vk == 'V' && (p.Mods & SIM_CONTROL)) {
        Clipboard()->SetAsText(p.Text);
        SimulateKey('V', SIM_CONTROL);
      } else {
        SimulateKey(p.Vk, p.Mods);
      }
    }
  }
  // A burst whose keys ran into the next order counts for both (all but
  // its first key, which is the one that ended the order).
  void Note() {
    if (Fed && Main && CurrentOrder() != FedOrder) Credit(CurrentOrder(), *Fed, 1);
    Fed = nullptr;
  }
  void Credit(const String& order, const TBurst& b, std::size_t from = 0) {
    TOrderLog& log = Logs[order];
    for (std::size_t i = from; i < b.Keys.size(); ++i) {
      const TPress& p = b.Keys[i];
      if (p.Vk == 0 || (p.Vk == 'V' && (p.Mods & SIM_CONTROL))) log.Typed.push_back(Narrow(p.Text));
      // A letter key that reaches the code field searches too.
      if (p.Vk == 'Y' || p.Vk == 'N') log.Typed.push_back(String(1, static_cast<char>(p.Vk)));
      // F3 and the list add what is chosen in the list.
      if (p.Vk == VK_F3 || p.Vk == VK_UP || (p.Vk == VK_DOWN && b.Keys.size() == 1)) log.AnyDish = true;
      if (p.Vk == VK_SPACE) log.Space = true;
    }
  }
  // Whether a dish may have come from what was typed: the dish search
  // finds a code containing typed digits, and a name by its letters.
  static bool Named(const String& dish, const std::vector<String>& typed) {
    for (const String& t : typed) {
      const String s = Trim(t);
      if (s.empty()) continue;
      if (s.find_first_not_of("0123456789") != String::npos) return true;
      if (dish.find(s) != String::npos) return true;
    }
    return false;
  }

  // The modal dialogs' idle passes: the next burst, or, once the sequence
  // has run out, Escape (and at last a cancel) for what is still open.
  void Idle(TObject*, bool& Done) {
    TCustomForm* form = WaitingModalForm();
    if (!Draining) {
      Done = false;
      Feed();
      if (Next >= Bursts->size()) Draining = true;
      return;
    }
    Done = true;
    if (!form) {
      Escaped = nullptr;
      return;
    }
    if (form != Escaped) {
      Escaped = form;
      Escapes = 0;
    }
    Done = false;
    if (++Escapes <= 3) {
      SimulateKey(VK_ESCAPE);
      return;
    }
    if (Escapes > 40) {
      std::fprintf(stderr, "The window %s refuses to close; the round ends here\n", form->Caption().c_str());
      std::fflush(stderr);
      std::_Exit(3);
    }
    form->SetModalResult(mrCancel);
  }
  // A message box waiting for input: the next burst, or No, then Escape,
  // then Enter once the sequence has run out.
  static LRESULT BoxIdle(int Code, WPARAM W, LPARAM L) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(L);
    if (Code == HC_ACTION && call->message == WM_ENTERIDLE && call->wParam == MSGF_MESSAGEBOX && Instance) {
      CounterRound& r = *Instance;
      HWND box = reinterpret_cast<HWND>(call->lParam);
      if (!r.Draining && r.Next < r.Bursts->size()) {
        r.Feed();
        return 0;
      }
      r.Draining = true;
      if (box != r.DrainedBox) {
        r.DrainedBox = box;
        r.BoxTries = 0;
      }
      const int t = r.BoxTries++;
      if (t > 40) {
        std::fprintf(stderr, "A message box refuses to close; the round ends here\n");
        std::fflush(stderr);
        std::_Exit(3);
      }
      SimulateKey(t % 3 == 0 ? 'N' : t % 3 == 1 ? VK_ESCAPE : VK_RETURN);
      return 0;
    }
    return CallNextHookEx(nullptr, Code, W, L);
  }

  // --- the rules ---
  void CheckRules(const String& current, StatusPrinterServer* server) {
    auto heads = Query(
        "select OrderID, TableName6, OrderState, SumTotal, PaidUpM, CusPayment, OddChange, CashIncome, TokenIncome, "
        "CreditCardIncome, MemberCardInCome, PrintOrder from OrderInfo order by OrderID");
    int settled = 0;
    std::vector<String> printedIds;
    for (heads->First(); !heads->Eof(); heads->Next()) {
      auto f = [&](const char* n) { return heads->FieldByName(n); };
      const String id = f("OrderID")->AsString(), state = f("OrderState")->AsString();
      const bool closed = state == OrderStatePaid || state == OrderStateOnAccount || state == OrderStateFree;
      if (closed) {
        ++settled;
        TSumOrderXHV sum;
        Db->SumOrder(f("TableName6")->AsString(), id, sum);
        if (sum.SumTotal != f("SumTotal")->AsCurrency())
          Fail("order " + id + " (" + state + ") stores the amount " + CurrToStr(f("SumTotal")->AsCurrency()) +
               " but its lines add up to " + CurrToStr(sum.SumTotal));
      }
      if (state == OrderStatePaid) {
        const Currency due = f("PaidUpM")->AsCurrency();
        const Currency tendered = f("CusPayment")->AsCurrency(), change = f("OddChange")->AsCurrency();
        if (tendered - change != due)
          Fail("order " + id + ": tendered " + CurrToStr(tendered) + " - change " + CurrToStr(change) + " is not the due " +
               CurrToStr(due));
        const Currency incomes = f("CashIncome")->AsCurrency() + f("TokenIncome")->AsCurrency() +
                                 f("CreditCardIncome")->AsCurrency() + f("MemberCardInCome")->AsCurrency();
        if (incomes != due)
          Fail("order " + id + ": the incomes add up to " + CurrToStr(incomes) + ", not the due " + CurrToStr(due));
      }
      if (closed && !Trim(f("PrintOrder")->AsString()).empty()) {
        printedIds.push_back(id);
      }
      // The checkout's boxes (on account, free, returned; print the
      // receipt, ticked at first) change only by Space, the key that
      // ticks a box.
      if (closed && (state != OrderStatePaid || Trim(f("PrintOrder")->AsString()).empty())) {
        const auto log = Logs.find(id);
        if (log == Logs.end() || !log->second.Space)
          Fail("order " + id + " was stored " + state +
               (Trim(f("PrintOrder")->AsString()).empty() ? String(" without its receipt") : String()) +
               ", though no box was ticked (no Space pressed)");
      }
      if (state == OrderStateOpen && id != current)
        Fail("order " + id + " is left open but is neither on screen (" + current + ") nor held");
    }
    int settledBoxes = 0, notPrinted = 0;
    for (const TShownBox& b : Boxes()) {
      settledBoxes += b.Text == kPrinting || b.Text == kDone;
      notPrinted += b.Text == kNotPrinted;
    }
    if (settledBoxes > settled)
      Fail("settled " + IntToStr(settledBoxes) + " times, but " + IntToStr(settled) + " orders are settled");

    // Lines no add key put there.
    auto lines = Query("select OrderID, MenuID from OrderList order by OrderID, SortID");
    for (lines->First(); !lines->Eof(); lines->Next()) {
      const String id = lines->FieldByName("OrderID")->AsString(), dish = lines->FieldByName("MenuID")->AsString();
      const auto log = Logs.find(id);
      const bool allowed = log != Logs.end() && (log->second.AnyDish || Named(dish, log->second.Typed));
      if (!allowed) {
        Fail("order " + id + " holds dish " + dish + ", which no add key put there (codes typed for it: " +
             (log == Logs.end() ? String("none") : [&] {
               String s;
               for (const String& t : log->second.Typed) s += (s.empty() ? "" : ", ") + t;
               return s.empty() ? String("none") : s;
             }()) +
             ")");
        break;
      }
    }

    // Receipts counted as printed reached the printer.
    std::string paper;
    if (server) {
      for (const std::string& job : server->Jobs()) paper += job;
    } else if (fs::exists(Folder + "PrinterUSB.bin")) {
      std::ifstream in(Folder + "PrinterUSB.bin", std::ios::binary);
      paper.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int missing = 0;
    String missingId;
    for (const String& id : printedIds)
      if (paper.find(id) == std::string::npos) {
        ++missing;
        missingId = id;
      }
    if (missing > notPrinted)
      Fail("the receipt of order " + missingId + " counts as printed but never reached the printer (" +
           IntToStr(missing) + " missing, " + IntToStr(notPrinted) + " reported unprinted)");
  }

  // Runs the round of sequences on one window.
  void RunRound(TWindow window, const char* name);

  static inline CounterRound* Instance = nullptr;
  TWindow Window = TWindow::Cashier;
  TCustomForm* Main = nullptr;
  std::function<String()> CurrentOrder;
  const std::vector<TBurst>* Bursts = nullptr;
  std::size_t Next = 0;
  bool Draining = false;
  const TBurst* Fed = nullptr;
  String FedOrder;
  std::map<String, TOrderLog> Logs;
  TCustomForm* Escaped = nullptr;
  int Escapes = 0;
  HWND DrainedBox = nullptr;
  int BoxTries = 0;
  String Failure;
  struct {
    int Sequences = 0, Settled = 0, Held = 0, Lines = 0;
  } Stats;
};

// The rule a failure names: its first words, past the order's id.
String RuleOf(const String& failure) {
  String s = failure;
  if (s.rfind("order ", 0) == 0) {
    const std::size_t sp = s.find(' ', 6);
    s = sp == String::npos ? s : s.substr(sp + 1);
  }
  const std::size_t first = s.find(' ');
  return first == String::npos ? s : s.substr(0, s.find(' ', first + 1));
}

void CounterRound::RunRound(TWindow window, const char* name) {
  Window = window;
  const harness::TRound round = harness::RoundFromEnvironment(kSuiteSeed, kSuiteCount);
  // Each rule broken is shortened and reported once (up to Failures rules);
  // further sequences breaking it are counted.
  std::map<String, int> broken;
  for (int n = round.First; n < round.End(); ++n) {
    std::mt19937 random = harness::SequenceRandom(round.Seed, name, n);
    TPick pick(random);
    const int r = pick.Below(100);
    const TPrinter printer = r < 80 ? TPrinter::Answers : r < 97 ? TPrinter::OutOfPaper : TPrinter::Hangs;
    std::vector<TBurst> bursts;
    const int actions = 4 + pick.Below(14);
    for (int i = 0; i < actions; ++i) AddAction(pick, bursts, window);
    const String failure = RunSequence(bursts, printer);
    if (failure.empty()) continue;
    const String rule = RuleOf(failure);
    if (broken[rule]++ > 0 || static_cast<int>(broken.size()) > round.Failures) {
      std::printf("sequence %d breaks again: %s\n", n, failure.c_str());
      continue;
    }
    const std::vector<TBurst> shortest = harness::Shorten<TBurst>(
        bursts,
        [&](const std::vector<TBurst>& candidate) {
          const String again = RunSequence(candidate, printer);
          return !again.empty() && RuleOf(again) == rule;
        },
        80);
    const String last = RunSequence(shortest, printer);
    ADD_FAILURE() << (last.empty() ? failure : last) << "\n  seed " << round.Seed << ", sequence " << n << ", "
                  << PrinterName(printer) << "\n  keys: " << Describe(shortest) << "\n  (" << bursts.size()
                  << " bursts before shortening: " << Describe(bursts) << ")\n  again alone: "
                  << harness::RunAgain("harness_counter", String("CounterRound.") + name, round.Seed, n);
  }
  for (const auto& [rule, times] : broken) std::printf("broken %d times: %s\n", times, rule.c_str());
  std::printf("%d sequences run (with shortening), %d orders settled, %d held, %d lines stored\n", Stats.Sequences,
              Stats.Settled, Stats.Held, Stats.Lines);
}

TEST_F(CounterRound, CashierWindow) { RunRound(TWindow::Cashier, "CashierWindow"); }

TEST_F(CounterRound, CounterSale) { RunRound(TWindow::CounterSale, "CounterSale"); }

}  // namespace
