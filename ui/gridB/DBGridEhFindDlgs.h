// The find dialog of the data grid (Ctrl+F): asks for a text, the columns
// to search, how to match and which way to go, and hands each "Find next"
// to the grid's text search. One dialog serves the whole program.
#pragma once

#include <utility>
#include <vector>

#include "gridB/DBCtrlsEh.h"
#include "gridB/DBGridEh.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

// The columns offered in "Find in", by caption, when a caller names them.
using TFindColumnChoicesEh = std::vector<std::pair<String, TColumnEh*>>;

class TDBGridEhFindDlg : public TForm, public TColumnsWatcherEh {
  QUILLA_CLASS(TDBGridEhFindDlg, TForm)
 public:
  explicit TDBGridEhFindDlg(TComponent* AOwner);
  ~TDBGridEhFindDlg() override;

  TLabel* Label1 = nullptr;
  TDBComboBoxEh* cbText = nullptr;
  TButton* bFind = nullptr;
  TButton* bCancel = nullptr;
  TLabel* Label2 = nullptr;
  TDBComboBoxEh* cbFindIn = nullptr;
  TLabel* cbMatchType = nullptr;
  TDBComboBoxEh* cbMatchinType = nullptr;
  TLabel* Label3 = nullptr;
  TDBComboBoxEh* cbFindDirection = nullptr;
  TDBCheckBoxEh* cbCharCase = nullptr;
  TDBCheckBoxEh* cbUseFormat = nullptr;
  TLabel* Label4 = nullptr;
  TDBComboBoxEh* dbcTreeFindRange = nullptr;

  void FormCreate(TObject* Sender);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void bFindClick(TObject* Sender);
  void bCancelClick(TObject* Sender);
  void cbTextChange(TObject* Sender);
  void cbFindInChange(TObject* Sender);

  void RunFindDialog(TCustomDBGridEh* Grid, const String& Text, bool Modal, const TFindColumnChoicesEh& ColumnChoices);

  TCustomDBGridEh* TargetGrid = nullptr;
  bool FirstTry = true;
  // The form's height with the tree row.
  int DesignHeight = 0;
  TFindColumnChoicesEh ColumnChoices;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // A column of the grid goes (a column deleted, the dataset opened again):
  // nothing keeps it, and "Find in" is filled afresh before the next search.
  void GridColumnRemoved(TCustomDBGridEh* Grid, const TCollectionItem* Column) override;

 private:
  void FillFindIn();
  // "Find in" filled again from the grid, the entry chosen kept by its
  // caption, when columns went since it was filled.
  void RefreshFindIn();
  bool FColumnsGone = false;
  void RebuildChosenColumns();
  std::vector<TColumnEh*> FChosenColumns;
  int FChosenIndex = -1;
};

// The program's dialog, made on first use with the application as owner
// (nullptr before).
TDBGridEhFindDlg* DBGridEhFindDlg();
// Shows the find dialog for Grid with Text; the field name is not used.
void ShowGridFindDialog(TCustomDBGridEh* Grid, const String& Text, const String& FieldName, bool Modal,
                        const TFindColumnChoicesEh& ColumnChoices = {});
// The grid library's find-dialog procedure.
void ShowGridFindDialogProc(TCustomDBGridEh* Grid, const String& Text, TColumnEh* Column, bool Modal);
