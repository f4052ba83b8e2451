/*
 * Drives the installer's wizard inside the test program and can hand work to a second process
 * under another account. SetUp turns the home and settings variables to a scratch folder and puts
 * two hooks on the thread; the helpers then queue keys and clicks and pump messages until the
 * wizard has dealt with them. The hooks are plain functions, so they share Boxes, LastBox and
 * BoxLeftOpen with the fixture through statics: a box that nothing answers sets BoxLeftOpen, and
 * PumpUntil then gives up at once. TearDown ends the wizard before it takes the hooks away.
 */
#include "InstallerTestSupport.h"
#include "../CheckedBuild.h"

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "InstallData.h"
#include "InstallSystem.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

String TextOf(HWND Wnd) {
  char text[1024] = {};
  GetWindowText(Wnd, text, sizeof text);
  return text;
}

// Param points to the caller's String, which lives through the enumeration. A caption "Error" over
// a static "Disk full" becomes "Error\nDisk full"; TRUE keeps the enumeration going.
BOOL CollectStatic(HWND Wnd, LPARAM Param) {
  char cls[32] = {};
  GetClassName(Wnd, cls, sizeof cls);
  const String text = TextOf(Wnd);
  if (SameText(cls, "Static") && !text.empty()) *reinterpret_cast<String*>(Param) += "\n" + text;
  return TRUE;
}

// Notes each message box once it takes the focus (its parts exist then).
HWND LastBox = nullptr;
LRESULT BoxWatcher(int Code, WPARAM W, LPARAM L) {
  if (Code == HCBT_ACTIVATE || Code == HCBT_SETFOCUS) {
    // The focus may land on a button inside the box, so the loop climbs to the box itself. It
    // stops at the first window that is no child, because GetParent of a popup would go on to its
    // owner.
    HWND top = reinterpret_cast<HWND>(W);
    while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD) && GetParent(top)) top = GetParent(top);
    char cls[32] = {};
    if (top) GetClassName(top, cls, sizeof cls);
    if (top && String(cls) == "#32770") {
      String text = TextOf(top);
      EnumChildWindows(top, CollectStatic, reinterpret_cast<LPARAM>(&text));
      auto& boxes = InstallerTest::Boxes();
      // One box is reported several times, on activation and as the focus moves. Later reports
      // replace the text of its entry instead of adding one. The test for empty matters when a
      // test cleared Boxes() while LastBox still names this window: back() needs an entry.
      if (top != LastBox || boxes.empty()) {
        boxes.push_back(text);
        LastBox = top;
      } else {
        boxes.back() = text;
      }
    }
  }
  return CallNextHookEx(nullptr, Code, W, L);
}

// A box of the installer waits for an answer: one whose loop finds nothing
// left in the queue (it goes idle) is one that nothing the test queued
// answers, and nothing else will. The test fails there, naming the box, and
// the box goes as if closed unanswered, so that the test ends now instead
// of at the suite's time limit. A test that answers a box from a timer says
// so with TTimedAnswer.
int TimedAnswers = 0;
bool BoxLeftOpen = false;
LRESULT UnansweredBoxWatcher(int Code, WPARAM W, LPARAM L) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(L);
  // WM_ENTERIDLE is sent to the box's owner, so the box is found in lParam and not in the window
  // the message is for.
  if (Code == HC_ACTION && call->message == WM_ENTERIDLE && call->wParam == MSGF_MESSAGEBOX && TimedAnswers == 0) {
    HWND box = reinterpret_cast<HWND>(call->lParam);
    String text = TextOf(box);
    EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&text));
    ADD_FAILURE() << "An installer box came up that nothing answers: " << text;
    DestroyWindow(box);
    // What the test waits for next will not come either.
    BoxLeftOpen = true;
  }
  return CallNextHookEx(nullptr, Code, W, L);
}

// A test stuck in a window's own loop ends the program, naming itself,
// long before the suite's limit.
const char* RunningTest = "";
// Runs as a signal handler, so it keeps to write and _exit, and to a name made ready beforehand:
// allocating or flushing streams here could hang on a lock the stopped code holds.
void TimeIsUp(int) {
  const char* tail = " ran past its time limit (a window of the installer left open?)\n";
  (void)!write(2, RunningTest, strlen(RunningTest));
  (void)!write(2, tail, strlen(tail));
  _exit(3);
}

}  // namespace

pid_t StartWorkAgain(const std::vector<String>& Work, const TThrowAwayAccount* As, int AnswerFd) {
  // Everything the child needs is made before the fork: it only changes
  // account and starts the program.
  char self[4096];
  // readlink adds no terminating zero, hence the byte kept free for it.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  self[n] = 0;
  std::string work = "QUILLA_TEST_WORK=";
  // Each part ends in a newline, so {"copy", "/a"} travels as "copy\n/a\n"; a part must not
  // contain a newline itself.
  for (const String& w : Work) work += w + "\n";
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QUILLA_TEST_WORK=", 17) != 0) env.emplace_back(*e);
  env.push_back(work);
  // These pointers lead into the strings of env, which must not grow or change from here on.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=InstallerWork.DISABLED_Run", disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self, filter.data(), disabled.data(), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    // The exit codes 125 to 127 tell a failed setup, change of account and program start apart,
    // and none of them equals kWorkDone.
    if (AnswerFd >= 0 && dup2(AnswerFd, 3) < 0) _exit(125);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet < 0 || dup2(quiet, 1) < 0) _exit(125);
    // Groups go first and the user last: once setuid has given up root, the process may no longer
    // change its groups.
    if (As && (setgroups(1, &As->Gid) != 0 || setgid(As->Gid) != 0 || setuid(As->Uid) != 0)) _exit(126);
    // After the change of account, which clears it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    execve(self, argv, envp.data());
    _exit(127);
  }
  return pid;
}

String RunWorkAgain(const std::vector<String>& Work, const TThrowAwayAccount* As) {
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "no pipe for the work " << Work.front();
    return {};
  }
  const pid_t pid = StartWorkAgain(Work, As, fds[1]);
  // The parent's copy of the writing end has to go, or the read below would not see the end of the
  // data when the child exits.
  close(fds[1]);
  String said;
  char buffer[512];
  // The answer is read before the child is waited for: a child blocked on a full pipe would not
  // end. With pid -1 nothing is read and the check below reports the failed start.
  for (ssize_t got; pid > 0 && ReadableWithinLimit(fds[0]) && (got = read(fds[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<size_t>(got));
  close(fds[0]);
  int status = -1;
  const bool ended = pid > 0 && WaitChildWithinLimit(pid, &status);
  EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == kWorkDone)
      << "the work " << Work.front() << (pid > 0 ? " did not end well, status " : " could not start, status ")
      << status;
  return said;
}

// The error code form keeps remove_all from throwing out of a destructor on a file system error.
TRemovedAtEnd::~TRemovedAtEnd() {
  std::error_code ec;
  fs::remove_all(std::string(Path), ec);
}

// A count and not a flag, so that several may live at once and the watcher stays quiet until the
// last has gone.
InstallerTest::TTimedAnswer::TTimedAnswer() { ++TimedAnswers; }
InstallerTest::TTimedAnswer::~TTimedAnswer() { --TimedAnswers; }

std::vector<String>& InstallerTest::Boxes() {
  static std::vector<String> boxes;
  return boxes;
}

void InstallerTest::SetUp() {
  InitApplication();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  Scratch = String(QUILLA_TEST_TMP) + "/" + info->name() + "/";
  std::error_code ec;
  // Cleared at the start and left alone by TearDown, so the files of a finished test can still be
  // looked at.
  fs::remove_all(Scratch, ec);
  Home = Scratch + "home/";
  fs::create_directories(Home + "Desktop");
  setenv("HOME", Home.c_str(), 1);
  setenv("XDG_DESKTOP_DIR", (Home + "Desktop").c_str(), 1);
  setenv("XDG_DATA_HOME", (Home + ".local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Home + ".config").c_str(), 1);
  setenv("QUILLA_CONFIG_HOME", (Scratch + "config").c_str(), 1);
  setenv("QUILLA_MACHINE_CONFIG", (Scratch + "machine").c_str(), 1);
  // A suite run through sudo installs for the test's own account.
  unsetenv("SUDO_USER");
  unsetenv("PKEXEC_UID");
  Boxes().clear();
  LastBox = nullptr;
  BoxLeftOpen = false;
  FHook = SetWindowsHookEx(WH_CBT, BoxWatcher, nullptr, GetCurrentThreadId());
  FIdleHook = SetWindowsHookEx(WH_CALLWNDPROC, UnansweredBoxWatcher, nullptr, GetCurrentThreadId());
  // Static, because RunningTest points into it and the alarm may read it long after SetUp has
  // returned.
  static std::string name;
  name = String(info->test_suite_name()) + "." + info->name();
  RunningTest = name.c_str();
  signal(SIGALRM, TimeIsUp);
  alarm(300 * kCheckedBuildSlowdown);
}

void InstallerTest::TearDown() {
  // The hooks and the alarm are still in force here, so a box or a hang while the wizard closes is
  // caught too.
  EndWizard();
  if (FHook) UnhookWindowsHookEx(FHook);
  if (FIdleHook) UnhookWindowsHookEx(FIdleHook);
  FHook = FIdleHook = nullptr;
  alarm(0);
}

TFormMain* InstallerTest::StartWizard() {
  EndWizard();
  // Run as root, the folder page starts in the programs folder: unless the
  // test names one, the test's home folder (root's, in its scratch folder)
  // stands for it.
  const char* home = std::getenv("HOME");
  setenv("QUILLA_PROGRAM_FILES", !ProgramsFolder.empty() ? ProgramsFolder.c_str() : home ? home : "", 1);
  Wizard = new TFormMain(nullptr);
  Wizard->Show();
  EXPECT_TRUE(PumpUntil([&] { return Wizard->Enabled(); })) << "the scan did not end";
  Pump();
  return Wizard;
}

void InstallerTest::EndWizard() {
  if (!Wizard) return;
  // An install still running is waited for: its worker reports to this window.
  const bool boxLeftOpen = std::exchange(BoxLeftOpen, false);
  PumpUntil([&] { return Wizard->Done() || Wizard->PageIndex() != 5; }, 120);
  BoxLeftOpen = boxLeftOpen;
  delete Wizard;
  Wizard = nullptr;
  Pump();
}

// Done is asked before the clock, so a condition already met answers true even with no time left.
// The limit is looked at between rounds; a slow message handler can overrun it.
bool InstallerTest::PumpUntil(const std::function<bool()>& Done, double Seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > end || BoxLeftOpen) return false;
    Application->ProcessMessages();
    CheckSynchronize(5);
  }
  return true;
}

void InstallerTest::Pump(int Rounds) {
  for (int i = 0; i < Rounds; ++i) {
    Application->ProcessMessages();
    CheckSynchronize(1);
  }
}

void InstallerTest::Next() {
  SimulateKey('N', SIM_ALT);
  Pump();
}

void InstallerTest::Click(TControl* Control) {
  const TPoint at = Control->ClientToScreen(TPoint(Control->Width() / 2, Control->Height() / 2));
  SimulateClick(at.x, at.y);
  Pump();
}

// An ASSERT that fails here leaves this helper but not the test that called it. The same holds for
// the other void helpers below.
void InstallerTest::Agree() {
  Click(Wizard->R21);
  ASSERT_TRUE(Wizard->R21->Checked());
  ASSERT_TRUE(Wizard->BitBtnNext->Enabled());
}

void InstallerTest::OpenTypePage() {
  StartWizard();
  Next();
  Agree();
  Next();
  Next();
  ASSERT_EQ(Wizard->PageIndex(), 3);
}

void InstallerTest::NextOnAReinstallEscaped() {
  OpenTypePage();
  ASSERT_TRUE(Wizard->Reuse());
  Boxes().clear();
  // Both keys are queued before anything is pumped. Pumped after the first, a box would find an
  // empty queue and UnansweredBoxWatcher would fail the test.
  SimulateKey('N', SIM_ALT);
  SimulateKey(VK_ESCAPE);
  Pump(10);
}

void InstallerTest::OpenPathPage() {
  OpenTypePage();
  Next();
  ASSERT_EQ(Wizard->PageIndex(), 4);
}

void InstallerTest::MakeInstalledProgram(const String& Root) {
  ASSERT_TRUE(CreateTargetDirs(Root));
  std::ofstream(Root + ProductFolder + ProgramFileName) << "#!/bin/sh\n";
  chmod((Root + ProductFolder + ProgramFileName).c_str(), 0755);
}

void InstallerTest::RunWizardToEnd(const String& Folder) {
  Next();
  ASSERT_EQ(Wizard->PageIndex(), 1);
  Agree();
  // Four presses are just enough to go from page 1 to page 5. If a page refuses Next, the loop
  // still ends and the wait below reports the failure.
  for (int i = 0; i < 4 && Wizard->PageIndex() < 5; ++i) {
    if (Wizard->PageIndex() == 4) {
      if (!Folder.empty()) {
        Wizard->InatallPath->SetPath(ExcludeTrailingPathDelimiter(Folder));
        // Lets the edit field take over the new path before it is checked.
        Pump();
      }
      // Never into a folder outside the test's own.
      ASSERT_EQ(Wizard->EditRootPath->Text().rfind(Scratch, 0), 0u) << Wizard->EditRootPath->Text();
    }
    Next();
  }
  ASSERT_TRUE(PumpUntil([&] { return Wizard->Done(); }, 120)) << "the install did not end";
  Pump();
}

void InstallerTest::Finish() {
  if (Wizard->cbRunProgram->Checked()) Click(Wizard->cbRunProgram);
  ASSERT_FALSE(Wizard->cbRunProgram->Checked());
  SimulateKey('S', SIM_ALT);
  Pump();
  EXPECT_FALSE(Wizard->Visible());
}

String InstallerTest::InstallAndFinish() {
  StartWizard();
  RunWizardToEnd();
  // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The caption is
  // read before Finish closes the window.
  EXPECT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  const String caption = Wizard->lbFinished->Caption();
  Finish();
  return caption;
}

void InstallerTest::InstallThroughSudo(const String& Name) {
  // Has to follow SetUp, which removes the variable, and come before the wizard starts. It stays
  // set until the next SetUp.
  setenv("SUDO_USER", Name.c_str(), 1);
  const passwd* pw = getpwnam(Name.c_str());
  ASSERT_NE(pw, nullptr) << Name;
  // Copied at once, since getpwnam's result may be overwritten by a later lookup.
  const String home = pw->pw_dir;
  StartWizard();
  RunWizardToEnd(home);
  ASSERT_EQ(Wizard->PageIndex(), 6) << Wizard->mInstallReport->Lines()->Text();
  Finish();
  EndWizard();
}

String InstallerTest::SavePng(const String& Name) {
  Pump();
  const String path = Scratch + Name + ".png";
  SaveScreenPng(path);
  return path;
}

String InstallerTest::Product(const String& Root) { return Root + ProductFolder; }

std::vector<String> InstallerTest::FilesEndingIn(const String& Folder, const String& Suffix) {
  std::vector<String> out;
  std::error_code ec;
  // A missing folder gives an empty list, and an error on the way ends the walk with what was
  // found so far. The order of the files is not fixed.
  for (auto it = fs::recursive_directory_iterator(Folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const String name = it->path().string();
    // The length is compared first, because for a name shorter than Suffix the subtraction below
    // would wrap round.
    if (it->is_regular_file() && name.size() >= Suffix.size() &&
        name.compare(name.size() - Suffix.size(), Suffix.size(), Suffix) == 0)
      out.push_back(name);
  }
  return out;
}

std::vector<String> InstallerTest::Lines(TMemo* Memo) {
  std::vector<String> out;
  for (int i = 0; i < Memo->Lines()->Count(); ++i) out.push_back(Memo->Lines()->Strings(i));
  return out;
}

std::string InstallerTest::ReadFile(const String& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

uid_t InstallerTest::OwnerOf(const String& Path) {
  struct stat st{};
  return lstat(Path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}
