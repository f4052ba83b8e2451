/*
 * Edits the rights of power groups, stored as one string of 0 and 1 per group in
 * PubSysGroupPowerManage. Pressing a group node reads its string and turns it into check marks in
 * the rights tree; btnServerClick builds the string again from those marks and writes it to the
 * checked group. Adding and deleting change the group rows and then reload the group tree. Saving
 * and deleting first check RightSysPowerManage and then need a checked group.
 */
#include "FmSysPowerManage.h"

#include <memory>

#include "FmAddPowerGroup.h"
#include "UUserRights.h"
#include "db/JetSql.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TSysPowerManageForm,
  Field("gbGroups", &Self::gbGroups),
  Field("gbRights", &Self::gbRights),
  Field("PowerGroupListFrame", &Self::PowerGroupListFrame),
  Field("SystemListFrame", &Self::SystemListFrame),
  Field("RadioButtonT", &Self::RadioButtonT),
  Field("RadioButtonF", &Self::RadioButtonF),
  Field("btnAdd", &Self::btnAdd),
  Field("btnDelete", &Self::btnDelete),
  Field("btnServer", &Self::btnServer),
  Field("btnClose", &Self::btnClose),
  Method("FormShow", &Self::FormShow),
  Method("btnAddClick", &Self::btnAddClick),
  Method("btnDeleteClick", &Self::btnDeleteClick),
  Method("btnServerClick", &Self::btnServerClick),
  Method("RadioButtonTClick", &Self::RadioButtonTClick),
  Method("RadioButtonFClick", &Self::RadioButtonFClick),
  Method("PowerGroupListFramePowerGroupTreeMouseDown", &Self::PowerGroupListFramePowerGroupTreeMouseDown))

namespace {
void Tell(const String& Text) { MessageBox(nullptr, Text.c_str(), "提示", MB_OK | MB_ICONINFORMATION); }
}  // namespace

void TSysPowerManageForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  // Both frames need the connection and the SysID before they load, because their queries are
  // built from them.
  PowerGroupListFrame->SetConnection(FUIf.Connection);
  PowerGroupListFrame->SetSysID(FUIf.SysID);
  SystemListFrame->SetConnection(FUIf.Connection);
  SystemListFrame->SetSysID(FUIf.SysID);
  PowerGroupListFrame->LoadGroups(PowerGroupListFrame->PowerGroupTree);
  SystemListFrame->LoadRightsTree(SystemListFrame->CNetTree);
}

void TSysPowerManageForm::PowerGroupListFramePowerGroupTreeMouseDown(TfcCustomTreeView* Tree, TfcTreeNode* Node,
                                                                     TMouseButton Button, TShiftState Shift, int X,
                                                                     int Y) {
  // The frame's own handler runs first, as it toggles the check that saving and deleting go by.
  // The rights shown are then those of the pressed node, read fresh from the database, so unsaved
  // marks in the rights tree are replaced.
  PowerGroupListFrame->PowerGroupTreeMouseDown(Tree, Node, Button, Shift, X, Y);
  if (!Node) return;
  SystemListFrame->ApplyPowerInfo(SystemListFrame->CNetTree, PowerGroupListFrame->GetPowerInfo(Node->DataString()));
}

// Both radio buttons change only the marks in the tree; nothing is stored until btnServerClick
// runs.
void TSysPowerManageForm::RadioButtonTClick(TObject*) { SystemListFrame->CheckAll(true); }
void TSysPowerManageForm::RadioButtonFClick(TObject*) { SystemListFrame->CheckAll(false); }

void TSysPowerManageForm::btnServerClick(TObject*) {
  if (!CheckUserRight(FUIf, RightSysPowerManage)) return;
  const String id = PowerGroupListFrame->GetCheckedNodeText(PowerGroupListFrame->PowerGroupTree);
  if (id.empty()) {
    Tell("请选择对应的权限组！");
    return;
  }
  // The length is stored beside the string and also cuts it: with a count of 40, BuildPowerInfo
  // returns 40 characters, one for each position from 0 to 39.
  const int length = SystemListFrame->CountRights();
  const String info = SystemListFrame->BuildPowerInfo(SystemListFrame->CNetTree, length);
  try {
    FUIf.Connection->Execute("  UPDATE  PubSysGroupPowerManage   SET PowerInfoLength= '" + std::to_string(length) +
                             "'" + "," + "      PowerInfo= " + SqlQuoted(info) + "  WHERE SysID = " +
                             std::to_string(FUIf.SysID) + " and PowerGroupID=  " + SqlQuoted(id));
    Tell("保存权限组成功 ！");
  } catch (...) {
    Tell("保存权限组失败，请检查！");
  }
}

bool TSysPowerManageForm::GroupHasUsers(const String& GroupID) {
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(FUIf.Connection);
  q->SQL()->SetText(" SELECT COUNT(EMPID) AS counts FROM PubUserPowerManage   WHERE SysID=" +
                    std::to_string(FUIf.SysID) + " and PowerGroupID=  " + SqlQuoted(GroupID));
  q->Open();
  // An aggregate without GROUP BY returns exactly one row, so the field can be read without an
  // IsEmpty test.
  return q->FieldByName("counts")->AsInteger() > 0;
}

TSysPowerManageForm::TGroupDeletion TSysPowerManageForm::DeleteGroup(const String& GroupID) {
  // Deleted only while no user is in it as stored at this moment, in one
  // statement: a user another PC put into the group since the check keeps
  // the group.
  const String sys = std::to_string(FUIf.SysID);
  try {
    const int deleted = FUIf.Connection->Execute(
        " DELETE  PubSysGroupPowerManage WHERE SysID= " + sys + " and PowerGroupID=  " + SqlQuoted(GroupID) +
        " and not exists (select EMPID from PubUserPowerManage where SysID = " + sys +
        " and PowerGroupID = " + SqlQuoted(GroupID) + ")");
    // No row deleted has two possible reasons, told apart by a second look at the users: with
    // users the group was kept, without them it was already gone, which counts as deleted. So 0
    // rows and 3 users give gdHasUsers, 0 rows and 0 users give gdDeleted.
    return deleted > 0 || !GroupHasUsers(GroupID) ? gdDeleted : gdHasUsers;
  } catch (...) {
    return gdFailed;
  }
}

void TSysPowerManageForm::btnDeleteClick(TObject*) {
  if (!CheckUserRight(FUIf, RightSysPowerManage)) return;
  const String id = PowerGroupListFrame->GetCheckedNodeText(PowerGroupListFrame->PowerGroupTree);
  if (id.empty()) {
    Tell("请选择您要删除的权限组！");
    return;
  }
  const String hasUsers = "该权限组分配有用户信息，\r\n请先删除该权限组的用户信息！";
  // This early check spares the delete in the usual case; DeleteGroup repeats the condition inside
  // its statement, so the outcome does not rest on this answer.
  if (GroupHasUsers(id)) {
    Tell(hasUsers);
    return;
  }
  const TGroupDeletion deletion = DeleteGroup(id);
  Tell(deletion == gdDeleted ? "删除权限组成功 ！" : deletion == gdHasUsers ? hasUsers : "删除权限组失败，请检查！");
  // Reloads after a failure as well, so the tree shows the groups as now stored. The reload leaves
  // no group checked.
  PowerGroupListFrame->Reload();
}

void TSysPowerManageForm::btnAddClick(TObject*) {
  std::unique_ptr<TAddPowerGroupForm> add(new TAddPowerGroupForm(nullptr));
  // The dialog gets this form's FUIf before it is shown.
  add->SetUIf(FUIf);
  add->ShowModal();
  // The dialog is destroyed before the reload, which runs however the dialog was closed.
  add.reset();
  PowerGroupListFrame->Reload();
}
