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
  etMemDiscount->SetDataSource(DinDB->dsMemberInfo);
  etStoreMoney->SetDataSource(DinDB->dsMemberInfo);
}

void TMemberEditZYForm::FormShow(TObject* Sender) {
  TMemberEditForm::FormShow(Sender);
  frMemTypeList->SetConnection(FUIf.Connection);
  frMemTypeList->LoadLevels();
  if (FEditMode == 1) frMemTypeList->SelectLevel(FMemTypeID);
}

void TMemberEditZYForm::frMemTypeListcbMemTypeChange(TObject* Sender) {
  frMemTypeList->cbMemTypeChange(Sender);
  if (FEditMode != 0 || frMemTypeList->LevelCount() == 0) return;
  // A new member takes the level's discount and initial points.
  TDataSet* member = Member();
  member->FieldByName("MemDiscount")->SetAsCurrency(frMemTypeList->MemDiscount());
  member->FieldByName("CurPaySum")->SetAsInteger(frMemTypeList->InitCurPaySum());
}

bool TMemberEditZYForm::CheckNumbers() {
  Currency factor = Member()->FieldByName("MemDiscount")->AsCurrency();
  const bool typed = etMemDiscount->DataLink()->Modified();
  String refusal = typed ? DiscountRefusal(etMemDiscount->Text(), factor) : String();
  if (!typed && !IsDiscountFactor(factor)) refusal = DiscountRefusalText;
  if (!refusal.empty()) {
    Refuse(refusal, etMemDiscount);
    etMemDiscount->SelectAll();
    return false;
  }
  return TMemberEditForm::CheckNumbers();
}
