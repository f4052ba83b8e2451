/*
 * Reads typed numbers exactly and reports each refusal as the message to show, an empty string
 * meaning the value passes. SplitDecimal and ParseTypedMoney do the reading for money, prices,
 * discounts and whole numbers. TNumberFieldWatch applies the checks to bound edits: Watch hooks
 * their number fields, FieldSetText holds a refused text back in FKept, Refused finds it before a
 * save, and ShowTyped returns it to the edit.
 */
#include "UTypedNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "db/DB.h"
#include "rtl/SysUtils.h"
#include "vcl/DBCtrls.h"

const char* const DiscountRefusalText = "打折比率必须是大于0且不大于1的数字(如0.88为88折)！";
const char* const DiscountDecimalsText = "打折比率最多只能有两位小数！";
const char* const AmountRefusalText = "金额输入不正确，请输入数字(最多两位小数)！";

namespace {

const char* const kNotANumber = "请输入正确的数字！";
const char* const kOutOfRange = "输入的数字超出允许范围！";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits Text (blanks around ignored) into its sign, the digits before the
// decimal point and those after it; false when it is no plain decimal
// number (letters, an exponent, several points, no digit).
bool SplitDecimal(const String& Text, bool& Negative, String& Units, String& Fraction) {
  const String text = Trim(Text);
  std::size_t i = 0;
  Negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  Units.clear();
  Fraction.clear();
  while (i < text.size() && IsDigit(text[i])) Units += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) Fraction += text[i++];
  }
  // Anything left over fails the text: "1e5" stops at the e. One side of the point may be empty,
  // so "5." and ".5" pass, but "-" or "." alone does not.
  return i == text.size() && !(Units.empty() && Fraction.empty());
}

}  // namespace

bool ParseTypedMoney(const String& Text, int Decimals, Currency& Value) {
  bool negative = false;
  String units, fraction;
  if (!SplitDecimal(Text, negative, units, fraction)) return false;
  // Decimals are counted as typed, trailing zeros included: "1.500" has three and fails where two
  // are allowed.
  if (static_cast<int>(fraction.size()) > Decimals || Decimals > 4) return false;
  // Leading zeros go first, so that the length test below measures magnitude. For "000" or no
  // digits the search gives npos, which min turns into the whole length, leaving units empty.
  units.erase(0, std::min(units.find_first_not_of('0'), units.size()));
  if (units.size() > 12) return false;  // far beyond any money column
  fraction.resize(4, '0');
  // Counts in ten-thousandths: "12.5" has its fraction padded to "5000" and gives 12 * 10000 +
  // 5000 = 125000. Twelve digits at most keep the product within 64 bits, and empty units must
  // bypass stoll, which throws on them.
  const std::int64_t raw = (units.empty() ? 0 : std::stoll(units)) * 10000 + std::stoll(fraction);
  if (raw > MaxExactMoney.Val) return false;
  Value = Currency::FromRaw(negative ? -raw : raw);
  return true;
}

int TypedDecimals(const String& Text) {
  bool negative = false;
  String units, fraction;
  return SplitDecimal(Text, negative, units, fraction) ? static_cast<int>(fraction.size()) : -1;
}

String PriceRefusal(const String& Text, Currency& Price) {
  Currency price;
  // Parsed with four decimals although two are allowed, so that "1.234" (raw 12340, remainder 40)
  // gets the message about decimals. "1.2300" leaves no remainder and passes.
  if (!ParseTypedMoney(Text, 4, price)) return "请输入正确的价格！";
  if (price.Val % 100 != 0) return "价格最多只能有两位小数！";
  if (price < Currency()) return "价格不能小于0！";
  if (price > MaxDishPrice) return "价格不能大于" + FormatCurr("0.00", MaxDishPrice) + "！";
  Price = price;
  return String();
}

String QuantityRefusal(double Quantity) {
  // The field read the decimal typed into the nearest double: a third
  // decimal leaves it well off a whole number of hundredths.
  if (!std::isfinite(Quantity) || Quantity > MaxOrderQuantity + 1e-9)
    return "数量不能大于" + FormatFloat("0.00", static_cast<long double>(MaxOrderQuantity)) + "！";
  // 1.25 gives 125, while 1.255 gives about 125.5 and is refused. The tolerance absorbs the
  // rounding of the double and stays far below the 0.1 that a third decimal adds at least.
  const double scaled = Quantity * 100;
  if (std::fabs(scaled - std::nearbyint(scaled)) > 1e-6) return "数量最多只能有两位小数！";
  return String();
}

bool IsDiscountFactor(const Currency& Factor) { return Factor > Currency() && Factor <= Currency(1); }

String DiscountRefusal(const String& Text, Currency& Factor) {
  if (TypedDecimals(Text) > 2) return DiscountDecimalsText;
  Currency factor;
  if (!ParseTypedMoney(Text, 2, factor) || !IsDiscountFactor(factor)) return DiscountRefusalText;
  Factor = factor;
  return String();
}

void ShowFactorFields(TDataSet* Set, std::initializer_list<const char*> Names) {
  if (!Set->Active()) return;
  for (const char* name : Names)
    if (auto* f = dynamic_cast<TNumericField*>(Set->FindField(name))) f->SetDisplayFormat(FactorFormat);
}

// An empty text is refused as no number. A value beyond MaxExactMoney is out of range whatever Hi
// allows, because the text is read as money first.
String WholeNumberRefusal(const String& Text, std::int64_t Lo, std::int64_t Hi) {
  const String text = Trim(Text);
  Currency value;
  if (!ParseTypedMoney(text, 0, value)) {
    // A run of digits too long to be money is still a whole number, too large.
    const bool digits = !text.empty() && text.find_first_not_of("+-0123456789") == String::npos &&
                        text.find_first_of("0123456789") != String::npos;
    return digits ? kOutOfRange : kNotANumber;
  }
  const std::int64_t v = value.Trunc();
  return v < Lo || v > Hi ? kOutOfRange : "";
}

String NumberFieldRefusal(TField* Field, const String& Text) {
  const String text = Trim(Text);
  if (auto* whole = dynamic_cast<TIntegerField*>(Field)) {
    using Limits32 = std::numeric_limits<std::int32_t>;
    using Limits64 = std::numeric_limits<std::int64_t>;
    std::int64_t lo = Limits32::min(), hi = Limits32::max();
    if (dynamic_cast<TSmallintField*>(whole)) {
      lo = -32768, hi = 32767;
    } else if (dynamic_cast<TWordField*>(whole)) {
      lo = 0, hi = 65535;
    } else if (dynamic_cast<TLargeintField*>(whole)) {
      lo = Limits64::min(), hi = Limits64::max();
    }
    // Limits set on the field replace the range of its type as a pair; both at 0 count as not set.
    if (whole->MinValue != 0 || whole->MaxValue != 0) lo = whole->MinValue, hi = whole->MaxValue;
    return WholeNumberRefusal(text, lo, hi);
  }
  if (dynamic_cast<TCurrencyField*>(Field)) {
    Currency value;
    if (ParseTypedMoney(text, 4, value)) return String();
    // The exact reading has already failed, so this double only chooses the message:
    // 99999999999999 is out of range, while 1.23456 merely has too many decimals and is reported
    // as no correct number.
    double number = 0;
    return TryStrToFloat(text, number) && std::isfinite(number) && std::fabs(number) > MaxExactMoney.ToDouble()
               ? kOutOfRange
               : kNotANumber;
  }
  if (dynamic_cast<TNumericField*>(Field)) {
    double number = 0;
    if (!TryStrToFloat(text, number)) return kNotANumber;
    return std::isfinite(number) ? "" : kOutOfRange;
  }
  return String();
}

TDBEdit* RefusedNumberEdit(TComponent* Owner, String& Refusal) {
  // A watch that watches nothing: the edits typed into and not yet posted.
  TNumberFieldWatch typed(Owner);
  // Watch(true) was never called on this local watch, so FKept is empty and only edits being typed
  // into count. Its destructor removes only its own handler, which leaves a window's longer-lived
  // watch hooked.
  return typed.Refused(Refusal);
}

// ---------------------------------------------------------------------------
// TNumberFieldWatch

void TNumberFieldWatch::Watch(bool On) {
  FKept.clear();
  const TFieldSetTextEvent mine(this, &TNumberFieldWatch::FieldSetText);
  for (int i = 0; i < FOwner->ComponentCount(); ++i) {
    auto* edit = dynamic_cast<TDBEdit*>(FOwner->Components(i));
    TField* f = edit ? edit->Field() : nullptr;
    if (!dynamic_cast<TNumericField*>(f)) continue;
    if (On)
      f->OnSetText = mine;
    else if (f->OnSetText == mine)
      f->OnSetText = TFieldSetTextEvent();
  }
}

String TNumberFieldWatch::RefusalFor(TField* Field, const String& Text) const {
  const auto listed = [Field](const std::vector<String>& Names) {
    return std::find(Names.begin(), Names.end(), Field->FieldName) != Names.end();
  };
  Currency factor;
  // A factor with decimals the field does not show is told as such, even
  // when its column could keep them.
  if (listed(FFactorFields) && TypedDecimals(Text) > 2) return DiscountDecimalsText;
  String refusal = NumberFieldRefusal(Field, Text);
  if (!refusal.empty()) return refusal;
  if (listed(FFactorFields)) return DiscountRefusal(Text, factor);
  // With a Max of 99, "0" and "99" pass and "100" is out of range. A column also listed as a
  // factor has returned above and never gets here.
  double number = 0;
  const auto count = FCountFields.find(Field->FieldName);
  if (count != FCountFields.end() && TryStrToFloat(Trim(Text), number) &&
      (number < 0 || number > static_cast<double>(count->second)))
    return kOutOfRange;
  return String();
}

void TNumberFieldWatch::FieldSetText(TField* Sender, const String& Text) {
  if (!RefusalFor(Sender, Text).empty()) {
    // The field keeps its former value, and nothing is raised while the user leaves the edit.
    FKept[Sender->FieldName] = Text;
    return;
  }
  // Without this, Refused would go on reporting the old text after the user has corrected it.
  FKept.erase(Sender->FieldName);
  Sender->SetAsString(Text);
}

TDBEdit* TNumberFieldWatch::Refused(String& Refusal) {
  for (int i = 0; i < FOwner->ComponentCount(); ++i) {
    auto* edit = dynamic_cast<TDBEdit*>(FOwner->Components(i));
    TField* f = edit ? edit->Field() : nullptr;
    if (!f) continue;
    // What is being typed is newer than what was kept when the focus left
    // the edit. A kept text counts even in an edit since disabled: it was
    // typed, and it is not in the row.
    const bool typing = edit->Enabled() && !edit->ReadOnly() && edit->DataLink()->Modified();
    const auto kept = FKept.find(f->FieldName);
    if (!typing && kept == FKept.end()) continue;
    const String text = typing ? edit->Text() : kept->second;
    // FKept holds only the text, so the message is worked out again here. Refusal is overwritten
    // for each text checked and means something only when an edit is returned.
    Refusal = RefusalFor(f, text);
    if (!Refusal.empty()) return edit;
  }
  return nullptr;
}

void TNumberFieldWatch::ShowTyped(TDBEdit* Edit) {
  TField* f = Edit->Field();
  // Edit must not be null, so test the result of Refused before passing it on. An edit without a
  // field has nothing kept and is only selected.
  const auto kept = f ? FKept.find(f->FieldName) : FKept.end();
  if (kept != FKept.end() && !Edit->DataLink()->Modified()) Edit->SetText(kept->second);
  Edit->SelectAll();
}
