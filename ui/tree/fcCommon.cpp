/*
 * Small helpers for text, colours, measuring and drawing. The text routines share one convention:
 * positions count from 1, and 0 means not found or, given as an end, up to the end of the text.
 * FindFrom does the searching, FindOccurrence repeats it, and PieceAt turns two occurrences into
 * bounds for CopyBetween; MeasureLines then measures a text piece by piece. NextToken walks a text
 * through a position its caller keeps between calls.
 */
#include "fcCommon.h"

#include <cstdlib>

#include "classes/TypInfo.h"

String fcLibraryVersion = "4000.T.03";

namespace {
// Tests whether a class publishes a Boolean property of that name and reads it.
bool PublishedFlag(TObject* obj, const char* name) {
  PPropInfo info = GetPropInfo(obj, name);
  // A control without the property counts as false.
  if (!info) return false;
  return GetOrdProp(obj, info) != 0;
}
}  // namespace

int SmallerInt(int a, int b) { return a < b ? a : b; }
int LargerInt(int a, int b) { return a > b ? a : b; }
int ChooseInt(bool flag, int a, int b) { return flag ? a : b; }
void SetFlagBits(bool flag, int& flags, int mask) { flags = flag ? (flags | mask) : (flags & ~mask); }
int RectWidthOf(const TRect& r) { return r.right - r.left; }
int RectHeightOf(const TRect& r) { return r.bottom - r.top; }
TPoint PointOf(int x, int y) { return TPoint{x, y}; }
bool SamePoint(const TPoint& a, const TPoint& b) { return a.x == b.x && a.y == b.y; }
void CursorPosition(TPoint& p) {
  POINT q{};
  GetCursorPos(&q);
  p = TPoint{q.x, q.y};
}

void SplitColorBytes(TColor color, BYTE& byte3, BYTE& byte2, BYTE& byte1, BYTE& byte0) {
  // ColorToRGB resolves system colours first. Red is then the lowest byte: RGB(10, 20, 30) is
  // 0x001E140A and gives 0, 30, 20, 10.
  auto v = static_cast<DWORD>(ColorToRGB(color));
  byte3 = static_cast<BYTE>(v >> 24);
  byte2 = static_cast<BYTE>(v >> 16);
  byte1 = static_cast<BYTE>(v >> 8);
  byte0 = static_cast<BYTE>(v);
}

// The character at `to` is left out: 2 and 4 on "abcdef" give "bc". A `to` of 0 runs to the end;
// any other `to` at or before `from` gives an empty string.
void CopyBetween(const String& text, int from, int to, String& result) {
  if (from < 1) from = 1;
  if (from > static_cast<int>(text.size())) {
    result.clear();
    return;
  }
  size_t start = static_cast<size_t>(from - 1);
  result = to == 0 ? text.substr(start) : (to > from ? text.substr(start, static_cast<size_t>(to - from)) : String());
}

int FindFrom(const String& pattern, const String& text, int start) {
  if (pattern.empty()) return 0;
  if (start < 1) start = 1;
  if (start > static_cast<int>(text.size())) return 0;
  size_t at = text.find(pattern, static_cast<size_t>(start - 1));
  return at == String::npos ? 0 : static_cast<int>(at) + 1;
}

int FindOccurrence(const String& pattern, const String& text, int n) {
  if (n < 0) return 0;
  int pos = 0;
  for (int i = 0; i <= n; ++i) {
    // Starting one past the last hit lets matches overlap: "aa" is found in "aaa" at 1 and again
    // at 2.
    pos = FindFrom(pattern, text, pos + 1);
    if (pos == 0) return 0;
  }
  return pos;
}

int PieceCount(const String& text, const String& separator) {
  if (text.empty()) return 0;
  int count = 1;
  if (separator.empty()) return count;
  // Moves by one character so that overlapping separators count as they do in FindOccurrence;
  // PieceAt relies on the two agreeing.
  for (size_t i = 0; i + separator.size() <= text.size(); ++i)
    if (text.compare(i, separator.size(), separator) == 0) ++count;
  return count;
}

void PieceAt(const String& text, const String& separator, int index, String& result) {
  result.clear();
  if (index < 0 || index >= PieceCount(text, separator)) return;
  // For "a,b,c" and index 1, the comma at 2 gives start 3 and the comma at 4 the end, so the piece
  // is "b".
  int start = index == 0 ? 1 : FindOccurrence(separator, text, index - 1) + static_cast<int>(separator.size());
  // The last piece has no separator after it; the 0 returned then makes CopyBetween run to the
  // end.
  int end = FindOccurrence(separator, text, index);
  CopyBetween(text, start, end, result);
}

// result must not be the same string as text, since it is cleared before text is read. Inserted
// replacements are not searched again.
void ReplaceAll(const String& text, const String& pattern, const String& replacement, String& result) {
  result.clear();
  if (pattern.empty()) {
    result = text;
    return;
  }
  size_t at = 0;
  for (;;) {
    size_t hit = text.find(pattern, at);
    if (hit == String::npos) break;
    result.append(text, at, hit - at);
    result += replacement;
    at = hit + pattern.size();
  }
  result.append(text, at, String::npos);
}

void StripAccelerators(const String& caption, String& result) {
  String a, b;
  // A doubled ampersand is parked as a NUL character so that the second pass can't remove it: "A
  // && &B" ends as "A & B".
  ReplaceAll(caption, "&&", String(1, '\0'), a);
  ReplaceAll(a, "&", "", b);
  ReplaceAll(b, String(1, '\0'), "&", result);
}

TfcCharSet fcCharSet(const char* chars) {
  TfcCharSet s;
  for (const char* c = chars; *c; ++c) s.set(static_cast<unsigned char>(*c));
  return s;
}

// A token can come back empty before the end of the text, as a stripped pair of quotes does, so
// the end shows in position and not in the token.
void NextToken(const String& text, int& position, int options, String& token, const TfcCharSet& delimiters) {
  token.clear();
  int length = static_cast<int>(text.size());
  if (position < 1 || position > length) return;
  auto at = [&](int p) { return static_cast<unsigned char>(text[static_cast<size_t>(p - 1)]); };
  if (options & fcTokenSkipBlanks)
    while (position <= length && (at(position) == ' ' || at(position) == '\t')) ++position;
  if (position > length) return;
  if ((options & fcTokenQuoted) && at(position) == '"') {
    int close = FindFrom("\"", text, position + 1);
    if (close > 0) {
      CopyBetween(text, position, close + 1, token);
      position = close + 1;
    } else {
      CopyBetween(text, position, 0, token);
      position = length + 1;
    }
    if ((options & fcTokenStripQuotes) && !token.empty() && (token[0] == '"' || token[0] == '\'')) {
      token.erase(0, 1);
      if (!token.empty() && (token.back() == '"' || token.back() == '\'')) token.pop_back();
    }
    return;
  }
  int p = position;
  while (p <= length) {
    unsigned char c = at(p);
    if (c < 32) break;
    if (!(options & fcTokenSpacesInside) && c == ' ') break;
    if (delimiters.test(c)) break;
    ++p;
  }
  // A scan that stops at once still takes one character, which keeps the caller moving: in "ab,c"
  // with a comma delimiter, "ab" leaves position at 3, and the next call gives "," and leaves it
  // at 4.
  int scanned = LargerInt(p - position, 1);
  CopyBetween(text, position, position + scanned, token);
  if (static_cast<int>(token.size()) < 2) position = p + 1;
  else position = p;
}

int MeasureTextHeight(TCanvas* canvas, UINT format, int width, const String& text) {
  RECT r{0, 0, width, 0};
  String copy = text;
  DrawTextEx(canvas->Handle(), copy.data(), static_cast<int>(copy.size()), &r, format | DT_CALCRECT, nullptr);
  return r.bottom - r.top;
}

void MeasureLines(TCanvas* canvas, const String& text, int lineSpacing, TPoint& size, UINT format, int width) {
  size = TPoint{0, 0};
  int n = PieceCount(text, "\r\n");
  for (int i = 0; i < n; ++i) {
    String piece;
    PieceAt(text, "\r\n", i, piece);
    // With a width, DrawTextEx measures each piece under format; without one, format is ignored.
    if (width != 0) {
      RECT r{0, 0, width, 0};
      DrawTextEx(canvas->Handle(), piece.data(), static_cast<int>(piece.size()), &r, format | DT_CALCRECT, nullptr);
      size.y += r.bottom - r.top;
      size.x = LargerInt(size.x, r.right - r.left);
    } else {
      // An empty line still takes the height of a line.
      size.y += canvas->TextHeight(piece.empty() ? String(" ") : piece);
      size.x = LargerInt(size.x, canvas->TextWidth(piece));
    }
    // Spacing goes between lines only: three 13-pixel lines with a spacing of 2 make 43.
    if (i < n - 1) size.y += lineSpacing;
  }
}

void DrawListImage(TCustomImageList* list, int index, TCanvas* canvas, int x, int y, UINT style, bool enabled) {
  if (!list || !list->HandleAllocated()) return;
  if (enabled) {
    ImageList_DrawEx(list->Handle(), index, canvas->Handle(), x, y, 0, 0, ImageListColor(list->BkColor()),
                     ImageListColor(list->BlendColor()), style);
    return;
  }
  // Embossed: the image's mask copied twice, in the highlight colour one
  // pixel down and right, then in the shadow colour in place.
  int w = list->Width(), h = list->Height();
  HBITMAP mono = CreateBitmap(w, h, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, mono);
  ImageList_DrawEx(list->Handle(), index, dc, 0, 0, 0, 0, 0, 0, ILD_MASK);
  HDC target = canvas->Handle();
  // Copying a one-bit bitmap turns its 0 bits into the target's text colour and its 1 bits into
  // the background colour, so the image's shape, 0 in the mask, arrives white and its surroundings
  // black.
  COLORREF oldText = SetTextColor(target, RGB(255, 255, 255));
  COLORREF oldBk = SetBkColor(target, RGB(0, 0, 0));
  canvas->Brush()->SetColor(clBtnHighlight);
  HGDIOBJ oldBrush = SelectObject(target, canvas->Brush()->Handle());
  BitBlt(target, x + 1, y + 1, w, h, dc, 0, 0, 0x00E20746);
  canvas->Brush()->SetColor(clBtnShadow);
  SelectObject(target, canvas->Brush()->Handle());
  BitBlt(target, x, y, w, h, dc, 0, 0, 0x00E20746);
  SelectObject(target, oldBrush);
  SetTextColor(target, oldText);
  SetBkColor(target, oldBk);
  // The bitmap has to leave the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(mono);
}

// The controls of the platform carry every feature of version 5.81 of the
// common controls.
DWORD CommonControlsVersion() {
  static DWORD cached = 0;
  // The major version is in the high word and the minor in the low one: 0x51 is 81.
  if (cached == 0) cached = 0x00050051;
  return cached;
}

// The platform draws without visual themes; the rule that a control (or
// its parent) with DisableThemes set is never themed holds all the same.
bool ThemesActiveFor(TControl* control) {
  // While this is false each path below returns false; the flags of the control and its direct
  // parent would matter only if it were true.
  const bool platformThemes = false;
  if (!control) return platformThemes;
  if (PublishedFlag(control, "DisableThemes")) return false;
  if (TWinControl* parent = control->Parent(); parent && PublishedFlag(parent, "DisableThemes")) return false;
  return platformThemes;
}
