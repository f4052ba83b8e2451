// The rich edit's edit frame: the formatting rectangle inside the frame and
// gutter, the non-focus colour, transparency, and the frame (or, in a focused
// data grid, the focus rectangle) drawn over the platform's painting.
#include <algorithm>
#include <cmath>

#include "Wwcommon.h"
#include "print/Printers.h"
#include "vcl/Forms.h"
#include "win/WinUser.h"
#include "wwriched.h"

bool TwwCustomRichEdit::IsTransparent() { return IsTransparentFrameActive(this); }

void TwwCustomRichEdit::CreateParams(TCreateParams& Params) {
  TCustomRichEdit::CreateParams(Params);
  if (IsTransparent()) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TwwCustomRichEdit::UpdateFormatRect() {
  if (!HandleAllocated()) return;
  TRect r{0, 0, ClientWidth() - 2, Height()};
  if (UsesPrinterWidth()) {
    // The text is laid out as wide as the printable page between the
    // margins, at the screen's resolution; the page's height likewise.
    TPrinter* printer = Printer();
    HDC dc = printer->Handle();
    const int dpiX = std::max(GetDeviceCaps(dc, LOGPIXELSX), 1), dpiY = std::max(GetDeviceCaps(dc, LOGPIXELSY), 1);
    const int screen = Screen->PixelsPerInch();
    const double margins =
        MeasureToTwips(FloatToStr(FPrintMargins->Left + FPrintMargins->Right)) / 1440.0;
    r.left = GutterWidth + 10;
    r.top = 0;
    r.right = static_cast<int>(std::trunc((static_cast<double>(printer->PageWidth()) / dpiX - margins) * screen)) +
              GutterWidth + 4;
    int minPos = 0, maxPos = 0;
    if ((ScrollBars() == ssVertical || ScrollBars() == ssBoth) && GetScrollRange(Handle(), SB_VERT, &minPos, &maxPos) &&
        maxPos != 0)
      r.right -= GetSystemMetrics(SM_CXHTHUMB) + 5;
    r.bottom = static_cast<int>(static_cast<long long>(printer->PageHeight()) * screen / dpiY);
  } else if (BorderStyle() == bsNone && ParentIsInspector(this)) {
    r.top = 0;
    r.left = GutterWidth - 2;
  } else if (BorderStyle() == bsNone && ParentIsGrid(this)) {
    r.top = 1;
    r.left = GutterWidth - 1;
  } else if (FFrame->Enabled()) {
    FFrame->GetTextMargins(r);
    r.left += GutterWidth - 2;
    if (GetWindowLong(Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT) r.top -= 1;
    r.bottom -= 2;
  } else {
    r.top = 2;
    r.left = GutterWidth - 2;
    r.bottom -= 2;
  }
  RECT rect{r.left, r.top, r.right, r.bottom};
  SendMessage(Handle(), EM_SETRECT, 0, reinterpret_cast<LPARAM>(&rect));
}

void TwwCustomRichEdit::DoEnter() {
  FHasFocus = true;
  HasFocusChanged();
  TCustomRichEdit::DoEnter();
  const bool transparent = IsTransparent();
  if (transparent && HandleAllocated()) {
    SetWindowLong(Handle(), GWL_EXSTYLE, GetWindowLong(Handle(), GWL_EXSTYLE) & ~WS_EX_TRANSPARENT);
    UpdateFormatRect();
    Invalidate();
  }
  if (FFrame->Enabled() && !transparent && !PaintingInGrid(this) && FFrame->NonFocusColor != clNone &&
      FSavedColor != clNone && !ComponentState().Contains(csDesigning)) {
    SetColor(FSavedColor);
    FSavedColor = clNone;
  }
  if (FFrame->Enabled()) {
    Invalidate();
    if (transparent) InvalidateTransparentParents(this, false);
  }
  if (AutoSelect) SelectAll();
}

void TwwCustomRichEdit::DoExit() {
  FHasFocus = false;
  HasFocusChanged();
  TCustomRichEdit::DoExit();
  const bool transparent = IsTransparent();
  if (!transparent && !PaintingInGrid(this) && FFrame->Enabled() && FFrame->NonFocusColor != clNone) {
    FSavedColor = Color();
    SetColor(FFrame->NonFocusColor);
  }
  if (transparent && HandleAllocated()) {
    SetWindowLong(Handle(), GWL_EXSTYLE, GetWindowLong(Handle(), GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    FFrame->EraseFrameArea(false, false);
  }
  if (FFrame->Enabled()) Invalidate();
}

// When the selection scrolls the text (a new first visible character or a
// new line count), the strip between the frame and the text is drawn again,
// so that the frame's inner band never keeps pieces of scrolled text.
void TwwCustomRichEdit::SelectionChange() {
  TCustomRichEdit::SelectionChange();
  if (!FFrame->Enabled() || !FHasFocus || !HandleAllocated()) return;
  RECT format{};
  SendMessage(Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  POINT corner{format.left + 1, format.top + 1};
  const int first = static_cast<int>(SendMessage(Handle(), EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&corner)));
  const int lines = static_cast<int>(SendMessage(Handle(), EM_GETLINECOUNT, 0, 0));
  if ((first != FFirstVisibleChar || lines != FLastLineCount) && format.left > 2) {
    RECT strip{2, 0, format.left, ClientHeight()};
    InvalidateRect(Handle(), &strip, FALSE);
  }
  FFirstVisibleChar = first;
  FLastLineCount = lines;
}

// After the platform painted: the frame in its focus or non-focus look, or,
// inside a data grid that has the focus, a highlight frame and a focus
// rectangle around the client area.
void TwwCustomRichEdit::PaintFrameAfter() {
  TWinControl* parent = Parent();
  const bool inFocusedGrid = parent && ClassNameInherits(parent, "TwwDBGrid") && parent->Focused();
  const bool frameActive = EditFrameActive(FFrame.get());
  if (!frameActive && !inFocusedGrid) return;
  HDC dc = GetDC(Handle());
  TCanvas canvas;
  canvas.SetHandle(dc);
  if (inFocusedGrid) {
    const TRect client = ClientRect();
    canvas.Brush()->SetColor(clHighlight);
    canvas.FrameRect(client);
    canvas.Font()->SetColor(clHighlightText);
    canvas.Brush()->SetColor(clHighlight);
    canvas.DrawFocusRect(client);
  }
  if (frameActive) PaintEditFrame(this, FFrame.get(), &canvas, FHasFocus);
  canvas.SetHandle(nullptr);
  ReleaseDC(Handle(), dc);
}
