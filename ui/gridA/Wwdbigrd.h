// TwwCustomDBGrid: the data grid of grid family A. One record a row, kept in
// step with its dataset through TwwGridDataLink; columns from the dataset's
// visible fields (UseTFields) or from the Selected list ("name TAB width TAB
// title TAB readonly TAB group"); a title row, an indicator column, frozen
// columns, alternating and current-row colours, in-place editing with
// picture masks and ditto, keyboard, mouse and wheel navigation.
//
// Grid coordinates: column 0 is the indicator when dgIndicator is set, row 0
// the title row when dgTitles is set; the data columns and rows follow. A data
// row is the index of the record in the data link's window of buffered records.
#pragma once

#include <memory>
#include <vector>

#include "WwRowPictures.h"
#include "Wwcommon.h"
#include "Wwtypes.h"
#include "classes/ComponentRef.h"
#include "db/DB.h"
#include "vcl/Grids.h"
#include "vcl/ActnList.h"
#include "vcl/ImgList.h"
#include "vcl/Buttons.h"
#include "vcl/Timer.h"

// The grid's option names are those of the platform's own data grid; they live
// in a namespace of their own so that both grids can be used in one unit.
namespace wwgrid {
QUILLA_ENUM(TwwDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines,
            dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgWordWrap,
            dgPerfectRowFit, dgMultiSelect, dgShowFooter, dgFooter3DCells, dgNoLimitColSize, dgTrailingEllipsis,
            dgShowCellHint, dgTabExitsOnLastCol, dgFixedResizable, dgFixedEditable, dgProportionalColResize,
            dgRowResize, dgRowLinesDisableFixed, dgColLinesDisableFixed, dgFixedProportionalResize,
            dgHideBottomDataLine, dgDblClickColSizing)
}  // namespace wwgrid
using wwgrid::TwwDBGridOption;
using TwwDBGridOptions = Set<TwwDBGridOption>;

QUILLA_ENUM(TwwDBGridKeyOption, dgEnterToTab, dgAllowDelete, dgAllowInsert)
using TwwDBGridKeyOptions = Set<TwwDBGridKeyOption>;
QUILLA_ENUM(TwwGridLineStyle, glsDynamic, glsSingle)
QUILLA_ENUM(TwwPadColumnStyle, pcsPadHeaderAndData, pcsPlain, pcsPadHeader)
QUILLA_ENUM(TIndicatorColorType, icBlack, icYellow)
QUILLA_ENUM(TwwMultiSelectOption, msoAutoUnselect, msoShiftSelect)
using TwwMultiSelectOptions = Set<TwwMultiSelectOption>;
QUILLA_ENUM(TwwEditControlOption, ecoCheckboxSingleClick, ecoSearchOwnerForm, ecoDisableCustomControls,
            ecoDisableDateTimePicker, ecoDisableEditorIfReadOnly)
using TwwEditControlOptions = Set<TwwEditControlOption>;
QUILLA_ENUM(TwwBackgroundDrawStyle, bdsTile, bdsStretch, bdsTopLeft, bdsCenter)
QUILLA_ENUM(TwwAlternatingRowRegion, arrFixedColumns, arrDataColumns, arrActiveDataColumn)
using TwwAlternatingRowRegions = Set<TwwAlternatingRowRegion>;
QUILLA_ENUM(TwwBackgroundOption, coFillDataCells, coBlendFixedRow, coBlendFixedColumn, coBlendActiveRecord,
            coBlendAlternatingRow)
using TwwBackgroundOptions = Set<TwwBackgroundOption>;
QUILLA_ENUM(TwwDittoOption, wwdoSkipBlobFields, wwdoSkipReadOnlyFields, wwdoSkipHiddenFields)
QUILLA_ENUM(TwwDittoDirection, wwDittoPrior, wwDittoNext, wwDittoPriorOrNext)
using TwwDittoOptions = Set<TwwDittoOption>;

// The grid family's value for "no colour".
constexpr TColor wwclNone = static_cast<TColor>(0x1FFFFFFF);

class TwwCustomDBGrid;
class TwwBitmap;

// The button in a grid's indicator corner: the grid takes it as its
// IndicatorButton and makes the indicator column as wide as the button.
class TwwIButton : public TSpeedButton {
  QUILLA_CLASS(TwwIButton, TSpeedButton)
 public:
  explicit TwwIButton(TComponent* AOwner) : TSpeedButton(AOwner) {}
  // Left and top are never positive; in a right-to-left grid the button sits
  // at the right edge.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

 protected:
  void Loaded() override;
};

// The window that shows the whole text of a cell that does not fit.
class TwwGridHintWindow : public THintWindow {
  QUILLA_CLASS(TwwGridHintWindow, THintWindow)
 public:
  explicit TwwGridHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}
  TField* Field = nullptr;
  TAlignment Alignment = taLeftJustify;
  bool WordWrap = true;
  // The size the text takes in the window's font, wrapped (with WordWrap) at MaxWidth.
  TRect MeasureText(const String& Text, int MaxWidth, int MaxHeight);

 protected:
  void Paint() override;
};

// The colours of the grid lines.
class TwwGridLineColors : public TPersistent {
  QUILLA_CLASS(TwwGridLineColors, TPersistent)
 public:
  explicit TwwGridLineColors(TwwCustomDBGrid* Grid = nullptr) : FGrid(Grid) {}
  void Assign(TPersistent* Source) override;
  TColor DataColor = clSilver;
  TColor HighlightColor = clBtnHighlight;
  TColor ShadowColor = clBtnShadow;
  TColor FixedColor = clBlack;

 private:
  TwwCustomDBGrid* FGrid;
};

// Every other row's colour, the current row's colour and a background picture
// with its tinted copies, prepared before painting.
class TwwGridPaintOptions : public TPersistent {
  QUILLA_CLASS(TwwGridPaintOptions, TPersistent)
 public:
  explicit TwwGridPaintOptions(TwwCustomDBGrid* Grid = nullptr, TBitmap* PaintBitmap = nullptr);
  ~TwwGridPaintOptions() override;
  void Assign(TPersistent* Source) override;

  TPicture* BackgroundBitmap() const { return FBackgroundBitmap.get(); }
  void SetBackgroundBitmap(TPicture* Value);
  TwwBackgroundDrawStyle BackgroundDrawStyle() const { return FBackgroundDrawStyle; }
  void SetBackgroundDrawStyle(TwwBackgroundDrawStyle Value);
  TwwAlternatingRowRegions AlternatingRowRegions() const { return FAlternatingRowRegions; }
  void SetAlternatingRowRegions(TwwAlternatingRowRegions Value);
  bool FastRecordScrolling = true;
  TColor AlternatingRowColor() const { return FAlternatingRowColor; }
  void SetAlternatingRowColor(TColor Value);
  TColor ActiveRecordColor() const { return FActiveRecordColor; }
  void SetActiveRecordColor(TColor Value);
  TwwBackgroundOptions BackgroundOptions() const { return FBackgroundOptions; }
  void SetBackgroundOptions(TwwBackgroundOptions Value);

  TCanvas* PaintBitmapCanvas() const;
  // A background copy exists and the data cells show it.
  bool FillsDataCells() const;
  // Rebuilds the background and its tints when asked or when due.
  void PrepareBlendBitmaps(bool Force);
  bool RebuildNeeded() const { return FRebuild; }
  void MarkRebuild() { FRebuild = true; }

  // Set by the grid to its TitleColor.
  TColor FixedRowColor = clBtnFace;
  TColor FixedColumnColor = clBtnFace;
  TBitmap* BackgroundCopy() const { return FBackgroundCopy.get(); }
  TwwBitmap* ActiveRecordTint() const { return FActiveTint.get(); }
  TwwBitmap* AlternatingTint() const { return FAlternatingTint.get(); }
  TwwBitmap* FixedColumnTint() const { return FFixedColumnTint.get(); }
  TwwBitmap* FixedRowTint() const { return FFixedRowTint.get(); }

 private:
  void Changed(bool Rebuild);
  TwwCustomDBGrid* FGrid;
  TBitmap* FPaintBitmap;
  std::unique_ptr<TPicture> FBackgroundBitmap;
  TwwBackgroundDrawStyle FBackgroundDrawStyle = bdsTile;
  TwwAlternatingRowRegions FAlternatingRowRegions{arrFixedColumns, arrDataColumns, arrActiveDataColumn};
  TColor FAlternatingRowColor = wwclNone;
  TColor FActiveRecordColor = wwclNone;
  TwwBackgroundOptions FBackgroundOptions;
  bool FRebuild = true;
  std::unique_ptr<TBitmap> FBackgroundCopy;
  std::unique_ptr<TwwBitmap> FActiveTint, FAlternatingTint, FFixedColumnTint, FFixedRowTint;
};

// The keys that copy a value from the record above (ditto).
class TwwDittoAttributes : public TPersistent {
  QUILLA_CLASS(TwwDittoAttributes, TPersistent)
 public:
  void Assign(TPersistent* Source) override;
  TwwDittoDirection DittoDirection = wwDittoPrior;
  TShortCut ShortCutDittoField = 0;
  TShortCut ShortCutDittoRecord = 0;
  TwwDittoOptions Options;
};

// One data column: its field name and its footer text; the rest is read from
// the Selected entry or the field.
class TwwColumn {
 public:
  TwwColumn(TwwCustomDBGrid* Grid, const String& FieldName) : FGrid(Grid), FFieldName(FieldName) {}
  const String& FieldName() const { return FFieldName; }
  TwwCustomDBGrid* Grid() const { return FGrid; }
  bool IsSpare() const { return FFieldName.empty(); }
  String FooterValue() const { return FFooterValue; }
  void SetFooterValue(const String& Value);
  int DisplayWidth() const;
  void SetDisplayWidth(int Value);
  String DisplayLabel() const;
  bool ReadOnly() const;
  String GroupName() const;
  // Per-row line flags of the painted rows: bit 0 no bottom line, bit 1 no top line.
  std::vector<unsigned char> RowFlags;

 private:
  friend class TwwCustomDBGrid;
  // The Selected entry's parts (empty when the column has no entry).
  std::vector<String> Parts() const;
  TwwCustomDBGrid* FGrid;
  String FFieldName;
  String FFooterValue;
};

// The grid's link: a map from data columns to fields, the typed-text flag and
// the in-commit flag.
class TwwGridDataLink : public TDataLink {
  QUILLA_CLASS(TwwGridDataLink, TDataLink)
 public:
  explicit TwwGridDataLink(TwwCustomDBGrid* Grid = nullptr);
  // Maps the next data column to a field; false when the dataset has none of the name.
  bool AddMapping(const String& FieldName);
  TField* Fields(int Index) const;
  int FieldCount() const { return static_cast<int>(FFieldMap.size()); }
  void ClearMapping() { FFieldMap.clear(); }
  bool DefaultFields() const;
  // Escape: gives back the field's text, or cancels the record.
  void Reset();
  bool Modified = false;
  bool InUpdateData = false;

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int Distance) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void EditingChanged() override;
  void UpdateData() override;
  void CheckBrowseMode() override;
  void FocusControl(TField** Field) override;

 private:
  TwwCustomDBGrid* FGrid;
  std::vector<TField*> FFieldMap;
};

// What the cell being painted is, for OnBeforeDrawCell and OnAfterDrawCell.
class TwwCustomDrawGridCellInfo : public TObject {
  QUILLA_CLASS(TwwCustomDrawGridCellInfo, TObject)
 public:
  TRect Rect{};
  TField* Field = nullptr;
  TGridDrawState State;
  int DataCol = 0;
  int DataRow = 0;
  bool PaintBackground = true;
  bool PaintTopLine = true;
  bool PaintBottomLine = true;
  bool ShowCellText = true;
};

struct TwwTitleImageAttributes {
  int ImageIndex = -1;
  TAlignment Alignment = taRightJustify;
  int Margin = 3;
};

using TwwCalcCellColorsEvent = TClosure<void(TObject* Sender, TField* Field, TGridDrawState State, bool Highlight,
                                             TFont* AFont, TBrush* ABrush)>;
using TwwCalcTitleAttributesEvent = TClosure<void(TObject* Sender, const String& AFieldName, TFont* AFont,
                                                  TBrush* ABrush, TAlignment& ATitleAlignment)>;
using TwwCalcTitleImageEvent = TClosure<void(TObject* Sender, TField* Field, TwwTitleImageAttributes& Attributes)>;
using TwwDrawDataCellEvent = TClosure<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
using TwwDrawTitleCellEvent =
    TClosure<void(TObject* Sender, TCanvas* Canvas, TField* Field, const TRect& Rect, bool& DefaultDrawing)>;
using TwwDrawGroupHeaderCellEvent = TClosure<void(TObject* Sender, TCanvas* Canvas, const String& GroupHeaderName,
                                                  const TRect& Rect, bool& DefaultDrawing)>;
using TwwDrawFooterCellEvent = TClosure<void(TObject* Sender, TCanvas* Canvas, const TRect& FooterCellRect,
                                             TField* Field, const String& FooterText, bool& DefaultDrawing)>;
using TwwDrawCellEvent = TClosure<void(TObject* Sender, TwwCustomDrawGridCellInfo* DrawCellInfo)>;
using TwwLeftColChangedEvent = TClosure<void(TObject* Sender, int NewLeftCol)>;
using TwwFieldChangedEvent = TClosure<void(TObject* Sender, TField* Field)>;
using TwwColWidthChangedEvent = TClosure<void(TObject* Sender, int Column)>;
using TwwColumnMovedEvent = TClosure<void(TObject* Sender, int FromIndex, int ToIndex)>;
using TwwTitleButtonClickEvent = TClosure<void(TObject* Sender, const String& AFieldName)>;
using TwwCheckValueEvent = TClosure<void(TObject* Sender, bool PassesPictureTest)>;
using TwwURLOpenEvent = TClosure<void(TObject* Sender, String& URLLink, TField* Field, bool& UseDefault)>;
using TwwCreateHintWindowEvent =
    TClosure<void(TObject* Sender, TwwGridHintWindow* HintWindow, TField* AField, TRect& R, bool& WordWrap,
                  int& MaxWidth, int& MaxHeight, bool& DoDefault)>;
using TwwDittoEvent =
    TClosure<void(TObject* Sender, TDataSet* DataSet, TField* Field, String& DittoValue, bool& AllowDitto)>;

class TwwCustomDBGrid : public TCustomGrid {
  QUILLA_CLASS(TwwCustomDBGrid, TCustomGrid)
 public:
  explicit TwwCustomDBGrid(TComponent* AOwner);
  ~TwwCustomDBGrid() override;

  // --- properties
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TwwGridDataLink* DataLink() const { return FDataLink.get(); }
  TwwDBGridOptions Options() const { return FOptions; }
  void SetOptions(TwwDBGridOptions Value);
  TwwDBGridKeyOptions KeyOptions = {dgAllowDelete, dgAllowInsert};
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool EditCalculated = false;
  bool UseTFields() const { return FUseTFields; }
  void SetUseTFields(bool Value);
  TStrings* Selected() const { return FSelected.get(); }
  void SetSelected(TStrings* Value);
  TColor TitleColor() const { return FTitleColor; }
  virtual void SetTitleColor(TColor Value);
  TFont* TitleFont() const { return FTitleFont.get(); }
  void SetTitleFont(TFont* Value);
  TAlignment TitleAlignment() const { return FTitleAlignment; }
  void SetTitleAlignment(TAlignment Value);
  int TitleLines() const { return FTitleLines; }
  void SetTitleLines(int Value);
  bool TitleButtons() const { return FTitleButtons; }
  void SetTitleButtons(bool Value);
  int RowHeightPercent() const { return FRowHeightPercent; }
  void SetRowHeightPercent(int Value);
  bool ShowHorzScrollBar() const { return FShowHorzScrollBar; }
  void SetShowHorzScrollBar(bool Value);
  bool ShowVertScrollBar() const { return FShowVertScrollBar; }
  void SetShowVertScrollBar(bool Value);
  TwwGridLineStyle LineStyle = glsDynamic;
  TwwGridLineColors* LineColors() const { return FLineColors.get(); }
  void SetLineColors(TwwGridLineColors* Value) { FLineColors->Assign(Value); }
  bool HideAllLines = false;
  TwwPadColumnStyle PadColumnStyle = pcsPadHeaderAndData;
  TwwGridPaintOptions* PaintOptions() const { return FPaintOptions.get(); }
  void SetPaintOptions(TwwGridPaintOptions* Value) { FPaintOptions->Assign(Value); }
  bool DisableThemesInTitle = false;
  TIndicatorColorType IndicatorColor() const { return FIndicatorIconColor == static_cast<TColor>(0x00FFFF) ? icYellow : icBlack; }
  void SetIndicatorColor(TIndicatorColorType Value);
  TColor IndicatorIconColor() const { return FIndicatorIconColor; }
  void SetIndicatorIconColor(TColor Value);
  // Either list may sit on another form: freed, it leaves the grid.
  TComponentRef<TCustomImageList> ImageList{[this] { Invalidate(); }};
  TComponentRef<TCustomImageList> TitleImageList{[this] { Invalidate(); }};
  TColor FooterColor() const { return FFooterColor; }
  void SetFooterColor(TColor Value);
  TColor FooterCellColor() const { return FFooterCellColor; }
  void SetFooterCellColor(TColor Value);
  int FooterHeight() const { return FFooterHeight; }
  void SetFooterHeight(int Value);
  TStrings* ControlType() const { return FControlType.get(); }
  void SetControlType(TStrings* Value) { FControlType->Assign(Value); }
  bool ControlInfoInDataset = true;
  TStrings* PictureMasks() const { return FPictureMasks.get(); }
  void SetPictureMasks(TStrings* Value) { FPictureMasks->Assign(Value); }
  bool PictureMaskFromDataSet = true;
  TwwEditControlOptions EditControlOptions{ecoSearchOwnerForm};
  TwwMultiSelectOptions MultiSelectOptions;
  TwwDittoAttributes* DittoAttributes() const { return FDittoAttributes.get(); }
  void SetDittoAttributes(TwwDittoAttributes* Value) { FDittoAttributes->Assign(Value); }
  int DragVertOffset = 15;
  String GroupFieldName() const { return FGroupFieldName; }
  void SetGroupFieldName(const String& Value);

  // --- events
  TwwCalcCellColorsEvent OnCalcCellColors;
  TwwCalcTitleAttributesEvent OnCalcTitleAttributes;
  TwwCalcTitleImageEvent OnCalcTitleImage;
  TwwDrawDataCellEvent OnDrawDataCell;
  TwwDrawTitleCellEvent OnDrawTitleCell;
  TwwDrawGroupHeaderCellEvent OnDrawGroupHeaderCell;
  TwwDrawFooterCellEvent OnDrawFooterCell;
  TwwDrawCellEvent OnBeforeDrawCell;
  TwwDrawCellEvent OnAfterDrawCell;
  TNotifyEvent OnBeforePaint;
  TNotifyEvent OnRowChanged;
  TNotifyEvent OnCellChanged;
  TNotifyEvent OnTopRowChanged;
  TNotifyEvent OnUpdateFooter;
  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;
  TwwLeftColChangedEvent OnLeftColChanged;
  TwwFieldChangedEvent OnFieldChanged;
  TwwColWidthChangedEvent OnColWidthChanged;
  TwwColumnMovedEvent OnColumnMoved;
  TwwTitleButtonClickEvent OnTitleButtonClick;
  TwwCheckValueEvent OnCheckValue;
  TwwURLOpenEvent OnURLOpen;
  TwwDittoEvent OnDitto;
  TwwCreateHintWindowEvent OnCreateHintWindow;

  // --- the indicator button and cell hints
  TwwIButton* IndicatorButton() const { return FIndicatorButton; }
  void SetIndicatorButton(TwwIButton* Value);
  void SetIndicatorWidth(int Value);
  // The hint window of the cell under the mouse (nullptr when none is shown).
  TwwGridHintWindow* CellHintWindow() const { return FHintWindow; }
  TGridCoord HintCell() const { return FHintCell; }
  virtual void HideCellHint();
  // One step of the hint timer: hides the hint when the mouse has left its
  // cell or rested there long enough.
  void HintTimerStep();

  // --- columns and fields
  int FieldCount() const { return FDataLink->FieldCount(); }
  TField* Fields(int Index) const { return FDataLink->Fields(Index); }
  // The field of a data column; nullptr when negative, past the map or inactive.
  TField* FieldAt(int DataCol) const;
  TField* SelectedField() const;
  int SelectedIndex() const { return DataColOf(Col()); }
  void SetSelectedIndex(int Value);
  int DataColOf(int ACol) const { return ACol - IndicatorOffset(); }
  int DataRowOf(int ARow) const { return ARow - TitleOffset(); }
  bool IsDataCell(int ACol, int ARow) const;
  // The cell under a client point; both -1 when either is outside.
  TGridCoord MouseCell(int X, int Y);
  TwwColumn* ColumnByIndex(int DataCol) const;
  TwwColumn* ColumnByName(const String& FieldName) const;
  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  bool HasIndicator() const { return FOptions.Contains(wwgrid::dgIndicator); }
  bool HasRowLines() const { return FOptions.Contains(wwgrid::dgRowLines) && !HideAllLines; }
  void InvalidateCurrentRow();
  void Invalidate() override;
  void InvalidateTitles();
  void UpdateRowCount();
  void UpdateScrollBar();
  void SyncCurrentRow();
  bool FocusGrid();
  // A link cell's text: display text before the first "#", the address after it.
  static void SplitURL(const String& Text, String& Display, String& Address);
  // Opens a link cell's address (web and mail addresses only).
  virtual void DoURLOpen(TField* Field);
  // The control type kind and parameters of a data column ("" and none without an entry).
  String ColumnControlKind(int DataCol) const {
    return DataCol >= 0 && DataCol < static_cast<int>(FColumnControls.size()) ? FColumnControls[DataCol].Kind
                                                                               : String();
  }
  std::vector<String> ColumnControlParameters(int DataCol) const {
    return DataCol >= 0 && DataCol < static_cast<int>(FColumnControls.size()) ? FColumnControls[DataCol].Parameters
                                                                               : std::vector<String>{};
  }
  bool IsURLColumn(int DataCol) const {
    return DataCol >= 0 && DataCol < static_cast<int>(FColumnControls.size()) &&
           SameText(FColumnControls[DataCol].Kind, "URL-Link");
  }
  // The text a data cell shows.
  virtual String GetCellText(int DataCol);
  // The text of the named field in the record before / after the current one.
  bool PriorRecordValue(const String& FieldName, String& Value);
  bool NextRecordValue(const String& FieldName, String& Value);
  // The background colour of the current row, or clHighlight without one.
  TColor HighlightColor() const;
  TCanvas* PaintCanvas();
  int IndicatorWidth() const { return FIndicatorWidth; }
  // Gives the current field the value of the record above (ditto).
  virtual bool DittoField(TField* Field, TwwDittoDirection Direction);
  // A ditto shortcut: true when the key was one.
  bool HandleDittoKey(WORD Key, TShiftState Shift);
  // Writes the editor's text into the field (through the picture mask).
  bool CommitEditText();
  // The grid's own key handling, for the in-place editor.
  void GridKeyDown(WORD Key, TShiftState Shift);
  void SetCachedEditText(const String& Text);
  // Puts the record into edit state for typing; false when it may not be changed.
  bool EditModify() { return CanEditModify(); }
  // The switches other Parts and the lookup controls use.
  bool FocusOnClick = true;
  bool WriteBackColWidths = true;
  bool InPlaceEditStarting = false;

  // Rows of data in sight (records of the data link's window that fit whole).
  int VisibleDataRowCount();
  // The space below each row: the grid line, or none when the grid draws
  // no lines across (neither row lines nor lines under the fixed rows) and
  // its rows lie edge to edge.
  int RowLineWidth() const;

  // --- controls of the form embedded in cells
  // The control type list in force: the dataset's when it publishes one (and
  // ControlInfoInDataset), else the grid's.
  TStrings* ControlTypeList() const;
  // A windowed control named in a control type entry ("Name" on the form,
  // "Frame.Name" inside a frame of the form, else "Owner.Name" among the
  // components of the dataset's owner); nullptr when there is none.
  TWinControl* FindControlByName(const String& Name);
  // The embedded control of a data cell: the control its field's first custom
  // entry names, else the grid's date-time picker for a date or time field.
  bool FindCellControl(int DataCol, int DataRow, TWinControl*& Control);
  // Embedded controls are usable now (an editable grid without row select,
  // or a column that shows its control anyway).
  bool CellControlActive();
  TWinControl* CurrentCellControl() const { return FCellControl; }
  TWinControl* DateTimePicker() const { return FDateTimePicker; }
  bool CanEdit() const { return FOptions.Contains(wwgrid::dgEditing) && !FReadOnly; }
  // A cell's rectangle with the full column width; data rows of the default height.
  TRect DrawCellRect(int ACol, int ARow);
  // The current cell's control or a control inside it has the focus.
  bool CellControlFocused() const;
  // The key hook of focused grids is installed (for all grids of the thread).
  static bool KeyboardHookInstalled();
  // Reads the picture stored in a blob field (after its 8-byte header when it
  // has one); the bitmap stays empty when the field holds none.
  static void LoadBlobBitmap(TBitmap* Bitmap, TField* Field);
  // The raster operation a "Bitmap" entry names; SRCCOPY for anything else.
  static TCopyMode CopyModeFromName(const String& Name);

 protected:
  friend class TwwGridDataLink;
  friend class TwwColumn;
  int IndicatorOffset() const { return FOptions.Contains(wwgrid::dgIndicator) ? 1 : 0; }
  int TitleOffset() const { return FOptions.Contains(wwgrid::dgTitles) ? 1 : 0; }

  // --- layout
  virtual void LayoutChanged();
  virtual void BuildColumnMap();
  virtual void ApplyColumnWidths();
  virtual void CalcRowHeights();
  virtual void ApplySelected() {}
  virtual bool UsesProportionalWidths() const;
 public:
  // Proportional sizing: the columns (right of the one being sized, or all)
  // share the client width in proportion to their design widths.
  virtual void DistributeWidths();
  // Fits a column to the widest text of the records in sight (within half the grid's width).
  void AutoFitColumn(int ACol);
  // A Selected entry rebuilt with another width (name, width, title, flag, group).
  static String SelectedEntryWithWidth(const String& Entry, int Chars);
  // Forgets the design widths (they are taken again at the next layout).
  void ClearDesignWidths() { FDesignWidths.clear(); }
  const std::vector<int>& DesignWidths() const { return FDesignWidths; }

 protected:
  // --- data link reactions
  virtual void LinkActive(bool Value);
  virtual void DataChanged();
  // Row by row repainting after a change of the data: each data row's place
  // remembers what it showed when last painted, and a change repaints the
  // places that now show something else (a new line, the current row
  // moving) instead of the whole grid. Only for grids whose cells show
  // their record and nothing else: no drawing events, groups, several
  // selected rows, pictures behind the cells, or controls over them.
  bool RepaintsByRows();
  // The look every row shares, and what the place of a data row shows (its
  // record made active first).
  String ShownLook();
  String ShownRecord(int DataRow);
  void InvalidateChangedRows();
  void RowsMayHaveChanged();
  void WMPaint(TMessage& Message);
  // The key of a data row's picture: its place, whether it is the last row
  // (the column lines end there) and what it shows.
  static String RowPictureKey(int Place, bool Last, const String& Shown);
  // What else the pixels of a data row depend on: the font, the colours and
  // the line settings (some of them can be set without a repaint).
  String RowPictureLook();
  // Whether all that waits to be painted is what the grid asked for itself
  // as it followed its data.
  bool OnlyOwnUpdate();
  // InvalidateCell (or InvalidateRow for a column below 0), as the grid's
  // own asking.
  void InvalidateOwnCell(int ACol, int ARow);
  virtual void DataScrolled(int Distance);
  virtual void RecordChanged(TField* Field);
  virtual void RefreshRecord(TField* Field);
  virtual void CheckRecordChanged();
  virtual void DoRowChanged();
  virtual void DoCellChanged();
  virtual void DoTopRowChanged();
  virtual void DoFieldChanged(TField* Field);
  virtual void UpdateData();
  virtual void ColEnter();
  virtual void ColExit();
  // --- hooks of the published grid
  virtual void RefreshSelectionFlags() {}
  virtual void HideCellControl() {}
  virtual void UnselectAll() {}
  virtual void SelectRecord() {}
  virtual void UnselectRecord() {}
  virtual bool IsRowSelected(int /*DataRow*/) { return false; }
  virtual bool IsCurrentRecordSelected() { return false; }
  virtual bool IsControlCell(int /*DataCol*/, int /*DataRow*/) { return false; }
  virtual bool IsMemoCell(int DataCol);
  virtual void DoTitleButtonClick(const String& FieldName) { OnTitleButtonClick(this, FieldName); }
  virtual TwwGridHintWindow* CreateCellHint(TField* Field);
  virtual void DoCreateHintWindow(TwwGridHintWindow* HintWindow, TField* Field, TRect& R, bool& WordWrap,
                                  int& MaxWidth, int& MaxHeight, bool& DoDefault) {
    OnCreateHintWindow(this, HintWindow, Field, R, WordWrap, MaxWidth, MaxHeight, DoDefault);
  }
  // The hint of the cell under the mouse, shown when its text does not fit.
  void UpdateCellHint(int X, int Y);
  // --- painting
  virtual bool IsHighlighted(int DataCol, int DataRow, TGridDrawState State);
  virtual void CalcCellColors(TField* Field, TGridDrawState State, bool Highlight, TFont* AFont, TBrush* ABrush);
  virtual void CalcTitleAttributes(const String& FieldName, TFont* AFont, TBrush* ABrush,
                                   TAlignment& ATitleAlignment);
  // Paints a check-box or image cell; false for a cell drawn as text.
  virtual bool PaintControlTypeCell(int ACol, int ARow, const TRect& ARect, TGridDrawState State, TField* Field);
  virtual void PaintCheckBox(const TRect& Box, bool Checked);
  // The brush and font of a data cell (highlight, then OnCalcCellColors); true when highlighted.
  bool SetCellColors(int ACol, int DataRow, TField* Field, TGridDrawState State);
  // A control type entry's parts (field name; kind; parameters).
  static std::vector<String> SplitControlTypeEntry(const String& Entry);
  static bool IsDateTimeField(TField* Field);
  // Paints the picture of a "Bitmap" cell.
  void PaintBitmapCell(int ACol, int ARow, const TRect& ARect, TGridDrawState State, TField* Field);
  // Takes the current cell's control and lays it over the cell.
  virtual void PlaceCellControl();
  // Paints a picture of an embedded control into a cell.
  void PaintControlImage(TWinControl* Control, TField* Field, const TRect& Rect, TGridDrawState State);
  void InstallKeyboardHook();
  void RemoveKeyboardHook();
  // The control type entry of a field (kind and parameters), from the dataset's list or the grid's.
  virtual void GetControlInfo(const String& FieldName, String& Kind, String& Parameters);
  // Rebuilds the per-column control types.
  void CacheColumnControls();
  struct TColumnControl {
    String Kind;
    std::vector<String> Parameters;
    // The form's control that a custom kind embeds, and whether it shows in every row.
    TWinControl* Control = nullptr;
    bool ShowAlways = false;
  };
  std::vector<TColumnControl> FColumnControls;
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  void Paint() override;
  virtual void PaintFooter();
  // The footer band below the data rows (empty without dgShowFooter).
  TRect GetFooterRect();
  int FooterBandHeight();
  TRect GroupHeaderRect(int ACol);
  void FillDataCell(const TRect& Rect, int Row, TColor Color);
  void FillFixedCell(const TRect& Rect, int Row, TColor Color);
  void DrawTitleText(const String& Text, TAlignment Alignment, bool Transparent);
  void PaintIndicator(int DataRow, const TRect& Rect);

  // --- editing
  TInplaceEdit* CreateEditor() override;
  bool CanEditAcceptKey(char Key) override;
 public:
  // Whether the current cell's field takes a typed character.
  bool CanEditAcceptChar(char32_t Ch);
 protected:
  bool CanEditModify() override;
  bool CanEditShow() override;
  bool CellTakesEditor();
  String GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const String& Value) override;
  String GetEditMask(int ACol, int ARow) override;
  int GetEditLimit() override;
  void ShowEditorIfAllowed();

  // --- navigation
  void NextRow(bool Append);
  void PriorRow();
  void TabToColumn(bool Forward);
  bool ConfirmDelete();
  void MoveByRows(int Distance);

  bool SelectCell(int ACol, int ARow) override;
  void TopLeftChanged() override;
  void ColWidthsChanged() override;
  void ColumnMoved(int FromIndex, int ToIndex) override;
  // Column dragging by its title: armed by a press on a scrolling column's
  // title, started once the mouse moves more than 2 pixels, it shows a
  // floating picture of the title and drop arrows, scrolls the columns near
  // the edges and moves the column (or group) on release.
  void DragColumn(int X, int Y);
  // Makes a column fully visible by changing the left column.
  void ScrollColumnIntoView(int ACol);
  // Moves columns for a drop that involves group headers: a whole group, a
  // column within its group, or a column dropped onto a group (placed before
  // or after the whole group).
  void MoveWithGroups(int Source, int Target);
  void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                       TGridDrawInfo& FixedInfo) override;
  void TimedScroll(TGridScrollDirection Direction) override;

  void Loaded() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Resize() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void WideKeyPress(UINT& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void DoEnter() override;
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  std::unique_ptr<TwwGridDataLink> FDataLink;
  std::vector<std::unique_ptr<TwwColumn>> FColumns;
  std::unique_ptr<TwwColumn> FSpareColumn;
  TwwDBGridOptions FOptions;
  bool FUseTFields = true;
  bool FReadOnly = false;
  bool FFocused = false;
  int FLayoutLock = 0;
  int FLayoutDepth = 0;
  bool FInRowCount = false;
  int FPrevCol = -1;
  bool FPendingColEnter = false;
  bool FSuppressCellChanged = false;
  bool FRowParity = false;
  TBookmark FLastBookmark;
  bool FHasLastBookmark = false;
  int FPressedTitle = -1;
  int FTitleDownCol = -1;
  // A column drag took place during the current press.
  bool FTitleMoved = false;
  String FCachedEditText;
  bool FFieldNotified = false;
  TGridCoord FURLHover{-1, -1};
  // The cell being painted.
  std::unique_ptr<TwwCustomDrawGridCellInfo> FCellInfo;
  bool FBrushChanged = false;
  bool FWhiteBackground = false;
  int FPaintDataRow = -1;
  std::vector<String> FShownRows;
  // What InvalidateChangedRows read for each place (with the look it read
  // them in), for the paint that follows at once to use.
  std::vector<String> FReadRows;
  String FReadLook;
  // Pictures of painted rows. They are put back only in a paint the grid
  // asked for itself after a data change (`FPutRowPictures`), and
  // forgotten when the grid is invalidated whole or painted for any other
  // reason (a property or the screen may have changed what a row looks
  // like). `FOwnInvalid` is what the grid itself asked to repaint since the
  // last paint.
  TwwRowPictures FRowPictures;
  bool FPutRowPictures = false;
  bool FTakeRowPictures = false;
  TRect FOwnInvalid{};
  // A change of the data is sorting out which rows to repaint: the grid's
  // own requests to repaint everything wait.
  bool FRowsOnly = false;
  // The data changed since the last paint: the rows showing something else
  // are found when the grid is painted next.
  bool FRowsPending = false;
  // The font last put on the canvas while cells are painted, and whether a cell changed it since.
  TFont* FCanvasFont = nullptr;
  bool FCanvasFontTouched = false;
  // The current record's data row while the rows are painted.
  int FPaintActive = -1;
  int CurrentDataRow() const { return FPaintActive >= 0 ? FPaintActive : FDataLink->ActiveRecord(); }
  TRect FUpdateRect{};
  // Data rows hold one text line (decided once per layout).
  bool FOneLineRows = true;
  std::unique_ptr<TBitmap> FPaintBitmap;
  // Columns that Tab stops at.
  std::vector<bool> FTabStops;
  // The control embedded in the current cell, and the grid's date-time picker.
  TWinControl* FCellControl = nullptr;
  TWinControl* FDateTimePicker = nullptr;
  TwwIButton* FIndicatorButton = nullptr;
  // The design widths of proportional sizing (empty until first used), and
  // the column being sized by mouse (-1 when none).
  std::vector<int> FDesignWidths;
  int FSizingColumn = -1;
  // The row being sized by mouse (-1 when none), the row percent designed,
  // and whether the last double click fitted a column.
  int FSizingRow = -1;
  int FDesignRowHeightPercent = 100;
  bool FAutoFitted = false;
  // The kind of the title drag under way: a whole group by its header, or one
  // column of a group by its own title.
  bool FGroupDrag = false;
  bool FInGroupDrag = false;
  // The column drag under way (Armed from the press, Active once it started).
  struct TColumnDrag {
    bool Armed = false;
    bool Active = false;
    int Source = -1;
    int Target = -1;
    TPoint Start{};
    TPoint Mouse{};
    int OffsetX = 0;     // the mouse's offset within the dragged title part
    int PartTop = 0;     // the part's top within the title cell
    TRect Picture{};     // where the floating picture shows
    int Direction = 0;   // 1 right, -1 left, 0 not moved yet
    int RightLimit = 0;  // the automatic scroll to the right starts 10 pixels before it
    bool ShowArrows = false;
    std::unique_ptr<TBitmap> Image;
  };
  TColumnDrag FDrag;
  static constexpr UINT_PTR kDragTimer = 1;
  void StartColumnDrag();
  void DragMoveTo(int X, int Y);
  void DragTimer();
  void EndColumnDragAt(int X, int Y);
  void CancelColumnDrag();
  // The drop column for the picture's left edge (step of the arrows).
  int DragTargetAt(int X);
  // The first and last grid column of the group a grouped column lies in.
  void GroupSpan(int ACol, int& First, int& Last);
  void PaintDragFeedback();
  void InvalidateDragPicture();
  // Paints a title cell (or the group of one) into the drag picture.
  void PaintDragImage(const TRect& Part, int FirstCol, int LastCol);
  // The vertical offset of the indicator button in the title row.
  int FIndicatorButtonOffset = 2;
  // The cell hint: its cell, window, timer and the timer's ticks.
  TGridCoord FHintCell{-1, -1};
  TwwGridHintWindow* FHintWindow = nullptr;
  TTimer* FHintTimer = nullptr;
  int FHintTicks = 0;
  bool FFreeingHint = false;
  // The cursor saved while the hand cursor shows over a link cell.
  TCursor FSavedCursor = crDefault;
  bool FHandCursor = false;

 private:
  void WMVScroll(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void HintTimer(TObject* Sender);
  void WMEraseBkgnd(TMessage& Message);
  void WMTimer(TMessage& Message);
  void WMCancelMode(TMessage& Message);
  void TitleFontChanged(TObject* Sender);
  TGridOptions GridOptions() const;
  void PaintRowCells(int Row, int Col0, int Col1, int X0, int Y, int XLimit, bool FixedBand);

  std::unique_ptr<TStringList> FSelected;
  std::unique_ptr<TFont> FTitleFont;
  std::unique_ptr<TwwGridLineColors> FLineColors;
  std::unique_ptr<TwwGridPaintOptions> FPaintOptions;
  std::unique_ptr<TwwDittoAttributes> FDittoAttributes;
  std::unique_ptr<TStringList> FControlType;
  std::unique_ptr<TStringList> FPictureMasks;
  TColor FTitleColor = clBtnFace;
  TAlignment FTitleAlignment = taLeftJustify;
  int FTitleLines = 1;
  bool FTitleButtons = false;
  int FRowHeightPercent = 100;
  bool FShowHorzScrollBar = true;
  bool FShowVertScrollBar = true;
  TColor FIndicatorIconColor = clBlack;
  TColor FFooterColor = clBtnFace;
  TColor FFooterCellColor = clBtnFace;
  int FFooterHeight = 0;
  int FIndicatorWidth = 11;
  String FGroupFieldName;
  // The indicator glyphs (arrow, edit, insert, picked, picked arrow), shared by all grids.
  static int SharedCount;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_VSCROLL, TMessage, WMVScroll)
    VCL_MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(WM_TIMER, TMessage, WMTimer)
    VCL_MESSAGE_HANDLER(WM_CANCELMODE, TMessage, WMCancelMode)
    VCL_MESSAGE_HANDLER(WM_PAINT, TMessage, WMPaint)
  END_MESSAGE_MAP(TCustomGrid)
};
