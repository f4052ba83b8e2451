// Skinned single-line edits: TsuiEdit (a thin border in the style's colour),
// TsuiNumberEdit (right-aligned number with a format mask and a filtered
// keyboard), TsuiSpinEdit (integer edit with up and down buttons) and the
// buttons it owns, TsuiSpinButtons.
#pragma once

#include <functional>

#include "SUIButton.h"
#include "SUIThemes.h"
#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

class TsuiFileTheme;

class TsuiEdit : public TCustomEdit {
  QUILLA_CLASS(TsuiEdit, TCustomEdit)
 public:
  explicit TsuiEdit(TComponent* AOwner);

  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);

 protected:
  // Runs after the colours of a new style are set, before the repaint.
  virtual void UIStyleChanged() {}
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DrawBorder();

  TsuiUIStyle FUIStyle = DeepBlue;
  TsuiFileTheme* FFileTheme = nullptr;
  TColor FBorderColor = clBlack;

 private:
  // The border lies in the frame, which painting the text does not touch:
  // a paint draws it again only when it is not on screen as it should be.
  bool BorderOwed();
  struct DrawnBorder {
    bool shown = false;
    COLORREF outer = 0, inner = 0;
    int width = 0, height = 0;
  };
  DrawnBorder FDrawnBorder;

  void WMPaint(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMNCCalcSize(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_PAINT, TMessage, WMPaint)
    VCL_MESSAGE_HANDLER(WM_NCPAINT, TMessage, WMNCPaint)
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(WM_NCCALCSIZE, TMessage, WMNCCalcSize)
  END_MESSAGE_MAP(TCustomEdit)
};

// The message that refuses a paste into a number field or a spin edit that
// could not have been typed there.
extern const char* const PasteRefusedText;

// Whether Key may be typed into Text with the caret at At; Insert is what
// then goes in.
using TTypedKeyTest = std::function<bool(char Key, const String& Text, int At, String& Insert)>;

// A paste into a number field, taken as the keys of its characters typed one
// after the other in place of Edit's selection: each must pass Takes (the
// full-width digits and point an input method types read as theirs), and
// the text then must pass Shows and fit the edit's MaxLength. True with
// Typed, what goes in place of the selection; false when the clipboard holds
// no text, or when the paste is refused, which a message then tells.
bool TypedPaste(TCustomEdit* Edit, const TTypedKeyTest& Takes, const std::function<bool(const String&)>& Shows,
                String& Typed);

// Whether a number field's text reads as a plain decimal number (no
// exponent, finite, the regional thousands separators passed over) or is
// on the way to one (nothing, a sign, a point).
bool NumberTextOrUnderway(const String& Text);

class TsuiNumberEdit : public TsuiEdit {
  QUILLA_CLASS(TsuiNumberEdit, TsuiEdit)
 public:
  explicit TsuiNumberEdit(TComponent* AOwner);

  const String& Mask() const { return FMask; }
  void SetMask(const String& Value);
  double Value() const { return FValue; }
  void SetValue(double Value);
  int AutoSelectSigns() const { return FAutoSelectSigns; }
  void SetAutoSelectSigns(int Value) { FAutoSelectSigns = Value; }
  // Whether the text shows a number, which Value then is. Not while it is
  // empty or only a sign or a point, which Value reads as 0.
  bool ShowsNumber() const;
  // A character typed that the field refuses (Key: the character; 0 for
  // one that no number has) is handed here, when assigned, in place of the
  // beep: the window then says why it refuses it. Control keys only beep.
  TKeyPressEvent OnKeyRefused;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void KeyPress(char& Key) override;
  void WideKeyPress(UINT& Key) override;
  void Change() override;
  void DoEnter() override;
  void DoExit() override;

 private:
  String Formatted(double V) const;
  // Whether Text may stand in the field: on the way to a number, or a
  // number that the mask shows as a number again once the field is left
  // (not one so large that the mask falls back on an exponent).
  bool Holds(const String& Text) const;
  // Whether Key may be typed into Text with the caret at Start; Insert is
  // what then goes in (a point typed first comes with its zero).
  bool Takes(char Key, const String& Text, int Start, String& Insert) const;
  // Refuses the key typed: OnKeyRefused, else the beep.
  void Refuse(char Key);
  String FMask = "0.00";
  double FValue = 0;
  String FShown;  // the text last read
  int FAutoSelectSigns = 2;
  bool FRestoring = false;

  void WMLButtonUp(TMessage& Message);
  void WMPaste(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_LBUTTONUP, TMessage, WMLButtonUp)
    VCL_MESSAGE_HANDLER(WM_PASTE, TMessage, WMPaste)
  END_MESSAGE_MAP(TsuiEdit)
};

class TsuiSpinButtons : public TWinControl {
  QUILLA_CLASS(TsuiSpinButtons, TWinControl)
 public:
  explicit TsuiSpinButtons(TComponent* AOwner);

  TsuiUIStyle UIStyle() const;
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const;
  void SetFileTheme(TsuiFileTheme* Value);
  TsuiArrowButton* UpButton() const { return FUpButton; }
  TsuiArrowButton* DownButton() const { return FDownButton; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  TNotifyEvent OnUpClick;
  TNotifyEvent OnDownClick;

 protected:
  void Loaded() override;
  void Resize() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

 private:
  void AdjustButtons(int W, int H);
  void UpClicked(TObject* Sender);
  void DownClicked(TObject* Sender);
  TsuiArrowButton* FUpButton = nullptr;
  TsuiArrowButton* FDownButton = nullptr;
};

class TsuiSpinEdit : public TsuiEdit {
  QUILLA_CLASS(TsuiSpinEdit, TsuiEdit)
 public:
  explicit TsuiSpinEdit(TComponent* AOwner);

  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool Value) { FEditorEnabled = Value; }
  int Increment() const { return FIncrement; }
  void SetIncrement(int Value) { FIncrement = Value; }
  int MaxValue() const { return FMaxValue; }
  void SetMaxValue(int Value) { FMaxValue = Value; }
  int MinValue() const { return FMinValue; }
  void SetMinValue(int Value) { FMinValue = Value; }
  int Value() const;
  void SetValue(int NewValue);
  TsuiSpinButtons* Button() const { return FButton; }

  virtual void UpClick(TObject* Sender);
  virtual void DownClick(TObject* Sender);
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;

 protected:
  void UIStyleChanged() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Resize() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void WideKeyPress(UINT& Key) override;
  void DoEnter() override;
  void DoExit() override;
  virtual bool IsValidChar(char Key) const;

 private:
  int CheckValue(int NewValue) const;
  void Step(long long By);
  void SetEditRect();
  bool FEditorEnabled = true;
  int FIncrement = 1;
  int FMaxValue = 0;
  int FMinValue = 0;
  TsuiSpinButtons* FButton = nullptr;

  void WMCutPaste(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_CUT, TMessage, WMCutPaste)
    VCL_MESSAGE_HANDLER(WM_PASTE, TMessage, WMCutPaste)
  END_MESSAGE_MAP(TsuiEdit)
};
