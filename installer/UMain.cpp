#include "UMain.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "InstallData.h"
#include "UDatabaseServer.h"
#include "classes/Resources.h"
#include "rtl/Gbk.h"
#include "shell/ShellApi.h"
#include "shell/SysInfo.h"
#include "win/Display.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TFormMain,
  Field("PanelTop", &Self::PanelTop),
  Field("lbSoftName", &Self::lbSoftName),
  Field("PanelTip", &Self::PanelTip),
  Field("PanelLeft", &Self::PanelLeft),
  Field("Notebook", &Self::Notebook),
  Field("BitBtnPrev", &Self::BitBtnPrev),
  Field("BitBtnNext", &Self::BitBtnNext),
  Field("BitBtnExit", &Self::BitBtnExit),
  Field("Timer1", &Self::Timer1),
  Field("lbScan", &Self::lbScan),
  Field("GsCanSystem", &Self::GsCanSystem),
  Field("mLicense", &Self::mLicense),
  Field("R21", &Self::R21),
  Field("R22", &Self::R22),
  Field("C30", &Self::C30),
  Field("C31", &Self::C31),
  Field("C32", &Self::C32),
  Field("rbOneCounter", &Self::rbOneCounter),
  Field("rbShopCounter", &Self::rbShopCounter),
  Field("gbServer", &Self::gbServer),
  Field("etServer", &Self::etServer),
  Field("etDBName", &Self::etDBName),
  Field("etDBUser", &Self::etDBUser),
  Field("etDBPassword", &Self::etDBPassword),
  Field("etFrontID", &Self::etFrontID),
  Field("lbUpdate", &Self::lbUpdate),
  Field("InatallPath", &Self::InatallPath),
  Field("EditRootPath", &Self::EditRootPath),
  Field("lblDiskFreeSpace", &Self::lblDiskFreeSpace),
  Field("lblWarn", &Self::lblWarn),
  Field("lblOwnerWarn", &Self::lblOwnerWarn),
  Field("InstallInfoList", &Self::InstallInfoList),
  Field("gCopyProgress", &Self::gCopyProgress),
  Field("gTotalProgress", &Self::gTotalProgress),
  Field("mInstallReport", &Self::mInstallReport),
  Field("lbFinished", &Self::lbFinished),
  Field("cbRunProgram", &Self::cbRunProgram),
  Field("mInstallFinishReport", &Self::mInstallFinishReport),
  Field("mErrorInstallReport", &Self::mErrorInstallReport),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("FormCloseQuery", &Self::FormCloseQuery),
  Method("FormKeyPress", &Self::FormKeyPress),
  Method("Timer1Timer", &Self::Timer1Timer),
  Method("BitBtnNextClick", &Self::BitBtnNextClick),
  Method("BitBtnPrevClick", &Self::BitBtnPrevClick),
  Method("BitBtnExitClick", &Self::BitBtnExitClick),
  Method("R22Click", &Self::R22Click),
  Method("C30Click", &Self::C30Click),
  Method("rbOneCounterClick", &Self::rbOneCounterClick),
  Method("EditRootPathChange", &Self::EditRootPathChange),
  Method("InatallPathChange", &Self::InatallPathChange),
  Method("InatallPathClick", &Self::InatallPathClick),
  Method("btCreateDBParameClick", &Self::btCreateDBParameClick))

namespace {

const char* const FinishCaption = "完成(&S)";
const char* const MsgNoMachineSettings =
    "不能写入本机设置（%s），安装记录将无法保存。\n"
    "请在收银员的账户下用 sudo 运行安装程序（sudo ./QuillaInstall），"
    "或将环境变量 QUILLA_MACHINE_CONFIG 设为一个本用户可写、其他用户不能改动的文件夹后重新运行。";
constexpr std::uint64_t MiB = 1048576;
// How long a new page is on the screen before it counts as shown: less than
// anyone takes to read it and answer, more than a key's bounce or a double
// press takes.
constexpr DWORD PageReadMs = 200;

String WithSlash(const String& Folder) { return !Folder.empty() && Folder.back() == '/' ? Folder : Folder + "/"; }

// The licence text the payload carries (GBK), for the agreement page.
String LicenseText() {
  HRSRC res = FindResource(HInstance, "A102", PayloadResType);
  if (!res) return String();
  const char* data = static_cast<const char*>(LockResource(LoadResource(HInstance, res)));
  return GbkToUtf8(std::string(data, SizeofResource(HInstance, res)));
}

}  // namespace

void TFormMain::FormCreate(TObject*) {
  Owner = InstallOwnerFromEnvironment();
  lbSoftName->SetCaption("Quilla管理软件" + SoftVersionText);
  mLicense->Lines()->SetText(LicenseText());
  InatallPath->HandleNeeded();  // the tree keeps its selection in its window
  ReadInstallRecord(FOldRecord);
  if (FOldRecord.Valid) {
    try {
      EditRootPath->SetText(FOldRecord.SetupPath);
      InatallPath->SetPath(FOldRecord.SetupPath);
      FRoot = ResolvedFolder(WithSlash(InatallPath->Path()));
      // Nothing is made before the install runs: the folders are made (or
      // found wanting) when the copy is asked for.
      const bool checked = CheckTargetFolder();
      struct stat st{};
      FReuse = checked && stat(FRoot.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    } catch (const Exception&) {
      FReuse = false;
    }
  } else {
    // A first install goes where the folder page starts unless another
    // folder is chosen; the data folders are the installing account's
    // wherever it goes.
    InatallPath->SetPath(DefaultInstallRoot());
  }
  FContent = 270;
  rbOneCounterClick(rbOneCounter);
  cbRunProgram->SetCaption("马上运行");
  FAppEvents = new TApplicationEvents(this);
  FAppEvents->OnMessage = TMessageEvent(this, &TFormMain::AppMessage);
}

void TFormMain::AppMessage(MSG& Msg, bool& Handled) {
  if (BitBtnNext->HandleAllocated() && Msg.hwnd == BitBtnNext->Handle()) {
    // A click on Next made before its page was shown, or the second click
    // of a double click whose first one turned the page, is not a click on
    // this page's Next: its press and its release go nowhere.
    if (Msg.message == WM_LBUTTONDOWN || Msg.message == WM_LBUTTONDBLCLK) {
      FDropRelease = static_cast<int>(Msg.time - FPageShownAt) < 0 ||
                     (FNextActedAt != 0 && Msg.time - FNextActedAt <= GetDoubleClickTime());
      Handled = FDropRelease;
      return;
    }
    if (Msg.message == WM_LBUTTONUP) {
      Handled = FDropRelease;
      FDropRelease = false;
      if (!Handled) FReleaseAt = Msg.time;
      return;
    }
  }
  if (Msg.message != WM_MOUSEWHEEL || !InatallPath->HandleAllocated()) return;
  const HWND tree = InatallPath->Handle();
  if (!IsWindowVisible(tree) || !IsWindowEnabled(Handle())) return;
  RECT r;
  GetWindowRect(tree, &r);
  if (!PtInRect(&r, Msg.pt)) return;
  // The tree's own scrolling, whichever control has the focus (the wheel
  // goes to the focused one, and the class library would hand it on to the
  // tree's parents).
  TMessage wheel(WM_MOUSEWHEEL, Msg.wParam, Msg.lParam);
  static_cast<TControl*>(InatallPath)->DefaultHandler(wheel);
  Handled = true;
}

void TFormMain::FormShow(TObject*) {
  if (FShown) return;
  FShown = true;
  ShowPage(0);
  FShortcutFlags = 7;
  lbScan->SetCaption("扫描中...");
  SetEnabled(false);
  Timer1->SetEnabled(true);
}

void TFormMain::Timer1Timer(TObject*) {
  Timer1->SetEnabled(false);
  GsCanSystem->AddProgress(1);
  if (GsCanSystem->Progress() >= 100) {
    lbScan->SetCaption("扫描完成");
    SetEnabled(true);
    PanelTip->SetCaption("安装环境扫描完成");
    if (BitBtnNext->CanFocus()) BitBtnNext->SetFocus();
    return;
  }
  Timer1->SetEnabled(true);
  lbScan->SetCaption(lbScan->Caption() == "扫描中..." ? "扫描中......" : "扫描中...");
}

void TFormMain::ShowPage(int Page) {
  FPage = Page;
  Notebook->SetPageIndex(Page);
  const TPageInfo& info = PageInfo(Page);
  PanelTip->SetCaption(info.Tip);
  // Whose installation a reinstall updates, said before it goes straight
  // on to the copy.
  if (Page == 3) lbUpdate->SetCaption(FReuse ? UpdateText() : String());
  SetCaption(info.Caption);
  struct TButtonOf {
    TBitBtn* Button;
    int Bit;
    int Caption;
  };
  for (const TButtonOf& b : {TButtonOf{BitBtnPrev, pbPrev, 1}, TButtonOf{BitBtnNext, pbNext, 2},
                             TButtonOf{BitBtnExit, pbExit, 3}}) {
    b.Button->SetVisible((info.VisibleSet & b.Bit) != 0);
    b.Button->SetEnabled((info.EnabledSet & b.Bit) != 0);
    b.Button->SetCaption(info.Captions[static_cast<size_t>(b.Caption)]);
  }
  if (Page == 1) R22Click(R22);
  // The focus goes where the user goes on: Next, else Exit.
  TBitBtn* focus = BitBtnNext->Enabled() ? BitBtnNext : BitBtnExit;
  if (Enabled() && focus->CanFocus()) focus->SetFocus();
  // Input made before the page is on the screen was meant for the page
  // before it, and so was input made while the page was new on the screen,
  // sooner than anyone could have read it (a key that bounces, a hasty
  // double press): on a screen that a person sees, the page is put up and
  // counts as shown a moment later. Input made meanwhile waits unread and
  // then goes nowhere (it carries the time it was made).
  if (HandleAllocated() && IsWindowVisible(Handle())) {
    UpdateWindow(Handle());
    if (DisplayInteractive()) {
      ComposeScreen();
      Sleep(PageReadMs);
    }
  }
  FPageShownAt = GetTickCount();
}

String TFormMain::UpdateText() {
  const TInstallOwner owner = InstallationOwner(FRoot, Owner, FOldRecord);
  const String who = owner.Valid ? owner.Name : AccountName(geteuid());
  return "将更新用户" + who + "的安装：\n" + FRoot + ProductFolder;
}

void TFormMain::BitBtnNextClick(TObject*) {
  // A key or click made before this page was shown goes no further.
  if (static_cast<int>(GetMessageTime() - FPageShownAt) < 0) return;
  const int page = FPage;
  if (!ValidatePage(FPage)) return;
  // A turn by a click starts the time in which a second click is the rest
  // of a double click.
  FNextActedAt = GetMessageTime() == FReleaseAt ? FReleaseAt : 0;
  ShowPage(page + (FReuse && page == 3 ? 2 : 1));
  // The earlier install record stays until this install has completed.
  if (FPage == 5) StartInstall();
}

void TFormMain::BitBtnPrevClick(TObject*) {
  if (FPage <= 0 || static_cast<int>(GetMessageTime() - FPageShownAt) < 0) return;
  ShowPage(FPage - (FReuse && FPage == 5 ? 2 : 1));
}

bool TFormMain::ValidatePage(int Page) {
  if (Page == 3)
    return CheckContentSelected() && CheckShopServer() &&
           (!FReuse || (CheckInstallRecord() && CheckProgramNotRunning() && CheckRecordedFolder()));
  if (Page == 4) return CheckInstallRecord() && CheckPathPage() && CheckProgramNotRunning();
  return true;
}

bool TFormMain::CheckProgramNotRunning() {
  // Only the processes that can use the installation hold the reinstall
  // up: its account's and root's. Another account running the installed
  // program file (on its own display) reaches none of its data.
  const TInstallOwner owner = InstallationOwner(FRoot, Owner, FOldRecord);
  const uid_t account = owner.Valid ? owner.Uid : geteuid();
  for (;;) {
    const std::vector<int> pids = RunningProcessesOf(FRoot + ProductFolder + ProgramFileName, account);
    if (pids.empty()) return true;
    String list, accounts;
    std::vector<uid_t> named;
    for (int pid : pids) {
      list += (list.empty() ? "" : "、") + IntToStr(pid);
      const uid_t uid = ProcessAccount(pid);
      if (std::find(named.begin(), named.end(), uid) != named.end()) continue;
      named.push_back(uid);
      accounts += (accounts.empty() ? "用户 " : "、") + AccountName(uid);
    }
    if (Application->MessageBox(Format(MsgProgramRunning, {accounts, list}), BoxCaption,
                                MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY)
      return false;
  }
}

bool TFormMain::CheckInstallRecord() {
  // An install that could not be recorded would copy everything and then
  // fail: the machine settings are asked before anything is copied.
  const String problem = InstallRecordProblem();
  if (problem.empty()) return true;
  Application->MessageBox(Format(MsgNoMachineSettings, {problem}), BoxCaption, MB_OK | MB_ICONWARNING);
  return false;
}

bool TFormMain::CheckRecordedFolder() {
  const String problem = CreateTargetDirsProblem(FRoot);
  if (problem.empty()) return true;
  // The recorded folder will not do: the folder page is the next one.
  Application->MessageBox(String(MsgBadFolder) + "\r\n" + problem, BoxCaption, MB_OK);
  FReuse = false;
  lbUpdate->SetCaption(String());
  return false;
}

bool TFormMain::CheckContentSelected() {
  if ((FContent & 0xFF) != 0 && (FContent >> 8) != 0) return true;
  Application->MessageBox(MsgNoContent, BoxCaption, MB_OK);
  return false;
}

bool TFormMain::CheckPathPage() {
  if (!InatallPath->Selected()) {
    Application->MessageBox(MsgNoFolder, BoxCaption, MB_OK);
    return false;
  }
  // The folder the path names, links resolved: its depth is what the
  // program meets.
  FRoot = ResolvedFolder(WithSlash(Trim(InatallPath->Path())));
  if (!CheckTargetFolder()) return false;
  const String problem = CreateTargetDirsProblem(FRoot);
  if (!problem.empty()) {
    Application->MessageBox(String(MsgBadFolder) + "\r\n" + problem, BoxCaption, MB_OK);
    return false;
  }
  return true;
}

bool TFormMain::FreeBytes(const String& Folder, std::uint64_t& Bytes) {
  // The folder may not exist yet: its volume is that of its nearest parent.
  String at = Folder;
  struct stat st{};
  while (at.size() > 1 && stat(at.c_str(), &st) != 0) {
    if (at.back() == '/') at.pop_back();
    const size_t slash = at.rfind('/');
    at = slash == String::npos || slash == 0 ? String("/") : at.substr(0, slash);
  }
  ULARGE_INTEGER free{};
  if (!GetDiskFreeSpaceEx(at.c_str(), &free, nullptr, nullptr)) return false;
  Bytes = free.QuadPart;
  return true;
}

void TFormMain::ShowFreeSpace(std::uint64_t Bytes) {
  lblDiskFreeSpace->SetCaption(IntToStr(static_cast<std::int64_t>(Bytes / MiB)) + "MB");
  lblWarn->SetCaption(Bytes < 500 * MiB ? "您所选择的磁盘空间不足500MB，请另外选择" : "");
}

bool TFormMain::CheckTargetFolder() {
  if (Trim(EditRootPath->Text()).empty()) {
    Application->MessageBox(MsgNoFolder, BoxCaption, MB_OK);
    return false;
  }
  // The database engine opens no file at a longer path: the program could
  // not start at all from such a folder.
  const int limit = MaxInstallRootBytes();
  if (static_cast<int>(FRoot.size()) > limit) {
    Application->MessageBox(Format(MsgPathTooLong, {IntToStr(static_cast<int>(FRoot.size())), IntToStr(limit)}),
                            BoxCaption, MB_OK);
    return false;
  }
  if (const String problem = FolderNameProblem(FRoot); !problem.empty()) {
    Application->MessageBox(String(MsgBadFolder) + "\r\n" + problem, BoxCaption, MB_OK);
    return false;
  }
  // The disk is asked now: what the label showed may be old or never known.
  std::uint64_t bytes = 0;
  if (!FreeBytes(FRoot, bytes)) {
    Application->MessageBox(MsgBadFolder, BoxCaption, MB_OK);
    return false;
  }
  ShowFreeSpace(bytes);
  if (bytes / MiB < 200) {
    Application->MessageBox(Format(MsgNoSpace, {IntToStr(static_cast<std::int64_t>(bytes / MiB))}), BoxCaption,
                            MB_OK);
    return false;
  }
  return true;
}

void TFormMain::R22Click(TObject*) {
  if (FPage == 1) BitBtnNext->SetEnabled(!R22->Checked());
}

void TFormMain::C30Click(TObject*) {
  FShortcutFlags = (C30->Checked() ? 1 : 0) | (C31->Checked() ? 2 : 0) | (C32->Checked() ? 4 : 0);
}

void TFormMain::rbOneCounterClick(TObject*) {
  // The server's fields are typed into only for a counter of a shop.
  const bool server = rbShopCounter->Checked();
  gbServer->SetEnabled(server);
  for (TEdit* edit : {etServer, etDBName, etDBUser, etDBPassword, etFrontID}) edit->SetEnabled(server);
}

namespace {

// Whether Value reads back from the options file as it was typed: the file
// is GBK and its values lose the blanks at their ends.
bool KeptByOptionsFile(const String& Value) { return Trim(GbkToUtf8(Utf8ToGbk(Value))) == Value; }

// While one lives, root acts as the account the install is for (its
// effective ids): a server on this machine that lets the account in by its
// name (peer authentication) is asked as the installed program will ask it.
class TActingAs {
 public:
  explicit TActingAs(const TInstallOwner& Account) {
    FOn = Account.Valid && geteuid() == 0 && setegid(Account.Gid) == 0;
    if (FOn && seteuid(Account.Uid) != 0) {
      if (setegid(0) != 0) std::abort();
      FOn = false;
    }
  }
  ~TActingAs() {
    if (FOn && (seteuid(0) != 0 || setegid(0) != 0)) std::abort();
  }
  TActingAs(const TActingAs&) = delete;
  TActingAs& operator=(const TActingAs&) = delete;

 private:
  bool FOn = false;
};

}  // namespace

bool TFormMain::CheckShopServer() {
  FShopOptions = THVOption();
  if (!rbShopCounter->Checked()) return true;
  auto refuse = [](const String& Text, TEdit* Edit) {
    Application->MessageBox(Text, BoxCaption, MB_OK | MB_ICONWARNING);
    if (Edit->CanFocus()) Edit->SetFocus();
    return false;
  };
  struct TField {
    TEdit* Edit;
    const char* Name;
    const char* Missing;  // null: may be left empty
  };
  const TField fields[] = {{etServer, "服务器", MsgNoServer},
                           {etDBName, "数据库", MsgNoDBName},
                           {etDBUser, "用户名", MsgNoUser},
                           {etDBPassword, "密码", nullptr}};
  for (const TField& f : fields) {
    if (f.Missing && Trim(f.Edit->Text()).empty()) return refuse(f.Missing, f.Edit);
    if (!KeptByOptionsFile(f.Edit->Text())) return refuse(Format(MsgValueNotKept, {String(f.Name)}), f.Edit);
  }
  // The number as the counter reads it: one or two digits, written as two.
  const String number = Trim(etFrontID->Text());
  const bool digits = !number.empty() && number.size() <= 2 &&
                      number.find_first_not_of("0123456789") == String::npos && StrToIntDef(number, 0) > 0;
  if (!digits) return refuse(MsgBadFrontID, etFrontID);
  THVOption option;
  option.DBEngine = "PostgreSQL";
  option.SIPOrName = etServer->Text();
  option.DBName = etDBName->Text();
  option.DBUserName = etDBUser->Text();
  option.DBUserPWD = etDBPassword->Text();
  option.FrontID = number.size() == 1 ? "0" + number : number;
  String problem;
  {
    TActingAs account(InstallationOwner(FRoot, Owner, FOldRecord));
    Screen->SetCursor(crHourGlass);
    problem = ServerConnectionProblem(option);
    Screen->SetCursor(crDefault);
  }
  if (!problem.empty()) return refuse(problem + MsgCheckShopServer, etServer);
  FShopOptions = option;
  return true;
}

void TFormMain::InatallPathChange(TObject* Sender, TTreeNode*) { InatallPathClick(Sender); }

void TFormMain::InatallPathClick(TObject*) {
  try {
    const String path = InatallPath->Path();
    if (!path.empty() && path[0] == '/') {
      EditRootPath->SetText(WithSlash(path) + ProductFolder);
      lblOwnerWarn->SetCaption(ChangeableFolderWarning(WithSlash(path)));
      return;
    }
  } catch (const Exception&) {
  }
  InatallPath->SetPath("/");
  EditRootPath->SetText("/" + ProductFolder);
  lblOwnerWarn->SetCaption(ChangeableFolderWarning("/"));
}

void TFormMain::EditRootPathChange(TObject*) {
  const String text = EditRootPath->Text();
  if (text.empty()) return;
  if (text.back() != '/') {
    EditRootPath->SetText(text + "/");
    return;
  }
  // The disk of the folder shown: the one the install goes into.
  std::uint64_t bytes = 0;
  const String folder = ResolvedFolder(InatallPath->Selected() ? WithSlash(InatallPath->Path()) : text);
  if (FreeBytes(folder, bytes)) ShowFreeSpace(bytes);
}

void TFormMain::StartInstall() {
  // The recorded installation keeps its account, whoever asks.
  FInstallFor = InstallationOwner(FRoot, Owner, FOldRecord);
  if (FReuse) ReportToWizard(Handle(), "更新用户" + (FInstallFor.Valid ? FInstallFor.Name : AccountName(geteuid())) +
                                           "的安装：" + FRoot);
  gTotalProgress->SetMinValue(0);
  gTotalProgress->SetMaxValue((FContent & 8) ? 1 : 0);
  try {
    // Nothing is read or written before the copy: the settings folder the
    // files for it go into, and the regional settings. For another
    // account's installation the program imports them itself at its start;
    // made here they would go to root's settings.
    FWindowsFolder = GetWindowsFolder();
    if (!FInstallFor.Valid) ImportRegionalSettings(ExtractFilePath(ParamStr(0)));
    LaunchInstallThread();
  } catch (const Exception&) {
    ShowError();
  }
}

void TFormMain::LaunchInstallThread() {
  auto* thread = new InstallThread(Handle(), FContent, FRoot, FWindowsFolder);
  thread->ShopOptions = FShopOptions;
  FControl = thread->Control;
  thread->OnTerminate = TNotifyEvent(this, &TFormMain::InstallFinished);
  FInstalling = true;
  try {
    thread->Resume();
  } catch (...) {
    FInstalling = false;
    delete thread;
    throw;
  }
}

void TFormMain::InstallFinished(TObject* Sender) {
  auto* thread = static_cast<InstallThread*>(Sender);
  FInstalling = false;
  // What the copy wrote into the data folders is the account's however
  // the copy ended (complete, stopped on the user's word, or failed): a
  // file left root's there (its settings, a database) would keep the
  // program from writing it.
  const String given = GiveDataToOwner(FRoot, FInstallFor);
  if (thread->Cancelled()) {
    // Stopped on the user's word: the earlier record and files stay as
    // they were, and no page claims anything.
    FDone = true;
    if (FCloseWhenStopped) Close();
    return;
  }
  FFailures = thread->Failures();
  if (!given.empty()) {
    ++FFailures;
    ReportToWizard(Handle(), "不能把数据交给用户" + FInstallFor.Name + "：" + given);
  } else if (FFailures == 0 && FInstallFor.Valid) {
    ReportToWizard(Handle(), "数据库、备份、日志和设备设置已交给用户" + FInstallFor.Name);
  }
  // The entries are made last but one: the files and the data are in
  // place whether or not they could all be made (a child the account
  // stopped or ended), so the install is recorded all the same, and the
  // error page names what is missing.
  const bool installed = FFailures == 0;
  if (installed && !CreateShortcuts(Handle(), FContent, FRoot, FShortcutFlags, FInstallFor)) {
    ++FFailures;
    ReportToWizard(Handle(), "创建快捷方式失败：程序已安装，但桌面或开始菜单快捷方式没有全部创建");
  }
  if (installed && !WriteInstallRecord(NewInstallRecord(FRoot, FInstallFor))) {
    ++FFailures;
    ReportToWizard(Handle(), "写入安装记录失败");
  }
  if (FFailures > 0) {
    ShowError();
    return;
  }
  ShowPage(6);
  CopyReport(mInstallFinishReport);
  // A kept database the program would refuse is said on the end page itself,
  // with the file.
  const String& kept = thread->KeptDatabaseProblem();
  if (!kept.empty()) {
    lbFinished->SetCaption("软件已经安装，但保留的数据库文件无法使用：");
    mInstallFinishReport->Lines()->Insert(0, kept);
    mInstallFinishReport->SetVisible(true);
  }
  FDone = true;
}

void TFormMain::ShowError() {
  if (FFailures > 0) mInstallReport->Lines()->Insert(0, "共有" + IntToStr(FFailures) + "项安装失败");
  ShowPage(7);
  CopyReport(mErrorInstallReport);
  FDone = true;
}

void TFormMain::CopyReport(TMemo* To) {
  To->Lines()->Assign(mInstallReport->Lines());
}

void TFormMain::BitBtnExitClick(TObject*) {
  if (BitBtnExit->Caption() == FinishCaption && cbRunProgram->Checked()) {
    const String program = FRoot + ProductFolder + ProgramFileName;
    // Root runs no program that another account could have put in place.
    const String open = !FInstallFor.Valid && geteuid() == 0 ? PathOthersCanChange(program) : String();
    if (open.empty()) StartInstalledProgram(program, FInstallFor);
    else Application->MessageBox(Format(MsgNotRunAsRoot, {open}), BoxCaption, MB_OK | MB_ICONWARNING);
  }
  Close();
}

void TFormMain::FormCloseQuery(TObject*, bool& CanClose) {
  if (FDone) {
    CanClose = true;
    return;
  }
  // The copy holds while the question is open, so that a No loses nothing
  // and a Yes stops it before the next piece of a file.
  if (FInstalling && FControl) FControl->Pause();
  const bool quit = Application->MessageBox(MsgConfirmExit, MsgConfirmExitCaption,
                                            MB_YESNO | MB_ICONQUESTION) == IDYES;
  if (!FInstalling) {
    CanClose = quit;
    return;
  }
  CanClose = false;
  if (quit) {
    FCloseWhenStopped = true;
    FControl->Cancel();
  } else {
    FControl->Resume();
  }
}

void TFormMain::FormKeyPress(TObject*, char& Key) {
  if (Key == '\r') SelectNext(ActiveControl(), true, true);
}

void TFormMain::btCreateDBParameClick(TObject*) {
  auto form = std::make_unique<TDQDataBaseRegForm>(this);
  form->ShowModal();
  if (form->ConnDBData.Valid) {
    ConnDBData = form->ConnDBData;
    TargetConnectionString = form->TargetConnectionString;
    MasterConnectionString = form->MasterConnectionString;
    Application->MessageBox(MsgDBParamsSet, BoxCaption, MB_OK);
  } else {
    Application->MessageBox(MsgDBParamsNotSet, BoxCaption, MB_OK);
  }
}

void TFormMain::WndProc(TMessage& Message) {
  const char* text = reinterpret_cast<const char*>(Message.LParam);
  switch (Message.Msg) {
    case WM_COPY_STEP:
      gCopyProgress->AddProgress(1);
      return;
    case WM_COPY_RESET:
      gCopyProgress->SetProgress(0);
      return;
    case WM_TOTAL_STEP:
      gTotalProgress->AddProgress(1);
      return;
    case WM_INSTALL_REPORT:
      if (text) mInstallReport->Lines()->Insert(0, text);
      return;
    case WM_INSTALL_INFO:
      if (text) InstallInfoList->SetCaption(text);
      return;
    case WM_COPY_MAX:
      if (text) gCopyProgress->SetMaxValue(StrToIntDef(text, gCopyProgress->MaxValue()));
      return;
    default:
      TForm::WndProc(Message);
  }
}
