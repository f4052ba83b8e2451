// The library's shared helpers: text pieces and the tokenizer, accelerator
// stripping, the dotted line, text rotation and colour splitting.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "tree/fcCanvas.h"
#include "tree/fcCollection.h"
#include "tree/fcCommon.h"
#include "tree/fcText.h"
#include "vcl/Forms.h"

namespace {

const String CRLF = "\r\n";

TEST(FcCommon, PiecesOfAText) {
  struct Case {
    String text, separator;
    int count;
    std::vector<String> pieces;
  } cases[] = {
      {"", CRLF, 0, {}},
      {"ab", CRLF, 1, {"ab"}},
      {"a\r\nb", CRLF, 2, {"a", "b"}},
      {"aaa", "aa", 3, {}},  // overlapping occurrences count separately
      {"x\r\n", CRLF, 2, {"x", ""}},
      {"一\r\n二\r\n三", CRLF, 3, {"一", "二", "三"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PieceCount(c.text, c.separator), c.count);
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      String piece;
      PieceAt(c.text, c.separator, static_cast<int>(i), piece);
      EXPECT_EQ(piece, c.pieces[i]);
    }
    String beyond = "junk";
    PieceAt(c.text, c.separator, c.count, beyond);
    EXPECT_EQ(beyond, "");
  }
  EXPECT_EQ(FindFrom("b", "abcb", 3), 4);
  EXPECT_EQ(FindFrom("", "abc", 1), 0);
  EXPECT_EQ(FindOccurrence("b", "abcb", 1), 4);
  EXPECT_EQ(FindOccurrence("b", "abcb", 2), 0);
  EXPECT_EQ(FindOccurrence("b", "abcb", -1), 0);
  String r;
  CopyBetween("abcdef", 2, 4, r);
  EXPECT_EQ(r, "bc");
  CopyBetween("abcdef", 3, 0, r);
  EXPECT_EQ(r, "cdef");
}

TEST(FcCommon, ReplaceAndAccelerators) {
  String r;
  ReplaceAll("aaa", "a", "aa", r);
  EXPECT_EQ(r, "aaaaaa");
  StripAccelerators("&File && Edit", r);
  EXPECT_EQ(r, "File & Edit");
  StripAccelerators("&&&x", r);
  EXPECT_EQ(r, "&x");
}

TEST(FcCommon, NextTokenSplitsWordsAndBlanks) {
  TfcCharSet blanks = fcCharSet("\t ");
  struct Step {
    String token;
    int position;
  };
  struct Case {
    String text;
    int options;
    std::vector<Step> steps;
  } cases[] = {
      // A one-character word swallows the blank after it.
      {"a b", 0, {{"a", 3}, {"b", 5}}},
      // A longer word leaves the blank for the next call.
      {"ab c", 0, {{"ab", 3}, {" ", 4}, {"c", 6}}},
      {"  ab", fcTokenSkipBlanks, {{"ab", 5}}},
      {"\"a b\" c", fcTokenQuoted, {{"\"a b\"", 6}}},
      {"\"a b\" c", fcTokenQuoted | fcTokenStripQuotes, {{"a b", 6}}},
      {"\"open", fcTokenQuoted, {{"\"open", 6}}},  // no closing quote: to the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int pos = 1;
    for (const Step& s : c.steps) {
      String token;
      NextToken(c.text, pos, c.options, token, blanks);
      EXPECT_EQ(token, s.token);
      EXPECT_EQ(pos, s.position);
    }
  }
  int pos = 9;
  String token = "x";
  NextToken("abc", pos, 0, token, blanks);
  EXPECT_EQ(token, "");
}

TEST(FcCommon, RotationIsNormalised) {
  TfcText text;
  for (auto [in, out] : std::vector<std::pair<int, int>>{{-90, 270}, {450, 90}, {-360, 360}, {0, 0}, {359, 359}}) {
    text.SetRotation(in);
    EXPECT_EQ(text.Rotation(), out) << in;
  }
}

TEST(FcCommon, ColoursAndImageListColours) {
  BYTE b3, b2, b1, b0;
  SplitColorBytes(static_cast<TColor>(0x00123456), b3, b2, b1, b0);
  EXPECT_EQ(b3, 0);
  EXPECT_EQ(b2, 0x12);
  EXPECT_EQ(b1, 0x34);
  EXPECT_EQ(b0, 0x56);
  EXPECT_EQ(ImageListColor(clNone), 0xFFFFFFFFu);
  EXPECT_EQ(ImageListColor(clDefault), 0xFF000000u);
  EXPECT_EQ(ImageListColor(clRed), 0x000000FFu);
}

// The effects of a text, by the colours they leave on a white bitmap.
TEST(FcText, EffectsByTheirColours) {
  InitApplication();
  struct Counter : TObject {
    bool enabled = true;
    bool IsEnabled() { return enabled; }
  } answer;
  struct Case {
    const char* what;
    bool enabled;
    std::function<void(TfcText&)> set;
    std::vector<TColor> present;
    std::vector<TColor> absent;
  } cases[] = {
      {"plain", true, [](TfcText&) {}, {clBlack}, {clRed}},
      // Disabled: the highlight copy down and right, the text in the shadow colour.
      {"disabled", false, [](TfcText&) {}, {clBtnShadow, clWhite}, {clBlack}},
      {"shadow", true, [](TfcText& t) {
         t.Shadow()->SetEnabled(true);
         t.Shadow()->SetXOffset(3);
         t.Shadow()->SetYOffset(3);
         t.Shadow()->SetColor(clRed);
       }, {clBlack, clRed}, {}},
      {"outline", true, [](TfcText& t) {
         t.SetStyle(fclsOutline);
         t.SetOutlineColor(clRed);
       }, {clRed, clBlack}, {}},
      {"raised", true, [](TfcText& t) {
         t.SetStyle(fclsRaised);
         t.SetHighlightColor(clRed);
         t.SetShadeColor(clBlue);
       }, {clRed, clBlue, clBlack}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap bmp;
    bmp.SetWidth(120);
    bmp.SetHeight(40);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(TRect{0, 0, 120, 40});
    TFont font;
    font.SetHeight(-20);
    font.SetColor(clBlack);
    font.SetStyle(TFontStyles{fsBold});
    answer.enabled = c.enabled;
    TfcText text(MakeTextCallbacks(nullptr, nullptr, TfcIsEnabledEvent(&answer, &Counter::IsEnabled)), &font,
                 bmp.Canvas());
    c.set(text);
    text.SetText("MW");
    text.SetBounds(TRect{5, 5, 115, 38});
    text.Draw();
    auto count = [&](TColor colour) {
      COLORREF want = ColorToRGB(colour);
      int n = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
          COLORREF p = ColorToRGB(bmp.Canvas()->Pixels(x, y));
          int d = std::abs(GetRValue(p) - GetRValue(want)) + std::abs(GetGValue(p) - GetGValue(want)) +
                  std::abs(GetBValue(p) - GetBValue(want));
          n += d < 30;
        }
      return n;
    };
    for (TColor colour : c.present) EXPECT_GT(count(colour), 5) << std::hex << colour;
    for (TColor colour : c.absent) EXPECT_EQ(count(colour), 0) << std::hex << colour;
  }
}

// A collection owns its display: freed once, with the collection.
TEST(FcCollection, DisplayIsFreedWithTheCollection) {
  InitApplication();
  static int freed = 0;
  struct Display : TControl {
    using TControl::TControl;
    int updates = 0;
    void Update() override { ++updates; }
    ~Display() override { ++freed; }
  };
  freed = 0;
  auto* list = new TfcCollection(classid(TfcCollectionItem));
  auto* display = new Display(nullptr);
  list->SetDisplay(display);
  TfcCollectionItem* item = list->AddItem();
  EXPECT_EQ(item->Tag(), 0);
  NotifyDisplay(item);
  EXPECT_EQ(display->updates, 1);
  delete list;
  EXPECT_EQ(freed, 1);
}

// Dotted lines paint every second pixel, both ends included when even.
TEST(FcCommon, DottedLine) {
  InitApplication();
  TBitmap bmp;
  bmp.SetWidth(20);
  bmp.SetHeight(20);
  TCanvas* c = bmp.Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect{0, 0, 20, 20});
  c->Pen()->SetColor(clBlack);
  DottedLine(c, TPoint{0, 0}, TPoint{0, 10});
  DottedLine(c, TPoint{2, 15}, TPoint{11, 15});
  DottedLine(c, TPoint{15, 3}, TPoint{15, 3});
  auto dark = [&](int x, int y) { return ColorToRGB(c->Pixels(x, y)) == 0; };
  for (int y = 0; y <= 11; ++y) EXPECT_EQ(dark(0, y), y % 2 == 0 && y <= 10) << y;
  for (int x = 2; x <= 12; ++x) EXPECT_EQ(dark(x, 15), (x - 2) % 2 == 0 && x <= 10) << x;
  EXPECT_TRUE(dark(15, 3));
  EXPECT_FALSE(dark(16, 3));
}

// Many lines at once, in every direction and length, mark the same pixels
// as each drawn alone, leave the gaps as they were and ignore the DC's
// background mode and raster operation.
TEST(FcCommon, DottedLinesInOneCall) {
  InitApplication();
  const COLORREF grey = RGB(200, 200, 200);
  TBitmap bmp;
  bmp.SetWidth(60);
  bmp.SetHeight(60);
  TCanvas* c = bmp.Canvas();
  c->Brush()->SetColor(static_cast<TColor>(grey));
  c->FillRect(TRect{0, 0, 60, 60});
  c->Pen()->SetColor(clRed);
  HDC dc = c->Handle();
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(0, 0, 255));
  SetROP2(dc, R2_XORPEN);
  // Dots along a line of length n: offsets 0, 2, 4, ... up to n; a line of
  // three pixels has its two dots at its ends.
  auto offsets = [](int n) {
    std::vector<int> v;
    if (n == 3) return std::vector<int>{0, 3};
    for (int i = 0; i <= n; i += 2) v.push_back(i);
    return v;
  };
  struct Dir {
    int sx, sy;
    TPoint origin;
  } dirs[] = {{0, 1, {2, 2}}, {0, -1, {2, 57}}, {1, 0, {20, 2}}, {-1, 0, {57, 20}}};
  std::vector<std::pair<TPoint, TPoint>> lines;
  std::vector<TPoint> dots;
  for (const Dir& d : dirs)
    for (int n = 0; n <= 7; ++n) {
      // Lines side by side, two pixels apart across their direction.
      TPoint from{d.origin.x + 2 * n * (d.sy != 0), d.origin.y + 2 * n * (d.sx != 0)};
      lines.push_back({from, TPoint{from.x + n * d.sx, from.y + n * d.sy}});
      for (int o : offsets(n)) dots.push_back(TPoint{from.x + o * d.sx, from.y + o * d.sy});
    }
  // A slanting line takes its dots one by one.
  lines.push_back({TPoint{30, 40}, TPoint{36, 46}});
  for (int o : offsets(6)) dots.push_back(TPoint{30 + o, 40 + o});
  DottedLines(c, lines);
  std::vector<bool> want(60 * 60, false);
  for (const TPoint& p : dots) want[p.y * 60 + p.x] = true;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      ASSERT_EQ(ColorToRGB(c->Pixels(x, y)), want[y * 60 + x] ? RGB(255, 0, 0) : grey) << x << "," << y;
  EXPECT_EQ(GetROP2(dc), R2_XORPEN);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
}

}  // namespace
