// Stored data of the tree and of grid family A, damaged: the tree's node
// stream (a form's Items.Data) and the grid's column layout (its Selected
// lines as a layout file brings them back). Readers refuse what does not fit
// with their own error, and what they accept can be drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>

#include "FuzzSupport.h"
#include "Wwdbgrid.h"
#include "db/ADODB.h"
#include "db/SqliteEngine.h"
#include "tree/fcTreeView.h"
#include "rtl/Streams.h"
#include "vcl/Forms.h"

namespace {

void Put32(std::string& s, std::size_t at, std::int32_t v) { std::memcpy(s.data() + at, &v, 4); }

// One node record as the stream holds it: its size, the fixed part and no
// text or data strings.
std::string NodeBytes(std::int32_t children) {
  std::string r(4 + 39, '\0');
  Put32(r, 0, 39);
  Put32(r, 4 + 34, children);
  return r;
}

class FuzzGrids : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 640, 400);
  }
  std::unique_ptr<TForm> form;
};

TEST_F(FuzzGrids, TreeNodeStream) {
  auto* tree = new TfcTreeView(form.get());
  tree->SetParent(form.get());
  tree->SetBounds(8, 8, 300, 300);
  form->Show();
  TfcTreeNode* meals = tree->Items()->AddChild(nullptr, "套餐");
  for (const char* dish : {"宫保鸡丁", "鱼香肉丝", "米饭"}) tree->Items()->AddChild(meals, dish)->SetOverlayIndex(1);
  tree->Items()->AddChild(nullptr, "饮料")->SetDataString("cola");
  TMemoryStream good;
  tree->Items()->WriteData(&good);
  std::string bytes(static_cast<const char*>(good.Memory()), static_cast<std::size_t>(good.Size()));

  auto read = [&](const std::string& input) {
    TStringStream s(input);
    tree->Items()->ReadData(&s);
    tree->Repaint();
  };
  fuzz::Run("tree-nodes", bytes, read, 1500, 4);

  // An overlay index at the top of the integer range is kept and drawn as none.
  std::string overlay = bytes;
  Put32(overlay, 4 + 4 + 12, 0x7FFFFFFF);
  read(overlay);
  ASSERT_GT(tree->Items()->Count(), 0);
  EXPECT_EQ(tree->Items()->Items(0)->OverlayIndex(), 0x7FFFFFFF);

  // Ten thousand nodes each inside the one before: read back whole (the
  // reader takes no stack per level) and drawn; cut short, refused with the
  // stream error, leaving an empty tree.
  std::string nested(4, '\0');
  Put32(nested, 0, 1);
  for (int i = 0; i < 10000; ++i) nested += NodeBytes(i + 1 < 10000 ? 1 : 0);
  EXPECT_NO_THROW(read(nested));
  EXPECT_EQ(tree->Items()->Count(), 10000);
  nested.resize(nested.size() - 10);
  EXPECT_THROW(read(nested), EReadError);
  EXPECT_EQ(tree->Items()->Count(), 0);
  // A deep tree that a person could build still reads.
  std::string deep(4, '\0');
  Put32(deep, 0, 1);
  for (int i = 0; i < 100; ++i) deep += NodeBytes(i + 1 < 100 ? 1 : 0);
  EXPECT_NO_THROW(read(deep));
  EXPECT_EQ(tree->Items()->Count(), 100);
}

TEST_F(FuzzGrids, GridAColumnLayout) {
  const String path = String(QUILLA_TEST_TMP) + "/fuzz_grid_layout.dat";
  std::remove(path.c_str());
  { std::ofstream create(path, std::ios::binary); }
  {
    TSqliteDatabase db;
    db.Open(path, false);
    db.Run("create table Menu (MenuID TEXT(10), MenuName30 TEXT(30), Price1 CURRENCY, Unit1 TEXT(4))", nullptr);
    db.Run("insert into Menu values ('01001', '宫保鸡丁', 18, '份')", nullptr);
    db.Close();
  }
  auto* conn = new TADOConnection(form.get());
  conn->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=" + path +
                            ";Mode=Share Deny None;Persist Security Info=False");
  conn->LoginPrompt = false;
  conn->Open();
  auto* dishes = new TADOQuery(form.get());
  dishes->SetConnection(conn);
  dishes->SQL()->SetText("select * from Menu");
  dishes->Open();
  auto* source = new TDataSource(form.get());
  source->SetDataSet(dishes);
  auto* grid = new TwwDBGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(8, 8, 600, 300);
  grid->SetUseTFields(false);
  grid->SetDataSource(source);
  form->Show();
  const String good = "MenuID\t8\t编号\tT\nMenuName30\t20\t菜品名称\nPrice1\t8\t价格\nUnit1\t4\t单位\n";

  auto read = [&](const std::string& input) {
    grid->Selected()->SetText(input);
    grid->ApplySelected();
    for (int i = 0; i < grid->GetColCount(); ++i) {
      ASSERT_GE(grid->ColWidths(i), 0);
      ASSERT_LE(grid->ColWidths(i), 1000000) << "column " << i << " of\n" << input;
    }
    grid->Repaint();
  };
  fuzz::Run("grid-layout", good, read, 800, 4);

  // Widths no screen can show, and below nothing, are held to what can be drawn.
  for (const char* width : {"999999998", "2147483647", "-2147483647", "-5"}) {
    SCOPED_TRACE(width);
    read("MenuID\t8\t编号\nPrice1\t" + String(width) + "\t价格\n");
  }
  form.reset();
  std::remove(path.c_str());
}

}  // namespace
