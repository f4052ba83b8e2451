/*
 * Fills a TFormatSettings record from the user's regional key in the registry. The record is first
 * reset to its defaults, then each value that is present and well formed replaces a field, so a
 * missing key or a bad value leaves the default standing. Time patterns are rewritten into the
 * platform's letters on the way.
 */
#include "shell/Regional.h"

#include <cctype>
#include <cstdlib>

#include "shell/Registry.h"

namespace {

const char* const kInternational = "Control Panel\\International";

// The regional time pattern in the platform's letters: "tt" (the AM/PM
// marker) becomes "ampm".
String TimePattern(const String& s) {
  // "h:mm tt" becomes "h:mm ampm"; a run of t of whatever length gives one marker.
  String r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\'') {  // quoted text stays as it is
      size_t close = s.find('\'', i + 1);
      // An opening quote without a partner makes the rest of the pattern quoted text.
      if (close == String::npos) close = s.size() - 1;
      r += s.substr(i, close - i + 1);
      i = close;
    } else if (s[i] == 't') {
      while (i + 1 < s.size() && s[i + 1] == 't') ++i;
      r += "ampm";
    } else {
      r += s[i];
    }
  }
  return r;
}

// The short time is the long one without its seconds.
String WithoutSeconds(const String& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\'') {
      size_t close = s.find('\'', i + 1);
      if (close == String::npos) break;
      i = close;
      continue;
    }
    if (s[i] == 's' || s[i] == 'S') {
      size_t end = i;
      while (end < s.size() && (s[end] == 's' || s[end] == 'S')) ++end;
      size_t start = i;
      // Take the separator before the seconds along.
      while (start > 0 && !std::isalpha(static_cast<unsigned char>(s[start - 1])) && s[start - 1] != '\'')
        --start;
      // In "h:mm:ss ampm" the seconds start at 5 and start moves back to 4, which gives "h:mm
      // ampm".
      return s.substr(0, start) + s.substr(end);
    }
  }
  return s;
}

}  // namespace

void LoadRegionalSettings(TFormatSettings& fs) {
  fs = TFormatSettings{};
  HKEY key;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kInternational, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  // The first query gives type and size, the second the bytes, cut at the first zero. On failure
  // out keeps its value.
  auto read = [&](const char* name, String& out) {
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    String buf(size, '\0');
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) != ERROR_SUCCESS)
      return false;
    buf.resize(size);
    auto zero = buf.find('\0');
    if (zero != String::npos) buf.resize(zero);
    out = buf;
    return true;
  };
  auto readChar = [&](const char* name, char& out) {
    String s;
    // A separator is one character of the platform's 8-bit settings.
    if (read(name, s) && s.size() == 1) out = s[0];
  };
  auto readNumber = [&](const char* name, unsigned char& out, int max) {
    String s;
    if (!read(name, s) || s.empty()) return;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // The whole text must be a number in range: "2" is taken, while "2x" or "-1" leaves the field
    // alone.
    if (*end == 0 && v >= 0 && v <= max) out = static_cast<unsigned char>(v);
  };
  String s;
  if (read("sShortDate", s) && !s.empty()) fs.ShortDateFormat = s;
  if (read("sLongDate", s) && !s.empty()) fs.LongDateFormat = s;
  // A stored short time wins over the one derived from sTimeFormat.
  bool shortTime = false;
  if (read("sShortTime", s) && !s.empty()) {
    fs.ShortTimeFormat = TimePattern(s);
    shortTime = true;
  }
  if (read("sTimeFormat", s) && !s.empty()) {
    fs.LongTimeFormat = TimePattern(s);
    if (!shortTime) fs.ShortTimeFormat = WithoutSeconds(fs.LongTimeFormat);
  }
  readChar("sDate", fs.DateSeparator);
  readChar("sTime", fs.TimeSeparator);
  readChar("sDecimal", fs.DecimalSeparator);
  readChar("sThousand", fs.ThousandSeparator);
  readChar("sList", fs.ListSeparator);
  // Unlike the patterns, an empty text is taken over here, as for the two markers below.
  if (read("sCurrency", s)) fs.CurrencyString = s;
  readNumber("iCurrDigits", fs.CurrencyDecimals, 9);
  readNumber("iCurrency", fs.CurrencyFormat, 3);
  readNumber("iNegCurr", fs.NegCurrFormat, 15);
  if (read("s1159", s)) fs.TimeAMString = s;
  if (read("s2359", s)) fs.TimePMString = s;
  RegCloseKey(key);
}

void LoadRegionalSettings() { LoadRegionalSettings(FormatSettings); }
