// The filter dialog's window: a field list on the left (all fields or the
// searched ones) and the criterion of the selected field on the right, by
// value (value, match type, case, non-matching) or by range.
#pragma once

#include "Wwdbcomb.h"
#include "vcl/ComCtrlsTabs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "wwDateTimePicker.h"
#include "wwdbedit.h"
#include "wwfltdlg.h"

class TwwFilterDlg : public TForm {
  QUILLA_CLASS(TwwFilterDlg, TForm)
 public:
  explicit TwwFilterDlg(TComponent* AOwner);

  TPanel* FieldListPanel = nullptr;
  TLabel* FieldsLbl = nullptr;
  TListBox* FieldsListBox = nullptr;
  TTabControl* FieldTabSet = nullptr;
  TRadioGroup* FieldOrder = nullptr;
  TPanel* FieldCriteriaPanel = nullptr;
  TLabel* FieldCriteria = nullptr;
  TPageControl* SelectNotebook = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TLabel* FieldValueLbl = nullptr;
  TwwDBEdit* FilterValueEdit = nullptr;
  TwwDBComboBox* FilterValueCombo = nullptr;
  TButton* FilterValueClearButton = nullptr;
  TRadioGroup* MatchTypeGroup = nullptr;
  TPanel* Panel1 = nullptr;
  TCheckBox* CaseSensitive = nullptr;
  TCheckBox* Nonmatching = nullptr;
  TLabel* StartingRangeLbl = nullptr;
  TLabel* EndingRangeLbl = nullptr;
  TEdit* MinValueEdit = nullptr;
  TEdit* MaxValueEdit = nullptr;
  TwwDBDateTimePicker* MinDateEdit = nullptr;
  TwwDBDateTimePicker* MaxDateEdit = nullptr;
  TButton* MinValueClearButton = nullptr;
  TButton* MaxValueClearButton = nullptr;
  TPanel* ButtonPanel = nullptr;
  TButton* ViewButton = nullptr;
  TButton* ClearSearchButton = nullptr;
  TPanel* OKCancelPanel = nullptr;
  TButton* OKBtn = nullptr;
  TButton* CancelBtn = nullptr;

  TwwFilterDialog* Dialog = nullptr;
  std::vector<TwwFieldInfo> Criteria;
  bool Changed = false;

  // Takes the component's criteria and fields.
  void Setup(TwwFilterDialog* Component);
  void FillFieldList(bool SearchedOnly);
  // Saves the shown criterion (false when its value does not fit its field)
  // and, with Reload, shows the selected field's.
  bool SaveCriteria(bool Reload);
  String SelectedName();
  TwwFieldInfo* CriterionOf(const String& DisplayName);

  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void FieldsListBoxClick(TObject* Sender);
  void FieldTabSetChange(TObject* Sender);
  void FieldOrderClick(TObject* Sender);
  void MatchTypeGroupClick(TObject* Sender);
  void EditorChange(TObject* Sender);
  void FilterValueClearButtonClick(TObject* Sender);
  void MinValueClearButtonClick(TObject* Sender);
  void MaxValueClearButtonClick(TObject* Sender);
  void ViewButtonClick(TObject* Sender);
  void ClearSearchButtonClick(TObject* Sender);

 private:
  void LoadField();
  void UpdateButtons();
  bool ValueFits(const String& Value, TFieldType Type);
  bool IsRangeField(TFieldType Type) const;
  // The range bound as text, from the date picker when it is shown.
  String BoundText(TEdit* Edit, TwwDBDateTimePicker* Picker, TFieldType Type);
  bool UsesDatePickers() const { return MinDateEdit->Visible(); }
  String FShownName;
  bool FShown = false;
};
