// The lookup combo's button (its looks and the press that opens and closes
// the list), keys, focus, mouse hover, layout and its own painting.
#include <algorithm>

#include "Wwcommon.h"
#include "gdi/Gdi.h"
#include "rtl/Utf8.h"
#include "vcl/Clipbrd.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "wwdblook.h"
#include "wwtable.h"

using wwlookup::FlagGuard;

// ---------------------------------------------------------------------------
// The button

void TwwLookupComboButton::Paint() {
  TwwDBCustomLookupCombo* c = Combo;
  if (!c) {
    TwwComboButton::Paint();
    return;
  }
  // The parent is painting the area behind the holder, or the combo is a
  // grid cell's picture: no button.
  if (c->RepaintingBackground() || (PaintingInGrid(c) && !IsDesigning(c))) return;
  const bool pressed = FState == cbstDown || FState == cbstExclusive;
  c->FButtonDown = pressed;
  const bool focused = c->Focused();
  const bool inGrid = c->Parent() && ClassNameInherits(c->Parent()->ClassType(), "TwwDBGrid");
  const bool themed = ThemesEnabledFor(c);
  TwwButtonEffects* fx = c->ButtonEffects();
  TRect r = ClientRect();
  bool defaultPaint = true;
  if ((Glyph()->Empty() || pressed || focused || inGrid) &&
      !(fx->Transparent() && c->ButtonStyle() == cbsDownArrow) && !themed)
    c->DrawButtonFace(Canvas(), r, defaultPaint, c->ControlState(), FState);
  if (defaultPaint) {
    Ellipsis = c->ButtonStyle() == cbsEllipsis;
    TwwComboButton::Paint();
  }
  // A flat button at rest has no edge.
  if (!pressed && fx->Flat() && !focused && !inGrid) return;
  if (!themed) {
    RECT e = r;
    DrawEdge(Canvas()->Handle(), &e, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
}

// The press opens the list (or closes it, taking its record), so that the
// mouse can go on into the list and pick a row there. The dialog combo opens
// its dialog on the click instead.
void TwwLookupComboButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  PressHandled = false;
  if (!Combo || Button != mbLeft || ClassNameInherits(Combo, "TwwDBLookupComboDlg")) {
    if (Combo && Combo->ListVisible() && !Combo->Focused() && Combo->CanFocus()) Combo->SetFocus();
    TwwComboButton::MouseDown(Button, Shift, X, Y);
    if (Combo) Combo->RedrawButtonBackground();
    return;
  }
  bool wasOpen = Combo->ListVisible();
  if (!wasOpen && !Combo->Focused() && Combo->CanFocus()) Combo->SetFocus();
  // The press goes on only where the focus went to the combo; on a child
  // window of a multi-window form it is enough that the combo is that
  // form's active control.
  TCustomForm* form = GetParentForm(Combo);
  const bool active = form && form->FormStyle() == fsMDIChild && form->ActiveControl() == Combo;
  if (!Combo->Focused() && !active) return;
  TwwComboButton::MouseDown(Button, Shift, X, Y);
  if (!ParentIsTransparent(Combo)) Update();
  Combo->RedrawButtonBackground();
  PressHandled = true;
  if (!wasOpen && Combo->ListVisible()) return;
  Combo->ButtonClick();
}

void TwwLookupComboButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TwwComboButton::MouseUp(Button, Shift, X, Y);
  PressHandled = false;
  if (Combo) Combo->RedrawButtonBackground();
}

void TwwLookupComboButton::MouseMove(TShiftState Shift, int X, int Y) {
  TwwComboButton::MouseMove(Shift, X, Y);
  TWinControl* holder = Parent();
  if (Combo && holder && Shift.Contains(ssLeft) && holder->HandleAllocated() && GetCapture() == holder->Handle())
    Combo->ForwardDragToList(this, X, Y);
}

// --- window, keys and focus --------------------------------------------------------------

void TwwDBCustomLookupCombo::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
  // A borderless combo is a multi-line edit (so that its text rectangle
  // holds); it hands Enter and Esc to its parent itself.
  if (BorderStyle() == bsNone || UseRightToLeftAlignment()) Params.Style |= ES_MULTILINE;
  if (IsTransparentFrameActive(this) && FFrame->TransparentOnCreate) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TwwDBCustomLookupCombo::CreateWnd() {
  TCustomEdit::CreateWnd();
  if (BorderStyle() == bsNone && AutoSize() && !dynamic_cast<TCustomGrid*>(Parent())) FFrame->AdjustHeight();
  LayoutButton();
  if (IsTransparentFrameActive(this) && Parent()) ClearClipChildren(Parent());
}

void TwwDBCustomLookupCombo::LayoutButton() {
  if (!FBtnParent || !FButton) return;
  if (ComponentState().Contains(csDesigning)) FGrid->SetBounds(0, Height() + 1, 10, 10);
  const bool frame = EditFrameActive(FFrame.get());
  int dx, dh;
  if (BorderStyle() != bsNone && Ctl3D()) {
    dx = -4;
    dh = frame ? -2 : 0;
  } else {
    dx = frame ? -2 : 0;
    dh = frame ? -4 : 0;
  }
  const int bw = FButton->Width();
  const int height = std::max(ClientHeight() + dh, 1);
  FBtnParent->SetBounds(Width() + dx - bw, frame ? 2 : 0, bw, height);
  if (BorderStyle() != bsNone)
    FButton->SetBounds(0, 0, bw, height);
  else
    FButton->SetBounds(0, -1, bw, height + 1);
  ApplyEditRect();
}

void TwwDBCustomLookupCombo::ApplyEditRect() {
  auto* grid = dynamic_cast<TwwCustomDBGrid*>(Parent());
  SetButtonEditRect(this, FFrame.get(), ShowButton() ? FBtnParent->Left() - 2 : ClientWidth() - 2, grid,
                    grid && grid->Options().Contains(wwgrid::dgRowLines));
}

void TwwDBCustomLookupCombo::PassKeyToGrid(WORD& Key, TShiftState Shift) {
  auto* grid = dynamic_cast<TCustomGrid*>(Parent());
  if (!grid) return;
  if (grid->Visible() && grid->CanFocus()) grid->SetFocus();
  if (grid->Focused()) {
    WORD k = Key;
    grid->Perform(WM_KEYDOWN, k, 0);
    (void)Shift;
  }
  Key = 0;
}

// Inside a grid, with the list closed, the grid's keys go to the grid.
void TwwDBCustomLookupCombo::GridKeyDown(WORD& Key, TShiftState Shift) {
  auto* grid = dynamic_cast<TCustomGrid*>(Parent());
  bool alwaysShow = false;
  if (auto* ww = dynamic_cast<TwwCustomDBGrid*>(grid))
    alwaysShow = ClassNameInherits(ww->ClassType(), "TwwDBGrid") && ww->Options().Contains(wwgrid::dgAlwaysShowEditor);
  const int len = Length(Text());
  const int ss = SelStart(), se = SelStart() + SelLength();
  const bool atEnd = (ss == 0 || SelLength() == 0) && se == len;
  const bool atStart = ss == 0 && (se == 0 || se == len);
  const bool ctrl = Shift.Contains(ssCtrl), alt = Shift.Contains(ssAlt);
  bool pass = false;
  switch (Key) {
    case VK_ESCAPE:
      if (!Modified()) {
        // The grid's cancel.
        FlagGuard restoring(FRestoring);
        PassKeyToGrid(Key, Shift);
      }
      break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: pass = !alt; break;
    case VK_INSERT: pass = true; break;
    case VK_END:
    case VK_RIGHT: pass = alwaysShow && (ctrl || atEnd); break;
    case VK_HOME:
    case VK_LEFT: pass = alwaysShow && (ctrl || atStart); break;
    case VK_DELETE: pass = ctrl; break;
    case VK_F2:
      if (grid->OnKeyDown) grid->OnKeyDown(grid, Key, Shift);
      if (Key == VK_F2) {
        SetSelStart(SelStart() + SelLength());
        SetSelLength(0);
        Key = 0;
      }
      return;
    default: break;
  }
  if (pass) PassKeyToGrid(Key, Shift);
  if (Key && !IsTextEditable() && (Key == VK_HOME || Key == VK_END || Key == VK_LEFT || Key == VK_RIGHT))
    PassKeyToGrid(Key, Shift);
  if (Key && grid->OnKeyDown && !((Key == VK_RETURN || Key == VK_TAB) && Screen->ActiveControl() != this))
    grid->OnKeyDown(grid, Key, Shift);
}

bool TwwDBCustomLookupCombo::ControlKeyDown(TMessage& Message) {
  const WORD k = static_cast<WORD>(Message.WParam);
  TWinControl* parent = Parent();
  auto* wwGrid = dynamic_cast<TwwCustomDBGrid*>(parent);
  Message.Result = 0;
  // Esc on a changed combo gives back what was shown on entry; the form's
  // cancel does not see it.
  if (k == VK_ESCAPE && !wwGrid) {
    if (ListVisible()) return true;
    if (Modified()) {
      EscapeRestore();
      SetModified(Field() != nullptr);
      return true;
    }
  }
  // A key that changes the text is still held: the form gets nothing
  // until it is let go and its search has run.
  if (FTyped) return true;
  const bool enterToTab = wwGrid && wwGrid->KeyOptions.Contains(dgEnterToTab);
  if ((k == VK_TAB || (k == VK_RETURN && enterToTab)) && ListVisible()) {
    TakeListRecord();
    if (FFound) SelectFromList();
    CloseUp(true);
    if (IsTextEditable()) SelectAll();
  }
  if ((k == VK_TAB || k == VK_RETURN) && ListVisible()) return true;
  if (auto* grid = dynamic_cast<TCustomGrid*>(parent)) {
    const bool tabs = wwGrid ? wwGrid->Options().Contains(wwgrid::dgTabs) : grid->Options().Contains(goTabs);
    if (k == VK_RETURN || (k == VK_TAB && tabs)) {
      if (grid->CanFocus()) grid->SetFocus();
      if (grid->Focused() && (ParentIsInspector(this) || k == VK_TAB || enterToTab)) grid->Perform(WM_KEYDOWN, k, 0);
      Message.Result = 1;
      return true;
    }
  }
  // A multi-line (borderless) edit keeps Enter and Esc from the form: its
  // parent is asked for them.
  if ((k == VK_RETURN || (k == VK_ESCAPE && !Modified())) && !ListVisible() && HandleAllocated() &&
      (GetWindowLong(Handle(), GWL_STYLE) & ES_MULTILINE) && parent && parent->HandleAllocated() &&
      parent->Perform(CN_KEYDOWN, Message.WParam, Message.LParam) != 0) {
    Message.Result = 1;
    return true;
  }
  return false;
}

// The text and value shown when the combo was entered (or the record last
// browsed) come back, and the record forgets the change.
void TwwDBCustomLookupCombo::EscapeRestore() {
  FGrid->FDisplayText = FEntryText;
  FGrid->FValues[0] = FEntryValue;
  {
    FlagGuard internal(FInternalUpdate);
    SetText(FEntryText);
  }
  SetModified(false);
  {
    FlagGuard internal(FInternalUpdate);
    FDataLink->Reset();
  }
  if (IsTextEditable()) SelectAll();
}

void TwwDBCustomLookupCombo::HideEditCaret() {
  if (FCaretHidden || !HandleAllocated()) return;
  // Fails when the caret is another window's (the combo is not focused).
  if (HideCaret(Handle())) FCaretHidden = true;
}

void TwwDBCustomLookupCombo::ShowEditCaret() {
  if (!FCaretHidden || !IsTextEditable()) return;
  FCaretHidden = false;
  if (HandleAllocated()) ShowCaret(Handle());
}

void TwwDBCustomLookupCombo::KeyDown(WORD& Key, TShiftState Shift) {
  const WORD pressed = Key;
  KeyDownSteps(Key, Shift);
  // A key ends the last search, so that the next search runs even for the
  // same text and completes again; Backspace and Delete under completion
  // mark a deletion instead, so that what they removed is not completed
  // again (with the list closed too: a search on Backspace would otherwise
  // put back each completion it removed).
  if ((pressed == VK_BACK || pressed == VK_DELETE) && ShowMatchText)
    FLastSearch = kDeletedSearch;
  else
    FLastSearch.clear();
}

void TwwDBCustomLookupCombo::KeyDownSteps(WORD& Key, TShiftState Shift) {
  if (GetKeyState(VK_MENU) < 0) Shift.Include(ssAlt);
  bool alt = Shift.Contains(ssAlt);
  if (dynamic_cast<TCustomGrid*>(Parent()) && !ListVisible()) {
    GridKeyDown(Key, Shift);
    if (Key == 0) return;
  }
  if ((Key == VK_BACK || Key == VK_DELETE) && Style == csDropDownList && !AllowClearKey && !ListVisible()) {
    Key = 0;
    return;
  }
  // Closed, the list opens by Alt with a moving key, or by F4; open, those
  // keys are the list's (F4 does nothing there).
  const bool moving = Key == VK_DOWN || Key == VK_UP || Key == VK_PRIOR || Key == VK_NEXT;
  if (!ListVisible() && ((alt && moving) || (Key == VK_F4 && !alt))) {
    DropDown();
    Key = 0;
    return;
  }
  if (ListVisible()) {
    TDataSet* t = LookupTable();
    switch (Key) {
      case VK_RETURN:
        if (alt) break;
        TakeListRecord();
        if (FFound) SelectFromList();
        CloseUp(true);
        if (IsTextEditable()) SelectAll();
        ShowEditCaret();
        Key = 0;
        return;
      case VK_ESCAPE:
        // The character that follows closes the list.
        Key = 0;
        return;
      case VK_UP:
      case VK_DOWN:
      case VK_PRIOR:
      case VK_NEXT:
      case VK_F4:
        // The list moves only for a value that may change.
        if (DataSource()) DataLinkEdit();
        if (Key == VK_F4 || ReadOnly() || !(!DataSource() || LinkEditsField(FDataLink.get()) || IsLinkedDataField())) {
          Key = 0;
          return;
        }
        // The list refuses the arrows for a value that may not change.
        if (!FGrid->AcceptsKey(Key)) {
          Key = 0;
          return;
        }
        if (t && t->Active() && FGrid->CanModifyValue()) {
          int rows = std::max(1, FGrid->RowsShown() - 1);
          if (Key == VK_DOWN) t->Next();
          if (Key == VK_UP) t->Prior();
          if (Key == VK_NEXT) t->MoveBy(rows);
          if (Key == VK_PRIOR) t->MoveBy(-rows);
          ReadListRecord();
          FFound = true;
          FInternalUpdate = true;
          SetText(FGrid->FDisplayText);
          FInternalUpdate = false;
          FLastSearch = Text();
          if (IsTextEditable()) SelectAll();
        }
        Key = 0;
        return;
      default: break;
    }
  }
  // Held down, a key that changes the text keeps the form's Tab and Enter
  // away until it is let go (the search runs then).
  if (IsEditKey(Key) && AutoDropDown && !ListVisible()) FTyped = true;
  TCustomEdit::KeyDown(Key, Shift);
  // A key that deletes puts the record into edit first, so that what it
  // removes reaches the record.
  if (Key == VK_DELETE || Key == VK_BACK || Key == VK_INSERT) {
    if (IsTextEditable() && DataSource()) DataLinkEdit();
    if (!CanEditValue()) Key = 0;
  }
  // A text that is only chosen has no caret to move.
  if (!IsTextEditable() && !IsLinkedDataField() &&
      (Key == VK_HOME || Key == VK_END || Key == VK_LEFT || Key == VK_RIGHT))
    Key = 0;
}

bool TwwDBCustomLookupCombo::PictureKey(char32_t Key) {
  if (IsTextEditable() && DataSource()) DataLinkEdit();
  if (!CanEditValue() || !ApplyPictureToKey(this, FPicture->PictureMask(), FPicture->AutoFill(), Key)) return false;
  SetSelStart(static_cast<int>(Utf8Count(Text())));
  SetSelLength(0);
  if (ListVisible() || ShowMatchText) {
    FlagGuard typedFlag(FTyped);
    DoSearch();
  }
  return true;
}

bool TwwDBCustomLookupCombo::FieldTakesNot(char32_t Key) {
  TField* f = Field();
  if (!f || Key < 32 || ListVisible() || AutoDropDown || ShowMatchText || !IsTextEditable()) return false;
  // Only where the typed text is what the field takes: typed for another
  // display field it is a search text (a name typed for a numeric key).
  return !IsLinkedDataField() && DisplayField() == LookupFieldAt(0) && !f->IsValidChar(Key);
}

bool TwwDBCustomLookupCombo::FieldRefuses(char32_t Key) {
  if (!FieldTakesNot(Key)) return false;
  MessageBeep(0);
  return true;
}

// A paste meets the key filters when the combo has one that judges it: a
// picture mask, or a field that refuses one of its characters.
bool TwwDBCustomLookupCombo::PasteIsTyped(const String& Clip) {
  return !FPicture->PictureMask().empty() ||
         FilterRefusesAnyChar(Clip, [this](char32_t c) { return FieldTakesNot(c); });
}

void TwwDBCustomLookupCombo::TypedCharacter(const String& NewText, bool Backspace) {
  if (DataSource() && !LinkEditsField(FDataLink.get())) DataLinkEdit();
  // The record takes the typed text (or the member it finds) when the combo is left.
  if (LinkEditsField(FDataLink.get())) FDataLink->Modify();
  // Backspace searches only when the list asks for it, and then whatever the text.
  if (!Backspace) {
    StartSearch(NewText);
  } else if (FGrid->Options().Contains(loSearchOnBackspace)) {
    // A table narrowed by the typed text shows all of its records again
    // once the text is gone.
    auto* table = dynamic_cast<TwwTable*>(LookupTable());
    if (ShowMatchText && table && table->Query()->Count() == 0 && table->NarrowSearch && NewText.empty())
      table->ClearRange();
    else
      StartSearch(NewText, true);
  }
}

void TwwDBCustomLookupCombo::KeyPress(char& Key) {
  if (auto* grid = dynamic_cast<TCustomGrid*>(Parent()); grid && grid->OnKeyPress) grid->OnKeyPress(grid, Key);
  TCustomEdit::KeyPress(Key);
  const unsigned char typed = static_cast<unsigned char>(Key);
  if (typed >= 32 && typed <= 254 && !FPicture->PictureMask().empty() && PictureKey(typed)) {
    Key = 0;
    return;
  }
  if (AutoDropDown && (Key == 8 || Key == 24) && Style == csDropDownList && !AllowClearKey && !ListVisible()) {
    Key = 0;
    return;
  }
  if (Key == 27) {
    Key = 0;
    const bool wasOpen = ListVisible();
    if (wasOpen) CloseUp(false);
    EscapeRestore();
    // Inside the grid, Esc leaves the cell for the grid.
    TWinControl* parent = Parent();
    if (Field() && parent && (!IsTextEditable() || (!wasOpen && ClassNameInherits(parent->ClassType(), "TwwCustomDBGrid")))) {
      TCustomForm* form = GetParentForm(this);
      if (form && form->Visible() && parent->CanFocus()) parent->SetFocus();
    }
    // A right-to-left grid paints its current row again where the list lay.
    if (auto* grid = dynamic_cast<TwwCustomDBGrid*>(parent);
        Field() && wasOpen && grid && grid->UseRightToLeftAlignment())
      grid->InvalidateCurrentRow();
    return;
  }
  if (Key == 13 || Key == 9) {
    Key = 0;
    return;
  }
  if (Key == 0) return;
  unsigned char k = static_cast<unsigned char>(Key);
  if (FieldRefuses(k)) {
    Key = 0;
    return;
  }
  // A key that changes the text puts the record into edit first; a value
  // that cannot change then refuses it.
  if ((k >= 32 || Key == 8 || Key == 22 || Key == 24) && IsTextEditable() && DataSource() && !LinkEditsField(FDataLink.get()))
    DataLinkEdit();
  if (!IsTextEditable() || !CanEditValue()) {
    if (k >= 32 || Key == 8) {
      if (!CanEditValue()) Key = 0;
    }
    if (!IsTextEditable() && k >= 32) {
      // A drop-down list: the key opens the list and searches.
      if (CanEditValue()) {
        DropDown();
      }
    }
    if (Key == 0) return;
  }
  const String t = Text();
  const int s = SelStart(), l = SelLength();
  // Backspace without a selection takes the character before the caret.
  String next = Key == 8 ? (l > 0 ? ReplaceSelection(t, s, l, "") : (s > 0 ? ReplaceSelection(t, s - 1, 1, "") : t))
                         : ReplaceSelection(t, s, l, String(1, Key));
  if (k >= 32 || Key == 8) TypedCharacter(next, Key == 8);
}

// With AllowClearKey, Delete or Backspace that leaves nothing of the text
// clears the value (and a linked field's key fields), unless the record
// may not be edited.
void TwwDBCustomLookupCombo::KeyUp(WORD& Key, TShiftState Shift) {
  TDataSource* ds = DataSource();
  const bool locked = ds && !DataField().empty() && ds->State() != dsEdit && ds->State() != dsInsert && !ds->AutoEdit;
  if (AllowClearKey && (Key == VK_DELETE || Key == VK_BACK) && !locked) {
    const bool wholeText = Utf8Count(Text()) == static_cast<size_t>(std::max(SelLength(), 0)) || Style == csDropDownList;
    if (ListVisible()) {
      if (!IsLinkedDataField() && Text().empty()) {
        if (Field()) {
          DataLinkEdit();
          FDataLink->Modify();
        }
        FGrid->FValues[0].clear();
        FGrid->FDisplayText.clear();
        FGrid->FSelectedRow = -1;
        FGrid->Invalidate();
        Key = 0;
      }
    } else if (wholeText) {
      {
        FlagGuard internal(FInternalUpdate);
        SetText("");
      }
      if (IsLinkedDataField()) {
        for (String& v : FGrid->FValues) v.clear();
        DataLinkEdit();
        WriteLookupFields();
      } else if (Field()) {
        DataLinkEdit();
        FDataLink->Modify();
        FGrid->FValues[0].clear();
      } else {
        SetLookupValue("");
      }
      Key = 0;
    }
  }
  TCustomEdit::KeyUp(Key, Shift);
  const bool goOn = KeyUpSearch(Key);
  FTyped = false;
  if (!goOn) {
    Key = 0;
    return;
  }
  if (IsEditKey(Key) && !ListVisible() && LinkEditsField(FDataLink.get())) FDataLink->Modify();
}

bool TwwDBCustomLookupCombo::KeyUpSearch(WORD Key) {
  if ((Key == VK_BACK || Key == VK_DELETE) && Style == csDropDownList && !AllowClearKey && !ListVisible()) return false;
  const String text = Text();
  if (!IsEditKey(Key) || ListVisible() || text.empty()) return true;
  if (text == FLastSearch && Utf8Count(FLastSearch) != 1) return true;
  const bool completes = !AutoDropDown && ShowMatchText && Style == csDropDown && Key != VK_BACK && Key != VK_DELETE;
  if (!completes && !AutoDropDown) return true;
  SelectSearchIndex(true);
  FlagGuard typedFlag(FTyped);
  DoSearch();
  return true;
}

void TwwDBCustomLookupCombo::DoEnter() {
  FGrid->FDisplayText = Text();
  TCustomEdit::DoEnter();
  TWinControl* parent = Parent();
  if (parent && ClassNameInherits(parent->ClassType(), "TwwDBGrid")) SelectAll();
  if (FRestoring) return;
  SetModified(false);
  if (!ListVisible()) {
    FEntryText = Text();
    FEntryValue = FGrid->FValues[0];
  }
}

void TwwDBCustomLookupCombo::Change() {
  if (LinkEditsField(FDataLink.get())) FDataLink->Modify();
  if (FSetByList) SetModified(true);
  TCustomEdit::Change();
}

// --- painting -------------------------------------------------------------------

void TwwDBCustomLookupCombo::PaintFrame(TCanvas* Canvas) {
  if (EditFrameActive(FFrame.get())) PaintEditFrame(this, FFrame.get(), Canvas, FFocusedState || FFrameHot);
}

void TwwDBCustomLookupCombo::PaintFrameNow() {
  if (!EditFrameActive(FFrame.get()) || !HandleAllocated()) return;
  HDC dc = GetDC(Handle());
  if (!FCanvas) FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
  FCanvas->SetHandle(dc);
  PaintFrame(FCanvas.get());
  FCanvas->SetHandle(nullptr);
  ReleaseDC(Handle(), dc);
}

void TwwDBCustomLookupCombo::DoMouseEnter() {
  if (!FireFrameMouseEvent(OnMouseEnter, this, FFrame.get(), FFocusedState)) return;
  // The frame takes its focused look while the mouse is over the combo.
  FFrameHot = true;
  PaintFrameNow();
}

void TwwDBCustomLookupCombo::DoMouseLeave() {
  const bool hot = FFrameHot;
  FFrameHot = false;
  if (!FireFrameMouseEvent(OnMouseLeave, this, FFrame.get(), FFocusedState) && !hot) return;
  PaintFrameNow();
  RecreateTransparent();
}

void TwwDBCustomLookupCombo::RecreateTransparent() {
  if (!IsTransparentFrameActive(this) || !HandleAllocated()) return;
  FFrame->TransparentOnCreate = true;
  // Not from inside the window's own destruction.
  if (ControlState().Contains(csDestroyingHandle) || ComponentState().Contains(csDestroying)) return;
  const String text = Text();
  RecreateWnd();
  if (Text() != text) {
    FlagGuard internal(FInternalUpdate);
    SetText(text);
  }
  ApplyEditRect();
}

// The combo paints its own face when it shows a text it does not edit: a
// framed or aligned combo without the focus, or a drop-down list.
bool TwwDBCustomLookupCombo::NeedsOwnFace() {
  TField* display = DisplayField();
  bool aligned = display && display->GetAlignment() != taLeftJustify;
  TWinControl* parent = Parent();
  const bool focusedGrid = parent && ClassNameInherits(parent->ClassType(), "TwwDBGrid") && parent->Focused();
  return ((aligned || EditFrameActive(FFrame.get())) && !FFocusedState) || !IsTextEditable() || focusedGrid ||
         ControlState().Contains(csPaintCopy);
}

// A copy (a grid cell of another record) shows the value of the record
// it stands for, not the text being edited.
String TwwDBCustomLookupCombo::FaceText() {
  TField* f = Field();
  if (!ControlState().Contains(csPaintCopy) || !f) return Text();
  TField* display = DisplayField();
  if (!display || display == LookupFieldAt(0) || f->IsNull() || f->Lookup() || f->Calculated())
    return f->DisplayText();
  if (auto* table = dynamic_cast<TwwTable*>(LookupTable())) table->SetIndexForField(FLookupField);
  // A value the lookup table lacks shows nothing rather than another record.
  return FGrid->PositionOnLookupValue() ? display->Text() : String();
}

void TwwDBCustomLookupCombo::PaintFace(HDC DC) {
  if (!FCanvas) FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
  TCanvas* c = FCanvas.get();
  c->SetHandle(DC);
  c->SetFont(Font());
  const bool copy = ControlState().Contains(csPaintCopy);
  const bool gridCopy = PaintingInGrid(this);
  TWinControl* parent = Parent();
  auto* grid = dynamic_cast<TCustomGrid*>(parent);
  const bool inWwGrid = parent && ClassNameInherits(parent->ClassType(), "TwwDBGrid");
  if (!Enabled() && Color() != clGrayText)
    c->Font()->SetColor(clGrayText);
  else if (gridCopy && DC)
    c->Font()->SetColor(static_cast<TColor>(GetTextColor(DC)));
  else if (grid)
    c->Font()->SetColor(grid->Font()->Color());
  TRect r = ClientRect();
  bool framed = BorderStyle() == bsSingle && (!Ctl3D() || (inWwGrid && !copy));
  if (framed) {
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(r);
  }
  InflateRect(&r, -1, -1);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  bool frameActive = EditFrameActive(FFrame.get());
  // A transparent combo shows its parent through, a grid's copy the cell
  // the grid painted: they fill nothing.
  const bool transparent = IsTransparentFrameActive(this) && !FFocusedState;
  if (frameActive && !FFocusedState && FFrame->NonFocusColor != clNone) c->Brush()->SetColor(FFrame->NonFocusColor);
  // Without a drawn frame the whole client area is background.
  if (!transparent && !gridCopy) c->FillRect(framed ? r : ClientRect());
  if (ShowButton() && !gridCopy) r.right = FBtnParent->Left();
  const bool focusedGrid = inWwGrid && parent->Focused();
  bool selected = ((Style == csDropDownList && FFocusedState) || focusedGrid) && !copy;
  if (selected) {
    c->Brush()->SetColor(clHighlight);
    c->Font()->SetColor(clHighlightText);
  }
  int top = 1;
  if (auto* ww = dynamic_cast<TwwCustomDBGrid*>(parent); ww && inWwGrid && ww->Options().Contains(wwgrid::dgRowLines))
    top = 2;
  int left = top + 1;
  if (grid)
    left = 2;
  else if (frameActive)
    FFrame->GetTextOffset(left, top, FFocusedState);
  String text = FaceText();
  TField* display = DisplayField();
  TAlignment a = display ? display->GetAlignment() : taLeftJustify;
  int tw = c->TextWidth(text);
  if (a == taRightJustify) {
    left = r.right - tw - 2 - r.left + (ShowButton() && !transparent ? 1 : 0);
    if (frameActive) left -= FFrame->NonFocusTextOffsetX;
  } else if (a == taCenter) {
    left = (r.left + r.right - tw) / 2 - r.left;
  }
  if (transparent && FFrame->NonFocusTransparentFontColor != clNone)
    c->Font()->SetColor(FFrame->NonFocusTransparentFontColor);
  else if (!FFocusedState && frameActive && FFrame->NonFocusFontColor != clNone)
    c->Font()->SetColor(FFrame->NonFocusFontColor);
  if (selected) c->FillRect(r);
  DrawCellText(c, r, std::max(0, left - 1), std::max(0, top - 1), text, taLeftJustify,
               selected || transparent || gridCopy ? dctTransparent : 0);
  if (selected) {
    TRect fr = ClientRect();
    fr.right = ShowButton() ? FBtnParent->Left() : fr.right;
    InflateRect(&fr, 0, -1);
    fr.left += 1;
    c->DrawFocusRect(fr);
  }
  PaintFrame(c);
  c->SetHandle(nullptr);
}

void TwwDBCustomLookupCombo::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CHAR:
      // In a grid the typed character is the key that is held (see KeyDown).
      if (AutoDropDown && !ListVisible() && dynamic_cast<TwwCustomDBGrid*>(Parent()) &&
          IsEditKey(static_cast<WORD>(Message.WParam)))
        FTyped = true;
      // Characters beyond ASCII (typed Chinese text) never reach KeyPress.
      if (Message.WParam >= 0x80) {
        // No key is held for them: no release would clear the flag.
        FTyped = false;
        if (IsTextEditable() && DataSource() && !LinkEditsField(FDataLink.get())) DataLinkEdit();
        if (!IsTextEditable() || !CanEditValue()) {
          Message.Result = 0;
          return;
        }
        const auto ch = static_cast<char32_t>(Message.WParam);
        if ((!FPicture->PictureMask().empty() && PictureKey(ch)) || FieldRefuses(ch)) {
          Message.Result = 0;
          return;
        }
        if (DataSource() && !LinkEditsField(FDataLink.get())) DataLinkEdit();
        TCustomEdit::WndProc(Message);
        FLastSearch = FLastSearch == kDeletedSearch ? String() : FLastSearch;
        TypedCharacter(Text());
        // Text from an input method comes without key releases: the search
        // a release would start runs now.
        if (AutoDropDown) KeyUpSearch(VK_PROCESSKEY);
        return;
      }
      break;
    case WM_SIZE:
      TCustomEdit::WndProc(Message);
      LayoutButton();
      return;
    case WM_GETDLGCODE:
      TCustomEdit::WndProc(Message);
      if (ListVisible()) Message.Result |= DLGC_WANTALLKEYS;
      return;
    case WM_KILLFOCUS:
      FFocusedState = false;
      // A key let go in another window no longer holds the form's keys here.
      FTyped = false;
      TCustomEdit::WndProc(Message);
      // The window system took the caret away with the focus.
      FCaretHidden = false;
      // A text emptied by typing takes the list's record (unless emptying
      // clears the value); any other text stays as it was left.
      if (ListVisible()) {
        if (Modified() && !AllowClearKey && Text().empty()) TakeListRecord();
        CloseUp(true);
      }
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!(ListVisible() || Style == csDropDown)) {
        if (CanFocus()) SetFocus();
        if (Focused()) {
          HideEditCaret();
          if (ListVisible()) {
            TakeListRecord();
            CloseUp(true);
          } else {
            DropDown();
            // Held, so that a drag into the list goes on there.
            if (ListVisible()) {
              SetCapture(Handle());
              FToggleClicked = true;
            }
          }
        }
        Message.Result = 0;
        return;
      }
      break;
    case WM_LBUTTONUP:
      if (!(ListVisible() || Style == csDropDown) || FToggleClicked) {
        FToggleClicked = false;
        if (GetCapture() == Handle()) ReleaseCapture();
        Message.Result = 0;
        return;
      }
      break;
    case WM_MOUSEMOVE:
      if ((Message.WParam & MK_LBUTTON) && FToggleClicked && GetCapture() == Handle())
        ForwardDragToList(this, static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
      break;
    case WM_PAINT:
      FButton->Invalidate();
      if (NeedsOwnFace()) {
        PAINTSTRUCT ps;
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        bool began = !dc;
        if (began) dc = BeginPaint(Handle(), &ps);
        PaintFace(dc);
        if (began) EndPaint(Handle(), &ps);
        Message.Result = 0;
        return;
      }
      // An open list stays under the combo wherever the combo went.
      if (ListVisible()) PlaceDropDown();
      TCustomEdit::WndProc(Message);
      PaintFrameNow();
      return;
    case WM_SETFOCUS:
      FFocusedState = true;
      FFrameHot = false;
      // The edit makes itself a new caret, shown.
      FCaretHidden = false;
      TCustomEdit::WndProc(Message);
      // A text that is only chosen shows no caret.
      if (!IsTextEditable()) {
        HideEditCaret();
        Invalidate();
      }
      return;
    case CN_KEYDOWN:
      if (ComponentState().Contains(csDesigning) || !ControlKeyDown(Message)) break;
      return;
    case WM_PASTE:
    case WM_CUT: {
      if (IsTextEditable() && DataSource()) DataLinkEdit();
      const bool paste = Message.Msg == WM_PASTE;
      if (!CanEditValue() || (paste && AutoDropDown && !ListVisible() && Style == csDropDownList)) {
        Message.Result = 0;
        return;
      }
      if (paste && IsTextEditable()) {
        const String clip = Clipboard()->AsText();
        if (NumberPasteRefused(Field(), clip, [this](char32_t c) { return FieldTakesNot(c); })) {
          Message.Result = 0;
          return;
        }
        if (PasteIsTyped(clip)) {
          // Each character as a key, judged as a typed one.
          TypePastedText(this, clip);
          Message.Result = 0;
          return;
        }
      }
      TCustomEdit::WndProc(Message);
      if (!paste) return;
      if (LinkEditsField(FDataLink.get())) FDataLink->Modify();
      // A pasted text is searched for at once in the open list.
      if (ListVisible()) {
        FLastSearch.clear();
        DoSearch();
      }
      return;
    }
    case WM_ERASEBKGND:
      if (PaintingInInspector(this) || (IsTransparentFrameActive(this) && !FFocusedState)) {
        Message.Result = 1;
        return;
      }
      break;
    case CM_TEXTCHANGED:
      // A transparent combo does not erase: the old text would stay.
      if (IsTransparentFrameActive(this) && !FFocusedState) FFrame->EraseFrameArea(false, false);
      break;
    case CM_MOUSEENTER:
      TCustomEdit::WndProc(Message);
      if (!FMouseInside) {
        FMouseInside = true;
        DoMouseEnter();
      }
      return;
    case CM_MOUSELEAVE: {
      if (CursorOverClient(this)) return;
      TCustomEdit::WndProc(Message);
      if (FMouseInside) {
        FMouseInside = false;
        DoMouseLeave();
      }
      return;
    }
    case CM_ENABLEDCHANGED:
      TCustomEdit::WndProc(Message);
      FButton->SetEnabled(Enabled());
      return;
    case CM_FONTCHANGED:
      TCustomEdit::WndProc(Message);
      if (!Owner() || !Owner()->ComponentState().Contains(csLoading)) ApplyEditRect();
      return;
    case WM_SETFONT: {
      // A focused edit makes itself a new caret for the font, shown: the
      // combo hides that one again.
      const bool hidden = FCaretHidden;
      FCaretHidden = false;
      TCustomEdit::WndProc(Message);
      if (hidden) HideEditCaret();
      // A framed edit places its text by the frame's margins alone.
      if (FFrame->Enabled() && HandleAllocated()) {
        SendMessage(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
        ApplyEditRect();
      }
      return;
    }
    case CM_CANCELMODE: {
      // A typed text that was not found is the record's edit before anything
      // closes, so that leaving the combo judges it.
      if (Modified() && !FFound) {
        DataLinkEdit();
        if (LinkEditsField(FDataLink.get())) FDataLink->Modify();
      }
      auto* from = reinterpret_cast<TObject*>(Message.LParam);
      bool own = from && (from == this || from == FGrid || from == FButton || from == FBtnParent);
      if (!own && ListVisible()) {
        TakeListRecord();
        if (FFound) SelectFromList();
        CloseUp(true);
      }
      Message.Result = 0;
      return;
    }
    case CM_ENTER:
      ApplyEditRect();
      TCustomEdit::WndProc(Message);
      FLastSearch = Text();
      TCustomEdit::SetReadOnly(!CanEditValue());
      if (FButtonEffects->Flat()) FButton->Invalidate();
      // Focused, a transparent combo is the plain edit until it is left.
      if (IsTransparentFrameActive(this) && HandleAllocated()) {
        SetWindowLong(Handle(), GWL_EXSTYLE, GetWindowLong(Handle(), GWL_EXSTYLE) & ~WS_EX_TRANSPARENT);
        FFrame->TransparentOnCreate = false;
      }
      FFocusedState = true;
      Invalidate();
      return;
    case CM_EXIT: {
      FFocusedState = false;
      Invalidate();
      if (ListVisible()) {
        TakeListRecord();
        CloseUp(true);
      }
      // The record takes the value before the combo is told it is left, so
      // that OnExit sees it there.
      try {
        if (!FRestoring) {
          FDataLink->UpdateRecord();
          SetSelStart(0);
          SetSelLength(0);
        }
      } catch (...) {
        SelectAll();
        FlagGuard restoring(FRestoring);
        if (CanFocus()) SetFocus();
        throw;
      }
      TCustomEdit::WndProc(Message);
      if (FButtonEffects->Flat()) FButton->Invalidate();
      RecreateTransparent();
      return;
    }
    case CM_GETDATALINK:
      Message.Result = reinterpret_cast<LRESULT>(FDataLink.get());
      return;
    case WM_MOUSEWHEEL:
      // The wheel is the open list's, also while its table is closed: the
      // form behind does not scroll meanwhile.
      if (ListVisible()) {
        if (LookupTable() && LookupTable()->Active()) {
          WORD key = static_cast<short>(HIWORD(Message.WParam)) < 0 ? VK_DOWN : VK_UP;
          TShiftState none;
          KeyDown(key, none);
        }
        Message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TCustomEdit::WndProc(Message);
}
