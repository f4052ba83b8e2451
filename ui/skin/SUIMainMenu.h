// TsuiMainMenu: the platform's main menu drawn in the colours of a style.
// Set as a skinned frame's Menu it shows in the frame's menu bar, below the
// title bar; the window itself then has no system menu bar.
#pragma once

#include <memory>

#include "SUIMenu.h"
#include "SUIThemes.h"
#include "vcl/Menus.h"

class TsuiFileTheme;
class TsuiForm;

class TsuiMainMenu : public TMainMenu {
  QUILLA_CLASS(TsuiMainMenu, TMainMenu)
 public:
  explicit TsuiMainMenu(TComponent* AOwner);
  ~TsuiMainMenu() override;

  bool GetOwnerDraw() const { return true; }
  void PutOwnerDraw(bool) {}

  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);

  // Reads nothing while the own check-mark list is in place; setting nothing
  // puts the own list back.
  TCustomImageList* GetImages() const;
  void PutImages(TCustomImageList* Value);

  int MenuItemHeight() const { return FLook.MenuItemHeight; }
  void SetMenuItemHeight(int Value) { FLook.MenuItemHeight = Value; }
  int SeparatorHeight() const { return FLook.SeparatorHeight; }
  // Ignored while the style is MacOS.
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
  void SetFontName(const String& Value);
  int FontSize() const { return FLook.FontSize; }
  void SetFontSize(int Value);
  TFontCharset FontCharset() const { return FLook.FontCharset; }
  void SetFontCharset(TFontCharset Value);
  bool UseSystemFont() const { return FLook.UseSystemFont; }
  // Stores and makes the frame's menu bar take the menu's font.
  void SetUseSystemFont(bool Value);

  const TsuiMenuLook& Look() const { return FLook; }
  // The frame whose Menu this is (set by the frame).
  TsuiForm* Form() const { return FForm; }
  void SetForm(TsuiForm* Value) { FForm = Value; }
  // The images items draw from: the user's list, or the own check-mark list.
  TCustomImageList* CheckImages() const { return FCheckList.get(); }

  virtual void MeasureItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height);
  virtual void DrawItem(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool Selected);
  void HookMenuItems();

  void Loaded() override;

 protected:
  void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void UpdateFormFont();

  TsuiMenuLook FLook;
  TsuiFileTheme* FFileTheme = nullptr;
  TsuiUIStyle FUIStyle = DeepBlue;
  TsuiForm* FForm = nullptr;
  std::unique_ptr<TCustomImageList> FCheckList;
  bool FHooking = false;
};
