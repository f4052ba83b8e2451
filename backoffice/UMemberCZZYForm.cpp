#include "UMemberCZZYForm.h"

#include <memory>

#include "UCardReader.h"
#include "UDinDB.h"
#include "UShopServer.h"
#include "USysSetDM.h"
#include "UTransaction.h"
#include "UTypedNumber.h"
#include "UUserRights.h"
#include "ZTPrinterIF.h"
#include "db/JetSql.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TMemberCZZYForm,
  Field("etMemberCode", &Self::etMemberCode),
  Field("etMemberName", &Self::etMemberName),
  Field("lbMemberTypeName", &Self::lbMemberTypeName),
  Field("suiCurStoreMoney", &Self::suiCurStoreMoney),
  Field("Label15", &Self::Label15),
  Field("suiStoreMoney", &Self::suiStoreMoney),
  Field("lb100", &Self::lb100),
  Field("lb200", &Self::lb200),
  Field("lb500", &Self::lb500),
  Field("lb1000", &Self::lb1000),
  Field("cbPrintOrder", &Self::cbPrintOrder),
  Field("btReadCard", &Self::btReadCard),
  Field("atReadCard", &Self::atReadCard),
  Method("FormShow", &Self::FormShow),
  Method("atReadCardExecute", &Self::atReadCardExecute),
  Method("atOKExecute", &Self::atOKExecute),
  Method("lb100Click", &Self::lb100Click),
  Method("lb200Click", &Self::lb200Click),
  Method("lb500Click", &Self::lb500Click),
  Method("lb1000Click", &Self::lb1000Click))

namespace {

const char* const kTopUpNotPositive = "充值金额不能小于等于0,充值操作失败！";
const char* const kRefundNotPositive = "退款金额不能小于等于0,退款操作失败！";
const char* const kRefundOverBalance = "退款金额不能大于可用金额,退款操作失败！";
const char* const kTopUpFailed = "当前会员编号充值失败！";
const char* const kRefundFailed = "当前会员编号退款失败！";
const char* const kTopUpDone = "当前会员编号成功充值(人民币):";
const char* const kRefundDone = "当前会员编号成功退款(人民币):";
const char* const kTopUpLog = "成功充值:";
const char* const kRefundLog = "成功退款:";
const char* const kTooLarge = "金额超出允许范围，操作失败！";
const char* const kTopUpNotPrinted = "充值已经完成，小票没有打印！";
const char* const kRefundNotPrinted = "退款已经完成，小票没有打印！";

void Tell(const String& Text) { Application->MessageBox(Text, "提示", MB_OK | MB_ICONINFORMATION); }

String Money(const Currency& Value) { return FormatCurr("0.00", Value); }

// The amount field takes the focus with its whole text selected, so that
// what is typed next replaces it (the last two decimals alone would make a
// typed 50 into 0.50), also when it has the focus already.
void FocusAmount(TsuiNumberEdit* Amount) {
  if (Amount->CanFocus()) Amount->SetFocus();
  Amount->SelectAll();
}

}  // namespace

bool ParseCardAmount(const String& Text, Currency& Amount) { return ParseTypedMoney(Text, 2, Amount); }

TCardBooking BookCardExchange(const TUIf& UIf, TCardExchange& X, TDateTime Moment) {
  const bool refund = X.Mode == "TK";
  if (X.Amount > MaxCardMoney) return TCardBooking::OutOfRange;
  const String code = Trim(X.MemberCode);
  const Currency change = refund ? -X.Amount : X.Amount;
  TTransaction work(UIf.Connection);
  // The database changes the balance in one statement, with its limits in
  // the statement, so that a top-up or refund booked meanwhile at another
  // counter stays and a refund never takes more than the card holds. Only a
  // member in use and still valid takes money: one stopped since its card
  // was read is no member to book to. The file keeps money as a binary
  // fraction, so the limits allow for a ten-thousandth either way.
  auto book = std::make_unique<TADOQuery>(nullptr);
  book->SetConnection(UIf.Connection);
  book->SQL()->SetText("update MemberInfo set StoreMoney = StoreMoney + :Change where MemberCode = :MemberCode and " +
                       TDinDB::MemberInUseWhere() + " and StoreMoney >= :Least and StoreMoney <= :Most");
  book->Parameters()->SetParamValues("Change", Variant(change));
  book->Parameters()->SetParamValues("MemberCode", Variant(code));
  book->Parameters()->SetParamValues("Least", Variant(-change - Currency::FromRaw(1)));
  book->Parameters()->SetParamValues("Most", Variant(MaxCardMoney - change + Currency::FromRaw(1)));
  const bool booked = book->ExecSQL() > 0;
  // The balance as the statement left it (or, refused, which limit it was).
  auto member = std::make_unique<TADOQuery>(nullptr);
  member->SetConnection(UIf.Connection);
  member->SQL()->SetText("select StoreMoney from MemberInfo where  MemberCode = " + SqlQuoted(code) + " and " +
                         TDinDB::MemberInUseWhere());
  member->Open();
  if (member->IsEmpty()) return TCardBooking::NoMember;
  const Currency balance = member->FieldByName("StoreMoney")->AsCurrency();
  member->Close();
  if (!booked) return refund && balance < X.Amount ? TCardBooking::OverBalance : TCardBooking::OutOfRange;

  X.BalanceBefore = balance - change;
  X.BalanceAfter = balance;
  // The counter's number keeps the slips of counters booking in the same
  // second apart.
  X.OrderID = X.Mode + FormatDateTime("yyMMddhhmmss", Moment) + CounterNumber();
  X.ExchangeTime = FormatDateTime("yyyy-MM-dd hh:mm:ss", Moment);
  const String amountText = Money(X.Amount);
  WriteOperationLog(UIf, X.MemberCode + (refund ? kRefundDone : kTopUpDone) + amountText);
  WriteOperationLog(UIf, X.MemberCode + (refund ? kRefundLog : kTopUpLog) + amountText);

  TMemberRec rec;
  rec.MemberCode = X.MemberCode;
  rec.MemberName = X.MemberName;
  rec.ExchangeDateTime = X.ExchangeTime;
  rec.ChalkItUpDateTime = X.ExchangeTime;
  rec.IsChalkItUp = ChalkItUpNo;
  rec.ExchangeType = X.ExchangeType;
  rec.ExchangeMoney = refund ? -X.Amount : X.Amount;
  rec.OrderID = X.OrderID;
  rec.COEMPID = UIf.EMPID;
  rec.COEMPName = UIf.EMPName;
  rec.SysID = UIf.SysID;
  SysSetDM->InsertMemberRec(rec);
  work.Commit();
  return TCardBooking::Booked;
}

void TMemberCZZYForm::FormShow(TObject* Sender) {
  // The mode's captions first: the log line names the window by its caption.
  const bool refund = IsRefund();
  suBaseForm->SetCaption(refund ? "会员卡退款" : "会员卡充值");
  SetCaption(suBaseForm->GetCaption());
  Label15->SetCaption(refund ? "退款金额：" : "充值金额：");
  atOK->SetCaption(refund ? "退款(F5)" : "充值(F5)");
  atOK->SetEnabled(false);
  TDBEditBaseForm::FormShow(Sender);
}

void TMemberCZZYForm::atReadCardExecute(TObject*) {
  const TSysConfigure_CY& config = DinDB->SysConfigure;
  if (config.ReaderIF < 0) return;
  String serial;
  const TCardRead read = ReadCard(config.ReaderIF, config.ReaderType, serial);
  etMemberCode->SetText(serial);
  // The member found is the one booked to, by its code: a serial that is
  // also part of another member's name or mobile number never books to the
  // member whose code it is, nor past that member's stop.
  if (read == TCardRead::Card && serial != WalkInMemberCode && DinDB->FindCardMember(serial, FMemberCode)) {
    suiCurStoreMoney->SetValue(DinDB->GetStoreMoney(FMemberCode).ToDouble());
    TMemberBaseInfo info;
    DinDB->GetMemberBaseInfo(FMemberCode, info);
    etMemberName->SetText(info.MemberName);
    lbMemberTypeName->SetCaption(info.MemTypeName);
    atOK->SetEnabled(true);
    FocusAmount(suiStoreMoney);
    return;
  }
  // Nobody to book to: what was shown of an earlier card goes before the
  // cashier is told why (no card, the reader's fault, a card of nobody's).
  FMemberCode.clear();
  atOK->SetEnabled(false);
  suiCurStoreMoney->SetValue(0);
  etMemberName->SetText(WalkInMemberName);
  lbMemberTypeName->SetCaption("普通会员");
  Tell(read == TCardRead::Card ? UnknownCardText : CardReadFailureText(read));
}

void TMemberCZZYForm::atOKExecute(TObject*) {
  // A press that waited behind the one that booked finds OK switched off.
  if (!atOK->Enabled()) return;
  const bool refund = IsRefund();
  if (!CheckUserRight(FUIf, refund ? RightMemberExitMoney : RightMemberStoreMoney)) return;
  Currency amount;
  if (!ParseCardAmount(suiStoreMoney->Text(), amount)) {
    Tell(AmountRefusalText);
    FocusAmount(suiStoreMoney);
    return;
  }
  if (amount <= Currency()) {
    Tell(refund ? kRefundNotPositive : kTopUpNotPositive);
    FocusAmount(suiStoreMoney);
    return;
  }
  TCardExchange exchange;
  exchange.MemberCode = FMemberCode;
  exchange.MemberName = etMemberName->Text();
  exchange.ExchangeType = FExchangeType;
  exchange.Mode = FMode;
  exchange.Amount = amount;
  // A booking the database refuses (a full disk) leaves nothing on file,
  // and the cashier, who may have taken the money, is told.
  TCardBooking booking = TCardBooking::NoMember;
  if (!WriteOrTellNotBooked(Caption(), [&] { booking = BookCardExchange(FUIf, exchange, ShopNow(FUIf.Connection)); })) {
    FocusAmount(suiStoreMoney);
    return;
  }
  switch (booking) {
    case TCardBooking::OverBalance:
      Tell(kRefundOverBalance);
      FocusAmount(suiStoreMoney);
      return;
    case TCardBooking::OutOfRange:
      Tell(kTooLarge);
      FocusAmount(suiStoreMoney);
      return;
    case TCardBooking::NoMember:
      Tell(refund ? kRefundFailed : kTopUpFailed);
      atOK->SetEnabled(false);
      return;
    case TCardBooking::Booked:
      break;
  }
  // Booked: the next operation needs a new card read.
  atOK->SetEnabled(false);
  FOrderID = exchange.OrderID;
  FExchangeTime = exchange.ExchangeTime;
  FOldBalanceText = Money(exchange.BalanceBefore);
  suiCurStoreMoney->SetValue(DinDB->GetStoreMoney(exchange.MemberCode).ToDouble());
  Tell(exchange.MemberCode + (refund ? kRefundDone : kTopUpDone) + Money(amount));
  if (cbPrintOrder->Checked()) PrintSlip(exchange);
  suiStoreMoney->SetValue(0);
}

void TMemberCZZYForm::PrintSlip(const TCardExchange& Exchange) {
  auto* printer = new TZTPrinterIF(this);
  std::unique_ptr<TZTPrinterIF> owned(printer);
  printer->OrderID = Exchange.OrderID;
  printer->CashierID = FUIf.EMPID;
  printer->MemberCode = Exchange.MemberCode;
  printer->MemberName = Exchange.MemberName;
  printer->MemberLevel = lbMemberTypeName->Caption();
  printer->SlipKind = FMode;
  printer->OldBalanceText = Money(Exchange.BalanceBefore);
  printer->AmountText = Money(Exchange.Amount);
  printer->NewBalanceText = Money(Exchange.BalanceAfter);
  printer->SlipTimeText = Exchange.ExchangeTime;
  printer->SetConfig(DinDB->SysConfigure);
  printer->NoticeWindow = this;
  while (!printer->PrintMemberSlip()) {
    if (!AskPrintAgain()) {
      // The booking stands: the cashier hands no slip and says so.
      Tell(IsRefund() ? kRefundNotPrinted : kTopUpNotPrinted);
      return;
    }
  }
}

void TMemberCZZYForm::lb100Click(TObject*) { suiStoreMoney->SetText("100.00"); }
void TMemberCZZYForm::lb200Click(TObject*) { suiStoreMoney->SetText("200.00"); }
void TMemberCZZYForm::lb500Click(TObject*) { suiStoreMoney->SetText("500.00"); }
void TMemberCZZYForm::lb1000Click(TObject*) { suiStoreMoney->SetText("1000.00"); }
