// TsuiPopupMenu: the platform's popup menu with every item drawn in the
// colours of a style (side bar, selection with outline, separator lines,
// check marks and images).
#pragma once

#include "SUIMenu.h"
#include "SUIThemes.h"
#include "vcl/Menus.h"

class TsuiFileTheme;

class TsuiPopupMenu : public TPopupMenu {
  QUILLA_CLASS(TsuiPopupMenu, TPopupMenu)
 public:
  explicit TsuiPopupMenu(TComponent* AOwner);
  ~TsuiPopupMenu() override;

  // Always owner-drawn; writing changes nothing.
  bool GetOwnerDraw() const { return true; }
  void PutOwnerDraw(bool) {}

  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);

  int MenuItemHeight() const { return FLook.MenuItemHeight; }
  // Ignored while the style is MacOS.
  void SetMenuItemHeight(int Value);
  int SeparatorHeight() const { return FLook.SeparatorHeight; }
  void SetSeparatorHeight(int Value);
  int BarWidth() const { return FLook.BarWidth; }
  void SetBarWidth(int Value) { FLook.BarWidth = Value; }
  TColor BarColor() const { return FLook.BarColor; }
  void SetBarColor(TColor Value) { FLook.BarColor = Value; }
  TColor BarToColor() const { return FLook.BarToColor; }
  void SetBarToColor(TColor Value) { FLook.BarToColor = Value; }
  TColor Color() const { return FLook.Color; }
  void SetColor(TColor Value) { FLook.Color = Value; }
  TColor SeparatorColor() const { return FLook.SeparatorColor; }
  void SetSeparatorColor(TColor Value) { FLook.SeparatorColor = Value; }
  TColor SelectedBorderColor() const { return FLook.SelectedBorderColor; }
  void SetSelectedBorderColor(TColor Value) { FLook.SelectedBorderColor = Value; }
  TColor SelectedColor() const { return FLook.SelectedColor; }
  void SetSelectedColor(TColor Value) { FLook.SelectedColor = Value; }
  TColor SelectedFontColor() const { return FLook.SelectedFontColor; }
  void SetSelectedFontColor(TColor Value) { FLook.SelectedFontColor = Value; }
  TColor FontColor() const { return FLook.FontColor; }
  void SetFontColor(TColor Value) { FLook.FontColor = Value; }
  TColor BorderColor() const { return FLook.BorderColor; }
  void SetBorderColor(TColor Value) { FLook.BorderColor = Value; }
  bool FlatMenu() const { return FLook.FlatMenu; }
  void SetFlatMenu(bool Value) { FLook.FlatMenu = Value; }
  String FontName() const { return FLook.FontName; }
  void SetFontName(const String& Value) { FLook.FontName = Value; }
  int FontSize() const { return FLook.FontSize; }
  void SetFontSize(int Value) { FLook.FontSize = Value; }
  TFontCharset FontCharset() const { return FLook.FontCharset; }
  void SetFontCharset(TFontCharset Value) { FLook.FontCharset = Value; }
  bool UseSystemFont() const { return FLook.UseSystemFont; }
  void SetUseSystemFont(bool Value) { FLook.UseSystemFont = Value; }

  const TsuiMenuLook& Look() const { return FLook; }

  // The menu's own measure and draw steps, which every item is hooked to.
  virtual void MeasureItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height);
  virtual void DrawItem(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool Selected);
  // Points every item's measure and draw events to the steps above.
  void HookMenuItems();

  void Loaded() override;

 protected:
  void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TsuiMenuLook FLook;
  TsuiFileTheme* FFileTheme = nullptr;
  TsuiUIStyle FUIStyle = DeepBlue;
  bool FHooking = false;
};

// The check-mark list shared by every skinned popup menu of the program.
TCustomImageList* SuiPopupMenuCheckList();
