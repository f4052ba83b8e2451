#include "DbEngine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "DbText.h"

namespace {

// An exact amount in ten-thousandths as the text of its number ("12.5").
String MoneyText(std::int64_t v) {
  const bool negative = v < 0;
  const std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  String s = std::to_string(a / 10000);
  std::uint64_t frac = a % 10000;
  if (frac) {
    char digits[8];
    std::snprintf(digits, sizeof digits, ".%04llu", static_cast<unsigned long long>(frac));
    String f = digits;
    while (f.back() == '0') f.pop_back();
    s += f;
  }
  return negative ? "-" + s : s;
}

}  // namespace

TJetKind JetKindOfDeclType(const String& declType, int* width) {
  String t = dbtext::Upper(dbtext::Trim(declType));
  if (width) *width = 0;
  if (t.empty()) return TJetKind::Unknown;
  auto starts = [&](const char* p) { return t.rfind(p, 0) == 0; };
  // Binary and long text names go first: "LONGBINARY" and "LONGTEXT" also
  // start with the integer type's "LONG".
  if (starts("MEMO") || starts("LONGTEXT") || starts("NOTE") || starts("LONGCHAR") || starts("HYPERLINK"))
    return TJetKind::Memo;
  if (starts("BLOB") || starts("LONGBINARY") || starts("IMAGE") || starts("OLEOBJECT") || starts("BINARY") ||
      starts("VARBINARY"))
    return TJetKind::Blob;
  if (starts("TEXT") || starts("VARCHAR") || starts("CHAR") || starts("NVARCHAR") || starts("STRING") ||
      starts("ALPHANUMERIC")) {
    auto open = t.find('(');
    int n = 255;
    if (open != String::npos) n = std::atoi(t.c_str() + open + 1);
    if (width) *width = n > 0 ? n : 255;
    return TJetKind::Text;
  }
  if (starts("COUNTER") || starts("AUTOINCREMENT") || starts("AUTONUMBER")) return TJetKind::AutoNumber;
  if (starts("CURRENCY") || starts("MONEY")) return TJetKind::Currency;
  if (starts("BOOLEAN") || starts("BIT") || starts("YESNO") || starts("LOGICAL")) return TJetKind::Boolean;
  if (starts("BYTE") || starts("TINYINT")) return TJetKind::Byte;
  if (starts("SHORT") || starts("SMALLINT")) return TJetKind::Short;
  if (starts("LONG") || starts("INTEGER") || starts("INT")) return TJetKind::Long;
  if (starts("BIGINT")) return TJetKind::Largeint;
  if (starts("SINGLE")) return TJetKind::Single;
  if (starts("DOUBLE") || starts("FLOAT") || starts("REAL") || starts("NUMERIC") || starts("DECIMAL"))
    return TJetKind::Double;
  if (starts("DATETIME") || starts("DATE") || starts("TIME")) return TJetKind::DateTime;
  return TJetKind::Unknown;
}

const TDbColumnInfo* TDbTableInfo::Find(const String& column) const {
  for (const auto& c : Columns)
    if (dbtext::EqualNoCase(c.Name, column)) return &c;
  return nullptr;
}

// A stored value as the field of its Jet kind reads it. Type is the
// storage class (packed::Integer ...); I, D and Text hold the value.
Variant JetValue(TJetKind kind, int type, std::int64_t i, double d, std::string_view text) {
  if (type == packed::Null) return Null();
  if (type == packed::Money) {
    // An exact amount (a server's numeric): money as it is; anything else
    // reads it as the number it is.
    if (kind == TJetKind::Currency) return Variant(Currency::FromRaw(i));
    if (kind == TJetKind::Text || kind == TJetKind::Memo || kind == TJetKind::Blob) return Variant(MoneyText(i));
    d = static_cast<double>(i) / 10000.0;
    type = packed::Float;
    i = 0;
  }
  auto asDouble = [&] {
    if (type == packed::Integer) return static_cast<double>(i);
    if (type == packed::Float) return d;
    double v = 0;
    return dbtext::ParseNumber(text, v, false) ? v : 0.0;
  };
  switch (kind) {
    case TJetKind::Text:
    case TJetKind::Memo:
      if (type == packed::Integer) return Variant(std::to_string(i));
      if (type == packed::Float) return Variant(dbtext::FloatText(d));
      return Variant(String(text));
    case TJetKind::Boolean:
      if (type == packed::Text) {
        if (dbtext::EqualNoCase(text, "true")) return Variant(true);
        if (dbtext::EqualNoCase(text, "false")) return Variant(false);
      }
      return Variant(asDouble() != 0);
    case TJetKind::Byte:
    case TJetKind::Short:
    case TJetKind::Long:
    case TJetKind::AutoNumber:
      if (type == packed::Integer) return Variant(static_cast<int>(i));
      return Variant(static_cast<int>(std::llround(asDouble())));
    case TJetKind::Largeint:
      if (type == packed::Integer) return Variant(static_cast<long long>(i));
      return Variant(static_cast<long long>(std::llround(asDouble())));
    case TJetKind::Single:
    case TJetKind::Double:
      return Variant(asDouble());
    case TJetKind::Currency: {
      Currency c;
      // A text is an amount only when it is a number whole ("12.5"): a
      // date, a sign of currency or a decimal comma is not read as the
      // number it begins with.
      double number = 0;
      if (type != packed::Integer && type != packed::Float && !dbtext::ParseNumber(text, number, true))
        return Variant(String(text));
      if (type == packed::Integer ? dbtext::MoneyFromStored(static_cast<std::int64_t>(i), c)
                                 : dbtext::MoneyFromStored(type == packed::Float ? d : number, c))
        return Variant(c);
      // A number past money's range, or a text that is no amount (another
      // program wrote them), is handed on as a text, so that its row still
      // reads; the money field marks it (TCurrencyField::StoredOutOfRange).
      return Variant(type == packed::Integer ? String(std::to_string(i)) : dbtext::FloatText(asDouble()));
    }
    case TJetKind::DateTime: {
      if (type == packed::Text) {
        double dt;
        if (dbtext::ParseDateTime(text, dt)) return Variant::FromDateTime(dt);
        // A text that is no date ('2026-02-29 00:00:00') is read as the
        // text it is, not as nothing: it shows, and written back it stays.
        return Variant(String(text));
      }
      return Variant::FromDateTime(asDouble());
    }
    case TJetKind::Blob:
      if (type == packed::Integer) return Variant(std::to_string(i));
      if (type == packed::Float) return Variant(dbtext::FloatText(d));
      return Variant(String(text));
    case TJetKind::Unknown:
      break;
  }
  switch (type) {
    case packed::Integer:
      if (i >= INT32_MIN && i <= INT32_MAX) return Variant(static_cast<int>(i));
      return Variant(static_cast<long long>(i));
    case packed::Float: return Variant(d);
    default: return Variant(String(text));
  }
}

namespace {

// A column of a packed row as it was stored: its storage class (Null for a
// Null column) and its value.
struct TPackedCell {
  int Type = packed::Null;
  std::int64_t I = 0;
  double D = 0;
  std::string_view Text;
};

TPackedCell PackedCell(const unsigned char* row, int column) {
  std::uint32_t offset;
  if (row[0] == 2) {
    std::uint16_t narrow;
    std::memcpy(&narrow, row + 1 + static_cast<std::size_t>(column) * 2, 2);
    offset = narrow;
  } else {
    std::memcpy(&offset, row + 1 + static_cast<std::size_t>(column) * 4, 4);
  }
  TPackedCell cell;
  if (offset == 0) return cell;
  const unsigned char* p = row + offset;
  switch (*p) {
    case packed::Integer:
      cell.Type = packed::Integer;
      std::memcpy(&cell.I, p + 1, 8);
      break;
    case packed::Float:
      cell.Type = packed::Float;
      std::memcpy(&cell.D, p + 1, 8);
      break;
    case packed::Money:
      cell.Type = packed::Money;
      std::memcpy(&cell.I, p + 1, 8);
      break;
    case packed::Text:
    case packed::Blob: {
      // Blobs are read as texts of their bytes.
      std::uint32_t len;
      std::memcpy(&len, p + 1, 4);
      cell.Type = packed::Text;
      cell.Text = std::string_view(reinterpret_cast<const char*>(p + 5), len);
      break;
    }
    default:
      break;
  }
  return cell;
}

}  // namespace

Variant UnpackValue(const unsigned char* row, int column, TJetKind kind) {
  const TPackedCell cell = PackedCell(row, column);
  return JetValue(kind, cell.Type, cell.I, cell.D, cell.Text);
}

TPlainValue PlainValue(const unsigned char* row, int column, TJetKind kind) {
  const TPackedCell cell = PackedCell(row, column);
  TPlainValue plain;
  if (cell.Type == packed::Null) {
    plain.Kind = TPlainValue::Null;
    return plain;
  }
  // The cases where JetValue's Variant holds the stored value unchanged (or
  // a currency amount rounded from it); the rest are left to JetValue.
  switch (kind) {
    case TJetKind::Text:
    case TJetKind::Memo:
      if (cell.Type == packed::Text) plain.Kind = TPlainValue::Text, plain.Chars = cell.Text;
      break;
    case TJetKind::Byte:
    case TJetKind::Short:
    case TJetKind::Long:
    case TJetKind::AutoNumber:
      if (cell.Type == packed::Integer) plain.Kind = TPlainValue::Whole, plain.Int = static_cast<int>(cell.I);
      break;
    case TJetKind::Largeint:
      if (cell.Type == packed::Integer) plain.Kind = TPlainValue::Whole, plain.Int = cell.I;
      break;
    case TJetKind::Currency:
      if (cell.Type == packed::Money) {
        plain.Kind = TPlainValue::Money, plain.Int = cell.I;
        break;
      }
      if (cell.Type == packed::Integer || cell.Type == packed::Float) {
        Currency c;
        if (cell.Type == packed::Integer ? dbtext::MoneyFromStored(static_cast<std::int64_t>(cell.I), c)
                                        : dbtext::MoneyFromStored(cell.D, c))
          plain.Kind = TPlainValue::Money, plain.Int = c.Val;
      }
      break;
    default:
      break;
  }
  return plain;
}

