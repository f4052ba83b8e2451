/*
 * Builds a numeric edit out of two windows: an up-down control that only reports steps, and a text
 * edit that hosts it as a child. A press on an arrow reaches the button as a notification, becomes
 * an up or down event, and the edit answers by reading its text as a number, adding or subtracting
 * the increment and writing the limited result back. The text is the only store of the number, so
 * reads parse it afresh. The child is placed again whenever the edit gets a window or new bounds,
 * because its position comes from the client area.
 */
#include "vcl/Spin.h"

#include <algorithm>
#include <climits>

#include "BarsNativeMouse.h"
#include "comctl/CommCtrl.h"
#include "comctl/UpDownApi.h"

namespace {
constexpr UINT kSetRectNoPaint = 0x00B4;  // EM_SETRECTNP
constexpr int kButtonWidth = 15;
}  // namespace

// ---------------------------------------------------------------------------
// TSpinButton: the up-down window without a buddy. Every step it asks for is
// refused, so its own position never runs out; the steps become events.

QUILLA_PUBLISHED(TSpinButton,
  Property("FocusControl", &Self::FocusControl, &Self::SetFocusControl),
  Property("OnDownClick", &Self::OnDownClick),
  Property("OnUpClick", &Self::OnUpClick))

TSpinButton::TSpinButton(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csOpaque};
  SetBounds(0, 0, 20, 25);
}

void TSpinButton::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TWinControl::CreateParams(Params);
  // The base parameters are filled in first; the window class is then switched to the native
  // up-down class and its style added on top.
  CreateSubClass(Params, UPDOWN_CLASS);
  Params.Style |= UDS_ARROWKEYS;
}

void TSpinButton::CreateWnd() {
  TWinControl::CreateWnd();
  // The range runs upward, so the up arrow yields a positive delta, which CNNotify relies on.
  // Position 50 lies between the limits, leaving room for a step either way.
  SendMessage(FHandle, UDM_SETRANGE32, 0, 100);
  SendMessage(FHandle, UDM_SETPOS32, 0, 50);
}

void TSpinButton::SetFocusControl(TWinControl* Value) {
  if (FFocusControl == Value) return;
  // The free notification is withdrawn from the old control and asked of the new one, so that
  // Notification can clear the pointer when the control is destroyed first.
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TSpinButton::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TSpinButton::WMLButtonDown(TMessage& Message) {
  // Focus moves before the press is passed on, so the steps that follow find the focus control
  // already active. It is skipped when that control has no window, cannot take focus or already
  // has it.
  if (FFocusControl && FFocusControl->HandleAllocated() && FFocusControl->CanFocus() &&
      GetFocus() != FFocusControl->Handle())
    FFocusControl->SetFocus();
  TWinControl::Dispatch(Message);
}

void TSpinButton::CNNotify(TWMNotify& Message) {
  if (Message.NMHdr->code != UDN_DELTAPOS) return;
  auto* nm = reinterpret_cast<NMUPDOWN*>(Message.NMHdr);
  // A nonzero result tells the up-down control to reject the change. It is set before the events
  // run and holds for both directions.
  Message.Result = 1;
  if (nm->iDelta > 0) {
    if (OnUpClick) OnUpClick(this);
  } else if (nm->iDelta < 0) {
    if (OnDownClick) OnDownClick(this);
  }
}

// ---------------------------------------------------------------------------
// TSpinEdit

QUILLA_PUBLISHED(TSpinEdit,
  Property("EditorEnabled", &Self::EditorEnabled, &Self::SetEditorEnabled).Default(true),
  Property("Increment", &Self::Increment, &Self::SetIncrement).Default(1),
  Property("MaxValue", &Self::MaxValue, &Self::SetMaxValue).Default(0),
  Property("MinValue", &Self::MinValue, &Self::SetMinValue).Default(0),
  Property("Value", &Self::Value, &Self::SetValue).Default(0),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("OnChange", &Self::OnChange))

TSpinEdit::TSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  FButton = new TSpinButton(this);
  FButton->SetBounds(0, 0, kButtonWidth, 17);
  // The edit is its own button's focus control, so pressing an arrow puts the caret in the number.
  FButton->SetFocusControl(this);
  FButton->OnUpClick = TNotifyEvent(this, &TSpinEdit::UpClick);
  FButton->OnDownClick = TNotifyEvent(this, &TSpinEdit::DownClick);
  static_cast<TControl*>(FButton)->SetParent(this);
  SetText("0");
  SetTabStop(true);
}

TSpinEdit::~TSpinEdit() = default;

void TSpinEdit::CreateWnd() {
  TCustomEdit::CreateWnd();
  // Earlier calls to PlaceButton return at once for lack of a window, so the first real placement
  // happens here.
  PlaceButton();
}

void TSpinEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TCustomEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  PlaceButton();
}

// The button sits at the right inside the edit; the text stops before it.
void TSpinEdit::PlaceButton() {
  if (!FButton || !HandleAllocated()) return;
  RECT client;
  GetClientRect(FHandle, &client);
  // With a client width of 100, the button covers 85 to 100 and the text rectangle sent below ends
  // at 83, two pixels short of it.
  FButton->SetBounds(client.right - kButtonWidth, 0, kButtonWidth, client.bottom);
  RECT text{0, 0, client.right - kButtonWidth - 2, client.bottom};
  SendMessage(FHandle, kSetRectNoPaint, 0, reinterpret_cast<LPARAM>(&text));
}

int TSpinEdit::CheckValue(int NewValue) const {
  // Equal limits mean no limit, which is the state with both at 0. The min and max calls order the
  // bounds for std::clamp, so limits of 10 and 5 still give the range 5 to 10.
  if (FMaxValue != FMinValue) return std::clamp(NewValue, std::min(FMinValue, FMaxValue), std::max(FMinValue, FMaxValue));
  return NewValue;
}

int TSpinEdit::Value() {
  String t = Text();
  int v = FMinValue;
  try {
    v = StrToInt(Trim(t));
  } catch (const Exception&) {
    v = FMinValue;
  }
  return CheckValue(v);
}

void TSpinEdit::SetValue(int NewValue) { SetText(IntToStr(CheckValue(NewValue))); }

void TSpinEdit::SetMinValue(int Value) {
  FMinValue = Value;
  // While a form is loading the limits may arrive one at a time, so the text is not limited
  // against a half-read pair.
  if (!ComponentState().Contains(csLoading) && HandleAllocated()) SetValue(this->Value());
}

void TSpinEdit::SetMaxValue(int Value) {
  FMaxValue = Value;
  if (!ComponentState().Contains(csLoading) && HandleAllocated()) SetValue(this->Value());
}

void TSpinEdit::UpClick(TObject*) {
  if (ReadOnly()) {
    MessageBeep(0);
    return;
  }
  // The sum is made in 64 bits and then cut to the int range: INT_MAX plus 1 stays INT_MAX instead
  // of overflowing. SetValue applies the limits afterwards.
  long long next = static_cast<long long>(Value()) + FIncrement;
  SetValue(static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX)));
}

void TSpinEdit::DownClick(TObject*) {
  if (ReadOnly()) {
    MessageBeep(0);
    return;
  }
  long long next = static_cast<long long>(Value()) - FIncrement;
  SetValue(static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX)));
}

void TSpinEdit::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_UP) {
    UpClick(this);
    // Zeroing the key keeps the edit from also moving its caret for the same arrow.
    Key = 0;
  } else if (Key == VK_DOWN) {
    DownClick(this);
    Key = 0;
  }
  TCustomEdit::KeyDown(Key, Shift);
}

bool TSpinEdit::IsValidChar(char Key) {
  bool valid = (Key >= '0' && Key <= '9') || Key == '-' || Key == '+' || Key == '\b' || Key < ' ';
  if (!FEditorEnabled && Key >= ' ') valid = false;
  return valid;
}

void TSpinEdit::KeyPress(char& Key) {
  if (!IsValidChar(Key)) {
    Key = 0;
    MessageBeep(0);
  }
  if (Key) TCustomEdit::KeyPress(Key);
}

void TSpinEdit::DoExit() {
  // Leaving with a number out of range (or none) writes the nearest valid one.
  String t = Text();
  int v = Value();
  // The comparison is on text, so a valid number in another spelling is rewritten too: "007" reads
  // as 7 and becomes "7". Surrounding spaces alone cause no rewrite.
  if (IntToStr(v) != Trim(t)) SetValue(v);
  TCustomEdit::DoExit();
}

void TSpinEdit::WMPaste(TMessage& Message) {
  // Returning without dispatching swallows the message, so the native edit does not see the paste.
  if (!FEditorEnabled || ReadOnly()) return;
  TCustomEdit::Dispatch(Message);
}

// The edit paints itself from its own paint message; the button on it is a
// window of its own and paints itself.
void TSpinEdit::WMPaint(TMessage& Message) {
  if (Message.WParam == 0) {
    DefaultHandler(Message);
    return;
  }
  TCustomEdit::Dispatch(Message);
}

void TSpinEdit::WMCut(TMessage& Message) {
  if (!FEditorEnabled || ReadOnly()) return;
  TCustomEdit::Dispatch(Message);
}

void TSpinButton::WndProc(TMessage& Message) {
  // The normal window procedure is handed over as a callback, so it runs when BarsMouseWndProc
  // calls it.
  BarsMouseWndProc(this, Message, [&] { TWinControl::WndProc(Message); });
}

void TSpinButton::DefaultHandler(TMessage& Message) {
  BarsNoteDefault(Message);
  TWinControl::DefaultHandler(Message);
}
