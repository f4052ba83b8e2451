// TwwCustomDBGrid: controls of the form embedded in cells (finding them by
// name, placing them over the current cell, painting their pictures in the
// other rows) and the thread's key hook that passes navigation keys from an
// embedded control (or the in-place editor) to its grid.
#include "Wwdbigrd.h"

#include "Wwintl.h"
#include "wwDateTimePicker.h"
#include "comctl/RichEditApi.h"
#include "vcl/ComCtrlsRich.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/Mask.h"
#include "win/WinUser.h"

using namespace wwgrid;

namespace {

// The key hook of the thread, installed by the first focused grid.
HHOOK gGridHook = nullptr;
// The key data of the key-down messages the hook posts to a grid, so that the
// hook lets them through when they come round again.
constexpr LPARAM kForwardedKeyData = 0x00FE0001;

// The high bit of GetKeyState is set while the key is held. The state is that of the message being
// handled, so it matches the key the hook is looking at.
bool KeyDown(int Key) { return (GetKeyState(Key) & 0x8000) != 0; }

// A control with a drop-down part that is open.
bool HasDroppedDownChild(TWinControl* Control) {
  // The walk begins at the control itself and climbs to the grid. The first date picker met
  // decides the answer, open or closed; other controls are asked with the combo box message, and
  // those without a window handle are passed over.
  for (TWinControl* c = Control; c; c = c->Parent()) {
    if (auto* picker = dynamic_cast<TwwDBCustomDateTimePicker*>(c)) return picker->IsDroppedDown();
    if (c->HandleAllocated() && c->Perform(CB_GETDROPPEDSTATE, 0, 0) != 0) return true;
    if (dynamic_cast<TwwCustomDBGrid*>(c)) break;
  }
  return false;
}

// Whether a text control with this caret lets a navigation key go to the
// grid: only when the caret sits at the edge the key leaves by.
bool CaretLetsKeyGo(int length, int start, int selected, bool masked, WORD Key) {
  // Empty text counts as fully selected (0 == 0), so every navigation key may leave an empty
  // control.
  const bool all = selected == length;
  switch (Key) {
    case VK_HOME:
    case VK_LEFT:
      // With a mask, a caret one position in also counts as the left edge. For unmasked text of
      // length 5, Left goes to the grid with the caret at 0 or with all 5 characters selected, but
      // not with the caret at 2.
      return (start == 0 && selected == 0) || all || (start == 1 && selected == 0 && masked);
    case VK_UP:
    case VK_DOWN:
      return all || selected == 0;
    case VK_RIGHT:
      // Unlike Left, Right stays in the control while anything is selected, even the whole text.
      // With length 5 it leaves at start 5, selection 0, but not at start 0, selection 5.
      return start + selected >= length && selected == 0;
    default:
      return true;
  }
}

bool EditLetsKeyGo(TCustomEdit* Edit, WORD Key) {
  auto* mask = dynamic_cast<TCustomMaskEdit*>(Edit);
  return CaretLetsKeyGo(Length(Edit->Text()), Edit->SelStart(), Edit->SelLength(),
                        mask && mask->IsMasked(), Key);
}

// A rich edit is a multi-line text control: Left, Right and Home leave it
// only at the edges of its text, like an edit's; Up, Down and the page keys
// are its own to route (it hands them to the grid unless it wants them).
bool RichEditLetsKeyGo(TCustomRichEdit* Edit, WORD Key) {
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      return false;
    default:
      break;
  }
  const int length = Edit->HandleAllocated()
                         ? static_cast<int>(SendMessage(Edit->Handle(), EM_GETTEXTLENGTHEX, 0, 0))
                         : 0;
  return CaretLetsKeyGo(length, Edit->SelStart(), Edit->SelLength(), false, Key);
}

// Runs for the thread's keyboard messages. Returning 1 swallows the key, so the focused control
// never gets it; returning the next hook's result lets it through. The order of the tests matters:
// Return and Tab are settled first, then the ditto key, then open drop-downs, and the caret tests
// come last.
LRESULT GridKeyboardHook(int Code, WPARAM wParam, LPARAM lParam) {
  const LRESULT next = CallNextHookEx(gGridHook, Code, wParam, lParam);
  // A posted key passes through this hook again while the embedded control still has the focus.
  // Without the test on the key data it would be swallowed and posted again without end.
  if (Code != HC_ACTION || lParam == kForwardedKeyData) return next;
  TWinControl* focused = FindControl(GetFocus());
  if (!focused) return next;
  TwwCustomDBGrid* grid = nullptr;
  // The search includes the focused control itself, so a focused grid finds itself; otherwise the
  // nearest grid among the parents is taken.
  for (TWinControl* c = focused; c && !grid; c = c->Parent()) grid = dynamic_cast<TwwCustomDBGrid*>(c);
  if (!grid || !grid->HandleAllocated()) return next;
  // Releases are never passed on.
  if (lParam & 0x80000000) return next;
  const WORD key = static_cast<WORD>(wParam);
  const bool ctrl = KeyDown(VK_CONTROL), alt = KeyDown(VK_MENU), shift = KeyDown(VK_SHIFT);
  const bool gridFocused = focused == grid;
  auto forward = [&]() -> LRESULT {
    PostMessage(grid->Handle(), WM_KEYDOWN, key, kForwardedKeyData);
    return 1;
  };
  // Shift does not matter here, so Shift+Tab is forwarded like Tab. Return is forwarded only when
  // the grid treats Enter as Tab; otherwise the embedded control keeps it.
  if ((key == VK_RETURN || key == VK_TAB) && !ctrl && !alt) {
    if (gridFocused) return next;
    if (key == VK_TAB || grid->KeyOptions.Contains(dgEnterToTab)) return forward();
    return next;
  }
  TShiftState state;
  if (shift) state.Include(ssShift);
  if (ctrl) state.Include(ssCtrl);
  if (alt) state.Include(ssAlt);
  // Offered before the focus test, so the ditto key works both in the grid itself and in a control
  // embedded in it.
  if (grid->HandleDittoKey(key, state)) return 1;
  // An open drop-down needs the arrows and page keys for its own list, so nothing below may take
  // them from it.
  if (gridFocused || HasDroppedDownChild(focused)) return next;
  const bool arrow = key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
  if (!ctrl && !alt && (arrow || key == VK_PRIOR || key == VK_NEXT || key == VK_HOME || key == VK_INSERT)) {
    // A control nested deeper (inside a panel of the cell) keeps its arrows.
    if (arrow && !dynamic_cast<TwwCustomDBGrid*>(focused->Parent())) return next;
    if (auto* edit = dynamic_cast<TCustomEdit*>(focused); edit && !EditLetsKeyGo(edit, key)) return next;
    if (auto* rich = dynamic_cast<TCustomRichEdit*>(focused); rich && !RichEditLetsKeyGo(rich, key)) return next;
    return forward();
  }
  // VK_PRIOR to VK_DOWN is an unbroken range: the page keys, End, Home and the four arrows. With
  // Ctrl held they go to the grid wherever the caret is.
  if (ctrl && !alt && ((key >= VK_PRIOR && key <= VK_DOWN) || key == VK_DELETE)) return forward();
  return next;
}

}  // namespace

// Empty parts are kept, so positions stay fixed: "A;;B" gives "A", "" and "B", and an empty entry
// gives one empty part. The result therefore has at least one element, but callers must check the
// size before reading further ones.
std::vector<String> TwwCustomDBGrid::SplitControlTypeEntry(const String& Entry) {
  std::vector<String> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t sep = Entry.find(';', start);
    parts.push_back(Entry.substr(start, sep == String::npos ? String::npos : sep - start));
    if (sep == String::npos) return parts;
    start = sep + 1;
  }
}

bool TwwCustomDBGrid::IsDateTimeField(TField* Field) {
  if (!Field) return false;
  const TFieldType t = Field->DataType();
  return t == ftDateTime || t == ftDate || t == ftTime || t == ftTimeStamp;
}

bool TwwCustomDBGrid::KeyboardHookInstalled() { return gGridHook != nullptr; }

void TwwCustomDBGrid::InstallKeyboardHook() {
  // The hook covers the calling thread alone and is shared by its grids, so further calls do
  // nothing while it is installed. If the installation fails the handle stays null and the next
  // call tries again.
  if (!gGridHook) gGridHook = SetWindowsHookEx(WH_KEYBOARD, GridKeyboardHook, nullptr, GetCurrentThreadId());
}

void TwwCustomDBGrid::RemoveKeyboardHook() {
  if (!gGridHook) return;
  // This ends key forwarding for all grids that share the hook. The handle must be cleared
  // afterwards, or InstallKeyboardHook would take the hook as still present.
  UnhookWindowsHookEx(gGridHook);
  gGridHook = nullptr;
}

// ===========================================================================
// Finding a cell's control

TStrings* TwwCustomDBGrid::ControlTypeList() const {
  // The dataset's own list wins when the option is set and the dataset has one; otherwise the
  // grid's list is used. The grid keeps ownership of its list, so callers must not free it.
  TDataSet* ds = FDataLink->DataSet();
  if (ControlInfoInDataset && ds)
    if (TStrings* list = GetControlTypeProp(ds)) return list;
  return FControlType.get();
}

TWinControl* TwwCustomDBGrid::FindControlByName(const String& Name) {
  TComponent* base = nullptr;
  if (EditControlOptions.Contains(ecoSearchOwnerForm)) base = OwnerFormOrFrameOf(this);
  else base = GetParentForm(this, false);
  if (!base || Name.empty()) return nullptr;
  const std::size_t dot = Name.find('.');
  TComponent* found = nullptr;
  if (dot == String::npos) {
    found = base->FindComponent(Name);
  } else {
    // The name is split at the first dot. For "Frame1.Edit1", Frame1 must exist on the base; if it
    // is a frame, Edit1 is looked up inside it, otherwise among the components of the dataset's
    // owner.
    const String before = Name.substr(0, dot), after = Name.substr(dot + 1);
    if (after.empty()) return nullptr;
    TComponent* first = base->FindComponent(before);
    if (!first) return nullptr;
    if (ClassNameInherits(first, "TCustomFrame")) found = first->FindComponent(after);
    else if (TDataSet* ds = FDataLink->DataSet(); ds && ds->Owner()) found = ds->Owner()->FindComponent(after);
  }
  return dynamic_cast<TWinControl*>(found);
}

// Control is null whenever the result is false. Entries have the form field;type;control name, and
// a control named there takes precedence over the grid's date picker.
bool TwwCustomDBGrid::FindCellControl(int DataCol, int DataRow, TWinControl*& Control) {
  Control = nullptr;
  if (EditControlOptions.Contains(ecoDisableCustomControls) || DataRow < 0) return false;
  TField* field = FieldAt(DataCol);
  if (!field) return false;
  TStrings* list = ControlTypeList();
  for (int i = 0; i < list->Count(); ++i) {
    const std::vector<String> parts = SplitControlTypeEntry(list->Strings(i));
    if (parts.size() < 2 || parts[0] != field->FieldName || !IsCustomControlType(parts[1])) continue;
    TWinControl* named = parts.size() > 2 ? FindControlByName(parts[2]) : nullptr;
    if (named) {
      TCustomForm* form = GetParentForm(named, false);
      // A control that sits on a record view form is not taken for the cell; the search then goes
      // on to the date picker below.
      if (!form || !ClassNameInherits(form, "TwwRecordViewForm")) {
        Control = named;
        return true;
      }
    }
    // The first entry with a custom type for this field settles the matter, even if its control
    // was not usable. Later entries for the same field are not read.
    break;
  }
  if (FDateTimePicker && !EditControlOptions.Contains(ecoDisableDateTimePicker) && IsDateTimeField(field)) {
    Control = FDateTimePicker;
    return true;
  }
  return false;
}

bool TwwCustomDBGrid::CellControlActive() {
  if (EditControlOptions.Contains(ecoDisableCustomControls)) return false;
  const int dc = SelectedIndex();
  // The bounds check covers a selected index of -1 or one beyond the column list. ShowAlways makes
  // up for a grid that can't be edited, but not for design mode or row selection.
  const bool showAlways = dc >= 0 && dc < static_cast<int>(FColumnControls.size()) && FColumnControls[dc].ShowAlways;
  if (!CanEdit() && !showAlways) return false;
  return !ComponentState().Contains(csDesigning) && !FOptions.Contains(dgRowSelect);
}

TRect TwwCustomDBGrid::DrawCellRect(int ACol, int ARow) {
  TRect r = CellRect(ACol, ARow);
  // A cell that is out of view has an empty rectangle and must stay empty; giving it the full size
  // below would make it look visible.
  if (r.right <= r.left && r.bottom <= r.top) return r;
  // CellRect can be cut off at the client's edge, so the full column width and, for data rows, the
  // default row height are put back.
  r.right = r.left + ColWidths(ACol);
  if (ARow >= TitleOffset()) r.bottom = r.top + DefaultRowHeight();
  return r;
}

bool TwwCustomDBGrid::CellControlFocused() const {
  // A compound control may have the focus in one of its inner controls, hence the ContainsControl
  // test.
  if (!FCellControl) return false;
  TWinControl* focused = FindControl(GetFocus());
  return focused && (focused == FCellControl || FCellControl->ContainsControl(focused));
}

void TwwCustomDBGrid::PlaceCellControl() {
  TWinControl* control = nullptr;
  if (!FindCellControl(SelectedIndex(), DataRowOf(Row()), control) || !CellControlActive()) return;
  // The control is remembered even when it is not moved: one with another parent, or any in design
  // mode, keeps its own position.
  FCellControl = control;
  if (ComponentState().Contains(csDesigning) || control->Parent() != this) return;
  TRect r = DrawCellRect(Col(), Row());
  if (control->Top() == r.top && control->Left() == r.left && control->Left() + control->Width() == r.right) return;
  if (UseRightToLeftAlignment()) {
    // Mirrors the cell for right-to-left layout. With a client width of 400 and a cell from 50 to
    // 120, the control goes from 281 to 350.
    const int left = ClientWidth() - r.right + 1, right = ClientWidth() - r.left;
    r.left = left;
    r.right = right;
  }
  control->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TwwCustomDBGrid::PaintControlImage(TWinControl* Control, TField* Field, const TRect& Rect,
                                        TGridDrawState State) {
  const int w = Rect.right - Rect.left, h = Rect.bottom - Rect.top;
  if (w <= 0 || h <= 0) return;
  // The control is resized because PaintTo draws it at its current size; its position is left
  // alone.
  if (Control->Width() != w || Control->Height() != h) Control->SetBounds(Control->Left(), Control->Top(), w, h);
  TCanvas* c = Canvas();
  c->Lock();
  try {
    // The colours come from FCellInfo, which must already describe the cell being painted.
    const bool lit = SetCellColors(FCellInfo->DataCol + IndicatorOffset(), FCellInfo->DataRow, Field, State);
    if (lit || FBrushChanged) c->FillRect(Rect);
    try {
      // If the handler throws, the exception is dropped and the control's picture is skipped for
      // this cell. That exit needs its own Unlock, since it bypasses the one at the end.
      OnDrawDataCell(this, Rect, Field, State);
    } catch (...) {
      c->Unlock();
      return;
    }
    const int border = HasBorderProp(Control) ? 1 : 0;
    Control->PaintTo(c, Rect.left + border, Rect.top + border);
  } catch (...) {
    c->Unlock();
    throw;
  }
  c->Unlock();
}

// ===========================================================================
// "Bitmap" cells

void TwwCustomDBGrid::LoadBlobBitmap(TBitmap* Bitmap, TField* Field) {
  if (!Bitmap || !Field) return;
  try {
    TDataSet* ds = Field->DataSet();
    if (!ds) return;
    std::unique_ptr<TStream> blob(ds->CreateBlobStream(Field, bmRead));
    if (!blob) return;
    const std::int64_t size = blob->Size();
    if (size >= 8) {
      std::uint16_t one = 0, marker = 0;
      std::uint32_t length = 0;
      blob->ReadBuffer(&one, 2);
      blob->ReadBuffer(&marker, 2);
      blob->ReadBuffer(&length, 4);
      // An 8-byte header is skipped only if all three values fit, for example a length of 992 in a
      // blob of 1000 bytes. Otherwise those bytes belong to the picture and reading starts again
      // at 0.
      if (!(one == 1 && marker == 256 && static_cast<std::int64_t>(length) == size - 8)) blob->SetPosition(0);
    }
    // An empty blob, or a header with nothing after it, leaves the bitmap as it was.
    if (blob->Position() >= size) return;
    Bitmap->LoadFromStream(blob.get());
  } catch (...) {
    // A field that holds no picture leaves the bitmap empty.
  }
}

TCopyMode TwwCustomDBGrid::CopyModeFromName(const String& Name) {
  static const struct {
    const char* Name;
    TCopyMode Mode;
  } modes[] = {{"Source Copy", SRCCOPY},          {"Source Paint", SRCPAINT},    {"Source And", SRCAND},
               {"Source Invert", SRCINVERT},      {"Source Erase", SRCERASE},    {"Not Source Copy", NOTSRCCOPY},
               {"Not Source Erase", NOTSRCERASE}, {"Merge Paint", MERGEPAINT}};
  for (const auto& m : modes)
    if (Name == m.Name) return m.Mode;
  // An empty or unknown name means a plain copy.
  return SRCCOPY;
}

void TwwCustomDBGrid::PaintBitmapCell(int ACol, int ARow, const TRect& ARect, TGridDrawState State,
                                      TField* Field) {
  TCanvas* c = Canvas();
  const int dataCol = DataColOf(ACol), dataRow = DataRowOf(ARow);
  const auto& params = FColumnControls[dataCol].Parameters;
  // Both parameters are optional: the first is the size mode, the second the copy mode. A size
  // mode that matches none of the names below draws no picture, just the cell's colours.
  const String mode = params.empty() ? String() : params[0];
  const String copyMode = params.size() > 1 ? params[1] : String();
  // The cell's colours, as a text cell would have them.
  bool lit = false;
  auto setColors = [&] {
    lit = SetCellColors(ACol, dataRow, Field, State);
    if (lit) c->FillRect(ARect);
  };
  TBitmap bitmap;
  TDataSet* ds = FDataLink->DataSet();
  // A lookup or calculated column shows the picture of its lookup table's
  // record for this row's key.
  TField* source = Field;
  if (IsCalcOrLookupField(Field)) source = ds ? LookupLinkResultField(ds, Field, nullptr) : nullptr;
  if (!source || !source->IsBlob()) {
    setColors();
    return;
  }
  // A new record's own picture is not read while it is being inserted.
  const bool inserting = source == Field && ds && ds->State() == dsInsert && dataRow == FDataLink->ActiveRecord();
  // A lookup picture is still read during an insert, because its source is not the cell's own
  // field.
  if (!inserting) LoadBlobBitmap(&bitmap, source);
  // Covers a skipped read, an empty blob and a failed load alike.
  if (bitmap.Width() < 1 || bitmap.Height() < 1) {
    setColors();
    return;
  }
  const TCopyMode savedMode = c->CopyMode();
  c->SetCopyMode(CopyModeFromName(copyMode));
  setColors();
  const int x = FOptions.Contains(dgColLines) ? 1 : 0, y = FOptions.Contains(dgRowLines) ? 1 : 0;
  const int w = ARect.right - ARect.left, h = ARect.bottom - ARect.top;
  const int bw = bitmap.Width(), bh = bitmap.Height();
  if (SameText(mode, "Original Size")) {
    // The picture is cropped, not scaled. With both grid lines on, a 150 x 20 bitmap in a 100 x 30
    // cell gives 99 x 20 pixels, starting 1 pixel in from the left and top.
    const int sw = std::min(bw, w - 1), sh = std::min(bh, h - 1);
    if (sw > 0 && sh > 0)
      c->CopyRect(Rect(ARect.left + x, ARect.top + y, ARect.left + sw + 1, ARect.top + sh + 1), bitmap.Canvas(),
                  Rect(0, 0, sw, sh));
  } else if (SameText(mode, "Stretch To Fit")) {
    c->CopyRect(ARect, bitmap.Canvas(), Rect(0, 0, bw, bh));
  } else if (SameText(mode, "Fit Height")) {
    // The height decides the scale and excess width is cut off at the right. A 200 x 100 bitmap in
    // a 60 x 50 cell scales to 100 wide, more than 60, so the left 120 source pixels are drawn
    // into 60.
    const int scaled = bh > 0 ? bw * h / bh : 0;
    const int sourceWidth = scaled > w ? bw * w / scaled : bw;
    const int targetWidth = scaled > w ? w : scaled;
    if (targetWidth > 2 && h > 2)
      c->CopyRect(Rect(ARect.left + x, ARect.top, ARect.left + targetWidth, ARect.top + h - y), bitmap.Canvas(),
                  Rect(0, 0, sourceWidth, bh));
  } else if (SameText(mode, "Fit Width")) {
    // The same with the axes swapped: a 100 x 200 bitmap in a 50 x 60 cell scales to 100 high, so
    // the top 120 source rows are drawn into 60.
    const int scaled = bw > 0 ? w * bh / bw : 0;
    const int sourceHeight = scaled > h ? bh * h / scaled : bh;
    const int targetHeight = scaled > h ? h : scaled;
    if (w > 2 && targetHeight > 2)
      c->CopyRect(Rect(ARect.left + x, ARect.top, ARect.left + w, ARect.top + targetHeight - y), bitmap.Canvas(),
                  Rect(0, 0, bw, sourceHeight));
  }
  // The picture may have covered the highlighted background, so a frame keeps the highlight
  // visible.
  if (lit) {
    c->Brush()->SetColor(clHighlight);
    c->FrameRect(ARect);
  }
  // The canvas is shared with the other cells, which must not inherit this column's copy mode.
  c->SetCopyMode(savedMode);
}
