// The small dialogs of the settings window's basic-data pages: a dish, a
// dish category, a remark, a discount, a return reason and a staff member.
// The dish and category dialogs only collect and check values (the opener
// writes them); the other four edit, through data-aware controls, the row
// the opener has appended to or put into editing in its list.
#pragma once

#include "UDBEditBaseForm.h"
#include "UListFrames.h"
#include "UTypedNumber.h"
#include "db/ADODB.h"
#include "skin/SUICheckBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIEdit.h"
#include "vcl/DBCtrls.h"
#include "vcl/StdCtrls.h"

class TMenuInfoEasyForm : public TDBEditBaseForm {
  QUILLA_CLASS(TMenuInfoEasyForm, TDBEditBaseForm)
 public:
  explicit TMenuInfoEasyForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TMenuTypeListFrame* frMenuTypeList = nullptr;
  TsuiNumberEdit* etMenuID = nullptr;
  // The id as stored, shown in place of etMenuID when a dish is edited (a
  // set menu's "TC003" is no number the number field could show).
  TsuiEdit* etStoredMenuID = nullptr;
  TsuiCheckBox* cbAutoMenuID = nullptr;
  TsuiEdit* etMenuName30 = nullptr;
  TsuiEdit* etMenuName10 = nullptr;
  TsuiEdit* etUnit1 = nullptr;
  TsuiNumberEdit* etPrice1 = nullptr;
  TsuiCheckBox* cbAllowPriceChangeFlag = nullptr;
  TsuiCheckBox* cbInputModel = nullptr;

  // The id shown in add mode (and again when "自动" is checked); in edit
  // mode the dish's own id.
  void SetProposedMenuID(int Value) { FProposedMenuID = Value; }
  void SetOldMenuName30(const String& Value) { FOldMenuName30 = Value; }
  void SetOldMenuName10(const String& Value) { FOldMenuName10 = Value; }
  // Shows the edited dish's stored price.
  void ShowStoredPrice(const Currency& Value) { FStoredPrice.Show(etPrice1, Value); }
  // The price as typed, exactly, once OK has accepted it; the stored one
  // when the price was not changed.
  const Currency& Price() const { return FPrice; }
  // The dish number as typed and shown, leading zeros kept ("01001" is no
  // "1001").
  String MenuID() const;

  void FormShow(TObject* Sender);
  void etMenuName30Change(TObject* Sender);
  void etUnit1Change(TObject* Sender);
  void cbAutoMenuIDClick(TObject* Sender);
  // One of the 16 unit labels: its caption becomes the unit.
  void lbUnitClick(TObject* Sender);
  void atOKExecute(TObject* Sender);

 private:
  bool CheckAdd();
  bool CheckEdit();
  // The price check of both modes; a price of 0 is refused when adding.
  bool CheckPrice(bool AllowZero);
  int FProposedMenuID = 1;
  TStoredNumber FStoredPrice;
  Currency FPrice;
  String FOldMenuName30;
  String FOldMenuName10;
};

class TMenuTypeInfoForm : public TDBEditBaseForm {
  QUILLA_CLASS(TMenuTypeInfoForm, TDBEditBaseForm)
 public:
  explicit TMenuTypeInfoForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiEdit* etMenuTypeName = nullptr;

  void SetOldTypeName(const String& Value) { FOldTypeName = Value; }

  void FormShow(TObject* Sender);
  void atOKExecute(TObject* Sender);

 private:
  String FOldTypeName;
};

class TMemoInfoForm : public TDBEditBaseForm {
  QUILLA_CLASS(TMemoInfoForm, TDBEditBaseForm)
 public:
  explicit TMemoInfoForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiDBEdit* etAdditionalName20 = nullptr;
  TsuiDBEdit* etAdditionalName10 = nullptr;

  void FormCreate(TObject* Sender);
  void etAdditionalName20Change(TObject* Sender);
  void atOKExecute(TObject* Sender);
};

class TDiscountInfoForm : public TDBEditBaseForm {
  QUILLA_CLASS(TDiscountInfoForm, TDBEditBaseForm)
 public:
  explicit TDiscountInfoForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiDBEdit* etDiscountName16 = nullptr;
  TsuiDBEdit* etDiscount = nullptr;

  void FormCreate(TObject* Sender);
  void atOKExecute(TObject* Sender);

 private:
  // The discount left by Tab or a click is kept here when its column cannot
  // take it, for the save to refuse, instead of the stored one coming back.
  TNumberFieldWatch FNumbers{this};
};

class TExitReasonForm : public TDBEditBaseForm {
  QUILLA_CLASS(TExitReasonForm, TDBEditBaseForm)
 public:
  explicit TExitReasonForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiDBEdit* etExitOrderName16 = nullptr;
  TsuiDBEdit* etExitOrderName10 = nullptr;

  void FormCreate(TObject* Sender);
  void etExitOrderName16Change(TObject* Sender);
  void atOKExecute(TObject* Sender);
};

class TEmpInfoForm : public TDBEditBaseForm {
  QUILLA_CLASS(TEmpInfoForm, TDBEditBaseForm)
 public:
  explicit TEmpInfoForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiDBEdit* etEMPID = nullptr;
  TsuiDBEdit* etEMPName = nullptr;
  TsuiDBEdit* etDepartment = nullptr;
  TsuiDBEdit* etPassword = nullptr;
  TsuiDBEdit* etSex = nullptr;
  TLabel* lbMale = nullptr;
  TLabel* lbFemale = nullptr;
  TDBMemo* etDescript = nullptr;

  // 0 binds the controls to the waiter list, 1 to the operator list.
  void SetIsOperator(int Value) { FIsOperator = Value; }
  void BindDataSource();

  void FormShow(TObject* Sender);
  void lbSexClick(TObject* Sender);
  void atOKExecute(TObject* Sender);

 private:
  int FIsOperator = 0;
};

// The message boxes of the back office's basic data: information and
// refusals, the yes/no question, and the focus on a refused control.
void BasicDataTell(const String& Text);
void BasicDataNoRows();
bool BasicDataAsk(const String& Text);
void BasicDataFocus(TWinControl* Control);
// Whether every data-aware edit that Owner owns holds what its column can
// take: a number for a number column, at most the column's size for a text
// column. Otherwise says so, puts the focus on the edit and answers false,
// so that posting the row cannot fail or store a half-typed number. With
// Numbers, what that watch kept of the number edits counts too.
bool CheckBoundEdits(TComponent* Owner, TNumberFieldWatch* Numbers = nullptr);
