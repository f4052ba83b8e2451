#include "rtl/Streams.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "../../WaitLimit.h"
#include "rtl/IniFiles.h"
#include "rtl/PlainFile.h"
#include "rtl/Strings.h"
#include "rtl/SysUtils.h"

namespace {

String TmpPath(const String& name) { return String(QUILLA_TEST_TMP) + "/" + name; }

TEST(FileStream, WriteSeekReadAndSize) {
  const String path = TmpPath("stream.bin");
  {
    TFileStream f(path, fmCreate);
    f.WriteBuffer("hello world", 11);
    EXPECT_EQ(f.Size(), 11);
    EXPECT_EQ(f.Position(), 11);
    EXPECT_EQ(f.Seek(0, soBeginning), 0);
    f.WriteBuffer("J", 1);
    EXPECT_EQ(f.Seek(-5, soEnd), 6);
    EXPECT_EQ(f.Seek(1, soFromCurrent), 7);
    f.SetSize(9);
    EXPECT_EQ(f.Size(), 9);
    EXPECT_EQ(f.FileName(), path);
  }
  TFileStream f(path, fmOpenRead | fmShareDenyNone);
  char buf[16] = {};
  EXPECT_EQ(f.Read(buf, sizeof buf), 9);
  EXPECT_EQ(String(buf, 9), "Jello wor");
  EXPECT_EQ(f.Read(buf, 4), 0);
  f.SetPosition(0);
  EXPECT_THROW(f.ReadBuffer(buf, 10), EReadError);
  EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);  // opened for reading only
}

TEST(FileStream, OpenErrorsNameTheFile) {
  try {
    TFileStream f(TmpPath("missing.bin"), fmOpenRead);
    ADD_FAILURE();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message.rfind("Cannot open file \"" + TmpPath("missing.bin") + "\".", 0), 0u) << e.Message;
  }
  try {
    TFileStream f(TmpPath("no/such/folder.bin"), fmCreate);
    ADD_FAILURE();
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message.find("folder.bin"), String::npos);
  }
  EXPECT_THROW(TFileStream(String(QUILLA_TEST_TMP), fmOpenRead), EFOpenError);  // a folder
}

// A FIFO in a file's place is refused when it is to be read, at once and
// with a message naming it: never waited on at the open (a start would
// hang there before any window). Should the open wait after all, a writer
// ends the wait after the test's limit.
TEST(FileStream, AFifoIsRefusedForReadingWithoutWaiting) {
  const String fifo = TmpPath("stream-fifo");
  TPlantedFifo planted(fifo);
  ASSERT_TRUE(planted.Made);
  try {
    TFileStream stream(fifo, fmOpenRead);
    ADD_FAILURE() << "a FIFO was opened for reading";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message, NotAPlainFileText(fifo));
    EXPECT_NE(e.Message.find("不是普通文件"), String::npos);
  }
  std::string bytes;
  EXPECT_EQ(ReadPlainFile(fifo, bytes, 1024), TPlainFileRead::NotAPlainFile);
}

// The other end of a FIFO, opened on a thread of its own before the test
// looks: blocked in open until someone opens the FIFO the other way. Let
// go at the end if nobody did.
class TBlockedPartner {
 public:
  TBlockedPartner(String Fifo, bool Writes) : FFifo(std::move(Fifo)), FWrites(Writes) {
    FThread = std::thread([this] {
      FTid = static_cast<int>(::gettid());
      const int fd = ::open(FFifo.c_str(), (FWrites ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
      FReleased = true;
      if (fd >= 0) ::close(fd);
    });
  }
  ~TBlockedPartner() {
    // Let go by an opening of the other way that does not wait itself.
    const auto until = std::chrono::steady_clock::now() + kWaitLimit;
    while (!FReleased && std::chrono::steady_clock::now() < until) {
      const int fd = ::open(FFifo.c_str(), (FWrites ? O_RDONLY : O_WRONLY) | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (FReleased) FThread.join();
    else FThread.detach();  // the test has failed; the thread goes with the program
  }
  // Waits until the thread is blocked in its open (as /proc tells it).
  bool Blocked() const {
    const auto until = std::chrono::steady_clock::now() + kWaitLimit;
    while (std::chrono::steady_clock::now() < until) {
      if (FTid != 0) {
        std::ifstream syscall("/proc/self/task/" + std::to_string(FTid.load()) + "/syscall");
        long number = -1;
        if (syscall >> number && number == SYS_openat) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  bool Released() const { return FReleased; }

 private:
  String FFifo;
  bool FWrites;
  std::atomic<int> FTid{0};
  std::atomic<bool> FReleased{false};
  std::thread FThread;
};

// A FIFO at a file's name is refused without being opened at all, by
// readers and writers alike: a party already waiting in its open on the
// other end is never let go (it would take the refused file for a reader
// or writer come and gone). The FIFO's openings are watched through
// inotify, which notes each one as it is made.
TEST(FileStream, AFifoIsRefusedWithoutOpeningItEvenForAMoment) {
  const String fifo = TmpPath("unopened-fifo");
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"a stream to read", [&] { TFileStream stream(fifo, fmOpenRead); }},
      {"a plain file read",
       [&] {
         std::string bytes;
         if (ReadPlainFile(fifo, bytes, 1024) == TPlainFileRead::NotAPlainFile) throw Exception("refused");
       }},
      {"a new stream", [&] { TFileStream stream(fifo, fmCreate); }},
      {"a stream to write", [&] { TFileStream stream(fifo, fmOpenWrite); }},
  };
  for (const auto& [what, call] : cases) {
    SCOPED_TRACE(what);
    const bool writes = std::string(what).find("write") != std::string::npos || std::string(what) == "a new stream";
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The partner opens the other way: a writer waits for the reader to come,
    // a reader for the writer.
    TBlockedPartner partner(fifo, !writes);
    ASSERT_TRUE(partner.Blocked()) << "the partner did not come to wait in its open";
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);
    bool refused = false;
    try {
      call();
    } catch (const Exception&) {
      refused = true;
    }
    EXPECT_TRUE(refused);
    alignas(inotify_event) char events[4096];
    const ssize_t n = ::read(watch, events, sizeof events);
    EXPECT_LE(n, 0) << "the FIFO was opened";
    ::close(watch);
    EXPECT_FALSE(partner.Released()) << "the partner waiting in its open was let go";
  }
  ::unlink(fifo.c_str());
}

TEST(FileStream, OpenWriteKeepsContent) {
  const String path = TmpPath("keep.bin");
  {
    TFileStream f(path, fmCreate);
    f.WriteBuffer("abcdef", 6);
  }
  {
    TFileStream f(path, fmOpenWrite);
    f.WriteBuffer("XY", 2);
  }
  TMemoryStream m;
  m.LoadFromFile(path);
  EXPECT_EQ(String(static_cast<char*>(m.Memory()), 6), "XYcdef");
}

TEST(MemoryStream, GrowsSeeksAndSaves) {
  TMemoryStream m;
  m.WriteBuffer("abc", 3);
  m.Seek(5, soBeginning);
  m.WriteBuffer("z", 1);  // writing past the end fills the gap with zeros
  EXPECT_EQ(m.Size(), 6);
  EXPECT_EQ(std::memcmp(m.Memory(), "abc\0\0z", 6), 0);
  m.SetSize(2);
  EXPECT_EQ(m.Position(), 2);
  m.SetPosition(0);
  char buf[4] = {};
  EXPECT_EQ(m.Read(buf, 4), 2);
  m.SaveToFile(TmpPath("mem.bin"));
  TMemoryStream back;
  back.LoadFromFile(TmpPath("mem.bin"));
  EXPECT_EQ(back.Size(), 2);
  EXPECT_EQ(back.Position(), 0);
  back.Clear();
  EXPECT_EQ(back.Size(), 0);
  EXPECT_THROW(back.LoadFromFile(TmpPath("none.bin")), EFOpenError);
}

TEST(StringStream, DataStringAndCopy) {
  TStringStream s("hello");
  EXPECT_EQ(s.ReadString(2), "he");
  s.WriteString("LLO!");
  EXPECT_EQ(s.DataString(), "heLLO!");
  s.SetPosition(0);
  TMemoryStream m;
  m.WriteBuffer("xx", 2);
  EXPECT_EQ(m.CopyFrom(&s, 0), 6);  // 0 copies the whole source
  EXPECT_EQ(m.Size(), 8);
  s.SetPosition(1);
  TStringStream t;
  EXPECT_EQ(t.CopyFrom(&s, 3), 3);
  EXPECT_EQ(t.DataString(), "eLL");
  EXPECT_THROW(t.CopyFrom(&s, 10), EReadError);
}

// A link put at the name a writer opens (the file itself, or the name it
// writes beside it before it renames) sends no write to where the link
// points: the other account's file behind it keeps its bytes.
TEST(FileWriters, NoWriteGoesThroughALinkAtTheNameItOpens) {
  const String folder = TmpPath("links/");
  ForceDirectories(folder);
  const String target = folder + "someone-elses.txt";
  struct TCase {
    const char* What;
    String Planted;  // where the link is put
    std::function<void()> Write;
  };
  const String name = folder + "written";
  const TCase cases[] = {
      {"a new stream", name, [&] { TFileStream(name, fmCreate).WriteBuffer("x", 1); }},
      {"a stream opened to write", name, [&] { TFileStream(name, fmOpenWrite).WriteBuffer("x", 1); }},
      {"a stream opened to read and write", name, [&] { TFileStream(name, fmOpenReadWrite).WriteBuffer("x", 1); }},
      {"lines saved", name,
       [&] {
         TStringList lines;
         lines.Add("x");
         lines.SaveToFile(name);
       }},
      {"a memory stream saved", name,
       [&] {
         TMemoryStream m;
         m.WriteBuffer("x", 1);
         m.SaveToFile(name);
       }},
      {"settings written", name + ".ini.tmp", [&] { TIniFile(name + ".ini").WriteString("A", "B", "x"); }},
      {"a copy", name + ".copy-tmp", [&] { CopyFile(target + ".source", name, false); }},
  };
  std::ofstream(std::string(target + ".source")) << "x";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::ofstream(std::string(target)) << "kept";
    unlink(c.Planted.c_str());
    ASSERT_EQ(symlink(target.c_str(), c.Planted.c_str()), 0);
    try {
      c.Write();
    } catch (const Exception&) {
      // Refused: what matters is where nothing went.
    }
    std::ifstream in{std::string(target)};
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), "kept");
    unlink(c.Planted.c_str());
  }
}

// A name that holds no regular file (a FIFO another account reads, a
// link, a folder) is refused by every writer that opens a file by its name,
// with a message that says why, at once: nothing waits for a reader, and
// the FIFO's reader gets nothing.
TEST(FileWriters, ANameHoldingNoRegularFileIsRefusedAtOnceAndSaidSo) {
  const String folder = TmpPath("notregular/");
  ForceDirectories(folder);
  const String name = folder + "written", target = folder + "someone-elses.txt";
  const std::pair<const char*, std::function<void()>> writers[] = {
      {"a new stream", [&] { TFileStream(name, fmCreate).WriteBuffer("x", 1); }},
      {"a stream opened to write", [&] { TFileStream(name, fmOpenWrite).WriteBuffer("x", 1); }},
      {"lines saved",
       [&] {
         TStringList lines;
         lines.Add("x");
         lines.SaveToFile(name);
       }},
  };
  int reader = -1;
  const std::pair<const char*, std::function<void()>> plants[] = {
      {"a FIFO with a reader",
       [&] {
         ASSERT_EQ(mkfifo(name.c_str(), 0666), 0);
         reader = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         ASSERT_GE(reader, 0);
       }},
      {"a link", [&] { ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0); }},
      {"a folder", [&] { ASSERT_TRUE(CreateDir(name)); }},
  };
  for (const auto& [plantWhat, plant] : plants) {
    for (const auto& [writerWhat, write] : writers) {
      SCOPED_TRACE(String(plantWhat) + ", " + writerWhat);
      std::ofstream(std::string(target)) << "kept";
      plant();
      String said;
      try {
        write();
      } catch (const Exception& e) {
        said = e.Message;
      }
      EXPECT_EQ(said, "不能写入“" + name + "”：它不是普通文件（是链接、管道、设备或文件夹）。");
      if (reader >= 0) {
        char buffer[8];
        EXPECT_LE(read(reader, buffer, sizeof buffer), 0) << "the FIFO's reader got the bytes";
        close(reader);
        reader = -1;
      }
      std::ifstream in{std::string(target)};
      std::stringstream kept;
      kept << in.rdbuf();
      EXPECT_EQ(kept.str(), "kept");
      if (DirectoryExists(name)) RemoveDir(name);
      unlink(name.c_str());
    }
  }
}

// What the settings and copies are written to first is a file made new,
// the account's alone whatever the mask, and none is left behind.
TEST(FileWriters, SettingsAndCopiesAreTheAccountsAlone) {
  const String folder = TmpPath("private/");
  ForceDirectories(folder);
  const mode_t mask = umask(022);
  TIniFile(folder + "settings.ini").WriteString("Ports", "USB", "file:../PrinterUSB.bin");
  std::ofstream(std::string(folder + "source")) << "x";
  ASSERT_TRUE(CopyFile(folder + "source", folder + "copy", false));
  umask(mask);
  for (const char* file : {"settings.ini", "copy"}) {
    struct stat st {};
    ASSERT_EQ(stat((folder + file).c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << file;
  }
  TStringList names;
  for (const String& n : {"copy", "settings.ini", "source"}) names.Add(n);
  TStringList found;
  DIR* dir = opendir(folder.c_str());
  ASSERT_NE(dir, nullptr);
  while (const dirent* e = readdir(dir))
    if (String(e->d_name) != "." && String(e->d_name) != "..") found.Add(e->d_name);
  closedir(dir);
  found.Sort();
  EXPECT_EQ(found.Text(), names.Text());
}

}  // namespace

namespace {

// Temporary files made at the same moment beside one file (two saves of
// one settings file, two copies to one name) each get a name of their own:
// a new file, the caller's alone (0600), in the target's folder.
TEST(TemporaryFiles, ManyMadeAtOnceBesideOneFileHaveNamesOfTheirOwn) {
  const String folder = TmpPath("temporaries/");
  ForceDirectories(folder);
  const String target = folder + "settings.ini";
  constexpr int kMakers = 16;
  struct TMade {
    int Fd = -1;
    int Error = 0;
    String Name;
  };
  std::vector<TMade> made(kMakers);
  std::atomic<int> ready{0};
  std::vector<std::thread> makers;
  for (int i = 0; i < kMakers; ++i)
    makers.emplace_back([&, i] {
      // All start together, so that every one makes its file at once.
      ++ready;
      while (ready.load() < kMakers) std::this_thread::yield();
      made[i].Fd = CreateTempFileBeside(target, made[i].Name);
      made[i].Error = errno;
    });
  for (auto& t : makers) t.join();
  std::set<String> names;
  std::set<ino_t> files;
  for (const TMade& m : made) {
    ASSERT_GE(m.Fd, 0) << "a temporary file could not be made: " << std::strerror(m.Error);
    names.insert(m.Name);
    EXPECT_EQ(ExtractFilePath(m.Name), folder) << m.Name;
    struct stat st {};
    ASSERT_EQ(fstat(m.Fd, &st), 0);
    files.insert(st.st_ino);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u) << m.Name;
    EXPECT_EQ(st.st_uid, geteuid());
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kMakers)) << "two temporary files took one name";
  EXPECT_EQ(files.size(), static_cast<size_t>(kMakers)) << "two temporary files are one file";
  for (const TMade& m : made) {
    close(m.Fd);
    unlink(m.Name.c_str());
  }
}

// What lies at a name a temporary file beside a settings file or a copy
// could take if its name could be foretold (a link, a second name of a
// file, a FIFO) is left as it is, and the settings and the copy are
// written all the same, leaving nothing else behind.
TEST(TemporaryFiles, ASaveAndACopyTakeNothingPlantedBesideTheirFile) {
  const String folder = TmpPath("planted-temporaries/");
  const String secret = TmpPath("planted-secret.txt"), source = TmpPath("planted-source.txt");
  auto text = [](const String& Path) {
    std::ifstream in{std::string(Path)};
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  };
  struct TWriter {
    const char* What;
    String File;
    std::function<void()> Write;
    std::function<String()> Read;  // what the file holds afterwards
    String Expected;
  };
  const TWriter writers[] = {
      {"settings written", folder + "ZTConF.ini",
       [&] { TIniFile(folder + "ZTConF.ini").WriteString("ZTOption", "ShopID", "001"); },
       [&] { return TIniFile(folder + "ZTConF.ini").ReadString("ZTOption", "ShopID", "none"); }, "001"},
      {"a copy", folder + "copy.dat", [&] { ASSERT_TRUE(CopyFile(source, folder + "copy.dat", false)); },
       [&] { return text(folder + "copy.dat"); }, "the source\n"},
  };
  struct TPlant {
    const char* What;
    std::function<void(const String&)> Make;
    std::function<bool(const String&)> Kept;
  };
  const TPlant plants[] = {
      {"a link", [&](const String& At) { ASSERT_EQ(symlink(secret.c_str(), At.c_str()), 0); },
       [&](const String& At) {
         char to[4096];
         const ssize_t n = readlink(At.c_str(), to, sizeof to);
         return n > 0 && String(to, static_cast<size_t>(n)) == secret;
       }},
      {"a second name of a file", [&](const String& At) { ASSERT_EQ(link(secret.c_str(), At.c_str()), 0); },
       [&](const String& At) {
         struct stat a {}, b {};
         return lstat(At.c_str(), &a) == 0 && lstat(secret.c_str(), &b) == 0 && a.st_ino == b.st_ino;
       }},
      {"a FIFO", [&](const String& At) { ASSERT_EQ(mkfifo(At.c_str(), 0666), 0); },
       [&](const String& At) {
         struct stat st {};
         return lstat(At.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
       }},
  };
  std::ofstream(std::string(source)) << "the source\n";
  const String pid = std::to_string(getpid());
  for (const TWriter& w : writers) {
    const String name = ExtractFileName(w.File);
    const std::vector<String> names = {w.File + ".tmp", folder + "." + name + ".tmp", w.File + ".tmp-" + pid,
                                       w.File + "." + pid, w.File + "~", w.File + ".part",
                                       folder + "." + name + ".part"};
    for (const TPlant& p : plants) {
      SCOPED_TRACE(String(w.What) + ", " + p.What);
      std::system(("rm -rf '" + folder + "'").c_str());
      ForceDirectories(folder);
      std::ofstream(std::string(secret)) << "kept";
      for (const String& at : names) p.Make(at);
      w.Write();
      EXPECT_EQ(w.Read(), w.Expected);
      EXPECT_EQ(text(secret), "kept");
      std::set<String> left, expected(names.begin(), names.end());
      expected.insert(w.File);
      for (const String& at : names) EXPECT_TRUE(p.Kept(at)) << at;
      if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
          if (String(e->d_name) != "." && String(e->d_name) != "..") left.insert(folder + e->d_name);
        closedir(d);
      }
      EXPECT_EQ(left, expected) << "a temporary file was left behind";
    }
  }
}

}  // namespace
