/*
 * Draws and drives the title bar of a skinned form: sections make up its background, buttons sit
 * on top, and a system menu belongs to the control box. A style or file theme rebuilds the
 * sections, offsets and button pictures in ApplyUIStyle, and a change to a section or button
 * invalidates the bar through its collection. Painting composes the sections into a title picture,
 * which is reused until something marks it stale, and then draws buttons and caption over it. The
 * button pass of a paint also does the hit test: it records the button under the mouse, and the
 * mouse handlers act on that record, so they repaint before they rely on it.
 */
#include "SUITitleBar.h"

#include <algorithm>

#include "SUI2Define.h"
#include "SUIForm.h"
#include "SUIMgr.h"
#include "SUIPublic.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

namespace {

// Draws a graphic, leaving out one colour when asked.
void DrawGraphic(TCanvas* ACanvas, int X, int Y, TGraphic* Graphic, bool Transparent, TColor TransColor) {
  // A missing or empty graphic draws nothing, so callers may pass a section's graphic without
  // checking it.
  if (!Graphic || Graphic->Empty()) return;
  if (!Transparent) {
    ACanvas->Draw(X, Y, Graphic);
    return;
  }
  // The transparent colour is set on a copy, because the graphic passed in may be shared with
  // other bars and must keep its own settings.
  TBitmap bmp;
  bmp.Assign(Graphic);
  bmp.SetTransparentColor(TransColor);
  bmp.SetTransparent(true);
  ACanvas->Draw(X, Y, &bmp);
}

// Same rules as DrawGraphic, but scaled to R; a rectangle without width or height is skipped,
// which lets callers pass computed edges that may have crossed.
void StretchGraphic(TCanvas* ACanvas, const TRect& R, TGraphic* Graphic, bool Transparent, TColor TransColor) {
  if (!Graphic || Graphic->Empty() || R.right <= R.left || R.bottom <= R.top) return;
  if (!Transparent) {
    ACanvas->StretchDraw(R, Graphic);
    return;
  }
  TBitmap bmp;
  bmp.Assign(Graphic);
  bmp.SetTransparentColor(TransColor);
  bmp.SetTransparent(true);
  ACanvas->StretchDraw(R, &bmp);
}

// The colour of a graphic's bottom-left pixel (the colour a transparent
// title button leaves out).
TColor BottomLeftColor(TGraphic* Graphic) {
  // Only a bitmap with pixels can be sampled; for anything else the answer is magenta.
  if (auto* bmp = dynamic_cast<TBitmap*>(Graphic)) {
    if (!bmp->Empty()) return bmp->Canvas()->Pixels(0, bmp->Height() - 1);
  }
  return 0xFF00FF;
}

// A null picture, a picture without a graphic and an empty graphic all count as having none.
bool HasGraphic(TPicture* P) { return P && P->Graphic() && !P->Graphic()->Empty(); }

// The library's own icon, shown in the control-box place of a form that has
// none; its magenta corners are left out.
TBitmap* OwnIcon() {
  // Built on the first call and kept for the rest of the program, so callers must not free it. The
  // pictures are registered first because the icon is loaded by its resource name.
  static TBitmap* icon = [] {
    auto* bmp = new TBitmap;
    RegisterSuiPictures();
    bmp->LoadFromResourceName(nullptr, "SUI_APPICON");
    bmp->SetTransparentColor(0xFF00FF);
    bmp->SetTransparent(true);
    return bmp;
  }();
  return icon;
}

}  // namespace

// ---------------------------------------------------------------------------
// TsuiTitleBarButton

QUILLA_PUBLISHED(TsuiTitleBarButton,
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("ButtonType", &Self::ButtonType, &Self::SetButtonType),
  Property("Transparent", &Self::Transparent, &Self::SetTransparent),
  Property("Top", &Self::Top, &Self::SetTop),
  Property("ControlBoxMenu", &Self::ControlBoxMenu, &Self::SetControlBoxMenu),
  Property("Visible", &Self::Visible, &Self::SetVisible),
  Property("PicNormal", &Self::PicNormal, &Self::SetPicNormal),
  Property("PicMouseOn", &Self::PicMouseOn, &Self::SetPicMouseOn),
  Property("PicMouseDown", &Self::PicMouseDown, &Self::SetPicMouseDown))

TsuiTitleBarButton::TsuiTitleBarButton(TCollection* Collection)
    : TCollectionItem(nullptr),
      FPicNormal(std::make_unique<TPicture>()),
      FPicMouseOn(std::make_unique<TPicture>()),
      FPicMouseDown(std::make_unique<TPicture>()) {
  // The base class is given no collection; the item joins it here, once its three pictures exist,
  // so whatever the collection does on joining meets a complete button.
  SetCollection(Collection);
}

TsuiTitleBarButton::~TsuiTitleBarButton() = default;

// Answers null for a button that is in no collection, or in one of another class, so callers check
// the result before they use the bar.
TsuiTitleBar* TsuiTitleBarButton::TitleBar() const {
  auto* buttons = dynamic_cast<TsuiTitleBarButtons*>(Collection());
  return buttons ? buttons->TitleBar() : nullptr;
}

// Goes through the collection's Update, which invalidates the bar; the composed title picture
// therefore becomes stale as well.
void TsuiTitleBarButton::Repaint() { Changed(false); }

// Copies the fields directly instead of calling the setters, since SetUIStyle and SetButtonType
// would reload the theme's frames over the copied pictures. One repaint at the end covers the
// whole change.
void TsuiTitleBarButton::Assign(TPersistent* Source) {
  if (auto* b = dynamic_cast<TsuiTitleBarButton*>(Source)) {
    FVisible = b->FVisible;
    FButtonType = b->FButtonType;
    FTransparent = b->FTransparent;
    FTop = b->FTop;
    FUIStyle = b->FUIStyle;
    FPicNormal->Assign(b->FPicNormal.get());
    FPicMouseOn->Assign(b->FPicMouseOn.get());
    FPicMouseDown->Assign(b->FPicMouseDown.get());
    FControlBoxMenu = b->FControlBoxMenu;
    Repaint();
    return;
  }
  TCollectionItem::Assign(Source);
}

void TsuiTitleBarButton::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  UpdateUIStyle();
}

void TsuiTitleBarButton::SetButtonType(TsuiTitleBarBtnType Value) {
  // A bar has one control box at most. A refused change shows the message and leaves the old type
  // and pictures in place.
  if (Value == suiControlBox && Collection()) {
    for (int i = 0; i < Collection()->Count(); ++i) {
      auto* b = static_cast<TsuiTitleBarButton*>(Collection()->Items(i));
      if (b->FButtonType == suiControlBox) {
        MessageDlg("Sorry, only one button's ButtonType property can be \"suiControlBox\"", mtError,
                   TMsgDlgButtons{mbOK});
        return;
      }
    }
  }
  FButtonType = Value;
  UpdateUIStyle();
  // Needed for custom buttons: UpdateUIStyle returns early for them without repainting.
  Repaint();
}

void TsuiTitleBarButton::SetControlBoxMenu(TPopupMenu* Value) {
  FControlBoxMenu = Value;
  // The bar drops the reference when the menu is freed.
  if (Value && TitleBar()) Value->FreeNotification(TitleBar());
}

void TsuiTitleBarButton::SetTransparent(bool Value) {
  FTransparent = Value;
  Repaint();
}

void TsuiTitleBarButton::SetTop(int Value) {
  FTop = Value;
  Repaint();
}

void TsuiTitleBarButton::SetVisible(bool Value) {
  FVisible = Value;
  Repaint();
}

void TsuiTitleBarButton::SetPicNormal(TPicture* Value) {
  FPicNormal->Assign(Value);
  Repaint();
}

void TsuiTitleBarButton::SetPicMouseOn(TPicture* Value) {
  FPicMouseOn->Assign(Value);
  Repaint();
}

void TsuiTitleBarButton::SetPicMouseDown(TPicture* Value) {
  FPicMouseDown->Assign(Value);
  Repaint();
}

// Fills the normal, mouse-on and mouse-down pictures from three consecutive frames of an 18-frame
// strip, First being 1-based: First 7 gives frames 7, 8 and 9. It also takes Transparent and Top
// from the theme, so values set on the button before are replaced by each load.
void TsuiTitleBarButton::LoadFrames(int First) {
  TsuiTitleBar* bar = TitleBar();
  TsuiFileTheme* theme = bar ? bar->FileTheme() : nullptr;
  TsuiUIStyle style = DeepBlue;
  bool useFile = UsesFileTheme(theme, FUIStyle, style);
  TPicture* pics[3] = {FPicNormal.get(), FPicMouseOn.get(), FPicMouseDown.get()};
  if (useFile) {
    FTransparent = theme->GetBool(SKIN2_TITLEBTNTRANS);
    FTop = theme->GetInt(SKIN2_TITLEBARBUTTONPOSY);
    // Cut once for every bar of the file theme, and shared.
    for (int i = 0; i < 3; ++i) {
      TsuiSharedBitmap part(theme->SharedPicture(SKIN2_TITLEBUTTONS, First + i, 18, pfDevice, false));
      // When the theme has no such picture the old graphic is cleared, and DrawButtons then leaves
      // the button out.
      pics[i]->SetGraphic(part.Shared() ? &part : nullptr);
    }
  } else {
    FTransparent = GetThemeBool(style, SUI_THEME_TITLEBAR_BUTTON_TRANSPARENT_BOOL);
    FTop = GetThemeInt(style, SUI_THEME_TITLEBAR_BUTTON_TOP_INT);
    for (int i = 0; i < 3; ++i)
      GetThemeBitmapPart(style, SUI_THEME_TITLEBAR_BUTTON_IMAGE, pics[i]->Bitmap(), First + i, 18);
  }
}

// Maps the type to its first frame. Each look takes three of the 18 frames: control box 1-3, help
// 4-6, maximise 7-9, restore 10-12, minimise 13-15, close 16-18. The maximise button therefore
// needs the form's window state; without a form it shows the maximise frames.
void TsuiTitleBarButton::UpdateUIStyle() {
  int first = 0;
  switch (FButtonType) {
    case suiControlBox: first = 1; break;
    case suiHelp: first = 4; break;
    case suiMax: {
      TsuiTitleBar* bar = TitleBar();
      TCustomForm* form = bar ? bar->ParentForm() : nullptr;
      first = form && form->WindowState() == wsMaximized ? 10 : 7;
      break;
    }
    case suiMin: first = 13; break;
    case suiClose: first = 16; break;
    case suiCustom: return;  // custom buttons keep their own pictures
  }
  LoadFrames(first);
  Repaint();
}

// Swaps between the maximise frames (7) and the restore frames (10) after the window state has
// changed. Bars with Custom set are left alone, since their pictures do not come from the theme.
void TsuiTitleBarButton::UpdateMaxPicture() {
  TsuiTitleBar* bar = TitleBar();
  if (FButtonType != suiMax || !bar || bar->Custom()) return;
  TCustomForm* form = bar->ParentForm();
  LoadFrames(form && form->WindowState() == wsMaximized ? 10 : 7);
  Repaint();
}

// Carries out the button's action on the parent form. The system menu's minimise and maximise
// items and a double click on the bar come through here too, so a change affects those paths as
// well.
void TsuiTitleBarButton::Click() {
  TsuiTitleBar* bar = TitleBar();
  if (!bar) return;
  TCustomForm* form = bar->ParentForm();
  if (!form) return;
  // While the form is being designed, only the close button acts.
  if (bar->ComponentState().Contains(csDesigning) && FButtonType != suiClose) return;
  switch (FButtonType) {
    case suiMax:
      if (form->WindowState() == wsMaximized) {
        form->SetWindowState(wsNormal);
      } else {
        form->SetWindowState(wsMaximized);
        // Outside a TsuiForm the bar places the maximised form itself, slightly larger than the
        // work area. For a work area of 0,0 to 1920,1040 the bounds become -2,-2 with size 1924 by
        // 1041, so the form spans -2 to 1922 across and -2 to 1039 down.
        if (!bar->InFrame()) {
          TRect r;
          GetFormWorkArea(r);
          form->SetBounds(r.left - 2, r.top - 2, r.right - r.left + 4, r.bottom - r.top + 1);
        }
      }
      UpdateMaxPicture();
      break;
    case suiMin:
      if (Application && form == Application->MainForm())
        SendMessage(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
      else
        form->SetWindowState(wsMinimized);
      break;
    case suiClose:
      form->Close();
      break;
    case suiControlBox:
      // Without a menu of its own the button does nothing here; MouseUp has already sent that case
      // to the bar's system menu.
      if (FControlBoxMenu) {
        TPoint p = bar->ClientToScreen(TPoint{0, bar->Height()});
        if (bar->UseRightToLeftAlignment() && SuiSysLocaleMiddleEast()) p.x += 176;
        if (p.x < 0) p.x = 0;
        FControlBoxMenu->Popup(p.x, p.y);
      }
      break;
    // These two have no built-in action; MouseUp raises the bar's OnHelpBtnClick or
    // OnCustomBtnsClick after this call.
    case suiHelp:
    case suiCustom:
      break;
  }
}

// ---------------------------------------------------------------------------
// TsuiTitleBarButtons

QUILLA_PUBLISHED(TsuiTitleBarButtons)

TsuiTitleBarButtons::TsuiTitleBarButtons(TsuiTitleBar* TitleBar)
    : TCollection(classid(TsuiTitleBarButton)), FTitleBar(TitleBar) {}

TPersistent* TsuiTitleBarButtons::GetOwner() const { return FTitleBar; }

// Any change to a button ends here. The bar's own Invalidate is called, so the title picture is
// composed anew: button widths count in the caption section's width.
void TsuiTitleBarButtons::Update(TCollectionItem*) {
  if (FTitleBar) FTitleBar->Invalidate();
}

// ---------------------------------------------------------------------------
// TsuiTitleBarSection

QUILLA_PUBLISHED(TsuiTitleBarSection,
  Property("AutoSize", &Self::AutoSize, &Self::SetAutoSize),
  Property("Width", &Self::Width, &Self::SetWidth),
  Property("Align", &Self::Align, &Self::SetAlign),
  Property("Picture", &Self::Picture, &Self::SetPicture),
  Property("Stretch", &Self::Stretch, &Self::SetStretch),
  Property("CapSec", &Self::CapSec, &Self::SetCapSec))

TsuiTitleBarSection::TsuiTitleBarSection(TCollection* Collection)
    : TCollectionItem(nullptr), FPicture(std::make_unique<TPicture>()) {
  SetCollection(Collection);
}

TsuiTitleBarSection::~TsuiTitleBarSection() = default;

void TsuiTitleBarSection::Repaint() { Changed(false); }

void TsuiTitleBarSection::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TsuiTitleBarSection*>(Source)) {
    FWidth = s->FWidth;
    FAlign = s->FAlign;
    FPicture->Assign(s->FPicture.get());
    FStretch = s->FStretch;
    FAutoSize = s->FAutoSize;
    Repaint();
    return;
  }
  TCollectionItem::Assign(Source);
}

// Takes the picture's width at once, whichever value is set; the flag decides whether later
// pictures set through SetPicture do the same. Code that loads straight into Picture()->Bitmap()
// must call this afterwards, as ApplyUIStyle does, or the width stays as it was.
void TsuiTitleBarSection::SetAutoSize(bool Value) {
  FAutoSize = Value;
  if (FPicture->Graphic()) FWidth = FPicture->Width();
  Repaint();
}

void TsuiTitleBarSection::SetWidth(int Value) {
  FWidth = Value;
  Repaint();
}

void TsuiTitleBarSection::SetAlign(TsuiTitleBarAlign Value) {
  // One section at most can fill the space left over, because ComposeTitle keeps a single client
  // section. A refused change leaves the old alignment.
  if (Value == suiClient && Collection()) {
    for (int i = 0; i < Collection()->Count(); ++i) {
      auto* s = static_cast<TsuiTitleBarSection*>(Collection()->Items(i));
      if (s->FAlign == suiClient) {
        MessageDlg("Sorry, only one section's Align property can be \"suiClient\"", mtError, TMsgDlgButtons{mbOK});
        return;
      }
    }
  }
  FAlign = Value;
  // A client section has no width of its own to draw at, so it is stretched; SetStretch keeps this
  // true for as long as the alignment is suiClient.
  if (Value == suiClient) FStretch = true;
  Repaint();
}

void TsuiTitleBarSection::SetPicture(TPicture* Value) {
  FPicture->Assign(Value);
  if (FAutoSize && FPicture->Graphic()) FWidth = FPicture->Width();
  Repaint();
}

void TsuiTitleBarSection::SetStretch(bool Value) {
  FStretch = FAlign == suiClient ? true : Value;
  Repaint();
}

void TsuiTitleBarSection::SetCapSec(bool Value) {
  FCapSec = Value;
  Repaint();
}

// ---------------------------------------------------------------------------
// TsuiTitleBarSections

QUILLA_PUBLISHED(TsuiTitleBarSections)

TsuiTitleBarSections::TsuiTitleBarSections(TsuiTitleBar* TitleBar)
    : TCollection(classid(TsuiTitleBarSection)), FTitleBar(TitleBar) {}

TPersistent* TsuiTitleBarSections::GetOwner() const { return FTitleBar; }

void TsuiTitleBarSections::Update(TCollectionItem*) {
  if (FTitleBar) FTitleBar->Invalidate();
}

// ---------------------------------------------------------------------------
// TsuiTitleBarPopupMenu

QUILLA_PUBLISHED(TsuiTitleBarPopupMenu)

TsuiTitleBarPopupMenu::TsuiTitleBarPopupMenu(TComponent* AOwner) : TsuiPopupMenu(AOwner) {
  SetAutoHotkeys(maAutomatic);
  // Creates an item owned by the menu and appends it. A null handler is for the separator, which
  // does nothing when chosen.
  auto add = [this](const String& caption, void (TsuiTitleBarPopupMenu::*handler)(TObject*)) {
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    if (handler) item->OnClick = TNotifyEvent(this, handler);
    Items()->Add(item);
    return item;
  };
  FMinimize = add("Mi&nimize", &TsuiTitleBarPopupMenu::MinimizeClick);
  FMaximize = add("Ma&ximize/Restore", &TsuiTitleBarPopupMenu::MaximizeClick);
  add("-", nullptr);
  FClose = add("&Close", &TsuiTitleBarPopupMenu::CloseClick);
  HookMenuItems();
}

// Enables the three commands anew at each showing, by whether the bar has a visible button of the
// matching type. With no title bar set, all three are disabled.
void TsuiTitleBarPopupMenu::Popup(int X, int Y) {
  if (FTitleBar && FTitleBar->UseRightToLeftAlignment() && SuiSysLocaleMiddleEast()) X += 176;
  bool hasMin = false, hasMax = false, hasClose = false;
  if (FTitleBar) {
    for (int i = 0; i < FTitleBar->Buttons()->Count(); ++i) {
      TsuiTitleBarButton* b = FTitleBar->Buttons()->Items(i);
      if (!b->Visible()) continue;
      hasMin = hasMin || b->ButtonType() == suiMin;
      hasMax = hasMax || b->ButtonType() == suiMax;
      hasClose = hasClose || b->ButtonType() == suiClose;
    }
  }
  FMinimize->SetEnabled(hasMin);
  FMaximize->SetEnabled(hasMax);
  FClose->SetEnabled(hasClose);
  TsuiPopupMenu::Popup(X, Y);
}

// Presses the first visible minimise button instead of minimising the form directly, so the menu
// follows the same rules as the button, including the one for design time.
void TsuiTitleBarPopupMenu::MinimizeClick(TObject*) {
  if (!FTitleBar) return;
  for (int i = 0; i < FTitleBar->Buttons()->Count(); ++i) {
    TsuiTitleBarButton* b = FTitleBar->Buttons()->Items(i);
    if (b->Visible() && b->ButtonType() == suiMin) {
      b->Click();
      return;
    }
  }
}

// Click toggles the window state, which is why a single item serves for both maximise and restore.
void TsuiTitleBarPopupMenu::MaximizeClick(TObject*) {
  if (!FTitleBar) return;
  for (int i = 0; i < FTitleBar->Buttons()->Count(); ++i) {
    TsuiTitleBarButton* b = FTitleBar->Buttons()->Items(i);
    if (b->Visible() && b->ButtonType() == suiMax) {
      b->Click();
      return;
    }
  }
}

// Unlike the two commands above, this closes the form directly and needs no button.
void TsuiTitleBarPopupMenu::CloseClick(TObject*) {
  if (FTitleBar && FTitleBar->ParentForm()) FTitleBar->ParentForm()->Close();
}

// ---------------------------------------------------------------------------
// TsuiTitleBar

QUILLA_PUBLISHED(TsuiTitleBar,
  Property("Custom", &Self::Custom, &Self::SetCustom),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("AutoSize", &Self::GetAutoSize, &Self::PutAutoSize).Default(false),
  Property("Sections", &Self::Sections, &Self::SetSections),
  Property("Buttons", &Self::Buttons, &Self::SetButtons),
  Property("ButtonInterval", &Self::ButtonInterval, &Self::SetButtonInterval),
  Property("Caption", &Self::GetCaption, &Self::PutCaption),
  Property("FormActive", &Self::FormActive, &Self::SetFormActive),
  Property("LeftBtnXOffset", &Self::LeftBtnXOffset, &Self::SetLeftBtnXOffset),
  Property("RightBtnXOffset", &Self::RightBtnXOffset, &Self::SetRightBtnXOffset),
  Property("DrawAppIcon", &Self::DrawAppIcon, &Self::SetDrawAppIcon),
  Property("RoundCorner", &Self::RoundCorner, &Self::SetRoundCorner),
  Property("RoundCornerBottom", &Self::RoundCornerBottom, &Self::SetRoundCornerBottom),
  Property("InactiveCaptionColor", &Self::InactiveCaptionColor, &Self::SetInactiveCaptionColor)
      .Idents(TColorTypeInfo()),
  Property("OnCustomBtnsClick", &Self::OnCustomBtnsClick),
  Property("OnHelpBtnClick", &Self::OnHelpBtnClick))

TsuiTitleBar::TsuiTitleBar(TComponent* AOwner)
    : TCustomPanel(AOwner),
      FSections(std::make_unique<TsuiTitleBarSections>(this)),
      FButtons(std::make_unique<TsuiTitleBarButtons>(this)),
      FTitleBitmap(std::make_unique<TBitmap>()) {
  // The bar is no container for other controls, and its caption does not follow the component's
  // name.
  FControlStyle.Exclude(csAcceptsControls);
  FControlStyle.Exclude(csSetCaption);
  // Created without an owner because the unique_ptr owns it; a component owner would free it a
  // second time.
  FSystemMenu = std::make_unique<TsuiTitleBarPopupMenu>(nullptr);
  FSystemMenu->SetTitleBar(this);
  FTitleBitmap->SetPixelFormat(pf24bit);
  // Buttons are laid out from the right edge in this order, so close is outermost, then maximise,
  // then minimise; the control box goes to the left. The type is written directly, since
  // SetButtonType would load frames that the SetUIStyle call below loads anyway.
  for (TsuiTitleBarBtnType t : {suiControlBox, suiClose, suiMax, suiMin}) {
    TsuiTitleBarButton* b = FButtons->Add();
    b->FButtonType = t;
  }
  SetAlign(alTop);
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  SetText("");
  Font()->SetName("Tahoma");
  Font()->SetColor(clWhite);
  Font()->SetStyle(TFontStyles{fsBold});
  SetParentFont(false);
  // Comes last because applying a style uses the sections, buttons, menu and font set up above. No
  // file theme is assigned yet, so a FromThemeFile style shows the DeepBlue table until one is.
  SetUIStyle(GetOwnerUIStyle(AOwner));
}

namespace {
// The bars that keep a composed title picture, the one composed last first,
// while the pictures kept take no more than this many bytes (a few bars the
// width of the screen; a picture larger than that is let go once read).
constexpr long kTitlePictureBytesKept = 1L << 20;
// Holds plain pointers that own nothing, so a bar must take itself out before it goes.
std::vector<TsuiTitleBar*>& TitleHolders() {
  static std::vector<TsuiTitleBar*> holders;
  return holders;
}
}  // namespace

TsuiTitleBar::~TsuiTitleBar() {
  if (FSystemMenu) FSystemMenu->SetTitleBar(nullptr);
  // Without this, the next bar to compose its picture would read the size of a destroyed bar's
  // bitmap.
  std::erase(TitleHolders(), this);
}

TCustomForm* TsuiTitleBar::ParentForm() const {
  return GetParentForm(const_cast<TsuiTitleBar*>(this));
}

bool TsuiTitleBar::InFrame() const { return dynamic_cast<TsuiForm*>(Parent()) != nullptr; }

// Asks the form for its border width by message. It answers 0 when there is no form or the form
// has no window yet, and checks HandleAllocated first because asking for the handle would create
// the window.
int TsuiTitleBar::BorderAnswer() const {
  TCustomForm* form = ParentForm();
  if (!form || !form->HandleAllocated()) return 0;
  return static_cast<int>(SendMessage(form->Handle(), SUIM_GETBORDERWIDTH, 0, 0));
}

// Moves the free notification from the old theme to the new one, so Notification can drop the
// pointer when the theme is destroyed. A Custom bar stores the theme but keeps its sections and
// buttons.
void TsuiTitleBar::SetFileTheme(TsuiFileTheme* Value) {
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  if (!FCustom) ApplyUIStyle(true);
}

void TsuiTitleBar::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  if (!FCustom) ApplyUIStyle(false);
}

// Rebuilds everything the style decides: sections, offsets, colours, the form's minimum width,
// button pictures and menu style. FromFileTheme tells that the theme object changed rather than
// the style, in which case the font colour is kept. Sections added by hand are lost, so Custom
// bars are not sent here.
void TsuiTitleBar::ApplyUIStyle(bool FromFileTheme) {
  TsuiUIStyle style = DeepBlue;
  bool useFile = UsesFileTheme(FFileTheme, FUIStyle, style);
  int inFrame = InFrame() ? 3 : 0;
  TCustomForm* form = ParentForm();
  // Holds back the bar's updates while the sections are cleared and filled; the matching EndUpdate
  // follows both branches.
  FSections->BeginUpdate();
  FSections->Clear();
  if (!useFile) {
    // The left section must be first: PutAutoSize takes the bar's height from section 0.
    TsuiTitleBarSection* s = FSections->Add();
    GetThemeBitmap(style, SUI_THEME_TITLEBAR_SECTION_LEFT_IMAGE, s->Picture()->Bitmap());
    s->SetAutoSize(true);
    s = FSections->Add();
    GetThemeBitmap(style, SUI_THEME_TITLEBAR_SECTION_RIGHT_IMAGE, s->Picture()->Bitmap());
    s->SetAutoSize(true);
    s->SetAlign(suiRight);
    s = FSections->Add();
    GetThemeBitmap(style, SUI_THEME_TITLEBAR_SECTION_CLIENT_IMAGE, s->Picture()->Bitmap());
    s->SetAlign(suiClient);
    FLeftBtnXOffset = GetThemeInt(style, SUI_THEME_TITLEBAR_BUTTON_LEFTOFFSET_INT);
    FRightBtnXOffset = GetThemeInt(style, SUI_THEME_TITLEBAR_BUTTON_RIGHTOFFSET_INT);
    // In a TsuiForm the title picture starts 3 pixels above the bar, so positions measured from
    // the picture's top lose 3. MacOS has 4 in the table, which gives 1 inside a frame.
    FButtonTop = GetThemeInt(style, SUI_THEME_TITLEBAR_BUTTON_TOP_INT) - inFrame;
    FIconTop = FButtonTop;
    FFiveSections = false;
    FTransColor = SUI_TRANSPARENT_COLOR;
    FSkinBackground = GetThemeColor(style, SUI_THEME_FORM_BACKGROUND_COLOR);
    if (form) {
      form->Constraints()->SetMinWidth(GetThemeInt(style, SUI_THEME_FORM_MINWIDTH_INT));
      form->Constraints()->SetMinHeight(50);
    }
    FRoundCorner = GetThemeInt(style, SUI_THEME_FORM_ROUNDCORNER_INT);
    FRoundCornerBottom = 0;
  } else {
    FFiveSections = FFileTheme->GetBool(SKIN2_TITLEFIVESECT);
    FTransColor = FFileTheme->GetColor(SKIN2_TRANSCOLOR);
    auto section = [this](int key) {
      TsuiTitleBarSection* s = FSections->Add();
      // The file's picture itself, shared with every bar of the file theme.
      if (auto b = FFileTheme->SharedPicture(key, 0, 0, pfDevice, false)) {
        TsuiSharedBitmap shared(std::move(b));
        s->Picture()->SetGraphic(&shared);
      }
      return s;
    };
    section(SKIN2_TITLEBAR1)->SetAutoSize(true);
    TsuiTitleBarSection* s1 = section(SKIN2_TITLEBAR2);
    // With five sections the second carries the caption and takes its width from the text, while
    // the fourth fills the rest. With three, the second fills the rest and the third is aligned
    // right.
    if (FFiveSections) s1->SetCapSec(true);
    else s1->SetAlign(suiClient);
    TsuiTitleBarSection* s2 = section(SKIN2_TITLEBAR3);
    s2->SetAutoSize(true);
    if (!FFiveSections) s2->SetAlign(suiRight);
    if (FFiveSections) {
      section(SKIN2_TITLEBAR4)->SetAlign(suiClient);
      TsuiTitleBarSection* s4 = section(SKIN2_TITLEBAR5);
      s4->SetAutoSize(true);
      s4->SetAlign(suiRight);
    }
    FLeftBtnXOffset = FFileTheme->GetInt(SKIN2_TITLEBARICONPOSX);
    FRightBtnXOffset = FFileTheme->GetInt(SKIN2_TITLEBARBUTTONPOSX);
    FButtonTop = FFileTheme->GetInt(SKIN2_TITLEBARBUTTONPOSY) - inFrame;
    FIconTop = FFileTheme->GetInt(SKIN2_TITLEBARICONPOSY) - inFrame;
    FCaptionTop = FFileTheme->GetInt(SKIN2_TITLEBARCAPTIONTOP);
    FSkinBackground = FFileTheme->GetColor(SKIN2_FORMCOLOR);
    if (form) {
      auto width = [this](int key) {
        TBitmap* b = FFileTheme->GetBitmap(key);
        return b ? b->Width() : 0;
      };
      // The strip holds 18 frames, so its width divided by 18 is one button. A 360-pixel strip,
      // four buttons and an offset of 5 need 20 * 4 + 5 = 85 pixels. Hidden buttons are counted
      // too.
      int buttonsWidth = width(SKIN2_TITLEBUTTONS) / 18 * FButtons->Count() + FRightBtnXOffset;
      int r = FFiveSections ? width(SKIN2_TITLEBAR3) + std::max(width(SKIN2_TITLEBAR5), buttonsWidth) + 16
                            : std::max(width(SKIN2_TITLEBAR3), buttonsWidth);
      // Keeps the form wide enough for the left section plus the wider of the right section and
      // the buttons; with five sections the third section and 16 pixels are added.
      form->Constraints()->SetMinWidth(width(SKIN2_TITLEBAR1) + r);
    }
  }
  FSections->EndUpdate();
  // Passes on the style really in use, so a missing or unready file theme gives the buttons
  // DeepBlue rather than FromThemeFile. Buttons of type suiCustom keep their pictures.
  for (int i = 0; i < FButtons->Count(); ++i) FButtons->Items(i)->SetUIStyle(useFile ? FromThemeFile : style);
  FSystemMenu->SetFileTheme(FFileTheme);
  FSystemMenu->SetUIStyle(useFile ? FromThemeFile : style);
  if (!FromFileTheme) {
    if (style == MacOS) Font()->SetColor(clBlack);
    else if (useFile) Font()->SetColor(FFileTheme->GetColor(SKIN2_TITLEFONTCOLOR));
    else Font()->SetColor(clWhite);
  }
  PutAutoSize(true);
  Invalidate();
}

// Sets the bar's height to that of the first section's picture, less 3 inside a frame: a 29-pixel
// picture gives 26. This happens for either value of the flag. A picture without height leaves the
// bar as it is, and with no sections the flag goes back to false.
void TsuiTitleBar::PutAutoSize(bool Value) {
  FAutoSizeBar = Value;
  if (FSections->Count() == 0) {
    FAutoSizeBar = false;
    return;
  }
  int h = FSections->Items(0)->Picture()->Height() - (InFrame() ? 3 : 0);
  if (h > 0) SetHeight(h);
}

void TsuiTitleBar::SetButtonInterval(int Value) {
  FButtonInterval = Value;
  Invalidate();
}

void TsuiTitleBar::PutCaption(const String& Value) {
  FCaption = Value;
  Invalidate();
}

void TsuiTitleBar::SetFormActive(bool Value) {
  FFormActive = Value;
  // Only the caption's colour follows activation: the picture stays.
  TCustomPanel::Invalidate();
}

// Marks the title picture stale before asking for a repaint. Sections, buttons, the font and the
// offsets are not part of TitleKey, so a change to them reaches the picture only through this
// call.
void TsuiTitleBar::Invalidate() {
  FTitleFresh = false;
  TCustomPanel::Invalidate();
}

void TsuiTitleBar::SetLeftBtnXOffset(int Value) {
  FLeftBtnXOffset = Value;
  Invalidate();
}

void TsuiTitleBar::SetRightBtnXOffset(int Value) {
  FRightBtnXOffset = Value;
  Invalidate();
}

void TsuiTitleBar::SetDrawAppIcon(bool Value) {
  FDrawAppIcon = Value;
  Invalidate();
}

void TsuiTitleBar::SetInactiveCaptionColor(TColor Value) {
  FInactiveCaptionColor = Value;
  Invalidate();
}

void TsuiTitleBar::PaintNow() {
  if (HandleAllocated()) Repaint();
  else {
    // No window yet: compose the pictures off screen all the same.
    TBitmap buf;
    buf.SetSize(std::max(Width(), 1), std::max(Height(), 1));
    DrawSections(buf.Canvas());
  }
}

// Builds the whole bar off screen in order (background, sections, buttons and caption) and copies
// it in one step, which avoids flicker.
void TsuiTitleBar::Paint() {
  TBitmap buf;
  buf.SetPixelFormat(pf24bit);
  // At least one pixel each way, so the buffer is valid while the bar still has no size.
  buf.SetSize(std::max(Width(), 1), std::max(Height(), 1));
  TCanvas* c = buf.Canvas();
  c->Brush()->SetColor(FSkinBackground);
  c->FillRect(Rect(0, 0, buf.Width(), buf.Height()));
  c->Font()->Assign(Font());
  DrawSections(c);
  c->Brush()->SetStyle(bsClear);
  DrawButtons(c);
  Canvas()->Draw(0, 0, &buf);
}

// The bitmap still belongs to the bar. DropTitlePicture replaces it, and composing another bar can
// cause that, so use the pointer at once and do not keep it. The one-pixel canvas is there only to
// measure text. If nothing can be composed, the bitmap returned is empty.
TBitmap* TsuiTitleBar::TitlePicture() {
  TBitmap measure;
  measure.SetSize(1, 1);
  int x0 = 0, y0 = 0;
  if (!ComposeTitle(measure.Canvas(), x0, y0)) DropTitlePicture();
  return FTitleBitmap.get();
}

// Frees the picture unless the bar is on the list of those allowed to keep theirs.
void TsuiTitleBar::ReleaseTitlePicture() {
  if (std::find(TitleHolders().begin(), TitleHolders().end(), this) == TitleHolders().end()) DropTitlePicture();
}

// Takes the bar off the holders' list and swaps its bitmap for a new empty one, so pointers
// obtained earlier are no longer valid. The next ComposeTitle starts from scratch.
void TsuiTitleBar::DropTitlePicture() {
  std::erase(TitleHolders(), this);
  FTitleFresh = false;
  if (FTitleBitmap->Empty()) return;
  FTitleBitmap = std::make_unique<TBitmap>();
  FTitleBitmap->SetPixelFormat(pf24bit);
}

// What the title picture is checked against at each paint. Size and offset are here because a
// resize or a new border width need not go through Invalidate.
TsuiTitleBar::TTitleKey TsuiTitleBar::TitleKey(int X0, int Y0) const {
  return {Width(), Height(), X0, Y0, FCaption, FFileTheme, FUIStyle, FTransColor, FSkinBackground};
}

void TsuiTitleBar::DrawSections(TCanvas* ACanvas) {
  int x0 = 0, y0 = 0;
  if (!ComposeTitle(ACanvas, x0, y0)) return;
  ACanvas->Draw(x0, y0, FTitleBitmap.get());
  // The frame's bands show the picture's outer columns and top rows.
  if (auto* frame = dynamic_cast<TsuiForm*>(Parent())) frame->PaintFrame();
  ReleaseTitlePicture();
}

// Brings FTitleBitmap up to date and returns its position relative to the bar in X0 and Y0.
// ACanvas is used only to measure the caption, and its font is changed in doing so. Returns false
// when there is no parent form or no area to draw. It also sets FShortCaption, which DrawButtons
// reads later.
bool TsuiTitleBar::ComposeTitle(TCanvas* ACanvas, int& X0, int& Y0) {
  if (!ParentForm()) return false;
  int x0 = 0, y0 = 0;
  TsuiForm* frame = dynamic_cast<TsuiForm*>(Parent());
  if (frame) {
    int a = BorderAnswer();
    // In a frame the picture reaches over the borders. With a border of 4 and a bar of 300 by 26,
    // x0 is -4 and y0 is -3, so the picture is 308 by 29. A border answer of 0 counts as 3.
    x0 = -(a != 0 ? a : 3);
    y0 = -3;
  }
  X0 = x0;
  Y0 = y0;
  int cw = Width() - 2 * x0, ch = Height() - y0;
  if (cw <= 0 || ch <= 0) return false;
  TTitleKey key = TitleKey(x0, y0);
  // On reuse FShortCaption also keeps its value from the earlier composing, so the text still
  // matches the picture.
  if (FTitleFresh && key == FTitleKey && !FTitleBitmap->Empty()) return true;
  // The sections alone, over the transparent colour: only while composing.
  TBitmap sections;
  sections.SetPixelFormat(pf24bit);
  sections.SetSize(cw, ch);
  FTitleBitmap->SetSize(cw, ch);
  TCanvas* sc = sections.Canvas();
  sc->Brush()->SetColor(FTransColor);
  sc->FillRect(Rect(0, 0, cw, ch));
  TCanvas* tc = FTitleBitmap->Canvas();
  tc->Brush()->SetColor(FSkinBackground);
  tc->FillRect(Rect(0, 0, cw, ch));

  // Both edges are in the bar's coordinates; subtracting x0 turns them into picture columns, so
  // left starts at column 0 and right at cw.
  int left = x0, right = Width() - x0;
  TsuiTitleBarSection* client = nullptr;
  bool captionDrawn = false;
  FShortCaption.clear();
  for (int i = 0; i < FSections->Count(); ++i) {
    TsuiTitleBarSection* s = FSections->Items(i);
    TGraphic* g = s->Picture()->Graphic();
    if (s->CapSec()) {
      // The caption section stretches to the shortened caption's width.
      int buttons = 0;
      for (int k = 0; k < FButtons->Count(); ++k) {
        TsuiTitleBarButton* b = FButtons->Items(k);
        if (b->Visible() && HasGraphic(b->PicNormal())) buttons += b->PicNormal()->Width() + FButtonInterval;
      }
      int next = i + 1 < FSections->Count() ? FSections->Items(i + 1)->Width() : 0;
      ACanvas->Font()->Assign(Font());
      // Leaves room for the left offset, the visible buttons, the section after this one and 21
      // pixels. With a bar of 400, offset 5, buttons 88 and next section 30, the text may take
      // 256.
      FShortCaption = TruncateText(ACanvas, FCaption, Width() - FLeftBtnXOffset - buttons - next - 21);
      int lastLeft = i > 0 ? FSections->Items(i - 1)->Width() : 0;
      // The width runs from the end of the previous section to 17 pixels past the text: text 100,
      // offset 5 and a previous section of 10 give 112. A result of zero or less draws nothing and
      // does not move the left edge.
      int w = ACanvas->TextWidth(FShortCaption) + FLeftBtnXOffset - lastLeft + 17;
      if (w > 0) StretchGraphic(sc, Rect(left - x0, 0, left - x0 + w, ch), g, false, 0);
      left += std::max(w, 0);
      captionDrawn = true;
      continue;
    }
    switch (s->Align()) {
      case suiLeft: {
        int w = s->Width();
        if (s->Stretch()) StretchGraphic(sc, Rect(left - x0, 0, left - x0 + w, s->Picture()->Height()), g, false, 0);
        else DrawGraphic(sc, left - x0, 0, g, false, 0);
        left += w;
        break;
      }
      case suiRight: {
        int w = s->Width();
        // Right sections stack inwards from the right edge, so the first one in the collection is
        // outermost.
        DrawGraphic(sc, right - w - x0, 0, g, true, FTransColor);
        right -= w;
        break;
      }
      case suiClient:
        client = s;
        break;
    }
  }
  // Drawn after the loop, because only then are both edges known. In a 308-pixel picture with 40
  // taken on the left and 60 on the right, it covers columns 40 to 248. With no room left it is
  // omitted.
  if (client && right > left)
    StretchGraphic(sc, Rect(left - x0, 0, right - x0, client->Picture()->Height()), client->Picture()->Graphic(), false,
                   0);
  // The sections over the background colour.
  sections.SetTransparentColor(FTransColor);
  sections.SetTransparent(true);
  tc->Draw(0, 0, &sections);
  if (!captionDrawn) FShortCaption.clear();
  // Key and flag are set only after the drawing is done, so a call that returned early cannot mark
  // an old picture as fresh.
  FTitleKey = std::move(key);
  FTitleFresh = true;
  auto& holders = TitleHolders();
  // Removed first so that the bar appears once, and then put at the front as the latest composed.
  std::erase(holders, this);
  holders.insert(holders.begin(), this);
  const auto bytes = [](TsuiTitleBar* bar) {
    // Counts four bytes a pixel. A picture of 1920 by 29 counts as 222720 bytes, so four of them
    // stay within the limit of 1048576 and five exceed it.
    return static_cast<long>(bar->FTitleBitmap->Width()) * bar->FTitleBitmap->Height() * 4;
  };
  long kept = 0;
  for (TsuiTitleBar* bar : holders) kept += bytes(bar);
  while (!holders.empty() && kept > kTitlePictureBytesKept) {
    kept -= bytes(holders.back());
    holders.back()->DropTitlePicture();
  }
  return true;
}

// Places and draws the buttons, then the caption in the space between them. It also finds the
// button under the mouse, so FHoveredButton is only as recent as the last paint.
void TsuiTitleBar::DrawButtons(TCanvas* ACanvas) {
  TCustomForm* form = ParentForm();
  if (!form) return;
  int a = BorderAnswer();
  // Buttons are placed from here leftwards. For WinXP (offset -2) with a 400-pixel bar and a
  // border of 4 this is 405.
  int right = Width() + a - FRightBtnXOffset - 1;
  FHoveredButton = -1;
  TsuiUIStyle style = EffectiveUIStyle(FFileTheme, FUIStyle);
  bool useFile = style == FromThemeFile;
  TsuiTitleBarButton* controlBox = nullptr;
  int controlBoxIndex = -1;
  bool pressed = FMouseDown;
  // Besides choosing the picture, this records the hovered button; call it once for each button
  // drawn. A negative mouse x means that the mouse is not over the bar.
  auto picFor = [&](TsuiTitleBarButton* b, const TRect& r, int index) {
    if (FMousePos.x >= 0 && PointInRect(FMousePos, r)) {
      FHoveredButton = index;
      return pressed ? b->PicMouseDown() : b->PicMouseOn();
    }
    return b->PicNormal();
  };
  auto drawButton = [&](TsuiTitleBarButton* b, TPicture* p, int x, int y) {
    TColor trans = useFile ? FTransColor : BottomLeftColor(p->Graphic());
    DrawGraphic(ACanvas, x, y, p->Graphic(), b->Transparent(), trans);
  };
  for (int i = 0; i < FButtons->Count(); ++i) {
    TsuiTitleBarButton* b = FButtons->Items(i);
    // A button lacking any of its three pictures is neither drawn nor found by the mouse, and
    // takes no space.
    if (!b->Visible() || !HasGraphic(b->PicNormal()) || !HasGraphic(b->PicMouseOn()) ||
        !HasGraphic(b->PicMouseDown()))
      continue;
    // Set aside and drawn on the left after the loop, so it does not move the right edge of the
    // caption.
    if (b->ButtonType() == suiControlBox) {
      controlBox = b;
      controlBoxIndex = i;
      continue;
    }
    int w = b->PicNormal()->Width();
    if (b->ButtonType() == suiClose) right -= w;
    else right -= w + FButtonInterval + 1;
    // Pulls a button that would stick out back inside. Continuing from 405, a 21-pixel close
    // button starts at 384 and would end at 405, beyond 400, so it moves to 378.
    if (right + w > Width()) right = Width() - w - 1;
    TRect r = Rect(right, FButtonTop, right + w, FButtonTop + b->PicNormal()->Height());
    drawButton(b, picFor(b, r, i), r.left, r.top);
  }

  // The offset counts from the frame's outer edge, so the border is taken off: an offset of 12
  // with a border of 4 gives 5. Results below zero become 0.
  int x = std::max(FLeftBtnXOffset - (a - 1) - 4, 0);
  if (controlBox) {
    if (FDrawAppIcon) {
      TRect r = Rect(x + 3, FIconTop, x + 3 + 16, FIconTop + 16);
      // The icon looks the same under the mouse or pressed, so only the hovered index is recorded.
      if (FMousePos.x >= 0 && PointInRect(FMousePos, r)) FHoveredButton = controlBoxIndex;
      TIcon* icon = form->Icon();
      if (icon && !icon->Empty()) ACanvas->StretchDraw(r, icon);
      else ACanvas->StretchDraw(r, OwnIcon());
      x += 21;
    } else {
      int w = controlBox->PicNormal()->Width();
      TRect r = Rect(x, FIconTop - 1, x + w, FIconTop - 1 + controlBox->PicNormal()->Height());
      drawButton(controlBox, picFor(controlBox, r, controlBoxIndex), r.left, r.top);
      x += w + 5;
    }
  }
  // Still 0 only when no control box was drawn; the caption then starts 6 pixels from the edge.
  if (x == 0) x = 6;

  ACanvas->Font()->Assign(Font());
  if (!FFormActive) ACanvas->Font()->SetColor(FInactiveCaptionColor);
  String text;
  // A caption section was sized for exactly this shortened text, so it is used as it is; otherwise
  // the caption is cut here to fit.
  if (!FShortCaption.empty()) {
    text = FShortCaption;
  } else {
    text = FCaption;
    int room = right - x;
    if (ACanvas->TextWidth(text) > room) {
      // Shortens until the text and its dots fit, or nothing but the dots is left. Bytes of the
      // form 10xxxxxx continue a character: for C3 A9 the index steps back from A9 to C3 and both
      // go, so no half character remains.
      while (!text.empty() && ACanvas->TextWidth(text + "...") > room) {
        // Drop one whole UTF-8 character from the end.
        size_t n = text.size() - 1;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        text.erase(n);
      }
      text += "...";
    }
  }
  FDrawnCaption = text;
  // Protein's caption sits 3 pixels below the button top: 5 by its table value of 2, or 2 inside a
  // frame.
  int y = useFile ? FCaptionTop - 3 : FButtonTop + (style == Protein ? 3 : 0);
  ACanvas->Brush()->SetStyle(bsClear);
  // For right-to-left reading the text ends 10 pixels before the leftmost of the right-hand
  // buttons.
  if (UseRightToLeftAlignment() && SuiSysLocaleMiddleEast())
    ACanvas->TextOut(right - 10 - ACanvas->TextWidth(text), y, text);
  else
    ACanvas->TextOut(x, y, text);
}

void TsuiTitleBar::PopupSystemMenu() {
  TPoint p = ClientToScreen(TPoint{0, Height()});
  FSystemMenu->Popup(p.x, p.y);
}

void TsuiTitleBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FMouseDown = true;
  FMousePos = {X, Y};
  // Painting now updates FHoveredButton for this position; the next line remembers it as the
  // button pressed.
  Repaint();
  FPressedButton = FHoveredButton;
  TCustomForm* form = ParentForm();
  bool designing = ComponentState().Contains(csDesigning);
  // A press beside the buttons starts moving the form, except when it is maximised outside the
  // designer.
  if (FHoveredButton < 0 && form && (form->WindowState() != wsMaximized || designing)) {
    // The bar gives up the mouse and hands the press to the form as one on its caption, so the
    // system runs the move. FMouseDown is cleared first because the release may go to that move
    // and not reach MouseUp.
    ReleaseCapture();
    TPoint p = ClientToScreen(TPoint{X, Y});
    FMouseDown = false;
    SendMessage(form->Handle(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
  }
}

void TsuiTitleBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FMousePos = {X, Y};
  int index = FHoveredButton;
  // A button acts only when press and release fall on the same one, so sliding off before
  // releasing cancels it.
  const bool ownPress = index >= 0 && index == FPressedButton;
  FPressedButton = -1;
  if (ownPress && index < FButtons->Count()) {
    TsuiTitleBarButton* b = FButtons->Items(index);
    if (b->ButtonType() == suiControlBox && !b->ControlBoxMenu()) {
      // Cleared before the menu opens, so that a paint meanwhile does not show the button as
      // pressed.
      FMouseDown = false;
      PopupSystemMenu();
    } else {
      // The type is read before Click, and the event is raised after it with the button's index in
      // the collection.
      TsuiTitleBarBtnType type = b->ButtonType();
      b->Click();
      if (type == suiCustom && OnCustomBtnsClick.Assigned()) OnCustomBtnsClick(this, index);
      else if (type == suiHelp && OnHelpBtnClick.Assigned()) OnHelpBtnClick(this, index);
    }
  }
  FMouseDown = false;
  if (HandleAllocated()) Repaint();
}

void TsuiTitleBar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  FMousePos = {X, Y};
  Repaint();
}

// A double click beside the buttons works as the first visible maximise button and does nothing if
// there is none. One on the control box closes the form.
void TsuiTitleBar::DblClick() {
  TCustomPanel::DblClick();
  if (ComponentState().Contains(csDesigning)) return;
  if (FHoveredButton < 0) {
    for (int i = 0; i < FButtons->Count(); ++i) {
      TsuiTitleBarButton* b = FButtons->Items(i);
      if (b->Visible() && b->ButtonType() == suiMax) {
        b->Click();
        return;
      }
    }
  } else if (FHoveredButton < FButtons->Count() && FButtons->Items(FHoveredButton)->ButtonType() == suiControlBox) {
    if (TCustomForm* form = ParentForm()) form->Close();
  }
}

void TsuiTitleBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FFileTheme) {
    // The pointer is cleared before the style is set, because ApplyUIStyle would otherwise use the
    // theme that is being destroyed.
    FFileTheme = nullptr;
    SetUIStyle(DeepBlue);
  }
  for (int i = 0; i < FButtons->Count(); ++i)
    if (FButtons->Items(i)->ControlBoxMenu() == AComponent) FButtons->Items(i)->SetControlBoxMenu(nullptr);
}

// Reports the background as erased: Paint covers the whole bar, and erasing first would flicker.
void TsuiTitleBar::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// Passes the message on to the form and returns its answer; with no form window the result is left
// untouched.
void TsuiTitleBar::WMNCMouse(TMessage& Message) {
  TCustomForm* form = ParentForm();
  if (form && form->HandleAllocated())
    Message.Result = SendMessage(form->Handle(), Message.Msg, Message.WParam, Message.LParam);
}

void TsuiTitleBar::CMMouseLeave(TMessage& Message) {
  TCustomPanel::Dispatch(Message);
  // Negative coordinates stand for no mouse, so the repaint returns the last hovered button to its
  // normal picture.
  FMousePos = {-1, -1};
  if (HandleAllocated()) Repaint();
}

void TsuiTitleBar::CMFontChanged(TMessage& Message) {
  TCustomPanel::Dispatch(Message);
  // The font is not in TitleKey, so the picture must be marked stale for the caption section to be
  // measured again.
  Invalidate();
}
