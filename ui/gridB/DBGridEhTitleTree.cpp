/*
 * Turns captions with separators into a tree of title nodes, grouping neighbouring leaves under
 * their common first word. Each level is a ring, so loops over siblings end on returning to their
 * start and not at null. GroupTitleLeaves finds and strips the first word with the word routines,
 * then has GroupRange put a node above the run. GroupedTitleParts does this on a temporary tree
 * and reads every leaf's path back up to the root.
 */
#include "gridB/DBGridEhTitleTree.h"

QUILLA_IMPLEMENT_CLASS(THeadTreeNode)

namespace {

const char* const NodeNotInTree = "Node not in Tree";
const char* const ToNotInLevel = "ATo not in level";
constexpr int GroupBandHeight = 20;

bool IsDelimiter(char C, const String& Delimiters) {
  return static_cast<unsigned char>(C) < 0x80 && Delimiters.find(C) != String::npos;
}

}  // namespace

THeadTreeNode::THeadTreeNode(const String& ACaption, int AExtent, int AHeight)
    : BandHeight(AHeight), Caption(ACaption), Extent(AExtent) {}

THeadTreeNode::~THeadTreeNode() { FreeChildren(); }

THeadTreeNode* THeadTreeNode::InsertAfter(THeadTreeNode* After, const String& ACaption, int AExtent, int AHeight) {
  if (!After || !Contains(After)) throw Exception(NodeNotInTree);
  auto* node = new THeadTreeNode(ACaption, AExtent, AHeight);
  node->Parent = After->Parent;
  // The ring stays closed even after the last sibling: its link to the first passes to the new
  // node.
  node->NextSibling = After->NextSibling;
  After->NextSibling = node;
  return node;
}

THeadTreeNode* THeadTreeNode::AppendChild(THeadTreeNode* Node, const String& ACaption, int AExtent, int AHeight) {
  if (!Node || !Contains(Node)) throw Exception(NodeNotInTree);
  auto* node = new THeadTreeNode(ACaption, AExtent, AHeight);
  node->Parent = Node;
  // A new node already points to itself, so an only child is a complete ring of one.
  if (!Node->FirstChild) {
    Node->FirstChild = node;
    return node;
  }
  THeadTreeNode* last = Node->FirstChild;
  while (last->NextSibling != Node->FirstChild) last = last->NextSibling;
  last->NextSibling = node;
  node->NextSibling = Node->FirstChild;
  return node;
}

void THeadTreeNode::FreeChildren() {
  THeadTreeNode* first = FirstChild;
  if (!first) return;
  FirstChild = nullptr;
  THeadTreeNode* node = first;
  do {
    // Read before the delete, since the link goes with the node.
    THeadTreeNode* next = node->NextSibling;
    delete node;  // frees its own children
    node = next;
  } while (node != first);
}

bool THeadTreeNode::Contains(const THeadTreeNode* Node) const {
  const THeadTreeNode* sibling = this;
  do {
    if (sibling == Node) return true;
    // The recursive call walks the child's whole ring, so one call covers that level and what lies
    // below. Ancestors are not searched.
    if (sibling->FirstChild && sibling->FirstChild->Contains(Node)) return true;
    sibling = sibling->NextSibling;
  } while (sibling != this);
  return false;
}

int THeadTreeNode::Depth() const {
  int depth = 0;
  for (const THeadTreeNode* p = Parent; p; p = p->Parent) ++depth;
  return depth;
}

void THeadTreeNode::GroupRange(THeadTreeNode* From, THeadTreeNode* To, int Height, const String& ACaption) {
  if (!From || !Contains(From)) throw Exception(NodeNotInTree);
  THeadTreeNode* parent = From->Parent;
  // The root has no parent to take a group under it.
  if (!parent) throw Exception(ToNotInLevel);
  // Stepping onto the first child means the walk passed the end of the level without meeting To. A
  // null To ends the same way. This runs before anything is allocated or relinked, so a failure
  // leaves the tree as it was.
  for (THeadTreeNode* n = From; n != To;) {
    n = n->NextSibling;
    if (n == parent->FirstChild) throw Exception(ToNotInLevel);
  }
  auto* group = new THeadTreeNode(ACaption, 0, Height);
  group->Parent = parent;
  group->LineWidth = To->LineWidth;
  THeadTreeNode* before = From;
  while (before->NextSibling != From) before = before->NextSibling;
  // The node before From is To only when the run closes the ring by itself.
  if (before == To) {
    // The run is the whole level: the group is its only node.
    group->NextSibling = group;
  } else {
    group->NextSibling = To->NextSibling;
    before->NextSibling = group;
  }
  if (parent->FirstChild == From) parent->FirstChild = group;
  group->FirstChild = From;
  int sum = 0;
  for (THeadTreeNode* n = From;; n = n->NextSibling) {
    // The group's band is taken out of its children's, so the total height stays: 40 becomes 20
    // under a group of 20.
    n->BandHeight -= Height;
    n->Parent = group;
    sum += n->Extent + group->LineWidth;
    if (n == To) break;
  }
  To->NextSibling = From;
  // Lines between the children count, the one after the last does not: extents 50 and 60 with line
  // width 1 sum to 112 and give 111.
  group->Extent = group->LineWidth >= 1 ? sum - group->LineWidth : sum;
}

String NthWordAt(int N, const String& S, const String& Delimiters, int& Position) {
  Position = 0;
  const size_t len = S.size();
  size_t i = 0;
  // Neighbouring delimiters count as one, so in "A||B" word 2 is B at position 4. An N below 1
  // skips the loop and yields an empty word.
  for (int word = 1; N >= 1; ++word) {
    while (i < len && IsDelimiter(S[i], Delimiters)) ++i;
    if (i >= len) return String();
    size_t end = i;
    while (end < len && !IsDelimiter(S[end], Delimiters)) ++end;
    if (word == N) {
      Position = static_cast<int>(i) + 1;
      return S.substr(i, end - i);
    }
    i = end;
  }
  return String();
}

int WordStart(int N, const String& S, const String& Delimiters) {
  int position = 0;
  NthWordAt(N, S, Delimiters, position);
  return position;
}

String NthWord(int N, const String& S, const String& Delimiters) {
  int position = 0;
  return NthWordAt(N, S, Delimiters, position);
}

void GroupTitleLeaves(THeadTreeNode* Root, const std::vector<THeadTreeNode*>& Leaves) {
  const size_t n = Leaves.size();
  // A leaf whose caption goes on after its first word starts a run; the
  // leaves after it whose captions start with that word join it, also one
  // that is the word alone. Each leaves the word to the group above it.
  auto goesOn = [](const THeadTreeNode* Leaf) { return WordStart(2, Leaf->Caption, TitleWordDelimiters) > 0; };
  auto firstWord = [](const THeadTreeNode* Leaf) { return Trim(NthWord(1, Leaf->Caption, TitleWordDelimiters)); };
  // Each grouping changes parents and captions, so the scan starts over. "Amounts|Paid|Cash" and
  // "Amounts|Paid|Bank" go under Amounts in the first pass, under Paid in the second, and end as
  // Cash and Bank.
  for (bool grouped = true; grouped;) {
    grouped = false;
    for (size_t i = 0; i < n && !grouped; ++i) {
      THeadTreeNode* first = Leaves[i];
      if (!goesOn(first)) continue;
      const String word = firstWord(first);
      // Only leaves on the same level join: a run over leaves at different
      // depths could not be grouped, and its captions would lose a word.
      size_t j = i + 1;
      while (j < n && Leaves[j]->Parent == first->Parent && firstWord(Leaves[j]) == word) ++j;
      for (size_t k = i; k < j; ++k) {
        THeadTreeNode* leaf = Leaves[k];
        const int next = WordStart(2, leaf->Caption, TitleWordDelimiters);
        // In "Amounts|Paid" the second word starts at 9, so 8 characters go, separator included.
        if (next > 0) leaf->Caption.erase(0, static_cast<size_t>(next - 1));
        else leaf->Caption.clear();
      }
      // A leaf without a matching neighbour still gets its own group. Leaves must be in sibling
      // order, or GroupRange cannot reach the last one and raises.
      Root->GroupRange(first, Leaves[j - 1], GroupBandHeight, word);
      grouped = true;
    }
  }
}

std::vector<std::vector<String>> GroupedTitleParts(const std::vector<String>& Captions) {
  THeadTreeNode root("Root", 0, 0);
  std::vector<THeadTreeNode*> leaves;
  for (const String& caption : Captions) leaves.push_back(root.AppendChild(&root, caption, 0, 0));
  GroupTitleLeaves(&root, leaves);
  std::vector<std::vector<String>> parts;
  for (const THeadTreeNode* leaf : leaves) {
    std::vector<String> own;
    // The climb stops at the node without a parent, which keeps the caption "Root" out of the
    // result.
    for (const THeadTreeNode* n = leaf; n->Parent; n = n->Parent) own.insert(own.begin(), Trim(n->Caption));
    parts.push_back(std::move(own));
  }
  return parts;
}
