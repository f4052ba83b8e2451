/*
 * Checks the print system's free functions with no print server in reach: which printers they
 * list, what a device context made from a name and a DEVMODE measures, and how a job title or the
 * environment becomes a file name or folder. The fixture tests start from a fresh folder with the
 * PDF printer on, and switch it off themselves where they need a system without printers. The last
 * two tests use no fixture, so they set up what they need in the process environment directly.
 */
#include <gtest/gtest.h>

#include "print/PrintSystem.h"
#include "PrintTestUtil.h"

using printtest::PrintFolderTest;

namespace {

using PrinterListTest = PrintFolderTest;

TEST_F(PrinterListTest, WithoutPrintServerOnlyThePdfPrinterIsListed) {
  std::vector<TPrintDeviceInfo> list = PrintListPrinters();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, "PDF");
  EXPECT_EQ(list[0].Kind, TPrinterKind::Pdf);
  EXPECT_TRUE(list[0].IsDefault);
  EXPECT_EQ(list[0].Port, dir.string());
  EXPECT_EQ(PrintPrinterNames(), std::vector<String>{"PDF"});
  EXPECT_EQ(PrintDefaultPrinter(), "PDF");

  std::vector<TPaperInfo> papers = PrintPaperSizes("pdf");  // names match without case
  ASSERT_FALSE(papers.empty());
  // DefaultPaper is an index into the paper list, not a DMPAPER number, so the list must not be
  // empty here.
  EXPECT_EQ(papers[list[0].DefaultPaper].Id, DMPAPER_A4);
  EXPECT_TRUE(PrintPaperSizes("No such printer").empty());
}

TEST_F(PrinterListTest, DisablingThePdfPrinterLeavesNoPrinter) {
  PrintSetPdfPrinterEnabled(false);
  EXPECT_TRUE(PrintListPrinters().empty());
  EXPECT_EQ(PrintDefaultPrinter(), "");
  // A printer asked for by name gives no DC once it is gone, while the empty name in the next test
  // still gets one to measure with.
  EXPECT_EQ(PrintCreateDC("PDF", nullptr), nullptr);
}

// With no printer, a DC for the default printer measures with the fixed
// geometry that page layout and preview rely on, and cannot print.
TEST_F(PrinterListTest, NoPrinterGeometry) {
  PrintSetPdfPrinterEnabled(false);
  HDC dc = PrintCreateDC("", nullptr);
  ASSERT_NE(dc, nullptr);
  // The figures depend on each other: 130 + 4676 + 130 = 4936 across, 150 + 6744 + 150 = 7044
  // down, and 4676 / 600 * 25.4 gives 198 mm.
  const std::pair<int, int> caps[] = {
      {HORZRES, 4676},        {VERTRES, 6744},         {PHYSICALOFFSETX, 130}, {PHYSICALOFFSETY, 150},
      {PHYSICALWIDTH, 4936},  {PHYSICALHEIGHT, 7044},  {LOGPIXELSX, 600},      {LOGPIXELSY, 600},
      {HORZSIZE, 198},        {VERTSIZE, 285},         {TECHNOLOGY, DT_RASPRINTER},
  };
  for (auto [index, value] : caps) EXPECT_EQ(GetDeviceCaps(dc, index), value) << "capability " << index;
  EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB, 0);
  DOCINFO di;
  di.lpszDocName = "x";
  EXPECT_EQ(StartDoc(dc, &di), SP_ERROR);
  EXPECT_TRUE(PrintDeleteDC(dc));
  EXPECT_FALSE(PrintDeleteDC(dc));
}

TEST_F(PrinterListTest, PdfPrinterGeometryFollowsPaperAndOrientation) {
  TPrintDeviceInfo pdf;
  ASSERT_TRUE(PrintFindPrinter("PDF", &pdf));
  struct Case {
    short paper;
    short orientation;
    int width, height;  // printable pixels at 300 dpi
  } cases[] = {
      {DMPAPER_A4, DMORIENT_PORTRAIT, 2480, 3508},
      {DMPAPER_A4, DMORIENT_LANDSCAPE, 3508, 2480},
      {DMPAPER_LETTER, DMORIENT_PORTRAIT, 2550, 3300},
      {DMPAPER_A5, DMORIENT_PORTRAIT, 1748, 2480},
  };
  // Pixels are the paper size at 300 dpi, rounded: A4 is 210 mm wide, 210 / 25.4 * 300 = 2480. The
  // printable and physical widths are equal because this printer has no side margins.
  for (const Case& c : cases) {
    DEVMODE dm = PrintDefaultMode(pdf);
    dm.dmPaperSize = c.paper;
    dm.dmOrientation = c.orientation;
    HDC dc = PrintCreateDC("PDF", &dm);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width) << c.paper << "/" << c.orientation;
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height) << c.paper << "/" << c.orientation;
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.width);
    PrintDeleteDC(dc);
  }
  // A size of the caller's own, in tenths of a millimetre.
  DEVMODE dm;
  // The two flags mark width and length as given, with no paper number: 80 mm becomes 945 pixels
  // and 127 mm becomes 1500.
  dm.dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH;
  dm.dmPaperWidth = 800;
  dm.dmPaperLength = 1270;
  HDC dc = PrintCreateDC("PDF", &dm);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 945);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1500);
  PrintDeleteDC(dc);
}

TEST(PrintSafeFileName, MakesTitlesFitForFileNames) {
  // Forbidden characters and control characters each become an underscore, dots and spaces at the
  // ends are dropped, and a title with nothing left becomes "Document". Dots inside stay, as in
  // the last case.
  const std::pair<String, String> cases[] = {
      {"Daily sales", "Daily sales"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"  ..report..  ", "report"},
      {"", "Document"},
      {"...", "Document"},
      {"line\nbreak\ttab", "line_break_tab"},
      {"营业日报", "营业日报"},
      {"../../etc/passwd", "_.._etc_passwd"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(PrintSafeFileName(in), out) << in;
  // Long titles are cut at a character boundary.
  String longTitle;
  // This makes 180 bytes; at most 33 whole characters, 99 bytes, fit into the limit of 100.
  for (int i = 0; i < 60; ++i) longTitle += "表";  // 3 bytes each
  String cut = PrintSafeFileName(longTitle);
  EXPECT_LE(cut.size(), 100u);
  EXPECT_EQ(cut.size() % 3, 0u);
}

TEST(PrintPdfFolder, FollowsTheEnvironmentAndCreatesTheFolder) {
  std::filesystem::path d = std::filesystem::path(QUILLA_TEST_TMP) / "folder-env" / "nested";
  std::filesystem::remove_all(d.parent_path());
  setenv("QUILLA_PRINT_DIR", d.c_str(), 1);
  EXPECT_EQ(PrintPdfFolder(), d.string());
  EXPECT_TRUE(std::filesystem::is_directory(d));

  // Without the override: the documents folder named in the user-dirs file.
  std::filesystem::path home = std::filesystem::path(QUILLA_TEST_TMP) / "home";
  std::filesystem::create_directories(home / ".config");
  std::ofstream(home / ".config" / "user-dirs.dirs") << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
  const char* oldHome = std::getenv("HOME");
  // Copied, because the pointer from getenv may no longer hold the old value once setenv changes
  // HOME.
  std::string savedHome = oldHome ? oldHome : "";
  unsetenv("QUILLA_PRINT_DIR");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(PrintPdfFolder(), (home / "Docs").string());
  // The folder is worked out again at each call, so removing the file shows the fallback under
  // HOME at once.
  std::filesystem::remove(home / ".config" / "user-dirs.dirs");
  EXPECT_EQ(PrintPdfFolder(), (home / "Documents").string());
  setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
