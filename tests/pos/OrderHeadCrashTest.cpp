// A new order's head and its first line are one unit of work in the three
// windows that open orders (the cashier window, the take-away entry and the
// counter sale): the first dish, typed in a child forked from the test and
// killed with SIGKILL at each point of its writes in turn and at random
// moments, leaves the head, its table link and the line on file, or none of
// them; and a line that cannot be written takes the head back with it and
// tells the cashier why, the first line as any later one.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "CrashTestSupport.h"
#include "IdleScript.h"
#include "PosTestSupport.h"
#include "TestEngine.h"
#include "UBaseForm.h"
#include "UDeviceLibraries.h"
#include "UKCGLMDMainForm.h"
#include "UOtherOrderForm.h"
#include "UOtherOrderKCForm.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

const char* const kOrderTables[] = {"OrderInfo", "OrderTable", "OrderList"};

// One window that opens orders: `Open` shows it with a new order, `Add`
// types a dish into it and adds it (answering the message the add shows
// when told to), `Code` is its dish code box.
struct TOpener {
  const char* Name;
  std::function<TCustomForm*(const TUIf&)> Open;
  std::function<void(TCustomForm*, const String&, bool)> Add;
  std::function<TCustomEdit*(TCustomForm*)> Code;
};

}  // namespace

class OrderHeadCrashTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    StagePrinterLibrary();
    File = Folder + "DataBase/ZTHVKCDB.dat";
    Dish = Scalar("select MenuID from VMenuFindList where TypeID <> 0 order by MenuID").AsString();
  }
  void TearDown() override {
    if (!Db->ADOMainC->Connected()) Db->ADOMainC->Open();
    TDeviceLibraries::Instance().SetLibaryDir("");
    PosTest::TearDown();
  }
  static void TypeDish(TCustomEdit* Code, const String& Dish, bool Answer) {
    Code->SetText("");
    Code->SetFocus();
    Type(Dish);
    Press(VK_RETURN);
    if (Answer) Press(VK_RETURN);
    Pump(10);
  }
  static std::vector<TOpener> Openers() {
    auto show = [](TCustomForm* form) {
      form->Show();
      Pump(10);
      return form;
    };
    return {
        {"收银",
         [](const TUIf&) -> TCustomForm* {
           auto* main = new TKCGLMDMainForm(nullptr);
           TIdleScript login({[] { Press(VK_TAB); }, [] { Type("583160"); }, [] { Press(VK_F5); }});
           login.Attach();
           main->Show();
           Pump();
           login.Detach();
           return main;
         },
         [](TCustomForm* form, const String& dish, bool answer) {
           auto* main = static_cast<TKCGLMDMainForm*>(form);
           main->etOrderNum->SetValue(1);
           TypeDish(main->etMenuID, dish, answer);
         },
         [](TCustomForm* form) -> TCustomEdit* { return static_cast<TKCGLMDMainForm*>(form)->etMenuID; }},
        {"外卖",
         [show](const TUIf& uif) -> TCustomForm* {
           auto* entry = new TOtherOrderKCForm(nullptr);
           entry->SetUIf(uif);
           entry->SetTableName("快餐外卖");
           entry->SetSubTableName("快餐外卖");
           entry->SetOrderTableName("快餐外卖");
           entry->SetEditOrder(false);
           entry->SetDefaultNum(1);
           return show(entry);
         },
         [](TCustomForm* form, const String& dish, bool answer) {
           TypeDish(static_cast<TOtherOrderKCForm*>(form)->etMenuID, dish, answer);
         },
         [](TCustomForm* form) -> TCustomEdit* { return static_cast<TOtherOrderKCForm*>(form)->etMenuID; }},
        {"吧台",
         [show](const TUIf& uif) -> TCustomForm* {
           auto* bar = new TOtherOrderForm(nullptr);
           bar->SetUIf(uif);
           bar->SetTableName("快餐吧台");
           bar->SetSubTableName("快餐吧台");
           bar->SetOrderTableName("快餐吧台");
           bar->SetDefaultNum(1);
           return show(bar);
         },
         [](TCustomForm* form, const String& dish, bool answer) {
           TypeDish(static_cast<TOtherOrderForm*>(form)->etMenuID, dish, answer);
         },
         [](TCustomForm* form) -> TCustomEdit* { return static_cast<TOtherOrderForm*>(form)->etMenuID; }},
    };
  }
  // The rows of the order tables, table by table.
  static std::vector<int> RowsIn(TStore& store) {
    std::vector<int> rows;
    for (const char* t : kOrderTables)
      rows.push_back(store.Query(String("select count(*) from ") + t)->Fields()->Fields(0)->AsInteger());
    return rows;
  }

  // The one message of a refused add: a warning that nothing was stored,
  // with the store's reason; the code stays in its box for another try.
  static void ExpectToldWhy(const TOpener& Opener, TCustomForm* Form, const String& Dish) {
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Caption, "警告");
    EXPECT_EQ(Boxes()[0].Text.rfind(NotBookedText, 0), 0u) << Boxes()[0].Text;
    EXPECT_NE(Boxes()[0].Text.find("disk full"), String::npos) << Boxes()[0].Text;
    EXPECT_EQ(Opener.Code(Form)->Text(), Dish);
  }

  String File, Dish;
};

// Killed anywhere in the add of the first dish: the order's head, its table
// link and its line are all on file, or none of them. Each window is opened
// once; every round adds the dish from there.
TEST_F(OrderHeadCrashTest, AKilledFirstDishLeavesTheHeadWithItsLineOrNothing) {
  if (TestOnServer()) GTEST_SKIP() << "the rounds put the database file's bytes back between kills";
  Db->ADOMainC->Close();
  const String seed = Folder + "seed.dat";
  fs::copy_file(File, seed, fs::copy_options::overwrite_existing);
  for (const TOpener& opener : Openers()) {
    SCOPED_TRACE(opener.Name);
    fs::copy_file(seed, File, fs::copy_options::overwrite_existing);
    TKillRounds kills;
    TCustomForm* form = nullptr;
    ASSERT_TRUE(kills.Ready(
        File,
        [&] {
          Db->ADOMainC->Open();
          form = opener.Open(MakeUIf());
          return Db->ADOMainC;
        },
        [&] { opener.Add(form, Dish, false); }))
        << "the window did not open";
    std::vector<int> before;
    {
      TStore store(File);
      before = RowsIn(store);
    }
    std::vector<int> whole = before;
    for (int& n : whole) ++n;
    int stored = 0, none = 0;
    // Every point once in the even rounds, as many random moments between.
    for (int round = 0; round == 0 || round <= 2 * (kills.Points + 1); ++round) {
      const bool finished = kills.Run(round);
      if (round == 0) {
        ASSERT_GT(kills.Points, 3) << "the head, its table link, the line and the commit";
      }

      TStore store(File);
      ASSERT_EQ(store.Query("PRAGMA integrity_check")->Fields()->Fields(0)->AsString(), "ok") << "round " << round;
      const std::vector<int> after = RowsIn(store);
      if (after == before) {
        ASSERT_FALSE(finished) << "round " << round << ": the dish was added but nothing is on file";
        ++none;
      } else {
        ASSERT_EQ(after, whole) << "round " << round << ": a head, link or line without the others";
        ++stored;
      }
    }
    // The kills fell on both sides of the commit.
    EXPECT_GT(stored, 5);
    EXPECT_GT(none, 5);
  }
}

// A first line the store refuses: the window keeps no head of the order on
// file and tells the cashier why, and once the store takes lines again the
// next add stores the head with its line.
TEST_F(OrderHeadCrashTest, AFailedFirstLineTakesTheHeadBack) {
  for (const TOpener& opener : Openers()) {
    SCOPED_TRACE(opener.Name);
    RefuseWrites("RefuseLines", "insert", "OrderList", "disk full");
    const int heads = Count("OrderInfo"), links = Count("OrderTable");
    std::unique_ptr<TCustomForm> form(opener.Open(MakeUIf()));
    Boxes().clear();
    opener.Add(form.get(), Dish, true);
    ExpectToldWhy(opener, form.get(), Dish);
    EXPECT_EQ(Count("OrderInfo"), heads) << "a head without its line";
    EXPECT_EQ(Count("OrderTable"), links);
    EXPECT_TRUE(fs::exists(Folder + "EventLog/Error.txt")) << "the failure reaches the error log";

    AllowWrites("RefuseLines", "OrderList");
    opener.Add(form.get(), Dish, false);
    EXPECT_EQ(Count("OrderInfo"), heads + 1);
    EXPECT_EQ(Count("OrderTable"), links + 1);
    EXPECT_EQ(Count("OrderList", "OrderID in (select OrderID from OrderInfo)"),
              Count("OrderList"));
    form->Hide();
    form.reset();
    Pump();
    fs::remove(Folder + "EventLog/Error.txt");
  }
}

// A later line the store refuses: the order keeps the lines it had and the
// cashier is told why; once the store takes lines again the dish is added.
TEST_F(OrderHeadCrashTest, AFailedLaterLineSaysWhyAndKeepsTheOrder) {
  for (const TOpener& opener : Openers()) {
    SCOPED_TRACE(opener.Name);
    std::unique_ptr<TCustomForm> form(opener.Open(MakeUIf()));
    opener.Add(form.get(), Dish, false);
    const int heads = Count("OrderInfo"), lines = Count("OrderList");
    ASSERT_GT(lines, 0);
    RefuseWrites("RefuseLines", "insert", "OrderList", "disk full");
    Boxes().clear();
    opener.Add(form.get(), Dish, true);
    ExpectToldWhy(opener, form.get(), Dish);
    EXPECT_EQ(Count("OrderInfo"), heads);
    EXPECT_EQ(Count("OrderList"), lines);

    AllowWrites("RefuseLines", "OrderList");
    opener.Add(form.get(), Dish, false);
    EXPECT_EQ(Count("OrderList"), lines + 1);
    form->Hide();
    form.reset();
    Pump();
    fs::remove(Folder + "EventLog/Error.txt");
  }
}
