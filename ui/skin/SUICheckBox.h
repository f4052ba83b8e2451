// Skinned check box and radio button: a picture of the box or dot from the
// style's strip and the caption beside it, painted off-screen and copied in
// one step.
#pragma once

#include "SUIThemes.h"
#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

class TsuiFileTheme;

// TsuiRadioButton overrides the protected hooks below but not Paint, MouseDown, KeyDown or KeyUp,
// so a change to one of those four reaches both controls.
class TsuiCheckBox : public TCustomControl {
  QUILLA_CLASS(TsuiCheckBox, TCustomControl)
 public:
  explicit TsuiCheckBox(TComponent* AOwner);

  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  // Derived from FChecked on each call, so it gives only cbChecked or cbUnchecked.
  TCheckBoxState State() const { return FChecked ? cbChecked : cbUnchecked; }
  // Only cbChecked checks the box. The grayed state is not kept: SetState(cbGrayed) runs
  // SetChecked(false), and State() then answers cbUnchecked.
  void SetState(TCheckBoxState Value) { SetChecked(Value == cbChecked); }
  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) override;

  void Click() override;

 protected:
  void Paint() override;
  virtual bool NeedDrawFocus();
  virtual bool GetPicTransparent() const { return false; }
  virtual int GetPicPosition() const { return SUI_THEME_CHECKBOX_IMAGE; }
  virtual int GetFilePicIndex() const;
  virtual void CheckedChanged();
  virtual void BeforeToggle() {}
  virtual void Toggle();
  virtual bool WantKeyToggle() const { return true; }

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  // Stores the state without repainting or firing anything.
  void StoreChecked(bool Value) { FChecked = Value; }

  bool FChecked = false;
  TsuiUIStyle FUIStyle = DeepBlue;
  TsuiFileTheme* FFileTheme = nullptr;
  bool FTransparent = false;

 private:
  void GetPicture(TBitmap* Bitmap);
  void TakeFocus();
  void WMKillFocus(TMessage& Message);

  // The toggle key (Space or Enter) that went down while the box had the
  // focus, 0 for none: only its release toggles the box.
  WORD FKeyDown = 0;

  void WMEraseBkgnd(TMessage& Message);
  void CMRepaint(TMessage& Message);
  void CMDialogChar(TWMKey& Message);

 public:
  // Five of these messages share CMRepaint, while losing the focus has a handler of its own, apart
  // from gaining it. A message that is not listed goes on to TCustomControl.
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(CM_FOCUSCHANGED, TMessage, CMRepaint)
    VCL_MESSAGE_HANDLER(WM_SETFOCUS, TMessage, CMRepaint)
    VCL_MESSAGE_HANDLER(WM_KILLFOCUS, TMessage, WMKillFocus)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMRepaint)
    VCL_MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMRepaint)
    VCL_MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMRepaint)
    VCL_MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
  END_MESSAGE_MAP(TCustomControl)
};

// Reuses the check box's stored state and input handling, and differs through the hooks it
// overrides and its group number.
class TsuiRadioButton : public TsuiCheckBox {
  QUILLA_CLASS(TsuiRadioButton, TsuiCheckBox)
 public:
  explicit TsuiRadioButton(TComponent* AOwner);

  int GroupIndex() const { return FGroupIndex; }
  // Only stores the number: it neither repaints nor unchecks another button, so a checked button
  // stays checked when it moves to another group.
  void SetGroupIndex(int Value) { FGroupIndex = Value; }

 protected:
  bool GetPicTransparent() const override { return true; }
  int GetPicPosition() const override { return SUI_THEME_RADIOBUTTON_IMAGE; }
  int GetFilePicIndex() const override;
  void CheckedChanged() override;
  void Toggle() override;
  // The check box answers true here; with false, the radio button declines to be toggled by a key.
  bool WantKeyToggle() const override { return false; }
  void UncheckGroup();

 private:
  int FGroupIndex = 0;

  void WMSetFocus(TMessage& Message);

 public:
  // WM_SETFOCUS is caught here first, so it reaches WMSetFocus and not the CMRepaint entry of the
  // check box. The other messages fall through to the map of TsuiCheckBox.
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_SETFOCUS, TMessage, WMSetFocus)
  END_MESSAGE_MAP(TsuiCheckBox)
};
