#include "SysUtils.h"

#include <cctype>

QUILLA_IMPLEMENT_CLASS(Exception)
QUILLA_IMPLEMENT_CLASS(EAbort)
QUILLA_IMPLEMENT_CLASS(EConvertError)
QUILLA_IMPLEMENT_CLASS(EInvalidOperation)
QUILLA_IMPLEMENT_CLASS(EInvalidPointer)
QUILLA_IMPLEMENT_CLASS(EStreamError)
QUILLA_IMPLEMENT_CLASS(EFOpenError)
QUILLA_IMPLEMENT_CLASS(EFCreateError)
QUILLA_IMPLEMENT_CLASS(EReadError)
QUILLA_IMPLEMENT_CLASS(EWriteError)
QUILLA_IMPLEMENT_CLASS(EListError)
QUILLA_IMPLEMENT_CLASS(EStringListError)
QUILLA_IMPLEMENT_CLASS(EDatabaseError)
QUILLA_IMPLEMENT_CLASS(EInOutError)

void Abort() { throw EAbort("Operation aborted"); }

bool SameText(const String& a, const String& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
