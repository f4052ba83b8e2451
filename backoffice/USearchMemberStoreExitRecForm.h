// Member-card transactions: lists the top-ups and refunds of a period, by
// card and type, and prints them with their count and total.
#pragma once

#include "UBaseForm.h"
#include "gridA/Wwdbgrid.h"
#include "skin/SUIButton.h"
#include "skin/SUICheckBox.h"
#include "skin/SUIEdit.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/StdCtrls.h"

class TSearchMemberStoreExitRecForm : public TBaseForm {
  QUILLA_CLASS(TSearchMemberStoreExitRecForm, TBaseForm)
 public:
  explicit TSearchMemberStoreExitRecForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiEdit* etMemberCode = nullptr;
  TDateTimePicker* dtBeginDate = nullptr;
  TDateTimePicker* dtEndDate = nullptr;
  TsuiRadioButton* rbAll = nullptr;
  TsuiRadioButton* rbTopUp = nullptr;
  TsuiRadioButton* rbConsume = nullptr;
  TsuiRadioButton* rbRefund = nullptr;
  TwwDBGrid* dgMemberRecFind = nullptr;
  TAction* atPrint = nullptr;
  TAction* atReadCard = nullptr;
  TAction* atSelectState = nullptr;
  TAction* atCheckOut = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void atOKExecute(TObject* Sender);
  void atReadCardExecute(TObject* Sender);
  void atPrintExecute(TObject* Sender);
  void atSelectStateExecute(TObject* Sender);

  // Sets the type filter and the title from the checked radio button.
  void GetTypeFilter();
  const String& TypeFilter() const { return FTypeFilter; }
  const String& Title() const { return FTitle; }
  TDateTime BeginMoment() const;
  TDateTime EndMoment() const;

 protected:
  TSearchMemberStoreExitRecForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}

 private:
  void Search();
  String FTypeFilter = "*";
  String FTitle = "会员卡交易";
};
