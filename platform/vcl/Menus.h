// Menus: TMenuItem trees shown as a form's menu bar (TMainMenu) or at a point
// (TPopupMenu), built on the window system's menus. Items follow their action
// through TMenuActionLink; items with images, owner-draw events or a menu with
// OwnerDraw are owner-drawn: the window system asks for their size and
// drawing (WM_MEASUREITEM/WM_DRAWITEM) and the item draws on a canvas, by
// default with the classic look.
#pragma once

#include <vector>

#include "classes/Component.h"
#include "vcl/ActnList.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Messages.h"
#include "win/WinUser.h"

class TMenu;
class TMenuItem;
class TPopupMenu;

QUILLA_ENUM(TMenuBreak, mbNone, mbBreak, mbBarBreak)
QUILLA_ENUM(TMenuAutoFlag, maAutomatic, maManual, maParent)
using TMenuItemAutoFlag = TMenuAutoFlag;
QUILLA_ENUM(TFindItemKind, fkCommand, fkHandle, fkShortCut)
QUILLA_ENUM(TPopupAlignment, paLeft, paRight, paCenter)
QUILLA_ENUM(TTrackButton, tbRightButton, tbLeftButton)
QUILLA_ENUM(TMenuAnimations, maLeftToRight, maRightToLeft, maTopToBottom, maBottomToTop, maNone)
// The state of an owner-drawn item (menus, list boxes, combo boxes).
QUILLA_ENUM(TOwnerDrawStateItem, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight,
            odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)
using TOwnerDrawState = Set<TOwnerDrawStateItem>;

using TMenuChangeEvent = TClosure<void(TObject* Sender, TMenuItem* Source, bool Rebuild)>;
using TMenuDrawItemEvent = TClosure<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool Selected)>;
using TAdvancedMenuDrawItemEvent =
    TClosure<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State)>;
using TMenuMeasureItemEvent = TClosure<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;

QUILLA_EXCEPTION(EMenuError, Exception)

// The link of a menu item to its action: caption, checked, enabled, help,
// hint, image, short-cut, visible, group and auto-check follow the action.
class TMenuActionLink : public TActionLink {
  QUILLA_CLASS(TMenuActionLink, TActionLink)
 public:
  explicit TMenuActionLink(TObject* AClient);

  bool IsCaptionLinked() override;
  bool IsCheckedLinked() override;
  bool IsEnabledLinked() override;
  bool IsGroupIndexLinked() override;
  bool IsHelpContextLinked() override;
  bool IsHintLinked() override;
  bool IsImageIndexLinked() override;
  bool IsShortCutLinked() override;
  bool IsVisibleLinked() override;
  bool IsOnExecuteLinked() override;
  virtual bool IsAutoCheckLinked();
  void SetAutoCheck(bool Value) override;
  void SetCaption(const String& Value) override;
  void SetChecked(bool Value) override;
  void SetEnabled(bool Value) override;
  void SetGroupIndex(int Value) override;
  void SetHelpContext(int Value) override;
  void SetHint(const String& Value) override;
  void SetImageIndex(int Value) override;
  void SetShortCut(TShortCut Value) override;
  void SetVisible(bool Value) override;
  void SetOnExecute(const TNotifyEvent& Value) override;

 protected:
  void AssignClient(TObject* AClient) override;
  TMenuItem* FClient = nullptr;
};

class TMenuItem : public TComponent {
  QUILLA_CLASS(TMenuItem, TComponent)
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  // The sub-items.
  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises EMenuError "Menu index out of range" for a bad index.
  TMenuItem* Items(int Index) const;
  TMenuItem* operator[](int Index) const { return Items(Index); }
  // Adds an item last; raises EMenuError "Menu inserted twice" when it has a parent.
  void Add(TMenuItem* Item);
  void Add(const std::vector<TMenuItem*>& AItems);
  void Insert(int Index, TMenuItem* Item);
  // Removes and frees the item at Index.
  void Delete(int Index);
  // Removes an item without freeing it; raises EMenuError "Sub-menu is not in menu".
  void Remove(TMenuItem* Item);
  // Frees every sub-item.
  void Clear();
  int IndexOf(const TMenuItem* Item) const;
  // The sub-item whose caption (without '&') is ACaption, case ignored; or nullptr.
  TMenuItem* Find(const String& ACaption) const;
  TMenuItem* Parent() const { return FParent; }
  int MenuIndex() const;
  void SetMenuIndex(int Value);
  // The TMenu whose tree holds this item, or nullptr.
  TMenu* GetParentMenu() const;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, int Order) override;
  void ReadState(TReader* Reader) override;

  // Runs the item: AutoCheck toggles Checked, then the action or OnClick.
  virtual void Click();
  // Updates the item's action (called before the item's menu shows).
  virtual void InitiateAction();
  // A separator: the caption "-".
  bool IsLine() const { return FCaption == "-"; }
  // The window system's menu of this item's sub-items (built on first use).
  HMENU Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  // The command id the window system reports in WM_COMMAND.
  int Command() const { return FCommand; }
  // The item's place in its menu's handle (hidden items count for nothing).
  int VisibleIndex() const;

  // Properties.
  TBasicAction* Action() const;
  void SetAction(TBasicAction* Value);
  TMenuActionLink* ActionLink() const { return FActionLink; }
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value);
  TMenuItemAutoFlag AutoHotkeys() const { return FAutoHotkeys; }
  void SetAutoHotkeys(TMenuItemAutoFlag Value) { FAutoHotkeys = Value; }
  TMenuItemAutoFlag AutoLineReduction() const { return FAutoLineReduction; }
  void SetAutoLineReduction(TMenuItemAutoFlag Value) { FAutoLineReduction = Value; }
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* Value);
  TMenuBreak Break() const { return FBreak; }
  void SetBreak(TMenuBreak Value);
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  // Images for the sub-items (else the menu's Images).
  TCustomImageList* SubMenuImages() const { return FSubMenuImages; }
  void SetSubMenuImages(TCustomImageList* Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool IsOwnerDraw() const;

  TNotifyEvent OnClick;
  TMenuDrawItemEvent OnDrawItem;
  TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
  TMenuMeasureItemEvent OnMeasureItem;
  const TNotifyEvent& GetOnClick() const { return OnClick; }
  void SetOnClick(const TNotifyEvent& Value);
  void SetOnDrawItem(const TMenuDrawItemEvent& Value);
  void SetOnAdvancedDrawItem(const TAdvancedMenuDrawItemEvent& Value);
  void SetOnMeasureItem(const TMenuMeasureItemEvent& Value);

  // Owner draw: the item's size and its drawing. The defaults give and draw
  // the classic look; the events replace them.
  virtual void MeasureItem(TCanvas* ACanvas, int& Width, int& Height);
  virtual void DrawItem(TCanvas* ACanvas, const TRect& ARect, bool Selected);
  virtual void AdvancedDrawItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool TopLevel);
  // The images the item draws from: its parent's SubMenuImages, else the menu's.
  TCustomImageList* GetImageList() const;

  // The item's short-cut text shown right of the caption.
  String ShortCutText() const;

 protected:
  friend class TMenu;
  friend class TMainMenu;
  friend class TMenuActionLink;
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);
  void DoActionChange(TObject* Sender);
  // Something about the item changed: the menu rebuilds (Rebuild) or updates.
  virtual void MenuChanged(bool Rebuild);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 private:
  void AppendTo(HMENU Menu, bool ARightToLeft);
  void PopulateMenu();
  void RebuildHandle();
  void SubItemChanged(TMenuItem* Source, bool Rebuild);
  void TurnSiblingsOff();
  void SetParentMenu(TMenu* Value);
  void BitmapChanged(TObject* Sender);
  bool IsCaptionStored() const;
  bool IsCheckedStored() const;
  bool IsEnabledStored() const;
  bool IsHintStored() const;
  bool IsImageIndexStored() const;
  bool IsShortCutStored() const;
  bool IsVisibleStored() const;
  bool IsGroupIndexStored() const;
  bool IsHelpContextStored() const;
  bool IsOnClickStored() const;
  bool IsAutoCheckStored() const;
  bool IsBitmapStored() const;
  void DoDrawText(TCanvas* ACanvas, const String& ACaption, TRect& Rect, bool Selected, int Flags);

  String FCaption;
  HMENU FHandle = nullptr;
  bool FChecked = false;
  bool FEnabled = true;
  bool FDefault = false;
  bool FAutoCheck = false;
  bool FRadioItem = false;
  bool FVisible = true;
  int FGroupIndex = 0;
  int FImageIndex = -1;
  TMenuActionLink* FActionLink = nullptr;
  TMenuBreak FBreak = mbNone;
  TBitmap* FBitmap = nullptr;
  int FCommand = 0;
  int FHelpContext = 0;
  String FHint;
  std::vector<TMenuItem*> FItems;
  TShortCut FShortCut = 0;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;
  TCustomImageList* FSubMenuImages = nullptr;
  TChangeLink* FImageChangeLink = nullptr;
  TMenuItemAutoFlag FAutoHotkeys = maParent;
  TMenuItemAutoFlag FAutoLineReduction = maParent;
  bool FMerged = false;
};

class TMenu : public TComponent {
  QUILLA_CLASS(TMenu, TComponent)
 public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;

  // The root item; its sub-items are the menu's items.
  TMenuItem* Items() const { return FItems; }
  // The window system's menu of the items.
  virtual HMENU Handle();
  // The window that receives the menu's messages (a main menu's form).
  HWND WindowHandle() const { return FWindowHandle; }
  void SetWindowHandle(HWND Value);

  // Runs the item with that command id; true when one was found.
  bool DispatchCommand(WORD ACommand);
  // Updates the actions of the items of the submenu about to open; true when
  // the submenu is one of this menu's.
  bool DispatchPopup(HMENU AMenuHandle);
  // fkCommand: a command id; fkHandle: a submenu's HMENU; fkShortCut: a short-cut.
  TMenuItem* FindItem(UINT_PTR Value, TFindItemKind Kind);
  // Runs the enabled item whose short-cut the key message stands for (its
  // submenus' actions updated first); true when one ran. A key no keyboard
  // produces and a disabled or hidden item are never taken.
  bool IsShortCut(TWMKey& Message);
  bool IsShortCut(TShortCut ShortCut);
  // The menu's answer to the messages the window system sends about it
  // (WM_COMMAND from a menu, WM_INITMENUPOPUP, WM_MENUSELECT, WM_MENUCHAR,
  // WM_MEASUREITEM and WM_DRAWITEM with ODT_MENU). False when the message
  // is not about this menu; the form's window procedure calls it first.
  bool ProcessMenuMessage(TMessage& Message);

  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool OwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool Value);
  TMenuAutoFlag AutoHotkeys() const { return FAutoHotkeys; }
  void SetAutoHotkeys(TMenuAutoFlag Value) { FAutoHotkeys = Value; }
  TMenuAutoFlag AutoLineReduction() const { return FAutoLineReduction; }
  void SetAutoLineReduction(TMenuAutoFlag Value) { FAutoLineReduction = Value; }
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value) { FBiDiMode = Value; }
  bool ParentBiDiMode = true;
  bool IsRightToLeft() const { return FBiDiMode != bdLeftToRight; }
  // Items added, removed or changed (Source nullptr: the whole menu).
  TMenuChangeEvent OnChange;

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;

 protected:
  friend class TMenuItem;
  virtual void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  // The items' handles are rebuilt on the next use.
  void RebuildHandle();
  void ImageListChange(TObject* Sender);
  // A main menu's handle is a menu bar; a popup's a popup menu.
  virtual bool IsMenuBar() const { return false; }

  TMenuItem* FItems = nullptr;
  HWND FWindowHandle = nullptr;
  TCustomImageList* FImages = nullptr;
  TChangeLink* FImageChangeLink = nullptr;
  bool FOwnerDraw = false;
  TMenuAutoFlag FAutoHotkeys = maAutomatic;
  TMenuAutoFlag FAutoLineReduction = maAutomatic;
  TBiDiMode FBiDiMode = bdLeftToRight;
};

class TMainMenu : public TMenu {
  QUILLA_CLASS(TMainMenu, TMenu)
 public:
  explicit TMainMenu(TComponent* AOwner);
  HMENU Handle() override;
  bool AutoMerge = false;

 protected:
  void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) override;
  bool IsMenuBar() const override { return true; }
};

class TPopupMenu : public TMenu {
  QUILLA_CLASS(TPopupMenu, TMenu)
 public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;

  // Shows the menu at (X, Y) in screen coordinates and returns once an item
  // was chosen (and clicked) or the menu closed.
  virtual void Popup(int X, int Y);
  // The control the menu was opened for (set by the control's context menu).
  TComponent* PopupComponent = nullptr;
  TPoint PopupPoint() const { return FPopupPoint; }
  TPopupAlignment Alignment = paLeft;
  bool AutoPopup = true;
  TTrackButton TrackButton = tbRightButton;
  TMenuAnimations MenuAnimation = maNone;
  int HelpContext = 0;
  TNotifyEvent OnPopup;
  // The popup menus being shown receive their messages through one window.
  static HWND PopupListWindow();

 protected:
  virtual void DoPopup(TObject* Sender);

 private:
  TPoint FPopupPoint{-1, -1};
};

// Helpers that build menus in code.
TMenuItem* NewMenuItem(TComponent* AOwner, const String& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled,
                       const TNotifyEvent& AOnClick, int hCtx, const String& AName);
TMenuItem* NewLine();
TMenuItem* NewSubMenu(const String& ACaption, int hCtx, const String& AName, const std::vector<TMenuItem*>& AItems,
                      bool AEnabled = true);
TMainMenu* NewMenu(TComponent* Owner, const String& AName, const std::vector<TMenuItem*>& Items);
TPopupMenu* NewPopupMenu(TComponent* Owner, const String& AName, TPopupAlignment Alignment, bool AutoPopup,
                         const std::vector<TMenuItem*>& Items);

// The caption without its '&' mnemonics ("&&" stands for one '&').
String StripHotkey(const String& Text);
// The mnemonic character of a caption (upper case), or 0.
char GetHotkey(const String& Text);
// True when Key is the mnemonic of Text (case ignored).
bool IsAccel(WORD Key, const String& Text);
