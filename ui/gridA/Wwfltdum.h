// The record matcher of the filter dialog: every record of a locally
// filtered dataset is tested against the dialog's criteria in order.
#pragma once

#include "db/DB.h"
#include "wwfltdlg.h"

class TwwDummyForm : public TComponent {
  QUILLA_CLASS(TwwDummyForm, TComponent)
 public:
  explicit TwwDummyForm(TwwFilterDialog* Dialog) : TComponent(Dialog), FDialog(Dialog) {}
  // Installed as the dataset's filter event.
  void FilterRecord(TDataSet* DataSet, bool& Accept);
  bool CriterionMatches(int Index);
  TDataSet* DataSet() const { return FDataSet; }

 private:
  bool TokenMatches(const TwwFieldInfo& C, TField* F, const String& Token);
  bool RangeMatches(const TwwFieldInfo& C, TField* F);
  TwwFilterDialog* FDialog;
  TDataSet* FDataSet = nullptr;
};

bool NullTokenMatches(const String& Token, const String& Value, const String& NullChar);
bool ValuesEqual(const String& Token, const String& Value, TFieldType Type, const String& NullChar);
