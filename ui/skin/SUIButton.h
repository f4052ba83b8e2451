// Skinned push buttons: TsuiCustomButton (state machine, off-screen painting,
// keys, repeat while held), TsuiButton (glyph, Default, Cancel, ModalResult),
// TsuiImageButton (four pictures) and TsuiArrowButton (a drawn triangle).
#pragma once

#include <memory>

#include "SUIThemes.h"
#include "vcl/Buttons.h"
#include "vcl/Controls.h"
#include "vcl/Timer.h"

class TsuiFileTheme;

// Every skinned push button answers this message with 1: a button's
// accelerator then works without Alt while the focus is on such a button.
constexpr UINT SUIM_GETBUTTONACCEL = 0x8BB8;  // 35768

// Holds the state and message handling that the three buttons below share. They vary it through
// the virtual hooks: the Get...Pic methods supply the picture of a state, the Paint... methods
// draw the layers. The message handlers are private and none of the descendants here has a message
// map of its own, so they all run these handlers.
class TsuiCustomButton : public TCustomControl {
  QUILLA_CLASS(TsuiCustomButton, TCustomControl)
 public:
  explicit TsuiCustomButton(TComponent* AOwner);
  ~TsuiCustomButton() override;

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  bool AutoSize() const { return FAutoSize; }
  // Overrides a virtual of the base class, so a call through a base pointer lands here too, while
  // AutoSize() above reads this class's own FAutoSize.
  void SetAutoSize(bool Value) override;
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool Cancel() const { return FCancel; }
  // Only stores the flag, as SetModalResult does: neither repaints, so a change of them is not
  // visible by itself.
  void SetCancel(bool Value) { FCancel = Value; }
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  int FocusedRectMargin() const { return FFocusedRectMargin; }
  void SetFocusedRectMargin(int Value);
  int MouseContinuouslyDownInterval() const { return FMouseContinuouslyDownInterval; }
  void SetMouseContinuouslyDownInterval(int Value);

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseExit;
  TNotifyEvent OnMouseContinuouslyDown;

  // State seen by tests and by the painting.
  bool MouseIn() const { return FMouseIn; }
  // Overloads the four-argument MouseDown handler in the protected section; the empty argument
  // list selects this state query.
  bool MouseDown() const { return FMouseDown; }
  bool Active() const { return FActive; }
  // The repeat timer while the left button is held (nullptr otherwise).
  TTimer* RepeatTimer() const { return FTimer.get(); }

  void Click() override;

 protected:
  // UpdateAutoSize, FontChanged and TransparentChanged have bodies of their own, so an override
  // that does not call them replaces that behaviour. CaptionChanged, EnabledChanged and
  // UIStyleChanged are empty here and can be overridden without an inherited call.
  virtual void UpdateAutoSize();
  virtual void CaptionChanged() {}
  virtual void FontChanged();
  virtual void TransparentChanged();
  virtual void EnabledChanged() {}
  virtual void UIStyleChanged() {}
  virtual void PaintPic(TCanvas* ACanvas, TBitmap* Bitmap);
  virtual void PaintText(TCanvas* ACanvas);
  virtual void PaintFocus(TCanvas* ACanvas);
  // The four getters receive the bitmap from the caller and fill it, so an override must not
  // delete it or keep the pointer. A strip has three parts for these four states, so it cannot
  // give each state a part of its own.
  virtual void GetNormalPic(TBitmap* Bitmap);
  virtual void GetMouseOnPic(TBitmap* Bitmap);
  virtual void GetMouseDownPic(TBitmap* Bitmap);
  virtual void GetDisabledPic(TBitmap* Bitmap);

  void Paint() override;
  void CreateWnd() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  // Key is passed by reference: in the VCL a handler that sets it to 0 has consumed the key, so
  // code running after a user handler must read it again.
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;

  // Part Index of 3 of the button strip of the current style or skin file.
  void GetStatePic(TBitmap* Bitmap, int Index);
  // Forwards to the inherited canvas. Being declared in the protected section, it hides the base
  // method, so outside code cannot draw on a button through this type.
  TCanvas* Canvas() { return TCustomControl::Canvas(); }

  String FCaption;
  bool FAutoSize = false;
  bool FCancel = false;
  bool FDefault = false;
  bool FTransparent = false;
  // In the VCL mrNone means that a click leaves a modal form open; another value is what closes
  // the form and becomes its result.
  TModalResult FModalResult = mrNone;
  TsuiUIStyle FUIStyle = DeepBlue;
  // A plain pointer, unlike the timer and the pictures, which smart pointers own. The button does
  // not keep the theme alive, so the pointer must be cleared before the theme is destroyed.
  TsuiFileTheme* FFileTheme = nullptr;
  bool FBoldFont = false;
  bool FPicTransparent = false;
  // Owned by the button, so a timer still running when the button is destroyed goes with it.
  std::unique_ptr<TTimer> FTimer;
  int FMouseContinuouslyDownInterval = 100;
  int FFocusedRectMargin = 2;
  bool FActive = false;
  bool FMouseIn = false;
  bool FMouseDown = false;

 private:
  void OnTimer(TObject* Sender);
  void FreeTimer();

  void WMEraseBkgnd(TWMEraseBkgnd& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMCancelMode(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  // In the VCL this message offers keys such as Enter and Esc to the controls of a form, so a
  // button can get it without having the focus. CM_DIALOGCHAR does the same for accelerator
  // characters.
  void CMDialogKey(TWMKey& Message);
  void CMDialogChar(TWMKey& Message);
  void CMFocusChanged(TCMFocusChanged& Message);
  // Mapped to both WM_SETFOCUS and WM_KILLFOCUS, so the body may not assume that the focus was
  // gained; only the message tells the two apart.
  void WMFocusChange(TMessage& Message);
  void SUIMGetButtonAccel(TMessage& Message);

  // The type named in an entry has to match the parameter of its handler. Messages not listed go
  // on to TCustomControl through the closing line.
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TWMEraseBkgnd, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(CM_MOUSEENTER, TMessage, CMMouseEnter)
    VCL_MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
    VCL_MESSAGE_HANDLER(CM_CANCELMODE, TMessage, CMCancelMode)
    VCL_MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
    VCL_MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
    VCL_MESSAGE_HANDLER(CM_DIALOGKEY, TWMKey, CMDialogKey)
    VCL_MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
    VCL_MESSAGE_HANDLER(CM_FOCUSCHANGED, TCMFocusChanged, CMFocusChanged)
    VCL_MESSAGE_HANDLER(WM_SETFOCUS, TMessage, WMFocusChange)
    VCL_MESSAGE_HANDLER(WM_KILLFOCUS, TMessage, WMFocusChange)
    VCL_MESSAGE_HANDLER(SUIM_GETBUTTONACCEL, TMessage, SUIMGetButtonAccel)
  END_MESSAGE_MAP(TCustomControl)
};

class TsuiButton : public TsuiCustomButton {
  QUILLA_CLASS(TsuiButton, TsuiCustomButton)
 public:
  explicit TsuiButton(TComponent* AOwner);
  ~TsuiButton() override;

  // The bitmap stays the button's property: callers may read or draw on it but must not delete it.
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  int Spacing() const { return FSpacing; }
  void SetSpacing(int Value);
  // Reads as 0 whatever was set, because the setter drops its argument.
  unsigned ResHandle() const { return 0; }
  void SetResHandle(unsigned) {}

 protected:
  void UIStyleChanged() override;
  void PaintPic(TCanvas* ACanvas, TBitmap* Bitmap) override;
  void PaintText(TCanvas* ACanvas) override;
  void PaintFocus(TCanvas* ACanvas) override;
  // By VCL convention a true CheckDefaults means that only properties still at their default are
  // taken from the action, so values set by hand survive.
  void ActionChange(TObject* Sender, bool CheckDefaults) override;

 private:
  void GlyphChanged(TObject* Sender);
  std::unique_ptr<TBitmap> FGlyph;
  TButtonLayout FLayout = blGlyphLeft;
  int FSpacing = 4;
  int FTextPosX = 0;
  int FTextPosY = 0;
};

class TsuiImageButton : public TsuiCustomButton {
  QUILLA_CLASS(TsuiImageButton, TsuiCustomButton)
 public:
  explicit TsuiImageButton(TComponent* AOwner);
  ~TsuiImageButton() override;

  TPicture* PicNormal() const { return FPicNormal.get(); }
  void SetPicNormal(TPicture* Value);
  TPicture* PicMouseOn() const { return FPicMouseOn.get(); }
  void SetPicMouseOn(TPicture* Value);
  TPicture* PicMouseDown() const { return FPicMouseDown.get(); }
  void SetPicMouseDown(TPicture* Value);
  TPicture* PicDisabled() const { return FPicDisabled.get(); }
  void SetPicDisabled(TPicture* Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool DrawFocused() const { return FDrawFocused; }
  void SetDrawFocused(bool Value);
  // Pictures shared with other controls (a skin file's, made once for all
  // of them), shown instead of the normal, mouse-on and pressed pictures
  // while set; the button only draws them. nullptr: its own again.
  void SetSharedPictures(std::shared_ptr<TBitmap> Normal, std::shared_ptr<TBitmap> MouseOn,
                         std::shared_ptr<TBitmap> MouseDown);
  TBitmap* SharedNormal() const { return FSharedNormal.get(); }
  // Always FromThemeFile: the pictures are the button's own.
  TsuiUIStyle GetUIStyle() const { return FromThemeFile; }
  // Ignores its argument. The inherited UIStyle() and SetUIStyle are separate methods that still
  // work on FUIStyle, so GetUIStyle and UIStyle() can give different answers.
  void SetImageUIStyle(TsuiUIStyle) {}

 protected:
  void UpdateAutoSize() override;
  void GetNormalPic(TBitmap* Bitmap) override;
  void GetMouseOnPic(TBitmap* Bitmap) override;
  void GetMouseDownPic(TBitmap* Bitmap) override;
  void GetDisabledPic(TBitmap* Bitmap) override;
  void PaintPic(TCanvas* ACanvas, TBitmap* Bitmap) override;
  void PaintFocus(TCanvas* ACanvas) override;

 private:
  void SetPic(TPicture* Target, TPicture* Value);
  void CopyPic(TPicture* Pic, TBitmap* Bitmap);
  // Takes the shared bitmap and the button's own picture together, since the choice is made for
  // each state: an empty Shared means that Pic is used.
  void CopyShared(const std::shared_ptr<TBitmap>& Shared, TPicture* Pic, TBitmap* Bitmap);
  // Shared ownership keeps a bitmap alive until the last control using it lets go. There is no
  // shared picture for the disabled state, which has only FPicDisabled.
  std::shared_ptr<TBitmap> FSharedNormal;
  std::shared_ptr<TBitmap> FSharedMouseOn;
  std::shared_ptr<TBitmap> FSharedMouseDown;
  std::unique_ptr<TPicture> FPicNormal;
  std::unique_ptr<TPicture> FPicMouseOn;
  std::unique_ptr<TPicture> FPicMouseDown;
  std::unique_ptr<TPicture> FPicDisabled;
  bool FStretch = false;
  bool FDrawFocused = false;
};

QUILLA_ENUM(TsuiArrowButtonType, suiUp, suiDown)

class TsuiArrowButton : public TsuiCustomButton {
  QUILLA_CLASS(TsuiArrowButton, TsuiCustomButton)
 public:
  explicit TsuiArrowButton(TComponent* AOwner);

  TsuiArrowButtonType Arrow() const { return FArrow; }
  void SetArrow(TsuiArrowButtonType Value);

 protected:
  void UIStyleChanged() override;
  void PaintPic(TCanvas* ACanvas, TBitmap* Bitmap) override;
  // The triangle takes the place of a caption, so this step draws nothing, even when Caption has
  // been set.
  void PaintText(TCanvas*) override {}

 private:
  TsuiArrowButtonType FArrow = suiUp;
};
