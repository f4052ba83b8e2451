// The family's Query-By-Example dataset: the rows a QBE text asks for. The
// text names one table in a row of "|"-separated cells, its fields after the
// table name, and below them rows of cells that check a field for the answer
// (Check, CheckPlus, CheckDescending) and give conditions ("Cola", >5,
// <>"a, b", Sm.., blank, not blank, several joined by ","); the rows are
// alternatives. A row starting with Delete removes the matching records and
// has no answer. "~name" stands for the value of a parameter.
//
//   Query
//   Dish.db | Name  | Price   |
//           | Check | Check >5 |
//   EndQuery
#pragma once

#include "db/DBTables.h"
#include "wwDataSetExtras.h"

// Engine result codes of a QBE text.
constexpr int kQbeSyntaxError = 0x2E02;
constexpr int kQbeExecuteError = 0x2E03;
// Access rights and password codes: the session is asked for a password.
constexpr int kQbeNoAccess = 0x2901;
constexpr int kQbeBadPassword = 0x2902;
constexpr int kQbeNeedPassword = 0x2903;

// A QBE text as SQL: a select (Answer) or an action without answer.
struct TQbeStatement {
  String Sql;
  bool Answer = true;
};
// 0, or kQbeSyntaxError with the reason in Error. Every value is quoted
// as a SQL literal; names are bracketed.
int TranslateQBE(TStrings* Lines, TQbeStatement& Statement, String& Error);
// Replaces "~name" by the value of the parameter of that whole name
// (compared without regard to case); an unknown "~name" becomes one blank.
// A value holding "|", "," or a double quote is written as a quoted QBE
// string, so it stays one value of its cell.
String SubstituteQBEParams(const String& Line, TStrings* Names, TStrings* Values);

using TwwQBEErrorEvent = TClosure<void(TDataSet* Qbe, int ErrorCode)>;

class TwwQBE : public TDBDataSet {
  QUILLA_CLASS(TwwQBE, TDBDataSet)
 public:
  explicit TwwQBE(TComponent* AOwner);
  ~TwwQBE() override;

  WW_DATASET_EXTRAS_MEMBERS
  void SetOnFilter(TwwFilterEvent Value);
  bool IsSequenced() const override { return !FExtras.OnFilter && TDBDataSet::IsSequenced(); }

  // Setting reopens an open dataset with the new text.
  TStrings* QBE() const { return FQBE.get(); }
  void SetQBE(TStrings* Value);
  String AnswerTable;
  bool AuxiliaryTables = true;
  bool BlankAsZero = true;
  TwwQBEErrorEvent OnError;
  // Parallel lists: the value of each named parameter.
  TStrings* ParamNames() const { return FParamNames.get(); }
  TStrings* ParamValues() const { return FParamValues.get(); }

  // Runs the text with its parameters substituted: an answer becomes the
  // statement the dataset reads; an action is carried out. The engine's
  // result code (0 on success); OnError hears of a failure.
  int ExecuteQBE(bool RunActions = true);
  // The text after parameter substitution (of the last execution).
  const String& SubstitutedText() const { return FText; }
  // The last text ran an action and gave no answer.
  bool NoAnswer() const { return FNoAnswer; }

 protected:
  void OpenCursor(bool InfoQuery) override;
  String SelectText() const override { return FSql; }

 private:
  TwwDataSetExtras FExtras{this, false};
  std::unique_ptr<TStringList> FQBE = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> FParamNames = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> FParamValues = std::make_unique<TStringList>();
  String FText;
  String FSql;
  String FError;
  bool FNoAnswer = false;
};
