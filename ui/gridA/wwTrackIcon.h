// A small marker picture the user drags sideways (the ruler's indent
// markers): it follows the mouse within MinValue..MaxValue and reports the
// end of a drag that moved it.
#pragma once

#include <memory>

#include "vcl/Controls.h"
#include "vcl/Graphics.h"

class TwwTrackIcon : public TGraphicControl {
  QUILLA_CLASS(TwwTrackIcon, TGraphicControl)
 public:
  explicit TwwTrackIcon(TComponent* AOwner);
  ~TwwTrackIcon() override;

  TNotifyEvent OnEndDrag;
  // A bitmap resource of the program; the control takes its size.
  String BitmapName() const { return FBitmapName; }
  void SetBitmapName(const String& Value);
  // The allowed range of Left; 0 means no limit on that side.
  int MinValue = 0;
  int MaxValue = 0;
  TBitmap* Bitmap() const { return FBitmap.get(); }

  // Follows the mouse from the press point (X, Y) until the left button is
  // released; the mouse is captured meanwhile.
  void TrackDrag(int X, int Y);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  std::unique_ptr<TBitmap> FBitmap;
  String FBitmapName;
};

// Registers the ruler's two marker pictures (once): "wwRulerUp" and
// "wwRulerDown", 11 x 11 pixels, 16 colours, transparent where the
// bottom-left pixel's colour is.
void RegisterRulerBitmaps();
