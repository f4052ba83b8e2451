// The skinned scroll bar: two arrow buttons and a track whose slider is the
// thumb, drawn from the style's pictures. The data-aware memo and grid can
// lay it over their native scroll bars.
#pragma once

#include <memory>

#include "SUIButton.h"
#include "SUITrackBar.h"

// Presents a track and two arrow buttons as one control, handing range, position and page size
// straight to the track and keeping just the step, the fixed thumb length, the style and the
// orientation itself. Whoever calls LoadPictures must call Layout after it, since new pictures can
// change the button sizes; Layout calls BuildThumb on its own.
class TsuiScrollBar : public TCustomPanel {
  QUILLA_CLASS(TsuiScrollBar, TCustomPanel)
 public:
  explicit TsuiScrollBar(TComponent* AOwner);
  ~TsuiScrollBar() override;

  int Max() const { return FTrack->Max(); }
  void SetMax(int Value) { FTrack->SetMax(Value); }
  int Min() const { return FTrack->Min(); }
  void SetMin(int Value) { FTrack->SetMin(Value); }
  int Position() const { return FTrack->Position(); }
  void SetPosition(int Value);
  int PageSize() const { return FTrack->PageSize(); }
  void SetPageSize(int Value);
  // Another name for the track's page size, not a value of its own.
  int LargeChange() const { return FTrack->PageSize(); }
  void SetLargeChange(int Value) { FTrack->SetPageSize(Value); }
  int SmallChange() const { return FSmallChange; }
  void SetSmallChange(int Value) { FSmallChange = Value; }
  int LineButton() const { return FLineButton; }
  void SetLineButton(int Value);
  TsuiProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TsuiProgressBarOrientation Value);
  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);

  // Shows or hides the thumb.
  void SetThumbShown(bool Value);
  TsuiScrollTrackBar* Track() const { return FTrack; }
  TsuiImageButton* FirstButton() const { return FBtn1; }
  TsuiImageButton* SecondButton() const { return FBtn2; }

  void LoadPictures();
  void Layout();
  void BuildThumb();

  // Raised with the bar, not the track, as sender.
  TNotifyEvent OnChange;

 protected:
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void TrackChange(TObject* Sender);
  void FirstPressed(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void SecondPressed(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void FirstRepeat(TObject* Sender);
  void SecondRepeat(TObject* Sender);
  int TrackLength() const;

  // The track and the buttons are created with the bar as owner, which frees them; they are not
  // deleted by hand.
  TsuiScrollTrackBar* FTrack = nullptr;
  TsuiImageButton* FBtn1 = nullptr;
  TsuiImageButton* FBtn2 = nullptr;
  // The thumb's three parts: a skin file's shared with its other controls.
  std::shared_ptr<TBitmap> FThumb1;
  std::shared_ptr<TBitmap> FThumb2;
  std::shared_ptr<TBitmap> FThumb3;
  TsuiUIStyle FUIStyle = DeepBlue;
  // Not owned. Notification clears it when the theme is destroyed.
  TsuiFileTheme* FFileTheme = nullptr;
  TsuiProgressBarOrientation FOrientation = suiHorizontal;
  int FSmallChange = 1;
  // Fixed thumb length in pixels; 0 means that the length follows the page size.
  int FLineButton = 0;
  // Set while Layout changes bounds, so that the Resize this causes does not start it again.
  bool FLayingOut = false;

  void WMEraseBkgnd(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(CM_COLORCHANGED, TMessage, CMColorChanged)
    VCL_MESSAGE_HANDLER(CM_VISIBLECHANGED, TMessage, CMVisibleChanged)
  END_MESSAGE_MAP(TCustomPanel)
};
