// Printing through a print server the test starts itself: its queues as
// the printer list, jobs reaching the queues' devices.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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

  // The PDF printer left in the list is no one's default: a printer object
  // has none selected, and a job on it says why instead of becoming a file.
  EXPECT_EQ(PrintDefaultPrinter(), "");
  EXPECT_EQ(PrintListTrouble(), "无法读取打印服务器的打印机列表：打印服务器没有回应");
  {
    TPrinter p;
    EXPECT_EQ(p.PrinterIndex(), -1);
    EXPECT_EQ(p.ListTrouble(), "无法读取打印服务器的打印机列表：打印服务器没有回应");
    try {
      PrintPages(p, 1);
      ADD_FAILURE() << "a job was printed on no printer chosen";
    } catch (const EPrinter& e) {
      EXPECT_EQ(e.Message, "无法读取打印服务器的打印机列表：打印服务器没有回应");
    }
  }
  EXPECT_TRUE(Files().empty()) << "no PDF file in the queue's place";

  // Answering again, the server's queues are back (once the program asks
  // it again, a few seconds on).
  server->Resume();
  EXPECT_TRUE(printserver::WaitFor([] { return PrintPrinterNames().size() == 4; }));
}

// Each queue's own default paper is the one offered (the PostScript queue's
// A4, though the server's paper of the place is Letter), the papers have
// names people read, and a job carries the paper, orientation, copies and
// collation chosen.
TEST_F(PrintServerTest, TheQueuesPaperIsTheDefaultAndTheJobCarriesTheSettings) {
  struct Case {
    const char* queue;
    const char* paper;
  } cases[] = {{"A4PS", "A4"}, {"LASERQ", "Letter"}};
  for (const Case& c : cases) {
    TPrintDeviceInfo info;
    ASSERT_TRUE(PrintFindPrinter(c.queue, &info));
    EXPECT_EQ(info.Papers.at(info.DefaultPaper).Name, c.paper) << c.queue;
    for (const TPaperInfo& p : info.Papers) EXPECT_EQ(p.Name.find('_'), String::npos) << c.queue << ": " << p.Name;
  }

  // Landscape on each paper: the A4 queue and the Letter queue. The queues
  // hold their jobs, so that the server keeps them as they came.
  struct Job {
    const char* queue;
    const char* media;
  } printed[] = {{"A4PS", "iso_a4"}, {"LASERQ", "na_letter"}};
  for (size_t n = 0; n < std::size(printed); ++n) {
    const Job& c = printed[n];
    SCOPED_TRACE(c.queue);
    ASSERT_EQ(server->Run({"cupsdisable", c.queue}), 0);
    TPrinter p;
    p.SetPrinterIndex(p.Printers()->IndexOf(c.queue));
    p.SetOrientation(poLandscape);
    String device, driver, port;
    HANDLE mode = nullptr;
    p.GetPrinter(device, driver, port, mode);
    ASSERT_NE(mode, nullptr);
    static_cast<DEVMODE*>(mode)->dmCollate = 1;
    static_cast<DEVMODE*>(mode)->dmFields |= DM_COLLATE;
    p.SetCopies(2);
    PrintPages(p, 2);
    std::vector<std::map<std::string, std::string>> jobs;
    ASSERT_TRUE(printserver::WaitFor([&] {
      jobs = server->Jobs();
      return jobs.size() == n + 1 && jobs[n].count("copies");
    })) << server->LogTail();
    std::map<std::string, std::string>& job = jobs[n];
    EXPECT_EQ(job["copies"], "2");
    EXPECT_EQ(job["multiple-document-handling"], "separate-documents-collated-copies");
    EXPECT_EQ(job["orientation-requested"], "landscape");
    EXPECT_EQ(job["media"].rfind(c.media, 0), 0u) << job["media"];
  }
}

// A server that stops answering once the list was read and the job begun
// (the device opened, the pages drawn) is given up on at the end of the
// job within its time limit, with the reason; nothing is counted printed.
TEST_F(PrintServerTest, AJobToAServerThatFallsSilentAfterTheListIsGivenUpInTime) {
  TPrinter p;
  p.SetPrinterIndex(p.Printers()->IndexOf("LASERQ"));
  p.SetTitle("离店消费明细");
  p.BeginDoc();
  p.Canvas()->TextOut(300, 300, "第1页");
  server->Pause();
  // Should the job wait for the server for good, the server answers again
  // later, so that the test fails on the time taken instead of hanging.
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread wake([&] {
    std::unique_lock lock(mutex);
    ended.wait_for(lock, std::chrono::seconds(6 * kPrintServerTimeoutSeconds), [&] { return done; });
    server->Resume();
  });
  const auto start = std::chrono::steady_clock::now();
  std::string failure;
  try {
    p.EndDoc();
  } catch (const EPrinter& e) {
    failure = e.Message;
  }
  const auto took = std::chrono::steady_clock::now() - start;
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  ended.notify_all();
  wake.join();
  EXPECT_EQ(failure, "打印服务器没有回应");
  EXPECT_LT(took, std::chrono::seconds(2 * kPrintServerTimeoutSeconds));
  EXPECT_FALSE(p.Printing());
  EXPECT_TRUE(Files().empty()) << "no PDF file in the queue's place";
}

// The printer list follows the server: a new default is taken by a printer
// that followed the default, and a printer found gone says so at each use
// until the list is read again.
TEST_F(PrintServerTest, ThePrinterFollowsTheServersList) {
  ASSERT_EQ(server->Run({"lpadmin", "-d", "LASERQ"}), 0);
  TPrinter p;
  auto selected = [&] { return p.Printers()->Strings(p.PrinterIndex()); };
  EXPECT_EQ(selected(), "LASERQ");
  ASSERT_EQ(server->Run({"lpadmin", "-d", "A4PS"}), 0);
  p.Refresh();
  EXPECT_EQ(selected(), "A4PS");

  p.SetPrinterIndex(p.Printers()->IndexOf("RAWQ"));
  ASSERT_EQ(server->Run({"lpadmin", "-x", "RAWQ"}), 0);
  // Each use says so, the job too: no other printer takes its place.
  for (int use = 0; use < 2; ++use) {
    try {
      p.Handle();
      ADD_FAILURE() << "a printer that is gone gave a device context";
    } catch (const EPrinter& e) {
      EXPECT_EQ(e.Message, "打印机“RAWQ”已不存在");
    }
  }
  try {
    PrintPages(p, 1);
    ADD_FAILURE() << "a job was printed without its printer";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message, "打印机“RAWQ”已不存在");
  }
  // The list read again (as the print dialog does when it opens) offers the
  // default in its place, for the person to see.
  p.Refresh();
  EXPECT_NE(p.Handle(), nullptr);
  EXPECT_EQ(selected(), "A4PS");
  EXPECT_EQ(p.Printers()->IndexOf("RAWQ"), -1);
  EXPECT_TRUE(server->Jobs().empty());
  EXPECT_TRUE(Files().empty());
}

}  // namespace
