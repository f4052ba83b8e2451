// The tests' own database server: the run's server answers on its own
// socket, databases made from the template at the same time are apart, each
// is dropped when the process that made it ends, and a program folder's
// options file is pointed at one.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <sstream>
#include <thread>

#include "TestEngine.h"
#include "WaitLimit.h"
#include "rtl/Gbk.h"
#include "rtl/IniFiles.h"

namespace {

namespace fs = std::filesystem;

String Setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A connection of libpq's own to database `db` of the tests' server.
class TServer {
 public:
  explicit TServer(const String& db) {
    const String host = Setting("QUILLA_TEST_PGHOST");
    const String user = Setting("QUILLA_TEST_PGUSER");
    const char* const keys[] = {"host", "user", "dbname", "connect_timeout", nullptr};
    const char* const values[] = {host.c_str(), user.c_str(), db.c_str(), "5", nullptr};
    conn_ = PQconnectdbParams(keys, values, 0);
  }
  ~TServer() { PQfinish(conn_); }
  TServer(const TServer&) = delete;
  TServer& operator=(const TServer&) = delete;

  bool Connected() const { return PQstatus(conn_) == CONNECTION_OK; }
  String Error() const { return PQerrorMessage(conn_); }

  // The first column of the first row of `sql`'s answer ("" for none), or
  // the server's error message after "error: ".
  String Ask(const String& sql) {
    PGresult* r = PQexec(conn_, sql.c_str());
    String answer;
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
      if (PQntuples(r) > 0) answer = PQgetvalue(r, 0, 0);
    } else if (PQresultStatus(r) != PGRES_COMMAND_OK) {
      answer = "error: " + String(PQerrorMessage(conn_));
    }
    PQclear(r);
    return answer;
  }

 private:
  PGconn* conn_ = nullptr;
};

String Exists(const String& db) {
  TServer server("postgres");
  EXPECT_TRUE(server.Connected()) << server.Error();
  return server.Ask("select count(*) from pg_database where datname = '" + db + "'");
}

TEST(PgServerTest, DatabasesMadeAtOnceFromTheTemplateAreApart) {
  ASSERT_TRUE(TestOnServer());
  std::array<String, 2> names, errors;
  std::latch start(2);
  std::array<std::thread, 2> makers;
  for (int i = 0; i < 2; ++i)
    makers[i] = std::thread([&, i] {
      start.arrive_and_wait();
      try {
        names[i] = TestServerDatabase("Apart Test");
      } catch (const Exception& e) {
        errors[i] = e.Message;
      }
    });
  for (auto& maker : makers) maker.join();
  ASSERT_EQ(errors[0], "");
  ASSERT_EQ(errors[1], "");
  ASSERT_NE(names[0], names[1]);

  for (int i = 0; i < 2; ++i) {
    TServer db(names[i]);
    ASSERT_TRUE(db.Connected()) << db.Error();
    // The run's own server, on its socket alone, never the machine's.
    EXPECT_EQ(db.Ask("show unix_socket_directories"), Setting("QUILLA_TEST_PGHOST"));
    EXPECT_EQ(db.Ask("show listen_addresses"), "");
    EXPECT_EQ(db.Ask("select current_database()"), names[i]);
    EXPECT_EQ(db.Ask("create table mark (v integer)"), "");
    EXPECT_EQ(db.Ask("insert into mark values (" + std::to_string(i + 1) + ")"), "");
  }
  for (int i = 0; i < 2; ++i) {
    TServer db(names[i]);
    ASSERT_TRUE(db.Connected()) << db.Error();
    EXPECT_EQ(db.Ask("select string_agg(v::text, ',') from mark"), std::to_string(i + 1)) << names[i];
  }
}

TEST(PgServerTest, ADatabaseGoesWithTheProcessThatMadeIt) {
  const String kept = TestServerDatabase("kept");
  int answer[2];
  ASSERT_EQ(pipe(answer), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(answer[0]);
    int status = 1;
    try {
      const String made = TestServerDatabase("gone");
      status = write(answer[1], made.data(), made.size()) == static_cast<ssize_t>(made.size()) ? 0 : 1;
    } catch (...) {
    }
    close(answer[1]);
    std::exit(status);  // not _exit: what a program's end runs, runs
  }
  close(answer[1]);
  // The name, then the end of the pipe as the child ends.
  String gone;
  const auto end = std::chrono::steady_clock::now() + kWaitLimit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{answer[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[128];
    const ssize_t n = read(answer[0], buffer, sizeof buffer);
    if (n <= 0) break;
    gone.append(buffer, static_cast<std::size_t>(n));
  }
  close(answer[0]);
  int status = -1;
  while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!WIFEXITED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not make its database";
  ASSERT_NE(gone, "");
  EXPECT_EQ(Exists(gone), "0");
  // The parent's database, listed in the child too, is the parent's to drop.
  EXPECT_EQ(Exists(kept), "1");
}

TEST(PgServerTest, OptionsFileNamesTheServerDatabase) {
  const String host = Setting("QUILLA_TEST_PGHOST");
  const String user = Setting("QUILLA_TEST_PGUSER");
  const fs::path own = fs::path(QUILLA_TEST_TMP) / "own";
  const fs::path staged = fs::path(QUILLA_TEST_TMP) / "staged";
  fs::remove_all(own);
  fs::remove_all(staged);
  fs::create_directories(own / "DataBase");
  const fs::path ownFile = own / "DataBase" / "ZTConF.ini";
  {
    std::ofstream out(ownFile, std::ios::binary);
    out << Utf8ToGbk("[ZTOption]\r\nShopID=123\r\nSIPOrName=127.0.0.1\r\nDBName=ZTHVDB\r\n\r\n[Shop]\r\nName=汉堡店\r\n");
  }
  chmod(ownFile.c_str(), 0644);
  WriteServerOptions(own.string() + "/", "t_options");

  std::ifstream in(ownFile, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // GBK kept: the Chinese value is there in its GBK bytes.
  EXPECT_NE(bytes.str().find(Utf8ToGbk("Name=汉堡店\r\n")), std::string::npos);
  const String text = GbkToUtf8(bytes.str());
  const std::initializer_list<String> lines = {"ShopID=123",       "DBEngine=PostgreSQL", "SIPOrName=" + host,
                                               "DBName=t_options", "DBUserName=" + user,  "DBUserPWD="};
  for (const String& line : lines)
    EXPECT_NE(text.find("\r\n" + line + "\r\n"), String::npos) << line << " in\n" << text;
  EXPECT_EQ(text.find("127.0.0.1"), String::npos);
  EXPECT_EQ(text.find("ZTHVDB"), String::npos);
  std::size_t bareBreaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) bareBreaks += text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
  EXPECT_EQ(bareBreaks, 0u);
  struct stat st {};
  ASSERT_EQ(stat(ownFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A folder without an options file gets the staged one, pointed at the server.
  WriteServerOptions(staged.string() + "/", "t_staged");
  TMemIniFile stage(CORE_STAGE_DIR "/DataBase/ZTConF.ini");
  TMemIniFile written((staged / "DataBase" / "ZTConF.ini").string());
  EXPECT_EQ(written.ReadString("ZTOption", "ShopID", "?"), stage.ReadString("ZTOption", "ShopID", "-"));
  EXPECT_EQ(written.ReadString("ZTV", "ZTHVV", "?"), stage.ReadString("ZTV", "ZTHVV", "-"));
  EXPECT_EQ(written.ReadString("ZTOption", "DBEngine", ""), "PostgreSQL");
  EXPECT_EQ(written.ReadString("ZTOption", "DBName", ""), "t_staged");
}

}  // namespace
