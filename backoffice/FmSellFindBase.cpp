/*
 * Opens the query windows of the sales hub, each one modal and freed when it closes. Every action
 * handler ends in ShowQueryWindow, either directly or through a Show method that other code can
 * call as well. What a window needs beyond the operator's context, such as a caption or a chosen
 * page, is set before it is passed there, since the call returns only after the window has closed.
 */
#include "FmSellFindBase.h"

#include <memory>

#include "FmCountPicRep.h"
#include "FmDayMonthRep.h"
#include "FmOnOrOffRep.h"
#include "FmSearchCheckoutState.h"
#include "FmSearchHistoryRec.h"
#include "FmShiftInfo.h"
#include "FmSysLog.h"
#include "UMemberMainForm.h"
#include "USellOnCreditForm.h"

QUILLA_PUBLISHED(TSellFindBaseForm,
  Field("atSearchHistoryRecBase", &Self::atSearchHistoryRecBase),
  Field("atSearchCheckoutStateBase", &Self::atSearchCheckoutStateBase),
  Field("atCheckoutListFind", &Self::atCheckoutListFind),
  Field("atGZCheckoutBase", &Self::atGZCheckoutBase),
  Field("atMemberOrderFind", &Self::atMemberOrderFind),
  Field("atShiftList", &Self::atShiftList),
  Field("atSysLogBase", &Self::atSysLogBase),
  Field("atDayMonthRep", &Self::atDayMonthRep),
  Field("atOrderListFind", &Self::atOrderListFind),
  Field("atDayMonthPic", &Self::atDayMonthPic),
  Field("atSellTypeFind", &Self::atSellTypeFind),
  Field("atDayMonthAnalyse", &Self::atDayMonthAnalyse),
  Field("atSellCount", &Self::atSellCount),
  Field("btSellTypeFind", &Self::btSellTypeFind),
  Field("btDayMonthAnalyse", &Self::btDayMonthAnalyse),
  Field("btSellCount", &Self::btSellCount),
  Method("FormShow", &Self::FormShow),
  Method("atSearchHistoryRecBaseExecute", &Self::atSearchHistoryRecBaseExecute),
  Method("atSearchCheckoutStateBaseExecute", &Self::atSearchCheckoutStateBaseExecute),
  Method("atCheckoutListFindExecute", &Self::atCheckoutListFindExecute),
  Method("atGZCheckoutBaseExecute", &Self::atGZCheckoutBaseExecute),
  Method("atMemberOrderFindExecute", &Self::atMemberOrderFindExecute),
  Method("atShiftListExecute", &Self::atShiftListExecute),
  Method("atSysLogBaseExecute", &Self::atSysLogBaseExecute),
  Method("atDayMonthRepExecute", &Self::atDayMonthRepExecute),
  Method("atOrderListFindExecute", &Self::atOrderListFindExecute),
  Method("atDayMonthPicExecute", &Self::atDayMonthPicExecute))

template <class TWindow>
void TSellFindBaseForm::ShowQueryWindow(TWindow* Window, bool WithHandle) {
  // Takes ownership, so the window is freed on return and also when ShowModal throws; callers must
  // not use their pointer afterwards. The template's body is in this source file, so a window type
  // used only from another one would not link.
  std::unique_ptr<TWindow> window(Window);
  window->SetUIf(FUIf);
  // The test is made at run time, so SetParentHandle must exist even in window types opened with
  // false.
  if (WithHandle) window->SetParentHandle(Handle());
  window->ShowModal();
}

void TSellFindBaseForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  // These three have published actions but no Execute handlers here, so their buttons are hidden.
  for (TsuiButton* hidden : {btSellTypeFind, btDayMonthAnalyse, btSellCount}) hidden->SetVisible(false);
  atMemberOrderFind->SetEnabled(true);
}

void TSellFindBaseForm::ShowHistorySearch() { ShowQueryWindow(new TSearchHistoryRecForm(Application), true); }

void TSellFindBaseForm::ShowCheckoutStateSearch(const String& Caption) {
  auto* search = new TSearchCheckoutStateForm(Application);
  // Without a caption the frame keeps its own title; atCheckoutListFindExecute passes one to reuse
  // this window for a second menu entry.
  if (!Caption.empty()) search->suBaseForm->SetCaption(Caption);
  ShowQueryWindow(search, true);
}

void TSellFindBaseForm::ShowOnCreditList() { ShowQueryWindow(new TSellOnCreditForm(Application), true); }

void TSellFindBaseForm::ShowMemberManager() { ShowQueryWindow(new TMemberMainForm(Application), true); }

// The shift window in history mode: its list page only, nothing to hand over.
void TSellFindBaseForm::ShowShiftManager() {
  auto* shift = new TShiftInfoForm(Application);
  shift->pgShift->SetActivePage(shift->tsHistory);
  shift->tsCurrent->SetTabVisible(false);
  shift->tsCurrent->SetVisible(false);
  // atOKExecute would switch back to the first page and start a handover, so its action is off.
  // The window's FormShow still inserts a new shift row in this mode, and FormClose cancels it as
  // long as the result is not mrOk.
  shift->atOK->SetEnabled(false);
  ShowQueryWindow(shift, true);
}

void TSellFindBaseForm::ShowSystemLog() { ShowQueryWindow(new TSysLogForm(Application), false); }

void TSellFindBaseForm::atSearchHistoryRecBaseExecute(TObject*) { ShowHistorySearch(); }
void TSellFindBaseForm::atSearchCheckoutStateBaseExecute(TObject*) { ShowCheckoutStateSearch(); }
void TSellFindBaseForm::atCheckoutListFindExecute(TObject*) { ShowCheckoutStateSearch("收银明细查询"); }
void TSellFindBaseForm::atGZCheckoutBaseExecute(TObject*) { ShowOnCreditList(); }
void TSellFindBaseForm::atMemberOrderFindExecute(TObject*) { ShowMemberManager(); }
void TSellFindBaseForm::atShiftListExecute(TObject*) { ShowShiftManager(); }
void TSellFindBaseForm::atSysLogBaseExecute(TObject*) { ShowSystemLog(); }
void TSellFindBaseForm::atDayMonthRepExecute(TObject*) { ShowQueryWindow(new TDayMonthRepForm(Application), false); }
void TSellFindBaseForm::atOrderListFindExecute(TObject*) { ShowQueryWindow(new TOnOrOffRepForm(Application), false); }
void TSellFindBaseForm::atDayMonthPicExecute(TObject*) { ShowQueryWindow(new TCountPicRepForm(Application), false); }
