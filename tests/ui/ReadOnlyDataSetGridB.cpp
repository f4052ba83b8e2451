/*
 * Appends four grid family B controls to the caller's list, keeping its earlier entries.
 */
#include "ReadOnlyDataSetControls.h"

#include "gridB/DBCtrlsEh.h"
#include "gridB/DBGridEh.h"

void AddGridBControls(std::vector<TReadOnlyControl>& Controls, const std::function<void(TObject*)>& Items) {
  // OpensDialog stays false, so the F2, F4 and Alt+Down rounds run too.
  Controls.push_back({TDBEditEh::StaticClass(), "Name", nullptr});
  Controls.push_back({TDBComboBoxEh::StaticClass(), "Name", Items});
  Controls.push_back({TDBCheckBoxEh::StaticClass(), "Flag", nullptr});
  Controls.push_back({TDBGridEh::StaticClass(), "", nullptr});
}
