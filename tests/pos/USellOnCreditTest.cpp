// The on-account bills window end to end: bills put on account on a copy of
// the built database, the window driven by injected keys, then what it
// lists, what the checkout stored and what the bill report printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "FmSellOnCreditOrderRep.h"
#include "IdleScript.h"
#include "PosTestSupport.h"
#include "UKCGLMDMainForm.h"
#include "UOthCheckOutForm.h"
#include "USellOnCreditForm.h"
#include "UTakenIncomForm.h"
#include "db/JetSql.h"
#include "report/ReportPreview.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "win/Simulate.h"

namespace fs = std::filesystem;

class SellOnCreditTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    printDir = fs::path(Folder) / "printed";
    fs::create_directories(printDir);
    setenv("QUILLA_PRINT_DIR", printDir.c_str(), 1);
  }
  void TearDown() override {
    script.Detach();
    delete Form;
    Form = nullptr;
    Pump();
    PosTest::TearDown();
  }

  // A counter bill of one line priced at the total, closed `DaysAgo` days
  // ago at 10:00 in the given state; answers its id.
  String Put(const char* total, const char* state, int daysAgo, const char* memberCode = nullptr) {
    const String id =
        NewOneLineOrder(TableCashier, StrToCurr(total), Date() - daysAgo + EncodeTime(9, 0, ++count, 0), 2, 3);
    const String closed = FormatDateTime("yyyy-MM-dd", Date() - daysAgo) + " 10:00:00";
    String member = ", IsMemberOrder = 0, MemberCode = '--------', MemberName = '普通宾客'";
    if (memberCode)
      member = ", IsMemberOrder = 1, MemberCode = " + SqlQuoted(memberCode) + ", MemberName = '张伟'";
    Exec("update OrderInfo set OrderState = " + SqlQuoted(state) + ", EndDatetime = " + SqlQuoted(closed) +
         ", AR = " + total + ", COEMPName = '超级用户', EMPName = '李四', CustomInfo = '王先生'" +
         ", CustomTel = '021-5550101', CustomMob = '13900001111', MemberDiscount = 1" + member +
         " where OrderID = " + SqlQuoted(id));
    return id;
  }
  void Open() {
    Form = new TSellOnCreditForm(nullptr);
    Form->SetUIf(MakeUIf());
    Form->Show();
    Pump();
  }
  std::vector<String> Listed() {
    std::vector<String> ids;
    TDataSet* list = Db->asOrderInfo;
    for (list->First(); !list->Eof(); list->Next()) ids.push_back(list->FieldByName("OrderID")->AsString());
    list->First();
    return ids;
  }
  String Head(const String& id, const char* field) {
    return Scalar(String("select ") + field + " from OrderInfo where OrderID = " + SqlQuoted(id)).AsString();
  }
  // Presses F6 and settles in the checkout dialog with the amount due.
  void SettleByKeys(String* caption = nullptr) {
    SettleOnAccountByKeys([caption](TOthCheckOutForm* checkout) {
      if (caption) *caption = checkout->suBaseForm->GetCaption();
      EXPECT_FALSE(checkout->cbGZ->Enabled()) << "no second time on account";
    });
  }

  fs::path printDir;
  TSellOnCreditForm* Form = nullptr;
  TIdleScript script;
  int count = 0;
};

TEST_F(SellOnCreditTest, SearchByNumberElseByPeriod) {
  const String recent = Put("30.00", "挂账", 1);
  const String today = Put("12.50", "挂账", 0);
  const String old = Put("45.00", "挂账", 9);
  const String paid = Put("20.00", "结账", 0);
  Open();
  EXPECT_EQ(Form->suBaseForm->GetCaption(), "查询挂账订单");
  EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss", Form->dtBeginDate->DateTime()),
            FormatDateTime("yyyy-MM-dd", Date() - 7) + " 00:00:00");
  EXPECT_EQ(FormatDateTime("yyyy-MM-dd HH:mm:ss", Form->dtEndDate->DateTime()),
            FormatDateTime("yyyy-MM-dd", Date()) + " 23:59:59");
  EXPECT_EQ(Listed(), (std::vector<String>{recent, today}));
  EXPECT_EQ(Form->OrderID(), recent);
  EXPECT_EQ(Db->asOrderListFind->RecordCount(), 1) << "the first bill's lines";
  EXPECT_EQ(Db->asOrderInfo->FieldByName("AR")->DisplayText(), "30.00");
  EXPECT_EQ(Db->asOrderInfo->FieldByName("IsMemberOrder")->DisplayText(), "否");
  struct Case {
    String typed;
    std::vector<String> listed;
  };
  const Case cases[] = {
      {old, {old}},                      // on account, outside the period: found by its number
      {"  " + today + " ", {today}},     // the number is trimmed
      {paid, {recent, today}},           // exists but is paid: the period
      {"KC'1 or 1=1", {recent, today}},  // a quote stays inside the number
      {"", {recent, today}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Form->etOrderID->SetText(c.typed);
    Press(VK_F5);
    Pump();
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(Form->OrderID(), c.listed.front());
  }
  // Clicking another bill shows its lines.
  Db->asOrderInfo->Last();
  Form->dgOrderInfoCellClick(nullptr);
  EXPECT_EQ(Form->OrderID(), today);
  EXPECT_EQ(Db->asOrderListFind->FieldByName("OrderID")->AsString(), today);
  // A period without bills leaves nothing chosen and no lines.
  Form->etOrderID->SetText("");
  Form->dtBeginDate->SetDateTime(Date() - 30);
  Form->dtEndDate->SetDateTime(Date() - 20);
  Press(VK_F5);
  Pump();
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(Form->OrderID(), "--");
  EXPECT_TRUE(Db->asOrderListFind->IsEmpty());
  Boxes().clear();
  for (BYTE key : {VK_F3, VK_F6}) {
    Press(key);
    Press(VK_RETURN);  // waits in the queue for the message box
    Pump();
  }
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0].Caption + "|" + Boxes()[0].Text, "警告|订单不存在，不能进行打印操作");
  EXPECT_EQ(Boxes()[1].Caption + "|" + Boxes()[1].Text, "警告|订单不存在，不能进行结账操作");
  EXPECT_FALSE(dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm())) << "no report opened";
}

TEST_F(SellOnCreditTest, SettlingRemovesTheBillAndADeletedMemberPaysAsAGuest) {
  struct Case {
    const char* member;
    bool deleted;
    bool storedMember;
    const char* storedCode;
  };
  const Case cases[] = {
      {nullptr, false, false, "--------"},
      {"13800001", false, true, "13800001"},
      {"13800002", true, false, "--------"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member ? c.member : "walk-in");
    const String id = Put("40.00", "挂账", 0, c.member);
    if (c.deleted) Exec(String("delete from MemberInfo where MemberCode = '") + c.member + "'");
    Open();
    ASSERT_EQ(Listed(), std::vector<String>{id});
    Boxes().clear();
    // The checkout says that a member deleted since can no longer be used.
    TAnswerWhenShown refusal("会员已停用、已过期或已删除，本单按原价结账，不打折、不积分！", VK_RETURN);
    String caption;
    SettleByKeys(&caption);
    EXPECT_EQ(refusal.Answered(), c.deleted ? 1 : 0);
    EXPECT_EQ(caption, "挂账结账");
    EXPECT_EQ(Head(id, "OrderState"), "结账");
    EXPECT_EQ(Scalar("select IsMemberOrder from OrderInfo where OrderID = " + SqlQuoted(id)).AsBoolean(),
              c.storedMember);
    EXPECT_EQ(Head(id, "MemberCode"), c.storedCode);
    EXPECT_EQ(Head(id, "COEMPName"), "超级用户");
    EXPECT_TRUE(Listed().empty()) << "the settled bill left the list";
    EXPECT_EQ(Form->OrderID(), "--");
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().Text, "结账成功！");
    delete Form;
    Form = nullptr;
  }
}

// A double click on a bill opens one checkout for that bill: settled, it
// leaves the list and no second checkout opens for the bill now current.
TEST_F(SellOnCreditTest, ADoubleClickOnABillOpensOneCheckout) {
  const String first = Put("30.00", "挂账", 0);
  const String clicked = Put("45.00", "挂账", 0);
  Open();
  ASSERT_EQ(Listed(), (std::vector<String>{first, clicked}));
  // Every checkout window that comes up, marked by its tag when counted,
  // with the bill the list had chosen for it.
  struct Checkouts : TObject {
    TSellOnCreditForm* list = nullptr;
    std::vector<String> bills;
    void Active(TObject*) {
      auto* checkout = dynamic_cast<TOthCheckOutForm*>(Screen->ActiveForm());
      if (!checkout || checkout->Tag != 0) return;
      checkout->Tag = 1;
      bills.push_back(list->OrderID());
    }
  } seen;
  seen.list = Form;
  Screen->OnActiveFormChange = TNotifyEvent(&seen, &Checkouts::Active);
  Boxes().clear();
  // Settles the first checkout by its keys; any later one is left by
  // Escape when the script has run out.
  script.Set({[] {
    ASSERT_NE(dynamic_cast<TOthCheckOutForm*>(Screen->ActiveForm()), nullptr);
    Press(VK_F5);
    Press('Y');
    Press(VK_RETURN);
  }});
  script.Attach();
  TDBGrid* grid = Form->dgOrderInfo;
  const TRect row = grid->CellRect(1, 2);  // the title is row 0: the second bill
  const TPoint at = grid->ClientToScreen(TPoint{row.left + 4, row.top + 4});
  SimulateDblClick(at.x, at.y);
  Pump(20);
  script.Detach();
  Screen->OnActiveFormChange = TNotifyEvent();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(seen.bills, std::vector<String>{clicked}) << "one checkout, for the bill double-clicked";
  EXPECT_EQ(Head(clicked, "OrderState"), "结账");
  EXPECT_EQ(Head(first, "OrderState"), "挂账");
  EXPECT_EQ(Scalar("select Sum(CashIncome) from OrderInfo where OrderID in (" + SqlQuoted(first) + "," +
                   SqlQuoted(clicked) + ")")
                .AsCurrency(),
            StrToCurr("45.00"))
      << "the clicked bill's amount taken once";
  EXPECT_EQ(Listed(), std::vector<String>{first});
}

TEST_F(SellOnCreditTest, PrintsTheBillReport) {
  const String id = Put("36.00", "挂账", 0, "13800001");
  Open();
  SaveWindowPng(Form, "on_account_window");
  std::string pdf;
  String pageInfo;
  script.Set({[&] {
    auto* preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm());
    ASSERT_NE(preview, nullptr);
    pageInfo = preview->PageInfo();
    SaveWindowPng(preview, "on_account_report_preview");
    TSellOnCreditOrderRep* rep = nullptr;
    for (int i = 0; i < Form->ComponentCount() && !rep; ++i)
      rep = dynamic_cast<TSellOnCreditOrderRep*>(Form->Components(i));
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->qlbCustomMob->Caption(), "021-5550101/手机:13900001111");
    EXPECT_EQ(rep->qlbOtherInfo->Caption(), "就餐人数:3 餐桌数量:2");
    if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) {
      rep->dcQP->Print();
      pdf = PdfText(printDir.string());
    }
    SimulateKey(VK_ESCAPE);
  }});
  script.Attach();
  Press(VK_F3);
  Pump(20);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(pageInfo, "第 1 页  共 1 页");
  if (pdf.empty()) GTEST_SKIP() << "pdftotext is not installed";
  for (const char* expected : {"[挂账]消费明细表", "宫保鸡丁", "36.00", "合计金额：", "超级用户", "李四", "王先生",
                               "021-5550101/手机:13900001111", "就餐人数:3"})
    EXPECT_NE(pdf.find(expected), std::string::npos) << expected;
  EXPECT_NE(pdf.find(id), std::string::npos);
}

// The main window opens both windows with its keys off and on again after.
// The bills' 顾客信息 column shows a member's take-away customer text
// ("name[level]") whole.
TEST_F(SellOnCreditTest, CustomerColumnShowsAMembersTextWhole) {
  const String text = "王芳[银卡会员]";
  const String id = Put("17.50", "挂账", 0, "13800002");
  Exec("update OrderInfo set CustomInfo = " + SqlQuoted(text) + " where OrderID = " + SqlQuoted(id));
  Open();
  SaveWindowPng(Form, "on_account_customer");
  TBitmap measure;
  measure.Canvas()->Font()->Assign(Form->dgOrderInfo->Font());
  bool found = false;
  for (int i = 0; i < Form->dgOrderInfo->Columns()->Count(); ++i) {
    TColumn* c = Form->dgOrderInfo->Columns()->Items(i);
    if (c->FieldName() != "CustomInfo") continue;
    found = true;
    EXPECT_GE(c->Width(), measure.Canvas()->TextWidth(text) + 4);
  }
  EXPECT_TRUE(found);
}

TEST_F(SellOnCreditTest, MainWindowOpensTheOnAccountAndVoucherWindows) {
  auto* main = new TKCGLMDMainForm(nullptr);
  script.Set({[] { Press(VK_TAB); }, [] { Type("583160"); }, [] { Press(VK_F5); }});
  script.Attach();
  main->Show();
  Pump();
  ASSERT_EQ(main->UIf().EMPID, "Admin");
  String onAccount, vouchers;
  TShortCut keyInside = 1;
  script.Set({[&] {
    auto* w = dynamic_cast<TSellOnCreditForm*>(Screen->ActiveForm());
    ASSERT_NE(w, nullptr);
    onAccount = w->suBaseForm->GetCaption();
    keyInside = main->atStartOrderBase->ShortCut();
    w->Close();
  }});
  script.Attach();
  main->atGZCheckoutBase->Execute();
  script.Set({[&] {
    auto* w = dynamic_cast<TTakenIncomForm*>(Screen->ActiveForm());
    ASSERT_NE(w, nullptr);
    vouchers = w->Caption();
    w->Close();
  }});
  script.Attach();
  main->atTokenIncomeBase->Execute();
  EXPECT_EQ(onAccount, "查询挂账订单");
  EXPECT_EQ(vouchers, "代金劵管理");
  EXPECT_EQ(keyInside, 0) << "the keys are off while the window is open";
  EXPECT_EQ(main->atStartOrderBase->ShortCut(), VK_F2);
  script.Detach();
  main->SetQuietClose(true);
  delete main;
  Pump();
}
