// The skinned track bar: a slider (an image panel) over a groove drawn from
// the style's pictures, moved by dragging, by pressing beside it (repeated
// while held) and by the keys. TsuiScrollTrackBar is the variant that forms
// the track of the skinned scroll bar.
#pragma once

#include <memory>

#include "SUIImagePanel.h"
#include "vcl/Timer.h"

class TsuiFileTheme;

QUILLA_ENUM(TsuiProgressBarOrientation, suiHorizontal, suiVertical)

class TsuiTrackBar : public TCustomPanel {
  QUILLA_CLASS(TsuiTrackBar, TCustomPanel)
 public:
  explicit TsuiTrackBar(TComponent* AOwner);
  ~TsuiTrackBar() override;

  int Min() const { return FMin; }
  void SetMin(int Value);
  int Max() const { return FMax; }
  void SetMax(int Value);
  int Position() const { return FPosition; }
  void SetPosition(int Value);
  int PageSize() const { return FPageSize; }
  void SetPageSize(int Value);
  int LineSize() const { return FLineSize; }
  void SetLineSize(int Value);
  int Frequency() const { return FFrequency; }
  void SetFrequency(int Value);
  bool ShowTick() const { return FShowTick; }
  void SetShowTick(bool Value);
  TsuiProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TsuiProgressBarOrientation Value);
  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  TBitmap* BarImage() const { return FBarImage.get(); }
  void SetBarImage(TBitmap* Value);
  TPicture* SliderImage() const { return FSlider->Picture(); }
  virtual void SetSliderImage(TPicture* Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);

  TsuiImagePanel* Slider() const { return FSlider; }
  // The slider's place for the current position.
  TPoint SliderPos() const;
  // The value whose slider place is at C (x for horizontal bars, y for
  // vertical ones) given the grab offset of the last drag.
  int ValueAt(int C) const;
  void UpdateSlider();
  void Rebuild();
  // The page-repeat timer while the left button is held on the bar.
  TTimer* PageTimer() const { return FTimer.get(); }
  bool Dragging() const { return FDragging; }

  TNotifyEvent OnChange;

 protected:
  virtual void BuildPictures();
  virtual bool PicturesFromOwner() const { return false; }
  virtual bool WantFocus() const { return true; }
  virtual bool SliderTransparent() const { return FOrientation == suiHorizontal; }
  void FitSize();
  void DrawTicks(TCanvas* ACanvas);
  void Paint() override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TsuiImagePanel* FSlider = nullptr;
  std::shared_ptr<TBitmap> FBarImage;  // a skin file's is shared with its other controls
  // The groove at the control's length, from the bar picture.
  void BuildGroove();
  // SharedFinished's recipe for the slider: its transparent colour turned
  // into the form's colour.
  static constexpr int kSliderOnFormColor = 1;
  std::unique_ptr<TBitmap> FGroove;
  std::unique_ptr<TTimer> FTimer;
  int FMin = 0;
  int FMax = 10;
  int FPosition = 0;
  int FPageSize = 2;
  int FLineSize = 1;
  int FFrequency = 1;
  TsuiProgressBarOrientation FOrientation = suiHorizontal;
  bool FShowTick = true;
  bool FTransparent = false;
  TsuiUIStyle FUIStyle = DeepBlue;
  TsuiFileTheme* FFileTheme = nullptr;
  int FLastPosition = 0;
  bool FDragging = false;
  int FGrabOffset = 0;
  bool FRebuilding = false;

 private:
  void SliderMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void SliderMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void PageTimerFired(TObject* Sender);
  // One step of Step toward the cursor at C (along the bar).
  void StepToward(int C, int Step);
  void TakeFocus();
  int Along(int X, int Y) const { return FOrientation == suiHorizontal ? X : Y; }

  void WMEraseBkgnd(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMFocusChange(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
    VCL_MESSAGE_HANDLER(WM_SETFOCUS, TMessage, WMFocusChange)
    VCL_MESSAGE_HANDLER(WM_KILLFOCUS, TMessage, WMFocusChange)
  END_MESSAGE_MAP(TCustomPanel)
};

class TsuiScrollTrackBar : public TsuiTrackBar {
  QUILLA_CLASS(TsuiScrollTrackBar, TsuiTrackBar)
 public:
  explicit TsuiScrollTrackBar(TComponent* AOwner);

 protected:
  bool PicturesFromOwner() const override { return true; }
  bool WantFocus() const override { return false; }
  bool SliderTransparent() const override { return false; }
};
