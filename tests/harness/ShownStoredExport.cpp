// Grid family B's exports, on rows drawn at random: a grid over a table of
// texts (tabs, line breaks of every kind, double quotes, Chinese, empty and
// null ones), money (none to four decimals, negative, null), whole numbers
// and dates (a day alone, a day and a time to the second, the ends of months
// of 28, 29, 30 and 31 days, null), the money and the dates shown with a
// display format of their own or none. Each sequence writes the whole grid
// as CSV and as text, puts other values into every row, and reads the text
// back into the grid. Then:
//  - "read back": every row stores again, column by column, what it stored
//    before the export, and no box appeared;
//  - "CSV shows": the CSV holds a row per record and, in each cell, what the
//    grid shows for that cell, the harness's own writing of the stored value
//    (texts as stored, money, numbers and dates as ExpectedFieldText writes
//    them), read back from its double quotes by the harness.
// A failing sequence is printed with its seed and number; its rows are few,
// so that it is not shortened. ShownStoredExportRules puts the fault each
// rule exists for into what the export wrote or read back.
#include <cstring>

#include "ShownStoredRound.h"
#include "rtl/Streams.h"

namespace shown_stored {
namespace {

constexpr std::uint32_t kExportSeed = 20261216;
constexpr int kExportCount = 60;

// The texts a cell may hold (nullptr: null).
const std::vector<const char*> kTexts = {"plain",   "宫保鸡丁",      "tab\there", "line1\r\nline2", "lf\nonly",
                                         "cr\ronly", "say \"hi\"", "\"",        "",              nullptr,
                                         "a,b;c",   " padded ",      "🍔 汉堡",    "'quoted'"};
// Money: none to four decimals, negative, null.
const std::vector<const char*> kPrices = {"12.5", "1234.5", "0.01", "-6.5", "0", "12.345", "7.1234", "99999.99",
                                          "-0.005", "18", nullptr};
const std::vector<const char*> kCounts = {"0", "7", "-1", "2147483647", nullptr};
// A day alone, a day and a time, the ends of months of every length.
const std::vector<const char*> kMoments = {"2026-12-14 09:10:37", "2026-01-02", "2024-02-29", "2023-02-28 23:59:59",
                                           "2024-04-30 00:00:01", "2024-01-31", "2025-11-30 12:00:00", nullptr};
const std::vector<const char*> kPriceFormats = {"", "¥#,##0.00", "0.00;0.00-"};
const std::vector<const char*> kMomentFormats = {"", "yyyy年mm月dd日 hh:nn", "yyyy-mm-dd"};
const char* const kColumns[] = {"Name", "Price", "Qty", "Sold", "Note"};

struct TExportRow {
  const char* Cells[5];
};
struct TExportCase {
  std::vector<TExportRow> Rows;
  const char* PriceFormat = "";
  const char* MomentFormat = "";
};

TExportCase MakeExportCase(TPick& pick) {
  TExportCase c;
  const int rows = 1 + pick.Below(6);
  for (int r = 0; r < rows; ++r)
    c.Rows.push_back({{pick.One(kTexts), pick.One(kPrices), pick.One(kCounts), pick.One(kMoments), pick.One(kTexts)}});
  c.PriceFormat = pick.One(kPriceFormats);
  c.MomentFormat = pick.One(kMomentFormats);
  return c;
}

String CellName(const char* v) { return v ? Quoted(v) : String("null"); }
String DescribeCase(const TExportCase& c) {
  String out = "Price shown " + (String(c.PriceFormat).empty() ? String("as money") : Quoted(c.PriceFormat)) +
               ", Sold shown " + (String(c.MomentFormat).empty() ? String("as a date") : Quoted(c.MomentFormat));
  for (const TExportRow& r : c.Rows) {
    out += "\n    row:";
    for (int k = 0; k < 5; ++k) out += String(k ? ", " : " ") + kColumns[k] + " " + CellName(r.Cells[k]);
  }
  return out;
}

// The cells of CSV text as the harness reads it: rows of cells, each
// between double quotes (doubled inside), separated by `Separator`, rows
// by CR LF; false for text not of that shape.
bool ReadCsv(const String& text, char Separator, std::vector<std::vector<String>>& rows) {
  rows.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    std::vector<String> row;
    for (;;) {
      if (at >= text.size() || text[at] != '"') return false;
      String cell;
      ++at;
      for (;;) {
        if (at >= text.size()) return false;
        if (text[at] == '"') {
          if (at + 1 < text.size() && text[at + 1] == '"') {
            cell += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        cell += text[at++];
      }
      row.push_back(cell);
      if (at < text.size() && text[at] == Separator) {
        ++at;
        continue;
      }
      break;
    }
    if (text.compare(at, 2, "\r\n") == 0) at += 2;
    else if (at < text.size()) return false;
    rows.push_back(std::move(row));
  }
  return true;
}

// A cell of the CSV as the grid's text is written there: a text a
// spreadsheet would take for a formula (after any apostrophes it begins
// with, a =, +, -, @, tab or carriage return, unless the whole text is a
// plain number) behind an apostrophe of its own.
String CsvCellOf(const String& shown) {
  const std::size_t at = shown.find_first_not_of('\'');
  if (at == String::npos || String("=+-@\t\r").find(shown[at]) == String::npos) return shown;
  if (at == 0) {
    const std::size_t digits = shown.find_first_not_of("0123456789.", 1);
    const bool number = digits == String::npos && shown.size() > 1 && shown.find('.') == shown.rfind('.') &&
                        shown.back() != '.';
    if (number) return shown;
  }
  return "'" + shown;
}

// A stored value as the harness compares it before and after: null, a
// text as stored, money to its last decimal, a moment to the second.
String StoredText(TField* f) {
  if (f->IsNull()) return "(null)";
  if (auto* d = dynamic_cast<TDateTimeField*>(f)) {
    if (const String* text = d->StoredText()) return *text;
    return *harness::DateText("yyyy-mm-dd hh:nn:ss", harness::DateParts(f->AsDateTime().Val));
  }
  if (f->DataType() == ftCurrency) return CurrToStr(f->AsCurrency());
  return f->AsString();
}

}  // namespace

class ShownStoredExport : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("create table Exported (Id COUNTER PRIMARY KEY, Name TEXT(40), Price CURRENCY, Qty LONG, Sold DATETIME, "
        "Note TEXT(40))");
  }

  std::vector<std::vector<String>> Stored() {
    std::vector<std::vector<String>> rows;
    TListedQuery* q = Open("select Name, Price, Qty, Sold, Note from Exported order by Id");
    for (q->First(); !q->Eof(); q->Next()) {
      std::vector<String> row;
      for (const char* c : kColumns) row.push_back(StoredText(q->FieldByName(c)));
      rows.push_back(row);
    }
    q->Close();
    return rows;
  }

  void Fail(const String& what) {
    if (Failure.empty()) Failure = what;
    Findings.push_back(what);
  }

  String RunExport(const TExportCase& c) {
    Failure.clear();
    Findings.clear();
    Run("delete from Exported");
    for (const TExportRow& r : c.Rows) {
      String values;
      for (int k = 0; k < 5; ++k) {
        const char* v = r.Cells[k];
        String one = !v ? String("null") : (k == 1 || k == 2) ? String(v) : "'" + StringReplace(v, "'", "''", TReplaceFlags() << rfReplaceAll) + "'";
        values += (k ? ", " : "") + one;
      }
      Run("insert into Exported (Name, Price, Qty, Sold, Note) values (" + values + ")");
    }
    const std::vector<std::vector<String>> before = Stored();
    TForm form(nullptr);
    form.SetBounds(40, 40, 700, 400);
    TListedQuery* table = Open("select * from Exported order by Id");
    static_cast<TNumericField*>(table->FieldByName("Price"))->DisplayFormat = c.PriceFormat;
    static_cast<TDateTimeField*>(table->FieldByName("Sold"))->SetDisplayFormat(c.MomentFormat);
    auto* source = new TDataSource(&form);
    source->SetDataSet(table);
    TWinControl* grid = MakeGridB(&form, source, std::vector<String>(std::begin(kColumns), std::end(kColumns)));
    form.Show();
    Pump();

    std::vector<String> boxes;
    TMemoryStream csv, text;
    boxes = AnsweringBoxes([&] {
      ExportGridB(grid, true, csv);
      ExportGridB(grid, false, text);
    });
    // What the grid shows, written by the harness from the rows as stored.
    std::vector<std::vector<String>> shown;
    for (table->First(); !table->Eof(); table->Next()) {
      std::vector<String> row;
      for (const char* col : kColumns) {
        TField* f = table->FieldByName(col);
        if (f->DataType() == ftString || f->DataType() == ftWideString)
          row.push_back(CsvCellOf(f->IsNull() ? String() : f->AsString()));
        else
          row.push_back(CsvCellOf(ExpectedFieldText(f).value_or("(not written by the harness)")));
      }
      shown.push_back(row);
    }
    // Other values in every row, then the text read back over them.
    Run("update Exported set Name = 'old', Price = 1, Qty = 1, Sold = '2000-01-01', Note = 'old'");
    table->Close();
    table->Open();
    text.SetPosition(0);
    if (TextFault) TextFault(text);
    text.SetPosition(0);
    std::vector<String> more = AnsweringBoxes([&] {
      try {
        ImportGridBText(grid, text);
        if (table->State() != dsBrowse) table->Post();
      } catch (const Exception& e) {
        Fail("read back: the import raised \"" + e.Message + "\"");
      }
    });
    boxes.insert(boxes.end(), more.begin(), more.end());
    form.Hide();
    table->Close();
    Pump();
    if (!boxes.empty()) Fail("read back: the export and import showed the box \"" + boxes.front() + "\"");
    const std::vector<std::vector<String>> after = Stored();
    if (after.size() != before.size())
      Fail("read back: " + IntToStr(static_cast<int>(after.size())) + " rows stored after the text was read back, " +
           IntToStr(static_cast<int>(before.size())) + " before");
    for (std::size_t r = 0; r < std::min(after.size(), before.size()); ++r)
      for (std::size_t k = 0; k < 5; ++k)
        if (after[r][k] != before[r][k]) {
          Fail("read back: row " + IntToStr(static_cast<int>(r + 1)) + " stores " + kColumns[k] + " " +
               Quoted(after[r][k]) + " after the text was read back, " + Quoted(before[r][k]) + " before");
          r = after.size();
          break;
        }
    // The CSV, cell by cell.
    String csvText(static_cast<const char*>(csv.Memory()), static_cast<std::size_t>(csv.Size()));
    if (CsvFault) CsvFault(csvText);
    std::vector<std::vector<String>> cells;
    if (!ReadCsv(csvText, GridBCsvSeparator(), cells)) {
      Fail("CSV shows: the CSV is not cells between double quotes: " + Quoted(csvText.substr(0, 80)));
    } else if (cells.size() != shown.size()) {
      Fail("CSV shows: " + IntToStr(static_cast<int>(cells.size())) + " rows in the CSV, " +
           IntToStr(static_cast<int>(shown.size())) + " records");
    } else {
      for (std::size_t r = 0; r < cells.size() && Failure.find("CSV") == String::npos; ++r) {
        if (cells[r].size() != 5) {
          Fail("CSV shows: row " + IntToStr(static_cast<int>(r + 1)) + " has " +
               IntToStr(static_cast<int>(cells[r].size())) + " cells");
          break;
        }
        for (std::size_t k = 0; k < 5; ++k)
          if (cells[r][k] != shown[r][k]) {
            Fail("CSV shows: row " + IntToStr(static_cast<int>(r + 1)) + " " + kColumns[k] + " is " +
                 Quoted(cells[r][k]) + " in the CSV, the grid shows " + Quoted(shown[r][k]));
            break;
          }
      }
    }
    return Failure;
  }

  String Failure;
  std::vector<String> Findings;
  std::function<void(TMemoryStream&)> TextFault;
  std::function<void(String&)> CsvFault;
};

TEST_F(ShownStoredExport, GridsWrittenAndReadBack) {
  const harness::TRound round = harness::RoundFromEnvironment(kExportSeed, kExportCount);
  int failures = 0, rows = 0;
  std::map<String, int> classes;
  for (int n = round.First; n < round.End(); ++n) {
    std::mt19937 random = harness::SequenceRandom(round.Seed, "GridsWrittenAndReadBack", n);
    TPick pick(random);
    const TExportCase c = MakeExportCase(pick);
    rows += static_cast<int>(c.Rows.size());
    for (const TExportRow& r : c.Rows) {
      if (r.Cells[1] && String(r.Cells[1]).find('.') != String::npos &&
          String(r.Cells[1]).size() - String(r.Cells[1]).find('.') > 3)
        classes["money past the fen"]++;
      if (r.Cells[3] && String(r.Cells[3]).size() > 10) classes["a time of day"]++;
      for (const int k : {0, 4})
        if (r.Cells[k] && String(r.Cells[k]).find_first_of("\t\r\n\"") != String::npos) classes["texts to quote"]++;
    }
    const String failure = RunExport(c);
    if (failure.empty()) continue;
    if (++failures > round.Failures) {
      std::printf("sequence %d breaks again: %s\n", n, failure.c_str());
      continue;
    }
    ADD_FAILURE() << failure << "\n  seed " << round.Seed << ", sequence " << n << ": " << DescribeCase(c)
                  << "\n  again alone: "
                  << harness::RunAgain("harness_shown_stored", "ShownStoredExport.GridsWrittenAndReadBack", round.Seed,
                                       n);
  }
  std::printf("%d sequences, %d rows written as CSV and text and read back: %d cells of money past the fen, %d "
              "moments with a time of day, %d texts that need quotes\n",
              round.Count, rows, classes["money past the fen"], classes["a time of day"], classes["texts to quote"]);
}

// Each rule finds the fault it exists for: a text export that writes money
// to the fen or a date without its time, a CSV cell with what the grid
// does not show.
TEST_F(ShownStoredExport, ShownStoredExportRules) {
  TExportCase c;
  c.Rows = {{{"plain", "7.1234", "7", "2023-02-28 23:59:59", "tab\there"}},
            {{"宫保鸡丁", "12.345", nullptr, "2024-02-29", nullptr}}};
  c.PriceFormat = "¥#,##0.00";
  EXPECT_EQ(RunExport(c), "") << DescribeCase(c);
  const struct {
    const char* Rule;
    const char* From;
    const char* To;
    bool Csv;
  } cases[] = {
      {"read back", "7.1234", "7.12", false},
      {"read back", "23:59:59", "23:59", false},
      {"read back", "\"tab\there\"", "tab", false},
      {"CSV shows", "¥12.35", "¥12.34", true},
      {"CSV shows", "宫保鸡丁", "宫保", true},
  };
  for (const auto& f : cases) {
    auto change = [&f](String& s) {
      const std::size_t at = s.find(f.From);
      if (at != String::npos) s.replace(at, std::strlen(f.From), f.To);
    };
    if (f.Csv) {
      CsvFault = change;
    } else {
      TextFault = [change](TMemoryStream& m) {
        String s(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.Size()));
        change(s);
        m.Clear();
        m.Write(s.data(), static_cast<int>(s.size()));
      };
    }
    RunExport(c);
    CsvFault = nullptr;
    TextFault = nullptr;
    String found;
    for (const String& x : Findings) found += (found.empty() ? "" : "; ") + x;
    EXPECT_NE(found.find(f.Rule), String::npos)
        << "the rule \"" << f.Rule << "\" did not find " << Quoted(f.From) << " written as " << Quoted(f.To)
        << "\n  found: " << (found.empty() ? String("nothing") : found);
  }
}

}  // namespace shown_stored
