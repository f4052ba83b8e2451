// The checkout dialog: settles one order. It shows the order total, works out
// the amount due (whole-bill and member discounts, whole-yuan rounding),
// takes the amount tendered and shows the change, puts the bill on account,
// makes it free or returns it, or splits the payment; writes the order head
// with the member's points in one transaction and prints the receipt,
// asking to retry while the printer fails.
#pragma once

#include "UDLLBaseForm.h"
#include "USharedRecords.h"
#include "db/DB.h"
#include "skin/SUIButton.h"
#include "skin/SUICheckBox.h"
#include "skin/SUIEdit.h"
#include "vcl/StdCtrls.h"

class TOthCheckOutForm : public TDLLBaseForm {
  QUILLA_CLASS(TOthCheckOutForm, TDLLBaseForm)
 public:
  explicit TOthCheckOutForm(TComponent* AOwner) : TDLLBaseForm(AOwner, FormLayer) { InitForm(); }

  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TLabel* lbOrderID = nullptr;
  TLabel* lbSumARTotal = nullptr;
  TLabel* lbAR = nullptr;
  TLabel* lbDiscountPaidUpM = nullptr;
  TLabel* lbOldChange = nullptr;
  TLabel* lbOrderMeno = nullptr;
  TsuiNumberEdit* etCusPayment = nullptr;
  TsuiEdit* etMemoInfo = nullptr;
  TsuiCheckBox* cbPrintOrder = nullptr;
  TsuiCheckBox* cbMakeInvoice = nullptr;
  TsuiCheckBox* cbGZ = nullptr;
  TsuiCheckBox* cbMF = nullptr;
  TsuiCheckBox* cbTD = nullptr;
  TsuiButton* btOK = nullptr;
  TsuiButton* btClose = nullptr;
  TsuiButton* btUnionCheckout = nullptr;
  TAction* atUnionCheckout = nullptr;
  TAction* atrDiscount = nullptr;
  TAction* atCheckOutModeCtr = nullptr;
  TAction* atCheckPreferential = nullptr;

  // Set by the opener before showing.
  void SetCheckTableName(const String& Value) { FCheckTableName = Value; }
  void SetCheckOrderID(const String& Value) { FCheckOrderID = Value; }
  void SetIsMemberOrder(bool Value) { FIsMemberOrder = Value; }
  void SetCheckMemberCode(const String& Value) { FMemberCode = Value; }
  void SetCheckMemberName(const String& Value) { FMemberName = Value; }
  // A factor held as money, 1 for none.
  void SetCheckMemberDiscount(const Currency& Value) { FMemberDiscount = Value; }
  void SetMemberPoints(int Value) { FMemberPoints = Value; }
  // The points as the member list shows them; an empty text is none.
  void SetMemberPoints(const String& Value) { FMemberPoints = StrToIntDef(Trim(Value), 0); }
  void SetMemberLevelName(const String& Value) { FMemberLevelName = Value; }
  void SetLinesDataSet(TDataSet* Value) { FLinesDataSet = Value; }
  // 0 the receipt, 1 the take-away receipt.
  void SetPrintMode(int Value) { FPrintMode = Value; }
  void SetNoOnAccount(bool Value) { FNoOnAccount = Value; }
  void SetCustomTel(const String& Value) { FCustomTel = Value; }
  void SetCustomMob(const String& Value) { FCustomMob = Value; }

  // What the dialog would write (or wrote): the checkout record.
  const TOrderCheckOutXHV& CheckOut() const { return FCheckOut; }
  // True once the order head was stored as settled by this dialog.
  bool Settled() const { return FSettled; }

  void FormShow(TObject* Sender);
  void etCusPaymentChange(TObject* Sender);
  void cbPrintOrderClick(TObject* Sender);
  void cbMakeInvoiceClick(TObject* Sender);
  void cbGZClick(TObject* Sender);
  void cbMFClick(TObject* Sender);
  void cbTDClick(TObject* Sender);
  void atOKExecute(TObject* Sender);
  void atUnionCheckoutExecute(TObject* Sender);

  // Fills the checkout record and shows the amount due and the change.
  void CalcPaidUpM();

 protected:
  TOthCheckOutForm(TComponent* AOwner, TFormLayer) : TDLLBaseForm(AOwner, FormLayer) {}

 private:
  // Makes an order whose member may not be used now a walk-in guest's;
  // true when it did.
  bool RefuseUnusableMember();
  // Showing step 2: the order's sum, the totals, the amount due, the lines.
  void LoadOrder();
  void FocusPayment();
  // Reads the amount tendered into the record and shows its change (none
  // for an amount the dialog does not take); false for such an amount.
  bool TakeTendered();
  void OptionClick(TsuiCheckBox* Box, const String& State);
  TsuiCheckBox* CheckedOption() const;
  // Writes the head and the member's points as one transaction; false when
  // no head is open. A failure rolls everything back, reloads the head as
  // stored and raises again.
  bool Settle();
  // Settle, with a warning that nothing was booked when the write fails;
  // true once the order is settled.
  bool SettleOrTell();
  // After the write: the success message, the receipt, the OK result.
  void Finish();
  void PrintBill();
  bool PrintOnce();

  String FCheckTableName;
  String FCheckOrderID;
  TSumOrderXHV FSumOrder;
  TOrderCheckOutXHV FCheckOut;
  bool FIsMemberOrder = false;
  String FMemberCode;
  String FMemberName;
  Currency FMemberDiscount = 1;
  int FMemberPoints = 0;
  String FMemberLevelName;
  String FCustomTel;
  String FCustomMob;
  TDataSet* FLinesDataSet = nullptr;
  int FPrintMode = 0;
  bool FNoOnAccount = false;
  bool FIsUnionCheckout = false;
  TUnionCheckOutInfo FUnion;
  bool FSettled = false;
  bool FBusy = false;
};

// The largest amount an amount field takes: 99,999,999.99 yuan.
inline const Currency MaxPaymentAmount = Currency::FromRaw(999999999900LL);
// The message for an amount that is negative, above that or has parts of a fen.
inline const char* const BadAmountText = "金额无效，请输入0至99999999.99之间的金额(最多两位小数)！";
// The amount of a number edit as money, and whether it is one the dialogs
// accept (0 .. MaxPaymentAmount in whole fen). An empty text is 0; an amount far out of
// range reads as the nearest limit, never raises.
bool PaymentAmount(TsuiNumberEdit* Edit, Currency& Amount);
