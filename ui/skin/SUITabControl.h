// The skinned tab strip (TsuiTabControlTopPanel) and its owner TsuiTab, a
// panel that carries the strip along one edge and frames the body beside it.
// The strip draws its tabs from the style pictures, scrolls them with two
// small buttons when they do not fit and reports a tab choice to its owner.
#pragma once

#include <array>
#include <memory>

#include "SUIThemes.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"

class TsuiFileTheme;
class TsuiTab;

QUILLA_ENUM(TsuiTabPosition, suiTop, suiBottom)

using TTabActiveNotify = TClosure<void(TObject* Sender, int TabIndex)>;
using TTabChangingEvent = TClosure<void(TObject* Sender, bool& AllowChange)>;

// The strip has room for this many tabs.
constexpr int SUI_TAB_MAX = 64;

class TsuiTabControlTopPanel : public TCustomPanel {
  QUILLA_CLASS(TsuiTabControlTopPanel, TCustomPanel)
 public:
  // The owner is the TsuiTab that carries the strip.
  explicit TsuiTabControlTopPanel(TComponent* AOwner);
  ~TsuiTabControlTopPanel() override;

  TStrings* Tabs() const { return FTabs.get(); }
  void SetTabs(TStrings* Value) { FTabs->Assign(Value); }
  int TabIndex() const { return FTabIndex; }
  void SetTabIndex(int Value);
  int LeftMargin() const { return FLeftMargin; }
  void SetLeftMargin(int Value);
  TsuiTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TsuiTabPosition Value);
  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);

  bool TabVisible(int Index) const;
  void SetTabVisible(int Index, bool Value);
  // The width a tab took at the last paint (-1 before it was drawn).
  int TabWidth(int Index) const;
  int FirstShownTab() const { return FFirstShownTab; }
  bool ScrollButtonsNeeded() const { return FScrollNeeded; }
  int ScrollButtonWidth() const { return FScrollButtonWidth; }
  int ScrollButtonHeight() const { return FScrollButtonHeight; }
  TsuiTab* Tab() const { return FOwner; }

  // Draws the tabs onto ACanvas; answers the last tab drawn whole.
  int DrawTabs(TCanvas* ACanvas);
  void DrawScrollButtons(TCanvas* ACanvas);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void DblClick() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void TabsChanged(TObject* Sender);
  // The scroll button under a client point: -1 left, 1 right, 0 none.
  int ScrollButtonAt(int X, int Y);
  int ScrollButtonTop() const;
  // What the owner's parent shows under the strip.
  void PaintBackground(TCanvas* ACanvas);

  TsuiTab* FOwner = nullptr;
  std::unique_ptr<TStringList> FTabs;
  TsuiUIStyle FUIStyle = DeepBlue;
  TsuiFileTheme* FFileTheme = nullptr;
  int FTabIndex = 0;
  int FLeftMargin = 10;
  std::array<int, SUI_TAB_MAX> FTabWidths{};
  int FActiveTabHeight = 0;
  bool FMouseChoice = false;
  int FFirstShownTab = 0;
  bool FScrollNeeded = false;
  int FHoverScrollButton = 0;
  int FScrollButtonWidth = 0;
  int FScrollButtonHeight = 0;
  bool FBringIntoView = false;
  // Shared with the other controls of a skin file (the file theme keeps
  // one of each); only drawn.
  std::shared_ptr<TBitmap> FActiveTab;
  std::shared_ptr<TBitmap> FInactiveTab;
  std::shared_ptr<TBitmap> FTabLine;
  std::shared_ptr<TBitmap> FScrollButtons;
  TsuiTabPosition FTabPosition = suiTop;
  TColor FActiveFontColor = clBlack;
  TColor FInactiveFontColor = clBlack;
  std::array<bool, SUI_TAB_MAX> FTabVisible{};

  void WMEraseBkgnd(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMFocusChange(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
    VCL_MESSAGE_HANDLER(WM_SETFOCUS, TMessage, WMFocusChange)
    VCL_MESSAGE_HANDLER(WM_KILLFOCUS, TMessage, WMFocusChange)
  END_MESSAGE_MAP(TCustomPanel)
};

// The common base of the skinned tab and page controls.
class TsuiTab : public TCustomPanel {
  QUILLA_CLASS(TsuiTab, TCustomPanel)
 public:
  explicit TsuiTab(TComponent* AOwner);
  ~TsuiTab() override;

  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  int LeftMargin() const;
  void SetLeftMargin(int Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  TsuiTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TsuiTabPosition Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool PageDrawFocused() const { return FPageDrawFocused; }
  void SetPageDrawFocused(bool Value);
  TsuiTabControlTopPanel* TopPanel() const { return FTopPanel; }

  TTabActiveNotify OnTabActive;
  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

  // Called by the strip when its tab index changed.
  virtual void TabActivated(int TabIndex);
  virtual int GetTabImageIndex(int TabIndex) = 0;

 protected:
  // Each concrete tab control makes its own strip in its constructor and
  // hands it to SetupTopPanel.
  virtual TsuiTabControlTopPanel* CreateTopPanel() = 0;
  void SetupTopPanel();
  virtual void SelectTab(int TabIndex);
  virtual void BorderColorChanged() {}
  virtual void ApplyUIStyle(TsuiUIStyle Style, TsuiFileTheme* FileTheme);
  // Places the strip along its edge.
  void PlaceTopPanel();

  void Paint() override;
  void Resize() override;
  void AdjustClientRect(TRect& Rect) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TsuiTabControlTopPanel* FTopPanel = nullptr;
  TsuiUIStyle FUIStyle = DeepBlue;
  TsuiFileTheme* FFileTheme = nullptr;
  TColor FBorderColor = clBlack;
  TsuiTabPosition FTabPosition = suiTop;
  TCustomImageList* FImages = nullptr;
  bool FPageDrawFocused = true;

 private:
  void StripClick(TObject* Sender);
  void StripDblClick(TObject* Sender);
  void WMEraseBkgnd(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMCursorChanged(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
    VCL_MESSAGE_HANDLER(CM_CURSORCHANGED, TMessage, CMCursorChanged)
  END_MESSAGE_MAP(TCustomPanel)
};
