// The operator's rights: read from the operator's power group, and checked
// by every window at the step that changes data or money, whichever window
// it was reached from.
#pragma once

#include "USharedRecords.h"

// Reads the rights of operator EMPID for UIf's SysID into Power: false, and
// HasRights false, when no power group is assigned. The tag list holds, at
// the position of each right, the tag of the action it guards; a right the
// rights editor does not show (and so can never grant) guards nothing there.
bool LoadUserSysPower(const TUIf& UIf, const String& EMPID, const String& Password, TUserSysPower& Power);

// Whether Power grants the right whose tag is Tag. 退出系统 (101108) is always
// granted; an operator without a power group has no right; a tag no shown
// right guards is not restricted.
bool UserHasRight(const TUserSysPower& Power, int Tag);

// The rights that guard the steps windows reached from several places run.
inline constexpr int RightCheckoutOnAccount = 102103;  // 已挂账单结账
inline constexpr int RightSysSet = 103103;             // 系统设置
inline constexpr int RightShiftInfo = 103104;          // 交班管理
inline constexpr int RightMemberInfo = 103105;         // 会员管理
inline constexpr int RightVouchers = 103106;           // 代金券管理
inline constexpr int RightSysPowerManage = 103108;     // 定义系统权限
inline constexpr int RightUserPowerAssign = 103109;    // 系统权限分配
inline constexpr int RightSysLog = 103110;             // 系统日志
inline constexpr int RightDataTool = 103111;           // 数据管理
inline constexpr int RightBackupRestore = 103112;      // 数据库备份/恢复
inline constexpr int RightMemberStoreMoney = 103115;   // 会员充值
inline constexpr int RightMemberExitMoney = 103116;    // 会员退款

// True when the operator of UIf holds the right of Tag, read afresh from the
// database; otherwise warns "没有<the right's name>的权限！" and returns false.
bool CheckUserRight(const TUIf& UIf, int Tag);
