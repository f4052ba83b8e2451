// The root of the class hierarchy: TObject with its class information, and
// TPersistent with the Assign protocol. Every class of the platform and of
// the system derives from TObject and declares itself with QUILLA_CLASS so that
// it knows its name and its parent at run time.
#pragma once

#include <cstdint>
#include <string>

// Text inside the program is UTF-8.
using String = std::string;

class TObject;
struct TClassInfo;
// A class reference, as the class library's `TClass`.
using TClass = const TClassInfo*;

// What the run time knows of a class. The component model adds its published
// properties, methods and the virtual constructor through `Ext`.
struct TClassInfo {
  const char* Name;
  TClass Parent;
  const void* Ext = nullptr;

  bool InheritsFrom(TClass other) const {
    for (TClass c = this; c; c = c->Parent)
      if (c == other) return true;
    return false;
  }
};

// Declares the class information of a class; place first in the class body.
#define QUILLA_CLASS(Cls, ParentCls)                                  \
 public:                                                              \
  using inherited = ParentCls;                                        \
  static TClass StaticClass();                                        \
  TClass ClassType() const override { return Cls::StaticClass(); }    \
                                                                      \
 private:

// Defines the class information declared by QUILLA_CLASS; place in the .cpp.
#define QUILLA_IMPLEMENT_CLASS(Cls)                                   \
  TClass Cls::StaticClass() {                                         \
    static const TClassInfo info{#Cls, Cls::inherited::StaticClass()}; \
    return &info;                                                     \
  }

// The class reference of a class, as `__classid(TButton)`.
#define classid(Cls) (Cls::StaticClass())

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  String ClassName() const { return ClassType()->Name; }
  TClass ClassParent() const { return ClassType()->Parent; }
  bool InheritsFrom(TClass c) const { return ClassType()->InheritsFrom(c); }
  bool ClassNameIs(const String& name) const;
};

class TPersistent : public TObject {
  QUILLA_CLASS(TPersistent, TObject)
 public:
  // Copies Source into this object. The base falls back on Source->AssignTo
  // and raises EConvertError "Cannot assign a X to a Y" when neither knows how.
  virtual void Assign(TPersistent* Source);
  // The name the object is known by in messages; the component adds its Name.
  virtual String GetNamePath() const { return ClassName(); }

 protected:
  virtual void AssignTo(TPersistent* Dest);
  [[noreturn]] void AssignError(const TPersistent* Source);
};
