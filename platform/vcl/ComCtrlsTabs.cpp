/*
 * Drives the native tab control from a list of captions and layers page switching over it. Caption
 * changes come back through the list's change event and refill the window, and a recreated window
 * is filled from the same fields, so the lasting state is in the object. A user's change arrives
 * as a notification: the changing handler may refuse it, otherwise the new index is read from the
 * window and passed on. The page control turns that index into a sheet by counting the sheets
 * whose tab is visible. Page order, active sheet and captions therefore have to change together,
 * which the sheets ensure by calling back into their page control.
 */
#include "vcl/ComCtrlsTabs.h"

#include <algorithm>

#include "classes/Streaming.h"
#include "BarsNativeMouse.h"
#include "comctl/CommCtrl.h"
#include "comctl/TabControlApi.h"

// ---------------------------------------------------------------------------
// TCustomTabControl

QUILLA_PUBLISHED(TCustomTabControl)

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TWinControl(AOwner), FTabs(std::make_unique<TStringList>()) {
  FControlStyle = TControlStyle{csAcceptsControls, csDoubleClicks};
  FTabs->OnChange = TNotifyEvent(this, &TCustomTabControl::TabListChanged);
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
}

// The event is cleared first, so that the list cannot call a handler of a control that is already
// partly destroyed.
TCustomTabControl::~TCustomTabControl() { FTabs->OnChange = TNotifyEvent(); }

void TCustomTabControl::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, WC_TABCONTROL);
  // Keeps the tab window from painting over the pages and controls that lie on it.
  Params.Style |= WS_CLIPCHILDREN;
  if (FMultiLine) Params.Style |= TCS_MULTILINE;
  if (FTabPosition == tpBottom) Params.Style |= TCS_BOTTOM;
  if (FStyle == tsButtons) Params.Style |= TCS_BUTTONS;
  // The flat look applies to button tabs, so both bits are needed.
  if (FStyle == tsFlatButtons) Params.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
  if (FTabWidth > 0) Params.Style |= TCS_FIXEDWIDTH;
  if (FRaggedRight) Params.Style |= TCS_RAGGEDRIGHT;
}

void TCustomTabControl::CreateWnd() {
  TWinControl::CreateWnd();
  // The width goes into the low word and the height into the high word; a size that was not set
  // travels as 0.
  if (FTabWidth > 0 || FTabHeight > 0)
    SendMessage(FHandle, TCM_SETITEMSIZE, 0, MAKELPARAM(FTabWidth, FTabHeight));
  TabsChanged();
}

// Rebuilds the window's tabs from FTabs. Without a window it leaves at once, and CreateWnd calls
// it again later, so captions may be filled in at any time before.
void TCustomTabControl::TabsChanged() {
  if (!HandleAllocated()) return;
  int keep = FTabIndex;
  SendMessage(FHandle, TCM_DELETEALLITEMS, 0, 0);
  for (int i = 0; i < FTabs->Count(); ++i) {
    String caption = FTabs->Strings(i);
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessage(FHandle, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  int count = FTabs->Count();
  // The old selection is kept if it still exists: index 3 with two tabs left becomes 1, and with
  // no tabs left it becomes -1.
  if (keep >= count) keep = count - 1;
  if (keep < 0 && count > 0) keep = 0;  // a first tab is selected as it comes
  FTabIndex = keep;
  SendMessage(FHandle, TCM_SETCURSEL, static_cast<WPARAM>(FTabIndex), 0);
  // More or fewer tabs can change the room they take, so the children are laid out again.
  Realign();
}

void TCustomTabControl::TabListChanged(TObject*) { TabsChanged(); }

// Copies into the existing list instead of replacing it, so the OnChange hook set in the
// constructor stays in place.
void TCustomTabControl::SetTabList(TStrings* Value) { FTabs->Assign(Value); }

int TCustomTabControl::TabIndex() const { return FTabIndex; }

// An index outside -1 to Count - 1 is ignored without an error, so the tabs must be in the list
// before an index is set. -1 takes the selection away. OnChanging and OnChange are not called from
// here.
void TCustomTabControl::SetTabIndex(int Value) {
  if (Value < -1 || Value >= FTabs->Count()) return;
  FTabIndex = Value;
  if (HandleAllocated()) SendMessage(FHandle, TCM_SETCURSEL, static_cast<WPARAM>(Value), 0);
}

// The style bit is applied in CreateParams, so an existing window has to be made anew. Captions
// and selection survive, because CreateWnd fills the tabs from FTabs and FTabIndex. The setters
// below work the same way.
void TCustomTabControl::SetMultiLine(bool Value) {
  if (FMultiLine == Value) return;
  FMultiLine = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomTabControl::SetTabPosition(TTabPosition Value) {
  if (FTabPosition == Value) return;
  FTabPosition = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomTabControl::SetStyle(TTabStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomTabControl::SetTabHeight(int Value) {
  if (FTabHeight == Value) return;
  FTabHeight = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomTabControl::SetTabWidth(int Value) {
  if (FTabWidth == Value) return;
  FTabWidth = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomTabControl::SetRaggedRight(bool Value) {
  if (FRaggedRight == Value) return;
  FRaggedRight = Value;
  if (HandleAllocated()) RecreateWnd();
}

// With a window, the control itself computes the area left by its tabs. Without one it is
// estimated as a margin of 4 and 20 more at the top: a client area of 289 by 193 gives left 4, top
// 24, right 285, bottom 189.
TRect TCustomTabControl::DisplayRect() {
  RECT r = TWinControl::ClientRect();
  if (HandleAllocated()) {
    SendMessage(FHandle, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  } else {
    InflateRect(&r, -4, -4);
    r.top += 20;
  }
  // A control smaller than its margins would give a negative size; it becomes an empty rectangle
  // instead.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// The incoming rectangle is replaced, not narrowed: aligned children are laid out in the display
// area, clear of the tabs.
void TCustomTabControl::AdjustClientRect(TRect& Rect) {
  Rect = DisplayRect();
  TWinControl::AdjustClientRect(Rect);
}

int TCustomTabControl::IndexOfTabAt(int X, int Y) {
  TCHITTESTINFO hit;
  hit.pt = POINT{X, Y};
  return static_cast<int>(SendMessage(Handle(), TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

TRect TCustomTabControl::TabRect(int Index) {
  RECT r{0, 0, 0, 0};
  SendMessage(Handle(), TCM_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r));
  return r;
}

bool TCustomTabControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

void TCustomTabControl::CNNotify(TWMNotify& Message) {
  switch (Message.NMHdr->code) {
    case TCN_SELCHANGING:
      // A nonzero result tells the window to refuse the change.
      Message.Result = CanChange() ? 0 : 1;
      break;
    case TCN_SELCHANGE:
      // The index is stored before Change runs, because TPageControl::Change finds the page
      // through TabIndex().
      FTabIndex = static_cast<int>(SendMessage(FHandle, TCM_GETCURSEL, 0, 0));
      Change();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// TTabControl

QUILLA_PUBLISHED(TTabControl,
  Property("MultiLine", &Self::MultiLine, &Self::SetMultiLine).Default(false),
  Property("RaggedRight", &Self::RaggedRight, &Self::SetRaggedRight).Default(false),
  Property("Style", &Self::Style, &Self::SetStyle).Default(tsTabs),
  Property("TabHeight", &Self::TabHeight, &Self::SetTabHeight).Default(0),
  Property("TabPosition", &Self::TabPosition, &Self::SetTabPosition).Default(tpTop),
  Property("TabWidth", &Self::TabWidth, &Self::SetTabWidth).Default(0),
  Property("Tabs", &Self::Tabs, &Self::SetTabs),
  Property("TabIndex", &Self::TabIndex, &Self::SetTabIndex).Default(-1),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("OnChange", &Self::OnChange),
  Property("OnChanging", &Self::OnChanging))

TTabControl::TTabControl(TComponent* AOwner) : TCustomTabControl(AOwner) {}

// ---------------------------------------------------------------------------
// TPageControl

QUILLA_PUBLISHED(TPageControl,
  Property("ActivePage", &Self::ActivePage, &Self::SetActivePage),
  Property("MultiLine", &Self::MultiLine, &Self::SetMultiLine).Default(false),
  Property("RaggedRight", &Self::RaggedRight, &Self::SetRaggedRight).Default(false),
  Property("Style", &Self::Style, &Self::SetStyle).Default(tsTabs),
  Property("TabHeight", &Self::TabHeight, &Self::SetTabHeight).Default(0),
  Property("TabPosition", &Self::TabPosition, &Self::SetTabPosition).Default(tpTop),
  Property("TabWidth", &Self::TabWidth, &Self::SetTabWidth).Default(0),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("OnChange", &Self::OnChange),
  Property("OnChanging", &Self::OnChanging))

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) {
  // Replaces the base set and leaves out csAcceptsControls: controls belong on the sheets, which
  // do carry that flag.
  FControlStyle = TControlStyle{csDoubleClicks};
}

TPageControl::~TPageControl() {
  // The sheets are cut loose first, so that a sheet destroyed later does not call RemovePage on a
  // page control that is gone.
  for (TTabSheet* page : std::vector<TTabSheet*>(FPages)) page->FPageControl = nullptr;
  FPages.clear();
  FActivePage = nullptr;
}

TTabSheet* TPageControl::Pages(int Index) const {
  if (Index < 0 || Index >= PageCount()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FPages[static_cast<std::size_t>(Index)];
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

// An index out of range means no active page, not an error, unlike Pages().
void TPageControl::SetActivePageIndex(int Value) {
  if (Value < 0 || Value >= PageCount()) {
    SetActivePage(nullptr);
    return;
  }
  SetActivePage(FPages[static_cast<std::size_t>(Value)]);
}

// A sheet of another page control is ignored. A sheet with a hidden tab can still be shown; its
// TabIndex() is -1, so no tab is selected then.
void TPageControl::SetActivePage(TTabSheet* Page) {
  if (Page && Page->FPageControl != this) return;
  ChangeActivePage(Page);
  SetTabIndex(Page ? Page->TabIndex() : -1);
}

// Switches the sheets without touching the selected tab; callers set that themselves. OnHide of
// the old sheet and OnShow of the new one run last, when FActivePage and both visibilities are
// already settled.
void TPageControl::ChangeActivePage(TTabSheet* Page) {
  if (FActivePage == Page) return;
  TTabSheet* old = FActivePage;
  // The focus does not stay in a page that is going away.
  if (old && old->HandleAllocated() && HandleAllocated()) {
    HWND focus = GetFocus();
    if (focus && (focus == old->Handle() || IsChild(old->Handle(), focus))) ::SetFocus(FHandle);
  }
  FActivePage = Page;
  if (Page) {
    // The new sheet is raised and shown before the old one is hidden, so the area is not left bare
    // in between.
    Page->BringToFront();
    Page->SetVisible(true);
  }
  if (old) old->SetVisible(false);
  // While the form is read, the program's handlers are not ready yet.
  if (ComponentState().Contains(csLoading)) return;
  if (old) old->DoHide();
  if (Page) Page->DoShow();
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
  int n = PageCount();
  if (n == 0) return nullptr;
  auto at = std::find(FPages.begin(), FPages.end(), CurPage);
  // For an unknown or null CurPage the start is chosen so that the first step lands on an end:
  // forward from n - 1 to 0, backward from 0 to n - 1.
  int start = at == FPages.end() ? (GoForward ? n - 1 : 0) : static_cast<int>(at - FPages.begin());
  int i = start;
  // After n steps the search is back at CurPage, so CurPage itself is returned when it is the sole
  // match. Callers have to compare.
  for (int k = 0; k < n; ++k) {
    i = GoForward ? (i + 1) % n : (i + n - 1) % n;
    TTabSheet* p = FPages[static_cast<std::size_t>(i)];
    if (!CheckTabVisible || p->TabVisible()) return p;
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
  TTabSheet* page = FindNextPage(FActivePage, GoForward, CheckTabVisible);
  if (page && page != FActivePage && CanChange()) {
    SetActivePage(page);
    Change();
  }
}

// Brings the active page in line with the selected tab before the handler runs. After
// SelectNextPage the page is already active, and ChangeActivePage returns at once.
void TPageControl::Change() {
  int tab = TabIndex();
  if (tab >= 0) {
    for (TTabSheet* p : FPages)
      if (p->TabIndex() == tab) {
        ChangeActivePage(p);
        break;
      }
  }
  TCustomTabControl::Change();
}

void TPageControl::InsertPage(TTabSheet* Page) {
  FPages.push_back(Page);
  Page->SetParent(this);
  // A new page stays hidden until it is made active; inserting does not activate it.
  Page->SetVisible(false);
  UpdateTabs();
}

void TPageControl::RemovePage(TTabSheet* Page) {
  // The nearest page shows in place of an active page that goes.
  TTabSheet* next = FActivePage == Page ? FindNextPage(Page, true, true) : FActivePage;
  // The search can come round to the leaving page itself, which means there is no other page with
  // a tab.
  if (next == Page) next = nullptr;
  FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
  if (FActivePage == Page) {
    // Cleared first, so ChangeActivePage sees no old page and neither hides nor notifies a sheet
    // that may be in its destructor.
    FActivePage = nullptr;
    if (!ComponentState().Contains(csDestroying)) ChangeActivePage(next);
  }
  if (!ComponentState().Contains(csDestroying)) UpdateTabs();
}

void TPageControl::UpdateTabs() {
  TStrings* tabs = TabList();
  tabs->BeginUpdate();
  tabs->Clear();
  for (TTabSheet* p : FPages)
    if (p->TabVisible()) tabs->Add(p->Caption());
  // Drops the old index, which counted the former tabs. TabsChanged may turn -1 into 0 when it
  // refills the window, so the active page's place is set again after EndUpdate.
  SetTabIndex(-1);
  tabs->EndUpdate();
  SetTabIndex(FActivePage ? FActivePage->TabIndex() : -1);
}

void TPageControl::GetChildren(TGetChildProc Proc, TComponent* Root) {
  // Pages go out in page order, and just those owned by Root, so the order is kept when a form is
  // saved.
  for (TTabSheet* p : FPages)
    if (p->Owner() == Root) Proc(p);
}

void TPageControl::Loaded() {
  TCustomTabControl::Loaded();
  UpdateTabs();
  // Visibility is settled once all pages are read, since the active page may have been named
  // before the others arrived.
  for (TTabSheet* p : FPages) p->SetVisible(p == FActivePage);
}

void TPageControl::CMDialogKey(TWMKey& Message) {
  // Ctrl+Tab and Ctrl+Shift+Tab turn the pages while the focus is on the
  // page control or in one of its pages.
  HWND focus = GetFocus();
  bool inside = HandleAllocated() && focus && (focus == FHandle || IsChild(FHandle, focus));
  // GetKeyState is negative while a key is down; with Alt held the key is left alone.
  if (inside && Message.CharCode == VK_TAB && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
    SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
    Message.Result = 1;
    return;
  }
  TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
  TCustomTabControl::Dispatch(m);
  Message.Result = m.Result;
}

// ---------------------------------------------------------------------------
// TTabSheet

QUILLA_PUBLISHED(TTabSheet,
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("ImageIndex", &Self::ImageIndex, &Self::SetImageIndex).Default(-1),
  Property("PageIndex", &Self::PageIndex, &Self::SetPageIndex).Stored(false),
  Property("TabVisible", &Self::TabVisible, &Self::SetTabVisible).Default(true),
  Property("OnHide", &Self::OnHide),
  Property("OnShow", &Self::OnShow))

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks};
  SetColor(clBtnFace);
  SetAlign(alClient);
  SetVisible(false);
}

TTabSheet::~TTabSheet() {
  if (FPageControl) FPageControl->RemovePage(this);
  FPageControl = nullptr;
}

void TTabSheet::SetPageControl(TPageControl* Value) {
  if (FPageControl == Value) return;
  if (FPageControl) {
    TPageControl* old = FPageControl;
    // Cleared before RemovePage, so handlers started by it find this sheet already detached.
    FPageControl = nullptr;
    old->RemovePage(this);
    SetParent(nullptr);
  }
  FPageControl = Value;
  if (Value) Value->InsertPage(this);
}

int TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  auto& pages = FPageControl->FPages;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int Value) {
  if (!FPageControl) return;
  auto& pages = FPageControl->FPages;
  int from = PageIndex();
  // The list holds at least this sheet, so the range is not empty. Moving A to 2 in A, B, C erases
  // it to B, C and inserts at 2, giving B, C, A.
  int to = std::clamp(Value, 0, static_cast<int>(pages.size()) - 1);
  if (from == to) return;
  pages.erase(pages.begin() + from);
  pages.insert(pages.begin() + to, this);
  FPageControl->UpdateTabs();
}

// Counts the visible tabs before this one: for A, B with a hidden tab, and C, the results are 0,
// -1 and 1.
int TTabSheet::TabIndex() const {
  if (!FPageControl || !FTabVisible) return -1;
  int n = 0;
  for (TTabSheet* p : FPageControl->FPages) {
    if (p == this) return n;
    if (p->FTabVisible) ++n;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool Value) {
  if (FTabVisible == Value) return;
  FTabVisible = Value;
  if (!FPageControl) return;
  // Hiding the tab of the page on show turns to the nearest page with a tab.
  if (!Value && FPageControl->FActivePage == this && !FPageControl->ComponentState().Contains(csLoading)) {
    TTabSheet* next = FPageControl->FindNextPage(this, true, true);
    // When the search returns this sheet, no page with a tab is left and none stays active.
    FPageControl->ChangeActivePage(next != this ? next : nullptr);
  }
  FPageControl->UpdateTabs();
}

void TTabSheet::ReadState(TReader* Reader) {
  TWinControl::ReadState(Reader);
  // A sheet read from a form joins the page control it is nested in here, with no property naming
  // it.
  if (auto* pc = dynamic_cast<TPageControl*>(Reader->Parent())) SetPageControl(pc);
}

void TTabSheet::DoShow() {
  if (OnShow) OnShow(this);
}

void TTabSheet::DoHide() {
  if (OnHide) OnHide(this);
}

void TTabSheet::CMTextChanged(TMessage& Message) {
  TWinControl::Dispatch(Message);
  if (FPageControl) FPageControl->UpdateTabs();
}

void TCustomTabControl::WndProc(TMessage& Message) {
  BarsMouseWndProc(this, Message, [&] { TWinControl::WndProc(Message); });
}

void TCustomTabControl::DefaultHandler(TMessage& Message) {
  BarsNoteDefault(Message);
  TWinControl::DefaultHandler(Message);
}
