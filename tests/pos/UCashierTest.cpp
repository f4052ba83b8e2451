// The cashier window end to end on a copy of the staged installation, driven
// by injected keys: dish entry with the first dish creating the order head,
// quantities, set menus, market prices and portions; hold, recall, delete
// and void; gift, quantity and remark changes on lines; the kitchen slip's
// retry question; bad typed text; closing with an order on screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>

#include "../devices/TestPrinterServer.h"
#include "EscPosDump.h"
#include "IdleScript.h"
#include "PosTestSupport.h"
#include "TestEngine.h"
#include "UDeviceLibraries.h"
#include "UDinDB.h"
#include "UKCGLMDMainForm.h"
#include "UOrderLineDialogs.h"
#include "UOthCheckOutForm.h"
#include "UTempOrderAppendForm.h"
#include "StatementPlans.h"
#include "db/JetSql.h"
#include "rtl/IniFiles.h"
#include "rtl/DateUtils.h"
#include "skin/SUIEdit.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace fs = std::filesystem;

namespace {

const char kHoldQuestion[] = "确定挂单吗？";
const char kRecallQuestion[] = "调用暂存单吗？正在操作的单将作挂单处理！";
const char kRetry[] = "小票打印机没连接好，\r\n或者没有打印纸!\r\n准备好了按[是]再次打印,否则不打印。";

}  // namespace

class CashierTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    StagePrinterLibrary();
  }
  void TearDown() override {
    script.Detach();
    delete Main;
    Main = nullptr;
    Pump();
    TDeviceLibraries::Instance().SetLibaryDir("");
    PosTest::TearDown();
  }
  void Start() {
    Main = new TKCGLMDMainForm(nullptr);
    script.Set({[] { Press(VK_TAB); }, [] { Type("583160"); }, [] { Press(VK_F5); }});
    script.Attach();
    Main->Show();
    Pump();
    ASSERT_TRUE(Main->Visible());
  }
  // Logs in as operator EMPID (password "1") instead of Admin.
  void StartAs(const String& EMPID) {
    Main = new TKCGLMDMainForm(nullptr);
    script.Set({[EMPID] {
                  ClearFocusedEdit();
                  Type(EMPID);
                },
                [] { Press(VK_TAB); }, [] { Type("1"); }, [] { Press(VK_F5); }});
    script.Attach();
    Main->Show();
    Pump();
    script.Detach();
    ASSERT_TRUE(Main->Visible());
    ASSERT_EQ(Main->UIf().EMPID, EMPID);
  }
  // Types a dish code into the search and adds it with Enter (quantity 1;
  // the quantity field keeps the last quantity typed).
  void Add(const String& code) {
    Main->etOrderNum->SetValue(1);
    // Del is the window's short-cut key (退菜): the field is emptied directly.
    Main->etMenuID->SetText("");
    Main->etMenuID->SetFocus();
    Type(code);
    Press(VK_RETURN);
    Pump();
  }
  // A double click on the first row of a grid's data, as the mouse gives it.
  static void DoubleClickFirstRow(TwwDBGrid* Grid) {
    POINT at{40, Grid->RowHeights(0) + Grid->DefaultRowHeight() / 2};
    ClientToScreen(Grid->Handle(), &at);
    SimulateDblClick(at.x, at.y);
  }
  // Adds a dish with a quantity: code, Down to the quantity, the quantity, F3.
  // A character of `quantity` the field refuses brings its message, which
  // Enter answers when `AfterRefusal` is given; that is typed on then.
  void AddWithQuantity(const String& code, const String& quantity, const char* AfterRefusal = nullptr) {
    // Del is the window's short-cut key (退菜): the field is emptied directly.
    Main->etMenuID->SetText("");
    Main->etMenuID->SetFocus();
    Type(code);
    Press(VK_DOWN);
    Type(quantity);
    if (AfterRefusal) {
      Press(VK_RETURN);
      Type(AfterRefusal);
    }
    Press(VK_F3);
    Pump();
  }
  // Types a dish code into the search and goes down to the quantity, whose
  // text is then selected.
  void ToQuantity(const String& code) {
    // Del is the window's short-cut key (退菜): the field is emptied directly.
    Main->etMenuID->SetText("");
    Main->etMenuID->SetFocus();
    Type(code);
    Press(VK_DOWN);
    Pump();
  }
  // Settles the order on screen: F5 opens the checkout on the amount due,
  // then OK, yes and Enter on the message that follows.
  void SettleByF5() {
    script.Set({[] {
      Press(VK_F5);
      Press('Y');
      Press(VK_RETURN);
    }});
    script.Attach();
    Press(VK_F5);
    Pump(20);
    script.Detach();
  }
  // Holds the order on screen, yes to the question.
  void Hold() {
    Press('Y');
    Main->atStartOrderBase->Execute();
    Pump();
  }
  int Lines(const String& id) { return Count("OrderList", "OrderID = " + SqlQuoted(id)); }
  String Field(const String& sql) { return Scalar(sql).AsString(); }
  bool ErrorLogged() { return fs::exists(Folder + "EventLog/Error.txt"); }
  // The grid's columns as "field title", in their order.
  static std::vector<String> Columns(TwwDBGrid* Grid) {
    std::vector<String> out;
    for (int i = 0; i < Grid->ColumnCount(); ++i)
      out.push_back(Grid->ColumnByIndex(i)->FieldName() + " " + Grid->ColumnByIndex(i)->DisplayLabel());
    return out;
  }
  // The current record's text in a grid's column.
  static String CellText(TwwDBGrid* Grid, const String& FieldName) {
    for (int i = 0; i < Grid->ColumnCount(); ++i)
      if (Grid->ColumnByIndex(i)->FieldName() == FieldName) return Grid->GetCellText(i);
    return "<no column " + FieldName + ">";
  }
  // How many pixels of a window, frame and scroll bars included, differ
  // from what painting all of it again shows (-1: no picture taken).
  static int PixelsUnlikeAWholeRepaint(TWinControl* Control) {
    const String path = String(QUILLA_TEST_TMP) + "/" + Control->Name();
    std::vector<std::uint32_t> shown, whole;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    if (!::SaveWindowPng(Control->Handle(), path + "_shown.png") ||
        !LoadPngPixels(path + "_shown.png", &shown, &w1, &h1))
      return -1;
    Control->Invalidate();
    RedrawWindow(Control->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_UPDATENOW);
    Pump();
    if (!::SaveWindowPng(Control->Handle(), path + "_whole.png") ||
        !LoadPngPixels(path + "_whole.png", &whole, &w2, &h2) || w1 != w2 || h1 != h2)
      return -1;
    int unlike = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) unlike += shown[i] != whole[i];
    return unlike;
  }
  // The quantity field spoilt by `Spoil` after dish 01001, then F3: one box
  // with `Message`, no line and no head of the order, the quantity field
  // focused again; a quantity of 2 then adds the dish.
  void QuantityAskedAgain(const String& id, const std::function<void()>& Spoil, const String& Message) {
    Boxes().clear();
    ToQuantity("01001");
    Spoil();
    Press(VK_F3);
    Press(VK_RETURN);  // the message
    Pump();
    EXPECT_EQ(BoxesWith(Message), 1);
    EXPECT_EQ(Lines(id), 0);
    EXPECT_EQ(Count("OrderInfo", "OrderID = " + SqlQuoted(id)), 0) << "no head for a refused first dish";
    EXPECT_EQ(Main->ActiveControl(), Main->etOrderNum);
    Type("2");
    Press(VK_F3);
    Pump();
    EXPECT_EQ(Field("select MenuNum from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = '01001'"), "2");
  }
  // The market-price dish 18002 at 12.5 with its quantity spoilt by `Spoil`,
  // then F5: one box with `Message` and the dialog still open; a quantity of
  // 3 then stores the line.
  void MarketPriceQuantityAskedAgain(const String& id, const std::function<void()>& Spoil, const String& Message) {
    Boxes().clear();
    bool stayed = false;
    script.Set({[] { Type("12.5"); },
                [] {
                  auto* d = dynamic_cast<TTimeMenuForm*>(Screen->ActiveForm());
                  ASSERT_NE(d, nullptr);
                  d->etMenuNum->SetFocus();
                  d->etMenuNum->SelectAll();
                },
                Spoil,
                [] {
                  Press(VK_F5);
                  Press(VK_RETURN);  // the message
                },
                [&] {
                  auto* d = dynamic_cast<TTimeMenuForm*>(Screen->ActiveForm());
                  stayed = d != nullptr;
                  ASSERT_NE(d, nullptr);
                  d->etMenuNum->SelectAll();
                },
                [] { Type("3"); }, [] { Press(VK_F5); }});
    script.Attach();
    Add("18002");
    Pump(10);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(BoxesWith(Message), 1);
    EXPECT_EQ(Field("select MenuNum from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = '18002'"), "3");
  }
  int BoxesWith(const String& text) {
    int n = 0;
    for (const TShownBox& b : Boxes()) n += b.Text == text;
    return n;
  }

  TKCGLMDMainForm* Main = nullptr;
  TIdleScript script;
};

TEST_F(CashierTest, FirstDishCreatesTheHeadAndLinesAddUp) {
  Start();
  const String id = Main->OrderID();
  ASSERT_EQ(id.size(), 16u);
  EXPECT_EQ(id.substr(14), "01") << "the counter's number, the default of the options file";
  EXPECT_EQ(Main->lbOrderID->Caption(), id);
  EXPECT_EQ(Count("OrderInfo", "OrderID = " + SqlQuoted(id)), 0) << "a new order stores nothing";

  Add("01001");
  auto head = Query("select * from OrderInfo where OrderID = " + SqlQuoted(id));
  ASSERT_EQ(head->RecordCount(), 1);
  EXPECT_EQ(head->FieldByName("OrderState")->AsString(), "消费");
  EXPECT_EQ(head->FieldByName("Tables")->AsInteger(), 1);
  EXPECT_EQ(head->FieldByName("SumTotal")->AsCurrency(), Currency());
  EXPECT_EQ(head->FieldByName("TableName6")->AsString(), "快餐收银");
  EXPECT_EQ(head->FieldByName("BeginDatetime")->AsString().substr(2, 2), id.substr(2, 2));
  EXPECT_EQ(Count("OrderTable", "OrderID = " + SqlQuoted(id) +
                                    " and TableName6 = '快餐收银' and SubTableName6 = '快餐收银'"),
            1);
  EXPECT_EQ(Main->etMenuID->Text(), "") << "the search is emptied after an add";

  AddWithQuantity("02006", "2.5");
  EXPECT_EQ(Field("select MenuNum from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = '02006'"), "2.5");
  EXPECT_EQ(Main->asOLFKC->FieldByName("ARTotal")->AsCurrency(), Currency::FromDouble(30.0));
  EXPECT_EQ(CellText(Main->dbgOrderList, "ARTotal"), "30.00") << "the new line is current and shows its amount";
  EXPECT_EQ(CellText(Main->dbgOrderList, "MenuNum"), "2.5");
  EXPECT_EQ(CellText(Main->dbgOrderList, "Price"), "12.00");
  EXPECT_EQ(Main->lbSumTotal->Caption(), "￥47.50");

  Add("TC001");  // a set menu of three parts
  auto parts = Query("select SubSortID, SortID from OrderListSet where OrderID = " + SqlQuoted(id) +
                     " order by SubSortID");
  std::vector<int> sub;
  for (parts->First(); !parts->Eof(); parts->Next()) {
    sub.push_back(parts->FieldByName("SubSortID")->AsInteger());
    EXPECT_EQ(parts->FieldByName("SortID")->AsInteger(), 3);
  }
  EXPECT_EQ(sub, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(Scalar("select IsSetMenu from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = 'TC001'")
                  .AsBoolean());
  Add("06008");
  EXPECT_EQ(Lines(id), 4);
  EXPECT_EQ(Main->lbSumTotal->Caption(), "￥82.50");
  EXPECT_EQ(Main->lbMenuNum->Caption(), "5.50");
  PosTest::SaveWindowPng(Main, "cashier_window_order");
  // The lines and the dishes were repainted row by row as the dishes went
  // in: they show what a repaint of the whole grid shows.
  for (TwwDBGrid* grid : {Main->dbgOrderList, Main->dbgProjectList}) {
    const String changed = String(QUILLA_TEST_TMP) + "/grid_rows_changed.png";
    const String whole = String(QUILLA_TEST_TMP) + "/grid_whole.png";
    auto bytes = [](const String& path) {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_TRUE(::SaveWindowPng(grid->Handle(), changed));
    grid->Invalidate();
    Pump();
    ASSERT_TRUE(::SaveWindowPng(grid->Handle(), whole));
    EXPECT_TRUE(bytes(changed) == bytes(whole)) << grid->Name();
  }

  // Each grid shows its columns with their titles, in order.
  struct GridCase {
    TwwDBGrid* grid;
    std::vector<String> columns;
  } grids[] = {
      {Main->dbgOrderList,
       {"TypeName 类别", "MenuID 项目编号", "MenuName 项目名称", "Price 单价", "Discount 打折", "MenuNum 数量",
        "MenuUnit 单位", "ARTotal 金额", "MenuMemo 菜品备注", "OrderTime 点菜时间"}},
      {Main->dbgProjectList,
       {"TypeName 类别", "MenuID 项目编号", "MenuName30 项目名称", "Price1 单价", "Unit1 单位", "MenuName10 拼音缩写",
        "AllowPriceChangeFlag 这是时菜", "InputModel 可改份数"}},
      {Main->dbgTempOrderAppend, {"OrderID 订单编号", "COEMPName 开单人员", "FrontID 机号"}},
  };
  for (const GridCase& g : grids) EXPECT_EQ(Columns(g.grid), g.columns) << g.grid->Name();

  // Deleting the set menu takes its parts with it.
  Main->asOLFKC->Locate("MenuID", Variant(String("TC001")), TLocateOptions());
  Press(VK_DELETE);
  Pump();
  EXPECT_EQ(Lines(id), 3);
  EXPECT_EQ(Count("OrderListSet", "OrderID = " + SqlQuoted(id)), 0);
  EXPECT_EQ(Main->lbSumTotal->Caption(), "￥57.50");
  EXPECT_FALSE(ErrorLogged());
}

// Dishes added until the lines fill the grid and then past its rows: the
// lines scroll, the scroll bar's thumb shrinks and moves, the dish list is
// searched and emptied again at each add. Painted by the rows that changed
// (and the scroll bar by what of it changed), both grids show what painting
// them whole shows, frame and scroll bar included.
// A new shop's database made on the server as the technician makes it: a
// user of its own that owns the database and is given nothing more, the
// program's tables, seed rows and demo data written onto it by the
// database builder as that user. A counter whose options file names it
// starts on it, logs in and takes an order.
TEST_F(CashierTest, AShopDatabaseTheBuilderMadeOnTheServerTakesAnOrder) {
  if (!TestOnServer()) GTEST_SKIP() << "the server's database";
  const char* host = std::getenv("QUILLA_TEST_PGHOST");
  ASSERT_NE(host, nullptr);
  const String shop = "quilla_newshop_" + std::to_string(getpid());
  auto admin = std::make_unique<TADOConnection>(nullptr);
  admin->SetConnectionString(TestConnectionString("postgres"));
  admin->LoginPrompt = false;
  admin->Open();
  admin->ExecuteNative("DROP DATABASE IF EXISTS " + shop + " WITH (FORCE)");
  admin->ExecuteNative("DROP ROLE IF EXISTS " + shop);
  admin->ExecuteNative("CREATE ROLE " + shop + " LOGIN PASSWORD 'shop-pw'");
  admin->ExecuteNative("CREATE DATABASE " + shop + " OWNER " + shop +
                       " ENCODING 'UTF8' LOCALE 'C.UTF-8' TEMPLATE template0");
  const String connection = "Provider=PostgreSQL;Data Source=" + String(host) + ";Initial Catalog=" + shop +
                            ";User ID=" + shop + ";Password=shop-pw";
  ASSERT_EQ(std::system((String(DB_BUILDER) + " --demo --server '" + connection + "' " + SCHEMA_SQL + " >/dev/null").c_str()),
            0);

  // The counter's options name the shop's server, database and user.
  WriteServerOptions(Folder, shop);
  {
    TMemIniFile options(Folder + "DataBase/ZTConF.ini");
    options.WriteString("ZTOption", "DBUserName", shop);
    options.WriteString("ZTOption", "DBUserPWD", "shop-pw");
    options.UpdateFile();
  }
  SetDM.reset();
  Db.reset();
  Sys.reset();
  Sys = std::make_unique<THVSysDM>(nullptr);
  Db = std::make_unique<TDinDB>(nullptr);
  SetDM = std::make_unique<TSysSetDM>(nullptr);
  EXPECT_EQ(Scalar("select current_user || '@' || current_database()").AsString(), shop + "@" + shop);
  Start();
  const String id = Main->OrderID();
  Add("01001");
  AddWithQuantity("02006", "2");
  EXPECT_EQ(Count("OrderInfo", "OrderID = " + SqlQuoted(id) + " and OrderState = '消费'"), 1);
  EXPECT_EQ(Count("OrderList", "OrderID = " + SqlQuoted(id)), 2);
  // The dishes' prices are the demo menu's: 17.50 and two at 12.00.
  EXPECT_EQ(Main->lbSumTotal->Caption(), "￥41.50");

  delete Main;
  Main = nullptr;
  Pump();
  SetDM.reset();
  Db.reset();
  admin->ExecuteNative("DROP DATABASE " + shop + " WITH (FORCE)");
  admin->ExecuteNative("DROP ROLE " + shop);
}

TEST_F(CashierTest, GridsPaintedByChangedRowsShowWhatAWholeRepaintShows) {
  Start();
  const String id = Main->OrderID();
  const char* codes[] = {"01001", "02006", "06008", "TC001"};
  const int rows = Main->dbgOrderList->VisibleDataRowCount();
  ASSERT_GT(rows, 3);
  int added = 0;
  for (; added < rows - 1; ++added) Add(codes[added % 4]);
  for (TwwDBGrid* grid : {Main->dbgOrderList, Main->dbgProjectList})
    EXPECT_EQ(PixelsUnlikeAWholeRepaint(grid), 0) << grid->Name() << " with a row left";
  for (; added < rows + 3; ++added) Add(codes[added % 4]);
  for (TwwDBGrid* grid : {Main->dbgOrderList, Main->dbgProjectList})
    EXPECT_EQ(PixelsUnlikeAWholeRepaint(grid), 0) << grid->Name() << " past its rows";
  EXPECT_EQ(Lines(id), rows + 3);
  EXPECT_EQ(Main->asOLFKC->RecNo(), rows + 3) << "the last line is current";
  PosTest::SaveWindowPng(Main, "cashier_window_past_rows");
}

// After each add the lines on screen are those a new reading of their
// statement gives, value for value and in order, also when another writer
// stored a line of the order between two adds; sort numbers go on from the
// greatest stored.
// The quantity typed as a cashier with a Chinese input method types it:
// full-width digits and point are read; another character is refused with
// the field's message (answered with Enter) and changes nothing.
TEST_F(CashierTest, TypedCharactersReachTheQuantitysFilter) {
  Start();
  const String id = Main->OrderID();
  struct Case {
    const char* typed;
    const char* after;    // typed once the refusal is answered; nullptr: none
    const char* menuNum;  // as stored
    const char* amount;   // the line at 12.00
  } cases[] = {
      {"2.5", nullptr, "2.5", "30.00"},
      {"２．５", nullptr, "2.5", "30.00"},
      {"3份", "", "3", "36.00"},
      {"份", "3", "3", "36.00"},
      {"4\U0001F600", "", "4", "48.00"},
      {"1a", "5", "15", "180.00"},
      {"25\b", nullptr, "2", "24.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Boxes().clear();
    AddWithQuantity("02006", c.typed, c.after);
    EXPECT_EQ(Main->asOLFKC->FieldByName("MenuNum")->AsString(), c.menuNum);
    EXPECT_EQ(CellText(Main->dbgOrderList, "ARTotal"), c.amount);
    EXPECT_EQ(Boxes().size(), c.after ? 1u : 0u);
  }
  EXPECT_EQ(Lines(id), 7);
  EXPECT_FALSE(ErrorLogged());
}

TEST_F(CashierTest, LinesAfterAnAddAreThoseAReadingGives) {
  Start();
  const String id = Main->OrderID();
  auto expectAsRead = [&](const char* step) {
    TADOQuery* shown = Main->asOLFKC;
    // A reading now of the lines' statement with the values bound to it.
    auto fresh = std::make_unique<TADOQuery>(nullptr);
    fresh->SetConnection(Db->ADOMainC);
    fresh->SQL()->SetText(shown->SQL()->Text());
    fresh->SetParameters(shown->Parameters());
    fresh->Open();
    ASSERT_EQ(shown->RecordCount(), fresh->RecordCount()) << step;
    EXPECT_EQ(shown->FieldByName("SortID")->AsInteger(), Scalar("select Max(SortID) from OrderList where OrderID = " +
                                                                SqlQuoted(id)).AsInteger())
        << step << ": the new line is current";
    const TBookmark here = shown->GetBookmark();
    shown->DisableControls();
    for (shown->First(), fresh->First(); !fresh->Eof(); shown->Next(), fresh->Next())
      for (int i = 0; i < fresh->Fields()->Count(); ++i) {
        TField* want = fresh->Fields()->Fields(i);
        EXPECT_TRUE(shown->FieldByName(want->FieldName)->Value() == want->Value())
            << step << ", line " << fresh->RecNo() << ", " << want->FieldName << ": "
            << shown->FieldByName(want->FieldName)->AsString() << " against " << want->AsString();
      }
    shown->GotoBookmark(here);
    shown->EnableControls();
  };
  Add("01001");
  expectAsRead("first dish");
  AddWithQuantity("02006", "2.5");
  expectAsRead("2.5 of 12.00");
  AddWithQuantity("01001", "0.3");
  expectAsRead("0.3 of 17.50 (no double holds it exactly)");
  Add("TC001");
  expectAsRead("set menu");
  // Another writer's line, with a sort number out of the run.
  Exec("insert into OrderList (AreaID, OrderID, TableName6, SubTableName6, SortID, SequenceID, TypeID, TypeName, "
       "MenuName, IsSetMenu, MenuID, MenuNum, ExitNum, MenuUnit, Price, OtherPrice, OtherNum, OrderTime, MenuState, "
       "MenuState2, IsOrder, Discount, HurryTick, IsUp, PrintTick, MenuMemo, EMPID, EMPName, SysID) values (0, " +
       SqlQuoted(id) +
       ", '快餐收银', '快餐收银', 9, 0, 1, '盖浇饭', '另一台', 0, '01001', 3, 0, '份', 1.15, 0, 1, "
       "'2026-01-01 08:00:00', '即起', 0, 0, 0.85, 0, 0, 0, '', 'Admin', '超级用户', 7)");
  Add("06008");
  expectAsRead("after another writer");
  EXPECT_EQ(Scalar("select SortID from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = '06008'")
                .AsInteger(),
            10);
  Add("01001");
  expectAsRead("and one more");
  EXPECT_EQ(Lines(id), 7);
  EXPECT_FALSE(ErrorLogged());
}

// The totals shown after every change are those a reading of the stored
// lines gives: lines added (updating the totals without a reading while
// nothing else wrote the order), another writer's line with a return and a
// discount, a quantity changed, a gift, a line deleted, and adds after each.
TEST_F(CashierTest, TotalsShownAreThoseOfTheStoredLines) {
  Start();
  const String id = Main->OrderID();
  auto expectStored = [&](const char* step) {
    TSumOrderXHV sum;
    SumOrderOn(Db->ADOMainC, "快餐收银", id, sum);
    EXPECT_EQ(Main->lbSumTotal->Caption(), CurrToStrF(sum.SumTotal, ffCurrency, 2)) << step;
    EXPECT_EQ(Main->lbMenuNum->Caption(), sum.CountText) << step;
  };
  // The file tells whether anything else wrote the order since the totals
  // were made; a server shared with other counters does not, and there the
  // totals are read after every change.
  const bool keeps = !TestOnServer();
  EXPECT_EQ(Main->TotalsKept(), keeps) << "a new order has no lines";
  Add("01001");
  expectStored("first dish");
  AddWithQuantity("02006", "2.5");
  expectStored("2.5 of 12.00");
  AddWithQuantity("01001", "0.3");
  expectStored("0.3 of 17.50 (no double holds it exactly)");
  Add("TC001");
  expectStored("set menu");
  EXPECT_EQ(Main->lbSumTotal->Caption(), "￥77.75");
  EXPECT_EQ(Main->TotalsKept(), keeps) << "only this window's adds were stored";

  // Another writer's line: a return and a discount of an amount no
  // ten-thousandths hold. The next add reads the totals.
  Exec("insert into OrderList (AreaID, OrderID, TableName6, SubTableName6, SortID, SequenceID, TypeID, TypeName, "
       "MenuName, IsSetMenu, MenuID, MenuNum, ExitNum, MenuUnit, Price, OtherPrice, OtherNum, OrderTime, MenuState, "
       "MenuState2, IsOrder, Discount, HurryTick, IsUp, PrintTick, MenuMemo, EMPID, EMPName, SysID) values (0, " +
       SqlQuoted(id) +
       ", '快餐收银', '快餐收银', 9, 0, 1, '盖浇饭', '另一台', 0, '01001', 3, -1, '份', 1.15, 0, 1, "
       "'2026-01-01 08:00:00', '即起', 0, 0, 0.85, 0, 0, 0, '', 'Admin', '超级用户', 7)");
  EXPECT_FALSE(Main->TotalsKept());
  Add("06008");
  expectStored("after another writer");

  // A quantity changed, a gift, a line deleted: each reads the totals.
  Main->asOLFKC->Locate("MenuID", Variant(String("02006")), TLocateOptions());
  script.Set({[] {
                auto* d = dynamic_cast<TMenuNumFrom*>(Screen->ActiveForm());
                ASSERT_NE(d, nullptr);
                d->etMenuNum->SelectAll();
              },
              [] { Type("4"); },
              [] { Press(VK_F5); }});
  script.Attach();
  Main->atEditMenuBase->Execute();
  Pump();
  EXPECT_TRUE(script.Done());
  expectStored("quantity 4");
  Add("01002");
  expectStored("add after the quantity");
  Main->asOLFKC->Locate("MenuID", Variant(String("06008")), TLocateOptions());
  Main->SetGift();
  expectStored("gift");
  Add("01003");
  expectStored("add after the gift");
  Main->asOLFKC->Locate("MenuID", Variant(String("01001")), TLocateOptions());
  Main->DeleteLine();
  expectStored("line deleted");
  Add("01004");
  expectStored("add after the delete");

  // A held order recalled: its totals are read, and adds go on from them.
  Press('Y');  // waits in the queue for the hold question
  Main->atStartOrderBase->Execute();
  Pump();
  ASSERT_NE(Main->OrderID(), id);
  EXPECT_EQ(Main->TotalsKept(), keeps);
  EXPECT_EQ(Main->lbSumTotal->Caption(), CurrToStrF(Currency(), ffCurrency, 2));
  Press('Y');
  Main->LoadHeldOrder(id);
  Pump();
  ASSERT_EQ(Main->OrderID(), id);
  expectStored("recalled");
  Add("01005");
  expectStored("add to the recalled order");
  EXPECT_FALSE(ErrorLogged());
}

TEST_F(CashierTest, HoldRoundsAsTheSettingsSayAndNumbersTheRemarks) {
  struct Case {
    bool round, trunc;
    const char* paid;
  } cases[] = {{true, false, "58"}, {false, true, "57"}, {false, false, "57.5"}, {true, true, "58"}};
  Start();
  Main->cbAutoMeno->SetChecked(true);
  int holds = 0;
  for (const Case& c : cases) {
    Exec(String("update SysConfigure set AutodRound = ") + (c.round ? "1" : "0") +
         ", AutoTruncInt = " + (c.trunc ? "1" : "0"));
    Db->LoadSysConfigure();
    const String id = Main->OrderID();
    Add("01001");
    AddWithQuantity("02006", "2.5");
    Add("06008");
    Press('Y');  // waits in the queue for the hold question
    Main->atStartOrderBase->Execute();
    Pump();
    ++holds;
    auto head = Query("select * from OrderInfo where OrderID = " + SqlQuoted(id));
    ASSERT_EQ(head->RecordCount(), 1);
    EXPECT_EQ(head->FieldByName("OrderState")->AsString(), "挂单");
    EXPECT_EQ(head->FieldByName("SumTotal")->AsString(), "57.5");
    EXPECT_EQ(head->FieldByName("AR")->AsString(), "57.5");
    EXPECT_EQ(head->FieldByName("PaidUpM")->AsString(), c.paid) << c.round << c.trunc;
    EXPECT_EQ(head->FieldByName("MemberCode")->AsString(), "--------");
    EXPECT_NE(Main->OrderID(), id) << "a new order follows the hold, even in the same second";
  }
  EXPECT_EQ(BoxesWith(kHoldQuestion), holds);
  EXPECT_EQ(Main->etOrderMeno->Text(), "送" + IntToStr(holds + 1) + "号桌");

  // F2 with nothing entered: the order has no head.
  Boxes().clear();
  Press(VK_RETURN);
  Main->atStartOrderBase->Execute();
  Pump();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Caption, "警告");
  EXPECT_EQ(Boxes()[0].Text, "订单:[" + Main->OrderID() + "] 不存在，不能进行挂单操作");
}

TEST_F(CashierTest, GiftOnAndOffAndQuantityKeepsTheLine) {
  Start();
  const String id = Main->OrderID();
  for (const char* code : {"01001", "01002", "01003", "01004", "01005"}) Add(code);
  Main->asOLFKC->Locate("MenuID", Variant(String("01003")), TLocateOptions());
  Main->dbgOrderList->SetFocus();
  Press(VK_SUBTRACT);
  Pump();
  auto line = [&] { return Query("select * from OrderList where OrderID = " + SqlQuoted(id) + " and SortID = 3"); };
  EXPECT_EQ(line()->FieldByName("MenuName")->AsString(), "青椒肉丝盖饭(赠)");
  EXPECT_EQ(line()->FieldByName("MenuState2")->AsInteger(), 2);
  EXPECT_EQ(Main->asOLFKC->FieldByName("ARTotal")->AsCurrency(), Currency());
  EXPECT_EQ(Main->atPresentBase->Caption(), "不赠[-]");
  EXPECT_EQ(Main->btPresent->Caption(), "不赠[-]");  // the button on the action
  Press(VK_SUBTRACT);
  Pump();
  EXPECT_EQ(line()->FieldByName("MenuName")->AsString(), "青椒肉丝盖饭");
  EXPECT_EQ(Main->asOLFKC->FieldByName("ARTotal")->AsCurrency(), Currency::FromDouble(15.5));
  EXPECT_EQ(Main->atPresentBase->Caption(), "赠送[-]");
  EXPECT_EQ(Main->btPresent->Caption(), "赠送[-]");
  // The numeric-pad minus typed nothing into the grid's line.
  EXPECT_EQ(line()->FieldByName("MenuMemo")->AsString(), "");

  // The quantity dialog refuses 0.00 and keeps the third line current.
  String png;
  script.Set({[] { Type("0"); },
              [] {
                Press(VK_F5);
                Press(VK_RETURN);  // the refusal
              },
              [&] {
                auto* d = dynamic_cast<TMenuNumFrom*>(Screen->ActiveForm());
                ASSERT_NE(d, nullptr) << "the dialog stays open";
                d->etMenuNum->SelectAll();
              },
              [] { Type("3"); },
              [&] { png = PosTest::SaveWindowPng(Screen->ActiveForm(), "quantity_dialog"); },
              [] { Press(VK_F5); }});
  script.Attach();
  Press(VK_DIVIDE);
  Pump(20);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(BoxesWith("数量不能等于小于0！"), 1);
  EXPECT_EQ(line()->FieldByName("MenuNum")->AsString(), "3");
  EXPECT_EQ(Main->asOLFKC->FieldByName("SortID")->AsInteger(), 3);
  EXPECT_EQ(Main->asOLFKC->FieldByName("ARTotal")->AsCurrency(), Currency::FromDouble(46.5));
}

TEST_F(CashierTest, RemarksMarketPriceAndPortionsThroughTheirDialogs) {
  Start();
  const String id = Main->OrderID();
  // A market-price dish asks its price once.
  script.Set({[] { Type("88.8"); },
              [] {
                auto* d = dynamic_cast<TTimeMenuForm*>(Screen->ActiveForm());
                ASSERT_NE(d, nullptr);
                d->etMenuNum->SetFocus();
                d->etMenuNum->SelectAll();
              },
              [] { Type("2"); },
              [] { PosTest::SaveWindowPng(Screen->ActiveForm(), "market_price_dialog"); },
              [] { Press(VK_F5); }});
  script.Attach();
  Add("18002");
  EXPECT_TRUE(script.Done());
  auto goose = Query("select * from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = '18002'");
  ASSERT_EQ(goose->RecordCount(), 1);
  EXPECT_EQ(goose->FieldByName("Price")->AsString(), "88.8");
  EXPECT_EQ(goose->FieldByName("OtherPrice")->AsString(), "88.8");
  EXPECT_EQ(goose->FieldByName("MenuNum")->AsString(), "2");

  // A portions dish asks the number of portions.
  script.Set({[] { Type("3"); },
              [] { PosTest::SaveWindowPng(Screen->ActiveForm(), "portions_dialog"); },
              [] { Press(VK_F5); }});
  script.Attach();
  Add("07001");
  EXPECT_EQ(Field("select OtherNum from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = '07001'"), "3");

  // Two preset remarks one after the other, for the whole order.
  script.Set({[] {
                auto* d = dynamic_cast<TOrderMemoForm*>(Screen->ActiveForm());
                ASSERT_NE(d, nullptr);
                d->MenoFr->cbMemoInfo->SetItemIndex(0);
                d->MenoFr->cbMemoInfoSelect(nullptr);
                d->MenoFr->cbMemoInfo->SetItemIndex(1);
                d->MenoFr->cbMemoInfoSelect(nullptr);
                d->cbAllApp->SetChecked(true);
              },
              [] { PosTest::SaveWindowPng(Screen->ActiveForm(), "remark_dialog"); },
              [] { Press(VK_F5); }});
  script.Attach();
  Main->atMemoInfoBase->Execute();
  EXPECT_EQ(Count("OrderList", "OrderID = " + SqlQuoted(id) + " and MenuMemo = '叫起;即起'"), 2);
  EXPECT_FALSE(ErrorLogged());
}

// A market price or a quantity with a third decimal is refused and the
// dialog stays, with nothing stored; two decimals are taken as typed.
TEST_F(CashierTest, MarketPriceKeepsTwoDecimals) {
  Start();
  const String id = Main->OrderID();
  bool openAfterPrice = false, openAfterQuantity = false;
  int linesInside = -1;
  script.Set({[] { Type("12.345"); },
              [] {
                Press(VK_F5);
                Press(VK_RETURN);  // the refusal
              },
              [&] {
                auto* d = dynamic_cast<TTimeMenuForm*>(Screen->ActiveForm());
                openAfterPrice = d != nullptr;
                if (d) d->etTimePrice->SelectAll();
              },
              [] { Type("12.34"); },
              [] {
                auto* d = dynamic_cast<TTimeMenuForm*>(Screen->ActiveForm());
                ASSERT_NE(d, nullptr);
                d->etMenuNum->SetFocus();
                d->etMenuNum->SelectAll();
              },
              [] { Type("1.005"); },
              [] {
                Press(VK_F5);
                Press(VK_RETURN);  // the refusal
              },
              [&] {
                auto* d = dynamic_cast<TTimeMenuForm*>(Screen->ActiveForm());
                openAfterQuantity = d != nullptr;
                linesInside = Lines(id);
                if (d) d->etMenuNum->SelectAll();
              },
              [] { Type("2"); },
              [] { Press(VK_F5); }});
  script.Attach();
  Add("18002");
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(openAfterPrice);
  EXPECT_TRUE(openAfterQuantity);
  EXPECT_EQ(linesInside, 0);
  std::vector<String> boxes;
  for (const TShownBox& b : Boxes()) boxes.push_back(b.Text);
  EXPECT_EQ(boxes, (std::vector<String>{"价格最多只能有两位小数！", "数量最多只能有两位小数！"}));
  auto line = Query("select Price, MenuNum from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = '18002'");
  ASSERT_EQ(line->RecordCount(), 1);
  EXPECT_EQ(line->FieldByName("Price")->AsString(), "12.34");
  EXPECT_EQ(line->FieldByName("MenuNum")->AsString(), "2");
}

// In the market-price dialog the cashier types the price, Enter, the
// quantity and F5, as its keys lead: Enter takes the focus to the quantity
// with its text selected, so that the quantity typed is the line's (not
// lost in the remark beyond it).
TEST_F(CashierTest, EnterAfterTheMarketPriceLeadsToTheQuantity) {
  Start();
  const String id = Main->OrderID();
  String focused;
  script.Set({[] { Type("30"); },
              [] { Press(VK_RETURN); },
              [&] {
                auto* d = dynamic_cast<TTimeMenuForm*>(Screen->ActiveForm());
                ASSERT_NE(d, nullptr);
                focused = Screen->ActiveControl() == d->etMenuNum ? "quantity" : "another control";
              },
              [] { Type("1.5"); },
              [] { Press(VK_F5); }});
  script.Attach();
  Add("18002");
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(focused, "quantity");
  auto line = Query("select Price, MenuNum, MenuMemo from OrderList where OrderID = " + SqlQuoted(id) +
                    " and MenuID = '18002'");
  ASSERT_EQ(line->RecordCount(), 1);
  EXPECT_EQ(line->FieldByName("Price")->AsString(), "30");
  EXPECT_EQ(line->FieldByName("MenuNum")->AsString(), "1.5");
  EXPECT_EQ(line->FieldByName("MenuMemo")->AsString(), "");
  EXPECT_EQ(Main->lbSumTotal->Caption(), "￥45.00") << "1.5 at 30.00";
}

// Every line of an order is rounded to the fen once, the same way, from
// the quantity as typed (two decimals), its price and its discount: the
// lines shown in the grid and printed on the receipt add up to the total
// shown, printed and stored. 1.01 of 16.50 (16.665) is 16.67 everywhere.
TEST_F(CashierTest, LinesAddUpToTheTotalShownPrintedAndStored) {
  Exec("update SysConfigure set StartupFrontPrinter = 1, PrinterIF = 'USB', PrintNum = 1, StartupDiscount = 0, "
       "Discount = 1, AutodRound = 0, AutoTruncInt = 0");
  Db->LoadSysConfigure();
  struct Line {
    const char* code;
    const char* price;
    const char* quantity;
    const char* discount;  // of the line, as another writer may store it; empty: as added
    const char* amount;
  };
  struct Order {
    std::vector<Line> lines;
    const char* total;
  };
  const Order orders[] = {
      {{{"01002", "16.50", "1.01", "", "16.67"}}, "16.67"},
      // Two halves of a fen rounded up: the lines' sum, not the rounded
      // sum of the exact amounts (33.33).
      {{{"01002", "16.50", "1.01", "", "16.67"}, {"01002", "16.50", "1.01", "", "16.67"}}, "33.34"},
      {{{"02006", "12.50", "0.33", "", "4.13"},
        {"01001", "0.50", "0.07", "", "0.04"},
        {"01003", "1.15", "3", "0.85", "2.93"},
        {"01004", "19.99", "2.5", "0", "0.00"},
        {"01002", "16.50", "0.3", "", "4.95"}},
       "12.05"},
  };
  for (const Order& o : orders)
    for (const Line& l : o.lines)
      Exec(String("update Menu set Price1 = ") + l.price + " where MenuID = '" + l.code + "'");
  Start();
  for (const Order& o : orders) {
    const String id = Main->OrderID();
    SCOPED_TRACE(std::string(id));
    for (const Line& l : o.lines) {
      if (!*l.discount) {
        AddWithQuantity(l.code, l.quantity);
        continue;
      }
      // Another writer's line with a discount of its own: the next add
      // reads the lines again.
      Exec("insert into OrderList (AreaID, OrderID, TableName6, SubTableName6, SortID, SequenceID, TypeID, "
           "TypeName, MenuName, IsSetMenu, MenuID, MenuNum, ExitNum, MenuUnit, Price, OtherPrice, OtherNum, "
           "OrderTime, MenuState, MenuState2, IsOrder, Discount, HurryTick, IsUp, PrintTick, MenuMemo, EMPID, "
           "EMPName, SysID) select 0, " + SqlQuoted(id) + ", '快餐收银', '快餐收银', max(SortID) + 1, 0, 1, "
           "'盖浇饭', '另一台', 0, '" + l.code + "', " + l.quantity + ", 0, '份', " + l.price + ", 0, 1, "
           "'2026-01-01 08:00:00', '即起', 0, 0, " + l.discount + ", 0, 0, 0, '', 'Admin', '超级用户', 7 "
           "from OrderList where OrderID = " + SqlQuoted(id));
    }
    // The grid's lines, one by one.
    ASSERT_EQ(Main->asOLFKC->RecordCount(), static_cast<int>(o.lines.size()));
    Currency lines;
    Main->asOLFKC->First();
    for (const Line& l : o.lines) {
      EXPECT_EQ(CellText(Main->dbgOrderList, "ARTotal"), l.amount) << l.code << " " << l.quantity;
      lines += Currency(StrToFloat(CellText(Main->dbgOrderList, "ARTotal")));
      Main->asOLFKC->Next();
    }
    EXPECT_EQ(Main->lbSumTotal->Caption(), CurrToStrF(Currency(StrToFloat(o.total)), ffCurrency, 2));
    EXPECT_EQ(lines, Currency(StrToFloat(o.total))) << "the grid's lines add up to the total";
    if (&o == &orders[0]) SaveWindowPng(Main, "cashier_line_amounts");

    fs::remove(Folder + "PrinterUSB.bin");
    script.Set({[] { Type("1000"); }, [] {
                  Press(VK_F5);
                  Press('Y');
                  Press(VK_RETURN);
                }});
    script.Attach();
    Press(VK_F5);
    Pump(10);
    ASSERT_TRUE(script.Done());
    script.Detach();
    ASSERT_NE(Main->OrderID(), id) << "settled";
    EXPECT_EQ(Field("select SumTotal from OrderInfo where OrderID = " + SqlQuoted(id)),
              CurrToStr(Currency(StrToFloat(o.total))));
    std::ifstream in(Folder + "PrinterUSB.bin", std::ios::binary);
    const auto paper = DecodeEscPos(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    Currency printed;
    int printedLines = 0;
    String receivable;
    for (const String& decoded : paper) {
      const String line = decoded.substr(decoded.find('|') + 1);  // after the alignment
      if (line.rfind("应收:", 0) == 0) receivable = Trim(line.substr(String("应收:").size(), 8));
      for (const Line& l : o.lines) {
        if (line.rfind(l.code, 0) != 0) continue;
        const String amount = line.substr(line.find_last_of(' ') + 1);
        EXPECT_EQ(amount, l.amount) << line;
        printed += Currency(StrToFloat(amount));
        ++printedLines;
        break;
      }
    }
    EXPECT_EQ(printedLines, static_cast<int>(o.lines.size()));
    EXPECT_EQ(printed, Currency(StrToFloat(o.total))) << "the receipt's lines add up to its total";
    EXPECT_EQ(receivable, o.total);
  }
  EXPECT_FALSE(ErrorLogged());
}

// A quantity takes two decimals, as a price does, and at most 99999.99: a
// third decimal or more is refused with a message, in the quantity field
// and in the quantity dialog, and nothing is stored.
TEST_F(CashierTest, AThirdDecimalOfAQuantityIsRefused) {
  Start();
  const String id = Main->OrderID();
  const String refusal = "数量最多只能有两位小数！";
  const struct {
    const char* Typed;
    String Box;
  } refused[] = {{"1.005", refusal}, {"1234567.89", "数量不能大于99999.99！"}, {"100000", "数量不能大于99999.99！"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.Typed);
    Boxes().clear();
    Main->etMenuID->SetText("");
    Main->etMenuID->SetFocus();
    Type("01001");
    Press(VK_DOWN);
    Type(r.Typed);
    Press(VK_F3);
    Press(VK_RETURN);  // the refusal
    Pump();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Text, r.Box);
    EXPECT_EQ(Count("OrderInfo", "OrderID = " + SqlQuoted(id)), 0);
    EXPECT_EQ(Lines(id), 0);
    EXPECT_EQ(Main->ActiveControl(), Main->etOrderNum);
  }
  Main->etOrderNum->SelectAll();
  Type("1.01");
  Press(VK_F3);
  Pump();
  EXPECT_EQ(Field("select MenuNum from OrderList where OrderID = " + SqlQuoted(id)), "1.01")
      << "stored as the decimal typed";

  // The quantity dialog of a line keeps it open until two decimals are typed.
  Boxes().clear();
  script.Set({[] {
                auto* d = dynamic_cast<TMenuNumFrom*>(Screen->ActiveForm());
                ASSERT_NE(d, nullptr);
                d->etMenuNum->SelectAll();
              },
              [] { Type("2.125"); },
              [] {
                Press(VK_F5);
                Press(VK_RETURN);  // the refusal
              },
              [] {
                auto* d = dynamic_cast<TMenuNumFrom*>(Screen->ActiveForm());
                ASSERT_NE(d, nullptr) << "the dialog stays open";
                d->etMenuNum->SelectAll();
              },
              [] { Type("2.13"); }, [] { Press(VK_F5); }});
  script.Attach();
  Main->atEditMenuBase->Execute();
  Pump();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(BoxesWith(refusal), 1);
  EXPECT_EQ(Field("select MenuNum from OrderList where OrderID = " + SqlQuoted(id)), "2.13");
}

TEST_F(CashierTest, NumericPadStarOpensAnEmptyRemarkAndStoresWhatWasTyped) {
  Start();
  const String id = Main->OrderID();
  Add("01001");
  Main->dbgOrderList->SetFocus();
  String shown = "?", focused;
  script.Set({[&] {
                auto* d = dynamic_cast<TOrderMemoForm*>(Screen->ActiveForm());
                ASSERT_NE(d, nullptr);
                shown = d->MenoFr->etMemoInfo->Text();
                if (auto* c = FindControl(GetFocus())) focused = c->Name();
              },
              [] { Type("不要葱"); },
              [] { Press(VK_F5); }});
  script.Attach();
  Press(VK_MULTIPLY);
  Pump(20);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(shown, "");
  EXPECT_EQ(focused, "etMemoInfo");
  EXPECT_EQ(Field("select MenuMemo from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = '01001'"),
            "不要葱");
}

// The login finds the orders left open and the held orders, and the held
// list narrows, through an index: none reads every order of the file.
TEST_F(CashierTest, TheCounterFindsItsOpenAndHeldOrdersThroughAnIndex) {
  if (TestOnServer()) GTEST_SKIP() << "the statements and plans read are the file engine's";
  TStatementLog log(Db->ADOMainC);
  Start();
  const String held = Main->OrderID();
  Add("01001");
  Hold();
  Main->etQuickInputBase->SetText(held.substr(8));
  EXPECT_EQ(Db->asOthOrderInfoGD->RecordCount(), 1);
  auto naming = [&](const char* State) {
    int n = 0;
    for (const String& s : log.Reading("OrderInfo")) n += AnsiContainsText(s, "OrderState") && AnsiContainsText(s, State);
    return n;
  };
  EXPECT_GE(naming("消费"), 1) << "the orders left open";
  EXPECT_GE(naming("挂单"), 2) << "the held list, whole and narrowed";
  EXPECT_EQ(log.Scans("OrderInfo"), std::vector<String>{});
}

TEST_F(CashierTest, HeldOrdersAreRecalledDeletedAndKeptAtClose) {
  const int demoHeld = Count("OrderInfo", "OrderState = '挂单'");
  Start();
  String held[2];
  for (String& id : held) {
    id = Main->OrderID();
    Add("01001");
    Press('Y');
    Main->atStartOrderBase->Execute();
    Pump();
  }
  ASSERT_EQ(Count("OrderInfo", "OrderState = '挂单'"), demoHeld + 2);

  // The quick-input box narrows the held list and leaves the order alone.
  const String current = Main->OrderID();
  Main->etQuickInputBase->SetText(held[1].substr(8));
  EXPECT_EQ(Main->OrderID(), current);
  EXPECT_EQ(Db->asOthOrderInfoGD->RecordCount(), 1);

  // The picker: narrow to the first, delete it, take the second.
  script.Set({[&] {
                auto* p = dynamic_cast<TTempOrderAppendForm*>(Screen->ActiveForm());
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(Db->asOthOrderInfoGD->RecordCount(), demoHeld + 2);
                Type(held[0].substr(8));
              },
              [&] {
                auto* p = dynamic_cast<TTempOrderAppendForm*>(Screen->ActiveForm());
                EXPECT_EQ(p->PickOrderID(), held[0]);
                EXPECT_EQ(Columns(p->dbgTempOrderAppend),
                          (std::vector<String>{"OrderID 订单编号", "COEMPName 开单人员", "COEMPID 人员编号",
                                               "BeginDatetime 开单时间", "OrderState 订单状态", "FrontID 机号"}));
                EXPECT_EQ(Columns(p->dbgOrderList),
                          (std::vector<String>{"TypeName 类别", "MenuID 商品编码", "MenuName 商品名称", "Price 单价",
                                               "Discount 打折", "MenuNum 数量", "MenuUnit 单位", "ARTotal 金额",
                                               "MenuMemo 备注信息", "OrderTime 消费时间"}));
                EXPECT_EQ(CellText(p->dbgOrderList, "MenuID"), "01001") << "the lines of the chosen held order";
                EXPECT_EQ(Columns(Main->dbgTempOrderAppend),
                          (std::vector<String>{"OrderID 订单编号", "COEMPName 开单人员", "FrontID 机号"}))
                    << "the side list behind keeps its columns";
                PosTest::SaveWindowPng(p, "held_order_picker");
                Press('Y');  // the delete question
                p->atDelete->Execute();
              },
              [&] {
                auto* p = dynamic_cast<TTempOrderAppendForm*>(Screen->ActiveForm());
                EXPECT_EQ(Db->asOthOrderInfoGD->RecordCount(), demoHeld + 1) << "the whole list again";
                p->etTempAppendOrderID->SetText(held[1].substr(8));
                EXPECT_EQ(p->PickOrderID(), held[1]);
                Press('Y');  // the recall question, asked once the picker is closed
                p->atOK->Execute();
              }});
  script.Attach();
  Main->RecallHeldOrder();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(Count("OrderInfo", "OrderID = " + SqlQuoted(held[0])), 0);
  EXPECT_EQ(Lines(held[0]), 0);
  EXPECT_EQ(Count("OrderTable", "OrderID = " + SqlQuoted(held[0])), 0);
  EXPECT_EQ(Main->OrderID(), held[1]);
  EXPECT_EQ(Main->lbSumTotal->Caption(), "￥17.50");
  EXPECT_EQ(BoxesWith(kRecallQuestion), 1);
  EXPECT_EQ(Columns(Main->dbgTempOrderAppend),
            (std::vector<String>{"OrderID 订单编号", "COEMPName 开单人员", "FrontID 机号"}))
      << "the side list keeps its own columns of the held orders the picker also shows";

  // Closing keeps the recalled held order.
  Press(VK_RETURN);
  Main->Close();
  Pump();
  EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(held[1])), "挂单");
  EXPECT_EQ(Lines(held[1]), 1);
}

// 挂单(F2) holds the order on screen whenever it has dishes, whatever the
// 项目查询 box holds (a stray "/" of the number pad matches no dish), and
// never an order without dishes: not one whose only dish was deleted, even
// with a text in the box that finds a dish.
TEST_F(CashierTest, F2HoldsTheOrderOnScreenWhateverTheSearchHolds) {
  Exec("update SysConfigure set StartupFrontPrinter = 0, StartupCookroomPrinter = 0");
  Db->LoadSysConfigure();
  Start();
  struct Case {
    const char* name;
    bool deleteTheDish;  // the dish added is deleted again (Del) before F2
    std::vector<BYTE> search;
    const char* searched;  // what the keys put in the box
    bool held;
  };
  const Case cases[] = {
      {"a dish, a stray / in the search", false, {VK_DIVIDE}, "/", true},
      {"a dish, a code of no dish in the search", false, {'9', '9', '9', '9', '9'}, "99999", true},
      {"no dish left, a dish's code in the search", true, {'0', '1', '0', '0', '3'}, "01003", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const String id = Main->OrderID();
    Add("01001");
    if (c.deleteTheDish) {
      Main->dbgOrderList->SetFocus();
      Press(VK_DELETE);
      Pump();
      ASSERT_EQ(Lines(id), 0);
    }
    Main->etMenuID->SetText("");
    Main->etMenuID->SetFocus();
    for (BYTE key : c.search) Press(key);
    Pump();
    ASSERT_EQ(Main->etMenuID->Text(), c.searched);
    Boxes().clear();
    Press(VK_F2);
    Press(c.held ? 'Y' : VK_RETURN);  // yes to 确定挂单吗？, or reads the refusal
    Pump(10);
    const String heldState = Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(id));
    if (c.held) {
      EXPECT_EQ(BoxesWith("没有消费内容，请输入！"), 0);
      EXPECT_EQ(heldState, "挂单");
      EXPECT_EQ(Lines(id), 1);
      EXPECT_NE(Main->OrderID(), id) << "a new order follows the one held";
    } else {
      EXPECT_EQ(BoxesWith("没有消费内容，请输入！"), 1);
      EXPECT_EQ(BoxesWith(kHoldQuestion), 0);
      EXPECT_NE(heldState, "挂单");
      EXPECT_EQ(Main->OrderID(), id);
    }
  }
  EXPECT_EQ(Count("OrderInfo", "OrderState = '挂单' and SumTotal = 0"), 0) << "no empty order is held";
}

// A held order another counter has recalled is refused at this counter's
// recall, naming that counter, and the order on screen stays as it was;
// given back there, it is recalled here. The held list shows the counter
// that has each held order, else the one that held it.
TEST_F(CashierTest, AHeldOrderAnotherCounterHasIsNotRecalledHere) {
  Start();
  const String held = Main->OrderID();
  Add("01001");
  Hold();
  const String heldWhere = "OrderID = " + SqlQuoted(held);
  EXPECT_EQ(Field("select HeldBy from OrderInfo where " + heldWhere), "01");
  auto counter02 = TakenAtOtherCounter("02", held);  // recalled there
  const String open = Main->OrderID();
  Add("01002");
  auto recall = [&](const char* Answers) {
    Press(VK_F1);
    Type(held.substr(8));
    Pump();
    EXPECT_EQ(Db->asOthOrderInfoGD->RecordCount(), 1);
    const String counter = CellText(Main->dbgTempOrderAppend, "FrontID");
    for (const char* key = Answers; *key; ++key) Press(static_cast<BYTE>(*key));
    Pump(10);
    return counter;
  };
  EXPECT_EQ(recall("\rY\r"), "02");
  EXPECT_EQ(BoxesWith("订单 " + held + " 正在 02 号机操作，不能在本机同时操作！"), 1);
  EXPECT_EQ(Main->OrderID(), open);
  EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(open)), "消费");
  EXPECT_EQ(Field("select TakenBy from OrderInfo where " + heldWhere), "02");

  Exec("update OrderInfo set TakenBy = null where " + heldWhere);  // given back there
  EXPECT_EQ(recall("\rYY"), "01");
  EXPECT_EQ(Main->OrderID(), held);
  EXPECT_EQ(Field("select TakenBy from OrderInfo where " + heldWhere), "01");
  EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(open)), "挂单");
  EXPECT_TRUE(Scalar("select TakenBy from OrderInfo where OrderID = " + SqlQuoted(open)).IsNull());
}

// Recalling while the order on screen has a head but no lines deletes that
// head without asking to hold it; the picker chooses nothing for a filter
// that matches nothing (quotes and wildcards included) and says so.
TEST_F(CashierTest, RecallOverAnEmptyHeadAndPickerWithNothingChosen) {
  Start();
  const String held = Main->OrderID();
  Add("01001");
  Hold();
  const String empty = Main->OrderID();
  Add("01002");
  Main->dbgOrderList->SetFocus();
  Press(VK_DELETE);
  Pump();
  ASSERT_EQ(Count("OrderInfo", "OrderID = " + SqlQuoted(empty)), 1);
  ASSERT_EQ(Lines(empty), 0);

  Boxes().clear();
  ASSERT_TRUE(Db->asOthOrderInfoGD->Locate("OrderID", Variant(held), TLocateOptions()));
  Press('Y');  // the recall question
  Main->dbgTempOrderAppendDblClick(nullptr);
  Pump();
  EXPECT_EQ(BoxesWith(kRecallQuestion), 1);
  EXPECT_EQ(BoxesWith(kHoldQuestion), 0);
  EXPECT_EQ(Count("OrderInfo", "OrderID = " + SqlQuoted(empty)), 0);
  EXPECT_EQ(Count("OrderTable", "OrderID = " + SqlQuoted(empty)), 0);
  EXPECT_EQ(Main->OrderID(), held);
  EXPECT_EQ(Main->lbSumTotal->Caption(), "￥17.50");

  Boxes().clear();
  std::vector<String> chosen;
  script.Set({[&] {
                auto* p = dynamic_cast<TTempOrderAppendForm*>(Screen->ActiveForm());
                ASSERT_NE(p, nullptr);
                for (const char* filter : {"'", "%", "_", "KC'%_"}) {
                  p->etTempAppendOrderID->SetText(filter);
                  chosen.push_back(p->PickOrderID());
                }
                Press(VK_RETURN);  // answers the first message
                p->atOK->Execute();
              },
              [] {
                Press(VK_RETURN);
                dynamic_cast<TTempOrderAppendForm*>(Screen->ActiveForm())->atDelete->Execute();
              },
              [] { Screen->ActiveForm()->SetModalResult(mrCancel); }});
  script.Attach();
  Main->RecallHeldOrder();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(chosen, (std::vector<String>(4, "")));
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0].Caption + "|" + Boxes()[0].Text, "警告|没有找到单据！");
  EXPECT_EQ(Boxes()[1].Caption + "|" + Boxes()[1].Text, "警告|没有找到单据可以删除！");
  EXPECT_EQ(Main->OrderID(), held);
  EXPECT_FALSE(ErrorLogged());
}

// The dialogs' limits: a quantity of 0.01 and a market price of 0.00 are
// taken; the remark field takes 200 characters and no more, all stored.
TEST_F(CashierTest, DialogsTakeTheirSmallestAndLongestValues) {
  Start();
  const String id = Main->OrderID();
  script.Set({[] { Type("0"); }, [] { Press(VK_F5); }});
  script.Attach();
  Add("18002");
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(Field("select Price from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = '18002'"), "0");

  Add("01001");
  script.Set({[] { Type("0.01"); }, [] { Press(VK_F5); }});
  script.Attach();
  Main->dbgOrderList->SetFocus();
  Press(VK_DIVIDE);
  Pump(10);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(Field("select MenuNum from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = '01001'"), "0.01");

  const String remark = String(150, 'a') + String(50, 'b');
  script.Set({[] {
                auto* d = dynamic_cast<TOrderMemoForm*>(Screen->ActiveForm());
                ASSERT_NE(d, nullptr);
                d->MenoFr->etMemoInfo->SetFocus();
                d->MenoFr->etMemoInfo->SelectAll();
              },
              [&] { Type(remark + "c"); },
              [] { Press(VK_F5); }});
  script.Attach();
  Main->atMemoInfoBase->Execute();
  Pump(10);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(Field("select MenuMemo from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = '01001'"),
            remark);
  EXPECT_FALSE(ErrorLogged());
}

TEST_F(CashierTest, ClosingDeletesAnOpenOrderAndVoidDeletesToo) {
  Start();
  String id = Main->OrderID();
  Add("01001");
  Press('Y');
  Main->atBlankOutBase->Execute();  // void
  Pump();
  EXPECT_EQ(Count("OrderInfo", "OrderID = " + SqlQuoted(id)), 0);
  EXPECT_EQ(Lines(id), 0);
  id = Main->OrderID();
  Add("TC002");
  ASSERT_GT(Count("OrderListSet", "OrderID = " + SqlQuoted(id)), 0);
  Press(VK_RETURN);
  Main->Close();
  Pump();
  EXPECT_FALSE(Main->Visible());
  for (const char* table : {"OrderInfo", "OrderList", "OrderListSet", "OrderTable"})
    EXPECT_EQ(Count(table, "OrderID = " + SqlQuoted(id)), 0) << table;
}

TEST_F(CashierTest, OrderSlipGoesToTheKitchenPrinterWithEveryLine) {
  Exec("update SysConfigure set StartupCookroomPrinter = 1, PrinterIFCookroom = 'USB', PrintNumCookroom = 1");
  Db->LoadSysConfigure();
  Start();
  Add("01001");
  AddWithQuantity("02006", "2");
  Boxes().clear();
  Press(VK_F9);
  Pump();
  EXPECT_TRUE(Boxes().empty()) << "a printer that works asks nothing";
  std::ifstream in(Folder + "PrinterUSB.bin", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto slip = DecodeEscPos(bytes);
  auto lineWith = [&](const std::string& part) {
    int n = 0;
    for (const std::string& l : slip) n += l.find(part) != std::string::npos;
    return n;
  };
  EXPECT_EQ(lineWith(Main->etOrderMeno->Text()), 1) << "the order remark is the slip's title";
  EXPECT_EQ(lineWith("01001"), 1);
  EXPECT_EQ(lineWith("02006"), 1);
  EXPECT_EQ(lineWith("点单时间:"), 2) << "one time line a dish";
  EXPECT_EQ(lineWith(std::string(Main->OrderID())), 1);
}

TEST_F(CashierTest, PrinterThatDoesNotOpenAsksAgainUntilNo) {
  std::ofstream(Folder + "LibaryDir/ZTPrintIF.ini", std::ios::app) << "NOPE=dev:../no-such-printer\n";
  Exec("update SysConfigure set StartupCookroomPrinter = 1, PrinterIFCookroom = 'NOPE', PrintNumCookroom = 1");
  Db->LoadSysConfigure();
  Start();
  Add("01001");
  Boxes().clear();
  TAnswerWhenShown answers("小票打印机没连接好", "YYN");
  Main->atPrinterBase->Execute();
  Pump(20);
  EXPECT_EQ(BoxesWith(kRetry), 3);
  EXPECT_EQ(Boxes().size(), 3u);
}

// An order slip that a network kitchen printer dropped after answering its
// status brings the question; yes prints the whole slip once it takes it.
TEST_F(CashierTest, OrderSlipANetworkPrinterDroppedIsAskedForAgain) {
  StatusPrinterServer server({{StatusPrinterServer::Ready, StatusPrinterServer::HangUp},
                              {StatusPrinterServer::Ready, StatusPrinterServer::Ready}});
  std::ofstream(Folder + "LibaryDir/ZTPrintIF.ini", std::ios::app) << "NET=tcp:127.0.0.1:" << server.Port() << "\n";
  Exec("update SysConfigure set StartupCookroomPrinter = 1, PrinterIFCookroom = 'NET', PrintNumCookroom = 1");
  Db->LoadSysConfigure();
  Start();
  Add("01001");
  Boxes().clear();
  TAnswerWhenShown yes("小票打印机没连接好", "Y");
  Press(VK_F9);
  Pump(20);
  EXPECT_EQ(BoxesWith(kRetry), 1);
  EXPECT_EQ(Boxes().size(), 1u);
  const std::vector<std::string> jobs = server.Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  const auto slip = DecodeEscPos(jobs[1]);
  EXPECT_EQ(SlipCopies(slip), 1);
  EXPECT_EQ(std::count_if(slip.begin(), slip.end(), [](const std::string& l) { return l.find("01001") != l.npos; }), 1);
}

TEST_F(CashierTest, BadTypedTextIsSearchedLiterally) {
  Start();
  const String id = Main->OrderID();
  const int all = Count("Menu", "IsWithout = 0");
  const int held = Count("OrderInfo", "OrderState = '挂单'");
  struct Case {
    String text;
    int rows, heldRows;
  } cases[] = {
      {"'", 0, 0},
      {"%", 0, 0},
      {"_", 0, 0},
      {"0'1%_", 0, 0},
      {String(200, 'x'), 0, 0},
      {"\xF0\x9F\x8D\x9C", 0, 0},  // an emoji
      {"\x01\x02\x1B", all, held},     // control characters are trimmed away
      {"gf", Count("Menu", "IsWithout = 0 and (MenuID like '%gf%' or MenuName10 like '%gf%')"), 0},
      {"", all, held},
  };
  for (const Case& c : cases) {
    Main->etMenuID->SetText(c.text);
    EXPECT_EQ(Main->asTMVKC->RecordCount(), c.rows) << c.text;
    Main->etQuickInputBase->SetText(c.text);
    EXPECT_EQ(Db->asOthOrderInfoGD->RecordCount(), c.heldRows) << c.text;
  }
  // Typing two letters makes current the dish whose code or quick code
  // equals the text, ignoring case.
  Main->etMenuID->SetText("");
  Main->etMenuID->SetFocus();
  Type("lrgf");
  Pump();
  EXPECT_EQ(Main->asTMVKC->FieldByName("MenuID")->AsString(), "01019");
  EXPECT_EQ(Main->lbMenuName30->Caption(), "卤肉盖饭");

  // Enter with a text that finds nothing adds nothing.
  Main->etMenuID->SetText("%_'");
  Press(VK_RETURN);
  Press(VK_RETURN);
  Pump();
  EXPECT_EQ(BoxesWith("没有项目信息，请输入！"), 1);
  EXPECT_EQ(Count("OrderInfo", "OrderID = " + SqlQuoted(id)), 0);

  // An order remark longer than its column is refused, not cut.
  Main->etOrderMeno->SetText(String(51, 'r'));
  Boxes().clear();
  Main->etMenuID->SetText("01001");
  Main->etMenuID->SetFocus();
  Press(VK_RETURN);
  Press(VK_RETURN);
  Pump();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "订单备注太长，最多50个字，请缩短后再试！");
  EXPECT_EQ(Count("OrderInfo", "OrderID = " + SqlQuoted(id)), 0);
  EXPECT_FALSE(ErrorLogged());
}

TEST_F(CashierTest, CheckoutNeedsAHeadAndACancelLeavesTheOrder) {
  Start();
  const String id = Main->OrderID();
  Press(VK_RETURN);
  Main->atCheckoutBase->Execute();
  Pump();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Caption, "警告");
  EXPECT_EQ(Boxes()[0].Text, "订单:[" + id + "] 不存在，不能进行结账操作");

  Add("01001");
  Add("01002");
  bool shown = false;
  script.Set({[&] { shown = Screen->ActiveForm() && Screen->ActiveForm() != Main; },
              [] { Press(VK_F4); }});
  script.Attach();
  Main->atCheckoutBase->Execute();
  Pump();
  EXPECT_TRUE(shown) << "the checkout dialog opened";
  EXPECT_EQ(Main->OrderID(), id);
  EXPECT_EQ(Lines(id), 2);
  EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(id)), "消费");
  EXPECT_EQ(Main->lbSumTotal->Caption(), "￥34.00");
}

// The remark typed after an order's first dish (a click into 订单备注, End
// or all of it selected, the text) goes with the order wherever it is
// stored: held by F2, held to make way for a recall, recalled with F1, kept
// held when the window closes on it, settled by F5. Each order shows, once
// back, and stores what it showed when it left the screen.
TEST_F(CashierTest, ARemarkTypedAfterTheFirstDishIsStoredAndRecalled) {
  Exec("update SysConfigure set StartupFrontPrinter = 0, StartupCookroomPrinter = 0");
  Db->LoadSysConfigure();
  Start();
  ASSERT_EQ(Main->etOrderMeno->Text(), "送1号桌") << "the remark a new window starts with";
  // A click into the remark, then End (the text typed goes at its end) or
  // all of it selected (the text typed replaces it).
  // (Each click at another point: two clicks at one point in a short time
  // are a double click.)
  int clicks = 0;
  auto typeRemark = [this, &clicks](bool atEnd, const String& text) {
    SimulateClick(Main->etOrderMeno->Handle(), 20 + 12 * (clicks++ % 10), Main->etOrderMeno->Height() / 2);
    Pump();
    EXPECT_EQ(Main->ActiveControl(), Main->etOrderMeno) << "the click into the remark";
    if (atEnd) {
      Press(VK_END);
    } else {
      Press(VK_HOME);
      Press(VK_END, SIM_SHIFT);
    }
    Type(text);
    Pump();
  };
  auto stored = [this](const String& id) {
    return Field("select MemoInfo from OrderInfo where OrderID = " + SqlQuoted(id));
  };
  // The held order recalled by its number (F1, Enter), yes to the recall
  // and, when the order on screen has lines, yes to holding it.
  auto recall = [this](const String& id, bool holdsLines) {
    Press(VK_F1);
    Type(id.substr(8));
    Press(VK_RETURN);
    Press('Y');
    if (holdsLines) Press('Y');
    Pump(10);
  };

  // Held by F2 with the remark typed after its first dish.
  const String first = Main->OrderID();
  Add("01001");
  typeRemark(true, "少辣");
  Press(VK_F2);
  Press('Y');
  Pump(10);
  ASSERT_NE(Main->OrderID(), first);
  EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(first)), "挂单");
  EXPECT_EQ(stored(first), "送1号桌少辣");

  // The next order's remark typed over after its dish; held by the recall
  // of the first, which comes back with its own.
  const String second = Main->OrderID();
  Add("01002");
  typeRemark(false, "走冰");
  recall(first, true);
  ASSERT_EQ(Main->OrderID(), first);
  EXPECT_EQ(Main->etOrderMeno->Text(), "送1号桌少辣");
  EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(second)), "挂单");
  EXPECT_EQ(stored(second), "走冰");

  // The recalled order's remark changed, the order held again by the
  // recall of the second, then recalled: it shows the remark it left with.
  typeRemark(true, "多放醋");
  recall(second, true);
  ASSERT_EQ(Main->OrderID(), second);
  EXPECT_EQ(Main->etOrderMeno->Text(), "走冰");
  EXPECT_EQ(stored(first), "送1号桌少辣多放醋");
  recall(first, true);
  ASSERT_EQ(Main->OrderID(), first);
  EXPECT_EQ(Main->etOrderMeno->Text(), "送1号桌少辣多放醋");

  // Settled by F5 with a remark typed after the recall: the checkout shows
  // it and the settled order stores it.
  typeRemark(true, "打包");
  String inCheckout;
  SettleInCheckoutByKeys(VK_F5, [&](TOthCheckOutForm* checkout) { inCheckout = checkout->etMemoInfo->Text(); });
  EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(first)), "结账");
  EXPECT_EQ(inCheckout, "送1号桌少辣多放醋打包");
  EXPECT_EQ(stored(first), "送1号桌少辣多放醋打包");

  // A new order settled by F5 with its remark typed after its dish.
  const String third = Main->OrderID();
  Add("01003");
  typeRemark(false, "外带");
  SettleByF5();
  EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(third)), "结账");
  EXPECT_EQ(stored(third), "外带");

  // The second recalled, its remark changed, the window closed on it: it
  // stays held with the remark it showed.
  recall(second, false);
  ASSERT_EQ(Main->OrderID(), second);
  typeRemark(true, "加饭");
  Press('Y');  // 退出系统吗？
  Main->Close();
  Pump();
  EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(second)), "挂单");
  EXPECT_EQ(stored(second), "走冰加饭");
}

// A dish is never stored with no quantity: neither from the quantity field
// nor from the market-price dialog. The quantity is asked for again and a
// quantity above 0 adds the dish.
TEST_F(CashierTest, NoDishIsAddedWithoutAQuantity) {
  Start();
  const String id = Main->OrderID();
  const String refusal = "数量不能等于小于0！";
  // The quantity field at 0; then the market-price dialog's quantity at 0.
  QuantityAskedAgain(id, [] { Type("0"); }, refusal);
  MarketPriceQuantityAskedAgain(id, [] { Type("0"); }, refusal);
  EXPECT_EQ(Count("OrderList", "OrderID = " + SqlQuoted(id) + " and MenuNum <= 0"), 0);
  EXPECT_EQ(Main->lbSumTotal->Caption(), "￥72.50");
}

// The held order on screen deleted in the picker: the window leaves it for
// a new order, whose first dish creates its head again, so that the order
// can be held and settled.
TEST_F(CashierTest, HeldOrderDeletedInThePickerLeavesTheScreen) {
  Start();
  const String held = Main->OrderID();
  Add("01001");
  Hold();
  ASSERT_TRUE(Db->asOthOrderInfoGD->Locate("OrderID", Variant(held), TLocateOptions()));
  Press('Y');  // the recall question
  Main->dbgTempOrderAppendDblClick(nullptr);
  Pump();
  ASSERT_EQ(Main->OrderID(), held);

  script.Set({[&] {
                auto* p = dynamic_cast<TTempOrderAppendForm*>(Screen->ActiveForm());
                ASSERT_NE(p, nullptr);
                p->etTempAppendOrderID->SetText(held.substr(8));
                EXPECT_EQ(p->PickOrderID(), held);
                Press('Y');  // the delete question
                p->atDelete->Execute();
              },
              [] { Screen->ActiveForm()->SetModalResult(mrCancel); }});
  script.Attach();
  Main->RecallHeldOrder();
  EXPECT_TRUE(script.Done());
  ASSERT_EQ(Count("OrderInfo", "OrderID = " + SqlQuoted(held)), 0);
  EXPECT_NE(Main->OrderID(), held);
  EXPECT_FALSE(Main->asOLFKC->Active() && !Main->asOLFKC->IsEmpty()) << "no lines of the deleted order shown";
  EXPECT_EQ(Main->lbSumTotal->Caption(), "￥0.00");

  Add("01002");
  const String id = Main->OrderID();
  EXPECT_EQ(Count("OrderInfo", "OrderID = " + SqlQuoted(id)), 1) << "the first dish made the head";
  EXPECT_EQ(Lines(id), 1);
  EXPECT_EQ(Lines(held), 0);
  Boxes().clear();
  Hold();
  EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(id)), "挂单");
  EXPECT_EQ(BoxesWith("挂单失败,请重试。"), 0);
}

// The portions dialog takes a whole number the line can keep; anything else
// is refused there with a message and the dialog stays, instead of the dish
// going missing with an error nobody sees.
TEST_F(CashierTest, PortionsAreAWholeNumberTheLineKeeps) {
  Start();
  const String id = Main->OrderID();
  const String refusal = "份数不正确，请输入1至32767之间的整数！";
  struct Case {
    const char* typed;  // over the field's whole text; "" empties it
    bool taken;
  };
  const Case cases[] = {{"", false}, {"0", false}, {"99999999999", false}, {"32768", false},
                        {"32767", true}, {"1", true}};
  int lines = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Boxes().clear();
    bool stayed = false;
    script.Set({[&c] {
                  auto* d = dynamic_cast<TOtherNumForm*>(Screen->ActiveForm());
                  ASSERT_NE(d, nullptr);
                  d->etOtherNum->SelectAll();
                  if (*c.typed) {
                    Type(c.typed);
                  } else {
                    Press(VK_DELETE);
                  }
                },
                [&c] {
                  Press(VK_F5);
                  if (!c.taken) Press(VK_RETURN);  // the refusal
                },
                [&] {
                  stayed = dynamic_cast<TOtherNumForm*>(Screen->ActiveForm()) != nullptr;
                  if (stayed) Screen->ActiveForm()->SetModalResult(mrCancel);
                }});
    script.Attach();
    Add("07001");
    Pump(10);
    EXPECT_EQ(stayed, !c.taken);
    EXPECT_EQ(BoxesWith(refusal), c.taken ? 0 : 1);
    if (c.taken) ++lines;
    EXPECT_EQ(Lines(id), lines);
    if (c.taken) {
      EXPECT_EQ(Field("select OtherNum from OrderList where OrderID = " + SqlQuoted(id) + " and SortID = " +
                      IntToStr(lines)),
                c.typed);
    }
  }
  EXPECT_FALSE(ErrorLogged());
}

// The held list beside the order and the quick-input box recall a held order
// only for an operator whose rights leave 提取暂挂单 on: otherwise they say so
// and the order on screen stays as it is.
TEST_F(CashierTest, HeldListAndQuickInputRecallOnlyWithTheRecallRight) {
  const String refusal = "没有提取暂挂单的权限！";
  Start();
  const String held = Main->OrderID();
  Add("01001");
  Hold();
  const String current = Main->OrderID();
  ASSERT_NE(current, held);
  Add("01002");
  ASSERT_TRUE(Db->asOthOrderInfoGD->Locate("OrderID", Variant(held), TLocateOptions()));

  // As the rights of an operator without it leave the action.
  Main->atTempOrderAppendBase->SetEnabled(false);
  Boxes().clear();
  // A double click on the held order's row of the list.
  ASSERT_TRUE(Main->dbgTempOrderAppend->Visible());
  DoubleClickFirstRow(Main->dbgTempOrderAppend);
  Press(VK_RETURN);  // the refusal
  Pump();
  EXPECT_EQ(BoxesWith(refusal), 1);
  EXPECT_EQ(BoxesWith(kRecallQuestion), 0);
  EXPECT_EQ(Main->OrderID(), current);
  // Enter in the quick-input box, reached with F1.
  Press(VK_F1);
  Pump();
  ASSERT_EQ(Main->ActiveControl(), Main->etQuickInputBase);
  Type(held.substr(8));
  Pump();
  Press(VK_RETURN);
  Press(VK_RETURN);  // the refusal
  Pump();
  EXPECT_EQ(BoxesWith(refusal), 2);
  EXPECT_EQ(BoxesWith(kRecallQuestion), 0);
  EXPECT_EQ(Main->OrderID(), current);
  EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(held)), "挂单");
  EXPECT_EQ(Lines(current), 1) << "the order on screen was not held";

  // With the right, the same Enter recalls it (the order on screen is held).
  Main->atTempOrderAppendBase->SetEnabled(true);
  Main->etQuickInputBase->SetFocus();
  Press(VK_RETURN);
  Press('Y');  // the recall question
  Press('Y');  // hold the order on screen
  Pump();
  EXPECT_EQ(BoxesWith(kRecallQuestion), 1);
  EXPECT_EQ(Main->OrderID(), held);
  EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(current)), "挂单");
}

// A right withheld is refused on every key and click that reaches its step,
// not only on its greyed button: without 增加消费, Enter on a dish code and a
// double click in the dish list add nothing (F3 and 增加[F3] are off);
// without 赠菜, 修改[/] and 修改备注 (rights a database may show), the
// numeric pad's "-", "/" and "*" in the lines change nothing, and Del (退菜,
// also withheld) removes no line.
TEST_F(CashierTest, ARightWithheldIsRefusedOnItsKeysAsOnItsButton) {
  OperatorWith("E01", "王芳", {"挂单", "退出系统", "收银结算"});
  StartAs("E01");
  const String id = Main->OrderID();
  EXPECT_FALSE(Main->atAddMenuBase->Enabled()) << "增加[F3] greyed";
  const String noAdd = "没有增加消费的权限！";
  const auto typeCode = [this] {
    Main->etMenuID->SetText("");
    Main->etMenuID->SetFocus();
    Type("01001");
  };
  struct Road {
    const char* name;
    std::function<void()> keys;
    int refusals;
    // Its keys typed from no box shown; the boxes they brought with them.
    void Take() const {
      PosTest::Boxes().clear();
      keys();
      PosTest::Pump();
    }
  };
  const Road adds[] = {
      {"Enter on the code",
       [&] {
         typeCode();
         Press(VK_RETURN);
         Press(VK_RETURN);  // the refusal
       },
       1},
      {"double click in the dish list",
       [this] {
         DoubleClickFirstRow(Main->dbgProjectList);
         Press(VK_RETURN);  // the refusal
       },
       1},
      {"F3",
       [&] {
         typeCode();
         Press(VK_F3);
       },
       0},
  };
  for (const Road& r : adds) {
    SCOPED_TRACE(r.name);
    r.Take();
    EXPECT_EQ(BoxesWith(noAdd), r.refusals);
    EXPECT_EQ(Boxes().size(), static_cast<size_t>(r.refusals));
    EXPECT_EQ(Lines(id), 0);
    EXPECT_EQ(Count("OrderInfo", "OrderID = " + SqlQuoted(id)), 0) << "no head either";
  }
  delete Main;
  Main = nullptr;
  Pump();

  // The line rights, shown in this database's rights editor and withheld.
  Exec("update BaseSysPowerDefine set IfUse = 1 where SysID = 7 and Tag in (105105, 105106, 105108, 105109)");
  OperatorWith("E02", "李娜", {"挂单", "退出系统", "增加消费", "收银结算"});
  StartAs("E02");
  const String order = Main->OrderID();
  Add("01001");
  ASSERT_EQ(Lines(order), 1);
  const String name = Field("select MenuName from OrderList where OrderID = " + SqlQuoted(order));
  struct Key {
    BYTE key;
    const char* refusal;  // nullptr: the action is off, nothing is said
  };
  for (const Key& k : {Key{VK_SUBTRACT, "没有赠菜的权限！"}, Key{VK_DIVIDE, "没有修改[/]的权限！"},
                       Key{VK_MULTIPLY, "没有修改备注的权限！"}, Key{VK_DELETE, nullptr}}) {
    SCOPED_TRACE(k.refusal ? k.refusal : "Del");
    Boxes().clear();
    Main->dbgOrderList->SetFocus();
    Press(k.key);
    if (k.refusal) Press(VK_RETURN);
    Pump();
    EXPECT_EQ(Boxes().size(), k.refusal ? 1u : 0u);
    if (k.refusal) EXPECT_EQ(BoxesWith(k.refusal), 1);
    auto line = Query("select * from OrderList where OrderID = " + SqlQuoted(order));
    ASSERT_FALSE(line->IsEmpty());
    EXPECT_EQ(line->FieldByName("MenuName")->AsString(), name);
    EXPECT_EQ(line->FieldByName("MenuState2")->AsInteger(), 0);
    EXPECT_EQ(line->FieldByName("Discount")->AsFloat(), 1);
    EXPECT_EQ(line->FieldByName("MenuNum")->AsFloat(), 1);
    EXPECT_EQ(line->FieldByName("MenuMemo")->AsString(), "");
  }
  delete Main;
  Main = nullptr;
  Pump();

  // 提取暂挂单 without 挂单: the recall (the picker closed with nothing
  // taken) does not go on to hold the order on screen, nor ask to.
  OperatorWith("E03", "陈静", {"退出系统", "增加消费", "提取暂挂单"});
  StartAs("E03");
  const String open = Main->OrderID();
  Add("01001");
  Boxes().clear();
  script.Set({[] {
    auto* picker = dynamic_cast<TTempOrderAppendForm*>(Screen->ActiveForm());
    ASSERT_NE(picker, nullptr);
    picker->Close();
  }});
  script.Attach();
  Main->atTempOrderAppendBase->Execute();
  Pump();
  script.Detach();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(open)), "消费");
  EXPECT_EQ(Main->OrderID(), open);

  // Nor does a held order recalled from the list or the quick-input box:
  // it would hold the order on screen. Both are refused as 挂单 is, before
  // anything is asked; both orders stay as they were.
  TADOQuery* held = Db->asOthOrderInfoGD;
  ASSERT_TRUE(held->Active() && !held->IsEmpty());
  const String other = held->FieldByName("OrderID")->AsString();
  const Road recalls[] = {
      {"double click in the held list",
       [this] {
         DoubleClickFirstRow(Main->dbgTempOrderAppend);
         Press(VK_RETURN);  // the refusal
       },
       1},
      {"Enter in the quick-input box",
       [&] {
         Press(VK_F1);
         Type(other.substr(8));
         Press(VK_RETURN);
         Press(VK_RETURN);  // the refusal
       },
       1},
  };
  for (const Road& r : recalls) {
    SCOPED_TRACE(r.name);
    r.Take();
    EXPECT_EQ(BoxesWith("没有挂单的权限！"), r.refusals);
    EXPECT_EQ(BoxesWith(kRecallQuestion), 0);
    EXPECT_EQ(Main->OrderID(), open);
    EXPECT_EQ(Lines(open), 1);
    EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(open)), "消费");
    EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(other)), "挂单");
  }
}

// A quantity pasted with Ctrl+V or Shift+Insert goes in as typed, or a
// message refuses it and the quantity shown stays; Enter, Enter then adds
// the line with the quantity shown.
TEST_F(CashierTest, PastedQuantityIsTakenAsShownOrRefused) {
  Start();
  const String id = Main->OrderID();
  struct Case {
    const char* pasted;
    const char* shown;  // nullptr: refused, "2.00" stays
    const char* menuNum;
  } cases[] = {
      {"3", "3", "3"},
      {"１２", "12", "12"},
      {"2.5", "2.5", "2.5"},
      {"NaN", nullptr, "2"},
      {"inf", nullptr, "2"},
      {"1e309", nullptr, "2"},
      {"12abc", nullptr, "2"},
      {"1\t2", nullptr, "2"},
      {"1\n2", nullptr, "2"},
      {"١٢", nullptr, "2"},
      {"\U0001F600", nullptr, "2"},
      {"1'; delete from OrderList; --", nullptr, "2"},
  };
  int lines = 0;
  for (const Case& c : cases) {
    for (bool shiftInsert : {false, true}) {
      SCOPED_TRACE(String(c.pasted) + (shiftInsert ? " / Shift+Insert" : " / Ctrl+V"));
      Main->etOrderNum->SetValue(2);
      ToQuantity("02006");
      ASSERT_EQ(Main->ActiveControl(), Main->etOrderNum);
      Boxes().clear();
      SetClipboardText(c.pasted);
      if (shiftInsert) Press(VK_INSERT, SIM_SHIFT);
      else Press('V', SIM_CONTROL);
      if (!c.shown) Press(VK_RETURN);  // the refusal
      Pump();
      EXPECT_EQ(Main->etOrderNum->Text(), c.shown ? c.shown : "2.00");
      EXPECT_EQ(BoxesWith(PasteRefusedText), c.shown ? 0 : 1);
      Press(VK_RETURN);  // to 增加[F3]
      Press(VK_RETURN);  // adds
      Pump();
      EXPECT_EQ(Lines(id), ++lines);
      EXPECT_EQ(Main->asOLFKC->FieldByName("MenuNum")->AsString(), c.menuNum);
    }
  }
  EXPECT_EQ(Count("OrderList", "OrderID = " + SqlQuoted(id) + " and MenuNum not in (2, 2.5, 3, 12)"), 0);
  EXPECT_FALSE(ErrorLogged());
}

// The market price and the portions pasted: refused pastes leave what the
// dialog showed, and that is what the line stores.
TEST_F(CashierTest, PastesIntoThePriceAndPortionsDialogsAreTakenAsShownOrRefused) {
  Start();
  const String id = Main->OrderID();
  String price;
  script.Set({[] { Type("88.8"); },
              [] {
                SetClipboardText("1e5");
                Press(VK_INSERT, SIM_SHIFT);
                Press(VK_RETURN);  // the refusal
              },
              [] {
                SetClipboardText("12abc");
                Press('V', SIM_CONTROL);
                Press(VK_RETURN);  // the refusal
              },
              [&] {
                auto* d = dynamic_cast<TTimeMenuForm*>(Screen->ActiveForm());
                ASSERT_NE(d, nullptr);
                price = d->etTimePrice->Text();
              },
              [] { Press(VK_F5); }});
  script.Attach();
  Add("18002");
  Pump(10);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(price, "88.8");
  EXPECT_EQ(BoxesWith(PasteRefusedText), 2);
  EXPECT_EQ(Field("select Price from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = '18002'"), "88.8");

  Boxes().clear();
  script.Set({[] {
                SetClipboardText("2.5");
                Press('V', SIM_CONTROL);
                Press(VK_RETURN);  // the refusal
              },
              [] {
                SetClipboardText("３");
                Press(VK_INSERT, SIM_SHIFT);
              },
              [] { Press(VK_F5); }});
  script.Attach();
  Add("07001");
  Pump(10);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(BoxesWith(PasteRefusedText), 1);
  EXPECT_EQ(Field("select OtherNum from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = '07001'"), "3");
  EXPECT_FALSE(ErrorLogged());
}

// A quantity is checked as the field shows it: one that shows none, emptied
// by keys, is asked for (not taken as the quantity shown before, nor as 0),
// in the cashier window, the market-price dialog and 修改数量.
TEST_F(CashierTest, AQuantityFieldLeftEmptyIsAskedFor) {
  Start();
  const String id = Main->OrderID();
  const String ask = "请输入数量！";
  const auto empty = [] {
    Press('A', SIM_CONTROL);
    Press(VK_BACK);
  };
  // The quantity field emptied; then the market-price dialog's quantity.
  QuantityAskedAgain(id, empty, ask);
  MarketPriceQuantityAskedAgain(id, empty, ask);

  // 修改数量 on the market-price line: pastes refused, then emptied.
  Boxes().clear();
  bool stayed = false;
  script.Set({[] {
                SetClipboardText("12abc");
                Press('V', SIM_CONTROL);
                Press(VK_RETURN);  // the refusal
              },
              [] {
                SetClipboardText("inf");
                Press(VK_INSERT, SIM_SHIFT);
                Press(VK_RETURN);  // the refusal
              },
              [] {
                Press('A', SIM_CONTROL);
                Press(VK_BACK);
              },
              [] {
                Press(VK_F5);
                Press(VK_RETURN);  // the question
              },
              [&] { stayed = dynamic_cast<TMenuNumFrom*>(Screen->ActiveForm()) != nullptr; },
              [] { Type("4"); }, [] { Press(VK_F5); }});
  script.Attach();
  Main->atEditMenuBase->Execute();
  Pump(10);
  EXPECT_TRUE(script.Done());
  EXPECT_TRUE(stayed);
  EXPECT_EQ(BoxesWith(PasteRefusedText), 2);
  EXPECT_EQ(BoxesWith(ask), 1);
  EXPECT_EQ(BoxesWith(QuantityNotPositiveText), 0);
  EXPECT_EQ(Field("select MenuNum from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = '18002'"), "4");
  EXPECT_FALSE(ErrorLogged());
}

// Enter pressed until the screen is clear after a checkout, as a hurried
// cashier does: Enter on the empty dish code adds nothing (the row the list
// happens to show is no dish the cashier named) and says so. A dish chosen
// in the grid, by keys or a click, is still added by F3, 增加 and a
// double-click; with nothing chosen since the last add they add nothing.
TEST_F(CashierTest, AnEnterTooManyAddsNothingAndAGridChoiceStillAdds) {
  Exec("update SysConfigure set StartupFrontPrinter = 1, PrinterIF = 'USB', PrintNum = 1, "
       "StartupCookroomPrinter = 0");
  Db->LoadSysConfigure();
  const String noDish = "没有项目信息，请输入！";
  Start();
  const String settled = Main->OrderID();
  Add("01001");
  // F5 opens the checkout on the amount due: OK, yes, Enter on "结账成功",
  // then Enter, Enter, Enter (and one more for the message the last brings).
  script.Set({[] {
    Press(VK_F5);
    Press('Y');
    for (int i = 0; i < 5; ++i) Press(VK_RETURN);
  }});
  script.Attach();
  Press(VK_F5);
  Pump(20);
  script.Detach();
  EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(settled)), "结账");
  const String id = Main->OrderID();
  ASSERT_NE(id, settled);
  EXPECT_EQ(BoxesWith(noDish), 2);
  EXPECT_EQ(Lines(id), 0);
  EXPECT_EQ(Count("OrderInfo", "OrderID = " + SqlQuoted(id)), 0) << "no head for the next customer";
  EXPECT_EQ(Main->MenuSumTotal->Caption(), "￥0.00");

  // Nothing chosen: F3 and 增加 add nothing either.
  Boxes().clear();
  Press(VK_F3);
  Press(VK_RETURN);  // the message
  Pump();
  Main->btAddMenu->SetFocus();
  Press(VK_RETURN);
  Press(VK_RETURN);  // the message
  Pump();
  EXPECT_EQ(BoxesWith(noDish), 2);
  EXPECT_EQ(Lines(id), 0);

  // The dish moved to in the grid by keys: F3 adds it; 增加 reached by
  // Enter, Enter from the grid adds the next one moved to.
  auto rowDish = [this] { return Main->asTMVKC->FieldByName("MenuID")->AsString(); };
  Boxes().clear();
  Main->dbgProjectList->SetFocus();
  Press(VK_DOWN);
  Pump();
  const String second = rowDish();
  Press(VK_F3);
  Pump();
  EXPECT_EQ(Lines(id), 1);
  EXPECT_EQ(Count("OrderList", "OrderID = " + SqlQuoted(id) + " and MenuID = " + SqlQuoted(second)), 1);
  Main->dbgProjectList->SetFocus();
  Press(VK_DOWN);
  Press(VK_DOWN);
  Pump();
  const String third = rowDish();
  Press(VK_RETURN);  // to the quantity
  Press(VK_RETURN);  // to 增加[F3]
  Press(VK_RETURN);  // adds
  Pump();
  EXPECT_EQ(Lines(id), 2);
  EXPECT_EQ(Count("OrderList", "OrderID = " + SqlQuoted(id) + " and MenuID = " + SqlQuoted(third)), 1);

  // A double-click on the fourth row adds that dish; a click on the row
  // that is current already chooses it for F3.
  TwwDBGrid* grid = Main->dbgProjectList;
  auto rowAt = [grid](int row) {
    POINT at{40, grid->RowHeights(0) + grid->DefaultRowHeight() * row + grid->DefaultRowHeight() / 2};
    ClientToScreen(grid->Handle(), &at);
    return at;
  };
  Main->asTMVKC->MoveBy(3);
  const String fourth = rowDish();
  Main->asTMVKC->First();
  const String first = rowDish();
  ASSERT_NE(fourth, first);
  POINT at = rowAt(3);
  SimulateDblClick(at.x, at.y);
  Pump();
  EXPECT_EQ(Lines(id), 3);
  EXPECT_EQ(Count("OrderList", "OrderID = " + SqlQuoted(id) + " and MenuID = " + SqlQuoted(fourth)), 1);
  ASSERT_EQ(rowDish(), first);
  at = rowAt(0);
  SimulateClick(at.x, at.y);
  Press(VK_F3);
  Pump();
  EXPECT_EQ(Lines(id), 4);
  EXPECT_EQ(Count("OrderList", "OrderID = " + SqlQuoted(id) + " and MenuID = " + SqlQuoted(first)), 1);
  EXPECT_EQ(BoxesWith(noDish), 0);

  // A dish moved to in the grid, then Enter in the empty code field: that
  // Enter names no dish, so it adds nothing even with a grid choice made.
  Main->dbgProjectList->SetFocus();
  Press(VK_DOWN);
  Pump();
  Main->etMenuID->SetFocus();
  Press(VK_RETURN);
  Press(VK_RETURN);  // the message
  Pump();
  EXPECT_EQ(BoxesWith(noDish), 1) << "Enter in the empty code after a grid choice";
  EXPECT_EQ(Lines(id), 4);
  EXPECT_FALSE(ErrorLogged());
}

// A code typed and never added goes with the customer served: after a
// checkout (F5) or a hold (F2 and yes) the next order starts with an empty
// code field, no dish name and ￥0.00, and the cashier's habitual Enter adds
// nothing to it. The bill settled or held is the one shown, without that
// dish.
TEST_F(CashierTest, ACodeTypedButNotAddedIsNotCarriedToTheNextOrder) {
  Exec("update SysConfigure set StartupFrontPrinter = 0, StartupCookroomPrinter = 0");
  Db->LoadSysConfigure();
  const String noDish = "没有项目信息，请输入！";
  Start();
  for (bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "held with F2" : "settled with F5");
    Add("01001");
    const String served = Main->OrderID();
    Type("01003");
    Pump();
    ASSERT_EQ(Main->lbMenuName30->Caption(), Field("select MenuName30 from Menu where MenuID = '01003'"));
    if (hold) {
      Press(VK_F2);
      Press('Y');
      Pump(10);
    } else {
      SettleByF5();
    }
    EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(served)), hold ? "挂单" : "结账");
    const String next = Main->OrderID();
    ASSERT_NE(next, served);
    EXPECT_EQ(Main->etMenuID->Text(), "");
    EXPECT_EQ(Main->lbMenuName30->Caption(), "--");
    EXPECT_EQ(Main->MenuSumTotal->Caption(), "￥0.00");
    Boxes().clear();
    Press(VK_RETURN);
    Press(VK_RETURN);  // the message
    Pump();
    EXPECT_EQ(BoxesWith(noDish), 1);
    EXPECT_EQ(Lines(next), 0);
    EXPECT_EQ(Lines(served), 1);
    EXPECT_EQ(Count("OrderList", "OrderID = " + SqlQuoted(served) + " and MenuID = '01003'"), 0);
  }
}

// A code typed and never added, then another order becomes the current one
// in each way there is: voided for a new one, recalled by its number in the
// quick-input box (F1), by a double click in the held list, through the
// picker, and a held order a killed program left open. The order comes up
// with an empty code, "--" and ￥0.00, and Enter in the code field adds
// nothing to it.
TEST_F(CashierTest, ACodeTypedIsNotCarriedToAnOrderRecalledOrNew) {
  Exec("update SysConfigure set StartupFrontPrinter = 0, StartupCookroomPrinter = 0");
  Db->LoadSysConfigure();
  const String noDish = "没有项目信息，请输入！";
  const String leftOpen =
      NewOneLineOrder(TableCashier, StrToCurr("28.00"), EncodeDateTime(2026, 12, 13, 11, 0, 0, 0));
  Start();
  ASSERT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(leftOpen)), "挂单");
  // An order of 01001 held; answers its id.
  auto heldOrder = [this] {
    const String id = Main->OrderID();
    Add("01001");
    Hold();
    return id;
  };
  auto quickInput = [](const String& id) {
    Press(VK_F1);
    Type(id.substr(8));
    Press(VK_RETURN);
    Press('Y');  // the recall question
  };
  struct Way {
    const char* name;
    bool recall;
    std::function<void(const String&)> run;
  };
  const Way ways[] = {
      {"void", false,
       [](const String&) {
         Press(VK_F4);
         Press('Y');  // the question
       }},
      {"F1 and the held order's number", true, quickInput},
      {"a double click in the held list", true,
       [this](const String& id) {
         // The list narrowed to the order by its number, its row clicked.
         Press(VK_F1);
         Type(id.substr(8));
         Pump();
         DoubleClickFirstRow(Main->dbgTempOrderAppend);
         Press('Y');  // the recall question
       }},
      {"the picker", true,
       [this](const String& id) {
         script.Set({[id] {
           auto* p = dynamic_cast<TTempOrderAppendForm*>(Screen->ActiveForm());
           ASSERT_NE(p, nullptr);
           p->etTempAppendOrderID->SetText(id.substr(8));
           Press('Y');  // the recall question, asked once the picker is closed
           p->atOK->Execute();
         }});
         script.Attach();
         Main->RecallHeldOrder();
         script.Detach();
       }},
      {"held when a killed program started again", true, quickInput},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    String recalled;
    if (way.recall) recalled = String(way.name).find("killed") != std::string::npos ? leftOpen : heldOrder();
    const int linesBefore = recalled.empty() ? 0 : Lines(recalled);
    const String before = Main->OrderID();
    Main->etMenuID->SetText("");
    Main->etMenuID->SetFocus();
    Type("01003");
    Pump();
    ASSERT_EQ(Main->lbMenuName30->Caption(), "青椒肉丝盖饭");
    ASSERT_EQ(Main->MenuSumTotal->Caption(), "￥15.50");
    // And 3 typed as its quantity, not added either.
    Main->etOrderNum->SetFocus();
    Main->etOrderNum->SelectAll();
    Type("3");
    Pump();
    ASSERT_EQ(Main->MenuSumTotal->Caption(), "￥46.50");
    way.run(recalled);
    Pump(10);
    if (way.recall)
      ASSERT_EQ(Main->OrderID(), recalled);
    else
      ASSERT_NE(Main->OrderID(), before);
    EXPECT_EQ(Main->etMenuID->Text(), "");
    EXPECT_EQ(Main->lbMenuName30->Caption(), "--");
    EXPECT_EQ(Main->MenuSumTotal->Caption(), "￥0.00");
    EXPECT_EQ(Main->etOrderNum->Value(), 1);
    // A click into the code field and Enter (each time at another point: two
    // clicks at one point in a short time are a double click).
    Boxes().clear();
    POINT at{10 + 12 * static_cast<int>(&way - ways), Main->etMenuID->Height() / 2};
    ClientToScreen(Main->etMenuID->Handle(), &at);
    SimulateClick(at.x, at.y);
    Pump();
    Press(VK_RETURN);
    Press(VK_RETURN);  // the message
    Pump(10);
    EXPECT_EQ(BoxesWith(noDish), 1);
    const String current = Main->OrderID();
    EXPECT_EQ(Lines(current), linesBefore);
    EXPECT_EQ(Count("OrderList", "OrderID = " + SqlQuoted(current) + " and MenuID = '01003'"), 0);
    // The recalled order is held again for the next way.
    if (way.recall) Hold();
  }
}

// A gifted line settled: the next order's gift button reads as at the start
// ("赠菜[-]"), not "不赠[-]" of the line gone with the order before.
TEST_F(CashierTest, TheGiftButtonStartsEachOrderAsAtTheStart) {
  Exec("update SysConfigure set StartupFrontPrinter = 0, StartupCookroomPrinter = 0");
  Db->LoadSysConfigure();
  Start();
  ASSERT_EQ(Main->btPresent->Caption(), "赠菜[-]");
  const String gifted = Main->OrderID();
  Add("01001");
  Add("01003");
  Main->dbgOrderList->SetFocus();
  Press(VK_SUBTRACT);
  Pump();
  ASSERT_EQ(Main->btPresent->Caption(), "不赠[-]");
  SettleByF5();
  ASSERT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(gifted)), "结账");
  ASSERT_NE(Main->OrderID(), gifted);
  EXPECT_EQ(Main->atPresentBase->Caption(), "赠菜[-]");
  EXPECT_EQ(Main->btPresent->Caption(), "赠菜[-]");
  // Its press gives the new order's line away.
  const String next = Main->OrderID();
  Add("01002");
  Main->dbgOrderList->SetFocus();
  Press(VK_SUBTRACT);
  Pump();
  EXPECT_EQ(Field("select MenuState2 from OrderList where OrderID = " + SqlQuoted(next)), "2");
  EXPECT_EQ(Main->btPresent->Caption(), "不赠[-]");
}

// Return pressed through the checkout, as a cashier does who presses it
// until the dialog closes (01001, Return, F5, then Return seven times),
// moves the focus over the check boxes and ticks none: 打印账单 stays on,
// 开具发票 and 订单挂账 off. Settled then, the order is paid in cash with
// its receipt, never booked on account.
TEST_F(CashierTest, ReturnsThroughTheCheckoutTickNoBox) {
  Exec("update SysConfigure set StartupFrontPrinter = 1, PrinterIF = 'USB', PrintNum = 1, "
       "StartupCookroomPrinter = 0");
  Db->LoadSysConfigure();
  Start();
  const String id = Main->OrderID();
  Main->etMenuID->SetFocus();
  Type("01001");
  Press(VK_RETURN);
  Pump();
  ASSERT_EQ(Lines(id), 1);
  std::map<String, bool> before, after;
  String focused;
  script.Set({[&] {
                before = CheckBoxStates(Screen->ActiveForm());
                for (int i = 0; i < 7; ++i) Press(VK_RETURN);
              },
              [&] {
                after = CheckBoxStates(Screen->ActiveForm());
                if (Screen->ActiveControl()) focused = Screen->ActiveControl()->Name();
                Press(VK_F5);
                Press('Y');
                Press(VK_RETURN);  // "结账成功，准备打印账单！"
              }});
  script.Attach();
  Press(VK_F5);
  Pump(20);
  script.Detach();
  ASSERT_EQ(before.size(), 5u);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(before.at("cbPrintOrder"));
  EXPECT_EQ(focused, "btUnionCheckout") << "seven Returns walk to the split button";
  auto head = Query("select * from OrderInfo where OrderID = " + SqlQuoted(id));
  EXPECT_EQ(head->FieldByName("OrderState")->AsString(), "结账");
  EXPECT_EQ(head->FieldByName("CashIncome")->AsCurrency(), head->FieldByName("PaidUpM")->AsCurrency());
  EXPECT_GT(head->FieldByName("CashIncome")->AsCurrency(), Currency());
  EXPECT_TRUE(fs::exists(Folder + "PrinterUSB.bin")) << "the receipt";
}

// A blank typed into the code names no dish, whatever row the dish grid
// shows: Enter, F3 and a click on 增加 add nothing and say so.
TEST_F(CashierTest, ABlankCodeNamesNoDishForAnyWayOfAdding) {
  Start();
  const String id = Main->OrderID();
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way == 0 ? "Enter" : way == 1 ? "F3" : "增加 clicked");
    Main->etMenuID->SetText("");
    Main->etMenuID->SetFocus();
    Type(" ");
    Pump();
    EXPECT_EQ(Main->lbMenuName30->Caption(), "--");
    Boxes().clear();
    if (way == 0) {
      Press(VK_RETURN);
    } else if (way == 1) {
      Press(VK_F3);
    } else {
      SimulateClick(Main->btAddMenu->Handle(), Main->btAddMenu->Width() / 2, Main->btAddMenu->Height() / 2);
    }
    Press(VK_RETURN);  // the message
    Pump();
    EXPECT_EQ(BoxesWith("没有项目信息，请输入！"), 1);
    EXPECT_EQ(Lines(id), 0);
  }
}

// 小计金额 is the amount of the dish found now: its price times the
// quantity, from the first dish after the login on; ￥0.00 while no dish is
// found.
TEST_F(CashierTest, SubtotalIsTheFoundDishTimesTheQuantity) {
  Start();
  auto price = [this](const char* code) {
    return Scalar("select Price1 from Menu where MenuID = '" + String(code) + "'").AsCurrency();
  };
  auto shown = [](const Currency& amount) { return CurrToStrF(amount, ffCurrency, 2); };
  EXPECT_EQ(Main->MenuSumTotal->Caption(), "￥0.00");
  ToQuantity("02006");
  EXPECT_EQ(Main->MenuSumTotal->Caption(), shown(price("02006"))) << "quantity 1";
  Type("2");
  Pump();
  EXPECT_EQ(Main->MenuSumTotal->Caption(), shown(price("02006") * 2));
  SaveWindowPng(Main, "cashier_subtotal");
  Press(VK_F3);
  Pump();
  EXPECT_EQ(Main->MenuSumTotal->Caption(), "￥0.00") << "the code is emptied by the add";
  // Another dish with the quantity 2 still in the field.
  ToQuantity("TC001");
  EXPECT_EQ(Main->MenuSumTotal->Caption(), shown(price("TC001") * 2));
  Type("3");
  Pump();
  EXPECT_EQ(Main->MenuSumTotal->Caption(), shown(price("TC001") * 3));
  // A quantity the add would refuse has no amount.
  for (const char* refused : {"0", "1.005", "100000"}) {
    SCOPED_TRACE(refused);
    Main->etOrderNum->SelectAll();
    Type(refused);
    Pump();
    EXPECT_EQ(Main->MenuSumTotal->Caption(), "");
  }
  Main->etOrderNum->SelectAll();
  Type("3");
  Pump();
  // A code that finds nothing, after one that found a dish by part of its
  // code, then none at all: no name and ￥0.00.
  Main->etMenuID->SetText("TC00");
  Pump();
  EXPECT_NE(Main->lbMenuName30->Caption(), "--");
  Main->etMenuID->SetText("TC00zz");
  Pump();
  EXPECT_EQ(Main->MenuSumTotal->Caption(), "￥0.00");
  EXPECT_EQ(Main->lbMenuName30->Caption(), "--");
  Main->etMenuID->SetText("");
  Pump();
  EXPECT_EQ(Main->MenuSumTotal->Caption(), "￥0.00");
  EXPECT_EQ(Main->lbMenuName30->Caption(), "--");
  // A dish moved to in the grid.
  Main->dbgProjectList->SetFocus();
  Press(VK_DOWN);
  Pump();
  EXPECT_EQ(Main->MenuSumTotal->Caption(), shown(Main->asTMVKC->FieldByName("Price1")->AsCurrency() * 3));
}

// 打印[F9] on an order without lines prints nothing and says there is
// nothing to print, once: no printer is blamed and nothing is asked again.
// A new order and one whose lines were all deleted alike.
TEST_F(CashierTest, OrderSlipOfAnEmptyOrderSaysThereIsNothingToPrint) {
  Exec("update SysConfigure set StartupCookroomPrinter = 1, PrinterIFCookroom = 'USB', PrintNumCookroom = 1");
  Db->LoadSysConfigure();
  Start();
  for (bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "lines deleted" : "new order");
    if (deleted) {
      Add("01001");
      Main->dbgOrderList->SetFocus();
      Press(VK_DELETE);
      Pump();
      ASSERT_EQ(Lines(Main->OrderID()), 0);
    }
    Boxes().clear();
    Press(VK_F9);
    Press(VK_RETURN);  // the message
    Pump(10);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Caption, "警告");
    EXPECT_EQ(Boxes()[0].Text, "没有打印内容！");
    EXPECT_FALSE(fs::exists(Folder + "PrinterUSB.bin"));
  }
}

// Orders that a killed program left open with their lines are held at the
// next start, in the name of the operator who opened them: the held list
// shows them, the operation log names them, and the cashier recalls and
// settles them. Open orders of other tables, settled orders and a head
// without lines are left as they are.
TEST_F(CashierTest, OrdersLeftOpenByAKilledProgramAreHeldAtTheNextStart) {
  Exec("update SysConfigure set StartupFrontPrinter = 0, StartupCookroomPrinter = 0");
  Db->LoadSysConfigure();
  const String left = NewOneLineOrder(TableCashier, StrToCurr("28.00"), EncodeDateTime(2026, 12, 13, 11, 0, 0, 0));
  const String leftToo = NewOneLineOrder(TableCashier, StrToCurr("9.50"), EncodeDateTime(2026, 12, 13, 11, 5, 0, 0));
  const String bar = NewOneLineOrder("快餐吧台", StrToCurr("7.00"), EncodeDateTime(2026, 12, 13, 11, 10, 0, 0));
  const String settled = NewOneLineOrder(TableCashier, StrToCurr("5.00"), EncodeDateTime(2026, 12, 13, 11, 15, 0, 0));
  Exec("update OrderInfo set OrderState = '结账' where OrderID = " + SqlQuoted(settled));
  TDateTime headOnlyOpened = EncodeDateTime(2026, 12, 13, 11, 20, 0, 0);
  Db->NewOrderInfo(TableCashier, 0, Currency(), Currency(), 1, OrderStateOpen, "", 0, 0, 0, "Admin", headOnlyOpened);
  const String headOnly = TDinDB::OrderIDAt(headOnlyOpened);
  // Opened by another operator than the one who logs in next.
  Exec("update OrderInfo set EMPID = 'C09', EMPName = '收银甲' where OrderID = " + SqlQuoted(leftToo));

  Start();
  auto state = [this](const String& id) { return Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(id)); };
  struct Case {
    String id, state, heldById, heldBy;
    const char* total;
  } cases[] = {{left, "挂单", "Admin", "超级用户", "28"},
               {leftToo, "挂单", "C09", "收银甲", "9.5"},
               {bar, "消费", "", "", nullptr},
               {settled, "结账", "", "", nullptr},
               {headOnly, "消费", "", "", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    EXPECT_EQ(state(c.id), c.state);
    EXPECT_EQ(Db->asOthOrderInfoGD->Locate("OrderID", Variant(c.id), TLocateOptions()), c.state == "挂单");
    EXPECT_EQ(Count("PubSystemLog", "Remarks = " + SqlQuoted("未关闭订单转为挂单:" + c.id)), c.state == "挂单" ? 1 : 0);
    if (c.state != "挂单") continue;
    EXPECT_EQ(Field("select COEMPID from OrderInfo where OrderID = " + SqlQuoted(c.id)), c.heldById);
    EXPECT_EQ(Field("select COEMPName from OrderInfo where OrderID = " + SqlQuoted(c.id)), c.heldBy);
    EXPECT_EQ(Field("select SumTotal from OrderInfo where OrderID = " + SqlQuoted(c.id)), c.total);
    EXPECT_EQ(Lines(c.id), 1) << "its line is kept";
  }
  EXPECT_NE(Main->OrderID(), left);
  EXPECT_EQ(Lines(Main->OrderID()), 0);

  // Recalled by its number in the quick-input box (F1) and settled.
  Boxes().clear();
  Press(VK_F1);
  Type(left);
  Press(VK_RETURN);
  Press('Y');  // calls the held order
  Pump(10);
  ASSERT_EQ(Main->OrderID(), left);
  EXPECT_EQ(Main->lbSumTotal->Caption(), "￥28.00");
  script.Set({[] {
    Press(VK_F5);
    Press('Y');
    Press(VK_RETURN);
  }});
  script.Attach();
  Main->atCheckoutBase->Execute();
  Pump(10);
  script.Detach();
  EXPECT_EQ(state(left), "结账");
  EXPECT_NE(Main->OrderID(), left);
  EXPECT_FALSE(ErrorLogged());
}

// The cashier window on the shop's server while the manager's PC changes a
// dish's price, the settings or an operator's rights: the window uses what
// the office stored at its next key, without a restart. The office is a
// connection of its own to the shop's database.
class ShopChangesCashierTest : public CashierTest {
 protected:
  void SetUp() override {
    if (!TestOnServer()) GTEST_SKIP() << "the office writes beside the counter on a server only";
    CashierTest::SetUp();
    Office = std::make_unique<TADOConnection>(nullptr);
    Office->SetConnectionString(TestConnectionString(Db->ADOMainC->ConnectionParam("Initial Catalog")));
    Office->LoginPrompt = false;
    Office->Open();
  }
  void TearDown() override {
    if (!TestOnServer()) return;
    if (Office) Office->Close();
    CashierTest::TearDown();
  }
  // Types a dish code into the search: the list shows the dish.
  void ShowDish(const String& Code) {
    Main->etOrderNum->SetValue(1);
    Main->etMenuID->SetText("");
    Main->etMenuID->SetFocus();
    Type(Code);
    Pump();
  }

  // Adds one 01001 to the order on screen and holds it (F2, 是); the
  // order's id.
  String HoldOneDish() {
    const String id = Main->OrderID();
    Add("01001");
    Press(VK_F2);
    Press('Y');  // the hold question
    Pump();
    return id;
  }

  std::unique_ptr<TADOConnection> Office;
};

// The dish list shows 01001 at its price; the office changes the price
// meanwhile; Enter adds the dish at the office's price. A dish the list
// shows that the office takes off the menu meanwhile is not added.
TEST_F(ShopChangesCashierTest, APriceChangedInTheOfficeIsChargedAtTheNextAdd) {
  Start();
  const String shownPrice = Field("select Price1 from Menu where MenuID = '01001'");
  ShowDish("01001");
  ASSERT_EQ(Main->asTMVKC->FieldByName("Price1")->AsString(), shownPrice);
  Office->Execute("update Menu set Price1 = 23.4 where MenuID = '01001'");
  const String id = Main->OrderID();
  Press(VK_RETURN);
  Pump();
  EXPECT_EQ(Field("select Price from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = '01001'"), "23.4");

  ShowDish("02006");
  Office->Execute("update Menu set IsWithout = 1 where MenuID = '02006'");
  Boxes().clear();
  Press(VK_RETURN);
  Press(VK_RETURN);  // the message
  Pump();
  EXPECT_EQ(BoxTexts(), std::vector<String>{"警告|" + String(TDinDB::DishGoneText)});
  EXPECT_EQ(Count("OrderList", "OrderID = " + SqlQuoted(id) + " and MenuID = '02006'"), 0);
}

// The office changes the rounding of the amount due between orders; each
// order of one dish at 17.50 the cashier holds (F2) after a change is
// rounded as the office set it.
TEST_F(ShopChangesCashierTest, SettingsChangedInTheOfficeAreUsedAtTheNextOrder) {
  Office->Execute("update Menu set Price1 = 17.5 where MenuID = '01001'");
  Start();
  struct Case {
    bool round, trunc;
    const char* paid;  // 17.50 rounded to the yuan, cut to the yuan, or kept
  } cases[] = {{true, false, "18"}, {false, true, "17"}, {false, false, "17.5"}, {true, false, "18"}};
  for (const Case& c : cases) {
    Office->Execute(String("update SysConfigure set AutodRound = ") + (c.round ? "1" : "0") +
                    ", AutoTruncInt = " + (c.trunc ? "1" : "0"));
    const String id = HoldOneDish();
    EXPECT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(id)), "挂单");
    EXPECT_EQ(Field("select PaidUpM from OrderInfo where OrderID = " + SqlQuoted(id)), c.paid)
        << c.round << c.trunc;
  }
}

// An operator logged in at the counter whose power group the office takes
// away: the next dish is refused for want of the right, without a restart.
TEST_F(ShopChangesCashierTest, RightsWithdrawnInTheOfficeAreRefusedAtTheNextKey) {
  OperatorWith("E01", "王芳", {"增加消费", "挂单", "退出系统", "收银结算"});
  StartAs("E01");
  const String id = Main->OrderID();
  Add("01001");
  ASSERT_EQ(Lines(id), 1);
  Office->Execute("delete from PubUserPowerManage where EMPID = 'E01'");
  Boxes().clear();
  ShowDish("06008");
  Press(VK_RETURN);
  Press(VK_RETURN);  // the refusal
  Pump();
  EXPECT_EQ(BoxTexts(), std::vector<String>{"警告|没有增加消费的权限！"});
  EXPECT_EQ(Lines(id), 1);
}

// The held orders listed beside the order follow what the other counters
// do with them: the counter holds an order (F2); another counter takes it,
// then settles it. At the counter's next key the list shows the order with
// the counter that took it, then no longer lists it; the row the list was
// on stays chosen.
TEST_F(ShopChangesCashierTest, TheHeldListFollowsWhatOtherCountersDoWithAHeldOrder) {
  Start();
  TADOQuery* held = Db->asOthOrderInfoGD;
  const String id = HoldOneDish();
  ASSERT_EQ(Field("select OrderState from OrderInfo where OrderID = " + SqlQuoted(id)), "挂单");
  const int listed = Count("OrderInfo", "OrderState = '挂单'");
  ASSERT_EQ(held->RecordCount(), listed);
  ASSERT_TRUE(held->Locate("OrderID", Variant(id), TLocateOptions()));
  auto counterOf = [&] {
    held->Locate("OrderID", Variant(id), TLocateOptions());
    return held->FieldByName("FrontID")->AsString();
  };
  EXPECT_EQ(counterOf(), "01");

  Office->Execute("update OrderInfo set TakenBy = '02' where OrderID = " + SqlQuoted(id));
  Press(VK_SHIFT);
  Pump();
  EXPECT_EQ(held->RecordCount(), listed);
  EXPECT_EQ(counterOf(), "02");

  Office->Execute("update OrderInfo set OrderState = '结账', TakenBy = null where OrderID = " + SqlQuoted(id));
  held->First();
  const String first = held->FieldByName("OrderID")->AsString();
  ASSERT_NE(first, id) << "the fixture holds orders of its own before this one";
  Press(VK_SHIFT);
  Pump();
  EXPECT_EQ(held->RecordCount(), listed - 1);
  EXPECT_EQ(held->FieldByName("OrderID")->AsString(), first);
  EXPECT_FALSE(held->Locate("OrderID", Variant(id), TLocateOptions()));
}
