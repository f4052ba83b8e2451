// The built-in style table: lookups, typed getters, the pictures of every
// style, the first style of a new component and the file-or-built-in rule.
#include <gtest/gtest.h>

#include "classes/DataModule.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUIMgr.h"
#include "skin/SUIThemes.h"
#include "vcl/Forms.h"

namespace {

constexpr int RGBHex(unsigned rgb) {  // #RRGGBB as a platform colour
  // Red and blue change places while green stays put: 0xEFEBDE becomes 0xDEEBEF. The top byte is
  // masked off, so the result is never negative.
  return static_cast<int>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

TEST(SuiThemes, EntriesByStyleAndPosition) {
  struct Case {
    int style, position, value, kind;
  };
  // The last rows pin the edges of the style number. 131 is looked up as 131 - 128 = 3, while
  // FromThemeFile and 6 yield -1 with the integer kind, even at position 15, which holds a colour
  // for WinXP.
  const Case cases[] = {
      {MacOS, 2, 1, SUI_THEME_KIND_BOOL},      {WinXP, 2, 0, SUI_THEME_KIND_BOOL},
      {BlueGlass, 2, 1, SUI_THEME_KIND_BOOL},  {Protein, 6, 1, SUI_THEME_KIND_BOOL},
      {MacOS, 7, 3, SUI_THEME_KIND_INT},       {WinXP, 8, -2, SUI_THEME_KIND_INT},
      {BlueGlass, 8, -3, SUI_THEME_KIND_INT},  {WinXP, 9, 5, SUI_THEME_KIND_INT},
      {BlueGlass, 13, 270, SUI_THEME_KIND_INT}, {WinXP, 14, 13, SUI_THEME_KIND_INT},
      {BlueGlass, 14, 11, SUI_THEME_KIND_INT}, {WinXP, 17, 3, SUI_THEME_KIND_INT},
      {WinXP, 15, RGBHex(0xEFEBDE), SUI_THEME_KIND_COLOR}, {WinXP, 16, RGBHex(0x002CC8), SUI_THEME_KIND_COLOR},
      {DeepBlue, 18, RGBHex(0x444AA0), SUI_THEME_KIND_COLOR}, {WinXP, 19, RGBHex(0xC6D3EF), SUI_THEME_KIND_COLOR},
      {WinXP, 20, RGBHex(0x000000), SUI_THEME_KIND_COLOR}, {BlueGlass, 21, RGBHex(0xE7E7E7), SUI_THEME_KIND_COLOR},
      {MacOS, 23, RGBHex(0x000000), SUI_THEME_KIND_COLOR}, {WinXP, 25, RGBHex(0x686868), SUI_THEME_KIND_COLOR},
      {WinXP, 27, RGBHex(0x0246CF), SUI_THEME_KIND_COLOR}, {MacOS, 31, RGBHex(0xC9C9C9), SUI_THEME_KIND_COLOR},
      {WinXP, 37, RGBHex(0x93ACE1), SUI_THEME_KIND_COLOR}, {Protein, 48, RGBHex(0xFBFBFB), SUI_THEME_KIND_COLOR},
      {DeepBlue, 47, 0, SUI_THEME_KIND_INT},
      {131, 15, RGBHex(0xE8E8E8), SUI_THEME_KIND_COLOR},  // style taken modulo 128
      {FromThemeFile, 15, -1, SUI_THEME_KIND_INT},       {6, 2, -1, SUI_THEME_KIND_INT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " position " << c.position);
    // Both outputs are reset for each row, so a result from the previous row cannot carry over
    // into this one.
    int value = 0, kind = -1;
    GetThemeEntry(c.style, c.position, value, kind);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(value, c.value);
  }
}

// Each typed getter has its own fallback when the entry is of another kind: -1 for integers, 0 for
// colours and false for booleans.
TEST(SuiThemes, TypedGettersRefuseOtherKinds) {
  EXPECT_EQ(GetThemeInt(WinXP, SUI_THEME_BUTTON_IMAGE), -1);
  EXPECT_EQ(GetThemeInt(FromThemeFile, SUI_THEME_FORM_MINWIDTH_INT), -1);
  EXPECT_EQ(GetThemeInt(WinXP, SUI_THEME_FORM_MINWIDTH_INT), 150);
  // The minimum width of 150 must not leak out as a colour. The fallback 0 is also plain black, so
  // a caller cannot tell the two apart from the result alone.
  EXPECT_EQ(GetThemeColor(WinXP, SUI_THEME_FORM_MINWIDTH_INT), 0);
  EXPECT_EQ(GetThemeColor(WinXP, SUI_THEME_FORM_BORDER_COLOR), RGBHex(0x002CC8));
  EXPECT_FALSE(GetThemeBool(MacOS, SUI_THEME_FORM_BACKGROUND_COLOR));
  EXPECT_TRUE(GetThemeBool(MacOS, SUI_THEME_BUTTON_TRANSPARENT_BOOL));
  EXPECT_FALSE(GetThemeBool(7, SUI_THEME_BUTTON_TRANSPARENT_BOOL));
}

TEST(SuiThemes, PictureNames) {
  struct Case {
    int style, position;
    const char* name;
  };
  // Names need not be unique to a style: DeepBlue and BlueGlass share one scroll button picture at
  // position 38. An empty name means there is no built-in picture, either because the position
  // holds another kind, such as the colour at 15, or because the style has none there.
  const Case cases[] = {
      {MacOS, 1, "MACOS_BUTTON"},          {WinXP, 5, "WINXP_TITLEBTN"},
      {Protein, 11, "PROTEIN_TITLE_CLIENT"}, {BlueGlass, 30, "BLUEGLASS_TRACKBAR_SLIDER_V"},
      {MacOS, 38, "MACOS_SCROLLBUTTON"},   {WinXP, 38, "WINXP_SCROLLBUTTON"},
      {DeepBlue, 38, "MORE_SCROLLBUTTON"}, {BlueGlass, 38, "MORE_SCROLLBUTTON"},
      {DeepBlue, 41, "DEEPBLUE_SIDECHENNEL_HANDLE"}, {WinXP, 43, ""},
      {WinXP, 15, ""},                     {FromThemeFile, 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetThemeBitmapName(c.style, c.position), c.name);
}

TEST(SuiThemes, EveryStyleHasItsPicturesInTheStatedSizes) {
  struct Sizes {
    TsuiUIStyle style;
    int buttonW, buttonH, titleButton, titleHeight;
  };
  const Sizes sizes[] = {
      {MacOS, 252, 23, 17, 23}, {WinXP, 54, 21, 21, 29}, {DeepBlue, 222, 21, 19, 32},
      {Protein, 222, 21, 19, 23}, {BlueGlass, 231, 27, 19, 33},
  };
  for (const Sizes& s : sizes) {
    SCOPED_TRACE(GetEnumName(s.style));
    for (int position = 1; position <= 48; ++position) {
      // Positions without a picture name are skipped, so only entries that promise a picture have
      // to load.
      if (GetThemeBitmapName(s.style, position).empty()) continue;
      // A new bitmap for each position keeps an earlier picture from satisfying the Empty check.
      TBitmap bmp;
      EXPECT_NO_THROW(GetThemeBitmap(s.style, position, &bmp)) << position;
      EXPECT_FALSE(bmp.Empty()) << position;
    }
    TBitmap button, titleButtons, left, client, right;
    GetThemeBitmap(s.style, SUI_THEME_BUTTON_IMAGE, &button);
    EXPECT_EQ(button.Width(), s.buttonW);
    EXPECT_EQ(button.Height(), s.buttonH);
    GetThemeBitmap(s.style, SUI_THEME_TITLEBAR_BUTTON_IMAGE, &titleButtons);
    // The title bar strip holds 18 square frames side by side, so for WinXP it is 18 * 21 = 378
    // wide and 21 high.
    EXPECT_EQ(titleButtons.Width(), 18 * s.titleButton);
    EXPECT_EQ(titleButtons.Height(), s.titleButton);
    GetThemeBitmap(s.style, SUI_THEME_TITLEBAR_SECTION_LEFT_IMAGE, &left);
    GetThemeBitmap(s.style, SUI_THEME_TITLEBAR_SECTION_CLIENT_IMAGE, &client);
    GetThemeBitmap(s.style, SUI_THEME_TITLEBAR_SECTION_RIGHT_IMAGE, &right);
    // The left, client and right sections must agree in height, since together they make up one
    // title bar.
    EXPECT_EQ(left.Height(), s.titleHeight);
    EXPECT_EQ(client.Height(), s.titleHeight);
    EXPECT_EQ(right.Height(), s.titleHeight);
  }
  // These pictures are loaded directly by resource name, without going through the style table, so
  // the loop above does not vouch for them.
  for (const char* name : {"MACOS_FORM_BACKGROUND", "PROTEIN_FORM_BACKGROUND", "MACOS_MENU_BAR", "MACOS_MENU_SELECT",
                           "MENU_CHECKED", "MACOS_COMBOBOX_BUTTON", "WINXP_COMBOBOX_BUTTON", "SIDECHANNEL_BTN"}) {
    TBitmap bmp;
    EXPECT_NO_THROW(bmp.LoadFromResourceName(nullptr, name)) << name;
  }
}

TEST(SuiThemes, BitmapPartCutsFramesAndLeavesOthersAlone) {
  TBitmap strip, frame;
  GetThemeBitmap(WinXP, SUI_THEME_TITLEBAR_BUTTON_IMAGE, &strip);
  // Frames count from 1, so 18 of 18 is the last one, and its width is 378 / 18 = 21.
  GetThemeBitmapPart(WinXP, SUI_THEME_TITLEBAR_BUTTON_IMAGE, &frame, 18, 18);
  EXPECT_EQ(frame.Width(), 21);
  // The last frame starts at x = 17 * 21 = 357 in the strip, so its pixel (10, 10) must match
  // strip pixel (367, 10).
  EXPECT_EQ(ColorToRGB(frame.Canvas()->Pixels(10, 10)), ColorToRGB(strip.Canvas()->Pixels(17 * 21 + 10, 10)));
  TBitmap whole;
  GetThemeBitmapPart(DeepBlue, SUI_THEME_BUTTON_IMAGE, &whole, 1, 0);  // count 0: the whole picture
  EXPECT_EQ(whole.Width(), 222);
  // Not a picture position, or no bitmap: nothing happens.
  TBitmap untouched;
  // The odd 3 by 3 size serves as a marker: had the call loaded or cleared anything, the width
  // would no longer be 3.
  untouched.SetSize(3, 3);
  GetThemeBitmap(WinXP, SUI_THEME_FORM_BORDER_COLOR, &untouched);
  EXPECT_EQ(untouched.Width(), 3);
  // There is no result to compare here; the call only has to return without crashing or throwing.
  GetThemeBitmap(WinXP, SUI_THEME_BUTTON_IMAGE, nullptr);
}

TEST(SuiThemes, FirstStyleComesFromTheOwnerFormsFrame) {
  InitApplication();
  // A form whose first frame is WinXP.
  auto* form = new TForm(nullptr);
  auto* frame = new TsuiForm(form);
  frame->SetParent(form);
  // The style must be set before the button is created, because the button takes its first style
  // from the form's frame at construction.
  frame->SetUIStyle(WinXP);
  auto* button = new TsuiButton(form);
  EXPECT_EQ(button->UIStyle(), WinXP);
  // Agrees with the WinXP entry at position 2, which is 0 in the first table; MacOS and BlueGlass
  // have 1 there.
  EXPECT_FALSE(button->Transparent());
  // The frame and the button were created with the form as owner, so deleting the form frees them
  // too and they must not be deleted separately.
  delete form;
  // No frame on the form, no form, or a data module: DeepBlue.
  auto* plain = new TForm(nullptr);
  EXPECT_EQ(GetOwnerUIStyle(plain), DeepBlue);
  delete plain;
  EXPECT_EQ(GetOwnerUIStyle(nullptr), DeepBlue);
  TDataModule module(nullptr);
  EXPECT_EQ(GetOwnerUIStyle(&module), DeepBlue);
}

TEST(SuiThemes, FileThemeOnlyWhenReady) {
  // No theme is ever loaded into this object, so it stands for a theme component that exists but
  // cannot be used yet.
  TsuiFileTheme notReady(nullptr);
  struct Case {
    TsuiFileTheme* theme;
    TsuiUIStyle style;
    bool uses;
    TsuiUIStyle effective;
  };
  // A missing theme and an unready one must behave alike: FromThemeFile falls back to DeepBlue,
  // and a built-in style passes through unchanged.
  const Case cases[] = {
      {nullptr, FromThemeFile, false, DeepBlue},
      {&notReady, FromThemeFile, false, DeepBlue},
      {nullptr, WinXP, false, WinXP},
      {&notReady, Protein, false, Protein},
  };
  for (const Case& c : cases) {
    // No row expects MacOS, so a call that forgets to write the effective style fails the check
    // below.
    TsuiUIStyle effective = MacOS;
    EXPECT_EQ(UsesFileTheme(c.theme, c.style, effective), c.uses);
    EXPECT_EQ(effective, c.effective);
  }
}

}  // namespace
