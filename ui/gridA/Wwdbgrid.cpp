// TwwDBGrid: published properties, frozen columns, the stored column layout,
// the field layout refresh and the picked records.
#include "Wwdbgrid.h"

#include <algorithm>
#include <filesystem>

#include "Wwintl.h"
#include "wwdbedit.h"
#include "Wwmemo.h"
#include "Wwstr.h"
#include "classes/ComponentRefProperty.h"
#include "rtl/IniFiles.h"
#include "shell/Registry.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

using namespace wwgrid;

// Keeps the grid's columns in step with the dataset and with a layout stored in an INI file or the
// registry, and keeps a list of picked records. The tab-separated entries of Selected link these
// parts: LoadIniAttributes rebuilds them from stored text, and ApplySelected passes them to the
// fields or to the grid's own layout. A change of the link's active state forgets the picks, since
// they are bookmarks of the dataset. The mouse and double-click handlers let the base class act
// first, then work on the cell that is current afterwards.
QUILLA_PUBLISHED(TwwIniAttributes,
  Property("Enabled", &Self::Enabled).Default(false),
  Property("SaveToRegistry", &Self::SaveToRegistry).Default(false),
  Property("FileName", &Self::FileName, &Self::SetFileName),
  Property("SectionName", &Self::SectionName, &Self::SetSectionName),
  Property("Delimiter", &Self::Delimiter),
  Property("CheckNewFields", &Self::CheckNewFields).Default(false))

void TwwIniAttributes::Assign(TPersistent* Source) {
  // The stored strings are copied directly, because the FileName and SectionName getters would
  // turn an empty setting into a computed default and fix it in the copy. FGrid and FormName stay
  // the target's own, so its default section name still follows its own grid.
  if (auto* s = dynamic_cast<TwwIniAttributes*>(Source)) {
    Enabled = s->Enabled;
    SaveToRegistry = s->SaveToRegistry;
    FFileName = s->FFileName;
    FSectionName = s->FSectionName;
    Delimiter = s->Delimiter;
    CheckNewFields = s->CheckNewFields;
    return;
  }
  TPersistent::Assign(Source);
}

// An explicit name wins. Without one the result depends on a connected GlobalIntl and is empty
// when there is none, so callers must be ready for an empty name.
String TwwIniAttributes::FileName() const {
  if (!FFileName.empty()) return FFileName;
  if (!GlobalIntl || !GlobalIntl->Connected()) return String();
  String name = GlobalIntl->IniFileName;
  // The default named after the program applies to files only. With SaveToRegistry the name stays
  // empty, which saving and loading treat as a missing setting, and a grid in design mode gets no
  // default either.
  if (name.empty() && !SaveToRegistry && !(FGrid && FGrid->ComponentState().Contains(csDesigning)))
    name = FileBaseName(ParamStr(0)) + ".ini";
  return name;
}

// The default joins form and grid name without a separator: "MainForm" and "Grid1" give
// "MainFormGrid1". Loaded fills in FormName, so renaming the form or the grid makes the grid look
// for its layout under another section.
String TwwIniAttributes::SectionName() const {
  if (!FSectionName.empty()) return FSectionName;
  if (FGrid && FGrid->ComponentState().Contains(csDesigning)) return String();
  return FormName + (FGrid ? FGrid->Name() : String());
}

QUILLA_PUBLISHED(TwwDBGrid,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("Selected", &Self::Selected, &Self::SetSelected),
  Property("UseTFields", &Self::UseTFields, &Self::SetUseTFields).Default(true),
  Property("Options", &Self::Options, &Self::SetOptions),
  Property("KeyOptions", &Self::KeyOptions),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("EditCalculated", &Self::EditCalculated).Default(false),
  Property("FixedCols", &Self::FixedCols, &Self::SetFixedCols).Default(0),
  Property("TitleColor", &TwwCustomDBGrid::TitleColor, &TwwCustomDBGrid::SetTitleColor).Idents(TColorTypeInfo()).Default(clBtnFace),
  Property("TitleFont", &Self::TitleFont, &Self::SetTitleFont),
  Property("TitleAlignment", &Self::TitleAlignment, &Self::SetTitleAlignment),
  Property("TitleLines", &Self::TitleLines, &Self::SetTitleLines),
  Property("TitleButtons", &Self::TitleButtons, &Self::SetTitleButtons),
  Property("RowHeightPercent", &Self::RowHeightPercent, &Self::SetRowHeightPercent).Default(100),
  Property("ShowHorzScrollBar", &Self::ShowHorzScrollBar, &Self::SetShowHorzScrollBar),
  Property("ShowVertScrollBar", &Self::ShowVertScrollBar, &Self::SetShowVertScrollBar).Default(true),
  Property("LineStyle", &Self::LineStyle).Default(glsDynamic),
  Property("LineColors", &Self::LineColors, &Self::SetLineColors),
  Property("HideAllLines", &Self::HideAllLines).Default(false),
  Property("PadColumnStyle", &Self::PadColumnStyle).Default(pcsPadHeaderAndData),
  Property("PaintOptions", &Self::PaintOptions, &Self::SetPaintOptions),
  Property("DefaultDrawing", &Self::DefaultDrawing, &Self::SetDefaultDrawing).Default(true),
  Property("DisableThemesInTitle", &Self::DisableThemesInTitle),
  Property("DisableThemes", &Self::DisableThemes).Default(false),
  Property("IndicatorColor", &Self::IndicatorColor, &Self::SetIndicatorColor).Default(icBlack),
  Property("IndicatorIconColor", &Self::IndicatorIconColor, &Self::SetIndicatorIconColor).Idents(TColorTypeInfo()).Default(clBlack),
  Property("ImageList", &Self::ImageList),
  Property("TitleImageList", &Self::TitleImageList),
  Property("FooterColor", &Self::FooterColor, &Self::SetFooterColor).Idents(TColorTypeInfo()).Default(clBtnFace),
  Property("FooterCellColor", &Self::FooterCellColor, &Self::SetFooterCellColor).Idents(TColorTypeInfo()).Default(clBtnFace),
  Property("FooterHeight", &Self::FooterHeight, &Self::SetFooterHeight).Default(0),
  Property("ControlType", &Self::ControlType, &Self::SetControlType),
  Property("ControlInfoInDataset", &Self::ControlInfoInDataset).Default(true),
  Property("PictureMasks", &Self::PictureMasks, &Self::SetPictureMasks),
  Property("PictureMaskFromDataSet", &Self::PictureMaskFromDataSet).Default(true),
  Property("EditControlOptions", &Self::EditControlOptions).Default(TwwEditControlOptions{ecoSearchOwnerForm}),
  Property("MultiSelectOptions", &Self::MultiSelectOptions).Default(TwwMultiSelectOptions{}),
  Property("DittoAttributes", &Self::DittoAttributes, &Self::SetDittoAttributes),
  Property("DragVertOffset", &Self::DragVertOffset).Default(15),
  Property("GroupFieldName", &Self::GroupFieldName, &Self::SetGroupFieldName),
  Property("MemoAttributes", &Self::MemoAttributes, &Self::SetMemoAttributes)
      .Default(TwwMemoAttributes{mSizeable, mWordWrap}),
  Property("IniAttributes", &Self::IniAttributes, &Self::SetIniAttributes),
  Property("LoadAllRTF", &Self::LoadAllRTF).Default(false),
  Property("ExportOptions", &Self::ExportOptions, &Self::SetExportOptions),
  Property("OnExportField", &Self::OnExportField),
  Property("OnExportSYLKFormat", &Self::OnExportSYLKFormat),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("OnCalcCellColors", &Self::OnCalcCellColors),
  Property("OnCalcTitleAttributes", &Self::OnCalcTitleAttributes),
  Property("OnCalcTitleImage", &Self::OnCalcTitleImage),
  Property("OnDrawDataCell", &Self::OnDrawDataCell),
  Property("OnDrawTitleCell", &Self::OnDrawTitleCell),
  Property("OnDrawGroupHeaderCell", &Self::OnDrawGroupHeaderCell),
  Property("OnDrawFooterCell", &Self::OnDrawFooterCell),
  Property("OnBeforeDrawCell", &Self::OnBeforeDrawCell),
  Property("OnAfterDrawCell", &Self::OnAfterDrawCell),
  Property("OnBeforePaint", &Self::OnBeforePaint),
  Property("OnRowChanged", &Self::OnRowChanged),
  Property("OnCellChanged", &Self::OnCellChanged),
  Property("OnTopRowChanged", &Self::OnTopRowChanged),
  Property("OnUpdateFooter", &Self::OnUpdateFooter),
  Property("OnColEnter", &Self::OnColEnter),
  Property("OnColExit", &Self::OnColExit),
  Property("OnLeftColChanged", &Self::OnLeftColChanged),
  Property("OnFieldChanged", &Self::OnFieldChanged),
  Property("OnColWidthChanged", &Self::OnColWidthChanged),
  Property("OnColumnMoved", &Self::OnColumnMoved),
  Property("OnTitleButtonClick", &Self::OnTitleButtonClick),
  Property("OnCheckValue", &Self::OnCheckValue),
  Property("OnURLOpen", &Self::OnURLOpen),
  Property("OnDitto", &Self::OnDitto),
  Property("OnCreateHintWindow", &Self::OnCreateHintWindow),
  Property("OnMultiSelectRecord", &Self::OnMultiSelectRecord),
  Property("OnMemoOpen", &Self::OnMemoOpen),
  Property("OnMemoClose", &Self::OnMemoClose),
  Property("OnMultiSelectAllRecords", &Self::OnMultiSelectAllRecords))

TwwDBGrid::TwwDBGrid(TComponent* AOwner)
    : TwwCustomDBGrid(AOwner),
      FIniAttributes(std::make_unique<TwwIniAttributes>(this)),
      FExportOptions(std::make_unique<TwwExportOptions>(this)) {}

// The save runs in the destructor body, while the attributes object and the base class with its
// columns still exist.
TwwDBGrid::~TwwDBGrid() {
  if (FIniAttributes->Enabled) {
    SaveIniAttributes();
    FIniAttributes->Enabled = false;
  }
}

TGridCoord TwwDBGrid::CellAtPoint(int X, int Y) {
  TGridCoord cell = MouseCell(X, Y);
  // The plain hit test is kept unless the grid is right-to-left with frozen columns and the point
  // lies on a row. In that case only the column is worked out again; the row from MouseCell stays.
  if (!UseRightToLeftAlignment() || FFixedCols <= 0 || cell.Y < 0) return cell;
  // Frozen columns followed by scrolled ones: the columns are scanned in
  // column order for the one whose rectangle in sight holds the point (a
  // scrolled-away column has an empty rectangle).
  int found = -1;
  for (int c = 0; c < ColCount(); ++c) {
    const TRect r = CellRect(c, cell.Y);
    // The left edge belongs to the column and the right edge does not: with columns at 0 to 50 and
    // 50 to 90, X = 50 finds the second.
    if (r.right > r.left && r.left <= X && X < r.right) found = c;
  }
  if (found < 0) return {-1, -1};
  return {found, cell.Y};
}

// The value counts data columns only. ApplyFixedCols adds the indicator column and waits for an
// open dataset, so the property can be set earlier.
void TwwDBGrid::SetFixedCols(int Value) {
  FFixedCols = Value;
  LayoutChanged();
}

void TwwDBGrid::SetTitleColor(TColor Value) {
  if (Value == TitleColor()) return;
  TwwCustomDBGrid::SetTitleColor(Value);
}

void TwwDBGrid::SetMemoAttributes(TwwMemoAttributes Value) {
  FMemoAttributes = Value;
  RefreshFieldLayout();
}

void TwwDBGrid::Loaded() {
  // Set before the inherited Loaded, so that anything it starts already sees the right default
  // section name. The owner's name stands in for a missing parent form.
  if (TCustomForm* f = GetParentForm(this, false)) FIniAttributes->FormName = f->Name();
  else if (Owner()) FIniAttributes->FormName = Owner()->Name();
  TwwCustomDBGrid::Loaded();
  if (!FCellControlsAttached) AttachCellControls();
}

void TwwDBGrid::CreateWnd() {
  TwwCustomDBGrid::CreateWnd();
  if (FLayoutLoadPending) {
    // Cleared before the load, so that creating the window again does not read the stored layout
    // over later column changes unless the flag has been set anew.
    FLayoutLoadPending = false;
    if (FIniAttributes->Enabled) LoadIniAttributes();
  }
}

void TwwDBGrid::ApplyFixedCols() {
  const int n = FFixedCols + IndicatorOffset();
  TDataSet* ds = FDataLink->DataSet();
  // With FFixedCols 2 and an indicator offset of 1, n is 3 and the grid needs at least 4 columns,
  // so that one is left to scroll. If that fails, the base grid keeps its present count.
  if (TCustomGrid::FixedCols() == n || !ds || !ds->Active() || n >= ColCount() || FFixedCols < 0) return;
  TCustomGrid::SetFixedCols(n);
  if (Options().Contains(dgFixedEditable) && LeftCol() == n) SetLeftCol(n);
}

void TwwDBGrid::ApplyColumnWidths() {
  ApplyFixedCols();
  TwwCustomDBGrid::ApplyColumnWidths();
  if (!FDataLink->Active()) return;
  // Calculated fields served by their own control are tab stops too.
  for (int i = 0; i < FieldCount() && i < static_cast<int>(FColumnControls.size()); ++i) {
    TField* f = Fields(i);
    // This pass only switches tab stops on. A calculated column qualifies through a cell control,
    // the selection check box or an image kind; the others keep what the base pass left.
    if (!f || !f->Calculated()) continue;
    const String& kind = FColumnControls[i].Kind;
    TWinControl* control = nullptr;
    if (FindCellControl(i, 0, control) || IsSelectedCheckBoxColumn(i) || SameText(kind, "Bitmap") ||
        SameText(kind, "ImageIndex")) {
      if (i < static_cast<int>(FTabStops.size())) FTabStops[i] = true;
    }
  }
  AttachCellControl();
}

void TwwDBGrid::LinkActive(bool Value) {
  FInLinkActive = true;
  try {
    // When the link goes inactive during destruction, the layout is saved before the inherited
    // call, while the columns can still be read.
    if (!Value && ComponentState().Contains(csDestroying) && FIniAttributes->Enabled) SaveIniAttributes();
    if (FDateTimePicker) SetDataFieldProp(FDateTimePicker, String());
    TwwCustomDBGrid::LinkActive(Value);
    if (Value) RefreshFieldLayout();
  } catch (...) {
    FInLinkActive = false;
    throw;
  }
  FInLinkActive = false;
  // The picks and the Shift-click anchor are bookmarks, which mean nothing once the dataset has
  // been closed or opened again.
  FSelectedList.clear();
  FAnchor.clear();
}

void TwwDBGrid::RefreshFieldLayout() {
  TDataSet* ds = FDataLink->DataSet();
  // FInRefresh stops a nested call: the work below changes fields and layout, which may lead back
  // here.
  if (FInRefresh || !ds) return;
  ClearDesignWidths();
  if (Options().Contains(dgProportionalColResize)) LayoutChanged();
  AttachCellControls();
  ds->DisableControls();
  FCellControl = nullptr;
  // The flag and the DisableControls count are restored on both ways out. A flag left set would
  // block every later refresh, and an unmatched disable would leave the dataset's controls frozen.
  FInRefresh = true;
  try {
    if (ControlInfoInDataset)
      RemoveStaleFieldEntries(ds, GetLookupFieldsProp(ds), GetLookupLinksProp(ds), GetControlTypeProp(ds));
    bool calculated = false;
    // One calculated field anywhere in the dataset is enough to skip ApplySelected, even if no
    // column shows it.
    for (TField* f : *ds->Fields()) calculated = calculated || f->FieldKind == fkCalculated;
    if (Selected()->Count() > 0 && !calculated) ApplySelected();
  } catch (...) {
    FInRefresh = false;
    ds->EnableControls();
    throw;
  }
  FInRefresh = false;
  ds->EnableControls();
}

// With UseTFields the entries are written into the dataset's fields and the layout follows from
// those. Otherwise the fields stay untouched and the grid is laid out again with its controls
// attached anew.
void TwwDBGrid::ApplySelected() {
  TDataSet* ds = FDataLink->DataSet();
  if (UseTFields()) {
    if (!ds) return;
    ApplySelectedToFields(ds, Selected());
    if (Selected()->Count() > 0) LayoutChanged();
  } else {
    AttachCellControls();
    LayoutChanged();
    TWinControl* control = nullptr;
    // The current cell may now belong to a column without a control, so the old control must not
    // stay attached to it.
    if (!FindCellControl(SelectedIndex(), DataRowOf(Row()), control)) FCellControl = nullptr;
  }
  AttachCellControl();
}

// ===========================================================================
// The stored layout

namespace {

// A bare name such as "grid.ini" has no parent path and never counts as missing;
// "C:\data\grid.ini" does when C:\data does not exist.
bool FolderMissing(const String& FileName) {
  const std::filesystem::path p(FileName);
  return !p.parent_path().empty() && !std::filesystem::exists(p.parent_path());
}

void Warn(const String& Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}); }

// Empty parts are kept, so positions stay fixed: "City\t\tTown" gives "City", "" and "Town". An
// empty entry still gives one empty part, which is why callers may take element 0 unchecked.
std::vector<String> TabParts(const String& Entry) {
  std::vector<String> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = Entry.find('\t', start);
    parts.push_back(Entry.substr(start, tab == String::npos ? String::npos : tab - start));
    if (tab == String::npos) return parts;
    start = tab + 1;
  }
}

}  // namespace

void TwwDBGrid::SaveIniAttributes() {
  if (ComponentState().Contains(csDesigning)) return;
  // A missing name or folder ends the save silently during destruction, where a message box would
  // interrupt the teardown.
  const bool destroying = ComponentState().Contains(csDestroying);
  const String file = FIniAttributes->FileName();
  const String section = FIniAttributes->SectionName();
  const String delim = FIniAttributes->Delimiter;
  if (FIniAttributes->SaveToRegistry && file.empty()) {
    if (!destroying) Warn("保存到注册表时必须指定文件名");
    return;
  }
  if (!FIniAttributes->SaveToRegistry && !file.empty() && FolderMissing(file)) {
    if (!destroying) Warn("文件夹不存在");
    return;
  }
  if (delim.empty()) {
    Warn("必须指定键的分隔符");
    return;
  }
  // All values are collected before the old section or key is erased, so an error while reading
  // the columns leaves the stored layout intact.
  std::vector<std::pair<String, String>> values;
  if (UseTFields()) {
    for (int i = 0; i < FieldCount(); ++i) {
      TField* f = Fields(i);
      // A column is stored as read-only if either its field or the grid column says so. With the
      // delimiter ";", a field of width 12 labelled "Town" is written as "12;Town;F".
      const bool ro = f->ReadOnly || ColumnByName(f->FieldName)->ReadOnly();
      values.emplace_back(f->FieldName, IntToStr(f->DisplayWidth()) + delim + f->DisplayLabel() + delim + (ro ? "T" : "F"));
    }
  } else {
    for (int i = 0; i < Selected()->Count(); ++i) {
      auto p = TabParts(Selected()->Strings(i));
      // Padding to three parts makes p[1] and p[2] valid for short entries. "City\t12\tTown" has
      // no fourth part, so its flag becomes "F" and City=12;Town;F is stored. The group is added
      // only for an entry of exactly five parts.
      p.resize(std::max<std::size_t>(p.size(), 3));
      const String flag = p.size() >= 4 ? p[3] : String("F");
      const String group = p.size() == 5 ? p[4] : String();
      String value = p[1] + delim + p[2] + delim + flag;
      if (!group.empty()) value += delim + group;
      values.emplace_back(p[0], value);
    }
  }
  if (FIniAttributes->SaveToRegistry) {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    const String key = file + "\\" + section;
    // The old key is dropped first so that columns no longer shown do not linger. With nothing to
    // write, the earlier layout is kept.
    if (!values.empty()) reg.DeleteKey(key);
    if (!reg.OpenKey(key, true)) return;
    for (const auto& [name, value] : values) reg.WriteString(name, value);
    reg.CloseKey();
  } else {
    TIniFile ini(file);
    // As with the registry, the section is replaced as a whole, and only when there is something
    // to put in it.
    if (!values.empty()) ini.EraseSection(section);
    for (const auto& [name, value] : values) ini.WriteString(section, name, value);
  }
}

void TwwDBGrid::LoadIniAttributes() {
  if (ComponentState().Contains(csDesigning)) return;
  const String file = FIniAttributes->FileName();
  const String section = FIniAttributes->SectionName();
  const String delim = FIniAttributes->Delimiter;
  if (FIniAttributes->SaveToRegistry && file.empty()) {
    Warn("保存到注册表时必须指定文件名");
    return;
  }
  if (delim.empty()) {
    Warn("必须指定键的分隔符");
    return;
  }
  if (!FIniAttributes->SaveToRegistry && !file.empty() && FolderMissing(file)) {
    Warn("文件夹不存在");
    return;
  }
  // The copy serves two ends: it restores the list after a bad value, and it tells which columns
  // are unknown to the stored layout.
  TStringList kept;
  kept.Assign(Selected());
  TStringList pairs;
  if (FIniAttributes->SaveToRegistry) {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKeyReadOnly(file + "\\" + section)) {
      TStringList names;
      reg.GetValueNames(&names);
      // Brought into the Name=Value form that ReadSectionValues delivers, so one loop below
      // handles both stores. A key that cannot be opened leaves the list empty.
      for (int i = 0; i < names.Count(); ++i) pairs.Add(names.Strings(i) + "=" + reg.ReadString(names.Strings(i)));
      reg.CloseKey();
    }
  } else {
    TIniFile ini(file);
    ini.ReadSectionValues(section, &pairs);
  }
  // Nothing stored, as on a first run, leaves the present columns as they are.
  if (pairs.Count() == 0) return;
  Selected()->Clear();
  for (int i = 0; i < pairs.Count(); ++i) {
    const String name = pairs.Names(i);
    String value = pairs.ValueFromIndex(i);
    // One value without the delimiter ends the whole load, so a partly read layout is never
    // applied. The grid's own list is put back; with UseTFields the list stays empty and the
    // fields have not been touched.
    if (value.find(delim) == String::npos) {
      Warn("找不到键的分隔符");
      Selected()->Clear();
      if (!UseTFields()) Selected()->Assign(&kept);
      return;
    }
    String converted;
    // Each delimiter, which may be longer than one character, becomes a tab. With ";;" the value
    // "12;;Town;;F" turns into "12\tTown\tF", and the name in front completes the entry
    // "City\t12\tTown\tF".
    for (std::size_t p = 0; p < value.size();) {
      if (value.compare(p, delim.size(), delim) == 0) {
        converted += '\t';
        p += delim.size();
      } else {
        converted += value[p++];
      }
    }
    Selected()->Add(name + "\t" + converted);
  }
  // Columns that were selected before the load but are absent from the store are added at the end,
  // so a newly introduced column is not hidden by an older layout.
  if (FIniAttributes->CheckNewFields) {
    for (int i = 0; i < kept.Count(); ++i) {
      const String name = TabParts(kept.Strings(i))[0];
      int index = -1;
      if (!SelectedIndexOf(Selected(), name, index)) Selected()->Add(kept.Strings(i));
    }
  }
  ApplySelected();
}

// ===========================================================================
// Picked records

void TwwDBGrid::RefreshSelectionFlags() {
  // One flag for each record buffered by the link, all false at first. A closed link gives an
  // empty vector, and IsRowSelected then answers false for any row.
  FRowSelected.assign(std::max(0, FDataLink->Active() ? FDataLink->RecordCount() : 0), false);
  if (FSelectedList.empty() || !FDataLink->Active()) return;
  TDataSet* ds = FDataLink->DataSet();
  const int active = FDataLink->ActiveRecord();
  for (int i = 0; i < FDataLink->RecordCount(); ++i) {
    // The link's active record is moved to each buffered row in turn, because IsSelectedRecord
    // compares the bookmark of the current one. It must be put back afterwards, or the grid would
    // go on with the wrong row.
    FDataLink->SetActiveRecord(i);
    FRowSelected[i] = IsSelectedRecord();
  }
  FDataLink->SetActiveRecord(active);
  (void)ds;
}

bool TwwDBGrid::IsRowSelected(int DataRow) {
  return DataRow >= 0 && DataRow < static_cast<int>(FRowSelected.size()) && FRowSelected[DataRow];
}

bool TwwDBGrid::IsSelectedRecord() {
  TDataSet* ds = FDataLink->DataSet();
  if (!ds || !ds->Active() || ds->IsEmpty() || FSelectedList.empty()) return false;
  const TBookmark b = ds->GetBookmark();
  for (const auto& s : FSelectedList) {
    const int cmp = ds->CompareBookmarks(s, b);
    // Results 0 and 2 both count as the same record here, and UnselectRecord and MarkRecordRange
    // use the same test. Keep the three alike, or a record could be picked and then not be found
    // again.
    if (cmp == 0 || cmp == 2) return true;
  }
  return false;
}

void TwwDBGrid::SelectRecord() {
  TDataSet* ds = FDataLink->DataSet();
  // A record already in the list leaves before the event, so it is neither reported nor stored
  // twice.
  if (!ds || !ds->Active() || ds->IsEmpty() || IsSelectedRecord()) return;
  bool accept = true;
  // The handler can veto the pick by clearing accept; the list and the painted row then stay as
  // they are.
  OnMultiSelectRecord(this, true, accept);
  if (!accept) return;
  FSelectedList.push_back(ds->GetBookmark());
  InvalidateCurrentRow();
}

// Unlike SelectRecord, this raises the event even for a record that is not picked. Every matching
// bookmark is removed.
void TwwDBGrid::UnselectRecord() {
  TDataSet* ds = FDataLink->DataSet();
  if (!ds || !ds->Active() || ds->IsEmpty()) return;
  bool accept = true;
  OnMultiSelectRecord(this, false, accept);
  if (!accept) return;
  const TBookmark b = ds->GetBookmark();
  std::erase_if(FSelectedList, [&](const TBookmark& s) {
    const int cmp = ds->CompareBookmarks(s, b);
    return cmp == 0 || cmp == 2;
  });
  InvalidateCurrentRow();
}

void TwwDBGrid::UnselectAll() {
  bool accept = true;
  // One event covers the whole list; OnMultiSelectRecord is not raised for the single records.
  OnMultiSelectAllRecords(this, false, accept);
  if (!accept) return;
  FSelectedList.clear();
  Invalidate();
}

void TwwDBGrid::SelectAll() {
  TDataSet* ds = FDataLink->DataSet();
  if (!ds || !ds->Active()) return;
  bool accept = true;
  OnMultiSelectAllRecords(this, true, accept);
  if (!accept) return;
  // The walk moves the dataset's cursor through every record, so the position is kept and the
  // controls are disabled to stop them following it. Large datasets are read in full.
  const TBookmark here = ds->GetBookmark();
  ds->DisableControls();
  FSelectedList.clear();
  for (ds->First(); !ds->Eof(); ds->Next()) FSelectedList.push_back(ds->GetBookmark());
  if (!here.empty()) ds->GotoBookmark(here);
  ds->EnableControls();
  Invalidate();
}

void TwwDBGrid::SelectRecordRange(const TBookmark& A, const TBookmark& B) { MarkRecordRange(A, B, true); }

void TwwDBGrid::UnselectRecordRange(const TBookmark& A, const TBookmark& B) { MarkRecordRange(A, B, false); }

void TwwDBGrid::MarkRecordRange(const TBookmark& A, const TBookmark& B, bool Select) {
  TDataSet* ds = FDataLink->DataSet();
  if (!ds || !ds->Active()) return;
  const TBookmark here = ds->GetBookmark();
  // The ends may come in either order, and the walk starts from the earlier one. With A and B on
  // the same record the loop marks just that one, whichever way the comparison turns out.
  const bool forward = ds->CompareBookmarks(A, B) <= 0;
  ds->DisableControls();
  ds->GotoBookmark(forward ? A : B);
  const TBookmark last = forward ? B : A;
  for (; !ds->Eof(); ds->Next()) {
    // Each record goes through the single-record methods, so a handler may refuse some of the
    // range while the walk carries on.
    if (Select) SelectRecord();
    else UnselectRecord();
    // Tested after the marking, so the last record belongs to the range. The end of the dataset
    // stops the walk if that record is not met.
    const int cmp = ds->CompareBookmarks(ds->GetBookmark(), last);
    if (cmp == 0 || cmp == 2) break;
  }
  ds->GotoBookmark(here);
  ds->EnableControls();
  Invalidate();
}

// ===========================================================================
// Check-box and memo cells

bool TwwDBGrid::IsCheckBoxColumn(int DataCol) const {
  return DataCol >= 0 && DataCol < static_cast<int>(FColumnControls.size()) &&
         SameText(FColumnControls[DataCol].Kind, "CheckBox");
}

void TwwDBGrid::ToggleCheckBox(int DataCol) {
  if (!IsCheckBoxColumn(DataCol)) return;
  TField* f = FieldAt(DataCol);
  if (!f || f->ReadOnly || ColumnByIndex(DataCol)->ReadOnly()) return;
  const auto& params = FColumnControls[DataCol].Parameters;
  // The first parameter is the checked value and the second the unchecked one; a missing one
  // counts as an empty string.
  const String on = params.empty() ? String() : params[0];
  const String off = params.size() > 1 ? params[1] : String();
  // A calculated field named "selected", in any letter case, stands for the pick itself. It is
  // handled before the editing checks, so picking works in a read-only grid and does not put the
  // dataset into edit mode.
  if (f->Calculated() && SameText(f->FieldName, "selected")) {
    if (IsSelectedRecord()) UnselectRecord();
    else SelectRecord();
    InvalidateCurrentRow();
    return;
  }
  TDataSet* ds = FDataLink->DataSet();
  TDataSource* src = DataSource();
  const bool mayEdit = src && (src->AutoEdit || ds->State() == dsEdit || ds->State() == dsInsert);
  if (ReadOnly() || !mayEdit || !ds->CanModify()) return;
  // Editing an empty dataset would insert a record, so that needs dgAllowInsert.
  if (ds->State() == dsBrowse && ds->IsEmpty() && !KeyOptions.Contains(dgAllowInsert)) return;
  FDataLink->Edit();
  // The edit request can be refused, so the field is written only once the link is really editing.
  if (!FDataLink->Editing()) return;
  // Any text other than the checked value counts as unchecked. With "Y" and "N", "Y" becomes "N",
  // while "N" or an empty cell becomes "Y".
  f->SetText(SameText(GetCellText(DataCol), on) ? off : on);
  InvalidateCurrentRow();
}

void TwwDBGrid::OpenMemoDialog() {
  if (FMemoAttributes.Contains(mDisableDialog)) return;
  TField* f = SelectedField();
  if (!f) return;
  std::unique_ptr<TwwMemoDialog> memo(new TwwMemoDialog(this));
  memo->SetDataSource(DataSource());
  memo->DataField = f->FieldName;
  memo->MemoAttributes = FMemoAttributes;
  String caption = f->DisplayLabel();
  // A label such as "Unit~price" gives the caption "Unit price".
  std::replace(caption.begin(), caption.end(), '~', ' ');
  memo->Caption = caption;
  memo->SetFont(Font());
  memo->DlgLeft = -1;
  // Any one of these conditions is enough to open the memo for viewing only.
  if (ReadOnly() || !Options().Contains(dgEditing) || f->ReadOnly || !FDataLink->DataSet()->CanModify())
    memo->MemoAttributes.Include(mViewOnly);
  // Raised after all settings are in place, so the handler has the last word on them before the
  // dialog runs.
  OnMemoOpen(this, memo.get());
  const bool confirmed = memo->Execute();
  // The second argument is true when the dialog was not confirmed.
  OnMemoClose(this, !confirmed);
  memo.reset();
  InvalidateCurrentRow();
  InvalidateEditor();
}

String TwwDBGrid::GetCellText(int DataCol) {
  TField* f = FieldAt(DataCol);
  if (!f) return String();
  // (Every shown cell asks: a column without a control kind is told apart
  // once.)
  const String* kind =
      DataCol >= 0 && DataCol < static_cast<int>(FColumnControls.size()) && !FColumnControls[DataCol].Kind.empty()
          ? &FColumnControls[DataCol].Kind
          : nullptr;
  // The kinds are tested from special to general, and the first match decides. A column without a
  // kind skips all but the memo test and ends in the inherited text.
  if (kind && f->IsBlob() && SameText(*kind, "RichEdit")) return RichTextCellText(f);
  if (kind && IsURLColumn(DataCol)) {
    // A link cell shows the display part of its text.
    String display, address;
    SplitURL(f->DisplayText(), display, address);
    return display;
  }
  if (IsMemoCell(DataCol)) {
    TDataSet* ds = FDataLink->DataSet();
    if (ds->IsEmpty() && ds->State() != dsInsert) return String();
    // The placeholder stands for the content unless mGridShow is set. A read that fails gives the
    // same placeholder, so one bad memo does not break the painting of the grid.
    if (!FMemoAttributes.Contains(mGridShow)) return "(Memo)";
    try {
      return f->AsString();
    } catch (...) {
      return "(Memo)";
    }
  }
  if (kind && SameText(*kind, "CustomEdit")) {
    // An edit-family control shows the stored value its own way (a combo
    // with a map list shows the entry's display text); a value it has no
    // text for shows as the field's text.
    TWinControl* control = nullptr;
    if (FindCellControl(DataCol, 0, control))
      if (auto* edit = dynamic_cast<TwwDBCustomEdit*>(control)) {
        String text;
        // An empty mapped text is treated like no mapping and falls through to the field's own
        // text.
        if (edit->MapDisplayText(f->AsString(), text) && !text.empty()) return text;
      }
  }
  return TwwCustomDBGrid::GetCellText(DataCol);
}

void TwwDBGrid::DblClick() {
  TwwCustomDBGrid::DblClick();
  if (!FDataLink->Active() || FAutoFitted) return;
  const int dc = SelectedIndex();
  const bool editable = Options().Contains(dgEditing) && !ReadOnly();
  // With ecoCheckboxSingleClick the first click of the pair has already toggled the box in
  // MouseDown, and toggling here would undo it.
  if (IsCheckBoxColumn(dc) && !EditControlOptions.Contains(ecoCheckboxSingleClick) && editable) ToggleCheckBox(dc);
  else if (IsMemoCell(dc)) OpenMemoDialog();
}

void TwwDBGrid::ForwardClickToCellControl(int X, int Y) {
  // The cell is painted at once, so that its control stands over it; a
  // control that is not an edit (or the windowed child of it under the
  // mouse) then takes the click.
  Update();
  TWinControl* control = FCellControl;
  if (!control || !control->Visible() || control->Parent() != this || ClassNameInherits(control, "TCustomEdit")) return;
  // Turned into the control's own coordinates, and further below into the child's. For a control
  // at left 100 with a child at left 20, X = 130 becomes 30 and then 10.
  const TPoint inControl{X - control->Left(), Y - control->Top()};
  if (inControl.x < 0 || inControl.y < 0 || inControl.x >= control->Width() || inControl.y >= control->Height()) return;
  TWinControl* target = control;
  TPoint at = inControl;
  if (auto* child = dynamic_cast<TWinControl*>(control->ControlAtPos(inControl, false, true))) {
    target = child;
    at = TPoint{inControl.x - child->Left(), inControl.y - child->Top()};
  }
  if (!target->HandleAllocated()) return;
  const LPARAM point = MAKELPARAM(at.x, at.y);
  SendMessage(target->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, point);
  // A child window also receives the button release, which completes the click; the control itself
  // gets only the press.
  if (target != control) SendMessage(target->Handle(), WM_LBUTTONUP, 0, point);
}

void TwwDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A Shift-click with msoShiftSelect picks every record from the anchor to the clicked one.
  TDataSet* ds = FDataLink->DataSet();
  const bool picking = Button == mbLeft && !Shift.Contains(ssDouble) && Options().Contains(dgMultiSelect) &&
                       MultiSelectOptions.Contains(msoShiftSelect) && ds && ds->Active();
  const bool range = picking && Shift.Contains(ssShift) && !FAnchor.empty() && ds->BookmarkValid(FAnchor);
  // Worked out before the inherited call, which may scroll the grid and put another cell under the
  // same point.
  const bool clickedData = MouseCell(X, Y).Y >= TitleOffset() && MouseCell(X, Y).X >= 0;
  const TGridCoord before{Col(), Row()};
  const int leftBefore = LeftCol();
  TwwCustomDBGrid::MouseDown(Button, Shift, X, Y);
  // Only a click that moved to another cell is passed on. If the columns scrolled meanwhile, the
  // point no longer lies on the clicked cell, so nothing is forwarded.
  if (Button == mbLeft && !Shift.Contains(ssDouble) && !Shift.Contains(ssCtrl) && clickedData &&
      (Col() != before.X || Row() != before.Y) && LeftCol() == leftBefore)
    ForwardClickToCellControl(X, Y);
  if (picking && clickedData && !ds->IsEmpty()) {
    if (range) {
      // Pending changes are settled first, because the range walk moves the cursor. The anchor
      // stays where it was, so a further Shift-click starts from the same record.
      ds->CheckBrowseMode();
      SelectRecordRange(ds->GetBookmark(), FAnchor);
    } else if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || MultiSelectOptions.Contains(msoAutoUnselect)) {
      ds->CheckBrowseMode();
      // Without a usable anchor, a Shift-click sets one here instead of picking a range. A plain
      // click does so only with msoAutoUnselect.
      FAnchor = ds->GetBookmark();
    }
  }
  if (Button != mbLeft || Shift.Contains(ssDouble) || !EditControlOptions.Contains(ecoCheckboxSingleClick)) return;
  const TGridCoord cell = MouseCell(X, Y);
  const int dc = DataColOf(cell.X);
  // The cell is read again after the inherited call and must match the selected column, so a click
  // that did not make its column current toggles nothing.
  if (cell.Y >= TitleOffset() && dc == SelectedIndex() && IsCheckBoxColumn(dc) && Options().Contains(dgEditing) &&
      !ReadOnly())
    ToggleCheckBox(dc);
}
