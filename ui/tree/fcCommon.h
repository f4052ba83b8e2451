// The bottom layer of the tree and status bar library: integer, point,
// rectangle and colour helpers, text splitting, measuring and a tokenizer
// for word wrapping, image-list drawing in a normal or disabled look, the
// version of the common controls and whether themes apply to a control.
// Text positions are 1-based; 0 means nothing was found.
#pragma once

#include <bitset>

#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

// The library's version text, set while the library is loaded.
extern String fcLibraryVersion;

int SmallerInt(int a, int b);
int LargerInt(int a, int b);
int ChooseInt(bool flag, int a, int b);
void SetFlagBits(bool flag, int& flags, int mask);
int RectWidthOf(const TRect& r);
int RectHeightOf(const TRect& r);
TPoint PointOf(int x, int y);
bool SamePoint(const TPoint& a, const TPoint& b);
void CursorPosition(TPoint& p);

// The four bytes of the RGB value of a colour (system colours resolved),
// most significant first: 0, blue, green, red for 0x00BBGGRR.
void SplitColorBytes(TColor color, BYTE& byte3, BYTE& byte2, BYTE& byte1, BYTE& byte0);
// clNone -> CLR_NONE, clDefault -> CLR_DEFAULT, else the RGB value. Inline:
// grid family B defines the same helper, and a program links both.
inline COLORREF ImageListColor(TColor color) {
  if (color == clNone) return 0xFFFFFFFF;
  if (color == clDefault) return 0xFF000000;
  return ColorToRGB(color);
}

void CopyBetween(const String& text, int from, int to, String& result);
int FindFrom(const String& pattern, const String& text, int start);
int FindOccurrence(const String& pattern, const String& text, int n);
int PieceCount(const String& text, const String& separator);
void PieceAt(const String& text, const String& separator, int index, String& result);
void ReplaceAll(const String& text, const String& pattern, const String& replacement, String& result);
void StripAccelerators(const String& caption, String& result);

// Options of NextToken.
constexpr int fcTokenSkipBlanks = 1;
constexpr int fcTokenQuoted = 2;
constexpr int fcTokenStripQuotes = 4;
constexpr int fcTokenSpacesInside = 8;
using TfcCharSet = std::bitset<256>;
TfcCharSet fcCharSet(const char* chars);
void NextToken(const String& text, int& position, int options, String& token, const TfcCharSet& delimiters);

int MeasureTextHeight(TCanvas* canvas, UINT format, int width, const String& text);
void MeasureLines(TCanvas* canvas, const String& text, int lineSpacing, TPoint& size, UINT format, int width);

void DrawListImage(TCustomImageList* list, int index, TCanvas* canvas, int x, int y, UINT style, bool enabled);

DWORD CommonControlsVersion();
bool ThemesActiveFor(TControl* control);
