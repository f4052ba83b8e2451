#include "FmDBTBackupRestore.h"

#include <algorithm>
#include <filesystem>

#include "UDatabaseFile.h"
#include "UDinDB.h"
#include "UPublicFunc.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TDBTBackupRestoreForm,
  Field("PageControl1", &Self::PageControl1),
  Field("tsBackup", &Self::tsBackup),
  Field("tsRestore", &Self::tsRestore),
  Field("ggBackupTime", &Self::ggBackupTime),
  Field("ggRestoreTime", &Self::ggRestoreTime),
  Field("etRestoreFile", &Self::etRestoreFile),
  Field("btBrown", &Self::btBrown),
  Field("btBackup", &Self::btBackup),
  Field("btRestore", &Self::btRestore),
  Field("odRestoreFiles", &Self::odRestoreFiles),
  Field("alBackup", &Self::alBackup),
  Field("atBackupDBFile", &Self::atBackupDBFile),
  Field("atRetoreDBFiles", &Self::atRetoreDBFiles),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("btBrownClick", &Self::btBrownClick),
  Method("atBackupDBFileExecute", &Self::atBackupDBFileExecute),
  Method("atRetoreDBFilesExecute", &Self::atRetoreDBFilesExecute))

namespace {

void Tell(const String& Text) { Application->MessageBox(Text, "提示", MB_OK | MB_ICONINFORMATION); }
void Warn(const String& Text) { Application->MessageBox(Text, "警告", MB_OK | MB_ICONWARNING); }

const char* const kInitialDatabaseText =
    "InitDB.dat是安装时的初始数据库，其中没有任何数据：没有菜品、会员和营业数据。\n"
    "用它恢复，现有的全部数据都将被清空！\n\n";

}  // namespace

String TDBTBackupRestoreForm::RestoreQuestionDetails(const String& File) {
  const TRestoreLoss loss = RestoreLoss(DinDB->ADOMainC, File);
  const auto money = [](const TRestoreCount& c) { return FormatCurr("0.00", c.Money) + " 元"; };
  String undone;
  if (loss.Known) {
    undone = "恢复将删除备份之后的 " + IntToStr(loss.NewOrders.Count) + " 笔订单和 " + IntToStr(loss.NewCardRows.Count) +
             " 条会员卡记录（订单实收 " + money(loss.NewOrders) + "，会员卡金额 " + money(loss.NewCardRows) + "）。";
    // What the backup holds otherwise is put back as it was then.
    if (loss.ChangedOrders.Count > 0)
      undone += "\n备份之后结账、退单或改动的 " + IntToStr(loss.ChangedOrders.Count) + " 笔订单将恢复为备份时的状态（实收 " +
                money(loss.ChangedOrders) + "）。";
    if (loss.RemovedOrders.Count > 0)
      undone += "\n备份之后删除的 " + IntToStr(loss.RemovedOrders.Count) + " 笔订单将重新出现（实收 " +
                money(loss.RemovedOrders) + "）。";
    if (loss.ChangedCardRows.Count > 0)
      undone += "\n备份之后在交班时记账或改动的 " + IntToStr(loss.ChangedCardRows.Count) +
                " 条会员卡记录将恢复为备份时的状态（金额 " + money(loss.ChangedCardRows) + "）。";
    if (loss.Handovers.Count > 0)
      undone += "\n备份之后的 " + IntToStr(loss.Handovers.Count) + " 次交班将被删除（交班金额 " + money(loss.Handovers) +
                "）。";
  } else {
    undone = "备份之后的订单和会员卡记录数无法统计。";
  }
  return "恢复文件：" + File + "\n备份时间：" + FormatDateTime("yyyy-mm-dd hh:nn", BackupFileTime(File, DinDB->DBFileName)) +
         "\n" + undone + "\n现有的数据库会改名保存在原文件旁边，用它恢复可以撤销这次恢复。\n\n";
}

String TDBTBackupRestoreForm::WorkingFile() { return ProgramFolder() + "DataBase/" + DinDB->DBFileName + ".dat"; }

String TDBTBackupRestoreForm::BackupFileAt(TDateTime Moment) {
  return ProgramFolder() + "Backup/" + DinDB->DBFileName + FormatDateTime("yyyymmddhhnn", Moment) + ".dat";
}

void TDBTBackupRestoreForm::FormCreate(TObject* Sender) {
  TBaseForm::FormCreate(Sender);
  PageControl1->SetActivePageIndex(0);
  FRestart = 0;
}

void TDBTBackupRestoreForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  odRestoreFiles->SetInitialDir(ProgramFolder() + "Backup/");
}

void TDBTBackupRestoreForm::btBrownClick(TObject*) {
  // The backups newest first, the newest chosen; the initial database,
  // which holds no data, last and never chosen beforehand. In the folder of
  // the databases, those restores kept come newest first and the working
  // one, which is no restore source, last.
  const String folder = ProgramFolder() + "Backup/";
  std::vector<String> order = BackupsNewestFirst(folder, DinDB->DBFileName);
  const std::vector<String> kept = KeptDatabasesNewestFirst(ProgramFolder() + "DataBase/", DinDB->DBFileName);
  order.insert(order.end(), kept.begin(), kept.end());
  order.push_back(ExtractFileName(WorkingFile()));
  odRestoreFiles->FileOrder = [order](const String& A, const String& B) {
    auto rank = [&order](const String& Name) { return std::find(order.begin(), order.end(), Name) - order.begin(); };
    return rank(A) < rank(B);
  };
  odRestoreFiles->SetFileName(order.empty() || IsInitialDatabaseName(order.front()) ? folder
                                                                                     : folder + order.front());
  if (odRestoreFiles->Execute()) etRestoreFile->SetText(odRestoreFiles->FileName());
}

void TDBTBackupRestoreForm::atBackupDBFileExecute(TObject*) {
  ggBackupTime->SetProgress(0);
  ggBackupTime->SetProgress(30);
  const String target = BackupFileAt(Now());
  ggBackupTime->SetProgress(60);
  // Done only once the copy is complete on the disk and reads back as a
  // sound database.
  // The full check of the copy acts by the automatic backup's rule:
  // indexes known to be damaged are rebuilt (in the copy and then in the
  // working database), any other damage keeps the backup from being made
  // and is said, with the newest backup to restore.
  TCopyDamage damage;
  const String failure = BackupDatabaseFile(DinDB->ADOMainC, WorkingFile(), target, &damage);
  if (!failure.empty()) {
    ggBackupTime->SetProgress(0);
    String newest;
    if (!damage.Other.empty()) {
      const String folder = ProgramFolder() + "Backup/";
      const TRestorableBackup sound = NewestRestorableBackup(folder, DinDB->DBFileName);
      newest = sound.File.empty() ? "\n\n备份文件夹中没有可以恢复的备份：\n" + folder
                                  : "\n\n最近的完好备份是 " + FormatDateTime("yyyy-mm-dd hh:nn", sound.Time) + " 的备份：\n" +
                                        sound.File + "\n请用“数据库恢复”恢复它，并查明原因。";
    }
    Warn("备份失败！\n" + failure + newest);
    return;
  }
  const String mended = MendDatabaseIndexes(DinDB->ADOMainC, damage);
  if (!mended.empty()) WriteErrorLog("数据库备份", mended);
  ggBackupTime->SetProgress(100);
  // The file named, for the technician to copy it off the machine.
  Tell("备份完成！\n备份文件：" + target +
       (damage.MendedIndexes.empty() ? String() : String("\n\n完整检查发现索引与数据不一致，已重建索引，数据没有改动。")));
  SetModalResult(mrOk);
}

void TDBTBackupRestoreForm::atRetoreDBFilesExecute(TObject*) {
  if (FUIf.EMPID != "Admin") {
    Tell("你不是“Admin”用户，没有权限！");
    return;
  }
  ggRestoreTime->SetProgress(0);
  ggRestoreTime->SetProgress(30);
  const String file = Trim(etRestoreFile->Text());
  if (!FileExists(file)) {
    Tell("恢复文件不存在！");
    if (etRestoreFile->CanFocus()) etRestoreFile->SetFocus();
    ggRestoreTime->SetProgress(0);
    return;
  }
  // The working database cannot stand in for itself: the folder of the
  // databases lists it beside the databases kept by earlier restores.
  std::error_code sameError;
  if (std::filesystem::equivalent(file, WorkingFile(), sameError)) {
    ggRestoreTime->SetProgress(0);
    Warn("这是正在使用的数据库，不能用它恢复！\n请选择备份文件或恢复前保存的数据库。");
    return;
  }
  // Only a sound database of this program may replace the working one.
  const String unsound = CheckRestoreFile(DinDB->ADOMainC, file);
  if (!unsound.empty()) {
    ggRestoreTime->SetProgress(0);
    Warn("恢复文件不是本系统的有效数据库，不能恢复！\n" + unsound);
    return;
  }
  // The initial database empties the shop: said before the question.
  const String empty = IsInitialDatabaseName(ExtractFileName(file)) ? String(kInitialDatabaseText) : String();
  if (Application->MessageBox(empty + RestoreQuestionDetails(file) + "执行恢复后，现数据将会被覆盖，真的要恢复吗！", "提示",
                              MB_YESNO | MB_ICONQUESTION) != IDYES) {
    ggRestoreTime->SetProgress(0);
    return;
  }
  ggRestoreTime->SetProgress(60);
  // What replaces the working database is a copy checked again: the file
  // may have changed since it was checked (replaced, still being written).
  // The working database is kept beside it, so that a restore of it undoes
  // this one.
  String kept;
  const TDatabaseReplacement done = RestoreDatabaseFile(DinDB->ADOMainC, file, WorkingFile(), kept);
  if (!done.Refusal.empty() || !done.Failure.empty()) {
    ggRestoreTime->SetProgress(0);
    if (!done.Refusal.empty())
      Warn("恢复文件不是本系统的有效数据库，不能恢复！\n" + done.Refusal);
    else
      Warn((done.Changed ? "恢复失败！\n" : "恢复失败，现有数据未被改动！\n") + done.Failure);
    return;
  }
  ggRestoreTime->SetProgress(100);
  Tell("恢复完成,请重新启动系统！\n恢复前的数据库保存为：\n" + kept + "\n要撤销这次恢复，请用它恢复数据库。");
  FRestart = 1;
  SetModalResult(mrOk);
}
