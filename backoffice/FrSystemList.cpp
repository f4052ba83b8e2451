/*
 * Shows the rights of one SysID as a tree and translates between its check marks and a string of 0
 * and 1. A node's DataString holds its place in that string, and its DataString2 the tag by which
 * its children are found. LoadRightsTree must run first; ApplyPowerInfo then sets the marks from a
 * stored string, and BuildPowerInfo reads them back. The toggling, drawing and image functions are
 * free functions that the group and user frames call too.
 */
#include "FrSystemList.h"

#include <memory>

#include "db/JetSql.h"
#include "vcl/Graphics.h"

QUILLA_PUBLISHED(TSystemListFrame,
  Field("CNetTree", &Self::CNetTree),
  Field("ImageList1", &Self::ImageList1),
  Method("CNetTreeMouseDown", &Self::CNetTreeMouseDown),
  Method("CNetTreeDrawText", &Self::CNetTreeDrawText))

namespace {

// Ends in spaces, so a WHERE clause can be appended directly.
const char* const kRightsSelect =
    " SELECT SysPowerID, PowerName, FirstLevelID, SecondLevelID, ThirdLevelID,  Tag, SuperiorTag, IfUse, Remark, "
    "ActionType, ActionFileName,              ActionFuncName, SysID                                              "
    "       FROM   BaseSysPowerDefine                                                 ";

TfcTreeNode* AddRight(TfcTreeView* Tree, TfcTreeNode* Parent, TDataSet* Row) {
  TfcTreeNode* node = Tree->Items()->AddChild(Parent, Row->FieldByName("PowerName")->AsString());
  node->SetDataString(Row->FieldByName("SysPowerID")->AsString());
  node->SetDataString2(Row->FieldByName("Tag")->AsString());
  node->SetCheckboxType(1);
  node->SetChecked(false);
  return node;
}

// The position a node stands for in the rights string; -1 when it has none.
int PositionOf(TfcTreeNode* Node) {
  // Text without a leading number, or a number too large for int, makes stoi throw; the result is
  // then -1, which both string functions treat as no position.
  try {
    return std::stoi(Node->DataString());
  } catch (...) {
    return -1;
  }
}

}  // namespace

void ToggleClickedNode(TfcTreeNode* Node) {
  if (!Node) return;
  // The check is flipped in code, then the node is repainted to show it. A null node changes
  // nothing.
  Node->SetChecked(!Node->Checked());
  Node->InvalidateNode();
  Node->SetSelected(true);
}

void DrawTreeNodeText(TfcCustomTreeView* Tree, TfcTreeNode*, TRect Rect, TfcItemStates State) {
  // The whole state set is compared, so a node that is selected and focused at once gets no fill
  // here.
  if (State != TfcItemStates{fcisSelected} && State != TfcItemStates{fcisFocused}) return;
  Tree->Canvas()->Brush()->SetColor(static_cast<TColor>(12632256));
  Tree->Canvas()->FillRect(Rect);
}

void FillTreeImages(TImageList* Images) {
  // A list that already has images is left alone, so repeated loads do not add the three again.
  if (!Images || Images->Count() > 0) return;
  Images->SetWidth(16);
  Images->SetHeight(16);
  // A computer, a person and a group of people, drawn in a few strokes.
  const TColor colours[] = {static_cast<TColor>(RGB(40, 90, 160)), static_cast<TColor>(RGB(200, 120, 30)),
                            static_cast<TColor>(RGB(40, 140, 70))};
  // The order fixes the image indexes: 0 for the root of the rights tree, 1 for users, 2 for power
  // groups.
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<TBitmap> b(new TBitmap());
    b->SetWidth(16);
    b->SetHeight(16);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 16, 16));
    c->Brush()->SetColor(colours[i]);
    c->Pen()->SetColor(colours[i]);
    if (i == 0) {
      c->Rectangle(2, 2, 14, 11);
      c->Rectangle(5, 12, 11, 15);
    } else {
      const int heads = i == 1 ? 1 : 2;
      for (int h = 0; h < heads; ++h) {
        // One head starts at x 5; two start at 1 and 9, each 6 wide, so they stay apart within the
        // 16 pixels.
        const int x = heads == 1 ? 5 : 1 + h * 8;
        c->Ellipse(x, 1, x + 6, 7);
        c->Ellipse(x - 1, 8, x + 7, 16);
      }
    }
    // White is the mask colour, so the background drawn above becomes transparent.
    Images->AddMasked(b.get(), clWhite);
  }
}

void TSystemListFrame::LoadRightsTree(TfcTreeView* Tree) {
  FillTreeImages(ImageList1);
  Tree->SetImages(ImageList1);
  Tree->Items()->Clear();
  Tree->Items()->BeginUpdate();
  TfcTreeNode* root = Tree->Items()->AddChild(nullptr, "Harvo软件");
  // Gives the root a fixed position by which ApplyPowerInfo recognises it.
  root->SetDataString(std::to_string(RootPosition));
  root->SetImageIndex(0);
  root->SetSelectedIndex(0);
  try {
    auto top = std::make_unique<TADOQuery>(nullptr);
    top->SetConnection(FConnection);
    top->SQL()->SetText(String(kRightsSelect) + "WHERE  SuperiorTag=0 AND IfUse=1 And SYSID = " +
                        std::to_string(FSysID));
    top->Open();
    for (top->First(); !top->Eof(); top->Next()) {
      TfcTreeNode* node = AddRight(Tree, root, top.get());
      node->SetSelected(true);
      // The top rows have SuperiorTag 0; everything below them is added depth first, one query per
      // node.
      AddChildren(Tree, node, node->DataString2());
    }
  } catch (...) {
    // The nodes added so far stay.
  }
  Tree->FullExpand();
  Tree->Items()->EndUpdate();
}

void TSystemListFrame::AddChildren(TfcTreeView* Tree, TfcTreeNode* Parent, const String& Tag) {
  auto rows = std::make_unique<TADOQuery>(nullptr);
  rows->SetConnection(FConnection);
  // The tag is a number read from the table itself.
  rows->SQL()->SetText(String(kRightsSelect) + " WHERE IfUse=1 AND SYSID = " + std::to_string(FSysID) +
                       " and SuperiorTag=" + std::to_string(std::stoll(Tag.empty() ? "0" : Tag)));
  rows->Open();
  for (rows->First(); !rows->Eof(); rows->Next()) {
    TfcTreeNode* node = AddRight(Tree, Parent, rows.get());
    // Ends at a tag that no row names as its SuperiorTag, so the links in the table must not form
    // a loop.
    AddChildren(Tree, node, node->DataString2());
  }
}

int TSystemListFrame::CountRights() {
  try {
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->SetConnection(FConnection);
    q->SQL()->SetText(" SELECT COUNT(SysPowerID) AS COUNTS     FROM   BaseSysPowerDefine  where SYSID = " +
                      std::to_string(FSysID));
    q->Open();
    // Counts rows whatever their IfUse, while the tree loads only those with IfUse 1.
    return q->FieldByName("COUNTS")->AsInteger();
  } catch (...) {
    return 0;
  }
}

String TSystemListFrame::BuildPowerInfo(TfcTreeView* Tree, int Length) {
  // Starts with all rights off, so a position without a checked node stays 0. With positions 1 and
  // 3 checked and Length 5 the result is 01010.
  String buffer(128, '0');
  for (TfcTreeNode* n = Tree->Items()->GetFirstNode(); n; n = n->GetNext()) {
    const int k = PositionOf(n);
    if (n->Checked() && k >= 0 && k < 128) buffer[k] = '1';
  }
  // Length is held within 0 to 128: 200 gives 128 characters, a negative value gives an empty
  // string.
  return buffer.substr(0, static_cast<size_t>(std::max(0, std::min(Length, 128))));
}

void TSystemListFrame::ApplyPowerInfo(TfcTreeView* Tree, const String& Info) {
  for (TfcTreeNode* n = Tree->Items()->GetFirstNode(); n; n = n->GetNext()) {
    const int k = PositionOf(n);
    // With a string to apply, the root keeps its mark; an empty string unchecks every node, the
    // root included.
    if (!Info.empty() && k == RootPosition) continue;
    // Positions beyond the end count as off: 0110 checks the rights at 1 and 2 and unchecks one at
    // 7.
    n->SetChecked(k >= 0 && k < static_cast<int>(Info.size()) && Info[k] == '1');
  }
}

void TSystemListFrame::CheckAll(bool Checked) {
  // Includes the root and touches only the marks, not the stored string.
  for (TfcTreeNode* n = CNetTree->Items()->GetFirstNode(); n; n = n->GetNext()) n->SetChecked(Checked);
}

void TSystemListFrame::CNetTreeMouseDown(TfcCustomTreeView*, TfcTreeNode* Node, TMouseButton, TShiftState, int,
                                         int) {
  ToggleClickedNode(Node);
}

void TSystemListFrame::CNetTreeDrawText(TfcCustomTreeView* Tree, TfcTreeNode* Node, TRect ARect,
                                        TfcItemStates AItemState, bool&) {
  DrawTreeNodeText(Tree, Node, ARect, AItemState);
}
