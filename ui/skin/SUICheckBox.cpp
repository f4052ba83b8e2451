/*
 * Draws and runs a skinned check box and the radio button derived from it. A mouse click, a key
 * release or an accelerator ends in Click, which changes the state through Toggle and SetChecked;
 * SetChecked then repaints and calls CheckedChanged, where OnClick fires. The radio button
 * overrides Toggle and CheckedChanged so that it can only be switched on by a click and then
 * clears its group. Paint also does the auto-sizing, then composes background, picture and caption
 * off screen.
 */
#include "SUICheckBox.h"

#include <algorithm>

#include "SUI2Define.h"
#include "SUIMgr.h"
#include "SUIPublic.h"
#include "rtl/SysUtils.h"
#include "vcl/Menus.h"

namespace {

// Right-to-left layouts follow a Middle-East system locale, which this
// system never runs on.
bool SysLocaleMiddleEast() { return false; }

}  // namespace

// ---------------------------------------------------------------------------
// TsuiCheckBox

QUILLA_PUBLISHED(TsuiCheckBox,
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("Checked", &Self::Checked, &Self::SetChecked).Default(false),
  Property("State", &Self::State, &Self::SetState).Default(cbUnchecked),
  Property("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(true),
  Property("Transparent", &Self::Transparent, &Self::SetTransparent).Default(false),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme))

TsuiCheckBox::TsuiCheckBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FAutoSize = true;
  SetBounds(Left(), Top(), 93, 17);
  // Without this style the VCL turns the second press of a double click into an ordinary one, so
  // two quick clicks toggle twice.
  FControlStyle.Exclude(csDoubleClicks);
  FControlStyle.Exclude(csAcceptsControls);
  SetTabStop(true);
  FUIStyle = GetOwnerUIStyle(AOwner);
}

void TsuiCheckBox::SetChecked(bool Value) {
  // Setting the same value again fires nothing. It also ends recursion when an OnClick handler
  // sets Checked to the value it already has.
  if (FChecked == Value) return;
  FChecked = Value;
  Invalidate();
  CheckedChanged();
}

void TsuiCheckBox::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  Invalidate();
}

void TsuiCheckBox::SetFileTheme(TsuiFileTheme* Value) {
  // The notification is taken back from the old theme before the pointer changes, so that only the
  // theme in use reports its destruction here.
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  SetUIStyle(FUIStyle);
}

void TsuiCheckBox::SetTransparent(bool Value) {
  FTransparent = Value;
  Invalidate();
}

void TsuiCheckBox::SetAutoSize(bool Value) {
  FAutoSize = Value;
  // A repaint is enough, since the new size is worked out in Paint.
  Invalidate();
}

void TsuiCheckBox::Notification(TComponent* AComponent, TOperation Operation) {
  // Decided before FFileTheme is cleared, because the style is reset only after the inherited
  // call. Falling back to DeepBlue also repaints without the lost theme.
  bool fileThemeGone = Operation == opRemove && AComponent && AComponent == FFileTheme;
  if (fileThemeGone) FFileTheme = nullptr;
  TCustomControl::Notification(AComponent, Operation);
  if (fileThemeGone) SetUIStyle(DeepBlue);
}

bool TsuiCheckBox::NeedDrawFocus() { return TabStop() && HandleAllocated() && Focused(); }

int TsuiCheckBox::GetFilePicIndex() const { return SKIN2_CHECKBOX; }

void TsuiCheckBox::CheckedChanged() {
  // While a form is being loaded, a stored Checked value is applied without reporting it as a
  // click.
  if (!ComponentState().Contains(csLoading)) OnClick(this);
}

void TsuiCheckBox::Toggle() {
  BeforeToggle();
  SetChecked(!FChecked);
}

// The platform's click would fire OnClick again: OnClick reports changes of
// Checked only, so the click runs the action alone.
void TsuiCheckBox::Click() {
  Toggle();
  TNotifyEvent saved = OnClick;
  // Empty only during the inherited call; both the normal path and the catch block put the handler
  // back.
  OnClick = TNotifyEvent();
  try {
    TCustomControl::Click();
  } catch (...) {
    OnClick = saved;
    throw;
  }
  OnClick = saved;
}

void TsuiCheckBox::GetPicture(TBitmap* Bitmap) {
  // Built-in strips: checked 1, unchecked 2, disabled checked 3, disabled
  // unchecked 4.
  int index = Enabled() ? (FChecked ? 1 : 2) : (FChecked ? 3 : 4);
  // Filled in by UsesFileTheme; when that returns false, it names the built-in style to draw with.
  TsuiUIStyle effective = DeepBlue;
  if (UsesFileTheme(FFileTheme, FUIStyle, effective)) {
    if (GetFilePicIndex() == SKIN2_CHECKBOX) {
      // The skin's check box strip has six parts.
      int fileIndex = Enabled() ? (FChecked ? 1 : 3) : (FChecked ? 4 : 6);
      FFileTheme->GetBitmapPart(GetFilePicIndex(), Bitmap, fileIndex, 6);
    } else {
      FFileTheme->GetBitmapPart(GetFilePicIndex(), Bitmap, index, 4);
    }
  } else {
    GetThemeBitmapPart(effective, GetPicPosition(), Bitmap, index, 4);
  }
  Bitmap->SetTransparent(GetPicTransparent());
}

void TsuiCheckBox::Paint() {
  TBitmap picture;
  GetPicture(&picture);
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  const String caption = Caption();
  const int textHeight = canvas->TextHeight("W");

  // With a picture 13 by 13, text 14 high and a caption 60 wide, the box becomes 81 wide and
  // max(16, 13) + 4 = 20 high. The bounds are set only when they differ, or each paint would cause
  // another.
  if (FAutoSize) {
    int h = std::max(textHeight + 2, picture.Height()) + 4;
    int w = picture.Width() + canvas->TextWidth(caption) + 8;
    if (w != Width() || h != Height()) SetBounds(Left(), Top(), w, h);
  }

  TBitmap buffer;
  buffer.SetSize(Width(), Height());
  TCanvas* bc = buffer.Canvas();
  if (!FTransparent) {
    bc->Brush()->SetStyle(bsSolid);
    bc->Brush()->SetColor(Color());
    bc->FillRect(TRect{0, 0, Width(), Height()});
  } else if (Parent() && Parent()->ClassNameIs("TTabSheet") && Parent()->Parent()) {
    // A tab sheet draws nothing of its own: the page control under it does.
    HDC dc = bc->Handle();
    int saved = SaveDC(dc);
    POINT origin{};
    GetViewportOrgEx(dc, &origin);
    // Shifts the origin so that the parent's point under the box lands at 0,0 of the buffer: for a
    // box at 20,30 the parent is drawn from -20,-30. RestoreDC undoes this before the caption is
    // drawn.
    SetViewportOrgEx(dc, origin.x - Left(), origin.y - Top(), nullptr);
    DrawParentImage(bc, Parent());
    RestoreDC(dc, saved);
    bc->Refresh();
  } else {
    DrawParentImage(bc, this);
  }

  bc->Font()->Assign(Font());
  // A disabled option reads greyed, as every other disabled control.
  if (!Enabled()) bc->Font()->SetColor(clGrayText);
  bc->Brush()->SetStyle(bsClear);
  const int ch = ClientHeight();
  const int ty = (ch - textHeight) / 2;
  const int py = (ch - picture.Height()) / 2;
  const int pw = picture.Width();
  const bool rtl = BiDiMode() == bdRightToLeft && SysLocaleMiddleEast();
  HDC dc = bc->Handle();
  SetBkMode(dc, TRANSPARENT);
  if (!rtl) {
    if (!picture.Empty()) bc->Draw(1, py, &picture);
    // A picture 13 wide is drawn from x = 1, the caption starts at 17 and the focus rectangle at
    // 16. As DT_NOPREFIX is not given, an ampersand underlines the accelerator letter.
    RECT r{pw + 4, ty, Width(), Height()};
    DrawText(dc, caption.c_str(), -1, &r, DT_SINGLELINE | DT_LEFT);
  } else {
    if (!picture.Empty()) bc->Draw(Width() - pw - 1, py, &picture);
    RECT r{0, ty, Width() - pw - 4, Height()};
    DrawText(dc, caption.c_str(), -1, &r, DT_SINGLELINE | DT_RIGHT);
  }
  if (NeedDrawFocus()) {
    bc->Brush()->SetStyle(bsSolid);
    bc->Brush()->SetColor(Color());
    TRect fr = rtl ? TRect{0, ty, Width() - pw - 2, ty + textHeight + 2}
                   : TRect{pw + 3, ty, Width(), ty + textHeight + 2};
    bc->DrawFocusRect(fr);
  }
  canvas->Draw(0, 0, &buffer);
}

void TsuiCheckBox::TakeFocus() {
  try {
    if (CanFocus()) SetFocus();
  } catch (const Exception&) {
    // A control that cannot take the focus now still works by the mouse.
  }
}

void TsuiCheckBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // The focus moves on the press; the toggle comes later, with the click.
  if (Button == mbLeft && Enabled() && Visible()) TakeFocus();
}

void TsuiCheckBox::KeyDown(WORD& Key, TShiftState Shift) {
  // Remembered before the inherited call, which gets Key by reference and may change it.
  if ((Key == VK_SPACE || Key == VK_RETURN) && Focused()) FKeyDown = Key;
  TCustomControl::KeyDown(Key, Shift);
}

void TsuiCheckBox::KeyUp(WORD& Key, TShiftState Shift) {
  // The release of a key that went down elsewhere (an Enter that moved the
  // focus here) toggles nothing: only a press made on the box does.
  const bool pressedHere = Key != 0 && Key == FKeyDown;
  if (Key == FKeyDown) FKeyDown = 0;
  TCustomControl::KeyUp(Key, Shift);
  if (pressedHere && (Key == VK_SPACE || Key == VK_RETURN) && Focused() && Enabled() && WantKeyToggle()) {
    Invalidate();
    Click();
  }
}

void TsuiCheckBox::WMKillFocus(TMessage& Message) {
  // Forgets a half-finished press: Space held while the focus leaves must not toggle the box on a
  // later release.
  FKeyDown = 0;
  CMRepaint(Message);
}

// Claims the background as erased, since Paint covers the whole control from its buffer; erasing
// first would flicker.
void TsuiCheckBox::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TsuiCheckBox::CMRepaint(TMessage& Message) {
  // Naming the base class sends the message to the inherited handling instead of back to this
  // handler.
  TCustomControl::Dispatch(Message);
  Invalidate();
}

void TsuiCheckBox::CMDialogChar(TWMKey& Message) {
  if (IsAccel(Message.CharCode, Caption()) && Enabled() && Visible() && Parent() && Parent()->Enabled()) {
    TakeFocus();
    Click();
    // Marks the accelerator as used, so the search stops here; 0 lets other controls try it.
    Message.Result = 1;
    return;
  }
  Message.Result = 0;
}

// ---------------------------------------------------------------------------
// TsuiRadioButton

QUILLA_PUBLISHED(TsuiRadioButton,
  Property("GroupIndex", &Self::GroupIndex, &Self::SetGroupIndex).Default(0))

TsuiRadioButton::TsuiRadioButton(TComponent* AOwner) : TsuiCheckBox(AOwner) {
  FControlStyle.Include(csDoubleClicks);
}

int TsuiRadioButton::GetFilePicIndex() const { return SKIN2_RADIOBUTTON; }

void TsuiRadioButton::CheckedChanged() {
  if (!FChecked) return;
  // The others are cleared before OnClick runs, so the handler sees one checked button in the
  // group. This happens during loading too, only without the event.
  UncheckGroup();
  if (!ComponentState().Contains(csLoading)) OnClick(this);
}

void TsuiRadioButton::Toggle() {
  if (!FChecked) SetChecked(true);
}

void TsuiRadioButton::UncheckGroup() {
  TWinControl* parent = Parent();
  if (!parent) return;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* other = dynamic_cast<TsuiRadioButton*>(parent->Controls(i));
    // A group is the radio buttons with the same parent and the same GroupIndex: on one panel,
    // checking a button of group 1 leaves group 0 alone.
    if (!other || other == this || other->FGroupIndex != FGroupIndex) continue;
    // Through SetChecked: an unchecked radio button fires nothing.
    other->SetChecked(false);
  }
}

void TsuiRadioButton::WMSetFocus(TMessage& Message) {
  TsuiCheckBox::Dispatch(Message);
  // For WM_SETFOCUS this is the window that lost the focus, and it can be null. Only when its
  // class is TsuiRadioGroupButton does gaining the focus also select this button.
  HWND from = reinterpret_cast<HWND>(Message.WParam);
  if (!from || (HandleAllocated() && from == Handle())) return;
  char name[64] = {};
  GetClassName(from, name, sizeof name);
  if (String(name) == "TsuiRadioGroupButton") Click();
}
