// The records the windows, the data modules and the printer interface hand
// to each other, and the coded words stored in the database. Fields keep
// their order; the reserved ones stay in place because other code fills
// them by position.
#pragma once

#include <vector>

#include "rtl/Currency.h"
#include "rtl/System.h"
#include "rtl/WinTypes.h"

class TADOConnection;

// The options file DataBase/ZTConF.ini; all empty when the file is missing.
struct THVOption {
  String Version;  // key ZTHVV
  String LanguageID;
  String ShopID;
  String FrontID;
  String SIPOrName;
  String DBName;
  String DBUserName;
  String DBUserPWD;
  // Which engine holds the shop's data: "PostgreSQL" names the server of
  // the four keys above; anything else the database file.
  String DBEngine;
};

// The user context every window holds a copy of.
struct TUIf {
  HWND AppHandle = nullptr;
  TADOConnection* Connection = nullptr;  // the one connection, owned by the data module
  String ContextText;
  String EMPID;
  String EMPName;
  String EMPPassword;
  String EditionText;
  String CompanyText;
  String ProductText;
  int SysID = 0;
  String BusinessWord;
  THVOption Option;
};

// The in-memory copy of the one settings row (SysConfigure).
struct TSysConfigure_CY {
  bool IsICMember = false;
  int ReaderIF = 0;  // card reader port; below 0 no reader
  String ReaderType;  // "ZTD100" .. "ZTD104"
  bool MemberPaySum = false;
  int PaySumCoef = 0;
  bool AllowInput = false;
  bool AllowNameFind = false;
  Currency MemberDiscount;
  bool BirthdayPrompt = false;
  int PromptDay = 0;
  bool ShowBirthPrompt = false;
  bool StartupDiscount = false;
  Currency Discount;
  bool StartupCusShow = false;
  int CusShowDev = 0;
  bool TableState3To0 = false;
  int TableState3To0Time = 0;
  bool StartupClientHH = false;
  int ClientHHTypeID = 0;
  String ClientHHTypeName;
  bool AutoTruncInt = false;
  bool AutodRound = false;
  bool AutoBackupDB = false;
  int AutoBackupTime = 0;
  String UpBackupTime;
  bool FreewillDiscount = false;
  bool StartupFrontPrinter = false;
  String PrinterIF;  // front printer port text
  String RepTitle1;
  String RepTitle2;
  String RepTail1;
  String RepTail2;
  int RepSize = 0;
  bool AutoCutPaper = false;
  bool CheckoutPrint = false;
  int PrintNum = 0;
  bool AutoOpenMoneyBox = false;
  bool SoundPromptCheckout = false;
  bool StartupCookroomSys = false;
  bool StartupCookroomPrinter = false;
  String PrinterIFCookroom;  // kitchen printer port text
  String RepTitleCookroom;
  int RepSizeCookroom = 0;
  bool AutoCutPaperCookroom = false;
  int PrintNumCookroom = 0;
  bool AutoAccount = false;
  String AutoAccountTime;  // "HH:mm:ss"
};

// One dish to append to an order.
struct TOrderMenuXHV {
  String TableName;
  String EMPID;
  String EMPName;
  bool Reserved1 = false;  // builders set 0
  WORD TypeID = 0;         // 0 = set menu
  String TypeName;
  String MenuID;
  String MenuName;
  float MenuNum = 0;
  Currency Price;
  String MenuUnit;
  bool Reserved2 = true;  // builders set 1
  String MenuState;       // line state word, "即起" for new lines
  BYTE Reserved3[4] = {};
  Currency OtherPrice;    // market price typed for the line, else 0
  bool Reserved4 = true;  // builders set 1
  int OtherNum = 1;       // portions
  BYTE Reserved5[6] = {};
  String MenuMemo;
};

// An order's total.
struct TSumOrderXHV {
  Currency SumTotal;
  String CountText;  // the item count as "0.00"
  float Count = 0;
};

// The checkout values written by the checkout writer.
struct TOrderCheckOutXHV {
  String TableName6;
  String OrderID;
  String OrderState;  // "结账", "挂账", "免费" or "退单"
  Currency SumTotal;
  String COEMPID;
  String COEMPName;
  String MemberCode;  // "--------" for a walk-in guest
  String MemberName;  // "普通宾客" for a walk-in guest
  bool IsMemberOrder = false;
  Currency MemberDiscount;
  bool IsDiscount = false;
  float Discount = 1.0f;
  bool IsPreferential = false;
  Currency PreferentialPrice;
  Currency TotalPreferential;
  Currency AR;
  Currency PaidUpM;
  Currency CusPayment;
  Currency OddChange;
  bool IsUnionCheckout = false;
  Currency CashIncome;
  Currency TokenIncome;
  Currency CreditCardIncome;
  String CreditCardID;
  Currency MemberCardInCome;
  bool PrintOrder = false;
  bool MakeInvoice = false;
  bool AppendCheckout = false;
  bool StartupDiscount = false;
  Currency AllDiscount;
  String CustomTel;
  String CustomMob;
};

// The split payment of the split-payment dialog.
struct TUnionCheckOutInfo {
  Currency CashIncome;
  Currency TokenIncome;
  // The voucher that pays TokenIncome (its number, trimmed).
  String TokenIncomeID;
  Currency CreditCardIncome;
  Currency OddChange;
  String CreditCardID;
  Currency MemberCardInCome;
};

// What a paid member order adds to the member.
struct TMemberSum {
  String MemberCode;
  int Points = 0;
  Currency PaidUpM;
};

struct TMemberBaseInfo {
  String MemberCode = "--------";
  String MemberName = "普通宾客";
  String MemTypeID = "0";
  String MemTypeName = "普通会员";
};

// One row of PrinterInfo.
struct TPrinterInfo {
  int IFType = 0;
  String IFString;
  short PortID = 0;
  String PrinterName;
  String PrinterType;
  String PrinterOption;  // "前台" front, "后厨" kitchen
  int AreaID = 0;
  int SysID = 0;
  int RepSize = 0;
  String HostName;
  String HostIP;
  short HostPortID = 0;
};

// One member-card transaction.
struct TMemberRec {
  String MemberCode;
  String MemberName;
  String ExchangeDateTime;
  String ChalkItUpDateTime;
  String IsChalkItUp;
  String ExchangeType;
  Currency ExchangeMoney;
  String OrderID;
  String COEMPID;
  String COEMPName;
  int SysID = 0;
};

// The booking of member transactions at shift handover.
struct TMemberRecRecEdit {
  String ChalkItUpDateTime;
  String IsChalkItUp;  // the new word, "已记"
  int SysID = 0;
  int ShiftID = 0;  // the handover (ShiftInfo.AutoID) that books them, if any
};

// The logged-in operator's rights.
struct TUserSysPower {
  String EMPID;
  String Password;
  String PowerInfo;  // one '0' or '1' per right
  int PowerInfoLength = 0;
  std::vector<int> Tags;          // Tag of each defined right, in SysPowerID order
  std::vector<String> PowerNames;  // their PowerName
  int SysID = 0;
  String SystemText;
  bool HasRights = false;
};

// A shift handover as declared; nothing fills or reads it.
struct TUpShiftInfo {
  String Text1;
  String Text2;
  String Text3;
  String Text4;
  String Text5;
};

// Order ids: the prefix followed by the opening moment in this format.
inline const String OrderIDPrefix = "KC";
inline const String OrderIDTimeFormat = "yyMMddHHmmss";

// Order states (OrderInfo.OrderState).
inline const String OrderStateOpen = "消费";
inline const String OrderStateTakeAway = "外卖";
inline const String OrderStateHeld = "挂单";
inline const String OrderStatePaid = "结账";
inline const String OrderStateOnAccount = "挂账";
inline const String OrderStateFree = "免费";
inline const String OrderStateReturned = "退单";

// The walk-in guest.
inline const String WalkInMemberCode = "--------";
inline const String WalkInMemberName = "普通宾客";

// Order-line gift marker (MenuState2).
constexpr int MenuState2Normal = 0;
constexpr int MenuState2Gift = 2;

// Pseudo-tables of this edition (TableName6, SubTableName6).
inline const String TableCashier = "快餐收银";
inline const String TableBar = "快餐吧台";
inline const String TableTakeAway = "快餐外卖";

// Member transactions (MemberRec.ExchangeType, MemberRec.IsChalkItUp).
inline const String ExchangeTopUp = "充值";
inline const String ExchangeRefund = "退款";
inline const String ExchangeDeposit = "押金";
inline const String ExchangeDepositBack = "退押金";
inline const String ExchangeConsume = "消费";
inline const String ChalkItUpNo = "未记";
inline const String ChalkItUpYes = "已记";

// The word of a line-state code; new lines get code 1 ("即起"). Codes
// outside the table give "未知".
void MenuStateName(int code, String& word);
