// Publishing a field that holds a reference to another component.
#pragma once

#include "classes/ComponentRef.h"
#include "classes/TypInfo.h"

// `Property("ListSource", &Self::FListSource)` for a TComponentRef field:
// read and written as the component's pointer, so that the form reader's
// setting goes through the reference and is cleared when the target goes.
template <class C, class T>
auto Property(const char* name, TComponentRef<T> C::*field) {
  using Field = TComponentRef<T> C::*;
  return TPropertyDef<C, T*, Field, Field>(name, field, field);
}
