// Member-card top-up and refund: reads the member's card, takes the amount,
// books the new balance with its transaction row and log rows as one unit
// of work, and prints the member slip.
#pragma once

#include "UDBEditBaseForm.h"
#include "UTypedNumber.h"
#include "rtl/DateUtils.h"
#include "skin/SUICheckBox.h"
#include "skin/SUIEdit.h"
#include "vcl/StdCtrls.h"

// One top-up or refund on a member card.
struct TCardExchange {
  String MemberCode;
  String MemberName;
  String ExchangeType;  // "充值" or "退款"
  String Mode;          // "CZ" or "TK"
  Currency Amount;      // above 0; a refund is booked negated
  // Set by the booking.
  Currency BalanceBefore;
  Currency BalanceAfter;
  String OrderID;       // mode + "yyMMddhhmmss" + the counter's number
  String ExchangeTime;  // "yyyy-MM-dd hh:mm:ss"
};

enum class TCardBooking { Booked, NoMember, OverBalance, OutOfRange };

// The largest balance or amount a card holds: what the stored money column
// keeps exactly.
inline constexpr Currency MaxCardMoney = MaxExactMoney;

// Reads a typed amount: digits with at most one decimal point and at most
// two decimals (fen), optionally signed; blanks around are ignored. False
// for anything else (letters, several points, more decimals, no digit) and
// for an amount beyond MaxCardMoney.
bool ParseCardAmount(const String& Text, Currency& Amount);

// Books the exchange on `UIf`'s connection at `Moment`: the member's stored
// balance (changed by the database, not from the balance shown), the two
// log rows and the MemberRec row go on file together or not at all. A refund beyond
// the stored balance and a balance beyond MaxCardMoney book nothing.
TCardBooking BookCardExchange(const TUIf& UIf, TCardExchange& Exchange, TDateTime Moment);

class TMemberCZZYForm : public TDBEditBaseForm {
  QUILLA_CLASS(TMemberCZZYForm, TDBEditBaseForm)
 public:
  explicit TMemberCZZYForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiEdit* etMemberCode = nullptr;
  TsuiEdit* etMemberName = nullptr;
  TLabel* lbMemberTypeName = nullptr;
  TsuiNumberEdit* suiCurStoreMoney = nullptr;
  TLabel* Label15 = nullptr;
  TsuiNumberEdit* suiStoreMoney = nullptr;
  TLabel* lb100 = nullptr;
  TLabel* lb200 = nullptr;
  TLabel* lb500 = nullptr;
  TLabel* lb1000 = nullptr;
  TsuiCheckBox* cbPrintOrder = nullptr;
  TsuiButton* btReadCard = nullptr;
  TAction* atReadCard = nullptr;

  void SetExchangeType(const String& Value) { FExchangeType = Value; }
  const String& ExchangeType() const { return FExchangeType; }
  void SetMode(const String& Value) { FMode = Value; }
  const String& Mode() const { return FMode; }
  // The last operation's transaction id and time, and the balance before it.
  const String& OrderID() const { return FOrderID; }
  const String& ExchangeTime() const { return FExchangeTime; }
  const String& OldBalanceText() const { return FOldBalanceText; }

  void FormShow(TObject* Sender);
  void atReadCardExecute(TObject* Sender);
  void atOKExecute(TObject* Sender);
  void lb100Click(TObject* Sender);
  void lb200Click(TObject* Sender);
  void lb500Click(TObject* Sender);
  void lb1000Click(TObject* Sender);

 protected:
  TMemberCZZYForm(TComponent* AOwner, TFormLayer) : TDBEditBaseForm(AOwner, FormLayer) {}

 private:
  bool IsRefund() const { return FMode == "TK"; }
  void PrintSlip(const TCardExchange& Exchange);
  String FExchangeType = "充值";
  String FMode = "CZ";
  // The code of the member the card read found: what is booked.
  String FMemberCode;
  String FOrderID;
  String FExchangeTime;
  String FOldBalanceText;
};
