// Backup and restore of the working database file: a backup is a
// time-stamped copy in Backup/; a restore copies a chosen database of this
// program over the working one, after which the program must be started
// again.
#pragma once

#include "UBaseForm.h"
#include "rtl/DateUtils.h"
#include "skin/SUIButton.h"
#include "skin/SUIEdit.h"
#include "skin/SUIPageControl.h"
#include "vcl/ActnList.h"
#include "vcl/CommDlg.h"
#include "vcl/Gauges.h"
#include "vcl/StdCtrls.h"

class TDBTBackupRestoreForm : public TBaseForm {
  QUILLA_CLASS(TDBTBackupRestoreForm, TBaseForm)
 public:
  explicit TDBTBackupRestoreForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiPageControl* PageControl1 = nullptr;
  TsuiTabSheet* tsBackup = nullptr;
  TsuiTabSheet* tsRestore = nullptr;
  TGauge* ggBackupTime = nullptr;
  TGauge* ggRestoreTime = nullptr;
  TsuiEdit* etRestoreFile = nullptr;
  TsuiButton* btBrown = nullptr;
  TsuiButton* btBackup = nullptr;
  TsuiButton* btRestore = nullptr;
  TOpenDialog* odRestoreFiles = nullptr;
  TActionList* alBackup = nullptr;
  TAction* atBackupDBFile = nullptr;
  TAction* atRetoreDBFiles = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void btBrownClick(TObject* Sender);
  void atBackupDBFileExecute(TObject* Sender);
  void atRetoreDBFilesExecute(TObject* Sender);

  int Restart() const { return FRestart; }
  // The working database file, and the backup file of a moment.
  static String WorkingFile();
  static String BackupFileAt(TDateTime Moment);
  // What the restore's question says of the backup File before it asks:
  // the file, when it was made, and the orders and card rows made after it
  // that the restore removes.
  static String RestoreQuestionDetails(const String& File);

 protected:
  TDBTBackupRestoreForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}

 private:
  int FRestart = 0;
};
