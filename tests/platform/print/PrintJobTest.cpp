#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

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

// The program tells the person where each printout went: the handler gets
// every file the PDF printer wrote, numbered ones too, and nothing else.
std::vector<std::string>& Written() {
  static std::vector<std::string> files;
  return files;
}
void NoteWritten(const String& File) { Written().push_back(File); }

TEST_F(PrintJobTest, TheProgramIsToldWhichFileEachPrintoutBecame) {
  Written().clear();
  PrintSetPdfWrittenHandler(&NoteWritten);
  HDC dc = PdfDC();
  for (int i = 0; i < 2; ++i) {
    ASSERT_GT(Start(dc, "日营业报表"), 0);
    StartPage(dc);
    DrawSample(dc);
    EXPECT_GT(EndDoc(dc), 0);
  }
  ASSERT_GT(Start(dc, "empty"), 0);
  EXPECT_GT(EndDoc(dc), 0);  // no page, no file, no word
  fs::path out = dir / "chosen.pdf";
  ASSERT_GT(Start(dc, "chosen", out.c_str()), 0);
  StartPage(dc);
  EXPECT_GT(EndDoc(dc), 0);  // a file the caller named itself
  PrintSetPdfWrittenHandler(nullptr);
  EXPECT_EQ(Written(), (std::vector<std::string>{(dir / "日营业报表.pdf").string(), (dir / "日营业报表 (2).pdf").string()}));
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

// A print to a file in a folder others share: the document is written to
// a file made new, never through a link another account put at the name
// the job would have used beside the output (its number is known: one
// more than the last), and it is the account's alone. A link, a FIFO or a
// folder at the output's own name is refused at the start, and nothing
// reaches what the link leads to or who reads the FIFO.
TEST_F(PrintJobTest, APrintToAFileWritesNothingAtANameAnotherAccountChose) {
  HDC dc = PdfDC();
  const fs::path out = dir / "chosen.pdf", secret = dir / "secret.dat";
  auto plantedSecret = [&] {
    std::ofstream(secret) << "the account's own";
    fs::permissions(secret, fs::perms(0600));
  };
  auto secretKept = [&] { return ReadFile(secret) == "the account's own"; };
  // Beside the output, at the name a job of the next number would write.
  const int last = Start(dc, "probe");
  ASSERT_GT(last, 0);
  AbortDoc(dc);
  plantedSecret();
  const fs::path beside = dir / (".chosen.pdf." + std::to_string(getpid()) + "-" + std::to_string(last + 1) + ".part");
  fs::create_symlink(secret, beside);
  const mode_t mask = umask(022);
  ASSERT_GT(Start(dc, "title", out.c_str()), 0);
  StartPage(dc);
  DrawSample(dc);
  EXPECT_GT(EndDoc(dc), 0);
  umask(mask);
  EXPECT_TRUE(secretKept());
  EXPECT_EQ(ReadPdfPages(out).count, 1);
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::all, fs::perms(0600));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(beside)));
  fs::remove(beside);
  fs::remove(out);

  int reader = -1;
  const std::pair<const char*, std::function<void()>> plants[] = {
      {"a link to the account's file", [&] { fs::create_symlink(secret, out); }},
      {"a FIFO another account reads",
       [&] {
         ASSERT_EQ(mkfifo(out.c_str(), 0666), 0);
         reader = open(out.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         ASSERT_GE(reader, 0);
       }},
      {"a folder", [&] { fs::create_directory(out); }},
  };
  for (const auto& [what, plant] : plants) {
    SCOPED_TRACE(what);
    plantedSecret();
    plant();
    if (Start(dc, "title", out.c_str()) > 0) {
      ADD_FAILURE() << "the job started";
      StartPage(dc);
      DrawSample(dc);
      EndDoc(dc);
    }
    EXPECT_TRUE(secretKept());
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(out)));
    if (reader >= 0) {
      char buffer[64];
      EXPECT_LE(read(reader, buffer, sizeof buffer), 0) << "the FIFO's reader got the printout";
      close(reader);
      reader = -1;
    }
    fs::remove(out);
  }
  // No document is left behind beside the output.
  EXPECT_EQ(Files(), std::vector<std::string>{"secret.dat"});
}

TEST_F(PrintJobTest, EachPageStartsBlank) {
  HDC dc = PdfDC();
  ASSERT_GT(Start(dc, "pages"), 0);
  StartPage(dc);
  DrawSample(dc);
  EndPage(dc);
  StartPage(dc);
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  GrayPage first = RenderPage(dir / "pages.pdf", 1, 50), second = RenderPage(dir / "pages.pdf", 2, 50);
  ASSERT_FALSE(first.px.empty());
  ASSERT_FALSE(second.px.empty());
  EXPECT_GT(first.Ink(), 0u);
  EXPECT_EQ(second.Ink(), 0u);
}

// Outside a page the DC draws into a bitmap of the page, as print previews
// expect of a printer DC; nothing of it reaches the document.
TEST_F(PrintJobTest, DrawingOutsideAPageUsesTheBitmap) {
  HDC dc = PdfDC();
  DrawSample(dc);
  std::vector<std::uint32_t> px = PagePixels(dc);
  EXPECT_EQ(px.size(), static_cast<size_t>(GetDeviceCaps(dc, HORZRES)) * GetDeviceCaps(dc, VERTRES));
  EXPECT_NE(std::count(px.begin(), px.end(), 0xFFFFFFu), static_cast<long>(px.size()));
  ASSERT_GT(Start(dc, "outside"), 0);
  StartPage(dc);
  EndPage(dc);
  DrawSample(dc);  // between pages
  ASSERT_GT(EndDoc(dc), 0);
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  GrayPage page = RenderPage(dir / "outside.pdf", 1, 50);
  ASSERT_FALSE(page.px.empty());
  EXPECT_EQ(page.Ink(), 0u);
}

// Text stays text, lines and shapes stay paths (crisp at any scale); only
// the bitmap is an image.
TEST_F(PrintJobTest, PagesAreVectors) {
  HDC dc = PdfDC();
  ASSERT_GT(Start(dc, "vectors"), 0);
  StartPage(dc);
  DrawSample(dc);
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  fs::path pdf = dir / "vectors.pdf";
  EXPECT_EQ(CountOf(ReadFile(pdf), "/Subtype /Image"), 1u);
  if (HaveTool("pdftotext")) {
    EXPECT_NE(RunCommand("pdftotext '" + pdf.string() + "' -").find("Sample 123"), std::string::npos);
  }
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  // At the printer's resolution device pixel (x, y) is at the offsets.
  GrayPage g = RenderPage(pdf, 1, GetDeviceCaps(dc, LOGPIXELSX));
  ASSERT_FALSE(g.px.empty());
  int ox = GetDeviceCaps(dc, PHYSICALOFFSETX), oy = GetDeviceCaps(dc, PHYSICALOFFSETY);
  // The 6-pixel line along y = 300: six dark rows, white paper beside.
  int dark = 0;
  for (int y = 280; y < 320; ++y) dark += g.At(800 + ox, y + oy) < 128;
  EXPECT_EQ(dark, 6);
  EXPECT_EQ(g.At(800 + ox, 290 + oy), 255);
  EXPECT_LT(g.At(800 + ox, 300 + oy), 64);
  // The bitmap fills its rectangle: 64 pixels stretched four times.
  EXPECT_LT(g.At(228 + ox, 1028 + oy), 128);
  EXPECT_EQ(g.At(228 + ox, 1160 + oy), 255);
}

// Raster operations on a page that cannot be read back: over black and
// white paper they give what they give on a bitmap.
TEST_F(PrintJobTest, RasterOperationsOnAPage) {
  HDC dc = PdfDC();
  ASSERT_GT(Start(dc, "rops"), 0);
  StartPage(dc);
  HBITMAP white = GdiCreateSurfaceBitmap(8, 8, RGB(255, 255, 255));
  HBITMAP black = GdiCreateSurfaceBitmap(8, 8, RGB(0, 0, 0));
  HDC mem = CreateCompatibleDC(nullptr);
  struct Case {
    const char* name;
    std::function<void(int y)> draw;  // over the band from y to y + 100, x from 0 to 400
    bool left, right;                 // black afterwards over black (left) and white (right) paper
  };
  auto blt = [&](HBITMAP src, DWORD rop) {
    return [&, src, rop](int y) {
      SelectObject(mem, src);
      StretchBlt(dc, 100, y, 200, 100, mem, 0, 0, 8, 8, rop);
    };
  };
  std::vector<Case> cases = {
      {"nothing", [](int) {}, true, false},
      {"DSTINVERT", [&](int y) { PatBlt(dc, 100, y, 200, 100, DSTINVERT); }, false, true},
      {"SRCCOPY black", blt(black, SRCCOPY), true, true},
      {"SRCCOPY white", blt(white, SRCCOPY), false, false},
      {"SRCAND white", blt(white, SRCAND), true, false},
      {"SRCAND black", blt(black, SRCAND), true, true},
      {"SRCPAINT white", blt(white, SRCPAINT), false, false},
      {"SRCPAINT black", blt(black, SRCPAINT), true, false},
      {"SRCINVERT white", blt(white, SRCINVERT), false, true},
      {"NOTSRCCOPY white", blt(white, NOTSRCCOPY), true, true},
      {"R2_NOT fill",
       [&](int y) {
         int old = SetROP2(dc, R2_NOT);
         HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
         Rectangle(dc, 100, y, 301, y + 101);
         SelectObject(dc, op);
         SetROP2(dc, old);
       },
       false, true},
      {"focus rectangle twice",
       [&](int y) {
         RECT r{100, y, 300, y + 100};
         DrawFocusRect(dc, &r);
         DrawFocusRect(dc, &r);
       },
       true, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    int y = 100 + static_cast<int>(i) * 150;
    RECT paper{0, y, 200, y + 100};
    FillRect(dc, &paper, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    cases[i].draw(y);
  }
  DeleteDC(mem);
  DeleteObject(white);
  DeleteObject(black);
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  GrayPage g = RenderPage(dir / "rops.pdf", 1, GetDeviceCaps(dc, LOGPIXELSX));
  ASSERT_FALSE(g.px.empty());
  int ox = GetDeviceCaps(dc, PHYSICALOFFSETX), oy = GetDeviceCaps(dc, PHYSICALOFFSETY);
  for (size_t i = 0; i < cases.size(); ++i) {
    int y = 100 + static_cast<int>(i) * 150 + oy;
    for (int yy : {y, y + 50, y + 99}) {
      EXPECT_EQ(g.At(150 + ox, yy) < 128, cases[i].left) << cases[i].name << " at row " << yy - y;
      EXPECT_EQ(g.At(250 + ox, yy) < 128, cases[i].right) << cases[i].name << " at row " << yy - y;
    }
  }
}

// Clipping, hatched brushes and gradients on a page.
TEST_F(PrintJobTest, ClipsHatchesAndGradientsOnAPage) {
  HDC dc = PdfDC();
  ASSERT_GT(Start(dc, "fills"), 0);
  StartPage(dc);
  SaveDC(dc);
  IntersectClipRect(dc, 100, 100, 200, 200);
  RECT big{0, 0, 400, 400};
  FillRect(dc, &big, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RestoreDC(dc, -1);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  RECT hatched{500, 100, 600, 200};
  FillRect(dc, &hatched, hatch);
  DeleteObject(hatch);
  TRIVERTEX v[2] = {{100, 500, 0, 0, 0, 0}, {501, 600, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT gr{0, 1};
  EXPECT_TRUE(GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
  EndPage(dc);
  ASSERT_GT(EndDoc(dc), 0);
  if (!HaveTool("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
  GrayPage g = RenderPage(dir / "fills.pdf", 1, GetDeviceCaps(dc, LOGPIXELSX));
  ASSERT_FALSE(g.px.empty());
  int ox = GetDeviceCaps(dc, PHYSICALOFFSETX), oy = GetDeviceCaps(dc, PHYSICALOFFSETY);
  auto at = [&](int x, int y) { return g.At(x + ox, y + oy); };
  EXPECT_EQ(at(150, 150), 0);
  EXPECT_EQ(at(99, 150), 255);
  EXPECT_EQ(at(150, 200), 255);
  // Hatch lines every eight pixels, paper between them (seen at twice the
  // resolution: one-pixel columns of a tiled pattern may fall between the
  // pixels of a rendering at exactly the device's resolution).
  GrayPage fine = RenderPage(dir / "fills.pdf", 1, 2 * GetDeviceCaps(dc, LOGPIXELSX), 1000 + 2 * ox, 300 + 2 * oy, 200, 1);
  ASSERT_EQ(fine.px.size(), 200u);
  int dark = 0, paper = 0;
  for (int x = 0; x < 200; ++x) {
    dark += fine.At(x, 0) < 128;
    paper += fine.At(x, 0) > 100;
  }
  EXPECT_GT(dark, 12);
  EXPECT_GT(paper, 100);
  // The gradient runs from black to white.
  EXPECT_LT(at(105, 550), 16);
  EXPECT_NEAR(at(300, 550), 128, 12);
  EXPECT_GT(at(495, 550), 240);
  EXPECT_EQ(at(300, 610), 255);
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
  // At the printer's resolution too, with something on the page.
  GrayPage a = RenderPage(dir / "direct.pdf", 1, 300), b = RenderPage(dir / "replayed.pdf", 1, 300);
  ASSERT_FALSE(a.px.empty());
  EXPECT_GT(a.Ink(), 0u);
  ASSERT_EQ(a.px.size(), b.px.size());
  size_t differing = 0;
  for (size_t i = 0; i < a.px.size(); ++i) differing += a.px[i] != b.px[i];
  EXPECT_EQ(differing, 0u);
}

}  // namespace
