/*
 * Lets an event decide, record by record, what a dataset shows. SetOnFilter stores the event and
 * registers a cursor filter that calls FilterRecordCallback, whose 1 or 0 shows or hides the
 * record. FInFilter marks the event itself, FInCallback the whole callback, including the Escape
 * handling after it. FilterFieldParam hands out field values through one shared parameter, so each
 * call overwrites the last result.
 */
#include "wwLocalFilter.h"

#include "Wwcommon.h"
#include "Wwstr.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"

TwwLocalFilter::TwwLocalFilter(TDataSet* DataSet, bool Short) : FDataSet(DataSet), FShort(Short) {}

TwwLocalFilter::~TwwLocalFilter() {
  // The installed filter captures this object, so it must go first; the dataset therefore has to
  // outlive this object.
  if (FHandle) FDataSet->DropCursorFilter(FHandle);
}

void TwwLocalFilter::SetOnFilter(TFilterEvent Value) {
  FOnFilter = std::move(Value);
  InstallFilterCallback(static_cast<bool>(FOnFilter));
}

void TwwLocalFilter::SetOnFilterOptions(TwwOnFilterOptions Value) {
  // Compared before FOptions is overwritten, so only a real change from on to off counts.
  bool disabling = FOptions.Contains(ofoEnabled) && !Value.Contains(ofoEnabled);
  FOptions = Value;
  // Switched off from inside a read (Escape): that read shows the rest.
  if (disabling && FDataSet->Active() && FOnFilter && !FInCallback) Refetch();
}

// The dataset reads its records again through its filters; its Filter text
// and the application's OnFilterRecord stay as they are.
void TwwLocalFilter::Refetch() {
  if (!FDataSet->Active()) return;
  FDataSet->RefilterRecords();
  RestoreFilterCursor();
}

// The event is a record filter of the engine's, apart from the dataset's
// Filtered, Filter and OnFilterRecord: it filters whatever they say.
bool TwwLocalFilter::InstallFilterCallback(bool WithCallback) {
  // The old filter is dropped before a new one is added, so at most one is installed at a time.
  if (FHandle) {
    FDataSet->DropCursorFilter(FHandle);
    FHandle = 0;
  }
  if (WithCallback) FHandle = FDataSet->AddCursorFilter([this](TDataSet*) { return FilterRecordCallback() == 1; });
  Refetch();
  return true;
}

int TwwLocalFilter::FilterRecordCallback() {
  // FInFilter is set when the event itself causes records to be read; these are accepted without
  // calling the event again.
  if (FDataSet->ComponentState().Contains(csDestroying) || !FOnFilter || FInFilter) return 1;
  if (!FShort && !FOptions.Contains(ofoEnabled)) return 1;
  struct Flag {
    explicit Flag(bool& f) : F(f) { F = true; }
    ~Flag() { F = false; }
    bool& F;
  } inCallback(FInCallback);
  bool accept = true;
  FInFilter = true;
  try {
    FOnFilter(FDataSet, accept);
  } catch (...) {
    // Left set, the flag would make every later record pass unfiltered.
    FInFilter = false;
    throw;
  }
  FInFilter = false;
  if (FShort) return accept ? 1 : 0;
  if (FOptions.Contains(ofoShowHourGlass) && !FHourGlass && !accept) {
    if (Screen->Cursor() != crHourGlass) Screen->SetCursor(crHourGlass);
    FHourGlass = true;
  }
  if (FOptions.Contains(ofoCancelOnEscape)) {
    // Escape is checked on every 100th call. The count goes from 31999 to 0, itself a multiple of
    // 100, so the spacing holds across the wrap.
    FCalls = FCalls >= 31999 ? 0 : FCalls + 1;
    if (FCalls % 100 == 0 && CheckFilterEscape(FDataSet)) {
      TwwOnFilterOptions o = FOptions;
      o -= TwwOnFilterOptions{ofoEnabled};
      // FInCallback is still set, so this does not start a second read inside the current one.
      // Later records pass at the ofoEnabled test, while this one keeps the event's verdict.
      SetOnFilterOptions(o);
      if (OnFilterEscape) OnFilterEscape(FDataSet);
    }
  }
  return accept ? 1 : 0;
}

void TwwLocalFilter::RestoreFilterCursor() {
  if (FOptions.Contains(ofoShowHourGlass) && FHourGlass && Screen->Cursor() != crArrow) {
    Screen->SetCursor(crArrow);
    FHourGlass = false;
  }
}

TParam* TwwLocalFilter::FilterFieldParam(const String& FieldName) {
  TField* field = FDataSet->FindField(FieldName);
  if (!field) DatabaseError("Field '" + FieldName + "' not found", FDataSet);
  if (FFieldBuffer.empty()) FFieldBuffer.resize(std::max(GetFilterMemoSize(), kNativeParamBufferSize) + 1);
  std::fill_n(FFieldBuffer.begin(), 4, 0);
  char* text = reinterpret_cast<char*>(FFieldBuffer.data());
  const TFieldType type = field->DataType();
  if (type == ftMemo || type == ftFmtMemo || type == ftWideMemo || type == ftBlob) {
    int n = ReadBlobText(FDataSet, field, text, GetFilterMemoSize());
    FParam.DataType = ftString;
    FParam.Value = String(text, static_cast<std::size_t>(n));
    return &FParam;
  }
  if (IsCalcOrLookupField(field)) {
    // The lookup reads its link fields through this same method, overwriting FParam, so the result
    // is stored only afterwards.
    TField* result = LookupLinkResultField(FDataSet, field, [this](const String& n) { return FilterFieldParam(n); });
    if (result) {
      FParam.DataType = result->DataType();
      FieldToNativeParam(result, &FParam, FFieldBuffer.data());
    }
    return &FParam;
  }
  // The type is set before the null test, so a null field still gives a typed parameter.
  FParam.DataType = type == ftAutoInc ? ftInteger : type;
  if (field->IsNull()) FParam.Clear();
  else if (type == ftBCD) FParam.Value = field->AsCurrency();
  else FParam.Value = field->AsVariant();
  return &FParam;
}
