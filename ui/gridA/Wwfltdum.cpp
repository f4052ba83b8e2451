// The filter dialog's record matcher.
#include "Wwfltdum.h"

#include <cmath>

#include "Wwcommon.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"

QUILLA_PUBLISHED(TwwDummyForm)

bool NullTokenMatches(const String& Token, const String& Value, const String& NullChar) {
  return Value.empty() && SameText(Token, NullChar);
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
      case ftLargeint: return StrToInt(Trim(Token)) == StrToInt(Trim(Value));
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

namespace {
String ValueTextOf(TField* F) {
  if (F->IsNull()) return "";
  switch (F->DataType()) {
    case ftDate: return DateToStr(F->AsDateTime());
    case ftTime: return TimeToStr(F->AsDateTime());
    case ftDateTime:
    case ftTimeStamp: return DateTimeToStr(F->AsDateTime());
    default: return F->AsString();
  }
}
}  // namespace

bool TwwDummyForm::TokenMatches(const TwwFieldInfo& C, TField* F, const String& RawToken) {
  const String& nullChar = FDialog->FieldOperators()->NullChar();
  String value = F->IsBlob() ? F->AsString() : ValueTextOf(F);
  String token = RawToken;
  if (!C.CaseSensitive) {
    value = AnsiUpperCase(value);
    token = AnsiUpperCase(token);
  }
  if (NullTokenMatches(token, value, nullChar) || (SameText(token, nullChar) && value.empty())) return true;
  if (SameText(token, nullChar)) return false;
  switch (C.MatchType) {
    case mtStart: return value.compare(0, token.size(), token) == 0;
    case mtAnywhere: return value.find(token) != String::npos;
    case mtExact:
      if (F->IsBlob()) return value == token;
      return ValuesEqual(token, value, F->DataType(), nullChar);
    case mtEnd:
      return value.size() >= token.size() && value.compare(value.size() - token.size(), token.size(), token) == 0;
    default: return false;
  }
}

bool TwwDummyForm::RangeMatches(const TwwFieldInfo& C, TField* F) {
  if (F->IsBlob()) return true;
  String start = Trim(C.MinValue), end = Trim(C.MaxValue);
  switch (F->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString: {
      String v = F->AsString();
      if (!C.CaseSensitive) {
        v = AnsiUpperCase(v);
        start = AnsiUpperCase(start);
        end = AnsiUpperCase(end);
      }
      if (!start.empty() && AnsiCompareStr(v, start) < 0) return false;
      // A value that begins with the end bound lies inside the range, whatever
      // follows (Chinese text would sort above any padding letter).
      if (!end.empty() && AnsiCompareStr(v, end) > 0 && v.compare(0, end.size(), end) != 0) return false;
      return true;
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
      int64_t v = F->AsLargeInt();
      if (!start.empty() && v < StrToInt(start)) return false;
      if (!end.empty() && v > StrToInt(end)) return false;
      return true;
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
      double v = F->AsFloat(), eps = FDialog->Rounding()->Epsilon;
      if (!start.empty() && StrToFloat(start) > v + eps) return false;
      if (!end.empty() && StrToFloat(end) < v - eps) return false;
      return true;
    }
    case ftDate:
    case ftTime: {
      double v = F->AsDateTime();
      if (!start.empty() && static_cast<double>(StrToDateTime(start)) > v) return false;
      if (!end.empty() && static_cast<double>(StrToDateTime(end)) < v) return false;
      return true;
    }
    case ftDateTime:
    case ftTimeStamp: {
      double v = F->AsDateTime();
      if (!start.empty() && static_cast<double>(StrToDateTime(start)) > v) return false;
      if (!end.empty()) {
        double e = StrToDateTime(end);
        bool hasTime = end.find(FormatSettings.TimeSeparator) != String::npos &&
                       FormatSettings.DateSeparator != FormatSettings.TimeSeparator;
        if (FormatSettings.DateSeparator == FormatSettings.TimeSeparator) hasTime = e != std::floor(e);
        if (hasTime ? v > e : v >= std::floor(e) + 1) return false;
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
