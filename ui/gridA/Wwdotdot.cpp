// The drop-down edit base: button host and button, layout, keys and mouse.
#include "Wwdotdot.h"

#include <algorithm>

#include "Wwcommon.h"
#include "gdi/Gdi.h"
#include "vcl/Forms.h"
#include "wwDateTimePicker.h"
#include "wwdblook.h"

namespace {
// A null effects object counts as opaque, so callers can pass the raw pointer without testing it
// first.
bool Transparentish(TwwButtonEffects* E) { return E && (E->Flat() || E->Transparent()); }
}  // namespace

// Builds a 7 by 4 triangle pointing down. Row 0 blackens x 0 to 6, row 1 x 1 to 5, and row 3 only
// x 3. The olive left around it is the fixed transparent colour, so the arrow itself must never be
// olive.
void MakeDropDownGlyph(TBitmap* B) {
  B->SetSize(7, 4);
  B->Canvas()->Brush()->SetColor(clOlive);
  B->Canvas()->FillRect(TRect{0, 0, 7, 4});
  for (int row = 0; row < 4; ++row)
    for (int x = row; x < 7 - row; ++x) B->Canvas()->SetPixels(x, row, clBlack);
  B->SetTransparentColor(clOlive);
  B->SetTransparentMode(tmFixed);
}

QUILLA_PUBLISHED(TBtnWinControl)
QUILLA_PUBLISHED(TwwComboButtonEffects)
QUILLA_PUBLISHED(TwwComboDlgButton)

// ---------------------------------------------------------------------------
// The button's host and the button

TBtnWinControl::TBtnWinControl(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle.Include(csReplicatable);
}

// The holder's bounds are relative to the combo, so its corner goes through screen coordinates to
// reach the client area of the combo's parent, which must exist. Offset moves the rectangle
// without shrinking it: a 17 by 17 holder at (80, 2), in a combo whose client origin lies at (10,
// 20), gives (92, 24, 109, 41) for an Offset of 2.
RECT HolderInParent(TWinControl* Holder, TWinControl* Combo, int Offset) {
  const TRect r = Holder->BoundsRect();
  TPoint tl = Combo->Parent()->ScreenToClient(Combo->ClientToScreen(TPoint{r.left, r.top}));
  return RECT{tl.x + Offset, tl.y + Offset, tl.x + Offset + r.right - r.left, tl.y + Offset + r.bottom - r.top};
}

// Returns true when the erase is dealt with and the caller should report it as done, false when
// the default erase should run. In a grid nothing is drawn at all. Elsewhere, a held flat or
// transparent button makes the combo's parent repaint the area beneath it.
bool TBtnWinControl::SeeThroughErase(TWinControl* Combo, TwwButtonEffects* Fx, TwwComboButton* Button, bool& Guard,
                                     bool Erase) {
  // UpdateWindow paints the parent before it returns, and that can bring another erase back here.
  // The guard ends such a nested call at once instead of letting it recurse.
  if (Guard) return true;
  const bool inGrid = PaintingInGrid(Combo);
  if (!inGrid && !IsTransparentFrameActive(Combo)) return false;
  const bool held = Button && (Button->State() == cbstDown || Button->State() == cbstExclusive);
  TWinControl* parent = Combo->Parent();
  if (!inGrid && (Fx->Flat() || Fx->Transparent()) && held && parent && parent->HandleAllocated()) {
    RECT r = HolderInParent(this, Combo, 0);
    Guard = true;
    // The guard has to be cleared on the exception path too, or every later erase would return
    // early as already handled.
    try {
      InvalidateRect(parent->Handle(), &r, Erase ? TRUE : FALSE);
      UpdateWindow(parent->Handle());
    } catch (...) {
      Guard = false;
      throw;
    }
    Guard = false;
  }
  return true;
}

// Only a flat button on an unfocused combo changes its look when the mouse leaves. Under an active
// transparent frame the background behind the host is renewed first; the host itself is
// invalidated in either case.
void TBtnWinControl::SeeThroughMouseLeave(TWinControl* Combo, TwwButtonEffects* Fx, bool Bordered) {
  if (!Fx->Flat() || Combo->Focused()) return;
  TWinControl* parent = Combo->Parent();
  if (IsTransparentFrameActive(Combo) && parent && parent->HandleAllocated()) {
    if (ParentIsTransparent(Combo)) {
      RepaintTransparentBackground(this);
    } else {
      // The 2 moves the rectangle right and down when the combo has a single border.
      RECT r = HolderInParent(this, Combo, Bordered ? 2 : 0);
      InvalidateRect(parent->Handle(), &r, TRUE);
    }
  }
  Invalidate();
}

// The type of the parent decides the treatment. Date picker and lookup combo share SeeThroughErase
// but differ in two ways: the picker uses the host's own guard and erases the parent, while the
// lookup supplies its own flag and invalidates without erasing. A Result of 1 tells Windows that
// the background needs no further erasing.
void TBtnWinControl::WMEraseBkgnd(TMessage& Message) {
  if (auto* picker = dynamic_cast<TwwDBCustomDateTimePicker*>(Parent())) {
    if (SeeThroughErase(picker, picker->ButtonEffects(), picker->Button(), FEraseGuard, true)) {
      Message.Result = 1;
      return;
    }
    TWinControl::Dispatch(Message);
    return;
  }
  if (auto* lookup = dynamic_cast<TwwDBCustomLookupCombo*>(Parent())) {
    if (SeeThroughErase(lookup, lookup->ButtonEffects(), lookup->Button(), lookup->BackgroundRepaintFlag(), false)) {
      Message.Result = 1;
      return;
    }
    TWinControl::Dispatch(Message);
    return;
  }
  auto* combo = dynamic_cast<TwwDBCustomCombo*>(Parent());
  if (combo && (IsTransparentFrameActive(combo) ||
                (combo->ButtonEffects()->Flat() && combo->Frame()->Transparent()))) {
    RepaintTransparentBackground(this);
    Message.Result = 1;
    return;
  }
  TWinControl::Dispatch(Message);
}

// The inherited handling comes first, so the hover state is up to date before any repaint is
// requested.
void TBtnWinControl::CMMouseLeave(TMessage& Message) {
  TWinControl::Dispatch(Message);
  if (auto* picker = dynamic_cast<TwwDBCustomDateTimePicker*>(Parent())) {
    SeeThroughMouseLeave(picker, picker->ButtonEffects(), picker->BorderStyle() == bsSingle);
    return;
  }
  if (auto* lookup = dynamic_cast<TwwDBCustomLookupCombo*>(Parent())) {
    SeeThroughMouseLeave(lookup, lookup->ButtonEffects(), lookup->BorderStyle() == bsSingle);
    return;
  }
  auto* combo = dynamic_cast<TwwDBCustomCombo*>(Parent());
  if (combo && combo->ButtonEffects()->Flat() && !combo->Focused()) {
    if (combo->Parent()) {
      TRect r = BoundsRect();
      TPoint tl = combo->ClientToScreen(TPoint{r.left, r.top});
      tl = combo->Parent()->ScreenToClient(tl);
      RECT rr{tl.x, tl.y, tl.x + r.right - r.left, tl.y + r.bottom - r.top};
      if (combo->Parent()->HandleAllocated()) InvalidateRect(combo->Parent()->Handle(), &rr, TRUE);
    }
  }
}

// Painting has up to three stages: the combo draws the face, the inherited Paint runs if
// defaultPaint is still true, and an edge goes on top. With Combo null only the inherited Paint
// runs.
void TwwComboDlgButton::Paint() {
  if (!Combo) {
    TwwComboButton::Paint();
    return;
  }
  if (InPaintCopy(Combo->ControlState()) && PaintingInGrid(Combo)) return;
  bool focused = Combo->Focused();
  bool ownerGrid = Combo->Owner() && ClassNameInherits(Combo->Owner(), "TwwDBGrid");
  bool themed = ThemesEnabledFor(Combo);
  bool defaultPaint = true;
  TwwButtonEffects* fx = Combo->ButtonEffects();
  TRect r = ClientRect();
  bool pressed = FState == cbstDown || FState == cbstExclusive;
  // The combo draws the face when there is no glyph, or when the button is hot, focused or owned
  // by a grid. A transparent down arrow and a themed button skip this, which leaves defaultPaint
  // true and hands them to the inherited Paint.
  if ((Glyph()->Empty() || FMouseInControl || focused || ownerGrid) &&
      !(fx->Transparent() && Combo->ButtonStyle() == cbsDownArrow) && !themed) {
    Combo->DrawButtonFace(Canvas(), r, defaultPaint, Combo->ControlState(), FState);
  }
  if (defaultPaint) {
    Ellipsis = Combo->ButtonStyle() == cbsEllipsis;
    TwwComboButton::Paint();
  }
  // A flat, idle button gets no edge, so it blends into the edit until it is hovered or focused.
  // Themed buttons never get one here.
  if (!themed && (FMouseInControl || !fx->Flat() || focused || ownerGrid)) {
    RECT e = r;
    DrawEdge(Canvas()->Handle(), &e, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
}

// With a list open elsewhere than under focus, the combo must take the focus before the press
// counts. If it can't, the press is dropped and no click follows from it.
void TwwComboDlgButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Combo && Combo->ListIsOpen() && !Combo->Focused()) {
    if (Combo->CanFocus()) Combo->SetFocus();
    if (!Combo->Focused()) return;
  }
  TwwComboButton::MouseDown(Button, Shift, X, Y);
  if (Combo && !PaintingInGrid(Combo)) Repaint();
}

void TwwComboDlgButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TwwComboButton::MouseUp(Button, Shift, X, Y);
  if (Combo && (Combo->ButtonEffects()->Flat() || Combo->ButtonEffects()->Transparent()))
    RepaintTransparentBackground(Combo->ButtonHost());
}

TwwComboButtonEffects::TwwComboButtonEffects(TWinControl* Control, TControl* Button)
    : TwwButtonEffects(Control, Button) {}

// Called for whichever of the three control kinds owns the effects. Only the combo is laid out
// again as well as given a new glyph.
void TwwComboButtonEffects::Refresh() {
  if (auto* c = dynamic_cast<TwwDBCustomCombo*>(Control)) {
    c->UpdateButtonGlyph();
    c->LayoutButton();
  } else if (auto* p = dynamic_cast<TwwDBCustomDateTimePicker*>(Control)) {
    p->UpdateButtonGlyph();
  } else if (auto* l = dynamic_cast<TwwDBCustomLookupCombo*>(Control)) {
    l->UpdateButtonGlyph();
  }
  if (Button) Button->Invalidate();
}

// ---------------------------------------------------------------------------
// The combo

QUILLA_PUBLISHED(TwwDBCustomCombo,
  Property("ButtonStyle", &Self::ButtonStyle, &Self::SetButtonStyle).Default(cbsEllipsis),
  Property("ButtonEffects", &Self::ButtonEffects, &Self::SetButtonEffects),
  Property("LimitEditRect", &Self::LimitEditRect, &Self::SetLimitEditRect).Default(false),
  Property("ShowButton", &Self::ShowButton, &Self::SetShowButton).Default(true),
  Property("ButtonWidth", &Self::ButtonWidthSetting, &Self::SetButtonWidth).Default(0),
  Property("ButtonGlyph", &Self::ButtonGlyph, &Self::SetButtonGlyph))

TwwDBCustomCombo::TwwDBCustomCombo(TComponent* AOwner) : TwwDBCustomEdit(AOwner) {
  // The host is a child window of the edit and the button sits inside it. The button must exist
  // before the effects object, which is given a pointer to it. With a scroll bar width of 17 the
  // host starts 21 wide and the button 17; LayoutButton later makes both the same width.
  FBtnParent = new TBtnWinControl(this);
  FBtnParent->SetBounds(0, 0, std::max(GetSystemMetrics(SM_CXVSCROLL) + 4, 17), 17);
  FBtnParent->SetVisible(true);
  FBtnParent->SetParent(this);
  FButton = new TwwComboDlgButton(this);
  FButton->Combo = this;
  FButton->SetWidth(std::max(GetSystemMetrics(SM_CXVSCROLL), 15));
  FButton->SetParent(FBtnParent);
  FButton->OnClick = TNotifyEvent(this, &TwwDBCustomCombo::ButtonClick);
  FButtonEffects = std::make_unique<TwwComboButtonEffects>(this, FButton);
}

// The combo owns the button, which is therefore freed only after this body has run. Clearing the
// link keeps the button's paint and mouse code from reaching into a half-destroyed combo.
TwwDBCustomCombo::~TwwDBCustomCombo() { FButton->Combo = nullptr; }

void TwwDBCustomCombo::SetButtonStyle(TwwComboButtonStyle Value) {
  if (Value == FButtonStyle) return;
  FButtonStyle = Value;
  UpdateButtonGlyph();
  FButton->Invalidate();
}

// Only a flat or transparent down arrow gets the generated glyph. In other cases the current glyph
// stays, including one set through ButtonGlyph.
void TwwDBCustomCombo::UpdateButtonGlyph() {
  if (FButtonStyle == cbsDownArrow && Transparentish(FButtonEffects.get())) {
    TBitmap b;
    MakeDropDownGlyph(&b);
    FButton->SetGlyph(&b);
  }
}

void TwwDBCustomCombo::SetButtonGlyph(TBitmap* Value) { FButton->SetGlyph(Value); }

void TwwDBCustomCombo::SetLimitEditRect(bool Value) {
  if (Value == FLimitEditRect) return;
  FLimitEditRect = Value;
  // The limit works through an edit style chosen in CreateParams, so an existing window has to be
  // built again.
  if (HandleAllocated()) RecreateWnd();
}

bool TwwDBCustomCombo::ShowButton() { return FBtnParent->Visible(); }

void TwwDBCustomCombo::SetShowButton(bool Value) {
  FBtnParent->SetVisible(Value);
  // While loading, the text area is left alone; Loaded lays everything out once the properties are
  // in.
  if (!ComponentState().Contains(csLoading)) UpdateEditRect();
}

// Zero means the system scroll bar width, which Loaded applies. Setting it here leaves the current
// width as it is.
void TwwDBCustomCombo::SetButtonWidth(int Value) {
  FButtonWidth = Value;
  if (Value > 0) FButton->SetWidth(Value);
  LayoutButton();
}

void TwwDBCustomCombo::CreateParams(TCreateParams& Params) {
  TwwDBCustomEdit::CreateParams(Params);
  Params.Style &= ~(ES_AUTOVSCROLL | ES_WANTRETURN);
  // Keeps the edit from painting over the button host, which is its child window.
  Params.Style |= WS_CLIPCHILDREN;
  // Windows honours a formatting rectangle only in multiline edits, so limiting the text needs
  // this style even for one line.
  if (UseRightToLeftReading() || FLimitEditRect) Params.Style |= ES_MULTILINE;
}

void TwwDBCustomCombo::CreateWnd() {
  TwwDBCustomEdit::CreateWnd();
  // A new window starts with a default text rectangle, so the layout is repeated each time the
  // handle is created.
  LayoutButton();
}

void TwwDBCustomCombo::Loaded() {
  TwwDBCustomEdit::Loaded();
  if (FButtonWidth == 0) FButton->SetWidth(std::max(GetSystemMetrics(SM_CXVSCROLL), 15));
  LayoutButton();
}

// Places the host at the right edge, then refits the text. With Width 121 and a 17 wide button, a
// 3D border gives a left of 100; a borderless control with an active frame gives 102, leaving 2
// pixels for the frame.
void TwwDBCustomCombo::LayoutButton() {
  if (!FBtnParent) return;
  bool frame = EditFrameActive(Frame());
  int bw = FButton->Width();
  int top = frame ? 2 : 0;
  int left, height;
  if (BorderStyle() != bsNone && Ctl3D()) {
    left = Width() - 4 - bw;
    height = ClientHeight() - (frame ? 2 : 0);
  } else {
    left = Width() - (frame ? 2 : 0) - bw;
    height = ClientHeight() - (frame ? 4 : 0);
  }
  FBtnParent->SetBounds(left, top, bw, height);
  if (BorderStyle() != bsNone)
    FButton->SetBounds(0, 0, bw, height);
  else
    FButton->SetBounds(0, -1, bw, height + 1);
  UpdateEditRect();
}

void TwwDBCustomCombo::UpdateEditRect() {
  if (!HandleAllocated()) return;
  RECT r;
  // Text stops 2 pixels short of the button: a host at 100 gives a right edge of 98. With the
  // button hidden, it runs to 2 pixels before the client edge.
  r.right = ShowButton() ? FBtnParent->Left() - 2 : ClientWidth() - 2;
  r.bottom = ClientHeight() + 1;
  if (EditFrameActive(Frame())) {
    TRect m{};
    Frame()->GetTextMargins(m);
    r.left = m.left;
    r.top = m.top;
  } else if (BorderStyle() != bsNone) {
    r.left = r.top = 0;
  } else {
    r.left = r.top = ParentIsInspector(this) ? 1 : 2;
  }
  SendMessage(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

// DefaultPaint is the answer to the button's Paint: true asks it to go on with the inherited
// drawing, false says the face is finished.
void TwwDBCustomCombo::DrawButtonFace(TCanvas* Canvas, const TRect& Rect, bool& DefaultPaint, TControlState State,
                                      int ButtonState) {
  switch (FButtonStyle) {
    case cbsCustom: DefaultPaint = true; break;
    case cbsDownArrow:
      DrawComboArrowButton(Canvas, Rect, ButtonState, Enabled(), State);
      DefaultPaint = false;
      break;
    case cbsEllipsis:
      DrawEllipsisButton(Canvas, Rect, ButtonState, Enabled(),
                         FButton->Flat() && !FButton->MouseInControl() && !Focused(), FButtonEffects->Transparent(),
                         State);
      DefaultPaint = false;
      break;
  }
}

// The handler runs inside this call, so FListVisible is true exactly while it works and is cleared
// even if it throws. Without a handler nothing happens.
void TwwDBCustomCombo::OpenList() {
  if (!OnDropDownBase) return;
  FListVisible = true;
  Invalidate();
  try {
    // The dataset enters edit mode before the handler runs, so that a choice made there can be
    // stored.
    if (FEditModeOnDrop && DataSource() && DataSource()->DataSet()) DataLink()->Edit();
    OnDropDownBase(this);
  } catch (...) {
    FListVisible = false;
    throw;
  }
  FListVisible = false;
  if (!TypingAllowed() && HandleAllocated()) HideCaret(Handle());
  Invalidate();
}

void TwwDBCustomCombo::CloseList(bool Accept) {
  if (Accept) SetModified(true);
}

void TwwDBCustomCombo::ButtonClick(TObject* /*Sender*/) {
  if (ListIsOpen()) {
    CloseList(true);
    return;
  }
  if (CanFocus() && !Focused()) SetFocus();
  TCustomForm* form = GetParentForm(this);
  // The form's active control counts as well as real focus, so the list can open even when Windows
  // focus is not on the combo.
  bool active = Focused() || (form && form->ActiveControl() == this);
  if (active) OpenList();
}

// Returns true when the key was used, with Key set to 0 so nothing else acts on it. Alt with Up or
// Down toggles the list, as does F4 alone.
bool TwwDBCustomCombo::HandleDropKeys(WORD& Key, TShiftState Shift) {
  bool alt = Shift.Contains(ssAlt);
  if ((Key == VK_DOWN || Key == VK_UP) && alt) {
    if (ListIsOpen())
      CloseList(true);
    else
      OpenList();
    Key = 0;
    return true;
  }
  // This comes before the F4 test so that Alt+F4 still reaches the window as its close command.
  if (alt) return false;
  if (Key == VK_F4) {
    if (ListIsOpen())
      CloseList(true);
    else
      OpenList();
    Key = 0;
    return true;
  }
  if (ListIsOpen() && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    // The character of the key that closed the list is not typed.
    FSkipChar = Key == VK_RETURN ? 13 : 27;
    CloseList(Key == VK_RETURN);
    Key = 0;
    return true;
  }
  return false;
}

void TwwDBCustomCombo::KeyDown(WORD& Key, TShiftState Shift) {
  // A negative GetKeyState means the key is down, so Alt is noticed even when Shift arrived
  // without it.
  if (GetKeyState(VK_MENU) < 0) Shift.Include(ssAlt);
  if (HandleDropKeys(Key, Shift)) return;
  TwwDBCustomEdit::KeyDown(Key, Shift);
  // Where typing isn't allowed, character keys are cancelled after the inherited handling has seen
  // them. Arrows (37 to 40) and function keys (from 112) lie outside the ranges and still work.
  if (Key == VK_BACK || Key == VK_SPACE || Key == VK_DECIMAL || Key == 0xBE || (Key >= 48 && Key <= 111) || Key > 145)
    if (!TypingAllowed()) Key = 0;
}

void TwwDBCustomCombo::KeyPress(char& Key) {
  if (FSkipChar != 0) {
    bool same = Key == FSkipChar;
    // The skip lasts for one character only. After Enter closes the list, a following 13 is
    // swallowed; any other character clears the mark and is typed normally.
    FSkipChar = 0;
    if (same) {
      Key = 0;
      return;
    }
  }
  if (Key == 9 && !IsMasked()) return;
  TwwDBCustomEdit::KeyPress(Key);
}

void TwwDBCustomCombo::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE:
      // The inherited handling runs first because the layout reads the new size.
      TwwDBCustomEdit::WndProc(Message);
      LayoutButton();
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // When the edit is not a text box, its whole surface acts as the button. The inherited
      // handler is skipped, so OnMouseDown is raised by hand, after the list has been toggled.
      if (!EditIsTextBox()) {
        if (!(Parent() && ClassNameInherits(Parent(), "TwwCustomDBGrid")) && CanFocus() && !Focused()) SetFocus();
        if (ListIsOpen())
          CloseList(true);
        else
          OpenList();
        FClicked = true;
        if (OnMouseDown)
          OnMouseDown(this, mbLeft, KeysToShiftState(static_cast<WORD>(Message.WParam)),
                      static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
        Message.Result = 0;
        return;
      }
      break;
    case WM_LBUTTONUP:
      if (!EditIsTextBox()) {
        ReleaseCapture();
        FClicked = false;
        Message.Result = 0;
        return;
      }
      break;
    case CM_ENTER:
      TwwDBCustomEdit::WndProc(Message);
      if (FButtonEffects->Flat()) LayoutButton();
      FButton->Invalidate();
      return;
    case CM_EXIT:
      TwwDBCustomEdit::WndProc(Message);
      FButton->Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      TwwDBCustomEdit::WndProc(Message);
      FButton->SetEnabled(Enabled());
      return;
    // The button is repainted after the edit so it ends up on top. Update does this at once,
    // except in an inspector, where it waits for the next paint.
    case WM_PAINT:
      TwwDBCustomEdit::WndProc(Message);
      FButton->Invalidate();
      if (!ParentIsInspector(this)) FButton->Update();
      return;
    default: break;
  }
  TwwDBCustomEdit::WndProc(Message);
}
