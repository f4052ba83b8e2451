#include "shell/Mutex.h"

#include <gtest/gtest.h>

#include "ShellTestSupport.h"

namespace {

class MutexTest : public ::testing::Test {
 protected:
  void SetUp() override { UseScratchConfig(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
};

const char* const kName = "ZeltoQuilla软件";

TEST_F(MutexTest, ASecondProcessSeesTheMutexUntilTheFirstIsKilled) {
  ChildProcess first({"mutex", kName});
  ASSERT_EQ(first.ReadLine(), "created");

  SetLastError(12345);
  HANDLE h = CreateMutex(nullptr, FALSE, kName);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(CloseHandle(h));
  {
    ChildProcess second({"mutex", kName});
    EXPECT_EQ(second.ReadLine(), "exists");
  }

  first.Kill();  // SIGKILL: the process cannot clean up
  h = CreateMutex(nullptr, FALSE, kName);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Now this process holds it, and another one sees that.
  ChildProcess third({"mutex", kName});
  EXPECT_EQ(third.ReadLine(), "exists");
  third.Kill();
  CloseHandle(h);
}

TEST_F(MutexTest, NamesAreKeptApartAndReleasedOnClose) {
  HANDLE a = CreateMutex(nullptr, FALSE, "Global\\one/two");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE b = CreateMutex(nullptr, FALSE, "Global\\one_two");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE again = CreateMutex(nullptr, FALSE, "Global\\one/two");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  CloseHandle(again);
  CloseHandle(a);
  HANDLE after = CreateMutex(nullptr, FALSE, "Global\\one/two");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(after);
  CloseHandle(b);
  EXPECT_FALSE(CloseHandle(b));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(MutexTest, OnlyTheOwnerReleases) {
  HANDLE notOwned = CreateMutex(nullptr, FALSE, "release-a");
  EXPECT_FALSE(ReleaseMutex(notOwned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  HANDLE owned = CreateMutex(nullptr, TRUE, "release-b");
  EXPECT_TRUE(ReleaseMutex(owned));
  EXPECT_FALSE(ReleaseMutex(owned));
  HANDLE unnamed = CreateMutex(nullptr, TRUE, nullptr);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(ReleaseMutex(unnamed));
  for (HANDLE h : {notOwned, owned, unnamed}) CloseHandle(h);
}

}  // namespace
