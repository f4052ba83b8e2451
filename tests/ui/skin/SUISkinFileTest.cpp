// Skin files built by the test itself: a ZIP-format archive starting with
// "SK" whose member SKINDATA.SK2 (deflated, optionally encrypted) holds the
// chain of entries. Good files are read by key; damaged ones raise a clear
// error and leave the components on the built-in style.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>

#include "SkinFileWriter.h"
#include "skin/SUI2Define.h"
#include "skin/SUI2SkinReader.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUICheckBox.h"
#include "skin/SUIMgr.h"
#include "skin/SUIPageControl.h"
#include "skin/SUIPublic.h"
#include "skin/SUIScrollBar.h"
#include "skin/SUISideChannel.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUITitleBar.h"
#include "skin/SUITrackBar.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "vcl/Forms.h"

extern char** environ;

namespace {

using namespace skin_file_writer;

Bytes IntData(std::int32_t v) {
  Bytes b;
  Put32(b, static_cast<std::uint32_t>(v));
  return b;
}

// The bitmap file of a picture.
Bytes SavedBitmap(TBitmap& bmp) {
  TMemoryStream stream;
  bmp.SaveToStream(&stream);
  Bytes b(static_cast<std::size_t>(stream.Size()));
  stream.SetPosition(0);
  stream.ReadBuffer(b.data(), static_cast<int>(b.size()));
  return b;
}

Bytes BitmapData(int w, int h, TColor color) {
  TBitmap bmp;
  bmp.SetSize(w, h);
  bmp.Canvas()->Brush()->SetColor(color);
  bmp.Canvas()->FillRect(Rect(0, 0, w, h));
  return SavedBitmap(bmp);
}

std::vector<TEntry> GoodEntries() {
  return {
      {"SKIN2_BUTTON", 0, BitmapData(60, 21, clRed)},
      {"SKIN2_BUTTONFONTCOLOR", 1, IntData(0x00123456)},
      {"SKIN2_FORMCOLOR", 1, IntData(-7)},
      {"SKIN2_TITLEBARCAPTIONTOP", 1, IntData(9)},
      {"SKIN2_BUTTONTRANS", 2, {1}},
      {"SKIN2_TITLEFIVESECT", 2, {0}},
      {"SKIN2_NOTE", 3, {'h', 'i'}},
      {"SKIN2_IGNORED", 9, {1, 2, 3}},
  };
}

String WriteFile(const String& name, const Bytes& bytes) {
  String path = String(QUILLA_TEST_TMP) + "/" + name;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

class SkinFileTest : public ::testing::Test {
 protected:
  void SetUp() override { InitApplication(); }
};

TEST_F(SkinFileTest, ReadsColoursPicturesIntegersAndSwitchesByKey) {
  for (bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "stored blocks" : "fixed Huffman");
    TArchiveOptions o;
    o.Stored = stored;
    String path = WriteFile("good.skn", Archive(SkinData(GoodEntries()), o).Data);
    TsuiFileTheme theme(nullptr);
    EXPECT_EQ(theme.GetColor(SKIN2_FORMCOLOR), 0);  // nothing loaded yet
    theme.SetThemeFile(path);
    ASSERT_TRUE(theme.Ready()) << theme.LastError();
    EXPECT_EQ(theme.ThemeFile(), path);
    EXPECT_EQ(theme.GetColor(SKIN2_BUTTONFONTCOLOR), 0x00123456);
    EXPECT_EQ(theme.GetColor(SKIN2_FORMCOLOR), -7);
    EXPECT_EQ(theme.GetColor(SKIN2_MENUBARSTARTCOLOR), -1);  // missing key
    EXPECT_EQ(theme.GetInt(SKIN2_TITLEBARCAPTIONTOP), 9);
    EXPECT_TRUE(theme.GetBool(SKIN2_BUTTONTRANS));
    EXPECT_FALSE(theme.GetBool(SKIN2_TITLEFIVESECT));
    EXPECT_FALSE(theme.GetBool(SKIN2_TABCONTROLTRANS));
    TBitmap* button = theme.GetBitmap(SKIN2_BUTTON);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Width(), 60);
    EXPECT_EQ(ColorToRGB(button->Canvas()->Pixels(5, 5)), ColorToRGB(clRed));
    EXPECT_EQ(theme.GetBitmap(SKIN2_CHECKBOX), nullptr);
    TBitmap part;
    theme.GetBitmapPart(SKIN2_BUTTON, &part, 3, 3);
    EXPECT_EQ(part.Width(), 20);
    EXPECT_EQ(part.Height(), 21);
    theme.GetBitmapPart(SKIN2_BUTTON, &part, 0, 0);
    EXPECT_EQ(part.Width(), 60);
  }
}

TEST_F(SkinFileTest, MemberNameIsFoundWithoutRegardToCase) {
  TArchiveOptions o;
  o.MemberName = "skindata.sk2";
  Tsk2SkinFileReader reader;
  reader.LoadFromBytes(Archive(SkinData(GoodEntries()), o).Data, "");
  EXPECT_TRUE(reader.Loaded());
  EXPECT_EQ(reader.GetText("SKIN2_NOTE"), "hi");
}

TEST_F(SkinFileTest, EncryptedSkinNeedsItsPassword) {
  TArchiveOptions o;
  o.Password = "secret";
  String path = WriteFile("sealed.skn", Archive(SkinData(GoodEntries()), o).Data);
  TsuiFileTheme theme(nullptr);
  theme.SetThemeFile(path);
  EXPECT_FALSE(theme.Ready());  // no password: silently not ready
  theme.SetPassword("wrong");
  EXPECT_FALSE(theme.Ready());
  theme.SetPassword("secret");  // reloads
  EXPECT_TRUE(theme.Ready()) << theme.LastError();
  EXPECT_EQ(theme.GetInt(SKIN2_TITLEBARCAPTIONTOP), 9);
}

TEST_F(SkinFileTest, MissingFileChangesNothing) {
  String path = WriteFile("keep.skn", Archive(SkinData(GoodEntries())).Data);
  TsuiFileTheme theme(nullptr);
  theme.SetThemeFile(path);
  ASSERT_TRUE(theme.Ready());
  theme.SetThemeFile(String(QUILLA_TEST_TMP) + "/no-such-folder/none.skn");
  EXPECT_EQ(theme.ThemeFile(), path);
  EXPECT_TRUE(theme.Ready());
}

TEST_F(SkinFileTest, DynamicHuffmanDataInflates) {
  auto read = [](const String& name) {
    std::ifstream f(String(QUILLA_TEST_DATA) + "/skin/" + name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  Bytes packed = read("dynamic.deflate"), text = read("dynamic.txt");
  ASSERT_FALSE(packed.empty());
  ASSERT_EQ((packed[0] >> 1) & 3, 2);  // the fixture is one dynamic block
  EXPECT_EQ(InflateRaw(packed.data(), packed.size(), text.size()), text);
  // One byte short of room: refused rather than overrun.
  EXPECT_THROW(InflateRaw(packed.data(), packed.size(), text.size() - 1), ESkinFileError);
}

// Damaged files: each raises "Failed to read skin file!" with its reason, the
// file theme is not ready, and a linked button falls back to DeepBlue.
TEST_F(SkinFileTest, DamagedFilesRaiseAClearErrorAndKeepTheBuiltInStyle) {
  struct Case {
    const char* name;
    std::function<Bytes()> make;
  };
  auto withEntries = [](std::function<void(Bytes&)> change) {
    Bytes data = SkinData(GoodEntries());
    change(data);
    return Archive(data).Data;
  };
  const std::size_t firstRecord = 24;
  const Case cases[] = {
      {"truncated", [] {
         Bytes z = Archive(SkinData(GoodEntries())).Data;
         z.resize(z.size() / 2);
         return z;
       }},
      {"PK signature", [] {
         TArchiveOptions o;
         o.First = 'P';
         return Archive(SkinData(GoodEntries()), o).Data;
       }},
      {"central directory offset", [] {
         Bytes z = Archive(SkinData(GoodEntries())).Data;
         Set32(z, z.size() - 6, 0xFFFFFF00u);
         return z;
       }},
      {"member header offset", [] {
         TArchive a = Archive(SkinData(GoodEntries()));
         Set32(a.Data, a.CentralEntry + 42, 0x7FFFFFF0u);
         return a.Data;
       }},
      {"compressed size", [] {
         TArchive a = Archive(SkinData(GoodEntries()));
         Set32(a.Data, a.CentralEntry + 20, 0x7FFFFFF0u);
         return a.Data;
       }},
      {"uncompressed size", [] {
         TArchive a = Archive(SkinData(GoodEntries()));
         Set32(a.Data, a.CentralEntry + 24, 10);
         return a.Data;
       }},
      {"bad DEFLATE block type", [] {
         TArchive a = Archive(SkinData(GoodEntries()));
         a.Data[a.MemberData] = 0x07;  // final block of the reserved type 3
         return a.Data;
       }},
      {"bad DEFLATE code", [] {
         TArchive a = Archive(SkinData(GoodEntries()));
         // Fixed literal/length codes 286 and 287 are never valid.
         TBitWriter w;
         w.Bits(1, 1);
         w.Bits(1, 2);
         w.Code(0xC0 + 287 - 280, 8);
         Bytes bad = w.Finish();
         std::copy(bad.begin(), bad.end(), a.Data.begin() + static_cast<std::ptrdiff_t>(a.MemberData));
         return a.Data;
       }},
      {"missing member", [] {
         TArchiveOptions o;
         o.MemberName = "OTHER.SK2";
         return Archive(SkinData(GoodEntries()), o).Data;
       }},
      {"first entry offset", [&] { return withEntries([](Bytes& d) { Set32(d, 20, 100000); }); }},
      {"entry data offset", [&] { return withEntries([&](Bytes& d) { Set32(d, firstRecord + 65, 0x7FFFFFFFu); }); }},
      {"entry data size", [&] { return withEntries([&](Bytes& d) { Set32(d, firstRecord + 69, 0xFFFFFFF0u); }); }},
      {"entry chain loops", [&] { return withEntries([&](Bytes& d) { Set32(d, firstRecord + 73, firstRecord); }); }},
      {"header too long", [&] { return withEntries([](Bytes& d) { Set32(d, 12, 200); }); }},
      {"bad picture", [&] { return withEntries([&](Bytes& d) { d[firstRecord + 77] = 'X'; }); }},
      {"integer of 8 bytes", [] {
         auto entries = GoodEntries();
         entries[1].Data = {1, 2, 3, 4, 5, 6, 7, 8};
         return Archive(SkinData(entries)).Data;
       }},
  };
  InitApplication();
  auto* form = new TForm(nullptr);
  String goodPath = WriteFile("base.skn", Archive(SkinData(GoodEntries())).Data);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes damaged = c.make();
    Tsk2SkinFileReader reader;
    try {
      reader.LoadFromBytes(damaged, "");
      ADD_FAILURE() << "no error";
    } catch (const ESkinFileError& e) {
      EXPECT_EQ(e.Message.rfind("Failed to read skin file!", 0), 0u) << e.Message;
      EXPECT_GT(e.Message.size(), String("Failed to read skin file!").size()) << "the reason is named";
    }
    EXPECT_FALSE(reader.Loaded());

    auto* theme = new TsuiFileTheme(form);
    theme->SetThemeFile(goodPath);
    ASSERT_TRUE(theme->Ready());
    auto* button = new TsuiButton(form);
    button->SetFileTheme(theme);
    button->SetUIStyle(FromThemeFile);
    EXPECT_TRUE(button->Transparent());  // from the skin's switch
    theme->SetThemeFile(WriteFile(String("damaged.skn"), damaged));
    EXPECT_FALSE(theme->Ready());
    EXPECT_FALSE(theme->LastError().empty());
    TsuiUIStyle effective;
    EXPECT_FALSE(UsesFileTheme(theme, button->UIStyle(), effective));
    EXPECT_EQ(effective, DeepBlue);
    delete button;
    delete theme;
  }
  delete form;
}

// The pictures of a skin file (4 bytes a pixel once decoded) and its texts
// take at most 64 MB together; a small file that asks for more is refused
// with the usual message before the picture that passes the bound is
// decoded. Only the picture keys the components read are decoded, the last
// entry of a key only.
TEST_F(SkinFileTest, ASmallFileCannotAskForUnboundedPictureMemory) {
  std::vector<String> allPictures, otherNames, oneKeyRepeated;
  for (int i = 0; i < SKIN2_BITMAP_COUNT; ++i) allPictures.push_back(Skin2BitmapKey(i));
  for (int i = 0; i < 20; ++i) otherNames.push_back("SKIN2_PICTURE" + IntToStr(i));
  for (int i = 0; i < 200; ++i) oneKeyRepeated.push_back("SKIN2_BUTTON");
  struct Case {
    const char* name;
    std::vector<String> keys;
    int w, h;
    bool refused;
  } cases[] = {
      {"every picture key, 1000 x 1000 each (136 MB)", allPictures, 1000, 1000, true},
      {"one picture of 4100 x 4100 (67 MB)", {"SKIN2_TITLEBAR1"}, 4100, 4100, true},
      {"every picture key, 600 x 600 each (49 MB)", allPictures, 600, 600, false},
      {"one picture of 4096 x 4096 (64 MB)", {"SKIN2_TITLEBAR1"}, 4096, 4096, false},
      {"names no component reads", otherNames, 1000, 1000, false},
      {"one key 200 times, 2000 x 2000", oneKeyRepeated, 2000, 2000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = Archive(SharedPictureData(c.keys, LargePicture(c.w, c.h))).Data;
    EXPECT_LT(file.size(), 8000u) << "a small file";
    Tsk2SkinFileReader reader;
    try {
      reader.LoadFromBytes(file, "");
      EXPECT_FALSE(c.refused) << "loaded";
    } catch (const ESkinFileError& e) {
      EXPECT_TRUE(c.refused) << e.Message;
      EXPECT_EQ(e.Message.rfind("Failed to read skin file!", 0), 0u) << e.Message;
    }
    EXPECT_EQ(reader.Loaded(), !c.refused);
    if (c.refused) continue;
    for (const String& key : c.keys) {
      TBitmap* picture = reader.GetBitmap(key);
      if (key.rfind("SKIN2_PICTURE", 0) == 0) {
        EXPECT_EQ(picture, nullptr) << key << " was decoded";
      } else {
        ASSERT_NE(picture, nullptr) << key;
        EXPECT_EQ(picture->Width(), c.w);
        EXPECT_EQ(picture->Height(), c.h);
      }
    }
  }
  // Through a file theme: not ready, the components stay on DeepBlue.
  auto* form = new TForm(nullptr);
  auto* theme = new TsuiFileTheme(form);
  theme->SetThemeFile(WriteFile("large.skn", Archive(SharedPictureData(allPictures, LargePicture(1000, 1000))).Data));
  EXPECT_FALSE(theme->Ready());
  EXPECT_EQ(theme->LastError().rfind("Failed to read skin file!", 0), 0u) << theme->LastError();
  delete form;
}

// Where a child run leaves its peak resident memory.
String ChildPeakFile() { return String(QUILLA_TEST_TMP) + "/skin-child-peak"; }

// Ends a child run: its own peak resident memory (that of its program
// alone, not of the program it was started from, which its rusage would
// count) is left in the file, then the exit code.
[[noreturn]] void EndChild(int Code) {
  long peakKb = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) peakKb = std::atol(line.c_str() + 6);
  std::ofstream(ChildPeakFile(), std::ios::trunc) << peakKb << "\n";
  std::_Exit(Code);
}

// A skinned control of the kind on the form, the i-th of many, showing the
// file theme (the built-in style without one).
bool MakeSkinned(const String& Kind, TForm* Form, TsuiFileTheme* Theme, int I) {
  const int x = 10 + (I % 4) * 190, y = 10 + (I / 4) * 190;
  auto place = [&](auto* c, int w, int h) {
    c->SetParent(Form);
    c->SetBounds(x, y, w, h);
    c->SetFileTheme(Theme);
    c->SetUIStyle(Theme ? FromThemeFile : DeepBlue);
    return true;
  };
  if (Kind == "titlebar") return place(new TsuiTitleBar(Form), 180, 30);
  if (Kind == "scrollbar") return place(new TsuiScrollBar(Form), 20, 180);
  if (Kind == "button") return place(new TsuiButton(Form), 120, 30);
  if (Kind == "checkbox") return place(new TsuiCheckBox(Form), 120, 30);
  if (Kind == "radiobutton") return place(new TsuiRadioButton(Form), 120, 30);
  if (Kind == "trackbar") return place(new TsuiTrackBar(Form), 100, 30);
  if (Kind == "sidechannel") return place(new TsuiSideChannel(Form), 180, 180);
  if (Kind == "panel") return place(new TsuiPanel(Form), 180, 180);
  return false;
}

// A child run of this program that loads a skin file (or, for the
// baseline, does the same without one) and reports through its exit code
// and its peak memory. Skipped in an ordinary run.
TEST_F(SkinFileTest, MeasuredChild) {
  const char* task = std::getenv("QUILLA_SKIN_CHILD");
  if (!task) GTEST_SKIP() << "run as a child only";
  String what = task;
  String mode = what.substr(0, what.find(':'));
  String path = what.find(':') == String::npos ? String() : what.substr(what.find(':') + 1);
  if (mode == "reader") {
    Tsk2SkinFileReader reader;
    if (!path.empty()) {
      try {
        reader.LoadFromFile(path, "");
      } catch (const ESkinFileError&) {
        EndChild(4);
      }
      if (!reader.Loaded()) EndChild(3);
    }
    EndChild(0);
  }
  if (mode == "skinned") {
    // "skinned:<kind>:<count>:<file>": that many controls of the kind,
    // shown and painted.
    String rest = path;
    const String kind = rest.substr(0, rest.find(':'));
    rest = rest.substr(rest.find(':') + 1);
    const int many = std::atoi(rest.substr(0, rest.find(':')).c_str());
    const String file = rest.substr(rest.find(':') + 1);
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 800, 600);
    auto* theme = new TsuiFileTheme(form);
    if (!file.empty()) theme->SetThemeFile(file);
    if (!file.empty() && !theme->Ready()) EndChild(3);
    for (int i = 0; i < many; ++i)
      if (!MakeSkinned(kind, form, file.empty() ? nullptr : theme, i)) EndChild(5);
    form->Show();
    Application->ProcessMessages();
    EndChild(0);
  }
  if (mode == "frames" || mode == "themes") {
    // "frames:<count>:<file>": that many shown forms, each framed in the
    // file's skin of one theme (the built-in style without one);
    // "themes:<count>:<file>": that many file themes of the file, each
    // shown by a button of its own.
    const int many = std::atoi(path.substr(0, path.find(':')).c_str());
    const String file = path.substr(path.find(':') + 1);
    auto* owner = new TForm(nullptr);
    TsuiFileTheme* theme = nullptr;
    for (int i = 0; i < many; ++i) {
      if (mode == "themes" || !theme) {
        theme = new TsuiFileTheme(owner);
        if (!file.empty()) theme->SetThemeFile(file);
        if (!file.empty() && !theme->Ready()) EndChild(3);
      }
      if (mode == "themes") {
        auto* button = new TsuiButton(owner);
        button->SetParent(owner);
        button->SetBounds(10 + i % 8 * 95, 10 + i / 8 * 40, 90, 30);
        button->SetFileTheme(file.empty() ? nullptr : theme);
        button->SetUIStyle(file.empty() ? DeepBlue : FromThemeFile);
        continue;
      }
      auto* form = new TForm(owner);
      // Tall enough for the bottom border, so that a skinned form's window
      // is no larger than a plain one's.
      form->SetBounds(10 + i * 20, 10 + i * 20, 1000, 1600);
      auto* frame = new TsuiForm(form);
      frame->SetFileTheme(theme);
      frame->SetUIStyle(file.empty() ? DeepBlue : FromThemeFile);
      form->Show();
    }
    if (mode == "themes") owner->Show();
    Application->ProcessMessages();
    EndChild(0);
  }
  // Skinned page controls (one, or twelve) of three pages each, shown and
  // painted.
  const int count = mode == "controls12" ? 12 : 1;
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 800, 600);
  auto* theme = new TsuiFileTheme(form);
  if (!path.empty()) theme->SetThemeFile(path);
  if (!path.empty() && !theme->Ready()) EndChild(3);
  for (int i = 0; i < count; ++i) {
    auto* pages = new TsuiPageControl(form);
    pages->SetParent(form);
    pages->SetBounds(10 + (i % 4) * 190, 10 + (i / 4) * 190, 180, 180);
    for (int p = 0; p < 3; ++p) {
      auto* sheet = new TsuiTabSheet(form);
      sheet->SetCaption("页" + IntToStr(p));
      sheet->SetParent(pages);
    }
    pages->SetFileTheme(theme);
    pages->SetUIStyle(path.empty() ? DeepBlue : FromThemeFile);
  }
  form->Show();
  Application->ProcessMessages();
  EndChild(0);
}

struct TChildRun {
  int ExitCode = -1;
  long PeakKb = 0;
  double Seconds = 0;
};

// Runs this program's MeasuredChild with the task; answers its exit code,
// its peak resident memory and its time.
TChildRun RunChild(const String& Task) {
  TChildRun run;
  String self = "/proc/self/exe";
  String filter = "--gtest_filter=SkinFileTest.MeasuredChild";
  std::vector<String> env;
  for (char** e = environ; *e; ++e)
    if (String(*e).rfind("QUILLA_SKIN_CHILD=", 0) != 0) env.push_back(*e);
  env.push_back("QUILLA_SKIN_CHILD=" + Task);
  std::vector<char*> envp;
  for (String& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {self.data(), filter.data(), nullptr};
  std::remove(ChildPeakFile().c_str());
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return run;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return run;
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream(ChildPeakFile()) >> run.PeakKb;
  return run;
}

// A bitmap file of W x H black pixels, 24 bits each, uncompressed: a small
// file once packed, whatever its size unpacked.
Bytes PlainPicture(int w, int h) {
  const std::uint32_t row = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
  const std::uint32_t pixels = row * static_cast<std::uint32_t>(h);
  Bytes b = {'B', 'M'};
  Put32(b, 14 + 40 + pixels);
  Put32(b, 0);
  Put32(b, 14 + 40);
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(w));
  Put32(b, static_cast<std::uint32_t>(h));
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);  // BI_RGB
  Put32(b, pixels);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  b.resize(b.size() + pixels, 0);
  return b;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Twelve page controls showing one small skin file with a 2896 x 2896 tab
// picture and a 2800 x 2800 line share the file's pictures: they take
// about what one does. The reader decodes a picture where it lies in the
// skin data: a 4090 x 4090 picture of 24 bits costs the data and the
// picture, nothing more. (Peak resident memory of child runs, each
// against a child that does the same without the file; the sanitizer's
// own bookkeeping makes the figures meaningless there.)
TEST_F(SkinFileTest, ASmallSkinFileCannotTakeTheMemory) {
  const Bytes tabFile = Archive(SkinData({{"SKIN2_TABCONTROL", 0, LargePicture(2896, 2896)},
                                          {"SKIN2_TABCONTROLLINE", 0, LargePicture(2800, 2800)}}))
                            .Data;
  ASSERT_LT(tabFile.size(), 8000u) << "a small file";
  const String tabPath = WriteFile("tabs.skn", tabFile);
  const Bytes bigFile = Archive(SkinData({{"SKIN2_TITLEBAR1", 0, PlainPicture(4090, 4090)}})).Data;
  ASSERT_LT(bigFile.size(), 1u << 20) << "a small file";
  const String bigPath = WriteFile("big.skn", bigFile);

  TChildRun controlsBase = RunChild("controls12:");
  TChildRun one = RunChild("controls1:" + tabPath);
  TChildRun twelve = RunChild("controls12:" + tabPath);
  TChildRun readerBase = RunChild("reader:");
  TChildRun reader = RunChild("reader:" + bigPath);
  ASSERT_EQ(controlsBase.ExitCode, 0);
  ASSERT_EQ(one.ExitCode, 0) << "the skin file was not loaded";
  ASSERT_EQ(twelve.ExitCode, 0) << "the skin file was not loaded";
  ASSERT_EQ(readerBase.ExitCode, 0);
  ASSERT_EQ(reader.ExitCode, 0) << "the picture was not loaded";
  const long oneMb = (one.PeakKb - controlsBase.PeakKb) / 1024;
  const long twelveMb = (twelve.PeakKb - controlsBase.PeakKb) / 1024;
  const long readerMb = (reader.PeakKb - readerBase.PeakKb) / 1024;
  std::printf("one page control: %ld MB; twelve: %ld MB, %.1f s; reader of a 4090 x 4090 picture: %ld MB, %.1f s\n",
              oneMb, twelveMb, twelve.Seconds, readerMb, reader.Seconds);
  if (kSanitized) return;
  // Twelve controls hold the pictures one holds.
  EXPECT_LT(twelveMb, oneMb + oneMb / 4 + 16);
  // The skin data (48 MB) and the picture at 4 bytes a pixel (64 MB):
  // within the bound of each, with no copies on the way.
  EXPECT_LT(readerMb, 64 + 64 + 8);
  EXPECT_LT(twelve.Seconds, 30.0);
  EXPECT_LT(reader.Seconds, 30.0);
}

// Child runs of the task ("<mode>:<count>:<file>") with a small skin file
// whose keys share one Side x Side picture: twelve take about what one
// takes, each against as many without the file.
void OneAndTwelveTakeAlike(const String& Mode, const std::vector<String>& Keys, int Side) {
  const Bytes file = Archive(SharedPictureData(Keys, LargePicture(Side, Side))).Data;
  ASSERT_LT(file.size(), 8000u) << "a small file";
  String name = Mode;
  std::replace(name.begin(), name.end(), ':', '-');
  const String path = WriteFile(name + ".skn", file);
  TChildRun baseOne = RunChild(Mode + ":1:");
  TChildRun baseTwelve = RunChild(Mode + ":12:");
  TChildRun one = RunChild(Mode + ":1:" + path);
  TChildRun twelve = RunChild(Mode + ":12:" + path);
  ASSERT_EQ(baseOne.ExitCode, 0);
  ASSERT_EQ(baseTwelve.ExitCode, 0);
  ASSERT_EQ(one.ExitCode, 0) << "the skin file was not loaded";
  ASSERT_EQ(twelve.ExitCode, 0) << "the skin file was not loaded";
  const long oneMb = (one.PeakKb - baseOne.PeakKb) / 1024;
  const long twelveMb = (twelve.PeakKb - baseTwelve.PeakKb) / 1024;
  std::printf("%s: one %ld MB, twelve %ld MB\n", Mode.c_str(), oneMb, twelveMb);
  if (kSanitized) return;
  EXPECT_LT(twelveMb, oneMb + oneMb / 4 + 16);
}

// Twelve forms framed in one small skin file with 1500 x 1500 border
// pictures, and twelve file themes of a small file with a 3000 x 3000
// picture, each shown by a button, take about what one takes: a frame
// keeps no picture of its own, and the themes of one file share its
// pictures (and the bound on them). (Peak resident memory of child runs,
// against twelve built-in ones.)
TEST_F(SkinFileTest, TwelveFramesAndThemesOfOneFileTakeWhatOneTakes) {
  struct Case {
    const char* Mode;
    std::vector<String> Keys;
    int Side;
  } cases[] = {
      {"frames", {"SKIN2_FORMLEFTBORDER", "SKIN2_FORMRIGHTBORDER", "SKIN2_FORMBOTTOMBORDER1"}, 1500},
      {"themes", {"SKIN2_BUTTON"}, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    OneAndTwelveTakeAlike(c.Mode, c.Keys, c.Side);
  }
}

// The themes of one skin file share the pictures made from its pictures:
// a part one theme cut is the very bitmap another theme of the file gets,
// every theme of the file counts what all of them made, and that counts
// against one bound of kMaxSharedBytes: past it a part is refused whichever
// theme asks. Another file has pictures and a count of its own.
TEST_F(SkinFileTest, ThemesOfOneFileShareThePicturesMadeAndTheirBound) {
  constexpr int kSide = 4096;  // 64 MB at 4 bytes a pixel: two made copies fill the bound
  const String path =
      WriteFile("shared-made.skn", Archive(SharedPictureData({"SKIN2_BUTTON"}, LargePicture(kSide, kSide))).Data);
  const String otherPath =
      WriteFile("other-made.skn", Archive(SharedPictureData({"SKIN2_BUTTON"}, LargePicture(64, 64))).Data);
  auto* form = new TForm(nullptr);
  std::vector<TsuiFileTheme*> themes;
  for (int i = 0; i < 3; ++i) {
    themes.push_back(new TsuiFileTheme(form));
    themes.back()->SetThemeFile(path);
    ASSERT_TRUE(themes.back()->Ready()) << themes.back()->LastError();
  }
  struct Ask {
    int Theme;
    int Frame, Count;  // 0, 0: the whole picture
    TPixelFormat Format;
  } asks[] = {
      {0, 0, 0, pf24bit},   // 64 MB
      {1, 0, 0, pf24bit},   // the same as theme 0's
      {1, 0, 0, pf32bit},   // 64 MB more: the bound reached
      {2, 1, 2, pfDevice},  // 32 MB past the bound
      {0, 2, 2, pfDevice},  // past it too
      {2, 0, 0, pf32bit},   // made already: still handed out
  };
  const std::uint64_t bound = TsuiFileTheme::kMaxSharedBytes;
  std::map<std::tuple<int, int, int>, TBitmap*> made;
  std::uint64_t taken = 0;
  for (const Ask& a : asks) {
    SCOPED_TRACE(testing::Message() << "theme " << a.Theme << ", frame " << a.Frame << " of " << a.Count
                                    << ", format " << static_cast<int>(a.Format));
    const auto key = std::make_tuple(a.Frame, a.Count, static_cast<int>(a.Format));
    const std::uint64_t width = a.Count ? kSide / a.Count : kSide;
    const std::uint64_t bytes = width * kSide * 4;
    std::shared_ptr<TBitmap> part = themes[static_cast<size_t>(a.Theme)]->SharedPicture(
        SKIN2_BUTTON, a.Frame, a.Count, a.Format, false);
    if (auto it = made.find(key); it != made.end()) {
      EXPECT_EQ(part.get(), it->second) << "not the bitmap the file's other theme made";
    } else if (taken + bytes <= bound) {
      ASSERT_NE(part, nullptr) << "refused within the bound";
      EXPECT_EQ(part->Width(), static_cast<int>(width));
      made[key] = part.get();
      taken += bytes;
    } else {
      EXPECT_EQ(part, nullptr) << "made past the file's bound";
    }
    for (TsuiFileTheme* theme : themes) EXPECT_EQ(theme->SharedBytes(), taken);
  }
  auto* other = new TsuiFileTheme(form);
  other->SetThemeFile(otherPath);
  ASSERT_TRUE(other->Ready()) << other->LastError();
  EXPECT_EQ(other->SharedBytes(), 0u);
  EXPECT_NE(other->SharedPicture(SKIN2_BUTTON, 1, 2, pfDevice, false), nullptr);
  EXPECT_EQ(other->SharedBytes(), 32u * 64 * 4);
  EXPECT_EQ(themes[0]->SharedBytes(), taken);
  delete form;
}

// Twelve controls of each skinned kind showing one small skin file with
// large pictures (the kind's own keys, each a picture of Side x Side) share
// the file's pictures, the parts cut from them and the pictures made from
// them: they take about what one control takes. A title bar as wide as its
// pictures side by side composes its title only while painting. (Peak
// resident memory of child runs, against twelve built-in ones.)
TEST_F(SkinFileTest, TwelveSkinnedControlsOfEachKindTakeWhatOneTakes) {
  struct Kind {
    const char* Name;
    std::vector<String> Keys;
    int Side;
  } kinds[] = {
      {"titlebar", {"SKIN2_TITLEBAR1", "SKIN2_TITLEBAR2", "SKIN2_TITLEBAR3", "SKIN2_TITLEBUTTONS"}, 1780},
      {"scrollbar", {"SKIN2_SCROLLBAR", "SKIN2_SCROLLBARUPBUTTON", "SKIN2_SCROLLBARDOWNBUTTON"}, 2000},
      {"button", {"SKIN2_BUTTON"}, 3000},
      {"checkbox", {"SKIN2_CHECKBOX"}, 3000},
      {"radiobutton", {"SKIN2_RADIOBUTTON"}, 3000},
      {"trackbar", {"SKIN2_TRACKBAR", "SKIN2_TRACKBARSLIDER", "SKIN2_TRACKBARVSLIDER"}, 2000},
      {"sidechannel", {"SKIN2_SIDECHANNELBAR", "SKIN2_SIDECHANNELTITLE"}, 2000},
      {"panel", {"SKIN2_SIDECHANNELTITLE"}, 3000},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.Name);
    OneAndTwelveTakeAlike(String("skinned:") + kind.Name, kind.Keys, kind.Side);
  }
}

// A picture of Frames frames side by side, W x H each, frame i filled
// with Colours[i].
Bytes FramesPicture(int W, int H, const std::vector<TColor>& Colours) {
  TBitmap bmp;
  bmp.SetSize(W * static_cast<int>(Colours.size()), H);
  for (std::size_t i = 0; i < Colours.size(); ++i) {
    bmp.Canvas()->Brush()->SetColor(Colours[i]);
    bmp.Canvas()->FillRect(Rect(static_cast<int>(i) * W, 0, static_cast<int>(i + 1) * W, H));
  }
  return SavedBitmap(bmp);
}

// The screen's pixel at a point of the control.
COLORREF ScreenPixelAt(TControl* c, int x, int y) {
  TPoint p = c->ClientToScreen(TPoint{x, y});
  return GetScreenPixel(p.x, p.y);
}

// Controls that share a skin file's pictures each draw the part their
// state asks for: a page control's active tab with the first half of the
// tab picture and its other tabs with the second, a (horizontal) scroll
// bar's buttons with the first of their three frames, a check box with
// the first of its six when checked and the third when not.
TEST_F(SkinFileTest, SharedPicturesAreDrawnByTheFrameEachStateShows) {
  const TColor red = static_cast<TColor>(0x0000C0), green = static_cast<TColor>(0x00C000),
               blue = static_cast<TColor>(0xC00000), grey = static_cast<TColor>(0x808080),
               olive = static_cast<TColor>(0x008080), teal = static_cast<TColor>(0x808000);
  const std::vector<TColor> six = {red, green, blue, grey, olive, teal};
  std::vector<TEntry> entries = {
      {"SKIN2_TABCONTROL", 0, FramesPicture(60, 24, {red, blue})},
      {"SKIN2_SCROLLBARUPBUTTON", 0, FramesPicture(16, 16, {green, red, blue})},
      {"SKIN2_SCROLLBARDOWNBUTTON", 0, FramesPicture(16, 16, {teal, red, blue})},
      {"SKIN2_SCROLLBAR", 0, FramesPicture(16, 16, {grey, grey, grey})},
      {"SKIN2_CHECKBOX", 0, FramesPicture(13, 13, six)},
  };
  const String path = WriteFile("frames.skn", Archive(SkinData(entries)).Data);
  auto* form = new TForm(nullptr);
  form->SetBounds(20, 20, 600, 400);
  form->SetColor(clWhite);
  auto* theme = new TsuiFileTheme(form);
  theme->SetThemeFile(path);
  ASSERT_TRUE(theme->Ready()) << theme->LastError();
  // Two of each, so that the second takes what the first put in the store.
  std::vector<TsuiPageControl*> pages;
  std::vector<TsuiScrollBar*> bars;
  std::vector<TsuiCheckBox*> boxes;
  for (int i = 0; i < 2; ++i) {
    auto* pc = new TsuiPageControl(form);
    pc->SetParent(form);
    pc->SetBounds(10 + i * 250, 10, 240, 150);
    for (int p = 0; p < 3; ++p) {
      auto* sheet = new TsuiTabSheet(form);
      sheet->SetCaption(" ");
      sheet->SetParent(pc);
    }
    pc->SetFileTheme(theme);
    pc->SetUIStyle(FromThemeFile);
    pc->SetActivePageIndex(0);
    pages.push_back(pc);
    auto* bar = new TsuiScrollBar(form);
    bar->SetParent(form);
    bar->SetBounds(10 + i * 250, 180, 150, 16);
    bar->SetFileTheme(theme);
    bar->SetUIStyle(FromThemeFile);
    bars.push_back(bar);
    for (bool checked : {false, true}) {
      auto* box = new TsuiCheckBox(form);
      box->SetParent(form);
      box->SetBounds(10 + i * 250, checked ? 250 : 220, 100, 20);
      box->SetCaption(" ");
      box->SetFileTheme(theme);
      box->SetUIStyle(FromThemeFile);
      box->SetChecked(checked);
      boxes.push_back(box);
    }
  }
  form->Show();
  Application->ProcessMessages();
  ComposeScreen();
  const auto at = ScreenPixelAt;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    TsuiTabControlTopPanel* strip = pages[static_cast<std::size_t>(i)]->TopPanel();
    const int left = strip->LeftMargin(), y = strip->Height() / 2;
    const int first = strip->TabWidth(0), second = strip->TabWidth(1);
    EXPECT_EQ(at(strip, left + 3, y), static_cast<COLORREF>(red)) << "the active tab";
    EXPECT_EQ(at(strip, left + first + second / 2, y), static_cast<COLORREF>(blue)) << "an inactive tab";
    TsuiScrollBar* bar = bars[static_cast<std::size_t>(i)];
    EXPECT_EQ(at(bar->FirstButton(), 8, 8), static_cast<COLORREF>(green)) << "the up button";
    EXPECT_EQ(at(bar->SecondButton(), 8, 8), static_cast<COLORREF>(teal)) << "the down button";
    EXPECT_EQ(at(boxes[static_cast<std::size_t>(2 * i)], 6, 10), static_cast<COLORREF>(blue)) << "a check box not checked";
    EXPECT_EQ(at(boxes[static_cast<std::size_t>(2 * i + 1)], 6, 10), static_cast<COLORREF>(red)) << "a check box checked";
  }
  delete form;
}

// A vertical and a horizontal scroll bar of one skin file: each thumb is
// the thumb picture the way round its bar runs (the picture's red left
// half and blue right half stay so on the vertical bar, and lie one above
// the other on the horizontal one); an arrow shows its second frame while
// the mouse is over it and its third while it is held down.
TEST_F(SkinFileTest, ScrollBarsOfBothKindsDrawTheirOwnThumbAndArrowStates) {
  const TColor red = static_cast<TColor>(0x0000C0), green = static_cast<TColor>(0x00C000),
               blue = static_cast<TColor>(0xC00000), teal = static_cast<TColor>(0x808000);
  // Three frames of 16 x 16, each red on its left half and blue on its
  // right, their corners in the colour that is drawn as transparent.
  TBitmap thumb;
  thumb.SetSize(48, 16);
  for (int f = 0; f < 3; ++f) {
    thumb.Canvas()->Brush()->SetColor(red);
    thumb.Canvas()->FillRect(Rect(f * 16, 0, f * 16 + 8, 16));
    thumb.Canvas()->Brush()->SetColor(blue);
    thumb.Canvas()->FillRect(Rect(f * 16 + 8, 0, f * 16 + 16, 16));
    thumb.Canvas()->Brush()->SetColor(static_cast<TColor>(0xFF00FF));
    for (int x : {f * 16, f * 16 + 15})
      for (int y : {0, 15}) thumb.Canvas()->FillRect(Rect(x, y, x + 1, y + 1));
  }
  const String path = WriteFile("bars.skn", Archive(SkinData({
                                                {"SKIN2_SCROLLBARUPBUTTON", 0, FramesPicture(16, 16, {green, red, blue})},
                                                {"SKIN2_SCROLLBARDOWNBUTTON", 0, FramesPicture(16, 16, {teal, red, blue})},
                                                {"SKIN2_SCROLLBAR", 0, SavedBitmap(thumb)},
                                            }))
                                                .Data);
  auto* form = new TForm(nullptr);
  form->SetBounds(20, 20, 400, 300);
  auto* theme = new TsuiFileTheme(form);
  theme->SetThemeFile(path);
  ASSERT_TRUE(theme->Ready()) << theme->LastError();
  auto make = [&](bool vertical) {
    auto* bar = new TsuiScrollBar(form);
    bar->SetParent(form);
    if (vertical) bar->SetOrientation(suiVertical);
    bar->SetBounds(vertical ? 10 : 60, 10, vertical ? 16 : 200, vertical ? 200 : 16);
    bar->SetFileTheme(theme);
    bar->SetUIStyle(FromThemeFile);
    bar->SetMax(10);
    bar->SetPageSize(5);
    return bar;
  };
  TsuiScrollBar* down = make(true);
  TsuiScrollBar* across = make(false);
  form->Show();
  Application->ProcessMessages();
  ComposeScreen();
  const auto at = ScreenPixelAt;
  TControl* vThumb = down->Track()->Slider();
  TControl* hThumb = across->Track()->Slider();
  ASSERT_GT(vThumb->Height(), 8);
  ASSERT_GT(hThumb->Width(), 8);
  EXPECT_EQ(at(vThumb, 3, vThumb->Height() / 2), static_cast<COLORREF>(red)) << "the vertical thumb's left";
  EXPECT_EQ(at(vThumb, 12, vThumb->Height() / 2), static_cast<COLORREF>(blue)) << "the vertical thumb's right";
  const COLORREF top = at(hThumb, hThumb->Width() / 2, 3), bottom = at(hThumb, hThumb->Width() / 2, 12);
  EXPECT_NE(top, bottom) << "the horizontal thumb runs across";
  EXPECT_TRUE(top == static_cast<COLORREF>(red) || top == static_cast<COLORREF>(blue)) << top;
  EXPECT_TRUE(bottom == static_cast<COLORREF>(red) || bottom == static_cast<COLORREF>(blue)) << bottom;
  // The vertical bar's up arrow: normal, under the mouse, held down.
  TControl* arrow = down->FirstButton();
  EXPECT_EQ(at(arrow, 8, 8), static_cast<COLORREF>(green)) << "the arrow";
  const TPoint middle = arrow->ClientToScreen(TPoint{8, 8});
  SimulateMouseMove(middle.x, middle.y);
  Application->ProcessMessages();
  ComposeScreen();
  EXPECT_EQ(at(arrow, 8, 8), static_cast<COLORREF>(red)) << "the arrow under the mouse";
  SimulateMouseDown(middle.x, middle.y);
  Application->ProcessMessages();
  ComposeScreen();
  EXPECT_EQ(at(arrow, 8, 8), static_cast<COLORREF>(blue)) << "the arrow held down";
  SimulateMouseUp(middle.x, middle.y);
  Application->ProcessMessages();
  delete form;
}

// Skin data of Count entries of a kind no component reads, one after the
// other, then the entries of the good file.
Bytes ManyEntries(int Count) {
  std::vector<TEntry> entries;
  entries.reserve(static_cast<std::size_t>(Count) + 8);
  for (int i = 0; i < Count; ++i) entries.push_back({"X" + IntToStr(i), 9, {}});
  for (const TEntry& e : GoodEntries()) entries.push_back(e);
  return SkinData(entries);
}

// A chain of entries is bounded: a file of many entries is refused once it
// passes the bound, before walking them costs more than unpacking them,
// and a file below it still reads. The walk is timed against unpacking as
// much data held in one entry.
TEST_F(SkinFileTest, AFileOfManyEntriesIsRefusedAtItsBound) {
  const Bytes many = ManyEntries(200000);
  const Bytes one = SkinData({{"SKIN2_NOTE", 3, Bytes(many.size(), 'a')}});
  TArchiveOptions stored;
  stored.Stored = true;
  const Bytes manyFile = Archive(many, stored).Data;
  const Bytes oneFile = Archive(one, stored).Data;
  auto seconds = [](const Bytes& file, bool refused) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
      auto start = std::chrono::steady_clock::now();
      Tsk2SkinFileReader reader;
      try {
        reader.LoadFromBytes(file, "");
        EXPECT_FALSE(refused) << "loaded";
      } catch (const ESkinFileError& e) {
        EXPECT_TRUE(refused) << e.Message;
        EXPECT_NE(e.Message.find("more than 16384 entries"), String::npos) << e.Message;
      }
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
  };
  const double manySeconds = seconds(manyFile, true);
  const double oneSeconds = seconds(oneFile, false);
  std::printf("200,000 entries: %.3f s; one entry of as many bytes: %.3f s\n", manySeconds, oneSeconds);
  EXPECT_LT(manySeconds, 4 * oneSeconds + 0.05);

  Tsk2SkinFileReader below;
  below.LoadFromBytes(Archive(ManyEntries(16000)).Data, "");
  ASSERT_TRUE(below.Loaded());
  EXPECT_EQ(below.GetInteger("SKIN2_TITLEBARCAPTIONTOP"), 9);
  EXPECT_EQ(below.GetText("SKIN2_NOTE"), "hi");
}

TEST_F(SkinFileTest, ButtonTakesItsLookFromAReadySkin) {
  auto* form = new TForm(nullptr);
  auto* theme = new TsuiFileTheme(form);
  theme->SetThemeFile(WriteFile("look.skn", Archive(SkinData(GoodEntries())).Data));
  ASSERT_TRUE(theme->Ready());
  auto* button = new TsuiButton(form);
  button->SetFileTheme(theme);
  button->SetUIStyle(FromThemeFile);
  EXPECT_TRUE(button->Transparent());
  EXPECT_EQ(button->Font()->Color(), 0x00123456);
  // The linked file theme goes away: the button falls back to DeepBlue.
  delete theme;
  EXPECT_EQ(button->FileTheme(), nullptr);
  EXPECT_EQ(button->UIStyle(), DeepBlue);
  EXPECT_FALSE(button->Transparent());
  EXPECT_EQ(button->Font()->Color(), clBlack);
  delete form;
}

}  // namespace
