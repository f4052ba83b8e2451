// The bill detail report on the report base: the lines of a held sample
// order, the totals, the preview and the printout read back from the PDF.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "IdleScript.h"
#include "PosTestSupport.h"
#include "UOrderRep.h"
#include "report/ReportPreview.h"
#include "win/Display.h"

namespace fs = std::filesystem;

// Drives a bill detail report without its order search window: each test gets a fresh report, Fill
// loads one order of the sample data into it, and the test then checks label captions, the printed
// PDF's text or the preview form. Fill has to come before Print or Preview, since it opens the
// lines and sets the title and totals they show.
class OrderRepTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    printDir = fs::path(Folder) / "printed";
    fs::create_directories(printDir);
    // The last argument replaces a value left by an earlier test in the same process, so printing
    // goes to the folder just made.
    setenv("QUILLA_PRINT_DIR", printDir.c_str(), 1);
    Rep = new TOrderRep(nullptr);
    Rep->SetUIf(MakeUIf());
  }
  void TearDown() override {
    // The report goes first, while what the base fixture set up still exists.
    delete Rep;
    PosTest::TearDown();
  }
  // Fills the report as the order searches do.
  void Fill(const String& table, const String& order, const String& state) {
    // Only needed for the call; the tests read the totals from the report's labels.
    TSumOrderXHV sum;
    Rep->SetOrderID(order);
    Rep->SetTableName(table);
    Rep->OpenLines(table, order);
    Rep->SumOrder(table, order, sum);
    // The title also names the PDF: state 挂单 gives "[挂单]明细报表.pdf".
    Rep->qrTitle->SetCaption("[" + state + "]明细报表");
    Rep->qlbOrderID->SetCaption(order);
    Rep->qlbCheckOutTableID->SetCaption(table);
  }

  fs::path printDir;
  TOrderRep* Rep = nullptr;
};

TEST_F(OrderRepTest, PrintsTheBillsLinesAndTotals) {
  Fill("快餐收银", "KC131126121540", "挂单");
  EXPECT_EQ(Rep->asOrderListFind->RecordCount(), 4);
  EXPECT_EQ(Rep->SUMTotalPrice->Caption(), "43.00");
  EXPECT_EQ(Rep->SumMenuNum1->Caption(), "4.00");
  // The skip leaves the test here, so the label checks above still count on a machine without
  // pdftotext.
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  Rep->dcQP->Print();
  std::string text = PdfText(printDir.string());
  for (const char* expected : {"[挂单]明细报表", "KC131126121540", "快餐收银", "红烧牛肉面", "拍黄瓜", "青岛啤酒",
                               "合计金额：", "43.00", "制表ZeltoHarvo系统", "超级用户", "打印时间："})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  EXPECT_EQ(Rep->Caption(), "Zelto软件Harvo报表") << "the report base's showing step ran before the layout";
  // The file is named after the title on the paper.
  EXPECT_TRUE(fs::exists(printDir / "[挂单]明细报表.pdf"));
}

TEST_F(OrderRepTest, ANegativeBillShowsZero) {
  Exec("update OrderList set MenuNum = -1 where OrderID = 'KC131126113005'");
  // Must follow the update above, which sets every line of the order to -1 and would undo this
  // line's MenuNum of 1.
  Exec("update OrderList set ExitNum = -2, MenuNum = 1 where OrderID = 'KC131126113005' and MenuName = '可乐'");
  Fill("快餐收银", "KC131126113005", "挂单");
  EXPECT_EQ(Rep->SUMTotalPrice1->Caption(), "0.00");
}

TEST_F(OrderRepTest, PreviewShowsThePage) {
  Fill("快餐收银", "KC131126113005", "结账");
  TIdleScript script({[] {
    auto* preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm());
    // A failure here leaves only the lambda, so the Escape below is not sent.
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->PageInfo(), "第 1 页  共 1 页");
    PosTest::SaveWindowPng(preview, "order_report_preview");
    SimulateKey(VK_ESCAPE);
  }});
  // Attached before Preview so that the step can run while the preview is the active form.
  script.Attach();
  Rep->Preview();
  EXPECT_TRUE(script.Done());
}
