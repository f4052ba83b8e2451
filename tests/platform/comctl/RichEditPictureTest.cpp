// A picture of the rich edit, month calendar and date picker on one window,
// saved for a person to look at; the test checks that each control drew
// something of its own.
#include <gtest/gtest.h>

#include <cstring>

#include "RichCalTestUtil.h"
#include "comctl/DateTimePickApi.h"
#include "comctl/RichEditApi.h"

namespace {

TEST(RichCalPicture, ControlsDrawHeadless) {
  HWND host = MakeHost(560, 300);
  HWND re = CreateWindowEx(WS_EX_CLIENTEDGE, RICHEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL,
                           10, 10, 280, 200, host, nullptr, nullptr, nullptr);
  SetWindowText(re, "备忘 Notes\r\nBold red words and italic ones.\r\nCentred line\r\n\tTabbed text");
  // Positions count a paragraph break as one character, so 0 to 8 is "备忘 Notes", its break sits at
  // 8 and the second paragraph starts at 9.
  CHARRANGE cr{0, 8};
  SendMessage(re, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  CHARFORMAT2 cf;
  cf.dwMask = CFM_BOLD | CFM_SIZE | CFM_COLOR;
  cf.dwEffects = CFE_BOLD;
  // Heights are in twips, twenty to a point, so 360 asks for 18 point text.
  cf.yHeight = 360;
  cf.crTextColor = RGB(200, 0, 0);
  SendMessage(re, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  cr = {9, 18};
  SendMessage(re, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  SendMessage(re, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  cr = {30, 40};
  SendMessage(re, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  CHARFORMAT it;
  it.dwMask = CFM_ITALIC | CFM_UNDERLINE;
  it.dwEffects = CFE_ITALIC | CFE_UNDERLINE;
  SendMessage(re, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&it));
  // Alignment belongs to a whole paragraph, so a bare caret is enough: 45 falls inside "Centred
  // line", which runs from 41 to 53.
  cr = {45, 45};
  SendMessage(re, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  PARAFORMAT pf;
  pf.dwMask = PFM_ALIGNMENT;
  pf.wAlignment = PFA_CENTER;
  SendMessage(re, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));

  HWND cal = CreateWindowEx(0, MONTHCAL_CLASS, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 300, 10, 240, 200, host,
                            nullptr, nullptr, nullptr);
  SYSTEMTIME day;
  // A fixed day, used both as today and as the selection, keeps the calendar's picture from
  // changing with the date of the run.
  day.wYear = 2026, day.wMonth = 12, day.wDay = 12;
  SendMessage(cal, MCM_SETTODAY, 0, reinterpret_cast<LPARAM>(&day));
  SendMessage(cal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&day));
  HWND dtp = CreateWindowEx(WS_EX_CLIENTEDGE, DATETIMEPICK_CLASS, "", WS_CHILD | WS_VISIBLE | DTS_SHOWNONE, 10, 230,
                            160, 24, host, nullptr, nullptr, nullptr);
  SendMessage(dtp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
  HWND tp = CreateWindowEx(WS_EX_CLIENTEDGE, DATETIMEPICK_CLASS, "", WS_CHILD | WS_VISIBLE | DTS_TIMEFORMAT, 190, 230,
                           120, 24, host, nullptr, nullptr, nullptr);
  SendMessage(tp, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>("HH:mm:ss"));
  // The time picker reuses the struct, date fields included; its format string shows the time
  // alone, as 09:41:05.
  day.wHour = 9, day.wMinute = 41, day.wSecond = 5;
  SendMessage(tp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
  Pump();
  ComposeScreen();

  String path = QUILLA_TEST_TMP "/richcal.png";
  ASSERT_TRUE(SaveWindowPng(host, path));
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(LoadPngPixels(path, &px, &w, &h));
  // The rectangles below are in host coordinates and the width is also the row stride, so a
  // picture of another width would put them on the wrong pixels.
  ASSERT_EQ(w, 560);
  // Counts the pixels of a rectangle that satisfy a predicate, right and bottom edges excluded. A
  // pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
  auto count = [&](RECT r, auto pred) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        std::uint32_t v = px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
        if (pred((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF)) ++n;
      }
    return n;
  };
  auto red = [](unsigned r, unsigned g, unsigned b) { return r > 150 && g < 80 && b < 80; };
  // The title's full red, 200 + 0 + 0, is not below 200, so solid red text is not counted as dark.
  auto dark = [](unsigned r, unsigned g, unsigned b) { return r + g + b < 200; };
  // The control spans 10 to 290 across; starting at 12 and stopping at 288 leaves out its two
  // outermost pixels on either side, where the sunken edge is drawn.
  EXPECT_GT(count({12, 12, 288, 60}, red), 30) << "the bold red title";
  EXPECT_GT(count({12, 60, 288, 200}, dark), 100) << "the body text";
  EXPECT_GT(count({300, 10, 540, 210}, dark), 200) << "the calendar's days";
  EXPECT_GT(count({10, 230, 170, 254}, dark), 40) << "the date";
  EXPECT_GT(count({190, 230, 310, 254}, dark), 30) << "the time";
  DestroyAll();
}

}  // namespace
