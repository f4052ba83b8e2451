#include "shell/ShellApi.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ShellTestSupport.h"
#include "shell/Sound.h"
#include "shell/SysInfo.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A world of stand-in desktop programs: each writes its arguments (one per
// line) and its working folder to <log>/<program>.log.
class ShellApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = UseScratchConfig(::testing::UnitTest::GetInstance()->current_test_info()->name());
    Bin = Root + "/bin";
    Logs = Root + "/logs";
    fs::create_directories(Bin);
    fs::create_directories(Logs);
    SavedPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", Bin.c_str(), 1);  // only the stand-ins are found
    setenv("HOME", (Root + "/home").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DESKTOP_DIR");
  }
  void TearDown() override { setenv("PATH", SavedPath.c_str(), 1); }

  void Tool(const std::string& name, const std::string& extra = "") {
    std::string file = Bin + "/" + name;
    std::ofstream f(file);
    f << "#!/bin/sh\n"
      << "for a in \"$@\"; do echo \"$a\"; done > '" << Logs << "/" << name << ".tmp'\n"
      << "pwd >> '" << Logs << "/" << name << ".tmp'\n"
      << "/bin/mv '" << Logs << "/" << name << ".tmp' '" << Logs << "/" << name << ".log'\n"
      << extra;
    f.close();
    chmod(file.c_str(), 0755);
  }

  // What the stand-in wrote (waiting for it up to two minutes, as it runs
  // detached and a loaded machine may start it late).
  std::vector<std::string> Log(const std::string& name) {
    std::string file = Logs + "/" + name + ".log";
    const auto until = std::chrono::steady_clock::now() + 2min;
    while (!fs::exists(file) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  static int Run(const char* op, const std::string& file, const char* params = nullptr, const char* dir = nullptr) {
    return ShellExecuteResult(ShellExecute(nullptr, op, file.c_str(), params, dir, 1));
  }

  std::string Root, Bin, Logs, SavedPath;
};

TEST_F(ShellApiTest, AddressesGoToTheOpenerAsOneArgument) {
  EXPECT_EQ(Run("open", "https://example.com/a b?x=1&y=$HOME"), SE_ERR_NOASSOC);  // no opener yet
  Tool("xdg-open");
  EXPECT_GT(Run("OPEN", "https://example.com/a b?x=1&y=$HOME"), 32);
  auto log = Log("xdg-open");
  ASSERT_GE(log.size(), 1u);
  EXPECT_EQ(log[0], "https://example.com/a b?x=1&y=$HOME");
  EXPECT_EQ(Run("print", "https://example.com"), SE_ERR_NOASSOC);
}

TEST_F(ShellApiTest, HelpFilesAndTheirFailures) {
  std::string helps = Root + "/Helps";
  fs::create_directories(helps);
  std::ofstream(helps + "/KCHelps.chm") << "help";
  // Nothing here opens it: the program reports the help as not found.
  EXPECT_LE(Run("open", helps + "/KCHelps.chm"), 32);
  EXPECT_EQ(Run("open", helps + "/Missing.chm"), SE_ERR_FNF);
  EXPECT_EQ(Run("open", Root + "/NoFolder/KCHelps.chm"), SE_ERR_PNF);
  Tool("xdg-open");
  EXPECT_GT(Run("open", helps + "/KCHelps.chm"), 32);
  EXPECT_EQ(Log("xdg-open")[0], helps + "/KCHelps.chm");
  // An HTML-help viewer comes first when there is one.
  Tool("xchm");
  EXPECT_GT(Run(nullptr, "KCHelps.chm", nullptr, helps.c_str()), 32);
  EXPECT_EQ(Log("xchm")[0], helps + "/KCHelps.chm");
}

TEST_F(ShellApiTest, TheCalculatorIsTheOneInstalledHere) {
  char windows[MAX_PATH];
  GetWindowsDirectory(windows, sizeof windows);
  std::string calc = std::string(windows) + "\\System32\\calc.exe";
  EXPECT_EQ(Run("open", calc), SE_ERR_FNF);
  Tool("mate-calc");
  EXPECT_GT(Run("open", calc), 32);
  EXPECT_FALSE(Log("mate-calc").empty());
}

TEST_F(ShellApiTest, ProgramsStartWithTheirArgumentsWithoutBeingWaitedFor) {
  std::string folder = Root + "/Zelto软件/Quilla管理软件";
  fs::create_directories(folder);
  std::string program = folder + "/Quilla";
  {
    std::ofstream f(program);
    f << "#!/bin/sh\n"
      << "echo \"$1|$2\" > '" << Logs << "/quilla.tmp'; pwd >> '" << Logs << "/quilla.tmp'\n"
      << "/bin/mv '" << Logs << "/quilla.tmp' '" << Logs << "/quilla.log'\n"
      // It runs on until the test lets it go (or two minutes have passed),
      // then notes its end; only the shell's own commands are on its path.
      << "i=0; while [ $i -lt 1200 ] && [ ! -e '" << Logs << "/quilla.go' ]; do /bin/sleep 0.1; i=$((i + 1)); done\n"
      << "echo done > '" << Logs << "/quilla_end.log'\n";
  }
  chmod(program.c_str(), 0755);
  // The installer names the program with ".exe".
  EXPECT_GT(Run("open", folder + "/Quilla.exe", "\"two words\" x"), 32);
  auto log = Log("quilla");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "two words|x");
  EXPECT_EQ(log[1], folder);  // started in its own folder
  EXPECT_FALSE(fs::exists(Logs + "/quilla_end.log"));  // still running: nobody waited
  // Let it go and see it end, before the folder goes (it would note its end
  // in the next test's folder).
  std::ofstream(Logs + "/quilla.go").put('\n');
  EXPECT_FALSE(Log("quilla_end").empty());
}

TEST_F(ShellApiTest, CreateProcessFindsProgramsOrSaysItCannot) {
  STARTUPINFO si;
  PROCESS_INFORMATION pi;
  std::string line = " register.exe " + Root + "/x.dll /SYSTEM";
  EXPECT_FALSE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(WinExec(line.c_str(), 0), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
  Tool("register");
  ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_GT(pi.dwProcessId, 0u);
  auto log = Log("register");
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], Root + "/x.dll");
  EXPECT_EQ(log[1], "/SYSTEM");
}

TEST(CommandLineTest, SplitsAsThePlatformsProgramsDo) {
  struct Case {
    const char* Line;
    std::vector<std::string> Args;
  } cases[] = {
      {"a b\tc", {"a", "b", "c"}},
      {"  \"two words\"  x ", {"two words", "x"}},
      {"\"\" x", {"", "x"}},
      {"a\\\\b", {"a\\\\b"}},
      {"\"a\\\"b\"", {"a\"b"}},
      {"\"c:\\dir\\\\\" next", {"c:\\dir\\", "next"}},
      {"say\"\" \"it\"\"s\"", {"say", "it\"s"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.Line), c.Args) << c.Line;
}

TEST_F(ShellApiTest, SpecialFoldersComeFromTheUsersFolders) {
  std::string home = Root + "/home";
  EXPECT_EQ(SpecialFolder(CSIDL_DESKTOPDIRECTORY), home + "/Desktop");
  EXPECT_EQ(SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY), home + "/Desktop");
  EXPECT_EQ(SpecialFolder(CSIDL_COMMON_PROGRAMS), home + "/.local/share/applications");
  EXPECT_EQ(SpecialFolder(CSIDL_APPDATA), home + "/.config");
  setenv("XDG_DATA_HOME", (Root + "/data").c_str(), 1);
  EXPECT_EQ(SpecialFolder(CSIDL_PROGRAMS), Root + "/data/applications");
  char path[MAX_PATH];
  EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, CSIDL_COMMON_PROGRAMS, FALSE));  // not there yet
  EXPECT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_COMMON_PROGRAMS, TRUE));
  EXPECT_EQ(std::string(path), Root + "/data/applications");
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_SYSTEM, FALSE));
  EXPECT_EQ(std::string(path), Root + "/machine/Windows/System32");
  EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 0x7777, TRUE));
}

// A Chinese desktop names its desktop folder ~/桌面 in the user's folder
// settings: the link must land there, not in a new ~/Desktop.
TEST_F(ShellApiTest, TheDesktopIsTheFolderTheUsersFolderSettingsName) {
  const std::string home = Root + "/home";
  const std::string config = Root + "/xdg-config";
  fs::create_directories(config);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  struct Case {
    std::string Lines;
    std::string Desktop;
  } cases[] = {
      {"# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\nXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n", home + "/桌面"},
      {"XDG_DESKTOP_DIR=\"/srv/共享 桌面/\"\n", "/srv/共享 桌面"},
      {"  XDG_DESKTOP_DIR=\"$HOME/A \\\"B\\\"\"\n", home + "/A \"B\""},
      {"XDG_DESKTOP_DIR=relative/path\n", home + "/Desktop"},  // not a value the settings may hold
      {"XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n", home + "/Desktop"},
      {"", home + "/Desktop"},
      // Far larger than any folder settings: not read at all.
      {"XDG_DESKTOP_DIR=\"$HOME/桌面\"\n" + std::string(70 * 1024, '#') + "\n", home + "/Desktop"},
  };
  for (const Case& c : cases) {
    std::ofstream(config + "/user-dirs.dirs", std::ios::trunc) << c.Lines;
    EXPECT_EQ(SpecialFolder(CSIDL_DESKTOPDIRECTORY), c.Desktop) << c.Lines;
    EXPECT_EQ(SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY), c.Desktop) << c.Lines;
  }
  // The settings' documents folder is read the same way.
  std::ofstream(config + "/user-dirs.dirs", std::ios::trunc) << "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n";
  EXPECT_EQ(XdgUserDir("DOCUMENTS"), home + "/文档");
  EXPECT_EQ(XdgUserDir("DESKTOP"), "");
  // An explicit XDG_DESKTOP_DIR still comes first.
  setenv("XDG_DESKTOP_DIR", (Root + "/explicit").c_str(), 1);
  EXPECT_EQ(SpecialFolder(CSIDL_DESKTOPDIRECTORY), Root + "/explicit");
  unsetenv("XDG_DESKTOP_DIR");
  unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ShellApiTest, ShellLinksAreDesktopEntries) {
  std::string product = Root + "/opt/Zelto软件/Quilla管理软件/";
  fs::create_directories(product);
  std::ofstream(product + "Quilla") << "#!/bin/sh\n";
  chmod((product + "Quilla").c_str(), 0755);
  std::ofstream(product + "服务条款.pdf") << "%PDF";
  char programs[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, programs, CSIDL_COMMON_PROGRAMS, TRUE));
  std::string group = std::string(programs) + "/Zelto软件/Quilla管理软件";
  fs::create_directories(group);

  TShellLink link;
  EXPECT_EQ(link.Save(group + "/Quilla.lnk"), E_INVALIDARG);  // no target
  link.SetPath(product + "Quilla.exe");
  link.SetWorkingDirectory(product);
  link.SetArguments("/shop \"A B\" 100%");
  link.SetDescription("Quilla 管理软件");
  link.SetCategories("Office;Finance;");
  ASSERT_EQ(link.Save(group + "/Quilla.lnk"), S_OK);
  std::string file = group + "/Quilla.desktop";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_TRUE((fs::status(file).permissions() & fs::perms::owner_exec) != fs::perms::none);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Type=Application\n"), std::string::npos);
  EXPECT_NE(text.str().find("Name=Quilla\n"), std::string::npos);
  EXPECT_NE(text.str().find("Exec=" + product + "Quilla /shop \"A B\" \"100%%\"\n"), std::string::npos)
      << text.str();
  EXPECT_NE(text.str().find("Path=" + product + "\n"), std::string::npos);
  // The desktop knows the program's window by its class, the file's name.
  EXPECT_NE(text.str().find("StartupWMClass=Quilla\n"), std::string::npos) << text.str();
  // Where an applications menu files the entry.
  EXPECT_NE(text.str().find("Categories=Office;Finance;\n"), std::string::npos) << text.str();

  TShellLink back;
  ASSERT_EQ(back.Load(group + "/Quilla.lnk"), S_OK);
  EXPECT_EQ(back.GetPath(), product + "Quilla.exe");
  EXPECT_EQ(back.GetArguments(), "/shop \"A B\" 100%");
  EXPECT_EQ(back.GetWorkingDirectory(), product);
  EXPECT_EQ(back.GetDescription(), "Quilla 管理软件");
  EXPECT_EQ(back.GetCategories(), "Office;Finance;");

  TShellLink doc;
  doc.SetPath(product + "服务条款.pdf");
  ASSERT_EQ(doc.Save(group + "/服务条款.lnk"), S_OK);
  std::ifstream docIn(group + "/服务条款.desktop");
  std::stringstream docText;
  docText << docIn.rdbuf();
  EXPECT_NE(docText.str().find("Type=Link\nURL=file://" + product + "服务条款.pdf\n"), std::string::npos);

  EXPECT_EQ(link.Save(Root + "/no/such/folder/Quilla.lnk"), E_FAIL);
}

TEST_F(ShellApiTest, SoundIsSilentWithoutADevice) {
  setenv("QUILLA_DISPLAY", "headless", 1);
  EXPECT_FALSE(SoundAvailable());
  EXPECT_FALSE(PlaySound((Root + "/checkout.wav").c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT));
  EXPECT_TRUE(Beep(750, 300));
}

}  // namespace
