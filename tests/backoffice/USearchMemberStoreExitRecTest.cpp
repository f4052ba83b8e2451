// The card transactions window end to end: transactions on file listed by
// period, card and type, and printed with a total equal to the listed
// rows; and the main window's member actions opening their windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "IdleScript.h"
#include "MemberTestSupport.h"
#include "UKCGLMDMainForm.h"
#include "UMemberCZZYForm.h"
#include "UMemberMainForm.h"
#include "UMemberStoreExitRecRep.h"
#include "USearchMemberStoreExitRecForm.h"
#include "report/ReportPreview.h"
#include "rtl/DateUtils.h"
#include "vcl/Graphics.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

class CardTransactionsTest : public MemberTest {
 protected:
  void TearDown() override {
    script.Detach();
    delete Form;
    Form = nullptr;
    Pump();
    MemberTest::TearDown();
  }
  void Rec(const char* code, const char* name, const char* type, const char* money, int daysAgo, int sysID = 7,
           String orderID = "") {
    const String when = FormatDateTime("yyyy-MM-dd", Date() - daysAgo) + " 10:00:" + FormatFloat("00", ++count);
    if (orderID.empty()) orderID = "CZ" + FormatFloat("000000000000", count);
    Exec("insert into MemberRec (MemberCode, MemberName, ExchangeDateTime, ChalkItUpDateTime, IsChalkItUp, "
         "ExchangeType, ExchangeMoney, OrderID, COEMPID, COEMPName, SysID) values (" +
         SqlQuoted(code) + ", " + SqlQuoted(name) + ", " + SqlQuoted(when) + ", " + SqlQuoted(when) + ", '未记', " +
         SqlQuoted(type) + ", " + money + ", " + SqlQuoted(orderID) + ", 'Admin', '超级用户', " + IntToStr(sysID) +
         ")");
  }
  // The first page the print laid out, each of its texts measured in its
  // own font against the box it was printed in: none may be wider. Answers
  // the page's texts.
  static std::vector<TReportOp> TextsFitTheirBoxes(TReport* Rep) {
    std::vector<TReportOp> texts;
    if (Rep->PageCount() < 1) {
      ADD_FAILURE() << "nothing laid out";
      return texts;
    }
    TBitmap measure;
    for (const TReportOp& op : Rep->Page(0).ops) {
      if (op.kind != TReportOp::Text || op.text.empty()) continue;
      measure.Canvas()->Font()->SetName(op.fontName);
      measure.Canvas()->Font()->SetSize(op.fontSize);
      measure.Canvas()->Font()->SetStyle(op.fontStyle);
      EXPECT_LE(measure.Canvas()->TextWidth(op.text), op.right - op.left + 0.5)
          << op.text << " in " << op.right - op.left;
      texts.push_back(op);
    }
    return texts;
  }
  void Open() {
    Form = new TSearchMemberStoreExitRecForm(nullptr);
    Form->SetUIf(MakeUIf());
    Form->Show();
    Pump();
    Boxes().clear();
  }
  std::vector<String> Listed() {
    std::vector<String> out;
    TDataSet* list = Db->asMemberRec;
    for (list->First(); !list->Eof(); list->Next())
      out.push_back(list->FieldByName("MemberCode")->AsString() + " " + list->FieldByName("ExchangeMoney")->DisplayText());
    list->First();
    return out;
  }

  // The printout the window made, once it has made one.
  TMemberStoreExitRecRep* Report() const {
    for (int i = 0; i < Form->ComponentCount(); ++i)
      if (auto* rep = dynamic_cast<TMemberStoreExitRecRep*>(Form->Components(i))) return rep;
    return nullptr;
  }

  // F3 as the user presses it; Look is given the printout while its preview
  // shows, which is then closed with Escape.
  void PrintAndLook(const std::function<void(TMemberStoreExitRecRep*)>& Look) {
    script.Set({[&] {
      if (TMemberStoreExitRecRep* rep = Report())
        Look(rep);
      else
        ADD_FAILURE() << "no printout";
      SimulateKey(VK_ESCAPE);
    }});
    script.Attach();
    Press(VK_F3);
    Pump(20);
    EXPECT_TRUE(script.Done());
  }

  TSearchMemberStoreExitRecForm* Form = nullptr;
  TIdleScript script;
  int count = 0;
};

TEST_F(CardTransactionsTest, ListsByPeriodCardAndType) {
  Rec("A1000001", "王五", "充值", "100", 0);
  Rec("A1000001", "王五", "退款", "-30.5", 3);
  Rec("B2000002", "赵六", "充值", "50", 7);
  Rec("B2000002", "赵六", "充值", "20", 8);           // before the period
  Rec("--------", "普通宾客", "充值", "5", 0);        // the walk-in guest
  Rec("A1000001", "王五", "充值", "7", 0, 3);         // another edition
  Open();
  EXPECT_EQ(Form->suBaseForm->GetCaption(), "会员卡交易明细查询");
  EXPECT_EQ(Form->dtBeginDate->Date(), Date() - 7);
  EXPECT_EQ(DateOf(Form->dtEndDate->Date()), Date());
  EXPECT_EQ(Form->TypeFilter(), "*");
  EXPECT_EQ(Listed(), (std::vector<String>{"A1000001 100.00", "A1000001 -30.50", "B2000002 50.00"}));
  SaveWindowPng(Form, "card_transactions_window");

  // A radio button changes the title and filter; the list follows on F5.
  Form->rbRefund->Click();
  EXPECT_EQ(Form->Title(), "会员卡退款");
  EXPECT_EQ(Listed().size(), 3u);
  Press(VK_F5);
  Pump();
  EXPECT_EQ(Listed(), std::vector<String>{"A1000001 -30.50"});
  struct Case {
    TsuiRadioButton* button;
    const char* text;
    std::vector<String> listed;
  };
  const Case cases[] = {
      {Form->rbConsume, "", {}},
      {Form->rbTopUp, "", {"A1000001 100.00", "B2000002 50.00"}},
      {Form->rbAll, "赵六", {"B2000002 50.00"}},
      {Form->rbAll, "A1", {"A1000001 100.00", "A1000001 -30.50"}},
      {Form->rbAll, "'%", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    c.button->Click();
    Form->etMemberCode->SetText(c.text);
    Press(VK_F5);
    Pump();
    EXPECT_EQ(Listed(), c.listed);
  }
  // The card on the reader.
  PutCard("B2000002");
  Form->atReadCard->Execute();
  EXPECT_EQ(Form->etMemberCode->Text(), "B2000002");
  EXPECT_EQ(Listed(), std::vector<String>{"B2000002 50.00"});
  // Nothing listed: nothing to print.
  Form->etMemberCode->SetText("NOSUCHCARD");
  Press(VK_F5);
  Press(VK_F3);
  Press(VK_RETURN);
  Pump();
  EXPECT_EQ(BoxTexts(), std::vector<String>{"警告|明细数据不存在，不能进行打印操作"});
}

// The printed total is the sum of the listed rows, with a partial card text.
TEST_F(CardTransactionsTest, PrintedTotalIsTheSumOfTheListedRows) {
  Rec("A1000001", "王五", "充值", "100", 0);
  Rec("A1000001", "王五", "退款", "-30.5", 1);
  Rec("A1000009", "王九", "充值", "12.25", 2);
  Rec("--------", "普通宾客", "充值", "5", 0);
  Rec("A1000001", "王五", "充值", "7", 0, 3);
  Open();
  Form->etMemberCode->SetText("A100");
  Press(VK_F5);
  Pump();
  ASSERT_EQ(Listed().size(), 3u);
  std::string pdf;
  String total, count;
  script.Set({[&] {
    auto* preview = dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm());
    ASSERT_NE(preview, nullptr);
    SaveWindowPng(preview, "card_transactions_preview");
    TMemberStoreExitRecRep* rep = Report();
    ASSERT_NE(rep, nullptr);
    total = rep->SUMTotalPrice1->Caption();
    count = rep->SumMenuNum1->Caption();
    pdf = PrintedReport(rep->dcQP);
    SimulateKey(VK_ESCAPE);
  }});
  script.Attach();
  Press(VK_F3);
  Pump(20);
  EXPECT_TRUE(script.Done());
  EXPECT_NE(total.find("81.75"), String::npos) << total;  // 100 - 30.50 + 12.25
  EXPECT_EQ(count, "3");
  if (pdf.empty()) GTEST_SKIP() << "pdftotext is not installed";
  for (const char* expected : {"[会员卡交易]交易明细报表", "A1000001", "A1000009", "-30.50", "12.25", "81.75", "合计金额："})
    EXPECT_NE(pdf.find(expected), std::string::npos) << expected << "\n" << pdf;
  EXPECT_EQ(pdf.find("--------"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(PrintDir / "[会员卡交易]交易明细报表.pdf"));
}

// The largest amounts a card books are shown whole, never cut on the left:
// in the list's 交易金额 column and in the printout's.
TEST_F(CardTransactionsTest, TheLargestAmountsShowWhole) {
  const char* const top = "900719925474.09";
  Rec("A1000001", "王五", "充值", top, 0);
  Rec("A1000001", "王五", "退款", "-900719925474.09", 0);
  Rec("A1000001", "王五", "充值", "99999999", 0);
  Open();
  Form->etMemberCode->SetText("A100");
  Press(VK_F5);
  Pump();
  ASSERT_EQ(Listed().size(), 3u);
  TwwDBGrid* grid = Form->dgMemberRecFind;
  int column = -1;
  for (int i = 0; i < grid->ColumnCount(); ++i)
    if (grid->ColumnByIndex(i)->FieldName() == "ExchangeMoney") column = i;
  ASSERT_GE(column, 0);
  const int indicator = grid->Options().Contains(wwgrid::dgIndicator) ? 1 : 0;
  const int width = grid->ColWidths(column + indicator);
  grid->Canvas()->Font()->Assign(grid->Font());
  for (const char* shown : {"900719925474.09", "-900719925474.09", "99999999.00"}) {
    SCOPED_TRACE(shown);
    EXPECT_LT(grid->Canvas()->TextWidth(shown), width - 2);
  }
  SaveWindowPng(Form, "card_transactions_largest");
  std::string pdf;
  PrintAndLook([&](TMemberStoreExitRecRep* rep) {
    // The printout's amount column holds the widest amount in its font.
    auto* amount = dynamic_cast<TReportDBText*>(rep->FindComponent("qdtExchangeMoney"));
    ASSERT_NE(amount, nullptr);
    TBitmap measure;
    measure.Canvas()->Font()->Assign(amount->Font());
    EXPECT_LE(measure.Canvas()->TextWidth("-900719925474.09"), amount->Width());
    pdf = PrintedReport(rep->dcQP);
  });
  if (pdf.empty()) GTEST_SKIP() << "pdftotext is not installed";
  for (const char* expected : {"900719925474.09", "-900719925474.09", "99999999.00"})
    EXPECT_NE(pdf.find(expected), std::string::npos) << expected << "\n" << pdf;
}

// The printout lays out the largest top-up a card takes, in the amount
// column and as the total, each whole within its box on the page: no text
// of the page is wider than the box it is printed in.
TEST_F(CardTransactionsTest, ThePrintoutFitsTheLargestTopUpAndItsTotal) {
  const String largest = FormatFloat("0.00", MaxCardMoney);
  Rec("C1000001", "王五", "充值", largest.c_str(), 0);
  Open();
  Form->etMemberCode->SetText("C100");
  Press(VK_F5);
  Pump();
  ASSERT_EQ(Listed().size(), 1u);
  std::vector<TReportOp> ops;
  String total;
  std::string pdf;
  PrintAndLook([&](TMemberStoreExitRecRep* rep) {
    total = rep->SUMTotalPrice1->Caption();
    ops = TextsFitTheirBoxes(rep->dcQP);
    pdf = PrintedReport(rep->dcQP);
  });
  EXPECT_EQ(total, CurrToStrF(MaxCardMoney, ffCurrency, 2));
  int amounts = 0, totals = 0;
  for (const TReportOp& op : ops) {
    amounts += op.text == largest;
    totals += op.text == total;
  }
  EXPECT_EQ(amounts, 1);
  EXPECT_EQ(totals, 1);
  if (pdf.empty()) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_NE(pdf.find(largest), std::string::npos) << pdf;
  // The total as printed, its thousands separators and all.
  String printedTotal = total;
  if (printedTotal.rfind("￥", 0) == 0) printedTotal = printedTotal.substr(String("￥").size());
  EXPECT_NE(pdf.find(printedTotal), std::string::npos) << pdf;
}

// A checkout's order number, sixteen characters with the counter's number at
// its end, prints whole beside the widest amount a card books, and the row's
// boxes follow one another without overlapping, within the page's rules.
TEST_F(CardTransactionsTest, ACheckoutsOrderNumberPrintsWholeInItsRow) {
  const String order = "KC" + FormatDateTime("yyMMddhhnnss", Now()) + "08";
  ASSERT_EQ(order.size(), 16u);
  Rec("C1000001", "欧阳小明", "消费", "-900719925474.09", 0, 7, order);
  Open();
  Form->etMemberCode->SetText("C100");
  Press(VK_F5);
  Pump();
  ASSERT_EQ(Listed().size(), 1u);
  std::vector<TReportOp> texts;
  std::string pdf;
  double rule = 0;  // where the rules under the header and the rows end
  PrintAndLook([&](TMemberStoreExitRecRep* rep) {
    texts = TextsFitTheirBoxes(rep->dcQP);
    for (const TReportOp& op : rep->dcQP->Page(0).ops)
      if (op.kind != TReportOp::Text) rule = std::max(rule, op.right);
    pdf = PrintedReport(rep->dcQP);
  });
  ASSERT_GT(rule, 0);
  // The header's captions and the row's fields: each line's boxes in order,
  // apart from one another and inside the rules.
  std::map<double, std::vector<std::pair<double, double>>> lines;
  for (const TReportOp& op : texts) lines[op.top].push_back({op.left, op.right});
  int rowsSeen = 0;
  for (auto& [top, boxes] : lines) {
    if (boxes.size() < 9) continue;  // the title, the period, the total, the footer
    ++rowsSeen;
    std::sort(boxes.begin(), boxes.end());
    for (size_t i = 1; i < boxes.size(); ++i) EXPECT_LE(boxes[i - 1].second, boxes[i].first) << "at " << top;
    EXPECT_LE(boxes.back().second, rule + 0.5) << "at " << top;
  }
  EXPECT_EQ(rowsSeen, 2);  // the captions and the one transaction
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [&](const TReportOp& op) { return op.text == order; }), 1);
  if (pdf.empty()) GTEST_SKIP() << "pdftotext is not installed";
  EXPECT_NE(pdf.find(order), std::string::npos) << pdf;
}

// The main window's member actions open their windows with the keys off.
TEST_F(CardTransactionsTest, MainWindowOpensTheMemberWindows) {
  auto* main = new TKCGLMDMainForm(nullptr);
  script.Set({[] { Press(VK_TAB); }, [] { Type("583160"); }, [] { Press(VK_F5); }});
  script.Attach();
  main->Show();
  Pump();
  ASSERT_EQ(main->UIf().EMPID, "Admin");
  struct Case {
    TAction* action;
    String caption;
  };
  const Case cases[] = {{main->atMemberInfoBase, "会员管理"},
                        {main->atMemberStoreMoneyBase, "会员卡充值"},
                        {main->atMemberExitMoneyBase, "会员卡退款"},
                        {main->atSearchMemberStoreExitRecBase, "会员卡交易明细查询"}};
  for (const Case& c : cases) {
    String caption;
    TShortCut keyInside = 1;
    script.Set({[&] {
      auto* w = dynamic_cast<TBaseForm*>(Screen->ActiveForm());
      ASSERT_NE(w, nullptr);
      caption = w->suBaseForm->GetCaption();
      keyInside = main->atStartOrderBase->ShortCut();
      w->Close();
    }});
    script.Attach();
    c.action->Execute();
    Pump();
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(keyInside, 0);
    EXPECT_EQ(main->atStartOrderBase->ShortCut(), VK_F2);
  }
  script.Detach();
  main->SetQuietClose(true);
  delete main;
  Pump();
}
