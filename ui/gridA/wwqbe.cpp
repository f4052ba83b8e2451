/*
 * Turns a query-by-example text into one SQL statement and serves the result as a dataset. Opening
 * runs the steps in order: ExecuteQBE puts parameter values in place of ~names, TranslateQBE
 * parses the table's header and rows into a SELECT or DELETE, and the inherited cursor then opens
 * on FSql. A DELETE is executed during that translation step and leaves a query without rows in
 * FSql. Failures travel as a code with their text in FError until OpenCursor raises them.
 */
#include "wwqbe.h"

#include <cctype>

#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "wwquery.h"

QUILLA_PUBLISHED(TwwQBE,
  WW_DATASET_EXTRAS_PROPERTIES,
  Property("QBE", &Self::QBE, &Self::SetQBE),
  Property("AnswerTable", &Self::AnswerTable),
  Property("AuxiliaryTables", &Self::AuxiliaryTables).Default(true),
  Property("BlankAsZero", &Self::BlankAsZero).Default(true),
  Property("OnError", &Self::OnError))

namespace {

const char* kQbeFilterRefused = "这个示例查询（QBE）不能在本地筛选。";

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#'; }

// The cells of a "|"-separated line; "|" inside double quotes belongs to
// the cell. A line ending in "|" has no empty last cell.
std::vector<String> Cells(const String& Line, char Separator) {
  // Starting with one cell keeps cells.back() valid and makes an empty line yield one empty cell.
  std::vector<String> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < Line.size(); ++i) {
    char c = Line[i];
    // The backslash stays in the cell with its partner, so \" does not end the quoted stretch
    // here; ReadValue removes the escape later.
    if (quoted && c == '\\' && i + 1 < Line.size()) {
      cells.back() += c;
      cells.back() += Line[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == Separator && !quoted) {
      cells.emplace_back();
      continue;
    }
    cells.back() += c;
  }
  // "Orders | Name |" gives two cells, not three. Comma lists keep their empty tail, which
  // TranslateQBE skips.
  if (Separator == '|' && cells.size() > 1 && Trim(cells.back()).empty()) cells.pop_back();
  return cells;
}

String Bracketed(const String& Name, String& Error) {
  String n = Trim(Name);
  // Brackets delimit the name in the SQL, so one inside the name would end it early. Callers
  // recognise failure by the empty result.
  if (n.empty() || n.find_first_of("[]") != String::npos) {
    Error = "Invalid name in QBE: " + n;
    return {};
  }
  return "[" + n + "]";
}

// A value of a condition: a quoted QBE string (\" and \\ inside) or the bare
// text. False for text after a closing quote.
bool ReadValue(const String& Text, String& Value, bool& Quoted) {
  Quoted = !Text.empty() && Text[0] == '"';
  if (!Quoted) {
    Value = Trim(Text);
    return true;
  }
  Value.clear();
  std::size_t i = 1;
  for (; i < Text.size() && Text[i] != '"'; ++i) {
    if (Text[i] == '\\' && i + 1 < Text.size()) ++i;
    Value += Text[i];
  }
  // An unclosed string runs the loop to the end of the text and is refused as well.
  return i < Text.size() && Trim(Text.substr(i + 1)).empty();
}

// "Sm.." and "J@nes" are patterns: ".." any text, "@" one character.
String LikePattern(const String& Value) {
  String p;
  for (std::size_t i = 0; i < Value.size(); ++i) {
    // At the last character the comparison sees a single dot, which stays literal: "Sm.." becomes
    // "Sm%", "Sm." stays "Sm.".
    if (Value.compare(i, 2, "..") == 0) {
      p += '%';
      ++i;
    } else if (Value[i] == '@') {
      p += '_';
    } else {
      p += Value[i];
    }
  }
  return p;
}

// The word must be followed by a space, a quote or the end, so "nothing" is not read as "not", nor
// "CheckPlus" as "Check". Case is ignored.
bool StartsWord(const String& Text, const String& Word) {
  return Text.size() >= Word.size() && SameText(Text.substr(0, Word.size()), Word) &&
         (Text.size() == Word.size() || Text[Word.size()] == ' ' || Text[Word.size()] == '"');
}

// One condition of a cell as SQL over the column; empty with Error set when
// it cannot be read.
String Condition(const String& Column, String Text, String& Error) {
  Text = Trim(Text);
  // Both blank forms are tested before "not" is stripped; otherwise "not blank" would become a
  // comparison with the text 'blank'.
  if (SameText(Text, "blank")) return Column + " IS NULL";
  if (SameText(Text, "not blank")) return Column + " IS NOT NULL";
  bool negated = false;
  if (StartsWord(Text, "not")) negated = true, Text = Trim(Text.substr(3));
  String op = "=";
  bool like = false;
  // The two-character operators come first: with "<" ahead, "<=5" would leave "=5" as its value.
  for (const char* o : {"<=", ">=", "<>", "<", ">", "="})
    if (Text.compare(0, std::char_traits<char>::length(o), o) == 0) {
      op = o;
      Text = Trim(Text.substr(op.size()));
      break;
    }
  if (op == "=" && StartsWord(Text, "like")) like = true, Text = Trim(Text.substr(4));
  String value;
  bool quoted;
  if (!ReadValue(Text, value, quoted)) {
    Error = "Invalid value in QBE: " + Text;
    return {};
  }
  // Wildcards work without the word "like" only in bare text. A quoted "a@b" is compared
  // literally, while not Sm.. gives NOT LIKE 'Sm%'.
  if (op == "=" && !quoted && (value.find("..") != String::npos || value.find('@') != String::npos)) like = true;
  if (like) return Column + (negated ? " NOT LIKE " : " LIKE ") + QuotedStr(LikePattern(value));
  if (negated) {
    if (op != "=") {
      Error = "Invalid condition in QBE: not " + op;
      return {};
    }
    op = "<>";
  }
  return Column + " " + op + " " + QuotedStr(value);
}

}  // namespace

// Returns 0, or kQbeSyntaxError with Error set. The header "Orders | Name | Qty |" with the row "|
// Check Sm.. | > 10, < 20 |" becomes SELECT DISTINCT [Name] FROM [Orders] WHERE ([Name] LIKE 'Sm%'
// AND [Qty] > '10' AND [Qty] < '20') ORDER BY [Name]. Null Lines count as an empty text and fail.
int TranslateQBE(TStrings* Lines, TQbeStatement& Statement, String& Error) {
  Statement = TQbeStatement();
  Error.clear();
  auto fail = [&](const String& Why) {
    Error = Why;
    return kQbeSyntaxError;
  };
  int i = 0;
  const int n = Lines ? Lines->Count() : 0;
  while (i < n && Trim(Lines->Strings(i)).empty()) ++i;
  if (i >= n || !SameText(Trim(Lines->Strings(i)), "Query")) return fail("QBE text must begin with Query");
  ++i;
  String table;
  std::vector<String> columns;
  std::vector<std::vector<String>> rows;
  bool blockDone = false;
  for (; i < n; ++i) {
    const String line = Trim(Lines->Strings(i));
    if (line.empty()) {
      // Blank lines before the table mean nothing; after its header, one closes the block and any
      // further table line is refused.
      if (!table.empty()) blockDone = true;
      continue;
    }
    if (SameText(line, "EndQuery")) break;
    if (UpperCase(line).rfind("ANSWER:", 0) == 0) continue;  // the answer goes to AnswerTable
    if (line.find('|') == String::npos) return fail("Unsupported QBE line: " + line);
    std::vector<String> cells = Cells(line, '|');
    if (table.empty()) {
      if (blockDone) return fail("Only one table per QBE is supported");
      String name = Trim(cells[0]);
      const String ext = LowerCase(ExtractFileExt(name));
      if (ext == ".db" || ext == ".dbf") name.erase(name.size() - ext.size());
      table = Bracketed(name, Error);
      if (table.empty()) return kQbeSyntaxError;
      for (std::size_t c = 1; c < cells.size(); ++c) {
        columns.push_back(Bracketed(cells[c], Error));
        if (columns.back().empty()) return kQbeSyntaxError;
      }
      if (columns.empty()) return fail("QBE table without fields");
      continue;
    }
    if (blockDone) return fail("Only one table per QBE is supported");
    while (cells.size() < columns.size() + 1) cells.emplace_back();
    // Short rows have been padded with empty cells, so only a row with more cells than the header
    // has fields fails.
    if (cells.size() != columns.size() + 1) return fail("QBE row does not match its fields: " + line);
    rows.push_back(cells);
  }
  if (table.empty()) return fail("QBE text names no table");
  // A single delete row turns the whole statement into a DELETE; the conditions of the other rows
  // still join its WHERE and the checks are ignored.
  bool remove = false;
  std::vector<int> checked(columns.size(), 0);  // 1 Check, 2 CheckPlus, 3 CheckDescending
  std::vector<String> alternatives;
  for (const auto& row : rows) {
    const String op = Trim(row[0]);
    if (SameText(op, "delete")) remove = true;
    else if (!op.empty()) return fail("Unsupported QBE operator: " + op);
    String conditions;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      // Cell 0 holds the row's operator, so field c sits in cell c + 1.
      String cell = Trim(row[c + 1]);
      for (auto [word, kind] : {std::pair<const char*, int>{"CheckDescending", 3}, {"CheckPlus", 2}, {"Check", 1}})
        if (StartsWord(cell, word)) {
          checked[c] = kind;
          cell = Trim(cell.substr(std::char_traits<char>::length(word)));
          break;
        }
      // Commas within a cell, like the cells of one row, combine with AND; separate rows are
      // alternatives and combine with OR.
      for (const String& part : Cells(cell, ',')) {
        if (Trim(part).empty()) continue;
        String sql = Condition(columns[c], part, Error);
        if (sql.empty()) return kQbeSyntaxError;
        conditions += (conditions.empty() ? "" : " AND ") + sql;
      }
    }
    // A row without conditions matches every record, which makes the whole OR true. For a delete
    // row this means all records go.
    alternatives.push_back(conditions.empty() ? String("1 = 1") : conditions);
  }
  String where;
  for (const String& a : alternatives) where += (where.empty() ? "" : " OR ") + ("(" + a + ")");
  if (remove) {
    Statement.Sql = "DELETE FROM " + table + (where.empty() ? "" : " WHERE " + where);
    Statement.Answer = false;
    return 0;
  }
  String select, order;
  bool distinct = false;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (!checked[c]) continue;
    select += (select.empty() ? "" : ", ") + columns[c];
    // CheckPlus adds its column without asking for DISTINCT or a sort. One Check or
    // CheckDescending elsewhere still makes the whole SELECT distinct.
    if (checked[c] == 2) continue;
    distinct = true;
    order += (order.empty() ? "" : ", ") + columns[c] + (checked[c] == 3 ? " DESC" : "");
  }
  if (select.empty()) return fail("QBE checks no field");
  Statement.Sql = String("SELECT ") + (distinct ? "DISTINCT " : "") + select + " FROM " + table +
                  (where.empty() ? "" : " WHERE " + where) + (order.empty() ? "" : " ORDER BY " + order);
  return 0;
}

String SubstituteQBEParams(const String& Line, TStrings* Names, TStrings* Values) {
  String out;
  for (std::size_t i = 0; i < Line.size();) {
    if (Line[i] != '~') {
      out += Line[i++];
      continue;
    }
    std::size_t end = i + 1;
    while (end < Line.size() && IsNameChar(Line[end])) ++end;
    const String name = Line.substr(i + 1, end - i - 1);
    int index = -1;
    for (int k = 0; Names && !name.empty() && k < Names->Count() && index < 0; ++k)
      if (SameText(Names->Strings(k), name)) index = k;
    // An unknown name, or a ~ with no name after it, leaves a space. When names repeat, the first
    // match is used.
    if (index < 0) {
      out += ' ';
    } else {
      String value = Values && index < Values->Count() ? Values->Strings(index) : String();
      // Quoting keeps a value with separators in one piece: Smith, J is inserted as "Smith, J" and
      // not split into two conditions. Other values go in bare, so ".." and "@" in them still act
      // as wildcards.
      if (value.find_first_of("|,\"\\") != String::npos) {
        String quoted = "\"";
        for (char c : value) {
          if (c == '"' || c == '\\') quoted += '\\';
          quoted += c;
        }
        value = quoted + "\"";
      }
      out += value;
    }
    // The end is at least one past the ~, so the loop advances even when no name follows.
    i = end;
  }
  return out;
}

// --- TwwQBE ------------------------------------------------------------------------

TwwQBE::TwwQBE(TComponent* AOwner) : TDBDataSet(AOwner) {}

// The base destructor runs after this class's members are gone, so the filter handler is dropped
// first.
TwwQBE::~TwwQBE() { OnFilterRecord = TFilterRecordEvent(); }

void TwwQBE::SetOnFilter(TwwFilterEvent Value) {
  // Clearing the handler never warns; only a real handler that was refused does.
  if (!FExtras.SetOnFilter(Value, Active() || !Value) && Value) WarnLocalFilterRefused(kQbeFilterRefused);
}

void TwwQBE::SetQBE(TStrings* Value) {
  FQBE->Assign(Value);
  // An open dataset is reopened to show the new text's records; a closed one just keeps the text.
  if (Active()) {
    Close();
    Open();
  }
}

// With RunActions false a DELETE is translated but not executed.
int TwwQBE::ExecuteQBE(bool RunActions) {
  TStringList lines;
  // Substitution works on a copy, so FQBE keeps its ~names for the next run with other values.
  lines.Assign(FQBE.get());
  for (int i = 0; i < lines.Count(); ++i)
    if (lines.Strings(i).find('~') != String::npos)
      lines.SetStrings(i, SubstituteQBEParams(lines.Strings(i), FParamNames.get(), FParamValues.get()));
  FText = lines.Text();
  TQbeStatement statement;
  int code = TranslateQBE(&lines, statement, FError);
  if (code == 0 && !statement.Answer && RunActions) {
    if (Screen) Screen->SetCursor(crHourGlass);
    try {
      ResolveDatabase();
      ExecuteText(statement.Sql);
    } catch (const Exception& e) {
      // Turning the exception into a code lets the cursor be restored and OnError be told below.
      FError = e.Message;
      code = kQbeExecuteError;
    }
    if (Screen) Screen->SetCursor(crDefault);
  }
  // A failure returns before FSql is touched, so the earlier statement stays there.
  if (code != 0) {
    if (OnError) OnError(this, code);
    return code;
  }
  FNoAnswer = !statement.Answer;
  // An action leaves nothing to read: the dataset opens empty.
  FSql = statement.Answer ? statement.Sql : String("SELECT 0 AS [Answer] WHERE 0 = 1");
  return 0;
}

void TwwQBE::OpenCursor(bool InfoQuery) {
  // Reset on each opening, so an earlier action does not suppress the answer table of a later
  // SELECT.
  FNoAnswer = false;
  if (FQBE->Count() > 0 && !Trim(FQBE->Strings(0)).empty()) {
    // An information query must not change data, so it only translates.
    int code = ExecuteQBE(!InfoQuery);
    while ((code == kQbeNoAccess || code == kQbeBadPassword || code == kQbeNeedPassword) && Session()->GetPassword())
      code = ExecuteQBE(!InfoQuery);
    // The engine's reason is told rather than a bare "no handle".
    if (code != 0) DatabaseError(FError, this);
  }
  if (!InfoQuery) FExtras.PrepareFilter();
  TDBDataSet::OpenCursor(InfoQuery);
  // The answer table is written only once the cursor has opened, and neither for an information
  // query nor after an action.
  if (!InfoQuery && !FNoAnswer) SetQBEAnswerTable(this, FSql, AnswerTable);
}
