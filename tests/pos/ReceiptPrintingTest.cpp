// The counter's receipt on printers that take their time, end to end: an
// order settled in the checkout dialog by keys, the receipt sent to a
// network printer of the test's own that takes bytes no faster than it
// prints, or to a serial printer on a slow line (a pseudo-terminal), and
// what the dialog shows while the receipt prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "../devices/TestPrinterServer.h"
#include "EscPosDump.h"
#include "PosTestSupport.h"
#include "PrintingNotice.h"
#include "../WaitLimit.h"
#include "UDeviceLibraries.h"
#include "UOthCheckOutForm.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace {

const char kConfirm[] = "确定结账吗？";
const char kPrinting[] = "结账成功，准备打印账单！";
const char kRetry[] = "小票打印机没连接好，\n或者没有打印纸!\n准备好了按[是]再次打印,否则不打印。";
const char kNotPrinted[] = "订单已经结账，账单没有打印！";

// How many times a line of the receipt's paper holds `Part`.
long Lines(const std::vector<std::string>& Paper, const std::string& Part) {
  return std::count_if(Paper.begin(), Paper.end(), [&](const std::string& l) { return l.find(Part) != std::string::npos; });
}

}  // namespace

class ReceiptPrintingTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    StagePrinterLibrary();
  }
  void TearDown() override {
    delete Form;
    Form = nullptr;
    TDeviceLibraries::Instance().SetLibaryDir("");
    PosTest::TearDown();
  }
  // The receipt printer is the port `Port` of the printer library's ini,
  // sending to `Target`; `Copies` copies, the drawer pulsed and the paper
  // cut after them.
  void UsePrinter(const String& Port, const std::string& Target, int Copies) {
    std::ofstream(Folder + "LibaryDir/ZTPrintIF.ini", std::ios::app) << Port << "=" << Target << "\n";
    Exec("update SysConfigure set StartupFrontPrinter = 1, PrinterIF = '" + Port + "', PrintNum = " +
         IntToStr(Copies) + ", AutoOpenMoneyBox = 1, AutoCutPaper = 1");
    Db->LoadSysConfigure();
  }
  // A walk-in guest's counter order of one dish, in the checkout dialog as
  // the cashier window opens it (shown without a modal loop).
  String OpenCheckout() {
    const String id = NewOneLineOrder(TableCashier, StrToCurr("57.80"), EncodeDateTime(2026, 12, 12, 11, 30, ++FOrders, 0));
    delete Form;
    Boxes().clear();
    Db->OpenOrderInfo(TableCashier, id);
    Form = new TOthCheckOutForm(nullptr);
    Form->SetUIf(MakeUIf());
    Form->SetCheckTableName(TableCashier);
    Form->SetCheckOrderID(id);
    Form->SetLinesDataSet(Db->asOthOrderListFind);
    Form->SetIsMemberOrder(false);
    Form->SetCheckMemberDiscount(Currency(1));
    Form->Show();
    Pump(10);
    return id;
  }
  // OK, yes to the question, Enter on "准备打印账单": the receipt prints.
  static void SettleByKeys() {
    // The receipt goes to the printer library within these keys: a job the
    // library never ends fails the test here, named.
    const TWaitBound bound("the receipt's printing after F5, Y and Enter at the checkout");
    Press(VK_F5);
    Press('Y');
    Press(VK_RETURN);
    Pump(20);
  }
  String State(const String& Id) {
    return Scalar("select OrderState from OrderInfo where OrderID = '" + Id + "'").AsString();
  }

  TOthCheckOutForm* Form = nullptr;
  int FOrders = 0;
};

// A network printer that takes bytes no faster than it prints needs more
// than three seconds to take the receipt's copies after the connection has
// taken them all: at 1,500 bytes a second through a 1 KB buffer, and at
// 480 a second (a 58 mm printer) through a 4 KB buffer, which shuts its
// window for seconds at a time, or behind the system's buffers, which take
// the whole receipt at once. It is given that time, for as long as it keeps
// taking bytes: the receipt prints once, with one pulse on each drawer pin
// and one cut, and nothing is asked. A printer that hangs part way through
// with its buffer full looks busy: it is asked about three seconds after
// the receipt could have printed at the slowest printer's pace (400 bytes
// a second), and No says the bill was not printed; the receipt was sent
// once.
TEST_F(ReceiptPrintingTest, ANetworkPrinterSlowerThanItsJobIsGivenTheTimeToTakeIt) {
  constexpr long kSlowestRate = 400;
  struct Case {
    const char* port;
    int rate;
    int buffer;  // the printer's receive buffer; 0: the system's
    int copies;
    std::size_t hangAfter;  // bytes; 0: takes it all
  } cases[] = {{"SLOW", 1500, 1024, 16, 0},
               {"BUSY", 480, 4096, 8, 0},
               {"DEEP", 480, 0, 8, 0},
               {"HUNG", 1500, 1024, 8, 1500}};
  std::size_t copyBytes = 0;  // of one copy of the receipt, from the first case
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    SlowNetworkPrinter printer(c.rate, c.hangAfter, c.buffer);
    UsePrinter(c.port, "tcp:127.0.0.1:" + std::to_string(printer.Port()), c.copies);
    const String id = OpenCheckout();
    TAnswerWhenShown no("小票打印机没连接好", 'N');
    TAnswerWhenShown told(kNotPrinted, VK_RETURN);
    const auto start = std::chrono::steady_clock::now();
    SettleByKeys();
    const auto end = std::chrono::steady_clock::now();
    EXPECT_EQ(State(id), "结账");
    EXPECT_EQ(Form->ModalResult(), mrOk);
    const std::vector<std::string> jobs = printer.Jobs();
    ASSERT_EQ(jobs.size(), 1u) << "the receipt was sent once";
    if (c.hangAfter == 0) {
      EXPECT_EQ(BoxTexts(), (std::vector<String>{String("提示|") + kConfirm, String("提示|") + kPrinting}));
      // The job is long enough to outlast the time limit at the printer's
      // pace once the connection has taken it.
      EXPECT_GT(jobs[0].size(), std::size_t(c.rate) * 3) << "bytes of the receipt";
      if (copyBytes == 0) copyBytes = jobs[0].size() / std::size_t(c.copies);
      const auto paper = DecodeEscPos(jobs[0]);
      EXPECT_EQ(SlipCopies(paper), c.copies);
      EXPECT_EQ(Lines(paper, "订单编号:" + std::string(id)), c.copies);
      EXPECT_EQ(Lines(paper, "<drawer pin 2"), 1);
      EXPECT_EQ(Lines(paper, "<drawer pin 5"), 1);
      EXPECT_EQ(Lines(paper, "<cut"), 1);
      EXPECT_EQ(printer.Asked(), 2) << "asked at open and once it had taken the job";
    } else {
      EXPECT_EQ(BoxTexts(), (std::vector<String>{String("提示|") + kConfirm, String("提示|") + kPrinting,
                                                 String("提示|") + kRetry, String("提示|") + kNotPrinted}));
      ASSERT_TRUE(printer.HungAt().has_value());
      ASSERT_GT(copyBytes, 0u);
      const auto allowed = std::chrono::milliseconds(copyBytes * std::size_t(c.copies) * 1000 / kSlowestRate + 3000);
      const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(end - start);
      std::printf("asked %lld ms after the receipt started, %lld ms allowed\n", static_cast<long long>(took.count()),
                  static_cast<long long>(allowed.count()));
      // The settle's keys and boxes come before and after the wait.
      EXPECT_LT(took, allowed + std::chrono::milliseconds(2500));
      EXPECT_GT(end - *printer.HungAt(), std::chrono::milliseconds(2500));
    }
    delete Form;
    Form = nullptr;
  }
}

// A receipt that takes longer than half a second to print says so in the
// checkout dialog itself: 正在打印 with the copy the printer is at, of how
// many, from an early copy up to the last, the dialog repainted, until the
// printer has answered; then the notice is gone. A receipt that prints at
// once (the printer file) shows nothing.
TEST_F(ReceiptPrintingTest, ASlowReceiptSaysInTheDialogWhichCopyIsPrinting) {
  SerialLinePrinter line(480, SerialLinePrinter::AnswersAll);
  if (!line.Made()) GTEST_SKIP() << "no pseudo-terminal";
  TPrintingNoticeWatch quick;
  UsePrinter("FILE1", "file:../quick.bin", 3);
  String id = OpenCheckout();
  SettleByKeys();
  EXPECT_EQ(State(id), "结账");
  EXPECT_TRUE(quick.Seen().empty()) << "a quick receipt shows no notice";

  // 4800 baud: some 480 bytes a second, about a second a copy.
  TPrintingNoticeWatch slow;
  UsePrinter("LINE", "serial:" + line.Path() + ":4800", 3);
  id = OpenCheckout();
  SettleByKeys();
  EXPECT_EQ(State(id), "结账");
  EXPECT_EQ(BoxTexts(), (std::vector<String>{String("提示|") + kConfirm, String("提示|") + kPrinting}));
  EXPECT_EQ(SlipCopies(DecodeEscPos(line.Received())), 3);
  slow.ExpectCopiesShownIn(Form, 3);
  EXPECT_EQ(NoticeOn(Form), "") << "the notice goes with the printing";
}
