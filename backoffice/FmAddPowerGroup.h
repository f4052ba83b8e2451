// A new power group: its id and name; it starts with no rights.
#pragma once

#include "UBaseForm.h"
#include "skin/SUIButton.h"
#include "skin/SUIEdit.h"
#include "vcl/StdCtrls.h"

// Holds the fields and handlers of the form, and between showing and saving the rights string with
// its length. The two setters are independent, so whoever changes one must keep the other in step.
class TAddPowerGroupForm : public TBaseForm {
  QUILLA_CLASS(TAddPowerGroupForm, TBaseForm)
 public:
  explicit TAddPowerGroupForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiEdit* EditPowerGroupID = nullptr;
  TsuiEdit* EditPowerGroupName = nullptr;
  TsuiButton* btnAdd = nullptr;
  TsuiButton* btnSave = nullptr;
  TsuiButton* btnClose = nullptr;

  void FormShow(TObject* Sender);
  void btnAddClick(TObject* Sender);
  void btnSaveClick(TObject* Sender);

  bool GroupExists(const String& GroupID);
  void InitPowerInfo();
  void SetPowerInfo(const String& Value) { FPowerInfo = Value; }
  void SetPowerInfoLength(int Value) { FPowerInfoLength = Value; }
  bool SaveGroup(const String& GroupID, const String& GroupName);
  const String& PowerInfo() const { return FPowerInfo; }
  int PowerInfoLength() const { return FPowerInfoLength; }

 protected:
  // Leaves InitForm out, so that a derived class can call it in its own constructor, after its
  // members' nullptr initialisers have run.
  TAddPowerGroupForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}

 private:
  String FPowerInfo;
  int FPowerInfoLength = 0;
};
