// The filter dialog's texts and filtering over a scratch database: the WHERE
// text for a table of criteria (quotes, % and _ in values, lists, nulls,
// ranges with Chinese text), values that cannot be numbers, the merge into
// the statement, the Filter text, and local filtering by the record matcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "GridATestSupport.h"
#include "wwtable.h"
#include "db/DBTables.h"
#include "Wwfltdum.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "win/WinUser.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "wwfltdlg.h"
#include "wwfltfrm.h"
#include "Wwfltvw.h"


namespace {

// Message boxes are answered (OK) as soon as they are activated, and counted.
int Boxes = 0;
LRESULT CloseBoxes(int Code, WPARAM W, LPARAM L) {
  if (Code == HCBT_ACTIVATE) {
    char cls[32] = {};
    GetClassName(reinterpret_cast<HWND>(W), cls, sizeof cls);
    if (String(cls) == "#32770") {
      ++Boxes;
      PostMessage(reinterpret_cast<HWND>(W), WM_KEYDOWN, VK_RETURN, 0);
    }
  }
  return CallNextHookEx(nullptr, Code, W, L);
}
template <class F>
void Answered(F f) {
  HHOOK hook = SetWindowsHookEx(WH_CBT, CloseBoxes, nullptr, GetCurrentThreadId());
  f();
  UnhookWindowsHookEx(hook);
}

String Joined(const std::vector<String>& Lines) {
  String s;
  for (const String& l : Lines) s += l + "|";
  return s;
}

class FilterTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("create table Members (Id integer primary key, Name varchar(20), Balance float, Note varchar(40),"
        " Vip boolean default 0)");
    const char* rows[] = {"(1, '张三', 10.5, '加辣')", "(2, '王五', 20, null)", "(3, 'Smith', 1.50004, '50% off')",
                          "(4, 'Jones', 7, 'O''Brien')", "(5, '王小明', 3, '')", "(6, 'Adams', 1.6, 'x_y')"};
    for (const char* r : rows) Run(String("insert into Members (Id, Name, Balance, Note) values ") + r);
    Query = Open("select * from Members order by Id");
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Query);
    Dialog = new TwwFilterDialog(Owner.get());
    Dialog->SetDataSource(Source);
  }
  TwwFieldInfo& Add(const String& field, unsigned char match, const String& value, bool cs = false) {
    TwwFieldInfo c;
    c.FieldName = field;
    c.MatchType = match;
    c.FilterValue = value;
    c.CaseSensitive = cs;
    Dialog->FieldInfo().push_back(c);
    return Dialog->FieldInfo().back();
  }
  // The ways the criteria filter: the record matcher, the dataset's Filter
  // text, both, or the rewritten statement.
  enum FilterType { Matcher, FilterText, Both, Statement };
  static constexpr FilterType kFilterTypes[] = {Matcher, FilterText, Both, Statement};
  static const char* FilterTypeName(FilterType Type) {
    const char* names[] = {"record matcher", "Filter text", "both", "statement"};
    return names[Type];
  }
  // The query reopened without a filter.
  static void Unfiltered(TDataSet* Query) {
    Query->Close();
    Query->SetFiltered(false);
    Query->SetFilter("");
    Query->OnFilterRecord = TFilterRecordEvent();
    Query->Open();
  }
  // Applies the dialog's criteria the given way.
  static void ApplyAs(TwwFilterDialog* Dialog, FilterType Type) {
    if (Type == Statement) {
      Dialog->SetFilterMethod(fdByQueryModify);
      Dialog->ApplySQLFilter();
      return;
    }
    Dialog->SetFilterMethod(fdByFilter);
    Dialog->FilterPropertyOptions()->DatasetFilterType =
        Type == Matcher ? fdUseOnFilter : Type == FilterText ? fdUseFilterProp : fdUseBothFilterTypes;
    Dialog->ApplyLocalFilter();
  }
  // A line of the criteria: a value, or for a range the bounds "min|max".
  static TwwFieldInfo LineOf(const char* Field, unsigned char Match, const String& Value, bool CaseSensitive,
                             bool NonMatching) {
    TwwFieldInfo c;
    c.FieldName = Field;
    c.MatchType = Match;
    c.CaseSensitive = CaseSensitive;
    c.NonMatching = NonMatching;
    if (Match == mtRange) {
      c.MinValue = Value.substr(0, Value.find('|'));
      c.MaxValue = Value.substr(Value.find('|') + 1);
    } else {
      c.FilterValue = Value;
    }
    return c;
  }
  std::vector<String> Names() {
    std::vector<String> out;
    for (Query->First(); !Query->Eof(); Query->Next()) out.push_back(Query->FieldByName("Name")->AsString());
    return out;
  }
  TListedQuery* Query = nullptr;
  TDataSource* Source = nullptr;
  TwwFilterDialog* Dialog = nullptr;
};

TEST_F(FilterTest, WhereTextForATableOfCriteria) {
  struct Case {
    const char* field;
    unsigned char match;
    const char* value;
    bool cs;
    const char* lines;
  } cases[] = {
      {"Name", mtStart, "smith or jones", false,
       "(Upper(Name) like 'SMITH%' ESCAPE '\\' or Upper(Name) like 'JONES%' ESCAPE '\\')|"},
      // Case-sensitive: the characters themselves, as the database's LIKE and
      // its text columns ignore case.
      {"Name", mtExact, "O'Brien", true, "(Mid(Name, 1)='O''Brien')|"},
      {"Note", mtAnywhere, "50%_off", true, "(InStr(Note, '50%_off')>0)|"},
      // "or" is the list word: two values, each quoted.
      {"Note", mtStart, "x' or 1=1 --", true, "(InStr(Note, 'x''')=1 or InStr(Note, '1=1 --')=1)|"},
      {"Note", mtEnd, "off", true, "(Right(Note, 3)='off')|"},
      {"Note", mtEnd, "off", false, "(Upper(Note) like '%OFF' ESCAPE '\\')|"},
      // Start and anywhere on a number compare the digits it shows.
      {"Id", mtStart, "1", false, "(Id like '1%' ESCAPE '\\')|"},
      {"Name", mtStart, "王", false, "(Upper(Name) like '王%' ESCAPE '\\')|"},
      {"Id", mtExact, "12", false, "(Id=12)|"},
      {"Id", mtExact, "1 or 2", false, "(Id=1 or Id=2)|"},
      // A float is found within Rounding.Epsilon of the value.
      {"Balance", mtExact, " 1.5 ", false, "((Balance >= 1.4999 and Balance <= 1.5001))|"},
      {"Vip", mtExact, "yes", false, "(Vip=True)|"},
      // The null word finds an empty text too, as the record matcher does.
      {"Name", mtExact, "null", false, "((Upper(Name) is NULL or Upper(Name)=''))|"},
      {"Name", mtExact, "\"a and b\" and c", true, "(Mid(Name, 1)='a and b' and Mid(Name, 1)='c')|"},
  };
  for (const auto& c : cases) {
    Dialog->FieldInfo().clear();
    Add(c.field, c.match, c.value, c.cs);
    EXPECT_EQ(Joined(Dialog->BuildSQLConditions()), c.lines) << c.value;
  }
  // Connectors, not, and ranges (the end takes any text that begins with it;
  // a text range ignores case unless the line minds it).
  Dialog->FieldInfo().clear();
  Add("Id", mtExact, "3").NonMatching = true;
  Add("Name", mtRange, "").MinValue = "A";
  Dialog->FieldInfo().back().MaxValue = "王";
  Add("Balance", mtRange, "").MaxValue = "2";
  EXPECT_EQ(Joined(Dialog->BuildSQLConditions()),
            "  not|((Id=3) and Id is not NULL)| and|   Upper(Name) >= 'A'| and|   Upper(Name) <= '王\xF4\x8F\xBF\xBF'| and|"
            "   Balance <= 2.0001|");
}

TEST_F(FilterTest, ValuesThatCannotBeNumbersAreRefused) {
  struct Case {
    const char* field;
    String value;
  } cases[] = {{"Id", "1; drop table Members"}, {"Id", "abc"},         {"Balance", "1.5' or '1'='1"},
               {"Id", "1 or x"},                {"Vip", "1=1 --"},      {"Vip", "yes' or 'x"},
               {"Balance", "1.5" + std::string(70, ' ') + "x"}};
  for (const auto& c : cases) {
    Dialog->FieldInfo().clear();
    Add(c.field, mtExact, c.value);
    EXPECT_THROW(Dialog->BuildSQLConditions(), EConvertError) << c.value;
  }
  // A missing field is reported before anything is changed.
  Dialog->FieldInfo().clear();
  Add("Nothing", mtExact, "1");
  try {
    Dialog->BuildSQLConditions();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "TwwFilterDialog：找不到字段（Nothing）");
  }
}

TEST_F(FilterTest, ConditionsMergeIntoTheStatement) {
  struct Case {
    const char* sql;
    const char* lines;
  } cases[] = {
      {"SELECT * FROM T ORDER BY A", "SELECT * FROM T |Where|C|ORDER BY A|"},
      {"SELECT * FROM T WHERE X=1 OR Y=2 ORDER BY A", "SELECT * FROM T WHERE ( X=1 OR Y=2 )|And (|C|)|ORDER BY A|"},
      {"SELECT * FROM T", "SELECT * FROM T|Where|C|"},
      {"select *\nfrom T\nwhere X=1 or\nY=2", "select *|from T|where ( X=1 or|Y=2)|And (|C|)|"},
  };
  for (const auto& c : cases) {
    TStringList sql;
    sql.SetText(c.sql);
    Dialog->InsertWhereLines(&sql, {"C"});
    String got;
    for (int i = 0; i < sql.Count(); ++i) got += sql.Strings(i) + "|";
    EXPECT_EQ(got, c.lines) << c.sql;
  }
}

TEST_F(FilterTest, RewrittenStatementFiltersAndStartsFromTheSavedText) {
  Dialog->SetFilterMethod(fdByQueryModify);
  ASSERT_EQ(Dialog->FilterMethod(), fdByQueryModify);
  Query->SQL()->SetText("select * from Members where Id < 6 or Id = 6 order by Id");
  Query->Open();
  Add("Name", mtStart, "王");
  Dialog->ApplySQLFilter();
  EXPECT_EQ(Names(), (std::vector<String>{"王五", "王小明"}));
  Dialog->FieldInfo().clear();
  Add("Note", mtAnywhere, "%", true);  // a typed % is a character, not a wildcard
  Dialog->ApplySQLFilter();
  EXPECT_EQ(Names(), (std::vector<String>{"Smith"}));
  // A missing field leaves the statement and its rows as they were.
  Dialog->FieldInfo().clear();
  Add("Nothing", mtExact, "1");
  Boxes = 0;
  Answered([&] { Dialog->ApplySQLFilter(); });
  EXPECT_EQ(Boxes, 1);
  EXPECT_TRUE(Query->Active());
  EXPECT_EQ(Names(), (std::vector<String>{"Smith"}));
  Dialog->ClearCriteria();
  Query->Close();
  Query->Open();
  EXPECT_EQ(Names().size(), 6u);
}

TEST_F(FilterTest, FilterTextQuotesAndCutsValues) {
  Dialog->FilterPropertyOptions()->UseLikeOperator = true;
  Add("Note", mtStart, "O'B", true);
  Add("Note", mtAnywhere, "50%", true);
  EXPECT_EQ(Joined(Dialog->BuildFilterConditions()),
            "([Note] like 'O''B%' ESCAPE '\\')|and|([Note] like '%50\\%%' ESCAPE '\\')|");
  // Without LIKE: match anywhere cannot be said and gives no condition.
  Dialog->FilterPropertyOptions()->UseLikeOperator = false;
  Dialog->FieldInfo().clear();
  Add("Note", mtAnywhere, "x", true);
  Add("Name", mtStart, "Sm", true);
  Add("Name", mtExact, "a*", true);
  EXPECT_EQ(Joined(Dialog->BuildFilterConditions()), "([Name]='Sm*')|and|([Name] like 'a\\*' ESCAPE '\\')|");
  // A value longer than the field is kept whole (it starts no stored text),
  // its quotes doubled before the wildcard is added.
  Dialog->FieldInfo().clear();
  Add("Name", mtStart, std::string(19, 'a') + "'b", true);
  EXPECT_EQ(Joined(Dialog->BuildFilterConditions()), "([Name]='" + std::string(19, 'a') + "''b*')|");
  // Applied through the dataset's Filter text.
  Dialog->FilterPropertyOptions()->DatasetFilterType = fdUseFilterProp;
  Dialog->FieldInfo().clear();
  Add("Note", mtExact, "O'Brien", true);
  Dialog->ApplyLocalFilter();
  EXPECT_EQ(Names(), (std::vector<String>{"Jones"}));
}

// A non-matching line keeps the records whose field is null (a null matches
// no value), whichever way the criteria filter: the record matcher, the
// dataset's Filter text, both, or the rewritten statement.
TEST_F(FilterTest, NonMatchingLineKeepsNullsForEveryFilterType) {
  Run("insert into Members (Id, Name) values (7, '无名')");
  Query->Close();
  Query->Open();
  struct Line {
    const char* field;
    unsigned char match;
    const char* value;
  };
  const struct {
    std::vector<Line> lines;
    const char* names;
  } cases[] = {
      {{{"Note", mtExact, "加辣"}}, "王五,Smith,Jones,王小明,Adams,无名,"},
      {{{"Note", mtStart, "50"}}, "张三,王五,Jones,王小明,Adams,无名,"},
      {{{"Balance", mtExact, "20"}}, "张三,Smith,Jones,王小明,Adams,无名,"},
      {{{"Note", mtExact, "加辣 or x_y"}}, "王五,Smith,Jones,王小明,无名,"},
      // The null word in the list: the null records match it, and the line drops them.
      {{{"Balance", mtExact, "20 or null"}}, "张三,Smith,Jones,王小明,Adams,"},
      {{{"Name", mtStart, "王"}, {"Note", mtExact, "加辣"}}, "Smith,Jones,Adams,无名,"},
  };
  for (FilterType type : kFilterTypes)
    for (const auto& c : cases) {
      SCOPED_TRACE(String(FilterTypeName(type)) + ": " + c.lines[0].field + " " + c.lines[0].value);
      Unfiltered(Query);
      Dialog->FieldInfo().clear();
      for (const Line& l : c.lines) Add(l.field, l.match, l.value, true).NonMatching = true;
      ApplyAs(Dialog, type);
      String got;
      for (const String& n : Names()) got += n + ",";
      EXPECT_EQ(got, c.names);
    }
}

// A date line finds the same records whichever way the criteria filter.
TEST_F(FilterTest, DateLineFindsTheSameRecordsForEveryFilterType) {
  Run("create table Visits (Id integer primary key, Name varchar(20), Day datetime)");
  Run("insert into Visits values (1, 'a', '2026-01-02 00:00:00'), (2, 'b', '2026-01-03 00:00:00'), "
      "(3, 'c', null), (4, 'd', '2026-01-02 00:00:00'), (5, 'e', '2026-01-02 09:30:00')");
  TListedQuery* visits = Open("select * from Visits order by Id");
  auto* source = new TDataSource(Owner.get());
  source->SetDataSet(visits);
  auto* dialog = new TwwFilterDialog(Owner.get());
  dialog->SetDataSource(source);
  for (FilterType type : kFilterTypes) {
    SCOPED_TRACE(FilterTypeName(type));
    Unfiltered(visits);
    dialog->FieldInfo().clear();
    TwwFieldInfo c;
    c.FieldName = "Day";
    c.MatchType = mtExact;
    c.FilterValue = DateToStr(EncodeDate(2026, 1, 2));
    dialog->FieldInfo().push_back(c);
    ApplyAs(dialog, type);
    String got;
    for (visits->First(); !visits->Eof(); visits->Next()) got += visits->FieldByName("Name")->AsString();
    EXPECT_EQ(got, "ad") << visits->Filter;
  }
}

// Every kind of line finds the same records whichever way the criteria
// filter, on data with empty fields and with dates stored as a day alone
// ("2026-01-02") and as a date-time: ranges with both bounds and with one,
// on dates and numbers; values, their negation, lists and the null word. A
// range takes no empty field, an end without a time of day takes its whole
// day, and a day stored without a time is that day at midnight.
TEST_F(FilterTest, EveryLineFindsTheSameRecordsEveryWay) {
  Run("create table Visits (Id integer primary key, Name varchar(20), Day datetime, Qty integer, Note varchar(20))");
  Run("insert into Visits values (1, 'a', '2026-01-02', 5, '加辣'), (2, 'b', '2026-01-02 00:00:00', null, null), "
      "(3, 'c', '2026-01-02 09:30:00', 12, ''), (4, 'd', '2026-01-03 00:00:00', 0, 'x'), "
      "(5, 'e', null, 7, '加辣'), (6, 'f', '2026-01-01 23:00:00', -3, 'y')");
  TListedQuery* visits = Open("select * from Visits order by Id");
  auto* source = new TDataSource(Owner.get());
  source->SetDataSet(visits);
  auto* dialog = new TwwFilterDialog(Owner.get());
  dialog->SetDataSource(source);
  const String jan2 = DateToStr(EncodeDate(2026, 1, 2)), jan3 = DateToStr(EncodeDate(2026, 1, 3));
  const String jan2at9 = DateTimeToStr(EncodeDateTime(2026, 1, 2, 9, 0, 0, 0));
  const String orWord = " or ";
  struct Line {
    const char* Field;
    unsigned char Match;
    String Value, Min, Max;
    bool NonMatching;
    const char* Names;
  };
  const Line lines[] = {
      {"Day", mtRange, "", jan2, jan2, false, "abc"},        // the whole day, either form
      {"Day", mtRange, "", jan2, "", false, "abcd"},         // from the day on
      {"Day", mtRange, "", "", jan2, false, "abcf"},         // up to the day's end, no empty day
      {"Day", mtRange, "", "", jan2at9, false, "abf"},       // up to a time of the day
      {"Day", mtRange, "", jan2at9, "", false, "cd"},        // from a time of the day
      {"Qty", mtRange, "", "", "5", false, "adf"},           // no empty number below a bound
      {"Qty", mtRange, "", "5", "", false, "ace"},
      {"Qty", mtRange, "", "0", "7", false, "ade"},
      {"Day", mtExact, jan2, "", "", false, "ab"},           // midnight, stored either way
      {"Day", mtExact, jan2, "", "", true, "cdef"},          // not that day: the empty one stays
      {"Day", mtExact, jan2 + orWord + jan3, "", "", false, "abd"},
      {"Day", mtExact, "null", "", "", false, "e"},
      {"Note", mtExact, "null", "", "", false, "bc"},        // null or an empty text
      {"Note", mtExact, "null", "", "", true, "adef"},
      {"Qty", mtExact, "5 or null", "", "", false, "ab"},
      {"Qty", mtExact, "5", "", "", true, "bcdef"},
      {"Note", mtExact, "加辣 or x", "", "", false, "ade"},
  };
  // The statement comes last: its rewritten text stays with the query.
  for (FilterType type : kFilterTypes) {
    for (const Line& l : lines) {
      SCOPED_TRACE(String(FilterTypeName(type)) + ": " + l.Field + " " + l.Value + " [" + l.Min + ", " + l.Max +
                   "]" + (l.NonMatching ? " not" : ""));
      Unfiltered(visits);
      dialog->FieldInfo().clear();
      TwwFieldInfo c;
      c.FieldName = l.Field;
      c.MatchType = l.Match;
      c.FilterValue = l.Value;
      c.MinValue = l.Min;
      c.MaxValue = l.Max;
      c.NonMatching = l.NonMatching;
      dialog->FieldInfo().push_back(c);
      ApplyAs(dialog, type);
      String got;
      for (visits->First(); !visits->Eof(); visits->Next()) got += visits->FieldByName("Name")->AsString();
      EXPECT_EQ(got, l.Names) << visits->Filter;
    }
  }
}

// Lines by start, anywhere and end, with and without regard to case, their
// negation and text ranges find one set of rows whichever way they run, on
// a text column that compares without case as the database's do, numbers
// with an empty one and dates stored both as a day alone and with a time.
// Numbers and dates match by the text they show (12 starts with 1; the day
// alone at midnight, 2026-01-02 09:30:00 otherwise); a text range takes the
// characters' order with case as the line says. The rows each line should
// find are worked out here from the fixture.
TEST_F(FilterTest, ValueAndTextRangeLinesFindOneSetOfRowsEveryWay) {
  struct Row {
    const char* Name;
    const char* Day;  // as stored; nullptr: empty
    const char* Qty;
    const char* Note;
  };
  const Row rows[] = {
      {"a", "2026-01-02", "5", "y"},           {"b", "2026-01-02 00:00:00", nullptr, nullptr},
      {"c", "2026-01-02 09:30:00", "12", ""},  {"d", "2026-01-03 00:00:00", "0", "x"},
      {"e", nullptr, "7", "Y"},                {"f", "2026-01-01 23:00:00", "-3", "abc"},
      {"g", "2025-12-31", "15", "Abd"},        {"h", "2026-01-02 18:05:00", "25", "a_%"},
      {"i", "2026-01-04 07:00:00", "105", "张"},
  };
  // Dt, a date, holds the day of Day, stored in the other form where Day
  // has none: 2026-01-02 00:00:00 for a day alone, the day alone otherwise.
  Run("create table Lines (Id integer primary key, Name varchar(20), Day datetime, Dt date, Qty integer,"
      " Note varchar(20) collate nocase)");
  int id = 0;
  auto literal = [](const char* v) { return v ? "'" + String(v) + "'" : String("null"); };
  for (const Row& r : rows) {
    const String day = r.Day ? String(r.Day).substr(0, 10) : String();
    const String dt = !r.Day ? String("null") : String(r.Day).size() == 10 ? "'" + day + " 00:00:00'" : "'" + day + "'";
    Run("insert into Lines values (" + IntToStr(++id) + ", '" + r.Name + "', " + literal(r.Day) + ", " + dt + ", " +
        (r.Qty ? String(r.Qty) : String("null")) + ", " + literal(r.Note) + ")");
  }
  TListedQuery* lines = Open("select * from Lines order by Id");
  auto* source = new TDataSource(Owner.get());
  source->SetDataSet(lines);
  auto* dialog = new TwwFilterDialog(Owner.get());
  dialog->SetDataSource(source);
  dialog->FilterPropertyOptions()->UseLikeOperator = true;

  // What the fields show: a day stored with midnight shows the day alone.
  auto shown = [](const Row& r, const char* field) -> std::optional<String> {
    if (String(field) == "Qty") return r.Qty ? std::optional<String>(r.Qty) : std::nullopt;
    if (String(field) == "Note") return r.Note ? std::optional<String>(r.Note) : std::nullopt;
    if (!r.Day) return std::nullopt;
    if (String(field) == "Dt") return String(r.Day).substr(0, 10);
    String day = r.Day;
    return day.size() > 10 && day.substr(11) == "00:00:00" ? day.substr(0, 10) : day;
  };
  auto upper = [](String t) {
    for (char& ch : t)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return t;
  };
  struct Line {
    const char* Field;
    unsigned char Match;
    const char* Value;  // the bounds "min|max" for a range
    bool CaseSensitive;
    bool NonMatching;
  };
  const Line table[] = {
      {"Qty", mtStart, "1", false, false},      {"Qty", mtAnywhere, "5", false, false},
      {"Qty", mtEnd, "5", false, false},        {"Qty", mtStart, "-", false, false},
      {"Qty", mtAnywhere, "5", false, true},    {"Note", mtExact, "y", false, false},
      {"Note", mtExact, "y", true, false},      {"Note", mtExact, "y", false, true},
      {"Note", mtStart, "a", true, false},      {"Note", mtStart, "a", false, false},
      {"Note", mtAnywhere, "B", false, false},  {"Note", mtAnywhere, "B", true, false},
      {"Note", mtAnywhere, "_", true, false},   {"Note", mtEnd, "C", false, false},
      {"Note", mtEnd, "c", true, false},        {"Note", mtStart, "a or x", true, false},
      {"Note", mtRange, "a|x", false, false},   {"Note", mtRange, "a|x", true, false},
      {"Note", mtRange, "|x", false, false},    {"Note", mtRange, "|x", true, false},
      {"Note", mtRange, "b|", false, false},    {"Note", mtRange, "|王", false, false},
      {"Day", mtStart, "2026-01-02", false, false},
      {"Day", mtAnywhere, "2026", false, false}, {"Day", mtAnywhere, "00:00", false, false},
      {"Day", mtEnd, "30:00", false, false},    {"Day", mtStart, "2026-01-02", false, true},
      {"Dt", mtStart, "2026-01-02", false, false}, {"Dt", mtAnywhere, "2026", false, false},
      {"Dt", mtAnywhere, "00", false, false},   {"Dt", mtEnd, "-02", false, false},
  };
  auto expected = [&](const Line& l) {
    String names;
    for (const Row& r : rows) {
      const std::optional<String> v = shown(r, l.Field);
      const bool text = String(l.Field) == "Note";
      const bool fold = text && !l.CaseSensitive;
      bool found = false;
      if (l.Match == mtRange) {
        const String bounds = l.Value, lo = bounds.substr(0, bounds.find('|')), hi = bounds.substr(bounds.find('|') + 1);
        const String x = v ? (fold ? upper(*v) : *v) : String(), a = fold ? upper(lo) : lo, z = fold ? upper(hi) : hi;
        found = v && (a.empty() || x >= a) && (z.empty() || x <= z || x.rfind(z, 0) == 0);
      } else if (v) {
        for (String t : {String(l.Value).substr(0, String(l.Value).find(" or ")),
                         String(l.Value).find(" or ") == String::npos
                             ? String(l.Value)
                             : String(l.Value).substr(String(l.Value).find(" or ") + 4)}) {
          const String x = fold ? upper(*v) : *v, y = fold ? upper(t) : t;
          if (l.Match == mtExact) found |= x == y;
          if (l.Match == mtStart) found |= x.rfind(y, 0) == 0;
          if (l.Match == mtAnywhere) found |= x.find(y) != String::npos;
          if (l.Match == mtEnd) found |= x.size() >= y.size() && x.compare(x.size() - y.size(), y.size(), y) == 0;
        }
      }
      // A negated line keeps the empty fields: they match no value.
      if (l.NonMatching) found = !found;
      if (found) names += r.Name;
    }
    return names;
  };
  for (FilterType type : kFilterTypes)
    for (const Line& l : table) {
      SCOPED_TRACE(String(FilterTypeName(type)) + ": " + l.Field + " " + IntToStr(l.Match) + " '" + l.Value + "'" +
                   (l.CaseSensitive ? " case-sensitive" : "") + (l.NonMatching ? " not" : ""));
      Unfiltered(lines);
      dialog->FieldInfo() = {LineOf(l.Field, l.Match, l.Value, l.CaseSensitive, l.NonMatching)};
      const std::vector<String> boxes = AnsweringBoxes([&] { ApplyAs(dialog, type); });
      EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? String() : boxes[0]);
      String got;
      for (lines->First(); !lines->Eof(); lines->Next()) got += lines->FieldByName("Name")->AsString();
      EXPECT_EQ(got, expected(l)) << lines->Filter;
    }
}

// A row of every field kind, and one line after another run the four ways,
// each from the unfiltered table: a boolean read by one reading (true, yes,
// 1, t, in any case) whatever the match; times of day stored as a time, as a
// time on 1899-12-30 and by the engine's #09:30:00# literal, matched by their
// value and by the time they show; an empty date text, which is an empty
// field; floats found within Rounding.Epsilon (0.0001); a 64-bit integer;
// and text in several scripts, its case folded unless the line minds it.
class FieldKindsTest : public FilterTest {
 protected:
  void SetUp() override {
    FilterTest::SetUp();
    Run("create table Kinds (Id integer primary key, Name varchar(4), Vip boolean, At datetime, Price float,"
        " Big bigint, Word varchar(20))");
    Run("insert into Kinds values "
        "(1, 'a', 1, '09:30:00', 0.3, 5000000000, 'Äpfel'), "
        "(2, 'b', 0, '1899-12-30 09:30:00', 0.30000000000000004, 1, 'äpfel'), "
        "(3, 'c', 1, #09:30:00#, 1.5, -5000000000, 'ПРИВЕТ'), "
        "(4, 'd', null, '2026-01-02 05:00:00', 1.50002, null, 'привет'), "
        "(5, 'e', 0, '05:00:00', 1.50004, 7, 'École'), "
        "(6, 'f', 0, '', null, 0, 'école'), "
        "(7, 'g', 1, null, 2, 2, 'Ω'), "
        "(8, 'h', 0, '2026-01-02', -0.3, 3, 'ω'), "
        "(9, 'i', 0, '1899-12-30 23:00:00', 1.49985, 4, '苹果'), "
        "(10, 'j', 0, '2026-01-02 09:30:00', 10, 9, 'apfel')");
    OpenKinds("select * from Kinds order by Id");
  }
  // The rows the lines run on, with a dialog of their own.
  void OpenKinds(const String& Select) {
    Kinds = Open(Select);
    auto* source = new TDataSource(Owner.get());
    source->SetDataSet(Kinds);
    KindsDialog = new TwwFilterDialog(Owner.get());
    KindsDialog->SetDataSource(source);
    KindsDialog->FilterPropertyOptions()->UseLikeOperator = true;
  }
  struct Line {
    const char* Field;
    unsigned char Match;
    const char* Value;  // the bounds "min|max" for a range
    bool CaseSensitive = false;
    bool NonMatching = false;
  };
  // Applies the line the given way to the unfiltered table; the names of
  // the rows then shown, and the texts of the boxes shown.
  String Apply(const Line& l, FilterType Type, std::vector<String>& Boxes) {
    KindsDialog->FieldInfo() = {LineOf(l.Field, l.Match, l.Value, l.CaseSensitive, l.NonMatching)};
    Boxes = AnsweringBoxes([&] { ApplyAs(KindsDialog, Type); });
    String got;
    for (Kinds->First(); !Kinds->Eof(); Kinds->Next()) got += Kinds->FieldByName("Name")->AsString();
    // The statement written back as it was, for the next line.
    KindsDialog->ClearCriteria();
    Unfiltered(Kinds);
    return got;
  }
  // A line and the names of the rows it finds.
  struct Case {
    Line L;
    const char* Names;
  };
  // Each line finds its rows every way, without a box.
  template <std::size_t N>
  void EachWayFinds(const Case (&Cases)[N]) {
    for (const Case& c : Cases)
      for (FilterType type : kFilterTypes) {
        SCOPED_TRACE(String(FilterTypeName(type)) + ": " + c.L.Field + " " + IntToStr(c.L.Match) + " '" + c.L.Value +
                     "'" + (c.L.CaseSensitive ? " case-sensitive" : "") + (c.L.NonMatching ? " not" : ""));
        std::vector<String> boxes;
        EXPECT_EQ(Apply(c.L, type, boxes), c.Names) << Kinds->Filter;
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? String() : boxes[0]);
      }
  }
  TListedQuery* Kinds = nullptr;
  TwwFilterDialog* KindsDialog = nullptr;
};

TEST_F(FieldKindsTest, EveryFieldKindFindsOneSetOfRowsEveryWay) {
  const Case cases[] = {
      // Vip: a, c and g true, d empty.
      {{"Vip", mtExact, "true"}, "acg"},
      {{"Vip", mtExact, "yes"}, "acg"},
      {{"Vip", mtExact, "1"}, "acg"},
      {{"Vip", mtExact, "True"}, "acg"},
      {{"Vip", mtExact, "N"}, "befhij"},
      {{"Vip", mtStart, "t"}, "acg"},
      {{"Vip", mtExact, "true", false, true}, "bdefhij"},
      {{"Vip", mtExact, "null"}, "d"},
      {{"Vip", mtExact, "yes or null"}, "acdg"},
      // At: 09:30 on a, b and c (each stored its own way), 05:00 on e,
      // 23:00 on i, the day 2026-01-02 at 05:00 (d), midnight (h) and 09:30
      // (j); f an empty text, g null.
      {{"At", mtExact, "09:30:00"}, "abc"},
      {{"At", mtExact, "09:30:00", false, true}, "defghij"},
      {{"At", mtRange, "|06:05:04"}, "e"},
      {{"At", mtRange, "05:00:00|"}, "abcdehij"},
      {{"At", mtRange, "2026-01-02|2026-01-02"}, "dhj"},
      {{"At", mtRange, "|1950-01-01"}, "abcei"},  // every time of day, 23:00 too
      {{"At", mtStart, "09"}, "abc"},
      {{"At", mtAnywhere, "30"}, "abcj"},
      {{"At", mtEnd, ":00"}, "abcdeij"},
      {{"At", mtExact, "null"}, "fg"},
      // Price within 0.0001: b holds 0.30000000000000004, i 1.49985.
      {{"Price", mtExact, "0.3"}, "ab"},
      {{"Price", mtExact, "1.5"}, "cde"},
      {{"Price", mtRange, "1.50001|1.50003"}, "cde"},
      {{"Price", mtRange, "|0"}, "h"},
      // Big beyond 32 bits: 5000000000 on a, -5000000000 on c.
      {{"Big", mtExact, "5000000000"}, "a"},
      {{"Big", mtRange, "-5000000000|1"}, "bcf"},
      // Word: case folded in every script unless the line minds case.
      {{"Word", mtExact, "äpfel"}, "ab"},
      {{"Word", mtStart, "ÄP"}, "ab"},
      {{"Word", mtAnywhere, "ривет"}, "cd"},
      {{"Word", mtEnd, "ЕТ"}, "cd"},
      {{"Word", mtExact, "école"}, "ef"},
      {{"Word", mtExact, "Ω"}, "gh"},
      {{"Word", mtRange, "a|b"}, "j"},
      {{"Word", mtExact, "Äpfel", true}, "a"},
      {{"Word", mtExact, "ω", true}, "h"},
      {{"Word", mtEnd, "果", true}, "i"},
      {{"Word", mtEnd, "苹", true}, ""},
  };
  EachWayFinds(cases);
}

// A value means what it says, whichever way the line runs: in double quotes
// it is searched without them (a text holding the OR word too); longer than
// its field it matches no stored text, exactly, at the start or anywhere;
// whole numbers past 2^53 stay whole; money is compared to the
// ten-thousandth at 16 significant digits; a boolean range takes the values
// between its bounds, false before true; a range on a memo takes every row;
// and only the null word finds an empty field, an empty value too.
class ValueMeaningTest : public FieldKindsTest {
 protected:
  void SetUp() override {
    FieldKindsTest::SetUp();
    Run("create table Drinks (Id integer primary key, Name varchar(4), Word varchar(20), Short varchar(8),"
        " Big bigint, Cash currency, Vip boolean, Note memo)");
    Run("insert into Drinks values "
        "(1, 'a', 'cola', 'O''Brien!', 9223372036854775806, 123456789012.3456, 1, 'x'), "
        "(2, 'b', '奶茶', 'O''Brien', 9223372036854775807, 123456789012.3455, 0, 'y'), "
        "(3, 'c', 'tea or milk', 'Cola!', 9007199254740993, 0.5, null, null), "
        "(4, 'd', '鸡 or 鸭', null, 9007199254740994, null, 1, 'm'), "
        "(5, 'e', 'tea', '', null, 7, 0, ''), "
        "(6, 'f', null, 'milk', 1, -0.5, 0, 'z')");
    OpenKinds("select * from Drinks order by Id");
  }
};

TEST_F(ValueMeaningTest, AValueMeansWhatItSaysEveryWay) {
  const Case cases[] = {
      // Quotes are not part of the value, alone or in a list.
      {{"Word", mtExact, "\"cola\""}, "a"},
      {{"Word", mtExact, "\"奶茶\""}, "b"},
      {{"Word", mtStart, "\"tea\""}, "ce"},
      {{"Word", mtExact, "\"tea or milk\""}, "c"},
      {{"Word", mtExact, "\"鸡 or 鸭\""}, "d"},
      {{"Word", mtAnywhere, "\"or\""}, "cd"},
      {{"Word", mtExact, "\"tea or milk\"", false, true}, "abdef"},
      {{"Word", mtExact, "cola or \"鸡 or 鸭\""}, "ad"},
      // Short holds at most 8 characters: O'Brien! on a.
      {{"Short", mtExact, "O'Brien!!!"}, ""},
      {{"Short", mtStart, "O'Brien!!!"}, ""},
      {{"Short", mtAnywhere, "O'Brien!!!"}, ""},
      {{"Short", mtExact, "O'Brien!"}, "a"},
      {{"Short", mtStart, "O'Brien"}, "ab"},
      // Big: 2^63 - 2 on a, 2^63 - 1 on b, 2^53 + 1 on c, 2^53 + 2 on d.
      {{"Big", mtExact, "9223372036854775806"}, "a"},
      {{"Big", mtExact, "9007199254740993"}, "c"},
      {{"Big", mtRange, "9007199254740994|"}, "abd"},
      {{"Big", mtRange, "|9007199254740993"}, "cf"},
      // Cash: two amounts one ten-thousandth apart, 16 digits each.
      {{"Cash", mtExact, "123456789012.3456"}, "a"},
      {{"Cash", mtExact, "123456789012.3455"}, "b"},
      {{"Cash", mtRange, "123456789012.3456|"}, "a"},
      {{"Cash", mtRange, "|123456789012.3455"}, "bcef"},
      // Vip: true on a and d, empty on c.
      {{"Vip", mtRange, "false|true"}, "abdef"},
      {{"Vip", mtRange, "true|true"}, "ad"},
      {{"Vip", mtRange, "|false"}, "bef"},
      // A memo range takes every row, the empty ones too.
      {{"Note", mtRange, "a|n"}, "abcdef"},
      // An empty value finds no empty field: Word is empty on f, Short on d
      // (e holds an empty text).
      {{"Word", mtStart, ""}, "abcde"},
      {{"Short", mtAnywhere, ""}, "abcef"},
      {{"Short", mtExact, ""}, "e"},
  };
  EachWayFinds(cases);
}

// A value its field cannot hold is refused with a box by every way, before
// anything is applied: the rows stay as they were.
TEST_F(FieldKindsTest, AValueItsFieldCannotHoldIsRefusedEveryWay) {
  const struct {
    Line line;
    const char* told;
  } cases[] = {
      {{"Id", mtExact, "5000000000"}, "“5000000000”超出了这个字段能保存的整数范围"},
      {{"Id", mtRange, "1.5|"}, "“1.5”不是有效的整数"},
      {{"Id", mtRange, "|5000000000"}, "“5000000000”超出了这个字段能保存的整数范围"},
      {{"Big", mtExact, "99999999999999999999"}, "“99999999999999999999”不是有效的整数"},
      {{"Price", mtExact, "abc"}, "“abc”不是有效的数字"},
      {{"Vip", mtExact, "maybe"}, "“maybe”不是有效的是/否值"},
      {{"Vip", mtStart, "maybe"}, "“maybe”不是有效的是/否值"},
  };
  for (const auto& c : cases)
    for (FilterType type : kFilterTypes) {
      const Line& l = c.line;
      SCOPED_TRACE(String(FilterTypeName(type)) + ": " + l.Field + " '" + l.Value + "'");
      std::vector<String> boxes;
      EXPECT_EQ(Apply(l, type, boxes), "abcdefghij");
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].find(c.told), 0u) << boxes[0];
    }
}

// A line a way cannot run is refused before anything is applied, never
// run as another line: without LIKE the Filter text cannot match anywhere
// or at the end, and the statement cannot give a number with decimals the
// text the record matcher compares. With both filter types the record
// matcher runs the line alone.
TEST_F(FilterTest, ALineAWayCannotRunIsRefusedBeforeItIsApplied) {
  struct Case {
    FilterType Type;
    const char* Field;
    unsigned char Match;
    const char* Value;
    bool Refused;
    const char* Names;  // the rows then shown
  } cases[] = {
      {FilterText, "Note", mtAnywhere, "off", true, "张三,王五,Smith,Jones,王小明,Adams,"},
      {FilterText, "Name", mtEnd, "th", true, "张三,王五,Smith,Jones,王小明,Adams,"},
      {Both, "Note", mtAnywhere, "off", false, "Smith,"},
      {FilterText, "Name", mtStart, "sm", false, "Smith,"},
      {FilterText, "Id", mtStart, "1", false, "张三,"},  // the digits shown, without LIKE too
      {Statement, "Balance", mtStart, "1", true, "张三,王五,Smith,Jones,王小明,Adams,"},
      {Matcher, "Balance", mtStart, "1", false, "张三,Smith,Adams,"},
      // Last: the rewritten statement stays with the query.
      {Statement, "Id", mtStart, "1", false, "张三,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(FilterTypeName(c.Type)) + ": " + c.Field + " " + c.Value);
    Unfiltered(Query);
    Dialog->FieldInfo().clear();
    Add(c.Field, c.Match, c.Value);
    const std::vector<String> boxes = AnsweringBoxes([&] { ApplyAs(Dialog, c.Type); });
    if (c.Refused) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].find("的查询条件无法用"), String::npos) << boxes[0];
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    String got;
    for (const String& n : Names()) got += n + ",";
    EXPECT_EQ(got, c.Names);
  }
  // A memo, which the Filter text does not read: refused there alone, left
  // to the record matcher with both.
  Run("create table Notes (Id integer primary key, Body memo)");
  Run("insert into Notes values (1, 'ab'), (2, 'cd')");
  TListedQuery* notes = Open("select * from Notes order by Id");
  auto* source = new TDataSource(Owner.get());
  source->SetDataSet(notes);
  auto* dialog = new TwwFilterDialog(Owner.get());
  dialog->SetDataSource(source);
  TwwFieldInfo line;
  line.FieldName = "Body";
  line.FilterValue = "a";
  for (FilterType type : {FilterText, Both}) {
    SCOPED_TRACE(FilterTypeName(type));
    Unfiltered(notes);
    dialog->FieldInfo() = {line};
    const std::vector<String> boxes = AnsweringBoxes([&] { ApplyAs(dialog, type); });
    EXPECT_EQ(boxes.size(), type == FilterText ? 1u : 0u);
    int count = 0;
    for (notes->First(); !notes->Eof(); notes->Next()) ++count;
    EXPECT_EQ(count, type == FilterText ? 2 : 1);
  }
}

TEST_F(FilterTest, RecordMatcherFiltersLocally) {
  struct Case {
    const char* field;
    unsigned char match;
    const char* value;
    const char* min;
    const char* max;
    bool nonMatching;
    const char* names;
  } cases[] = {
      {"Name", mtStart, "王", "", "", false, "王五,王小明,"},
      {"Name", mtStart, "sm or ad", "", "", false, "Smith,Adams,"},
      {"Id", mtExact, "3", "", "", true, "张三,王五,Jones,王小明,Adams,"},
      {"Note", mtExact, "x or null", "", "", false, "王五,王小明,"},
      // Texts in the order of their characters, as the database orders
      // them: 张 (U+5F20) comes before 王 (U+738B).
      {"Name", mtRange, "", "", "王", false, "张三,王五,Smith,Jones,王小明,Adams,"},
      {"Balance", mtRange, "", "1.5", "1.5", false, "Smith,"},
      {"Note", mtEnd, "off", "", "", false, "Smith,"},
  };
  for (const auto& c : cases) {
    Dialog->FieldInfo().clear();
    TwwFieldInfo& f = Add(c.field, c.match, c.value);
    f.MinValue = c.min;
    f.MaxValue = c.max;
    f.NonMatching = c.nonMatching;
    Dialog->ApplyLocalFilter();
    String got;
    for (const String& n : Names()) got += n + ",";
    EXPECT_EQ(got, c.names) << c.field << " " << c.value;
  }
  // No criteria switches the filter off.
  Dialog->FieldInfo().clear();
  Dialog->ApplyLocalFilter();
  EXPECT_FALSE(Query->Filtered());
  EXPECT_EQ(Names().size(), 6u);
}

}  // namespace

namespace {

// What a person does in the filter window: picks a field, types a value and
// presses OK; a value that does not fit the field keeps the window open.
struct FilterPerson : TObject {
  String Field, Value, Png;
  bool StillOpenAfterOK = false;
  bool AskOnly = false;
  int MatchButton = -1;  // the match type clicked (0 exact, 1 start, 2 anywhere), none when < 0
  std::vector<String> Listed;  // the fields the window offered
  // The entry shown exactly as Field (not one equal but for case).
  int EntryOf(TwwFilterDlg* Form) const {
    for (int i = 0; i < Form->FieldsListBox->Items()->Count(); ++i)
      if (Form->FieldsListBox->Items()->Strings(i) == Field) return i;
    return -1;
  }
  void Act(TwwFilterDlg* Form) {
    for (int i = 0; i < Form->FieldsListBox->Items()->Count(); ++i) Listed.push_back(Form->FieldsListBox->Items()->Strings(i));
    if (EntryOf(Form) < 0) {
      // The window opens on the searched fields when criteria exist.
      Form->FieldTabSet->SetTabIndex(0);
      Form->FieldTabSetChange(Form);
    }
    int at = EntryOf(Form);
    Form->FieldsListBox->SetItemIndex(at);
    Form->FieldsListBoxClick(Form);
    // A number field opens on the range page; the value is typed by value.
    Form->SelectNotebook->SetActivePage(Form->TabSheet1);
    if (MatchButton >= 0) {
      Application->ProcessMessages();
      TRadioButton* button = Form->MatchTypeGroup->Buttons(MatchButton);
      POINT at{6, button->Height() / 2};
      ClientToScreen(button->Handle(), &at);
      SimulateClick(at.x, at.y);
      Application->ProcessMessages();
    }
    Form->FilterValueEdit->SetFocus();
    Application->ProcessMessages();
    SimulateText(Value);
    Application->ProcessMessages();
    if (!Png.empty()) SaveScreenPng(Png);
    if (AskOnly) {
      // OK as the window asks it: the criterion must save before it closes;
      // the window stays and Escape then cancels it.
      Form->SetModalResult(mrOk);
      StillOpenAfterOK = !Form->CloseQuery();
      Form->SetModalResult(mrNone);
      SimulateKey(VK_ESCAPE);
      return;
    }
    POINT ok{Form->OKBtn->Width() / 2, Form->OKBtn->Height() / 2};
    ClientToScreen(Form->OKBtn->Handle(), &ok);
    SimulateClick(ok.x, ok.y);
  }
};

TEST_F(FilterTest, WindowPicksAFieldAndFilters) {
  Query->FieldByName("Name")->SetDisplayLabel("姓名");
  FilterPerson p;
  p.Field = "姓名";
  p.Value = "王";
  p.Png = String(QUILLA_TEST_TMP) + "/filter_dialog.png";
  Dialog->OnShown = TwwOnInitFilterDlgEvent(&p, &FilterPerson::Act);
  EXPECT_TRUE(Dialog->Execute());
  EXPECT_FALSE(p.StillOpenAfterOK);
  ASSERT_EQ(Dialog->FieldInfo().size(), 1u);
  EXPECT_EQ(Dialog->FieldInfo()[0].FieldName, "Name");
  EXPECT_EQ(Names(), (std::vector<String>{"王五", "王小明"}));
  // A letter for a number keeps the window open; Escape then cancels.
  FilterPerson q;
  q.Field = "Id";
  q.Value = "1x";
  q.AskOnly = true;
  Dialog->OnShown = TwwOnInitFilterDlgEvent(&q, &FilterPerson::Act);
  EXPECT_FALSE(Dialog->Execute());
  EXPECT_TRUE(q.StillOpenAfterOK);
  EXPECT_EQ(Names(), (std::vector<String>{"王五", "王小明"}));
}

// Two fields with one title are two entries of the window, each named by
// its field, and the value chosen for one filters on that field. Two titles
// equal but for case are two titles: each is an entry as it is, and each
// filters on its own field (only Smith's note holds "off", only Jones's name
// "Jones").
TEST_F(FilterTest, TwoFieldsWithOneTitleAreTwoEntries) {
  struct Case {
    const char* NameTitle;
    const char* NoteTitle;
    const char* Chosen;
    const char* Value;
    const char* Field;  // filtered on
    std::vector<String> Found;
    std::vector<String> Entries;  // of the two fields
  };
  const Case cases[] = {
      {"姓名", "姓名", "姓名（Note）", "off", "Note", {"Smith"}, {"姓名（Name）", "姓名（Note）"}},
      {"姓名", "姓名", "姓名（Name）", "Jones", "Name", {"Jones"}, {"姓名（Name）", "姓名（Note）"}},
      {"Title", "TITLE", "TITLE", "off", "Note", {"Smith"}, {"TITLE", "Title"}},
      {"Title", "TITLE", "Title", "Jones", "Name", {"Jones"}, {"TITLE", "Title"}},
      {"TITLE", "Title", "TITLE", "Jones", "Name", {"Jones"}, {"TITLE", "Title"}},
      {"TITLE", "Title", "Title", "off", "Note", {"Smith"}, {"TITLE", "Title"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.NameTitle) + " / " + c.NoteTitle + ": " + c.Chosen);
    Unfiltered(Query);
    Dialog->FieldInfo().clear();
    Query->FieldByName("Name")->SetDisplayLabel(c.NameTitle);
    Query->FieldByName("Note")->SetDisplayLabel(c.NoteTitle);
    FilterPerson p;
    p.Field = c.Chosen;
    p.Value = c.Value;
    p.MatchButton = 2;
    Dialog->OnShown = TwwOnInitFilterDlgEvent(&p, &FilterPerson::Act);
    EXPECT_TRUE(Dialog->Execute());
    for (const String& entry : c.Entries) EXPECT_EQ(std::count(p.Listed.begin(), p.Listed.end(), entry), 1) << entry;
    EXPECT_EQ(std::count(p.Listed.begin(), p.Listed.end(), "姓名"), 0);
    ASSERT_EQ(Dialog->FieldInfo().size(), 1u);
    EXPECT_EQ(Dialog->FieldInfo()[0].FieldName, c.Field);
    EXPECT_EQ(Names(), c.Found);
  }
}

// Start and anywhere on money, chosen and typed in the window, compare the
// text the grid and the locate dialog show ("5.00"), not the stored number.
TEST_F(FilterTest, MoneyAtTheStartOrAnywhereIsMatchedAsShown) {
  const String savedMoney = FieldDisplayDefaults().MoneyFormat;
  FieldDisplayDefaults().MoneyFormat = "0.00";
  Run("create table Till (Id integer primary key, Name varchar(4), Cash currency)");
  // Shown: 5.00, 5.05, 15.00, 0.50, 50.00, 5.50, (empty), 105.00.
  Run("insert into Till values (1, 'a', 5), (2, 'b', 5.05), (3, 'c', 15), (4, 'd', 0.5), (5, 'e', 50), (6, 'f', 5.5),"
      " (7, 'g', null), (8, 'h', 105)");
  TListedQuery* till = Open("select * from Till order by Id");
  auto* source = new TDataSource(Owner.get());
  source->SetDataSet(till);
  auto* dialog = new TwwFilterDialog(Owner.get());
  dialog->SetDataSource(source);
  dialog->SetFilterMethod(fdByFilter);
  const struct {
    int Match;  // 1 start, 2 anywhere
    const char* Typed;
    const char* Names;
  } cases[] = {
      {1, "5.0", "ab"}, {1, "5.00", "a"}, {1, "5", "abef"}, {2, "5.00", "ach"}, {2, ".50", "df"}, {2, "0.5", "d"},
  };
  // The record matcher runs such lines (the statement and the Filter text
  // take a number field by value alone).
  dialog->FilterPropertyOptions()->DatasetFilterType = fdUseOnFilter;
  for (const auto& c : cases) {
    SCOPED_TRACE(String(c.Match == 1 ? "start " : "anywhere ") + c.Typed);
    Unfiltered(till);
    dialog->FieldInfo().clear();
    FilterPerson p;
    p.Field = "Cash";
    p.Value = c.Typed;
    p.MatchButton = c.Match;
    dialog->OnShown = TwwOnInitFilterDlgEvent(&p, &FilterPerson::Act);
    std::vector<String> boxes = AnsweringBoxes([&] { EXPECT_TRUE(dialog->Execute()); });
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? String() : boxes[0]);
    ASSERT_EQ(dialog->FieldInfo().size(), 1u);
    EXPECT_EQ(dialog->FieldInfo()[0].MatchType, c.Match == 1 ? mtStart : mtAnywhere);
    String got;
    for (till->First(); !till->Eof(); till->Next()) got += till->FieldByName("Name")->AsString();
    EXPECT_EQ(got, c.Names);
  }
  FieldDisplayDefaults().MoneyFormat = savedMoney;
}

}  // namespace

namespace {

struct ViewReader : TObject {
  std::vector<String> Cells;
  String Png;
  void Read(TForm* Form) {
    auto* view = static_cast<TwwFilterDialogView*>(Form);
    for (int r = 0; r < view->StringGrid1->RowCount(); ++r)
      for (int c = 0; c < 3; ++c) Cells.push_back(view->StringGrid1->Cells(c, r));
    if (!Png.empty()) SaveScreenPng(Png);
    SimulateKey(VK_RETURN);
  }
};

TEST_F(FilterTest, SummaryViewListsTheCriteria) {
  TwwFieldInfo& a = Add("Name", mtStart, "王 or 李");
  a.DisplayName = "姓名";
  a.NonMatching = true;
  TwwFieldInfo& b = Add("Balance", mtRange, "");
  b.MinValue = "1";
  b.MaxValue = "5";
  Add("Note", mtExact, "加辣");
  ViewReader reader;
  reader.Png = String(QUILLA_TEST_TMP) + "/filter_summary.png";
  Dialog->OnViewShown = TwwFormShownEvent(&reader, &ViewReader::Read);
  Dialog->ShowSummary(Dialog->FieldInfo());
  std::vector<String> expected = {"Field", "Search Type", "Value",
                                  "姓名", "Partial Match at Beginning", "NOT (王 or 李)",
                                  "Balance", "By Range", ">=1, <=5",
                                  "Note", "Exact Match", "加辣"};
  EXPECT_EQ(reader.Cells, expected);
}

}  // namespace

namespace {

struct SearchedListPerson : TObject {
  int Before = 0, After = 0;
  String Remaining;
  void Act(TwwFilterDlg* Form) {
    Before = Form->FieldsListBox->Items()->Count();
    Form->FieldsListBox->SetFocus();
    Form->FieldsListBox->SetItemIndex(0);
    Application->ProcessMessages();
    SimulateKey(VK_DELETE);
    Application->ProcessMessages();
    After = Form->FieldsListBox->Items()->Count();
    if (After > 0) Remaining = Form->FieldsListBox->Items()->Strings(0);
    SimulateKey(VK_ESCAPE);
  }
};

TEST_F(FilterTest, DeleteInTheSearchedListRemovesACriterion) {
  Add("Name", mtStart, "王");
  Add("Note", mtExact, "x");
  SearchedListPerson p;
  Dialog->OnShown = TwwOnInitFilterDlgEvent(&p, &SearchedListPerson::Act);
  EXPECT_FALSE(Dialog->Execute());  // cancelled: the component keeps its criteria
  EXPECT_EQ(p.Before, 2);
  EXPECT_EQ(p.After, 1);
  EXPECT_EQ(p.Remaining, "Note");
  EXPECT_EQ(Dialog->FieldInfo().size(), 2u);
}

}  // namespace

namespace {

struct DateFieldPerson : TObject {
  bool Pickers = false, Edits = false;
  void Act(TwwFilterDlg* Form) {
    Form->FieldsListBox->SetItemIndex(Form->FieldsListBox->Items()->IndexOf("Day"));
    Form->FieldsListBoxClick(Form);
    Pickers = Form->MinDateEdit->Visible() && Form->MaxDateEdit->Visible();
    Edits = Form->MinValueEdit->Visible();
    Form->SetModalResult(mrCancel);
  }
};

TEST_F(FilterTest, DateFieldsTakeTheirBoundsFromDatePickers) {
  Run("create table Visits (Id integer primary key, Day datetime)");
  TListedQuery* visits = Open("select * from Visits");
  auto* source = new TDataSource(Owner.get());
  source->SetDataSet(visits);
  auto* dialog = new TwwFilterDialog(Owner.get());
  dialog->SetDataSource(source);
  DateFieldPerson p;
  dialog->OnShown = TwwOnInitFilterDlgEvent(&p, &DateFieldPerson::Act);
  dialog->Execute();
  EXPECT_TRUE(p.Pickers);
  EXPECT_FALSE(p.Edits);
  dialog->Options.Include(fdDisableDateTimePicker);
  dialog->Execute();
  EXPECT_FALSE(p.Pickers);
  EXPECT_TRUE(p.Edits);
}

}  // namespace

namespace {

struct NoteValues : TObject {
  void Select(TObject*, String FieldName, String& /*PictureMask*/, TStrings* ComboList) {
    if (FieldName == "Note") ComboList->SetText("加辣\nx_y\n");
  }
};

struct ComboPerson : TObject {
  bool ComboShown = false;
  String Completed;
  void Act(TwwFilterDlg* Form) {
    if (Form->FieldsListBox->Items()->IndexOf("Note") < 0) {
      Form->FieldTabSet->SetTabIndex(0);
      Form->FieldTabSetChange(Form);
    }
    Form->FieldsListBox->SetItemIndex(Form->FieldsListBox->Items()->IndexOf("Note"));
    Form->FieldsListBoxClick(Form);
    ComboShown = Form->FilterValueCombo->Visible() && !Form->FilterValueEdit->Visible();
    Form->FilterValueCombo->SetFocus();
    Application->ProcessMessages();
    SimulateText("加");
    Application->ProcessMessages();
    Completed = Form->FilterValueCombo->Text();
    POINT ok{Form->OKBtn->Width() / 2, Form->OKBtn->Height() / 2};
    ClientToScreen(Form->OKBtn->Handle(), &ok);
    SimulateClick(ok.x, ok.y);
  }
};

TEST_F(FilterTest, OfferedValuesAreChosenInTheCombo) {
  NoteValues values;
  Dialog->OnSelectField = TwwOnSelectFilterField(&values, &NoteValues::Select);
  ComboPerson p;
  Dialog->OnShown = TwwOnInitFilterDlgEvent(&p, &ComboPerson::Act);
  EXPECT_TRUE(Dialog->Execute());
  EXPECT_TRUE(p.ComboShown);
  EXPECT_EQ(p.Completed, "加辣");
  EXPECT_EQ(Names(), (std::vector<String>{"张三"}));
}

}  // namespace

namespace {

struct EditorPerson : TObject {
  String CellAfter;
  bool ReadOnly = false;
  void Act(TForm* Form) {
    auto* view = static_cast<TwwFilterDialogView*>(Form);
    TRect cell = view->StringGrid1->CellRect(2, 1);
    SimulateClick(view->StringGrid1->Handle(), cell.left + 5, cell.top + 5);
    Application->ProcessMessages();
    SimulateText("x");
    SimulateKey(VK_DELETE);
    Application->ProcessMessages();
    ReadOnly = view->StringGrid1->InplaceEditor() && view->StringGrid1->InplaceEditor()->ReadOnly();
    CellAfter = view->StringGrid1->Cells(2, 1);
    Form->SetModalResult(mrOk);
  }
};

TEST_F(FilterTest, SummaryTextsCanBeSelectedButNotChanged) {
  Add("Note", mtExact, "加辣");
  EditorPerson p;
  Dialog->OnViewShown = TwwFormShownEvent(&p, &EditorPerson::Act);
  Dialog->ShowSummary(Dialog->FieldInfo());
  EXPECT_TRUE(p.ReadOnly);
  EXPECT_EQ(p.CellAfter, "加辣");
}

TEST_F(FilterTest, FieldsComeFromTheTablesOfTheStatement) {
  struct Case {
    const char* sql;
    const char* tables;
  } cases[] = {
      {"select * from Members", "Members=Members|"},
      {"SELECT m.Name FROM \"Members\" m, 'Visits' v WHERE m.Id = v.MemberId", "Members=m|Visits=v|"},
      {"select *\nfrom Members , Visits\norder by Name", "Members=Members|Visits=Visits|"},
      {"select * from Members where Id > 1", "Members=Members|"},
      {"select * from Members as m join Visits v on m.Id = v.MemberId", "Members=m|"},
      {"select * from [Order Lines] l, Members", "[Order Lines]=l|Members=Members|"},
  };
  for (const auto& c : cases) {
    TStringList sql;
    sql.SetText(c.sql);
    String got;
    for (const auto& [table, alias] : Dialog->SQLTableList(&sql)) got += table + "=" + alias + "|";
    EXPECT_EQ(got, c.tables) << c.sql;
  }
  // Given tables win over the statement's.
  auto* item = static_cast<TwwSQLTablesCollectionItem*>(Dialog->SQLTables()->Add());
  item->TableName = "Visits";
  EXPECT_EQ(item->DisplayName(), "0 - Visits");
  TStringList sql;
  sql.SetText("select * from Members");
  EXPECT_EQ(Dialog->SQLTableList(&sql).size(), 1u);
  EXPECT_EQ(Dialog->SQLTableList(&sql)[0].first, "Visits");
  Dialog->SQLTables()->Clear();

  // Each table is read through a temporary dataset; a column name seen in
  // an earlier table is not offered again.
  Run("create table Visits (VisitId integer primary key, MemberId integer, Name varchar(20), Spent float)");
  Dialog->SetFilterMethod(fdByQueryModify);
  Query->SQL()->SetText("select * from Members m, Visits v where m.Id = v.MemberId");
  struct TempWatcher : TObject {
    int Calls = 0;
    void Init(TObject*, TDataSet* Orig, TDataSet* Temp) {
      ++Calls;
      EXPECT_NE(Orig, Temp);
    }
  } watcher;
  Dialog->OnInitTempDataSet = TwwOnInitTempDataSetEvent(&watcher, &TempWatcher::Init);
  Dialog->FetchFields();
  EXPECT_EQ(watcher.Calls, 2);
  String got;
  for (const TwwDBFieldInfo& f : Dialog->AllFields()) got += f.FieldName + "@" + f.TableAlias + "|";
  EXPECT_EQ(got, "Id@m|Name@m|Balance@m|Note@m|Vip@m|VisitId@v|MemberId@v|Spent@v|");
  ASSERT_NE(Dialog->FindFieldInfo("Spent"), nullptr);
  EXPECT_EQ(Dialog->FindFieldInfo("Spent")->DataType, ftFloat);
  Add("Spent", mtRange, "").MinValue = "2";
  EXPECT_EQ(Joined(Dialog->BuildSQLConditions()), "   v.Spent >= 1.9999|");
}

struct SqlWatcher : TObject {
  String Seen;
  bool Fail = false;
  void Execute(TwwFilterDlg*, TDataSet* Query) {
    Seen = static_cast<TQuery*>(Query)->SQL()->Text();
    if (Fail) throw EDatabaseError("refused");
  }
};

TEST_F(FilterTest, RewrittenQueryIsShownBeforeItRunsAndReopensAfterAFailure) {
  auto* q = new TQuery(Owner.get());
  q->SetDatabaseName(Path);
  q->SQL()->SetText("select * from Members order by Id");
  q->Open();
  Source->SetDataSet(q);
  Dialog->SetFilterMethod(fdByQueryModify);
  ASSERT_EQ(Dialog->FilterMethod(), fdByQueryModify);
  SqlWatcher w;
  Dialog->OnExecuteSQL = TwwOnExecuteSQLEvent(&w, &SqlWatcher::Execute);
  Add("Name", mtStart, "王");
  Dialog->ApplySQLFilter();
  EXPECT_NE(w.Seen.find("Upper(Members.Name) like '王%'"), String::npos) << w.Seen;
  EXPECT_EQ(q->RecordCount(), 2);
  // A statement that cannot run: the warning, then the saved statement runs again.
  w.Fail = true;
  Boxes = 0;
  Answered([&] { EXPECT_THROW(Dialog->ApplySQLFilter(), EDatabaseError); });
  EXPECT_EQ(Boxes, 1);
  EXPECT_TRUE(q->Active());
  EXPECT_EQ(q->RecordCount(), 6);
  EXPECT_EQ(q->SQL()->Text(), "select * from Members order by Id\n");
}

TEST_F(FilterTest, GridTableIsNarrowedByItsIndexBeforeMatching) {
  Run("create index MembersName on Members (Name)");
  auto* table = new TwwTable(Owner.get());
  table->SetConnection(Conn);
  table->SetTableName("Members");
  table->Open();
  Source->SetDataSet(table);
  auto names = [&] {
    String out;
    for (table->First(); !table->Eof(); table->Next()) out += table->FieldByName("Name")->AsString() + ",";
    return out;
  };
  struct Case {
    TwwFilterOptimization how;
    unsigned char match;
    const char* value;
    const char* min;
    const char* max;
    bool ranged;
    const char* names;
  } cases[] = {
      {fdUseAllIndexes, mtStart, "王", "", "", true, "王五,王小明,"},
      {fdUseAllIndexes, mtExact, "smith", "", "", true, "Smith,"},
      // The end takes in Chinese text that begins with it; the matcher keeps
      // the index's order of characters (张, U+5F20, lies between S and 王).
      {fdUseAllIndexes, mtRange, "", "S", "王", true, "Smith,张三,王五,王小明,"},
      {fdUseAllIndexes, mtAnywhere, "a", "", "", false, "Adams,"},
      {fdNone, mtStart, "王", "", "", false, "王五,王小明,"},
  };
  for (const auto& c : cases) {
    Dialog->FilterOptimization = c.how;
    Dialog->FieldInfo().clear();
    TwwFieldInfo& f = Add("Name", c.match, c.value);
    f.MinValue = c.min;
    f.MaxValue = c.max;
    Dialog->ApplyLocalFilter();
    EXPECT_EQ(Dialog->TableRangeSet(), c.ranged) << c.value << c.min;
    EXPECT_EQ(names(), c.names) << c.value << c.min;
  }
  // With the active index: only a criterion on its first field narrows.
  Dialog->FilterOptimization = fdUseActiveIndex;
  table->SetIndexFieldNames("Id");
  Dialog->FieldInfo().clear();
  Add("Name", mtStart, "王");
  Add("Id", mtRange, "").MinValue = "5";
  Dialog->ApplyLocalFilter();
  EXPECT_TRUE(Dialog->TableRangeSet());
  EXPECT_EQ(names(), "王小明,");
  // Clearing the criteria takes the range away with them.
  Dialog->ClearCriteria();
  EXPECT_FALSE(Dialog->TableRangeSet());
  EXPECT_EQ(table->RecordCount(), 6);
}

// A memo declared rich text is matched against its plain text (from the
// first record on); any memo only as far as the dialog's memo buffer holds.
TEST_F(FilterTest, RichTextMemosMatchTheirPlainText) {
  Run("create table Notes (Id integer primary key, Body memo)");
  Run("insert into Notes values (1, '{\\rtf1\\ansi hello \\b world\\b0\\par}'), (2, 'hello world'),"
      " (3, 'abcdefghij')");
  auto* table = new TwwTable(Owner.get());
  table->SetConnection(Conn);
  table->SetTableName("Notes");
  table->ControlType()->Add("Body;RichEdit");
  table->Open();
  Source->SetDataSet(table);
  auto ids = [&] {
    String out;
    for (table->First(); !table->Eof(); table->Next()) out += table->FieldByName("Id")->AsString() + ",";
    return out;
  };
  struct Case {
    unsigned char match;
    const char* value;
    int memoSize;
    const char* ids;
  } cases[] = {
      {mtAnywhere, "hello world", 65536, "1,2,"},
      {mtExact, "HELLO WORLD", 65536, "1,2,"},
      {mtAnywhere, "\\b", 65536, ""},       // no trace of the markup
      {mtExact, "abcde", 6, "3,"},           // the buffer holds five bytes and the zero
      {mtExact, "abcdefghij", 6, ""},
  };
  for (const auto& c : cases) {
    GlobalIntl->FilterMemoSize = c.memoSize;
    Dialog->FieldInfo().clear();
    Add("Body", c.match, c.value);
    Dialog->ApplyLocalFilter();
    EXPECT_EQ(ids(), c.ids) << c.value;
  }
  GlobalIntl->FilterMemoSize = 65536;
}

}  // namespace
