// The ruler of the rich-text editor window: inches or centimetres with ticks
// and numbers, and three markers for the current paragraph's left, right and
// first-line indents. Dropping a marker snaps it to the ticks and writes the
// indent into the paragraph.
#pragma once

#include "vcl/ExtCtrls.h"
#include "wwTrackIcon.h"

class TwwCustomRichEdit;

class TwwRulerPanel : public TPanel {
  QUILLA_CLASS(TwwRulerPanel, TPanel)
 public:
  explicit TwwRulerPanel(TComponent* AOwner);

  // The editor the ruler measures and formats.
  TwwCustomRichEdit* RichEdit = nullptr;
  // The rectangle the scale is drawn in: (6, 4, width - 6, height - 4).
  TRect Band() const { return FBand; }
  void ComputeBand();
  TwwTrackIcon* LeftMarker() const { return FLeft; }
  TwwTrackIcon* RightMarker() const { return FRight; }
  TwwTrackIcon* FirstLineMarker() const { return FFirst; }

  // Creates the three markers (owned by MarkerOwner) in their places.
  void CreateMarkers(TComponent* MarkerOwner);
  // Width of the printable page (printer-width layout only).
  void SizeToPage();
  // Places the markers at the current paragraph's indents.
  void SyncFromParagraph();
  // Snaps the dropped marker to the ticks and writes its indent.
  void ApplyMarker(TObject* Marker);
  void SnapMarkers(TwwTrackIcon* Dragged);

  // Pixels per unit and ticks per unit of the scale.
  double PixelsPerUnit() const;
  int TicksPerUnit() const;

 protected:
  void Paint() override;

 private:
  int ToTwips(int Pixels) const;
  int ToPixels(int Twips) const;
  double LengthInUnits();
  TRect FBand;
  TwwTrackIcon* FLeft = nullptr;
  TwwTrackIcon* FRight = nullptr;
  TwwTrackIcon* FFirst = nullptr;
};
