// The program as the session-end test runs it: the main routine on the
// program folder given, driven to the point named by the second argument
// ("login": the login dialog is up; "order": logged in with a dish on an
// open order; "checkout": that order's checkout dialog is up). There it
// writes "ready <order id>" on its output and waits for the signal.
// "boxes" is as "login", but first writes each message box of the start
// as "box <its text, lines joined by |>" and answers it: 是 where it has
// that button, otherwise its only button.
// "start N" stops its start-up at a point of its own: 0 just before the main
// routine, N the making of the Nth top-level window. There it writes
// "ready" and goes on only once the signal has come; when the login dialog
// is up before that window was made, it writes "ready login <windows made>".
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "UKCGLMDMainForm.h"
#include "UQuillaMain.h"
#include "UPublicFunc.h"
#include "rtl/SysUtils.h"
#include "vcl/AppEvnts.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

// The start-up point of a "start N" run (-1: none) and the top-level windows
// made so far.
int gStartPoint = -1;
int gWindowsMade = 0;
std::atomic<bool> gSignalled{false};
struct sigaction gProgramHandler {};

// The program's own handler, told first that the signal came.
void NoteSignal(int sig) {
  gSignalled = true;
  gProgramHandler.sa_handler(sig);
}

// Writes "ready" and holds the program there until the signal has come and
// its wake-up has been posted to this thread (up to five minutes: a loaded
// machine may be slow to send it).
void HoldForSignal() {
  std::printf("ready \n");
  std::fflush(stdout);
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (std::chrono::steady_clock::now() < end &&
         !(gSignalled && GetQueueStatus(QS_POSTMESSAGE)))
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

LRESULT StartUpHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && !reinterpret_cast<CBT_CREATEWND*>(lParam)->lpcs->hwndParent &&
      ++gWindowsMade == gStartPoint)
    HoldForSignal();
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL CollectBox(HWND Wnd, LPARAM Param) {
  char cls[32] = {};
  GetClassName(Wnd, cls, sizeof(cls));
  std::vector<char> text(static_cast<size_t>(std::max(GetWindowTextLength(Wnd), 0)) + 1, '\0');
  GetWindowText(Wnd, text.data(), static_cast<int>(text.size()));
  auto* box = reinterpret_cast<std::pair<std::string, bool>*>(Param);
  if (SameText(cls, "Static") && text[0]) box->first += std::string(box->first.empty() ? "" : "|") + text.data();
  if (SameText(cls, "Button") && std::string(text.data()).find("是") != std::string::npos) box->second = true;
  return TRUE;
}

// Writes down and answers each message box once it waits for input.
LRESULT AnswerBoxes(int Code, WPARAM W, LPARAM L) {
  static HWND last = nullptr;
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(L);
  if (Code == HC_ACTION && call->message == WM_ENTERIDLE && call->wParam == MSGF_MESSAGEBOX &&
      reinterpret_cast<HWND>(call->lParam) != last) {
    last = reinterpret_cast<HWND>(call->lParam);
    std::pair<std::string, bool> box;
    EnumChildWindows(last, CollectBox, reinterpret_cast<LPARAM>(&box));
    for (char& c : box.first)
      if (c == '\n') c = '|';
    std::printf("box %s\n", box.first.c_str());
    std::fflush(stdout);
    SimulateKey(box.second ? 'Y' : VK_RETURN);
  }
  return CallNextHookEx(nullptr, Code, W, L);
}

class TDriver : public TObject {
 public:
  explicit TDriver(String Stage) : FStage(std::move(Stage)) {}
  void Idle(TObject*, bool& Done) {
    TCustomForm* active = Screen ? Screen->ActiveForm() : nullptr;
    const String shown = active ? active->ClassName() : String();
    auto* main = dynamic_cast<TKCGLMDMainForm*>(Application->MainForm());
    switch (FPhase) {
      case 0:  // the login dialog
        if (shown != "TLoginListKCForm") break;
        if (gStartPoint >= 0) {
          if (gWindowsMade < gStartPoint) {
            std::printf("ready login %d\n", gWindowsMade);
            std::fflush(stdout);
          }
          FPhase = 99;
          break;
        }
        if (FStage == "login" || FStage == "boxes") {
          Ready("");
          break;
        }
        SimulateKey(VK_TAB);
        SimulateText("583160");
        SimulateKey(VK_F5);
        FPhase = 1;
        break;
      case 1:  // logged in: a dish on the order
        if (shown != "TKCGLMDMainForm" || !main || main->UIf().EMPID != "Admin") break;
        main->etMenuID->SetText("");
        main->etMenuID->SetFocus();
        SimulateText("01001");
        SimulateKey(VK_RETURN);
        FPhase = 2;
        break;
      case 2:  // the line is on the order
        if (!main || !main->asOLFKC->Active() || main->asOLFKC->RecordCount() == 0) break;
        if (FStage == "order") {
          Ready(main->OrderID());
          break;
        }
        FOrderID = main->OrderID();
        SimulateKey(VK_F5);
        FPhase = 3;
        break;
      case 3:  // the checkout dialog
        if (shown == "TOthCheckOutForm") Ready(FOrderID);
        break;
      default: break;
    }
    Done = FPhase == 99;
    if (!Done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

 private:
  void Ready(const String& OrderID) {
    std::printf("ready %s\n", OrderID.c_str());
    std::fflush(stdout);
    FPhase = 99;
  }
  String FStage;
  String FOrderID;
  int FPhase = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  SetProgramFolder(argv[1]);
  // As the program starts: the display (and with it the signals' handling)
  // first.
  StartDisplay();
  const String stage = argv[2];
  if (stage.rfind("start ", 0) == 0) {
    gStartPoint = std::atoi(stage.c_str() + 6);
    struct sigaction sa {};
    sa.sa_handler = NoteSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, &gProgramHandler);
    SetWindowsHookEx(WH_CBT, StartUpHook, nullptr, GetCurrentThreadId());
    if (gStartPoint == 0) HoldForSignal();
  }
  if (stage == "boxes") SetWindowsHookEx(WH_CALLWNDPROC, AnswerBoxes, nullptr, GetCurrentThreadId());
  InitApplication();
  TDriver driver(stage);
  auto* events = new TApplicationEvents(Application);
  events->OnIdle = TIdleEvent(&driver, &TDriver::Idle);
  return QuillaMain();
}
