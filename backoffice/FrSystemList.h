// The rights as a check-box tree below the root "Harvo软件", converted to
// and from a group's rights string: one '0' or '1' per right, the character
// at position k standing for the right whose SysPowerID is k.
#pragma once

#include "db/ADODB.h"
#include "tree/fcTreeView.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

// What a click does in the rights, group and operator trees: the check
// mark of the node under the mouse is inverted once and the node selected.
void ToggleClickedNode(TfcTreeNode* Node);
// Fills the text rectangle of a node that is exactly selected or exactly
// focused with silver before the default drawing.
void DrawTreeNodeText(TfcCustomTreeView* Tree, TfcTreeNode* Node, TRect Rect, TfcItemStates State);
// The pictures of the trees: 0 the root, 1 an operator, 2 a group.
void FillTreeImages(TImageList* Images);

class TSystemListFrame : public TFrame {
  QUILLA_CLASS(TSystemListFrame, TFrame)
 public:
  explicit TSystemListFrame(TComponent* AOwner) : TFrame(AOwner) { InitFrame(); }

  TfcTreeView* CNetTree = nullptr;
  TImageList* ImageList1 = nullptr;

  static constexpr int RootPosition = 127;

  void SetSysID(int Value) { FSysID = Value; }
  void SetConnection(TADOConnection* Value) { FConnection = Value; }

  void LoadRightsTree(TfcTreeView* Tree);
  // The number of rights defined for the SysID; 0 when it cannot be read.
  int CountRights();
  // The rights string of the checked nodes, Length characters long.
  String BuildPowerInfo(TfcTreeView* Tree, int Length);
  // Checks the nodes that Info grants and unchecks the others.
  void ApplyPowerInfo(TfcTreeView* Tree, const String& Info);
  // Checks or unchecks every node.
  void CheckAll(bool Checked);

  void CNetTreeMouseDown(TfcCustomTreeView* Tree, TfcTreeNode* Node, TMouseButton Button, TShiftState Shift, int X,
                         int Y);
  void CNetTreeDrawText(TfcCustomTreeView* Tree, TfcTreeNode* Node, TRect ARect, TfcItemStates AItemState,
                        bool& DefaultDrawing);

 private:
  void AddChildren(TfcTreeView* Tree, TfcTreeNode* Parent, const String& Tag);
  int FSysID = 0;
  TADOConnection* FConnection = nullptr;
};
