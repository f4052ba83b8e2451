// The controls of the read-only dataset test: the two grid families' headers
// cannot meet in one source file, so grid family B adds its own.
#pragma once

#include <functional>
#include <vector>

#include "classes/TypInfo.h"

struct TReadOnlyControl {
  TClass Class;
  const char* Field;  // empty: the control shows the whole dataset
  std::function<void(TObject*)> Setup;
  // F2, F4 or Alt+Down open a modal dialog of the control's own.
  bool OpensDialog = false;
};

// Adds the data-aware controls of grid family B; Items fills a control's
// Items list.
void AddGridBControls(std::vector<TReadOnlyControl>& Controls, const std::function<void(TObject*)>& Items);
