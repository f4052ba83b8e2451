// TwwCustomDBGrid: properties, columns and their widths, the data link and
// how the grid follows its dataset.
#include "Wwdbigrd.h"

#include <algorithm>

#include "Wwintl.h"
#include "Wwstr.h"
#include "wwBitmap.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace wwgrid;

// Keeps the grid in step with its dataset. The data link passes each dataset event to the grid,
// whose LayoutChanged rebuilds columns, widths and row count in one fixed order, from the visible
// fields or from the tab-separated Selected entries. FLayoutDepth bars a layout inside a layout,
// and FLayoutLock keeps widths set by code from being written back as if the user had dragged
// them. Data changes either repaint everything or just set FRowsPending; WMPaint then compares the
// rows with what was last shown and asks for the ones that differ.
int TwwCustomDBGrid::SharedCount = 0;

namespace {

// A column's pixels from its width in characters. Stored layouts are not
// trusted: a width beyond what any screen shows, or below nothing, is held
// to the range that can be drawn.
constexpr long long kMaxColumnChars = 4096;
// The 4 pixels are the ones DistributeWidths and ColWidthsChanged take off again when they turn
// pixels back into characters. Ten characters with a 7-pixel zero give 74; a negative count leaves
// just the 4. The count is clamped before it is multiplied, so a huge stored width cannot overflow
// the product.
int ColumnPixels(long long Chars, int Zero) {
  return static_cast<int>(std::clamp(Chars, 0LL, kMaxColumnChars) * std::max(Zero, 0) + 4);
}

// The width of a text in a font, measured as the cells are drawn.
int TextWidthIn(TCanvas* Canvas, TFont* Font, const String& Text) {
  // The canvas keeps the font assigned here, so each measurement sets its own instead of relying
  // on the one before.
  Canvas->Font()->Assign(Font);
  return Canvas->TextWidth(Text);
}

int TextHeightIn(TCanvas* Canvas, TFont* Font) {
  Canvas->Font()->Assign(Font);
  return Canvas->TextHeight("W");
}

// Returns at least one part, so callers may read the first without a check; the others need a size
// test. Empty parts are kept because position gives the meaning: NAME, 10, nothing, T gives four
// parts with an empty third.
std::vector<String> SplitTabs(const String& Entry) {
  std::vector<String> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = Entry.find('\t', start);
    parts.push_back(Entry.substr(start, tab == String::npos ? String::npos : tab - start));
    if (tab == String::npos) break;
    start = tab + 1;
  }
  return parts;
}

}  // namespace

// ===========================================================================
// Line colours, ditto settings

QUILLA_PUBLISHED(TwwGridLineColors,
  Property("DataColor", &Self::DataColor).Idents(TColorTypeInfo()).Default(clSilver),
  Property("HighlightColor", &Self::HighlightColor).Idents(TColorTypeInfo()).Default(clBtnHighlight),
  Property("ShadowColor", &Self::ShadowColor).Idents(TColorTypeInfo()).Default(clBtnShadow),
  Property("FixedColor", &Self::FixedColor).Idents(TColorTypeInfo()).Default(clBlack))

void TwwGridLineColors::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TwwGridLineColors*>(Source)) {
    DataColor = s->DataColor;
    HighlightColor = s->HighlightColor;
    ShadowColor = s->ShadowColor;
    FixedColor = s->FixedColor;
    // The members were copied directly, so one repaint covers all four colours. FGrid may be null.
    if (FGrid) FGrid->Invalidate();
    return;
  }
  TPersistent::Assign(Source);
}

QUILLA_PUBLISHED(TwwDittoAttributes,
  Property("DittoDirection", &Self::DittoDirection).Default(wwDittoPrior),
  Property("ShortCutDittoField", &Self::ShortCutDittoField).Default(0),
  Property("ShortCutDittoRecord", &Self::ShortCutDittoRecord).Default(0),
  Property("Options", &Self::Options).Default(TwwDittoOptions{}))

void TwwDittoAttributes::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TwwDittoAttributes*>(Source)) {
    DittoDirection = s->DittoDirection;
    ShortCutDittoField = s->ShortCutDittoField;
    ShortCutDittoRecord = s->ShortCutDittoRecord;
    Options = s->Options;
    return;
  }
  TPersistent::Assign(Source);
}

// ===========================================================================
// Paint options

QUILLA_PUBLISHED(TwwGridPaintOptions,
  Property("BackgroundBitmap", &Self::BackgroundBitmap, &Self::SetBackgroundBitmap),
  Property("BackgroundDrawStyle", &Self::BackgroundDrawStyle, &Self::SetBackgroundDrawStyle).Default(bdsTile),
  Property("AlternatingRowRegions", &Self::AlternatingRowRegions, &Self::SetAlternatingRowRegions)
      .Default(TwwAlternatingRowRegions{arrFixedColumns, arrDataColumns, arrActiveDataColumn}),
  Property("FastRecordScrolling", &Self::FastRecordScrolling).Default(true),
  Property("AlternatingRowColor", &Self::AlternatingRowColor, &Self::SetAlternatingRowColor).Idents(TColorTypeInfo()).Default(wwclNone),
  Property("ActiveRecordColor", &Self::ActiveRecordColor, &Self::SetActiveRecordColor).Idents(TColorTypeInfo()).Default(wwclNone),
  Property("BackgroundOptions", &Self::BackgroundOptions, &Self::SetBackgroundOptions)
      .Default(TwwBackgroundOptions{}))

TwwGridPaintOptions::TwwGridPaintOptions(TwwCustomDBGrid* Grid, TBitmap* PaintBitmap)
    : FGrid(Grid), FPaintBitmap(PaintBitmap), FBackgroundBitmap(std::make_unique<TPicture>()) {}

// FPaintBitmap is not freed here: the pointer is borrowed from the grid, which owns the bitmap.
TwwGridPaintOptions::~TwwGridPaintOptions() = default;

void TwwGridPaintOptions::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TwwGridPaintOptions*>(Source)) {
    // The picture's contents are copied, so each object keeps a picture of its own.
    FBackgroundBitmap->Assign(s->FBackgroundBitmap.get());
    FBackgroundDrawStyle = s->FBackgroundDrawStyle;
    FAlternatingRowRegions = s->FAlternatingRowRegions;
    FastRecordScrolling = s->FastRecordScrolling;
    FAlternatingRowColor = s->FAlternatingRowColor;
    FActiveRecordColor = s->FActiveRecordColor;
    FBackgroundOptions = s->FBackgroundOptions;
    // Members are written past their setters, so a single rebuild and repaint serve the whole
    // copy.
    Changed(true);
    return;
  }
  TPersistent::Assign(Source);
}

// Only raises the rebuild flag and never lowers it; a call with false repaints from the bitmaps as
// they are. The bitmaps are composed later, in PrepareBlendBitmaps, so several property changes in
// a row cost one rebuild.
void TwwGridPaintOptions::Changed(bool Rebuild) {
  if (Rebuild) FRebuild = true;
  if (FGrid) FGrid->Invalidate();
}

void TwwGridPaintOptions::SetBackgroundBitmap(TPicture* Value) {
  FBackgroundBitmap->Assign(Value);
  if (FGrid) Changed(true);
}

void TwwGridPaintOptions::SetBackgroundDrawStyle(TwwBackgroundDrawStyle Value) {
  if (Value == FBackgroundDrawStyle) return;
  FBackgroundDrawStyle = Value;
  Changed(true);
}

void TwwGridPaintOptions::SetAlternatingRowRegions(TwwAlternatingRowRegions Value) {
  if (Value == FAlternatingRowRegions) return;
  FAlternatingRowRegions = Value;
  Changed(false);
}

void TwwGridPaintOptions::SetAlternatingRowColor(TColor Value) {
  if (Value == FAlternatingRowColor) return;
  FAlternatingRowColor = Value;
  Changed(true);
}

void TwwGridPaintOptions::SetActiveRecordColor(TColor Value) {
  if (Value == FActiveRecordColor) return;
  FActiveRecordColor = Value;
  Changed(true);
}

void TwwGridPaintOptions::SetBackgroundOptions(TwwBackgroundOptions Value) {
  if (Value == FBackgroundOptions) return;
  FBackgroundOptions = Value;
  if (FGrid) Changed(true);
}

TCanvas* TwwGridPaintOptions::PaintBitmapCanvas() const { return FPaintBitmap ? FPaintBitmap->Canvas() : nullptr; }

// FBackgroundCopy is made by PrepareBlendBitmaps when there is a picture, so this is false until
// the first build. RepaintsByRows asks it, because cells over a picture are not repainted row by
// row.
bool TwwGridPaintOptions::FillsDataCells() const {
  return FBackgroundCopy && FBackgroundOptions.Contains(coFillDataCells);
}

// Composes the background at the size of the grid: white, then the picture in its draw style, then
// tinted copies for the regions that blend with it. Without Force it returns at once unless
// something has raised the rebuild flag.
void TwwGridPaintOptions::PrepareBlendBitmaps(bool Force) {
  if (!Force && !FRebuild) return;
  // Lowers the flag on every way out, early returns and exceptions included, so a build that
  // cannot finish is not tried again at each paint.
  struct TClearFlag {
    bool& Flag;
    ~TClearFlag() { Flag = false; }
  } clear{FRebuild};
  if (!FGrid || !FPaintBitmap) return;
  const int w = FGrid->Width(), h = FGrid->Height();
  // A grid can have no width or height for a while; the bitmap still gets at least one pixel each
  // way.
  FPaintBitmap->SetSize(std::max(1, w), std::max(1, h));
  TCanvas* c = FPaintBitmap->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(static_cast<TColor>(0xFFFFFF));
  c->FillRect(Rect(0, 0, w, h));
  TGraphic* g = FBackgroundBitmap->Graphic();
  // The width is used as a divisor when tiling, so a picture without width counts as none; the
  // height is raised to 1 for the same reason.
  const bool picture = g && g->Width() > 0;
  if (picture) {
    const int pw = g->Width(), ph = std::max(1, g->Height());
    switch (FBackgroundDrawStyle) {
      case bdsTile:
        // The bound is inclusive so that the part tile at the edge is drawn as well: 100 pixels
        // with a picture of 30 gives tiles at 0, 30, 60 and 90, the last one clipped.
        for (int i = 0; i <= w / pw; ++i)
          for (int j = 0; j <= h / ph; ++j) c->Draw(i * pw, j * ph, g);
        break;
      case bdsStretch: c->StretchDraw(Rect(0, 0, w, h), g); break;
      case bdsTopLeft: c->Draw(0, 0, g); break;
      // A picture larger than the grid gets a negative offset and shows its middle: 200 pixels
      // wide in a grid of 100 starts at -50.
      case bdsCenter: c->Draw((w - pw) / 2, (h - ph) / 2, g); break;
    }
  }
  HDC screen = GetDC(nullptr);
  const int bits = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  if (bits <= 8) return;
  if (picture) {
    // FPaintBitmap is also the bitmap behind PaintCanvas, so whatever is drawn there covers the
    // background. This copy keeps the composed picture intact.
    FBackgroundCopy = std::make_unique<TBitmap>();
    FBackgroundCopy->Assign(FPaintBitmap);
  } else {
    FBackgroundCopy.reset();
  }
  // Cuts one part out of the composed background and tints it. ColorToRGB resolves system colours
  // first; the red byte is the lowest, so 0x00FFFF tints with red 255, green 255 and blue 0.
  auto tinted = [&](TColor colour, const TRect& part) {
    auto b = std::make_unique<TwwBitmap>();
    TBitmap piece;
    piece.SetSize(part.right - part.left, part.bottom - part.top);
    piece.Canvas()->CopyRect(Rect(0, 0, part.right - part.left, part.bottom - part.top), c, part);
    b->LoadFromBitmap(&piece);
    const unsigned rgb = static_cast<unsigned>(ColorToRGB(colour));
    b->Tint(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    return b;
  };
  const TRect all = Rect(0, 0, w, h);
  // Tints exist only over a picture. When the option, the colour or the picture is missing the old
  // bitmap is dropped, so its being null tells that there is no blend.
  if (FActiveRecordColor != wwclNone && picture && FBackgroundOptions.Contains(coBlendActiveRecord))
    FActiveTint = tinted(FActiveRecordColor, all);
  else
    FActiveTint.reset();
  if (FAlternatingRowColor != wwclNone && !FAlternatingRowRegions.Empty() && picture &&
      FBackgroundOptions.Contains(coBlendAlternatingRow))
    FAlternatingTint = tinted(FAlternatingRowColor, all);
  else
    FAlternatingTint.reset();
  // Only the title row shows this tint, so the piece is as high as row 0, and at least one pixel.
  if (picture && FBackgroundOptions.Contains(coBlendFixedRow))
    FFixedRowTint = tinted(FixedRowColor, Rect(0, 0, w, std::max(1, FGrid->RowHeights(0))));
  else
    FFixedRowTint.reset();  // no stale tint once the option or the picture is gone
  if (picture && FBackgroundOptions.Contains(coBlendFixedColumn)) {
    // Without a colour of its own the fixed column still gets a bitmap, the background untinted.
    if (FixedColumnColor != wwclNone) FFixedColumnTint = tinted(FixedColumnColor, all);
    else {
      FFixedColumnTint = std::make_unique<TwwBitmap>();
      FFixedColumnTint->LoadFromBitmap(FPaintBitmap);
    }
  } else {
    FFixedColumnTint.reset();
  }
}

// ===========================================================================
// Columns

std::vector<String> TwwColumn::Parts() const {
  // Read from Selected at every call, so a column holds no copy that could go stale when the list
  // is edited. The order is field name, width in characters, title, T for read-only, group name.
  // The result is empty when the field has no entry, and trailing parts may be missing, so callers
  // test the size before they index.
  int index = -1;
  if (!FGrid || FFieldName.empty() || !SelectedIndexOf(FGrid->Selected(), FFieldName, index)) return {};
  return SplitTabs(FGrid->Selected()->Strings(index));
}

void TwwColumn::SetFooterValue(const String& Value) {
  // The spare column is shared by every lookup that finds nothing, so a value stored in it would
  // turn up for unrelated names.
  if (IsSpare() || Value == FFooterValue) return;
  FFooterValue = Value;
  if (FGrid && FGrid->HandleAllocated()) {
    // Only the footer band is repainted; the cells do not depend on the value.
    TRect r = FGrid->GetFooterRect();
    ::InvalidateRect(FGrid->Handle(), &r, FALSE);
  }
}

// The width comes from the field under UseTFields and from the Selected entry otherwise. A missing
// field, entry or number gives 0.
int TwwColumn::DisplayWidth() const {
  if (IsSpare()) return 0;
  if (FGrid->UseTFields()) {
    TDataSet* ds = FGrid->DataLink()->DataSet();
    TField* f = ds ? ds->FindField(FFieldName) : nullptr;
    return f ? f->DisplayWidth() : 0;
  }
  auto p = Parts();
  return p.size() > 1 ? StrToIntDef(p[1], 0) : 0;
}

void TwwColumn::SetDisplayWidth(int Value) {
  if (IsSpare()) return;
  int index = -1;
  if (SelectedIndexOf(FGrid->Selected(), FFieldName, index)) {
    auto p = SplitTabs(FGrid->Selected()->Strings(index));
    // The entry may be a bare field name; widening it to three parts makes the width and title
    // positions valid to write and read.
    p.resize(std::max<std::size_t>(p.size(), 3));
    p[1] = IntToStr(Value);
    // Four parts are always written, and the group only when it has text. A bare NAME set to 12
    // becomes NAME, 12 and two empty parts.
    String entry = p[0] + "\t" + p[1] + "\t" + p[2] + "\t" + (p.size() > 3 ? p[3] : String());
    if (p.size() > 4 && !p[4].empty()) entry += "\t" + p[4];
    FGrid->Selected()->SetStrings(index, entry);
  }
  // Under UseTFields the layout reads the field's width, so the field needs the value too; the
  // entry, if there is one, was changed above in any case.
  if (FGrid->UseTFields()) {
    TDataSet* ds = FGrid->DataLink()->DataSet();
    if (TField* f = ds ? ds->FindField(FFieldName) : nullptr) f->SetDisplayWidth(Value);
  }
  FGrid->ApplyColumnWidths();
}

String TwwColumn::DisplayLabel() const {
  if (IsSpare()) return String();
  if (!FGrid->UseTFields()) {
    auto p = Parts();
    // A title part that is present but empty is returned as it is; only an entry without that part
    // falls back to the field's label.
    if (p.size() > 2) return p[2];
  }
  TDataSet* ds = FGrid->DataLink()->DataSet();
  TField* f = ds ? ds->FindField(FFieldName) : nullptr;
  return f ? f->DisplayLabel() : String();
}

bool TwwColumn::ReadOnly() const {
  auto p = Parts();
  // Just a capital T counts. The entry is consulted under UseTFields as well, and
  // ApplyColumnWidths takes the tab stop away from such a column.
  return p.size() > 3 && p[3] == "T";
}

String TwwColumn::GroupName() const {
  auto p = Parts();
  return p.size() > 4 ? p[4] : String();
}

// ===========================================================================
// Data link

QUILLA_PUBLISHED(TwwGridDataLink)
QUILLA_PUBLISHED(TwwCustomDrawGridCellInfo)

TwwGridDataLink::TwwGridDataLink(TwwCustomDBGrid* Grid) : FGrid(Grid) { VisualControl = true; }

bool TwwGridDataLink::AddMapping(const String& FieldName) {
  TDataSet* ds = DataSet();
  TField* f = ds ? ds->FindField(FieldName) : nullptr;
  if (!f) return false;
  // Tested before the field is added, so the map is unchanged when this throws. The most it can
  // hold is 16379 fields.
  if (FFieldMap.size() + 1 >= 16380) throw EInvalidGridOperation("Grid requested to display 16380 or more columns");
  FFieldMap.push_back(f);
  return true;
}

// An index outside the map gives null instead of an error; FieldAt relies on this for columns past
// the last field.
TField* TwwGridDataLink::Fields(int Index) const {
  return Index >= 0 && Index < FieldCount() ? FFieldMap[Index] : nullptr;
}

bool TwwGridDataLink::DefaultFields() const {
  TDataSet* ds = DataSet();
  return !ds || ds->DefaultFields();
}

void TwwGridDataLink::ActiveChanged() { FGrid->LinkActive(Active()); }

void TwwGridDataLink::DataSetChanged() {
  FGrid->DataChanged();
  Modified = false;
}

void TwwGridDataLink::DataSetScrolled(int Distance) { FGrid->DataScrolled(Distance); }

void TwwGridDataLink::LayoutChanged() { FGrid->LayoutChanged(); }

void TwwGridDataLink::RecordChanged(TField* Field) {
  // While UpdateData writes the cell's own value into a field, the echo of that change is ignored:
  // refreshing here would reset the editor in the middle of its write. A null Field means the
  // whole record changed and is always handled.
  if (!(Field && InUpdateData)) {
    FGrid->RefreshRecord(Field);
    Modified = false;
  }
  TDataSet* ds = DataSet();
  // The event is raised even for the grid's own write, but not for changes outside an edit or an
  // insert.
  if (Field && ds && (ds->State() == dsEdit || ds->State() == dsInsert)) FGrid->DoFieldChanged(Field);
}

void TwwGridDataLink::EditingChanged() {
  // Only the indicator shows the editing state, so one cell is enough.
  if (FGrid->HasIndicator()) FGrid->InvalidateOwnCell(0, FGrid->Row());
}

void TwwGridDataLink::UpdateData() {
  // Marks the write as the grid's own for RecordChanged and DataChanged. If it throws, this mark
  // is taken back but Modified stays set, so the typed value still counts as unsaved.
  InUpdateData = true;
  try {
    if (Modified) FGrid->UpdateData();
  } catch (...) {
    InUpdateData = false;
    throw;
  }
  InUpdateData = false;
  Modified = false;
}

void TwwGridDataLink::CheckBrowseMode() {}

void TwwGridDataLink::FocusControl(TField** Field) {
  if (!Field || !*Field) return;
  for (int i = 0; i < FieldCount(); ++i)
    if (FFieldMap[i] == *Field) {
      FGrid->SetSelectedIndex(i);
      // Setting the field to null tells the dataset that the request has been served. It stays set
      // when the column could not be selected or the focus was not obtained, so another control
      // can still answer.
      if (FGrid->SelectedField() == *Field && FGrid->FocusGrid()) *Field = nullptr;
      return;
    }
}

void TwwGridDataLink::Reset() {
  TDataSet* ds = DataSet();
  // Undo works in two steps: the first call only drops the text typed into the cell, a later one
  // cancels the record.
  if (Modified) {
    FGrid->RefreshRecord(nullptr);
    Modified = false;
    return;
  }
  if (!ds) return;
  // The question is asked only when the record holds changes that would be lost; answering No
  // leaves the edit as it is.
  if ((ds->State() == dsEdit || ds->State() == dsInsert) && ds->Modified()) {
    if (MessageDlg(GlobalIntl->UserMessages()->wwDBGridDiscardChanges, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) ==
        mrYes)
      ds->Cancel();
  } else {
    ds->Cancel();
  }
}

// ===========================================================================
// The grid: construction and properties

QUILLA_PUBLISHED(TwwCustomDBGrid)

TwwCustomDBGrid::TwwCustomDBGrid(TComponent* AOwner)
    : TCustomGrid(AOwner),
      FCellInfo(std::make_unique<TwwCustomDrawGridCellInfo>()),
      FSelected(std::make_unique<TStringList>()),
      FTitleFont(std::make_unique<TFont>()),
      FControlType(std::make_unique<TStringList>()),
      FPictureMasks(std::make_unique<TStringList>()) {
  // Raised here and lowered in the destructor, so it is the number of grids alive.
  ++SharedCount;
  FDataLink = std::make_unique<TwwGridDataLink>(this);
  FSpareColumn = std::make_unique<TwwColumn>(this, String());
  FPaintBitmap = std::make_unique<TBitmap>();
  // The options keep a plain pointer to FPaintBitmap, so the bitmap has to exist first. All these
  // objects come before the setters below, since overrides such as Resize read them.
  FPaintOptions = std::make_unique<TwwGridPaintOptions>(this, FPaintBitmap.get());
  FLineColors = std::make_unique<TwwGridLineColors>(this);
  FDittoAttributes = std::make_unique<TwwDittoAttributes>();
  FOptions = {dgEditing,   dgTitles, dgIndicator,     dgColumnResize,  dgColLines, dgRowLines,
              dgTabs,      dgConfirmDelete,           dgCancelOnExit,  dgWordWrap};
  SetScrollBars(ssHorizontal);
  // The base is called with the translated set; this class's own SetOptions would return at once,
  // because FOptions already has the value.
  TCustomGrid::SetOptions(GridOptions());
  SetColCount(2);
  SetRowCount(2);
  SetColor(clWindow);
  SetParentColor(false);
  FTitleFont->OnChange = TNotifyEvent(this, &TwwCustomDBGrid::TitleFontChanged);
  SetBounds(Left(), Top(), 320, 120);
}

TwwCustomDBGrid::~TwwCustomDBGrid() {
  --SharedCount;
  RemoveKeyboardHook();
  // The source is let go while the link still exists, because the closing event runs LinkActive,
  // which reads FDataLink.
  FDataLink->SetDataSource(nullptr);
  FDataLink.reset();
}

void TwwCustomDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGrid::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // FDataLink is null before the constructor has made it and after the destructor has dropped it,
  // so it is tested first.
  if (FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
  // The pointers from here on refer to components that can be freed elsewhere; each is cleared
  // when its component goes, or the next paint or key would use a dead object.
  if (AComponent == FCellControl) FCellControl = nullptr;
  if (AComponent == FIndicatorButton) {
    FIndicatorButton = nullptr;
    // With the button gone the indicator column returns to 11 pixels, unless the grid itself is
    // being destroyed and has no layout left to change.
    if (!ComponentState().Contains(csDestroying)) SetIndicatorWidth(11);
  }
  if (AComponent == FHintWindow) FHintWindow = nullptr;
  if (AComponent == FHintTimer) FHintTimer = nullptr;
  if (AComponent == FDateTimePicker) FDateTimePicker = nullptr;
  for (TColumnControl& cc : FColumnControls)
    if (cc.Control == AComponent) cc.Control = nullptr;
}

void TwwCustomDBGrid::SetDataSource(TDataSource* Value) {
  if (Value == DataSource()) return;
  if (DataSource()) DataSource()->RemoveFreeNotification(this);
  FDataLink->SetDataSource(Value);
  // Asks to be told when the source is freed; Notification then sets the source to null.
  if (Value) Value->FreeNotification(this);
  // Called directly because going from one open dataset to another may leave the link active
  // throughout, with no change to report, although the columns must be rebuilt.
  LinkActive(FDataLink->Active());
}

TGridOptions TwwCustomDBGrid::GridOptions() const {
  TGridOptions o;
  // Selecting whole rows rules out editing in a cell, so dgRowSelect wins over dgEditing.
  if (FOptions.Contains(dgEditing) && !FOptions.Contains(dgRowSelect)) o.Include(goEditing);
  if (FOptions.Contains(dgAlwaysShowEditor)) o.Include(goAlwaysShowEditor);
  if (FOptions.Contains(dgColumnResize)) {
    o.Include(goColSizing);
    o.Include(goColMoving);
  }
  if (FOptions.Contains(dgColLines)) {
    o.Include(goFixedVertLine);
    o.Include(goVertLine);
  }
  if (FOptions.Contains(dgRowLines)) o.Include(goHorzLine);
  // The lines of the fixed cells do not depend on dgRowLines; RowLineWidth therefore looks at both
  // flags.
  if (!FOptions.Contains(dgRowLinesDisableFixed)) o.Include(goFixedHorzLine);
  if (FOptions.Contains(dgTabs)) o.Include(goTabs);
  if (FOptions.Contains(dgRowSelect)) o.Include(goRowSelect);
  if (FOptions.Contains(dgRowResize)) o.Include(goRowSizing);
  return o;
}

void TwwCustomDBGrid::SetOptions(TwwDBGridOptions Value) {
  if (Value == FOptions) return;
  const uint64_t layoutMask = 0x80A36F;
  // The exclusive-or leaves the options that differ, and the mask keeps those that alter the
  // layout. A change of word wrap alone only needs a repaint.
  const bool relayout = ((Value.ToBits() ^ FOptions.ToBits()) & layoutMask) != 0;
  const bool wrapChanged = Value.Contains(dgWordWrap) != FOptions.Contains(dgWordWrap);
  // Design widths are indexed by grid column, the indicator included, so adding or removing it
  // shifts them all. Emptied, they are taken from the layout again.
  if (Value.Contains(dgIndicator) != FOptions.Contains(dgIndicator)) FDesignWidths.clear();
  FOptions = Value;
  TCustomGrid::SetOptions(GridOptions());
  if (relayout) LayoutChanged();
  else if (wrapChanged) Invalidate();
}

void TwwCustomDBGrid::SetUseTFields(bool Value) {
  if (Value == FUseTFields) return;
  FUseTFields = Value;
  FDesignWidths.clear();
  LayoutChanged();
}

// Copies the list without touching the columns; the entries take effect at the next LayoutChanged.
void TwwCustomDBGrid::SetSelected(TStrings* Value) { FSelected->Assign(Value); }

void TwwCustomDBGrid::SetTitleColor(TColor Value) {
  if (Value == FTitleColor) return;
  FTitleColor = Value;
  // More than a repaint is needed: LayoutChanged also hands this colour to the paint options for
  // the fixed row and column.
  LayoutChanged();
  Invalidate();
}

void TwwCustomDBGrid::SetTitleFont(TFont* Value) { FTitleFont->Assign(Value); }

void TwwCustomDBGrid::TitleFontChanged(TObject*) {
  // A title font that was changed no longer follows the parent's. While the form loads, the stored
  // setting is left to decide.
  if (!ComponentState().Contains(csLoading)) SetParentFont(false);
  LayoutChanged();
}

void TwwCustomDBGrid::SetTitleAlignment(TAlignment Value) {
  if (Value == FTitleAlignment) return;
  FTitleAlignment = Value;
  LayoutChanged();
}

void TwwCustomDBGrid::SetTitleLines(int Value) {
  if (Value <= 0 || Value == FTitleLines) return;
  FTitleLines = Value;
  LayoutChanged();
}

void TwwCustomDBGrid::SetTitleButtons(bool Value) {
  if (Value == FTitleButtons) return;
  FTitleButtons = Value;
  Invalidate();
}

void TwwCustomDBGrid::SetRowHeightPercent(int Value) {
  if (Value <= 0) {
    FRowHeightPercent = 100;
    return;
  }
  if (Value == FRowHeightPercent) return;
  FRowHeightPercent = Value;
  FDesignRowHeightPercent = Value;
  LayoutChanged();
}

void TwwCustomDBGrid::SetShowHorzScrollBar(bool Value) {
  // The wish is stored apart from what is shown: proportional columns always fit the width, so the
  // bar is left out. LayoutChanged calls this again with true to apply that rule.
  FShowHorzScrollBar = Value;
  SetScrollBars(Value && !UsesProportionalWidths() ? ssHorizontal : ssNone);
}

void TwwCustomDBGrid::SetShowVertScrollBar(bool Value) {
  FShowVertScrollBar = Value;
  UpdateScrollBar();
  Invalidate();
}

void TwwCustomDBGrid::SetIndicatorColor(TIndicatorColorType Value) {
  SetIndicatorIconColor(Value == icYellow ? static_cast<TColor>(0x00FFFF) : clBlack);
}

void TwwCustomDBGrid::SetIndicatorIconColor(TColor Value) {
  FIndicatorIconColor = Value;
  InvalidateCurrentRow();
}

void TwwCustomDBGrid::SetFooterColor(TColor Value) {
  if (Value == FFooterColor) return;
  FFooterColor = Value;
  LayoutChanged();
}

void TwwCustomDBGrid::SetFooterCellColor(TColor Value) {
  if (Value == FFooterCellColor) return;
  FFooterCellColor = Value;
  LayoutChanged();
}

void TwwCustomDBGrid::SetFooterHeight(int Value) {
  if (Value == FFooterHeight) return;
  FFooterHeight = FFooterHeight < 0 ? 0 : Value;
  LayoutChanged();
}

void TwwCustomDBGrid::SetGroupFieldName(const String& Value) {
  if (Value == FGroupFieldName) return;
  FGroupFieldName = Value;
  Invalidate();
}

bool TwwCustomDBGrid::UsesProportionalWidths() const {
  // The computed widths are written into the Selected entries, so this does not apply when the
  // fields supply the columns.
  return FOptions.Contains(dgProportionalColResize) && !FUseTFields;
}

// ===========================================================================
// Columns and fields

TField* TwwCustomDBGrid::FieldAt(int DataCol) const {
  if (DataCol < 0 || !FDataLink->Active()) return nullptr;
  return FDataLink->Fields(DataCol);
}

TField* TwwCustomDBGrid::SelectedField() const { return FieldAt(DataColOf(Col())); }

bool TwwCustomDBGrid::IsDataCell(int ACol, int ARow) const {
  return FDataLink->DataSet() && DataColOf(ACol) >= 0 && DataColOf(ACol) < FieldCount() && DataRowOf(ARow) >= 0;
}

TGridCoord TwwCustomDBGrid::MouseCell(int X, int Y) {
  TGridCoord c = MouseCoord(X, Y);
  // A miss in either direction gives -1 for both, so callers may test just one coordinate.
  if (c.X < 0 || c.Y < 0) return {-1, -1};
  return c;
}

TwwColumn* TwwCustomDBGrid::ColumnByIndex(int DataCol) const {
  // Never null: an index outside the columns gives the spare column, which has width 0 and no
  // label and is not read-only, so calls can be chained on the result.
  return DataCol >= 0 && DataCol < ColumnCount() ? FColumns[DataCol].get() : FSpareColumn.get();
}

TwwColumn* TwwCustomDBGrid::ColumnByName(const String& FieldName) const {
  for (const auto& c : FColumns)
    if (SameText(c->FieldName(), FieldName)) return c.get();
  return FSpareColumn.get();
}

void TwwCustomDBGrid::InvalidateCurrentRow() {
  if (HandleAllocated()) InvalidateRow(Row());
}

void TwwCustomDBGrid::InvalidateTitles() {
  // Without titles row 0 is a data row and is left alone.
  if (HandleAllocated() && TitleOffset()) InvalidateRow(0);
}

String TwwCustomDBGrid::GetCellText(int DataCol) {
  TField* f = FieldAt(DataCol);
  return f ? f->DisplayText() : String();
}

TColor TwwCustomDBGrid::HighlightColor() const {
  TColor c = FPaintOptions->ActiveRecordColor();
  return c == wwclNone ? clHighlight : c;
}

// This canvas belongs to a bitmap in memory, so text can be measured before the grid has a window.
TCanvas* TwwCustomDBGrid::PaintCanvas() { return FPaintBitmap->Canvas(); }

bool TwwCustomDBGrid::IsMemoCell(int DataCol) {
  TField* f = FieldAt(DataCol);
  if (!f) return false;
  const TFieldType t = f->DataType();
  // (Only blob fields hold rich text: the others are passed over quickly,
  // every shown cell asks.)
  return t == ftMemo || t == ftFmtMemo || t == ftWideMemo || t == ftOraBlob || t == ftOraClob ||
         (f->IsBlob() && IsRichTextField(f, false));
}

// ===========================================================================
// Layout

void TwwCustomDBGrid::Loaded() {
  TCustomGrid::Loaded();
  // LayoutChanged refuses to run while the form loads; the base call has ended that state, so the
  // work put off is done now, provided there is a window.
  LayoutChanged();
}

void TwwCustomDBGrid::CreateParams(TCreateParams& Params) {
  TCustomGrid::CreateParams(Params);
  // The vertical bar belongs to the window style because SetScrollBars is used for the horizontal
  // one only; UpdateScrollBar sets its range or removes it.
  Params.Style |= WS_VSCROLL;
}

void TwwCustomDBGrid::CreateWnd() {
  TCustomGrid::CreateWnd();
  // A new window shows nothing yet: no row counts as painted.
  FShownRows.clear();
  FRowsPending = false;
  FRowPictures.Clear();
  // Layouts asked for before the window existed were refused, so this is the first that counts.
  // CheckRecordChanged comes last, since it can deliver the ColEnter that LinkActive postponed.
  LayoutChanged();
  UpdateScrollBar();
  CheckRecordChanged();
}

void TwwCustomDBGrid::CalcRowHeights() {
  TCanvas* c = PaintCanvas();
  const int h = TextHeightIn(c, Font());
  // A row is the text, 2 pixels and a line if there is one, scaled by the percentage: text of 13
  // with lines gives 16, and at 150 percent 24.
  const int r = h + 2 + (HasRowLines() ? 1 : 0);
  const int rowHeight = r * FRowHeightPercent / 100;
  // Setting the default height resets the heights of single rows, so the title row gets its own
  // only after this.
  if (DefaultRowHeight() != rowHeight) SetDefaultRowHeight(rowHeight);
  if (FOptions.Contains(dgTitles)) {
    int title;
    // Inside another grid the title takes the height of that many data rows with a pixel between
    // them: two lines of 16 give 33.
    if (Parent() && dynamic_cast<TCustomGrid*>(Parent()))
      title = FTitleLines * r + FTitleLines - 1;
    else
      title = TextHeightIn(c, FTitleFont.get()) * FTitleLines + 4 + (HasRowLines() ? 0 : 1);
    FIndicatorButtonOffset = 2;
    if (FOptions.Contains(dgIndicator) && FIndicatorButton) {
      // The title row is as high as the indicator button.
      const int tall = std::max(title, FIndicatorButton->Height());
      // Centres the title text beside a taller button. With a title of 18 and a button of 24 the
      // offset is 5, and the row becomes 23 with row lines or 25 without.
      FIndicatorButtonOffset = (tall - title) / 2 + 2;
      title = tall + (HasRowLines() ? -1 : 1);
    }
    SetRowHeights(0, title);
  }
  // Data rows hold a single line when two lines do not fit.
  FOneLineRows = DefaultRowHeight() < 2 * h + 2;
}

void TwwCustomDBGrid::LayoutChanged() {
  // Refused while loading, without a window and from within itself; Loaded and CreateWnd make up
  // for the first two. Many setters call this freely and count on it.
  if (ComponentState().Contains(csLoading) || !HandleAllocated() || FLayoutDepth) return;
  ++FLayoutDepth;
  ++FLayoutLock;
  try {
    const int ind = IndicatorOffset();
    // No horizontal scroll bar under proportional sizing.
    if (FShowHorzScrollBar && UsesProportionalWidths() && ScrollBars() != ssNone) SetShowHorzScrollBar(true);
    // Fixed counts first, so that the counts below stay valid.
    SetFixedCols(0);
    SetFixedRows(0);
    // Heights come before UpdateRowCount, which divides the client area by them.
    CalcRowHeights();
    FDataLink->ClearMapping();
    if (FDataLink->Active()) BuildColumnMap();
    // Without a map (closed dataset) the Selected entries are the columns.
    if (FDataLink->FieldCount() == 0) {
      // With a closed dataset under UseTFields no columns remain.
      FColumns.clear();
      if (!FUseTFields)
        for (int i = 0; i < FSelected->Count(); ++i)
          FColumns.push_back(std::make_unique<TwwColumn>(this, SplitTabs(FSelected->Strings(i))[0]));
    }
    const int n = static_cast<int>(FColumns.size());
    // There is always one column beside the indicator, because the fixed columns must stay fewer
    // than the columns.
    SetColCount(std::max(1, n) + ind);
    SetFixedCols(ind);
    if (ind) {
      SetColWidths(0, FIndicatorWidth);
      // The indicator cannot be the current column, so the cursor moves to the first data column.
      if (Col() == 0) FocusCell(1, Row(), true);
    }
    HideCellControl();
    UpdateRowCount();
    ApplyColumnWidths();
    CacheColumnControls();
    // Counted again because the new widths can bring the horizontal scroll bar in or out, which
    // changes how many rows fit.
    UpdateRowCount();
  } catch (...) {
    // Both counters must be undone on failure; otherwise every later layout would be refused and
    // no sizing by mouse would be stored.
    --FLayoutLock;
    --FLayoutDepth;
    throw;
  }
  --FLayoutLock;
  --FLayoutDepth;
  SyncCurrentRow();
  Invalidate();
  FPaintOptions->FixedRowColor = FTitleColor;
  FPaintOptions->FixedColumnColor = FTitleColor;
}

void TwwCustomDBGrid::BuildColumnMap() {
  TDataSet* ds = FDataLink->DataSet();
  if (!ds) return;
  if (FUseTFields) {
    for (TField* f : *ds->Fields())
      if (f->Visible) FDataLink->AddMapping(f->FieldName);
  } else {
    for (int i = 0; i < FSelected->Count();) {
      const String name = SplitTabs(FSelected->Strings(i))[0];
      // An entry whose field the dataset lacks is removed from Selected itself. The index stays
      // put because the next entry moves into the gap. This keeps entry and column numbers equal,
      // which ApplyColumnWidths relies on.
      if (FDataLink->Active() && !ds->FindField(name)) {
        FSelected->Delete(i);
        continue;
      }
      FDataLink->AddMapping(name);
      ++i;
    }
  }
  // The column objects are made anew, so pointers obtained earlier are no longer valid. Footer
  // values are the one thing carried over, matched by field name.
  std::vector<std::unique_ptr<TwwColumn>> columns;
  for (int i = 0; i < FDataLink->FieldCount(); ++i) {
    auto c = std::make_unique<TwwColumn>(this, FDataLink->Fields(i)->FieldName);
    for (const auto& old : FColumns)
      if (SameText(old->FieldName(), c->FieldName())) c->FFooterValue = old->FFooterValue;
    columns.push_back(std::move(c));
  }
  FColumns = std::move(columns);
}

void TwwCustomDBGrid::ApplyColumnWidths() {
  TDataSet* ds = FDataLink->DataSet();
  if (!ds) return;
  // Held while the widths are set, so that ColWidthsChanged does not store them as widths chosen
  // by the user.
  ++FLayoutLock;
  TCanvas* c = PaintCanvas();
  const int zero = TextWidthIn(c, Font(), "0");
  const int ind = IndicatorOffset();
  const bool limitToTitle =
      FOptions.Contains(dgTitles) && !FOptions.Contains(dgNoLimitColSize) && !UsesProportionalWidths();
  FTabStops.assign(ColumnCount(), true);
  // Proportional sizing keeps the widths asked for as design widths: taken
  // from the layout the first time, from the columns as they stand afterwards.
  const bool proportional = UsesProportionalWidths();
  bool designFromLayout = false;
  if (proportional) {
    designFromLayout = FDesignWidths.empty();
    FDesignWidths.assign(ColCount(), 0);
    if (!designFromLayout)
      for (int i = 0; i < ColCount(); ++i) FDesignWidths[i] = ColWidths(i);
  }
  try {
    for (int i = 0; i < ColumnCount(); ++i) {
      std::vector<String> parts;
      TField* f;
      if (FUseTFields) {
        f = FDataLink->Fields(i);
      } else {
        parts = i < FSelected->Count() ? SplitTabs(FSelected->Strings(i)) : std::vector<String>{FColumns[i]->FieldName()};
        f = ds->FindField(parts[0]);
      }
      int w;
      if (FUseTFields) w = f ? ColumnPixels(f->DisplayWidth(), zero) : 64;
      else w = ColumnPixels(StrToInt(parts.size() > 1 ? parts[1] : String()), zero);
      // A column is at least as wide as its title unless dgNoLimitColSize or proportional sizing
      // says otherwise.
      if (limitToTitle) {
        String title = FUseTFields ? (f ? f->DisplayLabel() : String())
                                   : (parts.size() > 2 ? parts[2] : (f ? f->DisplayLabel() : String()));
        std::size_t start = 0;
        // A tilde breaks a title into lines, so the widest line counts and not the whole text: for
        // Order~No the two words are measured separately.
        for (;;) {
          std::size_t tilde = title.find('~', start);
          String part = title.substr(start, tilde == String::npos ? String::npos : tilde - start);
          w = std::max(w, TextWidthIn(c, FTitleFont.get(), part) + 4);
          if (tilde == String::npos) break;
          start = tilde + 1;
        }
      }
      // On the first pass the width is only recorded as the design width; DistributeWidths below
      // sets the actual one.
      if (proportional && designFromLayout) FDesignWidths[i + ind] = w;
      else SetColWidths(i + ind, w);
      // Tab skips what cannot be edited: read-only fields, columns marked read-only, and
      // calculated fields unless EditCalculated is set. A column without a field stays a stop.
      bool tab = f ? !f->ReadOnly : true;
      if (FColumns[i]->ReadOnly()) tab = false;
      if (f && f->FieldKind == fkCalculated && !EditCalculated) tab = false;
      FTabStops[i] = tab;
    }
    if (proportional && ColumnCount() > 0) DistributeWidths();
  } catch (...) {
    --FLayoutLock;
    throw;
  }
  --FLayoutLock;
}

String TwwCustomDBGrid::SelectedEntryWithWidth(const String& Entry, int Chars) {
  auto p = SplitTabs(Entry);
  // A short entry is filled up to three parts so that the title position can be read. Read-only
  // and group parts are added only if the entry had them, the group only when not empty.
  p.resize(std::max<std::size_t>(p.size(), 3));
  String entry = p[0] + "\t" + IntToStr(Chars) + "\t" + p[2];
  if (p.size() > 3) entry += "\t" + p[3];
  if (p.size() > 4 && !p[4].empty()) entry += "\t" + p[4];
  return entry;
}

void TwwCustomDBGrid::DistributeWidths() {
  // Shares the available pixels in proportion to the design widths, from left to right. Space and
  // sum shrink after each column, so what rounding leaves over goes to the next ones. With 600
  // pixels, one-pixel lines and a 7-pixel zero, design widths of 74, 144 and 74 become 151, 291
  // and 156.
  if (!UsesProportionalWidths() || FDesignWidths.empty() || ColumnCount() == 0) return;
  const int colCount = std::min<int>(ColCount(), static_cast<int>(FDesignWidths.size()));
  TCanvas* c = PaintCanvas();
  const int zero = std::max(1, TextWidthIn(c, Font(), "0"));
  // Every column but the last keeps room for two characters, however narrow the grid is.
  const int minimum = 2 * zero + 4;
  const int lw = FOptions.Contains(dgColLines) ? 1 : 0;
  const int ind = IndicatorOffset();
  // Room for the vertical scroll bar, unless the border takes it already.
  const int scrollBar =
      FShowVertScrollBar && Width() - ClientWidth() <= 9 ? GetSystemMetrics(SM_CXHTHUMB) + 1 : 0;
  int first, available;
  // With no column being sized all data columns share the room; otherwise those up to and
  // including the sized one keep their widths and only the ones to its right are spread.
  if (FSizingColumn < ind || FSizingColumn >= colCount) {
    first = ind;
    available = ClientWidth() - (ind ? ColWidths(0) + lw : 0) - 2 - scrollBar;
  } else {
    first = FSizingColumn + 1;
    int right = 0;
    for (int i = 0; i <= FSizingColumn; ++i) right += ColWidths(i) + lw;
    available = ClientWidth() - right - 2 - scrollBar;
  }
  // Starts at -1 because the line after the last column is not counted.
  int sum = -1;
  for (int i = first; i < colCount; ++i) sum += FDesignWidths[i] + lw;
  if (sum <= 0 || first >= colCount) return;
  ++FLayoutLock;
  try {
    for (int i = first; i < colCount; ++i) {
      int w;
      if (i == colCount - 1) {
        // The last column takes what is left, down to zero when the minimum widths before it have
        // used up the space.
        w = std::max(0, available);
      } else {
        const int chars = ((FDesignWidths[i] + 1) * available / sum - 4) / zero;
        w = std::max(minimum, chars * zero + 4);
      }
      SetColWidths(i, w);
      available -= w + lw;
      sum -= FDesignWidths[i] + lw;
      // The sum is the divisor for the next column, so it is kept above zero.
      if (sum <= 0) sum = 1;
      // The width in characters goes back into the column's entry.
      const int dc = i - ind;
      int index = -1;
      if (dc < ColumnCount() && SelectedIndexOf(FSelected.get(), FColumns[dc]->FieldName(), index))
        FSelected->SetStrings(index, SelectedEntryWithWidth(FSelected->Strings(index), (w - 4) / zero));
    }
  } catch (...) {
    --FLayoutLock;
    throw;
  }
  --FLayoutLock;
}

void TwwCustomDBGrid::ColWidthsChanged() {
  TCustomGrid::ColWidthsChanged();
  // Goes on only for a change made outside the layout code, with write-back enabled, an open
  // dataset and a window.
  if (FLayoutLock || !WriteBackColWidths || !FDataLink->Active() || !HandleAllocated()) return;
  // A column sized by mouse under proportional sizing: the columns right of it share the rest.
  if (UsesProportionalWidths() && FSizingColumn >= 0) DistributeWidths();
  TCanvas* c = PaintCanvas();
  const int zero = std::max(1, TextWidthIn(c, Font(), "0"));
  const int ind = IndicatorOffset();
  bool changed = false;
  for (int i = 0; i < ColumnCount(); ++i) {
    const int px = ColWidths(i + ind);
    // The reverse of ColumnPixels, rounding up a little in wide fonts. With a zero of 12 pixels 3
    // are added, so a column of 85 counts as 7 characters instead of 6; with a zero of 7 nothing
    // is added and 74 gives 10 again.
    const int chars = (px - 4 + std::max(0, zero / 2 - 3)) / zero;
    TwwColumn* col = FColumns[i].get();
    if (FUseTFields) {
      if (TField* f = FDataLink->Fields(i); f && f->DisplayWidth() != chars) {
        // The field reports its new width, which can set off a layout; the lock keeps the widths
        // set meanwhile from coming back into this method.
        ++FLayoutLock;
        f->SetDisplayWidth(chars);
        --FLayoutLock;
        changed = true;
      }
    } else {
      int index = -1;
      if (!SelectedIndexOf(FSelected.get(), col->FieldName(), index)) continue;
      auto p = SplitTabs(FSelected->Strings(index));
      // A missing or unreadable width counts as -1 and so as changed. Columns with the same
      // character count are passed over and raise no event.
      if (p.size() > 1 && StrToIntDef(p[1], -1) == chars) continue;
      FSelected->SetStrings(index, SelectedEntryWithWidth(FSelected->Strings(index), chars));
      changed = true;
    }
    OnColWidthChanged(this, i);
  }
  // The new layout brings the dragged column to whole characters: 78 pixels with a 7-pixel zero
  // are stored as 10 and drawn as 74.
  if (changed) LayoutChanged();
}

int TwwCustomDBGrid::FooterBandHeight() {
  if (!FOptions.Contains(dgShowFooter)) return 0;
  if (FFooterHeight > 0) return FFooterHeight;
  return TextHeightIn(PaintCanvas(), Font()) + 6;
}

int TwwCustomDBGrid::RowLineWidth() const {
  const TGridOptions o = GridOptions();
  return o.Contains(goHorzLine) || o.Contains(goFixedHorzLine) ? GridLineWidth() : 0;
}

int TwwCustomDBGrid::VisibleDataRowCount() {
  const int lw = RowLineWidth();
  int h = ClientHeight() - FooterBandHeight();
  if (TitleOffset()) h -= RowHeights(0) + lw;
  // Counts whole rows only, and at least one. A client height of 120 with a title of 18, rows of
  // 16 and one-pixel lines leaves 101, which holds 5 rows of 17.
  return std::max(1, h / std::max(1, DefaultRowHeight() + lw));
}

void TwwCustomDBGrid::UpdateRowCount() {
  // Changing the buffer or the row count can lead back here, so an inner call does nothing.
  if (FInRowCount) return;
  FInRowCount = true;
  const int titles = TitleOffset();
  const int left = LeftCol();
  try {
    TDataSet* ds = FDataLink->DataSet();
    int rows = titles + 1;
    if (FDataLink->Active() && ds && ds->Active()) {
      // The link is asked to hold as many records as fit; the rows then follow the number it
      // really has. An empty dataset still gets one row.
      FDataLink->SetBufferCount(VisibleDataRowCount());
      rows = titles + std::max(1, FDataLink->RecordCount());
    }
    if (RowCount() != rows) {
      // No fixed rows while the count changes, so a smaller count cannot fall to or below the
      // fixed ones.
      SetFixedRows(0);
      SetRowCount(rows);
    }
    SetFixedRows(titles);
    // The first data row always stays at the top: records scroll through the link's buffer and the
    // grid itself does not scroll down. The left column is put back as it was.
    if (FTopLeft.Y != titles) MoveTopLeft(left, titles);
  } catch (...) {
    FInRowCount = false;
    throw;
  }
  FInRowCount = false;
  SyncCurrentRow();
}

void TwwCustomDBGrid::SyncCurrentRow() {
  if (!FDataLink->Active()) return;
  // ActiveRecord counts from the first buffered record, so with a title row record 0 is grid row
  // 1.
  int target = FDataLink->ActiveRecord() + TitleOffset();
  if (target >= RowCount()) target = RowCount() - 1;
  if (target == FCurrent.Y) return;
  if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
  // (A cursor that goes to the first row and back to the last before the
  // grid is painted repaints neither row by rows.)
  const bool byRows = RepaintsByRows();
  if (!byRows) InvalidateRow(FCurrent.Y);
  // Written directly instead of through a cursor move: the dataset has already moved, and the grid
  // merely follows.
  FCurrent.Y = target;
  FAnchor.Y = target;
  if (byRows) RowsMayHaveChanged();
  else InvalidateRow(target);
}

void TwwCustomDBGrid::RowsMayHaveChanged() {
  // Compared once, when painted: a burst of changes repaints once. The
  // paint is asked for where no row lies, below the last whole row, or
  // else on the current row.
  FRowsPending = true;
  // The flag stays set without a window; CreateWnd clears it, as a new window is painted whole.
  if (!HandleAllocated()) return;
  const int lw = RowLineWidth();
  const int top = (TitleOffset() ? RowHeights(0) + lw : 0) + VisibleDataRowCount() * (DefaultRowHeight() + lw);
  const int bottom = ClientHeight() - FooterBandHeight();
  if (top < bottom) {
    const RECT strip{0, top, ClientWidth(), bottom};
    RECT both;
    // Added to the grid's own requests so that OnlyOwnUpdate can tell this strip from areas
    // uncovered by other windows.
    UnionRect(&both, &FOwnInvalid, &strip);
    FOwnInvalid = both;
    ::InvalidateRect(Handle(), &strip, FALSE);
  } else {
    InvalidateOwnCell(-1, Row());
  }
}

void TwwCustomDBGrid::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  TDataSet* ds = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  if (!FShowVertScrollBar || !ds || !ds->Active()) {
    // Without the disable flag an empty range removes the bar, where it would otherwise stay
    // greyed.
    si.fMask = SIF_ALL;
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
    return;
  }
  const int visible = VisibleDataRowCount();
  if (ds->IsSequenced()) {
    si.nMin = 1;
    // The highest thumb position Windows allows is the maximum less the page plus 1. For 100
    // records and 10 rows the maximum is 109, so the thumb can reach exactly 100.
    si.nMax = ds->RecordCount() + visible - 1;
    si.nPage = static_cast<UINT>(visible);
    si.nPos = ds->State() == dsInsert ? 1 : std::max(1, ds->RecNo());
  } else {
    // A dataset that cannot number its records gets three positions: 0 at the start, 4 at the end
    // and 2 anywhere between.
    si.nMin = 0;
    si.nMax = 4;
    si.nPage = 0;
    si.nPos = ds->Bof() ? 0 : ds->Eof() ? 4 : 2;
  }
  if (si.nMax - si.nMin <= 1) {
    // A range this small would disable the bar. A page of 1000 in a range of 1 to 1001 leaves one
    // step, so the bar stays usable with a thumb that nearly fills it.
    si.nPage = 1000;
    si.nMax = 1001;
    si.nMin = 1;
  }
  SCROLLINFO old{};
  old.cbSize = sizeof old;
  old.fMask = SIF_ALL;
  // Unchanged values are not set again, which spares redrawing the bar at every data event.
  if (GetScrollInfo(Handle(), SB_VERT, &old) && old.nMin == si.nMin && old.nMax == si.nMax &&
      old.nPage == si.nPage && old.nPos == si.nPos)
    return;
  SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

// ===========================================================================
// Following the dataset

void TwwCustomDBGrid::LinkActive(bool Value) {
  if (!Value) HideEditor();
  LayoutChanged();
  UpdateScrollBar();
  // A bookmark of the former dataset must not be compared with one of the new, so the next check
  // starts afresh and reports a change of row.
  FHasLastBookmark = false;
  FLastBookmark.clear();
  if (Value) {
    if (HandleAllocated()) {
      if (Col() != FPrevCol) ColEnter();
      FPrevCol = Col();
    } else {
      // ColEnter needs a window here, so it is left to CheckRecordChanged once there is one.
      FPendingColEnter = true;
    }
  } else {
    // No column has this number, so opening the dataset again enters the current column anew.
    FPrevCol = -1;
  }
}

void TwwCustomDBGrid::DataChanged() {
  if (!HandleAllocated()) return;
  TDataSet* ds = FDataLink->DataSet();
  if (ds && (ds->State() == dsBrowse || (ds->State() == dsInsert && !ds->IsEmpty()))) HideCellControl();
  const bool byRows = RepaintsByRows();
  {
    // The row count and the current row follow the data; what that changes
    // on screen is found row by row below.
    struct TRowsOnly {
      bool& Flag;
      // While the flag is set Invalidate does nothing, which keeps the calls below from asking for
      // a whole repaint. The destructor clears it even after an exception; left set, it would stop
      // the grid repainting itself whole.
      ~TRowsOnly() { Flag = false; }
    } rowsOnly{FRowsOnly = byRows};
    UpdateRowCount();
    UpdateScrollBar();
    SyncCurrentRow();
  }
  // The editor is refreshed from the data, except while its own value is being written.
  if (FInplaceEdit && FInplaceEdit->Visible() && !FDataLink->InUpdateData) InvalidateEditor();
  if (byRows) {
    RowsMayHaveChanged();
  } else {
    Invalidate();
  }
  CheckRecordChanged();
}

void TwwCustomDBGrid::Invalidate() {
  // Ignored while DataChanged works row by row; the rows that differ are found later, in WMPaint.
  if (FRowsOnly) return;
  // Whatever is painted next is painted whole.
  FShownRows.clear();
  FRowsPending = false;
  FRowPictures.Clear();
  TCustomGrid::Invalidate();
}

bool TwwCustomDBGrid::RepaintsByRows() {
  // Comparing rows is valid only if a row's look follows from its texts and from ShownLook.
  // Handlers may draw anything, and the options listed here add things the comparison does not
  // cover, so each of them forces a whole repaint.
  if (OnCalcCellColors || OnDrawDataCell || OnBeforeDrawCell || OnAfterDrawCell || OnBeforePaint ||
      OnDrawFooterCell || !FGroupFieldName.empty() || FOptions.Contains(dgMultiSelect) ||
      FOptions.Contains(dgShowFooter) || FOptions.Contains(dgWordWrap) || FPaintOptions->FillsDataCells() || FControlType->Count() > 0 ||
      FGridState != gsNormal || !FDataLink->Active())
    return false;
  // A visible child control may stand in for a cell, and the texts do not show that.
  for (int i = 0; i < ControlCount(); ++i)
    if (Controls(i)->Visible()) return false;
  return true;
}

String TwwCustomDBGrid::ShownLook() {
  TDataSet* ds = FDataLink->DataSet();
  // Gathers what all rows share, such as sizes, scroll position, current column, focus and dataset
  // state. It is put before every row's text, so one difference here marks every row as changed.
  String look = std::to_string(ClientWidth()) + ',' + std::to_string(ClientHeight()) + ',' +
                std::to_string(FTopLeft.X) + ',' + std::to_string(FCurrent.X) + ',' + std::to_string(ColCount()) +
                ',' + std::to_string(DefaultRowHeight()) + ',' + std::to_string(FFocused) + ',' +
                std::to_string(FRowParity) + ',' + std::to_string(ds ? static_cast<int>(ds->State()) : -1) + ',' +
                std::to_string(FURLHover.X) + ',' + std::to_string(FURLHover.Y) + ',' +
                std::to_string(static_cast<long long>(Color())) + ',' + std::to_string(FOptions.ToBits()) + '|';
  for (int i = 0; i < ColCount(); ++i) look += std::to_string(ColWidths(i)) + ',';
  return look + '|';
}

String TwwCustomDBGrid::ShownRecord(int DataRow) {
  // The mark for the current row makes a cursor move alter two rows, the one left and the one
  // entered, even with the same data.
  String shown = DataRow == CurrentDataRow() ? "*" : "-";
  for (int i = 0; i < FieldCount(); ++i) {
    shown += GetCellText(i);
    // The separator keeps neighbouring cells apart: AB next to C must not read the same as A next
    // to BC.
    shown += '\x1f';
  }
  return shown;
}

void TwwCustomDBGrid::InvalidateChangedRows() {
  const int visible = VisibleDataRowCount();
  // Invalidate and CreateWnd empty the list of shown rows, so the sizes differ until a whole paint
  // has filled it; there is nothing to compare with before that.
  if (static_cast<int>(FShownRows.size()) != visible) {
    Invalidate();
    return;
  }
  const String look = ShownLook();
  const int records = FDataLink->RecordCount();
  const int saved = FDataLink->ActiveRecord();
  const int lw = RowLineWidth();
  const int top = TitleOffset() ? RowHeights(0) + lw : 0;
  // Each record is made active in turn to be read: the current one is
  // remembered as painting does.
  FPaintActive = saved;
  // The texts read here stay available during the paint that follows; WMPaint clears them when it
  // ends.
  FReadRows.assign(static_cast<std::size_t>(visible), String());
  FReadLook = look;
  // Neighbouring places that changed are asked for in one piece.
  int first = -1;
  // Covers the places from first to last and ends the run. With a title of 19 pixels and rows of
  // 17 including a one-pixel line, places 2 and 3 ask for 52 to 88.
  auto ask = [&](int last) {
    // By place, not by grid row: a place left without a record has no row.
    // The lines above and below it go too (the lines along the data end
    // with the last row), and with them the rows next to it.
    const RECT places{0, std::max(top, top + first * (DefaultRowHeight() + lw) - lw), ClientWidth(),
                      top + (last + 1) * (DefaultRowHeight() + lw) + lw};
    ::InvalidateRect(Handle(), &places, FALSE);
    first = -1;
  };
  for (int row = 0; row < visible; ++row) {
    String& shown = FReadRows[static_cast<std::size_t>(row)];
    shown = look;
    // A place without a record holds the common part only, so it differs from its old text, and is
    // repainted, once a record there has gone.
    if (row < records) {
      FDataLink->SetActiveRecord(row);
      shown += ShownRecord(row);
    }
    if (shown != FShownRows[static_cast<std::size_t>(row)]) {
      if (first < 0) first = row;
    } else if (first >= 0) {
      ask(row - 1);
    }
  }
  // A run of changes that reaches the last place has no unchanged row after it to end it.
  if (first >= 0) ask(visible - 1);
  FPaintActive = -1;
  // Reading has moved the link's active record; it goes back so that the current row is right
  // again.
  if (records > 0) FDataLink->SetActiveRecord(saved);
}

void TwwCustomDBGrid::WMPaint(TMessage& Message) {
  // Row pictures are taken and put back only in a paint of the window
  // itself (not one into a given context) that repaints the rows a data
  // change altered; they are put back only when nothing but the grid's own
  // requests waits to be painted.
  const bool own = Message.WParam == 0 && HandleAllocated();
  // Has to be asked before FOwnInvalid is emptied and before the comparison below adds areas of
  // its own.
  const bool onlyOwn = own && OnlyOwnUpdate();
  FOwnInvalid = TRect{};
  bool byRows = false;
  if (FRowsPending) {
    FRowsPending = false;
    byRows = RepaintsByRows();
    if (byRows) InvalidateChangedRows();
    else Invalidate();
  }
  // If anything else waits to be painted, or the whole grid does, the stored pictures can no
  // longer be relied on.
  if (own && !(byRows && onlyOwn)) FRowPictures.Clear();
  FPutRowPictures = own && byRows && onlyOwn;
  // Pictures may be taken in any paint by rows, but putting them back also needs onlyOwn.
  FTakeRowPictures = own && byRows;
  struct TAfter {
    TwwCustomDBGrid* Grid;
    // Both permissions and the texts read end with this paint, also when painting throws.
    ~TAfter() {
      Grid->FPutRowPictures = Grid->FTakeRowPictures = false;
      Grid->FReadRows.clear();
      Grid->FReadLook.clear();
    }
  } after{this};
  TCustomGrid::Dispatch(Message);
}

bool TwwCustomDBGrid::OnlyOwnUpdate() {
  RECT waiting{}, both;
  GetUpdateRect(Handle(), &waiting, FALSE);
  // Joining the two rectangles gives the grid's own one back exactly when the waiting area lies
  // inside it, so equality is the test for containment.
  UnionRect(&both, &waiting, &FOwnInvalid);
  return EqualRect(&both, &FOwnInvalid) != 0;
}

void TwwCustomDBGrid::InvalidateOwnCell(int ACol, int ARow) {
  if (!HandleAllocated()) return;
  // The area InvalidateCell and InvalidateRow ask for: the cells and the
  // line after them.
  TRect r = ACol < 0 ? BoxRect(0, ARow, ColCount() - 1, ARow) : BoxRect(ACol, ARow, ACol, ARow);
  // A cell scrolled out of view has an empty rectangle and adds nothing to the grid's own area.
  if (r.right > r.left || r.bottom > r.top) {
    r.right += GridLineWidth();
    r.bottom += GridLineWidth();
    RECT both;
    UnionRect(&both, &FOwnInvalid, &r);
    FOwnInvalid = both;
  }
  if (ACol < 0) InvalidateRow(ARow);
  else InvalidateCell(ACol, ARow);
}

String TwwCustomDBGrid::RowPictureKey(int Place, bool Last, const String& Shown) {
  // The place and the mark for the last row are part of the key, so the same text on another row
  // does not find this picture.
  return std::to_string(Place) + (Last ? "L" : "-") + Shown;
}

String TwwCustomDBGrid::RowPictureLook() {
  // Lists the font, line styles and colours a stored picture depends on. Colours are resolved to
  // RGB, so a change of the system scheme changes the text; wwclNone is a marker and is kept as it
  // is.
  TFont* f = Font();
  String look = f->Name() + ',' + std::to_string(f->Height()) + ',' + std::to_string(f->Style().ToBits()) + ',' +
                std::to_string(static_cast<int>(f->Charset())) + ',' + std::to_string(static_cast<int>(LineStyle)) +
                ',' + std::to_string(HideAllLines) + ',' + std::to_string(static_cast<int>(PadColumnStyle)) + '|';
  for (TColor c : {f->Color(), FTitleColor, FLineColors->DataColor, FLineColors->HighlightColor,
                   FLineColors->ShadowColor, FLineColors->FixedColor, FPaintOptions->ActiveRecordColor(),
                   FPaintOptions->AlternatingRowColor(), FIndicatorIconColor, HighlightColor(), TColor(clHighlight),
                   TColor(clHighlightText), TColor(clWindow), TColor(clWindowText), TColor(clBtnFace),
                   TColor(clBtnShadow), TColor(clBtnHighlight)})
    look += std::to_string(static_cast<long long>(c == wwclNone ? c : ColorToRGB(c))) + ',';
  return look;
}

void TwwCustomDBGrid::DataScrolled(int Distance) {
  if (!HandleAllocated()) return;
  UpdateScrollBar();
  SyncCurrentRow();
  HideEditor();
  if (Distance != 0) {
    HideCellControl();
    const int visible = VisibleDataRowCount();
    // When no shown record stays on screen everything is repainted; a shorter scroll leaves the
    // title row untouched.
    if (std::abs(Distance) >= visible) {
      DoTopRowChanged();
      CheckRecordChanged();
      Invalidate();
      if (FOptions.Contains(dgAlwaysShowEditor)) ShowEditorIfAllowed();
      return;
    }
    // Keeps the alternating colour with its record: an odd distance puts each record on a row of
    // the other parity. It works upwards too, since -3 % 2 is -1 and not zero.
    if (Distance % 2) FRowParity = !FRowParity;
    // The data rows move; the title row stays.
    TRect r = Rect(0, TitleOffset() ? RowHeights(0) + RowLineWidth() : 0, ClientWidth(), ClientHeight());
    ::InvalidateRect(Handle(), &r, FALSE);
    if (FOptions.Contains(dgAlwaysShowEditor)) ShowEditorIfAllowed();
    DoTopRowChanged();
  }
  CheckRecordChanged();
}

void TwwCustomDBGrid::RecordChanged(TField* Field) { RefreshRecord(Field); }

void TwwCustomDBGrid::RefreshRecord(TField* Field) {
  if (!HandleAllocated()) return;
  // No field means the whole record changed, so the current row is repainted, otherwise only the
  // columns showing that field.
  if (!Field) {
    InvalidateOwnCell(-1, Row());
  } else {
    for (int i = 0; i < FieldCount(); ++i)
      if (FDataLink->Fields(i) == Field) InvalidateOwnCell(i + IndicatorOffset(), Row());
    // The editor belongs to the selected field, so a change in another one leaves it alone.
    if (Field != SelectedField()) return;
  }
  TField* f = SelectedField();
  // The editor is refilled only when the field's text differs from the cached one, so an event
  // that changed nothing does not disturb what is being typed.
  if (f && FInplaceEdit && f->Text() != FCachedEditText) {
    InvalidateEditor();
    if (FInplaceEdit->Visible()) FInplaceEdit->UpdateContents();
  }
}

void TwwCustomDBGrid::CheckRecordChanged() {
  TDataSet* ds = FDataLink->DataSet();
  if (!ds || !ds->Active() || !FDataLink->Active()) return;
  // Without a handler for these events no bookmark is fetched, which matters as this runs at each
  // scroll and data change.
  if (!OnRowChanged && !OnCellChanged && !OnUpdateFooter) return;
  const bool suppressed = FSuppressCellChanged;
  const bool has = !ds->IsEmpty();
  TBookmark now = has ? ds->GetBookmark() : TBookmark();
  bool changed;
  if (!FHasLastBookmark) changed = true;
  else if (has) {
    int cmp = ds->CompareBookmarks(now, FLastBookmark);
    // Results 0 and 2 both count as the same record; anything else is a change of row.
    changed = cmp != 0 && cmp != 2;
  } else {
    // An empty dataset has no bookmark to compare, so only the start of an insert counts.
    changed = ds->State() == dsInsert;
  }
  if (changed) {
    DoRowChanged();
    // DoRowChanged has already raised OnCellChanged, so a ColEnter delivered below must not raise
    // it again. The former value returns at the end.
    FSuppressCellChanged = true;
  }
  FLastBookmark = now;
  FHasLastBookmark = true;
  if (FPendingColEnter) {
    FPendingColEnter = false;
    ColEnter();
    OnUpdateFooter(this);
  }
  FSuppressCellChanged = suppressed;
}

void TwwCustomDBGrid::DoRowChanged() {
  OnRowChanged(this);
  DoCellChanged();
}

void TwwCustomDBGrid::DoCellChanged() {
  if (!FSuppressCellChanged) OnCellChanged(this);
}

void TwwCustomDBGrid::DoTopRowChanged() {
  OnTopRowChanged(this);
  if (!FGroupFieldName.empty()) Invalidate();
}

void TwwCustomDBGrid::DoFieldChanged(TField* Field) { OnFieldChanged(this, Field); }

void TwwCustomDBGrid::ColEnter() {
  OnColEnter(this);
  DoCellChanged();
}

void TwwCustomDBGrid::ColExit() { OnColExit(this); }

bool TwwCustomDBGrid::PriorRecordValue(const String& FieldName, String& Value) {
  TDataSet* ds = FDataLink->DataSet();
  // Looks no further than the link's buffer: the first buffered record has no prior one here, even
  // if the dataset has.
  if (!ds || !ds->Active() || FDataLink->ActiveRecord() <= 0) return false;
  TField* f = ds->FindField(FieldName);
  if (!f) return false;
  const int active = FDataLink->ActiveRecord();
  // Only the link's active record is moved to read the value, not the dataset's cursor, and it is
  // moved back before returning.
  FDataLink->SetActiveRecord(active - 1);
  Value = f->AsString();
  FDataLink->SetActiveRecord(active);
  return true;
}

bool TwwCustomDBGrid::NextRecordValue(const String& FieldName, String& Value) {
  TDataSet* ds = FDataLink->DataSet();
  // The last buffered record has no next one here, as PriorRecordValue has none before the first.
  if (!ds || !ds->Active() || FDataLink->ActiveRecord() + 1 >= FDataLink->RecordCount()) return false;
  TField* f = ds->FindField(FieldName);
  if (!f) return false;
  const int active = FDataLink->ActiveRecord();
  FDataLink->SetActiveRecord(active + 1);
  Value = f->AsString();
  FDataLink->SetActiveRecord(active);
  return true;
}

bool TwwCustomDBGrid::FocusGrid() {
  if (ComponentState().Contains(csDesigning)) return true;
  if (!Focused() && !(FInplaceEdit && FInplaceEdit->Focused())) {
    // A grid that cannot take the focus, when disabled or hidden, does not hold its caller up.
    // False is left for a focus that was asked for and not obtained, as when another control
    // refuses to give it up.
    if (!CanFocus()) return true;
    SetFocus();
  }
  return Focused() || (FInplaceEdit && FInplaceEdit->Focused());
}

void TwwCustomDBGrid::Resize() {
  if (UsesProportionalWidths() && ColumnCount() > 0 && !FLayoutDepth) {
    // Under dgFixedProportionalResize the frozen columns keep their widths.
    FSizingColumn = FOptions.Contains(dgFixedProportionalResize) && FixedCols() >= 2 ? FixedCols() - 1 : -1;
    // FSizingColumn is borrowed to name the last frozen column: with three fixed columns it is 2,
    // and the columns from 3 on share the new width. It goes back to -1, meaning none.
    DistributeWidths();
    FSizingColumn = -1;
  }
  TCustomGrid::Resize();
  // A resize caused by LayoutChanged stops here, as that method does the remaining work itself.
  if (FLayoutDepth) return;
  HideCellControl();
  HideEditor();
  UpdateRowCount();
  UpdateScrollBar();
  Invalidate();
  // The background was composed for the old size and has to be made again at the next paint.
  FPaintOptions->MarkRebuild();
}

// A result of 1 tells Windows the background has been dealt with, so it is not filled before the
// cells are drawn, which would flicker.
void TwwCustomDBGrid::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }
