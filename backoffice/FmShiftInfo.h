// The shift handover: sums the money taken since the previous handover,
// takes the amount handed up and the amount left in the drawer, checks the
// next operator's password, stores one ShiftInfo row and books the member
// card transactions of the shift. Its second page lists, prints and browses
// earlier handovers.
#pragma once

#include "UBaseForm.h"
#include "UEmpInfoListFrame.h"
#include "USharedRecords.h"
#include "UShiftHandover.h"
#include "gridA/Wwdbgrid.h"
#include "gridA/Wwlocate.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIEdit.h"
#include "skin/SUIGroupBox.h"
#include "skin/SUIPageControl.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/StdCtrls.h"

// Puts the Chinese captions and hints into a locate dialog of the back
// office's lists.
void InitLocateDialogTexts(TwwLocateDlg* Dialog);

// Whether the money columns keep `Amount` to the ten-thousandth.
bool KeptExactly(const Currency& Amount);

class TShiftInfoForm : public TBaseForm {
  QUILLA_CLASS(TShiftInfoForm, TBaseForm)
 public:
  explicit TShiftInfoForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiPageControl* pgShift = nullptr;
  TsuiTabSheet* tsCurrent = nullptr;
  TsuiTabSheet* tsHistory = nullptr;
  TsuiEdit* etUpShiftTime = nullptr;
  TsuiDBEdit* etShiftTime = nullptr;
  TsuiDBEdit* etEMPName_Cur = nullptr;
  TsuiEdit* etUpBusinessSumDown = nullptr;
  TsuiDBEdit* etCashIncome = nullptr;
  TsuiDBEdit* DBEdit1 = nullptr;
  TsuiDBEdit* etTokenIncome = nullptr;
  TsuiDBEdit* etCreditCardIncome = nullptr;
  TsuiDBEdit* etStoreMoney = nullptr;
  TsuiDBEdit* etRefundment = nullptr;
  TsuiDBEdit* etMemberCardInCome = nullptr;
  TsuiDBEdit* etBusinessSum = nullptr;
  TsuiDBEdit* etCheckAccount = nullptr;
  TsuiDBEdit* etOnCredit = nullptr;
  TsuiGroupBox* gbInput = nullptr;
  TEmpInfoListFrame* frEmpInfoList = nullptr;
  TsuiEdit* etPassword = nullptr;
  TsuiNumberEdit* etBusinessSumUp = nullptr;
  TsuiNumberEdit* etBusinessSumDown = nullptr;
  TsuiNumberEdit* etShiftSum = nullptr;
  TsuiDBEdit* etMomeInfo = nullptr;
  TMemo* mmRules = nullptr;
  TEmpInfoListFrame* frEmpInfoListF = nullptr;
  TsuiComboBox* cbFrontIDF = nullptr;
  TDateTimePicker* dtBeginDate = nullptr;
  TDateTimePicker* dtEndDate = nullptr;
  TwwDBGrid* wwDBGrid1 = nullptr;
  TwwLocateDialog* InfoSearch = nullptr;
  TActionList* alShift = nullptr;
  TAction* atPrintShiftInfo = nullptr;
  TAction* atFindShiftInfo = nullptr;
  TAction* atCount = nullptr;
  TAction* atBrowseRec = nullptr;

  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void atOKExecute(TObject* Sender);
  void atCountExecute(TObject* Sender);
  void etBusinessSumUpKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void etBusinessSumDownKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void etBusinessSumUpExit(TObject* Sender);
  void etBusinessSumDownEnter(TObject* Sender);
  void atFindShiftInfoExecute(TObject* Sender);
  void atBrowseRecExecute(TObject* Sender);
  void wwDBGrid1IButtonClick(TObject* Sender);
  void InfoSearchInitDialog(TwwLocateDlg* Dialog);
  void atPrintShiftInfoExecute(TObject* Sender);
  void pgShiftChange(TObject*) {}

  void LoadLastShift();
  void SumSinceLastShift();
  void FillShiftRecord();
  void InitOperatorLists();
  void SearchShifts();
  void SaveShiftInfo();
  void CompleteHandover();
  // The handover amount: false (after the message) when an amount typed is
  // no number or the amount handed up is above the business sum.
  bool CountShiftSum();

  // What the window has worked out: the previous row and this shift.
  const String& LastShiftTime() const { return FLast.ShiftTime; }
  const TShiftFigures& LastShift() const { return FLast.Figures; }
  const TShiftFigures& Figures() const { return FCur; }

 protected:
  TShiftInfoForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}

 private:
  String FShiftTime;
  TLastShift FLast;
  TShiftFigures FCur;
  bool FCounting = false;

  // Shows the message, then empties the amount and puts the focus on it.
  void RefuseAmount(TsuiNumberEdit* Edit, const String& Text);
  // An unposted row again after a handover that could not be stored.
  void InsertRowAgain();
  // F3 on the current page: the page's figures previewed for printing.
  void PrintCurrentShift();
};
