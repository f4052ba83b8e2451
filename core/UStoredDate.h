// A date stored as text, shown in a date picker of an edit dialog. A row
// whose text holds no date (NULL, empty, or a text that is none) opens as
// an empty field, the picker's box unticked, instead of stopping the
// dialog; the dialog then writes back the stored text as it was unless a
// date is ticked in.
#pragma once

#include "vcl/ComCtrlsDate.h"

// Shows Date in Picker when Read is true; otherwise an empty field.
inline void ShowStoredDate(TDateTimePicker* Picker, bool Read, TDateTime Date) {
  if (Read) {
    Picker->SetDate(Date);
    return;
  }
  Picker->SetShowCheckbox(true);
  Picker->SetChecked(false);
}

// Whether Picker holds a date to store: not while its field is empty.
inline bool PickerHasDate(TDateTimePicker* Picker) { return !Picker->ShowCheckbox() || Picker->Checked(); }
