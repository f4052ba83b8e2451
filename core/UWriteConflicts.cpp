/*
 * Runs a write and turns two expected database refusals into a message and false, letting other
 * exceptions through. The refusals are recognised only by words in the exception's text, so those
 * must match what the database layer raises.
 */
#include "UWriteConflicts.h"

#include "vcl/Forms.h"
#include "win/WinUser.h"

namespace {

bool Says(const std::exception& E, const char* Words) { return String(E.what()).find(Words) != String::npos; }

void Tell(const String& Text) { Application->MessageBox(Text, "提示", MB_OK | MB_ICONINFORMATION); }

}  // namespace

const char* const kRowChangedText =
    "这条记录已被其他收银机或办公室修改，本次修改没有保存。已重新读取这条记录，请查看后重新修改！";

bool IsDuplicateKey(const std::exception& E) { return Says(E, "UNIQUE constraint failed"); }

bool IsRowChangedSinceRead(const std::exception& E) { return Says(E, "Row cannot be located for updating"); }

String DuplicateValueText(const String& Label, const String& Value) {
  return Label + "“" + Value + "”已存在（另一台电脑刚刚保存了它），本次没有保存，请重新输入！";
}

bool WriteOrTellDuplicate(const String& Label, const String& Value, const std::function<void()>& Write) {
  try {
    Write();
    return true;
  } catch (const std::exception& e) {
    if (!IsDuplicateKey(e)) throw;
  }
  // Shown after the handler has ended, so no exception is still being handled while the box waits.
  Tell(DuplicateValueText(Label, Value));
  return false;
}

bool WriteOrTellChanged(const std::function<void()>& Write, const std::function<void()>& Reread) {
  try {
    Write();
    return true;
  } catch (const std::exception& e) {
    if (!IsRowChangedSinceRead(e)) throw;
  }
  Tell(kRowChangedText);
  // Runs once the message is closed; an empty Reread is allowed and skipped.
  if (Reread) Reread();
  return false;
}
