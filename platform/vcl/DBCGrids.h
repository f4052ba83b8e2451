// TDBCtrlGrid: one panel of controls per record. The controls are placed on
// Panel(); the live panel sits on the current record, and the panels of the
// other visible records are painted from it with their records' values.
#pragma once

#include <memory>

#include "db/DB.h"
#include "vcl/Controls.h"

class TDBCtrlGrid;

// The panel of the current record; the controls of every record sit on it.
class TDBCtrlPanel : public TCustomControl {
  QUILLA_CLASS(TDBCtrlPanel, TCustomControl)
 public:
  explicit TDBCtrlPanel(TDBCtrlGrid* Grid);

 protected:
  void Paint() override;

 private:
  void CMControlListChange(TMessage& Message);
  TDBCtrlGrid* FGrid;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_CONTROLLISTCHANGE, TMessage, CMControlListChange)
  END_MESSAGE_MAP(TCustomControl)
};

using TPaintPanelEvent = TClosure<void(TDBCtrlGrid* DBCtrlGrid, int Index)>;

class TDBCtrlGrid : public TCustomControl {
  QUILLA_CLASS(TDBCtrlGrid, TCustomControl)
 public:
  explicit TDBCtrlGrid(TComponent* AOwner);
  ~TDBCtrlGrid() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  TDataLink* DataLink() const { return FDataLink.get(); }
  TDBCtrlPanel* Panel() const { return FPanel; }
  int RowCount() const { return FRowCount; }
  void SetRowCount(int Value);
  int ColCount() const { return FColCount; }
  void SetColCount(int Value);
  int PanelCount() const { return FRowCount * FColCount; }
  int PanelWidth() const;
  int PanelHeight() const;
  // The panel of the current record among the visible ones.
  int PanelIndex() const;
  void SetPanelIndex(int Value);
  // The colour of the current record's panel; clNone: the grid's colour.
  TColor SelectedColor() const { return FSelectedColor; }
  void SetSelectedColor(TColor Value);
  // The rectangle of the panel Index in client coordinates.
  TRect PanelRect(int Index) const;
  // The panel under a client point, or -1.
  int PanelAt(int X, int Y) const;
  TPaintPanelEvent OnPaintPanel;

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  // Controls read from a form file go onto the panel.
  TComponent* GetChildParent() override { return FPanel; }

 protected:
  void Paint() override;
  void Resize() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TDBCtrlGridLink;
  friend class TDBCtrlPanel;
  void DataChanged();
  void PlacePanel();
  void ResetPanelControls(TWinControl* Parent);
  void BindControls(TWinControl* Parent);
  void WMGetDlgCode(TMessage& Message);
  std::unique_ptr<TDataLink> FDataLink;
  TDBCtrlPanel* FPanel = nullptr;
  int FRowCount = 3;
  int FColCount = 1;
  TColor FSelectedColor = clNone;
  bool FPainting = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  END_MESSAGE_MAP(TCustomControl)
};
