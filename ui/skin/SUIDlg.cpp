/*
 * Keeps the look and the texts of a dialog in a component and builds a window from them only while
 * ShowModal runs. Style and theme changes meet in SetUIStyle, which recolours the two stored
 * fonts. ShowModal then hands the fonts, theme, style and texts to a fresh TfrmInput, so a
 * property set now shows in the next window opened, and the text entered comes back through
 * FValueText.
 */
#include "SUIDlg.h"

#include "SUI2Define.h"
#include "SUIMgr.h"
#include "frmInput.h"

// ---------------------------------------------------------------------------
// TsuiDialog

QUILLA_PUBLISHED(TsuiDialog,
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("Position", &Self::Position, &Self::SetPosition).Default(poScreenCenter),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("Font", &Self::Font, &Self::SetFont),
  Property("CaptionFont", &Self::CaptionFont, &Self::SetCaptionFont))

TsuiDialog::TsuiDialog(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()), FCaptionFont(std::make_unique<TFont>()) {
  FCaptionFont->SetColor(clWhite);
  FCaptionFont->SetName("Tahoma");
  FCaptionFont->SetStyle(TFontStyles{fsBold});
  SetUIStyle(GetOwnerUIStyle(AOwner));
}

TsuiDialog::~TsuiDialog() = default;

// Only the colours are replaced: name, size and style of both fonts survive, but a colour set
// earlier through Font or CaptionFont is lost.
void TsuiDialog::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  TsuiUIStyle style = DeepBlue;
  if (UsesFileTheme(FFileTheme, FUIStyle, style)) {
    FCaptionFont->SetColor(FFileTheme->GetColor(SKIN2_TITLEFONTCOLOR));
    FFont->SetColor(FFileTheme->GetColor(SKIN2_CONTROLFONTCOLOR));
  } else {
    FFont->SetColor(clBlack);
    FCaptionFont->SetColor(style == MacOS ? clBlack : clWhite);
  }
}

void TsuiDialog::SetFileTheme(TsuiFileTheme* Value) {
  // The notification moves along with the pointer, so that Notification hears of the freeing of
  // the theme in use. Null simply detaches the old theme.
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  SetUIStyle(FUIStyle);
}

void TsuiDialog::Notification(TComponent* AComponent, TOperation Operation) {
  bool fileThemeGone = Operation == opRemove && AComponent && AComponent == FFileTheme;
  // Cleared before SetUIStyle runs below, which would otherwise read colours from a theme being
  // destroyed.
  if (fileThemeGone) FFileTheme = nullptr;
  TComponent::Notification(AComponent, Operation);
  if (fileThemeGone) SetUIStyle(DeepBlue);
}

// ---------------------------------------------------------------------------
// TsuiInputDialog

QUILLA_PUBLISHED(TsuiInputDialog,
  Property("PasswordChar", &Self::PasswordChar, &Self::SetPasswordChar).Default(0),
  Property("PromptText", &Self::PromptText, &Self::SetPromptText),
  Property("ValueText", &Self::ValueText, &Self::SetValueText),
  Property("ButtonOKCaption", &Self::ButtonOKCaption, &Self::SetButtonOKCaption),
  Property("ButtonCancelCaption", &Self::ButtonCancelCaption, &Self::SetButtonCancelCaption),
  Property("ButtonCursor", &Self::ButtonCursor, &Self::SetButtonCursor).Idents(TCursorTypeInfo()).Default(crHandPoint))

TsuiInputDialog::TsuiInputDialog(TComponent* AOwner) : TsuiDialog(AOwner) {}

TModalResult TsuiInputDialog::ShowModal() {
  std::unique_ptr<TfrmInput> form(new TfrmInput(Application));
  form->Font()->Assign(FFont.get());
  form->lbl_prompt->SetCaption(FPromptText);
  form->edt_value->SetText(FValueText);
  form->edt_value->SetPasswordChar(FPasswordChar);
  form->btn1->SetCaption(FButtonOKCaption);
  form->btn1->SetDefault(true);
  form->btn2->SetCaption(FButtonCancelCaption);
  form->btn2->SetCancel(true);
  form->SetPosition(FPosition);
  form->suiForm1->StripCaption();
  // The buttons stand either side of the middle with 16 pixels between them: in a form 400 wide
  // with a first button 80 wide, they start at 112 and 208.
  form->btn1->SetLeft(form->Width() / 2 - form->btn1->Width() - 8);
  form->btn2->SetLeft(form->Width() / 2 + 8);
  form->btn1->SetCursor(FButtonCursor);
  form->btn2->SetCursor(FButtonCursor);
  form->suiForm1->SetCaption(FCaption);
  form->suiForm1->SetFileTheme(FFileTheme);
  form->suiForm1->SetUIStyle(FUIStyle);
  form->suiForm1->PutTitleFont(FCaptionFont.get());
  TModalResult result = form->ShowModal();
  // Read while the form still exists. Any other result keeps the earlier text, which the next call
  // then offers again.
  if (result == mrOk) FValueText = form->edt_value->Text();
  return result;
}
