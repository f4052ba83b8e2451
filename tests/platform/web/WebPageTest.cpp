/*
 * Checks the layout and painting of web pages by feeding in small pieces of HTML and looking at
 * the boxes, links, fonts and pixels that come out. The fixture's Load() installs a picture
 * loader, sets the HTML and lays it out against a memory DC; the tests then find boxes by text or
 * kind and compare their rectangles. Many expected positions follow from a margin of 8 pixels on
 * either side of the layout width. The last test goes round Load() and puts randomly damaged pages
 * through setting, layout and painting.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "web/WebPage.h"

namespace {

std::string ReadFixture(const std::string& name) {
  std::ifstream f(std::string(QUILLA_TEST_DATA) + "/web/" + name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A 32-bit top-down bitmap selected into a memory DC.
class TSurface {
 public:
  TSurface(int w, int h) : W(w), H(h) {
    Dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = w;
    // A negative height makes row 0 the top one, so y counts downwards as in the layout's
    // rectangles.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biBitCount = 32;
    Bmp = CreateDIBSection(Dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits), nullptr, 0);
    Old = SelectObject(Dc, Bmp);
  }
  ~TSurface() {
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(Dc, Old);
    DeleteObject(Bmp);
    DeleteDC(Dc);
  }
  COLORREF Pixel(int x, int y) const { return GetPixel(Dc, x, y); }
  int W, H;
  HDC Dc;
  HBITMAP Bmp;
  HGDIOBJ Old;
  std::uint32_t* Bits = nullptr;
};

// A solid picture of a colour, as the loader hands it over.
HBITMAP SolidBitmap(int w, int h, COLORREF c) {
  // The pixels are 0xAARRGGBB while a COLORREF keeps red in its lowest byte, so the channels are
  // put together anew: RGB(255, 0, 0), which is 0x0000FF, becomes 0xFFFF0000.
  std::vector<std::uint32_t> px(static_cast<size_t>(w * h), 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  return CreateBitmap(w, h, 1, 32, px.data());
}

class WebPageTest : public ::testing::Test {
 protected:
  TSurface S{400, 600};
  TWebPage Page;
  std::vector<std::string> Requested;

  // The loader is installed before the HTML goes in, so it is there whichever step asks for a
  // picture. It notes the URL and succeeds if that contains "red", with a red picture of 30 by 20;
  // other names act as missing files. Requested is not emptied between calls.
  void Load(const std::string& html, int width = 400, const std::string& base = "/site/pages/index.html") {
    Page.SetImageLoader([this](const String& url, HBITMAP& bmp, int& w, int& h) {
      Requested.push_back(url);
      if (url.find("red") == std::string::npos) return false;
      w = 30;
      h = 20;
      bmp = SolidBitmap(w, h, RGB(255, 0, 0));
      return true;
    });
    Page.SetHtml(html, base);
    Page.Layout(S.Dc, width);
  }
  // Matches any part of a box's text and gives the first hit in list order, so a short needle must
  // not occur in an earlier box: in the table test "a" is also in "after", which comes later. The
  // result is null when nothing matches.
  const TWebBox* Text(const std::string& needle) const {
    for (const TWebBox& b : Page.Boxes())
      if (b.Kind == TWebBox::bkText && b.Text.find(needle) != std::string::npos) return &b;
    return nullptr;
  }
  std::vector<const TWebBox*> Kind(TWebBox::TKind k) const {
    std::vector<const TWebBox*> out;
    for (const TWebBox& b : Page.Boxes())
      if (b.Kind == k) out.push_back(&b);
    return out;
  }
};

TEST_F(WebPageTest, HeadingsAreLargerAndBlocksStack) {
  Load("<h1>Big</h1><p>small</p><h3>Mid</h3>");
  const TWebBox* big = Text("Big");
  const TWebBox* small = Text("small");
  const TWebBox* mid = Text("Mid");
  ASSERT_TRUE(big && small && mid);
  EXPECT_GT(big->Rect.bottom - big->Rect.top, mid->Rect.bottom - mid->Rect.top);
  EXPECT_GT(mid->Rect.bottom - mid->Rect.top, small->Rect.bottom - small->Rect.top);
  EXPECT_TRUE(Page.Fonts()[static_cast<size_t>(big->Font)].Bold);
  EXPECT_LT(big->Rect.bottom, small->Rect.top);
  EXPECT_LT(small->Rect.bottom, mid->Rect.top);
  EXPECT_GE(Page.ContentHeight(), mid->Rect.bottom);
}

TEST_F(WebPageTest, TableCellsLineUpInColumns) {
  Load("<table border=1 cellpadding=3><tr><td>a</td><td>bb</td></tr><tr><td>ccccccccc</td><td>d</td></tr></table>"
       "<p>after</p>");
  const TWebBox *a = Text("a"), *bb = Text("bb"), *c = Text("ccccccccc"), *d = Text("d");
  ASSERT_TRUE(a && bb && c && d);
  EXPECT_EQ(a->Rect.left, c->Rect.left);
  EXPECT_EQ(bb->Rect.left, d->Rect.left);
  EXPECT_GT(bb->Rect.left, c->Rect.right);  // the column is as wide as its widest cell
  EXPECT_EQ(a->Rect.top, bb->Rect.top);
  EXPECT_GT(c->Rect.top, a->Rect.bottom);
  EXPECT_EQ(Kind(TWebBox::bkFrame).size(), 5u);  // four cells and the table
  EXPECT_GT(Text("after")->Rect.top, c->Rect.bottom);
}

TEST_F(WebPageTest, LinksInTablesAreRecordedOnce) {
  Load("<table><tr><td><a href=a.html>a</a></td><td><table><tr><td><a href=b.html>b</a></td></tr></table></td></tr>"
       "</table>");
  // One entry per anchor, the nested table's included, however often a cell is laid out.
  ASSERT_EQ(Page.Links().size(), 2u);
  const TWebBox* b = Text("b");
  ASSERT_TRUE(b);
  // b.html takes the place of the last part of the base path, /site/pages/index.html.
  EXPECT_EQ(Page.Links()[static_cast<size_t>(b->Link)].Url, "/site/pages/b.html");
}

TEST_F(WebPageTest, PercentTablesFillTheWidthAndCellsKeepTheirColours) {
  Load("<table width=100% cellspacing=0><tr><td bgcolor=#00ff00>x</td><td>y</td></tr></table>", 300);
  auto fills = Kind(TWebBox::bkFill);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0]->Color, RGB(0, 255, 0));
  // Content starts at the margin of 8; the limit on the right, 292, is 300 - 8.
  EXPECT_EQ(fills[0]->Rect.left, 8);
  const TWebBox* y = Text("y");
  ASSERT_TRUE(y);
  EXPECT_GT(y->Rect.left, 100);  // columns share the whole width
  EXPECT_LE(y->Rect.right, 292);
}

TEST_F(WebPageTest, MixedChineseAndLatinTextWrapsWithinTheWidth) {
  std::string para = "<p>";
  for (int i = 0; i < 6; ++i) para += "欢迎使用Zelto餐饮管理系统，请在营业结束后升级 version 3.6 ";
  Load(para + "</p>", 200);
  int lines = 0, lastTop = -1;
  for (const TWebBox& b : Page.Boxes()) {
    if (b.Kind != TWebBox::bkText) continue;
    // The layout width of 200 less the margin of 8.
    EXPECT_LE(b.Rect.right, 192) << b.Text;
    EXPECT_GE(b.Rect.left, 8);
    // Boxes of one line share a top, so a changed top counts as a new line.
    if (b.Rect.top != lastTop) ++lines;
    lastTop = b.Rect.top;
    // A Chinese comma never starts a line.
    EXPECT_NE(b.Text.rfind("，", 0), 0u) << b.Text;
  }
  EXPECT_GT(lines, 5);
  // Latin words are kept whole.
  int whole = 0;
  for (const TWebBox& b : Page.Boxes())
    if (b.Text.find("Zelto") != std::string::npos) ++whole;
  // Six repeats must give six boxes with the whole name: a name split over two boxes would be
  // found in neither and lower the count.
  EXPECT_EQ(whole, 6);
}

TEST_F(WebPageTest, AWordWiderThanTheLineIsCutRatherThanLost) {
  Load("<p>" + std::string(300, 'W') + "</p>", 120);
  std::string all;
  // The pieces joined together must give all 300 letters back, so neither a dropped nor a doubled
  // one goes unnoticed.
  for (const TWebBox& b : Page.Boxes()) {
    EXPECT_LE(b.Rect.right, 112);
    all += b.Text;
  }
  EXPECT_EQ(all, std::string(300, 'W'));
}

TEST_F(WebPageTest, AlignmentColoursAndLinks) {
  Load("<center>mid</center><p align=right>end</p>"
       "<p><font color=red>red</font> <span style=\"color:#00ff00; font-weight:bold\">green</span> "
       "<a href=\"../other.html\" target=_blank>go</a></p>");
  const TWebBox* mid = Text("mid");
  ASSERT_TRUE(mid);
  // The middle of the usable width is (8 + 392) / 2 = 200, and the right edge for the next check
  // is 400 - 8 = 392.
  EXPECT_NEAR((mid->Rect.left + mid->Rect.right) / 2, 200, 2);
  EXPECT_NEAR(Text("end")->Rect.right, 392, 1);
  EXPECT_EQ(Text("red")->Color, RGB(255, 0, 0));
  const TWebBox* green = Text("green");
  EXPECT_EQ(green->Color, RGB(0, 255, 0));
  EXPECT_TRUE(Page.Fonts()[static_cast<size_t>(green->Font)].Bold);
  const TWebBox* go = Text("go");
  ASSERT_TRUE(go);
  EXPECT_EQ(go->Color, RGB(0, 0, 238));
  EXPECT_TRUE(Page.Fonts()[static_cast<size_t>(go->Font)].Underline);
  int link = Page.LinkAt((go->Rect.left + go->Rect.right) / 2, (go->Rect.top + go->Rect.bottom) / 2);
  ASSERT_GE(link, 0);
  // The "../" climbs from /site/pages/ to /site/.
  EXPECT_EQ(Page.Links()[static_cast<size_t>(link)].Url, "/site/other.html");
  EXPECT_EQ(Page.Links()[static_cast<size_t>(link)].Target, "_blank");
  // A point 30 pixels to the left is off the link's box, and -1 means that no link is there.
  EXPECT_EQ(Page.LinkAt(go->Rect.left - 30, go->Rect.top + 2), -1);
}

TEST_F(WebPageTest, PicturesTakeTheirSizeAndMissingOnesFallBack) {
  Load("<p>a<img src=\"img/red.bmp\">b<img src=red.bmp width=60>"
       "<img src=gone.bmp alt=\"no picture\"><img src=gone2.bmp width=10 height=12><img src=gone3.bmp></p>");
  auto images = Kind(TWebBox::bkImage);
  // Three of the five pictures leave an image box: the two red ones and gone2.bmp, which has a
  // size. gone.bmp leaves its alt text instead, and gone3.bmp has neither, so it adds no image
  // box.
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0]->Rect.right - images[0]->Rect.left, 30);
  EXPECT_EQ(images[0]->Rect.bottom - images[0]->Rect.top, 20);
  EXPECT_EQ(images[1]->Rect.right - images[1]->Rect.left, 60);  // height follows the width
  // The picture is 30 by 20, so a width of 60 gives a height of 20 * 60 / 30 = 40.
  EXPECT_EQ(images[1]->Rect.bottom - images[1]->Rect.top, 40);
  EXPECT_EQ(images[2]->Image, -1);  // a missing picture with a size keeps its place
  EXPECT_EQ(images[2]->Rect.right - images[2]->Rect.left, 10);
  EXPECT_TRUE(Text("no picture"));
  // The loader is asked for the address resolved against the page's base, not for the src as
  // written.
  EXPECT_EQ(Requested.front(), "/site/pages/img/red.bmp");
  // Text sits on the line's baseline, level with the picture's bottom.
  EXPECT_LE(Text("a")->Rect.top, images[0]->Rect.bottom);
}

TEST_F(WebPageTest, PreformattedTextKeepsSpacesAndLines) {
  Load("<pre>a   b\n\tc\n\nd</pre>");
  const TWebBox* ab = Text("a   b");
  // A tab at the start of a line runs to column 8, so it becomes eight spaces.
  const TWebBox* c = Text("        c");
  const TWebBox* d = Text("d");
  ASSERT_TRUE(ab && c && d);
  EXPECT_LT(ab->Rect.top, c->Rect.top);
  EXPECT_GT(d->Rect.top - c->Rect.top, (c->Rect.bottom - c->Rect.top) * 3 / 2);  // the empty line
}

TEST_F(WebPageTest, ListsHaveMarkers) {
  Load("<ul><li>one</li><li>two</li></ul><ol start=3><li>three<li>four</ol>");
  // The UTF-8 bytes of the bullet, U+2022.
  EXPECT_TRUE(Text("\xE2\x80\xA2"));
  EXPECT_TRUE(Text("3."));
  // The list starts at 3, so its second item is number 4, even though the first item has no
  // closing tag. The marker has to end before the item's text begins.
  const TWebBox* four = Text("4.");
  ASSERT_TRUE(four);
  EXPECT_LT(four->Rect.right, Text("four")->Rect.left);
}

TEST_F(WebPageTest, PaintsBackgroundTextAndPictures) {
  Load("<body bgcolor=#FFFFF0><p><img src=red.bmp> text</p><hr></body>");
  EXPECT_EQ(Page.Background(), RGB(255, 255, 240));
  RECT all{0, 0, S.W, S.H};
  HBRUSH br = CreateSolidBrush(Page.Background());
  // The surface gets the page's colour before Paint(), so the dark pixels counted below can come
  // from the drawing alone.
  FillRect(S.Dc, &all, br);
  DeleteObject(br);
  Page.Paint(S.Dc, 0, 0, TRect{0, 0, S.W, S.H});
  const TWebBox* img = Kind(TWebBox::bkImage).at(0);
  EXPECT_EQ(S.Pixel(img->Rect.left + 5, img->Rect.top + 5), RGB(255, 0, 0));
  const TWebBox* text = Text("text");
  // The background's red is 255, so a red value below 100 belongs to the stroke of a letter. More
  // than 10 such pixels show that the text was drawn and not just measured.
  int dark = 0;
  for (int y = text->Rect.top; y < text->Rect.bottom; ++y)
    for (int x = text->Rect.left; x < text->Rect.right; ++x)
      if (GetRValue(S.Pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 10);
  // Painting with an offset (scrolled) moves everything up.
  FillRect(S.Dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // The rectangle is in page coordinates: at an offset of -10 the page rows from 10 to S.H + 10
  // fall on the surface. A pixel 5 rows inside the picture is then at top + 5 - 10 = top - 5.
  Page.Paint(S.Dc, 0, -10, TRect{0, 10, S.W, S.H + 10});
  EXPECT_EQ(S.Pixel(img->Rect.left + 5, img->Rect.top - 5), RGB(255, 0, 0));
}

TEST_F(WebPageTest, TheSamplePageLaysOut) {
  Load(ReadFixture("news.html"), 360, std::string(QUILLA_TEST_DATA) + "/web/news.html");
  EXPECT_EQ(Page.Title(), "Zelto软件 产品消息 SS3600105");
  EXPECT_TRUE(Text("产品消息"));
  EXPECT_TRUE(Text("下一页"));
  EXPECT_EQ(Page.Links().size(), 2u);
  EXPECT_FALSE(Text("font-family"));  // style sheets are not shown
}

// Damaged pages: pieces cut, repeated, swapped, and junk put in. Whatever
// comes out is laid out and painted without crashing.
TEST_F(WebPageTest, DamagedPagesNeverCrash) {
  const std::string page = ReadFixture("news.html");
  ASSERT_FALSE(page.empty());
  const char* junk[] = {"<",       ">",        "</td>",    "<table>", "<tr>",         "&#",      "&",
                        "<img src", "\"",       "<!--",     "<pre>",  "<script>",     "</table>", "<td colspan=999999>",
                        "\xE4\xB8", "<b><i><u>", "</html>", "<li>",   "<br><br><br>", "&#x110000;"};
  // The fixed seed gives the same damage on each run, so a failing round can be repeated.
  std::mt19937 rng(12345);
  for (int round = 0; round < 150; ++round) {
    std::string s = page;
    int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      // The size itself is a possible result, so an edit can also land at the very end.
      size_t at = rng() % (s.size() + 1);
      switch (rng() % 5) {
        case 0: s.erase(at, rng() % 40); break;
        case 1: s.insert(at, junk[rng() % (sizeof junk / sizeof *junk)]); break;
        case 2: s.insert(at, s.substr(rng() % s.size(), rng() % 200)); break;
        // A single attribute of 20000 characters or more tries very long tokens.
        case 3: s.insert(at, "<p title=\"" + std::string(20000 + rng() % 1000, 'x') + "\">"); break;
        case 4:
          // A random byte can break a UTF-8 sequence apart.
          if (!s.empty()) s[at % s.size()] = static_cast<char>(rng() % 256);
          break;
      }
    }
    // The same page object takes all 150 rounds, so state left over from one damaged page would
    // meet the next. Load() is not used, hence no picture loader is installed.
    Page.SetHtml(s, "/site/news.html");
    // Widths run from 1 to 400. At 16 or less the two margins leave no room for content, and still
    // no box may turn inside out.
    Page.Layout(S.Dc, 1 + static_cast<int>(rng() % 400));
    Page.Paint(S.Dc, 0, 0, TRect{0, 0, S.W, S.H});
    for (const TWebBox& b : Page.Boxes()) {
      ASSERT_LE(b.Rect.left, b.Rect.right);
      ASSERT_LE(b.Rect.top, b.Rect.bottom);
    }
  }
  // Pathological shapes.
  for (const std::string& s : {std::string(100000, '<'), std::string(50000, '&'),
                               std::string("<table>") + std::string(3000, 'x') + "<td>" + std::string(2000, '<') + "tr>",
                               [] {
                                 std::string t;
                                 // Forty tables, each in the cell of the one before and none of
                                 // them closed, try deep nesting.
                                 for (int i = 0; i < 40; ++i) t += "<table><tr><td>";
                                 return t + "deep";
                               }()}) {
    Page.SetHtml(s, "");
    Page.Layout(S.Dc, 300);
    Page.Paint(S.Dc, 0, 0, TRect{0, 0, S.W, S.H});
  }
}

}  // namespace
