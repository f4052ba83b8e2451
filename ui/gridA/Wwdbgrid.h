// TwwDBGrid: the data grid the windows place on their forms. Adds frozen data
// columns (FixedCols), the column layout kept in the registry or an INI file
// (IniAttributes), the Selected list kept in step with the dataset, and the
// selection of several records.
#pragma once

#include "Wwdbigrd.h"
#include "Wwexport.h"

class TwwDBGrid;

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
  // The cell under a point (as MouseCell).
  TGridCoord CellAtPoint(int X, int Y) { return MouseCell(X, Y); }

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
};
