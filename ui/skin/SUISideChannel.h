// The side channel: a panel docked to the left or right edge of a window
// that slides open to its full width and shut to a 10-pixel side bar. A pin
// button keeps it open; unpinned, it opens when the mouse comes onto it (or
// on a click) and shuts by itself once the mouse has left it.
#pragma once

#include <memory>

#include "SUIPublic.h"
#include "SUIThemes.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Timer.h"

class TsuiFileTheme;

// Scoped: the title bar's alignment already names suiLeft and suiRight.
enum class TsuiSideChannelAlign { suiLeft, suiRight };
QUILLA_ENUM_INFO(TsuiSideChannelAlign, suiLeft, suiRight)
QUILLA_ENUM(TsuiSideChannelPopupMode, suiMouseOn, suiMouseClick)

// The width of the shut channel.
constexpr int SUI_SIDECHANNEL_BAR_WIDTH = 10;

class TsuiSideChannel : public TCustomPanel {
  QUILLA_CLASS(TsuiSideChannel, TCustomPanel)
 public:
  explicit TsuiSideChannel(TComponent* AOwner);
  ~TsuiSideChannel() override;

  // The open width; the control's width follows only while open.
  int ChannelWidth() const { return FOpenWidth; }
  void SetChannelWidth(int Value);
  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  TColor CaptionFontColor() const { return FCaptionFontColor; }
  void SetCaptionFontColor(TColor Value);
  TColor SideBarColor() const { return FSideBarColor; }
  void SetSideBarColor(TColor Value);
  int SideBarWidth() const { return SUI_SIDECHANNEL_BAR_WIDTH; }
  void SetSideBarWidth(int) {}
  bool ShowButton() const { return FShowButton; }
  void SetShowButton(bool Value);
  bool Popped() const { return FPopped; }
  void SetPopped(bool) {}
  TsuiSideChannelAlign ChannelAlign() const { return FAlign; }
  void SetChannelAlign(TsuiSideChannelAlign Value);
  bool StayOn() const { return FStayOn; }
  void SetStayOn(bool Value);
  TsuiSideChannelPopupMode PopupMode() const { return FPopupMode; }
  void SetPopupMode(TsuiSideChannelPopupMode Value) { FPopupMode = Value; }
  bool QuickMove() const { return FQuickMove; }
  void SetQuickMove(bool Value) { FQuickMove = Value; }

  void Pop(bool Quick = false);
  void Push(bool Quick = false);
  // Shuts the open channel when the cursor is no longer on it.
  void AutoPushCheck(TObject* Sender);
  TSpeedButton* PinButton() const { return FPinButton; }
  TTimer* Timer() const { return FTimer.get(); }

  TNotifyEvent OnPop;
  TNotifyEvent OnPush;
  TNotifyEvent OnPin;
  TNotifyEvent OnUnPin;

 protected:
  void Paint() override;
  void Resize() override;
  bool CanResize(int& NewWidth, int& NewHeight) override;
  void AdjustClientRect(TRect& Rect) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  void PinClick(TObject* Sender);
  void LoadPinGlyph(bool Down);
  int BarHeight() const { return FTitleBitmap->Height(); }

  TSpeedButton* FPinButton = nullptr;
  // A skin file's pictures are shared with its other controls.
  std::shared_ptr<TBitmap> FHandleBitmap;
  std::shared_ptr<TBitmap> FTitleBitmap;
  std::unique_ptr<TTimer> FTimer;
  TsuiUIStyle FUIStyle = DeepBlue;
  TsuiFileTheme* FFileTheme = nullptr;
  TColor FBorderColor = clBlack;
  TColor FSideBarColor = clBtnFace;
  TColor FCaptionFontColor = clWhite;
  bool FSettingFileTheme = false;
  bool FPopped = false;
  bool FShowButton = true;
  bool FAnimating = false;
  TsuiSideChannelAlign FAlign = TsuiSideChannelAlign::suiLeft;
  bool FStayOn = false;
  TsuiSideChannelPopupMode FPopupMode = suiMouseOn;
  bool FQuickMove = false;
  int FOpenWidth = 185;

  void WMEraseBkgnd(TMessage& Message);
  void SUIMPaintCopy(TMessage& Message);
  void CMTextChanged(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(SUIM_PAINTCOPY, TMessage, SUIMPaintCopy)
    VCL_MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  END_MESSAGE_MAP(TCustomPanel)
};
