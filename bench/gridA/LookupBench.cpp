// The lookup combo's search as you type over 10,000 members: one keystroke's
// search (the typed prefix located in the lookup table, the value and text
// taken) with the dropped-down list grid repainted, against the same prefix
// query with its eight visible rows run on SQLite directly, alone and with
// those rows drawn with Cairo and Pango as the list shows them. The lookup
// table is either in the query's own order (searched record by record) or
// kept in the order of its display field (searched by halving). Same process.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "db/ADODB.h"
#include "db/SqliteEngine.h"
#include "vcl/Forms.h"
#include "wwdblook.h"

namespace {

constexpr int kMembers = 10000;

const String& DatabasePath() {
  static const String path = [] {
    setenv("QUILLA_DISPLAY", "headless", 0);
    InitApplication();
    const String p = "/tmp/quilla_lookup_bench.dat";
    std::remove(p.c_str());
    { std::ofstream create(p, std::ios::binary); }
    TSqliteDatabase db;
    db.Open(p, false);
    db.Run("CREATE TABLE Members (Id LONG, Name TEXT(20), Phone TEXT(20))", nullptr);
    db.Run("CREATE INDEX MembersName ON Members (Name)", nullptr);
    db.BeginTransaction();
    static const char* family[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
    for (int i = 0; i < kMembers; ++i) {
      char sql[200];
      std::snprintf(sql, sizeof sql, "INSERT INTO Members VALUES (%d, '%s%05d', '139%08d')", i,
                    family[i % 10], i, i);
      db.Run(sql, nullptr);
    }
    db.Commit();
    db.Close();
    return p;
  }();
  return path;
}

// The typed prefixes, in turn: a family name and the first digits.
String Prefix(int i) {
  static const char* family[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%03d", family[i % 10], (i * 37) % 100);
  return buf;
}

void Keystrokes(benchmark::State& state, bool Repaint, bool Ordered) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* conn = new TADOConnection(owner.get());
  conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + DatabasePath() +
                            ";Mode=Share Deny None");
  conn->LoginPrompt = false;
  conn->Open();
  auto* members = new TADOQuery(owner.get());
  members->SetConnection(conn);
  members->SQL()->SetText("select * from Members order by Name");
  members->Open();
  if (Ordered) members->SetIndexFieldNames("Name");
  TForm form(nullptr);
  form.SetBounds(0, 0, 320, 200);
  auto* combo = new TwwDBCustomLookupCombo(&form);
  combo->SetParent(&form);
  combo->SetBounds(10, 10, 200, 24);
  combo->SetLookupTable(members);
  combo->SetLookupField("Id");
  combo->Selected()->SetText("Name\t12\t姓名\nPhone\t12\t电话\n");
  combo->SetUseTFields(false);
  form.Show();
  combo->SetFocus();
  combo->DropDown();
  Application->ProcessMessages();
  int i = 0;
  for (auto _ : state) {
    combo->SetText(Prefix(i++));
    combo->DoSearch();
    if (Repaint) combo->Grid()->Repaint();
  }
  state.counters["found"] = combo->Found();
  state.counters["listW"] = combo->Grid()->Width();
  state.counters["listH"] = combo->Grid()->Height();
  combo->CloseUp(false);
}

void BM_LookupComboKeystroke(benchmark::State& state) { Keystrokes(state, true, false); }
BENCHMARK(BM_LookupComboKeystroke)->Unit(benchmark::kMillisecond);
// The same without the list's repaint: the search's own share.
void BM_LookupComboSearchOnly(benchmark::State& state) { Keystrokes(state, false, false); }
BENCHMARK(BM_LookupComboSearchOnly)->Unit(benchmark::kMillisecond);
// The lookup table kept in the order of the display field.
void BM_LookupComboKeystrokeOrdered(benchmark::State& state) { Keystrokes(state, true, true); }
BENCHMARK(BM_LookupComboKeystrokeOrdered)->Unit(benchmark::kMillisecond);
void BM_LookupComboSearchOnlyOrdered(benchmark::State& state) { Keystrokes(state, false, true); }
BENCHMARK(BM_LookupComboSearchOnlyOrdered)->Unit(benchmark::kMillisecond);

// The rows the list shows (8 rows, name and phone), drawn with Cairo and
// Pango into a surface of the list's size: fills, row and column lines, the
// chosen row highlighted, each text clipped to its cell.
struct RawList {
  // The size of the dropped-down list of the combo benchmarks (listW, listH).
  static constexpr int kW = 205, kRowH = 19, kRows = 8, kNameW = 100;
  cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kRows * kRowH + 2);
  cairo_t* Cr = cairo_create(Surface);
  PangoLayout* Layout = pango_cairo_create_layout(Cr);
  PangoFontDescription* Font = pango_font_description_from_string("WenQuanYi Zen Hei,DejaVu Sans 9");
  RawList() {
    pango_font_description_set_absolute_size(Font, 12 * PANGO_SCALE);
    pango_layout_set_font_description(Layout, Font);
  }
  ~RawList() {
    pango_font_description_free(Font);
    g_object_unref(Layout);
    cairo_destroy(Cr);
    cairo_surface_destroy(Surface);
  }
  void Cell(double x, double y, double w, const String& text, bool chosen) {
    cairo_save(Cr);
    cairo_rectangle(Cr, x, y, w - 1, kRowH - 1);
    cairo_clip(Cr);
    if (chosen) cairo_set_source_rgb(Cr, 0, 0, 0.5);
    else cairo_set_source_rgb(Cr, 1, 1, 1);
    cairo_paint(Cr);
    if (chosen) cairo_set_source_rgb(Cr, 1, 1, 1);
    else cairo_set_source_rgb(Cr, 0, 0, 0);
    pango_layout_set_text(Layout, text.c_str(), static_cast<int>(text.size()));
    cairo_move_to(Cr, x + 2, y + 2);
    pango_cairo_show_layout(Cr, Layout);
    cairo_restore(Cr);
    cairo_set_source_rgb(Cr, 0.75, 0.75, 0.75);
    cairo_rectangle(Cr, x + w - 1, y, 1, kRowH);
    cairo_rectangle(Cr, x, y + kRowH - 1, w, 1);
    cairo_fill(Cr);
  }
  void Row(int r, const String& name, const String& phone) {
    Cell(1, 1 + r * kRowH, kNameW, name, r == 0);
    Cell(1 + kNameW, 1 + r * kRowH, kW - kNameW - 2, phone, r == 0);
  }
  void Flush() { cairo_surface_flush(Surface); }
};

void RawQuery(benchmark::State& state, bool Paint) {
  TSqliteDatabase db;
  db.Open(DatabasePath(), false);
  auto st = db.Prepare("SELECT Id, Name, Phone FROM Members WHERE Name >= ? ORDER BY Name LIMIT 8");
  RawList list;
  int i = 0;
  int64_t sum = 0;
  for (auto _ : state) {
    st->Reset();
    st->BindText(1, Prefix(i++));
    int r = 0;
    while (st->Step()) {
      sum += st->ColumnInt(0);
      if (Paint) list.Row(r++, st->ColumnText(1), st->ColumnText(2));
      else sum += static_cast<int64_t>(st->ColumnText(1).size());
    }
    if (Paint) list.Flush();
  }
  benchmark::DoNotOptimize(sum);
  db.Close();
}

// The floor of the search: the same prefix query, its eight rows read.
void BM_RawSqlitePrefixQuery(benchmark::State& state) { RawQuery(state, false); }
BENCHMARK(BM_RawSqlitePrefixQuery)->Unit(benchmark::kMillisecond);
// The floor of what the person sees: the query and its rows drawn.
void BM_RawSqlitePrefixQueryPainted(benchmark::State& state) { RawQuery(state, true); }
BENCHMARK(BM_RawSqlitePrefixQueryPainted)->Unit(benchmark::kMillisecond);

}  // namespace
