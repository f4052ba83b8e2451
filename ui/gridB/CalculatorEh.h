// A small pocket calculator as a control (a display and 23 buttons), and
// the self-closing popup form of it that numeric cells drop down: Enter on
// "Ok" hands the shown value back to its owner, Escape closes without it.
#pragma once

#include <cstdint>

#include "db/Variants.h"
#include "gridB/ToolCtrlsEh.h"
#include "vcl/Buttons.h"
#include "vcl/Controls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

enum TCalcEntryStateEh : std::uint8_t { EntryStart = 0, EntryTyping = 1, EntryError = 2 };

class TCalculatorEh : public TCustomControl {
  QUILLA_CLASS(TCalculatorEh, TCustomControl)
 public:
  explicit TCalculatorEh(TComponent* AOwner);

  TPanel* Panel1 = nullptr;
  TLabel* TextBox = nullptr;
  TSpeedButton* spEqual = nullptr;

  void SpeedButtonClick(TObject* Sender);
  virtual void HandleCalcKey(char Key);

  String ShownText() const;
  double ShownValue() const;
  void SetShownValue(double Value);
  void ResetCalculator();
  void ShowError();
  void CopyDisplay();
  void PasteDisplay();
  TCalcEntryStateEh EntryState() const { return FState; }
  // The equals button's caption: "=" while a pending operation waits for
  // the number being typed, "Ok" otherwise.
  String EqualsCaption() const;
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void KeyPress(char& Key) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void RefreshEqualsCaption();

 private:
  void BeginEntry();
  TBorderStyle FBorderStyle = bsNone;
  double FOperand = 0;
  char FOperator = '=';
  TCalcEntryStateEh FState = EntryStart;
};

class TPopupCalculatorEh : public TCalculatorEh, public IPopupValueEditorEh {
  QUILLA_CLASS(TPopupCalculatorEh, TCalculatorEh)
 public:
  explicit TPopupCalculatorEh(TComponent* AOwner);

  // Closes through this owner's interface (none: the popup stays).
  IDropDownOwnerEh* DropDownOwner = nullptr;

  bool EnterAccepts() override;
  bool GetFlat() override { return FFlat; }
  Variant GetValue() override;
  void SetFlat(bool Value) override;
  void SetValue(const Variant& Value) override;
  void HandleCalcKey(char Key) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

 private:
  bool FFlat = true;
};
