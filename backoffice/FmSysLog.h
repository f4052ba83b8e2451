// The operation log of a period: listed, located by index, and single rows
// deleted.
#pragma once

#include "UBaseForm.h"
#include "db/ADODB.h"
#include "gridA/Wwdbgrid.h"
#include "gridA/Wwlocate.h"
#include "skin/SUIButton.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

// The two pickers hold the period and PubSystemLog holds its rows; the handlers share no other
// state. BitBtn1Click must run again before a changed period shows in the grid.
class TSysLogForm : public TBaseForm {
  QUILLA_CLASS(TSysLogForm, TBaseForm)
 public:
  explicit TSysLogForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  // These pointers are registered by name in the .cpp, so a member that is renamed or added needs
  // its Field entry there changed too.
  TADOQuery* PubSystemLog = nullptr;
  TDataSource* dsPubSystemLog = nullptr;
  TPanel* plTop = nullptr;
  TDateTimePicker* dtBeginDateTime = nullptr;
  TDateTimePicker* dtEndDateTime = nullptr;
  TsuiButton* BitBtn1 = nullptr;
  TsuiButton* BitBtn2 = nullptr;
  TsuiButton* btClose = nullptr;
  TwwDBGrid* wwDBGrid1 = nullptr;
  TwwLocateDialog* InfoSearch = nullptr;
  TActionList* alLog = nullptr;
  TAction* atDelete = nullptr;

  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void BitBtn1Click(TObject* Sender);
  void atDeleteExecute(TObject* Sender);
  void wwDBGrid1IButtonClick(TObject* Sender);
  void InfoSearchInitDialog(TwwLocateDlg* Dialog);

 protected:
  // For derived forms: it leaves out InitForm, which the public constructor runs.
  TSysLogForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}
};
