/*
 * Draws a captioned frame around child controls, coloured from a built-in style or a theme file.
 * Setting either one ends in ApplyUIStyle, which hands the style to the children, picks the border
 * and font colours and asks for a repaint. Paint and AdjustClientRect both work from the font
 * height, so the frame line and the child area move together.
 */
#include "SUIGroupBox.h"

#include <cstdlib>

#include "SUI2Define.h"
#include "SUIMgr.h"
#include "SUIPublic.h"

QUILLA_PUBLISHED(TsuiCustomGroupBox,
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("Transparent", &Self::Transparent, &Self::SetTransparent).Default(false))

QUILLA_PUBLISHED(TsuiGroupBox,
  Property("BorderColor", &Self::BorderColor, &Self::SetBorderColor).Idents(TColorTypeInfo()))

TsuiCustomGroupBox::TsuiCustomGroupBox(TComponent* AOwner) : TsuiCustomPanel(AOwner) {
  // The base panel's Paint skips a blank caption, so this space keeps it from drawing text of its
  // own besides FCaption.
  TControl::SetCaption(" ");
  SetBounds(Left(), Top(), 185, 105);
  SetParentColor(true);
  FTransparent = false;
  SetUIStyle(GetOwnerUIStyle(AOwner));
}

void TsuiCustomGroupBox::SetCaption(const String& Value) {
  FCaption = Value;
  Invalidate();
}

void TsuiCustomGroupBox::SetBorderColor(TColor Value) {
  FBorderColor = Value;
  Invalidate();
}

void TsuiCustomGroupBox::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  ApplyUIStyle(FUIStyle, FFileTheme);
}

void TsuiCustomGroupBox::SetFileTheme(TsuiFileTheme* Value) {
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  SetUIStyle(FUIStyle);
}

void TsuiCustomGroupBox::ApplyUIStyle(TsuiUIStyle Style, TsuiFileTheme* FileTheme) {
  BroadcastUIStyle(this, Style, FileTheme);
  TsuiUIStyle style = DeepBlue;
  if (UsesFileTheme(FileTheme, Style, style)) {
    FBorderColor = FileTheme->GetColor(SKIN2_CONTROLBORDERCOLOR);
    Font()->SetColor(FileTheme->GetColor(SKIN2_CONTROLFONTCOLOR));
  } else {
    FBorderColor = GetThemeColor(style, SUI_THEME_CONTROL_BORDER_COLOR);
    Font()->SetColor(GetThemeColor(style, SUI_THEME_CONTROL_FONT_COLOR));
  }
  Invalidate();
}

void TsuiCustomGroupBox::Notification(TComponent* AComponent, TOperation Operation) {
  bool fileThemeGone = Operation == opRemove && AComponent && AComponent == FFileTheme;
  // Cleared before SetUIStyle below, which would otherwise read colours from the theme being
  // destroyed.
  if (fileThemeGone) FFileTheme = nullptr;
  TsuiCustomPanel::Notification(AComponent, Operation);
  if (fileThemeGone) SetUIStyle(DeepBlue);
}

void TsuiCustomGroupBox::AdjustClientRect(TRect& Rect) {
  Rect = ClientRect();
  Rect.left += 3;
  Rect.right -= 3;
  Rect.bottom -= 3;
  // A font height of -11 gives a top of 16, so in a 185 by 105 client area the children get (3,
  // 16) to (182, 102).
  Rect.top += std::abs(Font()->Height()) + 5;
}

void TsuiCustomGroupBox::Paint() {
  int h = std::abs(Font()->Height());
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (FTransparent) {
    TsuiCustomPanel::Paint();
  } else {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(r);
  }
  c->SetFont(Font());
  int y0 = r.top + h / 2 + 1;
  c->Pen()->SetColor(FBorderColor);
  c->Pen()->SetStyle(psSolid);
  // The outline runs anticlockwise and stops here: text 40 wide, drawn from x = 5, ends at 45 and
  // the line at 46. With no caption it runs on to the left edge and closes the frame.
  int captionEnd = FCaption.empty() ? r.left : r.left + c->TextWidth(FCaption) + 6;
  c->MoveTo(r.left + 2, y0);
  c->LineTo(r.left, y0);
  c->LineTo(r.left, r.bottom - 1);
  c->LineTo(r.right - 1, r.bottom - 1);
  c->LineTo(r.right - 1, y0);
  c->LineTo(captionEnd, y0);
  c->SetFont(Font());
  if (!Enabled()) c->Font()->SetColor(MakeColor(128, 128, 128));
  c->Brush()->SetStyle(bsClear);
  c->TextOut(5, 0, FCaption);
}

void TsuiCustomGroupBox::CMFontChanged(TMessage& Message) {
  TsuiCustomPanel::Dispatch(Message);
  // The font height sets the top of the child area, so the children must be laid out again.
  Realign();
  Invalidate();
}

void TsuiCustomGroupBox::CMEnabledChanged(TMessage& Message) {
  TsuiCustomPanel::Dispatch(Message);
  Invalidate();
}
