/*
 * Drives TPrinter through its life against the PDF printer: selecting and measuring, a job from
 * BeginDoc over NewPage to EndDoc or Abort, and settings passed between printer objects as a
 * DEVMODE. Finished jobs are judged by the files in the fixture's folder, read back as page
 * dictionaries and, where pdftotext is installed, as text. Job state matters throughout: settings
 * are refused while a job runs, and page calls are refused while none does.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include "print/Printers.h"
#include "PrintTestUtil.h"

using namespace printtest;

namespace {

using PrinterTest = PrintFolderTest;

// A report-like document: a heading, ruled rows of text, a picture.
void PrintSampleDocument(TPrinter& p) {
  TCanvas* c = p.Canvas();
  // Read once for the three pages, since the orientation cannot change while a job is running.
  int w = p.PageWidth();
  for (int page = 1; page <= 3; ++page) {
    // BeginDoc, which the caller must have called, has already opened page 1; a NewPage here on
    // the first round would make four pages.
    if (page > 1) p.NewPage();
    EXPECT_EQ(p.PageNumber(), page);
    // Set again on each page, as the page before ended with a silver brush, a thin pen and a small
    // plain font.
    c->Brush()->SetColor(clWhite);
    c->Font()->SetName("Sans");
    c->Font()->SetSize(16);
    c->Font()->SetStyle({fsBold});
    c->TextOut(150, 150, "Sales report page " + IntToStr(page));
    c->Font()->SetSize(10);
    c->Font()->SetStyle({});
    c->Pen()->SetWidth(3);
    // Ten rows of 80 pixels bring y from 400 to 1200, so the box below runs from 1250 to 1500 and
    // the picture from 1600 to 2000.
    int y = 400;
    for (int row = 0; row < 10; ++row, y += 80) {
      c->TextOut(160, y + 10, "Dish " + IntToStr(row + 1));
      c->TextOut(w - 600, y + 10, IntToStr((row + 1) * 12) + ".50");
      c->MoveTo(150, y + 75);
      c->LineTo(w - 150, y + 75);
    }
    c->Pen()->SetWidth(1);
    c->Brush()->SetColor(clSilver);
    c->Rectangle(150, y + 50, w - 150, y + 300);
    // The bitmap is gone at the end of each round, long before EndDoc, so the job must not depend
    // on it after StretchDraw returns.
    TBitmap bmp;
    bmp.SetSize(40, 40);
    bmp.Canvas()->Brush()->SetColor(clNavy);
    bmp.Canvas()->FillRect(Rect(0, 0, 40, 40));
    bmp.Canvas()->Brush()->SetColor(clYellow);
    bmp.Canvas()->Ellipse(8, 8, 32, 32);
    c->StretchDraw(Rect(150, y + 400, 550, y + 800), &bmp);
  }
}

TEST_F(PrinterTest, ThePdfPrinterIsSelectedAndMeasures) {
  TPrinter p;
  ASSERT_EQ(p.Printers()->Count(), 1);
  EXPECT_EQ(p.Printers()->Strings(0), "PDF");
  EXPECT_EQ(p.PrinterIndex(), 0);
  EXPECT_EQ(p.PageWidth(), 2480);
  EXPECT_EQ(p.PageHeight(), 3508);
  EXPECT_EQ(GetDeviceCaps(p.Handle(), LOGPIXELSY), 300);
  EXPECT_EQ(p.Orientation(), poPortrait);
  EXPECT_TRUE(p.Capabilities().Contains(pcOrientation));
  EXPECT_FALSE(p.Printing());
  EXPECT_EQ(p.PageNumber(), 0);
  p.SetOrientation(poLandscape);
  EXPECT_EQ(p.PageWidth(), 3508);
  EXPECT_EQ(p.PageHeight(), 2480);
  // The canvas measures fonts at the printer's resolution.
  TCanvas* c = p.Canvas();
  c->Font()->SetSize(12);
  EXPECT_EQ(c->Font()->PixelsPerInch, 300);
  EXPECT_EQ(c->Font()->Size(), 12);
  // 12 points at 300 dpi are 12 * 300 / 72 = 50 pixels; the minus sign means character height
  // rather than cell height, as in Windows fonts.
  EXPECT_EQ(c->Font()->Height(), -50);
  EXPECT_GT(c->TextHeight("Ag"), 40);
}

TEST_F(PrinterTest, PrintsThreePagesToPdf) {
  TPrinter p;
  p.SetTitle("Sales report");
  p.BeginDoc();
  EXPECT_TRUE(p.Printing());
  PrintSampleDocument(p);
  p.EndDoc();
  EXPECT_FALSE(p.Printing());
  EXPECT_EQ(p.PageNumber(), 0);
  fs::path pdf = dir / "Sales report.pdf";
  ASSERT_EQ(Files(), std::vector<std::string>{"Sales report.pdf"});
  PdfPages pages = ReadPdfPages(pdf);
  EXPECT_EQ(pages.count, 3);
  ASSERT_EQ(pages.sizes.size(), 3u);
  // PDF sizes are in points of 1/72 inch: 210 mm is 595.3 and 297 mm is 841.9.
  EXPECT_NEAR(pages.sizes[0].first, 595.3, 0.5);
  EXPECT_NEAR(pages.sizes[0].second, 841.9, 0.5);

  // Skipping comes after the checks on the file itself, so those run even without the tool.
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  std::string text = RunCommand("pdftotext -layout '" + pdf.string() + "' -");
  for (int page = 1; page <= 3; ++page)
    EXPECT_NE(text.find("Sales report page " + std::to_string(page)), std::string::npos);
  EXPECT_NE(text.find("Dish 10"), std::string::npos);
}

// Previews and reports measure on printer DCs all the time: that must not
// cost a page of pixels (35 MB at 300 dpi).
TEST_F(PrinterTest, MeasuringAllocatesNoPage) {
  size_t before = mallinfo2().uordblks;
  {
    TPrinter p;
    TCanvas* c = p.Canvas();
    c->Font()->SetName("Arial");
    c->Font()->SetSize(12);
    EXPECT_GT(c->TextWidth("Braised pork with rice"), 0);
    EXPECT_GT(c->TextHeight("Ag"), 0);
    EXPECT_GT(c->ClipRect().right, 2000);
    // Taken while the printer and its canvas still live, so that what they hold is counted.
    size_t during = mallinfo2().uordblks;
    // The values are unsigned, so a drop in memory use is taken as 0 instead of wrapping round to
    // a huge number. The limit is 8 MB.
    EXPECT_LT(during > before ? during - before : 0, 8u << 20);
  }
}

TEST_F(PrinterTest, FontsListTheInstalledFamilies) {
  TPrinter p;
  TStrings* fonts = p.Fonts();
  ASSERT_GT(fonts->Count(), 3);
  // The usual Windows names map to installed families and are offered too.
  EXPECT_GE(fonts->IndexOf("Arial"), 0);
  EXPECT_GE(fonts->IndexOf("宋体"), 0);
  for (int i = 1; i < fonts->Count(); ++i) EXPECT_NE(fonts->Strings(i - 1), fonts->Strings(i));
  EXPECT_EQ(p.Fonts()->Count(), fonts->Count());
}

TEST_F(PrinterTest, JobStateErrors) {
  TPrinter p;
  EXPECT_THROW(p.NewPage(), EPrinter);
  EXPECT_THROW(p.EndDoc(), EPrinter);
  EXPECT_THROW(p.Abort(), EPrinter);
  p.BeginDoc();
  EXPECT_THROW(p.BeginDoc(), EPrinter);
  EXPECT_THROW(p.SetOrientation(poLandscape), EPrinter);
  EXPECT_THROW(p.SetCopies(2), EPrinter);
  // Even choosing the printer already selected is refused during a job.
  EXPECT_THROW(p.SetPrinterIndex(0), EPrinter);
  EXPECT_THROW(p.SetPrinterIndex(5), EPrinter);
  p.Abort();
  EXPECT_TRUE(p.Aborted());
  EXPECT_FALSE(p.Printing());
  EXPECT_NO_THROW(p.EndDoc());  // ending the aborted document is allowed
  EXPECT_TRUE(Files().empty());
  p.BeginDoc();
  // A new job clears the aborted state left by the one before.
  EXPECT_FALSE(p.Aborted());
  p.EndDoc();
  // A job with nothing drawn still leaves a file, unlike the aborted one.
  EXPECT_EQ(Files().size(), 1u);
  EXPECT_THROW(p.SetPrinterIndex(1), EPrinter);
  EXPECT_THROW(p.SetPrinter("Nowhere", "", "", nullptr), EPrinter);
}

TEST_F(PrinterTest, SettingsTravelThroughGetAndSetPrinter) {
  TPrinter a, b;
  a.SetOrientation(poLandscape);
  String device, driver, port;
  HANDLE mode = nullptr;
  // The handle that comes back is used directly as a pointer to a DEVMODE, without locking it
  // first.
  a.GetPrinter(device, driver, port, mode);
  EXPECT_EQ(device, "PDF");
  EXPECT_EQ(driver, "PDF");
  EXPECT_EQ(port, dir.string());
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(static_cast<DEVMODE*>(mode)->dmOrientation, DMORIENT_LANDSCAPE);
  b.SetPrinter(device, driver, port, mode);
  EXPECT_EQ(b.Orientation(), poLandscape);
  EXPECT_EQ(b.PageWidth(), 3508);

  // Editing the returned settings in place and handing them back.
  static_cast<DEVMODE*>(mode)->dmPaperSize = DMPAPER_A5;
  // The settings still say landscape from the start of the test; portrait makes the A5 width 148
  // mm, 1748 pixels, and the height 2480.
  static_cast<DEVMODE*>(mode)->dmOrientation = DMORIENT_PORTRAIT;
  a.SetPrinter(device, driver, port, mode);
  EXPECT_EQ(a.PageWidth(), 1748);
  EXPECT_EQ(a.PageHeight(), 2480);

  // Copies are kept in the settings, at least one; a refresh keeps them.
  a.SetCopies(3);
  // Fetched again so that mode shows the settings after SetCopies.
  a.GetPrinter(device, driver, port, mode);
  EXPECT_EQ(static_cast<DEVMODE*>(mode)->dmCopies, 3);
  a.Refresh();
  EXPECT_EQ(a.Copies(), 3);
  EXPECT_EQ(a.PageWidth(), 1748);
  a.SetCopies(0);
  EXPECT_EQ(a.Copies(), 1);
}

TEST_F(PrinterTest, WithoutPrintersTheFixedGeometryIsUsed) {
  // Switched off before the printer object is made, so that it finds an empty list and selects
  // index -1.
  PrintSetPdfPrinterEnabled(false);
  TPrinter p;
  EXPECT_EQ(p.Printers()->Count(), 0);
  EXPECT_EQ(p.PrinterIndex(), -1);
  EXPECT_EQ(p.PageWidth(), 4676);
  EXPECT_EQ(p.PageHeight(), 6744);
  EXPECT_EQ(GetDeviceCaps(p.Handle(), PHYSICALOFFSETX), 130);
  EXPECT_EQ(GetDeviceCaps(p.Handle(), PHYSICALOFFSETY), 150);
  EXPECT_EQ(GetDeviceCaps(p.Handle(), LOGPIXELSX), 600);
  EXPECT_TRUE(p.Capabilities().Empty());
  // Measuring works without a printer but a job does not, and the refused BeginDoc leaves the
  // object outside a job.
  EXPECT_THROW(p.BeginDoc(), EPrinter);
  EXPECT_FALSE(p.Printing());
}

TEST_F(PrinterTest, CurrentPrinterCanBeSwapped) {
  TPrinter* app = Printer();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(Printer(), app);
  TPrinter own;
  TPrinter* previous = SetPrinter(&own);
  EXPECT_EQ(previous, app);
  EXPECT_EQ(Printer(), &own);
  // The earlier printer must be put back before the test returns: own lives on the stack, and
  // Printer() would otherwise hand out a pointer to a destroyed object.
  EXPECT_EQ(SetPrinter(previous), &own);
  EXPECT_EQ(Printer(), app);
}

}  // namespace
