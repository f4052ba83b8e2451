// A fast-food counter's months of trade written into a copy of the demo
// database, row for row as the program writes them: counter orders paid in
// cash, split between cash, voucher and bank card, by voucher or card alone,
// put on account, given free or returned; member orders with their discount
// and points; take-away orders of members and guests; member-card top-ups
// and refunds; a handover at the close of every day but the last, booking
// the day's card transactions. The generator keeps its own running totals as
// it writes (the sums by hand), so that what the program reads back can be
// compared with them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "rtl/Currency.h"
#include "rtl/DateUtils.h"
#include "rtl/System.h"

// Raised when the generated rows' layout changes: cached databases of an
// older one are built anew.
inline constexpr int ShopYearVersion = 2;

struct TShopYearPlan {
  int Months = 12;             // months of trade ending on LastDay
  int Days = 0;                // when above 0, this many days instead of Months
  TDateTime LastDay = 0;       // the last day of trade; 0 is today
  int OrdersPerDay = 450;      // counter and take-away orders a day
  int CardRowsPerDay = 100;    // member-card top-ups and refunds a day
  int Members = 3000;          // members added to the demo's
};

// What one handover counts, as the handover window works it out: the orders
// closed after the previous handover, the card transactions it books.
struct TShopHandover {
  String Since;  // the previous handover's time, empty before the first
  String ShiftTime;
  Currency CashIncome, TokenIncome, CreditCardIncome, MemberCardInCome, CheckAccount, OnCredit, StoreMoney,
      Refundment, BusinessSum, BusinessSumUp, ShiftSum;
  int CardRows = 0;
};

// One day's orders by the day they were opened.
struct TShopDay {
  String Day;          // yyyy-MM-dd
  Currency Turnover;   // what the settled (结账) orders were due: Sum(PaidUpM)
  int Guests = 0;      // guests of every order opened that day
  int Orders = 0;
};

struct TShopMember {
  String Code;
  Currency StoreMoney, TopUps, Refunds, ConsumeSum;
  int Points = 0;
};

struct TShopYear {
  String FirstDay, LastDay;
  int Orders = 0, Lines = 0, CardRows = 0;
  std::map<String, int> Kinds;              // orders of each kind (see ShopYear.cpp)
  std::map<String, int> States;             // orders in each stored state
  std::vector<TShopDay> Days;
  std::vector<TShopHandover> Handovers;     // the handovers written, in order
  TShopHandover Open;                       // what the next handover would count
  std::vector<TShopMember> Members;         // the members added
  Currency Due;                             // Sum(SumTotal) of every order
};

// Writes the plan's trade into File (a copy of the demo database) in one
// transaction; answers the running totals.
TShopYear WriteShopYear(const std::string& File, const TShopYearPlan& Plan);

// The demo database Stage with Months of trade ending today, built once into
// CacheDir and kept there (named by the months, the day and the generator's
// version) until the demo database is built again; answers the file's path.
// The running totals written beside it (File + ".sums"): each day's orders
// and turnover, and what the next handover counts (Open.BusinessSum).
std::string CachedShopYear(const std::string& Stage, const std::string& CacheDir, int Months);
std::string SumsFile(const std::string& File);
bool ReadShopYearSums(const std::string& File, TShopYear& Year);
