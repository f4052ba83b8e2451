// The point-of-sale program.
#include "UQuillaMain.h"
#include "print/PrintSystem.h"
#include "vcl/Forms.h"
#include "win/Display.h"

namespace {

// A printout on the PDF printer is a file: the person is told where it is.
void TellPdfWritten(const String& File) {
  if (Application) Application->MessageBox("已打印为PDF文件：\n" + File, "提示", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

int main() {
  // The display first: a program that cannot show its window ends here,
  // before it takes the single-start lock or opens the database.
  StartDisplay();
  PrintSetPdfWrittenHandler(&TellPdfWritten);
  return QuillaMain();
}
