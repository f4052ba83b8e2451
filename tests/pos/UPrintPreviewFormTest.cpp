// The print preview window of grid printouts on the built database: the page
// label and page buttons, the footer's page mark, printing a range of pages
// to the PDF printer, the buttons while a render runs, stopping it, and the
// printer setup that renders again.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "IdleScript.h"
#include "PosTestSupport.h"
#include "UGridPrintSeam.h"
#include "UPrintPreviewForm.h"
#include "UTakenIncomForm.h"
#include "gridB/DBGridEh.h"
#include "gridB/PrnDgDlg.h"
#include "../platform/vcl/PrintCancelling.h"
#include "rtl/DateUtils.h"
#include "rtl/Utf8.h"
#include "vcl/StdCtrls.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace fs = std::filesystem;

namespace {

// The buttons as a render found them.
struct ButtonLog : TObject {
  TPrintPreviewForm* form = nullptr;
  bool stop = false, close = true, print = true, setup = true;
  bool abort = false;
  void Before(TObject*) {
    stop = form->btStop->Enabled();
    close = form->atClose->Enabled();
    print = form->atPrint->Enabled();
    setup = form->btPrinterSetup->Enabled();
    if (abort) form->btStop->Click();
  }
};

// Holds a window's layout in slices where the test wants it: its steps go
// only while the pages it shows are fewer than Pages, so that the window is
// still laying out however fast the machine is.
struct THeldLayout {
  int Pages = 0;
  TPreviewBox* Box = nullptr;  // the shown window's, once known
  THeldLayout() {
    TPrintPreviewForm::LayoutStepAllowed = [this] { return Box && Box->PageCount < Pages; };
  }
  ~THeldLayout() { TPrintPreviewForm::LayoutStepAllowed = nullptr; }
  THeldLayout(const THeldLayout&) = delete;
  THeldLayout& operator=(const THeldLayout&) = delete;
};

}  // namespace

class PrintPreviewFormTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    printDir = fs::path(Folder) / "printed";
    fs::create_directories(printDir);
    setenv("QUILLA_PRINT_DIR", printDir.c_str(), 1);
    Exec("CREATE TABLE PrintRows (RowNo LONG, RowName TEXT(30), Amount CURRENCY)");
    owner = std::make_unique<TForm>(nullptr);
    query = new TADOQuery(owner.get());
    query->SetConnection(MakeUIf().Connection);
    source = new TDataSource(owner.get());
    source->SetDataSet(query);
    grid = new TDBGridEh(owner.get());
    grid->SetParent(owner.get());
    grid->SetFooterRowCount(1);
    grid->SumList()->SetActive(true);
    form = new TPrintPreviewForm(nullptr);
  }
  void TearDown() override {
    delete form;
    owner.reset();
    unsetenv("QUILLA_PRINT_DIR");
    PosTest::TearDown();
  }
  void Rows(int N) {
    if (N > 0) Exec("DELETE FROM PrintRows");
    for (int i = 1; i <= N; ++i)
      Exec("INSERT INTO PrintRows (RowNo, RowName, Amount) VALUES (" + IntToStr(i) + ", '行" + IntToStr(i) + "', " +
           IntToStr(i) + ")");
    query->Close();
    query->SQL()->SetText("select RowNo, RowName, Amount from PrintRows order by RowNo");
    query->Open();
    grid->SetDataSource(source);
    grid->Columns()->Items(2)->Footer()->SetValueType(fvtSum);
  }
  // N rows written in one transaction, the list opened on them.
  void ManyRows(int N) {
    Exec("DELETE FROM PrintRows");
    TADOConnection* conn = MakeUIf().Connection;
    conn->BeginTrans();
    for (int i = 1; i <= N; ++i)
      Exec("INSERT INTO PrintRows (RowNo, RowName, Amount) VALUES (" + IntToStr(i) + ", '行" + IntToStr(i) + "', " +
           IntToStr(i) + ")");
    conn->CommitTrans();
    Rows(0);
  }
  // Each recorded page of a preview: its count of drawing records and a
  // hash of its picture played onto a bitmap of a fifth of the page's size.
  static std::vector<std::string> PageBytes(TPreviewBox* Box) {
    std::vector<std::string> pages;
    TPrinterPreview* recorder = Box->PrinterPreview();
    for (int i = 0; i < recorder->PageCount(); ++i) {
      HENHMETAFILE emf = recorder->Pages(i)->Handle();
      ENHMETAHEADER header;
      GetEnhMetaFileHeader(emf, sizeof header, &header);
      TBitmap picture;
      picture.SetPixelFormat(pf32bit);
      const int w = recorder->PageWidth() / 5, h = recorder->PageHeight() / 5;
      picture.SetSize(w, h);
      const RECT all{0, 0, w, h};
      PlayEnhMetaFile(picture.Canvas()->Handle(), emf, &all);
      std::string bytes;
      for (int y = 0; y < h; ++y) bytes.append(static_cast<const char*>(picture.ScanLine(y)), static_cast<size_t>(w) * 4);
      pages.push_back(std::to_string(header.nRecords) + ":" + std::to_string(std::hash<std::string>()(bytes)));
    }
    return pages;
  }
  // The preview ShowGridPrintPreview opened, while it is the active window.
  static TPrintPreviewForm* Shown() { return dynamic_cast<TPrintPreviewForm*>(Screen->ActiveForm()); }
  // What an opener does before showing the window.
  void Render(const String& Title) {
    form->GridPrint->SetDBGridEh(grid);
    form->GridPrint->PageHeader()->CenterText()->SetText("\r\n\r\n" + Title + "\r\n\r\n");
    form->GridPrint->PageFooter()->LeftText()->SetText("打印:超级用户 时间:2013-11-26");
    form->PBox->PrinterPreview()->Grid = grid;
    form->GridPrint->PrintToVirtualPrinter(form->PBox->PrinterPreview());
  }
  fs::path printDir;
  std::unique_ptr<TForm> owner;
  TADOQuery* query = nullptr;
  TDataSource* source = nullptr;
  TDBGridEh* grid = nullptr;
  TPrintPreviewForm* form = nullptr;
};

TEST_F(PrintPreviewFormTest, OnePageShowsPageOneOfOneWithThePageButtonsOff) {
  Rows(5);
  Render("日营业报表");
  EXPECT_EQ(form->Caption(), "打印预览");
  TIdleScript script({[&] {
                        EXPECT_EQ(form->lPageinfo->Caption(), "第 1 页  共 1 页");
                        EXPECT_FALSE(form->atPrevious->Enabled());
                        EXPECT_FALSE(form->atNext->Enabled());
                        EXPECT_FALSE(form->btStop->Enabled());
                        EXPECT_TRUE(form->atPrint->Enabled());
                        EXPECT_TRUE(form->atClose->Enabled());
                        EXPECT_FALSE(form->btSave->Visible());
                        EXPECT_EQ(form->GridPrint->PageFooter()->CenterText()->Strings(0), "--1--");
                        SaveWindowPng(form, "print_preview_form");
                      },
                      [] { Press(VK_F4); }});
  script.Attach();
  form->ShowModal();
  EXPECT_TRUE(script.Done());
}

// The page opens as wide as the window, where it can be read, and zooms by
// keys, the wheel with Ctrl and the buttons through the fixed zooms.
TEST_F(PrintPreviewFormTest, OpensAtThePageWidthAndZoomsByKeysWheelAndButtons) {
  Rows(60);
  Render("日营业报表");
  int shownWidth = 0, widthZoom = 0;
  std::vector<int> zooms;
  TIdleScript script({[&] {
                        TPreviewBox* box = form->PBox;
                        EXPECT_EQ(box->ViewMode(), 8);
                        shownWidth = box->PagePanel()->Width();
                        widthZoom = box->ZoomPercent();
                        SaveWindowPng(form, "print_preview_page_width");
                        box->SetFocus();
                        Press(VK_ADD);
                      },
                      [&] {
                        zooms.push_back(form->PBox->ZoomPercent());
                        Press(VK_OEM_PLUS);
                      },
                      [&] {
                        zooms.push_back(form->PBox->ZoomPercent());
                        Press(VK_SUBTRACT);
                      },
                      [&] {
                        zooms.push_back(form->PBox->ZoomPercent());
                        const TPoint at = form->PBox->ClientToScreen(TPoint(20, 20));
                        SimulateKeyDown(VK_CONTROL);
                        SimulateWheel(at.x, at.y, -120);
                        SimulateKeyUp(VK_CONTROL);
                      },
                      [&] {
                        zooms.push_back(form->PBox->ZoomPercent());
                        form->btZoomOut->Click();
                        zooms.push_back(form->PBox->ZoomPercent());
                        form->btZoomIn->Click();
                        zooms.push_back(form->PBox->ZoomPercent());
                        form->btPageWidth->Click();
                        EXPECT_EQ(form->PBox->ViewMode(), 8);
                        EXPECT_EQ(form->PBox->ZoomPercent(), widthZoom);
                        Press(VK_F4);
                      }});
  script.Attach();
  form->ShowModal();
  EXPECT_TRUE(script.Done());
  // As wide as the box less its margins and scroll bar: the text is legible.
  EXPECT_GE(shownWidth, form->PBox->Width() - 20 - GetSystemMetrics(SM_CXVSCROLL) - 2);
  EXPECT_GT(widthZoom, 50);
  ASSERT_EQ(zooms.size(), 6u);
  // Each step is the next fixed zoom above or below the one shown.
  const std::vector<int> fixed{10, 25, 50, 75, 100, 150, 200, 500};
  const int up = *std::upper_bound(fixed.begin(), fixed.end(), widthZoom);
  const int upUp = *std::upper_bound(fixed.begin(), fixed.end(), up);
  EXPECT_EQ(zooms, (std::vector<int>{up, upUp, up, *(std::lower_bound(fixed.begin(), fixed.end(), up) - 1),
                                     *(std::lower_bound(fixed.begin(), fixed.end(), up) - 2),
                                     *(std::lower_bound(fixed.begin(), fixed.end(), up) - 1)}));
}

// Printed to the PDF printer the report is a file named after it, the
// earlier one kept, and the preview stays as the person left it.
TEST_F(PrintPreviewFormTest, PrintoutsAreNamedAfterTheReportAndThePageStaysPut) {
  Rows(160);
  Render("日营业报表");
  int zoom = 0, top = 0, left = 0, scroll = 0;
  std::vector<std::function<void()>> steps{[&] {
                                             form->btZoomIn->Click();
                                             form->PBox->VertScrollBar()->SetPosition(150);
                                             zoom = form->PBox->ZoomPercent();
                                             scroll = form->PBox->VertScrollBar()->Position();
                                             top = form->PBox->PagePanel()->Top();
                                             left = form->PBox->PagePanel()->Left();
                                             Press(VK_F5);
                                           },
                                           [] { Press(VK_RETURN); },
                                           [&] {
                                             EXPECT_EQ(form->PBox->ZoomPercent(), zoom);
                                             EXPECT_EQ(form->PBox->VertScrollBar()->Position(), scroll);
                                             EXPECT_EQ(form->PBox->PagePanel()->Top(), top);
                                             EXPECT_EQ(form->PBox->PagePanel()->Left(), left);
                                             Press(VK_F5);
                                           },
                                           [] { Press(VK_RETURN); }, [] { Press(VK_F4); }};
  TIdleScript script(steps);
  script.Attach();
  form->ShowModal();
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(fs::exists(printDir / "日营业报表.pdf"));
  EXPECT_TRUE(fs::exists(printDir / "日营业报表 (2).pdf"));
  EXPECT_FALSE(fs::exists(printDir / "Tabular information.pdf"));
}

TEST_F(PrintPreviewFormTest, PagesTurnAndARangeOfPagesPrints) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  Rows(160);
  Render("在店报表");
  const int pages = form->PBox->PageCount;
  ASSERT_GE(pages, 3);
  TIdleScript script({[&] {
                        EXPECT_EQ(form->lPageinfo->Caption(), "第 1 页  共 " + IntToStr(pages) + " 页");
                        form->btNext->Click();
                      },
                      [&] {
                        EXPECT_EQ(form->PBox->CurrentPage, 2);
                        EXPECT_EQ(form->lPageinfo->Caption(), "第 2 页  共 " + IntToStr(pages) + " 页");
                        EXPECT_TRUE(form->atPrevious->Enabled());
                        EXPECT_EQ(form->GridPrint->PageFooter()->CenterText()->Strings(0), "--2--");
                        Press(VK_F5);  // the print dialog
                      },
                      [&] {
                        // Pages 2 to 3 of the print dialog.
                        TCustomForm* dialog = Screen->ActiveForm();
                        ASSERT_NE(dialog, form);
                        std::vector<TEdit*> edits;
                        for (int i = 0; i < dialog->ComponentCount(); ++i) {
                          if (auto* r = dynamic_cast<TRadioButton*>(dialog->Components(i)))
                            if (r->Caption().find("页码范围") != String::npos) r->SetChecked(true);
                          if (auto* e = dynamic_cast<TEdit*>(dialog->Components(i))) edits.push_back(e);
                        }
                        ASSERT_GE(edits.size(), 2u);
                        edits[0]->SetText("2");
                        edits[1]->SetText("3");
                        Press(VK_RETURN);
                      },
                      [] { Press(VK_F4); }});
  script.Attach();
  form->ShowModal();
  EXPECT_TRUE(script.Done());
  std::vector<fs::path> pdfs;
  for (const auto& e : fs::directory_iterator(printDir))
    if (e.path().extension() == ".pdf") pdfs.push_back(e.path());
  ASSERT_EQ(pdfs.size(), 1u);
  const std::string text = PdfText(printDir.string());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2) << text;
  EXPECT_NE(text.find("在店报表"), std::string::npos);
  EXPECT_EQ(text.find("行1 "), std::string::npos);  // page 1 is not printed
  EXPECT_NE(text.find("--1--"), std::string::npos);  // the mark of the render's time
}

TEST_F(PrintPreviewFormTest, WhileRenderingOnlyStopIsEnabledAndStopEndsTheRender) {
  Rows(200);
  ButtonLog log;
  log.form = form;
  form->GridPrint->OnBeforePrint = TNotifyEvent(&log, &ButtonLog::Before);
  form->Show();
  Pump();
  Render("日营业报表");
  EXPECT_TRUE(log.stop);
  EXPECT_FALSE(log.close);
  EXPECT_FALSE(log.print);
  EXPECT_FALSE(log.setup);
  EXPECT_FALSE(form->btStop->Enabled());
  EXPECT_TRUE(form->atPrint->Enabled());
  const int full = form->PBox->PageCount;

  log.abort = true;
  EXPECT_THROW(Render("日营业报表"), EAbort);
  EXPECT_LT(form->PBox->PageCount, full);
  EXPECT_TRUE(form->atClose->Enabled());
  form->Hide();
}

TEST_F(PrintPreviewFormTest, PrinterSetupRendersAgainWithTheNewSettings) {
  Rows(40);
  Render("日营业报表");
  const int before = form->PBox->PageCount;
  TIdleScript script({[&] { form->btPrinterSetup->Click(); },
                      [&] {
                        auto* d = TfPrnDBGridEhSetupDialog::Instance();
                        ASSERT_NE(d, nullptr);
                        ASSERT_TRUE(d->Visible());
                        d->seUpMargin->SetText("8");
                        d->seLowMargin->SetText("8");
                        d->bOk->Click();
                      },
                      [&] {
                        // The handler stays registered for the next setup.
                        EXPECT_TRUE(static_cast<bool>(form->PBox->PrinterSetupHandler));
                        EXPECT_EQ(form->PBox->Grid(), grid);
                        Press(VK_F4);
                      }});
  script.Attach();
  form->ShowModal();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(form->GridPrint->Page()->TopMargin, Currency(8));
  EXPECT_GT(form->PBox->PageCount, before);  // less room: more pages
}

// The windows that print a grid go through ShowGridPrintPreview: the title
// stands between empty lines in the page header and the footer line at the
// left of the page footer, previewed in a modal window.
TEST_F(PrintPreviewFormTest, GridsPrintThroughTheSharedPreview) {
  Rows(5);
  String header, footer, pages;
  TIdleScript script({[&] {
                        auto* shown = dynamic_cast<TPrintPreviewForm*>(Screen->ActiveForm());
                        ASSERT_NE(shown, nullptr);
                        header = shown->GridPrint->PageHeader()->CenterText()->Text();
                        footer = shown->GridPrint->PageFooter()->LeftText()->Text();
                        pages = shown->lPageinfo->Caption();
                      },
                      [] { Press(VK_F4); }});
  script.Attach();
  ShowGridPrintPreview(owner.get(), grid, "代金劵列表", "打印:超级用户 时间:2013-11-26");
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(header, "\n\n代金劵列表\n\n\n");
  EXPECT_EQ(footer, "打印:超级用户 时间:2013-11-26\n");
  EXPECT_EQ(pages, "第 1 页  共 1 页");
}

TEST_F(PrintPreviewFormTest, AOneRowVoucherListPrintsOnOneLegiblePage) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  Exec("delete from TakenIncomTable");
  Exec("insert into TakenIncomTable (TokenIncomeID, TokenIncome, RelDateTime, TokenIncomeState, Remarks, SysID) "
       "values ('1', 50, '" + FormatDateTime("yyyy-MM-dd", Date()) + "', '有效', '春节活动赠送', 7)");
  std::unique_ptr<TTakenIncomForm> vouchers(new TTakenIncomForm(nullptr));
  vouchers->SetUIf(MakeUIf());
  vouchers->Show();
  Pump();
  int pages = 0;
  TIdleScript script({[&] {
                        auto* preview = dynamic_cast<TPrintPreviewForm*>(Screen->ActiveForm());
                        ASSERT_NE(preview, nullptr);
                        pages = preview->PBox->PageCount;
                        SaveWindowPng(preview, "voucher_list_preview");
                        Press(VK_F5);  // the print dialog
                      },
                      [] { Press(VK_RETURN); }, [] { Press(VK_F4); }});
  script.Attach();
  Press(VK_F3);
  Pump(20);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(pages, 1);
  const std::string text = PdfText(printDir.string());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << text;
  EXPECT_NE(text.find("说明"), std::string::npos) << text;
  EXPECT_NE(text.find("--1--"), std::string::npos) << text;
  // The grid's titles and cells print at the grid's font size: a Chinese
  // character is one em wide; the word's box (the font's ascent and descent)
  // is at least that high.
  TFont* font = vouchers->TakenIncomTableGrid->Font();
  const double points = -font->Height() * 72.0 / font->PixelsPerInch;
  int found = 0;
  for (const auto& [word, box] : PdfWordBoxes(printDir.string())) {
    if (word != "春节活动赠送" && word != "代金劵编号") continue;
    ++found;
    const double em = box.first / Utf8Count(word);
    EXPECT_NEAR(em, points, points * 0.1) << word;
    EXPECT_GE(box.second, points * 0.9) << word;
  }
  EXPECT_EQ(found, 2);
  vouchers->Hide();
}

// A long list opens on its first page while the rest is still laid out;
// meanwhile the window turns to the pages laid out, zooms by keys and says
// it is still counting; closing it stops the layout and gives the list back
// where it stood.
TEST_F(PrintPreviewFormTest, ALongListOpensOnItsFirstPageAndAnswersWhileTheRestIsLaidOut) {
  ManyRows(2500);
  query->MoveBy(7);
  const String at = query->Bookmark();
  Render("月营业报表");
  const int full = form->PBox->PageCount;
  ASSERT_GT(full, 20);
  bool busyAtFirst = false, firstPageDrawn = false, zoomedWhileBusy = false, turnedWhileBusy = false;
  int zoomBefore = 0, pagesWhenHeld = 0, pagesWhenClosed = 0;
  String caption;
  // The layout waits while the keys come, goes on to its fifth page when let
  // go, and waits again.
  THeldLayout held;
  TIdleScript script;
  script.Set({[&] {
    TPrintPreviewForm* shown = Shown();
    ASSERT_NE(shown, nullptr);
    busyAtFirst = shown->Busy();
    TPrinterPreview* recorder = shown->PBox->PrinterPreview();
    held.Box = shown->PBox;
    firstPageDrawn = shown->PBox->PageCount >= 1 && !recorder->Pages(0)->Empty();
    caption = shown->lPageinfo->Caption();
    zoomBefore = shown->PBox->ZoomPercent();
    shown->PBox->SetFocus();
    Press(VK_ADD);
  }});
  script.Until("the zoom key answered", [&] { return Shown()->PBox->ZoomPercent() != zoomBefore; },
               [&] {
                 zoomedWhileBusy = Shown()->Busy();
                 pagesWhenHeld = Shown()->PBox->PageCount;
                 held.Pages = 5;
               });
  script.Until("the layout let go to its fifth page", [&] { return Shown()->PBox->PageCount >= 5; },
               [&] {
                 TPrintPreviewForm* shown = Shown();
                 shown->btNext->Click();
                 turnedWhileBusy = shown->Busy() && shown->PBox->CurrentPage == 2;
                 pagesWhenClosed = shown->PBox->PageCount;
                 Press(VK_F4);
               });
  script.Attach();
  ShowGridPrintPreview(owner.get(), grid, "月营业报表", "打印:超级用户 时间:2013-11-26");
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(busyAtFirst);
  EXPECT_TRUE(firstPageDrawn);
  EXPECT_NE(caption.find("正在排版"), String::npos) << caption;
  EXPECT_TRUE(zoomedWhileBusy);
  EXPECT_TRUE(turnedWhileBusy);
  EXPECT_EQ(pagesWhenHeld, 1) << "the first page, held there";
  EXPECT_EQ(pagesWhenClosed, 5);
  // The list is the program's again, at the row it stood on.
  EXPECT_FALSE(query->ControlsDisabled());
  EXPECT_EQ(query->Bookmark(), at);
}

// The pages laid out while the window answers are the pages laid out at
// once, byte for byte, pages turned meanwhile or not.
TEST_F(PrintPreviewFormTest, PagesLaidOutWhileTheWindowAnswersAreThoseLaidOutAtOnce) {
  ManyRows(5000);
  // The grid and texts as ShowGridPrintPreview hands them over, laid out at once.
  form->GridPrint->SetDBGridEh(grid);
  TStrings* header = form->GridPrint->PageHeader()->CenterText();
  header->Clear();
  for (const char* line : {"", "", "月营业报表", "", ""}) header->Add(line);
  form->GridPrint->PageFooter()->LeftText()->SetText("打印:超级用户 时间:2013-11-26");
  form->PBox->PrinterPreview()->Grid = grid;
  form->GridPrint->PrintToVirtualPrinter(form->PBox->PrinterPreview());
  const std::vector<std::string> once = PageBytes(form->PBox);
  ASSERT_GT(once.size(), 50u);
  std::vector<std::string> stepped;
  bool turned = false;
  // Held at its second page until the page is turned to it, then let go.
  THeldLayout held;
  held.Pages = 2;
  TIdleScript script;
  script.Set({[&] {
    TPrintPreviewForm* shown = Shown();
    ASSERT_NE(shown, nullptr);
    held.Box = shown->PBox;
  }});
  script.Until("the second page shown", [&] { return Shown()->PBox->PageCount >= 2; },
               [&] {
                 TPrintPreviewForm* shown = Shown();
                 turned = shown->Busy() && shown->PBox->CurrentPage == 1;
                 shown->btNext->Click();
                 turned = turned && shown->PBox->CurrentPage == 2;
                 held.Pages = INT_MAX;
               });
  script.Until("the layout's end", [&] { return !Shown()->Busy(); },
               [&] {
                 TPrintPreviewForm* shown = Shown();
                 EXPECT_EQ(shown->lPageinfo->Caption(), "第 2 页  共 " + IntToStr(static_cast<int>(once.size())) + " 页");
                 stepped = PageBytes(shown->PBox);
                 Press(VK_F4);
               });
  script.Attach();
  ShowGridPrintPreview(owner.get(), grid, "月营业报表", "打印:超级用户 时间:2013-11-26");
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(turned);
  ASSERT_EQ(stepped.size(), once.size());
  for (size_t i = 0; i < once.size(); ++i) EXPECT_EQ(stepped[i], once[i]) << "page " << i + 1;
}

// A print of many pages shows its progress; cancelled half-way it leaves
// no file behind and says that nothing was printed.
TEST_F(PrintPreviewFormTest, APrintCancelledHalfWayLeavesNoFileAndSaysSo) {
  ManyRows(600);
  Render("月营业报表");
  const int pages = form->PBox->PageCount;
  ASSERT_GE(pages, 6);
  TCancelPrintAtPage canceller(2);
  TAnswerWhenShown answer("已取消打印", VK_RETURN);
  TIdleScript script({[] { Press(VK_F5); }, [] { Press(VK_RETURN); }, [] { Press(VK_F4); }});
  script.Attach();
  form->ShowModal();
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(canceller.Pressed());
  ASSERT_LT(canceller.PagesDone(), pages);  // half-way
  EXPECT_EQ(canceller.Seen(),
            "正在打印：第 " + IntToStr(canceller.PagesDone()) + " 页，共 " + IntToStr(pages) + " 页");
  EXPECT_EQ(answer.Answered(), 1);
  // Nothing in the printer's folder, not even half a file.
  EXPECT_TRUE(fs::is_empty(printDir)) << fs::directory_iterator(printDir)->path();
}

// A print long enough to show its progress window leaves the preview the
// active window again once it is done: the keys typed next (F4 to close)
// reach it.
TEST_F(PrintPreviewFormTest, APrintThatShowedItsProgressLeavesThePreviewActive) {
  ManyRows(600);
  Render("月营业报表");
  ASSERT_GE(form->PBox->PageCount, 6);
  const std::chrono::milliseconds delay = TPrintProgress::Delay();
  TPrintProgress::SetDelay(std::chrono::milliseconds(0));
  bool shown = false;
  TPrintProgress::TPageHandler previous =
      TPrintProgress::SetPageHandler([&](TForm* Window, int) { shown = shown || (Window && Window->Visible()); });
  TIdleScript script({[] { Press(VK_F5); }, [] { Press(VK_RETURN); }});
  script.Until("the preview active again after the print", [] { return Shown() != nullptr; }, [] { Press(VK_F4); });
  script.Attach();
  form->ShowModal();
  TPrintProgress::SetPageHandler(previous);
  TPrintProgress::SetDelay(delay);
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(shown) << "the print showed no progress window";
  EXPECT_FALSE(fs::is_empty(printDir)) << "nothing printed";
}
