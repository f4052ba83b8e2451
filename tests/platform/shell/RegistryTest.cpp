/*
 * Drives the registry calls, and the TRegistry and TRegIniFile wrappers over them, against hives
 * kept as files in a scratch folder of the running test. Many tests write through the calls, drop
 * the cached hives with Reload and read the values back, so that the file itself is what is
 * checked. Others plant files, links, FIFOs or folders where a hive belongs, or change modes and
 * owners, and look at the error code, the refusal text and what is left on disk. Environment
 * variables say where the two hives live, so a test sets them before its Reload. Tests of locking
 * and crashes run child processes, whose printed lines tell the test when it may go on.
 */
#include "shell/Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <set>
#include <functional>
#include <thread>

#include "../../ThrowAwayAccount.h"
#include "../../WaitLimit.h"
#include "ShellTestSupport.h"
#include "rtl/IniFiles.h"
#include "rtl/PlainFile.h"
#include "rtl/Strings.h"
#include "shell/RegImport.h"

namespace {

// Gives each test a Root named after the test, so hives of one test are not found by another. The
// tests expect the user hive in Root + "/user" and the machine hive in Root + "/machine", unless
// they set the variables themselves.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { Root = UseScratchConfig(::testing::UnitTest::GetInstance()->current_test_info()->name()); }

  // Forgets the cached hives, so that what follows reads the files again.
  void Reload() {
    // Both variables must be set by now, since a std::string cannot be made from a null pointer.
    // The values are copied because setenv may invalidate what getenv returned.
    std::string user = getenv("QUILLA_CONFIG_HOME"), machine = getenv("QUILLA_MACHINE_CONFIG");
    setenv("QUILLA_CONFIG_HOME", (Root + "/elsewhere").c_str(), 1);
    setenv("QUILLA_MACHINE_CONFIG", (Root + "/elsewhere").c_str(), 1);
    HKEY k;
    // The results are ignored: the opens matter only because they make the registry turn to the
    // other folder, once for each hive. No handle is closed because no key "x" is expected there.
    RegOpenKey(HKEY_CURRENT_USER, "x", &k);
    RegOpenKey(HKEY_LOCAL_MACHINE, "x", &k);
    // Puts back the values found on entry, so a test that has pointed a variable at a folder of
    // its own keeps that folder after Reload.
    setenv("QUILLA_CONFIG_HOME", user.c_str(), 1);
    setenv("QUILLA_MACHINE_CONFIG", machine.c_str(), 1);
  }

  // Set by SetUp before the test body runs; it has no trailing slash, so paths are built as Root +
  // "/...".
  std::string Root;
};

// Data holds the exact bytes handed to the store, with a terminating zero only where the case puts
// one, and its size is the size expected back.
struct ValueCase {
  const char* Name;
  DWORD Type;
  std::vector<BYTE> Data;
};

// Turns text into value data. "abc" gives four bytes with the zero and three without; the
// iterators leave out the string's own terminator, hence the explicit push_back.
std::vector<BYTE> Bytes(const std::string& s, bool zero = true) {
  std::vector<BYTE> v(s.begin(), s.end());
  if (zero) v.push_back(0);
  return v;
}

TEST_F(RegistryTest, EveryValueKindSurvivesTheFile) {
  DWORD ten = 10;
  // Copied with memcpy so that the bytes stand in the order the machine itself uses for a DWORD.
  std::vector<BYTE> dword(4);
  std::memcpy(dword.data(), &ten, 4);
  // The order counts, because the enumeration below compares by index. The odd entries cover names
  // and text with quotes, brackets, percent signs and line ends, an empty name, data of no bytes,
  // strings without or with inner zeros, and a REG_DWORD of two bytes. Each must come back byte
  // for byte, with nothing added, cut off or padded to its type.
  std::vector<ValueCase> cases = {
      {"Text", REG_SZ, Bytes("yyyy-MM-dd")},
      {"", REG_SZ, Bytes("the unnamed value")},
      {"Chinese 名称", REG_SZ, Bytes("Quilla管理软件")},
      {"Empty", REG_SZ, Bytes("")},
      {"Escapes \"%]\n\t", REG_SZ, Bytes("a \"quoted\" 100% ]\r\n\\ text")},
      {"Expand", REG_EXPAND_SZ, Bytes("%TEMP%\\x")},
      {"Number", REG_DWORD, dword},
      {"Binary", REG_BINARY, {0, 1, 2, 0xff, 0, 0x80}},
      {"NoBytes", REG_BINARY, {}},
      {"TextWithoutZero", REG_SZ, Bytes("abc", false)},
      {"TextWithInnerZero", REG_SZ, {'a', 0, 'b', 0}},
      {"Multi", REG_MULTI_SZ, {'a', 0, 'b', 'c', 0, 0}},
      {"Quad", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"ShortDword", REG_DWORD, {1, 2}},
  };
  HKEY key;
  DWORD disposition = 0;
  // Makes the missing parent "Software" in the same call; the disposition speaks of the last key
  // in the path.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Kinds", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  for (const auto& c : cases)
    ASSERT_EQ(RegSetValueEx(key, c.Name, 0, c.Type, c.Data.data(), static_cast<DWORD>(c.Data.size())), ERROR_SUCCESS)
        << c.Name;
  RegCloseKey(key);

  Reload();
  // Spelled in another case than at creation, so the lookup after reading the file must ignore
  // case as well.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\KINDS", 0, KEY_READ, &key), ERROR_SUCCESS);
  for (const auto& c : cases) {
    DWORD type = 0, size = 0;
    // With no buffer the call gives only type and size, which is how a caller learns how much room
    // to make.
    ASSERT_EQ(RegQueryValueEx(key, c.Name, nullptr, &type, nullptr, &size), ERROR_SUCCESS) << c.Name;
    EXPECT_EQ(type, c.Type) << c.Name;
    ASSERT_EQ(size, c.Data.size()) << c.Name;
    // One byte more than needed. For "NoBytes" this keeps the pointer from being null, which would
    // ask for the size only, and for the others it shows that the returned length is that of the
    // data, not of the buffer: "TextWithoutZero" gets room for 4 and must report 3.
    std::vector<BYTE> data(size + 1);
    DWORD got = static_cast<DWORD>(data.size());
    ASSERT_EQ(RegQueryValueEx(key, c.Name, nullptr, &type, data.data(), &got), ERROR_SUCCESS);
    data.resize(got);
    EXPECT_EQ(data, c.Data) << c.Name;
  }
  // Values enumerate in the order they were first set, with their case.
  for (DWORD i = 0; i < cases.size(); ++i) {
    char name[64];
    // Goes in as the room in the buffer and comes back as the length of the name without its zero,
    // so it is set again for each call.
    DWORD len = sizeof name;
    ASSERT_EQ(RegEnumValue(key, i, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::string(name, len), cases[i].Name);
  }
  char name[64];
  DWORD len = sizeof name;
  // Indexes start at 0, so the number of cases is the first index past the end.
  EXPECT_EQ(RegEnumValue(key, static_cast<DWORD>(cases.size()), name, &len, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, KeysEnumerateByNameAndCompareWithoutCase) {
  HKEY key, sub;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Parent", &key), ERROR_SUCCESS);
  // Created out of order and in mixed case. Sorting by plain bytes would put "Gamma]%" before
  // "beta", as capitals come first; the order expected below ignores case. The bracket and percent
  // sign must also survive as part of a key name in the file.
  for (const char* n : {"beta", "Alpha", "Gamma]%", "中文"}) {
    ASSERT_EQ(RegCreateKey(key, n, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
  }
  DWORD disposition = 0;
  // Finds the existing "Alpha" instead of making a second key. The enumeration below still gives
  // "Alpha", so opening under another spelling does not rename the key.
  ASSERT_EQ(RegCreateKeyEx(key, "ALPHA", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(sub);
  // The handle in key was opened before this and is used after it, so open handles must outlive
  // the dropping of the cached hives.
  Reload();
  std::vector<std::string> names;
  // Has no upper bound of its own: it ends on ERROR_NO_MORE_ITEMS, and the ASSERT ends the test on
  // another error, which would otherwise repeat without end.
  for (DWORD i = 0;; ++i) {
    char n[32];
    DWORD len = sizeof n;
    LONG rc = RegEnumKeyEx(key, i, n, &len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    names.emplace_back(n, len);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "Gamma]%", "中文"}));
  // A short buffer reports the length needed.
  char small[3];
  // Three bytes cannot hold "Alpha" and its zero. The length that comes back, 5, leaves out the
  // zero, so a caller must add one when making room.
  DWORD len = sizeof small;
  EXPECT_EQ(RegEnumKeyEx(key, 0, small, &len, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(len, 5u);
  DWORD subKeys = 0, maxLen = 0;
  EXPECT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, &maxLen, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 4u);
  // Lengths count bytes, not characters: "Gamma]%" has 7, while the two Chinese characters take 6
  // in UTF-8.
  EXPECT_EQ(maxLen, 7u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, ErrorCodes) {
  HKEY key = nullptr, ro = nullptr, sub = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  // A caller may test the handle instead of the code: one that started as null is still null after
  // a failed open.
  EXPECT_EQ(key, nullptr);
  // Makes "E" on the way. The handle to the child is kept open on purpose, to be used after its
  // key is deleted.
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "E\\Child", &sub), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "E", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // A second handle to the same key with fewer rights; the refusals below depend on the handle
  // used, not on the key.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "E", 0, KEY_READ, &ro), ERROR_SUCCESS);

  DWORD v = 7, type, size;
  EXPECT_EQ(RegQueryValueEx(key, "none", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegSetValueEx(ro, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_ACCESS_DENIED);
  HKEY denied = nullptr;
  EXPECT_EQ(RegCreateKeyEx(ro, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &denied, nullptr), ERROR_ACCESS_DENIED);
  // No value "v" exists, yet the answer is the denial and not ERROR_FILE_NOT_FOUND: rights are
  // checked before the name is looked up.
  EXPECT_EQ(RegDeleteValue(ro, "v"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValue(key, "none"), ERROR_FILE_NOT_FOUND);
  // The size of 6 counts the five letters of "hello" and the zero.
  ASSERT_EQ(RegSetValueEx(key, "s", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6), ERROR_SUCCESS);
  char buf[4];
  size = sizeof buf;
  // Four bytes are too few for six. The call must say so and give the size needed rather than
  // return a cut string.
  EXPECT_EQ(RegQueryValueEx(key, "s", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  // A key with subkeys is not deleted by RegDeleteKey.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "E"), ERROR_ACCESS_DENIED);
  // Works now that the child has no subkeys, although sub is still open on it.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "E\\Child"), ERROR_SUCCESS);
  // The handle outlives its key: it is still known, so the error differs from that of a closed
  // handle, and it must still be closed once.
  EXPECT_EQ(RegSetValueEx(sub, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "E\\Child"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(sub), ERROR_SUCCESS);
  // The first close has ended the handle, so a second close and a later query must both be
  // recognised as misuse instead of reaching freed state.
  EXPECT_EQ(RegCloseKey(sub), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueEx(sub, "s", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);
  // This root has no hive behind it, so it is answered like a bad handle and not like a missing
  // key.
  EXPECT_EQ(RegOpenKey(HKEY_USERS, "x", &sub), ERROR_INVALID_HANDLE);
  RegCloseKey(key);
  RegCloseKey(ro);
}

TEST_F(RegistryTest, TreeDeletionRemovesEverythingBelow) {
  HKEY key;
  ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "T\\A\\B\\C", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // Given in lower case for a key made in upper case. "A" goes with "B" and "C" below it, while
  // the parent "T" stays, as the two opens after this show.
  EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "t\\a"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "T\\A", &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "T", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // The machine hive lives in the machine folder, the user hive elsewhere.
  EXPECT_TRUE(std::filesystem::exists(Root + "/machine/registry.dat"));
  // The same name in the other hive is not found, so the two roots do not share keys.
  EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "T", &key), ERROR_FILE_NOT_FOUND);
  // The classes root is a folder of the machine hive.
  ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".chm", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.chm", &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, ACorruptHiveIsReportedAndNeverOverwritten) {
  // Made by hand, as no registry call has run in this test that could have made the folder.
  std::filesystem::create_directories(Root + "/user");
  {
    // The inner scope closes the stream, so the text is on disk before the registry reads it.
    std::ofstream f(Root + "/user/registry.dat");
    f << "not a hive\n";
  }
  HKEY key;
  EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Any", &key), ERROR_BADDB);
  // A create would normally start a new hive when there is none. A file that cannot be read must
  // not count as none, or its content would be lost at the first save.
  EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Any", &key), ERROR_BADDB);
  // Read directly and not through the registry, since the question is what the bytes on disk are
  // now.
  std::ifstream f(Root + "/user/registry.dat");
  std::string line;
  std::getline(f, line);
  EXPECT_EQ(line, "not a hive");
}

// Whatever another account put at a name beside a settings file (a file
// of its own, a link, a second name of a file, a FIFO) is neither written
// through, nor emptied, nor renamed over the settings file: the save makes
// its temporary file new under a name nobody could take beforehand, and
// leaves nothing else behind. The names planted are those a temporary
// file beside the hive or its lock (replaced when others could open it)
// would take if it could be foretold.
TEST_F(RegistryTest, ASaveTakesNothingPlantedBesideTheSettingsFile) {
  // Making accounts and giving files away needs rights an ordinary run lacks; the text says why
  // the test is skipped, and an empty one means it can go on.
  if (const std::string why = TThrowAwayAccount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  TThrowAwayAccount other("qrtmp");
  ASSERT_TRUE(other.Made) << "useradd failed";
  namespace fs = std::filesystem;
  // Stands outside both settings folders and is the target of the links planted there, so a write
  // through one of them would show in its text.
  const std::string secret = Root + "/secret.txt";
  // Make puts one kind of thing at a path, and Check, run on the same path after the save, shows
  // that it is still that very thing.
  struct TPlant {
    const char* What;
    std::function<void(const std::string&)> Make;
    std::function<void(const std::string&)> Check;
  };
  // Gives the whole text of a file. One that cannot be opened reads as empty, which matches none
  // of the texts expected here.
  auto text = [](const std::string& Path) {
    std::ifstream in(Path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  };
  const TPlant plants[] = {
      {"a file of another account's",
       [&](const std::string& At) {
         // The temporary stream closes at the end of this statement, so the text is written before
         // the owner changes.
         std::ofstream(At) << "theirs";
         ASSERT_EQ(chown(At.c_str(), other.Uid, other.Gid), 0);
         // Set separately because the umask may take bits away when the file is made.
         ASSERT_EQ(chmod(At.c_str(), 0666), 0);
       },
       [&](const std::string& At) {
         // Uses lstat so that a link put in the file's place would be seen as a link and not as
         // what it leads to.
         struct stat st{};
         ASSERT_EQ(lstat(At.c_str(), &st), 0) << "taken away";
         EXPECT_TRUE(S_ISREG(st.st_mode));
         EXPECT_EQ(st.st_uid, other.Uid);
         EXPECT_EQ(text(At), "theirs");
       }},
      {"a link", [&](const std::string& At) { ASSERT_EQ(symlink(secret.c_str(), At.c_str()), 0); },
       [&](const std::string& At) {
         // With an error code given, a missing or replaced link yields an empty path instead of an
         // exception, and the comparison then fails.
         std::error_code ec;
         EXPECT_EQ(fs::read_symlink(At, ec).string(), secret);
       }},
      {"a second name of a file", [&](const std::string& At) { ASSERT_EQ(link(secret.c_str(), At.c_str()), 0); },
       [&](const std::string& At) {
         // Two names with one inode number are still one file. Whether that file was written to is
         // checked through its text after the loop.
         struct stat a{}, b{};
         ASSERT_EQ(lstat(At.c_str(), &a), 0) << "taken away";
         ASSERT_EQ(lstat(secret.c_str(), &b), 0);
         EXPECT_EQ(a.st_ino, b.st_ino);
       }},
      {"a FIFO", [&](const std::string& At) { ASSERT_EQ(mkfifo(At.c_str(), 0666), 0); },
       [&](const std::string& At) {
         struct stat st{};
         ASSERT_EQ(lstat(At.c_str(), &st), 0) << "taken away";
         EXPECT_TRUE(S_ISFIFO(st.st_mode));
       }},
  };
  // The save runs in this process, so a temporary name built from the process id would hold this
  // number.
  const std::string pid = std::to_string(getpid());
  for (const char* hive : {"HKCU", "HKLM"}) {
    const bool machine = std::string(hive) == "HKLM";
    const std::string folder = Root + (machine ? "/machine" : "/user");
    const std::string file = folder + "/registry.dat", lock = folder + "/registry.lock";
    // All of these are planted at once in each round, so a save that used one of them would meet
    // the planted thing whichever it picked.
    const std::vector<std::string> names = {file + ".tmp",          folder + "/.registry.dat.tmp",
                                            file + ".tmp-" + pid,   file + "." + pid,
                                            file + "~",             lock + "." + pid,
                                            folder + "/.registry.lock.tmp"};
    for (const TPlant& plant : plants) {
      SCOPED_TRACE(std::string(hive) + ", " + plant.What);
      fs::remove_all(folder);
      fs::create_directories(folder);
      // Set explicitly, as the umask decides what create_directories leaves: the machine folder
      // can be read by every account, the user's only by its owner.
      ASSERT_EQ(chmod(folder.c_str(), machine ? 0755 : 0700), 0);
      // Written anew each round, so damage done through one plant would not be blamed on the next.
      std::ofstream(secret) << "root's own\n";
      for (const std::string& at : names) plant.Make(at);
      // A lock file others could open, as an older version left it: it is
      // replaced through a temporary file of its own.
      std::ofstream{lock};
      // Lets others open the lock, which is the state that makes the writer replace it; the
      // temporary names planted beside the lock matter only then.
      ASSERT_EQ(chmod(lock.c_str(), 0644), 0);
      // Without this the create below could work on the hive of the round before, whose folder has
      // just been removed.
      Reload();
      HKEY key;
      ASSERT_EQ(RegCreateKey(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, "Saved", &key), ERROR_SUCCESS);
      DWORD v = 7;
      ASSERT_EQ(RegSetValueEx(key, "v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
      RegCloseKey(key);
      for (const std::string& at : names) {
        SCOPED_TRACE(at);
        plant.Check(at);
      }
      EXPECT_EQ(text(secret), "root's own\n");
      struct stat st{};
      // Looks at the settings file itself, without following a link: it must be a new plain file
      // owned by this process's account, not a planted thing renamed into place.
      ASSERT_EQ(lstat(file.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_uid, geteuid());
      // The mask drops the file type and keeps the permission and special bits. The user hive ends
      // as 0600 and the machine hive as 0644, since other accounts read the latter.
      EXPECT_EQ(st.st_mode & 07777, machine ? 0644u : 0600u);
      // The value must come from the saved file, not from memory, to show that the save succeeded
      // in spite of the plants.
      Reload();
      DWORD got = 0, size = 4;
      ASSERT_EQ(RegOpenKey(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, "Saved", &key), ERROR_SUCCESS);
      EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
      EXPECT_EQ(got, 7u);
      RegCloseKey(key);
      // Nothing else is left in the folder: no temporary file of the save.
      std::set<std::string> left;
      for (const auto& e : fs::directory_iterator(folder)) left.insert(e.path().string());
      // The seven planted names, the hive and its lock make nine entries. Comparing whole sets
      // catches a leftover as well as something taken away.
      std::set<std::string> expected(names.begin(), names.end());
      expected.insert(file);
      expected.insert(lock);
      EXPECT_EQ(left, expected);
    }
  }
}

// A settings file that is no plain file (a FIFO, a folder, a link put in
// its place) is refused at once, with a message naming it: never waited on
// (the start would hang there before any window) and never read through.
// Each planted thing holds (or leads to) a sound hive with a value in it,
// which a reader that waited or followed would find; should the read wait,
// a writer ends the wait after the test's limit and the test says so.
TEST_F(RegistryTest, ASettingsFileThatIsNoPlainFileIsRefusedWithoutWaiting) {
  namespace fs = std::filesystem;
  // A valid hive with the key "Planted" in it, so opening that key would succeed if the planted
  // thing were read. The refusal can then not be mistaken for a complaint about bad content.
  const std::string hive = "QUILLA-REGISTRY 1\n[Planted]\n\"v\"=dword:00000007\n";
  const std::string elsewhere = Root + "/elsewhere-hive.dat";
  std::ofstream(elsewhere) << hive;
  struct TCase {
    const char* What;
    std::function<void(const std::string&)> Plant;
  };
  // Held outside the lambda, because the FIFO has to stay in place after Plant returns. It stays
  // null for the link and the folder.
  std::unique_ptr<TPlantedFifo> fifo;
  const TCase cases[] = {
      {"a FIFO", [&](const std::string& At) { fifo = std::make_unique<TPlantedFifo>(At, hive); }},
      {"a link to a sound hive", [&](const std::string& At) { ASSERT_EQ(symlink(elsewhere.c_str(), At.c_str()), 0); }},
      {"a folder", [&](const std::string& At) { fs::create_directories(At); }},
  };
  for (const char* root : {"HKCU", "HKLM"}) {
    const bool machine = std::string(root) == "HKLM";
    const HKEY top = machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const std::string folder = Root + (machine ? "/machine" : "/user"), file = folder + "/registry.dat";
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(root) + ", " + c.What);
      fs::remove_all(folder);
      fs::create_directories(folder);
      c.Plant(file);
      Reload();
      // Taken after Reload, so only the two calls and the refusal text are measured.
      const auto started = std::chrono::steady_clock::now();
      HKEY key = nullptr;
      EXPECT_EQ(RegOpenKey(top, "Planted", &key), ERROR_ACCESS_DENIED);
      // Writing is refused too: a save that renamed a new hive into place would remove what is
      // there, and the lstat below would then find a plain file.
      EXPECT_EQ(RegCreateKey(top, "Written", &key), ERROR_ACCESS_DENIED);
      const std::string said = RegistryRefusal(top);
      const auto took = std::chrono::steady_clock::now() - started;
      // Comes after the time is taken, so that ending the FIFO is not counted as waiting by the
      // registry.
      if (fifo) fifo->Over();
      EXPECT_LT(took, kWaitLimit) << "the read waited on the FIFO";
      // The message must hold the full path in its quotation marks, so the user can tell which
      // file to look at.
      EXPECT_NE(said.find("文件“" + file + "”不是普通文件"), std::string::npos) << said;
      struct stat st{};
      ASSERT_EQ(lstat(file.c_str(), &st), 0);
      EXPECT_FALSE(S_ISREG(st.st_mode)) << "the planted thing was replaced";
      // Null again before the next case, which may plant no FIFO and must not call Over on this
      // one.
      fifo.reset();
      fs::remove_all(folder);
      Reload();
      // The refusal does not stick: once the thing is gone and the hive is looked for afresh, the
      // text is empty again.
      EXPECT_EQ(RegistryRefusal(top), "") << "a missing settings file is no refusal";
    }
  }
  // The link's target must hold the same text as at the start; creating "Written" through the link
  // would have changed it.
  std::ifstream in(elsewhere);
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), hive);
}

// Every kind of file the program reads at its start and later, planted
// as a FIFO that holds what a reader would take (a reader that waited
// would get it once the test's writer ends the wait): none waits, none
// reads it, and each says which file it refused where it says anything.
// The files the program keeps for its account (the options) are not read
// through a link either.
TEST_F(RegistryTest, EveryFileTheProgramReadsRefusesAFifoWithoutWaiting) {
  namespace fs = std::filesystem;
  const std::string folder = Root + "/read/";
  fs::create_directories(folder);
  // Read turns each reader's outcome into one string to compare with Expected. For the options
  // that is the default "999", which shows the file's ShopID was not taken; for the others it is
  // "named", meaning the error told which file was refused.
  struct TCase {
    const char* What;
    std::string File, Text;
    bool Link;                          // planted as a link to a file holding Text
    std::function<std::string()> Read;  // what the reader took, or said
    std::string Expected;
  };
  const std::string options = folder + "ZTConF.ini", reg = folder + "CtroPanelReg.reg",
                    note = folder + "NoteFile.txt", linked = folder + "linked.ini";
  const TCase cases[] = {
      {"the options", options, "[ZTOption]\r\nShopID=fifo\r\n", false,
       [&] { return std::string(TMemIniFile(options).ReadString("ZTOption", "ShopID", "999")); }, "999"},
      {"the options, a link", linked, "[ZTOption]\r\nShopID=linked\r\n", true,
       [&] { return std::string(TIniFile(linked).ReadString("ZTOption", "ShopID", "999")); }, "999"},
      {"a settings import", reg, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Imported]\r\n\"v\"=\"fifo\"\r\n", false,
       [&] {
         // Looks at the hive as well as at the result, so an import that reports failure after
         // storing the key still counts as "imported". A message that does not name the file is
         // returned as it is and appears in the test's output.
         const TRegImportResult r = ImportRegFile(reg);
         HKEY key = nullptr;
         const bool imported = RegOpenKey(HKEY_CURRENT_USER, "Imported", &key) == ERROR_SUCCESS;
         if (key) RegCloseKey(key);
         return std::string(r.Ok || imported ? "imported" : r.Message.find(reg) != String::npos ? "named" : r.Message);
       },
       "named"},
      {"the notes (lines read from a file)", note, "the notes\r\n", false,
       [&] {
         // Reading without an exception returns the lines themselves, which differ from "named"
         // and so fail the comparison with the content shown.
         TStringList lines;
         try {
           lines.LoadFromFile(note);
         } catch (const EFOpenError& e) {
           return std::string(e.Message == NotAPlainFileText(note) ? "named" : e.Message);
         }
         return std::string(lines.Text());
       },
       "named"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::unique_ptr<TPlantedFifo> fifo;
    // The link leads to an ordinary file with valid text, so following it would work; only a
    // reader that declines links gives the default.
    if (c.Link) {
      std::ofstream(c.File + ".target") << c.Text;
      ASSERT_EQ(symlink((c.File + ".target").c_str(), c.File.c_str()), 0);
    } else {
      fifo = std::make_unique<TPlantedFifo>(c.File, c.Text);
      // Without the FIFO in place a reader would merely meet a missing file, and the case would
      // prove nothing.
      ASSERT_TRUE(fifo->Made);
    }
    const auto started = std::chrono::steady_clock::now();
    const std::string got = c.Read();
    const auto took = std::chrono::steady_clock::now() - started;
    if (fifo) fifo->Over();
    EXPECT_LT(took, kWaitLimit) << "the reader waited on the FIFO";
    EXPECT_EQ(got, c.Expected);
  }
}

// The machine's settings hold the install record, which names the account
// an installation belongs to: they are neither read nor written in a
// folder that another account may write in or change (its own, one of
// another account's, below a folder others may write without the sticky
// bit), and a record forged there is never taken. The folder the README's
// second way names, the installing account's own, is taken.
TEST_F(RegistryTest, MachineSettingsInAFolderOthersMayChangeAreRefused) {
  if (const std::string why = TThrowAwayAccount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  TThrowAwayAccount other("qrmach"), cashier("qrcash");
  ASSERT_TRUE(other.Made && cashier.Made) << "useradd failed";
  namespace fs = std::filesystem;
  // Lets the cashier's process pass through Root to its own folder later on, while nobody but the
  // owner may write there.
  ASSERT_EQ(chmod(Root.c_str(), 0755), 0);
  // Names the other account as the one the installation belongs to, in the form of a valid hive,
  // so only the check of the folder keeps it from being believed.
  const std::string forged = "QUILLA-REGISTRY 1\n[SOFTWARE\\Zelto软件\\Quilla管理软件]\n\"SetupAccount\"=sz:\"" +
                             other.Name + "\"\n";
  // Open differs from Folder where a parent is at fault: for "above/m" the message must name
  // "above", the folder whose mode has to change.
  struct TCase {
    const char* What;
    std::string Folder;   // the machine's settings folder
    std::string Open;     // the folder the refusal names
    std::function<void()> Make;
  };
  const std::string base = Root + "/cases";
  // Each Make changes one thing about a folder that starts out acceptable, so a refusal has a
  // single cause. The sticky bit does not help on the settings folder itself, since others could
  // still put new files into it.
  const TCase cases[] = {
      {"a folder all may write", base + "/all/m", base + "/all/m",
       [&] { ASSERT_EQ(chmod((base + "/all/m").c_str(), 0777), 0); }},
      {"a folder all may write, with the sticky bit", base + "/sticky/m", base + "/sticky/m",
       [&] { ASSERT_EQ(chmod((base + "/sticky/m").c_str(), 01777), 0); }},
      {"a folder its group may write", base + "/group/m", base + "/group/m",
       [&] { ASSERT_EQ(chmod((base + "/group/m").c_str(), 0775), 0); }},
      {"another account's folder", base + "/theirs/m", base + "/theirs/m",
       [&] { ASSERT_EQ(chown((base + "/theirs/m").c_str(), other.Uid, other.Gid), 0); }},
      {"below a folder all may write", base + "/above/m", base + "/above",
       [&] { ASSERT_EQ(chmod((base + "/above").c_str(), 0777), 0); }},
      {"not made yet, below a folder all may write", base + "/missing/m", base + "/missing",
       [&] {
         // With the settings folder gone, the nearest folder that exists is the one judged:
         // whoever may write there could make the missing one first.
         fs::remove_all(base + "/missing/m");
         ASSERT_EQ(chmod((base + "/missing").c_str(), 0777), 0);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    fs::create_directories(c.Folder);
    ASSERT_EQ(chmod(c.Folder.c_str(), 0755), 0);
    // Written before Make, while the folder is still in its ordinary state.
    std::ofstream(c.Folder + "/registry.dat") << forged;
    c.Make();
    // Must come before Reload, which puts back the value it finds.
    setenv("QUILLA_MACHINE_CONFIG", c.Folder.c_str(), 1);
    Reload();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zelto软件\\Quilla管理软件", &key), ERROR_ACCESS_DENIED)
        << "the forged record was read";
    EXPECT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Written", &key), ERROR_ACCESS_DENIED);
    // The message names the folder after a fixed text, and must match as a whole.
    EXPECT_EQ(RegistryRefusal(HKEY_LOCAL_MACHINE), "其他用户可以改动" + c.Open);
    // The refused create must stop before it makes its lock file, as even that would be writing in
    // the folder.
    EXPECT_FALSE(fs::exists(c.Folder + "/registry.lock")) << "something was made there";
  }

  // Root's own folder, and the cashier's own folder when the cashier itself
  // installs (the README's second way), are taken.
  const std::string own = base + "/own/m";
  fs::create_directories(own);
  // The same mode the cases above start from, with nothing changed afterwards: it shows that those
  // were refused for their one change.
  ASSERT_EQ(chmod(own.c_str(), 0755), 0);
  setenv("QUILLA_MACHINE_CONFIG", own.c_str(), 1);
  Reload();
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Written", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(RegistryRefusal(HKEY_LOCAL_MACHINE), "");
  const std::string cashiers = base + "/cashier/m";
  fs::create_directories(cashiers);
  ASSERT_EQ(chown(cashiers.c_str(), cashier.Uid, cashier.Gid), 0);
  // Only the cashier may enter, so the folder is neither root's nor open to others and is judged
  // by who is writing.
  ASSERT_EQ(chmod(cashiers.c_str(), 0700), 0);
  setenv("QUILLA_MACHINE_CONFIG", cashiers.c_str(), 1);
  // Runs as the cashier, because ownership is judged against the account at work; this process
  // runs as another one. The variable is set beforehand, so it is there for the child to inherit.
  ChildProcess writer({"regwrite", "HKLM", "SOFTWARE\\Written"}, cashier.Uid, cashier.Gid);
  EXPECT_EQ(writer.WaitWithin(kWaitLimit), 0);
  // Zero is ERROR_SUCCESS, the code of the child's registry call, as distinct from its exit status
  // checked above.
  EXPECT_EQ(writer.ReadLine(), "result 0");
}

TEST_F(RegistryTest, AnUnwritableMachineFolderDeniesAccess) {
  // Permission bits do not stop root, so the folder below would be written to all the same.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes anywhere";
  std::filesystem::create_directories(Root + "/locked");
  // No write permission, so the folder "m" below it cannot be made and the create has to report
  // the denial.
  chmod((Root + "/locked").c_str(), 0555);
  setenv("QUILLA_MACHINE_CONFIG", (Root + "/locked/m").c_str(), 1);
  HKEY key;
  EXPECT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "Software", &key), ERROR_ACCESS_DENIED);
  chmod((Root + "/locked").c_str(), 0755);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  // Both children are started before either is waited for, so that their writes can overlap.
  ChildProcess a({"regset", "Shared", "a", "40"});
  ChildProcess b({"regset", "Shared", "b", "40"});
  EXPECT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Wait(), 0);
  HKEY key;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Shared", &key), ERROR_SUCCESS);
  DWORD values = 0;
  RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                  nullptr);
  // Two writers with 40 values each. If one saved a copy read before the other's last save, values
  // of the other would vanish and the count would fall below 80.
  EXPECT_EQ(values, 80u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, AWriterKilledMidWriteLeavesTheLastCompleteContent) {
  // 262144 bytes, matching the "256" passed to the child: large enough that a write takes time in
  // which it can be cut short.
  const size_t size = 256 * 1024;
  for (int round = 0; round < 6; ++round) {
    ChildProcess child({"regblob", "256"});
    // The key must exist before the kill, or the open below would fail for want of a first write.
    ASSERT_EQ(child.ReadLine(), "ready");
    // Waits 3, 10, 17, 24, 31 and 38 milliseconds in turn, so the kill falls at different points
    // of the child's writing.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + round * 7));
    child.Kill();

    HKEY key;
    ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Crash", &key), ERROR_SUCCESS) << "round " << round;
    std::vector<BYTE> blob(size);
    DWORD type = 0, got = static_cast<DWORD>(size);
    ASSERT_EQ(RegQueryValueEx(key, "Blob", nullptr, &type, blob.data(), &got), ERROR_SUCCESS);
    ASSERT_EQ(got, size);
    // The first four bytes hold the number of the write and the rest repeat its low byte: write
    // 258 is filled with 0x02. A blob put together from two neighbouring writes would show two
    // different bytes.
    unsigned counter;
    std::memcpy(&counter, blob.data(), sizeof counter);
    // The buffer starts as zeros, which would fit the pattern for a counter of 0; asking for at
    // least 1 rules out data that was never filled in.
    EXPECT_GE(counter, 1u);
    // An ASSERT stops at the first wrong byte instead of reporting a quarter of a million of them.
    for (size_t i = sizeof counter; i < size; ++i)
      ASSERT_EQ(blob[i], static_cast<BYTE>(counter & 0xFF)) << "byte " << i << " of write " << counter;
    RegCloseKey(key);
  }
  // A later write still works over whatever the killed writer left behind.
  HKEY key;
  // A lock or a half-written file left by the killed child must not keep this process from saving.
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "After", &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

// No other account can hold a writer of settings up: the lock file of each
// hive is the writer's own, nobody else may open it, and the user's folder
// is the account's alone. One that an older version left open to every
// account, which another account holds locked, is replaced by the writer.
TEST_F(RegistryTest, NoOtherAccountHoldsAWriterOfSettingsUp) {
  if (const std::string why = TThrowAwayAccount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  TThrowAwayAccount cashier("qr102c"), other("qr102o");
  ASSERT_TRUE(cashier.Made && other.Made) << "useradd failed";
  // The other account needs to pass through Root to reach the lock file at all.
  ASSERT_EQ(chmod(Root.c_str(), 0755), 0);
  struct TCase {
    const char* Hive;
    const char* Variable;
    bool Machine;  // written by root, read by every account
  } cases[] = {{"HKCU", "QUILLA_CONFIG_HOME", false}, {"HKLM", "QUILLA_MACHINE_CONFIG", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Hive);
    // The machine hive is written by root and the user hive by the cashier, so folder, lock and
    // writer all belong to the account that would really save.
    const uid_t uid = c.Machine ? 0 : cashier.Uid;
    const gid_t gid = c.Machine ? 0 : cashier.Gid;
    const std::string folder = Root + "/" + c.Hive + "/quilla", lock = folder + "/registry.lock";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(chown((Root + "/" + c.Hive).c_str(), uid, gid), 0);
    ASSERT_EQ(chown(folder.c_str(), uid, gid), 0);
    // Starts open to others, so that the other account can get at the lock; the writer is expected
    // to close the user's folder itself.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    std::ofstream{lock};
    ASSERT_EQ(chown(lock.c_str(), uid, gid), 0);
    // Read permission for others is enough to open the file and hold a lock on it.
    ASSERT_EQ(chmod(lock.c_str(), 0644), 0);
    setenv(c.Variable, folder.c_str(), 1);
    ChildProcess holder({"flock", lock}, other.Uid, other.Gid);
    // The writer may start only once the lock is really held; otherwise it would succeed without
    // having met a held lock.
    ASSERT_EQ(holder.ReadLine(), "locked") << "the other account could not reach the lock file: nothing is shown";

    ChildProcess writer({"regwrite", c.Hive, "Held"}, uid, gid);
    // The holder is still running here, so finishing in time means the writer did not need the old
    // file's lock.
    EXPECT_EQ(writer.WaitWithin(kWaitLimit), 0) << "the writer waited for the other account's lock";
    EXPECT_EQ(writer.ReadLine(), "result 0");
    struct stat st{};
    ASSERT_EQ(stat(lock.c_str(), &st), 0);
    // The lock now at this path can be opened by the writer's account only, although it was 0644
    // before.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, uid);
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The user's folder has been tightened from 0755 to 0700, while the machine's stays at 0755
    // because every account reads its settings.
    EXPECT_EQ(st.st_mode & 07777, c.Machine ? 0755u : 0700u);
    // A new attempt on the path, while the first holder still has the old file: it has to fail on
    // opening and not wait for a lock.
    ChildProcess again({"flock", lock}, other.Uid, other.Gid);
    EXPECT_EQ(again.ReadLine(), "refused") << "another account can still open the lock file";
  }
}

// A lock that another process of the account holds is waited for a few
// seconds, not for ever: the write is then given up with the holder named.
TEST_F(RegistryTest, AHeldLockIsWaitedForAFewSecondsAndItsHolderNamed) {
  HKEY key;
  // Makes the lock file come into being, so the holder has something to lock.
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Made", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // Runs under the same account as the writer, so the lock file is a proper one and waiting, not
  // replacing, is right.
  ChildProcess holder({"flock", Root + "/user/registry.lock"});
  ASSERT_EQ(holder.ReadLine(), "locked");
  ChildProcess writer({"regwrite", "HKCU", "Held"});
  // The child exits with 0 although its write is given up; the failure is in the lines it prints,
  // first the message and then the code.
  ASSERT_EQ(writer.WaitWithin(kWaitLimit), 0) << "the writer waited for the lock without a bound";
  const std::string said = writer.ReadLine();
  EXPECT_NE(said.find("registry.lock"), std::string::npos) << said;
  // The message must carry the holder's process id, so the user knows which program to close.
  EXPECT_NE(said.find("进程 " + std::to_string(holder.Pid)), std::string::npos) << said;
  EXPECT_EQ(writer.ReadLine(), "result " + std::to_string(ERROR_SHARING_VIOLATION));
}

// ---------------------------------------------------------------------------

TEST_F(RegistryTest, TRegistryOpensKeysRelativeAndFromTheRoot) {
  TRegistry reg;
  EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
  // The second argument says whether a missing key may be made: the same path fails here and
  // succeeds in the next line.
  EXPECT_FALSE(reg.OpenKey("Software\\Quilla", false));
  ASSERT_TRUE(reg.OpenKey("Software\\Quilla", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Quilla");
  // Without a leading backslash the name is taken below the current key; with one, as further
  // down, it starts at the root key.
  ASSERT_TRUE(reg.OpenKey("Grids", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Quilla\\Grids");
  ASSERT_TRUE(reg.OpenKey("\\Software", false));
  EXPECT_EQ(reg.CurrentPath(), "Software");
  EXPECT_TRUE(reg.KeyExists("Quilla\\Grids"));
  EXPECT_TRUE(reg.KeyExists("\\Software\\Quilla"));
  // "Grids" lies below "Quilla", and KeyExists looks from the current key, now "Software", without
  // searching deeper.
  EXPECT_FALSE(reg.KeyExists("Grids"));
  EXPECT_TRUE(reg.HasSubKeys());
  reg.CloseKey();
  EXPECT_EQ(reg.CurrentKey(), nullptr);
  EXPECT_EQ(reg.CurrentPath(), "");
}

TEST_F(RegistryTest, TRegistryReadsWhatItWrites) {
  TRegistry reg;
  // Chosen before the key is opened, since the path is looked up below this root.
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Zelto软件\\Quilla管理软件", true));
  reg.WriteString("SetupPath", "/opt/Zelto软件/");
  reg.WriteExpandString("Expand", "%HOME%");
  reg.WriteInteger("Count", -5);
  reg.WriteBool("Flag", true);
  // A value binary floating point holds exactly, so the read can be compared for equality.
  reg.WriteFloat("Ratio", 0.25);
  const unsigned char bytes[] = {1, 0, 3};
  reg.WriteBinaryData("Bytes", bytes, sizeof bytes);
  reg.CloseKey();
  Reload();

  TRegistry again;
  again.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(again.OpenKeyReadOnly("SOFTWARE\\Zelto软件\\Quilla管理软件"));
  EXPECT_EQ(again.ReadString("SetupPath"), "/opt/Zelto软件/");
  // The variable reference comes back as written: reading does not expand it.
  EXPECT_EQ(again.ReadString("Expand"), "%HOME%");
  EXPECT_EQ(again.GetDataType("Expand"), rdExpandString);
  EXPECT_EQ(again.ReadInteger("Count"), -5);
  EXPECT_TRUE(again.ReadBool("Flag"));
  EXPECT_EQ(again.ReadFloat("Ratio"), 0.25);
  unsigned char buf[8] = {};
  // Returns the number of bytes copied, 3, and not the 8 there is room for.
  EXPECT_EQ(again.ReadBinaryData("Bytes", buf, sizeof buf), 3);
  EXPECT_EQ(buf[2], 3);
  EXPECT_EQ(again.GetDataSize("Bytes"), 3);
  // Sizes count bytes with the terminating zero. Each of the two Chinese characters takes three
  // bytes, so this text has 17 and the size is 18.
  EXPECT_EQ(again.GetDataSize("SetupPath"), static_cast<int>(std::strlen("/opt/Zelto软件/") + 1));
  // Minus one keeps a missing value apart from one that exists with no data.
  EXPECT_EQ(again.GetDataSize("Missing"), -1);
  EXPECT_TRUE(again.ValueExists("count"));
  EXPECT_FALSE(again.ValueExists("Missing"));
  TStringList names;
  again.GetValueNames(&names);
  // Value names come in the order of their first writing, even after the reload, unlike key names,
  // which are sorted.
  EXPECT_EQ(names.CommaText(), "SetupPath,Expand,Count,Flag,Ratio,Bytes");
}

TEST_F(RegistryTest, TRegistryRaisesOnWrongTypesAndRefusedWrites) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Types", true));
  // Text that looks like a number: the stored type decides, so ReadInteger must still raise on it.
  reg.WriteString("Text", "12");
  reg.WriteInteger("Number", 12);
  unsigned char big[16] = {};
  reg.WriteBinaryData("Big", big, sizeof big);
  // A missing value reads as an empty string, but not as a number.
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
  EXPECT_THROW(reg.ReadInteger("Text"), ERegistryException);
  EXPECT_THROW(reg.ReadString("Number"), ERegistryException);
  unsigned char small[4];
  // Sixteen bytes do not fit in four; the read raises instead of filling the buffer with a part.
  EXPECT_THROW(reg.ReadBinaryData("Big", small, sizeof small), ERegistryException);
  // Checks only the wording. That the call raises is already proved above, so no failure is needed
  // after the call.
  try {
    reg.ReadInteger("Text");
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message, "Invalid data type for 'Text'");
  }
  // The leading backslash matters, because "Types" is the current key and a relative name would be
  // looked for below it.
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Types"));
  EXPECT_THROW(reg.WriteString("Text", "x"), ERegistryException);
  reg.CloseKey();
  // Without an open key nothing can be written.
  EXPECT_THROW(reg.WriteInteger("Number", 1), ERegistryException);
}

TEST_F(RegistryTest, TRegistryDeletesKeysWithEverythingBelow) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Del\\A\\B", true));
  reg.WriteString("x", "y");
  // Moves back up from "B", so that "A" is a direct child of the current key and can be deleted by
  // its bare name.
  ASSERT_TRUE(reg.OpenKey("\\Del", false));
  TStringList names;
  reg.GetKeyNames(&names);
  EXPECT_EQ(names.CommaText(), "A");
  // Takes "B" and its value along, where the plain RegDeleteKey call refuses a key that has
  // subkeys.
  EXPECT_TRUE(reg.DeleteKey("A"));
  EXPECT_FALSE(reg.KeyExists("A"));
  EXPECT_FALSE(reg.DeleteKey("A"));
  // An empty name must not be read as the current key, which would delete "Del" itself; the
  // reopening below shows it is still there.
  EXPECT_FALSE(reg.DeleteKey(""));
  ASSERT_TRUE(reg.OpenKey("\\Del", false));
  reg.WriteString("v", "1");
  EXPECT_TRUE(reg.DeleteValue("V"));
  EXPECT_FALSE(reg.DeleteValue("V"));
}

TEST_F(RegistryTest, TRegIniFileKeepsSectionsAsSubkeys) {
  {
    // Lives in a scope of its own, so the writing object is gone before Reload and the second one
    // has to read from the file.
    TRegIniFile ini("Software\\Grids\\Layout");
    ini.WriteString("wwLookupDlgwwDBGrid1", "Name", "120;;名称;;F");
    ini.WriteInteger("wwLookupDlgwwDBGrid1", "Width", 640);
    ini.WriteBool("Options", "Visible", true);
    // An empty section name means the file's own key, so "Top" becomes a value there and not a
    // subkey.
    ini.WriteString("", "Top", "at the file's key");
  }
  Reload();
  TRegIniFile ini("Software\\Grids\\Layout");
  EXPECT_EQ(ini.ReadString("wwLookupDlgwwDBGrid1", "Name", "?"), "120;;名称;;F");
  EXPECT_EQ(ini.ReadInteger("wwLookupDlgwwDBGrid1", "Width", 0), 640);
  EXPECT_EQ(ini.ReadInteger("wwLookupDlgwwDBGrid1", "Name", 9), 9);  // not a number
  EXPECT_TRUE(ini.ReadBool("Options", "Visible", false));
  EXPECT_EQ(ini.ReadString("Missing", "Name", "default"), "default");
  EXPECT_EQ(ini.ReadString("", "Top", ""), "at the file's key");
  // The ini calls leave the file's key current.
  EXPECT_EQ(ini.CurrentPath(), "Software\\Grids\\Layout");
  TStringList list;
  ini.ReadSections(&list);
  // Sections are the subkeys, sorted by name; the value "Top" is not among them.
  EXPECT_EQ(list.CommaText(), "Options,wwLookupDlgwwDBGrid1");
  // The list still holds the section names from before, so the result shows that it is replaced
  // and not added to.
  ini.ReadSection("wwLookupDlgwwDBGrid1", &list);
  EXPECT_EQ(list.CommaText(), "Name,Width");
  ini.ReadSectionValues("wwLookupDlgwwDBGrid1", &list);
  EXPECT_EQ(list.Count(), 2);
  // Each entry is name and value joined by an equals sign, with the number given as text.
  EXPECT_EQ(list[1], "Width=640");
  // Here the second argument is a value name: one value goes and its section stays. The next read
  // then falls back to the default, -1.
  ini.DeleteKey("wwLookupDlgwwDBGrid1", "Width");
  EXPECT_EQ(ini.ReadInteger("wwLookupDlgwwDBGrid1", "Width", -1), -1);
  // Removes the whole subkey with the value "Name" still in it, which leaves "Options" as the one
  // section.
  ini.EraseSection("wwLookupDlgwwDBGrid1");
  ini.ReadSections(&list);
  EXPECT_EQ(list.CommaText(), "Options");
}

}  // namespace
