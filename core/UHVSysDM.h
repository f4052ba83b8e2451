// The system module, created first at start-up: it imports the regional
// settings the program reads its stored moments with, names the
// application and reads the options file.
#pragma once

#include "USharedRecords.h"
#include "classes/DataModule.h"

class THVSysDM : public TDataModule {
  QUILLA_CLASS(THVSysDM, TDataModule)
 public:
  explicit THVSysDM(TComponent* AOwner);
  ~THVSysDM() override;

  void DataModuleCreate(TObject* Sender);

  // The options file as read at creation (all empty when it is missing).
  THVOption HVOption;
  // The application title the module set.
  String AppTitle;

  // The message shown when the regional settings import cannot be started.
  static const char* const ImportBlockedText;

  // How the module reaches the user interface, which lives above it: the
  // program sets these before creating the module. Unset, the title is only
  // kept in AppTitle and the message goes to the error stream.
  static void (*SetApplicationTitleProc)(const String& Title);
  static void (*ShowInformationProc)(const String& Text, const String& Caption);
};

extern THVSysDM* HVSysDM;
