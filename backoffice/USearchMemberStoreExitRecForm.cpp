/*
 * Searches member-card transactions by card, type and period, and prints the rows found. The rows
 * live in the shared DinDB->asMemberRec: Search refills it through SysSetDM, the grid shows it,
 * the report walks it and FormClose closes it. GetTypeFilter stores the type for later searches,
 * so a radio button changes the list only at the next Search.
 */
#include "USearchMemberStoreExitRecForm.h"

#include <memory>

#include "UCardReader.h"
#include "UDinDB.h"
#include "UMemberStoreExitRecRep.h"
#include "USysSetDM.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TSearchMemberStoreExitRecForm,
  Field("etMemberCode", &Self::etMemberCode),
  Field("dtBeginDate", &Self::dtBeginDate),
  Field("dtEndDate", &Self::dtEndDate),
  Field("rbAll", &Self::rbAll),
  Field("rbTopUp", &Self::rbTopUp),
  Field("rbConsume", &Self::rbConsume),
  Field("rbRefund", &Self::rbRefund),
  Field("dgMemberRecFind", &Self::dgMemberRecFind),
  Field("atPrint", &Self::atPrint),
  Field("atReadCard", &Self::atReadCard),
  Field("atSelectState", &Self::atSelectState),
  Field("atCheckOut", &Self::atCheckOut),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("FormClose", &Self::FormClose),
  Method("atOKExecute", &Self::atOKExecute),
  Method("atReadCardExecute", &Self::atReadCardExecute),
  Method("atPrintExecute", &Self::atPrintExecute),
  Method("atSelectStateExecute", &Self::atSelectStateExecute))

void TSearchMemberStoreExitRecForm::FormCreate(TObject* Sender) {
  TBaseForm::FormCreate(Sender);
  dgMemberRecFind->SetDataSource(DinDB->dsMemberRec);
}

void TSearchMemberStoreExitRecForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  const TDateTime today = Date();
  // Both end days count, so the window opens on eight calendar days: on the 15th it lists the 8th
  // to the 15th.
  dtBeginDate->SetDateTime(today - 7);
  dtEndDate->SetDateTime(today);
  // The filter has to be set before the first search, which uses it.
  GetTypeFilter();
  Search();
}

void TSearchMemberStoreExitRecForm::FormClose(TObject* Sender, TCloseAction& Action) {
  TBaseForm::FormClose(Sender, Action);
  DinDB->asMemberRec->Close();
}

TDateTime TSearchMemberStoreExitRecForm::BeginMoment() const { return DateOf(dtBeginDate->Date()); }

TDateTime TSearchMemberStoreExitRecForm::EndMoment() const {
  // DateOf drops any time of day the picker holds; adding 23:59:59 takes in the whole last day, so
  // a transaction at 18:30 on it is found.
  return DateOf(dtEndDate->Date()) + EncodeTime(23, 59, 59, 0);
}

void TSearchMemberStoreExitRecForm::GetTypeFilter() {
  struct Choice {
    TsuiRadioButton* button;
    const char* filter;
    const char* title;
  };
  const Choice choices[] = {{rbConsume, "消费", "会员卡消费"},
                            {rbTopUp, "充值", "会员卡充值"},
                            {rbRefund, "退款", "会员卡退款"},
                            {rbAll, "*", "会员卡交易"}};
  // If no button is checked, the filter and title keep their previous values, at first "*" and the
  // title for all transactions.
  for (const Choice& c : choices)
    if (c.button->Checked()) {
      FTypeFilter = c.filter;
      FTitle = c.title;
    }
}

void TSearchMemberStoreExitRecForm::atSelectStateExecute(TObject*) { GetTypeFilter(); }

void TSearchMemberStoreExitRecForm::Search() {
  SysSetDM->FindMemberRec(etMemberCode->Text(), FTypeFilter, "<>", BeginMoment(), EndMoment());
  // Set again after each search, in case reopening the query has rebuilt its fields; a missing or
  // non-numeric field is skipped.
  if (auto* money = dynamic_cast<TNumericField*>(DinDB->asMemberRec->FindField("ExchangeMoney")))
    money->SetDisplayFormat("0.00");
}

void TSearchMemberStoreExitRecForm::atOKExecute(TObject*) { Search(); }

void TSearchMemberStoreExitRecForm::atReadCardExecute(TObject*) {
  const TSysConfigure_CY& config = DinDB->SysConfigure;
  TCardRead read = TCardRead::Card;
  // With a negative ReaderIF no card is read: the search uses the code already typed, and read
  // stays Card, so no reader message appears.
  if (config.ReaderIF >= 0) {
    String serial;
    read = ReadCard(config.ReaderIF, config.ReaderType, serial);
    // Replaces the typed code whatever the read returned; if serial is still empty, the field is
    // cleared.
    etMemberCode->SetText(serial);
  }
  Search();
  // A reader that is not there is its own fault, not a card without
  // transactions.
  if (read == TCardRead::NoReader)
    Application->MessageBox(NoReaderText, "提示", MB_OK | MB_ICONINFORMATION);
}

void TSearchMemberStoreExitRecForm::atPrintExecute(TObject*) {
  TDataSet* list = DinDB->asMemberRec;
  if (!list->Active() || list->IsEmpty()) {
    Application->MessageBox("明细数据不存在，不能进行打印操作", "警告", MB_OK | MB_ICONWARNING);
    return;
  }
  auto* rep = new TMemberStoreExitRecRep(this);
  // The form is the owner too, but this pointer frees the report when the method ends instead of
  // keeping it until the form goes.
  std::unique_ptr<TMemberStoreExitRecRep> owned(rep);
  rep->SetUIf(FUIf);
  rep->SetTransactions(list);
  rep->qlbBeginDate->SetCaption(DateToStr(BeginMoment()) + " 至 " + DateToStr(EndMoment()));
  // Counts the same dataset that ShowTotal sums, so the printed count and total describe the same
  // rows.
  rep->SumMenuNum1->SetCaption(IntToStr(list->RecordCount()));
  rep->qrTitle->SetCaption("[" + FTitle + "]交易明细报表");
  rep->ShowTotal();
  // Comes last, since the captions and the total must be in place before the pages are shown.
  rep->Preview();
}
