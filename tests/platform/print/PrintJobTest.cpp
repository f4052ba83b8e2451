#include <gtest/gtest.h>

#include <cstring>

#include "gdi/GdiSurface.h"
#include "print/PrintSystem.h"
#include "PrintTestUtil.h"

using namespace printtest;

namespace {

class PrintJobTest : public PrintFolderTest {
 protected:
  void TearDown() override {
    for (HDC dc : dcs) PrintDeleteDC(dc);
    PrintFolderTest::TearDown();
  }
  HDC PdfDC() {
    HDC dc = PrintCreateDC("PDF", nullptr);
    EXPECT_NE(dc, nullptr);
    dcs.push_back(dc);
    return dc;
  }
  static int Start(HDC dc, const char* title, const char* output = nullptr) {
    DOCINFO di;
    di.lpszDocName = title;
    di.lpszOutput = output;
    return StartDoc(dc, &di);
  }
  std::vector<HDC> dcs;
};

// Some drawing with text, lines, shapes and a bitmap, in device pixels.
void DrawSample(HDC dc) {
  HFONT font = CreateFont(-100, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Sans");
  HGDIOBJ oldFont = SelectObject(dc, font);
  TextOut(dc, 100, 100, "Sample 123", 10);
  HPEN pen = CreatePen(PS_SOLID, 6, RGB(0, 0, 160));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveToEx(dc, 100, 300, nullptr);
  LineTo(dc, 1500, 300);
  Rectangle(dc, 100, 400, 900, 800);
  Ellipse(dc, 1000, 400, 1500, 800);
  HBITMAP bmp = GdiCreateSurfaceBitmap(64, 64, RGB(200, 30, 30));
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  StretchBlt(dc, 100, 900, 256, 256, mem, 0, 0, 64, 64, SRCCOPY);
  SelectObject(mem, oldBmp);
  DeleteDC(mem);
  DeleteObject(bmp);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  DeleteObject(pen);
  DeleteObject(font);
}

std::vector<std::uint32_t> PagePixels(HDC dc) {
  GdiPixels px;
  EXPECT_TRUE(GdiGetBitmapPixels(GdiGetDCBitmap(dc), &px));
  std::vector<std::uint32_t> v;
  for (int y = 0; y < px.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(px.data) + y * px.stride);
    for (int x = 0; x < px.width; ++x) v.push_back(row[x] & 0xFFFFFF);
  }
  return v;
}

TEST_F(PrintJobTest, ThreePagesBecomeAPdfNamedAfterTheTitle) {
  HDC dc = PdfDC();
  int job = Start(dc, "Daily / sales");
  ASSERT_GT(job, 0);
  for (int page = 1; page <= 3; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    DrawSample(dc);
    ASSERT_GT(EndPage(dc), 0);
  }
  // Nothing is visible under the title before the job ends.
  EXPECT_FALSE(fs::exists(dir / "Daily _ sales.pdf"));
  EXPECT_EQ(EndDoc(dc), job);
  ASSERT_EQ(Files(), std::vector<std::string>{"Daily _ sales.pdf"});
  PdfPages pages = ReadPdfPages(dir / "Daily _ sales.pdf");
  EXPECT_EQ(pages.count, 3);
  ASSERT_EQ(pages.sizes.size(), 3u);
  for (auto [w, h] : pages.sizes) {
    EXPECT_NEAR(w, 595.3, 0.5);  // A4
    EXPECT_NEAR(h, 841.9, 0.5);
  }
  // A second job of the same title keeps the first document.
  ASSERT_GT(Start(dc, "Daily / sales"), 0);
  StartPage(dc);
  EXPECT_GT(EndDoc(dc), 0);  // ends the open page
  EXPECT_EQ(Files(), (std::vector<std::string>{"Daily _ sales (2).pdf", "Daily _ sales.pdf"}));
  EXPECT_EQ(ReadPdfPages(dir / "Daily _ sales (2).pdf").count, 1);
}

TEST_F(PrintJobTest, CallsOutOfOrderFail) {
  HDC dc = PdfDC();
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(AbortDoc(dc), SP_ERROR);
  ASSERT_GT(Start(dc, "t"), 0);
  EXPECT_EQ(Start(dc, "t"), SP_ERROR);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  ASSERT_GT(StartPage(dc), 0);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_GT(AbortDoc(dc), 0);

  // Not a printer DC at all.
  HDC mem = CreateCompatibleDC(nullptr);
  EXPECT_EQ(Start(mem, "t"), SP_ERROR);
  EXPECT_EQ(StartPage(mem), SP_ERROR);
  DeleteDC(mem);
  EXPECT_EQ(Start(nullptr, "t"), SP_ERROR);
}

TEST_F(PrintJobTest, AbortAndEmptyDocumentsLeaveNoFile) {
  HDC dc = PdfDC();
  ASSERT_GT(Start(dc, "aborted"), 0);
  StartPage(dc);
  DrawSample(dc);
  EndPage(dc);
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_TRUE(Files().empty());

  ASSERT_GT(Start(dc, "empty"), 0);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(Files().empty());

  // Deleting the DC in the middle of a job discards the job.
  ASSERT_GT(Start(dc, "dropped"), 0);
  StartPage(dc);
  dcs.clear();
  EXPECT_TRUE(PrintDeleteDC(dc));
  EXPECT_TRUE(Files().empty());
}

TEST_F(PrintJobTest, OutputFileOfTheDocumentInfo) {
  HDC dc = PdfDC();
  fs::path out = dir / "sub";
  fs::create_directories(out);
  out /= "chosen.pdf";
  ASSERT_GT(Start(dc, "title", out.c_str()), 0);
  StartPage(dc);
  DrawSample(dc);
  EndPage(dc);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_EQ(ReadPdfPages(out).count, 1);
  EXPECT_EQ(Files(), std::vector<std::string>{"sub"});  // nothing under the title

  // A destination that cannot be written fails at the start.
  fs::path bad = dir / "missing" / "x.pdf";
  EXPECT_EQ(Start(dc, "title", bad.c_str()), SP_ERROR);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
}

TEST_F(PrintJobTest, EachPageStartsBlank) {
  HDC dc = PdfDC();
  ASSERT_GT(Start(dc, "pages"), 0);
  StartPage(dc);
  DrawSample(dc);
  EndPage(dc);
  StartPage(dc);
  std::vector<std::uint32_t> px = PagePixels(dc);
  EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](std::uint32_t p) { return p == 0xFFFFFF; }));
  AbortDoc(dc);
}

// A page recorded in a metafile with the printer as reference device and
// played back at the origin draws the same pixels as drawing it directly.
TEST_F(PrintJobTest, RecordedPageReplaysLikeDirectDrawing) {
  HDC direct = PdfDC();
  HDC replayed = PdfDC();
  ASSERT_GT(Start(direct, "direct"), 0);
  ASSERT_GT(Start(replayed, "replayed"), 0);
  StartPage(direct);
  StartPage(replayed);
  DrawSample(direct);

  // 2400 x 3480 pixels at 300 dpi is exactly 20320 x 29464 hundredths of a
  // millimetre, so the replay maps one to one.
  RECT frame{0, 0, 20320, 29464};
  HDC rec = CreateEnhMetaFile(replayed, nullptr, &frame, "page");
  ASSERT_NE(rec, nullptr);
  DrawSample(rec);
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  ASSERT_NE(emf, nullptr);
  RECT dest{0, 0, 2400, 3480};
  EXPECT_TRUE(PlayEnhMetaFile(replayed, emf, &dest));
  DeleteEnhMetaFile(emf);

  std::vector<std::uint32_t> a = PagePixels(direct), b = PagePixels(replayed);
  ASSERT_EQ(a.size(), b.size());
  size_t differing = 0;
  for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
  EXPECT_EQ(differing, 0u);
  EXPECT_NE(std::count(a.begin(), a.end(), 0xFFFFFFu), static_cast<long>(a.size()));  // something was drawn
  EndPage(direct);
  EndPage(replayed);
  ASSERT_GT(EndDoc(direct), 0);
  ASSERT_GT(EndDoc(replayed), 0);

  // And the two PDF pages render alike.
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  std::string r1 = RunCommand("pdftoppm -r 50 -gray '" + (dir / "direct.pdf").string() + "'");
  std::string r2 = RunCommand("pdftoppm -r 50 -gray '" + (dir / "replayed.pdf").string() + "'");
  ASSERT_FALSE(r1.empty());
  EXPECT_TRUE(r1 == r2);
}

}  // namespace
