#include "UDatabaseServer.h"
#include "UMoveToServer.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "UDinDB.h"
#include "UPublicFunc.h"
#include "UShopServer.h"
#include "db/ADODB.h"
#include "db/JetPg.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "shell/ShellApi.h"

extern char** environ;

bool UsesServer(const THVOption& Option) { return SameText(Trim(Option.DBEngine), "PostgreSQL"); }

String ServerConnectionString(const THVOption& Option) {
  return "Provider=PostgreSQL;Data Source=" + ConnectionStringValue(Option.SIPOrName) +
         ";Initial Catalog=" + ConnectionStringValue(Option.DBName) +
         ";User ID=" + ConnectionStringValue(Option.DBUserName) +
         ";Password=" + ConnectionStringValue(Option.DBUserPWD);
}

String ServerOptionsProblem(const THVOption& Option, const String& File) {
  const std::pair<const char*, const String*> keys[] = {
      {"SIPOrName", &Option.SIPOrName}, {"DBName", &Option.DBName}, {"DBUserName", &Option.DBUserName}};
  for (const auto& [key, value] : keys)
    if (Trim(*value).empty())
      return "选项文件选择了数据库服务器（DBEngine=PostgreSQL），但 [ZTOption] 的 " + String(key) + " 是空的：\n" + File +
             "\n请在其中填写数据库服务器（SIPOrName：服务器地址、地址:端口或套接字文件夹）、数据库名（DBName）和用户名（DBUserName）。";
  return String();
}

String OptionsFileRefusal(const String& File, const THVOption& Option) {
  if (Option.DBUserPWD.empty()) return String();
  struct stat st {};
  if (::stat(File.c_str(), &st) != 0) return String();
  if (st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) return String();
  String whose;
  if (st.st_uid != ::geteuid()) {
    const passwd* pw = ::getpwuid(st.st_uid);
    whose = "它属于另一个用户（" + (pw ? String(pw->pw_name) : IntToStr(static_cast<int>(st.st_uid))) + "）。\n";
  } else {
    whose = "其他用户可以读取它。\n";
  }
  return "选项文件中保存着数据库服务器的密码（DBUserPWD），只能由运行本软件的用户读写：\n" + File + "\n" + whose +
         "请用本软件的用户执行命令 chmod 600 \"" + File + "\"，再启动Quilla管理软件。";
}

namespace {

// The server as the messages name it.
String ServerText(const THVOption& Option) {
  return Option.SIPOrName + "（数据库 " + Option.DBName + "，用户 " + Option.DBUserName + "）";
}

}  // namespace

String ServerStartProblem(const THVOption& Option, const String& File, int LimitMs) {
  if (const String missing = ServerOptionsProblem(Option, File); !missing.empty()) return missing;
  const String problem = ServerConnectionProblem(Option, LimitMs);
  if (problem.empty()) return String();
  return problem + "\n\n请检查数据库服务器是否已启动、网络是否连通，以及选项文件 " + File +
         " 中 [ZTOption] 的 SIPOrName、DBName、DBUserName 和 DBUserPWD。";
}

String ServerConnectionProblem(const THVOption& Option, int LimitMs) {
  // The check runs on a thread of its own, so that the start tells a server
  // that does not answer within the limit whatever the connection waits for;
  // a check given up goes on alone and ends with the program.
  struct TCheck {
    std::mutex Lock;
    std::condition_variable Finished;
    bool Done = false;
    String Problem;
  };
  auto check = std::make_shared<TCheck>();
  const String connection = ServerConnectionString(Option);
  const String server = Option.SIPOrName, database = Option.DBName;
  std::thread([check, connection, server, database] {
    String problem;
    try {
      TADOConnection conn(nullptr);
      conn.SetConnectionString(connection);
      conn.LoginPrompt = false;
      conn.Open();
      // The settings row is what the program reads first of all.
      try {
        OpenQuery(&conn, "select count(*) from SysConfigure");
      } catch (const Exception& e) {
        problem = "数据库服务器 " + server + " 的数据库 " + database + " 中没有Quilla的数据表（" + e.Message + "）";
      }
    } catch (const Exception& e) {
      problem = e.Message;
    } catch (const std::exception& e) {
      problem = e.what();
    }
    std::lock_guard l(check->Lock);
    check->Problem = problem;
    check->Done = true;
    check->Finished.notify_all();
  }).detach();
  std::unique_lock l(check->Lock);
  const bool done = check->Finished.wait_for(l, std::chrono::milliseconds(LimitMs), [&] { return check->Done; });
  if (!done)
    return "无法连接数据库服务器 " + ServerText(Option) + "：\n服务器在 " + IntToStr((LimitMs + 999) / 1000) +
           " 秒内没有应答。";
  if (check->Problem.empty()) return String();
  return "无法使用数据库服务器 " + ServerText(Option) + "：\n" + check->Problem;
}

bool IsServerConnection(const TADOConnection* Connection) {
  return Connection && SameText(Trim(Connection->ConnectionParam("Provider")), "PostgreSQL");
}

TServerAddress ServerHostOf(const String& DataSource) {
  TServerAddress address;
  const String source = Trim(DataSource);
  auto digits = [](const String& s) { return !s.empty() && s.find_first_not_of("0123456789") == String::npos; };
  if (!source.empty() && source.front() == '[') {
    const std::size_t close = source.find(']');
    if (close != String::npos) {
      address.Host = source.substr(1, close - 1);
      const String rest = source.substr(close + 1);
      if (rest.size() > 1 && rest.front() == ':' && digits(rest.substr(1))) address.Port = rest.substr(1);
      return address;
    }
  }
  const std::size_t colon = source.find(':');
  // One colon in a host name: host:port. A socket folder and an IPv6
  // address without brackets are taken whole.
  if (!source.empty() && source.front() != '/' && colon != String::npos && source.find(':', colon + 1) == String::npos &&
      digits(source.substr(colon + 1))) {
    address.Host = source.substr(0, colon);
    address.Port = source.substr(colon + 1);
    return address;
  }
  address.Host = source;
  return address;
}

TServerAddress ServerAddressOf(const THVOption& Option) {
  TServerAddress address = ServerHostOf(Option.SIPOrName);
  address.Database = Option.DBName;
  address.User = Option.DBUserName;
  address.Password = Option.DBUserPWD;
  return address;
}

TServerAddress ServerAddressOf(const TADOConnection* Connection) {
  TServerAddress address = ServerHostOf(Connection->ConnectionParam("Data Source"));
  address.Database = Connection->ConnectionParam("Initial Catalog");
  address.User = Connection->ConnectionParam("User ID");
  address.Password = Connection->ConnectionParam("Password");
  return address;
}

namespace {

// The client programs' connection options for Address: each a whole
// argument, the database as a connection text with its name quoted (a name
// holding '=' or blanks is still only a name).
std::vector<String> ConnectionArguments(const TServerAddress& Address) {
  std::vector<String> args = {"--no-password", "--host=" + Address.Host};
  if (!Address.Port.empty()) args.push_back("--port=" + Address.Port);
  args.push_back("--username=" + Address.User);
  String name;
  for (const char c : Address.Database) {
    if (c == '\'' || c == '\\') name += '\\';
    name += c;
  }
  args.push_back("--dbname=dbname='" + name + "'");
  return args;
}

}  // namespace

std::vector<String> DumpCommand(const TServerAddress& Address, const String& File) {
  std::vector<String> command = {"pg_dump", "--format=custom", "--lock-wait-timeout=10000", "--file=" + File};
  for (const String& arg : ConnectionArguments(Address)) command.push_back(arg);
  return command;
}

std::vector<String> ListCommand(const String& File) { return {"pg_restore", "--list", "--", File}; }

std::vector<String> RestoreCommand(const TServerAddress& Address, const String& File) {
  // Every object of the dump replaced by its own in one transaction, owned
  // by the user restoring (the dump may come from a server where another
  // user owned them).
  std::vector<String> command = {"pg_restore",  "--clean",    "--if-exists",   "--single-transaction",
                                 "--exit-on-error", "--no-owner", "--no-privileges"};
  for (const String& arg : ConnectionArguments(Address)) command.push_back(arg);
  command.push_back("--");
  command.push_back(File);
  return command;
}

std::vector<String> ClientEnvironment(const TServerAddress& Address) {
  std::vector<String> env;
  for (char** e = environ; e && *e; ++e)
    if (String(*e).compare(0, 2, "PG") != 0) env.push_back(*e);
  if (!Address.Password.empty()) env.push_back("PGPASSWORD=" + Address.Password);
  env.push_back("PGCONNECT_TIMEOUT=5");
  // A table another counter holds is waited for ten seconds, not for ever.
  env.push_back("PGOPTIONS=-c lock_timeout=10000");
  return env;
}

String TClientRun::Failure() const {
  if (Succeeded()) return String();
  if (!Started) return Output;
  if (Stopped) return "程序关闭，没有完成";
  const String said = Trim(Output.size() > 2000 ? Output.substr(0, 2000) : Output);
  if (TimedOut) return "超过时间限制没有完成，已停止" + (said.empty() ? String() : "：\n" + said);
  return "出错（状态 " + IntToStr(ExitCode) + "）" + (said.empty() ? String() : "：\n" + said);
}

TClientRun RunClient(const std::vector<String>& Command, const std::vector<String>& Environment, int LimitMs,
                     const std::atomic<bool>* Stop) {
  TClientRun run;
  int out[2];
  if (Command.empty() || ::pipe2(out, O_CLOEXEC) != 0) {
    run.Output = "无法启动程序：" + ErrnoText(errno);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A group of its own, so that the time limit ends whatever it started;
  // the signals as a new program has them.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (const int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  std::vector<char*> argv, envp;
  for (const String& a : Command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const String& e : Environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    run.Output = "无法启动程序 " + Command.front() + "：" + ErrnoText(rc);
    return run;
  }
  run.Started = true;
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LimitMs);
  bool exited = false, open = true;
  int status = 0;
  auto drain = [&] {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        // What it says is kept up to a limit (a list of a large dump).
        if (run.Output.size() < (8u << 20)) run.Output.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n == 0) open = false;
      if (n < 0 && errno == EINTR) continue;
      return;
    }
  };
  auto end = [&](bool& Flag) {
    Flag = true;
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  };
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{out[0], POLLIN, 0};
    if (open) ::poll(&p, 1, static_cast<int>(std::clamp<long long>(left.count(), 0, 50)));
    else ::poll(nullptr, 0, static_cast<int>(std::clamp<long long>(left.count(), 0, 20)));
    drain();
    const pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid || (w < 0 && errno == ECHILD)) {
      exited = true;
      drain();
      // What it started and left behind goes with it.
      ::kill(-pid, SIGKILL);
      break;
    }
    if (Stop && Stop->load()) {
      end(run.Stopped);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      end(run.TimedOut);
      break;
    }
  }
  ::close(out[0]);
  if (exited) run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return run;
}

std::vector<String> ProgramTableNames() {
  std::vector<String> names;
  for (const TProgramTable& table : ProgramTables()) names.push_back(table.Name);
  return names;
}

String CheckServerDump(const String& File, const std::vector<String>& Tables) {
  if (!FileExists(File)) return "文件不存在：" + File;
  // A pipe or a device would hold the reading until something writes to it.
  struct stat st {};
  if (::stat(File.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "不是普通文件（管道或设备等）：" + File;
  const TClientRun run = RunClient(ListCommand(File), ClientEnvironment(TServerAddress()), kServerListLimitMs);
  if (!run.Succeeded()) return "不是有效的数据库服务器备份文件：" + run.Failure();
  // Its table of contents: "<id>; <oid> <oid> TABLE <schema> <name> <owner>".
  std::vector<std::pair<String, String>> objects;
  std::istringstream lines(run.Output);
  for (String line; std::getline(lines, line);) {
    if (line.empty() || line.front() == ';') continue;
    std::istringstream words(line);
    String id, catalog, oid, kind, schema, name;
    if (!(words >> id >> catalog >> oid >> kind >> schema >> name)) continue;
    if ((kind == "TABLE" || kind == "VIEW") && schema != "DATA") objects.emplace_back(kind, name);
  }
  for (const String& table : Tables)
    if (std::none_of(objects.begin(), objects.end(), [&](const auto& o) { return SameText(o.second, table); }))
      return "不是本系统的数据库备份（缺少数据表 " + table + "）";
  return String();
}

String DumpServerDatabase(const TServerAddress& Address, const String& Target, const String& Kind,
                          const std::atomic<bool>* Stop, const std::vector<String>& Tables) {
  const String temp = CopyName(Target, Kind);
  // Made new for this dump, the account's alone; never a file or a link
  // that lay at its name.
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return "无法创建 " + temp + "：" + ErrnoText(errno);
  ::close(fd);
  auto fail = [&](const String& Why) {
    ::unlink(temp.c_str());
    return Why;
  };
  const TClientRun run = RunClient(DumpCommand(Address, temp), ClientEnvironment(Address), kServerDumpLimitMs, Stop);
  if (run.Stopped) return fail("程序关闭，备份未完成");
  if (!run.Succeeded()) return fail("数据库服务器备份失败：" + run.Failure());
  const int sync = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  const bool synced = sync >= 0 && ::fsync(sync) == 0;
  const int code = errno;
  if (sync >= 0) ::close(sync);
  if (!synced) return fail("无法写入磁盘 " + temp + "：" + ErrnoText(code));
  if (const String refusal = CheckServerDump(temp, Tables); !refusal.empty())
    return fail("备份的文件无效：" + refusal);
  if (Stop && Stop->load()) return fail("程序关闭，备份未完成");
  if (::rename(temp.c_str(), Target.c_str()) != 0) return fail("无法替换 " + Target + "：" + ErrnoText(errno));
  try {
    SyncFolder(ExtractFilePath(Target).empty() ? String("./") : ExtractFilePath(Target));
  } catch (const Exception&) {
    // The rename is made; the disk has it when the folder is next written.
  }
  return String();
}

String RestoreServerDump(const TServerAddress& Address, const String& File) {
  const TClientRun run = RunClient(RestoreCommand(Address, File), ClientEnvironment(Address), kServerDumpLimitMs);
  return run.Succeeded() ? String() : "数据库服务器恢复失败：" + run.Failure();
}

TTemporaryCopy::TTemporaryCopy(const String& Source, const String& Target, const String& Kind)
    : File(CopyName(Target, Kind)) {
  try {
    SafeCopyFile(Source, File);
  } catch (const Exception& e) {
    Failure = e.Message;
  }
}

TTemporaryCopy::~TTemporaryCopy() { ::unlink(File.c_str()); }

String BackupServerDatabase(TADOConnection* Connection, const String& Target) {
  MakeBackupFolder(Target);
  return DumpServerDatabase(ServerAddressOf(Connection), Target, ".tmp-", nullptr, ProgramTableNames());
}

TDatabaseReplacement RestoreServerDatabase(TADOConnection* Connection, const String& Backup, const String& Target,
                                           String& KeptAs, const std::vector<String>& Tables) {
  TDatabaseReplacement result;
  KeptAs.clear();
  // Never under counters that are selling on it.
  result.Failure = ReplacementRefusal(Connection);
  if (!result.Failure.empty()) return result;
  const TServerAddress address = ServerAddressOf(Connection);
  // What is restored is a copy checked here: the chosen file may change
  // meanwhile (replaced, still being written).
  const TTemporaryCopy made(Backup, Target, ".restore.tmp-");
  if (!made.Failure.empty()) {
    result.Failure = made.Failure;
    return result;
  }
  const String& copy = made.File;
  // The initial database is a database file: its rows replace the
  // server's, after the same keeping.
  const bool initial = IsInitialDatabaseName(ExtractFileName(Backup)) && CheckDatabaseFile(copy).empty();
  if (!initial) {
    result.Refusal = CheckServerDump(copy, Tables);
    if (!result.Refusal.empty()) return result;
  }
  // The database as it stands is kept first, under the name a restore of
  // the file keeps it: a restore of that dump undoes this one. Whatever it
  // holds is kept, also a database missing tables.
  const TDateTime now = Now();
  String kept;
  for (int n = 0; n < 100 && (kept.empty() || FileExists(kept)); ++n) kept = KeptBeforeRestoreName(Target, now, n);
  if (const String failure = DumpServerDatabase(address, kept, ".tmp-", nullptr, {}); !failure.empty()) {
    result.Failure = "无法保留原数据库：" + failure;
    return result;
  }
  // The connection (and every dataset on it) is closed while the objects
  // are replaced, and opened again on the restored ones.
  if (initial) {
    const TDatabaseReplacement copied = CopyServerRows(Connection, copy);
    if (!copied.Refusal.empty() || !copied.Failure.empty()) {
      // One transaction: the database is as it was.
      ::unlink(kept.c_str());
      return copied;
    }
    KeptAs = kept;
    RemoveOldKeptDatabases(ExtractFilePath(Target), ChangeFileExt(ExtractFileName(Target), ""));
    return result;
  }
  String restored, reopened;
  {
    TConnectionPause pause(Connection);
    restored = RestoreServerDump(address, copy);
    reopened = pause.Resume();
  }
  const String reopenText = reopened.empty() ? String() : "\n数据库无法重新连接：" + reopened;
  if (!restored.empty()) {
    // The restore is one transaction: the database is as it was, and the
    // dump just made of it is not needed.
    ::unlink(kept.c_str());
    result.Failure = restored + reopenText;
    return result;
  }
  KeptAs = kept;
  if (!reopened.empty()) {
    result.Failure = reopenText.substr(1);
    result.Changed = true;
  }
  RemoveOldKeptDatabases(ExtractFilePath(Target), ChangeFileExt(ExtractFileName(Target), ""));
  return result;
}

void WriteServerSchema(TADOConnection* Connection, const String& SchemaText) {
  // The text type that compares without regard to case; a database's owner
  // may add it.
  Connection->ExecuteNative("CREATE EXTENSION IF NOT EXISTS citext");
  Connection->ExecuteNative(PgJetFunctionsSql());
  Connection->ExecuteNative(JetDdlToPostgres(SchemaText));
  Connection->ExecuteNative(ShopStateSql());
}
