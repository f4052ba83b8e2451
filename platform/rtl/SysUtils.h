// Basic routines of the run time: exceptions, strings, numbers, files.
#pragma once

#include <exception>
#include <string>

#include "System.h"

// The platform's exception root: a TObject with a message.
class Exception : public TObject, public std::exception {
  QUILLA_CLASS(Exception, TObject)
 public:
  explicit Exception(String msg = {}) : Message(std::move(msg)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  String Message;
};

#define QUILLA_EXCEPTION(Cls, ParentCls)      \
  class Cls : public ParentCls {              \
    QUILLA_CLASS(Cls, ParentCls)              \
   public:                                    \
    using ParentCls::ParentCls;               \
  };

QUILLA_EXCEPTION(EAbort, Exception)
QUILLA_EXCEPTION(EConvertError, Exception)
QUILLA_EXCEPTION(EInvalidOperation, Exception)
QUILLA_EXCEPTION(EInvalidPointer, Exception)
QUILLA_EXCEPTION(EStreamError, Exception)
QUILLA_EXCEPTION(EFOpenError, EStreamError)
QUILLA_EXCEPTION(EFCreateError, EStreamError)
QUILLA_EXCEPTION(EReadError, EStreamError)
QUILLA_EXCEPTION(EWriteError, EStreamError)
QUILLA_EXCEPTION(EListError, Exception)
QUILLA_EXCEPTION(EStringListError, Exception)
QUILLA_EXCEPTION(EDatabaseError, Exception)

class EInOutError : public Exception {
  QUILLA_CLASS(EInOutError, Exception)
 public:
  explicit EInOutError(String msg = {}, int code = 0) : Exception(std::move(msg)), ErrorCode(code) {}
  int ErrorCode;
};

// Raises the silent exception: the application's handler shows nothing for it.
[[noreturn]] void Abort();

bool SameText(const String& a, const String& b);
