#include "UMemberMainForm.h"

#include <algorithm>
#include <memory>
#include <regex>

#include "UBasicDataDialogs.h"
#include "UCurrentRow.h"
#include "UDinDB.h"
#include "UListFrames.h"
#include "UPublicFunc.h"
#include "UStoredDate.h"
#include "UMemberEditZYForm.h"
#include "UMemberOrderRep.h"
#include "UMemberTypeForm.h"
#include "UTransaction.h"
#include "UTypedNumber.h"
#include "UUserRights.h"
#include "UWriteConflicts.h"
#include "db/JetSql.h"
#include "gridA/Wwcommon.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TMemberMainForm,
  Field("suiPCSysSet", &Self::suiPCSysSet),
  Field("suiTSTableInfo", &Self::suiTSTableInfo),
  Field("suiTabSheet2", &Self::suiTabSheet2),
  Field("suiTabSheet5", &Self::suiTabSheet5),
  Field("suiTabSheet1", &Self::suiTabSheet1),
  Field("wwDBGrid1", &Self::wwDBGrid1),
  Field("etOrderID", &Self::etOrderID),
  Field("dtBeginDate", &Self::dtBeginDate),
  Field("dtEndDate", &Self::dtEndDate),
  Field("dgOrderInfo", &Self::dgOrderInfo),
  Field("dgTableOrderList", &Self::dgTableOrderList),
  Field("cbBeginMon", &Self::cbBeginMon),
  Field("cbBeginDay", &Self::cbBeginDay),
  Field("cbEndMon", &Self::cbEndMon),
  Field("cbEndDay", &Self::cbEndDay),
  Field("wwDBGrid2", &Self::wwDBGrid2),
  Field("asBirthday", &Self::asBirthday),
  Field("dsBirthday", &Self::dsBirthday),
  Field("cbIsICMember", &Self::cbIsICMember),
  Field("cbMemberPaySum", &Self::cbMemberPaySum),
  Field("etPaySumCoef", &Self::etPaySumCoef),
  Field("cbAllowInput", &Self::cbAllowInput),
  Field("cbAllowNameFind", &Self::cbAllowNameFind),
  Field("etMemberDiscount", &Self::etMemberDiscount),
  Field("cbBirthdayPrompt", &Self::cbBirthdayPrompt),
  Field("cbShowBirthPrompt", &Self::cbShowBirthPrompt),
  Field("etPromptDay", &Self::etPromptDay),
  Field("cbReaderIF", &Self::cbReaderIF),
  Field("cbReaderType", &Self::cbReaderType),
  Field("wwDBGrid4", &Self::wwDBGrid4),
  Field("alMember", &Self::alMember),
  Field("atAddMemberInfo", &Self::atAddMemberInfo),
  Field("atEditMemberInfo", &Self::atEditMemberInfo),
  Field("atDeleteMemberInfo", &Self::atDeleteMemberInfo),
  Field("atFindMemberInfo", &Self::atFindMemberInfo),
  Field("atSaveSysConfData", &Self::atSaveSysConfData),
  Field("atFindMemberOrderInfo", &Self::atFindMemberOrderInfo),
  Field("atPrint", &Self::atPrint),
  Field("atAddType", &Self::atAddType),
  Field("atEditType", &Self::atEditType),
  Field("atDeleteType", &Self::atDeleteType),
  Field("atModiCheckOutOrder", &Self::atModiCheckOutOrder),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("suiPCSysSetChange", &Self::suiPCSysSetChange),
  Method("dgOrderInfoCellClick", &Self::dgOrderInfoCellClick),
  Method("atAddMemberInfoExecute", &Self::atAddMemberInfoExecute),
  Method("atEditMemberInfoExecute", &Self::atEditMemberInfoExecute),
  Method("atDeleteMemberInfoExecute", &Self::atDeleteMemberInfoExecute),
  Method("atFindMemberInfoExecute", &Self::atFindMemberInfoExecute),
  Method("atSaveSysConfDataExecute", &Self::atSaveSysConfDataExecute),
  Method("atFindMemberOrderInfoExecute", &Self::atFindMemberOrderInfoExecute),
  Method("atPrintExecute", &Self::atPrintExecute),
  Method("atAddTypeExecute", &Self::atAddTypeExecute),
  Method("atEditTypeExecute", &Self::atEditTypeExecute),
  Method("atDeleteTypeExecute", &Self::atDeleteTypeExecute),
  Method("wwDBGrid1IButtonClick", &Self::wwDBGrid1IButtonClick))

namespace {

// The entries the reader-port, reader-model, state and sex lists offer.
constexpr int kListedReaderPorts = 7;
constexpr int kListedReaderTypes = 5;
constexpr int kListedStates = 2;
constexpr int kListedSexes = 2;

const char* const kNoOrder = "--";
const char* const kDeleteQuestion = "删除之后将不能恢复，真的要删除！";
const char* const kRefundFirst = "当前会员可用金额大于0元，\r\n必须进行退款操作后,\r\n才能删除当前会员信息！";
const char* const kMemberList = "Select * from MemberInfo where MemberCode <>'--------'";
const char* const kLevelList = "Select * from MemInfoType where MemTypeID <> '-1' order by MemTypeID";
const char* const kReaderModels[] = {"ZTD100", "ZTD101", "ZTD102", "ZTD103", "ZTD104"};

void Tell(const String& Text) { Application->MessageBox(Text, "提示", MB_OK | MB_ICONINFORMATION); }
bool Ask(const String& Text) { return Application->MessageBox(Text, "提示", MB_YESNO | MB_ICONQUESTION) == IDYES; }
bool HasRows(TDataSet* Set) { return Set->Active() && !Set->IsEmpty(); }
String FieldText(TDataSet* Set, const char* Name) { return Set->FieldByName(Name)->AsString(); }

void Reopen(TADOQuery* Set, const String& Sql) {
  Set->Close();
  Set->SQL()->SetText(Sql);
  Set->Open();
  // Members and levels list their discount factor as it is charged.
  ShowFactorFields(Set, {"MemDiscount"});
}

// A stored date "yyyy-MM-dd" (a time of day after it, as older rows have,
// is passed over) into a picker of the member dialog; a text that is none
// (NULL, empty or no date) opens as an empty field.
void ShowMemberDate(TDateTimePicker* Picker, const String& Text) {
  static const std::regex shape(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?: \d{1,2}:\d{2}(?::\d{2})?)?$)");
  std::smatch m;
  TDateTime date;
  const bool read =
      std::regex_match(Text, m, shape) &&
      TryEncodeDate(static_cast<WORD>(std::stoi(m[1].str())), static_cast<WORD>(std::stoi(m[2].str())),
                    static_cast<WORD>(std::stoi(m[3].str())), date);
  ShowStoredDate(Picker, read, date);
}

String Key(int Month, int Day) { return FormatFloat("00", Month) + FormatFloat("00", Day); }

// The dialog's values that no control is bound to, into the member row.
// The registration is written for a new member only: an edit shows it
// without letting it change, and the stored text (a time of day after the
// date included) stays as it is.
// A date left empty (none was stored, and none was given) keeps what was
// stored, in each of its columns.
void WriteUnboundValues(TDataSet* Member, TMemberEditZYForm* Dialog, bool NewMember) {
  Member->FieldByName("MemberSex")->SetAsString(Dialog->cbMemberSex->Text());
  if (PickerHasDate(Dialog->dtMemBirthday)) {
    const TDateTime birthday = Dialog->dtMemBirthday->Date();
    WORD y, m, d;
    DecodeDate(birthday, y, m, d);
    Member->FieldByName("MemBirthday")->SetAsString(FormatDateTime("yyyy-MM-dd", birthday));
    Member->FieldByName("MemBirthdayMon")->SetAsInteger(m);
    Member->FieldByName("MemBirthdayDay")->SetAsInteger(d);
    Member->FieldByName("MemBirthdayMD")->SetAsString(Key(m, d));
  }
  if (PickerHasDate(Dialog->dtValidDate))
    Member->FieldByName("ValidDate")->SetAsString(FormatDateTime("yyyy-MM-dd", Dialog->dtValidDate->Date()));
  Member->FieldByName("UserState")->SetAsString(Dialog->cbUserState->Text());
  if (NewMember)
    Member->FieldByName("BookInDate")->SetAsString(FormatDateTime("yyyy-MM-dd", Dialog->dtBookInDate->Date()));
  Member->FieldByName("MemTypeName")->SetAsString(Dialog->frMemTypeList->cbMemType->Text());
  Member->FieldByName("MemTypeID")->SetAsString(Dialog->frMemTypeList->MemTypeID());
}

}  // namespace

void TMemberMainForm::FormCreate(TObject* Sender) {
  TBaseForm::FormCreate(Sender);
  wwDBGrid1->SetDataSource(DinDB->dsMemberInfo);
  wwDBGrid4->SetDataSource(DinDB->dsMemInfoType);
  dgOrderInfo->SetDataSource(DinDB->dsOrderInfo);
  dgTableOrderList->SetDataSource(DinDB->dsOrderListFind);
  // The lines shown are those of the order highlighted, however it was.
  FCurrentOrder = std::make_unique<TCurrentRowLink>(DinDB->dsOrderInfo, [this] {
    TDataSet* orders = DinDB->asOrderInfo;
    if (!orders->IsEmpty() && FieldText(orders, "OrderID") != FOrderID) ShowOrderLines();
  });
  asBirthday->SetConnection(DinDB->ADOMainC);
  for (TDBCheckBox* box : {cbIsICMember, cbMemberPaySum, cbAllowInput, cbAllowNameFind, cbBirthdayPrompt,
                           cbShowBirthPrompt})
    box->SetDataSource(DinDB->dsSysConfigure);
  for (TDBEdit* edit : {etPaySumCoef, etMemberDiscount, etPromptDay}) edit->SetDataSource(DinDB->dsSysConfigure);
  FNumbers.SetFactorFields({"MemberDiscount"});
  // Days ahead of a birthday: none below 0, and less than a year, so that
  // the days from today to the last one ahead never come round to today.
  FNumbers.SetCountFields({"PromptDay"}, MaxBirthdayPromptDays);
  suiPCSysSet->SetActivePageIndex(0);

  wwIntl = new TwwIntl(this);
  TwwLocateDialogIntl* texts = wwIntl->LocateDialog();
  texts->BtnFirst = "第一条";
  texts->BtnNext = "下一个";
  texts->BtnCancel = "取消";
  texts->BtnClose = "关闭";
  wwIntl->SearchDialog()->StatusRecLabel = "记录号";
  wwIntl->SetConnected(true);
  InfoSearch = new TwwLocateDialog(this);
  InfoSearch->Caption = "查询系统日志";
  InfoSearch->MatchType = mtExactMatch;
  InfoSearch->CaseSensitive = true;
  InfoSearch->FieldSelection = fsVisibleFields;
  InfoSearch->ShowMessages = false;
  InfoSearch->Options = TwwLocateDlgOptions{ldoCloseOnMatch, ldoPreserveSearchText};
  InfoSearch->OnInitDialog = TwwOnInitLocateDlgEvent(this, &TMemberMainForm::InfoSearchInitDialog);
  wwDBGrid1IButton = new TwwIButton(this);
  wwDBGrid1IButton->SetParent(wwDBGrid1);
  wwDBGrid1IButton->SetCaption("?");
  wwDBGrid1IButton->SetBounds(0, 0, 20, 20);
  wwDBGrid1IButton->OnClick = TNotifyEvent(this, &TMemberMainForm::wwDBGrid1IButtonClick);
}

void TMemberMainForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  Reopen(DinDB->asMemberInfo, kMemberList);
  Reopen(DinDB->asMemInfoType, kLevelList);

  const TDateTime today = Date();
  const TDateTime until = today + std::clamp(DinDB->SysConfigure.PromptDay, 0, MaxBirthdayPromptDays);
  WORD y, m, d;
  DecodeDate(today, y, m, d);
  cbBeginMon->SetItemIndex(m - 1);
  cbBeginDay->SetValue(d);
  DecodeDate(until, y, m, d);
  cbEndMon->SetItemIndex(m - 1);
  cbEndDay->SetValue(d);
  atFindMemberInfoExecute(this);

  dtBeginDate->SetDateTime(today - 1);
  dtEndDate->SetDateTime(until);
  SearchMemberOrders();
}

// ---------------------------------------------------------------------------
// Birthdays

String TMemberMainForm::BirthdayKeyWhere(const String& StartKey, const String& EndKey) {
  if (StartKey > EndKey)
    return " (MemBirthdayMD >= " + SqlQuoted(StartKey) + " or MemBirthdayMD <= " + SqlQuoted(EndKey) + ")";
  return " MemBirthdayMD >= " + SqlQuoted(StartKey) + " and   MemBirthdayMD <= " + SqlQuoted(EndKey);
}

void TMemberMainForm::atFindMemberInfoExecute(TObject*) {
  const String start = Key(cbBeginMon->ItemIndex() + 1, cbBeginDay->Value());
  const String end = Key(cbEndMon->ItemIndex() + 1, cbEndDay->Value());
  Reopen(asBirthday, " select * from MemberInfo where MemberCode <>'--------' and  " + BirthdayKeyWhere(start, end));
}

// ---------------------------------------------------------------------------
// Member orders

bool TMemberMainForm::SearchMemberOrders() {
  const TDateTime from = DateOf(dtBeginDate->Date());
  const TDateTime to = DateOf(dtEndDate->Date()) + EncodeTime(23, 59, 59, 0);
  const String id = Trim(etOrderID->Text());
  bool found = !id.empty() && DinDB->FindMemberOrderByID(id);
  if (!found) found = DinDB->FindMemberOrdersByEndTime(from, to);
  // What a paid order took is worked out by the statement: money shown as
  // the stored amounts beside it are.
  if (auto* taken = dynamic_cast<TNumericField*>(DinDB->asOrderInfo->FindField("TakenPaidUpM")))
    taken->SetDisplayFormat("0.00");
  if (found) {
    ShowOrderLines();
  } else {
    FOrderID = kNoOrder;
    DinDB->OpenOrderLines(FOrderID);
  }
  return found;
}

void TMemberMainForm::ShowOrderLines() {
  TDataSet* orders = DinDB->asOrderInfo;
  if (!HasRows(orders)) return;
  FOrderID = FieldText(orders, "OrderID");
  FOrderTableName = FieldText(orders, "TableName6");
  DinDB->OpenOrderLines(FOrderID);
}

void TMemberMainForm::atFindMemberOrderInfoExecute(TObject*) { SearchMemberOrders(); }

void TMemberMainForm::dgOrderInfoCellClick(TObject*) { ShowOrderLines(); }

void TMemberMainForm::atPrintExecute(TObject*) {
  TDataSet* orders = DinDB->asOrderInfo;
  if (!HasRows(orders)) {
    Application->MessageBox("订单不存在，不能进行打印操作", "警告", MB_OK | MB_ICONWARNING);
    return;
  }
  // The order printed is the one highlighted now, every label from that
  // one row, however the highlight moved since a cell was last clicked.
  // Its lines are read again for the list below only when they are another
  // order's: the report reads its own.
  if (!DinDB->asOrderListFind->Active() || FieldText(orders, "OrderID") != FOrderID ||
      FieldText(orders, "TableName6") != FOrderTableName)
    ShowOrderLines();
  auto* rep = new TMemberOrderRep(this);
  std::unique_ptr<TMemberOrderRep> owned(rep);
  rep->SetUIf(FUIf);
  rep->SetOrderID(FOrderID);
  rep->SetTableName(FOrderTableName);
  rep->qrTitle->SetCaption("[" + FieldText(orders, "OrderState") + "]会员消费明细表");
  rep->OpenLines(FOrderTableName, FOrderID);
  rep->SumOrder(FOrderTableName, FOrderID);
  rep->qlbOrderID->SetCaption(FOrderID);
  rep->qlbCheckOutTableID->SetCaption(FOrderTableName);
  rep->qlbCOEMPName->SetCaption(FieldText(orders, "COEMPName"));
  rep->qlbEMPName->SetCaption(FieldText(orders, "EMPName"));
  rep->qlbCustomInfo->SetCaption(FieldText(orders, "MemberCode") + "/" + FieldText(orders, "MemberName"));
  // The mobile number is labelled as the mobile.
  rep->qlbCustomMob->SetCaption(FieldText(orders, "CustomTel") + "/手机:" + FieldText(orders, "CustomMob"));
  rep->qlbOtherInfo->SetCaption("就餐人数:" + FieldText(orders, "CustomHumans") + " 餐桌数量:" +
                                FieldText(orders, "Tables"));
  rep->Preview();
}

// ---------------------------------------------------------------------------
// Members

void TMemberMainForm::atAddMemberInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightMemberInfo)) return;
  TADOQuery* members = DinDB->asMemberInfo;
  std::unique_ptr<TMemberEditZYForm> dialog(new TMemberEditZYForm(this));
  dialog->SetUIf(FUIf);
  dialog->SetEditMode(0);
  dialog->suBaseForm->SetCaption(dialog->suBaseForm->GetCaption() + "[" + "增加" + "]");
  if (!members->Active()) members->Open();
  members->Append();
  members->FieldByName("CurPaySum")->SetAsInteger(0);
  // A new member has spent nothing yet: the list shows 0.00, not a blank.
  members->FieldByName("ConsumeSum")->SetAsCurrency(Currency());
  members->FieldByName("MemDiscount")->SetAsCurrency(Currency(1));
  members->FieldByName("StoreMoney")->SetAsCurrency(Currency());
  dialog->dtBookInDate->SetDate(Date());
  if (dialog->ShowModal() != mrOk) {
    members->Cancel();
    return;
  }
  WriteUnboundValues(members, dialog.get(), true);
  // A code another PC stored since the check is refused by the database.
  if (!WriteOrTellDuplicate("会员编号", Trim(members->FieldByName("MemberCode")->AsString()),
                            [members] { PostOrCancel(members); }))
    Reopen(members, kMemberList);
}

void TMemberMainForm::atEditMemberInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightMemberInfo)) return;
  TADOQuery* members = DinDB->asMemberInfo;
  if (!HasRows(members)) return;
  std::unique_ptr<TMemberEditZYForm> dialog(new TMemberEditZYForm(this));
  dialog->SetUIf(FUIf);
  dialog->SetEditMode(1);
  dialog->suBaseForm->SetCaption(dialog->suBaseForm->GetCaption() + "[" + "编辑" + "]");
  dialog->dtBookInDate->SetEnabled(false);
  dialog->etMemberCode->SetEnabled(false);
  dialog->atReadCard->SetEnabled(false);
  ShowMemberDate(dialog->dtMemBirthday, FieldText(members, "MemBirthday"));
  ShowMemberDate(dialog->dtValidDate, FieldText(members, "ValidDate"));
  ShowMemberDate(dialog->dtBookInDate, FieldText(members, "BookInDate"));
  // The state and sex as stored, also a text the lists do not offer.
  ShowStoredEntry(dialog->cbUserState, kListedStates, FieldText(members, "UserState"));
  ShowStoredEntry(dialog->cbMemberSex, kListedSexes, FieldText(members, "MemberSex"));
  dialog->SetMemTypeID(FieldText(members, "MemTypeID"));
  members->Edit();
  if (dialog->ShowModal() != mrOk) {
    members->Cancel();
    return;
  }
  WriteUnboundValues(members, dialog.get(), false);
  // Points typed change the points by what was typed over those shown:
  // points a counter booked since the list was read stay. The rest of the
  // row is stored as typed.
  TField* points = members->FieldByName("CurPaySum");
  const Variant shownPoints = points->OldValue();
  const int shown = shownPoints.IsNull() ? 0 : shownPoints.AsInteger();
  const int change = points->IsNull() ? 0 : points->AsInteger() - shown;
  const int id = members->FieldByName("AutoID")->AsInteger();
  // What another PC changed since the list was read is not written over
  // (the row is written back with the values read): the user is told, and
  // the list shows the member as stored.
  auto reread = [members, id] {
    members->Cancel();
    Reopen(members, kMemberList);
    members->Locate("AutoID", Variant(id), TLocateOptions());
  };
  if (change == 0) {
    WriteOrTellChanged([members] { members->Post(); }, reread);
    return;
  }
  points->SetValue(shownPoints);
  WriteOrTellChanged(
      [&] {
        TTransaction work(DinDB->ADOMainC);
        members->Post();
        DinDB->ADOMainC->Execute("update MemberInfo set CurPaySum = CurPaySum + " + IntToStr(change) +
                                 " where AutoID = " + IntToStr(id));
        work.Commit();
      },
      nullptr);
  // The list shows the points as stored.
  reread();
}

void TMemberMainForm::atDeleteMemberInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightMemberInfo)) return;
  TADOQuery* members = DinDB->asMemberInfo;
  if (!HasRows(members)) {
    Tell("没有记录可以操作！");
    return;
  }
  if (members->FieldByName("StoreMoney")->AsCurrency() > Currency()) {
    Tell(kRefundFirst);
    return;
  }
  if (!Ask(kDeleteQuestion)) return;
  // The balance as stored decides, not as listed: a member topped up at a
  // counter since the list was read keeps the card and its money. (Half a
  // ten-thousandth allows for the file's binary fractions.)
  const bool deleted = DinDB->ADOMainC->Execute("delete from MemberInfo where AutoID = " +
                                                 IntToStr(members->FieldByName("AutoID")->AsInteger()) +
                                                 " and StoreMoney < 0.00005") > 0;
  Reopen(members, kMemberList);
  if (!deleted) Tell(kRefundFirst);
}

// ---------------------------------------------------------------------------
// Levels

void TMemberMainForm::atAddTypeExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightMemberInfo)) return;
  TADOQuery* levels = DinDB->asMemInfoType;
  if (!levels->Active()) levels->Open();
  levels->Append();
  levels->FieldByName("InitCurPaySum")->SetAsInteger(0);
  levels->FieldByName("MemDiscount")->SetAsCurrency(Currency());
  std::unique_ptr<TMemberTypeForm> dialog(new TMemberTypeForm(this));
  dialog->SetUIf(FUIf);
  dialog->SetEditMode(0);
  dialog->suBaseForm->SetCaption(dialog->suBaseForm->GetCaption() + "[" + "增加" + "]");
  if (dialog->ShowModal() != mrOk) {
    levels->Cancel();
    return;
  }
  levels->FieldByName("MemTypeID")->SetAsString(Trim(dialog->etMemTypeID->Text()));
  levels->FieldByName("MemTypeName")->SetAsString(Trim(dialog->etMemTypeName->Text()));
  levels->FieldByName("InitCurPaySum")->SetAsInteger(dialog->spInitCurPaySum->Value());
  levels->FieldByName("MemDiscount")->SetAsCurrency(dialog->Discount());
  // A level number another PC stored since the check is refused by the database.
  if (!WriteOrTellDuplicate("会员级别编号", Trim(dialog->etMemTypeID->Text()), [levels] { PostOrCancel(levels); })) {
    levels->Close();
    levels->Open();
  }
}

void TMemberMainForm::atEditTypeExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightMemberInfo)) return;
  TADOQuery* levels = DinDB->asMemInfoType;
  if (!HasRows(levels)) return;
  std::unique_ptr<TMemberTypeForm> dialog(new TMemberTypeForm(this));
  dialog->SetUIf(FUIf);
  dialog->SetEditMode(1);
  dialog->suBaseForm->SetCaption(dialog->suBaseForm->GetCaption() + "[" + "编辑" + "]");
  dialog->etMemTypeID->SetText(FieldText(levels, "MemTypeID"));
  dialog->etMemTypeName->SetText(FieldText(levels, "MemTypeName"));
  dialog->spInitCurPaySum->SetValue(levels->FieldByName("InitCurPaySum")->AsInteger());
  dialog->ShowStoredDiscount(levels->FieldByName("MemDiscount")->AsCurrency());
  dialog->etMemTypeID->SetEnabled(false);
  levels->Edit();
  if (dialog->ShowModal() != mrOk) {
    levels->Cancel();
    return;
  }
  levels->FieldByName("MemTypeName")->SetAsString(Trim(dialog->etMemTypeName->Text()));
  levels->FieldByName("InitCurPaySum")->SetAsInteger(dialog->spInitCurPaySum->Value());
  levels->FieldByName("MemDiscount")->SetAsCurrency(dialog->Discount());
  const Variant id(FieldText(levels, "MemTypeID"));
  WriteOrTellChanged([levels] { levels->Post(); },
                     [levels, id] {
                       levels->Cancel();
                       levels->Close();
                       levels->Open();
                       levels->Locate("MemTypeID", id, TLocateOptions());
                     });
}

void TMemberMainForm::atDeleteTypeExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightMemberInfo)) return;
  TADOQuery* levels = DinDB->asMemInfoType;
  if (!HasRows(levels) || FieldText(levels, "MemTypeID") == "-1") return;
  if (Ask(kDeleteQuestion)) levels->Delete();
}

// ---------------------------------------------------------------------------
// Member settings

void TMemberMainForm::OpenSettingsRow() {
  TADOQuery* row = DinDB->asSysConfigure;
  row->Close();
  row->Open();
  ShowFactorFields(row, {"MemberDiscount"});
  row->Edit();
  FNumbers.Watch(true);
  // The reader's port and model as stored, also one the lists do not offer
  // (kept as it is by a save of the other settings).
  FStoredReaderIF = row->FieldByName("ReaderIF")->AsInteger();
  ShowStoredNumber(cbReaderIF, kListedReaderPorts, 0, FStoredReaderIF, "接口读卡器");
  ShowStoredEntry(cbReaderType, kListedReaderTypes, FieldText(row, "ReaderType"));
}

void TMemberMainForm::suiPCSysSetChange(TObject*) {
  if (suiPCSysSet->GetActivePageIndex() == 3) {
    OpenSettingsRow();
    return;
  }
  FNumbers.Watch(false);
  DinDB->asSysConfigure->Close();
}

void TMemberMainForm::atSaveSysConfDataExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightMemberInfo)) return;
  TADOQuery* row = DinDB->asSysConfigure;
  if (!row->Active()) return;
  if (row->State() == dsEdit) row->UpdateRecord();
  if (!CheckBoundEdits(this, &FNumbers)) return;
  // The points of a checkout are the yuan paid divided by this number.
  if (row->FieldByName("PaySumCoef")->AsInteger() < 1) {
    Tell("每消费多少元积一分不能小于1！");
    if (etPaySumCoef->CanFocus()) etPaySumCoef->SetFocus();
    return;
  }
  row->FieldByName("ReaderIF")->SetAsInteger(ChosenNumber(cbReaderIF, kListedReaderPorts, 0, FStoredReaderIF));
  row->FieldByName("ReaderType")->SetAsString(cbReaderType->Text());
  // A setting another PC changed since the page read it is not written
  // over: the user is told and the page shows the settings as stored.
  bool stored = false;
  if (!WriteOrTellNotBooked(Caption(), [&] {
        stored = WriteOrTellChanged([row] { row->Post(); }, [row] { row->Cancel(); });
      }))
    return;
  DinDB->LoadSysConfigure();
  OpenSettingsRow();
  if (stored) Tell("设置保存完成！");
}

// ---------------------------------------------------------------------------
// Locate dialog

void TMemberMainForm::wwDBGrid1IButtonClick(TObject*) {
  try {
    if (!HasRows(DinDB->asMemberInfo)) return;
    // The grid takes its columns from its own list, not from the fields:
    // the fields are given the grid's columns and titles here, so that the
    // dialog offers what the grid shows, by the titles it shows.
    ApplySelectedToFields(DinDB->asMemberInfo, wwDBGrid1->Selected());
    InfoSearch->SetDataSource(DinDB->dsMemberInfo);
    InfoSearch->Execute();
  } catch (...) {
  }
}

void TMemberMainForm::InfoSearchInitDialog(TwwLocateDlg* Dialog) {
  auto set = [](TControl* Control, const String& Caption, const String& Hint) {
    if (!Control) return;
    if (!Caption.empty()) Control->SetCaption(Caption);
    Control->SetHint(Hint);
  };
  set(Dialog->FirstButton, "第一个", "查询第一个记录");
  set(Dialog->NextButton, "下一处", "查询下一个记录");
  set(Dialog->CancelBtn, "取消", "取消查询");
  set(Dialog->FieldValueGroup, "请输入查询条件", "请输入要查询的条件");
  set(Dialog->SearchTypeGroup, "查询依据", "");
  set(Dialog->CaseSensitiveCheckBox, "根据数据表字段", "根据数据表字段");
  set(Dialog->FieldsGroup, "选择查询字段", "");
  set(Dialog->FieldNameComboBox, "", "请选择进行查询的字段");
  set(Dialog->ExactMatchBtn, "精确查询", "按所输入的内容进行精确定位");
  set(Dialog->PartialMatchStartBtn, "当前记录开始模糊查询", "从当前您所定位的记录开始模糊查询");
  set(Dialog->PartialMatchAnyBtn, "模糊查询", "按所输入的内容进行模糊查询");
  set(Dialog->SearchValue, "", "");
}
