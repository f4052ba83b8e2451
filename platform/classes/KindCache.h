#pragma once

#include <typeinfo>
#include <unordered_set>

// A dynamic_cast that remembers, per dynamic type, which types are not a
// `To`. Walks over many components or controls (short-cut lookups, parent
// chains) mostly ask "is this a ...?" of objects that are not, and a failed
// dynamic_cast through a deep class hierarchy is expensive; the answer
// depends only on the object's dynamic type, so it is looked up once per
// type. A type that is a `To` still goes through the real cast, so the
// result is always exactly dynamic_cast's.
template <class To, class From>
To* KindCast(From* p) {
  if (!p) return nullptr;
  thread_local std::unordered_set<const std::type_info*> notKind;
  const std::type_info* type = &typeid(*p);
  if (notKind.count(type)) return nullptr;
  To* to = dynamic_cast<To*>(p);
  if (!to) notKind.insert(type);
  return to;
}
