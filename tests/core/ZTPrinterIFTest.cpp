/*
 * Prints slips through the printer interface to files, a pseudo-terminal, local TCP servers and a
 * test double of the library, and compares what was sent with the expected paper. Each test gets a
 * folder of its own with the printer library, its port list and a small database. Order rows enter
 * through OrderLines, settings through Use, and a print method then sends the job to the port the
 * settings name. The bytes are read back, decoded into lines of layout, bar and text, and stripped
 * of the moment of printing. The port list must be written and the settings handed over before the
 * print that depends on them.
 */
#include "ZTPrinterIF.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include "../devices/TestPrinterServer.h"
#include "EscPosDump.h"
#include "UDeviceLibraries.h"
#include "UTypedNumber.h"
#include "db/ADODB.h"
#include "vcl/TaskProgress.h"
#include "rtl/Gbk.h"
#include "rtl/SysUtils.h"
#include "vcl/StdCtrls.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// One order line. The braces in the tests fill the fields by position, and the price comes before
// the quantity: 3.5, 2 is two bottles at 3.50. The table has its own column order, which Set takes
// care of.
struct Row {
  String MenuID, MenuName;
  double Price, MenuNum;
  String MenuUnit, MenuMemo, OrderTime;
};

// Order lines in a table of the order-line columns, read through a query
// of the same form as the order windows' line datasets.
class OrderLines {
 public:
  // The file is created in a folder that must already exist, so the fixture makes its folder
  // first. The table starts empty and is filled by Set.
  explicit OrderLines(const fs::path& file) {
    std::ofstream{file};  // an empty file is an empty database
    connection_.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file.string());
    connection_.Open();
    connection_.Execute(
        "create table OrderList (SortID SHORT, MenuID TEXT(20), MenuName TEXT(30), MenuNum SINGLE, ExitNum SINGLE, "
        "MenuUnit TEXT(6), Price CURRENCY, Discount SINGLE, OrderTime TEXT(20), MenuMemo TEXT(255))");
    query_.SetConnection(&connection_);
    // ARTotal is worked out by the database. Set stores 0 for ExitNum and 1 for Discount, so the
    // total is simply quantity times price: 2 at 3.50 gives 7.00.
    query_.SQL()->SetText(
        "select MenuID, MenuMemo, MenuName, MenuNum, ((MenuNum+ExitNum)*Price)*Discount as ARTotal, MenuUnit, "
        "OrderTime, Price from OrderList order by SortID");
  }
  // Replaces all rows and returns the dataset, which stays owned by this object. Each call returns
  // the same query, so a pointer from an earlier call shows the new rows too. An empty list gives
  // an open dataset without rows.
  TDataSet* Set(const std::vector<Row>& rows) {
    // Closed before the rows change, so that the Open below runs the query again and does not keep
    // the old result.
    query_.Close();
    connection_.Execute("delete from OrderList");
    // The running number becomes SortID, the column the query sorts by, so the lines print in the
    // order the test lists them.
    int sort = 1;
    for (const Row& r : rows)
      connection_.Execute("insert into OrderList values (" + IntToStr(sort++) + ", " + QuotedStr(r.MenuID) + ", " +
                          QuotedStr(r.MenuName) + ", " + FloatToStr(r.MenuNum) + ", 0, " + QuotedStr(r.MenuUnit) +
                          ", " + FloatToStr(r.Price) + ", 1, " + QuotedStr(r.OrderTime) + ", " +
                          QuotedStr(r.MenuMemo) + ")");
    query_.Open();
    return &query_;
  }
  // The rows through a query of the caller's own.
  TDataSet* Select(const String& sql) {
    // A second query object keeps the text of query_ intact, so Set still works after a Select.
    // The rows are those of the last Set.
    other_.Close();
    other_.SetConnection(&connection_);
    other_.SQL()->SetText(sql);
    other_.Open();
    return &other_;
  }

 private:
  // Declared before the queries that use it: members are destroyed in reverse order, so the
  // connection outlives both of them.
  TADOConnection connection_{nullptr};
  TADOQuery query_{nullptr};
  TADOQuery other_{nullptr};
};

// Four lines chosen for their differences. The memo of 1002 has blanks at both ends, which the
// slips must trim, and the unit of 9001 makes the receipt skip that line while the delivery
// receipt and the order slip print it.
const std::vector<Row> kOrder = {
    {"1001", "宫保鸡丁", 18, 1, "份", "", "2026-12-12 11:30:05"},
    {"1002", "可乐", 3.5, 2, "瓶", " 加冰 ", "2026-12-12 11:31:40"},
    {"9001", "包间", 10, 1, "房费", "", "2026-12-12 11:32:00"},
    {"1003", "米饭", 1, 3, "碗", "", "2026-12-12 11:33:59"},
};

// Every test prints into files of its own program folder: "USB" is the
// front printer, "TCP" the kitchen printer, "COM1" a device that is missing.
class PrinterTest : public ::testing::Test {
 protected:
  // Builds everything a print needs, in order: the folder, the library and its port list, the
  // library folder setting, then settings, texts and rows. The settings are only prepared here;
  // each test hands them over with Use after its own changes.
  void SetUp() override {
    // Named after the running test and emptied first, so neither another test nor an earlier run
    // can leave a file that passes for this one's output.
    dir_ = fs::path(QUILLA_TEST_TMP) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "LibaryDir");
    fs::copy_file(ZTPRINTIF_LIBRARY, dir_ / "LibaryDir" / "libZTPrintIF.so");
    WriteIni("");
    TDeviceLibraries::Instance().SetLibaryDir((dir_ / "LibaryDir").string());

    config_.StartupFrontPrinter = true;
    config_.PrinterIF = "USB";
    config_.RepTitle1 = "Harvo前台小票";
    config_.RepTitle2 = "Harvo小票";
    config_.RepTail1 = "欢迎使用Harvo系统";
    config_.PrintNum = 1;
    config_.StartupCookroomPrinter = true;
    config_.PrinterIFCookroom = "TCP";
    config_.RepTitleCookroom = "Harvo报表";
    config_.PrintNumCookroom = 1;

    printer_.OrderID = "KC261212113005";
    printer_.CashierID = "0007";
    // The amounts are ready-made texts that print as they stand. They are not derived from the
    // rows, so the receipt shows 28.50 whatever lines a test sets.
    printer_.ReceivableText = "28.50";
    printer_.DueText = "28.00";
    printer_.TenderedText = "30.00";
    printer_.ChangeText = "2.00";
    printer_.AllowanceText = "0.50";
    lines_ = std::make_unique<OrderLines>(dir_ / "lines.dat");
    printer_.Lines = lines_->Set(kOrder);
  }
  // The libraries object is shared by the whole process, so its folder is reset here. This also
  // covers a test that pointed it at another folder.
  void TearDown() override { TDeviceLibraries::Instance().SetLibaryDir(""); }

  // Writes the whole port list anew, so lines from an earlier call are gone. The added text lands
  // in the Ports section because that is the last one. File paths count from the library folder:
  // ../front.bin ends up in the test's own folder, where Bytes looks.
  void WriteIni(const std::string& more) {
    std::ofstream(dir_ / "LibaryDir" / "ZTPrintIF.ini")
        << "[Ports]\nUSB=file:../front.bin\nTCP=file:../kitchen.bin\nCOM1=dev:../no-such-device\n" << more;
  }
  // Gives the raw bytes of a file in the test's folder. A missing file gives an empty string, so a
  // job that was not sent shows up as a failed comparison and not as an error here.
  std::string Bytes(const char* file) {
    std::ifstream in(dir_ / file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // What the paper shows, with the moment of printing replaced by "<now>"
  // once it has the right form.
  Lines Paper(const char* file) { return Normalise(DecodeEscPos(Bytes(file))); }
  // The pattern is tied to the end of the line and wants the time directly after the colon. A time
  // in another form therefore stays and fails the comparison, and the member slip's time, which
  // follows a blank, is left alone. Static, so bytes received by a server can go through it as
  // well.
  static Lines Normalise(Lines lines) {
    static const std::regex stamp("(交易时间:|打印时间:)\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$");
    for (auto& l : lines) l = std::regex_replace(l, stamp, "$1<now>");
    return lines;
  }
  // An empty file counts as not printed, since a port may be opened without a byte being sent. The
  // existence check comes first because file_size throws for a missing file.
  bool Printed(const char* file) { return fs::exists(dir_ / file) && fs::file_size(dir_ / file) > 0; }
  // Hands the settings to the printer. Call it after changing config_ and before the next print;
  // fields of printer_ itself, such as Lines or the texts, are set directly.
  void Use() { printer_.SetConfig(config_); }

  fs::path dir_;
  TSysConfigure_CY config_;
  // Owns the dataset that printer_.Lines points to. The printer is declared later and so destroyed
  // earlier, which keeps that pointer valid for the printer's whole life.
  std::unique_ptr<OrderLines> lines_;
  TZTPrinterIF printer_{nullptr};
};

// The four lines that close every slip, but not a bare drawer pulse. The part before the bar is
// the layout, L for left and C for centred; the rest is the text.
const Lines kFooter = {"C|Zelto软件Harvo系统制表", "C|", "C|", "C|"};

// Takes the left list by value, so joining never alters the shared constants and calls can be
// chained, as in two receipts followed by a cut.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One copy of the receipt of a walk-in guest for kOrder.
const Lines kWalkInReceipt = Lines{
    "C|Harvo前台小票",
    "C|",
    "C|Harvo小票",
    "C|",
    "L|店号:999 机号:001 收银员:0007",
    "L|点单商品      单价  数量 金额",
    "L|================================",
    "L|1 宫保鸡丁",
    "L|1001          18.00 1.00 18.00",
    "L|2 可乐",
    "L|1002          3.50  2.00 7.00",
    "L|3 米饭",
    "L|1003          1.00  3.00 3.00",
    "L|================================",
    "L|应收:28.50    实付:28.00",
    "L|实收(人民币(RMB):30.00",
    "L|找零:2.00     折让:0.50",
    "L|",
    "L|订单编号:KC261212113005",
    "L|交易时间:<now>",
    "L|================================",
    "L|欢迎使用Harvo系统",
} + kFooter;

TEST_F(PrinterTest, WalkInReceipt) {
  Use();
  ASSERT_TRUE(printer_.PrintReceipt());
  EXPECT_EQ(Paper("front.bin"), kWalkInReceipt);
  EXPECT_FALSE(Printed("kitchen.bin"));
}

// Counts the clicks a button takes.
class TClicks : public TObject {
 public:
  // The sender is ignored; the parameter is there to fit the type of the click event.
  void Click(TObject*) { ++Count; }
  int Count = 0;
};

// A receipt that takes a few seconds (a serial printer at 2,400 baud, some
// 240 bytes a second) shows its notice in the window that prints: a key
// typed into the window's edit and a click on its button while the notice
// is shown are never taken, neither while it prints nor once the printer
// has answered; a click after that is.
TEST_F(PrinterTest, InputWhileThePrintingNoticeShowsIsNeverTaken) {
  // At 240 bytes a second the receipt lasts long enough for the notice to appear. A file port
  // would finish at once and the test would prove nothing, which is why shown is checked later on.
  SerialLinePrinter line(240, SerialLinePrinter::AnswersAll);
  if (!line.Made()) GTEST_SKIP() << "no pseudo-terminal";
  WriteIni("LINE=serial:" + line.Path() + ":2400\n");
  config_.PrinterIF = "LINE";
  Use();
  InitApplication();
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  // The form owns both controls and frees them with itself, so nothing here deletes them.
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(10, 10, 200, 24);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetBounds(10, 200, 120, 30);
  TClicks clicks;
  button->OnClick = TNotifyEvent(&clicks, &TClicks::Click);
  form.Show();
  // The edit must hold the focus, or the typed text would go elsewhere and its staying empty would
  // mean nothing.
  edit->SetFocus();
  // Lets the showing and the change of focus finish before the print begins, so that only the
  // simulated input is still to come.
  Application->ProcessMessages();
  printer_.NoticeWindow = &form;
  int shown = 0;
  const auto previous = TTaskProgress::SetPageHandler([&](TForm*, int) {
    // The handler can run more than once during a print. Input is sent on the first call only,
    // while later calls just count.
    if (shown++ > 0) return;
    SimulateText("50");
    SimulateKey(VK_RETURN);
    SimulateClick(button->Handle(), 60, 15);
  });
  // The result is kept and checked later, so the handler, which refers to local variables, is
  // taken out again whether or not the print succeeded.
  const bool printed = printer_.PrintReceipt();
  TTaskProgress::SetPageHandler(previous);
  // Gives any input still waiting in the queue its chance to arrive. Without this, a click that
  // was merely delayed would go unnoticed by the checks below.
  Application->ProcessMessages();
  EXPECT_TRUE(printed);
  EXPECT_GT(shown, 0) << "the receipt took a while and showed no notice";
  EXPECT_EQ(edit->Text(), "") << "a key typed while the notice showed was taken";
  EXPECT_EQ(clicks.Count, 0) << "a click while the notice showed was taken";
  // The same click at the same spot now counts, which proves that the zero before came from the
  // notice and not from a click that missed the button.
  SimulateClick(button->Handle(), 60, 15);
  Application->ProcessMessages();
  EXPECT_EQ(clicks.Count, 1) << "a click once the printer answered";
}

// Covers the optional lines and their places: the deposit between the tendered amount and the
// change, the first extra line before the member lines, the second after them, and the second tail
// line after the first.
TEST_F(PrinterTest, MemberReceiptWithDepositAndExtraLines) {
  config_.RepTitle2 = "";
  config_.RepTail2 = "谢谢惠顾";
  Use();
  printer_.MemberCode = "00001A2B";
  printer_.MemberLevel = "金卡";
  printer_.PointsEarned = 12;
  printer_.PointsTotal = 340;
  printer_.DepositText = "50.00";
  printer_.ExtraLine1 = "额外一";
  printer_.ExtraLine2 = "额外二";
  ASSERT_TRUE(printer_.PrintReceipt());
  Lines paper = Paper("front.bin");
  Lines tail(paper.begin() + 11, paper.end());
  EXPECT_EQ(paper[2], "L|店号:999 机号:001 收银员:0007");
  EXPECT_EQ(tail, (Lines{"L|================================", "L|应收:28.50    实付:28.00",
                         "L|实收(人民币(RMB):30.00", "L|预交押金:50.00", "L|找零:2.00     折让:0.50", "L|额外一",
                         "L|会员:00001A2B         金卡", "L|本次积分:12    累计积分:340", "L|额外二",
                         "L|订单编号:KC261212113005", "L|交易时间:<now>", "L|================================",
                         "L|欢迎使用Harvo系统", "L|谢谢惠顾"} +
                   kFooter));
}

TEST_F(PrinterTest, UnitFlagsBringBackSkippedLines) {
  printer_.Lines = lines_->Set({{"1", "补差价", 2, 1, "补差", "", ""},
                              {"2", "计时", 5, 1, "计费", "", ""},
                              {"3", "面", 8, 1, "碗", "", ""}});
  Use();
  ASSERT_TRUE(printer_.PrintReceipt());
  Lines paper = Paper("front.bin");
  EXPECT_EQ(paper[7], "L|1 面");
  // A separator right after the first dish shows that no second one was printed, not even with an
  // empty name.
  EXPECT_EQ(paper[9], "L|================================");

  printer_.PrintMakeUpLines = true;
  printer_.PrintRoomLines = true;
  // Removed so that what is read next can only come from the second print.
  fs::remove(dir_ / "front.bin");
  ASSERT_TRUE(printer_.PrintReceipt());
  paper = Paper("front.bin");
  EXPECT_EQ((Lines{paper[7], paper[9], paper[11]}), (Lines{"L|1 补差价", "L|2 计时", "L|3 面"}));
}

// The copies follow each other without a cut between them. The drawer pulses and the cut belong to
// the job, not to the copy, and come once at its end, with the pulses first.
TEST_F(PrinterTest, TwoCopiesThenOnePulseAndOneCut) {
  config_.PrintNum = 2;
  config_.AutoCutPaper = true;
  config_.AutoOpenMoneyBox = true;
  Use();
  ASSERT_TRUE(printer_.PrintReceipt());
  const Lines pulseAndCut = {"<drawer pin 2 on 100ms off 100ms>", "<drawer pin 5 on 100ms off 100ms>",
                             "<cut partial>"};
  EXPECT_EQ(Paper("front.bin"), kWalkInReceipt + kWalkInReceipt + pulseAndCut);
}

// A count of zero or below lays out no text at all, yet the job is still sent and succeeds, so the
// drawer opens and the paper is cut.
TEST_F(PrinterTest, NoCopiesStillPulsesAndCuts) {
  config_.AutoCutPaper = true;
  config_.AutoOpenMoneyBox = true;
  for (int copies : {0, -1}) {
    config_.PrintNum = copies;
    Use();
    fs::remove(dir_ / "front.bin");
    ASSERT_TRUE(printer_.PrintReceipt());
    EXPECT_EQ(Paper("front.bin"),
              (Lines{"<drawer pin 2 on 100ms off 100ms>", "<drawer pin 5 on 100ms off 100ms>", "<cut partial>"}))
        << copies;
  }
}

// A stored count of copies beyond what a printer takes at once (a settings
// row written elsewhere) lays out MaxPrintCopies copies of every slip, never
// the count: each copy is built in memory before the job is sent.
TEST_F(PrinterTest, AStoredCopyCountNeverBuildsMoreThanTheMostCopies) {
  // A single dish keeps the slips short, as each is laid out many times over.
  printer_.Lines = lines_->Set({kOrder[0]});
  // One copy over the most comes first, and every check stops the test: a
  // count not held would otherwise go on to lay out two billion copies.
  for (int stored : {MaxPrintCopies + 1, 2147483647}) {
    SCOPED_TRACE(stored);
    // Both counts are set, so whichever of the two a slip goes by, it is beyond the limit.
    config_.PrintNum = stored;
    config_.PrintNumCookroom = stored;
    Use();
    fs::remove(dir_ / "front.bin");
    fs::remove(dir_ / "kitchen.bin");
    ASSERT_TRUE(printer_.PrintReceipt());
    ASSERT_EQ(SlipCopies(Paper("front.bin")), MaxPrintCopies) << "receipt";
    fs::remove(dir_ / "front.bin");
    ASSERT_TRUE(printer_.PrintDeliveryReceipt("a", "b", "c", "d"));
    ASSERT_EQ(SlipCopies(Paper("front.bin")), MaxPrintCopies) << "delivery receipt";
    ASSERT_TRUE(printer_.PrintOrderSlip("点单"));
    ASSERT_EQ(SlipCopies(Paper("kitchen.bin")), MaxPrintCopies) << "order slip";
    fs::remove(dir_ / "kitchen.bin");
    ASSERT_TRUE(printer_.PrintKitchenSlip("快餐外卖", "a", "b", "c", "d"));
    ASSERT_EQ(SlipCopies(Paper("kitchen.bin")), MaxPrintCopies) << "kitchen slip";
  }
}

// Three reasons for not printing, with different answers: no lines and a missing device are
// failures, while front printing that is switched off is a success for the slips.
TEST_F(PrinterTest, ReceiptRefusals) {
  Use();
  printer_.Lines = nullptr;
  EXPECT_FALSE(printer_.PrintReceipt());
  EXPECT_FALSE(printer_.PrintDeliveryReceipt("a", "b", "c", "d"));
  EXPECT_FALSE(printer_.PrintOrderSlip("t"));
  EXPECT_FALSE(printer_.PrintKitchenSlip("t", "a", "b", "c", "d"));
  // The lines are put back first, so the failures that follow can only come from the device.
  printer_.Lines = lines_->Set(kOrder);

  config_.PrinterIF = "COM1";  // the device is missing
  Use();
  EXPECT_FALSE(printer_.PrintReceipt());
  EXPECT_FALSE(printer_.PrintDeliveryReceipt("a", "b", "c", "d"));
  EXPECT_FALSE(printer_.PrintMemberSlip());
  EXPECT_FALSE(printer_.OpenCashDrawer());

  config_.StartupFrontPrinter = false;  // front printing off: nothing, but success
  Use();
  EXPECT_TRUE(printer_.PrintReceipt());
  EXPECT_TRUE(printer_.PrintDeliveryReceipt("a", "b", "c", "d"));
  EXPECT_TRUE(printer_.PrintMemberSlip());
  // Unlike the slips, the drawer reports failure when front printing is off.
  EXPECT_FALSE(printer_.OpenCashDrawer());
  EXPECT_FALSE(Printed("front.bin"));
  // The earlier attempts must not have created an ordinary file under the name of the missing
  // device.
  EXPECT_FALSE(fs::exists(dir_ / "no-such-device"));
}

// The receipt pads the code to 14 bytes: 1234 is followed by ten blanks, and 13 digits by one. A
// code of 15 digits prints whole with one blank after it and pushes the figures to the right.
// Widths count GBK bytes, so 鸡翅01 takes six and gets eight blanks.
TEST_F(PrinterTest, DishCodeColumnNeverCuts) {
  struct Case {
    String code;
    const char* receiptLine;
    const char* deliveryLine;
  };
  const Case cases[] = {
      {"1234", "L|1234          5.00  1.00 5.00", "L| 1234       5.00  1.00 5.00"},
      {"123456789012345", "L|123456789012345 5.00  1.00 5.00", "L| 123456789012345  5.00  1.00 5.00"},
      {"1234567890123", "L|1234567890123 5.00  1.00 5.00", "L| 1234567890123  5.00  1.00 5.00"},
      {"鸡翅01", "L|鸡翅01        5.00  1.00 5.00", "L| 鸡翅01     5.00  1.00 5.00"},
      {"", "L|              5.00  1.00 5.00", "L|            5.00  1.00 5.00"},
  };
  config_.RepTitle1 = config_.RepTitle2 = "";
  Use();
  for (const auto& c : cases) {
    printer_.Lines = lines_->Set({{c.code, "面", 5, 1, "碗", "", ""}});
    fs::remove(dir_ / "front.bin");
    ASSERT_TRUE(printer_.PrintReceipt());
    EXPECT_EQ(Paper("front.bin").at(4), c.receiptLine) << c.code;
    fs::remove(dir_ / "front.bin");
    ASSERT_TRUE(printer_.PrintDeliveryReceipt("a", "b", "c", "d"));
    EXPECT_EQ(Paper("front.bin").at(8), c.deliveryLine) << c.code;
  }
}

// Where, in GBK bytes, each blank-separated word of a printed line starts.
std::vector<int> WordStarts(const String& printed) {
  // Drops the layout and the bar, which are not on the paper. A line without a bar is taken whole,
  // because npos plus one is zero.
  const String line = printed.substr(printed.find('|') + 1);
  std::vector<int> starts;
  // A word starts at a character that is not blank and is either first or follows a blank. Its
  // place is the GBK length of the text before it, so a Chinese character counts two. In the
  // receipt heading 点单商品 is eight bytes, and with six blanks the next word starts at 14.
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] != ' ' && (i == 0 || line[i - 1] == ' ')) starts.push_back(GbkLength(line.substr(0, i)));
  return starts;
}

TEST_F(PrinterTest, HeadingsSitOverTheirFigures) {
  config_.RepTitle1 = config_.RepTitle2 = "";
  Use();
  ASSERT_TRUE(printer_.PrintReceipt());
  Lines paper = Paper("front.bin");
  // Heading, separator, name line, figures line.
  EXPECT_EQ(WordStarts(paper.at(1)), WordStarts(paper.at(4))) << paper.at(1) << " / " << paper.at(4);
  // The fixed places catch the case where heading and figures move together and still match. The
  // widths behind them are 14 for the code, 6 for the price and 5 for the quantity.
  EXPECT_EQ(WordStarts(paper.at(1)), (std::vector<int>{0, 14, 20, 25}));

  fs::remove(dir_ / "front.bin");
  ASSERT_TRUE(printer_.PrintDeliveryReceipt("a", "b", "c", "d"));
  paper = Paper("front.bin");
  std::vector<int> heading = WordStarts(paper.at(5)), figures = WordStarts(paper.at(8));
  // The sizes must hold before the first word is skipped below, since stepping past the start of
  // an empty list is not allowed.
  ASSERT_EQ(heading.size(), 4u);
  ASSERT_EQ(figures.size(), 4u);
  // The dish code sits one blank in; price, quantity and amount line up.
  EXPECT_EQ(std::vector<int>(heading.begin() + 1, heading.end()), std::vector<int>(figures.begin() + 1, figures.end()))
      << paper.at(5) << " / " << paper.at(8);
}

// Every job that prints order lines: an order without lines prints nothing
// and fails; an error while a slip is laid out leaves the paper untouched
// and reaches the caller.
TEST_F(PrinterTest, EmptyOrFaultyLinesSendNothing) {
  // Tells the slips that print each line's order time from the two receipts that do not. Only the
  // former can stumble over a time that is not one.
  struct Job {
    const char* name;
    std::function<bool(TZTPrinterIF&)> run;
    bool readsOrderTime;
  };
  const Job jobs[] = {
      {"receipt", [](TZTPrinterIF& p) { return p.PrintReceipt(); }, false},
      {"delivery", [](TZTPrinterIF& p) { return p.PrintDeliveryReceipt("a", "b", "c", "d"); }, false},
      {"order slip", [](TZTPrinterIF& p) { return p.PrintOrderSlip("t"); }, true},
      {"kitchen slip", [](TZTPrinterIF& p) { return p.PrintKitchenSlip("t", "a", "b", "c", "d"); }, true},
  };
  // Drawer and cuts are switched on, so a failed job that still sent its closing commands would
  // leave bytes behind and be noticed.
  config_.AutoCutPaper = config_.AutoOpenMoneyBox = config_.AutoCutPaperCookroom = true;
  Use();
  for (const Job& job : jobs) {
    printer_.Lines = lines_->Set({});
    EXPECT_FALSE(job.run(printer_)) << job.name;
    // A closed dataset is treated like an empty one: the job returns false and does not throw.
    printer_.Lines->Close();
    EXPECT_FALSE(job.run(printer_)) << job.name << ", lines closed";

    // A line whose time cannot be read, after a good one.
    printer_.Lines = lines_->Set({kOrder[0], {"1002", "可乐", 3.5, 2, "瓶", "", "not a time"}});
    // The first line is good, so the error comes when part of the slip is already laid out. The
    // receipts do not read the time and print normally.
    if (job.readsOrderTime)
      EXPECT_THROW(job.run(printer_), Exception) << job.name;
    else
      EXPECT_TRUE(job.run(printer_)) << job.name;
    EXPECT_EQ(Printed("kitchen.bin"), false) << job.name;
    // The two receipts did print in this round. Their file is removed so that the check after the
    // loop starts without it.
    fs::remove(dir_ / "front.bin");
  }
  // A receipt whose lines lack a column fails the same way.
  lines_->Set({kOrder[0]});
  // Leaves out ARTotal and OrderTime. The receipt does not read the order time, so it is the
  // missing amount that makes it fail.
  printer_.Lines = lines_->Select("select MenuID, MenuName, MenuNum, MenuUnit, Price, MenuMemo from OrderList");
  EXPECT_THROW(printer_.PrintReceipt(), Exception);
  EXPECT_FALSE(Printed("front.bin"));

  // The printer is free for the next job.
  printer_.Lines = lines_->Set(kOrder);
  // The exceptions above must not leave the port or the job half open, or this print would fail.
  ASSERT_TRUE(printer_.PrintOrderSlip("t"));
  EXPECT_TRUE(Printed("kitchen.bin"));
}

// Text wider than its column pushes the rest to the right and is not cut. The separator is 32
// characters wide, so the name alone is longer than a line.
TEST_F(PrinterTest, WideNumbersAndLongNamesPrintWhole) {
  const String name = "特别长的菜品名称超过了小票纸的宽度还要继续写下去";  // 46 bytes
  printer_.Lines = lines_->Set({{"77", name, 1234.5, 12.5, "份", "", "2026-12-12 09:05:00"}});
  config_.RepTitle1 = config_.RepTitle2 = config_.RepTitleCookroom = "";
  // With the kitchen printer off, the order slip goes to the front printer, which is why it is
  // read from front.bin below.
  config_.StartupCookroomPrinter = false;
  Use();
  ASSERT_TRUE(printer_.PrintReceipt());
  Lines paper = Paper("front.bin");
  EXPECT_EQ(paper.at(3), "L|1 " + name);
  // The amount is 1234.5 times 12.5, which is 15431.25. The wide price leaves a single blank
  // before the quantity.
  EXPECT_EQ(paper.at(4), "L|77            1234.50 12.50 15431.25");
  fs::remove(dir_ / "front.bin");
  ASSERT_TRUE(printer_.PrintOrderSlip("堂食"));
  paper = Paper("front.bin");
  // The code is padded to 7 bytes, the long name gets one blank after it, and the unit is padded
  // to 4 bytes, which gives 份 two blanks.
  EXPECT_EQ(paper.at(5), "L|1 77     " + name + " 12.50   份  ");
}

// Differs from the receipt in several ways: the room line is printed and numbered, the memo
// appears below its dish without its outer blanks, and a walk-in guest gets member lines with
// dashes and zero points. The four texts print in the order they are passed.
TEST_F(PrinterTest, DeliveryReceipt) {
  config_.RepTitle2 = "";
  config_.AutoCutPaper = true;
  Use();
  printer_.DepositText = "50.00";  // never on this receipt
  ASSERT_TRUE(printer_.PrintDeliveryReceipt("客户信息:张三", "联系方式:13800000000", "送餐人:李四 送餐时间:12:30",
                                            "送餐地址:人民路1号"));
  EXPECT_EQ(Paper("front.bin"), (Lines{
                                     "C|Harvo前台小票",
                                     "C|",
                                     "L|客户信息:张三",
                                     "L|联系方式:13800000000",
                                     "L|送餐人:李四 送餐时间:12:30",
                                     "L|送餐地址:人民路1号",
                                     "L|店号:999 机号:001 收银员:0007",
                                     "L|点单商品    单价  数量 金额",
                                     "L|================================",
                                     "L|1 宫保鸡丁",
                                     "L| 1001       18.00 1.00 18.00",
                                     "L|2 可乐",
                                     "L| 1002       3.50  2.00 7.00",
                                     "L|备注:加冰",
                                     "L|3 包间",
                                     "L| 9001       10.00 1.00 10.00",
                                     "L|4 米饭",
                                     "L| 1003       1.00  3.00 3.00",
                                     "L|================================",
                                     "L|应收:28.50    实付:28.00",
                                     "L|实收(人民币(RMB):30.00",
                                     "L|找零:2.00     折让:0.50",
                                     "L|会员:--------         --",
                                     "L|本次积分:0     累计积分:0",
                                     "L|订单编号:KC261212113005",
                                     "L|交易时间:<now>",
                                     "L|================================",
                                     "L|欢迎使用Harvo系统",
                                 } + kFooter +
                                 Lines{"<cut partial>"}));
}

// Each dish takes one line, followed by its memo if it has one and then by the clock part of its
// order time: 2026-12-12 11:30:05 prints as 11:30:05. This slip has neither prices nor the
// receipt's tail lines.
TEST_F(PrinterTest, OrderSlipOnTheKitchenPrinter) {
  config_.RepTitle1 = "";
  Use();
  ASSERT_TRUE(printer_.PrintOrderSlip("快餐收银"));
  EXPECT_FALSE(Printed("front.bin"));
  EXPECT_EQ(Paper("kitchen.bin"), (Lines{
                                       "C|Harvo报表",
                                       "C|",
                                       "L2|快餐收银",
                                       "L2|",
                                       "L|店号:999 机号:001 点单员:0007",
                                       "L|菜品编码  菜品名称    数量  单位",
                                       "L|================================",
                                       "L|1 1001   宫保鸡丁 1.00   份  ",
                                       "L|点单时间:11:30:05",
                                       "L|2 1002   可乐     2.00   瓶  ",
                                       "L|备注:加冰",
                                       "L|点单时间:11:31:40",
                                       "L|3 9001   包间     1.00   房费",
                                       "L|点单时间:11:32:00",
                                       "L|4 1003   米饭     3.00   碗  ",
                                       "L|点单时间:11:33:59",
                                       "L|================================",
                                       "L|订单编号:KC261212113005",
                                       "L|打印时间:<now>",
                                       "L|================================",
                                   } + kFooter));
}

TEST_F(PrinterTest, OrderSlipCutRules) {
  // With the kitchen printer on, its own cut setting is enough, and the front printer's counts as
  // well provided that printer is on. With the kitchen printer off, only the front printer's
  // setting decides, as the last row shows. The number of cuts is for two copies.
  struct Case {
    bool kitchenOn, kitchenCut, frontOn, frontCut;
    const char* file;
    int cuts;
  };
  const Case cases[] = {
      {true, true, true, false, "kitchen.bin", 2},  {true, false, true, true, "kitchen.bin", 2},
      {true, false, true, false, "kitchen.bin", 0}, {true, false, false, true, "kitchen.bin", 0},
      {false, true, true, true, "front.bin", 2},    {false, true, true, false, "front.bin", 0},
  };
  // Two copies are needed to tell a cut after each copy from one cut at the end. The count is the
  // kitchen's even when the slip goes to the front printer.
  config_.PrintNumCookroom = 2;
  for (const auto& c : cases) {
    config_.StartupCookroomPrinter = c.kitchenOn;
    config_.AutoCutPaperCookroom = c.kitchenCut;
    config_.StartupFrontPrinter = c.frontOn;
    config_.AutoCutPaper = c.frontCut;
    Use();
    fs::remove(dir_ / "front.bin");
    fs::remove(dir_ / "kitchen.bin");
    ASSERT_TRUE(printer_.PrintOrderSlip("快餐收银"));
    Lines paper = Paper(c.file);
    std::vector<size_t> cutAt;
    for (size_t i = 0; i < paper.size(); ++i)
      if (paper[i] == "<cut partial>") cutAt.push_back(i);
    ASSERT_EQ(static_cast<int>(cutAt.size()), c.cuts) << c.kitchenOn << c.kitchenCut << c.frontOn << c.frontCut;
    if (c.cuts == 2) {
      EXPECT_EQ(cutAt[1], paper.size() - 1);
      // Both copies have the same length and each ends with its cut. On a paper of 40 decoded
      // lines the cuts would be at 19 and 39, and 19 plus one is half of 40.
      EXPECT_EQ(cutAt[0] + 1, paper.size() / 2) << "a cut after each copy";
    }
  }
  // With no printer left the kitchen slips fail, whereas the receipts report success when the
  // front printer is off.
  config_.StartupCookroomPrinter = config_.StartupFrontPrinter = false;
  Use();
  EXPECT_FALSE(printer_.PrintOrderSlip("快餐收银"));
  EXPECT_FALSE(printer_.PrintKitchenSlip("快餐外卖", "a", "b", "c", "d"));
}

// This slip goes to the kitchen printer, but whether it is cut depends on the front printer's
// setting, and it is cut once after the last copy. It also carries the front title and both tail
// lines.
TEST_F(PrinterTest, KitchenSlip) {
  printer_.Lines = lines_->Set({kOrder[0]});
  config_.PrintNumCookroom = 2;
  config_.AutoCutPaperCookroom = true;  // not this slip's rule
  config_.AutoCutPaper = true;
  config_.RepTail2 = "谢谢";
  Use();
  ASSERT_TRUE(printer_.PrintKitchenSlip("快餐外卖", "客户信息:张三", "送餐地址:人民路1号",
                                        "送餐人:李四 送餐时间:12:30", "联系方式:13800000000"));
  const Lines copy = Lines{
                         "C|Harvo前台小票",
                         "C|",
                         "C|Harvo报表",
                         "C|",
                         "L2|快餐外卖",
                         "L2|",
                         "L|客户信息:张三",
                         "L|送餐地址:人民路1号",
                         "L|送餐人:李四 送餐时间:12:30",
                         "L|联系方式:13800000000",
                         "L|店号:999 机号:001 点单员:0007",
                         "L|菜品编码  菜品名称    数量  单位",
                         "L|================================",
                         "L|1 1001   宫保鸡丁 1.00   份  ",
                         "L|时间:11:30:05",
                         "L|================================",
                         "L|订单编号:KC261212113005",
                         "L|打印时间:<now>",
                         "L|================================",
                         "L|欢迎使用Harvo系统",
                         "L|谢谢",
                     } +
                     kFooter;
  EXPECT_EQ(Paper("kitchen.bin"), copy + copy + Lines{"<cut partial>"});

  // The kitchen's own cut setting is still on here, so a cut would show that the slip had followed
  // the wrong setting.
  config_.AutoCutPaper = false;
  Use();
  fs::remove(dir_ / "kitchen.bin");
  ASSERT_TRUE(printer_.PrintKitchenSlip("快餐外卖", "a", "b", "c", "d"));
  EXPECT_NE(Paper("kitchen.bin").back(), "<cut partial>");
}

// The kind selects the title and the label of the amount. An unknown kind still prints: its title
// line stays but is empty, and the amount stands without a label. The drawer and the cut follow
// the settings for all three kinds.
TEST_F(PrinterTest, MemberSlips) {
  config_.AutoOpenMoneyBox = true;
  config_.AutoCutPaper = true;
  Use();
  printer_.OrderID = "CZ20261212001";
  printer_.MemberCode = "00001A2B";
  printer_.MemberName = "王五";
  printer_.MemberLevel = "金卡会员";
  printer_.OldBalanceText = "100.00";
  printer_.AmountText = "50.00";
  printer_.NewBalanceText = "150.00";
  // Printed as given, not taken from the clock, so it can be compared literally.
  printer_.SlipTimeText = "2026-12-12 12:00:00";
  struct Case {
    const char* kind;
    const char* title;
    const char* amount;
  };
  const Case cases[] = {{"CZ", "C|会员卡充值小票", "L|充值金额: 50.00"},
                        {"TK", "C|会员卡退款小票", "L|退款金额: 50.00"},
                        {"XX", "C|", "L|50.00"}};
  for (const auto& c : cases) {
    printer_.SlipKind = c.kind;
    fs::remove(dir_ / "front.bin");
    ASSERT_TRUE(printer_.PrintMemberSlip());
    EXPECT_EQ(Paper("front.bin"), (Lines{
                                       "C|Harvo前台小票",
                                       c.title,
                                       "C|",
                                       "L|店号:999 机号:001 收银员:0007",
                                       "L|================================",
                                       "L|会员类型: 金卡会员",
                                       "L|会员编号: 00001A2B",
                                       "L|会员名称: 王五",
                                       "L|原卡金额: 100.00",
                                       c.amount,
                                       "L|现卡金额: 150.00",
                                       "L|================================",
                                       "L|单据编号: CZ20261212001",
                                       "L|交易时间: 2026-12-12 12:00:00",
                                       "L|================================",
                                       "L|欢迎使用Harvo系统",
                                   } + kFooter +
                                   Lines{"<drawer pin 2 on 100ms off 100ms>", "<drawer pin 5 on 100ms off 100ms>",
                                         "<cut partial>"}))
        << c.kind;
  }
}

// A name typed or pasted with control characters (escape, drawer pulse,
// paper cut) prints as text on every slip: no byte of it reaches the
// printer as a command, and only the system's own commands are sent.
TEST_F(PrinterTest, ControlCharactersInTextsNeverReachThePrinter) {
  // Four control characters are mixed with ordinary text. Each becomes one blank, so the two in a
  // row before Kick leave two blanks, and the letters and digits that followed them remain as
  // plain text.
  const String name = "Esc\x1bp0\x19\x7fKick\x1dV1Cut";
  const String printed = "Esc p0  Kick V1Cut";
  struct Job {
    const char* name;
    const char* file;
    std::function<bool(TZTPrinterIF&)> run;
  };
  const Job jobs[] = {
      {"top-up slip", "front.bin",
       [&](TZTPrinterIF& p) {
         p.SlipKind = "CZ";
         p.MemberName = name;
         return p.PrintMemberSlip();
       }},
      {"receipt", "front.bin", [](TZTPrinterIF& p) { return p.PrintReceipt(); }},
      {"delivery receipt", "front.bin",
       [&](TZTPrinterIF& p) { return p.PrintDeliveryReceipt("客户信息:" + name, "b", "c", "d"); }},
      {"kitchen slip", "kitchen.bin",
       [&](TZTPrinterIF& p) { return p.PrintKitchenSlip("t", "客户信息:" + name, "b", "c", "d"); }},
  };
  config_.RepTitle1 = config_.RepTitle2 = config_.RepTitleCookroom = "";
  Use();
  for (const Job& job : jobs) {
    // The name is both the dish and part of its memo, so every slip that prints order lines meets
    // it there as well as in the texts passed in.
    printer_.Lines = lines_->Set({{"1001", name, 5, 1, "份", "备注" + name, "2026-12-12 11:30:05"}});
    fs::remove(dir_ / job.file);
    ASSERT_TRUE(job.run(printer_)) << job.name;
    const std::string bytes = Bytes(job.file);
    // Drawer and cut are off during this loop, so a command found in the bytes could only have
    // come from the name.
    for (const char* command : {"\x1bp", "\x1dV", "\x19", "\x7f"})
      EXPECT_EQ(bytes.find(command), std::string::npos) << job.name << ": " << testing::PrintToString(command);
    const Lines paper = Paper(job.file);
    // The name must also still be there: a slip that simply dropped it would pass the search for
    // commands.
    EXPECT_TRUE(std::any_of(paper.begin(), paper.end(),
                            [&](const std::string& l) { return l.find(printed) != std::string::npos; }))
        << job.name << ": " << testing::PrintToString(paper);
  }
  // The drawer and the cut the system itself sends still go out.
  config_.AutoOpenMoneyBox = config_.AutoCutPaper = true;
  Use();
  fs::remove(dir_ / "front.bin");
  // The kind and the member name set by the first job still apply, so this slip prints the
  // difficult name together with real commands.
  ASSERT_TRUE(printer_.PrintMemberSlip());
  const Lines paper = Paper("front.bin");
  EXPECT_EQ(Lines(paper.end() - 3, paper.end()),
            (Lines{"<drawer pin 2 on 100ms off 100ms>", "<drawer pin 5 on 100ms off 100ms>", "<cut partial>"}));
  // The blanks are put in on the way to the printer; the field keeps the text as it was entered.
  EXPECT_EQ(printer_.MemberName, name);
}

// The ends of the control range: 0x00, 0x1F and 0x7F print as blanks; the
// blank, and bytes from 0x80 up (the bytes of Chinese text), as they are.
TEST_F(PrinterTest, ControlRangeEndsAtItsBounds) {
  // The length is given for the first text because a literal would otherwise end at its zero byte.
  // The literals before B are split because B is a hexadecimal digit and would be read as part of
  // the escape.
  const struct {
    String Name;
    std::string Printed;  // the printer's bytes
  } cases[] = {
      {String("A\0B", 3), "A B"},
      {"A\x1f" "B", "A B"},
      {"A\x7f" "B", "A B"},
      {"A B", "A B"},
      {"A~B", "A~B"},
      {"A一B", "A\xd2\xbb" "B"},  // 一 is E4 B8 80 in the text
  };
  Use();
  printer_.SlipKind = "CZ";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Name));
    printer_.MemberName = c.Name;
    fs::remove(dir_ / "front.bin");
    ASSERT_TRUE(printer_.PrintMemberSlip());
    // Compared as raw GBK bytes up to the line end, so an extra or changed byte after the name is
    // noticed as well.
    const std::string line = Utf8ToGbk("会员名称: ") + c.Printed;
    const std::string bytes = Bytes("front.bin");
    EXPECT_NE(bytes.find(line + "\n"), std::string::npos) << testing::PrintToString(Paper("front.bin"));
  }
}

// Opening the drawer alone sends the two pulses, one for each pin, with no text and no footer.
TEST_F(PrinterTest, CashDrawer) {
  Use();
  ASSERT_TRUE(printer_.OpenCashDrawer());
  EXPECT_EQ(Paper("front.bin"),
            (Lines{"<drawer pin 2 on 100ms off 100ms>", "<drawer pin 5 on 100ms off 100ms>"}));
}

TEST_F(PrinterTest, PortTextLongerThanTheRecord) {
  // R is the 18th letter, so the list holds just the part that travels. A name passed on at full
  // length would find no port.
  WriteIni("ABCDEFGHIJKLMNOPQR=file:../long.bin\n");
  config_.PrinterIF = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // only the first 18 bytes travel
  Use();
  ASSERT_TRUE(printer_.OpenCashDrawer());
  EXPECT_TRUE(Printed("long.bin"));
}

// A network printer on 127.0.0.1 that keeps what it receives.
TEST_F(PrinterTest, ReceiptToANetworkPrinterArrivesWhole) {
  config_.PrinterIF = "NET";
  Use();
  // The receipt carries the second it is printed: repeat in the rare case
  // that the two jobs fall on either side of a second.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The printer answers ready to its status requests before and after
    // the job; the server keeps what is not a request.
    StatusPrinterServer server({{StatusPrinterServer::Ready, StatusPrinterServer::Ready}});
    // The server's port is known only once it runs, so the list is rewritten on each attempt. SAME
    // gives a file copy of the same receipt to compare with.
    WriteIni("NET=tcp:127.0.0.1:" + std::to_string(server.Port()) + "\nSAME=file:../same.bin\n");
    fs::remove(dir_ / "same.bin");
    config_.PrinterIF = "NET";
    Use();
    ASSERT_TRUE(printer_.PrintReceipt());
    config_.PrinterIF = "SAME";
    Use();
    ASSERT_TRUE(printer_.PrintReceipt());
    const std::vector<std::string> jobs = server.Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    const std::string& received = jobs[0];
    // The first two attempts may be repeated. The third goes on regardless, so a real difference
    // is reported by the check below and not skipped.
    if (received != Bytes("same.bin") && attempt < 2) continue;
    EXPECT_EQ(received, Bytes("same.bin"));
    // Equal bytes only show that both ports got the same job; this shows that the job is the right
    // receipt.
    EXPECT_EQ(Normalise(DecodeEscPos(received)), kWalkInReceipt);
    break;
  }
}

// A job that did not reach the printer is a failed print, whichever slip
// it is: a file that opens but takes no bytes, a network printer that
// answers its status and hangs up before it takes the job. A printer that
// answers again after the job has it, once, as a file would.
TEST_F(PrinterTest, JobThatDoesNotReachThePrinterFails) {
  // The jobs cover both receipts, both kitchen slips, the member slip and the bare drawer pulse,
  // so each is shown to pass on a failed delivery.
  struct Job {
    const char* name;
    std::function<bool(TZTPrinterIF&)> run;
  };
  const Job jobs[] = {
      {"receipt", [](TZTPrinterIF& p) { return p.PrintReceipt(); }},
      {"delivery receipt", [](TZTPrinterIF& p) { return p.PrintDeliveryReceipt("a", "b", "c", "d"); }},
      {"order slip", [](TZTPrinterIF& p) { return p.PrintOrderSlip("快餐收银"); }},
      {"kitchen slip", [](TZTPrinterIF& p) { return p.PrintKitchenSlip("快餐外卖", "a", "", "c", ""); }},
      {"top-up slip",
       [](TZTPrinterIF& p) {
         p.SlipKind = "CZ";
         return p.PrintMemberSlip();
       }},
      {"cash drawer", [](TZTPrinterIF& p) { return p.OpenCashDrawer(); }},
  };
  const std::size_t count = std::size(jobs);
  // Per job one connection that hangs up after the status at open, then
  // one that takes the job.
  std::vector<std::vector<std::string>> scripts(count, {StatusPrinterServer::Ready, StatusPrinterServer::HangUp});
  // The list doubles: with six jobs, connections 0 to 5 hang up and 6 to 11 take the job. This
  // relies on each job opening exactly one connection, in the order of the table.
  scripts.resize(2 * count, {StatusPrinterServer::Ready, StatusPrinterServer::Ready});
  StatusPrinterServer server(scripts);
  // On Linux /dev/full opens normally and then refuses every write for lack of space, so the
  // failure can only be seen when the job is written.
  WriteIni("FULL=file:/dev/full\nNET=tcp:127.0.0.1:" + std::to_string(server.Port()) + "\nSAME=file:../same.bin\n");
  // Points both printers at the port, because some of the jobs go to the front printer and others
  // to the kitchen.
  auto on = [&](const char* port) {
    config_.PrinterIF = config_.PrinterIFCookroom = port;
    Use();
  };
  for (const char* port : {"FULL", "NET"}) {
    on(port);
    // The round on FULL uses none of the server's connections, so the round on NET starts with the
    // first one that hangs up.
    for (const Job& job : jobs) EXPECT_FALSE(job.run(printer_)) << job.name << " on " << port;
  }
  std::vector<Lines> sent;
  for (const Job& job : jobs) {
    on("NET");
    EXPECT_TRUE(job.run(printer_)) << job.name;
    on("SAME");
    fs::remove(dir_ / "same.bin");
    // The same job to a file gives the paper that the network printer should have received.
    ASSERT_TRUE(job.run(printer_)) << job.name;
    sent.push_back(Paper("same.bin"));
  }
  const std::vector<std::string> received = server.Jobs();
  // Every connection has its entry, including those that hung up, which is why the good jobs are
  // looked up from count onwards.
  ASSERT_EQ(received.size(), 2 * count);
  for (std::size_t i = 0; i < count; ++i)
    EXPECT_EQ(Normalise(DecodeEscPos(received[count + i])), sent[i]) << jobs[i].name;
}

// A call of the job that the library refuses fails the job: nothing more
// of it is handed over, and the port is closed all the same.
TEST_F(PrinterTest, CallTheLibraryRefusesFailsTheJob) {
  fs::create_directories(dir_ / "Double");
  // Copied under the real library's file name, so it is loaded in its place. It writes the name of
  // each call to the log and refuses the one named in the environment.
  fs::copy_file(PRINTER_DOUBLE, dir_ / "Double" / "libZTPrintIF.so");
  TDeviceLibraries::Instance().SetLibaryDir((dir_ / "Double").string());
  const fs::path log = dir_ / "calls.txt";
  setenv("QUILLA_PRINTER_LOG", log.c_str(), 1);
  config_.AutoOpenMoneyBox = config_.AutoCutPaper = true;
  Use();
  // Gives the logged calls in order, one name to a line.
  auto calls = [&] {
    std::istringstream in(Bytes("calls.txt"));
    Lines out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  };
  struct Case {
    const char* refused;  // none: every call is taken
    std::function<bool(TZTPrinterIF&)> run;
  };
  const auto receipt = [](TZTPrinterIF& p) { return p.PrintReceipt(); };
  // The font size case uses the order slip because it has L2 lines, which the receipt lacks. The
  // other cases use a receipt with drawer and cut switched on, so those calls are made too.
  const Case cases[] = {
      {"", receipt},
      {"ZTPrinterInfo", receipt},
      {"ZTPrinterLF", receipt},
      {"ZTPrinterNLine", receipt},
      {"ZTPrinterAlign", receipt},
      {"ZTPrinterCtrMoneyBox", receipt},
      {"ZTPrinterCutPaper", receipt},
      {"ZTPrinterFontSize", [](TZTPrinterIF& p) { return p.PrintOrderSlip("快餐收银"); }},
      {"ZTClosePrinter", receipt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    setenv("QUILLA_PRINTER_REFUSE", c.refused, 1);
    // A fresh log for each case, so the counts below do not include earlier calls.
    fs::remove(log);
    // The job succeeds only in the case with an empty name, where nothing is refused.
    EXPECT_EQ(c.run(printer_), !*c.refused);
    const Lines made = calls();
    // At least two calls must be there before the first, the last and the one before the last are
    // looked at.
    ASSERT_GE(made.size(), 2u);
    EXPECT_EQ(made.front(), "ZTOpenPrinter");
    EXPECT_EQ(made.back(), "ZTClosePrinter");
    if (!*c.refused) continue;
    // A receipt prints many lines and so makes some of these calls repeatedly. Exactly one in the
    // log means that the job stopped at the refusal.
    EXPECT_EQ(std::count(made.begin(), made.end(), c.refused), 1) << "nothing after the refused call";
    // A refused close is itself the last call. Any other refused call must stand directly before
    // the close.
    if (std::string(c.refused) != "ZTClosePrinter") {
      EXPECT_EQ(made[made.size() - 2], c.refused);
    }
  }
  // The environment belongs to the whole process, so both variables are removed for the tests that
  // follow.
  unsetenv("QUILLA_PRINTER_REFUSE");
  unsetenv("QUILLA_PRINTER_LOG");
}

TEST_F(PrinterTest, SilentNetworkPrinterFailsWithinTheTimeLimit) {
  // A listener whose queue is full leaves further connections unanswered.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port lets the system choose a free one, which getsockname then reads back for the
  // port list.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, because the later connections get no answer and a blocking connect would hang
    // the test itself.
    int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(c);
  }
  // Gives the system a moment to fill the queue before the printer tries to connect.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  WriteIni("NET=tcp:127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "\n");
  config_.PrinterIF = "NET";
  Use();
  // The steady clock does not jump when the system time is changed, so the measured wait is real.
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(printer_.PrintReceipt());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
  // The fillers stay open until now; closed earlier, they might have freed a place in the queue
  // during the print.
  for (int c : fillers) ::close(c);
  ::close(fd);
}

}  // namespace
