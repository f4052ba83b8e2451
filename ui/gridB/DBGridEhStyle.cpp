// The shared drawing style of the data grids.
#include "gridB/DBGridEhStyle.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "gridB/DBGridEh.h"
#include "vcl/Forms.h"

// Decides the background and font colour of selected data cells and fixed cells, and hands out one
// shared style object made on first request. Both highlight methods write into the caller's
// Background and Font and answer whether the cell is drawn as selected. Their choice depends on
// ScreenColorCount, on LuminateSelection and on whether the grid's form has the focus. The colour
// count is read at construction and again when the hidden window receives WM_SYSCOLORCHANGE.
// Attached grids are held as plain pointers that the style does not own.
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
  // The destructor empties the holder, so a call after the default style was deleted makes a fresh
  // one.
  if (!s) s = std::make_unique<TDBGridEhStyle>();
  return s.get();
}

TDBGridEhStyle::TDBGridEhStyle() {
  FUtilityWnd = AllocateHWnd(TWndMethod(this, &TDBGridEhStyle::UtilityWndProc));
  // Inside a constructor this virtual call runs this class's version, even when a derived style
  // overrides it.
  RefreshScreenColors();
}

TDBGridEhStyle::~TDBGridEhStyle() {
  if (FUtilityWnd) DeallocateHWnd(FUtilityWnd);
  auto& holder = DefaultStyleHolder();
  // Deletion is already under way here, so the holder must let go of the pointer without deleting
  // it a second time.
  if (holder.get() == this) (void)holder.release();
  for (auto it = FGrids.rbegin(); it != FGrids.rend(); ++it) OnDropStyle(*it);
}

void TDBGridEhStyle::AttachGrid(TObject* Grid) {
  // A grid attached twice is stored once, so OnDropStyle names it once.
  if (!HasGrid(Grid)) FGrids.push_back(Grid);
}

bool TDBGridEhStyle::HasGrid(TObject* Grid) const {
  return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

void TDBGridEhStyle::DetachGrid(TObject* Grid) { FGrids.erase(std::remove(FGrids.begin(), FGrids.end(), Grid), FGrids.end()); }

void TDBGridEhStyle::RefreshScreenColors() {
  HDC dc = GetDC(nullptr);
  // NUMCOLORS is -1 on screens with more than 8 bits a pixel; both highlight methods test for that
  // value before they blend.
  ScreenColorCount = GetDeviceCaps(dc, NUMCOLORS);
  ReleaseDC(nullptr, dc);
}

void TDBGridEhStyle::UtilityWndProc(TMessage& Message) {
  if (Message.Msg == WM_SYSCOLORCHANGE) {
    // An exception must not travel out through the window system's call, so it ends here, reported
    // if there is an Application.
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
    // Per channel, 100 towards 200 gives m = 150, then l = 150 + 75 * 0.6 = 195. With Ungray 18.25
    // is added, giving 213.
    double m = c + (t - c) * 0.5;
    double l = m + (225 - m) * 0.6;
    // l is at least 135 here, so the step only lightens. From 237 it reaches 265.75, which is why
    // the result is clamped.
    if (Ungray) l = l - (122 - l) * 0.25;
    long v = std::lrint(l);  // a half to the even neighbour
    return static_cast<COLORREF>(std::clamp<long>(v, 0, 255)) << shift;
  };
  return static_cast<TColor>(channel(0) | channel(8) | channel(16));
}

namespace {
TColor Nearest(TCustomDBGridEh* Grid, TColor Color) {
  return static_cast<TColor>(GetNearestColor(Grid->Canvas()->Handle(), static_cast<COLORREF>(ColorToRGB(Color))));
}
}  // namespace

bool TDBGridEhStyle::HighlightDataCell(TCustomDBGridEh* Grid, TColumnEh*, TFont* Font, TColor& Background, bool,
                                       TGridDrawState State, int, int DataCol, int Row) {
  const bool rowSelect = Grid->Options().Contains(dgRowSelect);
  const bool alwaysShow = Grid->Options().Contains(dgAlwaysShowSelection);
  // Also guards the Bookmark call below, which needs a dataset.
  const bool active = Grid->DataLink()->Active() && Grid->DataSet();
  // The record of the row drawn is the dataset's active one for now: the
  // grid's current row tells the current record's row.
  const bool currentRow = active && Grid->CurrentRow() == Row;
  const bool currentCol = Grid->CurrentCol() == Grid->DataColToGridCol(DataCol);
  bool selected = active && Grid->CellIsSelected(DataCol, Grid->DataSet()->Bookmark());
  bool focused = false;
  if (!selected) {
    focused = (Grid->Focused() || Grid->HasFormFocus()) && Grid->OptionsEh().Contains(dghHighlightFocus);
    // With row highlight, the current row's cells outside the current column count as selected and
    // focused, but only while no selection is made. State is a copy, so the added flag stays
    // within this call.
    if (Grid->OptionsEh().Contains(dghRowHighlight) && currentRow &&
        Grid->Selection()->SelectionType() == gstNon && !currentCol) {
      focused = true;
      State << gdSelected;
    }
    selected = (State.Contains(gdSelected) || (currentRow && rowSelect)) && (alwaysShow || focused);
    // While the grid holds its updates the current record may not be the
    // row drawn: only whole-row selection shows.
    if (Grid->UpdatesHeld() && !rowSelect) selected = false;
  }
  if (!selected) return false;
  const bool trueColour = ScreenColorCount == -1;
  // With row select the whole current row gets the current cell's colours.
  const bool currentCell = currentRow && (currentCol || rowSelect);
  if (!Grid->HasFormFocus()) {
    if (currentCell && (focused || alwaysShow)) {
      Background = clBtnShadow;
      Font->SetColor(clHighlightText);
    } else {
      Background = trueColour ? Nearest(Grid, BlendLighter(Background, clBtnShadow, false)) : clBtnFace;
    }
  } else if (LuminateSelection && trueColour) {
    // The current cell gets the solid highlight; other selected cells are only tinted and keep
    // their font colour.
    if (currentCell) {
      Background = clHighlight;
      Font->SetColor(clHighlightText);
    } else {
      Background = Nearest(Grid, BlendLighter(Background, clHighlight, true));
    }
  } else {
    Background = clHighlight;
    Font->SetColor(clHighlightText);
  }
  return true;
}

bool TDBGridEhStyle::HighlightFixedCell(TCustomDBGridEh* Grid, TColumnEh*, TFont* Font, TColor& Background,
                                        bool MultiSelected, TGridDrawState, int CellType, int, int, int) {
  if (!MultiSelected) return false;
  // CellType 0x0201 is a data column in area 2 and follows the focus rules below; 0x0001 is its
  // title and turns dark grey with white text.
  const bool dataColumn = (CellType & 0xFF) == 1;
  const int area = CellType >> 8;
  const bool trueColour = ScreenColorCount == -1;
  if (!dataColumn || area == 0 || area == 1) {
    Background = static_cast<TColor>(RGB(64, 64, 64));
    Font->SetColor(static_cast<TColor>(0xFFFFFF));
  } else if (Grid->HasFormFocus()) {
    if (LuminateSelection && trueColour) {
      Background = BlendLighter(Background, clHighlight, true);
    } else {
      Background = clHighlight;
      Font->SetColor(clHighlightText);
    }
  } else {
    Background = trueColour ? BlendLighter(Background, clBtnShadow, false) : clBtnFace;
  }
  return true;
}
