/*
 * Matches two tables by position: PowerInfo holds one character per right, and the definitions in
 * SysPowerID order supply the tag for each index. LoadUserSysPower builds that pairing,
 * UserHasRight looks a tag up in it, and CheckUserRight reloads it on each check that has a
 * connection and warns on refusal.
 */
#include "UUserRights.h"

#include <memory>

#include "UPublicFunc.h"
#include "db/ADODB.h"
#include "db/JetSql.h"
#include "vcl/Forms.h"
#include "win/WinUser.h"

namespace {

constexpr int RightCloseSys = 101108;  // 退出系统

}  // namespace

bool LoadUserSysPower(const TUIf& UIf, const String& EMPID, const String& Password, TUserSysPower& Power) {
  const String sysID = std::to_string(UIf.SysID);
  // Filled locally and copied out at the end, so a query that throws leaves the caller's Power as
  // it was.
  TUserSysPower power;
  auto q = OpenQuery(UIf.Connection, "Select * From ViUserSysPowerInfo Where SysID=" + sysID +
                                         " and EMPID = " + SqlQuoted(EMPID));
  if (q->Eof()) {
    power.HasRights = false;
    Power = power;
    return false;
  }
  power.EMPID = EMPID;
  power.Password = Password;
  power.PowerInfo = q->FieldByName("PowerInfo")->AsString();
  power.PowerInfoLength = q->FieldByName("PowerInfoLength")->AsInteger();
  power.SysID = q->FieldByName("SysID")->AsInteger();
  power.SystemText = "Quilla管理软件";
  power.HasRights = true;
  const int n = power.PowerInfoLength > 0 ? power.PowerInfoLength : 0;
  power.Tags.assign(n, 0);
  power.PowerNames.assign(n, String());
  if (n > 0) {
    auto d = OpenQuery(UIf.Connection,
                       " select SysPowerID,PowerName,Tag,IfUse From BaseSysPowerDefine  where SysID = " + sysID +
                           " Order by SysPowerID ASC");
    // The order must be the one PowerInfo was saved in, or rights shift to other actions.
    // Positions without a definition keep tag 0, which guards nothing.
    for (int i = 0; i < n && !d->Eof(); ++i, d->Next()) {
      // A hidden right is '0' in every string the editor saves: applied, it
      // would take its action (the drawer, voiding, returns) from everyone.
      if (d->FieldByName("IfUse")->AsInteger() != 0) power.Tags[i] = d->FieldByName("Tag")->AsInteger();
      power.PowerNames[i] = d->FieldByName("PowerName")->AsString();
    }
  }
  Power = power;
  return true;
}

bool UserHasRight(const TUserSysPower& Power, int Tag) {
  if (Tag == 0 || Tag == RightCloseSys) return true;
  if (!Power.HasRights) return false;
  // The first match decides: a tag found at index 3 with PowerInfo "1110" is refused, as is an
  // index past the end of the string.
  for (size_t k = 0; k < Power.Tags.size(); ++k)
    if (Power.Tags[k] == Tag) return k < Power.PowerInfo.size() && Power.PowerInfo[k] == '1';
  return true;
}

bool CheckUserRight(const TUIf& UIf, int Tag) {
  if (!UIf.Connection) return true;
  TUserSysPower power;
  // The result can be ignored, since HasRights in power already carries it.
  LoadUserSysPower(UIf, UIf.EMPID, UIf.EMPPassword, power);
  if (UserHasRight(power, Tag)) return true;
  String name;
  auto d = OpenQuery(UIf.Connection, " select PowerName From BaseSysPowerDefine  where SysID = " +
                                         std::to_string(UIf.SysID) + " and Tag = " + std::to_string(Tag));
  if (!d->Eof()) name = d->FieldByName("PowerName")->AsString();
  Application->MessageBox("没有" + name + "的权限！", "警告", MB_OK | MB_ICONWARNING);
  return false;
}
