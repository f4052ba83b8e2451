// The shift handover end to end on a copy of the built database: orders and
// member-card transactions stored, the window driven by injected keys, then
// every figure it shows and stores compared with sums worked out here from
// the stored rows, the booking of the member transactions, the history list
// and its printout.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "FmRepShiftRecList.h"
#include "FmShiftInfo.h"
#include "FmShiftInfoBrowse.h"
#include "IdleScript.h"
#include "../PrintServer.h"
#include "print/Printers.h"
#include "PosTestSupport.h"
#include "TestEngine.h"
#include "StatementPlans.h"
#include "report/ReportPreview.h"
#include "UOthCheckOutForm.h"
#include "UTypedNumber.h"
#include "vcl/Clipbrd.h"
#include "rtl/DateUtils.h"
#include "db/JetSql.h"
#include "db/SqliteEngine.h"
#include "rtl/SysUtils.h"
#include "win/Simulate.h"

namespace fs = std::filesystem;

namespace {

Currency M(const char* text) { return StrToCurr(text); }

// The sums of the stored rows, added up row by row.
struct Expected {
  Currency Cash, Token, Credit, MemberCard, CheckAccount, OnCredit, Store, Refund, Book;
};

}  // namespace

class ShiftHandoverTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    Exec("delete from ShiftInfo");
  }
  void TearDown() override {
    Close();
    PosTest::TearDown();
  }

  void Open() {
    Close();
    Boxes().clear();
    Form = new TShiftInfoForm(nullptr);
    Form->SetUIf(MakeUIf());
    Form->Show();
    Pump(10);
  }
  void Close() {
    if (!Form) return;
    Form->Close();
    Pump();
    delete Form;
    Form = nullptr;
  }
  // A previous handover at `time` leaving `shiftSum` in the drawer.
  void PreviousShift(const String& time, const char* shiftSum) {
    auto q = Query("select * from ShiftInfo");
    q->Insert();
    q->FieldByName("ShiftTime")->SetAsString(time);
    q->FieldByName("EMPID_Cur")->SetAsString("Admin");
    q->FieldByName("ShiftSum")->SetAsCurrency(M(shiftSum));
    q->FieldByName("MemberCardInCome")->SetAsCurrency(M("-5"));
    q->Post();
  }
  // A stored order head.
  void Head(const String& id, const String& state, const String& end, const char* cash, const char* member = "0",
            const char* total = "0") {
    auto q = Query("select * from OrderInfo where 1 = 0");
    q->Insert();
    q->FieldByName("AreaID")->SetAsInteger(0);  // a part of the key, as the counter stores it
    q->FieldByName("OrderID")->SetAsString(id);
    q->FieldByName("TableName6")->SetAsString(TableCashier);
    q->FieldByName("OrderState")->SetAsString(state);
    q->FieldByName("EndDatetime")->SetAsString(end);
    q->FieldByName("CashIncome")->SetAsCurrency(M(cash));
    q->FieldByName("MemberCardInCome")->SetAsCurrency(M(member));
    q->FieldByName("SumTotal")->SetAsCurrency(M(total));
    q->Post();
  }
  void MemberRec(const String& type, const char* money, const String& booked = "未记") {
    auto q = Query("select * from MemberRec where 1 = 0");
    q->Insert();
    q->FieldByName("MemberCode")->SetAsString("13800001");
    q->FieldByName("ExchangeType")->SetAsString(type);
    q->FieldByName("ExchangeMoney")->SetAsCurrency(M(money));
    q->FieldByName("IsChalkItUp")->SetAsString(booked);
    q->FieldByName("SysID")->SetAsInteger(7);
    q->Post();
  }
  // What the handover must show, added up here from the stored rows.
  Expected FromRows(const String& since) {
    Expected e;
    auto money = [](TDataSet* q, const char* f) { return q->FieldByName(f)->IsNull() ? Currency() : q->FieldByName(f)->AsCurrency(); };
    auto heads = Query("select * from OrderInfo");
    for (heads->First(); !heads->Eof(); heads->Next()) {
      if (!since.empty() && !(heads->FieldByName("EndDatetime")->AsString() > since)) continue;
      const String state = heads->FieldByName("OrderState")->AsString();
      if (state == "结账") {
        e.Cash += money(heads.get(), "CashIncome");
        e.Token += money(heads.get(), "TokenIncome");
        e.Credit += money(heads.get(), "CreditCardIncome");
        e.MemberCard += money(heads.get(), "MemberCardInCome");
        e.CheckAccount += money(heads.get(), "TotalPreferential");
      } else if (state == "挂账") {
        // What the bill owes: its due as settled, or its total when none
        // was stored.
        e.OnCredit += money(heads.get(), heads->FieldByName("PaidUpM")->IsNull() ? "SumTotal" : "PaidUpM");
      }
    }
    auto recs = Query("select * from MemberRec where IsChalkItUp = '未记'");
    for (recs->First(); !recs->Eof(); recs->Next()) {
      const String type = recs->FieldByName("ExchangeType")->AsString();
      const Currency m = money(recs.get(), "ExchangeMoney");
      if (type == "充值") e.Store += m;
      if (type == "退款") e.Refund += m;
      if (type == "押金" || type == "退押金") e.Book += m;
    }
    return e;
  }
  void ExpectFigures(const Expected& e, const Currency& carried) {
    const TShiftFigures& f = Form->Figures();
    EXPECT_EQ(f.CashIncome, e.Cash);
    EXPECT_EQ(f.TokenIncome, e.Token);
    EXPECT_EQ(f.CreditCardIncome, e.Credit);
    EXPECT_EQ(f.MemberCardInCome, -e.MemberCard);
    EXPECT_EQ(f.CheckAccount, e.CheckAccount);
    EXPECT_EQ(f.OnCredit, e.OnCredit);
    EXPECT_EQ(f.StoreMoney, e.Store);
    EXPECT_EQ(f.Refundment, e.Refund);
    EXPECT_EQ(f.BookMoney, e.Book);
    EXPECT_EQ(f.BusinessSum, carried + e.Cash + e.Book + e.Token + e.Credit + e.Store - e.MemberCard + e.Refund);
    // What the operator reads.
    EXPECT_EQ(Form->etCashIncome->Text(), FormatCurr("0.00", e.Cash));
    EXPECT_EQ(Form->etBusinessSum->Text(), FormatCurr("0.00", f.BusinessSum));
    EXPECT_EQ(Form->etMemberCardInCome->Text(), FormatCurr("0.00", -e.MemberCard));
    EXPECT_EQ(Form->etRefundment->Text(), FormatCurr("0.00", e.Refund));
  }
  String NextPassword() {
    return Scalar("select Password from Employee where EMPID = '" + Form->frEmpInfoList->EmpID() + "'").AsString();
  }
  // Types an amount into a number edit as a cashier does.
  void TypeAmount(TWinControl* Edit, const String& Amount) {
    Edit->SetFocus();
    Pump();
    ClearFocusedEdit();
    Type(Amount);
    Pump();
  }
  // F5 with the next operator's password typed, Enter on the message.
  void HandOver(const String& Password) {
    Form->etPassword->SetFocus();
    Pump();
    Type(Password);
    Press(VK_F5);
    Press(VK_RETURN);
    Pump(10);
  }
  // Types the amounts handed up and left, Enter, checks the handover amount
  // shown, hands over, and checks the three amounts stored as shown.
  void HandOverAmounts(const char* Up, const char* Down, const char* Shown) {
    Boxes().clear();
    TypeAmount(Form->etBusinessSumUp, Up);
    TypeAmount(Form->etBusinessSumDown, Down);
    Press(VK_RETURN);
    Pump();
    EXPECT_EQ(Form->etShiftSum->Text(), Shown);
    Form->etPassword->SetFocus();
    Pump();
    ClearFocusedEdit();
    HandOver(NextPassword());
    ASSERT_EQ(Form->ModalResult(), mrOk) << testing::PrintToString(BoxTexts());
    auto row = Query("select * from ShiftInfo order by AutoID desc");
    EXPECT_EQ(row->FieldByName("BusinessSumUp")->AsCurrency(), M(Up));
    EXPECT_EQ(row->FieldByName("BusinessSumDown")->AsCurrency(), M(Down));
    EXPECT_EQ(row->FieldByName("ShiftSum")->AsCurrency(), M(Shown));
  }
  std::vector<String> BoxTexts() const {
    std::vector<String> out;
    for (const TShownBox& b : Boxes()) out.push_back(b.Caption + "|" + b.Text);
    return out;
  }

  TShiftInfoForm* Form = nullptr;
};

TEST_F(ShiftHandoverTest, FirstHandoverCountsEveryOrderAndBooksTheMemberRecords) {
  MemberRec("充值", "200");
  MemberRec("退款", "-50");
  MemberRec("押金", "30");
  MemberRec("退押金", "-10");
  Open();
  EXPECT_EQ(Form->LastShiftTime(), "");
  EXPECT_EQ(Form->etUpShiftTime->Text(), "");
  EXPECT_EQ(Form->etUpBusinessSumDown->Text(), "0.00");
  ExpectFigures(FromRows(""), Currency());
  SaveWindowPng(Form, "shift_handover_current");
  const TShiftFigures f = Form->Figures();

  HandOver(NextPassword());
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|交班成功,现在由接班员工操作!"});
  EXPECT_EQ(Form->ModalResult(), mrOk);
  auto row = Query("select * from ShiftInfo");
  ASSERT_EQ(row->RecordCount(), 1);
  EXPECT_EQ(row->FieldByName("CashIncome")->AsCurrency(), f.CashIncome);
  EXPECT_EQ(row->FieldByName("MemberCardInCome")->AsCurrency(), f.MemberCardInCome);
  EXPECT_EQ(row->FieldByName("BusinessSum")->AsCurrency(), f.BusinessSum);
  EXPECT_EQ(row->FieldByName("ShiftSum")->AsCurrency(), f.BusinessSum);
  EXPECT_EQ(row->FieldByName("StoreMoney")->AsCurrency(), M("200"));
  EXPECT_EQ(row->FieldByName("Refundment")->AsCurrency(), M("-50"));
  EXPECT_EQ(row->FieldByName("BookMoney")->AsCurrency(), M("20"));
  EXPECT_EQ(row->FieldByName("EMPID_Cur")->AsString(), "Admin");
  EXPECT_EQ(row->FieldByName("EMPID_Next")->AsString(), Form->frEmpInfoList->EmpID());
  // The member transactions are booked, with the empty time of no handover.
  EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '未记'"), 0);
  EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '已记' and ChalkItUpDateTime = ''") +
                Count("MemberRec", "IsChalkItUp = '已记' and ChalkItUpDateTime is null"),
            Count("MemberRec"));
}

// The handover finds the orders since the previous one and the member
// transactions not yet booked through indexes, opening and confirming,
// without reading every order or transaction of the file.
TEST_F(ShiftHandoverTest, TheHandoverReadsOnlyWhatItCountsAndBooks) {
  PreviousShift("2026-12-12 12:00:00", "0");
  Head("KC261212000000", "结账", "2026-12-12 12:00:01", "10");
  MemberRec("充值", "200");
  TStatementLog log(Db->ADOMainC);
  Open();
  EXPECT_EQ(Form->Figures().CashIncome, M("10"));
  HandOver(NextPassword());
  ASSERT_EQ(Form->ModalResult(), mrOk) << testing::PrintToString(BoxTexts());
  EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '未记'"), 0);
  if (!log.Traced()) return;  // the reads checked are the file engine's
  EXPECT_GE(log.Reading("OrderInfo").size(), 2u);
  EXPECT_GE(log.Reading("MemberRec").size(), 5u);
  EXPECT_EQ(log.Scans("OrderInfo"), std::vector<String>{});
  EXPECT_EQ(log.Scans("MemberRec"), std::vector<String>{});
}

TEST_F(ShiftHandoverTest, OrdersAreCountedStrictlyAfterThePreviousHandover) {
  Exec("delete from OrderInfo");
  Exec("delete from MemberRec");
  PreviousShift("2026-12-12 12:00:00", "0");
  struct Case {
    const char* end;
    const char* cash;
    bool counted;
  };
  const Case cases[] = {{"2026-12-12 11:59:59", "1", false},
                        {"2026-12-12 12:00:00", "10", false},  // same second as the handover
                        {"2026-12-12 12:00:01", "100", true},
                        {"2026-12-13 08:00:00", "1000", true}};
  int n = 0;
  for (const Case& c : cases) Head("KC26121200000" + std::to_string(n++), "结账", c.end, c.cash);
  Head("KC261212000100", "挂账", "2026-12-12 12:30:00", "0", "0", "66.5");
  Head("KC261212000101", "挂账", "2026-12-12 11:30:00", "0", "0", "99");
  Open();
  EXPECT_EQ(Form->LastShiftTime(), "2026-12-12 12:00:00");
  EXPECT_EQ(Form->Figures().CashIncome, M("1100"));
  EXPECT_EQ(Form->Figures().OnCredit, M("66.5"));
  ExpectFigures(FromRows("2026-12-12 12:00:00"), Currency());
  // The previous row's member-card figure is read back positive.
  EXPECT_EQ(Form->LastShift().MemberCardInCome, M("5"));
}

TEST_F(ShiftHandoverTest, RefundsAndMemberCardPaymentsLowerTheBusinessSum) {
  Exec("delete from OrderInfo");
  Exec("delete from MemberRec");
  PreviousShift("2026-12-12 12:00:00", "500");
  Open();
  const Currency before = Form->Figures().BusinessSum;
  EXPECT_EQ(before, M("500"));
  Close();
  MemberRec("退款", "-50");
  Head("KC261212130000", "结账", "2026-12-12 13:00:00", "0", "30");
  Open();
  EXPECT_EQ(Form->Figures().BusinessSum, before - M("80"));
  EXPECT_EQ(Form->etRefundment->Text(), "-50.00");
  EXPECT_EQ(Form->etMemberCardInCome->Text(), "-30.00");
}

TEST_F(ShiftHandoverTest, HandedUpIsCheckedAndTheRestIsCarriedOver) {
  Exec("delete from OrderInfo");
  Exec("delete from MemberRec");
  PreviousShift("2026-12-12 12:00:00", "1000");
  Open();
  ASSERT_EQ(Form->Figures().BusinessSum, M("1000"));
  struct Case {
    const char* up;
    bool accepted;
  };
  const Case cases[] = {{"1000", true}, {"1000.01", false}, {"999.99", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.up);
    Boxes().clear();
    TypeAmount(Form->etBusinessSumUp, c.up);
    Press(VK_RETURN);
    Press(VK_RETURN);  // waits for the message box, if one comes
    Pump(10);
    if (c.accepted) {
      EXPECT_EQ(Form->Figures().BusinessSumUp, M(c.up));
    } else {
      EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|上交营业款不能大于营业款总额!"});
      EXPECT_EQ(Form->etBusinessSumUp->Text(), "0.00");
    }
  }
  // Amounts typed and confirmed with F5 at once are kept: 1000 - 800 + 200.
  Boxes().clear();
  TypeAmount(Form->etBusinessSumUp, "800");
  Form->etBusinessSumDown->SetFocus();
  Pump();
  ClearFocusedEdit();
  Type("200");
  Pump();
  HandOver(NextPassword());
  ASSERT_EQ(Form->ModalResult(), mrOk);
  auto row = Query("select * from ShiftInfo order by AutoID desc");
  EXPECT_EQ(row->FieldByName("BusinessSumUp")->AsCurrency(), M("800"));
  EXPECT_EQ(row->FieldByName("BusinessSumDown")->AsCurrency(), M("200"));
  EXPECT_EQ(row->FieldByName("ShiftSum")->AsCurrency(), M("400"));
  // The next shift starts with 400 in the drawer.
  Open();
  EXPECT_EQ(Form->etUpBusinessSumDown->Text(), "400.00");
  EXPECT_EQ(Form->Figures().BusinessSum, M("400"));

  // Typed over the sum and confirmed with F5: refused, nothing stored.
  const int rows = Count("ShiftInfo");
  Form->etPassword->SetFocus();
  Type(NextPassword());
  Pump();
  TypeAmount(Form->etBusinessSumUp, "400.01");
  Boxes().clear();
  Press(VK_F5);
  Press(VK_RETURN);
  Pump(10);
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|上交营业款不能大于营业款总额!"});
  EXPECT_EQ(Count("ShiftInfo"), rows);
}

TEST_F(ShiftHandoverTest, WrongPasswordOrCancelWritesNothing) {
  MemberRec("充值", "200");
  Open();
  HandOver(NextPassword() + "x");
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|接班员工密码错误!"});
  EXPECT_NE(Form->ModalResult(), mrOk);
  Close();
  EXPECT_EQ(Count("ShiftInfo"), 0);
  EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '未记'"), 1);
  Open();
  Press(VK_F4);
  Pump(10);
  Close();
  EXPECT_EQ(Count("ShiftInfo"), 0);
}

// Another counter's handover, orders and card transactions on one database:
// this counter (01; rows without a counter's number are its own) counts,
// books and carries only its own.
TEST_F(ShiftHandoverTest, ACounterHandsOverOnlyItsOwnOrdersCardTransactionsAndDrawer) {
  Exec("delete from OrderInfo");
  Exec("delete from MemberRec");
  PreviousShift("2026-12-12 12:00:00", "100");
  PreviousShift("2026-12-12 12:10:00", "900");
  Exec("update ShiftInfo set FrontID = '02' where ShiftTime = '2026-12-12 12:10:00'");
  Head("KC261212123000", "结账", "2026-12-12 12:30:00", "10");
  Head("KC26121212300002", "结账", "2026-12-12 12:30:00", "1000");
  Exec("update OrderInfo set FrontID = '02' where OrderID = 'KC26121212300002'");
  MemberRec("充值", "200");
  MemberRec("充值", "5000");
  Exec("update MemberRec set FrontID = '02' where ExchangeMoney = 5000");
  Open();
  EXPECT_EQ(Form->LastShiftTime(), "2026-12-12 12:00:00");
  EXPECT_EQ(Form->Figures().CashIncome, M("10"));
  EXPECT_EQ(Form->Figures().StoreMoney, M("200"));
  EXPECT_EQ(Form->Figures().BusinessSum, M("100") + M("10") + M("200"));
  HandOver(NextPassword());
  ASSERT_EQ(Form->ModalResult(), mrOk) << testing::PrintToString(BoxTexts());
  EXPECT_EQ(Count("ShiftInfo", "FrontID = '01' and CashIncome = 10 and StoreMoney = 200"), 1);
  // The other counter's top-up waits for its own handover.
  EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '未记'"), 1);
  EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '未记' and FrontID = '02'"), 1);
}

// A sale closed in the second of a handover, after it, is counted by the
// next handover; one the handover counted in its second is not counted
// again.
TEST_F(ShiftHandoverTest, AnOrderClosedInTheHandoversSecondIsCountedOnce) {
  Exec("delete from OrderInfo");
  Exec("delete from MemberRec");
  Head("KC261212120000", "结账", "2026-12-12 12:00:00", "10");
  Open();
  ASSERT_EQ(Form->Figures().CashIncome, M("10"));
  HandOver(NextPassword());
  ASSERT_EQ(Form->ModalResult(), mrOk) << testing::PrintToString(BoxTexts());
  Close();
  const String second = Scalar("select ShiftTime from ShiftInfo").AsString();
  Exec("update OrderInfo set EndDatetime = " + SqlQuoted(second));  // counted in the handover's second
  Head("KC261212120100", "结账", second, "100");                     // closed after it, in that second
  Open();
  EXPECT_EQ(Form->LastShiftTime(), second);
  EXPECT_EQ(Form->Figures().CashIncome, M("100"));
}

// A top-up booked at this counter after the handover window read its
// figures (by another window of the counter): the handover is refused with
// nothing stored or booked, the window shows the figures anew, and the
// next try books the top-up in the handover that counts it.
TEST_F(ShiftHandoverTest, ATopUpAfterTheFiguresWereReadIsNeitherLostNorBookedUncounted) {
  Exec("delete from OrderInfo");
  Exec("delete from MemberRec");
  MemberRec("充值", "200");
  Open();
  ASSERT_EQ(Form->Figures().StoreMoney, M("200"));
  MemberRec("充值", "50");
  HandOver(NextPassword());
  EXPECT_EQ(BoxTexts(), std::vector<String>{String("警告|") + NotBookedText + ShiftTakingsChangedText});
  EXPECT_NE(Form->ModalResult(), mrOk);
  EXPECT_EQ(Count("ShiftInfo"), 0);
  EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '未记'"), 2);
  EXPECT_EQ(Form->Figures().StoreMoney, M("250"));
  EXPECT_EQ(Form->etStoreMoney->Text(), "250.00");
  Boxes().clear();
  Form->etPassword->SetFocus();
  Pump();
  ClearFocusedEdit();
  HandOver(NextPassword());
  ASSERT_EQ(Form->ModalResult(), mrOk) << testing::PrintToString(BoxTexts());
  EXPECT_EQ(Count("ShiftInfo", "StoreMoney = 250"), 1);
  EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '未记'"), 0);
}

// The history page shows each handover's counter and, with a counter
// chosen by the arrow keys, only its handovers; one stored without a
// counter's number is counter 01's.
TEST_F(ShiftHandoverTest, TheHistoryListsTheHandoversOfTheCounterChosen) {
  const String today = FormatDateTime("yyyy-mm-dd", Date());
  PreviousShift(today + " 09:00:00", "1");
  PreviousShift(today + " 10:00:00", "2");
  Exec("update ShiftInfo set FrontID = '02' where ShiftTime = " + SqlQuoted(today + " 10:00:00"));
  struct Choice {
    const char* Counter;
    std::vector<String> Shown;  // time and counter of each handover listed
  };
  const Choice choices[] = {{"所有机号", {today + " 09:00:00|", today + " 10:00:00|02"}},
                            {"01", {today + " 09:00:00|"}},
                            {"02", {today + " 10:00:00|02"}}};
  Open();
  Form->pgShift->SetActivePageIndex(1);
  Pump(3);
  TADOQuery* list = Db->asShiftInfoFind;
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.Counter);
    EXPECT_EQ(Form->cbFrontIDF->Text(), c.Counter);
    Press(VK_F1);
    Pump(5);
    std::vector<String> shown;
    for (list->First(); !list->Eof(); list->Next())
      shown.push_back(list->FieldByName("ShiftTime")->AsString() + "|" + list->FieldByName("FrontID")->AsString());
    EXPECT_EQ(shown, c.Shown);
    Form->cbFrontIDF->SetFocus();
    Press(VK_DOWN);
    Pump();
  }
}

TEST_F(ShiftHandoverTest, ADayOfOrdersSettledAtTheCheckoutHandsOverToTheFen) {
  Exec("delete from OrderInfo");
  Exec("delete from MemberRec");
  Exec("update SysConfigure set StartupDiscount = 0, Discount = 1, AutodRound = 0, AutoTruncInt = 0");
  Db->LoadSysConfigure();
  PreviousShift(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now() - 1), "123.45");
  StoreVoucher("40", "40");  // the voucher the keys name
  struct Sale {
    const char* total;
    const char* keys;  // F5 F9 SP TAB STAB Y RET, anything else typed
    bool member;
  };
  const Sale day[] = {
      {"57.80", "100 F5 Y RET", false},                                             // cash with change
      {"100.00", "F9 SP 60 TAB STAB STAB STAB SP 40 F5 Y RET", false},              // cash and voucher
      {"100.00", "F9 SP 30 TAB STAB STAB SP 70 TAB 6222020200112233 F5 Y RET", false},  // cash and card
      {"88.88", "TAB TAB TAB TAB SP F5 Y RET", true},                               // on account
      {"12.34", "TAB TAB TAB TAB TAB SP F5 Y RET", true},                           // free
  };
  int n = 0;
  for (const Sale& s : day) {
    SCOPED_TRACE(s.keys);
    ++n;
    SettleByKeys(M(s.total), s.keys, s.member, Now() - 0.5 + n / 1440.0);
    ASSERT_FALSE(HasFatalFailure());
  }
  // A member-card payment and member transactions of the day.
  Head("KC261212190000", "结账", FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()), "0", "30");
  MemberRec("充值", "200");
  MemberRec("退款", "-50");
  ASSERT_EQ(Count("OrderInfo", "OrderState = '结账'"), 4);

  Open();
  const Expected e = FromRows(Form->LastShiftTime());
  ExpectFigures(e, M("123.45"));
  // Cash is what stayed in the drawer: 57.80 + 60 + 30.
  EXPECT_EQ(e.Cash, M("147.80"));
  EXPECT_EQ(e.Token, M("40"));
  EXPECT_EQ(e.Credit, M("70"));
  EXPECT_EQ(e.OnCredit, M("88.88"));
  EXPECT_EQ(Form->Figures().BusinessSum, M("123.45") + M("147.80") + M("40") + M("70") + M("200") - M("30") - M("50"));
  HandOver(NextPassword());
  ASSERT_EQ(Form->ModalResult(), mrOk);
  auto row = Query("select * from ShiftInfo order by AutoID desc");
  EXPECT_EQ(row->FieldByName("BusinessSum")->AsCurrency(), Form->Figures().BusinessSum);
  EXPECT_EQ(row->FieldByName("CashIncome")->AsCurrency(), e.Cash);
  EXPECT_EQ(row->FieldByName("OnCredit")->AsCurrency(), e.OnCredit);
}

// A member bill of 34.00 at the member's 0.9 with whole-yuan rounding, put
// on account at the checkout, owes 31.00 (30.60 rounded): the handover's
// on-account figure is what the bills owe, not their totals before the
// discount.
TEST_F(ShiftHandoverTest, TheOnAccountFigureIsWhatTheBillsOwe) {
  Exec("delete from OrderInfo");
  Exec("delete from MemberRec");
  Exec("update SysConfigure set StartupDiscount = 0, Discount = 1, AutodRound = 1, AutoTruncInt = 0");
  Db->LoadSysConfigure();
  PreviousShift(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now() - 1), "0");
  // 挂账 (four Tabs from the amount), OK, yes.
  SettleByKeys(M("34"), "TAB TAB TAB TAB SP F5 Y RET", true, Now() - 0.1, M("0.9"));
  ASSERT_EQ(Count("OrderInfo", "OrderState = '挂账'"), 1);
  Open();
  EXPECT_EQ(Form->etOnCredit->Text(), "31.00");
  HandOver(NextPassword());
  ASSERT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Query("select * from ShiftInfo order by AutoID desc")->FieldByName("OnCredit")->AsCurrency(), M("31"));
}

// What the handover stores, column by column: a top-up booked by the
// previous handover is not counted again, and voucher, card and cash income
// each go into their own column.
TEST_F(ShiftHandoverTest, EachIncomeIsStoredInItsOwnColumnAndBookedTopUpsAreLeftOut) {
  Exec("delete from OrderInfo");
  Exec("delete from MemberRec");
  PreviousShift("2026-12-12 12:00:00", "0");
  MemberRec("充值", "200", "已记");
  MemberRec("充值", "50");
  Head("KC261212130000", "结账", "2026-12-12 13:00:00", "10");
  Exec("update OrderInfo set TokenIncome = 40, CreditCardIncome = 70 where OrderID = 'KC261212130000'");
  Open();
  EXPECT_EQ(Form->etStoreMoney->Text(), "50.00");
  EXPECT_EQ(Form->etBusinessSum->Text(), "170.00");
  HandOver(NextPassword());
  ASSERT_EQ(Form->ModalResult(), mrOk);
  auto row = Query("select * from ShiftInfo order by AutoID desc");
  struct Column {
    const char* name;
    const char* money;
  };
  const Column stored[] = {{"StoreMoney", "50"},     {"TokenIncome", "40"}, {"CreditCardIncome", "70"},
                           {"CashIncome", "10"},     {"BusinessSum", "170"}, {"ShiftSum", "170"}};
  for (const Column& c : stored) EXPECT_EQ(row->FieldByName(c.name)->AsCurrency(), M(c.money)) << c.name;
  EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '未记'"), 0);
}

// Typed amounts count digit for digit: 99999999999999 left in the drawer
// over a business sum of 1314.01 is 100000000001313.01. The file would not
// keep that amount to the fen, so F5 refuses it and stores nothing; an
// amount it keeps is stored as typed.
TEST_F(ShiftHandoverTest, TypedAmountsCountDigitForDigit) {
  Exec("delete from OrderInfo");
  Exec("delete from MemberRec");
  PreviousShift("2026-12-12 12:00:00", "1314.01");
  Open();
  ASSERT_EQ(Form->Figures().BusinessSum, M("1314.01"));
  TypeAmount(Form->etBusinessSumDown, "99999999999999");
  Press(VK_RETURN);
  Pump();
  EXPECT_EQ(Form->etShiftSum->Text(), "100000000001313.01") ;
  EXPECT_EQ(Form->Figures().ShiftSum, M("100000000001313.01"));
  HandOver(NextPassword());
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|金额超出允许范围，操作失败！"});
  EXPECT_NE(Form->ModalResult(), mrOk);
  EXPECT_EQ(Count("ShiftInfo"), 1);

  HandOverAmounts("1314.01", "0.1", "0.10");
}

// An amount with a third decimal, typed or pasted into 上交营业款 or 下放营业款
// and confirmed with Enter or F5, is refused as the top-up refuses it: the
// message, the field back at 0.00 and focused, nothing stored. Amounts of
// two decimals are stored as typed, and the next shift carries what it shows.
TEST_F(ShiftHandoverTest, AmountsHaveAtMostTwoDecimals) {
  Exec("delete from OrderInfo");
  Exec("delete from MemberRec");
  PreviousShift("2026-12-12 12:00:00", "260");
  Open();
  struct Case {
    bool Down;  // 下放营业款, else 上交营业款
    const char* Typed;
    bool Pasted;
    bool ByF5;  // confirmed with F5, else with Enter
  } cases[] = {{false, "17.555", false, false}, {false, "17.555", true, false}, {false, "17.555", false, true},
               {true, "0.125", false, false},   {true, "0.125", true, true},    {false, "0.0001", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.Typed) + (c.Down ? " down" : " up") + (c.Pasted ? " pasted" : "") + (c.ByF5 ? " F5" : ""));
    TsuiNumberEdit* edit = c.Down ? Form->etBusinessSumDown : Form->etBusinessSumUp;
    if (c.ByF5) {
      // The password first: leaving the amount counts it.
      Form->etPassword->SetFocus();
      Pump();
      ClearFocusedEdit();
      Type(NextPassword());
      Pump();
    }
    if (c.Pasted) {
      Clipboard()->SetAsText(c.Typed);
      edit->SetFocus();
      Pump();
      edit->SelectAll();
      Press('V', SIM_CONTROL);
      Pump();
    } else {
      TypeAmount(edit, c.Typed);
    }
    ASSERT_EQ(edit->Text(), c.Typed);
    Boxes().clear();
    Press(c.ByF5 ? VK_F5 : VK_RETURN);
    Press(VK_RETURN);  // answers the refusal
    Pump(10);
    EXPECT_EQ(BoxTexts(), std::vector<String>{String("提示|") + AmountRefusalText});
    EXPECT_EQ(edit->Text(), "0.00");
    EXPECT_TRUE(edit->Focused());
    EXPECT_NE(Form->ModalResult(), mrOk);
    EXPECT_EQ(Count("ShiftInfo"), 1);
  }
  HandOverAmounts("17.55", "0.12", "242.57");
  Open();
  EXPECT_EQ(Form->etUpBusinessSumDown->Text(), "242.57");
  EXPECT_EQ(Form->Figures().BusinessSum, M("242.57"));
}

// A handover whose booking of the top-ups fails stores nothing: no row, the
// top-ups still 未记, and the window keeps its row for another try.
TEST_F(ShiftHandoverTest, AHandoverThatCannotBookTheTopUpsStoresNothing) {
  MemberRec("充值", "50");
  Open();
  const TestWriteFault fault = DiskFault("refuse_booking", "update", "MemberRec", false);
  Db->ADOMainC->ExecuteNative(fault.Put);
  EXPECT_ANY_THROW(Form->CompleteHandover());
  EXPECT_EQ(Count("ShiftInfo"), 0);
  EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '未记'"), 1);
  EXPECT_EQ(Db->asShiftInfo->State(), dsInsert);
  Db->ADOMainC->ExecuteNative(fault.Take);
  HandOver(NextPassword());
  ASSERT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Count("ShiftInfo"), 1);
  EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '未记'"), 0);
  EXPECT_EQ(Scalar("select StoreMoney from ShiftInfo").AsCurrency(), M("50"));
}

// A handover confirmed with F5 that the database refuses (one that takes no
// writes; a booking of the top-ups that fails after the row is written)
// stores nothing and says so; the window stays open, and F5 hands over
// once the database takes writes again.
TEST_F(ShiftHandoverTest, AHandoverTheDatabaseRefusesSaysNothingWasBooked) {
  const TestWriteFault cases[] = {ReadOnlyFault(), DiskFault("full_disk", "update", "MemberRec", true)};
  MemberRec("充值", "50");
  Open();
  for (const TestWriteFault& c : cases) {
    SCOPED_TRACE(c.Put);
    Boxes().clear();
    Db->ADOMainC->ExecuteNative(c.Put);
    HandOver(NextPassword());
    Db->ADOMainC->ExecuteNative(c.Take);
    ASSERT_EQ(Boxes().size(), 1u) << testing::PrintToString(BoxTexts());
    EXPECT_EQ(Boxes()[0].Caption, "警告");
    EXPECT_EQ(Boxes()[0].Text.rfind(NotBookedText, 0), 0u) << Boxes()[0].Text;
    EXPECT_NE(Form->ModalResult(), mrOk);
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Count("ShiftInfo"), 0);
    EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '未记'"), 1);
    EXPECT_FALSE(Db->ADOMainC->InTransaction());
    Form->etPassword->SetFocus();
    Pump();
    ClearFocusedEdit();
  }
  Boxes().clear();
  HandOver(NextPassword());
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|交班成功,现在由接班员工操作!"});
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Count("ShiftInfo"), 1);
  EXPECT_EQ(Count("MemberRec", "IsChalkItUp = '未记'"), 0);
}

TEST_F(ShiftHandoverTest, HistoryIsSearchedByOperatorAndPrinted) {
  const String today = FormatDateTime("yyyy-mm-dd", Date());
  PreviousShift(today + " 08:00:00", "400");
  auto q = Query("select * from ShiftInfo");
  q->Insert();
  q->FieldByName("ShiftTime")->SetAsString(today + " 16:00:00");
  q->FieldByName("EMPID_Cur")->SetAsString("nobody");
  q->FieldByName("EMPName_Next")->SetAsString("李娜");
  q->FieldByName("BusinessSum")->SetAsCurrency(M("1234.56"));
  q->FieldByName("ShiftSum")->SetAsCurrency(M("234.56"));
  q->FieldByName("FrontID")->SetAsString("37");
  q->Post();
  Open();
  TADOQuery* list = Db->asShiftInfoFind;
  EXPECT_EQ(list->RecordCount(), 2);
  Form->pgShift->SetActivePageIndex(1);
  Pump(5);
  SaveWindowPng(Form, "shift_handover_history");
  // One operator: only the handovers that operator made.
  Form->frEmpInfoListF->cbEMPData->SetItemIndex(1);
  Form->frEmpInfoListF->cbEMPDataChange(nullptr);
  const String chosen = Form->frEmpInfoListF->EmpID();
  Press(VK_F1);
  Pump(5);
  EXPECT_EQ(list->RecordCount(), Count("ShiftInfo", "EMPID_Cur = '" + chosen + "'"));
  // All operators again, then the printout.
  Form->frEmpInfoListF->cbEMPData->SetItemIndex(0);
  Form->frEmpInfoListF->cbEMPDataChange(nullptr);
  Press(VK_F1);
  Pump(5);
  ASSERT_EQ(list->RecordCount(), 2);
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  const fs::path printDir = fs::path(Folder) / "printed";
  fs::create_directories(printDir);
  setenv("QUILLA_PRINT_DIR", printDir.c_str(), 1);
  std::unique_ptr<TRepShiftRecListForm> rep(new TRepShiftRecListForm(nullptr));
  rep->SetUIf(MakeUIf());
  rep->SetDataSet(list);
  rep->qlbShiftEMPName->SetCaption("全部员工");
  rep->dcQP->Print();
  const std::string text = PdfText(printDir.string());
  for (const char* expected : {"交班明细表", "1234.56", "234.56", "李娜", "16:00:00", "制表ZeltoHarvo系统", "机号"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // The handover's row names the counter that made it.
  const std::size_t row = text.find("李娜");
  ASSERT_NE(row, std::string::npos);
  const std::size_t from = text.rfind('\n', row), to = text.find('\n', row);
  EXPECT_NE(text.substr(from == std::string::npos ? 0 : from, to - from).find("37"), std::string::npos) << text;
}

TEST_F(ShiftHandoverTest, BrowsingShowsTheRowAndAnEmptyListWarns) {
  Open();
  ASSERT_TRUE(Db->asShiftInfoFind->IsEmpty());
  Form->pgShift->SetActivePageIndex(1);
  Press(VK_RETURN);
  Form->atBrowseRec->Execute();
  Pump(5);
  EXPECT_EQ(BoxTexts(), std::vector<String>{"警告|没有交班记录！"});
  PreviousShift(FormatDateTime("yyyy-mm-dd", Date()) + " 09:30:00", "321.5");
  Form->pgShift->SetActivePageIndex(1);
  Press(VK_F1);
  Pump(5);
  ASSERT_EQ(Db->asShiftInfoFind->RecordCount(), 1);
  std::map<String, String> shown;
  TIdleScript browse({[&shown] {
    auto* b = dynamic_cast<TShiftInfoBrowseForm*>(Screen->ActiveForm());
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->btOK->Visible());
    for (const char* f : {"ShiftTime", "ShiftSum", "EMPName_Cur"}) shown[f] = b->EditOf(f)->Text();
    SaveWindowPng(b, "shift_browse");
    Press(VK_F4);
  }});
  browse.Attach();
  Form->atBrowseRec->Execute();
  Pump(5);
  browse.Detach();
  EXPECT_EQ(shown["ShiftTime"], FormatDateTime("yyyy-mm-dd", Date()) + " 09:30:00");
  EXPECT_EQ(shown["ShiftSum"], "321.50");
}

// F3 on the history page previews the list and comes back to the window,
// also with no handover listed; closing the preview leaves the window open.
TEST_F(ShiftHandoverTest, PrintingFromTheHistoryPageKeepsTheWindowOpen) {
  for (bool withRows : {false, true}) {
    SCOPED_TRACE(withRows ? "with a handover" : "empty list");
    if (withRows) PreviousShift(FormatDateTime("yyyy-mm-dd", Date()) + " 09:30:00", "321.5");
    Open();
    Form->pgShift->SetActivePageIndex(1);
    Pump(3);
    bool previewed = false;
    TIdleScript close({[&previewed] {
      previewed = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm()) != nullptr;
      SimulateKey(VK_ESCAPE);
    }});
    close.Attach();
    Press(VK_F3);
    Pump(20);
    close.Detach();
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Screen->ActiveForm(), Form);
  }
}

// 打印信息(F3) on 当前交班信息, by its key and by its button, previews the
// page's figures and prints them: a drawer counted before the handover.
// From the previous handover's 100.00 left in the drawer, an order paid
// 47.50 in cash, a top-up of 200 and a refund of 50, with 250.00 typed as
// handed up and 10.00 as left: 297.50 taken in all, 57.50 to hand over.
TEST_F(ShiftHandoverTest, TheCurrentPagesFiguresArePrintedBeforeTheHandover) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  Exec("delete from OrderInfo");
  Exec("delete from MemberRec");
  const String today = FormatDateTime("yyyy-mm-dd", Date());
  PreviousShift(today + " 08:00:00", "100");
  Head("KC261216090000", "结账", today + " 09:00:00", "47.5");
  MemberRec("充值", "200");
  MemberRec("退款", "-50");
  const fs::path printDir = fs::path(Folder) / "printed";
  setenv("QUILLA_PRINT_DIR", printDir.c_str(), 1);
  const std::pair<const char*, String> lines[] = {
      {"前班结余：", "100.00"},    {"现金收入：", "47.50"},       {"押金收入：", "0.00"},
      {"会员充值收入：", "200.00"}, {"支付会员退款：", "-50.00"},  {"会员刷卡消费：", "0.00"},
      {"营业款总额：", "297.50"},   {"上交营业款：", "250.00"},    {"下放营业款：", "10.00"},
      {"交班金额：", "57.50"},
  };
  for (const char* way : {"F3", "button"}) {
    SCOPED_TRACE(way);
    fs::remove_all(printDir);
    fs::create_directories(printDir);
    Open();
    TypeAmount(Form->etBusinessSumUp, "250");
    TypeAmount(Form->etBusinessSumDown, "10");
    bool previewed = false;
    TIdleScript print({[&previewed] {
      auto* preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm());
      ASSERT_NE(preview, nullptr);
      previewed = true;
      SaveWindowPng(preview, "shift_current_preview");
      SimulateKey(VK_RETURN);  // accepts the print dialog
      preview->btPrint->Click();
      SimulateKey(VK_ESCAPE);
    }});
    print.Attach();
    if (String(way) == "F3") {
      Press(VK_F3);
    } else {
      auto* button = dynamic_cast<TWinControl*>(Form->FindComponent("btPrint"));
      ASSERT_NE(button, nullptr);
      SimulateClick(button->Handle(), button->Width() / 2, button->Height() / 2);
    }
    Pump(20);
    print.Detach();
    EXPECT_TRUE(previewed);
    EXPECT_EQ(Screen->ActiveForm(), Form) << "the window stays open for the handover";
    EXPECT_EQ(Count("ShiftInfo"), 1) << "printing hands nothing over";
    std::vector<String> files;
    for (const auto& e : fs::directory_iterator(printDir)) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<String>{"当前交班信息.pdf"});
    const std::string text = PdfText(printDir.string());
    for (const auto& [caption, amount] : lines)
      EXPECT_TRUE(std::regex_search(text, std::regex(String(caption) + "\\s+" + amount + "\\s*\\n")))
          << caption << " " << amount << "\n" << text;
    EXPECT_NE(text.find(today + " 08:00:00 至 " + today), std::string::npos) << text;
    Close();
  }
  unsetenv("QUILLA_PRINT_DIR");
}

// Printed from the preview to the PDF printer, the handover list is a file
// named after the title on its paper.
TEST_F(ShiftHandoverTest, APrintedHandoverListIsNamedAfterItsTitle) {
  PreviousShift(FormatDateTime("yyyy-mm-dd", Date()) + " 09:30:00", "321.5");
  const fs::path printDir = fs::path(Folder) / "printed";
  fs::create_directories(printDir);
  setenv("QUILLA_PRINT_DIR", printDir.c_str(), 1);
  Open();
  Form->pgShift->SetActivePageIndex(1);
  Pump(3);
  TIdleScript print({[] {
    auto* preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm());
    ASSERT_NE(preview, nullptr);
    SimulateKey(VK_RETURN);  // accepts the print dialog
    preview->btPrint->Click();
    SimulateKey(VK_ESCAPE);
  }});
  print.Attach();
  Press(VK_F3);
  Pump(20);
  print.Detach();
  unsetenv("QUILLA_PRINT_DIR");
  EXPECT_TRUE(print.Done());
  std::vector<String> files;
  for (const auto& e : fs::directory_iterator(printDir)) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<String>{"交班明细表.pdf"});
}

// 交班管理 → 历史交班信息 → F3 → 打印 on a print server whose default queue
// is DEFQ: FILEQ chosen in the print dialog by keys is taken away while the
// dialog is open, and 确定 says so; the handover list goes neither to the
// default queue nor into a PDF file.
TEST_F(ShiftHandoverTest, APrintToAQueueRemovedWhileTheDialogIsOpenGoesNowhere) {
  PreviousShift(FormatDateTime("yyyy-mm-dd", Date()) + " 09:30:00", "321.5");
  const fs::path printDir = fs::path(Folder) / "printed";
  fs::create_directories(printDir);
  setenv("QUILLA_PRINT_DIR", printDir.c_str(), 1);
  printserver::TestPrintServer server(fs::path(Folder) / "cups");
  ASSERT_TRUE(server.Running()) << server.LogTail();
  ASSERT_TRUE(server.AddQueue("DEFQ", printserver::kLetterPdfPpd));
  ASSERT_TRUE(server.AddQueue("FILEQ", printserver::kA4PostScriptPpd));
  ASSERT_EQ(server.Run({"lpadmin", "-d", "DEFQ"}), 0);
  // A printer object of the test's own: the queue chosen stays chosen, and
  // the program's printer is put back for the tests that follow.
  std::unique_ptr<TPrinter> printer(new TPrinter);
  TPrinter* previous = SetPrinter(printer.get());
  Open();
  Form->pgShift->SetActivePageIndex(1);
  Pump(3);
  auto printerList = [] {
    TCustomForm* dialog = Screen->ActiveForm();
    for (int i = 0; dialog && i < dialog->ComponentCount(); ++i)
      if (auto* list = dynamic_cast<TComboBox*>(dialog->Components(i))) return list;
    return static_cast<TComboBox*>(nullptr);
  };
  String offered;
  TAnswerWhenShown failure("打印失败", VK_RETURN);
  TIdleScript print({[] {
                       auto* preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm());
                       ASSERT_NE(preview, nullptr);
                       preview->btPrint->Click();
                     },
                     [&] {
                       ASSERT_NE(printerList(), nullptr);
                       printerList()->SetFocus();
                     },
                     [] { SimulateKey(VK_DOWN); },
                     [&] {
                       ASSERT_NE(printerList(), nullptr);
                       offered = printerList()->Text();
                       ASSERT_EQ(server.Run({"lpadmin", "-x", "FILEQ"}), 0);
                       SimulateKey(VK_RETURN);
                     }});
  print.Attach();
  Press(VK_F3);
  Pump(20);
  print.Detach();
  SetPrinter(previous);
  unsetenv("QUILLA_PRINT_DIR");
  EXPECT_TRUE(print.Done());
  EXPECT_EQ(offered, "FILEQ");
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|打印失败：打印机“FILEQ”已不存在"});
  EXPECT_TRUE(server.Jobs().empty()) << "no job at any queue";
  EXPECT_TRUE(fs::is_empty(printDir)) << "no PDF file in the queue's place";
}

// The history grid keeps its titled columns when the window is opened a
// second time (the list belongs to the data module and outlives the window).
TEST_F(ShiftHandoverTest, HistoryColumnsAreTitledEveryTimeTheWindowOpens) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Open();
    Form->pgShift->SetActivePageIndex(1);
    Pump(3);
    ASSERT_GT(Form->wwDBGrid1->ColumnCount(), 0);
    EXPECT_EQ(Form->wwDBGrid1->ColumnByIndex(0)->FieldName(), "ShiftTime");
    EXPECT_EQ(Form->wwDBGrid1->ColumnByIndex(0)->DisplayLabel(), "交班时间");
  }
}

// The printed handover list fits the paper: every column between the
// margins, and every value (the handover time with its seconds, the
// headings) as wide as its box allows.
TEST_F(ShiftHandoverTest, TheHandoverListFitsThePage) {
  const String time = FormatDateTime("yyyy-mm-dd", Date()) + " 18:38:10";
  PreviousShift(time, "12345.67");
  Open();
  std::unique_ptr<TRepShiftRecListForm> rep(new TRepShiftRecListForm(nullptr));
  rep->SetUIf(MakeUIf());
  rep->SetDataSet(Db->asShiftInfoFind);
  rep->dcQP->Prepare();
  ASSERT_EQ(rep->dcQP->PageCount(), 1);
  const double right = rep->dcQP->PageWidth() - rep->dcQP->RightMargin * 96 / 25.4;
  bool timeShown = false;
  TBitmap b;
  for (const TReportOp& op : rep->dcQP->Page(0).ops) {
    EXPECT_LE(op.right, right + 0.5) << op.text;
    if (op.kind != TReportOp::Text || op.text.empty()) continue;
    b.Canvas()->Font()->SetName(op.fontName);
    b.Canvas()->Font()->SetSize(op.fontSize);
    b.Canvas()->Font()->SetStyle(op.fontStyle);
    EXPECT_LE(b.Canvas()->TextWidth(op.text), op.right - op.left + 0.5) << op.text;
    timeShown = timeShown || op.text == time;
  }
  EXPECT_TRUE(timeShown);
}
