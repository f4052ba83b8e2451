// The base of the program's main window: the menu, the toolbar, the side
// panel with the held orders, the note pad and the news pane, the status bar
// with the quick-input box, the actions with their right tags and short-cut
// keys, the way every other window is opened (keys off while it is modal),
// the lock, the login, the password change, the automatic backup, the
// birthday prompt, and the window's own operation log and error log.
#pragma once

#include <memory>

#include "USharedRecords.h"
#include "skin/SUIButton.h"
#include "skin/SUIPageControl.h"
#include "skin/SUISideChannel.h"
#include "tree/fcStatusBar.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrlsRich.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/Timer.h"
#include "vcl/WebBrowser.h"

class TLoginListBaseForm;
class TLockSysForm;
class TBackgroundBackup;
class TApplicationEvents;
struct TCopyDamage;

class TInitMainBaseForm : public TForm {
  QUILLA_CLASS(TInitMainBaseForm, TForm)
 public:
  explicit TInitMainBaseForm(TComponent* AOwner) : TInitMainBaseForm(AOwner, FormLayer) { InitForm(); }
  ~TInitMainBaseForm() override;

  // --- the layout ----------------------------------------------------------
  TMainMenu* MainMenuBase = nullptr;
  TPanel* plToolBarBase = nullptr;
  TsuiSideChannel* scBase = nullptr;
  TImage* imgLogoBase = nullptr;
  TsuiPageControl* pgLeftBase = nullptr;
  TsuiTabSheet* tsStatusBase = nullptr;
  TsuiTabSheet* tsNoteBase = nullptr;
  TsuiTabSheet* tsMiniCNBase = nullptr;
  TRichEdit* rcNoteBase = nullptr;
  TPanel* plNoteButtonsBase = nullptr;
  TsuiButton* btAddDateTimeBase = nullptr;
  TsuiButton* btClearNoteInfoBase = nullptr;
  TsuiButton* btSaveNoteInfoBase = nullptr;
  TWebBrowser* wbMiniCN = nullptr;
  TPanel* plMainBase = nullptr;
  TfcStatusBar* fcStatusBarBase = nullptr;
  TPanel* plQuickInputBase = nullptr;
  TLabel* lbQuickInputBase = nullptr;
  TEdit* etQuickInputBase = nullptr;
  TPanel* plDoQuickInputBase = nullptr;
  TPanel* lpMsgBar = nullptr;
  TTimer* SysPromptTime = nullptr;
  TTimer* tMiniCN = nullptr;
  TActionList* alMainBase = nullptr;
  TActionList* atPOPListBase = nullptr;

  // --- the actions -----------------------------------------------------------
  TAction* atStartOrderBase = nullptr;
  TAction* atFronTableSellBase = nullptr;
  TAction* atOutSellBase = nullptr;
  TAction* atTempSaveBase = nullptr;
  TAction* atCloseSysBase = nullptr;
  TAction* atAddOrderBase = nullptr;
  TAction* atCheckoutBase = nullptr;
  TAction* atGZCheckoutBase = nullptr;
  TAction* atSearchCheckoutStateBase = nullptr;
  TAction* atSearchHistoryRecBase = nullptr;
  TAction* atTempOrderAppendBase = nullptr;
  TAction* atPosPrinterBase = nullptr;
  TAction* atClientDevSysSetBase = nullptr;
  TAction* atSysSetBase = nullptr;
  TAction* atShiftInfoBase = nullptr;
  TAction* atMemberInfoBase = nullptr;
  TAction* atTokenIncomeBase = nullptr;
  TAction* atSysPowerManageBase = nullptr;
  TAction* atUserPowerAssignBase = nullptr;
  TAction* atSysLogBase = nullptr;
  TAction* atDataToolBase = nullptr;
  TAction* atDBBackupRetoreBase = nullptr;
  TAction* atLockSysBase = nullptr;
  TAction* atModiOPPassBase = nullptr;
  TAction* atMemberStoreMoneyBase = nullptr;
  TAction* atMemberExitMoneyBase = nullptr;
  TAction* atCallGSMInformationBase = nullptr;
  TAction* atSellFindBase = nullptr;
  TAction* atSearchMemberStoreExitRecBase = nullptr;
  TAction* atAboutBase = nullptr;
  TAction* atZTHVHelp = nullptr;
  TAction* atComputer = nullptr;
  TAction* atQuickInputBase = nullptr;
  TAction* atOpenMoneyBoxBase = nullptr;
  TAction* atMemoInfoBase = nullptr;
  TAction* atEditMenuBase = nullptr;
  TAction* atPresentBase = nullptr;
  TAction* atDeleteOrExitBase = nullptr;
  TAction* atBlankOutBase = nullptr;
  TAction* atAddMenuBase = nullptr;
  TAction* atPrinterBase = nullptr;

  // --- handlers bound by the form file ----------------------------------------
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void SysPromptTimeTimer(TObject* Sender);
  void tMiniCNTimer(TObject* Sender);
  void wbMiniCNTitleChange(TObject* Sender, const String& Text);
  void wbMiniCNDocumentComplete(TObject* Sender, const String& URL);
  void btAddDateTimeBaseClick(TObject* Sender);
  void btClearNoteInfoBaseClick(TObject* Sender);
  void btSaveNoteInfoBaseClick(TObject* Sender);
  void plDoQuickInputBaseClick(TObject* Sender);
  void atComputerExecute(TObject* Sender);
  void atOpenMoneyBoxBaseExecute(TObject* Sender);
  void atLockSysBaseExecute(TObject* Sender);
  void atModiOPPassBaseExecute(TObject* Sender);
  void atSysLogBaseExecute(TObject* Sender);
  void atDataToolBaseExecute(TObject* Sender);
  void atDBBackupRetoreBaseExecute(TObject* Sender);
  void atClientDevSysSetBaseExecute(TObject* Sender);
  void atPosPrinterBaseExecute(TObject* Sender);
  void atCloseSysBaseExecute(TObject* Sender);
  void atStartOrderBaseExecute(TObject* /*Sender*/) { StartOrder(); }
  void atFronTableSellBaseExecute(TObject* /*Sender*/) { ShowCounterSale(); }
  void atOutSellBaseExecute(TObject* /*Sender*/) { ShowTakeAwayList(); }
  void atTempSaveBaseExecute(TObject* /*Sender*/) { ShowBarStorage(); }
  void atAddOrderBaseExecute(TObject* /*Sender*/) { AddDish(); }
  void atCheckoutBaseExecute(TObject* /*Sender*/) { ShowCheckout(); }
  void atGZCheckoutBaseExecute(TObject* /*Sender*/) { ShowOnAccountBills(); }
  void atSearchCheckoutStateBaseExecute(TObject* /*Sender*/) { ShowStateSearch(); }
  void atSearchHistoryRecBaseExecute(TObject* /*Sender*/) { ShowHistorySearch(); }
  void atTempOrderAppendBaseExecute(TObject* /*Sender*/) { RecallHeldOrder(); }
  void atSysSetBaseExecute(TObject* /*Sender*/) { ShowSettings(); }
  void atShiftInfoBaseExecute(TObject* /*Sender*/) { ShowShiftHandover(); }
  void atMemberInfoBaseExecute(TObject* /*Sender*/) { ShowMembers(); }
  void atTokenIncomeBaseExecute(TObject* Sender);
  void atSysPowerManageBaseExecute(TObject* Sender);
  void atUserPowerAssignBaseExecute(TObject* Sender);
  void atMemberStoreMoneyBaseExecute(TObject* Sender);
  void atMemberExitMoneyBaseExecute(TObject* Sender);
  void atSellFindBaseExecute(TObject* /*Sender*/) { ShowSalesQuery(); }
  void atSearchMemberStoreExitRecBaseExecute(TObject* Sender);
  void atAboutBaseExecute(TObject* /*Sender*/) { ShowAbout(); }
  void atZTHVHelpExecute(TObject* /*Sender*/) { ShowHelp(); }

  // --- services -----------------------------------------------------------------
  // True when the operator was accepted; the operator then stands in UIf.
  bool RunLogin(TLoginListBaseForm* Login);
  void WriteSysLog(const String& Text);
  void LogException(TObject* Sender, Exception* E);
  void DoIdle(TObject* Sender, bool& Done);
  // Before a key or a click reaches the main window (no dialog open): what
  // the office or another counter changed in the settings or the rights
  // since this counter read them is read again (TDinDB::FollowShopChanges),
  // the operator's rights applied anew when they changed.
  void FollowShopChanges(MSG& Msg, bool& Handled);
  const TUIf& UIf() const { return FUIf; }
  TUIf& UIfRef() { return FUIf; }
  bool QuietClose() const { return FQuietClose; }
  void SetQuietClose(bool Value) { FQuietClose = Value; }
  // Shows Form modally with the short-cut keys off, then frees it; the keys
  // come back even when showing it fails.
  int OpenModal(TCustomForm* Form);
  // The members whose birthday falls in the coming PromptDay days, counted
  // across the year end as one window.
  static String BirthdayWhere(TDateTime Today, int PromptDay);
  int CountBirthdays(TDateTime Today);

  // Starts the day's backup when it is due; it is made while the login and
  // the cashier go on (AutoBackupRunning until then).
  virtual void CheckAutoBackup(const String& DBName);
  bool AutoBackupRunning() const;
  // What the manager is told about the disk of the database filling up
  // (empty while there is room), once per start, after the login of an
  // operator with the right of 数据库备份/恢复.
  const String& DiskWarning() const { return FDiskWarning; }
  virtual void ShowBirthdayPrompt();
  virtual void LoadNotePad();
  virtual void FillUIf();
  virtual void InitMainForm();
  virtual void SetShortCuts();
  virtual void ClearShortCuts();
  virtual void BlockShortCuts();
  virtual void ShowHelp();
  // The question closing the window asks.
  virtual String CloseQuestion();
  virtual void ApplyUserRights();
  virtual void ShowSysPowerManage();
  virtual void ShowUserPowerAssign();
  virtual void ShowSysDataTool();

  // The window's own work, filled in by the cashier window.
  virtual void StartOrder() {}
  virtual void ShowCustomerBooking() {}
  virtual void AddDish() {}
  virtual void ShowCheckout() {}
  virtual void ShowHistorySearch();
  virtual void ShowStateSearch();
  virtual void ShowOnAccountBills();
  virtual void ShowSettings();
  virtual void ShowShiftHandover();
  virtual void ShowMembers();
  virtual void ShowAbout();
  virtual void ShowSalesQuery();
  virtual void ShowCounterSale() {}
  virtual void ShowBarStorage() {}
  virtual void ShowTakeAwayList() {}
  virtual void RecallHeldOrder() {}
  virtual void ShowMemberTopUp();
  virtual void ShowMemberRefund();
  virtual void ShowVouchers();
  virtual void ShowCardTransactions();

  // The eight actions whose keys SetShortCuts sets and ClearShortCuts and
  // BlockShortCuts take away.
  void SetKeys(TShortCut Value);

  static const char* const AccessCode;
  static const int BlockedKey = 1000;

 protected:
  TInitMainBaseForm(TComponent* AOwner, TFormLayer);
  // The news page's address on the maker's server.
  virtual String NewsAddress() const;
  String LocalNewsPage() const;

  // Opens a data tool or the backup window; closes quietly on its restart request.
  template <class TWindow>
  void OpenRestartingTool();

  TUIf FUIf;
  TUserSysPower FUserSysPower;
  TApplicationEvents* FShopChangeEvents = nullptr;
  bool FQuietClose = false;
  bool FSessionEnding = false;  // the session ends: the close is logged as such
  String FMiniCNTitle;
  TForm* FBirthdayForm = nullptr;
  TLockSysForm* FLockForm = nullptr;
  // The day's backup, copied at each tick of its timer while nothing else
  // waits for the windows.
  std::unique_ptr<TBackgroundBackup> FAutoBackup;
  TTimer* FAutoBackupTimer = nullptr;
  String FAutoBackupDBName;
  String FDiskWarning;
  bool FDiskWarningShown = false;
  void AutoBackupTimerTick(TObject* Sender);
  // Books a finished backup (the time of the last one, the old ones
  // removed) or logs why it failed; false while it must wait (a
  // transaction is open).
  bool FinishAutoBackup();
  void ShowDiskWarningWhenDue();
  // The indexes the backup's check rebuilt in its copy are rebuilt in the
  // working database, and logged.
  void MendIndexes(const TCopyDamage& Damage);
  // A backup not kept, and why: damage beyond the indexes is offered a
  // backup for (FDamageFound), anything else told with the newest backup
  // kept (FBackupNotKept), both once, after the login of an operator with
  // the right of 数据库备份/恢复 (ShowBackupFindingsWhenDue).
  void NoteBackupNotKept(const String& Failure, const TCopyDamage& Damage);
  void ShowBackupFindingsWhenDue();
  String FDamageFound;
  String FBackupNotKept;

  // The desktop session ends: the window closes as quietly as after a
  // restart request (no question; the order on screen goes).
  void WMEndSession(TMessage& Message);

  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_ENDSESSION, TMessage, WMEndSession)
  END_MESSAGE_MAP(TForm)
};

// The picture at the foot of the side panel, drawn once.
TBitmap* MainLogoBitmap();
