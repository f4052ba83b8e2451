// The skinned page control: TsuiPageControl holds TsuiTabSheet pages, shows
// one of them (the others disabled) and lists their captions in its strip.
#pragma once

#include <vector>

#include "SUITabControl.h"

class TsuiTabSheet;

class TsuiPageControlTopPanel : public TsuiTabControlTopPanel {
  QUILLA_CLASS(TsuiPageControlTopPanel, TsuiTabControlTopPanel)
 public:
  explicit TsuiPageControlTopPanel(TComponent* AOwner) : TsuiTabControlTopPanel(AOwner) {}
};

class TsuiPageControl : public TsuiTab {
  QUILLA_CLASS(TsuiPageControl, TsuiTab)
 public:
  explicit TsuiPageControl(TComponent* AOwner);
  ~TsuiPageControl() override;

  TsuiTabSheet* ActivePage() const { return FActivePage; }
  void SetActivePage(TsuiTabSheet* Value) { ActivatePage(Value); }
  int PageCount() const { return static_cast<int>(FPages.size()); }
  void SetPageCount(int) {}
  // The page at Index, nullptr outside the pages.
  TsuiTabSheet* Pages(int Index) const;
  // The active page's index, 0 when there is none.
  int GetActivePageIndex() const;
  // Ignored unless 0 <= Index < PageCount.
  void SetActivePageIndex(int Index);

  void ActivatePage(TsuiTabSheet* Page);
  void ActivatePageIndex(int Index);
  // The nearest page before Page whose tab shows, else the first one after.
  void ActivateNearestVisible(TsuiTabSheet* Page);
  void InsertPage(TsuiTabSheet* Page);
  void RemovePage(TsuiTabSheet* Page);
  void RenumberPages();
  void RebuildTabs();
  void RestorePageOrder();

  void TabActivated(int TabIndex) override;
  int GetTabImageIndex(int TabIndex) override;
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;

 protected:
  TsuiTabControlTopPanel* CreateTopPanel() override;
  void ApplyUIStyle(TsuiUIStyle Style, TsuiFileTheme* FileTheme) override;
  void BorderColorChanged() override;

 private:
  friend class TsuiTabSheet;
  // Shows Page as the active one: visible, enabled, in front, repainted.
  void ShowPage(TsuiTabSheet* Page);
  void HidePage(TsuiTabSheet* Page);

  std::vector<TsuiTabSheet*> FPages;
  TsuiTabSheet* FActivePage = nullptr;
  std::vector<String> FPageNames;

  void CMControlChange(TCMControlChange& Message);
  void CMColorChanged(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_CONTROLCHANGE, TCMControlChange, CMControlChange)
    VCL_MESSAGE_HANDLER(CM_COLORCHANGED, TMessage, CMColorChanged)
  END_MESSAGE_MAP(TsuiTab)
};

class TsuiTabSheet : public TCustomPanel {
  QUILLA_CLASS(TsuiTabSheet, TCustomPanel)
 public:
  explicit TsuiTabSheet(TComponent* AOwner);
  ~TsuiTabSheet() override;

  TsuiPageControl* PageControl() const { return FPageControl; }
  int PageIndex() const { return FPageIndex; }
  void SetPageIndex(int Value);
  // The page's own caption (the tab's text); the control text stays " ".
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  bool TabVisible() const;
  void SetTabVisible(bool Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);

  // A page control holds at most SUI_TAB_MAX pages: one more is refused
  // with EInvalidOperation.
  void SetParent(TWinControl* AParent) override;
  void DefineProperties(TFiler* Filer) override;

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

 protected:
  void Paint() override;

 private:
  friend class TsuiPageControl;
  TsuiPageControl* FPageControl = nullptr;
  int FPageIndex = -1;
  String FCaption;
  bool FTabVisible = true;
  int FImageIndex = -1;
};
