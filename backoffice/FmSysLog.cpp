/*
 * Lists the rows of PubSystemLog whose EvenTime falls in a chosen period, and lets the user locate
 * or delete one. FormShow gives the query its connection, presets the period and runs
 * BitBtn1Click, which builds the select from the two date pickers. Deleting and locating work on
 * that open query and do nothing while it is closed or empty. FormClose closes it, and the next
 * FormShow runs it afresh.
 */
#include "FmSysLog.h"

#include "FmShiftInfo.h"
#include "UUserRights.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

QUILLA_PUBLISHED(TSysLogForm,
  Field("PubSystemLog", &Self::PubSystemLog),
  Field("dsPubSystemLog", &Self::dsPubSystemLog),
  Field("plTop", &Self::plTop),
  Field("dtBeginDateTime", &Self::dtBeginDateTime),
  Field("dtEndDateTime", &Self::dtEndDateTime),
  Field("BitBtn1", &Self::BitBtn1),
  Field("BitBtn2", &Self::BitBtn2),
  Field("btClose", &Self::btClose),
  Field("wwDBGrid1", &Self::wwDBGrid1),
  Field("InfoSearch", &Self::InfoSearch),
  Field("alLog", &Self::alLog),
  Field("atDelete", &Self::atDelete),
  Method("FormShow", &Self::FormShow),
  Method("FormClose", &Self::FormClose),
  Method("BitBtn1Click", &Self::BitBtn1Click),
  Method("atDeleteExecute", &Self::atDeleteExecute),
  Method("wwDBGrid1IButtonClick", &Self::wwDBGrid1IButtonClick),
  Method("InfoSearchInitDialog", &Self::InfoSearchInitDialog))

void TSysLogForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  // Must be set before BitBtn1Click opens the query below.
  PubSystemLog->SetConnection(FUIf.Connection);
  // The period runs from 00:00:00 of its first day to 23:59:59 of its last.
  dtBeginDateTime->SetDateTime(Date() - 2);
  // Opened on 10 March, the form covers 8 March 00:00:00 to 10 March 23:59:59.
  dtEndDateTime->SetDateTime(Date() + EncodeTime(23, 59, 59, 0));
  BitBtn1Click(this);
}

void TSysLogForm::BitBtn1Click(TObject*) {
  PubSystemLog->Close();
  // Only the date part of each picker is used. The end gets 23:59:59 appended, as a bare date
  // would mean midnight and drop the events of the last day.
  PubSystemLog->SQL()->SetText("select * from PubSystemLog where EvenTime >= " +
                               SqlQuoted(FormatDateTime("yyyy-mm-dd", dtBeginDateTime->DateTime())) +
                               " and EvenTime <= " +
                               SqlQuoted(FormatDateTime("yyyy-mm-dd", dtEndDateTime->DateTime()) + " 23:59:59"));
  PubSystemLog->Open();
}

void TSysLogForm::atDeleteExecute(TObject*) {
  // Del deletes the grid's current event only while the grid has the focus:
  // in a date picker it edits the date and must not cost a logged event.
  // The button deletes wherever the focus is.
  const bool byKey = atDelete->ActionComponent == nullptr;
  if (byKey && ActiveControl() != wwDBGrid1) return;
  // Checked after the focus test, so a Del typed in a date picker ends before it.
  if (!CheckUserRight(FUIf, RightSysLog)) return;
  if (PubSystemLog->Active() && !PubSystemLog->IsEmpty()) PubSystemLog->Delete();
}

void TSysLogForm::wwDBGrid1IButtonClick(TObject*) {
  if (!PubSystemLog->Active() || PubSystemLog->IsEmpty()) return;
  try {
    // The dialog's own messages are off and exceptions are swallowed, so a failed search ends
    // silently.
    InfoSearch->ShowMessages = false;
    InfoSearch->Execute();
  } catch (...) {
  }
}

void TSysLogForm::InfoSearchInitDialog(TwwLocateDlg* Dialog) { InitLocateDialogTexts(Dialog); }

void TSysLogForm::FormClose(TObject* Sender, TCloseAction& Action) {
  TBaseForm::FormClose(Sender, Action);
  PubSystemLog->Close();
}
