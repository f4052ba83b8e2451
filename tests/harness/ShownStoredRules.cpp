// The shown-equals-stored harness's rules read back what a control stored
// and shows, and each finds the fault it exists for in its own test.
#include "ShownStoredRound.h"

namespace shown_stored {

// A float read back as the one a text of at most fifteen digits reads as:
// the nearest double, give or take its last bit (a digit lost at the
// fifteenth place is some ten of those).
static bool SameDouble(double got, double want) {
  return std::fabs(got - want) <= 2 * std::numeric_limits<double>::epsilon() * std::fabs(want);
}

// Whether `Shown`, what a control shows for its field, is the row's
// value as stored, read by SQL and read as the harness reads a typed
// text: 1 it is, 0 it is not, -1 the text says nothing certain. `Stored`
// gets the stored value as the row holds it.
int ShownStoredRound::ShowsStored(const TShownControl& c, TWinControl* control, const String& Shown, int Record, String& Stored) {
  const String name = c.Field;
  std::unique_ptr<TListedQuery> q(Open("select " + name + " from Items where Id = " + IntToStr(Record)));
  if (q->Eof()) return -1;
  TField* f = q->Fields()->Fields(0);
  Stored = StoredValueText(f);
  // A rich edit's field holds rich text: what it reads as, through a
  // reader of its own.
  if (String(c.Name).find("RichEdit_Note") != String::npos)
    return StripLineEnds(Shown) == StripLineEnds(c.Expected(control, f)) ? 1 : 0;
  if (name == "Name" || name == "Note") return Shown == (f->IsNull() ? String() : f->AsString()) ? 1 : 0;
  if (Shown.empty()) return f->IsNull() ? 1 : 0;
  if (name == "Day") {
    harness::TDateParts shown;
    if (!ReadDate(Shown, shown)) return -1;
    if (f->IsNull()) return 0;
    return StoredParts(f) == shown ? 1 : 0;
  }
  long long digits = 0;
  int scale = 0;
  if (!ReadDecimal(Shown, digits, scale)) return -1;
  if (f->IsNull()) return 0;
  if (name == "Qty") {
    for (int i = 0; i < scale; ++i) {
      if (digits % 10 != 0) return 0;
      digits /= 10;
    }
    return f->AsLargeInt() == digits ? 1 : 0;
  }
  if (name == "Price") {
    // A focused edit of money in its currency form shows it to the
    // currency's decimals.
    if (c.PrepareField) c.PrepareField(f);
    if (const std::optional<String> edit = CurrencyEditText(f); edit && control->Focused()) return Shown == *edit ? 1 : 0;
    if (scale > 4) return -1;
    for (int i = scale; i < 4; ++i) digits *= 10;
    return f->AsCurrency().Val == digits ? 1 : 0;
  }
  if (name == "Rate") {
    const double want = std::strtod(Shown.c_str(), nullptr), got = f->AsFloat();
    return SameDouble(got, want) ? 1 : 0;
  }
  return -1;
}

// What the stored row, read by SQL, holds of a number field after
// `typed` was typed into its control, against the typed number with the
// field's decimals (whole numbers, money to four places, floats as read):
// empty when they agree or the text says nothing certain.
String ShownStoredRound::StoredNumberFault(const String& Field, const String& Typed, int Record) {
  std::unique_ptr<TListedQuery> q(Open("select " + Field + " from Items where Id = " + IntToStr(Record)));
  TField* stored = q->Fields()->Fields(0);
  const String shown = StoredValueText(stored);
  auto fault = [&](const String& want) {
    return "typed " + Quoted(Typed) + " into " + Field + " but stored " + Quoted(shown) + ", not " + want;
  };
  if (Typed.empty()) return stored->IsNull() ? String() : fault("null");
  long long digits = 0;
  int scale = 0;
  if (!ReadDecimal(Typed, digits, scale)) return String();
  if (stored->IsNull()) return fault("a number");
  if (Field == "Qty") {
    long long whole = digits;
    for (int i = 0; i < scale; ++i) {
      if (whole % 10 != 0) return String();  // a fraction: refused, or not certain
      whole /= 10;
    }
    // A whole number past the range of a LONG has no place in the
    // field: it is refused (this is asked only where nothing refused it).
    if (whole > 2147483647LL || whole < -2147483648LL)
      return fault("a refusal, " + Quoted(Typed) + " being past the range of a whole number");
    return stored->AsLargeInt() == whole ? String() : fault(IntToStr(static_cast<int>(whole)));
  }
  if (Field == "Price") {
    if (scale > 4) return String();
    long long raw = digits;
    for (int i = scale; i < 4; ++i) raw *= 10;
    return stored->AsCurrency().Val == raw ? String() : fault(PlainMoney(raw));
  }
  const double want = std::strtod(Typed.c_str(), nullptr), got = stored->AsFloat();
  return SameDouble(got, want) ? String() : fault(FloatText(want));
}

// What the stored row holds of a date field after `Typed` was typed into
// its edit or cell: empty when it is the date typed (its day alone in a
// field of dates only) or the text says nothing certain.
String ShownStoredRound::StoredDateFault(const String& Field, const String& Typed, int Record) {
  std::unique_ptr<TListedQuery> q(Open("select " + Field + " from Items where Id = " + IntToStr(Record)));
  TField* stored = q->Fields()->Fields(0);
  const String shown = stored->IsNull() ? String("null") : PartsText(StoredParts(stored));
  auto fault = [&](const String& want) {
    return "typed " + Quoted(Typed) + " into " + Field + " but stored " + Quoted(shown) + ", not " + want;
  };
  if (Typed.empty()) return stored->IsNull() ? String() : fault("null");
  harness::TDateParts want;
  if (!ReadDate(Typed, want)) return String();
  if (Field == "Born") want.H = want.N = want.S = 0;
  const String wanted = PartsText(want);
  return shown == wanted ? String() : fault(wanted);
}

// What a grid's data rows show against the rows as stored, read again by
// SQL and formatted by the fresh fields of that reading (a column of dates
// by the harness): a row is known by the record it is of, or by its place.
// Empty when every cell agrees.
String ShownStoredRound::CellsFault(const TShownControl& c, TWinControl* control) {
  const TShownCells shown = c.Cells(control);
  std::unique_ptr<TListedQuery> q(Open("select * from Items order by Id"));
  std::vector<std::map<String, String>> stored;
  String table;
  for (; !q->Eof(); q->Next()) {
    std::map<String, String> row;
    for (int i = 0; i < q->FieldCount(); ++i) {
      TField* f = q->Fields()->Fields(i);
      const std::optional<String> own = ExpectedFieldText(f);
      // (A number the harness cannot write matches whatever is shown.)
      String text = own ? *own : String("\x01any");
      if (f->FieldName == "Born") text = DateOnlyText(nullptr, f);
      // Grid family A marks a memo cell instead of showing its text.
      else if (f->FieldName == "Note" && String(c.Name).rfind("gridA_", 0) == 0) text = "(Memo)";
      // Grid family B shows a null as an empty cell.
      else if (f->IsNull() && String(c.Name).rfind("gridB_", 0) == 0) text = String();
      row[f->FieldName] = text;
      table += text + "|";
    }
    stored.push_back(row);
  }
  const int rows = static_cast<int>(stored.size());
  // The grid is high enough for three rows at least.
  if (static_cast<int>(shown.size()) < std::min(rows, 3) || static_cast<int>(shown.size()) > rows)
    return "the grid shows " + IntToStr(static_cast<int>(shown.size())) + " rows of " + IntToStr(rows) +
           " stored " + Quoted(table);
  // Each row is known by the record it is of in the grid's dataset (the
  // Id the row shows is a cell like any other).
  auto recordOf = [](const std::vector<std::pair<String, String>>& row, String& id) {
    for (const auto& [name, text] : row)
      if (name == kRecordId) {
        id = text;
        return true;
      }
    return false;
  };
  // Records posted with no Id get the next ones from the database, which
  // the dataset does not read back: their rows show no Id. Each is one of
  // the stored rows no other row is of, the one whose cells it shows.
  std::vector<int> unseen;
  for (int i = 0; i < rows; ++i) {
    const String id = stored[static_cast<std::size_t>(i)]["Id"];
    String of;
    if (std::none_of(shown.begin(), shown.end(), [&](const auto& r) { return recordOf(r, of) && of == id; }))
      unseen.push_back(i);
  }
  std::map<std::size_t, int> given;
  for (std::size_t k = 0; k < shown.size(); ++k) {
    String id;
    if (!recordOf(shown[k], id) || !id.empty() || unseen.empty()) continue;
    auto fits = [&](int i) {
      const auto& row = stored[static_cast<std::size_t>(i)];
      return std::all_of(shown[k].begin(), shown[k].end(), [&](const auto& p) {
        const auto it = row.find(p.first);
        return p.first == "Id" || it == row.end() || it->second == p.second || it->second == "\x01any";
      });
    };
    auto it = std::find_if(unseen.begin(), unseen.end(), fits);
    if (it == unseen.end()) it = unseen.end() - 1;  // reported against the last one stored
    given[k] = *it;
    stored[static_cast<std::size_t>(*it)].erase("Id");
    unseen.erase(it);
  }
  for (std::size_t k = 0; k < shown.size(); ++k) {
    int at = static_cast<int>(k);
    String id;
    if (given.count(k)) {
      at = given[k];
    } else if (recordOf(shown[k], id)) {
      at = -1;
      for (int i = 0; i < rows; ++i)
        if (stored[static_cast<std::size_t>(i)]["Id"] == id) at = i;
      if (at < 0) return "a row is of the record with Id " + Quoted(id) + " that is not stored " + Quoted(table);
    }
    if (at >= rows) return "the grid shows a row past the stored ones " + Quoted(table);
    for (const auto& [name, text] : shown[k]) {
      auto& row = stored[static_cast<std::size_t>(at)];
      const auto it = row.find(name);
      if (it != row.end() && it->second != text && it->second != "\x01any")
        return "cell " + name + " shows " + Quoted(text) + " but stored " + Quoted(it->second) + " (row " +
               IntToStr(static_cast<int>(k) + 1) + ", table " + Quoted(table) + ")";
    }
  }
  return String();
}

// Each rule of the round finds the fault it exists for: a short sequence
// whose stored row every rule passes, then the same with one stored value
// made wrong as a faulty control would store it (and, where the control
// shows it, read again by the control); the rule must name it.
struct TRuleCase {
  const char* Rule;  // what the finding must hold
  const char* Control;
  int Record;
  bool ReadOnly;
  std::vector<TStep> Steps;
  const char* Fault;  // SQL putting the fault into the stored row
  bool Reload;        // the control shows the faulty row (else it shows what it had)
  // Instead of the SQL: the fault put into how the control's dataset shows
  // a field (Fault says what it is).
  std::function<void(TDataSet*)> Shows = nullptr;
};

class ShownStoredRules : public ShownStoredRound {};

TEST_F(ShownStoredRules, RulesFindTheirFaults) {
  auto control = [](const char* name) -> const TShownControl* {
    for (const TShownControl& c : Controls())
      if (String(c.Name) == name) return &c;
    return nullptr;
  };
  const TStep selectAll{TAct::Key, "", VK_HOME, SIM_SHIFT};
  const TStep post{TAct::NavPost};
  auto typed = [](const char* t) { return TStep{TAct::Type, t}; };
  auto cell = [](const char* t, const char* column) { return TStep{TAct::Type, t, 0, 0, false, column}; };
  const std::vector<TRuleCase> cases = {
      {"into Qty but stored", "platform_DBEdit_Qty", 1, false, {selectAll, typed("42"), post},
       "update Items set Qty = 43 where Id = 1", true},
      {"into Price but stored", "platform_DBEdit_Price", 1, false, {selectAll, typed("7.05"), post},
       "update Items set Price = 7.1 where Id = 1", true},
      // A minus lost between 0 and -1; a float's fifteenth digit lost.
      {"into Price but stored", "platform_DBEdit_Price", 1, false, {selectAll, typed("-0.5"), post},
       "update Items set Price = 0.5 where Id = 1", false},
      {"shown \"0.123456789012345\" but stored", "platform_DBEdit_Rate", 1, false, {selectAll, typed("0.123456789012345"), post},
       "update Items set Rate = 0.12345678901234 where Id = 1", false},
      {"into Name but stored", "platform_DBEdit_Name", 2, false, {typed("Q9"), post},
       "update Items set Name = 'Q' where Id = 2", true},
      {"into Note but stored", "platform_DBMemo_Note", 1, false, {typed("ab"), post},
       "update Items set Note = 'colda' where Id = 1", true},
      {"the reader cannot read", "gridA_richedit_wwDBRichEdit_Note", 1, false, {typed("x"), post},
       "update Items set Note = '{\\rtf1 cold\\''4' where Id = 1", false},
      {"toggled 1 times", "platform_DBCheckBox_Flag", 1, false, {TStep{TAct::Type, " ", 0, 0, true}, post},
       "update Items set Flag = 1 where Id = 1", true},
      {"unchangeable record", "platform_DBEdit_Name", 1, true, {typed("Q")},
       "update Items set Name = 'Colb' where Id = 1", false},
      // The money shown in its display format against the stored value:
      // typed 12.125, shown "¥12.13" (half a fen away from zero), stored
      // 12.5 by a faulty control.
      {"shown \"¥12.13\" but stored \"¥12.50\"", "platform_DBEdit_PriceFormatted", 1, false,
       {selectAll, typed("12.125"), post}, "update Items set Price = 12.5 where Id = 1", false},
      {"shown \"¥12.13\" but stored \"¥12.50\"", "gridB_DBEditEh_PriceFormatted", 1, false,
       {selectAll, typed("12.125"), post}, "update Items set Price = 12.5 where Id = 1", false},
      // Money in its currency form (the regional currency sign, no
      // display format) alike.
      {"shown \"\xEF\xBF\xA5" "12.13\" but stored \"\xEF\xBF\xA5" "12.50\"", "platform_DBEdit_PriceCurrency", 1,
       false, {selectAll, typed("12.125"), post}, "update Items set Price = 12.5 where Id = 1", false},
      {"shown \"\xEF\xBF\xA5" "12.13\" but stored \"\xEF\xBF\xA5" "12.50\"", "gridB_DBEditEh_PriceCurrency", 1,
       false, {selectAll, typed("12.125"), post}, "update Items set Price = 12.5 where Id = 1", false},
      // Money below a yuan shown by a display format's negative section
      // (the minus after it), stored with its minus lost.
      {"shown \"0.50-\" but stored \"0.50\"", "gridA_wwDBEdit_PriceMinusAfter", 1, false,
       {selectAll, typed("-0.5"), post}, "update Items set Price = 0.5 where Id = 1", false},
      // A lookup that shows a label of each key, storing the label chosen
      // instead of its key.
      {"chose \"Juice\" but stored \"Juice 果汁\"", "platform_DBLookupComboBox_NameLabelled", 1, false,
       {TStep{TAct::Key, "", VK_F4}, TStep{TAct::Key, "", VK_DOWN}, TStep{TAct::Enter}},
       "update Items set Name = 'Juice 果汁' where Id = 1", false},
      // A cell opened by F2, typed or pasted on after the text it held,
      // stored as the typing alone.
      {"typed \"Colax\" into the cell but stored \"x\"", "gridB_grid_DBGridEh", 1, false,
       {TStep{TAct::Key, "", VK_F2, 0, false, "Name"}, cell("x", "Name")}, "update Items set Name = 'x' where Id = 1",
       true},
      {"typed \"Cola汉字\" into the cell but stored \"汉字\"", "gridB_grid_DBGridEh", 1, false,
       {TStep{TAct::Key, "", VK_F2, 0, false, "Name"}, TStep{TAct::Paste, "汉字", 0, SIM_CONTROL, false, "Name"}},
       "update Items set Name = '汉字' where Id = 1", true},
      {"into Qty but stored", "gridB_grid_DBGridEh", 1, false,
       {TStep{TAct::Key, "", VK_F2, 0, false, "Qty"}, cell("3", "Qty")}, "update Items set Qty = 3 where Id = 1", true},
      // A cell typed into written into the column beside it too, or into
      // another record.
      {"Qty of record 1 changed", "platform_DBGrid", 1, false, {cell("4", "Price")},
       "update Items set Qty = 13 where Id = 1", true},
      {"Name of record 2 changed", "gridA_grid_wwDBGrid", 1, false, {cell("Z", "Name")},
       "update Items set Name = 'Z' where Id = 2", true},
      {"into the cell but stored", "skin_suiDBGrid", 3, false, {cell("Z", "Name")},
       "update Items set Name = 'Y' where Id = 3", true},
      // A date and a flag shown other than stored (the evening's hour on
      // the morning's clock, a flag not set): the harness writes the
      // stored ones itself.
      {"shown \"2024-03-15 08:30:00\" but stored \"2024-03-15 20:30:00\"", "platform_DBEdit_Day", 1, false,
       {selectAll, typed("2024-03-15 08:30:00"), post}, "update Items set Day = '2024-03-15 20:30:00' where Id = 1",
       false},
      // A grid that shows a flag's words swapped, a date with its minute
      // where the month goes, in its cells.
      // (A cell typed into takes the grid to its column and those beside.)
      {"cell Flag shows \"False\" but stored \"True\"", "platform_DBGrid", 1, false,
       {cell("2024-03-16", "Born")}, "the flag's words swapped", false,
       [](TDataSet* d) { dynamic_cast<TBooleanField*>(d->FieldByName("Flag"))->SetDisplayValues("False;True"); }},
      {"cell Day shows \"2024-30-15 08:30:00\" but stored \"2024-03-15 08:30:00\"", "gridB_grid_DBGridEh", 1,
       false, {cell("2024-03-15 08:30:00", "Day")}, "the minute where the month goes", false,
       [](TDataSet* d) { dynamic_cast<TDateTimeField*>(d->FieldByName("Day"))->SetDisplayFormat("yyyy-nn-dd hh:nn:ss"); }},
  };
  for (const TRuleCase& k : cases) {
    const TShownControl* c = control(k.Control);
    ASSERT_NE(c, nullptr) << k.Control;
    Tamper = nullptr;
    EXPECT_EQ(RunSequence(*c, k.Steps, k.Record, k.ReadOnly), "")
        << k.Control << ": the stored row breaks a rule before any fault is put in: " << Describe(k.Steps);
    Tamper = [this, &k] {
      if (k.Shows) k.Shows(Items);
      else Run(k.Fault);
    };
    TamperReloads = k.Reload;
    RunSequence(*c, k.Steps, k.Record, k.ReadOnly);
    Tamper = nullptr;
    String found;
    for (const String& f : Findings) found += (found.empty() ? "" : "; ") + f;
    EXPECT_NE(found.find(k.Rule), String::npos)
        << k.Control << ": the rule \"" << k.Rule << "\" did not find: " << k.Fault << "\n  steps: " << Describe(k.Steps)
        << "\n  found: " << (found.empty() ? String("nothing") : found);
  }
}

// The harness's own writing of money: the value and the display format
// alone, half a fen away from zero.
TEST(ShownStoredMoney, TextFromValueAndFormat) {
  const struct {
    long long Raw;
    const char* Format;
    const char* Text;
  } cases[] = {
      {125000, "¥0.00", "¥12.50"},      {121250, "¥0.00", "¥12.13"},   {121249, "¥0.00", "¥12.12"},
      {-121250, "¥0.00", "-¥12.13"},    {-40, "¥0.00", "¥0.00"},       {-50, "¥0.00", "-¥0.01"},
      {999999999991234LL, "#,##0.00", "99,999,999,999.12"},    {5, "0.00", "0.00"},
      {121250, "", "\xEF\xBF\xA5" "12.13"}, {123456789050, "", "\xEF\xBF\xA5" "12,345,678.91"},
      {-121250, "", "-\xEF\xBF\xA5" "12.13"}, {0, "", "\xEF\xBF\xA5" "0.00"},
      // A second section for negative values, written without a sign.
      {-5000, "0.00;0.00-", "0.50-"},   {-10000, "0.00;0.00-", "1.00-"}, {5000, "0.00;0.00-", "0.50"},
      {-999999999999900LL, "0.00;0.00-", "99999999999.99-"},
  };
  for (const auto& c : cases) {
    const std::optional<String> text = MoneyText(c.Raw, c.Format);
    EXPECT_TRUE(text && *text == c.Text) << c.Raw << " in \"" << c.Format << "\": " << (text ? *text : String("nothing"));
  }
  EXPECT_FALSE(MoneyText(1000000000000000LL, ""));
  // A negative value that rounds to nothing in its section is not written.
  EXPECT_FALSE(MoneyText(-40, "0.00;0.00-"));
}

// The harness's own writing of dates, times and flags: stored values
// (days since 1899-12-30) and formats, the texts written out by hand.
// The float comparison of the rules: a float read back is the one its text
// reads as give or take its last bits, of whatever size and sign, and no
// further: a digit lost or changed at the fifteenth place is a fault.
TEST(ShownStoredTexts, AFloatReadBackIsItsTextToItsLastBitsAndNoFurther) {
  struct Case {
    const char* want;  // the text typed or shown
    double got;        // read back
    bool same;
  };
  const double rate = std::strtod("0.123456789012345", nullptr);
  const double small = std::strtod("1.23456789012345e-5", nullptr);
  const double large = std::strtod("123456789012345", nullptr);
  const Case cases[] = {
      {"0.123456789012345", rate, true},
      {"0.123456789012345", std::nextafter(rate, 1.0), true},
      {"0.123456789012345", std::nextafter(rate, 0.0), true},
      {"0.123456789012345", 0.12345678901234, false},   // the fifteenth digit lost
      {"0.123456789012345", 0.123456789012346, false},  // and changed
      {"-0.123456789012345", -rate, true},
      {"-0.123456789012345", std::nextafter(-rate, 0.0), true},
      {"-0.123456789012345", -0.12345678901234, false},
      {"-0.123456789012345", rate, false},  // the minus lost
      {"1.23456789012345e-5", small, true},
      {"1.23456789012345e-5", 1.2345678901234e-5, false},
      {"123456789012345", large, true},
      {"123456789012345", 123456789012344.0, false},
      {"0", 0.0, true},
      {"0", 1e-300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.want) + " read back as " + std::to_string(c.got));
    EXPECT_EQ(SameDouble(c.got, std::strtod(c.want, nullptr)), c.same);
  }
}

TEST(ShownStoredTexts, DatesAndFlagsFromValueAndFormat) {
  const double evening = (20 * 3600 + 5 * 60 + 9) / 86400.0;  // 20:05:09
  TFormatSettings slashes = FormatSettings;
  slashes.DateSeparator = '/';
  slashes.TimeSeparator = '.';
  const struct {
    double Value;
    const char* Format;
    const char* Text;
    bool Slashes = false;
  } cases[] = {
      // The 24-hour clock; the month and the minute apart.
      {45366 + evening, "yyyy-mm-dd hh:nn:ss", "2024-03-15 20:05:09"},
      {45366 + evening, "yyyy-MM-dd HH:mm", "2024-03-15 20:05"},
      {45366 + 8.5 / 24, "yyyy-mm-dd hh:nn:ss", "2024-03-15 08:30:00"},
      {45366 + 8.5 / 24, "hh:mm:ss", "08:30:00"},
      // Without leading zeros; two-digit years.
      {45366 + evening, "yy-m-d h:n:s", "24-3-15 20:5:9"},
      {38354, "yy-m-d", "05-1-2"},
      {36525.75, "yy-mm-dd hh", "99-12-31 18"},
      {45366, "d.m.yyyy", "15.3.2024"},
      // The separators of the settings; quoted texts.
      {45366 + evening, "yyyy/mm/dd hh:nn", "2024/03/15 20.05", true},
      {45366 + evening, "yyyy/mm/dd hh:nn", "2024-03-15 20:05"},
      {45366, "'Day' dd \"of\" mm", "Day 15 of 03"},
      // A leap day, the first day, days before it (the time still after
      // midnight), the first and last days of the calendar, a time that
      // rounds to the next midnight.
      {45351, "yyyy-mm-dd", "2024-02-29"},
      {0, "yyyy-mm-dd hh:nn:ss", "1899-12-30 00:00:00"},
      {-1.25, "yyyy-mm-dd hh:nn", "1899-12-29 06:00"},
      {2, "yyyy-mm-dd", "1900-01-01"},
      {-693593, "yyyy-mm-dd", "0001-01-01"},
      {2958465, "yyyy-mm-dd", "9999-12-31"},
      {45366.9999999999, "yyyy-mm-dd hh:nn:ss", "2024-03-16 00:00:00"},
  };
  for (const auto& c : cases) {
    const std::optional<String> text =
        harness::DateText(c.Format, harness::DateParts(c.Value), c.Slashes ? slashes : FormatSettings);
    EXPECT_TRUE(text && *text == c.Text) << c.Value << " in \"" << c.Format << "\": " << (text ? *text : String("nothing"));
  }
  // Names of months and days and the am/pm markers are not written.
  for (const char* format : {"dddd", "mmm yyyy", "hh:nn am/pm", "yyyyy"})
    EXPECT_FALSE(harness::DateText(format, harness::DateParts(45366))) << format;

  const struct {
    bool Value;
    const char* Words;
    const char* Text;
  } flags[] = {{true, "", "True"},     {false, "", "False"}, {true, "是;否", "是"},
               {false, "是;否", "否"}, {true, "Yes", "Yes"}, {false, "Yes", ""}};
  for (const auto& f : flags)
    EXPECT_EQ(harness::FlagText(f.Value, f.Words), f.Text) << f.Value << " in \"" << f.Words << "\"";
}


}  // namespace shown_stored
