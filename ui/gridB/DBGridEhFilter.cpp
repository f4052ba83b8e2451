// The column filters' value lists, the grid's filter switch, and the
// interceptors through which stored column widths and column order are read.
#include "classes/TypInfo.h"
#include "gridB/DBGridEh.h"
#include "rtl/FormatSettings.h"

// ===========================================================================
// Column filter

QUILLA_PUBLISHED(TSTColumnFilterEh,
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("KeyField", &Self::KeyField, &Self::SetKeyField),
  Property("ListField", &Self::ListField, &Self::SetListField),
  Property("ListSource", &Self::ListSource, &Self::SetListSource),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(true))

void TFilterListLinkEh::ActiveChanged() {
  // Loading happens on activation only. When the list dataset closes, the lists keep the entries
  // of the last load.
  if (Active()) FFilter->LoadLists();
}

TSTColumnFilterEh::TSTColumnFilterEh(TColumnEh* Column)
    : FColumn(Column),
      FDisplayList(std::make_unique<TStringList>()),
      FKeys(std::make_unique<TStringList>()),
      FListLink(std::make_unique<TFilterListLinkEh>(this)),
      FKeyValues(Null()) {}

// The link is detached while the lists are still alive, because a change of its activity calls
// LoadLists on this filter.
TSTColumnFilterEh::~TSTColumnFilterEh() { FListLink->SetDataSource(nullptr); }

TPersistent* TSTColumnFilterEh::GetOwner() const { return FColumn; }

// Only the settings are copied. The current expression, its text and the key values stay as they
// are in the target.
void TSTColumnFilterEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TSTColumnFilterEh*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  SetDataField(s->FDataField);
  SetVisible(s->FVisible);
  SetKeyField(s->FKeyField);
  SetListField(s->FListField);
  // The list source comes after both field names, since LoadLists returns without loading while
  // either name is empty.
  SetListSource(s->ListSource());
}

void TSTColumnFilterEh::SetListSource(TDataSource* Value) {
  if (Value == ListSource()) return;
  FListLink->SetDataSource(Value);
  // A source whose dataset is already open is loaded here. One opened later is loaded through the
  // link's ActiveChanged.
  if (FListLink->Active()) LoadLists();
}

void TSTColumnFilterEh::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  if (FColumn) FColumn->NotifyChanged(false);
}

// Drops the state directly, without parsing or repainting. ResetFilter instead goes through
// SetFilterText, which also invalidates the grid.
void TSTColumnFilterEh::Clear() {
  FKeyValues = Null();
  FExpressionText.clear();
  ClearFilterExpression(FExpression);
}

void TSTColumnFilterEh::ResetFilter() {
  FKeyValues = Null();
  SetFilterText(String());
}

// The kind of a filter's values by the type of the field it filters.
static std::uint8_t ValueKindOf(TFieldType Type) {
  switch (Type) {
    case ftString: case ftMemo: case ftFmtMemo: case ftFixedChar: case ftWideString: case ftGuid:
      return fvkText;
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
    case ftLargeint: case ftFMTBcd:
      return fvkNumber;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
      return fvkDateTime;
    case ftBoolean:
      return fvkBoolean;
    // Field types not listed have no filter kind, and ExpressionText shows nothing for them.
    // ParseInto still makes such a column a text filter when it has pick keys.
    default:
      return fvkNone;
  }
}

// Pick texts and keys are paired by index, so recoding needs entries in both lists.
static bool HasPickKeys(TColumnEh* Column) {
  return Column && Column->KeyList()->Count() > 0 && Column->PickList()->Count() > 0;
}

// Changes only the expression passed in. The value kind is set before parsing because the parser
// receives it with the expression; without a field the expression keeps the kind it came with.
// Recoding has to follow, as it works on the operands that were parsed.
void TSTColumnFilterEh::ParseInto(const String& Text, TSTFilterExpressionEh& Expression) const {
  if (TField* f = FColumn ? FColumn->Field() : nullptr) Expression.ValueKind = ValueKindOf(f->DataType());
  // The stored keys are strings, so the filter compares text whatever the field's own type is.
  if (HasPickKeys(FColumn)) Expression.ValueKind = fvkText;
  ParseFilterExpression(Text, Expression);
  RecodePickValues(Expression);
}

void TSTColumnFilterEh::SetFilterText(const String& Text) {
  // The work is done on a copy, so an exception from parsing or from the lookup leaves the current
  // expression and its text unchanged.
  TSTFilterExpressionEh e = FExpression;
  ParseInto(Text, e);
  if (!CurrentKeyField().empty() && e.FirstOperator != foNull && e.FirstOperator != foNotNull) {
    // The typed text is a display text of the list: the filter is on its key.
    if (Text.empty()) FKeyValues = Null();
    else if (TDataSet* ds = CurrentListDataSet())
      FKeyValues = ds->Lookup(CurrentListField(), Text, CurrentKeyField());
    // The parsed condition applied to the display text, so it is dropped and rebuilt around the
    // key. For example, with "Paris" listed under key 7, FKeyValues becomes 7, the operator foIn
    // and the stored operand "Paris"; FirstOperand() then returns 7, while the expression still
    // holds the text to show.
    ClearFilterExpression(e);
    e.ValueKind = fvkText;
    // A lookup without a match may give Null or Empty, and both are stored as Null. Empty text
    // means no filter (foNon), while text that matches no list entry becomes foNull.
    if (FKeyValues.IsNull() || FKeyValues.IsEmpty()) {
      FKeyValues = Null();
      e.FirstOperator = Text.empty() ? foNon : foNull;
    } else {
      e.FirstOperator = foIn;
      e.FirstOperand = Text;
    }
  }
  FExpression = e;
  FExpressionText = Text;
  if (TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr) g->Invalidate();
}

Variant TSTColumnFilterEh::FirstOperand() const {
  return CurrentKeyField().empty() ? FExpression.FirstOperand : FKeyValues;
}

bool TSTColumnFilterEh::HasDropDownButton() const {
  TCustomDBGridEh* g = FColumn ? FColumn->Grid() : nullptr;
  return ListSource() != nullptr || (g && g->UsesMemTableView());
}

void TSTColumnFilterEh::RecodePickValues(TSTFilterExpressionEh& Expression) const {
  if (!HasPickKeys(FColumn)) return;
  TStrings* picks = FColumn->PickList();
  TStrings* keys = FColumn->KeyList();
  auto recode = [&](Variant& v) {
    if (v.IsNull() || v.IsEmpty()) return;
    // With picks "Open" and "Closed" and keys "1" and "2", "Closed" is found at index 1 and
    // becomes "2". A value not among the picks, or one beyond the end of a shorter key list, stays
    // as typed.
    const int i = picks->IndexOf(v.AsString());
    if (i >= 0 && i < keys->Count()) v = keys->Strings(i);
  };
  auto recodeOperand = [&](std::uint8_t Operator, Variant& Operand) {
    // Operators outside foEqual to foNotIn leave their operand alone. The test is on a range, so
    // it depends on the order of these constants.
    if (Operator < foEqual || Operator > foNotIn) return;
    if (!Operand.IsArray()) {
      recode(Operand);
      return;
    }
    for (int i = 0; i < Operand.ArrayCount(); ++i) recode(Operand[i]);
  };
  recodeOperand(Expression.FirstOperator, Expression.FirstOperand);
  recodeOperand(Expression.SecondOperator, Expression.SecondOperand);
}

// A value as the expression shows it: numbers plain, dates in the short
// date format, texts in single quotation marks with a quotation mark inside
// doubled, so that the parser reads the same value back.
static String FilterValueText(const Variant& V) {
  if (V.VType() == varDouble) return FloatToStr(V.AsDouble());
  if (V.VType() == varDate) return FormatDateTime(FormatSettings.ShortDateFormat, V.AsDateTime());
  return QuotedStr(V.AsString());
}

static String FilterPartText(std::uint8_t Operator, const Variant& Operand) {
  if (Operator == foNull) return String("=") + FilterOperatorTexts[foNull];
  if (Operator == foNotNull) return String("<>") + FilterOperatorTexts[foNotNull];
  // A list is always put in parentheses, even with one value: the numbers 1, 2 and 3 give (1,2,3),
  // and a lone 5 gives (5).
  if (Operator == foIn || Operator == foNotIn) {
    String list;
    if (Operand.IsArray())
      for (int i = 0; i < Operand.ArrayCount(); ++i) list += (i ? "," : "") + FilterValueText(Operand[i]);
    else list = FilterValueText(Operand);
    return String(FilterOperatorTexts[Operator]) + " (" + list + ")";
  }
  return String(FilterOperatorTexts[Operator]) + " " + FilterValueText(Operand);
}

String TSTColumnFilterEh::ExpressionText() const {
  if (FExpression.ValueKind == fvkNone || FExpression.FirstOperator == foNon) return String();
  // With a list source only the chosen values are shown, without an operator. A single value
  // appears unquoted, several as 'a','b'.
  if (ListSource()) {
    const Variant& v = FExpression.FirstOperand;
    if (!v.IsArray()) return VarToStr(v);
    String list;
    for (int i = 0; i < v.ArrayCount(); ++i) list += (i ? "," : "") + QuotedStr(v[i].AsString());
    return list;
  }
  String text = FilterPartText(FExpression.FirstOperator, FExpression.FirstOperand);
  // A junction of foNon means there is just one condition, and the second operator and operand are
  // ignored.
  if (FExpression.Junction != foNon)
    text += String(" ") + FilterOperatorTexts[FExpression.Junction] + " " +
            FilterPartText(FExpression.SecondOperator, FExpression.SecondOperand);
  return text;
}

// Returns the column's field only if it is a lookup field and the grid's data link is active.
// Otherwise the result is null, and the Current... methods have just the explicitly set names and
// source to go by.
static TField* LookupFieldOf(TColumnEh* Column) {
  TCustomDBGridEh* g = Column ? Column->Grid() : nullptr;
  TField* f = Column ? Column->Field() : nullptr;
  return g && g->DataLink()->Active() && f && f->FieldKind == fkLookup ? f : nullptr;
}

String TSTColumnFilterEh::CurrentKeyField() const {
  if (!FKeyField.empty()) return FKeyField;
  TField* f = LookupFieldOf(FColumn);
  return f ? f->LookupKeyFields : String();
}

// The name here belongs to the grid's own dataset, whereas CurrentKeyField names the key in the
// list dataset. A lookup field might have KeyFields "CityId" and LookupKeyFields "Id".
String TSTColumnFilterEh::CurrentDataField() const {
  if (!FDataField.empty()) return FDataField;
  if (TField* f = LookupFieldOf(FColumn)) return f->KeyFields;
  return FColumn ? FColumn->FieldName() : String();
}

TDataSet* TSTColumnFilterEh::CurrentListDataSet() const {
  // A list source that is set decides alone. If it has no dataset, the result is null and the
  // lookup dataset is not tried.
  if (ListSource()) return ListSource()->DataSet();
  TField* f = LookupFieldOf(FColumn);
  return f ? f->LookupDataSet : nullptr;
}

String TSTColumnFilterEh::CurrentListField() const {
  if (!FListField.empty()) return FListField;
  TField* f = LookupFieldOf(FColumn);
  return f ? f->LookupResultField : String();
}

void TSTColumnFilterEh::LoadLists() {
  TDataSet* ds = FListLink->Active() ? FListLink->DataSet() : nullptr;
  // Both names must be set explicitly; the defaults taken from a lookup field do not fill these
  // lists.
  if (!ds || FListField.empty() || FKeyField.empty()) return;
  // Each activation starts from empty lists, so that reopening the list
  // dataset does not repeat its entries.
  FDisplayList->Clear();
  FKeys->Clear();
  // The fields are looked up before controls are disabled, so an unknown name raises without
  // leaving the dataset's controls disabled.
  TField* list = ds->FieldByName(FListField);
  TField* key = ds->FieldByName(FKeyField);
  ds->DisableControls();
  try {
    for (ds->First(); !ds->Eof(); ds->Next()) {
      // Both lists grow together, so an index refers to the same record in each.
      FDisplayList->Add(list->Text());
      FKeys->Add(key->Text());
    }
    // The scan moves the dataset's own cursor, which is left on the first record rather than where
    // it was before.
    ds->First();
  } catch (...) {
    // DisableControls calls are counted, so the failing path needs its matching EnableControls as
    // well.
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
}

// ===========================================================================
// Grid filter switch

QUILLA_PUBLISHED(TSTDBGridEhFilter,
  Property("Local", &Self::Local, &Self::SetLocal).Default(false),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(false))

void TSTDBGridEhFilter::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TSTDBGridEhFilter*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  SetVisible(s->FVisible);
  SetLocal(s->FLocal);
}

void TSTDBGridEhFilter::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  if (!FGrid) return;
  // A hidden filter row is no longer edited.
  if (!Value) FGrid->EndFilterEdit();
  FGrid->RequestLayout();
}

// ===========================================================================
// Interceptors of stored grid settings

void TColumnEhPropertyInterceptor::SetWidth(int Value) {
  // An auto-fitting grid shares its width out from the columns' widths, so
  // the stored width becomes the column's width either way.
  if (auto* c = dynamic_cast<TColumnEh*>(FTarget)) c->SetWidth(Value);
}

// Gives the field names in column order, each in double quotation marks and separated by commas,
// as in "Id","Name". SetColumnsIndex splits the same form again.
String TColumnsEhPropertyInterceptor::ColumnsIndex() const {
  auto* cols = dynamic_cast<TDBGridColumnsEh*>(FTarget);
  String text;
  for (int i = 0; cols && i < cols->Count(); ++i) text += (i ? ",\"" : "\"") + cols->Items(i)->FieldName() + "\"";
  return text;
}

void TColumnsEhPropertyInterceptor::SetColumnsIndex(const String& Value) {
  auto* cols = dynamic_cast<TDBGridColumnsEh*>(FTarget);
  if (!cols) return;
  TStringList names;
  names.SetCommaText(Value);
  cols->BeginUpdate();
  try {
    // Places are filled from the left. With columns A, B, C and the text "C","A", C moves to 0,
    // giving C, A, B, and A is then already at 1. Columns not named end up after the named ones,
    // and a name without a column is skipped.
    for (int i = 0; i < names.Count() && i < cols->Count(); ++i)
      for (int j = 0; j < cols->Count(); ++j)
        if (cols->Items(j)->FieldName() == names.Strings(i)) {
          cols->Items(j)->SetIndex(i);
          // Moving a column shifts the indexes of others, so the search ends here and starts
          // afresh for the next name.
          break;
        }
  } catch (...) {
    // The update count must be balanced on failure too, or the columns would stay locked in their
    // update state.
    cols->EndUpdate();
    throw;
  }
  cols->EndUpdate();
}

QUILLA_PUBLISHED(TColumnEhPropertyInterceptor, Property("Width", &Self::Width, &Self::SetWidth))
QUILLA_PUBLISHED(TColumnsEhPropertyInterceptor,
  Property("ColumnsIndex", &Self::ColumnsIndex, &Self::SetColumnsIndex))

namespace {

// The grid unit's start-up: stored widths and column order are read through
// the interceptors.
[[maybe_unused]] const bool interceptorsRegistered = [] {
  // Both registrations run during static initialisation; the constant exists only to make the
  // lambda run.
  RegisterReadInterceptor(classid(TColumnEh), classid(TColumnEhPropertyInterceptor));
  RegisterReadInterceptor(classid(TDBGridColumnsEh), classid(TColumnsEhPropertyInterceptor));
  return true;
}();

}  // namespace
