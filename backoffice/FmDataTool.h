// The data tools: initialise the database from Backup/InitDB.dat, or empty
// the ordering-terminal data, the operation log or the business data. Only
// the built-in operator Admin may run them. The internal tool adds the
// deletion of the master data.
#pragma once

#include "UBaseForm.h"
#include "db/ADODB.h"
#include "skin/SUIButton.h"
#include "skin/SUICheckBox.h"
#include "vcl/StdCtrls.h"

// Empties the business tables and frees every occupied table, as one unit
// of work on `Connection`: after a failure, or when the program dies
// half-way, the business data is all there as before.
void ClearBusinessData(TADOConnection* Connection);

// Empties the master data (dishes, categories, tables and areas, members
// but the walk-in guest, card records, vouchers, shifts and price
// measures), as one unit of work on `Connection`: after a failure, or when
// the program dies half-way, all of it is there as before.
void ClearMasterData(TADOConnection* Connection);

class TDateToolForm : public TBaseForm {
  QUILLA_CLASS(TDateToolForm, TBaseForm)
 public:
  explicit TDateToolForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiRadioButton* rbInitDB = nullptr;
  TsuiRadioButton* rdDeleteOrderDate = nullptr;
  TsuiRadioButton* rdDeleteSysLog = nullptr;
  TsuiRadioButton* rdDeleteTriansmitLog = nullptr;
  TLabel* lbNote = nullptr;
  TsuiButton* btOK = nullptr;
  TsuiButton* btClose = nullptr;

  void FormCreate(TObject* Sender);
  void atOKExecute(TObject* Sender);

  virtual void RunSelected();
  bool InitDatabase();
  bool DeleteTerminalData();
  bool DeleteBusinessData();
  bool DeleteSystemLog();
  void SetRestart(int Value) { FRestart = Value; }
  int Restart() const { return FRestart; }

 protected:
  TDateToolForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}
  // Runs the statements one after the other on the operator's connection.
  void ExecAll(std::initializer_list<const char*> Statements);

  int FRestart = 0;
};

class TSysDataToolForm : public TDateToolForm {
  QUILLA_CLASS(TSysDataToolForm, TDateToolForm)
 public:
  explicit TSysDataToolForm(TComponent* AOwner) : TDateToolForm(AOwner, FormLayer) { InitForm(); }

  TsuiRadioButton* rdDeleteAllData = nullptr;

  void RunSelected() override;
  bool DeleteAllData();

 protected:
  TSysDataToolForm(TComponent* AOwner, TFormLayer) : TDateToolForm(AOwner, FormLayer) {}
};
