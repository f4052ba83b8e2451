// The "EDIT" window class: single-line and multi-line text entry with a
// caret, selection by keyboard and mouse, the clipboard, one level of undo,
// password masking, a text limit, forced case, digits only, word wrap,
// scrolling and a formatting rectangle with margins.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "CommCtrlInternal.h"
#include "StdCtlCommon.h"

using namespace stdctl;

namespace {

// Keeps one Edit object per window and turns messages into changes of its UTF-8 text, its
// selection or its scroll position. EditProc finds the object and hands keys and clipboard
// commands to methods that edit through ReplaceSel; Changed then runs Layout, ScrollToCaret and
// Redraw and tells the parent. Layout splits the text into lines, and the conversions between
// positions and pixels read that table, so Layout has to run again after a change of text, font,
// width or style that affects it. Positions are byte offsets into the text, while the text limit
// counts characters.
constexpr std::size_t kNoLimit = 0x7FFFFFFE;

// One displayed line as byte offsets into the text. With a hard break the next line starts past
// the end: "ab\r\ncd" gives {0, 2, 4} and {4, 6, 6}. Where a paragraph was wrapped, end and next
// are equal, since no byte lies between the two lines.
struct Line {
  std::size_t start = 0;  // first byte
  std::size_t end = 0;    // end of the visible text (before any line break)
  std::size_t next = 0;   // start of the following line
  // Pixel width of the visible text, masked if it is a password; alignment and the horizontal
  // scroll range are worked out from it.
  int width = 0;
};

// State of one edit window, allocated in WM_NCCREATE and deleted in WM_NCDESTROY. Positions kept
// here must fall on character starts and within the text, which SetSel and MoveCaret ensure by
// clamping and then rounding with CharStart.
struct Edit {
  HWND hwnd = nullptr;
  std::string text;
  // The anchor is the end of the selection that stays put and the caret the end that moves, so the
  // anchor may be the larger one. Equal values mean that nothing is selected.
  std::size_t anchor = 0, caret = 0;
  std::size_t limit = kNoLimit;  // characters
  bool modified = false;
  UINT passwordChar = '*';
  // Borrowed from whoever sent WM_SETFONT; the edit does not delete it.
  HFONT font = nullptr;
  // The formatting rectangle in client coordinates: text is laid out, aligned and clipped inside
  // it.
  RECT fmt{};
  // True while fmt came from EM_SETRECT or EM_SETRECTNP. Layout then leaves fmt alone; otherwise
  // it recomputes it from the client area and the margins.
  bool fmtSet = false;
  int leftMargin = 1, rightMargin = 1;
  int xOffset = 0;  // horizontal scroll in pixels
  int topLine = 0;
  int lineHeight = 13;
  std::vector<Line> lines;
  // The text as it was before the last undoable step. Undo swaps it with the current text instead
  // of copying it back.
  std::string undoText;
  std::size_t undoAnchor = 0, undoCaret = 0;
  bool canUndo = false;
  bool typing = false;  // the last change was typed text (undo groups it)
  bool focused = false;
  bool selecting = false;  // mouse selection in progress

  // Read from the window each time, not cached, so a style changed with SetWindowLong takes effect
  // at the next call.
  DWORD Style() const { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
  bool Multi() const { return (Style() & ES_MULTILINE) != 0; }
  // Masking needs a single line, the style and a nonzero mask character; with the character set to
  // 0 the text is shown plainly.
  bool Password() const { return !Multi() && (Style() & ES_PASSWORD) && passwordChar; }
  // Either horizontal scrolling style turns wrapping off, so a wrapped edit has no use for xOffset
  // and ScrollToCaret holds it at 0.
  bool Wraps() const { return Multi() && !(Style() & (ES_AUTOHSCROLL | WS_HSCROLL)); }
  std::size_t SelStart() const { return std::min(anchor, caret); }
  std::size_t SelEnd() const { return std::max(anchor, caret); }

  // The text as shown between two positions (masked for passwords).
  std::string Shown(std::size_t a, std::size_t b) const {
    if (b <= a) return {};
    if (!Password()) return text.substr(a, b - a);
    // One mask per character, not per byte, so a two-byte letter shows a single mask and the
    // display does not give away the encoding. PosFrom relies on this to step through mask and
    // text together.
    std::string mask = Utf8Encode(passwordChar), out;
    for (std::size_t p = a; p < b; p = NextChar(text, p)) out += mask;
    return out;
  }

  // At least 1, so that wrapping and scrolling have a positive width to work with even when the
  // margins use up the whole window.
  int FmtWidth() const { return std::max<int>(1, fmt.right - fmt.left); }
  // Counts whole lines: 60 pixels at a line height of 13 give 4. Paint adds one for the line that
  // is partly visible at the bottom.
  int VisibleLines() const { return std::max(1, static_cast<int>((fmt.bottom - fmt.top) / lineHeight)); }

  void DefaultFmt() {
    RECT c;
    GetClientRect(hwnd, &c);
    fmt = c;
    fmt.left += leftMargin;
    fmt.right -= rightMargin;
    if (!Multi()) {
      int h = c.bottom - c.top;
      // A single line starts one pixel down if there is room to spare: with a line height of 13, a
      // client height of 20 gives top 1 and bottom 14, and a height of 14 gives top 0.
      fmt.top = h > lineHeight + 1 ? 1 : 0;
      fmt.bottom = fmt.top + lineHeight;
    }
    // Margins wider than the window would turn the rectangle inside out; it is made empty instead.
    if (fmt.right < fmt.left) fmt.right = fmt.left;
  }

  void Layout();
  std::size_t LineOf(std::size_t pos) const;
  int XOf(std::size_t pos) const;
  POINT PosOf(std::size_t pos) const;
  std::size_t PosFrom(int x, int y) const;
  void ScrollToCaret();
  void UpdateScrollBars();
  void PlaceCaret();
  void Redraw() { InvalidateRect(hwnd, nullptr, TRUE); }

  std::size_t CharCount() const { return Utf8Count(text); }
  // Must be called before the text or the selection changes, since it records both as they stand.
  // There is one level, so the earlier snapshot is lost.
  void SaveUndo() {
    undoText = text;
    undoAnchor = anchor;
    undoCaret = caret;
    canUndo = true;
  }
  // Replaces the selection with `s`, honouring the limit and the case
  // style; false when nothing could change.
  bool ReplaceSel(std::string s, bool undoable, bool typed);
  void Changed();
  // Clamps both ends to the text and rounds them to character starts. It neither scrolls nor
  // repaints; the caller does that.
  void SetSel(std::size_t a, std::size_t c) {
    anchor = CharStart(text, std::min(a, text.size()));
    caret = CharStart(text, std::min(c, text.size()));
  }
  // With extend the anchor stays and the selection grows or shrinks; without it the selection
  // collapses at the new place. The line table must match the text, as ScrollToCaret reads it.
  void MoveCaret(std::size_t pos, bool extend) {
    caret = CharStart(text, std::min(pos, text.size()));
    if (!extend) anchor = caret;
    ScrollToCaret();
    Redraw();
  }
  // The caret's places either side of p: a line break "\r\n" is one
  // place, as Backspace and Delete take it whole.
  std::size_t PrevPlace(std::size_t p) const {
    // In "a\r\nb" a step back from 3 finds the "\n" at 2 with "\r" before it and lands on 1;
    // NextPlace goes from 1 to 3 in the same way.
    std::size_t q = PrevChar(text, p);
    return q > 0 && text[q] == '\n' && text[q - 1] == '\r' ? q - 1 : q;
  }
  std::size_t NextPlace(std::size_t p) const {
    return p + 1 < text.size() && text[p] == '\r' && text[p + 1] == '\n' ? p + 2 : NextChar(text, p);
  }
  std::size_t WordLeft(std::size_t p) const;
  std::size_t WordRight(std::size_t p) const;
  void Copy();
  void Cut();
  void Paste();
  void Clear();
  // The clipboard keys send their message to the edit, so that the control
  // the program made of it sees a cut or a paste as it sees the message.
  void Clipboard(UINT msg) { SendMessage(hwnd, msg, 0, 0); }
  bool Undo();
  void Paint(HDC dc);
  void KeyDown(WPARAM vk);
  void Char(UINT ch);
};

// Past the end both tests answer false, so callers may probe there without a check of their own.
bool IsSpace(const std::string& s, std::size_t p) { return p < s.size() && (s[p] == ' ' || s[p] == '\t'); }
bool IsBreak(const std::string& s, std::size_t p) { return p < s.size() && (s[p] == '\r' || s[p] == '\n'); }

// Rebuilds the line table from the text, font, style and formatting rectangle. It leaves at least
// one line even for empty text, which LineOf and PosFrom depend on, and it does not touch the
// scroll position; callers follow it with ScrollToCaret where that matters.
void Edit::Layout() {
  // The line height comes first because DefaultFmt sizes a single line's rectangle with it.
  lineHeight = LineHeightOf(hwnd, font);
  if (!fmtSet) DefaultFmt();
  lines.clear();
  FontDC d(hwnd, font);
  HDC dc = d.dc();
  if (!Multi()) {
    // A single line is measured through Shown, so that a password gets the width of its mask and
    // not that of its text.
    lines.push_back({0, text.size(), text.size(), TextWidth(dc, Shown(0, text.size()))});
    return;
  }
  bool wrap = Wraps();
  int maxWidth = FmtWidth();
  std::size_t p = 0;
  for (;;) {
    // One paragraph: up to the next line break.
    std::size_t e = p;
    while (e < text.size() && !IsBreak(text, e)) ++e;
    std::size_t next = e;
    // "\r\n" is skipped as one break, a lone "\r" or "\n" as a break of its own.
    if (next < text.size()) next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
    std::string para = text.substr(p, e - p);
    int full = TextWidth(dc, para);
    if (!wrap || full <= maxWidth || para.empty()) {
      lines.push_back({p, e, next, full});
    } else {
      // Greedy wrapping at blanks; a word longer than the line is cut.
      std::vector<INT> dx(para.size() + 1);
      std::vector<std::size_t> at;  // byte offset of each character's end
      for (std::size_t q = 0; q < para.size(); q = NextChar(para, q)) at.push_back(NextChar(para, q));
      INT fit = 0;
      SIZE sz{};
      GetTextExtentExPoint(dc, para.data(), static_cast<int>(para.size()), -1, &fit, dx.data(), &sz);
      std::size_t k = 0;  // first character of the current line
      std::size_t n = at.size();
      while (k < n) {
        // Width of everything on earlier lines of this paragraph, subtracted to measure from the
        // start of the current line.
        int base = k ? dx[k - 1] : 0;
        std::size_t m = k;
        while (m < n && dx[m] - base <= maxWidth) ++m;
        // The rest fits, so this is the paragraph's last line and the one that takes over its real
        // line break through next.
        if (m == n) {
          std::size_t s = k ? at[k - 1] : 0;
          lines.push_back({p + s, e, next, dx[n - 1] - base});
          break;
        }
        // Without this a character wider than the rectangle would leave k where it is and the loop
        // would not end.
        if (m == k) m = k + 1;  // at least one character per line
        std::size_t cut = m;
        // Back up to just after the last blank of the line.
        for (std::size_t j = m; j > k; --j) {
          std::size_t bytePos = j < n ? (j ? at[j - 1] : 0) : para.size();
          if (bytePos < para.size() && para[bytePos] == ' ') {
            cut = j;
            break;
          }
        }
        // Blanks after the cut stay at the end of this line.
        while (cut < n && para[cut ? at[cut - 1] : 0] == ' ') ++cut;
        std::size_t s = k ? at[k - 1] : 0;
        std::size_t ce = cut ? at[cut - 1] : 0;
        // End and next are the same offset, as nothing is hidden between wrapped lines. The width
        // includes trailing blanks and may therefore exceed the rectangle.
        lines.push_back({p + s, p + ce, p + ce, dx[cut - 1] - base});
        k = cut;
      }
    }
    // Here the paragraph ran to the end of the text without a break. Text that ends in a break has
    // next beyond e and goes on to get its empty last line below.
    if (next >= text.size() && next == e) break;  // last paragraph, no break after it
    p = next;
    if (p >= text.size()) {
      lines.push_back({p, p, p, 0});  // an empty last line after a final break
      break;
    }
  }
  if (lines.empty()) lines.push_back({0, 0, 0, 0});
}

std::size_t Edit::LineOf(std::size_t pos) const {
  // The last line that starts at or before pos; a position at the end of a
  // wrapped line belongs to the following one.
  std::size_t lo = 0, hi = lines.size();
  while (hi - lo > 1) {
    std::size_t mid = (lo + hi) / 2;
    if (lines[mid].start <= pos) lo = mid;
    else hi = mid;
  }
  return lo;
}

// Pixel offset of a position within its line, including the shift for centring or right alignment
// but not the rectangle's left edge or the scroll offset, which PosOf adds.
int Edit::XOf(std::size_t pos) const {
  const Line& l = lines[LineOf(pos)];
  FontDC d(hwnd, font);
  // Stops at the end of the visible text, so a position inside a line break gets the place of the
  // line's end.
  int x = TextWidth(d.dc(), Shown(l.start, std::min(pos, l.end)));
  int shift = 0;
  DWORD align = Style() & (ES_CENTER | ES_RIGHT);
  // Text of 40 pixels in a width of 100 is shifted by 30. Text wider than the rectangle gets no
  // shift, so that scrolling begins at its first character.
  if (align == ES_CENTER) shift = std::max(0, (FmtWidth() - l.width) / 2);
  else if (align == ES_RIGHT) shift = std::max(0, FmtWidth() - l.width);
  return x + shift;
}

POINT Edit::PosOf(std::size_t pos) const {
  int line = static_cast<int>(LineOf(pos));
  return POINT{fmt.left + XOf(pos) - xOffset, fmt.top + (line - topLine) * lineHeight};
}

std::size_t Edit::PosFrom(int x, int y) const {
  // Integer division rounds towards zero and would count a point just above the rectangle as the
  // first line; the explicit -1 selects the line above, which lets a drag or the Up key scroll
  // upwards.
  int line = topLine + (y < fmt.top ? -1 : (y - fmt.top) / lineHeight);
  line = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
  const Line& l = lines[static_cast<std::size_t>(line)];
  // XOf at the line's start yields just the alignment shift, so the wanted distance is measured
  // from the first character.
  int want = x - fmt.left + xOffset - (XOf(l.start));
  std::string shown = Shown(l.start, l.end);
  if (shown.empty() || want <= 0) return l.start;
  FontDC d(hwnd, font);
  std::vector<INT> dx(shown.size() + 1);
  INT fit = 0;
  SIZE sz{};
  GetTextExtentExPoint(d.dc(), shown.data(), static_cast<int>(shown.size()), -1, &fit, dx.data(), &sz);
  std::size_t p = l.start;
  int prev = 0;
  for (std::size_t k = 0; p < l.end; ++k) {
    // A character is split at its middle. With edges at 10 and 20, an x of 14 falls before the
    // middle of the second character, 15, and gives the place in front of it; 16 gives the place
    // after it. k counts characters while p moves by bytes in the real text.
    int mid = (prev + dx[k]) / 2;
    if (want < mid) return p;
    prev = dx[k];
    p = NextChar(text, p);
  }
  return l.end;
}

// Moves the view just enough to show the caret, then updates the scroll bars and the system caret,
// which both depend on topLine and xOffset. Needs a current line table.
void Edit::ScrollToCaret() {
  if (lines.empty()) return;
  int line = static_cast<int>(LineOf(caret));
  if (Multi()) {
    int vis = VisibleLines();
    if (line < topLine) topLine = line;
    else if (line >= topLine + vis) topLine = line - vis + 1;
  }
  if (!Wraps()) {
    int x = XOf(caret);
    int w = FmtWidth();
    // Going past an edge scrolls a further quarter of the width, so that the view does not move
    // with every character. At width 100 and offset 0, a caret at 250 gives 176; if the single
    // line's text also ends at 250, the step below brings that back to 152, with the caret at 98.
    if (x < xOffset) xOffset = std::max(0, x - w / 4);
    else if (x > xOffset + w - 1) xOffset = x - w + 1 + w / 4;
    if (xOffset > 0 && !Multi()) {
      // Do not leave blank room on the right when the text got shorter.
      int textW = lines[0].width;
      if (textW - xOffset < w - 1) xOffset = std::max(0, std::min(xOffset, textW - w + 2));
      if (x < xOffset) xOffset = x;
    }
  } else {
    xOffset = 0;
  }
  UpdateScrollBars();
  PlaceCaret();
}

void Edit::UpdateScrollBars() {
  DWORD st = Style();
  if (Multi() && (st & WS_VSCROLL)) {
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    // The bar takes the last line's index as its maximum and a page of visible lines. With 10
    // lines and 4 visible, the thumb stops at 6, the same limit that the scroll messages clamp
    // topLine to.
    si.nMax = static_cast<int>(lines.size()) - 1;
    si.nPage = static_cast<UINT>(VisibleLines());
    si.nPos = topLine;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  }
  if (Multi() && (st & WS_HSCROLL)) {
    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = widest;
    si.nPage = static_cast<UINT>(FmtWidth());
    si.nPos = xOffset;
    SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
  }
}

void Edit::PlaceCaret() {
  // The system caret is shared and exists for this window while it has the focus; placing it at
  // other times would move another window's caret.
  if (!focused) return;
  POINT p = PosOf(caret);
  // One pixel to the left puts the caret between two characters instead of on the second one; at
  // the left edge it stays inside the rectangle.
  SetCaretPos(std::max<int>(p.x, fmt.left) - (p.x > fmt.left ? 1 : 0), p.y);
}

// The common end of each text change. Layout must come first, because scrolling and caret
// placement read the new line table, and the parent is told last, when the control already shows
// its new state. WM_SETTEXT clears the modified flag again afterwards.
void Edit::Changed() {
  modified = true;
  Layout();
  ScrollToCaret();
  Redraw();
  NotifyParent(hwnd, EN_UPDATE);
  if (IsWindow(hwnd)) NotifyParent(hwnd, EN_CHANGE);
}

bool Edit::ReplaceSel(std::string s, bool undoable, bool typed) {
  DWORD st = Style();
  if (st & ES_UPPERCASE)
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  else if (st & ES_LOWERCASE)
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!Multi()) {
    // A single line keeps the text up to the first line break.
    std::size_t br = s.find_first_of("\r\n");
    if (br != std::string::npos) s.resize(br);
  }
  std::size_t a = SelStart(), b = SelEnd();
  // The selected characters are about to go and do not count. With a limit of 10, 8 characters of
  // which 3 are selected keep 5 and leave room for 5, so 7 inserted characters are cut to 5. Text
  // already over the limit leaves room for none.
  std::size_t keep = CharCount() - Utf8Count(std::string_view(text).substr(a, b - a));
  std::size_t room = limit > keep ? limit - keep : 0;
  bool cut = false;
  if (Utf8Count(s) > room) {
    s.resize(Utf8Offset(s, room));
    cut = true;
  }
  if (cut) {
    NotifyParent(hwnd, EN_MAXTEXT);
    MessageBeep(0);
  }
  // Nothing to insert and nothing to remove: no undo step is spent and the parent hears of no
  // change.
  if (s.empty() && a == b) return false;
  // A run of typed changes shares the snapshot taken before its first one, so Undo takes back the
  // whole run. A change that was not typed takes its own.
  if (undoable && !(typed && typing)) SaveUndo();
  typing = typed;
  text.replace(a, b - a, s);
  anchor = caret = a + s.size();
  Changed();
  return true;
}

// Skips blanks and breaks first and then the word before them: from the end of "one two " it goes
// to 4. WordRight does the reverse, the word first and then the blanks, so both stop at the start
// of a word.
std::size_t Edit::WordLeft(std::size_t p) const {
  while (p > 0 && (IsSpace(text, p - 1) || IsBreak(text, p - 1))) --p;
  while (p > 0 && !IsSpace(text, p - 1) && !IsBreak(text, p - 1)) p = PrevChar(text, p);
  return p;
}

std::size_t Edit::WordRight(std::size_t p) const {
  while (p < text.size() && !IsSpace(text, p) && !IsBreak(text, p)) p = NextChar(text, p);
  while (p < text.size() && (IsSpace(text, p) || IsBreak(text, p))) ++p;
  return p;
}

void Edit::Copy() {
  // Masked text must not reach the clipboard in the clear; Cut refuses for the same reason.
  if (Password() || SelStart() == SelEnd()) return;
  SetClipboardText(text.substr(SelStart(), SelEnd() - SelStart()));
}

void Edit::Cut() {
  if ((Style() & ES_READONLY) || Password() || SelStart() == SelEnd()) return;
  Copy();
  // Not typed, so that the cut is an undo step of its own.
  ReplaceSel({}, true, false);
}

void Edit::Paste() {
  if (Style() & ES_READONLY) return;
  if (!IsClipboardFormatAvailable(CF_TEXT)) return;
  std::string s = GetClipboardText();
  if (!Multi()) {
    // A single line takes the whole text pasted, its line breaks and tabs
    // (and any other control character) shown as blanks: cut at the first
    // line break it would lose the rest without a word.
    std::string line;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;  // one break, one blank
      line += (c < 0x20 || c == 0x7F) ? ' ' : s[i];
    }
    s = std::move(line);
  }
  // The limit and the case style are applied in ReplaceSel, so pasted text obeys them like typed
  // text.
  ReplaceSel(s, true, false);
}

void Edit::Clear() {
  // Unlike Cut this also works on a password, since nothing is copied.
  if ((Style() & ES_READONLY) || SelStart() == SelEnd()) return;
  ReplaceSel({}, true, false);
}

bool Edit::Undo() {
  if (!canUndo || (Style() & ES_READONLY)) return false;
  // Because the states are exchanged and canUndo stays set, a second Undo brings the undone change
  // back.
  std::swap(text, undoText);
  std::swap(anchor, undoAnchor);
  std::swap(caret, undoCaret);
  // Ends the typing run, so that the next typed character saves a fresh snapshot.
  typing = false;
  anchor = std::min(anchor, text.size());
  caret = std::min(caret, text.size());
  Changed();
  return true;
}

void Edit::Paint(HDC dc) {
  DWORD st = Style();
  bool enabled = IsWindowEnabled(hwnd);
  bool readOnly = (st & ES_READONLY) != 0;
  HBRUSH bg = ControlColor(hwnd, dc, (readOnly || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  // Read after ControlColor, so that the colours it leaves in the DC are used for the text outside
  // the selection.
  COLORREF fore = GetTextColor(dc), back = GetBkColor(dc);
  RECT c;
  GetClientRect(hwnd, &c);
  // The whole client area is filled before clipping, margins included, which is why WM_ERASEBKGND
  // has nothing to do.
  FillRect(dc, &c, bg);
  HGDIOBJ oldFont = SelectObject(dc, FontOr(font));
  if (!enabled) fore = GetSysColor(COLOR_GRAYTEXT);
  RECT clip = fmt;
  if (!Multi()) clip.bottom = std::max(clip.bottom, c.bottom);
  SaveDC(dc);
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  bool showSel = (focused || (st & ES_NOHIDESEL)) && SelStart() != SelEnd();
  std::size_t s0 = SelStart(), s1 = SelEnd();
  int vis = Multi() ? VisibleLines() + 1 : 1;
  for (int i = topLine; i < static_cast<int>(lines.size()) && i < topLine + vis; ++i) {
    const Line& l = lines[static_cast<std::size_t>(i)];
    int y = fmt.top + (i - topLine) * lineHeight;
    int x = fmt.left + XOf(l.start) - xOffset;
    // Three runs: before, inside and after the selection.
    std::size_t cuts[4] = {l.start, std::clamp(s0, l.start, l.end), std::clamp(s1, l.start, l.end), l.end};
    // With no selection to show, the whole line becomes the first run and the other two are empty.
    if (!showSel) cuts[1] = cuts[2] = l.end;
    for (int run = 0; run < 3; ++run) {
      std::size_t a = cuts[run], b = cuts[run + 1];
      if (b <= a) continue;
      std::string s = Shown(a, b);
      bool sel = run == 1;
      SetBkMode(dc, sel ? OPAQUE : TRANSPARENT);
      SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : fore);
      SetBkColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHT) : back);
      TextOut(dc, x, y, s.data(), static_cast<int>(s.size()));
      x += TextWidth(dc, s);
    }
  }
  RestoreDC(dc, -1);
  // The font was selected before SaveDC, so RestoreDC leaves it in place and the old one has to be
  // put back separately.
  SelectObject(dc, oldFont);
}

void Edit::KeyDown(WPARAM vk) {
  // The qualifier is needed: inside this member the plain name would find Edit::KeyDown.
  bool shift = stdctl::KeyDown(VK_SHIFT), ctrl = stdctl::KeyDown(VK_CONTROL);
  bool multi = Multi();
  switch (vk) {
    case VK_LEFT:
      // Without Shift an arrow first collapses the selection to the side it points to, and moves
      // no further.
      if (!shift && SelStart() != SelEnd()) MoveCaret(SelStart(), false);
      else MoveCaret(ctrl ? WordLeft(caret) : PrevPlace(caret), shift);
      break;
    case VK_RIGHT:
      if (!shift && SelStart() != SelEnd()) MoveCaret(SelEnd(), false);
      else MoveCaret(ctrl ? WordRight(caret) : NextPlace(caret), shift);
      break;
    case VK_HOME:
      MoveCaret(ctrl || !multi ? 0 : lines[LineOf(caret)].start, shift);
      break;
    case VK_END:
      MoveCaret(ctrl || !multi ? text.size() : lines[LineOf(caret)].end, shift);
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (!multi) {
        // A single line treats up and down as left and right: a selection
        // collapses to its start or its end.
        if (vk != VK_UP && vk != VK_DOWN) break;
        const bool back = vk == VK_UP;
        if (!shift && SelStart() != SelEnd()) MoveCaret(back ? SelStart() : SelEnd(), false);
        else MoveCaret(back ? PrevPlace(caret) : NextPlace(caret), shift);
        break;
      }
      // A page is one line short of the visible count, so one line stays in view as a link: 5
      // visible lines move by 4.
      int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : std::max(1, VisibleLines() - 1);
      int line = static_cast<int>(LineOf(caret)) + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step);
      line = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
      POINT p = PosOf(caret);
      if (vk == VK_PRIOR || vk == VK_NEXT) topLine = std::clamp(topLine + (vk == VK_PRIOR ? -step : step), 0,
                                                                std::max(0, static_cast<int>(lines.size()) - VisibleLines()));
      // Keeps the caret's x and asks PosFrom for the nearest place on the target line. A target
      // just above the view gives a y above the rectangle, which PosFrom takes as the line before
      // topLine.
      MoveCaret(PosFrom(p.x, fmt.top + (line - topLine) * lineHeight), shift);
      break;
    }
    case VK_DELETE:
      if (Style() & ES_READONLY) break;
      if (shift) {
        Clipboard(WM_CUT);
      } else if (SelStart() != SelEnd()) {
        ReplaceSel({}, true, false);
      } else if (caret < text.size()) {
        std::size_t n = (text[caret] == '\r' && caret + 1 < text.size() && text[caret + 1] == '\n') ? caret + 2 : NextChar(text, caret);
        // Selects the character after the caret, or a whole "\r\n", and lets ReplaceSel remove it.
        // The snapshot is taken after this, so Undo brings the character back selected.
        anchor = n;
        ReplaceSel({}, true, false);
      }
      break;
    case VK_INSERT:
      if (ctrl) Clipboard(WM_COPY);
      else if (shift) Clipboard(WM_PASTE);
      break;
    default:
      break;
  }
}

void Edit::Char(UINT ch) {
  DWORD st = Style();
  bool readOnly = (st & ES_READONLY) != 0;
  switch (ch) {
    case 0x01:
      // Ctrl+A selects the whole text of a single line, as a desktop's
      // edits do; the owner's own key handlers have seen it first.
      if (!Multi()) SendMessage(hwnd, EM_SETSEL, 0, -1);
      return;
    case 0x03: Clipboard(WM_COPY); return;
    case 0x16: Clipboard(WM_PASTE); return;
    case 0x18: Clipboard(WM_CUT); return;
    // No read-only check is needed here: Undo, like Cut and Paste, makes it itself.
    case 0x1A: Undo(); return;
    case VK_BACK:
      if (readOnly) return;
      if (SelStart() == SelEnd()) {
        if (caret == 0) return;
        std::size_t p = PrevChar(text, caret);
        if (p > 0 && text[p] == '\n' && text[p - 1] == '\r') --p;
        anchor = p;
      }
      // Counted as typed, so corrections made while typing belong to the same undo step as the
      // text around them.
      ReplaceSel({}, true, true);
      return;
    case VK_RETURN:
      if (readOnly || !Multi()) return;
      ReplaceSel("\r\n", true, true);
      return;
    case VK_TAB:
      if (readOnly || !Multi()) return;
      ReplaceSel("\t", true, true);
      return;
    default:
      break;
  }
  if (ch < 0x20 || ch == 0x7F || readOnly) return;
  // Half of a UTF-16 pair, or no character at all: nothing to store.
  if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) return;
  if ((st & ES_NUMBER) && !(ch >= '0' && ch <= '9')) {
    MessageBeep(0);
    return;
  }
  ReplaceSel(Utf8Encode(ch), true, true);
}

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Edit* e = StateOf<Edit>(hwnd);
  // No state exists before WM_NCCREATE and after WM_NCDESTROY; messages that arrive then go to the
  // default handling.
  if (!e) {
    if (msg == WM_NCCREATE) {
      e = new Edit;
      e->hwnd = hwnd;
      SetState(hwnd, e);
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs && cs->lpszName) e->text = cs->lpszName;
      if (!(cs->style & ES_MULTILINE)) {
        std::size_t br = e->text.find_first_of("\r\n");
        if (br != std::string::npos) e->text.resize(br);
      }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
  switch (msg) {
    case WM_NCDESTROY:
      // The pointer is cleared before the object goes, so that a message sent during the remaining
      // teardown does not find a deleted Edit.
      SetState<Edit>(hwnd, nullptr);
      delete e;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE:
      e->Layout();
      return 0;
    case WM_SIZE:
      // A rectangle set with EM_SETRECT does not survive a new size; Layout derives the default
      // one again. A new font or new margins reset it too.
      e->fmtSet = false;
      e->Layout();
      e->ScrollToCaret();
      e->Redraw();
      return 0;
    case WM_STYLECHANGED:
      // Multi, Wraps and Password depend on the style, so the lines and their widths may all be
      // different now.
      e->Layout();
      e->ScrollToCaret();
      e->Redraw();
      return 0;
    case WM_SETFONT:
      e->font = reinterpret_cast<HFONT>(wParam);
      e->fmtSet = false;
      e->Layout();
      e->ScrollToCaret();
      if (e->focused) {
        // The system caret's height is fixed when it is created, so a new line height needs a new
        // caret.
        CreateCaret(hwnd, nullptr, 1, e->lineHeight);
        e->PlaceCaret();
        ShowCaret(hwnd);
      }
      if (LOWORD(lParam)) e->Redraw();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(e->font);
    case WM_SETTEXT: {
      std::string s = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if (!e->Multi()) {
        std::size_t br = s.find_first_of("\r\n");
        if (br != std::string::npos) s.resize(br);
      }
      e->text = s;
      // Selection and scroll position are reset before Changed runs, since Layout and
      // ScrollToCaret would otherwise work with offsets from the old text.
      e->anchor = e->caret = 0;
      e->xOffset = 0;
      e->topLine = 0;
      e->canUndo = false;
      e->typing = false;
      DefWindowProc(hwnd, msg, wParam, lParam);
      e->Changed();
      // Changed sets the flag, but text set by the program does not count as modified by the user.
      e->modified = false;
      return TRUE;
    }
    case WM_GETTEXT:
      return CopyOut(e->text, reinterpret_cast<char*>(lParam), wParam);
    case WM_GETTEXTLENGTH:
      // Length in bytes, the unit that positions use, not in characters like the text limit.
      return static_cast<LRESULT>(e->text.size());
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      e->Paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      // Drawn into another DC, e.g. as a copy on a control grid's panels.
      e->Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_ENABLE:
      e->Redraw();
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // A multi-line edit asks for all keys, so that Enter and Tab reach it in a dialog instead of
      // pressing the default button or moving the focus.
      if (e->Multi()) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETFOCUS:
      // Must be set before PlaceCaret, which does nothing without the focus.
      e->focused = true;
      CreateCaret(hwnd, nullptr, 1, e->lineHeight);
      e->PlaceCaret();
      ShowCaret(hwnd);
      e->Redraw();
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e->focused = false;
      e->selecting = false;
      DestroyCaret();
      e->Redraw();
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      e->KeyDown(wParam);
      return 0;
    case WM_CHAR:
      e->Char(static_cast<UINT>(wParam));
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // Changing the focus runs other windows' handlers, which may destroy this one; e must not be
      // touched after that.
      if (!IsWindow(hwnd)) return 0;
      std::size_t p = e->PosFrom(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      e->MoveCaret(p, (wParam & MK_SHIFT) != 0);
      e->selecting = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e->selecting && GetCapture() == hwnd) {
        std::size_t p = e->PosFrom(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (p != e->caret) e->MoveCaret(p, true);
      }
      return 0;
    case WM_LBUTTONUP:
      if (e->selecting) {
        // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED back to this window.
        e->selecting = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      e->selecting = false;
      return 0;
    case WM_LBUTTONDBLCLK: {
      std::size_t p = e->PosFrom(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      std::size_t a = p, b = p;
      while (a > 0 && !IsSpace(e->text, a - 1) && !IsBreak(e->text, a - 1)) a = PrevChar(e->text, a);
      while (b < e->text.size() && !IsSpace(e->text, b) && !IsBreak(e->text, b)) b = NextChar(e->text, b);
      // Selects the word around the click: at 5 in "one two" it runs from 4 to 7. The anchor goes
      // to the front and the caret, moved with extend, to the end.
      e->anchor = a;
      e->MoveCaret(b, true);
      return 0;
    }
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursor(nullptr, IDC_IBEAM));
        return TRUE;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_MOUSEWHEEL:
      // Scrolls three lines a notch, and a notch away from the user goes up. When all lines fit,
      // the message goes to the default handling, which passes it on to the parent.
      if (e->Multi() && e->lines.size() > static_cast<std::size_t>(e->VisibleLines())) {
        int d = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3;
        e->topLine = std::clamp(e->topLine + d, 0, static_cast<int>(e->lines.size()) - e->VisibleLines());
        e->UpdateScrollBars();
        e->PlaceCaret();
        e->Redraw();
        return 0;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_VSCROLL:
    case EM_SCROLL: {
      if (!e->Multi()) return 0;
      int vis = e->VisibleLines(), last = std::max(0, static_cast<int>(e->lines.size()) - vis);
      int old = e->topLine;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: e->topLine--; break;
        case SB_LINEDOWN: e->topLine++; break;
        case SB_PAGEUP: e->topLine -= vis; break;
        case SB_PAGEDOWN: e->topLine += vis; break;
        case SB_TOP: e->topLine = 0; break;
        case SB_BOTTOM: e->topLine = last; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: e->topLine = static_cast<SHORT>(HIWORD(wParam)); break;
        default: break;
      }
      // The cases above may step out of range; this one clamp brings them all back. EM_SCROLL
      // reports the distance moved after it, so 0 at either end.
      e->topLine = std::clamp(e->topLine, 0, last);
      e->UpdateScrollBars();
      e->PlaceCaret();
      e->Redraw();
      if (msg == EM_SCROLL) return MAKELONG(static_cast<WORD>(e->topLine - old), 1);
      return 0;
    }
    case WM_HSCROLL: {
      int widest = 0;
      for (const Line& l : e->lines) widest = std::max(widest, l.width);
      // The furthest offset puts the end of the widest line at the right edge; lines that all fit
      // give 0 and no scrolling.
      int w = e->FmtWidth(), last = std::max(0, widest - w);
      switch (LOWORD(wParam)) {
        case SB_LINELEFT: e->xOffset -= 8; break;
        case SB_LINERIGHT: e->xOffset += 8; break;
        case SB_PAGELEFT: e->xOffset -= w; break;
        case SB_PAGERIGHT: e->xOffset += w; break;
        case SB_LEFT: e->xOffset = 0; break;
        case SB_RIGHT: e->xOffset = last; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: e->xOffset = static_cast<SHORT>(HIWORD(wParam)); break;
        default: break;
      }
      e->xOffset = std::clamp(e->xOffset, 0, last);
      e->UpdateScrollBars();
      e->PlaceCaret();
      e->Redraw();
      return 0;
    }
    case WM_CUT: e->Cut(); return 0;
    case WM_COPY: e->Copy(); return 0;
    case WM_PASTE: e->Paste(); return 0;
    case WM_CLEAR: e->Clear(); return 0;
    case WM_UNDO:
    case EM_UNDO:
      return e->Undo();
    case EM_CANUNDO:
      return e->canUndo;
    case EM_EMPTYUNDOBUFFER:
      e->canUndo = false;
      e->typing = false;
      return 0;
    case EM_GETSEL: {
      auto s = static_cast<DWORD>(e->SelStart()), en = static_cast<DWORD>(e->SelEnd());
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = s;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = en;
      // The packed result has 16 bits for each end, so larger positions return -1 and the caller
      // has to use the two pointers.
      return (s > 0xFFFF || en > 0xFFFF) ? -1 : MAKELONG(static_cast<WORD>(s), static_cast<WORD>(en));
    }
    case EM_SETSEL: {
      // Going through int makes a 32-bit -1 negative whatever the width of the parameter. On a
      // text of 5 bytes (0, -1) selects everything with the caret at 5, and (3, 1) keeps its
      // direction, with the anchor at 3 and the caret at 1.
      auto a = static_cast<long long>(static_cast<int>(wParam));
      auto b = static_cast<long long>(static_cast<int>(lParam));
      std::size_t n = e->text.size();
      if (a < 0) {
        // -1 removes the selection, leaving the caret where it is.
        e->anchor = e->caret;
      } else {
        std::size_t sa = static_cast<std::size_t>(std::min<long long>(a, static_cast<long long>(n)));
        std::size_t sb = b < 0 ? n : static_cast<std::size_t>(std::min<long long>(b, static_cast<long long>(n)));
        e->SetSel(sa, sb);
      }
      e->typing = false;
      e->ScrollToCaret();
      e->Redraw();
      return 0;
    }
    case EM_REPLACESEL: {
      std::string s = lParam ? reinterpret_cast<const char*>(lParam) : "";
      bool saved = false;
      if (wParam) {
        e->SaveUndo();
        saved = true;
      }
      e->typing = false;
      // The snapshot, if wanted, was taken above, so ReplaceSel is told not to take one.
      e->ReplaceSel(s, false, false);
      (void)saved;
      return 0;
    }
    case EM_GETMODIFY:
      return e->modified;
    case EM_SETMODIFY:
      e->modified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(e->Multi() ? e->lines.size() : 1);
    case EM_GETFIRSTVISIBLELINE:
      // For a single line the answer is the position of the first character in view, found by a
      // hit test at the rectangle's left edge.
      return e->Multi() ? e->topLine : static_cast<LRESULT>(e->PosFrom(e->fmt.left, e->fmt.top));
    case EM_LINEINDEX: {
      int line = static_cast<int>(wParam);
      // A negative number asks for the line that holds the caret.
      if (line < 0) line = static_cast<int>(e->LineOf(e->caret));
      if (line >= static_cast<int>(e->lines.size())) return -1;
      return static_cast<LRESULT>(e->lines[static_cast<std::size_t>(line)].start);
    }
    case EM_LINEFROMCHAR: {
      int pos = static_cast<int>(wParam);
      std::size_t p = pos < 0 ? e->SelStart() : std::min<std::size_t>(static_cast<std::size_t>(pos), e->text.size());
      return static_cast<LRESULT>(e->LineOf(p));
    }
    case EM_LINELENGTH: {
      int pos = static_cast<int>(wParam);
      if (pos < 0) {
        // The unselected part of the lines holding the selection.
        const Line& a = e->lines[e->LineOf(e->SelStart())];
        const Line& b = e->lines[e->LineOf(e->SelEnd())];
        // With "hello\r\nworld" and a selection of 2 to 9, two bytes stay before it and three
        // after it, which gives 5; line breaks are not counted.
        return static_cast<LRESULT>((e->SelStart() - a.start) + (b.end - std::min(b.end, e->SelEnd())));
      }
      const Line& l = e->lines[e->LineOf(std::min<std::size_t>(static_cast<std::size_t>(pos), e->text.size()))];
      return static_cast<LRESULT>(l.end - l.start);
    }
    case EM_GETLINE: {
      auto* buf = reinterpret_cast<char*>(lParam);
      if (!buf) return 0;
      // The caller passes the buffer's size in its first two bytes, so it has to be read before
      // the text overwrites it.
      std::size_t size = *reinterpret_cast<WORD*>(buf);
      std::size_t line = e->Multi() ? static_cast<std::size_t>(wParam) : 0;
      if (line >= e->lines.size()) return 0;
      const Line& l = e->lines[line];
      std::size_t n = std::min(size, l.end - l.start);
      e->text.copy(buf, n, l.start);
      if (n < size) buf[n] = 0;  // no terminator is promised, but one fits
      return static_cast<LRESULT>(n);
    }
    case EM_LIMITTEXT: {
      auto n = static_cast<std::size_t>(wParam);
      // Zero lifts the limit. Text already longer is kept; the limit is applied when something is
      // inserted.
      e->limit = n == 0 ? kNoLimit : n;
      return 0;
    }
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(e->limit);
    case EM_SETREADONLY: {
      LONG st = GetWindowLong(hwnd, GWL_STYLE);
      SetWindowLong(hwnd, GWL_STYLE, wParam ? (st | static_cast<LONG>(ES_READONLY)) : (st & ~static_cast<LONG>(ES_READONLY)));
      e->Redraw();
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
      e->passwordChar = static_cast<UINT>(wParam);
      LONG st = GetWindowLong(hwnd, GWL_STYLE);
      if (!e->Multi())
        SetWindowLong(hwnd, GWL_STYLE, wParam ? (st | static_cast<LONG>(ES_PASSWORD)) : (st & ~static_cast<LONG>(ES_PASSWORD)));
      // The mask has its own width, so the line must be measured again before the caret can be
      // placed.
      e->Layout();
      e->ScrollToCaret();
      e->Redraw();
      return 0;
    }
    case EM_GETPASSWORDCHAR:
      return (e->Style() & ES_PASSWORD) ? e->passwordChar : 0;
    case EM_SETMARGINS:
      // Margins are given in pixels; the request to derive one from the font is answered with a
      // fixed 1.
      if (wParam & EC_LEFTMARGIN) e->leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? 1 : LOWORD(lParam);
      if (wParam & EC_RIGHTMARGIN) e->rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? 1 : HIWORD(lParam);
      e->fmtSet = false;
      e->Layout();
      e->ScrollToCaret();
      e->Redraw();
      return 0;
    case EM_GETMARGINS:
      return MAKELONG(static_cast<WORD>(e->leftMargin), static_cast<WORD>(e->rightMargin));
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = e->fmt;
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (lParam) {
        e->fmt = *reinterpret_cast<const RECT*>(lParam);
        e->fmtSet = true;
      } else {
        e->fmtSet = false;
      }
      // The rectangle's width decides where lines wrap, so they are rebuilt for both messages;
      // EM_SETRECTNP differs in leaving the repaint to the caller.
      e->Layout();
      e->ScrollToCaret();
      if (msg == EM_SETRECT) e->Redraw();
      return 0;
    case EM_SCROLLCARET:
      e->ScrollToCaret();
      e->Redraw();
      return TRUE;
    case EM_LINESCROLL:
      if (e->Multi()) {
        int last = std::max(0, static_cast<int>(e->lines.size()) - e->VisibleLines());
        // Moves the view and not the caret, which may end up out of sight until the next
        // ScrollToCaret.
        e->topLine = std::clamp(e->topLine + static_cast<int>(lParam), 0, last);
        e->UpdateScrollBars();
        e->PlaceCaret();
        e->Redraw();
      }
      return TRUE;
    case EM_POSFROMCHAR: {
      std::size_t p = std::min<std::size_t>(static_cast<std::size_t>(wParam), e->text.size());
      POINT pt = e->PosOf(CharStart(e->text, p));
      // The conversion through SHORT keeps the low 16 bits of a negative coordinate, which a
      // position scrolled out to the left or above has.
      return MAKELONG(static_cast<WORD>(static_cast<SHORT>(pt.x)), static_cast<WORD>(static_cast<SHORT>(pt.y)));
    }
    case EM_CHARFROMPOS: {
      std::size_t p = e->PosFrom(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return MAKELONG(static_cast<WORD>(p), static_cast<WORD>(e->LineOf(p)));
    }
    case EM_FMTLINES:
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterEditClass() {
  WNDCLASS wc;
  // CS_DBLCLKS is what makes the system send WM_LBUTTONDBLCLK, on which selecting a word depends;
  // CS_GLOBALCLASS lets other modules create the class as well.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = EditProc;
  wc.cbWndExtra = kStateBytes;
  wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
  wc.lpszClassName = "EDIT";
  RegisterClass(&wc);
}
