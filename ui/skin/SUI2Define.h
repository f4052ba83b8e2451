// The key names of skin files, addressed by kind and index within the kind.
#pragma once

#include "rtl/System.h"

// Numbers the skin entries in four separate index spaces: colours, pictures, integers and
// switches. Each space starts at 0, so one number stands for several keys: 0 is SKIN2_TRANSCOLOR,
// SKIN2_TITLEBAR1, SKIN2_TITLEBARICONPOSX and SKIN2_TITLEFIVESECT. All are plain ints, so the
// compiler does not notice an index handed to the lookup function of another kind; the caller must
// pair them. Each count is one more than the highest index of its kind.
constexpr int SKIN2_COLOR_COUNT = 32;
// A picture key added at the end would take index 34 and raise this count to 35.
constexpr int SKIN2_BITMAP_COUNT = 34;
constexpr int SKIN2_INT_COUNT = 9;
// Equal to the integer count but independent of it: a tenth switch key raises this one alone.
constexpr int SKIN2_BOOL_COUNT = 9;

// Colour keys.
constexpr int SKIN2_TRANSCOLOR = 0;
constexpr int SKIN2_TITLEFONTCOLOR = 1;
constexpr int SKIN2_FORMCOLOR = 2;
constexpr int SKIN2_MENUBARSTARTCOLOR = 3;
constexpr int SKIN2_MENUBARENDCOLOR = 4;
constexpr int SKIN2_TOPSELECTEDMENUCOLOR = 5;
constexpr int SKIN2_TOPSELECTEDMENUBORDERCOLOR = 6;
constexpr int SKIN2_TOPSELECTEDMENUFONTCOLOR = 7;
constexpr int SKIN2_TOPMENUFONTCOLOR = 8;
constexpr int SKIN2_LEFTBARSTARTCOLOR = 9;
constexpr int SKIN2_LEFTBARENDCOLOR = 10;
constexpr int SKIN2_MENUITEMCOLOR = 11;
constexpr int SKIN2_MENUITEMFONTCOLOR = 12;
constexpr int SKIN2_SELECTEDMENUCOLOR = 13;
constexpr int SKIN2_SELECTEDMENUBORDERCOLOR = 14;
constexpr int SKIN2_SELECTEDMENUFONTCOLOR = 15;
constexpr int SKIN2_TOOLBARSTARTCOLOR = 16;
constexpr int SKIN2_TOOLBARENDCOLOR = 17;
constexpr int SKIN2_TOOLBARONCOLOR = 18;
constexpr int SKIN2_TOOLBARBORDERCOLOR = 19;
constexpr int SKIN2_TOOLBARDOWNCOLOR = 20;
constexpr int SKIN2_CONTROLCOLOR = 21;
constexpr int SKIN2_CONTROLBORDERCOLOR = 22;
constexpr int SKIN2_CONTROLFONTCOLOR = 23;
constexpr int SKIN2_BUTTONFONTCOLOR = 24;
constexpr int SKIN2_SCROLLBARCOLOR = 25;
constexpr int SKIN2_TABCONTROLCOLOR = 26;
constexpr int SKIN2_TABCONTROLBORDERCOLOR = 27;
constexpr int SKIN2_TABCONTROLACTIVEFONTCOLOR = 28;
constexpr int SKIN2_TABCONTROLINACTIVEFONTCOLOR = 29;
constexpr int SKIN2_SIDECHANNELCOLOR = 30;
// Last colour index, SKIN2_COLOR_COUNT - 1; a loop over the colours runs from 0 to 31.
constexpr int SKIN2_SIDECHANNELBORDERCOLOR = 31;

// Picture keys.
constexpr int SKIN2_TITLEBAR1 = 0;
// The five numbered title bar pictures hold 0 to 4 without a gap, so number n is SKIN2_TITLEBAR1 +
// n - 1, and number 3 has index 2.
constexpr int SKIN2_TITLEBAR2 = 1;
constexpr int SKIN2_TITLEBAR3 = 2;
constexpr int SKIN2_TITLEBAR4 = 3;
constexpr int SKIN2_TITLEBAR5 = 4;
constexpr int SKIN2_FORMLEFTBORDER = 5;
constexpr int SKIN2_FORMRIGHTBORDER = 6;
constexpr int SKIN2_FORMBOTTOMBORDER1 = 7;
constexpr int SKIN2_FORMBOTTOMBORDER2 = 8;
constexpr int SKIN2_FORMBOTTOMBORDER3 = 9;
constexpr int SKIN2_MINIMIZEDTITLE = 10;
constexpr int SKIN2_TITLEBUTTONS = 11;
constexpr int SKIN2_CHECKEDMENUICON = 12;
constexpr int SKIN2_MENUBAR = 13;
constexpr int SKIN2_TOOLBAR = 14;
constexpr int SKIN2_BUTTON = 15;
constexpr int SKIN2_CHECKBOX = 16;
constexpr int SKIN2_CHECKBOXLIST = 17;
constexpr int SKIN2_RADIOBUTTON = 18;
// The four progress bar pictures are consecutive too, 19 to 22; a key inserted among them would
// shift every later picture index.
constexpr int SKIN2_PROGRESSBAR1 = 19;
constexpr int SKIN2_PROGRESSBAR2 = 20;
constexpr int SKIN2_PROGRESSBAR3 = 21;
constexpr int SKIN2_PROGRESSBAR4 = 22;
constexpr int SKIN2_TRACKBAR = 23;
constexpr int SKIN2_TRACKBARSLIDER = 24;
constexpr int SKIN2_TRACKBARVSLIDER = 25;
constexpr int SKIN2_SCROLLBARUPBUTTON = 26;
constexpr int SKIN2_SCROLLBAR = 27;
constexpr int SKIN2_SCROLLBARDOWNBUTTON = 28;
constexpr int SKIN2_TABCONTROL = 29;
constexpr int SKIN2_TABCONTROLLINE = 30;
constexpr int SKIN2_SIDECHANNELBAR = 31;
constexpr int SKIN2_SIDECHANNELTITLE = 32;
constexpr int SKIN2_SCROLLBUTTON = 33;

// Integer keys.
constexpr int SKIN2_TITLEBARICONPOSX = 0;
constexpr int SKIN2_TITLEBARICONPOSY = 1;
constexpr int SKIN2_TITLEBARCAPTIONTOP = 2;
constexpr int SKIN2_TITLEBARBUTTONPOSX = 3;
constexpr int SKIN2_TITLEBARBUTTONPOSY = 4;
constexpr int SKIN2_TITLEBARREGIONMINY = 5;
constexpr int SKIN2_TITLEBARREGIONMAXY = 6;
constexpr int SKIN2_BOTTOMREGIONMINY = 7;
constexpr int SKIN2_BOTTOMREGIONMAXY = 8;

// Switch keys.
constexpr int SKIN2_TITLEFIVESECT = 0;
constexpr int SKIN2_BOTTOMBORDERTHREESECT = 1;
constexpr int SKIN2_TITLEBARNEEDREGION = 2;
constexpr int SKIN2_BOTTOMBORDERNEEDREGION = 3;
constexpr int SKIN2_TITLEBTNTRANS = 4;
constexpr int SKIN2_BUTTONTRANS = 5;
constexpr int SKIN2_CHECKBOXTRANS = 6;
constexpr int SKIN2_RADIOBUTTONTRANS = 7;
constexpr int SKIN2_TABCONTROLTRANS = 8;

// The key name of an index within its kind ("" outside the kind's range).
String Skin2ColorKey(int Index);
// Takes picture indices: 33 is the last with a name, while 34 and negative values give an empty
// string.
String Skin2BitmapKey(int Index);
String Skin2IntKey(int Index);
// Index 9 is already out of range here, though Skin2ColorKey takes it as SKIN2_LEFTBARSTARTCOLOR.
String Skin2BoolKey(int Index);
