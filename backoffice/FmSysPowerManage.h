// The rights editor: the power groups on the left, the rights of the
// checked group on the right; groups are added, deleted, and their rights
// saved.
#pragma once

#include "FrPowerGroupList.h"
#include "FrSystemList.h"
#include "UBaseForm.h"
#include "skin/SUIButton.h"
#include "skin/SUICheckBox.h"
#include "skin/SUIGroupBox.h"

class TSysPowerManageForm : public TBaseForm {
  QUILLA_CLASS(TSysPowerManageForm, TBaseForm)
 public:
  explicit TSysPowerManageForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiGroupBox* gbGroups = nullptr;
  TsuiGroupBox* gbRights = nullptr;
  TPowerGroupListFrame* PowerGroupListFrame = nullptr;
  TSystemListFrame* SystemListFrame = nullptr;
  TsuiRadioButton* RadioButtonT = nullptr;
  TsuiRadioButton* RadioButtonF = nullptr;
  TsuiButton* btnAdd = nullptr;
  TsuiButton* btnDelete = nullptr;
  TsuiButton* btnServer = nullptr;
  TsuiButton* btnClose = nullptr;

  void FormShow(TObject* Sender);
  void btnAddClick(TObject* Sender);
  void btnDeleteClick(TObject* Sender);
  void btnServerClick(TObject* Sender);
  void RadioButtonTClick(TObject* Sender);
  void RadioButtonFClick(TObject* Sender);
  void PowerGroupListFramePowerGroupTreeMouseDown(TfcCustomTreeView* Tree, TfcTreeNode* Node, TMouseButton Button,
                                                  TShiftState Shift, int X, int Y);

  bool GroupHasUsers(const String& GroupID);
  // What a deletion of a group came to: deleted, kept because users are in
  // it (as stored when it was to go), or failed.
  enum TGroupDeletion { gdDeleted, gdHasUsers, gdFailed };
  TGroupDeletion DeleteGroup(const String& GroupID);

 protected:
  TSysPowerManageForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}
};
