/*
 * Gives a host form a skinned frame: a client-aligned panel takes over the host's window
 * procedure, strips its native caption, and paints the title bar's edges, borders and menu bar
 * itself. SetUIStyle turns a built-in style or a skin file into colours and border sizes kept in
 * fields, which the size calculation, child alignment, band painting and window region then share,
 * so it must run before they are right. Painting passes through PaintBands, called from Paint for
 * the panel's buffer and from PaintFrame for the live windows. The menu bar keeps buttons that
 * mirror the menu's visible top items and calls back into the form to draw them. The constructor
 * measures the host's frame before hooking it, and the destructor unhooks it before deleting the
 * bars.
 */
#include "SUIForm.h"

#include <algorithm>

#include "SUI2Define.h"
#include "SUIMgr.h"
#include "SUIPublic.h"
#include "gdi/Gdi.h"
#include "vcl/Dialogs.h"

namespace {

// SWP_FRAMECHANGED makes the window system send WM_NCCALCSIZE although the size stays the same, so
// a changed style or border width reaches the answer in NewWindowProc at once.
constexpr UINT kFrameChangedFlags = 0x37;  // no size, move, z-order, activation; frame changed

// The current menu font of the system.
void AssignMenuFont(TFont* Font) {
  if (Screen) Font->Assign(Screen->MenuFont());
}

// A missing resource and an empty picture both come back as false, so callers draw only on true
// and otherwise keep the plain colour they have.
bool LoadNamedBitmap(TBitmap* Bitmap, const char* Name) {
  try {
    Bitmap->LoadFromResourceName(nullptr, Name);
    return !Bitmap->Empty();
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TsuiMenuBar

QUILLA_PUBLISHED(TsuiMenuBar)

TsuiMenuBar::TsuiMenuBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Exclude(csAcceptsControls);
  SetBounds(0, 0, 100, 22);
}

TsuiMenuBar::~TsuiMenuBar() = default;

// The buttons hold plain pointers to the menu's items and copies of their caption and state. The
// bar does not own the items, so it must be rebuilt or deleted before they go, and a later change
// to an item shows only after RefreshItems.
void TsuiMenuBar::SetItems(const std::vector<TMenuItem*>& Items) {
  FButtons.clear();
  for (TMenuItem* item : Items) {
    TButton b;
    b.Item = item;
    b.Caption = item->Caption();
    b.Enabled = item->Enabled();
    FButtons.push_back(b);
  }
  // Both are indexes into the list just replaced, so an old value could light the wrong button or
  // point past the end.
  FHot = FSelected = -1;
  Layout();
  Invalidate();
}

// Rereads captions and states for the same set of buttons. An item added, removed, shown or hidden
// needs TsuiForm::RebuildMenuBar instead, which chooses the items anew.
void TsuiMenuBar::RefreshItems() {
  for (TButton& b : FButtons) {
    if (!b.Item) continue;
    b.Caption = b.Item->Caption();
    b.Enabled = b.Item->Enabled();
  }
  Layout();
  Invalidate();
}

void TsuiMenuBar::SetButtonHeight(int Value) {
  SetHeight(Value);
  Layout();
  Invalidate();
}

void TsuiMenuBar::Layout() {
  // Buttons sized to their captions, side by side, wrapping to the width.
  TBitmap measure;
  // Text can be measured only on a canvas, and a bitmap of one pixel provides one without needing
  // the bar's window to exist.
  measure.SetSize(1, 1);
  measure.Canvas()->Font()->Assign(Font());
  int x = 0, y = 0, h = std::max(Height(), 1);
  for (TButton& b : FButtons) {
    int w = measure.Canvas()->TextWidth(StripHotkey(b.Caption)) + 16;
    // With a bar 100 wide and 22 high, buttons of 60 and 50 do not share a row: 60 + 50 is over
    // 100, so the second starts at x 0, y 22. The test for x > 0 keeps a button wider than the
    // whole bar from leaving an empty row before it.
    if (x > 0 && x + w > Width()) {
      x = 0;
      y += h;
    }
    b.Rect = Rect(x, y, x + w, y + h);
    x += w;
  }
}

int TsuiMenuBar::ButtonAt(int X, int Y) const {
  for (int i = 0; i < ButtonCount(); ++i) {
    // The right and bottom edges are excluded, so a point on the line where two buttons meet
    // belongs to the second one only.
    const TRect& r = FButtons[i].Rect;
    if (X >= r.left && X < r.right && Y >= r.top && Y < r.bottom) return i;
  }
  return -1;
}

void TsuiMenuBar::Paint() {
  TBitmap buf;
  buf.SetPixelFormat(pf24bit);
  buf.SetSize(std::max(Width(), 1), std::max(Height(), 1));
  TCanvas* c = buf.Canvas();
  // Filled first because DrawMenuBar can leave the buffer untouched: there may be no form, or the
  // MacOS picture may not load.
  c->Brush()->SetColor(Color());
  c->FillRect(Rect(0, 0, buf.Width(), buf.Height()));
  c->Font()->Assign(Font());
  if (FForm) FForm->DrawMenuBar(c, Rect(0, 0, buf.Width(), buf.Height()));
  for (int i = 0; i < ButtonCount(); ++i) {
    // A button is lit under the pointer and also while its menu is open, when the pointer is
    // usually on the menu and no longer on the bar.
    bool hot = i == FHot || i == FSelected;
    if (FForm) FForm->DrawMenuBarItem(c, FButtons[i], hot && FButtons[i].Enabled);
  }
  Canvas()->Draw(0, 0, &buf);
}

void TsuiMenuBar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  int hot = ButtonAt(X, Y);
  if (hot != FHot) {
    FHot = hot;
    Invalidate();
  }
}

void TsuiMenuBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  int index = ButtonAt(X, Y);
  if (index >= 0) ClickButton(index);
}

// An item without children is clicked directly. One with children opens its popup, and the call
// returns only when that popup has closed. An index out of range, a disabled button, or a form
// without a menu does nothing.
void TsuiMenuBar::ClickButton(int Index) {
  if (Index < 0 || Index >= ButtonCount() || !FForm) return;
  TButton& b = FButtons[Index];
  TMenu* menu = FForm->Menu();
  if (!b.Item || !b.Enabled || !menu) return;
  if (b.Item->Count() == 0) {
    b.Item->Click();
    return;
  }
  b.Item->InitiateAction();
  FSelected = Index;
  // Repaint rather than Invalidate, so that the button is already drawn as selected when
  // TrackPopupMenu starts its own message loop.
  Repaint();
  TPoint p = ClientToScreen(TPoint{b.Rect.left, b.Rect.bottom});
  // TPM_RETURNCMD makes the call return the chosen identifier, or 0 when the menu is dismissed,
  // instead of posting WM_COMMAND to the bar. The cast is needed because the function is declared
  // as returning BOOL.
  UINT command = static_cast<UINT>(TrackPopupMenu(b.Item->Handle(), TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD,
                                                  p.x, p.y, 0, Handle(), nullptr));
  FSelected = -1;
  FHot = -1;
  // Messages are handled while the popup is open, so the bar's window may be gone by now, and
  // asking for a repaint must not create it again.
  if (HandleAllocated()) Invalidate();
  // Dispatched last, after the selection is cleared. The command's handler may change the menu or
  // the bar, so no member is touched after it.
  if (command != 0) menu->DispatchCommand(static_cast<WORD>(command));
}

void TsuiMenuBar::WndProc(TMessage& Message) {
  // The submenus opened from the bar send their owner-draw, popup and
  // accelerator messages here: the frame's menu answers them.
  switch (Message.Msg) {
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_INITMENUPOPUP:
    case WM_MENUCHAR:
      if (FForm && FForm->Menu() && FForm->Menu()->ProcessMenuMessage(Message)) return;
      break;
    default:
      break;
  }
  TCustomControl::WndProc(Message);
}

void TsuiMenuBar::CMMouseLeave(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // FSelected is left alone, so a button whose menu is open stays lit when the pointer moves off
  // the bar onto the menu.
  if (FHot >= 0) {
    FHot = -1;
    Invalidate();
  }
}

// Reports the background as erased. Paint covers the whole bar from a buffer, and a separate erase
// would only flicker.
void TsuiMenuBar::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TsuiMenuBar::CMDialogChar(TWMKey& Message) {
  // Accelerators reach the bar without Alt only while one of its buttons is hot.
  bool alt = (Message.KeyData & 0x20000000) != 0;
  bool anyHot = false;
  // The mark 888 is put into Tag by TsuiForm::DrawMenuBarItem, so this tells whether a button was
  // lit when the bar was last painted, not whether FHot is set now.
  for (const TButton& b : FButtons) anyHot = anyHot || b.Tag == 888;
  if (!alt && !anyHot) return;
  for (int i = 0; i < ButtonCount(); ++i) {
    if (FButtons[i].Enabled && IsAccel(Message.CharCode, FButtons[i].Caption)) {
      Message.Result = 1;
      ClickButton(i);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// TsuiForm

QUILLA_PUBLISHED(TsuiForm,
  Property("TitleBarCustom", &Self::TitleBarCustom, &Self::SetTitleBarCustom),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("UIStyleAutoUpdateSub", &Self::UIStyleAutoUpdateSub, &Self::SetUIStyleAutoUpdateSub),
  Property("BorderColor", &Self::BorderColor, &Self::SetBorderColor).Idents(TColorTypeInfo()),
  Property("BorderWidth", &Self::GetBorderWidth, &Self::PutBorderWidth),
  Property("TitleBarVisible", &Self::TitleBarVisible, &Self::SetTitleBarVisible).Default(true),
  Property("Color", &Self::GetColor, &Self::PutColor).Idents(TColorTypeInfo()),
  Property("Caption", &Self::GetCaption, &Self::SetCaption),
  Property("FormPanel", &Self::FormPanel, &Self::SetFormPanel),
  Property("TitleBarButtons", &Self::GetTitleBarButtons, &Self::SetTitleBarButtons),
  Property("TitleBarSections", &Self::GetTitleBarSections, &Self::SetTitleBarSections),
  Property("TitleBarDrawAppIcon", &Self::TitleBarDrawAppIcon, &Self::SetTitleBarDrawAppIcon),
  Property("Font", &Self::GetTitleFont, &Self::PutTitleFont),
  Property("Menu", &Self::Menu, &Self::SetMenu),
  Property("MenuBarColor", &Self::MenuBarColor, &Self::SetMenuBarColor).Idents(TColorTypeInfo()),
  Property("MenuBarToColor", &Self::MenuBarToColor, &Self::SetMenuBarToColor).Idents(TColorTypeInfo()),
  Property("MenuBarHeight", &Self::MenuBarHeight, &Self::SetMenuBarHeight),
  Property("RoundCorner", &Self::RoundCorner, &Self::SetRoundCorner),
  Property("RoundCornerBottom", &Self::RoundCornerBottom, &Self::SetRoundCornerBottom),
  Property("Version", &Self::Version, &Self::SetVersion),
  Property("InactiveCaptionColor", &Self::InactiveCaptionColor, &Self::SetInactiveCaptionColor)
      .Idents(TColorTypeInfo()),
  Property("OnTitleBarCustomBtnsClick", &Self::GetOnTitleBarCustomBtnsClick, &Self::SetOnTitleBarCustomBtnsClick),
  Property("OnTitleBarHelpBtnClick", &Self::GetOnTitleBarHelpBtnClick, &Self::SetOnTitleBarHelpBtnClick))

TsuiForm::TsuiForm(TComponent* AOwner) : TCustomPanel(AOwner) {
  // With an owner that is not a form the object stays a bare panel, with neither host nor title
  // bar. This is why the methods below test FForm and FTitleBar for null.
  FForm = dynamic_cast<TCustomForm*>(AOwner);
  if (!FForm) return;

  // Tested before the panel is parented and the window procedure replaced, so a refused second
  // instance leaves the host unchanged.
  for (TControl* c : FForm->ControlList()) {
    if (dynamic_cast<TsuiForm*>(c) && c != this) {
      FForm = nullptr;
      throw Exception("Sorry, You can create only one TsuiForm component in one form!");
    }
  }

  // The host's frame thickness: measured on its window when there is one,
  // else the frame the window system gives a window of the host's border.
  if (FForm->HandleAllocated()) {
    RECT wr;
    GetWindowRect(FForm->Handle(), &wr);
    TPoint co = FForm->ClientOrigin();
    FVertThickness = wr.bottom - (co.y + FForm->ClientHeight());
    FSideThickness = co.x - wr.left;
  } else {
    // A client area of 100 by 100 is grown to its window, and the growth is the frame. If it
    // becomes -8 to 108 across and ends at 108 below, both thicknesses are 8.
    RECT r{0, 0, 100, 100};
    bool sizeable = FForm->BorderStyle() == bsSizeable || FForm->BorderStyle() == bsSizeToolWin;
    DWORD style = WS_CAPTION | WS_SYSMENU | (sizeable ? WS_THICKFRAME : 0);
    AdjustWindowRectEx(&r, style, FALSE, sizeable ? 0 : WS_EX_DLGMODALFRAME);
    FVertThickness = r.bottom - 100;
    FSideThickness = -r.left;
  }
  // A measure outside 0 to 12 is not taken as a frame thickness, and 4 stands in for it.
  if (FVertThickness < 0 || FVertThickness > 12) FVertThickness = 4;
  if (FSideThickness < 0 || FSideThickness > 12) FSideThickness = 4;

  FCreateBounds = FForm->BoundsRect();
  FCreateMaximized = FForm->WindowState() == wsMaximized;

  SetParent(FForm);
  // It has no owner, so the destructor deletes it. It has to exist before SetUIStyle, SetCaption
  // and SetTitleBarVisible below, which pass their values on to it and skip a null bar.
  FTitleBar = new TsuiTitleBar(nullptr);
  FTitleBar->SetParent(this);

  FMenuBarColor = FMenuBarToColor = Color();
  FMenuBarHeight = 22;
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  SetAlign(alClient);
  SetUIStyle(DeepBlue);
  FUIStyleAutoUpdateSub = false;
  SetCaption(FForm->Caption());
  SetTitleBarVisible(true);
  TControl::SetText(" ");

  FForm->Scaled = false;
  FDesignBorderStyle = FForm->BorderStyle();
  if (FDesignBorderStyle == bsNone || FDesignBorderStyle == bsSingle || FDesignBorderStyle == bsToolWindow)
    FForm->SetBorderStyle(bsDialog);
  FForm->SetAutoScroll(false);

  // The old procedure is saved first because NewWindowProc forwards to it. The hook comes before
  // StripCaption, whose frame change sends a WM_NCCALCSIZE that the new procedure has to answer.
  FOldWndProc = FForm->WindowProc;
  FForm->WindowProc = TWndMethod(this, &TsuiForm::NewWindowProc);
  FHooked = true;
  StripCaption();

  FAppEvents = std::make_unique<TApplicationEvents>(nullptr);
  // This hook sees the messages of the whole application, not just the host's, so AppMessageHook
  // has to check that its own form is the active one.
  FAppEvents->OnMessage = TMessageEvent(this, &TsuiForm::AppMessageHook);

  // StripCaption returns early when the style is already gone, so the frame is recalculated here
  // in either case. A host without a window yet gets its turn at WM_CREATE.
  if (FForm->HandleAllocated()) SetWindowPos(FForm->Handle(), nullptr, 0, 0, 0, 0, kFrameChangedFlags);
}

// FDestroying is set first, so that messages arriving during the teardown cause no painting or
// region work. The menu is detached, then the host gets its own procedure back, and only then are
// the bars deleted that the hooked procedure would use.
TsuiForm::~TsuiForm() {
  FDestroying = true;
  FAppEvents.reset();
  if (auto* m = dynamic_cast<TsuiMainMenu*>(FMenu)) m->SetForm(nullptr);
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FMenu = nullptr;
  RestoreHost();
  delete FMenuBar;
  FMenuBar = nullptr;
  delete FTitleBar;
  FTitleBar = nullptr;
}

// FHooked lets this run only once. The old procedure is put back before the style changes, so the
// host answers the messages they cause. A null region gives the window its full rectangle again. A
// host already being destroyed keeps its window as it is.
void TsuiForm::RestoreHost() {
  if (!FForm || !FHooked) return;
  FHooked = false;
  FForm->WindowProc = FOldWndProc;
  if (FForm->HandleAllocated() && !FForm->ComponentState().Contains(csDestroying)) {
    HWND h = FForm->Handle();
    SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) | static_cast<LONG>(WS_CAPTION));
    SetWindowRgn(h, nullptr, TRUE);
    SetWindowPos(h, nullptr, 0, 0, 0, 0, kFrameChangedFlags);
  }
}

// --- title-bar properties

bool TsuiForm::TitleBarCustom() const { return FTitleBar && FTitleBar->Custom(); }

void TsuiForm::SetTitleBarCustom(bool Value) {
  if (FTitleBar) FTitleBar->SetCustom(Value);
}

String TsuiForm::GetCaption() const { return FTitleBar ? FTitleBar->GetCaption() : String(); }

void TsuiForm::SetCaption(const String& Value) {
  if (FTitleBar) FTitleBar->PutCaption(Value);
  if (FForm) FForm->SetCaption(Value);
}

TsuiTitleBarButtons* TsuiForm::GetTitleBarButtons() const { return FTitleBar ? FTitleBar->Buttons() : nullptr; }

void TsuiForm::SetTitleBarButtons(TsuiTitleBarButtons* Value) {
  if (FTitleBar) FTitleBar->SetButtons(Value);
}

TsuiTitleBarSections* TsuiForm::GetTitleBarSections() const { return FTitleBar ? FTitleBar->Sections() : nullptr; }

void TsuiForm::SetTitleBarSections(TsuiTitleBarSections* Value) {
  if (FTitleBar) FTitleBar->SetSections(Value);
}

bool TsuiForm::TitleBarDrawAppIcon() const { return FTitleBar ? FTitleBar->DrawAppIcon() : true; }

void TsuiForm::SetTitleBarDrawAppIcon(bool Value) {
  if (FTitleBar) FTitleBar->SetDrawAppIcon(Value);
}

TFont* TsuiForm::GetTitleFont() const { return FTitleBar ? FTitleBar->Font() : Font(); }

void TsuiForm::PutTitleFont(TFont* Value) {
  if (FTitleBar) FTitleBar->Font()->Assign(Value);
}

TColor TsuiForm::InactiveCaptionColor() const {
  return FTitleBar ? FTitleBar->InactiveCaptionColor() : clInactiveCaption;
}

void TsuiForm::SetInactiveCaptionColor(TColor Value) {
  if (FTitleBar) FTitleBar->SetInactiveCaptionColor(Value);
}

TsuiTitleBarButtonClickEvent TsuiForm::GetOnTitleBarCustomBtnsClick() const {
  return FTitleBar ? FTitleBar->OnCustomBtnsClick : TsuiTitleBarButtonClickEvent();
}

void TsuiForm::SetOnTitleBarCustomBtnsClick(const TsuiTitleBarButtonClickEvent& Value) {
  if (FTitleBar) FTitleBar->OnCustomBtnsClick = Value;
}

TsuiTitleBarButtonClickEvent TsuiForm::GetOnTitleBarHelpBtnClick() const {
  return FTitleBar ? FTitleBar->OnHelpBtnClick : TsuiTitleBarButtonClickEvent();
}

void TsuiForm::SetOnTitleBarHelpBtnClick(const TsuiTitleBarButtonClickEvent& Value) {
  if (FTitleBar) FTitleBar->OnHelpBtnClick = Value;
}

bool TsuiForm::TitleBarVisible() const { return FTitleBar && FTitleBar->Visible(); }

void TsuiForm::SetTitleBarVisible(bool Value) {
  if (!FTitleBar) return;
  // Recorded before the early return, so a request for the present state counts too. A change made
  // while FInternalVisibility is set leaves the remembered value as it was.
  if (!FInternalVisibility) FRememberedTitleBarVisible = Value;
  if (FTitleBar->Visible() == Value) return;
  FTitleBar->SetVisible(Value);
  // The bars are placed and the children aligned before painting, because the bands and the region
  // are measured from the title bar's state and height.
  PlaceTitleBarOnTop();
  Realign();
  PaintFrame();
  UpdateRegion();
}

// A hidden title bar counts as no rounding, so UpdateRegion then gives the window square top
// corners whatever radius the bar still holds.
int TsuiForm::RoundCorner() const {
  if (!FTitleBar || !FTitleBar->Visible()) return 0;
  return FTitleBar->RoundCorner();
}

void TsuiForm::SetRoundCorner(int Value) {
  if (!FTitleBar) return;
  FTitleBar->SetRoundCorner(Value);
  UpdateRegion();
}

int TsuiForm::RoundCornerBottom() const {
  if (!FTitleBar || !FTitleBar->Visible()) return 0;
  return FTitleBar->RoundCornerBottom();
}

void TsuiForm::SetRoundCornerBottom(int Value) {
  if (!FTitleBar) return;
  FTitleBar->SetRoundCornerBottom(Value);
  UpdateRegion();
}

// --- frame properties

void TsuiForm::SetBorderColor(TColor Value) {
  FBorderColor = Value;
  PaintFrame();
}

void TsuiForm::PutBorderWidth(int Value) {
  FBorderWidth = Value;
  Realign();
  PaintFrame();
}

void TsuiForm::PutColor(TColor Value) {
  TControl::SetColor(Value);
  Invalidate();
}

void TsuiForm::SetFormPanel(TCustomPanel* Value) {
  if (Value == this) {
    MessageDlg("Sorry, you can't select the Form assign to FormPanel property", mtError, TMsgDlgButtons{mbOK});
    return;
  }
  if (FFormPanel) FFormPanel->RemoveFreeNotification(this);
  FFormPanel = Value;
  if (!FFormPanel) return;
  FFormPanel->FreeNotification(this);
  FFormPanel->SetAlign(alClient);
  // Only an exact TPanel loses its bevels, border and caption. A class derived from it keeps its
  // look, apart from TsuiImagePanel, which is known by name and loses just its caption.
  if (FFormPanel->ClassType() == classid(TPanel)) {
    FFormPanel->SetBevelInner(bvNone);
    FFormPanel->SetBevelOuter(bvNone);
    FFormPanel->SetBorderStyle(bsNone);
    FFormPanel->SetCaption("");
  } else if (FFormPanel->ClassName() == "TsuiImagePanel") {
    FFormPanel->SetCaption("");
  }
}

void TsuiForm::SetFileTheme(TsuiFileTheme* Value) {
  // Only for a theme belonging to another owner, assigned while the host is loading: a client area
  // of 400 by 300 becomes 404 by 303. It is repeated for each such assignment.
  if (FForm && FForm->ComponentState().Contains(csLoading) && Value && Value->Owner() != FForm) {
    FForm->SetClientHeight(FForm->ClientHeight() + 3);
    FForm->SetClientWidth(FForm->ClientWidth() + 4);
  }
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  // The same style is applied again because colours, border sizes and region limits are copied out
  // of the theme, not read from it at each painting.
  SetUIStyle(FUIStyle);
}

// Copies everything the frame needs into fields, hands the style to the title bar, menu and menu
// bar, and then has the frame sized, aligned, painted and clipped anew, in that order. A built-in
// style overwrites BorderColor, BorderWidth and Color, so values of one's own must be set after
// the style. A skin file replaces Color but leaves the border colour and width as they were.
void TsuiForm::SetUIStyle(TsuiUIStyle Value) {
  TRect bounds = FForm ? FForm->BoundsRect() : BoundsRect();
  FUIStyle = Value;
  TsuiUIStyle style = DeepBlue;
  bool useFile = UsesFileTheme(FFileTheme, FUIStyle, style);
  if (useFile) {
    TControl::SetColor(FFileTheme->GetColor(SKIN2_FORMCOLOR));
    FMenuBarColor = FFileTheme->GetColor(SKIN2_MENUBARSTARTCOLOR);
    FMenuBarToColor = FFileTheme->GetColor(SKIN2_MENUBARENDCOLOR);
    // A missing picture gives width 0, which the rest of the code reads as having no skin border
    // on that side.
    auto width = [this](int key) {
      TBitmap* b = FFileTheme->GetBitmap(key);
      return b ? b->Width() : 0;
    };
    TBitmap* bottom = FFileTheme->GetBitmap(SKIN2_FORMBOTTOMBORDER1);
    FSkinLeft = width(SKIN2_FORMLEFTBORDER);
    FSkinRight = width(SKIN2_FORMRIGHTBORDER);
    FSkinBottom = bottom ? bottom->Height() : 0;
    FTransColor = FFileTheme->GetColor(SKIN2_TRANSCOLOR);
    FTitleNeedRegion = FFileTheme->GetBool(SKIN2_TITLEBARNEEDREGION);
    FBottomNeedRegion = FFileTheme->GetBool(SKIN2_BOTTOMBORDERNEEDREGION);
    FTitleRegionMin = FFileTheme->GetInt(SKIN2_TITLEBARREGIONMINY);
    FTitleRegionMax = FFileTheme->GetInt(SKIN2_TITLEBARREGIONMAXY);
    FBottomRegionMin = FFileTheme->GetInt(SKIN2_BOTTOMREGIONMINY);
    FBottomRegionMax = FFileTheme->GetInt(SKIN2_BOTTOMREGIONMAXY);
  } else {
    FSkinLeft = FSkinRight = FSkinBottom = 0;
    FTransColor = SUI_TRANSPARENT_COLOR;
    FTitleNeedRegion = FBottomNeedRegion = false;
    FBorderColor = GetThemeColor(style, SUI_THEME_FORM_BORDER_COLOR);
    FBorderWidth = GetThemeInt(style, SUI_THEME_FORM_BORDERWIDTH_INT);
    TControl::SetColor(GetThemeColor(style, SUI_THEME_FORM_BACKGROUND_COLOR));
    FMenuBarColor = FMenuBarToColor = Color();
  }
  if (FTitleBar) {
    FTitleBar->SetFileTheme(FFileTheme);
    FTitleBar->SetUIStyle(FUIStyle);
    // Only built-in styles get their radius from the theme table. With a skin file the window's
    // shape comes from its pictures in UpdateRegion, so the bar's radii are not changed here.
    if (!useFile) {
      FTitleBar->SetRoundCornerBottom(0);
      FTitleBar->SetRoundCorner(GetThemeInt(style, SUI_THEME_FORM_ROUNDCORNER_INT));
    }
  }
  if (auto* m = dynamic_cast<TsuiMainMenu*>(FMenu)) {
    m->SetFileTheme(FFileTheme);
    m->SetUIStyle(FUIStyle);
  }
  if (FMenuBar) {
    FMenuBar->SetColor(FMenuBarColor);
    FMenuBar->Invalidate();
  }
  if (FUIStyleAutoUpdateSub) BroadcastUIStyle(this, FUIStyle, FFileTheme);
  // The bounds were saved on entry, because restyling an MDI child may change its size.
  if (FForm && FForm->FormStyle() == fsMDIChild) FForm->SetBoundsRect(bounds);
  // The WM_NCCALCSIZE answer depends on the skin widths and border width just stored, so it has to
  // be asked for again.
  if (FForm && FForm->HandleAllocated()) SetWindowPos(FForm->Handle(), nullptr, 0, 0, 0, 0, kFrameChangedFlags);
  Realign();
  Invalidate();
  PaintFrame();
  UpdateRegion();
  // The host cannot be made lower than its bars and bottom border: a menu bar of 22, a title bar
  // of 30 and no skin bottom give 22 + 30 + 0 + 3 = 55.
  if (FForm && FTitleBar)
    FForm->Constraints()->SetMinHeight(MenuBarHeight() + FTitleBar->Height() + FSkinBottom + 3);
}

void TsuiForm::SetMenuBarColor(TColor Value) {
  FMenuBarColor = Value;
  if (FMenuBar) {
    FMenuBar->SetColor(Value);
    FMenuBar->Invalidate();
  }
}

void TsuiForm::SetMenuBarToColor(TColor Value) {
  FMenuBarToColor = Value;
  if (FMenuBar) FMenuBar->Invalidate();
}

// This is the live height, 0 without a bar. The height asked for stays in FMenuBarHeight, and
// CreateMenuBar uses it when a bar appears later.
int TsuiForm::MenuBarHeight() const { return FMenuBar ? FMenuBar->Height() : 0; }

void TsuiForm::SetMenuBarHeight(int Value) {
  FMenuBarHeight = Value;
  if (FMenuBar) FMenuBar->SetButtonHeight(Value);
}

// --- menu and menu bar

void TsuiForm::SetMenu(TMainMenu* Value) {
  // The old menu is released completely before the new one is linked: neither its link back to
  // this form nor its free notification may remain. With a null Value the bar goes too, since its
  // buttons point at the old menu's items.
  if (auto* m = dynamic_cast<TsuiMainMenu*>(FMenu)) m->SetForm(nullptr);
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FMenu = Value;
  if (!FMenu) {
    delete FMenuBar;
    FMenuBar = nullptr;
    Realign();
    PaintFrame();
    return;
  }
  FMenu->FreeNotification(this);
  if (auto* m = dynamic_cast<TsuiMainMenu*>(FMenu)) {
    m->SetForm(this);
    m->SetFileTheme(FFileTheme);
    m->SetUIStyle(FUIStyle);
  }
  if (!FMenuBar) CreateMenuBar();
  RebuildMenuBar();
  PlaceTitleBarOnTop();
}

void TsuiForm::MenuDestroying(TsuiMainMenu* Menu) {
  // Ignores a menu that is no longer the current one, so a late call cannot remove its successor.
  if (Menu == FMenu) SetMenu(nullptr);
}

void TsuiForm::CreateMenuBar() {
  // An MDI child gets no bar of its own, so FMenuBar can still be null after this call, and
  // RebuildMenuBar tests it again.
  if (FMenuBar || (FForm && FForm->FormStyle() == fsMDIChild)) return;
  FMenuBar = new TsuiMenuBar(nullptr);
  FMenuBar->SetForm(this);
  FMenuBar->SetParent(this);
  FMenuBar->SetAlign(alTop);
  FMenuBar->SetHeight(FMenuBarHeight);
  FMenuBar->SetColor(FMenuBarColor);
  FMenuBar->SetParentFont(false);
  PlaceTitleBarOnTop();
}

void TsuiForm::PlaceTitleBarOnTop() {
  // Controls aligned to the top are stacked by their Top, so the tops are set before Realign. With
  // a title bar 30 high the menu bar goes to 30 and stays below it.
  if (FTitleBar) FTitleBar->SetTop(0);
  if (FMenuBar && FTitleBar) FMenuBar->SetTop(FTitleBar->Top() + FTitleBar->Height());
  Realign();
}

void TsuiForm::RebuildMenuBar() {
  if (!FMenu) {
    delete FMenuBar;
    FMenuBar = nullptr;
    return;
  }
  if (!FMenuBar) CreateMenuBar();
  if (!FMenuBar) return;
  if (auto* m = dynamic_cast<TsuiMainMenu*>(FMenu)) {
    if (m->UseSystemFont()) AssignMenuFont(FMenuBar->Font());
    else FMenuBar->Font()->SetSize(m->FontSize());
  }
  std::vector<TMenuItem*> items;
  // Hidden items get no button, so a button's index need not equal the item's index in the menu.
  for (int i = 0; i < FMenu->Items()->Count(); ++i)
    if (FMenu->Items()->Items(i)->Visible()) items.push_back(FMenu->Items()->Items(i));
  FMenuBar->SetItems(items);
  PaintFrame();
}

void TsuiForm::RefreshMenuBar() {
  if (FMenuBar) FMenuBar->RefreshItems();
}

void TsuiForm::UpdateMenuBarFont() {
  auto* m = dynamic_cast<TsuiMainMenu*>(FMenu);
  if (!m || !FMenuBar) return;
  if (m->UseSystemFont()) {
    AssignMenuFont(FMenuBar->Font());
  } else {
    FMenuBar->Font()->SetName(m->FontName());
    FMenuBar->Font()->SetSize(m->FontSize());
    FMenuBar->Font()->SetCharset(m->FontCharset());
  }
  // The button widths come from the font, so the bar has to be laid out again and not just
  // repainted.
  FMenuBar->RefreshItems();
}

void TsuiForm::RepaintMenuBar() {
  if (FMenuBar) FMenuBar->Invalidate();
}

// A TsuiMainMenu's own style comes before the form's, and MenuFileTheme follows the same rule, so
// the bar matches the popups that open from it.
TsuiUIStyle TsuiForm::MenuStyle() const {
  if (auto* m = dynamic_cast<TsuiMainMenu*>(FMenu)) return m->UIStyle();
  return FUIStyle;
}

TsuiFileTheme* TsuiForm::MenuFileTheme() const {
  if (auto* m = dynamic_cast<TsuiMainMenu*>(FMenu)) return m->FileTheme();
  return FFileTheme;
}

void TsuiForm::DrawMenuBar(TCanvas* ACanvas, const TRect& R) {
  if (EffectiveUIStyle(MenuFileTheme(), MenuStyle()) == MacOS) {
    TBitmap bmp;
    if (LoadNamedBitmap(&bmp, "MACOS_MENU_BAR")) StretchBitmap(&bmp, ACanvas, R);
  } else if (FMenuBarToColor != FMenuBarColor) {
    DrawVerticalGradient(ACanvas, R, FMenuBarColor, FMenuBarToColor);
  } else {
    ACanvas->Brush()->SetColor(FMenuBarColor);
    ACanvas->FillRect(R);
  }
}

void TsuiForm::DrawMenuBarItem(TCanvas* ACanvas, TsuiMenuBar::TButton& Button, bool Hot) {
  TsuiFileTheme* theme = MenuFileTheme();
  TsuiUIStyle style = DeepBlue;
  bool useFile = UsesFileTheme(theme, MenuStyle(), style);
  auto* m = dynamic_cast<TsuiMainMenu*>(FMenu);
  if (m) {
    if (m->UseSystemFont()) {
      AssignMenuFont(ACanvas->Font());
    } else {
      ACanvas->Font()->SetName(m->FontName());
      ACanvas->Font()->SetSize(m->FontSize());
      ACanvas->Font()->SetCharset(m->FontCharset());
      ACanvas->Font()->SetColor(m->FontColor());
    }
  } else if (FMenuBar) {
    ACanvas->Font()->Assign(FMenuBar->Font());
  }
  // Drawing also records the lit state here, for CMDialogChar to find when an accelerator arrives
  // without Alt.
  Button.Tag = Hot ? 888 : 0;
  String caption = Button.Caption;
  TRect r = Button.Rect;
  TTextFormat fmt{tfSingleLine, tfCenter, tfVerticalCenter};
  if (Hot && style == MacOS && !useFile) {
    // Composed off screen so that the stretched picture and the text over it appear together.
    TBitmap copy;
    copy.SetSize(r.right - r.left, r.bottom - r.top);
    TBitmap pic;
    if (LoadNamedBitmap(&pic, "MACOS_MENU_SELECT")) StretchBitmap(&pic, copy.Canvas(), Rect(0, 0, copy.Width(), copy.Height()));
    copy.Canvas()->Font()->Assign(ACanvas->Font());
    copy.Canvas()->Font()->SetColor(GetThemeColor(style, SUI_THEME_MENU_SELECTED_FONT_COLOR));
    copy.Canvas()->Brush()->SetStyle(bsClear);
    // The rectangle is two rows taller than the picture, which moves the centred text one row
    // down. In a button 22 high its middle is at 12, the same as for the other buttons, whose text
    // rectangle runs from 2 to 22.
    TRect tr = Rect(0, 0, copy.Width(), copy.Height() + 2);
    copy.Canvas()->TextRect(tr, caption, fmt);
    ACanvas->Draw(r.left, r.top, &copy);
    return;
  }
  if (Hot) {
    ACanvas->Brush()->SetColor(useFile ? theme->GetColor(SKIN2_TOPSELECTEDMENUCOLOR)
                                       : GetThemeColor(style, SUI_THEME_MENU_SELECTED_BACKGROUND_COLOR));
    ACanvas->FillRect(r);
    ACanvas->Brush()->SetColor(useFile ? theme->GetColor(SKIN2_TOPSELECTEDMENUBORDERCOLOR)
                                       : GetThemeColor(style, SUI_THEME_MENU_SELECTED_BORDER_COLOR));
    ACanvas->FrameRect(r);
    ACanvas->Font()->SetColor(useFile ? theme->GetColor(SKIN2_TOPSELECTEDMENUFONTCOLOR)
                                      : GetThemeColor(style, SUI_THEME_MENU_SELECTED_FONT_COLOR));
  } else {
    TColor c = useFile ? theme->GetColor(SKIN2_TOPMENUFONTCOLOR) : GetThemeColor(style, SUI_THEME_MENU_FONT_COLOR);
    ACanvas->Font()->SetColor(Button.Enabled ? c : 0x808080);
  }
  ACanvas->Brush()->SetStyle(bsClear);
  TRect tr = Rect(r.left, r.top + 2, r.right, r.bottom);
  ACanvas->TextRect(tr, caption, fmt);
  // The clear brush was only for the text. The canvas goes on to the next button, which may need
  // filling.
  ACanvas->Brush()->SetStyle(bsSolid);
}

// --- host window

void TsuiForm::StripCaption() {
  if (!FForm || !FForm->HandleAllocated()) return;
  HWND h = FForm->Handle();
  LONG style = GetWindowLong(h, GWL_STYLE);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, and either one left set makes this act.
  // With both gone it returns, so repeated calls from WM_CREATE and WM_SHOWWINDOW cost no frame
  // change.
  if ((style & static_cast<LONG>(WS_CAPTION)) == 0) return;
  SetWindowLong(h, GWL_STYLE, style & ~static_cast<LONG>(WS_CAPTION));
  SetWindowPos(h, nullptr, 0, 0, 0, 0, kFrameChangedFlags);
}

// The side border in pixels, for AdjustClientRect and for whoever sends SUIM_GETBORDERWIDTH. A
// skin border of 2 counts as 4 and one of 9 as 9; without a skin a frame thickness of 4 gives 3.
int TsuiForm::BorderSizeAnswer() const {
  if (FSkinLeft > 0) return std::max(FSkinLeft, 4);
  return FVertThickness - 1;
}

// Works in two steps. The first switch answers the size and border questions itself, holds back
// the two frame-painting messages, and lets the host handle all others. The second switch then
// reacts, so for forwarded messages the host's state is already up to date.
void TsuiForm::NewWindowProc(TMessage& Message) {
  if (FDestroying) return;
  switch (Message.Msg) {
    case WM_NCCALCSIZE: {
      // Leaving the rectangle untouched makes the client area as large as the window.
      if (!Message.WParam) {
        Message.Result = 0;
        return;
      }
      auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam);
      RECT r = p->rgrc[0];
      if (p->lppos && !(p->lppos->flags & SWP_NOSIZE)) {
        // The new position as asked (the proposed rectangle already holds it).
      }
      int L = r.left, T = r.top, W = r.right - r.left, H = r.bottom - r.top;
      // For a window of 400 by 300 at 0, 0, thicknesses of 4, no skin and a border of 3, the
      // client area comes out as 0, 0, 400, 300, the whole window. The borders are therefore
      // painted over the client area. With skin sides of 6 it runs from 3 to 397 across.
      int V = std::max(4, FVertThickness), S = std::max(4, FSideThickness);
      RECT c;
      c.top = T - V + 4;
      if (FSkinLeft == 0) {
        c.left = L - S + 4;
        c.right = L + W + S - 4;
      } else {
        c.left = std::max(FSkinLeft, 4) + L - S + 1;
        c.right = L + W + S - std::max(FSkinRight, 4) - 1;
      }
      if (FSkinBottom > 0) c.bottom = T + H + V - std::max(FSkinBottom, 4) - 1;
      else if (FBorderWidth == 3) c.bottom = T + H + V - 4;
      else c.bottom = T + H + V - FBorderWidth - 2;
      p->rgrc[0] = c;
      // With WVR_VALIDRECTS, rgrc[1] is where the kept pixels go, and rgrc[2], left as it came, is
      // the old client area they are taken from.
      p->rgrc[1] = c;
      Message.Result = WVR_VALIDRECTS;
      return;
    }
    case SUIM_GETBORDERWIDTH:
      Message.Result = BorderSizeAnswer();
      return;
    // Not forwarded, because the default handling would draw the native frame over the skinned
    // one. The second switch passes them on only for a minimized window.
    case WM_NCPAINT:
    case WM_NCACTIVATE:
      break;
    default:
      FOldWndProc(Message);
      break;
  }
  if (FDestroying || !FTitleBar) return;
  switch (Message.Msg) {
    case WM_CREATE:
      StripCaption();
      break;
    case WM_SHOWWINDOW:
      // A menu on the host itself would be shown by the window system as a row of its own, beside
      // this form's menu bar.
      if (FForm->Menu()) FForm->SetMenu(nullptr);
      StripCaption();
      break;
    // The frame looks the same active or not: only the title bar's caption
    // changes colour, and the bar, painted again for it, paints the frame's
    // bands with it.
    case WM_ACTIVATE:
      FTitleBar->SetFormActive(LOWORD(static_cast<DWORD>(Message.WParam)) != WA_INACTIVE);
      break;
    case WM_NCACTIVATE:
      if (FForm->WindowState() == wsMinimized) FOldWndProc(Message);
      else Message.Result = TRUE;
      break;
    case WM_NCPAINT:
      if (FForm->WindowState() == wsMinimized) FOldWndProc(Message);
      else PaintFrame();
      break;
    case WM_SIZE: {
      bool maximized = Message.WParam == SIZE_MAXIMIZED;
      if (maximized && ComponentState().Contains(csDesigning)) break;
      // SetWindowPos sends WM_SIZE again from inside this handler, and the flag stops that one
      // from placing the window once more. For a work area of 1920 by 1040 at 0, 0 the window goes
      // to -2, -2 with a size of 1924 by 1041.
      if (maximized && FForm->FormStyle() != fsMDIChild && !FPlacingMaximized) {
        // The whole work area, the frame's outer rows just off screen.
        FPlacingMaximized = true;
        TRect r;
        GetFormWorkArea(r);
        SetWindowPos(FForm->Handle(), nullptr, r.left - 2, r.top - 2, r.right - r.left + 4, r.bottom - r.top + 1,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        FPlacingMaximized = false;
      }
      for (int i = 0; i < FTitleBar->Buttons()->Count(); ++i) FTitleBar->Buttons()->Items(i)->UpdateMaxPicture();
      Realign();
      Invalidate();
      UpdateRegion();
      break;
    }
    default:
      break;
  }
}

void TsuiForm::AppMessageHook(MSG& Msg, bool& Handled) {
  if (FDestroying || !FForm || !FTitleBar) return;
  // Alt+Space. The native caption is stripped, so the title bar's own system menu is opened just
  // below it: for a window at 100, 50 with a bar 30 high, at 100, 80.
  if (Msg.message == WM_SYSCHAR && Msg.wParam == ' ') {
    // Only the frame of the window the user works in opens its menu.
    if (!FForm->Active() || !FForm->HandleAllocated()) return;
    RECT wr;
    GetWindowRect(FForm->Handle(), &wr);
    Handled = true;
    FTitleBar->SystemMenu()->Popup(wr.left, wr.top + FTitleBar->Height());
    return;
  }
  if (Msg.message == WM_KEYDOWN) {
    TWMKey key(WM_KEYDOWN, static_cast<WORD>(Msg.wParam), Msg.lParam);
    // The key is taken from the focused control only when the menu really had a shortcut for it.
    if (CheckMenuShortCut(key)) Handled = true;
  }
}

bool TsuiForm::CheckMenuShortCut(TWMKey& Key) {
  if (FDestroying || !FForm || !FMenu) return false;
  if (!IsFormActive(FForm) || !FForm->Active()) return false;
  return FMenu->IsShortCut(Key);
}

// --- painting

TPoint TsuiForm::OriginInWindow() {
  if (!FForm || !FForm->HandleAllocated() || !HandleAllocated()) return TPoint{Left(), Top()};
  RECT wr;
  GetWindowRect(FForm->Handle(), &wr);
  POINT p{0, 0};
  ::ClientToScreen(Handle(), &p);
  return TPoint{p.x - wr.left, p.y - wr.top};
}

void TsuiForm::WindowSize(int& W, int& H) {
  if (FForm && FForm->HandleAllocated()) {
    RECT wr;
    GetWindowRect(FForm->Handle(), &wr);
    W = wr.right - wr.left;
    H = wr.bottom - wr.top;
  } else if (FForm) {
    W = FForm->Width();
    H = FForm->Height();
  } else {
    W = Width();
    H = Height();
  }
}

void TsuiForm::AdjustClientRect(TRect& Rect) {
  TCustomPanel::AdjustClientRect(Rect);
  if (!FForm) return;
  int W = 0, H = 0;
  WindowSize(W, H);
  TPoint o = OriginInWindow();
  int left = BorderSizeAnswer();
  int right = FSkinRight > 0 ? std::max(FSkinRight, 4) : left;
  int bottom = FSkinBottom > 0 ? std::max(FSkinBottom, 4) : std::max(2, FBorderWidth);
  // Keeps aligned children off the bands. For a window of 400 by 300 with the panel at its corner,
  // a thickness of 4, no skin and a border of 1, the children get 3, 3, 397, 298.
  TRect inner = ::Rect(left - o.x, 3 - o.y, W - right - o.x, H - bottom - o.y);
  Rect.left = std::max(Rect.left, inner.left);
  Rect.top = std::max(Rect.top, inner.top);
  // In a very small window the borders would cross. The right and bottom edges then stop at the
  // left and top, giving an empty rectangle and not an inverted one.
  Rect.right = std::max(Rect.left, std::min(Rect.right, inner.right));
  Rect.bottom = std::max(Rect.top, std::min(Rect.bottom, inner.bottom));
}

void TsuiForm::Paint() {
  // Only the part the canvas can show is buffered: the update region when
  // painting, the strip a child copies as its background (a window as large
  // as the form would otherwise be made for a few rows of it).
  const int W = std::max(Width(), 1), H = std::max(Height(), 1);
  RECT box{0, 0, W, H};
  RECT clip{};
  // If the clip box cannot be read, the whole panel is drawn. If it misses the panel, nothing is.
  if (GetClipBox(Canvas()->Handle(), &clip) != ERROR && !IntersectRect(&box, &box, &clip)) return;
  TBitmap buf;
  buf.SetPixelFormat(pf24bit);
  buf.SetSize(box.right - box.left, box.bottom - box.top);
  TCanvas* c = buf.Canvas();
  // Drawn in the form's coordinates, the buffer's corner at the box's.
  SetViewportOrgEx(c->Handle(), -box.left, -box.top, nullptr);
  TsuiUIStyle style = EffectiveUIStyle(FFileTheme, FUIStyle);
  TBitmap tile;
  bool tiled = (style == MacOS && LoadNamedBitmap(&tile, "MACOS_FORM_BACKGROUND")) ||
               (style == Protein && LoadNamedBitmap(&tile, "PROTEIN_FORM_BACKGROUND"));
  if (tiled) {
    // Tiled over the whole panel even when only a strip is buffered, so the pattern starts at the
    // panel's corner and partial paintings join up.
    TileDraw(c, &tile, ::Rect(0, 0, W, H));
  } else {
    c->Brush()->SetColor(Color());
    c->FillRect(::Rect(0, 0, W, H));
  }
  TPoint o = OriginInWindow();
  PaintBands(c, o.x, o.y);
  if (FTitleBar) FTitleBar->ReleaseTitlePicture();
  // Put back before the copy, because Draw reads the buffer through its own origin and would
  // otherwise fetch the wrong part.
  SetViewportOrgEx(c->Handle(), 0, 0, nullptr);
  Canvas()->Draw(box.left, box.top, &buf);
}

void TsuiForm::PaintFrame() {
  if (FDestroying || !FForm || !FForm->HandleAllocated()) return;
  if (FForm->WindowState() == wsMinimized && !ComponentState().Contains(csDesigning)) return;
  // The bands lie over the frame's own window (the client area reaches the
  // window's edges): paint them there, beside the title and menu bars.
  if (HandleAllocated() && IsWindowVisible(Handle())) {
    HDC dc = GetDCEx(Handle(), nullptr, DCX_CLIPCHILDREN);
    if (dc) {
      TCanvas canvas;
      canvas.SetHandle(dc);
      TPoint o = OriginInWindow();
      PaintBands(&canvas, o.x, o.y);
      // The canvas lets go of the device context before it is released, so it does not keep a
      // handle that is no longer valid.
      canvas.SetHandle(nullptr);
      ReleaseDC(Handle(), dc);
    }
  }
  // This context covers the entire host window, including any strip outside the client area. Its
  // origin is the window's corner, so the offset is 0, 0.
  HDC wdc = GetWindowDC(FForm->Handle());
  if (wdc) {
    TCanvas canvas;
    canvas.SetHandle(wdc);
    PaintBands(&canvas, 0, 0);
    canvas.SetHandle(nullptr);
    ReleaseDC(FForm->Handle(), wdc);
  }
  // The title picture the bands were cut from is as large as the bar.
  if (FTitleBar) FTitleBar->ReleaseTitlePicture();
}

// Composes the bottom border at width W and hands it to the caller, who owns it. It reads
// FFileTheme without a test, so call it only with a theme set and FSkinBottom above 0.
std::unique_ptr<TBitmap> TsuiForm::BottomPicture(int W) {
  auto picture = std::make_unique<TBitmap>();
  picture->SetPixelFormat(pf24bit);
  picture->SetSize(W, FSkinBottom);
  TCanvas* bc = picture->Canvas();
  bc->Brush()->SetColor(static_cast<TColor>(FFileTheme->GetColor(SKIN2_FORMCOLOR)));
  bc->FillRect(::Rect(0, 0, W, FSkinBottom));
  TBitmap* b1 = FFileTheme->GetBitmap(SKIN2_FORMBOTTOMBORDER1);
  if (FFileTheme->GetBool(SKIN2_BOTTOMBORDERTHREESECT)) {
    TBitmap* b2 = FFileTheme->GetBitmap(SKIN2_FORMBOTTOMBORDER2);
    TBitmap* b3 = FFileTheme->GetBitmap(SKIN2_FORMBOTTOMBORDER3);
    int w1 = b1 ? b1->Width() : 0, w3 = b3 ? b3->Width() : 0;
    // The middle part is stretched between the two ends, which keep their own width: with W 400
    // and ends of 20 and 30 it covers 20 to 370. The ends are drawn after it.
    if (b2 && !b2->Empty()) StretchBitmap(b2, bc, ::Rect(w1, 0, W - w3, FSkinBottom));
    if (b1 && !b1->Empty()) bc->Draw(0, 0, b1);
    if (b3 && !b3->Empty()) bc->Draw(W - w3, 0, b3);
  } else if (b1 && !b1->Empty()) {
    DrawThreePart(b1, bc, ::Rect(0, 0, W, FSkinBottom), FTransColor, FBottomNeedRegion);
  }
  return picture;
}

// Paints the frame around the bars and the children. Positions are computed in window coordinates
// and shifted by the origin, which is how the same code serves the panel's buffer, the panel's
// window and the host's window.
void TsuiForm::PaintBands(TCanvas* ACanvas, int OriginX, int OriginY) {
  if (!FForm || !FTitleBar) return;
  int W = 0, H = 0;
  WindowSize(W, H);
  auto R = [&](int l, int t, int r, int b) { return ::Rect(l - OriginX, t - OriginY, r - OriginX, b - OriginY); };
  auto fill = [&](const TRect& rc, TColor color) {
    // Callers pass spans that may have shrunk to nothing, such as the columns from BW to 3 when
    // the border is 3 wide.
    if (rc.right <= rc.left || rc.bottom <= rc.top) return;
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(color);
    ACanvas->FillRect(rc);
  };
  bool titleVisible = FTitleBar->Visible();
  // Three rows of frame lie above the title bar, matching the top inset in AdjustClientRect: a bar
  // 30 high puts the menu band at row 33.
  int T = titleVisible ? FTitleBar->Height() + 3 : 0;
  int M = FMenuBar && FMenuBar->Visible() ? FMenuBar->Height() : 0;
  TBitmap* title = FTitleBar->TitlePicture();
  bool skin = FSkinLeft > 0 || FSkinRight > 0 || FSkinBottom > 0;
  int BW = FBorderWidth;

  // Continues the menu bar's colour or gradient through the frame columns on both sides of it,
  // which the bar, aligned inside them, does not reach.
  auto menuSides = [&](int l1, int r1, int l2, int r2) {
    if (M <= 0) return;
    if (FMenuBarToColor != FMenuBarColor) {
      DrawVerticalGradient(ACanvas, R(l1, T, r1, T + M), FMenuBarColor, FMenuBarToColor);
      DrawVerticalGradient(ACanvas, R(l2, T, r2, T + M), FMenuBarColor, FMenuBarToColor);
    } else {
      fill(R(l1, T, r1, T + M), FMenuBarColor);
      fill(R(l2, T, r2, T + M), FMenuBarColor);
    }
  };

  if (!skin) {
    if (titleVisible && title && !title->Empty() && FTitleBar->Sections()->Count() >= 3) {
      // The composed title picture spans the window from its left edge and
      // from its top row: its outer columns and top rows are the frame's.
      int th = std::min(T, title->Height());
      ACanvas->CopyRect(R(0, 0, W, 3), title->Canvas(), ::Rect(0, 0, W, 3));
      ACanvas->CopyRect(R(0, 0, 3, th), title->Canvas(), ::Rect(0, 0, 3, th));
      ACanvas->CopyRect(R(W - 3, 0, W, th), title->Canvas(), ::Rect(W - 3, 0, W, th));
    } else if (!titleVisible) {
      fill(R(0, 0, W, 1), FBorderColor);
      fill(R(BW, 1, W - BW, 3), Color());
    }
    fill(R(0, 0, BW, H), FBorderColor);
    fill(R(0, H - BW, W, H), FBorderColor);
    fill(R(W - BW, 0, W, H), FBorderColor);
    // The straight borders meet in square corners, so the curve is drawn separately. Arc runs
    // counterclockwise: in a box of 22 by 22, from the middle of its top edge to the middle of its
    // left edge is the top left quarter. The right corner is drawn from the right edge up to the
    // top.
    if (titleVisible && BW == 1 && RoundCorner() == 11 && !ComponentState().Contains(csDesigning)) {
      int rc = RoundCorner();
      ACanvas->Pen()->SetColor(FBorderColor);
      ACanvas->Brush()->SetStyle(bsClear);
      TRect a = R(0, 0, 2 * rc, 2 * rc);
      ACanvas->Arc(a.left, a.top, a.right, a.bottom, a.left + rc, a.top, a.left, a.top + rc);
      TRect b = R(W - 2 * rc - 1, 0, W - 1, 2 * rc);
      ACanvas->Arc(b.left, b.top, b.right, b.bottom, b.right, b.top + rc, b.right - rc, b.top);
      ACanvas->Brush()->SetStyle(bsSolid);
    }
    // Children are kept out of the outer three columns, so what a thin border leaves of them is
    // filled here. With a border of 1 these are columns 1 to 3 and W - 3 to W - 1, starting below
    // the title and menu bands, which have their own colours.
    if (BW < 4) {
      int top = std::max(T + M, titleVisible ? 0 : 1);
      fill(R(BW, H - 2, W - BW, H - BW), Color());
      fill(R(BW, top, 3, H - BW), Color());
      fill(R(W - 3, top, W - BW, H - BW), Color());
      menuSides(BW, 3, W - 3, W - BW);
    }
    return;
  }

  // A skin file: the bands come from its pictures.
  int bl = std::max(FSkinLeft, 4), br = std::max(FSkinRight, 4);
  TColor formColor = FFileTheme ? static_cast<TColor>(FFileTheme->GetColor(SKIN2_FORMCOLOR)) : Color();
  if (titleVisible && title && !title->Empty()) {
    int th = std::min(T, title->Height());
    ACanvas->CopyRect(R(0, 0, W, 3), title->Canvas(), ::Rect(0, 0, W, 3));
    ACanvas->CopyRect(R(0, 0, bl, th), title->Canvas(), ::Rect(0, 0, bl, th));
    ACanvas->CopyRect(R(W - br, 0, W, th), title->Canvas(), ::Rect(W - br, 0, W, th));
  }
  if (FFileTheme) {
    auto side = [&](int key, int x, int width, int room) {
      TBitmap* b = FFileTheme->GetBitmap(key);
      if (b && !b->Empty()) StretchBitmap(b, ACanvas, R(x, T, x + b->Width(), H - FSkinBottom));
      // A side picture narrower than 4 leaves a gap up to the reserved width: one 2 wide has
      // columns 2 to 4 filled. The fill starts below the menu band, since menuSides paints the gap
      // beside the bar.
      if (!b || b->Width() < room) {
        int w = b ? b->Width() : 0;
        fill(R(x + w, T + M, x + room, H - FSkinBottom), formColor);
      }
      (void)width;
    };
    side(SKIN2_FORMLEFTBORDER, 0, FSkinLeft, 4);
    TBitmap* rb = FFileTheme->GetBitmap(SKIN2_FORMRIGHTBORDER);
    int rw = rb ? rb->Width() : 0;
    if (rb && !rb->Empty()) StretchBitmap(rb, ACanvas, R(W - rw, T, W, H - FSkinBottom));
    if (rw < 4) fill(R(W - 4, T + M, W - rw, H - FSkinBottom), formColor);
    menuSides(FSkinLeft, std::max(FSkinLeft, 4), W - std::max(FSkinRight, 4), W - FSkinRight);

    // The bottom border composed at the host's width, for this painting
    // only: a frame keeps no picture of its own.
    if (FSkinBottom > 0) {
      std::unique_ptr<TBitmap> bottom = BottomPicture(W);
      ACanvas->Draw(-OriginX, H - FSkinBottom - OriginY, bottom.get());
    }
    if (FSkinBottom < 4) fill(R(FSkinLeft, H - 4, W - FSkinRight, H - FSkinBottom), formColor);
  }
}

// --- region

namespace {

// The rows of a picture between two rows: each maximal run of pixels whose
// colour is not the transparent one becomes a one-row rectangle.
void AddPictureRows(HRGN Region, TBitmap* Picture, int OffsetY, int Width, TColor TransColor, int FromRow,
                    int ToRow) {
  if (!Picture || Picture->Empty()) return;
  int h = Picture->Height();
  if (FromRow < 0) FromRow = 0;
  // Rows above FromRow are taken whole without looking at their pixels, as are those after ToRow.
  // For a picture 30 high with limits 0 and 5, only rows 0 to 5 are scanned, and rows 6 to 29 go
  // in as one rectangle.
  if (FromRow >= 1) {
    HRGN r = CreateRectRgn(0, OffsetY, Width, OffsetY + std::min(FromRow, h));
    CombineRgn(Region, Region, r, RGN_OR);
    DeleteObject(r);
  }
  // Limits that do not ascend, such as 0 and 0, mean scanning down to the last row. ToRow itself
  // is included in the scan.
  if (FromRow >= ToRow) ToRow = h - 1;
  ToRow = std::min(ToRow, h - 1);
  int pw = std::min(Picture->Width(), Width);
  TCanvas* c = Picture->Canvas();
  for (int y = FromRow; y <= ToRow; ++y) {
    int x = 0;
    while (x < pw) {
      while (x < pw && c->Pixels(x, y) == TransColor) ++x;
      int start = x;
      while (x < pw && c->Pixels(x, y) != TransColor) ++x;
      // A row that ends in transparent pixels leaves start at the end with no run after it, and
      // nothing is added.
      if (x > start) {
        HRGN r = CreateRectRgn(start, OffsetY + y, x, OffsetY + y + 1);
        CombineRgn(Region, Region, r, RGN_OR);
        DeleteObject(r);
      }
    }
  }
  if (ToRow + 1 < h) {
    HRGN r = CreateRectRgn(0, OffsetY + ToRow + 1, Width, OffsetY + h);
    CombineRgn(Region, Region, r, RGN_OR);
    DeleteObject(r);
  }
}

}  // namespace

// Cuts the host window to the frame's shape. It has to run again after each change of size, style,
// title bar visibility or radius, because a window region does not follow the window's size.
void TsuiForm::UpdateRegion() {
  if (FDestroying || !FForm || !FForm->HandleAllocated()) return;
  if (ComponentState().Contains(csDesigning)) return;
  int W = 0, H = 0;
  WindowSize(W, H);
  HRGN region = nullptr;
  TsuiUIStyle effective = DeepBlue;
  bool skin = UsesFileTheme(FFileTheme, FUIStyle, effective);
  if (!skin) {
    int rc = RoundCorner();
    int rcb = std::max(RoundCornerBottom(), 0);
    int half = H / 2;
    // The window is built from two halves so that top and bottom can have different radii, each
    // half squared where they meet. For a height of 300 the upper half is rounded over rows 0 to
    // 151 and squared from 75 down. The extra 1 makes up for the last row and column that a
    // rounded region leaves out.
    region = CreateRoundRectRgn(0, 0, W + 1, half + 1, rc, rc);
    HRGN square = CreateRectRgn(0, (half + 1) / 2, W + 1, half + 1);
    CombineRgn(region, region, square, RGN_OR);
    DeleteObject(square);
    HRGN lower = CreateRoundRectRgn(0, half, W + 1, H + 1, rcb, rcb);
    HRGN lowerSquare = CreateRectRgn(0, half, W + 1, half + (H - half + 1) / 2);
    CombineRgn(lower, lower, lowerSquare, RGN_OR);
    CombineRgn(region, region, lower, RGN_OR);
    DeleteObject(lowerSquare);
    DeleteObject(lower);
  } else if ((FTitleNeedRegion || FBottomNeedRegion) &&
             !(FForm->FormStyle() == fsMDIChild && FForm->WindowState() != wsNormal)) {
    region = CreateRectRgn(0, 0, 0, 0);
    TBitmap* title = FTitleBar ? FTitleBar->TitlePicture() : nullptr;
    // When the title needs no cutting, this stays 0 and the middle rectangle covers the title's
    // rows as well.
    int titleH = FTitleNeedRegion && title ? title->Height() : 0;
    std::unique_ptr<TBitmap> bottom = FBottomNeedRegion && FFileTheme && FSkinBottom > 0 ? BottomPicture(W) : nullptr;
    int bottomH = bottom ? bottom->Height() : 0;
    if (FTitleNeedRegion) AddPictureRows(region, title, 0, W, FTransColor, FTitleRegionMin, FTitleRegionMax);
    if (FTitleBar) FTitleBar->ReleaseTitlePicture();
    HRGN middle = CreateRectRgn(0, titleH, W, H - bottomH);
    CombineRgn(region, region, middle, RGN_OR);
    DeleteObject(middle);
    if (bottom) AddPictureRows(region, bottom.get(), H - bottomH, W, FTransColor, FBottomRegionMin, FBottomRegionMax);
  } else {
    region = CreateRectRgn(0, 0, W, H);
  }
  // From here the window system owns the region, so unlike the helper regions above it must not be
  // deleted.
  SetWindowRgn(FForm->Handle(), region, TRUE);
}

// --- lifecycle

void TsuiForm::Loaded() {
  TCustomPanel::Loaded();
  if (FForm && FForm->FormStyle() == fsMDIChild) UpdateRegion();
  if (auto* m = dynamic_cast<TsuiMainMenu*>(FMenu)) {
    // The menu may have been assigned before its items were loaded, so they are hooked and turned
    // into buttons again now.
    m->HookMenuItems();
    RebuildMenuBar();
  }
  PlaceTitleBarOnTop();
}

void TsuiForm::Resize() {
  TCustomPanel::Resize();
  PlaceTitleBarOnTop();
  UpdateRegion();
}

void TsuiForm::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FFileTheme) {
    // Cleared before the restyling, so SetUIStyle falls back to DeepBlue and does not read from a
    // theme that is being destroyed. The controls on the form are told as well, whether or not
    // UIStyleAutoUpdateSub is set.
    FFileTheme = nullptr;
    BroadcastUIStyle(this, DeepBlue, nullptr);
    SetUIStyle(DeepBlue);
  }
  if (AComponent == FFormPanel) FFormPanel = nullptr;
  if (AComponent == FMenu) {
    // The pointer is simply dropped, without SetMenu, which would call into the menu being
    // destroyed. The bar is deleted because its buttons still point at that menu's items.
    FMenu = nullptr;
    delete FMenuBar;
    FMenuBar = nullptr;
  }
}

// Paint fills the whole area to be updated from its buffer, so erasing first would only flicker.
void TsuiForm::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

// The frame's painting as a control on it sees it: its background and
// bands, and the graphic controls on it, with nothing left out.
void TsuiForm::SUIMPaintCopy(TMessage& Message) { Message.Result = PaintContainerCopy(this, Message.WParam); }
