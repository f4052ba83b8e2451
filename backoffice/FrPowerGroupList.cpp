/*
 * Fills a tree with the power groups of one SysID and answers which of them is checked and what
 * rights string it has. Each node carries its group id in DataString, which is what callers get
 * back and use in their own SQL. SetConnection and SetSysID must come before LoadGroups, Reload or
 * GetPowerInfo.
 */
#include "FrPowerGroupList.h"

#include <memory>

#include "FrSystemList.h"
#include "db/JetSql.h"

QUILLA_PUBLISHED(TPowerGroupListFrame,
  Field("PowerGroupTree", &Self::PowerGroupTree),
  Field("ImageList1", &Self::ImageList1),
  Method("PowerGroupTreeMouseDown", &Self::PowerGroupTreeMouseDown),
  Method("PowerGroupTreeDrawText", &Self::PowerGroupTreeDrawText))

void TPowerGroupListFrame::LoadGroups(TfcTreeView* Tree) {
  FillTreeImages(ImageList1);
  Tree->SetImages(ImageList1);
  // Groups are added after the nodes already in the tree; nothing is cleared here.
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(FConnection);
  q->SQL()->SetText(
      " SELECT PowerGroupID, PowerGroupName, PowerType, GroupOrUser,    PowerInfo, PowerInfoLength                "
      "                      FROM   PubSysGroupPowerManage WHERE SYSID = " +
      std::to_string(FSysID) + " and PowerGroupID <> " + SqlQuoted("Admin"));
  q->Open();
  for (q->First(); !q->Eof(); q->Next()) {
    TfcTreeNode* node = Tree->Items()->AddChild(nullptr, q->FieldByName("PowerGroupName")->AsString());
    node->SetDataString(q->FieldByName("PowerGroupID")->AsString());
    const String type = Trim(q->FieldByName("PowerType")->AsString());
    // An empty or blank type is kept as 0, so DataString2 is never empty.
    node->SetDataString2(type.empty() ? "0" : type);
    node->SetImageIndex(2);
    node->SetSelectedIndex(2);
    // Selecting is separate from checking: the nodes are selected as they are added, but all start
    // unchecked, so GetCheckedNodeText returns an empty id after a load.
    node->SetSelected(true);
    node->SetCheckboxType(2);
    node->SetChecked(false);
  }
}

void TPowerGroupListFrame::Reload() {
  // LoadGroups only appends, so without this each group would be listed twice.
  PowerGroupTree->Items()->Clear();
  LoadGroups(PowerGroupTree);
}

String TPowerGroupListFrame::GetCheckedNodeText(TfcTreeView* Tree) {
  String id;
  for (TfcTreeNode* n = Tree->Items()->GetFirstNode(); n; n = n->GetNext())
    if (n->Checked()) id = n->DataString();
  return id;
}

String TPowerGroupListFrame::GetPowerInfo(const String& GroupID) {
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(FConnection);
  q->SQL()->SetText(" SELECT  PowerInfo FROM PubSysGroupPowerManage   WHERE  SYSID = " + std::to_string(FSysID) +
                    " and PowerGroupID =" + SqlQuoted(GroupID));
  q->Open();
  // Read from the database on each call, not kept in the node, so rights saved a moment ago are
  // seen without a Reload.
  return q->IsEmpty() ? String() : q->FieldByName("PowerInfo")->AsString();
}

void TPowerGroupListFrame::PowerGroupTreeMouseDown(TfcCustomTreeView*, TfcTreeNode* Node, TMouseButton, TShiftState,
                                                   int, int) {
  ToggleClickedNode(Node);
}

void TPowerGroupListFrame::PowerGroupTreeDrawText(TfcCustomTreeView* Tree, TfcTreeNode* Node, TRect ARect,
                                                  TfcItemStates AItemState, bool&) {
  DrawTreeNodeText(Tree, Node, ARect, AItemState);
}
