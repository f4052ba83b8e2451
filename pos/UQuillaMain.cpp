#include "UQuillaMain.h"

#include "UDatabaseFile.h"
#include "UDinDB.h"
#include "UHVSysDM.h"
#include "UKCGLMDMainForm.h"
#include "UPublicFunc.h"
#include "USysSetDM.h"
#include "comctl/CommCtrl.h"
#include "shell/Mutex.h"
#include "vcl/Forms.h"

const char* const QuillaMutexName = "ZeltoQuilla软件";

namespace {

void SetTitle(const String& Title) {
  if (Application) Application->SetTitle(Title);
}

void ShowInformation(const String& Text, const String& Caption) {
  if (Application) Application->MessageBox(Text, Caption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

int QuillaMain() {
  // The handle stays open while the program runs and is closed however this
  // returns (a second start, a failed start, the end of the session).
  HANDLE mutex = CreateMutex(nullptr, FALSE, QuillaMutexName);
  bool running = GetLastError() == ERROR_ALREADY_EXISTS;
  struct TCloseAtEnd {
    HANDLE Handle;
    ~TCloseAtEnd() {
      if (Handle) CloseHandle(Handle);
    }
  } closeAtEnd{mutex};
  InitApplication();
  // The standard and common window classes, as the class library registers
  // them when it starts; the warning box keeps its text in a static child.
  InitCommonControls();
  if (running) {
    Application->MessageBox(String(QuillaMutexName) + "已经运行！", "警告", MB_OK | MB_ICONWARNING);
    return 0;
  }
  // Copies of the database that a killed backup, restore or initialisation
  // left half-written.
  for (const char* folder : {"DataBase/", "Backup/"}) RemoveStaleCopies(ProgramFolder() + folder);
  Application->Initialize();
  Application->SetTitle(QuillaMutexName);
  THVSysDM::SetApplicationTitleProc = &SetTitle;
  THVSysDM::ShowInformationProc = &ShowInformation;
  try {
    Application->CreateForm(&HVSysDM);
    Application->CreateForm(&DinDB);
    Application->CreateForm(&SysSetDM);
    TKCGLMDMainForm* main = nullptr;
    Application->CreateForm(&main);
  } catch (Exception& E) {
    Application->ShowException(&E);
    return 1;
  }
  Application->Run();
  return 0;
}
