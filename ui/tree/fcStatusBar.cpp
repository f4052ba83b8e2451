/*
 * Runs a status bar on the platform's status window, in which every part is owner-drawn by a panel
 * object. Property changes on a panel either repaint it at once or mark the layout as pending; the
 * pending layout turns the width texts into pixels and part edges just before the window paints or
 * reports its parts. The window then asks for each part through CNDrawItem, which hands its canvas
 * to the panel's Paint, and that chooses the drawing by style. Window timers and a keyboard hook
 * refresh the panels whose content changes by itself. What was last sent to the window is
 * remembered, so that unchanged parts are not sent again.
 */
#include "fcStatusBar.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "comctl/CommCtrl.h"
#include "comctl/StatusBarApi.h"
#include "comctl/StdCtrlsApi.h"
#include "fcCommon.h"
#include "shell/SysInfo.h"
#include "vcl/ComCtrlsRich.h"
#include "vcl/Forms.h"
#include "win/Simulate.h"

namespace {

// Identifiers of the window timers. WMTimer sorts its work by them and leaves any other timer to
// the inherited handling, so the three must stay distinct.
constexpr UINT kTimerDate = 200;
constexpr UINT kTimerHint = 300;
constexpr UINT kTimerRich = 400;
// The window is given at most this many parts, numbered 0 to 127. Panel 127 and every panel after
// it are drawn together in part 127.
constexpr int kMaxParts = 128;

// Every live bar of the application, for the lock-key hook and for hosted
// controls that only one panel may hold.
std::vector<TfcCustomStatusBar*>& Bars() {
  // Held inside the function so that the list is built on first use, however early in the
  // program's start a bar is created.
  static std::vector<TfcCustomStatusBar*> bars;
  return bars;
}

// One hook handle serves all bars. It stays null until InstallHook succeeds, and a later bar tries
// again if the first attempt failed.
HHOOK& KeyboardHook() {
  static HHOOK hook = nullptr;
  return hook;
}

// Passes the key on first and returns that answer unchanged, so the hook only watches and does not
// hold a key back. The four keys with a lasting state are mapped to the panel style that shows
// them; any other key ends here without touching a bar.
LRESULT KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CallNextHookEx(KeyboardHook(), code, wParam, lParam);
  TfcStatusPanelStyle style;
  switch (wParam) {
    case VK_CAPITAL: style = psCapsLock; break;
    case VK_INSERT: style = psOverWrite; break;
    case VK_NUMLOCK: style = psNumLock; break;
    case VK_SCROLL: style = psScrollLock; break;
    default: return result;
  }
  std::vector<TfcCustomStatusBar*> bars = Bars();
  for (TfcCustomStatusBar* bar : bars) bar->Panels()->RepaintStyle(style);
  return result;
}

// The hook lives from the first bar to the end of the program (unhooking
// at exit would reach the window system after it has gone).

void InstallHook() {
  // Installed for the calling thread only, so the bars must live on the thread that created the
  // first of them for their key panels to follow the keyboard.
  if (!KeyboardHook()) KeyboardHook() = SetWindowsHookEx(WH_KEYBOARD, KeyboardHookProc, nullptr, GetCurrentThreadId());
}

// The width grip takes at the right end of the last panel.
int GripWidth() { return SmallerInt(23, GetSystemMetrics(SM_CXVSCROLL) + 1); }

// Accepts an optional minus sign followed by digits alone and leaves the value untouched on
// failure. So "120" and "-1" pass, while an empty text, "-", "+5", "12 " and "50%" do not. Texts
// longer than ten characters are refused before the conversion, so std::stoll cannot throw.
bool IsInteger(const String& s, int& value) {
  if (s.empty()) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  if (s.size() > 10) return false;
  value = static_cast<int>(std::stoll(s));
  return true;
}

// Invalidates a window and, through recursion, the windows inside it, since invalidating a parent
// alone need not repaint its children. A control without a handle is skipped together with its
// children, because asking for Handle would create the window.
void InvalidateTree(TWinControl* control) {
  if (!control->HandleAllocated()) return;
  InvalidateRect(control->Handle(), nullptr, TRUE);
  for (int i = 0; i < control->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(control->Controls(i))) InvalidateTree(w);
}

}  // namespace

// ---------------------------------------------------------------------------
// TfcStatusBarText

QUILLA_PUBLISHED(TfcStatusBarText,
  Property("CapsLock", &Self::CapsLock, &Self::SetCapsLock),
  Property("Overwrite", &Self::Overwrite, &Self::SetOverwrite),
  Property("NumLock", &Self::NumLock, &Self::SetNumLock),
  Property("ScrollLock", &Self::ScrollLock, &Self::SetScrollLock))

void TfcStatusBarText::Assign(TPersistent* Source) {
  // Copies through the setters, so each text that really differs repaints the bar once the field
  // is stored. A source of another type is left to the inherited method.
  if (auto* s = dynamic_cast<TfcStatusBarText*>(Source)) {
    SetCapsLock(s->FCapsLock);
    SetOverwrite(s->FOverwrite);
    SetNumLock(s->FNumLock);
    SetScrollLock(s->FScrollLock);
    return;
  }
  TPersistent::Assign(Source);
}

// Shared by the four setters. An equal value returns early and costs no repaint, and the bar may
// be null, in which case the text is merely stored.
void TfcStatusBarText::Set(String& field, const String& Value) {
  if (field == Value) return;
  field = Value;
  if (FBar) FBar->Invalidate();
}

// ---------------------------------------------------------------------------
// TfcStatusPanel

QUILLA_PUBLISHED(TfcStatusPanel,
  Property("Bevel", &Self::Bevel, &Self::SetBevel).Default(pbLowered),
  Property("Color", &Self::Color, &Self::SetColor).Default(clBtnFace),
  Property("Component", &Self::Component, &Self::SetComponent),
  Property("Enabled", &Self::Enabled, &Self::SetEnabled).Default(true),
  Property("Font", &Self::Font, &Self::SetFont),
  Property("Hint", &Self::Hint, &Self::SetHint),
  Property("ImageIndex", &Self::ImageIndex, &Self::SetImageIndex).Default(0),
  Property("Indent", &Self::Indent, &Self::SetIndent).Default(0),
  Property("Margin", &Self::Margin, &Self::SetMargin).Default(0),
  Property("Name", &Self::Name, &Self::SetName),
  Property("PopupMenu", &Self::PopupMenu, &Self::SetPopupMenu),
  Property("Style", &Self::Style, &Self::SetStyle).Default(psTextOnly),
  Property("Tag", &Self::Tag, &Self::SetTag).Default(0),
  Property("Text", &Self::Text, &Self::SetText),
  Property("TextOptions", &Self::TextOptions, &Self::SetTextOptions),
  Property("Width", &Self::Width, &Self::SetWidth).Stored(&Self::IsWidthStored),
  Property("OnClick", &Self::OnClick),
  Property("OnDblClick", &Self::OnDblClick),
  Property("OnDrawText", &Self::OnDrawText),
  Property("OnMouseDown", &Self::OnMouseDown),
  Property("OnMouseMove", &Self::OnMouseMove),
  Property("OnMouseUp", &Self::OnMouseUp),
  Property("OnTextChanged", &Self::OnTextChanged))

// Joins the collection once its own fields are set: joining makes the bar
// lay its parts out again.
TfcStatusPanel::TfcStatusPanel(TCollection* Collection)
    : TfcCollectionItem(nullptr), FFont(std::make_unique<TFont>()) {
  // The text object reports back to this panel through three callbacks bound to it and uses the
  // panel's own font. The destructor has to cut these ties again.
  FTextOptions = std::make_unique<TfcCaptionText>(
      MakeTextCallbacks(TNotifyEvent(this, &TfcStatusPanel::TextOptionsChanged),
                        TNotifyEvent(this, &TfcStatusPanel::TextSizeChanged),
                        TfcIsEnabledEvent(this, &TfcStatusPanel::TextEnabledAnswer)),
      FFont.get(), nullptr);
  FTextOptions->SetVAlignment(vaVCenter);
  // The bar's font is copied before OnChange is connected, so this first assignment does not
  // report a change for a panel that has not joined its collection yet.
  if (auto* panels = dynamic_cast<TfcStatusPanels*>(Collection))
    if (TfcCustomStatusBar* bar = panels->StatusBar()) FFont->Assign(bar->Font());
  FFont->OnChange = TNotifyEvent(this, &TfcStatusPanel::FontChanged);
  SetCollection(Collection);
  // The name is chosen only after joining, because the free number comes from the collection.
  // While SetCollection runs the name is still empty and Notify counts nothing for it, so the
  // panel has to be counted by hand below.
  FName = GetDefaultName();
  if (auto* panels = dynamic_cast<TfcStatusPanels*>(Collection)) panels->NameAdded(this);
}

TfcStatusPanel::~TfcStatusPanel() {
  // The collection no longer sees a panel once this part of it is gone.
  if (auto* panels = dynamic_cast<TfcStatusPanels*>(Collection())) panels->NameRemoved(this);
  // The font and the text object are destroyed after this body has run; with their callbacks
  // cleared, neither can call into a panel that is already half gone.
  FFont->OnChange = nullptr;
  FTextOptions->Callbacks = TfcTextCallbacks{};
}

// Null when the panel belongs to no collection or to one without a bar. Most callers test for
// that, since a panel can exist on its own.
TfcCustomStatusBar* TfcStatusPanel::GetStatusBar() const {
  auto* panels = dynamic_cast<TfcStatusPanels*>(Collection());
  return panels ? panels->StatusBar() : nullptr;
}

// Without a collection there is nothing to compare with, so the number 0 is taken.
String TfcStatusPanel::GetDefaultName() {
  auto* panels = dynamic_cast<TfcStatusPanels*>(Collection());
  return panels ? panels->FreeDefaultName() : String("Panel0");
}

String TfcStatusPanel::DisplayName() const { return FName.empty() ? TfcCollectionItem::DisplayName() : FName; }

// Like the other plain setters, it ignores an equal value and then calls Changed(false). That
// reaches TfcStatusPanels::Update with this one item, which sends the part again if its type
// changed and invalidates its rectangle without a new layout.
void TfcStatusPanel::SetBevel(TfcStatusPanelBevel Value) {
  if (FBevel == Value) return;
  FBevel = Value;
  Changed(false);
}
void TfcStatusPanel::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed(false);
}
void TfcStatusPanel::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  Changed(false);
}
void TfcStatusPanel::SetIndent(int Value) {
  if (FIndent == Value) return;
  FIndent = Value;
  Changed(false);
}
void TfcStatusPanel::SetMargin(int Value) {
  if (FMargin == Value) return;
  FMargin = Value;
  Changed(false);
}

// A hosted control follows the panel's state. With any other style the component, if there is one,
// is left as it is; a watched rich edit, for example, stays enabled.
void TfcStatusPanel::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  if (FStyle == psControl)
    if (auto* c = dynamic_cast<TControl*>(FComponent.get())) c->SetEnabled(Value);
  Changed(false);
}

// Needs no Changed call of its own: assigning to FFont fires its OnChange, which is FontChanged.
void TfcStatusPanel::SetFont(TFont* Value) {
  FFont->Assign(Value);
  if (FStyle == psControl)
    if (auto* c = dynamic_cast<TControl*>(FComponent.get())) c->Font()->Assign(Value);
}

void TfcStatusPanel::FontChanged(TObject*) { Changed(false); }

void TfcStatusPanel::SetHint(const String& Value) {
  if (FHint == Value) return;
  FHint = Value;
  if (FStyle == psControl)
    if (auto* c = dynamic_cast<TControl*>(FComponent.get())) c->SetHint(Value);
  Changed(false);
}

// The duplicate test runs before anything is altered, so a refused name leaves the panel and the
// name counts as they were. An empty name is compared like any other, so a second panel without a
// name is refused too.
void TfcStatusPanel::SetName(const String& Value) {
  if (FName == Value) return;
  auto* panels = dynamic_cast<TfcStatusPanels*>(Collection());
  if (panels) {
    for (int i = 0; i < panels->Count(); ++i)
      if (panels->GetItem(i) != this && panels->GetItem(i)->FName == Value)
        throw EInvalidOperation(Format("A panel named %s already exists.", Value));
    // NameRemoved and NameAdded read the panel's current name. The old one must therefore be given
    // back before FName changes and the new one counted after it, or the counts of default names
    // would drift.
    panels->NameRemoved(this);
  }
  FName = Value;
  if (panels) panels->NameAdded(this);
  Changed(false);
  NotifyDisplay(this);
}

// Announces the new text and then draws the panel directly, without going through the collection.
// The hint timer relies on the early return: setting the same hint ten times a second costs
// neither an event nor a repaint.
void TfcStatusPanel::SetText(const String& Value) {
  if (FText == Value) return;
  FText = Value;
  TextChanged(Value);
  Repaint();
}

void TfcStatusPanel::TextChanged(const String& AText) {
  if (Assigned(OnTextChanged)) OnTextChanged(this, AText);
}

// A width is a whole number of pixels or a whole percentage; neither may be
// negative, as a negative width would run the part edges backwards.
void TfcStatusPanel::SetWidth(const String& Value) {
  // "120" gives n = 120, and "25%" fails the first test but passes the second with n = 25. "-5",
  // "%" and "abc" fail both and throw before any field is changed.
  int n = 0;
  bool ok = IsInteger(Value, n) && n >= 0;
  bool percent = false;
  if (!ok && Value.size() > 1 && Value.back() == '%') {
    ok = IsInteger(Value.substr(0, Value.size() - 1), n) && n >= 0;
    percent = ok;
  }
  if (!ok)
    throw EInvalidOperation("Width must be a valid, positive integer, or must be an integer followed by a \"%\" sign.");
  // The text is what counts; the pixel value is derived from it. A percentage stands at 0 pixels
  // until PixelWidths knows the bar's width and what the fixed panels leave over.
  FWidth = Value;
  FPixelWidth = percent ? 0 : n;
  if (TfcCustomStatusBar* bar = GetStatusBar()) bar->LayoutChanged();
}

// Completes a pending layout first, as otherwise a percentage panel whose width was just set would
// still answer 0.
int TfcStatusPanel::PixelWidth() const {
  if (TfcCustomStatusBar* bar = GetStatusBar()) bar->LayOutIfPending();
  return FPixelWidth;
}

// Swaps the hosted or watched component. The bar is refused as its own content, since PaintControl
// would try to make it its own parent.
void TfcStatusPanel::SetComponent(TComponent* Value) {
  if (!Value && !FComponent) return;
  TfcCustomStatusBar* bar = GetStatusBar();
  if (Value && Value == bar) throw EInvalidOperation("Control cannot equal parent StatusBar");
  // The previous control goes back to the form, so that it does not stay inside a bar whose panel
  // no longer places it. One that is being destroyed is not moved, and a rich edit shown by
  // psRichEditStatus was never taken from its place by this panel.
  if (auto* old = dynamic_cast<TControl*>(FComponent.get());
      old && !old->ComponentState().Contains(csDestroying) && FStyle != psRichEditStatus && bar) {
    if (TCustomForm* form = GetParentForm(bar)) old->SetParent(form);
  }
  FComponent = Value;
  // Asks the component to tell the bar when it is freed; the bar's Notification passes that on to
  // its panels.
  if (Value && bar) Value->FreeNotification(bar);
  // The style follows the kind of component. A rich edit is a control as well, so it has to be
  // tested first, or it would be moved into the bar instead of being watched for its caret
  // position.
  if (!Value) FStyle = psTextOnly;
  else if (dynamic_cast<TCustomRichEdit*>(Value)) SetStyle(psRichEditStatus);
  else if (dynamic_cast<TControl*>(Value)) SetStyle(psControl);
  Changed(false);
}

void TfcStatusPanel::SetStyle(TfcStatusPanelStyle Value) {
  TfcCustomStatusBar* bar = GetStatusBar();
  // The old style's timer is stopped only if no other panel needs it. Going from psDate to psTime
  // in a bar with no other clock panel stops the date timer here and starts it again below.
  if (Value != FStyle && bar && bar->HandleAllocated()) {
    TfcStatusPanelStyle old = FStyle;
    FStyle = Value;  // so that this panel no longer counts for its old timer
    if (old == psRichEditStatus) bar->StopTimerIfUnused(kTimerRich);
    if (old == psHint || old == psHintContainerOnly) bar->StopTimerIfUnused(kTimerHint);
    if (old == psDateTime || old == psDate || old == psTime) bar->StopTimerIfUnused(kTimerDate);
  }
  // Covers the case of no window too. No timer can be started then, and CreateWnd starts the ones
  // needed from the styles it finds.
  FStyle = Value;
  // A control has one parent, so every other panel of any bar that names this component gives it
  // up before this panel places it.
  if (Value == psControl && bar) bar->ReleaseComponent(FComponent, this, false);
  if (bar && bar->HandleAllocated() && !bar->ComponentState().Contains(csDesigning)) {
    if (Value == psDateTime || Value == psDate || Value == psTime) bar->StartTimer(kTimerDate);
    if (Value == psRichEditStatus) bar->StartTimer(kTimerRich);
    if (Value == psHint || Value == psHintContainerOnly) bar->StartTimer(kTimerHint);
  }
  Changed(false);
}

// Called by the bar for each component notice. Clearing through SetComponent also turns the panel
// back into a text panel, so it does not go on as a control panel without a control.
void TfcStatusPanel::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation != opRemove) return;
  if (AComponent == FComponent) SetComponent(nullptr);
}

// The rectangle is in client coordinates of the bar and stays all zero while the bar has no
// window.
TRect TfcStatusPanel::GetPanelRect() {
  RECT r{};
  TfcCustomStatusBar* bar = GetStatusBar();
  // A panel past the last part has its share of that part.
  if (bar && bar->HandleAllocated()) bar->PanelRect(Index(), r);
  return r;
}

// Takes a point relative to the panel's corner, moves it by the panel's position into bar
// coordinates and lets the bar convert those. Without a bar the sum is returned as it is.
TPoint TfcStatusPanel::PanelToScreen(const TPoint& P) {
  TRect r = GetPanelRect();
  TfcCustomStatusBar* bar = GetStatusBar();
  TPoint p{P.x + r.left, P.y + r.top};
  return bar ? bar->ClientToScreen(p) : p;
}

// Copies the fields directly, so the texts and styles do not pass through the setters one at a
// time. FName is not copied: names have to differ within a bar, so the target keeps its own.
void TfcStatusPanel::AssignTo(TPersistent* Dest) {
  auto* d = dynamic_cast<TfcStatusPanel*>(Dest);
  if (!d) {
    TfcCollectionItem::AssignTo(Dest);
    return;
  }
  d->FBevel = FBevel;
  d->FColor = FColor;
  TfcCustomStatusBar* dbar = d->GetStatusBar();
  // A target bar in the csAncestor state keeps the component it already has.
  if (!(dbar && dbar->ComponentState().Contains(csAncestor))) d->FComponent = FComponent.get();
  d->FEnabled = FEnabled;
  d->FFont->Assign(FFont.get());
  d->FHint = FHint;
  d->FImageIndex = FImageIndex;
  d->FIndent = FIndent;
  d->FMargin = FMargin;
  d->FPopupMenu = FPopupMenu.get();
  d->FStyle = FStyle;
  d->FText = FText;
  d->FWidth = FWidth;
  d->FTextOptions->Assign(FTextOptions.get());
  d->OnClick = OnClick;
  d->OnDblClick = OnDblClick;
  d->OnDrawText = OnDrawText;
  d->OnMouseDown = OnMouseDown;
  d->OnMouseMove = OnMouseMove;
  d->OnMouseUp = OnMouseUp;
  d->OnTextChanged = OnTextChanged;
}

void TfcStatusPanel::Click() {
  if (Assigned(OnClick)) OnClick(this);
}

void TfcStatusPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Assigned(OnMouseUp)) OnMouseUp(this, Button, Shift, X, Y);
}

// The handler runs before the popup menu opens. X and Y arrive in the bar's client coordinates,
// not the panel's, which is why the bar alone can turn them into the screen position Popup
// expects.
void TfcStatusPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Assigned(OnMouseDown)) OnMouseDown(this, Button, Shift, X, Y);
  if (Button == mbRight && FPopupMenu) {
    TfcCustomStatusBar* bar = GetStatusBar();
    TPoint p = bar ? bar->ClientToScreen(TPoint{X, Y}) : TPoint{X, Y};
    FPopupMenu->Popup(p.x, p.y);
  }
}

void TfcStatusPanel::MouseMove(TShiftState Shift, int X, int Y) {
  if (Assigned(OnMouseMove)) OnMouseMove(this, Shift, X, Y);
  TfcCustomStatusBar* bar = GetStatusBar();
  // The bar shows one hint for its whole window, so the hint of the panel under the mouse is put
  // in as the mouse crosses over. A hint already on show belongs to the previous panel and is
  // cancelled first.
  if (bar && bar->Hint() != FHint) {
    if (Application) Application->CancelHint();
    bar->SetHint(FHint);
  }
}

void TfcStatusPanel::DblClick() {
  if (Assigned(OnDblClick)) OnDblClick(this);
  BYTE vk = 0;
  // Only the key-state styles go further. For the others the double click ends with the event
  // above.
  switch (FStyle) {
    case psOverWrite: vk = VK_INSERT; break;
    case psCapsLock: vk = VK_CAPITAL; break;
    case psNumLock: vk = VK_NUMLOCK; break;
    case psScrollLock: vk = VK_SCROLL; break;
    default: return;
  }
  // A synthetic press and release of the key toggles it when the input is
  // taken; the keyboard state of this moment is put back meanwhile.
  BYTE state[256] = {};
  GetKeyboardState(state);
  SimulateKeyDown(vk);
  SimulateKeyUp(vk);
  SetKeyboardState(state);
}

// Returns true only if the displayed text changed. FText is written directly because this runs
// from within Paint, where SetText would start another repaint of the same panel.
bool TfcStatusPanel::UpdateDateTimeText() {
  TDateTime now = Now();
  String text;
  switch (FStyle) {
    case psDateTime:
      text = FormatDateTime(FormatSettings.ShortDateFormat + " " + FormatSettings.ShortTimeFormat, now);
      FLastDate = now;
      break;
    case psDate:
      text = FormatDateTime(FormatSettings.ShortDateFormat, now);
      // A TDateTime counts days, with the time of day as its fraction. Keeping the whole day alone
      // lets Repaint compare it with today's floor and skip a date panel until midnight has
      // passed.
      FLastDate = std::floor(now);
      break;
    case psTime:
      text = FormatDateTime(FormatSettings.ShortTimeFormat, now);
      FLastDate = now - std::floor(now);
      break;
    default: return false;
  }
  if (text == FText) return false;
  FText = text;
  TextChanged(text);
  return true;
}

void TfcStatusPanel::Paint(TCanvas* ACanvas, const TRect& ARect) {
  // The canvas and rectangle are put back on every way out, because an event handler may cause the
  // same panel to be painted again inside this call, and the outer painting must then go on with
  // its own.
  TCanvas* savedCanvas = FCanvas;
  TRect savedRect = FRect;
  FCanvas = ACanvas;
  FRect = ARect;
  try {
    if (FStyle == psDateTime || FStyle == psDate || FStyle == psTime) UpdateDateTimeText();
    if (FStyle != psControl) {
      FCanvas->Brush()->SetStyle(bsSolid);
      FCanvas->Brush()->SetColor(FColor);
      FCanvas->FillRect(FRect);
    }
    // Styles without a case of their own, the three clock styles among them, draw FText; for the
    // clocks it was refreshed just above.
    switch (FStyle) {
      case psControl: PaintControl(); break;
      case psOverWrite:
      case psCapsLock:
      case psNumLock:
      case psScrollLock: PaintKeyState(); break;
      case psGlyph: PaintGlyph(); break;
      case psRichEditStatus: PaintRichEditStatus(); break;
      case psHint:
      case psHintContainerOnly: PaintHint(); break;
      case psUserName: PaintUserName(); break;
      case psComputerName: PaintComputerName(); break;
      default: DrawText(FText, FRect, FEnabled); break;
    }
  } catch (...) {
    FCanvas = savedCanvas;
    FRect = savedRect;
    throw;
  }
  FCanvas = savedCanvas;
  FRect = savedRect;
}

// Every style that shows text ends here. The text gets 2 pixels of room on both sides plus the
// indent on the left: a rectangle from 100 to 200 with an indent of 4 leaves 106 to 198.
void TfcStatusPanel::DrawText(const String& AText, const TRect& ARect, bool AEnabled) {
  TRect r = ARect;
  r.left += 2 + FIndent;
  r.right -= 2;
  FCanvas->Font()->Assign(FFont ? FFont.get() : GetStatusBar()->Font());
  FTextOptions->SetCanvas(FCanvas);
  FTextOptions->SetBounds(r);
  // A handler that makes the panel draw itself again gets this far and no further, which stops an
  // endless recursion through OnDrawText.
  if (FInDrawing) return;
  FInDrawing = true;
  String text = AText;
  bool enabled = AEnabled;
  // The text object's change report is silenced while the handler runs, so options set in
  // OnDrawText do not ask for yet another repaint. It is restored on the exception path as well,
  // or later changes would go unnoticed.
  TNotifyEvent saved = FTextOptions->Callbacks.Changed;
  FTextOptions->Callbacks.Changed = nullptr;
  try {
    if (Assigned(OnDrawText)) OnDrawText(this, text, enabled);
  } catch (...) {
    FTextOptions->Callbacks.Changed = saved;
    FInDrawing = false;
    throw;
  }
  FTextOptions->Callbacks.Changed = saved;
  // Set once more, since a nested drawing during the handler may have left the text object with
  // another canvas.
  FTextOptions->SetCanvas(FCanvas);
  FTextOptions->SetText(text);
  FTextEnabled = enabled;
  FCanvas->Brush()->SetStyle(bsClear);
  try {
    FTextOptions->Draw();
  } catch (...) {
    FInDrawing = false;
    throw;
  }
  FInDrawing = false;
  // Reports a drawn text that differs from the stored one, after the guard has been cleared.
  // Key-state panels empty FText before drawing, so for them each non-empty text drawn is
  // reported.
  if (text != FText) TextChanged(text);
}

// Makes the control a child of the bar at its first painting and fits it into the room the text
// leaves. The text must be drawn first, because TextRect is read afterwards to find where it ends.
void TfcStatusPanel::PaintControl() {
  auto* control = dynamic_cast<TControl*>(FComponent.get());
  TfcCustomStatusBar* bar = GetStatusBar();
  if (!control || !bar || bar->ComponentState().Contains(csLoading)) return;
  if (control->Parent() != bar) control->SetParent(bar);
  DrawText(FText, FRect, FEnabled);
  TRect r = FRect;
  if (!FText.empty()) {
    TRect t = FTextOptions->TextRect();
    if (FTextOptions->Alignment() == taLeftJustify) r.left = t.right + 2;
    else if (FTextOptions->Alignment() == taRightJustify) r.right = t.left - 2;
  }
  // With a rectangle from 100 to 300, left-aligned text ending at 140 and a margin of 3, the
  // control reaches from 145 to 297. If nothing remains after the margin, the control keeps its
  // former place.
  InflateRect(&r, -FMargin, -FMargin);
  if (r.right - r.left > 0 && r.bottom - r.top > 0) {
    // Bounds that are already right are not set again, so an ordinary repaint does not resize the
    // control and set off further painting.
    if (control->Left() != r.left || control->Top() != r.top || control->Width() != r.right - r.left ||
        control->Height() != r.bottom - r.top)
      control->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  if (auto* w = dynamic_cast<TWinControl*>(control); w && !ThemesActiveFor(bar)) InvalidateTree(w);
}

void TfcStatusPanel::PaintKeyState() {
  // The label comes from the bar's StatusBarText, not from the panel, so any text stored here is
  // dropped.
  FText.clear();
  TfcCustomStatusBar* bar = GetStatusBar();
  TfcStatusBarText* texts = bar->StatusBarText();
  String text;
  int vk = 0;
  switch (FStyle) {
    case psOverWrite: text = texts->Overwrite(); vk = VK_INSERT; break;
    case psCapsLock: text = texts->CapsLock(); vk = VK_CAPITAL; break;
    case psNumLock: text = texts->NumLock(); vk = VK_NUMLOCK; break;
    default: text = texts->ScrollLock(); vk = VK_SCROLL; break;
  }
  // The low bit of GetKeyState tells whether a key is toggled on. It becomes the enabled flag of
  // DrawText, so the label is drawn in the disabled look while the key is off.
  bool on = (GetKeyState(vk) & 1) != 0;
  if (Assigned(bar->OnDrawKeyboardState)) bar->OnDrawKeyboardState(bar, this, on, FRect, text);
  DrawText(text, FRect, on);
}

void TfcStatusPanel::PaintGlyph() {
  TfcCustomStatusBar* bar = GetStatusBar();
  TCustomImageList* images = bar->Images();
  TRect r = FRect;
  // An index outside the list, or a missing list, simply leaves a panel with text. The image is
  // centred vertically: in a height of 20 an image of 16 starts 2 pixels down.
  if (images && FImageIndex >= 0 && FImageIndex < images->Count()) {
    DrawListImage(images, FImageIndex, FCanvas, FRect.left + FMargin,
                  FRect.top + (RectHeightOf(FRect) - images->Height()) / 2, ILD_NORMAL, FEnabled);
    // The text starts behind the image. A 16 pixel image moves it 21 pixels, to which DrawText
    // adds its own 2 and the indent.
    r.left = FRect.left + images->Width() + 5;
  }
  DrawText(FText, r, FEnabled);
}

// Tells whether the mouse is over the nearest frame around the bar or, without a frame, over the
// form. The walk stops at the first form it meets, and while another form is active the answer is
// false wherever the mouse is. Right and bottom edges do not count as inside.
bool TfcStatusPanel::ContainerHasMouse() {
  TfcCustomStatusBar* bar = GetStatusBar();
  TCustomForm* form = GetParentForm(bar);
  if (form && Screen && Screen->ActiveForm() && Screen->ActiveForm() != form) return false;
  TPoint cursor;
  CursorPosition(cursor);
  for (TWinControl* p = bar->Parent(); p; p = p->Parent()) {
    if (dynamic_cast<TCustomForm*>(p)) break;
    if (ClassNameInherits(p, "TCustomFrame")) {
      TRect r = p->ClientRect();
      TPoint tl = p->ClientToScreen(TPoint{r.left, r.top});
      TPoint br = p->ClientToScreen(TPoint{r.right, r.bottom});
      return cursor.x >= tl.x && cursor.x < br.x && cursor.y >= tl.y && cursor.y < br.y;
    }
  }
  if (!form) return false;
  TRect b = form->BoundsRect();
  return cursor.x >= b.left && cursor.x < b.right && cursor.y >= b.top && cursor.y < b.bottom;
}

void TfcStatusPanel::PaintHint() {
  // Paint has already filled the background, so with the mouse elsewhere the panel comes out
  // blank.
  if (FStyle == psHintContainerOnly && !ContainerHasMouse()) return;
  DrawText(Application ? Application->Hint() : String(), FRect, FEnabled);
}

void TfcStatusPanel::PaintUserName() {
  char buffer[26] = {};
  // The buffer is one byte longer than the size passed and starts zeroed, so the text is
  // terminated in any case. If the call fails, as it does for a name that does not fit, only the
  // background shows.
  DWORD size = 25;
  if (GetUserName(buffer, &size)) DrawText(String(buffer), FRect, FEnabled);
}

void TfcStatusPanel::PaintComputerName() {
  char buffer[26] = {};
  DWORD size = 25;
  String name = GetComputerName(buffer, &size) ? String(buffer) : String();
  DrawText(name, FRect, FEnabled);
}

void TfcStatusPanel::PaintRichEditStatus() {
  // The stored line and column count from 0 and are shown from 1, so a caret at the very start
  // reads "Ln: 1, Col: 1".
  DrawText("Ln: " + IntToStr(FRichLine + 1) + ", Col: " + IntToStr(FRichCol + 1), FRect, FEnabled);
}

// Draws the panel at once instead of waiting for WM_PAINT: it paints into a bitmap of the panel's
// size and copies that to the window in one step, which avoids flicker on the timers' frequent
// calls.
void TfcStatusPanel::Repaint() {
  TfcCustomStatusBar* bar = GetStatusBar();
  if (!bar || bar->ComponentState().Contains(csLoading) || !bar->HandleAllocated()) return;
  // The whole bar is laid out and painted soon: this panel with it.
  if (bar->LayoutPending()) return;
  TRect part = GetPanelRect();
  // A date panel is drawn again only on a new day. While the bar is being sized this shortcut is
  // off, because the panel's surface has to be refreshed even though its text stays the same.
  if (FStyle == psDate && !bar->Sizing() && std::floor(Now()) == FLastDate) return;
  // The face inside the part's border, as the owner drawing gets it.
  InflateRect(&part, -1, -1);
  int width = RectWidthOf(part);
  // The last panel gives up the strip under the size grip, as DrawPanel does, so the copy does not
  // cover the grip.
  if (bar->SizeGrip() && Index() == bar->Panels()->Count() - 1) width -= GripWidth();
  int height = RectHeightOf(part);
  if (width < 1 || height < 1) return;
  TBitmap bitmap;
  bitmap.SetWidth(width);
  bitmap.SetHeight(height);
  bitmap.Canvas()->Font()->Assign(bar->Font());
  Paint(bitmap.Canvas(), TRect{0, 0, width, height});
  // The window's device context is taken only once Paint has finished, so an exception from a
  // handler leaves none unreleased.
  HDC dc = GetDC(bar->Handle());
  BitBlt(dc, part.left, part.top, width, height, bitmap.Canvas()->Handle(), 0, 0, SRCCOPY);
  ReleaseDC(bar->Handle(), dc);
}

// ---------------------------------------------------------------------------
// TfcStatusPanels

QUILLA_PUBLISHED(TfcStatusPanels)

TfcStatusPanels::TfcStatusPanels(TfcCustomStatusBar* StatusBar)
    : TfcCollection(classid(TfcStatusPanel)), FStatusBar(StatusBar) {}

TPersistent* TfcStatusPanels::GetOwner() const { return FStatusBar; }

// The whole list is walked, and if several panels share a name the last one is returned. Null
// means there is no such panel.
TfcStatusPanel* TfcStatusPanels::FindPanel(const String& Name) const {
  TfcStatusPanel* found = nullptr;
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->Name() == Name) found = GetItem(i);
  return found;
}

namespace {

// n of a default name "Panel<n>" (digits only, no leading zero), else -1.
int DefaultNameNumber(const String& Name) {
  // "Panel0" gives 0 and "Panel12" gives 12, while "Panel", "Panel012" and "Panel1a" give -1. At
  // most nine digits are accepted, so the sum cannot overflow an int.
  const size_t prefix = 5;  // "Panel"
  if (Name.size() <= prefix || Name.size() > prefix + 9 || Name.compare(0, prefix, "Panel") != 0) return -1;
  if (Name[prefix] == '0' && Name.size() > prefix + 1) return -1;
  int n = 0;
  for (size_t i = prefix; i < Name.size(); ++i) {
    if (Name[i] < '0' || Name[i] > '9') return -1;
    n = n * 10 + (Name[i] - '0');
  }
  return n;
}

}  // namespace

// Default names up to this number are counted; a higher one (never given
// by the bar itself before as many panels exist) is looked for.
constexpr int kCountedDefaultNames = 1 << 20;

// Counts the panels bearing each default name. A count rather than a flag is needed because a
// panel moved in from another collection may bring a name already in use here.
void TfcStatusPanels::NameAdded(TfcStatusPanel* Panel) {
  int n = DefaultNameNumber(Panel->Name());
  if (n < 0 || n >= kCountedDefaultNames) return;
  if (static_cast<size_t>(n) >= FDefaultNames.size()) FDefaultNames.resize(static_cast<size_t>(n) + 1, 0);
  ++FDefaultNames[static_cast<size_t>(n)];
}

void TfcStatusPanels::NameRemoved(TfcStatusPanel* Panel) {
  int n = DefaultNameNumber(Panel->Name());
  if (n < 0 || n >= kCountedDefaultNames || static_cast<size_t>(n) >= FDefaultNames.size()) return;
  // The name is free again once no panel has it.
  if (--FDefaultNames[static_cast<size_t>(n)] == 0 && n < FFreeFrom) FFreeFrom = n;
}

// Searches upwards from FFreeFrom, below which no counted number is free; NameRemoved lowers it
// when a smaller one is released. With Panel0 to Panel2 present, removing Panel1 sets it back to 1
// and the next panel becomes Panel1. The number is not reserved here: it counts as taken only
// after NameAdded.
String TfcStatusPanels::FreeDefaultName() {
  for (;; ++FFreeFrom) {
    const auto n = static_cast<size_t>(FFreeFrom);
    if (FFreeFrom < kCountedDefaultNames) {
      if (n >= FDefaultNames.size() || FDefaultNames[n] == 0) return "Panel" + IntToStr(FFreeFrom);
    } else if (!FindPanel("Panel" + IntToStr(FFreeFrom))) {
      return "Panel" + IntToStr(FFreeFrom);
    }
  }
}

// A panel moved in from another collection brings its name.
void TfcStatusPanels::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  TfcCollection::Notify(Item, Action);
  if (FStatusBar) FStatusBar->PanelsChanged(Item, Action);
  // If this is reached from the base destructor of a panel, the cast yields null, as the derived
  // part is already gone. Its name was given back in ~TfcStatusPanel, so it is not subtracted
  // twice.
  auto* panel = dynamic_cast<TfcStatusPanel*>(Item);
  if (!panel) return;
  // Heard of by the bar at once, unless the panels are being updated.
  FAppended = Action == cnAdded && UpdateCount() == 0 ? panel : nullptr;
  if (Action == cnAdded) NameAdded(panel);
  else if (Action == cnExtracting) NameRemoved(panel);
}

void TfcStatusPanels::RepaintStyle(TfcStatusPanelStyle Style) {
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->Style() == Style) GetItem(i)->Repaint();
}

void TfcStatusPanels::Update(TCollectionItem* Item) {
  // The mark set by Notify is valid for this one call and is taken off at once, so a later change
  // is not mistaken for an appended panel.
  TfcStatusPanel* appended = FAppended;
  FAppended = nullptr;
  if (!FStatusBar || !FStatusBar->Panels()) return;
  // Moved or changed: any panel's place. A panel appended has added its own.
  if (!Item && !(appended && GetItem(Count() - 1) == appended)) FStatusBar->FSharedStartsKnown = false;
  // A single item means its look changed, and only its rectangle is refreshed. No item means that
  // number, order or sizes may have changed, which calls for a new layout, with the one exception
  // below.
  if (Item) {
    FStatusBar->UpdatePanel(Item->Index(), true);
  } else if (appended && Count() > kMaxParts && GetItem(Count() - 1) == appended) {
    // A panel added past the window's parts changes no part: it is drawn
    // in the last one.
    FStatusBar->InvalidateWholeBar();
  } else {
    FStatusBar->LayoutChanged();
  }
}

// ---------------------------------------------------------------------------
// TfcCustomStatusBar

QUILLA_IMPLEMENT_CLASS(TfcCustomStatusBar)

QUILLA_PUBLISHED(TfcStatusBar,
  Republish("Align").Default(alBottom),
  Property("DisableThemes", &Self::DisableThemes, &Self::SetDisableThemes).Default(false),
  Property("Images", &Self::Images, &Self::SetImages),
  Property("Panels", &Self::Panels, &Self::SetPanels),
  Property("SimplePanel", &Self::SimplePanel, &Self::SetSimplePanel).Default(false),
  Property("SimpleText", &Self::SimpleText, &Self::SetSimpleText),
  Property("SizeGrip", &Self::SizeGrip, &Self::SetSizeGrip).Default(true),
  Property("StatusBarText", &Self::StatusBarText, &Self::SetStatusBarText),
  Property("OnDrawKeyboardState", &Self::OnDrawKeyboardState),
  Property("OnDrawPanel", &Self::OnDrawPanel))

TfcCustomStatusBar::TfcCustomStatusBar(TComponent* AOwner)
    : TWinControl(AOwner),
      FStatusBarText(std::make_unique<TfcStatusBarText>(this)),
      FCanvas(std::make_unique<TControlCanvas>()) {
  // Created in the body, with the bar's base already in place. Until this assignment Panels() is
  // null, which Update and Resize allow for.
  FPanels = std::make_unique<TfcStatusPanels>(this);
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
  SetColor(clBtnFace);
  SetBounds(Left(), Top(), Width(), 20);
  SetAlign(alBottom);
  Bars().push_back(this);
  InstallHook();
}

TfcCustomStatusBar::~TfcCustomStatusBar() {
  auto& bars = Bars();
  // The bar leaves the list before its panels go, so neither the key hook nor ReleaseComponent of
  // another bar can reach it while it is being taken down.
  bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
  // Done here while the bar's members still exist, because the panels call back into the bar as
  // they are destroyed. The pointer is already null during that time, and the methods they reach
  // test for it.
  FPanels.reset();
}

// The stored wish counts only if the bar sits directly on a form with a sizeable border; inside a
// panel or frame there is no grip. The answer can thus differ from the value last set.
bool TfcCustomStatusBar::SizeGrip() const {
  if (!FSizeGripStored) return false;
  auto* form = dynamic_cast<TCustomForm*>(Parent());
  return form && (form->BorderStyle() == bsSizeable || form->BorderStyle() == bsSizeToolWin);
}

void TfcCustomStatusBar::SetSizeGrip(bool Value) {
  FSizeGripStored = Value;
  // The grip is a window style chosen in CreateParams, so an existing window has to be made anew.
  if (HandleAllocated()) RecreateWnd();
}

void TfcCustomStatusBar::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}

void TfcCustomStatusBar::SetSimplePanel(bool Value) {
  if (FSimplePanel == Value) return;
  FSimplePanel = Value;
  if (HandleAllocated()) SendMessage(FHandle, SB_SIMPLE, Value ? 1 : 0, 0);
}

// The text is kept even without a window, and CreateWnd sends it when there is one.
void TfcCustomStatusBar::SetSimpleText(const String& Value) {
  if (FSimpleText == Value) return;
  FSimpleText = Value;
  if (HandleAllocated()) SendMessage(FHandle, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(FSimpleText.c_str()));
}

void TfcCustomStatusBar::CreateParams(TCreateParams& Params) {
  INITCOMMONCONTROLSEX icc;
  icc.dwICC = ICC_BAR_CLASSES;
  if (!InitCommonControlsEx(&icc)) InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, STATUSCLASSNAME);
  // The class library places the bar (Align); the window must not move itself.
  Params.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE;
  Params.Style |= SizeGrip() ? SBARS_SIZEGRIP : CCS_TOP;
  // With themes the whole bar is redrawn on every size change. Without them the horizontal redraw
  // is switched off and Resize invalidates just the strip at the right end.
  if (ThemesActiveFor(this)) Params.WindowClass.style |= CS_HREDRAW | CS_VREDRAW;
  else Params.WindowClass.style &= ~CS_HREDRAW;
}

bool TfcCustomStatusBar::AnyPanel(std::initializer_list<TfcStatusPanelStyle> Styles, TfcStatusPanel* Except) const {
  for (int i = 0; i < FPanels->Count(); ++i) {
    TfcStatusPanel* p = FPanels->GetItem(i);
    if (p == Except) continue;
    for (TfcStatusPanelStyle s : Styles)
      if (p->Style() == s) return true;
  }
  return false;
}

void TfcCustomStatusBar::StartTimer(UINT Id) {
  if (!HandleAllocated()) return;
  // Clocks tick once a second, hint and caret position ten times. Starting an identifier that is
  // already running replaces that timer, so several panels share one.
  SetTimer(FHandle, Id, Id == kTimerDate ? 1000 : 100, nullptr);
}

void TfcCustomStatusBar::StopTimerIfUnused(UINT Id) {
  if (!HandleAllocated()) return;
  // Asks the panels' present styles, so a caller that changes a style must store the new one
  // before calling.
  bool used = Id == kTimerDate   ? AnyPanel({psDateTime, psDate, psTime})
              : Id == kTimerHint ? AnyPanel({psHint, psHintContainerOnly})
                                 : AnyPanel({psRichEditStatus});
  if (!used) KillTimer(FHandle, Id);
}

void TfcCustomStatusBar::CreateWnd() {
  TWinControl::CreateWnd();
  // A new window knows nothing of what the former one was sent. Without this, UpdatePanels would
  // find its remembered edges and parts unchanged and leave the new window without them.
  ForgetSentParts();
  UpdatePanels();
  if (!FSimpleText.empty()) SendMessage(FHandle, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(FSimpleText.c_str()));
  if (FSimplePanel) SendMessage(FHandle, SB_SIMPLE, 1, 0);
  if (!ComponentState().Contains(csDesigning)) {
    if (AnyPanel({psHint, psHintContainerOnly})) StartTimer(kTimerHint);
    if (AnyPanel({psDateTime, psDate, psTime})) StartTimer(kTimerDate);
    if (AnyPanel({psRichEditStatus})) StartTimer(kTimerRich);
  }
}

void TfcCustomStatusBar::DestroyWnd() {
  SendMessage(FHandle, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(""));
  ForgetSentParts();
  FWholeBarInvalid = false;
  // The timers belong to the window, so they are stopped while its handle still exists.
  KillTimer(FHandle, kTimerDate);
  KillTimer(FHandle, kTimerHint);
  KillTimer(FHandle, kTimerRich);
  TWinControl::DestroyWnd();
}

void TfcCustomStatusBar::Loaded() {
  TWinControl::Loaded();
  // Resize does nothing while the bar is loading, so the widths read from the form are turned into
  // pixels here.
  Resize();
}

void TfcCustomStatusBar::Invalidate() {
  if (ComponentState().Contains(csLoading)) return;
  TWinControl::Invalidate();
}

// Works out the panels' pixel widths in two passes and tells whether any width is a percentage. In
// a bar of 400 with "100", "50%" and "50%", the first pass gives 100 to the fixed panel and marks
// the others -1; the second gives each 50 * 300 / 100 = 150.
bool TfcCustomStatusBar::PixelWidths() {
  if (!FPanels || ComponentState().Contains(csLoading) || Width() == 0) return false;
  int barWidth = Width();
  int used = 0;
  bool percent = false;
  for (int i = 0; i < FPanels->Count(); ++i) {
    TfcStatusPanel* p = FPanels->GetItem(i);
    int n = 0;
    if (!IsInteger(p->FWidth, n)) n = -1;
    // A fixed panel gets no more than the room left, so later ones can shrink to 0. The -1 of a
    // percentage stays below any room left and survives as the mark for the second pass.
    p->FPixelWidth = SmallerInt(barWidth - used, n);
    if (p->FPixelWidth != -1) used += p->FPixelWidth;
    if (p->FWidth.find('%') != String::npos) percent = true;
  }
  for (int i = 0; i < FPanels->Count(); ++i) {
    TfcStatusPanel* p = FPanels->GetItem(i);
    // Percentages refer to what the fixed panels leave over. If that is nothing, the panel keeps
    // its -1, which UpdatePanels treats as a width of 0.
    if (p->FPixelWidth != -1 || barWidth - used <= 0) continue;
    int n = 0;
    if (IsInteger(p->FWidth.substr(0, p->FWidth.size() - 1), n)) p->FPixelWidth = n * (barWidth - used) / 100;
  }
  return percent;
}

void TfcCustomStatusBar::Resize() {
  TWinControl::Resize();
  if (!FPanels || ComponentState().Contains(csLoading) || Width() == 0) return;
  int barWidth = Width();
  std::vector<int> before;
  // The widths are noted before PixelWidths overwrites them, for the comparison at the end.
  for (int i = 0; i < FPanels->Count(); ++i) before.push_back(FPanels->GetItem(i)->FPixelWidth);
  const bool percent = PixelWidths();
  // The first sizing or a new height leads to a full layout. If only the width changed, the right
  // end alone is invalidated, including where the grip was: from 400 to 500 that is 375 to 500,
  // from 400 to 300 it is 275 to 300.
  if ((FLastWidth == 0 && FLastHeight == 0) || FLastHeight != Height()) {
    FPanels->Update(nullptr);
  } else if (HandleAllocated()) {
    RECT strip{barWidth - 25, 0, barWidth, Height()};
    if (FLastWidth < barWidth) strip.left = FLastWidth - 25;
    InvalidateRect(FHandle, &strip, TRUE);
  }
  FSharedStartsKnown = false;
  FLastWidth = barWidth;
  FLastHeight = Height();
  // A panel cut short by a narrower bar (or given room again) needs its
  // part edges moved, as a percentage panel does.
  bool moved = false;
  for (int i = 0; i < FPanels->Count(); ++i) moved |= FPanels->GetItem(i)->FPixelWidth != before[static_cast<size_t>(i)];
  if (percent || moved) UpdatePanels();
}

// Only notes that a layout is due and asks for a repaint, so setting the widths of fifty panels in
// a row costs one layout. It is carried out by LayOutIfPending.
void TfcCustomStatusBar::LayoutChanged() {
  FLayoutPending = true;
  FSharedStartsKnown = false;
  InvalidateWholeBar();
}

void TfcCustomStatusBar::LayOutIfPending() {
  if (FLayoutPending) UpdatePanels();
}

void TfcCustomStatusBar::UpdatePanels() {
  if (FLayoutPending) {
    // Cleared before anything is sent, because the messages below pass through WndProc, which
    // would otherwise start the layout again, and because UpdatePanel does nothing while a layout
    // is pending.
    FLayoutPending = false;
    PixelWidths();
  }
  if (!HandleAllocated() || !FPanels) return;
  int count = SmallerInt(FPanels->Count(), kMaxParts);
  // Without panels the window is left with a single empty part over its full width, so it holds on
  // to no panel as its value.
  if (count == 0) {
    int edge = -1;
    SendMessage(FHandle, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&edge));
    SendMessage(FHandle, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(""));
    ForgetSentParts();
    return;
  }
  std::vector<int> edges(static_cast<size_t>(count));
  int sum = 0;
  for (int i = 0; i < count; ++i) {
    // A percentage panel left without room counts as empty.
    sum += LargerInt(0, FPanels->GetItem(i)->FPixelWidth);
    // Edges are running sums of the widths, and -1 lets the last part reach the right end. Widths
    // of 100, 150 and 150 give the edges 100, 250 and -1.
    edges[static_cast<size_t>(i)] = i < count - 1 ? sum : -1;
  }
  if (edges != FSentEdges) {
    SendMessage(FHandle, SB_SETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(edges.data()));
    FSentEdges = std::move(edges);
  } else {
    InvalidateRect(FHandle, nullptr, TRUE);
  }
  // Added entries start with a null panel, which matches no real part, so UpdatePanel is sure to
  // send them.
  FSentParts.resize(static_cast<size_t>(count), {nullptr, 0});
  for (int i = 0; i < count; ++i) UpdatePanel(i, false);
}

// The control holds at most kMaxParts parts; the panels past the last one
// share the last part, each with its own width there, the last panel
// reaching the part's right end.
bool TfcCustomStatusBar::PanelRect(int Index, RECT& Rect, const RECT* LastPart) {
  LayOutIfPending();
  int count = SmallerInt(FPanels->Count(), kMaxParts);
  if (Index < count - 1 || FPanels->Count() <= kMaxParts)
    return SendMessage(FHandle, SB_GETRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&Rect)) != 0;
  RECT part{};
  if (LastPart) part = *LastPart;
  else if (!SendMessage(FHandle, SB_GETRECT, static_cast<WPARAM>(count - 1), reinterpret_cast<LPARAM>(&part)))
    return false;
  // Panels from index 127 on lie side by side in the last part. If it runs from 1000 to 1200 and
  // they are 50, 80 and 30 wide, their starts are 0, 50 and 130: the second covers 1050 to 1130
  // and the last 1130 to 1200. Anything beyond the part's end is cut off there.
  const int first = count - 1;
  if (!FSharedStartsKnown) {
    FSharedStarts.resize(static_cast<size_t>(FPanels->Count() - first));
    int start = 0;
    for (int i = first; i < FPanels->Count(); ++i) {
      FSharedStarts[static_cast<size_t>(i - first)] = start;
      start += LargerInt(0, FPanels->GetItem(i)->FPixelWidth);
    }
    FSharedStartsKnown = true;
  }
  int x = part.left + FSharedStarts[static_cast<size_t>(Index - first)];
  Rect = part;
  Rect.left = SmallerInt(x, part.right);
  if (Index < FPanels->Count() - 1)
    Rect.right = SmallerInt(x + LargerInt(0, FPanels->GetItem(Index)->FPixelWidth), part.right);
  return true;
}

void TfcCustomStatusBar::PanelsChanged(TCollectionItem* Item, TCollectionNotification Action) {
  // A panel appended after others in the last part starts where the one
  // before it ends: its place joins those known without working out all.
  const int count = FPanels ? FPanels->Count() : 0;
  const int first = kMaxParts - 1;
  // Holds only if the starts of all earlier sharing panels are known. For a 130th panel two starts
  // must be there, for panels 127 and 128, and the new one is the start of panel 128 plus its
  // width. In every other case the starts are worked out again when next asked for.
  if (Action == cnAdded && FSharedStartsKnown && count - 1 >= kMaxParts &&
      FSharedStarts.size() == static_cast<size_t>(count - 1 - first) && FPanels->GetItem(count - 1) == Item) {
    FSharedStarts.push_back(FSharedStarts.back() + LargerInt(0, FPanels->GetItem(count - 2)->FPixelWidth));
    return;
  }
  FSharedStartsKnown = false;
}

void TfcCustomStatusBar::UpdatePanel(int Index, bool Invalidate) {
  if (!HandleAllocated() || !FPanels || Index < 0 || Index >= FPanels->Count()) return;
  // Every part is set and the whole bar painted once laid out.
  if (FLayoutPending) return;
  if (Index >= kMaxParts) {
    // Drawn with the last part.
    RECT r{};
    // The window has no part with this index, so there is nothing to send; only the panel's share
    // of the last part is invalidated.
    if (Invalidate && PanelRect(Index, r)) InvalidateRect(FHandle, &r, TRUE);
    return;
  }
  TfcStatusPanel* p = FPanels->GetItem(Index);
  UINT type = SBT_OWNERDRAW;
  if (p->Bevel() == pbNone) type |= SBT_NOBORDERS;
  else if (p->Bevel() == pbRaised) type |= SBT_POPOUT;
  // The owner-drawn part carries the panel itself as its value; a part
  // that carries it already is left alone.
  std::pair<TfcStatusPanel*, UINT> part{p, type};
  const auto at = static_cast<size_t>(Index);
  // Both the panel and the border type are compared, since after a reordering the same part may
  // carry a different panel. The low bits of the message's first argument hold the part, the
  // others the type.
  if (at >= FSentParts.size() || FSentParts[at] != part) {
    SendMessage(FHandle, SB_SETTEXTA, type | static_cast<UINT>(Index), reinterpret_cast<LPARAM>(p));
    if (at < FSentParts.size()) FSentParts[at] = part;
  }
  if (Invalidate) {
    RECT r{};
    if (PanelRect(Index, r)) InvalidateRect(FHandle, &r, TRUE);
  }
}

void TfcCustomStatusBar::CNDrawItem(TMessage& Message) {
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
  // Painting only paints: the parts were laid out as the bar's painting
  // began, and a bar with more panels than parts draws the rest in the
  // last part.
  int parts = static_cast<int>(SendMessage(FHandle, SB_GETPARTS, 0, 0));
  int index = static_cast<int>(dis->itemID);
  if (index < 0 || index >= FPanels->Count() || index >= parts) {
    Message.Result = 1;
    return;
  }
  // The last part stands for all panels that share it, so one drawing request for index 127 paints
  // every panel from there to the end.
  int last = index == kMaxParts - 1 && parts == kMaxParts ? FPanels->Count() - 1 : index;
  // The device context belongs to the window. Its state is saved, the shared canvas is attached
  // only for this drawing, and both are undone even if a handler throws.
  int saved = SaveDC(dis->hDC);
  FCanvas->SetHandle(dis->hDC);
  FCanvas->Font()->Assign(Font());
  FCanvas->Brush()->SetColor(clBtnFace);
  FCanvas->Brush()->SetStyle(bsSolid);
  try {
    for (int i = index; i <= last; ++i) {
      RECT r = dis->rcItem;
      // The rectangle of this request is passed along, so the shares are worked out from the very
      // area being painted, without asking the window again.
      if (last > index) PanelRect(i, r, &dis->rcItem);
      DrawPanel(FPanels->GetItem(i), r);
    }
  } catch (...) {
    FCanvas->SetHandle(nullptr);
    RestoreDC(dis->hDC, saved);
    throw;
  }
  FCanvas->SetHandle(nullptr);
  RestoreDC(dis->hDC, saved);
  Message.Result = 1;
}

void TfcCustomStatusBar::DrawPanel(TfcStatusPanel* Panel, const TRect& Rect) {
  TRect r = Rect;
  // The grip's width is taken off before painting, and OnDrawPanel gets the same reduced
  // rectangle. It runs after Paint, so what it draws lies on top.
  if (SizeGrip() && Panel->Index() == FPanels->Count() - 1) r.right -= GripWidth();
  Panel->Paint(FCanvas.get(), r);
  if (Assigned(OnDrawPanel)) OnDrawPanel(this, Panel, r);
}

void TfcCustomStatusBar::WMEraseBkgnd(TMessage& Message) { TWinControl::Dispatch(Message); }

void TfcCustomStatusBar::WMSizeMsg(TWMSize& Message) {
  // Stays set while the panels are repainted below, so that Repaint does not skip date panels
  // during sizing.
  FSizing = true;
  if (!Parent() || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) {
    FSizing = false;
    TMessage m(Message.Msg, Message.SizeType, MAKELPARAM(Message.Width, Message.Height));
    TWinControl::Dispatch(m);
    return;
  }
  // The platform's handling sizes the window and runs Resize.
  TMessage m(Message.Msg, Message.SizeType, MAKELPARAM(Message.Width, Message.Height));
  TWinControl::Dispatch(m);
  for (int i = 0; i < FPanels->Count(); ++i) {
    TfcStatusPanel* p = FPanels->GetItem(i);
    // Panels with another kind of component are passed over here and wait for the window's own
    // drawing request.
    if (!p->Component() || dynamic_cast<TCustomRichEdit*>(p->Component())) p->Repaint();
  }
  FSizing = false;
}

void TfcCustomStatusBar::WMTimer(TMessage& Message) {
  switch (Message.WParam) {
    case kTimerDate:
      for (int i = 0; i < FPanels->Count(); ++i) {
        TfcStatusPanel* p = FPanels->GetItem(i);
        // Repaint leads to UpdateDateTimeText, which forms the new text and reports it if it
        // changed.
        if (p->Style() == psDateTime || p->Style() == psDate || p->Style() == psTime) p->Repaint();
      }
      break;
    case kTimerHint:
      for (int i = 0; i < FPanels->Count(); ++i) {
        TfcStatusPanel* p = FPanels->GetItem(i);
        String hint = Application ? Application->Hint() : String();
        // A container-only panel keeps its last text while the mouse is elsewhere. SetText ignores
        // an unchanged hint.
        if (p->Style() == psHint || (p->Style() == psHintContainerOnly && p->ContainerHasMouse())) p->SetText(hint);
      }
      break;
    case kTimerRich:
      for (int i = 0; i < FPanels->Count(); ++i) {
        TfcStatusPanel* p = FPanels->GetItem(i);
        auto* rich = dynamic_cast<TCustomRichEdit*>(p->Component());
        if (p->Style() != psRichEditStatus || !rich) continue;
        HWND h = rich->Handle();
        int sel = rich->SelStart();
        int line = static_cast<int>(SendMessage(h, EM_LINEFROMCHAR, static_cast<WPARAM>(sel), 0));
        int col = sel - static_cast<int>(SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(-1), 0));
        if (sel - static_cast<int>(SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(line), 0)) != col) --line;
        if (line != p->FRichLine || col != p->FRichCol) {
          p->FRichLine = line;
          p->FRichCol = col;
          p->Repaint();
        }
      }
      break;
    default: TWinControl::Dispatch(Message); break;
  }
}

// The pair -1, -1 asks for the panel under the mouse cursor at this moment, and the mouse methods
// below use it. Left and top edges belong to a panel, right and bottom do not, so neighbours do
// not overlap. The borders between parts and a bar without a window give null.
TfcStatusPanel* TfcCustomStatusBar::GetPanelAt(int X, int Y) {
  if (!HandleAllocated()) return nullptr;
  TPoint p{X, Y};
  if (X == -1 && Y == -1) {
    CursorPosition(p);
    p = ScreenToClient(p);
  }
  for (int i = 0; i < FPanels->Count(); ++i) {
    RECT r{};
    if (!PanelRect(i, r)) continue;
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return FPanels->GetItem(i);
  }
  return nullptr;
}

void TfcCustomStatusBar::Click() {
  // The panel's handler runs before the bar's own, and the same order holds for the other mouse
  // methods.
  if (TfcStatusPanel* p = GetPanelAt(-1, -1)) p->Click();
  TWinControl::Click();
}

void TfcCustomStatusBar::DblClick() {
  if (TfcStatusPanel* p = GetPanelAt(-1, -1)) p->DblClick();
  TWinControl::DblClick();
}

void TfcCustomStatusBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (TfcStatusPanel* p = GetPanelAt(-1, -1)) p->MouseDown(Button, Shift, X, Y);
  TWinControl::MouseDown(Button, Shift, X, Y);
}

void TfcCustomStatusBar::MouseMove(TShiftState Shift, int X, int Y) {
  if (TfcStatusPanel* p = GetPanelAt(-1, -1)) p->MouseMove(Shift, X, Y);
  TWinControl::MouseMove(Shift, X, Y);
}

void TfcCustomStatusBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (TfcStatusPanel* p = GetPanelAt(-1, -1)) p->MouseUp(Button, Shift, X, Y);
  TWinControl::MouseUp(Button, Shift, X, Y);
}

void TfcCustomStatusBar::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // Notices can arrive while the bar is being built or destroyed, when there are no panels.
  // Otherwise each panel checks for itself whether the removed component was its own.
  if (AComponent != this && FPanels)
    for (int i = 0; i < FPanels->Count(); ++i) FPanels->GetItem(i)->Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

void TfcCustomStatusBar::WndProc(TMessage& Message) {
  // A layout put off is done before the bar is painted or its parts are
  // read.
  if (Message.Msg == WM_PAINT || Message.Msg == SB_GETPARTS || Message.Msg == SB_GETRECT) LayOutIfPending();
  // Reset before the painting, so an invalidation that a handler asks for meanwhile is not
  // swallowed.
  if (Message.Msg == WM_PAINT) FWholeBarInvalid = false;
  TWinControl::WndProc(Message);
}

// Panels added one after another past the parts ask once for a repaint.
void TfcCustomStatusBar::InvalidateWholeBar() {
  if (!HandleAllocated() || FWholeBarInvalid) return;
  InvalidateRect(FHandle, nullptr, TRUE);
  FWholeBarInvalid = true;
}

void TfcCustomStatusBar::ReleaseComponent(TComponent* AComponent, TfcStatusPanel* Panel, bool ThisBarOnly) {
  if (!AComponent) return;
  for (int i = 0; i < FPanels->Count(); ++i) {
    TfcStatusPanel* p = FPanels->GetItem(i);
    // Cleared directly, because SetComponent would move the control back to the form just as
    // another panel is taking it over. The panel left behind keeps its style, and PaintControl
    // draws nothing without a control.
    if (p != Panel && p->FComponent == AComponent) p->FComponent = nullptr;
  }
  if (ThisBarOnly) return;
  std::vector<TfcCustomStatusBar*> bars = Bars();
  for (TfcCustomStatusBar* bar : bars)
    if (bar != this) bar->ReleaseComponent(AComponent, Panel, true);
}
