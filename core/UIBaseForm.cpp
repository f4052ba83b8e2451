/*
 * Ties a window's life to the logs: creation installs an exception handler bound to this object,
 * showing and closing write operation rows, and destruction releases the handler so that it can't
 * outlive the window.
 */
#include "UIBaseForm.h"

#include "UBaseForm.h"

QUILLA_PUBLISHED(TIBaseForm,
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("FormClose", &Self::FormClose))

TIBaseForm::~TIBaseForm() { ReleaseExceptionHandler(this); }

void TIBaseForm::WriteSysLog(const String& Remarks) { WriteOperationLog(FUIf, Remarks); }

void TIBaseForm::LogException(TObject* /*Sender*/, Exception* E) {
  // Without an exception object the row carries an empty message.
  WriteErrorLog(Caption(), E ? E->Message : String());
}

void TIBaseForm::FormCreate(TObject* /*Sender*/) {
  SetUpBaseWindow(this, TExceptionEvent(this, &TIBaseForm::LogException));
  KeyPreview = true;
}

void TIBaseForm::FormShow(TObject* /*Sender*/) { WriteSysLog("打开:" + Caption()); }

void TIBaseForm::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) { WriteSysLog("关闭:" + Caption()); }
