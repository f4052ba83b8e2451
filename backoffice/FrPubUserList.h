// Operators as a check-box tree: the members of one power group (mode on)
// or the operators that belong to no group (mode off).
#pragma once

#include "db/ADODB.h"
#include "tree/fcTreeView.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

class TPubUserListFrame : public TFrame {
  QUILLA_CLASS(TPubUserListFrame, TFrame)
 public:
  explicit TPubUserListFrame(TComponent* AOwner) : TFrame(AOwner) { InitFrame(); }

  TfcTreeView* PubUserTree = nullptr;
  TImageList* ImageList1 = nullptr;

  void SetSysID(int Value) { FSysID = Value; }
  void SetConnection(TADOConnection* Value) { FConnection = Value; }
  void SetGroupMode(bool Value) { FGroupMode = Value; }

  void LoadUsers(TfcTreeView* Tree, const String& GroupID);

  void PubUserTreeMouseDown(TfcCustomTreeView* Tree, TfcTreeNode* Node, TMouseButton Button, TShiftState Shift, int X,
                            int Y);
  void PubUserTreeDrawText(TfcCustomTreeView* Tree, TfcTreeNode* Node, TRect ARect, TfcItemStates AItemState,
                           bool& DefaultDrawing);

 private:
  int FSysID = 0;
  TADOConnection* FConnection = nullptr;
  bool FGroupMode = false;
};
