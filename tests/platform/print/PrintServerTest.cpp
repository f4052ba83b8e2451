// Printing through a print server the test starts itself: its queues as
// the printer list, jobs reaching the queues' devices.
#include <gtest/gtest.h>

#include <chrono>

#include "print/Printers.h"
#include "PrintTestUtil.h"

using namespace printtest;
using printserver::TestPrintServer;

namespace {

class PrintServerTest : public PrintFolderTest {
 protected:
  void SetUp() override {
    PrintFolderTest::SetUp();
    server = std::make_unique<TestPrintServer>(fs::path(QUILLA_TEST_TMP) / "cups");
    ASSERT_TRUE(server->Running()) << server->LogTail();
    ASSERT_TRUE(server->AddQueue("A4PS", printserver::kA4PostScriptPpd));
    ASSERT_TRUE(server->AddQueue("LASERQ", printserver::kLetterPdfPpd));
    ASSERT_TRUE(server->AddQueue("RAWQ", ""));
  }
  void TearDown() override {
    server.reset();
    PrintFolderTest::TearDown();
  }

  // Prints `pages` pages, each with its number in words, on `p`.
  static void PrintPages(TPrinter& p, int pages) {
    p.BeginDoc();
    for (int i = 1; i <= pages; ++i) {
      if (i > 1) p.NewPage();
      p.Canvas()->Font()->SetSize(24);
      p.Canvas()->TextOut(300, 300, "Page " + IntToStr(i) + " 第" + IntToStr(i) + "页");
    }
    p.EndDoc();
  }

  std::unique_ptr<TestPrintServer> server;
};

TEST_F(PrintServerTest, TheServersQueuesAreListedInItsOrderWithItsDefault) {
  ASSERT_EQ(server->Run({"lpadmin", "-d", "LASERQ"}), 0);
  EXPECT_EQ(PrintPrinterNames(), (std::vector<String>{"A4PS", "LASERQ", "RAWQ", "PDF"}));
  EXPECT_EQ(PrintDefaultPrinter(), "LASERQ");
  TPrinter p;
  EXPECT_EQ(p.Printers()->Strings(p.PrinterIndex()), "LASERQ");
}

// A job reaches the queue's device with its pages and text; two copies
// arrive as two copies.
TEST_F(PrintServerTest, AJobReachesTheQueuesDevice) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  TPrinter p;
  p.SetPrinterIndex(p.Printers()->IndexOf("LASERQ"));
  p.SetTitle("营业日报");
  p.SetCopies(2);
  PrintPages(p, 2);
  ASSERT_TRUE(server->WaitReceived("LASERQ", 1)) << server->LogTail();
  const fs::path out = server->Received("LASERQ").front();
  const std::string text = RunCommand("pdftotext '" + out.string() + "' -");
  EXPECT_EQ(CountOf(text, "第1页"), 2u) << text;
  EXPECT_EQ(CountOf(text, "第2页"), 2u) << text;
  // The server tells a job's attributes once it has taken them in.
  std::vector<std::map<std::string, std::string>> jobs;
  printserver::WaitFor([&] {
    jobs = server->Jobs();
    return jobs.size() == 1 && jobs[0].count("job-name");
  });
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0]["job-name"], "营业日报");
}

// A server that takes connections but never answers (stopped by SIGSTOP)
// holds no call into the print system longer than its time limit: the list
// then holds only the PDF printer, and a DC for the server's queue is
// refused with the reason, instead of a PDF printer in its place.
TEST_F(PrintServerTest, AServerThatDoesNotAnswerHoldsNoCallLong) {
  server->Pause();
  const auto limit = std::chrono::seconds(2 * kPrintServerTimeoutSeconds);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PrintPrinterNames(), std::vector<String>{"PDF"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, limit);

  start = std::chrono::steady_clock::now();
  PrintSetLastError(String());
  EXPECT_EQ(PrintCreateDC("LASERQ", nullptr), nullptr);
  EXPECT_EQ(PrintLastError(), "打印服务器没有回应");
  EXPECT_LT(std::chrono::steady_clock::now() - start, limit);

  // Answering again, the server's queues are back (once the program asks
  // it again, a few seconds on).
  server->Resume();
  EXPECT_TRUE(printserver::WaitFor([] { return PrintPrinterNames().size() == 4; }));
}

}  // namespace
