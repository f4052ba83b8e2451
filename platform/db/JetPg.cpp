/*
 * Turns Jet SQL into text that PostgreSQL accepts, and supplies the server functions the result
 * calls. JetToPostgres cuts the input into statements and sends CREATE and ALTER texts to
 * DdlStatement, while queries and updates go through JetToSqlite and then PgStatement. Both routes
 * work on the token list that Lex makes, addressing tokens by index and skipping blanks with Next
 * and Prev. JetDdlToPostgres takes a whole schema script over the DDL route alone. No state is
 * kept between calls, but the server must already hold what PgJetFunctionsSql creates, because
 * rewritten queries call those names and translated tables use its citext type and its trigger
 * function.
 */
#include "JetPg.h"

#include <cctype>
#include <map>
#include <vector>

#include "DbText.h"
#include "JetSql.h"

namespace {

// Text is a single-quoted literal and Ident a double-quoted name. Word covers unquoted names and
// keywords alike, so telling them apart is left to Is() and to the tokens around them.
enum class K { Space, Text, Ident, Word, Number, Punct };

struct T {
  K Kind;
  // The token as it will be written out, with its quotes still on. Joining the values of a list
  // therefore gives SQL again, which Join and PgStatement depend on.
  String Value;
};

// Bytes from 0x80 up count as letters, so a name in Chinese or any other UTF-8 script stays one
// word and is never cut inside a character.
bool WordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool WordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

String Quoted(const String& name) { return dbtext::Enclosed(name, '"'); }

// A bracketed Jet name as the server reads it: a plain name unquoted (the
// server folds it, as the schema's names are folded), any other quoted.
T BracketName(const String& name) {
  // `[Qty]` comes back as the word Qty and `[Order Id]` as the identifier "Order Id". A name that
  // is empty, starts with a digit or holds a '$' is quoted too, although WordChar would let the
  // '$' through in an unbracketed word.
  bool plain = !name.empty() && WordStart(static_cast<unsigned char>(name[0]));
  for (char c : name) plain = plain && WordChar(static_cast<unsigned char>(c)) && c != '$';
  return plain ? T{K::Word, name} : T{K::Ident, Quoted(name)};
}

// Splits a text already in the SQLite form (texts single-quoted, no #date#)
// into tokens. `[name]` becomes a name; `--` comments become blanks.
std::vector<T> Lex(const String& sql) {
  // Each branch below moves i on by at least one byte, so the loop ends on any input, also on
  // quotes or brackets that are never closed. Blanks are kept as tokens so that the output can
  // keep the spacing of the input.
  std::vector<T> out;
  std::size_t i = 0, n = sql.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(sql[i]);
    std::size_t start = i;
    if (std::isspace(c)) {
      while (i < n && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
      out.push_back({K::Space, sql.substr(start, i - start)});
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      // The blank keeps the words on both sides of the comment apart. The line break is not part
      // of the comment and is read as a blank of its own in the next round.
      out.push_back({K::Space, " "});
    } else if (c == '\'' || c == '"') {
      ++i;
      while (i < n) {
        if (static_cast<unsigned char>(sql[i]) == c) {
          // A doubled quote is a quote inside the text, so 'it''s' stays one token. Stopping at
          // the first of the two would make two tokens of it and expose the rest of the text to
          // the keyword tests.
          if (i + 1 < n && static_cast<unsigned char>(sql[i + 1]) == c) { i += 2; continue; }
          ++i;
          break;
        }
        ++i;
      }
      out.push_back({c == '\'' ? K::Text : K::Ident, sql.substr(start, i - start)});
    } else if (c == '[') {
      std::size_t close = sql.find(']', i);
      // With no closing bracket, the rest of the text is taken as the name, and i then stops at
      // the end instead of one past it.
      if (close == String::npos) close = n;
      out.push_back(BracketName(sql.substr(i + 1, close - i - 1)));
      i = close < n ? close + 1 : n;
    } else if (WordStart(c)) {
      while (i < n && WordChar(static_cast<unsigned char>(sql[i]))) ++i;
      out.push_back({K::Word, sql.substr(start, i - start)});
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
      while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '.')) ++i;
      // Letters are taken along with the digits, so 1e5 is one token. 1e-5 becomes three (1e, -,
      // 5), which does no harm because they are written out again side by side.
      out.push_back({K::Number, sql.substr(start, i - start)});
    } else {
      ++i;
      // Operators of two characters are kept as one token: <>, <=, >=, !=, || and ::. IsP compares
      // the whole value, so a test for a single character can't match half of one of them.
      if (i < n && ((c == '<' && (sql[i] == '>' || sql[i] == '=')) || (c == '>' && sql[i] == '=') ||
                    (c == '!' && sql[i] == '=') || (c == '|' && sql[i] == '|') || (c == ':' && sql[i] == ':')))
        ++i;
      out.push_back({K::Punct, sql.substr(start, i - start)});
    }
  }
  return out;
}

// Matches unquoted words alone. A name "order" in double quotes or a text 'select' is of another
// kind and so is never taken for a keyword.
bool Is(const T& t, const char* word) { return t.Kind == K::Word && dbtext::EqualNoCase(t.Value, word); }
bool IsP(const T& t, const char* p) { return t.Kind == K::Punct && t.Value == p; }

// Returns i itself when that token is not blank, so callers pass the index after the one they
// have. At the end of the list it returns t.size() or the larger index it was given, which lets
// several calls be chained with one bounds check after the last.
std::size_t Next(const std::vector<T>& t, std::size_t i) {
  while (i < t.size() && t[i].Kind == K::Space) ++i;
  return i;
}

// The index of the previous token that is not blank, or npos.
std::size_t Prev(const std::vector<T>& t, std::size_t i) {
  // Looks strictly before i, and i may be t.size() to ask for the last token of the list. Callers
  // must test for npos before using the result as an index.
  while (i > 0) {
    --i;
    if (t[i].Kind != K::Space) return i;
  }
  return String::npos;
}

// Jet's functions whose names the server holds for functions of its own
// (now(), date, int, format(), upper(), lower()) or that SQLite names
// otherwise: called under the names PgJetFunctionsSql() gives them.
const std::map<String, String>& FunctionNames() {
  // The keys are lower case because PgStatement looks names up through dbtext::Lower. It does so
  // just for a word that stands before a parenthesis and not after a dot, so a column named Date
  // keeps its name. The values must agree with the functions PgJetFunctionsSql creates or with the
  // server's own, such as coalesce.
  static const std::map<String, String> names = {
      {"now", "jet_now"},     {"date", "jet_date"},     {"time", "jet_time"},      {"int", "jet_int"},
      {"format", "jet_format"}, {"upper", "UCase"},     {"lower", "LCase"},        {"ifnull", "coalesce"},
      {"instr", "jet_instr"}, {"length", "char_length"}, {"jet_datetime", "jet_datetime"},
  };
  return names;
}

// These words do three jobs in PgStatement: they set the clause a token is in, end an item of a
// select list and end an ORDER BY list. A word added here takes effect in all three.
const char* const ClauseWords[] = {"select", "from",   "where", "group",  "order",  "having", "union",
                                   "set",    "values", "join",  "on",     "limit",  "into",   "update",
                                   "delete", "insert", "by",    "except", "intersect"};

bool IsClauseWord(const T& t) {
  if (t.Kind != K::Word) return false;
  for (const char* w : ClauseWords)
    if (dbtext::EqualNoCase(t.Value, w)) return true;
  return false;
}

// The server's form of one statement already in the SQLite form.
// quoteAliases: a column alias keeps its case ("AS SumTotal" -> AS
// "SumTotal") and the later uses of it by name follow it.
String PgStatement(const String& sqliteText, bool quoteAliases) {
  // The work is done in two passes over the same tokens. The first finds out which names are
  // aliases and at what depth, because a use of an alias can stand before the place that makes it,
  // as in an outer select around a subselect. The second writes the output.
  std::vector<T> t = Lex(sqliteText);

  // One frame for each open parenthesis, so that a subselect doesn't disturb the clause around it.
  // In SELECT (SELECT Max(x) FROM b) AS M FROM a, the closing parenthesis brings back the outer
  // "select", and M is seen as a column alias.
  struct Frame {
    String Clause;    // the last clause word at this depth
    String Function;  // the name before the parenthesis that opened it
  };
  // First pass: the clause each token is in, its depth, and the column
  // aliases.
  std::vector<String> clauseOf(t.size());
  // The depth is stored after the stack has changed, so "(" has the depth of what it encloses and
  // ")" the depth outside. In (SELECT a) the tokens from "(" to a have depth 1 and ")" has 0,
  // which is how the scan of select items below notices the end of a subselect.
  std::vector<int> depthOf(t.size());
  std::vector<bool> aliasAt(t.size(), false);
  std::map<String, int> aliasDepth;  // lower-case alias -> the least depth it is made at
  {
    std::vector<Frame> stack(1);
    for (std::size_t i = 0; i < t.size(); ++i) {
      const T& tok = t[i];
      if (IsP(tok, "(")) {
        std::size_t p = Prev(t, i);
        stack.push_back({String(), p != String::npos && t[p].Kind == K::Word ? dbtext::Lower(t[p].Value) : String()});
      } else if (IsP(tok, ")")) {
        // The bottom frame stays, so stack.back() remains valid even when the text closes more
        // parentheses than it opened.
        if (stack.size() > 1) stack.pop_back();
      } else if (IsP(tok, ";")) {
        stack.resize(1);
        stack[0].Clause.clear();
      } else if (IsClauseWord(tok)) {
        String w = dbtext::Lower(tok.Value);
        // BY belongs to the word before it and keeps the clause "order" or "group". JOIN counts as
        // "from", so an AS after a joined table names a table and is not taken for a column alias.
        if (w == "by") w = stack.back().Clause;
        if (w == "join") w = "from";
        stack.back().Clause = w;
      }
      clauseOf[i] = stack.back().Clause;
      depthOf[i] = static_cast<int>(stack.size()) - 1;
      if (quoteAliases && (tok.Kind == K::Word || tok.Kind == K::Ident) && !IsClauseWord(tok)) {
        std::size_t p = Prev(t, i);
        // AS makes a column alias just where the innermost frame is in its select clause. The AS
        // of FROM Orders AS O is in "from", and the one in CAST(x AS text) lies in a frame of its
        // own that has no clause yet.
        if (p != String::npos && Is(t[p], "as") && stack.back().Clause == "select" && stack.back().Function != "cast") {
          aliasAt[i] = true;
          // An alias already in double quotes is marked but not recorded, because its spelling is
          // fixed by the quotes. Recorded ones are matched without regard to case through the
          // lower-case key.
          if (tok.Kind == K::Word) {
            String key = dbtext::Lower(tok.Value);
            auto it = aliasDepth.find(key);
            // The same alias may be made in a subselect and again in the select around it. The
            // smaller depth is kept, so a name made at depths 1 and 0 is recorded with 0.
            if (it == aliasDepth.end() || it->second > depthOf[i]) aliasDepth[key] = depthOf[i];
          }
        }
      }
    }
  }

  // An item of a select list that is neither a column nor aliased is named
  // by its own text, as the file names it (the server would name it after
  // its function): the alias to put before the token that ends the item.
  std::vector<String> aliasBefore(t.size() + 1);
  // DDL calls come with quoteAliases off. The columns of a view then fold to lower case as those
  // of the tables do, and no item gets a name made from its text.
  if (quoteAliases) {
    for (std::size_t s = 0; s < t.size(); ++s) {
      if (!Is(t[s], "select")) continue;
      const int d = depthOf[s];
      std::size_t a = Next(t, s + 1);
      while (a < t.size() && (Is(t[a], "distinct") || Is(t[a], "all"))) a = Next(t, a + 1);
      while (a <= t.size()) {
        std::size_t e = a;  // the token that ends the item
        // Commas inside a call are one level deeper and don't end the item, so coalesce(a, b)
        // stays whole. A token of smaller depth is the parenthesis that closes the subselect this
        // list belongs to.
        while (e < t.size() && !(depthOf[e] < d || (depthOf[e] == d && (IsP(t[e], ",") || IsP(t[e], ";") || IsClauseWord(t[e])))))
          ++e;
        std::size_t last = Prev(t, e);
        // Nothing but blanks lies between a and e, as after a trailing comma. There is no item to
        // name, and going on could give a name to a token before the list.
        if (last == String::npos || last < a) break;
        // plain means that the item is just a column reference, which the server names after the
        // column without help. named means that it has an alias already, with or without AS.
        bool plain = true, named = false;
        for (std::size_t k = a; k <= last; ++k) {
          if (t[k].Kind == K::Space) continue;
          named = named || aliasAt[k];
          const bool name = t[k].Kind == K::Word || t[k].Kind == K::Ident || IsP(t[k], "*");
          const std::size_t p = k == a ? String::npos : Prev(t, k);
          // Names and dots must take turns, starting with a name. Qty, O.Qty and O.* pass. Qty * 2
          // fails at the star, because it follows a name where a dot would be needed, and count(*)
          // fails at its parenthesis.
          plain = plain && (p == String::npos ? name : (IsP(t[p], ".") ? name : IsP(t[k], ".")));
        }
        // "expression name": an alias without AS.
        const std::size_t before = Prev(t, last);
        // In sum(Qty) Total the last word follows ")" and is an alias. In Qty + Price it follows
        // an operator and is part of the expression. END, NULL, TRUE and FALSE can end an
        // expression after a word, as in x IS NULL, and are therefore ruled out.
        if ((t[last].Kind == K::Word || t[last].Kind == K::Ident) && before != String::npos && before >= a &&
            !Is(t[last], "end") && !Is(t[last], "null") && !Is(t[last], "true") && !Is(t[last], "false") &&
            (t[before].Kind != K::Punct || IsP(t[before], ")")))
          named = true;
        if (!plain && !named) {
          String text;
          for (std::size_t k = a; k <= last; ++k) text += t[k].Value;
          // The slot is the one right after the item's last token, ahead of any blank. SELECT
          // now() becomes SELECT jet_now() AS "now()": the name is taken from the tokens before
          // functions are renamed. For an item that ends the text, the index is t.size(), which is
          // why the vector has one slot more than there are tokens.
          aliasBefore[last + 1] = " AS " + Quoted(text);
        }
        // Another item follows only after a comma at the depth of this select. Any other end
        // closes the list, and subselects are reached by the outer loop at their own SELECT.
        if (e >= t.size() || !IsP(t[e], ",") || depthOf[e] != d) break;
        a = Next(t, e + 1);
      }
    }
  }

  String out;
  out.reserve(sqliteText.size() + 32);
  // SQLite puts NULL before every value, the server after: each ORDER BY
  // item without NULLS of its own gets SQLite's place for them.
  struct Order {
    bool Active = false, Desc = false, Nulls = false;
  };
  // orders and closers grow at "(" and shrink at ")" together, one entry for each open
  // parenthesis. Their first entry stands for the text outside all parentheses and is not removed,
  // so back() holds on unbalanced text.
  std::vector<Order> orders(1);
  // What a parenthesis closes with besides itself (SQLite's total(x) is
  // coalesce(sum(x), 0)).
  std::vector<String> closers(1);
  String nextCloser;
  // Must be called before the token that ends the item is written, since it adds to the end of
  // out. It does nothing outside an ORDER BY. Active stays set for the next item after a comma,
  // while Desc and Nulls are cleared because they belong to one item.
  auto endItem = [&]() {
    Order& o = orders.back();
    if (!o.Active) return;
    if (!o.Nulls) {
      // The words go in before the trailing blanks. For ORDER BY a LIMIT 5, out ends with "a "
      // when LIMIT is reached and becomes "a NULLS FIRST ". Adding them after the blank would run
      // them into the next word, as FIRSTLIMIT.
      std::size_t e = out.size();
      while (e > 0 && std::isspace(static_cast<unsigned char>(out[e - 1]))) --e;
      String tail = out.substr(e);
      out.erase(e);
      out += o.Desc ? " NULLS LAST" : " NULLS FIRST";
      out += tail;
    }
    o.Desc = o.Nulls = false;
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    const T& tok = t[i];
    out += aliasBefore[i];
    if (tok.Kind == K::Punct) {
      if (tok.Value == "(") {
        // The new entry is inactive, so a comma inside a call doesn't end an item: ORDER BY
        // coalesce(a, b) DESC gets one NULLS LAST, after DESC.
        orders.emplace_back();
        // nextCloser is set when total is met, and the next token that isn't blank is then its
        // parenthesis. It is cleared at once so that parentheses inside the argument close
        // normally.
        closers.push_back(nextCloser);
        nextCloser.clear();
      } else if (tok.Value == ")") {
        // An ORDER BY inside these parentheses ends here. Its last item must be completed before
        // the entry is removed, or the NULLS part would be judged by the list outside.
        endItem();
        if (orders.size() > 1) orders.pop_back();
        if (closers.size() > 1) {
          String extra = closers.back();
          closers.pop_back();
          if (!extra.empty()) {
            // For total(Qty) the output so far is coalesce(sum(Qty and this adds "), 0)", giving
            // coalesce(sum(Qty), 0). The parenthesis is written here, so the common output at the
            // end of the loop must be skipped.
            out += tok.Value + extra;
            continue;
          }
        }
      } else if (tok.Value == "," || tok.Value == ";") {
        endItem();
        if (tok.Value == ";") orders.back().Active = false;
      }
    } else if (tok.Kind == K::Word) {
      Order& o = orders.back();
      if (Is(tok, "by")) {
        std::size_t p = Prev(t, i);
        // Just the BY after ORDER starts the handling of NULLS. A GROUP BY leaves the entry
        // inactive, since its items can't take NULLS FIRST.
        if (p != String::npos && Is(t[p], "order")) o = Order{true, false, false};
      } else if (o.Active && Is(tok, "desc")) {
        o.Desc = true;
      } else if (o.Active && Is(tok, "nulls")) {
        o.Nulls = true;
      } else if (o.Active && IsClauseWord(tok)) {
        // LIMIT, UNION and the like end the last item before they are written themselves. After
        // that, DESC, NULLS or a comma has no meaning for this entry until another ORDER BY
        // starts.
        endItem();
        o.Active = false;
      }
    }
    if (tok.Kind == K::Word) {
      std::size_t nx = Next(t, i + 1);
      // Blanks may stand between the name and its parenthesis. A word after a dot is a column or a
      // function of a named schema, so it is neither renamed nor read as total.
      bool call = nx < t.size() && IsP(t[nx], "(");
      std::size_t pv = Prev(t, i);
      bool qualified = pv != String::npos && IsP(t[pv], ".");
      if (call && !qualified && Is(tok, "total")) {
        out += "coalesce(sum";
        nextCloser = ", 0)";
        continue;
      }
      if (call && !qualified) {
        auto it = FunctionNames().find(dbtext::Lower(tok.Value));
        if (it != FunctionNames().end()) {
          out += it->second;
          continue;
        }
      }
      if (Is(tok, "mod") && !call) {
        out += "%";
        continue;
      }
      if (aliasAt[i]) {
        out += Quoted(tok.Value);
        continue;
      }
      // PostgreSQL folds unquoted names to lower case, so once AS SumTotal is written as
      // "SumTotal", a bare ORDER BY SumTotal would look for sumtotal and fail. The use is
      // therefore quoted as well. In SELECT X.SumTotal FROM (SELECT sum(Qty) AS SumTotal FROM L)
      // X, the use at depth 0 lies outside the alias made at depth 1 and is quoted, also after the
      // dot.
      if (!call && !aliasDepth.empty()) {
        auto it = aliasDepth.find(dbtext::Lower(tok.Value));
        // An alias named again: in the ORDER BY of its select, or in a
        // select around the one that made it.
        if (it != aliasDepth.end() &&
            ((clauseOf[i] == "order" && !qualified && depthOf[i] == it->second) || depthOf[i] < it->second)) {
          out += Quoted(tok.Value);
          continue;
        }
      }
      out += tok.Value;
      continue;
    }
    if (tok.Kind == K::Ident && aliasAt[i]) {
      out += tok.Value;
      continue;
    }
    out += tok.Value;
  }
  out += aliasBefore[t.size()];
  // The end of the text ends an item just as a comma does. Without this call a query that finishes
  // with its ORDER BY would lack the NULLS part of its last item.
  endItem();
  return out;
}

// Splits a text into its statements at the semicolons outside quotes and
// brackets (each keeps no semicolon).
std::vector<String> Statements(const String& sql) {
  std::vector<String> out;
  String cur;
  // The character that will close the quoting now open, or 0 outside it. For a bracket this is
  // "]", so a semicolon in a bracketed name doesn't split the statement.
  char quote = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (quote) {
      cur += c;
      if (c == quote) quote = 0;  // a doubled quote closes and opens again
      continue;
    }
    if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      std::size_t e = sql.find('\n', i);
      if (e == String::npos) e = sql.size();
      // The loop's own ++i then lands on the line break, which is kept and still separates the
      // words around the comment. Without a line break the scan ends here.
      i = e - 1;  // a comment goes (the file's translation does not know them)
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    else if (c == '[') quote = ']';
    if (c == ';') {
      out.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  // A blank rest after the last semicolon is dropped, so "a;" gives one statement. An input with
  // no statement at all still gives one entry, and blank statements between semicolons are kept,
  // so callers must expect them.
  if (!dbtext::Trim(cur).empty() || out.empty()) out.push_back(cur);
  return out;
}

// Reads the Jet text before any translation and looks at its first words alone. CREATE may be
// followed by one of UNIQUE, TEMP or TEMPORARY. Anything not recognised here, such as DROP TABLE,
// takes the route of queries in JetToPostgres.
bool StartsDdl(const String& stmt) {
  std::vector<T> t = Lex(stmt);
  std::size_t a = Next(t, 0);
  if (a >= t.size()) return false;
  std::size_t b = Next(t, a + 1);
  if (b >= t.size()) return false;
  if (Is(t[a], "create")) {
    if (Is(t[b], "unique") || Is(t[b], "temp") || Is(t[b], "temporary")) b = Next(t, b + 1);
    return b < t.size() && (Is(t[b], "table") || Is(t[b], "index") || Is(t[b], "view"));
  }
  return Is(t[a], "alter") && Is(t[b], "table");
}

// --- DDL --------------------------------------------------------------------

struct ColumnType {
  // A CHECK has to name its column, which MapType doesn't know. ColumnDefinition puts the name in
  // for each %c.
  String Pg;      // the server's type and its checks (with %c for the column)
  String Jet;     // the declared Jet type as the comment keeps it
  bool Known = true;
};

String Upper(const String& s) { return dbtext::Upper(s); }

// The tests compare the start of the type word, ignoring case, and the first match wins, so their
// order matters. LONGTEXT, LONGCHAR and LONGBINARY must be tried before LONG, or they would become
// integers. A new type that starts like an existing one has to come before it.
ColumnType MapType(const String& typeWord, const String& size) {
  String t = Upper(typeWord);
  ColumnType r;
  r.Jet = typeWord + (size.empty() ? String() : "(" + size + ")");
  auto starts = [&](const char* p) { return t.rfind(p, 0) == 0; };
  if (starts("MEMO") || starts("LONGTEXT") || starts("NOTE") || starts("LONGCHAR") || starts("HYPERLINK")) {
    // citext compares without regard to case, which takes the place of the COLLATE NOCASE that
    // ColumnDefinition drops.
    r.Pg = "citext";
  } else if (starts("BLOB") || starts("LONGBINARY") || starts("IMAGE") || starts("OLEOBJECT") || starts("BINARY") ||
             starts("VARBINARY")) {
    r.Pg = "bytea";
  } else if (starts("TEXT") || starts("VARCHAR") || starts("CHAR") || starts("NVARCHAR") || starts("STRING") ||
             starts("ALPHANUMERIC")) {
    int n = size.empty() ? 255 : std::atoi(size.c_str());
    if (n <= 0) n = 255;
    // TEXT(50) on a column Name gives citext CHECK (char_length(Name) <= 50). The length is a
    // CHECK because citext takes no length of its own. A missing, zero or unreadable size counts
    // as 255.
    r.Pg = "citext CHECK (char_length(%c) <= " + std::to_string(n) + ")";
  } else if (starts("COUNTER") || starts("AUTOINCREMENT") || starts("AUTONUMBER")) {
    // BY DEFAULT lets an INSERT give its own number, as copied rows do. Such a number does not
    // move the server's counter, which is why CreateTable adds a trigger for these columns.
    r.Pg = "integer GENERATED BY DEFAULT AS IDENTITY";
  } else if (starts("CURRENCY") || starts("MONEY")) {
    r.Pg = "numeric(19,4)";
  } else if (starts("BOOLEAN") || starts("BIT") || starts("YESNO") || starts("LOGICAL")) {
    // Truth values are held as numbers, so TRUE and FALSE in a column's default must be written as
    // 1 and 0. ColumnDefinition does that.
    r.Pg = "smallint";
  } else if (starts("BYTE") || starts("TINYINT")) {
    // The server has no unsigned type of one byte, so the next wider one is used and the CHECK
    // keeps the range 0 to 255.
    r.Pg = "smallint CHECK (%c BETWEEN 0 AND 255)";
  } else if (starts("SHORT") || starts("SMALLINT")) {
    r.Pg = "smallint";
  } else if (starts("BIGINT")) {
    r.Pg = "bigint";
  } else if (starts("LONG") || starts("INTEGER") || starts("INT")) {
    r.Pg = "integer";
  } else if (starts("SINGLE")) {
    // The file keeps a SINGLE as a double: the same width here, so that a
    // quantity of 2.2 times a price reads back as on the file.
    r.Pg = "double precision";
  } else if (starts("DOUBLE") || starts("FLOAT") || starts("REAL") || starts("NUMERIC") || starts("DECIMAL")) {
    r.Pg = "double precision";
  } else if (starts("DATETIME") || starts("DATE") || starts("TIME")) {
    r.Pg = "text";  // the stored text "yyyy-mm-dd hh:nn:ss"
  } else {
    r.Pg = "text";
    r.Known = false;
  }
  return r;
}

String Replace(String s, const String& what, const String& with) {
  // The search goes on after the text just put in, so a replacement that itself contains what is
  // not replaced again. what must not be empty: an empty text is found at any position, and the
  // loop would not end.
  for (std::size_t p = s.find(what); p != String::npos; p = s.find(what, p + with.size())) s.replace(p, what.size(), with);
  return s;
}

// Takes the tokens from `from` up to but not including `to`, and cuts `to` to the end of the list.
// The result is the text after Lex, with bracketed names already converted and comments turned
// into blanks.
String Join(const std::vector<T>& t, std::size_t from, std::size_t to) {
  String r;
  for (std::size_t i = from; i < to && i < t.size(); ++i) r += t[i].Value;
  return dbtext::Trim(r);
}

// The name of a token as the server folds it (for the comments' targets).
String NameOf(const T& t) {
  if (t.Kind == K::Ident) return t.Value;
  return t.Value;
}

// One column definition or table constraint of a CREATE TABLE / ADD COLUMN.
struct ColumnDef {
  String Name;        // as written
  String Declared;    // the Jet type as declared
  String Text;        // the server's definition
  // Set for a PRIMARY KEY written after a column as well as for one in a constraint. CreateTable
  // needs it to know whether the table has a key of its own.
  bool PrimaryKey = false;
  bool IsConstraint = false;
};

ColumnDef ColumnDefinition(const std::vector<T>& t, std::size_t from, std::size_t to) {
  ColumnDef d;
  std::size_t a = Next(t, from);
  // A blank range gives a definition whose Text is empty, which CreateTable skips.
  if (a >= to) return d;
  if (Is(t[a], "primary") || Is(t[a], "unique") || Is(t[a], "constraint") || Is(t[a], "foreign") || Is(t[a], "check")) {
    d.IsConstraint = true;
    // A constraint with a name shows its kind only after that name, so the whole item is searched
    // for PRIMARY. An unnamed one shows it in its first word.
    d.PrimaryKey = Is(t[a], "primary") || (Is(t[a], "constraint") && [&] {
                     for (std::size_t k = a; k < to; ++k)
                       if (Is(t[k], "primary")) return true;
                     return false;
                   }());
    d.Text = PgStatement(Join(t, a, to), false);
    return d;
  }
  d.Name = NameOf(t[a]);
  std::size_t b = Next(t, a + 1);
  String typeWord, size;
  std::size_t rest = b;
  // A column may come without a type. typeWord is then empty and MapType falls through to text.
  // For DECIMAL(10,2) the size becomes "10,2", and rest points past the closing parenthesis, so
  // the tail begins with what follows the type.
  if (b < to && t[b].Kind == K::Word) {
    typeWord = t[b].Value;
    rest = b + 1;
    std::size_t p = Next(t, rest);
    if (p < to && IsP(t[p], "(")) {
      std::size_t q = p + 1;
      while (q < to && !IsP(t[q], ")")) ++q;
      size = Join(t, p + 1, q);
      rest = q + 1;
    }
  }
  ColumnType type = MapType(typeWord, size);
  d.Declared = type.Jet;
  // The rest: NOT NULL, DEFAULT, PRIMARY KEY ...; COLLATE NOCASE goes (citext).
  String tail;
  for (std::size_t k = rest; k < to; ++k) {
    if (Is(t[k], "collate")) {
      std::size_t c = Next(t, k + 1);
      // Skips COLLATE and the name of the collation together: k is put on the name, and the loop's
      // own ++k moves past it.
      k = c;
      continue;
    }
    if (Is(t[k], "primary")) d.PrimaryKey = true;
    if (Is(t[k], "true")) { tail += "1"; continue; }
    if (Is(t[k], "false")) { tail += "0"; continue; }
    tail += t[k].Value;
  }
  tail = dbtext::Trim(tail);
  String colName = t[a].Kind == K::Ident ? t[a].Value : t[a].Value;
  // Name TEXT(50) COLLATE NOCASE NOT NULL becomes Name citext CHECK (char_length(Name) <= 50) NOT
  // NULL. The name keeps the quotes it was written with, also inside the CHECK, so both places
  // mean the same column.
  d.Text = colName + " " + Replace(type.Pg, "%c", colName) + (tail.empty() ? String() : " " + tail);
  return d;
}

// The top-level comma-separated items between from and to.
std::vector<std::pair<std::size_t, std::size_t>> Items(const std::vector<T>& t, std::size_t from, std::size_t to) {
  // The ranges leave out the commas. Because of the depth count, the comma in Price DECIMAL(10,2)
  // doesn't split the column in two. The last range is added even when it is empty, so the result
  // has at least one entry.
  std::vector<std::pair<std::size_t, std::size_t>> out;
  int depth = 0;
  std::size_t start = from;
  for (std::size_t k = from; k < to; ++k) {
    if (IsP(t[k], "(")) ++depth;
    else if (IsP(t[k], ")")) --depth;
    else if (IsP(t[k], ",") && depth == 0) {
      out.emplace_back(start, k);
      start = k + 1;
    }
  }
  out.emplace_back(start, to);
  return out;
}

String CommentText(const String& s) { return dbtext::Enclosed(s, '\''); }

String CreateTable(const std::vector<T>& t, std::size_t nameAt) {
  const String table = t[nameAt].Value;
  std::size_t open = Next(t, nameAt + 1);
  // A CREATE TABLE without a column list, such as one made from a SELECT, has no columns to map
  // and is passed on as a whole.
  if (open >= t.size() || !IsP(t[open], "(")) return PgStatement(Join(t, 0, t.size()), false);
  int depth = 0;
  std::size_t close = open;
  for (std::size_t k = open; k < t.size(); ++k) {
    if (IsP(t[k], "(")) ++depth;
    else if (IsP(t[k], ")") && --depth == 0) {
      close = k;
      break;
    }
  }
  std::vector<ColumnDef> defs;
  bool hasKey = false;
  for (auto [a, b] : Items(t, open + 1, close)) {
    ColumnDef d = ColumnDefinition(t, a, b);
    if (d.Text.empty()) continue;
    // All items must be read before anything is written, because the key may be declared in a
    // constraint at the end of the list while the extra column depends on it.
    hasKey = hasKey || d.PrimaryKey;
    defs.push_back(std::move(d));
  }
  // Everything before the name is kept as written, so TEMP and IF NOT EXISTS survive.
  String head = Join(t, 0, nameAt);
  String out = head + " " + table + " (\n";
  bool first = true;
  for (const ColumnDef& d : defs) {
    if (d.IsConstraint) continue;
    out += (first ? "  " : ",\n  ") + d.Text;
    first = false;
  }
  // A table without a primary key gets a column numbered by the server. GENERATED ALWAYS makes the
  // server refuse an ordinary value for it unless the INSERT says OVERRIDING SYSTEM VALUE, so code
  // that lists all columns must leave this one out. It gets no column comment, since it isn't in
  // defs.
  if (!hasKey) out += String(first ? "  " : ",\n  ") + "quilla_rowid bigint GENERATED ALWAYS AS IDENTITY";
  for (const ColumnDef& d : defs)
    if (d.IsConstraint) out += ",\n  " + d.Text;
  out += ")";
  // The server folds the table's name to lower case: its comment keeps the original.
  out += ";\nCOMMENT ON TABLE " + table + " IS " +
         CommentText(table.size() > 1 && table[0] == '"' ? table.substr(1, table.size() - 2) : table);
  // The comment holds the original name, a blank and the declared type, such as 'Name TEXT(50)',
  // because folding and MapType lose both. The DO block that CreateView writes reads this form and
  // replaces the part before the first blank, so the two must change together.
  for (const ColumnDef& d : defs)
    if (!d.IsConstraint)
      out += ";\nCOMMENT ON COLUMN " + table + "." + d.Name + " IS " + CommentText(dbtext::Trim(
                 (d.Name.size() > 1 && d.Name[0] == '"' ? d.Name.substr(1, d.Name.size() - 2) : d.Name)) +
                 " " + d.Declared);
  // Picks the same three type names that MapType turns into an identity column, and the two lists
  // must agree. After a row is inserted with the number 20 while the counter stands at 7, the
  // trigger sets the counter to 20 and the next row gets 21.
  for (const ColumnDef& d : defs) {
    const String type = dbtext::Upper(dbtext::Trim(d.Declared));
    if (d.IsConstraint || !(type.rfind("COUNTER", 0) == 0 || type.rfind("AUTOINCREMENT", 0) == 0 ||
                            type.rfind("AUTONUMBER", 0) == 0))
      continue;
    // The name goes to the trigger as a text, and pg_get_serial_sequence does not fold its column
    // argument. It must therefore be spelled as the server stores an unquoted name, in lower case.
    const String column = dbtext::Lower(d.Name.size() > 1 && d.Name[0] == '"' ? d.Name.substr(1, d.Name.size() - 2) : d.Name);
    out += ";\nCREATE TRIGGER " + dbtext::Lower(table) + "_" + column + "_follow AFTER INSERT ON " + table +
           " FOR EACH ROW EXECUTE FUNCTION public.jet_counter_follow(" + CommentText(column) + ")";
  }
  return out;
}

String AlterTable(const std::vector<T>& t) {
  // ALTER TABLE name ADD [COLUMN] col type ...
  std::size_t a = Next(t, 0), b = Next(t, a + 1), name = Next(t, b + 1), add = Next(t, name + 1);
  // Only ADD with a column is rebuilt, because a column needs its type mapped. Added constraints
  // and the other forms of ALTER TABLE go through PgStatement.
  if (add < t.size() && Is(t[add], "add")) {
    std::size_t col = Next(t, add + 1);
    if (col < t.size() && Is(t[col], "column")) col = Next(t, col + 1);
    if (col < t.size() && !Is(t[col], "constraint") && !Is(t[col], "primary")) {
      // The definition runs to the end of the statement, so one ALTER TABLE is read as adding one
      // column.
      ColumnDef d = ColumnDefinition(t, col, t.size());
      String cname = d.Name.size() > 1 && d.Name[0] == '"' ? d.Name.substr(1, d.Name.size() - 2) : d.Name;
      return "ALTER TABLE " + t[name].Value + " ADD COLUMN " + d.Text + ";\nCOMMENT ON COLUMN " + t[name].Value + "." +
             d.Name + " IS " + CommentText(cname + " " + d.Declared);
    }
  }
  return PgStatement(Join(t, 0, t.size()), false);
}

// A view: its select in the server's form (aliases folded like the
// tables' names), and comments on its columns taken from the columns they
// show (an alias's comment names the alias).
String CreateView(const std::vector<T>& t, std::size_t nameAt) {
  const String view = t[nameAt].Value;
  // The token after the view's name is taken to be AS, and the view's select starts right behind
  // it.
  std::size_t as = Next(t, nameAt + 1);
  String body = Join(t, as + 1, t.size());
  String out = "CREATE OR REPLACE VIEW " + view + " AS " + PgStatement(body, false);
  // The aliases of columns: X.Y AS Z or Y AS Z.
  String pairs;
  for (std::size_t k = as + 1; k < t.size(); ++k) {
    if (!Is(t[k], "as")) continue;
    std::size_t z = Next(t, k + 1), y = Prev(t, k);
    // A column comment can be carried over only from a plain column. In sum(Qty) AS Total the
    // token before AS is a parenthesis, so no row is made and the alias gets no comment by this
    // way.
    if (z >= t.size() || y == String::npos || t[y].Kind != K::Word) continue;
    std::size_t dot = Prev(t, y);
    String source = t[y].Value, from;
    if (dot != String::npos && IsP(t[dot], ".")) {
      std::size_t x = Prev(t, dot);
      if (x != String::npos) from = t[x].Value;
    }
    // The order must match v(col, original, source, tbl) in the block below. Orders.Qty AS Amount
    // gives ('amount', 'Amount', 'qty', 'orders'): lower case to match the server's catalog, and
    // the original spelling for the comment. Without a table name the last field is empty, and the
    // block then accepts any table of the view.
    pairs += String(pairs.empty() ? "" : ", ") + "(" + CommentText(dbtext::Lower(t[z].Value)) + ", " +
             CommentText(t[z].Value) + ", " + CommentText(dbtext::Lower(source)) + ", " +
             CommentText(dbtext::Lower(from)) + ")";
  }
  // VALUES needs at least one row. A row of NULLs equals no column name, so it changes nothing.
  if (pairs.empty()) pairs = "(NULL::text, NULL::text, NULL::text, NULL::text)";
  // The block runs on the server after the view is made and copies comments from the tables, so
  // those must exist with their comments by then. A column without an alias is looked up under its
  // own name. With an alias, 'Qty DOUBLE' becomes 'Amount DOUBLE'. A column with no comment found
  // is left alone. The block has semicolons inside its $quilla$ quotes, which Statements() doesn't
  // know, so this output must not be split with it again.
  out += ";\nDO $quilla$\nDECLARE c record; note text; alias record;\nBEGIN\n"
         "  FOR c IN SELECT a.attname::text AS col FROM pg_attribute a WHERE a.attrelid = '" +
         dbtext::Lower(view) +
         "'::regclass AND a.attnum > 0 AND NOT a.attisdropped LOOP\n"
         "    SELECT * INTO alias FROM (VALUES " + pairs +
         ") AS v(col, original, source, tbl) WHERE v.col = c.col;\n"
         "    SELECT col_description(u.table_name::regclass, k.attnum) INTO note\n"
         "      FROM information_schema.view_table_usage u\n"
         "      JOIN pg_attribute k ON k.attrelid = u.table_name::regclass AND k.attname = coalesce(alias.source, c.col)\n"
         "     WHERE u.view_name = '" + dbtext::Lower(view) + "' AND (alias.tbl IS NULL OR alias.tbl = '' OR u.table_name = alias.tbl)\n"
         "       AND col_description(u.table_name::regclass, k.attnum) IS NOT NULL LIMIT 1;\n"
         "    IF note IS NOT NULL THEN\n"
         "      IF alias.original IS NOT NULL THEN note := alias.original || substr(note, strpos(note, ' ')); END IF;\n"
         "      EXECUTE format('COMMENT ON COLUMN %I.%I IS %L', '" + dbtext::Lower(view) + "', c.col, note);\n"
         "    END IF;\n"
         "  END LOOP;\nEND\n$quilla$";
  return out;
}

String DdlStatement(const String& jetStmt) {
  // The Jet text is brought to the SQLite form before it is cut into tokens, since Lex expects
  // texts in single quotes and no #date# literals.
  std::vector<T> t = Lex(JetToSqlite(jetStmt));
  std::size_t a = Next(t, 0);
  if (a >= t.size()) return String();
  std::size_t b = Next(t, a + 1);
  if (Is(t[a], "alter")) return AlterTable(t);
  if (!Is(t[a], "create")) return PgStatement(Join(t, 0, t.size()), false);
  std::size_t kind = b;
  while (kind < t.size() && (Is(t[kind], "unique") || Is(t[kind], "temp") || Is(t[kind], "temporary")))
    kind = Next(t, kind + 1);
  if (kind >= t.size()) return PgStatement(Join(t, 0, t.size()), false);
  std::size_t name = Next(t, kind + 1);
  // From IF, three steps lead over NOT and EXISTS to the name. Next accepts indexes past the end,
  // so a text that breaks off here is caught by the check that follows.
  if (name < t.size() && Is(t[name], "if")) name = Next(t, Next(t, Next(t, name + 1) + 1) + 1);  // IF NOT EXISTS
  if (name >= t.size()) return PgStatement(Join(t, 0, t.size()), false);
  if (Is(t[kind], "table")) return CreateTable(t, name);
  if (Is(t[kind], "view")) return CreateView(t, name);
  // An index (also one of a part of the rows: WHERE OrderState = '挂单').
  return PgStatement(Join(t, 0, t.size()), false);
}

// `REINDEX "name"` (an index rebuilt from its table, the name quoted as
// SQLite reads it): the server's REINDEX INDEX, the name as the schema's
// index names are made (a plain name folded). Empty for any other text.
String ReindexStatement(const String& stmt) {
  std::vector<T> t = Lex(stmt);
  std::size_t a = Next(t, 0);
  if (a >= t.size() || !Is(t[a], "reindex")) return String();
  std::size_t b = Next(t, a + 1);
  // Accepts exactly one token after REINDEX. REINDEX INDEX x, already in the server's form, has
  // two and is therefore left to PgStatement.
  if (b >= t.size() || Next(t, b + 1) < t.size()) return String();
  String name = t[b].Value;
  // Takes off the quotes so that BracketName can decide anew: "ix_qty" becomes the plain ix_qty,
  // which folds like the name given at CREATE INDEX, while a name with a blank is quoted again.
  if (t[b].Kind == K::Text || t[b].Kind == K::Ident) name = name.substr(1, name.size() - 2);
  return "REINDEX INDEX " + BracketName(name).Value;
}

}  // namespace

String JetToPostgres(const String& sql) {
  std::vector<String> parts = Statements(sql);
  String out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Semicolons go between the statements and not after the last one, so a single statement comes
    // out without one. A DDL statement can itself turn into several, with its comments and
    // triggers.
    if (i) out += ";";
    // Tried first and on the untranslated text, because StartsDdl doesn't know REINDEX.
    String reindex = ReindexStatement(parts[i]);
    if (!reindex.empty()) out += reindex;
    else out += StartsDdl(parts[i]) ? DdlStatement(parts[i]) : PgStatement(JetToSqlite(parts[i]), true);
  }
  return out;
}

String JetDdlToPostgres(const String& ddl) {
  String out;
  for (const String& s : Statements(ddl)) {
    // Blank statements are skipped here, unlike in JetToPostgres, and each one written gets its
    // own semicolon and line break, so the result can be run as one script.
    if (dbtext::Trim(s).empty()) continue;
    // Comment lines before a statement go with it.
    String d = DdlStatement(s);
    if (dbtext::Trim(d).empty()) continue;
    out += d + ";\n";
  }
  return out;
}

// The Jet functions on the server, with the results the SQLite engine's
// functions give (SqliteEngine.cpp): NULL in, NULL out; a bad start or
// length is the Jet error; Val reads the number a text starts with, 0 when
// none; Int rounds down; Format knows the date letters and the number
// patterns the program uses; Date/Now/Time give the program's clock (the
// server's plus the offset the engine sets at connect).
String PgJetFunctionsSql() {
  // CREATE OR REPLACE lets the script run again on a database that has these functions. The
  // overloads by argument type are needed because text, double and numeric values must each find a
  // match. LineAmount for 2.2 and 0 pieces at 12.5 with discount 0.9 computes 220 * 125000 * 9000
  // / 100000000 = 2475 hundredths, so 24.75, in exact numeric steps. jet_format_number of -1234.5
  // with '#,##0.00' rounds to 1234.50, groups the whole part as 1,234 and puts the sign in front:
  // -1,234.50. jet_counter_follow may return NULL because its trigger runs after the insert.
  return R"SQL(CREATE EXTENSION IF NOT EXISTS citext;

CREATE OR REPLACE FUNCTION public.jet_arg_error() RETURNS void LANGUAGE plpgsql AS $f$
BEGIN RAISE EXCEPTION 'Invalid procedure call or argument' USING ERRCODE = '22023'; END $f$;

-- The number a text holds as SQLite reads it: strtod of the leading number.
CREATE OR REPLACE FUNCTION public.jet_number_prefix(s text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $f$
DECLARE m text[];
BEGIN
  IF s IS NULL THEN RETURN NULL; END IF;
  m := regexp_match(s, '^[ \t]*([+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?)');
  IF m IS NULL THEN RETURN NULL; END IF;
  BEGIN
    RETURN m[1]::double precision;
  EXCEPTION WHEN numeric_value_out_of_range OR invalid_text_representation THEN
    RETURN CASE WHEN m[1] ~ '[eE]-' THEN 0 WHEN m[1] LIKE '-%' THEN '-Infinity'::double precision
                ELSE 'Infinity'::double precision END;
  END;
END $f$;

-- A whole text that is a number (blanks around it allowed).
CREATE OR REPLACE FUNCTION public.jet_number_whole(s text) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$
  SELECT CASE WHEN s ~ '^[ \t]*[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?[ \t]*$'
              THEN public.jet_number_prefix(s) END $f$;

CREATE OR REPLACE FUNCTION public.JetLeft(s text, n double precision) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $f$
BEGIN
  IF s IS NULL THEN RETURN NULL; END IF;
  IF trunc(coalesce(n, 0)) < 0 THEN PERFORM public.jet_arg_error(); END IF;
  RETURN left(s, least(trunc(coalesce(n, 0)), 2147483647)::integer);
END $f$;

CREATE OR REPLACE FUNCTION public.JetRight(s text, n double precision) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $f$
BEGIN
  IF s IS NULL THEN RETURN NULL; END IF;
  IF trunc(coalesce(n, 0)) < 0 THEN PERFORM public.jet_arg_error(); END IF;
  RETURN right(s, least(trunc(coalesce(n, 0)), 2147483647)::integer);
END $f$;

CREATE OR REPLACE FUNCTION public.Mid(s text, start double precision, len double precision) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $f$
DECLARE b bigint; e bigint;
BEGIN
  IF s IS NULL THEN RETURN NULL; END IF;
  b := trunc(coalesce(start, 0));
  IF b < 1 THEN PERFORM public.jet_arg_error(); END IF;
  IF len IS NULL THEN RETURN substr(s, least(b, 2147483647)::integer); END IF;
  e := trunc(len);
  IF e < 0 THEN PERFORM public.jet_arg_error(); END IF;
  IF b > 2147483647 THEN RETURN ''; END IF;
  RETURN substr(s, b::integer, least(e, 2147483647)::integer);
END $f$;

CREATE OR REPLACE FUNCTION public.Mid(s text, start double precision) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT public.Mid(s, start, NULL) $f$;

CREATE OR REPLACE FUNCTION public.Len(s text) RETURNS bigint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT char_length(s)::bigint $f$;
-- A number's length is that of its shortest text, as on the file: money
-- without the zeros of its unused places (12.5000 is "12.5").
CREATE OR REPLACE FUNCTION public.Len(v double precision) RETURNS bigint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT char_length(v::text)::bigint $f$;
CREATE OR REPLACE FUNCTION public.Len(v numeric) RETURNS bigint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT char_length(trim_scale(v)::text)::bigint $f$;

CREATE OR REPLACE FUNCTION public.UCase(s text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT upper(s) $f$;
CREATE OR REPLACE FUNCTION public.LCase(s text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT lower(s) $f$;

-- IIf: the condition true as SQLite reads one (a number not 0, a text
-- 'true' or of a number not 0; NULL false).
CREATE OR REPLACE FUNCTION public.IIf(c boolean, a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT CASE WHEN c THEN a ELSE b END $f$;
CREATE OR REPLACE FUNCTION public.IIf(c double precision, a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT CASE WHEN c <> 0 THEN a ELSE b END $f$;
CREATE OR REPLACE FUNCTION public.IIf(c text, a anycompatible, b anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$
  SELECT CASE WHEN lower(c) = 'true' OR public.jet_number_whole(c) <> 0 THEN a ELSE b END $f$;

CREATE OR REPLACE FUNCTION public.jet_int(v numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT floor(v) $f$;
CREATE OR REPLACE FUNCTION public.jet_int(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT floor(v) $f$;
CREATE OR REPLACE FUNCTION public.jet_int(v bigint) RETURNS bigint
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT v $f$;
CREATE OR REPLACE FUNCTION public.jet_int(v integer) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT v $f$;
CREATE OR REPLACE FUNCTION public.jet_int(v text) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$
  SELECT CASE WHEN v IS NOT NULL THEN floor(coalesce(public.jet_number_prefix(v), 0)) END $f$;

CREATE OR REPLACE FUNCTION public.Val(s text) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$
  SELECT CASE WHEN s IS NOT NULL THEN coalesce(public.jet_number_prefix(s), 0) END $f$;
CREATE OR REPLACE FUNCTION public.Val(v double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT v $f$;

-- The program's amount of an order line (core/UDinDB.cpp OrderLineAmount):
-- quantities in whole hundredths, the price and the discount in
-- ten-thousandths, the product rounded to the fen, half away from zero.
CREATE OR REPLACE FUNCTION public.LineAmount(menunum double precision, exitnum double precision, price numeric,
                                             discount double precision) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $f$
DECLARE n numeric; p numeric; d numeric; exact numeric; fen numeric; lim numeric := 92233720368547758;
BEGIN
  IF menunum IS NULL OR exitnum IS NULL OR price IS NULL OR discount IS NULL THEN RETURN NULL; END IF;
  n := (CASE WHEN menunum * 100 > -1e15 AND menunum * 100 < 1e15 THEN round((menunum * 100)::numeric) ELSE 0 END)
     + (CASE WHEN exitnum * 100 > -1e15 AND exitnum * 100 < 1e15 THEN round((exitnum * 100)::numeric) ELSE 0 END);
  p := round(price * 10000);
  d := CASE WHEN discount > -1e6 AND discount < 1e6 THEN round(discount::numeric * 10000) ELSE 0 END;
  exact := n * p * d;
  fen := round(exact / 100000000);
  RETURN (greatest(least(fen, lim), -lim) / 100)::double precision;
END $f$;

-- The program's clock: the server's local time plus quilla.clock_offset
-- seconds (client local time minus the server's, set by the engine).
CREATE OR REPLACE FUNCTION public.jet_clock() RETURNS timestamp
LANGUAGE sql VOLATILE AS $f$
  SELECT date_trunc('second', clock_timestamp()::timestamp
         + coalesce(nullif(current_setting('quilla.clock_offset', true), '')::double precision, 0) * interval '1 second') $f$;
CREATE OR REPLACE FUNCTION public.jet_now() RETURNS text
LANGUAGE sql VOLATILE AS $f$ SELECT to_char(public.jet_clock(), 'YYYY-MM-DD HH24:MI:SS') $f$;
CREATE OR REPLACE FUNCTION public.jet_date() RETURNS text
LANGUAGE sql VOLATILE AS $f$ SELECT to_char(public.jet_clock(), 'YYYY-MM-DD') $f$;
CREATE OR REPLACE FUNCTION public.jet_time() RETURNS text
LANGUAGE sql VOLATILE AS $f$ SELECT to_char(public.jet_clock(), 'HH24:MI:SS') $f$;

-- A date text read as the program reads one (dbtext::ParseDateTime):
-- days since 1899-12-30, NULL when the text is no date.
CREATE OR REPLACE FUNCTION public.jet_datetime(s text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $f$
DECLARE m text[]; y int; mo int; d int; hh int := 0; nn int := 0; ss int := 0; ms int := 0; days double precision := 0;
        rest text; havedate boolean := false; dt date;
BEGIN
  IF s IS NULL THEN RETURN NULL; END IF;
  rest := btrim(s, E' \t\r\n');
  m := regexp_match(rest, '^([0-9]{1,4})([-/.])([0-9]{1,2})\2([0-9]{1,4})(.*)$');
  IF m IS NOT NULL THEN
    IF length(m[1]) > 2 THEN y := m[1]::int; mo := m[3]::int; d := m[4]::int;
      IF length(m[1]) <= 2 THEN y := y + CASE WHEN y < 50 THEN 2000 ELSE 1900 END; END IF;
    ELSE d := m[1]::int; mo := m[3]::int; y := m[4]::int;
      IF length(m[4]) <= 2 THEN y := y + CASE WHEN y < 50 THEN 2000 ELSE 1900 END; END IF;
    END IF;
    IF mo < 1 OR mo > 12 OR d < 1 OR d > 31 THEN RETURN NULL; END IF;
    BEGIN dt := make_date(y, mo, d); EXCEPTION WHEN others THEN RETURN NULL; END;
    days := dt - date '1899-12-30';
    havedate := true;
    rest := ltrim(m[5], ' ');
    IF rest = '' THEN RETURN days; END IF;
  END IF;
  m := regexp_match(rest, '^([0-9]{1,2}):([0-9]{1,2})(:([0-9]{1,2})(\.([0-9]{0,3}))?)? *$');
  IF m IS NULL THEN RETURN NULL; END IF;
  hh := m[1]::int; nn := m[2]::int; ss := coalesce(m[4], '0')::int;
  ms := coalesce(nullif(rpad(coalesce(m[6], ''), 3, '0'), '000'), '0')::int;
  IF hh >= 24 OR nn >= 60 OR ss >= 60 THEN RETURN NULL; END IF;
  RETURN CASE WHEN NOT havedate THEN (hh * 3600000.0 + nn * 60000.0 + ss * 1000.0 + ms) / 86400000.0
              WHEN days >= 0 THEN days + (hh * 3600000.0 + nn * 60000.0 + ss * 1000.0 + ms) / 86400000.0
              ELSE days - (hh * 3600000.0 + nn * 60000.0 + ss * 1000.0 + ms) / 86400000.0 END;
END $f$;

-- Format's date letters (SqliteEngine.cpp FormatDate) on days since 1899-12-30.
CREATE OR REPLACE FUNCTION public.jet_format_date(dt double precision, f text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $f$
DECLARE ts timestamp; y int; mo int; d int; hh int; nn int; ss int; o text := ''; i int := 1; run int;
        c text; lastwashour boolean := false; nx int; minutes boolean; close int; flen int := length(f); v int;
BEGIN
  ts := timestamp '1899-12-30' + round((abs(dt) - trunc(abs(dt))) * 86400000) * interval '1 millisecond'
        + trunc(dt) * interval '1 day';
  y := extract(year FROM ts); mo := extract(month FROM ts); d := extract(day FROM ts);
  hh := extract(hour FROM ts); nn := extract(minute FROM ts); ss := floor(extract(second FROM ts));
  WHILE i <= flen LOOP
    c := lower(substr(f, i, 1));
    run := 1;
    WHILE i + run <= flen AND lower(substr(f, i + run, 1)) = c LOOP run := run + 1; END LOOP;
    IF substr(f, i, 1) = '"' THEN
      close := strpos(substr(f, i + 1), '"');
      IF close = 0 THEN o := o || substr(f, i + 1); i := flen + 2;
      ELSE o := o || substr(f, i + 1, close - 1); i := i + close + 1; END IF;
      CONTINUE;
    END IF;
    IF c = 'y' THEN o := o || CASE WHEN run >= 4 THEN lpad(y::text, 4, '0') ELSE lpad((y % 100)::text, 2, '0') END;
    ELSIF c IN ('m', 'd', 'h', 'n', 's') THEN
      IF c = 'm' THEN
        nx := i + run;
        WHILE nx <= flen AND substr(f, nx, 1) IN (' ', ':') LOOP nx := nx + 1; END LOOP;
        minutes := lastwashour OR (nx <= flen AND lower(substr(f, nx, 1)) = 's');
        v := CASE WHEN minutes THEN nn ELSE mo END;
      ELSE v := CASE c WHEN 'd' THEN d WHEN 'h' THEN hh WHEN 'n' THEN nn ELSE ss END;
      END IF;
      o := o || CASE WHEN run >= 2 THEN lpad(v::text, 2, '0') ELSE v::text END;
    ELSE o := o || substr(f, i, run);
    END IF;
    IF c <> ' ' AND c <> ':' THEN lastwashour := c = 'h'; END IF;
    i := i + run;
  END LOOP;
  RETURN o;
END $f$;

-- Format's number patterns (0 # , . % and sections ;), rounded half away
-- from zero; a value that rounds to zero shows without its sign.
CREATE OR REPLACE FUNCTION public.jet_format_number(v numeric, fmt text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $f$
DECLARE f text := fmt; sections text[]; sec text; neg boolean := v < 0; a numeric := abs(v); first int; last int;
        body text; pre text; post text; point int; ip text; fp text; fracmax int; fracmin int; intmin int;
        grouping boolean; r numeric; digits text; idig text; fdig text; o text; k int; uselead boolean := true;
BEGIN
  IF lower(f) = 'fixed' THEN f := '0.00';
  ELSIF lower(f) = 'standard' THEN f := '#,##0.00';
  ELSIF lower(f) = 'percent' THEN f := '0.00%';
  END IF;
  sections := string_to_array(f, ';');
  sec := sections[1];
  IF neg AND array_length(sections, 1) > 1 AND sections[2] <> '' THEN sec := sections[2]; uselead := false; END IF;
  FOR pass IN 1..2 LOOP
    IF strpos(sec, '%') > 0 THEN a := abs(v) * 100; ELSE a := abs(v); END IF;
    first := 0; last := 0;
    FOR k IN 1..length(sec) LOOP
      IF substr(sec, k, 1) IN ('0', '#', ',', '.') THEN
        IF first = 0 THEN first := k; END IF; last := k;
      END IF;
    END LOOP;
    IF first = 0 THEN RETURN sec; END IF;
    pre := substr(sec, 1, first - 1); post := substr(sec, last + 1); body := substr(sec, first, last - first + 1);
    point := strpos(body, '.');
    IF point > 0 THEN ip := substr(body, 1, point - 1); fp := substr(body, point + 1); ELSE ip := body; fp := ''; END IF;
    fracmax := length(regexp_replace(fp, '[^0#]', '', 'g'));
    fracmin := length(regexp_replace(fp, '^([0]*).*$', '\1'));
    intmin := length(regexp_replace(ip, '[^0]', '', 'g'));
    grouping := strpos(ip, ',') > 0;
    r := round(a, fracmax);
    IF r = 0 AND pass = 1 THEN
      IF array_length(sections, 1) > 2 AND sections[3] <> '' THEN sec := sections[3]; ELSE sec := sections[1]; END IF;
      neg := false; v := 0; CONTINUE;
    END IF;
    EXIT;
  END LOOP;
  digits := to_char(r, 'FM9999999999999999999999999990.' || repeat('0', greatest(fracmax, 1)));
  idig := split_part(digits, '.', 1); fdig := left(split_part(digits, '.', 2), fracmax);
  fdig := rtrim(fdig, '0');
  IF length(fdig) < fracmin THEN fdig := rpad(fdig, fracmin, '0'); END IF;
  IF idig = '0' THEN idig := ''; END IF;
  IF length(idig) < intmin THEN idig := lpad(idig, intmin, '0'); END IF;
  IF grouping AND length(idig) > 3 THEN
    o := '';
    WHILE length(idig) > 3 LOOP o := ',' || right(idig, 3) || o; idig := left(idig, length(idig) - 3); END LOOP;
    idig := idig || o;
  END IF;
  o := pre || idig || CASE WHEN fdig <> '' THEN '.' || fdig ELSE '' END || post;
  IF neg AND uselead AND r <> 0 THEN o := '-' || o; END IF;
  RETURN o;
END $f$;

CREATE OR REPLACE FUNCTION public.jet_is_date_format(fmt text) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$
  SELECT fmt !~ '[0#]' AND fmt ~ '[yYdDhHnNsSmM]' AND lower(fmt) NOT IN ('fixed', 'standard', 'percent') $f$;

CREATE OR REPLACE FUNCTION public.jet_date_format(fmt text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$
  SELECT CASE lower(fmt) WHEN 'short date' THEN 'yyyy-mm-dd' WHEN 'long time' THEN 'hh:nn:ss' ELSE fmt END $f$;

CREATE OR REPLACE FUNCTION public.jet_format(v text, fmt text) RETURNS text
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $f$
DECLARE dt double precision; n double precision;
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF fmt IS NULL OR fmt = '' THEN RETURN v; END IF;
  IF public.jet_is_date_format(fmt) THEN
    dt := public.jet_datetime(v);
    IF dt IS NULL THEN RETURN v; END IF;
    RETURN public.jet_format_date(dt, public.jet_date_format(fmt));
  END IF;
  n := public.jet_number_whole(v);
  IF n IS NULL THEN RETURN v; END IF;
  IF lower(fmt) = 'general number' THEN RETURN n::text; END IF;
  RETURN public.jet_format_number(round(n::numeric, 15 - greatest(floor(log(greatest(abs(n), 1e-300)))::int + 1, -300)), fmt);
END $f$;

CREATE OR REPLACE FUNCTION public.jet_format(v double precision, fmt text) RETURNS text
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $f$
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF fmt IS NULL OR fmt = '' THEN RETURN v::text; END IF;
  IF public.jet_is_date_format(fmt) THEN RETURN public.jet_format_date(v, public.jet_date_format(fmt)); END IF;
  IF lower(fmt) = 'general number' THEN RETURN v::text; END IF;
  IF v = 0 THEN RETURN public.jet_format_number(0, fmt); END IF;
  RETURN public.jet_format_number(round(v::numeric, 15 - (floor(log(abs(v)::numeric))::int + 1)), fmt);
END $f$;

CREATE OR REPLACE FUNCTION public.jet_format(v numeric, fmt text) RETURNS text
LANGUAGE plpgsql STABLE PARALLEL SAFE AS $f$
BEGIN
  IF v IS NULL THEN RETURN NULL; END IF;
  IF fmt IS NULL OR fmt = '' THEN RETURN trim_scale(v)::text; END IF;
  IF public.jet_is_date_format(fmt) THEN RETURN public.jet_format_date(v::double precision, public.jet_date_format(fmt)); END IF;
  IF lower(fmt) = 'general number' THEN RETURN v::double precision::text; END IF;
  RETURN public.jet_format_number(v, fmt);
END $f$;

CREATE OR REPLACE FUNCTION public.jet_format(v text) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $f$ SELECT v $f$;
CREATE OR REPLACE FUNCTION public.jet_format(v double precision) RETURNS text
LANGUAGE sql STABLE PARALLEL SAFE AS $f$ SELECT v::text $f$;

CREATE OR REPLACE FUNCTION public.jet_instr(s text, part text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $f$ SELECT strpos(s, part) $f$;

-- An autonumber given a value of its own (a copied row, a row put back)
-- moves the column's counter past it, as the file's autonumbers go on after
-- the highest number stored: the next row numbered by the server never
-- takes a number already there.
CREATE OR REPLACE FUNCTION public.jet_counter_follow() RETURNS trigger
LANGUAGE plpgsql AS $f$
DECLARE
  seq regclass := pg_get_serial_sequence(quote_ident(TG_TABLE_SCHEMA) || '.' || quote_ident(TG_TABLE_NAME), TG_ARGV[0])::regclass;
  v bigint;
BEGIN
  EXECUTE format('SELECT ($1).%I', TG_ARGV[0]) USING NEW INTO v;
  IF v IS NOT NULL AND v > coalesce(pg_sequence_last_value(seq), 0) THEN
    PERFORM setval(seq, v);
  END IF;
  RETURN NULL;
END $f$;
)SQL";
}
