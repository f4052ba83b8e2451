/*
 * Adds a group row to PubSysGroupPowerManage for the current SysID. Showing the form prepares a
 * rights string of zeros, as long as the Admin group's row says, and each save stores that string
 * with the typed id and name. The string must therefore be prepared before the first save. The add
 * and save buttons take turns at being enabled, so one filled-in form is stored once.
 */
#include "FmAddPowerGroup.h"

#include <memory>

#include "UUserRights.h"
#include "UWriteConflicts.h"
#include "db/ADODB.h"
#include "db/JetSql.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TAddPowerGroupForm,
  Field("EditPowerGroupID", &Self::EditPowerGroupID),
  Field("EditPowerGroupName", &Self::EditPowerGroupName),
  Field("btnAdd", &Self::btnAdd),
  Field("btnSave", &Self::btnSave),
  Field("btnClose", &Self::btnClose),
  Method("FormShow", &Self::FormShow),
  Method("btnAddClick", &Self::btnAddClick),
  Method("btnSaveClick", &Self::btnSaveClick))

namespace {
void Tell(const String& Text) { MessageBox(nullptr, Text.c_str(), "提示", MB_OK | MB_ICONINFORMATION); }
}  // namespace

void TAddPowerGroupForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  InitPowerInfo();
}

// The new group's rights take their length from the Admin row of the same SysID: a length of 5
// gives "00000". Without such a row the length is 0 and the string is empty.
void TAddPowerGroupForm::InitPowerInfo() {
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(FUIf.Connection);
  q->SQL()->SetText(" SELECT  PowerInfoLength FROM PubSysGroupPowerManage   WHERE  SYSID = " +
                    std::to_string(FUIf.SysID) + " and PowerGroupID =" + SqlQuoted("Admin"));
  q->Open();
  const int length = q->IsEmpty() ? 0 : q->FieldByName("PowerInfoLength")->AsInteger();
  SetPowerInfoLength(length);
  SetPowerInfo(String(static_cast<size_t>(std::max(0, length)), '0'));
}

bool TAddPowerGroupForm::GroupExists(const String& GroupID) {
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(FUIf.Connection);
  q->SQL()->SetText(" SELECT COUNT(PowerGroupID) AS COUNTS  FROM PubSysGroupPowerManage WHERE SysID = " +
                    std::to_string(FUIf.SysID) + " and PowerGroupID= " + SqlQuoted(GroupID));
  q->Open();
  // COUNT without grouping returns one row even when nothing matches, so the field can be read
  // without asking whether the result is empty.
  return q->FieldByName("COUNTS")->AsInteger() > 0;
}

// A failed insert is reported as false whatever the exception was; the caller then finds out the
// likely reason by looking the id up again.
bool TAddPowerGroupForm::SaveGroup(const String& GroupID, const String& GroupName) {
  try {
    FUIf.Connection->Execute(
        " INSERT INTO  PubSysGroupPowerManage (PowerGroupID, PowerGroupName,PowerInfo,PowerInfoLength,SysID)   "
        "VALUES(" + SqlQuoted(GroupID) + " , " + SqlQuoted(GroupName) + " , " + SqlQuoted(Trim(FPowerInfo)) + " , " +
        std::to_string(FPowerInfoLength) + "," + std::to_string(FUIf.SysID) + " ) ");
    return true;
  } catch (...) {
    return false;
  }
}

void TAddPowerGroupForm::btnSaveClick(TObject*) {
  if (!CheckUserRight(FUIf, RightSysPowerManage)) return;
  // The trimmed id is the one checked and stored, so blanks around it neither pass for an id nor
  // make a second one.
  const String id = Trim(EditPowerGroupID->Text());
  if (id.empty()) {
    Tell("权限组编号不能为空，请检查！");
    EditPowerGroupID->SetFocus();
    return;
  }
  const String name = Trim(EditPowerGroupName->Text());
  if (name.empty()) {
    Tell("权限组名称不能为空，请检查！");
    EditPowerGroupName->SetFocus();
    return;
  }
  if (GroupExists(id)) {
    Tell("该权限组编号已经存在，请重新输入！");
    EditPowerGroupID->SetFocus();
    return;
  }
  if (!SaveGroup(id, name)) {
    // Stored by another PC since the check, or refused otherwise.
    Tell(GroupExists(id) ? DuplicateValueText("权限组编号", id) : String("添加失败，可能是权限组编号已经存在，请检查！"));
    return;
  }
  // Save stays off until the add button clears the fields, which keeps a second click from
  // inserting the same id again.
  btnAdd->SetEnabled(true);
  btnSave->SetEnabled(false);
  Tell("添加成功，要继续添加，请点击新增！");
}

// The rights string is left as it is, so the next group starts with the same zeros.
void TAddPowerGroupForm::btnAddClick(TObject*) {
  EditPowerGroupID->SetText("");
  EditPowerGroupName->SetText("");
  btnAdd->SetEnabled(false);
  btnSave->SetEnabled(true);
}
