// The checkout and split payment dialogs, end to end: orders written through
// the order store on a copy of the built database, the dialogs driven by
// injected keys, then the stored head, the member row and the receipt bytes
// as the staged front printer wrote them (PrinterUSB.bin in the program
// folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "../devices/TestPrinterServer.h"
#include "EscPosDump.h"
#include "IdleScript.h"
#include "PosTestSupport.h"
#include "UBaseForm.h"
#include "UDeviceLibraries.h"
#include "UOthCheckOutForm.h"
#include "USellOnCreditForm.h"
#include "USysSetDM.h"
#include "UTakenIncomForm.h"
#include "UUnionCheckoutForm.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/Gbk.h"
#include "rtl/SysUtils.h"
#include "skin/SUIEdit.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

const char kConfirm[] = "确定结账吗？";
const char kPrinting[] = "结账成功，准备打印账单！";
const char kDone[] = "结账成功！";
const char kUnderpaid[] = "实际支付金额小于应收金额，不能结账！";
const char kCardMissing[] = "请用输入信用卡卡号！";
const char kRetry[] = "小票打印机没连接好，\n或者没有打印纸!\n准备好了按[是]再次打印,否则不打印。";
const char kNotPrinted[] = "订单已经结账，账单没有打印！";

Currency M(const char* text) { return StrToCurr(text); }

// The box's text as the box shows it: its line breaks without '\r'.
String Shown(const String& text) {
  String out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

struct Settings {
  bool StartupDiscount = false;
  const char* Discount = "1";
  bool AutodRound = false;
  bool AutoTruncInt = false;
};

struct Member {
  const char* Code;
  const char* Name;
  const char* Discount;
  const char* Level;
};
const Member kZhang{"13800001", "张伟", "1", "金卡会员"};

}  // namespace

class CheckoutTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    StagePrinterLibrary();
    Configure(Settings{});
  }
  void TearDown() override {
    delete Form;
    Form = nullptr;
    TDeviceLibraries::Instance().SetLibaryDir("");
    PosTest::TearDown();
  }

  void Configure(const Settings& s) {
    Exec(String("update SysConfigure set StartupDiscount = ") + (s.StartupDiscount ? "1" : "0") +
         ", Discount = " + s.Discount + ", AutodRound = " + (s.AutodRound ? "1" : "0") +
         ", AutoTruncInt = " + (s.AutoTruncInt ? "1" : "0") +
         ", MemberPaySum = 1, PaySumCoef = 2, StartupFrontPrinter = 1, PrinterIF = 'USB', PrintNum = 1");
    Db->LoadSysConfigure();
  }
  // A counter order of one line priced at the total; answers its id.
  String NewOrder(const char* total, const String& table = TableCashier) {
    return NewOneLineOrder(table, M(total), EncodeDateTime(2026, 12, 12, 11, 30, ++FOrderCount, 0));
  }
  // The dialog as the cashier window opens it, for a walk-in guest or a
  // member, shown without a modal loop.
  void Open(const String& orderId, const Member* member = nullptr, bool show = true,
            const String& table = TableCashier) {
    delete Form;
    Boxes().clear();
    Db->OpenOrderInfo(table, orderId);
    Form = new TOthCheckOutForm(nullptr);
    Form->SetUIf(MakeUIf());
    Form->SetCheckTableName(table);
    Form->SetCheckOrderID(orderId);
    Form->SetLinesDataSet(Db->asOthOrderListFind);
    Form->SetIsMemberOrder(member != nullptr);
    Form->SetCheckMemberDiscount(member ? M(member->Discount) : Currency(1));
    if (member) {
      Form->SetCheckMemberCode(member->Code);
      Form->SetCheckMemberName(member->Name);
      Form->SetMemberLevelName(member->Level);
      Form->SetMemberPoints(Scalar("select CurPaySum from MemberInfo where MemberCode = '" + String(member->Code) +
                                   "'").AsInteger());
    }
    if (!show) return;
    Form->Show();
    Pump(10);
  }
  // The receipt printer is the network printer at Port of 127.0.0.1.
  void UseNetworkPrinter(int Port) {
    std::ofstream(Folder + "LibaryDir/ZTPrintIF.ini", std::ios::app) << "NET=tcp:127.0.0.1:" << Port << "\n";
    Exec("update SysConfigure set PrinterIF = 'NET'");
    Db->LoadSysConfigure();
  }
  // OK, yes to the question, Enter on the message that follows.
  static void SettleByKeys() {
    Press(VK_F5);
    Press('Y');
    Press(VK_RETURN);
    Pump(10);
  }
  std::unique_ptr<TADOQuery> Head(const String& orderId) {
    return Query("select * from OrderInfo where OrderID = '" + orderId + "'");
  }
  std::vector<String> BoxTexts() const {
    std::vector<String> out;
    for (const TShownBox& b : Boxes()) out.push_back(b.Caption + "|" + Shown(b.Text));
    return out;
  }
  std::string ReceiptBytes() {
    std::ifstream in(Folder + "PrinterUSB.bin", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::vector<std::string> Receipt() { return DecodeEscPos(ReceiptBytes()); }
  static bool HasLine(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  // Runs the queued messages as the program's message loop does: an error
  // goes to the application's handler (the newest base window's error log).
  static void RunLoop(int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
      try {
        Application->ProcessMessages();
      } catch (...) {
        Application->HandleException(Application);
      }
    }
  }
  TOthCheckOutForm* Form = nullptr;
  int FOrderCount = 0;
};

TEST_F(CheckoutTest, DueFollowsDiscountsAndWholeYuanRounding) {
  struct Case {
    const char* total;
    Settings settings;
    const char* memberDiscount;  // nullptr: walk-in guest
    const char* due;
  };
  const Case cases[] = {
      {"57.80", {}, nullptr, "57.80"},
      {"57.80", {false, "1", true, false}, nullptr, "58.00"},
      {"57.80", {false, "1", false, true}, nullptr, "57.00"},
      {"57.80", {false, "1", true, true}, nullptr, "58.00"},
      {"100.00", {true, "0.88", false, false}, "0.95", "83.60"},
      {"100.00", {true, "0.88", true, false}, "0.95", "84.00"},
      {"10.50", {false, "1", true, false}, nullptr, "11.00"},
      {"10.49", {false, "1", true, false}, nullptr, "10.00"},
      // Without whole-yuan rounding a discount leaves parts of a fen: the
      // amount due is what the cashier is shown and can be paid, to the fen.
      {"57.80", {true, "0.88", false, false}, nullptr, "50.86"},
      {"12.50", {false, "1", false, false}, "0.95", "11.88"},
      {"57.80", {true, "0.88", false, false}, "0.95", "48.32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.total) + " -> " + c.due);
    Configure(c.settings);
    const String id = NewOrder(c.total);
    Member member = kZhang;
    if (c.memberDiscount) member.Discount = c.memberDiscount;
    Open(id, c.memberDiscount ? &member : nullptr);
    EXPECT_EQ(Form->suBaseForm->GetCaption(), "订单结账");
    EXPECT_EQ(Form->lbOrderID->Caption(), id);
    EXPECT_EQ(Form->lbSumARTotal->Caption(), FormatCurr("0.00", M(c.total)));
    EXPECT_EQ(Form->lbAR->Caption(), FormatCurr("0.00", M(c.total)));
    EXPECT_EQ(Form->lbDiscountPaidUpM->Caption(), c.due);
    EXPECT_EQ(Form->etCusPayment->Text(), c.due);
    EXPECT_EQ(Form->lbOldChange->Caption(), "0.00");
    SettleByKeys();
    EXPECT_EQ(Form->ModalResult(), mrOk);
    EXPECT_EQ(BoxTexts(), (std::vector<String>{String("提示|") + kConfirm, String("提示|") + kPrinting}));
    auto h = Head(id);
    EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "结账");
    EXPECT_EQ(h->FieldByName("SumTotal")->AsCurrency(), M(c.total));
    EXPECT_EQ(h->FieldByName("AR")->AsCurrency(), M(c.total));
    EXPECT_EQ(h->FieldByName("PaidUpM")->AsCurrency(), M(c.due));
    EXPECT_EQ(h->FieldByName("CusPayment")->AsCurrency(), M(c.due));
    EXPECT_EQ(h->FieldByName("OddChange")->AsCurrency(), Currency());
    EXPECT_EQ(h->FieldByName("CashIncome")->AsCurrency(), M(c.due));
    EXPECT_EQ(h->FieldByName("AllDiscount")->AsCurrency(), M(c.settings.StartupDiscount ? c.settings.Discount : "1"));
    EXPECT_EQ(h->FieldByName("COEMPID")->AsString(), "Admin");
    EXPECT_FALSE(h->FieldByName("EndDatetime")->AsString().empty());
    EXPECT_FALSE(h->FieldByName("PrintOrder")->AsString().empty());
  }
}

// A stored factor above 0 and not above 1 is a discount whatever its
// decimals (an older version's or an import's 0.875): the due is the total
// times the factor to the ten-thousandth, then the shop's whole-yuan rule,
// and no warning is shown. For the member's factor, the whole-bill factor
// and both, with two, three and four decimals, with neither rounding,
// rounding and truncation to whole yuan. Settled by keys.
TEST_F(CheckoutTest, AStoredFactorIsChargedWithAllItsDecimals) {
  const char* const total = "19.00";
  // The total times a factor, to the nearest ten-thousandth of a yuan.
  auto times = [](const Currency& amount, const char* factor) {
    const long long product = amount.Val * M(factor).Val;  // in 1e-8 yuan
    return Currency::FromRaw((product + 5000) / 10000);
  };
  enum Rule { kFen, kRound, kTrunc };
  for (const char* factor : {"0.88", "0.875", "0.8765"}) {
    for (int applied = 0; applied < 3; ++applied) {  // member, whole bill, both (whole bill at 0.865)
      for (Rule rule : {kFen, kRound, kTrunc}) {
        const bool member = applied != 1;
        const char* wholeBill = applied == 0 ? nullptr : applied == 1 ? factor : "0.865";
        SCOPED_TRACE(String(factor) + (applied == 0 ? " member" : applied == 1 ? " whole bill" : " both") +
                     (rule == kFen ? "" : rule == kRound ? " rounded" : " truncated"));
        Currency due = M(total);
        if (wholeBill) due = times(due, wholeBill);
        if (member) due = times(due, factor);
        const long long yuan = due.Val / 10000, rest = due.Val % 10000;
        const Currency paid = rule == kRound   ? Currency(yuan + (rest >= 5000 ? 1 : 0))
                              : rule == kTrunc ? Currency(yuan)
                                               : Currency::FromRaw((due.Val + 50) / 100 * 100);
        Configure({wholeBill != nullptr, wholeBill ? wholeBill : "1", rule == kRound, rule == kTrunc});
        const String id = NewOrder(total);
        Member m = kZhang;
        m.Discount = factor;
        Open(id, member ? &m : nullptr);
        EXPECT_EQ(BoxTexts(), std::vector<String>{}) << "no warning";
        EXPECT_EQ(Form->lbDiscountPaidUpM->Caption(), FormatCurr("0.00", paid));
        EXPECT_EQ(Form->etCusPayment->Text(), FormatCurr("0.00", paid));
        SettleByKeys();
        ASSERT_EQ(Form->ModalResult(), mrOk);
        auto h = Head(id);
        EXPECT_EQ(h->FieldByName("PaidUpM")->AsCurrency(), paid);
        EXPECT_EQ(h->FieldByName("CashIncome")->AsCurrency(), paid);
        EXPECT_EQ(h->FieldByName("AllDiscount")->AsCurrency(), M(wholeBill ? wholeBill : "1"));
        if (member) EXPECT_EQ(h->FieldByName("MemberDiscount")->AsCurrency(), M(factor));
      }
    }
  }
}

// A whole-bill discount stored as no factor (written before the settings
// refused it, or into the file by hand): the cashier is told when the
// dialog opens, and the bill is settled at its price, never given away,
// multiplied or paid out.
TEST_F(CheckoutTest, WholeBillDiscountThatIsNoFactorIsNotApplied) {
  const String warning = String("警告|") + Shown("全场打折比率设置有误(须大于0且不大于1)，本单不打折！\r\n请在系统设置的计费设置中改正。");
  for (const char* discount : {"0", "88", "-5", "1.01"}) {
    SCOPED_TRACE(discount);
    Configure({true, discount, false, false});
    const String id = NewOrder("17.50");
    Press(VK_RETURN);  // answers the warning
    Open(id);
    EXPECT_EQ(BoxTexts(), std::vector<String>{warning});
    EXPECT_EQ(Form->lbDiscountPaidUpM->Caption(), "17.50");
    EXPECT_EQ(Form->etCusPayment->Text(), "17.50");
    Boxes().clear();
    SettleByKeys();
    ASSERT_EQ(Form->ModalResult(), mrOk);
    auto h = Head(id);
    EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "结账");
    EXPECT_EQ(h->FieldByName("PaidUpM")->AsCurrency(), M("17.50"));
    EXPECT_EQ(h->FieldByName("CusPayment")->AsCurrency(), M("17.50"));
    EXPECT_EQ(h->FieldByName("OddChange")->AsCurrency(), Currency());
    EXPECT_EQ(h->FieldByName("CashIncome")->AsCurrency(), M("17.50"));
    EXPECT_EQ(h->FieldByName("AllDiscount")->AsCurrency(), Currency(1));
    EXPECT_TRUE(HasLine(Receipt(), "实付:17.50"));
    fs::remove(Folder + "PrinterUSB.bin");
  }
  // A factor discounts without a word.
  Configure({true, "0.88", false, false});
  Open(NewOrder("17.50"));
  EXPECT_EQ(BoxTexts(), std::vector<String>{});
  EXPECT_EQ(Form->lbDiscountPaidUpM->Caption(), "15.40");
}

TEST_F(CheckoutTest, TenderedCashGivesChangeAndAWalkInReceipt) {
  Configure({false, "1", true, false});
  const String id = NewOrder("57.80");
  Open(id);
  // The amount is selected on showing: typing replaces it.
  Type("100");
  Pump();
  EXPECT_EQ(Form->etCusPayment->Text(), "100");
  EXPECT_EQ(Form->lbOldChange->Caption(), "42.00");
  SettleByKeys();
  ASSERT_EQ(Form->ModalResult(), mrOk);
  auto h = Head(id);
  EXPECT_EQ(h->FieldByName("CusPayment")->AsCurrency(), M("100"));
  EXPECT_EQ(h->FieldByName("OddChange")->AsCurrency(), M("42"));
  // The cash that stays in the drawer: tendered less change.
  EXPECT_EQ(h->FieldByName("CashIncome")->AsCurrency(), M("58"));
  EXPECT_EQ(h->FieldByName("MemberCode")->AsString(), "--------");
  EXPECT_EQ(h->FieldByName("MemberName")->AsString(), "普通宾客");
  EXPECT_FALSE(h->FieldByName("IsMemberOrder")->AsBoolean());

  const std::string bytes = ReceiptBytes();
  ASSERT_FALSE(bytes.empty());
  // The printer gets GBK, not UTF-8.
  EXPECT_NE(bytes.find(Utf8ToGbk("订单编号:" + id)), std::string::npos);
  EXPECT_EQ(bytes.find("订单编号"), std::string::npos);
  const auto paper = Receipt();
  EXPECT_TRUE(HasLine(paper, "宫保鸡丁"));
  EXPECT_TRUE(HasLine(paper, "收银员:Admin"));
  EXPECT_TRUE(HasLine(paper, "应收:57.80"));
  EXPECT_TRUE(HasLine(paper, "实付:58.00"));
  EXPECT_TRUE(HasLine(paper, "实收(人民币(RMB):100.00"));
  EXPECT_TRUE(HasLine(paper, "找零:42.00"));
  EXPECT_TRUE(HasLine(paper, "折让:-0.20"));
  EXPECT_TRUE(HasLine(paper, "订单编号:" + id));
  EXPECT_FALSE(HasLine(paper, "会员:"));
  EXPECT_FALSE(HasLine(paper, "本次积分:"));
}

// Ctrl+A in the amount selects it all, as in the other edits: the amount
// typed next replaces it instead of being appended.
TEST_F(CheckoutTest, CtrlASelectsTheWholeAmount) {
  const String id = NewOrder("57.80");
  Open(id);
  Type("15.00");
  Press('A', SIM_CONTROL);
  Type("60");
  Pump();
  EXPECT_EQ(Form->etCusPayment->Text(), "60");
  EXPECT_EQ(Form->lbOldChange->Caption(), "2.20");
  SettleByKeys();
  ASSERT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Head(id)->FieldByName("CusPayment")->AsCurrency(), M("60"));
}

TEST_F(CheckoutTest, UnderpaymentIsRefusedAndNothingIsWritten) {
  const String id = NewOrder("57.80");
  Open(id);
  Type("50");
  Pump();
  EXPECT_EQ(Form->lbOldChange->Caption(), "-7.80");
  Press(VK_F5);
  Press(VK_RETURN);
  Pump(10);
  EXPECT_EQ(BoxTexts(), std::vector<String>{String("警告|") + kUnderpaid});
  EXPECT_NE(Form->ModalResult(), mrOk);
  EXPECT_TRUE(Form->Visible());
  EXPECT_EQ(Form->ActiveControl(), Form->etCusPayment);
  auto h = Head(id);
  EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "消费");
  EXPECT_TRUE(h->FieldByName("EndDatetime")->AsString().empty());
  EXPECT_FALSE(fs::exists(Folder + "PrinterUSB.bin"));
  // Enough tendered: settled.
  ClearFocusedEdit();
  Type("57.8");
  SettleByKeys();
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Head(id)->FieldByName("OrderState")->AsString(), "结账");
}

TEST_F(CheckoutTest, BadAmountsAreRefusedOrDropped) {
  const String id = NewOrder("57.80");
  struct Case {
    const char* typed;
    const char* shown;  // the edit's text after typing
    const char* said;   // the message that refuses a character
  };
  // Letters, a second point and a minus sign never reach the text: the
  // field says why, and what is typed while it says so goes nowhere, so
  // that "-60" is never taken for 60.
  const char* const digits = "这里只能输入数字和小数点！";
  for (Case c : {Case{"12a3", "12", digits}, Case{"1.2.3", "1.2", "这里只能有一个小数点！"},
                 Case{"-60", "", RefusedMinusText}, Case{"abc", "", digits}}) {
    Open(id);
    ClearFocusedEdit();
    Type(c.typed);
    Press(VK_RETURN);  // answers the message
    Pump();
    EXPECT_EQ(Form->etCusPayment->Text(), c.shown) << c.typed;
    EXPECT_EQ(BoxTexts(), std::vector<String>{String("提示|") + c.said}) << c.typed;
  }
  // A twelve-digit amount and parts of a fen (no one can hand them over,
  // and the receipt would show other figures than the stored ones) are
  // taken by the edit and refused at OK.
  for (const char* typed : {"123456789012", "57.805", "100.0001"}) {
    SCOPED_TRACE(typed);
    Open(id);
    Type(typed);
    Press(VK_F5);
    Press(VK_RETURN);
    Pump(10);
    EXPECT_EQ(BoxTexts(), std::vector<String>{String("警告|") + BadAmountText});
    EXPECT_NE(Form->ModalResult(), mrOk);
    EXPECT_EQ(Form->ActiveControl(), Form->etCusPayment);
    EXPECT_EQ(Head(id)->FieldByName("OrderState")->AsString(), "消费");
    EXPECT_FALSE(fs::exists(Folder + "PrinterUSB.bin"));
  }
}

// While an amount is typed the change shown is the change of the amount as
// it stands, or nothing while the dialog would refuse that amount; OK then
// refuses it and stores nothing.
TEST_F(CheckoutTest, ChangeShownWhileTypingIsTheChange) {
  const String id = NewOrder("1768156.00");
  const Currency due = M("1768156");
  for (const String typed : {"1000000000000000", "99999999.995", "2000000.5", "99999999.99"}) {
    SCOPED_TRACE(typed);
    Open(id);
    ClearFocusedEdit();
    Pump();
    EXPECT_EQ(Form->lbOldChange->Caption(), FormatCurr("0.00", -due)) << "nothing tendered";
    String text, expected;
    bool taken = true;
    for (char digit : typed) {
      text += digit;
      Type(String(1, digit));
      Pump();
      ASSERT_EQ(Form->etCusPayment->Text(), text);
      // Taken: at most eight whole digits (99,999,999.99) and whole fen.
      const std::size_t dot = text.find('.');
      const String whole = text.substr(0, dot);
      taken = whole.size() <= 8 && (dot == String::npos || text.size() - dot - 1 <= 2);
      expected = taken ? FormatCurr("0.00", StrToCurr(dot + 1 == text.size() ? whole : text) - due) : String();
      EXPECT_EQ(Form->lbOldChange->Caption(), expected) << text;
    }
    Press(VK_F5);
    Press(taken ? 'N' : VK_RETURN);
    Pump(10);
    EXPECT_EQ(BoxTexts(), std::vector<String>{taken ? String("提示|") + kConfirm : String("警告|") + BadAmountText});
    EXPECT_EQ(Head(id)->FieldByName("OrderState")->AsString(), "消费");
    EXPECT_EQ(Form->lbOldChange->Caption(), expected);
  }
}

TEST_F(CheckoutTest, OptionsWriteTheirStateWithNothingTendered) {
  Configure({false, "1", true, false});
  struct Case {
    bool onAccountWindow;  // opened from the on-account bills window
    int tabs;              // Tab presses from the amount to the option
    const char* state;
  };
  const Case cases[] = {{false, 4, "挂账"}, {false, 5, "免费"}, {false, 6, "退单"}, {true, 4, "免费"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    const String id = NewOrder("57.80");
    Open(id, &kZhang, false);
    Form->SetNoOnAccount(c.onAccountWindow);
    Form->Show();
    Pump(10);
    EXPECT_EQ(Form->cbGZ->Enabled(), !c.onAccountWindow);
    for (int i = 0; i < c.tabs; ++i) Press(VK_TAB);
    Press(VK_SPACE);
    Pump();
    EXPECT_EQ(Form->lbDiscountPaidUpM->Caption(), "0.00");
    EXPECT_EQ(Form->lbOldChange->Caption(), "0.00");
    EXPECT_EQ(Form->etCusPayment->Text(), "0.00");
    EXPECT_FALSE(Form->etCusPayment->Enabled());
    EXPECT_FALSE(Form->atUnionCheckout->Enabled());
    if (c.onAccountWindow) {
      // Unchecking brings the amount back; on account stays off.
      Press(VK_SPACE);
      Pump();
      EXPECT_EQ(Form->lbDiscountPaidUpM->Caption(), "58.00");
      EXPECT_TRUE(Form->etCusPayment->Enabled());
      EXPECT_FALSE(Form->cbGZ->Enabled());
      EXPECT_TRUE(Form->cbTD->Enabled());
      Form->cbMF->SetFocus();
      Press(VK_SPACE);
      Pump();
    }
    SettleByKeys();
    EXPECT_EQ(Form->ModalResult(), mrOk);
    auto h = Head(id);
    EXPECT_EQ(h->FieldByName("OrderState")->AsString(), c.state);
    EXPECT_EQ(h->FieldByName("PaidUpM")->AsCurrency(), M("58"));
    EXPECT_EQ(h->FieldByName("CusPayment")->AsCurrency(), Currency());
    EXPECT_EQ(h->FieldByName("OddChange")->AsCurrency(), Currency());
    EXPECT_EQ(h->FieldByName("CashIncome")->AsCurrency(), Currency());
    // Only a paid order earns points.
    EXPECT_EQ(Scalar("select CurPaySum from MemberInfo where MemberCode = '13800001'").AsInteger(), 0);
  }
}

TEST_F(CheckoutTest, WithoutPrintBillNoPrinterIsOpened) {
  const String id = NewOrder("57.80");
  Open(id);
  Press(VK_TAB);
  Press(VK_TAB);
  Press(VK_SPACE);  // "打印账单" off
  Pump();
  EXPECT_FALSE(Form->cbPrintOrder->Checked());
  SettleByKeys();
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(BoxTexts(), (std::vector<String>{String("提示|") + kConfirm, String("提示|") + kDone}));
  EXPECT_FALSE(fs::exists(Folder + "PrinterUSB.bin"));
  auto h = Head(id);
  EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "结账");
  EXPECT_TRUE(h->FieldByName("PrintOrder")->AsString().empty());
}

TEST_F(CheckoutTest, NoToTheQuestionWritesNothing) {
  const String id = NewOrder("57.80");
  Open(id);
  Press(VK_F5);
  Press('N');
  Pump(10);
  EXPECT_EQ(BoxTexts(), std::vector<String>{String("提示|") + kConfirm});
  EXPECT_NE(Form->ModalResult(), mrOk);
  EXPECT_EQ(Head(id)->FieldByName("OrderState")->AsString(), "消费");
}

// A checkout whose order head is no longer open writes nothing: the dialog
// stays open and gives its transaction back, so that what the connection
// writes next goes to the file.
TEST_F(CheckoutTest, NothingWrittenEndsTheTransaction) {
  const String id = NewOrder("57.80");
  Open(id);
  Db->asOthOrderInfo->Close();
  Press(VK_F5);
  Press('Y');
  Pump(10);
  EXPECT_EQ(BoxTexts(), std::vector<String>{String("提示|") + kConfirm});
  EXPECT_NE(Form->ModalResult(), mrOk);
  EXPECT_FALSE(Form->Settled());
  EXPECT_FALSE(Db->ADOMainC->InTransaction());
  EXPECT_EQ(Head(id)->FieldByName("OrderState")->AsString(), "消费");
  EXPECT_FALSE(fs::exists(Folder + "PrinterUSB.bin"));
}

TEST_F(CheckoutTest, MemberPointsAreBookedOnceWithTheHead) {
  const String id = NewOrder("57.80");
  Exec("update MemberInfo set CurPaySum = 10, ConsumeSum = 100 where MemberCode = '13800001'");
  // A failure after the head is written (here: the member row refuses the
  // update) leaves nothing of the checkout.
  RefuseWrites("RefuseMember", "update", "MemberInfo", "member locked");
  Open(id, &kZhang);
  Press(VK_F5);
  Press('Y');
  Press(VK_RETURN);
  RunLoop();
  // The cashier is told that nothing was booked, and why.
  ASSERT_EQ(BoxTexts().size(), 2u) << testing::PrintToString(BoxTexts());
  EXPECT_EQ(BoxTexts()[0], String("提示|") + kConfirm);
  EXPECT_EQ(BoxTexts()[1].rfind(String("警告|") + NotBookedText, 0), 0u) << BoxTexts()[1];
  EXPECT_NE(BoxTexts()[1].find("member locked"), String::npos) << BoxTexts()[1];
  EXPECT_NE(Form->ModalResult(), mrOk);
  EXPECT_FALSE(Form->Settled());
  EXPECT_EQ(Head(id)->FieldByName("OrderState")->AsString(), "消费");
  EXPECT_EQ(Db->asOthOrderInfo->FieldByName("OrderState")->AsString(), "消费");
  EXPECT_TRUE(fs::exists(Folder + "EventLog/Error.txt"));
  EXPECT_EQ(Scalar("select CurPaySum from MemberInfo where MemberCode = '13800001'").AsInteger(), 10);
  // Both the dialog and the store gave their transaction back: what the
  // connection writes next goes to the file (checked at the end, after the
  // connection is closed and opened again).
  EXPECT_FALSE(Db->ADOMainC->InTransaction());
  const String next = NewOrder("12.00");
  Db->OpenOrderInfo(TableCashier, id);

  // Once the member can be written, OK settles the order once.
  AllowWrites("RefuseMember", "MemberInfo");
  Boxes().clear();
  SettleByKeys();
  ASSERT_EQ(Form->ModalResult(), mrOk);
  // A second OK on the settled dialog does nothing.
  Form->atOKExecute(nullptr);
  Pump();
  auto h = Head(id);
  EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "结账");
  EXPECT_TRUE(h->FieldByName("IsMemberOrder")->AsBoolean());
  EXPECT_EQ(h->FieldByName("MemberCode")->AsString(), "13800001");
  EXPECT_EQ(h->FieldByName("PaidUpM")->AsCurrency(), M("57.80"));
  auto m = Query("select CurPaySum, ConsumeSum from MemberInfo where MemberCode = '13800001'");
  // whole(whole(57.80) / 2) = 28 points.
  EXPECT_EQ(m->FieldByName("CurPaySum")->AsInteger(), 38);
  EXPECT_EQ(m->FieldByName("ConsumeSum")->AsCurrency(), M("157.80"));
  const auto paper = Receipt();
  EXPECT_TRUE(HasLine(paper, "会员:13800001"));
  EXPECT_TRUE(HasLine(paper, "金卡会员"));
  EXPECT_TRUE(HasLine(paper, "本次积分:28"));
  EXPECT_TRUE(HasLine(paper, "累计积分:38"));

  delete Form;
  Form = nullptr;
  EXPECT_FALSE(Db->ADOMainC->InTransaction());
  Db->ADOMainC->Close();
  Db->ADOMainC->Open();
  EXPECT_EQ(Count("OrderInfo", "OrderID = '" + next + "'"), 1);
  EXPECT_EQ(Count("OrderInfo", "OrderID = '" + id + "' and OrderState = '结账'"), 1);
}

// A coefficient of exactly 1 books a point for each whole yuan paid.
TEST_F(CheckoutTest, CoefficientOneBooksAPointPerWholeYuan) {
  Exec("update SysConfigure set PaySumCoef = 1");
  Db->LoadSysConfigure();
  Exec("update MemberInfo set CurPaySum = 10, ConsumeSum = 100 where MemberCode = '13800001'");
  const String id = NewOrder("57.80");
  Open(id, &kZhang);
  SettleByKeys();
  ASSERT_EQ(Form->ModalResult(), mrOk);
  // 57 points, not 28 (halved) nor 58 (rounded up).
  EXPECT_EQ(Scalar("select CurPaySum from MemberInfo where MemberCode = '13800001'").AsInteger(), 67);
  EXPECT_TRUE(HasLine(Receipt(), "本次积分:57"));
}

// A member's bill put on account is settled at the member's discount,
// rounded to the whole yuan, and the receipt shows the points after it:
// in the checkout opened for the bill, and in the one the on-account window
// opens with F6 (handed the bill's discount and the member's points there).
TEST_F(CheckoutTest, OnAccountMemberBillSettlesDiscountedAndRounded) {
  Configure({false, "1", true, false});
  for (const bool fromWindow : {false, true}) {
    SCOPED_TRACE(fromWindow ? "from the on-account window" : "checkout opened for the bill");
    Exec("update MemberInfo set CurPaySum = 10, ConsumeSum = 100 where MemberCode = '13800001'");
    fs::remove(Folder + "PrinterUSB.bin");
    const String id = NewOrder("57.80");
    Exec("update OrderInfo set OrderState = '挂账', IsMemberOrder = 1, MemberCode = '13800001', MemberName = '张伟',"
         " MemberDiscount = 0.88, EndDatetime = " + SqlQuoted(FormatDateTime("yyyy-MM-dd hh:nn:ss", Now())) +
         ", PrintOrder = " + SqlQuoted(FormatDateTime("yyyy-MM-dd hh:nn:ss", Now())) + " where OrderID = '" + id + "'");
    String due;
    if (fromWindow) {
      auto* bills = new TSellOnCreditForm(nullptr);
      bills->SetUIf(MakeUIf());
      bills->Show();
      Pump();
      bills->etOrderID->SetFocus();
      Type(id);
      Press(VK_F5);
      Pump();
      ASSERT_EQ(bills->OrderID(), id);
      Boxes().clear();
      SettleOnAccountByKeys([&](TOthCheckOutForm* checkout) { due = checkout->lbDiscountPaidUpM->Caption(); });
      EXPECT_EQ(BoxTexts(), (std::vector<String>{String("提示|") + kConfirm, String("提示|") + kPrinting}));
      EXPECT_EQ(bills->OrderID(), "--") << "the settled bill left the list";
      delete bills;
      Pump();
    } else {
      Member member = kZhang;
      member.Discount = "0.88";
      Open(id, &member);
      Form->SetNoOnAccount(true);
      due = Form->lbDiscountPaidUpM->Caption();
      SettleByKeys();
      ASSERT_EQ(Form->ModalResult(), mrOk);
      delete Form;
      Form = nullptr;
    }
    // 57.80 x 0.88 = 50.864: 51.00, neither 50.86 nor the undiscounted 58.00.
    EXPECT_EQ(due, "51.00");
    auto h = Head(id);
    EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "结账");
    EXPECT_EQ(h->FieldByName("PaidUpM")->AsCurrency(), M("51"));
    EXPECT_EQ(h->FieldByName("MemberDiscount")->AsCurrency(), M("0.88"));
    // whole(51) / 2 = 25 points on top of the 10 the member had.
    EXPECT_EQ(Scalar("select CurPaySum from MemberInfo where MemberCode = '13800001'").AsInteger(), 35);
    const auto paper = Receipt();
    EXPECT_TRUE(HasLine(paper, "本次积分:25"));
    EXPECT_TRUE(HasLine(paper, "累计积分:35"));
  }
}

// Characters typed into the amount as a cashier with a Chinese input method
// types them: each one meets the field's filter, full-width digits count,
// nothing else changes the amount or reaches the error log.
TEST_F(CheckoutTest, TypedCharactersReachTheAmountsFilter) {
  struct Case {
    const char* typed;
    const char* shown;
    const char* change;
    bool refused = false;  // a character refused with a message, answered
  } cases[] = {
      {"20", "20", "2.00"},
      {"２０", "20", "2.00"},
      {"２０．５", "20.5", "2.50"},
      {"20元", "20", "2.00", true},
      // The 5 typed while the message is shown goes nowhere.
      {"18中5", "18", "0.00", true},
      {"2\U0001F6000", "2", "-16.00", true},
      {"ab20", "", "-18.00", true},
      {"205\b", "20", "2.00"},
  };
  const String id = NewOrder("18.00");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Open(id);
    ClearFocusedEdit();
    Type(c.typed);
    if (c.refused) Press(VK_RETURN);
    Pump();
    EXPECT_EQ(Form->etCusPayment->Text(), c.shown);
    EXPECT_EQ(Form->lbOldChange->Caption(), c.change);
    EXPECT_EQ(BoxTexts(), c.refused ? std::vector<String>{"提示|这里只能输入数字和小数点！"} : std::vector<String>{});
  }
  EXPECT_FALSE(fs::exists(Folder + "EventLog/Error.txt"));
}

// A paste into the amount, with Ctrl+V or Shift+Insert, goes in as typed,
// or a message refuses it and the amount shown stays; what is settled is
// the amount shown.
TEST_F(CheckoutTest, PastedAmountIsTakenAsShownOrRefused) {
  struct Case {
    const char* pasted;
    const char* shown;  // nullptr: refused, the amount due stays
    const char* change;
  } cases[] = {
      {"20", "20", "2.00"},
      {"２０．５", "20.5", "2.50"},
      // Every full-width digit.
      {"１２３４５６７８．９０", "12345678.90", "12345660.90"},
      {"NaN", nullptr, "0.00"},
      {"inf", nullptr, "0.00"},
      {"1e309", nullptr, "0.00"},
      {"20abc", nullptr, "0.00"},
      {"2\n0", nullptr, "0.00"},
      {"2\t0", nullptr, "0.00"},
      {"-20", nullptr, "0.00"},
      {"٢٠", nullptr, "0.00"},
      {"\U0001F600", nullptr, "0.00"},
      {"20'; delete from OrderInfo; --", nullptr, "0.00"},
  };
  const String id = NewOrder("18.00");
  const String refused = String("提示|") + PasteRefusedText;
  for (const Case& c : cases) {
    for (bool shiftInsert : {false, true}) {
      SCOPED_TRACE(String(c.pasted) + (shiftInsert ? " / Shift+Insert" : " / Ctrl+V"));
      Open(id);
      SetClipboardText(c.pasted);
      if (shiftInsert) Press(VK_INSERT, SIM_SHIFT);
      else Press('V', SIM_CONTROL);
      if (!c.shown) Press(VK_RETURN);  // the refusal
      Pump(10);
      EXPECT_EQ(Form->etCusPayment->Text(), c.shown ? c.shown : "18.00");
      EXPECT_EQ(Form->lbOldChange->Caption(), c.change);
      EXPECT_EQ(BoxTexts(), c.shown ? std::vector<String>{} : std::vector<String>{refused});
      EXPECT_TRUE(Form->Visible());
    }
  }
  // Settled after a refused paste: the amount shown is the one stored.
  Open(id);
  SetClipboardText("NaN");
  Press(VK_INSERT, SIM_SHIFT);
  Press(VK_RETURN);
  Pump(10);
  SettleByKeys();
  ASSERT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Head(id)->FieldByName("CusPayment")->AsCurrency(), M("18"));
  EXPECT_FALSE(fs::exists(Folder + "EventLog/Error.txt"));
}

TEST_F(CheckoutTest, TakeAwayReceiptCarriesTheDeliveryAndTheNewBalance) {
  Exec("update SysConfigure set AutoOpenMoneyBox = 1");
  Db->LoadSysConfigure();
  Exec("update MemberInfo set CurPaySum = 10 where MemberCode = '13800001'");
  const String id = NewOrder("57.80", TableTakeAway);
  Exec("update OrderInfo set CustomInfo = '李先生', CustomMob = '13912345678', ArriveTime = '12:30', "
       "MemoInfo = '人民路8号' where OrderID = '" + id + "'");
  Open(id, &kZhang, false, TableTakeAway);
  Form->SetPrintMode(1);
  Form->Show();
  Pump(10);
  SettleByKeys();
  ASSERT_EQ(Form->ModalResult(), mrOk);
  const auto paper = Receipt();
  EXPECT_TRUE(HasLine(paper, "客户信息:李先生"));
  EXPECT_TRUE(HasLine(paper, "联系方式:13912345678"));
  EXPECT_TRUE(HasLine(paper, "送餐人:超级用户 送餐时间:12:30"));
  EXPECT_TRUE(HasLine(paper, "送餐地址:人民路8号"));
  EXPECT_TRUE(HasLine(paper, "会员:13800001"));
  // The balance is read back after the checkout: 10 + 28.
  EXPECT_TRUE(HasLine(paper, "本次积分:28"));
  EXPECT_TRUE(HasLine(paper, "累计积分:38"));
  EXPECT_TRUE(HasLine(paper, "<drawer pin 2"));
  EXPECT_EQ(Scalar("select CurPaySum from MemberInfo where MemberCode = '13800001'").AsInteger(), 38);
}

TEST_F(CheckoutTest, AnErrorWhilePrintingStillEndsSettled) {
  const String id = NewOrder("57.80");
  Open(id);
  // The printer library is gone: printing raises.
  fs::create_directories(Folder + "Empty");
  TDeviceLibraries::Instance().SetLibaryDir(Folder + "Empty");
  Press(VK_F5);
  Press('Y');
  Press(VK_RETURN);
  RunLoop();
  EXPECT_EQ(BoxTexts(), (std::vector<String>{String("提示|") + kConfirm, String("提示|") + kPrinting}));
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_TRUE(Form->Settled());
  EXPECT_EQ(Head(id)->FieldByName("OrderState")->AsString(), "结账");
  EXPECT_TRUE(fs::exists(Folder + "EventLog/Error.txt"));
}

// A receipt that did not print (a printer device that is missing, a printer
// file that takes no bytes, a network printer that answers its status and
// hangs up before the job) brings the question each time: no gives up and
// the cashier is told; yes prints the whole receipt once the printer takes
// it. A printer that takes it and answers asks nothing.
TEST_F(CheckoutTest, ReceiptThatDidNotPrintIsAskedForAgain) {
  std::vector<RetryPrinter> printers = RetryPrinters();
  printers.insert(printers.begin(), RetryPrinter{"NOPE", {}, "YN"});
  for (const RetryPrinter& printer : printers) {
    SCOPED_TRACE(printer.port);
    StatusPrinterServer server(printer.connections);
    if (std::string(printer.port) == "NOPE")
      std::ofstream(Folder + "LibaryDir/ZTPrintIF.ini", std::ios::app) << "NOPE=dev:../no-such-printer\n";
    else
      AddPrinterPort(Folder + "LibaryDir/ZTPrintIF.ini", printer, server);
    Exec(String("update SysConfigure set PrinterIF = '") + printer.port + "'");
    Db->LoadSysConfigure();
    const String id = NewOrder("57.80");
    Open(id);
    // Each question is answered once it is shown: keys that came during
    // the printer's wait answer nothing.
    TAnswerWhenShown answers("小票打印机没连接好", printer.answers);
    TAnswerWhenShown told(kNotPrinted, VK_RETURN);
    Press(VK_F5);
    Press('Y');
    Press(VK_RETURN);  // "准备打印账单"
    const bool gaveUp = std::string(printer.answers).find('N') != std::string::npos;
    Pump(20);
    std::vector<String> boxes = {String("提示|") + kConfirm, String("提示|") + kPrinting};
    boxes.resize(2 + std::strlen(printer.answers), String("提示|") + kRetry);
    if (gaveUp) boxes.push_back(String("提示|") + kNotPrinted);
    EXPECT_EQ(BoxTexts(), boxes);
    EXPECT_EQ(Form->ModalResult(), mrOk);
    EXPECT_EQ(Head(id)->FieldByName("OrderState")->AsString(), "结账");
    const std::vector<std::string> jobs = server.Jobs();
    ASSERT_EQ(jobs.size(), printer.connections.size());
    if (jobs.empty()) continue;
    const auto paper = DecodeEscPos(jobs.back());
    EXPECT_EQ(SlipCopies(paper), 1);
    EXPECT_TRUE(HasLine(paper, "订单编号:" + std::string(id)));
    EXPECT_TRUE(HasLine(paper, "宫保鸡丁"));
  }
}

TEST_F(CheckoutTest, SilentNetworkPrinterDoesNotHoldTheWindow) {
  SilentPrinterListener silent;
  UseNetworkPrinter(silent.Port());
  const String id = NewOrder("57.80");
  Open(id);
  TAnswerWhenShown no("小票打印机没连接好", 'N');
  TAnswerWhenShown told(kNotPrinted, VK_RETURN);
  Press(VK_F5);
  Press('Y');
  Press(VK_RETURN);
  const auto start = std::chrono::steady_clock::now();
  Pump(20);
  const auto took = std::chrono::steady_clock::now() - start;
  std::printf("checkout with a silent network printer: %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  EXPECT_LT(took, std::chrono::milliseconds(5000));
  EXPECT_EQ(Boxes().size(), 4u);
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Head(id)->FieldByName("OrderState")->AsString(), "结账");
}

// A cashier who types on while a hung network printer holds the counter (a
// dish code, Enter, Enter) answers nothing with those keys: the question to
// print again comes up and waits for an answer given once it is shown, and
// the receipt was sent once. Its No then says the bill was not printed.
TEST_F(CheckoutTest, KeysTypedWhileThePrinterHangsAnswerNoQuestion) {
  const std::vector<std::string> deaf = {StatusPrinterServer::ReadsNothing};
  StatusPrinterServer server({deaf, deaf, deaf});
  UseNetworkPrinter(server.Port());
  const String id = NewOrder("57.80");
  Open(id);
  TAnswerWhenShown no("小票打印机没连接好", 'N');
  TAnswerWhenShown told(kNotPrinted, VK_RETURN);
  Press(VK_F5);
  Press('Y');
  Press(VK_RETURN);  // "准备打印账单": the printer is waited for from here
  Type("01003");
  Press(VK_RETURN);
  Press(VK_RETURN);
  Pump(20);
  EXPECT_EQ(BoxTexts(), (std::vector<String>{String("提示|") + kConfirm, String("提示|") + kPrinting,
                                             String("提示|") + kRetry, String("提示|") + kNotPrinted}));
  EXPECT_EQ(no.Answered(), 1) << "the question waited for its answer";
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Head(id)->FieldByName("OrderState")->AsString(), "结账");
  EXPECT_EQ(server.Jobs().size(), 1u) << "the receipt was sent once";
}

// ---------------------------------------------------------------------------
// Split payment.

class SplitTest : public CheckoutTest {
 protected:
  void TearDown() override {
    delete Split;
    Split = nullptr;
    CheckoutTest::TearDown();
  }
  void OpenSplit(const char* due) {
    delete Split;
    Boxes().clear();
    Split = new TUnionCheckoutForm(nullptr);
    Split->SetUIf(MakeUIf());
    Split->SetUnionDue(M(due));
    Split->lbPaidUpM->SetCaption(due);
    Split->lbPaidUpMbalance->SetCaption(due);
    Split->Show();
    Pump(10);
  }
  // Checks a means of payment by keys and types its amount. A voucher is
  // named by its number, which puts its face value into the amount: the
  // voucher typed is one numbered as its face value, stored for it.
  void Pay(TsuiCheckBox* box, const char* amount) {
    // Leaving an amount sends the focus to OK first.
    for (int i = 0; i < 2 && !box->Focused(); ++i) {
      box->SetFocus();
      Pump();
    }
    if (box == Split->cbTokenIncome && *amount) StoreVoucher(amount, amount);
    Press(VK_SPACE);
    Type(amount);
    Pump();
  }
  TUnionCheckoutForm* Split = nullptr;
};

// A paste into an amount of the split payment is taken as typed, or
// refused with a message and the amount shown stays.
TEST_F(SplitTest, PastedAmountIsTakenAsShownOrRefused) {
  OpenSplit("100.00");
  Pay(Split->cbCashIncome, "");
  ASSERT_EQ(Split->ActiveControl(), Split->etCashIncome);
  const String shown = Split->etCashIncome->Text();
  for (const char* pasted : {"NaN", "6O", "6\n0", "1e3"}) {
    SCOPED_TRACE(pasted);
    Boxes().clear();
    Split->etCashIncome->SelectAll();
    SetClipboardText(pasted);
    Press('V', SIM_CONTROL);
    Press(VK_RETURN);  // the refusal
    Pump(10);
    EXPECT_EQ(Split->etCashIncome->Text(), shown);
    EXPECT_EQ(BoxTexts(), std::vector<String>{String("提示|") + PasteRefusedText});
  }
  Boxes().clear();
  Split->etCashIncome->SelectAll();
  SetClipboardText("６０");
  Press(VK_INSERT, SIM_SHIFT);
  Pump(10);
  EXPECT_EQ(Split->etCashIncome->Text(), "60");
  EXPECT_DOUBLE_EQ(Split->etCashIncome->Value(), 60);
  EXPECT_TRUE(Boxes().empty());
}

// Return pressed through the split payment moves the focus over its check
// boxes and ticks none of them.
TEST_F(SplitTest, ReturnsThroughTheSplitTickNoBox) {
  OpenSplit("100.00");
  const std::map<String, bool> before = CheckBoxStates(Split);
  Split->cbCashIncome->SetFocus();
  Pump();
  std::vector<String> walked;
  for (int i = 0; i < 3; ++i) {
    Press(VK_RETURN);
    Pump();
    walked.push_back(Screen->ActiveControl() ? Screen->ActiveControl()->Name() : String());
  }
  EXPECT_EQ(walked, (std::vector<String>{"cbTokenIncome", "cbCreditCardIncome", "etMemoInfo"}));
  EXPECT_EQ(CheckBoxStates(Split), before);
  EXPECT_TRUE(Boxes().empty());
}

// While the change is more than the cash part, 找零 and 还应付 stay blank
// and the dialog says why as the cashier types; the reason goes when the
// figures come back.
TEST_F(SplitTest, BlankFiguresSayWhyWhileTyping) {
  OpenSplit("100.00");
  Pay(Split->cbTokenIncome, "120");
  EXPECT_EQ(Split->lbOldChange->Caption(), "");
  EXPECT_EQ(Split->lbPaidUpMbalance->Caption(), "");
  EXPECT_EQ(Split->lbReason->Caption(), ChangeOverCashText);
  Pay(Split->cbCashIncome, "30");
  EXPECT_EQ(Split->lbOldChange->Caption(), "");
  EXPECT_EQ(Split->lbReason->Caption(), ChangeOverCashText);
  // Leaving the cash amount sends the focus to OK first.
  for (int i = 0; i < 2 && !Split->etTokenIncome->Focused(); ++i) {
    Split->etTokenIncome->SetFocus();
    Pump();
  }
  Split->etTokenIncome->SelectAll();
  Type("80");
  Pump();
  EXPECT_EQ(Split->lbOldChange->Caption(), "10.00");
  EXPECT_EQ(Split->lbPaidUpMbalance->Caption(), "-10.00");
  EXPECT_EQ(Split->lbReason->Caption(), "");
  SaveWindowPng(Split, "split_reason_cleared");
  Split->etTokenIncome->SelectAll();
  Type("120");
  Pump();
  SaveWindowPng(Split, "split_reason_change_over_cash");
  EXPECT_EQ(Split->lbReason->Caption(), ChangeOverCashText);
  EXPECT_TRUE(Boxes().empty());
}

// An amount the dialog does not take (a part of a fen) blanks the figures
// and says so as the cashier types, before any reason of the change; the
// reason goes once the amount is mended.
TEST_F(SplitTest, AnAmountNotTakenSaysWhyWhileTyping) {
  OpenSplit("100.00");
  Pay(Split->cbCashIncome, "100.005");
  EXPECT_EQ(Split->lbOldChange->Caption(), "");
  EXPECT_EQ(Split->lbReason->Caption(), BadAmountText);
  Split->etCashIncome->SelectAll();
  Type("120");
  Pump();
  EXPECT_EQ(Split->lbOldChange->Caption(), "20.00");
  EXPECT_EQ(Split->lbReason->Caption(), "");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SplitTest, ChecksAndFigures) {
  struct Part {
    int means;  // 0 cash, 1 voucher, 2 card
    const char* amount;
  };
  struct Case {
    std::vector<Part> parts;
    const char* change;
    const char* balance;
    const char* refusal;  // nullptr: accepted
  };
  const Case cases[] = {
      {{{0, "60"}, {1, "40"}}, "0.00", "0.00", nullptr},
      {{{0, "50"}, {2, "30"}}, "0.00", "20.00", kUnderpaid},
      {{{0, "120"}}, "20.00", "-20.00", nullptr},
      {{{2, "100"}}, "0.00", "0.00", kCardMissing},
      // An amount the dialog does not take shows no figures.
      {{{0, "123456789012"}}, "", "", BadAmountText},
      {{{0, "1000000000000000"}}, "", "", BadAmountText},
      {{{1, "40"}, {0, "60.005"}}, "", "", BadAmountText},
      {{{2, "99999999.995"}, {1, "40"}}, "", "", BadAmountText},
      // Nor for change more than the cash part (vouchers and the card give
      // none): neither the change nor a negative 还应付.
      {{{1, "100"}, {2, "50"}}, "", "", ChangeOverCashText},
      {{{0, "10"}, {1, "101"}}, "", "", ChangeOverCashText},
      {{{0, "10"}, {1, "100"}}, "10.00", "-10.00", nullptr},
  };
  for (const Case& c : cases) {
    OpenSplit("100.00");
    EXPECT_EQ(Split->suBaseForm->GetCaption(), "联合结账");
    TsuiCheckBox* boxes[] = {Split->cbCashIncome, Split->cbTokenIncome, Split->cbCreditCardIncome};
    for (const Part& p : c.parts) Pay(boxes[p.means], p.amount);
    EXPECT_EQ(Split->lbOldChange->Caption(), c.change);
    EXPECT_EQ(Split->lbPaidUpMbalance->Caption(), c.balance);
    Press(VK_F5);
    Press(c.refusal ? VK_RETURN : 'Y');
    Pump(10);
    ASSERT_FALSE(Boxes().empty());
    if (c.refusal) {
      EXPECT_EQ(BoxTexts(), std::vector<String>{String("警告|") + c.refusal});
      EXPECT_NE(Split->ModalResult(), mrOk);
      if (c.refusal == kCardMissing) {
        EXPECT_EQ(Split->ActiveControl(), Split->etCardID);
      }
    } else {
      EXPECT_EQ(BoxTexts(), std::vector<String>{String("提示|") + kConfirm});
      EXPECT_EQ(Split->ModalResult(), mrOk);
    }
  }
}

// The change shows while it is typed as long as the cash part covers it;
// past that, the split shows neither the change nor a negative 还应付, and
// OK says why and the dialog stays open.
TEST_F(SplitTest, ChangeOverTheCashPartIsNotShownWhileTyping) {
  // Card 100 typed digit by digit after cash 20 on a bill of 13.00.
  OpenSplit("13.00");
  Pay(Split->cbCashIncome, "20");
  Pay(Split->cbCreditCardIncome, "");
  std::vector<String> shown;
  for (const char* digit : {"1", "0", "0"}) {
    Type(digit);
    Pump();
    shown.push_back(Split->lbOldChange->Caption() + "|" + Split->lbPaidUpMbalance->Caption());
  }
  EXPECT_EQ(shown, (std::vector<String>{"8.00|-8.00", "17.00|-17.00", "|"}));
  SaveWindowPng(Split, "split_change_over_cash");
  Press(VK_F5);
  Press(VK_RETURN);  // the refusal
  Pump(10);
  EXPECT_EQ(BoxTexts(), std::vector<String>{String("警告|") + ChangeOverCashText});
  EXPECT_NE(Split->ModalResult(), mrOk);
}

TEST_F(SplitTest, ChangeFollowsTheCashAndUncheckingClears) {
  OpenSplit("100.00");
  Pay(Split->cbCashIncome, "120");
  EXPECT_EQ(Split->lbOldChange->Caption(), "20.00");
  Split->etCashIncome->SetFocus();
  ClearFocusedEdit();
  Type("100");
  Pump();
  EXPECT_EQ(Split->lbOldChange->Caption(), "0.00");
  EXPECT_EQ(Split->lbPaidUpMbalance->Caption(), "0.00");
  // The card number comes with the card and goes with it.
  Pay(Split->cbCreditCardIncome, "5");
  EXPECT_TRUE(Split->etCardID->Enabled());
  Split->etCardID->SetFocus();
  Type(" 6222 ");
  Pump();
  EXPECT_EQ(Split->UnionInfo().CreditCardID, "6222");
  Split->cbCreditCardIncome->SetFocus();
  Press(VK_SPACE);
  Pump();
  EXPECT_FALSE(Split->etCardID->Enabled());
  EXPECT_EQ(Split->etCardID->Text(), "");
  EXPECT_FALSE(Split->etCreditCardIncome->Enabled());
  EXPECT_EQ(Split->UnionInfo().CreditCardIncome, Currency());
  EXPECT_EQ(Split->lbOldChange->Caption(), "0.00");
}

TEST_F(SplitTest, SplitPaymentFromTheCheckoutWritesItsParts) {
  struct Case {
    // F9 opens the split dialog on its first box; leaving an amount moves
    // the focus to OK, from where Shift+Tab walks back to the boxes.
    const char* keys;
    const char* token, *credit, *cardID, *change, *cashKept, *tendered;
  };
  const Case cases[] = {
      {"F9 SP 60 TAB STAB STAB STAB SP 40 F5 Y RET", "40", "0", "", "0", "60", "100"},
      {"F9 SP 120 F5 Y RET", "0", "0", "", "20", "100", "120"},
      {"F9 SP 30 TAB STAB STAB SP 70 TAB 6222020200112233 F5 Y RET", "0", "70", "6222020200112233", "0",
       "30", "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    StoreVoucher("40", "40");  // the voucher the keys name
    const String id = NewOrder("100.00");
    Open(id);
    Keys(c.keys);
    Pump(20);
    EXPECT_EQ(BoxTexts(), (std::vector<String>{String("提示|") + kConfirm, String("提示|") + kPrinting}));
    ASSERT_EQ(Form->ModalResult(), mrOk);
    auto h = Head(id);
    EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "结账");
    EXPECT_TRUE(h->FieldByName("IsUnionCheckout")->AsBoolean());
    EXPECT_EQ(h->FieldByName("PaidUpM")->AsCurrency(), M("100"));
    EXPECT_EQ(h->FieldByName("CusPayment")->AsCurrency(), M(c.tendered));
    EXPECT_EQ(h->FieldByName("OddChange")->AsCurrency(), M(c.change));
    EXPECT_EQ(h->FieldByName("CashIncome")->AsCurrency(), M(c.cashKept));
    EXPECT_EQ(h->FieldByName("TokenIncome")->AsCurrency(), M(c.token));
    EXPECT_EQ(h->FieldByName("CreditCardIncome")->AsCurrency(), M(c.credit));
    EXPECT_EQ(h->FieldByName("CreditCardID")->AsString(), c.cardID);
    const auto paper = Receipt();
    EXPECT_TRUE(HasLine(paper, "实收(人民币(RMB):" + FormatCurr("0.00", M(c.tendered))));
    EXPECT_TRUE(HasLine(paper, "找零:" + FormatCurr("0.00", M(c.change))));
    fs::remove(Folder + "PrinterUSB.bin");
  }
}

// Change is handed back from the cash part only: a split whose change is
// more than its cash is refused and nothing is stored; an accepted one
// stores incomes that are never negative and together come to the amount
// due, and what was tendered less the change is the amount due as well.
TEST_F(SplitTest, ChangeComesOnlyFromTheCashPart) {
  struct Case {
    const char* due;
    const char* cash, *token, *card;  // nullptr: that means unused
    const char* change;               // shown in the checkout after the split
  };
  const Case cases[] = {
      {"18.00", nullptr, "100", "50", nullptr},
      {"18.00", nullptr, "20", nullptr, nullptr},
      {"18.00", "10", nullptr, "20", nullptr},
      {"18.00", "0", "10", "10", nullptr},
      {"1768156.00", "1000000", "1000000", nullptr, "231844.00"},
      {"18.00", "10", "10", nullptr, "2.00"},
      {"18.00", "50", nullptr, "17", "49.00"},
      {"18.00", "2", "8", "10", "2.00"},
      {"18.00", nullptr, "18", nullptr, "0.00"},
      {"18.00", "18", nullptr, nullptr, "0.00"},
  };
  for (const Case& c : cases) {
    // F9 opens the split on the cash box; leaving an amount moves the focus
    // to OK, from where Shift+Tab walks back to the next box.
    String keys = "F9";
    keys += c.cash ? String(" SP ") + c.cash + " TAB STAB STAB STAB" : String(" TAB");
    keys += c.token ? String(" SP ") + c.token + " TAB STAB STAB" : String(" TAB");
    if (c.card) keys += String(" SP ") + c.card + " TAB 6222";
    keys += " F5";
    SCOPED_TRACE(String(c.due) + ": " + keys);
    // The voucher typed is numbered as its face value.
    if (c.token) StoreVoucher(c.token, c.token);
    const String id = NewOrder(c.due);
    Open(id);
    if (!c.change) {
      // Enter answers the refusal, F4 closes the split dialog.
      Keys(keys + " RET");
      Press(VK_F4);
      Pump(10);
      EXPECT_EQ(BoxTexts(), std::vector<String>{String("警告|") + ChangeOverCashText});
      EXPECT_NE(Form->ModalResult(), mrOk);
      EXPECT_FALSE(Form->Settled());
      auto h = Head(id);
      EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "消费");
      EXPECT_FALSE(h->FieldByName("IsUnionCheckout")->AsBoolean());
      EXPECT_FALSE(fs::exists(Folder + "PrinterUSB.bin"));
      continue;
    }
    Keys(keys + " Y RET");
    Pump(20);
    EXPECT_EQ(BoxTexts(), (std::vector<String>{String("提示|") + kConfirm, String("提示|") + kPrinting}));
    ASSERT_EQ(Form->ModalResult(), mrOk);
    EXPECT_EQ(Form->lbOldChange->Caption(), c.change);
    auto h = Head(id);
    auto money = [&](const char* field) { return h->FieldByName(field)->AsCurrency(); };
    EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "结账");
    EXPECT_EQ(money("PaidUpM"), M(c.due));
    EXPECT_EQ(money("OddChange"), M(c.change));
    for (const char* field : {"CashIncome", "TokenIncome", "CreditCardIncome"}) EXPECT_GE(money(field), Currency()) << field;
    EXPECT_EQ(money("CashIncome") + money("TokenIncome") + money("CreditCardIncome"), M(c.due));
    EXPECT_EQ(money("CusPayment") - money("OddChange"), M(c.due));
    EXPECT_EQ(money("TokenIncome"), M(c.token ? c.token : "0"));
    EXPECT_EQ(money("CreditCardIncome"), M(c.card ? c.card : "0"));
    EXPECT_TRUE(HasLine(Receipt(), "找零:" + String(c.change)));
    fs::remove(Folder + "PrinterUSB.bin");
  }
}

TEST_F(SplitTest, PicturesOfBothDialogs) {
  Configure({true, "0.88", true, false});
  const String id = NewOrder("100.00");
  Member member = kZhang;
  member.Discount = "0.95";
  Open(id, &member);
  Form->etMemoInfo->SetText("靠窗两位");
  Type("100");
  Pump(10);
  EXPECT_EQ(Form->lbDiscountPaidUpM->Caption(), "84.00");
  EXPECT_EQ(Form->lbOldChange->Caption(), "16.00");
  const String checkout = SaveWindowPng(Form, "checkout_dialog");
  std::printf("checkout dialog picture: %s\n", checkout.c_str());
  Form->Hide();
  Pump();

  OpenSplit("84.00");
  Split->etMemoInfo->SetText("靠窗两位");
  Pay(Split->cbCashIncome, "50");
  Pay(Split->cbCreditCardIncome, "40");
  Split->etCardID->SetFocus();
  Type("6222020200112233");
  Pump(10);
  EXPECT_EQ(Split->lbOldChange->Caption(), "6.00");
  EXPECT_EQ(Split->lbPaidUpMbalance->Caption(), "-6.00");
  const String split = SaveWindowPng(Split, "split_payment_dialog");
  std::printf("split payment dialog picture: %s\n", split.c_str());
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  EXPECT_TRUE(LoadPngPixels(checkout, &pixels, &w, &h));
  EXPECT_TRUE(LoadPngPixels(split, &pixels, &w, &h));
}

TEST_F(SplitTest, ASplitThatWasNotStoredLeavesASinglePayment) {
  const String id = NewOrder("100.00");
  RefuseWrites("RefuseMember", "update", "MemberInfo", "member locked");
  Open(id, &kZhang);
  StoreVoucher("50", "50");  // the voucher the keys name
  Keys("F9 SP 60 TAB STAB STAB STAB SP 50 F5 Y RET");
  RunLoop(20);
  // The split was accepted and its write failed, which the cashier is told.
  ASSERT_EQ(BoxTexts().size(), 2u) << testing::PrintToString(BoxTexts());
  EXPECT_EQ(BoxTexts()[0], String("提示|") + kConfirm);
  EXPECT_EQ(BoxTexts()[1].rfind(String("警告|") + NotBookedText, 0), 0u) << BoxTexts()[1];
  EXPECT_TRUE(fs::exists(Folder + "EventLog/Error.txt"));
  EXPECT_NE(Form->ModalResult(), mrOk);
  EXPECT_FALSE(Form->Settled());
  EXPECT_FALSE(Form->CheckOut().IsUnionCheckout);
  EXPECT_EQ(Form->etCusPayment->Text(), "100.00");
  EXPECT_EQ(Form->lbOldChange->Caption(), "0.00");
  auto h = Head(id);
  EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "消费");
  EXPECT_FALSE(h->FieldByName("IsUnionCheckout")->AsBoolean());
  EXPECT_EQ(Scalar("select CurPaySum from MemberInfo where MemberCode = '13800001'").AsInteger(), 0);
}

// A voucher pays only when the cashier names it (its number typed), while it
// is valid, issued and unused, and not above the due (vouchers give no
// change); paying records its use with the order, in the order's unit of
// work, so that it never pays twice. The voucher list shows it used and by
// which order.
TEST_F(SplitTest, AVoucherPaysOnceAndOnlyWhileValid) {
  StoreVoucher("601", "18");
  StoreVoucher("602", "18", "无效");
  StoreVoucher("603", "18", "有效", FormatDateTime("yyyy-mm-dd", Date() + 1));
  StoreVoucher("604", "30");
  struct Case {
    const char* name;
    const char* keys;     // after F9: the split opens on its cash box
    const char* refusal;  // nullptr: paid
  };
  const String first = NewOrder("18.00");
  const Case cases[] = {
      {"valid", "TAB SP 601", nullptr},
      {"used by the order before", "TAB SP 601", "代金券[601]已经使用过，不能再用！"},
      {"not valid", "TAB SP 602", "代金券[602]无效，不能使用！"},
      {"not issued yet", "TAB SP 603", "代金券[603]还没有发放，不能使用！"},
      {"no such voucher", "TAB SP 699", "代金券[699]不存在，不能使用！"},
      {"more than the due", "TAB SP 604", ChangeOverCashText},
  };
  String paidBy601;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const String id = paidBy601.empty() ? first : NewOrder("18.00");
    Open(id);
    Form->cbPrintOrder->SetChecked(false);
    Keys(String("F9 ") + c.keys + (c.refusal ? " F5 RET" : " F5 Y RET"));
    if (c.refusal) Press(VK_F4);  // closes the split dialog
    Pump(20);
    auto h = Head(id);
    if (!c.refusal) {
      ASSERT_EQ(Form->ModalResult(), mrOk);
      EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "结账");
      EXPECT_EQ(h->FieldByName("TokenIncome")->AsCurrency(), M("18"));
      paidBy601 = id;
      continue;
    }
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(BoxTexts()[0], String("警告|") + c.refusal);
    EXPECT_NE(Form->ModalResult(), mrOk);
    EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "消费");
    EXPECT_EQ(h->FieldByName("TokenIncome")->AsCurrency(), Currency());
  }
  // The voucher that paid is used, by that order; the others are as stored.
  auto state = [&](const char* v) {
    return Scalar("select TokenIncomeState from TakenIncomTable where TokenIncomeID = " + SqlQuoted(v)).AsString();
  };
  EXPECT_EQ(state("601"), "已使用");
  EXPECT_EQ(state("602"), "无效");
  EXPECT_EQ(state("603"), "有效");
  EXPECT_EQ(state("604"), "有效");
  auto recs = Query("select * from TakenIncomTableRec");
  ASSERT_EQ(recs->RecordCount(), 1);
  EXPECT_EQ(recs->FieldByName("TokenIncomeID")->AsString(), "601");
  EXPECT_EQ(recs->FieldByName("OrderID")->AsString(), paidBy601);
  EXPECT_EQ(recs->FieldByName("TokenIncome")->AsCurrency(), M("18"));
  EXPECT_EQ(Scalar("select sum(TokenIncome) from OrderInfo where OrderState = '结账'").AsCurrency(), M("18"));

  // The voucher list, as the back office shows it.
  std::unique_ptr<TTakenIncomForm> list(new TTakenIncomForm(nullptr));
  list->SetUIf(MakeUIf());
  list->Show();
  Pump(10);
  TDataSet* shown = SysSetDM->asTakenIncomTable;
  ASSERT_TRUE(shown->Locate("TokenIncomeID", Variant(String("601")), TLocateOptions{}));
  EXPECT_EQ(shown->FieldByName("TokenIncomeState")->AsString(), "已使用");
  EXPECT_EQ(shown->FieldByName("UsedOrderID")->AsString(), paidBy601);
  ASSERT_TRUE(shown->Locate("TokenIncomeID", Variant(String("602")), TLocateOptions{}));
  EXPECT_EQ(shown->FieldByName("UsedOrderID")->AsString(), "");
  bool titled = false;
  for (int i = 0; i < list->TakenIncomTableGrid->Columns()->Count(); ++i)
    titled = titled || list->TakenIncomTableGrid->Columns()->Items(i)->Title()->Caption() == "使用订单";
  EXPECT_TRUE(titled);
  SaveWindowPng(list.get(), "voucher_list_used");
  list->Hide();
}

// An amount typed as voucher with no voucher named is refused at OK.
TEST_F(SplitTest, AVoucherAmountNeedsItsVoucher) {
  OpenSplit("18.00");
  Pay(Split->cbTokenIncome, "");
  EXPECT_EQ(Split->ActiveControl(), Split->etTokenIncomeID) << "the voucher is named first";
  // Leaving the number goes to OK first; from there to the amount.
  for (int i = 0; i < 2 && !Split->etTokenIncome->Focused(); ++i) {
    Split->etTokenIncome->SetFocus();
    Pump();
  }
  ASSERT_TRUE(Split->etTokenIncome->Focused()) << (Screen->ActiveControl() ? Screen->ActiveControl()->Name() : String());
  Split->etTokenIncome->SelectAll();
  Type("18");
  Press(VK_F5);
  Press(VK_RETURN);
  Pump(10);
  EXPECT_EQ(BoxTexts(), std::vector<String>{String("警告|请输入代金券编号！")});
  EXPECT_NE(Split->ModalResult(), mrOk);
}

// The voucher is taken by one statement that takes it only while unused:
// of two counters paying with it at once, the second finds it gone.
TEST_F(SplitTest, AVoucherIsTakenOnce) {
  StoreVoucher("605", "18");
  TUnionCheckOutInfo split;
  split.TokenIncome = M("18");
  split.TokenIncomeID = "605";
  EXPECT_TRUE(UseVoucher(Db->ADOMainC, split, "KC1", "--------", "普通宾客"));
  EXPECT_FALSE(UseVoucher(Db->ADOMainC, split, "KC2", "--------", "普通宾客"));
  EXPECT_EQ(Scalar("select count(*) from TakenIncomTableRec where TokenIncomeID = '605'").AsInteger(), 1);
}

// The checkout's remark and the split payment's show the order's remark (a
// take-away order's delivery address) and take no typing: a text typed
// there would be dropped, and the address stays the address.
TEST_F(SplitTest, TheRemarkShownTakesNoTyping) {
  const String id = NewOneLineOrder(TableTakeAway, M("18"), Now());
  Exec("update OrderInfo set MemoInfo = '幸福路1号' where OrderID = " + SqlQuoted(id));
  Form = OpenTakeAwayCheckout(TableTakeAway, id);
  ASSERT_NE(Form, nullptr);
  Form->cbPrintOrder->SetChecked(false);
  Form->etMemoInfo->SetText("幸福路1号");  // as the take-away list hands it
  Form->etMemoInfo->SetFocus();
  Pump();
  Type("加辣");
  Pump();
  EXPECT_EQ(Form->etMemoInfo->Text(), "幸福路1号");
  String splitRemark;
  TIdleScript script({[&] {
    auto* split = dynamic_cast<TUnionCheckoutForm*>(Screen->ActiveForm());
    ASSERT_NE(split, nullptr);
    split->etMemoInfo->SetFocus();
    Type("少冰");
    Pump();
    splitRemark = split->etMemoInfo->Text();
    Press(VK_F4);
  }});
  script.Attach();
  Press(VK_F9);
  Pump(20);
  script.Detach();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(splitRemark, "幸福路1号");
  Form->etCusPayment->SetFocus();
  ClearFocusedEdit();
  Type("18");
  SettleByKeys();
  ASSERT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Head(id)->FieldByName("MemoInfo")->AsString(), "幸福路1号");
}
