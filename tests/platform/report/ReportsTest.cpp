#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <regex>

#include "../db/DbTestBase.h"
#include "../print/PrintTestUtil.h"
#include "../../ModalWaitLimit.h"
#include "../vcl/PrintCancelling.h"
#include "print/Printers.h"
#include "report/ReportPreview.h"
#include "rtl/SysUtils.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

class TTestOrderReport : public TForm {
  QUILLA_CLASS(TTestOrderReport, TForm)
 public:
  explicit TTestOrderReport(TComponent* AOwner) : TForm(AOwner) { InitForm(); }
  TReport* rpOrders = nullptr;
  TReportLabel* qrTitle = nullptr;
  TReportLabel* lbSum = nullptr;
  TReportDBText* dtID = nullptr;
  TReportDBText* dtName = nullptr;
  TReportDBText* dtAmount = nullptr;
};

}  // namespace

QUILLA_PUBLISHED(TTestOrderReport,
  Field("rpOrders", &Self::rpOrders),
  Field("qrTitle", &Self::qrTitle),
  Field("lbSum", &Self::lbSum),
  Field("dtID", &Self::dtID),
  Field("dtName", &Self::dtName),
  Field("dtAmount", &Self::dtAmount))

namespace {

// Runs the queued steps one per idle pass of the preview's modal loop; a
// preview still open when they run out is closed with Escape. The loop is
// kept passing until then: no message need come to wake it after the last
// step (a print that failed, say, leaves nothing to do).
struct TIdleSteps : TObject {
  std::vector<std::function<void()>> Steps;
  void Idle(TObject*, bool& Done) {
    Done = false;
    if (Steps.empty()) {
      if (Screen->ActiveForm() && Screen->ActiveForm()->Modal()) {
        SimulateKey(VK_ESCAPE);
        Done = true;
      }
      return;
    }
    auto step = std::move(Steps.front());
    Steps.erase(Steps.begin());
    Bound.Step(this, &TIdleSteps::Idle);
    step();
  }
  TIdleStepsBound Bound;
};

class ReportTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    printDir = printtest::fs::path(QUILLA_TEST_TMP) / (std::string("print_") + info->name());
    printtest::fs::remove_all(printDir);
    printtest::fs::create_directories(printDir);
    setenv("QUILLA_PRINT_DIR", printDir.c_str(), 1);
    InitApplication();
    Conn->Execute("create table RepRows (ID TEXT(16), Name TEXT(40), Amount CURRENCY)");
    Conn->BeginTrans();
    for (int i = 1; i <= 200; ++i) {
      total += Currency::FromDouble(i * 1.25);
      Conn->Execute("insert into RepRows values ('KC" + Format("%.4d", i) + "', '菜品" + IntToStr(i) + "', " +
                    FormatFloat("0.00", static_cast<long double>(i * 1.25)) + ")");
    }
    Conn->CommitTrans();
    rows = Query("select * from RepRows order by ID");
    form = new TTestOrderReport(nullptr);
    form->rpOrders->SetDataSet(rows);
    for (TReportDBText* t : {form->dtID, form->dtName, form->dtAmount}) t->SetDataSet(rows);
    form->lbSum->SetCaption(FormatFloat("0.00", total));
  }
  void TearDown() override {
    delete form;
    Application->OnIdle = TIdleEvent();
    DbTest::TearDown();
  }

  // The report's preview, its modal loop running Steps.
  void PreviewThrough(TIdleSteps& Steps) {
    Application->OnIdle = TIdleEvent(&Steps, &TIdleSteps::Idle);
    form->rpOrders->Preview();
    Application->OnIdle = TIdleEvent();
  }

  std::vector<printtest::fs::path> Pdfs() const {
    std::vector<printtest::fs::path> pdfs;
    for (const auto& e : printtest::fs::directory_iterator(printDir))
      if (e.path().extension() == ".pdf") pdfs.push_back(e.path());
    return pdfs;
  }

  printtest::fs::path printDir;
  TADOQuery* rows = nullptr;
  TTestOrderReport* form = nullptr;
  Currency total;
};

TEST_F(ReportTest, LaysRowsOutOnPagesWithTitleOnceAndFooterOnEach) {
  TReport* report = form->rpOrders;
  report->Prepare();
  ASSERT_GE(report->PageCount(), 3) << "200 rows of 20 pixels cannot fit on fewer pages";
  int details = 0, titles = 0;
  for (int p = 0; p < report->PageCount(); ++p) {
    int footers = 0;
    for (const TReportOp& op : report->Page(p).ops) {
      if (op.text.rfind("KC", 0) == 0) ++details;
      if (op.text == "营业明细表") ++titles;
      if (op.text == "第" + IntToStr(p + 1)) ++footers;
      EXPECT_LE(op.bottom, report->PageHeight()) << "nothing lies below the paper";
    }
    EXPECT_EQ(footers, 1) << "page " << p + 1;
  }
  EXPECT_EQ(details, 200);
  EXPECT_EQ(titles, 1);
  EXPECT_EQ(rows->RecNo(), 1) << "the dataset keeps its record";
}

// A report of an empty dataset is one page with the title and the footer,
// and leaves the dataset where it was.
TEST_F(ReportTest, AnEmptyDatasetGivesOnePageWithoutRows) {
  Conn->Execute("delete from RepRows");
  rows->Close();
  rows->Open();
  ASSERT_TRUE(rows->IsEmpty());
  TReport* report = form->rpOrders;
  ASSERT_NO_THROW(report->Prepare());
  ASSERT_EQ(report->PageCount(), 1);
  bool title = false;
  for (const TReportOp& op : report->Page(0).ops) {
    EXPECT_NE(op.text.rfind("KC", 0), 0u) << op.text;
    title = title || op.text == "营业明细表";
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(rows->Eof());
}

TEST_F(ReportTest, PreviewPagesThroughKeysAndButtons) {
  TIdleSteps steps;
  std::vector<int> seen;
  String info;
  TReportPreviewForm* preview = nullptr;
  auto current = [&] {
    preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm());
    ASSERT_NE(preview, nullptr);
    seen.push_back(preview->PageNumber());
  };
  steps.Steps = {
      current,
      [] { SimulateKey(VK_NEXT); }, current,
      [] { SimulateKey(VK_NEXT); }, current,
      [] { SimulateKey(VK_END); }, current,
      [&] { preview->btNext->Click(); }, current,
      [&] { info = preview->PageInfo(); SimulateKey(VK_PRIOR); }, current,
      [] { SimulateKey(VK_HOME); }, current,
      [&] {
        preview->btPrior->Click();
        current();
        SaveWindowPng(preview->Handle(), String(QUILLA_TEST_TMP) + "/report_preview.png");
        EXPECT_FALSE(preview->btPrior->Enabled());
        EXPECT_TRUE(preview->btNext->Enabled());
        SimulateKey(VK_ESCAPE);
      },
  };
  Application->OnIdle = TIdleEvent(&steps, &TIdleSteps::Idle);
  form->rpOrders->Preview();
  int last = form->rpOrders->PageCount();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, last, last, last - 1, 1, 1}));
  EXPECT_EQ(info, "第 " + IntToStr(last) + " 页  共 " + IntToStr(last) + " 页");
}

struct TLayoutCounter : TObject {
  int Count = 0;
  void Laid(TObject*) { ++Count; }
};

// Printing from the preview prints the pages as shown, without laying the
// report out again, and the preview stays on its page; pages laid out for a
// page of another size are laid out anew for the printer's.
TEST_F(ReportTest, PrintingFromThePreviewPrintsThePagesAsShown) {
  if (!printtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  TLayoutCounter layouts;
  form->rpOrders->BeforePrint = TNotifyEvent(&layouts, &TLayoutCounter::Laid);
  TIdleSteps steps;
  TReportPreviewForm* preview = nullptr;
  int pages = 0, printedPages = 0, landscapePages = 0, pagesAfterLandscape = 0, afterPrint = 0, afterLandscape = 0, pageAfterPrint = 0;
  size_t pdfsAfterPrint = 0;
  steps.Steps = {
      [&] { preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm()); },
      [] { SimulateKey(VK_NEXT); },
      [] { SimulateKey(VK_NEXT); },
      [&] {
        ASSERT_NE(preview, nullptr);
        pages = preview->Report()->PageCount();
        SimulateKey(VK_RETURN);  // accepts the print dialog
        preview->btPrint->Click();
        afterPrint = layouts.Count;
        pageAfterPrint = preview->PageNumber();
        pdfsAfterPrint = Pdfs().size();
        if (pdfsAfterPrint == 1) printedPages = printtest::ReadPdfPages(Pdfs()[0]).count;
        // Pages laid out for the portrait page, printed on the landscape
        // page the printer was set to (the print dialog keeps it): laid
        // out again.
        Printer()->SetOrientation(poLandscape);
        SimulateKey(VK_RETURN);
        preview->btPrint->Click();
        afterLandscape = layouts.Count;
        pagesAfterLandscape = preview->Report()->PageCount();
        landscapePages = pagesAfterLandscape;
        Printer()->SetOrientation(poPortrait);
        SimulateKey(VK_ESCAPE);
      },
  };
  Application->OnIdle = TIdleEvent(&steps, &TIdleSteps::Idle);
  form->rpOrders->Preview();
  EXPECT_EQ(afterPrint, 1) << "laid out once, for the preview";
  EXPECT_EQ(pageAfterPrint, 3);
  EXPECT_EQ(pdfsAfterPrint, 1u);
  EXPECT_EQ(printedPages, pages);
  EXPECT_NE(landscapePages, pages);
  EXPECT_EQ(afterLandscape, 2) << "laid out again for the landscape page";
  EXPECT_EQ(Pdfs().size(), 2u);
}

TEST_F(ReportTest, PrintsEveryRowOnceWithSumsAndPageNumbersToPdf) {
  if (!printtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  TReport* report = form->rpOrders;
  report->Prepare();
  int pages = report->PageCount();
  report->Print();
  std::vector<printtest::fs::path> pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(printtest::ReadPdfPages(pdfs[0]).count, pages);
  std::string text = printtest::RunCommand("pdftotext -layout '" + pdfs[0].string() + "' -");
  EXPECT_EQ(printtest::CountOf(text, "营业明细表"), 1u);
  for (int i = 1; i <= 200; ++i) {
    std::string id = "KC" + Format("%.4d", i);
    EXPECT_EQ(printtest::CountOf(text, id), 1u) << id;
  }
  EXPECT_NE(text.find(FormatFloat("0.00", total)), std::string::npos);
  EXPECT_NE(text.find("250.00"), std::string::npos) << "the last row's amount with its mask";
  for (int p = 1; p <= pages; ++p) {
    std::regex page("第\\s*" + std::to_string(p) + "\\s*页");
    EXPECT_TRUE(std::regex_search(text, page)) << "page " << p;
  }
  EXPECT_EQ(printtest::CountOf(text, "共页数：" + std::to_string(pages)), static_cast<size_t>(pages));
}

TEST_F(ReportTest, PrintsAChosenPageRangeAsOneDocument) {
  if (!printtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  form->rpOrders->Prepare();
  form->rpOrders->Print(2, 3);
  std::vector<printtest::fs::path> pdfs = Pdfs();
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(printtest::ReadPdfPages(pdfs[0]).count, 2);
  std::string text = printtest::RunCommand("pdftotext '" + pdfs[0].string() + "' -");
  EXPECT_EQ(printtest::CountOf(text, "KC0001"), 0u) << "page 1 is not printed";
  EXPECT_EQ(printtest::CountOf(text, "营业明细表"), 0u);
}

}  // namespace

namespace {

// A print the server does not take says so: "打印失败：" and why, in a
// message box, and the report is not counted as printed. A server that does
// not answer at all (stopped by SIGSTOP) is given up on within seconds.
TEST_F(ReportTest, AFailedPrintSaysWhyAndCountsNothingAsPrinted) {
  struct Case {
    const char* what;
    std::function<void(printserver::TestPrintServer&)> trouble;
    const char* reason;
  };
  const Case cases[] = {
      {"queue rejecting jobs", [](auto& s) { ASSERT_EQ(s.Run({"cupsreject", "LASERQ"}), 0); },
       "打印失败：打印机“LASERQ”不接受打印任务"},
      {"queue removed", [](auto& s) { ASSERT_EQ(s.Run({"lpadmin", "-x", "LASERQ"}), 0); },
       "打印失败：打印机“LASERQ”已不存在"},
      {"server stopped", [](auto& s) { s.Stop(); }, "打印失败：无法连接打印服务器"},
      {"server not answering", [](auto& s) { s.Pause(); }, "打印失败：打印服务器没有回应"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printserver::TestPrintServer server(printtest::fs::path(QUILLA_TEST_TMP) / "cups");
    ASSERT_TRUE(server.Running()) << server.LogTail();
    ASSERT_TRUE(server.AddQueue("LASERQ", printserver::kLetterPdfPpd));
    std::unique_ptr<TPrinter> printer(new TPrinter);
    printer->SetPrinterIndex(printer->Printers()->IndexOf("LASERQ"));
    TPrinter* previous = SetPrinter(printer.get());
    form->rpOrders->Prepare();
    c.trouble(server);
    printtest::TBoxCatcher boxes;
    const auto start = std::chrono::steady_clock::now();
    const bool printed = form->rpOrders->Print();
    const auto took = std::chrono::steady_clock::now() - start;
    SetPrinter(previous);
    EXPECT_FALSE(printed);
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{c.reason});
    EXPECT_LT(took, std::chrono::seconds(3 * kPrintServerTimeoutSeconds));
    EXPECT_TRUE(server.Received("LASERQ").empty());
    EXPECT_TRUE(Pdfs().empty()) << "no PDF file in the printer's place";
  }
}

}  // namespace

namespace {

// The controls of the window in front (a dialog), of one kind, in the order
// they were made.
template <class T>
std::vector<T*> ControlsOf(TCustomForm* Form) {
  std::vector<T*> found;
  for (int i = 0; Form && i < Form->ComponentCount(); ++i)
    if (auto* c = dynamic_cast<T*>(Form->Components(i))) found.push_back(c);
  return found;
}

// The print server's two queues: DEFQ (Letter, to PDF), its default, and
// FILEQ (A4, PostScript).
void TwoQueues(printserver::TestPrintServer& Server) {
  ASSERT_TRUE(Server.Running()) << Server.LogTail();
  ASSERT_TRUE(Server.AddQueue("DEFQ", printserver::kLetterPdfPpd));
  ASSERT_TRUE(Server.AddQueue("FILEQ", printserver::kA4PostScriptPpd));
  ASSERT_EQ(Server.Run({"lpadmin", "-d", "DEFQ"}), 0);
}

// The printer list of the dialog in front, clicked into as a person would.
void FocusPrinterList() {
  std::vector<TComboBox*> lists = ControlsOf<TComboBox>(Screen->ActiveForm());
  ASSERT_FALSE(lists.empty());
  lists.front()->SetFocus();
}

// The report's preview on a print server of two queues, DEFQ its default and
// FILEQ; the queue the print dialog offers is taken away while the dialog
// is open, and 确定 pressed: the print fails naming the queue, and neither
// the other queue nor the PDF printer gets the report in its place. Once
// with FILEQ chosen in the dialog by keys, once with the default left as
// the dialog offers it.
TEST_F(ReportTest, AQueueRemovedWhileThePrintDialogIsOpenGetsNothingAndNothingElseDoes) {
  struct Case {
    const char* what;
    BYTE key;           // moves the choice in the printer list (0: none)
    const char* queue;  // the queue chosen, then removed
  } cases[] = {{"FILEQ chosen", VK_DOWN, "FILEQ"}, {"the default left chosen", 0, "DEFQ"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printserver::TestPrintServer server(printtest::fs::path(QUILLA_TEST_TMP) / "cups");
    ASSERT_NO_FATAL_FAILURE(TwoQueues(server));
    std::unique_ptr<TPrinter> printer(new TPrinter);
    TPrinter* previous = SetPrinter(printer.get());
    String offered;
    std::vector<std::string> boxes;
    TIdleSteps steps;
    steps.Steps = {
        [&] {
          auto* preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm());
          ASSERT_NE(preview, nullptr);
          printtest::TBoxCatcher catcher;
          preview->btPrint->Click();
          boxes = catcher.Texts;
        },
        [&] { FocusPrinterList(); },
        [&] {
          if (c.key) SimulateKey(c.key);
        },
        [&] {
          offered = ControlsOf<TComboBox>(Screen->ActiveForm()).front()->Text();
          ASSERT_EQ(server.Run({"lpadmin", "-x", c.queue}), 0);
          SimulateKey(VK_RETURN);
        },
    };
    Application->OnIdle = TIdleEvent(&steps, &TIdleSteps::Idle);
    form->rpOrders->Preview();
    Application->OnIdle = TIdleEvent();
    SetPrinter(previous);
    EXPECT_EQ(offered, c.queue);
    EXPECT_EQ(boxes, std::vector<std::string>{"打印失败：打印机“" + std::string(c.queue) + "”已不存在"});
    EXPECT_TRUE(server.Jobs().empty()) << "no job at any queue";
    EXPECT_TRUE(Pdfs().empty()) << "no PDF file in the queue's place";
  }
}

// How often the print server answered a request for its queues, by its log.
int QueueListings(const printserver::TestPrintServer& Server) {
  std::ifstream log(Server.Folder() / "log/error_log");
  int n = 0;
  for (std::string line; std::getline(log, line);)
    if (line.find("Returning IPP successful-ok for CUPS-Get-Printers") != std::string::npos) ++n;
  return n;
}

// Each print from the preview asks the print server for its queues twice:
// as the preview opens and as the print dialog opens. Printed twice on the
// default queue as the dialog offers it, each job reaching it.
TEST_F(ReportTest, APrintFromThePreviewAsksTheServerForItsQueuesAsThePreviewAndTheDialogOpen) {
  printserver::TestPrintServer server(printtest::fs::path(QUILLA_TEST_TMP) / "cups");
  ASSERT_NO_FATAL_FAILURE(TwoQueues(server));
  std::unique_ptr<TPrinter> printer(new TPrinter);
  TPrinter* previous = SetPrinter(printer.get());
  const int before = QueueListings(server);
  for (int print = 0; print < 2; ++print) {
    TIdleSteps steps;
    steps.Steps = {
        [&] {
          auto* preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm());
          ASSERT_NE(preview, nullptr);
          preview->btPrint->Click();
        },
        [] { SimulateKey(VK_RETURN); },
        [] { SimulateKey(VK_ESCAPE); },
    };
    PreviewThrough(steps);
  }
  SetPrinter(previous);
  EXPECT_TRUE(server.WaitReceived("DEFQ", 2)) << server.LogTail();
  EXPECT_TRUE(printserver::WaitFor([&] { return QueueListings(server) - before >= 4; }));
  EXPECT_EQ(QueueListings(server) - before, 4) << "two prints, each asking as its preview and its dialog open";
}

// The page in the preview fits the width of the window with room for the
// scroll bar a long page shows: the same width when the preview opens, after
// paging and after printing (the bar showing since the page was first drawn
// leaves it as wide), and in the same place, centred between the box's edge
// and the bar.
TEST_F(ReportTest, ThePreviewsPageKeepsItsWidthAndPlaceThroughPagingAndPrinting) {
  TIdleSteps steps;
  TReportPreviewForm* preview = nullptr;
  TControl* page = nullptr;
  std::vector<int> widths, lefts, rooms;
  auto measure = [&] {
    widths.push_back(page ? page->Width() : 0);
    lefts.push_back(page ? page->Left() : 0);
    // Beside it: the room between its right side and the scroll bar.
    rooms.push_back(page ? dynamic_cast<TWinControl*>(page->Parent())->ClientWidth() - page->Left() - page->Width() : 0);
  };
  steps.Steps = {
      [&] {
        preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm());
        ASSERT_NE(preview, nullptr);
        for (int i = 0; i < preview->ComponentCount(); ++i)
          if (preview->Components(i)->ClassName() == "TReportPageView") page = dynamic_cast<TControl*>(preview->Components(i));
        ASSERT_NE(page, nullptr);
        auto* box = dynamic_cast<TScrollBox*>(page->Parent());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible()) << "a page longer than the box";
        measure();
      },
      [] { SimulateKey(VK_NEXT); }, measure,
      [] { SimulateKey(VK_HOME); }, measure,
      [&] {
        SimulateKey(VK_RETURN);  // accepts the print dialog
        preview->btPrint->Click();
        measure();
        SimulateKey(VK_ESCAPE);
      },
  };
  PreviewThrough(steps);
  ASSERT_EQ(widths.size(), 4u);
  EXPECT_GT(widths[0], 0);
  EXPECT_EQ(widths, std::vector<int>(4, widths[0]));
  // Where it was first put, centred between the box's edge and its bar.
  EXPECT_EQ(lefts, std::vector<int>(4, lefts[0]));
  for (size_t i = 0; i < lefts.size(); ++i) EXPECT_NEAR(lefts[i], rooms[i], 1) << "measure " << i;
  EXPECT_EQ(Pdfs().size(), 1u);
}

// The queue chosen in 打印设置 is taken away while that dialog is open, and
// 确定 pressed: the report cannot be laid out for it, which is said, and
// the preview keeps the pages it showed, on the page it showed.
TEST_F(ReportTest, APrinterChosenInThePrinterSetupThatIsGoneLeavesThePreviewsPages) {
  printserver::TestPrintServer server(printtest::fs::path(QUILLA_TEST_TMP) / "cups");
  ASSERT_NO_FATAL_FAILURE(TwoQueues(server));
  std::unique_ptr<TPrinter> printer(new TPrinter);
  TPrinter* previous = SetPrinter(printer.get());
  String offered;
  std::vector<std::string> boxes;
  int pagesBefore = 0, pagesAfter = 0, pageBefore = 0, pageAfter = 0;
  TIdleSteps steps;
  steps.Steps = {
      [] { SimulateKey(VK_NEXT); },
      [&] {
        auto* preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm());
        ASSERT_NE(preview, nullptr);
        pagesBefore = preview->Report()->PageCount();
        pageBefore = preview->PageNumber();
        printtest::TBoxCatcher catcher;
        preview->btSetup->Click();
        boxes = catcher.Texts;
        pagesAfter = preview->Report()->PageCount();
        pageAfter = preview->PageNumber();
        // (The focus is left on the window itself, where Escape does not
        // reach its close button.)
        preview->btClose->Click();
      },
      [&] { FocusPrinterList(); },
      [] { SimulateKey(VK_DOWN); },
      [&] {
        offered = ControlsOf<TComboBox>(Screen->ActiveForm()).front()->Text();
        ASSERT_EQ(server.Run({"lpadmin", "-x", "FILEQ"}), 0);
        SimulateKey(VK_RETURN);
      },
  };
  Application->OnIdle = TIdleEvent(&steps, &TIdleSteps::Idle);
  form->rpOrders->Preview();
  Application->OnIdle = TIdleEvent();
  SetPrinter(previous);
  EXPECT_EQ(offered, "FILEQ");
  EXPECT_EQ(boxes, std::vector<std::string>{"打印失败：打印机“FILEQ”已不存在"});
  EXPECT_GE(pagesBefore, 3);
  EXPECT_EQ(pagesAfter, pagesBefore) << "the pages shown are kept";
  EXPECT_EQ(pageBefore, 2);
  EXPECT_EQ(pageAfter, 2);
}

// A print server that takes the connection and never answers: the print
// dialog says the server's printer list could not be read, offers the PDF
// printer without choosing it, and 确定 asks for a printer and prints
// nothing anywhere.
TEST_F(ReportTest, ThePrintDialogSaysTheServersListCouldNotBeRead) {
  printserver::TestPrintServer server(printtest::fs::path(QUILLA_TEST_TMP) / "cups");
  ASSERT_TRUE(server.Running()) << server.LogTail();
  ASSERT_TRUE(server.AddQueue("LASERQ", printserver::kLetterPdfPpd));
  std::unique_ptr<TPrinter> printer(new TPrinter);
  TPrinter* previous = SetPrinter(printer.get());
  std::vector<std::string> labels, boxes, items;
  int chosen = 0;
  bool stillOpen = false;
  TIdleSteps steps;
  steps.Steps = {
      [&] {
        auto* preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm());
        ASSERT_NE(preview, nullptr);
        server.Pause();
        printtest::TBoxCatcher catcher;
        preview->btPrint->Click();
        boxes = catcher.Texts;
      },
      [&] {
        TCustomForm* dialog = Screen->ActiveForm();
        for (TLabel* l : ControlsOf<TLabel>(dialog)) labels.push_back(l->Caption());
        TComboBox* list = ControlsOf<TComboBox>(dialog).front();
        for (int i = 0; i < list->Items()->Count(); ++i) items.push_back(list->Items()->Strings(i));
        chosen = list->ItemIndex();
        SimulateKey(VK_RETURN);
      },
      [&] {
        stillOpen = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm()) == nullptr;
        SimulateKey(VK_ESCAPE);
      },
  };
  Application->OnIdle = TIdleEvent(&steps, &TIdleSteps::Idle);
  form->rpOrders->Preview();
  Application->OnIdle = TIdleEvent();
  SetPrinter(previous);
  server.Resume();
  EXPECT_NE(std::find(labels.begin(), labels.end(), "无法读取打印服务器的打印机列表：打印服务器没有回应"), labels.end())
      << testing::PrintToString(labels);
  EXPECT_EQ(items, std::vector<std::string>{"PDF"});
  EXPECT_EQ(chosen, -1) << "the PDF printer is not chosen for the person";
  EXPECT_TRUE(stillOpen) << "确定 without a printer leaves the dialog open";
  EXPECT_EQ(boxes, std::vector<std::string>{"请选择打印机。"});
  EXPECT_TRUE(server.Jobs().empty());
  EXPECT_TRUE(Pdfs().empty()) << "no PDF file made";
}

// Landscape chosen in the printer setup and the Letter queue, then two
// copies and 逐份打印 ticked in the print dialog, all by keys: the job the
// server holds says so.
TEST_F(ReportTest, LandscapeCopiesAndCollateChosenByKeysReachTheJob) {
  printserver::TestPrintServer server(printtest::fs::path(QUILLA_TEST_TMP) / "cups");
  ASSERT_TRUE(server.Running()) << server.LogTail();
  ASSERT_TRUE(server.AddQueue("LASERQ", printserver::kLetterPdfPpd));
  ASSERT_EQ(server.Run({"cupsdisable", "LASERQ"}), 0);  // the job is held as it came
  std::unique_ptr<TPrinter> printer(new TPrinter);
  TPrinter* previous = SetPrinter(printer.get());
  TReportPreviewForm* preview = nullptr;
  TIdleSteps steps;
  steps.Steps = {
      [&] {
        preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm());
        ASSERT_NE(preview, nullptr);
        preview->btSetup->Click();
      },
      // LASERQ is listed before the PDF printer, which is the default.
      [&] { FocusPrinterList(); },
      [] { SimulateKey(VK_UP); },
      [] { SimulateKey('A', SIM_ALT); },  // 横向(&A)
      [] { SimulateKey(VK_RETURN); },
      [&] { preview->btPrint->Click(); },
      [&] {
        std::vector<TEdit*> edits = ControlsOf<TEdit>(Screen->ActiveForm());
        ASSERT_EQ(edits.size(), 3u);  // from, to, copies
        edits[2]->SetFocus();
        edits[2]->SelectAll();
      },
      [] { SimulateText("2"); },
      [] { SimulateKey('O', SIM_ALT); },  // 逐份打印(&O)
      [] { SimulateKey(VK_RETURN); },
      [] { SimulateKey(VK_ESCAPE); },
  };
  PreviewThrough(steps);
  SetPrinter(previous);
  std::vector<std::map<std::string, std::string>> jobs;
  ASSERT_TRUE(printserver::WaitFor([&] {
    jobs = server.Jobs();
    return jobs.size() == 1 && jobs[0].count("copies");
  })) << server.LogTail();
  EXPECT_EQ(jobs[0]["copies"], "2");
  EXPECT_EQ(jobs[0]["multiple-document-handling"], "separate-documents-collated-copies");
  EXPECT_EQ(jobs[0]["orientation-requested"], "landscape");
  EXPECT_EQ(jobs[0]["media"].rfind("na_letter", 0), 0u) << jobs[0]["media"];
  EXPECT_TRUE(Pdfs().empty());
}

// A print of many pages cancelled in its progress window half-way is
// no print: on the PDF printer no file is left, not even half of one; on a
// print queue no job arrives. It says so, and counts nothing as printed.
TEST_F(ReportTest, APrintCancelledInItsProgressLeavesNothingPrinted) {
  form->rpOrders->Prepare();
  ASSERT_GE(form->rpOrders->PageCount(), 3);
  for (const bool toQueue : {false, true}) {
    SCOPED_TRACE(toQueue ? "print queue" : "PDF printer");
    std::unique_ptr<printserver::TestPrintServer> server;
    std::unique_ptr<TPrinter> printer(new TPrinter);
    if (toQueue) {
      server = std::make_unique<printserver::TestPrintServer>(printtest::fs::path(QUILLA_TEST_TMP) / "cups");
      ASSERT_TRUE(server->Running()) << server->LogTail();
      ASSERT_TRUE(server->AddQueue("LASERQ", printserver::kLetterPdfPpd));
      printer->SetPrinterIndex(printer->Printers()->IndexOf("LASERQ"));
    }
    TPrinter* previous = SetPrinter(printer.get());
    form->rpOrders->Prepare();
    printtest::TBoxCatcher boxes;
    bool printed = true;
    {
      TCancelPrintAtPage canceller(2);
      printed = form->rpOrders->Print();
      EXPECT_TRUE(canceller.Pressed());
      EXPECT_LT(canceller.PagesDone(), form->rpOrders->PageCount());
    }
    SetPrinter(previous);
    EXPECT_FALSE(printed);
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{"已取消打印，没有打印任何内容。"});
    EXPECT_TRUE(printtest::fs::is_empty(printDir)) << "nothing in the printer's folder";
    if (server) EXPECT_TRUE(server->Received("LASERQ").empty());
  }
}

}  // namespace
