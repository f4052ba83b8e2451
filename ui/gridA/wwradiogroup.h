// The texts that the stored values of a radio group and of a check box stand
// for (a grid draws and exports such cells as text), and the expand button's
// one operation.
#pragma once

#include <memory>

#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

// A radio group whose items carry stored values (Values may be shorter than
// Items or hold empty entries).
class TwwRadioGroup : public TCustomRadioGroup {
  QUILLA_CLASS(TwwRadioGroup, TCustomRadioGroup)
 public:
  explicit TwwRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
  TStrings* Values() const { return FValues.get(); }
  void SetValues(TStrings* Value) { FValues->Assign(Value); }
  int ButtonCount() const { return Items()->Count(); }

 private:
  std::unique_ptr<TStringList> FValues = std::make_unique<TStringList>();
};

// A check box with stored values and optional display texts for both states.
class TwwCheckBox : public TCustomCheckBox {
  QUILLA_CLASS(TwwCheckBox, TCustomCheckBox)
 public:
  explicit TwwCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
  String ValueChecked = "True";
  String ValueUnchecked = "False";
  String DisplayValueChecked;
  String DisplayValueUnchecked;
};

// The in-cell button that drops down a detail view.
class TwwExpandButton : public TCustomCheckBox {
  QUILLA_CLASS(TwwExpandButton, TCustomCheckBox)
 public:
  explicit TwwExpandButton(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
  virtual bool Expanded() { return Checked(); }
  virtual void ToggleExpanded() { SetChecked(!Checked()); }
  // The grid that owns the button.
  TWinControl* Grid = nullptr;
  // Set by the grid's placing of the button in its current cell.
  TNotifyEvent OnPlaceInCurrentCell;
};

String RadioItemValue(TwwRadioGroup* Group, int Index);
String RadioDisplayText(TwwRadioGroup* Group, const String& Value);
String CheckedDisplayText(TwwCheckBox* CheckBox);
String UncheckedDisplayText(TwwCheckBox* CheckBox);
void SetExpandButtonExpanded(TwwExpandButton* Button, bool Expanded);
// The registered message "IPEXPANDBUTTONDROPDOWN".
UINT ExpandButtonDropDownMessage();
