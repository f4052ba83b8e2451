#include "JetSql.h"

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <unistd.h>
#include <vector>

#include "DbText.h"
#include "rtl/SysUtils.h"

namespace {

enum class Tok { Space, Text, Word, Number, Punct, Other };

struct Token {
  Tok Kind;
  String Value;
};

bool IsWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// Splits a Jet text into tokens. Texts in quotes stay single tokens with
// their quotes; double-quoted texts become single-quoted ones, as Jet reads
// them as texts. #date# literals become the stored date text.
std::vector<Token> Tokenize(const String& sql) {
  std::vector<Token> out;
  std::size_t i = 0, n = sql.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(sql[i]);
    std::size_t start = i;
    if (std::isspace(c)) {
      while (i < n && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
      out.push_back({Tok::Space, sql.substr(start, i - start)});
    } else if (c == '\'') {
      ++i;
      while (i < n) {
        if (sql[i] == '\'') {
          if (i + 1 < n && sql[i + 1] == '\'') { i += 2; continue; }
          ++i;
          break;
        }
        ++i;
      }
      out.push_back({Tok::Text, sql.substr(start, i - start)});
    } else if (c == '"') {
      ++i;
      String body;
      while (i < n) {
        if (sql[i] == '"') {
          if (i + 1 < n && sql[i + 1] == '"') { body += '"'; i += 2; continue; }
          ++i;
          break;
        }
        body += sql[i++];
      }
      out.push_back({Tok::Text, SqlQuoted(body)});
    } else if (c == '[') {
      while (i < n && sql[i] != ']') ++i;
      if (i < n) ++i;
      out.push_back({Tok::Word, sql.substr(start, i - start)});
    } else if (c == '#') {
      std::size_t close = sql.find('#', i + 1);
      double dt;
      if (close != String::npos && close - i < 40 &&
          dbtext::ParseDateTime(std::string_view(sql).substr(i + 1, close - i - 1), dt, true)) {
        out.push_back({Tok::Text, SqlQuoted(dbtext::FormatDateTimeText(dt))});
        i = close + 1;
      } else {
        out.push_back({Tok::Other, "#"});
        ++i;
      }
    } else if (IsWordStart(c)) {
      while (i < n && IsWordChar(static_cast<unsigned char>(sql[i]))) ++i;
      out.push_back({Tok::Word, sql.substr(start, i - start)});
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
      while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '.')) ++i;
      out.push_back({Tok::Number, sql.substr(start, i - start)});
    } else {
      ++i;
      if (i < n && ((c == '<' && (sql[i] == '>' || sql[i] == '=')) || (c == '>' && sql[i] == '=') ||
                    (c == '!' && sql[i] == '=') || (c == '|' && sql[i] == '|')))
        ++i;
      out.push_back({Tok::Punct, sql.substr(start, i - start)});
    }
  }
  return out;
}

bool Is(const Token& t, const char* word) { return t.Kind == Tok::Word && dbtext::EqualNoCase(t.Value, word); }

// The index of the next token that is not blank, or tokens.size().
std::size_t NextSig(const std::vector<Token>& t, std::size_t i) {
  while (i < t.size() && t[i].Kind == Tok::Space) ++i;
  return i;
}

// QUILLA_SQL_LOG=<file>: every distinct Jet text this process translates is
// appended to the file, one a line (backslash, line feed and carriage return
// written \\, \n and \r), so that the texts the program sends can be
// collected from a run of the suite (tests/fixtures/db/program-sql.txt).
void LogJetText(const String& sql) {
  static const char* file = std::getenv("QUILLA_SQL_LOG");
  if (!file || !*file) return;
  static std::mutex lock;
  static std::set<String> seen;
  std::lock_guard<std::mutex> hold(lock);
  if (!seen.insert(sql).second) return;
  String line;
  for (char c : sql) {
    if (c == '\\') line += "\\\\";
    else if (c == '\n') line += "\\n";
    else if (c == '\r') line += "\\r";
    else line += c;
  }
  line += '\n';
  int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] ssize_t w = ::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace

String JetToSqlite(const String& sql) {
  LogJetText(sql);
  std::vector<Token> t = Tokenize(sql);

  // Per parenthesis depth, the LIMIT that a `Top n` of the select at that
  // depth asks for; it is written where that select ends.
  std::vector<String> limits(1);
  String out;
  out.reserve(sql.size() + 16);
  auto closeLimit = [&](std::size_t depth) {
    if (depth < limits.size() && !limits[depth].empty()) {
      // Keep trailing blanks after the limit out of the way.
      std::size_t e = out.size();
      while (e > 0 && std::isspace(static_cast<unsigned char>(out[e - 1]))) --e;
      String tail = out.substr(e);
      out.erase(e);
      out += " LIMIT " + limits[depth] + tail;
      limits[depth].clear();
    }
  };

  for (std::size_t i = 0; i < t.size(); ++i) {
    Token& tok = t[i];
    if (tok.Kind == Tok::Word) {
      if (Is(tok, "delete")) {
        out += tok.Value;
        std::size_t j = NextSig(t, i + 1);
        if (j < t.size() && t[j].Kind == Tok::Punct && t[j].Value == "*") {
          // `delete * from T`: drop the star and the blanks after it.
          out += " ";
          i = NextSig(t, j + 1) - 1;
        } else if (j < t.size() && t[j].Kind == Tok::Word && !Is(t[j], "from")) {
          // `DELETE T WHERE ...` names the table without FROM.
          out += " FROM ";
          i = j - 1;
        }
        continue;
      }
      if (Is(tok, "left") || Is(tok, "right")) {
        // SQLite reads LEFT and RIGHT as join words; the Jet functions get
        // names of their own.
        std::size_t j = NextSig(t, i + 1);
        if (j < t.size() && t[j].Kind == Tok::Punct && t[j].Value == "(") {
          out += Is(tok, "left") ? "JetLeft" : "JetRight";
          continue;
        }
      }
      if (Is(tok, "true") || Is(tok, "false")) {
        out += Is(tok, "true") ? "1" : "0";
        continue;
      }
      if (Is(tok, "select")) {
        out += tok.Value;
        std::size_t j = NextSig(t, i + 1);
        if (j < t.size() && (Is(t[j], "distinct") || Is(t[j], "all") || Is(t[j], "distinctrow"))) {
          for (std::size_t k = i + 1; k < j; ++k) out += t[k].Value;
          out += Is(t[j], "distinctrow") ? "DISTINCT" : t[j].Value;
          i = j;
          j = NextSig(t, j + 1);
        }
        if (j < t.size() && Is(t[j], "top")) {
          std::size_t k = NextSig(t, j + 1);
          if (k < t.size() && t[k].Kind == Tok::Number) {
            std::size_t depth = limits.size() - 1;
            limits[depth] = t[k].Value;
            i = k;  // the blank after the number is written by the next step
          }
        }
        continue;
      }
      out += tok.Value;
      continue;
    }
    if (tok.Kind == Tok::Punct) {
      if (tok.Value == "&") {
        out += "||";
        continue;
      }
      if (tok.Value == "(") {
        limits.emplace_back();
      } else if (tok.Value == ")") {
        if (limits.size() > 1) {
          closeLimit(limits.size() - 1);
          limits.pop_back();
        }
      } else if (tok.Value == ";") {
        closeLimit(limits.size() - 1);
      }
    }
    out += tok.Value;
  }
  while (limits.size() > 1) limits.pop_back();
  closeLimit(0);
  return out;
}

String SqlQuoted(const String& value) {
  String r;
  r.reserve(value.size() + 2);
  r += '\'';
  for (char c : value) {
    auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7F)
      throw EConvertError("Invalid character #" + IntToStr(u) + " in text");
    if (c == '\'') r += '\'';
    r += c;
  }
  r += '\'';
  return r;
}

String SqlLikeEscape(const String& value) {
  String r;
  r.reserve(value.size());
  for (char c : value) {
    if (c == '%' || c == '_' || c == '\\') r += '\\';
    r += c;
  }
  return r;
}

String SqlLikePattern(const String& value, const String& before, const String& after) {
  return SqlQuoted(before + SqlLikeEscape(value) + after) + " ESCAPE '\\'";
}
