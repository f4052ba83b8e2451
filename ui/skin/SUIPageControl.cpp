/*
 * Shows one page at a time under a strip of tabs and keeps pages, page numbers and tabs in step. A
 * sheet joins or leaves when its parent changes: CMControlChange calls InsertPage or RemovePage,
 * which update FPages, renumber it and rebuild the tabs. A page's number is its position in FPages
 * and also its tab's index, so any change of order needs RenumberPages before RebuildTabs. While a
 * form loads, pages are only collected; Loaded restores their order and shows the active one.
 */
#include "SUIPageControl.h"

#include <algorithm>

#include "SUIPublic.h"
#include "classes/Streaming.h"
#include "vcl/Forms.h"

// ---------------------------------------------------------------------------
// TsuiPageControl

QUILLA_PUBLISHED(TsuiPageControlTopPanel)

QUILLA_PUBLISHED(TsuiPageControl,
  Property("ActivePage", &Self::ActivePage, &Self::SetActivePage),
  Property("PageCount", &Self::PageCount, &Self::SetPageCount).Stored(false))

TsuiPageControl::TsuiPageControl(TComponent* AOwner) : TsuiTab(AOwner) {
  SetupTopPanel();
  // Tabs stand for pages one to one, and there are no pages yet.
  FTopPanel->Tabs()->Clear();
}

TsuiPageControl::~TsuiPageControl() {
  // With the link cut, a sheet destroyed later does not call back into this control from its own
  // destructor.
  for (TsuiTabSheet* page : FPages) page->FPageControl = nullptr;
  FPages.clear();
  FActivePage = nullptr;
}

TsuiTabControlTopPanel* TsuiPageControl::CreateTopPanel() { return new TsuiPageControlTopPanel(this); }

TsuiTabSheet* TsuiPageControl::Pages(int Index) const {
  if (Index < 0 || Index >= PageCount()) return nullptr;
  return FPages[static_cast<std::size_t>(Index)];
}

// Answers 0 both for the first page and when no page is active; ActivePage tells the two apart.
int TsuiPageControl::GetActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : 0; }

void TsuiPageControl::SetActivePageIndex(int Index) {
  // An index out of range is ignored here, whereas ActivatePageIndex would leave the control with
  // no active page.
  if (Index < 0 || Index >= PageCount()) return;
  ActivatePageIndex(Index);
}

int TsuiPageControl::GetTabImageIndex(int TabIndex) {
  TsuiTabSheet* page = Pages(TabIndex);
  return page ? page->ImageIndex() : -1;
}

// An inactive page is disabled and also hidden: lying under the active page
// is not enough, since windowed controls on it would show through.
void TsuiPageControl::HidePage(TsuiTabSheet* Page) {
  Page->SetEnabled(false);
  Page->SetVisible(false);
  if (Page->OnHide) Page->OnHide(Page);
}

// Does not fire OnShow; the callers do. That lets Loaded show the stored page without an event.
void TsuiPageControl::ShowPage(TsuiTabSheet* Page) {
  Page->SetVisible(true);
  Page->SetEnabled(true);
  Page->BringToFront();
  Page->Invalidate();
}

void TsuiPageControl::ActivatePage(TsuiTabSheet* Page) {
  // Only a page of this control can be its active page.
  if (Page && Page->FPageControl != this) return;
  // Activating the page that is already active does not hide it first, but it does fire OnShow
  // again.
  if (FActivePage && FActivePage != Page) HidePage(FActivePage);
  // Set before the tab strip is moved, so code reached through the calls below already sees the
  // new page.
  FActivePage = Page;
  if (!Page) return;
  SelectTab(Page->PageIndex());
  FTopPanel->SetTabIndex(Page->PageIndex());
  ShowPage(Page);
  if (Page->OnShow) Page->OnShow(Page);
}

void TsuiPageControl::ActivatePageIndex(int Index) {
  if (FActivePage && FActivePage->PageIndex() != Index) HidePage(FActivePage);
  // The index must fit both the tabs and the pages. RemovePage passes -1 for an emptied control,
  // which ends with no active page.
  if (Index < 0 || Index >= FTopPanel->Tabs()->Count() || Index >= PageCount()) {
    ActivatePage(nullptr);
    return;
  }
  SelectTab(Index);
  FTopPanel->SetTabIndex(Index);
  TsuiTabSheet* page = FPages[static_cast<std::size_t>(Index)];
  FActivePage = page;
  ShowPage(page);
  if (page->OnShow) page->OnShow(page);
}

void TsuiPageControl::TabActivated(int TabIndex) {
  TsuiTabSheet* page = Pages(TabIndex);
  if (FActivePage && FActivePage->PageIndex() != TabIndex) HidePage(FActivePage);
  if (page) {
    FActivePage = page;
    ShowPage(page);
    // Focus moves into the page only if the tab strip does not have it, so a user stepping through
    // the tabs by keyboard stays on them.
    if (!FTopPanel->Focused()) {
      const TComponentState state = ComponentState();
      if (!state.Contains(csLoading) && !state.Contains(csDesigning) && page->ControlCount() > 0) {
        // Only the first child is considered; if it cannot take the focus, the focus stays where
        // it is.
        auto* first = dynamic_cast<TWinControl*>(page->Controls(0));
        if (first && first->Visible() && first->CanFocus()) {
          try {
            // A failure to move the focus is swallowed so that the page change still completes and
            // OnShow still fires.
            if (TCustomForm* form = GetParentForm(this)) form->SetActiveControl(first);
          } catch (const std::exception&) {
          }
        }
      }
      if (page->OnShow) page->OnShow(page);
    }
  }
  TsuiTab::TabActivated(TabIndex);
}

// Tries the pages before Page first, nearest first, then those after it. With page 2 leaving and
// tab 1 hidden, page 0 is taken even if tab 3 shows. A null Page searches from the first page on;
// with no visible tab nothing changes.
void TsuiPageControl::ActivateNearestVisible(TsuiTabSheet* Page) {
  int index = Page ? Page->PageIndex() : -1;
  for (int i = index - 1; i >= 0; --i)
    if (FTopPanel->TabVisible(i)) return ActivatePage(Pages(i));
  for (int i = index + 1; i < PageCount(); ++i)
    if (FTopPanel->TabVisible(i)) return ActivatePage(Pages(i));
}

void TsuiPageControl::InsertPage(TsuiTabSheet* Page) {
  Page->FPageControl = this;
  Page->SetColor(Color());
  FPages.push_back(Page);
  // The numbers must be right before ActivatePage, which selects the tab by PageIndex.
  RenumberPages();
  RebuildTabs();
  // While the form loads no page events fire: the stored active page is
  // shown once every page exists (Loaded).
  if (ComponentState().Contains(csLoading)) FActivePage = Page;
  else ActivatePage(Page);
}

void TsuiPageControl::RemovePage(TsuiTabSheet* Page) {
  auto it = std::find(FPages.begin(), FPages.end(), Page);
  // A page that is not in the list is ignored, so a second removal does nothing.
  if (it == FPages.end()) return;
  // Read before the page is unlinked, because the choice of the next page needs its old position.
  int oldIndex = Page->PageIndex();
  FPages.erase(it);
  Page->FPageControl = nullptr;
  Page->FPageIndex = -1;
  // Cleared so that activating the next page does not hide, or fire OnHide on, the page that has
  // just left.
  if (FActivePage == Page) FActivePage = nullptr;
  RenumberPages();
  RebuildTabs();
  if (ComponentState().Contains(csDestroying)) return;
  // The page before the removed one takes its place; removing the first
  // page shows the new first page (or the nearest one whose tab shows), so
  // that a control with pages never shows an empty body.
  int target = std::max(oldIndex - 1, 0);
  if (target < PageCount() && !FTopPanel->TabVisible(target)) {
    // Searches outwards, the lower index first at each distance. With target 2, tabs 1 and 2
    // hidden and tab 3 shown, the first round ends on 3. If no tab shows, target stays as it was.
    for (int d = 1; d < PageCount(); ++d) {
      if (target - d >= 0 && FTopPanel->TabVisible(target - d)) {
        target -= d;
        break;
      }
      if (target + d < PageCount() && FTopPanel->TabVisible(target + d)) {
        target += d;
        break;
      }
    }
  }
  ActivatePageIndex(PageCount() > 0 ? target : -1);
}

void TsuiPageControl::RenumberPages() {
  for (std::size_t i = 0; i < FPages.size(); ++i) FPages[i]->FPageIndex = static_cast<int>(i);
}

void TsuiPageControl::RebuildTabs() {
  TStrings* tabs = FTopPanel->Tabs();
  TStringList captions;
  for (TsuiTabSheet* page : FPages) captions.Add(page->Caption());
  // Replaces all captions at once. The strip keeps visibility by tab position, so each page's own
  // FTabVisible is applied again below.
  tabs->Assign(&captions);
  for (std::size_t i = 0; i < FPages.size() && i < SUI_TAB_MAX; ++i)
    FTopPanel->SetTabVisible(static_cast<int>(i), FPages[i]->FTabVisible);
}

void TsuiPageControl::RestorePageOrder() {
  for (TsuiTabSheet* page : FPages) {
    auto it = std::find(FPageNames.begin(), FPageNames.end(), page->Name());
    // FPageIndex serves as the sort key for a moment: the page's place in the stored names, or -1
    // for an unknown name, which sorts to the front.
    page->FPageIndex = it == FPageNames.end() ? -1 : static_cast<int>(it - FPageNames.begin());
  }
  // With pages A, B, C and stored names C, A, B the keys are 1, 2, 0 and the order becomes C, A,
  // B. The stable sort keeps pages with equal keys in the order they were inserted.
  std::stable_sort(FPages.begin(), FPages.end(),
                   [](TsuiTabSheet* a, TsuiTabSheet* b) { return a->FPageIndex < b->FPageIndex; });
  RenumberPages();
  RebuildTabs();
}

void TsuiPageControl::DefineProperties(TFiler* Filer) {
  TsuiTab::DefineProperties(Filer);
  // Stores the page names in tab order, which may differ from the order in which the pages are
  // inserted on loading. Nothing is written for a control without pages.
  Filer->DefineProperty(
      "Pages",
      [this](TReader* r) {
        FPageNames.clear();
        r->ReadListBegin();
        while (!r->EndOfList()) FPageNames.push_back(r->ReadIdent());
        r->ReadListEnd();
      },
      [this](TWriter* w) {
        w->WriteListBegin();
        for (TsuiTabSheet* page : FPages) w->WriteIdent(page->Name());
        w->WriteListEnd();
      },
      !FPages.empty());
}

void TsuiPageControl::Loaded() {
  TsuiTab::Loaded();
  // The stored order is used only if it names as many pages as were loaded; otherwise the order of
  // insertion stands.
  if (!FPageNames.empty() && FPageNames.size() == FPages.size()) RestorePageOrder();
  FPageNames.clear();
  // The stored page shows once the pages exist; every other page is off.
  TsuiTabSheet* active = FActivePage;
  for (TsuiTabSheet* page : FPages)
    if (page != active) {
      // Switched off directly instead of through HidePage, so that loading a form fires no OnHide.
      page->SetEnabled(false);
      page->SetVisible(false);
    }
  if (active) {
    // Comes after the order is restored, so the index is the page's final one.
    FTopPanel->SetTabIndex(active->PageIndex());
    ShowPage(active);
  }
}

void TsuiPageControl::ApplyUIStyle(TsuiUIStyle Style, TsuiFileTheme* FileTheme) {
  for (TsuiTabSheet* page : FPages) {
    BroadcastUIStyle(page, Style, FileTheme);
    // Set after the style has been passed on, so the page ends up in the page control's colour.
    page->SetColor(Color());
    page->SetAlign(alClient);
  }
}

void TsuiPageControl::BorderColorChanged() {
  if (FActivePage) FActivePage->Invalidate();
}

void TsuiPageControl::CMControlChange(TCMControlChange& Message) {
  // Other children, such as the tab strip, are not pages and are ignored.
  auto* page = dynamic_cast<TsuiTabSheet*>(Message.Control);
  if (!page) return;
  if (Message.Inserting) InsertPage(page);
  else RemovePage(page);
}

void TsuiPageControl::CMColorChanged(TMessage& Message) {
  // The inherited handling runs first, then the pages take over the control's colour.
  TsuiTab::Dispatch(Message);
  if (ComponentState().Contains(csLoading)) return;
  for (TsuiTabSheet* page : FPages) page->SetColor(Color());
}

// ---------------------------------------------------------------------------
// TsuiTabSheet

QUILLA_PUBLISHED(TsuiTabSheet,
  Property("PageIndex", &Self::PageIndex, &Self::SetPageIndex).Stored(false),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("TabVisible", &Self::TabVisible, &Self::SetTabVisible).Default(true),
  Property("ImageIndex", &Self::ImageIndex, &Self::SetImageIndex).Default(-1),
  Property("OnShow", &Self::OnShow),
  Property("OnHide", &Self::OnHide))

TsuiTabSheet::TsuiTabSheet(TComponent* AOwner) : TCustomPanel(AOwner) {
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  SetBorderStyle(bsNone);
  // Sets the inherited caption, not the sheet's own: the tab text is kept in FCaption.
  TControl::SetCaption(" ");
  SetAlign(alClient);
}

TsuiTabSheet::~TsuiTabSheet() {
  // Leaving the parent first lets the page control drop the tab.
  if (FPageControl) SetParent(nullptr);
}

void TsuiTabSheet::SetParent(TWinControl* AParent) {
  auto* pageControl = dynamic_cast<TsuiPageControl*>(AParent);
  // Tested before the parent changes, so a page too many raises the exception with both controls
  // still as they were. Setting the same parent again is let through.
  if (pageControl && AParent != Parent() && pageControl->PageCount() >= SUI_TAB_MAX)
    throw EInvalidOperation("A page control holds at most " + IntToStr(SUI_TAB_MAX) + " pages");
  TCustomPanel::SetParent(AParent);
}

void TsuiTabSheet::SetPageIndex(int Value) {
  if (!FPageControl) return;
  if (Value < 0 || Value >= FPageControl->PageCount() || Value == FPageIndex) return;
  auto& pages = FPageControl->FPages;
  pages.erase(std::find(pages.begin(), pages.end(), this));
  // Value is the final position, counted after the page is taken out: moving A to 2 in A, B, C, D
  // gives B, C, A, D. The range test above keeps it within the shortened list.
  pages.insert(pages.begin() + Value, this);
  FPageControl->RenumberPages();
  FPageControl->RebuildTabs();
  // Moving a page also makes it the active one.
  FPageControl->ActivatePage(this);
}

void TsuiTabSheet::SetCaption(const String& Value) {
  FCaption = Value;
  if (FPageControl) FPageControl->RebuildTabs();
}

bool TsuiTabSheet::TabVisible() const {
  // While the sheet belongs to a page control the tab strip holds the answer; the field counts
  // only for a sheet without one.
  if (FPageControl) return FPageControl->TopPanel()->TabVisible(FPageIndex);
  return FTabVisible;
}

void TsuiTabSheet::SetTabVisible(bool Value) {
  // Kept in the sheet as well as in the strip, because RebuildTabs restores each tab's visibility
  // from this field.
  FTabVisible = Value;
  if (!FPageControl) return;
  FPageControl->TopPanel()->SetTabVisible(FPageIndex, Value);
  // Hiding the active page's tab moves on to a neighbour whose tab shows; if there is none, the
  // page stays active.
  if (!Value && FPageControl->ActivePage() == this) FPageControl->ActivateNearestVisible(this);
}

void TsuiTabSheet::SetImageIndex(int Value) {
  // Without a page control the value is dropped, not kept for later.
  if (!FPageControl) return;
  FImageIndex = Value;
  FPageControl->TopPanel()->Invalidate();
}

void TsuiTabSheet::DefineProperties(TFiler* Filer) {
  TCustomPanel::DefineProperties(Filer);
  // The link to the page control is the parent; the name is written for
  // the form file's reader and read back without further use.
  Filer->DefineProperty(
      "PageControl", [](TReader* r) { r->ReadIdent(); },
      [this](TWriter* w) { w->WriteIdent(FPageControl->Name()); }, FPageControl != nullptr);
}

void TsuiTabSheet::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
}
