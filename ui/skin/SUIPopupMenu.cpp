/*
 * Keeps a popup menu's items measured and drawn in the colours of a skin style. The look lives in
 * FLook: SetUIStyle fills it from the file theme and the style, and the property setters then
 * change single fields, so a later change of style or theme can overwrite them. HookMenuItems
 * points the items' events at MeasureItem and DrawItem, which hand FLook to the menu drawing
 * routines. Hooking waits until loading has ended and is repeated when the menu changes.
 */
#include "SUIPopupMenu.h"

#include "SUIMgr.h"
#include "SUIPublic.h"
#include "vcl/Forms.h"

// OwnerDraw stays out of the stream: its getter gives true and its setter does nothing, so a
// stored value would carry no information.
QUILLA_PUBLISHED(TsuiPopupMenu,
  Property("OwnerDraw", &Self::GetOwnerDraw, &Self::PutOwnerDraw).Stored(false),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("MenuItemHeight", &Self::MenuItemHeight, &Self::SetMenuItemHeight),
  Property("SeparatorHeight", &Self::SeparatorHeight, &Self::SetSeparatorHeight),
  Property("BarWidth", &Self::BarWidth, &Self::SetBarWidth),
  Property("BarColor", &Self::BarColor, &Self::SetBarColor).Idents(TColorTypeInfo()),
  Property("BarToColor", &Self::BarToColor, &Self::SetBarToColor).Idents(TColorTypeInfo()),
  Property("Color", &Self::Color, &Self::SetColor).Idents(TColorTypeInfo()),
  Property("SeparatorColor", &Self::SeparatorColor, &Self::SetSeparatorColor).Idents(TColorTypeInfo()),
  Property("SelectedBorderColor", &Self::SelectedBorderColor, &Self::SetSelectedBorderColor).Idents(TColorTypeInfo()),
  Property("SelectedColor", &Self::SelectedColor, &Self::SetSelectedColor).Idents(TColorTypeInfo()),
  Property("SelectedFontColor", &Self::SelectedFontColor, &Self::SetSelectedFontColor).Idents(TColorTypeInfo()),
  Property("FontColor", &Self::FontColor, &Self::SetFontColor).Idents(TColorTypeInfo()),
  Property("BorderColor", &Self::BorderColor, &Self::SetBorderColor).Idents(TColorTypeInfo()),
  Property("FlatMenu", &Self::FlatMenu, &Self::SetFlatMenu),
  Property("FontName", &Self::FontName, &Self::SetFontName),
  Property("FontSize", &Self::FontSize, &Self::SetFontSize),
  Property("FontCharset", &Self::FontCharset, &Self::SetFontCharset).Idents(TFontCharsetTypeInfo()),
  Property("UseSystemFont", &Self::UseSystemFont, &Self::SetUseSystemFont))

TCustomImageList* SuiPopupMenuCheckList() {
  // One list for the whole program; it lives until the process ends, after
  // the last menu that could draw from it.
  static TCustomImageList* list = SuiCreateCheckMarkList(nullptr);
  return list;
}

TsuiPopupMenu::TsuiPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner) {
  SetOwnerDraw(true);
  // The starting style is taken from the owner. SetUIStyle must follow, since setting the field
  // alone would leave FLook without that style's colours and sizes.
  FUIStyle = GetOwnerUIStyle(AOwner);
  SetUIStyle(FUIStyle);
}

TsuiPopupMenu::~TsuiPopupMenu() = default;

void TsuiPopupMenu::SetFileTheme(TsuiFileTheme* Value) {
  // The free notification moves with the pointer, from the old theme to the new one, so that
  // Notification hears when the current theme is destroyed and can clear FFileTheme.
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  SetUIStyle(FUIStyle);
}

void TsuiPopupMenu::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  SuiApplyMenuStyle(FLook, FFileTheme, FUIStyle);
  // A menu is drawn when it opens: nothing to repaint.
}

void TsuiPopupMenu::SetMenuItemHeight(int Value) {
  if (FLook.Style == MacOS) return;
  FLook.MenuItemHeight = Value;
}

void TsuiPopupMenu::SetSeparatorHeight(int Value) {
  if (FLook.Style == MacOS) return;
  FLook.SeparatorHeight = Value;
}

void TsuiPopupMenu::MeasureItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height) {
  SuiMeasureMenuItem(FLook, dynamic_cast<TMenuItem*>(Sender), ACanvas, Width, Height);
}

void TsuiPopupMenu::DrawItem(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool Selected) {
  SuiDrawMenuItem(FLook, dynamic_cast<TMenuItem*>(Sender), ACanvas, ARect, Selected, SuiPopupMenuCheckList(), Images(),
                  SuiMenuRightToLeft(this));
}

void TsuiPopupMenu::HookMenuItems() {
  if (FHooking) return;
  // Setting an item's events may report a change of the menu and so come back here through
  // MenuChanged; the flag ends such a nested call at once.
  FHooking = true;
  SuiHookMenuItems(Items(), TMenuMeasureItemEvent(this, &TsuiPopupMenu::MeasureItem),
                   TMenuDrawItemEvent(this, &TsuiPopupMenu::DrawItem));
  FHooking = false;
}

void TsuiPopupMenu::Loaded() {
  TPopupMenu::Loaded();
  // MenuChanged skips hooking while the menu is loading, so the items read from the stream get
  // their events here in one pass.
  HookMenuItems();
}

void TsuiPopupMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
  // An item inserted at run time is drawn skinned like the others.
  if (!ComponentState().Contains(csLoading)) HookMenuItems();
  TPopupMenu::MenuChanged(Sender, Source, Rebuild);
}

void TsuiPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TPopupMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFileTheme) {
    // Cleared before restyling, so that SetUIStyle does not read the theme being destroyed. The
    // menu then falls back to DeepBlue, whatever style it had.
    FFileTheme = nullptr;
    SetUIStyle(DeepBlue);
  }
}
