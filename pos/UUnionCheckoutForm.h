// The split payment dialog: one bill paid with up to three means at once
// (cash, vouchers, credit card with its number). Opened only by the checkout
// dialog, which hands it the amount due and reads the parts back after OK.
#pragma once

#include "UDBEditBaseForm.h"
#include "USharedRecords.h"
#include "skin/SUICheckBox.h"
#include "skin/SUIEdit.h"
#include "vcl/StdCtrls.h"

// The refusal of a split whose change is more than its cash part.
inline const char* const ChangeOverCashText = "找零不能超过现金支付金额(代金券和信用卡不找零)，不能结账！";

class TADOConnection;

// Why the voucher numbered ID cannot pay Amount: none of that number, one
// not valid (无效), used, not issued yet, or one whose face value is not the
// amount. Empty when it can.
String VoucherRefusal(TADOConnection* Connection, const String& ID, const Currency& Amount);
// Records that the voucher of Split pays the order OrderID of the member
// given: the voucher becomes used (one statement that takes it only while
// it is valid, issued and unused, so that two counters never both take it)
// and its use is written with the order. Run inside the order's unit of
// work; false, with nothing written, when the voucher can no longer be used.
bool UseVoucher(TADOConnection* Connection, const TUnionCheckOutInfo& Split, const String& OrderID,
                const String& MemberCode, const String& MemberName);
// What a voucher's state says once it has paid an order.
inline const char* const VoucherUsedState = "已使用";

class TUnionCheckoutForm : public TDBEditBaseForm {
  QUILLA_CLASS(TUnionCheckoutForm, TDBEditBaseForm)
 public:
  explicit TUnionCheckoutForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TLabel* lbPaidUpM = nullptr;
  TLabel* lbPaidUpMbalance = nullptr;
  TLabel* lbOldChange = nullptr;
  // Why the figures are blank, while they are.
  TLabel* lbReason = nullptr;
  TLabel* lbOrderMeno = nullptr;
  TsuiCheckBox* cbCashIncome = nullptr;
  TsuiCheckBox* cbTokenIncome = nullptr;
  TsuiCheckBox* cbCreditCardIncome = nullptr;
  TsuiNumberEdit* etCashIncome = nullptr;
  TsuiNumberEdit* etTokenIncome = nullptr;
  TsuiNumberEdit* etCreditCardIncome = nullptr;
  TLabel* lbTokenIncomeID = nullptr;
  TsuiEdit* etTokenIncomeID = nullptr;
  TsuiEdit* etCardID = nullptr;
  TsuiEdit* etMemoInfo = nullptr;
  TAction* atExitCac = nullptr;

  void SetUnionDue(const Currency& Value) { FUnionDue = Value; }
  const Currency& UnionDue() const { return FUnionDue; }
  // The parts as they stand (read by the opener after OK).
  const TUnionCheckOutInfo& UnionInfo() const { return FUnionInfo; }

  void FormShow(TObject* Sender);
  void cbCashIncomeClick(TObject* Sender);
  void cbTokenIncomeClick(TObject* Sender);
  void cbCreditCardIncomeClick(TObject* Sender);
  void etIncomeChange(TObject* Sender);
  void etIncomeKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void etCashIncomeExit(TObject* Sender);
  void etCreditCardIncomeExit(TObject* Sender);
  void etCardIDChange(TObject* Sender);
  // The voucher numbered: a valid one puts its face value into the amount.
  void etTokenIncomeIDChange(TObject* Sender);
  void atExitCacExecute(TObject* Sender);
  void atOKExecute(TObject* Sender);

 protected:
  TUnionCheckoutForm(TComponent* AOwner, TFormLayer) : TDBEditBaseForm(AOwner, FormLayer) {}

 private:
  // Recomputes the paid sum, the change and what is still to pay.
  void Calc();
  void AmountBoxClick(TsuiCheckBox* Box, TsuiNumberEdit* Edit);
  Currency Paid() const;
  // Change is handed back in cash only: it is no more than the cash part.
  bool ChangeFromCash() const;

  Currency FUnionDue;
  TUnionCheckOutInfo FUnionInfo;
};
