// The lookup combo: values, the field link, search as you type and the
// drop-down list grid.
#include "wwdblook.h"

#include "wwquery.h"
#include "wwtable.h"

#include <algorithm>

#include "Wwcommon.h"
#include "Wwintl.h"
#include "Wwstr.h"
#include "classes/TypInfo.h"
#include "db/DbText.h"
#include "gdi/Gdi.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

namespace {
const char* kDuplicateSource = "Unable to use duplicate DataSource and LookupSource";

// One lookup combo may be open at a time; a press outside both its list and
// the combo closes it.
HHOOK gLookupHook = nullptr;
TwwDBCustomLookupCombo* gOpenLookup = nullptr;

bool InsideWindow(HWND W, POINT P) {
  RECT r;
  return W && GetWindowRect(W, &r) && PtInRect(&r, P);
}

LRESULT LookupHookProc(int Code, WPARAM W, LPARAM L) {
  LRESULT r = CallNextHookEx(gLookupHook, Code, W, L);
  if (Code == HC_ACTION && (W == WM_LBUTTONDOWN || W == WM_NCLBUTTONDOWN) && gOpenLookup &&
      gOpenLookup->ListVisible()) {
    auto* mh = reinterpret_cast<MOUSEHOOKSTRUCT*>(L);
    if (!InsideWindow(gOpenLookup->Grid()->Handle(), mh->pt) && !InsideWindow(gOpenLookup->Handle(), mh->pt))
      PostMessage(gOpenLookup->Handle(), CM_CANCELMODE, 0, 0);
  }
  return r;
}

void RemoveLookupHook() {
  if (gLookupHook) UnhookWindowsHookEx(gLookupHook);
  gLookupHook = nullptr;
  gOpenLookup = nullptr;
}

std::vector<String> SplitFields(const String& Text) {
  std::vector<String> out;
  size_t start = 0;
  while (start <= Text.size()) {
    size_t end = Text.find(';', start);
    if (end == String::npos) end = Text.size();
    String part = Trim(Text.substr(start, end - start));
    if (!part.empty()) out.push_back(part);
    start = end + 1;
  }
  return out;
}

bool IsGridTable(TDataSet* Table) { return Table && ClassNameInherits(Table->ClassType(), "TwwTable"); }
bool IsTableClass(TDataSet* Table) {
  return Table && (ClassNameInherits(Table->ClassType(), "TTable") || IsGridTable(Table));
}

bool IsTextType(TFieldType T) { return T == ftString || T == ftWideString || T == ftFixedChar; }

// The text a text field holds in the record of the view position the table
// reads (null as the empty text: it sorts first).
String RowText(TDataSet* Table, TField* Field, int Row) {
  Table->SetTempRecord(Row);
  const Variant& v = Table->FieldData(Field);
  String text = v.IsString() ? v.RawString() : (v.IsNull() || v.IsEmpty() ? String() : v.AsString());
  return text;
}

// True when the table's records stand in the order of the text field,
// ascending and without regard to case: its current index begins with it.
bool OrderedByField(TDataSet* Table, TField* Field) {
  if (!Table || !Field || !Table->Active() || !IsTextType(Field->DataType()) || Field->FieldKind != fkData)
    return false;
  if (Table->IndexFieldCount() == 0 || Table->IndexFields(0) != Field) return false;
  if (!Table->IndexFieldNames().empty()) return SameText(FirstIndexFieldOf(Table), Field->FieldName);
  TIndexDef* def = Table->IndexDefs()->IndexOf(Table->IndexName()) >= 0 ? Table->IndexDefs()->Find(Table->IndexName())
                                                                      : nullptr;
  return def && !def->Options.Contains(ixDescending) && def->DescFields.empty();
}

// The search of Locate with case-insensitive options on one text field, by
// halving the ordered records instead of reading them all: the first
// record whose text begins with (Partial) or equals the value. The table
// moves there as Locate moves it; nothing moves when nothing matches.
bool OrderedLocate(TDataSet* Table, TField* Field, const String& Value, bool Partial) {
  Table->CheckBrowseMode();
  int lo = 0, hi = Table->ViewCount();
  struct Restore {
    TDataSet* T;
    ~Restore() { T->SetTempRecord(-1); }
  } restore{Table};
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (dbtext::CompareNoCase(RowText(Table, Field, mid), Value) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo >= Table->ViewCount()) return false;
  String text = RowText(Table, Field, lo);
  if (!(Partial ? dbtext::StartsWithNoCase(text, Value) : dbtext::EqualNoCase(text, Value))) return false;
  Table->SetTempRecord(-1);
  Table->MoveBy(lo - Table->ActiveRecordIndex());
  return true;
}

// Holds a count raised for the run of a block, lowering it on every exit.
struct CountGuard {
  int& Count;
  explicit CountGuard(int& C) : Count(C) { ++Count; }
  ~CountGuard() { --Count; }
};

}  // namespace

using wwlookup::FlagGuard;

// ---------------------------------------------------------------------------
// The drop-down list grid

QUILLA_PUBLISHED(TwwPopupGrid)
QUILLA_PUBLISHED(TwwDropDownGridOptions,
  Property("TitleLines", &Self::TitleLines).Default(1),
  Property("Color", &Self::Color).Default(clWindow),
  Property("TitleAlignment", &Self::TitleAlignment).Default(taLeftJustify))
QUILLA_PUBLISHED(TwwLookupComboButton)

TwwPopupGrid::TwwPopupGrid(TComponent* AOwner) : TwwDBLookupList(AOwner) {
  FCombo = dynamic_cast<TwwDBCustomLookupCombo*>(AOwner);
  SetVisible(false);
  SetTabStop(false);
  // Nothing is edited in the list itself.
  TwwCustomDBGrid::SetReadOnly(true);
}

void TwwPopupGrid::FitColumnWidths() {
  if (!HandleAllocated() || ColumnCount() == 0) return;
  const int first = IndicatorOffset(), last = ColCount() - 1;
  int sum = 0;
  for (int i = first; i < last; ++i) sum += ColWidths(i) + (Options().Contains(loColLines) ? 1 : 0);
  const int width = std::max(1, ClientWidth() - sum);
  if ((last == first || sum < ClientWidth() - 15) && ColWidths(last) != width) SetColWidths(last, width);
}

// The value may change when the combo is unbound, its record is being
// edited, or a linked field's record can be.
bool TwwPopupGrid::CanModifyValue() {
  if (!FCombo || !FCombo->DataSource()) return true;
  if (LinkEditsField(FCombo->FDataLink.get())) return true;
  TDataSource* source = FCombo->DataSource();
  return FCombo->IsLinkedDataField() &&
         (source->State() == dsEdit || source->State() == dsInsert || source->AutoEdit);
}

bool TwwPopupGrid::IsHighlighted(int DataCol, int DataRow, TGridDrawState State) {
  return TwwCustomDBGrid::IsHighlighted(DataCol, DataRow, State);
}

void TwwPopupGrid::CreateParams(TCreateParams& Params) {
  TwwDBLookupList::CreateParams(Params);
  Params.Style = (Params.Style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP | WS_BORDER;
  Params.ExStyle = (Params.ExStyle & ~WS_EX_CLIENTEDGE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  Params.WndParent = nullptr;
}

void TwwPopupGrid::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEACTIVATE:
      Message.Result = MA_NOACTIVATE;
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The record goes into edit before the press picks a row.
      if (FCombo) FCombo->DataLinkEdit();
      break;
    case WM_LBUTTONUP:
      // The release takes the row (the list's mouse-up tells the combo),
      // then the list closes.
      TwwDBLookupList::WndProc(Message);
      if (FCombo && FCombo->ListVisible()) FCombo->CloseUp(true);
      Message.Result = 0;
      return;
    default: break;
  }
  TwwDBLookupList::WndProc(Message);
}

// ---------------------------------------------------------------------------
// The combo

QUILLA_PUBLISHED(TwwDBCustomLookupCombo,
  Property("AutoSelect", &Self::AutoSelect, &Self::SetAutoSelect).Default(true),
  Property("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(true),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("CharCase", &Self::CharCase, &Self::SetCharCase).Default(ecNormal),
  Property("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0),
  Property("OnChange", &Self::OnChange),
  Property("Picture", &Self::Picture),
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("LookupTable", &Self::LookupTable, &Self::SetLookupTable),
  Property("LookupField", &Self::LookupField, &Self::SetLookupField),
  Property("Selected", &Self::Selected, &Self::SetSelected),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("Style", &Self::Style).Default(csDropDown),
  Property("SearchDelay", &Self::SearchDelay).Default(0),
  Property("AutoDropDown", &Self::AutoDropDown).Default(false),
  Property("ShowButton", &Self::ShowButton, &Self::SetShowButton).Default(true),
  Property("OrderByDisplay", &Self::OrderByDisplay).Default(true),
  Property("AllowClearKey", &Self::AllowClearKey).Default(false),
  Property("UseTFields", &Self::UseTFields, &Self::SetUseTFields).Default(true),
  Property("ShowMatchText", &Self::ShowMatchText).Default(false),
  Property("SeqSearchOptions", &Self::SeqSearchOptions).Default(TwwSeqSearchOptions{ssoEnabled}),
  Property("ButtonStyle", &Self::ButtonStyle, &Self::SetButtonStyle).Default(cbsDownArrow),
  Property("ButtonEffects", &Self::ButtonEffects, &Self::SetButtonEffects),
  Property("ButtonGlyph", &Self::ButtonGlyph, &Self::SetButtonGlyph).Stored(&Self::IsGlyphStored),
  Property("ButtonWidth", &Self::ButtonWidth, &Self::SetButtonWidth).Default(0),
  Property("Frame", &Self::Frame, &Self::SetFrame),
  Property("Controller", &Self::Controller, &Self::SetController),
  Property("ImageList", &Self::ImageList, &Self::SetImageList),
  Property("DisableThemes", &Self::DisableThemes).Default(false),
  Property("DropDownCount", &Self::DropDownCount).Default(8),
  Property("DropDownWidth", &Self::DropDownWidth).Default(0),
  Property("OnDropDown", &Self::OnDropDown),
  Property("OnBeforeDropDown", &Self::OnBeforeDropDown),
  Property("OnCloseUp", &Self::OnCloseUp),
  Property("OnNotInList", &Self::OnNotInList),
  Property("OnPerformCustomSearch", &Self::OnPerformCustomSearch),
  Property("OnMouseEnter", &Self::OnMouseEnter),
  Property("OnMouseLeave", &Self::OnMouseLeave))

// Watches the lookup table for a change of all its records (not for its
// moves: searching moves it all the time).
class TwwLookupTableLink : public TDataLink {
 public:
  explicit TwwLookupTableLink(TwwDBCustomLookupCombo* Combo) : FCombo(Combo) {}

 protected:
  void DataSetChanged() override { FCombo->LookupTableChanged(); }
  void DataSetScrolled(int /*Distance*/) override {}

 private:
  TwwDBCustomLookupCombo* FCombo;
};

TwwDBCustomLookupCombo::TwwDBCustomLookupCombo(TComponent* AOwner)
    : TCustomEdit(AOwner),
      FDataLink(std::make_unique<TFieldDataLink>()),
      FLookupSource(std::make_unique<TDataSource>(nullptr)),
      FSelected(std::make_unique<TStringList>()),
      FGridOptions(std::make_unique<TwwDropDownGridOptions>()),
      FPicture(std::make_unique<TwwDBPicture>(nullptr)),
      FFrame(std::make_unique<TwwEditFrame>(this)) {
  FFrame->Control = this;
  FControlStyle.Include(csReplicatable);
  FDataLink->Control = this;
  FDataLink->OnDataChange = TNotifyEvent(this, &TwwDBCustomLookupCombo::DataChange);
  FDataLink->OnEditingChange = TNotifyEvent(this, &TwwDBCustomLookupCombo::EditingChange);
  FDataLink->OnUpdateData = TNotifyEvent(this, &TwwDBCustomLookupCombo::UpdateData);
  FDataLink->OnActiveChange = TNotifyEvent(this, &TwwDBCustomLookupCombo::ActiveChange);
  FTableLink = std::make_unique<TwwLookupTableLink>(this);
  FTableLink->SetDataSource(FLookupSource.get());
  FBtnParent = new TBtnWinControl(this);
  FBtnParent->SetBounds(0, 0, std::max(GetSystemMetrics(SM_CXVSCROLL) + 4, 17), 17);
  FBtnParent->SetVisible(true);
  FBtnParent->SetParent(this);
  FButton = new TwwLookupComboButton(this);
  FButton->Combo = this;
  FButton->SetBounds(0, 0, std::max(GetSystemMetrics(SM_CXVSCROLL), 15), 17);
  FButton->SetParent(FBtnParent);
  FButton->OnClick = TNotifyEvent(this, &TwwDBCustomLookupCombo::ButtonClickEvent);
  FButtonEffects = std::make_unique<TwwComboButtonEffects>(this, FButton);
  FGrid = new TwwPopupGrid(this);
  // A row taken in the list (by the mouse or the list's keys) is accepted.
  FGrid->OnClick = TNotifyEvent(this, &TwwDBCustomLookupCombo::SelectFromList);
  SetHeight(25);
  FTimer = new TTimer(this);
  FTimer->SetEnabled(false);
  FTimer->SetInterval(200);
  FTimer->OnTimer = TNotifyEvent(this, &TwwDBCustomLookupCombo::DoSearch);
}

TwwDBCustomLookupCombo::~TwwDBCustomLookupCombo() {
  if (gOpenLookup == this) RemoveLookupHook();
  FDataLink->OnDataChange = TNotifyEvent();
  FDataLink->OnEditingChange = TNotifyEvent();
  FDataLink->OnUpdateData = TNotifyEvent();
  FDataLink->OnActiveChange = TNotifyEvent();
  FTableLink->SetDataSource(nullptr);
  FGrid->FCombo = nullptr;
  FButton->Combo = nullptr;
  SetController(nullptr);
}

void TwwDBCustomLookupCombo::Loaded() {
  TCustomEdit::Loaded();
  if (FButtonWidth == 0) FButton->SetWidth(std::max(GetSystemMetrics(SM_CXVSCROLL), 15));
  if (Parent() || Owner()) LayoutButton();
  DataChange(this);
}

void TwwDBCustomLookupCombo::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomEdit::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (FDataLink && AComponent == DataSource()) SetDataSource(nullptr);
  if (FLookupSource && AComponent == LookupTable()) SetLookupTable(nullptr);
  if (AComponent == FImageList) FImageList = nullptr;
  if (AComponent == FController) FController = nullptr;
}

void TwwDBCustomLookupCombo::SetController(TwwController* Value) {
  SetControllerFrame(FController, Value, this, FFrame.get());
}

void TwwDBCustomLookupCombo::SetImageList(TCustomImageList* Value) {
  FImageList = Value;
  if (Value) Value->FreeNotification(this);
}

void TwwDBCustomLookupCombo::SetDataSource(TDataSource* Value) {
  if (Value && Value->DataSet() && Value->DataSet() == LookupTable()) throw EInvalidOperation(kDuplicateSource);
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TwwDBCustomLookupCombo::SetDataField(const String& Value) {
  FDataLink->SetFieldName(Value);
  ActiveChange(this);
}

void TwwDBCustomLookupCombo::SetLookupTable(TDataSet* Value) {
  if (Value && DataSource() && DataSource()->DataSet() == Value) throw EInvalidOperation(kDuplicateSource);
  FLookupSource->SetDataSet(Value);
  FGrid->SetLookupTable(Value);
  if (Value) Value->FreeNotification(this);
}

void TwwDBCustomLookupCombo::SetLookupField(const String& Value) {
  FLookupField = Value;
  FGrid->SetLookupField(Value);
  // Only a missing first field is refused; a second or third that the
  // table lacks is left out.
  FGrid->ResolveLookupFields(true);
  DataChange(this);
}

void TwwDBCustomLookupCombo::SetReadOnly(bool Value) {
  FDataLink->SetReadOnly(Value);
  TCustomEdit::SetReadOnly(!CanEditValue());
}

void TwwDBCustomLookupCombo::SetUseTFields(bool Value) {
  FUseTFields = Value;
  FGrid->SetUseTFields(Value);
}

void TwwDBCustomLookupCombo::SetButtonStyle(TwwComboButtonStyle Value) {
  if (Value == FButtonStyle) return;
  FButtonStyle = Value;
  UpdateButtonGlyph();
  FButton->Invalidate();
}

TBitmap* TwwDBCustomLookupCombo::ButtonGlyph() const { return FButton->Glyph(); }

void TwwDBCustomLookupCombo::SetButtonGlyph(TBitmap* Value) {
  FButton->SetGlyph(Value);
  Invalidate();
  FButton->Invalidate();
}

void TwwDBCustomLookupCombo::SetButtonWidth(int Value) {
  if (Value == FButtonWidth) return;
  FButtonWidth = Value;
  FButton->SetWidth(Value > 0 ? Value : std::max(GetSystemMetrics(SM_CXVSCROLL), 15));
  LayoutButton();
}

// A flat or transparent arrow button shows the small drop-down glyph; an
// arrow or ellipsis button without those effects draws its face, so a
// glyph left from them goes. A custom button keeps the glyph it was given.
void TwwDBCustomLookupCombo::UpdateButtonGlyph() {
  if (FButtonStyle == cbsCustom) return;
  TBitmap glyph;
  if (FButtonStyle == cbsDownArrow && (FButtonEffects->Flat() || FButtonEffects->Transparent()))
    MakeDropDownGlyph(&glyph);
  FButton->SetGlyph(&glyph);
}

void TwwDBCustomLookupCombo::DrawButtonFace(TCanvas* Canvas, const TRect& Rect, bool& DefaultPaint,
                                            TControlState State, int ButtonState) {
  if (FButtonStyle == cbsCustom) return;
  DefaultPaint = false;
  if (FButtonStyle == cbsDownArrow) {
    DrawComboArrowButton(Canvas, Rect, ButtonState, Enabled(), State);
    return;
  }
  const bool pressed = ButtonState == cbstDown || ButtonState == cbstExclusive;
  DrawEllipsisButton(Canvas, Rect, ButtonState, Enabled(), FButton->Flat() && !pressed && !Focused(),
                     FButtonEffects->Transparent(), State);
}

void TwwDBCustomLookupCombo::RedrawButtonBackground() {
  if ((FButtonEffects->Transparent() || FButtonEffects->Flat()) && Parent() && Parent()->HandleAllocated() &&
      HandleAllocated()) {
    RECT r = HolderInParent(FBtnParent, this, 0);
    ::InvalidateRect(Parent()->Handle(), &r, FALSE);
  }
  FButton->Invalidate();
}

void TwwDBCustomLookupCombo::SetShowButton(bool Value) {
  if (Value == FBtnParent->Visible()) return;
  FBtnParent->SetVisible(Value);
  ApplyEditRect();
  Invalidate();
}

bool TwwDBCustomLookupCombo::ListVisible() { return FGrid->HandleAllocated() && IsWindowVisible(FGrid->Handle()); }

String TwwDBCustomLookupCombo::LookupValue() const { return FGrid->FValues[0]; }
String TwwDBCustomLookupCombo::LookupValue2() const { return FGrid->FValues[1]; }
String TwwDBCustomLookupCombo::LookupValue3() const { return FGrid->FValues[2]; }
String TwwDBCustomLookupCombo::DisplayText() const { return FGrid->FDisplayText; }

// The list resolves the fields (a linked field names them by its lookup
// link); without an open table they follow LookupField and Selected.
TField* TwwDBCustomLookupCombo::LookupFieldAt(int Index) {
  FGrid->ResolveLookupFields(false);
  if (FGrid->FLookupFields[0]) return Index >= 0 && Index < 3 ? FGrid->FLookupFields[Index] : nullptr;
  std::vector<String> f = SplitFields(FLookupField);
  if (Index >= static_cast<int>(f.size()) || !LookupTable()) return nullptr;
  return LookupTable()->FindField(f[Index]);
}

TField* TwwDBCustomLookupCombo::DisplayField() {
  if (!LookupTable()) return nullptr;
  FGrid->ResolveLookupFields(false);
  if (FGrid->FDisplayField) return FGrid->FDisplayField;
  if (FSelected->Count() > 0) {
    String entry = FSelected->Strings(0);
    if (TField* f = LookupTable()->FindField(Trim(entry.substr(0, entry.find('\t'))))) return f;
  }
  return LookupFieldAt(0);
}

bool TwwDBCustomLookupCombo::IsLinkedDataField() {
  TField* f = Field();
  return f && (f->Calculated() || f->Lookup());
}

bool TwwDBCustomLookupCombo::IsTextEditable() { return ListVisible() || Style == csDropDown || AutoDropDown; }

bool TwwDBCustomLookupCombo::CanEditValue() {
  bool result = true;
  if (DataSource()) {
    if (DataField().empty() || (LinkEditsField(FDataLink.get()) && IsTextEditable())) {
      result = true;
    } else if (IsLinkedDataField()) {
      result = DataSource()->State() == dsEdit || DataSource()->State() == dsInsert || DataSource()->AutoEdit;
    } else {
      // A plain field changes only once the link is editing it: a typed key
      // puts the record into edit first, and a field or dataset that cannot
      // change leaves the link where it was.
      result = false;
    }
  }
  if (!ListVisible() && Style == csDropDownList) result = result && AutoDropDown;
  if (ReadOnly()) result = false;
  return result;
}

// --- the value and the field link -------------------------------------------------------

void TwwDBCustomLookupCombo::ReadListRecord() {
  TField* display = DisplayField();
  FGrid->FDisplayText = display ? display->Text() : String();
  for (int i = 0; i < 3; ++i)
    if (TField* f = LookupFieldAt(i)) FGrid->FValues[i] = f->AsString();
  // The chosen record is the table's current one: its row in the list.
  FGrid->FSelectedRow = FGrid->DataLink()->Active() ? FGrid->DataLink()->ActiveRecord() : -1;
}

bool TwwDBCustomLookupCombo::FindValue(const String& Value, const String& FieldName, bool PerformLookup,
                                       bool CaseSensitive, bool Partial) {
  if (FInCustomSearch) return false;
  TDataSet* t = LookupTable();
  std::vector<String> names = SplitFields(FieldName);
  String field = names.empty() ? String() : names[0];
  TField* f = t ? t->FindField(field) : nullptr;
  if (names.size() == 1 && f && f->Text() == Value) {
    FGrid->Invalidate();
    return true;
  }
  String value = Value;
  if (f && f->DataType() == ftString && f->Size() > 0 && static_cast<int>(Utf8Count(value)) > f->Size())
    value = value.substr(0, Utf8Offset(value, static_cast<size_t>(f->Size())));
  if (OnPerformCustomSearch) {
    if ((f && !IsValidSearchText(f, value)) || value.empty()) {
      FGrid->Invalidate();
      return false;
    }
    bool found = false;
    FlagGuard internal(FInternalUpdate);
    DoPerformCustomSearch(FieldName, value, PerformLookup, found);
    return found;
  }
  if (!t || !t->Active() || !f || value.empty() || !IsValidSearchText(f, value)) {
    FGrid->Invalidate();
    return false;
  }
  bool found;
  if (!GlobalIntl->UseLocateMethodForSearch || f->Calculated() || f->Lookup()) {
    found = LocateFieldText(t, value, field, CaseSensitive && !f->Calculated() && !f->Lookup(),
                            Partial ? mtPartialMatchStart : mtExactMatch);
  } else if (auto* query = dynamic_cast<TwwQuery*>(t)) {
    found = QueryLocate(query, field, value, CaseSensitive, Partial);
  } else {
    TLocateOptions options;
    if (!CaseSensitive) options += TLocateOptions{loCaseInsensitive};
    if (Partial) options += TLocateOptions{loPartialKey};
    try {
      // A table kept in the order of the field is searched by halving.
      found = !CaseSensitive && OrderedByField(t, f) ? OrderedLocate(t, f, value, Partial)
                                                     : t->Locate(field, Variant(value), options);
    } catch (const EConvertError&) {
      found = false;
    }
  }
  // A find counts only when the found text holds the typed text.
  // With the one fold of every script, the locate dialog's and the filter's.
  if (found) found = dbtext::Upper(f->Text()).find(dbtext::Upper(value)) != String::npos;
  return found;
}

// A query is searched with the options its index allows: a live query by
// the case rule of the index over the field, another without case when
// partial.
bool TwwDBCustomLookupCombo::QueryLocate(TwwQuery* Query, const String& Field, const String& Value,
                                         bool CaseSensitive, bool Partial) {
  const TLocateOptions partial = Partial ? TLocateOptions{loPartialKey} : TLocateOptions{};
  const auto byText = [&] {
    return LocateFieldText(Query, Value, Field, CaseSensitive, Partial ? mtPartialMatchStart : mtExactMatch);
  };
  TCursor saved = Screen ? Screen->Cursor() : crDefault;
  if (Screen) Screen->SetCursor(crHourGlass);
  bool found = false;
  try {
    if (!(Query->RequestLive() && Query->CanModify())) {
      found = Query->Locate(Field, Variant(Value), Partial ? TLocateOptions{loCaseInsensitive, loPartialKey}
                                                           : TLocateOptions{});
    } else if (GetDataSourceProp(Query)) {
      found = byText();
    } else {
      try {
        if (FieldsMapToIndex(Query, Field, false))
          found = Query->Locate(Field, Variant(Value), partial + TLocateOptions{loCaseInsensitive});
        else if (FieldsMapToIndex(Query, Field, true))
          found = Query->Locate(Field, Variant(Value), partial);
        else
          found = byText();
      } catch (const Exception&) {
        found = byText();
      }
    }
  } catch (const EConvertError&) {
    found = false;
  }
  if (Screen) Screen->SetCursor(saved);
  return found;
}

bool TwwDBCustomLookupCombo::HasMasterLookupTable() {
  return IsGridTable(LookupTable()) && LookupTable()->MasterSource();
}

bool TwwDBCustomLookupCombo::UseValueSearch() {
  TDataSet* t = LookupTable();
  if (!IsGridTable(t) || OnPerformCustomSearch) return true;
  t->IndexDefs()->Update();
  for (int i = 0; i < t->IndexDefs()->Count(); ++i)
    if (!t->IndexDefs()->Items(i)->Fields.empty()) return false;
  return true;
}

int TwwDBCustomLookupCombo::SearchFieldIndexPosition() {
  TDataSet* t = LookupTable();
  if (!IsGridTable(t) || !t->Active() || t->IndexFieldCount() == 0) return -1;
  if (FSearchField.empty()) return 0;
  for (int i = 0; i < t->IndexFieldCount(); ++i)
    if (AnsiLowerCase(t->IndexFields(i)->FieldName) == AnsiLowerCase(FSearchField)) return i;
  return -1;
}

// The table's incremental search at an index position; at the first
// position of an index ordered by a text field the records are halved.
bool TwwDBCustomLookupCombo::IncrementalFind(const String& Text, int Position) {
  TDataSet* t = LookupTable();
  if (Position == 0 && !Text.empty() && t && t->Active() && t->IndexFieldCount() > 0 && GlobalIntl &&
      GlobalIntl->UseLocateMethodForSearch && !(GetPropInfo(t, "NarrowSearch") && GetOrdProp(t, "NarrowSearch")) &&
      IndexIsCaseInsensitive(t) && OrderedByField(t, t->IndexFields(0)))
    return OrderedLocate(t, t->IndexFields(0), Text, true);
  return TableIncrementalFind(t, Text, Position);
}

bool TwwDBCustomLookupCombo::FindIndexedValue(const String& Value, const String& FieldName, bool Partial) {
  TDataSet* t = LookupTable();
  if (!t || !t->Active()) return false;
  bool cs = SeqSearchOptions.Contains(ssoCaseSensitive);
  int masters = 0;
  bool byValue = false;
  if (HasMasterLookupTable()) {
    masters = static_cast<int>(SplitFields(t->MasterFields()).size());
    byValue = masters >= t->IndexFieldCount() || !SameText(t->IndexFields(masters)->FieldName, FieldName);
  }
  TField* f = t->FindField(FieldName);
  if (!Partial && f && dbtext::EqualNoCase(f->Text(), Value)) return true;
  if (byValue) return LocateFieldText(t, Value, FieldName, cs, Partial ? mtPartialMatchStart : mtExactMatch);
  if (HasMasterLookupTable()) return IncrementalFind(Value, masters);
  int p = SearchFieldIndexPosition();
  if (p >= 0) return IncrementalFind(Value, p);
  return FindValue(Value, FieldName, false, cs, Partial);
}

void TwwDBCustomLookupCombo::SelectSearchIndex(bool ForDisplay) {
  TDataSet* t = LookupTable();
  if (!IsTableClass(t) || TableHasQuery(t)) return;
  bool master = t->MasterSource() != nullptr;
  if (!ForDisplay) {
    if (master && !FLookupField.empty()) {
      std::vector<String> names = SplitFields(FLookupField);
      FSearchField = names.empty() ? String() : names.back();
      if (auto* table = dynamic_cast<TwwTable*>(t)) table->SetIndexForField(FLookupField);
      TField* f = t->FindField(FSearchField);
      FindIndexedValue(f ? f->Text() : String(), FSearchField, false);
    } else if (auto* table = dynamic_cast<TwwTable*>(t)) {
      table->SetIndexForField(FLookupField);
    } else if (!FLookupField.empty()) {
      t->SetIndexFieldNames(FLookupField);
    }
    return;
  }
  if (!OrderByDisplay) return;
  bool added = FSelected->Count() == 0;
  AddDisplayEntry();
  if (FSelected->Count() == 0) return;
  String entry = FSelected->Strings(0);
  String field = Trim(entry.substr(0, entry.find('\t')));
  TField* f = t->FindField(field);
  String before = f && !added ? f->Text() : String();
  if (auto* table = dynamic_cast<TwwTable*>(t)) table->SetIndexForSelected(FSelected.get());
  else SetIndexForFields(t, field);
  if (master && f) {
    FSearchField = field;
    FindIndexedValue(before, field, false);
  }
}

void TwwDBCustomLookupCombo::DoPerformCustomSearch(const String& FieldName, const String& Value, bool PerformLookup,
                                                   bool& Found) {
  if (!OnPerformCustomSearch) return;
  FlagGuard guard(FInCustomSearch);
  OnPerformCustomSearch(this, LookupTable(), FieldName, Value, PerformLookup, Found);
}

bool TwwDBCustomLookupCombo::PositionOnDataValue() { return FGrid->PositionOnDataValue(false); }

void TwwDBCustomLookupCombo::SetLookupValue(const String& Value) { AssignLookupValue(Value, false); }

void TwwDBCustomLookupCombo::AssignLookupValue(const String& Value, bool Force) {
  if (FGrid->DataLink()->Active() && FDataLink->Active() && DataSource() && DataSource()->DataSet() &&
      DataSource()->DataSet() == LookupTable())
    throw EInvalidOperation(kDuplicateSource);
  TField* display = DisplayField();
  TField* l1 = LookupFieldAt(0);
  bool same = display && l1 && display == l1;
  if (!Force && !(FGrid->FValues[0] != Value || (Text().empty() && !Value.empty()) || (same && Text() != Value)))
    return;
  if (FGrid->DataLink()->Active()) {
    // The list finds the record of the value and its display text.
    if (!FBusy) {
      FGrid->SetListValue(Value);
      FFound = Value.empty() || FGrid->FFound;
      // Without a lookup field the list holds no record: the value is kept.
      if (!FGrid->FLookupFields[0]) FGrid->FValues[0] = Value;
    }
    FlagGuard internal(FInternalUpdate);
    SetText(FGrid->FDisplayText);
    return;
  }
  FGrid->FValues[0] = Value;
  if (FLookupField.empty() && !LookupTable()) {
    SetText(Value);
  } else if (LookupTable() && !LookupTable()->Active()) {
    if (!OnPerformCustomSearch) {
      SetText(Value);
      return;
    }
    // A closed table searched by the program's own search.
    FlagGuard internal(FInternalUpdate);
    bool found = false;
    DoPerformCustomSearch(FLookupField, Value, true, found);
    if (found && display) FGrid->FDisplayText = display->Text();
  }
}

void TwwDBCustomLookupCombo::SetDisplayValue(const String& Value) {
  if (FGrid->FDisplayText == Value || !FGrid->DataLink()->Active()) return;
  FGrid->FindDisplayValue(Value);
  FlagGuard internal(FInternalUpdate);
  SetText(FGrid->FDisplayText);
}

void TwwDBCustomLookupCombo::SyncTextFromList() {
  const String kept = FGrid->FValues[0];
  FGrid->FValues[0].clear();
  const bool found = FGrid->PositionOnDataValue(false);
  TField* display = DisplayField();
  FGrid->FDisplayText = found && display ? display->Text() : String();
  {
    FlagGuard internal(FInternalUpdate);
    SetText(FGrid->FDisplayText);
  }
  FGrid->FValues[0] = kept;
}

void TwwDBCustomLookupCombo::KeyFieldNames(std::vector<String>& Names) {
  Names.clear();
  TField* f = Field();
  if (!f) return;
  if (f->Lookup()) {
    Names = SplitFields(f->KeyFields);
    return;
  }
  std::vector<String> pairs = SplitFields(LookupLinksEntryFor(f->DataSet(), f->FieldName));
  for (size_t i = 0; i < pairs.size(); i += 2) Names.push_back(pairs[i]);
}

void TwwDBCustomLookupCombo::ActiveChange(TObject* /*Sender*/) {
  TDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr;
  // At design time a field the dataset lacks is dropped.
  if (ComponentState().Contains(csDesigning) && FDataLink->Active() && ds && !DataField().empty() &&
      !ds->FindField(DataField()))
    FDataLink->SetFieldName("");
  // A linked field names the lookup fields: a lookup field by its lookup
  // keys, a calculated one by the lookup side of its lookup link.
  TField* f = Field();
  if (FDataLink->Active() && f) {
    String derived;
    if (f->Lookup()) {
      derived = f->LookupKeyFields;
    } else {
      const std::vector<String> pairs = SplitFields(LookupLinksEntryFor(ds, f->FieldName));
      for (size_t i = 1; i < pairs.size(); i += 2) derived += (derived.empty() ? "" : ";") + pairs[i];
    }
    if (!derived.empty() && derived != FLookupField) {
      FLookupField = derived;
      FGrid->SetLookupField(FLookupField);
    }
  }
  // The list looks the record's value up anew in the lookup table.
  if (FDataLink->Active() && FGrid->DataLink()->Active() && !FInCustomSearch) {
    FGrid->FValues[0].clear();
    DataChange(this);
  }
}

void TwwDBCustomLookupCombo::DataChange(TObject* /*Sender*/) {
  if (FInternalUpdate) return;
  TField* f = Field();
  if (!f || ComponentState().Contains(csLoading)) {
    if (!OnPerformCustomSearch) SetText("");
    return;
  }
  // A linked field over a detail lookup table shows its own text: its key
  // fields are partly the master's.
  if (FDataChangeNesting == 0 && HasMasterLookupTable() && IsLinkedDataField()) {
    FlagGuard internal(FInternalUpdate);
    SetText(f->AsString());
    return;
  }
  if (FDataChangeNesting == 0 && !DetailFollowsRecord()) return;
  CountGuard nesting(FDataChangeNesting);
  TField* display = DisplayField();
  if (IsLinkedDataField()) {
    // The key fields behind the field are the lookup values.
    std::vector<String> keys;
    KeyFieldNames(keys);
    for (size_t i = 0; i < 3; ++i) {
      TField* k = i < keys.size() ? f->DataSet()->FindField(keys[i]) : nullptr;
      FGrid->FValues[i] = k ? k->AsString() : String();
    }
    FGrid->FDisplayText = f->AsString();
    FlagGuard internal(FInternalUpdate);
    SetText(FGrid->FDisplayText);
  } else {
    // With more than one lookup field the record is found by all of its
    // keys: the first alone may name another record.
    if (LookupFieldAt(1) && display) {
      FGrid->PositionOnDataValue(false);
      FGrid->FDisplayText = display->Text();
      FlagGuard internal(FInternalUpdate);
      SetText(FGrid->FDisplayText);
    }
    // The same key may stand for another record now (its other keys, or the
    // table, changed): the list looks it up again.
    AssignLookupValue(f->AsString(), true);
    if (display && display == LookupFieldAt(0)) {
      FlagGuard internal(FInternalUpdate);
      SetText(f->AsString());
    }
    for (int i = 1; i < 3; ++i) {
      TField* l = LookupFieldAt(i);
      TField* d = l ? f->DataSet()->FindField(l->FieldName) : nullptr;
      if (!d) continue;
      const String was = FGrid->FValues[i];
      FGrid->FValues[i] = d->AsString();
      if (i == 1 && was != FGrid->FValues[i] && display && FGrid->FFound) {
        FGrid->FDisplayText = display->Text();
        FlagGuard internal(FInternalUpdate);
        SetText(FGrid->FDisplayText);
      }
    }
  }
  if (DataSource()->State() == dsBrowse) {
    FEntryText = Text();
    FEntryValue = FGrid->FValues[0];
  }
  if (HasMasterLookupTable() && IsLinkedDataField()) {
    FlagGuard internal(FInternalUpdate);
    SetText(f->AsString());
  }
  SetModified(false);
  if (Focused() && IsTextEditable()) SelectAll();
}

bool TwwDBCustomLookupCombo::DetailFollowsRecord() {
  TDataSet* t = LookupTable();
  if (!t || !t->Active() || !HasMasterLookupTable() || t->MasterSource() != DataSource()) return true;
  std::vector<String> masters = SplitFields(t->MasterFields());
  TField* master = masters.empty() ? nullptr : Field()->DataSet()->FindField(masters[0]);
  TField* first = t->IndexFieldCount() > 0 ? t->IndexFields(0) : nullptr;
  if (!master || !first || master->IsNull()) return true;
  return master->AsString() == first->AsString();
}

void TwwDBCustomLookupCombo::LookupTableChanged() { FGrid->DetailTableChanged(); }

void TwwDBCustomLookupCombo::EditingChange(TObject* /*Sender*/) { TCustomEdit::SetReadOnly(!CanEditValue()); }

bool TwwDBCustomLookupCombo::WriteLookupFields() {
  if (FBusy) return false;
  FlagGuard busy(FBusy);
  std::vector<String> keys;
  KeyFieldNames(keys);
  TDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr;
  if (!ds) return false;
  bool modified = keys.empty();
  for (size_t i = 0; i < keys.size() && i < 3; ++i)
    if (TField* k = ds->FindField(keys[i]))
      if (k->Text() != FGrid->FValues[i]) modified = true;
  if (!modified) return false;
  FlagGuard internal(FInternalUpdate);
  if (ds->CanModify() && !ReadOnly()) {
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    // Over a detail lookup table only the last key is the combo's: the
    // others are the master's link and stay as they are.
    size_t n = std::min<size_t>(keys.size(), 3);
    for (size_t i = HasMasterLookupTable() && n > 0 ? n - 1 : 0; i < n; ++i)
      if (TField* k = ds->FindField(keys[i]))
        if (k->Text() != FGrid->FValues[i]) k->SetText(FGrid->FValues[i]);
  }
  Invalidate();
  return true;
}

void TwwDBCustomLookupCombo::UpdateData(TObject* /*Sender*/) {
  TField* f = Field();
  if (!f) return;
  if (!FRestoring && !Text().empty() && !ListVisible()) CloseUp(true);
  if (IsLinkedDataField()) {
    if (FGrid->SelectedRow() >= 0) WriteLookupFields();
    return;
  }
  TField* display = DisplayField();
  if (display && display == LookupFieldAt(0)) {
    // Free text: what was typed is the value.
    if (f->AsString() != Text()) f->SetText(Text());
    if (FGrid->FValues[0] != Text()) FGrid->FValues[0] = Text();
  } else if (f->AsString() != FGrid->FValues[0]) {
    f->SetAsString(FGrid->FValues[0]);
  }
  if (AlwaysCopyExtraValues() || FGrid->SelectedRow() >= 0) CopyExtraValues();
}

// The data record's fields named like lookup fields 2 and 3.
TField* TwwDBCustomLookupCombo::ExtraField(int Index) {
  TField* l = LookupFieldAt(Index);
  TField* f = Field();
  return l && f ? f->DataSet()->FindField(l->FieldName) : nullptr;
}

bool TwwDBCustomLookupCombo::ExtraValuesDiffer() {
  for (int i = 1; i < 3; ++i)
    if (TField* d = ExtraField(i); d && d->AsString() != FGrid->FValues[i]) return true;
  return false;
}

bool TwwDBCustomLookupCombo::CopyExtraValues() {
  bool changed = false;
  for (int i = 1; i < 3; ++i)
    if (TField* d = ExtraField(i); d && d->AsString() != FGrid->FValues[i]) {
      d->SetAsString(FGrid->FValues[i]);
      changed = true;
    }
  return changed;
}

void TwwDBCustomLookupCombo::DataLinkEdit() {
  FlagGuard internal(FInternalUpdate);
  // A grid around the combo learns that its cell editor is starting while
  // the record goes into edit.
  bool none = false;
  auto* grid = dynamic_cast<TwwCustomDBGrid*>(Parent());
  FlagGuard starting(grid ? grid->InPlaceEditStarting : none);
  FDataLink->Edit();
}

void TwwDBCustomLookupCombo::SelectFromList(TObject* /*Sender*/) {
  FFound = true;
  if (DataSource() && !LinkEditsField(FDataLink.get()) && !Modified() && !ListVisible()) return;
  if (DataSource()) DataLinkEdit();
  if (DataSource() && !LinkEditsField(FDataLink.get()) && !IsLinkedDataField()) return;
  // A linked field's keys are not written into a read-only table's record.
  if (IsLinkedDataField()) {
    auto* table = dynamic_cast<TTable*>(DataSource() ? DataSource()->DataSet() : nullptr);
    if (ReadOnly() || (table && table->ReadOnly())) return;
  }
  FDataLink->Modify();
  {
    FlagGuard set(FSetByList);
    FInternalUpdate = true;
    SetText(FGrid->FDisplayText);
    FInternalUpdate = false;
  }
  if (IsTextEditable()) SelectAll();
  ShowEditCaret();
  FLastSearch = Text();
}

void TwwDBCustomLookupCombo::TakeListRecord() {
  if (FTimer->Enabled()) {
    DoSearch();
    return;
  }
  if (!LookupTable() || !LookupTable()->Active() || LookupTable()->IsEmpty()) return;
  // An open list takes the record of its chosen row, also when the table
  // was scrolled past it since; with no row chosen it takes nothing.
  if (ListVisible()) {
    const int row = FGrid->SelectedRow();
    if (row < 0) return;
    if (row < FGrid->DataLink()->RecordCount() && row != FGrid->DataLink()->ActiveRecord())
      FGrid->DataLink()->MoveBy(row - FGrid->DataLink()->ActiveRecord());
  }
  ReadListRecord();
  FFound = true;
}

// --- search as you type -------------------------------------------------------------

void TwwDBCustomLookupCombo::StartSearch(const String& NewText, bool AnyText) {
  if (!(ListVisible() || (ShowMatchText && CanEditValue()))) return;
  if (!AnyText && NewText == FLastSearch && Utf8Count(FLastSearch) != 1) return;
  FTimer->SetEnabled(false);
  if (SearchDelay > 0) FTimer->SetInterval(static_cast<unsigned>(SearchDelay));
  FTimer->SetEnabled(true);
}

void TwwDBCustomLookupCombo::DoSearch(TObject* /*Sender*/) {
  FTimer->SetEnabled(false);
  String text = Text();
  TDataSet* t = LookupTable();
  if (text == FLastSearch || !t || (!t->Active() && !OnPerformCustomSearch)) return;
  bool dropAfter = !ListVisible() && AutoDropDown && !text.empty();
  if (!ListVisible() && !text.empty() && (AutoDropDown || (ShowMatchText && Style == csDropDown)))
    SelectSearchIndex(true);
  TField* display = DisplayField();
  bool cs = SeqSearchOptions.Contains(ssoCaseSensitive);
  bool partial = ListVisible() || FTyped;
  bool found = FFound;
  if (UseValueSearch()) {
    if ((!SeqSearchOptions.Contains(ssoEnabled) && !OnPerformCustomSearch) || !display) return;
    if (partial || (CanEditValue() && ShowMatchText) || AutoDropDown) {
      found = FindValue(text, display->FieldName, false, cs, true);
      if (!found && display == LookupFieldAt(0)) {
        FGrid->FValues[0].clear();
        FGrid->FSelectedRow = -1;
        FFound = false;
        FLastSearch = text;
        return;
      }
    } else {
      found = FindValue(text, display->FieldName, false, cs, false);
    }
    FFound = found;
  } else {
    // Through the table's index; typing with completion searches by prefix
    // as the value path does.
    SelectSearchIndex(true);
    partial = partial || (CanEditValue() && ShowMatchText);
    int p = SearchFieldIndexPosition();
    String first = FirstIndexFieldOf(t);
    bool firstIsDisplay = display && SameText(first, display->FieldName);
    if (p == 0 && !firstIsDisplay) {
      if (SeqSearchOptions.Contains(ssoEnabled) && display) found = FindIndexedValue(text, display->FieldName, partial);
    } else if (p < 0) {
      found = FindIndexedValue(text, FSearchField, partial);
    } else if (partial) {
      found = IncrementalFind(text, p);
    } else {
      // An exact key: the index fields before the position keep the values
      // of the current record.
      std::vector<Variant> key;
      for (int i = 0; i < p && i < t->IndexFieldCount(); ++i) key.push_back(Variant(t->IndexFields(i)->Text()));
      key.push_back(Variant(text));
      try {
        switch (key.size()) {
          case 1: found = t->FindKey({key[0]}); break;
          case 2: found = t->FindKey({key[0], key[1]}); break;
          default: found = t->FindKey({key[0], key[1], key[2]}); break;
        }
      } catch (const Exception&) {
        found = false;
      }
    }
    FFound = found;
  }
  FTextBeforeSearch = text;
  if (found)
    ReadListRecord();
  else
    FGrid->FSelectedRow = -1;
  if (Utf8Count(text) > Utf8Count(FGrid->FDisplayText)) FFound = false;
  if (ShowMatchText && found && FLastSearch != kDeletedSearch) {
    int caret = SelStart();
    const int typed = caret > 0 ? std::min(caret, Length(text)) : Length(text);
    FInternalUpdate = true;
    SetText(FGrid->FDisplayText);
    FInternalUpdate = false;
    SetModified(true);
    SetSelStart(typed);
    SetSelLength(Length(FGrid->FDisplayText) - typed);
  }
  FLastSearch = text;
  if (dropAfter) {
    FTyped = true;
    DropDown();
    FTyped = false;
  }
}

// --- the drop-down ---------------------------------------------------------------------

int TwwDBCustomLookupCombo::ColumnsWidth(bool SkipLast) {
  int w = GetSystemMetrics(SM_CXHTHUMB) + 1;
  TDataSet* t = LookupTable();
  if (!t) return w;
  FGrid->Canvas()->SetFont(FGrid->Font());
  int zero = FGrid->Canvas()->TextWidth("0");
  std::vector<int> widths;
  auto add = [&](int chars, const String& title) {
    int cw = zero * chars + FGrid->GridLineWidth();
    if (FGrid->Options().Contains(loTitles)) cw = std::max(cw, FGrid->Canvas()->TextWidth(title) + 4);
    widths.push_back(cw);
  };
  if (FUseTFields) {
    for (int i = 0; i < t->FieldCount(); ++i)
      if (TField* f = t->Fields()->Fields(i); f->Visible) add(f->DisplayWidth(), f->DisplayLabel());
  } else {
    for (int i = 0; i < FSelected->Count(); ++i) {
      String line = FSelected->Strings(i);
      size_t a = line.find('\t'), b = a == String::npos ? a : line.find('\t', a + 1);
      int chars = a == String::npos ? 10 : std::atoi(line.substr(a + 1, b == String::npos ? String::npos : b - a - 1).c_str());
      add(chars, b == String::npos ? String() : line.substr(b + 1));
    }
  }
  if (SkipLast && !widths.empty()) widths.pop_back();
  for (int cw : widths) w += cw;
  return w;
}

void TwwDBCustomLookupCombo::PlaceDropDown() {
  if (Width() <= 20) return;
  RECT cr;
  GetWindowRect(Handle(), &cr);
  int h = FGrid->Height();
  int y = cr.bottom - (BorderStyle() != bsNone ? 1 : 0);
  TRect work;
  GetWorkArea(work);
  int screenH = work.bottom > work.top ? work.bottom : GetSystemMetrics(SM_CYSCREEN);
  if (screenH < y + h) {
    y = cr.top - h + 1;
    if (y < 0) y = cr.bottom - 1;
  }
  int w = DropDownWidth > 0 ? DropDownWidth : ColumnsWidth() + FGrid->ColCount() * FGrid->GridLineWidth() +
                                                   FButton->Width();
  int cx, x;
  if (DropDownAlignment == 0) {
    cx = std::max(Width() - 4, std::min(GetSystemMetrics(SM_CXSCREEN) - cr.left - 2, w));
    x = cr.left;
  } else {
    cx = std::max(Width() - 4, std::min(static_cast<int>(cr.left) + Width() - 2, w));
    x = cr.left + 1 + Width() - cx;
  }
  FGrid->SetBounds(x, y, cx, h);
  SetWindowPos(FGrid->Handle(), HWND_TOPMOST, x, y, cx, h, SWP_NOACTIVATE);
}

void TwwDBCustomLookupCombo::DropDown() {
  if (FDropping) return;
  FlagGuard dropping(FDropping);
  TField* display = DisplayField();
  if (display && display == LookupFieldAt(0) && !FTyped) FDataLink->UpdateRecord();
  // A custom search finds from what the record holds now: the record takes
  // the text first, and Esc comes back to what is shown at opening.
  if (OnPerformCustomSearch) {
    FDataLink->UpdateRecord();
    FEntryText = Text();
    FEntryValue = LookupValue();
  }
  if (OnBeforeDropDown) OnBeforeDropDown(this);
  if (!LookupTable()) {
    MessageDlg("没有指定查找表！", mtWarning, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  FGrid->SetColor(FGridOptions->Color);
  FGrid->SetTitleLines(FGridOptions->TitleLines);
  FGrid->SetTitleAlignment(FGridOptions->TitleAlignment);
  // A combo too narrow to place a list under opens none.
  if (!ListVisible() && Width() <= 20) return;
  bool positioned = false;
  if (!ListVisible()) {
    FGrid->FSelectedRow = -1;
    AddDisplayEntry();
    // Typing dropped the list on the record its search found.
    positioned = FTyped ? FFound : FGrid->PositionOnDataValue(true);
  }
  FGrid->SetUseTFields(FUseTFields);
  if (!FUseTFields) FGrid->SetSelected(FSelected.get());
  FGrid->ImageList = FImageList;
  if (OnDropDown) OnDropDown(this);
  int rows = DropDownCount > 0 ? DropDownCount : 1;
  int t = FGrid->TitleRows(), l = FGrid->Options().Contains(loRowLines) ? 1 : 0;
  FGrid->HandleNeeded();
  int rowH = FGrid->DefaultRowHeight();
  auto heightFor = [&](int r) { return (t * FGridOptions->TitleLines + r) * (rowH + l) + 3 * t + 2 + DropDownExtraHeight; };
  // The hidden list takes its size while it is being sized.
  auto sizing = std::make_unique<FlagGuard>(FGrid->FSizing);
  FGrid->SetRowsShown(rows);
  FGrid->SetHeight(heightFor(rows));
  FSaveShowHint = ShowHint();
  SetShowHint(false);
  PlaceDropDown();
  FGrid->UpdateRowCount();
  // A table with fewer records than rows gets a list of just those rows and
  // no vertical scroll bar, unless the list keeps a fixed height (a narrowing
  // table keeps its height too: its records come and go while typing).
  TDataSet* table = LookupTable();
  int records = table->Active() ? table->RecordCount() : 0;
  bool narrowing = IsGridTable(table) && GetPropInfo(table, "NarrowSearch") && GetOrdProp(table, "NarrowSearch");
  if (records < rows && !narrowing && !FGrid->Options().Contains(loFixedDropDownHeight)) {
    rows = std::max(1, records);
    FGrid->SetRowsShown(rows);
    FGrid->SetHeight(heightFor(rows));
    FlagGuard internal(FInternalUpdate);
    FGrid->SetShowVertScrollBar(false);
    FGrid->SetShowHorzScrollBar(FGrid->Width() < ColumnsWidth(true));
    PlaceDropDown();
    FGrid->UpdateRowCount();
  } else if (!FGrid->ShowVertScrollBar()) {
    FlagGuard internal(FInternalUpdate);
    FGrid->SetShowVertScrollBar(true);
  }
  sizing.reset();
  FGrid->FitColumnWidths();
  FGrid->SetVisible(true);
  // The list opens on the record's row: it is the chosen one.
  if (positioned && FGrid->DataLink()->Active()) FGrid->FSelectedRow = FGrid->DataLink()->ActiveRecord();
  SetWindowPos(FGrid->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  // Without lookup fields the text itself is the list's display text.
  if (FLookupField.empty()) FGrid->FDisplayText = Text();
  FLastSearch = FGrid->FDisplayText;
  if (CanFocus() && !Focused()) SetFocus();
  TCustomEdit::SetReadOnly(!CanEditValue());
  if (!FTyped && IsTextEditable() && !(ShowMatchText && SelStart() > 0)) SelectAll();
  // The open list's text is typed into (it searches).
  ShowEditCaret();
  if (!gLookupHook) gLookupHook = SetWindowsHookEx(WH_MOUSE, LookupHookProc, nullptr, GetCurrentThreadId());
  gOpenLookup = this;
}

void TwwDBCustomLookupCombo::AddDisplayEntry() {
  TField* display = DisplayField();
  if (FSelected->Count() > 0 || !display) return;
  FSelected->Add(display->FieldName + "\t" + std::to_string(std::max(display->DisplayWidth(), 10)) + "\t" +
                 display->DisplayLabel());
}

void TwwDBCustomLookupCombo::RestoreEntry() {
  FlagGuard restoring(FRestoring);
  FInternalUpdate = true;
  SetText(FEntryText);
  FInternalUpdate = false;
  FGrid->FValues[0] = FEntryValue;
  FGrid->FDisplayText = FEntryText;
}

// A text that OnNotInList accepted is looked up again: the event may have
// added it to the lookup table. The record found is the value taken and its
// display text is shown; without one there is nothing to store, and the
// caller gives the text at entry back.
bool TwwDBCustomLookupCombo::FindAcceptedText() {
  TField* display = DisplayField();
  TDataSet* t = LookupTable();
  const String text = Text();
  if (!display || !t || !t->Active() || text.empty()) return false;
  if (!FindValue(text, display->FieldName, false, SeqSearchOptions.Contains(ssoCaseSensitive), false)) return false;
  ReadListRecord();
  FFound = true;
  FLastSearch = text;
  FTextBeforeSearch = text;
  FlagGuard internal(FInternalUpdate);
  SetText(FGrid->FDisplayText);
  return true;
}

void TwwDBCustomLookupCombo::CloseUp(bool Accept) {
  if (FClosing) return;
  FlagGuard closing(FClosing);
  TField* display = DisplayField();
  bool freeText = display && display == LookupFieldAt(0);
  bool open = ListVisible();
  auto hide = [this] {
    if (FGrid->HandleAllocated()) ShowWindow(FGrid->Handle(), SW_HIDE);
    FGrid->SetVisible(false);
    if (gOpenLookup == this) RemoveLookupHook();
    SetShowHint(FSaveShowHint);
  };
  try {
    if (!open) {
      // The not-in-list check of a typed text.
      if (!display || Text() == FEntryText || FRestoring) return;
      if (FTimer->Enabled() || FLastSearch != Text()) {
        FLastSearch.clear();
        FTyped = true;
        DoSearch();
        FTyped = false;
      }
      bool found = FFound && !Text().empty() && dbtext::EqualNoCase(FGrid->FDisplayText, Text());
      if (Text().empty()) {
        if (AllowClearKey || freeText) FGrid->FValues[0].clear();
        FEntryText = Text();
        return;
      }
      if (!found) {
        bool accept = freeText && Style == csDropDown;
        if (OnNotInList) {
          FlagGuard restoring(FRestoring);
          accept = true;
          OnNotInList(this, LookupTable(), Text(), accept);
          PostMouseUpToActiveControl();
        }
        if (!accept) {
          RestoreEntry();
          if (Focused()) SelectAll();
          return;
        }
        if (freeText) {
          FGrid->FValues[0] = Text();
          FGrid->FDisplayText = Text();
        } else if (!FindAcceptedText()) {
          RestoreEntry();
          if (Focused()) SelectAll();
          return;
        }
      } else {
        FInternalUpdate = true;
        SetText(FGrid->FDisplayText);
        FInternalUpdate = false;
      }
      FEntryText = Text();
      return;
    }
    // A text that no lookup record holds, taken by Enter, Tab or a click.
    const bool foundAtStart = FFound;
    const bool bound = DataSource() && DataSource()->DataSet();
    bool newTaken = false, newWritten = false;
    if (Accept && !FFound && !(bound && !LinkEditsField(FDataLink.get()) && !IsLinkedDataField())) {
      hide();
      Invalidate();
      FFound = true;
      if ((Style == csDropDown && freeText) || OnNotInList) {
        bool accept = true;
        // A text shown at entry was taken before: it is not asked about again.
        if (OnNotInList && !Text().empty() && Text() != FEntryText) {
          {
            FlagGuard restoring(FRestoring);
            OnNotInList(this, LookupTable(), Text(), accept);
          }
          PostMouseUpToActiveControl();
        }
        if (!accept) {
          RestoreEntry();
          return;
        }
        newTaken = true;
        FEntryText = Text();
        if (freeText) {
          FGrid->FValues[0] = Text();
          FGrid->FDisplayText = Text();
          if (Field() && !IsLinkedDataField() && Field()->AsString() != Text()) {
            FlagGuard busy(FBusy);
            Field()->SetText(Text());
            newWritten = true;
          }
        } else if (!FindAcceptedText()) {
          RestoreEntry();
          return;
        }
      } else if (Text() != FEntryText) {
        // Only a record of the list may be chosen: the text at entry returns.
        FlagGuard internal(FInternalUpdate);
        SetText(FEntryText);
        FGrid->FDisplayText = FEntryText;
        if (!IsLinkedDataField()) FGrid->FValues[0] = FEntryValue;
      }
    }
    bool modified = false;
    if (Accept) {
      if (!DataSource() || !DataSource()->DataSet()) {
        if (FFound) {
          FInternalUpdate = true;
          SetText(freeText ? FGrid->FValues[0] : FGrid->FDisplayText);
          FInternalUpdate = false;
        }
        modified = FFound;
      } else if (IsLinkedDataField()) {
        hide();
        DataLinkEdit();
        modified = WriteLookupFields();
        FInternalUpdate = true;
        SetText(Field()->AsString());
        FInternalUpdate = false;
        SelectAll();
      } else if (Field()) {
        // The record's other keys are written before the field: writing the
        // field tells the combo of the change, which reads lookup values 2
        // and 3 back from the record.
        const bool chosen = FGrid->SelectedRow() >= 0;
        if (Field()->AsString() != FGrid->FValues[0] || (chosen && ExtraValuesDiffer())) {
          FlagGuard busy(FBusy);
          DataLinkEdit();
          if (LinkEditsField(FDataLink.get())) {
            try {
              if (chosen) modified = CopyExtraValues();
              if (Field()->AsString() != FGrid->FValues[0]) {
                Field()->SetAsString(FGrid->FValues[0]);
                modified = true;
              }
            } catch (...) {
              // A value the record refuses: an unfocused combo shows again
              // what the record holds.
              if (!Focused()) RestoreEntry();
              throw;
            }
          }
        }
        FlagGuard internal(FInternalUpdate);
        if (!modified && Style == csDropDownList && !foundAtStart) {
          // Nothing was chosen: the text at entry returns.
          SetText(FEntryText);
          if (OnNotInList && !newTaken) FGrid->FValues[0] = FEntryValue;
        } else {
          SetText(FGrid->FDisplayText);
        }
      }
      modified = modified || newWritten;
    } else {
      RestoreEntry();
    }
    hide();
    Invalidate();
    if (!IsTextEditable()) HideEditCaret();
    if (modified) {
      // The lookup table shows what a taken value may have added to it.
      if (TDataSet* t = LookupTable(); t && t->Active()) {
        auto* table = dynamic_cast<TwwTable*>(t);
        int none = 0;
        CountGuard finding(table ? table->InFindRecordCount : none);
        t->UpdateCursorPos();
        t->Resync(TResyncModes{});
      }
      FEntryText = Text();
      FEntryValue = FGrid->FValues[0];
    }
    SetModified(modified);
    if (OnCloseUp) OnCloseUp(this, LookupTable(), DataSource() ? DataSource()->DataSet() : nullptr, modified);
  } catch (...) {
    hide();
    Invalidate();
    throw;
  }
}

void TwwDBCustomLookupCombo::ForwardDragToList(TControl* Source, int X, int Y) {
  if (!ListVisible()) return;
  TPoint p = Source->ClientToScreen(TPoint{X, Y});
  POINT lp{p.x, p.y};
  ::ScreenToClient(FGrid->Handle(), &lp);
  RECT client;
  ::GetClientRect(FGrid->Handle(), &client);
  if (!PtInRect(&client, lp)) return;
  // The source lets the button go; the list takes the press and the drag.
  auto* win = dynamic_cast<TWinControl*>(Source);
  if (!win) win = Source->Parent();
  TPoint sp = win->ScreenToClient(p);
  SendMessage(win->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(sp.x, sp.y));
  if (GetCapture() == win->Handle()) ReleaseCapture();
  SendMessage(FGrid->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(lp.x, lp.y));
}

void TwwDBCustomLookupCombo::ButtonClick() {
  if (CanFocus() && !Focused()) SetFocus();
  if (ListVisible()) {
    TakeListRecord();
    if (FFound) SelectFromList();
    CloseUp(true);
  } else {
    DropDown();
  }
}

void TwwDBCustomLookupCombo::ButtonPressed() { ButtonClick(); }
void TwwDBCustomLookupCombo::ButtonClickEvent(TObject* /*Sender*/) {
  if (!FButton->PressHandled) ButtonPressed();
}
