#include "UTypedNumber.h"

#include <cmath>
#include <limits>

#include "db/DB.h"
#include "rtl/SysUtils.h"
#include "vcl/DBCtrls.h"

const char* const DiscountRefusalText = "打折比率必须是大于0且不大于1的数字(如0.88为88折)！";

namespace {

const char* const kNotANumber = "请输入正确的数字！";
const char* const kOutOfRange = "输入的数字超出允许范围！";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseTypedMoney(const String& Text, int Decimals, Currency& Value) {
  const String text = Trim(Text);
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  String units, fraction;
  while (i < text.size() && IsDigit(text[i])) units += text[i++];
  const bool point = i < text.size() && text[i] == '.';
  if (point) {
    ++i;
    while (i < text.size() && IsDigit(text[i])) fraction += text[i++];
  }
  if (i != text.size() || (units.empty() && fraction.empty())) return false;
  if (static_cast<int>(fraction.size()) > Decimals || Decimals > 4) return false;
  units.erase(0, std::min(units.find_first_not_of('0'), units.size()));
  if (units.size() > 12) return false;  // far beyond any money column
  fraction.resize(4, '0');
  const std::int64_t raw = (units.empty() ? 0 : std::stoll(units)) * 10000 + std::stoll(fraction);
  if (raw > MaxExactMoney.Val) return false;
  Value = Currency::FromRaw(negative ? -raw : raw);
  return true;
}

String PriceRefusal(const String& Text, Currency& Price) {
  Currency price;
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
  const double scaled = Quantity * 100;
  if (std::fabs(scaled - std::nearbyint(scaled)) > 1e-6) return "数量最多只能有两位小数！";
  return String();
}

bool IsDiscountFactor(const Currency& Factor) { return Factor > Currency() && Factor <= Currency(1); }

bool ParseDiscount(const String& Text, Currency& Factor) {
  Currency factor;
  if (!ParseTypedMoney(Text, 4, factor) || !IsDiscountFactor(factor)) return false;
  Factor = factor;
  return true;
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
    if (whole->MinValue != 0 || whole->MaxValue != 0) lo = whole->MinValue, hi = whole->MaxValue;
    Currency value;
    if (!ParseTypedMoney(text, 0, value)) {
      // A run of digits too long to be money is still a whole number, too large.
      const bool digits = !text.empty() && text.find_first_not_of("+-0123456789") == String::npos &&
                          text.find_first_of("0123456789") != String::npos;
      return digits ? kOutOfRange : kNotANumber;
    }
    const std::int64_t v = value.Trunc();
    return v < lo || v > hi ? kOutOfRange : "";
  }
  if (dynamic_cast<TCurrencyField*>(Field)) {
    Currency value;
    if (ParseTypedMoney(text, 4, value)) return String();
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
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    auto* edit = dynamic_cast<TDBEdit*>(Owner->Components(i));
    if (!edit || !edit->Field() || !edit->Enabled() || edit->ReadOnly() || !edit->DataLink()->Modified()) continue;
    Refusal = NumberFieldRefusal(edit->Field(), edit->Text());
    if (!Refusal.empty()) return edit;
  }
  return nullptr;
}
