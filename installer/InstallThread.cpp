#include "InstallThread.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "InstallData.h"
#include "InstallSystem.h"
#include "classes/Resources.h"
#include "db/SqliteEngine.h"
#include "rtl/Gbk.h"
#include "rtl/IniFiles.h"
#include "shell/ShellApi.h"
#include "win/WinUser.h"

void TInstallControl::Pause() {
  std::lock_guard<std::mutex> lock(FLock);
  FPaused = true;
}

void TInstallControl::Resume() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FPaused = false;
  }
  FChanged.notify_all();
}

void TInstallControl::Cancel() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FCancelled = true;
  }
  FChanged.notify_all();
}

bool TInstallControl::Cancelled() {
  std::lock_guard<std::mutex> lock(FLock);
  return FCancelled;
}

bool TInstallControl::Proceed() {
  std::unique_lock<std::mutex> lock(FLock);
  FChanged.wait(lock, [this] { return !FPaused || FCancelled; });
  return !FCancelled;
}

int WriteFileAtomicallyAt(int Folder, const String& Name, const void* Data, std::size_t Size, unsigned Mode,
                          TInstallControl* Control) {
  const String temp = "." + Name + ".part";
  // The temporary file is made new: a link or a file that somebody left
  // under its name is removed (never written through or taken over), and
  // only the file made here is given its permissions.
  int fd = -1;
  for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
    fd = openat(Folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode & 0700);
    if (fd < 0 && (errno != EEXIST || (unlinkat(Folder, temp.c_str(), 0) != 0 && errno != ENOENT))) return errno;
  }
  if (fd < 0) return EEXIST;
  int err = 0;
  // Pieces of a few megabytes: a cancel is seen soon, and each write is large.
  constexpr std::size_t Piece = 4u << 20;
  const char* p = static_cast<const char*>(Data);
  for (std::size_t done = 0; done < Size && !err;) {
    if (Control && !Control->Proceed()) {
      err = ECANCELED;
      break;
    }
    const std::size_t n = std::min(Piece, Size - done);
    ssize_t w = write(fd, p + done, n);
    if (w < 0) {
      if (errno != EINTR) err = errno;
    } else {
      done += static_cast<std::size_t>(w);
    }
  }
  if (!err && fchmod(fd, Mode) != 0) err = errno;
  if (!err && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && !err) err = errno;
  if (!err && renameat(Folder, temp.c_str(), Folder, Name.c_str()) != 0) err = errno;
  if (err) {
    unlinkat(Folder, temp.c_str(), 0);
    return err;
  }
  // The rename itself must reach the disk too.
  fsync(Folder);
  return 0;
}

int WriteFileAtomically(const String& Path, const void* Data, std::size_t Size, unsigned Mode,
                        TInstallControl* Control) {
  const size_t slash = Path.rfind('/');
  const String folder = slash == String::npos ? String(".") : Path.substr(0, slash + 1);
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return errno;
  const int err = WriteFileAtomicallyAt(dir, Path.substr(slash + 1), Data, Size, Mode, Control);
  close(dir);
  return err;
}

QUILLA_IMPLEMENT_CLASS(InstallThread)

InstallThread::InstallThread(HWND Wnd, WORD Content, const String& Root, const String& WindowsFolder)
    : TThread(true) {
  SetContent(Content, Root, WindowsFolder);
  SetFormHandle(Wnd);
  FreeOnTerminate = true;
}

void InstallThread::SetContent(WORD Content, const String& Root, const String& WindowsFolder) {
  FContent = Content;
  FRoot = Root;
  FWindowsFolder = WindowsFolder;
}

void InstallThread::Send(UINT Msg, const String& Text) {
  SendMessage(FWnd, Msg, 0, Text.empty() ? 0 : reinterpret_cast<LPARAM>(Text.c_str()));
}

void InstallThread::Execute() { DoInstall(); }

void InstallThread::DoInstall() {
  if (FContent & 8) CopyPayload();
}

namespace {

// Programs and libraries must stay executable once written; what lies in
// the data folders (the database, its backups, the logs) and the device
// settings are the account's alone.
unsigned FileMode(const String& Dir, const String& Name) {
  for (const String& data : DataFolders())
    if (Dir == ProductFolder + data) return 0600;
  for (const String& file : AccountFiles())
    if (Dir + Name == ProductFolder + file) return 0600;
  return Name == ProgramFileName || AnsiEndsText(".so", Name) ? 0755 : 0644;
}

bool Exists(const String& Path) {
  struct stat st{};
  return lstat(Path.c_str(), &st) == 0;
}

bool Exists(int Folder, const String& Name) {
  struct stat st{};
  return fstatat(Folder, Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// What lies at Name in Folder is a FIFO, a socket or a device: nothing a
// file of the installation is kept as (the program would hang on it, or
// refuse it), and so replaced.
bool HoldsNoFile(int Folder, const String& Name) {
  struct stat st{};
  return fstatat(Folder, Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
}

// The names of the tables and views of the open database Db, lower case;
// false when they cannot be read.
bool TableNames(sqlite3* Db, std::vector<String>& Names) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(Db, "select lower(name) from sqlite_master where type in ('table', 'view')", -1, &st,
                         nullptr) != SQLITE_OK)
    return false;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    Names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

// Why the database Name in Folder that a reinstall keeps would not start
// the program, as the program's start judges it: the engine finds it no
// database or damaged ("PRAGMA quick_check"), or a table or view of the
// installation's own database (Fresh, Size bytes) is missing, when it is
// the database of another program. Empty when it passes, and when it
// cannot be judged here (a journal a power cut left, which the program's
// start rolls back first).
String KeptDatabaseFault(int Folder, const String& Name, const void* Fresh, std::size_t Size) {
  std::vector<String> wanted, present;
  sqlite3* fresh = nullptr;
  if (sqlite3_open_v2(":memory:", &fresh, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(Size));
    if (copy) {
      std::memcpy(copy, Fresh, Size);
      if (sqlite3_deserialize(fresh, "main", copy, static_cast<sqlite3_int64>(Size), static_cast<sqlite3_int64>(Size),
                              SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) == SQLITE_OK)
        TableNames(fresh, wanted);
    }
  }
  sqlite3_close(fresh);
  // Read through the folder opened, and only a file itself, never what a
  // link put at the name leads to.
  struct stat st{};
  if (fstatat(Folder, Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return String();
  const String path = "/proc/self/fd/" + IntToStr(Folder) + "/" + Name;
  sqlite3* db = nullptr;
  String problem;
  auto judged = [&](int Code) {
    switch (Code & 0xFF) {
      case SQLITE_NOTADB: return String("文件不是数据库");
      case SQLITE_CORRUPT: return String("数据库文件已损坏");
      default: return String();
    }
  };
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
      problem = judged(sqlite3_errcode(db));
    } else {
      const int rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        if (!text || String(reinterpret_cast<const char*>(text)) != "ok") problem = "数据库文件已损坏";
      } else {
        problem = judged(sqlite3_errcode(db));
      }
      sqlite3_finalize(st);
      if (problem.empty() && TableNames(db, present))
        for (const String& table : wanted)
          if (std::find(present.begin(), present.end(), table) == present.end()) {
            problem = "不是本系统的数据库文件（缺少数据表 " + table + "）";
            break;
          }
    }
  }
  sqlite3_close(db);
  return problem;
}

// The first file beside the kept database Name in Folder (named below
// Target, the database's own name) that the program's start would refuse,
// as no plain file lies there: what the engine opens beside the database
// (its journal, its log) and the installation's lock. Empty when there is
// none. Only looked at: the engine would wait on a FIFO there for ever.
String NotPlainFileBeside(int Folder, const String& Name, const String& Target) {
  if (const String engine = NotPlainEngineFile("/proc/self/fd/" + IntToStr(Folder) + "/" + Name); !engine.empty())
    return engine;
  struct stat st{};
  if (fstatat(Folder, "Quilla.lock", &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
    return ExtractFilePath(Target) + "Quilla.lock";
  return String();
}

}  // namespace

void InstallThread::CopyPayload() {
  const auto& files = PayloadFiles();
  Send(WM_COPY_RESET);
  Send(WM_COPY_MAX, IntToStr(static_cast<int>(files.size())));
  Send(WM_INSTALL_REPORT, "准备安装Quilla管理软件" + SoftVersionText);
  for (const TInstallFile& f : files) {
    if (!Control->Proceed()) {
      FCancelled = true;
      return;
    }
    HRSRC res = FindResource(HInstance, f.ResName.c_str(), f.ResType.c_str());
    if (!res) {
      // A build without this file: nothing after it can be trusted.
      ++FFailures;
      Send(WM_INSTALL_REPORT, "缺少安装文件：" + f.ResName);
      return;
    }
    const String target = (f.BaseFlag == "1" ? FWindowsFolder : FRoot) + f.Dir + f.FileName;
    // The database, last, only after every other file: a program that
    // finds it finds the whole installation, and one that does not says
    // the install is incomplete and to run it again.
    if (&f == &files.back() && FFailures > 0 && !Exists(FRoot + f.Dir + f.FileName)) {
      Send(WM_INSTALL_REPORT, "未复制数据库（前面有文件复制失败）：" + target);
      break;
    }
    Send(WM_INSTALL_INFO, "正在复制：" + target);
    Send(WM_COPY_STEP);
    // The folder is opened without following a link another account put
    // in place of it, and the file written in it by its name there.
    const int folder = OpenInstallFolder(f.BaseFlag == "1" ? FWindowsFolder : FRoot, f.Dir, false);
    if (folder < 0) {
      ++FFailures;
      Send(WM_INSTALL_REPORT, "有程序正在使用当前程序复制失败：" + f.Dir + f.FileName + "（" + ErrnoText(errno) + "）");
      continue;
    }
    const bool noFile = HoldsNoFile(folder, f.FileName);
    if (f.KeepExisting && !noFile && Exists(folder, f.FileName)) {
      // A kept working database that the program would refuse is named on
      // the end page: a reinstall does not mend it, a backup does.
      if (f.FileName == "ZTHVKCDB.dat") {
        // Looked at first: the database is not opened while the engine
        // would wait on what lies beside it.
        if (const String beside = NotPlainFileBeside(folder, f.FileName, target); !beside.empty()) {
          FKeptDatabaseProblem = "保留的数据库文件无法使用：" + target + "（旁边的文件“" + beside +
                                 "”不是普通文件）。请移走这个文件，否则本软件无法启动。";
        } else if (const String problem = KeptDatabaseFault(folder, f.FileName, LockResource(LoadResource(HInstance, res)),
                                                            SizeofResource(HInstance, res));
                   !problem.empty()) {
          FKeptDatabaseProblem = "保留的数据库文件无法使用：" + target + "（" + problem +
                                 "）。启动本软件时，它会提示用备份文件夹中最新的完好备份恢复数据库。";
        }
      }
      close(folder);
      Send(WM_INSTALL_REPORT, "保留原有文件：" + target);
      if (!FKeptDatabaseProblem.empty() && f.FileName == "ZTHVKCDB.dat") Send(WM_INSTALL_REPORT, FKeptDatabaseProblem);
      continue;
    }
    if (f.KeepExisting && noFile) Send(WM_INSTALL_REPORT, "原有的不是普通文件，已替换：" + target);
    const void* data = LockResource(LoadResource(HInstance, res));
    const int err = WriteFileAtomicallyAt(folder, f.FileName, data, SizeofResource(HInstance, res),
                                          FileMode(f.Dir, f.FileName), Control.get());
    close(folder);
    if (err == ECANCELED) {
      FCancelled = true;
      return;
    }
    if (err) {
      ++FFailures;
      Send(WM_INSTALL_REPORT, "有程序正在使用当前程序复制失败：" + f.Dir + f.FileName + "（" + ErrnoText(err) + "）");
      continue;
    }
    Send(WM_INSTALL_REPORT, "成功复制：" + target);
    if (f.BaseFlag != "1" && f.RegisterFlag == "1") {
      RunRegisterHelper(target);
      Send(WM_INSTALL_REPORT, "注册资源文件：" + target);
    }
  }
  // A run with failed files has not completed: it does not say so.
  if (FFailures > 0) return;
  if (!ShopOptions.DBEngine.empty()) WriteShopOptions();
  if (FFailures > 0) return;
  Send(WM_INSTALL_REPORT, "****************安装完成系统********************");
  Send(WM_TOTAL_STEP);
}

void InstallThread::WriteShopOptions() {
  const String dir = ProductFolder + "DataBase/", name = "ZTConF.ini";
  const String target = FRoot + dir + name;
  Send(WM_INSTALL_INFO, "正在写入门店服务器的连接设置：" + target);
  // The file the copy wrote or kept, read through the folder opened without
  // following a link, and only when it is a plain file of sensible size.
  const int folder = OpenInstallFolder(FRoot, dir, false);
  String failure;
  if (folder < 0) {
    failure = ErrnoText(errno);
  } else {
    std::string bytes;
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st{};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (1 << 20)) {
      failure = fd < 0 ? ErrnoText(errno) : String("不是普通文件");
    } else {
      char buffer[4096];
      for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (fd >= 0) close(fd);
    if (failure.empty()) {
      TIniContent ini;
      ini.Parse(GbkToUtf8(bytes));
      const std::pair<const char*, const String*> keys[] = {{"DBEngine", &ShopOptions.DBEngine},
                                                            {"SIPOrName", &ShopOptions.SIPOrName},
                                                            {"DBName", &ShopOptions.DBName},
                                                            {"DBUserName", &ShopOptions.DBUserName},
                                                            {"DBUserPWD", &ShopOptions.DBUserPWD},
                                                            {"FrontID", &ShopOptions.FrontID}};
      for (const auto& [key, value] : keys) ini.SetValue("ZTOption", key, *value);
      const std::string text = Utf8ToGbk(ini.Render());
      if (const int err = WriteFileAtomicallyAt(folder, name, text.data(), text.size(), 0600)) failure = ErrnoText(err);
    }
    close(folder);
  }
  if (!failure.empty()) {
    ++FFailures;
    Send(WM_INSTALL_REPORT, "写入门店服务器的连接设置失败：" + target + "（" + failure + "）");
    return;
  }
  Send(WM_INSTALL_REPORT, "本机是门店服务器" + ShopOptions.SIPOrName + "上的" + ShopOptions.FrontID +
                              "号收银机，连接设置已写入：" + target);
}
