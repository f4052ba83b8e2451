// Display texts of radio-group and check-box values.
#include "wwradiogroup.h"

#include "classes/TypInfo.h"

QUILLA_PUBLISHED(TwwRadioGroup,
  Property("Items", &Self::Items, &Self::SetItems),
  Property("Values", &Self::Values, &Self::SetValues),
  Property("ItemIndex", &Self::ItemIndex, &Self::SetItemIndex).Default(-1),
  Property("Columns", &Self::Columns, &Self::SetColumns).Default(1))

QUILLA_PUBLISHED(TwwCheckBox,
  Property("ValueChecked", &Self::ValueChecked),
  Property("ValueUnchecked", &Self::ValueUnchecked),
  Property("DisplayValueChecked", &Self::DisplayValueChecked),
  Property("DisplayValueUnchecked", &Self::DisplayValueUnchecked))

QUILLA_PUBLISHED(TwwExpandButton)

namespace {
// Windows gives the same number for the same string throughout the session, so separate modules
// agree on this message.
const UINT gExpandMessage = RegisterWindowMessage("IPEXPANDBUTTONDROPDOWN");
}

UINT ExpandButtonDropDownMessage() { return gExpandMessage; }

String RadioItemValue(TwwRadioGroup* Group, int Index) {
  // A missing or empty stored value falls back to the item text: with Values "M", "" and Items
  // "Male", "Female", index 1 gives "Female".
  if (Index >= 0 && Index < Group->Values()->Count() && !Group->Values()->Strings(Index).empty())
    return Group->Values()->Strings(Index);
  if (Index >= 0 && Index < Group->Items()->Count()) return Group->Items()->Strings(Index);
  return "";
}

String RadioDisplayText(TwwRadioGroup* Group, const String& Value) {
  // The comparison is exact, and the first match wins when two items carry the same value. A value
  // without a match gives an empty text.
  for (int i = 0; i < Group->ButtonCount(); ++i)
    if (RadioItemValue(Group, i) == Value) return Group->Buttons(i)->Caption();
  return "";
}

String CheckedDisplayText(TwwCheckBox* CheckBox) {
  return CheckBox->DisplayValueChecked.empty() ? CheckBox->ValueChecked : CheckBox->DisplayValueChecked;
}

String UncheckedDisplayText(TwwCheckBox* CheckBox) {
  return CheckBox->DisplayValueUnchecked.empty() ? CheckBox->ValueUnchecked : CheckBox->DisplayValueUnchecked;
}

void SetExpandButtonExpanded(TwwExpandButton* Button, bool Expanded) {
  if (Expanded == Button->Expanded()) return;
  // The button is placed in the grid's current cell before it is toggled, so it expands from the
  // right place.
  if (Expanded && Button->Grid && ClassNameInherits(Button->Grid, "TwwDBGrid") && Button->OnPlaceInCurrentCell)
    Button->OnPlaceInCurrentCell(Button);
  Button->ToggleExpanded();
}
