// The shown-equals-stored harness's controls: each control of the platform,
// of grid family A and of the skinned library, the field it is bound to and
// how to read what it shows (grid family B's and the date pickers' are
// added from their own sources).
#include "ShownStoredRound.h"

namespace shown_stored {

// --- the controls ----------------------------------------------------------

String TextOf(TWinControl* w) { return w->Text(); }
// A memo shows its field's text (a memo field's display text is its kind).
String AsText(TWinControl*, TField* f) { return f->AsString(); }

template <class T>
std::function<TWinControl*(TForm*, const TShownContext&)> Plain() {
  return [](TForm* f, const TShownContext&) -> TWinControl* { return new T(f); };
}

// Three items, so that a step through the closed list that goes one too
// far lands on an item of its own, not on the last one again.
void AddItems(TObject* c) {
  auto* list = dynamic_cast<TStrings*>(GetObjectProp(c, "Items"));
  list->Add("Cola");
  list->Add("Juice");
  list->Add("Tea");
}

// A number edit formats what it holds with its mask once left.
// The number edit takes digits; one point where its mask has one (a point
// with no digit before it comes as "0."); a minus sign only first, once, and
// only where its mask has one. A digit past the decimals the mask shows is
// not modelled.
int NumberEditTyping(TWinControl* w, const String& text, int at, const String& typed, String& insert) {
  const String mask = dynamic_cast<TsuiNumberEdit*>(w)->Mask();
  // The full-width digits and point count as their plain ones.
  String ch = typed;
  if (ch.size() == 3 && ch.compare(0, 2, "\xEF\xBC") == 0) {
    const unsigned char last = static_cast<unsigned char>(ch[2]);
    if (last >= 0x90 && last <= 0x99) ch = String(1, static_cast<char>('0' + (last - 0x90)));
    else if (last == 0x8E) ch = ".";
  }
  insert = ch;
  const std::size_t point = text.find('.');
  if (ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9') {
    if (text.find('-') != String::npos && at == 0) return -1;
    // A digit past the decimals the mask shows is taken too: the number
    // then stays as typed when left.
    return 1;
  }
  if (ch == ".") {
    if (mask.find('.') == String::npos || point != String::npos) return 0;
    const String before = text.substr(0, static_cast<std::size_t>(at));
    if (before.empty() || before == "-") insert = "0.";
    return 1;
  }
  if (ch == "-") return mask.find('-') != String::npos && at == 0 && text.find('-') == String::npos ? 1 : 0;
  return 0;
}

// A text of digits with at most one point and a leading minus sign read
// as the number it writes, whatever its length.
bool ReadPlainNumber(const String& text, double& value) {
  const String digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
  if (digits.empty() || digits == "." || digits.find_first_not_of("0123456789.") != String::npos ||
      digits.find('.') != digits.rfind('.'))
    return false;
  value = std::strtod(text.c_str(), nullptr);
  return true;
}

// A number as the mask "0.00" writes it, worked out by the harness: its
// shortest exact decimal rounded to two places, half away from zero.
String TwoPlaces(double v) {
  const String text = FloatText(v);
  long long digits = 0;
  int scale = 0;
  if (!ReadDecimal(text, digits, scale)) return text;
  return FixedDecimal(digits, scale, 2, false);
}

bool NumberEditAfterLeave(TWinControl* w, const String& typed, String& out) {
  auto* e = dynamic_cast<TsuiNumberEdit*>(w);
  double v = 0;
  String t = typed;
  if (t.empty() || t.find_first_not_of("0123456789.-+") != String::npos) return false;
  // ".5" reads as 0.5, "5." as 5.
  String n = t;
  if (n[0] == '.') n = "0" + n;
  if (n.size() > 1 && (n[0] == '-' || n[0] == '+') && n[1] == '.') n = n.substr(0, 1) + "0" + n.substr(1);
  if (n.back() == '.') n += "0";
  (void)e;
  long long digits = 0;
  int scale = 0;
  if (!ReadDecimal(n[0] == '+' ? n.substr(1) : n, digits, scale)) return false;
  v = std::strtod(n.c_str(), nullptr);
  // The value by the mask (two places), or the number as typed where the
  // mask would show another number.
  double back = 0;
  out = FixedDecimal(digits, scale, 2, false);
  if (!ReadDecimal(out, back) || back != v) {
    out = t;
    return true;
  }
  // Zeros typed before the whole part's first digit stay in front of it
  // ("007" shows as "007", "00.5" as "00.50").
  const std::size_t sign = t[0] == '-' ? 1 : 0;
  std::size_t zeros = 0;
  while (sign + zeros + 1 < t.size() && t[sign + zeros] == '0' && isdigit(static_cast<unsigned char>(t[sign + zeros + 1])))
    ++zeros;
  out.insert(!out.empty() && out[0] == '-' ? 1 : 0, String(zeros, '0'));
  return true;
}

// The spin edit of the round holds a whole number from 1 to 10.
constexpr int kSpinMin = 1, kSpinMax = 10;
// The spin edit takes digits (the full-width ones as their plain digits)
// and minus signs anywhere; it refuses other keys with a beep.
int SpinEditTyping(TWinControl*, const String&, int, const String& typed, String& insert) {
  insert = typed;
  if (typed.size() == 3 && typed.compare(0, 2, "\xEF\xBC") == 0) {
    const unsigned char last = static_cast<unsigned char>(typed[2]);
    if (last >= 0x90 && last <= 0x99) insert = String(1, static_cast<char>('0' + (last - 0x90)));
  }
  return insert.size() == 1 && ((insert[0] >= '0' && insert[0] <= '9') || insert[0] == '-') ? 1 : 0;
}
// Once left it shows the whole number typed, held to its limits; a text
// that is no whole number (a sign alone, "5-", nothing) as its lower limit.
bool SpinEditAfterLeave(TWinControl*, const String& typed, String& out) {
  long long digits = 0;
  int scale = 0;
  const bool whole = ReadDecimal(typed, digits, scale) && scale == 0 && typed.back() != '.' &&
                     digits >= -2147483648LL && digits <= 2147483647LL;
  out = std::to_string(whole ? std::clamp<long long>(digits, kSpinMin, kSpinMax) : kSpinMin);
  return true;
}

// What the platform's grid (and the skinned one) paints in its data cells:
// each cell's field text as the drawing of the cell reads it, logged by the
// grid's drawing event while it paints itself again.
class TPaintedCells : public TObject {
 public:
  std::map<int, std::vector<std::pair<String, String>>> Rows;  // by the row's top
  void Draw(TObject*, const TRect& Rect, int, TColumn* Column, TGridDrawState) {
    TField* f = Column->Field();
    Rows[Rect.top].emplace_back(Column->FieldName(), f ? f->DisplayText() : String());
  }
};
// The Id of the record in a grid's buffer row, through its data link: how
// the row is known.
String RecordIdAt(TDataLink* Link, int Row) {
  const int active = Link->ActiveRecord();
  Link->SetActiveRecord(Row);
  const String id = Link->DataSet()->FieldByName("Id")->AsString();
  Link->SetActiveRecord(active);
  return id;
}
}  // namespace shown_stored

TShownCells PaintRows(TWinControl* Grid, TDataLink* Link, const std::function<void(bool)>& Hook,
                      const std::map<int, std::vector<std::pair<String, String>>>& Logged) {
  Hook(true);
  Grid->Invalidate();
  Grid->Update();
  shown_stored::Pump();
  Hook(false);
  TShownCells rows;
  for (const auto& [top, cells] : Logged) {
    rows.push_back(cells);
    if (static_cast<int>(rows.size()) <= Link->RecordCount())
      rows.back().emplace_back(kRecordId, shown_stored::RecordIdAt(Link, static_cast<int>(rows.size()) - 1));
  }
  return rows;
}

namespace shown_stored {

TShownCells PaintedCells(TWinControl* w) {
  auto* grid = dynamic_cast<TCustomDBGrid*>(w);
  TPaintedCells log;
  return PaintRows(grid, grid->DataLink(), [&](bool on) {
    if (on) grid->OnDrawColumnCell = TDrawColumnCellEvent(&log, &TPaintedCells::Draw);
    else grid->OnDrawColumnCell = nullptr;
  }, log.Rows);
}

// What grid family A's data rows show: the text it paints for each column,
// read while it paints each cell (on the record the painting puts in
// place for the row), logged by its drawing event.
class TGridAPaintedCells : public TObject {
 public:
  explicit TGridAPaintedCells(TwwCustomDBGrid* Grid) : FGrid(Grid) {}
  std::map<int, std::vector<std::pair<String, String>>> Rows;  // by the row's top
  void Draw(TObject*, const TRect& Rect, TField* Field, TGridDrawState) {
    for (int col = 0; Field && col < FGrid->FieldCount(); ++col)
      if (FGrid->FieldAt(col) == Field) Rows[Rect.top].emplace_back(Field->FieldName, FGrid->GetCellText(col));
  }

 private:
  TwwCustomDBGrid* FGrid;
};
TShownCells GridACells(TWinControl* w) {
  auto* grid = dynamic_cast<TwwCustomDBGrid*>(w);
  TGridAPaintedCells log(grid);
  return PaintRows(grid, grid->DataLink(), [&](bool on) {
    if (on) grid->OnDrawDataCell = TwwDrawDataCellEvent(&log, &TGridAPaintedCells::Draw);
    else grid->OnDrawDataCell = nullptr;
  }, log.Rows);
}

std::vector<TShownControl> MakeControls() {
  using K = TValueKind;
  std::vector<TShownControl> all = {
      // The platform's data-aware controls.
      {"platform_DBEdit_Name", K::Text, "Name", Plain<TDBEdit>(), TextOf, nullptr, true},
      {"platform_DBEdit_Qty", K::Number, "Qty", Plain<TDBEdit>(), TextOf},
      {"platform_DBEdit_Price", K::Number, "Price", Plain<TDBEdit>(), TextOf},
      {"platform_DBEdit_Rate", K::Number, "Rate", Plain<TDBEdit>(), TextOf},
      {"platform_DBEdit_Day", K::Date, "Day", Plain<TDBEdit>(), TextOf},
      {"platform_DBMemo_Note", K::Memo, "Note", Plain<TDBMemo>(), TextOf, AsText, true},
      {"platform_DBCheckBox_Flag", K::Bool, "Flag", Plain<TDBCheckBox>(),
       [](TWinControl* w) { return String(dynamic_cast<TDBCheckBox*>(w)->Checked() ? "checked" : "not checked"); },
       [](TWinControl*, TField* f) { return String(!f->IsNull() && f->AsBoolean() ? "checked" : "not checked"); }},
      {"platform_DBComboBox_Name", K::List, "Name",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TDBComboBox(f);
         AddItems(c);
         return c;
       },
       TextOf, nullptr, true, true},
      {"platform_DBLookupComboBox_Name", K::List, "Name",
       [](TForm* f, const TShownContext& x) -> TWinControl* {
         auto* c = new TDBLookupComboBox(f);
         SetObjectProp(c, "ListSource", x.NamesSource);
         SetStrProp(c, "KeyField", "Name");
         SetStrProp(c, "ListField", "Name");
         return c;
       },
       TextOf,
       [](TWinControl*, TField* f) {
         const String v = f->AsString();
         return String(v == "Cola" || v == "Juice" || v == "Tea" ? v : String());
       },
       false, true},
      // A lookup whose list shows a label of each name: it shows the label
      // of the name the field holds, and stores the name chosen.
      {"platform_DBLookupComboBox_NameLabelled", K::List, "Name",
       [](TForm* f, const TShownContext& x) -> TWinControl* {
         auto* c = new TDBLookupComboBox(f);
         SetObjectProp(c, "ListSource", x.LabelsSource);
         SetStrProp(c, "KeyField", "Name");
         SetStrProp(c, "ListField", "Label");
         return c;
       },
       TextOf,
       [](TWinControl*, TField* f) {
         const String v = f->AsString();
         return String(v == "Cola" ? "Cola 可乐" : v == "Juice" ? "Juice 果汁" : v == "Tea" ? "Tea 茶" : "");
       },
       false, true},
      {"platform_DBRadioGroup_Name", K::List, "Name",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TDBRadioGroup(f);
         for (const String& name : kLookupNames) c->Items()->Add(name);
         return c;
       },
       [](TWinControl* w) { return dynamic_cast<TDBRadioGroup*>(w)->Value(); },
       [](TWinControl*, TField* f) {
         const String v = f->AsString();
         return std::find(kLookupNames.begin(), kLookupNames.end(), v) != kLookupNames.end() ? v : String();
       }},
      GridControl("platform_DBGrid", Plain<TDBGrid>(), PaintedCells),
      // A money field with a display format: shown with it once left, typed
      // as plain digits.
      {"platform_DBEdit_PriceFormatted", K::Number, "Price", Plain<TDBEdit>(), TextOf, nullptr, false, false, nullptr,
       [](TField* f) { dynamic_cast<TCurrencyField*>(f)->SetDisplayFormat("¥0.00"); }},
      // Money in its currency form (the field marked as money, no display
      // format): the currency sign and the grouping of the regional
      // settings once left.
      {"platform_DBEdit_PriceCurrency", K::Number, "Price", Plain<TDBEdit>(), TextOf, nullptr, false, false, nullptr,
       [](TField* f) { dynamic_cast<TCurrencyField*>(f)->SetCurrency(true); }},
      {"platform_DBEdit_Born", K::Date, "Born", Plain<TDBEdit>(), TextOf, DateOnlyText},
      // Grid family A.
      {"gridA_wwDBEdit_Name", K::Text, "Name", Plain<TwwDBEdit>(), TextOf, nullptr, true},
      {"gridA_wwDBEdit_Qty", K::Number, "Qty", Plain<TwwDBEdit>(), TextOf},
      {"gridA_wwDBEdit_Price", K::Number, "Price", Plain<TwwDBEdit>(), TextOf},
      {"gridA_wwDBEdit_Day", K::Date, "Day", Plain<TwwDBEdit>(), TextOf},
      {"gridA_wwDBEdit_Rate", K::Number, "Rate", Plain<TwwDBEdit>(), TextOf},
      {"gridA_wwDBEdit_Note", K::Memo, "Note", Plain<TwwDBEdit>(), TextOf, AsText, true},
      {"gridA_wwDBComboBox_Name", K::List, "Name",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TwwDBComboBox(f);
         AddItems(c);
         return c;
       },
       TextOf, nullptr, true, true},
      {"gridA_wwDBCheckBox_Flag", K::Bool, "Flag", Plain<TwwDBCheckBox>(),
       [](TWinControl* w) { return String(dynamic_cast<TwwDBCheckBox*>(w)->Checked() ? "checked" : "not checked"); },
       [](TWinControl*, TField* f) { return String(!f->IsNull() && f->AsBoolean() ? "checked" : "not checked"); }},
      {"gridA_lookup_wwDBCustomLookupCombo_Name", K::List, "Name",
       [](TForm* f, const TShownContext& x) -> TWinControl* {
         auto* c = new TwwDBCustomLookupCombo(f);
         SetObjectProp(c, "LookupTable", x.Names);
         SetStrProp(c, "LookupField", "Name");
         return c;
       },
       TextOf, [](TWinControl*, TField* f) { return f->AsString(); }, false, true},
      // The lookup list on its own, bound to the field: the arrow keys
      // choose a name from the one the field holds.
      {"gridA_lookup_wwDBLookupList_Name", K::List, "Name",
       [](TForm* f, const TShownContext& x) -> TWinControl* {
         auto* c = new TwwDBLookupList(f);
         c->SetLookupTable(x.Names);
         c->SetLookupField("Name");
         return c;
       },
       [](TWinControl* w) { return dynamic_cast<TwwDBLookupList*>(w)->DisplayValue(); },
       [](TWinControl*, TField* f) {
         const String v = f->AsString();
         return std::find(kLookupNames.begin(), kLookupNames.end(), v) != kLookupNames.end() ? v : String();
       }},
      {"gridA_datetime_wwDBDateTimePicker_Day", K::Date, "Day",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TwwDBDateTimePicker(f);
         c->SetDisplayFormat("yyyy-MM-dd HH:mm");
         return c;
       },
       TextOf,
       [](TWinControl*, TField* f) { return StoredDateText(f, "yyyy-mm-dd hh:nn"); },
       false, true},
      {"gridA_datetime_wwDBDateTimePicker_DateOnly", K::Date, "Day",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TwwDBDateTimePicker(f);
         c->SetDisplayFormat("yyyy-MM-dd");
         return c;
       },
       TextOf,
       [](TWinControl*, TField* f) { return StoredDateText(f, "yyyy-mm-dd"); },
       false, true},
      {"gridA_richedit_wwDBRichEdit_Note", K::Memo, "Note", Plain<TwwDBRichEdit>(),
       [](TWinControl* w) { return dynamic_cast<TwwDBRichEdit*>(w)->GetText(); },
       [](TWinControl*, TField* f) {
         // What the stored rich text reads as, through the harness's own
         // reader (a text it cannot read shows as no text can).
         if (f->IsNull()) return String();
         String malformed;
         const String text = WithoutClosingParagraph(RichPlainText(f->AsString(), &malformed));
         return malformed.empty() ? text : "(stored rich text the reader cannot read: " + malformed + ")";
       },
       true},
      {"gridA_richedit_wwDBRichEdit_Name", K::Text, "Name", Plain<TwwDBRichEdit>(),
       [](TWinControl* w) { return dynamic_cast<TwwDBRichEdit*>(w)->GetText(); },
       [](TWinControl*, TField* f) { return f->AsString(); }, true},
      GridControl("gridA_grid_wwDBGrid", Plain<TwwDBGrid>(), GridACells),
      {"gridA_wwDBEdit_Born", K::Date, "Born", Plain<TwwDBEdit>(), TextOf, DateOnlyText},
      // Money with a display format that writes a negative value with its
      // minus after it: a text typed in that shape is read through the
      // format as a number, and that number stored.
      {"gridA_wwDBEdit_PriceMinusAfter", K::Number, "Price", Plain<TwwDBEdit>(), TextOf, nullptr, false, false, nullptr,
       [](TField* f) { dynamic_cast<TCurrencyField*>(f)->SetDisplayFormat(kMinusAfterFormat); }},
      {"gridA_wwDBEdit_PriceCurrency", K::Number, "Price", Plain<TwwDBEdit>(), TextOf, nullptr, false, false, nullptr,
       [](TField* f) { dynamic_cast<TCurrencyField*>(f)->SetCurrency(true); }},
      // The skinned library.
      {"skin_suiDBEdit_Name", K::Text, "Name", Plain<TsuiDBEdit>(), TextOf, nullptr, true},
      {"skin_suiDBEdit_Price", K::Number, "Price", Plain<TsuiDBEdit>(), TextOf},
      {"skin_suiDBEdit_Qty", K::Number, "Qty", Plain<TsuiDBEdit>(), TextOf},
      {"skin_suiDBEdit_Rate", K::Number, "Rate", Plain<TsuiDBEdit>(), TextOf},
      {"skin_suiDBEdit_Day", K::Date, "Day", Plain<TsuiDBEdit>(), TextOf},
      {"skin_suiDBEdit_Born", K::Date, "Born", Plain<TsuiDBEdit>(), TextOf, DateOnlyText},
      GridControl("skin_suiDBGrid", Plain<TsuiDBGrid>(), PaintedCells),
      {"skin_suiDBMemo_Note", K::Memo, "Note", Plain<TsuiDBMemo>(), TextOf, AsText, true},
      {"skin_suiDBComboBox_Name", K::List, "Name",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TsuiDBComboBox(f);
         AddItems(c);
         return c;
       },
       TextOf, nullptr, true, true},
      // The skinned number and spin edits hold their own value: what they
      // show once left is that value as they format it.
      {"skin_suiNumberEdit", K::Number, "",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TsuiNumberEdit(f);
         c->SetMask("0.00");
         c->SetValue(12.5);
         return c;
       },
       TextOf,
       [](TWinControl* w, TField*) {
         // The value by its mask, or the number as typed where the mask
         // would show another number (the window refuses that one).
         auto* e = dynamic_cast<TsuiNumberEdit*>(w);
         double shown = 0;
         if (ReadPlainNumber(e->Text(), shown) && shown == e->Value()) return e->Text();
         return TwoPlaces(e->Value());
       },
       true, false, NumberEditAfterLeave, nullptr, NumberEditTyping,
       [](TWinControl* w, double& v) {
         v = dynamic_cast<TsuiNumberEdit*>(w)->Value();
         return true;
       }},
      {"skin_suiSpinEdit", K::Number, "",
       [](TForm* f, const TShownContext&) -> TWinControl* {
         auto* c = new TsuiSpinEdit(f);
         c->SetMinValue(kSpinMin);
         c->SetMaxValue(kSpinMax);
         c->SetValue(5);
         return c;
       },
       TextOf,
       [](TWinControl* w, TField*) {
         // The value, or the text when it reads as that value ("09" is 9).
         auto* e = dynamic_cast<TsuiSpinEdit*>(w);
         const String text = e->Text();
         int shown = 0;
         if (!text.empty() && text.find_first_not_of("0123456789") == String::npos && text.size() < 10 &&
             (shown = std::atoi(text.c_str()), shown == e->Value()))
           return text;
         return String(std::to_string(e->Value()));
       },
       true, false, SpinEditAfterLeave, nullptr, SpinEditTyping},
  };
  AddGridBShownControls(all);
  return all;
}

std::vector<TShownControl>& Controls() {
  static std::vector<TShownControl> all = MakeControls();
  return all;
}


}  // namespace shown_stored
