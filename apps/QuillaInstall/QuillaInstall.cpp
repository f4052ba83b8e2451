// The installer: one window, the setup wizard, that writes the system it
// carries into a folder of the user's choice.
#include "UMain.h"

int main() {
  InitApplication();
  Application->Initialize();
  Application->SetTitle("ZeltoVelmi安装软件");
  TFormMain* form = nullptr;
  Application->CreateForm(&form);
  Application->Run();
  return 0;
}
