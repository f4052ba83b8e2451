// Text laid out and drawn in a bounding rectangle: alignment, word wrap
// (with full justification), rotation by any angle and the effects shadow,
// extrusion, embossing, outline and a disabled look. TfcCaptionText is the
// same with its options published (the TextOptions of a status panel).
#pragma once

#include <memory>

#include "db/DB.h"  // TAlignment
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

// Holds the settings, geometry and drawing interface of one piece of text that an owner lays out
// and paints on a canvas. The owner supplies callbacks, a font and a canvas, then text and bounds.
// The text keeps its shadow, extrusion and disabled colours in separate objects that it owns, and
// each of those can point back to the text. The inline setters for text, bounds, font and canvas
// only store their value, so the owner must itself start the layout or repaint that should follow.
class TfcText;

QUILLA_ENUM(TfcVAlignment, vaTop, vaVCenter, vaBottom)
QUILLA_ENUM(TfcTextOption, toShowAccel, toShowEllipsis, toFullJustify)
using TfcTextOptions = Set<TfcTextOption>;
QUILLA_ENUM(TfcTextStyle, fclsDefault, fclsLowered, fclsRaised, fclsOutline)
QUILLA_ENUM(TfcOrientation, fcTopLeft, fcTopRight, fcBottomLeft, fcBottomRight, fcTop, fcRight, fcLeft, fcBottom)

// One pixel step of an orientation.
TPoint fcOrientationStep(TfcOrientation o);

using TfcIsEnabledEvent = TClosure<bool()>;

// What the owner of a text is told: something visible changed, the
// extent may have changed, and whether to draw enabled.
struct TfcTextCallbacks {
  TNotifyEvent Changed;
  TNotifyEvent SizeChanged;
  TfcIsEnabledEvent IsEnabled;
};
// The first two arguments have the same type, so swapping them compiles without complaint and
// makes the two notifications change places.
TfcTextCallbacks MakeTextCallbacks(TNotifyEvent Changed, TNotifyEvent SizeChanged, TfcIsEnabledEvent IsEnabled);

class TfcShadowEffects : public TPersistent {
  QUILLA_CLASS(TfcShadowEffects, TPersistent)
 public:
  // Without an argument the object belongs to no text, so code here cannot take FText to be set.
  explicit TfcShadowEffects(TfcText* Text = nullptr) : FText(Text) {}
  void Assign(TPersistent* Source) override;
  TColor Color() const { return FColor; }
  // Setters that reach into the text need their bodies where TfcText is complete; at this point it
  // is only forward declared.
  void SetColor(TColor Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  int XOffset() const { return FXOffset; }
  void SetXOffset(int Value);
  int YOffset() const { return FYOffset; }
  void SetYOffset(int Value);

 private:
  // Does not own the text: ownership runs the other way, through the unique_ptr in TfcText, and an
  // owning pointer here would close a cycle.
  TfcText* FText;
  TColor FColor = clBtnShadow;
  bool FEnabled = false;
  int FXOffset = 10;
  int FYOffset = 10;
};

class TfcExtrudeEffects : public TPersistent {
  QUILLA_CLASS(TfcExtrudeEffects, TPersistent)
 public:
  explicit TfcExtrudeEffects(TfcText* Text = nullptr) : FText(Text) {}
  void Assign(TPersistent* Source) override;
  int Depth() const { return FDepth; }
  void SetDepth(int Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TColor FarColor() const { return FFarColor; }
  void SetFarColor(TColor Value);
  TColor NearColor() const { return FNearColor; }
  void SetNearColor(TColor Value);
  TfcOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TfcOrientation Value);
  bool Striated() const { return FStriated; }
  void SetStriated(bool Value);

 private:
  TfcText* FText;
  int FDepth = 10;
  bool FEnabled = false;
  TColor FFarColor = clBlack;
  TColor FNearColor = clBlack;
  TfcOrientation FOrientation = fcBottomRight;
  bool FStriated = false;
};

class TfcDisabledColors : public TPersistent {
  QUILLA_CLASS(TfcDisabledColors, TPersistent)
 public:
  explicit TfcDisabledColors(TfcText* Text = nullptr) : FText(Text) {}
  void Assign(TPersistent* Source) override;
  TColor HighlightColor() const { return FHighlightColor; }
  void SetHighlightColor(TColor Value);
  TColor ShadeColor() const { return FShadeColor; }
  void SetShadeColor(TColor Value);

 private:
  TfcText* FText;
  TColor FHighlightColor = clBtnHighlight;
  TColor FShadeColor = clBtnShadow;
};

class TfcText : public TPersistent {
  QUILLA_CLASS(TfcText, TPersistent)
 public:
  // Every argument can be left out: the callbacks are then empty closures, and the font and canvas
  // can follow through SetFont and SetCanvas.
  TfcText(const TfcTextCallbacks& Callbacks = {}, TFont* Font = nullptr, TCanvas* Canvas = nullptr);
  ~TfcText() override;

  // The owner's notifications; the owner may switch one off for a while.
  TfcTextCallbacks Callbacks;

  // The comparison only saves a string copy. No callback runs and FTextRect keeps its old value,
  // even when the text differs.
  void SetText(const String& Value) { if (FText != Value) FText = Value; }
  const String& Text() const { return FText; }
  // Leaves FTextRect alone, so until the next layout TextRect can still describe the earlier
  // bounds.
  void SetBounds(const TRect& Value) { FBounds = Value; }
  const TRect& Bounds() const { return FBounds; }
  // Keeps the bare pointer without taking ownership, so the canvas must live for as long as this
  // text may use it.
  void SetCanvas(TCanvas* Value) { FCanvas = Value; }
  void SetFont(TFont* Value) { FFont = Value; }
  TFont* Font() const { return FFont; }
  // Returns the stored rectangle without calculating anything; it starts as all zeros.
  const TRect& TextRect() const { return FTextRect; }
  UINT Flags() const { return FFlags; }

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TfcVAlignment VAlignment() const { return FVAlignment; }
  void SetVAlignment(TfcVAlignment Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  TfcTextOptions Options() const { return FOptions; }
  void SetOptions(TfcTextOptions Value);
  int LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(int Value);
  int Rotation() const { return FRotation; }
  void SetRotation(int Value);
  TfcTextStyle Style() const { return FStyle; }
  void SetStyle(TfcTextStyle Value);
  TColor HighlightColor() const { return FHighlightColor; }
  void SetHighlightColor(TColor Value);
  TColor ShadeColor() const { return FShadeColor; }
  void SetShadeColor(TColor Value);
  TColor OutlineColor() const { return FOutlineColor; }
  void SetOutlineColor(TColor Value);
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
  TfcShadowEffects* Shadow() const { return FShadow.get(); }
  // Passes Value to Assign on the existing object instead of adopting it. The caller still owns
  // Value, and pointers obtained earlier from Shadow() stay valid.
  void SetShadow(TfcShadowEffects* Value) { FShadow->Assign(Value); }
  TfcExtrudeEffects* ExtrudeEffects() const { return FExtrudeEffects.get(); }
  void SetExtrudeEffects(TfcExtrudeEffects* Value) { FExtrudeEffects->Assign(Value); }
  TfcDisabledColors* DisabledColors() const { return FDisabledColors.get(); }
  void SetDisabledColors(TfcDisabledColors* Value) { FDisabledColors->Assign(Value); }

  virtual TCanvas* GetCanvas();
  virtual LOGFONT GetLogFont();
  virtual TSize CalcTextSize();
  virtual TSize CalcRotatedExtent(bool Clip, const TSize& Size);
  virtual void CalcTextRect(bool Clip, TRect& Rect);
  virtual void DrawHighlightCopy();
  virtual void DrawOutline();
  virtual void DrawShadow(const TRect& Rect);
  // Rect is a copy, so moving it while drawing does not disturb the caller's rectangle, unlike the
  // reference taken by CalcTextRect.
  virtual void DrawTextLines(TRect Rect);
  virtual void CalcTextRectWithFont(bool Clip, TRect& Rect);
  virtual void Changed();
  virtual void Draw();
  virtual void DrawNormal();
  virtual void DrawOutlined();
  virtual void DrawEmbossed(bool Raised);
  virtual void PrepareFont();
  virtual void AssignFont(TFont* Font);
  // Copies from this text into Dest, the opposite direction to the Assign overrides of the effect
  // classes, which read from their Source.
  void AssignTo(TPersistent* Dest) override;

  void NotifySize();  // SizeChanged, then Changed

 private:
  bool IsEnabled();
  TPoint ExtrudeSizeOffset() const;
  TPoint ExtrudeDrawOffset() const;
  TPoint ShadowOffset() const;
  void DrawExtrusion();
  // Draws the text at the text rectangle moved by (dx, dy) in a colour.
  void DrawTextAt(int dx, int dy, TColor Color);
  void ReleaseFont();

  TCanvas* FCanvas = nullptr;
  TCanvas* FBufferCanvas = nullptr;
  TFont* FFont = nullptr;
  String FText;
  TRect FBounds{};
  TRect FTextRect{};
  // DT_NOCLIP lets DrawText paint beyond the rectangle it is given, so the rectangle alone does
  // not confine the output.
  UINT FFlags = DT_NOCLIP;
  TAlignment FAlignment = taLeftJustify;
  TfcVAlignment FVAlignment = vaTop;
  bool FWordWrap = false;
  TfcTextOptions FOptions{toShowAccel};
  int FLineSpacing = 5;
  int FRotation = 0;
  TfcTextStyle FStyle = fclsDefault;
  TColor FHighlightColor = clBtnHighlight;
  TColor FShadeColor = clBtnShadow;
  TColor FOutlineColor = clBlack;
  bool FDoubleBuffered = false;
  // These three objects die with the text, so their back pointers do not outlive it. The
  // unique_ptr members also rule out the implicit copy constructor and copy assignment of TfcText.
  std::unique_ptr<TfcShadowEffects> FShadow;
  std::unique_ptr<TfcExtrudeEffects> FExtrudeEffects;
  std::unique_ptr<TfcDisabledColors> FDisabledColors;
  TFont FSavedFont;  // the canvas font before PrepareFont
  // Starts false, while FSavedFont is still a default font and not one taken from a canvas.
  bool FFontPrepared = false;
};

// Adds no fields or overrides of its own and inherits the constructors, so it is built with the
// same arguments as TfcText.
class TfcCaptionText : public TfcText {
  QUILLA_CLASS(TfcCaptionText, TfcText)
 public:
  using TfcText::TfcText;
};
