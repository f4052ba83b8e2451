// Small routines shared by the data grid's units.
#include "gridB/DBGridEhUtils.h"

#include <algorithm>
#include <climits>

// Offers the grid's units helpers for drawing, measuring text, reading numeric fields and handling
// window messages. They keep no state of their own between calls. MirrorCanvas moves the window
// origin to Width and negates the horizontal extent, so at width 100 an x of 10 lands on 90,
// counted from the viewport origin.
void MirrorCanvas(TCanvas* Canvas, bool RightToLeft, int Width, int Height) {
  HDC dc = Canvas->Handle();
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, RightToLeft ? Width : 0, 0, nullptr);
  SetViewportExtEx(dc, Width, Height, nullptr);
  SetWindowExtEx(dc, RightToLeft ? -Width : Width, Height, nullptr);
}

int SafeFieldAsInteger(TField* Field, int Default) {
  if (!Field || Field->IsNull()) return Default;
  switch (Field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return Field->AsInteger();
    case ftLargeint: {
      std::int64_t v = Field->AsLargeInt();
      // A value outside the int range gives Default and is not cut down to its low 32 bits.
      if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
      return Default;
    }
    case ftFloat: {
      double v = Field->AsFloat();
      // NaN fails both comparisons and so gives Default too.
      if (v >= -2147483648.0 && v <= 2147483647.0) return Field->AsInteger();
      return Default;
    }
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
      Currency v = Field->AsCurrency();
      if (v >= Currency(INT_MIN) && v <= Currency(INT_MAX)) return Field->AsInteger();
      return Default;
    }
    default: return Default;
  }
}

bool AllFieldsModifiable(const std::vector<TField*>& Fields) {
  // An empty list answers true.
  return std::all_of(Fields.begin(), Fields.end(), [](TField* f) { return f->CanModify(); });
}

void RaiseGridError(const String& Message) { throw EInvalidGridOperationEh(Message); }

void DiscardQueuedMessage(HWND Window, UINT Message) {
  MSG msg{};
  // PeekMessage returns WM_QUIT whatever the message filter, so the quit request can turn up here.
  if (PeekMessage(&msg, Window, Message, Message, PM_REMOVE) && msg.message == WM_QUIT)
    PostQuitMessage(static_cast<int>(msg.wParam));
}

void InvalidateGridRow(TCustomGridEh* Grid, int Row) {
  for (int c = 0; c < Grid->FullColCount(); ++c) Grid->RepaintCell(c, Row);
}

void TurnRectUp(TRect& Rect) {
  const int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
  Rect.right = Rect.left + h;
  Rect.bottom = Rect.top + w;
}

bool TextExceedsRect(UINT Flags, TCanvas* Canvas, int RightIndent, int Interline, const String& Text,
                     const TRect& Rect, bool WordWrap, int& TextWidth, int& TextHeight) {
  const int room = Rect.right - Rect.left - RightIndent - 2;
  // DrawText gets a width of at least 1, while the test below uses the real room, which may be
  // zero or negative.
  RECT r{0, 0, std::max(1, room), 0};
  UINT f = Flags | DT_CALCRECT | DT_NOPREFIX | (WordWrap ? DT_WORDBREAK : 0);
  DrawText(Canvas->Handle(), Text.c_str(), static_cast<int>(Text.size()), &r, f);
  TextWidth = r.right - r.left;
  TextHeight = r.bottom - r.top;
  // With a rectangle 20 high and Interline 2, text up to 19 high still fits.
  return TextWidth > room || TextHeight > Rect.bottom - Rect.top - Interline + 1;
}

int MeasureTextWidth(TCanvas* Canvas, const String& Text) {
  RECT r{0, 0, 1, 0};
  DrawText(Canvas->Handle(), Text.c_str(), static_cast<int>(Text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
  return r.right - r.left;
}

int ScreenFontHeight(TFont* Font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font->Handle());
  TEXTMETRIC m{};
  GetTextMetrics(dc, &m);
  // The font must be out of the device context before the context is released.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return m.tmHeight;
}

bool NumberImageIndex(TField* Field, int& Index) {
  switch (Field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    // Values that do not fit an int also give -1, still with the answer true.
    case ftFMTBcd: Index = SafeFieldAsInteger(Field, -1); return true;
    default: return false;
  }
}

void KeepGripRoom(TComponent* Control, TMessage& Message) {
  // Sizes pass unchanged while the control is being loaded or destroyed.
  if (Control->ComponentState().Contains(csReading) || Control->ComponentState().Contains(csDestroying)) return;
  // With SWP_NOSIZE set, cx and cy carry no size to raise.
  if (auto* wp = reinterpret_cast<WINDOWPOS*>(Message.LParam); wp && !(wp->flags & SWP_NOSIZE)) {
    wp->cx = std::max(wp->cx, GetSystemMetrics(SM_CXVSCROLL));
    wp->cy = std::max(wp->cy, GetSystemMetrics(SM_CYVSCROLL));
  }
}
