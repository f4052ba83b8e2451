// The data grid of grid family B: the records of a data source's dataset in
// rows, one column object per shown field, a title row (several levels when
// captions hold "|"), an indicator column, footer rows with sums, counts,
// field values or fixed texts kept current by the grid's sum list, even and
// odd row colours, selections of records, rectangles, columns or everything,
// keyboard and mouse navigation and tool tips for cut texts.
//
// Columns, titles, footers and defaults live in DBGridEhColumns.cpp; the
// grid's model, data link, layout and painting in DBGridEh.cpp; keys, mouse,
// selection and tool tips in DBGridEhInput.cpp.
#pragma once

#include <memory>
#include <vector>

#include "classes/ComponentRef.h"
#include "db/DB.h"
#include "gridB/DBGridEhSumList.h"
#include "gridB/DBGridEhTitleTree.h"
#include "gridB/DbUtilsEh.h"
#include "gridB/EditButtonsEh.h"
#include "gridB/GridsEh.h"
#include "gridB/PropFilerEh.h"
#include "gridB/ToolCtrlsEh.h"
#include "vcl/Forms.h"  // TScrollBarKind

class TCustomDBGridEh;
class TColumnEh;
class TDBGridColumnsEh;
class TColumnDropDownBoxEh;
class TSpecRowEh;
class TCustomImageList;
class TChangeLink;
class TScrollBar;
class TEdit;
class TListBox;
class TDBGridEhStyle;

QUILLA_ENUM(TColumnKindEh, ckSimple, ckPickList, ckLookup, ckKeyPickList, ckImages, ckCheckbox)
QUILLA_ENUM(TFooterValueType, fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText)
QUILLA_ENUM(TTextLayoutEh, tlTopEh, tlCenterEh, tlBottomEh)
QUILLA_ENUM(TTextOrientationEh, tohHorizontal, tohVertical)
// The main button of a column's cell editor: cbsAuto follows the column's
// kind (a drop-down for lists and lookups, none otherwise).
QUILLA_ENUM(TColumnButtonStyleEh, cbsAuto, cbsEllipsis, cbsNone, cbsUpDown, cbsDropDown)
QUILLA_ENUM(TSortMarkerEh, smNoneEh, smDownEh, smUpEh)
QUILLA_ENUM(TDBGridEhOption, dghFixed3D, dghFrozen3D, dghFooter3D, dghData3D, dghResizeWholeRightPart,
            dghHighlightFocus, dghClearSelection, dghFitRowHeightToText, dghAutoSortMarking, dghMultiSortMarking,
            dghEnterAsTab, dghTraceColSizing, dghIncSearch, dghPreferIncSearch, dghRowHighlight, dghDblClickOptimizeColWidth,
            dghDialogFind, dghRecordMoving, dghShowRecNo, dghColumnResize, dghColumnMove, dghHotTrack)
using TDBGridEhOptions = Set<TDBGridEhOption>;
QUILLA_ENUM(TDBGridEhAllowedOperation, alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh)
using TDBGridEhAllowedOperations = Set<TDBGridEhAllowedOperation>;
QUILLA_ENUM(TDBGridEhEditAction, geaCutEh, geaCopyEh, geaPasteEh, geaDeleteEh, geaSelectAllEh)
using TDBGridEhEditActions = Set<TDBGridEhEditAction>;
QUILLA_ENUM(TDBGridEhSelectionType, gstNon, gstRecordBookmarks, gstRectangle, gstColumns, gstAll)
using TDBGridEhAllowedSelections = Set<TDBGridEhSelectionType>;

// ---------------------------------------------------------------------------
// Titles and footers of a column.

class TColumnTitleEh : public TPersistent {
  QUILLA_CLASS(TColumnTitleEh, TPersistent)
 public:
  explicit TColumnTitleEh(TColumnEh* Column = nullptr);
  ~TColumnTitleEh() override;
  void Assign(TPersistent* Source) override;
  TColumnEh* Column() const { return FColumn; }

  // The set caption, else the bound field's display label, else the
  // column's field name.
  String Caption() const;
  void SetCaption(const String& Value);
  bool CaptionAssigned() const { return FCaptionSet; }
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  TColor Color() const;
  void SetColor(TColor Value);
  TFont* Font() const;
  void SetFont(TFont* Value);
  // The title has a font of its own (else it follows the grid's).
  bool FontHeld() const { return FFontSet; }
  // Their own settings, else the grid's defaults for titles.
  bool EndEllipsis() const;
  void SetEndEllipsis(bool Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  bool ToolTips() const;
  void SetToolTips(bool Value);
  // Its own orientation, else the grid's default for titles. A vertical
  // title reads upwards (under several title levels).
  TTextOrientationEh Orientation() const;
  void SetOrientation(TTextOrientationEh Value);
  bool OrientationStored() const { return FOrientationSet; }
  void RefreshDefaultFont();
  void ResetToDefaults();

  // --- sort marker: its direction and its 1-based place among the grid's
  // sort-marked columns (0: not marked).
  TSortMarkerEh SortMarker() const { return FSortMarker; }
  void SetSortMarker(TSortMarkerEh Value);
  int SortIndex() const { return FSortIndex; }
  void SetSortIndex(int Value);
  // The title acts as a button (its own setting, else the grid's default).
  bool TitleButton() const;
  void SetTitleButton(bool Value);
  bool TitleButtonStored() const { return FTitleButtonSet; }
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  // The width the title keeps free on the right for the marker (and the
  // sort number when several columns are marked).
  int SortMarkerWidth() const;
  // None -> down -> up -> none (KeepMulti) or down; without KeepMulti the
  // other columns lose their markers.
  void AdvanceSortMarker(bool KeepMulti);

 private:
  friend struct TColumnStoredRulesEh;
  void FontChanged(TObject*);
  TSortMarkerEh FSortMarker = smNoneEh;
  int FSortIndex = 0;
  bool FTitleButton = false;
  bool FTitleButtonSet = false;
  String FHint;
  TColumnEh* FColumn;
  String FCaption;
  bool FCaptionSet = false;
  TAlignment FAlignment = taLeftJustify;
  bool FAlignmentSet = false;
  TColor FColor = clBtnFace;
  bool FColorSet = false;
  std::unique_ptr<TFont> FFont;
  bool FFontSet = false;
  bool FEndEllipsis = false;
  bool FEndEllipsisSet = false;
  int FImageIndex = -1;
  bool FToolTips = false;
  bool FToolTipsSet = false;
  TTextOrientationEh FOrientation = tohHorizontal;
  bool FOrientationSet = false;
};

class TColumnFooterEh : public TCollectionItem {
  QUILLA_CLASS(TColumnFooterEh, TCollectionItem)
 public:
  explicit TColumnFooterEh(TCollection* Collection);
  // The column's single footer, in no collection.
  static TColumnFooterEh* CreateStandalone(TColumnEh* Column);
  ~TColumnFooterEh() override;
  void Assign(TPersistent* Source) override;
  TColumnEh* Column() const { return FColumn; }

  TFooterValueType ValueType() const { return FValueType; }
  void SetValueType(TFooterValueType Value);
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  const String& Value() const { return FValue; }
  void SetValue(const String& Value);
  const String& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool EndEllipsis() const { return FEndEllipsis; }
  void SetEndEllipsis(bool Value);
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  TColor Color() const;
  void SetColor(TColor Value);
  TFont* Font() const;
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool ToolTips() const;
  void SetToolTips(bool Value);
  bool ColorHeld() const { return FColorSet; }
  bool AlignmentHeld() const { return FAlignmentSet; }
  bool FontHeld() const { return FFontSet; }
  // The footer's aggregate in the grid's sum list (none for other types).
  TDBSum* SumItem() const { return FSum; }
  // Keeps the aggregate in step with the value type and field name.
  void SyncSumItem();
  virtual void ResetToDefaults();
  void ReloadInheritedFont();

 private:
  friend struct TColumnStoredRulesEh;
  TColumnFooterEh(TColumnEh* Column, int);
  void Init();
  TFont* InheritedFont() const;
  void FontChanged(TObject*);
  void NotifyColumn(bool AllItems);
  TColumnEh* FColumn = nullptr;
  TFooterValueType FValueType = fvtNon;
  String FFieldName;
  String FValue;
  String FDisplayFormat;
  bool FWordWrap = false;
  bool FEndEllipsis = false;
  TAlignment FAlignment = taLeftJustify;
  bool FAlignmentSet = false;
  TColor FColor = clWindow;
  bool FColorSet = false;
  bool FToolTips = false;
  bool FToolTipsSet = false;
  std::unique_ptr<TFont> FFont;
  bool FFontSet = false;
  bool FReloading = false;
  TDBSum* FSum = nullptr;
};

class TColumnFootersEh : public TCollection {
  QUILLA_CLASS(TColumnFootersEh, TCollection)
 public:
  explicit TColumnFootersEh(TColumnEh* Column);
  TColumnFooterEh* Items(int Index) const { return static_cast<TColumnFooterEh*>(TCollection::Items(Index)); }
  TColumnFooterEh* Add() { return static_cast<TColumnFooterEh*>(TCollection::Add()); }
  TColumnEh* Column() const { return FColumn; }
  TPersistent* GetOwner() const override;

 private:
  TColumnEh* FColumn;
};

// ---------------------------------------------------------------------------
// Filters: a column's list of offered values and keys, and the grid's switch.

class TSTColumnFilterEh;

// The link of a column filter to its list source: loads the lists when the
// list dataset opens.
class TFilterListLinkEh : public TDataLink {
 public:
  explicit TFilterListLinkEh(TSTColumnFilterEh* Filter) : FFilter(Filter) {}

 protected:
  void ActiveChanged() override;

 private:
  TSTColumnFilterEh* FFilter;
};

class TSTColumnFilterEh : public TPersistent {
  QUILLA_CLASS(TSTColumnFilterEh, TPersistent)
 public:
  explicit TSTColumnFilterEh(TColumnEh* Column);
  ~TSTColumnFilterEh() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override;

  const String& DataField() const { return FDataField; }
  void SetDataField(const String& Value) { FDataField = Value; }
  const String& KeyField() const { return FKeyField; }
  void SetKeyField(const String& Value) { FKeyField = Value; }
  const String& ListField() const { return FListField; }
  void SetListField(const String& Value) { FListField = Value; }
  TDataSource* ListSource() const { return FListLink->DataSource(); }
  void SetListSource(TDataSource* Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TStrings* DisplayList() const { return FDisplayList.get(); }
  TStrings* Keys() const { return FKeys.get(); }
  const Variant& KeyValues() const { return FKeyValues; }
  // The text as the user set it.
  const String& FilterText() const { return FExpressionText; }
  // The parsed expression (a copy).
  TSTFilterExpressionEh Expression() const { return FExpression; }
  // Parses Text and keeps it; with a key field the expression becomes an
  // in-list of the typed display text (its key in KeyValues) or a null test
  // when the list dataset does not hold it. Parse errors pass on and leave
  // the stored text as it was.
  void SetFilterText(const String& Text);
  // The parse of Text as it would be stored (without key lookups).
  void ParseInto(const String& Text, TSTFilterExpressionEh& Expression) const;
  // The expression written back as text.
  virtual String ExpressionText() const;
  // Whether the filter cell offers a drop-down list.
  virtual bool HasDropDownButton() const;
  // Texts of the column's pick list in the operands become their keys.
  virtual void RecodePickValues(TSTFilterExpressionEh& Expression) const;
  virtual String FilterFieldName() const { return CurrentDataField(); }
  virtual Variant FirstOperand() const;
  virtual Variant SecondOperand() const { return FExpression.SecondOperand; }
  // Key values Null and an empty expression.
  void ResetFilter();
  // The size of the drop-down list the user last left (0: the defaults).
  int DropDownListWidth = 0;
  int DropDownListRows = 0;
  // Key values Null and no expression.
  void Clear();
  String CurrentKeyField() const;
  String CurrentDataField() const;
  TDataSet* CurrentListDataSet() const;
  String CurrentListField() const;
  // Fills the display and key lists from the list dataset (emptied first).
  void LoadLists();

 private:
  TColumnEh* FColumn;
  String FDataField;
  String FKeyField;
  String FListField;
  bool FVisible = true;
  std::unique_ptr<TStringList> FDisplayList;
  std::unique_ptr<TStringList> FKeys;
  std::unique_ptr<TFilterListLinkEh> FListLink;
  Variant FKeyValues;
  String FExpressionText;
  TSTFilterExpressionEh FExpression;
};

class TSTDBGridEhFilter : public TPersistent {
  QUILLA_CLASS(TSTDBGridEhFilter, TPersistent)
 public:
  explicit TSTDBGridEhFilter(TCustomDBGridEh* Grid) : FGrid(Grid) {}
  void Assign(TPersistent* Source) override;
  bool Local() const { return FLocal; }
  void SetLocal(bool Value) { FLocal = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
  }
  // While locked the grid keeps its filter editor where it is.
  void LockFilterEditor() { BeginUpdate(); }
  void UnlockFilterEditor() { EndUpdate(); }
  int UpdateCount() const { return FUpdateCount; }

 private:
  TCustomDBGridEh* FGrid;
  bool FLocal = false;
  bool FVisible = false;
  int FUpdateCount = 0;
};

// ---------------------------------------------------------------------------
// Scroll-bar settings of the grid.

QUILLA_ENUM(TScrollBarVisibleModeEh, sbAlwaysShowEh, sbNeverShowEh, sbAutoShowEh)

class TDBGridEhScrollBar : public TPersistent {
  QUILLA_CLASS(TDBGridEhScrollBar, TPersistent)
 public:
  TDBGridEhScrollBar(TCustomDBGridEh* Grid, TScrollBarKind Kind) : FGrid(Grid), FKind(Kind) {}
  ~TDBGridEhScrollBar() override;
  void Assign(TPersistent* Source) override;
  // A scroll-bar control that stands in for the grid's own window bar.
  TScrollBar* ExtScrollBar() const { return FExtScrollBar; }
  void SetExtScrollBar(TScrollBar* Value);
  // The external bar is being destroyed: forgotten without touching it.
  void ExtScrollBarRemoved();
  // Whether the bar is on screen.
  bool BarShown() const;
  bool GetScrollInfo(SCROLLINFO& Info) const;
  TScrollBarKind Kind() const { return FKind; }
  bool Visible() const { return FVisibleMode != sbNeverShowEh; }
  void SetVisible(bool Value) { SetVisibleMode(Value ? sbAutoShowEh : sbNeverShowEh); }
  TScrollBarVisibleModeEh VisibleMode() const { return FVisibleMode; }
  void SetVisibleMode(TScrollBarVisibleModeEh Value);
  // The grid follows the thumb while it is dragged.
  bool Tracking = false;

 private:
  void UpdateExtScrollBar();
  void ExtWndProc(TMessage& Message);
  TCustomDBGridEh* FGrid;
  TScrollBar* FExtScrollBar = nullptr;
  // The external bar being freed: told while it is still whole, it goes on
  // getting its own messages (its window's destruction among them) until it
  // is gone.
  TScrollBar* FGoingBar = nullptr;
  TScrollBarKind FKind;
  TScrollBarVisibleModeEh FVisibleMode = sbAutoShowEh;
};

class TVertDBGridEhScrollBar : public TDBGridEhScrollBar {
  QUILLA_CLASS(TVertDBGridEhScrollBar, TDBGridEhScrollBar)
 public:
  explicit TVertDBGridEhScrollBar(TCustomDBGridEh* Grid) : TDBGridEhScrollBar(Grid, sbVertical) {}
};

// ---------------------------------------------------------------------------
// A column.

// The handler of a column's writes: may change what is written or write it
// itself (Handled).
using TColumnEhUpdateDataEvent =
    TClosure<void(TObject* Sender, String& Text, Variant& Value, bool& UseText, bool& Handled)>;

// A text typed into a list column that its list lacks; the handler may add
// it to the list and ask for the lookup again (RecheckInList).
using TNotInListEventEh = TClosure<void(TObject* Sender, String NewText, bool& RecheckInList)>;

// Asked before an empty required cell is marked; DrawState comes in as the
// grid's decision and may be changed.
using TOnColumnCheckDrawRequiredStateEventEh =
    TClosure<void(TObject* Sender, const String& Text, bool& DrawState)>;

class TDBGridEhColumnDefValuesEh;
class IMemTableDataFieldValueListEh;

// Events of a data grid that a column also offers for its drop-down grid.
using TGetCellEhParamsEvent =
    TClosure<void(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background, TGridDrawState State)>;
using TDrawColumnEhCellEvent =
    TClosure<void(TObject* Sender, const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State)>;
using TTitleEhClickEvent = TClosure<void(TObject* Sender, int ACol, TColumnEh* Column)>;
using TCheckTitleEhBtnEvent = TClosure<void(TObject* Sender, int ACol, TColumnEh* Column, bool& Enabled)>;

QUILLA_ENUM(TDBLookupGridEhOption, dlgColumnResizeEh, dlgColLinesEh, dlgRowLinesEh, dlgAutoSortMarkingEh,
            dlgMultiSortMarkingEh)
using TDBLookupGridEhOptions = Set<TDBLookupGridEhOption>;

// What the owner of a drop-down box offers it: the drop-down grid and its
// options.
class IDropDownBoxOwnerEh {
 public:
  virtual ~IDropDownBoxOwnerEh() = default;
  // Asks to be told when Component is freed (nothing for none).
  virtual void WatchComponent(TComponent* Component) = 0;
  // The drop-down grid, made on first use.
  virtual TCustomDBGridEh* GetDataList() = 0;
  virtual TDBLookupGridEhOptions GetListOptions() = 0;
  virtual void SetListOptions(TDBLookupGridEhOptions Value) = 0;
};

// The parameters of one cell as it is about to be drawn (on screen or on
// paper): filled from the column, then open to the column's and the grid's
// handlers, whose changes are drawn.
struct TColCellParamsEh {
  int Row = -1;
  int Col = -1;
  TGridDrawState State;
  TFont* Font = nullptr;
  TColor Background = clWhite;
  TAlignment Alignment = taLeftJustify;
  int ImageIndex = -1;
  String Text;
  TCheckBoxState CheckboxState = cbUnchecked;
  bool ReadOnly = false;
};

// A column's own say over a cell's parameters; EditMode: asked for the
// in-place editor rather than for drawing.
using TGetColCellParamsEventEh = TClosure<void(TObject* Sender, bool EditMode, TColCellParamsEh* Params)>;

class TColumnEh : public TCollectionItem, public IDropDownBoxOwnerEh {
  QUILLA_CLASS(TColumnEh, TCollectionItem)
 public:
  explicit TColumnEh(TCollection* Collection);
  ~TColumnEh() override;
  void Assign(TPersistent* Source) override;
  String DisplayName() const override;

  TCustomDBGridEh* Grid() const;
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  // The dataset field shown in the column (found by name, cached).
  TField* Field() const { return GetBoundField(); }
  TField* GetBoundField() const;
  void BindField(TField* Value);
  void ForgetField() { FField = nullptr; }

  int Width() const;
  // An auto column also sets its field's DisplayWidth.
  virtual void SetWidth(int Value);
  int DefaultWidth() const;
  // An auto column also moves its field among the dataset's fields.
  void SetIndex(int Value) override;
  int MinWidth() const { return FMinWidth; }
  void SetMinWidth(int Value);
  int MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(int Value);
  TColor Color() const;
  void SetColor(TColor Value);
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  TFont* Font() const;
  void SetFont(TFont* Value);
  // The column has a font of its own (else it follows the grid's).
  bool FontHeld() const { return FFontSet; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Its own setting, else read-only when the grid or the bound field is.
  bool ReadOnly() const;
  void SetReadOnly(bool Value);
  bool ReadOnlyHeld() const { return FReadOnlySet; }
  const String& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value);
  bool EndEllipsis() const;
  void SetEndEllipsis(bool Value);
  bool ToolTips() const;
  void SetToolTips(bool Value);
  // A double click on a check box or image cell steps its value (and a
  // single click then does not).
  bool DblClickNextVal() const;
  void SetDblClickNextVal(bool Value);
  // The menu a right click on the column's cells or title pops up.
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  // Its own setting, else on for a column of a grid bound to a text or memo
  // field. The cells wrap only where the grid's rows have room for it.
  bool WordWrap() const;
  void SetWordWrap(bool Value);
  // The screen and printing leave a value out when it repeats the one
  // above it; a change repaints the grid.
  bool HideDuplicates() const { return FHideDuplicates; }
  void SetHideDuplicates(bool Value);
  // An empty required field of the record being edited or inserted is
  // marked with a red dotted line under its cell (own setting, else the
  // grid's default).
  bool HighlightRequired() const;
  void SetHighlightRequired(bool Value);
  bool HighlightRequiredStored() const;
  TOnColumnCheckDrawRequiredStateEventEh OnCheckDrawRequiredState;
  // Whether the cell of the current record, showing Text, is marked as a
  // required field left empty (the column's handler has the last word).
  bool RequiredMarkWanted(TObject* Sender, const String& Text) const;
  TTextLayoutEh Layout() const;
  void SetLayout(TTextLayoutEh Value);
  // Reading order: own setting, else the grid's.
  TBiDiMode BiDiMode() const;
  void SetBiDiMode(TBiDiMode Value);
  bool BiDiModeStored() const { return FBiDiModeSet; }
  // Whether the column's texts read right to left, and whether they are
  // also aligned so (left-aligned text at the cell's right edge). Text is
  // laid out left to right on this platform: the reading order changes only
  // the alignment.
  bool RightToLeftReading() const { return BiDiMode() != bdLeftToRight; }
  bool RightToLeftAligned() const { return BiDiMode() == bdRightToLeft; }
  // The input method the in-place editor of this column asks for: own
  // setting, else the grid's. The platform has no per-control input-method
  // mode: the values are kept and written, and change nothing.
  TImeMode ImeMode() const;
  void SetImeMode(TImeMode Value);
  TImeName ImeName() const;
  void SetImeName(const TImeName& Value);
  bool ImeModeHeld() const { return FImeModeSet; }
  bool ImeNameHeld() const { return FImeNameSet; }
  TColumnTitleEh* Title() const { return FTitle.get(); }
  void SetTitle(TColumnTitleEh* Value) { FTitle->Assign(Value); }
  TColumnFooterEh* Footer() const { return FFooter.get(); }
  void SetFooter(TColumnFooterEh* Value) { FFooter->Assign(Value); }
  TSTColumnFilterEh* STFilter() const { return FSTFilter.get(); }
  void SetSTFilter(TSTColumnFilterEh* Value) { FSTFilter->Assign(Value); }
  TEditButtonsEh* EditButtons() const { return FEditButtons.get(); }
  void SetEditButtons(TEditButtonsEh* Value) { FEditButtons->Assign(Value); }
  TColumnButtonStyleEh ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TColumnButtonStyleEh Value);
  // Rows the dropped list shows at most, and its width (0: the cell's;
  // -1 for a lookup: as wide as its entries need).
  unsigned DropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(unsigned Value) { FDropDownRows = Value; }
  int DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(int Value);
  TColumnDropDownBoxEh* DropDownBox() const { return FDropDownBox.get(); }
  void SetDropDownBox(TColumnDropDownBoxEh* Value);
  // The extra row of a lookup column: a value of its own with its text.
  TSpecRowEh* DropDownSpecRow() const { return FDropDownSpecRow.get(); }
  void SetDropDownSpecRow(TSpecRowEh* Value);
  // The list a lookup column chooses from: the drop-down box's list source,
  // else the lookup field's own list; none otherwise.
  TDataSet* GetLookupListDataSet() const;
  // A lookup cell shows the special row's text: its key is the row's value,
  // or the key is not in the list and the row stands for such keys too.
  bool ShowsSpecRow() const;
  // The column's cells show its edit buttons also when not being edited
  // (its own setting, else the grid's default).
  bool AlwaysShowEditButton() const;
  void SetAlwaysShowEditButton(bool Value);
  bool AlwaysShowEditButtonStored() const { return FAlwaysShowEditButtonSet; }
  // Typing a character in the cell drops its list down; the dropped list
  // shows a size grip; a dropped lookup grid shows its titles (each its own
  // setting, else the grid's default). Setting one repaints nothing.
  bool AutoDropDown() const;
  void SetAutoDropDown(bool Value);
  bool AutoDropDownStored() const;
  bool DropDownSizing() const;
  void SetDropDownSizing(bool Value);
  bool DropDownSizingStored() const;
  bool DropDownShowTitles() const;
  void SetDropDownShowTitles(bool Value);
  bool DropDownShowTitlesStored() const;
  int Tag = 0;
  // The main button drops down a list: a pick list, or the list of a
  // lookup column that has one.
  bool HasDropDownButton() const;
  // The main button's kind (an ellipsis, a drop-down arrow or an up-down
  // pair), from ButtonStyle; false when there is none.
  bool MainButtonKind(TDrawButtonKindEh& Kind) const;
  // The width the main and the visible edit buttons take at a cell's right.
  int GetEditButtonsWidth() const;
  // Button Index (-1 the main one) within Area, and the button at a point
  // of it (-2 none); Mirrored: the buttons stand at Area's left, as a
  // right-to-left grid shows them.
  TRect EditButtonRect(int Index, const TRect& Area, bool Mirrored = false) const;
  // The height of the buttons in an area AreaHeight high: their width (the
  // main button of a flat grid half as high again) where the area is higher
  // than that by half, else the area's.
  int EditButtonsHeight(int AreaHeight) const;
  int EditButtonAt(const TRect& Area, int X, int Y, bool Mirrored = false) const;
  // The main button of the in-place editor: its press (before any list
  // drops down) and its click.
  TButtonDownEventEh OnEditButtonDown;
  TButtonClickEventEh OnEditButtonClick;
  TColumnFootersEh* Footers() const { return FFooters.get(); }
  void SetFooters(TColumnFootersEh* Value) { FFooters->Assign(Value); }
  // Footers[Row] when there are more than Row of them, else Footer.
  TColumnFooterEh* FooterAt(int Row) const;
  void RelinkFooterSums();

  // --- cell values
  TStrings* PickList() const { return FPickList.get(); }
  void SetPickList(TStrings* Value);
  TStrings* KeyList() const { return FKeyList.get(); }
  void SetKeyList(TStrings* Value);
  // Set explicitly, or else true for a boolean field.
  bool Checkboxes() const;
  bool CheckboxesStored() const { return FCheckboxesSet; }
  void SetCheckboxes(bool Value);
  int NotInKeyListIndex() const { return FNotInKeyListIndex; }
  void SetNotInKeyListIndex(int Value);
  // The texts typed into this column's cells, offered again while typing.
  TMRUListEh* MRUList() const { return FMRUList.get(); }
  void SetMRUList(TMRUListEh* Value) { FMRUList->Assign(Value); }
  // The cell editor's mask (empty: the field's own).
  String EditMask() const { return FEditMask; }
  void SetEditMask(const String& Value);
  double Increment() const { return FIncrement; }
  void SetIncrement(double Value) { FIncrement = Value; }
  TColumnEhUpdateDataEvent OnUpdateData;
  TNotInListEventEh OnNotInList;
  TColumnKindEh ColumnKind() const;
  // The text the cell shows: the pick-list text of a key-list code, or the
  // field's text with DisplayFormat.
  String GetDisplayedText() const;
  TCheckBoxState CheckboxState() const;
  void SetCheckboxState(TCheckBoxState Value);
  // Whether the cell may be changed; with TryEdit the dataset goes into edit.
  bool CanEditValue(bool TryEdit) { return CanChangeValue(TryEdit, false); }
  // As CanEditValue; Stored: a blob or memo the cell cannot edit may still
  // be set whole (by an import), when nothing else keeps it as it is.
  bool CanChangeValue(bool TryEdit, bool Stored);
  // The next (Step > 0) or previous (Step < 0) value of the cell.
  void StepValue(double Step);
  void WriteCellValue(String Text, Variant Value, bool UseText);

  bool IsCustom = true;
  bool IsAutoColumn() const { return !IsCustom; }
  void ResetToDefaults();
  void SyncDefaultFont();
  int ClampWidth(int TryWidth) const;
  // The text of the current record's cell: the field's display text, or the
  // value formatted with DisplayFormat.
  String DisplayText() const;
  void NotifyChanged(bool AllItems) { Changed(AllItems); }

  // --- the drop-down data grid of a lookup column (made on first use, a
  // TPopupDataGridEh named "DataList") and the list fields it shows
  void WatchComponent(TComponent* Component) override;
  TCustomDBGridEh* GetDataList() override;
  TDBLookupGridEhOptions GetListOptions() override;
  void SetListOptions(TDBLookupGridEhOptions Value) override;
  TCustomDBGridEh* DataListGrid() const { return FDataListGrid.get(); }
  // Own setting, else the lookup field's result field.
  String LookupDisplayFields() const;
  void SetLookupDisplayFields(const String& Value);
  bool LookupDisplayFieldsStored() const { return FLookupDisplayFieldsSet; }
  // The drop-down data grid's events, reached through the column: setting
  // one makes the grid; reading answers none while there is no grid.
  TCheckTitleEhBtnEvent OnDropDownBoxCheckButton() const;
  void SetOnDropDownBoxCheckButton(TCheckTitleEhBtnEvent Value);
  TDrawColumnEhCellEvent OnDropDownBoxDrawColumnCell() const;
  void SetOnDropDownBoxDrawColumnCell(TDrawColumnEhCellEvent Value);
  TGetCellEhParamsEvent OnDropDownBoxGetCellParams() const;
  void SetOnDropDownBoxGetCellParams(TGetCellEhParamsEvent Value);
  TNotifyEvent OnDropDownBoxSortMarkingChanged() const;
  void SetOnDropDownBoxSortMarkingChanged(TNotifyEvent Value);
  TTitleEhClickEvent OnDropDownBoxTitleBtnClick() const;
  void SetOnDropDownBoxTitleBtnClick(TTitleEhClickEvent Value);
  // The distinct values of the field the column's filter lists, kept
  // until the grid forgets its fields.
  std::shared_ptr<IMemTableDataFieldValueListEh> FieldValueList;
  // --- images (DBGridEhImages.cpp)
  // The images the cells show: the image at GetCellImageIndex, alone
  // (ckImages) or at the left of the text with ShowImageAndText.
  TCustomImageList* ImageList() const;
  void SetImageList(TCustomImageList* Value);
  // The list is being destroyed: forgotten without touching it.
  void DropImageList() { FImageList = nullptr; }
  bool ShowImageAndText() const { return FShowImageAndText; }
  void SetShowImageAndText(bool Value);
  // The cell's image: the value's place in KeyList (else PickList), or a
  // numeric value itself; NotInKeyListIndex when there is none.
  int GetCellImageIndex() const;
  // The cell's parameters from the column, then the column's handler.
  void FillCellParams(TColCellParamsEh& Params) const;
  virtual void FireGetCellParams(bool EditMode, TColCellParamsEh& Params);
  TGetColCellParamsEventEh OnGetCellParams() const { return FOnGetCellParams; }
  void SetOnGetCellParams(TGetColCellParamsEventEh Value);
  // Sets the width to what the title, every record's cell and the footers
  // need.
  void FitWidthToData();

  // --- fitting the grid's client width (DBGridEhFit.cpp)
  // The column takes a share of the room when the grid fits its columns.
  bool AutoFitColWidth() const { return FAutoFitColWidth; }
  void SetAutoFitColWidth(bool Value);
  // The width the column returns to and the share it claims while the grid
  // fits its columns to its client width.
  int BaseWidth = 64;
  // Its width could not be set to its share on the last fitting pass.
  bool NotInWidthRange = false;

 private:
  friend class TColumnTitleEh;
  friend class TCustomDBGridEh;
  friend struct TColumnStoredRulesEh;
  // The grid's column defaults; none without a grid.
  const TDBGridEhColumnDefValuesEh* Defaults() const;
  void FontChanged(TObject*);
  void EditButtonsChanged(TObject*);
  TFont* DefaultFont() const;
  String FFieldName;
  mutable TField* FField = nullptr;
  int FWidth = 64;
  bool FWidthSet = false;
  int FMinWidth = 0;
  int FMaxWidth = 0;
  TColumnButtonStyleEh FButtonStyle = cbsAuto;
  unsigned FDropDownRows = 7;
  int FDropDownWidth = 0;
  TColor FColor = clWindow;
  bool FColorSet = false;
  TAlignment FAlignment = taLeftJustify;
  bool FAlignmentSet = false;
  std::unique_ptr<TFont> FFont;
  bool FFontSet = false;
  bool FVisible = true;
  bool FReadOnly = false;
  bool FReadOnlySet = false;
  String FDisplayFormat;
  bool FEndEllipsis = false;
  bool FEndEllipsisSet = false;
  bool FToolTips = false;
  bool FToolTipsSet = false;
  // Cleared when the menu goes, wherever it sits.
  TComponentRef<TPopupMenu> FPopupMenu;
  bool FDblClickNextVal = false;
  bool FDblClickNextValSet = false;
  bool FAlwaysShowEditButton = false;
  bool FAlwaysShowEditButtonSet = false;
  bool FAutoDropDown = false;
  bool FAutoDropDownSet = false;
  bool FDropDownSizing = false;
  bool FDropDownSizingSet = false;
  bool FDropDownShowTitles = false;
  bool FDropDownShowTitlesSet = false;
  bool FWordWrap = false;
  bool FWordWrapSet = false;
  bool FHideDuplicates = false;
  TTextLayoutEh FLayout = tlTopEh;
  bool FLayoutSet = false;
  bool FHighlightRequired = false;
  bool FHighlightRequiredSet = false;
  TBiDiMode FBiDiMode = bdLeftToRight;
  bool FBiDiModeSet = false;
  TImeMode FImeMode = imDontCare;
  bool FImeModeSet = false;
  TImeName FImeName;
  bool FImeNameSet = false;
  std::unique_ptr<TColumnTitleEh> FTitle;
  std::unique_ptr<TColumnFooterEh> FFooter;
  std::unique_ptr<TColumnFootersEh> FFooters;
  std::unique_ptr<TEditButtonsEh> FEditButtons;
  std::unique_ptr<TMRUListEh> FMRUList = std::make_unique<TMRUListEh>(this);
  String FEditMask;
  std::unique_ptr<TStringList> FPickList;
  std::unique_ptr<TStringList> FKeyList;
  std::unique_ptr<TSTColumnFilterEh> FSTFilter;
  std::unique_ptr<TColumnDropDownBoxEh> FDropDownBox;
  std::unique_ptr<TSpecRowEh> FDropDownSpecRow;
  void DropDownSpecRowChanged(TObject*);
  // A lookup cell takes the key of the next (or previous) record of its
  // list, wrapping round at the ends.
  void StepLookupValue(const String& Text, bool Forward);
  bool FCheckboxes = false;
  bool FCheckboxesSet = false;
  int FNotInKeyListIndex = -1;
  double FIncrement = 1.0;
  std::unique_ptr<TCustomDBGridEh> FDataListGrid;
  String FLookupDisplayFields;
  bool FLookupDisplayFieldsSet = false;
  TCustomImageList* FImageList = nullptr;
  std::unique_ptr<TChangeLink> FImageChangeLink;
  void ImageListChanged(TObject*);
  bool FShowImageAndText = false;
  TGetColCellParamsEventEh FOnGetCellParams;
  bool FAutoFitColWidth = true;
};

// Whether Value equals one of the ";"-separated items of List (trimmed,
// without regard to case).
bool MatchesValueList(const String& List, const String& Value);

// The grid's columns collection; grids create TDBGridColumnEh items.
class TDBGridColumnEh : public TColumnEh {
  QUILLA_CLASS(TDBGridColumnEh, TColumnEh)
 public:
  explicit TDBGridColumnEh(TCollection* Collection) : TColumnEh(Collection) {}
};

class TDBGridColumnsEh : public TCollection {
  QUILLA_CLASS(TDBGridColumnsEh, TCollection)
 public:
  TDBGridColumnsEh(TCustomDBGridEh* Grid, TClass ItemClass);
  TColumnEh* Items(int Index) const { return static_cast<TColumnEh*>(TCollection::Items(Index)); }
  TColumnEh* Add() { return static_cast<TColumnEh*>(TCollection::Add()); }
  TColumnEh* AddAutoColumn();
  TCustomDBGridEh* Grid() const { return FGrid; }
  TPersistent* GetOwner() const override;
  bool IsCustomized() const { return Count() > 0 && Items(0)->IsCustom; }
  void ForgetFields();
  // Counts the columns taken out so far: a change across a handler's call
  // tells that the column it was given may be gone.
  unsigned Removals() const { return FRemovals; }

 protected:
  void Update(TCollectionItem* Item) override;
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

 private:
  TCustomDBGridEh* FGrid;
  unsigned FRemovals = 0;
};

// A list of columns that does not own them.
class TColumnsEhList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TColumnEh* Items(int Index) const { return FItems[static_cast<size_t>(Index)]; }
  void Add(TColumnEh* Column) { FItems.push_back(Column); }
  void Clear() { FItems.clear(); }
  int IndexOf(TColumnEh* Column) const;
  void Remove(TColumnEh* Column);
  std::vector<TColumnEh*>& Raw() { return FItems; }

 private:
  std::vector<TColumnEh*> FItems;
};

// ---------------------------------------------------------------------------
// Default values of the grid's columns.

class TColumnTitleDefValuesEh : public TPersistent {
  QUILLA_CLASS(TColumnTitleDefValuesEh, TPersistent)
 public:
  explicit TColumnTitleDefValuesEh(TCustomDBGridEh* Grid) : FGrid(Grid) {}
  // Takes the source's effective alignment and colour only where this
  // object already holds its own.
  void Assign(TPersistent* Source) override;
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  TColor Color() const;
  void SetColor(TColor Value);
  bool EndEllipsis = false;
  bool ToolTips = false;
  bool TitleButton = false;
  TTextOrientationEh Orientation() const { return FOrientation; }
  void SetOrientation(TTextOrientationEh Value);

 private:
  friend struct TColumnStoredRulesEh;
  TTextOrientationEh FOrientation = tohHorizontal;
  TCustomDBGridEh* FGrid;
  TAlignment FAlignment = taLeftJustify;
  bool FAlignmentSet = false;
  TColor FColor = clBtnFace;
  bool FColorSet = false;
};

class TColumnFooterDefValuesEh : public TPersistent {
  QUILLA_CLASS(TColumnFooterDefValuesEh, TPersistent)
 public:
  void Assign(TPersistent* Source) override;
  bool ToolTips = false;
};

class TDBGridEhColumnDefValuesEh : public TPersistent {
  QUILLA_CLASS(TDBGridEhColumnDefValuesEh, TPersistent)
 public:
  explicit TDBGridEhColumnDefValuesEh(TCustomDBGridEh* Grid);
  // Copies the title defaults and the column defaults, but neither Layout,
  // HighlightRequired nor the footer defaults.
  void Assign(TPersistent* Source) override;
  TColumnTitleDefValuesEh* Title() const { return FTitle.get(); }
  TColumnFooterDefValuesEh* Footer() const { return FFooter.get(); }
  // Columns without a setting of their own show their edit buttons in every
  // cell; a change repaints the grid.
  bool AlwaysShowEditButton() const { return FAlwaysShowEditButton; }
  void SetAlwaysShowEditButton(bool Value);
  bool AutoDropDown = false;
  bool DblClickNextVal = false;
  bool DropDownShowTitles = false;
  bool DropDownSizing = false;
  // Cut long cell texts with an ellipsis, place them vertically, and mark
  // empty required cells of the record being edited; a change repaints the
  // grid.
  bool EndEllipsis() const { return FEndEllipsis; }
  void SetEndEllipsis(bool Value);
  TTextLayoutEh Layout() const { return FLayout; }
  void SetLayout(TTextLayoutEh Value);
  bool HighlightRequired() const { return FHighlightRequired; }
  void SetHighlightRequired(bool Value);
  bool ToolTips = false;

 private:
  // Stores Value in Field and repaints the grid when it differs.
  template <class T>
  void SetAndRepaint(T& Field, T Value);
  std::unique_ptr<TColumnTitleDefValuesEh> FTitle;
  std::unique_ptr<TColumnFooterDefValuesEh> FFooter;
  TCustomDBGridEh* FGrid;
  bool FAlwaysShowEditButton = false;
  bool FEndEllipsis = false;
  TTextLayoutEh FLayout = tlTopEh;
  bool FHighlightRequired = false;
};

// ---------------------------------------------------------------------------
// Bookmark lists and the selection.

// Bookmarks held as strings, kept in the dataset's order.
class TBMListEh {
 public:
  virtual ~TBMListEh() = default;
  void SetDataSet(TDataSet* Value) {
    FDataSet = Value;
    FFoundIndex = -1;
  }
  TDataSet* DataSet() const { return FDataSet; }
  int Count() const { return static_cast<int>(FItems.size()); }
  const TBookmark& Items(int Index) const { return FItems[static_cast<size_t>(Index)]; }
  // Whether the bookmark is listed; Index is where it is or would go. The
  // last answer is kept until the list changes.
  bool Find(const TBookmark& Item, int& Index) const;
  // The current record's bookmark; raises on a closed dataset.
  TBookmark CurrentBookmark() const;
  // Lists the current record (true) or removes it (false).
  void SetCurrentRowSelected(bool Value);
  bool CurrentRowSelected() const;
  void Clear();
  // Drops bookmarks whose records no longer exist; answers whether any went.
  bool Refresh();
  void DeleteRecords();
  virtual void Changed() {}

 protected:
  // After every change of FItems: the kept answer goes, then Changed.
  void ListChanged();
  TDataSet* FDataSet = nullptr;
  std::vector<TBookmark> FItems;

 private:
  mutable TBookmark FFoundKey;
  mutable bool FFoundResult = false;
  mutable int FFoundIndex = -1;
};

class TBookmarkListEh : public TBMListEh {
 public:
  explicit TBookmarkListEh(TCustomDBGridEh* Grid) : FGrid(Grid) {}
  void Changed() override;
  void SelectAll();
  // The grid rectangle of the selected records that are on screen.
  TGridRect SelectionRect() const;

 private:
  TCustomDBGridEh* FGrid;
};

class TDBGridEhSelection;

class TDBGridEhSelectionRect {
 public:
  explicit TDBGridEhSelectionRect(TCustomDBGridEh* Grid) : FGrid(Grid) {}
  void Select(int DataCol, const TBookmark& Bookmark, bool Extend);
  void Clear();
  bool Empty() const { return FAnchorBookmark.empty(); }
  int RectLeftCol() const;
  int RectRightCol() const;
  TBookmark RectTopBookmark() const;
  TBookmark RectBottomBookmark() const;
  bool CellInRect(int DataCol, const TBookmark& Bookmark) const;

 private:
  void CheckState() const;
  TCustomDBGridEh* FGrid;
  int FAnchorCol = -1;
  TBookmark FAnchorBookmark;
  int FShiftCol = -1;
  TBookmark FShiftBookmark;
};

class TDBGridEhSelectionCols : public TColumnsEhList {
 public:
  explicit TDBGridEhSelectionCols(TCustomDBGridEh* Grid) : FGrid(Grid) {}
  void Select(TColumnEh* Column, bool Add);
  void ToggleColumn(TColumnEh* Column);
  // Shift-click: brings the columns from the last shift-click on to Column
  // to the anchor's state (selected, or not when the anchor was toggled
  // off), and gives back what an earlier shift-click changed when the
  // range shrinks or turns over the anchor.
  void ExtendToColumn(TColumnEh* Column);
  void Refresh();
  // Empties the list and forgets the anchor.
  void Clear();
  TColumnEh* Anchor() const { return FAnchor; }

 private:
  TCustomDBGridEh* FGrid;
  TColumnEh* FAnchor = nullptr;
  TColumnEh* FShift = nullptr;
  // The columns the shift-clicks since the anchor was set have changed.
  TColumnsEhList FShiftChanged;
};

class TDBGridEhSelection {
 public:
  explicit TDBGridEhSelection(TCustomDBGridEh* Grid);
  TDBGridEhSelectionType SelectionType() const { return FType; }
  TBookmarkListEh* Rows() const;
  TDBGridEhSelectionRect* Rect() { return &FRect; }
  TDBGridEhSelectionCols* Columns() { return &FColumns; }
  void Clear();
  bool CellIsSelected(int DataCol, const TBookmark& Bookmark) const;
  void SelectAll();
  void UpdateState();
  void LinkActive(bool Active);
  void SetType(TDBGridEhSelectionType Value);

 private:
  TCustomDBGridEh* FGrid;
  TDBGridEhSelectionType FType = gstNon;
  TDBGridEhSelectionRect FRect;
  TDBGridEhSelectionCols FColumns;
};

// ---------------------------------------------------------------------------
// The text of a sum of field f: with the footer's display format, else the
// field's, else by the field's type (whole numbers, currency or general
// text); Otherwise for a field that is not a number. A total past the money
// range (or infinite, or NaN) is written as a floating-point number in the
// same way.
String FooterSumText(TField* f, const String& FooterFormat, const TSumTotalEh& v, const String& Otherwise);
String FooterSumText(TField* f, const String& FooterFormat, const Currency& v, const String& Otherwise);

// ---------------------------------------------------------------------------
// The grid.

// A title's colours and sort marker before it is painted; IsDown: the title
// button is pressed.
using TGetBtnEhParamsEvent = TClosure<void(TObject* Sender, TColumnEh* Column, TFont* AFont, TColor& Background,
                                           TSortMarkerEh& SortMarker, bool IsDown)>;
using TGetFooterParamsEventEh = TClosure<void(TObject* Sender, int DataCol, int Row, TColumnEh* Column, TFont* AFont,
                                              TColor& Background, TAlignment& Alignment, TGridDrawState State,
                                              String& Text)>;
using TDBGridEhClickEvent = TClosure<void(TColumnEh* Column)>;
using TDrawFooterCellEvent = TClosure<void(TObject* Sender, int DataCol, int Row, TColumnEh* Column, const TRect& Rect,
                                           TGridDrawState State)>;

// Moves (or with CheckOnly tells whether it could move) the listed records
// to record number ToRecNo; the list belongs to the grid.
using TGridMoveRecordsEventEh =
    TClosure<bool(TObject* Sender, TStrings* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly)>;

// What the grid asks of a dataset that keeps all its records in memory: the
// grid then scrolls over all rows and reads any of them out of turn.
class IMemTableEh {
 public:
  virtual ~IMemTableEh() = default;
  virtual int FetchRecords(int Count) = 0;
  virtual int CurrentRowIndex() = 0;
  virtual bool NodeExpanded() = 0;
  virtual bool NodeHasChildren() = 0;
  virtual int NodeLevel() = 0;
  virtual int PriorNodeLevel() = 0;
  virtual int NextNodeLevel() = 0;
  virtual int CurrentRecordNo() = 0;
  virtual int ViewRecordCount() = 0;
  virtual bool IsTreeView() = 0;
  virtual bool LevelHasMoreSiblings(int Level) = 0;
  virtual void GoToRecordNo(int RecNo) = 0;
  virtual int SetNodeExpanded(int RecNo, bool Expanded) = 0;
  // Adds each distinct value of the field (as text) to List once.
  virtual void FieldValueList(const String& FieldName, TStrings* List) = 0;
  virtual bool MoveRecords(TStrings* Bookmarks, int ToRecNo, int TreeLevel, bool CheckOnly) = 0;
  virtual void PeekRowBegin(int Row) = 0;
  virtual void PeekRowEnd() = 0;
};

// The tree element of level Level (1-based) in the row of a node at
// NodeLevel: for an ancestor a line down when it has a following sibling
// (-1: none); for the node itself its expanded or collapsed button, or a
// branch to the right; the line continues down when a sibling follows.
// The kinds are those of DrawTreeGlyph.
int TreeElementKind(IMemTableEh* Tree, int Level, int NodeLevel);

// The grid's data link: its window of records is the data rows on screen.
class TGridDataLinkEh : public TDataLink {
 public:
  explicit TGridDataLinkEh(TCustomDBGridEh* Grid) : FGrid(Grid) { VisualControl = true; }
  void DataEvent(TDataEvent Event, std::intptr_t Info) override;
  // Whether the grid holds an edit not yet written to the record.
  bool Modified() const { return FModified; }
  void MarkModified() { FModified = true; }
  // Re-reads the record into the editor when it holds an edit, else cancels
  // the dataset's edit.
  void ResetEdit();

  // The field map: a grid data column position to a field of the dataset.
  // With SparseMap a name without a field maps to none; without it the
  // dataset's field-not-found error is raised.
  bool SparseMap = false;
  bool MapField(const String& FieldName);
  void ClearFieldMap() { FFieldMap.clear(); }
  int FieldCount() const { return static_cast<int>(FFieldMap.size()); }
  // The field at Index, or none outside the map or where nothing is mapped.
  TField* FieldAt(int Index) const;
  // Whether the grid shows the dataset's own default fields.
  bool UsesDefaultFields() const;

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int Distance) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void EditingChanged() override;
  void UpdateData() override;

 private:
  TCustomDBGridEh* FGrid;
  bool FModified = false;
  bool FInUpdateData = false;
  std::vector<int> FFieldMap;
};

// What holds columns of a grid while it works (the find dialog, a print run
// in steps): told of every column taken out of the grid, so that it lets go
// of it before anything of it is read again.
class TColumnsWatcherEh {
 public:
  // Column may be part-way freed: only its address counts.
  virtual void GridColumnRemoved(TCustomDBGridEh* Grid, const TCollectionItem* Column) = 0;

 protected:
  ~TColumnsWatcherEh() = default;
};

class TCustomDBGridEh : public TCustomGridEh {
  QUILLA_CLASS(TCustomDBGridEh, TCustomGridEh)
  friend class TGridDataLinkEh;
  friend class TDBGridColumnsEh;
  friend class TDBGridInplaceEdit;

 public:
  explicit TCustomDBGridEh(TComponent* AOwner);
  ~TCustomDBGridEh() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  // Watchers of the columns (each told once per column taken out); a
  // watcher that goes first takes itself off.
  void AddColumnsWatcher(TColumnsWatcherEh* Watcher);
  void RemoveColumnsWatcher(TColumnsWatcherEh* Watcher);
  TDataLink* DataLink() const;
  TDataSet* DataSet() const;
  TDBGridColumnsEh* Columns() const { return FColumns.get(); }
  void SetColumns(TDBGridColumnsEh* Value);
  TColumnsEhList& VisibleColumns() { return FVisibleColumns; }
  TDBGridEhColumnDefValuesEh* ColumnDefValues() const { return FColumnDefValues.get(); }
  void SetColumnDefValues(TDBGridEhColumnDefValuesEh* Value) { FColumnDefValues->Assign(Value); }
  TDBGridEhSumList* SumList() const { return FSumList.get(); }
  TDBGridEhScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
  void SetHorzScrollBar(TDBGridEhScrollBar* Value) { FHorzScrollBar->Assign(Value); }
  TVertDBGridEhScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
  void SetVertScrollBar(TVertDBGridEhScrollBar* Value) { FVertScrollBar->Assign(Value); }
  TSTDBGridEhFilter* STFilter() const { return FSTFilter.get(); }
  void SetSTFilter(TSTDBGridEhFilter* Value) { FSTFilter->Assign(Value); }
  TDBGridEhSelection* Selection() { return &FSelection; }
  TBookmarkListEh* SelectedRows() { return &FBookmarks; }

  TDBGridOptions Options() const { return FDBOptions; }
  void SetOptions(TDBGridOptions Value);
  TDBGridEhOptions OptionsEh() const { return FOptionsEh; }
  void SetOptionsEh(TDBGridEhOptions Value);
  TDBGridEhAllowedSelections AllowedSelections() const { return FAllowedSelections; }
  void SetAllowedSelections(TDBGridEhAllowedSelections Value);
  bool ReadOnly() const { return FReadOnly; }
  // The columns follow it where they have no ReadOnly of their own.
  void SetReadOnly(bool Value);
  // Which changes of records the grid allows (changing cells needs
  // alopUpdateEh).
  TDBGridEhAllowedOperations AllowedOperations{alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh};
  TDBGridEhEditActions EditActions;
  TFont* TitleFont() const { return FTitleFont.get(); }
  void SetTitleFont(TFont* Value) { FTitleFont->Assign(Value); }
  TFont* FooterFont() const { return FFooterFont.get(); }
  void SetFooterFont(TFont* Value) { FFooterFont->Assign(Value); }
  TColor FooterColor() const { return FFooterColor; }
  void SetFooterColor(TColor Value);
  int FooterRowCount() const { return FFooterRowCount; }
  void SetFooterRowCount(int Value);
  TColor EvenRowColor() const { return FEvenRowColorSet ? FEvenRowColor : Color(); }
  void SetEvenRowColor(TColor Value);
  TColor OddRowColor() const { return FOddRowColorSet ? FOddRowColor : Color(); }
  void SetOddRowColor(TColor Value);
  bool EvenRowColorStored() const { return FEvenRowColorSet; }
  bool OddRowColorStored() const { return FOddRowColorSet; }
  // Columns the grid built from the dataset's fields are built again when
  // the form is read: only customised ones are written.
  bool ColumnsStored() const { return FColumns->IsCustomized(); }
  bool UseMultiTitle() const { return FUseMultiTitle; }
  void SetUseMultiTitle(bool Value);
  int RowHeight() const { return FRowHeight; }
  void SetRowHeight(int Value);
  // Data rows may be sized by the indicator's row borders.
  bool RowSizingAllowed() const { return FRowSizingAllowed; }
  void SetRowSizingAllowed(bool Value);
  int RowLines() const { return FRowLines; }
  void SetRowLines(int Value);
  int TitleHeight() const { return FTitleHeight; }
  void SetTitleHeight(int Value);
  int TitleLines() const { return FTitleLines; }
  void SetTitleLines(int Value);
  int FrozenCols() const { return FFrozenCols; }
  void SetFrozenCols(int Value);
  // The last columns stay pinned to the right edge (at least one column
  // still scrolls).
  int ContraColCount() const { return FContraCols; }
  void SetContraColCount(int Value);
  bool AutoFitColWidths() const { return FAutoFitColWidths; }
  void SetAutoFitColWidths(bool Value);
  // The width the fitted columns fill at least (also when the client is
  // narrower).
  int MinAutoFitWidth() const { return FMinAutoFitWidth; }
  void SetMinAutoFitWidth(int Value);
  // The room above and below each caption of a multi-level title.
  int VTitleMargin() const { return FVTitleMargin; }
  void SetVTitleMargin(int Value);
  // Memo fields show and edit their text.
  bool DrawMemoText() const { return FDrawMemoText; }
  void SetDrawMemoText(bool Value);
  bool DefaultDrawing = true;
  // Sorting by the title markers is done on the records at hand rather than
  // by the dataset (read by the dataset's features object).
  bool SortLocal = false;
  // The user sized columns.
  TNotifyEvent OnColWidthsChanged;

  TGetFooterParamsEventEh OnGetFooterParams;
  TGetCellEhParamsEvent OnGetCellParams;
  TDrawColumnEhCellEvent OnDrawColumnCell;
  // A data cell drawn, in a grid whose columns follow the dataset's fields.
  TDrawDataCellEvent OnDrawDataCell;
  TDrawFooterCellEvent OnDrawFooterCell;
  TNotifyEvent OnSortMarkingChanged;
  TTitleEhClickEvent OnTitleBtnClick;
  TGetBtnEhParamsEvent OnGetBtnParams;
  TCheckTitleEhBtnEvent OnCheckButton;
  TNotifyEvent OnApplyFilter;
  TGridMoveRecordsEventEh OnMoveRecords;
  TNotifyEvent OnSelectionChanged;
  TDBGridEhClickEvent OnCellClick;
  TDBGridEhClickEvent OnTitleClick;
  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;
  TMovedEvent OnColumnMoved;
  // The input method of the current column: the grid's ImeMode and ImeName
  // as its window was created, or the column's own, handed to the in-place
  // editor. Activating them does nothing more: the platform has no
  // per-window input-method mode to switch.
  void ApplyColumnIme();
  void ActivateColumnIme();
  TNotifyEvent OnSumListRecalcAll;
  TNotifyEvent OnSumListAfterRecalcAll;

  // --- mapping and geometry
  int IndicatorOffset() const { return FDBOptions.Contains(dgIndicator) ? 1 : 0; }
  int TopDataOffset() const { return TitleRowCount() + FilterRowCount(); }
  virtual int FilterRowCount() const { return FSTFilter && FSTFilter->Visible() ? 1 : 0; }
  int TitleRowCount() const { return FDBOptions.Contains(dgTitles) ? 1 : 0; }
  int GridColToDataCol(int Col) const { return Col - IndicatorOffset(); }
  int DataColToGridCol(int DataCol) const { return DataCol + IndicatorOffset(); }
  int SelectedIndex() const;
  void SetSelectedIndex(int Value);
  TColumnEh* SelectedColumn() const;
  // Whether Item stands at the selected column's place. Item may be a
  // column being freed (no longer a TColumnEh): it is only compared.
  bool SelectedColumnIs(const TCollectionItem* Item) const;
  TField* SelectedField() const;
  TField* CurrentField() const { return SelectedField(); }
  // Makes current the columns bound to Field (the last of them stays).
  void FocusFieldColumn(TField* Field);
  // Adds every field of the dataset to List.
  virtual void ListDataSetFields(std::vector<TField*>& List);
  int VisibleDataRowCount() const { return FDataRowCount; }
  // Rows of records the grid shows now (the data link's filled window).
  int DataRowsShown() const;
  TRect CellBoxRect(int Left, int Top, int Right, int Bottom);
  // The cell of client point (X, Y) in grid coordinates.
  TGridCoord MouseCoord(int X, int Y);
  // How many title levels the captions' "|" parts make (1 without
  // multi-level titles).
  int TitleLevelCount() const;
  // Under several title levels: the length the longest vertical leaf
  // caption needs (with its margins), 0 when no title is vertical.
  int VerticalTitleExtent() const;
  // A column's title caption under several levels: the captions of its
  // groups from the top down, then its own (its whole caption otherwise).
  std::vector<String> TitleParts(int Index) const;
  std::vector<std::vector<String>> AllTitleParts() const;

  // --- footers
  virtual String FooterText(int Row, TColumnEh* Column);
  void InvalidateFooterRows();
  void RepaintFooter() { InvalidateFooterRows(); }

  // --- update and layout holds
  // While updates are held the grid skips window updates; releasing never
  // goes below zero.
  void HoldUpdates() { ++FUpdateHold; }
  void ReleaseUpdates() {
    if (FUpdateHold > 0) --FUpdateHold;
  }
  bool UpdatesHeld() const { return FUpdateHold > 0; }
  void HoldLayout();
  void ReleaseLayout();
  void DropLayoutHold();
  bool TryHoldLayout();
  void RequestLayout();
  // Posts one rebuild to the grid's window (none while one is queued).
  void DeferLayoutRebuild();
  bool LayoutQueued() const { return FLayoutQueued; }
  void RebuildLayout();
  // Fills the data link's field map from the columns (customized) or the
  // dataset's visible fields.
  virtual void BuildFieldMap();
  bool LayoutHeld() const { return FLayoutHold > 0; }
  // The layout is being rebuilt (auto columns from the dataset's fields).
  bool LayingOut() const { return FInLayout; }

  // --- drawing style: the grid registers with the style it draws by; no
  // style means the library's default one.
  TDBGridEhStyle* Style() const { return FStyle; }
  void AttachStyle(TDBGridEhStyle* Style);
  void UseDefaultStyle();
  // The attached style changed: the layout is rebuilt.
  void StyleChanged();

  // A press focuses the grid first (when the grid may take the focus); a
  // press the focus does not follow does nothing more. False when the focus
  // went elsewhere, e.g. an OnExit handler of the focused control kept it.
  virtual bool TakeFocus();
  bool TakeFocusOnClick = true;

  // --- data link notifications
  virtual void DataLinkActivated(bool Active);
  // A column is being freed (Item may be part-way gone: only its address
  // counts): the cell editor and the watchers let go of what they held of
  // it.
  void ColumnRemoved(const TCollectionItem* Item);
  // The filter cell edited follows its column; its column going closes
  // the cell's editor and list unread.
  void FilterColumnRemoved(const TCollectionItem* Item);
  // Hides the editor and list of a filter cell whose column went.
  void CloseGoneFilterCell();
  virtual void DataSetContentChanged();
  virtual void DataSetScrolled(int Distance);
  void RecordFieldChanged(TField* Field);
  virtual void SyncCurrentRow();
  void ForgetGoneRecords();
  virtual void SyncVertScrollBar();
  // SyncVertScrollBar; fitted columns are refitted when the bar came or went.
  void SyncVertScrollBarRefitting();

  // --- painting
  void DefaultDrawColumnDataCell(const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State);
  // Whether the record above DataRow in the buffer shows Text in Column (a
  // duplicate that HideDuplicates leaves empty); never for the first one.
  bool SameAsPriorRecord(TColumnEh* Column, int DataRow, const String& Text);
  // Whether a cell gets a raised frame: titles and indicator (dghFixed3D),
  // footers (dghFooter3D), data cells (dghData3D) and frozen data cells
  // (dghFrozen3D).
  virtual bool CellHas3DFrame(int Col, int Row, TGridDrawState State, const TRect& Rect);
  // Whether the whole current row may show as focused: a focused grid of
  // whole-row selection that draws its cells itself. A query for
  // descendants; the data grid does not consult it.
  virtual bool CanFocusWholeRow();
  // Each column's width and tab stop into the base grid: Tab stops at
  // visible, editable columns of an active link.
  virtual void ApplyColumnAttributes();
  // Whether Tab stops at Column: visible, editable, of an active link.
  bool ColumnTabStop(TColumnEh* Column) const;
  // Whether a cell is drawn highlighted; the attached style decides and may
  // change the background and the font.
  virtual bool HighlightFixedCell(int Col, int Row, TFont* Font, TColor& Background, bool MultiSelected,
                                  TGridDrawState State, int CellType, int DataRow, int DataCol);
  virtual bool HighlightDataCell(int DataCol, int DataRow, TFont* Font, TColor& Background, TGridDrawState State);
  // Whether a column's title and footer cells are in the selection (all,
  // or the column among the selected columns).
  bool ColumnInSelection(TColumnEh* Column);
  // A cell's frame, sunken when it is highlighted or pressed; flat grids
  // show only its top and left edge.
  void PaintCellEdge(TCanvas* ACanvas, const TRect& Rect, bool RightSide, bool LeftSide, bool Highlighted,
                     bool Pressed);
  // The colour of a data row by its position in the dataset (0 = first).
  TColor RowColor(int RecNo) const;
  // A red dotted line under a cell of the current record whose required
  // field is still empty while the record is edited or inserted.
  void MarkRequiredCell(TColumnEh* Column, const String& Text, const TRect& Rect);
  // Paints the empty band between the last record and the footers in the
  // column's colour, highlighted with the column's selection.
  void DrawEmptyDataCell(int Col, int Row, TColumnEh* Column, const TRect& Rect, TGridDrawState State);

  // --- selection and edit actions
  void SelectionChanged();
  bool CellIsSelected(int DataCol, const TBookmark& Bookmark);
  void SelectAllRecords() { FSelection.SelectAll(); }
  // Makes DataCol the current column; Select (Shift in a grid that selects
  // rectangles) extends the rectangle of cells to it. No move rests on a
  // column narrower than one pixel: with a Direction (-1 or 1) such columns
  // are passed over that way, without one the nearest column with width
  // (the right one first) is taken; nothing happens when none is left.
  void MoveToColumn(int DataCol, bool Select = false, int Direction = 0);
  // Whether the column is on screen at least one pixel wide.
  bool ColumnHasWidth(int DataCol);

  // The interval of the timer that scrolls while a selection is dragged
  // outside the data cells; -1 while it is stopped.
  int AutoScrollInterval() const { return FAutoScrollInterval; }

  // --- incremental search in the current column
  bool Searching() const { return FSearching; }
  const String& SearchText() const { return FSearchText; }
  // Adds Text to the search text and goes to the first record (Direction 2),
  // the next (1) or the previous (0) whose cell starts with it.
  void StartIncSearch(const String& Text, int Timeout, int Direction);
  void StopIncSearch();
  // Opens the find dialog for this grid with Text to look for.
  void ShowFindDialog(const String& Text, const String& FieldName, bool Modal);
  // Whether the find dialog the find key opens holds the window until it
  // closes; a grid that returns false leaves it open beside the grid.
  virtual bool FindDialogModal() const { return true; }
  // Paints the search text in the search colours over the beginning of the
  // current cell's text (CellText, shown with Alignment within Cell).
  void PaintIncSearchText(const TRect& Cell, TColumnEh* Column, const String& CellText, TAlignment Alignment);
  // The grid's own text search: goes to the first record (Direction 2), the
  // next (1) or the previous (0) whose cell in the current column starts
  // with Text, case aside; false, staying put, when there is none.
  bool LocateInCurrentColumn(const String& Text, int Direction);

  // --- tool tips: the text and rectangle of a cell whose text is cut.
  bool CellHintInfo(int X, int Y, String& Text, TRect& Rect);
  // What a cell's tip shows, and where: its text, the cell's text
  // rectangle, where the whole text may end (the column's full width), the
  // alignment, font and wrapping the cell paints with.
  struct TCellTipEh {
    String Text;
    TRect Rect{};
    int Limit = 0;
    TAlignment Alignment = taLeftJustify;
    TFont* Font = nullptr;
    bool WordWrap = false;
  };
  bool CellTipInfo(int X, int Y, TCellTipEh& Tip);
  // The tip of a data cell: a check box's or an image's pick-list text (by
  // the check state, or by the key's place), else the cell's text.
  String ColumnTipText(TColumnEh* Column);

  // --- in-place editing (DBGridEhEdit.cpp)
  void ShowCellEditor();
  // Shows the editor when it may always show, else closes it.
  void SyncEditorMode();
  bool EditorAllowedNow() const;
  bool ColumnEditable(int DataCol);
  // A lookup field is writable through all its key fields.
  static bool FieldWritable(TField* Field);
  bool UpdateAllowed();
  // Writes the editor's text into the current column's field (the data
  // link calls it when the record is written).
  void WriteEditorToField();
  const String& EditText() const { return FEditText; }
  // The editor shows a text the cell-parameter handlers gave it in place of
  // the cell's own: the grid keeps it as its edit text.
  void KeepEditTextFromParams(const String& Text);
  // Ctrl+': the current cell takes the value of the record above.
  void CopyValueFromPriorRecord();
  // Fires when a column's main edit button is clicked and the column did
  // not handle it.
  TNotifyEvent OnEditButtonClick;
  virtual void DoEditButtonClick();

  // --- clipboard and delete actions on the selection (DBGridEhClipboard.cpp)
  bool CanCopySelection();
  bool CanPasteSelection();
  bool CanCutSelection();
  bool CanSelectAll();
  bool CanDeleteSelection();
  // Asks "Delete record?" (or for all selected records) when the grid
  // confirms deletes; answers whether to go ahead.
  bool ConfirmDelete();
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;
  // --- sort markers and title images
  TColumnsEhList& SortMarkedColumns() { return FSortMarkedColumns; }
  // Rebuilds the list of sort-marked columns from the titles' indexes.
  void CollectSortMarkedColumns();
  TCustomImageList* TitleImages() const { return FTitleImages; }
  void SetTitleImages(TCustomImageList* Value);
  virtual void DoSortMarkingChanged();
  // Sorting by the markers when no OnSortMarkingChanged handler does it.
  virtual void ApplySortingDefault();
  bool SortMarking() const { return FSortMarking; }

  // --- filter row
  bool ColumnFilterable(int DataCol) const;
  String ColumnFilterText(int DataCol) const;
  bool IsFilterRowCell(int Col, int Row) const { return FilterRowCount() > 0 && Row == TopDataOffset() - 1 && Col >= 0; }
  void BeginFilterEdit(int DataCol);
  void EndFilterEdit();
  void HideFilterEditor();
  void PlaceFilterEditor(bool Reload);
  virtual void PrepareFilterEditor(int DataCol);
  virtual void StoreFilterText(int DataCol);
  // Applies every column's filter through OnApplyFilter (or the default).
  void ApplyFilterRow();
  // Filtering when no OnApplyFilter handler does it.
  virtual void ApplyFilterDefault();
  void ClearFilterRow();
  void SetFilterEditing(bool On);
  bool FilterEditing() const { return FFilterEditing; }
  int FilterCol() const { return FFilterCol; }
  TEdit* FilterEditor() const { return FFilterEdit; }
  // The drop-down list of a filter cell with a list: special items (with
  // their codes as item objects) over the list's values.
  TListBox* FilterList() const { return FFilterList; }
  void ShowFilterList();
  // Accept takes the chosen item: a value becomes the cell's text, a
  // special item acts.
  void CloseFilterList(bool Accept);
  void FillFilterList(TStrings* Items);

  // --- moving records by dragging their indicator cells
  bool RowMoving() const { return FRowMoving; }
  virtual bool TryStartRowMove(int X, int Y, bool CheckOnly);
  virtual bool ApproveRowDrag(int& SourceRow, int& DestRow, TPoint Point);
  virtual int CalcRowMoveLineLeft(int Row, TPoint Point, int& TreeLevel);
  virtual void TrackRowMove(int Position, int Row, TPoint Point);
  virtual void FinishRowMove(int X, int Y, bool Accept);
  virtual bool MoveChosenRecords(int DataRow, int TreeLevel, bool CheckOnly);
  virtual bool MoveRecordsTo(TStrings* BookmarkList, int DataRow, int TreeLevel, bool CheckOnly);
  virtual bool MoveRecordsDefault(TStrings* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly);
  int RowMoveDestRow() const { return FMoveDestRow; }

  // --- memory-table view and rows read out of turn
  IMemTableEh* MemTable() const { return FMemTable; }
  bool HasMemTable() const { return FMemTable != nullptr; }
  bool UsesMemTableView() const { return HasMemTable(); }
  bool UseMemTable = true;
  void BindMemTable();
  void PeekRowBegin(int DataRow);
  void PeekRowEnd();
  int PeekableRowCount() const;
  bool IsCurrentDataRow(int DataRow) const;
  // The data row of the current record.
  int CurrentDataRow() const { return FMemTable ? FMemTable->CurrentRowIndex() : FDataLink->ActiveRecord(); }
  // The dataset's record number of a data row (1-based; 0 without data).
  int DataRowRecNo(int DataRow);
  void SaveViewPosition();
  void RestoreViewPosition();
  // Memory view: the grid's rows are all the table's rows and the base grid
  // scrolls over them; the current record follows the table's current row.
  void MemRecountRows();
  void MemScrolled(int Distance);
  void FetchVisibleRecords();
  // Before a page down in memory-table view: records for a full page below
  // the view are fetched.
  void FetchPageAhead();
  void MemSyncVertScrollBar();
  // The top row (clamped to what fills the view); with ProbeOnly only
  // answered.
  int MemSetTopRow(int Row, bool ProbeOnly);
  void MemVertScroll(int Code);
  void MemClampTopRow();
  // Sets each listed column's width to what its title, its cells in every
  // record and its footers need; FitColumnsToContent fits the selected
  // columns and Column.
  void FitColumnWidths(const std::vector<TColumnEh*>& List);
  void FitColumnsToContent(TColumnEh* Column);
  // The last part of the fitting: the footers' widths, then the columns
  // are set.
  void FitColumnWidthsTo(const std::vector<TColumnEh*>& List, std::vector<int>& Widths);
  // Shares out the client width (at least MinAutoFitWidth) among the
  // visible fitted columns by their base widths, within their minimum and
  // maximum widths; the others keep their widths (DBGridEhFit.cpp).
  void FitColumnsToClientWidth();
  // The user sized grid column Col from OldWidth to NewWidth while the grid
  // fits its columns: the base widths take the change.
  void ColumnResizedWhileFitting(TColumnEh* Column, int OldWidth, int NewWidth);
  // With dghFitRowHeightToText: the row height rounded to whole text lines
  // (RowLines and RowHeight follow).
  int FitRowHeightToText(int Height, int TextHeight, int Extra);
  // The column's base width scaled by NewWidth / OldWidth; the next column's
  // base width takes the difference (not below 0).
  void ScaleBaseWidth(TColumnEh* Column, int NewWidth, int OldWidth);
  // A fitted width goes into the column without a change notification:
  // the layout that sets it is running.
  static void StoreFittedWidth(TColumnEh* Column, int Width);
  // Tree view: the width of the level boxes before the first column's text
  // in the row being read (0 outside a tree view or another column).
  int NodeAreaWidth(int DataCol);
  // A press on the tree area of a row; a press on a node's own box expands
  // or collapses it. Answers whether the press was on the tree area.
  virtual bool TreeNodeClick(int X, int Y, bool CheckOnly);
  // Numeric keypad *, + and -: toggles, expands, collapses the current node.
  bool TreeNodeKey(WORD Key);

 protected:
  void DrawGridCell(int Col, int Row, const TRect& Rect, TGridDrawState State) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void WndProc(TMessage& Message) override;
  // One step of scrolling while a selection is dragged outside the data
  // cells (also run by the auto-scroll timer).
  virtual void AutoScrollStep();
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  void CreateWnd() override;
  void Resize() override;
  // The fonts the grid and its columns hold and the columns' widths scale
  // by M/D (widths summed, so that the total scales without drift).
  void ChangeScale(int M, int D) override;
  void DblClick() override;
  void AfterColWidthsChange() override;
  bool CanSelectCell(int Col, int Row) override;
  void AfterColumnMove(int From, int To) override;
  bool StartColumnDrag(int& Origin, int& Target, TPoint Point) override;
  void DetectSizingState(int X, int Y, const GridLayout& Layout, BYTE& State, int& Index, int& Pos,
                         int& Offset) override;

  virtual void DoGetFooterParams(int DataCol, int Row, TColumnEh* Column, TFont* AFont, TColor& Background,
                                 TAlignment& Alignment, TGridDrawState State, String& Text);
  virtual void DoGetCellParams(TColumnEh* Column, TFont* AFont, TColor& Background, TGridDrawState State);
  // The grid's handler (when GridToo) and then the column's fill Params;
  // false when a handler took columns out, the column perhaps among them:
  // the caller then leaves the column alone.
  bool GetCellParams(TColumnEh* Column, TColCellParamsEh& Params, TGridDrawState State, bool EditMode, bool GridToo);
  virtual void DoTitleClick(TColumnEh* Column);
  virtual void DoCellClick(TColumnEh* Column);

  // Answers whether the cell is highlighted (its record, or everything, is
  // selected).
  bool DrawIndicatorCell(int Row, const TRect& Rect);
  void DrawTitleCell(int DataCol, const TRect& Rect);
  // After a multi-level title cell: the parts of the leaf's groups within
  // the cell Rect, each group's caption centred over the whole group, up to
  // the top group.
  void PaintTitleGroup(THeadTreeNode* Leaf, const TRect& Rect, bool EndEllipsis);
  void DrawFooterCell(int DataCol, int FooterRow, const TRect& Rect, TGridDrawState State);
  // Writes a text of Column's cells, titles or footers in the column's
  // reading order (the grid's without a column).
  void WriteCellText(const TRect& Rect, const String& Text, TAlignment Alignment, TTextLayoutEh Layout,
                     bool WordWrap, bool EndEllipsis, TColumnEh* Column = nullptr);
  virtual void RecountRows();
  virtual void BuildAutoColumns();
  // A column added by hand after the grid's own columns turns the grid into
  // one with custom columns: the columns made from the fields go, the added
  // ones stay.
  void DropAutoColumnsBeforeCustom();
  void ColumnsChanged(TColumnEh* Column);
  void CreateParams(TCreateParams& Params) override;
  void SetOptionsBase(TGridOptions Value);
  // Moves the current record by Distance rows; Shift extends the record
  // selection of a multi-selecting grid.
  void MoveRecord(int Distance, TShiftState Shift);
  void ExtendRowSelection(bool Shift, int Distance);
  // Moves by Distance rows and grows the cell rectangle to the new record.
  void ExtendRectangleByRows(int Distance);
  void ClearSelectionOnMove();
  // Up on the top row of the shown records, or with Ctrl, goes into the
  // filter row; the key is then cleared.
  void EnterFilterRowByKey(WORD& Key, TShiftState Shift);
  void SumListChanged(TObject*);
  void SumListRecalcAll(TObject*);
  void SumListAfterRecalcAll(TObject*);
  void TitleFontChanged(TObject*);
  void FooterFontChanged(TObject*);
  // The parent's font and colour reach the title and footer fonts and the
  // footer colour.
  void CMFontChangedEh(TMessage& Message);
  void CMParentFontChangedEh(TMessage& Message);
  void CMParentColorChangedEh(TMessage& Message);
  // New system colours: the cached button pictures were drawn in the old ones.
  void CMSysColorChangeEh(TMessage& Message);
  bool FSelfChangingFonts = false;
  bool FRowSizingAllowed = false;
  // A data row's height was dragged with the mouse.
  bool FRowHeightDragged = false;
  void AfterRowHeightsChange() override;
  void WMVScrollEh(TWMScroll& Message);
  int ThumbTrackPos(const TWMScroll& Message);
  void WMHScrollEh(TWMScroll& Message);
  void CMHintShow(TMessage& Message);
  void CMHintShowPause(TMessage& Message);
  bool TipWithoutPause(int X, int Y);
  // The font of the shown tool tip, made for the first one.
  std::unique_ptr<TFont> FHintFont;
  void WMGetDlgCodeEh(TMessage& Message);
  void WMLayout(TMessage& Message);
  // Stores a size that the layout depends on (never below 0).
  void SetLayoutSize(int& Size, int Value);
  int DataRowHeight() const;
  int FooterRowHeight() const;
  int TitleRowHeight() const;
  // Multi-level titles: builds the title tree from the columns, measures it
  // and keeps the band heights of every column's groups, from the top, for
  // painting and hit tests. Answers the height all levels need.
  int MeasureTitleBands() const;
  // The title tree afresh: one leaf per column, in column order, grouped by
  // the captions' words.
  void BuildFromColumns() const;
  // The height of Node's children bands: each caption measured wrapped in
  // its width (TitleFont for groups, the column's title font for a leaf),
  // with VTitleMargin; a group's band takes what its tallest member leaves,
  // a leaf's reaches down to the bottom of the title row.
  int MeasureTitleTree(THeadTreeNode* Node) const;
  struct TLeafColEh {
    TColumnEh* Column = nullptr;
    THeadTreeNode* Leaf = nullptr;
  };
  // The title tree's root and, per column, its leaf in the tree.
  std::unique_ptr<THeadTreeNode> FHeadTree = std::make_unique<THeadTreeNode>("Root", 0, 10);
  mutable std::vector<TLeafColEh> FLeafFieldArr;
  mutable std::vector<std::vector<int>> FTitleBands;
  // The band measured for each column's own caption.
  mutable std::vector<int> FLeafBands;
  int FVTitleMargin = 10;
  bool FDrawMemoText = false;

  std::unique_ptr<TGridDataLinkEh> FDataLink;
  std::unique_ptr<TDBGridEhColumnDefValuesEh> FColumnDefValues;
  std::unique_ptr<TDBGridColumnsEh> FColumns;
  TColumnsEhList FVisibleColumns;
  // The cell being painted repeats the one above and shows no text.
  bool FPaintingDuplicate = false;
  // The parameters of the data cell being painted (none outside painting).
  const TColCellParamsEh* FPaintParams = nullptr;
  std::unique_ptr<TDBGridEhSumList> FSumList;
  std::unique_ptr<TSTDBGridEhFilter> FSTFilter;
  std::unique_ptr<TDBGridEhScrollBar> FHorzScrollBar;
  std::unique_ptr<TVertDBGridEhScrollBar> FVertScrollBar;
  std::unique_ptr<TFont> FTitleFont;
  std::unique_ptr<TFont> FFooterFont;
  TBookmarkListEh FBookmarks;
  TDBGridEhSelection FSelection;
  TDBGridOptions FDBOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                            dgConfirmDelete, dgCancelOnExit};
  TDBGridEhOptions FOptionsEh{dghFixed3D, dghHighlightFocus, dghClearSelection, dghDialogFind};
  TDBGridEhAllowedSelections FAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll};
  bool FReadOnly = false;
  TColor FFooterColor = clWindow;
  int FFooterRowCount = 0;
  TColor FEvenRowColor = clWindow;
  bool FEvenRowColorSet = false;
  TColor FOddRowColor = clWindow;
  bool FOddRowColorSet = false;
  bool FUseMultiTitle = false;
  int FRowHeight = 0;
  int FRowLines = 0;
  int FTitleHeight = 0;
  int FTitleLines = 0;
  int FFrozenCols = 0;
  bool FAutoFitColWidths = false;
  int FMinAutoFitWidth = 0;
  int FContraCols = 0;
  // The rows are high enough for a second line of text: wrapping columns
  // wrap.
  bool FWordWrapAllowed = false;
  int FLayoutHold = 0;
  int FUpdateHold = 0;
  TDBGridEhStyle* FStyle = nullptr;
  // Told by a style being destroyed: the grid forgets it.
  void StyleDropped(TObject* Grid);
  // Leaves the current style and registers with Style (none: nil).
  void AttachStyleTo(TDBGridEhStyle* Style);
  bool FLayoutQueued = false;
  // Set while a designed grid recalculates its sum list.
  bool FSumListRecalcGuard = false;
  int FDataRowCount = 1;
  int FInterline = 4;
  bool FInLayout = false;
  // Row extension with Shift: the record where it started.
  TBookmark FSelectionAnchor;
  // What a drag with the mouse pressed does: select rows from the indicator
  // or in a row-selecting grid, columns along their titles' lower edges, a
  // rectangle of cells, or size a frozen column.
  enum TGridInteractionEh { NoInteraction, RowSelecting, ColSelecting, RectSelecting, FrozenColSizing };
  TGridInteractionEh FInteraction = NoInteraction;
  // The mouse, pressed on a data cell, drags the current cell along.
  bool FDataTracking = false;
  TPoint FMouseMovePos{};
  // The auto-scroll timer's interval; -1 while it is stopped.
  int FAutoScrollInterval = -1;
  void RestartAutoScroll(int Interval);
  void StopAutoScroll();
  // Whether a press at a point selects a column: the lowest pixels of a
  // data column's title in a grid that selects columns.
  bool InColumnSelectZone(int X, int Y);
  // Over the indicator of a data row and the lowest pixels of a title, the
  // cursor shows that a press selects rows or columns.
  void WMSetCursorEh(TWMSetCursor& Message);
  // Incremental search: the text, whether it runs, its pause, and the bytes
  // of a character still being typed.
  String FSearchText;
  bool FSearching = false;
  bool FSearchStep = false;
  // The column-exit handler is running.
  bool FInColExit = false;
  int FSearchTimeout = 1500;
  String FPendingKey;
  bool FindInColumn(const String& Text, int Direction, TBookmark& Found);
  // The incremental search's step, asked of the grid data service.
  bool FindTextInColumn(const String& Text, int Direction);
  void WMTimerEh(TMessage& Message);
  // Editing.
  TInplaceEditEh* CreateCellEditor() override;
  // Nor is the filter row's editor.
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  bool EditorCanShow() override;
  bool EditorAcceptsKey(char Ch) override;
  bool EditorCanModify() override;
  String GetCellEditText(int Col, int Row) override;
  void SetCellEditText(int Col, int Row, const String& Text) override;
  int GetCellEditLimit() override;
  String GetCellEditMask(int Col, int Row) override;
  void DoExit() override;
  bool PrepareEditModify();
  // The editor follows a change of the current cell or of the record.
  void EditorCellMoved();
  void EditorDataChanged();
  void WMCharEh(TWMKey& Message);
  // Whether a typed character searches instead of editing.
  bool CharSearches();
  // Ctrl and Shift short cuts of the clipboard actions; answers whether the
  // key was one.
  bool ClipboardKey(WORD Key, TShiftState Shift);
  String FEditText;
  // The cell's own edit text before the cell-parameter handlers had their
  // say, and whether the edit text is still theirs, untouched by the person:
  // such a text is shown, never written back.
  String FOwnEditText;
  bool FEditTextFromParams = false;
  int FEditorReloadHold = 0;
  // A tree key toggled a node: the character it makes is dropped.
  bool FTreeKeyChar = false;

 protected:
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void Paint() override;
  void FinishSortMarking();
  void WMCancelModeEh(TMessage& Message);
  void WMSetFocusEh(TMessage& Message);
  void WMKillFocusEh(TMessage& Message);
  // An input method starting to compose text: the cell's editor takes it.
  void WMImeStartCompositionEh(TMessage& Message);
  // The grid's input method as its window was created.
  TImeMode FCreatedImeMode = imDontCare;
  TImeName FCreatedImeName;
  void DrawSortMarker(TColumnEh* Column, const TRect& Rect, bool Highlighted, TSortMarkerEh Marker);
  void DrawTitleImage(TColumnEh* Column, const TRect& Rect);
  // How far a pressed title's text and image move right and down.
  int TitlePressedOffset() const;
  // Title buttons: press, tracking and release over the title.
  bool TitleButtonMouseDown(int DataCol, TMouseButton Button, int X, int Y);
  bool TitleButtonMouseUp(TShiftState Shift, int X, int Y);
  // The pressed title is drawn down while the mouse is over it.
  void TrackTitleButton(int X, int Y);
  // Ends a tracked press: the title button comes up, the capture goes.
  void EndTracking();
  // Whether a point of the client area lies on the title cell of grid
  // column Col; with multi-level titles on its own (lowest) band.
  bool OverOwnTitle(int Col, int X, int Y);
  void InvalidateTitleRow();
  // The band heights of a column's title groups, from the top (the leaf
  // takes the rest of the title cell).
  const std::vector<int>& TitleGroupBands(int DataCol) const;
  // Where the leaf band of a column's multi-level title begins in its cell.
  int LeafBandTop(int DataCol, const TRect& Rect) const;
  // WM_RBUTTONUP: a column's own popup menu after the release.
  void WMRButtonUpEh(TMessage& Message);
  void WMContextMenuEh(TMessage& Message);
  // The popup menu of the data column under a point, when it pops up by
  // itself.
  TPopupMenu* ColumnPopupAt(int X, int Y);
  void DoTitleBtnClick(int ACol, TColumnEh* Column);
  bool DoCheckTitleButton(int ACol, TColumnEh* Column);
  void TitleImagesChanged(TObject* Sender);
  virtual void PaintFilterCell(int Col, const TRect& Rect);
  bool FilterMouseDown(TMouseButton Button, int X, int Y);
  void FilterEditKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void FilterEditKeyPress(TObject* Sender, char& Key);
  void MoveFilterCell(int Direction, bool ToEnd);
  void PaintMoveMarker(int Left, int Right);
  void HideMoveMarker();
  void RowMoveTimerStep();
  // The tree area of a data cell; in a framed cell it grows over the
  // frame's top, left and bottom pixels.
  void PaintNodeArea(const TRect& Rect, TColor Background, bool Has3D);
  // The level boxes of the row being read, in the canvas brush; with edges
  // the row line under them is cleared where the tree goes on.
  void PaintNodeLines(TCanvas* ACanvas, const TRect& Rect, bool WithEdges);
  // One box filled and its glyph drawn, BottomLine pixels taller.
  void PaintNodeGlyph(TCanvas* ACanvas, TRect Box, int Kind, int BottomLine);
  // The window timer that scrolls while a dragged record is outside the rows.
  static constexpr UINT_PTR RowMoveTimer = 3;
  void NotificationEh(TComponent* AComponent);
  void SyncVertExtScrollBar(const SCROLLINFO& Info);
  // An external horizontal bar: page = visible columns, positions 0 to 127.
  void SyncHorzExtScrollBar();
  // After the columns moved or changed size: the external horizontal bar
  // and the filter editor follow.
  void FollowColumnPlaces();
  void AfterTopLeftChange() override;
  // A flat grid with 3D controls draws its own thin sunken border in the
  // non-client area instead of the client edge (DBGridEhBorder.cpp).
  void FlatStyleChanged() override;
  void WMNCCalcSizeEh(TMessage& Message);
  void WMNCPaintEh(TMessage& Message);
  void PaintFlatBorder();
  int FFlatBorderWidth = 0;

  TColumnsEhList FSortMarkedColumns;
  TCustomImageList* FTitleImages = nullptr;
  std::unique_ptr<TChangeLink> FTitleImageLink;
  bool FSortMarking = false;
  int FPressedTitleCol = -1;
  bool FTitlePressed = false;
  // The mouse is captured for a tracked press.
  bool FTracking = false;
  // A left press being handled with the drag mode switched to manual, and
  // whether it fell on a selected cell.
  bool FAutoDrag = false;
  bool FSelectedCellPressed = false;
  // The double click being handled fitted a column.
  bool FColumnFitted = false;
  // A column sized by this grid (live, or a frozen column's dotted line):
  // its grid column, the press's distance from its border and where the
  // border is.
  bool FTraceSizing = false;
  // The live-sized column's width when the press came: a cancel puts it back.
  int FTraceStartWidth = -1;
  // A sizing or moving was cancelled: its release is no click.
  bool FPressCancelled = false;
  int FSizingIndex = -1;
  int FSizingOffset = 0;
  int FSizingPos = 0;
  bool StartTraceSizing(int X, int Y);
  // The right border of a frozen column under a point of the title rows:
  // the column, the border's position and the point's distance from it.
  bool HitFrozenDivider(int X, int Y, int& Offset, int& Position, int& Index);
  // The dotted line where a frozen column's border will go.
  void PaintSizingLine();
  void EndFrozenSizing(bool Apply);
  void TraceSizingTo(int X);
  // The check-box or image cell a left press fell on.
  TGridCoord FPressedCheckCell{-1, -1};
  // A right press on a title handled as a left one, so that the column can
  // be dragged with the right button; whether such a drag moved it; and a
  // right release being handled.
  bool FSwapButtons = false;
  bool FRightDragged = false;
  bool FInRButtonUp = false;
  // The wheel is being handed to a dropped list or the filter editor.
  bool FWheelForwarding = false;
  // Whether the base grid would start sizing a row or column at a point,
  // and which (its grid index and the point's distance from the border).
  bool OnSizingBorder(int X, int Y);
  BYTE SizingStateAt(int X, int Y, int& Index, int& Offset);
  // A left press on a title that becomes a column drag once the mouse moves
  // more than TitleDragThreshold pixels sideways; until then it is a click.
  static constexpr int TitleDragThreshold = 3;
  bool FTitleDragPending = false;
  TPoint FTitlePressPos{};
  // Set while a pending title press is handed to the base grid to start
  // moving its column; the base grid starts no column move otherwise.
  bool FStartingColumnDrag = false;
  void StartTitleDrag();
  int FFilterCol = -1;
  bool FFilterEditing = false;
  TEdit* FFilterEdit = nullptr;
  TListBox* FFilterList = nullptr;
  bool FFilterCellGone = false;
  void FilterListClick(TObject* Sender);
  bool FRowMoving = false;
  int FMoveSourceRow = -1;
  TBookmark FMoveSourceBookmark;
  int FMoveSourceLevel = -1;
  int FMoveDestRow = -1;
  int FMoveDestLevel = -1;
  int FMoveMarkerLeft = 0;
  int FMoveDrawnLeft = 0;
  int FMoveDrawnRight = 0;
  bool FMoveMarkerVisible = false;
  bool FFetching = false;
  bool FLockAutoShowCell = false;
  // Vertical thumb tracking already moved the dataset: the thumb's release
  // leaves the record where it is.
  bool FThumbTracked = false;
  int FMoveDrawnY = 0;
  IMemTableEh* FMemTable = nullptr;
  int FSavedActiveRecord = -1;
  TBookmark FLockedBookmark;
  int FLockedOffset = 0;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_VSCROLL, TWMScroll, WMVScrollEh)
    VCL_MESSAGE_HANDLER(WM_HSCROLL, TWMScroll, WMHScrollEh)
    VCL_MESSAGE_HANDLER(CM_HINTSHOW, TMessage, CMHintShow)
    VCL_MESSAGE_HANDLER(CM_HINTSHOWPAUSE, TMessage, CMHintShowPause)
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCodeEh)
    VCL_MESSAGE_HANDLER(WM_USER + 100, TMessage, WMLayout)
    VCL_MESSAGE_HANDLER(WM_TIMER, TMessage, WMTimerEh)
    VCL_MESSAGE_HANDLER(WM_CHAR, TWMKey, WMCharEh)
    VCL_MESSAGE_HANDLER(WM_CANCELMODE, TMessage, WMCancelModeEh)
    VCL_MESSAGE_HANDLER(WM_SETFOCUS, TMessage, WMSetFocusEh)
    VCL_MESSAGE_HANDLER(WM_KILLFOCUS, TMessage, WMKillFocusEh)
    VCL_MESSAGE_HANDLER(WM_IME_STARTCOMPOSITION, TMessage, WMImeStartCompositionEh)
    VCL_MESSAGE_HANDLER(WM_RBUTTONUP, TMessage, WMRButtonUpEh)
    VCL_MESSAGE_HANDLER(WM_CONTEXTMENU, TMessage, WMContextMenuEh)
    VCL_MESSAGE_HANDLER(WM_SETCURSOR, TWMSetCursor, WMSetCursorEh)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChangedEh)
    VCL_MESSAGE_HANDLER(CM_PARENTFONTCHANGED, TMessage, CMParentFontChangedEh)
    VCL_MESSAGE_HANDLER(CM_PARENTCOLORCHANGED, TMessage, CMParentColorChangedEh)
    VCL_MESSAGE_HANDLER(CM_SYSCOLORCHANGE, TMessage, CMSysColorChangeEh)
    VCL_MESSAGE_HANDLER(WM_NCCALCSIZE, TMessage, WMNCCalcSizeEh)
    VCL_MESSAGE_HANDLER(WM_NCPAINT, TMessage, WMNCPaintEh)
  END_MESSAGE_MAP(TCustomGridEh)

 private:
  std::vector<TColumnsWatcherEh*> FColumnsWatchers;
};

// The window of a cell's tool tip: sized and drawn in the cell's font, which
// comes as the hint's data.
class TDBGridToolTipsWindowEh : public THintWindow {
  QUILLA_CLASS(TDBGridToolTipsWindowEh, THintWindow)
 public:
  explicit TDBGridToolTipsWindowEh(TComponent* AOwner) : THintWindow(AOwner) {}
  TRect CalcHintRect(int MaxWidth, const String& AHint, void* AData) override;
};

class TDBGridEh : public TCustomDBGridEh {
  QUILLA_CLASS(TDBGridEh, TCustomDBGridEh)
 public:
  explicit TDBGridEh(TComponent* AOwner) : TCustomDBGridEh(AOwner) {}
};

// The field's text with a display format: numbers and dates formatted, other
// types their display text, null fields empty.
String FormatFieldValue(TField* Field, const String& Format);

// A * B / C, or A itself when C is not positive.
int MulDivGuarded(int A, int B, int C);

// Text cut to MaxWidth on the canvas: two characters off and "..." after
// it, then one more character each time, until it fits (or only "..."
// is left).
String ShortenText(const String& Text, TCanvas* Canvas, int MaxWidth);
// An image of the list (or the bitmap) drawn in Rect: at its left, right
// (shifted by OffsetX) or centre, vertically centred, clipped to Rect when
// it is larger; the canvas clip region is restored.
void DrawImageClipped(TCustomImageList* Images, TBitmap* Bitmap, TCanvas* Canvas, TAlignment Alignment, int OffsetX,
                      int ImageIndex, const TRect& Rect);

// A column's stored width, read into the column.
class TColumnEhPropertyInterceptor : public TStoragePropertyInterceptor {
  QUILLA_CLASS(TColumnEhPropertyInterceptor, TStoragePropertyInterceptor)
 public:
  explicit TColumnEhPropertyInterceptor(TObject* Target) : TStoragePropertyInterceptor(Target) {}
  int Width() const { return 0; }
  void SetWidth(int Value);
};

// The stored order of a grid's columns, as their field names in quotes.
class TColumnsEhPropertyInterceptor : public TStoragePropertyInterceptor {
  QUILLA_CLASS(TColumnsEhPropertyInterceptor, TStoragePropertyInterceptor)
 public:
  explicit TColumnsEhPropertyInterceptor(TObject* Target) : TStoragePropertyInterceptor(Target) {}
  String ColumnsIndex() const;
  void SetColumnsIndex(const String& Value);
  void AfterRead() override {}
};

// The cursors of a press that selects a column, and rows (pointing left in
// right-to-left grids).
TCursor ColumnSelectCursor();
TCursor RowSelectCursor(bool RightToLeft);

// The find-dialog procedure; empty until a find dialog installs itself.
using TFindDialogProcEh = void (*)(TCustomDBGridEh* Grid, const String& Text, TColumnEh* Column, bool Modal);
extern TFindDialogProcEh FindDialogProc;

// ---------------------------------------------------------------------------
// Shared by every data grid (DBGridEhStartup.cpp).

using TShortCut = unsigned short;
// Ctrl+F starts an incremental search (a second one, equal to FindDialogKey,
// opens the find dialog); Ctrl+Enter and Ctrl+Shift+Enter find the next and
// the previous match; Ctrl+' copies the value of the record above.
extern TShortCut IncSearchKey;
extern TShortCut IncSearchNextKey;
extern TShortCut IncSearchPriorKey;
extern TShortCut CopyPriorValueKey;
extern TShortCut FindDialogKey;
// The pause that ends an incremental search started by typing, and the
// colours of the found text (and of the search indicator).
extern int IncSearchTimeOut;
extern TColor IncSearchColor;
extern TColor IncSearchTextColor;
// Grids never buffer their painting.
extern bool NoBufferedPaint;
// The indicator column's images: 0 the current record, 1 edited, 2
// inserted, 3 and 4 multi-selection marks, 5 the current record on a
// highlighted row, 6 during incremental search.
TCustomImageList* IndicatorImages();
// The sort markers: 0 down, 1 up.
TCustomImageList* SortMarkerImages();
// The cell parameters shared while cells are painted.
TColCellParamsEh* SharedCellParams();
// Image 6 of the indicators drawn anew on IncSearchColor (replacing it).
void BuildSearchIndicator(TCustomImageList* Indicators);
