/*
 * Keeps one target registered for free notification and forgets it when its removal is announced.
 */
#include "classes/ComponentRef.h"

QUILLA_IMPLEMENT_CLASS(TComponentWatch)

void TComponentWatch::SetTarget(TComponent* Value) {
  if (Value == FTarget) return;
  if (FTarget) RemoveFreeNotification(FTarget);
  FTarget = Value;
  if (Value) FreeNotification(Value);
}

void TComponentWatch::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent || AComponent != FTarget) return;
  // Cleared first, so OnGone already finds no target.
  FTarget = nullptr;
  if (OnGone) OnGone();
}
