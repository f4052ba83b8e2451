// TSpinButton: a pair of up and down arrow buttons that repeat while held;
// TSpinEdit: an edit for a whole number with a spin button at its right.
#pragma once

#include "vcl/StdCtrls.h"

class TSpinButton : public TWinControl {
  QUILLA_CLASS(TSpinButton, TWinControl)
 public:
  explicit TSpinButton(TComponent* AOwner);
  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  // The control that takes the focus when an arrow is pressed.
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);

  TNotifyEvent OnUpClick;
  TNotifyEvent OnDownClick;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void CNNotify(TWMNotify& Message);
  void WMLButtonDown(TMessage& Message);

  TWinControl* FFocusControl = nullptr;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CN_NOTIFY, TWMNotify, CNNotify)
    VCL_MESSAGE_HANDLER(WM_LBUTTONDOWN, TMessage, WMLButtonDown)
    VCL_MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TMessage, WMLButtonDown)
  END_MESSAGE_MAP(TWinControl)
};

class TSpinEdit : public TCustomEdit {
  QUILLA_CLASS(TSpinEdit, TCustomEdit)
 public:
  explicit TSpinEdit(TComponent* AOwner);
  ~TSpinEdit() override;

  // The number in the text, kept within MinValue..MaxValue when those
  // differ; MinValue when the text is not a number.
  int Value();
  void SetValue(int NewValue);
  int MinValue() const { return FMinValue; }
  void SetMinValue(int Value);
  int MaxValue() const { return FMaxValue; }
  void SetMaxValue(int Value);
  int Increment() const { return FIncrement; }
  void SetIncrement(int Value) { FIncrement = Value; }
  // False: the number changes only through the arrows.
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool Value) { FEditorEnabled = Value; }
  TSpinButton* Button() const { return FButton; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

 protected:
  void CreateWnd() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoExit() override;
  virtual bool IsValidChar(char Key);
  virtual void UpClick(TObject* Sender);
  virtual void DownClick(TObject* Sender);

 private:
  int CheckValue(int NewValue) const;
  void PlaceButton();
  void WMPaste(TMessage& Message);
  void WMCut(TMessage& Message);
  void WMPaint(TMessage& Message);

  TSpinButton* FButton = nullptr;
  int FMinValue = 0;
  int FMaxValue = 0;
  int FIncrement = 1;
  bool FEditorEnabled = true;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_PASTE, TMessage, WMPaste)
    VCL_MESSAGE_HANDLER(WM_CUT, TMessage, WMCut)
    VCL_MESSAGE_HANDLER(WM_PAINT, TMessage, WMPaint)
  END_MESSAGE_MAP(TCustomEdit)
};
