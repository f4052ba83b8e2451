// Members: the member list with add, edit and delete, the member orders of
// a period with their lines and printout, the members whose birthday falls
// in a period, and the member-card and points settings with the levels.
#pragma once

#include <memory>

#include "UBaseForm.h"
#include "UTypedNumber.h"
#include "db/ADODB.h"
#include "gridA/Wwdbgrid.h"
#include "gridA/Wwintl.h"
#include "gridA/Wwlocate.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIEdit.h"
#include "skin/SUIPageControl.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/DBCtrls.h"
#include "vcl/StdCtrls.h"

class TMemberMainForm : public TBaseForm {
  QUILLA_CLASS(TMemberMainForm, TBaseForm)
 public:
  explicit TMemberMainForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiPageControl* suiPCSysSet = nullptr;
  TsuiTabSheet* suiTSTableInfo = nullptr;
  TsuiTabSheet* suiTabSheet2 = nullptr;
  TsuiTabSheet* suiTabSheet5 = nullptr;
  TsuiTabSheet* suiTabSheet1 = nullptr;
  TwwDBGrid* wwDBGrid1 = nullptr;
  TsuiEdit* etOrderID = nullptr;
  TDateTimePicker* dtBeginDate = nullptr;
  TDateTimePicker* dtEndDate = nullptr;
  TwwDBGrid* dgOrderInfo = nullptr;
  TwwDBGrid* dgTableOrderList = nullptr;
  TsuiComboBox* cbBeginMon = nullptr;
  TsuiSpinEdit* cbBeginDay = nullptr;
  TsuiComboBox* cbEndMon = nullptr;
  TsuiSpinEdit* cbEndDay = nullptr;
  TwwDBGrid* wwDBGrid2 = nullptr;
  TADOQuery* asBirthday = nullptr;
  TDataSource* dsBirthday = nullptr;
  TDBCheckBox* cbIsICMember = nullptr;
  TDBCheckBox* cbMemberPaySum = nullptr;
  TsuiDBEdit* etPaySumCoef = nullptr;
  TDBCheckBox* cbAllowInput = nullptr;
  TDBCheckBox* cbAllowNameFind = nullptr;
  TsuiDBEdit* etMemberDiscount = nullptr;
  TDBCheckBox* cbBirthdayPrompt = nullptr;
  TDBCheckBox* cbShowBirthPrompt = nullptr;
  TsuiDBEdit* etPromptDay = nullptr;
  TsuiComboBox* cbReaderIF = nullptr;
  TsuiComboBox* cbReaderType = nullptr;
  TwwDBGrid* wwDBGrid4 = nullptr;
  TActionList* alMember = nullptr;
  TAction* atAddMemberInfo = nullptr;
  TAction* atEditMemberInfo = nullptr;
  TAction* atDeleteMemberInfo = nullptr;
  TAction* atFindMemberInfo = nullptr;
  TAction* atSaveSysConfData = nullptr;
  TAction* atFindMemberOrderInfo = nullptr;
  TAction* atPrint = nullptr;
  TAction* atAddType = nullptr;
  TAction* atEditType = nullptr;
  TAction* atDeleteType = nullptr;
  TAction* atModiCheckOutOrder = nullptr;
  // The locate dialog on the member list, opened by the list's indicator
  // button, with the library's texts in Chinese.
  TwwIntl* wwIntl = nullptr;
  TwwLocateDialog* InfoSearch = nullptr;
  TwwIButton* wwDBGrid1IButton = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void suiPCSysSetChange(TObject* Sender);
  void dgOrderInfoCellClick(TObject* Sender);
  void atAddMemberInfoExecute(TObject* Sender);
  void atEditMemberInfoExecute(TObject* Sender);
  void atDeleteMemberInfoExecute(TObject* Sender);
  void atFindMemberInfoExecute(TObject* Sender);
  void atSaveSysConfDataExecute(TObject* Sender);
  void atFindMemberOrderInfoExecute(TObject* Sender);
  void atPrintExecute(TObject* Sender);
  void atAddTypeExecute(TObject* Sender);
  void atEditTypeExecute(TObject* Sender);
  void atDeleteTypeExecute(TObject* Sender);
  void wwDBGrid1IButtonClick(TObject* Sender);
  void InfoSearchInitDialog(TwwLocateDlg* Dialog);

  // The birthday condition on MemBirthdayMD for the keys "MMdd": a start
  // after the end is a period across the year end.
  static String BirthdayKeyWhere(const String& StartKey, const String& EndKey);
  bool SearchMemberOrders();
  void ShowOrderLines();
  const String& OrderID() const { return FOrderID; }
  const String& OrderTableName() const { return FOrderTableName; }

 protected:
  TMemberMainForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}

 private:
  void OpenSettingsRow();
  // The settings row's number fields while the settings page edits it: a
  // number the column cannot hold, or a member discount that is no factor,
  // is refused on save instead of being dropped on the way out of the edit.
  TNumberFieldWatch FNumbers{this};
  String FOrderID = "--";
  // The reader port as stored when the settings page was turned to.
  int FStoredReaderIF = -1;
  String FOrderTableName;
  std::unique_ptr<TDataLink> FCurrentOrder;
};
