// The shared drawing style of the data grids: how selected cells are
// coloured, the grids attached to it, and the screen's colour count, kept
// current through a hidden window that hears system colour changes.
#pragma once

#include <vector>

#include "vcl/Controls.h"
#include "vcl/DBGrids.h"

class TCustomDBGridEh;
class TColumnEh;

class TDBGridEhStyle : public TPersistent {
  QUILLA_CLASS(TDBGridEhStyle, TPersistent)
 public:
  TDBGridEhStyle();
  ~TDBGridEhStyle() override;

  bool LuminateSelection = true;
  int ScreenColorCount = -1;
  bool FilterCloseUpApplies = false;
  bool DrawFocusRect = true;

  void AttachGrid(TObject* Grid);
  bool HasGrid(TObject* Grid) const;
  void DetachGrid(TObject* Grid);
  int GridCount() const { return static_cast<int>(FGrids.size()); }
  TObject* Grids(int Index) const { return FGrids[static_cast<size_t>(Index)]; }
  // Told to every attached grid when the style goes (last first).
  TClosure<void(TObject* Grid)> OnDropStyle;

  // The colour half way to TowardsColor, then lightened towards 225; with
  // Ungray pushed further away from grey.
  static TColor BlendLighter(TColor Color, TColor TowardsColor, bool Ungray);
  virtual void RefreshScreenColors();

  // Whether a data cell is drawn as selected, and in which background and
  // font colour. Selected is not used: the grid's selection is asked.
  virtual bool HighlightDataCell(TCustomDBGridEh* Grid, TColumnEh* Col, TFont* Font, TColor& Background,
                                 bool Selected, TGridDrawState State, int DataRow, int DataCol, int Row);
  // The same for indicator, title, filter and footer cells and the empty
  // rows below the data. CellType: low byte 1 for a data column, 0 for the
  // indicator; high byte 0 title, 1 filter, 2 data, 4 footer rows.
  virtual bool HighlightFixedCell(TCustomDBGridEh* Grid, TColumnEh* Col, TFont* Font, TColor& Background,
                                  bool MultiSelected, TGridDrawState State, int CellType, int DataRow, int DataCol,
                                  int Row);
  HWND UtilityWindow() const { return FUtilityWnd; }

 protected:
  virtual void UtilityWndProc(TMessage& Message);

 private:
  std::vector<TObject*> FGrids;
  HWND FUtilityWnd = nullptr;
};

// The library's default style, created on first use.
TDBGridEhStyle* DefaultStyle();
