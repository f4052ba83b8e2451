// Helpers shared by the skinned components: pictures drawn in parts, frame
// strips, gradients, rotations, the parent's image under a control, control
// borders, geometry, form activity, the broadcast of a style to the controls
// of a container, caption shortening and two window-system lookups.
#pragma once

#include <memory>

#include "SUIThemes.h"
#include "comctl/StdCtrlsApi.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

class TCustomForm;
class TsuiFileTheme;

// The fixed transparent colour of the library's pictures (#FF00FF).
constexpr TColor SUI_TRANSPARENT_COLOR = 0xFF00FF;

// --- pictures and frames

// Frame FrameIndex (1-based) of FrameCount equal frames of Source, copied
// into Target (resized to the frame). The last frame is the rightmost
// frame-width columns, so a remainder of the division falls into it alone.
void GetBitmapFrame(TBitmap* Source, TBitmap* Target, int FrameCount, int FrameIndex);
// Three frames (left end, middle, right end) into Rect, the middle stretched.
// With Masked, MaskColor is left out of all three.
void DrawThreePart(TBitmap* Picture, TCanvas* ACanvas, const TRect& Rect, TColor MaskColor, bool Masked);
// As DrawThreePart, the middle laid over a fill of Color and stretched over
// the rectangle's height; the colour left out is the pixel (0, 0) (top row)
// or (0, last row) when SampleMask is set, else #FF00FF.
void DrawThreePartOnColor(TBitmap* Picture, TCanvas* ACanvas, const TRect& Rect, bool TakeTopRow, TColor Color,
                          bool SampleMask);
// The picture into a rectangle that starts at the canvas origin, corners
// kept unscaled and the rest stretched; Masked leaves out #FF00FF.
void DrawNinePart(TBitmap* Picture, TCanvas* ACanvas, const TRect& Rect, bool Masked);
// The whole bitmap stretched into Rect in half-tone mode.
void StretchBitmap(TBitmap* Bitmap, TCanvas* ACanvas, const TRect& Rect);
// The picture repeated from the canvas origin over Rect.
void TileDraw(TCanvas* ACanvas, TGraphic* Picture, const TRect& Rect);
// Makes the bitmap 24-bit and replaces every pixel of FromColor by ToColor.
void ReplaceColor(TBitmap* Bitmap, TColor FromColor, TColor ToColor);
void RotateBitmapLeft(TBitmap* Bitmap);
void RotateBitmapRight(TBitmap* Bitmap);
void RotateBitmap180(TBitmap* Bitmap);
// Paints what the control's parent shows under the control onto ACanvas
// (nothing for a control without a parent).
void DrawParentImage(TCanvas* ACanvas, TControl* Control);
// Asked of a parent by DrawParentImage (WParam: the device context): a
// container that paints its whole client in its painting, its erasing
// doing nothing, paints itself into the context and answers 1. Its
// painting for a given context would leave out its windowed children's
// places, the very places a control under which it is asked for lies.
constexpr UINT SUIM_PAINTCOPY = 0x8BB9;
// The answer of such a container: its client painted into DC (a device
// context in WParam) and then its graphic controls; 1 when painted.
LRESULT PaintContainerCopy(TWinControl* Container, WPARAM DC);
// Frames the control's whole window in OuterColor and, with DrawInner, the
// rectangle one pixel inside in InnerColor.
void DrawControlBorder(TWinControl* Control, TColor OuterColor, TColor InnerColor, bool DrawInner);

// --- colours and gradients

TColor MakeColor(int Red, int Green, int Blue);
// Resolves a system colour and splits it into its channels.
void SplitColor(TColor Color, int& Red, int& Green, int& Blue);
void DrawVerticalGradient(TCanvas* ACanvas, const TRect& Rect, TColor FromColor, TColor ToColor);
void DrawHorizontalGradient(TCanvas* ACanvas, const TRect& Rect, TColor FromColor, TColor ToColor);

// --- geometry

// All four edges count as inside.
bool PointInRect(const TPoint& P, const TRect& R);
void SetControlPos(TControl* Control, const TPoint& P);
void SetControlBounds(TControl* Control, const TRect& R);
// The work area of the monitor that holds the application's main form, else
// of the desktop.
void GetFormWorkArea(TRect& Rect);

// --- forms and the style broadcast

bool IsFormActive(TCustomForm* Form);
// Whether the object's class publishes a property of that name.
bool HasProperty(TObject* AObject, const String& PropertyName);
// Sets FileTheme, then UIStyle, on every control placed directly on the
// container that publishes both; deeper controls are not visited.
void BroadcastUIStyle(TWinControl* Container, TsuiUIStyle UIStyle, TsuiFileTheme* FileTheme);

// --- text

// The text when it fits Width on the canvas; otherwise the shortest prefix
// plus "..." whose width reaches Width (the whole text when none does).
String TruncateText(TCanvas* ACanvas, const String& Text, int Width);
String PCharToStr(const char* P);

// --- pictures and colours shared by the panels with a caption bar

// The skin file's picture SkinIndex into Target, or DeepBlue's picture of
// the style position when the skin has none.
// Target becomes the skin file's picture, shared with the file theme's
// other controls, or (the file lacking it) a picture of its own of the
// DeepBlue style.
void SkinBitmapOrDeepBlue(TsuiFileTheme* FileTheme, int SkinIndex, int Position, std::shared_ptr<TBitmap>& Target);
// The caption text colour of a caption bar: black for MacOS, else the
// style's selected-text colour.
TColor CaptionBarFontColor(TsuiUIStyle Style);

// --- window-system lookups: 0 when unavailable, else the function's result

BOOL DynGetScrollBarInfo(HWND Wnd, LONG ObjectId, SCROLLBARINFO* Info);
BOOL DynGetComboBoxInfo(HWND Wnd, COMBOBOXINFO* Info);
