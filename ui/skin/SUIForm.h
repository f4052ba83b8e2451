// TsuiForm: the skinned frame a form carries once. It takes over its host
// form: removes the window caption, fills the host's client area, carries a
// title bar at its top, an optional menu bar below it and the form's controls
// below those, paints the border bands itself, cuts the window with a region
// of rounded corners, opens the title bar's system menu on Alt+Space and
// passes its style on to the controls placed on it.
//
// TsuiMenuBar: the bar of buttons, one per top-level item of the frame's
// main menu, that opens the item's skinned submenu.
#pragma once

#include <memory>
#include <vector>

#include "SUIMainMenu.h"
#include "SUIPublic.h"
#include "SUIThemes.h"
#include "SUITitleBar.h"
#include "vcl/AppEvnts.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

class TsuiForm;
class TsuiFileTheme;

// The frame's menu bar: flat buttons showing captions, one per top-level item.
class TsuiMenuBar : public TCustomControl {
  QUILLA_CLASS(TsuiMenuBar, TCustomControl)
 public:
  explicit TsuiMenuBar(TComponent* AOwner);
  ~TsuiMenuBar() override;

  struct TButton {
    TMenuItem* Item = nullptr;
    String Caption;
    bool Enabled = true;
    TRect Rect{};
    // 888 while the button is hot or selected, else 0.
    int Tag = 0;
  };

  TsuiForm* Form() const { return FForm; }
  void SetForm(TsuiForm* Value) { FForm = Value; }
  int ButtonCount() const { return static_cast<int>(FButtons.size()); }
  const TButton& Buttons(int Index) const { return FButtons[Index]; }
  // One button per item, sized to its caption, in menu order.
  void SetItems(const std::vector<TMenuItem*>& Items);
  // Each button takes its item's caption and enabled state again.
  void RefreshItems();
  // Sets the height of the bar and of each of its buttons.
  void SetButtonHeight(int Value);
  // The button at a client point, -1 for none.
  int ButtonAt(int X, int Y) const;
  // Opens the submenu of the button's item (or runs an item without one).
  void ClickButton(int Index);
  // The button that shows as hot (-1 for none).
  int HotButton() const { return FHot; }

 protected:
  void Paint() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

 private:
  void Layout();
  void CMMouseLeave(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void CMDialogChar(TWMKey& Message);

  TsuiForm* FForm = nullptr;
  std::vector<TButton> FButtons;
  int FHot = -1;
  int FSelected = -1;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
  END_MESSAGE_MAP(TCustomControl)
};

class TsuiForm : public TCustomPanel {
  QUILLA_CLASS(TsuiForm, TCustomPanel)
 public:
  // Raises Exception "Sorry, You can create only one TsuiForm component in
  // one form!" when the owner form already holds a TsuiForm.
  explicit TsuiForm(TComponent* AOwner);
  ~TsuiForm() override;

  // --- published properties
  bool TitleBarCustom() const;
  void SetTitleBarCustom(bool Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  bool UIStyleAutoUpdateSub() const { return FUIStyleAutoUpdateSub; }
  void SetUIStyleAutoUpdateSub(bool Value) { FUIStyleAutoUpdateSub = Value; }
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  int GetBorderWidth() const { return FBorderWidth; }
  void PutBorderWidth(int Value);
  bool TitleBarVisible() const;
  void SetTitleBarVisible(bool Value);
  TColor GetColor() const { return Color(); }
  void PutColor(TColor Value);
  // The title bar's caption; setting it sets the host form's caption too.
  String GetCaption() const;
  void SetCaption(const String& Value);
  TCustomPanel* FormPanel() const { return FFormPanel; }
  // The frame itself is refused with an error box.
  void SetFormPanel(TCustomPanel* Value);
  TsuiTitleBarButtons* GetTitleBarButtons() const;
  void SetTitleBarButtons(TsuiTitleBarButtons* Value);
  TsuiTitleBarSections* GetTitleBarSections() const;
  void SetTitleBarSections(TsuiTitleBarSections* Value);
  bool TitleBarDrawAppIcon() const;
  void SetTitleBarDrawAppIcon(bool Value);
  TFont* GetTitleFont() const;
  void PutTitleFont(TFont* Value);
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);
  TColor MenuBarColor() const { return FMenuBarColor; }
  void SetMenuBarColor(TColor Value);
  TColor MenuBarToColor() const { return FMenuBarToColor; }
  void SetMenuBarToColor(TColor Value);
  int MenuBarHeight() const;
  void SetMenuBarHeight(int Value);
  int RoundCorner() const;
  void SetRoundCorner(int Value);
  int RoundCornerBottom() const;
  void SetRoundCornerBottom(int Value);
  String Version() const { return "6.21"; }
  void SetVersion(const String&) {}
  TColor InactiveCaptionColor() const;
  void SetInactiveCaptionColor(TColor Value);
  TsuiTitleBarButtonClickEvent GetOnTitleBarCustomBtnsClick() const;
  void SetOnTitleBarCustomBtnsClick(const TsuiTitleBarButtonClickEvent& Value);
  TsuiTitleBarButtonClickEvent GetOnTitleBarHelpBtnClick() const;
  void SetOnTitleBarHelpBtnClick(const TsuiTitleBarButtonClickEvent& Value);

  // --- parts and operations
  TCustomForm* HostForm() const { return FForm; }
  TsuiTitleBar* TitleBar() const { return FTitleBar; }
  TsuiMenuBar* MenuBar() const { return FMenuBar; }
  // Clears the caption bits of the host window when they are set.
  void StripCaption();
  // The window region: rounded corners for the built-in styles, the pictures'
  // opaque pixels for a skin file.
  void UpdateRegion();
  // Paints the bands around the client area onto the host window.
  void PaintFrame();
  // The frame's answer to the border-size query.
  int BorderSizeAnswer() const;
  // Runs the key as a short-cut of the frame's menu when the host is the
  // active form; true when it ran.
  bool CheckMenuShortCut(TWMKey& Key);

  // --- menu bar steps
  void CreateMenuBar();
  void RebuildMenuBar();
  void RefreshMenuBar();
  void UpdateMenuBarFont();
  void RepaintMenuBar();
  void DrawMenuBar(TCanvas* ACanvas, const TRect& R);
  void DrawMenuBarItem(TCanvas* ACanvas, TsuiMenuBar::TButton& Button, bool Hot);
  // The style and the file theme the menu bar draws with.
  TsuiUIStyle MenuStyle() const;
  TsuiFileTheme* MenuFileTheme() const;
  // A TsuiMainMenu being freed lets go of the frame.
  void MenuDestroying(TsuiMainMenu* Menu);

  void Loaded() override;

 protected:
  void Paint() override;
  void Resize() override;
  void AdjustClientRect(TRect& Rect) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void NewWindowProc(TMessage& Message);
  void AppMessageHook(MSG& Msg, bool& Handled);
  void PaintBands(TCanvas* ACanvas, int OriginX, int OriginY);
  // The frame's top-left corner in the host window's coordinates.
  TPoint OriginInWindow();
  void WindowSize(int& W, int& H);
  void RestoreHost();
  void PlaceTitleBarOnTop();
  void WMEraseBkgnd(TMessage& Message);
  void SUIMPaintCopy(TMessage& Message);

  TCustomForm* FForm = nullptr;
  TsuiTitleBar* FTitleBar = nullptr;
  TsuiMenuBar* FMenuBar = nullptr;
  TMainMenu* FMenu = nullptr;
  TCustomPanel* FFormPanel = nullptr;
  TsuiFileTheme* FFileTheme = nullptr;
  TsuiUIStyle FUIStyle = DeepBlue;
  bool FUIStyleAutoUpdateSub = false;
  TColor FBorderColor = clBlack;
  int FBorderWidth = 1;
  TColor FMenuBarColor = clBtnFace;
  TColor FMenuBarToColor = clBtnFace;
  int FMenuBarHeight = 22;

  // Frame thicknesses of the host window, measured at creation.
  int FSideThickness = 4;
  int FVertThickness = 4;
  // Skin border sizes and region data (0 and #FF00FF for built-in styles).
  int FSkinLeft = 0;
  int FSkinRight = 0;
  int FSkinBottom = 0;
  TColor FTransColor = 0xFF00FF;
  bool FTitleNeedRegion = false;
  bool FBottomNeedRegion = false;
  int FTitleRegionMin = -1;
  int FTitleRegionMax = -1;
  int FBottomRegionMin = -1;
  int FBottomRegionMax = -1;
  // The bottom border at width W, made when painted or when the window's
  // region is worked out.
  std::unique_ptr<TBitmap> BottomPicture(int W);

  TWndMethod FOldWndProc;
  bool FHooked = false;
  std::unique_ptr<TApplicationEvents> FAppEvents;
  TFormBorderStyle FDesignBorderStyle = bsSizeable;
  TRect FCreateBounds{};
  bool FCreateMaximized = false;
  bool FRememberedTitleBarVisible = true;
  bool FInternalVisibility = false;
  bool FDestroying = false;
  bool FPlacingMaximized = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(SUIM_PAINTCOPY, TMessage, SUIMPaintCopy)
  END_MESSAGE_MAP(TCustomPanel)
};
