// Message dialogs: MessageDlg and its relatives show a message with an icon
// and a row of buttons as a modal box and return the button's modal result.
// Captions and button texts are Chinese unless English is asked for (the
// dialogs of the component libraries that speak English).
#pragma once

#include "classes/Sets.h"
#include "vcl/Forms.h"

QUILLA_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
QUILLA_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp)
using TMsgDlgButtons = Set<TMsgDlgBtn>;

inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline const TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// The language of the dialogs' captions and button texts.
enum TMsgDlgLanguage { mlChinese, mlEnglish };
// What MessageDlg uses when the caller does not say (Chinese at start).
extern TMsgDlgLanguage MsgDlgLanguage;

// The modal result of each button: mrYes, mrNo, mrOk, mrCancel, mrAbort,
// mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll; mbHelp gives mrNone (the
// help button does not close the box).
TModalResult MsgDlgButtonResult(TMsgDlgBtn Button);
// A button's caption ("是(&Y)", "&Yes") and a type's caption ("警告", "Warning").
String MsgDlgButtonCaption(TMsgDlgBtn Button, TMsgDlgLanguage Language);
String MsgDlgTypeCaption(TMsgDlgType DlgType, TMsgDlgLanguage Language);

// Shows the message modally (centred on the active form) and returns the
// modal result of the button chosen. Enter chooses the default button (OK,
// else Yes, else the first); Escape the cancel button (Cancel, else No, else
// OK; nothing when there is none of them). mtCustom takes the application's
// title as its caption.
int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, TMsgDlgLanguage Language);
// The same with the box's top-left corner at (X, Y) on the screen (-1: centred).
int MessageDlgPos(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y);
int MessageDlgPos(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y,
                  TMsgDlgLanguage Language);
// The message with an OK button, captioned with the application's title.
void ShowMessage(const String& Msg);
void ShowMessageFmt(const String& Msg, const std::vector<TVarRec>& Args);
void ShowMessagePos(const String& Msg, int X, int Y);

// A message dialog as a form, for callers that change it before showing it
// (Caption, Left/Top with Position poDesigned). ShowModal shows the message
// box and returns the result; the caller frees the form.
class TMessageForm : public TForm {
  QUILLA_CLASS(TMessageForm, TForm)
 public:
  TMessageForm(TComponent* AOwner, const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
               TMsgDlgLanguage Language);
  int ShowModal() override;
  const String& Message() const { return FMessage; }
  TMsgDlgType DlgType() const { return FDlgType; }
  TMsgDlgButtons Buttons() const { return FButtons; }
  // Where the box goes: -1 centres it (the default).
  int BoxLeft = -1;
  int BoxTop = -1;

 private:
  String FMessage;
  TMsgDlgType FDlgType;
  TMsgDlgButtons FButtons;
  TMsgDlgLanguage FLanguage;
};

TForm* CreateMessageDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
TForm* CreateMessageDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgLanguage Language);
