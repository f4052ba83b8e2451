// The world of the grid printer's benchmarks: a database file in shared
// memory with one table of Rows rows (Insert gives the statement of row i,
// from 1), a query on it shown in a grid on a form of its own with one
// footer row (sums under SumColumns), a grid printer on that grid, and a
// folder of its own for the PDF printer.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>

#include "../../tests/platform/db/DbTestBase.h"
#include "gridB/DBGridEh.h"
#include "gridB/PrnDbgeh.h"
#include "vcl/Forms.h"

struct TPrintBenchWorld {
  String path;
  String outDir;
  std::unique_ptr<TComponent> owner = std::make_unique<TComponent>(nullptr);
  TADOQuery* query = nullptr;
  TForm* form = nullptr;
  TDBGridEh* grid = nullptr;
  TPrintDBGridEh* printer = nullptr;
  TPrintBenchWorld(const String& Name, const String& Create, int Rows, const std::function<String(int)>& Insert,
                   const String& Select, std::initializer_list<int> SumColumns)
      : path("/dev/shm/" + Name + ".dat"), outDir("/dev/shm/" + Name + "_out") {
    InitApplication();
    std::filesystem::create_directories(outDir);
    setenv("QUILLA_PRINT_DIR", outDir.c_str(), 1);
    CreateTestDatabase(path);
    auto* conn = new TADOConnection(owner.get());
    conn->SetConnectionString(ConnectionStringFor(path));
    conn->LoginPrompt = false;
    conn->Open();
    conn->Execute(Create);
    conn->BeginTrans();
    for (int i = 1; i <= Rows; ++i) conn->Execute(Insert(i));
    conn->CommitTrans();
    query = new TADOQuery(owner.get());
    query->SetConnection(conn);
    query->SQL()->SetText(Select);
    query->Open();
    auto* source = new TDataSource(owner.get());
    source->SetDataSet(query);
    form = new TForm(nullptr);
    grid = new TDBGridEh(form);
    grid->SetParent(form);
    grid->SetDataSource(source);
    grid->SetFooterRowCount(1);
    grid->SumList()->SetActive(true);
    for (int c : SumColumns) grid->Columns()->Items(c)->Footer()->SetValueType(fvtSum);
    printer = new TPrintDBGridEh(form);
    printer->SetDBGridEh(grid);
  }
  ~TPrintBenchWorld() {
    delete form;
    owner.reset();
    std::remove(path.c_str());
    std::filesystem::remove_all(outDir);
  }
  TPrintBenchWorld(const TPrintBenchWorld&) = delete;
  TPrintBenchWorld& operator=(const TPrintBenchWorld&) = delete;
};
