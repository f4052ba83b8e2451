// The family's query, stored procedure and data source components: the
// platform's query and stored procedure with the lists the grids and edit
// controls read, the record filter event and picture-mask checks before
// posting; the data source adds nothing.
#pragma once

#include "db/DBTables.h"
#include "wwDataSetExtras.h"

class TwwQuery : public TQuery {
  QUILLA_CLASS(TwwQuery, TQuery)
 public:
  explicit TwwQuery(TComponent* AOwner);
  ~TwwQuery() override;

  WW_DATASET_EXTRAS_MEMBERS
  bool ValidateWithMask() const { return FExtras.ValidateWithMask; }
  void SetValidateWithMask(bool Value) { FExtras.ValidateWithMask = Value; }
  // Stores the event; on an open query it is installed at once.
  void SetOnFilter(TwwFilterEvent Value);
  bool IsSequenced() const override { return !FExtras.OnFilter && TQuery::IsSequenced(); }
  // The table the rows are written to after opening (set in code only).
  String AnswerTable;

 protected:
  void OpenCursor(bool InfoQuery) override;
  void DoBeforePost() override;
  void DoOnCalcFields() override;

 private:
  TwwDataSetExtras FExtras{this, false};
};

class TwwStoredProc : public TStoredProc {
  QUILLA_CLASS(TwwStoredProc, TStoredProc)
 public:
  explicit TwwStoredProc(TComponent* AOwner);
  ~TwwStoredProc() override;

  WW_DATASET_EXTRAS_MEMBERS
  bool ValidateWithMask() const { return FExtras.ValidateWithMask; }
  void SetValidateWithMask(bool Value) { FExtras.ValidateWithMask = Value; }
  void SetOnFilter(TwwFilterEvent Value);
  bool IsSequenced() const override { return !FExtras.OnFilter && TStoredProc::IsSequenced(); }

 protected:
  void OpenCursor(bool InfoQuery) override;
  void DoBeforePost() override;
  void DoOnCalcFields() override;

 private:
  // The stored procedure's record filter ignores its options.
  TwwDataSetExtras FExtras{this, true};
};

class TwwDataSource : public TDataSource {
  QUILLA_CLASS(TwwDataSource, TDataSource)
 public:
  explicit TwwDataSource(TComponent* AOwner = nullptr) : TDataSource(AOwner) {}
};

// Whether the fields (";"-separated; an unknown name raises the field-not-
// found error) are the leading fields of the dataset's current index, and
// the index compares text as asked (without regard to case unless
// CaseSensitive).
bool FieldsMapToIndex(TDataSet* DataSet, const String& Fields, bool CaseSensitive);

// Shows the warning for a record filter the dataset could not install.
void WarnLocalFilterRefused(const String& Message);
