// The member dialog as the members window shows it: the member fields with
// the member's level, discount and (read only) stored value.
#pragma once

#include "UMemberEditForm.h"
#include "UMemberTypeListFrame.h"

class TMemberEditZYForm : public TMemberEditForm {
  QUILLA_CLASS(TMemberEditZYForm, TMemberEditForm)
 public:
  explicit TMemberEditZYForm(TComponent* AOwner) : TMemberEditForm(AOwner, FormLayer) { InitForm(); }

  TMemberTypeListFrame* frMemTypeList = nullptr;
  TsuiDBEdit* etMemDiscount = nullptr;
  TsuiDBEdit* etStoreMoney = nullptr;

  // The member's stored level, chosen in the level list when editing.
  void SetMemTypeID(const String& Value) { FMemTypeID = Value; }

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void frMemTypeListcbMemTypeChange(TObject* Sender);

 protected:
  TMemberEditZYForm(TComponent* AOwner, TFormLayer) : TMemberEditForm(AOwner, FormLayer) {}
  // The member's discount is a discount factor, typed or taken from a level.
  bool CheckNumbers() override;

 private:
  // A new member takes the discount and points of the level chosen.
  void TakeLevel();
  String FMemTypeID;
  // The discount the edited member had when the dialog showed.
  Currency FStoredDiscount;
};
