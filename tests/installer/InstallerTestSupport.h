// The installer end to end: each test gets a scratch folder that stands for
// the user's home (with the desktop and menu folders below it) and for the
// registry store, starts the wizard as the technician does and drives it
// with keys and clicks, reading what it shows.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "../ThrowAwayAccount.h"
#include "../WaitLimit.h"
#include "UMain.h"

// Work a test has done in a process of its own, as the account As when one
// is given: this test program started again, running only the disabled
// test InstallerWork.DISABLED_Run, which does the work named by Work (its
// kind, then its arguments) and writes its answer to descriptor 3, here
// AnswerFd. Started again, not only forked: a forked copy of a program with
// other threads (the installer's worker, the signal watcher) keeps the
// locks they held at that moment, the checked build's allocator among
// them, with nobody left to let them go. The process ends with the test
// program. StartWorkAgain answers the process (-1 when it could not be
// started); RunWorkAgain waits for its answer and its end, within the
// limit, and fails the test when it did not end well.
// The work's own exit code once it is done (a skip or a failure of the
// program started again ends otherwise).
inline constexpr int kWorkDone = 42;
pid_t StartWorkAgain(const std::vector<String>& Work, const TThrowAwayAccount* As, int AnswerFd);
String RunWorkAgain(const std::vector<String>& Work, const TThrowAwayAccount* As = nullptr);

// Removes a folder with everything in it when it goes: what a test made
// for other accounts does not outlive it, also when it fails.
struct TRemovedAtEnd {
  String Path;
  ~TRemovedAtEnd();
};

class InstallerTest : public ::testing::Test {
 public:
  // Message box texts (caption, then text) since the test started.
  static std::vector<String>& Boxes();
  // While one lives, a box may wait for an answer that a timer gives: it
  // does not fail the test when its loop goes idle.
  struct TTimedAnswer {
    TTimedAnswer();
    ~TTimedAnswer();
    TTimedAnswer(const TTimedAnswer&) = delete;
    TTimedAnswer& operator=(const TTimedAnswer&) = delete;
  };

 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the wizard and shows it; the scan runs until the window is enabled.
  TFormMain* StartWizard();
  // Closes and frees the wizard when it is still there.
  void EndWizard();
  // Runs the queued messages until Done answers true or Seconds pass.
  static bool PumpUntil(const std::function<bool()>& Done, double Seconds = kWaitLimit.count());
  static void Pump(int Rounds = 5);
  // Presses the Next button with its accelerator key, as a user does.
  void Next();
  // Clicks a control in its middle.
  static void Click(TControl* Control);
  // Page 1: the agreement accepted.
  void Agree();
  // A new wizard taken from its start to the install-type page (page 3).
  void OpenTypePage();
  // A new wizard taken from its start to the folder page (page 4).
  void OpenPathPage();
  // A new wizard on the install-type page of a reinstall, Next pressed
  // there and what comes up answered with Escape; Boxes() holds only the
  // boxes shown meanwhile.
  void NextOnAReinstallEscaped();
  // The product folders below Root with a stand-in program in them.
  static void MakeInstalledProgram(const String& Root);
  // The whole wizard from the scan to the finish (or error) page into the
  // folder the path page shows, or Folder chosen there; leaves the wizard
  // on that page.
  void RunWizardToEnd(const String& Folder = {});
  // Closes the wizard on the finish page with its Exit button, without
  // starting the program.
  void Finish();
  // A whole install into the folder the path page shows, closed on its
  // finish page; answers the finish page's caption.
  String InstallAndFinish();
  // A whole install run by root through sudo from the account Name into
  // its home (chosen on the folder page), ended on the finish page.
  void InstallThroughSudo(const String& Name);
  // Saves the screen as <scratch>/<Name>.png.
  String SavePng(const String& Name);

  // The product folder of an install into Root.
  static String Product(const String& Root);
  // Every regular file below Folder whose name ends in Suffix.
  static std::vector<String> FilesEndingIn(const String& Folder, const String& Suffix);
  // The lines of a memo, first to last.
  static std::vector<String> Lines(TMemo* Memo);
  // A file's bytes (none when it cannot be read).
  static std::string ReadFile(const String& Path);
  // The account owning Path itself (a link's own owner), or -1.
  static uid_t OwnerOf(const String& Path);

  String Scratch;  // ends in '/'
  String Home;     // ends in '/'
  String ProgramsFolder;  // where a root install starts; empty: Home
  TFormMain* Wizard = nullptr;

 private:
  HHOOK FHook = nullptr;
  HHOOK FIdleHook = nullptr;
};
