// A component that lets a form or data module handle the application's
// events (exceptions, idle time, messages, hints ...) without replacing the
// application's own handlers: every TApplicationEvents alive sees them.
#pragma once

#include "vcl/Forms.h"

class TApplicationEvents : public TComponent {
  QUILLA_CLASS(TApplicationEvents, TComponent)
 public:
  explicit TApplicationEvents(TComponent* AOwner);
  ~TApplicationEvents() override;

  TExceptionEvent OnException;
  TIdleEvent OnIdle;
  TMessageEvent OnMessage;
  TNotifyEvent OnHint;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;
  TShortCutEvent OnShortCut;
  TShowHintEvent OnShowHint;
  TActionEvent OnActionExecute;
  TActionEvent OnActionUpdate;

  // Stops the event being handed to the TApplicationEvents after this one.
  void CancelDispatch() { FCancelled = true; }
  bool Cancelled() const { return FCancelled; }
  void ResetCancel() { FCancelled = false; }

 private:
  bool FCancelled = false;
};
