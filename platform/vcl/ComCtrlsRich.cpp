/*
 * Wraps a rich edit window in a control by turning property reads and writes into window messages.
 * Character and paragraph formats travel in structures whose mask names the fields that count, and
 * the text travels as a byte stream through two callbacks. The attribute objects and the line list
 * hold no text or format of their own: they point back to the control and ask its window each
 * time, creating it if need be. Style settings live in the control's fields and are applied when
 * the window is created. When a window is torn down, its text and modified flag are kept in fields
 * and put back into the next one.
 */
#include "vcl/ComCtrlsRich.h"

#include <algorithm>
#include <cstring>

#include "comctl/CommCtrl.h"
#include "comctl/RichEditApi.h"
#include "print/Printers.h"
#include "rtl/Streams.h"
#include "rtl/SysUtils.h"


namespace {

// A point is 1/72 inch and a twip 1/1440 inch, so 12 points make 240 twips.
constexpr int kTwipsPerPoint = 20;

// Sink for EM_STREAMOUT. The cookie is the address of the string StreamOut collects into.
// Reporting all cb bytes as done and returning 0 keeps the window sending.
DWORD AppendCallback(DWORD_PTR cookie, BYTE* buf, LONG cb, LONG* done) {
  reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<char*>(buf), static_cast<std::size_t>(cb));
  *done = cb;
  return 0;
}

// Read position over bytes owned by the caller. pos stays at or below the size, so the subtraction
// in ReadCallback can't wrap around.
struct Source {
  const std::string* bytes;
  std::size_t pos;
};

// Feed for EM_STREAMIN, handing out at most cb bytes a call. With 10000 bytes and a cb of 4096 the
// calls give 4096, 4096 and 1808. The next one gives 0, which tells the window that the data has
// ended.
DWORD ReadCallback(DWORD_PTR cookie, BYTE* buf, LONG cb, LONG* done) {
  auto* s = reinterpret_cast<Source*>(cookie);
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(cb), s->bytes->size() - s->pos);
  std::memcpy(buf, s->bytes->data() + s->pos, n);
  s->pos += n;
  *done = static_cast<LONG>(n);
  return 0;
}

// Collects everything from the stream's current position to its end. A short read is no end; only
// a result of zero or less stops the loop.
std::string ReadAll(TStream* stream) {
  std::string bytes;
  char buf[8192];
  for (;;) {
    int n = stream->Read(buf, sizeof buf);
    if (n <= 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------
// TTextAttributes

QUILLA_PUBLISHED(TTextAttributes)

TTextAttributes::TTextAttributes(TCustomRichEdit* AOwner, TAttributeType AType) : FRichEdit(AOwner), FType(AType) {}

// Format must point to a CHARFORMAT2, which is cleared first and then filled by the window. The
// window reports in dwMask which attributes are the same throughout the selection.
void TTextAttributes::Get(void* Format) {
  auto* cf = static_cast<CHARFORMAT2*>(Format);
  *cf = CHARFORMAT2{};
  // The format lives in the window alone, so even reading a property creates the window if there
  // is none yet.
  FRichEdit->HandleNeeded();
  SendMessage(FRichEdit->Handle(), EM_GETCHARFORMAT, FType == atSelected ? SCF_SELECTION : SCF_DEFAULT,
              reinterpret_cast<LPARAM>(cf));
}

// Applies only the fields named in dwMask. Each setter therefore sets the mask bits for its own
// attribute and leaves the others as they are in the text.
void TTextAttributes::Set(void* Format) {
  FRichEdit->HandleNeeded();
  SendMessage(FRichEdit->Handle(), EM_SETCHARFORMAT, FType == atSelected ? SCF_SELECTION : SCF_DEFAULT,
              reinterpret_cast<LPARAM>(Format));
}

String TTextAttributes::Name() {
  CHARFORMAT2 cf;
  Get(&cf);
  return cf.szFaceName;
}

void TTextAttributes::SetName(const String& Value) {
  CHARFORMAT2 cf;
  cf.dwMask = CFM_FACE;
  // Copies at most LF_FACESIZE - 1 characters, so a longer font name is cut.
  std::strncpy(cf.szFaceName, Value.c_str(), LF_FACESIZE - 1);
  Set(&cf);
}

int TTextAttributes::Size() {
  CHARFORMAT2 cf;
  Get(&cf);
  // The division drops fractions: 10.5 points are 210 twips and read as 10.
  return cf.yHeight / kTwipsPerPoint;
}

void TTextAttributes::SetSize(int Value) {
  CHARFORMAT2 cf;
  cf.dwMask = CFM_SIZE;
  cf.yHeight = Value * kTwipsPerPoint;
  Set(&cf);
}

// Converts at a fixed 96 pixels per inch, whatever the screen's real resolution: 12 points give 16
// pixels. MulDiv rounds to the nearest, so 10 points give 13, and SetHeight(13) comes back to 10.
int TTextAttributes::Height() { return MulDiv(Size(), 96, 72); }

void TTextAttributes::SetHeight(int Value) { SetSize(MulDiv(Value, 72, 96)); }

TColor TTextAttributes::Color() {
  CHARFORMAT2 cf;
  Get(&cf);
  // Automatic colour has no fixed RGB value in crTextColor, so the effect bit is tested first and
  // reported as clWindowText.
  return (cf.dwEffects & CFE_AUTOCOLOR) ? clWindowText : static_cast<TColor>(cf.crTextColor);
}

void TTextAttributes::SetColor(TColor Value) {
  CHARFORMAT2 cf;
  cf.dwMask = CFM_COLOR;
  // The counterpart of Color: clWindowText becomes the automatic colour and not a fixed RGB value,
  // so the text follows the system's window text colour.
  if (Value == clWindowText) cf.dwEffects = CFE_AUTOCOLOR;
  else cf.crTextColor = ColorToRGB(Value);
  Set(&cf);
}

TFontStyles TTextAttributes::Style() {
  CHARFORMAT2 cf;
  Get(&cf);
  TFontStyles s;
  if (cf.dwEffects & CFE_BOLD) s << fsBold;
  if (cf.dwEffects & CFE_ITALIC) s << fsItalic;
  if (cf.dwEffects & CFE_UNDERLINE) s << fsUnderline;
  if (cf.dwEffects & CFE_STRIKEOUT) s << fsStrikeOut;
  return s;
}

void TTextAttributes::SetStyle(TFontStyles Value) {
  CHARFORMAT2 cf;
  // All four bits are in the mask, so a style absent from Value is switched off and not left as it
  // was.
  cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
  if (Value.Contains(fsBold)) cf.dwEffects |= CFE_BOLD;
  if (Value.Contains(fsItalic)) cf.dwEffects |= CFE_ITALIC;
  if (Value.Contains(fsUnderline)) cf.dwEffects |= CFE_UNDERLINE;
  if (Value.Contains(fsStrikeOut)) cf.dwEffects |= CFE_STRIKEOUT;
  Set(&cf);
}

TFontCharset TTextAttributes::Charset() {
  CHARFORMAT2 cf;
  Get(&cf);
  return cf.bCharSet;
}

void TTextAttributes::SetCharset(TFontCharset Value) {
  CHARFORMAT2 cf;
  cf.dwMask = CFM_CHARSET;
  cf.bCharSet = static_cast<BYTE>(Value);
  Set(&cf);
}

TFontPitch TTextAttributes::Pitch() {
  CHARFORMAT2 cf;
  Get(&cf);
  // The low two bits hold the pitch and the higher ones the font family, which must be masked off
  // before comparing.
  switch (cf.bPitchAndFamily & 3) {
    case FIXED_PITCH: return fpFixed;
    case VARIABLE_PITCH: return fpVariable;
    default: return fpDefault;
  }
}

void TTextAttributes::SetPitch(TFontPitch) {}  // the window keeps no pitch of its own

bool TTextAttributes::Protected() {
  CHARFORMAT2 cf;
  Get(&cf);
  return (cf.dwEffects & CFE_PROTECTED) != 0;
}

void TTextAttributes::SetProtected(bool Value) {
  CHARFORMAT2 cf;
  cf.dwMask = CFM_PROTECTED;
  cf.dwEffects = Value ? CFE_PROTECTED : 0;
  Set(&cf);
}

// Relies on the mask that Get brings back. If half of the selection is bold, CFM_BOLD is missing
// from it and so is caBold from the result.
TConsistentAttributes TTextAttributes::ConsistentAttributes() {
  CHARFORMAT2 cf;
  Get(&cf);
  TConsistentAttributes r;
  if (cf.dwMask & CFM_BOLD) r << caBold;
  if (cf.dwMask & CFM_COLOR) r << caColor;
  if (cf.dwMask & CFM_FACE) r << caFace;
  if (cf.dwMask & CFM_ITALIC) r << caItalic;
  if (cf.dwMask & CFM_SIZE) r << caSize;
  if (cf.dwMask & CFM_STRIKEOUT) r << caStrikeOut;
  if (cf.dwMask & CFM_UNDERLINE) r << caUnderline;
  if (cf.dwMask & CFM_PROTECTED) r << caProtected;
  return r;
}

// Takes a font or another attributes object; anything else goes to the base class.
void TTextAttributes::Assign(TPersistent* Source) {
  if (auto* f = dynamic_cast<TFont*>(Source)) {
    CHARFORMAT2 cf;
    // One message carries the whole font. The mask covers all four styles, so a plain font also
    // removes bold or italic from the target.
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_CHARSET;
    std::strncpy(cf.szFaceName, f->Name().c_str(), LF_FACESIZE - 1);
    cf.yHeight = f->Size() * kTwipsPerPoint;
    if (f->Color() == clWindowText) cf.dwEffects |= CFE_AUTOCOLOR;
    else cf.crTextColor = ColorToRGB(f->Color());
    TFontStyles s = f->Style();
    if (s.Contains(fsBold)) cf.dwEffects |= CFE_BOLD;
    if (s.Contains(fsItalic)) cf.dwEffects |= CFE_ITALIC;
    if (s.Contains(fsUnderline)) cf.dwEffects |= CFE_UNDERLINE;
    if (s.Contains(fsStrikeOut)) cf.dwEffects |= CFE_STRIKEOUT;
    cf.bCharSet = static_cast<BYTE>(f->Charset());
    Set(&cf);
    return;
  }
  if (auto* t = dynamic_cast<TTextAttributes*>(Source)) {
    CHARFORMAT2 cf;
    // The mask read from the source is passed on unchanged, so attributes that are mixed in the
    // source selection are left alone in the target.
    t->Get(&cf);
    Set(&cf);
    return;
  }
  TPersistent::Assign(Source);
}

// The reverse of Assign for fonts. Each getter asks the window afresh, and protection is left out
// because it is set apart from the font attributes handled here.
void TTextAttributes::AssignTo(TPersistent* Dest) {
  if (auto* f = dynamic_cast<TFont*>(Dest)) {
    TTextAttributes* self = this;
    f->SetName(self->Name());
    f->SetSize(self->Size());
    f->SetColor(self->Color());
    f->SetStyle(self->Style());
    f->SetCharset(self->Charset());
    return;
  }
  TPersistent::AssignTo(Dest);
}

// ---------------------------------------------------------------------------
// TParaAttributes

QUILLA_PUBLISHED(TParaAttributes)

TParaAttributes::TParaAttributes(TCustomRichEdit* AOwner) : FRichEdit(AOwner) {}

// Format must point to a PARAFORMAT. Unlike the character messages, this one takes no scope flag
// and works on the paragraphs of the selection.
void TParaAttributes::Get(void* Format) {
  auto* pf = static_cast<PARAFORMAT*>(Format);
  *pf = PARAFORMAT{};
  FRichEdit->HandleNeeded();
  SendMessage(FRichEdit->Handle(), EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(pf));
}

void TParaAttributes::Set(void* Format) {
  FRichEdit->HandleNeeded();
  SendMessage(FRichEdit->Handle(), EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(Format));
}

TAlignment TParaAttributes::Alignment() {
  PARAFORMAT pf;
  Get(&pf);
  // Any alignment other than right or centre reads as left.
  return pf.wAlignment == PFA_RIGHT ? taRightJustify : pf.wAlignment == PFA_CENTER ? taCenter : taLeftJustify;
}

void TParaAttributes::SetAlignment(TAlignment Value) {
  PARAFORMAT pf;
  pf.dwMask = PFM_ALIGNMENT;
  pf.wAlignment = Value == taRightJustify ? PFA_RIGHT : Value == taCenter ? PFA_CENTER : PFA_LEFT;
  Set(&pf);
}

int TParaAttributes::FirstIndent() {
  PARAFORMAT pf;
  Get(&pf);
  // In twips in the window, in points here. With FirstIndent 36 and LeftIndent -18 the window
  // holds 720 and -360, and the lines after the first start at 18 points.
  return pf.dxStartIndent / kTwipsPerPoint;
}

void TParaAttributes::SetFirstIndent(int Value) {
  PARAFORMAT pf;
  pf.dwMask = PFM_STARTINDENT;
  pf.dxStartIndent = Value * kTwipsPerPoint;
  Set(&pf);
}

int TParaAttributes::LeftIndent() {
  PARAFORMAT pf;
  Get(&pf);
  return pf.dxOffset / kTwipsPerPoint;
}

void TParaAttributes::SetLeftIndent(int Value) {
  PARAFORMAT pf;
  pf.dwMask = PFM_OFFSET;
  pf.dxOffset = Value * kTwipsPerPoint;
  Set(&pf);
}

int TParaAttributes::RightIndent() {
  PARAFORMAT pf;
  Get(&pf);
  return pf.dxRightIndent / kTwipsPerPoint;
}

void TParaAttributes::SetRightIndent(int Value) {
  PARAFORMAT pf;
  pf.dwMask = PFM_RIGHTINDENT;
  pf.dxRightIndent = Value * kTwipsPerPoint;
  Set(&pf);
}

TNumberingStyle TParaAttributes::Numbering() {
  PARAFORMAT pf;
  Get(&pf);
  // Numbering kinds other than bullets read as nsNone.
  return pf.wNumbering == PFN_BULLET ? nsBullet : nsNone;
}

void TParaAttributes::SetNumbering(TNumberingStyle Value) {
  PARAFORMAT pf;
  pf.dwMask = PFM_NUMBERING;
  pf.wNumbering = Value == nsBullet ? PFN_BULLET : 0;
  Set(&pf);
}

int TParaAttributes::Tab(int Index) {
  PARAFORMAT pf;
  Get(&pf);
  // An index outside 0 to MAX_TAB_STOPS - 1 gives 0 and raises no error; SetTab ignores such an
  // index.
  if (Index < 0 || Index >= MAX_TAB_STOPS) return 0;
  return pf.rgxTabs[Index] / kTwipsPerPoint;
}

void TParaAttributes::SetTab(int Index, int Value) {
  if (Index < 0 || Index >= MAX_TAB_STOPS) return;
  PARAFORMAT pf;
  // PFM_TABSTOPS replaces the whole list of stops, so the present ones are read first and sent
  // back along with the changed one.
  Get(&pf);
  pf.dwMask = PFM_TABSTOPS;
  // Setting a stop beyond the end lengthens the list: with 2 stops, SetTab(4, 72) makes the count
  // 5 and stores 1440 twips in slot 4.
  if (pf.cTabCount <= Index) pf.cTabCount = static_cast<SHORT>(Index + 1);
  pf.rgxTabs[Index] = Value * kTwipsPerPoint;
  Set(&pf);
}

int TParaAttributes::TabCount() {
  PARAFORMAT pf;
  Get(&pf);
  return pf.cTabCount;
}

void TParaAttributes::SetTabCount(int Value) {
  PARAFORMAT pf;
  Get(&pf);
  pf.dwMask = PFM_TABSTOPS;
  // Clamped to the size of rgxTabs. A smaller count drops stops from the end, and 0 or less
  // removes them all.
  pf.cTabCount = static_cast<SHORT>(std::clamp(Value, 0, MAX_TAB_STOPS));
  Set(&pf);
}

void TParaAttributes::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TParaAttributes*>(Source)) {
    PARAFORMAT pf;
    p->Get(&pf);
    // Forces every field across, whatever mask the source reported. This differs from
    // TTextAttributes::Assign, which keeps the source's mask.
    pf.dwMask = PFM_ALL;
    Set(&pf);
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TRichEditStrings

QUILLA_IMPLEMENT_CLASS(TRichEditStrings)

int TRichEditStrings::Count() const {
  HWND h = FRichEdit->Handle();
  int n = static_cast<int>(SendMessage(h, EM_GETLINECOUNT, 0, 0));
  // The empty line after a final line break is no item.
  LRESULT last = SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(n - 1), 0);
  // EM_LINELENGTH takes a character position and not a line number, hence the EM_LINEINDEX before
  // it. An empty window reports one line of length 0, so Count gives 0. Only one line is dropped:
  // text \"a\\r\\r\" has three lines and counts as 2.
  if (n > 0 && SendMessage(h, EM_LINELENGTH, static_cast<WPARAM>(last), 0) == 0) --n;
  return n;
}

String TRichEditStrings::Strings(int index) const {
  HWND h = FRichEdit->Handle();
  if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
  LRESULT start = SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(index), 0);
  LRESULT len = SendMessage(h, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
  // Four bytes a character leave room for multibyte text, and the 8 extra for the size word and a
  // line break: 5 characters get 28 bytes.
  std::string buf(static_cast<std::size_t>(len) * 4 + 8, '\0');
  // EM_GETLINE expects the buffer's size in its first 16-bit word, so the value is capped at
  // 65535. The line's text then overwrites it.
  WORD cap = static_cast<WORD>(std::min<std::size_t>(buf.size(), 0xFFFF));
  std::memcpy(buf.data(), &cap, sizeof cap);
  LRESULT n = SendMessage(h, EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf.data()));
  // The window returns the number of bytes copied and adds no terminating zero, so the buffer must
  // be cut to that count.
  buf.resize(static_cast<std::size_t>(n));
  while (!buf.empty() && (buf.back() == '\r' || buf.back() == '\n')) buf.pop_back();
  return buf;
}

void TRichEditStrings::SetStrings(int index, const String& s) {
  HWND h = FRichEdit->Handle();
  if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
  LRESULT start = SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(index), 0);
  LRESULT len = SendMessage(h, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
  // The length excludes the line break, so the range covers the text only and the line stays
  // separate from the next. The selection moves here as a side effect, as it does in Insert and
  // Delete.
  CHARRANGE cr{static_cast<LONG>(start), static_cast<LONG>(start + len)};
  SendMessage(h, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  // The zero wParam keeps this replacement out of the undo list, unlike SetSelText.
  SendMessage(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(s.c_str()));
}

void TRichEditStrings::Insert(int index, const String& s) {
  HWND h = FRichEdit->Handle();
  int count = Count();
  // index may equal count, which means appending.
  if (index < 0 || index > count) Error("List index out of bounds (%d)", index);
  String text;
  LONG at;
  if (index < count) {
    at = static_cast<LONG>(SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(index), 0));
    text = s + "\r";
  } else {
    at = static_cast<LONG>(SendMessage(h, EM_GETTEXTLENGTHEX, 0, 0));
    // After the last line, which may or may not end with a break.
    bool endsWithBreak = false;
    if (at > 0) {
      // Room for one character in several bytes and its terminating zero.
      char last[8] = {};
      TEXTRANGE tr;
      tr.chrg = {at - 1, at};
      tr.lpstrText = last;
      SendMessage(h, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr));
      endsWithBreak = last[0] == '\r';
    }
    // A break is put in front only if the text doesn't end with one. For \"a\\rb\" appending \"c\"
    // inserts \"\\rc\" at 3; for \"a\\r\" appending \"b\" inserts just \"b\" at 2; in an empty
    // window s goes in alone.
    text = (at > 0 && !endsWithBreak ? "\r" : "") + s;
  }
  CHARRANGE cr{at, at};
  SendMessage(h, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  SendMessage(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TRichEditStrings::Delete(int index) {
  HWND h = FRichEdit->Handle();
  int count = Count();
  if (index < 0 || index >= count) Error("List index out of bounds (%d)", index);
  LONG start = static_cast<LONG>(SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(index), 0));
  // The range runs to the start of the next line, so the line's own break goes too. The window's
  // line count is asked, not Count, because it includes the empty line after a final break.
  LONG end = index + 1 < static_cast<int>(SendMessage(h, EM_GETLINECOUNT, 0, 0))
                 ? static_cast<LONG>(SendMessage(h, EM_LINEINDEX, static_cast<WPARAM>(index + 1), 0))
                 : static_cast<LONG>(SendMessage(h, EM_GETTEXTLENGTHEX, 0, 0));
  // The last line takes the break before it along.
  if (index == count - 1 && index > 0 && end == static_cast<LONG>(SendMessage(h, EM_GETTEXTLENGTHEX, 0, 0)) &&
      start > 0) {
    char prev[8] = {};
    TEXTRANGE tr;
    tr.chrg = {end - 1, end};
    tr.lpstrText = prev;
    SendMessage(h, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr));
    // For \"a\\rb\", Delete(1) starts with the range 2 to 3 and widens it to 1 to 3, leaving
    // \"a\". For \"a\\rb\\r\" the range 2 to 4 already ends with a break and stays, leaving
    // \"a\\r\".
    if (prev[0] != '\r') --start;
  }
  CHARRANGE cr{start, end};
  SendMessage(h, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  SendMessage(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(""));
}

void TRichEditStrings::Clear() { FRichEdit->Clear(); }

// Replaces the whole text. Just one final break is removed, so \"a\\n\\n\" becomes \"a\\n\" and a
// deliberate blank line survives.
void TRichEditStrings::SetText(const String& text) {
  String t = text;
  // The list's text ends each line with a break; the window keeps none after
  // the last one.
  if (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0) t.resize(t.size() - 2);
  else if (!t.empty() && t.back() == '\n') t.pop_back();
  SetWindowText(FRichEdit->Handle(), t.c_str());
}

// Reads the stream to its end before the window sees a byte, then replaces the whole text.
// PlainText decides which format the window is told to expect.
void TRichEditStrings::LoadFromStream(TStream* stream, TEncoding*) {
  FRichEdit->StreamIn(ReadAll(stream), false, FRichEdit->PlainText());
}

void TRichEditStrings::SaveToStream(TStream* stream, TEncoding*) const {
  std::string bytes = FRichEdit->StreamOut(false, FRichEdit->PlainText());
  // With no bytes there is nothing to write, and the stream is left untouched.
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

// ---------------------------------------------------------------------------
// TCustomRichEdit

QUILLA_PUBLISHED(TCustomRichEdit)

QUILLA_PUBLISHED(TRichEdit,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taLeftJustify),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("HideScrollBars", &Self::HideScrollBars, &Self::SetHideScrollBars).Default(true),
  Property("HideSelection", &Self::HideSelection, &Self::SetHideSelection).Default(true),
  Property("Lines", &Self::Lines, &Self::SetLines),
  Property("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0),
  Republish("ParentColor").Default(false),
  Property("PlainText", &Self::PlainText, &Self::SetPlainText).Default(false),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("ScrollBars", &Self::ScrollBars, &Self::SetScrollBars).Default(ssNone),
  Republish("TabStop").Default(true),
  Property("WantReturns", &Self::WantReturns, &Self::SetWantReturns).Default(true),
  Property("WantTabs", &Self::WantTabs, &Self::SetWantTabs).Default(false),
  Property("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(true),
  Property("OnChange", &Self::OnChange),
  Property("OnProtectChange", &Self::OnProtectChange),
  Property("OnResizeRequest", &Self::OnResizeRequest),
  Property("OnSaveClipboard", &Self::OnSaveClipboard),
  Property("OnSelectionChange", &Self::OnSelectionChange))

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner) : TWinControl(AOwner) {
  // The helpers only store the pointer to this control, so making them here needs no window. The
  // control owns them and they end with it.
  FLines = std::make_unique<TRichEditStrings>(this);
  FSelAttributes = std::make_unique<TTextAttributes>(this, atSelected);
  FDefAttributes = std::make_unique<TTextAttributes>(this, atDefaultText);
  FParagraph = std::make_unique<TParaAttributes>(this);
  SetBounds(0, 0, 185, 89);
  // TabStop and ParentColor must agree with the defaults published above, since a property equal
  // to its default is normally not saved with a form.
  SetTabStop(true);
  FParentColor = false;
  FColor = clWindow;
}

TCustomRichEdit::~TCustomRichEdit() = default;

// Turns the fields into window styles. Several of these styles count only at creation, which is
// why their setters re-create the window.
void TCustomRichEdit::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, RICHEDIT_CLASS);
  Params.Style |= ES_MULTILINE | WS_TABSTOP;
  if (FReadOnly) Params.Style |= ES_READONLY;
  if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
  // With this style, scroll bars that aren't needed are shown disabled instead of vanishing.
  if (!FHideScrollBars) Params.Style |= ES_DISABLENOSCROLL;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
  if (!FWordWrap) Params.Style |= ES_AUTOHSCROLL;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
  if (FAlignment == taRightJustify) Params.Style |= ES_RIGHT;
  else if (FAlignment == taCenter) Params.Style |= ES_CENTER;
  // Without these class styles a change of size doesn't repaint the whole window, which avoids
  // flicker.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomRichEdit::CreateWnd() {
  TWinControl::CreateWnd();
  HWND h = FHandle;
  // The window sends these notifications only when asked. Without the mask, CNCommand and CNNotify
  // would get none of them and the events would stay silent.
  SendMessage(h, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE | ENM_REQUESTRESIZE | ENM_PROTECTED);
  SendMessage(h, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ColorToRGB(FColor)));
  // No maximum: a note is never cut short by the window's default limit.
  SendMessage(h, EM_EXLIMITTEXT, 0, FMaxLength > 0 ? FMaxLength : 0x7FFFFFF0);
  // With no device given, a line width of 0 wraps at the window's edge and 1 turns wrapping off.
  SendMessage(h, EM_SETTARGETDEVICE, 0, FWordWrap ? 0 : 1);
  // The window already exists here, so the HandleNeeded inside Set doesn't start a second
  // creation.
  FDefAttributes->Assign(Font());
  if (FHasSaved) {
    StreamIn(FSaved, false, FPlainText);
    // Must follow StreamIn, because loading text can itself alter the modified flag.
    SendMessage(h, EM_SETMODIFY, FModifiedSaved, 0);
    FSaved.clear();
    FHasSaved = false;
  }
}

// Has to read the text and flag before the base class destroys the window. The selection and the
// undo list are not carried over.
void TCustomRichEdit::DestroyWnd() {
  if (FHandle) {
    FSaved = StreamOut(false, FPlainText);
    FModifiedSaved = SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0;
    FHasSaved = true;
  }
  TWinControl::DestroyWnd();
}

void TCustomRichEdit::StreamIn(const std::string& Bytes, bool Selection, bool Plain) {
  // src may live on the stack because SendMessage returns only after the window has finished
  // calling ReadCallback.
  Source src{&Bytes, 0};
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<DWORD_PTR>(&src);
  es.pfnCallback = ReadCallback;
  // SFF_SELECTION limits the transfer to the selection; without it the loaded data replaces the
  // whole text.
  WPARAM format = (Plain ? SF_TEXT : SF_RTF) | (Selection ? SFF_SELECTION : 0);
  SendMessage(Handle(), EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es));
}

// The counterpart of StreamIn: AppendCallback fills out while SendMessage runs, so the string is
// complete when it returns.
std::string TCustomRichEdit::StreamOut(bool Selection, bool Plain) {
  std::string out;
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<DWORD_PTR>(&out);
  es.pfnCallback = AppendCallback;
  WPARAM format = (Plain ? SF_TEXT : SF_RTF) | (Selection ? SFF_SELECTION : 0);
  SendMessage(Handle(), EM_STREAMOUT, format, reinterpret_cast<LPARAM>(&es));
  return out;
}

void TCustomRichEdit::SetLines(TStrings* Value) { FLines->Assign(Value); }

String TCustomRichEdit::GetText() const {
  if (!FHandle) return FHasSaved ? String() : FText;
  int n = GetWindowTextLength(FHandle);
  // The reported length leaves out the terminating zero, so one byte is added for GetWindowText
  // and cut off again afterwards.
  std::string buf(static_cast<std::size_t>(n) + 1, '\0');
  GetWindowText(FHandle, buf.data(), n + 1);
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}

int TCustomRichEdit::SelStart() {
  CHARRANGE cr;
  SendMessage(Handle(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  return cr.cpMin;
}

// Collapses the selection to a caret, so set SelStart before SelLength. Start 5 and then length 3
// select 5 to 8; in the other order the length is lost.
void TCustomRichEdit::SetSelStart(int Value) {
  CHARRANGE cr{Value, Value};
  SendMessage(Handle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
}

int TCustomRichEdit::SelLength() {
  CHARRANGE cr;
  SendMessage(Handle(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  return cr.cpMax - cr.cpMin;
}

void TCustomRichEdit::SetSelLength(int Value) {
  CHARRANGE cr;
  SendMessage(Handle(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  cr.cpMax = cr.cpMin + Value;
  SendMessage(Handle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
}

String TCustomRichEdit::SelText() {
  CHARRANGE cr;
  SendMessage(Handle(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  // Positions count characters while the buffer counts bytes: 3 selected characters get 13 bytes,
  // the last for the terminating zero.
  std::string buf(static_cast<std::size_t>(cr.cpMax - cr.cpMin) * 4 + 1, '\0');
  LRESULT n = SendMessage(Handle(), EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buf.data()));
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}

void TCustomRichEdit::SetSelText(const String& Value) {
  // TRUE makes the replacement undoable. With nothing selected the text is inserted at the caret.
  SendMessage(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Value.c_str()));
}

void TCustomRichEdit::SelectAll() { SendMessage(Handle(), EM_SETSEL, 0, -1); }
// Deletes the selected text without touching the clipboard, whereas Clear empties the whole
// control.
void TCustomRichEdit::ClearSelection() { SendMessage(Handle(), WM_CLEAR, 0, 0); }
void TCustomRichEdit::Clear() { SetWindowText(Handle(), ""); }
void TCustomRichEdit::CopyToClipboard() { SendMessage(Handle(), WM_COPY, 0, 0); }
void TCustomRichEdit::CutToClipboard() { SendMessage(Handle(), WM_CUT, 0, 0); }
void TCustomRichEdit::PasteFromClipboard() { SendMessage(Handle(), WM_PASTE, 0, 0); }
void TCustomRichEdit::Undo() { SendMessage(Handle(), WM_UNDO, 0, 0); }
bool TCustomRichEdit::CanUndo() { return SendMessage(Handle(), EM_CANUNDO, 0, 0) != 0; }
// Without a window the answer comes from the field that DestroyWnd filled.
bool TCustomRichEdit::Modified() { return FHandle ? SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0 : FModifiedSaved; }

void TCustomRichEdit::SetModified(bool Value) {
  if (FHandle) SendMessage(FHandle, EM_SETMODIFY, Value, 0);
  else FModifiedSaved = Value;
}

int TCustomRichEdit::FindText(const String& SearchStr, int StartPos, int Length, TSearchTypes Options) {
  FINDTEXT ft;
  // The range is given by its ends, so StartPos 10 and Length 5 search positions 10 to 15.
  ft.chrg = {StartPos, StartPos + Length};
  ft.lpstrText = SearchStr.c_str();
  WPARAM flags = FR_DOWN;
  if (Options.Contains(stWholeWord)) flags |= FR_WHOLEWORD;
  if (Options.Contains(stMatchCase)) flags |= FR_MATCHCASE;
  return static_cast<int>(SendMessage(Handle(), EM_FINDTEXT, flags, reinterpret_cast<LPARAM>(&ft)));
}

void TCustomRichEdit::Print(const String& Caption) {
  // The whole printable area of the current printer, page after page.
  TPrinter* printer = Printer();
  printer->SetTitle(Caption);
  // Stands outside the try block, so Abort is called only for a job that has begun.
  printer->BeginDoc();
  try {
    HDC dc = printer->Handle();
    // The lower bound of 1 keeps a device that reports 0 from becoming a zero divisor below.
    const int dpiX = std::max(GetDeviceCaps(dc, LOGPIXELSX), 1);
    const int dpiY = std::max(GetDeviceCaps(dc, LOGPIXELSY), 1);
    // Converts device pixels to twips: 4800 pixels at 600 per inch are 8 inches, or 11520 twips.
    TRect page{0, 0, MulDiv(printer->PageWidth(), 1440, dpiX), MulDiv(printer->PageHeight(), 1440, dpiY)};
    PrintOnto(dc, page, [printer] { printer->NewPage(); });
  } catch (...) {
    // Drops the unfinished job and passes the exception on, so EndDoc is reached only when all
    // pages went through.
    printer->Abort();
    throw;
  }
  printer->EndDoc();
}

int TCustomRichEdit::PrintOnto(HDC DC, const TRect& PageTwips, const std::function<void()>& NewPage) {
  HWND h = Handle();
  LONG len = static_cast<LONG>(SendMessage(h, EM_GETTEXTLENGTHEX, 0, 0));
  FORMATRANGE fr;
  fr.hdc = fr.hdcTarget = DC;
  fr.rcPage = PageTwips;
  // An end of -1 means up to the end of the text; only cpMin moves from page to page.
  fr.chrg = {0, -1};
  int pages = 0;
  while (true) {
    // The window changes rc to the area it really used, so it must be reset for each page.
    fr.rc = PageTwips;
    // Runs between pages only, not before the first or after the last. An empty NewPage is
    // skipped.
    if (pages > 0 && NewPage) NewPage();
    LONG next = static_cast<LONG>(SendMessage(h, EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&fr)));
    ++pages;
    // next is the first character of the following page. A length of 5000 with results 2100, 4200
    // and 5000 gives 3 pages. The first test stops the loop when a page takes no text, so an empty
    // control still counts one page.
    if (next <= fr.chrg.cpMin || next >= len) break;
    fr.chrg.cpMin = next;
  }
  // Frees the layout data the window caches between EM_FORMATRANGE calls.
  SendMessage(h, EM_FORMATRANGE, FALSE, 0);
  return pages;
}

// Takes effect at the next load, save or re-creation; the text now in the window isn't converted.
void TCustomRichEdit::SetPlainText(bool Value) { FPlainText = Value; }

void TCustomRichEdit::SetWordWrap(bool Value) {
  // The early return spares a costly re-creation, in which the text is streamed out by DestroyWnd
  // and back in by CreateWnd.
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  if (FHandle) RecreateWnd();
}

void TCustomRichEdit::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  if (FHandle) RecreateWnd();
}

void TCustomRichEdit::SetHideSelection(bool Value) {
  FHideSelection = Value;
  // Changes a single option bit in the live window: AND with the inverted bit clears it, OR sets
  // it, and the other options stay.
  if (FHandle) SendMessage(FHandle, EM_SETOPTIONS, Value ? ECOOP_AND : ECOOP_OR, Value ? ~ECO_NOHIDESEL : ECO_NOHIDESEL);
}

void TCustomRichEdit::SetHideScrollBars(bool Value) {
  if (FHideScrollBars == Value) return;
  FHideScrollBars = Value;
  if (FHandle) RecreateWnd();
}

void TCustomRichEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (FHandle) SendMessage(FHandle, EM_SETREADONLY, Value, 0);
}

void TCustomRichEdit::SetMaxLength(int Value) {
  FMaxLength = Value;
  // Zero or less means no limit. The same large value is used in CreateWnd, and the two must stay
  // in step.
  if (FHandle) SendMessage(FHandle, EM_EXLIMITTEXT, 0, Value > 0 ? Value : 0x7FFFFFF0);
}

void TCustomRichEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  if (FHandle) RecreateWnd();
}

void TCustomRichEdit::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  if (FHandle) RecreateWnd();
}

void TCustomRichEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomRichEdit::SelectionChange() {
  if (OnSelectionChange) OnSelectionChange(this);
}

bool TCustomRichEdit::ProtectChange(int StartPos, int EndPos) {
  // Refusal is the default, so protected text can't be changed unless a handler sets allow.
  bool allow = false;
  if (OnProtectChange) OnProtectChange(this, StartPos, EndPos, allow);
  return allow;
}

void TCustomRichEdit::RequestSize(const TRect& Rect) {
  if (OnResizeRequest) OnResizeRequest(this, Rect);
}

bool TCustomRichEdit::SaveClipboard(int NumObj, int NumChars) {
  // Saving is the default here; a handler has to clear the flag to prevent it.
  bool save = true;
  if (OnSaveClipboard) OnSaveClipboard(this, NumObj, NumChars, save);
  return save;
}

void TCustomRichEdit::CNCommand(TWMCommand& Message) {
  if (Message.NotifyCode == EN_CHANGE) Change();
}

void TCustomRichEdit::CNNotify(TWMNotify& Message) {
  if (!Message.NMHdr) return;
  switch (Message.NMHdr->code) {
    case EN_SELCHANGE:
      SelectionChange();
      break;
    case EN_PROTECTED: {
      // The notification header is the first member of the larger structure, so the code decides
      // which type the pointer is cast to.
      auto* ep = reinterpret_cast<ENPROTECTED*>(Message.NMHdr);
      // Changing formats only is always allowed; text changes ask the event.
      bool allow = ep->msg == EM_SETCHARFORMAT || ProtectChange(ep->chrg.cpMin, ep->chrg.cpMax);
      // Zero lets the change go ahead; a nonzero result makes the window reject it.
      Message.Result = allow ? 0 : 1;
      break;
    }
    case EN_REQUESTRESIZE:
      RequestSize(reinterpret_cast<REQRESIZE*>(Message.NMHdr)->rc);
      break;
    default:
      break;
  }
}

// A new font becomes the format of new text only; the text keeps its own.
void TCustomRichEdit::CMFontChanged(TMessage& /*Message*/) {
  // Without a window nothing is lost, as CreateWnd applies the font later.
  if (FHandle) FDefAttributes->Assign(Font());
  Invalidate();
}

void TCustomRichEdit::CMColorChanged(TMessage& Message) {
  // The qualified call enters the base class's message map; an unqualified one would come back to
  // this handler.
  TWinControl::Dispatch(Message);
  if (FHandle) SendMessage(FHandle, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ColorToRGB(FColor)));
}

void TCustomRichEdit::WMGetDlgCode(TMessage& Message) {
  // The window's own answer has to come first, since the lines below only adjust bits in it.
  DefaultHandler(Message);
  if (FWantTabs) Message.Result |= DLGC_WANTTAB;
  else Message.Result &= ~DLGC_WANTTAB;
  // Without this bit a dialog can take Enter for its default button instead of leaving it to the
  // text.
  if (!FWantReturns) Message.Result &= ~DLGC_WANTALLKEYS;
}

void TCustomRichEdit::DefaultHandler(TMessage& Message) {
  // Leaves a mark for WMMouse that the message has reached the window class.
  FPassedOn = true;
  TWinControl::DefaultHandler(Message);
}

void TCustomRichEdit::WMMouse(TMessage& Message) {
  // The flag is reset before the base class runs, then tested. The window class thus gets the
  // message even if the base class kept it, and doesn't get it a second time if it was already
  // passed on.
  FPassedOn = false;
  TWinControl::Dispatch(Message);
  if (!FPassedOn) DefaultHandler(Message);
}
