// Small routines the data grid's columns, editor, style and painting share:
// canvas mirroring, a safe integer of a numeric field, text measuring, and
// rectangle, integer and message helpers.
#pragma once

#include <vector>

#include "db/DB.h"
#include "gridB/GridsEh.h"

// Mirrors the canvas for right-to-left drawing, or sets it back.
void MirrorCanvas(TCanvas* Canvas, bool RightToLeft, int Width, int Height);
// The field's value as a 32-bit integer, or Default when it is null or does
// not fit.
int SafeFieldAsInteger(TField* Field, int Default);
bool AllFieldsModifiable(const std::vector<TField*>& Fields);
inline TGridRect MakeGridRect(int Left, int Top, int Right, int Bottom) { return TGridRect{Left, Top, Right, Bottom}; }
[[noreturn]] void RaiseGridError(const String& Message);
// Removes one queued message of that number for the window; a removed quit
// request is posted again, so that the application still ends.
void DiscardQueuedMessage(HWND Window, UINT Message);
inline int MaxInt2(int A, int B) { return A > B ? A : B; }
inline int MinInt2(int A, int B) { return A < B ? A : B; }
inline int PickInt(bool Flag, int A, int B) { return Flag ? A : B; }
void InvalidateGridRow(TCustomGridEh* Grid, int Row);
// Keeps the top-left corner and swaps width and height.
void TurnRectUp(TRect& Rect);
// Measures Text for Rect and answers whether it does not fit.
bool TextExceedsRect(UINT Flags, TCanvas* Canvas, int RightIndent, int Interline, const String& Text,
                     const TRect& Rect, bool WordWrap, int& TextWidth, int& TextHeight);
int MeasureTextWidth(TCanvas* Canvas, const String& Text);
// The height of a line of the font on the screen.
int ScreenFontHeight(TFont* Font);
// The image a numeric field's value names (ftSmallint to ftFMTBcd, the
// value itself, -1 when null), answering false for other fields.
bool NumberImageIndex(TField* Field, int& Index);
// A drop-down with a size grip is never smaller than the grip: the sizes of
// a WM_WINDOWPOSCHANGING are raised to one scroll-bar width and arrow.
void KeepGripRoom(TComponent* Control, TMessage& Message);
