// Text formats from damaged files: options files, registry files, form
// files, rich text and web pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "classes/FormText.h"
#include "comctl/RtfDocument.h"
#include "rtl/IniFiles.h"
#include "rtl/Strings.h"
#include "shell/RegImport.h"
#include "web/Html.h"

namespace {

// Feeds byte strings derived from sample files to the program's text readers. Each test passes a
// fixture's bytes and a callback to fuzz::Run, and the callback runs one reader on whatever bytes
// it is given. Most results are dropped, so those tests ask only that the reader comes back; the
// registry import's result is checked too. The options readers take a path, so their bytes go
// through a scratch file first.
String Scratch(const String& name) { return String(QUILLA_TEST_TMP) + "/" + name; }

void WriteBytes(const String& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so a reader opened next finds the
  // bytes on disk; trunc keeps a longer earlier input from leaving its tail.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(FuzzText, OptionsFiles) {
  const String path = Scratch("options.ini");
  fuzz::Run("ini", fuzz::ReadFixture("rtl/options_gbk.ini"), [&](const std::string& bytes) {
    WriteBytes(path, bytes);
    TMemIniFile ini(path);
    TStringList sections, values;
    ini.ReadSections(&sections);
    for (int i = 0; i < sections.Count(); ++i) ini.ReadSectionValues(sections[i], &values);
    TIniFile direct(path);
    direct.ReadSections(&sections);
    // Damaged bytes may yield no section at all, so index 0 is read only after the count.
    if (sections.Count() > 0) direct.ReadSectionValues(sections[0], &values);
  });
}

TEST(FuzzText, RegistryFiles) {
  // The store lives in this test's scratch folder.
  const String root = Scratch("registry");
  std::filesystem::create_directories(root);
  // The 1 replaces a value already in the environment; all three are set before the first import
  // runs.
  setenv("QUILLA_CONFIG_HOME", (root + "/user").c_str(), 1);
  setenv("QUILLA_MACHINE_CONFIG", (root + "/machine").c_str(), 1);
  setenv("QUILLA_RUNTIME_DIR", (root + "/run").c_str(), 1);
  for (const char* fixture : {"shell/CtroPanelReg-gbk.reg", "shell/CtroPanelReg-utf16.reg"}) {
    fuzz::Run(fixture, fuzz::ReadFixture(fixture), [](const std::string& bytes) {
      TRegImportResult r = ImportRegBytes(bytes, "fuzz.reg");
      // Refusing the bytes is an accepted outcome, but a refusal must carry a message.
      if (!r.Ok) {
        EXPECT_FALSE(r.Message.empty());
      }
    }, 1000, 2);
  }
}

TEST(FuzzText, FormFiles) {
  for (const char* fixture : {"vcl/TestBaseForm.dfm", "classes/TestModule.dfm"}) {
    fuzz::Run(fixture, fuzz::ReadFixture(fixture), [](const std::string& bytes) { ParseFormText(bytes); }, 1500, 2);
  }
}

TEST(FuzzText, RichText) {
  fuzz::Run("rtf", fuzz::ReadFixture("comctl/note-gbk.rtf"), [](const std::string& bytes) {
    RtfDocument doc = ReadRtf(bytes);
    // Writing back whatever was read puts the writer through documents built from damaged input.
    WriteRtf(doc);
  });
}

TEST(FuzzText, WebPages) {
  for (const char* fixture : {"web/news.html", "web/gbk.html"}) {
    fuzz::Run(fixture, fuzz::ReadFixture(fixture), [](const std::string& bytes) {
      // The charset is looked up in the raw bytes, before they are converted.
      std::unique_ptr<THtmlNode> root = ParseHtml(HtmlBytesToUtf8(bytes, HtmlDeclaredCharset(bytes)));
      HtmlTitle(root.get());
    }, 1500, 2);
  }
}

}  // namespace
