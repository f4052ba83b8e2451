// Member-card top-up and refund end to end: the dialog driven by keys with
// the member's card on the staged reader, then the balance, the transaction
// rows, the operation log and the slip on the front printer's paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "../devices/TestPrinterServer.h"
#include "FullDisk.h"
#include "MemberTestSupport.h"
#include "TestEngine.h"
#include "PrintingNotice.h"
#include "UCardReader.h"
#include "UBaseForm.h"
#include "UMemberCZZYForm.h"
#include "rtl/DateUtils.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

const char kCard[] = "A1B2C3D4";

Currency M(const char* Text) { return StrToCurr(Text); }

bool HasLine(const std::vector<std::string>& Lines, const std::string& Part) {
  return std::any_of(Lines.begin(), Lines.end(), [&](const std::string& l) { return l.find(Part) != std::string::npos; });
}

}  // namespace

class MemberCardTest : public MemberTest {
 protected:
  void SetUp() override {
    MemberTest::SetUp();
    // The card transactions counted below are this fixture's alone: the
    // demo members' top-ups go.
    Exec("delete from MemberRec");
    AddMember(kCard, "王五", "35.5");
    PutCard(kCard);
  }
  void TearDown() override {
    Form.reset();
    Pump();
    MemberTest::TearDown();
  }
  void Open(bool Refund) { Open(Refund, MakeUIf()); }
  void Open(bool Refund, const TUIf& UIf) {
    Form = std::make_unique<TMemberCZZYForm>(nullptr);
    Form->SetUIf(UIf);
    Form->SetExchangeType(Refund ? "退款" : "充值");
    Form->SetMode(Refund ? "TK" : "CZ");
    Form->Show();
    Pump();
    Boxes().clear();
  }
  // F3 reads the card; the amount is typed into the amount field that the
  // read put the focus on; F5 books, and Enter closes the box it shows.
  void ReadCard() {
    Press(VK_F3);
    Pump();
  }
  void Book(const String& Amount) {
    BookKeys(Amount);
    Pump();
  }
  // The keys of Book, queued: the boxes that follow the success box take
  // the keys queued after them.
  void BookKeys(const String& Amount) {
    Form->suiStoreMoney->SetFocus();
    ClearFocusedEdit();
    Type(Amount);
    Press(VK_F5);
    Press(VK_RETURN);  // the success box
  }
  int Recs() { return Count("MemberRec", "MemberCode = " + SqlQuoted(kCard)); }
  int Logs(const String& Text) { return Count("PubSystemLog", "Remarks = " + SqlQuoted(Text)); }

  std::unique_ptr<TMemberCZZYForm> Form;
};

TEST_F(MemberCardTest, TopUpBooksOnceWithItsRowLogAndSlip) {
  Open(false);
  EXPECT_EQ(Form->suBaseForm->GetCaption(), "会员卡充值");
  EXPECT_EQ(Form->Label15->Caption(), "充值金额：");
  EXPECT_EQ(Form->btOK->Caption(), "充值(F5)");
  EXPECT_FALSE(Form->atOK->Enabled()) << "nothing to book before a card is read";
  EXPECT_EQ(Form->etMemberCode->Text(), "--------");
  ReadCard();
  EXPECT_TRUE(Form->atOK->Enabled());
  EXPECT_EQ(Form->etMemberCode->Text(), kCard);
  EXPECT_EQ(Form->etMemberName->Text(), "王五");
  EXPECT_EQ(Form->lbMemberTypeName->Caption(), "金卡会员");
  EXPECT_EQ(Form->suiCurStoreMoney->Text(), "35.50");
  SaveWindowPng(Form.get(), "member_card_topup");

  Book("100");
  EXPECT_EQ(StoreMoney(kCard), M("135.5"));
  EXPECT_EQ(Form->suiCurStoreMoney->Text(), "135.50");
  EXPECT_EQ(Form->suiStoreMoney->Text(), "0.00");
  EXPECT_FALSE(Form->atOK->Enabled()) << "the next operation needs a new card read";
  EXPECT_EQ(BoxTexts(), std::vector<String>{String("提示|") + kCard + "当前会员编号成功充值(人民币):100.00"});
  ASSERT_EQ(Recs(), 1);
  auto rec = Query("select * from MemberRec where MemberCode = " + SqlQuoted(kCard));
  EXPECT_EQ(rec->FieldByName("ExchangeType")->AsString(), "充值");
  EXPECT_EQ(rec->FieldByName("ExchangeMoney")->AsCurrency(), M("100"));
  EXPECT_EQ(rec->FieldByName("IsChalkItUp")->AsString(), "未记");
  EXPECT_EQ(rec->FieldByName("MemberName")->AsString(), "王五");
  EXPECT_EQ(rec->FieldByName("COEMPName")->AsString(), "超级用户");
  EXPECT_EQ(rec->FieldByName("SysID")->AsInteger(), 7);
  const String id = rec->FieldByName("OrderID")->AsString();
  EXPECT_EQ(id.size(), 16u);
  EXPECT_EQ(id.substr(14), "01") << "the counter's number, the default of the options file";
  EXPECT_EQ(id.substr(0, 2), "CZ");
  EXPECT_EQ(id, Form->OrderID());
  EXPECT_EQ(rec->FieldByName("ExchangeDateTime")->AsString(), rec->FieldByName("ChalkItUpDateTime")->AsString());
  EXPECT_EQ(Logs(String(kCard) + "当前会员编号成功充值(人民币):100.00"), 1);
  EXPECT_EQ(Logs(String(kCard) + "成功充值:100.00"), 1);
  const auto paper = Paper();
  for (const char* line : {"会员卡充值小票", "原卡金额: 35.50", "充值金额: 100.00", "现卡金额: 135.50", "会员名称: 王五",
                           "会员类型: 金卡会员"})
    EXPECT_TRUE(HasLine(paper, line)) << line;
  EXPECT_TRUE(HasLine(paper, "单据编号: " + id));

  // A second F5 (and a second amount) books nothing without a new read.
  Boxes().clear();
  Book("50");
  EXPECT_EQ(StoreMoney(kCard), M("135.5"));
  EXPECT_EQ(Recs(), 1);
  EXPECT_TRUE(Boxes().empty());
}

// Each amount is typed after a fresh card read on a card holding 35.50.
TEST_F(MemberCardTest, AmountsRefusedOrBooked) {
  struct Case {
    bool refund;
    const char* typed;
    const char* box;      // "" when the booking goes through
    const char* balance;  // after
  };
  const Case cases[] = {
      {false, "0", "充值金额不能小于等于0,充值操作失败！", "35.5"},
      {true, "0.00", "退款金额不能小于等于0,退款操作失败！", "35.5"},
      {true, "35.51", "退款金额不能大于可用金额,退款操作失败！", "35.5"},
      {false, "12.345", "金额输入不正确，请输入数字(最多两位小数)！", "35.5"},
      {false, "99999999999999", "金额输入不正确，请输入数字(最多两位小数)！", "35.5"},
      {false, "0.01", "", "35.51"},
      {true, "0.01", "", "35.5"},
      {true, "35.50", "", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.refund ? "refund " : "top-up ") + c.typed);
    const int recsBefore = Recs();
    Open(c.refund);
    ReadCard();
    Form->suiStoreMoney->SetFocus();
    ClearFocusedEdit();
    Type(c.typed);
    Press(VK_F5);
    Press(VK_RETURN);
    Pump();
    EXPECT_EQ(StoreMoney(kCard), M(c.balance));
    ASSERT_EQ(Boxes().size(), 1u);
    if (*c.box) {
      EXPECT_EQ(BoxTexts()[0], String("提示|") + c.box);
      EXPECT_TRUE(Form->atOK->Enabled()) << "a refused amount keeps OK";
      EXPECT_EQ(Recs(), recsBefore);
    } else {
      EXPECT_EQ(Recs(), recsBefore + 1);
      EXPECT_FALSE(Form->atOK->Enabled());
    }
    Form.reset();
  }
  // Refunds are booked negative; the balance is the opening one plus the rows.
  auto sum = Scalar("select sum(ExchangeMoney) from MemberRec where MemberCode = " + SqlQuoted(kCard));
  EXPECT_EQ(M("35.5") + sum.AsCurrency(), StoreMoney(kCard));
  EXPECT_EQ(Count("MemberRec", "ExchangeType = '退款' and ExchangeMoney < 0"), 2);
}

// A top-up needs the right 会员充值 and a refund 会员退款, whatever window
// opened the dialog: an operator with the other right alone is refused with
// "没有…的权限！" and nothing is booked.
TEST_F(MemberCardTest, ATopUpAndARefundEachNeedTheirOwnRight) {
  struct Case {
    bool refund;
    const char* right;  // the operator's one right
    const char* box;
    const char* balance;  // after
  };
  const Case cases[] = {
      {false, "会员退款", "警告|没有会员充值的权限！", "35.5"},
      {true, "会员充值", "警告|没有会员退款的权限！", "35.5"},
      {false, "会员充值", "提示|A1B2C3D4当前会员编号成功充值(人民币):10.00", "45.5"},
      {true, "会员退款", "提示|A1B2C3D4当前会员编号成功退款(人民币):10.00", "35.5"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.refund ? "refund by " : "top-up by ") + c.right);
    const int recsBefore = Recs();
    const bool booked = String(c.box).rfind("提示|", 0) == 0;
    Open(c.refund, OperatorWith("E0" + IntToStr(++n), "王芳", {c.right}));
    ReadCard();
    ASSERT_TRUE(Form->atOK->Enabled());
    Book("10");
    EXPECT_EQ(BoxTexts(), std::vector<String>{c.box});
    EXPECT_EQ(StoreMoney(kCard), M(c.balance));
    EXPECT_EQ(Recs(), recsBefore + (booked ? 1 : 0));
    Form.reset();
  }
}

// A top-up that would take the balance past what the money column keeps
// exact is refused as a whole: the balance stays, no transaction row.
TEST_F(MemberCardTest, TopUpBeyondTheBalanceLimitBooksNothing) {
  Exec("update MemberInfo set StoreMoney = 900719925474.00 where MemberCode = " + SqlQuoted(kCard));
  Open(false);
  ReadCard();
  EXPECT_EQ(Form->suiCurStoreMoney->Text(), "900719925474.00");
  Book("1");
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|金额超出允许范围，操作失败！"});
  EXPECT_EQ(StoreMoney(kCard), M("900719925474"));
  EXPECT_EQ(Recs(), 0);
  EXPECT_TRUE(Form->atOK->Enabled()) << "a refused amount keeps OK";
}

// Letters and a second decimal point never reach the amount field.
// The amount takes a number only: a letter, a second point or a minus is
// refused with a message that says why (each answered with Enter), and the
// rest is typed on.
TEST_F(MemberCardTest, AmountFieldTakesOnlyANumber) {
  Open(false);
  ReadCard();
  Form->suiStoreMoney->SetFocus();
  ClearFocusedEdit();
  const char* const digits = "这里只能输入数字和小数点！";
  const char* const point = "这里只能有一个小数点！";
  struct Step {
    const char* keys;
    const char* said;  // nullptr: taken
  };
  for (const Step& step : {Step{"1", nullptr}, Step{"a", digits}, Step{"2.", nullptr}, Step{"b", digits},
                           Step{"3", nullptr}, Step{".", point}, Step{"4", nullptr}, Step{"-", RefusedMinusText}}) {
    SCOPED_TRACE(step.keys);
    Boxes().clear();
    Type(step.keys);
    if (step.said) Press(VK_RETURN);
    Pump();
    EXPECT_EQ(BoxTexts(), step.said ? std::vector<String>{String("提示|") + step.said} : std::vector<String>{});
  }
  EXPECT_EQ(Form->suiStoreMoney->Text(), "12.34");
  Form->lb500->Click();
  EXPECT_EQ(Form->suiStoreMoney->Text(), "500.00");
}

// "-100" typed as a top-up or a refund books nothing: the minus is refused
// with its message, and the digits typed while it is shown go nowhere.
TEST_F(MemberCardTest, AMinusTypedBooksNothing) {
  for (bool refund : {false, true}) {
    SCOPED_TRACE(refund ? "refund" : "top-up");
    const int recsBefore = Recs();
    Open(refund);
    ReadCard();
    Form->suiStoreMoney->SetFocus();
    ClearFocusedEdit();
    Type("-100");
    Press(VK_RETURN);  // answers the refusal
    Pump();
    EXPECT_EQ(BoxTexts(), std::vector<String>{String("提示|") + RefusedMinusText});
    EXPECT_EQ(Form->suiStoreMoney->Text(), "");
    Boxes().clear();
    Press(VK_F5);
    Press(VK_RETURN);
    Pump();
    EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|金额输入不正确，请输入数字(最多两位小数)！"});
    EXPECT_EQ(StoreMoney(kCard), M("35.5"));
    EXPECT_EQ(Recs(), recsBefore);
    Form.reset();
  }
}

TEST(CardAmountText, ReadsFenExactly) {
  struct Case {
    const char* text;
    bool ok;
    const char* amount;
  };
  const Case cases[] = {
      {"100", true, "100"},     {" 100.5 ", true, "100.5"}, {"0.01", true, "0.01"}, {".5", true, "0.5"},
      {"7.", true, "7"},        {"-5", true, "-5"},         {"", false, "0"},       {"abc", false, "0"},
      {"1.2.3", false, "0"},    {"10.005", false, "0"},     {"1e3", false, "0"},    {"12a", false, "0"},
      {".", false, "0"},        {"0900719925474.0992", false, "0"},
      {"900719925474.09", true, "900719925474.09"},
  };
  for (const Case& c : cases) {
    Currency amount;
    EXPECT_EQ(ParseCardAmount(c.text, amount), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(amount, StrToCurr(c.amount)) << c.text;
    }
  }
}

// Unknown, stopped or absent cards, and no configured reader: nothing can
// be booked.
TEST_F(MemberCardTest, CardsThatBookNothing) {
  AddMember("DEADBEEF", "停用会员", "10", "普通会员", "停用");
  struct Case {
    const char* card;
    int readerIF;
    const char* box;
  };
  const Case cases[] = {
      {"0BADCAFE", 0, "提示|会员编号不存在或者停用，不能充值！"},
      {"DEADBEEF", 0, "提示|会员编号不存在或者停用，不能充值！"},
      {"", 0, "提示|没有读到会员卡，请把卡放好后重新读卡！"},
      {kCard, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    PutCard(c.card);
    Db->SysConfigure.ReaderIF = c.readerIF;
    Open(false);
    Press(VK_F3);
    Press(VK_RETURN);  // waits in the queue for the refusal
    Pump();
    EXPECT_FALSE(Form->atOK->Enabled());
    if (*c.box) {
      EXPECT_EQ(BoxTexts(), std::vector<String>{c.box});
      EXPECT_EQ(Form->etMemberName->Text(), "普通宾客");
      EXPECT_EQ(Form->suiCurStoreMoney->Text(), "0.00");
    } else {
      EXPECT_TRUE(Boxes().empty());
      EXPECT_EQ(Form->etMemberCode->Text(), "--------");
    }
    Form.reset();
  }
  EXPECT_EQ(Count("MemberRec"), 0);
}

// A desk reader on a serial line that sends slowly, a byte every 10 ms: a
// 读卡 that opens while the reader is in the middle of a line (its head
// "00" already on the line) drops its tail ("01", which with the head would
// read as card 00000001) and takes the next whole line, 王五's card. A read that then finds no card on the reader,
// or no reader (unplugged), clears the member shown before the cashier is
// told which: no card, or the reader's fault.
TEST_F(MemberCardTest, ASlowCardLineIsReadFromItsNextWholeLine) {
  // Each line ends with a carriage return, as such a reader sends it.
  const std::string cardLine = std::string("01\r") + kCard + "\r";
  SlowCardReaderLine reader(10, cardLine);
  if (!reader.Made()) GTEST_SKIP() << "no pseudo-terminal";
  auto useReader = [&](const std::string& device) {
    std::ofstream(Folder + "LibaryDir/CardReader.ini", std::ios::trunc) << "[Port3]\nDevice=" << device
                                                                        << "\nBaud=9600\n";
  };
  useReader(reader.Path());
  Db->SysConfigure.ReaderIF = 3;
  Open(false);
  WatchedWindow() = Form->etMemberName->Handle();
  ASSERT_TRUE(reader.PutWaiting("00"));
  auto expectMember = [&] {
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Form->etMemberCode->Text(), kCard);
    EXPECT_EQ(Form->etMemberName->Text(), "王五");
    EXPECT_EQ(Form->suiCurStoreMoney->Text(), "35.50");
    EXPECT_TRUE(Form->atOK->Enabled());
  };
  ReadCard();
  expectMember();

  struct Failure {
    const char* what;
    bool unplugged;  // else the reader sends nothing: no card on it
    const char* text;
  } failures[] = {{"no card", false, NoCardReadText}, {"unplugged", true, NoReaderText}};
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    reader.SetScript(cardLine);
    useReader(reader.Path());
    ASSERT_TRUE(reader.PutWaiting("00"));
    Boxes().clear();
    ReadCard();
    expectMember();
    reader.SetScript("");
    if (f.unplugged) useReader(Folder + "no-such-reader");
    Boxes().clear();
    Press(VK_F3);
    Press(VK_RETURN);  // waits in the queue for the box
    Pump();
    ASSERT_EQ(BoxTexts(), std::vector<String>{String("提示|") + f.text});
    EXPECT_EQ(Boxes()[0].Watched, "普通宾客") << "the member shown went before the box came up";
    EXPECT_EQ(Form->etMemberCode->Text(), "--------");
    EXPECT_EQ(Form->etMemberName->Text(), "普通宾客");
    EXPECT_EQ(Form->suiCurStoreMoney->Text(), "0.00");
    EXPECT_FALSE(Form->atOK->Enabled());
  }
  EXPECT_EQ(Count("MemberRec"), 0);
}

// The amount, then Return three times, as a hurried cashier does: the
// focus passes 打印小票 without unticking it, and the third Return on 充值
// books the top-up with its slip.
TEST_F(MemberCardTest, ReturnsThroughTheTopUpTickNoBox) {
  Open(false);
  ReadCard();
  ASSERT_TRUE(Form->suiStoreMoney->Focused());
  Type("20");
  Press(VK_RETURN);
  Press(VK_RETURN);
  Press(VK_RETURN);
  Press(VK_RETURN);  // the success box
  Pump(10);
  EXPECT_TRUE(Form->cbPrintOrder->Checked());
  EXPECT_EQ(StoreMoney(kCard), M("55.5"));
  EXPECT_EQ(BoxTexts(), std::vector<String>{String("提示|") + kCard + "当前会员编号成功充值(人民币):20.00"});
  EXPECT_TRUE(HasLine(Paper(), "充值金额: 20.00")) << "the slip";
}

// A card books to the member whose code it is, or to nobody: the card of a
// stopped member (its serial that member's code) is refused for top-up and
// refund, also when the serial is part of another member's mobile number; a
// serial that is no member's code is refused with the same message, though
// it is part of another member's mobile number, code or name, and books
// nothing to that member. A member stopped after the read books nothing. A
// refused card shows the walk-in guest's level.
TEST_F(MemberCardTest, AStoppedCardIsRefusedAndACardBooksToTheMemberFound) {
  const char kUnknown[] = "提示|会员编号不存在或者停用，不能充值！";
  AddMember("00001234", "停用会员", "50", "普通会员", "停用");
  AddMember("M1234", "李四", "20");
  Exec("update MemberInfo set MobilePhone = '13900001234' where MemberCode = 'M1234'");
  // The card read is refused, shown as the walk-in guest's, and F5 then
  // books nothing.
  const auto readRefused = [&](const String& Serial, const String& Amount) {
    PutCard(Serial);
    Press(VK_F3);
    Press(VK_RETURN);  // the refusal
    Pump();
    EXPECT_EQ(BoxTexts(), std::vector<String>{kUnknown});
    EXPECT_FALSE(Form->atOK->Enabled());
    EXPECT_EQ(Form->etMemberName->Text(), "普通宾客");
    EXPECT_EQ(Form->lbMemberTypeName->Caption(), "普通会员");
    Boxes().clear();
    BookKeys(Amount);
    Pump();
    EXPECT_TRUE(Boxes().empty()) << "F5 books nothing";
  };
  for (bool refund : {false, true}) {
    SCOPED_TRACE(refund ? "refund" : "top-up");
    PutCard(kCard);
    Open(refund);
    ReadCard();
    ASSERT_EQ(Form->lbMemberTypeName->Caption(), "金卡会员");
    readRefused("00001234", refund ? "70" : "20");
    EXPECT_EQ(StoreMoney("00001234"), M("50"));
    EXPECT_EQ(StoreMoney("M1234"), M("20"));
    Form.reset();
  }
  // Serials registered to nobody: the last eight digits of a member's
  // mobile number (王芳's of the sample members, one added here), a part of
  // a member's code, of a member's name.
  AddMember("M5678", "赵六", "30", "银卡会员");
  Exec("update MemberInfo set MobilePhone = '13900005678' where MemberCode = 'M5678'");
  AddMember("XABCD1234", "钱七", "40");
  AddMember("M9", "卡EF012345", "60");
  const String phone = Scalar("select MobilePhone from MemberInfo where MemberCode = '13800002'").AsString();
  ASSERT_GE(phone.size(), 8u);
  const String wangFang = phone.substr(phone.size() - 8);
  for (const String& serial : {String("00005678"), wangFang, String("ABCD1234"), String("EF012345")}) {
    SCOPED_TRACE(serial);
    ASSERT_EQ(Count("MemberInfo", "MemberCode = " + SqlQuoted(serial)), 0);
    std::map<String, Currency> before;
    for (const char* code : {"M5678", "13800002", "XABCD1234", "M9"}) before[code] = StoreMoney(code);
    Open(false);
    readRefused(serial, "20");
    for (const auto& [code, money] : before) EXPECT_EQ(StoreMoney(code), money) << code;
    Form.reset();
  }
  EXPECT_EQ(Count("MemberRec"), 0);
  // Stopped between the read and the booking: nothing is booked.
  Form.reset();
  PutCard(kCard);
  Open(false);
  ReadCard();
  Exec("update MemberInfo set UserState = '停用' where MemberCode = " + SqlQuoted(kCard));
  Book("20");
  EXPECT_EQ(BoxTexts(), std::vector<String>{"提示|当前会员编号充值失败！"});
  EXPECT_EQ(StoreMoney(kCard), M("35.5"));
  EXPECT_EQ(Count("MemberRec"), 0);
}

// A printer that fails and a declined reprint keep the booking.
TEST_F(MemberCardTest, DeclinedReprintKeepsTheTransaction) {
  std::ofstream(Folder + "LibaryDir/ZTPrintIF.ini") << "[Ports]\nUSB=dev:../no-such-device\n";
  Open(true);
  ReadCard();
  TAnswerWhenShown no("小票打印机没连接好", 'N');
  TAnswerWhenShown told("小票没有打印", VK_RETURN);
  BookKeys("10");
  Pump(10);
  EXPECT_EQ(StoreMoney(kCard), M("25.5"));
  EXPECT_EQ(Recs(), 1);
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(BoxTexts()[1], "提示|小票打印机没连接好，\n或者没有打印纸!\n准备好了按[是]再次打印,否则不打印。");
  EXPECT_EQ(BoxTexts()[2], "提示|退款已经完成，小票没有打印！");
}

// A top-up slip that did not reach the printer (a printer file on a full
// disk, a network printer that answers its status and hangs up) brings the
// question; yes prints the whole slip once the printer takes it. A printer
// that takes it and answers asks nothing.
TEST_F(MemberCardTest, SlipThatDidNotPrintIsAskedForAgain) {
  Currency expected = StoreMoney(kCard);
  for (const RetryPrinter& printer : RetryPrinters()) {
    expected += M("10");
    SCOPED_TRACE(printer.port);
    StatusPrinterServer server(printer.connections);
    AddPrinterPort(Folder + "LibaryDir/ZTPrintIF.ini", printer, server);
    Exec(String("update SysConfigure set PrinterIF = '") + printer.port + "'");
    Db->LoadSysConfigure();
    Open(false);
    ReadCard();
    TAnswerWhenShown answers("小票打印机没连接好", printer.answers);
    TAnswerWhenShown told("小票没有打印", VK_RETURN);
    BookKeys("10");
    const bool gaveUp = std::strchr(printer.answers, 'N') != nullptr;
    Pump(10);
    std::vector<String> boxes = {String("提示|") + kCard + "当前会员编号成功充值(人民币):10.00"};
    boxes.resize(1 + std::strlen(printer.answers),
                 "提示|小票打印机没连接好，\n或者没有打印纸!\n准备好了按[是]再次打印,否则不打印。");
    if (gaveUp) boxes.push_back("提示|充值已经完成，小票没有打印！");
    EXPECT_EQ(BoxTexts(), boxes);
    const std::vector<std::string> jobs = server.Jobs();
    ASSERT_EQ(jobs.size(), printer.connections.size());
    if (jobs.empty()) continue;
    const auto slip = DecodeEscPos(jobs.back());
    EXPECT_EQ(SlipCopies(slip), 1);
    EXPECT_TRUE(HasLine(slip, "会员卡充值小票"));
    EXPECT_TRUE(HasLine(slip, "单据编号: " + std::string(Form->OrderID())));
  }
  EXPECT_EQ(StoreMoney(kCard), expected) << "each top-up booked once";
}

// A top-up or refund slip that takes a while, on a serial printer taking
// some 240 bytes a second, says so in the dialog itself ("正在打印：第 1 份，
// 共 1 份"), the dialog repainted, until the printer has answered; then the
// notice is gone. A card read (F3), an amount and the booking key (F5)
// typed meanwhile do nothing: the amount is booked once and its slip
// printed once.
TEST_F(MemberCardTest, ASlowSlipSaysInTheDialogThatItIsPrinting) {
  SerialLinePrinter line(240, SerialLinePrinter::AnswersAll);
  if (!line.Made()) GTEST_SKIP() << "no pseudo-terminal";
  std::ofstream(Folder + "LibaryDir/ZTPrintIF.ini", std::ios::app) << "LINE=serial:" << line.Path() << ":2400\n";
  Exec("update SysConfigure set PrinterIF = 'LINE'");
  Db->LoadSysConfigure();
  struct Case {
    bool refund;
    const char* amount;
    const char* done;  // the box of the booking
    const char* title;
    const char* balance;
    const char* png;
  };
  const Case cases[] = {
      {false, "100", "当前会员编号成功充值(人民币):100.00", "会员卡充值小票", "135.5", "member_topup_printing"},
      {true, "10", "当前会员编号成功退款(人民币):10.00", "会员卡退款小票", "125.5", "member_refund_printing"}};
  int booked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Open(c.refund);
    ReadCard();
    const std::size_t printed = line.Received().size();
    String png;
    TPrintingNoticeWatch watch([&](TForm*) {
      png = SaveWindowPng(Form.get(), c.png);
      Press(VK_F3);
      Type("50");
      Press(VK_F5);
      Press(VK_RETURN);
    });
    BookKeys(c.amount);
    Pump(20);
    watch.ExpectCopiesShownIn(Form.get(), 1);
    EXPECT_FALSE(png.empty());
    EXPECT_EQ(NoticeOn(Form.get()), "") << "the notice goes with the printing";
    EXPECT_EQ(BoxTexts(), std::vector<String>{String("提示|") + kCard + c.done});
    EXPECT_EQ(StoreMoney(kCard), M(c.balance));
    EXPECT_EQ(Recs(), ++booked);
    const auto slip = DecodeEscPos(line.Received().substr(printed));
    EXPECT_EQ(SlipCopies(slip), 1);
    EXPECT_TRUE(HasLine(slip, c.title));
    EXPECT_TRUE(HasLine(slip, "单据编号: " + std::string(Form->OrderID())));
  }
}

// The booking is one unit: a failure after the balance was written leaves
// the balance as it was.
TEST_F(MemberCardTest, FailedBookingLeavesAllAsItWas) {
  // An operator name longer than its column makes the transaction row fail.
  TUIf uif = MakeUIf();
  uif.EMPName = String(30, 'x');
  TCardExchange x;
  x.MemberCode = kCard;
  x.MemberName = "王五";
  x.ExchangeType = "充值";
  x.Mode = "CZ";
  x.Amount = M("10");
  const int logs = Count("PubSystemLog");
  EXPECT_ANY_THROW(BookCardExchange(uif, x, Now()));
  EXPECT_EQ(StoreMoney(kCard), M("35.5"));
  EXPECT_EQ(Recs(), 0);
  EXPECT_EQ(Count("PubSystemLog"), logs);
  // A code that no member has books nothing either.
  x.MemberCode = "NOSUCH";
  EXPECT_EQ(BookCardExchange(MakeUIf(), x, Now()), TCardBooking::NoMember);
  EXPECT_EQ(Count("MemberRec"), 0);
}

// A booking the database refuses (a database that takes no writes, a disk
// that fills while the transaction row is written) books nothing, and the
// cashier, who may hold the money already, is told so; F5 books once the
// database takes writes again.
TEST_F(MemberCardTest, ABookingTheDatabaseRefusesSaysNothingWasBooked) {
  struct Case {
    bool refund;
    TestWriteFault fault;
    const char* reason;   // in the warning
    const char* balance;  // after the second F5
  };
  const Case cases[] = {
      {false, ReadOnlyFault(), "数据库为只读", "55.5"},
      {true, DiskFault("full_disk", "insert", "MemberRec", true), "磁盘空间不足", "35.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault.Put);
    Open(c.refund);
    ReadCard();
    const Currency before = StoreMoney(kCard);
    const int recs = Recs(), logs = Count("PubSystemLog");
    std::filesystem::remove(Folder + "PrinterUSB.bin");
    Db->ADOMainC->ExecuteNative(c.fault.Put);
    Book("20");
    Db->ADOMainC->ExecuteNative(c.fault.Take);
    ASSERT_EQ(Boxes().size(), 1u) << testing::PrintToString(BoxTexts());
    EXPECT_EQ(Boxes()[0].Caption, "警告");
    EXPECT_EQ(Boxes()[0].Text.rfind(String(NotBookedText) + c.reason, 0), 0u) << Boxes()[0].Text;
    EXPECT_EQ(StoreMoney(kCard), before);
    EXPECT_EQ(Recs(), recs);
    EXPECT_EQ(Count("PubSystemLog"), logs);
    EXPECT_FALSE(Db->ADOMainC->InTransaction());
    EXPECT_TRUE(Paper().empty()) << "a slip for a booking that is not on file";
    EXPECT_TRUE(Form->atOK->Enabled());

    Boxes().clear();
    Book("20");
    EXPECT_EQ(StoreMoney(kCard), M(c.balance));
    EXPECT_EQ(Recs(), recs + 1);
    EXPECT_EQ(Boxes().size(), 1u) << testing::PrintToString(BoxTexts());
  }
}

// A top-up on a disk that fills up: the database's folder on a disk with
// room for its files and not for the journal of a booking.
TEST_F(MemberCardTest, ATopUpOnAFullDiskSaysNothingWasBooked) {
  if (TestOnServer()) GTEST_SKIP() << "the database is on the server, not in the program's folder";
  namespace fs = std::filesystem;
  Open(false);
  ReadCard();
  const String folder = Folder + "DataBase", saved = Folder + "DataBaseSaved";
  std::uintmax_t size = 0;
  for (const auto& e : fs::directory_iterator(folder)) size += fs::file_size(e.path());
  Db->ADOMainC->Close();
  fs::rename(folder, saved);
  FullDisk full(folder, size + 4096);
  if (!full.Mounted()) {
    full.Release();
    fs::remove_all(folder);
    fs::rename(saved, folder);
    Db->ADOMainC->Open();
    GTEST_SKIP() << "no disk of a chosen size can be mounted here";
  }
  for (const auto& e : fs::directory_iterator(saved)) fs::copy(e.path(), folder + "/");
  Db->ADOMainC->Open();
  const int logs = Count("PubSystemLog");
  Book("100");
  ASSERT_EQ(Boxes().size(), 1u) << testing::PrintToString(BoxTexts());
  EXPECT_EQ(Boxes()[0].Caption, "警告");
  EXPECT_EQ(Boxes()[0].Text.rfind(String(NotBookedText) + "磁盘空间不足", 0), 0u) << Boxes()[0].Text;
  EXPECT_EQ(StoreMoney(kCard), M("35.5"));
  EXPECT_EQ(Recs(), 0);
  EXPECT_EQ(Count("PubSystemLog"), logs);
  EXPECT_FALSE(Db->ADOMainC->InTransaction());
  EXPECT_TRUE(Paper().empty());
  Db->ADOMainC->Close();
  full.Release();
}

// Control characters in a member's name never reach the slip printer as
// commands; the name stays stored as it was typed.
TEST_F(MemberCardTest, ANameWithPrinterCommandsPrintsAsText) {
  const String name = "Esc\x1bp0\x19\x7fKick\x1dV1Cut";
  AddMember("C0DE0001", "-", "10");
  {
    // Stored through a dataset, as the member dialog stores what is typed.
    auto member = Query("select * from MemberInfo where MemberCode = 'C0DE0001'");
    member->Edit();
    member->FieldByName("MemberName")->SetAsString(name);
    member->Post();
  }
  PutCard("C0DE0001");
  Open(false);
  ReadCard();
  Book("5");
  ASSERT_EQ(StoreMoney("C0DE0001"), M("15"));
  std::ifstream in(Folder + "PrinterUSB.bin", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  for (const char* command : {"\x1bp", "\x1dV", "\x19", "\x7f"})
    EXPECT_EQ(bytes.find(command), std::string::npos) << testing::PrintToString(command);
  EXPECT_TRUE(HasLine(Paper(), "会员名称: Esc p0  Kick V1Cut"));
  EXPECT_EQ(Scalar("select MemberName from MemberInfo where MemberCode = 'C0DE0001'").AsString(), name);
  EXPECT_EQ(Scalar("select MemberName from MemberRec where MemberCode = 'C0DE0001'").AsString(), name);
}

// The member's level is drawn as the dialog's other labels (the same font,
// its size, style and colour), in both modes, so that it reads plainly.
TEST_F(MemberCardTest, TheLevelReadsAsTheOtherLabels) {
  for (bool refund : {false, true}) {
    Open(refund);
    ReadCard();
    ASSERT_EQ(Form->lbMemberTypeName->Caption(), "金卡会员");
    TFont* level = Form->lbMemberTypeName->Font();
    TFont* other = Form->Label15->Font();
    EXPECT_EQ(level->Name(), other->Name());
    EXPECT_EQ(level->Height(), other->Height());
    EXPECT_EQ(level->Color(), other->Color());
    EXPECT_TRUE(level->Style() == other->Style());
    // As tall as the others: none of its text is cut off.
    EXPECT_GE(Form->lbMemberTypeName->Height(), Form->Label15->Height());
    SaveWindowPng(Form.get(), refund ? "member_card_refund_level" : "member_card_topup_level");
    Form.reset();
  }
}
