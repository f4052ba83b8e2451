// The registry of read-property interceptors: classes that stand in for an
// object of a given class while stored properties that the class no longer
// has are read, and apply them afterwards. The form interceptor is
// registered for all forms.
#pragma once

#include "vcl/Forms.h"

class TStoragePropertyInterceptor : public TPersistent {
  QUILLA_CLASS(TStoragePropertyInterceptor, TPersistent)
 public:
  explicit TStoragePropertyInterceptor(TObject* Target) : FTarget(Target) {}
  virtual bool WantsInterception() { return true; }
  // Called after the stored properties were read.
  virtual void AfterRead() {}
  TObject* Target() const { return FTarget; }

 protected:
  TObject* FTarget;
};

// Reads a form's stored bounds, pixels per inch, window state and active
// control, and applies them scaled to the screen.
class TFormStoragePropertyInterceptor : public TStoragePropertyInterceptor {
  QUILLA_CLASS(TFormStoragePropertyInterceptor, TStoragePropertyInterceptor)
 public:
  explicit TFormStoragePropertyInterceptor(TObject* Target);
  void AfterRead() override;

  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Value) { FActiveControl = Value; }
  int Height() const;
  void SetHeight(int Value) { FHeight = Value; }
  int Left() const;
  void SetLeft(int Value);
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
  int Top() const;
  void SetTop(int Value);
  int Width() const;
  void SetWidth(int Value) { FWidth = Value; }
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value) { FWindowState = Value; }

 private:
  TCustomForm* Form() const { return dynamic_cast<TCustomForm*>(FTarget); }
  TWinControl* FActiveControl = nullptr;
  int FHeight = 0;
  int FLeft = 0;
  int FPixelsPerInch = 96;
  bool FPositionPresent = false;
  int FTop = 0;
  int FWidth = 0;
  TWindowState FWindowState = wsNormal;
};

// A minimized or maximized form's restored rectangle; otherwise its bounds.
TRect FormNormalBounds(TCustomForm* Form);

// Every earlier registration for the target class is replaced.
void RegisterReadInterceptor(TClass TargetClass, TClass InterceptorClass);
// Removes every entry of exactly this pair.
void UnregisterReadInterceptor(TClass TargetClass, TClass InterceptorClass);
// The interceptor class registered for a target class, or nullptr.
TClass ReadInterceptorFor(TClass TargetClass);
