// A counter of a shop installed by the wizard, on the tests' own server: the
// server's fields typed on the install-type page, the connection tried
// before the wizard goes on, and the options file the counter starts with.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "InstallData.h"
#include "InstallerTestSupport.h"
#include "TestEngine.h"
#include "UDatabaseServer.h"
#include "UPublicFunc.h"
#include "classes/Resources.h"
#include "win/Simulate.h"

namespace fs = std::filesystem;

namespace {

String Env(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? String(v) : String();
}

// What the technician types into the server's fields.
struct TTyped {
  String Server, DBName, User, Password, Number;
};

class ShopCounterTest : public InstallerTest {
 protected:
  void SetUp() override {
    InstallerTest::SetUp();
    if (!TestOnServer()) GTEST_SKIP() << "needs the tests' own database server";
    Host = Env("QUILLA_TEST_PGHOST");
    User = Env("QUILLA_TEST_PGUSER");
  }

  // Clicks the edit (empty in a new wizard) and types Text into it.
  void TypeInto(TEdit* Edit, const String& Text) {
    Click(Edit);
    if (!Text.empty()) SimulateText(Text);
    Pump();
    ASSERT_EQ(Edit->Text(), Text);
  }

  // On the install-type page: a counter of a shop chosen, the fields typed.
  void TypeShopCounter(const TTyped& Typed) {
    Click(Wizard->rbShopCounter);
    ASSERT_TRUE(Wizard->rbShopCounter->Checked());
    TypeInto(Wizard->etServer, Typed.Server);
    TypeInto(Wizard->etDBName, Typed.DBName);
    TypeInto(Wizard->etDBUser, Typed.User);
    TypeInto(Wizard->etDBPassword, Typed.Password);
    TypeInto(Wizard->etFrontID, Typed.Number);
  }

  // Next pressed, and the box that comes up answered with Enter.
  void NextAnsweringTheBox() {
    Boxes().clear();
    SimulateKey('N', SIM_ALT);
    SimulateKey(VK_RETURN);
    Pump(10);
  }

  String Host, User;
};

TEST_F(ShopCounterTest, TheWizardGoesOnOnlyWithAServerThatTakesTheCounter) {
  const String shop = TestServerDatabase("shop");
  // A database of the server without the program's tables, and a socket
  // folder where no server listens.
  const String bare = TestServerDatabase("bare");
  {
    TADOConnection c(nullptr);
    c.SetConnectionString(TestConnectionString(bare));
    c.LoginPrompt = false;
    c.Open();
    c.ExecuteNative("drop table SysConfigure cascade");
  }
  const String nowhere = Scratch + "no-server";
  fs::create_directories(std::string(nowhere));
  struct TCase {
    const char* Name;
    TTyped Typed;
    std::vector<String> Told;  // every piece the box says
  };
  const std::vector<TCase> cases = {
      {"no server", {"", shop, User, "", "02"}, {"请输入服务器的名称！"}},
      {"no database", {Host, "", User, "", "02"}, {"请输入数据库名称！"}},
      {"no user", {Host, shop, "", "", "02"}, {"请输入用户ID！"}},
      {"no number", {Host, shop, User, "", ""}, {MsgBadFrontID}},
      {"number 0", {Host, shop, User, "", "0"}, {MsgBadFrontID}},
      {"number of letters", {Host, shop, User, "", "a1"}, {MsgBadFrontID}},
      {"a blank ending the password", {Host, shop, User, "pw ", "02"}, {"密码中有选项文件不能保存的字符"}},
      {"a database the server lacks",
       {Host, "quilla_absent_db", User, "", "02"},
       {"无法使用数据库服务器 " + Host + "（数据库 quilla_absent_db，用户 " + User + "）", "quilla_absent_db",
        "请检查数据库服务器是否已启动"}},
      {"a database without the tables",
       {Host, bare, User, "", "02"},
       {"数据库服务器 " + Host + " 的数据库 " + bare + " 中没有Quilla的数据表"}},
      {"no server listening",
       {nowhere, shop, User, "", "02"},
       {"无法使用数据库服务器 " + nowhere + "（数据库 " + shop + "，用户 " + User + "）"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    OpenTypePage();
    TypeShopCounter(c.Typed);
    NextAnsweringTheBox();
    EXPECT_EQ(Wizard->PageIndex(), 3);
    ASSERT_EQ(Boxes().size(), 1u);
    for (const String& piece : c.Told) EXPECT_NE(Boxes()[0].find(piece), String::npos) << Boxes()[0];
    EndWizard();
  }
  EXPECT_FALSE(fs::exists(std::string(Home + "Zelto软件"))) << "nothing is installed before the server takes it";
}

TEST_F(ShopCounterTest, AnInstalledCounterStartsOnTheShopsServerWithItsNumber) {
  const String shop = TestServerDatabase("shop");
  // A password with the characters a connection string and an options
  // file treat apart (the tests' server takes any).
  const TTyped typed{Host, shop, User, "pw=1;2 x", "3"};
  OpenTypePage();
  TypeShopCounter(typed);
  SavePng("page3-shop-counter");
  Boxes().clear();
  Next();
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
  ASSERT_EQ(Wizard->PageIndex(), 4);
  Next();
  ASSERT_TRUE(PumpUntil([&] { return Wizard->Done(); }, 120));
  Pump();
  ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  const String product = Product(Home);
  const String file = product + "DataBase/ZTConF.ini";
  EXPECT_NE(Wizard->mInstallReport->Lines()->Text().find("本机是门店服务器" + Host + "上的03号收银机"), String::npos)
      << Wizard->mInstallReport->Lines()->Text();
  Finish();

  // The file is this account's alone, and holds what was typed; the keys
  // it carried besides stay.
  struct stat st{};
  ASSERT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, geteuid());
  THVOption option;
  ReadHVOption(product, option);
  EXPECT_EQ(option.DBEngine, "PostgreSQL");
  EXPECT_EQ(option.SIPOrName, Host);
  EXPECT_EQ(option.DBName, shop);
  EXPECT_EQ(option.DBUserName, User);
  EXPECT_EQ(option.DBUserPWD, "pw=1;2 x");
  EXPECT_EQ(option.FrontID, "03");
  EXPECT_EQ(option.ShopID, "999");
  EXPECT_EQ(option.LanguageID, "CN");
  // The counter's start takes the file and the server it names.
  EXPECT_EQ(OptionsFileRefusal(file, option), "");
  EXPECT_EQ(ServerStartProblem(option, file), "");
}

TEST_F(ShopCounterTest, OneCounterChosenAgainKeepsTheOptionsFileAsCarried) {
  OpenTypePage();
  TypeShopCounter({Host, TestServerDatabase("shop"), User, "", "04"});
  Click(Wizard->rbOneCounter);
  EXPECT_FALSE(Wizard->etServer->Enabled());
  Next();
  ASSERT_EQ(Wizard->PageIndex(), 4);
  Next();
  ASSERT_TRUE(PumpUntil([&] { return Wizard->Done(); }, 120));
  Pump();
  ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  Finish();
  HRSRC res = FindResource(HInstance, "A129", PayloadResType);
  ASSERT_NE(res, nullptr);
  const std::string carried(static_cast<const char*>(LockResource(LoadResource(HInstance, res))),
                            SizeofResource(HInstance, res));
  EXPECT_EQ(ReadFile(Product(Home) + "DataBase/ZTConF.ini"), carried);
}

}  // namespace
