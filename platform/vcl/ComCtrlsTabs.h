// Wrappers of the tab control: TTabControl (a row of tabs over one area
// whose contents the program changes) and TPageControl with its TTabSheet
// pages (each tab shows its own page of controls).
#pragma once

#include <memory>
#include <vector>

#include "rtl/Strings.h"
#include "vcl/Controls.h"

QUILLA_ENUM(TTabPosition, tpTop, tpBottom, tpLeft, tpRight)
QUILLA_ENUM(TTabStyle, tsTabs, tsButtons, tsFlatButtons)

using TTabChangingEvent = TClosure<void(TObject* Sender, bool& AllowChange)>;

class TCustomTabControl : public TWinControl {
  QUILLA_CLASS(TCustomTabControl, TWinControl)
 public:
  explicit TCustomTabControl(TComponent* AOwner);
  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  ~TCustomTabControl() override;

  // The index of the selected tab, or -1.
  int TabIndex() const;
  void SetTabIndex(int Value);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  TTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TTabPosition Value);
  TTabStyle Style() const { return FStyle; }
  void SetStyle(TTabStyle Value);
  int TabHeight() const { return FTabHeight; }
  void SetTabHeight(int Value);
  int TabWidth() const { return FTabWidth; }
  void SetTabWidth(int Value);
  bool RaggedRight() const { return FRaggedRight; }
  void SetRaggedRight(bool Value);

  // The area inside the frame and beside the tabs, in client coordinates.
  TRect DisplayRect();
  // The tab at a client point, or -1.
  int IndexOfTabAt(int X, int Y);
  TRect TabRect(int Index);

  // OnChanging may refuse a change the user asks for (a click, an arrow,
  // Ctrl+Tab); OnChange follows a change the user made.
  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void AdjustClientRect(TRect& Rect) override;
  virtual bool CanChange();
  virtual void Change();
  // The tab captions; the window shows them.
  TStrings* TabList() const { return FTabs.get(); }
  void SetTabList(TStrings* Value);
  // Sends the captions to the window again.
  virtual void TabsChanged();

 private:
  void TabListChanged(TObject* Sender);
  void CNNotify(TWMNotify& Message);

  std::unique_ptr<TStringList> FTabs;
  int FTabIndex = -1;
  bool FMultiLine = false;
  TTabPosition FTabPosition = tpTop;
  TTabStyle FStyle = tsTabs;
  int FTabHeight = 0;
  int FTabWidth = 0;
  bool FRaggedRight = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CN_NOTIFY, TWMNotify, CNNotify)
  END_MESSAGE_MAP(TWinControl)
};

class TTabControl : public TCustomTabControl {
  QUILLA_CLASS(TTabControl, TCustomTabControl)
 public:
  explicit TTabControl(TComponent* AOwner);
  TStrings* Tabs() const { return TabList(); }
  void SetTabs(TStrings* Value) { SetTabList(Value); }
};

class TTabSheet;

class TPageControl : public TCustomTabControl {
  QUILLA_CLASS(TPageControl, TCustomTabControl)
 public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;

  TTabSheet* ActivePage() const { return FActivePage; }
  void SetActivePage(TTabSheet* Page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int Value);
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TTabSheet* Pages(int Index) const;
  // The page after (or before) CurPage, going round; with CheckTabVisible
  // only pages that show a tab. nullptr when there is none.
  TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible);
  // What Ctrl+Tab and Ctrl+Shift+Tab do: asks OnChanging, shows the next
  // page, then OnChange.
  void SelectNextPage(bool GoForward, bool CheckTabVisible = true);

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void Loaded() override;

 protected:
  void Change() override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  void UpdateTabs();
  void ChangeActivePage(TTabSheet* Page);
  void CMDialogKey(TWMKey& Message);

  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_DIALOGKEY, TWMKey, CMDialogKey)
  END_MESSAGE_MAP(TCustomTabControl)
};

class TTabSheet : public TWinControl {
  QUILLA_CLASS(TTabSheet, TWinControl)
 public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;

  TPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TPageControl* Value);
  // The place among the page control's pages.
  int PageIndex() const;
  void SetPageIndex(int Value);
  // The place among the tabs shown, or -1 when the tab is hidden.
  int TabIndex() const;
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value) { FImageIndex = Value; }

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

  void ReadState(TReader* Reader) override;

 protected:
  virtual void DoShow();
  virtual void DoHide();

 private:
  friend class TPageControl;
  void CMTextChanged(TMessage& Message);

  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
  int FImageIndex = -1;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  END_MESSAGE_MAP(TWinControl)
};
