// The settings window of the back office: the restaurant's basic data
// (dish categories and dishes, remarks, discounts, return reasons, waiters
// and operators) with their add, edit and delete actions, and the charging
// and printing settings of the one settings row.
#pragma once

#include <functional>
#include <memory>

#include "UBasicDataDialogs.h"
#include "UDBEditBaseForm.h"
#include "UListFrames.h"
#include "UTypedNumber.h"
#include "gridA/Wwdbgrid.h"
#include "skin/SUIButton.h"
#include "skin/SUICheckBox.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIGroupBox.h"
#include "skin/SUIPageControl.h"
#include "vcl/ActnList.h"
#include "vcl/DBCtrls.h"
#include "vcl/StdCtrls.h"

class TSysSetEasyKCForm : public TDBEditBaseForm {
  QUILLA_CLASS(TSysSetEasyKCForm, TDBEditBaseForm)
 public:
  explicit TSysSetEasyKCForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiPageControl* suiPCSysSet = nullptr;
  TsuiTabSheet* suiTabSheet2 = nullptr;
  TsuiTabSheet* suiTabSheet5 = nullptr;
  TsuiTabSheet* tbServiceEMP = nullptr;
  TsuiTabSheet* tbOPEMP = nullptr;
  TsuiTabSheet* tbCharge = nullptr;
  TsuiTabSheet* tbPrinterSet = nullptr;
  // Inner pages.
  TsuiPageControl* suiPCMenu = nullptr;
  TsuiTabSheet* tsMenuType = nullptr;
  TsuiTabSheet* tsMenuList = nullptr;
  TsuiPageControl* suiPCAdditional = nullptr;
  TsuiTabSheet* tsAdditional = nullptr;
  TsuiTabSheet* tsDiscount = nullptr;
  TsuiTabSheet* tsExitOrder = nullptr;
  TsuiPageControl* suiPCCharge = nullptr;
  TsuiTabSheet* tsCharge = nullptr;
  // Grids.
  TwwDBGrid* dbgMenuType = nullptr;
  TwwDBGrid* dbgMenuList = nullptr;
  TwwDBGrid* suiDGAdditional = nullptr;
  TwwDBGrid* suiDGDiscount = nullptr;
  TwwDBGrid* suiDGExitOrder = nullptr;
  TwwDBGrid* suiDGEmployee = nullptr;
  TwwDBGrid* dbgOPEMP = nullptr;
  TDBMemo* mmEmployeeDescript = nullptr;
  TDBMemo* mmOPEMPDescript = nullptr;
  TsuiButton* btCreateMenu = nullptr;
  // The charging page.
  TDBCheckBox* cbStartupDiscount = nullptr;
  TsuiDBEdit* etDiscount = nullptr;
  TDBCheckBox* cbStartupCusShow = nullptr;
  TsuiComboBox* cbCusDevIF = nullptr;
  TDBCheckBox* cbStartupClientHH = nullptr;
  TClientInfoListFrame* frClientInfoList = nullptr;
  TDBCheckBox* cbAutoTruncInt = nullptr;
  TDBCheckBox* cbAutodRound = nullptr;
  TDBCheckBox* cbAutoBackupDB = nullptr;
  TsuiDBEdit* etAutoBackupTime = nullptr;
  TDBCheckBox* cbFreewillDiscount = nullptr;
  // The printing page.
  TDBCheckBox* cbStartupFrontPrinter = nullptr;
  TsuiDBComboBox* cbPrinterIF = nullptr;
  TsuiDBEdit* etRepTitle1 = nullptr;
  TsuiDBEdit* etRepTitle2 = nullptr;
  TsuiDBEdit* etRepTail1 = nullptr;
  TsuiDBEdit* etRepTail2 = nullptr;
  TsuiComboBox* cbRepSize = nullptr;
  TsuiDBEdit* etPrintNum = nullptr;
  TDBCheckBox* cbAutoCutPaper = nullptr;
  TDBCheckBox* cbCheckoutPrint = nullptr;
  TDBCheckBox* cbAutoOpenMoneyBox = nullptr;
  TDBCheckBox* cbSoundPromptCheckout = nullptr;
  TDBCheckBox* cbStartupCookroomSys = nullptr;
  TDBCheckBox* cbStartupCookroomPrinter = nullptr;
  TsuiDBComboBox* cbPrinterIFCookroom = nullptr;
  TsuiDBEdit* etRepTitleCookroom = nullptr;
  TsuiComboBox* cbRepSizeCookroom = nullptr;
  TsuiDBEdit* etPrintNumCookroom = nullptr;
  TDBCheckBox* cbAutoCutPaperCookroom = nullptr;
  // Actions.
  TActionList* alSysSet = nullptr;
  TAction* atAddMenuTypeInfo = nullptr;
  TAction* atEditMenuTypeInfo = nullptr;
  TAction* atDeleteMenuTypeInfo = nullptr;
  TAction* atAddMenuInfo = nullptr;
  TAction* atEditMenuInfo = nullptr;
  TAction* atDeleteMenuInfo = nullptr;
  TAction* atAddMemoInfo = nullptr;
  TAction* atEditMemoInfo = nullptr;
  TAction* atDeleteMemoInfo = nullptr;
  TAction* atAddDiscountInfo = nullptr;
  TAction* atEditDiscountInfo = nullptr;
  TAction* atDeleteDiscountInfo = nullptr;
  TAction* atAddExitReason = nullptr;
  TAction* atEditExitReason = nullptr;
  TAction* atDeleteExitReason = nullptr;
  TAction* atAddEmpInfo = nullptr;
  TAction* atEditEmpInfo = nullptr;
  TAction* atDeleteEmpInfo = nullptr;
  TAction* atAddEmpInfoOP = nullptr;
  TAction* atEditEmpInfoOP = nullptr;
  TAction* atDeleteEmpInfoOP = nullptr;
  TAction* atSaveClientSet = nullptr;
  TAction* atCreateMenu = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void suiPCSysSetChange(TObject* Sender);
  void cbStartupFrontPrinterClick(TObject* Sender);
  void cbStartupCookroomPrinterClick(TObject* Sender);
  void atSaveClientSetExecute(TObject* Sender);
  virtual void CloseDataSets();

  void atAddMenuTypeInfoExecute(TObject* Sender);
  void atEditMenuTypeInfoExecute(TObject* Sender);
  void atDeleteMenuTypeInfoExecute(TObject* Sender);
  void atAddMenuInfoExecute(TObject* Sender);
  void atEditMenuInfoExecute(TObject* Sender);
  void atDeleteMenuInfoExecute(TObject* Sender);
  void atAddMemoInfoExecute(TObject* Sender);
  void atEditMemoInfoExecute(TObject* Sender);
  void atDeleteMemoInfoExecute(TObject* Sender);
  void atAddDiscountInfoExecute(TObject* Sender);
  void atEditDiscountInfoExecute(TObject* Sender);
  void atDeleteDiscountInfoExecute(TObject* Sender);
  void atAddExitReasonExecute(TObject* Sender);
  void atEditExitReasonExecute(TObject* Sender);
  void atDeleteExitReasonExecute(TObject* Sender);
  void atAddEmpInfoExecute(TObject* Sender);
  void atEditEmpInfoExecute(TObject* Sender);
  void atDeleteEmpInfoExecute(TObject* Sender);
  void atAddEmpInfoOPExecute(TObject* Sender);
  void atEditEmpInfoOPExecute(TObject* Sender);
  void atDeleteEmpInfoOPExecute(TObject* Sender);

  // The id the dish dialog proposes for a new dish: the id of the dish with
  // the highest SortID, plus 1 (1 when there is none); `MaxSortID` answers
  // that highest SortID (0 when there is none).
  int ProposedMenuID(int& MaxSortID);

 protected:
  TSysSetEasyKCForm(TComponent* AOwner, TFormLayer) : TDBEditBaseForm(AOwner, FormLayer) {}

 private:
  // The page control reports its tab while the form is read: turning pages
  // means something only once the window is shown.
  bool FShown = false;
  // The display device as stored when the settings page was turned to.
  int FStoredCusShowDev = 0;
  void ApplyFrontPrinterRule();
  void ApplyCookroomPrinterRule();
  // The settings row's number fields take what the page's edits hold
  // through this watch while the row is edited here: a number the column
  // cannot hold, or a whole-bill discount that is no factor, is refused on
  // save instead of being dropped on the way out of the edit.
  TNumberFieldWatch FNumbers{this};
  // A dialog for one action, captioned "<Caption>[<action caption>]".
  template <class Dialog>
  std::unique_ptr<Dialog> NewDialog(int Mode, const String& Caption, TAction* Action);
  // The bound dialogs: append (with Preset filling the new row) or edit the
  // list's current row, show the dialog, post on OK, else cancel.
  template <class Dialog>
  // Store, when given, stores the new row in place of PostOrCancel.
  void AddBound(TADOQuery* List, const String& Caption, TAction* Action, const std::function<void(TDataSet*)>& Preset,
                const std::function<void(Dialog*)>& Prepare = nullptr, const std::function<void()>& Store = nullptr);
  // AddBound of a row of Table numbered by SortID: Number(row, n) gives it
  // number n (and what follows from it), the one after the last listed, or
  // the next free one when another PC took that one meanwhile.
  template <class Dialog>
  void AddNumbered(TADOQuery* List, const String& Table, const String& Caption, TAction* Action,
                   const std::function<void(TDataSet*, int)>& Number);
  template <class Dialog>
  void EditBound(TADOQuery* List, const String& Caption, TAction* Action,
                 const std::function<void(Dialog*)>& Prepare = nullptr);
  // Deletes the current row of a list numbered by SortID and moves the last
  // row into the freed number (for remarks with its code as well).
  void DeleteRenumbered(TADOQuery* List, const String& Table, bool WithCode);
  void DeleteStaff(TADOQuery* List);
};
