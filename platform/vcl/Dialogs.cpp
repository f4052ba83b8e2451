/*
 * Shows message boxes with a chosen set of buttons, captioned in Chinese or English. The
 * MessageDlg and ShowMessage families and TMessageForm all end in ShowDialog, which turns a button
 * set into the arrays MessageBoxCustom takes and returns its result. Button and type values index
 * constant tables directly, so the order of those enums and tables must agree.
 */
#include "vcl/Dialogs.h"

#include <vector>

// Read at each call by the overloads without a Language argument, so a change affects later
// dialogs. A TMessageForm keeps the language it was created with.
TMsgDlgLanguage MsgDlgLanguage = mlChinese;

namespace {

struct TButtonText {
  const char* Chinese;
  const char* English;
};

// In the order of TMsgDlgBtn, which is also the order they show in.
constexpr TButtonText kButtonTexts[] = {
    {"是(&Y)", "&Yes"},      {"否(&N)", "&No"},          {"确定", "OK"},           {"取消", "Cancel"},
    {"中止(&A)", "&Abort"},  {"重试(&R)", "&Retry"},     {"忽略(&I)", "&Ignore"},  {"全部(&A)", "&All"},
    {"全否(&O)", "N&o to All"}, {"全是(&L)", "Yes to &All"}, {"帮助(&H)", "&Help"},
};

// Indexed by TMsgDlgBtn like kButtonTexts: a new button needs an entry at the same position in
// both.
constexpr TModalResult kResults[] = {mrYes,   mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                     mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};

constexpr TButtonText kTypeCaptions[] = {
    {"警告", "Warning"}, {"错误", "Error"}, {"信息", "Information"}, {"确认", "Confirm"}, {"", ""},
};

// Indexed by TMsgDlgType, in step with kTypeCaptions.
constexpr UINT kIcons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, 0};

// Without an application title, the program's file name serves: C:\Apps\Demo.exe gives Demo.
String AppTitle() {
  if (Application && !Application->Title().empty()) return Application->Title();
  return ChangeFileExt(ExtractFileName(ParamStr(0)), "");
}

HWND ActiveOwner() {
  // A form whose window does not exist yet is passed over in favour of the thread's active window.
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
    return Screen->ActiveForm()->Handle();
  return GetActiveWindow();
}

int ShowDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, const String& Caption, int X, int Y,
               TMsgDlgLanguage Language) {
  // All captions are collected before any pointer to them is taken: growing texts later could move
  // the strings and leave the c_str() pointers in buttons dangling.
  std::vector<String> texts;
  std::vector<MSGBOXBUTTON> buttons;
  for (int b = mbYes; b <= mbHelp; ++b) {
    auto btn = static_cast<TMsgDlgBtn>(b);
    if (!Buttons.Contains(btn)) continue;
    texts.push_back(MsgDlgButtonCaption(btn, Language));
  }
  int defaultIndex = 0, cancelId = 0, index = 0;
  // OK wins over Yes as the default. With neither, Help is sought, and if that is absent too,
  // defaultIndex stays 0, the first button shown.
  const TMsgDlgBtn defaultButton = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbHelp;
  const bool hasCancel = Buttons.Contains(mbCancel) || Buttons.Contains(mbNo) || Buttons.Contains(mbOK);
  // Cancelling prefers Cancel, then No, then OK. For {No, OK} the buttons are No at 0 and OK at 1,
  // so defaultIndex is 1 and cancelId is mrNo.
  const TMsgDlgBtn cancelButton = Buttons.Contains(mbCancel) ? mbCancel : Buttons.Contains(mbNo) ? mbNo : mbOK;
  for (int b = mbYes; b <= mbHelp; ++b) {
    auto btn = static_cast<TMsgDlgBtn>(b);
    if (!Buttons.Contains(btn)) continue;
    if (btn == defaultButton) defaultIndex = index;
    buttons.push_back({MsgDlgButtonResult(btn), texts[static_cast<std::size_t>(index)].c_str()});
    ++index;
  }
  // A set such as {Abort, Retry, Ignore} has none of the three, and cancelId stays 0.
  if (hasCancel) cancelId = MsgDlgButtonResult(cancelButton);
  // A dialog without buttons still needs a way out.
  if (buttons.empty()) {
    texts.push_back(MsgDlgButtonCaption(mbOK, Language));
    buttons.push_back({mrOk, texts.back().c_str()});
    cancelId = mrOk;
  }
  // The struct only borrows pointers into Msg, Caption, texts and buttons, so these must outlive
  // the call below.
  MSGBOXCUSTOMPARAMS p;
  p.owner = ActiveOwner();
  p.text = Msg.c_str();
  p.caption = Caption.c_str();
  p.icon = kIcons[DlgType];
  p.buttons = buttons.data();
  p.buttonCount = static_cast<int>(buttons.size());
  p.defaultIndex = defaultIndex;
  p.cancelId = cancelId;
  p.x = X;
  p.y = Y;
  return MessageBoxCustom(&p);
}

String CaptionFor(TMsgDlgType DlgType, TMsgDlgLanguage Language) {
  return DlgType == mtCustom ? AppTitle() : MsgDlgTypeCaption(DlgType, Language);
}

}  // namespace

TModalResult MsgDlgButtonResult(TMsgDlgBtn Button) { return kResults[Button]; }

String MsgDlgButtonCaption(TMsgDlgBtn Button, TMsgDlgLanguage Language) {
  return Language == mlEnglish ? kButtonTexts[Button].English : kButtonTexts[Button].Chinese;
}

String MsgDlgTypeCaption(TMsgDlgType DlgType, TMsgDlgLanguage Language) {
  return Language == mlEnglish ? kTypeCaptions[DlgType].English : kTypeCaptions[DlgType].Chinese;
}

int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
  return MessageDlgPos(Msg, DlgType, Buttons, HelpCtx, -1, -1, MsgDlgLanguage);
}

int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, TMsgDlgLanguage Language) {
  return MessageDlgPos(Msg, DlgType, Buttons, HelpCtx, -1, -1, Language);
}

int MessageDlgPos(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y) {
  return MessageDlgPos(Msg, DlgType, Buttons, HelpCtx, X, Y, MsgDlgLanguage);
}

int MessageDlgPos(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int /*HelpCtx*/, int X, int Y,
                  TMsgDlgLanguage Language) {
  return ShowDialog(Msg, DlgType, Buttons, CaptionFor(DlgType, Language), X, Y, Language);
}

void ShowMessage(const String& Msg) { ShowMessagePos(Msg, -1, -1); }

void ShowMessageFmt(const String& Msg, const std::vector<TVarRec>& Args) { ShowMessage(Format(Msg, Args)); }

void ShowMessagePos(const String& Msg, int X, int Y) {
  ShowDialog(Msg, mtCustom, TMsgDlgButtons{mbOK}, AppTitle(), X, Y, MsgDlgLanguage);
}

// ---------------------------------------------------------------------------
// The dialog as a form.

QUILLA_PUBLISHED(TMessageForm)

TMessageForm::TMessageForm(TComponent* AOwner, const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                           TMsgDlgLanguage Language)
    : TForm(AOwner), FMessage(Msg), FDlgType(DlgType), FButtons(Buttons), FLanguage(Language) {
  SetCaption(CaptionFor(DlgType, Language));
}

// Runs the message box instead of the form's own window. The caption is read now, so one changed
// after construction is what shows.
int TMessageForm::ShowModal() {
  int result = ShowDialog(FMessage, FDlgType, FButtons, Caption(), BoxLeft, BoxTop, FLanguage);
  SetModalResult(result);
  return result;
}

TForm* CreateMessageDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  return CreateMessageDialog(Msg, DlgType, Buttons, MsgDlgLanguage);
}

// Application owns the form and frees it at the latest when it is destroyed itself; a caller may
// delete it sooner.
TForm* CreateMessageDialog(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgLanguage Language) {
  return new TMessageForm(Application, Msg, DlgType, Buttons, Language);
}
