// The rich edit window: a formatted document (RtfDocument) laid out in the
// window's formatting rectangle, with a selection, caret, keyboard and mouse
// editing, undo and redo by snapshots, find, clipboard, streaming as rich or
// plain text, and rendering of character ranges onto other DCs in twips.

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <memory>

#include "CommCtrlInternal.h"
#include "RtfDocument.h"
#include "RtfLayout.h"
#include "comctl/RichEditApi.h"
#include "rtl/Gbk.h"

namespace {

// Keeps a formatted document per window and lets messages edit, measure, draw and stream it.
// RichEditProc finds the window's RichEdit record and hands most work to helpers. Text edits pass
// through ReplaceSel or ReplaceSelDoc, which ask MayChange, save a snapshot with PushUndo, alter
// the document and end in Changed. Changed marks the layout dirty, and EnsureLayout rebuilds the
// lines when something next needs geometry. Positions are character indexes into the document,
// while geometry is in pixels, so code that reads the lines has to bring the layout up to date
// first.
constexpr int kDefaultLimit = 32767;
// Snapshots are whole documents, so this bounds the memory that undo can hold; the oldest one is
// dropped beyond it.
constexpr std::size_t kUndoDepth = 100;

// A complete copy of the document with the selection that went with it, so undoing needs no record
// of what the edit did.
struct Snapshot {
  RtfDocument doc;
  int anchor = 0, caret = 0;
};

// The state of one control. It is allocated on WM_NCCREATE, its pointer lives in the window's
// extra bytes, and WM_NCDESTROY frees it together with the measuring DC.
struct RichEdit {
  HWND hwnd = nullptr;
  RtfDocument doc;
  int anchor = 0, caret = 0;  // the selection runs between them
  int pendingCf = -1;         // format set on an empty selection, for the next typing
  DWORD eventMask = 0;
  DWORD options = 0;
  bool modified = false;
  bool readOnly = false;
  bool hideSel = false;
  bool focused = false;
  // True while the last snapshot still covers a run of typed characters. Moving the selection,
  // undo, redo, EM_STOPGROUPTYPING and edits that are not typing end the run.
  bool typing = false;
  bool dragging = false;
  bool autoUrl = false;
  bool plainMode = false;
  bool vscroll = false;  // created with a vertical scroll bar (shown only when needed)
  COLORREF bkColor = 0;
  // While this is set, bkColor is ignored and the system colour is looked up at each paint.
  bool bkSystem = true;
  // Counted in document characters, where a paragraph break is one character.
  int limit = kDefaultLimit;
  std::vector<Snapshot> undo, redo;
  RECT fmt{};
  bool fmtSet = false;
  int targetWidthTwips = 0;  // 0: wrap at the window; < 0: no wrapping
  int scrollY = 0;
  int scrollX = 0;  // without wrapping, lines wider than the window scroll sideways
  // The client x that repeated up and down moves aim for, so that passing a short line does not
  // lose the column; negative means not set.
  int goalX = -1;
  // No real selection can equal this start value, so the first call of NotifySelection sees a
  // change.
  CHARRANGE lastSel{-2, -2};
  HFONT font = nullptr;
  HDC measureDc = nullptr;
  std::unique_ptr<RtfLayout> layout;
  std::vector<RtfLine> lines;
  // Must be set by whatever changes the text, its formats or the wrapping width; otherwise old
  // line positions would be used on new text.
  bool dirty = true;
  FORMATRANGE lastRange{};
  bool haveRange = false;

  int SelMin() const { return std::min(anchor, caret); }
  int SelMax() const { return std::max(anchor, caret); }
};

// Gives null before WM_NCCREATE has stored the record and again after WM_NCDESTROY has cleared it.
RichEdit* Get(HWND hwnd) { return reinterpret_cast<RichEdit*>(GetWindowLongPtr(hwnd, 0)); }

UINT RtfClipFormat() {
  static UINT f = RegisterClipboardFormat("Rich Text Format");
  return f;
}

// Brings text to the document's form, in which a lone CR ends a paragraph. The CR of a CR LF pair
// is skipped and its LF becomes the CR, so "a\r\nb" and "a\nb" both give "a\rb".
std::u32string NormalizeBreaks(const String& s) {
  std::u32string u = Utf8ToU32(s), out;
  out.reserve(u.size());
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (u[i] == U'\r' && i + 1 < u.size() && u[i + 1] == U'\n') continue;
    out.push_back(u[i] == U'\n' ? U'\r' : u[i]);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Layout and geometry

RECT FormatRect(RichEdit* re) {
  // A rectangle given by the program is used unchanged and does not follow the window's size.
  if (re->fmtSet) return re->fmt;
  RECT r;
  GetClientRect(re->hwnd, &r);
  InflateRect(&r, -1, -1);
  r.left += 1;
  // A very narrow window would otherwise give a negative width.
  if (r.right < r.left) r.right = r.left;
  return r;
}

// Lays the document out again if it is dirty and returns at once if not, so callers can use it
// freely before reading the lines. The measuring DC and the layout object are made on first use
// and then kept.
void EnsureLayout(RichEdit* re) {
  if (!re->dirty) return;
  if (!re->measureDc) re->measureDc = CreateCompatibleDC(nullptr);
  if (!re->layout) {
    re->layout = std::make_unique<RtfLayout>(re->measureDc, GetDeviceCaps(re->measureDc, LOGPIXELSX),
                                             GetDeviceCaps(re->measureDc, LOGPIXELSY));
  }
  RECT r = FormatRect(re);
  int width = r.right - r.left;
  // Without wrapping, the lines get a width far beyond a real window, so that they break at
  // paragraph ends and explicit breaks rather than at the edge.
  if (re->targetWidthTwips < 0) width = 0x3FFFFFF;
  else if (re->targetWidthTwips > 0) width = re->layout->TwipsX(re->targetWidthTwips);
  re->lines = re->layout->Lines(re->doc, 0, re->doc.Length(), std::max(width, 1));
  re->dirty = false;
}

int LineOf(RichEdit* re, int pos) {
  EnsureLayout(re);
  for (std::size_t i = 0; i < re->lines.size(); ++i) {
    const RtfLine& L = re->lines[i];
    if (pos >= L.start && pos < L.end) return static_cast<int>(i);
  }
  return re->lines.empty() ? 0 : static_cast<int>(re->lines.size()) - 1;
}

int ContentHeight(RichEdit* re) {
  EnsureLayout(re);
  return re->lines.empty() ? 0 : re->lines.back().y + re->lines.back().height;
}

POINT PosOf(RichEdit* re, int pos) {
  EnsureLayout(re);
  RECT r = FormatRect(re);
  if (re->lines.empty()) return {r.left - re->scrollX, r.top - re->scrollY};
  const RtfLine& L = re->lines[static_cast<std::size_t>(LineOf(re, pos))];
  // The index is held within the line's boundaries, so a position outside the text still gives a
  // point on the line.
  int k = std::clamp(pos - L.start, 0, static_cast<int>(L.xs.size()) - 1);
  return {r.left + L.left + L.xs[static_cast<std::size_t>(k)] - re->scrollX, r.top + L.y - re->scrollY};
}

// Gives the last place in the line where the caret may stand. The end index already counts as the
// next line in LineOf, so the caret stops before a closing break or space: "abc\r" at 0 to 4 gives
// 3. The last line of the document, when no CR ends it, allows its very end.
int LastPosOfLine(RichEdit* re, const RtfLine& L) {
  if (L.end >= re->doc.Length() && (L.end == L.start || re->doc.text[static_cast<std::size_t>(L.end - 1)] != U'\r'))
    return L.end;
  char32_t c = L.end > L.start ? re->doc.text[static_cast<std::size_t>(L.end - 1)] : 0;
  if (c == U'\r' || c == U'\v' || c == U' ') return L.end - 1;
  return L.end;
}

// Picks the character boundary nearest to x by comparing with the middle of each character. For a
// character from 10 to 20, x 14 gives its start and x 15 goes on to the next one.
int HitInLine(RichEdit* re, const RtfLine& L, int x) {
  RECT r = FormatRect(re);
  int rel = x - r.left - L.left + re->scrollX;
  int last = LastPosOfLine(re, L);
  for (int k = L.start; k < last; ++k) {
    int a = L.xs[static_cast<std::size_t>(k - L.start)], b = L.xs[static_cast<std::size_t>(k - L.start + 1)];
    if (rel < (a + b) / 2) return k;
  }
  return last;
}

int CharFromPoint(RichEdit* re, POINT pt) {
  EnsureLayout(re);
  if (re->lines.empty()) return 0;
  RECT r = FormatRect(re);
  int y = pt.y - r.top + re->scrollY;
  // A point above the text meets the first line, because its y is less than that line's bottom; a
  // point below the text falls through to the last line.
  for (const RtfLine& L : re->lines)
    if (y < L.y + L.height) return HitInLine(re, L, pt.x);
  return HitInLine(re, re->lines.back(), pt.x);
}

void UpdateScrollBar(RichEdit* re) {
  if (!re->vscroll) return;
  RECT r = FormatRect(re);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  if (GetWindowLong(re->hwnd, GWL_STYLE) & ES_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
  si.nMin = 0;
  // The scroll range is inclusive. Content of 300 pixels gives 299, and with a page of 100 the bar
  // stops at 200, the same limit that ScrollTo computes.
  si.nMax = std::max(0, ContentHeight(re) - 1);
  si.nPage = static_cast<UINT>(std::max<LONG>(0, r.bottom - r.top));
  si.nPos = re->scrollY;
  SetScrollInfo(re->hwnd, SB_VERT, &si, TRUE);
}

// Holds the offset between the top and the point where the last line meets the lower edge. The bar
// is refreshed even if the offset stays, because the content or window height may have changed.
void ScrollTo(RichEdit* re, int y) {
  RECT r = FormatRect(re);
  int maxY = std::max(0, ContentHeight(re) - static_cast<int>(r.bottom - r.top));
  y = std::clamp(y, 0, maxY);
  if (y != re->scrollY) {
    re->scrollY = y;
    InvalidateRect(re->hwnd, nullptr, TRUE);
  }
  UpdateScrollBar(re);
}

// Places the system caret at the caret position. With scroll set it first brings that position
// into view; callers pass false when a resize, a format change or the user's own scrolling must
// not pull the view back.
void UpdateCaret(RichEdit* re, bool scroll = true) {
  EnsureLayout(re);
  RECT r = FormatRect(re);
  if (scroll && !re->lines.empty()) {
    const RtfLine& L = re->lines[static_cast<std::size_t>(LineOf(re, re->caret))];
    int viewH = r.bottom - r.top;
    if (L.y < re->scrollY) ScrollTo(re, L.y);
    else if (L.y + L.height > re->scrollY + viewH) ScrollTo(re, L.y + L.height - viewH);
    else UpdateScrollBar(re);
  }
  if (scroll && !re->lines.empty()) {
    // Sideways: keep the caret inside the formatting rectangle.
    int x = PosOf(re, re->caret).x;
    // A quarter of the width is added to a sideways scroll, so that typing does not scroll at
    // every character. With width 200, a caret 10 pixels past the right edge scrolls by 60 and
    // lands 50 inside it. A margin of 0 then stands for no movement.
    int margin = std::max<int>(1, (r.right - r.left) / 4);
    if (x < r.left) re->scrollX = std::max(0, re->scrollX - (r.left - x) - margin);
    else if (x >= r.right) re->scrollX += x - r.right + margin;
    else margin = 0;
    if (margin) InvalidateRect(re->hwnd, nullptr, TRUE);
  }
  if (re->focused) {
    POINT p = PosOf(re, re->caret);
    int h = re->lines.empty() ? 16 : re->lines[static_cast<std::size_t>(LineOf(re, re->caret))].height;
    // The caret is made anew because its height has to follow the line it stands on.
    CreateCaret(re->hwnd, nullptr, 1, h);
    SetCaretPos(p.x, p.y);
    ShowCaret(re->hwnd);
  }
}

// ---------------------------------------------------------------------------
// Notifications

void NotifyCommand(RichEdit* re, WORD code) {
  HWND parent = GetParent(re->hwnd);
  // SendMessage runs the parent's handler before it returns, and that handler may send messages
  // back, so the control's state has to be consistent by the time this is called.
  if (parent)
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(re->hwnd)), code),
                reinterpret_cast<LPARAM>(re->hwnd));
}

void NotifySelection(RichEdit* re) {
  CHARRANGE now{re->SelMin(), re->SelMax()};
  // The ends are compared in sorted order, so swapping anchor and caret over the same text is not
  // reported.
  if (now.cpMin == re->lastSel.cpMin && now.cpMax == re->lastSel.cpMax) return;
  // Recorded before the mask is tested, so that switching ENM_SELCHANGE on later does not report
  // an old change.
  re->lastSel = now;
  if (!(re->eventMask & ENM_SELCHANGE)) return;
  SELCHANGE sc;
  sc.chrg = now;
  sc.seltyp = now.cpMin == now.cpMax ? SEL_EMPTY : static_cast<WORD>(SEL_TEXT | (now.cpMax - now.cpMin > 1 ? SEL_MULTICHAR : 0));
  SendNotify(re->hwnd, EN_SELCHANGE, &sc.nmhdr);
}

// The common end of an edit. The dirty flag has to be set before UpdateCaret, which needs the new
// lines, and the parent is told last, when the text, selection and scroll position already agree.
void Changed(RichEdit* re) {
  re->modified = true;
  re->dirty = true;
  InvalidateRect(re->hwnd, nullptr, TRUE);
  UpdateCaret(re);
  if (re->eventMask & ENM_CHANGE) NotifyCommand(re, EN_CHANGE);
  NotifySelection(re);
}

// True when the change of [from, to) may go ahead: protected text asks the
// parent first (EN_PROTECTED), which refuses with a non-zero answer.
bool MayChange(RichEdit* re, int from, int to, UINT msg, WPARAM wp, LPARAM lp) {
  if (!(re->eventMask & ENM_PROTECTED)) return true;
  bool prot = false;
  // The range is cut to the document, and a reversed one becomes empty, so the format lookups
  // below stay in bounds.
  int a = std::max(0, from), b = std::min(re->doc.Length(), std::max(to, from));
  for (int k = a; k < b && !prot; ++k)
    prot = (re->doc.charFormats[re->doc.charFmt[static_cast<std::size_t>(k)]].effects & CFE_PROTECTED) != 0;
  if (!prot && a == b && a > 0 && a < re->doc.Length()) {
    // Typing between two protected characters changes protected text.
    auto e = [&](int k) { return re->doc.charFormats[re->doc.charFmt[static_cast<std::size_t>(k)]].effects & CFE_PROTECTED; };
    prot = e(a - 1) && e(a);
  }
  if (!prot) return true;
  ENPROTECTED ep;
  ep.msg = msg;
  ep.wParam = wp;
  ep.lParam = lp;
  ep.chrg = {from, to};
  return SendNotify(re->hwnd, EN_PROTECTED, &ep.nmhdr) == 0;
}

// ---------------------------------------------------------------------------
// Editing

void PushUndo(RichEdit* re, bool typingGroup) {
  // The snapshot taken before the first character of the run already covers this one, so the whole
  // run is undone in one step.
  if (typingGroup && re->typing) return;
  re->undo.push_back({re->doc, re->anchor, re->caret});
  if (re->undo.size() > kUndoDepth) re->undo.erase(re->undo.begin());
  // A new edit starts another branch, to which the undone states no longer belong.
  re->redo.clear();
  re->typing = typingGroup;
}

// Sets the selection with anchor a and caret c, both held within the text; a may lie after c. It
// also drops the pending format and ends the typing run, which is why ReplaceSel sets the two
// fields directly instead of calling this.
void SetSel(RichEdit* re, int a, int c, bool scroll = true) {
  int len = re->doc.Length();
  re->anchor = std::clamp(a, 0, len);
  re->caret = std::clamp(c, 0, len);
  re->pendingCf = -1;
  re->typing = false;
  InvalidateRect(re->hwnd, nullptr, TRUE);
  UpdateCaret(re, scroll);
  NotifySelection(re);
}

// Replaces the selection with text; false when refused or nothing changed.
bool ReplaceSel(RichEdit* re, const std::u32string& s, bool undoable, bool typingGroup, UINT msg = WM_CHAR,
                WPARAM wp = 0, LPARAM lp = 0) {
  int a = re->SelMin(), b = re->SelMax();
  if (a == b && s.empty()) return false;
  // The selected text is about to go, so its length counts as free. With limit 10, length 8 and 3
  // characters selected, 5 new ones fit.
  int room = re->limit - (re->doc.Length() - (b - a));
  std::u32string t = s;
  if (static_cast<int>(t.size()) > room) {
    // Text that is too long is cut rather than refused, and the parent hears EN_MAXTEXT.
    t.resize(static_cast<std::size_t>(std::max(0, room)));
    NotifyCommand(re, EN_MAXTEXT);
    if (t.empty() && a == b) return false;
  }
  if (!MayChange(re, a, b, msg, wp, lp)) return false;
  // An edit that is not to be undone clears both stacks, because going back to an older snapshot
  // would remove it as well.
  if (undoable) PushUndo(re, typingGroup);
  else re->undo.clear(), re->redo.clear();
  std::uint16_t cf = re->pendingCf >= 0 ? static_cast<std::uint16_t>(re->pendingCf) : re->doc.CharFormatAt(a);
  // When text at the start of a paragraph is replaced, the new text takes the format of the first
  // character it replaces, unless a pending format was set.
  if (a < b && a < re->doc.Length() && re->pendingCf < 0 && re->doc.text[static_cast<std::size_t>(a)] != U'\r' &&
      (a == 0 || re->doc.text[static_cast<std::size_t>(a - 1)] == U'\r'))
    cf = re->doc.charFmt[static_cast<std::size_t>(a)];
  re->doc.ReplaceText(a, b, t, cf);
  int end = a + static_cast<int>(t.size());
  re->anchor = re->caret = end;
  // A format set at the caret lasts until text is typed with it.
  if (!t.empty()) re->pendingCf = -1;
  re->goalX = -1;
  Changed(re);
  return true;
}

// The counterpart of ReplaceSel for a piece that brings its own formats, used for rich paste and
// for streaming into the selection. The caret ends up behind the piece.
void ReplaceSelDoc(RichEdit* re, const RtfDocument& piece, bool undoable) {
  int a = re->SelMin(), b = re->SelMax();
  if (!MayChange(re, a, b, EM_STREAMIN, 0, 0)) return;
  if (undoable) PushUndo(re, false);
  re->doc.ReplaceWith(a, b, piece);
  re->anchor = re->caret = a + piece.Length();
  Changed(re);
}

// Serves undo and redo alike, with the two stacks swapped by the caller. The present state goes
// onto the other stack before it is overwritten, so the step can be reversed. The stack it takes
// from must not be empty, which the callers check.
void Restore(RichEdit* re, std::vector<Snapshot>& from, std::vector<Snapshot>& to) {
  to.push_back({re->doc, re->anchor, re->caret});
  Snapshot s = std::move(from.back());
  from.pop_back();
  re->doc = std::move(s.doc);
  re->anchor = s.anchor;
  re->caret = s.caret;
  re->typing = false;
  Changed(re);
}

// ASCII letters, digits and the underscore count as word characters. So does everything above
// U+2E80, which makes a run of Chinese text one word; between the two ranges iswalpha decides.
bool IsWordChar(char32_t c) { return c == U'_' || (c < 0x80 ? std::iswalnum(static_cast<wint_t>(c)) != 0 : c > 0x2E80 || std::iswalpha(static_cast<wint_t>(c))); }

// Skips blanks and punctuation to the left, then the word before them: from the end of "ab cd" it
// gives 3. A CR stops both loops.
int WordLeft(RichEdit* re, int p) {
  const auto& t = re->doc.text;
  while (p > 0 && !IsWordChar(t[static_cast<std::size_t>(p - 1)]) && t[static_cast<std::size_t>(p - 1)] != U'\r') --p;
  while (p > 0 && IsWordChar(t[static_cast<std::size_t>(p - 1)])) --p;
  // A CR is crossed only if nothing was skipped, that is, when the caret stood right behind it.
  // The test relies on the caller passing the caret as p.
  if (p > 0 && t[static_cast<std::size_t>(p - 1)] == U'\r' && p == re->caret) --p;
  return p;
}

int WordRight(RichEdit* re, int p) {
  const auto& t = re->doc.text;
  int n = re->doc.Length();
  // A paragraph break is a step of its own, so the move ends at the start of the next paragraph.
  if (p < n && t[static_cast<std::size_t>(p)] == U'\r') return p + 1;
  while (p < n && IsWordChar(t[static_cast<std::size_t>(p)])) ++p;
  while (p < n && (t[static_cast<std::size_t>(p)] == U' ' || t[static_cast<std::size_t>(p)] == U'\t')) ++p;
  return p;
}

// ---------------------------------------------------------------------------
// Formats

void FillCharFormat(const RtfCharFormat& f, CHARFORMAT* cf, bool ext) {
  cf->dwEffects = f.effects | (f.autoColor ? CFE_AUTOCOLOR : 0);
  cf->yHeight = f.sizeTwips;
  cf->yOffset = f.offset;
  cf->crTextColor = f.color;
  cf->bCharSet = f.charset;
  cf->bPitchAndFamily = DEFAULT_PITCH;
  // Clearing the field and copying one byte less than its size leaves the name terminated, even
  // when it has to be cut.
  std::memset(cf->szFaceName, 0, sizeof cf->szFaceName);
  std::strncpy(cf->szFaceName, f.face.c_str(), LF_FACESIZE - 1);
  if (ext) {
    // The caller sets ext after checking cbSize; the cast would write past the end of a plain
    // CHARFORMAT.
    auto* c2 = static_cast<CHARFORMAT2*>(cf);
    c2->wWeight = (f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    c2->crBackColor = f.backColor;
    if (f.autoBackColor) c2->dwEffects |= CFE_AUTOBACKCOLOR;
  }
}

// Returns a copy of f with the attributes named in dwMask replaced, and leaves the others as they
// were. That lets a change such as bold run over text of mixed fonts without making it uniform.
RtfCharFormat ApplyCharFormat(RtfCharFormat f, const CHARFORMAT* cf, bool ext) {
  DWORD m = cf->dwMask;
  DWORD effMask = m & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK);
  // Effects are merged bit by bit: bold italic text with just the bold bit in the mask and no
  // effects given becomes plain italic.
  f.effects = (f.effects & ~effMask) | (cf->dwEffects & effMask);
  // The height is in twips, so it is held between 1 and 1638 points.
  if (m & CFM_SIZE) f.sizeTwips = std::clamp<LONG>(cf->yHeight, 20, 32760);
  if (m & CFM_OFFSET) f.offset = cf->yOffset;
  if (m & CFM_COLOR) {
    f.autoColor = (cf->dwEffects & CFE_AUTOCOLOR) != 0;
    // An automatic colour is stored as 0, so that GetCharFormat does not see two automatic formats
    // as different colours.
    f.color = f.autoColor ? 0 : cf->crTextColor;
  }
  if (m & CFM_CHARSET) f.charset = cf->bCharSet;
  if (m & CFM_FACE) {
    // The extra byte guarantees a terminator even if the caller filled the whole name field; an
    // empty name keeps the old font.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, cf->szFaceName, LF_FACESIZE);
    if (face[0]) f.face = face;
  }
  if (ext) {
    auto* c2 = static_cast<const CHARFORMAT2*>(cf);
    // Weight is stored as the bold effect, so 600 and above turn it on. It comes after the effect
    // bits and wins if both are given.
    if (m & CFM_WEIGHT) f.effects = c2->wWeight >= FW_SEMIBOLD ? (f.effects | CFE_BOLD) : (f.effects & ~CFE_BOLD);
    if (m & CFM_BACKCOLOR) {
      f.autoBackColor = (c2->dwEffects & CFE_AUTOBACKCOLOR) != 0;
      f.backColor = f.autoBackColor ? 0xFFFFFF : c2->crBackColor;
    }
  }
  return f;
}

// Reports the format of the default, the caret or the selection, and answers a mask of what is
// uniform. For a selection the values are those of its first character, and a clear mask bit says
// that the attribute varies. A structure that is missing or too small gets 0.
LRESULT GetCharFormat(RichEdit* re, WPARAM flags, CHARFORMAT* cf) {
  if (!cf || cf->cbSize < sizeof(CHARFORMAT)) return 0;
  bool ext = cf->cbSize >= sizeof(CHARFORMAT2);
  const RtfDocument& d = re->doc;
  if (!(flags & SCF_SELECTION) || re->SelMin() == re->SelMax()) {
    // At a caret, the pending format comes first, because the next typed text will use it.
    std::uint16_t i = !(flags & SCF_SELECTION) ? d.defaultChar
                      : re->pendingCf >= 0     ? static_cast<std::uint16_t>(re->pendingCf)
                                               : d.CharFormatAt(re->caret);
    FillCharFormat(d.charFormats[i], cf, ext);
    cf->dwMask = CFM_ALL | (ext ? CFM_BACKCOLOR | CFM_WEIGHT : 0);
    return static_cast<LRESULT>(cf->dwMask);
  }
  const RtfCharFormat& f0 = d.charFormats[d.charFmt[static_cast<std::size_t>(re->SelMin())]];
  DWORD mask = CFM_ALL | (ext ? CFM_BACKCOLOR | CFM_WEIGHT : 0);
  for (int k = re->SelMin(); k < re->SelMax(); ++k) {
    const RtfCharFormat& f = d.charFormats[d.charFmt[static_cast<std::size_t>(k)]];
    // Characters that share a table entry have the same format, which spares the comparisons over
    // most uniform text.
    if (&f == &f0) continue;
    if (f.face != f0.face) mask &= ~CFM_FACE;
    if (f.sizeTwips != f0.sizeTwips) mask &= ~CFM_SIZE;
    if (f.color != f0.color || f.autoColor != f0.autoColor) mask &= ~CFM_COLOR;
    if (f.charset != f0.charset) mask &= ~CFM_CHARSET;
    if (f.offset != f0.offset) mask &= ~CFM_OFFSET;
    if (f.backColor != f0.backColor || f.autoBackColor != f0.autoBackColor) mask &= ~CFM_BACKCOLOR;
    DWORD diff = f.effects ^ f0.effects;
    // This works because the effect bits and their mask bits have the same values.
    mask &= ~(diff & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK));
    if (diff & CFE_BOLD) mask &= ~CFM_WEIGHT;
  }
  FillCharFormat(f0, cf, ext);
  cf->dwMask = mask;
  return static_cast<LRESULT>(mask);
}

// Applies the format to the whole text, the selection or the default for new text, depending on
// the flags. The first two save an undo snapshot when there is text to change in the selection or
// the flag is SCF_ALL. The view is not scrolled to the caret.
LRESULT SetCharFormat(RichEdit* re, WPARAM flags, const CHARFORMAT* cf) {
  if (!cf || cf->cbSize < sizeof(CHARFORMAT)) return 0;
  bool ext = cf->cbSize >= sizeof(CHARFORMAT2);
  RtfDocument& d = re->doc;
  if (flags & SCF_ALL) {
    PushUndo(re, false);
    // Formats are kept in a table and characters hold an index into it, so each changed format is
    // exchanged for the index that InternChar gives.
    for (auto& c : d.charFmt) c = d.InternChar(ApplyCharFormat(d.charFormats[c], cf, ext));
    d.defaultChar = d.InternChar(ApplyCharFormat(d.charFormats[d.defaultChar], cf, ext));
  } else if (flags & (SCF_SELECTION | SCF_WORD)) {
    int a = re->SelMin(), b = re->SelMax();
    if (a == b) {
      std::uint16_t base = re->pendingCf >= 0 ? static_cast<std::uint16_t>(re->pendingCf) : d.CharFormatAt(a);
      // With nothing selected the text stays as it is; the format waits for the next typing, and
      // further calls build on it, so bold and then italic gives both.
      re->pendingCf = d.InternChar(ApplyCharFormat(d.charFormats[base], cf, ext));
      if (d.Length() == 0) d.defaultChar = static_cast<std::uint16_t>(re->pendingCf);
      return 1;
    }
    if (!MayChange(re, a, b, EM_SETCHARFORMAT, flags, reinterpret_cast<LPARAM>(cf))) return 0;
    PushUndo(re, false);
    for (int k = a; k < b; ++k) {
      auto& c = d.charFmt[static_cast<std::size_t>(k)];
      c = d.InternChar(ApplyCharFormat(d.charFormats[c], cf, ext));
    }
  } else {
    d.defaultChar = d.InternChar(ApplyCharFormat(d.charFormats[d.defaultChar], cf, ext));
    // Existing characters keep their own formats, so a new default needs no fresh layout unless
    // the document is empty.
    if (d.Length() > 0) return 1;
  }
  re->modified = true;
  re->dirty = true;
  InvalidateRect(re->hwnd, nullptr, TRUE);
  UpdateCaret(re, false);
  return 1;
}

void FillParaFormat(const RtfParaFormat& p, PARAFORMAT* pf, bool ext) {
  pf->wNumbering = p.numbering;
  pf->dxStartIndent = p.startIndent;
  pf->dxRightIndent = p.rightIndent;
  pf->dxOffset = p.offset;
  pf->wAlignment = p.alignment;
  // The count is limited to the size of the caller's array, and the unused entries are set to 0.
  pf->cTabCount = static_cast<SHORT>(std::min<std::size_t>(p.tabs.size(), MAX_TAB_STOPS));
  for (int i = 0; i < MAX_TAB_STOPS; ++i)
    pf->rgxTabs[i] = i < pf->cTabCount ? p.tabs[static_cast<std::size_t>(i)] : 0;
  if (ext) {
    auto* p2 = static_cast<PARAFORMAT2*>(pf);
    p2->dySpaceBefore = p.spaceBefore;
    p2->dySpaceAfter = p.spaceAfter;
    p2->dyLineSpacing = p.lineSpacing;
    p2->bLineSpacingRule = p.lineSpacingRule;
  }
}

RtfParaFormat ApplyParaFormat(RtfParaFormat p, const PARAFORMAT* pf, bool ext) {
  DWORD m = pf->dwMask;
  if (m & PFM_STARTINDENT) p.startIndent = pf->dxStartIndent;
  // A relative change: an indent of 720 with 360 given becomes 1080.
  if (m & PFM_OFFSETINDENT) p.startIndent += pf->dxStartIndent;
  if (m & PFM_RIGHTINDENT) p.rightIndent = pf->dxRightIndent;
  if (m & PFM_OFFSET) p.offset = pf->dxOffset;
  // An alignment outside the known values leaves the old one in place.
  if ((m & PFM_ALIGNMENT) && pf->wAlignment >= PFA_LEFT && pf->wAlignment <= PFA_JUSTIFY) p.alignment = pf->wAlignment;
  // Bullets are the one kind of numbering kept; other kinds turn it off.
  if (m & PFM_NUMBERING) p.numbering = pf->wNumbering == PFN_BULLET ? PFN_BULLET : 0;
  if (m & PFM_TABSTOPS) {
    p.tabs.clear();
    int n = std::clamp<int>(pf->cTabCount, 0, MAX_TAB_STOPS);
    // Just the low 24 bits, the tab's position, are kept.
    for (int i = 0; i < n; ++i) p.tabs.push_back(pf->rgxTabs[i] & 0x00FFFFFF);
  }
  if (ext) {
    auto* p2 = static_cast<const PARAFORMAT2*>(pf);
    if (m & PFM_SPACEBEFORE) p.spaceBefore = p2->dySpaceBefore;
    if (m & PFM_SPACEAFTER) p.spaceAfter = p2->dySpaceAfter;
    if (m & PFM_LINESPACING) {
      p.lineSpacing = p2->dyLineSpacing;
      p.lineSpacingRule = p2->bLineSpacingRule;
    }
  }
  return p;
}

// The positions of the CRs (or the end) of the paragraphs the selection touches.
std::vector<int> SelectedParagraphs(RichEdit* re) {
  std::vector<int> out;
  int p = re->doc.ParagraphStart(re->SelMin());
  while (true) {
    int e = re->doc.ParagraphEnd(p);
    out.push_back(e);
    // A selection that ends right at the start of a paragraph touches it too. In "ab\rcd", 0 to 3
    // gives both paragraphs and 0 to 2 the first. The list holds at least one entry, which
    // EM_GETPARAFORMAT relies on.
    if (e >= re->doc.Length() || e + 1 > re->SelMax()) break;
    p = e + 1;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Streams, clipboard, find, printing

std::string ReadStream(EDITSTREAM* es) {
  // Collects what the program's callback supplies until it reports an error or delivers nothing.
  // After an error the bytes read so far are still returned, and the code is left in dwError.
  std::string bytes;
  if (!es || !es->pfnCallback) return bytes;
  BYTE buf[4096];
  // The bound ends a callback that never reports its end, after at most 4 GiB.
  for (int guard = 0; guard < (1 << 20); ++guard) {
    LONG got = 0;
    DWORD err = es->pfnCallback(es->dwCookie, buf, sizeof buf, &got);
    if (err) {
      es->dwError = err;
      break;
    }
    if (got <= 0) break;
    bytes.append(reinterpret_cast<char*>(buf), static_cast<std::size_t>(std::min<LONG>(got, sizeof buf)));
  }
  return bytes;
}

// Hands the bytes to the callback in pieces of up to 4096 and returns how many it took. The
// callback may take less than offered: if it accepts 1000 of 4096, the next piece starts at 1000.
LONG WriteStream(EDITSTREAM* es, const std::string& bytes) {
  if (!es || !es->pfnCallback) return 0;
  std::size_t pos = 0;
  std::string chunk;
  while (pos < bytes.size()) {
    // The piece is copied because the callback gets a writable pointer.
    chunk.assign(bytes, pos, std::min<std::size_t>(4096, bytes.size() - pos));
    LONG done = 0;
    DWORD err = es->pfnCallback(es->dwCookie, reinterpret_cast<BYTE*>(chunk.data()), static_cast<LONG>(chunk.size()), &done);
    if (err) {
      es->dwError = err;
      break;
    }
    if (done <= 0) break;
    pos += static_cast<std::size_t>(done);
  }
  return static_cast<LONG>(pos);
}

// Turns a range into UTF-8 with CR LF for both paragraph breaks and line breaks. A line break
// therefore comes back as a paragraph break when the text is read in again.
String PlainText(const RtfDocument& d, int a, int b) {
  String s = d.Utf8(a, b), out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '\r') out += "\r\n";
    else if (c == '\v') out += "\r\n";
    else out += c;
  }
  return out;
}

RtfDocument PlainDocument(RichEdit* re, const std::string& bytes) {
  RtfDocument d;
  // The format tables are copied so that an index taken from the window's document means the same
  // format in the new one.
  d.charFormats = re->doc.charFormats;
  d.paraFormats = re->doc.paraFormats;
  // The encoding is detected on the untouched bytes, before a UTF-8 byte order mark is removed
  // from the copy.
  TEncoding* enc = TEncoding::Detect(bytes);
  std::string body = bytes;
  if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);
  std::u32string t = NormalizeBreaks(enc->Decode(body));
  std::uint16_t cf = re->doc.CharFormatAt(re->SelMin());
  d.ReplaceText(0, 0, t, cf);
  return d;
}

void Copy(RichEdit* re) {
  int a = re->SelMin(), b = re->SelMax();
  // An empty selection leaves the clipboard's content alone.
  if (a == b) return;
  if (!OpenClipboard(re->hwnd)) return;
  EmptyClipboard();
  // Puts one terminated string on the clipboard. The memory must be movable, and once
  // SetClipboardData has taken it the system owns it, so it is not freed here.
  auto put = [](UINT fmt, const std::string& s) {
    HANDLE h = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
    if (!h) return;
    auto* p = static_cast<char*>(GlobalLock(h));
    std::memcpy(p, s.c_str(), s.size() + 1);
    GlobalUnlock(h);
    SetClipboardData(fmt, h);
  };
  // The same range is offered as plain and as rich text, so the receiving program can choose.
  put(CF_TEXT, PlainText(re->doc, a, b));
  put(RtfClipFormat(), WriteRtf(re->doc, a, b));
  CloseClipboard();
}

void Paste(RichEdit* re) {
  if (re->readOnly || !OpenClipboard(re->hwnd)) return;
  std::string rtf, text;
  if (HANDLE h = GetClipboardData(RtfClipFormat())) {
    if (auto* p = static_cast<const char*>(GlobalLock(h))) rtf = p;
    GlobalUnlock(h);
  }
  if (rtf.empty()) {
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
      if (auto* p = static_cast<const char*>(GlobalLock(h))) text = p;
      GlobalUnlock(h);
    }
  }
  // The clipboard is closed before the document changes, because the edit calls the parent, which
  // may want the clipboard itself.
  CloseClipboard();
  if (!rtf.empty() && !re->plainMode) ReplaceSelDoc(re, ReadRtf(rtf), true);
  else if (!text.empty()) ReplaceSel(re, NormalizeBreaks(text), true, false, WM_PASTE);
}

// Characters beyond U+FFFF are left alone because wint_t can be 16 bits wide and would cut them.
char32_t Fold(char32_t c) { return c < 0x10000 ? static_cast<char32_t>(std::towlower(static_cast<wint_t>(c))) : c; }

// Searches the range and returns the start of the match or -1. The pattern is decoded first, so
// its length and the results count characters as the document does. An empty pattern finds
// nothing.
LONG Find(RichEdit* re, WPARAM flags, CHARRANGE range, const char* what, CHARRANGE* found) {
  if (!what) return -1;
  std::u32string pat = Utf8ToU32(what);
  const auto& t = re->doc.text;
  int n = re->doc.Length();
  if (pat.empty()) return -1;
  auto matchAt = [&](int p) {
    if (p < 0 || p + static_cast<int>(pat.size()) > n) return false;
    for (std::size_t i = 0; i < pat.size(); ++i) {
      char32_t a = t[static_cast<std::size_t>(p) + i], b = pat[i];
      if (flags & FR_MATCHCASE ? a != b : Fold(a) != Fold(b)) return false;
    }
    if (flags & FR_WHOLEWORD) {
      int e = p + static_cast<int>(pat.size());
      // A match is refused where a word character continues the word: "cat" is not found in
      // "cats". The pattern's own edge is tested as well, so a pattern ending in "+" may be
      // followed by a letter.
      if (p > 0 && IsWordChar(t[static_cast<std::size_t>(p - 1)]) && IsWordChar(pat.front())) return false;
      if (e < n && IsWordChar(t[static_cast<std::size_t>(e)]) && IsWordChar(pat.back())) return false;
    }
    return true;
  };
  int lo = std::clamp<int>(range.cpMin, 0, n);
  int hi = range.cpMax < 0 ? n : std::clamp<int>(range.cpMax, 0, n);
  int plen = static_cast<int>(pat.size());
  if (flags & FR_DOWN) {
    // The whole match has to lie before hi, not just its first character.
    for (int p = lo; p + plen <= hi; ++p)
      if (matchAt(p)) {
        if (found) *found = {p, p + plen};
        return p;
      }
  } else {
    // Upward: from cpMin back to cpMax.
    int low = range.cpMax < 0 ? 0 : std::min(hi, lo);
    // The first candidate ends where the search starts: from 10, a pattern of 3 characters is
    // tried at 7 first.
    for (int p = lo - plen; p >= low; --p)
      if (matchAt(p)) {
        if (found) *found = {p, p + plen};
        return p;
      }
  }
  return -1;
}

// Lays out text for the rectangle in fr, given in twips, draws it if render is set and returns the
// position where the next page starts. A caller prints by passing that result as the next cpMin
// until it reaches the end. A null fr forgets the range kept for EM_DISPLAYBAND.
LRESULT FormatRange(RichEdit* re, bool render, FORMATRANGE* fr) {
  if (!fr) {
    re->haveRange = false;
    return 0;
  }
  HDC dc = fr->hdc ? fr->hdc : fr->hdcTarget;
  if (!dc) return 0;
  int n = re->doc.Length();
  int from = std::clamp<int>(fr->chrg.cpMin, 0, n);
  int to = fr->chrg.cpMax < 0 ? n : std::clamp<int>(fr->chrg.cpMax, from, n);
  if (from >= to) return to;
  int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  // A layout of its own measures with the target's resolution, so the window's lines are not
  // disturbed.
  RtfLayout lay(dc, dpiX, dpiY);
  int left = lay.TwipsX(fr->rc.left), top = lay.TwipsY(fr->rc.top);
  int width = std::max(1, lay.TwipsX(fr->rc.right) - left);
  int height = std::max(1, lay.TwipsY(fr->rc.bottom) - top);
  // Paragraph by paragraph until the page is full, so that each page costs
  // only what it shows.
  std::vector<RtfLine> page;
  int y0 = -1, base = 0;
  bool full = false;
  for (int p = re->doc.ParagraphStart(from); !full && p < to;) {
    int paraHeight = 0;
    std::vector<RtfLine> lines = lay.Lines(re->doc, p, p, width, &paraHeight);
    for (RtfLine& L : lines) {
      // The lines of a paragraph start at their own zero, so the height of the paragraphs before
      // it is added.
      L.y += base;
      if (L.end <= from) continue;
      if (L.start >= to) break;
      // The page's top is its first shown line, which may lie in the middle of a paragraph.
      if (y0 < 0) y0 = L.y;
      // The first line is accepted even if it is taller than the page; otherwise the caller would
      // get the same position back and never finish.
      if (!page.empty() && L.y - y0 + L.height > height) {
        full = true;
        break;
      }
      page.push_back(L);
    }
    base += paraHeight;
    int pe = re->doc.ParagraphEnd(p);
    if (pe >= re->doc.Length()) break;
    p = pe + 1;
  }
  if (page.empty()) return to;
  int next = std::min(page.back().end, to);
  int used = page.back().y - y0 + page.back().height;
  if (render) {
    int saved = SaveDC(dc);
    // The clip area grows to the height used, so a line taller than the page is not cut.
    IntersectClipRect(dc, left, top, left + width, top + std::max(height, used));
    lay.Draw(re->doc, page, left, top - y0, 0, 0, to);
    RestoreDC(dc, saved);
  }
  // Tells the caller how much height was used, in twips: 96 pixels at 96 dpi are 1440.
  fr->rc.bottom = fr->rc.top + MulDiv(used, 1440, dpiY > 0 ? dpiY : 96);
  re->lastRange = *fr;
  re->haveRange = true;
  return next;
}

// ---------------------------------------------------------------------------
// Painting and input

void Paint(RichEdit* re) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(re->hwnd, &ps);
  RECT client;
  GetClientRect(re->hwnd, &client);
  // A colour set by the program also holds for a disabled window; the system colour changes to the
  // button face there.
  COLORREF bk = re->bkSystem ? GetSysColor(IsWindowEnabled(re->hwnd) ? COLOR_WINDOW : COLOR_BTNFACE) : re->bkColor;
  HBRUSH b = CreateSolidBrush(bk);
  FillRect(dc, &client, b);
  DeleteObject(b);
  EnsureLayout(re);
  RECT r = FormatRect(re);
  bool showSel = !re->hideSel && (re->focused || (GetWindowLong(re->hwnd, GWL_STYLE) & ES_NOHIDESEL) ||
                                  (re->options & ECO_NOHIDESEL));
  // Only the lines in view.
  std::vector<RtfLine> visible;
  for (const RtfLine& L : re->lines)
    if (L.y + L.height > re->scrollY && L.y < re->scrollY + (r.bottom - r.top)) visible.push_back(L);
  int saved = SaveDC(dc);
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  // The layout borrows the paint DC for drawing. It must be given back its measuring DC before
  // EndPaint, after which the paint DC is no longer valid.
  re->layout->SetDC(dc);
  // Equal ends, here 0 and 0, draw no selection.
  re->layout->Draw(re->doc, visible, r.left - re->scrollX, r.top - re->scrollY, showSel ? re->SelMin() : 0,
                   showSel ? re->SelMax() : 0);
  re->layout->SetDC(re->measureDc);
  RestoreDC(dc, saved);
  EndPaint(re->hwnd, &ps);
}

bool Ctrl() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }
bool Shift() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// Moves the caret, either collapsing the selection or stretching it from the anchor. Moves other
// than vertical ones forget the remembered column.
void MoveCaret(RichEdit* re, int pos, bool extend, bool keepGoal = false) {
  if (!keepGoal) re->goalX = -1;
  SetSel(re, extend ? re->anchor : pos, pos);
}

void DeleteAround(RichEdit* re, bool forward, UINT msg, WPARAM wp) {
  if (re->readOnly) return;
  if (re->SelMin() == re->SelMax()) {
    int p = re->caret;
    if (forward) {
      if (p >= re->doc.Length()) return;
      // With nothing selected, the neighbouring character is selected by moving the anchor, so
      // that ReplaceSel deletes it with the usual checks and undo.
      re->anchor = p + 1;
    } else {
      if (p <= 0) return;
      re->anchor = p - 1;
    }
  }
  ReplaceSel(re, U"", true, false, msg, wp);
}

// Carries out navigation, deletion and the Ctrl shortcuts. Typed characters arrive separately
// through Char, which skips the control codes that the shortcuts produce.
void KeyDown(RichEdit* re, WPARAM vk) {
  int n = re->doc.Length();
  bool sh = Shift(), ct = Ctrl();
  EnsureLayout(re);
  switch (vk) {
    case VK_LEFT:
      // Without Shift, an arrow key first collapses a selection to the side it points to, and the
      // caret moves no further.
      if (!sh && re->SelMin() != re->SelMax()) MoveCaret(re, re->SelMin(), false);
      else MoveCaret(re, ct ? WordLeft(re, re->caret) : std::max(0, re->caret - 1), sh);
      break;
    case VK_RIGHT:
      if (!sh && re->SelMin() != re->SelMax()) MoveCaret(re, re->SelMax(), false);
      else MoveCaret(re, ct ? WordRight(re, re->caret) : std::min(n, re->caret + 1), sh);
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      int line = LineOf(re, re->caret);
      // Taken at the first vertical move and kept by the later ones, since they call MoveCaret
      // with keepGoal.
      if (re->goalX < 0) re->goalX = PosOf(re, re->caret).x;
      int step = 1;
      if (vk == VK_PRIOR || vk == VK_NEXT) {
        RECT r = FormatRect(re);
        int lh = re->lines.empty() ? 16 : std::max(1, re->lines[static_cast<std::size_t>(line)].height);
        // A page is as many lines as fit at the present line's height: 300 pixels at 16 per line
        // give 18.
        step = std::max(1, static_cast<int>(r.bottom - r.top) / lh);
      }
      int target = (vk == VK_UP || vk == VK_PRIOR) ? line - step : line + step;
      target = std::clamp(target, 0, static_cast<int>(re->lines.size()) - 1);
      // Moving up from the first line goes to the start of the text and moving down from the last
      // goes to its end; otherwise the remembered column is looked up in the target line.
      int pos = target == line && (vk == VK_UP || vk == VK_PRIOR) && line == 0 ? 0
                : target == line && line == static_cast<int>(re->lines.size()) - 1 && (vk == VK_DOWN || vk == VK_NEXT)
                    ? n
                    : HitInLine(re, re->lines[static_cast<std::size_t>(target)], re->goalX);
      MoveCaret(re, pos, sh, true);
      break;
    }
    case VK_HOME:
      MoveCaret(re, ct ? 0 : re->lines.empty() ? 0 : re->lines[static_cast<std::size_t>(LineOf(re, re->caret))].start, sh);
      break;
    case VK_END:
      MoveCaret(re, ct ? n : re->lines.empty() ? n : LastPosOfLine(re, re->lines[static_cast<std::size_t>(LineOf(re, re->caret))]), sh);
      break;
    case VK_DELETE:
      if (sh) {
        // Shift+Delete cuts. Without a selection nothing is copied and the next character is
        // deleted.
        Copy(re);
        DeleteAround(re, true, WM_KEYDOWN, vk);
      } else {
        DeleteAround(re, true, WM_KEYDOWN, vk);
      }
      break;
    case VK_INSERT:
      if (ct) Copy(re);
      else if (sh) Paste(re);
      break;
    default:
      if (ct) {
        switch (vk) {
          case 'A': SetSel(re, 0, n); break;
          case 'C': Copy(re); break;
          case 'X':
            if (!re->readOnly) {
              Copy(re);
              ReplaceSel(re, U"", true, false, WM_CUT);
            }
            break;
          case 'V': Paste(re); break;
          case 'Z':
            if (!re->undo.empty() && !re->readOnly) Restore(re, re->undo, re->redo);
            break;
          case 'Y':
            if (!re->redo.empty() && !re->readOnly) Restore(re, re->redo, re->undo);
            break;
          default: break;
        }
      }
      break;
  }
}

// Inserts a typed character. In a read-only window, keys that would have edited beep instead.
void Char(RichEdit* re, WPARAM ch) {
  if (Ctrl() && ch != '\r' && ch < 0x20) return;  // shortcuts were handled as keys
  if (re->readOnly) {
    if (ch >= 0x20 || ch == '\r' || ch == '\t' || ch == 0x08) MessageBeep(0);
    return;
  }
  if (ch == 0x08) {
    DeleteAround(re, false, WM_CHAR, ch);
    return;
  }
  DWORD style = static_cast<DWORD>(GetWindowLong(re->hwnd, GWL_STYLE));
  if (ch == '\r' || ch == '\n') {
    if (!(style & ES_MULTILINE)) return;
    ReplaceSel(re, U"\r", true, false, WM_CHAR, ch);
    return;
  }
  if (ch == '\t') {
    ReplaceSel(re, U"\t", true, true, WM_CHAR, ch);
    return;
  }
  if (ch < 0x20 || ch == 0x7F) return;
  // A space is an undo step of its own and ends the run. After "one two", undoing removes "two",
  // then the space, then "one".
  bool typing = ch != ' ';
  ReplaceSel(re, std::u32string(1, static_cast<char32_t>(ch)), true, typing, WM_CHAR, ch);
}

// Finds the link that covers a character and gives its span. Text with the link effect comes
// first; with URL detection on, a word between blanks that begins with a known prefix counts too.
// The range is written only when the answer is true.
bool IsLinkAt(RichEdit* re, int pos, CHARRANGE* range) {
  const RtfDocument& d = re->doc;
  if (pos < 0 || pos >= d.Length()) return false;
  auto isLink = [&](int k) { return (d.charFormats[d.charFmt[static_cast<std::size_t>(k)]].effects & CFE_LINK) != 0; };
  if (isLink(pos)) {
    int a = pos, b = pos;
    while (a > 0 && isLink(a - 1)) --a;
    while (b < d.Length() && isLink(b)) ++b;
    *range = {a, b};
    return true;
  }
  if (!re->autoUrl) return false;
  auto blank = [&](int k) {
    char32_t c = d.text[static_cast<std::size_t>(k)];
    return c <= U' ' || c == U'\r' || c == 0x3000;
  };
  if (blank(pos)) return false;
  int a = pos, b = pos;
  while (a > 0 && !blank(a - 1)) --a;
  while (b < d.Length() && !blank(b)) ++b;
  String word = d.Utf8(a, b);
  for (const char* prefix : {"http://", "https://", "ftp://", "www.", "mailto:", "file://"})
    if (word.rfind(prefix, 0) == 0) {
      *range = {a, b};
      return true;
    }
  return false;
}

// Reports a mouse message over a link to the parent. True means that the parent handled it, and a
// button press then neither moves the caret nor takes the focus.
bool SendLink(RichEdit* re, UINT msg, WPARAM wp, LPARAM lp) {
  if (!(re->eventMask & ENM_LINK)) return false;
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  int pos = CharFromPoint(re, pt);
  // The hit position is a boundary; the character under the point is the
  // one it starts unless the point lies left of its middle.
  CHARRANGE range;
  if (!IsLinkAt(re, pos, &range) && !(pos > 0 && IsLinkAt(re, pos - 1, &range))) return false;
  ENLINK el;
  el.msg = msg;
  el.wParam = wp;
  el.lParam = lp;
  el.chrg = range;
  return SendNotify(re->hwnd, EN_LINK, &el.nmhdr) != 0;
}

LRESULT GetLineText(RichEdit* re, int line, char* buffer) {
  EnsureLayout(re);
  if (!buffer || line < 0 || line >= static_cast<int>(re->lines.size())) return 0;
  WORD size;
  // By the message's contract the buffer's first word holds its size, so it has to be read before
  // the text overwrites it.
  std::memcpy(&size, buffer, sizeof size);
  const RtfLine& L = re->lines[static_cast<std::size_t>(line)];
  int e = L.end;
  if (e > L.start && (re->doc.text[static_cast<std::size_t>(e - 1)] == U'\r' || re->doc.text[static_cast<std::size_t>(e - 1)] == U'\v')) --e;
  String s = re->doc.Utf8(L.start, e);
  std::size_t n = std::min<std::size_t>(s.size(), size);
  std::memcpy(buffer, s.data(), n);
  // The terminator is written only if there is room; a line that fills the buffer comes back
  // without one, and the returned count tells its length.
  if (n < size) buffer[n] = 0;
  return static_cast<LRESULT>(n);
}

// Copies text out and returns its length without the terminator. A null buffer asks for the length
// needed. A cap of 5 stores 4 bytes of "hello" and a zero; the default cap trusts the caller to
// have made enough room.
LRESULT CopyOut(const String& s, char* buffer, std::size_t cap = static_cast<std::size_t>(-1)) {
  if (!buffer) return static_cast<LRESULT>(s.size());
  std::size_t n = std::min(s.size(), cap == 0 ? 0 : cap - 1);
  std::memcpy(buffer, s.data(), n);
  if (cap) buffer[n] = 0;
  return static_cast<LRESULT>(n);
}

void SetFontFormat(RichEdit* re, HFONT font) {
  LOGFONT lf;
  if (!font || !GetObject(font, sizeof lf, &lf)) return;
  CHARFORMAT cf;
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_CHARSET;
  // A negative height is the character height itself, while a positive one includes the line's
  // inner spacing and is scaled down: -16 gives 16 and 16 gives 13. Zero stands for 12.
  int px = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight > 0 ? lf.lfHeight * 3 / 4 + 1 : 12;
  // Pixels become twips at 96 per inch, so 16 pixels are 240 twips, or 12 points.
  cf.yHeight = MulDiv(px, 1440, 96);
  cf.dwEffects = (lf.lfWeight >= FW_SEMIBOLD ? CFE_BOLD : 0) | (lf.lfItalic ? CFE_ITALIC : 0) |
                 (lf.lfUnderline ? CFE_UNDERLINE : 0) | (lf.lfStrikeOut ? CFE_STRIKEOUT : 0);
  cf.bCharSet = lf.lfCharSet;
  std::memcpy(cf.szFaceName, lf.lfFaceName, LF_FACESIZE - 1);
  RtfDocument& d = re->doc;
  d.defaultChar = d.InternChar(ApplyCharFormat(d.charFormats[d.defaultChar], &cf, false));
  // Existing text takes the font as well, but keeps attributes outside the mask, such as its
  // colour. No snapshot is saved.
  for (auto& c : d.charFmt) c = d.InternChar(ApplyCharFormat(d.charFormats[c], &cf, false));
  re->dirty = true;
}


LRESULT RichEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  RichEdit* re = Get(hwnd);
  // This message creates the record and so has to be handled before the null check below.
  if (msg == WM_NCCREATE) {
    auto* r = new RichEdit;
    r->hwnd = hwnd;
    SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(r));
    auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
    r->readOnly = (cs->style & ES_READONLY) != 0;
    r->vscroll = (cs->style & WS_VSCROLL) != 0;
    // The window's initial text goes in directly, without an undo step or notifications.
    if (cs->lpszName && *cs->lpszName) r->doc.ReplaceText(0, 0, NormalizeBreaks(cs->lpszName), 0);
    return DefWindowProc(hwnd, msg, wp, lp);
  }
  // Windows sends some messages before WM_NCCREATE; they have no record to work on.
  if (!re) return DefWindowProc(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_NCDESTROY: {
      if (re->measureDc) DeleteDC(re->measureDc);
      re->layout.reset();
      // Cleared before the delete, so that a later message finds null instead of a freed record.
      SetWindowLongPtr(hwnd, 0, 0);
      delete re;
      return DefWindowProc(hwnd, msg, wp, lp);
    }
    case WM_PAINT:
      Paint(re);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      // The window's width decides where lines wrap.
      re->dirty = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      UpdateCaret(re, false);
      UpdateScrollBar(re);
      return 0;
    case WM_SETFOCUS:
      // Set first, because UpdateCaret creates the system caret only for a focused control.
      re->focused = true;
      UpdateCaret(re, false);
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyCommand(re, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      re->focused = false;
      re->dragging = false;
      DestroyCaret();
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyCommand(re, EN_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
      // A multiline control also wants Enter and Tab, which a dialog would otherwise use itself.
      if (GetWindowLong(hwnd, GWL_STYLE) & ES_MULTILINE) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_KEYDOWN:
      KeyDown(re, wp);
      return 0;
    case WM_CHAR:
      Char(re, wp);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The parent is asked first, so a link it handles can be clicked without changing the
      // selection.
      if (SendLink(re, msg, wp, lp)) return 0;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      int pos = CharFromPoint(re, pt);
      if (msg == WM_LBUTTONDBLCLK) {
        int a = pos, b = pos;
        while (a > 0 && IsWordChar(re->doc.text[static_cast<std::size_t>(a - 1)])) --a;
        while (b < re->doc.Length() && IsWordChar(re->doc.text[static_cast<std::size_t>(b)])) ++b;
        SetSel(re, a, b);
        return 0;
      }
      MoveCaret(re, pos, (wp & MK_SHIFT) != 0);
      re->dragging = true;
      // With the mouse captured, dragging goes on and the release arrives even outside the window.
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (re->dragging) {
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        MoveCaret(re, CharFromPoint(re, pt), true);
      } else {
        SendLink(re, msg, wp, lp);
      }
      return 0;
    case WM_LBUTTONUP:
      if (re->dragging) {
        re->dragging = false;
        ReleaseCapture();
      }
      // The release is reported over a link also after a press that placed
      // the caret, so that a click on a link can be completed.
      SendLink(re, msg, wp, lp);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      SendLink(re, msg, wp, lp);
      return DefWindowProc(hwnd, msg, wp, lp);
    case WM_MOUSEWHEEL: {
      int lh = re->lines.empty() ? 16 : re->lines.front().height;
      // One notch turned away from the user is +120 and moves the view three lines up.
      ScrollTo(re, re->scrollY - GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA * 3 * lh);
      return 0;
    }
    case WM_VSCROLL: {
      RECT r = FormatRect(re);
      int lh = re->lines.empty() ? 16 : re->lines.front().height;
      int page = std::max(1, static_cast<int>(r.bottom - r.top));
      switch (LOWORD(wp)) {
        case SB_LINEUP: ScrollTo(re, re->scrollY - lh); break;
        case SB_LINEDOWN: ScrollTo(re, re->scrollY + lh); break;
        case SB_PAGEUP: ScrollTo(re, re->scrollY - page); break;
        case SB_PAGEDOWN: ScrollTo(re, re->scrollY + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollTo(re, static_cast<SHORT>(HIWORD(wp))); break;
        case SB_TOP: ScrollTo(re, 0); break;
        case SB_BOTTOM: ScrollTo(re, ContentHeight(re)); break;
        default: break;
      }
      // The caret moves along with the text, without bringing the view back to it.
      UpdateCaret(re, false);
      return 0;
    }
    case WM_SETFONT:
      re->font = reinterpret_cast<HFONT>(wp);
      SetFontFormat(re, re->font);
      if (lp) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(re->font);
    case WM_SETTEXT: {
      // The formats at the start are read before Clear and then reused, so new text looks like the
      // text it replaces.
      std::uint16_t cf = re->doc.CharFormatAt(0);
      std::uint16_t pf = re->doc.ParaAt(0);
      std::u32string t = lp ? NormalizeBreaks(reinterpret_cast<const char*>(lp)) : std::u32string();
      re->doc.Clear();
      re->doc.finalPara = pf;
      re->doc.ReplaceText(0, 0, t, cf);
      re->undo.clear();
      re->redo.clear();
      re->anchor = re->caret = 0;
      re->scrollY = 0;
      re->scrollX = 0;
      Changed(re);
      // Has to follow Changed, which sets the flag; text set by the program does not count as a
      // modification.
      re->modified = false;
      return TRUE;
    }
    case WM_GETTEXT: {
      if (!lp || wp == 0) return 0;
      return CopyOut(PlainText(re->doc, 0, re->doc.Length()), reinterpret_cast<char*>(lp), wp);
    }
    case WM_GETTEXTLENGTH:
      // Counts the bytes after line ends have grown to CR LF, to match what WM_GETTEXT delivers.
      return static_cast<LRESULT>(PlainText(re->doc, 0, re->doc.Length()).size());
    case WM_CUT:
      if (!re->readOnly) {
        Copy(re);
        ReplaceSel(re, U"", true, false, WM_CUT);
      }
      return 0;
    case WM_COPY:
      Copy(re);
      return 0;
    case WM_PASTE:
    case EM_PASTESPECIAL:
      Paste(re);
      return 0;
    case WM_CLEAR:
      if (!re->readOnly) ReplaceSel(re, U"", true, false, WM_CLEAR);
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      if (re->undo.empty()) return FALSE;
      Restore(re, re->undo, re->redo);
      return TRUE;
    case EM_REDO:
      if (re->redo.empty()) return FALSE;
      Restore(re, re->redo, re->undo);
      return TRUE;
    case EM_CANUNDO:
      return re->undo.empty() ? FALSE : TRUE;
    case EM_CANREDO:
      return re->redo.empty() ? FALSE : TRUE;
    case EM_EMPTYUNDOBUFFER:
      re->undo.clear();
      re->redo.clear();
      return 0;
    case EM_STOPGROUPTYPING:
      re->typing = false;
      return 0;
    case EM_SETUNDOLIMIT:
      return static_cast<LRESULT>(std::min<WPARAM>(wp, kUndoDepth));
    case EM_CANPASTE:
      return (IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(RtfClipFormat())) && !re->readOnly;
    case EM_GETSEL: {
      if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(re->SelMin());
      if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(re->SelMax());
      // Larger positions do not fit the two 16-bit halves of the answer; the pointers above still
      // receive them in full.
      if (re->SelMax() > 0xFFFF) return -1;
      return MAKELONG(re->SelMin(), re->SelMax());
    }
    case EM_EXGETSEL:
      if (lp) *reinterpret_cast<CHARRANGE*>(lp) = {re->SelMin(), re->SelMax()};
      return 0;
    case EM_SETSEL:
    case EM_EXSETSEL: {
      LONG a, b;
      if (msg == EM_SETSEL) {
        a = static_cast<LONG>(static_cast<LONG_PTR>(wp));
        b = static_cast<LONG>(lp);
      } else {
        if (!lp) return re->SelMax();
        a = reinterpret_cast<CHARRANGE*>(lp)->cpMin;
        b = reinterpret_cast<CHARRANGE*>(lp)->cpMax;
      }
      int n = re->doc.Length();
      // The pair 0 and -1 selects everything, a negative start drops the selection at its end, and
      // a negative end alone reaches to the end of the text.
      if (a == 0 && b == -1) SetSel(re, 0, n);
      else if (a < 0) SetSel(re, re->SelMax(), re->SelMax());
      else SetSel(re, a, b < 0 ? n : b);
      return re->SelMax();
    }
    case EM_REPLACESEL:
      // The wParam says whether the change can be undone. The read-only flag is not consulted
      // here, so a program can still add text to a read-only window.
      if (lp) ReplaceSel(re, NormalizeBreaks(reinterpret_cast<const char*>(lp)), wp != 0, false, EM_REPLACESEL, wp, lp);
      else ReplaceSel(re, U"", wp != 0, false, EM_REPLACESEL, wp, lp);
      return 0;
    case EM_GETSELTEXT:
      return CopyOut(re->doc.Utf8(re->SelMin(), re->SelMax()), reinterpret_cast<char*>(lp));
    case EM_GETTEXTRANGE: {
      auto* tr = reinterpret_cast<TEXTRANGE*>(lp);
      if (!tr || !tr->lpstrText) return 0;
      int n = re->doc.Length();
      int a = std::clamp<int>(tr->chrg.cpMin, 0, n);
      int b = tr->chrg.cpMax < 0 ? n : std::clamp<int>(tr->chrg.cpMax, a, n);
      return CopyOut(re->doc.Utf8(a, b), tr->lpstrText);
    }
    case EM_GETTEXTLENGTHEX: {
      auto* g = reinterpret_cast<GETTEXTLENGTHEX*>(wp);
      DWORD flags = g ? g->flags : GTL_DEFAULT;
      if (flags & GTL_NUMBYTES) return static_cast<LRESULT>(PlainText(re->doc, 0, re->doc.Length()).size());
      int crs = static_cast<int>(std::count(re->doc.text.begin(), re->doc.text.end(), U'\r'));
      // A break counts as one character, or as two with GTL_USECRLF: "a\rb" gives 3 or 4.
      return re->doc.Length() + ((flags & GTL_USECRLF) ? crs : 0);
    }
    case EM_SELECTIONTYPE: {
      int len = re->SelMax() - re->SelMin();
      return len == 0 ? SEL_EMPTY : SEL_TEXT | (len > 1 ? SEL_MULTICHAR : 0);
    }
    case EM_HIDESELECTION:
      re->hideSel = wp != 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETCHARFORMAT:
      return GetCharFormat(re, wp, reinterpret_cast<CHARFORMAT*>(lp));
    case EM_SETCHARFORMAT:
      return SetCharFormat(re, wp, reinterpret_cast<const CHARFORMAT*>(lp));
    case EM_GETPARAFORMAT: {
      auto* pf = reinterpret_cast<PARAFORMAT*>(lp);
      if (!pf || pf->cbSize < sizeof(PARAFORMAT)) return 0;
      bool ext = pf->cbSize >= sizeof(PARAFORMAT2);
      std::vector<int> paras = SelectedParagraphs(re);
      const RtfParaFormat& p0 = re->doc.paraFormats[re->doc.ParaAt(paras.front())];
      DWORD mask = PFM_ALL | (ext ? PFM_SPACEBEFORE | PFM_SPACEAFTER | PFM_LINESPACING : 0);
      for (int e : paras) {
        const RtfParaFormat& p = re->doc.paraFormats[re->doc.ParaAt(e)];
        if (p.startIndent != p0.startIndent) mask &= ~PFM_STARTINDENT;
        if (p.rightIndent != p0.rightIndent) mask &= ~PFM_RIGHTINDENT;
        if (p.offset != p0.offset) mask &= ~PFM_OFFSET;
        if (p.alignment != p0.alignment) mask &= ~PFM_ALIGNMENT;
        if (p.tabs != p0.tabs) mask &= ~PFM_TABSTOPS;
        if (p.numbering != p0.numbering) mask &= ~PFM_NUMBERING;
        if (p.spaceBefore != p0.spaceBefore) mask &= ~PFM_SPACEBEFORE;
        if (p.spaceAfter != p0.spaceAfter) mask &= ~PFM_SPACEAFTER;
      }
      FillParaFormat(p0, pf, ext);
      pf->dwMask = mask;
      return static_cast<LRESULT>(mask);
    }
    case EM_SETPARAFORMAT: {
      auto* pf = reinterpret_cast<const PARAFORMAT*>(lp);
      if (!pf || pf->cbSize < sizeof(PARAFORMAT)) return 0;
      bool ext = pf->cbSize >= sizeof(PARAFORMAT2);
      // Paragraph formats affect whole paragraphs, so protection is checked from the start of the
      // first to the end of the last.
      if (!MayChange(re, re->doc.ParagraphStart(re->SelMin()), re->doc.ParagraphEnd(re->SelMax()), EM_SETPARAFORMAT, wp, lp))
        return 0;
      PushUndo(re, false);
      for (int e : SelectedParagraphs(re))
        re->doc.SetParaAt(e, re->doc.InternPara(ApplyParaFormat(re->doc.paraFormats[re->doc.ParaAt(e)], pf, ext)));
      re->modified = true;
      re->dirty = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      UpdateCaret(re, false);
      return TRUE;
    }
    case EM_SETEVENTMASK: {
      DWORD old = re->eventMask;
      re->eventMask = static_cast<DWORD>(lp);
      return static_cast<LRESULT>(old);
    }
    case EM_GETEVENTMASK:
      return static_cast<LRESULT>(re->eventMask);
    case EM_SETBKGNDCOLOR: {
      COLORREF old = re->bkSystem ? GetSysColor(COLOR_WINDOW) : re->bkColor;
      re->bkSystem = wp != 0;
      re->bkColor = static_cast<COLORREF>(lp);
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case EM_STREAMIN: {
      auto* es = reinterpret_cast<EDITSTREAM*>(lp);
      if (!es) return 0;
      es->dwError = 0;
      // The stream is read to its end before the document is touched, so the callback does not run
      // in the middle of a change.
      std::string bytes = ReadStream(es);
      bool rtf = (wp & 0x3) == SF_RTF || (wp & 0x3) == SF_RTFNOOBJS;
      // Data announced as rich text that does not look like it is taken as plain text.
      RtfDocument piece = rtf && LooksLikeRtf(bytes) && !re->plainMode ? ReadRtf(bytes) : PlainDocument(re, bytes);
      if (wp & SFF_SELECTION) {
        ReplaceSelDoc(re, piece, true);
      } else {
        // The whole text: formats come from the stream; plain text keeps the
        // format of the text it replaces.
        if (rtf && LooksLikeRtf(bytes)) {
          re->doc = std::move(piece);
        } else {
          std::uint16_t pf = re->doc.ParaAt(0);
          std::uint16_t cf = re->doc.CharFormatAt(0);
          std::u32string t = piece.text;
          re->doc.Clear();
          re->doc.finalPara = pf;
          re->doc.ReplaceText(0, 0, t, cf);
        }
        re->undo.clear();
        re->redo.clear();
        re->anchor = re->caret = 0;
        re->scrollY = 0;
        re->scrollX = 0;
        Changed(re);
        re->modified = false;
        return re->doc.Length();
      }
      return piece.Length();
    }
    case EM_STREAMOUT: {
      auto* es = reinterpret_cast<EDITSTREAM*>(lp);
      if (!es) return 0;
      es->dwError = 0;
      int a = 0, b = re->doc.Length();
      // Without SFF_SELECTION the whole document is written.
      if (wp & SFF_SELECTION) a = re->SelMin(), b = re->SelMax();
      bool rtf = ((wp & 0x3) == SF_RTF || (wp & 0x3) == SF_RTFNOOBJS) && !re->plainMode;
      return WriteStream(es, rtf ? WriteRtf(re->doc, a, b) : PlainText(re->doc, a, b));
    }
    case EM_FINDTEXT:
    case EM_FINDTEXTEX: {
      auto* ft = reinterpret_cast<FINDTEXTEX*>(lp);
      if (!ft) return -1;
      CHARRANGE found{-1, -1};
      LONG r = Find(re, wp, ft->chrg, ft->lpstrText, &found);
      // A plain FINDTEXT has no chrgText field, so writing it for EM_FINDTEXT would go past the
      // caller's structure.
      if (msg == EM_FINDTEXTEX) ft->chrgText = found;
      return r;
    }
    case EM_FORMATRANGE:
      return FormatRange(re, wp != 0, reinterpret_cast<FORMATRANGE*>(lp));
    case EM_DISPLAYBAND: {
      if (!re->haveRange) return FALSE;
      // Works on a copy, because FormatRange writes the height it used into the structure it is
      // given.
      FORMATRANGE fr = re->lastRange;
      FormatRange(re, true, &fr);
      return TRUE;
    }
    case EM_SETTARGETDEVICE:
      // A zero lParam wraps at the window, wParam 0 with lParam 1 turns wrapping off, and other
      // values are a line width in twips.
      re->targetWidthTwips = lp == 0 ? 0 : (wp == 0 && lp == 1) ? -1 : static_cast<int>(lp);
      re->dirty = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case EM_GETLINECOUNT:
      EnsureLayout(re);
      return std::max<LRESULT>(1, static_cast<LRESULT>(re->lines.size()));
    case EM_LINEINDEX: {
      EnsureLayout(re);
      int line = static_cast<int>(static_cast<LONG_PTR>(wp));
      if (line < 0) line = LineOf(re, re->caret);
      if (line >= static_cast<int>(re->lines.size())) return re->lines.empty() && line == 0 ? 0 : -1;
      return re->lines[static_cast<std::size_t>(line)].start;
    }
    case EM_LINELENGTH: {
      EnsureLayout(re);
      int pos = static_cast<int>(static_cast<LONG_PTR>(wp));
      if (re->lines.empty()) return 0;
      // The wParam is a character position, not a line number; a negative one means the caret's
      // line.
      const RtfLine& L = re->lines[static_cast<std::size_t>(LineOf(re, pos < 0 ? re->caret : pos))];
      int e = L.end;
      if (e > L.start && (re->doc.text[static_cast<std::size_t>(e - 1)] == U'\r' || re->doc.text[static_cast<std::size_t>(e - 1)] == U'\v')) --e;
      return e - L.start;
    }
    case EM_GETLINE:
      return GetLineText(re, static_cast<int>(wp), reinterpret_cast<char*>(lp));
    case EM_LINEFROMCHAR: {
      int pos = static_cast<int>(static_cast<LONG_PTR>(wp));
      return LineOf(re, pos < 0 ? re->caret : pos);
    }
    case EM_EXLINEFROMCHAR:
      return LineOf(re, static_cast<int>(lp));
    case EM_POSFROMCHAR: {
      if (wp) {
        *reinterpret_cast<POINT*>(wp) = PosOf(re, static_cast<int>(lp));
        return 0;
      }
      POINT p = PosOf(re, static_cast<int>(static_cast<LONG_PTR>(wp)));
      return MAKELONG(p.x, p.y);
    }
    case EM_CHARFROMPOS:
      if (!lp) return 0;
      return CharFromPoint(re, *reinterpret_cast<POINT*>(lp));
    case EM_SCROLLCARET:
      UpdateCaret(re, true);
      return 0;
    case EM_GETFIRSTVISIBLELINE: {
      EnsureLayout(re);
      // A line that is partly scrolled out at the top still counts as the first visible one.
      for (std::size_t i = 0; i < re->lines.size(); ++i)
        if (re->lines[i].y + re->lines[i].height > re->scrollY) return static_cast<LRESULT>(i);
      return 0;
    }
    case EM_LINESCROLL: {
      int lh = re->lines.empty() ? 16 : re->lines.front().height;
      ScrollTo(re, re->scrollY + static_cast<int>(lp) * lh);
      UpdateCaret(re, false);
      return TRUE;
    }
    case EM_SCROLL: {
      WPARAM code = wp == SB_LINEUP || wp == SB_LINEDOWN || wp == SB_PAGEUP || wp == SB_PAGEDOWN ? wp : SB_LINEDOWN;
      SendMessage(hwnd, WM_VSCROLL, code, 0);
      return MAKELONG(1, 1);
    }
    case EM_GETMODIFY:
      return re->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      re->modified = wp != 0;
      return 0;
    case EM_SETREADONLY: {
      re->readOnly = wp != 0;
      LONG st = GetWindowLong(hwnd, GWL_STYLE);
      // The style bit is kept in step with the field, so that code reading the window's style sees
      // the same state.
      SetWindowLong(hwnd, GWL_STYLE, re->readOnly ? (st | static_cast<LONG>(ES_READONLY)) : (st & ~static_cast<LONG>(ES_READONLY)));
      return TRUE;
    }
    case EM_SETOPTIONS: {
      DWORD v = static_cast<DWORD>(lp);
      // Read-only has its own field, so it is added to the options before the operation and split
      // off again afterwards.
      DWORD cur = re->options | (re->readOnly ? ECO_READONLY : 0);
      switch (wp) {
        case ECOOP_SET: cur = v; break;
        case ECOOP_OR: cur |= v; break;
        case ECOOP_AND: cur &= v; break;
        case ECOOP_XOR: cur ^= v; break;
        default: break;
      }
      re->readOnly = (cur & ECO_READONLY) != 0;
      re->options = cur & ~ECO_READONLY;
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(cur);
    }
    case EM_GETOPTIONS:
      return static_cast<LRESULT>(re->options | (re->readOnly ? ECO_READONLY : 0));
    case EM_LIMITTEXT:
      // Zero asks for the largest limit here, while EM_EXLIMITTEXT takes zero as 65536.
      re->limit = wp == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wp, 0x7FFFFFFE));
      return 0;
    case EM_EXLIMITTEXT:
      re->limit = lp <= 0 ? 65536 : static_cast<int>(std::min<LPARAM>(lp, 0x7FFFFFFE));
      return 0;
    case EM_GETLIMITTEXT:
      return re->limit;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (lp) {
        re->fmt = *reinterpret_cast<const RECT*>(lp);
        re->fmtSet = true;
      } else {
        re->fmtSet = false;
      }
      re->dirty = true;
      // EM_SETRECTNP differs just in not asking for a repaint; the lines are laid out again in
      // both cases.
      if (msg == EM_SETRECT) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETRECT:
      if (lp) *reinterpret_cast<RECT*>(lp) = FormatRect(re);
      return 0;
    case EM_SETMARGINS:
      return 0;
    case EM_AUTOURLDETECT:
      re->autoUrl = wp != 0;
      return 0;
    case EM_GETAUTOURLDETECT:
      return re->autoUrl ? TRUE : FALSE;
    case EM_SETTEXTMODE:
      if (re->doc.Length() > 0) return static_cast<LRESULT>(static_cast<LONG>(0x80070057));  // E_INVALIDARG: only while empty
      re->plainMode = (wp & TM_PLAINTEXT) != 0;
      return 0;
    case EM_GETTEXTMODE:
      return re->plainMode ? TM_PLAINTEXT : TM_RICHTEXT;
    case EM_SETTYPOGRAPHYOPTIONS:
      return TRUE;
    case EM_GETTYPOGRAPHYOPTIONS:
      return 0;
    case EM_GETOLEINTERFACE:
      // No embedded objects: there is no object interface to give.
      if (lp) *reinterpret_cast<void**>(lp) = nullptr;
      return 0;
    case EM_SETOLECALLBACK:
      return 0;
    case EM_REQUESTRESIZE: {
      REQRESIZE rr;
      GetClientRect(hwnd, &rr.rc);
      // The two extra pixels are the border that FormatRect takes off at the top and bottom.
      rr.rc.bottom = rr.rc.top + ContentHeight(re) + 2;
      if (re->eventMask & ENM_REQUESTRESIZE) SendNotify(hwnd, EN_REQUESTRESIZE, &rr.nmhdr);
      return 0;
    }
    case EM_SHOWSCROLLBAR:
      ShowScrollBar(hwnd, static_cast<int>(wp), lp != 0);
      return 0;
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

}  // namespace

// Registers the same window procedure under both class names.
void RegisterRichEditClass() {
  for (const char* name : {RICHEDIT_CLASS, RICHEDIT_CLASS10A}) {
    WNDCLASS wc;
    // Without CS_DBLCLKS the window would not receive WM_LBUTTONDBLCLK, and selecting a word would
    // not work.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = RichEditProc;
    // Reserves the room in each window for the record pointer that Get reads.
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = name;
    RegisterClass(&wc);
  }
}
