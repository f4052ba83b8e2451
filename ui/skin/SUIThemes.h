// The styles of the skinned components: the style enumeration, the built-in
// table of five styles by 48 entries with its typed getters, the first style
// of a new component, the choice between a skin file and the built-in table,
// and the manager that holds the reader of a loaded skin file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "classes/TypInfo.h"
#include "vcl/Graphics.h"

class TComponent;
class TsuiFileTheme;
class Tsk2SkinFileReader;

QUILLA_ENUM(TsuiUIStyle, FromThemeFile, MacOS, WinXP, DeepBlue, Protein, BlueGlass)

// Kinds of the table entries.
constexpr int SUI_THEME_KIND_INT = 0;
constexpr int SUI_THEME_KIND_COLOR = 1;
constexpr int SUI_THEME_KIND_BITMAP = 2;
constexpr int SUI_THEME_KIND_BOOL = 3;

// Positions of the table (1..48) the components read.
constexpr int SUI_THEME_BUTTON_IMAGE = 1;
constexpr int SUI_THEME_BUTTON_TRANSPARENT_BOOL = 2;
constexpr int SUI_THEME_CHECKBOX_IMAGE = 3;
constexpr int SUI_THEME_RADIOBUTTON_IMAGE = 4;
constexpr int SUI_THEME_TITLEBAR_BUTTON_IMAGE = 5;
constexpr int SUI_THEME_TITLEBAR_BUTTON_TRANSPARENT_BOOL = 6;
constexpr int SUI_THEME_TITLEBAR_BUTTON_LEFTOFFSET_INT = 7;
constexpr int SUI_THEME_TITLEBAR_BUTTON_RIGHTOFFSET_INT = 8;
constexpr int SUI_THEME_TITLEBAR_BUTTON_TOP_INT = 9;
constexpr int SUI_THEME_TITLEBAR_SECTION_LEFT_IMAGE = 10;
constexpr int SUI_THEME_TITLEBAR_SECTION_CLIENT_IMAGE = 11;
constexpr int SUI_THEME_TITLEBAR_SECTION_RIGHT_IMAGE = 12;
constexpr int SUI_THEME_FORM_MINWIDTH_INT = 13;
constexpr int SUI_THEME_FORM_ROUNDCORNER_INT = 14;
constexpr int SUI_THEME_FORM_BACKGROUND_COLOR = 15;
constexpr int SUI_THEME_FORM_BORDER_COLOR = 16;
constexpr int SUI_THEME_FORM_BORDERWIDTH_INT = 17;
constexpr int SUI_THEME_MENU_SELECTED_BORDER_COLOR = 18;
constexpr int SUI_THEME_MENU_SELECTED_BACKGROUND_COLOR = 19;
constexpr int SUI_THEME_MENU_SELECTED_FONT_COLOR = 20;
constexpr int SUI_THEME_MENU_BACKGROUND_COLOR = 21;
constexpr int SUI_THEME_MENU_FONT_COLOR = 22;
constexpr int SUI_THEME_MENU_LEFTBAR_COLOR = 23;
constexpr int SUI_THEME_PROGRESSBAR_IMAGE = 24;
constexpr int SUI_THEME_CONTROL_BORDER_COLOR = 25;
constexpr int SUI_THEME_CONTROL_BACKGROUND_COLOR = 26;
constexpr int SUI_THEME_CONTROL_FONT_COLOR = 27;
constexpr int SUI_THEME_TRACKBAR_BAR = 28;
constexpr int SUI_THEME_TRACKBAR_SLIDER = 29;
constexpr int SUI_THEME_TRACKBAR_SLIDER_V = 30;
constexpr int SUI_THEME_SCROLLBAR_BACKGROUND_COLOR = 31;
constexpr int SUI_THEME_SCROLLBAR_BUTTON_IMAGE = 32;
constexpr int SUI_THEME_SCROLLBAR_SLIDER_IMAGE = 33;
constexpr int SUI_THEME_CHECKLIST_IMAGE = 34;
constexpr int SUI_THEME_SCROLLBUTTON_IMAGE = 38;
constexpr int SUI_THEME_TAB_IMAGE = 39;
constexpr int SUI_THEME_TABLINE_IMAGE = 40;
constexpr int SUI_THEME_SIDECHANNEL_HANDLE_IMAGE = 41;
constexpr int SUI_THEME_SIDECHANNEL_BAR_IMAGE = 42;

// Registers the style pictures as bitmap resources (once; also done when the
// program starts). Components may then load them by name.
void RegisterSuiPictures();

// (value, kind) of a position; the style is taken modulo 128. A style
// outside 1..5 answers kind 0 and value -1. Positions run from 1 to 48.
void GetThemeEntry(int UIStyle, int Position, int& Value, int& Kind);
int GetThemeInt(int UIStyle, int Position);
TColor GetThemeColor(int UIStyle, int Position);
bool GetThemeBool(int UIStyle, int Position);
// The resource name of a picture position ("" for other kinds).
String GetThemeBitmapName(int UIStyle, int Position);
// Loads the picture of the position into Bitmap; unchanged when Bitmap is
// null or the position holds no picture.
void GetThemeBitmap(int UIStyle, int Position, TBitmap* Bitmap);
// Frame FrameIndex (1-based) of FrameCount equal frames of the picture into
// Graphic; FrameCount 0 loads the whole picture.
void GetThemeBitmapPart(int UIStyle, int Position, TGraphic* Graphic, int FrameIndex, int FrameCount);
// The style a new component starts with: the UIStyle of the first TsuiForm
// among the owner form's direct controls; DeepBlue otherwise.
TsuiUIStyle GetOwnerUIStyle(TComponent* AOwner);
// True (effective style FromThemeFile) when UIStyle is FromThemeFile and the
// file theme is given and ready; otherwise False with the style to use from
// the table (FromThemeFile falls back to DeepBlue).
bool UsesFileTheme(TsuiFileTheme* FileTheme, TsuiUIStyle UIStyle, TsuiUIStyle& EffectiveStyle);
// Shorter form for callers that only need the effective style.
inline TsuiUIStyle EffectiveUIStyle(TsuiFileTheme* FileTheme, TsuiUIStyle UIStyle) {
  TsuiUIStyle s;
  UsesFileTheme(FileTheme, UIStyle, s);
  return s;
}

// What every theme of one skin file shares: the file's reader, and the
// pictures made from its pictures for the controls (cut, turned or
// finished) by what was asked for, with what they take together.
struct TsuiSkinFile {
  std::shared_ptr<Tsk2SkinFileReader> Reader;
  std::map<std::tuple<int, int, int, int, int, int>, std::shared_ptr<TBitmap>> Made;
  std::uint64_t MadeBytes = 0;
};

// Holds at most one skin-file reader for a TsuiFileTheme.
class TsuiFileThemeMgr {
 public:
  TsuiFileThemeMgr();
  ~TsuiFileThemeMgr();
  // Loads the file with a new reader, or takes the one (and the pictures
  // made) of the file as it is now and with the same password that another
  // theme holds. A missing file answers False and keeps the previous
  // reader; a file that fails to load leaves no reader.
  bool Load(const String& FileName, const String& Password);
  // The reader of the last successful load, or nullptr. Shared: a picture
  // handed out keeps its reader while anyone shows it.
  Tsk2SkinFileReader* Reader() const { return FFile ? FFile->Reader.get() : nullptr; }
  std::shared_ptr<Tsk2SkinFileReader> SharedReader() const { return FFile ? FFile->Reader : nullptr; }
  // The file shared with the other themes of it, or nullptr with no reader.
  TsuiSkinFile* File() const { return FFile.get(); }
  // The error text of the last failed load ("" after a success).
  const String& LastError() const { return FLastError; }

  int GetInt(const String& Key) const;
  bool GetBool(const String& Key) const;
  TBitmap* GetBitmap(const String& Key) const;

 private:
  std::shared_ptr<TsuiSkinFile> FFile;
  String FLastError;
};
