#include "UInitMainBaseForm.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "FmSearchCheckoutState.h"
#include "FmSearchHistoryRec.h"
#include "FmSellFindBase.h"
#include "UBaseForm.h"
#include "UDatabaseFile.h"
#include "UDatabaseServer.h"
#include "UDeveSetForm.h"
#include "FmDBTBackupRestore.h"
#include "UQuillaMain.h"
#include "FmDataTool.h"
#include "FmShiftInfo.h"
#include "FmSysLog.h"
#include "FmSysPowerManage.h"
#include "FmUserPowerAssign.h"
#include "UDinDB.h"
#include "UHelpViewForm.h"
#include "UHVSysDM.h"
#include "UInfoPromptForm.h"
#include "ULockSysForm.h"
#include "ULoginListBaseForm.h"
#include "UMemberCZZYForm.h"
#include "UMemberMainForm.h"
#include "UModiOPPassForm.h"
#include "UAboutBoxKC.h"
#include "UPublicFunc.h"
#include "UShopServer.h"
#include "UTypedNumber.h"
#include "USearchMemberStoreExitRecForm.h"
#include "USellOnCreditForm.h"
#include "USysSetEasyKCForm.h"
#include "UTakenIncomForm.h"
#include "ZTPrinterIF.h"
#include "db/ADODB.h"
#include "db/JetSql.h"
#include "vcl/AppEvnts.h"
#include "rtl/DateUtils.h"
#include "rtl/PlainFile.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"
#include "shell/ShellApi.h"
#include "vcl/CommDlg.h"
#include "vcl/Dialogs.h"

QUILLA_PUBLISHED(TInitMainBaseForm,
  Field("MainMenuBase", &Self::MainMenuBase),
  Field("plToolBarBase", &Self::plToolBarBase),
  Field("scBase", &Self::scBase),
  Field("imgLogoBase", &Self::imgLogoBase),
  Field("pgLeftBase", &Self::pgLeftBase),
  Field("tsStatusBase", &Self::tsStatusBase),
  Field("tsNoteBase", &Self::tsNoteBase),
  Field("tsMiniCNBase", &Self::tsMiniCNBase),
  Field("rcNoteBase", &Self::rcNoteBase),
  Field("plNoteButtonsBase", &Self::plNoteButtonsBase),
  Field("btAddDateTimeBase", &Self::btAddDateTimeBase),
  Field("btClearNoteInfoBase", &Self::btClearNoteInfoBase),
  Field("btSaveNoteInfoBase", &Self::btSaveNoteInfoBase),
  Field("wbMiniCN", &Self::wbMiniCN),
  Field("plMainBase", &Self::plMainBase),
  Field("fcStatusBarBase", &Self::fcStatusBarBase),
  Field("plQuickInputBase", &Self::plQuickInputBase),
  Field("lbQuickInputBase", &Self::lbQuickInputBase),
  Field("etQuickInputBase", &Self::etQuickInputBase),
  Field("plDoQuickInputBase", &Self::plDoQuickInputBase),
  Field("lpMsgBar", &Self::lpMsgBar),
  Field("SysPromptTime", &Self::SysPromptTime),
  Field("tMiniCN", &Self::tMiniCN),
  Field("alMainBase", &Self::alMainBase),
  Field("atPOPListBase", &Self::atPOPListBase),
  Field("atStartOrderBase", &Self::atStartOrderBase),
  Field("atFronTableSellBase", &Self::atFronTableSellBase),
  Field("atOutSellBase", &Self::atOutSellBase),
  Field("atTempSaveBase", &Self::atTempSaveBase),
  Field("atCloseSysBase", &Self::atCloseSysBase),
  Field("atAddOrderBase", &Self::atAddOrderBase),
  Field("atCheckoutBase", &Self::atCheckoutBase),
  Field("atGZCheckoutBase", &Self::atGZCheckoutBase),
  Field("atSearchCheckoutStateBase", &Self::atSearchCheckoutStateBase),
  Field("atSearchHistoryRecBase", &Self::atSearchHistoryRecBase),
  Field("atTempOrderAppendBase", &Self::atTempOrderAppendBase),
  Field("atPosPrinterBase", &Self::atPosPrinterBase),
  Field("atClientDevSysSetBase", &Self::atClientDevSysSetBase),
  Field("atSysSetBase", &Self::atSysSetBase),
  Field("atShiftInfoBase", &Self::atShiftInfoBase),
  Field("atMemberInfoBase", &Self::atMemberInfoBase),
  Field("atTokenIncomeBase", &Self::atTokenIncomeBase),
  Field("atSysPowerManageBase", &Self::atSysPowerManageBase),
  Field("atUserPowerAssignBase", &Self::atUserPowerAssignBase),
  Field("atSysLogBase", &Self::atSysLogBase),
  Field("atDataToolBase", &Self::atDataToolBase),
  Field("atDBBackupRetoreBase", &Self::atDBBackupRetoreBase),
  Field("atLockSysBase", &Self::atLockSysBase),
  Field("atModiOPPassBase", &Self::atModiOPPassBase),
  Field("atMemberStoreMoneyBase", &Self::atMemberStoreMoneyBase),
  Field("atMemberExitMoneyBase", &Self::atMemberExitMoneyBase),
  Field("atCallGSMInformationBase", &Self::atCallGSMInformationBase),
  Field("atSellFindBase", &Self::atSellFindBase),
  Field("atSearchMemberStoreExitRecBase", &Self::atSearchMemberStoreExitRecBase),
  Field("atAboutBase", &Self::atAboutBase),
  Field("atZTHVHelp", &Self::atZTHVHelp),
  Field("atComputer", &Self::atComputer),
  Field("atQuickInputBase", &Self::atQuickInputBase),
  Field("atOpenMoneyBoxBase", &Self::atOpenMoneyBoxBase),
  Field("atMemoInfoBase", &Self::atMemoInfoBase),
  Field("atEditMenuBase", &Self::atEditMenuBase),
  Field("atPresentBase", &Self::atPresentBase),
  Field("atDeleteOrExitBase", &Self::atDeleteOrExitBase),
  Field("atBlankOutBase", &Self::atBlankOutBase),
  Field("atAddMenuBase", &Self::atAddMenuBase),
  Field("atPrinterBase", &Self::atPrinterBase),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("FormCloseQuery", &Self::FormCloseQuery),
  Method("SysPromptTimeTimer", &Self::SysPromptTimeTimer),
  Method("tMiniCNTimer", &Self::tMiniCNTimer),
  Method("wbMiniCNTitleChange", &Self::wbMiniCNTitleChange),
  Method("wbMiniCNDocumentComplete", &Self::wbMiniCNDocumentComplete),
  Method("btAddDateTimeBaseClick", &Self::btAddDateTimeBaseClick),
  Method("btClearNoteInfoBaseClick", &Self::btClearNoteInfoBaseClick),
  Method("btSaveNoteInfoBaseClick", &Self::btSaveNoteInfoBaseClick),
  Method("plDoQuickInputBaseClick", &Self::plDoQuickInputBaseClick),
  Method("atComputerExecute", &Self::atComputerExecute),
  Method("atOpenMoneyBoxBaseExecute", &Self::atOpenMoneyBoxBaseExecute),
  Method("atLockSysBaseExecute", &Self::atLockSysBaseExecute),
  Method("atModiOPPassBaseExecute", &Self::atModiOPPassBaseExecute),
  Method("atSysLogBaseExecute", &Self::atSysLogBaseExecute),
  Method("atDataToolBaseExecute", &Self::atDataToolBaseExecute),
  Method("atDBBackupRetoreBaseExecute", &Self::atDBBackupRetoreBaseExecute),
  Method("atClientDevSysSetBaseExecute", &Self::atClientDevSysSetBaseExecute),
  Method("atPosPrinterBaseExecute", &Self::atPosPrinterBaseExecute),
  Method("atCloseSysBaseExecute", &Self::atCloseSysBaseExecute),
  Method("atStartOrderBaseExecute", &Self::atStartOrderBaseExecute),
  Method("atFronTableSellBaseExecute", &Self::atFronTableSellBaseExecute),
  Method("atOutSellBaseExecute", &Self::atOutSellBaseExecute),
  Method("atTempSaveBaseExecute", &Self::atTempSaveBaseExecute),
  Method("atAddOrderBaseExecute", &Self::atAddOrderBaseExecute),
  Method("atCheckoutBaseExecute", &Self::atCheckoutBaseExecute),
  Method("atGZCheckoutBaseExecute", &Self::atGZCheckoutBaseExecute),
  Method("atSearchCheckoutStateBaseExecute", &Self::atSearchCheckoutStateBaseExecute),
  Method("atSearchHistoryRecBaseExecute", &Self::atSearchHistoryRecBaseExecute),
  Method("atTempOrderAppendBaseExecute", &Self::atTempOrderAppendBaseExecute),
  Method("atSysSetBaseExecute", &Self::atSysSetBaseExecute),
  Method("atShiftInfoBaseExecute", &Self::atShiftInfoBaseExecute),
  Method("atMemberInfoBaseExecute", &Self::atMemberInfoBaseExecute),
  Method("atTokenIncomeBaseExecute", &Self::atTokenIncomeBaseExecute),
  Method("atSysPowerManageBaseExecute", &Self::atSysPowerManageBaseExecute),
  Method("atUserPowerAssignBaseExecute", &Self::atUserPowerAssignBaseExecute),
  Method("atMemberStoreMoneyBaseExecute", &Self::atMemberStoreMoneyBaseExecute),
  Method("atMemberExitMoneyBaseExecute", &Self::atMemberExitMoneyBaseExecute),
  Method("atSellFindBaseExecute", &Self::atSellFindBaseExecute),
  Method("atSearchMemberStoreExitRecBaseExecute", &Self::atSearchMemberStoreExitRecBaseExecute),
  Method("atAboutBaseExecute", &Self::atAboutBaseExecute),
  Method("atZTHVHelpExecute", &Self::atZTHVHelpExecute))

const char* const TInitMainBaseForm::AccessCode = "MORVELQUIDAN";

TInitMainBaseForm::TInitMainBaseForm(TComponent* AOwner, TFormLayer) : TForm(AOwner) {}

TInitMainBaseForm::~TInitMainBaseForm() {
  // A backup not yet made leaves no file; the next start makes it again.
  FAutoBackup.reset();
  if (Application && Application->OnIdle == TIdleEvent(this, &TInitMainBaseForm::DoIdle))
    Application->OnIdle = TIdleEvent();
  ReleaseExceptionHandler(this);
}

// ---------------------------------------------------------------------------
// Creation, first showing and closing

void TInitMainBaseForm::FormCreate(TObject*) {
  SayRefusedNumberKeys(this);
  if (HVSysDM) FUIf.Option = HVSysDM->HVOption;
  try {
    CheckAutoBackup(DinDB ? DinDB->DBFileName : String());
  } catch (...) {
  }
  ClaimExceptionHandler(this, TExceptionEvent(this, &TInitMainBaseForm::LogException));
  if (Application) Application->OnIdle = TIdleEvent(this, &TInitMainBaseForm::DoIdle);
  if (DinDB && IsServerConnection(DinDB->ADOMainC)) {
    FShopChangeEvents = new TApplicationEvents(this);
    FShopChangeEvents->OnMessage = TMessageEvent(this, &TInitMainBaseForm::FollowShopChanges);
  }
  InitMainForm();
}

TBitmap* MainLogoBitmap() {
  static TBitmap* logo = [] {
    auto* b = new TBitmap();
    const int w = 232, h = 76;
    b->SetWidth(w);
    b->SetHeight(h);
    TCanvas* c = b->Canvas();
    for (int y = 0; y < h; ++y) {
      const int t = y * 255 / (h - 1);
      c->Brush()->SetColor(static_cast<TColor>(RGB(255 - t * 30 / 255, 150 - t * 50 / 255, 30)));
      c->FillRect(Rect(0, y, w, y + 1));
    }
    c->Brush()->SetColor(clWhite);
    c->Pen()->SetColor(clWhite);
    c->Chord(14, 14, 62, 58, 62, 36, 14, 36);
    c->Pen()->SetWidth(3);
    c->MoveTo(42, 8);
    c->LineTo(58, 30);
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetName("宋体");
    c->Font()->SetSize(15);
    c->Font()->SetStyle(TFontStyles{fsBold});
    c->Font()->SetColor(clWhite);
    c->TextOut(74, 14, "Harvo 快餐");
    c->Font()->SetSize(9);
    c->Font()->SetStyle(TFontStyles{});
    c->TextOut(76, 46, "收银 · 外卖 · 会员");
    return b;
  }();
  return logo;
}

void TInitMainBaseForm::InitMainForm() {
  if (imgLogoBase && imgLogoBase->Picture()->Graphic() == nullptr) imgLogoBase->Picture()->Assign(MainLogoBitmap());
  ClearShortCuts();
  FillUIf();
  FQuietClose = false;
  if (pgLeftBase) pgLeftBase->SetActivePageIndex(0);
  LoadNotePad();
}

void TInitMainBaseForm::FillUIf() {
  FUIf.AppHandle = Application ? Application->Handle() : nullptr;
  FUIf.Connection = DinDB ? DinDB->ADOMainC : nullptr;
  FUIf.ContextText = "0";
  FUIf.EMPID = "------";
  FUIf.EMPName = "------";
  FUIf.CompanyText = "Zelto软件";
  FUIf.EditionText = "V3.6 快餐版";
  FUIf.SysID = 7;
  FUIf.ProductText = "Quilla管理软件";
  FUIf.BusinessWord = "快餐";
  SetCaption(FUIf.ProductText + FUIf.EditionText);
}

String TInitMainBaseForm::LocalNewsPage() const { return ProgramFolder() + "Helps/MiniCN.html"; }

String TInitMainBaseForm::NewsAddress() const {
  return "http://news.zelto.cn/MiniCN_" + IntToStr(FUIf.SysID ? FUIf.SysID : 7) + ".html";
}

void TInitMainBaseForm::FormShow(TObject*) {
  try {
    WriteSysLog("创建：" + Caption());
    if (wbMiniCN) wbMiniCN->Navigate(LocalNewsPage());
    if (lpMsgBar) lpMsgBar->SetCaption(Caption());
  } catch (...) {
  }
}

void TInitMainBaseForm::FormCloseQuery(TObject*, bool& CanClose) {
  if (FQuietClose) {
    // The end of the session (a shutdown or logout signal) is logged as
    // such, not as the restart the data tools ask for.
    WriteSysLog((FSessionEnding ? "会话结束关闭:" : "数据库恢复启动关闭:") + Caption());
    CanClose = true;
    return;
  }
  if (Application->MessageBox(CloseQuestion(), "提示", MB_YESNO | MB_ICONQUESTION) == IDYES) {
    WriteSysLog("关闭:" + Caption());
    CanClose = true;
  } else {
    CanClose = false;
  }
}

String TInitMainBaseForm::CloseQuestion() { return "退出系统吗？"; }

void TInitMainBaseForm::WriteSysLog(const String& Text) { WriteOperationLog(FUIf, Text); }

void TInitMainBaseForm::WMEndSession(TMessage& Message) {
  // The application ends every dialog and then closes this window, which
  // must not wait for an answer nobody will give.
  if (Message.WParam) FQuietClose = FSessionEnding = true;
  TForm::Dispatch(Message);
}

void TInitMainBaseForm::LogException(TObject*, Exception* E) {
  try {
    WriteErrorLog(Caption(), E ? E->Message : String());
  } catch (...) {
  }
}

void TInitMainBaseForm::DoIdle(TObject*, bool& Done) { Done = true; }

void TInitMainBaseForm::FollowShopChanges(MSG& Msg, bool&) {
  const UINT m = Msg.message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_LBUTTONDOWN && m != WM_LBUTTONDBLCLK && m != WM_RBUTTONDOWN)
    return;
  if (!DinDB || !Application || Application->ModalLevel() > 0) return;
  try {
    if (!DinDB->FollowShopChanges() || FUIf.EMPID.empty() || FUIf.EMPID == "------") return;
    LoadUserSysPower(FUIf, FUIf.EMPID, FUIf.EMPPassword, FUserSysPower);
    ApplyUserRights();
  } catch (const Exception& e) {
    // The key goes on with what the counter holds; the connection's own
    // errors are told where the key's work reads the database.
    WriteErrorLog("读取其他电脑的更改", e.Message);
  }
}

// ---------------------------------------------------------------------------
// Short-cut keys

void TInitMainBaseForm::SetKeys(TShortCut Value) {
  for (TAction* a : {atQuickInputBase, atStartOrderBase, atAddOrderBase, atCheckoutBase, atOpenMoneyBoxBase})
    if (a) a->SetShortCut(Value);
}

void TInitMainBaseForm::SetShortCuts() {
  if (atQuickInputBase) atQuickInputBase->SetShortCut(VK_F1);
  if (atStartOrderBase) atStartOrderBase->SetShortCut(VK_F2);
  if (atAddOrderBase) atAddOrderBase->SetShortCut(VK_F3);
  if (atCheckoutBase) atCheckoutBase->SetShortCut(VK_F6);
  if (atOpenMoneyBoxBase) atOpenMoneyBoxBase->SetShortCut(VK_F7);
}

void TInitMainBaseForm::ClearShortCuts() { SetKeys(0); }

void TInitMainBaseForm::BlockShortCuts() { SetKeys(BlockedKey); }

int TInitMainBaseForm::OpenModal(TCustomForm* Form) {
  std::unique_ptr<TCustomForm> owned(Form);
  ClearShortCuts();
  try {
    int result = Form->ShowModal();
    owned.reset();
    SetShortCuts();
    return result;
  } catch (...) {
    owned.reset();
    SetShortCuts();
    throw;
  }
}

// ---------------------------------------------------------------------------
// Login, lock, password

bool TInitMainBaseForm::RunLogin(TLoginListBaseForm* Login) {
  Login->SetUIf(FUIf);
  if (Login->ShowModal() != mrOk) return false;
  FUIf.EMPID = Login->EMPID();
  FUIf.EMPName = Login->EMPName();
  FUIf.EMPPassword = Login->Password();
  // The operator works with the rights of his power group.
  FUserSysPower = Login->UserSysPower();
  ApplyUserRights();
  if (SysPromptTime) SysPromptTime->SetEnabled(true);
  return true;
}

void TInitMainBaseForm::atLockSysBaseExecute(TObject*) {
  if (FLockForm) return;
  auto keyed = [](TAction* a) { return a && a->ShortCut() != 0; };
  if (keyed(atQuickInputBase) || keyed(atStartOrderBase) || keyed(atAddOrderBase) || keyed(atCheckoutBase))
    ClearShortCuts();
  else
    BlockShortCuts();
  auto blocked = [](TAction* a) { return !a || a->ShortCut() == BlockedKey; };
  auto restore = [&] {
    FLockForm = nullptr;
    if (blocked(atQuickInputBase) && blocked(atStartOrderBase) && blocked(atAddOrderBase) && blocked(atCheckoutBase))
      ClearShortCuts();
    else
      SetShortCuts();
  };
  std::unique_ptr<TLockSysForm> lock(new TLockSysForm(Application));
  FLockForm = lock.get();
  try {
    lock->SetUIf(FUIf);
    lock->ShowModal();
  } catch (...) {
    lock.reset();
    restore();
    throw;
  }
  lock.reset();
  restore();
  // Unlocked by the operator's password: the operator's rights again.
  ApplyUserRights();
}

void TInitMainBaseForm::atModiOPPassBaseExecute(TObject*) {
  auto* form = new TModiOPPassForm(Application);
  form->SetUIf(FUIf);
  form->SetParentHandle(Handle());
  std::unique_ptr<TModiOPPassForm> owned(form);
  ClearShortCuts();
  try {
    if (form->ShowModal() == mrOk) FUIf.EMPPassword = form->etUserPass->Text();
  } catch (...) {
    owned.reset();
    SetShortCuts();
    throw;
  }
  owned.reset();
  SetShortCuts();
}

void TInitMainBaseForm::ShowOnAccountBills() {
  auto* form = new TSellOnCreditForm(Application);
  form->SetUIf(FUIf);
  form->SetParentHandle(Handle());
  OpenModal(form);
}

namespace {

// A window opened with the main window's context and handle.
template <class TWindow>
TWindow* WithContext(TWindow* Form, const TUIf& UIf, HWND Parent) {
  Form->SetUIf(UIf);
  Form->SetParentHandle(Parent);
  return Form;
}

}  // namespace

void TInitMainBaseForm::ShowHistorySearch() {
  OpenModal(WithContext(new TSearchHistoryRecForm(Application), FUIf, Handle()));
}

void TInitMainBaseForm::ShowStateSearch() {
  OpenModal(WithContext(new TSearchCheckoutStateForm(Application), FUIf, Handle()));
}

void TInitMainBaseForm::ShowSalesQuery() {
  OpenModal(WithContext(new TSellFindBaseForm(Application), FUIf, Handle()));
}

void TInitMainBaseForm::ShowVouchers() {
  auto* form = new TTakenIncomForm(Application);
  form->SetUIf(FUIf);
  form->SetParentHandle(Handle());
  OpenModal(form);
}

void TInitMainBaseForm::ShowMembers() {
  auto* form = new TMemberMainForm(Application);
  form->SetUIf(FUIf);
  OpenModal(form);
}

// The card top-up and refund share one dialog; the opener hands it the
// exchange type and the mode code.
void TInitMainBaseForm::ShowMemberTopUp() {
  auto* form = new TMemberCZZYForm(Application);
  form->SetUIf(FUIf);
  form->SetParentHandle(Handle());
  form->SetExchangeType(ExchangeTopUp);
  form->SetMode("CZ");
  OpenModal(form);
}

void TInitMainBaseForm::ShowMemberRefund() {
  auto* form = new TMemberCZZYForm(Application);
  form->SetUIf(FUIf);
  form->SetParentHandle(Handle());
  form->SetExchangeType(ExchangeRefund);
  form->SetMode("TK");
  OpenModal(form);
}

void TInitMainBaseForm::ShowSettings() {
  auto* form = new TSysSetEasyKCForm(Application);
  form->SetUIf(FUIf);
  form->SetParentHandle(Handle());
  OpenModal(form);
}

void TInitMainBaseForm::ShowCardTransactions() {
  auto* form = new TSearchMemberStoreExitRecForm(Application);
  form->SetUIf(FUIf);
  form->SetParentHandle(Handle());
  OpenModal(form);
}

void TInitMainBaseForm::ShowAbout() {
  auto* form = new TAboutBoxKC(Application);
  form->SetUIf(FUIf);
  OpenModal(form);
}

void TInitMainBaseForm::atSysLogBaseExecute(TObject*) {
  auto* form = new TSysLogForm(Application);
  form->SetUIf(FUIf);
  OpenModal(form);
}

namespace {

// Shows Form modally with the main window's keys off, hands the modal
// result to ReadBack while the form still exists, then frees it; the keys
// come back also when showing or reading fails.
template <class TWindow, class F>
void ShowAndReadBack(TInitMainBaseForm* Main, TWindow* Form, F ReadBack) {
  std::unique_ptr<TWindow> owned(Form);
  Main->ClearShortCuts();
  try {
    ReadBack(Form->ShowModal(), Form);
  } catch (...) {
    owned.reset();
    Main->SetShortCuts();
    throw;
  }
  owned.reset();
  Main->SetShortCuts();
}

}  // namespace

// The data tools and the restore replace or empty the database: when they
// ask for a restart the program ends without the usual question.
template <class TWindow>
void TInitMainBaseForm::OpenRestartingTool() {
  auto* form = new TWindow(Application);
  form->SetUIf(FUIf);
  form->SetParentHandle(Handle());
  bool restart = false;
  ShowAndReadBack(this, form, [&](int result, TWindow* f) { restart = result == mrOk && f->Restart() == 1; });
  if (!restart) return;
  FQuietClose = true;
  Close();
}

void TInitMainBaseForm::atDataToolBaseExecute(TObject*) { OpenRestartingTool<TDateToolForm>(); }

void TInitMainBaseForm::atDBBackupRetoreBaseExecute(TObject*) { OpenRestartingTool<TDBTBackupRestoreForm>(); }

void TInitMainBaseForm::ShowShiftHandover() {
  auto* form = new TShiftInfoForm(Application);
  form->SetUIf(FUIf);
  form->SetParentHandle(Handle());
  ShowAndReadBack(this, form, [this](int result, TShiftInfoForm* f) {
    if (result != mrOk) return;
    // The next operator chosen in the handover takes over the window.
    FUIf.EMPID = f->frEmpInfoList->EmpID();
    FUIf.EMPName = f->frEmpInfoList->cbEMPData->Text();
    FUIf.EMPPassword = f->frEmpInfoList->Password();
    // The next operator works with the rights of his own power group.
    LoadUserSysPower(FUIf, FUIf.EMPID, FUIf.EMPPassword, FUserSysPower);
    ApplyUserRights();
    if (fcStatusBarBase) fcStatusBarBase->Panels()->GetItem(2)->SetText("操作员:" + FUIf.EMPName);
  });
}

void TInitMainBaseForm::ShowSysPowerManage() {
  auto* form = new TSysPowerManageForm(this);
  form->SetUIf(FUIf);
  form->SetParentHandle(Handle());
  OpenModal(form);
}

// The internal data tool: its result is not looked at, the window stays.
void TInitMainBaseForm::ShowSysDataTool() {
  auto* form = new TSysDataToolForm(Application);
  form->SetUIf(FUIf);
  form->SetParentHandle(Handle());
  OpenModal(form);
}

void TInitMainBaseForm::ShowUserPowerAssign() {
  auto* form = new TUserPowerAssignForm(this);
  form->SetUIf(FUIf);
  form->SetParentHandle(Handle());
  OpenModal(form);
}

void TInitMainBaseForm::atClientDevSysSetBaseExecute(TObject*) {
  auto* form = new TDeveSetForm(Application);
  form->SetUIf(FUIf);
  form->SetParentHandle(Handle());
  OpenModal(form);
}

void TInitMainBaseForm::atPosPrinterBaseExecute(TObject*) {
  if (DinDB && DinDB->PosPrinterSetup) DinDB->PosPrinterSetup->Execute();
}

void TInitMainBaseForm::atCloseSysBaseExecute(TObject*) { Close(); }

void TInitMainBaseForm::atTokenIncomeBaseExecute(TObject*) {
  if (atTokenIncomeBase && atTokenIncomeBase->Enabled()) ShowVouchers();
}
void TInitMainBaseForm::atSysPowerManageBaseExecute(TObject*) {
  if (atSysPowerManageBase && atSysPowerManageBase->Enabled()) ShowSysPowerManage();
}
void TInitMainBaseForm::atUserPowerAssignBaseExecute(TObject*) {
  if (atUserPowerAssignBase && atUserPowerAssignBase->Enabled()) ShowUserPowerAssign();
}
void TInitMainBaseForm::atMemberStoreMoneyBaseExecute(TObject*) {
  if (atMemberStoreMoneyBase && atMemberStoreMoneyBase->Enabled()) ShowMemberTopUp();
}
void TInitMainBaseForm::atMemberExitMoneyBaseExecute(TObject*) {
  if (atMemberExitMoneyBase && atMemberExitMoneyBase->Enabled()) ShowMemberRefund();
}
void TInitMainBaseForm::atSearchMemberStoreExitRecBaseExecute(TObject*) {
  if (atSearchMemberStoreExitRecBase && atSearchMemberStoreExitRecBase->Enabled()) ShowCardTransactions();
}

void TInitMainBaseForm::ApplyUserRights() {
  // Every action of the window that a right guards (its tag; 0 is none),
  // in both action lists; 退出系统 always stays. An operator without a
  // power group gets none of them.
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* action = dynamic_cast<TAction*>(Components(i));
    if (!action || action->Tag == 0) continue;
    if (action->Tag == 101108) {
      action->SetEnabled(true);
      continue;
    }
    if (!FUserSysPower.HasRights) {
      action->SetEnabled(false);
      continue;
    }
    for (size_t k = 0; k < FUserSysPower.Tags.size(); ++k) {
      if (FUserSysPower.Tags[k] != action->Tag) continue;
      action->SetEnabled(k < FUserSysPower.PowerInfo.size() && FUserSysPower.PowerInfo[k] == '1');
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// Services: backup, birthdays, news, note pad, help, calculator, drawer

void TInitMainBaseForm::CheckAutoBackup(const String& DBName) {
  if (!DinDB || DBName.empty()) return;
  const String source = ProgramFolder() + "DataBase/" + DBName + ".dat";
  FAutoBackupDBName = DBName;
  // A disk that is filling up is told whether a backup is due or not (the
  // database file's disk: a server keeps its own).
  FDiskWarning = IsServerConnection(DinDB->ADOMainC) ? String() : LowDiskWarning(source);
  if (!FDiskWarning.empty()) WriteErrorLog("数据库自动备份", StringReplace(FDiskWarning, "\n", " ", {rfReplaceAll}));
  const TSysConfigure_CY& config = DinDB->SysConfigure;
  std::vector<String> told;
  const bool due =
      TakeDailyBackup(DinDB->ADOMainC, config.AutoBackupDB, config.UpBackupTime, config.AutoBackupTime, Now(), told);
  for (const String& line : told) WriteErrorLog("数据库自动备份", line);
  if (due) {
    // Copied while the login and the cashier go on; counted only once the
    // copy is checked and has taken its name (FinishAutoBackup).
    const String target = ProgramFolder() + "Backup/" + DBName + FormatDateTime("yyyyMMddhhnn", Now()) + ".dat";
    FAutoBackup = std::make_unique<TBackgroundBackup>(DinDB->ADOMainC, target);
    // Its first slice before the login shows: a small database is then
    // copied whole and checked on its own thread while the login goes on.
    FAutoBackup->Step(8);
  }
  // Without the automatic backup, the full check of the working database
  // is made at the start, by the same rule: indexes known to be damaged
  // rebuilt, any other damage told after the manager's login.
  if (!config.AutoBackupDB && !IsServerConnection(DinDB->ADOMainC)) {
    const TCopyDamage damage = CheckWorkingDatabase(DinDB->ADOMainC);
    if (const String done = MendDatabaseIndexes(nullptr, damage); !done.empty()) WriteErrorLog("数据库检查", done);
    if (!damage.Other.empty()) {
      String faults;
      for (const String& fault : damage.Faults) faults += (faults.empty() ? "" : "；") + fault;
      WriteErrorLog("数据库检查", "完整检查发现数据库文件已损坏：" + faults);
      FDamageFound = "启动时的完整检查发现数据库文件已损坏：\n" + source + "\n（" + damage.Other + "）";
    }
  }
  if (!due && FDiskWarning.empty() && FDamageFound.empty()) return;
  if (!FAutoBackupTimer) {
    FAutoBackupTimer = new TTimer(this);
    FAutoBackupTimer->SetOnTimer(TNotifyEvent(this, &TInitMainBaseForm::AutoBackupTimerTick));
  }
  // Ticks as often as a timer can: the copy goes on whenever the windows
  // have nothing else to do (AutoBackupTimerTick).
  FAutoBackupTimer->SetInterval(10);
  FAutoBackupTimer->SetEnabled(true);
}

bool TInitMainBaseForm::AutoBackupRunning() const { return FAutoBackup != nullptr; }

void TInitMainBaseForm::AutoBackupTimerTick(TObject*) {
  try {
    // Keys waiting go first. The copy then goes on for a slice of four
    // ticks' time, until anything else waits for the windows (a key or a
    // click, a message, another timer due): a key typed meanwhile waits
    // for a few pages at most, however long the slice, and the tick's
    // interval after the slice is the windows' idle pass. Painting due was
    // done before this tick (it comes before any timer) and nothing is
    // painted meanwhile; a window hidden keeps what it has to paint until it
    // shows, which waits for nothing. The slice is long beside the idle
    // pass so that the copy keeps most of the time on a busy machine too,
    // where every slice runs late and the idle pass is a whole interval.
    const auto waiting = [] { return GetQueueStatus(QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_TIMER) != 0; };
    const auto began = std::chrono::steady_clock::now();
    if (FAutoBackup && GetQueueStatus(QS_INPUT) == 0 &&
        FAutoBackup->Step(4 * FAutoBackupTimer->Interval(), waiting) && FinishAutoBackup())
      FAutoBackup.reset();
    // A slice that ran late (a busy machine) would find the next tick due
    // at once, again and again, and the windows' idle passes (and whoever
    // lets the messages be handled until none is left) would wait for the
    // whole copy: the next tick is counted from now.
    if (FAutoBackup && std::chrono::steady_clock::now() - began >=
                           std::chrono::milliseconds(FAutoBackupTimer->Interval() - 1)) {
      FAutoBackupTimer->SetEnabled(false);
      FAutoBackupTimer->SetEnabled(true);
    }
    ShowDiskWarningWhenDue();
    ShowBackupFindingsWhenDue();
  } catch (...) {
    // The backup never stops the program; the next start tries again.
    FAutoBackup.reset();
  }
  if (FAutoBackup) return;
  // A warning that waits for an operator with the right is looked at now
  // and then.
  FAutoBackupTimer->SetInterval(1000);
  if ((FDiskWarning.empty() || FDiskWarningShown) && FDamageFound.empty() && FBackupNotKept.empty())
    FAutoBackupTimer->SetEnabled(false);
}

bool TInitMainBaseForm::FinishAutoBackup() {
  TADOConnection* conn = DinDB ? DinDB->ADOMainC : nullptr;
  const String failure = FAutoBackup->Failure();
  if (!failure.empty()) {
    // The time of the last backup stays: the next start tries again.
    WriteErrorLog("数据库自动备份", "备份失败，没有保留：" + failure);
    NoteBackupNotKept(failure, FAutoBackup->Damage());
    // The next counter to start tries again.
    if (conn && !conn->InTransaction()) ReleaseDailyBackup(conn);
    return true;
  }
  if (!conn || !conn->Connected()) return true;
  // Not within another window's unit of work, which might be undone.
  if (conn->InTransaction()) return false;
  MendIndexes(FAutoBackup->Damage());
  DinDB->SysConfigure.UpBackupTime = RecordDailyBackup(conn, Date());
  // Only once this backup passed its check are older ones given up.
  const String folder = ExtractFilePath(FAutoBackup->Target());
  for (const String& name : RemoveOldBackups(folder, FAutoBackupDBName, ExtractFileName(FAutoBackup->Target())))
    WriteErrorLog("数据库自动备份", "删除不再保留的旧备份：" + folder + name);
  if (!IsServerConnection(conn)) FDiskWarning = LowDiskWarning(ProgramFolder() + "DataBase/" + FAutoBackupDBName + ".dat");
  if (!FDiskWarning.empty()) WriteErrorLog("数据库自动备份", StringReplace(FDiskWarning, "\n", " ", {rfReplaceAll}));
  return true;
}

void TInitMainBaseForm::MendIndexes(const TCopyDamage& Damage) {
  // The copy's indexes were known to be damaged, and nothing else was
  // wrong: the working database's are rebuilt as the copy's were, which
  // changes no stored row.
  const String done = MendDatabaseIndexes(DinDB->ADOMainC, Damage);
  if (!done.empty()) WriteErrorLog("数据库自动备份", done);
}

void TInitMainBaseForm::NoteBackupNotKept(const String& Failure, const TCopyDamage& Damage) {
  const String database = ProgramFolder() + "DataBase/" + FAutoBackupDBName + ".dat";
  // Damage beyond the indexes is told as the start tells it, with the
  // newest sound backup offered.
  if (!Damage.Other.empty()) {
    FDamageFound = "自动备份时的完整检查发现数据库文件已损坏，这次备份没有保留：\n" + database + "\n（" + Damage.Other + "）";
    return;
  }
  const String folder = ProgramFolder() + "Backup/";
  String newest;
  for (const String& name : BackupsNewestFirst(folder, FAutoBackupDBName)) {
    if (IsInitialDatabaseName(name)) continue;
    newest = "最近保留的备份是 " + FormatDateTime("yyyy-mm-dd hh:nn", BackupFileTime(folder + name, FAutoBackupDBName)) +
             " 的备份：\n" + folder + name;
    break;
  }
  FBackupNotKept = "今天的数据库自动备份没有保留：\n" + Failure + "\n\n" +
                   (newest.empty() ? "备份文件夹中没有保留任何备份：\n" + folder : newest) +
                   "\n\n请尽快用“数据库备份/恢复”备份数据库，并查明原因。";
}

void TInitMainBaseForm::ShowBackupFindingsWhenDue() {
  if (FDamageFound.empty() && FBackupNotKept.empty()) return;
  // Told to whoever looks after the backups, over the main window alone,
  // as the disk's warning is.
  if (!atDBBackupRetoreBase || !atDBBackupRetoreBase->Enabled() || FUIf.EMPID == "------") return;
  if (!Visible() || Screen->ActiveForm() != this) return;
  if (!FBackupNotKept.empty()) {
    const String text = FBackupNotKept;
    FBackupNotKept.clear();
    Application->MessageBox(text, "提示", MB_OK | MB_ICONWARNING);
  }
  if (FDamageFound.empty()) return;
  String problem = FDamageFound;
  FDamageFound.clear();
  const String database = ProgramFolder() + "DataBase/" + FAutoBackupDBName + ".dat";
  const TBackupAnswer answer = OfferBackup(database, problem, DinDB ? DinDB->ADOMainC : nullptr);
  if (answer == TBackupAnswer::Declined) return;
  if (answer != TBackupAnswer::Restored) {
    Application->MessageBox(problem, "错误", MB_OK | MB_ICONERROR);
    return;
  }
  // The restored database is not the one the windows read: the program
  // starts again, as after 数据库恢复.
  Application->MessageBox("恢复完成,请重新启动系统！", "提示", MB_OK | MB_ICONINFORMATION);
  FQuietClose = true;
  Close();
}

void TInitMainBaseForm::ShowDiskWarningWhenDue() {
  if (FDiskWarning.empty() || FDiskWarningShown) return;
  // Told to whoever looks after the backups, over the main window alone
  // (not in the middle of a sale).
  if (!atDBBackupRetoreBase || !atDBBackupRetoreBase->Enabled() || FUIf.EMPID == "------") return;
  if (!Visible() || Screen->ActiveForm() != this) return;
  FDiskWarningShown = true;
  Application->MessageBox(FDiskWarning, "提示", MB_OK | MB_ICONWARNING);
}

String TInitMainBaseForm::BirthdayWhere(TDateTime Today, int PromptDay) {
  // A year or more ahead would come round past today and show only today's
  // birthdays: a stored count beyond the field's range looks as far as the
  // field allows, which is every day of the year.
  PromptDay = std::clamp(PromptDay, 0, MaxBirthdayPromptDays);
  String from = FormatDateTime("mmdd", Today);
  String to = FormatDateTime("mmdd", Today + PromptDay);
  if (to < from)
    return " (MemBirthdayMD >= " + SqlQuoted(from) + " or MemBirthdayMD <= " + SqlQuoted(to) + ")";
  return " MemBirthdayMD >= " + SqlQuoted(from) + " and   MemBirthdayMD <= " + SqlQuoted(to);
}

int TInitMainBaseForm::CountBirthdays(TDateTime Today) {
  if (!FUIf.Connection || !DinDB) return 0;
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(FUIf.Connection);
  q->SQL()->SetText(" select MemberCode, MemberName, MemBirthdayDay from  MemberInfo where MemberCode <>'--------' and  " +
                    BirthdayWhere(Today, DinDB->SysConfigure.PromptDay));
  q->Open();
  int count = q->RecordCount();
  q->Close();
  return count;
}

void TInitMainBaseForm::ShowBirthdayPrompt() {
  if (!DinDB || !DinDB->SysConfigure.BirthdayPrompt || !DinDB->SysConfigure.ShowBirthPrompt) return;
  if (CountBirthdays(Date()) <= 0) return;
  auto* prompt = new TInfoPromptForm(this);
  FBirthdayForm = prompt;
  prompt->SetLeft(Width() - prompt->Width() - 10);
  prompt->SetTop(Height() - prompt->Height() - 10);
  prompt->SetUIf(FUIf);
  prompt->SetPromptDay(DinDB->SysConfigure.PromptDay);
  prompt->Show();
}

void TInitMainBaseForm::SysPromptTimeTimer(TObject*) {
  SysPromptTime->SetEnabled(false);
  try {
    ShowBirthdayPrompt();
  } catch (...) {
    tMiniCN->SetEnabled(true);
    throw;
  }
  tMiniCN->SetEnabled(true);
}

void TInitMainBaseForm::tMiniCNTimer(TObject*) {
  tMiniCN->SetEnabled(false);
  if (!wbMiniCN) return;
  try {
    wbMiniCN->Navigate(NewsAddress());
  } catch (...) {
    wbMiniCN->Navigate(LocalNewsPage());
  }
}

void TInitMainBaseForm::wbMiniCNTitleChange(TObject*, const String& Text) { FMiniCNTitle = Text; }

void TInitMainBaseForm::wbMiniCNDocumentComplete(TObject*, const String& URL) {
  if (!wbMiniCN || wbMiniCN->Busy()) return;
  const String& t = FMiniCNTitle;
  if (t.find("Zelto软件") == String::npos) {
    if (URL != LocalNewsPage() && URL != "file://" + LocalNewsPage()) wbMiniCN->Navigate(LocalNewsPage());
    return;
  }
  if (size_t p = t.find("SS"); p != String::npos) {
    String v = t.substr(p + 2, 8);
    if (v > "3600001" && tsMiniCNBase) tsMiniCNBase->SetCaption("有新版本");
    return;
  }
  if (size_t p = t.find("MM"); p != String::npos) {
    String m = t.substr(p + 2);
    if (tsMiniCNBase) tsMiniCNBase->SetCaption("有新消息");
    int length = Length(m);
    if (lpMsgBar) lpMsgBar->SetCaption(length >= 1 && length <= 32 ? m : Caption());
  }
}

void TInitMainBaseForm::LoadNotePad() {
  if (!rcNoteBase) return;
  String folder = ProgramFolder() + "DataBase";
  if (!DirectoryExists(folder)) ForceDirectories(folder);
  String file = folder + "/NoteFile.txt";
  try {
    // Read as the account's own file: something else in its place (a FIFO,
    // a device, a link) is not read, said, and the start goes on without
    // the notes.
    std::string bytes;
    struct stat st {};
    if (lstat(file.c_str(), &st) != 0) {
      rcNoteBase->Lines()->SaveToFile(file);
    } else if (const TPlainFileRead read = ReadPlainFile(file, bytes, UINT64_MAX, nullptr, true);
               read == TPlainFileRead::NotAPlainFile) {
      Application->MessageBox(NotAPlainFileText(file) + "\r\n记事本没有读入。", "提示", MB_OK | MB_ICONWARNING);
    } else if (read == TPlainFileRead::Done) {
      TStringStream stream(bytes);
      rcNoteBase->Lines()->LoadFromStream(&stream);
    }
  } catch (...) {
  }
}

void TInitMainBaseForm::btAddDateTimeBaseClick(TObject*) {
  rcNoteBase->Lines()->Add("---" + FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()) + "---");
}

void TInitMainBaseForm::btClearNoteInfoBaseClick(TObject*) { rcNoteBase->Clear(); }

void TInitMainBaseForm::btSaveNoteInfoBaseClick(TObject*) {
  rcNoteBase->Lines()->SaveToFile(ProgramFolder() + "DataBase/NoteFile.txt");
}

void TInitMainBaseForm::ShowHelp() {
  String file = ProgramFolder() + "Helps/KCHelps.chm";
  HINSTANCE r = ShellExecute(Handle(), "open", file.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
  if (reinterpret_cast<intptr_t>(r) > 32) return;
  // Without the compiled help, the guide of the cashier and the manager
  // that every installation carries is shown in a window of the program.
  String guide;
  if (!ReadHelpGuide(guide)) {
    Application->MessageBox("没有发现帮助文件！", "提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  auto* form = new THelpViewForm(Application);
  form->SetUIf(FUIf);
  form->SetGuide(guide);
  OpenModal(form);
}

void TInitMainBaseForm::atComputerExecute(TObject*) {
  String calc = GetWindowsDir() + "/System32/calc.exe";
  ShellExecute(Handle(), "open", calc.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TInitMainBaseForm::atOpenMoneyBoxBaseExecute(TObject*) {
  OpenCashDrawerAsking(this, DinDB ? &DinDB->SysConfigure : nullptr);
}

void TInitMainBaseForm::plDoQuickInputBaseClick(TObject*) {
  if (!etQuickInputBase) return;
  String text = etQuickInputBase->Text();
  if (!text.empty() && text == AccessCode) ShowSysDataTool();
}
