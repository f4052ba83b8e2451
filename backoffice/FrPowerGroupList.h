// The power groups (all but the built-in Admin group) as a radio tree: the
// checked node is the group the window works on.
#pragma once

#include "db/ADODB.h"
#include "tree/fcTreeView.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

class TPowerGroupListFrame : public TFrame {
  QUILLA_CLASS(TPowerGroupListFrame, TFrame)
 public:
  explicit TPowerGroupListFrame(TComponent* AOwner) : TFrame(AOwner) { InitFrame(); }

  TfcTreeView* PowerGroupTree = nullptr;
  TImageList* ImageList1 = nullptr;

  void SetSysID(int Value) { FSysID = Value; }
  void SetConnection(TADOConnection* Value) { FConnection = Value; }

  void LoadGroups(TfcTreeView* Tree);
  void Reload();
  // The group id of the last checked node; empty when none is checked.
  String GetCheckedNodeText(TfcTreeView* Tree);
  // The rights string of a group; empty when there is no such group.
  String GetPowerInfo(const String& GroupID);

  void PowerGroupTreeMouseDown(TfcCustomTreeView* Tree, TfcTreeNode* Node, TMouseButton Button, TShiftState Shift,
                               int X, int Y);
  void PowerGroupTreeDrawText(TfcCustomTreeView* Tree, TfcTreeNode* Node, TRect ARect, TfcItemStates AItemState,
                              bool& DefaultDrawing);

 private:
  int FSysID = 0;
  TADOConnection* FConnection = nullptr;
};
