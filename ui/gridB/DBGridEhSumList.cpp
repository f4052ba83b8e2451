// The data grid's sum list.
#include "gridB/DBGridEhSumList.h"

#include "classes/TypInfo.h"

// Publishes the sum list's switches and events for the form reader and keeps event hooking away
// from the dataset while the owning grid is being designed.
QUILLA_PUBLISHED(TDBGridEhSumList,
  Property("Active", &Self::Active, &Self::SetActive).Default(false),
  Property("ExternalRecalc", &Self::ExternalRecalc, &Self::SetExternalRecalc).Default(false),
  Property("OnRecalcAll", &Self::GetOnRecalcAll, &Self::SetOnRecalcAll),
  Property("OnAfterRecalcAll", &Self::GetOnAfterRecalcAll, &Self::SetOnAfterRecalcAll),
  Property("SumListChanged", &Self::GetSumListChanged, &Self::SetSumListChanged),
  Property("VirtualRecords", &Self::VirtualRecords, &Self::SetVirtualRecords).Default(false))

TDBGridEhSumList::TDBGridEhSumList(TComponent* Grid) : TDBSumListProducer(Grid) {
  DesignTimeCalc = true;
  SetActive(false);
}

bool TDBGridEhSumList::GridDesigning() const {
  auto* owner = dynamic_cast<TComponent*>(GetOwner());
  // An owner that is missing or no component counts as not designing, so hooking then goes to the
  // base class.
  return owner && owner->ComponentState().Contains(csDesigning);
}

void TDBGridEhSumList::HookDataSetEvents() {
  if (GridDesigning()) {
    // Only the flag is set; RestoreDataSetEvents clears it in the same way.
    FEventsHooked = true;
    return;
  }
  TDBSumListProducer::HookDataSetEvents();
}

void TDBGridEhSumList::RestoreDataSetEvents() {
  if (GridDesigning()) {
    FEventsHooked = false;
    return;
  }
  TDBSumListProducer::RestoreDataSetEvents();
}
