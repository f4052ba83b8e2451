// What the shown-equals-stored harness expects a control to show and to
// store, worked out from the keys and the stored value alone.
#include "ShownStoredModel.h"

namespace shown_stored {

// What a date field shows of its stored value in `Format`, written by the
// harness from the value taken apart by the harness (a stored text that is
// no date shows as it is); a format the harness does not write names itself,
// so that it never matches what is shown.
String StoredDateText(TField* f, const String& Format) {
  if (!f || f->IsNull()) return String();
  if (auto* date = dynamic_cast<TDateTimeField*>(f))
    if (const String* text = date->StoredText()) return *text;
  const std::optional<String> text = harness::DateText(Format, harness::DateParts(f->AsDateTime().Val));
  return text ? *text : "(a display format the harness does not write: " + Format + ")";
}

// --- the table and the round -----------------------------------------------

String StripLineEnds(String s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}
// The plain text of a rich edit's stored document without the mark that
// closes its last paragraph (every document ends one): line ends and all
// otherwise, as typed.
String WithoutClosingParagraph(String s) {
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) s.resize(s.size() - 2);
  return s;
}


// A number in plain decimal notation ("12", "-3.25", ".5", "5."), as the
// harness reads it: digits and their scale.
bool ReadDecimal(const String& text, long long& digits, int& scale) {
  String t = text;
  bool negative = false;
  if (!t.empty() && t[0] == '-') {
    negative = true;
    t = t.substr(1);
  }
  const std::size_t point = t.find('.');
  const String whole = t.substr(0, point), part = point == String::npos ? String() : t.substr(point + 1);
  if (whole.empty() && part.empty()) return false;
  if ((whole + part).find_first_not_of("0123456789") != String::npos || whole.size() + part.size() > 15) return false;
  digits = 0;
  for (char ch : whole + part) digits = digits * 10 + (ch - '0');
  if (negative) digits = -digits;
  scale = static_cast<int>(part.size());
  return true;
}
bool ReadDecimal(const String& text, double& value) {
  long long digits = 0;
  int scale = 0;
  if (!ReadDecimal(text, digits, scale)) return false;
  value = std::strtod(text.c_str(), nullptr);
  return true;
}

// A decimal number (digits at a scale) to `decimals` places, half a unit
// of the last place rounding away from zero, written with the digits of its
// whole part grouped by thousands when `grouped`: the harness's own
// writing of a number, never the product's formatter.
String FixedDecimal(long long digits, int scale, int decimals, bool grouped) {
  const bool negative = digits < 0;
  unsigned long long v = static_cast<unsigned long long>(negative ? -digits : digits);
  for (; scale < decimals; ++scale) v *= 10;
  if (scale > decimals) {
    // Once, by the whole of the places cut: half of it rounds up.
    unsigned long long cut = 1;
    for (; scale > decimals; --scale) cut *= 10;
    v = (v + cut / 2) / cut;
  }
  unsigned long long unit = 1;
  for (int i = 0; i < decimals; ++i) unit *= 10;
  String whole = std::to_string(v / unit), part = std::to_string(v % unit);
  part = String(static_cast<std::size_t>(decimals) - std::min<std::size_t>(part.size(), static_cast<std::size_t>(decimals)), '0') + part;
  if (grouped)
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3)
      whole.insert(static_cast<std::size_t>(at), String(1, FormatSettings.ThousandSeparator));
  String out = whole;
  if (decimals > 0) out += String(1, FormatSettings.DecimalSeparator) + part;
  // A value that rounds to zero shows no sign.
  return negative && v != 0 ? "-" + out : out;
}

// A money value (ten-thousandths of a yuan) as a money field shows it,
// worked out from the value and the display format: with none, the
// regional currency format (the currency sign where the regional settings
// put it, thousands grouped, the currency's decimals); with a format of a
// prefix, "0", "#0" or "#,##0", a point and zeros, and a suffix, that
// prefix, the decimals and the suffix, a minus sign in front (or a second
// section for negative values, written without one). Half a fen
// (half a unit of the last place shown) rounds away from zero. Nothing
// when the format is none of these or the value has more digits than a
// float shows (15).
std::optional<String> MoneyText(long long raw, const String& format) {
  if (raw >= 1000000000000000LL || raw <= -1000000000000000LL) return std::nullopt;
  if (format.empty()) {
    const String cs = FormatSettings.CurrencyString;
    const String num = FixedDecimal(raw < 0 ? -raw : raw, 4, FormatSettings.CurrencyDecimals, true);
    const bool negative = raw < 0 && FixedDecimal(raw, 4, FormatSettings.CurrencyDecimals, false)[0] == '-';
    if (!negative) {
      switch (FormatSettings.CurrencyFormat) {
        case 1: return num + cs;
        case 2: return cs + " " + num;
        case 3: return num + " " + cs;
        default: return cs + num;
      }
    }
    // The regional negative money formats the round's settings use.
    if (FormatSettings.NegCurrFormat == 1) return "-" + cs + num;
    if (FormatSettings.NegCurrFormat == 5) return "-" + num + cs;
    return std::nullopt;
  }
  // A format of two sections writes a negative value by the second, with
  // no sign of its own ("0.00;0.00-"); one that rounds to nothing there is
  // not modelled.
  if (const std::size_t semi = format.find(';'); semi != String::npos) {
    const String negative = format.substr(semi + 1);
    if (negative.find(';') != String::npos) return std::nullopt;
    if (raw >= 0) return MoneyText(raw, format.substr(0, semi));
    const std::optional<String> text = MoneyText(-raw, negative);
    if (!text || text->find_first_of("123456789") == String::npos) return std::nullopt;
    return text;
  }
  const std::size_t first = format.find_first_of("#0");
  const std::size_t last = format.find_last_of("#0");
  if (first == String::npos) return std::nullopt;
  const String prefix = format.substr(0, first), body = format.substr(first, last - first + 1),
               suffix = format.substr(last + 1);
  if (prefix.find_first_of("#0.,;\"'") != String::npos || suffix.find_first_of("#0.,;\"'") != String::npos)
    return std::nullopt;
  const std::size_t point = body.find('.');
  const String whole = body.substr(0, point), part = point == String::npos ? String() : body.substr(point + 1);
  if (whole != "0" && whole != "#0" && whole != "#,##0") return std::nullopt;
  if (part.find_first_not_of('0') != String::npos) return std::nullopt;
  String num = FixedDecimal(raw, 4, static_cast<int>(part.size()), whole == "#,##0");
  const bool negative = !num.empty() && num[0] == '-';
  if (negative) num = num.substr(1);
  return (negative ? "-" : "") + prefix + num + suffix;
}

// A number of ten-thousandths as it is written with no format: its four
// decimals less the trailing zeros (and the point with none left).
String PlainMoney(long long raw) {
  String text = FixedDecimal(raw, 4, 4, false);
  while (text.back() == '0') text.pop_back();
  if (text.back() == FormatSettings.DecimalSeparator) text.pop_back();
  return text;
}
// A float as a float field shows it, its fifteen digits (or as many as
// `Digits`), by the harness.
String FloatText(double v, int Digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", Digits, v);
  return buf;
}

// What a field shows for the value the row stores, worked out by the
// harness from that value and the field's display format: money, whole
// numbers, floats as a float shows its fifteen digits; dates and times in
// the field's display format, or the regional short date (and long time, a
// field of dates and times) where it has none; a flag in the field's two
// words, or the program's, or "True" and "False"; a memo's marker. Nothing
// for a number the harness does not write (a float past fifteen digits or
// one written with an exponent, a number with a display format of its own).
std::optional<String> ExpectedFieldText(TField* f) {
  if (!f) return String();
  if (auto* date = dynamic_cast<TDateTimeField*>(f)) {
    const String format = !date->GetDisplayFormat().empty() ? date->GetDisplayFormat()
                          : f->DataType() == ftDate         ? FormatSettings.ShortDateFormat
                          : f->DataType() == ftTime         ? FormatSettings.LongTimeFormat
                                                    : FormatSettings.ShortDateFormat + " " + FormatSettings.LongTimeFormat;
    return StoredDateText(f, format);
  }
  // A memo shows a marker of its own: one for a memo holding a text (an
  // empty one too), one for none.
  if (f->DataType() == ftMemo || f->DataType() == ftWideMemo) return String(f->IsNull() ? "(memo)" : "(MEMO)");
  // A null shows as nothing.
  if (f->IsNull()) return String();
  if (auto* flag = dynamic_cast<TBooleanField*>(f))
    return harness::FlagText(f->AsBoolean(),
                             flag->DisplayValues.empty() ? FieldDisplayDefaults().BooleanValues : flag->DisplayValues);
  if (auto* money = dynamic_cast<TCurrencyField*>(f)) {
    const long long raw = money->AsCurrency().Val;
    if (!money->GetDisplayFormat().empty()) return MoneyText(raw, money->GetDisplayFormat());
    // No display format: a field marked as money shows the regional
    // currency format; a plain one the program's money format, or with
    // none the number itself, its four decimals less the trailing zeros.
    if (money->Currency) return MoneyText(raw, String());
    if (!FieldDisplayDefaults().MoneyFormat.empty()) return MoneyText(raw, FieldDisplayDefaults().MoneyFormat);
    return PlainMoney(raw);
  }
  if (auto* whole = dynamic_cast<TIntegerField*>(f)) {
    // (A whole number is written with its digits alone.)
    if (!whole->GetDisplayFormat().empty()) return std::nullopt;
    return String(std::to_string(whole->AsLargeInt()));
  }
  if (auto* real = dynamic_cast<TFloatField*>(f)) {
    if (!real->GetDisplayFormat().empty() || real->Currency) return std::nullopt;
    const String text = FloatText(real->AsFloat());
    if (text.find_first_of("eEn") != String::npos) return std::nullopt;
    return text;
  }
  if (f->DataType() == ftString || f->DataType() == ftWideString) return f->AsString();
  return std::nullopt;
}

std::optional<String> CurrencyEditText(TField* f) {
  auto* money = dynamic_cast<TCurrencyField*>(f);
  if (!money || !money->Currency || !money->GetDisplayFormat().empty() || !money->EditFormat.empty() || f->IsNull())
    return std::nullopt;
  return FixedDecimal(money->AsCurrency().Val, 4, FormatSettings.CurrencyDecimals, false);
}

// A stored date and time taken apart by the harness, to the second.
harness::TDateParts StoredParts(TField* f) {
  harness::TDateParts p = harness::DateParts(f->AsDateTime().Val);
  p.MS = 0;
  return p;
}
// Such parts as the messages quote them.
String PartsText(const harness::TDateParts& p) { return *harness::DateText("yyyy-mm-dd hh:nn:ss", p); }
// A stored value as the harness writes it to tell one from another (not as
// any control shows it): "null", the text, the whole number, money to its
// last digit, a float to seventeen digits, a flag as true or false, a date
// and time (to the millisecond where it has one).
String StoredValueText(TField* f) {
  if (f->IsNull()) return "null";
  if (auto* date = dynamic_cast<TDateTimeField*>(f)) {
    if (const String* text = date->StoredText()) return *text;
    const harness::TDateParts p = harness::DateParts(f->AsDateTime().Val);
    return PartsText(p) + (p.MS ? "." + std::to_string(p.MS) : String());
  }
  if (dynamic_cast<TBooleanField*>(f)) return f->AsBoolean() ? "true" : "false";
  if (dynamic_cast<TCurrencyField*>(f)) return PlainMoney(f->AsCurrency().Val);
  if (dynamic_cast<TIntegerField*>(f)) return std::to_string(f->AsLargeInt());
  if (dynamic_cast<TFloatField*>(f)) return FloatText(f->AsFloat(), 17);
  return f->AsString();
}

// Whether a grid's sequence only types into one cell (and takes back
// characters), or opens one by F2 and types or pastes into it.
bool IsCellSequence(const TShownControl& c, const std::vector<TStep>& steps) {
  if (c.Kind != TValueKind::Grid || steps.empty() || (steps[0].Act != TAct::Type && !OpensCell(steps))) return false;
  for (const TStep& s : steps)
    if (s.Act != TAct::Type && !(s.Act == TAct::Key && s.Vk == VK_BACK && s.Mods == 0) &&
        !(s.Act == TAct::Escape && &s == &steps.back()) && !(&s == &steps[0] && OpensCell(steps)) &&
        !(s.Act == TAct::Paste && s.Cell))
      return false;
  return true;
}
// Whether such a sequence opens the cell's editor by F2 first.
bool OpensCell(const std::vector<TStep>& steps) {
  return !steps.empty() && steps[0].Act == TAct::Key && steps[0].Vk == VK_F2 && steps[0].Mods == 0 && steps[0].Cell;
}
// Whether such a sequence ends with Escape, which takes the typing back.
bool CellEscaped(const std::vector<TStep>& steps) { return !steps.empty() && steps.back().Act == TAct::Escape; }
// The column such a sequence types into.
String CellColumn(const std::vector<TStep>& steps) {
  return steps.empty() || !steps[0].Cell ? String("Name") : String(steps[0].Cell);
}
// The text a cell holds after such a sequence: the first character typed
// opens the cell's editor over the text it held, the rest are typed on;
// F2 opens it on the text it held (`Held`), the caret after it, and what
// is typed or pasted goes on from there.
String CellText(const std::vector<TStep>& steps, const String& Held) {
  std::vector<String> text;
  if (OpensCell(steps)) text = CodePoints(Held);
  for (const TStep& s : steps) {
    if (&s == &steps[0] && OpensCell(steps)) continue;
    if (s.Act == TAct::Type || s.Act == TAct::Paste) {
      const std::vector<String> in = CodePoints(s.Text);
      text.insert(text.end(), in.begin(), in.end());
    } else if (s.Act == TAct::Key && !text.empty()) {
      text.pop_back();
    }
  }
  String out;
  for (const String& ch : text) out += ch;
  return out;
}
// An edit window's text by places (a line break one): the byte offset
// each place starts at (and the text's end), and the place at each byte
// offset (-1 inside a place).
struct TPlaces {
  std::vector<std::size_t> Offset{0};
  std::vector<int> Place;
  explicit TPlaces(const String& Text) : Place(Text.size() + 1, -1) {
    for (const String& ch : CodePoints(Text)) {
      Place[Offset.back()] = static_cast<int>(Offset.size()) - 1;
      Offset.push_back(Offset.back() + ch.size());
    }
    Place[Text.size()] = static_cast<int>(Offset.size()) - 1;
  }
  int At(LRESULT offset) const {
    return offset < 0 || offset >= static_cast<LRESULT>(Place.size()) ? -1 : Place[static_cast<std::size_t>(offset)];
  }
};
// The lines an edit window shows its text on, for its width: the place
// each starts at and the place its End goes to.
bool EditScreenLines(HWND Edit, const String& Text, std::vector<int>& Starts, std::vector<int>& Ends) {
  const TPlaces places(Text);
  const LRESULT n = SendMessage(Edit, EM_GETLINECOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT start = SendMessage(Edit, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
    const LRESULT end = start + SendMessage(Edit, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    if (places.At(start) < 0 || places.At(end) < 0) return false;
    Starts.push_back(places.At(start));
    Ends.push_back(places.At(end));
  }
  return true;
}
// The place of an edit window's line `Line` at the screen column of the
// place `Place`, as the window answers where a point of the screen falls;
// -1 when it answers none.
int EditPlaceOnLine(HWND Edit, const String& Text, int Place, int Line) {
  const TPlaces places(Text);
  if (Place < 0 || Place >= static_cast<int>(places.Offset.size())) return -1;
  const LRESULT start = SendMessage(Edit, EM_LINEINDEX, static_cast<WPARAM>(Line), 0);
  if (start < 0) return -1;
  const auto from =
      static_cast<DWORD>(SendMessage(Edit, EM_POSFROMCHAR, places.Offset[static_cast<std::size_t>(Place)], 0));
  const auto to = static_cast<DWORD>(SendMessage(Edit, EM_POSFROMCHAR, static_cast<WPARAM>(start), 0));
  const auto hit = static_cast<DWORD>(SendMessage(Edit, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(from), HIWORD(to))));
  return places.At(LOWORD(hit));
}
// The same of a rich edit, whose places are its characters (a paragraph's
// end one).
bool RichScreenLines(HWND Edit, std::vector<int>& Starts, std::vector<int>& Ends) {
  const LRESULT n = SendMessage(Edit, EM_GETLINECOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    const LRESULT start = SendMessage(Edit, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
    if (start < 0) return false;
    Starts.push_back(static_cast<int>(start));
    Ends.push_back(static_cast<int>(start + SendMessage(Edit, EM_LINELENGTH, static_cast<WPARAM>(start), 0)));
  }
  return true;
}
// A data-aware edit of a number field.
bool IsNumberField(const TShownControl& c) {
  const String f = c.Field;
  return c.Kind == TValueKind::Number && (f == "Qty" || f == "Price" || f == "Rate");
}
// A data-aware edit of a date field (of dates and times, or of dates
// only), typed as text.
bool IsDateEdit(const TShownControl& c) {
  return c.Kind == TValueKind::Date && (String(c.Field) == "Day" || String(c.Field) == "Born") &&
         String(c.Name).find("Edit") != String::npos;
}
// A date typed as "yyyy-mm-dd", "yyyy-mm-dd hh:nn" or "yyyy-mm-dd hh:nn:ss",
// as the harness reads it, of a day and time that exist: false for any other
// text.
bool ReadDate(const String& text, harness::TDateParts& value) {
  harness::TDateParts p;
  char tail = 0;
  const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &p.Y, &p.M, &p.D, &p.H, &p.N, &p.S, &tail);
  const std::size_t want = n == 3 ? 10 : n == 5 ? 16 : n == 6 ? 19 : 0;
  if (want == 0 || text.size() != want) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
    if (sep ? ch != (i == 10 ? ' ' : i < 10 ? '-' : ':') : (ch < '0' || ch > '9')) return false;
  }
  if (!harness::DateExists(p.Y, p.M, p.D) || p.H > 23 || p.N > 59 || p.S > 59) return false;
  value = p;
  return true;
}
// Whether a step may store the record before the control is left.
bool StoresOnTheWay(const std::vector<TStep>& steps) {
  for (const TStep& s : steps)
    if (s.Act == TAct::LeaveAndBack || s.Act == TAct::NavPost || s.Act == TAct::PostInPlace ||
        s.Act == TAct::Enter || s.Act == TAct::NavCancel || s.Act == TAct::Escape ||
        (s.Act == TAct::Key && (s.Vk == VK_UP || s.Vk == VK_DOWN)))
      return true;
  return false;
}

// The plain text of rich text as a row stores it, read by the harness
// itself: the header's groups (fonts, colours, starred destinations)
// skipped, \par a line break, \tab a tab, \'xx the bytes of code page 936,
// \uN a character (its stand-in after it skipped), escaped braces and
// backslashes as themselves.
// A stored text the reader cannot read (an escape cut short, a number
// out of range, braces that do not close) is named in `Malformed`, with
// the byte it is at; what was read up to there is answered.
String RichPlainText(const std::string& Rtf, String* Malformed) {
  auto malformed = [&](const String& what, std::size_t at) {
    if (Malformed && Malformed->empty()) *Malformed = what + " at byte " + std::to_string(at);
  };
  auto hex = [](char h) {
    return h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
  };
  String out;
  std::string gbk;  // bytes of code page 936 not yet turned into text
  auto flush = [&] {
    if (!gbk.empty()) out += GbkToUtf8(gbk);
    gbk.clear();
  };
  std::vector<bool> skipped{false};
  int skipNext = 0;  // characters standing in for a \u character
  char32_t high = 0;
  for (std::size_t i = 0; i < Rtf.size();) {
    const char ch = Rtf[i];
    const bool skip = skipped.back();
    if (ch == '{') {
      skipped.push_back(skip);
      ++i;
      continue;
    }
    if (ch == '}') {
      if (skipped.size() > 1) skipped.pop_back();
      ++i;
      continue;
    }
    if (ch == '\r' || ch == '\n') {
      ++i;
      continue;
    }
    if (ch != '\\') {
      if (!skip) {
        if (skipNext > 0) --skipNext;
        else {
          flush();
          out += ch;
        }
      }
      ++i;
      continue;
    }
    // A control symbol or word.
    const char next = i + 1 < Rtf.size() ? Rtf[i + 1] : 0;
    if (next == '\\' || next == '{' || next == '}') {
      if (!skip) {
        flush();
        out += next;
      }
      i += 2;
      continue;
    }
    if (next == '\'') {
      const int h1 = i + 2 < Rtf.size() ? hex(Rtf[i + 2]) : -1, h2 = i + 3 < Rtf.size() ? hex(Rtf[i + 3]) : -1;
      if (h1 < 0 || h2 < 0) {
        malformed("a \\' escape without its two hexadecimal digits", i);
        break;
      }
      if (!skip) {
        if (skipNext > 0) --skipNext;
        else gbk += static_cast<char>(h1 * 16 + h2);
      }
      i += 4;
      continue;
    }
    if (next == '*') {
      skipped.back() = true;
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    while (j < Rtf.size() && std::isalpha(static_cast<unsigned char>(Rtf[j]))) ++j;
    const std::string word = Rtf.substr(i + 1, j - i - 1);
    std::size_t k = j;
    if (k < Rtf.size() && Rtf[k] == '-') ++k;
    while (k < Rtf.size() && std::isdigit(static_cast<unsigned char>(Rtf[k]))) ++k;
    const std::string number = Rtf.substr(j, k - j);
    if (k < Rtf.size() && Rtf[k] == ' ') ++k;
    i = k;
    if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "pntxtb") skipped.back() = true;
    if (skip) continue;
    if (word == "par" || word == "line") {
      flush();
      out += "\r\n";
    } else if (word == "tab") {
      flush();
      out += "\t";
    } else if (word == "u" && !number.empty()) {
      flush();
      // A number of 16 bits, written signed or not.
      const bool minus = number[0] == '-';
      if (number.size() > (minus ? 6u : 5u) || (minus && number.size() == 1)) {
        malformed("a \\u number out of range (" + number + ")", i);
        break;
      }
      int v = 0;
      for (std::size_t d = minus ? 1 : 0; d < number.size(); ++d) v = v * 10 + (number[d] - '0');
      if (minus) v = -v;
      if (v < -32768 || v > 65535) {
        malformed("a \\u number out of range (" + number + ")", i);
        break;
      }
      if (v < 0) v += 65536;
      if (v >= 0xD800 && v < 0xDC00) {
        high = static_cast<char32_t>(v);
      } else {
        char32_t c = static_cast<char32_t>(v);
        if (v >= 0xDC00 && v < 0xE000 && high) c = 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00);
        high = 0;
        out += Utf8Encode(c);
      }
      skipNext = 1;
    }
  }
  flush();
  if (skipped.size() > 1) malformed("a group not closed", Rtf.size());
  return out;
}

// Notes an exception out of a handler that is not a field refusing a text
// (a conversion or database error); every one is shown as the program
// shows it.

}  // namespace shown_stored
