// Skinned dialog components: TsuiDialog, the base of non-visual components
// that show a skinned window on request, and TsuiInputDialog, which asks for
// one line of text.
#pragma once

#include <memory>

#include "SUIThemes.h"
#include "classes/Component.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"

class TsuiFileTheme;

// Holds what a dialog window needs between showings; the window itself is left to the descendant's
// ShowModal. The plain setters only store or copy their value, while the style and theme setters
// also recolour both fonts.
class TsuiDialog : public TComponent {
  QUILLA_CLASS(TsuiDialog, TComponent)
 public:
  explicit TsuiDialog(TComponent* AOwner);
  ~TsuiDialog() override;

  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value) { FCaption = Value; }
  // The dialog keeps ownership: a caller may change the returned font in place but must not delete
  // it, and its colour lasts only until the next SetUIStyle.
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TFont* CaptionFont() const { return FCaptionFont.get(); }
  void SetCaptionFont(TFont* Value) { FCaptionFont->Assign(Value); }
  TCursor ButtonCursor() const { return FButtonCursor; }
  void SetButtonCursor(TCursor Value) { FButtonCursor = Value; }

  // Shows the dialog's window modally and answers its modal result.
  virtual TModalResult ShowModal() = 0;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TsuiUIStyle FUIStyle = DeepBlue;
  // Not owned. Notification resets it to null when the theme is freed.
  TsuiFileTheme* FFileTheme = nullptr;
  TPosition FPosition = poScreenCenter;
  String FCaption = "suiDialog";
  // Both fonts are created in the constructor's initialiser list, because SetUIStyle, called from
  // its body, already writes to them.
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TFont> FCaptionFont;
  TCursor FButtonCursor = crHandPoint;
};

class TsuiInputDialog : public TsuiDialog {
  QUILLA_CLASS(TsuiInputDialog, TsuiDialog)
 public:
  explicit TsuiInputDialog(TComponent* AOwner);

  char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char Value) { FPasswordChar = Value; }
  const String& PromptText() const { return FPromptText; }
  void SetPromptText(const String& Value) { FPromptText = Value; }
  const String& ValueText() const { return FValueText; }
  void SetValueText(const String& Value) { FValueText = Value; }
  const String& ButtonOKCaption() const { return FButtonOKCaption; }
  void SetButtonOKCaption(const String& Value) { FButtonOKCaption = Value; }
  const String& ButtonCancelCaption() const { return FButtonCancelCaption; }
  void SetButtonCancelCaption(const String& Value) { FButtonCancelCaption = Value; }

  TModalResult ShowModal() override;

 private:
  // Zero shows the text as typed; another character is displayed in place of each one entered.
  char FPasswordChar = 0;
  String FPromptText = "Prompt text:";
  // Works both ways: the text the edit starts with and, after mrOk, the text it was left with.
  String FValueText;
  String FButtonOKCaption = "OK";
  String FButtonCancelCaption = "Cancel";
};
