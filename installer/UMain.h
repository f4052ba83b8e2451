// The installer's wizard: from the environment scan through the licence,
// the notice, the install type and the folder to the copy, then the finish
// or the error page; it can start the installed program at the end.
#pragma once

#include <memory>

#include "InstallSystem.h"
#include "InstallThread.h"
#include "UDataBaseReg.h"
#include "USharedRecords.h"
#include "vcl/AppEvnts.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FileCtrl.h"
#include "vcl/Forms.h"
#include "vcl/Gauges.h"
#include "vcl/StdCtrls.h"
#include "vcl/Timer.h"

class TFormMain : public TForm {
  QUILLA_CLASS(TFormMain, TForm)
 public:
  explicit TFormMain(TComponent* AOwner) : TForm(AOwner) { InitForm(); }

  TPanel* PanelTop = nullptr;
  TLabel* lbSoftName = nullptr;
  TLabel* PanelTip = nullptr;
  TPanel* PanelLeft = nullptr;
  TNotebook* Notebook = nullptr;
  TBitBtn* BitBtnPrev = nullptr;
  TBitBtn* BitBtnNext = nullptr;
  TBitBtn* BitBtnExit = nullptr;
  TTimer* Timer1 = nullptr;
  // Page 0.
  TLabel* lbScan = nullptr;
  TGauge* GsCanSystem = nullptr;
  // Page 1.
  TMemo* mLicense = nullptr;
  TRadioButton* R21 = nullptr;
  TRadioButton* R22 = nullptr;
  // Page 3.
  TCheckBox* C30 = nullptr;
  TCheckBox* C31 = nullptr;
  TCheckBox* C32 = nullptr;
  // One counter on the database file, or one counter of a shop's server
  // with the server's connection and this counter's number.
  TRadioButton* rbOneCounter = nullptr;
  TRadioButton* rbShopCounter = nullptr;
  TGroupBox* gbServer = nullptr;
  TEdit* etServer = nullptr;
  TEdit* etDBName = nullptr;
  TEdit* etDBUser = nullptr;
  TEdit* etDBPassword = nullptr;
  TEdit* etFrontID = nullptr;
  // What a reinstall updates (empty for a first install).
  TLabel* lbUpdate = nullptr;
  // Page 4.
  TFolderTreeView* InatallPath = nullptr;
  TEdit* EditRootPath = nullptr;
  TLabel* lblDiskFreeSpace = nullptr;
  TLabel* lblWarn = nullptr;
  TLabel* lblOwnerWarn = nullptr;  // who could replace the program installed there
  // Page 5.
  TLabel* InstallInfoList = nullptr;
  TGauge* gCopyProgress = nullptr;
  TGauge* gTotalProgress = nullptr;
  TMemo* mInstallReport = nullptr;
  // Page 6.
  TLabel* lbFinished = nullptr;
  TCheckBox* cbRunProgram = nullptr;
  TMemo* mInstallFinishReport = nullptr;
  // Page 7.
  TMemo* mErrorInstallReport = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormKeyPress(TObject* Sender, char& Key);
  void Timer1Timer(TObject* Sender);
  void BitBtnNextClick(TObject* Sender);
  void BitBtnPrevClick(TObject* Sender);
  void BitBtnExitClick(TObject* Sender);
  void R22Click(TObject* Sender);
  void C30Click(TObject* Sender);
  void rbOneCounterClick(TObject* Sender);
  void EditRootPathChange(TObject* Sender);
  void InatallPathChange(TObject* Sender, TTreeNode* Node);
  void InatallPathClick(TObject* Sender);
  void btCreateDBParameClick(TObject* Sender);

  void ShowPage(int Page);
  bool ValidatePage(int Page);
  bool CheckContentSelected();
  // With a counter of a shop's server chosen: every field filled, the
  // counter's number 01..99, and the server takes the connection as the
  // program's start would; says what is wrong and answers false otherwise.
  bool CheckShopServer();
  bool CheckTargetFolder();
  void StartInstall();
  void LaunchInstallThread();
  void InstallFinished(TObject* Sender);
  void SetContent(WORD Content) { FContent = Content; }

  int PageIndex() const { return FPage; }
  String InstallRoot() const { return FRoot; }
  WORD Content() const { return FContent; }
  BYTE ShortcutFlags() const { return FShortcutFlags; }
  bool Reuse() const { return FReuse; }
  bool Done() const { return FDone; }
  // Failed rows and steps of the last install.
  int Failures() const { return FFailures; }
  // The account the install is made for (root installing for the user who
  // asked through sudo or pkexec), read when the wizard is made.
  TInstallOwner Owner;
  // The server keys of the options file the install writes (DBEngine
  // empty: the database file, the options file as carried or kept).
  const THVOption& ShopOptions() const { return FShopOptions; }
  // What the database connection dialog handed back.
  TConnDBData ConnDBData;
  String TargetConnectionString;
  String MasterConnectionString;

 protected:
  void WndProc(TMessage& Message) override;

 private:
  bool CheckPathPage();
  bool CheckInstallRecord();
  // A reinstall makes the recorded folder's tree when it is asked for; when
  // that cannot be done it says why and the folder page comes next.
  bool CheckRecordedFolder();
  // Asks that a running copy of the installed program be closed before its
  // files are replaced; false when the user goes back instead.
  bool CheckProgramNotRunning();
  // The wheel turned over the folder tree scrolls it, wherever the focus is.
  void AppMessage(MSG& Msg, bool& Handled);
  // The free bytes of the volume that would hold Folder (its nearest
  // existing parent); false when the disk cannot tell.
  static bool FreeBytes(const String& Folder, std::uint64_t& Bytes);
  void ShowFreeSpace(std::uint64_t Bytes);
  // What the install-type page says of a reinstall: whose and where.
  String UpdateText();
  void CopyReport(TMemo* To);
  void ShowError();

  int FPage = 0;
  THVOption FShopOptions;
  String FRoot;
  String FWindowsFolder;
  WORD FContent = 270;
  BYTE FShortcutFlags = 7;
  bool FReuse = false;
  TZTRegInfo FOldRecord;
  bool FDone = false;
  bool FShown = false;
  bool FInstalling = false;
  bool FCloseWhenStopped = false;
  int FFailures = 0;
  std::shared_ptr<TInstallControl> FControl;
  // The account the copy is made for: Owner, or the one whose data the
  // installation already holds.
  TInstallOwner FInstallFor;
  // When the page shown was on the screen, and when Next last turned a
  // page (message times); a click on Next whose press is dropped.
  DWORD FPageShownAt = 0;
  DWORD FNextActedAt = 0;
  DWORD FReleaseAt = 0;
  bool FDropRelease = false;
  TApplicationEvents* FAppEvents = nullptr;
};
