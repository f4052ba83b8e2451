// Types shared by the units of grid family A.
#pragma once

#include "classes/Component.h"
#include "classes/TypInfo.h"

class TDataSet;

QUILLA_ENUM(TwwLocateMatchType, mtExactMatch, mtPartialMatchStart, mtPartialMatchAny)
QUILLA_ENUM(TwwFieldSortType, fsSortByFieldNo, fsSortByFieldName)
QUILLA_ENUM(TwwDefaultButtonType, dbFindFirst, dbFindNext)
QUILLA_ENUM(TwwFieldSelection, fsAllFields, fsVisibleFields)
QUILLA_ENUM(TwwOnFilterOption, ofoEnabled, ofoShowHourGlass, ofoCancelOnEscape)
using TwwOnFilterOptions = Set<TwwOnFilterOption>;

// The dialog components of the family: Execute shows the dialog (true when
// the user confirmed), GetPrimaryDataSet answers the dataset it works on.
class TwwCustomDialog : public TComponent {
  QUILLA_CLASS(TwwCustomDialog, TComponent)
 public:
  explicit TwwCustomDialog(TComponent* AOwner) : TComponent(AOwner) {}
  virtual bool Execute() = 0;
  virtual TDataSet* GetPrimaryDataSet() = 0;
};
