// The birthday window: the members whose birthday falls in the coming days,
// shown at the main window's lower right without modality; it closes itself
// a minute after opening, or ten seconds after the last press in its list.
#pragma once

#include "UIBaseForm.h"
#include "db/ADODB.h"
#include "gridA/Wwdbgrid.h"
#include "vcl/Timer.h"

class TInfoPromptForm : public TIBaseForm {
  QUILLA_CLASS(TInfoPromptForm, TIBaseForm)
 public:
  explicit TInfoPromptForm(TComponent* AOwner) : TIBaseForm(AOwner, FormLayer) { InitForm(); }

  TADOQuery* asMemberInfoB = nullptr;
  TDataSource* dsMemberInfoB = nullptr;
  TwwDBGrid* dbgPrompt = nullptr;
  TTimer* TimerClose = nullptr;

  void FormShow(TObject* Sender);
  void TimerCloseTimer(TObject* Sender);
  void dbgPromptMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // Opens the members of the coming PromptDay days from Today on.
  void LoadBirthdays(TDateTime Today);
  void SetPromptDay(int Value) { FPromptDay = Value; }

 private:
  int FPromptDay = 0;
};
