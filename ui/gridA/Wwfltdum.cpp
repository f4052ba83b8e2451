// The filter dialog's record matcher.
#include "Wwfltdum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Wwcommon.h"
#include "Wwstr.h"
#include "db/DBTables.h"
#include "rtl/Streams.h"
#include "vcl/ComCtrlsRich.h"
#include "vcl/Forms.h"
#include "wwDataSetExtras.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"

QUILLA_PUBLISHED(TwwDummyForm)

bool NullTokenMatches(const String& Token, const String& Value, const String& NullChar) {
  return Value.empty() && SameText(Token, NullChar);
}

bool DateEndHasTime(const String& End) {
  const String end = Trim(End);
  if (FormatSettings.DateSeparator == FormatSettings.TimeSeparator) {
    const double e = StrToDateTime(end);
    return e != std::floor(e);
  }
  return end.find(FormatSettings.TimeSeparator) != String::npos;
}

bool ValuesEqual(const String& Token, const String& Value, TFieldType Type, const String& NullChar) {
  if (Token == Value) return true;
  if (Type == ftString) return false;
  if (Trim(Token).empty() != Trim(Value).empty()) return false;
  if (SameText(Token, NullChar)) return false;
  try {
    switch (Type) {
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftAutoInc:
      case ftLargeint: return StrToInt64(Trim(Token)) == StrToInt64(Trim(Value));
      case ftFloat:
      case ftCurrency:
      case ftBCD:
      case ftFMTBcd: return StrToFloat(Trim(Token)) == StrToFloat(Trim(Value));
      case ftDate: return StrToDate(Trim(Token)) == StrToDate(Trim(Value));
      case ftTime: return StrToTime(Trim(Token)) == StrToTime(Trim(Value));
      case ftDateTime:
      case ftTimeStamp: return StrToDateTime(Trim(Token)) == StrToDateTime(Trim(Value));
      default: return false;
    }
  } catch (const EConvertError&) {
    return false;
  }
}

void TwwDummyForm::FilterRecord(TDataSet* DataSet, bool& Accept) {
  FDataSet = DataSet;
  Accept = true;
  bool defaultFiltering = true;
  FDialog->DoAcceptFilterRecord(DataSet, Accept, defaultFiltering);
  if (!Accept || !defaultFiltering) return;
  auto& criteria = FDialog->FieldInfo();
  for (int i = 0; i < static_cast<int>(criteria.size()); ++i) {
    TwwFieldInfo& c = criteria[i];
    if (c.FieldName.empty()) c.FieldName = FieldNameForDisplayLabel(DataSet, c.DisplayName);
    Accept = CriterionMatches(i);
    if (c.NonMatching && c.MatchType != mtRange) Accept = !Accept;
    if (!Accept) return;
  }
}


TParam* TwwDummyForm::FieldValueParam(const String& FieldName) {
  if (TwwDataSetExtras* extras = DataSetExtrasOf(FDataSet)) return extras->Filter.FilterFieldParam(FieldName);
  TField* field = FDataSet ? FDataSet->FindField(FieldName) : nullptr;
  if (!field) DatabaseError("Field '" + FieldName + "' not found");
  if (field->FieldKind == fkLookup) field = LookupLinkResultField(FDataSet, field, nullptr);
  FParam.Clear();
  FParam.DataType = ftUnknown;
  if (!field) return &FParam;
  if (FValueBuffer.empty()) FValueBuffer.resize(kNativeParamBufferSize + 1);
  FieldToNativeParam(field, &FParam, FValueBuffer.data());
  if (FParam.DataType != field->DataType()) {  // a type without native form
    FParam.DataType = field->DataType();
    FParam.Value = field->AsVariant();
  }
  if (FParam.DataType == ftTimeStamp && !ClassNameInherits(FDataSet, "TCustomADODataSet")) FParam.DataType = ftDateTime;
  return &FParam;
}

void TwwDummyForm::RichTextToPlain(char* Buffer, int& Length) {
  if (!FStream) FStream = std::make_unique<TMemoryStream>();
  FStream->Clear();
  FStream->Write(Buffer, Length);
  if (!FRichEdit) {
    // The rich edit needs a window to live in: a form that is never shown.
    auto* host = new TForm(this);
    FRichEdit = new TRichEdit(this);
    FRichEdit->SetVisible(false);
    FRichEdit->SetParent(host);
  }
  FRichEdit->SetPlainText(false);
  FStream->SetPosition(0);
  FRichEdit->Lines()->LoadFromStream(FStream.get());
  String plain = FRichEdit->Lines()->Text();
  while (!plain.empty() && (plain.back() == '\n' || plain.back() == '\r')) plain.pop_back();
  // The plain text is never longer than the rich text it came from.
  const std::size_t n = std::min<std::size_t>(plain.size(), static_cast<std::size_t>(Length));
  std::memcpy(Buffer, plain.data(), n);
  Buffer[n] = 0;
  Length = static_cast<int>(n);
}

String TwwDummyForm::MemoText(TField* F) {
  const String text = dynamic_cast<TDBDataSet*>(FDataSet) || DataSetExtrasOf(FDataSet)
                          ? FieldValueParam(F->FieldName)->AsString()
                          : F->AsString();
  const int size = std::max(GetFilterMemoSize(), 2);
  if (static_cast<int>(FMemoBuffer.size()) != size) FMemoBuffer.assign(static_cast<std::size_t>(size), 0);
  // The copy stays within the buffer, cut on a character boundary.
  std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(FMemoBuffer.data(), text.data(), n);
  FMemoBuffer[n] = 0;
  int length = static_cast<int>(n);
  if (IsRichTextField(F, false)) RichTextToPlain(FMemoBuffer.data(), length);
  return String(FMemoBuffer.data(), static_cast<std::size_t>(length));
}

namespace {
// A date field's value: false for an empty one, a null or a date text
// that is empty (which the database may hold: an empty day is no day) or
// reads as no date.
bool DateValueOf(TParam* P, double& Value) {
  if (P->IsNull()) return false;
  if (P->Value.IsString()) {
    TDateTime d;
    if (!TryStrToDateTime(Trim(P->Value.RawString()), d)) return false;
    Value = d.Val;
    return true;
  }
  Value = P->Value.AsDouble();
  return true;
}
}  // namespace

bool TwwDummyForm::FieldIsEmpty(TField* F) {
  TParam* p = FieldValueParam(F->FieldName);
  double v;
  return p->IsNull() || (wwfilterrule::IsDateType(F->DataType()) && !DateValueOf(p, v));
}

String TwwDummyForm::ValueText(TField* F) {
  TParam* p = FieldValueParam(F->FieldName);
  if (wwfilterrule::IsDateType(F->DataType())) {
    // A text that is no date (an empty one) is matched as it is.
    if (p->Value.IsString()) return p->Value.RawString();
    double v;
    return DateValueOf(p, v) ? wwfilterrule::DateMatchText(v, F->DataType()) : String();
  }
  if (F->DataType() == ftWideString) return F->AsString();
  // Money as the grid and the locate dialog show it ("5.00", a value past
  // money's range marked): the field stands on the record being matched.
  if (wwfilterrule::IsMoneyType(F->DataType())) return F->DisplayText();
  return p->AsString();
}

// An exact value of a field read as a value: a boolean by its one reading,
// a whole number as a 64-bit integer, a float within Rounding.Epsilon, money
// exactly, as the statement and the Filter text compare them.
bool TwwDummyForm::ValueMatches(const String& Token, TField* F) {
  TParam* p = FieldValueParam(F->FieldName);
  if (p->IsNull()) return false;
  const TFieldType type = F->DataType();
  try {
    if (type == ftBoolean) return wwfilterrule::BooleanValue(Token) == p->Value.AsBoolean();
    if (wwfilterrule::IsIntegerType(type)) return wwfilterrule::IntegerValue(Token, type) == p->Value.AsInt64();
    const double v = p->Value.AsDouble(), t = wwfilterrule::NumberValue(Token);
    if (wwfilterrule::IsFloatType(type)) {
      const double eps = FDialog->Rounding()->Epsilon;
      return v >= wwfilterrule::FloatLow(t, eps) && v <= wwfilterrule::FloatHigh(t, eps);
    }
    return v == t;
  } catch (const EConvertError&) {
    return false;
  }
}

bool TwwDummyForm::TokenMatches(const TwwFieldInfo& C, TField* F, const String& RawToken) {
  const String& nullChar = FDialog->FieldOperators()->NullChar();
  const bool ignoreCase = wwfilterrule::IgnoresCase(C, F->DataType());
  const String value = wwfilterrule::CaseText(F->IsBlob() ? MemoText(F) : ValueText(F), ignoreCase);
  const String token = wwfilterrule::CaseText(RawToken, ignoreCase);
  if (NullTokenMatches(token, value, nullChar) || (SameText(token, nullChar) && value.empty())) return true;
  if (SameText(token, nullChar)) return false;
  // An empty field matches no value but the null word (an empty value too),
  // as a comparison with a null finds nothing in the statement and the
  // Filter text.
  if (FieldValueParam(F->FieldName)->IsNull()) return false;
  const TFieldType type = F->DataType();
  // A boolean has no text to match by: every line reads it as a boolean.
  if (type == ftBoolean) return ValueMatches(token, F);
  switch (C.MatchType) {
    case mtStart: return value.compare(0, token.size(), token) == 0;
    case mtAnywhere: return value.find(token) != String::npos;
    case mtExact:
      if (F->IsBlob()) return value == token;
      if (wwfilterrule::IsIntegerType(type) || wwfilterrule::IsFloatType(type) || wwfilterrule::IsMoneyType(type))
        return ValueMatches(token, F);
      return ValuesEqual(token, value, type, nullChar);
    case mtEnd:
      return value.size() >= token.size() && value.compare(value.size() - token.size(), token.size(), token) == 0;
    default: return false;
  }
}

bool TwwDummyForm::RangeMatches(const TwwFieldInfo& C, TField* F) {
  if (F->IsBlob()) return true;
  String start = Trim(C.MinValue), end = Trim(C.MaxValue);
  // An empty field lies in no range, as a comparison with a null finds
  // nothing in the statement and the Filter text.
  if ((!start.empty() || !end.empty()) && FieldIsEmpty(F)) return false;
  const TFieldType type = F->DataType();
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString: {
      // Texts in the order of their characters, with case as the line says,
      // as the statement and the Filter text compare them.
      const bool ignoreCase = wwfilterrule::IgnoresCase(C, type);
      const String v = wwfilterrule::CaseText(F->AsString(), ignoreCase);
      start = wwfilterrule::CaseText(start, ignoreCase);
      end = wwfilterrule::CaseText(end, ignoreCase);
      if (!start.empty() && wwfilterrule::CompareText(v, start) < 0) return false;
      // A value that begins with the end bound lies inside the range, whatever
      // follows (Chinese text would sort above any padding letter).
      if (!end.empty() && wwfilterrule::CompareText(v, end) > 0 && v.compare(0, end.size(), end) != 0) return false;
      return true;
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
      const std::int64_t v = F->AsLargeInt();
      if (!start.empty() && v < wwfilterrule::IntegerValue(start, type)) return false;
      if (!end.empty() && v > wwfilterrule::IntegerValue(end, type)) return false;
      return true;
    }
    case ftFloat: {
      // The bounds widened by Epsilon, as the texts write them.
      const double v = F->AsFloat(), eps = FDialog->Rounding()->Epsilon;
      if (!start.empty() && v < wwfilterrule::FloatLow(wwfilterrule::NumberValue(start), eps)) return false;
      if (!end.empty() && v > wwfilterrule::FloatHigh(wwfilterrule::NumberValue(end), eps)) return false;
      return true;
    }
    case ftBoolean: {
      // False before true, each bound read as a boolean.
      const bool v = F->AsBoolean();
      if (!start.empty() && v < wwfilterrule::BooleanValue(start)) return false;
      if (!end.empty() && v > wwfilterrule::BooleanValue(end)) return false;
      return true;
    }
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
      // Money is exact: one ten-thousandth apart is another amount.
      const double v = F->AsFloat();
      if (!start.empty() && v < wwfilterrule::NumberValue(start)) return false;
      if (!end.empty() && v > wwfilterrule::NumberValue(end)) return false;
      return true;
    }
    case ftTime: {
      double v = 0;
      DateValueOf(FieldValueParam(F->FieldName), v);
      if (!start.empty() && static_cast<double>(StrToDateTime(start)) > v) return false;
      if (!end.empty() && static_cast<double>(StrToDateTime(end)) < v) return false;
      return true;
    }
    case ftDate:
    case ftDateTime:
    case ftTimeStamp: {
      double v = 0;
      DateValueOf(FieldValueParam(F->FieldName), v);
      if (!start.empty() && static_cast<double>(StrToDateTime(start)) > v) return false;
      if (!end.empty()) {
        // An end without a time of day takes its whole day.
        double e = StrToDateTime(end);
        if (DateEndHasTime(end) ? v > e : v >= std::floor(e) + 1) return false;
      }
      return true;
    }
    default: return true;
  }
}

bool TwwDummyForm::CriterionMatches(int Index) {
  TwwFieldInfo& c = FDialog->FieldInfo()[Index];
  if (!FDataSet->FindField(c.FieldName)) c.FieldName = FieldNameForDisplayLabel(FDataSet, c.DisplayName);
  TField* f = FDataSet->FindField(c.FieldName);
  if (!f) throw EDatabaseError("Field '" + c.FieldName + "' not found");
  if (c.MatchType == mtRange) return RangeMatches(c, f);
  TwwValueOperator op = FindValueOperator(c.FilterValue, FDialog->FieldOperators());
  bool result = op != voOr;
  for (const String& t : ValueTokens(c.FilterValue, FDialog->FieldOperators())) {
    bool m = TokenMatches(c, f, t);
    if (op == voOr && m) return true;
    if (op != voOr && !m) return false;
  }
  return result;
}
