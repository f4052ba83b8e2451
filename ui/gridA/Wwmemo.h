// TwwMemoDialog: edits a memo field (or a list of lines) in the modal window
// TwwMemoDlg, a large memo with OK, Cancel and up to two user buttons.
#pragma once

#include <memory>

#include "Wwdbgrid.h"
#include "classes/ComponentRef.h"
#include "db/DB.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

class TwwMemoDlg;
class TwwMemoDialog;

using TwwOnInitMemoDlgEvent = TClosure<void(TwwMemoDlg* Dialog)>;
using TwwMemoUserButtonEvent = TClosure<void(TwwMemoDlg* Dialog, TMemo* Memo)>;

class TwwMemoDialog : public TComponent {
  QUILLA_CLASS(TwwMemoDialog, TComponent)
 public:
  explicit TwwMemoDialog(TComponent* AOwner);
  ~TwwMemoDialog() override;

  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value) { FDataLink->SetDataSource(Value); }
  String DataField;
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TwwMemoAttributes MemoAttributes{mSizeable, mWordWrap};
  String Caption;
  TStrings* Lines() const { return FLines.get(); }
  void SetLines(TStrings* Value) { FLines->Assign(Value); }
  int DlgLeft = 0;
  int DlgTop = 0;
  int DlgWidth = 561;
  int DlgHeight = 396;
  String UserButton1Caption;
  String UserButton2Caption;
  TwwOnInitMemoDlgEvent OnInitDialog;
  TwwOnInitMemoDlgEvent OnCloseDialog;
  TwwMemoUserButtonEvent OnUserButton1Click;
  TwwMemoUserButtonEvent OnUserButton2Click;

  // Shows the window; true when it was closed with OK (the field or Lines then hold the text).
  virtual bool Execute();
  virtual void DoInitDialog(TwwMemoDlg* Dialog) { OnInitDialog(Dialog); }
  virtual void DoCloseDialog(TwwMemoDlg* Dialog) { OnCloseDialog(Dialog); }
  TwwMemoDlg* Form() const { return FForm; }

 private:
  std::unique_ptr<TDataLink> FDataLink;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TStringList> FLines;
  TwwMemoDlg* FForm = nullptr;
};

class TwwMemoDlg : public TForm {
  QUILLA_CLASS(TwwMemoDlg, TForm)
 public:
  explicit TwwMemoDlg(TComponent* AOwner);
  TMemo* Memo = nullptr;
  TPanel* UserButtonPanel = nullptr;
  TButton* UserButton1 = nullptr;
  TButton* UserButton2 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TButton* OKBtn = nullptr;
  TButton* CancelBtn = nullptr;
  TwwMemoDialog* DlgComponent = nullptr;
  bool ReadOnlyMemo = false;

  void ResizeControls(TObject* Sender);
  void OKBtnClick(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormShow(TObject* Sender);
  void MemoKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void UserButton1Click(TObject* Sender);
  void UserButton2Click(TObject* Sender);
  void MemoChange(TObject* Sender);

 protected:
  void KeyPress(char& Key) override;

 private:
  friend class TwwMemoDialog;
  bool FShown = false;
  bool FClosingByOK = false;
  // The field edited, or its dataset, went while the window was open: it
  // closes without a question and nothing is written.
  bool FTargetGone = false;
  // Where Execute places the window; left -1 keeps the designed size, centred.
  TRect FPlace{-1, -1, -1, -1};
};
