// External scroll bars: a scroll-bar control placed anywhere on the form
// stands in for the grid's own window bar of one direction. The grid keeps
// the control's range and position current, and the control's scroll
// notifications reach the grid as its own scroll messages.
#include <algorithm>

#include "gridB/DBGridEh.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"

TDBGridEhScrollBar::~TDBGridEhScrollBar() {
  // The bar gets its own message handling back.
  SetExtScrollBar(nullptr);
}

bool TDBGridEhScrollBar::BarShown() const {
  if (FExtScrollBar) return FExtScrollBar->Visible();
  if (!Visible() || !FGrid || !FGrid->HandleAllocated()) return false;
  const LONG style = GetWindowLong(FGrid->Handle(), GWL_STYLE);
  return (style & (FKind == sbVertical ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

bool TDBGridEhScrollBar::GetScrollInfo(SCROLLINFO& Info) const {
  if (FExtScrollBar) return FExtScrollBar->HandleAllocated() && ::GetScrollInfo(FExtScrollBar->Handle(), SB_CTL, &Info);
  return FGrid && FGrid->HandleAllocated() &&
         ::GetScrollInfo(FGrid->Handle(), FKind == sbVertical ? SB_VERT : SB_HORZ, &Info);
}

void TDBGridEhScrollBar::UpdateExtScrollBar() {
  if (FExtScrollBar) FExtScrollBar->SetVisible(Visible());
}

void TDBGridEhScrollBar::SetExtScrollBar(TScrollBar* Value) {
  if (Value == FExtScrollBar) return;
  const bool designing = FGrid && FGrid->ComponentState().Contains(csDesigning);
  const TWndMethod own = Value ? TWndMethod(Value, &TControl::WndProc) : TWndMethod();
  if (Value && !designing && !(Value->WindowProc == own))
    throw Exception("Possible " + Value->Name() + " already attached to the other control.");
  if (FExtScrollBar && !designing) FExtScrollBar->WindowProc = TWndMethod(FExtScrollBar, &TControl::WndProc);
  if (FExtScrollBar && FGrid) FExtScrollBar->RemoveFreeNotification(FGrid);
  FExtScrollBar = Value;
  FGoingBar = nullptr;
  if (Value) {
    if (FGrid) Value->FreeNotification(FGrid);
    if (!designing) Value->WindowProc = TWndMethod(this, &TDBGridEhScrollBar::ExtWndProc);
  }
  UpdateExtScrollBar();
  if (!FGrid || FGrid->ComponentState().Contains(csDestroying) || !FGrid->HandleAllocated()) return;
  if (FKind == sbVertical) FGrid->SyncVertScrollBar();
  FGrid->RequestLayout();
}

void TDBGridEhScrollBar::ExtScrollBarRemoved() {
  FGoingBar = FExtScrollBar;
  FExtScrollBar = nullptr;
  if (FGrid && !FGrid->ComponentState().Contains(csDestroying) && FGrid->HandleAllocated()) {
    if (FKind == sbVertical) FGrid->SyncVertScrollBar();
    FGrid->RequestLayout();
  }
}

void TDBGridEhScrollBar::ExtWndProc(TMessage& Message) {
  TScrollBar* bar = FExtScrollBar ? FExtScrollBar : FGoingBar;
  if (FExtScrollBar && FGrid && (Message.Msg == CN_HSCROLL || Message.Msg == CN_VSCROLL))
    FGrid->Perform(FKind == sbVertical ? WM_VSCROLL : WM_HSCROLL, Message.WParam, Message.LParam);
  if (bar) bar->WndProc(Message);
}

void TCustomDBGridEh::SyncVertExtScrollBar(const SCROLLINFO& Info) {
  TScrollBar* bar = FVertScrollBar->ExtScrollBar();
  if (!bar) return;
  // The grid's own bar gives way to the external one.
  if (HandleAllocated()) ShowScrollBar(Handle(), SB_VERT, FALSE);
  const bool range = Info.nMax > Info.nMin;
  bar->SetEnabled(range);
  bar->SetParams(range ? Info.nPos : 0, Info.nMin, range ? Info.nMax : 0);
  bar->SetPageSize(range ? static_cast<int>(Info.nPage) : 0);
}

void TCustomDBGridEh::NotificationEh(TComponent* AComponent) {
  // The component is part-way destroyed: only its address is compared. A
  // removed bar is no longer hooked, whichever setting holds it.
  for (TDBGridEhScrollBar* s : {static_cast<TDBGridEhScrollBar*>(FVertScrollBar.get()), FHorzScrollBar.get()})
    if (s && s->ExtScrollBar() && static_cast<TComponent*>(s->ExtScrollBar()) == AComponent) s->ExtScrollBarRemoved();
  if (FMemTable) BindMemTable();
}

void TCustomDBGridEh::SyncHorzExtScrollBar() {
  TScrollBar* bar = FHorzScrollBar->ExtScrollBar();
  if (!bar || !HandleAllocated()) return;
  GridLayout layout;
  CalcLayout(layout);
  const GridAxisLayout& h = layout.Horz;
  const int fixed = FixedCols();
  const int visible = std::max(1, h.LastFullCell - FirstScrollCol() + 1);
  const bool fits = visible + fixed >= ColCount();
  // The smallest left column from which the last columns still fill the
  // view.
  const int room = h.ClientExtent - h.FixedEnd;
  int greatest = ColCount() - 1;
  int used = ColWidths(greatest) + h.LineWidth;
  while (greatest > fixed && used + ColWidths(greatest - 1) + h.LineWidth <= room) {
    --greatest;
    used += ColWidths(greatest) + h.LineWidth;
  }
  const int position = fits ? 0 : MulDivGuarded(FirstScrollCol() - fixed, 127, greatest - fixed);
  const int maximum = fits ? 0 : 127;
  // Columns that fit leave nothing to scroll: no range and no thumb. The
  // page never exceeds the range (a bar refuses that).
  const int page = fits ? 0 : std::min(visible, maximum + 1);
  if (bar->PageSize() == page && bar->Position() == position && bar->Min() == 0 && bar->Max() == maximum) return;
  bar->SetPageSize(0);
  bar->SetParams(std::min(position, maximum), 0, maximum);
  bar->SetPageSize(page);
}

void TCustomDBGridEh::FollowColumnPlaces() {
  SyncHorzExtScrollBar();
  if (FFilterEditing) PlaceFilterEditor(false);
}

void TCustomDBGridEh::AfterTopLeftChange() {
  TCustomGridEh::AfterTopLeftChange();
  FollowColumnPlaces();
  if (FMemTable) FetchVisibleRecords();
}
