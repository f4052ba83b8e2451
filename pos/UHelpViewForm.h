// The guide of the cashier and the manager shown in a window of the
// program: the counter machine has no other reader for it, and the cashier
// should not have to leave the program to read it.
#pragma once

#include "UBaseForm.h"
#include "skin/SUIButton.h"
#include "vcl/StdCtrls.h"

class THelpViewForm : public TBaseForm {
  QUILLA_CLASS(THelpViewForm, TBaseForm)
 public:
  explicit THelpViewForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  TMemo* mmGuide = nullptr;
  TsuiButton* btClose = nullptr;

  // Puts the guide's text (UTF-8) into the window.
  void SetGuide(const String& Text);
};

// The guide's file below the program folder.
String HelpGuideFile();

// Reads the guide; false when it is missing or no plain file of at most a
// few megabytes (nothing else is read).
bool ReadHelpGuide(String& Text);
