// The member-level dialog: id, name, initial points and discount of a new
// or a changed member level.
#pragma once

#include <optional>

#include "UDBEditBaseForm.h"
#include "UListFrames.h"
#include "skin/SUIEdit.h"
#include "vcl/StdCtrls.h"

class TMemberTypeForm : public TDBEditBaseForm {
  QUILLA_CLASS(TMemberTypeForm, TDBEditBaseForm)
 public:
  explicit TMemberTypeForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) {
    InitForm();
    KeepTypedPoints();
  }

  TsuiEdit* etMemTypeID = nullptr;
  TsuiEdit* etMemTypeName = nullptr;
  TsuiSpinEdit* spInitCurPaySum = nullptr;
  TsuiNumberEdit* neMemDiscount = nullptr;
  TLabel* lb88 = nullptr;
  TLabel* lb99 = nullptr;
  TLabel* lb90 = nullptr;
  TAction* atReadCard = nullptr;

  void lb88Click(TObject* Sender);
  void lb99Click(TObject* Sender);
  void lb90Click(TObject* Sender);
  void neMemDiscountDblClick(TObject* Sender);
  void atOKExecute(TObject* Sender);

  // Shows the edited level's stored discount.
  void ShowStoredDiscount(const Currency& Value) { FStoredDiscount.Show(neMemDiscount, Value); }
  // The discount as typed, exactly, once OK has accepted it; the stored
  // one when it was not changed.
  const Currency& Discount() const { return FDiscount; }

 protected:
  TMemberTypeForm(TComponent* AOwner, TFormLayer) : TDBEditBaseForm(AOwner, FormLayer) {}
  // Keeps what was typed into the initial points when leaving them puts a
  // number within their range in its place, for the save to check.
  void KeepTypedPoints();

 private:
  void spInitCurPaySumExit(TObject* Sender);
  void spInitCurPaySumChange(TObject* Sender);
  // The initial points as typed, while the spin edit shows its range's end
  // in their place; none once anything else changes them.
  std::optional<String> FTypedPoints;
  bool FPointsClamping = false;
  void ChooseDiscount(double Value);
  TStoredNumber FStoredDiscount;
  Currency FDiscount;
};
