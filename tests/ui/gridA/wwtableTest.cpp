// The family's table, query, QBE and stored procedure over a scratch
// database: index choice by fields, ranges and key lookups, the filter
// language through the table, queries with parameters, QBE texts with
// parameters, lookup fields and mask checks.
#include <gtest/gtest.h>

#include "GridATestSupport.h"
#include "classes/TypInfo.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "wwdblook.h"
#include "wwfltdlg.h"
#include "wwqbe.h"
#include "wwquery.h"
#include "wwtable.h"

namespace {

// Runs f with message boxes answered (OK); their texts are kept.
std::vector<String> Boxes;
template <class F>
auto Answered(F f) {
  decltype(f()) result{};
  auto texts = AnsweringBoxes([&] { result = f(); });
  Boxes.insert(Boxes.end(), texts.begin(), texts.end());
  return result;
}
void Answered(const std::function<void()>& f) {
  auto texts = AnsweringBoxes(f);
  Boxes.insert(Boxes.end(), texts.begin(), texts.end());
}

class TableTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Boxes.clear();
    Run("CREATE TABLE Dish (ID integer, Name varchar(20) COLLATE NOCASE, KindNo integer, Kind varchar(10),"
        " Price float, Note varchar(40))");
    Run("CREATE INDEX NameId ON Dish (Name, ID)");
    Run("CREATE INDEX NameCs ON Dish (Name COLLATE BINARY)");
    Run("CREATE INDEX KindNoIdx ON Dish (KindNo, Name)");
    const char* rows[] = {"(1, 'Cola', 1, 'drink', 5.5, 'cold')", "(2, 'Fries', 2, 'side', 8, null)",
                          "(3, 'Tea', 1, 'drink', 4, 'O''Brien')", "(4, '鸡腿', 3, 'main', 12, '加辣')",
                          "(5, 'Burger', 3, 'main', 15, 'x_y')"};
    for (const char* r : rows) Run(String("INSERT INTO Dish VALUES ") + r);
    Run("CREATE TABLE Kinds (KindNo integer primary key, Title varchar(20))");
    Run("CREATE UNIQUE INDEX KindIdx ON Kinds (KindNo)");
    Run("INSERT INTO Kinds VALUES (1, '饮料'), (2, '小食'), (3, '主食')");
    Run("CREATE VIEW Drinks AS SELECT * FROM Dish WHERE Kind = 'drink'");
    Open("select 1");  // the connection
  }
  TwwTable* Table(const String& Name = "Dish") {
    auto* t = new TwwTable(Owner.get());
    t->SetName("Dishes");
    t->SetConnection(Conn);
    t->SetTableName(Name);
    return t;
  }
  // Sets each text as the table's one filter line (a refusal's box is
  // answered) and compares the rows left on the open table.
  static void ExpectRowsOfLines(TwwTable* T, const std::vector<std::pair<const char*, const char*>>& Cases) {
    TStringList lines;
    for (const auto& [text, rows] : Cases) {
      lines.Clear();
      lines.Add(text);
      Answered(std::function<void()>([&] { T->SetwwFilter(&lines); }));
      EXPECT_EQ(Names(T), rows) << text;
    }
  }
  static String Names(TDataSet* D) {
    String r;
    for (D->First(); !D->Eof(); D->Next()) r += (r.empty() ? "" : ",") + D->FieldByName("Name")->AsString();
    return r;
  }
};

TEST_F(TableTest, IndexesAreFoundByTheirFields) {
  TwwTable* t = Table();
  t->Open();
  struct TCase {
    const char* Fields;
    int Kind;  // 0 FindIndexForField, 1 FindIndexForFields case-insensitive, 2 case-sensitive
    const char* Index;
  } cases[] = {
      {"Name", 0, "NameCs"},        // an exact match before a prefix
      {"ID", 0, "?"},               // not a leading field of any index
      {"Name", 1, "NameId"},        // case-insensitive: through the prefix
      {"Name", 2, "NameCs"},
      {"Kind", 0, "?"},             // KindNo merely begins with it
      {"KindNo", 0, "KindNoIdx"},   // a whole-field prefix
      {"kindno;name", 0, "KindNoIdx"},
  };
  for (const TCase& c : cases) {
    String name;
    const bool found = c.Kind == 0 ? t->FindIndexForField(c.Fields, name)
                                   : t->FindIndexForFields(c.Fields, c.Kind == 2, name);
    EXPECT_EQ(name, c.Index) << c.Fields << " " << c.Kind;
    EXPECT_EQ(found, String(c.Index) != "?") << c.Fields;
  }
  EXPECT_TRUE(t->SetIndexForField("Name"));
  EXPECT_EQ(t->IndexName(), "NameCs");
  EXPECT_EQ(t->FirstIndexFieldName(), "Name");
  EXPECT_EQ(Names(t), "Burger,Cola,Fries,Tea,鸡腿");
  TStringList selected;
  selected.Add("KindNo\t10\tKind");
  EXPECT_TRUE(t->SetIndexForSelected(&selected));
  EXPECT_EQ(t->IndexName(), "KindNoIdx");
  EXPECT_FALSE(t->SetIndexForField("Note"));
  EXPECT_EQ(t->IndexName(), "KindNoIdx");
  EXPECT_EQ(IndexFieldsOf(t, "KindNoIdx"), "KindNo;Name");
  EXPECT_EQ(IndexFieldsOf(t, "Nothing"), "");
}

// On a detail table the index is chosen for the master's fields followed by
// the field asked for.
TEST_F(TableTest, DetailTableIndexFollowsItsMasterFields) {
  Run("CREATE INDEX KindPrice ON Dish (KindNo, Price)");
  auto* kinds = Open("select * from Kinds order by KindNo");
  auto* source = new TDataSource(Owner.get());
  source->SetDataSet(kinds);
  TwwTable* t = Table();
  t->SetIndexName("KindNoIdx");
  t->SetMasterSource(source);
  t->SetMasterFields("KindNo");
  t->Open();
  EXPECT_EQ(Names(t), "Cola,Tea");
  EXPECT_TRUE(t->SetIndexForField("Price"));
  EXPECT_EQ(t->IndexName(), "KindPrice");
  EXPECT_EQ(Names(t), "Tea,Cola");  // still the master's records, by price
  EXPECT_FALSE(t->SetIndexForField("Note"));
  EXPECT_TRUE(t->SetIndexForField("Name"));
  EXPECT_EQ(t->IndexName(), "KindNoIdx");
  kinds->Next();
  EXPECT_EQ(Names(t), "Fries");
}

TEST_F(TableTest, RangesAndKeyLookups) {
  TwwTable* t = Table();
  t->SetIndexName("KindNoIdx");
  t->Open();
  t->ApplyRangeFrom({Variant(2)});
  EXPECT_EQ(Names(t), "Fries,Burger,鸡腿");
  t->ClearRange();
  EXPECT_EQ(t->RecordCount(), 5);

  // Key lookups: the record is reached, or the table stays where it is.
  struct TCase {
    std::vector<Variant> Values;
    bool Found;
    const char* At;
  } cases[] = {
      {{Variant(1), Variant("tea")}, true, "Tea"},  // the index compares text without case
      {{Variant(3)}, true, "Burger"},
      {{Variant(3), Variant("鸡腿")}, true, "鸡腿"},
      {{Variant(9)}, false, "鸡腿"},
      {{Variant("x")}, false, "鸡腿"},  // no value of the key field
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TableFindKey(t, c.Values), c.Found) << c.At;
    EXPECT_EQ(t->FieldByName("Name")->AsString(), c.At);
  }
  // More values than the index has fields: a warning, and no move.
  t->SetIndexName("NameCs");
  t->First();
  EXPECT_FALSE(Answered([&] { return TableFindKey(t, {Variant("Tea"), Variant(3)}); }));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], "表 Dishes：FindKey 给出的查找值比索引 NameCs 的字段多");
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Burger");

  // A range from another dataset's fields of the index's names.
  t->SetIndexName("KindNoIdx");
  TListedQuery* from = Open("select 3 as KindNo, 'C' as Name");
  ApplyRangeFromDataSet(t, from);
  EXPECT_EQ(Names(t), "鸡腿");
  t->ClearRange();

  // Typing into an indexed table narrows it with NarrowSearch, else moves.
  t->SetIndexName("NameCs");
  EXPECT_TRUE(t->IncrementalFind("Fr", 0));
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "Fries");
  t->NarrowSearch = true;
  EXPECT_TRUE(t->IncrementalFind("C", 0));
  EXPECT_EQ(Names(t), "Cola");
  EXPECT_EQ(t->InFindRecordCount, 0);
}

TEST_F(TableTest, FilterLinesThroughTheTable) {
  TwwTable* t = Table();
  TStringList lines;
  lines.Add("Price > 4  ");
  lines.Add("");
  lines.Add("Kind = \"drink\" OR Kind = \"main\"\t");
  lines.Add("Name <> \"O'Brien\"");
  t->SetwwFilter(&lines);
  EXPECT_EQ(t->wwFilterText(), "Price > 4 AND (Kind = \"drink\" OR Kind = \"main\") AND (Name <> \"O'Brien\")");
  EXPECT_TRUE(t->IsSequenced() == false);
  t->Open();
  EXPECT_EQ(Names(t), "Cola,鸡腿,Burger");

  // A table of texts and the rows they leave on the open table.
  ExpectRowsOfLines(t, {
                           {"Note = \"O'Brien\"", "Tea"},
                           {"Name = \"x' or '1'='1\"", ""},
                           {"KindNo = 3 AND Price < 13", "鸡腿"},
                           {"Price >= 12 OR Kind = \"side\"", "Fries,鸡腿,Burger"},
                           {"", "Cola,Fries,Tea,鸡腿,Burger"},
                       });
  EXPECT_TRUE(Boxes.empty());
  // A text that does not compile is refused with a warning that says what
  // was expected and where.
  lines.Clear();
  lines.Add("(Price > 4");
  Answered(std::function<void()>([&] { t->SetwwFilter(&lines); }));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], "无法设置筛选条件\n在文字末尾应是“)”");
  EXPECT_EQ(t->wwFilter()->Strings(0), "(Price > 4");

  // A constant that is no value of its field is refused with the reason, not
  // raised; a text after "=" that holds a field's name and an operator is one
  // constant.
  struct TRefusal {
    const char* Text;
    const char* Box;  // nullptr: taken
  } refusals[] = {
      {"Price > Price - b", "无法设置筛选条件\n'Price - b' is not a valid floating point value"},
      {"Name = Price - b", nullptr},
  };
  for (const TRefusal& r : refusals) {
    SCOPED_TRACE(r.Text);
    Boxes.clear();
    lines.Clear();
    lines.Add(r.Text);
    EXPECT_NO_THROW(Answered(std::function<void()>([&] { t->SetwwFilter(&lines); })));
    if (r.Box) {
      ASSERT_EQ(Boxes.size(), 1u);
      EXPECT_EQ(Boxes[0], r.Box);
      EXPECT_EQ(Names(t), "Cola,Fries,Tea,鸡腿,Burger");
    } else {
      EXPECT_TRUE(Boxes.empty());
      EXPECT_EQ(Names(t), "");
    }
  }
}

TEST_F(TableTest, RecordFilterEventAndFieldsOfTheRecord) {
  TwwTable* t = Table();
  struct TPerson : TObject {
    TwwTable* Table = nullptr;
    void Filter(TDataSet*, bool& Accept) { Accept = Table->FilterFieldParam("KindNo")->AsInteger() == 1; }
  } person;
  person.Table = t;
  t->SetOnFilter(TwwFilterEvent(&person, &TPerson::Filter));
  t->Open();
  EXPECT_EQ(Names(t), "Cola,Tea");
  EXPECT_FALSE(t->IsSequenced());
  // The filter dialog reaches the event by its published name.
  SetMethodProp(t, "OnFilter", TMethod());
  EXPECT_EQ(t->RecordCount(), 5);
}

// The record filter event filters whatever Filtered says: switched off, on
// with a Filter text, or set by the filter dialog filtering by Filter text
// with a criterion and then with none.
TEST_F(TableTest, RecordFilterEventFiltersWhateverFilteredSays) {
  TwwTable* t = Table();
  struct TPerson : TObject {
    TwwTable* Table = nullptr;
    void Filter(TDataSet*, bool& Accept) { Accept = Table->FilterFieldParam("KindNo")->AsInteger() != 2; }
  } person;
  person.Table = t;
  t->SetOnFilter(TwwFilterEvent(&person, &TPerson::Filter));
  t->Open();
  auto* source = new TDataSource(Owner.get());
  source->SetDataSet(t);
  auto* dialog = new TwwFilterDialog(Owner.get());
  dialog->SetDataSource(source);
  dialog->SetFilterMethod(fdByFilter);
  dialog->FilterPropertyOptions()->DatasetFilterType = fdUseFilterProp;
  auto byDialog = [&](const char* Kind) {
    dialog->FieldInfo().clear();
    if (Kind) {
      TwwFieldInfo c;
      c.FieldName = "Kind";
      c.MatchType = mtExact;
      c.FilterValue = Kind;
      dialog->FieldInfo().push_back(c);
    }
    dialog->ApplyLocalFilter();
  };
  const struct {
    const char* What;
    std::function<void()> Do;
    const char* Names;
  } steps[] = {
      {"opened", [] {}, "Cola,Tea,鸡腿,Burger"},
      {"Filtered off", [&] { t->SetFiltered(false); }, "Cola,Tea,鸡腿,Burger"},
      {"a Filter text", [&] { t->SetFilter("Price < 10"); t->SetFiltered(true); }, "Cola,Tea"},
      {"Filter text off", [&] { t->SetFiltered(false); }, "Cola,Tea,鸡腿,Burger"},
      {"dialog: a criterion", [&] { byDialog("main"); }, "鸡腿,Burger"},
      {"dialog: no criteria", [&] { byDialog(nullptr); }, "Cola,Tea,鸡腿,Burger"},
  };
  for (const auto& s : steps) {
    s.Do();
    EXPECT_EQ(Names(t), s.Names) << s.What;
  }
  t->SetOnFilterOptions({});
  EXPECT_EQ(Names(t), "Cola,Fries,Tea,鸡腿,Burger");
}

TEST_F(TableTest, QueryTextInsteadOfTheTable) {
  TwwTable* t = Table();
  t->SetIndexFieldNames("Name");
  TStringList sql;
  sql.Add("select * from Dish");
  sql.Add("where Price > 7 order by ID");
  t->SetQuery(&sql);
  EXPECT_EQ(t->TableName(), "");
  EXPECT_EQ(t->IndexFieldNames(), "");
  t->Open();
  EXPECT_EQ(t->QueryType, "SQL");
  EXPECT_EQ(Names(t), "Fries,鸡腿,Burger");
  EXPECT_FALSE(t->SetIndexForField("Name"));  // a query has no indexes to choose

  TStringList qbe;
  qbe.Add("query");
  qbe.Add("Dish.db | Name       | KindNo |");
  qbe.Add("        | CheckPlus  | 3      |");
  qbe.Add("EndQuery");
  t->SetQuery(&qbe);
  t->Open();
  EXPECT_EQ(t->QueryType, "QBE");
  EXPECT_EQ(Names(t), "Burger,鸡腿");
  t->Close();
  SetStrProp(t, "TableName", "Kinds");  // a table name ends the query
  EXPECT_EQ(t->Query()->Count(), 0);
}

TEST_F(TableTest, QueryWithParametersAndStoredProcedure) {
  auto* q = new TwwQuery(Owner.get());
  q->SetConnection(Conn);
  q->SQL()->SetText("select * from Dish where Note = :note or Name = :name order by ID");
  q->ParamByName("note")->SetAsString("O'Brien");
  q->ParamByName("name")->SetAsString("x' or '1'='1");
  q->Open();
  EXPECT_EQ(Names(q), "Tea");
  EXPECT_TRUE(FieldsMapToIndex(q, "Name", false) == false);  // no index yet
  q->SetIndexFieldNames("Kind;Name");
  EXPECT_TRUE(FieldsMapToIndex(q, "Kind;Name", false));
  EXPECT_TRUE(FieldsMapToIndex(q, "Kind", false));
  EXPECT_FALSE(FieldsMapToIndex(q, "Name", false));
  EXPECT_FALSE(FieldsMapToIndex(q, "Kind", true));  // text keys compare without case here
  EXPECT_THROW(FieldsMapToIndex(q, "Nothing", false), EDatabaseError);

  auto* p = new TwwStoredProc(Owner.get());
  p->SetConnection(Conn);
  p->SetStoredProcName("Drinks");
  struct TPerson : TObject {
    void Filter(TDataSet* D, bool& Accept) { Accept = D->FieldByName("Price")->AsFloat() < 5; }
  } person;
  p->SetOnFilter(TwwFilterEvent(&person, &TPerson::Filter));
  p->Open();
  EXPECT_EQ(Names(p), "Tea");
  p->SetOnFilterOptions({});  // the stored procedure's filter ignores the options
  EXPECT_EQ(Names(p), "Tea");
  p->SetOnFilter(TwwFilterEvent());
  EXPECT_EQ(Names(p), "Cola,Tea");
}

TEST_F(TableTest, QbeParametersAreSubstitutedByWholeNames) {
  TStringList names, values;
  names.Add("cust");
  names.Add("customer");
  values.Add("1200");
  values.Add("O'Brien, Ltd | \"A\"");
  struct TCase {
    const char* Line;
    const char* Result;
  } cases[] = {
      {"| Check ~cust |", "| Check 1200 |"},
      {"| ~CUST, ~customer |", "| 1200, \"O'Brien, Ltd | \\\"A\\\"\" |"},  // a prefix never clobbers
      {"| >~nothing_1# |", "| >  |"},  // an unknown name leaves one blank
      {"| ~ |", "|   |"},
  };
  for (const TCase& c : cases) EXPECT_EQ(SubstituteQBEParams(c.Line, &names, &values), c.Result) << c.Line;
  // A long line keeps all of its text.
  const String tail = " |" + String(600, '-');
  EXPECT_EQ(SubstituteQBEParams("~cust" + tail, &names, &values), "1200" + tail);
}

TEST_F(TableTest, QbeDatasetRunsItsTextWithParameters) {
  auto* b = new TwwQBE(Owner.get());
  b->SetConnection(Conn);
  int errors = 0, lastCode = 0;
  struct TPerson : TObject {
    int* Errors;
    int* Code;
    void Error(TDataSet*, int C) { ++*Errors, *Code = C; }
  } person;
  person.Errors = &errors;
  person.Code = &lastCode;
  b->OnError = TwwQBEErrorEvent(&person, &TPerson::Error);
  b->ParamNames()->Add("note");
  b->ParamValues()->Add("O'Brien");
  b->QBE()->SetText("Query\n\nDish.db | Name  | Note  |\n        | Check | ~note |\n\nEndQuery\n");
  b->Open();
  EXPECT_EQ(Names(b), "Tea");

  // Reassigning the text reopens the dataset with it.
  TStringList text;
  text.SetText("Query\nDish | Name | Price |\n | CheckDescending | >=8, <13 |\n | CheckDescending | Sm.. |\n | CheckDescending | blank |\nEndQuery");
  b->SetQBE(&text);
  EXPECT_TRUE(b->Active());
  EXPECT_EQ(Names(b), "鸡腿,Fries");
  text.SetText("Query\nDish | Name | Kind |\n | Check | not \"drink\", not blank |\n | Check C.. | |\nEndQuery");
  b->SetQBE(&text);
  EXPECT_EQ(Names(b), "Burger,Cola,Fries,鸡腿");

  // An action QBE: the records go, and the dataset opens empty.
  text.SetText("Query\nDish | Name | Note |\ndelete | | ~note |\nEndQuery");
  b->SetQBE(&text);
  EXPECT_TRUE(b->NoAnswer());
  EXPECT_TRUE(b->IsEmpty());
  EXPECT_EQ(Names(Open("select * from Dish order by ID")), "Cola,Fries,鸡腿,Burger");

  // A text the engine cannot read: OnError hears the code, opening fails.
  b->Close();
  b->QBE()->SetText("Query\nDish | Name |\ninsert | 'x' |\nEndQuery");
  EXPECT_THROW(b->Open(), EDatabaseError);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(lastCode, kQbeSyntaxError);
  EXPECT_FALSE(b->Active());
}

TEST_F(TableTest, LookupFieldsAndMasksOfTheQuery) {
  auto* q = new TwwQuery(Owner.get());
  q->SetConnection(Conn);
  q->SQL()->SetText("select ID, KindNo, Note from Dish order by ID");
  auto* id = new TIntegerField(Owner.get());
  id->SetFieldName("ID");
  id->SetDataSet(q);
  auto* kind = new TIntegerField(Owner.get());
  kind->SetFieldName("KindNo");
  kind->SetDataSet(q);
  auto* note = new TStringField(Owner.get());
  note->SetFieldName("Note");
  note->SetSize(40);
  note->SetDataSet(q);
  auto* title = new TStringField(Owner.get());
  title->SetFieldName("KindTitle");
  title->FieldKind = fkCalculated;
  title->SetSize(20);
  title->SetDataSet(q);
  auto* title2 = new TStringField(Owner.get());
  title2->SetFieldName("KindTitle2");
  title2->FieldKind = fkCalculated;
  title2->SetSize(20);
  title2->SetDataSet(q);
  q->LookupFields()->Add("KindTitle;" + Path + ";Kinds;Title;KindIdx");
  q->LookupLinks()->Add("KindNo;KindNo");
  // Seven items: the table's name without its extension, the index by field.
  q->LookupFields()->Add("KindTitle2;" + Path + ";Kinds.db;Title;;KindNo;N");
  q->LookupLinks()->Add("kindno;KindNo");
  q->Open();
  String titles;
  for (q->First(); !q->Eof(); q->Next())
    titles += q->FieldByName("KindTitle")->AsString() + q->FieldByName("KindTitle2")->AsString() + ",";
  EXPECT_EQ(titles, "饮料饮料,小食小食,饮料饮料,主食主食,主食主食,");
  ASSERT_EQ(q->LookupTables()->Count(), 1);  // one table serves every record and both fields
  EXPECT_EQ(static_cast<TwwTable*>(static_cast<TObject*>(q->LookupTables()->Items(0)))->IndexName(), "KindIdx");
  EXPECT_TRUE(dynamic_cast<TwwTable*>(static_cast<TObject*>(q->LookupTables()->Items(0))));

  // A value against its picture mask before posting.
  q->PictureMasks()->Add("Note\t###\tF\tF");
  int invalid = 0;
  struct TPerson : TObject {
    int* Count;
    void Invalid(TDataSet*, TField*) { ++*Count; }
  } person;
  person.Count = &invalid;
  q->SetOnInvalidValue(TwwInvalidValueEvent(&person, &TPerson::Invalid));
  q->First();
  q->Edit();
  q->FieldByName("Note")->SetAsString("abc");
  EXPECT_THROW(q->Post(), EDatabaseError);
  EXPECT_EQ(invalid, 1);
  q->FieldByName("Note")->SetAsString("123");
  q->Post();
  q->SetValidateWithMask(false);
  q->Edit();
  q->FieldByName("Note")->SetAsString("abc");
  q->Post();
  EXPECT_EQ(invalid, 1);
}

// The rows of a query or QBE are written to its answer table: one of the
// dataset's database, or of the database an alias names.
TEST_F(TableTest, AnswerTablesTakeTheRows) {
  auto* b = new TwwQBE(Owner.get());
  b->SetConnection(Conn);
  b->AnswerTable = "Answer.db";
  b->QBE()->SetText("Query\nDish | Name | Note |\n | CheckPlus | O'Brien |\nEndQuery");
  b->Open();
  EXPECT_EQ(Names(Open("select * from Answer")), "Tea");

  Session()->AddStandardAlias("WORK", Path, "");
  auto* q = new TwwQuery(Owner.get());
  q->SetConnection(Conn);
  q->SQL()->SetText("select Name, Price from Dish where Price > 7 order by Price");
  q->AnswerTable = ":WORK:Dear";
  q->Open();
  EXPECT_EQ(Names(Open("select * from Dear")), "Fries,鸡腿,Burger");
  EXPECT_EQ(q->FieldByName("Name")->AsString(), "Fries");  // the dataset stays where it was
  q->Close();
  q->AnswerTable = ":NOWHERE:Dear";
  Answered(std::function<void()>([&] { q->Open(); }));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], "查询条件中的数据库别名无效");
  Session()->DeleteAlias("WORK");
}

// The lookup combo searches a family query with the options the query
// allows: a query that is not live is searched without regard to case when
// partial, whatever the combo's case rule.
TEST_F(TableTest, LookupComboSearchesAQueryByItsOwnRules) {
  InitApplication();
  auto* q = new TwwQuery(Owner.get());
  q->SetConnection(Conn);
  q->SQL()->SetText("select * from Dish order by ID");
  q->Open();
  TForm form(nullptr);
  auto* combo = new TwwDBCustomLookupCombo(&form);
  combo->SetParent(&form);
  combo->SetLookupTable(q);
  combo->SetLookupField("Name");
  struct TCase {
    const char* Value;
    bool Partial;
    bool Found;
    const char* At;
  } cases[] = {
      {"tE", true, true, "Tea"},      // partial: without case
      {"bur", true, true, "Burger"},
      {"tea", false, false, "Burger"},  // whole value: as typed
      {"Tea", false, true, "Tea"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(combo->FindValue(c.Value, "Name", false, true, c.Partial), c.Found) << c.Value;
    EXPECT_EQ(q->FieldByName("Name")->AsString(), c.At) << c.Value;
  }
}

// QBE texts come from people and from parameter values: mutated texts are
// refused with a code, never a crash, and every translation quotes values.
TEST(QbeTextTest, MutatedTextsAreReadOrRefused) {
  const String seed =
      "Query\nDish.db | Name | Note | Price |\n | Check \"a|b\" | not blank, like O'B.. | >=1, <9 |\n"
      "delete | @x | ~p | |\nEndQuery\n";
  const char alphabet[] = "|,\"\\'~<>=.@ \nQueryCheckdelte[]";
  unsigned state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7FFF; };
  int read = 0;
  for (int round = 0; round < 5000; ++round) {
    String text = seed;
    for (int k = 0, n = 1 + static_cast<int>(next() % 6); k < n; ++k) {
      const std::size_t at = next() % (text.size() + 1);
      switch (next() % 3) {
        case 0: text.insert(at, 1, alphabet[next() % (sizeof alphabet - 1)]); break;
        case 1: if (at < text.size()) text.erase(at, 1); break;
        default: if (at < text.size()) text[at] = alphabet[next() % (sizeof alphabet - 1)]; break;
      }
    }
    TStringList lines;
    lines.SetText(SubstituteQBEParams(text, nullptr, nullptr));
    TQbeStatement statement;
    String error;
    const int code = TranslateQBE(&lines, statement, error);
    if (code == 0) {
      ++read;
      EXPECT_FALSE(statement.Sql.empty());
    } else {
      EXPECT_EQ(code, kQbeSyntaxError);
      EXPECT_FALSE(error.empty());
    }
  }
  EXPECT_GT(read, 0);
}

}  // namespace

// The record filter event and the filter lines are two filters: clearing the
// lines, or setting lines that cannot be read, leaves the event in force.
TEST_F(TableTest, TheRecordFilterEventOutlivesTheFilterLines) {
  TwwTable* t = Table();
  struct TPerson : TObject {
    void Filter(TDataSet* D, bool& Accept) { Accept = D->FieldByName("KindNo")->AsInteger() != 2; }
  } person;
  t->SetOnFilter(TwwFilterEvent(&person, &TPerson::Filter));
  TStringList lines;
  lines.Add("Price > 5");
  t->SetwwFilter(&lines);
  t->Open();
  EXPECT_EQ(Names(t), "Cola,鸡腿,Burger");
  ExpectRowsOfLines(t, {
                           {"", "Cola,Tea,鸡腿,Burger"},
                           {"Price > 5", "Cola,鸡腿,Burger"},
                           {"(Price > 4", "Cola,Tea,鸡腿,Burger"},  // refused with a warning
                           {"Price > Price - b", "Cola,Tea,鸡腿,Burger"},
                       });
  EXPECT_EQ(Boxes.size(), 2u);
}

// A query's own OnFilterRecord and the family's OnFilter both apply while
// both are set; clearing one leaves the other.
TEST_F(TableTest, TheApplicationsOwnRecordFilterChainsWithOnFilter) {
  auto* q = new TwwQuery(Owner.get());
  q->SetConnection(Conn);
  q->SQL()->SetText("select * from Dish order by ID");
  struct TPerson : TObject {
    void Cheap(TDataSet* D, bool& Accept) { Accept = D->FieldByName("Price")->AsFloat() < 10; }
    void NoSide(TDataSet* D, bool& Accept) { Accept = D->FieldByName("Kind")->AsString() != "side"; }
  } person;
  q->OnFilterRecord = TFilterRecordEvent(&person, &TPerson::Cheap);
  q->SetFiltered(true);
  q->Open();
  EXPECT_EQ(Names(q), "Cola,Fries,Tea");
  q->SetOnFilter(TwwFilterEvent(&person, &TPerson::NoSide));
  EXPECT_EQ(Names(q), "Cola,Tea");
  q->SetOnFilter(TwwFilterEvent());
  EXPECT_EQ(Names(q), "Cola,Fries,Tea");
  EXPECT_TRUE(q->OnFilterRecord == TFilterRecordEvent(&person, &TPerson::Cheap));
  // Set on a closed query, both apply once it opens.
  q->Close();
  q->SetOnFilter(TwwFilterEvent(&person, &TPerson::NoSide));
  q->Open();
  EXPECT_EQ(Names(q), "Cola,Tea");
  q->SetOnFilter(TwwFilterEvent());
  EXPECT_EQ(Names(q), "Cola,Fries,Tea");
}
