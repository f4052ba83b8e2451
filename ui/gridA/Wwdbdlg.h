// The published lookup combo: its button (an ellipsis) and its drop-down
// request open the search dialog over the lookup table instead of the list
// grid; on OK the record chosen there is written into the record.
#pragma once

#include "wwdblook.h"
#include "wwidlg.h"

class TwwDBLookupComboDlg : public TwwDBCustomLookupCombo {
  QUILLA_CLASS(TwwDBLookupComboDlg, TwwDBCustomLookupCombo)
 public:
  explicit TwwDBLookupComboDlg(TComponent* AOwner);
  bool AlwaysCopyExtraValues() override { return true; }
  void DropDown() override;

  TwwDBGridOptions GridOptions;
  TColor GridColor = clWhite;
  TAlignment GridTitleAlignment = taLeftJustify;
  TwwDBLookupDlgOptions Options{opShowOKCancel, opShowSearchBy};
  String Caption = "Lookup";
  int MaxWidth = 0;
  int MaxHeight = 209;
  TwwUserButtonEvent OnUserButton1Click, OnUserButton2Click;
  String UserButton1Caption, UserButton2Caption;
  TwwOnInitDialogEvent OnInitDialog, OnCloseDialog;
  TNotifyEvent OnSortChange;
  bool PictureMaskFromField = false;
  TStrings* ControlType() const { return FControlType.get(); }
  void SetControlType(TStrings* Value) { FControlType->Assign(Value); }
  bool ControlInfoInDataset = true;
  TStrings* PictureMasks() const { return FPictureMasks.get(); }
  void SetPictureMasks(TStrings* Value) { FPictureMasks->Assign(Value); }
  bool PictureMaskFromDataset = true;
  // Called with the dialog once it is shown (callers that drive it).
  TwwOnInitDialogEvent OnDialogShown;

 private:
  std::unique_ptr<TStringList> FControlType = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> FPictureMasks = std::make_unique<TStringList>();
};
