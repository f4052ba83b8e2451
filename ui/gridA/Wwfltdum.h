// The record matcher of the filter dialog: every record of a locally
// filtered dataset is tested against the dialog's criteria in order.
#pragma once

#include <memory>
#include <vector>

#include "db/DB.h"
#include "wwfltdlg.h"

class TRichEdit;
class TMemoryStream;

class TwwDummyForm : public TComponent {
  QUILLA_CLASS(TwwDummyForm, TComponent)
 public:
  explicit TwwDummyForm(TwwFilterDialog* Dialog) : TComponent(Dialog), FDialog(Dialog) {}
  // Installed as the dataset's filter event.
  void FilterRecord(TDataSet* DataSet, bool& Accept);
  bool CriterionMatches(int Index);
  TDataSet* DataSet() const { return FDataSet; }
  // The named field's value for the record under test: the family's
  // datasets read it from the record being filtered; any other dataset from
  // its field (a lookup field from the record its lookup link finds).
  // Raises "Field '%s' not found".
  TParam* FieldValueParam(const String& FieldName);
  // Turns the rich text in Buffer (Length bytes) into its plain text in the
  // same buffer, zero-terminated, and sets Length to the plain text's.
  void RichTextToPlain(char* Buffer, int& Length);

 private:
  // A memo's text for the match, within the dialog's memo buffer, as plain
  // text when the field is declared rich text.
  String MemoText(TField* F);
  // A non-memo field's value as the match compares it.
  String ValueText(TField* F);
  TParam FParam{"FieldValue"};
  std::vector<unsigned char> FValueBuffer;
  std::vector<char> FMemoBuffer;
  std::unique_ptr<TMemoryStream> FStream;
  TRichEdit* FRichEdit = nullptr;
  bool TokenMatches(const TwwFieldInfo& C, TField* F, const String& Token);
  // A value line on a boolean or number field, compared by value.
  bool ValueMatches(const String& Token, TField* F);
  // A null, or a date field holding an empty text.
  bool FieldIsEmpty(TField* F);
  bool RangeMatches(const TwwFieldInfo& C, TField* F);
  TwwFilterDialog* FDialog;
  TDataSet* FDataSet = nullptr;
};

bool NullTokenMatches(const String& Token, const String& Value, const String& NullChar);
// Whether a typed date-time range end gives a time of day: an end without
// one takes its whole day, for the record matcher and the texts alike.
bool DateEndHasTime(const String& End);
bool ValuesEqual(const String& Token, const String& Value, TFieldType Type, const String& NullChar);
