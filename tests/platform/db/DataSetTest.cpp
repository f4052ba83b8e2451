/*
 * Exercises the dataset layer against a small restaurant database: moving, searching, filtering,
 * sorting, editing, and the fields and data links that hang on a dataset. The fixture opens
 * queries on that database, and a test then drives one through its states and compares fields, row
 * counts or recorded notifications with the expected ones. Posted changes are often read back with
 * Scalar or Count, which ask the database and not the dataset under test. Many tests run a table
 * of cases under SCOPED_TRACE, so a failure names its case. Settings that belong to the whole
 * program must be put back at the end of the test that changes them.
 */
#include <algorithm>

#include "DbTestBase.h"
#include "classes/Streaming.h"

namespace {

// A data link that writes down what it is told.
class TRecordingLink : public TDataLink {
 public:
  std::vector<String> Events;
  // The switch of the disabled state is noted here, before the base class sees the event, so
  // whatever the base reports for the same event lands after it in Events. The call to the base
  // must stay: it is what leads to the overrides below.
  void DataEvent(TDataEvent Event, std::intptr_t Info) override {
    if (Event == deDisabledStateChange) Events.push_back(Info ? "enabled" : "disabled");
    TDataLink::DataEvent(Event, Info);
  }

 protected:
  void ActiveChanged() override { Events.push_back(Active() ? "active" : "inactive"); }
  void DataSetChanged() override { Events.push_back("changed"); }
  void DataSetScrolled(int Distance) override { Events.push_back("scrolled " + std::to_string(Distance)); }
  void EditingChanged() override { Events.push_back(Editing() ? "editing" : "browsing"); }
  void LayoutChanged() override { Events.push_back("layout"); }
  // A null Field means the record as a whole and is written as "record -".
  void RecordChanged(TField* Field) override { Events.push_back("record " + (Field ? Field->FieldName : String("-"))); }
  void UpdateData() override { Events.push_back("update"); }
};

// Handlers for the dataset's events.
class THandlers : public TObject {
 public:
  std::vector<String> Calls;
  // Serves OnCalcFields: it reads the data fields of the current record and writes only the
  // calculated one, so it can run again after each change.
  void CalcTotal(TDataSet* ds) {
    ds->FieldByName("Total")->SetAsCurrency(ds->FieldByName("Price")->AsCurrency() *
                                             ds->FieldByName("MenuNum")->AsFloat());
  }
  void OnlyMenu001(TDataSet* ds, bool& accept) { accept = ds->FieldByName("MenuID")->AsString() == "001"; }
  void Note(TDataSet*) { Calls.push_back("event"); }
  // With daAbort the failed Post ends in EAbort in place of the database error, and the record
  // stays in its insert or edit state.
  void AbortPost(TDataSet* ds, EDatabaseError*, TDataAction& action) {
    Calls.push_back("post error " + ds->Name());
    action = daAbort;
  }
  void NewLine(TDataSet* ds) { ds->FieldByName("AreaName")->SetAsString("new"); }
  // Moves a refused new row to a free key and tries again.
  void RetryWithFreeKey(TDataSet* ds, EDatabaseError*, TDataAction& action) {
    Calls.push_back("retry " + ds->Name());
    ds->FieldByName("AreaID")->SetAsInteger(7);
    action = daRetry;
  }
};

}  // namespace

class DataSetTest : public DbTest {
 protected:
  // Three rows in this order: SortID 1 and 2 of order 20130601001, then SortID 1 of order
  // 20130602001. The row counts expected in the tests below rest on them.
  TADOQuery* Lines() { return Query("select * from OrderList order by OrderID, SortID"); }
};

TEST_F(DataSetTest, NavigationAndStates) {
  std::unique_ptr<TADOQuery> q(Lines());
  EXPECT_EQ(q->State(), dsBrowse);
  EXPECT_TRUE(q->Bof());
  EXPECT_FALSE(q->Eof());
  EXPECT_EQ(q->RecNo(), 1);
  q->Next();
  q->Next();
  EXPECT_EQ(q->RecNo(), 3);
  // Standing on the last row is not yet Eof. Only a Next that finds no further row sets it, and
  // the cursor stays on row 3.
  q->Next();
  EXPECT_TRUE(q->Eof());
  EXPECT_EQ(q->RecNo(), 3);
  // MoveBy returns the distance really covered: from row 3 only two rows lie above, so -5 becomes
  // -2, and being stopped short sets Bof.
  EXPECT_EQ(q->MoveBy(-5), -2);
  EXPECT_TRUE(q->Bof());
  q->Last();
  EXPECT_TRUE(q->Eof());
  q->SetRecNo(2);
  EXPECT_EQ(q->FieldByName("SortID")->AsInteger(), 2);
  int rows = 0;
  for (q->First(); !q->Eof(); q->Next()) ++rows;
  EXPECT_EQ(rows, 3);
  q->Close();
  EXPECT_EQ(q->State(), dsInactive);
  EXPECT_THROW(q->Next(), EDatabaseError);
  try {
    q->Open();
    q->FieldByName("Nope");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message, "Field 'Nope' not found");
  }
  // The try block has opened the query again, so this fails for the browse state and not for a
  // closed dataset.
  EXPECT_THROW(q->FieldByName("MenuName")->SetAsString("x"), EDatabaseError);  // not editing
}

TEST_F(DataSetTest, LocateWholePartialCaseInsensitiveAndSeveralFields) {
  std::unique_ptr<TADOQuery> q(Query("select * from Employee order by EMPID"));
  struct Case {
    const char* Fields;
    Variant Key;
    TLocateOptions Options;
    const char* Found;  // nullptr: not found
  };
  // A plain key must match in full and in case. loPartialKey accepts the start of the value only,
  // so "aiter" does not find "Waiter One". Several fields take an array with one value per field,
  // all of which must match. A null key finds a null field, and the text "1" is converted to match
  // a number.
  const Case cases[] = {
      {"EMPID", "W01", {}, "W01"},
      {"EMPID", "w01", {}, nullptr},
      {"EMPID", "w01", {loCaseInsensitive}, "W01"},
      {"EMPName", "waiter", {loCaseInsensitive, loPartialKey}, "W01"},
      {"EMPName", "Waiter", {loPartialKey}, "W01"},
      {"EMPName", "aiter", {loCaseInsensitive, loPartialKey}, nullptr},
      {"EMPID;IsOP", VarArrayOf({"op1", 0}), {}, "op1"},
      {"EMPID;IsOP", VarArrayOf({"op1", 1}), {}, nullptr},
      {"Department", Null(), {}, "op1"},
      {"IsOP", "1", {}, "W01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.Fields) + " " + VarToStr(c.Key.IsArray() ? c.Key[0] : c.Key));
    // Puts the cursor back on the first row, so that a case does not profit from the row the case
    // before it found.
    q->First();
    bool found = q->Locate(c.Fields, c.Key, c.Options);
    EXPECT_EQ(found, c.Found != nullptr);
    if (found) {
      EXPECT_EQ(q->FieldByName("EMPID")->AsString(), c.Found);
    }
  }
  EXPECT_EQ(q->Lookup("EMPID", "W01", "EMPName").AsString(), "Waiter One");
  // With no matching row Lookup answers Null and raises no error.
  EXPECT_TRUE(q->Lookup("EMPID", "none", "EMPName").IsNull());
  // Several result fields come back as an array in the order they were named, so index 1 is IsOP.
  Variant both = q->Lookup("EMPID", "Admin", "EMPName;IsOP");
  EXPECT_EQ(both[1].AsInteger(), 0);
}

// A bookmark stays with its row while other rows are added around it, and turns invalid when that
// row is deleted.
TEST_F(DataSetTest, BookmarksSurviveInserts) {
  std::unique_ptr<TADOQuery> q(Query("select * from AreaInfoCL order by AreaID"));
  q->Next();
  TBookmark second = q->GetBookmark();
  q->First();
  TBookmark first = q->GetBookmark();
  // Insert places the new row before the current one, here at the top, although its key 10 is
  // above the others. Append places its row at the end.
  q->Insert();
  q->FieldByName("AreaID")->SetAsInteger(10);
  q->FieldByName("AreaName")->SetAsString("new");
  q->Post();
  TBookmark inserted = q->GetBookmark();
  EXPECT_EQ(q->RecNo(), 1);
  q->Append();
  q->FieldByName("AreaID")->SetAsInteger(11);
  q->Post();
  ASSERT_TRUE(q->BookmarkValid(second));
  q->GotoBookmark(second);
  EXPECT_EQ(q->FieldByName("AreaName")->AsString(), "A1");
  q->GotoBookmark(inserted);
  EXPECT_EQ(q->FieldByName("AreaID")->AsInteger(), 10);
  // Bookmarks compare by the position of their rows in the dataset, not by key: the inserted row
  // with AreaID 10 stands before the first one.
  EXPECT_LT(q->CompareBookmarks(inserted, first), 0);
  EXPECT_GT(q->CompareBookmarks(second, first), 0);
  EXPECT_EQ(q->CompareBookmarks(second, second), 0);
  q->GotoBookmark(second);
  q->Delete();
  EXPECT_FALSE(q->BookmarkValid(second));
  EXPECT_THROW(q->GotoBookmark(second), EDatabaseError);
  // Three rows at the start, two added and one deleted leave four in the table.
  EXPECT_EQ(Count("AreaInfoCL"), 4);
}

TEST_F(DataSetTest, FiltersByTextAndByEvent) {
  std::unique_ptr<TADOQuery> q(Lines());
  struct Case {
    const char* Filter;
    int Rows;
  };
  // In an equality a trailing * matches any ending, so '20130601*' takes both rows of that day.
  // Field names may stand in brackets and in any case. The Discount case takes two rows: one by
  // its SortID of 2, the other by its discount of 0.88.
  const Case cases[] = {
      {"OrderID = '20130601001'", 2},
      {"[OrderID] = '20130601*'", 2},
      {"SortID > 1 and MenuName like '%黄%'", 1},
      {"SortID = 2 or Discount < 0.89", 2},
      {"not (SortID = 1)", 1},
      {"MenuMemo is null", 3},
      {"MenuMemo <> 'x'", 0},  // a null compares as unknown
      {"MenuMemo = null", 0},
      {"Upper(MenuUnit) = '份'", 3},
      {"menuid = '001'", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Filter);
    q->SetFilter(c.Filter);
    q->SetFiltered(true);
    EXPECT_EQ(q->RecordCount(), c.Rows);
    q->SetFiltered(false);
  }
  EXPECT_EQ(q->RecordCount(), 3);
  q->SetFilterOptions({foCaseInsensitive});
  // Without foCaseInsensitive the comparison of texts minds the case, so the option is set before
  // the lower-case 't1' is tried.
  q->SetFilter("TableName6 = 't1'");
  q->SetFiltered(true);
  EXPECT_EQ(q->RecordCount(), 2);
  q->SetFiltered(false);
  EXPECT_THROW({
    q->SetFilter("SortID = = 1");
    q->SetFiltered(true);
  }, EDatabaseError);
  // Filtered is switched off after the refused text, so that clearing the filter does not have to
  // read that text again.
  q->SetFiltered(false);
  q->SetFilter("");

  THandlers h;
  q->OnFilterRecord = TFilterRecordEvent(&h, &THandlers::OnlyMenu001);
  q->SetFiltered(true);
  EXPECT_EQ(q->RecordCount(), 2);
  // Locate sees only the rows the filter lets through: a line with MenuID 002 exists, but the
  // handler hides it.
  EXPECT_FALSE(q->Locate("MenuID", "002", {}));
}

TEST_F(DataSetTest, FilterLikeWithAnEscapeMatchesWildcardsLiterally) {
  Conn->Execute("insert into AreaInfoCL values (20, '50%off')");
  Conn->Execute("insert into AreaInfoCL values (21, '50 off')");
  Conn->Execute("insert into AreaInfoCL values (22, 'a_b')");
  Conn->Execute("insert into AreaInfoCL values (23, 'axb')");
  Conn->Execute("insert into AreaInfoCL values (24, 'star*')");
  // The C++ literal doubles the backslash; the stored name has one. The same holds for the filters
  // below.
  Conn->Execute("insert into AreaInfoCL values (25, 'back\\slash')");
  TADOQuery* q = Query("select * from AreaInfoCL where AreaID >= 20 order by AreaID");
  struct Case {
    const char* Filter;
    std::vector<int> Ids;
  };
  // The character after the escape stands for itself. In '50\%%' the first percent sign is literal
  // and the second a wildcard, so "50%off" is kept and "50 off" is not. Unescaped, % and * match
  // any run and _ exactly one character, which is why 'a_b' also takes "axb". An escape doubled,
  // as in '%\\%', means the escape character itself.
  const Case cases[] = {
      {"AreaName like '50%'", {20, 21}},
      {"AreaName like '50\\%%' escape '\\'", {20}},
      {"AreaName like '50!%off' ESCAPE '!'", {20}},
      {"AreaName like 'a_b'", {22, 23}},
      {"AreaName like 'a\\_b' escape '\\'", {22}},
      {"AreaName like '%\\*' escape '\\'", {24}},
      {"AreaName like '%\\\\%' escape '\\'", {25}},
      {"AreaName like 'STAR#*' escape '#'", {24}},  // case follows the options
  };
  q->SetFilterOptions({foCaseInsensitive});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Filter);
    q->SetFilter(c.Filter);
    q->SetFiltered(true);
    std::vector<int> ids;
    // Collecting the keys checks which rows pass and in what order, where a count alone could hide
    // a wrong row.
    for (q->First(); !q->Eof(); q->Next()) ids.push_back(q->FieldByName("AreaID")->AsInteger());
    EXPECT_EQ(ids, c.Ids);
    q->SetFiltered(false);
  }
  // The escape is one character.
  for (const char* bad : {"AreaName like 'a' escape ''", "AreaName like 'a' escape 'xy'", "AreaName like 'a' escape"}) {
    SCOPED_TRACE(bad);
    // An empty escape, one of two characters and a missing one are each refused as a malformed
    // filter.
    EXPECT_THROW({
      q->SetFilter(bad);
      q->SetFiltered(true);
    }, EDatabaseError);
    q->SetFiltered(false);
  }
}

// A Filter text that cannot be read is refused with what was expected and
// where: the position counts characters from 1, the text near it follows.
TEST_F(DataSetTest, FilterRefusalSaysWhatWasExpectedAndWhere) {
  TADOQuery* q = Query("select * from AreaInfoCL");
  struct Case {
    const char* Filter;
    const char* Reason;
  };
  // In "AreaID = = 1" the second equals sign is the tenth character, hence position 10. The quoted
  // text runs from there for at most 12 characters, so "Shout(AreaName)" is cut to "Shout(AreaNa".
  // An unclosed quote is reported where it opens. When the text simply runs out, the message says
  // so and gives no position.
  const Case cases[] = {
      {"AreaName = 'abc", "a closing quote for the text beginning expected at position 12, near \"'abc\""},
      {"(AreaID = 1", "\")\" expected at the end of the text"},
      {"AreaID = 1 or", "a value expected at the end of the text"},
      {"AreaID = = 1", "a field name, a number, a quoted text, TRUE, FALSE or NULL expected at position 10, near "
                       "\"= 1\""},
      {"AreaID is 1", "NULL expected at position 11, near \"1\""},
      {"Shout(AreaName) = 'x'", "Upper, Lower or Trim expected at position 1, near \"Shout(AreaNa\""},
      {"AreaID = 1 junk", "AND, OR or the end of the text expected at position 12, near \"junk\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Filter);
    try {
      q->SetFilter(c.Filter);
      q->SetFiltered(true);
      // ADD_FAILURE records the miss and goes on, where FAIL would leave the test and skip the
      // cases that follow.
      ADD_FAILURE() << "taken";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message, "Filter expression incorrectly formed: " + String(c.Reason) + ": " + c.Filter);
    }
    q->SetFiltered(false);
  }
}

// A comparison with a null is unknown, and so is arithmetic on one; NOT, AND
// and OR carry the unknown on as SQL does, and a record is kept only when
// the whole expression is true.
TEST_F(DataSetTest, FilterLogicCarriesUnknownThroughNotAndOr) {
  Conn->Execute("CREATE TABLE Tri (ID LONG PRIMARY KEY, Qty LONG, Name TEXT(10))");
  // The rows cover both columns filled, either one null and both null, and a Qty of 0 next to
  // them, so that a null taken for zero would show up.
  for (const char* row : {"1, 3, 'a'", "2, 5, NULL", "3, NULL, 'b'", "4, NULL, NULL", "5, 0, 'a'"})
    Conn->Execute(String("INSERT INTO Tri VALUES (") + row + ")");
  TADOQuery* q = Query("select * from Tri order by ID");
  struct Case {
    const char* Filter;
    std::vector<int> Ids;
  };
  // Take "not (Qty = 3 and Name = 'a')". In row 3 the null Qty gives unknown but 'b' = 'a' is
  // false, so AND is false, NOT makes it true and the row is kept. In row 4 both sides are
  // unknown, NOT leaves that unknown and the row is dropped.
  const Case cases[] = {
      {"not (Qty <> 3)", {1}},
      {"not (Qty = 3)", {2, 5}},
      {"not not (Qty = 3)", {1}},
      {"not (Name like 'a%')", {3}},
      {"not (Qty is null)", {1, 2, 5}},
      {"Qty = 3 or Name = 'b'", {1, 3}},
      {"not (Qty = 3 or Name = 'b')", {5}},        // false or unknown: unknown
      {"not (Qty = 3 and Name = 'a')", {2, 3, 5}},  // false and unknown: false
      {"Qty is null or not (Qty > 3)", {1, 3, 4, 5}},
      {"null or Qty = 3", {1}},
      {"not (null and Qty = 3)", {2, 5}},
      {"not (Qty * 2 > 4)", {5}},
      {"(Qty + 1) is null", {3, 4}},
      {"Qty / 0 = 1 or Name = 'b'", {3}},  // no quotient, but the other side holds
      {"Qty + 1 > 0 or Name = 'a'", {1, 2, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Filter);
    q->SetFilter(c.Filter);
    q->SetFiltered(true);
    std::vector<int> ids;
    for (q->First(); !q->Eof(); q->Next()) ids.push_back(q->FieldByName("ID")->AsInteger());
    EXPECT_EQ(ids, c.Ids);
    q->SetFiltered(false);
  }
}

// The parser must refuse deep nesting with an ordinary error before it exhausts the call stack,
// yet take a long flat chain of OR. The limit lies somewhere from 200 up to below 300 levels.
TEST_F(DataSetTest, FilterNestingIsBoundedAndLongChainsStillWork) {
  std::unique_ptr<TADOQuery> q(Lines());
  // Wraps one comparison n times: two levels of brackets give "((SortID = 1))". An empty close
  // leaves the brackets open or repeats a prefix such as NOT.
  auto nested = [](int n, const String& open, const String& close) {
    String s;
    for (int i = 0; i < n; ++i) s += open;
    s += "SortID = 1";
    for (int i = 0; i < n; ++i) s += close;
    return s;
  };
  // Nesting within the limit is read; beyond it the text is refused as
  // malformed, however deep.
  for (int n : {1, 200}) {
    SCOPED_TRACE(n);
    q->SetFilter(nested(n, "(", ")"));
    q->SetFiltered(true);
    EXPECT_EQ(q->RecordCount(), 2);
    q->SetFiltered(false);
  }
  // Brackets, NOT and unclosed brackets are tried apart, since each can drive the nesting on its
  // own.
  const String deep[] = {nested(300, "(", ")"), nested(2439, "(", ")"), nested(100000, "(", ")"),
                         nested(100000, "not ", ""), nested(100000, "(", "")};
  for (const String& text : deep) {
    EXPECT_THROW({
      q->SetFilter(text);
      q->SetFiltered(true);
    }, EDatabaseError);
    q->SetFiltered(false);
  }
  // "(a) = b" nested: each bracket is read once, not twice per level.
  String values = "SortID";
  // Two rounds give "((SortID) = SortID) = SortID". A parser that tried each bracket first as a
  // condition and then again as a value would double its work at every level, about 2 to the power
  // of 60 steps here.
  for (int i = 0; i < 60; ++i) values = "(" + values + ") = SortID";
  q->SetFilter(values);
  EXPECT_NO_THROW(q->SetFiltered(true));
  q->SetFiltered(false);
  // A long list of alternatives is flat, not deep.
  String chain = "SortID = 9";
  // The 50001 comparisons with 9 match nothing, so the single row comes from the last alternative
  // and proves that the chain was read to its end.
  for (int i = 0; i < 50000; ++i) chain += " or SortID = 9";
  chain += " or SortID = 2";
  q->SetFilter(chain);
  q->SetFiltered(true);
  EXPECT_EQ(q->RecordCount(), 1);
  q->SetFiltered(false);
}

TEST_F(DataSetTest, CalculatedAndLookupFieldsFollowTheRecord) {
  TADOQuery* menu = Query("select * from Menu");
  // The query is left closed, because the fields have to be in place before Open: a dataset that
  // already has fields of its own creates no default ones.
  TADOQuery* q = Query("select OrderID, SortID, MenuID, MenuNum, Price from OrderList order by OrderID, SortID", false);
  // Persistent fields: the data fields named, plus a calculated and a lookup field.
  for (const char* name : {"OrderID", "MenuID"}) {
    auto* f = new TWideStringField(Owner.get());
    f->SetFieldName(name);
    f->SetDataSet(q);
  }
  auto* sort = new TSmallintField(Owner.get());
  sort->SetFieldName("SortID");
  sort->SetDataSet(q);
  auto* num = new TFloatField(Owner.get());
  num->SetFieldName("MenuNum");
  num->SetDataSet(q);
  auto* price = new TBCDField(Owner.get());
  price->SetFieldName("Price");
  price->SetDisplayFormat("#0.00");
  price->SetDataSet(q);
  auto* total = new TCurrencyField(Owner.get());
  total->SetFieldName("Total");
  total->FieldKind = fkCalculated;
  total->SetDisplayFormat("#0.00");
  total->SetDataSet(q);
  auto* name = new TWideStringField(Owner.get());
  name->SetFieldName("DishName");
  name->FieldKind = fkLookup;
  name->KeyFields = "MenuID";
  // For each record the value of MenuID is searched in LookupKeyFields of the menu dataset, and
  // LookupResultField of the row found becomes the field's value.
  name->SetLookupDataSet(menu);
  name->LookupKeyFields = "MenuID";
  name->LookupResultField = "MenuName30";
  name->SetDataSet(q);
  THandlers h;
  q->OnCalcFields = TDataSetNotifyEvent(&h, &THandlers::CalcTotal);
  q->Open();
  EXPECT_FALSE(q->DefaultFields());
  EXPECT_EQ(q->FieldCount(), 7);
  // OnCalcFields multiplied the price of 12.5 by a quantity of 2.
  EXPECT_EQ(total->AsCurrency(), Currency(25));
  EXPECT_EQ(total->DisplayText(), "25.00");
  EXPECT_EQ(name->AsString(), "宫保鸡丁");
  q->Next();
  EXPECT_EQ(total->AsCurrency(), Currency(24));
  EXPECT_EQ(name->AsString(), "拍黄瓜");
  q->Edit();
  // The second line costs 8 a piece, so the total goes from 3 x 8 = 24 to 5 x 8 = 40 at once,
  // while the record is still being edited.
  num->SetAsFloat(5);
  EXPECT_EQ(total->AsCurrency(), Currency(40));  // recalculated on the change
  q->Post();
  EXPECT_EQ(total->AsCurrency(), Currency(40));
}

// A date typed as text reads one way on every road of the platform: the
// field's text (the road of a grid cell) and the conversion the filters
// use. The parts go in the order of the short date format; a year of two
// digits counts from 1950 (50-99 are 1950-1999, 00-49 are 2000-2049).
TEST_F(DataSetTest, ATypedDateReadsInTheShortDateFormatsOrder) {
  // FormatSettings is global. It is copied here and put back at the end, or later tests would read
  // dates in the order of the last case.
  const TFormatSettings saved = FormatSettings;
  const struct {
    const char* format;
    char separator;
    const char* typed;
    const char* date;
  } cases[] = {
      {"yyyy-MM-dd", '-', "24-10-07", "2024-10-07"}, {"yyyy-MM-dd", '-', "59-12-18", "1959-12-18"},
      {"yyyy-MM-dd", '-', "49-1-2", "2049-01-02"},   {"yyyy-MM-dd", '-', "50-1-2", "1950-01-02"},
      {"yyyy-MM-dd", '-', "2024-10-07", "2024-10-07"}, {"d/M/yy", '/', "24/10/07", "2007-10-24"},
      {"d/M/yy", '/', "18/12/59", "1959-12-18"},     {"M/d/yyyy", '/', "10/24/07", "2007-10-24"},
      {"d/M/yy", '/', "2024-10-07", "2024-10-07"},
  };
  Conn->Execute("CREATE TABLE Stamp (ID LONG, Moment DATETIME)");
  std::unique_ptr<TADOQuery> q(Query("select * from Stamp"));
  TField* f = q->FieldByName("Moment");
  ASSERT_NE(dynamic_cast<TDateTimeField*>(f), nullptr);
  // The new record only gives the field a state in which it can be assigned; Cancel drops it and
  // nothing is stored.
  q->Append();
  for (const auto& c : cases) {
    SCOPED_TRACE(String(c.format) + " " + c.typed);
    FormatSettings.ShortDateFormat = c.format;
    FormatSettings.DateSeparator = c.separator;
    f->SetAsString(c.typed);
    // The result is written with a fixed format, so the check does not depend on the short date
    // format under test. "24/10/07" under d/M/yy and "10/24/07" under M/d/yyyy both come out as
    // 2007-10-24.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", f->AsDateTime()), c.date);
    // The year-first stored form reads the same in any order.
    if (String(c.typed).size() == 10 && c.typed[4] == '-') continue;
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", StrToDate(c.typed)), c.date);
  }
  q->Cancel();
  FormatSettings = saved;
}

// Fields found by name (in any case) while they are added one by one,
// renamed, moved and taken away; a second field of a name is refused.
TEST_F(DataSetTest, FieldNamesAreFoundAsFieldsComeAndGo) {
  TADOQuery* q = Query("select OrderID, SortID, MenuID from OrderList", false);
  std::vector<TField*> made;
  auto lower = [](String s) {
    // The cast matters: std::tolower is undefined for a negative char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (const char* name : {"OrderID", "SortID", "MenuID", "Extra1", "Extra2"}) {
    auto* f = new TWideStringField(Owner.get());
    f->SetFieldName(name);
    f->SetDataSet(q);
    made.push_back(f);
    // All fields added so far are looked up again after each addition, so a name lost when the
    // lookup is updated is noticed at once.
    for (TField* g : made) {
      EXPECT_EQ(q->FindField(g->FieldName), g) << name;
      EXPECT_EQ(q->FindField(lower(g->FieldName)), g) << name;
    }
  }
  auto* twin = new TWideStringField(Owner.get());
  twin->SetFieldName("menuid");
  // Names are unique without regard to case, so "menuid" clashes with MenuID. The refused field
  // stays outside, and the name still leads to the field that had it.
  EXPECT_THROW(twin->SetDataSet(q), EDatabaseError);
  EXPECT_EQ(q->FindField("MenuID"), made[2]);

  // A rename must drop the old name from the lookup and enter the new one.
  made[3]->SetFieldName("Renamed");
  EXPECT_EQ(q->FindField("Extra1"), nullptr);
  EXPECT_EQ(q->FindField("RENAMED"), made[3]);
  // Detaching a field frees its name, so twin can take over Extra2 although made[4] still exists
  // and still carries that name.
  made[4]->SetDataSet(nullptr);
  EXPECT_EQ(q->FindField("Extra2"), nullptr);
  twin->SetFieldName("Extra2");
  twin->SetDataSet(q);
  EXPECT_EQ(q->FindField("extra2"), twin);
  delete made[4];
}

TEST_F(DataSetTest, MasterDetailFollowsTheMaster) {
  TADOQuery* master = Query("select * from OrderInfo order by OrderID");
  auto* src = new TDataSource(Owner.get());
  src->SetDataSet(master);
  auto* detail = new TADOTable(Owner.get());
  detail->SetConnection(Conn);
  detail->SetTableName("OrderList");
  // The detail is ordered by OrderID first, and that leading field is the one MasterFields ties to
  // the master.
  detail->SetIndexFieldNames("OrderID;SortID");
  detail->SetMasterFields("OrderID");
  detail->SetMasterSource(src);
  detail->Open();
  EXPECT_EQ(detail->RecordCount(), 2);
  // Moving the master is enough: the detail narrows itself to the new order with no call of its
  // own.
  master->Next();
  EXPECT_EQ(detail->RecordCount(), 1);
  EXPECT_EQ(detail->FieldByName("OrderID")->AsString(), "20130602001");
  master->First();
  EXPECT_EQ(detail->RecordCount(), 2);
  EXPECT_EQ(detail->FieldByName("SortID")->AsInteger(), 1);
  // src shows master itself, so this would make the dataset its own master; the circle is refused.
  EXPECT_THROW(master->SetMasterSource(src), EDatabaseError);
}

TEST_F(DataSetTest, SortingKeysAndRanges) {
  std::unique_ptr<TADOQuery> q(Query("select * from OrderList"));
  // The statement has no order by, so the order seen here comes from the dataset's own sorting.
  // SetSort and SetIndexFieldNames each replace the order set before.
  q->SetIndexFieldNames("MenuName;OrderID");
  q->First();
  EXPECT_EQ(q->FieldByName("MenuName")->AsString(), "宫保鸡丁");
  q->SetSort("OrderTime DESC");
  q->First();
  EXPECT_EQ(q->FieldByName("OrderID")->AsString(), "20130602001");
  q->SetIndexFieldNames("OrderID;SortID");
  EXPECT_EQ(q->IndexFieldCount(), 2);
  EXPECT_TRUE(q->FindKey({"20130601001", 2}));
  EXPECT_EQ(q->FieldByName("MenuID")->AsString(), "002");
  EXPECT_FALSE(q->FindKey({"20130601001", 7}));
  // No order 20130601002 exists, so FindNearest stops at the first key above it, 20130602001. The
  // key may name only the leading fields.
  q->FindNearest({"20130601002"});
  EXPECT_EQ(q->FieldByName("OrderID")->AsString(), "20130602001");
  // Both bounds name only OrderID, so every SortID of that order is inside the range.
  q->SetRange({"20130601001"}, {"20130601001"});
  EXPECT_EQ(q->RecordCount(), 2);
  q->CancelRange();
  EXPECT_EQ(q->RecordCount(), 3);
  q->SetIndexFieldNames("");
  // Without index fields there is nothing to match the key against, so FindKey raises an error
  // instead of answering false.
  EXPECT_THROW(q->FindKey({"x"}), EDatabaseError);
}

TEST_F(DataSetTest, EditingEventsAndErrors) {
  std::unique_ptr<TADOQuery> q(Query("select * from AreaInfoCL order by AreaID"));
  q->SetName("asArea");
  THandlers h;
  q->BeforePost = TDataSetNotifyEvent(&h, &THandlers::Note);
  q->AfterPost = TDataSetNotifyEvent(&h, &THandlers::Note);
  q->Edit();
  EXPECT_EQ(q->State(), dsEdit);
  q->FieldByName("AreaName")->SetAsString("changed");
  EXPECT_TRUE(q->Modified());
  // OldValue keeps what the record held before the edit, although the field already answers
  // "changed".
  EXPECT_EQ(q->FieldByName("AreaName")->OldValue().AsString(), "A0");
  q->Post();
  // One call from BeforePost and one from AfterPost.
  EXPECT_EQ(h.Calls.size(), 2u);
  EXPECT_EQ(Scalar("select AreaName from AreaInfoCL where AreaID = 0").AsString(), "changed");

  // An insert nobody changed is dropped by CheckBrowseMode.
  q->Insert();
  q->CheckBrowseMode();
  EXPECT_EQ(q->RecordCount(), 3);

  // OnNewRecord fills in defaults; a duplicate key fails and OnPostError aborts.
  q->OnNewRecord = TDataSetNotifyEvent(&h, &THandlers::NewLine);
  q->OnPostError = TDataSetErrorEvent(&h, &THandlers::AbortPost);
  q->Append();
  q->FieldByName("AreaID")->SetAsInteger(1);
  EXPECT_EQ(q->FieldByName("AreaName")->AsString(), "new");
  // AreaID 1 is taken, so the database refuses the row and AbortPost turns the failure into
  // EAbort. The record stays in dsInsert with its values until Cancel removes it.
  EXPECT_THROW(q->Post(), EAbort);
  EXPECT_EQ(h.Calls.back(), "post error asArea");
  EXPECT_EQ(q->State(), dsInsert);
  q->Cancel();
  EXPECT_EQ(q->RecordCount(), 3);
  EXPECT_EQ(Count("AreaInfoCL"), 3);

  // A handler that changes the record and retries has the changed record
  // written.
  q->OnPostError = TDataSetErrorEvent(&h, &THandlers::RetryWithFreeKey);
  q->Append();
  q->FieldByName("AreaID")->SetAsInteger(1);
  // The first attempt fails on key 1, the handler moves the record to key 7, and the same call to
  // Post tries again and succeeds. One "retry" entry shows that the second attempt went through.
  q->Post();
  EXPECT_EQ(std::count(h.Calls.begin(), h.Calls.end(), "retry asArea"), 1);
  EXPECT_EQ(q->FieldByName("AreaID")->AsInteger(), 7);
  EXPECT_EQ(Scalar("select AreaName from AreaInfoCL where AreaID = 7").AsString(), "new");
  EXPECT_EQ(Count("AreaInfoCL"), 4);
  q->OnPostError = TDataSetErrorEvent(&h, &THandlers::AbortPost);

  // Range and type errors name the field.
  std::unique_ptr<TADOQuery> lines(Lines());
  lines->Edit();
  EXPECT_THROW(lines->FieldByName("AreaID")->SetAsInteger(40000), EDatabaseError);
  EXPECT_THROW(lines->FieldByName("SortID")->SetAsString("abc"), EDatabaseError);
  // A text that reads as a number is converted on assignment; Cancel then brings back the stored
  // 1.
  lines->FieldByName("SortID")->SetAsString("7");
  lines->Cancel();
  EXPECT_EQ(lines->FieldByName("SortID")->AsInteger(), 1);
}

TEST_F(DataSetTest, ProgramWideDisplayDefaultsChangeOnlyDisplayTexts) {
  std::unique_ptr<TADOQuery> q(Lines());
  TField* price = q->FieldByName("Price");  // 12.5
  TField* flag = q->FieldByName("IsSetMenu");
  // The flag is null in the stored rows and needs the edit state to get a value; the test cancels
  // the edit at the end.
  q->Edit();
  flag->SetAsBoolean(true);
  struct Case {
    const char* Booleans;
    const char* Money;
    const char* FlagShown;
    const char* PriceShown;
  };
  const Case cases[] = {{"", "", "True", "12.5"}, {"是;否", "0.00", "是", "12.50"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Booleans);
    // The defaults hold for the whole program and are emptied again after the last check. The
    // boolean text names the true value first and the false value after the semicolon.
    FieldDisplayDefaults() = {c.Booleans, c.Money};
    EXPECT_EQ(flag->DisplayText(), c.FlagShown);
    EXPECT_EQ(price->DisplayText(), c.PriceShown);
    // What code reads and what an edit starts from stay the values' own.
    EXPECT_EQ(flag->AsString(), "True");
    EXPECT_EQ(price->AsString(), "12.5");
    EXPECT_EQ(price->Text(), "12.5");
  }
  // A field's own texts and format win over the defaults.
  auto* b = dynamic_cast<TBooleanField*>(flag);
  b->SetDisplayValues("有效;无效");
  // The defaults of the last case still apply: "0.00" would show 12.50, so 12.5 comes from the
  // field's own format.
  dynamic_cast<TBCDField*>(price)->SetDisplayFormat("#0.0");
  EXPECT_EQ(flag->DisplayText(), "有效");
  EXPECT_EQ(price->DisplayText(), "12.5");
  q->Cancel();
  FieldDisplayDefaults() = {};
}

TEST_F(DataSetTest, FieldTextsAndFormats) {
  std::unique_ptr<TADOQuery> q(Lines());
  auto* disc = dynamic_cast<TFloatField*>(q->FieldByName("Discount"));
  ASSERT_NE(disc, nullptr);
  // A percent sign in the format multiplies the value by 100, so 0.88 shows as 88.00%.
  disc->SetDisplayFormat("#0.00%");
  EXPECT_EQ(disc->DisplayText(), "88.00%");
  EXPECT_EQ(disc->Text(), "88.00%");  // the display format also edits unless EditFormat is set
  disc->EditFormat = "0.00";
  EXPECT_EQ(disc->Text(), "0.88");
  auto* price = dynamic_cast<TBCDField*>(q->FieldByName("Price"));
  ASSERT_NE(price, nullptr);
  EXPECT_EQ(price->DisplayText(), "12.5");
  price->SetDisplayFormat("#0.00");
  EXPECT_EQ(price->DisplayText(), "12.50");
  auto* b = dynamic_cast<TBooleanField*>(q->FieldByName("IsSetMenu"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->DisplayText(), "");  // null
  b->SetDisplayValues("是;否");
  q->Edit();
  // Typed text is read back through the display values: the second one stands for false.
  b->SetText("否");
  EXPECT_FALSE(b->AsBoolean());
  EXPECT_EQ(b->DisplayText(), "否");
  q->Cancel();
  EXPECT_TRUE(q->FieldByName("SortID")->IsValidChar('5'));
  EXPECT_FALSE(q->FieldByName("SortID")->IsValidChar('x'));
  // A whole number takes no decimal point or exponent; money does.
  EXPECT_FALSE(q->FieldByName("SortID")->IsValidChar('.'));
  EXPECT_FALSE(q->FieldByName("SortID")->IsValidChar('e'));
  EXPECT_TRUE(q->FieldByName("Price")->IsValidChar('.'));
  EXPECT_TRUE(q->FieldByName("MenuName")->IsValidChar('x'));
  // ValidChars: the kind's own set until one is given, then that set.
  TField* sort = q->FieldByName("SortID");
  EXPECT_TRUE(sort->ValidChars()['7']);
  EXPECT_FALSE(sort->ValidChars()['x']);
  TFieldChars hex;
  // The set is indexed by byte value, and the cast keeps the index from being negative.
  for (char c : String("0123456789ABCDEF")) hex[static_cast<unsigned char>(c)] = true;
  TField* name = q->FieldByName("MenuName");
  name->SetValidChars(hex);
  EXPECT_TRUE(name->IsValidChar('B'));
  EXPECT_FALSE(name->IsValidChar('x'));
  EXPECT_TRUE(name->IsValidChar(U'宫')) << "beyond a byte the kind decides";
  sort->SetValidChars(hex);
  // The given set replaces the numeric one entirely, so this whole number field now accepts the
  // letter F.
  EXPECT_TRUE(sort->IsValidChar('F'));
  EXPECT_EQ(q->FieldByName("SortID")->Alignment, taRightJustify);
  EXPECT_EQ(q->FieldValues("MenuID;SortID")[0].AsString(), "001");
  std::vector<TField*> list;
  // The blank after the semicolon is not part of the second name.
  q->GetFieldList(list, "OrderID; SortID");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->FieldName, "SortID");
  q->FieldByName("SortID")->SetIndex(0);
  EXPECT_EQ(q->Fields()->Fields(0)->FieldName, "SortID");
}

// A link sees the dataset through a window of BufferCount rows. These checks fix how the window
// slides and which notifications arrive in which order.
TEST_F(DataSetTest, DataLinksSeeWindowsAndNotifications) {
  std::unique_ptr<TADOQuery> q(Lines());
  TDataSource src(nullptr);
  TRecordingLink link;
  link.SetBufferCount(2);
  link.SetDataSource(&src);
  src.SetDataSet(q.get());
  ASSERT_TRUE(link.Active());
  // The window holds two of the three rows, and RecordCount of the link counts the window, not the
  // dataset.
  EXPECT_EQ(link.RecordCount(), 2);
  EXPECT_EQ(link.ActiveRecord(), 0);
  // Rows read out of turn through the window.
  link.SetActiveRecord(1);
  // Choosing another row of the window makes the fields read from that row while the dataset's
  // cursor stays put. ActiveRecord has to be set back afterwards.
  EXPECT_EQ(q->FieldByName("SortID")->AsInteger(), 2);
  link.SetActiveRecord(0);
  EXPECT_EQ(q->FieldByName("SortID")->AsInteger(), 1);

  link.Events.clear();
  q->Next();
  q->Next();
  EXPECT_EQ(link.ActiveRecord(), 1);
  // The first Next moves inside the window, so the distance is 0. The second goes past its lower
  // edge: the window slides by one row, and the active record stays at index 1.
  EXPECT_EQ(link.Events, (std::vector<String>{"scrolled 0", "scrolled 1"}));

  link.Events.clear();
  q->DisableControls();
  q->DisableControls();
  q->First();
  q->Last();
  q->EnableControls();
  // DisableControls counts its calls, so the first EnableControls changes nothing and the moves in
  // between go unreported. The last one lets the link catch up with a single "changed".
  EXPECT_EQ(link.Events, (std::vector<String>{"disabled"}));
  q->EnableControls();
  EXPECT_EQ(link.Events, (std::vector<String>{"disabled", "enabled", "changed"}));

  link.Events.clear();
  q->Edit();
  q->FieldByName("MenuMemo")->SetAsString("m");
  q->Post();
  // "update" comes before "browsing": the link is asked for a pending value while the record can
  // still take it.
  EXPECT_EQ(link.Events, (std::vector<String>{"editing", "record -", "record MenuMemo", "update", "browsing", "changed"}));
  q->Close();
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(link.Events.back(), "inactive");
}

TEST_F(DataSetTest, FieldDataLinkEditsThroughAutoEdit) {
  std::unique_ptr<TADOQuery> q(Query("select * from AreaInfoCL order by AreaID"));
  TDataSource src(nullptr);
  src.SetDataSet(q.get());
  TFieldDataLink link;
  link.SetDataSource(&src);
  link.SetFieldName("AreaName");
  ASSERT_NE(link.Field(), nullptr);
  EXPECT_TRUE(link.CanModify());
  EXPECT_TRUE(link.Edit());
  EXPECT_EQ(q->State(), dsEdit);
  // Modify marks the link as holding a change; the Post below clears the mark.
  link.Modify();
  link.Field()->SetAsString("typed");
  q->Post();
  EXPECT_FALSE(link.Modified());
  EXPECT_EQ(Scalar("select AreaName from AreaInfoCL where AreaID = 0").AsString(), "typed");
  // Without AutoEdit the link may not start an edit, so Edit answers false and the dataset keeps
  // browsing.
  src.AutoEdit = false;
  EXPECT_FALSE(link.Edit());
  EXPECT_EQ(q->State(), dsBrowse);

  // A required field left empty sends the focus to the control bound to it.
  static TComponent* focused = nullptr;
  DBFocusControlProc = [](TComponent* c) {
    focused = c;
    return true;
  };
  TComponent control(nullptr);
  link.Control = &control;
  link.Field()->Required = true;
  q->Edit();
  link.Field()->Clear();
  // The empty required field stops the Post, and the dataset passes the control of the field's
  // link to the focus hook before the error goes out.
  EXPECT_THROW(q->Post(), EDatabaseError);
  EXPECT_EQ(focused, &control);
  q->Cancel();
  // The hook is global, so it is cleared before the local control ends.
  DBFocusControlProc = nullptr;

  // A field that cannot change answers false in every state of the record,
  // and leaves the record as it was: browsed, or already in edit through
  // another field.
  src.AutoEdit = true;
  link.Field()->Required = false;
  link.Field()->ReadOnly = true;
  EXPECT_FALSE(link.Edit());
  EXPECT_EQ(q->State(), dsBrowse);
  q->Edit();
  EXPECT_FALSE(link.Edit());
  EXPECT_EQ(q->State(), dsEdit);
  q->Cancel();
}

// A calculated field is changed through the fields behind it: on a dataset
// that cannot change, Edit answers false and leaves the record alone.
TEST_F(DataSetTest, FieldDataLinkEditAnswersFalseForACalculatedFieldOfAReadOnlyDataSet) {
  std::unique_ptr<TADOQuery> ro(Query("select * from AreaInfoCL order by AreaID", false));
  // The lock type is set before Open, which then yields a dataset that cannot be modified.
  ro->LockType = ltReadOnly;
  auto* calc = new TWideStringField(ro.get());
  calc->SetFieldName("Shown");
  calc->FieldKind = fkCalculated;
  calc->SetDataSet(ro.get());
  ro->Open();
  ASSERT_FALSE(ro->CanModify());
  TDataSource roSrc(nullptr);
  roSrc.SetDataSet(ro.get());
  TFieldDataLink calcLink;
  calcLink.SetDataSource(&roSrc);
  calcLink.SetFieldName("Shown");
  ASSERT_NE(calcLink.Field(), nullptr);
  EXPECT_NO_THROW(EXPECT_FALSE(calcLink.Edit()));
  EXPECT_EQ(ro->State(), dsBrowse);
}

// Fields declared inside a dataset in a form's text are created with it and become its persistent
// fields.
TEST_F(DataSetTest, PersistentFieldsFromAFormFile) {
  const char* text =
      "object DM: TComponent\n"
      "  object ADOMainC: TADOConnection\n"
      "    LoginPrompt = False\n"
      "    Mode = cmShareExclusive\n"
      "  end\n"
      "  object asMenu: TADOQuery\n"
      "    Connection = ADOMainC\n"
      "    SQL.Strings = (\n"
      "      'select * from Menu order by MenuID')\n"
      "    object asMenuMenuID: TWideStringField\n"
      "      DisplayLabel = '编号'\n"
      "      FieldName = 'MenuID'\n"
      "      Size = 20\n"
      "    end\n"
      "    object asMenuPrice1: TBCDField\n"
      "      DisplayLabel = '价格'\n"
      "      FieldName = 'Price1'\n"
      "      DisplayFormat = '#0.00'\n"
      "    end\n"
      "  end\n"
      "end\n";
  const String database = Conn->ConnectionString;
  // The connection in the text asks for exclusive use, so the fixture's own connection has to let
  // go of the database first.
  Conn->Close();
  TComponent root(nullptr);
  ReadComponentText(text, &root);
  auto* conn = dynamic_cast<TADOConnection*>(root.FindComponent("ADOMainC"));
  auto* menu = dynamic_cast<TADOQuery*>(root.FindComponent("asMenu"));
  ASSERT_NE(conn, nullptr);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Connection(), conn);
  // The text carries no connection string; the test database is filled in before anything is
  // opened.
  conn->SetConnectionString(database);
  menu->Open();
  // The statement selects every column, but only the two declared fields exist.
  EXPECT_EQ(menu->FieldCount(), 2);
  EXPECT_EQ(menu->Fields()->Fields(1)->DisplayLabel(), "价格");
  EXPECT_EQ(menu->FieldByName("Price1")->DisplayText(), "12.50");
  // The field stands inside the query in the text, yet its owner is the root, like that of the
  // other components.
  EXPECT_EQ(menu->Fields()->Fields(0)->Owner(), &root);
  conn->Close();
  // Closing the connection closes the datasets that use it.
  EXPECT_FALSE(menu->Active());
}

TEST_F(DataSetTest, MemoThroughBlobStreamsAndStringLists) {
  std::unique_ptr<TADOQuery> q(Query("select * from Employee where EMPID = 'W01'"));
  auto* memo = dynamic_cast<TMemoField*>(q->FieldByName("Descript"));
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->IsBlob());
  q->Edit();
  {
    // The braces end the stream before Post, so no writer is left on the field when the record is
    // stored.
    std::unique_ptr<TStream> out(q->CreateBlobStream(memo, bmWrite));
    const String text = "第一行\r\n second";
    out->WriteBuffer(text.data(), static_cast<int>(text.size()));
  }
  q->Post();
  EXPECT_EQ(Scalar("select Descript from Employee where EMPID = 'W01'").AsString(), "第一行\r\n second");
  std::unique_ptr<TStream> in(q->CreateBlobStream(memo, bmRead));
  // The size counts bytes: in UTF-8 the three Chinese characters take nine, the line break two and
  // " second" seven, 18 in all.
  EXPECT_EQ(in->Size(), static_cast<std::int64_t>(String("第一行\r\n second").size()));
  TStringList lines;
  // Assign breaks the memo's text into lines and keeps the blank that starts the second one.
  lines.Assign(memo);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[1], " second");
  lines.SetText("a\nb\n");
  q->Edit();
  memo->Assign(&lines);
  q->Post();
  // Compared with the list's own text and not the literal, so the check holds whichever line break
  // the list writes.
  EXPECT_EQ(memo->AsString(), lines.Text());
}
