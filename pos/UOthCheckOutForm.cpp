#include "UOthCheckOutForm.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "UDinDB.h"
#include "UPublicFunc.h"
#include "UTypedNumber.h"
#include "UUnionCheckoutForm.h"
#include "ZTPrinterIF.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TOthCheckOutForm,
  Field("Label1", &Self::Label1),
  Field("Label2", &Self::Label2),
  Field("Label3", &Self::Label3),
  Field("Label4", &Self::Label4),
  Field("Label5", &Self::Label5),
  Field("Label6", &Self::Label6),
  Field("Label7", &Self::Label7),
  Field("lbOrderID", &Self::lbOrderID),
  Field("lbSumARTotal", &Self::lbSumARTotal),
  Field("lbAR", &Self::lbAR),
  Field("lbDiscountPaidUpM", &Self::lbDiscountPaidUpM),
  Field("lbOldChange", &Self::lbOldChange),
  Field("lbOrderMeno", &Self::lbOrderMeno),
  Field("etCusPayment", &Self::etCusPayment),
  Field("etMemoInfo", &Self::etMemoInfo),
  Field("cbPrintOrder", &Self::cbPrintOrder),
  Field("cbMakeInvoice", &Self::cbMakeInvoice),
  Field("cbGZ", &Self::cbGZ),
  Field("cbMF", &Self::cbMF),
  Field("cbTD", &Self::cbTD),
  Field("btOK", &Self::btOK),
  Field("btClose", &Self::btClose),
  Field("btUnionCheckout", &Self::btUnionCheckout),
  Field("atUnionCheckout", &Self::atUnionCheckout),
  Field("atrDiscount", &Self::atrDiscount),
  Field("atCheckOutModeCtr", &Self::atCheckOutModeCtr),
  Field("atCheckPreferential", &Self::atCheckPreferential),
  Method("FormShow", &Self::FormShow),
  Method("etCusPaymentChange", &Self::etCusPaymentChange),
  Method("cbPrintOrderClick", &Self::cbPrintOrderClick),
  Method("cbMakeInvoiceClick", &Self::cbMakeInvoiceClick),
  Method("cbGZClick", &Self::cbGZClick),
  Method("cbMFClick", &Self::cbMFClick),
  Method("cbTDClick", &Self::cbTDClick),
  Method("atOKExecute", &Self::atOKExecute),
  Method("atUnionCheckoutExecute", &Self::atUnionCheckoutExecute))

namespace {

const char* const kConfirm = "确定结账吗？";
const char* const kUnderpaid = "实际支付金额小于应收金额，不能结账！";
const char* const kPrinting = "结账成功，准备打印账单！";
const char* const kDone = "结账成功！";
const char* const kNotPrinted = "订单已经结账，账单没有打印！";
const char* const kBadWholeBillDiscount = "全场打折比率设置有误(须大于0且不大于1)，本单不打折！\r\n请在系统设置的计费设置中改正。";
const char* const kBadMemberDiscount = "会员打折比率设置有误(须大于0且不大于1)，本单不打折！\r\n请在会员管理中改正。";
const char* const kMemberRefused = "会员已停用、已过期或已删除，本单按原价结账，不打折、不积分！";
const char* const kBadPointsRate = "会员积分设置有误(每消费须不少于1元积一分)，本单不积分！\r\n请在会员管理中改正。";

String Money(const Currency& v) { return FormatCurr("0.00", v); }

bool Ask(const char* text) { return Application->MessageBox(text, "提示", MB_YESNO | MB_ICONQUESTION) == IDYES; }
void Tell(const char* text) { Application->MessageBox(text, "提示", MB_OK | MB_ICONINFORMATION); }
void Warn(const char* text) { Application->MessageBox(text, "警告", MB_OK | MB_ICONWARNING); }

// Points for an amount: one per PaySumCoef whole yuan of its whole part; a
// coefficient below 1 earns none.
int PointsFor(const Currency& PaidUpM, int PaySumCoef) {
  return PaySumCoef >= 1 ? static_cast<int>(PaidUpM.Trunc() / PaySumCoef) : 0;
}

// Marks a step that runs message boxes and modal windows as running, so
// that a key repeated meanwhile does not start it again.
class TBusy {
 public:
  explicit TBusy(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TBusy() { FFlag = false; }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

 private:
  bool& FFlag;
};

}  // namespace

bool PaymentAmount(TsuiNumberEdit* Edit, Currency& Amount) {
  const double v = Trim(Edit->Text()).empty() ? 0.0 : Edit->Value();
  if (std::isnan(v)) {
    Amount = Currency();
    return false;
  }
  // An amount of more than 14 digits is held at that, so that sums and the
  // change shown while typing never overflow.
  constexpr double kHeld = 1e14;
  Amount = Currency(std::clamp(v, -kHeld, kHeld));
  // Money changes hands in whole fen: a part of a fen typed would be stored
  // while the receipt and the change shown round it away.
  return Amount >= Currency() && Amount <= MaxPaymentAmount && Amount.Val % 100 == 0;
}

// ---------------------------------------------------------------------------
// Showing and the amount due.

void TOthCheckOutForm::FormShow(TObject* Sender) {
  TDLLBaseForm::FormShow(Sender);
  const bool refused = RefuseUnusableMember();
  if (!FIsMemberOrder) {
    FMemberCode = WalkInMemberCode;
    FMemberName = WalkInMemberName;
  }
  lbOrderID->SetCaption(FCheckOrderID);
  LoadOrder();
  if (FNoOnAccount) cbGZ->SetEnabled(false);
  DinDB->asSysConfigure->Close();
  DinDB->asSysConfigure->Open();
  const TSysConfigure_CY& config = DinDB->SysConfigure;
  if (config.StartupDiscount && !IsDiscountFactor(config.Discount)) Warn(kBadWholeBillDiscount);
  if (refused) Tell(kMemberRefused);
  if (FIsMemberOrder && !IsDiscountFactor(FMemberDiscount)) Warn(kBadMemberDiscount);
  if (FIsMemberOrder && config.MemberPaySum && config.PaySumCoef < 1) Warn(kBadPointsRate);
  FocusPayment();
}

bool TOthCheckOutForm::RefuseUnusableMember() {
  // Every settlement comes through here (the counter, the take-away list,
  // the on-account bills): a member stopped, expired or deleted since the
  // order was taken or put on account is no member of this settlement. The
  // order is settled at its undiscounted price as a walk-in guest's, with
  // no points and no consumption booked to the member.
  if (!FIsMemberOrder || FMemberCode == WalkInMemberCode || DinDB->MemberUsable(FMemberCode)) return false;
  FIsMemberOrder = false;
  FMemberDiscount = 1;
  FMemberPoints = 0;
  FMemberLevelName.clear();
  return true;
}

void TOthCheckOutForm::LoadOrder() {
  DinDB->SumOrder(FCheckTableName, FCheckOrderID, FSumOrder);
  lbSumARTotal->SetCaption(Money(FSumOrder.SumTotal));
  lbAR->SetCaption(Money(FSumOrder.SumTotal));
  CalcPaidUpM();
  DinDB->OpenTableOrderLines(FCheckTableName, FCheckOrderID);
}

void TOthCheckOutForm::FocusPayment() {
  SetActiveControl(etCusPayment);
  if (etCusPayment->CanFocus()) etCusPayment->SetFocus();
  etCusPayment->SelectAll();
}

void TOthCheckOutForm::CalcPaidUpM() {
  const TSysConfigure_CY& config = DinDB->SysConfigure;
  TOrderCheckOutXHV& c = FCheckOut;
  c = TOrderCheckOutXHV();
  c.TableName6 = FCheckTableName;
  c.OrderID = FCheckOrderID;
  c.OrderState = OrderStatePaid;
  c.SumTotal = FSumOrder.SumTotal;
  c.AR = FSumOrder.SumTotal;
  c.COEMPID = FUIf.EMPID;
  c.COEMPName = FUIf.EMPName;
  c.IsMemberOrder = FIsMemberOrder;
  c.MemberDiscount = FMemberDiscount;
  c.MemberCode = FMemberCode;
  c.MemberName = FMemberName;
  c.CustomTel = FCustomTel;
  c.CustomMob = FCustomMob;
  c.IsDiscount = false;
  c.Discount = 1;
  c.IsPreferential = false;
  c.IsUnionCheckout = false;
  c.PrintOrder = cbPrintOrder->Checked();
  c.MakeInvoice = false;
  c.AppendCheckout = false;
  c.StartupDiscount = false;
  c.AllDiscount = 1;

  Currency due = FSumOrder.SumTotal;
  // A stored factor that is no discount (0, a percentage, a negative) would
  // give the goods away or charge a multiple: the bill then gets no
  // whole-bill discount, and the cashier was told so when the dialog opened.
  if (config.StartupDiscount && IsDiscountFactor(config.Discount)) {
    due = due * config.Discount;
    c.AllDiscount = config.Discount;
  }
  // The member's factor likewise (stored before the member dialogs refused
  // such a value): the bill is settled at its price and the member order
  // is stored without a discount.
  if (FIsMemberOrder && IsDiscountFactor(FMemberDiscount)) {
    due = due * FMemberDiscount;
  } else {
    c.MemberDiscount = 1;
  }
  due -= c.TotalPreferential;
  if (config.AutodRound) {
    c.PaidUpM = Currency(static_cast<long long>(RoundHalfUp(due.ToDouble())));
  } else if (config.AutoTruncInt) {
    c.PaidUpM = Currency(static_cast<long long>(due.Trunc()));
  } else {
    // A discount can leave parts of a fen: the due is what the label shows
    // and the cashier can take, so that the amount put into the payment
    // field settles the order.
    c.PaidUpM = RoundToFen(due);
  }
  lbDiscountPaidUpM->SetCaption(Money(c.PaidUpM));

  if (FIsUnionCheckout) {
    // What was tendered is the sum of the parts; the change is the split's.
    const Currency paid = FUnion.CashIncome + FUnion.TokenIncome + FUnion.CreditCardIncome + FUnion.MemberCardInCome;
    etCusPayment->SetValue(paid.ToDouble());
    PaymentAmount(etCusPayment, c.CusPayment);
    c.IsUnionCheckout = true;
    c.CashIncome = FUnion.CashIncome;
    c.TokenIncome = FUnion.TokenIncome;
    c.CreditCardIncome = FUnion.CreditCardIncome;
    c.CreditCardID = FUnion.CreditCardID;
    c.MemberCardInCome = FUnion.MemberCardInCome;
    c.OddChange = FUnion.OddChange;
    lbOldChange->SetCaption(Money(c.OddChange));
  } else {
    etCusPayment->SetValue(c.PaidUpM.ToDouble());
    PaymentAmount(etCusPayment, c.CusPayment);
    c.OddChange = c.CusPayment - c.PaidUpM;
    lbOldChange->SetCaption(Money(c.OddChange));
  }
  c.PrintOrder = cbPrintOrder->Checked();
  c.MakeInvoice = cbMakeInvoice->Checked();
}

void TOthCheckOutForm::etCusPaymentChange(TObject*) {
  if (!FIsUnionCheckout) TakeTendered();
}

bool TOthCheckOutForm::TakeTendered() {
  const bool valid = PaymentAmount(etCusPayment, FCheckOut.CusPayment);
  FCheckOut.OddChange = FCheckOut.CusPayment - FCheckOut.PaidUpM;
  // An amount the dialog does not take has no change: the figure would be
  // worked out from an amount held at a limit, or from parts of a fen.
  lbOldChange->SetCaption(valid ? Money(FCheckOut.OddChange) : String());
  return valid;
}

void TOthCheckOutForm::cbPrintOrderClick(TObject*) { FCheckOut.PrintOrder = cbPrintOrder->Checked(); }

void TOthCheckOutForm::cbMakeInvoiceClick(TObject*) { FCheckOut.MakeInvoice = cbMakeInvoice->Checked(); }

// ---------------------------------------------------------------------------
// On account, free, return.

void TOthCheckOutForm::cbGZClick(TObject*) { OptionClick(cbGZ, OrderStateOnAccount); }
void TOthCheckOutForm::cbMFClick(TObject*) { OptionClick(cbMF, OrderStateFree); }
void TOthCheckOutForm::cbTDClick(TObject*) { OptionClick(cbTD, OrderStateReturned); }

TsuiCheckBox* TOthCheckOutForm::CheckedOption() const {
  for (TsuiCheckBox* box : {cbGZ, cbMF, cbTD})
    if (box->Checked()) return box;
  return nullptr;
}

void TOthCheckOutForm::OptionClick(TsuiCheckBox* Box, const String& State) {
  if (FSettled) return;
  if (Box->Checked()) {
    for (TsuiCheckBox* other : {cbGZ, cbMF, cbTD})
      if (other != Box) other->SetEnabled(false);
    etCusPayment->SetValue(0);
    etCusPayment->SetEnabled(false);
    lbDiscountPaidUpM->SetCaption("0.00");
    lbOldChange->SetCaption("0.00");
    FCheckOut.CusPayment = Currency();
    FCheckOut.OddChange = Currency();
    FCheckOut.OrderState = State;
    atUnionCheckout->SetEnabled(false);
  } else {
    for (TsuiCheckBox* other : {cbGZ, cbMF, cbTD})
      if (other != Box) other->SetEnabled(other != cbGZ || !FNoOnAccount);
    etCusPayment->SetEnabled(true);
    atUnionCheckout->SetEnabled(true);
    LoadOrder();
    FocusPayment();
  }
}

// ---------------------------------------------------------------------------
// Settling.

bool TOthCheckOutForm::Settle() {
  if (FSettled) return true;
  TADOConnection* connection = DinDB->ADOMainC;
  connection->BeginTrans();
  bool written = false;
  bool voucherGone = false;
  try {
    written = DinDB->WriteCheckout(FCheckOut);
    // The voucher that pays goes with the order, or neither is stored.
    if (written && FIsUnionCheckout && FUnion.TokenIncome > Currency()) {
      written = UseVoucher(connection, FUnion, FCheckOrderID, FMemberCode, FMemberName);
      voucherGone = !written;
    }
    if (written) {
      connection->CommitTrans();
    } else {
      connection->RollbackTrans();
      DinDB->OpenOrderInfo(FCheckTableName, FCheckOrderID);
    }
  } catch (...) {
    // Nothing of the checkout stays: the head is read back as stored, so a
    // second OK writes it once.
    if (connection->InTransaction()) connection->RollbackTrans();
    TADOQuery* head = DinDB->asOthOrderInfo;
    if (head->State() == dsEdit || head->State() == dsInsert) head->Cancel();
    DinDB->OpenOrderInfo(FCheckTableName, FCheckOrderID);
    throw;
  }
  if (!written) {
    // Taken meanwhile at another counter, or made invalid since OK.
    if (voucherGone) Warn(("代金券[" + FUnion.TokenIncomeID + "]已经使用过或无效，不能结账！").c_str());
    return false;
  }
  FSettled = true;
  // The stored order no longer changes from this dialog.
  for (TsuiCheckBox* box : {cbGZ, cbMF, cbTD}) box->SetEnabled(false);
  etCusPayment->SetEnabled(false);
  atUnionCheckout->SetEnabled(false);
  return true;
}

bool TOthCheckOutForm::SettleOrTell() {
  bool settled = false;
  return WriteOrTellNotBooked(Caption(), [&] { settled = Settle(); }) && settled;
}

void TOthCheckOutForm::Finish() {
  // The order is stored as settled: the dialog ends with OK even when the
  // printing fails with an error, so that the opener never takes it for open.
  try {
    if (cbPrintOrder->Checked()) {
      Tell(kPrinting);
      PrintBill();
    } else {
      Tell(kDone);
    }
  } catch (...) {
    SetModalResult(mrOk);
    throw;
  }
  SetModalResult(mrOk);
}

void TOthCheckOutForm::atOKExecute(TObject*) {
  if (FBusy || ModalResult() == mrOk) return;
  TBusy busy(FBusy);

  if (!FSettled && !FIsUnionCheckout && CheckedOption() == nullptr) {
    // A single payment: what the edit shows is what is tendered.
    if (!TakeTendered()) {
      Warn(BadAmountText);
      FocusPayment();
      return;
    }
    if (FCheckOut.CusPayment < FCheckOut.PaidUpM) {
      Warn(kUnderpaid);
      FocusPayment();
      return;
    }
  }
  if (!Ask(kConfirm)) return;
  if (!SettleOrTell()) return;
  Finish();
}

void TOthCheckOutForm::atUnionCheckoutExecute(TObject*) {
  if (FBusy || FSettled || CheckedOption() != nullptr) return;
  TBusy busy(FBusy);

  std::unique_ptr<TUnionCheckoutForm> split(new TUnionCheckoutForm(this));
  split->SetUIf(FUIf);
  split->SetParentHandle(Handle());
  split->lbPaidUpM->SetCaption(lbDiscountPaidUpM->Caption());
  split->lbPaidUpMbalance->SetCaption(lbDiscountPaidUpM->Caption());
  split->SetUnionDue(FCheckOut.PaidUpM);
  split->lbOrderMeno->SetCaption(lbOrderMeno->Caption());
  split->etMemoInfo->SetText(etMemoInfo->Text());
  if (split->ShowModal() != mrOk) return;
  FIsUnionCheckout = true;
  FUnion = split->UnionInfo();
  split.reset();
  CalcPaidUpM();
  // A split that was not stored leaves the dialog as a single payment.
  auto backToSingle = [this] {
    FIsUnionCheckout = false;
    FUnion = TUnionCheckOutInfo();
    CalcPaidUpM();
  };
  if (!SettleOrTell()) {
    backToSingle();
    return;
  }
  Finish();
}

// ---------------------------------------------------------------------------
// The receipt.

void TOthCheckOutForm::PrintBill() {
  while (!PrintOnce()) {
    if (!AskPrintAgain()) {
      Tell(kNotPrinted);
      return;
    }
  }
}

bool TOthCheckOutForm::PrintOnce() {
  const TSysConfigure_CY& config = DinDB->SysConfigure;
  TZTPrinterIF printer(nullptr);
  printer.OrderID = FCheckOrderID;
  printer.CashierID = FUIf.EMPID;
  printer.ReceivableText = lbAR->Caption();
  printer.DueText = lbDiscountPaidUpM->Caption();
  // The amount tendered as the edit holds it, formatted as money even when
  // the edit still shows the digits as typed.
  printer.TenderedText = Money(FCheckOut.CusPayment);
  printer.ChangeText = lbOldChange->Caption();
  printer.AllowanceText =
      Money(StrToCurrDef(lbAR->Caption(), Currency()) - StrToCurrDef(lbDiscountPaidUpM->Caption(), Currency()));
  printer.MemberCode = FMemberCode;
  printer.MemberName = FMemberName;
  printer.MemberLevel = FMemberLevelName;
  // The receipt names the points that were booked: a member order settled
  // as paid while paid member orders earn points.
  const bool booked = FIsMemberOrder && config.MemberPaySum && FCheckOut.OrderState == OrderStatePaid;
  const int earned = booked ? PointsFor(FCheckOut.PaidUpM, config.PaySumCoef) : 0;
  printer.PointsEarned = earned;
  printer.PointsTotal = FIsMemberOrder ? earned + FMemberPoints : 0;
  printer.Lines = FLinesDataSet ? FLinesDataSet : DinDB->asOthOrderListFind;
  printer.SetConfig(config);
  printer.NoticeWindow = this;
  if (FPrintMode != 1) return printer.PrintReceipt();

  if (FIsMemberOrder) {
    if (DinDB->FindMembers(FMemberCode)) {
      printer.PointsTotal = DinDB->asMemberInfo->FieldByName("CurPaySum")->AsInteger();
    } else {
      printer.PointsEarned = 0;
      printer.PointsTotal = 0;
    }
  }
  TADOQuery* head = DinDB->asOthOrderInfo;
  auto text = [head](const char* name) { return head->Active() ? head->FieldByName(name)->AsString() : String(); };
  return printer.PrintDeliveryReceipt("客户信息:" + text("CustomInfo"), "联系方式:" + text("CustomMob"),
                                      "送餐人:" + text("EMPName") + " " + "送餐时间:" + text("ArriveTime"),
                                      "送餐地址:" + text("MemoInfo"));
}
