// The title tree of multi-level titles: grouping of captions, the ring and
// tree operations with their refusals, and the word routines.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "gridB/DBGridEhTitleTree.h"

namespace {

// "caption:extent/band" per node, children in brackets, siblings in ring
// order; a broken ring or a wrong parent shows as "!".
String Describe(const THeadTreeNode* First) {
  String s;
  const THeadTreeNode* n = First;
  int guard = 0;
  do {
    if (!s.empty()) s += " ";
    s += n->Caption + ":" + std::to_string(n->Extent) + "/" + std::to_string(n->BandHeight);
    if (n->Parent != First->Parent) s += "!";
    if (n->FirstChild) s += "[" + Describe(n->FirstChild) + "]";
    n = n->NextSibling;
    if (++guard > 50) return s + "!";
  } while (n != First);
  return s;
}

// A root with one leaf per caption (extent 50, band 60, column lines), the
// grouping passes applied.
struct Tree {
  std::unique_ptr<THeadTreeNode> Root = std::make_unique<THeadTreeNode>("Root", 0, 10);
  std::vector<THeadTreeNode*> Leaves;
  explicit Tree(const std::vector<String>& Captions, const std::vector<int>& Extents = {}) {
    for (size_t i = 0; i < Captions.size(); ++i) {
      THeadTreeNode* leaf =
          Root->AppendChild(Root.get(), Captions[i], i < Extents.size() ? Extents[i] : 50, 60);
      leaf->LineWidth = 1;
      Leaves.push_back(leaf);
    }
    GroupTitleLeaves(Root.get(), Leaves);
  }
};

TEST(THeadTreeNodeTest, CaptionsGroupUnderTheirFirstWords) {
  struct Case {
    const char* name;
    std::vector<String> captions;
    std::vector<int> extents;
    String tree;
  };
  const Case cases[] = {
      {"two alike and one alone", {"A|x", "A|y", "B"}, {}, "A:101/20[x:50/40 y:50/40] B:50/60"},
      {"a group inside a group",
       {"A|B|x", "A|B|y", "A|C"},
       {},
       "A:152/20[B:101/20[x:50/20 y:50/20] C:50/40]"},
      {"a single caption still groups", {"A|x"}, {}, "A:50/20[x:50/40]"},
      {"alike but apart", {"A|x", "B", "A|y"}, {}, "A:50/20[x:50/40] B:50/60 A:50/20[y:50/40]"},
      // A caption that is the word alone joins the group, keeping nothing
      // for its own band.
      {"a bare first word joins", {"A|x", "A"}, {}, "A:101/20[x:50/40 :50/40]"},
      {"a bare first word inside", {"A|x", "A", "A|y", "B"}, {}, "A:152/20[x:50/40 :50/40 y:50/40] B:50/60"},
      {"a bare first word never starts a run", {"A", "A|x"}, {}, "A:50/60 A:50/20[x:50/40]"},
      {"a bare inner word joins its group", {"A|B|x", "A|B"}, {}, "A:101/20[B:101/20[x:50/20 :50/20]]"},
      {"a hidden column adds neither width nor line", {"A|x", "A|y", "A|z"}, {50, -1, 50},
       "A:101/20[x:50/40 y:-1/40 z:50/40]"},
      // The inner word of one caption is the first of the next: the second
      // caption keeps its word.
      {"runs stay on one level", {"A|B|x", "B|y"}, {}, "A:50/20[B:50/20[x:50/20]] B:50/20[y:50/40]"},
      {"double-byte captions", {"订单|单号", "订单|台号", "金额"}, {},
       "订单:101/20[单号:50/40 台号:50/40] 金额:50/60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t(c.captions, c.extents);
    EXPECT_EQ(Describe(t.Root->FirstChild), c.tree);
    for (THeadTreeNode* leaf : t.Leaves) EXPECT_TRUE(t.Root->Contains(leaf));
  }
}

// What the printer and the exporter take for each caption: its groups from
// the top down and its own part.
TEST(THeadTreeNodeTest, GroupedTitlePartsFollowTheTree) {
  using Parts = std::vector<std::vector<String>>;
  struct Case {
    const char* name;
    std::vector<String> captions;
    Parts parts;
  };
  const Case cases[] = {
      {"plain", {"A", "B"}, {{"A"}, {"B"}}},
      {"two levels and blanks", {" A | x ", "A|y"}, {{"A", "x"}, {"A", "y"}}},
      {"a bare word joins", {"A|x", "A"}, {{"A", "x"}, {"A", ""}}},
      {"an inner word keeps its group", {"金额|合计|实收", "合计|人数"}, {{"金额", "合计", "实收"}, {"合计", "人数"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GroupedTitleParts(c.captions), c.parts);
  }
}

TEST(THeadTreeNodeTest, RefusalsLeaveTheTreeAsItWas) {
  Tree t({"a", "b", "c"});
  THeadTreeNode stranger("x", 5, 5);
  const String before = Describe(t.Root->FirstChild);
  struct Case {
    const char* name;
    std::function<void()> act;
    String message;
  };
  const Case cases[] = {
      {"group from a stranger", [&] { t.Root->GroupRange(&stranger, t.Leaves[1], 20, "G"); }, "Node not in Tree"},
      {"group backwards", [&] { t.Root->GroupRange(t.Leaves[2], t.Leaves[0], 20, "G"); }, "ATo not in level"},
      {"group to another level", [&] { t.Root->GroupRange(t.Leaves[0], t.Root.get(), 20, "G"); },
       "ATo not in level"},
      {"insert after a stranger", [&] { t.Root->InsertAfter(&stranger, "G", 0, 0); }, "Node not in Tree"},
      {"append to a stranger", [&] { t.Root->AppendChild(&stranger, "G", 0, 0); }, "Node not in Tree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.act();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, c.message);
    }
    EXPECT_EQ(Describe(t.Root->FirstChild), before);
  }
}

TEST(THeadTreeNodeTest, RingAndDepth) {
  Tree t({"a", "c"});
  THeadTreeNode* b = t.Root->InsertAfter(t.Leaves[0], "b", 7, 3);
  EXPECT_EQ(Describe(t.Root->FirstChild), "a:50/60 b:7/3 c:50/60");
  t.Root->GroupRange(t.Leaves[0], t.Leaves[1], 20, "G");
  EXPECT_EQ(Describe(t.Root->FirstChild), "G:109/20[a:50/40 b:7/-17 c:50/40]");
  EXPECT_EQ(b->Depth(), 2);
  EXPECT_EQ(t.Root->Depth(), 0);
  t.Root->FirstChild->FreeChildren();
  EXPECT_EQ(Describe(t.Root->FirstChild), "G:109/20");
}

TEST(WordRoutinesTest, WordsBetweenDelimiters) {
  struct Case {
    int n;
    String s, delimiters;
    String word;
    int position;
  };
  const Case cases[] = {
      {1, "A|B|x", "|", "A", 1},
      {2, "A|B|x", "|", "B", 3},
      {2, "||A||x", "|", "x", 6},
      {2, "A|", "|", "", 0},
      {1, "", "|", "", 0},
      {2, "订单|单号", "|", "单号", 8},
      // A trail byte of 订 (E8 AE A2) in the set splits nothing.
      {1, "订单|单号", "|\xAE", "订单", 1},
      {2, "a b,c", " ,", "b", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s + " #" + std::to_string(c.n));
    int position = -1;
    EXPECT_EQ(NthWordAt(c.n, c.s, c.delimiters, position), c.word);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(WordStart(c.n, c.s, c.delimiters), c.position);
    EXPECT_EQ(NthWord(c.n, c.s, c.delimiters), c.word);
  }
}

}  // namespace
