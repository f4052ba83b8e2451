// The installer's fixed tables: the payload the program carries and where
// each file goes, the product folder tree, the shortcut lists, the wizard's
// pages and the installer's message texts.
#pragma once

#include <array>
#include <vector>

#include "rtl/SysUtils.h"

// One payload file: written to base + Dir + FileName, its bytes being the
// resource ResName of type ResType. BaseFlag "1" puts it below the Windows
// folder, anything else below the chosen install root. RegisterFlag "1" runs
// the register helper after writing. KeepExisting: a file the installed
// system keeps changing (its database, options, notes, error log) is never
// replaced when it is already there, so a reinstall keeps the shop's data.
struct TInstallFile {
  String Dir;
  String FileName;
  String ResName;
  String ResType;
  String BaseFlag;
  String RegisterFlag;
  bool KeepExisting = false;
};

// The resource type of every payload file.
inline const char* const PayloadResType = "AppFile";
// The product folder below the install root.
inline const String ProductFolder = "Zelto软件/Quilla管理软件/";
// The program the payload carries and the shortcuts start.
inline const String ProgramFileName = "Quilla";
// The program's icon beside it, and what its desktop entries say of it.
inline const String ProgramIconFileName = "Quilla.png";
inline const String ProgramComment = "快餐店收银和后台管理";
inline const String ProgramCategories = "Office;Finance;";

// The longest name below the product folder at which the installed program
// opens a database: the temporary copy a backup is checked in before it
// takes its name (the backup's minute, then the copying process's number).
inline const String LongestDatabaseName = "Backup/ZTHVKCDB202612312359.dat.tmp-4194304";

// The payload rows in copy order; the working database is the last.
const std::vector<TInstallFile>& PayloadFiles();
// The product folder tree, relative to the install root, parents first.
const std::vector<String>& ProductFolders();
// The folders below the product folder that the installed program writes
// in while it runs (its database, backups and error logs), with their
// trailing separator: the installation's account owns them. Every other
// folder of the tree holds what root lays down and stays root's.
const std::vector<String>& DataFolders();
// The files below the product folder that the program writes while it runs
// and the installation's account owns, made when missing: its device
// settings, the files the shipped printer settings print into beside the
// program, and the card file the shipped reader settings read in its
// database folder. None of them is ever run or loaded as code.
const std::vector<String>& AccountFiles();

// The shortcut targets (in the product folder) and their link names.
struct TShortcut {
  String Target;
  String LinkName;
};
const std::vector<TShortcut>& Shortcuts();

// The wizard's buttons as set members.
enum TPageButton { pbPrev = 2, pbNext = 4, pbExit = 8 };

struct TPageInfo {
  String Tip;
  String Caption;
  int VisibleSet = 0;
  int EnabledSet = 0;
  std::array<String, 4> Captions;
};
constexpr int PageCount = 8;
const TPageInfo& PageInfo(int Page);

// The product line, shown in the header and reported first.
inline const String SoftVersionText = "V8    [单机版]   [普通屏]";

// Message texts.
inline const char* const BoxCaption = "提示";
inline const char* const MsgNoContent = "您没有选择要安装的内容，请选择！";
inline const char* const MsgNoFolder = "请选择要安装的位置！！";
inline const char* const MsgNoSpace =
    "安装本系统最少要200M自由空间，\r\n您选择的磁盘只有[%s]M自由空间！\r\n请重新选择！！！！！！";
inline const char* const MsgBadFolder = "请选择的安装目录不是合法目录，请重新选择！";
inline const char* const MsgPathTooLong =
    "您选择的安装目录路径太长（%s字节），程序的数据库在其中无法打开。\r\n"
    "安装目录的路径不能超过%s字节（一个汉字占3个字节），请重新选择！";
inline const char* const MsgProgramRunning =
    "%s的Quilla管理软件正在运行（进程号 %s），安装要替换它的程序文件。\r\n"
    "请先退出正在运行的Quilla管理软件，然后点“重试”继续安装；点“取消”返回。";
inline const char* const MsgNotRunAsRoot =
    "没有启动Quilla管理软件：其他用户可以改动%s，root不运行其中的程序。\r\n"
    "请把Quilla管理软件安装到只有root可以改动的文件夹中。";
inline const char* const MsgConfirmExit = "安装还没有完成! 您确认要退出吗？";
inline const char* const MsgConfirmExitCaption = "确认退出";
inline const char* const MsgDBParamsSet = "已正确设置创建数据库的参数！";
inline const char* const MsgDBParamsNotSet = "您没有设置创建数据库的参数！";
inline const char* const MsgNoServer = "请输入服务器的名称！";
inline const char* const MsgNoDBName = "请输入数据库名称！";
inline const char* const MsgNoUser = "请输入用户ID！";
inline const char* const MsgNoPassword = "请输入用户密码！";
inline const char* const MsgNoConnection = "不能连接数据库，请检查您的数据库服务器！";
// A counter of a shop's server: its number, values the options file cannot
// hold, and the advice after the server's refusal.
inline const char* const MsgBadFrontID = "请输入本机机号：01～99，门店里每台收银机的机号各不相同！";
inline const char* const MsgValueNotKept =
    "%s中有选项文件不能保存的字符（开头或结尾的空格，或国标码GBK以外的字符），请重新输入！";
inline const char* const MsgCheckShopServer =
    "\r\n\r\n请检查数据库服务器是否已启动、网络是否连通，以及所填的服务器、数据库、用户名和密码。";
