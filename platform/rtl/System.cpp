/*
 * Sets up the parent chain's end and the fallback for assignment: Assign hands the job to the
 * source's AssignTo, whose base version calls back AssignError on the target to throw, naming both
 * classes.
 */
#include "System.h"

#include "SysUtils.h"

TClass TObject::StaticClass() {
  static const TClassInfo info{"TObject", nullptr};
  return &info;
}

bool TObject::ClassNameIs(const String& name) const { return SameText(ClassName(), name); }

QUILLA_IMPLEMENT_CLASS(TPersistent)

void TPersistent::Assign(TPersistent* Source) {
  if (Source) {
    Source->AssignTo(this);
    return;
  }
  AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* Source) {
  String sourceName = Source ? Source->ClassName() : String("nil");
  throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}
