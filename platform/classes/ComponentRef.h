// A reference to another component that is told when that component goes.
//
// Setting it asks the target for free notification; when the target is
// freed the reference becomes nothing and its OnGone runs. The holder need
// not be a component, nor share the target's owner: a collection item (a
// column's button, a status panel) or a control on another form holds its
// menus, image lists and controls through one of these.
#pragma once

#include <functional>
#include <memory>

#include "classes/Component.h"

// The hidden component that registers with the target on the reference's
// behalf; ownerless, so that its target tells it whoever owns either.
class TComponentWatch : public TComponent {
  QUILLA_CLASS(TComponentWatch, TComponent)
 public:
  TComponentWatch() : TComponent(nullptr) {}
  TComponent* Target() const { return FTarget; }
  void SetTarget(TComponent* Value);
  // Runs once the target is freed and the watch has let it go.
  std::function<void()> OnGone;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TComponent* FTarget = nullptr;
};

template <class T>
class TComponentRef {
 public:
  TComponentRef() = default;
  explicit TComponentRef(std::function<void()> OnGone) : FOnGone(std::move(OnGone)) {}
  TComponentRef(const TComponentRef&) = delete;
  TComponentRef& operator=(const TComponentRef&) = delete;
  ~TComponentRef() { Set(nullptr); }

  T* get() const { return FTarget; }
  operator T*() const { return FTarget; }
  T* operator->() const { return FTarget; }
  TComponentRef& operator=(T* Value) {
    Set(Value);
    return *this;
  }
  // Points at Value (nothing for nullptr), registering with it and letting
  // the former target go.
  void Set(T* Value) {
    if (Value == FTarget) return;
    FTarget = Value;
    if (!Value && !FWatch) return;
    if (!FWatch) {
      FWatch = std::make_unique<TComponentWatch>();
      FWatch->OnGone = [this] {
        FTarget = nullptr;
        if (FOnGone) FOnGone();
      };
    }
    FWatch->SetTarget(Value);
  }

 private:
  T* FTarget = nullptr;
  std::unique_ptr<TComponentWatch> FWatch;
  std::function<void()> FOnGone;
};
