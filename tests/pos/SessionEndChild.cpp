// The program as the session-end test runs it: the main routine on the
// program folder given, driven to the point named by the second argument
// ("login": the login dialog is up; "order": logged in with a dish on an
// open order; "checkout": that order's checkout dialog is up). There it
// writes "ready <order id>" on its output and waits for the signal.
#include <chrono>
#include <cstdio>
#include <thread>

#include "UKCGLMDMainForm.h"
#include "UQuillaMain.h"
#include "UPublicFunc.h"
#include "vcl/AppEvnts.h"
#include "vcl/Forms.h"
#include "win/Simulate.h"

namespace {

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
        if (FStage == "login") {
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
  InitApplication();
  TDriver driver(argv[2]);
  auto* events = new TApplicationEvents(Application);
  events->OnIdle = TIdleEvent(&driver, &TDriver::Idle);
  return QuillaMain();
}
