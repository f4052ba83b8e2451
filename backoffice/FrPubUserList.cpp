/*
 * Lists operators as check-box nodes, by one of two queries that the group mode selects. Each node
 * shows the name and carries the EMPID in DataString, which the owning form reads for the nodes
 * the user checked. The connection, SysID and mode must be set before LoadUsers.
 */
#include "FrPubUserList.h"

#include <memory>

#include "FrSystemList.h"
#include "db/JetSql.h"

QUILLA_PUBLISHED(TPubUserListFrame,
  Field("PubUserTree", &Self::PubUserTree),
  Field("ImageList1", &Self::ImageList1),
  Method("PubUserTreeMouseDown", &Self::PubUserTreeMouseDown),
  Method("PubUserTreeDrawText", &Self::PubUserTreeDrawText))

void TPubUserListFrame::LoadUsers(TfcTreeView* Tree, const String& GroupID) {
  FillTreeImages(ImageList1);
  Tree->Items()->BeginUpdate();
  Tree->SetImages(ImageList1);
  try {
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->SetConnection(FConnection);
    const String sysID = std::to_string(FSysID);
    // Group mode reads names from the membership rows themselves; the other mode reads them from
    // Employee and leaves out whoever has a row in PubUserPowerManage for this SysID, in whatever
    // group.
    if (FGroupMode)
      q->SQL()->SetText(
          " SELECT EMPID, EMPName, PowerGroupID, SysID, GroupOrUser,  PowerType, InheritMarkType  FROM  "
          "PubUserPowerManage WHERE SYSID = " + sysID + " and PowerGroupID= " + SqlQuoted(GroupID));
    else
      q->SQL()->SetText(
          " SELECT EMPID, EMPName,Department,Password,IsOP  FROM  Employee  WHERE   IsOP=0  AND EMPID NOT IN ( "
          "SELECT EMPID  FROM  PubUserPowerManage WHERE SYSID = " + sysID + ")");
    q->Open();
    // Clearing waits until the query has opened, so a query that fails leaves the previous list in
    // place.
    Tree->Items()->Clear();
    for (q->First(); !q->Eof(); q->Next()) {
      TfcTreeNode* node = Tree->Items()->AddChild(nullptr, q->FieldByName("EMPName")->AsString());
      node->SetDataString(q->FieldByName("EMPID")->AsString());
      node->SetImageIndex(1);
      node->SetSelectedIndex(1);
      node->SetSelected(true);
      node->SetCheckboxType(1);
      // A reload drops earlier check marks.
      node->SetChecked(false);
    }
  } catch (...) {
    // The tree keeps what it was given so far.
  }
  // Stands after the catch, so the BeginUpdate above is matched after an error too.
  Tree->Items()->EndUpdate();
}

void TPubUserListFrame::PubUserTreeMouseDown(TfcCustomTreeView*, TfcTreeNode* Node, TMouseButton, TShiftState, int,
                                             int) {
  ToggleClickedNode(Node);
}

void TPubUserListFrame::PubUserTreeDrawText(TfcCustomTreeView* Tree, TfcTreeNode* Node, TRect ARect,
                                            TfcItemStates AItemState, bool&) {
  DrawTreeNodeText(Tree, Node, ARect, AItemState);
}
