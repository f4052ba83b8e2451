// The search dialog of grid family A: a modal window over a dataset with a
// grid of its records, an incremental search box above it that moves the
// dataset as the person types, an optional order combo ("Search By"), up to
// two user buttons, and OK and Cancel; and the non-visual component that
// shows it over a search table or over a shadow table of the same table.
#pragma once

#include "Wwdbgrid.h"
#include "Wwkeycb.h"
#include "Wwtypes.h"
#include "classes/ComponentRef.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

QUILLA_ENUM(TwwDBLookupDlgOption, opShowOKCancel, opShowSearchBy, opGroupControls, opFixFirstColumn,
            opShowStatusBar, opDisableReorderColumns)
using TwwDBLookupDlgOptions = Set<TwwDBLookupDlgOption>;

class TwwLookupDlg;
using TwwOnInitDialogEvent = TClosure<void(TwwLookupDlg* Dialog)>;
using TwwUserButtonEvent = TClosure<void(TObject* Sender, TDataSet* LookupTable)>;

class TwwTempKeyCombo : public TwwKeyCombo {
  QUILLA_CLASS(TwwTempKeyCombo, TwwKeyCombo)
 public:
  explicit TwwTempKeyCombo(TComponent* AOwner) : TwwKeyCombo(AOwner) {}
  TwwLookupDlg* Dialog = nullptr;

 protected:
  void Change() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
};

class TwwLookupDlg : public TForm {
  QUILLA_CLASS(TwwLookupDlg, TForm)
 public:
  explicit TwwLookupDlg(TComponent* AOwner);
  ~TwwLookupDlg() override;

  TLabel* SearchCharacterLabel = nullptr;
  TLabel* SortByLabel = nullptr;
  TwwDBGrid* wwDBGrid1 = nullptr;
  TwwIncrementalSearch* wwIncrementalSearch1 = nullptr;
  THeader* StatusHeader = nullptr;
  TPanel* UserButtonPanel = nullptr;
  TButton* UserButton1 = nullptr;
  TButton* UserButton2 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TButton* OKBtn = nullptr;
  TButton* CancelBtn = nullptr;
  TwwTempKeyCombo* wwKeyCombo1 = nullptr;

  TwwUserButtonEvent OnUserButton1Click, OnUserButton2Click;
  TwwOnInitDialogEvent OnInitDialog, OnCloseDialog;
  TNotifyEvent OnSortChange;
  String InitialText;
  TComponent* OwnerComponent = nullptr;
  bool PictureMaskFromField = false;
  int MaxWidth = 0;
  int MaxHeight = 360;
  TwwDBLookupDlgOptions Options{opShowOKCancel, opShowSearchBy};
  // The dataset searched; when it goes while the window is open the window
  // closes as cancelled.
  TComponentRef<TDataSet> SearchDataSet{[this] { SetModalResult(mrCancel); }};

  void FormShow(TObject* Sender);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void FormKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void wwKeyCombo1Change(TObject* Sender);
  void wwDBGrid1DblClick(TObject* Sender);
  void UserButton1Click(TObject* Sender);
  void UserButton2Click(TObject* Sender);
  void DataSource1DataChange(TObject* Sender, TField* Field);
  // The table's name and the record position in the status header.
  void UpdateStatusHeader();
  void ApplySearchIndex();
  void LayoutSearchDialog(bool ColumnsOnly);

 private:
  // The grid's messages pass here first: a row chosen by the mouse, the
  // wheel or the scroll bar drops a search still pending.
  void GridWindowProc(TMessage& Message);
  TWndMethod FGridWindowProc;
  bool FInShow = false;
  bool FActivated = false;
};

// Shows the dialog over SearchTable; true when it was closed with OK.
struct TwwSearchDialogSettings {
  TComponent* Component = nullptr;
  TStrings* Selected = nullptr;
  bool PictureMaskFromField = false;
  bool UseTFields = true;
  String InitialText;
  TNotifyEvent OnSortChange;
  TwwOnInitDialogEvent OnCloseDialog, OnInitDialog;
  TwwUserButtonEvent OnUserButton2Click, OnUserButton1Click;
  String UserButton2Caption, UserButton1Caption;
  TEditCharCase CharCase = ecNormal;
  int MaxHeight = 209;
  int MaxWidth = 0;
  String Caption;
  TAlignment GridTitleAlignment = taLeftJustify;
  TColor GridColor = clWhite;
  TwwDBGridOptions GridOptions;
  TwwDBLookupDlgOptions Options{opShowOKCancel, opShowSearchBy};
  TDataSet* SearchTable = nullptr;
  // Called with the dialog once it is shown (tests and callers that drive it).
  TwwOnInitDialogEvent OnShown;
};
bool ExecuteSearchDialog(TCustomForm* ActiveForm, const TwwSearchDialogSettings& Settings);

// The settings every owner of the dialog keeps under the same names.
template <class Owner>
void TakeDialogSettings(TwwSearchDialogSettings& S, Owner* O) {
  S.PictureMaskFromField = O->PictureMaskFromField;
  S.OnSortChange = O->OnSortChange;
  S.OnCloseDialog = O->OnCloseDialog;
  S.OnInitDialog = O->OnInitDialog;
  S.OnUserButton1Click = O->OnUserButton1Click;
  S.OnUserButton2Click = O->OnUserButton2Click;
  S.UserButton1Caption = O->UserButton1Caption;
  S.UserButton2Caption = O->UserButton2Caption;
  S.MaxHeight = O->MaxHeight;
  S.MaxWidth = O->MaxWidth;
  S.Caption = O->Caption;
  S.GridTitleAlignment = O->GridTitleAlignment;
  S.GridColor = O->GridColor;
  S.GridOptions = O->GridOptions;
  S.Options = O->Options;
}
void FillSelectedFromFields(TStrings* List, TDataSet* DataSet);

// Shows a window modally and runs Hook with it once it is on the screen.
template <class Form, class Hook>
int ShowModalWithHook(Form* F, Hook H) {
  struct Shown : TObject {
    Form* Window = nullptr;
    Hook Call;
    bool Done = false;
    void Idle(TObject*, bool& DoneIdle) {
      // Idle comes back until the window is up and the hook has run.
      DoneIdle = Done;
      if (Done || !Window->Visible()) return;
      Done = true;
      Call(Window);
    }
  } shown;
  shown.Window = F;
  shown.Call = H;
  TIdleEvent savedIdle = Application->OnIdle;
  if (H) Application->OnIdle = TIdleEvent(&shown, &Shown::Idle);
  int result;
  try {
    result = F->ShowModal();
  } catch (...) {
    Application->OnIdle = savedIdle;
    throw;
  }
  Application->OnIdle = savedIdle;
  return result;
}


using TwwSyncDataSetsEvent = TClosure<void(TObject* Sender, TDataSet* MoveDataSet, TDataSet* BaseDataSet)>;

class TwwCustomLookupDialog : public TwwCustomDialog {
  QUILLA_CLASS(TwwCustomLookupDialog, TwwCustomDialog)
 public:
  explicit TwwCustomLookupDialog(TComponent* AOwner);
  bool Execute() override;
  TDataSet* GetPrimaryDataSet() override;
  virtual void SyncDataSets(TDataSet* MoveDataSet, TDataSet* BaseDataSet);

  TwwUserButtonEvent OnUserButton1Click, OnUserButton2Click;
  TwwOnInitDialogEvent OnInitDialog, OnCloseDialog;
  TwwSyncDataSetsEvent OnSyncDataSets;
  TNotifyEvent OnSortChange;
  String UserButton1Caption, UserButton2Caption;
  bool UseTFields = true;
  bool PictureMaskFromField = false;
  TStrings* ControlType() const { return FControlType.get(); }
  void SetControlType(TStrings* Value) { FControlType->Assign(Value); }
  bool ControlInfoInDataset = true;
  TStrings* PictureMasks() const { return FPictureMasks.get(); }
  void SetPictureMasks(TStrings* Value) { FPictureMasks->Assign(Value); }
  bool PictureMaskFromDataset = true;
  TwwPerformSearchEvent OnPerformCustomSearch;
  int MaxWidth = 0;
  int MaxHeight = 209;
  TAlignment GridTitleAlignment = taLeftJustify;
  TStrings* Selected() const { return FSelected.get(); }
  void SetSelected(TStrings* Value) { FSelected->Assign(Value); }
  // Either table may sit on another form: freed, it leaves the dialog.
  TComponentRef<TDataSet> ShadowSearchTable;
  TComponentRef<TDataSet> SearchTable;
  TwwDBLookupDlgOptions Options{opShowOKCancel, opShowSearchBy};
  TwwDBGridOptions GridOptions;
  TColor GridColor = clWhite;
  String Caption = "Search";
  TEditCharCase CharCase = ecNormal;
  TwwOnInitDialogEvent OnShown;

 protected:
  TwwSearchDialogSettings Settings(TDataSet* Table);

 private:
  std::unique_ptr<TStringList> FControlType = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> FPictureMasks = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> FSelected = std::make_unique<TStringList>();
};

class TwwSearchDialog : public TwwCustomLookupDialog {
  QUILLA_CLASS(TwwSearchDialog, TwwCustomLookupDialog)
 public:
  explicit TwwSearchDialog(TComponent* AOwner) : TwwCustomLookupDialog(AOwner) {}
  TDataSet* GetPrimaryDataSet() override { return SearchTable; }
};
