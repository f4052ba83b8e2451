// Puts operators into power groups and takes them out: the groups, the
// members of the checked group, and the operators in no group.
#pragma once

#include "FrPowerGroupList.h"
#include "FrPubUserList.h"
#include "UBaseForm.h"
#include "skin/SUIButton.h"
#include "skin/SUIGroupBox.h"
#include "vcl/StdCtrls.h"

// The three frames hold the working state: the checked group node is the target, and the checked
// user nodes are the operators to move.
class TUserPowerAssignForm : public TBaseForm {
  QUILLA_CLASS(TUserPowerAssignForm, TBaseForm)
 public:
  explicit TUserPowerAssignForm(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  TsuiGroupBox* gbMembers = nullptr;
  TsuiGroupBox* gbGroups = nullptr;
  TsuiGroupBox* gbFree = nullptr;
  // Group mode on: the members of the pressed group, from which cancelling takes its users.
  TPubUserListFrame* PubUserListFrameT = nullptr;
  TPowerGroupListFrame* PowerGroupListFrame = nullptr;
  // Group mode off: the operators free to be assigned.
  TPubUserListFrame* PubUserListFrameF = nullptr;
  TsuiButton* btnAssign = nullptr;
  TsuiButton* btnCancel = nullptr;
  TsuiButton* btnClose = nullptr;

  void FormShow(TObject* Sender);
  void btnAssignClick(TObject* Sender);
  void btnCancelClick(TObject* Sender);
  void PowerGroupListFramePowerGroupTreeMouseDown(TfcCustomTreeView* Tree, TfcTreeNode* Node, TMouseButton Button,
                                                  TShiftState Shift, int X, int Y);

  // Handles one user; a user already in the group gets a message and no second row.
  void AssignUser(const String& GroupID, const String& EMPID);
  void CancelAssignment();
  void DeleteUserAssignment(const String& EMPID);

 protected:
  TUserPowerAssignForm(TComponent* AOwner, TFormLayer) : TBaseForm(AOwner, FormLayer) {}

 private:
  // GroupID selects the members to show; the list of free operators does not depend on it.
  void ReloadUsers(const String& GroupID);
};
