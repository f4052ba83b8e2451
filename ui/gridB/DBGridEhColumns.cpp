// Columns of the data grid, their titles and footers, and the grid's column
// default values.
#include <algorithm>

#include "classes/TypInfo.h"
#include "gridB/DBGridEh.h"
#include "gridB/DBGridEhService.h"
#include "gridB/DBGridEhUtils.h"
#include "gridB/ToolCtrlsEh.h"
#include "rtl/SysUtils.h"
#include "vcl/Menus.h"

// ===========================================================================
// What a form file keeps of columns, titles, footers and title defaults: a
// value they inherit (from the grid, its column defaults or the field) is
// written only when they hold it themselves and it differs from what they
// would inherit, so that after reading they still follow the grid.

struct TColumnStoredRulesEh {
  // Held, and different from the value read with the hold switched off.
  template <class O, class V>
  static bool HeldAndOwn(O* Obj, bool O::*Held, V (O::*Getter)() const) {
    // The getter is run twice, once as it stands and once with the flag off, when it returns what
    // the object would inherit. The flag is written directly, not through a setter, so nothing is
    // notified. A column held at width 64 whose default is also 64 is not written; one held at 80
    // is.
    if (!(Obj->*Held)) return false;
    const V own = (Obj->*Getter)();
    Obj->*Held = false;
    V inherited;
    try {
      inherited = (Obj->*Getter)();
    } catch (...) {
      // The flag must come back on even when the getter throws, or asking whether to store a value
      // would make the object lose it.
      Obj->*Held = true;
      throw;
    }
    Obj->*Held = true;
    return own != inherited;
  }

  // What a caption inherits is the field's display label or, without a field, the field name. A
  // held caption equal to that is left out, so it follows the label after reading.
  static bool TitleCaption(TColumnTitleEh* T) {
    return HeldAndOwn(T, &TColumnTitleEh::FCaptionSet, &TColumnTitleEh::Caption);
  }
  static bool TitleAlignment(TColumnTitleEh* T) {
    return HeldAndOwn(T, &TColumnTitleEh::FAlignmentSet, &TColumnTitleEh::Alignment);
  }
  static bool TitleColor(TColumnTitleEh* T) { return HeldAndOwn(T, &TColumnTitleEh::FColorSet, &TColumnTitleEh::Color); }
  // The font goes by its flag alone. Font() returns the same TFont object whether held or not, so
  // a comparison would find no difference, and calling it with the flag off would overwrite the
  // held font with the inherited one.
  static bool TitleFont(TColumnTitleEh* T) { return T->FFontSet; }
  static bool TitleEndEllipsis(TColumnTitleEh* T) {
    return HeldAndOwn(T, &TColumnTitleEh::FEndEllipsisSet, &TColumnTitleEh::EndEllipsis);
  }
  static bool TitleOrientation(TColumnTitleEh* T) {
    return HeldAndOwn(T, &TColumnTitleEh::FOrientationSet, &TColumnTitleEh::Orientation);
  }
  static bool TitleButton(TColumnTitleEh* T) {
    return HeldAndOwn(T, &TColumnTitleEh::FTitleButtonSet, &TColumnTitleEh::TitleButton);
  }
  static bool TitleToolTips(TColumnTitleEh* T) {
    return HeldAndOwn(T, &TColumnTitleEh::FToolTipsSet, &TColumnTitleEh::ToolTips);
  }

  static bool FooterAlignment(TColumnFooterEh* F) {
    return HeldAndOwn(F, &TColumnFooterEh::FAlignmentSet, &TColumnFooterEh::Alignment);
  }
  static bool FooterColor(TColumnFooterEh* F) {
    return HeldAndOwn(F, &TColumnFooterEh::FColorSet, &TColumnFooterEh::Color);
  }
  // Decided by the flag alone, for the same reason as the title's font.
  static bool FooterFont(TColumnFooterEh* F) { return F->FFontSet; }
  static bool FooterToolTips(TColumnFooterEh* F) { return F->FToolTipsSet && F->FToolTips; }

  static bool ColumnAlignment(TColumnEh* C) {
    return HeldAndOwn(C, &TColumnEh::FAlignmentSet, &TColumnEh::Alignment);
  }
  static bool ColumnColor(TColumnEh* C) { return HeldAndOwn(C, &TColumnEh::FColorSet, &TColumnEh::Color); }
  static bool ColumnFont(TColumnEh* C) { return C->FFontSet; }
  static bool ColumnWidth(TColumnEh* C) { return HeldAndOwn(C, &TColumnEh::FWidthSet, &TColumnEh::Width); }
  static bool ColumnEndEllipsis(TColumnEh* C) {
    return HeldAndOwn(C, &TColumnEh::FEndEllipsisSet, &TColumnEh::EndEllipsis);
  }
  static bool ColumnToolTips(TColumnEh* C) { return HeldAndOwn(C, &TColumnEh::FToolTipsSet, &TColumnEh::ToolTips); }
  static bool ColumnDblClickNextVal(TColumnEh* C) {
    return HeldAndOwn(C, &TColumnEh::FDblClickNextValSet, &TColumnEh::DblClickNextVal);
  }
  static bool ColumnLayout(TColumnEh* C) { return HeldAndOwn(C, &TColumnEh::FLayoutSet, &TColumnEh::Layout); }
  static bool ColumnAlwaysShowEditButton(TColumnEh* C) {
    return HeldAndOwn(C, &TColumnEh::FAlwaysShowEditButtonSet, &TColumnEh::AlwaysShowEditButton);
  }
  static bool ColumnLookupDisplayFields(TColumnEh* C) {
    return HeldAndOwn(C, &TColumnEh::FLookupDisplayFieldsSet, &TColumnEh::LookupDisplayFields);
  }
  static bool ColumnImeMode(TColumnEh* C) { return HeldAndOwn(C, &TColumnEh::FImeModeSet, &TColumnEh::ImeMode); }
  static bool ColumnImeName(TColumnEh* C) { return HeldAndOwn(C, &TColumnEh::FImeNameSet, &TColumnEh::ImeName); }
  // The increment has no held flag and inherits nothing, so it is simply compared with 1.
  static bool ColumnIncrement(TColumnEh* C) { return C->Increment() != 1.0; }
  static bool ColumnReadOnly(TColumnEh* C) { return HeldAndOwn(C, &TColumnEh::FReadOnlySet, &TColumnEh::ReadOnly); }
  static bool ColumnWordWrap(TColumnEh* C) { return HeldAndOwn(C, &TColumnEh::FWordWrapSet, &TColumnEh::WordWrap); }

  static bool TitleDefAlignment(TColumnTitleDefValuesEh* D) {
    return HeldAndOwn(D, &TColumnTitleDefValuesEh::FAlignmentSet, &TColumnTitleDefValuesEh::Alignment);
  }
  static bool TitleDefColor(TColumnTitleDefValuesEh* D) {
    return HeldAndOwn(D, &TColumnTitleDefValuesEh::FColorSet, &TColumnTitleDefValuesEh::Color);
  }
};
using StoredRule = TColumnStoredRulesEh;

// ===========================================================================
// Title

QUILLA_PUBLISHED(TColumnTitleEh,
  Property("Caption", &Self::Caption, &Self::SetCaption).Stored(&StoredRule::TitleCaption),
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Stored(&StoredRule::TitleAlignment),
  Property("Color", &Self::Color, &Self::SetColor).Idents(TColorTypeInfo()).Stored(&StoredRule::TitleColor),
  Property("Font", &Self::Font, &Self::SetFont).Stored(&StoredRule::TitleFont),
  Property("EndEllipsis", &Self::EndEllipsis, &Self::SetEndEllipsis).Stored(&StoredRule::TitleEndEllipsis),
  Property("Hint", &Self::Hint, &Self::SetHint),
  Property("ImageIndex", &Self::ImageIndex, &Self::SetImageIndex).Default(-1),
  Property("Orientation", &Self::Orientation, &Self::SetOrientation).Stored(&StoredRule::TitleOrientation),
  Property("SortIndex", &Self::SortIndex, &Self::SetSortIndex).Default(0),
  Property("SortMarker", &Self::SortMarker, &Self::SetSortMarker).Default(smNoneEh),
  Property("TitleButton", &Self::TitleButton, &Self::SetTitleButton).Stored(&StoredRule::TitleButton),
  Property("ToolTips", &Self::ToolTips, &Self::SetToolTips).Stored(&StoredRule::TitleToolTips))

TColumnTitleEh::TColumnTitleEh(TColumnEh* Column) : FColumn(Column), FFont(std::make_unique<TFont>()) {
  // The default font comes from the grid, which is found through the column, so the column must
  // already be in its collection when it creates its title.
  RefreshDefaultFont();
  FFont->OnChange = TNotifyEvent(this, &TColumnTitleEh::FontChanged);
}

TColumnTitleEh::~TColumnTitleEh() {
  // A sort-marked column leaves the grid's list with its title.
  if (FSortIndex == 0 || !FColumn) return;
  if (TCustomDBGridEh* g = FColumn->Grid()) g->SortMarkedColumns().Remove(FColumn);
}

// Caption, alignment, colour and font are copied only where the source holds them. Orientation,
// button, ellipsis and tooltips are copied as the source shows them and are held here afterwards.
// Held values of this title are not released first; TColumnEh::Assign does that through
// ResetToDefaults.
void TColumnTitleEh::Assign(TPersistent* Source) {
  auto* t = dynamic_cast<TColumnTitleEh*>(Source);
  if (!t) {
    TPersistent::Assign(Source);
    return;
  }
  if (t->FCaptionSet) SetCaption(t->FCaption);
  if (t->FAlignmentSet) SetAlignment(t->FAlignment);
  if (t->FColorSet) SetColor(t->FColor);
  if (t->FFontSet) SetFont(t->FFont.get());
  SetHint(t->FHint);
  SetImageIndex(t->FImageIndex);
  SetOrientation(t->Orientation());
  SetSortIndex(t->FSortIndex);
  SetSortMarker(t->FSortMarker);
  SetTitleButton(t->TitleButton());
  SetEndEllipsis(t->EndEllipsis());
  SetToolTips(t->ToolTips());
}

// A held caption wins, then the bound field's display label, then the plain field name, so a
// column without a field still shows something.
String TColumnTitleEh::Caption() const {
  if (FCaptionSet) return FCaption;
  if (FColumn) {
    if (TField* f = FColumn->GetBoundField()) return f->DisplayLabel();
    return FColumn->FieldName();
  }
  return String();
}

void TColumnTitleEh::SetCaption(const String& Value) {
  // An auto column's caption is the field's display label.
  // Only a field the grid shows takes it: a closed dataset's persistent
  // field keeps its label.
  if (FColumn && FColumn->IsAutoColumn()) {
    TCustomDBGridEh* g = FColumn->Grid();
    TField* f = g && g->DataLink()->Active() ? FColumn->GetBoundField() : nullptr;
    if (f) f->SetDisplayLabel(Value);
    return;
  }
  if (FCaptionSet && FCaption == Value) return;
  FCaption = Value;
  FCaptionSet = true;
  // With UseMultiTitle the change is reported for all columns, otherwise for this one only.
  if (FColumn) FColumn->NotifyChanged(FColumn->Grid() && FColumn->Grid()->UseMultiTitle());
}

// The value inherited here can itself be derived: the grid's title defaults give centred titles
// under UseMultiTitle and left-aligned ones otherwise, unless an alignment was set on them.
TAlignment TColumnTitleEh::Alignment() const {
  if (FAlignmentSet) return FAlignment;
  if (FColumn && FColumn->Grid()) return FColumn->Grid()->ColumnDefValues()->Title()->Alignment();
  return taLeftJustify;
}

void TColumnTitleEh::SetAlignment(TAlignment Value) {
  if (FAlignmentSet && FAlignment == Value) return;
  FAlignment = Value;
  FAlignmentSet = true;
  if (FColumn) FColumn->NotifyChanged(false);
}

TColor TColumnTitleEh::Color() const {
  if (FColorSet) return FColor;
  if (FColumn && FColumn->Grid()) return FColumn->Grid()->ColumnDefValues()->Title()->Color();
  return clBtnFace;
}

void TColumnTitleEh::SetColor(TColor Value) {
  if (FColorSet && FColor == Value) return;
  FColor = Value;
  FColorSet = true;
  if (FColumn) FColumn->NotifyChanged(false);
}

// A font that is not held is compared with the grid's title font on each read, so it follows the
// grid without being told. The same TFont object is refilled, not replaced, so the pointer stays
// valid for the life of the title.
TFont* TColumnTitleEh::Font() const {
  if (!FFontSet) const_cast<TColumnTitleEh*>(this)->RefreshDefaultFont();
  return FFont.get();
}

// The held flag is not set here: assigning raises the font's change event, and FontChanged marks
// the font as held and notifies the column.
void TColumnTitleEh::SetFont(TFont* Value) { FFont->Assign(Value); }

bool TColumnTitleEh::EndEllipsis() const {
  if (FEndEllipsisSet) return FEndEllipsis;
  TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
  return g && g->ColumnDefValues()->Title()->EndEllipsis;
}

void TColumnTitleEh::SetEndEllipsis(bool Value) {
  if (FEndEllipsisSet && FEndEllipsis == Value) return;
  FEndEllipsis = Value;
  FEndEllipsisSet = true;
  if (FColumn) FColumn->NotifyChanged(false);
}

bool TColumnTitleEh::ToolTips() const {
  if (FToolTipsSet) return FToolTips;
  TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
  return g && g->ColumnDefValues()->Title()->ToolTips;
}

void TColumnTitleEh::SetToolTips(bool Value) {
  FToolTips = Value;
  FToolTipsSet = true;
}

void TColumnTitleEh::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  if (FColumn) FColumn->NotifyChanged(false);
}

// Brings a font that is not held in line with the grid's title font. A held font, or a title
// without a grid, is left alone.
void TColumnTitleEh::RefreshDefaultFont() {
  if (FFontSet) return;
  TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
  if (!g) return;
  TFont* def = g->TitleFont();
  // Nothing is assigned when name, height, colour and style already agree, which is the usual
  // case, as Font() comes here on each read.
  if (def->Name() == FFont->Name() && def->Height() == FFont->Height() && def->Color() == FFont->Color() &&
      def->Style() == FFont->Style())
    return;
  // The handler is taken off during the copy. Otherwise FontChanged would mark the inherited font
  // as held, and the title would stop following the grid.
  TNotifyEvent saved = FFont->OnChange;
  FFont->OnChange = TNotifyEvent();
  FFont->Assign(def);
  FFont->OnChange = saved;
}

TTextOrientationEh TColumnTitleEh::Orientation() const {
  if (FOrientationSet) return FOrientation;
  TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
  return g ? g->ColumnDefValues()->Title()->Orientation() : tohHorizontal;
}

void TColumnTitleEh::SetOrientation(TTextOrientationEh Value) {
  if (FOrientationSet && FOrientation == Value) return;
  FOrientation = Value;
  FOrientationSet = true;
  // The title row's height follows the vertical captions.
  if (FColumn) FColumn->NotifyChanged(false);
}

// The flags are cleared before the font is refreshed, since RefreshDefaultFont does nothing while
// the font is held. Hint, image and sort marking are kept. No notification is sent here;
// TColumnEh::ResetToDefaults sends one for the whole column.
void TColumnTitleEh::ResetToDefaults() {
  FCaptionSet = FAlignmentSet = FColorSet = FFontSet = FTitleButtonSet = FOrientationSet = false;
  FEndEllipsisSet = FToolTipsSet = false;
  RefreshDefaultFont();
}

// Runs when the font is changed from outside, also through a property of the object that Font()
// returns, and turns the inherited font into a held one. All columns are notified, not only this
// one.
void TColumnTitleEh::FontChanged(TObject*) {
  FFontSet = true;
  if (FColumn) FColumn->NotifyChanged(true);
}

// ===========================================================================
// Footer

QUILLA_PUBLISHED(TColumnFooterEh,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Stored(&StoredRule::FooterAlignment),
  Property("Color", &Self::Color, &Self::SetColor).Idents(TColorTypeInfo()).Stored(&StoredRule::FooterColor),
  Property("DisplayFormat", &Self::DisplayFormat, &Self::SetDisplayFormat),
  Property("EndEllipsis", &Self::EndEllipsis, &Self::SetEndEllipsis).Default(false),
  Property("FieldName", &Self::FieldName, &Self::SetFieldName),
  Property("Font", &Self::Font, &Self::SetFont).Stored(&StoredRule::FooterFont),
  Property("ToolTips", &Self::ToolTips, &Self::SetToolTips).Stored(&StoredRule::FooterToolTips),
  Property("Value", &Self::Value, &Self::SetValue),
  Property("ValueType", &Self::ValueType, &Self::SetValueType).Default(fvtNon),
  Property("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false))

TColumnFooterEh::TColumnFooterEh(TCollection* Collection) : TCollectionItem(Collection) {
  // A footer made by a collection finds its column through that collection. In any other kind of
  // collection FColumn keeps its initial value, which is why the methods below test it before use.
  if (auto* fs = dynamic_cast<TColumnFootersEh*>(Collection)) FColumn = fs->Column();
  Init();
  if (FColumn && FColumn->Grid()) FColumn->Grid()->InvalidateFooterRows();
}

// Makes the column's single footer, which belongs to no collection. The unnamed int carries no
// value and only sets this constructor apart from the other one.
TColumnFooterEh::TColumnFooterEh(TColumnEh* Column, int) : TCollectionItem(nullptr), FColumn(Column) { Init(); }

TColumnFooterEh* TColumnFooterEh::CreateStandalone(TColumnEh* Column) { return new TColumnFooterEh(Column, 0); }

// The handler is attached after the inherited font has been copied, so that the first fill does
// not count as a font of the footer's own.
void TColumnFooterEh::Init() {
  FFont = std::make_unique<TFont>();
  if (TFont* f = InheritedFont()) FFont->Assign(f);
  FFont->OnChange = TNotifyEvent(this, &TColumnFooterEh::FontChanged);
}

// The sum item lives in the grid's sum collection but belongs to this footer, which deletes it
// here so that the grid stops calculating a sum nobody shows. The font handler is taken off first,
// so no change event reaches a footer that is going away.
TColumnFooterEh::~TColumnFooterEh() {
  if (FColumn && FColumn->Collection() && FColumn->Grid()) FColumn->Grid()->InvalidateFooterRows();
  FFont->OnChange = TNotifyEvent();
  delete FSum;
  FSum = nullptr;
}

void TColumnFooterEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TColumnFooterEh*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  if (s->FAlignmentSet) SetAlignment(s->FAlignment);
  if (s->FColorSet) SetColor(s->FColor);
  if (s->FFontSet) SetFont(s->FFont.get());
  SetEndEllipsis(s->FEndEllipsis);
  SetValueType(s->FValueType);
  SetFieldName(s->FFieldName);
  SetValue(s->FValue);
  SetWordWrap(s->FWordWrap);
  SetDisplayFormat(s->FDisplayFormat);
  SetToolTips(s->ToolTips());
}

// The grid's footer font comes first; without a grid the column's font is used. Null only when
// there is no column or when the column itself has no font to give.
TFont* TColumnFooterEh::InheritedFont() const {
  if (!FColumn) return nullptr;
  if (TCustomDBGridEh* g = FColumn->Grid()) return g->FooterFont();
  return FColumn->Font();
}

void TColumnFooterEh::NotifyColumn(bool AllItems) {
  if (FColumn) FColumn->NotifyChanged(AllItems);
}

// The alignment inherited here is that of the field, not that of the column: a column held centred
// over a right-aligned field still gets a right-aligned footer.
TAlignment TColumnFooterEh::Alignment() const {
  if (FAlignmentSet) return FAlignment;
  TField* f = FColumn ? FColumn->GetBoundField() : nullptr;
  return f ? f->Alignment : taLeftJustify;
}

void TColumnFooterEh::SetAlignment(TAlignment Value) {
  if (FAlignmentSet && FAlignment == Value) return;
  FAlignment = Value;
  FAlignmentSet = true;
  NotifyColumn(false);
}

TColor TColumnFooterEh::Color() const {
  if (FColorSet) return FColor;
  TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
  return g ? g->FooterColor() : clWindow;
}

void TColumnFooterEh::SetColor(TColor Value) {
  if (FColorSet && FColor == Value) return;
  FColor = Value;
  FColorSet = true;
  NotifyColumn(false);
}

// Follows the inherited font on each read, as the title does, and copies it only when one of the
// four compared attributes differs.
TFont* TColumnFooterEh::Font() const {
  if (!FFontSet) {
    TFont* def = InheritedFont();
    if (def && (def->Name() != FFont->Name() || def->Height() != FFont->Height() || def->Color() != FFont->Color() ||
                def->Style() != FFont->Style()))
      const_cast<TColumnFooterEh*>(this)->ReloadInheritedFont();
  }
  return FFont.get();
}

bool TColumnFooterEh::ToolTips() const {
  if (FToolTipsSet) return FToolTips;
  TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
  return g ? g->ColumnDefValues()->Footer()->ToolTips : false;
}

void TColumnFooterEh::SetToolTips(bool Value) {
  if (FToolTipsSet && FToolTips == Value) return;
  FToolTips = Value;
  FToolTipsSet = true;
}

void TColumnFooterEh::SetEndEllipsis(bool Value) {
  FEndEllipsis = Value;
  NotifyColumn(false);
}

void TColumnFooterEh::SetWordWrap(bool Value) {
  FWordWrap = Value;
  NotifyColumn(false);
}

void TColumnFooterEh::SetValue(const String& Value) {
  FValue = Value;
  NotifyColumn(false);
}

void TColumnFooterEh::SetDisplayFormat(const String& Value) {
  if (FDisplayFormat == Value) return;
  FDisplayFormat = Value;
  NotifyColumn(false);
}

void TColumnFooterEh::SetFieldName(const String& Value) {
  FFieldName = Value;
  // The column relinks all its footers, this one included. A footer without a column has only
  // itself to bring up to date.
  if (FColumn) FColumn->RelinkFooterSums();
  else SyncSumItem();
  NotifyColumn(false);
}

void TColumnFooterEh::SetValueType(TFooterValueType Value) {
  if (FValueType == Value) return;
  FValueType = Value;
  if (FColumn) FColumn->RelinkFooterSums();
  NotifyColumn(false);
}

// The handler is off while the inherited font is copied, so that it does not become a held one,
// and it is put back even when the copy throws.
void TColumnFooterEh::ReloadInheritedFont() {
  if (FFontSet) return;
  TFont* def = InheritedFont();
  if (!def) return;
  TNotifyEvent saved = FFont->OnChange;
  FFont->OnChange = TNotifyEvent();
  try {
    FFont->Assign(def);
  } catch (...) {
    FFont->OnChange = saved;
    throw;
  }
  FFont->OnChange = saved;
}

// The font flag is remembered before it is cleared: giving up a held font is reported for all
// columns, other resets for this one only.
void TColumnFooterEh::ResetToDefaults() {
  const bool hadFont = FFontSet;
  FAlignmentSet = FColorSet = FFontSet = FToolTipsSet = false;
  ReloadInheritedFont();
  NotifyColumn(hadFont);
}

void TColumnFooterEh::FontChanged(TObject*) {
  FFontSet = true;
  NotifyColumn(true);
}

// Brings the footer's item in the grid's sum list into line with its value type and field: it is
// created for sum, average and count, updated when the operation or field changes, and deleted for
// the other types. Without a grid there is no list and nothing happens.
void TColumnFooterEh::SyncSumItem() {
  TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
  if (!g) return;
  // goAvg also results for types that do not aggregate, but it is not used for them. Counting
  // needs no field. For the others an empty footer field means the column's own: a sum footer
  // without a field name under the column Amount sums Amount.
  const TGroupOperation op = FValueType == fvtCount ? goCount : FValueType == fvtSum ? goSum : goAvg;
  const String field = FValueType == fvtCount ? String() : FFieldName.empty() ? FColumn->FieldName() : FFieldName;
  auto setUp = [&](TDBSum* s) {
    s->SetGroupOperation(op);
    s->SetFieldName(field);
  };
  const bool aggregate = FValueType == fvtSum || FValueType == fvtAvg || FValueType == fvtCount;
  if (FSum) {
    if (aggregate) {
      // Columns bind their fields again while they are painted: an item that
      // already sums what it should is left alone, so that painting does not
      // recalculate the sums.
      if (FSum->GroupOperation() == op && AnsiCompareText(FSum->FieldName(), field) == 0) return;
      // Operation and field are two separate changes; the update bracket makes the collection
      // treat them as one. EndUpdate must follow on the error path too, or the collection would
      // stay locked.
      TDBSumCollection* sums = g->SumList()->Sums();
      sums->BeginUpdate();
      try {
        setUp(FSum);
      } catch (...) {
        sums->EndUpdate();
        throw;
      }
      sums->EndUpdate();
    } else {
      // The pointer is cleared together with the item, because a later call decides by FSum
      // whether to update an item or add one.
      delete FSum;
      FSum = nullptr;
    }
    return;
  }
  if (!aggregate) return;
  TDBSumCollection* sums = g->SumList()->Sums();
  sums->BeginUpdate();
  try {
    // FSum is set before the item is configured, so if that throws, the footer still owns the item
    // and its destructor removes it.
    FSum = sums->Add();
    setUp(FSum);
  } catch (...) {
    sums->EndUpdate();
    throw;
  }
  sums->EndUpdate();
}

QUILLA_PUBLISHED(TColumnFootersEh)

TColumnFootersEh::TColumnFootersEh(TColumnEh* Column) : TCollection(classid(TColumnFooterEh)), FColumn(Column) {}

TPersistent* TColumnFootersEh::GetOwner() const { return FColumn; }

// ===========================================================================
// Column

QUILLA_PUBLISHED(TColumnEh,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Stored(&StoredRule::ColumnAlignment),
  Property("AlwaysShowEditButton", &Self::AlwaysShowEditButton, &Self::SetAlwaysShowEditButton)
      .Stored(&StoredRule::ColumnAlwaysShowEditButton),
  Property("AutoDropDown", &Self::AutoDropDown, &Self::SetAutoDropDown).Stored(&Self::AutoDropDownStored),
  Property("AutoFitColWidth", &Self::AutoFitColWidth, &Self::SetAutoFitColWidth).Default(true),
  Property("BiDiMode", &Self::BiDiMode, &Self::SetBiDiMode).Stored(&Self::BiDiModeStored),
  Property("ButtonStyle", &Self::ButtonStyle, &Self::SetButtonStyle).Default(cbsAuto),
  Property("Color", &Self::Color, &Self::SetColor).Idents(TColorTypeInfo()).Stored(&StoredRule::ColumnColor),
  Property("DblClickNextVal", &Self::DblClickNextVal, &Self::SetDblClickNextVal)
      .Stored(&StoredRule::ColumnDblClickNextVal),
  Property("DisplayFormat", &Self::DisplayFormat, &Self::SetDisplayFormat),
  Property("DropDownBox", &Self::DropDownBox, &Self::SetDropDownBox),
  Property("DropDownRows", &Self::DropDownRows, &Self::SetDropDownRows).Default(7u),
  Property("DropDownShowTitles", &Self::DropDownShowTitles, &Self::SetDropDownShowTitles)
      .Stored(&Self::DropDownShowTitlesStored),
  Property("DropDownSizing", &Self::DropDownSizing, &Self::SetDropDownSizing).Stored(&Self::DropDownSizingStored),
  Property("DropDownSpecRow", &Self::DropDownSpecRow, &Self::SetDropDownSpecRow),
  Property("DropDownWidth", &Self::DropDownWidth, &Self::SetDropDownWidth).Default(0),
  Property("EditButtons", &Self::EditButtons, &Self::SetEditButtons),
  Property("EndEllipsis", &Self::EndEllipsis, &Self::SetEndEllipsis).Stored(&StoredRule::ColumnEndEllipsis),
  Property("FieldName", &Self::FieldName, &Self::SetFieldName),
  Property("Font", &Self::Font, &Self::SetFont).Stored(&StoredRule::ColumnFont),
  Property("Footer", &Self::Footer, &Self::SetFooter),
  Property("Footers", &Self::Footers, &Self::SetFooters),
  Property("HideDuplicates", &Self::HideDuplicates, &Self::SetHideDuplicates).Default(false),
  Property("HighlightRequired", &Self::HighlightRequired, &Self::SetHighlightRequired)
      .Stored(&Self::HighlightRequiredStored),
  Property("ImageList", &Self::ImageList, &Self::SetImageList),
  Property("ImeMode", &Self::ImeMode, &Self::SetImeMode).Stored(&StoredRule::ColumnImeMode),
  Property("ImeName", &Self::ImeName, &Self::SetImeName).Stored(&StoredRule::ColumnImeName),
  Property("Checkboxes", &Self::Checkboxes, &Self::SetCheckboxes).Stored(&Self::CheckboxesStored),
  Property("EditMask", &Self::EditMask, &Self::SetEditMask),
  Property("MRUList", &Self::MRUList, &Self::SetMRUList),
  Property("Increment", &Self::Increment, &Self::SetIncrement).Stored(&StoredRule::ColumnIncrement),
  Property("KeyList", &Self::KeyList, &Self::SetKeyList),
  Property("Layout", &Self::Layout, &Self::SetLayout).Stored(&StoredRule::ColumnLayout),
  Property("LookupDisplayFields", &Self::LookupDisplayFields, &Self::SetLookupDisplayFields)
      .Stored(&StoredRule::ColumnLookupDisplayFields),
  Property("NotInKeyListIndex", &Self::NotInKeyListIndex, &Self::SetNotInKeyListIndex).Default(-1),
  Property("OnCheckDrawRequiredState", &Self::OnCheckDrawRequiredState),
  Property("OnDropDownBoxCheckButton", &Self::OnDropDownBoxCheckButton, &Self::SetOnDropDownBoxCheckButton),
  Property("OnDropDownBoxDrawColumnCell", &Self::OnDropDownBoxDrawColumnCell, &Self::SetOnDropDownBoxDrawColumnCell),
  Property("OnDropDownBoxGetCellParams", &Self::OnDropDownBoxGetCellParams, &Self::SetOnDropDownBoxGetCellParams),
  Property("OnDropDownBoxSortMarkingChanged", &Self::OnDropDownBoxSortMarkingChanged,
           &Self::SetOnDropDownBoxSortMarkingChanged),
  Property("OnDropDownBoxTitleBtnClick", &Self::OnDropDownBoxTitleBtnClick, &Self::SetOnDropDownBoxTitleBtnClick),
  Property("OnEditButtonClick", &Self::OnEditButtonClick),
  Property("OnEditButtonDown", &Self::OnEditButtonDown),
  Property("OnGetCellParams", &Self::OnGetCellParams, &Self::SetOnGetCellParams),
  Property("OnNotInList", &Self::OnNotInList),
  Property("OnUpdateData", &Self::OnUpdateData),
  Property("PickList", &Self::PickList, &Self::SetPickList),
  Property("PopupMenu", &Self::PopupMenu, &Self::SetPopupMenu),
  Property("MaxWidth", &Self::MaxWidth, &Self::SetMaxWidth).Default(0),
  Property("MinWidth", &Self::MinWidth, &Self::SetMinWidth).Default(0),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Stored(&StoredRule::ColumnReadOnly),
  Property("ShowImageAndText", &Self::ShowImageAndText, &Self::SetShowImageAndText).Default(false),
  Property("STFilter", &Self::STFilter, &Self::SetSTFilter),
  Property("Tag", &Self::Tag).Default(0),
  Property("Title", &Self::Title, &Self::SetTitle),
  Property("ToolTips", &Self::ToolTips, &Self::SetToolTips).Stored(&StoredRule::ColumnToolTips),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(true),
  Property("Width", &Self::Width, &Self::SetWidth).Stored(&StoredRule::ColumnWidth),
  Property("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Stored(&StoredRule::ColumnWordWrap))

QUILLA_PUBLISHED(TDBGridColumnEh)

TColumnEh::TColumnEh(TCollection* Collection) : TCollectionItem(nullptr) {
  // The base class is given no collection at first. The column joins it further down, once the
  // grid's layout is held, so that the grid does not lay out a column whose title, footers and
  // font do not exist yet.
  auto* cols = dynamic_cast<TDBGridColumnsEh*>(Collection);
  TCustomDBGridEh* g = cols ? cols->Grid() : nullptr;
  if (g) g->HoldLayout();
  struct Release {
    TCustomDBGridEh* g;
    // Releases the hold when the constructor's body ends, also when it ends by an exception. On
    // success this is after the last member has been set up.
    ~Release() {
      if (g) g->ReleaseLayout();
    }
  } release{g};
  // Joining comes before the parts are made, because they look for the grid through the column's
  // collection: the default font, the title's font and the default width all depend on it.
  SetCollection(Collection);
  FFont = std::make_unique<TFont>();
  if (TFont* def = DefaultFont()) FFont->Assign(def);
  // Attached only now, because FontChanged uses FTitle, which is made on the next line, and
  // because the copied default must not be marked as held.
  FFont->OnChange = TNotifyEvent(this, &TColumnEh::FontChanged);
  FTitle = std::make_unique<TColumnTitleEh>(this);
  FDropDownBox = std::make_unique<TColumnDropDownBoxEh>(this);
  FDropDownSpecRow = std::make_unique<TSpecRowEh>(this);
  FDropDownSpecRow->OnChangeNotify = TNotifyEvent(this, &TColumnEh::DropDownSpecRowChanged);
  FFooter.reset(TColumnFooterEh::CreateStandalone(this));
  FFooters = std::make_unique<TColumnFootersEh>(this);
  FEditButtons = std::make_unique<TEditButtonsEh>(this, classid(TVisibleEditButtonEh));
  FSTFilter = std::make_unique<TSTColumnFilterEh>(this);
  FPickList = std::make_unique<TStringList>();
  FKeyList = std::make_unique<TStringList>();
  FEditButtons->OnChangeNotify = TNotifyEvent(this, &TColumnEh::EditButtonsChanged);
  // Comes last, as it measures the column's font and the bound field. FWidthSet is not touched, so
  // Width() goes on computing the default until a width is set.
  FWidth = DefaultWidth();
  BaseWidth = FWidth;
}

TColumnEh::~TColumnEh() {
  // FontChanged uses the title, which is about to go, so the handler is taken off first.
  FFont->OnChange = TNotifyEvent();
  // The link leaves a list that still lives.
  FImageChangeLink.reset();
  // The parts are freed here in a fixed order instead of being left to the order of their
  // declaration. Footers and title still reach the grid through the column at this point: the
  // footers to invalidate the footer rows and drop their sums, the title to leave the list of
  // sort-marked columns.
  FSTFilter.reset();
  FDropDownSpecRow.reset();
  FDropDownBox.reset();
  FEditButtons.reset();
  FFooters.reset();
  FFooter.reset();
  FTitle.reset();
}

void TColumnEh::SetDropDownBox(TColumnDropDownBoxEh* Value) { FDropDownBox->Assign(Value); }

String TColumnEh::DisplayName() const { return FFieldName.empty() ? TCollectionItem::DisplayName() : FFieldName; }

// Null for a column outside a grid's collection. Most defaults in this class go through here, so
// callers have to deal with null.
TCustomDBGridEh* TColumnEh::Grid() const {
  auto* cols = dynamic_cast<TDBGridColumnsEh*>(Collection());
  return cols ? cols->Grid() : nullptr;
}

TFont* TColumnEh::DefaultFont() const {
  TCustomDBGridEh* g = Grid();
  return g ? g->Font() : nullptr;
}

// Finds the field by name on first use and remembers it. Nothing is searched while the column has
// no name, or while the dataset is closed and has only default fields, since its fields do not
// exist then. A failed search is not remembered and is repeated on the next call.
TField* TColumnEh::GetBoundField() const {
  if (!FField && !FFieldName.empty()) {
    TCustomDBGridEh* g = Grid();
    TDataSet* ds = g ? g->DataSet() : nullptr;
    if (ds && (ds->Active() || !ds->DefaultFields())) {
      TField* f = ds->FindField(FFieldName);
      if (f && f != FField) {
        FField = f;
        auto* self = const_cast<TColumnEh*>(this);
        // The name takes the spelling the field itself uses. The footers are relinked because
        // those without a field name of their own sum this one.
        self->FFieldName = f->FieldName;
        self->RelinkFooterSums();
      }
    }
  }
  return FField;
}

// Changes the field and everything derived from it. An auto column that loses its field also loses
// its name and returns to its defaults; a custom column keeps its name, so that it can find the
// field again.
void TColumnEh::BindField(TField* Value) {
  if (Value == FField) return;
  FField = Value;
  if (Value) FFieldName = Value->FieldName;
  if (IsAutoColumn() && !Value) {
    FFieldName.clear();
    ResetToDefaults();
    BaseWidth = Width();
  }
  RelinkFooterSums();
  NotifyChanged(false);
}

void TColumnEh::SetFieldName(const String& Value) {
  TField* f = nullptr;
  TCustomDBGridEh* g = Grid();
  TDataSet* ds = g ? g->DataSet() : nullptr;
  if (ds && !g->ComponentState().Contains(csLoading) && !Value.empty()) f = ds->FindField(Value);
  // A column that loses its field lets it go before the new name is
  // stored: an auto column goes back to its defaults then, and that clears
  // the name it had.
  if (!f) BindField(nullptr);
  // When a field was found, BindField replaces this with the field's own spelling of the name.
  FFieldName = Value;
  if (f) {
    // Clearing the pointer makes BindField see a change even when the field is the same as before;
    // otherwise it would return early and neither relink the footers nor notify the grid.
    FField = nullptr;
    BindField(f);
  } else {
    RelinkFooterSums();
  }
  // The share a fitted column claims starts from its width for the field.
  BaseWidth = Width();
  NotifyChanged(false);
}

namespace {
// The width of a "0" and the metrics of a font: a field's display width
// counts characters of that width.
struct DigitMetrics {
  int Zero = 0;
  TEXTMETRIC Tm{};
};

DigitMetrics MeasureDigits(TFont* Font) {
  DigitMetrics m;
  // Measures on the screen's device context, so a width can be computed before the grid has a
  // window. The old font is selected again before the context is released, as GDI requires.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font->Handle());
  SIZE sz{};
  GetTextExtentPoint32(dc, "0", 1, &sz);
  GetTextMetrics(dc, &m.Tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  m.Zero = sz.cx;
  return m;
}
}  // namespace

int TColumnEh::DefaultWidth() const {
  TCustomDBGridEh* g = Grid();
  // A column without a grid has neither a font to inherit nor a dataset to ask, so it gets a fixed
  // width.
  if (!g) return 64;
  TField* f = GetBoundField();
  if (!f) return g->DefaultColWidth();
  // The width of DisplayWidth zeros in the column's font, with a margin.
  const DigitMetrics m = MeasureDigits(Font());
  // With zeros 6 pixels wide, no overhang and a display width of 10 this gives 6 * 10 + 4 = 64.
  // SetWidth reverses this for auto columns, so the two formulas must be changed together.
  return (m.Zero - m.Tm.tmOverhang) * f->DisplayWidth() + m.Tm.tmOverhang + 4;
}

// Until a width is held it is computed again on each call and so follows the font and the field;
// FWidth may be out of date then and should not be read directly.
int TColumnEh::Width() const { return FWidthSet ? FWidth : DefaultWidth(); }

void TColumnEh::SetIndex(int Value) {
  TCustomDBGridEh* g = Grid();
  // A custom column, a column without a grid or a move to the same place is left to the
  // collection. Only auto columns have to take their field along.
  if (!IsAutoColumn() || !g || Value == Index()) {
    TCollectionItem::SetIndex(Value);
    return;
  }
  // The grid lays its auto columns out in the order of the dataset's
  // fields: the field goes to the place of the field shown where the
  // column goes, then the column follows. One layout afterwards finds both
  // in the same order.
  g->HoldLayout();
  try {
    TField* f = GetBoundField();
    // FieldAt counts the fields the link shows, while SetIndex counts all the dataset's fields, so
    // the target's own Index() is used and not Value.
    auto* link = static_cast<TGridDataLinkEh*>(g->DataLink());
    TField* target = link->Active() ? link->FieldAt(Value) : nullptr;
    if (f && target) f->SetIndex(target->Index());
    TCollectionItem::SetIndex(Value);
  } catch (...) {
    // On failure the hold is given up by another call than on success, because the field may have
    // moved without the column.
    g->DropLayoutHold();
    throw;
  }
  g->ReleaseLayout();
}

// A limit of 0 or less means no limit. The minimum is applied last and wins when the two conflict:
// with a maximum of 50 and a minimum of 80, a width of 100 becomes 50 and then 80.
int TColumnEh::ClampWidth(int TryWidth) const {
  if (FMaxWidth > 0 && TryWidth > FMaxWidth) TryWidth = FMaxWidth;
  if (FMinWidth > 0 && TryWidth < FMinWidth) TryWidth = FMinWidth;
  return TryWidth;
}

void TColumnEh::SetWidth(int Value) {
  // -1 is not a width and leaves the column as it is.
  if (Value == -1) return;
  TCustomDBGridEh* g = Grid();
  if (IsAutoColumn() && g) {
    // An auto column's width goes to its field as a number of characters,
    // so that columns built again from the dataset come back as wide.
    Value = ClampWidth(Value);
    TField* f = GetBoundField();
    if (f && g->HandleAllocated()) {
      const DigitMetrics m = MeasureDigits(Font());
      // Rounds the pixels to whole characters. With zeros and average characters 6 pixels wide and
      // no overhang, 70 gives (70 + 3 - 3) / 6 = 11, which DefaultWidth turns back into 70, while
      // 65 gives 10 and comes back as 64. The test for a positive zero width prevents a division
      // by zero.
      if (m.Zero > 0) f->SetDisplayWidth((Value + m.Tm.tmAveCharWidth / 2 - m.Tm.tmOverhang - 3) / m.Zero);
    }
    // A width that the grid sets while laying out does not become the column's own unless the
    // column already held one; otherwise each layout would fix the widths for good.
    if (!g->LayingOut() || FWidthSet) {
      FWidth = Value;
      FWidthSet = true;
    }
    NotifyChanged(false);
    return;
  }
  // Setting the default width on a column that holds none leaves it unheld, so it goes on
  // following font and field. Once a width is held, any later value is stored, also the default
  // one.
  if (FWidthSet || Value != DefaultWidth()) {
    FWidth = ClampWidth(Value);
    FWidthSet = true;
  }
  NotifyChanged(false);
}

void TColumnEh::SetButtonStyle(TColumnButtonStyleEh Value) {
  if (FButtonStyle == Value) return;
  FButtonStyle = Value;
  NotifyChanged(false);
}

// The limit is stored before SetWidth is called, because ClampWidth reads it there. A column
// already wide enough keeps its width, and 0 removes the limit without changing the width.
void TColumnEh::SetMinWidth(int Value) {
  FMinWidth = Value;
  if (Value > 0 && Width() < Value) SetWidth(Value);
}

void TColumnEh::SetMaxWidth(int Value) {
  FMaxWidth = Value;
  if (Value > 0 && Width() > Value) SetWidth(Value);
}

TColor TColumnEh::Color() const {
  if (FColorSet) return FColor;
  TCustomDBGridEh* g = Grid();
  return g ? g->Color() : clWindow;
}

void TColumnEh::SetColor(TColor Value) {
  if (FColorSet && FColor == Value) return;
  FColor = Value;
  FColorSet = true;
  NotifyChanged(false);
}

// A held alignment wins, then that of the field. For an auto column SetAlignment writes to the
// field, so the new value comes back through the second step.
TAlignment TColumnEh::Alignment() const {
  if (FAlignmentSet) return FAlignment;
  TField* f = GetBoundField();
  return f ? f->Alignment : taLeftJustify;
}

void TColumnEh::SetAlignment(TAlignment Value) {
  if (IsAutoColumn()) {
    // An auto column writes through to the field the grid shows; the
    // persistent field of a closed dataset is left alone.
    TCustomDBGridEh* g = Grid();
    TField* f = g && g->DataLink()->Active() ? GetBoundField() : nullptr;
    if (f) {
      f->Alignment = Value;
      NotifyChanged(false);
    }
    return;
  }
  if (FAlignmentSet && FAlignment == Value) return;
  FAlignment = Value;
  FAlignmentSet = true;
  NotifyChanged(false);
}

// Follows the grid's font as long as none is held, comparing font handles. FFont is refilled in
// place with its handler off, so the caller always gets the same object and reading does not mark
// the font as held.
TFont* TColumnEh::Font() const {
  if (!FFontSet) {
    TFont* def = DefaultFont();
    if (def && def->Handle() != FFont->Handle()) {
      TNotifyEvent saved = FFont->OnChange;
      FFont->OnChange = TNotifyEvent();
      FFont->Assign(def);
      FFont->OnChange = saved;
    }
  }
  return FFont.get();
}

void TColumnEh::SetFont(TFont* Value) {
  FFont->Assign(Value);
  FFontSet = true;
  NotifyChanged(false);
}

void TColumnEh::EditButtonsChanged(TObject*) { NotifyChanged(false); }

void TColumnEh::FontChanged(TObject*) {
  FFontSet = true;
  // The title is refreshed here as well; this does nothing when it holds a font of its own.
  FTitle->RefreshDefaultFont();
  NotifyChanged(false);
}

void TColumnEh::SyncDefaultFont() {
  if (FFontSet) return;
  if (TFont* def = DefaultFont()) {
    TNotifyEvent saved = FFont->OnChange;
    FFont->OnChange = TNotifyEvent();
    FFont->Assign(def);
    FFont->OnChange = saved;
  }
}

void TColumnEh::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  // Reported as a change of the whole collection, since showing or hiding one column moves the
  // others.
  Changed(true);
}

// A held value decides alone, even against a read-only grid. That does not open such a grid for
// editing, because CanChangeValue tests the grid separately.
bool TColumnEh::ReadOnly() const {
  if (FReadOnlySet) return FReadOnly;
  TCustomDBGridEh* g = Grid();
  if (!g) return false;
  if (g->ReadOnly()) return true;
  TField* f = GetBoundField();
  return f && f->ReadOnly;
}

void TColumnEh::SetReadOnly(bool Value) {
  // A column the grid made from a field writes through to the field.
  if (IsAutoColumn()) {
    TCustomDBGridEh* g = Grid();
    TField* f = GetBoundField();
    if (g && g->DataLink()->Active() && f) {
      f->ReadOnly = Value;
      return;
    }
  }
  if (FReadOnlySet && FReadOnly == Value) return;
  FReadOnly = Value;
  FReadOnlySet = true;
  NotifyChanged(false);
}

void TColumnEh::SetDropDownWidth(int Value) {
  if (FDropDownWidth == Value) return;
  FDropDownWidth = Value;
  NotifyChanged(false);
}

void TColumnEh::SetDisplayFormat(const String& Value) {
  if (FDisplayFormat == Value) return;
  FDisplayFormat = Value;
  NotifyChanged(false);
}

namespace {
// Stores an explicit value and marks it held; false when it was already
// held with that value.
template <class T>
bool StoreExplicit(T& Field, bool& Held, T Value) {
  // An equal value that was not held yet still counts as a change, because from then on the column
  // no longer follows the grid. Setting tooltips to false where the grid also says false therefore
  // holds false, and a later change in the grid's defaults no longer reaches the column.
  if (Held && Field == Value) return false;
  Field = Value;
  Held = true;
  return true;
}
}  // namespace

// Null without a grid. The boolean getters below then answer false.
const TDBGridEhColumnDefValuesEh* TColumnEh::Defaults() const {
  TCustomDBGridEh* g = Grid();
  return g ? g->ColumnDefValues() : nullptr;
}

bool TColumnEh::EndEllipsis() const {
  if (FEndEllipsisSet) return FEndEllipsis;
  return Defaults() && Defaults()->EndEllipsis();
}

void TColumnEh::SetEndEllipsis(bool Value) {
  if (StoreExplicit(FEndEllipsis, FEndEllipsisSet, Value)) NotifyChanged(false);
}

bool TColumnEh::ToolTips() const {
  if (FToolTipsSet) return FToolTips;
  return Defaults() && Defaults()->ToolTips;
}

bool TColumnEh::DblClickNextVal() const {
  if (FDblClickNextValSet) return FDblClickNextVal;
  return Defaults() && Defaults()->DblClickNextVal;
}

void TColumnEh::SetDblClickNextVal(bool Value) { StoreExplicit(FDblClickNextVal, FDblClickNextValSet, Value); }

bool TColumnEh::AlwaysShowEditButton() const {
  if (FAlwaysShowEditButtonSet) return FAlwaysShowEditButton;
  return Defaults() && Defaults()->AlwaysShowEditButton();
}

void TColumnEh::SetAlwaysShowEditButton(bool Value) {
  if (StoreExplicit(FAlwaysShowEditButton, FAlwaysShowEditButtonSet, Value)) NotifyChanged(false);
}

// The drop-down settings: no change notification, as they matter only
// when the list drops down next.
bool TColumnEh::AutoDropDown() const {
  if (FAutoDropDownSet) return FAutoDropDown;
  return Defaults() && Defaults()->AutoDropDown;
}

void TColumnEh::SetAutoDropDown(bool Value) { StoreExplicit(FAutoDropDown, FAutoDropDownSet, Value); }

// Compares with the grid's default directly instead of switching the flag off for a moment.
// Without a grid the default counts as false, so a held true is written and a held false is not.
bool TColumnEh::AutoDropDownStored() const {
  return FAutoDropDownSet && FAutoDropDown != (Defaults() && Defaults()->AutoDropDown);
}

bool TColumnEh::DropDownSizing() const {
  if (FDropDownSizingSet) return FDropDownSizing;
  return Defaults() && Defaults()->DropDownSizing;
}

void TColumnEh::SetDropDownSizing(bool Value) { StoreExplicit(FDropDownSizing, FDropDownSizingSet, Value); }

bool TColumnEh::DropDownSizingStored() const {
  return FDropDownSizingSet && FDropDownSizing != (Defaults() && Defaults()->DropDownSizing);
}

bool TColumnEh::DropDownShowTitles() const {
  if (FDropDownShowTitlesSet) return FDropDownShowTitles;
  return Defaults() && Defaults()->DropDownShowTitles;
}

void TColumnEh::SetDropDownShowTitles(bool Value) {
  StoreExplicit(FDropDownShowTitles, FDropDownShowTitlesSet, Value);
}

bool TColumnEh::DropDownShowTitlesStored() const {
  return FDropDownShowTitlesSet && FDropDownShowTitles != (Defaults() && Defaults()->DropDownShowTitles);
}

void TColumnEh::SetPopupMenu(TPopupMenu* Value) { FPopupMenu = Value; }

void TColumnEh::SetToolTips(bool Value) { StoreExplicit(FToolTips, FToolTipsSet, Value); }

// By default text fields wrap and others do not. Without a grid or a field the answer is false.
bool TColumnEh::WordWrap() const {
  if (FWordWrapSet) return FWordWrap;
  if (!Grid()) return false;
  TField* f = GetBoundField();
  if (!f) return false;
  const TFieldType t = f->DataType();
  return t == ftString || t == ftMemo || t == ftFmtMemo || t == ftWideString;
}

void TColumnEh::SetWordWrap(bool Value) {
  // While a form is read the field is not bound yet: what the file says is
  // the column's own.
  TCustomDBGridEh* g = Grid();
  // Setting the value the column already inherits leaves it unheld: false on an integer field
  // changes nothing, while true is held.
  if (FWordWrapSet || Value != WordWrap() || (g && g->ComponentState().Contains(csLoading))) {
    FWordWrap = Value;
    FWordWrapSet = true;
  }
  NotifyChanged(false);
}

void TColumnEh::SetHideDuplicates(bool Value) {
  if (FHideDuplicates == Value) return;
  FHideDuplicates = Value;
  NotifyChanged(false);
}

TTextLayoutEh TColumnEh::Layout() const {
  if (FLayoutSet) return FLayout;
  return Defaults() ? Defaults()->Layout() : tlTopEh;
}

void TColumnEh::SetLayout(TTextLayoutEh Value) {
  if (StoreExplicit(FLayout, FLayoutSet, Value)) NotifyChanged(false);
}

bool TColumnEh::HighlightRequired() const {
  if (FHighlightRequiredSet) return FHighlightRequired;
  return Defaults() && Defaults()->HighlightRequired();
}

void TColumnEh::SetHighlightRequired(bool Value) {
  if (StoreExplicit(FHighlightRequired, FHighlightRequiredSet, Value)) NotifyChanged(false);
}

// Without a grid the column's own member serves as the fallback even though it is not held.
TBiDiMode TColumnEh::BiDiMode() const {
  if (FBiDiModeSet) return FBiDiMode;
  TCustomDBGridEh* g = Grid();
  return g ? g->BiDiMode() : FBiDiMode;
}

void TColumnEh::SetBiDiMode(TBiDiMode Value) {
  if (StoreExplicit(FBiDiMode, FBiDiModeSet, Value)) NotifyChanged(false);
}

TImeMode TColumnEh::ImeMode() const {
  if (FImeModeSet) return FImeMode;
  TCustomDBGridEh* g = Grid();
  return g ? g->ImeMode : FImeMode;
}

// A value becomes the column's own once it was, or when it differs from
// what the column inherits.
template <class T>
static void StoreUnlessInherited(T& Field, bool& Held, const T& Value, const T& Inherited) {
  if (!Held && Value == Inherited) return;
  Field = Value;
  Held = true;
}

void TColumnEh::SetImeMode(TImeMode Value) {
  // ImeMode() may be passed as the inherited value because StoreUnlessInherited compares it only
  // while nothing is held, and in that state the getter returns the grid's value.
  StoreUnlessInherited(FImeMode, FImeModeSet, Value, ImeMode());
  NotifyChanged(false);
}

TImeName TColumnEh::ImeName() const {
  if (FImeNameSet) return FImeName;
  TCustomDBGridEh* g = Grid();
  return g ? g->ImeName : FImeName;
}

void TColumnEh::SetImeName(const TImeName& Value) {
  StoreUnlessInherited(FImeName, FImeNameSet, Value, ImeName());
  NotifyChanged(false);
}

bool TColumnEh::HighlightRequiredStored() const {
  return FHighlightRequiredSet && FHighlightRequired != (Defaults() && Defaults()->HighlightRequired());
}

// Marks a required field that is still null while its record is being edited or inserted. The
// event handler is asked in each case, also when the answer so far is no, and has the last word.
bool TColumnEh::RequiredMarkWanted(TObject* Sender, const String& Text) const {
  TCustomDBGridEh* g = Grid();
  TDataSet* ds = g && g->DataLink()->Active() ? g->DataSet() : nullptr;
  TField* f = GetBoundField();
  bool draw = HighlightRequired() && ds && (ds->State() == dsEdit || ds->State() == dsInsert) && f &&
              f->Required && f->IsNull();
  if (OnCheckDrawRequiredState) OnCheckDrawRequiredState(Sender, Text, draw);
  return draw;
}

// A row outside the footer collection, negative ones included, gets the single footer. With an
// empty collection the single footer therefore serves all rows.
TColumnFooterEh* TColumnEh::FooterAt(int Row) const {
  return Row >= 0 && Row < FFooters->Count() ? FFooters->Items(Row) : FFooter.get();
}

void TColumnEh::RelinkFooterSums() {
  // The field can be looked up while the column is still being built and has no footers yet.
  if (!FFooter) return;
  FFooter->SyncSumItem();
  for (int i = 0; i < FFooters->Count(); ++i) FFooters->Items(i)->SyncSumItem();
}

void TColumnEh::ResetToDefaults() {
  // Read before the flags are cleared: only giving up a held font is reported for all columns.
  const bool hadFont = FFontSet;
  FTitle->ResetToDefaults();
  FWidthSet = FColorSet = FAlignmentSet = FFontSet = FEndEllipsisSet = FToolTipsSet = FLayoutSet = false;
  FDblClickNextValSet = FAlwaysShowEditButtonSet = FHighlightRequiredSet = FCheckboxesSet = false;
  FAutoDropDownSet = FDropDownSizingSet = FDropDownShowTitlesSet = FReadOnlySet = FWordWrapSet = false;
  FLookupDisplayFieldsSet = FImeModeSet = FImeNameSet = FBiDiModeSet = false;
  // Has to come after the flags are cleared, as it leaves a held font alone. Visibility, width
  // limits, footers and events are not part of this reset.
  SyncDefaultFont();
  FPickList->Clear();
  FButtonStyle = cbsAuto;
  NotifyChanged(hadFont);
  FKeyList->Clear();
}

// Makes this column look like the source. Some values are copied only where the source holds them;
// others, such as ellipsis, tooltips and the drop-down settings, are copied as the source shows
// them and are then held here. The stored rules still keep such a value out of the form file when
// it equals the default.
void TColumnEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TColumnEh*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  // One bracket around all the setters, so the grid reacts once at the end and not after each of
  // them. The error path closes it too, or the collection would stop reporting changes.
  if (Collection()) Collection()->BeginUpdate();
  try {
    ResetToDefaults();
    // The field is bound before the other values are set: defaults such as width and word wrap are
    // derived from it, and the setters of an auto column write to it.
    SetFieldName(s->FFieldName);
    if (s->FColorSet) SetColor(s->FColor);
    if (s->FWidthSet) SetWidth(s->FWidth);
    if (s->FFontSet) SetFont(s->FFont.get());
    if (s->FAlignmentSet) SetAlignment(s->FAlignment);
    if (s->FReadOnlySet) SetReadOnly(s->FReadOnly);
    if (s->FImeModeSet) SetImeMode(s->FImeMode);
    if (s->FImeNameSet) SetImeName(s->FImeName);
    FTitle->Assign(s->FTitle.get());
    SetDropDownRows(s->FDropDownRows);
    SetDropDownWidth(s->FDropDownWidth);
    if (s->FLookupDisplayFieldsSet) SetLookupDisplayFields(s->FLookupDisplayFields);
    SetButtonStyle(s->FButtonStyle);
    SetEndEllipsis(s->EndEllipsis());
    if (s->FWordWrapSet) SetWordWrap(s->FWordWrap);
    FFooter->Assign(s->FFooter.get());
    SetToolTips(s->ToolTips());
    SetDblClickNextVal(s->DblClickNextVal());
    SetAlwaysShowEditButton(s->AlwaysShowEditButton());
    // The source's effective wrapping: held here where it differs from
    // this column's default.
    SetWordWrap(s->WordWrap());
    SetAutoDropDown(s->AutoDropDown());
    SetDropDownSizing(s->DropDownSizing());
    SetDropDownShowTitles(s->DropDownShowTitles());
    Tag = s->Tag;
    FFooters->Assign(s->FFooters.get());
    FEditButtons->Assign(s->FEditButtons.get());
    FDropDownBox->Assign(s->FDropDownBox.get());
    SetPickList(s->FPickList.get());
    SetPopupMenu(s->FPopupMenu);
    SetKeyList(s->FKeyList.get());
    if (s->FCheckboxesSet) SetCheckboxes(s->FCheckboxes);
    SetIncrement(s->FIncrement);
    SetNotInKeyListIndex(s->FNotInKeyListIndex);
    OnNotInList = s->OnNotInList;
    OnUpdateData = s->OnUpdateData;
    OnEditButtonClick = s->OnEditButtonClick;
    OnEditButtonDown = s->OnEditButtonDown;
    SetVisible(s->FVisible);
    SetMinWidth(s->FMinWidth);
    SetMaxWidth(s->FMaxWidth);
    SetDisplayFormat(s->FDisplayFormat);
    FMRUList->Assign(s->FMRUList.get());
    SetEditMask(s->FEditMask);
    SetLayout(s->Layout());
    SetImageList(s->ImageList());
    SetShowImageAndText(s->FShowImageAndText);
    SetHideDuplicates(s->FHideDuplicates);
    SetOnGetCellParams(s->FOnGetCellParams);
    // Set after field and width, because SetFieldName has already put this column's own width into
    // BaseWidth.
    BaseWidth = s->BaseWidth;
    SetAutoFitColWidth(s->FAutoFitColWidth);
  } catch (...) {
    if (Collection()) Collection()->EndUpdate();
    throw;
  }
  if (Collection()) Collection()->EndUpdate();
}

String FormatFieldValue(TField* Field, const String& Format) {
  if (Field->IsNull()) return String();
  if (Format.empty()) return Field->DisplayText();
  switch (Field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftFloat:
      return FormatFloat(Format, static_cast<long double>(Field->AsFloat()));
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return FormatFloat(Format, Field->AsCurrency());
    case ftDate:
    case ftTime:
    case ftDateTime:
      return FormatDateTime(Format, Field->AsDateTime());
    default:
      // The format language has nothing for other types: the field's own
      // text rather than an empty cell.
      return Field->DisplayText();
  }
}

String TColumnEh::DisplayText() const { return GetDisplayedText(); }

// ===========================================================================
// Cell values

void TColumnEh::SetPickList(TStrings* Value) {
  if (Value) FPickList->Assign(Value);
  else FPickList->Clear();
}

void TColumnEh::SetKeyList(TStrings* Value) {
  // The repaint is needed because GetDisplayedText translates field values through this list.
  if (Value) FKeyList->Assign(Value);
  else FKeyList->Clear();
  if (TCustomDBGridEh* g = Grid()) g->Invalidate();
}

// Unless set explicitly, a boolean field is shown as a checkbox.
bool TColumnEh::Checkboxes() const {
  if (FCheckboxesSet) return FCheckboxes;
  TField* f = GetBoundField();
  return f && f->DataType() == ftBoolean;
}

void TColumnEh::SetCheckboxes(bool Value) {
  if (FCheckboxesSet && FCheckboxes == Value) return;
  FCheckboxes = Value;
  FCheckboxesSet = true;
  NotifyChanged(false);
}

void TColumnEh::SetNotInKeyListIndex(int Value) {
  if (FNotInKeyListIndex == Value) return;
  FNotInKeyListIndex = Value;
  if (TCustomDBGridEh* g = Grid()) g->Invalidate();
}

// The first match wins, so the order matters: a checkbox comes before all others, and images hide
// a pair of key and pick lists unless text is shown as well. A pick list alone gives ckPickList,
// both lists give ckKeyPickList, and a key list alone is ckSimple.
TColumnKindEh TColumnEh::ColumnKind() const {
  if (Checkboxes()) return ckCheckbox;
  TField* f = GetBoundField();
  if (f && f->FieldKind == fkLookup) return ckLookup;
  if (FPickList->Count() > 0 && FKeyList->Count() == 0) return ckPickList;
  if (ImageList() && !FShowImageAndText) return ckImages;
  if (FKeyList->Count() > 0 && FPickList->Count() > 0) return ckKeyPickList;
  return ckSimple;
}

String TColumnEh::GetDisplayedText() const {
  TField* f = GetBoundField();
  if (!f || ColumnKind() == ckImages) return String();
  if (FKeyList->Count() > 0) {
    // Keys and texts belong together by position. With keys 0, 1, 2, texts No, Yes and
    // NotInKeyListIndex 0, the value 1 shows Yes. The value 2 is found at position 2, which has no
    // text, so it shows No, as an unknown value would. Without a usable fallback the cell is
    // empty.
    const int i = FKeyList->IndexOf(f->Text());
    if (i >= 0 && i < FPickList->Count()) return FPickList->Strings(i);
    if (FNotInKeyListIndex >= 0 && FNotInKeyListIndex < FPickList->Count())
      return FPickList->Strings(FNotInKeyListIndex);
    return String();
  }
  TCustomDBGridEh* g = Grid();
  // A memo shows its content only when the grid draws memo text. This test comes after the key
  // list, which takes precedence.
  if (g && g->DrawMemoText() && f->DataType() == ftMemo) return f->AsString();
  if (ShowsSpecRow()) return FDropDownSpecRow->CellTextAt(0);
  return FormatFieldValue(f, FDisplayFormat);
}

// Tells whether Value is one of the entries of a list separated by semicolons, ignoring case and
// the blanks around an entry. In "Y; Yes" both y and YES are found. An empty list consists of one
// empty entry and so matches an empty value.
bool MatchesValueList(const String& List, const String& Value) {
  size_t start = 0;
  for (;;) {
    const size_t semi = List.find(';', start);
    if (AnsiSameText(Trim(List.substr(start, semi == String::npos ? String::npos : semi - start)), Value))
      return true;
    if (semi == String::npos) return false;
    start = semi + 1;
  }
}

// For fields that are not boolean, the first key line lists the values that mean checked and the
// second those that mean unchecked. Null and values in neither line are grayed, so unexpected data
// does not look like a plain no.
TCheckBoxState TColumnEh::CheckboxState() const {
  TField* f = GetBoundField();
  if (!f) return cbUnchecked;
  if (f->IsNull()) return cbGrayed;
  if (f->DataType() == ftBoolean) return f->AsBoolean() ? cbChecked : cbUnchecked;
  const String text = f->Text();
  if (FKeyList->Count() > 0 && MatchesValueList(FKeyList->Strings(0), text)) return cbChecked;
  if (FKeyList->Count() < 2) return cbGrayed;
  return MatchesValueList(FKeyList->Strings(1), text) ? cbUnchecked : cbGrayed;
}

void TColumnEh::SetCheckboxState(TCheckBoxState Value) {
  TField* f = GetBoundField();
  if (!f) return;
  if (Value == cbGrayed) {
    // The grayed state is stored as null, which CheckboxState reads back as grayed.
    WriteCellValue(String(), Null(), false);
  } else if (f->DataType() == ftBoolean) {
    WriteCellValue(String(), Variant(Value == cbChecked), false);
  } else {
    const int i = Value == cbChecked ? 0 : 1;
    String text = i < FKeyList->Count() ? FKeyList->Strings(i) : String();
    // A key line may list several values, and the first one is written: checking a column with
    // "Y;Yes" stores Y. Without a semicolon the whole line is kept.
    text = text.substr(0, text.find(';'));
    WriteCellValue(text, Variant(text), true);
  }
}

// Tells whether the cell may be changed and, with TryEdit, also tries to put the dataset into edit
// mode; the result then says whether that worked. Without a grid there is nothing to put into edit
// mode and only the permission is returned.
bool TColumnEh::CanChangeValue(bool TryEdit, bool Stored) {
  TCustomDBGridEh* g = Grid();
  bool allowed = !g || (!g->ReadOnly() && g->DataLink()->Active() && !g->DataLink()->ReadOnly());
  allowed = allowed && !ReadOnly();
  TField* f = GetBoundField();
  if (!f) return false;
  if (f->FieldKind == fkLookup) {
    // A lookup field is changed through its key fields.
    std::vector<TField*> keys;
    if (f->KeyFields.empty() || !f->DataSet()) return false;
    f->DataSet()->GetFieldList(keys, f->KeyFields);
    // All key fields have to be modifiable, since choosing another lookup row writes them all.
    for (TField* k : keys) allowed = allowed && k->CanModify();
    if (keys.empty()) return false;
    // The remaining tests look at the first key field, as the lookup field itself is not written.
    f = keys.front();
  }
  if (allowed) {
    const bool memo = g && g->DrawMemoText() && f->DataType() == ftMemo;
    // A blob normally cannot be edited as text. It passes if the field has an OnSetText handler,
    // if it is a memo the grid draws as text, or if the caller asks for it through Stored.
    allowed = f->CanModify() && (!f->IsBlob() || f->OnSetText || memo || Stored) &&
              (!g || g->AllowedOperations.Contains(alopUpdateEh));
  }
  if (!allowed || !TryEdit || !g) return allowed;
  g->DataLink()->Edit();
  return g->DataLink()->Editing();
}

// Moves the cell to its next or previous value. For checkboxes, lists and lookups only the sign of
// Step matters, at most; its size counts for numeric fields alone.
void TColumnEh::StepValue(double Step) {
  if (Step == 0 || !CanEditValue(true)) return;
  TField* f = GetBoundField();
  if (!f) return;
  // Forward for a positive step, backward for a negative one.
  const bool forward = Step > 0;
  // For a lookup the text passed along with the new value is that of the first key field.
  TField* tested = f;
  if (f->FieldKind == fkLookup && f->DataSet()) {
    std::vector<TField*> keys;
    f->DataSet()->GetFieldList(keys, f->KeyFields);
    if (!keys.empty()) tested = keys.front();
  }
  const String text = tested->Text();
  switch (ColumnKind()) {
    case ckCheckbox:
      // Grayed counts as not checked, so stepping from it gives checked, and the direction makes
      // no difference.
      SetCheckboxState(CheckboxState() == cbChecked ? cbUnchecked : cbChecked);
      return;
    case ckImages:
      // An image column without keys steps its numeric value below.
      if (FKeyList->Count() == 0) break;
      [[fallthrough]];
    case ckKeyPickList: {
      // The list is not empty here, as ColumnKind and the test above both require keys, so last is
      // at least 0. Stepping wraps round: with three keys, forward from 2 gives 0 and backward
      // from 0 gives 2. A value not in the list (-1) goes to the first key forward and to the last
      // one backward.
      const int last = FKeyList->Count() - 1;
      const int i = FKeyList->IndexOf(f->Text());
      int next = 0;
      if (forward) next = (i < 0 || i == last) ? 0 : i + 1;
      else next = (i <= 0) ? last : i - 1;
      WriteCellValue(text, Variant(FKeyList->Strings(next)), false);
      return;
    }
    case ckLookup:
      if (GetLookupListDataSet()) {
        StepLookupValue(text, forward);
        return;
      }
      break;
    case ckPickList: {
      const int last = FPickList->Count() - 1;
      const int i = FPickList->IndexOf(f->Text());
      if (forward && (i < 0 || i == last)) {
        f->SetText(FPickList->Strings(0));
        return;
      }
      if (!forward && i <= 0) {
        f->SetText(FPickList->Strings(last));
        return;
      }
      const String item = FPickList->Strings(forward ? i + 1 : i - 1);
      WriteCellValue(item, Variant(item), true);
      return;
    }
    default:
      break;
  }
  switch (f->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
      // A null value starts from nothing: the first step writes the step.
      const double start = f->IsNull() ? 0 : f->AsFloat();
      try {
        // A value of 5 with a step of -1 writes 4. Field types not listed here are not stepped.
        WriteCellValue(text, Variant(start + Step), false);
      } catch (const EDatabaseError&) {
        // The value stays as it was.
      }
      return;
    }
    default:
      return;
  }
}

void TColumnEh::SetEditMask(const String& Value) {
  if (Value == FEditMask) return;
  FEditMask = Value;
  NotifyChanged(false);
}

// The common path for writing a cell. OnUpdateData comes first and can take over the write by
// setting handled; then neither the field nor the list of remembered texts is touched. UseText
// chooses between the text and the value.
void TColumnEh::WriteCellValue(String Text, Variant Value, bool UseText) {
  TCustomDBGridEh* g = Grid();
  if (!g) return;
  bool handled = false;
  if (OnUpdateData) OnUpdateData(this, Text, Value, UseText, handled);
  if (handled) return;
  TField* f = GetBoundField();
  if (!f) return;
  if (UseText) {
    if (g->DrawMemoText() && f->DataType() == ftMemo) f->SetAsString(Text);
    else f->SetText(Text);
  } else if (f->FieldKind == fkLookup && !f->KeyFields.empty() && f->DataSet()) {
    // A lookup field is derived from its keys, so the value goes to the key fields.
    SetFieldsValue(f->DataSet(), f->KeyFields, Value);
  } else {
    f->SetValue(Value);
  }
  // A text written from the cell editor is remembered for later typing.
  TInplaceEditEh* e = g->InplaceEditor();
  // Only a text from the visible cell editor is remembered, so writes made without it, such as a
  // click on a checkbox, do not add to the list.
  if (FMRUList->AutoAdd && FMRUList->Active() && e && e->EditorVisible()) FMRUList->Remember(Text);
}

// ===========================================================================
// Collection

QUILLA_PUBLISHED(TDBGridColumnsEh)

TDBGridColumnsEh::TDBGridColumnsEh(TCustomDBGridEh* Grid, TClass ItemClass) : TCollection(ItemClass), FGrid(Grid) {}

TPersistent* TDBGridColumnsEh::GetOwner() const { return FGrid; }

TColumnEh* TDBGridColumnsEh::AddAutoColumn() {
  TColumnEh* c = Add();
  c->IsCustom = false;
  return c;
}

void TDBGridColumnsEh::ForgetFields() {
  for (int i = 0; i < Count(); ++i) {
    // The cached values belong to the field that is let go, so both are dropped together.
    Items(i)->ForgetField();
    Items(i)->FieldValueList.reset();
  }
}

void TDBGridColumnsEh::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  if (Action == cnExtracting) {
    // Counted for each item that leaves the collection, before the grid and the base class hear of
    // it.
    ++FRemovals;
    // The column may be part-way freed: only its address is passed on.
    if (FGrid) FGrid->ColumnRemoved(Item);
  }
  TCollection::Notify(Item, Action);
}

void TDBGridColumnsEh::Update(TCollectionItem* Item) {
  // While a form is being read the columns arrive one by one and incomplete, so the grid is not
  // told of them. Item is null when the change concerns the whole collection, and the cast keeps
  // it null.
  if (!FGrid || FGrid->ComponentState().Contains(csLoading)) return;
  FGrid->ColumnsChanged(static_cast<TColumnEh*>(Item));
}

int TColumnsEhList::IndexOf(TColumnEh* Column) const {
  auto it = std::find(FItems.begin(), FItems.end(), Column);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Takes out the pointer only; the column is not freed. A column that is not in the list is
// ignored.
void TColumnsEhList::Remove(TColumnEh* Column) {
  auto it = std::find(FItems.begin(), FItems.end(), Column);
  if (it != FItems.end()) FItems.erase(it);
}

// ===========================================================================
// Defaults

QUILLA_PUBLISHED(TColumnTitleDefValuesEh,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Stored(&StoredRule::TitleDefAlignment),
  Property("Color", &Self::Color, &Self::SetColor).Idents(TColorTypeInfo()).Stored(&StoredRule::TitleDefColor),
  Property("EndEllipsis", &Self::EndEllipsis).Default(false),
  Property("Orientation", &Self::Orientation, &Self::SetOrientation).Default(tohHorizontal),
  Property("TitleButton", &Self::TitleButton).Default(false),
  Property("ToolTips", &Self::ToolTips).Default(false))

TAlignment TColumnTitleDefValuesEh::Alignment() const {
  if (FAlignmentSet) return FAlignment;
  // Not stored but worked out on each read, so titles change their default alignment as soon as
  // UseMultiTitle does.
  return FGrid && FGrid->UseMultiTitle() ? taCenter : taLeftJustify;
}

void TColumnTitleDefValuesEh::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  FAlignmentSet = true;
  if (FGrid) FGrid->RequestLayout();
}

TColor TColumnTitleDefValuesEh::Color() const {
  if (FColorSet) return FColor;
  return FGrid ? FGrid->FixedColor() : clBtnFace;
}

void TColumnTitleDefValuesEh::SetOrientation(TTextOrientationEh Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  // The orientation affects the height of the title row, so a repaint alone would not be enough.
  if (FGrid) FGrid->RequestLayout();
}

void TColumnTitleDefValuesEh::SetColor(TColor Value) {
  FColor = Value;
  FColorSet = true;
  if (FGrid) FGrid->Invalidate();
}

void TColumnTitleDefValuesEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TColumnTitleDefValuesEh*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  if (FAlignmentSet) SetAlignment(s->Alignment());
  if (FColorSet) SetColor(s->Color());
  // EndEllipsis has no setter that repaints, so the change is detected and the repaint requested
  // here.
  if (EndEllipsis != s->EndEllipsis) {
    EndEllipsis = s->EndEllipsis;
    if (FGrid) FGrid->Invalidate();
  }
  TitleButton = s->TitleButton;
  ToolTips = s->ToolTips;
  SetOrientation(s->Orientation());
}

QUILLA_PUBLISHED(TColumnFooterDefValuesEh, Property("ToolTips", &Self::ToolTips).Default(false))

void TColumnFooterDefValuesEh::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TColumnFooterDefValuesEh*>(Source)) ToolTips = s->ToolTips;
  else TPersistent::Assign(Source);
}

QUILLA_PUBLISHED(TDBGridEhColumnDefValuesEh,
  Property("AlwaysShowEditButton", &Self::AlwaysShowEditButton, &Self::SetAlwaysShowEditButton).Default(false),
  Property("AutoDropDown", &Self::AutoDropDown).Default(false),
  Property("DblClickNextVal", &Self::DblClickNextVal).Default(false),
  Property("DropDownShowTitles", &Self::DropDownShowTitles).Default(false),
  Property("DropDownSizing", &Self::DropDownSizing).Default(false),
  Property("EndEllipsis", &Self::EndEllipsis, &Self::SetEndEllipsis).Default(false),
  Property("HighlightRequired", &Self::HighlightRequired, &Self::SetHighlightRequired).Default(false),
  Property("ToolTips", &Self::ToolTips).Default(false),
  Property("Layout", &Self::Layout, &Self::SetLayout).Default(tlTopEh),
  Property("Title", &Self::Title),
  Property("Footer", &Self::Footer))

TDBGridEhColumnDefValuesEh::TDBGridEhColumnDefValuesEh(TCustomDBGridEh* Grid)
    : FTitle(std::make_unique<TColumnTitleDefValuesEh>(Grid)),
      FFooter(std::make_unique<TColumnFooterDefValuesEh>()),
      FGrid(Grid) {}

// Shared by the defaults that show in the cells. Columns without a held value read these defaults
// on each use, so nothing has to be passed on to them and a repaint is enough. An unchanged value
// does not cause one.
template <class T>
void TDBGridEhColumnDefValuesEh::SetAndRepaint(T& Field, T Value) {
  if (Field == Value) return;
  Field = Value;
  if (FGrid) FGrid->Invalidate();
}

void TDBGridEhColumnDefValuesEh::SetAlwaysShowEditButton(bool Value) { SetAndRepaint(FAlwaysShowEditButton, Value); }
void TDBGridEhColumnDefValuesEh::SetEndEllipsis(bool Value) { SetAndRepaint(FEndEllipsis, Value); }
void TDBGridEhColumnDefValuesEh::SetLayout(TTextLayoutEh Value) { SetAndRepaint(FLayout, Value); }
void TDBGridEhColumnDefValuesEh::SetHighlightRequired(bool Value) { SetAndRepaint(FHighlightRequired, Value); }

void TDBGridEhColumnDefValuesEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TDBGridEhColumnDefValuesEh*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FTitle->Assign(s->FTitle.get());
  SetAlwaysShowEditButton(s->AlwaysShowEditButton());
  SetEndEllipsis(s->EndEllipsis());
  AutoDropDown = s->AutoDropDown;
  DblClickNextVal = s->DblClickNextVal;
  ToolTips = s->ToolTips;
  DropDownSizing = s->DropDownSizing;
  DropDownShowTitles = s->DropDownShowTitles;
}
