#include "UHVSysDM.h"

#include <cstdio>

#include "UPublicFunc.h"
#include "db/DB.h"
#include "shell/ShellApi.h"
#include "win/WinUser.h"

THVSysDM* HVSysDM = nullptr;

QUILLA_PUBLISHED(THVSysDM,
  Method("DataModuleCreate", &Self::DataModuleCreate))

const char* const THVSysDM::ImportBlockedText =
    "电脑系统杀毒软件拦截软件的运行，\r\n请手动把本软件添为信任程序！";
void (*THVSysDM::SetApplicationTitleProc)(const String& Title) = nullptr;
void (*THVSysDM::ShowInformationProc)(const String& Text, const String& Caption) = nullptr;

THVSysDM::THVSysDM(TComponent* AOwner) : TDataModule(AOwner) {
  HVSysDM = this;
  // Every grid of the program shows yes/no flags in words and money with two
  // decimals unless its window gives a field texts of its own.
  FieldDisplayDefaults().BooleanValues = "是;否";
  FieldDisplayDefaults().MoneyFormat = "0.00";
  try {
    InitFromResource();
  } catch (...) {
    if (HVSysDM == this) HVSysDM = nullptr;
    throw;
  }
}

THVSysDM::~THVSysDM() {
  DoDestroy();
  if (HVSysDM == this) HVSysDM = nullptr;
}

void THVSysDM::DataModuleCreate(TObject*) {
  // The import runs without a window and is not waited for; its result is
  // not looked at. Only a failure to start it is reported.
  try {
    const String command = "RegEdit.exe /s " + ProgramFolder() + "Helps\\CtroPanelReg.reg";
    WinExec(command.c_str(), SW_HIDE);
  } catch (const Exception&) {
    if (ShowInformationProc)
      ShowInformationProc(ImportBlockedText, "提示");
    else
      std::fprintf(stderr, "%s\n", ImportBlockedText);
  }
  AppTitle = "Quilla管理软件";
  if (SetApplicationTitleProc) SetApplicationTitleProc(AppTitle);
  ReadHVOption(ProgramFolder(), HVOption);
}
