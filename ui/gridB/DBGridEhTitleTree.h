// The title tree of a data grid with multi-level titles: a caption such as
// Amounts|Paid|Cash puts its column under the group Amounts, inside it under
// Paid, with its own caption Cash. Neighbouring columns whose captions start
// with the same word share the group node. Siblings form a ring.
#pragma once

#include <vector>

#include "rtl/SysUtils.h"

class TColumnEh;

class THeadTreeNode : public TObject {
  QUILLA_CLASS(THeadTreeNode, TObject)
 public:
  THeadTreeNode() = default;
  THeadTreeNode(const String& ACaption, int AExtent, int AHeight);
  THeadTreeNode(const THeadTreeNode&) = delete;
  THeadTreeNode& operator=(const THeadTreeNode&) = delete;
  // A node frees all its descendants.
  ~THeadTreeNode() override;

  THeadTreeNode* FirstChild = nullptr;
  TColumnEh* LeafColumn = nullptr;  // nil for groups and the root
  bool Painted = false;
  int BandHeight = 0;
  int PrintHeight = 0;
  THeadTreeNode* Parent = nullptr;
  THeadTreeNode* NextSibling = this;  // the last sibling points to the first
  String Caption;
  int LineWidth = 0;  // 1 when the grid draws column lines
  int Extent = 0;     // a leaf: its column's width, -1/0 when hidden
  int PrintExtent = 0;
  int MarkerIndent = 0;  // room of a sort marker

  // The new sibling after After; "Node not in Tree" when After is not in
  // this node's tree.
  THeadTreeNode* InsertAfter(THeadTreeNode* After, const String& ACaption, int AExtent, int AHeight);
  // The new last child of Node; "Node not in Tree" as above.
  THeadTreeNode* AppendChild(THeadTreeNode* Node, const String& ACaption, int AExtent, int AHeight);
  void FreeChildren();
  // Node is this node, one of its ring siblings or inside their subtrees.
  bool Contains(const THeadTreeNode* Node) const;
  // The number of ancestors.
  int Depth() const;
  // Puts the sibling run From..To under a new group node of band height
  // Height. Raises "Node not in Tree" or "ATo not in level" with the tree
  // unchanged.
  void GroupRange(THeadTreeNode* From, THeadTreeNode* To, int Height, const String& ACaption);
};

// Word routines. Words are runs of characters between delimiter characters;
// only single-byte characters are tested against Delimiters, so the bytes of
// a multi-byte character never split a word. Positions count from 1.
// The position of the N-th word, 0 when there is none.
int WordStart(int N, const String& S, const String& Delimiters);
String NthWord(int N, const String& S, const String& Delimiters);
// The N-th word and its position (0 and empty when there is none).
String NthWordAt(int N, const String& S, const String& Delimiters, int& Position);

// The word separator of multi-level captions.
inline const String TitleWordDelimiters = "|";

// The grouping passes over the leaves of Root (one per column, in column
// order, their captions the columns' whole captions): a leaf whose caption
// goes on after its first word and the neighbouring leaves after it under
// the same parent whose captions start with that word (or are that word)
// go under a group of that word, band height 20, and lose the word and its
// separator; passes repeat while one groups something.
void GroupTitleLeaves(THeadTreeNode* Root, const std::vector<THeadTreeNode*>& Leaves);
// For each caption, what the grouping passes make of it: the captions of its
// groups from the top down, then its own, without the blanks around them.
std::vector<std::vector<String>> GroupedTitleParts(const std::vector<String>& Captions);
