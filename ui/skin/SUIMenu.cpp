/*
 * Gives the skinned popup and main menus one shared way to size and paint items. SuiApplyMenuStyle
 * fills a TsuiMenuLook from a skin file or the built-in colour table, and the measuring and
 * drawing functions then read only that struct, the item and their arguments. SuiHookMenuItems
 * attaches the callers' measure and draw events to a whole item tree. The look has to be applied
 * before items are measured, because bar width and item heights feed the measured size.
 */
#include "SUIMenu.h"

#include <algorithm>

#include "SUI2Define.h"
#include "SUIMgr.h"
#include "SUIPublic.h"
#include "vcl/Forms.h"

bool SuiSysLocaleMiddleEast() {
  // The program runs on Chinese systems; the Middle-East reading order of the
  // locale never applies, so right-to-left layout only follows an explicit
  // request.
  return false;
}

// With SuiSysLocaleMiddleEast answering false, this is false for every menu, whatever its
// BiDiMode. A null Menu stops at the first test.
bool SuiMenuRightToLeft(TMenu* Menu) {
  return Menu && Menu->BiDiMode() != bdLeftToRight && SuiSysLocaleMiddleEast();
}

void SuiApplyMenuStyle(TsuiMenuLook& Look, TsuiFileTheme* FileTheme, TsuiUIStyle UIStyle) {
  TsuiUIStyle style = DeepBlue;
  // The branches below depend on style as this call leaves it, so the call must come before the
  // sizes and the colours are chosen.
  bool useFile = UsesFileTheme(FileTheme, UIStyle, style);
  Look.Style = style;
  Look.BarWidth = 26;
  // The sizes depend on the style alone, even when a skin file supplies the colours. The MacOS
  // heights 20 and 12 match the heights SuiDrawMenuItem forces on its pictures.
  Look.MenuItemHeight = style == MacOS ? 20 : 21;
  Look.SeparatorHeight = style == MacOS ? 12 : 5;
  Look.SeparatorColor = style == MacOS ? clBlack : 0x848284;
  if (useFile) {
    Look.BarColor = FileTheme->GetColor(SKIN2_LEFTBARSTARTCOLOR);
    Look.BarToColor = FileTheme->GetColor(SKIN2_LEFTBARENDCOLOR);
    Look.Color = FileTheme->GetColor(SKIN2_MENUITEMCOLOR);
    Look.SelectedBorderColor = FileTheme->GetColor(SKIN2_SELECTEDMENUBORDERCOLOR);
    Look.SelectedColor = FileTheme->GetColor(SKIN2_SELECTEDMENUCOLOR);
    Look.SelectedFontColor = FileTheme->GetColor(SKIN2_SELECTEDMENUFONTCOLOR);
    Look.FontColor = FileTheme->GetColor(SKIN2_MENUITEMFONTCOLOR);
    Look.FrameColor = FileTheme->GetColor(SKIN2_FORMCOLOR);
  } else {
    Look.BarColor = GetThemeColor(style, SUI_THEME_MENU_LEFTBAR_COLOR);
    // Equal start and end colours make DrawSideBar fill the bar solidly; only a skin file can give
    // it a gradient here.
    Look.BarToColor = Look.BarColor;
    Look.Color = GetThemeColor(style, SUI_THEME_MENU_BACKGROUND_COLOR);
    Look.SelectedBorderColor = GetThemeColor(style, SUI_THEME_MENU_SELECTED_BORDER_COLOR);
    Look.SelectedColor = GetThemeColor(style, SUI_THEME_MENU_SELECTED_BACKGROUND_COLOR);
    Look.SelectedFontColor = GetThemeColor(style, SUI_THEME_MENU_SELECTED_FONT_COLOR);
    Look.FontColor = GetThemeColor(style, SUI_THEME_MENU_FONT_COLOR);
    Look.FrameColor = GetThemeColor(style, SUI_THEME_FORM_BACKGROUND_COLOR);
  }
}

namespace {

// Measuring and drawing both call this, so that the text is drawn in the font its size was taken
// with.
void ApplyItemFont(const TsuiMenuLook& Look, TCanvas* ACanvas) {
  if (Look.UseSystemFont) {
    if (Screen) ACanvas->Font()->Assign(Screen->MenuFont());
    // Only a starting colour: SuiDrawMenuItem sets its own text colour after this call.
    ACanvas->Font()->SetColor(clMenuText);
  } else {
    ACanvas->Font()->SetName(Look.FontName);
    ACanvas->Font()->SetSize(Look.FontSize);
    ACanvas->Font()->SetCharset(Look.FontCharset);
  }
}

// Stretches a named picture over the rectangle, its height forced first.
void StretchNamedPicture(const char* Name, int ForcedHeight, TCanvas* ACanvas, const TRect& R) {
  TBitmap bmp;
  try {
    bmp.LoadFromResourceName(nullptr, Name);
  } catch (const Exception&) {
    // A picture that cannot be loaded draws nothing, and whatever was under the rectangle stays.
    return;
  }
  if (bmp.Empty()) return;
  bmp.SetHeight(ForcedHeight);
  ACanvas->StretchDraw(R, &bmp);
}

// Splits the row into bar and remainder without overlap. With R from 0 to 200 and BarWidth 26, the
// bar covers 0 to 26 and the rest 26 to 200; right to left, the bar covers 174 to 200 and the rest
// 0 to 174.
void DrawSideBar(const TsuiMenuLook& Look, TCanvas* ACanvas, const TRect& R, bool RightToLeft) {
  TRect bar = R;
  TRect rest = R;
  if (RightToLeft) {
    bar.left = R.right - Look.BarWidth;
    rest.right = bar.left;
  } else {
    bar.right = R.left + Look.BarWidth;
    rest.left = bar.right;
  }
  if (Look.BarColor != Look.BarToColor) {
    DrawHorizontalGradient(ACanvas, bar, Look.BarColor, Look.BarToColor);
  } else {
    ACanvas->Brush()->SetColor(Look.BarColor);
    ACanvas->FillRect(bar);
  }
  ACanvas->Brush()->SetColor(Look.Color);
  ACanvas->FillRect(rest);
}

}  // namespace

// A null Item leaves Width and Height as the caller set them. A caption 100 wide with a short cut
// 40 wide and BarWidth 26 gives 100 + 40 + 26 + 40 = 206.
void SuiMeasureMenuItem(const TsuiMenuLook& Look, TMenuItem* Item, TCanvas* ACanvas, int& Width, int& Height) {
  if (!Item) return;
  // The text measurements below depend on the canvas font, so it is set first.
  ApplyItemFont(Look, ACanvas);
  if (Item->Caption() == "-") {
    Height = Look.SeparatorHeight;
  } else {
    Height = std::max(ACanvas->TextHeight(Item->Caption()), Look.MenuItemHeight);
  }
  Width = ACanvas->TextWidth(Item->Caption()) + ACanvas->TextWidth(Item->ShortCutText()) + Look.BarWidth + 40;
}

void DrawMenuFlatOutline(TColor FrameColor, TCanvas* ACanvas) {
  // A canvas that draws to a memory bitmap has no window behind it, and the outline is then
  // skipped.
  HWND menuWnd = ACanvas ? WindowFromDC(ACanvas->Handle()) : nullptr;
  if (!menuWnd) return;
  RECT r;
  GetWindowRect(menuWnd, &r);
  // A window DC has its origin at the window's top left corner, so the screen rectangle is moved
  // to 0,0.
  OffsetRect(&r, -r.left, -r.top);
  HDC dc = GetWindowDC(menuWnd);
  if (!dc) return;
  // Black over the window less its top, right and bottom pixel, white one
  // pixel inside, and those three edges in the frame colour.
  RECT outer{r.left, r.top + 1, r.right - 1, r.bottom - 1};
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FrameRect(dc, &outer, black);
  // In a window 100 by 50, outer is (0,1)-(99,49) and inner (1,2)-(98,48). The pen lines below
  // then take row 49, column 99 and row 0, which the black frame left free.
  RECT inner{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
  FrameRect(dc, &inner, white);
  DeleteObject(black);
  DeleteObject(white);
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(FrameColor));
  HGDIOBJ old = SelectObject(dc, pen);
  // LineTo leaves out its end point, so drawing to r.right still colours the last column, r.right
  // - 1.
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.right, r.bottom - 1);
  MoveToEx(dc, r.right - 1, r.top, nullptr);
  LineTo(dc, r.right - 1, r.bottom);
  MoveToEx(dc, r.left, r.top, nullptr);
  LineTo(dc, r.right, r.top);
  // The old pen goes back first, because a pen must not be deleted while it is selected into a DC.
  SelectObject(dc, old);
  DeleteObject(pen);
  ReleaseDC(menuWnd, dc);
}

// Paints from back to front: background, caption, short cut, then check mark and image. Each step
// relies on the brush and font state the one before it leaves.
void SuiDrawMenuItem(const TsuiMenuLook& Look, TMenuItem* Item, TCanvas* ACanvas, const TRect& ARect, bool Selected,
                     TCustomImageList* CheckImages, TCustomImageList* Images, bool RightToLeft) {
  if (!Item) return;
  if (Look.FlatMenu) DrawMenuFlatOutline(Look.FrameColor, ACanvas);
  bool macOS = Look.Style == MacOS;
  ACanvas->Brush()->SetStyle(bsSolid);

  // A separator: the side bar, the item colour and a thin line.
  if (Item->Caption() == "-") {
    if (macOS) {
      StretchNamedPicture("MACOS_MENU_BAR", 12, ACanvas, ARect);
    } else {
      DrawSideBar(Look, ACanvas, ARect, RightToLeft);
      ACanvas->Pen()->SetColor(Look.SeparatorColor);
      // With the separator height of 5 that the non-MacOS styles get, top + 2 is the middle row.
      int y = ARect.top + 2;
      if (RightToLeft) {
        ACanvas->MoveTo(ARect.left + 2, y);
        ACanvas->LineTo(ARect.right - Look.BarWidth - 4, y);
      } else {
        ACanvas->MoveTo(ARect.left + Look.BarWidth + 4, y);
        ACanvas->LineTo(ARect.right - 2, y);
      }
    }
    return;
  }

  bool enabled = Item->Enabled();
  // Background: a disabled item never shows the selection.
  if (Selected && enabled) {
    if (macOS) {
      StretchNamedPicture("MACOS_MENU_SELECT", 20, ACanvas, ARect);
    } else {
      // The fill covers the whole row, side bar included, so DrawSideBar is not called for a
      // selected item.
      ACanvas->Brush()->SetColor(Look.SelectedColor);
      ACanvas->FillRect(ARect);
      ACanvas->Brush()->SetColor(Look.SelectedBorderColor);
      ACanvas->FrameRect(ARect);
    }
  } else if (macOS) {
    StretchNamedPicture("MACOS_MENU_BAR", 20, ACanvas, ARect);
  } else {
    DrawSideBar(Look, ACanvas, ARect, RightToLeft);
  }

  // Font and text colour.
  ApplyItemFont(Look, ACanvas);
  // Set after ApplyItemFont, which would otherwise put clMenuText back when the system font is
  // used. Disabled is tested first, so a selected but disabled item stays grey.
  if (!enabled) ACanvas->Font()->SetColor(0x808080);
  else if (Selected) ACanvas->Font()->SetColor(Look.SelectedFontColor);
  else ACanvas->Font()->SetColor(Look.FontColor);
  if (Item->Default()) ACanvas->Font()->SetStyle(ACanvas->Font()->Style() + TFontStyles{fsBold});
  // Text is drawn with a clear brush so that it does not paint a box over the bar or the
  // selection. The solid style returns before the check mark is filled.
  ACanvas->Brush()->SetStyle(bsClear);

  // Caption and short-cut text.
  String caption = Item->Caption();
  TRect textRect = RightToLeft ? Rect(ARect.left + Look.BarWidth, ARect.top, ARect.right - 4, ARect.bottom)
                               : Rect(ARect.left + Look.BarWidth + 4, ARect.top, ARect.right, ARect.bottom);
  TTextFormat fmt{tfSingleLine, tfVerticalCenter};
  fmt.Include(RightToLeft ? tfRight : tfLeft);
  ACanvas->TextRect(textRect, caption, fmt);
  String shortCut = Item->ShortCutText();
  if (!shortCut.empty()) {
    // Left to right, the text starts w + 16 before the right edge: with the edge at 200 and w at
    // 40 it runs from 144 to 184, which leaves a margin of 16.
    int w = ACanvas->TextWidth(shortCut);
    TRect scRect = RightToLeft ? Rect(ARect.left + Look.BarWidth + 4, ARect.top, ARect.right, ARect.bottom)
                               : Rect(ARect.right - w - 16, ARect.top, ARect.right, ARect.bottom);
    ACanvas->TextRect(scRect, shortCut, TTextFormat{tfSingleLine, tfVerticalCenter, tfLeft});
  }
  ACanvas->Brush()->SetStyle(bsSolid);

  // Check mark and image.
  int x = RightToLeft ? ARect.right - 20 : ARect.left + 4;
  int imageIndex = Item->ImageIndex();
  // An image index outside the list counts as no image, so a checked item then falls back to the
  // check mark.
  bool hasImage = Images && imageIndex >= 0 && imageIndex < Images->Count();
  if (Item->Checked()) {
    if (!hasImage) {
      // The list can be empty when SuiCreateCheckMarkList found no picture, hence the count test
      // before index 0 is used.
      if (CheckImages && CheckImages->Count() > 0) CheckImages->Draw(ACanvas, x, ARect.top + 3, 0, enabled);
    } else {
      // A checked item with an image shows a 19 by 19 frame around a 17 by 17 fill instead of a
      // mark. The image must be drawn after this, or the fill would cover it.
      ACanvas->Brush()->SetColor(clBlack);
      ACanvas->FrameRect(Rect(x - 2, ARect.top + 1, x + 17, ARect.top + 20));
      ACanvas->Brush()->SetColor(Look.SelectedColor);
      ACanvas->FillRect(Rect(x - 1, ARect.top + 2, x + 16, ARect.top + 19));
    }
  }
  if (hasImage) Images->Draw(ACanvas, x, ARect.top + 3, imageIndex, enabled);
}

// Root's own events stay untouched, and only items present at the time of the call are reached.
// Items added later need another call.
void SuiHookMenuItems(TMenuItem* Root, const TMenuMeasureItemEvent& Measure, const TMenuDrawItemEvent& Draw) {
  if (!Root) return;
  for (int i = 0; i < Root->Count(); ++i) {
    TMenuItem* item = Root->Items(i);
    // The fields directly: the menu is owner-drawn as a whole, so no rebuild
    // of the item's handle is needed for the change.
    item->OnMeasureItem = Measure;
    item->OnDrawItem = Draw;
    SuiHookMenuItems(item, Measure, Draw);
  }
}

TCustomImageList* SuiCreateCheckMarkList(TComponent* AOwner) {
  auto* list = new TCustomImageList(AOwner, 16, 16);
  TBitmap bmp;
  try {
    bmp.LoadFromResourceName(nullptr, "MENU_CHECKED");
    // SuiDrawMenuItem draws the mark from index 0, so this picture has to stay the first in the
    // list.
    list->AddMasked(&bmp, clWhite);
  } catch (const Exception&) {
    // No check-mark picture registered: checked items show no mark.
  }
  return list;
}
