// The sales query hub: one button for each search, report and chart of the
// takings, and for the on-account bills, the members, the shift list and
// the system log.
#pragma once

#include "UBaseForm.h"
#include "skin/SUIButton.h"

class TSellFindBaseForm : public TBaseForm {
  QUILLA_CLASS(TSellFindBaseForm, TBaseForm)
 public:
  explicit TSellFindBaseForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  TAction* atSearchHistoryRecBase = nullptr;
  TAction* atSearchCheckoutStateBase = nullptr;
  TAction* atCheckoutListFind = nullptr;
  TAction* atGZCheckoutBase = nullptr;
  TAction* atMemberOrderFind = nullptr;
  TAction* atShiftList = nullptr;
  TAction* atSysLogBase = nullptr;
  TAction* atDayMonthRep = nullptr;
  TAction* atOrderListFind = nullptr;
  TAction* atDayMonthPic = nullptr;
  TAction* atSellTypeFind = nullptr;
  TAction* atDayMonthAnalyse = nullptr;
  TAction* atSellCount = nullptr;
  TsuiButton* btSellTypeFind = nullptr;
  TsuiButton* btDayMonthAnalyse = nullptr;
  TsuiButton* btSellCount = nullptr;

  void FormShow(TObject* Sender);
  void atSearchHistoryRecBaseExecute(TObject* Sender);
  void atSearchCheckoutStateBaseExecute(TObject* Sender);
  void atCheckoutListFindExecute(TObject* Sender);
  void atGZCheckoutBaseExecute(TObject* Sender);
  void atMemberOrderFindExecute(TObject* Sender);
  void atShiftListExecute(TObject* Sender);
  void atSysLogBaseExecute(TObject* Sender);
  void atDayMonthRepExecute(TObject* Sender);
  void atOrderListFindExecute(TObject* Sender);
  void atDayMonthPicExecute(TObject* Sender);

  void ShowOnCreditList();
  void ShowMemberManager();
  // Opens the order-state search; a caption given replaces its frame's.
  void ShowCheckoutStateSearch(const String& Caption = String());
  void ShowHistorySearch();
  void ShowShiftManager();
  void ShowSystemLog();

 protected:
  TSellFindBaseForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}

 private:
  // Hands the window the context and this window's handle, shows it
  // modally and frees it.
  template <class TWindow>
  void ShowQueryWindow(TWindow* Window, bool WithHandle);
};
