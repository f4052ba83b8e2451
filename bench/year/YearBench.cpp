// A shop's year: the windows a manager and a cashier use, timed on databases
// of 1, 6 and 12 months of trade that the benchmark builds itself (and keeps
// under the build folder), each beside its floor: the same rows or sums read
// with SQLite's own calls from the same file. The program is driven as a
// person drives it, headless: a window opened, its search run, its grid
// painted, its preview shown, the login typed.
//
//   bench_year                       1, 6 and 12 months
//   QUILLA_YEAR_MONTHS=1,12,24 bench_year   the sizes chosen
//   QUILLA_YEAR_CLOCKS=0 bench_year      without the runs under a set clock
//
// At the end two tables, of the wall time and of the processor time (every
// thread of the process): per measured item the program at each size, its
// floor and the ratio, and for the counter's windows the program on the
// demo database.
// Then, where libfaketime is installed, the same program runs again under a
// set clock (a child process each): the starts with the clock a day ahead
// and a day behind and then right, and every item on a shop whose trade
// ends in June 2031 (at the smallest size), each with a table of its own.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>
#include <cairo-pdf.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FmCountPicRep.h"
#include "FmDayMonthRep.h"
#include "FmOnOrOffRep.h"
#include "FmSearchHistoryRec.h"
#include "FmShiftInfo.h"
#include "SalesQuerySupport.h"
#include "ShopYear.h"
#include "UDinDB.h"
#include "UHVSysDM.h"
#include "UKCGLMDMainForm.h"
#include "UPrintPreviewForm.h"
#include "UPublicFunc.h"
#include "USysSetDM.h"
#include "UTempOrderAppendForm.h"
#include "UToGoMainForm.h"
#include "UEmpInfoListFrame.h"
#include "report/ReportPreview.h"
#include "rtl/DateUtils.h"
#include "vcl/Timer.h"
#include "rtl/FreedMemory.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kDemo = 0;  // the size of the demo database in the tables below

const fs::path& Stage() {
  static const fs::path stage = CORE_STAGE_DIR;
  return stage;
}

String SizeName(int Months) { return Months == kDemo ? String("demo") : std::to_string(Months) + "m"; }

// The database file of a size as built (and kept) by the generator; the
// floors read it, the program works on a copy of it.
fs::path Built(int Months) {
  if (Months == kDemo) return Stage() / "DataBase/ZTHVKCDB.dat";
  static std::map<int, fs::path> built;
  auto it = built.find(Months);
  if (it != built.end()) return it->second;
  const Clock::time_point start = Clock::now();
  // A run under a set clock keeps its shops apart (their trade ends on its day).
  const char* cache = std::getenv("QUILLA_YEAR_CACHE");
  const fs::path file = CachedShopYear((Stage() / "DataBase/ZTHVKCDB.dat").string(),
                                       cache && *cache ? cache : QUILLA_BENCHDATA_DIR, Months);
  std::fprintf(stderr, "%d months: %s (%.0f MB, %.1f s to have it)\n", Months, file.c_str(),
               static_cast<double>(fs::file_size(file)) / 1e6,
               std::chrono::duration<double>(Clock::now() - start).count());
  return built[Months] = file;
}

// The generator's running totals of a size's database (none for the demo).
const TShopYear* Sums(int Months) {
  static std::map<int, TShopYear> sums;
  if (Months == kDemo) return nullptr;
  auto it = sums.find(Months);
  if (it == sums.end()) {
    TShopYear year;
    if (!ReadShopYearSums(Built(Months).string(), year)) return nullptr;
    it = sums.emplace(Months, year).first;
  }
  return &it->second;
}

// The generator's orders and turnover of the days from From to To
// (yyyy-MM-dd, both included).
int OrdersOn(const TShopYear& Year, const String& From, const String& To) {
  int n = 0;
  for (const TShopDay& d : Year.Days)
    if (d.Day >= From && d.Day <= To) n += d.Orders;
  return n;
}
Currency TurnoverOn(const TShopYear& Year, const String& From, const String& To) {
  Currency sum;
  for (const TShopDay& d : Year.Days)
    if (d.Day >= From && d.Day <= To) sum += d.Turnover;
  return sum;
}

// "= generator" when a figure read from the program equals the generator's.
String ByHand(const String& Shown, const String& Generated) {
  return Shown == Generated ? " (= generator)" : " (GENERATOR: " + Generated + ")";
}

// ---------------------------------------------------------------------------
// The table printed at the end.

// The wall time and the processor time (all the process's threads) of a
// row's iterations at one size; the processor time unknown (-1) for an item
// that measures something else.
struct TCell {
  double Sum = 0, CpuSum = 0;
  int Count = 0;
  bool CpuKnown = true;
  double Mean() const { return Count ? Sum / Count : -1; }
  double CpuMean() const { return Count && CpuKnown ? CpuSum / Count : -1; }
};
struct TRowFigures {
  std::map<int, TCell> Time, Floor;
  std::map<int, String> Note;
};
std::vector<String>& RowOrder() {
  static std::vector<String> order;
  return order;
}
std::map<String, TRowFigures>& Table() {
  static std::map<String, TRowFigures> table;
  return table;
}
TRowFigures& RowOf(const String& Item) {
  if (!Table().count(Item)) RowOrder().push_back(Item);
  return Table()[Item];
}
void Note(const String& Item, int Months, const String& Text) { RowOf(Item).Note[Months] = Text; }

// A moment of a step: the clock, and the processor time the process has
// used so far (every thread's, user and system; the clock a child run sets
// does not touch it).
struct TMoment {
  Clock::time_point Wall;
  double Cpu = 0;
  static TMoment Now() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {Clock::now(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
  }
};

// The processor time of the span the step last timed (Spent), -1 when it
// timed none.
double& StepCpu() {
  static double cpu = -1;
  return cpu;
}

// The wall seconds from From to To; their processor time noted for Timed.
double Spent(const TMoment& From, const TMoment& To) {
  StepCpu() = To.Cpu - From.Cpu;
  return std::chrono::duration<double>(To.Wall - From.Wall).count();
}

// Times each iteration of Step (manual time, the wall seconds it answers;
// the processor time of the span it timed with Spent), records the means in
// the table.
void Timed(benchmark::State& State, const String& Item, int Months, bool Floor,
           const std::function<double()>& Step) {
  TCell cell;
  for (auto _ : State) {
    StepCpu() = -1;
    const double seconds = Step();
    State.SetIterationTime(seconds);
    cell.Sum += seconds;
    if (StepCpu() < 0) cell.CpuKnown = false;
    else cell.CpuSum += StepCpu();
    ++cell.Count;
  }
  if (cell.CpuKnown && cell.Count) State.counters["cpu_ms"] = cell.CpuSum / cell.Count * 1000;
  (Floor ? RowOf(Item).Floor : RowOf(Item).Time)[Months] = cell;
}

template <class TBody>
double Seconds(TBody Body) {
  const TMoment start = TMoment::Now();
  Body();
  return Spent(start, TMoment::Now());
}

// ---------------------------------------------------------------------------
// The floors: SQLite's own calls on the built file.

struct TBare {
  explicit TBare(const fs::path& File) {
    sqlite3_open_v2(File.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr);
    // Held as the program holds its file: no lock taken and dropped per read.
    sqlite3_exec(Db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
  }
  ~TBare() { sqlite3_close(Db); }
  // Steps through the rows reading every column; answers the rows read and
  // adds up the first column as money (ten-thousandths).
  long long Rows(const String& Sql, const std::vector<String>& Binds = {}, long long* FirstSum = nullptr) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "floor: %s: %s\n", Sql.c_str(), sqlite3_errmsg(Db));
      return -1;
    }
    for (size_t i = 0; i < Binds.size(); ++i)
      sqlite3_bind_text(st, static_cast<int>(i + 1), Binds[i].c_str(), -1, SQLITE_TRANSIENT);
    const int columns = sqlite3_column_count(st);
    long long rows = 0, sum = 0;
    std::string text;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_TEXT)
          text.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        else
          benchmark::DoNotOptimize(sqlite3_column_double(st, c));
      }
      sum += std::llround(sqlite3_column_double(st, 0) * 10000);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(text);
    if (FirstSum) *FirstSum = sum;
    return rows;
  }
  sqlite3* Db = nullptr;
};

// ---------------------------------------------------------------------------
// The program: a program folder holding a copy of a size's database, and the
// data modules created on it as the program creates them.

// The run's own folder: two runs at once (or a run and its child under
// another clock) never clear each other's databases.
fs::path BenchFolder() {
  static const fs::path folder = fs::temp_directory_path() / ("quilla_year_bench-" + std::to_string(::getpid()));
  return folder;
}

fs::path Root(int Months) { return BenchFolder() / SizeName(Months); }

void PrepareFolder(int Months) {
  const fs::path root = Root(Months);
  fs::remove_all(root);
  for (const char* sub : {"DataBase", "Backup", "Helps", "EventLog", "LibaryDir", "printed"})
    fs::create_directories(root / sub);
  fs::copy_file(Built(Months), root / "DataBase/ZTHVKCDB.dat");
  fs::copy_file(Stage() / "DataBase/ZTConF.ini", root / "DataBase/ZTConF.ini");
  fs::copy_file(Stage() / "Backup/InitDB.dat", root / "Backup/InitDB.dat");
  fs::copy_file(Stage() / "Helps/CtroPanelReg.reg", root / "Helps/CtroPanelReg.reg");
}

void UseFolder(int Months) {
  const fs::path root = Root(Months);
  setenv("QUILLA_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("QUILLA_MACHINE_CONFIG", (root / "machine").c_str(), 1);
  setenv("QUILLA_PRINT_DIR", (root / "printed").c_str(), 1);
  SetProgramFolder(root.string());
}

struct TModules {
  explicit TModules(int Months) : Months(Months) {
    UseFolder(Months);
    sys = std::make_unique<THVSysDM>(nullptr);
    db = std::make_unique<TDinDB>(nullptr);
    setDM = std::make_unique<TSysSetDM>(nullptr);
    uif.Connection = db->ADOMainC;
    uif.SysID = 7;
    uif.EMPID = "Admin";
    uif.EMPName = "超级用户";
  }
  ~TModules() {
    setDM.reset();
    db.reset();
    sys.reset();
    Application->ProcessMessages();
  }
  int Months;
  std::unique_ptr<THVSysDM> sys;
  std::unique_ptr<TDinDB> db;
  std::unique_ptr<TSysSetDM> setDM;
  TUIf uif;
};

std::unique_ptr<TModules>& Current() {
  static std::unique_ptr<TModules> modules;
  return modules;
}

// The modules on a fresh copy of the size's database, kept for the size's
// windows; none while the start and the login are measured (the program
// holds its file alone).
TModules& Modules(int Months) {
  if (!Current() || Current()->Months != Months) {
    Current().reset();
    PrepareFolder(Months);
    Current() = std::make_unique<TModules>(Months);
  }
  return *Current();
}
void DropModules() { Current().reset(); }

void Settle(int Rounds = 3) {
  for (int i = 0; i < Rounds; ++i) Application->ProcessMessages();
}

// A window of the back office opened on the size's modules and shown.
template <class TWindow>
std::unique_ptr<TWindow> OpenWindow(int Months) {
  TModules& m = Modules(Months);
  std::unique_ptr<TWindow> form(new TWindow(nullptr));
  form->SetUIf(m.uif);
  form->Show();
  Settle();
  return form;
}

// Runs steps on the idle passes of the modal loops the program runs: each
// step answers true when done, false to be asked again on the next pass.
// A step waiting for a condition is looked at again every few milliseconds
// (a condition can come true with no message after it, which would leave
// the windows asleep); one that waits past the limit ends the run, saying
// which, rather than leaving it to hang.
struct TIdleSteps : TObject {
  static constexpr auto kStepLimit = std::chrono::minutes(5);
  std::vector<std::function<bool()>> Steps;
  size_t Next = 0;
  std::chrono::steady_clock::time_point Since;
  std::unique_ptr<TTimer> Wake;
  void Idle(TObject*, bool& Done) {
    Done = true;
    if (Next >= Steps.size()) return;
    if (Steps[Next]()) {
      ++Next;
      Since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - Since > kStepLimit) {
      std::fprintf(stderr, "year bench: step %zu of %zu waited more than 5 minutes; the run ends\n", Next + 1,
                   Steps.size());
      std::fflush(nullptr);
      std::_Exit(3);
    }
    if (Next >= Steps.size() && Wake) Wake->SetEnabled(false);
  }
  void Tick(TObject*) {}
  void Attach(std::vector<std::function<bool()>> S) {
    Steps = std::move(S);
    Next = 0;
    Since = std::chrono::steady_clock::now();
    Application->OnIdle = TIdleEvent(this, &TIdleSteps::Idle);
    if (!Wake) {
      Wake = std::make_unique<TTimer>(nullptr);
      Wake->SetInterval(10);
      Wake->OnTimer = TNotifyEvent(this, &TIdleSteps::Tick);
    }
    Wake->SetEnabled(true);
  }
  void Detach() {
    Application->OnIdle = TIdleEvent();
    if (Wake) Wake->SetEnabled(false);
  }
};

// Resident memory of the process in MB.
double ResidentMB() {
  long size = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

String Money2(double Value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", Value);
  return text;
}

// Seconds in whole milliseconds ("-" for none).
String Ms(double Seconds) {
  if (Seconds < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", Seconds * 1000);
  return text;
}

String Day(TDateTime T) { return FormatDateTime("yyyy-MM-dd", T); }
TDateTime LastFullDay() { return IncDay(Date(), -1); }

// The orders whose closed state gives them a settle time and settler in the
// order lists.
const char* const kClosedOrders = "OrderState in ('结账', '挂账', '免费', '退单')";

// ---------------------------------------------------------------------------
// 1. The day chart of the last year (营业查询 → 日、月营业统计图).

const char* const kChart = "1 日营业统计图, a year";

void ChartProgram(benchmark::State& State, int Months) {
  TModules& m = Modules(Months);
  std::unique_ptr<TCountPicRepForm> form(new TCountPicRepForm(nullptr));
  form->SetUIf(m.uif);
  form->Show();
  Settle();
  form->dtBeginDate->SetDateTime(IncDay(Date(), -365));
  form->dtEndDate->SetDateTime(Date());
  form->RDC2->SetChecked(true);
  Timed(State, kChart, Months, false, [&] {
    return Seconds([&] {
      form->atFind1->Execute();
      form->DaySellRep->Repaint();
    });
  });
  double sum = 0;
  for (int i = 0; i < form->Series1->Count(); ++i) sum += form->Series1->YValue(i);
  State.counters["points"] = form->Series1->Count();
  State.counters["turnover"] = sum;
  String note = Money2(sum);
  if (const TShopYear* y = Sums(Months))
    note += ByHand(note, Money2(TurnoverOn(*y, Day(IncDay(Date(), -365)), Day(Date())).ToDouble()));
  Note(kChart, Months, note);
}

void ChartFloor(benchmark::State& State, int Months) {
  TBare bare(Built(Months));
  long long sum = 0;
  Timed(State, kChart, Months, true, [&] {
    return Seconds([&] {
      bare.Rows("select Sum(PaidUpM), substr(BeginDatetime, 1, 10) as Day from OrderInfo where BeginDatetime >= ? "
                "and BeginDatetime < ? and OrderState = '结账' group by Day",
                {Day(IncDay(Date(), -365)), Day(IncDay(Date(), 1))}, &sum);
    });
  });
  State.counters["turnover"] = static_cast<double>(sum) / 10000;
  const String shown = Table()[kChart].Note[Months];
  const String floor = Money2(static_cast<double>(sum) / 10000);
  Note(kChart, Months, shown.rfind(floor, 0) == 0 ? "turnover " + shown + ", as the floor's"
                                                  : "TURNOVER " + shown + ", FLOOR " + floor);
}

// ---------------------------------------------------------------------------
// 2. 历史明细查询: the orders closed in one day, and in the whole year, to the
// list painted.

const char* const kDayList = "2 历史明细 one day";
const char* const kYearList = "2 历史明细 a year";

void ListProgram(benchmark::State& State, int Months, bool WholeYear) {
  TModules& m = Modules(Months);
  std::unique_ptr<TSearchHistoryRecForm> form(new TSearchHistoryRecForm(nullptr));
  form->SetUIf(m.uif);
  form->Show();
  Settle();
  const TDateTime from = WholeYear ? IncDay(Date(), -366) : LastFullDay();
  form->dtBeginDate->SetDateTime(from);
  form->dtEndDate->SetDateTime(LastFullDay() + 0.99998);
  const char* item = WholeYear ? kYearList : kDayList;
  const double before = ResidentMB();
  Timed(State, item, Months, false, [&] {
    return Seconds([&] {
      form->atOKExecute(nullptr);
      form->dgOrderInfo->Repaint();
    });
  });
  const String rows = std::to_string(m.db->asOrderInfo->RecordCount());
  State.counters["rows"] = m.db->asOrderInfo->RecordCount();
  State.counters["rss_growth_MB"] = ResidentMB() - before;
  String note = rows + " rows";
  if (const TShopYear* y = Sums(Months)) note += ByHand(rows, std::to_string(OrdersOn(*y, Day(from), Day(LastFullDay()))));
  Note(item, Months, note);
  m.db->asOrderInfo->Close();
}

void ListFloor(benchmark::State& State, int Months, bool WholeYear) {
  TBare bare(Built(Months));
  const TDateTime from = WholeYear ? IncDay(Date(), -366) : LastFullDay();
  const String closed = kClosedOrders;
  const String sql = "select *, CusPayment - iif(OddChange is null, 0, OddChange) as NetPayment, iif(OrderState = "
                     "'结账', PaidUpM, 0) as TakenPaidUpM, iif(" + closed + ", EndDatetime, null) as SettleTime, iif(" +
                     closed + ", COEMPName, null) as SettleEMPName from OrderInfo where EndDatetime >= ? and "
                     "EndDatetime <= ? order by OrderID";
  const char* item = WholeYear ? kYearList : kDayList;
  long long rows = 0;
  Timed(State, item, Months, true, [&] {
    return Seconds([&] { rows = bare.Rows(sql, {Day(from) + " 00:00:00", Day(LastFullDay()) + " 23:59:59"}); });
  });
  State.counters["rows"] = static_cast<double>(rows);
  const String shown = Table()[item].Note[Months];
  if (shown.rfind(std::to_string(rows) + " rows", 0) != 0)
    Note(item, Months, shown + ", FLOOR " + std::to_string(rows) + " ROWS");
}

// The memory a year's list leaves once its window closed: a process forked
// here opens the window, lists the year, closes the window and tells its
// resident memory; the floor is a process forked here that never opened it.
// Shown in MB (in the milliseconds' columns).
const char* const kYearListHeld = "2 历史明细 a year, MB after closing";

// The resident MB of a child forked here, once Body ran in it.
double ResidentInChild(const std::function<void()>& Body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    // Both start from the same memory, what the parent freed given back.
    ReturnFreedMemory();
    Body();
    const double mb = ResidentMB();
    if (::write(pipeFds[1], &mb, sizeof mb) != static_cast<ssize_t>(sizeof mb)) ::_exit(1);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  double mb = -1;
  if (child < 0 || ::read(pipeFds[0], &mb, sizeof mb) != static_cast<ssize_t>(sizeof mb)) mb = -1;
  ::close(pipeFds[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return mb;
}

void ListHeldProgram(benchmark::State& State, int Months) {
  TModules& m = Modules(Months);
  Settle();
  double mb = 0;
  Timed(State, kYearListHeld, Months, false, [&] {
    mb = ResidentInChild([&] {
      std::unique_ptr<TSearchHistoryRecForm> form(new TSearchHistoryRecForm(nullptr));
      form->SetUIf(m.uif);
      form->Show();
      Settle();
      form->dtBeginDate->SetDateTime(IncDay(Date(), -366));
      form->dtEndDate->SetDateTime(LastFullDay() + 0.99998);
      form->atOKExecute(nullptr);
      form->dgOrderInfo->Repaint();
      form.reset();
      Settle();
    });
    return mb / 1000;
  });
  State.counters["rss_MB"] = mb;
}

void ListHeldFloor(benchmark::State& State, int Months) {
  Modules(Months);
  Settle();
  double mb = 0;
  Timed(State, kYearListHeld, Months, true, [&] {
    mb = ResidentInChild([] { Settle(); });
    return mb / 1000;
  });
  State.counters["rss_MB"] = mb;
  char note[96];
  const TRowFigures& row = Table()[kYearListHeld];
  const double program = row.Time.count(Months) ? row.Time.at(Months).Mean() * 1000 : -1;
  std::snprintf(note, sizeof note, "%.0f MB after closing, %.0f MB never opened", program, mb);
  Note(kYearListHeld, Months, note);
}

// ---------------------------------------------------------------------------
// 3. 月营业报表: the previous month queried, then its preview to the first
// page shown, and printed through the preview (every page laid out).

const char* const kReportFirst = "3 月营业报表 preview, first page";
const char* const kReportAll = "3 月营业报表 printed, all pages";

// The pages the program printed of an item at a size.
int& PrintedPages(const String& Item, int Months) {
  static std::map<String, std::map<int, int>> pages;
  return pages[Item][Months];
}

int PreviousMonth(int& Year) {
  unsigned short y, mo, d;
  DecodeDate(IncMonth(Date(), -1), y, mo, d);
  Year = y;
  return mo;
}

// Executes Print, an action that opens grid B's print preview, and answers
// the seconds until the preview showed its first page or, with ToPrinter,
// until it printed every page (F5 and Enter once all are laid out) and was
// closed (F4). Pages: the preview's page count; Peak: the most resident
// memory seen while it showed.
double PrintThroughPreview(TAction* Print, bool ToPrinter, int& Pages, double& Peak) {
  TIdleSteps steps;
  TMoment start = TMoment::Now(), shown = start;
  auto preview = [&] { return dynamic_cast<TPrintPreviewForm*>(Screen->ActiveForm()); };
  std::vector<std::function<bool()>> s;
  s.push_back([&] {
    TPrintPreviewForm* p = preview();
    if (!p) return false;
    shown = TMoment::Now();
    Pages = p->PBox->PrinterPreview()->PageCount();
    Peak = ResidentMB();
    if (!ToPrinter) SimulateKey(VK_F4);
    return true;
  });
  if (ToPrinter) {
    // The rest of the pages are laid out while the preview answers; it
    // prints once they all are (its print action enabled again).
    s.push_back([&] {
      TPrintPreviewForm* p = preview();
      if (!p || !p->atPrint->Enabled()) return false;
      Pages = p->PBox->PrinterPreview()->PageCount();
      Peak = std::max(Peak, ResidentMB());
      SimulateKey(VK_F5);  // the print dialog
      return true;
    });
    s.push_back([] {
      SimulateKey(VK_RETURN);  // printed
      return true;
    });
    // Back in the preview once printed (a window of its own showing the
    // progress, if any, waited for), which closes with F4.
    s.push_back([&] {
      if (!preview()) return false;
      SimulateKey(VK_F4);
      return true;
    });
  }
  steps.Attach(std::move(s));
  Print->Execute();
  const TMoment end = TMoment::Now();
  steps.Detach();
  Settle();
  return Spent(start, ToPrinter ? end : shown);
}

// The bytes the PDF printer wrote into a size's folder, its files removed.
std::uintmax_t TakePrinted(int Months) {
  std::uintmax_t printed = 0;
  for (const auto& e : fs::directory_iterator(Root(Months) / "printed")) {
    printed += fs::file_size(e.path());
    fs::remove(e.path());
  }
  return printed;
}

// Times Print (see PrintThroughPreview) as Item; notes the rows of List
// (with Expected, the generator's count of them), the pages and, printed,
// the PDF written.
void TimePrint(benchmark::State& State, int Months, const char* Item, TAction* Print, bool ToPrinter, TDataSet* List,
               const String& Expected) {
  int pages = 0;
  double peak = 0;
  const double before = ResidentMB();
  std::uintmax_t printed = 0;
  Timed(State, Item, Months, false, [&] {
    const double seconds = PrintThroughPreview(Print, ToPrinter, pages, peak);
    // What one print wrote.
    printed = TakePrinted(Months);
    return seconds;
  });
  State.counters["rows"] = List->RecordCount();
  State.counters["pages"] = pages;
  // Memory taken while the preview showed, and what stays after it closed.
  State.counters["rss_shown_MB"] = peak - before;
  State.counters["rss_after_MB"] = ResidentMB() - before;
  const String rows = std::to_string(List->RecordCount());
  String note = rows + " rows";
  if (!Expected.empty()) note += ByHand(rows, Expected);
  note += ", " + std::to_string(pages) + " pages";
  if (ToPrinter) {
    PrintedPages(Item, Months) = pages;
    State.counters["pdf_kB"] = static_cast<double>(printed) / 1024;
    note += printed ? ", " + std::to_string(printed / 1024) + " kB of PDF" : ", NOTHING PRINTED";
  }
  Note(Item, Months, note);
}

// The generator's orders opened in a month (yyyy-MM), none without its sums.
String GeneratedInMonth(int Months, const String& Month) {
  const TShopYear* y = Sums(Months);
  return y ? std::to_string(OrdersOn(*y, Month + "-01", Month + "-31")) : String();
}

void ReportProgram(benchmark::State& State, int Months, bool Print) {
  std::unique_ptr<TDayMonthRepForm> form = OpenWindow<TDayMonthRepForm>(Months);
  int year = 0;
  const int month = PreviousMonth(year);
  form->suiPageControl1->SetActivePage(form->tsMonth);
  form->cbYear->SetItemIndex(form->cbYear->Items()->IndexOf(std::to_string(year)));
  form->cbMon->SetItemIndex(month - 1);
  Settle();
  form->QueryMonth();
  Settle();
  TimePrint(State, Months, Print ? kReportAll : kReportFirst, form->atMonPrint, Print, form->asMonthOrderInfo,
            GeneratedInMonth(Months, MonthPeriod(year, month)));
}

// A printed list's column as its floor draws it: the title, the value read
// (an expression on OrderInfo) and what it shows in the cell and under the
// last row.
struct TPrintedColumn {
  enum TKind { Text, Count, Sum, Money };  // Count: "订单数:N笔" below; Money: 0.00 and summed
  const char* Title;
  String Value;
  TKind Kind = Text;
};

// The columns of the order lists the back office prints (the month and
// day reports with the counter's number, the left-shop list without).
std::vector<TPrintedColumn> OrderListColumns(bool Counter) {
  const String closed = kClosedOrders;
  std::vector<TPrintedColumn> columns = {
      {"订单编号", "OrderID", TPrintedColumn::Count},
      {"餐桌", "TableName6"},
      {"结账时间", "iif(" + closed + ", EndDatetime, null)"},
      {"顾客信息", "CustomInfo"},
      {"人数", "CustomHumans", TPrintedColumn::Sum},
      {"订单状态", "OrderState"},
      {"消费金额", "AR", TPrintedColumn::Money},
      {"实付金额", "CusPayment - iif(OddChange is null, 0, OddChange)", TPrintedColumn::Money},
      {"结账人员", "iif(" + closed + ", COEMPName, null)"}};
  if (Counter) columns.push_back({"机号", "FrontID"});
  return columns;
}

// A list's columns, every row of OrderInfo Where (with Binds) read in order,
// written as Pages pages of a PDF by the drawing library alone: per page the
// Title, the column titles and the rows' cells in their boxes, the count and
// sums under the last row, the footer's printer and date on the left and
// the preview's page mark ("--1--", the page it showed) in the middle.
// Answers the rows.
long long DrawListPages(TBare& Bare, const String& Title, const std::vector<TPrintedColumn>& Columns,
                        const String& Where, const std::vector<String>& Binds, int Pages, const fs::path& File) {
  const size_t columnCount = Columns.size();
  std::vector<std::vector<std::string>> rows;
  std::vector<double> sums(columnCount, 0);
  {
    String sql = "select ";
    for (size_t c = 0; c < columnCount; ++c) sql += (c ? ", " : "") + Columns[c].Value;
    sql += " from OrderInfo where " + Where + " Order by OrderID";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(Bare.Db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      std::fprintf(stderr, "floor: %s: %s\n", sql.c_str(), sqlite3_errmsg(Bare.Db));
    for (size_t i = 0; i < Binds.size(); ++i)
      sqlite3_bind_text(st, static_cast<int>(i + 1), Binds[i].c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> row(columnCount);
      for (size_t c = 0; c < columnCount; ++c) {
        const int at = static_cast<int>(c);
        sums[c] += sqlite3_column_double(st, at);
        if (Columns[c].Kind == TPrintedColumn::Money) {
          row[c] = Money2(sqlite3_column_double(st, at));
        } else {
          const unsigned char* t = sqlite3_column_text(st, at);
          row[c] = t ? reinterpret_cast<const char*>(t) : "";
        }
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
  }
  const double width = 595, height = 842, margin = 20, lineHeight = 14;
  const double columnWidth = (width - 2 * margin) / static_cast<double>(columnCount);
  cairo_surface_t* surface = cairo_pdf_surface_create(File.c_str(), width, height);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Zen Hei 8");
  pango_layout_set_font_description(layout, font);
  const auto cell = [&](const std::string& Text, double X, double Y) {
    pango_layout_set_text(layout, Text.c_str(), -1);
    cairo_move_to(cr, X + 2, Y + 1);
    pango_cairo_show_layout(cr, layout);
  };
  const auto line = [&](const std::vector<std::string>& Row, double Y) {
    for (size_t c = 0; c < columnCount; ++c) {
      const double x = margin + static_cast<double>(c) * columnWidth;
      cairo_rectangle(cr, x, Y, columnWidth, lineHeight);
      cell(Row[c], x, Y);
    }
  };
  std::vector<std::string> header(columnCount), footer(columnCount);
  for (size_t c = 0; c < columnCount; ++c) {
    header[c] = Columns[c].Title;
    switch (Columns[c].Kind) {
      case TPrintedColumn::Count: footer[c] = "订单数:" + std::to_string(rows.size()) + "笔"; break;
      case TPrintedColumn::Sum: footer[c] = std::to_string(std::llround(sums[c])); break;
      case TPrintedColumn::Money: footer[c] = Money2(sums[c]); break;
      case TPrintedColumn::Text: break;
    }
  }
  const size_t pages = static_cast<size_t>(std::max(1, Pages));
  const size_t perPage = std::max<size_t>(1, (rows.size() + pages - 1) / pages);
  for (size_t first = 0; first < rows.size() || first == 0; first += perPage) {
    cell(Title, width / 2 - 30, margin);
    double y = margin + 3 * lineHeight;
    line(header, y);
    for (size_t r = first; r < std::min(rows.size(), first + perPage); ++r) line(rows[r], y += lineHeight);
    if (first + perPage >= rows.size()) line(footer, y += lineHeight);
    cell("打印:超级用户 时间:" + Day(Date()), margin, height - margin - lineHeight);
    cell("--1--", width / 2, height - margin - lineHeight);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
    cairo_show_page(cr);
    if (rows.empty()) break;
  }
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return static_cast<long long>(rows.size());
}

// The floor of the printed list Item: the pages the program printed of it,
// drawn by DrawListPages into a PDF of the size's folder; notes their bytes.
void PrintFloor(benchmark::State& State, int Months, const char* Item, const String& Title,
                const std::vector<TPrintedColumn>& Columns, const String& Where, const std::vector<String>& Binds) {
  TBare bare(Built(Months));
  long long rows = 0;
  const int pages = PrintedPages(Item, Months);
  const fs::path pdf = Root(Months) / "floor.pdf";
  Timed(State, Item, Months, true,
        [&] { return Seconds([&] { rows = DrawListPages(bare, Title, Columns, Where, Binds, pages, pdf); }); });
  State.counters["rows"] = static_cast<double>(rows);
  const std::uintmax_t written = fs::exists(pdf) ? fs::file_size(pdf) : 0;
  State.counters["pdf_kB"] = static_cast<double>(written) / 1024;
  Note(Item, Months, Table()[Item].Note[Months] + "; floor " + std::to_string(std::max(1, pages)) + " pages, " +
                         std::to_string(written / 1024) + " kB drawn");
  fs::remove(pdf);
}

void ReportFloor(benchmark::State& State, int Months, bool Print) {
  int year = 0;
  const int month = PreviousMonth(year);
  const String period = MonthPeriod(year, month) + "-%";
  // Printed: the same pages the program printed, drawn by the drawing
  // library alone; the first page: the month's rows read.
  if (Print) {
    PrintFloor(State, Months, kReportAll, "月营业报表", OrderListColumns(true), "BeginDatetime like ?", {period});
    return;
  }
  TBare bare(Built(Months));
  long long rows = 0;
  Timed(State, kReportFirst, Months, true, [&] {
    return Seconds([&] { rows = bare.Rows("select * from OrderInfo where BeginDatetime like ? Order by OrderID", {period}); });
  });
  State.counters["rows"] = static_cast<double>(rows);
}

// ---------------------------------------------------------------------------
// The other long prints of grid B's lists, each beside the same pages drawn
// by the drawing library alone: 日营业报表 of the previous month's busiest
// day, and 离店消费明细 of the whole previous month (every order opened in
// it and no longer open).

const char* const kDayReportAll = "5 日营业报表 printed, all pages";
const char* const kOffListAll = "5 离店消费明细 printed, all pages";

// The day of the previous month with the most orders opened, by the
// generator's sums; yesterday without them.
TDateTime BusiestDay(int Months) {
  int year = 0;
  const int previous = PreviousMonth(year);
  const String month = MonthPeriod(year, previous);
  TDateTime busiest = LastFullDay();
  int most = -1;
  if (const TShopYear* y = Sums(Months))
    for (const TShopDay& d : y->Days)
      if (d.Day.rfind(month, 0) == 0 && d.Orders > most) {
        most = d.Orders;
        busiest = EncodeDate(std::stoi(d.Day.substr(0, 4)), std::stoi(d.Day.substr(5, 2)), std::stoi(d.Day.substr(8, 2)));
      }
  return busiest;
}

// The first and last day of the previous month.
void PreviousMonthDays(TDateTime& First, TDateTime& Last) {
  int year = 0;
  const int month = PreviousMonth(year);
  First = EncodeDate(year, month, 1);
  Last = IncMonth(First, 1) - 1;
}

// A list's period picked from From to To (whole days) on its page, then the
// list queried with Query.
void QueryPeriod(TDateTimePicker* Begin, TDateTimePicker* End, TDateTime From, TDateTime To,
                 const std::function<void()>& Query) {
  Begin->SetDateTime(From);
  End->SetDateTime(To);
  Settle();
  Query();
  Settle();
}

// The binds of a floor's period from From to To (whole days).
std::vector<String> PeriodBinds(TDateTime From, TDateTime To) { return {Day(From) + " 00:00:00", Day(To) + " 23:59:59"}; }

void DayReportProgram(benchmark::State& State, int Months) {
  std::unique_ptr<TDayMonthRepForm> form = OpenWindow<TDayMonthRepForm>(Months);
  const TDateTime day = BusiestDay(Months);
  form->suiPageControl1->SetActivePage(form->tsDay);
  QueryPeriod(form->dtBeginDate, form->dtEndDate, day, day, [&] { form->QueryDay(); });
  const TShopYear* y = Sums(Months);
  TimePrint(State, Months, kDayReportAll, form->atPrint1, true, form->asOrderInfo,
            y ? std::to_string(OrdersOn(*y, Day(day), Day(day))) : String());
  Note(kDayReportAll, Months, Day(day) + ": " + Table()[kDayReportAll].Note[Months]);
}

void DayReportFloor(benchmark::State& State, int Months) {
  const TDateTime day = BusiestDay(Months);
  PrintFloor(State, Months, kDayReportAll, "日营业报表", OrderListColumns(true),
             "BeginDatetime >= ? and BeginDatetime <= ?", PeriodBinds(day, day));
}

void OffListProgram(benchmark::State& State, int Months) {
  std::unique_ptr<TOnOrOffRepForm> form = OpenWindow<TOnOrOffRepForm>(Months);
  TDateTime first, last;
  PreviousMonthDays(first, last);
  form->suiPageControl1->SetActivePage(form->tsOff);
  QueryPeriod(form->dtBeginDateOFF, form->dtEndDateOFF, first, last, [&] { form->Query(); });
  TimePrint(State, Months, kOffListAll, form->atPrint1, true, form->asOffOrderInfo, String());
}

void OffListFloor(benchmark::State& State, int Months) {
  TDateTime first, last;
  PreviousMonthDays(first, last);
  PrintFloor(State, Months, kOffListAll, "离店消费明细", OrderListColumns(false),
             "BeginDatetime >= ? and BeginDatetime <= ? and OrderState <> '消费'", PeriodBinds(first, last));
}

// ---------------------------------------------------------------------------
// 4. The counter: 提取暂挂单, 外卖管理's list, 交班管理 opened and confirmed;
// the login to the cashier window. Floors: the same rows and sums read bare
// from the same file; the same windows on the demo database.

const char* const kHeld = "4 提取暂挂单 list";
const char* const kToGo = "4 外卖管理 list";
const char* const kShiftOpen = "4 交班管理 open";
const char* const kShiftConfirm = "4 交班管理 confirm";
const char* const kLogin = "4 login to the cashier window";

void HeldProgram(benchmark::State& State, int Months) {
  TModules& m = Modules(Months);
  int rows = 0;
  Timed(State, kHeld, Months, false, [&] {
    std::unique_ptr<TTempOrderAppendForm> form;
    const double s = Seconds([&] {
      form.reset(new TTempOrderAppendForm(nullptr));
      form->SetUIf(m.uif);
      form->Show();
      Settle();
      form->dbgTempOrderAppend->Repaint();
    });
    rows = m.db->asOthOrderInfoGD->RecordCount();
    form.reset();
    Settle();
    return s;
  });
  State.counters["rows"] = rows;
  Note(kHeld, Months, std::to_string(rows) + " held orders");
}

void ToGoProgram(benchmark::State& State, int Months) {
  TModules& m = Modules(Months);
  int rows = 0;
  Timed(State, kToGo, Months, false, [&] {
    std::unique_ptr<TToGoMainForm> form;
    const double s = Seconds([&] {
      form.reset(new TToGoMainForm(nullptr));
      form->SetUIf(m.uif);
      form->SetTableName("快餐外卖");
      form->SetSubTableName("快餐外卖");
      form->SetDefaultNum(1);
      form->SetListTableName("快餐外卖");
      form->Show();
      Settle();
      form->dbgOrderList->Repaint();
    });
    rows = m.db->asOthOrderInfo->RecordCount();
    form.reset();
    Settle();
    return s;
  });
  State.counters["rows"] = rows;
  Note(kToGo, Months, std::to_string(rows) + " take-away orders of yesterday and today");
}

// The shift window opened (its sums since the last handover shown); with
// Confirm, the handover then made with the next operator's password.
void ShiftProgram(benchmark::State& State, int Months, bool Confirm) {
  TModules& m = Modules(Months);
  String shown;
  Timed(State, Confirm ? kShiftConfirm : kShiftOpen, Months, false, [&] {
    std::unique_ptr<TShiftInfoForm> form;
    double s = Seconds([&] {
      form.reset(new TShiftInfoForm(nullptr));
      form->SetUIf(m.uif);
      form->Show();
      Settle();
      form->Repaint();
    });
    shown = form->etBusinessSum->Text();
    if (Confirm) {
      form->etPassword->SetText(form->frEmpInfoList->Password());
      Settle();
      // "交班成功,现在由接班员工操作!" takes the Enter queued after F5.
      s = Seconds([&] {
        form->etPassword->SetFocus();
        SimulateKey(VK_F5);
        SimulateKey(VK_RETURN);
        for (int i = 0; i < 200 && form->ModalResult() != mrOk; ++i) Application->ProcessMessages();
      });
      if (form->ModalResult() != mrOk) State.SkipWithError("the handover was not made");
    }
    form->Close();
    Settle();
    form.reset();
    return s;
  });
  String note = "business sum " + shown;
  if (const TShopYear* y = Sums(Months)) note += ByHand(shown, FormatCurr("0.00", y->Open.BusinessSum));
  Note(Confirm ? kShiftConfirm : kShiftOpen, Months, note);
}

void HeldFloor(benchmark::State& State, int Months) {
  TBare bare(Built(Months));
  Timed(State, kHeld, Months, true, [&] {
    return Seconds([&] {
      bare.Rows("select OrderID, OrderState, COEMPID,COEMPName, BeginDatetime from OrderInfo where OrderState = "
                "'挂单'");
    });
  });
}

void ToGoFloor(benchmark::State& State, int Months) {
  TBare bare(Built(Months));
  const TDateTime now = Now();
  Timed(State, kToGo, Months, true, [&] {
    return Seconds([&] {
      bare.Rows("select * from OrderInfo where TableName6 = '快餐外卖' and BeginDatetime >= ? and BeginDatetime <= ?",
                {FormatDateTime("yyyy-MM-dd HH:mm:ss", now - 1), FormatDateTime("yyyy-MM-dd HH:mm:ss", now + 1)});
    });
  });
}

void ShiftFloor(benchmark::State& State, int Months, bool Confirm) {
  TBare bare(Built(Months));
  Timed(State, Confirm ? kShiftConfirm : kShiftOpen, Months, true, [&] {
    return Seconds([&] {
      if (Confirm) {
        // What storing the handover reads: the next autonumber and the card
        // transactions it books.
        bare.Rows("select max(AutoID) from ShiftInfo");
        bare.Rows("select AutoID from MemberRec where SysID = 7 and IsChalkItUp = '未记'");
        return;
      }
      // The last handover, the sums of the orders closed since, the card
      // transactions not booked.
      String last;
      {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(bare.Db, "select ShiftTime from ShiftInfo order by AutoID desc limit 1", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) last = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
      }
      bare.Rows("select sum(TotalPreferential), sum(CashIncome), sum(TokenIncome), sum(CreditCardIncome), "
                "sum(MemberCardInCome) from OrderInfo where OrderState = '结账' and EndDatetime > ?",
                {last});
      bare.Rows("select sum(SumTotal) from OrderInfo where OrderState = '挂账' and EndDatetime > ?", {last});
      for (const char* type : {"充值", "退款", "押金", "退押金"})
        bare.Rows("select sum(ExchangeMoney) from MemberRec where ExchangeType = ? and IsChalkItUp = '未记'", {type});
    });
  });
}

// The program started as it starts: the data modules created, the cashier
// window shown, which shows the login dialog first. At the dialog's first
// idle pass AtLogin runs (and notes the time); answers the moments the
// modules' creation began and the window was painted after the login.
// With WaitBackup, the cashier window then goes on (its messages
// handled) until the day's automatic backup is copied and checked
// (BackupDone).
struct TStartTimes {
  TMoment Begin, AtLogin, End, BackupDone;
};
TStartTimes StartTheProgram(bool LogIn, bool WaitBackup = false) {
  TIdleSteps idle;
  TStartTimes t;
  t.Begin = TMoment::Now();
  auto* sys = new THVSysDM(nullptr);
  auto* db = new TDinDB(nullptr);
  auto* setDM = new TSysSetDM(nullptr);
  auto* main = new TKCGLMDMainForm(nullptr);
  idle.Attach({[&] {
    t.AtLogin = TMoment::Now();
    if (LogIn) {
      SimulateKey(VK_TAB);
      SimulateText("583160");
      SimulateKey(VK_F5);
    } else {
      SimulateKey(VK_F4);
    }
    return true;
  }});
  main->Show();
  UpdateWindow(main->Handle());
  Application->ProcessMessages();
  t.End = TMoment::Now();
  idle.Detach();
  t.BackupDone = t.End;
  if (WaitBackup) {
    const Clock::time_point limit = Clock::now() + std::chrono::minutes(10);
    while (main->AutoBackupRunning() && Clock::now() < limit) {
      Application->ProcessMessages();
      ::usleep(1000);
    }
    t.BackupDone = TMoment::Now();
  }
  main->SetQuietClose(true);
  delete main;
  delete setDM;
  delete db;
  delete sys;
  Application->ProcessMessages();
  return t;
}

// From the password typed and F5 on the login dialog to the cashier window
// painted with its lists.
void LoginProgram(benchmark::State& State, int Months) {
  DropModules();
  PrepareFolder(Months);
  Timed(State, kLogin, Months, false, [&] {
    UseFolder(Months);
    const TStartTimes t = StartTheProgram(true);
    return Spent(t.AtLogin, t.End);
  });
}

void LoginFloor(benchmark::State& State, int Months) {
  TBare bare(Built(Months));
  Timed(State, kLogin, Months, true, [&] {
    return Seconds([&] {
      bare.Rows("select OrderID from OrderInfo where TableName6 = '快餐收银' and OrderState = '消费' order by OrderID");
      bare.Rows("select OrderID, OrderState, COEMPID,COEMPName, BeginDatetime from OrderInfo where OrderState = "
                "'挂单'");
    });
  });
}

// ---------------------------------------------------------------------------
// 5. The first start of a day: the daily backup due, from creating the data
// modules to the login dialog shown. Floor: the file copied and checked
// quickly.

const char* const kStart = "5 start, backup due, to login";

// The daily backup due (or, Due false, made today already).
void MakeBackupDue(int Months, bool Due = true) {
  sqlite3* db = nullptr;
  sqlite3_open((Root(Months) / "DataBase/ZTHVKCDB.dat").c_str(), &db);
  const String sql = "update SysConfigure set AutoBackupDB = 1, AutoBackupTime = 1, UpBackupTime = '" +
                     Day(Due ? IncDay(Date(), -2) : Date()) + "'";
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  // The backups a run before made.
  for (const auto& e : fs::directory_iterator(Root(Months) / "Backup"))
    if (e.path().filename() != "InitDB.dat") fs::remove_all(e.path());
}

void StartProgram(benchmark::State& State, int Months) {
  DropModules();
  PrepareFolder(Months);
  Timed(State, kStart, Months, false, [&] {
    MakeBackupDue(Months);
    UseFolder(Months);
    const TStartTimes t = StartTheProgram(false);
    return Spent(t.Begin, t.AtLogin);
  });
}

// The file copied and checked with Check, as the floor of the start Item.
fs::path FloorCopy() { return BenchFolder() / "floor_copy.dat"; }

// The size's file copied and checked with Check by SQLite's own calls.
double CopyAndCheck(int Months, const char* Check) {
  return Seconds([&] {
    fs::copy_file(Built(Months), FloorCopy(), fs::copy_options::overwrite_existing);
    TBare bare(FloorCopy());
    bare.Rows(Check);
  });
}

void CopyCheckFloor(benchmark::State& State, int Months, const char* Item, const char* Check) {
  Timed(State, Item, Months, true, [&] { return CopyAndCheck(Months, Check); });
  fs::remove(FloorCopy());
}

void StartFloor(benchmark::State& State, int Months) { CopyCheckFloor(State, Months, kStart, "PRAGMA quick_check"); }

// The same start, logged in, until the day's backup is copied and fully
// checked beside the cashier window (the copy made in slices between the
// window's messages, the check on a thread of its own). Floor: the file
// copied and given the check the program makes, "PRAGMA integrity_check".
// Under a set clock (a child run), the start with the clock wrong
// (Wrong: "+1d" a day ahead, "-1d" a day behind) and then right: both
// must make the day's backup; the time is the start with the clock right.
const char* const kStartChecked = "5 start, backup copied and checked";
const char* const kStartAhead = "5 start, clock a day ahead, then right";
const char* const kStartBehind = "5 start, clock a day behind, then right";

std::vector<String> BackupNames(int Months) {
  std::vector<String> names;
  for (const auto& e : fs::directory_iterator(Root(Months) / "Backup")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The names in After not in Before.
String Made(const std::vector<String>& Before, const std::vector<String>& After) {
  String made;
  for (const String& n : After)
    if (!std::binary_search(Before.begin(), Before.end(), n)) made += (made.empty() ? "" : " ") + n;
  return made.empty() ? String("NO BACKUP") : made;
}

void StartCheckedProgram(benchmark::State& State, int Months, const char* Wrong) {
  DropModules();
  PrepareFolder(Months);
  const char* item = !Wrong ? kStartChecked : Wrong[0] == '+' ? kStartAhead : kStartBehind;
  String note;
  Timed(State, item, Months, false, [&] {
    MakeBackupDue(Months);
    if (Wrong && Wrong[0] == '-') {
      // Today's backup made already: the clock put back finds it ahead.
      sqlite3* db = nullptr;
      sqlite3_open((Root(Months) / "DataBase/ZTHVKCDB.dat").c_str(), &db);
      const String sql = "update SysConfigure set UpBackupTime = '" + Day(Date()) + "'";
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    UseFolder(Months);
    note.clear();
    if (Wrong) {
      ::setenv("FAKETIME", Wrong, 1);
      const std::vector<String> before = BackupNames(Months);
      const TStartTimes t = StartTheProgram(true, true);
      note = String("clock ") + Wrong + ": " + Made(before, BackupNames(Months)) + " in " +
             std::to_string(std::llround(std::chrono::duration<double>(t.BackupDone.Wall - t.Begin.Wall).count() * 1000)) +
             " ms; right: ";
      ::setenv("FAKETIME", "+0", 1);
    }
    const std::vector<String> before = BackupNames(Months);
    const TStartTimes t = StartTheProgram(true, true);
    note += Made(before, BackupNames(Months));
    return Spent(t.Begin, t.BackupDone);
  });
  Note(item, Months, note);
}

// The floor of a start until the backup is checked: the same start with
// no backup due (the data modules, the login, the cashier window painted),
// then the file copied and given the full check bare, one after the other.
// The start itself is work the program does whether a backup is due or
// not; the bare copy and check alone are noted beside it.
void StartCheckedFloor(benchmark::State& State, int Months, const char* Item) {
  DropModules();
  PrepareFolder(Months);
  double start = 0, copied = 0;
  Timed(State, Item, Months, true, [&] {
    MakeBackupDue(Months, false);
    UseFolder(Months);
    const TStartTimes t = StartTheProgram(true);
    const double startWall = Spent(t.Begin, t.End), startCpu = StepCpu();
    const double copyWall = CopyAndCheck(Months, "PRAGMA integrity_check");
    start += startWall;
    copied += copyWall;
    StepCpu() += startCpu;
    return startWall + copyWall;
  });
  fs::remove(FloorCopy());
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, State.iterations()));
  Note(Item, Months, Table()[Item].Note[Months] + "; floor: start " + Ms(start / n) + " ms + copy and check " +
                         Ms(copied / n) + " ms");
}

// ---------------------------------------------------------------------------
// 6. The band reports' prints: 交班管理's list of handovers over the whole
// period of the shop's data, and 历史订单查询's 打印 of the order with the
// most lines (the month it closed in searched). Each printed through the
// report's preview (its 打印 button clicked, the print dialog taken with
// Enter, the preview closed with Escape); floor: the same pages drawn by the
// drawing library alone from a bare read.

const char* const kShiftListPrint = "6 交班明细表 printed, all pages";
const char* const kOrderBillPrint = "6 订单查询 打印";

// What a size's band report printed: its pages, and the bytes of its PDF.
struct TBandPrinted {
  int Pages = 0;
  std::uintmax_t Bytes = 0;
};
std::map<String, std::map<int, TBandPrinted>>& BandPrinted() {
  static std::map<String, std::map<int, TBandPrinted>> printed;
  return printed;
}

// Runs Open (a window's print action, which lays the report out and shows
// its preview modally) and prints from the preview as a person does: 打印
// clicked, the print dialog taken with Enter, the preview closed with Escape
// once printed (a window of the print's progress, if any, waited for).
// Answers the pages the preview laid out.
int PrintFromBandPreview(const std::function<void()>& Open) {
  auto preview = [] { return dynamic_cast<TReportPreviewForm*>(Screen->ActiveForm()); };
  int pages = 0;
  TIdleSteps steps;
  steps.Attach({[&] {
                  TReportPreviewForm* p = preview();
                  if (!p) return false;
                  pages = p->Report()->PageCount();
                  SimulateClick(p->btPrint->Handle(), p->btPrint->Width() / 2, p->btPrint->Height() / 2);
                  return true;
                },
                [] {
                  SimulateKey(VK_RETURN);  // the print dialog
                  return true;
                },
                [&] {
                  if (!preview()) return false;
                  SimulateKey(VK_ESCAPE);
                  return true;
                }});
  Open();
  steps.Detach();
  return pages;
}

// Times the print of a band report (Print runs the window's print action)
// and notes its pages and PDF beside What.
void TimeBandPrint(benchmark::State& State, const char* Item, int Months, const String& What,
                   const std::function<void()>& Print) {
  TakePrinted(Months);
  TBandPrinted printed;
  Timed(State, Item, Months, false, [&] {
    const double s = Seconds([&] { printed.Pages = PrintFromBandPreview(Print); });
    Settle();
    printed.Bytes = TakePrinted(Months);
    return s;
  });
  BandPrinted()[Item][Months] = printed;
  State.counters["pages"] = printed.Pages;
  State.counters["pdf_kB"] = static_cast<double>(printed.Bytes) / 1024;
  Note(Item, Months,
       What + ", " + std::to_string(printed.Pages) + " pages, " +
           (printed.Bytes ? std::to_string(printed.Bytes / 1024) + " kB of PDF" : String("NOTHING PRINTED")));
}

// A band report's pages drawn by the drawing library alone, in the report's
// design units (1/96 inch, the page's corner inside its margins) on an A4
// page of the PDF: texts in their boxes, one line high and centred in it
// upright as the report draws them, set left, right or in the middle; and
// straight lines. Fonts are given in pixels of the design units.
class TBandFloor {
 public:
  explicit TBandFloor(const fs::path& File)
      : Surface(cairo_pdf_surface_create(File.c_str(), kWidth, kHeight)), Cr(cairo_create(Surface)),
        Layout(pango_cairo_create_layout(Cr)) {
    Scale();
  }
  ~TBandFloor() {
    for (auto& f : Fonts) pango_font_description_free(f.second);
    g_object_unref(Layout);
    cairo_destroy(Cr);
    cairo_surface_finish(Surface);
    cairo_surface_destroy(Surface);
  }
  static constexpr double kWidth = 595, kHeight = 842;
  static constexpr double kMargin = 10 * 96 / 25.4;  // 10 mm
  // The bottom of the printable page in design units.
  static double Bottom() { return kHeight * 96 / 72 - kMargin; }

  // Align: 'l', 'r' or 'c'.
  void Text(const String& S, double X, double Y, double W, double H, int Px, bool Bold = false, char Align = 'l') {
    if (S.empty()) return;
    const std::pair<int, bool> key{Px, Bold};
    if (key != Font) {
      auto it = Fonts.find(key);
      if (it == Fonts.end()) {
        PangoFontDescription* f = pango_font_description_from_string("WenQuanYi Zen Hei");
        pango_font_description_set_absolute_size(f, Px * PANGO_SCALE);
        if (Bold) pango_font_description_set_weight(f, PANGO_WEIGHT_BOLD);
        it = Fonts.emplace(key, f).first;
      }
      pango_layout_set_font_description(Layout, it->second);
      Font = key;
    }
    pango_layout_set_text(Layout, S.c_str(), static_cast<int>(S.size()));
    int w = 0, h = 0;
    pango_layout_get_pixel_size(Layout, &w, &h);
    const double x = Align == 'r' ? X + W - w : Align == 'c' ? X + (W - w) / 2 : X;
    cairo_move_to(Cr, kMargin + x, Y + (H - h) / 2);
    pango_cairo_show_layout(Cr, Layout);
  }
  void Line(double X1, double X2, double Y) {
    cairo_move_to(Cr, kMargin + X1, Y);
    cairo_line_to(Cr, kMargin + X2, Y);
    cairo_set_line_width(Cr, 1);
    cairo_stroke(Cr);
  }
  // The footer every report of the back office prints at the foot of its
  // pages: the print time, the page's number, the operator, the system.
  void Footer(int Page, const String& Time, const String& User) {
    const double y = Bottom() - 26 + 6;
    Text("打印时间：", 0, y, 60, 16, 12);
    Text(Time, 62, y, 150, 16, 12);
    Text("第" + std::to_string(Page), 290, y, 50, 16, 12, false, 'r');
    Text("页", 342, y, 20, 16, 12);
    Text("制表人：", 420, y, 50, 16, 12);
    Text(User, 470, y, 90, 16, 12);
    Text("制表ZeltoHarvo系统", 560, y, 160, 16, 12, false, 'r');
  }
  void EndPage() {
    cairo_show_page(Cr);
    Scale();
  }

 private:
  void Scale() {
    cairo_identity_matrix(Cr);
    cairo_scale(Cr, 72.0 / 96, 72.0 / 96);
    pango_cairo_update_layout(Cr, Layout);
  }
  cairo_surface_t* Surface;
  cairo_t* Cr;
  PangoLayout* Layout;
  std::map<std::pair<int, bool>, PangoFontDescription*> Fonts;
  std::pair<int, bool> Font{0, false};
};

// The rows of Sql (Binds bound in turn) as texts, Money's columns (by
// place) with two decimals.
std::vector<std::vector<String>> BareTexts(TBare& Bare, const String& Sql, const std::vector<String>& Binds,
                                           const std::vector<int>& Money) {
  std::vector<std::vector<String>> rows;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(Bare.Db, Sql.c_str(), -1, &st, nullptr);
  for (size_t i = 0; i < Binds.size(); ++i)
    sqlite3_bind_text(st, static_cast<int>(i + 1), Binds[i].c_str(), -1, SQLITE_TRANSIENT);
  const int columns = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::vector<String> row(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      if (std::find(Money.begin(), Money.end(), c) != Money.end()) {
        if (sqlite3_column_type(st, c) != SQLITE_NULL) row[static_cast<size_t>(c)] = Money2(sqlite3_column_double(st, c));
      } else if (const unsigned char* t = sqlite3_column_text(st, c)) {
        row[static_cast<size_t>(c)] = reinterpret_cast<const char*>(t);
      }
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  return rows;
}

// The first handover in the size's file (yyyy-mm-dd): the list of the whole
// period starts there.
String FirstHandoverDay(int Months) {
  TBare bare(Built(Months));
  const auto rows = BareTexts(bare, "select min(ShiftTime) from ShiftInfo", {}, {});
  return rows.empty() ? Day(Date()) : rows[0][0].substr(0, 10);
}

// A back-office window of the size's modules, shown.
template <class TWindow>
std::unique_ptr<TWindow> Shown(const TModules& M) {
  std::unique_ptr<TWindow> form(new TWindow(nullptr));
  form->SetUIf(M.uif);
  form->Show();
  Settle();
  return form;
}

void ShiftListProgram(benchmark::State& State, int Months) {
  TModules& m = Modules(Months);
  const String first = FirstHandoverDay(Months);
  std::unique_ptr<TShiftInfoForm> form = Shown<TShiftInfoForm>(m);
  form->pgShift->SetActivePageIndex(1);
  form->dtBeginDate->SetDateTime(StrToDate(first));
  form->dtEndDate->SetDateTime(Date());
  form->atFindShiftInfo->Execute();
  Settle();
  const int rows = m.db->asShiftInfoFind->RecordCount();
  TimeBandPrint(State, kShiftListPrint, Months, std::to_string(rows) + " handovers since " + first,
                [&] { form->atPrintShiftInfo->Execute(); });
  form->Close();
  Settle();
}

// The handovers' list as TRepShiftRecListForm lays it out: the page header
// (title, operator and period, column titles, a line under them) on every
// page, a row of twelve fields per handover, the footer.
void ShiftListFloor(benchmark::State& State, int Months) {
  TBare bare(Built(Months));
  const String first = FirstHandoverDay(Months);
  const fs::path pdf = Root(Months) / "floor.pdf";
  static const char* const titles[] = {"接班时间", "机号",     "接班员工", "营业总金额", "交接金额", "上交营业款",
                                       "下放营业款", "签单金额", "挂账金额", "会员充值",   "会员退款", "会员消费"};
  static const double lefts[] = {0, 114, 138, 184, 243, 302, 361, 420, 479, 538, 597, 656};
  static const double widths[] = {114, 22, 45, 58, 58, 58, 58, 58, 58, 58, 58, 58};
  const int pages = std::max(1, BandPrinted()[kShiftListPrint][Months].Pages);
  size_t rows = 0;
  Timed(State, kShiftListPrint, Months, true, [&] {
    return Seconds([&] {
      const auto list = BareTexts(bare,
                                  "select ShiftTime, FrontID, EMPName_Next, BusinessSum, ShiftSum, BusinessSumUp, "
                                  "BusinessSumDown, CheckAccount, OnCredit, StoreMoney, Refundment, MemberCardInCome "
                                  "from ShiftInfo where ShiftTime >= ? and ShiftTime <= ? order by AutoID",
                                  {first + " 00:00:00", Day(Date()) + " 23:59:59"}, {3, 4, 5, 6, 7, 8, 9, 10, 11});
      rows = list.size();
      const String period = first + " 至 " + Day(Date());
      const String time = DateTimeToStr(Now());
      TBandFloor page(pdf);
      const size_t perPage = std::max<size_t>(1, (list.size() + pages - 1) / pages);
      for (int p = 1; p <= pages; ++p) {
        double y = TBandFloor::kMargin;
        page.Text("交班明细表", 0, y + 4, 716, 28, 20, true, 'c');
        page.Text("交班员工：", 0, y + 40, 64, 16, 12);
        page.Text("全部员工", 64, y + 40, 120, 16, 12);
        page.Text("交班时间：", 200, y + 40, 64, 16, 12);
        page.Text(period, 264, y + 40, 220, 16, 12);
        for (int c = 0; c < 12; ++c) page.Text(titles[c], lefts[c], y + 62, widths[c], 16, 11, false, c < 3 ? 'l' : 'r');
        page.Line(0, 716, y + 82);
        y += 84;
        for (size_t r = (p - 1) * perPage; r < std::min(list.size(), p * perPage); ++r, y += 20)
          for (int c = 0; c < 12; ++c) page.Text(list[r][c], lefts[c], y + 2, widths[c], 16, 11, false, c < 3 ? 'l' : 'r');
        page.Footer(p, time, "超级用户");
        page.EndPage();
      }
    });
  });
  State.counters["rows"] = static_cast<double>(rows);
  State.counters["pdf_kB"] = static_cast<double>(fs::file_size(pdf)) / 1024;
  Note(kShiftListPrint, Months, Table()[kShiftListPrint].Note[Months] + "; floor " + std::to_string(rows) + " rows, " +
                                    std::to_string(pages) + " pages, " + std::to_string(fs::file_size(pdf) / 1024) +
                                    " kB drawn");
  fs::remove(pdf);
}

// The closed order with the most lines in the size's file, and the month it
// closed in (its first and last day).
struct TLongestOrder {
  String TableName, OrderID, State, First, Last;
  int Lines = 0;
};
TLongestOrder LongestOrder(int Months) {
  static std::map<int, TLongestOrder> found;
  if (found.count(Months)) return found[Months];
  TBare bare(Built(Months));
  const auto rows = BareTexts(bare,
                              "select l.TableName6, l.OrderID, o.OrderState, o.EndDatetime, count(*) as n from "
                              "OrderList l join OrderInfo o on o.TableName6 = l.TableName6 and o.OrderID = l.OrderID "
                              "where o.EndDatetime is not null group by l.TableName6, l.OrderID order by n desc, "
                              "l.OrderID limit 1",
                              {}, {});
  TLongestOrder o;
  if (!rows.empty()) {
    o = {rows[0][0], rows[0][1], rows[0][2], rows[0][3].substr(0, 8) + "01", "", std::atoi(rows[0][4].c_str())};
    o.Last = Day(IncDay(IncMonth(StrToDate(o.First), 1), -1));
  }
  return found[Months] = o;
}

void OrderBillProgram(benchmark::State& State, int Months) {
  TModules& m = Modules(Months);
  const TLongestOrder order = LongestOrder(Months);
  std::unique_ptr<TSearchHistoryRecForm> form = Shown<TSearchHistoryRecForm>(m);
  form->dtBeginDate->SetDateTime(StrToDate(order.First));
  form->dtEndDate->SetDateTime(StrToDate(order.Last) + EncodeTime(23, 59, 59, 0));
  form->atOKExecute(nullptr);
  // The order highlighted in the month's list, as clicked.
  m.db->asOrderInfo->Locate("OrderID", Variant(order.OrderID), TLocateOptions());
  Settle();
  TimeBandPrint(State, kOrderBillPrint, Months,
                "order " + order.OrderID + " of " + std::to_string(order.Lines) + " lines among " +
                    std::to_string(m.db->asOrderInfo->RecordCount()) + " of its month",
                [&] { form->atPrint->Execute(); });
  m.db->asOrderInfo->Close();
}

// The bill as TOrderRep lays it out: its page header (title, number, table,
// sum and count, column titles, a line), a row per line, the summary band
// (a line, the sum and count again), the footer.
void OrderBillFloor(benchmark::State& State, int Months) {
  TBare bare(Built(Months));
  const TLongestOrder order = LongestOrder(Months);
  const fs::path pdf = Root(Months) / "floor.pdf";
  static const char* const titles[] = {"餐台号", "类    别", "项目名称", "单    价", "数  量", "单  位", "折  扣", "金    额"};
  static const double lefts[] = {0, 74, 158, 332, 406, 474, 528, 590};
  static const double widths[] = {70, 80, 170, 70, 60, 50, 56, 90};
  static const char aligns[] = {'l', 'l', 'l', 'r', 'r', 'l', 'r', 'r'};
  const int pages = std::max(1, BandPrinted()[kOrderBillPrint][Months].Pages);
  Timed(State, kOrderBillPrint, Months, true, [&] {
    return Seconds([&] {
      // The fields as the report shows them; the line's amount and the
      // sums worked out as the program works them out.
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(bare.Db,
                         "select SubTableName6, TypeName, MenuName, Price, MenuNum, MenuUnit, Discount, ExitNum from "
                         "OrderList where TableName6 = ? and OrderID = ? order by SortID",
                         -1, &st, nullptr);
      sqlite3_bind_text(st, 1, order.TableName.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, order.OrderID.c_str(), -1, SQLITE_TRANSIENT);
      std::vector<std::array<String, 8>> lines;
      Currency total, count;
      while (sqlite3_step(st) == SQLITE_ROW) {
        const auto text = [&](int c) {
          const unsigned char* t = sqlite3_column_text(st, c);
          return t ? String(reinterpret_cast<const char*>(t)) : String();
        };
        const double num = sqlite3_column_double(st, 4), exit = sqlite3_column_double(st, 7);
        const double discount = sqlite3_column_double(st, 6);
        const Currency price = Currency::FromDouble(sqlite3_column_double(st, 3));
        const Currency amount = OrderLineAmount(num, exit, price, discount);
        if (num > 0) {
          total += amount;
          count += OrderQuantity(num) + OrderQuantity(exit);
        }
        lines.push_back({text(0), text(1), text(2), Money2(price.ToDouble()), Money2(num), text(5), Money2(discount),
                         Money2(amount.ToDouble())});
      }
      sqlite3_finalize(st);
      Currency low;
      const auto lowPrice = BareTexts(bare, "select LowPrice from OrderInfo where TableName6 = ? and OrderID = ?",
                                      {order.TableName, order.OrderID}, {});
      if (!lowPrice.empty() && !lowPrice[0][0].empty()) low = Currency::FromDouble(std::atof(lowPrice[0][0].c_str()));
      const String sum = Money2((low > total - low ? low : total - low).ToDouble());
      const String quantity = Money2(count.ToDouble());
      const String time = DateTimeToStr(Now());
      TBandFloor page(pdf);
      const size_t perPage = std::max<size_t>(1, (lines.size() + pages - 1) / pages);
      for (int p = 1; p <= pages; ++p) {
        double y = TBandFloor::kMargin;
        page.Text("[" + order.State + "]明细报表", 0, y + 4, 680, 28, 21, true, 'c');
        const std::pair<const char*, String> heads[] = {
            {"结账单号：", order.OrderID}, {"结账餐台：", order.TableName}, {"消费金额：", sum}, {"消费数量：", quantity}};
        const double headLefts[] = {0, 180, 340, 490}, headWidths[] = {110, 90, 80, 80};
        for (int h = 0; h < 4; ++h) {
          page.Text(heads[h].first, headLefts[h], y + 36, 64, 16, 12);
          page.Text(heads[h].second, headLefts[h] + 64, y + 36, headWidths[h], 16, 12);
        }
        for (int c = 0; c < 8; ++c) page.Text(titles[c], lefts[c], y + 62, widths[c], 16, 12, false, aligns[c]);
        page.Line(0, 680, y + 80);
        y += 84;
        for (size_t r = (p - 1) * perPage; r < std::min(lines.size(), p * perPage); ++r, y += 20)
          for (int c = 0; c < 8; ++c) page.Text(lines[r][c], lefts[c], y + 2, widths[c], 16, 12, false, aligns[c]);
        if (p == pages) {
          page.Line(0, 680, y + 2);
          page.Text("合计金额：", 330, y + 8, 64, 16, 12);
          page.Text(sum, 394, y + 8, 90, 16, 12);
          page.Text("合计数量：", 500, y + 8, 64, 16, 12);
          page.Text(quantity, 564, y + 8, 80, 16, 12);
        }
        page.Footer(p, time, "超级用户");
        page.EndPage();
      }
    });
  });
  State.counters["pdf_kB"] = static_cast<double>(fs::file_size(pdf)) / 1024;
  Note(kOrderBillPrint, Months, Table()[kOrderBillPrint].Note[Months] + "; floor " + std::to_string(pages) +
                                    " pages, " + std::to_string(fs::file_size(pdf) / 1024) + " kB drawn");
  fs::remove(pdf);
}

// ---------------------------------------------------------------------------

std::vector<int> Sizes() {
  const char* env = std::getenv("QUILLA_YEAR_MONTHS");
  std::vector<int> sizes;
  std::stringstream in(env && *env ? env : "1,6,12");
  for (std::string part; std::getline(in, part, ',');)
    if (!part.empty() && std::atoi(part.c_str()) > 0) sizes.push_back(std::atoi(part.c_str()));
  return sizes;
}

void Register(const String& Name, std::function<void(benchmark::State&)> Body, int Iterations) {
  auto* b = benchmark::RegisterBenchmark(Name.c_str(), [Body](benchmark::State& s) { Body(s); });
  b->UseManualTime()->Unit(benchmark::kMillisecond);
  if (Iterations > 0) b->Iterations(Iterations);
}

void RegisterSize(int Months) {
  const String n = "/" + SizeName(Months);
  // Slow roads once, quick ones a few times.
  const int slow = 1, quick = Months == kDemo ? 10 : 3;
  if (Months != kDemo) {
    Register("ChartProgram" + n, [=](benchmark::State& s) { ChartProgram(s, Months); }, slow);
    Register("ChartFloor" + n, [=](benchmark::State& s) { ChartFloor(s, Months); }, quick);
    for (bool year : {false, true}) {
      const String what = year ? "Year" : "Day";
      Register("List" + what + "Program" + n, [=](benchmark::State& s) { ListProgram(s, Months, year); },
               year ? slow : quick);
      Register("List" + what + "Floor" + n, [=](benchmark::State& s) { ListFloor(s, Months, year); }, quick);
    }
    for (bool print : {false, true}) {
      const String what = print ? "Printed" : "Preview";
      Register("Report" + what + "Program" + n, [=](benchmark::State& s) { ReportProgram(s, Months, print); }, slow);
      Register("Report" + what + "Floor" + n, [=](benchmark::State& s) { ReportFloor(s, Months, print); }, quick);
    }
    // A day's print is short: a few times.
    Register("DayReportPrintedProgram" + n, [=](benchmark::State& s) { DayReportProgram(s, Months); }, quick);
    Register("DayReportPrintedFloor" + n, [=](benchmark::State& s) { DayReportFloor(s, Months); }, quick);
    Register("OffListPrintedProgram" + n, [=](benchmark::State& s) { OffListProgram(s, Months); }, slow);
    Register("OffListPrintedFloor" + n, [=](benchmark::State& s) { OffListFloor(s, Months); }, quick);
  }
  Register("HeldProgram" + n, [=](benchmark::State& s) { HeldProgram(s, Months); }, quick);
  Register("HeldFloor" + n, [=](benchmark::State& s) { HeldFloor(s, Months); }, quick);
  Register("ToGoProgram" + n, [=](benchmark::State& s) { ToGoProgram(s, Months); }, quick);
  Register("ToGoFloor" + n, [=](benchmark::State& s) { ToGoFloor(s, Months); }, quick);
  Register("ShiftOpenProgram" + n, [=](benchmark::State& s) { ShiftProgram(s, Months, false); }, quick);
  Register("ShiftOpenFloor" + n, [=](benchmark::State& s) { ShiftFloor(s, Months, false); }, quick);
  // Confirmed once: the handover books what it counted.
  Register("ShiftConfirmProgram" + n, [=](benchmark::State& s) { ShiftProgram(s, Months, true); }, 1);
  Register("ShiftConfirmFloor" + n, [=](benchmark::State& s) { ShiftFloor(s, Months, true); }, quick);
  Register("LoginProgram" + n, [=](benchmark::State& s) { LoginProgram(s, Months); }, quick);
  Register("LoginFloor" + n, [=](benchmark::State& s) { LoginFloor(s, Months); }, quick);
  Register("StartBackupDueProgram" + n, [=](benchmark::State& s) { StartProgram(s, Months); }, slow);
  Register("StartBackupDueFloor" + n, [=](benchmark::State& s) { StartFloor(s, Months); }, slow);
  // A few times where a start is short (the demo database, a month).
  const int checked = Months <= 1 ? quick : slow;
  Register("StartBackupCheckedProgram" + n, [=](benchmark::State& s) { StartCheckedProgram(s, Months, nullptr); },
           checked);
  Register("StartBackupCheckedFloor" + n, [=](benchmark::State& s) { StartCheckedFloor(s, Months, kStartChecked); },
           checked);
  if (Months != kDemo) {
    Register("ListYearHeldProgram" + n, [=](benchmark::State& s) { ListHeldProgram(s, Months); }, slow);
    Register("ListYearHeldFloor" + n, [=](benchmark::State& s) { ListHeldFloor(s, Months); }, slow);
  }
  if (Months != kDemo) {
    Register("ShiftListPrintedProgram" + n, [=](benchmark::State& s) { ShiftListProgram(s, Months); }, quick);
    Register("ShiftListPrintedFloor" + n, [=](benchmark::State& s) { ShiftListFloor(s, Months); }, quick);
    Register("OrderBillPrintedProgram" + n, [=](benchmark::State& s) { OrderBillProgram(s, Months); }, quick);
    Register("OrderBillPrintedFloor" + n, [=](benchmark::State& s) { OrderBillFloor(s, Months); }, quick);
  }
}

// The starts with the clock wrong and then right (run under libfaketime).
void RegisterClockStarts(int Months) {
  const String n = "/" + SizeName(Months);
  for (const char* wrong : {"+1d", "-1d"}) {
    const String what = wrong[0] == '+' ? "Ahead" : "Behind";
    const char* item = wrong[0] == '+' ? kStartAhead : kStartBehind;
    Register("StartClock" + what + "Program" + n, [=](benchmark::State& s) { StartCheckedProgram(s, Months, wrong); },
             1);
    Register("StartClock" + what + "Floor" + n, [=](benchmark::State& s) { StartCheckedFloor(s, Months, item); }, 1);
  }
}

const char* const kFakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// Runs this benchmark again in a child under libfaketime with the clock
// Clock, as the run Run ("clock": the starts with the clock wrong and
// right; "2031": every item on a shop of that year), on Sizes; its table
// follows this one.
void RunUnderClock(const char* Run, const std::string& Clock, const std::string& Sizes) {
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return;
  exe[n] = 0;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "QUILLA_YEAR_MONTHS=", 19) != 0)
      env.push_back(*e);
  env.push_back(std::string("LD_PRELOAD=") + kFakeTimeLibrary);
  env.push_back("FAKETIME=" + Clock);
  env.push_back("FAKETIME_NO_CACHE=1");
  env.push_back("DONT_FAKE_MONOTONIC=1");
  env.push_back(std::string("QUILLA_YEAR_RUN=") + Run);
  env.push_back("QUILLA_YEAR_MONTHS=" + Sizes);
  // A shop of another year is built (and kept) apart.
  if (std::string(Run) != "clock") env.push_back(std::string("QUILLA_YEAR_CACHE=") + QUILLA_BENCHDATA_DIR + "/" + Run);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {exe, nullptr};
  std::printf("\nUnder the clock %s (libfaketime), %s:\n", Clock.c_str(), Run);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execve(exe, argv, envp.data());
    ::_exit(127);
  }
  if (child > 0) ::waitpid(child, nullptr, 0);
}

// The table of one measure (Cpu: the processor time, otherwise the wall
// time): per item, at each size, the program, its floor and their ratio;
// the program on the demo database and the largest size's time against it;
// with the wall time, what was read at the largest size.
void PrintTable(const std::vector<int>& Sizes, bool Cpu) {
  std::printf("\nA shop's year, %s: milliseconds, the program beside its floor (ratio = program / floor)\n",
              Cpu ? "processor time (every thread of the process)" : "wall time");
  std::printf("%-36s", "item");
  for (int m : Sizes) std::printf(" | %8s %8s %6s", (SizeName(m) + " prog").c_str(), "floor", "ratio");
  std::printf(" | %8s %8s %6s %6s%s\n", "demo", "floor", "ratio", "÷demo", Cpu ? "" : " | read at the largest size");
  const auto mean = [Cpu](const std::map<int, TCell>& Cells, int Months) {
    auto c = Cells.find(Months);
    return c == Cells.end() ? -1 : Cpu ? c->second.CpuMean() : c->second.Mean();
  };
  // By item number, whatever order they ran in.
  std::vector<String> items = RowOrder();
  std::stable_sort(items.begin(), items.end(), [](const String& a, const String& b) { return a[0] < b[0]; });
  for (const String& item : items) {
    const TRowFigures& row = Table()[item];
    // Chinese characters take two columns on a terminal, three bytes here.
    int width = 0;
    for (unsigned char c : item) width += (c & 0xC0) == 0x80 ? 0 : (c >= 0xE0 ? 2 : 1);
    std::printf("%s%*s", item.c_str(), std::max(0, 36 - width), "");
    const auto size = [&](int Months) {
      const double tv = mean(row.Time, Months), fv = mean(row.Floor, Months);
      char ratio[16] = "-";
      if (tv >= 0 && fv > 0) std::snprintf(ratio, sizeof ratio, "%.1f", tv / fv);
      std::printf(" | %8s %8s %6s", Ms(tv).c_str(), Ms(fv).c_str(), ratio);
    };
    for (int m : Sizes) size(m);
    // The demo database, and the largest size against it.
    size(kDemo);
    const double demo = mean(row.Time, kDemo), largest = Sizes.empty() ? -1 : mean(row.Time, Sizes.back());
    char byDemo[16] = "-";
    if (demo > 0 && largest >= 0) std::snprintf(byDemo, sizeof byDemo, "%.1f", largest / demo);
    std::printf(" %6s", byDemo);
    if (!Cpu) {
      const String note = Sizes.empty() || !row.Note.count(Sizes.back()) ? String() : row.Note.at(Sizes.back());
      std::printf(" | %s", note.c_str());
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QUILLA_DISPLAY", "headless", 0);
  InitApplication();
  benchmark::Initialize(&argc, argv);
  const std::vector<int> sizes = Sizes();
  // The databases first, so that building one is not in any time.
  for (int m : sizes) Built(m);
  const char* run = std::getenv("QUILLA_YEAR_RUN");
  const String under = run ? run : "";
  if (under == "clock") {
    for (int m : sizes) RegisterClockStarts(m);
  } else {
    if (under.empty()) RegisterSize(kDemo);
    for (int m : sizes) RegisterSize(m);
  }
  benchmark::RunSpecifiedBenchmarks();
  DropModules();
  std::error_code ignored;
  fs::remove_all(BenchFolder(), ignored);
  PrintTable(sizes, false);
  PrintTable(sizes, true);
  benchmark::Shutdown();
  const char* clocks = std::getenv("QUILLA_YEAR_CLOCKS");
  if (under.empty() && !sizes.empty() && !(clocks && String(clocks) == "0") && ::access(kFakeTimeLibrary, R_OK) == 0) {
    std::string all;
    for (int m : sizes) all += (all.empty() ? "" : ",") + std::to_string(m);
    RunUnderClock("clock", "+0", all);
    RunUnderClock("2031", "@2031-06-15 10:00:00", std::to_string(sizes.front()));
  }
  return 0;
}
