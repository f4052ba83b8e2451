// The root of the class hierarchy: TObject with its class information, and
// TPersistent with the Assign protocol. Every class of the platform and of
// the system derives from TObject and declares itself with QUILLA_CLASS so that
// it knows its name and its parent at run time.
#pragma once

#include <cstdint>
#include <bit>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

// Text inside the program is UTF-8.
using String = std::string;

class TObject;
struct TClassInfo;
class TFiler;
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

// A bound method: an object and one of its methods, as the class library's
// closures (`TNotifyEvent` and the other events). Copyable, comparable, empty
// by default; calling an empty closure does nothing and returns R{}.
// Parameters that the platform passes by `var` are references in Args.
struct TMethod {
  void (TObject::*Code)() = nullptr;
  TObject* Data = nullptr;
  friend bool operator==(const TMethod&, const TMethod&) = default;
};

template <class Signature>
class TClosure;

template <class R, class... Args>
class TClosure<R(Args...)> {
 public:
  using MethodType = R (TObject::*)(Args...);

  TClosure() = default;
  TClosure(std::nullptr_t) {}
  template <class T, class M>
  TClosure(T* object, R (M::*method)(Args...))
      : Data(static_cast<TObject*>(object)),
        Code(static_cast<MethodType>(static_cast<R (T::*)(Args...)>(method))) {}
  // From the untyped form the component model stores and binds by name.
  explicit TClosure(const TMethod& m) : Data(m.Data), Code(std::bit_cast<MethodType>(m.Code)) {}

  TMethod AsMethod() const { return {std::bit_cast<void (TObject::*)()>(Code), Data}; }
  bool Assigned() const { return Code != nullptr; }
  explicit operator bool() const { return Assigned(); }

  R operator()(Args... args) const {
    if (!Code || !Data) {
      if constexpr (std::is_void_v<R>) return;
      else return R{};
    }
    return (Data->*Code)(std::forward<Args>(args)...);
  }

  friend bool operator==(const TClosure& a, const TClosure& b) { return a.Data == b.Data && a.Code == b.Code; }

  TObject* Data = nullptr;
  MethodType Code = nullptr;
};

// Assigned(x): true when an event or pointer is set, as the platform's Assigned.
template <class S>
bool Assigned(const TClosure<S>& c) { return c.Assigned(); }
template <class T>
bool Assigned(const T* p) { return p != nullptr; }

using TNotifyEvent = TClosure<void(TObject* Sender)>;

class TPersistent : public TObject {
  QUILLA_CLASS(TPersistent, TObject)
 public:
  // Copies Source into this object. The base falls back on Source->AssignTo
  // and raises EConvertError "Cannot assign a X to a Y" when neither knows how.
  virtual void Assign(TPersistent* Source);
  // The name the object is known by in messages; the component adds its Name.
  virtual String GetNamePath() const { return ClassName(); }
  // The object that publishes this one (for names and streaming); none here.
  virtual TPersistent* GetOwner() const { return nullptr; }
  // Extra data streamed by name besides the published properties.
  virtual void DefineProperties(TFiler* /*Filer*/) {}

 protected:
  virtual void AssignTo(TPersistent* Dest);
  [[noreturn]] void AssignError(const TPersistent* Source);
};
