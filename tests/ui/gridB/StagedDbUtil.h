// A copy of the staged database per test, opened through a connection with
// the program's kind of connection string.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "../../platform/db/DbTestBase.h"

// Copies the staged database to Path (named after the running test, an old
// copy replaced) and opens it; the connection belongs to Owner.
inline TADOConnection* OpenStagedCopy(TComponent* Owner, String& Path) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  Path = String(QUILLA_TEST_TMP) + "/" + info->test_suite_name() + "_" + info->name() + ".dat";
  std::filesystem::remove(Path);
  std::filesystem::copy_file(String(CORE_STAGE_DIR) + "/DataBase/ZTHVKCDB.dat", Path);
  auto* conn = new TADOConnection(Owner);
  conn->SetConnectionString(ConnectionStringFor(Path));
  conn->LoginPrompt = false;
  conn->Open();
  return conn;
}

// The orders' number and area with the area's name as a lookup field into
// Areas (its AreaID and AreaName), opened; the query belongs to Owner.
// A lookup field AreaName on DataSet: the AreaName of Areas' record whose
// AreaID is DataSet's AreaID.
inline TWideStringField* AddAreaNameLookup(TComponent* Owner, TDataSet* DataSet, TDataSet* Areas) {
  auto* name = new TWideStringField(Owner);
  name->SetFieldName("AreaName");
  name->FieldKind = fkLookup;
  name->KeyFields = "AreaID";
  name->SetLookupDataSet(Areas);
  name->LookupKeyFields = "AreaID";
  name->LookupResultField = "AreaName";
  name->SetSize(50);
  name->SetDataSet(DataSet);
  return name;
}

inline TADOQuery* OpenOrdersWithAreaName(TComponent* Owner, TADOConnection* Conn, TDataSet* Areas) {
  auto* orders = new TADOQuery(Owner);
  orders->SetConnection(Conn);
  orders->SQL()->SetText("select OrderID, AreaID from OrderInfo order by OrderID");
  auto* id = new TWideStringField(Owner);
  id->SetFieldName("OrderID");
  id->SetDataSet(orders);
  auto* area = new TIntegerField(Owner);
  area->SetFieldName("AreaID");
  area->SetDataSet(orders);
  AddAreaNameLookup(Owner, orders, Areas);
  orders->Open();
  return orders;
}

// The areas Names (numbered from 1, in use) as the only rows of
// AreaInfoCL, opened as their AreaID and AreaName through a Query (a
// TADOQuery or a kind of it) that belongs to Owner.
template <class Query = TADOQuery>
Query* OpenAreas(TComponent* Owner, TADOConnection* Conn, const std::vector<String>& Names) {
  Conn->Execute("delete from AreaInfoCL");
  for (size_t i = 0; i < Names.size(); ++i)
    Conn->Execute("INSERT INTO AreaInfoCL (AreaID, AreaName, IsUse, SysID) VALUES (" + std::to_string(i + 1) +
                  ", '" + Names[i] + "', 1, 7)");
  auto* areas = new Query(Owner);
  areas->SetConnection(Conn);
  areas->SQL()->SetText("select AreaID, AreaName from AreaInfoCL order by AreaID");
  areas->Open();
  return areas;
}

// Count orders KC01.. at tables A1.., with 1.. guests, "结账" and "未结" in
// turn, as the only rows of OrderInfo; and the query of their number,
// table, guests and state, opened, belonging to Owner.
inline TADOQuery* OpenOrders(TComponent* Owner, TADOConnection* Conn, int Count) {
  Conn->Execute("delete from OrderInfo");
  for (int i = 1; i <= Count; ++i) {
    const String n = std::to_string(i);
    Conn->Execute("INSERT INTO OrderInfo (AreaID, OrderID, TableName6, SequenceID, BeginDatetime, CustomHumans, "
                  "OrderState, SumTotal, Discount, Tables, SysID) VALUES (0, 'KC0" + n + "', 'A" + n + "', " + n +
                  ", '2013-11-26 09:1" + n + ":00', " + n + ", '" + (i % 2 ? "结账" : "未结") + "', " +
                  std::to_string(10 * i) + ", 1, 1, 7)");
  }
  auto* query = new TADOQuery(Owner);
  query->SetConnection(Conn);
  query->SQL()->SetText("select OrderID, TableName6, CustomHumans, OrderState from OrderInfo order by OrderID");
  query->Open();
  return query;
}
