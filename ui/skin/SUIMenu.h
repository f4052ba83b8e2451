// What the skinned popup menu and the skinned main menu share: the look of
// their items (side bar, selection fill with an outline, separator line,
// check mark, images), the measuring and drawing of one item in that look,
// and the hooking of every item's measure and draw events.
#pragma once

#include "SUIThemes.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

class TsuiFileTheme;

// The look of a skinned menu; the menus publish these fields as properties.
struct TsuiMenuLook {
  int MenuItemHeight = 21;
  int SeparatorHeight = 21;
  int BarWidth = 0;
  TColor BarColor = clBtnFace;
  TColor BarToColor = clBtnFace;
  TColor Color = clWhite;
  TColor SeparatorColor = 0x808080;
  TColor SelectedBorderColor = clHighlight;
  TColor SelectedColor = clHighlight;
  TColor SelectedFontColor = clWhite;
  TColor FontColor = clWhite;
  TColor BorderColor = clBlack;
  bool FlatMenu = false;
  String FontName = "MS Sans Serif";
  int FontSize = 8;
  TFontCharset FontCharset = 1;
  bool UseSystemFont = true;
  // The effective style the look was last taken from (MacOS draws pictures).
  TsuiUIStyle Style = DeepBlue;
  // Outline colour of a flat menu (the frame colour of the style or skin).
  TColor FrameColor = 0xE8E8E8;
};

// Takes the look's colours, sizes and pictures' style from the skin file
// (when UsesFileTheme says so) or from the built-in table.
void SuiApplyMenuStyle(TsuiMenuLook& Look, TsuiFileTheme* FileTheme, TsuiUIStyle UIStyle);

// The size of one item: a separator is SeparatorHeight high; any other item
// max(text height, MenuItemHeight); the width is the caption's text width plus
// the short-cut text's plus BarWidth + 40.
void SuiMeasureMenuItem(const TsuiMenuLook& Look, TMenuItem* Item, TCanvas* ACanvas, int& Width, int& Height);

// A flat menu's outline, drawn over the frame of the menu window that
// ACanvas paints (nothing when it paints no window): a black frame, a white
// one inside it, and the top, right and bottom edges in FrameColor.
void DrawMenuFlatOutline(TColor FrameColor, TCanvas* ACanvas);

// Draws one item in the look. CheckImages holds the check mark at index 0;
// Images (may be null) the items' pictures. RightToLeft mirrors the layout.
void SuiDrawMenuItem(const TsuiMenuLook& Look, TMenuItem* Item, TCanvas* ACanvas, const TRect& ARect, bool Selected,
                     TCustomImageList* CheckImages, TCustomImageList* Images, bool RightToLeft);

// Points the measure and draw events of Root's sub-items (at every depth)
// to the given steps, replacing the items' own handlers.
void SuiHookMenuItems(TMenuItem* Root, const TMenuMeasureItemEvent& Measure, const TMenuDrawItemEvent& Draw);

// A new image list holding the 16 x 16 check mark ("MENU_CHECKED", white
// transparent) at index 0.
TCustomImageList* SuiCreateCheckMarkList(TComponent* AOwner);

// Whether the reading direction of a menu is right-to-left on this system
// (a menu that is not left-to-right, on a Middle-East system locale).
bool SuiMenuRightToLeft(TMenu* Menu);
// Whether the system locale is a Middle-East one.
bool SuiSysLocaleMiddleEast();
