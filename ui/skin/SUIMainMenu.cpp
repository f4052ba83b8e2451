/*
 * Gives a main menu the look of a style and keeps the frame's menu bar in step with it. The
 * colours, sizes and font live in FLook, which a style change refills and which the measure and
 * draw handlers read for each item. HookMenuItems attaches those handlers once loading is done and
 * again after later menu changes. The frame sets FForm, and without a frame the setters merely
 * store their values.
 */
#include "SUIMainMenu.h"

#include "SUIForm.h"
#include "SUIMgr.h"
#include "SUIPublic.h"
#include "vcl/Forms.h"

// OwnerDraw reads as true and ignores writes, and Stored(false) keeps it from being saved with the
// form.
QUILLA_PUBLISHED(TsuiMainMenu,
  Property("Images", &Self::GetImages, &Self::PutImages),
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

TsuiMainMenu::TsuiMainMenu(TComponent* AOwner) : TMainMenu(AOwner) {
  FCheckList.reset(SuiCreateCheckMarkList(nullptr));
  SetOwnerDraw(true);
  FUIStyle = GetOwnerUIStyle(AOwner);
  SetUIStyle(FUIStyle);
  // The window shows the menu in the frame's menu bar, never as its own.
  if (auto* form = dynamic_cast<TCustomForm*>(AOwner)) form->SetMenu(nullptr);
}

TsuiMainMenu::~TsuiMainMenu() {
  // The frame set this link and is told here, while the menu object still exists, that it is going
  // away.
  if (FForm) FForm->MenuDestroying(this);
}

void TsuiMainMenu::SetFileTheme(TsuiFileTheme* Value) {
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  SetUIStyle(FUIStyle);
}

void TsuiMainMenu::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  SuiApplyMenuStyle(FLook, FFileTheme, FUIStyle);
  // Items pick up the new look when they are next measured or drawn, but the bar is already on
  // screen and must be repainted.
  if (FForm) FForm->RepaintMenuBar();
}

TCustomImageList* TsuiMainMenu::GetImages() const { return Images(); }

void TsuiMainMenu::PutImages(TCustomImageList* Value) { SetImages(Value); }

void TsuiMainMenu::SetSeparatorHeight(int Value) {
  // The test is on the style held in FLook, not on FUIStyle; under MacOS the height keeps its
  // present value.
  if (FLook.Style == MacOS) return;
  FLook.SeparatorHeight = Value;
}

void TsuiMainMenu::SetFontName(const String& Value) {
  FLook.FontName = Value;
  UpdateFormFont();
}

void TsuiMainMenu::SetFontSize(int Value) {
  FLook.FontSize = Value;
  UpdateFormFont();
}

void TsuiMainMenu::SetFontCharset(TFontCharset Value) {
  FLook.FontCharset = Value;
  UpdateFormFont();
}

void TsuiMainMenu::SetUseSystemFont(bool Value) {
  FLook.UseSystemFont = Value;
  UpdateFormFont();
}

void TsuiMainMenu::UpdateFormFont() {
  // The font setters store into FLook before calling this, so the frame finds the new values when
  // it updates the bar.
  if (FForm) FForm->UpdateMenuBarFont();
}

void TsuiMainMenu::MeasureItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height) {
  // Width and Height are references, so the measured size goes straight back to the menu. A sender
  // that is no menu item is passed on as null.
  SuiMeasureMenuItem(FLook, dynamic_cast<TMenuItem*>(Sender), ACanvas, Width, Height);
}

void TsuiMainMenu::DrawItem(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool Selected) {
  // Both the menu's own check-mark list and the images assigned by the user are handed over, as
  // either may be needed for an item.
  SuiDrawMenuItem(FLook, dynamic_cast<TMenuItem*>(Sender), ACanvas, ARect, Selected, FCheckList.get(), Images(),
                  SuiMenuRightToLeft(this));
}

void TsuiMainMenu::HookMenuItems() {
  // Attaching handlers can itself report a menu change, and MenuChanged calls back here; the flag
  // makes that inner call return at once.
  if (FHooking) return;
  FHooking = true;
  SuiHookMenuItems(Items(), TMenuMeasureItemEvent(this, &TsuiMainMenu::MeasureItem),
                   TMenuDrawItemEvent(this, &TsuiMainMenu::DrawItem));
  FHooking = false;
}

void TsuiMainMenu::Loaded() {
  TMainMenu::Loaded();
  // MenuChanged skips hooking while the form is loading, so all the loaded items get their
  // handlers here, before the bar is built from them.
  HookMenuItems();
  if (FForm) FForm->RebuildMenuBar();
}

void TsuiMainMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
  bool loading = ComponentState().Contains(csLoading);
  // Done before the inherited call, so that items just added already have their handlers when the
  // change is processed.
  if (!loading) HookMenuItems();
  TMainMenu::MenuChanged(Sender, Source, Rebuild);
  if (FForm && !loading && dynamic_cast<TCustomForm*>(Owner())) {
    // Items added or removed change the bar's buttons; a caption or an
    // enabled state changes only their text.
    if (Rebuild) FForm->RebuildMenuBar();
    else FForm->RefreshMenuBar();
  }
}

void TsuiMainMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMainMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFileTheme) {
    // Cleared before SetUIStyle, which passes FFileTheme on and would otherwise hand over the
    // theme being destroyed.
    FFileTheme = nullptr;
    SetUIStyle(DeepBlue);
  }
}
