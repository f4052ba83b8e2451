// Builds the table of pinyin initials for the second level of GB2312
// (codes 0xD8A1-0xF7FE, ordered by radical, so no code ranges) from the
// Unihan database: kGB0 maps each GB2312 row/cell to its character, and the
// reading fields give its pronunciations.
//
//   pinyin-gen <unihan-folder> <output.cpp> [<bzip2 program>]
//
// The Unihan files are read as <name>.txt, or as <name>.txt.bz2 through
// "<bzip2> -dc" when only the compressed form is installed.
//
// Each character takes the initial of its first kMandarin reading. The
// quick-code dictionary the back office has always used holds a known number
// of characters per letter; several hundred characters have more than one
// reading, so where the first readings miss those numbers the generator moves
// the fewest, least surprising characters to another of their readings
// (a min-cost repair: an alternative reading listed by the modern
// dictionaries costs 1, one found only in the historic dictionary costs 2).
// Rows 0xE7-0xEB carry no letters in that dictionary, except 0xEBEE.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rtl/Utf8.h"

namespace {

constexpr int kFirstLead = 0xD8;
constexpr int kRows = 32;   // 0xD8 .. 0xF7
constexpr int kCells = 94;  // 0xA1 .. 0xFE
constexpr int kLetters = 26;

// Letters per initial of the dictionary (I, U and V never start a syllable).
constexpr std::array<int, kLetters> kTargets = {
    30,  116, 159, 121, 26, 70,  109, 126, 0,   180, 84,  187, 113,
    69,  4,   86,  139, 33, 165, 100, 0,   0,   71,  149, 226, 176};

bool HasLetter(int code) {
  const int lead = code >> 8;
  return !(lead >= 0xE7 && lead <= 0xEB) || code == 0xEBEE;
}

bool ReadFile(const std::string& folder, const std::string& name, const std::string& bzip2,
              std::string& text) {
  const std::string plain = folder + "/" + name + ".txt";
  std::ifstream in(plain, std::ios::binary);
  if (in) {
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
  }
  const std::string packed = plain + ".bz2";
  if (!std::ifstream(packed)) {
    std::cerr << "pinyin-gen: " << plain << "(.bz2) not found; install the Debian package "
              << "unicode-data\n";
    return false;
  }
  if (bzip2.empty()) {
    std::cerr << "pinyin-gen: " << packed << " needs bzip2 (Debian package bzip2)\n";
    return false;
  }
  const std::string cmd = "'" + bzip2 + "' -dc '" + packed + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    std::cerr << "pinyin-gen: cannot run " << cmd << "\n";
    return false;
  }
  char buf[65536];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  if (pclose(p) != 0 || text.empty()) {
    std::cerr << "pinyin-gen: " << cmd << " failed\n";
    return false;
  }
  return true;
}

// Calls f(codepoint, field, value) for each data line "U+XXXX<TAB>field<TAB>value".
template <class F>
void ForEachEntry(const std::string& text, F f) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.size() < 3 || line[0] != 'U' || line[1] != '+') continue;
    const std::size_t t1 = line.find('\t');
    const std::size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string::npos) continue;
    std::string value = line.substr(t2 + 1);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    f(std::stol(line.substr(2, t1 - 2), nullptr, 16), line.substr(t1 + 1, t2 - t1 - 1), value);
  }
}

// The initial letter of a pinyin syllable in UTF-8 ('\0' when unknown):
// the first letter with its tone mark taken off (zh, ch, sh give Z, C, S).
char InitialOf(const std::string& syllable) {
  if (syllable.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(syllable[0]);
  if (b0 < 0x80) return (b0 >= 'a' && b0 <= 'z') ? static_cast<char>(b0 - 'a' + 'A') : 0;
  long cp = 0;
  if ((b0 & 0xE0) == 0xC0 && syllable.size() >= 2)
    cp = ((b0 & 0x1F) << 6) | (syllable[1] & 0x3F);
  else if ((b0 & 0xF0) == 0xE0 && syllable.size() >= 3)
    cp = ((b0 & 0x0F) << 12) | ((syllable[1] & 0x3F) << 6) | (syllable[2] & 0x3F);
  static const std::map<long, char> kMarked = {
      {0xE0, 'A'},   {0xE1, 'A'},   {0xE2, 'A'},   {0x101, 'A'},  {0x1CE, 'A'},
      {0xE8, 'E'},   {0xE9, 'E'},   {0xEA, 'E'},   {0x113, 'E'},  {0x11B, 'E'},
      {0x1EBF, 'E'}, {0x1EC1, 'E'}, {0xF2, 'O'},   {0xF3, 'O'},   {0xF4, 'O'},
      {0x14D, 'O'},  {0x1D2, 'O'},  {0x144, 'N'},  {0x148, 'N'},  {0x1F9, 'N'},
      {0x1E3F, 'M'}};
  const auto it = kMarked.find(cp);
  return it == kMarked.end() ? 0 : it->second;
}

// The syllables of a reading field: "chù", "bēi pí", "10055.070:jí,qì",
// "0758.081,0758.091:ma 0770.150:me", "ō(103)".
std::vector<std::string> Syllables(const std::string& value) {
  std::vector<std::string> out;
  std::istringstream words(value);
  std::string word;
  while (words >> word) {
    const std::size_t colon = word.rfind(':');
    if (colon != std::string::npos) word = word.substr(colon + 1);
    std::size_t start = 0;
    while (start <= word.size()) {
      std::size_t comma = word.find(',', start);
      if (comma == std::string::npos) comma = word.size();
      std::string s = word.substr(start, comma - start);
      const std::size_t paren = s.find('(');
      if (paren != std::string::npos) s.resize(paren);
      if (!s.empty()) out.push_back(s);
      start = comma + 1;
    }
  }
  return out;
}

struct Char {
  int Code = 0;
  long CodePoint = 0;
  std::array<int, kLetters> Cost;  // INT_MAX: not a reading of this character
  int First = -1;                  // letter of the first kMandarin reading
  int Letter = -1;                 // letter chosen
  Char() { Cost.fill(INT_MAX); }
};

void Offer(Char& c, const std::string& value, int cost, bool first) {
  for (const std::string& s : Syllables(value)) {
    const char l = InitialOf(s);
    if (!l) continue;
    const int i = l - 'A';
    if (first) {
      c.First = i;
      c.Cost[i] = 0;
      first = false;
    } else if (cost < c.Cost[i]) {
      c.Cost[i] = cost;
    }
  }
}

// Moves characters to other readings until every letter holds its target:
// each round takes the cheapest chain of moves from a letter with too many
// characters to one with too few (Bellman-Ford over the letters; a move of a
// character from letter a to b costs Cost[b] - Cost[a]). Returns false when
// the targets cannot be reached.
bool Balance(std::vector<Char>& chars) {
  std::array<int, kLetters> count{};
  for (const Char& c : chars) ++count[c.Letter];
  for (;;) {
    std::array<long, kLetters> dist;
    std::array<int, kLetters> via;  // character moved into the letter, -1 none
    bool surplus = false;
    for (int l = 0; l < kLetters; ++l) {
      dist[l] = count[l] > kTargets[l] ? 0 : LONG_MAX;
      surplus |= count[l] > kTargets[l];
      via[l] = -1;
    }
    if (!surplus) return true;
    for (int round = 0; round < kLetters; ++round) {
      bool changed = false;
      for (std::size_t i = 0; i < chars.size(); ++i) {
        const Char& c = chars[i];
        if (dist[c.Letter] == LONG_MAX) continue;
        for (int b = 0; b < kLetters; ++b) {
          if (b == c.Letter || c.Cost[b] == INT_MAX) continue;
          const long d = dist[c.Letter] + c.Cost[b] - c.Cost[c.Letter];
          if (d < dist[b]) {
            dist[b] = d;
            via[b] = static_cast<int>(i);
            changed = true;
          }
        }
      }
      if (!changed) break;
    }
    int target = -1;
    for (int l = 0; l < kLetters; ++l)
      if (count[l] < kTargets[l] && dist[l] != LONG_MAX && (target < 0 || dist[l] < dist[target]))
        target = l;
    if (target < 0) return false;
    // Walk the chain back to its source, moving each character on it.
    int l = target;
    for (int steps = 0; via[l] >= 0 && steps < kLetters; ++steps) {
      Char& c = chars[via[l]];
      const int from = c.Letter;
      c.Letter = l;
      l = from;
    }
    --count[l];
    ++count[target];
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: pinyin-gen <unihan-folder> <output.cpp> [<bzip2>]\n";
    return 2;
  }
  const std::string folder = argv[1];
  const std::string output = argv[2];
  const std::string bzip2 = argc > 3 ? argv[3] : "";

  std::string mappings, readings;
  if (!ReadFile(folder, "Unihan_OtherMappings", bzip2, mappings) ||
      !ReadFile(folder, "Unihan_Readings", bzip2, readings))
    return 1;

  // GB2312 row/cell "RRCC" (decimal) to the code lead*256 + trail.
  std::vector<Char> chars;
  std::map<long, std::size_t> byCodePoint;
  ForEachEntry(mappings, [&](long cp, const std::string& field, const std::string& value) {
    if (field != "kGB0" || value.size() != 4) return;
    const int row = std::stoi(value.substr(0, 2));
    const int cell = std::stoi(value.substr(2, 2));
    const int code = ((row + 0xA0) << 8) | (cell + 0xA0);
    if (row + 0xA0 < kFirstLead || row + 0xA0 >= kFirstLead + kRows || !HasLetter(code)) return;
    Char c;
    c.Code = code;
    c.CodePoint = cp;
    byCodePoint[cp] = chars.size();
    chars.push_back(c);
  });

  // Code order, so that the repair below and the list of moved characters
  // come out the same on every run.
  std::sort(chars.begin(), chars.end(), [](const Char& a, const Char& b) { return a.Code < b.Code; });
  for (std::size_t i = 0; i < chars.size(); ++i) byCodePoint[chars[i].CodePoint] = i;

  // kMandarin first: its first reading is the usual one.
  static const char* const kFields[] = {"kMandarin", "kXHC1983", "kTGHZ2013", "kHanyuPinlu",
                                        "kHanyuPinyin"};
  for (const char* wanted : kFields) {
    ForEachEntry(readings, [&](long cp, const std::string& field, const std::string& value) {
      if (field != wanted) return;
      const auto it = byCodePoint.find(cp);
      if (it == byCodePoint.end()) return;
      Char& c = chars[it->second];
      const bool historic = field == "kHanyuPinyin";
      Offer(c, value, historic ? 2 : 1, c.First < 0);
    });
  }

  std::size_t missing = 0;
  for (Char& c : chars) {
    if (c.First < 0) {
      std::cerr << "pinyin-gen: no reading for U+" << std::hex << c.CodePoint << std::dec << "\n";
      ++missing;
      continue;
    }
    c.Letter = c.First;
  }
  if (missing) chars.erase(std::remove_if(chars.begin(), chars.end(),
                                          [](const Char& c) { return c.First < 0; }),
                           chars.end());

  if (!Balance(chars)) std::cerr << "pinyin-gen: warning: the letter counts cannot all be met\n";

  std::string table(kRows * kCells, ' ');
  for (const Char& c : chars)
    table[((c.Code >> 8) - kFirstLead) * kCells + (c.Code & 0xFF) - 0xA1] =
        static_cast<char>('A' + c.Letter);

  std::ostringstream out;
  out << "// Generated at build time from the Unihan readings; do not edit.\n"
         "// Pinyin initials of GB2312 level 2: one row of 94 cells per lead byte\n"
         "// 0xD8..0xF7, cells for trail bytes 0xA1..0xFE; ' ' has no initial.\n"
         "//\n"
         "// Characters given another of their readings than the first:\n";
  for (const Char& c : chars)
    if (c.Letter != c.First) {
      char code[8];
      std::snprintf(code, sizeof code, "%04X", c.Code);
      out << "//   0x" << code << " " << Utf8Encode(static_cast<char32_t>(c.CodePoint)) << " "
          << static_cast<char>('A' + c.First)
          << " -> " << static_cast<char>('A' + c.Letter) << "\n";
    }
  out << "\nextern const char PinyinLevel2Initials[];\n"
         "const char PinyinLevel2Initials[] =\n";
  for (int r = 0; r < kRows; ++r) {
    char lead[8];
    std::snprintf(lead, sizeof lead, "%02X", kFirstLead + r);
    out << "    \"" << table.substr(r * kCells, kCells) << "\"" << (r + 1 == kRows ? ";" : "")
        << "  // 0x" << lead << "\n";
  }

  const std::string tmp = output + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f << out.str();
    if (!f) {
      std::cerr << "pinyin-gen: cannot write " << tmp << "\n";
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), output.c_str()) != 0) {
    std::cerr << "pinyin-gen: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}
