/*
 * ReadHelpGuide loads the guide from below the program folder, and SetGuide shows it from the top.
 */
#include "UHelpViewForm.h"

#include "UPublicFunc.h"
#include "rtl/PlainFile.h"
#include "rtl/Streams.h"

QUILLA_PUBLISHED(THelpViewForm,
  Field("mmGuide", &Self::mmGuide),
  Field("btClose", &Self::btClose))

void THelpViewForm::SetGuide(const String& Text) {
  TStringStream stream(Text);
  mmGuide->Lines()->LoadFromStream(&stream);
  mmGuide->SetSelStart(0);
}

String HelpGuideFile() { return ProgramFolder() + "Helps/帮助说明.txt"; }

bool ReadHelpGuide(String& Text) {
  std::string bytes;
  // The limit is 4 * 1,048,576 = 4,194,304 bytes. On failure Text is left untouched.
  if (ReadPlainFile(HelpGuideFile(), bytes, 4u << 20) != TPlainFileRead::Done) return false;
  Text = bytes;
  return true;
}
