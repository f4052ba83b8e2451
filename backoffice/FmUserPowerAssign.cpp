/*
 * Puts operators into power groups and takes them out by writing rows of PubUserPowerManage.
 * Pressing a group node loads its members into PubUserListFrameT, while PubUserListFrameF holds
 * the operators without a group. Assigning inserts a row for each checked node of the second list,
 * cancelling deletes the rows of those checked in the first. Both buttons check
 * RightUserPowerAssign, take the group from the checked group node and end by reloading both
 * lists, so that an operator moves from one to the other.
 */
#include "FmUserPowerAssign.h"

#include <memory>

#include "UUserRights.h"
#include "UWriteConflicts.h"
#include "db/JetSql.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TUserPowerAssignForm,
  Field("gbMembers", &Self::gbMembers),
  Field("gbGroups", &Self::gbGroups),
  Field("gbFree", &Self::gbFree),
  Field("PubUserListFrameT", &Self::PubUserListFrameT),
  Field("PowerGroupListFrame", &Self::PowerGroupListFrame),
  Field("PubUserListFrameF", &Self::PubUserListFrameF),
  Field("btnAssign", &Self::btnAssign),
  Field("btnCancel", &Self::btnCancel),
  Field("btnClose", &Self::btnClose),
  Method("FormShow", &Self::FormShow),
  Method("btnAssignClick", &Self::btnAssignClick),
  Method("btnCancelClick", &Self::btnCancelClick),
  Method("PowerGroupListFramePowerGroupTreeMouseDown", &Self::PowerGroupListFramePowerGroupTreeMouseDown))

namespace {
void Tell(const String& Text) { Application->MessageBox(Text, "提示", MB_OK | MB_ICONINFORMATION); }
}  // namespace

void TUserPowerAssignForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  PowerGroupListFrame->SetConnection(FUIf.Connection);
  PowerGroupListFrame->SetSysID(FUIf.SysID);
  PowerGroupListFrame->LoadGroups(PowerGroupListFrame->PowerGroupTree);
  PubUserListFrameT->SetConnection(FUIf.Connection);
  PubUserListFrameT->SetSysID(FUIf.SysID);
  // The mode picks the query in LoadUsers, so it has to be set before the first load. This frame
  // is not loaded here, as its members depend on a group that has yet to be pressed.
  PubUserListFrameT->SetGroupMode(true);
  PubUserListFrameF->SetConnection(FUIf.Connection);
  PubUserListFrameF->SetGroupMode(false);
  PubUserListFrameF->SetSysID(FUIf.SysID);
  // With group mode off LoadUsers does not use the group id, hence the empty string.
  PubUserListFrameF->LoadUsers(PubUserListFrameF->PubUserTree, "");
}

void TUserPowerAssignForm::PowerGroupListFramePowerGroupTreeMouseDown(TfcCustomTreeView* Tree, TfcTreeNode* Node,
                                                                      TMouseButton Button, TShiftState Shift, int X,
                                                                      int Y) {
  PowerGroupListFrame->PowerGroupTreeMouseDown(Tree, Node, Button, Shift, X, Y);
  // Goes by the pressed node, whether or not the toggle just made left it checked.
  if (Node) PubUserListFrameT->LoadUsers(PubUserListFrameT->PubUserTree, Node->DataString());
}

void TUserPowerAssignForm::ReloadUsers(const String& GroupID) {
  // A change of membership affects both lists, so they are reloaded together; the reload also
  // clears the check marks.
  PubUserListFrameT->LoadUsers(PubUserListFrameT->PubUserTree, GroupID);
  PubUserListFrameF->LoadUsers(PubUserListFrameF->PubUserTree, "");
}

void TUserPowerAssignForm::AssignUser(const String& GroupID, const String& EMPID) {
  auto name = std::make_unique<TADOQuery>(nullptr);
  name->SetConnection(FUIf.Connection);
  // The name is copied into the new row, so it is read first. An id that is missing from Employee
  // or has IsOP other than 0 gives no row, and then nothing is inserted.
  name->SQL()->SetText(" SELECT EMPName  FROM Employee WHERE IsOP=0 and  EMPID= " + SqlQuoted(EMPID));
  name->Open();
  auto member = std::make_unique<TADOQuery>(nullptr);
  member->SetConnection(FUIf.Connection);
  member->SQL()->SetText(" SELECT *  FROM PubUserPowerManage   WHERE EMPID= " + SqlQuoted(EMPID) +
                         " and  PowerGroupID=" + SqlQuoted(GroupID) + " and SysID = " + std::to_string(FUIf.SysID));
  member->Open();
  // Tests this user in this group under the current SysID, and comes before the name test, so an
  // existing member is reported even when no name was found.
  if (!member->IsEmpty()) {
    Tell("此用户权限已经分配！");
    return;
  }
  if (name->IsEmpty()) return;
  try {
    FUIf.Connection->Execute(
        " INSERT INTO  PubUserPowerManage(EMPID,EMPName,PowerGroupID,   SysID,GroupOrUser,PowerType,InheritMarkType )  "
        "VALUES(" + SqlQuoted(EMPID) + "," + SqlQuoted(name->FieldByName("EMPName")->AsString()) + "," +
        SqlQuoted(GroupID) + "," + std::to_string(FUIf.SysID) + "," + SqlQuoted("0") + "," + SqlQuoted("0") + "," +
        SqlQuoted("0") + ")");
  } catch (const std::exception& e) {
    // Assigned by another PC since the check: the database keeps one.
    if (!IsDuplicateKey(e)) throw;
    Tell("此用户权限已经分配！");
  }
}

void TUserPowerAssignForm::btnAssignClick(TObject*) {
  if (!CheckUserRight(FUIf, RightUserPowerAssign)) return;
  const String group = PowerGroupListFrame->GetCheckedNodeText(PowerGroupListFrame->PowerGroupTree);
  if (group.empty()) {
    Tell("请选择权限组");
    return;
  }
  // The lists are reloaded only after the loop, because LoadUsers clears the tree whose nodes are
  // being walked.
  for (TfcTreeNode* n = PubUserListFrameF->PubUserTree->Items()->GetFirstNode(); n; n = n->GetNext())
    if (n->Checked() && !n->DataString().empty()) AssignUser(group, n->DataString());
  ReloadUsers(group);
}

void TUserPowerAssignForm::DeleteUserAssignment(const String& EMPID) {
  // The group is not part of the condition: the user's rows under this SysID go whichever group
  // they name, and the next reload can list the user as free.
  FUIf.Connection->Execute(" DELETE FROM  PubUserPowerManage     WHERE SysID= " + std::to_string(FUIf.SysID) +
                           " and EMPID=" + SqlQuoted(EMPID));
}

void TUserPowerAssignForm::CancelAssignment() {
  // The caller checks the right first, as btnCancelClick does. The group serves only as a required
  // choice and for the reload; the users come from the checked nodes.
  const String group = PowerGroupListFrame->GetCheckedNodeText(PowerGroupListFrame->PowerGroupTree);
  if (group.empty()) {
    Tell("请选择权限组");
    return;
  }
  for (TfcTreeNode* n = PubUserListFrameT->PubUserTree->Items()->GetFirstNode(); n; n = n->GetNext())
    if (n->Checked() && !n->DataString().empty()) DeleteUserAssignment(n->DataString());
  ReloadUsers(group);
}

void TUserPowerAssignForm::btnCancelClick(TObject*) {
  if (CheckUserRight(FUIf, RightUserPowerAssign)) CancelAssignment();
}
