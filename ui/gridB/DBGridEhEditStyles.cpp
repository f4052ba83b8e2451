// The cell editor's styles beyond the lists: the month calendar of date
// columns and the calculator of numeric drop-down columns, the column's
// remembered texts while typing, the wrapped editor, Enter as Tab and
// pasting into list columns.
#include <algorithm>

#include "gridB/CalculatorEh.h"
#include "gridB/DBCtrlsEh.h"
#include "gridB/DBGridEhEdit.h"
#include "gridB/DBGridEhUtils.h"
#include "gridB/DBGridEhService.h"
#include "gridB/DBLookupGridsEh.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "vcl/Clipbrd.h"
#include "vcl/Menus.h"
#include "vcl/Mask.h"

namespace {
bool IsDateField(TField* F) {
  if (!F) return false;
  const TFieldType t = F->DataType();
  return t == ftDate || t == ftDateTime || t == ftTimeStamp;
}
}  // namespace

TInplaceEditStyleEh TDBGridInplaceEdit::ColumnEditStyle(TColumnEh* Column) {
  if (!Column) return iesSimple;
  switch (Column->ButtonStyle()) {
    case cbsEllipsis: return iesEllipsis;
    case cbsUpDown: return iesUpDown;
    case cbsDropDown: return iesDropDown;
    case cbsNone: return iesSimple;
    default: break;
  }
  TField* f = Column->Field();
  if (!f) return iesSimple;
  if (f->FieldKind == fkLookup) {
    // A choice from the list is written to the key fields: each of them must
    // exist and take a value.
    std::vector<TField*> keys;
    if (TDataSet* ds = f->DataSet(); ds && !f->KeyFields.empty())
      for (const String& name : SplitFieldNames(f->KeyFields)) keys.push_back(ds->FindField(name));
    const bool keysWritable = !keys.empty() && std::find(keys.begin(), keys.end(), nullptr) == keys.end() &&
                              AllFieldsModifiable(keys);
    TCustomDBGridEh* g = Column->Grid();
    // Only the column's own ReadOnly counts here: the list writes the key
    // fields, not the lookup field itself.
    const bool writable = keysWritable && !(Column->ReadOnlyHeld() && Column->ReadOnly()) && g && !g->ReadOnly() &&
                          g->DataLink()->Active() && !g->DataLink()->ReadOnly();
    return writable && Column->GetLookupListDataSet() ? iesDataList : iesSimple;
  }
  if (Column->PickList()->Count() > 0 && !Column->ReadOnly()) return iesPickList;
  if (IsDateField(f)) return Column->ReadOnly() ? iesSimple : iesDateCalendar;
  return iesSimple;
}

bool TDBGridInplaceEdit::HasCalculator() const {
  TColumnEh* c = Column();
  return c && c->ButtonStyle() == cbsDropDown && dynamic_cast<TNumericField*>(c->Field()) != nullptr;
}

bool TDBGridInplaceEdit::HasCalendar() const { return ColumnEditStyle(Column()) == iesDateCalendar; }

TPopupMonthCalendarEh* TDBGridInplaceEdit::CalendarPopup() {
  if (!FCalendarPopup) FCalendarPopup = new TPopupMonthCalendarEh(this);
  return FCalendarPopup;
}

TPopupCalculatorEh* TDBGridInplaceEdit::CalculatorPopup() {
  if (!FCalculatorPopup) {
    FCalculatorPopup = new TPopupCalculatorEh(this);
    FCalculatorPopup->DropDownOwner = this;
    if (HandleAllocated()) FCalculatorPopup->HandleNeeded();
  }
  return FCalculatorPopup;
}

bool TDBGridInplaceEdit::OpenValuePopup() {
  if (FValuePopup) return true;
  // Any drop-down opening closes the remembered texts.
  if (MRUList() && MRUList()->IsDroppedDown) CloseMRUList(false);
  const bool calendar = HasCalendar(), calculator = HasCalculator();
  if (!calendar && !calculator) return false;
  if (!HandleAllocated()) return true;
  TWinControl* popup = nullptr;
  if (calendar) {
    TPopupMonthCalendarEh* m = CalendarPopup();
    m->SetColor(Color());
    m->SetFont(Font());
    m->HandleNeeded();
    // The editor's date, else the field's, else today.
    TDateTime d = Date();
    if (!Text().empty() && !TryStrToDate(Text(), d)) {
      TField* f = Column()->Field();
      d = f && !f->IsNull() && f->AsDateTime() != 0 ? f->AsDateTime() : Date();
    }
    m->SetDate(static_cast<double>(static_cast<long long>(static_cast<double>(d))));
    popup = m;
  } else {
    TPopupCalculatorEh* k = CalculatorPopup();
    k->HandleNeeded();
    double v = 0;
    if (!Text().empty()) v = StrToFloatDef(Text(), 0);
    k->SetValue(Variant(v));
    k->SetFlat(DBGrid()->Flat());
    HideCaret(Handle());
    SetSelLength(0);
    popup = k;
  }
  const TPoint p = PlaceDropDownWindow(this, popup, UseRightToLeftAlignment() ? paRight : paLeft);
  SetWindowPos(popup->Handle(), HWND_TOPMOST, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  popup->SetVisible(true);
  FValuePopup = popup;
  InvalidateRect(Handle(), nullptr, FALSE);
  if (CanFocus() && !Focused()) SetFocus();
  return true;
}

bool TDBGridInplaceEdit::CloseValuePopup(bool Accept) {
  if (!FValuePopup) return false;
  TWinControl* popup = FValuePopup;
  FValuePopup = nullptr;
  const HWND focus = GetFocus();
  if (focus && (focus == popup->Handle() || IsChild(popup->Handle(), focus)) && CanFocus()) SetFocus();
  if (HWND capture = GetCapture(); capture && (capture == popup->Handle() || IsChild(popup->Handle(), capture)))
    SendMessage(capture, WM_CANCELMODE, 0, 0);
  SetWindowPos(popup->Handle(), nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  popup->SetVisible(false);
  if (HandleAllocated()) {
    if (popup == FCalculatorPopup) ShowCaret(Handle());
    InvalidateRect(Handle(), nullptr, FALSE);
  }
  // Closed unread, the column is not looked at: it may be the one being freed.
  if (!Accept) return true;
  TColumnEh* c = Column();
  if (!c) return true;
  if (popup == FCalendarPopup) {
    if (c->CanEditValue(true) && DBGrid()->EditorCanModify()) {
      SetText(DateToStr(FCalendarPopup->Date()));
      SelectAll();
    }
  } else {
    const Variant v = FCalculatorPopup->GetValue();
    if (v.IsNumeric() && c->CanEditValue(true) && DBGrid()->EditorCanModify()) {
      SetText(FloatToStr(v.AsDouble()));
      SelectAll();
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// The column's remembered texts.

TMRUListboxEh* TDBGridInplaceEdit::MRUListBox() {
  if (!FMRUListBox) {
    FMRUListBox = new TMRUListboxEh(this, [this](bool Accept) { CloseMRUList(Accept); });
    FMRUListBox->SetVisible(false);
    FMRUListBox->SetSorted(true);
  }
  return FMRUListBox;
}

void TDBGridInplaceEdit::OpenMRUList() {
  if (!MRUList() || !HandleAllocated()) return;
  TMRUListboxEh* l = MRUListBox();
  l->HandleNeeded();
  if (!MRUList()->FilterByPrefix(l->Items(), Text())) {
    CloseMRUList(false);
    return;
  }
  const int count = l->Items()->Count();
  const TRect text = TextRect();
  const TPoint tl = ClientToScreen(TPoint{text.left, text.top});
  const TPoint br = ClientToScreen(TPoint{text.right, text.bottom});
  const TRect anchor{tl.x, tl.y, br.x, br.y};
  if (MRUList()->IsDroppedDown) {
    if (count == 0) {
      CloseMRUList(false);
      return;
    }
    l->FitRows(std::min(count, MRUList()->Rows));
    l->ShowUnder(anchor);
    return;
  }
  if (count == 0) return;
  // The first opening: the width the person gave it, at least the text's.
  const int width = std::max(MRUList()->Width, static_cast<int>(anchor.right - anchor.left));
  l->Prepare(this, width, std::min(count, MRUList()->Rows), TNotifyEvent(this, &TDBGridInplaceEdit::MRUListResized));
  l->ShowUnder(anchor);
  MRUList()->IsDroppedDown = true;
}

void TDBGridInplaceEdit::CloseMRUList(bool Accept) {
  if (!MRUList() || !MRUList()->IsDroppedDown || !FMRUListBox) return;
  TMRUListboxEh* l = FMRUListBox;
  l->HideList(this);
  MRUList()->IsDroppedDown = false;
  if (Accept && !ReadOnly() && l->ItemIndex() >= 0 && DBGrid()->EditorCanModify()) {
    SetText(l->Items()->Strings(l->ItemIndex()));
    if (Focused()) SelectAll();
  }
}

TMRUListEh* TDBGridInplaceEdit::MRUList() const { return FMRUColumn ? FMRUColumn->MRUList() : nullptr; }

void TDBGridInplaceEdit::ColumnRemoved(const TCollectionItem* Item) {
  if (DBGrid() && DBGrid()->SelectedColumnIs(Item)) {
    // The column edited goes: its pick list, calendar or calculator closes
    // unread (nothing of the column is read: Accept is false).
    CloseValuePopup(false);
    if (FListVisible && !FDataList && FList) HidePickList();
  }
  if (FDataList && FDataListColumn == Item) {
    // The dropped-down list is the column's and is freed with it: it is
    // let go unread, nothing chosen from it.
    FDataList = nullptr;
    FDataListColumn = nullptr;
    FListVisible = false;
    FListColumnsMoved = false;
    if (FLookupSource) FLookupSource->SetDataSet(nullptr);
    if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
  }
  if (!FMRUColumn || static_cast<const TCollectionItem*>(FMRUColumn) != Item) return;
  FMRUColumn = nullptr;
  // Its list of texts goes with it; a shown list closes unread.
  if (FMRUListBox && FMRUListBox->Visible()) FMRUListBox->HideList(this);
}

void TDBGridInplaceEdit::MRUListResized(TObject*) {
  if (!MRUList() || !MRUList()->IsDroppedDown || !FMRUListBox) return;
  MRUList()->Rows = FMRUListBox->RowCount();
  MRUList()->Width = FMRUListBox->Width();
}

void TDBGridInplaceEdit::UserTextChanged() {
  RefreshImageIndex();
  if (!MRUList()) return;
  const String blank = IsMasked() ? FormatMaskText(EditMask(), String()) : String();
  if (MRUList()->IsDroppedDown && Text() == blank) CloseMRUList(false);
  else if (MRUList()->Active() && EditorVisible() && !FListVisible && !FValuePopup && Text() != blank) OpenMRUList();
}

// ---------------------------------------------------------------------------
// Loading a cell, keys and messages.

void TDBGridInplaceEdit::LoadStyleContents() {
  CloseValuePopup(false);
  CloseMRUList(false);
  TColumnEh* c = Column();
  FMRUColumn = c;
  // A wrapped column edits on several lines where its rows have room.
  bool wrap = false;
  if (c && c->WordWrap()) wrap = DBGrid()->DataRowHeight() >= 2 * ScreenFontHeight(c->Font());
  // The editor reads as its grid does; its window aligns the text to the
  // right in a right-to-left grid.
  const TBiDiMode bidi = DBGrid()->BiDiMode();
  if (wrap != FWordWrap || bidi != BiDiMode()) {
    FWordWrap = wrap;
    SetBiDiMode(bidi);
    if (HandleAllocated()) RecreateWnd();
  }
  SetReadOnly(c && c->ReadOnly());
  LoadReadOnlyFromParams();
}

// The editor takes the column's font and colour, as the grid's and the
// column's cell-parameter handlers leave them, and the text they leave. The
// handlers may also make the cell read-only (or writable) for the editor:
// the editor then follows their answer instead of the column's own.
void TDBGridInplaceEdit::LoadReadOnlyFromParams() {
  TColumnEh* c = Column();
  FReadOnlyFromParams = false;
  if (c) {
    Font()->Assign(c->Font());
    TColCellParamsEh params;
    c->FillCellParams(params);
    params.Font = Font();
    params.State = TGridDrawState{gdFocused};
    params.Text = DBGrid()->EditText();
    const bool own = !c->CanEditValue(false);
    params.ReadOnly = own;
    if (!DBGrid()->GetCellParams(c, params, params.State, true, true)) return;
    SetColor(params.Background);
    // The image the cell shows stays beside the text being edited.
    if (FImageIndex != params.ImageIndex && HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
    FImageIndex = params.ImageIndex;
    if (params.ReadOnly != own) {
      FReadOnlyFromParams = true;
      SetReadOnly(params.ReadOnly);
    }
    // The text to edit is the handlers' answer too.
    if (params.Text != DBGrid()->EditText()) {
      SetText(params.Text);
      DBGrid()->KeepEditTextFromParams(Text());
    }
  }
}

void TDBGridInplaceEdit::CreateParams(TCreateParams& Params) {
  TInplaceEditEh::CreateParams(Params);
  if (FWordWrap) {
    Params.Style |= ES_MULTILINE;
    Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
  }
  if (UseRightToLeftAlignment()) Params.Style = (Params.Style & ~static_cast<DWORD>(ES_CENTER)) | ES_RIGHT;
}

bool TDBGridInplaceEdit::StyleKeyDown(WORD& Key, TShiftState Shift) {
  TCustomDBGridEh* g = DBGrid();
  // Enter moves on as Tab does, unless the remembered texts are open.
  if (Key == VK_RETURN && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) &&
      g->OptionsEh().Contains(dghEnterAsTab) && !(MRUList() && MRUList()->IsDroppedDown) && !FListVisible &&
      !FValuePopup) {
    g->KeyDown(Key, Shift);
    Key = 0;
    FSwallowChar = true;
    return true;
  }
  // Ctrl+' takes the value of the record above.
  if (Key == 222 && Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt)) {
    g->KeyDown(Key, Shift);
    Key = 0;
    return true;
  }
  // Ctrl+F: the grid's search as you type, a second one (or without it)
  // the find dialog, with the editor's selected text.
  if (Key == 'F' && Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt)) {
    const TDBGridEhOptions o = g->OptionsEh();
    const bool dialog = o.Contains(dghDialogFind) && (!o.Contains(dghIncSearch) || g->FSearching);
    if (dialog) {
      g->StopIncSearch();
      Key = 0;
      g->ShowFindDialog(SelText(), String(), g->FindDialogModal());
      return true;
    }
    if (o.Contains(dghIncSearch)) {
      g->StartIncSearch(String(), -1, 2);
      Key = 0;
      return true;
    }
  }
  // In a wrapped editor Up and Down move between its lines; only with the
  // editor always shown do they leave it from the first or last line.
  if (FWordWrap && (Key == VK_UP || Key == VK_DOWN) && Shift.Empty() && HandleAllocated()) {
    const int line = static_cast<int>(SendMessage(Handle(), EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0));
    const int lines = static_cast<int>(SendMessage(Handle(), EM_GETLINECOUNT, 0, 0));
    const bool all = SelLength() > 0 && SelLength() == Length(Text());
    const bool edge = Key == VK_UP ? line <= 0 : line >= lines - 1;
    if (!(g->Options().Contains(dgAlwaysShowEditor) && (edge || all))) return true;
  }
  return false;
}

bool TDBGridInplaceEdit::PasteIntoList() {
  TColumnEh* c = Column();
  TCustomDBGridEh* g = DBGrid();
  if (!c || !g->AllowedOperations.Contains(alopUpdateEh) || !c->CanEditValue(false)) return false;
  const bool lookup = c->ColumnKind() == ckLookup && c->GetLookupListDataSet();
  if (!lookup && c->ColumnKind() != ckKeyPickList) return false;
  if (!Clipboard()->HasFormat(CF_TEXT)) return true;
  const String text = Text();
  const int start = std::clamp(SelStart(), 0, Length(text));
  const int end = std::clamp(start + SelLength(), start, Length(text));
  const String search = Copy(text, 1, start) + Clipboard()->AsText() + Copy(text, end + 1, Length(text));
  String result;
  bool found = false;
  if (lookup) {
    Variant key;
    found = FindLookupEntry(c, search, true, result, key);
    if (found) {
      FHasChosenKey = true;
      FChosenKey = key;
      FChosenText = result;
    }
  } else {
    const int i = FindListItem(c->PickList(), search, true);
    found = i >= 0;
    if (found) result = c->PickList()->Strings(i);
  }
  if (!found) {
    // A text that names no entry is taken only where OnNotInList may add it.
    if (!c->OnNotInList) return true;
    result = search;
    FHasChosenKey = false;
  }
  if (!g->EditorCanModify()) return true;
  SetText(result);
  SetSelStart(found ? Length(search) : Length(result));
  SetSelLength(found ? Length(result) - std::min(Length(result), Length(search)) : 0);
  ListFollows();
  return true;
}

// ---------------------------------------------------------------------------
// Edit buttons: drop-down menus and repeating up-down buttons.

namespace {
constexpr UINT_PTR ButtonRepeatTimer = 0x4E41;
}  // namespace

bool TDBGridInplaceEdit::SwallowMenuPress(int Index) {
  MSG pending{};
  if (!HandleAllocated() ||
      !PeekMessage(&pending, Handle(), PendingButtonMessageEh, PendingButtonMessageEh, PM_NOREMOVE) ||
      pending.wParam != static_cast<WPARAM>(Index + 1))
    return false;
  PeekMessage(&pending, Handle(), PendingButtonMessageEh, PendingButtonMessageEh, PM_REMOVE);
  return true;
}

bool TDBGridInplaceEdit::ShowButtonMenu(int Index) {
  TColumnEh* c = Column();
  if (!c || Index < 0 || Index >= c->EditButtons()->Count()) return false;
  TPopupMenu* menu = c->EditButtons()->Items(Index)->DropdownMenu();
  if (!menu) return false;
  const TRect r = ButtonRect(Index);
  TPoint p = ClientToScreen(TPoint{r.left, r.bottom});
  if (menu->Alignment == paRight) p.x += r.right - r.left;
  menu->Popup(p.x, p.y);
  // A press on this button that closed the menu is still to come.
  if (HandleAllocated()) PostMessage(Handle(), PendingButtonMessageEh, static_cast<WPARAM>(Index + 1), 0);
  return true;
}

bool TDBGridInplaceEdit::StartButtonRepeat(int Index) {
  TColumnEh* c = Column();
  if (!c || !HandleAllocated()) return false;
  const bool upDown = Index == -1 ? c->ButtonStyle() == cbsUpDown
                                  : Index >= 0 && Index < c->EditButtons()->Count() &&
                                        c->EditButtons()->Items(Index)->Style() == ebsUpDownEh;
  if (!upDown) return false;
  FRepeatButton = Index;
  FRepeatInterval = 400;
  SetCapture(Handle());
  SetTimer(Handle(), ButtonRepeatTimer, FRepeatInterval, nullptr);
  return true;
}

void TDBGridInplaceEdit::StopButtonRepeat() {
  // A step reloads the editor from the record: that is no release.
  if (FRepeatButton == -2 || FRepeatStepping) return;
  FRepeatButton = -2;
  if (HandleAllocated()) KillTimer(Handle(), ButtonRepeatTimer);
  if (GetCapture() == Handle()) ReleaseCapture();
  FPressedButton = -2;
  FPressedLower = false;
  PaintButtons();
}

void TDBGridInplaceEdit::ButtonRepeatTick() {
  TColumnEh* c = Column();
  if (!c || FRepeatButton == -2) {
    StopButtonRepeat();
    return;
  }
  if (FRepeatInterval == 400) {
    FRepeatInterval = 100;
    SetTimer(Handle(), ButtonRepeatTimer, FRepeatInterval, nullptr);
  }
  // Only while the mouse is on the half that was pressed.
  POINT sp{};
  GetCursorPos(&sp);
  const TPoint p = ScreenToClient(TPoint{sp.x, sp.y});
  const TRect r = ButtonRect(FRepeatButton);
  if (ButtonAt(p.x, p.y) != FRepeatButton || (p.y >= (r.top + r.bottom) / 2) != FPressedLower) return;
  bool autoRepeat = true, handled = false;
  FRepeatStepping = true;
  try {
    if (FRepeatButton == -1) {
      if (c->OnEditButtonDown) c->OnEditButtonDown(this, !FPressedLower, autoRepeat, handled);
      if (!handled) StepByButton(FPressedLower);
    } else if (TEditButtonEh* b = c->EditButtons()->Items(FRepeatButton); b->OnDown) {
      b->OnDown(this, !FPressedLower, autoRepeat, handled);
    }
  } catch (...) {
    FRepeatStepping = false;
    StopButtonRepeat();
    throw;
  }
  FRepeatStepping = false;
  if (!autoRepeat) StopButtonRepeat();
  else if (HandleAllocated() && GetCapture() != Handle()) SetCapture(Handle());
}

namespace {
bool RoutedToCalendar(WORD Key, bool Ctrl, bool Shift) {
  switch (Key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: return !Shift;
    case VK_HOME:
    case VK_END: return Ctrl;
    case VK_LEFT:
    case VK_RIGHT: return true;
    default: return false;
  }
}
}  // namespace

bool TDBGridInplaceEdit::ValuePopupWndProc(TMessage& Message) {
  static thread_local TDBGridInplaceEdit* inside = nullptr;
  if (inside == this) return false;
  const UINT msg = Message.Msg;
  const bool keyDown = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  if (FValuePopup && (keyDown || msg == WM_CHAR)) {
    const auto code = static_cast<WORD>(Message.WParam);
    const bool alt = (Message.LParam & (1 << 29)) != 0 || GetKeyState(VK_MENU) < 0;
    // Alt+Up or Alt+Down take the value and close.
    if (keyDown && alt && (code == VK_UP || code == VK_DOWN)) {
      CloseValuePopup(true);
      Message.Result = 0;
      return true;
    }
    if (FValuePopup == FCalculatorPopup) {
      if (code == VK_RETURN || code == VK_ESCAPE || (code >= 32 && code <= 126)) {
        SendMessage(FValuePopup->Handle(), msg, Message.WParam, Message.LParam);
        // The character of a key that closed it is not typed afterwards.
        if (!FValuePopup) FSwallowChar = keyDown;
        Message.Result = 0;
        return true;
      }
      return false;
    }
    if (code == VK_RETURN || code == VK_ESCAPE) {
      if (keyDown && !alt) {
        CloseValuePopup(code == VK_RETURN);
        FSwallowChar = true;
      }
      Message.Result = 0;
      return true;
    }
    if (keyDown && RoutedToCalendar(code, ctrl, shift)) {
      SendMessage(FValuePopup->Handle(), msg, Message.WParam, Message.LParam);
      Message.Result = 0;
      return true;
    }
    return false;
  }
  if (MRUList() && MRUList()->IsDroppedDown && FMRUListBox) {
    const auto code = static_cast<WORD>(Message.WParam);
    const bool alt = (Message.LParam & (1 << 29)) != 0;
    if (msg == WM_KEYDOWN && ((!alt && (code == VK_PRIOR || code == VK_NEXT || code == VK_UP || code == VK_DOWN)) ||
                              (ctrl && (code == VK_HOME || code == VK_END)))) {
      SendMessage(FMRUListBox->Handle(), msg, Message.WParam, Message.LParam);
      Message.Result = 0;
      return true;
    }
    if (msg == WM_CHAR && (code == VK_RETURN || code == VK_ESCAPE)) {
      CloseMRUList(code == VK_RETURN);
      Message.Result = 0;
      return true;
    }
  }
  switch (msg) {
    case WM_TIMER:
      if (Message.WParam != ButtonRepeatTimer) break;
      ButtonRepeatTick();
      return true;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
      if (FRepeatButton == -2) break;
      StopButtonRepeat();
      if (msg == WM_LBUTTONUP) return true;
      break;
    case WM_KILLFOCUS: {
      const HWND to = reinterpret_cast<HWND>(Message.WParam);
      if (FValuePopup && to && (to == FValuePopup->Handle() || IsChild(FValuePopup->Handle(), to))) {
        TInplaceEditEh::WndProc(Message);
        return true;
      }
      StopButtonRepeat();
      if (FMRUListBox && (!to || to != FMRUListBox->Handle())) CloseMRUList(false);
      return false;
    }
    case CM_CANCELMODE: {
      // A press on another control of the form closes what is dropped
      // down, not taking its choice; a press on the editor itself or inside
      // the drop-down leaves it open.
      auto* sender = reinterpret_cast<TControl*>(Message.LParam);
      if (!sender || ContainsControl(sender)) return false;
      TWinControl* dropped = FValuePopup ? FValuePopup
                             : !FListVisible ? nullptr
                             : FDataList ? static_cast<TWinControl*>(FDataList)
                                         : static_cast<TWinControl*>(FList);
      if (dropped && !dropped->ContainsControl(sender)) CloseUp(false);
      if (MRUList() && MRUList()->IsDroppedDown && !(FMRUListBox && FMRUListBox->ContainsControl(sender)))
        CloseMRUList(false);
      return false;
    }
    case WM_MOUSEWHEEL:
      // The grid does not scroll under an open calendar or calculator.
      if (!FValuePopup) return false;
      Message.Result = 1;
      return true;
    case WM_PASTE:
      if (!PasteIntoList()) break;
      Message.Result = 0;
      return true;
    case WM_CHAR:
      // Ctrl+V pastes; Ctrl+Enter breaks the line of a wrapped editor.
      if (Message.WParam == 0x16 && PasteIntoList()) {
        Message.Result = 0;
        return true;
      }
      if (Message.WParam == '\n' && FWordWrap && GetKeyState(VK_CONTROL) < 0) {
        if (DBGrid()->EditorCanModify()) {
          SetSelText("\r\n");
          UserTextChanged();
        }
        Message.Result = 0;
        return true;
      }
      break;
    case WM_KEYDOWN:
      if (Message.WParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0 &&
          PasteIntoList()) {
        Message.Result = 0;
        return true;
      }
      break;
    default: break;
  }
  // Changes the person makes offer the column's remembered texts.
  if (msg == WM_CHAR || msg == WM_PASTE || msg == WM_CUT || msg == WM_CLEAR || (msg == WM_KEYDOWN && Message.WParam == VK_DELETE)) {
    if (!MRUList()) return false;
    const String before = Text();
    inside = this;
    struct Leave {
      ~Leave() { inside = nullptr; }
    } leave;
    WndProc(Message);
    const bool backInEmpty = msg == WM_CHAR && Message.WParam == VK_BACK && Text().empty();
    if (backInEmpty && MRUList()->Active() && EditorVisible() && !FListVisible && !FValuePopup) OpenMRUList();
    else if (Text() != before) UserTextChanged();
    return true;
  }
  return false;
}
