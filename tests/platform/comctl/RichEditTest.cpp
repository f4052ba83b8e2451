/*
 * Drives a rich edit control through its window messages and simulated input, then reads the
 * result back through other messages. The fixture makes a host window with one control in it for
 * each test, and its helpers wrap the message structures. Positions are in characters with a
 * paragraph break counted as one, while the text read back is UTF-8 with "\r\n" for a break, so
 * offsets into the two differ. Notifications reach the parent, where a test can count them with
 * CountNotes or set the reply through Answers. Input helpers pump messages before they return, so
 * the checks that follow see the finished state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "RichCalTestUtil.h"
#include "comctl/RichEditApi.h"

namespace {

// Shares the host and the control among the helpers. Most helpers act on re, so a test that wants
// to look at a second control swaps it in, or uses StreamIn and FormatOf, which take the window as
// a parameter.
class RichEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = MakeHost();
    re = CreateWindowEx(WS_EX_CLIENTEDGE, RICHEDIT_CLASS, "",
                        WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL | ES_NOHIDESEL, 10, 10, 300, 200, host,
                        reinterpret_cast<HMENU>(7), nullptr, nullptr);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a null
    // window.
    ASSERT_NE(re, nullptr);
    // A rich edit sends these notifications only when its event mask asks for them. The message
    // replaces the whole mask, so a test that sets its own loses these three.
    SendMessage(re, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE | ENM_PROTECTED);
    Pump();
  }
  void TearDown() override { DestroyAll(); }

  // The reported length leaves out the terminator, so the buffer gets one more byte for it and is
  // then cut back to the text.
  String Text() {
    int n = static_cast<int>(SendMessage(re, WM_GETTEXTLENGTH, 0, 0));
    std::string buf(static_cast<std::size_t>(n) + 1, '\0');
    SendMessage(re, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(static_cast<std::size_t>(n));
    return buf;
  }
  // Takes character positions but gets a byte count back: 0 to 7 of "first 行" returns 9 bytes, as
  // the last character takes three in UTF-8. The message carries no buffer size, so the text of
  // the range and its terminator must fit in 1024 bytes.
  String Range(LONG a, LONG b) {
    std::string buf(1024, '\0');
    TEXTRANGE tr;
    tr.chrg = {a, b};
    tr.lpstrText = buf.data();
    LRESULT n = SendMessage(re, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr));
    buf.resize(static_cast<std::size_t>(n));
    return buf;
  }
  // Equal ends place the caret without selecting; 0 and -1 select the whole text.
  void Select(LONG a, LONG b) {
    CHARRANGE cr{a, b};
    SendMessage(re, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  }
  CHARRANGE Sel() {
    CHARRANGE cr;
    SendMessage(re, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
    return cr;
  }
  void Type(const String& s) {
    SimulateText(s);
    Pump();
  }
  void Key(BYTE vk, UINT mods = 0) {
    SimulateKey(vk, mods);
    Pump();
  }
  // Collects the control's output in a string whose address travels as the cookie. The callback
  // may run several times, so it appends, and it reports the full count as taken; returning 0 lets
  // the stream go on.
  std::string StreamOut(WPARAM format) {
    std::string out;
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&out);
    es.pfnCallback = [](DWORD_PTR cookie, BYTE* buf, LONG cb, LONG* done) -> DWORD {
      reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<char*>(buf), static_cast<std::size_t>(cb));
      *done = cb;
      return 0;
    };
    SendMessage(re, EM_STREAMOUT, format, reinterpret_cast<LPARAM>(&es));
    return out;
  }
  // Feeds bytes to the control in whatever block size it asks for and returns the message's
  // result, which the tests compare with the number of characters read. The source can live on the
  // stack because SendMessage returns only after the stream is finished.
  static LRESULT StreamIn(HWND w, WPARAM format, const std::string& bytes) {
    struct Src {
      const std::string* s;
      std::size_t pos;
    } src{&bytes, 0};
    EDITSTREAM es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&src);
    es.pfnCallback = [](DWORD_PTR cookie, BYTE* buf, LONG cb, LONG* done) -> DWORD {
      auto* s = reinterpret_cast<Src*>(cookie);
      // Once the source is used up this is 0, and a count of 0 with no error tells the control
      // that the stream has ended.
      std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(cb), s->s->size() - s->pos);
      std::memcpy(buf, s->s->data() + s->pos, n);
      s->pos += n;
      *done = static_cast<LONG>(n);
      return 0;
    };
    return SendMessage(w, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es));
  }
  // Leaves a to b selected, or the caret at a when they are equal. The mask picks the attributes
  // that change, so the defaults for height, colour and face have no effect unless their bits are
  // set.
  void Format(LONG a, LONG b, DWORD mask, DWORD effects, LONG height = 0, COLORREF color = 0, const char* face = "") {
    Select(a, b);
    CHARFORMAT2 cf;
    cf.dwMask = mask;
    cf.dwEffects = effects;
    cf.yHeight = height;
    cf.crTextColor = color;
    std::strncpy(cf.szFaceName, face, LF_FACESIZE - 1);
    SendMessage(re, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  }
  // Moves the selection of w as a side effect. In the result, a bit in dwMask means that the
  // attribute is the same across the whole range; where it is clear, the attribute's value says
  // nothing about the range.
  CHARFORMAT2 FormatOf(HWND w, LONG a, LONG b) {
    CHARRANGE cr{a, b};
    SendMessage(w, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
    CHARFORMAT2 cf;
    SendMessage(w, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    return cf;
  }

  HWND host = nullptr;
  HWND re = nullptr;
};

TEST_F(RichEditTest, TextSelectionAndLines) {
  // Stored with one character to a break, this is 10 + 1 + 6 + 1 + 5 = 23 characters. The second
  // line starts at 11 and the third at 18, even though the lone "\n" is read back as "\r\n".
  SetWindowText(re, "first line\r\nsecond\nthird");
  EXPECT_EQ(Text(), "first line\r\nsecond\r\nthird");
  EXPECT_EQ(SendMessage(re, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(re, EM_LINEINDEX, 1, 0), 11);
  EXPECT_EQ(SendMessage(re, EM_LINEFROMCHAR, 12, 0), 1);
  EXPECT_EQ(SendMessage(re, EM_EXLINEFROMCHAR, 0, 19), 2);
  // EM_LINELENGTH takes a character position, not a line number: 12 lies in "second", which has 6
  // characters.
  EXPECT_EQ(SendMessage(re, EM_LINELENGTH, 12, 0), 6);
  EXPECT_EQ(Range(6, 15), "line\rseco");
  Select(0, -1);
  EXPECT_EQ(Sel().cpMax, 23);
  Select(6, 10);
  char buf[64] = {};
  EXPECT_EQ(SendMessage(re, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buf)), 4);
  EXPECT_STREQ(buf, "line");
  SendMessage(re, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("行"));
  EXPECT_EQ(Range(0, 7), "first 行");
  EXPECT_EQ(Sel().cpMin, 7);
  char line[32];
  WORD cap = sizeof line;
  // EM_GETLINE reads the capacity from the first word of the buffer it is about to fill, and adds
  // no terminator, so the string below is built from the returned length.
  std::memcpy(line, &cap, sizeof cap);
  LRESULT n = SendMessage(re, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line));
  EXPECT_EQ(std::string(line, static_cast<std::size_t>(n)), "second");
}

TEST_F(RichEditTest, LongParagraphWrapsIntoSeveralLines) {
  String words;
  for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
  SetWindowText(re, words.c_str());
  LRESULT lines = SendMessage(re, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(lines, 2);
  // Every wrapped line starts at a word.
  for (LRESULT l = 1; l < lines; ++l) {
    // The first line has no character before it, so the loop starts at 1. Each later line must
    // follow a space, which shows that no word was split.
    LRESULT at = SendMessage(re, EM_LINEINDEX, static_cast<WPARAM>(l), 0);
    EXPECT_EQ(Range(static_cast<LONG>(at - 1), static_cast<LONG>(at)), " ") << l;
  }
}

TEST_F(RichEditTest, ScrollBarAppearsWhenTheTextOutgrowsTheWindow) {
  SetWindowText(re, "short");
  String many;
  for (int i = 0; i < 60; ++i) many += "line\r\n";
  SetWindowText(re, many.c_str());
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(re, SB_VERT, &si));
  // nMax is the last position, not a count, so the range holds nMax + 1 units; a page smaller than
  // that leaves something to scroll.
  EXPECT_GT(si.nMax + 1, static_cast<int>(si.nPage));
  EXPECT_TRUE(GetWindowLong(re, GWL_STYLE) & WS_VSCROLL);
  // The caret at the end scrolls the last line into view.
  SetFocus(re);
  Key(VK_END, SIM_CONTROL);
  EXPECT_EQ(SendMessage(re, EM_GETFIRSTVISIBLELINE, 0, 0) > 0, true);
}

TEST_F(RichEditTest, WithoutWrappingTheCaretScrollsSideways) {
  // With no device given, a line width of 1 turns wrapping off; the line count of 1 below confirms
  // it.
  SendMessage(re, EM_SETTARGETDEVICE, 0, 1);
  String longLine;
  for (int i = 0; i < 30; ++i) longLine += "segment" + std::to_string(i) + " ";
  SetWindowText(re, longLine.c_str());
  EXPECT_EQ(SendMessage(re, EM_GETLINECOUNT, 0, 0), 1);
  SetFocus(re);
  Key(VK_END);
  // The text is plain ASCII, so its byte size is also the character position of its end.
  LONG end = static_cast<LONG>(longLine.size());
  POINT p;
  SendMessage(re, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), end);
  RECT r;
  SendMessage(re, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  // The end of the line is much farther right than the window is wide, so it can lie inside the
  // text rectangle only if the view has scrolled sideways.
  EXPECT_GE(p.x, r.left);
  EXPECT_LT(p.x, r.right);
  // A click still finds the character under the mouse.
  SendMessage(re, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), end - 3);
  // One pixel in from the character's left edge is nearer to that edge than to the next, so the
  // caret lands before the character. This holds only if hit testing takes the sideways scroll
  // into account.
  SimulateClick(re, p.x + 1, p.y + 3);
  Pump();
  EXPECT_EQ(Sel().cpMin, end - 3);
  Key(VK_HOME);
  SendMessage(re, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), 0);
  EXPECT_EQ(p.x, r.left);
}

TEST_F(RichEditTest, KeyboardEditingAndUndo) {
  SetFocus(re);
  Type("hello world");
  EXPECT_EQ(Text(), "hello world");
  Key(VK_BACK);
  Key(VK_LEFT, SIM_SHIFT);
  Key(VK_LEFT, SIM_SHIFT);
  // Backspace leaves "hello worl" with the caret at 10, and two steps left with Shift select "rl",
  // 8 to 10.
  EXPECT_EQ(Sel().cpMin, 8);
  EXPECT_EQ(Sel().cpMax, 10);
  Type("X");
  EXPECT_EQ(Text(), "hello woX");
  Key(VK_HOME);
  Key(VK_DELETE);
  Key(VK_RETURN);
  EXPECT_EQ(Text(), "\r\nello woX");
  // Return, Delete and the typed X are undone one at a time. Typing over a selection is a single
  // step, so the third undo takes out the X and brings back "rl" together.
  Key('Z', SIM_CONTROL);
  EXPECT_EQ(Text(), "ello woX");
  Key('Z', SIM_CONTROL);
  EXPECT_EQ(Text(), "hello woX");
  EXPECT_EQ(SendMessage(re, EM_UNDO, 0, 0), TRUE);
  EXPECT_EQ(Text(), "hello worl");
  EXPECT_EQ(SendMessage(re, EM_CANREDO, 0, 0), TRUE);
  SendMessage(re, EM_REDO, 0, 0);
  EXPECT_EQ(Text(), "hello woX");
  Key('A', SIM_CONTROL);
  EXPECT_EQ(Sel().cpMax, 9);
  SendMessage(re, EM_SETREADONLY, TRUE, 0);
  // Read-only blocks typing, so the text stays as the redo left it.
  Type("zzz");
  EXPECT_EQ(Text(), "hello woX");
  EXPECT_GT(CountNotes(WM_COMMAND, EN_CHANGE), 0);
  EXPECT_GT(CountNotes(WM_NOTIFY, EN_SELCHANGE), 0);
}

TEST_F(RichEditTest, MouseClickPlacesCaretAndDragSelects) {
  SetWindowText(re, "abcdefghij");
  POINT a, b;
  SendMessage(re, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&a), 2);
  SendMessage(re, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&b), 7);
  // The offsets put the pointer just inside characters 2 and 7, and the drag selects from before
  // the one to before the other, "cdefg". SimulateDrag gets screen coordinates, hence the
  // conversion.
  POINT sa{a.x + 1, a.y + 3}, sb{b.x + 1, b.y + 3};
  ClientToScreen(re, &sa);
  ClientToScreen(re, &sb);
  SimulateDrag(sa.x, sa.y, sb.x, sb.y);
  Pump();
  EXPECT_EQ(Sel().cpMin, 2);
  EXPECT_EQ(Sel().cpMax, 7);
  EXPECT_EQ(GetFocus(), re);
}

TEST_F(RichEditTest, FormatSetAtTheCaretAppliesToWhatIsTypedNext) {
  SetFocus(re);
  Type("plain ");
  // Formatting an empty selection changes no text; it sets what the next typed characters take on.
  // Moving the caret in between could lose it, so the typing follows at once.
  Format(6, 6, CFM_BOLD, CFE_BOLD);
  Type("bold");
  EXPECT_TRUE(FormatOf(re, 6, 10).dwEffects & CFE_BOLD);
  EXPECT_FALSE(FormatOf(re, 0, 5).dwEffects & CFE_BOLD);
  // The default format is what an empty control types in.
  SetWindowText(re, "");
  CHARFORMAT def;
  def.dwMask = CFM_SIZE | CFM_FACE;
  def.yHeight = 400;
  std::strcpy(def.szFaceName, "Courier New");
  SendMessage(re, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&def));
  Type("big");
  CHARFORMAT2 got = FormatOf(re, 0, 3);
  EXPECT_EQ(got.yHeight, 400);
  EXPECT_STREQ(got.szFaceName, "Courier New");
}

TEST_F(RichEditTest, LinksNotifyTheParent) {
  SendMessage(re, EM_SETEVENTMASK, 0, ENM_LINK);
  SendMessage(re, EM_AUTOURLDETECT, TRUE, 0);
  SetWindowText(re, "see http://example.org/menu now");
  CHARRANGE got{-1, -1};
  Answers()[EN_LINK] = [&](NMHDR* h) -> LRESULT {
    auto* el = reinterpret_cast<ENLINK*>(h);
    // EN_LINK reports other mouse messages over a link too, such as moves, so only the button
    // press is recorded.
    if (el->msg == WM_LBUTTONDOWN) got = el->chrg;
    return 0;
  };
  POINT p;
  SendMessage(re, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), 10);
  SimulateClick(re, p.x + 2, p.y + 4);
  Pump();
  // "see " takes 4 characters and the address 23, so the link runs from 4 to 27, whichever of its
  // characters is clicked.
  EXPECT_EQ(got.cpMin, 4);
  EXPECT_EQ(got.cpMax, 27);
  // Plain words are no links.
  got = {-1, -1};
  // The range was reset to -1, and a click on "see" must leave it so.
  SendMessage(re, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), 1);
  SimulateClick(re, p.x + 2, p.y + 4);
  Pump();
  EXPECT_EQ(got.cpMin, -1);
}

TEST_F(RichEditTest, FindText) {
  SetWindowText(re, "Apple pie, apple tart; pineapple.");
  struct Case {
    WPARAM flags;
    CHARRANGE range;
    const char* what;
    LONG expect;
  };
  // The words start at 0, 11 and, inside "pineapple", 27; the text is 33 long. Without FR_DOWN the
  // search runs backwards from cpMin to cpMax, so from 26 the nearest match is at 11. A whole-word
  // search from 12 meets only "pineapple" and fails, and an empty search string finds nothing.
  const Case cases[] = {
      {FR_DOWN, {0, -1}, "apple", 0},
      {FR_DOWN | FR_MATCHCASE, {0, -1}, "apple", 11},
      {FR_DOWN | FR_WHOLEWORD, {12, -1}, "apple", -1},
      {FR_DOWN, {12, -1}, "apple", 27},
      {FR_DOWN, {0, 10}, "tart", -1},
      {0, {33, 0}, "apple", 27},
      {0, {26, 0}, "APPLE", 11},
      {FR_DOWN, {0, -1}, "", -1},
      {FR_DOWN, {0, -1}, "missing", -1},
  };
  for (const Case& c : cases) {
    FINDTEXTEX ft;
    ft.chrg = c.range;
    ft.lpstrText = c.what;
    EXPECT_EQ(SendMessage(re, EM_FINDTEXTEX, c.flags, reinterpret_cast<LPARAM>(&ft)), c.expect) << c.what;
    if (c.expect >= 0) {
      EXPECT_EQ(ft.chrgText.cpMax, c.expect + static_cast<LONG>(std::strlen(c.what)));
    }
  }
}

TEST_F(RichEditTest, FormatsSurviveStreamingOutAndIn) {
  // The title is 0 to 8, the body 9 to 23 and "last" 24 to 28, with breaks at 8 and 23.
  SetWindowText(re, "标题 Title\r\nbody text here\r\nlast");
  Format(0, 8, CFM_BOLD | CFM_SIZE | CFM_COLOR, CFE_BOLD, 320, RGB(200, 0, 0));
  Format(10, 14, CFM_ITALIC | CFM_UNDERLINE | CFM_FACE, CFE_ITALIC | CFE_UNDERLINE, 0, 0, "Arial");
  Select(0, 0);
  PARAFORMAT2 pf;
  pf.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT | PFM_TABSTOPS;
  pf.wAlignment = PFA_CENTER;
  pf.dxStartIndent = 360;
  pf.cTabCount = 2;
  pf.rgxTabs[0] = 720;
  pf.rgxTabs[1] = 1440;
  SendMessage(re, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
  Select(25, 25);
  PARAFORMAT bullet;
  bullet.dwMask = PFM_NUMBERING;
  bullet.wNumbering = PFN_BULLET;
  SendMessage(re, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&bullet));

  std::string rtf = StreamOut(SF_RTF);
  ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  HWND other = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_CHILD | ES_MULTILINE, 0, 0, 200, 100, host, nullptr, nullptr,
                              nullptr);
  EXPECT_EQ(StreamIn(other, SF_RTF, rtf), 28);
  // Text reads from re, so the second control takes its place for one call.
  std::swap(re, other);
  EXPECT_EQ(Text(), "标题 Title\r\nbody text here\r\nlast");
  std::swap(re, other);

  CHARFORMAT2 a = FormatOf(other, 0, 8);
  EXPECT_TRUE(a.dwMask & CFM_BOLD);
  EXPECT_TRUE(a.dwEffects & CFE_BOLD);
  EXPECT_EQ(a.yHeight, 320);
  EXPECT_EQ(a.crTextColor, RGB(200, 0, 0));
  CHARFORMAT2 b = FormatOf(other, 10, 14);
  EXPECT_TRUE((b.dwEffects & (CFE_ITALIC | CFE_UNDERLINE)) == (CFE_ITALIC | CFE_UNDERLINE));
  EXPECT_STREQ(b.szFaceName, "Arial");
  EXPECT_FALSE(b.dwEffects & CFE_BOLD);
  // 6 to 12 covers the bold end of the title and the plain start of the body, so the bold bit must
  // be missing from the mask.
  CHARFORMAT2 mixed = FormatOf(other, 6, 12);
  EXPECT_FALSE(mixed.dwMask & CFM_BOLD) << "bold differs inside the range";

  PARAFORMAT2 got;
  CHARRANGE at{0, 0};
  SendMessage(other, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&at));
  SendMessage(other, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.wAlignment, PFA_CENTER);
  EXPECT_EQ(got.dxStartIndent, 360);
  ASSERT_EQ(got.cTabCount, 2);
  EXPECT_EQ(got.rgxTabs[1], 1440);
  at = {26, 26};
  SendMessage(other, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&at));
  SendMessage(other, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.wNumbering, PFN_BULLET);
  // The last paragraph was given a bullet and nothing else, so the title's centring must not have
  // spread to it.
  EXPECT_EQ(got.wAlignment, PFA_LEFT);

  // Plain text out, and a selection streamed in as rich text.
  EXPECT_EQ(StreamOut(SF_TEXT), "标题 Title\r\nbody text here\r\nlast");
  Select(0, 2);
  // Under code page 936 the two escaped bytes form one character, so the result is 1, and it
  // replaces the two selected characters of the title.
  EXPECT_EQ(StreamIn(re, SF_RTF | SFF_SELECTION, "{\\rtf1\\ansi\\ansicpg936 {\\b \\'c4\\'e3}}"), 1);
  EXPECT_EQ(Range(0, 3), "你 T");
  EXPECT_TRUE(FormatOf(re, 0, 1).dwEffects & CFE_BOLD);
}

TEST_F(RichEditTest, ProtectedTextAsksTheParent) {
  SetWindowText(re, "keep this");
  Format(0, 4, CFM_PROTECTED, CFE_PROTECTED);
  bool allow = false;
  Answers()[EN_PROTECTED] = [&](NMHDR* h) -> LRESULT {
    auto* ep = reinterpret_cast<ENPROTECTED*>(h);
    EXPECT_EQ(ep->chrg.cpMin, 1);
    // A nonzero answer refuses the change and 0 allows it. The selection stays at 1 to 3 after the
    // refusal, so the second attempt needs no new one.
    return allow ? 0 : 1;
  };
  Select(1, 3);
  SendMessage(re, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("X"));
  EXPECT_EQ(Text(), "keep this");
  allow = true;
  SendMessage(re, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("X"));
  EXPECT_EQ(Text(), "kXp this");
  EXPECT_EQ(CountNotes(WM_NOTIFY, EN_PROTECTED), 2);
}

TEST_F(RichEditTest, FormatRangePaginatesWithoutLosingOrRepeatingLines) {
  String text;
  for (int i = 0; i < 120; ++i) text += "Line " + std::to_string(i) + " of the note\r\n";
  text += "end";
  SetWindowText(re, text.c_str());
  LONG len = static_cast<LONG>(SendMessage(re, EM_GETTEXTLENGTHEX, 0, 0));
  HDC screen = GetDC(nullptr);
  FORMATRANGE fr;
  // The rectangles are in twips, 1440 to an inch.
  fr.rc = {720, 720, 720 + 4 * 1440, 720 + 3 * 1440};  // 4 x 3 inch pages
  fr.rcPage = {0, 0, 8 * 1440, 11 * 1440};
  fr.chrg = {0, -1};
  std::vector<LONG> starts;
  int pages = 0;
  // Each pass lays out one page from cpMin and continues from the position returned. The page
  // limit and the check that the position grows keep a layout that makes no progress from looping
  // for ever.
  while (fr.chrg.cpMin < len && pages < 1000) {
    HDC page = CreateEnhMetaFile(screen, nullptr, nullptr, nullptr);
    fr.hdc = fr.hdcTarget = page;
    RECT area = fr.rc;
    fr.rc = area;
    LONG next = static_cast<LONG>(SendMessage(re, EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&fr)));
    ASSERT_GT(next, fr.chrg.cpMin) << "each page moves on";
    EXPECT_LE(fr.rc.bottom, area.bottom);
    // The message changes rc to the area it used, so the full page has to be put back before the
    // next pass.
    fr.rc = area;
    DeleteEnhMetaFile(CloseEnhMetaFile(page));
    starts.push_back(fr.chrg.cpMin);
    fr.chrg.cpMin = next;
    ++pages;
  }
  // A null range tells the control to drop what it cached for formatting.
  SendMessage(re, EM_FORMATRANGE, FALSE, 0);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(fr.chrg.cpMin, len);
  EXPECT_GT(pages, 3);
  // Pages break between lines: each page starts a line of the note.
  for (LONG s : starts) {
    if (s == 0) continue;
    EXPECT_EQ(Range(s - 1, s), "\r") << s;
    EXPECT_EQ(Range(s, s + 5), "Line ") << s;
  }
  // Pages hold the same number of lines, except the last, and together
  // every line once.
  starts.push_back(len);
  // The 120 numbered lines end in a break and the closing "end" does not, so the breaks over the
  // pages must add up to 120 if nothing is lost or printed twice.
  int total = 0;
  std::vector<int> perPage;
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    String page = Range(starts[i], starts[i + 1]);
    perPage.push_back(static_cast<int>(std::count(page.begin(), page.end(), '\r')));
    total += perPage.back();
  }
  EXPECT_EQ(total, 120);
  for (std::size_t i = 1; i + 1 < perPage.size(); ++i) EXPECT_EQ(perPage[i], perPage[0]) << i;
}

TEST_F(RichEditTest, FormatRangeRendersTextOntoADc) {
  SetWindowText(re, "Printed text");
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 300, 100);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all{0, 0, 300, 100};
  // The dark pixels are counted below, so the bitmap needs a white ground; its first contents
  // cannot be relied on.
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  FORMATRANGE fr;
  fr.hdc = fr.hdcTarget = mem;
  // At 96 dots to the inch a pixel is 1440 / 96 = 15 twips, so this covers the 300 by 100 bitmap.
  fr.rc = {0, 0, 300 * 15, 100 * 15};
  fr.rcPage = fr.rc;
  fr.chrg = {0, -1};
  // The result is the position after the last character that fitted; 12 is the whole of "Printed
  // text".
  EXPECT_EQ(SendMessage(re, EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&fr)), 12);
  int dark = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 150; ++x)
      if (GetRValue(GetPixel(mem, x, y)) < 128) ++dark;
  EXPECT_GT(dark, 20);
  // A bitmap cannot be deleted while a device context holds it, so the old one goes back first.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

}  // namespace
