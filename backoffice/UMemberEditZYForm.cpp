#include "UMemberEditZYForm.h"

#include "UDinDB.h"
#include "UTypedNumber.h"

QUILLA_PUBLISHED(TMemberEditZYForm,
  Field("frMemTypeList", &Self::frMemTypeList),
  Field("etMemDiscount", &Self::etMemDiscount),
  Field("etStoreMoney", &Self::etStoreMoney),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("frMemTypeListcbMemTypeChange", &Self::frMemTypeListcbMemTypeChange))

void TMemberEditZYForm::FormCreate(TObject* Sender) {
  TMemberEditForm::FormCreate(Sender);
  // The discount left by Tab or a click is kept by the watch when it is no
  // factor of two decimals: it never reaches the row, which would store it
  // while the grid shows it rounded.
  FNumbers.SetFactorFields({"MemDiscount"});
  etMemDiscount->SetDataSource(DinDB->dsMemberInfo);
  etStoreMoney->SetDataSource(DinDB->dsMemberInfo);
}

void TMemberEditZYForm::FormShow(TObject* Sender) {
  TMemberEditForm::FormShow(Sender);
  frMemTypeList->SetConnection(FUIf.Connection);
  frMemTypeList->LoadLevels();
  // The member's level as stored, also one the list no longer offers.
  if (FEditMode == 1) frMemTypeList->SelectStoredLevel(FMemTypeID, Member()->FieldByName("MemTypeName")->AsString());
  FStoredDiscount = Member()->FieldByName("MemDiscount")->AsCurrency();
  // The level the list shows first is the new member's until another is
  // chosen: its discount and points are shown, and saved, as a choice's.
  TakeLevel();
}

void TMemberEditZYForm::frMemTypeListcbMemTypeChange(TObject* Sender) {
  frMemTypeList->cbMemTypeChange(Sender);
  TakeLevel();
}

void TMemberEditZYForm::TakeLevel() {
  if (FEditMode != 0 || frMemTypeList->LevelCount() == 0) return;
  // A new member takes the level's discount and initial points.
  TDataSet* member = Member();
  member->FieldByName("MemDiscount")->SetAsCurrency(frMemTypeList->MemDiscount());
  member->FieldByName("CurPaySum")->SetAsInteger(frMemTypeList->InitCurPaySum());
}

bool TMemberEditZYForm::CheckNumbers() {
  auto refuse = [this](const String& Refusal) {
    Refuse(Refusal, etMemDiscount);
    etMemDiscount->SelectAll();
    return false;
  };
  // The discount being typed, in the discount's own words.
  Currency factor;
  if (etMemDiscount->DataLink()->Modified()) {
    const String refusal = DiscountRefusal(etMemDiscount->Text(), factor);
    if (!refusal.empty()) return refuse(refusal);
  }
  // What was typed and left (kept by the watch), and the other numbers.
  if (!TMemberEditForm::CheckNumbers()) return false;
  // The discount in the row (the level's, or stored before) is stored too:
  // a discount factor, with the decimals it has (it is shown with them; a
  // typed one was held to two decimals above).
  factor = Member()->FieldByName("MemDiscount")->AsCurrency();
  // An edited member's discount left as it was is written back as stored.
  if (FEditMode == 1 && factor == FStoredDiscount) return true;
  if (!IsDiscountFactor(factor)) return refuse(DiscountRefusalText);
  return true;
}
