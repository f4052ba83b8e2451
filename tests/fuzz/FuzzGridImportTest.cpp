// The data grid's importers given damaged data, as a file or another
// program's clipboard would bring it: tab-separated text and the binary
// record format, read from a stream and pasted from the clipboard. Each
// input must come back with the rows read or the format error, without a
// crash, a hang or an allocation beyond a few megabytes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "../platform/db/DbTestBase.h"
#include "FuzzSupport.h"
#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhImpExp.h"
#include "rtl/SysUtils.h"
#include "vcl/Clipbrd.h"
#include "vcl/Forms.h"
#include "win/Simulate.h"

// Every allocation of the program is measured while an input is read. The
// replacements pair malloc with free; the compiler cannot see that through
// inlined library code.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<bool> gWatching{false};
std::atomic<std::size_t> gLargest{0};
void Note(std::size_t n) {
  if (gWatching && n > gLargest) gLargest = n;
}
}  // namespace

void* operator new(std::size_t n) {
  Note(n);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The no-throw forms too (the clipboard's memory blocks use them): left to
// the library they would allocate elsewhere than the free above releases.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  Note(n);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

constexpr std::size_t MostBytes = 8u << 20;

// A value a field refuses asks whether to go on: the answer is Yes.
LRESULT AnswerBoxes(int Code, WPARAM W, LPARAM L) {
  if (Code == HCBT_ACTIVATE) {
    HWND wnd = reinterpret_cast<HWND>(W);
    char cls[32] = {};
    GetClassName(wnd, cls, sizeof cls);
    if (String(cls) == "#32770") PostMessage(wnd, WM_KEYDOWN, VK_RETURN, 0);
  }
  return CallNextHookEx(nullptr, Code, W, L);
}

class FuzzGridImport : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    path = String(QUILLA_TEST_TMP) + "/fuzz_grid_import.dat";
    CreateTestDatabase(path);
    owner = std::make_unique<TComponent>(nullptr);
    conn = new TADOConnection(owner.get());
    conn->SetConnectionString(ConnectionStringFor(path));
    conn->LoginPrompt = false;
    conn->Open();
    conn->Execute("create table FuzzRows (ID LONG, Name TEXT(20), Amount CURRENCY, Note MEMO)");
    query = new TADOQuery(owner.get());
    query->SetConnection(conn);
    query->SQL()->SetText("select ID, Name, Amount, Note from FuzzRows order by ID");
    source = new TDataSource(owner.get());
    source->SetDataSet(query);
    form = new TForm(owner.get());
    form->SetBounds(0, 0, 500, 300);
    grid = new TDBGridEh(form);
    grid->SetParent(form);
    grid->SetBounds(4, 4, 480, 260);
    grid->SetDataSource(source);
    form->Show();
    hook = SetWindowsHookEx(WH_CBT, AnswerBoxes, nullptr, GetCurrentThreadId());
    Reset();
  }
  void TearDown() override {
    UnhookWindowsHookEx(hook);
    owner.reset();
    std::remove(path.c_str());
  }
  // Three rows, the first current and its first column chosen.
  void Reset() {
    if (query->Active() && query->State() != dsBrowse) query->Cancel();
    conn->Execute("delete from FuzzRows");
    conn->Execute("insert into FuzzRows values (1, '甲', 1.5, 'one')");
    conn->Execute("insert into FuzzRows values (2, 'b', 2, '二')");
    conn->Execute("insert into FuzzRows values (3, 'c', -3.25, null)");
    query->Close();
    query->Open();
    grid->Selection()->Clear();
    grid->SetSelectedIndex(0);
  }
  template <class E>
  std::string Exported() {
    grid->Selection()->SelectAll();
    TMemoryStream out;
    ExportGridToStream<E>(grid, &out, false);
    grid->Selection()->Clear();
    return std::string(static_cast<char*>(out.Memory()), static_cast<std::size_t>(out.Size()));
  }
  // Reads Bytes with Read, watching allocations; the dataset is put back.
  template <class F>
  void Watched(F Read) {
    gLargest = 0;
    gWatching = true;
    struct Stop {
      FuzzGridImport* t;
      ~Stop() {
        gWatching = false;
        t->Reset();
      }
    } stop{this};
    Read();
    gWatching = false;
    EXPECT_LE(gLargest.load(), MostBytes);
  }
  static void OnClipboard(UINT Format, const std::string& Bytes) {
    Clipboard()->Open();
    Clipboard()->Clear();
    HANDLE block = GlobalAlloc(GMEM_MOVEABLE, Bytes.size());
    std::memcpy(GlobalLock(block), Bytes.data(), Bytes.size());
    GlobalUnlock(block);
    Clipboard()->SetAsHandle(Format, block);
    Clipboard()->Close();
  }

  String path;
  std::unique_ptr<TComponent> owner;
  TADOConnection* conn = nullptr;
  TADOQuery* query = nullptr;
  TDataSource* source = nullptr;
  TForm* form = nullptr;
  TDBGridEh* grid = nullptr;
  HHOOK hook = nullptr;
};

TEST_F(FuzzGridImport, TextFromStreamAndClipboard) {
  const std::string good = Exported<TDBGridEhExportAsText>();
  fuzz::Run(
      "grid_text", good,
      [&](const std::string& bytes) {
        Watched([&] {
          TMemoryStream in;
          if (!bytes.empty()) in.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
          in.SetPosition(0);
          ImportGridFromStream<TDBGridEhImportAsText>(grid, &in, false);
        });
        Watched([&] {
          OnClipboard(CF_TEXT, bytes + std::string(1, '\0'));
          GridPasteFromClipboard(grid, false);
        });
      },
      800, 4);
}

TEST_F(FuzzGridImport, RecordFormatFromStreamAndClipboard) {
  const std::string good = Exported<TDBGridEhExportAsVCLDBIF>();
  fuzz::Run(
      "grid_vcldbif", good,
      [&](const std::string& bytes) {
        Watched([&] {
          TMemoryStream in;
          if (!bytes.empty()) in.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
          in.SetPosition(0);
          ImportGridFromStream<TDBGridEhImportAsVCLDBIF>(grid, &in, false);
        });
        Watched([&] {
          OnClipboard(ClipFormatVcldbif, bytes.empty() ? std::string(1, '\0') : bytes);
          GridPasteFromClipboard(grid, false);
        });
      },
      800, 4);
}

}  // namespace
