// The masked edit.
#include "vcl/Mask.h"

#include <algorithm>
#include <cctype>

#include "rtl/CharClass.h"
#include "rtl/Utf8.h"

QUILLA_IMPLEMENT_CLASS(EDBEditError)

namespace {

// Splits UTF-8 text into one String per character, so masks and values are walked by character and
// not by byte: "aä" gives "a" and the two-byte "ä".
std::vector<String> Chars(const String& s) {
  std::vector<String> out;
  for (std::size_t p = 0; p < s.size();) {
    std::size_t n = Utf8CharSize(s, p);
    out.push_back(s.substr(p, n));
    p += n;
  }
  return out;
}

// Works in two passes: the first cuts the mask at unescaped ';' into fields, the second turns the
// format field into places. "!90:00;1;_" gives five places (9, 0, the literal ':', 0, 0), save
// true and blank "_". An empty format gives no places, which is how an edit counts as unmasked.
std::vector<TMaskPlace> ParseMask(const String& mask, bool& save, String& blank) {
  // The last two unescaped ';' separate the save flag and the blank.
  std::vector<String> fields(1);
  std::vector<String> cs = Chars(mask);
  for (std::size_t i = 0; i < cs.size(); ++i) {
    if (cs[i] == "\\" && i + 1 < cs.size()) {
      // The backslash stays with its character, because the second pass has to see the escape
      // again to make a literal.
      fields.back() += cs[i] + cs[i + 1];
      ++i;
    } else if (cs[i] == ";") {
      fields.emplace_back();
    } else {
      fields.back() += cs[i];
    }
  }
  // Literals are kept unless the second field is exactly "0", so a mask without that field saves
  // them.
  save = !(fields.size() > 1 && fields[1] == "0");
  blank = fields.size() > 2 && !fields[2].empty() ? Chars(fields[2])[0] : String("_");
  std::vector<TMaskPlace> places;
  int caseMode = 0;
  std::vector<String> f = Chars(fields[0]);
  for (std::size_t i = 0; i < f.size(); ++i) {
    const String& c = f[i];
    TMaskPlace p;
    if (c == "\\" && i + 1 < f.size()) {
      p.literal = true;
      p.ch = f[++i];
    } else if (c == ">") {
      // The mode holds for the places after it until the next change: ">L<L<>L" gives case modes
      // 1, -1 and 0.
      caseMode = 1;
      continue;
    } else if (c == "<") {
      if (i + 1 < f.size() && f[i + 1] == ">") {
        caseMode = 0;
        ++i;
      } else {
        caseMode = -1;
      }
      continue;
    } else if (c == "!") {
      continue;
    } else if (c == "_") {
      p.literal = true;
      p.ch = " ";
    } else if (c.size() == 1 && String("09#LlAaCc").find(c[0]) != String::npos) {
      p.kind = c[0];
      p.caseMode = caseMode;
    } else {
      p.literal = true;
      p.ch = c;
    }
    places.push_back(p);
  }
  return places;
}

// A place takes a character by what it is, whatever its size in bytes:
// digits are 0 to 9, letters those of any script (汉 is one, ½ and a
// full-width ３ are not).
bool Accepts(const TMaskPlace& p, const String& ch) {
  if (ch.empty()) return false;
  // One byte means ASCII in UTF-8. The digit tests ask for it first, since c holds just the first
  // byte of a longer character.
  bool ascii = ch.size() == 1;
  auto c = static_cast<unsigned char>(ch[0]);
  long cp = c;
  Utf8Decode(ch, 0, cp);
  const bool letter = cp >= 0 && IsLetterChar(static_cast<char32_t>(cp));
  switch (p.kind) {
    case '0':
    case '9': return ascii && std::isdigit(c);
    case '#': return ascii && (std::isdigit(c) || c == '+' || c == '-');
    case 'L':
    case 'l': return letter;
    case 'A':
    case 'a': return letter || (ascii && std::isdigit(c));
    case 'C':
    case 'c': return true;
    default: return false;
  }
}

// Required kinds matter to ValidateEdit alone; while typing, such a place may stay empty.
bool Required(const TMaskPlace& p) { return p.kind == '0' || p.kind == 'L' || p.kind == 'A' || p.kind == 'C'; }

// A letter of any script takes the place's case (ä under '>' is Ä).
String Cased(const TMaskPlace& p, String ch) {
  if (p.caseMode == 0 || ch.empty()) return ch;
  long cp = -1;
  // Text that is not exactly one decodable character is given back unchanged.
  if (Utf8Decode(ch, 0, cp) != ch.size() || cp < 0) return ch;
  const auto c = static_cast<char32_t>(cp);
  return Utf8Encode(p.caseMode > 0 ? UpperChar(c) : LowerChar(c));
}

// Fills the places from a value: with the literals when it has them where
// the mask has them, else character by character into the free places.
void Fill(std::vector<TMaskPlace>& places, const String& value, const String& blank) {
  std::vector<String> v = Chars(value);
  std::size_t j = 0;
  // A literal uses up a character of the value only when it matches; a free place uses one up
  // whether or not it is accepted. Under "00:00" both "1234" and "12:34" give 1, 2, 3, 4, while
  // "1x34" leaves the second place empty.
  for (TMaskPlace& p : places) {
    if (p.literal) {
      if (j < v.size() && v[j] == p.ch) ++j;
      continue;
    }
    p.ch.clear();
    if (j >= v.size()) continue;
    String c = v[j++];
    // A blank or space still counts as a position, so text made by Shown or Saved falls back into
    // the same places.
    if (c == blank || c == " ") continue;
    if (Accepts(p, c)) p.ch = Cased(p, c);
  }
}

String Shown(const std::vector<TMaskPlace>& places, const String& blank) {
  String out;
  for (const TMaskPlace& p : places) out += p.literal ? p.ch : (p.ch.empty() ? blank : p.ch);
  return out;
}

// Empty places are written as spaces to hold the position of what follows, then trailing spaces
// are cut. With 1, empty, 3, 4 under "00:00" the result is "1 :34", or "1 34" without literals.
String Saved(const std::vector<TMaskPlace>& places, bool save) {
  String out;
  for (const TMaskPlace& p : places) {
    if (p.literal) {
      if (save) out += p.ch;
    } else {
      out += p.ch.empty() ? String(" ") : p.ch;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

// The literals go into the result whatever the mask's save flag says; a mask without places leaves
// Value as it is.
String FormatMaskText(const String& EditMask, const String& Value) {
  bool save;
  String blank;
  std::vector<TMaskPlace> places = ParseMask(EditMask, save, blank);
  if (places.empty()) return Value;
  Fill(places, Value, blank);
  return Saved(places, true);
}

QUILLA_PUBLISHED(TCustomMaskEdit)

QUILLA_PUBLISHED(TMaskEdit,
  Property("AutoSelect", &Self::AutoSelect, &Self::SetAutoSelect).Default(true),
  Property("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(true),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("CharCase", &Self::CharCase, &Self::SetCharCase).Default(ecNormal),
  Property("EditMask", &Self::EditMask, &Self::SetEditMask),
  Property("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0),
  Property("PasswordChar", &Self::PasswordChar, &Self::SetPasswordChar).Default(0),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("Text", &Self::Text, &Self::SetText),
  Property("OnChange", &Self::OnChange))

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TCustomMaskEdit::SetEditMask(const String& Value) {
  // Must be read before FPlaces is replaced, since both IsMasked and the masked text come from the
  // places of the old mask.
  String old = IsMasked() ? GetText() : Text();
  FEditMask = Value;
  FPlaces = ParseMask(Value, FSaveLiterals, FBlank);
  if (!IsMasked()) return;
  Fill(FPlaces, old, FBlank);
  if (FHandle) {
    SendMessage(FHandle, EM_LIMITTEXT, FPlaces.size(), 0);
    Show(0);
  } else {
    FText = EditText();
  }
}

String TCustomMaskEdit::EditText() const {
  if (!IsMasked()) return TCustomEdit::GetText();
  return Shown(FPlaces, FBlank);
}

void TCustomMaskEdit::SetEditText(const String& Value) {
  if (!IsMasked()) {
    SetText(Value);
    return;
  }
  Fill(FPlaces, Value, FBlank);
  Show(0);
}

String TCustomMaskEdit::GetText() const {
  if (!IsMasked()) return TCustomEdit::GetText();
  return Saved(FPlaces, FSaveLiterals);
}

// Fills without showing; WMSetText, its caller, hands the shown text to the edit itself.
void TCustomMaskEdit::SetFromValue(const String& Value) { Fill(FPlaces, Value, FBlank); }

// Show needs a byte offset for the selection, so the sizes of what is shown before the place are
// added up: after "ä" and "b", place 2 is byte 3.
int TCustomMaskEdit::ByteOfPlace(int place) const {
  int b = 0;
  for (int i = 0; i < place && i < static_cast<int>(FPlaces.size()); ++i) {
    const Place& p = FPlaces[static_cast<std::size_t>(i)];
    b += static_cast<int>((p.literal ? p.ch : (p.ch.empty() ? FBlank : p.ch)).size());
  }
  return b;
}

// A place shows as exactly one character, so the selection start is the place index, held to 0
// through FPlaces.size(). The upper end means the caret is behind the last place.
int TCustomMaskEdit::CaretPlace() {
  int caret = SelStart();
  for (int i = 0; i <= static_cast<int>(FPlaces.size()); ++i)
    if (i >= caret) return i;  // one character a place
  return static_cast<int>(FPlaces.size());
}

// Gives the first free place at or after from, or -1 when just literals or nothing remain.
int TCustomMaskEdit::NextPlace(int from) const {
  for (int i = std::max(0, from); i < static_cast<int>(FPlaces.size()); ++i)
    if (!FPlaces[static_cast<std::size_t>(i)].literal) return i;
  return -1;
}

void TCustomMaskEdit::Show(int caretPlace) {
  if (!FHandle) {
    FText = EditText();
    return;
  }
  FShowing = true;
  String shown = EditText();
  // Goes straight to the window's former procedure, so the shown text is not parsed as a new
  // value; FShowing makes WMSetText let it through as well.
  CallWindowProc(FDefWndProc, FHandle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  FShowing = false;
  int b = ByteOfPlace(caretPlace);
  SendMessage(FHandle, EM_SETSEL, static_cast<WPARAM>(b), b);
}

// place must be the index of a free place. The caret then skips literals: under "00:00", typing at
// place 1 moves it to place 3, and after the last free place it goes to the end.
void TCustomMaskEdit::TypeAt(int place, const String& ch) {
  Place& p = FPlaces[static_cast<std::size_t>(place)];
  if (!Accepts(p, ch)) {
    MessageBeep(0);
    return;
  }
  p.ch = Cased(p, ch);
  int next = NextPlace(place + 1);
  Show(next < 0 ? static_cast<int>(FPlaces.size()) : next);
  SetModified(true);
}

// Empties the free places in the half-open range from..to. Literals stay, and nothing behind the
// range moves up.
void TCustomMaskEdit::ClearPlaces(int from, int to) {
  for (int i = std::max(0, from); i < to && i < static_cast<int>(FPlaces.size()); ++i)
    if (!FPlaces[static_cast<std::size_t>(i)].literal) FPlaces[static_cast<std::size_t>(i)].ch.clear();
}

void TCustomMaskEdit::KeyPress(char& Key) {
  TCustomEdit::KeyPress(Key);
  if (!IsMasked() || Key == 0) return;
  auto c = static_cast<unsigned char>(Key);
  if (c == VK_BACK) {
    Key = 0;
    if (ReadOnly()) return;
    int a = CaretPlace();
    if (SelLength() > 0) {
      int b = a;
      while (b < static_cast<int>(FPlaces.size()) && b < SelStart() + SelLength()) ++b;
      ClearPlaces(a, b);
      Show(a);
    } else {
      // Backspace steps over literals to the nearest free place: in "12:34" with the caret at 3 it
      // clears place 1.
      int i = a - 1;
      while (i >= 0 && FPlaces[static_cast<std::size_t>(i)].literal) --i;
      if (i < 0) return;
      FPlaces[static_cast<std::size_t>(i)].ch.clear();
      Show(i);
    }
    SetModified(true);
    return;
  }
  // Other control characters keep their Key value, so they remain for the edit itself.
  if (c < 0x20) return;
  Key = 0;
  if (ReadOnly()) return;
  int a = CaretPlace();
  if (SelLength() > 0) {
    int b = a;
    while (b < static_cast<int>(FPlaces.size()) && b < SelStart() + SelLength()) ++b;
    ClearPlaces(a, b);
  }
  int place = NextPlace(a);
  if (place < 0) {
    MessageBeep(0);
    return;
  }
  TypeAt(place, String(1, static_cast<char>(c)));
}

void TCustomMaskEdit::WMCharMask(TWMKey& Message) {
  if (IsMasked() && Message.CharCode >= 0x80 && !ReadOnly()) {
    // The control's own filter of whole characters sees it first.
    if (DoKeyPress(Message)) {
      Message.Result = 0;
      return;
    }
    // Text from an input method: one character, UTF-8 in the edit.
    const String ch = Utf8Encode(static_cast<char32_t>(Message.CharCode));
    int place = NextPlace(CaretPlace());
    if (place >= 0) TypeAt(place, ch);
    else MessageBeep(0);
    Message.Result = 0;
    return;
  }
  // What the mask does not handle goes on as a general message, whose result has to be copied
  // back.
  TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
  TCustomEdit::Dispatch(m);
  Message.Result = m.Result;
}

void TCustomMaskEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomEdit::KeyDown(Key, Shift);
  if (!IsMasked() || Key == 0) return;
  if (Key == VK_ESCAPE && Modified()) {
    Reset();
    Key = 0;
    return;
  }
  if (Key == VK_DELETE && !ReadOnly()) {
    int a = CaretPlace();
    // Without a selection, Delete empties just the place at the caret.
    int b = a + 1;
    if (SelLength() > 0) {
      b = a;
      while (b < static_cast<int>(FPlaces.size()) && b < SelStart() + SelLength()) ++b;
    }
    ClearPlaces(a, b);
    Show(a);
    SetModified(true);
    Key = 0;
  }
}

void TCustomMaskEdit::WMSetText(TMessage& Message) {
  if (!IsMasked() || FShowing) {
    TCustomEdit::Dispatch(Message);
    return;
  }
  // The incoming text is put through the mask first, and the edit receives the shown form with
  // literals and blanks.
  SetFromValue(Message.LParam ? reinterpret_cast<const char*>(Message.LParam) : "");
  String shown = EditText();
  TMessage m(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  TCustomEdit::Dispatch(m);
  Message.Result = m.Result;
}

void TCustomMaskEdit::WMPaste(TMessage& Message) {
  if (!IsMasked() || ReadOnly()) {
    if (!IsMasked()) TCustomEdit::Dispatch(Message);
    return;
  }
  int place = CaretPlace();
  for (const String& ch : Chars(GetClipboardText())) {
    place = NextPlace(place);
    if (place < 0) break;
    // A character that does not fit is dropped and the place waits for the next one, so pasting
    // "12-34" into "00:00" gives 12:34.
    if (Accepts(FPlaces[static_cast<std::size_t>(place)], ch)) {
      FPlaces[static_cast<std::size_t>(place)].ch = Cased(FPlaces[static_cast<std::size_t>(place)], ch);
      ++place;
    }
  }
  Show(place < 0 ? static_cast<int>(FPlaces.size()) : place);
  SetModified(true);
}

void TCustomMaskEdit::WMCutClear(TMessage& Message) {
  if (!IsMasked()) {
    TCustomEdit::Dispatch(Message);
    return;
  }
  if (ReadOnly() || SelLength() == 0) return;
  // The copy must come before the places are cleared.
  if (Message.Msg == WM_CUT) CopyToClipboard();
  int a = CaretPlace();
  int b = a;
  while (b < static_cast<int>(FPlaces.size()) && b < SelStart() + SelLength()) ++b;
  ClearPlaces(a, b);
  Show(a);
  SetModified(true);
}

void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked()) return;
  for (const Place& p : FPlaces)
    if (!p.literal && Required(p) && p.ch.empty()) {
      MessageBeep(0);
      throw EDBEditError("Invalid input value.  Use escape key to abandon changes");
    }
}

void TCustomMaskEdit::Reset() {
  if (!IsMasked()) return;
  Fill(FPlaces, FOldText, FBlank);
  Show(0);
  SetModified(false);
}

void TCustomMaskEdit::DoEnter() {
  // Kept with literals and blanks, so that Reset can put the characters back in their exact
  // places.
  FOldText = EditText();
  TCustomEdit::DoEnter();
}

void TCustomMaskEdit::DoExit() {
  // An exception from ValidateEdit skips the inherited exit handling. Unmodified text is not
  // checked, so an untouched empty edit can be left.
  if (IsMasked() && Modified()) ValidateEdit();
  TCustomEdit::DoExit();
}

void TCustomMaskEdit::CreateWnd() {
  TCustomEdit::CreateWnd();
  if (IsMasked()) {
    // A new window has neither the length limit nor the masked text, so both are set again from
    // the places.
    SendMessage(FHandle, EM_LIMITTEXT, FPlaces.size(), 0);
    Show(0);
  }
}
