/*
 * Adds shared extras to the platform's query and stored procedure: a record filter, checks before
 * posting and calculated lookup fields. Setting the filter event goes through one helper, which
 * installs it at once on an active dataset; otherwise opening the cursor prepares it first. Both
 * classes delegate to their FExtras before the inherited step runs. FieldsMapToIndex separately
 * tells whether a field list can use the current index.
 */
#include "wwquery.h"

#include "rtl/SysUtils.h"
#include "vcl/Dialogs.h"

QUILLA_PUBLISHED(TwwQuery,
  WW_DATASET_EXTRAS_PROPERTIES,
  Property("ValidateWithMask", &Self::ValidateWithMask, &Self::SetValidateWithMask).Default(true))

QUILLA_PUBLISHED(TwwStoredProc,
  WW_DATASET_EXTRAS_PROPERTIES,
  Property("ValidateWithMask", &Self::ValidateWithMask, &Self::SetValidateWithMask).Default(true))

QUILLA_PUBLISHED(TwwDataSource)

namespace {

const char* kLiveQueryFilter =
    "SQL 语句中含有 Where 子句的可更新查询不能在本地筛选。"
    "要在本地筛选这个查询，须把它的 RequestLive 属性设为 False。";

// Stores the event; on an active dataset installs it (or removes it) and
// warns when no filter resulted.
void SetDataSetFilter(TDataSet* DataSet, TwwDataSetExtras& Extras, TwwFilterEvent Value, const char* Refused) {
  if (!Value) {
    Extras.SetOnFilter(Value, true);
    return;
  }
  // On a closed dataset the event is only stored, and OpenCursor prepares the filter later.
  if (!Extras.SetOnFilter(Value, DataSet->Active())) WarnLocalFilterRefused(Refused);
}

}  // namespace

void WarnLocalFilterRefused(const String& Message) {
  MessageDlg(Message, mtWarning, TMsgDlgButtons{mbOK}, 0);
}

// --- TwwQuery -------------------------------------------------------------------

TwwQuery::TwwQuery(TComponent* AOwner) : TQuery(AOwner) {}

// FExtras is destroyed before the base class destructor runs, so the event is cleared first and
// the base can no longer call it.
TwwQuery::~TwwQuery() { OnFilterRecord = TFilterRecordEvent(); }

void TwwQuery::SetOnFilter(TwwFilterEvent Value) {
  SetDataSetFilter(this, FExtras, Value, kLiveQueryFilter);
}

void TwwQuery::OpenCursor(bool InfoQuery) {
  if (!InfoQuery) FExtras.PrepareFilter();
  TQuery::OpenCursor(InfoQuery);
  // The answer table is written after the inherited open, as it takes its rows from the open
  // query.
  if (!InfoQuery) SetQBEAnswerTable(this, SQL()->Text(), AnswerTable);
}

void TwwQuery::DoBeforePost() {
  FExtras.ValidateBeforePost();
  TQuery::DoBeforePost();
}

void TwwQuery::DoOnCalcFields() {
  FExtras.CalcLookupFields();
  TQuery::DoOnCalcFields();
}

// --- TwwStoredProc ------------------------------------------------------------------

TwwStoredProc::TwwStoredProc(TComponent* AOwner) : TStoredProc(AOwner) {}

TwwStoredProc::~TwwStoredProc() { OnFilterRecord = TFilterRecordEvent(); }

void TwwStoredProc::SetOnFilter(TwwFilterEvent Value) { SetDataSetFilter(this, FExtras, Value, kLiveQueryFilter); }

void TwwStoredProc::OpenCursor(bool InfoQuery) {
  if (!InfoQuery) FExtras.PrepareFilter();
  TStoredProc::OpenCursor(InfoQuery);
}

void TwwStoredProc::DoBeforePost() {
  FExtras.ValidateBeforePost();
  TStoredProc::DoBeforePost();
}

void TwwStoredProc::DoOnCalcFields() {
  FExtras.CalcLookupFields();
  TStoredProc::DoOnCalcFields();
}

// --- FieldsMapToIndex -----------------------------------------------------------------

bool FieldsMapToIndex(TDataSet* DataSet, const String& Fields, bool CaseSensitive) {
  std::vector<TField*> fields;
  DataSet->GetFieldList(fields, Fields);
  if (fields.empty() || static_cast<int>(fields.size()) > DataSet->IndexFieldCount()) return false;
  bool text = false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Position counts: with an index on Name;City, "Name" and "Name;City" match, but "City" does
    // not.
    if (DataSet->IndexFields(static_cast<int>(i)) != fields[i]) return false;
    text = text || IsTextualFieldType(fields[i]->DataType());
  }
  // Text keys of the database compare without regard to case unless the
  // index names its own case rule.
  bool caseInsensitive = true;
  if (DataSet->IndexFieldNames().empty() && !DataSet->IndexName().empty()) {
    TIndexDef* def = DataSet->IndexDefs()->Find(DataSet->IndexName());
    caseInsensitive = def->Options.Contains(ixCaseInsensitive);
  }
  // Without a text field the case rule has no effect, so the leading-field match alone decides.
  return !text || caseInsensitive == !CaseSensitive;
}
