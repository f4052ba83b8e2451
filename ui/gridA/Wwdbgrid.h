// TwwDBGrid: the data grid the windows place on their forms. Adds frozen data
// columns (FixedCols), the column layout kept in the registry or an INI file
// (IniAttributes), the Selected list kept in step with the dataset, and the
// selection of several records.
#pragma once

#include "Wwdbigrd.h"
#include "Wwexport.h"

class TwwDBGrid;
class TwwMemoDialog;
class TwwDBCustomDateTimePicker;
class TwwDBRichEdit;

// Where and whether the column layout is kept.
class TwwIniAttributes : public TPersistent {
  QUILLA_CLASS(TwwIniAttributes, TPersistent)
 public:
  explicit TwwIniAttributes(TwwDBGrid* Grid = nullptr) : FGrid(Grid) {}
  void Assign(TPersistent* Source) override;
  bool Enabled = false;
  bool SaveToRegistry = false;
  // The set name, or the global settings' INI file, or the program's name with ".ini".
  String FileName() const;
  void SetFileName(const String& Value) { FFileName = Value; }
  // The set name, or the form's name followed by the grid's.
  String SectionName() const;
  void SetSectionName(const String& Value) { FSectionName = Value; }
  String Delimiter = ";;";
  bool CheckNewFields = false;
  String FormName;

 private:
  TwwDBGrid* FGrid;
  String FFileName;
  String FSectionName;
};

QUILLA_ENUM(TwwMemoAttribute, mSizeable, mWordWrap, mGridShow, mViewOnly, mDisableDialog)
using TwwMemoAttributes = Set<TwwMemoAttribute>;

class TwwDBGrid : public TwwCustomDBGrid {
  QUILLA_CLASS(TwwDBGrid, TwwCustomDBGrid)
 public:
  explicit TwwDBGrid(TComponent* AOwner);
  ~TwwDBGrid() override;

  // Frozen data columns, the indicator not counted.
  int FixedCols() const { return FFixedCols; }
  void SetFixedCols(int Value);
  void SetTitleColor(TColor Value) override;
  TwwMemoAttributes MemoAttributes() const { return FMemoAttributes; }
  void SetMemoAttributes(TwwMemoAttributes Value);
  TwwIniAttributes* IniAttributes() const { return FIniAttributes.get(); }
  void SetIniAttributes(TwwIniAttributes* Value) { FIniAttributes->Assign(Value); }
  bool LoadAllRTF = false;
  bool DisableThemes = false;
  // The grid's column count, the indicator included.
  int GetColCount() const { return ColCount(); }
  // The cell under a point (as MouseCell; right to left with frozen columns
  // the column is found by scanning the column rectangles).
  TGridCoord CellAtPoint(int X, int Y);

  // Restores Selected from the stored layout / stores it.
  virtual void LoadIniAttributes();
  virtual void SaveIniAttributes();
  void ApplySelected() override;

  // --- records picked with dgMultiSelect, by bookmark
  int SelectedCount() const { return static_cast<int>(FSelectedList.size()); }
  const TBookmark& SelectedBookmark(int Index) const { return FSelectedList.at(Index); }
  void SelectRecord() override;
  void UnselectRecord() override;
  void UnselectAll() override;
  void SelectAll();
  bool IsSelectedRecord();
  bool IsCurrentRecordSelected() override { return IsSelectedRecord(); }
  bool IsRowSelected(int DataRow) override;
  void SelectRecordRange(const TBookmark& A, const TBookmark& B);
  void UnselectRecordRange(const TBookmark& A, const TBookmark& B);

  TwwExportOptions* ExportOptions() const { return FExportOptions.get(); }
  void SetExportOptions(TwwExportOptions* Value) { FExportOptions->Assign(Value); }
  virtual void DoExportField(TField* Field, bool& Accept) { OnExportField(this, Field, Accept); }
  virtual void DoExportSYLKFormat(TField* Field, String& Format) { OnExportSYLKFormat(this, Field, Format); }
  TClosure<void(TwwDBGrid* Grid, TField* Field, bool& Accept)> OnExportField;
  TClosure<void(TwwDBGrid* Grid, TField* Field, String& SYLKFormat)> OnExportSYLKFormat;

  // Flips a check-box cell of the current record.
  void ToggleCheckBox(int DataCol);
  // Edits the current memo cell in the memo dialog.
  void OpenMemoDialog();
  String GetCellText(int DataCol) override;
  TClosure<void(TwwDBGrid* Grid, TwwMemoDialog* MemoDialog)> OnMemoOpen;
  TClosure<void(TwwDBGrid* Grid, bool Cancel)> OnMemoClose;

  // --- controls of the form embedded in cells
  // After every paint: shows (and with dgAlwaysShowEditor focuses) the
  // current cell's control, or drops it for a cell the editor serves.
  virtual void ShowCellControl();
  void HideCellControl() override;
  // Gives the current cell its control, or the date-time picker to a date column.
  virtual void AttachCellControl();
  // Binds every control named in the control types to the grid.
  void AttachCellControls();
  virtual TwwDBCustomDateTimePicker* CreateDateTimePicker();
  virtual void DoCreateDateTimePicker(TwwDBCustomDateTimePicker* Picker) { OnCreateDateTimePicker(this, Picker); }
  TClosure<void(TObject* Sender, TwwDBCustomDateTimePicker* ADateTimePicker)> OnCreateDateTimePicker;
  bool IsControlCell(int DataCol, int DataRow) override;

  using TwwSelectRecordEvent = TClosure<void(TwwDBGrid* Grid, bool Selecting, bool& Accept)>;
  TwwSelectRecordEvent OnMultiSelectRecord;
  TwwSelectRecordEvent OnMultiSelectAllRecords;

 protected:
  virtual void ApplyFixedCols();
  void ApplyColumnWidths() override;
  void LinkActive(bool Value) override;
  void RefreshFieldLayout();
  void Loaded() override;
  void CreateWnd() override;
  void RefreshSelectionFlags() override;
  void DblClick() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool IsCheckBoxColumn(int DataCol) const;
  bool IsSelectedCheckBoxColumn(int DataCol) const;
  void ColEnter() override;
  void ColExit() override;
  void ColumnMoved(int FromIndex, int ToIndex) override;
  void UpdateData() override;
  void DoExit() override;
  void Paint() override;
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  void KeyPress(char& Key) override;
  void WideKeyPress(UINT& Key) override;
  bool CharToCellControl(UINT Code);
  void TopLeftChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MarkRecordRange(const TBookmark& A, const TBookmark& B, bool Select);

 private:
  int FFixedCols = 0;
  TwwMemoAttributes FMemoAttributes{mSizeable, mWordWrap};
  std::unique_ptr<TwwIniAttributes> FIniAttributes;
  std::unique_ptr<TwwExportOptions> FExportOptions;
  bool FLayoutLoadPending = true;
  bool FInRefresh = false;
  bool FInLinkActive = false;
  std::vector<TBookmark> FSelectedList;
  std::vector<bool> FRowSelected;
  TBookmark FAnchor;
  void BindCellControl(TWinControl* Control, const String& FieldName, bool Attaching);
  String RichTextCellText(TField* Field);
  void ForwardClickToCellControl(int X, int Y);
  bool FCellControlsAttached = false;
  bool FPlacedInPaint = false;
  bool FHidingControl = false;
  bool FInUpdateData = false;
  // The hidden rich edit that turns rich-text cells into their plain text.
  TwwDBRichEdit* FRichEdit = nullptr;
};
