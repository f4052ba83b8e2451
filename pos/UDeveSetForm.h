// The device settings: which ordering handsets are in use, and the radio
// channels each RF433 area listens on.
#pragma once

#include "UDBEditBaseForm.h"
#include "db/ADODB.h"
#include "skin/SUIButton.h"
#include "skin/SUIPageControl.h"
#include "vcl/ComCtrlsList.h"
#include "vcl/DBCGrids.h"
#include "vcl/DBCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"

class TDeveSetForm : public TDBEditBaseForm {
  QUILLA_CLASS(TDeveSetForm, TDBEditBaseForm)
 public:
  explicit TDeveSetForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TADOQuery* asFloorInfo = nullptr;
  TDataSource* dsFloorInfo = nullptr;
  TADOTable* atSlaveStation = nullptr;
  TImageList* ilCtrls = nullptr;
  TsuiPageControl* pgDevices = nullptr;
  TsuiTabSheet* tsCtrls = nullptr;
  TsuiTabSheet* tsFloors = nullptr;
  TListView* lvCtrls = nullptr;
  TsuiButton* btSelectAll = nullptr;
  TsuiButton* btClearAll = nullptr;
  TsuiButton* btSave = nullptr;
  TDBCtrlGrid* dcgFloors = nullptr;
  TDBEdit* etFloorID = nullptr;
  TDBEdit* etFloorName = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void atOKExecute(TObject* Sender);
  void lvCtrlsChange(TObject* Sender, TListItem* Item, TItemChange Change);
  void btSelectAllClick(TObject* Sender);
  void btClearAllClick(TObject* Sender);
  void btSaveClick(TObject* Sender);
  // Fills the handset list from SlaveStation.
  void LoadCtrls();
  // The check box of channel n (1 .. 16) on the area panel.
  TDBCheckBox* ChannelBox(int n) const;

 private:
  void CheckAll(bool Checked);
};
