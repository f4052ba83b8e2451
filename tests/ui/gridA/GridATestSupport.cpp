#include "GridATestSupport.h"

#include <cstdio>
#include <fstream>

#include "db/SqliteEngine.h"
#include "vcl/Forms.h"

QUILLA_PUBLISHED(TListedQuery,
  Property("ControlType", &Self::ControlType, &Self::SetControlType),
  Property("PictureMasks", &Self::PictureMasks, &Self::SetPictureMasks))

TListedQuery::TListedQuery(TComponent* AOwner) : TADOQuery(AOwner) {}

void GridADbTest::SetUp() {
  InitApplication();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  Path = String(QUILLA_TEST_TMP) + "/" + info->test_suite_name() + "_" + info->name() + ".dat";
  std::remove(Path.c_str());
  { std::ofstream create(Path, std::ios::binary); }
  Owner = std::make_unique<TComponent>(nullptr);
}

void GridADbTest::Run(const String& sql) {
  if (Conn) {
    Conn->Execute(sql);
    return;
  }
  TSqliteDatabase db;
  db.Open(Path, false);
  db.Run(sql, nullptr);
  db.Close();
}

TListedQuery* GridADbTest::Open(const String& select) {
  if (!Conn) {
    Conn = new TADOConnection(Owner.get());
    Conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=" + Path +
                              ";Mode=Share Deny None;Persist Security Info=False");
    Conn->LoginPrompt = false;
    Conn->Open();
  }
  auto* q = new TListedQuery(Owner.get());
  q->SetConnection(Conn);
  q->SQL()->SetText(select);
  q->Open();
  return q;
}

void GridADbTest::TearDown() {
  Owner.reset();
  Conn = nullptr;
  std::remove(Path.c_str());
}
