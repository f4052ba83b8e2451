/*
 * Splits a bill over cash, a voucher and a credit card, and works out the change as the amounts
 * are typed. The edits feed FUnionInfo, from which Paid and ChangeFromCash get their figures, so
 * Calc has to run before either is asked. atOKExecute runs the same calculation again, makes its
 * further checks and then sets mrOk; it writes nothing to the database. Vouchers are handled by
 * two free functions: VoucherRefusal reads the voucher and gives the reason against it, while
 * UseVoucher claims it and records the use.
 */
#include "UUnionCheckoutForm.h"

#include <memory>

#include "UOthCheckOutForm.h"
#include "UDinDB.h"
#include "UShopServer.h"
#include "db/ADODB.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TUnionCheckoutForm,
  Field("Label1", &Self::Label1),
  Field("Label2", &Self::Label2),
  Field("Label3", &Self::Label3),
  Field("Label4", &Self::Label4),
  Field("Label5", &Self::Label5),
  Field("Label6", &Self::Label6),
  Field("Label7", &Self::Label7),
  Field("lbPaidUpM", &Self::lbPaidUpM),
  Field("lbPaidUpMbalance", &Self::lbPaidUpMbalance),
  Field("lbOldChange", &Self::lbOldChange),
  Field("lbReason", &Self::lbReason),
  Field("lbOrderMeno", &Self::lbOrderMeno),
  Field("cbCashIncome", &Self::cbCashIncome),
  Field("cbTokenIncome", &Self::cbTokenIncome),
  Field("cbCreditCardIncome", &Self::cbCreditCardIncome),
  Field("etCashIncome", &Self::etCashIncome),
  Field("etTokenIncome", &Self::etTokenIncome),
  Field("etCreditCardIncome", &Self::etCreditCardIncome),
  Field("lbTokenIncomeID", &Self::lbTokenIncomeID),
  Field("etTokenIncomeID", &Self::etTokenIncomeID),
  Field("etCardID", &Self::etCardID),
  Field("etMemoInfo", &Self::etMemoInfo),
  Field("atExitCac", &Self::atExitCac),
  Method("FormShow", &Self::FormShow),
  Method("cbCashIncomeClick", &Self::cbCashIncomeClick),
  Method("cbTokenIncomeClick", &Self::cbTokenIncomeClick),
  Method("cbCreditCardIncomeClick", &Self::cbCreditCardIncomeClick),
  Method("etIncomeChange", &Self::etIncomeChange),
  Method("etIncomeKeyDown", &Self::etIncomeKeyDown),
  Method("etCashIncomeExit", &Self::etCashIncomeExit),
  Method("etCreditCardIncomeExit", &Self::etCreditCardIncomeExit),
  Method("etCardIDChange", &Self::etCardIDChange),
  Method("etTokenIncomeIDChange", &Self::etTokenIncomeIDChange),
  Method("atExitCacExecute", &Self::atExitCacExecute),
  Method("atOKExecute", &Self::atOKExecute))

namespace {

String Money(const Currency& v) { return FormatCurr("0.00", v); }

void Warn(const char* text) { Application->MessageBox(text, "警告", MB_OK | MB_ICONWARNING); }

void FocusAndSelect(TCustomEdit* Edit) {
  if (Edit->CanFocus()) Edit->SetFocus();
  Edit->SelectAll();
}

// Vouchers valid for use are those marked so and issued by today (the issue
// date is stored as the date alone).
String VoucherUsableWhere() {
  // A date alone sorts before the same date followed by a time, so the end-of-day bound lets in a
  // voucher issued today. The text starts with a space and no joining word, so the caller supplies
  // its own "where" or "and".
  return " TokenIncomeState = " + SqlQuoted("有效") + " and RelDateTime <= " +
         SqlQuoted(DateToStr(Date()) + " 23:59:59");
}

std::unique_ptr<TADOQuery> Voucher(TADOConnection* Connection, const String& ID) {
  std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
  q->SetConnection(Connection);
  q->SQL()->SetText("select * from TakenIncomTable where TokenIncomeID = " + SqlQuoted(ID));
  q->Open();
  return q;
}

}  // namespace

// An empty result means the voucher can be used. The tests run from missing number to wrong
// amount, so the cashier gets the most basic reason first. The amount must match exactly: for a
// face of 50, both 40 and 60 are refused. Nothing is reserved here, so the state can still change
// before UseVoucher.
String VoucherRefusal(TADOConnection* Connection, const String& ID, const Currency& Amount) {
  if (ID.empty()) return "请输入代金券编号！";
  auto v = Voucher(Connection, ID);
  if (v->IsEmpty()) return "代金券[" + ID + "]不存在，不能使用！";
  const String state = v->FieldByName("TokenIncomeState")->AsString();
  if (state == VoucherUsedState) return "代金券[" + ID + "]已经使用过，不能再用！";
  if (state != "有效") return "代金券[" + ID + "]无效，不能使用！";
  if (v->FieldByName("RelDateTime")->AsString() > DateToStr(Date()) + " 23:59:59")
    return "代金券[" + ID + "]还没有发放，不能使用！";
  const Currency face = v->FieldByName("TokenIncome")->AsCurrency();
  if (Amount != face) return "代金券支付金额须等于代金券[" + ID + "]的面值" + Money(face) + "元！";
  return String();
}

bool UseVoucher(TADOConnection* Connection, const TUnionCheckOutInfo& Split, const String& OrderID,
                const String& MemberCode, const String& MemberName) {
  // The update is both test and claim, because its condition repeats that the voucher is still
  // usable. If two counters settle with the same voucher, the first changes one row; the second
  // finds none, gets 0 and returns false without writing a record.
  int taken = 0;
  Connection->Execute("update TakenIncomTable set TokenIncomeState = " + SqlQuoted(VoucherUsedState) +
                          " where TokenIncomeID = " + SqlQuoted(Split.TokenIncomeID) + " and" +
                          VoucherUsableWhere(),
                      taken);
  if (taken != 1) return false;
  std::unique_ptr<TADOQuery> rec(new TADOQuery(nullptr));
  rec->SetConnection(Connection);
  // The condition matches no row: the query is opened just for its columns, so that a record can
  // be inserted.
  rec->SQL()->SetText("select * from TakenIncomTableRec where 1 = 0");
  rec->Open();
  rec->Insert();
  rec->FieldByName("TokenIncomeID")->SetAsString(Split.TokenIncomeID);
  rec->FieldByName("TokenIncome")->SetAsCurrency(Split.TokenIncome);
  rec->FieldByName("MemberCode")->SetAsString(MemberCode);
  rec->FieldByName("MemberName")->SetAsString(MemberName);
  rec->FieldByName("UseDateTime")->SetAsString(FormatDateTime("yyyy-MM-dd HH:mm:ss", ShopNow(Connection)));
  rec->FieldByName("Remarks")->SetAsString("");
  rec->FieldByName("OrderID")->SetAsString(OrderID);
  rec->FieldByName("SysID")->SetAsInteger(7);
  rec->Post();
  return true;
}

void TUnionCheckoutForm::FormShow(TObject* Sender) {
  TDBEditBaseForm::FormShow(Sender);
  // Paid adds this part too, and Calc doesn't refresh it from an edit, so a value left over would
  // count as money received.
  FUnionInfo.MemberCardInCome = Currency();
}

// ---------------------------------------------------------------------------
// The means of payment.

void TUnionCheckoutForm::AmountBoxClick(TsuiCheckBox* Box, TsuiNumberEdit* Edit) {
  if (Box->Checked()) {
    // Enabled before the focus is asked for, as a disabled edit can't take it. Both branches set
    // zero because Calc reads the edits and not the boxes: an amount left under a cleared box
    // would still be counted.
    Edit->SetEnabled(true);
    Edit->SetValue(0);
    FocusAndSelect(Edit);
  } else {
    Edit->SetValue(0);
    Edit->SetEnabled(false);
  }
}

void TUnionCheckoutForm::cbCashIncomeClick(TObject*) { AmountBoxClick(cbCashIncome, etCashIncome); }

void TUnionCheckoutForm::cbTokenIncomeClick(TObject*) {
  // The voucher is named first: its face value is the amount.
  const bool checked = cbTokenIncome->Checked();
  etTokenIncome->SetValue(0);
  etTokenIncome->SetEnabled(checked);
  etTokenIncomeID->SetText("");
  etTokenIncomeID->SetEnabled(checked);
  if (checked) FocusAndSelect(etTokenIncomeID);
}

void TUnionCheckoutForm::etTokenIncomeIDChange(TObject*) {
  FUnionInfo.TokenIncomeID = Trim(etTokenIncomeID->Text());
  if (FUnionInfo.TokenIncomeID.empty()) return;
  auto v = Voucher(DinDB->ADOMainC, FUnionInfo.TokenIncomeID);
  // Only the face value is filled in here; a used or unissued voucher gets it as well and is
  // turned away at OK. An unknown number leaves the amount as it stands, which matters while the
  // number is half typed.
  if (!v->IsEmpty()) etTokenIncome->SetValue(v->FieldByName("TokenIncome")->AsCurrency().ToDouble());
}

void TUnionCheckoutForm::cbCreditCardIncomeClick(TObject*) {
  if (cbCreditCardIncome->Checked()) {
    etCreditCardIncome->SetValue(0);
    etCreditCardIncome->SetEnabled(true);
    etCardID->SetEnabled(true);
    FocusAndSelect(etCreditCardIncome);
  } else {
    etCardID->SetEnabled(false);
    etCardID->SetText("");
    etCreditCardIncome->SetValue(0);
    etCreditCardIncome->SetEnabled(false);
  }
}

// ---------------------------------------------------------------------------
// Recomputing.

void TUnionCheckoutForm::etIncomeChange(TObject*) { Calc(); }

void TUnionCheckoutForm::etIncomeKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_RETURN) Calc();
}

void TUnionCheckoutForm::atExitCacExecute(TObject*) { Calc(); }

void TUnionCheckoutForm::etCashIncomeExit(TObject*) {
  if (btOK->CanFocus()) btOK->SetFocus();
}

void TUnionCheckoutForm::etCreditCardIncomeExit(TObject*) {
  if (etCardID->Enabled()) FocusAndSelect(etCardID);
}

void TUnionCheckoutForm::etCardIDChange(TObject*) { FUnionInfo.CreditCardID = Trim(etCardID->Text()); }

// For a bill of 80, a voucher of 100 and cash of 20 make 120, so the change of 40 exceeds the cash
// and this is false. With cash of 100 alone the change is 20 and it is true.
bool TUnionCheckoutForm::ChangeFromCash() const { return FUnionInfo.OddChange <= FUnionInfo.CashIncome; }

Currency TUnionCheckoutForm::Paid() const {
  return FUnionInfo.CashIncome + FUnionInfo.TokenIncome + FUnionInfo.CreditCardIncome + FUnionInfo.MemberCardInCome;
}

void TUnionCheckoutForm::Calc() {
  // The edits exist once the form is read; changes while reading wait.
  if (!etCashIncome || !etTokenIncome || !etCreditCardIncome || !lbOldChange || !lbPaidUpMbalance || !lbReason) return;
  bool valid = PaymentAmount(etCashIncome, FUnionInfo.CashIncome);
  // PaymentAmount stands on the left of && so that it runs for each edit; with valid first, one
  // bad amount would leave the later fields of FUnionInfo at old values.
  valid = PaymentAmount(etTokenIncome, FUnionInfo.TokenIncome) && valid;
  valid = PaymentAmount(etCreditCardIncome, FUnionInfo.CreditCardIncome) && valid;
  const Currency paid = Paid();
  // Underpayment gives zero change, not a negative one. The balance below keeps its sign: due 80
  // with 100 in cash shows change 20.00 and balance -20.00.
  FUnionInfo.OddChange = FUnionDue >= paid ? Currency() : paid - FUnionDue;
  // An amount the dialog does not take gives no figures: they would be
  // worked out from an amount held at a limit, or from parts of a fen. Nor
  // does change that is more than the cash part: it is never paid (OK
  // refuses it and says why), and a cashier who counts change from the
  // screen must not see it.
  const bool shown = valid && ChangeFromCash();
  lbOldChange->SetCaption(shown ? Money(FUnionInfo.OddChange) : String());
  lbPaidUpMbalance->SetCaption(shown ? Money(FUnionDue - paid) : String());
  // Blank figures say why while the cashier types, as OK would.
  const String reason = !valid ? String(BadAmountText) : !ChangeFromCash() ? String(ChangeOverCashText) : String();
  if (lbReason->Caption() != reason) lbReason->SetCaption(reason);
}

// ---------------------------------------------------------------------------
// OK.

void TUnionCheckoutForm::atOKExecute(TObject*) {
  Calc();
  for (TsuiNumberEdit* edit : {etCashIncome, etTokenIncome, etCreditCardIncome}) {
    Currency amount;
    if (!PaymentAmount(edit, amount)) {
      Warn(BadAmountText);
      FocusAndSelect(edit);
      return;
    }
  }
  // A voucher pays only when it is named, valid and unused, at its face.
  if (cbTokenIncome->Checked() && (FUnionInfo.TokenIncome > Currency() || !FUnionInfo.TokenIncomeID.empty())) {
    const String refusal = VoucherRefusal(DinDB->ADOMainC, FUnionInfo.TokenIncomeID, FUnionInfo.TokenIncome);
    if (!refusal.empty()) {
      Warn(refusal.c_str());
      FocusAndSelect(etTokenIncomeID->Enabled() ? static_cast<TCustomEdit*>(etTokenIncomeID) : etTokenIncome);
      return;
    }
  }
  if (Paid() < FUnionDue) {
    Warn("实际支付金额小于应收金额，不能结账！");
    return;
  }
  // Change is handed back in cash: vouchers and the card are taken at their
  // face value, so an overpayment beyond the cash part would charge the card
  // for more than the bill and pay out cash the drawer never took.
  if (!ChangeFromCash()) {
    Warn(ChangeOverCashText);
    return;
  }
  // A ticked box asks for a card number even when the card amount is zero.
  if (cbCreditCardIncome->Checked() && FUnionInfo.CreditCardID.empty()) {
    Warn("请用输入信用卡卡号！");
    FocusAndSelect(etCardID);
    return;
  }
  // Settling itself is left to the caller, which acts on mrOk. Answering no leaves the dialog open
  // with its amounts as entered.
  if (Application->MessageBox("确定结账吗？", "提示", MB_YESNO | MB_ICONQUESTION) == IDYES) SetModalResult(mrOk);
}
