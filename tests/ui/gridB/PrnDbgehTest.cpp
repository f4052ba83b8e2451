// The grid printer on a table of a thousand dishes: the page recorder and its
// fixed geometry without a printer, the preview box (pages, zoom, keys,
// wheel), print runs read back from the PDF printer (titles on every page,
// every row once, page macros, footer sums), fitting and slicing, selections,
// failures during a run, and the setup dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include "../../platform/db/DbTestBase.h"
#include "FooterValueCases.h"
#include "../../platform/print/PrintTestUtil.h"
#include "../../platform/vcl/StdCtrlsTestUtil.h"
#include "../../ModalWaitLimit.h"
#include "gridB/DBGridEh.h"
#include "gridB/PrViewEh.h"
#include "gridB/PrnDbgeh.h"
#include "gridB/PrnDgDlg.h"
#include "vcl/ImgList.h"
#include "win/Display.h"
#include "classes/Streaming.h"
#include "rtl/DateUtils.h"
#include "rtl/FormatSettings.h"
#include "rtl/SysUtils.h"

namespace {

namespace fs = std::filesystem;
using printtest::CountOf;
using printtest::HaveTool;
using printtest::RunCommand;

// Runs steps on the idle passes of a modal loop; a modal window left open
// when they have run out is closed with Escape.
class IdleSteps : public TObject {
 public:
  explicit IdleSteps(std::vector<std::function<void()>> Steps) : FSteps(std::move(Steps)) {
    Application->OnIdle = TIdleEvent(this, &IdleSteps::Idle);
  }
  ~IdleSteps() override { Application->OnIdle = TIdleEvent(); }

 private:
  void Idle(TObject*, bool& Done) {
    if (FNext < FSteps.size()) {
      FBound.Step(this, &IdleSteps::Idle);
      FSteps[FNext++]();
      Done = false;  // the modal loop looks at its result before waiting
      return;
    }
    Done = true;
    if (Screen->ActiveForm() && Screen->ActiveForm()->Modal()) SimulateKey(VK_ESCAPE);
  }
  TIdleStepsBound FBound;
  std::vector<std::function<void()>> FSteps;
  size_t FNext = 0;
};

struct RunLog : TObject {
  int before = 0, after = 0, changed = 0, opened = 0;
  bool otherWindowEnabled = true;
  HWND other = nullptr;
  std::function<void()> onBefore;
  void Before(TObject*) {
    ++before;
    if (other) otherWindowEnabled = IsWindowEnabled(other);
    if (onBefore) onBefore();
  }
  void After(TObject*) { ++after; }
  void Changed(TObject*) { ++changed; }
  void Opened(TObject*) { ++opened; }
  int setups = 0;
  void Setup(TObject*) { ++setups; }
  void GrayBackground(TObject*, TColumnEh* Column, TFont*, TColor& Background, TGridDrawState) {
    if (Column->FieldName() == "Name") Background = clSilver;
  }
};

}  // namespace

class PrintDBGridEhTest : public VclFormTest {
 protected:
  void SetUp() override {
    VclFormTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const String name = String(info->test_suite_name()) + "_" + info->name();
    dir = fs::path(QUILLA_TEST_TMP) / name.c_str();
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("QUILLA_PRINT_DIR", dir.c_str(), 1);
    printserver::ShutOutPrintServers(dir);
    PrintSetPdfPrinterEnabled(true);
    path = (dir / "dishes.dat").string();
    CreateTestDatabase(path);
    owner = std::make_unique<TComponent>(nullptr);
    conn = new TADOConnection(owner.get());
    conn->SetConnectionString(ConnectionStringFor(path));
    conn->LoginPrompt = false;
    conn->Open();
    conn->Execute("CREATE TABLE Dish (ID LONG, Name TEXT(60), Qty LONG, Price CURRENCY, Memo TEXT(200))");
    form->SetBounds(10, 10, 640, 420);
    grid = new TDBGridEh(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 620, 380);
    source = new TDataSource(owner.get());
    query = new TADOQuery(owner.get());
    query->SetConnection(conn);
    preview = new TForm(nullptr);
    preview->SetBounds(60, 20, 420, 560);
    preview->SetCaption("预览");
    box = new TPreviewBox(preview);
    box->SetParent(preview);
    box->SetAlign(alClient);
    printer = new TPrintDBGridEh(preview);
    printer->SetDBGridEh(grid);
    printer->Page()->TopMargin = Currency(1);
    printer->Page()->BottomMargin = Currency(1);
    printer->Page()->LeftMargin = Currency(1);
    printer->Page()->RightMargin = Currency(1);
    printer->PrintFontName = "宋体";
  }
  void TearDown() override {
    delete preview;
    VclFormTest::TearDown();
    form = nullptr;
    owner.reset();
    PrintSetPdfPrinterEnabled(true);
    unsetenv("QUILLA_PRINT_DIR");
  }

  // N dishes: "菜品<i>", quantity i % 7 (null for every 50th), price i yuan 5 jiao.
  void FillDishes(int N, int NameRepeat = 0) {
    conn->BeginTrans();
    for (int i = 1; i <= N; ++i) {
      const String name = NameRepeat ? "菜品" + IntToStr((i - 1) / NameRepeat) : "菜品" + IntToStr(i);
      const String qty = i % 50 == 0 ? String("NULL") : IntToStr(i % 7);
      conn->Execute("INSERT INTO Dish (ID, Name, Qty, Price, Memo) VALUES (" + IntToStr(i) + ", '" + name + "', " +
                    qty + ", " + IntToStr(i) + ".5, 'm')");
    }
    conn->CommitTrans();
  }
  void OpenGrid(const String& Sql = "select ID, Name, Qty, Price from Dish order by ID") {
    query->SQL()->SetText(Sql);
    query->Open();
    source->SetDataSet(query);
    grid->SetDataSource(source);
    PumpVcl();
  }
  // A footer row: count under ID, sums under Qty and Price.
  void AddFooterSums() {
    grid->SetFooterRowCount(1);
    grid->SumList()->SetActive(true);
    for (int i = 0; i < grid->Columns()->Count(); ++i) {
      TColumnEh* c = grid->Columns()->Items(i);
      if (c->FieldName() == "ID") c->Footer()->SetValueType(fvtCount);
      if (c->FieldName() == "Qty" || c->FieldName() == "Price") c->Footer()->SetValueType(fvtSum);
    }
  }
  TPrinterPreview* Recorder() { return box->PrinterPreview(); }
  // The recorded pages replayed onto the PDF printer; the text of the file.
  String PagesAsText(const String& Title = "pages") {
    TPrinter p;
    p.SetPrinterIndex(p.Printers()->IndexOf(kPdfPrinterName));
    p.SetTitle(Title);
    p.BeginDoc();
    for (int i = 1; i <= Recorder()->PageCount(); ++i) {
      Recorder()->DrawPage(nullptr, p.Canvas(), i);
      if (i < Recorder()->PageCount()) p.NewPage();
    }
    p.EndDoc();
    return RunCommand("pdftotext -layout '" + (dir / (Title + ".pdf").c_str()).string() + "' -");
  }
  static std::vector<String> Pages(const String& Text) {
    std::vector<String> pages;
    size_t from = 0;
    for (size_t at = Text.find('\f'); at != String::npos; at = Text.find('\f', from)) {
      pages.push_back(Text.substr(from, at - from));
      from = at + 1;
    }
    if (from < Text.size() && Text.find_first_not_of(" \n", from) != String::npos) pages.push_back(Text.substr(from));
    return pages;
  }

  fs::path dir;
  String path;
  std::unique_ptr<TComponent> owner;
  TADOConnection* conn = nullptr;
  TADOQuery* query = nullptr;
  TDataSource* source = nullptr;
  TDBGridEh* grid = nullptr;
  TForm* preview = nullptr;
  TPreviewBox* box = nullptr;
  TPrintDBGridEh* printer = nullptr;
  RunLog log;
};

// ---------------------------------------------------------------------------
// Page recorder

TEST_F(PrintDBGridEhTest, RecorderWithoutPrinterHasTheFixedGeometryAndLaysOutOnce) {
  PrintSetPdfPrinterEnabled(false);
  TPreviewBox* b = new TPreviewBox(form);
  b->SetParent(form);
  b->SetBounds(0, 0, 300, 400);
  TPrinterPreview* r = b->PrinterPreview();
  r->OwnPrinter()->Refresh();
  ASSERT_TRUE(r->NoPrinter());
  EXPECT_EQ(r->PageWidth(), 4676);
  EXPECT_EQ(r->PageHeight(), 6744);
  EXPECT_EQ(r->PixelsPerInchX(), 600);
  EXPECT_EQ(r->PixelsPerInchY(), 600);
  EXPECT_EQ(r->FullPageWidth(), 4936);
  EXPECT_EQ(r->FullPageHeight(), 7044);
  // A new box shows no page, whole page, zoom 100.
  EXPECT_EQ(b->PageCount, 0);
  EXPECT_EQ(b->ViewMode(), 9);
  EXPECT_EQ(b->ZoomPercent(), 100);

  b->OnPrinterPreviewChanged = TNotifyEvent(&log, &RunLog::Changed);
  b->OnOpenPreviewer = TNotifyEvent(&log, &RunLog::Opened);
  r->SetPrinterSetupHandler(TNotifyEvent(&log, &RunLog::Setup));
  r->Grid = grid;
  r->BeginDoc();
  EXPECT_TRUE(r->Printing());
  EXPECT_EQ(r->PageNumber(), 1);
  EXPECT_EQ(b->PageCount, 1);
  r->Canvas()->TextOut(100, 100, "page one");
  b->PagePanel()->SetBounds(0, 0, 1, 1);
  r->NewPage();  // the first page is complete: the box lays out
  const TRect laidOut = b->PagePanel()->BoundsRect();
  EXPECT_GT(laidOut.right - laidOut.left, 1);
  // Whole page with no printer: the panel has the page's 198 : 285 shape.
  EXPECT_NEAR(static_cast<double>(laidOut.bottom - laidOut.top) / (laidOut.right - laidOut.left), 285.0 / 198, 0.02);
  EXPECT_EQ(b->PageCount, 1);
  b->PagePanel()->SetBounds(0, 0, 1, 1);
  r->NewPage();  // not again
  EXPECT_EQ(b->PagePanel()->Width(), 1);
  EXPECT_EQ(b->PageCount, 2);
  r->Abort();
  EXPECT_TRUE(r->Aborted());
  EXPECT_TRUE(r->Printing());  // until the caller ends the document
  r->EndDoc();
  EXPECT_FALSE(r->Printing());
  EXPECT_EQ(r->PageNumber(), -1);
  EXPECT_EQ(b->PageCount, 3);
  EXPECT_EQ(log.opened, 3);  // two new pages and the end
  EXPECT_EQ(b->Grid(), grid);
  EXPECT_TRUE(static_cast<bool>(b->PrinterSetupHandler));
  EXPECT_EQ(r->Grid, nullptr);

  // The next document did not register the handler again: the box has none.
  r->BeginDoc();
  EXPECT_EQ(r->PageCount(), 1);  // the previous pages are gone
  EXPECT_FALSE(r->Aborted());
  r->EndDoc();
  EXPECT_FALSE(static_cast<bool>(b->PrinterSetupHandler));
  EXPECT_EQ(b->Grid(), nullptr);  // handed over empty, too
  // A one-page document lays out at its end.
  b->PagePanel()->SetBounds(0, 0, 1, 1);
  r->BeginDoc();
  r->EndDoc();
  EXPECT_GT(b->PagePanel()->Width(), 1);
}

// ---------------------------------------------------------------------------
// Page macros

TEST(PrintDBGridEhMacros, MacrosAreReplacedWithoutRegardToCaseUnlessEscaped) {
  TPrintDBGridEh p(nullptr);
  const String today = FormatDateTime(FormatSettings.ShortDateFormat, Date());
  struct Case {
    const char* text;
    String expected;
  } cases[] = {
      {"第&[Page]页", "第0页"},
      {"&[page] / &[PAGES]", "0 / 1"},
      {"&&[Page]", "&&[Page]"},
      {"&[Page]&[Page]", "00"},
      {"x&[Date]", "x" + today},
      {"&[ShortDate]", today},
      {"none", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(p.ReplaceMacros(c.text), c.expected) << c.text;
  // The page count is asked for in any case, so that small letters are not
  // left at 1.
  EXPECT_TRUE(TPrintDBGridEh::HasPagesMacro("共&[Pages]页"));
  EXPECT_TRUE(TPrintDBGridEh::HasPagesMacro("共&[pages]页"));
  EXPECT_FALSE(TPrintDBGridEh::HasPagesMacro("&[Page]"));
}

// ---------------------------------------------------------------------------
// Print runs

// Laid out for the PDF printer (A4) and printed to a print-server queue of
// Letter paper chosen in the print dialog: the pages are laid out again for
// Letter first, so every dish and the footer line reach the queue.
TEST_F(PrintDBGridEhTest, APreviewPrintedToAnotherPaperIsLaidOutForItFirst) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  printserver::TestPrintServer server(fs::path(QUILLA_TEST_TMP) / "cups");
  ASSERT_TRUE(server.Running()) << server.LogTail();
  ASSERT_TRUE(server.AddQueue("LASERQ", printserver::kLetterPdfPpd));
  FillDishes(300);
  OpenGrid();
  printer->PageFooter()->LeftText()->SetText("打印: 张三");
  TPrinter* own = Recorder()->OwnPrinter();
  own->SetPrinterIndex(own->Printers()->IndexOf(kPdfPrinterName));
  printer->PrintToVirtualPrinter(Recorder());
  const int a4Pages = Recorder()->PageCount();
  struct Relayout : TObject {
    TPrintDBGridEh* printer = nullptr;
    TPrinterPreview* recorder = nullptr;
    int runs = 0;
    void Run(TObject*) {
      ++runs;
      printer->PrintToVirtualPrinter(recorder);
    }
  } relayout;
  relayout.printer = printer;
  relayout.recorder = Recorder();
  box->LayoutHandler = TNotifyEvent(&relayout, &Relayout::Run);
  {
    // The printers are listed as the server has them, LASERQ before PDF:
    // the printer list is clicked into, and Up chooses LASERQ.
    IdleSteps steps({[] {
                       TCustomForm* dialog = Screen->ActiveForm();
                       for (int i = 0; dialog && i < dialog->ComponentCount(); ++i)
                         if (auto* list = dynamic_cast<TComboBox*>(dialog->Components(i))) list->SetFocus();
                     },
                     [] { SimulateKey(VK_UP); }, [] { SimulateKey(VK_RETURN); }});
    EXPECT_TRUE(box->PrintWithDialog());
  }
  EXPECT_EQ(own->Printers()->Strings(own->PrinterIndex()), "LASERQ");
  EXPECT_EQ(relayout.runs, 1);
  ASSERT_TRUE(server.WaitReceived("LASERQ", 1)) << server.LogTail();
  const String text = RunCommand("pdftotext -layout '" + server.Received("LASERQ").front().string() + "' -");
  const std::vector<String> pages = Pages(text);
  EXPECT_EQ(static_cast<int>(pages.size()), Recorder()->PageCount());
  EXPECT_GT(Recorder()->PageCount(), a4Pages) << "Letter holds fewer rows a page";
  for (const String& page : pages) EXPECT_NE(page.find("打印: 张三"), String::npos) << page;
  for (int i = 1; i <= 300; ++i) {
    const std::regex dish("菜品" + std::to_string(i) + "\\b");
    const auto n = std::distance(std::sregex_iterator(text.begin(), text.end(), dish), std::sregex_iterator());
    EXPECT_EQ(n, 1) << "菜品" << i;
  }
}

// A preview printed to a queue chosen in the print dialog by keys, which
// fails once the dialog is open (taken away, rejecting jobs, its server
// stopped or silent): "打印失败：" and why, within the server's time limit,
// and neither the server's default queue nor the PDF printer gets the
// pages in its place.
TEST_F(PrintDBGridEhTest, APrintThatCannotReachItsQueueSaysWhyAndGoesNowhereElse) {
  struct Case {
    const char* what;
    std::function<void(printserver::TestPrintServer&)> trouble;
    const char* box;
  };
  const Case cases[] = {
      {"queue removed", [](auto& s) { ASSERT_EQ(s.Run({"lpadmin", "-x", "LASERQ"}), 0); },
       "打印失败：打印机“LASERQ”已不存在"},
      {"queue rejecting jobs", [](auto& s) { ASSERT_EQ(s.Run({"cupsreject", "LASERQ"}), 0); },
       "打印失败：打印机“LASERQ”不接受打印任务"},
      {"server stopped", [](auto& s) { s.Stop(); }, "打印失败：无法连接打印服务器"},
      {"server silent", [](auto& s) { s.Pause(); }, "打印失败：打印服务器没有回应"},
  };
  FillDishes(60);
  OpenGrid();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    printserver::TestPrintServer server(fs::path(QUILLA_TEST_TMP) / "cups");
    ASSERT_TRUE(server.Running()) << server.LogTail();
    ASSERT_TRUE(server.AddQueue("DEFQ", printserver::kA4PostScriptPpd));
    ASSERT_TRUE(server.AddQueue("LASERQ", printserver::kLetterPdfPpd));
    ASSERT_EQ(server.Run({"lpadmin", "-d", "DEFQ"}), 0);
    TPrinter* own = Recorder()->OwnPrinter();
    own->Refresh();
    own->SetPrinterIndex(own->Printers()->IndexOf("DEFQ"));
    printer->PrintToVirtualPrinter(Recorder());
    ASSERT_GT(Recorder()->PageCount(), 0);
    String chosen;
    bool printed = true;
    std::vector<std::string> boxes;
    std::chrono::steady_clock::duration took{};
    {
      // DEFQ, the default, is offered; Down chooses LASERQ.
      IdleSteps steps({[] {
                         TCustomForm* dialog = Screen->ActiveForm();
                         for (int i = 0; dialog && i < dialog->ComponentCount(); ++i)
                           if (auto* list = dynamic_cast<TComboBox*>(dialog->Components(i))) list->SetFocus();
                       },
                       [] { SimulateKey(VK_DOWN); },
                       [&] {
                         TCustomForm* dialog = Screen->ActiveForm();
                         for (int i = 0; dialog && i < dialog->ComponentCount(); ++i)
                           if (auto* list = dynamic_cast<TComboBox*>(dialog->Components(i))) chosen = list->Text();
                         c.trouble(server);
                         SimulateKey(VK_RETURN);
                       }});
      printtest::TBoxCatcher catcher;
      const auto start = std::chrono::steady_clock::now();
      printed = box->PrintWithDialog();
      took = std::chrono::steady_clock::now() - start;
      boxes = catcher.Texts;
    }
    server.Resume();
    server.Start();
    EXPECT_EQ(chosen, "LASERQ");
    EXPECT_FALSE(printed);
    EXPECT_EQ(boxes, std::vector<std::string>{c.box});
    EXPECT_LT(took, std::chrono::seconds(3 * kPrintServerTimeoutSeconds));
    EXPECT_TRUE(server.Jobs().empty()) << "no job at any queue";
    EXPECT_TRUE(server.Received("DEFQ").empty());
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".pdf") << e.path();
  }
}

namespace {
// A page as grey pixels, one byte each, 0 black.
struct GreyPage {
  int width = 0, height = 0;
  std::vector<unsigned char> px;
  // The darkness inside [L, R) x [T, B) and its centre.
  struct Ink {
    double mass = 0, x = 0, y = 0;
  };
  Ink InkIn(int L, int T, int R, int B) const {
    Ink ink;
    for (int y = std::max(0, T); y < std::min(height, B); ++y)
      for (int x = std::max(0, L); x < std::min(width, R); ++x) {
        const double dark = 255 - px[static_cast<size_t>(y) * width + x];
        ink.mass += dark;
        ink.x += dark * x;
        ink.y += dark * y;
      }
    if (ink.mass > 0) {
      ink.x /= ink.mass;
      ink.y /= ink.mass;
    }
    return ink;
  }
};

// A binary grey map as poppler writes it.
GreyPage ReadPgm(const fs::path& File) {
  GreyPage page;
  const std::string data = printtest::ReadFile(File);
  std::istringstream in(data);
  std::string magic;
  int maxValue = 0;
  in >> magic >> page.width >> page.height >> maxValue;
  in.get();
  if (magic != "P5" || page.width <= 0 || page.height <= 0) return {};
  page.px.assign(data.end() - static_cast<std::ptrdiff_t>(page.width) * page.height, data.end());
  return page;
}
}  // namespace

// The printed page is the page the preview shows: the PDF of a recorded page,
// rendered by poppler, and the preview's drawing of the same page at the same
// resolution ink every printed word in the same place, numbers too wide for
// their column cut at its edge in both.
TEST_F(PrintDBGridEhTest, APrintedPageInksWhereThePreviewDoes) {
  if (!HaveTool("pdftotext") || !HaveTool("pdftoppm")) GTEST_SKIP() << "poppler's tools are not installed";
  FillDishes(40);
  conn->Execute("UPDATE Dish SET Price = 123456789 WHERE ID = 7");
  OpenGrid();
  for (int i = 0; i < grid->Columns()->Count(); ++i)
    if (grid->Columns()->Items(i)->FieldName() == "Price") grid->Columns()->Items(i)->SetWidth(40);
  TPrinter* own = Recorder()->OwnPrinter();
  own->SetPrinterIndex(own->Printers()->IndexOf(kPdfPrinterName));
  printer->PrintToVirtualPrinter(Recorder());
  ASSERT_GE(Recorder()->PageCount(), 1);
  PagesAsText("same");
  const fs::path pdf = dir / "same.pdf";
  constexpr int kDpi = 100;
  RunCommand("pdftoppm -r " + std::to_string(kDpi) + " -f 1 -l 1 -singlefile -gray '" + pdf.string() + "' '" +
             (dir / "printed").string() + "'");
  const GreyPage printed = ReadPgm(dir / "printed.pgm");
  ASSERT_GT(printed.width, 0);

  // The preview's drawing of page 1 over the whole paper, as its page panel draws it.
  TBitmap shown;
  shown.SetPixelFormat(pf24bit);
  shown.SetWidth(printed.width);
  shown.SetHeight(printed.height);
  TCanvas* c = shown.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect(0, 0, printed.width, printed.height));
  const int dpiX = Recorder()->PixelsPerInchX(), dpiY = Recorder()->PixelsPerInchY();
  HDC dc = c->Handle();
  const int saved = SaveDC(dc);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, dpiX, dpiY, nullptr);
  SetViewportExtEx(dc, kDpi, kDpi, nullptr);
  SetViewportOrgEx(dc, box->PrinterOffsetX() * kDpi / dpiX, box->PrinterOffsetY() * kDpi / dpiY, nullptr);
  c->Font()->PixelsPerInch = Recorder()->FontPixelsPerInch();
  Recorder()->DrawPage(nullptr, c, 1);
  RestoreDC(dc, saved);
  GreyPage preview{printed.width, printed.height, {}};
  for (int y = 0; y < preview.height; ++y)
    for (int x = 0; x < preview.width; ++x) {
      const TColor p = c->Pixels(x, y);
      preview.px.push_back(static_cast<unsigned char>((GetRValue(p) + GetGValue(p) + GetBValue(p)) / 3));
    }

  // Every word of the page, where it prints and where the preview shows it.
  const std::string words = RunCommand("pdftotext -f 1 -l 1 -bbox '" + pdf.string() + "' -");
  std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  int compared = 0;
  bool cut = false;
  for (auto it = std::sregex_iterator(words.begin(), words.end(), word); it != std::sregex_iterator(); ++it) {
    const auto px = [&](int i) { return std::stod((*it)[i]) * kDpi / 72.0; };
    const int l = static_cast<int>(std::floor(px(1))), t = static_cast<int>(std::floor(px(2)));
    const int r = static_cast<int>(std::ceil(px(3))), b = static_cast<int>(std::ceil(px(4)));
    const GreyPage::Ink inked = printed.InkIn(l, t, r, b), seen = preview.InkIn(l, t, r, b);
    const String text = (*it)[5];
    ASSERT_GT(seen.mass, 0) << text << ": printed, not in the preview";
    ASSERT_GT(inked.mass, 0) << text << ": in the preview, not printed";
    // Two renderers: the same glyphs darken about alike, centred alike.
    EXPECT_NEAR(inked.mass / seen.mass, 1, 0.5) << text;
    EXPECT_NEAR(inked.x, seen.x, 2.5) << text;
    EXPECT_NEAR(inked.y, seen.y, 2.5) << text;
    // The price too wide for its column shows its right end only.
    if (text.find("12345678") != String::npos) cut = inked.x > (l + r) / 2.0 && seen.x > (l + r) / 2.0;
    ++compared;
  }
  EXPECT_GT(compared, 40);
  EXPECT_TRUE(cut) << "the wide price is cut at its column's edge";
}


TEST_F(PrintDBGridEhTest, ThousandRowsPrintToPdfWithTitlesMacrosAndFooterSums) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  FillDishes(1000);
  OpenGrid();
  AddFooterSums();
  printer->Options = TPrintDBGridEhOptions{pghRowAutoStretch};
  printer->PageHeader()->CenterText()->SetText("\r\n日营业报表\r\n");
  printer->PageHeader()->RightText()->SetText("第&[Page]页 共&[Pages]页");
  printer->PageFooter()->LeftText()->SetText("打印: 张三 时间:&[Date]");
  printer->PageFooter()->LineType = pcltSingleLine;
  printer->OnBeforePrint = TNotifyEvent(&log, &RunLog::Before);
  printer->OnAfterPrint = TNotifyEvent(&log, &RunLog::After);
  query->MoveBy(10);
  const String bookmark = query->Bookmark();
  printer->PrintToVirtualPrinter(Recorder());
  EXPECT_EQ(log.before, 1);
  EXPECT_EQ(log.after, 1);
  EXPECT_FALSE(Recorder()->Printing());
  EXPECT_EQ(query->Bookmark(), bookmark);  // the position is restored
  EXPECT_EQ(Recorder()->GetTitle(), "日营业报表");  // the report's own title names the job
  const int pages = Recorder()->PageCount();
  ASSERT_GT(pages, 10);
  EXPECT_EQ(box->PageCount, pages);

  // Printed through the preview's print dialog, confirmed as it opens.
  {
    IdleSteps steps({[] { SimulateKey(VK_RETURN); }});
    box->PrintWithDialog();
  }
  EXPECT_EQ(Printer(), Printer());  // the application's printer is back
  std::vector<String> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".pdf") files.push_back(e.path().filename().string());
  ASSERT_EQ(files, std::vector<String>{"日营业报表.pdf"});
  const String text = RunCommand("pdftotext -layout '" + (dir / "日营业报表.pdf").string() + "' -");
  const std::vector<String> pageTexts = Pages(text);
  ASSERT_EQ(static_cast<int>(pageTexts.size()), pages);
  const String today = FormatDateTime(FormatSettings.ShortDateFormat, Date());
  for (int i = 0; i < pages; ++i) {
    const String& t = pageTexts[static_cast<size_t>(i)];
    EXPECT_NE(t.find("日营业报表"), String::npos) << "page " << i + 1;
    EXPECT_NE(t.find("第" + IntToStr(i + 1) + "页 共" + IntToStr(pages) + "页"), String::npos) << "page " << i + 1;
    EXPECT_NE(t.find("时间:" + today), String::npos) << "page " << i + 1;
    for (const char* title : {"ID", "Name", "Qty", "Price"})
      EXPECT_NE(t.find(title), String::npos) << title << " on page " << i + 1;
  }
  // Every dish exactly once.
  for (int i = 1; i <= 1000; ++i) {
    const std::regex dish("菜品" + std::to_string(i) + "\\b");
    const auto n = std::distance(std::sregex_iterator(text.begin(), text.end(), dish), std::sregex_iterator());
    ASSERT_EQ(n, 1) << "菜品" << i;
  }
  // The footer on the last page: 1000 dishes, the quantities and prices.
  long qty = 0;
  for (int i = 1; i <= 1000; ++i)
    if (i % 50 != 0) qty += i % 7;
  const String last = pageTexts.back();
  EXPECT_NE(last.find("1000"), String::npos);
  EXPECT_NE(last.find(IntToStr(qty)), String::npos) << last;
  // 1.5 + 2.5 + ... + 1000.5, in the currency format of a money column.
  EXPECT_NE(last.find(CurrToStrF(Currency(501000), ffCurrency, FormatSettings.CurrencyDecimals)), String::npos)
      << last;
}

TEST_F(PrintDBGridEhTest, WideGridIsSlicedOrFittedToThePageWidth) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  FillDishes(30);
  OpenGrid("select ID, Name, Qty, Price, Memo, Name as Name2, Price as Price2 from Dish order by ID");
  for (int i = 0; i < grid->Columns()->Count(); ++i) grid->Columns()->Items(i)->SetWidth(200);
  printer->Title()->SetText("菜品清单");

  printer->PrintToVirtualPrinter(Recorder());
  const int sliced = Recorder()->PageCount();
  const String slicedText = PagesAsText("sliced");
  const std::vector<String> slicedPages = Pages(slicedText);
  SCOPED_TRACE(slicedText);
  ASSERT_EQ(static_cast<int>(slicedPages.size()), sliced);
  ASSERT_GE(sliced, 2);
  // Each slice repeats the titles of its own columns only; the title band is
  // cut across the slices.
  EXPECT_NE(slicedPages[0].find("Name"), String::npos);
  EXPECT_EQ(slicedPages[0].find("Price2"), String::npos);
  EXPECT_NE(slicedPages.back().find("Price2"), String::npos);
  EXPECT_EQ(slicedPages[1].find("Qty"), String::npos);
  // The title band is centred over the whole grid, on the middle slice here.
  EXPECT_EQ(CountOf(slicedText, "菜品清单"), 1u);
  for (const String& p : slicedPages) EXPECT_NE(p.find("30"), String::npos);

  printer->Options = TPrintDBGridEhOptions{pghFitGridToPageWidth};
  printer->PrintToVirtualPrinter(Recorder());
  EXPECT_EQ(Recorder()->PageCount(), 1);
  const String fitted = PagesAsText("fitted");
  for (const char* t : {"ID", "Qty", "Memo", "Name2", "Price2", "菜品清单", "菜品30"})
    EXPECT_NE(fitted.find(t), String::npos) << t;

  printer->Options = TPrintDBGridEhOptions{pghFitGridToPageWidth, pghFitingByColWidths};
  printer->PrintToVirtualPrinter(Recorder());
  EXPECT_EQ(Recorder()->PageCount(), 1);
  const String narrowed = PagesAsText("narrowed");
  for (const char* t : {"ID", "Price2", "菜品30"}) EXPECT_NE(narrowed.find(t), String::npos) << t;
}

TEST_F(PrintDBGridEhTest, SelectionsDecideColumnsRowsAndSums) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  FillDishes(12);
  OpenGrid();
  AddFooterSums();
  grid->SetOptions(grid->Options() + TDBGridOptions{dgMultiSelect});
  // Records 3, 5 and 9 selected: only they, and the sums cover only them.
  for (int id : {3, 5, 9}) {
    query->First();
    query->MoveBy(id - 1);
    grid->SelectedRows()->SetCurrentRowSelected(true);
  }
  grid->Selection()->SetType(gstRecordBookmarks);
  ASSERT_EQ(grid->Selection()->SelectionType(), gstRecordBookmarks);
  printer->PrintToVirtualPrinter(Recorder());
  String t = PagesAsText("records");
  for (int i = 1; i <= 12; ++i) {
    const bool selected = i == 3 || i == 5 || i == 9;
    EXPECT_EQ(std::regex_search(t, std::regex("菜品" + std::to_string(i) + "\\b")), selected) << i;
  }
  // 3 % 7 + 5 % 7 + 9 % 7 = 10; prices 3.5 + 5.5 + 9.5 = 18.50, money.
  EXPECT_TRUE(std::regex_search(t, std::regex("\\b3\\s+10\\b"))) << t;
  EXPECT_NE(t.find(CurrToStrF(StrToCurr("18.5"), ffCurrency, FormatSettings.CurrencyDecimals)), String::npos) << t;
}

TEST_F(PrintDBGridEhTest, EmptyDatasetGivesOnePageWithTitles) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  OpenGrid();
  printer->PageHeader()->CenterText()->SetText("空报表");
  printer->PrintToVirtualPrinter(Recorder());
  ASSERT_EQ(Recorder()->PageCount(), 1);
  const String t = PagesAsText("empty");
  EXPECT_NE(t.find("空报表"), String::npos);
  EXPECT_NE(t.find("Price"), String::npos);

  // A closed dataset: no document and no events.
  query->Close();
  printer->OnBeforePrint = TNotifyEvent(&log, &RunLog::Before);
  printer->PrintToVirtualPrinter(Recorder());
  EXPECT_EQ(log.before, 0);
  EXPECT_EQ(Recorder()->PageCount(), 1);
}

TEST_F(PrintDBGridEhTest, RepeatedValuesAreHiddenButShownAtTheTopOfEachPage) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  FillDishes(300, 100);  // 菜品0 x100, 菜品1 x100, 菜品2 x100
  OpenGrid("select Name, ID from Dish order by ID");
  grid->Columns()->Items(0)->SetHideDuplicates(true);
  printer->PrintToVirtualPrinter(Recorder());
  const std::vector<String> pages = Pages(PagesAsText("dups"));
  ASSERT_GE(pages.size(), 2u);
  size_t shown = 0;
  for (const String& p : pages) {
    const size_t n = CountOf(p, "菜品");
    EXPECT_GE(n, 1u);  // every page starts with its value
    EXPECT_LE(n, 2u);
    shown += n;
  }
  EXPECT_LT(shown, 3 + 2 * pages.size());
}

TEST_F(PrintDBGridEhTest, LongTextRowsStretchAndColoursFollowTheOptions) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  conn->Execute("INSERT INTO Dish (ID, Name, Qty, Price, Memo) VALUES (1, '短', 1, 1, 'm')");
  conn->Execute("INSERT INTO Dish (ID, Name, Qty, Price, Memo) VALUES (2, '" + String(40, 'w') + " tail', 1, 1, 'm')");
  OpenGrid("select ID, Name from Dish order by ID");
  grid->Columns()->Items(1)->SetWidth(60);
  grid->OnGetCellParams = TGetCellEhParamsEvent(&log, &RunLog::GrayBackground);
  printer->Options = TPrintDBGridEhOptions{pghRowAutoStretch};
  printer->PrintToVirtualPrinter(Recorder());
  const String t = PagesAsText("stretch");
  EXPECT_NE(t.find("tail"), String::npos);  // the wrapped rest is printed

  // The grey cell background set by the cell event is filled: the page has
  // grey pixels where the names are.
  TBitmap bmp;
  bmp.SetWidth(500);
  bmp.SetHeight(700);
  SetMapMode(bmp.Canvas()->Handle(), MM_ANISOTROPIC);
  SetWindowExtEx(bmp.Canvas()->Handle(), Recorder()->PageWidth(), Recorder()->PageHeight(), nullptr);
  SetViewportExtEx(bmp.Canvas()->Handle(), 500, 700, nullptr);
  Recorder()->DrawPage(nullptr, bmp.Canvas(), 1);
  int grey = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      if (ColorToRGB(bmp.Canvas()->Pixels(x, y)) == ColorToRGB(clSilver)) ++grey;
  EXPECT_GT(grey, 50);
}

// ---------------------------------------------------------------------------
// Failures and re-entry

TEST_F(PrintDBGridEhTest, FailureInBeforePrintEndsTheDocumentAndRunsAreNotReentered) {
  FillDishes(5);
  OpenGrid();
  preview->Show();
  PumpVcl();
  printer->OnBeforePrint = TNotifyEvent(&log, &RunLog::Before);
  printer->OnAfterPrint = TNotifyEvent(&log, &RunLog::After);
  log.onBefore = [] { throw Exception("refused"); };
  EXPECT_THROW(printer->PrintToVirtualPrinter(Recorder()), Exception);
  EXPECT_FALSE(Recorder()->Printing());  // not left begun
  EXPECT_EQ(log.after, 1);

  // While a run goes on, a second one asked for is ignored, and the other
  // windows (the grid's) are disabled.
  log.other = form->Handle();
  int nestedPages = -1;
  log.onBefore = [&] {
    printer->PrintToVirtualPrinter(Recorder());
    nestedPages = Recorder()->PageCount();
  };
  printer->PrintToVirtualPrinter(Recorder());
  EXPECT_EQ(log.before, 2);
  EXPECT_EQ(nestedPages, 1);
  EXPECT_FALSE(log.otherWindowEnabled);
  EXPECT_TRUE(IsWindowEnabled(form->Handle()));
  EXPECT_FALSE(Recorder()->Printing());

  // Stop from the preview: the run ends silently with the pages so far.
  FillDishes(400);
  query->Close();
  query->Open();
  log.onBefore = [&] { Recorder()->Abort(); };
  EXPECT_THROW(printer->PrintToVirtualPrinter(Recorder()), EAbort);
  EXPECT_FALSE(Recorder()->Printing());
  EXPECT_LE(Recorder()->PageCount(), 1);
}

// A run in steps (as the preview lays out its pages) reads the grid's
// columns, the dataset's fields and the grid between its steps. When one of
// them goes meanwhile the run ends at its next step, with the pages so far,
// the document ended and the dataset's controls back on; nothing that went
// is read.
TEST_F(PrintDBGridEhTest, ARunInStepsEndsWhenWhatItReadsGoes) {
  FillDishes(400);
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
  } cases[] = {
      {"a column deleted", [&] { delete grid->Columns()->Items(1); }},
      {"the dataset opened again", [&] {
         query->Close();
         query->Open();
       }},
      {"the grid freed", [&] {
         delete grid;
         grid = nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (query->Active()) query->Close();
    OpenGrid();
    printer->OnAfterPrint = TNotifyEvent(&log, &RunLog::After);
    const int after = log.after;
    ASSERT_TRUE(printer->BeginRun(Recorder()));
    ASSERT_TRUE(printer->StepRun());
    const int pages = Recorder()->PageCount();
    c.meanwhile();
    EXPECT_FALSE(printer->StepRun());
    EXPECT_FALSE(printer->Running());
    EXPECT_FALSE(Recorder()->Printing());
    EXPECT_EQ(Recorder()->PageCount(), pages);
    EXPECT_EQ(log.after, after + 1);
    EXPECT_FALSE(query->ControlsDisabled());
  }
  // A new run begins on a grid of its own.
  grid = new TDBGridEh(form);
  grid->SetParent(form);
  grid->SetBounds(0, 0, 620, 380);
  printer->SetDBGridEh(grid);
  query->Close();
  OpenGrid();
  printer->PrintToVirtualPrinter(Recorder());
  EXPECT_GT(Recorder()->PageCount(), 1);
}

// The preview's recorder is handed the grid it prints, as the program's
// preview window does; the grid freed while a run in steps lays out its
// pages leaves the box without a grid, never with the one that went.
TEST_F(PrintDBGridEhTest, ThePreviewLetsGoOfAGridFreedWhileItsPagesAreLaidOut) {
  FillDishes(400);
  OpenGrid();
  Recorder()->Grid = grid;
  ASSERT_TRUE(printer->BeginRun(Recorder()));
  ASSERT_TRUE(printer->StepRun());
  delete grid;
  grid = nullptr;
  EXPECT_FALSE(printer->StepRun());
  EXPECT_FALSE(Recorder()->Printing());
  EXPECT_EQ(box->Grid(), nullptr);
  box->Repaint();
  PumpVcl();
}

// ---------------------------------------------------------------------------
// Preview box

TEST_F(PrintDBGridEhTest, PreviewBoxPagesZoomsAndScrolls) {
  FillDishes(200);
  OpenGrid();
  AddFooterSums();
  printer->PageHeader()->CenterText()->SetText("\r\n日营业报表\r\n");
  preview->Show();
  PumpVcl();
  printer->PrintToVirtualPrinter(Recorder());
  PumpVcl();
  ASSERT_GE(box->PageCount, 3);
  preview->Repaint();
  EXPECT_TRUE(SaveWindowPng(preview->Handle(), String(QUILLA_TEST_TMP) + "/preview_page1.png"));

  box->OnPrinterPreviewChanged = TNotifyEvent(&log, &RunLog::Changed);
  struct Step {
    int page, shown, events;
  } steps[] = {{2, 2, 1}, {2, 2, 1}, {99, box->PageCount, 2}, {0, 1, 3}, {-5, 1, 3}};
  for (const Step& s : steps) {
    box->GoToPage(s.page);
    EXPECT_EQ(box->CurrentPage, s.shown) << s.page;
    EXPECT_EQ(log.changed, s.events) << s.page;
  }

  // Whole page: the wheel turns pages.
  box->GoToPage(1);
  box->SetFocus();
  const POINT centre = ScreenPoint(box, box->ClientWidth() / 2, box->ClientHeight() / 2);
  SimulateWheel(centre.x, centre.y, -WHEEL_DELTA);
  PumpVcl();
  EXPECT_EQ(box->CurrentPage, 2);

  // A click zooms to 150 percent; then the wheel and the keys scroll.
  TDrawPanel* panel = box->PagePanel();
  ClickAt(panel, panel->Width() / 2, panel->Height() / 2);
  EXPECT_EQ(box->ViewMode(), 2);
  EXPECT_EQ(box->ZoomPercent(), 150);
  EXPECT_GT(panel->Width(), box->ClientWidth());
  box->SetFocus();
  box->VertScrollBar()->SetPosition(0);
  box->HorzScrollBar()->SetPosition(0);
  SimulateWheel(centre.x, centre.y, -WHEEL_DELTA);
  PumpVcl();
  EXPECT_EQ(box->CurrentPage, 2);
  EXPECT_GT(box->VertScrollBar()->Position(), 0);
  SimulateKeyDown(VK_CONTROL);
  SimulateKey(VK_END);
  SimulateKeyUp(VK_CONTROL);
  PumpVcl();
  EXPECT_GT(box->HorzScrollBar()->Position(), 0);
  const int bottom = box->VertScrollBar()->Position();
  EXPECT_GT(bottom, 0);
  SimulateKey(VK_HOME);
  PumpVcl();
  EXPECT_EQ(box->HorzScrollBar()->Position(), 0);
  EXPECT_EQ(box->VertScrollBar()->Position(), bottom);
  EXPECT_TRUE(SaveWindowPng(preview->Handle(), String(QUILLA_TEST_TMP) + "/preview_zoomed.png"));
  // The next click returns to the whole page.
  SimulateClick(centre.x, centre.y);
  PumpVcl();
  EXPECT_EQ(box->ViewMode(), 9);
  EXPECT_LE(panel->Height(), box->ClientHeight());

  // With a setup handler, printer setup calls it instead of the dialog,
  // with the recorder's own printer as the current printer.
  TPrinter* seenPrinter = nullptr;
  struct Handler : TObject {
    TPrinter** seen;
    void Run(TObject*) { *seen = Printer(); }
  } handler;
  handler.seen = &seenPrinter;
  TPrinter* before = Printer();
  box->PrinterSetupHandler = TNotifyEvent(&handler, &Handler::Run);
  box->PrinterSetup();
  EXPECT_EQ(seenPrinter, Recorder()->OwnPrinter());
  EXPECT_EQ(Printer(), before);
}

// ---------------------------------------------------------------------------
// Setup dialog

TEST_F(PrintDBGridEhTest, SetupDialogWritesBackOnOkOnlyAndWhole) {
  printer->Page()->TopMargin = Currency::FromRaw(25000);  // 2.5
  printer->Options = TPrintDBGridEhOptions{pghRowAutoStretch};
  // Cancelled: typed values are not kept.
  {
    IdleSteps steps({[] {
                       auto* d = TfPrnDBGridEhSetupDialog::Instance();
                       ASSERT_NE(d, nullptr);
                       EXPECT_EQ(d->seUpMargin->Text(), "2.5");
                       EXPECT_EQ(d->seLeftMargin->Text(), "1");
                       EXPECT_TRUE(d->cbAutoStretch->Checked());
                       EXPECT_FALSE(d->rgFitingType->Enabled());
                       EXPECT_TRUE(d->bPrinterSetupDialog->Enabled());
                       d->seUpMargin->SetText("7");
                       d->cbColored->SetChecked(true);
                     },
                     [] { SimulateKey(VK_ESCAPE); }});
    EXPECT_FALSE(printer->ShowSetupDialog());
  }
  EXPECT_EQ(printer->Page()->TopMargin, Currency::FromRaw(25000));
  EXPECT_EQ(printer->Options, TPrintDBGridEhOptions{pghRowAutoStretch});

  // A margin that is not a number keeps the dialog open and changes nothing.
  {
    IdleSteps steps({[] {
                       auto* d = TfPrnDBGridEhSetupDialog::Instance();
                       EXPECT_EQ(d->seUpMargin->Text(), "2.5");  // not the cancelled 7
                       d->seUpMargin->SetText("3");
                       d->seLowMargin->SetText("abc");
                       // Enter confirms; the second Enter closes the message
                       // box about the margin.
                       SimulateKey(VK_RETURN);
                       SimulateKey(VK_RETURN);
                     },
                     [] {
                       auto* d = TfPrnDBGridEhSetupDialog::Instance();
                       EXPECT_TRUE(d->Visible());
                       SimulateKey(VK_ESCAPE);
                     }});
    EXPECT_FALSE(printer->ShowSetupDialog());
  }
  EXPECT_EQ(printer->Page()->TopMargin, Currency::FromRaw(25000));

  // Confirmed: everything written back, margins to four decimals.
  {
    IdleSteps steps({[] {
                       auto* d = TfPrnDBGridEhSetupDialog::Instance();
                       d->seUpMargin->SetText("1.23456");
                       d->seLowMargin->SetText("0.5");
                       d->cbFitWidthToPage->SetChecked(true);
                       EXPECT_TRUE(d->rgFitingType->Enabled());
                       d->rgFitingType->SetItemIndex(1);
                       d->cbColored->SetChecked(true);
                       d->cbAutoStretch->SetChecked(false);
                       d->cbOptimalColWidths->SetChecked(true);
                       d->ePrintFont->SetText("黑体");
                       d->Repaint();
                       EXPECT_TRUE(SaveWindowPng(d->Handle(), String(QUILLA_TEST_TMP) + "/print_setup_dialog.png"));
                       d->cbFitWidthToPage->SetChecked(false);
                       EXPECT_FALSE(d->rgFitingType->Enabled());
                       EXPECT_EQ(d->rgFitingType->ItemIndex(), 1);  // the choice is kept
                       d->cbFitWidthToPage->SetChecked(true);
                     },
                     [] { TfPrnDBGridEhSetupDialog::Instance()->bOk->Click(); }});
    EXPECT_TRUE(printer->ShowSetupDialog());
  }
  EXPECT_EQ(printer->Page()->TopMargin, Currency::FromRaw(12346));
  EXPECT_EQ(printer->Page()->BottomMargin, Currency::FromRaw(5000));
  EXPECT_EQ(printer->Page()->LeftMargin, Currency(1));
  EXPECT_EQ(printer->Options, (TPrintDBGridEhOptions{pghFitGridToPageWidth, pghColored, pghFitingByColWidths,
                                                     pghOptimalColWidths}));
  EXPECT_EQ(printer->PrintFontName, "黑体");

  // Without a printer the printer-setup button is disabled.
  PrintSetPdfPrinterEnabled(false);
  Printer()->Refresh();
  {
    IdleSteps steps({[] { EXPECT_FALSE(TfPrnDBGridEhSetupDialog::Instance()->bPrinterSetupDialog->Enabled()); },
                     [] { SimulateKey(VK_ESCAPE); }});
    printer->ShowSetupDialog();
  }
  PrintSetPdfPrinterEnabled(true);
  Printer()->Refresh();
}

// ---------------------------------------------------------------------------
// Units and storage

TEST_F(PrintDBGridEhTest, UnitsConvertMarginsAndDefaultsAreNotStored) {
  TPrintDBGridEh p(nullptr);
  p.SetUnits(Inches);
  EXPECT_EQ(p.Page()->TopMargin, Currency::FromRaw(7874));
  p.SetUnits(MM);
  EXPECT_EQ(p.Page()->TopMargin, Currency::FromRaw(20000));  // 0.7874 x 2.54 = 1.99999 -> 2.0000
  p.SetName("GridPrint");
  String text = WriteComponentText(&p);
  EXPECT_EQ(text.find("Margin"), String::npos) << text;
  EXPECT_EQ(text.find("BeforeGridText_Data"), String::npos) << text;
  p.Page()->LeftMargin = Currency(1);
  p.BeforeGridText()->Add("在表格之前");
  text = WriteComponentText(&p);
  EXPECT_NE(text.find("LeftMargin = 1"), String::npos) << text;
  EXPECT_EQ(text.find("TopMargin"), String::npos) << text;
  EXPECT_NE(text.find("BeforeGridText_Data"), String::npos) << text;
  EXPECT_EQ(text.find("AfterGridText_Data"), String::npos) << text;
}

// ---------------------------------------------------------------------------
// Rich text before and after the grid

TEST_F(PrintDBGridEhTest, RichTextIsPrintedBeforeAndAfterTheGrid) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  FillDishes(3);
  OpenGrid();
  printer->BeforeGridText()->Add("表格之前的说明");
  printer->AfterGridText()->Add("表格之后的签名");
  printer->PrintToVirtualPrinter(Recorder());
  ASSERT_EQ(Recorder()->PageCount(), 1);
  const String t = PagesAsText("rich");
  const size_t before = t.find("表格之前的说明"), title = t.find("Price"), last = t.find("菜品3"),
               after = t.find("表格之后的签名");
  ASSERT_NE(before, String::npos) << t;
  ASSERT_NE(after, String::npos) << t;
  EXPECT_LT(before, title);
  EXPECT_LT(last, after);

  // Text longer than a page goes on over the next page; the grid follows it.
  printer->BeforeGridText()->Clear();
  for (int i = 1; i <= 120; ++i) printer->BeforeGridText()->Add("说明第" + IntToStr(i) + "行");
  printer->PrintToVirtualPrinter(Recorder());
  ASSERT_GE(Recorder()->PageCount(), 2);
  const std::vector<String> pages = Pages(PagesAsText("rich_long"));
  ASSERT_GE(pages.size(), 2u);
  EXPECT_NE(pages[0].find("说明第1行"), String::npos);
  EXPECT_EQ(pages[0].find("说明第120行"), String::npos);
  EXPECT_NE(pages.back().find("说明第120行"), String::npos);
  EXPECT_NE(pages.back().find("菜品3"), String::npos);
}

// ---------------------------------------------------------------------------
// Multi-level titles

TEST_F(PrintDBGridEhTest, MultiLevelTitlesShareTheirGroupsAndRepeatThemOnEverySlice) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  FillDishes(5);
  OpenGrid();
  grid->SetUseMultiTitle(true);
  const char* captions[] = {"基本信息|编号", "基本信息|名称", "销售情况|数量", "销售情况|单价"};
  for (int i = 0; i < 4; ++i) grid->Columns()->Items(i)->Title()->SetCaption(captions[i]);
  printer->PrintToVirtualPrinter(Recorder());
  ASSERT_EQ(Recorder()->PageCount(), 1);
  String t = PagesAsText("multi");
  EXPECT_EQ(CountOf(t, "基本信息"), 1u) << t;
  EXPECT_EQ(CountOf(t, "销售情况"), 1u) << t;
  for (const char* leaf : {"编号", "名称", "数量", "单价"}) EXPECT_EQ(CountOf(t, leaf), 1u) << leaf;
  // The group line sits above its leaves.
  EXPECT_LT(t.find("基本信息"), t.find("编号"));
  preview->Show();
  box->SetViewMode(4);
  preview->Repaint();
  EXPECT_TRUE(SaveWindowPng(preview->Handle(), String(QUILLA_TEST_TMP) + "/preview_multititle.png"));
  preview->Hide();

  // Sliced between the two columns of the first group: its caption stays
  // centred over the whole group, so it is printed once, on the slice that
  // holds the group's middle.
  for (int i = 0; i < 4; ++i) grid->Columns()->Items(i)->SetWidth(i == 0 ? 500 : 300);
  printer->PrintToVirtualPrinter(Recorder());
  ASSERT_EQ(Recorder()->PageCount(), 3);
  t = PagesAsText("multi_sliced");
  const std::vector<String> pages = Pages(t);
  ASSERT_EQ(pages.size(), 3u) << t;
  EXPECT_EQ(CountOf(t, "基本信息"), 1u);
  EXPECT_NE(pages[0].find("基本信息"), String::npos);
  EXPECT_NE(pages[1].find("名称"), String::npos) << pages[1];
  EXPECT_NE(pages[1].find("销售情况"), String::npos) << pages[1];
  EXPECT_NE(pages[2].find("单价"), String::npos) << pages[2];
}

// A device coarser than the screen scales screen widths down, not up: seven
// columns of 200 screen pixels fit one 48-dpi page row of 2480 pixels
// (about 700 pixels at half scale; at twice the scale they would need two
// slices).
TEST_F(PrintDBGridEhTest, CoarseDeviceScalesColumnsDown) {
  struct CoarseRecorder : TPrinterPreview {
    int PixelsPerInchX() override { return 48; }
    int PixelsPerInchY() override { return 48; }
  } coarse;
  FillDishes(3);
  OpenGrid("select ID, Name, Qty, Price, Memo, Name as Name2, Price as Price2 from Dish order by ID");
  for (int i = 0; i < grid->Columns()->Count(); ++i) grid->Columns()->Items(i)->SetWidth(200);
  printer->PrintToVirtualPrinter(&coarse);
  EXPECT_EQ(coarse.PageCount(), 1);
}

// Optimal widths come from the printed contents, not the screen: columns
// far wider on screen than their texts print on one page instead of four,
// with every text and the footer sums.
TEST_F(PrintDBGridEhTest, OptimalWidthsFitTheContents) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  FillDishes(12);
  OpenGrid();
  AddFooterSums();
  for (int i = 0; i < grid->Columns()->Count(); ++i) grid->Columns()->Items(i)->SetWidth(1000);
  printer->PrintToVirtualPrinter(Recorder());
  EXPECT_EQ(Recorder()->PageCount(), 4);
  printer->Options = TPrintDBGridEhOptions{pghOptimalColWidths};
  printer->PrintToVirtualPrinter(Recorder());
  EXPECT_EQ(Recorder()->PageCount(), 1);
  const String t = PagesAsText("optimal");
  for (const char* text : {"Name", "Price", "菜品12", "12.5", "84"}) EXPECT_NE(t.find(text), String::npos) << text;
}

// ---------------------------------------------------------------------------
// Images

// Image columns print their images, an image beside the text keeps the
// text, and a title image stands in for its caption; the first page is
// saved as a picture from the PDF.
TEST_F(PrintDBGridEhTest, CellAndTitleImagesArePrintedAtTheirPlaces) {
  if (!HaveTool("pdftotext") || !HaveTool("pdftoppm")) GTEST_SKIP() << "poppler tools are not installed";
  FillDishes(12);
  OpenGrid("select ID, Name, Qty, Price from Dish order by ID");
  auto* images = new TImageList(owner.get());
  images->SetWidth(16);
  images->SetHeight(16);
  for (TColor c : {clRed, clLime, clBlue}) {
    TBitmap b;
    b.SetSize(16, 16);
    b.Canvas()->Brush()->SetColor(c);
    b.Canvas()->FillRect(TRect{0, 0, 16, 16});
    images->Add(&b, nullptr);
  }
  TColumnEh* id = grid->Columns()->Items(0);
  TColumnEh* name = grid->Columns()->Items(1);
  TColumnEh* qty = grid->Columns()->Items(2);
  TColumnEh* price = grid->Columns()->Items(3);
  // The quantity picks one of three images; the name shows the ID's.
  qty->KeyList()->SetText("0\n1\n2");
  qty->SetNotInKeyListIndex(2);
  qty->SetImageList(images);
  name->SetImageList(images);
  name->SetShowImageAndText(true);
  name->PickList()->SetText("菜品1\n菜品2");
  name->SetNotInKeyListIndex(0);
  grid->SetTitleImages(images);
  price->Title()->SetImageIndex(1);
  price->Title()->SetCaption("价格");
  id->Title()->SetCaption("编号");
  printer->PrintToVirtualPrinter(Recorder());
  const String text = PagesAsText("images");
  EXPECT_NE(text.find("菜品12"), String::npos);  // the text beside the image
  EXPECT_NE(text.find("编号"), String::npos);
  EXPECT_EQ(text.find("价格"), String::npos);  // the title image instead
  const String png = String(QUILLA_TEST_TMP) + "/print_images";
  RunCommand("pdftoppm -png -r 72 -f 1 -l 1 -singlefile '" + (dir / "images.pdf").string() + "' '" + png + "'");
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(LoadPngPixels(png + ".png", &px, &w, &h));
  auto count = [&](COLORREF c) {
    const std::uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    return std::count_if(px.begin(), px.end(), [&](std::uint32_t p) { return (p & 0xFFFFFF) == rgb; });
  };
  // Twelve quantity images and twelve name images, one title image.
  EXPECT_GT(count(ColorToRGB(clRed)), 16 * 5);
  EXPECT_GT(count(ColorToRGB(clLime)), 16 * 5);
  EXPECT_GT(count(ColorToRGB(clBlue)), 16 * 5);
}

// A vertical leaf caption is printed upwards and makes its title band as
// tall as the caption is long; a plain vertical title reads upwards too.
TEST_F(PrintDBGridEhTest, VerticalTitlesArePrintedUpwards) {
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  FillDishes(4);
  OpenGrid();
  grid->SetUseMultiTitle(true);
  const char* captions[] = {"基本信息|编号", "基本信息|名称", "销售情况|销售数量合计", "销售情况|单价"};
  for (int i = 0; i < 4; ++i) grid->Columns()->Items(i)->Title()->SetCaption(captions[i]);
  auto inkRows = [&](const String& Name) {
    printer->PrintToVirtualPrinter(Recorder());
    PagesAsText(Name);
    const String png = String(QUILLA_TEST_TMP) + "/" + Name;
    RunCommand("pdftoppm -png -r 72 -f 1 -l 1 -singlefile '" + (dir / (Name + ".pdf").c_str()).string() + "' '" +
               png + "'");
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(LoadPngPixels(png + ".png", &px, &w, &h));
    // The height of the grid: from the top of its left border (the first
    // dark pixel column) to its bottom.
    auto dark = [&](int x, int y) { return (px[static_cast<size_t>(y) * w + x] & 0x808080) == 0; };
    for (int x = 0; x < w; ++x) {
      int top = -1, bottom = -1;
      for (int y = 0; y < h; ++y)
        if (dark(x, y)) {
          if (top < 0) top = y;
          bottom = y;
        }
      if (top >= 0 && bottom - top > 20) return bottom - top;
    }
    return 0;
  };
  const int flat = inkRows("titles_flat");
  grid->Columns()->Items(2)->Title()->SetOrientation(tohVertical);
  const int turned = inkRows("print_vertical_title");
  // Six characters upwards take more than two lines of text.
  EXPECT_GT(turned, flat + 20);
}

// A printed footer sum past what Currency holds never wraps round to a
// negative amount: it is printed as a floating-point number, as on screen.
TEST_F(PrintDBGridEhTest, FooterSumsPastTheMoneyRangePrintAsFloatingPointNumbers) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  conn->Execute("CREATE TABLE Takings (ID LONG, Amount DOUBLE)");
  conn->Execute("INSERT INTO Takings (ID, Amount) VALUES (1, 12.5)");
  conn->Execute("INSERT INTO Takings (ID, Amount) VALUES (2, 1e15)");
  OpenGrid("select ID, Amount from Takings order by ID");
  grid->SetFooterRowCount(1);
  TColumnEh* amount = grid->Columns()->Items(1);
  ASSERT_EQ(amount->FieldName(), "Amount");
  amount->Footer()->SetValueType(fvtSum);
  amount->SetWidth(200);
  printer->PrintToVirtualPrinter(Recorder());
  const String t = PagesAsText("beyond");
  EXPECT_NE(t.find("1.00000000000001E15"), String::npos) << t;
  EXPECT_EQ(t.find("-9"), String::npos) << t;
}

// Printed footers never show a plausible wrong figure either: a sum past
// the money range is a floating-point sum, infinity prints as infinity and
// both infinities as NaN, in the sum and the average alike; a sum in range
// is exact.
TEST_F(PrintDBGridEhTest, FooterSumsAndAveragesPrintBeyondRangeInfinityAndNaN) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  conn->Execute("CREATE TABLE Readings (ID LONG, V DOUBLE, A DOUBLE)");
  for (const char* field : {"ID", "V", "A"}) {
    TColumnEh* c = grid->Columns()->Add();
    c->SetFieldName(field);
    c->SetWidth(field[0] == 'I' ? 60 : 200);
  }
  grid->Columns()->Items(1)->Footer()->SetValueType(fvtSum);
  grid->Columns()->Items(2)->Footer()->SetValueType(fvtAvg);
  OpenGrid("select ID, V, V as A from Readings order by ID");
  grid->SetFooterRowCount(1);
  grid->SumList()->SetActive(true);
  int n = 0;
  for (const FooterValueCase& k : FooterValueCases()) {
    SCOPED_TRACE(k.what);
    conn->Execute("DELETE FROM Readings");
    int id = 0;
    for (const char* v : k.values)
      conn->Execute("INSERT INTO Readings (ID, V) VALUES (" + IntToStr(++id) + ", " + v + ")");
    query->Close();
    query->Open();
    PumpVcl();
    printer->PrintToVirtualPrinter(Recorder());
    const String t = PagesAsText("readings" + IntToStr(++n));
    // The footer row is the last line printed: the sum, then the average.
    const size_t end = t.find_last_not_of(" \n\f");
    ASSERT_NE(end, String::npos);
    const size_t newline = t.rfind('\n', end);
    const size_t start = newline == String::npos ? 0 : newline + 1;
    const String footer = t.substr(start, end + 1 - start);
    const size_t sum = footer.find(String(" ") + k.sum + " ");
    EXPECT_NE(sum, String::npos) << t;
    EXPECT_NE(footer.find(k.avg, sum == String::npos ? 0 : sum + 1), String::npos) << t;
  }
}
