#include "SUIThemes.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <tuple>

#include "SUI2SkinReader.h"
#include "SUIMgr.h"
#include "SUIPublic.h"
#include "vcl/Forms.h"

// Generated from the pictures of res/.
void SuiRegisterPictures();

void RegisterSuiPictures() {
  static const bool registered = (SuiRegisterPictures(), true);
  (void)registered;
}

namespace {

// Every program that uses the styles has the pictures registered before its
// first window loads one by name.
const bool kPicturesRegistered = (RegisterSuiPictures(), true);

constexpr int kPositions = 48;

// #RRGGBB as the platform's colour value (red in the low byte).
constexpr int C(unsigned rgb) {
  return static_cast<int>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

constexpr int K_INT = SUI_THEME_KIND_INT;
constexpr int K_COL = SUI_THEME_KIND_COLOR;
constexpr int K_BMP = SUI_THEME_KIND_BITMAP;
constexpr int K_BOOL = SUI_THEME_KIND_BOOL;

const int kKinds[kPositions] = {
    K_BMP, K_BOOL, K_BMP, K_BMP, K_BMP, K_BOOL, K_INT, K_INT, K_INT, K_BMP,  // 1-10
    K_BMP, K_BMP, K_INT, K_INT, K_COL, K_COL, K_INT, K_COL, K_COL, K_COL,    // 11-20
    K_COL, K_COL, K_COL, K_BMP, K_COL, K_COL, K_COL, K_BMP, K_BMP, K_BMP,    // 21-30
    K_COL, K_BMP, K_BMP, K_BMP, K_COL, K_COL, K_COL, K_BMP, K_BMP, K_BMP,    // 31-40
    K_BMP, K_BMP, K_BMP, K_COL, K_BMP, K_BMP, K_INT, K_COL};                 // 41-48

// One style's entries: integers, colours and switches by value, pictures by
// the style's prefix (the resource name is the prefix followed by the role).
struct TStyleRow {
  const char* Prefix;
  int Values[kPositions];
};

// Picture roles by position ("" for the positions without a picture).
const char* const kPictureRoles[kPositions] = {
    "BUTTON", "", "CHECKBOX", "RADIOBUTTON", "TITLEBTN", "", "", "", "", "TITLE_LEFT",
    "TITLE_CLIENT", "TITLE_RIGHT", "", "", "", "", "", "", "", "",
    "", "", "", "PROGRESSBAR", "", "", "", "TRACKBAR_BAR", "TRACKBAR_SLIDER", "TRACKBAR_SLIDER_V",
    "", "SCROLLBAR_BUTTON", "SCROLLBAR_TRACK", "CHECKLIST", "", "", "", "SCROLLBUTTON", "TAB", "TAB_LINE",
    "SIDECHENNEL_HANDLE", "SIDECHENNEL_BAR", "", "", "", "", "", ""};

// Picture positions hold 0 here; their names come from kPictureRoles.
const TStyleRow kStyles[5] = {
    {"MACOS",
     {0, 1, 0, 0, 0, 0, 3, -2, 4, 0, 0, 0, 130, 0, C(0xE7E7E7), C(0x7F7F7F), 1, C(0x3973C4), C(0x3973C4),
      C(0xFFFFFF), C(0x000000), C(0x000000), C(0x000000), 0, C(0x7F7F7F), C(0xE7E7E7), C(0x000000), 0, 0, 0,
      C(0xC9C9C9), 0, 0, 0, C(0x474747), C(0xEFEFEF), C(0xD8D8D8), 0, 0, 0, 0, 0, 0, C(0x000000), 0, 0, 0,
      C(0xE7E7E7)}},
    {"WINXP",
     {0, 0, 0, 0, 0, 0, 2, -2, 5, 0, 0, 0, 150, 13, C(0xEFEBDE), C(0x002CC8), 3, C(0x3169C6), C(0xC6D3EF),
      C(0x000000), C(0xFFFFFF), C(0x000000), C(0xD6D3CE), 0, C(0x686868), C(0xEFEBDE), C(0x0246CF), 0, 0, 0,
      C(0xF9F9F9), 0, 0, 0, C(0x3169C6), C(0xC6D3EF), C(0x93ACE1), 0, 0, 0, 0, 0, 0, C(0xFFFFFF), 0, 0, 0,
      C(0xEFEBDE)}},
    {"DEEPBLUE",
     {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 130, 0, C(0xE8E8E8), C(0x000000), 1, C(0x444AA0), C(0x444AA0),
      C(0xFFFFFF), C(0xFFFFFF), C(0x000000), C(0xD6D3CE), 0, C(0x000000), C(0xE8E8E8), C(0x000000), 0, 0, 0,
      C(0xF5F5F5), 0, 0, 0, C(0x474747), C(0xEFEFEF), C(0xD8D8D8), 0, 0, 0, 0, 0, 0, C(0xFFFFFF), 0, 0, 0,
      C(0xE8E8E8)}},
    {"PROTEIN",
     {0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 130, 0, C(0xFBFBFB), C(0x000000), 1, C(0x2D30C4), C(0x2D30C4),
      C(0xFFFFFF), C(0xFFFFFF), C(0x000000), C(0xD6D3CE), 0, C(0x000000), C(0xFBFBFB), C(0x000000), 0, 0, 0,
      C(0xF5F5F5), 0, 0, 0, C(0x474747), C(0xEFEFEF), C(0xD8D8D8), 0, 0, 0, 0, 0, 0, C(0xFFFFFF), 0, 0, 0,
      C(0xFBFBFB)}},
    {"BLUEGLASS",
     {0, 1, 0, 0, 0, 1, 4, -3, 6, 0, 0, 0, 270, 11, C(0xE7E7E7), C(0x000000), 1, C(0x5E5EEC), C(0x5E5EEC),
      C(0xFFFFFF), C(0xE7E7E7), C(0x000000), C(0xD6D3CE), 0, C(0x000000), C(0xE7E7E7), C(0x000000), 0, 0, 0,
      C(0xF4F4F4), 0, 0, 0, C(0x474747), C(0xEFEFEF), C(0xD8D8D8), 0, 0, 0, 0, 0, 0, C(0xFFFFFF), 0, 0, 0,
      C(0xE7E7E7)}},
};

bool ValidStyle(int style) { return style >= 1 && style <= 5; }
bool ValidPosition(int pos) { return pos >= 1 && pos <= kPositions; }

}  // namespace

// The table's picture entries are names; the 32-bit value of a picture entry
// is its position, which GetThemeBitmapName turns back into the name.
void GetThemeEntry(int UIStyle, int Position, int& Value, int& Kind) {
  int style = UIStyle & 0x7F;
  if (!ValidStyle(style) || !ValidPosition(Position)) {
    Value = -1;
    Kind = SUI_THEME_KIND_INT;
    return;
  }
  Kind = kKinds[Position - 1];
  Value = Kind == SUI_THEME_KIND_BITMAP ? Position : kStyles[style - 1].Values[Position - 1];
}

int GetThemeInt(int UIStyle, int Position) {
  int value, kind;
  GetThemeEntry(UIStyle, Position, value, kind);
  return kind == SUI_THEME_KIND_INT ? value : -1;
}

TColor GetThemeColor(int UIStyle, int Position) {
  int value, kind;
  GetThemeEntry(UIStyle, Position, value, kind);
  return kind == SUI_THEME_KIND_COLOR ? value : 0;
}

bool GetThemeBool(int UIStyle, int Position) {
  int value, kind;
  GetThemeEntry(UIStyle, Position, value, kind);
  return kind == SUI_THEME_KIND_BOOL && value != 0;
}

String GetThemeBitmapName(int UIStyle, int Position) {
  int value, kind;
  GetThemeEntry(UIStyle, Position, value, kind);
  if (kind != SUI_THEME_KIND_BITMAP) return String();
  String role = kPictureRoles[Position - 1];
  if (role.empty()) return String();
  int style = UIStyle & 0x7F;
  // The tab-strip arrows of three styles share one picture.
  if (Position == SUI_THEME_SCROLLBUTTON_IMAGE && style >= DeepBlue) return "MORE_SCROLLBUTTON";
  return String(kStyles[style - 1].Prefix) + "_" + role;
}

void GetThemeBitmap(int UIStyle, int Position, TBitmap* Bitmap) {
  if (!Bitmap) return;
  String name = GetThemeBitmapName(UIStyle, Position);
  if (name.empty()) return;
  RegisterSuiPictures();
  Bitmap->LoadFromResourceName(nullptr, name);
}

void GetThemeBitmapPart(int UIStyle, int Position, TGraphic* Graphic, int FrameIndex, int FrameCount) {
  if (!Graphic) return;
  if (FrameCount == 0) {
    TBitmap whole;
    GetThemeBitmap(UIStyle, Position, &whole);
    Graphic->Assign(&whole);
    return;
  }
  TBitmap strip, frame;
  GetThemeBitmap(UIStyle, Position, &strip);
  GetBitmapFrame(&strip, &frame, FrameCount, FrameIndex);
  Graphic->Assign(&frame);
}

TsuiUIStyle GetOwnerUIStyle(TComponent* AOwner) {
  auto* form = dynamic_cast<TCustomForm*>(AOwner);
  if (!form) return DeepBlue;
  for (int i = 0; i < form->ControlCount(); ++i) {
    TControl* control = form->Controls(i);
    // The frame lives in another unit; it is recognised by its class name.
    for (TClass cls = control->ClassType(); cls; cls = cls->Parent) {
      if (String(cls->Name) == "TsuiForm") {
        if (PPropInfo info = GetPropInfo(control, "UIStyle"))
          return static_cast<TsuiUIStyle>(GetOrdProp(control, info));
        return DeepBlue;
      }
    }
  }
  return DeepBlue;
}

bool UsesFileTheme(TsuiFileTheme* FileTheme, TsuiUIStyle UIStyle, TsuiUIStyle& EffectiveStyle) {
  EffectiveStyle = UIStyle;
  if (UIStyle != FromThemeFile) return false;
  if (FileTheme && FileTheme->Ready()) return true;
  EffectiveStyle = DeepBlue;
  return false;
}

// ---------------------------------------------------------------------------
// TsuiFileThemeMgr

TsuiFileThemeMgr::TsuiFileThemeMgr() = default;
TsuiFileThemeMgr::~TsuiFileThemeMgr() = default;

namespace {

// The skin files loaded and still in use, one per file (as it is on disk
// now) and password: every theme of one file shares its reader and the
// pictures made from it, and the bounds on what they hold are one per
// file.
struct SkinFileKey {
  String Path, Password;
  std::uintmax_t Size;
  std::filesystem::file_time_type Written;
  bool operator<(const SkinFileKey& O) const {
    return std::tie(Path, Password, Size, Written) < std::tie(O.Path, O.Password, O.Size, O.Written);
  }
};

std::map<SkinFileKey, std::weak_ptr<TsuiSkinFile>>& SharedSkinFiles() {
  static std::map<SkinFileKey, std::weak_ptr<TsuiSkinFile>> files;
  return files;
}

// The key of the file as it is now; false when it cannot be told.
bool KeyOfSkinFile(const String& FileName, const String& Password, SkinFileKey& Key) {
  std::error_code ec;
  const auto path = std::filesystem::canonical(FileName, ec);
  if (ec) return false;
  Key.Size = std::filesystem::file_size(path, ec);
  if (ec) return false;
  Key.Written = std::filesystem::last_write_time(path, ec);
  if (ec) return false;
  Key.Path = path.string();
  Key.Password = Password;
  return true;
}

}  // namespace

bool TsuiFileThemeMgr::Load(const String& FileName, const String& Password) {
  if (!FileExists(FileName)) {
    FLastError = "Skin file not found: " + FileName;
    return false;
  }
  FFile.reset();
  FLastError.clear();
  SkinFileKey key;
  const bool keyed = KeyOfSkinFile(FileName, Password, key);
  auto& shared = SharedSkinFiles();
  if (keyed) {
    auto found = shared.find(key);
    if (found != shared.end()) {
      if ((FFile = found->second.lock())) return true;
      shared.erase(found);
    }
  }
  try {
    auto reader = std::make_shared<Tsk2SkinFileReader>();
    reader->LoadFromFile(FileName, Password);
    if (reader->Loaded()) {
      FFile = std::make_shared<TsuiSkinFile>();
      FFile->Reader = std::move(reader);
      if (keyed) {
        // Files no one uses any more are forgotten as they go.
        for (auto it = shared.begin(); it != shared.end();) it = it->second.expired() ? shared.erase(it) : std::next(it);
        shared[key] = FFile;
      }
      return true;
    }
    FLastError = "Skin file not loaded (password missing or wrong)";
  } catch (const std::exception& e) {
    FLastError = e.what();
  }
  return false;
}

int TsuiFileThemeMgr::GetInt(const String& Key) const { return FFile ? FFile->Reader->GetInteger(Key) : 0; }
bool TsuiFileThemeMgr::GetBool(const String& Key) const { return FFile ? FFile->Reader->GetBool(Key) : false; }
TBitmap* TsuiFileThemeMgr::GetBitmap(const String& Key) const {
  return FFile ? FFile->Reader->GetBitmap(Key) : nullptr;
}
