// The shared drawing style of the data grids.
#include "gridB/DBGridEhStyle.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "vcl/Forms.h"

QUILLA_IMPLEMENT_CLASS(TDBGridEhStyle)

namespace {

// The shared style lives to the end of the program: destroying it at exit
// would free its window after the window system has gone.
std::unique_ptr<TDBGridEhStyle>& DefaultStyleHolder() {
  static auto* style = new std::unique_ptr<TDBGridEhStyle>();
  return *style;
}

}  // namespace

TDBGridEhStyle* DefaultStyle() {
  auto& s = DefaultStyleHolder();
  if (!s) s = std::make_unique<TDBGridEhStyle>();
  return s.get();
}

TDBGridEhStyle::TDBGridEhStyle() {
  FUtilityWnd = AllocateHWnd(TWndMethod(this, &TDBGridEhStyle::UtilityWndProc));
  RefreshScreenColors();
}

TDBGridEhStyle::~TDBGridEhStyle() {
  if (FUtilityWnd) DeallocateHWnd(FUtilityWnd);
  auto& holder = DefaultStyleHolder();
  if (holder.get() == this) (void)holder.release();
  for (auto it = FGrids.rbegin(); it != FGrids.rend(); ++it) OnDropStyle(*it);
}

void TDBGridEhStyle::AttachGrid(TObject* Grid) {
  if (!HasGrid(Grid)) FGrids.push_back(Grid);
}

bool TDBGridEhStyle::HasGrid(TObject* Grid) const {
  return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

void TDBGridEhStyle::DetachGrid(TObject* Grid) { FGrids.erase(std::remove(FGrids.begin(), FGrids.end(), Grid), FGrids.end()); }

void TDBGridEhStyle::RefreshScreenColors() {
  HDC dc = GetDC(nullptr);
  ScreenColorCount = GetDeviceCaps(dc, NUMCOLORS);
  ReleaseDC(nullptr, dc);
}

void TDBGridEhStyle::UtilityWndProc(TMessage& Message) {
  if (Message.Msg == WM_SYSCOLORCHANGE) {
    try {
      RefreshScreenColors();
    } catch (const Exception&) {
      if (Application) Application->HandleException(this);
    }
    return;
  }
  Message.Result = DefWindowProc(FUtilityWnd, Message.Msg, Message.WParam, Message.LParam);
}

TColor TDBGridEhStyle::BlendLighter(TColor Color, TColor TowardsColor, bool Ungray) {
  const COLORREF a = ColorToRGB(Color), b = ColorToRGB(TowardsColor);
  auto channel = [&](int shift) {
    const double c = (a >> shift) & 0xFF, t = (b >> shift) & 0xFF;
    double m = c + (t - c) * 0.5;
    double l = m + (225 - m) * 0.6;
    if (Ungray) l = l - (122 - l) * 0.25;
    long v = std::lrint(l);  // a half to the even neighbour
    return static_cast<COLORREF>(std::clamp<long>(v, 0, 255)) << shift;
  };
  return static_cast<TColor>(channel(0) | channel(8) | channel(16));
}
