// The installer: one window, the setup wizard, that writes the system it
// carries into a folder of the user's choice.
#include "UMain.h"
#include "win/Display.h"

int main() {
  // A wizard nobody can see would install nothing: without a display the
  // installer ends at once, saying so.
  StartDisplay();
  InitApplication();
  Application->Initialize();
  Application->SetTitle("ZeltoVelmi安装软件");
  TFormMain* form = nullptr;
  Application->CreateForm(&form);
  Application->Run();
  return 0;
}
