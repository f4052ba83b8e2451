// The base window of almost every dialog: the skinned frame with its control
// box menu, the OK / close actions, the operator's context, a row in the
// operation log on opening and closing, and the application-wide handler that
// writes uncaught errors to EventLog/Error.txt instead of showing them.
#pragma once

#include <functional>

#include "USharedRecords.h"
#include "skin/SUIForm.h"
#include "skin/SUIPopupMenu.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

class TBaseForm : public TForm {
  QUILLA_CLASS(TBaseForm, TForm)
 public:
  explicit TBaseForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }
  ~TBaseForm() override;

  TsuiForm* suBaseForm = nullptr;
  TActionList* AList = nullptr;
  TAction* atOK = nullptr;
  TAction* atClose = nullptr;
  TsuiPopupMenu* SysLeftPopu = nullptr;
  TMenuItem* N1 = nullptr;

  void SetUIf(const TUIf& UIf) { FUIf = UIf; }
  void GetUIf(TUIf& UIf) const { UIf = FUIf; }
  const TUIf& UIf() const { return FUIf; }
  void SetTableName(const String& Value) { FTableName = Value; }
  const String& TableName() const { return FTableName; }
  void SetSubTableName(const String& Value) { FSubTableName = Value; }
  const String& SubTableName() const { return FSubTableName; }
  void SetDefaultNum(int Value) { FDefaultNum = Value; }
  int DefaultNum() const { return FDefaultNum; }
  void SetParentHandle(HWND Value) { FParentHandle = Value; }
  HWND ParentHandle() const { return FParentHandle; }

  // Appends one row to PubSystemLog; every failure is swallowed.
  void WriteSysLog(const String& Remarks);
  // The application's error handler while this is the newest base window.
  void LogException(TObject* Sender, Exception* E);

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void atCloseExecute(TObject* Sender);
  void FormKeyPress(TObject* Sender, char& Key);

 protected:
  TBaseForm(TComponent* AOwner, TFormLayer);
  // The caption of the log texts: the frame's.
  virtual String LogCaption() const;

  TUIf FUIf;
  String FTableName;
  String FSubTableName;
  int FDefaultNum = 0;
  HWND FParentHandle = nullptr;
};

// Writes one operation-log row (PubSystemLog) on `UIf`'s connection; a
// window without a connection, or any database error, writes nothing.
void WriteOperationLog(const TUIf& UIf, const String& Remarks);

// Puts the two lines of an error entry at the top of
// <program folder>EventLog/Error.txt (GBK): "<Caption> Error: <Message>" and
// the star line with the moment. A file of 5,000 lines or more is first saved
// as Error<yyMMddHHmm>.txt and the new one starts empty. A missing EventLog
// folder is created. Failures to read or write raise.
void WriteErrorLog(const String& Caption, const String& Message);

// The lead of the warning shown when a write the user confirmed fails; the
// reason follows it.
extern const char* const NotBookedText;

// Runs Write, a write the user confirmed (a top-up, a checkout, a handover,
// saved settings) that leaves nothing on file when it raises. When it
// raises, the error goes to the error log under Caption, as any uncaught
// error does, and a warning tells the user that nothing was booked and why:
// a cashier who took the money must know. True when Write completed.
bool WriteOrTellNotBooked(const String& Caption, const std::function<void()>& Write);

// The base windows that own the application's error handler, newest last.
// A base window calls ClaimExceptionHandler when it is created and
// ReleaseExceptionHandler when it is freed; the handler then passes to the
// newest base window still alive, or, with none left, to a handler that
// writes the application's title. It never refers to a freed window.
void ClaimExceptionHandler(TCustomForm* Form, TExceptionEvent Handler);
void ReleaseExceptionHandler(TCustomForm* Form);

// What every base window does first on creation: becomes the application's
// error handler and takes the common font ("宋体", 10 points), no input
// method and flat controls; its number fields say why they refuse a
// character typed (SayRefusedNumberKeys).
void SetUpBaseWindow(TCustomForm* Form, TExceptionEvent Handler);

// The number fields Owner owns, in frames too, refuse a character typed
// with a message that says why, instead of a beep alone.
void SayRefusedNumberKeys(TComponent* Owner);
// The message of a minus typed into a number field.
extern const char* const RefusedMinusText;
