// The locate dialog: TwwLocateDialog shows the modal form TwwLocateDlg, in
// which the user types a value, picks a field by its label, a match type and
// case sensitivity, and finds the first or next record whose field matches.
// LocateFieldValue is the search itself.
#pragma once

#include <memory>

#include "Wwtypes.h"
#include "classes/ComponentRef.h"
#include "db/DB.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TwwLocateDlg;

QUILLA_ENUM(TwwLocateDlgOption, ldoCaseSensitiveBelow, ldoCloseOnMatch, ldoPreserveSearchText)
using TwwLocateDlgOptions = Set<TwwLocateDlgOption>;

using TwwOnInitLocateDlgEvent = TClosure<void(TwwLocateDlg* Dialog)>;
using TwwLocateSelectFieldEvent = TClosure<void(TwwLocateDlg* Dialog, String SearchField)>;

// Finds, from the first record or from the one after the current record, a
// record whose field matches the value and makes it current. Without a match
// the dataset stays on the record it was on. A value that cannot be a value
// of the field (letters for a number) finds nothing; it never raises.
// Both starts and every match type test each record by one rule: texts
// compare with case folded in every script (unless CaseSensitive); an exact
// number compares by value ("05" finds 5, "5.00" finds 5), an exact date
// finds every time of that day, a date and time that second. So Next finds
// every further record First would have found, whatever the rows' order;
// the dataset's own locate, which compares otherwise, is not used
// (UseLocateMethod changes nothing).
bool LocateFieldValue(bool FromStart, TDataSet* DataSet, const String& FieldName, const String& SearchValue,
                      TwwLocateMatchType MatchType, bool CaseSensitive, bool UseLocateMethod);

class TwwLocateDialog : public TwwCustomDialog {
  QUILLA_CLASS(TwwLocateDialog, TwwCustomDialog)
 public:
  explicit TwwLocateDialog(TComponent* AOwner);
  ~TwwLocateDialog() override;

  // Shows the dialog; true when it closed with OK. False, after the error
  // message, when there is no active dataset to search.
  bool Execute() override;
  TDataSet* GetPrimaryDataSet() override;

  String Caption = "Locate Field Value";
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  String SearchField;
  TwwLocateMatchType MatchType = mtPartialMatchStart;
  bool CaseSensitive = false;
  TwwFieldSortType SortFields = fsSortByFieldName;
  TwwDefaultButtonType DefaultButton = dbFindNext;
  TwwFieldSelection FieldSelection = fsAllFields;
  // False keeps the no-match messages from being shown.
  bool ShowMessages = true;
  bool UseLocateMethod = false;
  TwwLocateDlgOptions Options{ldoCloseOnMatch};
  TwwOnInitLocateDlgEvent OnInitDialog;
  TwwLocateSelectFieldEvent OnSelectField;

  String LastSearchValue;
  TwwLocateDlg* Form() const { return FForm; }

 protected:
  virtual void DoInitDialog();
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TwwLocateDlg;
  std::unique_ptr<TDataLink> FDataLink;
  TwwLocateDlg* FForm = nullptr;
};

class TwwLocateDlg : public TForm {
  QUILLA_CLASS(TwwLocateDlg, TForm)
 public:
  explicit TwwLocateDlg(TComponent* AOwner);

  TGroupBox* FieldValueGroup = nullptr;
  TEdit* SearchValue = nullptr;
  TGroupBox* SearchTypeGroup = nullptr;
  TCheckBox* CaseSensitiveCheckBox = nullptr;
  TPanel* Panel1 = nullptr;
  TRadioButton* ExactMatchBtn = nullptr;
  TRadioButton* PartialMatchStartBtn = nullptr;
  TRadioButton* PartialMatchAnyBtn = nullptr;
  TGroupBox* FieldsGroup = nullptr;
  TComboBox* FieldNameComboBox = nullptr;
  TButton* FirstButton = nullptr;
  TButton* NextButton = nullptr;

  // The dataset searched; when it goes while the window is open the window
  // closes as cancelled.
  TComponentRef<TDataSet> DataSet{[this] { SetModalResult(mrCancel); }};
  TButton* CancelBtn = nullptr;
  TwwLocateDialog* DlgComponent = nullptr;

  void FindFirst(TObject* Sender);
  void FindNextBtnClick(TObject* Sender);
  void BitBtn1KeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
  void FieldNameComboBoxChange(TObject* Sender);
  void FieldNameComboBoxEnter(TObject* Sender);
  void FieldNameComboBoxExit(TObject* Sender);
  void FieldNameComboBoxKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void FormShow(TObject* Sender);

  // The field whose display label (with "~" read as a blank) is the label;
  // empty when none.
  String FieldNameOfLabel(const String& Label);

 private:
  void ApplyIntlTexts();
  bool SearchFromDialog(bool FromStart);
  void Search(bool FromStart);
};
