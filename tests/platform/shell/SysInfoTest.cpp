/*
 * Checks the Windows-style system queries against what the host itself reports, against fixed
 * expected values, or against relations that hold on any machine. Several tests call a function
 * with a roomy buffer and then with one too small, because the size reported back can count the
 * closing zero in one case and not in the other. The tests share the process environment: the
 * drive, TMPDIR and scratch configuration variables stay set after the test that sets them, while
 * TZ is put back.
 */
#include "shell/SysInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>
#include <filesystem>

#include "ShellTestSupport.h"

namespace {

TEST(SysInfoTest, ComputerNameIsTheHostNameInCapitalsCutTo15) {
  struct Case {
    const char* Host;
    const char* Name;
  } cases[] = {
      {"till-01", "TILL-01"},
      {"abcdefghijklmno", "ABCDEFGHIJKLMNO"},  // 15 characters: all of them
      {"abcdefghijklmnopq", "ABCDEFGHIJKLMNO"},
      {"pos.shop.example", "POS"},
      {"", ""},
  };
  // Capitals come with two cuts: everything from the first dot goes, so "pos.shop.example" gives
  // "POS", and at most 15 characters stay.
  for (const auto& c : cases) EXPECT_EQ(ComputerNameFromHostName(c.Host), c.Name) << c.Host;

  char host[256] = {};
  // The array starts zeroed and its last byte is held back, so the name ends in a zero even if
  // gethostname cuts it short.
  gethostname(host, sizeof host - 1);
  char name[16];
  DWORD size = sizeof name;
  ASSERT_TRUE(GetComputerName(name, &size));
  EXPECT_EQ(std::string(name), ComputerNameFromHostName(host));
  EXPECT_EQ(size, std::strlen(name));
  char tiny[2];
  size = sizeof tiny;
  // Two bytes hold one character and the zero, so a one-character name would fit and nothing would
  // fail. Success reports the length without the zero, failure the room needed with it: 7 and then
  // 8 for "TILL-01".
  if (std::strlen(name) >= 2) {
    EXPECT_FALSE(GetComputerName(tiny, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, std::strlen(name) + 1);
  }
}

TEST(SysInfoTest, UserNameCountsItsZero) {
  char name[1024];
  DWORD size = sizeof name;
  ASSERT_TRUE(GetUserName(name, &size));
  EXPECT_GT(std::strlen(name), 0u);
  EXPECT_EQ(size, std::strlen(name) + 1);
  DWORD small = 1;
  EXPECT_FALSE(GetUserName(name, &small));
  EXPECT_EQ(small, size);
}

// The amounts differ by machine and moment, so only relations inside one snapshot are checked.
TEST(SysInfoTest, MemoryFiguresAreConsistent) {
  MEMORYSTATUS m;
  GlobalMemoryStatus(&m);
  EXPECT_GT(m.dwTotalPhys, 0u);
  EXPECT_LE(m.dwAvailPhys, m.dwTotalPhys);
  EXPECT_GE(m.dwTotalPageFile, m.dwTotalPhys);
  EXPECT_LE(m.dwAvailPageFile, m.dwTotalPageFile);
  EXPECT_LE(m.dwAvailVirtual, m.dwTotalVirtual);
  EXPECT_LE(m.dwMemoryLoad, 100u);
}

TEST(SysInfoTest, DriveLettersStandForFolders) {
  std::string d = std::string(QUILLA_TEST_TMP) + "/drive-d";
  std::filesystem::create_directories(d + "/sub");
  setenv("QUILLA_DRIVE_D", d.c_str(), 1);
  EXPECT_EQ(DriveFolder('d'), d);
  EXPECT_EQ(DriveFolder('C'), "/");
  EXPECT_EQ(LocalPath("D:\\sub\\file.txt"), d + "/sub/file.txt");
  EXPECT_EQ(LocalPath("c:\\"), "/");
  // Without a drive letter only the slashes turn, and the path stays relative.
  EXPECT_EQ(LocalPath("rel\\x"), "rel/x");

  ULARGE_INTEGER freeToCaller{}, total{}, totalFree{};
  ASSERT_TRUE(GetDiskFreeSpaceEx("d:\\sub", &freeToCaller, &total, &totalFree));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_LE(freeToCaller.QuadPart, total.QuadPart);
  // Drive numbers count from 1 for A. Total sizes are compared because free space can change
  // between the two calls.
  EXPECT_EQ(DiskSize(4), static_cast<std::int64_t>(total.QuadPart));  // 4 is D
  EXPECT_FALSE(GetDiskFreeSpaceEx("d:\\missing", &freeToCaller, &total, &totalFree));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  setenv("QUILLA_DRIVE_Q", (d + "/missing").c_str(), 1);
  EXPECT_EQ(DiskFree(17), -1);  // 17 is Q
}

TEST(SysInfoTest, WindowsAndSystemFoldersAreMadeOnDemand) {
  std::string root = UseScratchConfig("folders");
  char buf[MAX_PATH + 1];
  UINT n = GetWindowsDirectory(buf, sizeof buf);
  EXPECT_EQ(std::string(buf), root + "/machine/Windows");
  EXPECT_EQ(n, std::strlen(buf));
  EXPECT_TRUE(std::filesystem::is_directory(buf));
  GetSystemDirectory(buf, sizeof buf);
  EXPECT_EQ(std::string(buf), root + "/machine/Windows/System32");
  EXPECT_TRUE(std::filesystem::is_directory(buf));
  char tiny[4];
  // Too small a buffer returns the room needed, zero included, whereas the success above returned
  // the bare length.
  EXPECT_EQ(GetWindowsDirectory(tiny, sizeof tiny), (root + "/machine/Windows").size() + 1);
}

TEST(SysInfoTest, TemporaryFilesGetFreeNames) {
  std::string dir = std::string(QUILLA_TEST_TMP) + "/tmpfiles";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  char a[MAX_PATH], b[MAX_PATH];
  // Number 0 asks for a free name and leaves the file in place, so the second call has to pick
  // another.
  UINT na = GetTempFileName(dir.c_str(), "_WWx", 0, a);
  UINT nb = GetTempFileName(dir.c_str(), "_WWx", 0, b);
  ASSERT_NE(na, 0u);
  ASSERT_NE(nb, 0u);
  EXPECT_STRNE(a, b);
  EXPECT_TRUE(std::filesystem::exists(a));
  EXPECT_EQ(std::filesystem::path(a).filename().string().substr(0, 3), "_WW");
  EXPECT_EQ(std::filesystem::path(a).extension(), ".tmp");
  EXPECT_EQ(GetTempFileName((dir + "/none").c_str(), "x", 0, a), 0u);
  // A number other than 0 is used as given, in hexadecimal: 0x1F makes "abc1F.tmp".
  EXPECT_EQ(GetTempFileName(dir.c_str(), "abc", 0x1F, a), 0x1Fu);
  EXPECT_EQ(std::string(a), dir + "/abc1F.tmp");
  setenv("TMPDIR", dir.c_str(), 1);
  char t[MAX_PATH];
  EXPECT_EQ(GetTempPath(sizeof t, t), dir.size() + 1);
  EXPECT_EQ(std::string(t), dir + "/");
}

TEST(SysInfoTest, PlatformIsNt) {
  OSVERSIONINFO v;
  ASSERT_TRUE(GetVersionEx(&v));
  EXPECT_EQ(v.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_GE(v.dwMajorVersion, 5u);
}

}  // namespace

namespace {

TEST(SysInfoTest, SystemTimeIsUtcAndLocalTimeFollowsTheZone) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  SYSTEMTIME st;
  GetSystemTime(&st);
  EXPECT_EQ(st.wYear, utc.tm_year + 1900);
  EXPECT_EQ(st.wMonth, utc.tm_mon + 1);
  EXPECT_LT(st.wMilliseconds, 1000);
  // Eight hours east, the local clock runs ahead of the system clock.
  const char* old = std::getenv("TZ");
  // Copied because setenv may invalidate the text getenv returned.
  String saved = old ? old : "";
  // POSIX zones count westward, so -8 means eight hours ahead of UTC.
  setenv("TZ", "CST-8", 1);
  tzset();
  SYSTEMTIME local;
  GetLocalTime(&local);
  GetSystemTime(&st);
  // Wraps across midnight: local 2 and UTC 18 give -16, then 8.
  int diff = ((local.wHour - st.wHour) % 24 + 24) % 24;
  EXPECT_EQ(diff, 8);
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST(SysInfoTest, EveryFileAnswersTheSameVersion) {
  // Starts at 7 so that the 0 checked below must have been written by the call.
  DWORD handle = 7;
  DWORD size = GetFileVersionInfoSize("comctl32.dll", &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(GetFileVersionInfoSize("", &handle), 0u);
  std::vector<char> buf(size);
  EXPECT_FALSE(GetFileVersionInfo("comctl32.dll", 0, size - 1, buf.data()));
  ASSERT_TRUE(GetFileVersionInfo("comctl32.dll", 0, size, buf.data()));
  void* p = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValue(buf.data(), "\\", &p, &len));
  ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  auto* fixed = static_cast<VS_FIXEDFILEINFO*>(p);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // The high word is the major version and the low word the minor: 0x0004 is 4 and 0x0047 is 71.
  EXPECT_GE(fixed->dwFileVersionMS, 0x00040047u) << "at least 4.71";
  ASSERT_TRUE(VerQueryValue(buf.data(), "\\StringFileInfo\\080403A8\\FileVersion", &p, &len));
  EXPECT_STREQ(static_cast<const char*>(p), "6.0.0.0");
  EXPECT_FALSE(VerQueryValue(buf.data(), "\\StringFileInfo\\080403A8\\NoSuchName", &p, &len));
  char junk[64] = {};
  EXPECT_FALSE(VerQueryValue(junk, "\\", &p, &len)) << "not a version block";
}

}  // namespace
