// TwwCustomDBGrid: the button in the indicator corner, the hint window that
// shows the whole text of a cell that does not fit, the hand cursor over link
// cells, and leaving the grid with the mouse.
#include <algorithm>

#include "Wwdbigrd.h"
#include "vcl/Forms.h"
#include "gdi/Gdi.h"

using namespace wwgrid;

QUILLA_PUBLISHED(TwwIButton)
QUILLA_PUBLISHED(TwwGridHintWindow)

// ===========================================================================
// The indicator button

void TwwIButton::Loaded() {
  TSpeedButton::Loaded();
  if (auto* grid = dynamic_cast<TwwCustomDBGrid*>(Parent())) grid->SetIndicatorButton(this);
}

// Left and top are held at 0 or less, and in a right-to-left grid the left comes from the client
// width instead: client width 400 and button width 12 give 389. Once loading is over, a change of
// size also sets the grid's indicator width to one pixel less than the button.
void TwwIButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  ALeft = std::min(ALeft, 0);
  ATop = std::min(ATop, 0);
  auto* grid = dynamic_cast<TwwCustomDBGrid*>(Parent());
  if (grid && grid->UseRightToLeftAlignment()) ALeft = grid->ClientWidth() - AWidth + 1;
  // Compared before the base call, which overwrites Width() and Height(). While the component is
  // loading nothing is passed on here, because Loaded registers the button at the end.
  const bool sized = AWidth != Width() || AHeight != Height();
  TSpeedButton::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (!sized || !grid || ComponentState().Contains(csLoading)) return;
  if (grid->IndicatorButton() != this) grid->SetIndicatorButton(this);
  else grid->SetIndicatorWidth(AWidth - 1);
}

// The free notification moves from the old button to the new one, so the grid hears of the
// destruction of the button it holds and of no former one. A null Value brings back the width of
// 11, the same as a button 12 wide gives.
void TwwCustomDBGrid::SetIndicatorButton(TwwIButton* Value) {
  if (FIndicatorButton) FIndicatorButton->RemoveFreeNotification(this);
  FIndicatorButton = Value;
  if (Value) {
    Value->FreeNotification(this);
    SetIndicatorWidth(Value->Width() - 1);
  } else {
    SetIndicatorWidth(11);
  }
}

void TwwCustomDBGrid::SetIndicatorWidth(int Value) {
  FIndicatorWidth = Value;
  LayoutChanged();
}

// ===========================================================================
// The hint window

TRect TwwGridHintWindow::MeasureText(const String& Text, int MaxWidth, int MaxHeight) {
  // DrawText with DT_CALCRECT draws nothing and changes the rectangle instead: with word breaks it
  // grows downwards from this width, without them it takes the width of the text. DT_NOPREFIX
  // keeps an "&" as a character.
  TRect r = Rect(0, 0, std::max(1, MaxWidth), 0);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  UINT format = DT_CALCRECT | DT_NOPREFIX | (WordWrap ? DT_WORDBREAK : 0U);
  if (Text.find('\t') != String::npos) format |= DT_EXPANDTABS;
  DrawText(dc, Text.c_str(), -1, &r, format);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // A single word wider than the rectangle makes DT_CALCRECT widen it, so the limits are applied
  // again after the measuring.
  r.right = std::min<LONG>(r.right, MaxWidth);
  r.bottom = std::min<LONG>(r.bottom, MaxHeight);
  return r;
}

void TwwGridHintWindow::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  c->Font()->Assign(Font());
  // UpdateCellHint gives the window the cell's font, which can carry the cell's colour, so the
  // hint colour has to be set after the Assign.
  c->Font()->SetColor(clInfoText);
  r.left += 1;
  r.top += 2;
  DrawCellText(c, r, 0, 0, Caption(), Alignment, static_cast<unsigned char>(dctTransparent | (WordWrap ? dctWordWrap : 0)));
}

// ===========================================================================
// Cell hints

TwwGridHintWindow* TwwCustomDBGrid::CreateCellHint(TField* Field) {
  auto* hint = new TwwGridHintWindow(this);
  hint->SetColor(clInfoBk);
  hint->Font()->Assign(Font());
  hint->Font()->SetColor(clInfoText);
  hint->Field = Field;
  return hint;
}

// The pointer is cleared before the delete and FFreeingHint is set around it, so a nested call
// during the destruction does not delete twice. The timer is disabled but not deleted, because
// HintTimerStep calls this from the timer's own event; UpdateCellHint deletes it later.
void TwwCustomDBGrid::HideCellHint() {
  FHintTicks = 0;
  if (FHintWindow && !FFreeingHint) {
    FFreeingHint = true;
    TwwGridHintWindow* hint = FHintWindow;
    FHintWindow = nullptr;
    delete hint;
    FFreeingHint = false;
  }
  if (FHintTimer) FHintTimer->SetEnabled(false);
}

void TwwCustomDBGrid::HintTimer(TObject* /*Sender*/) { HintTimerStep(); }

void TwwCustomDBGrid::HintTimerStep() {
  if (!FHintWindow) return;
  TPoint p;
  GetCursorPos(&p);
  p = ScreenToClient(p);
  TRect cell = CellRect(FHintCell.X, FHintCell.Y);
  InflateRect(&cell, 1, 1);
  const TRect client = ClientRect();
  if (PtInRect(&cell, p) && PtInRect(&client, p)) {
    const int pause = Application ? Application->HintHidePause : 2500;
    // The timer ticks at 250 ms. A pause of 2500 gives 10, raised to 16, so the hint goes at the
    // 17th tick; a pause of 10000 gives 40 and the 41st.
    if (++FHintTicks > std::max(pause / 250, 16)) HideCellHint();
  } else {
    HideCellHint();
    // Forgetting the cell lets MouseMove show the hint again when the mouse comes back to it. A
    // hint that merely timed out keeps its cell and stays away.
    FHintCell = TGridCoord{0, 0};
  }
}

void TwwCustomDBGrid::UpdateCellHint(int X, int Y) {
  const TGridCoord cell = MouseCell(X, Y);
  // Recorded before the early returns, so a cell that needs no hint is not measured again at each
  // mouse move inside it.
  FHintCell = cell;
  HideCellHint();
  delete FHintTimer;
  FHintTimer = nullptr;
  if (cell.X < IndicatorOffset() || cell.Y < TitleOffset()) return;
  const int dc = DataColOf(cell.X), dr = DataRowOf(cell.Y);
  if (dr >= FDataLink->RecordCount()) return;
  const bool current = cell.X == Col() && cell.Y == Row();
  if (current && ((FInplaceEdit && FInplaceEdit->Visible()) || (FCellControl && FCellControl->Visible()))) return;
  TField* field = FieldAt(dc);
  TCanvas* c = PaintCanvas();
  String text;
  // The link's active record is moved to the row under the mouse to read its text and colours. It
  // must be put back on the normal and the failing path alike, or the grid would go on with the
  // wrong current record.
  const int saved = FDataLink->ActiveRecord();
  try {
    FDataLink->SetActiveRecord(dr);
    const TFieldType t = field ? field->DataType() : ftUnknown;
    const bool memo = t == ftMemo || t == ftFmtMemo || t == ftWideMemo || t == ftOraBlob || t == ftOraClob;
    if (!field || !field->IsBlob() || memo) text = GetCellText(dc);
    c->Font()->Assign(Font());
    c->Brush()->SetColor(Color());
    CalcCellColors(field, TGridDrawState{}, false, c->Font(), c->Brush());
  } catch (...) {
    FDataLink->SetActiveRecord(saved);
    throw;
  }
  FDataLink->SetActiveRecord(saved);
  const TRect cellRect = CellRect(cell.X, cell.Y);
  const int cw = cellRect.right - cellRect.left, ch = cellRect.bottom - cellRect.top;
  TRect m = Rect(0, 0, std::max(1, cw - 4), 0);
  UINT format = DT_CALCRECT | DT_NOPREFIX;
  if (FOptions.Contains(dgWordWrap)) format |= DT_WORDBREAK | DT_EDITCONTROL;
  if (text.find('\t') != String::npos) format |= DT_EXPANDTABS;
  DrawText(c->Handle(), text.c_str(), -1, &m, format);
  // In a cell 64 wide, a text 62 wide fits and one 63 wide gets a hint, provided the height fits
  // too.
  if (ch >= m.bottom - m.top && m.right - m.left < cw - 1) return;

  FHintWindow = CreateCellHint(field);
  FHintWindow->Font()->Assign(c->Font());
  FHintTimer = new TTimer(this);
  FHintTimer->SetInterval(250);
  FHintTimer->OnTimer = TNotifyEvent(this, &TwwCustomDBGrid::HintTimer);
  const bool ownText = field && text == field->DisplayText();
  FHintWindow->Alignment = field && ownText ? field->Alignment : taLeftJustify;
  bool doDefault = true, wordWrap = true;
  int maxHeight = ch - 2, maxWidth = Screen ? Screen->Width() : GetSystemMetrics(SM_CXSCREEN);
  const int designedHeight = maxHeight;
  TRect r = cellRect;
  DoCreateHintWindow(FHintWindow, field, r, wordWrap, maxWidth, maxHeight, doDefault);
  maxWidth = std::max(cw - 4, maxWidth);
  // With doDefault cleared the window is neither measured nor activated here, but it and its timer
  // stay, so HintTimerStep still removes it.
  if (!doDefault) return;
  FHintWindow->WordWrap = wordWrap;
  TRect R = cellRect;
  R.bottom -= 2;
  const TRect measured = FHintWindow->MeasureText(text, maxWidth, maxHeight);
  const int mw = measured.right - measured.left, mh = measured.bottom - measured.top;
  // The window keeps the cell's height less 2 unless DoCreateHintWindow changed maxHeight; then it
  // grows down to the measured text, which MeasureText has capped at that new limit.
  if (maxHeight != designedHeight) R.bottom = std::max<LONG>(R.top + mh, R.bottom);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  if (FHintWindow->Alignment != taLeftJustify) {
    R.left = R.right - mw - 8;
  } else {
    R.right = R.left + mw + 8;
  }
  // A window that would pass the screen's right edge ends at the cell's right edge.
  const TPoint origin = ClientToScreen(TPoint{0, 0});
  if (origin.x + R.right > screenWidth) {
    const int w = R.right - R.left;
    R.right = cellRect.right;
    R.left = R.right - w;
  }
  OffsetRect(&R, origin.x, origin.y - 1);
  FHintWindow->ActivateHint(R, text);
}

// ===========================================================================
// Mouse moves: link cells and hints

void TwwCustomDBGrid::MouseMove(TShiftState Shift, int X, int Y) {
  if (FDrag.Armed || FDrag.Active) {
    DragMoveTo(X, Y);
    TCustomControl::MouseMove(Shift, X, Y);
    return;
  }
  TCustomGrid::MouseMove(Shift, X, Y);
  const TGridCoord cell = MouseCell(X, Y);
  const bool active = FDataLink->Active();
  const bool link = active && cell.X >= IndicatorOffset() && cell.Y >= TitleOffset() &&
                    DataRowOf(cell.Y) < FDataLink->RecordCount() && IsURLColumn(DataColOf(cell.X));
  if (link) {
    if (cell.X != FURLHover.X || cell.Y != FURLHover.Y) {
      // Going straight from one link cell to another finds the hand already set; saving it would
      // lose the cursor to return to.
      if (Cursor() != crHandPoint) FSavedCursor = Cursor();
      SetCursor(crHandPoint);
      FHandCursor = true;
      if (FURLHover.X >= 0) InvalidateCell(FURLHover.X, FURLHover.Y);
      FURLHover = cell;
      InvalidateCell(cell.X, cell.Y);
    }
  } else if (FHandCursor) {
    SetCursor(FSavedCursor);
    FHandCursor = false;
    if (FURLHover.X >= 0) InvalidateCell(FURLHover.X, FURLHover.Y);
    FURLHover = TGridCoord{-1, -1};
  }
  if (FOptions.Contains(dgShowCellHint) && active && (cell.X != FHintCell.X || cell.Y != FHintCell.Y))
    UpdateCellHint(X, Y);
}

void TwwCustomDBGrid::CMMouseLeave(TMessage& Message) {
  TCustomGrid::Dispatch(Message);
  if (Message.LParam != 0 && Message.LParam != reinterpret_cast<LPARAM>(this)) return;
  FHandCursor = false;
  if (FURLHover.X >= 0) {
    SetCursor(FSavedCursor);
    if (IsDataCell(FURLHover.X, FURLHover.Y)) InvalidateCell(FURLHover.X, FURLHover.Y);
    FURLHover = TGridCoord{-1, -1};
  }
}
