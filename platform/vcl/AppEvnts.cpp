// TApplicationEvents: registers with the application, which hands it its events.
#include "vcl/AppEvnts.h"

// Publishes the handlers by name and keeps the component in the application's list for its whole
// life; events reach the application's own handler first, then the components in order of
// creation.
QUILLA_PUBLISHED(TApplicationEvents,
  Property("OnActionExecute", &Self::OnActionExecute),
  Property("OnActionUpdate", &Self::OnActionUpdate),
  Property("OnActivate", &Self::OnActivate),
  Property("OnDeactivate", &Self::OnDeactivate),
  Property("OnException", &Self::OnException),
  Property("OnHint", &Self::OnHint),
  Property("OnIdle", &Self::OnIdle),
  Property("OnMessage", &Self::OnMessage),
  Property("OnMinimize", &Self::OnMinimize),
  Property("OnRestore", &Self::OnRestore),
  Property("OnShortCut", &Self::OnShortCut),
  Property("OnShowHint", &Self::OnShowHint))

TApplicationEvents::TApplicationEvents(TComponent* AOwner) : TComponent(AOwner) {
  // Makes Application if there is none yet, so the next line can use it.
  InitApplication();
  Application->AddEvents(this);
}

TApplicationEvents::~TApplicationEvents() {
  // Application is null after DoneApplication; until then the list's plain pointer must go, or the
  // next event would reach a freed object.
  if (Application) Application->RemoveEvents(this);
}
