/*
 * Tests the standard edit control as a user and as a program would use it: simulated keys, mouse
 * and clipboard on one side, EM_ and WM_ messages on the other. The fixture's Edit helper creates
 * a control, gives it the focus and empties the host's log, so that the input which follows goes
 * to that control and the log holds only its effects. Simulated input has to be pumped before a
 * result is read, whereas a sent message has done its work on return. Text positions count bytes
 * of UTF-8, while the text limit counts characters.
 */
#include <gtest/gtest.h>

#include "StdTestUtil.h"

namespace {

class EditTest : public ::testing::Test {
 protected:
  void SetUp() override { host = MakeHost(); }
  void TearDown() override { DestroyAll(); }
  // Simulated keys go to the focused window, so the edit created last is the one that gets typed
  // into. Pumping before clearing the log drops the notifications caused by creation and focus.
  HWND Edit(DWORD style = ES_AUTOHSCROLL, const char* text = "", int w = 200, int h = 21) {
    HWND e = MakeChild(host, "EDIT", text, style | WS_TABSTOP, 10, 10, w, h, 100, WS_EX_CLIENTEDGE);
    SetFocus(e);
    Pump();
    HostLog().clear();
    return e;
  }
  // Reads both ends through the pointers rather than from the packed result. They come back as
  // start and end in rising order, so they don't tell on which side the caret is.
  static std::pair<DWORD, DWORD> Sel(HWND e) {
    DWORD a = 0, b = 0;
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
  // The position comes back as two 16-bit halves, which are signed because a character scrolled
  // out of view lies at negative coordinates. The extra 4 moves the point down from the top of the
  // line into the text.
  static POINT CharPoint(HWND e, int pos) {
    auto r = static_cast<DWORD>(SendMessage(e, EM_POSFROMCHAR, static_cast<WPARAM>(pos), 0));
    return ScreenOf(e, static_cast<SHORT>(LOWORD(r)), static_cast<SHORT>(HIWORD(r)) + 4);
  }
  HWND host = nullptr;
};

TEST_F(EditTest, TypedTextArrivesWithUpdateThenChangePerCharacter) {
  HWND e = Edit();
  SimulateText("ab");
  SimulateKey('C', SIM_SHIFT);
  Pump();
  EXPECT_EQ(TextOf(e), "abC");
  // Three characters typed in one go still give three pairs, not one pair for the lot.
  std::vector<WORD> expected{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE};
  EXPECT_EQ(Codes(e), expected);
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  SimulateKey(VK_BACK);
  Pump();
  EXPECT_EQ(TextOf(e), "ab");
}

TEST_F(EditTest, ShiftArrowsSelectAndTypingReplacesTheSelection) {
  HWND e = Edit(ES_AUTOHSCROLL, "hello world");
  SendMessage(e, EM_SETSEL, 11, 11);
  for (int i = 0; i < 5; ++i) SimulateKey(VK_LEFT, SIM_SHIFT);
  Pump();
  // The caret starts at 11, behind "world", and five steps to the left bring it to 6 while the
  // anchor stays at 11.
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{6}, DWORD{11}));
  SimulateText("there");
  Pump();
  EXPECT_EQ(TextOf(e), "hello there");
  SimulateKey(VK_HOME, SIM_SHIFT);
  Pump();
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{11}));
  SimulateKey(VK_RIGHT);  // collapses to the selection's end
  Pump();
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{11}, DWORD{11}));
  // The caret is at 11, and the start of the word before it is 6, where "there" begins.
  SimulateKey(VK_LEFT, SIM_SHIFT | SIM_CONTROL);  // a word at a time
  Pump();
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{6}, DWORD{11}));
}

// A code typed over an old one must replace it, not be appended to it.
TEST_F(EditTest, CtrlASelectsTheWholeLineSoThatTypingReplacesIt) {
  HWND e = Edit(ES_AUTOHSCROLL, "13900001111");
  SendMessage(e, EM_SETSEL, 3, 3);
  // The caret starts in the middle, at 3, so a selection from 0 to 11 can't come from where it
  // stood.
  SimulateKey('A', SIM_CONTROL);
  Pump();
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{11}));
  EXPECT_EQ(TextOf(e), "13900001111");  // no character typed
  SimulateText("0008");
  Pump();
  EXPECT_EQ(TextOf(e), "0008");
  // Several lines keep Ctrl+A to themselves: nothing is selected or typed.
  HWND m = Edit(ES_MULTILINE, "one\r\ntwo", 200, 60);
  SendMessage(m, EM_SETSEL, 2, 2);
  SimulateKey('A', SIM_CONTROL);
  Pump();
  EXPECT_EQ(Sel(m), std::make_pair(DWORD{2}, DWORD{2}));
  EXPECT_EQ(TextOf(m), "one\r\ntwo");
}

TEST_F(EditTest, MouseDragAndDoubleClickSelect) {
  HWND e = Edit(ES_AUTOHSCROLL, "alpha beta gamma");
  // In "alpha beta gamma", "beta" covers 6 to 10 and "gamma" 11 to 16. Point 13 is inside "gamma",
  // so a double click there must select 11 to 16.
  POINT a = CharPoint(e, 6), b = CharPoint(e, 10);
  SimulateDrag(a.x, a.y, b.x, b.y);
  Pump();
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{6}, DWORD{10}));
  POINT g = CharPoint(e, 13);
  SimulateDblClick(g.x, g.y);
  Pump();
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{11}, DWORD{16}));
  // Shift+click extends from the anchor.
  SimulateClick(a.x, a.y);
  Pump();
  // Shift is held by hand across the click and let go afterwards; if it stayed down, it would
  // change the input that follows. The plain click above set the anchor at 6.
  SimulateKeyDown(VK_SHIFT);
  SimulateClick(g.x, g.y);
  SimulateKeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{6}, DWORD{13}));
}

TEST_F(EditTest, CutPasteAndUndoGoThroughTheClipboard) {
  HWND e = Edit(ES_AUTOHSCROLL, "hello world");
  SendMessage(e, EM_SETSEL, 5, 11);
  SimulateKey('X', SIM_CONTROL);
  Pump();
  EXPECT_EQ(TextOf(e), "hello");
  EXPECT_EQ(GetClipboardText(), " world");
  SimulateKey(VK_HOME);
  SimulateKey('V', SIM_CONTROL);
  Pump();
  // Home put the caret at 0 first, so the cut " world" lands in front of "hello".
  EXPECT_EQ(TextOf(e), " worldhello");
  SimulateKey('Z', SIM_CONTROL);
  Pump();
  EXPECT_EQ(TextOf(e), "hello");
  EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
  // The clipboard messages do the same as the keys.
  SendMessage(e, EM_SETSEL, 0, 2);
  SendMessage(e, WM_COPY, 0, 0);
  EXPECT_EQ(GetClipboardText(), "he");
  SendMessage(e, WM_CLEAR, 0, 0);
  // Removing "he" leaves the caret at 0, which is why the paste below goes in front of "llo".
  EXPECT_EQ(TextOf(e), "llo");
  SetClipboardText("one\r\ntwo");
  SendMessage(e, WM_PASTE, 0, 0);  // a single line takes both lines, joined by a blank
  EXPECT_EQ(TextOf(e), "one twollo");
}

// The clipboard keys reach the edit as its clipboard messages, so that a
// window that takes those messages (a number field checking a paste) sees
// every paste, cut and copy made with keys.
namespace {
// The edit's own window procedure, to which RefusingPaste passes messages on. It must be set
// before RefusingPaste is installed, because messages can arrive from then on.
WNDPROC gEditProc = nullptr;
// The clipboard messages seen, in order of arrival; cleared for each case.
std::vector<UINT> gClipboardMessages;
// Stands in for a window that subclasses an edit. It notes all three clipboard messages but
// swallows only WM_PASTE; cut and copy go on to the edit and take effect.
LRESULT RefusingPaste(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CUT || msg == WM_COPY || msg == WM_PASTE) {
    gClipboardMessages.push_back(msg);
    if (msg == WM_PASTE) return 0;  // the window refuses every paste
  }
  return CallWindowProc(gEditProc, hwnd, msg, wParam, lParam);
}
}  // namespace

TEST_F(EditTest, ClipboardKeysSendTheClipboardMessages) {
  // The paste rows expect "hello" and "12" unchanged because the paste is refused. Cutting "ll"
  // leaves "heo", and copying leaves the text alone; both put "ll" on the clipboard.
  struct Case {
    const char* name;
    BYTE key;
    UINT mods;
    UINT message;
    const char* text;  // after the key, from "hello" with "ll" selected
    const char* clip;  // the clipboard after the key
  } cases[] = {
      {"Ctrl+V", 'V', SIM_CONTROL, WM_PASTE, "hello", "12"},
      {"Shift+Insert", VK_INSERT, SIM_SHIFT, WM_PASTE, "hello", "12"},
      {"Ctrl+X", 'X', SIM_CONTROL, WM_CUT, "heo", "ll"},
      {"Shift+Delete", VK_DELETE, SIM_SHIFT, WM_CUT, "heo", "ll"},
      {"Ctrl+C", 'C', SIM_CONTROL, WM_COPY, "hello", "ll"},
      {"Ctrl+Insert", VK_INSERT, SIM_CONTROL, WM_COPY, "hello", "ll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND e = Edit(ES_AUTOHSCROLL, "hello");
    gEditProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(e, GWLP_WNDPROC));
    SetWindowLongPtr(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RefusingPaste));
    gClipboardMessages.clear();
    SetClipboardText("12");
    SendMessage(e, EM_SETSEL, 2, 4);
    SimulateKey(c.key, c.mods);
    Pump();
    // Comparing with a vector of one element also catches a key that sends its message twice.
    EXPECT_EQ(gClipboardMessages, std::vector<UINT>{c.message});
    EXPECT_EQ(TextOf(e), c.text);
    EXPECT_EQ(GetClipboardText(), c.clip);
    DestroyWindow(e);
  }
}

// A paste of several lines into a single line keeps all of it, each line
// break and tab a blank; several lines keep their breaks.
TEST_F(EditTest, PasteIntoASingleLineKeepsEveryLine) {
  // A "\r\n" pair gives one blank, but a lone "\r" or "\n" gives one each, so "a\r\rb\n" turns
  // into "a  b ". The control characters 0x01 and 0x7F turn into blanks too. That literal is split
  // after \x01 because the "b" would otherwise be read as another hex digit.
  struct Case {
    DWORD style;
    const char* pasted;
    const char* text;
  } cases[] = {
      {ES_AUTOHSCROLL, "路1号\n3楼\t左", "路1号 3楼 左"},
      {ES_AUTOHSCROLL, "路1号\r\n3楼", "路1号 3楼"},
      {ES_AUTOHSCROLL, "a\r\rb\n", "a  b "},
      {ES_AUTOHSCROLL, "a\x01" "b\x7F", "a b "},
      {ES_MULTILINE | ES_AUTOVSCROLL, "路1号\r\n3楼\t左", "路1号\r\n3楼\t左"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    HWND e = Edit(c.style, "", 200, 60);
    SetClipboardText(c.pasted);
    SimulateKey('V', SIM_CONTROL);
    Pump();
    EXPECT_EQ(TextOf(e), c.text);
    DestroyWindow(e);
  }
}

TEST_F(EditTest, LimitRefusesExtraTextCountingCharacters) {
  HWND e = Edit();
  SendMessage(e, EM_LIMITTEXT, 5, 0);
  EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 5);
  SimulateText("abcdefg");
  Pump();
  EXPECT_EQ(TextOf(e), "abcde");
  EXPECT_GE(CountCode(e, EN_MAXTEXT), 1);
  // Selects "bc" in the full "abcde". Replacing it frees two of the five places, so only "12" of
  // "12345" gets in.
  SendMessage(e, EM_SETSEL, 1, 3);
  SetClipboardText("12345");
  SendMessage(e, WM_PASTE, 0, 0);  // two characters of room
  EXPECT_EQ(TextOf(e), "a12de");
  SetWindowText(e, "");
  SendMessage(e, EM_LIMITTEXT, 3, 0);
  SimulateText("汉字测试");
  Pump();
  // Three characters fit, although they take more than three bytes; a limit in bytes would have
  // cut the text earlier.
  EXPECT_EQ(TextOf(e), "汉字测");
}

TEST_F(EditTest, PasswordReadOnlyCaseAndDigitsStyles) {
  HWND pw = Edit(ES_AUTOHSCROLL, "secret");
  SendMessage(pw, EM_SETPASSWORDCHAR, '*', 0);
  EXPECT_EQ(SendMessage(pw, EM_GETPASSWORDCHAR, 0, 0), '*');
  EXPECT_TRUE(GetWindowLong(pw, GWL_STYLE) & ES_PASSWORD);
  SetClipboardText("before");
  // From 0 to -1 selects the whole text, so there is something that copy and cut could take.
  SendMessage(pw, EM_SETSEL, 0, -1);
  SendMessage(pw, WM_COPY, 0, 0);
  SendMessage(pw, WM_CUT, 0, 0);
  EXPECT_EQ(GetClipboardText(), "before");  // a password never leaves the edit
  EXPECT_EQ(TextOf(pw), "secret");

  HWND ro = Edit(ES_AUTOHSCROLL, "fixed");
  SendMessage(ro, EM_SETREADONLY, TRUE, 0);
  SimulateText("x");
  SimulateKey(VK_BACK);
  Pump();
  // The clipboard still holds "before" from the password part, so there is text here for the
  // read-only edit to refuse.
  SendMessage(ro, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(ro), "fixed");

  HWND up = Edit(ES_AUTOHSCROLL | ES_UPPERCASE);
  SimulateText("abc汉");
  Pump();
  // Upper-casing must leave a character without case untouched, not damage its bytes.
  EXPECT_EQ(TextOf(up), "ABC汉");

  HWND num = Edit(ES_AUTOHSCROLL | ES_NUMBER);
  SimulateText("1a2-3");
  Pump();
  EXPECT_EQ(TextOf(num), "123");
}

TEST_F(EditTest, MultiLineLinesAndReturn) {
  HWND e = Edit(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_AUTOHSCROLL, "line1\r\nline22\r\nline3", 200, 80);
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
  // "line1" and its "\r\n" take 7 positions, so the second line starts at 7. Positions 8 and 9
  // both lie in "line22", which has length 6.
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 7);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 9, 0), 1);
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 8, 0), 6);
  // EM_GETLINE reads the buffer's size from its first WORD, so that is filled in before the call.
  // The copied line need not end in a null, hence the string is built from the returned length.
  char buf[32] = {};
  *reinterpret_cast<WORD*>(buf) = sizeof buf;
  LRESULT n = SendMessage(e, EM_GETLINE, 2, reinterpret_cast<LPARAM>(buf));
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), "line3");
  EXPECT_TRUE(SendMessage(e, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
  SendMessage(e, EM_SETSEL, 2, 2);
  // Down keeps the column: from 2 in the first line to 9, behind "li" in the second. Return then
  // splits "line22" there.
  SimulateKey(VK_DOWN);
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_EQ(TextOf(e), "line1\r\nli\r\nne22\r\nline3");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
  SimulateKey(VK_BACK);  // removes the whole line break
  Pump();
  EXPECT_EQ(TextOf(e), "line1\r\nline22\r\nline3");
}

// Up and Down in a single line do what Left and Right do, a selection
// collapsing to its start or end; Left and Right step over a line break
// "\r\n" whole, so that a character typed next never lands inside it.
TEST_F(EditTest, ArrowsCollapseSelectionsAndStepOverLineBreaksWhole) {
  // from may be greater than to, which puts the caret before the anchor. Up collapses 1-4 to 1, so
  // "X" gives "aXbcdef"; Down collapses 4-1 to 4 and gives "abcdXef". With Shift, Up moves the
  // caret of 2-4 to 3 and "X" replaces only "c". In "ab\r\ncd", Left from 4 goes straight to 2,
  // past both characters of the break.
  struct Case {
    DWORD style;
    const char* text;
    DWORD from, to;  // the selection before the key (anchor, caret)
    BYTE vk;
    UINT mods;
    const char* typed;  // typed after the key
    const char* want;
  };
  const Case cases[] = {
      {ES_AUTOHSCROLL, "abcdef", 1, 4, VK_UP, 0, "X", "aXbcdef"},
      {ES_AUTOHSCROLL, "abcdef", 4, 1, VK_DOWN, 0, "X", "abcdXef"},
      {ES_AUTOHSCROLL, "abcdef", 3, 3, VK_UP, 0, "X", "abXcdef"},
      {ES_AUTOHSCROLL, "abcdef", 3, 3, VK_DOWN, 0, "X", "abcdXef"},
      {ES_AUTOHSCROLL, "abcdef", 2, 4, VK_UP, SIM_SHIFT, "X", "abXdef"},
      {ES_AUTOHSCROLL, "abcdef", 2, 4, VK_DOWN, SIM_SHIFT, "X", "abXf"},
      {ES_MULTILINE, "ab\r\ncd", 4, 4, VK_LEFT, 0, "X", "abX\r\ncd"},
      {ES_MULTILINE, "ab\r\ncd", 2, 2, VK_RIGHT, 0, "X", "ab\r\nXcd"},
      {ES_MULTILINE, "ab\r\ncd", 4, 4, VK_LEFT, SIM_SHIFT, "X", "abXcd"},
      {ES_MULTILINE, "ab\r\ncd", 2, 2, VK_RIGHT, SIM_SHIFT, "X", "abXcd"},
  };
  for (const Case& c : cases) {
    HWND e = Edit(c.style, c.text, 200, c.style & ES_MULTILINE ? 60 : 21);
    SendMessage(e, EM_SETSEL, c.from, c.to);
    SimulateKey(c.vk, c.mods);
    SimulateText(c.typed);
    Pump();
    EXPECT_EQ(TextOf(e), c.want) << c.text << " from " << c.from << "-" << c.to << " key " << int(c.vk);
    DestroyWindow(e);
  }
}

TEST_F(EditTest, WordWrapKeepsEveryLineInsideTheRectangle) {
  // Without ES_AUTOHSCROLL a multi-line edit wraps at its width instead of scrolling sideways.
  HWND e = Edit(ES_MULTILINE, "the quick brown fox jumps over the lazy dog again and again", 90, 120);
  LRESULT lines = SendMessage(e, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(lines, 2);
  RECT fmt;
  SendMessage(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fmt));
  for (LRESULT i = 0; i < lines; ++i) {
    LRESULT start = SendMessage(e, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
    // Lines break after blanks: no line but the first starts with one.
    EXPECT_NE(TextOf(e)[static_cast<std::size_t>(start)], ' ') << i;
    // EM_LINELENGTH takes a character position, not a line number, so the line's start is passed.
    LRESULT len = SendMessage(e, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    // Blanks at a line's end may hang over the right edge, so they are trimmed off below before
    // the width is measured.
    std::string t = TextOf(e).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(len));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    HDC dc = GetDC(e);
    // The widths can be compared with the edit's rectangle only as long as the edit draws in this
    // same font.
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE sz{};
    GetTextExtentPoint32(dc, t.c_str(), static_cast<int>(t.size()), &sz);
    ReleaseDC(e, dc);
    EXPECT_LE(sz.cx, fmt.right - fmt.left) << t;
  }
}

TEST_F(EditTest, ScrollingFollowsTheCaret) {
  std::string many;
  for (int i = 0; i < 40; ++i) many += "row " + std::to_string(i) + "\r\n";
  HWND m = Edit(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, many.c_str(), 150, 60);
  EXPECT_EQ(SendMessage(m, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SendMessage(m, EM_SETSEL, static_cast<WPARAM>(many.size()), static_cast<LPARAM>(many.size()));
  // Moving the selection alone isn't relied on to scroll; this message asks for the caret to be
  // brought into view.
  SendMessage(m, EM_SCROLLCARET, 0, 0);
  EXPECT_GT(SendMessage(m, EM_GETFIRSTVISIBLELINE, 0, 0), 30);
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(m, SB_VERT, &si);
  // The vertical scroll bar counts in lines, so its position must equal the first visible line.
  EXPECT_EQ(si.nPos, SendMessage(m, EM_GETFIRSTVISIBLELINE, 0, 0));
  SendMessage(m, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessage(m, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

  HWND s = Edit(ES_AUTOHSCROLL, "a single line much longer than the narrow edit that shows it", 60, 21);
  SendMessage(s, EM_SETSEL, 0, -1);
  SimulateKey(VK_END);
  Pump();
  // The position just behind the last character, which is where End puts the caret.
  auto end = static_cast<DWORD>(SendMessage(s, EM_POSFROMCHAR, static_cast<WPARAM>(TextOf(s).size()), 0));
  RECT c;
  GetClientRect(s, &c);
  // Read as unsigned, a caret left of the window would look like a large positive number and pass
  // this check, hence the cast to SHORT.
  EXPECT_GE(static_cast<SHORT>(LOWORD(end)), 0);
  EXPECT_LE(static_cast<SHORT>(LOWORD(end)), c.right);
}

TEST_F(EditTest, RectangleMarginsAndPositionsRoundTrip) {
  HWND e = Edit(ES_AUTOHSCROLL, "abcdef");
  RECT r{2, 0, 100, 22};
  SendMessage(e, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
  RECT got{};
  SendMessage(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_TRUE(EqualRect(&r, &got));
  SendMessage(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(0, 0));
  EXPECT_EQ(SendMessage(e, EM_GETMARGINS, 0, 0), 0);
  for (int pos : {0, 3, 6}) {
    auto p = static_cast<DWORD>(SendMessage(e, EM_POSFROMCHAR, static_cast<WPARAM>(pos), 0));
    // One pixel right and two down from a character's corner is inside that character, so the way
    // back must give the same index. Position 6 is the end of "abcdef", where a point behind the
    // text must give 6.
    auto back = static_cast<DWORD>(SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(p) + 1, HIWORD(p) + 2)));
    EXPECT_EQ(LOWORD(back), pos);
  }
  EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
}

TEST_F(EditTest, SelectionEdgeCases) {
  HWND e = Edit(ES_AUTOHSCROLL, "汉字ab");
  // In UTF-8 the two Chinese characters take bytes 0-2 and 3-5, and "ab" takes 6 and 7. So 1 moves
  // back to 0 and 4 to 3, and the whole text ends at 8.
  SendMessage(e, EM_SETSEL, 1, 4);  // inside characters: moved to their starts
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{3}));
  SendMessage(e, EM_SETSEL, 0, -1);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{8}));
  SendMessage(e, EM_SETSEL, 5, 2);  // reversed, and both inside characters
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{0}, DWORD{3}));
  // Both ends lie past the text and are cut to its length, 8.
  SendMessage(e, EM_SETSEL, 100, 200);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD{8}, DWORD{8}));
  SendMessage(e, EM_SETSEL, 0, 3);
  // TRUE makes the replacement undoable, which the EM_UNDO below depends on.
  SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("中"));
  EXPECT_EQ(TextOf(e), "中字ab");
  SendMessage(e, EM_UNDO, 0, 0);
  EXPECT_EQ(TextOf(e), "汉字ab");
}

TEST_F(EditTest, FocusNotificationsAndSetTextChange) {
  HWND a = Edit();
  HWND b = Edit();
  HostLog().clear();
  SetFocus(a);
  // b was created last and so held the focus until SetFocus(a) took it away.
  EXPECT_EQ(Codes(b), std::vector<WORD>{EN_KILLFOCUS});
  EXPECT_EQ(Codes(a), std::vector<WORD>{EN_SETFOCUS});
  HostLog().clear();
  SetWindowText(a, "new");
  EXPECT_EQ(CountCode(a, EN_CHANGE), 1);
  // Text set by the program reports a change but doesn't count as modified by the user.
  EXPECT_FALSE(SendMessage(a, EM_GETMODIFY, 0, 0));
}

}  // namespace
