/*
 * Exercises a tree view through its messages and through simulated mouse and keyboard input, and
 * checks structure, painting, label editing, tooltips and the notifications sent to the parent. A
 * test builds a host with a tree in it, fills the tree with Add, and may put handlers in Answers
 * to reply to chosen notifications. The host records each notification in Notes before it looks
 * for an answer. Both stores are shared by the tests, so creating a host empties them. Queued
 * input takes effect in Pump, which therefore runs between a simulated gesture and the checks on
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TreeViewTestUtil.h"
#include "comctl/ToolTipsApi.h"
#include "comctl/TreeViewApi.h"

namespace {

constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;

// Make is called by the tests themselves, not from a SetUp, so each can choose its own style and
// size. The helpers below work on whatever window the tree member holds at that moment.
struct TreeFixture : ::testing::Test {
  HWND host = nullptr;
  HWND tree = nullptr;

  // ASSERT_NE needs a function that returns void, and on failure it leaves Make, not the calling
  // test.
  void Make(DWORD style = kStyle, int w = 240, int h = 200) {
    host = CreateHost();
    tree = CreateWindowEx(0, WC_TREEVIEW, "", style, 10, 10, w, h, host, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(tree, nullptr);
    Pump();
  }
  // Destroying the host takes its child tree along. The pump then handles messages still queued,
  // so that they do not run into the next test.
  void TearDown() override {
    if (host) DestroyWindow(host);
    Pump();
    Answers().clear();
  }

  // Appends as the last child unless another place is given. The mask names the two item fields
  // set here, text and lParam; tests use lParam to recognise an item inside a notification.
  HTREEITEM Add(HTREEITEM parent, const char* text, HTREEITEM after = TVI_LAST, LPARAM param = 0) {
    TVINSERTSTRUCT is;
    is.hParent = parent;
    is.hInsertAfter = after;
    is.item.mask = TVIF_TEXT | TVIF_PARAM;
    is.item.pszText = const_cast<char*>(text);
    is.item.lParam = param;
    return TreeView_InsertItem(tree, &is);
  }

  // Reads a label through the control, so an item with callback text makes the tree ask its
  // parent. Up to 63 bytes fit beside the terminator, and the zeroed buffer gives an empty string
  // if nothing is written.
  std::string Text(HTREEITEM h) {
    char buf[64] = {};
    TVITEM it;
    it.mask = TVIF_TEXT;
    it.hItem = h;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    TreeView_GetItem(tree, &it);
    return buf;
  }

  bool IsExpanded(HTREEITEM h) { return (TreeView_GetItemState(tree, h, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }

  // The state image index sits in bits 12 to 15 of the item state, so 0x2000 gives 2. In the check
  // box tests 1 is unchecked and 2 is checked.
  UINT StateImage(HTREEITEM h) { return (TreeView_GetItemState(tree, h, TVIS_STATEIMAGEMASK) & 0xF000) >> 12; }

  // The centre of an item's label, in screen coordinates.
  POINT LabelPoint(HTREEITEM h) {
    RECT rc{};
    // TRUE asks for the rectangle of the label alone, not of the whole row. EXPECT_TRUE is used
    // because the ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(TreeView_GetItemRect(tree, h, &rc, TRUE));
    return ScreenPoint(tree, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
};

// The roots are added as b, d, a, c but end up as a, b, c, d: TVI_FIRST puts a in front, and
// passing b as the predecessor puts c between b and d. Under c, TVI_SORT places c0 ahead of the c1
// already there.
TEST_F(TreeFixture, InsertsAtTheRequestedPlacesAndNavigates) {
  Make();
  HTREEITEM b = Add(TVI_ROOT, "b");
  HTREEITEM d = Add(TVI_ROOT, "d");
  HTREEITEM a = Add(TVI_ROOT, "a", TVI_FIRST);
  HTREEITEM c = Add(TVI_ROOT, "c", b);
  HTREEITEM child = Add(c, "c1");
  HTREEITEM sorted = Add(c, "c0", TVI_SORT);
  EXPECT_EQ(TreeView_GetCount(tree), 6u);
  EXPECT_EQ(TreeView_GetRoot(tree), a);
  EXPECT_EQ(TreeView_GetNextSibling(tree, a), b);
  EXPECT_EQ(TreeView_GetNextSibling(tree, b), c);
  EXPECT_EQ(TreeView_GetNextSibling(tree, c), d);
  EXPECT_EQ(TreeView_GetNextItem(tree, d, TVGN_PREVIOUS), c);
  EXPECT_EQ(TreeView_GetChild(tree, c), sorted);
  EXPECT_EQ(TreeView_GetNextSibling(tree, sorted), child);
  EXPECT_EQ(TreeView_GetParent(tree, child), c);
  EXPECT_EQ(TreeView_GetParent(tree, c), nullptr);
  // Collapsed: the next visible row after c is d.
  EXPECT_EQ(TreeView_GetNextItem(tree, c, TVGN_NEXTVISIBLE), d);
  TVITEM it;
  it.mask = TVIF_CHILDREN;
  it.hItem = c;
  ASSERT_TRUE(TreeView_GetItem(tree, &it));
  // This is a yes-or-no value, not a count: c has two children and still reports 1.
  EXPECT_EQ(it.cChildren, 1);
  // The last visible row follows each change of the rows.
  auto lastVisible = [&] { return TreeView_GetNextItem(tree, nullptr, TVGN_LASTVISIBLE); };
  EXPECT_EQ(lastVisible(), d);
  HTREEITEM d1 = Add(d, "d1");
  // A child added under a collapsed parent creates no visible row.
  EXPECT_EQ(lastVisible(), d);
  TreeView_Expand(tree, d, TVE_EXPAND);
  EXPECT_EQ(lastVisible(), d1);
  TreeView_Expand(tree, d, TVE_COLLAPSE);
  EXPECT_EQ(lastVisible(), d);
  TreeView_Expand(tree, d, TVE_EXPAND);
  // Here the last visible row is itself removed while its parent is still expanded, so the answer
  // must fall back to d and not stay on the deleted handle.
  TreeView_DeleteItem(tree, d1);
  EXPECT_EQ(lastVisible(), d);
}

TEST_F(TreeFixture, TextIsCutToTheBufferWithoutSplittingACharacter) {
  Make();
  HTREEITEM h = Add(TVI_ROOT, "收银台");  // three 3-byte characters
  char buf[6] = {};
  TVITEM it;
  it.mask = TVIF_TEXT;
  it.hItem = h;
  it.pszText = buf;
  it.cchTextMax = sizeof buf;
  ASSERT_TRUE(TreeView_GetItem(tree, &it));
  // Six bytes hold five of text and the terminator. A second character would need 3 + 3 + 1 = 7
  // bytes, so the copy stops after the first and leaves two bytes unused.
  EXPECT_STREQ(buf, "收");
  // The cut applies to the caller's copy; the item keeps its full text.
  EXPECT_EQ(Text(h), "收银台");
}

TEST_F(TreeFixture, DeletingTellsTheParentOfEveryItemAndRejectsDeadHandles) {
  Make();
  HTREEITEM a = Add(TVI_ROOT, "a", TVI_LAST, 1);
  HTREEITEM a1 = Add(a, "a1", TVI_LAST, 2);
  Add(a1, "a11", TVI_LAST, 3);
  Add(TVI_ROOT, "b", TVI_LAST, 4);
  std::vector<LPARAM> deleted;
  // By identifying items through itemOld.lParam, the test can check the order of deletion without
  // touching handles that are going away.
  Answers()[TVN_DELETEITEM] = [&](NMHDR* h) {
    deleted.push_back(reinterpret_cast<NMTREEVIEW*>(h)->itemOld.lParam);
    return 0;
  };
  ASSERT_TRUE(TreeView_DeleteItem(tree, a));
  // Descendants are reported before their ancestors: a11, then a1, then a. The root b, with 4, is
  // left alone.
  EXPECT_EQ(deleted, (std::vector<LPARAM>{3, 2, 1}));
  EXPECT_EQ(TreeView_GetCount(tree), 1u);
  EXPECT_FALSE(TreeView_DeleteItem(tree, a1));  // already gone with its parent
  TVITEM it;
  it.mask = TVIF_PARAM;
  it.hItem = a;
  EXPECT_FALSE(TreeView_GetItem(tree, &it));
  // Destroying the window deletes the rest, telling the parent.
  deleted.clear();
  // The tree is destroyed inside the test body because the handler holds the local vector by
  // reference and needs it alive while the last notification arrives.
  DestroyWindow(tree);
  EXPECT_EQ(deleted, (std::vector<LPARAM>{4}));
}

TEST_F(TreeFixture, DoubleClickOnALabelExpandsAndCollapses) {
  Make();
  HTREEITEM a = Add(TVI_ROOT, "Parent");
  Add(a, "Child");
  Pump();
  POINT p = LabelPoint(a);
  SimulateDblClick(p.x, p.y);
  Pump();
  EXPECT_TRUE(IsExpanded(a));
  // Notes are not cleared between the gestures, so these counts have to be read before the second
  // double-click adds its own pair.
  EXPECT_EQ(CountNotes(TVN_ITEMEXPANDING), 1);
  EXPECT_EQ(CountNotes(TVN_ITEMEXPANDED), 1);
  EXPECT_EQ(TreeView_GetSelection(tree), a);
  SimulateDblClick(p.x, p.y);
  Pump();
  EXPECT_FALSE(IsExpanded(a));
}

TEST_F(TreeFixture, ClickOnTheButtonTogglesAndExpandingCanBeRefused) {
  Make();
  HTREEITEM a = Add(TVI_ROOT, "Parent");
  Add(a, "Child");
  Pump();
  RECT rc{};
  TreeView_GetItemRect(tree, a, &rc, TRUE);
  int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0));
  TVHITTESTINFO hit;
  // With TVS_LINESATROOT a root item has its button in the first indent column, so half an indent
  // is the middle of that column. Hit-test points are in client coordinates and need converting
  // before they can be clicked.
  hit.pt = POINT{indent / 2, (rc.top + rc.bottom) / 2};
  EXPECT_EQ(TreeView_HitTest(tree, &hit), a);
  EXPECT_EQ(hit.flags, TVHT_ONITEMBUTTON);
  POINT p = ScreenPoint(tree, hit.pt.x, hit.pt.y);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_TRUE(IsExpanded(a));
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_FALSE(IsExpanded(a));
  // TRUE from the parent refuses the change. The item is collapsed at this point, so the next
  // click tries to expand it, and the TVE_EXPAND message after it must be refused as well.
  Answers()[TVN_ITEMEXPANDING] = [](NMHDR*) -> LRESULT { return TRUE; };
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_FALSE(IsExpanded(a));
  EXPECT_FALSE(TreeView_Expand(tree, a, TVE_EXPAND));
}

TEST_F(TreeFixture, KeyboardExpandsCollapsesAndWalks) {
  Make();
  HTREEITEM a = Add(TVI_ROOT, "a");
  HTREEITEM a1 = Add(a, "a1");
  HTREEITEM a11 = Add(a1, "a11");
  HTREEITEM b = Add(TVI_ROOT, "b");
  Add(b, "b1");
  SetFocus(tree);
  TreeView_SelectItem(tree, a);
  Pump();
  // Each row holds a key and the state expected after it, starting from the state the row above
  // left. Adding, removing or moving a row changes what the later rows must expect. After a1 is
  // collapsed, for example, Down goes from a1 straight to b, since a11 no longer has a row.
  struct Step {
    BYTE key;
    HTREEITEM caret;
    bool aOpen, a1Open, bOpen;
  } steps[] = {
      {VK_ADD, a, true, false, false},         // + expands
      {VK_SUBTRACT, a, false, false, false},   // - collapses
      {VK_RIGHT, a, true, false, false},       // Right expands a closed parent
      {VK_RIGHT, a1, true, false, false},      // ... then goes to the first child
      {VK_MULTIPLY, a1, true, true, false},    // * opens the whole branch
      {VK_RIGHT, a11, true, true, false},      // into the grandchild
      {VK_LEFT, a1, true, true, false},        // Left on a leaf goes to the parent
      {VK_LEFT, a1, true, false, false},       // ... and collapses an open one
      {VK_DOWN, b, true, false, false},        // Down walks the rows
      {VK_RIGHT, b, true, false, true},
      {VK_HOME, a, true, false, true},
  };
  for (const Step& s : steps) {
    SimulateKey(s.key);
    Pump();
    // Names the key in the message of a failed check, as the same four checks run for each row of
    // the table.
    SCOPED_TRACE(static_cast<int>(s.key));
    EXPECT_EQ(TreeView_GetSelection(tree), s.caret);
    EXPECT_EQ(IsExpanded(a), s.aOpen);
    EXPECT_EQ(IsExpanded(a1), s.a1Open);
    EXPECT_EQ(IsExpanded(b), s.bOpen);
  }
}

TEST_F(TreeFixture, SingleExpandKeepsOneBranchOpen) {
  Make(kStyle | TVS_SINGLEEXPAND);
  HTREEITEM a = Add(TVI_ROOT, "a");
  Add(a, "a1");
  HTREEITEM b = Add(TVI_ROOT, "b");
  Add(b, "b1");
  Pump();
  POINT pa = LabelPoint(a);
  SimulateClick(pa.x, pa.y);
  Pump();
  EXPECT_TRUE(IsExpanded(a));
  // Measured after a has opened, because the row of a1 pushes b down. A point taken earlier would
  // no longer lie on b.
  POINT pb = LabelPoint(b);
  SimulateClick(pb.x, pb.y);
  Pump();
  EXPECT_TRUE(IsExpanded(b));
  EXPECT_FALSE(IsExpanded(a));
}

TEST_F(TreeFixture, CollapsingMovesAHiddenCaretToTheBranch) {
  Make();
  HTREEITEM a = Add(TVI_ROOT, "a");
  HTREEITEM a1 = Add(a, "a1");
  TreeView_SelectItem(tree, a1);  // opens a to show it
  EXPECT_TRUE(IsExpanded(a));
  TreeView_Expand(tree, a, TVE_COLLAPSE);
  // The caret was on a1, which has no row once a is collapsed, so it moves up to the item that was
  // closed.
  EXPECT_EQ(TreeView_GetSelection(tree), a);
}

TEST_F(TreeFixture, CheckBoxTogglesOncePerClickAndWithSpace) {
  Make(kStyle | TVS_CHECKBOXES);
  HTREEITEM a = Add(TVI_ROOT, "Checked item");
  HTREEITEM b = Add(TVI_ROOT, "Other");
  TVITEM it;
  it.mask = TVIF_STATE;
  it.hItem = a;
  // Both items start from state image 1. The state mask limits the change to the image bits, and
  // the same record serves for b with just the handle replaced.
  it.state = INDEXTOSTATEIMAGEMASK(1);
  it.stateMask = TVIS_STATEIMAGEMASK;
  TreeView_SetItem(tree, &it);
  it.hItem = b;
  TreeView_SetItem(tree, &it);
  Pump();
  RECT rc{};
  TreeView_GetItemRect(tree, a, &rc, TRUE);
  TVHITTESTINFO hit;
  // The check box lies just left of the label, and -20 + 8 puts the point 12 pixels left of the
  // label's edge. The flag is asserted below because clicks at a wrong spot would make the later
  // checks meaningless.
  hit.pt = POINT{rc.left - 20 + 8, (rc.top + rc.bottom) / 2};
  EXPECT_EQ(TreeView_HitTest(tree, &hit), a);
  ASSERT_EQ(hit.flags, TVHT_ONITEMSTATEICON);
  POINT p = ScreenPoint(tree, hit.pt.x, hit.pt.y);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(StateImage(a), 2u);
  // The click must change the item it hit and leave its neighbour alone.
  EXPECT_EQ(StateImage(b), 1u);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(StateImage(a), 1u);
  // Space toggles the item with the caret, once per press.
  SetFocus(tree);
  TreeView_SelectItem(tree, b);
  SimulateKey(VK_SPACE);
  Pump();
  EXPECT_EQ(StateImage(b), 2u);
  EXPECT_EQ(StateImage(a), 1u);
  SimulateKey(VK_SPACE);
  Pump();
  EXPECT_EQ(StateImage(b), 1u);
}

TEST_F(TreeFixture, SelectionChangeCanBeVetoed) {
  Make();
  HTREEITEM a = Add(TVI_ROOT, "a");
  HTREEITEM b = Add(TVI_ROOT, "b");
  ASSERT_TRUE(TreeView_SelectItem(tree, a));
  HTREEITEM proposed = nullptr;
  Answers()[TVN_SELCHANGING] = [&](NMHDR* h) -> LRESULT {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(h);
    proposed = nm->itemNew.hItem;
    return TRUE;
  };
  // Selecting a above was allowed and may have been recorded, so the record is emptied before the
  // check that no TVN_SELCHANGED follows a veto.
  Notes().clear();
  POINT p = LabelPoint(b);
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(proposed, b);
  EXPECT_EQ(TreeView_GetSelection(tree), a);
  EXPECT_EQ(CountNotes(TVN_SELCHANGED), 0);
  // The veto holds for a selection made by message as well as by mouse, and for the arrow key
  // below.
  EXPECT_FALSE(TreeView_SelectItem(tree, b));
  SimulateKey(VK_DOWN);
  Pump();
  EXPECT_EQ(TreeView_GetSelection(tree), a);
  EXPECT_TRUE(TreeView_GetItemState(tree, a, TVIS_SELECTED));
  EXPECT_FALSE(TreeView_GetItemState(tree, b, TVIS_SELECTED));
  // Allowed again: the change happens and is reported with how it came.
  Answers().erase(TVN_SELCHANGING);
  // Starts with a value other than TVC_BYMOUSE, so the last check fails if the handler is not run.
  UINT action = 99;
  Answers()[TVN_SELCHANGED] = [&](NMHDR* h) -> LRESULT {
    action = reinterpret_cast<NMTREEVIEW*>(h)->action;
    return 0;
  };
  SimulateClick(p.x, p.y);
  Pump();
  EXPECT_EQ(TreeView_GetSelection(tree), b);
  EXPECT_EQ(action, TVC_BYMOUSE);
}

TEST_F(TreeFixture, HitTestReportsEachPartOfARow) {
  Make(kStyle | TVS_CHECKBOXES, 240, 100);
  HTREEITEM a = Add(TVI_ROOT, "Label");
  HTREEITEM a1 = Add(a, "Child");
  for (int i = 0; i < 10; ++i) Add(TVI_ROOT, "more");
  TreeView_Expand(tree, a, TVE_EXPAND);
  RECT label{};
  TreeView_GetItemRect(tree, a1, &label, TRUE);
  RECT client;
  GetClientRect(tree, &client);
  int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT, 0, 0));
  int y = (label.top + label.bottom) / 2;
  // The first four points share the row of a1 and move from left to right across its parts. The
  // other four lie just outside one edge of the client area each, where no item may be returned.
  // Half an indent hits the button of a root item, but a1 is one level deeper, so the same x falls
  // in its indent.
  struct Case {
    POINT pt;
    UINT flags;
    HTREEITEM item;
  } cases[] = {
      {{indent / 2, y}, TVHT_ONITEMINDENT, a1},
      {{label.left - 8, y}, TVHT_ONITEMSTATEICON, a1},
      {{label.left + 2, y}, TVHT_ONITEMLABEL, a1},
      {{label.right + 5, y}, TVHT_ONITEMRIGHT, a1},
      {{5, -3}, TVHT_ABOVE, nullptr},
      {{5, client.bottom + 2}, TVHT_BELOW, nullptr},
      {{-2, y}, TVHT_TOLEFT, nullptr},
      {{client.right + 1, y}, TVHT_TORIGHT, nullptr},
  };
  for (const Case& c : cases) {
    TVHITTESTINFO hit;
    hit.pt = c.pt;
    HTREEITEM h = TreeView_HitTest(tree, &hit);
    EXPECT_EQ(hit.flags, c.flags) << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(h, c.item) << c.pt.x << "," << c.pt.y;
  }
  // Below the last row of a short tree there is nothing.
  TreeView_DeleteAllItems(tree);
  Add(TVI_ROOT, "only");
  TVHITTESTINFO hit;
  hit.pt = POINT{5, 60};
  EXPECT_EQ(TreeView_HitTest(tree, &hit), nullptr);
  EXPECT_EQ(hit.flags, TVHT_NOWHERE);
}

TEST_F(TreeFixture, CustomDrawAsksForTheStagesTheParentWants) {
  Make();
  HTREEITEM a = Add(TVI_ROOT, "a", TVI_LAST, 11);
  HTREEITEM b = Add(TVI_ROOT, "b", TVI_LAST, 22);
  TreeView_SelectItem(tree, b);
  SetFocus(tree);
  Pump();
  std::vector<std::pair<UINT_PTR, UINT>> itemStates;
  std::vector<LPARAM> params;
  // Each reply decides which stages follow. The answer to CDDS_PREPAINT asks for item stages and a
  // closing post-paint, and the answer to each item's pre-paint asks for that item's post-paint.
  // The handler is installed after the first pump, so the two vectors hold just the repaint forced
  // below.
  Answers()[NM_CUSTOMDRAW] = [&](NMHDR* h) -> LRESULT {
    auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(h);
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      itemStates.push_back({cd->nmcd.dwItemSpec, cd->nmcd.uItemState});
      params.push_back(cd->nmcd.lItemlParam);
      return CDRF_NOTIFYPOSTPAINT;
    }
    return CDRF_DODEFAULT;
  };
  Notes().clear();
  InvalidateRect(tree, nullptr, TRUE);
  // Paints at once instead of waiting for the message loop, so the record can be read on the next
  // lines.
  UpdateWindow(tree);
  std::vector<DWORD> stages;
  for (const Note& n : Notes())
    if (n.code == NM_CUSTOMDRAW) stages.push_back(n.stage);
  EXPECT_EQ(stages, (std::vector<DWORD>{CDDS_PREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPOSTPAINT, CDDS_ITEMPREPAINT,
                                        CDDS_ITEMPOSTPAINT, CDDS_POSTPAINT}));
  ASSERT_EQ(itemStates.size(), 2u);
  EXPECT_EQ(itemStates[0].first, reinterpret_cast<UINT_PTR>(a));
  EXPECT_EQ(itemStates[0].second, 0u);
  // b is the selected item of the focused tree, so it carries both flags, while a carries none.
  EXPECT_EQ(itemStates[1].second, CDIS_SELECTED | CDIS_FOCUS);
  EXPECT_EQ(params, (std::vector<LPARAM>{11, 22}));
  // Without item drawing asked for, only the pre-paint stage comes.
  Answers()[NM_CUSTOMDRAW] = [](NMHDR*) -> LRESULT { return CDRF_DODEFAULT; };
  Notes().clear();
  InvalidateRect(tree, nullptr, TRUE);
  UpdateWindow(tree);
  EXPECT_EQ(CountNotes(NM_CUSTOMDRAW), 1);
}

TEST_F(TreeFixture, TextCallbackAsksTheParent) {
  Make();
  TVINSERTSTRUCT is;
  is.hParent = TVI_ROOT;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_PARAM;
  // Instead of a text, this marks the item as one whose label is asked for with TVN_GETDISPINFO
  // when it is needed.
  is.item.pszText = LPSTR_TEXTCALLBACK;
  is.item.lParam = 5;
  HTREEITEM h = TreeView_InsertItem(tree, &is);
  Answers()[TVN_GETDISPINFO] = [](NMHDR* n) -> LRESULT {
    auto* di = reinterpret_cast<NMTVDISPINFO*>(n);
    // The handler writes into the buffer the record supplies and keeps to its size. The lParam of
    // 5 comes back in the record and gives "item 5".
    if (di->item.mask & TVIF_TEXT) std::snprintf(di->item.pszText, di->item.cchTextMax, "item %d", int(di->item.lParam));
    return 0;
  };
  EXPECT_EQ(Text(h), "item 5");
}

TEST_F(TreeFixture, LabelEditingCommitsWithEnterAndCancelsWithEscape) {
  Make(kStyle | TVS_EDITLABELS);
  HTREEITEM a = Add(TVI_ROOT, "Old name");
  Pump();
  bool cancelled = false;
  std::string proposed;
  Answers()[TVN_ENDLABELEDIT] = [&](NMHDR* h) -> LRESULT {
    auto* di = reinterpret_cast<NMTVDISPINFO*>(h);
    // A null text tells the parent that the edit was cancelled, so it has to be tested before a
    // string is built from it.
    cancelled = di->item.pszText == nullptr;
    proposed = di->item.pszText ? di->item.pszText : "";
    // TRUE accepts the new label. It is returned for the cancelled edit too, and the checks below
    // show that the old label still stays.
    return TRUE;
  };
  HWND edit = TreeView_EditLabel(tree, a);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(TreeView_GetEditControl(tree), edit);
  EXPECT_EQ(GetFocus(), edit);
  SimulateText("New name");  // replaces the selected text
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(proposed, "New name");
  EXPECT_EQ(Text(a), "New name");
  // Ending the edit destroys the edit window, clears the tree's handle to it and returns the focus
  // to the tree.
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_EQ(TreeView_GetEditControl(tree), nullptr);
  EXPECT_EQ(GetFocus(), tree);

  edit = TreeView_EditLabel(tree, a);
  ASSERT_NE(edit, nullptr);
  SimulateText("Discarded");
  SimulateKey(VK_ESCAPE);
  Pump();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(Text(a), "New name");
  EXPECT_FALSE(IsWindow(edit));

  // The parent can refuse to start editing.
  Answers()[TVN_BEGINLABELEDIT] = [](NMHDR*) -> LRESULT { return TRUE; };
  EXPECT_EQ(TreeView_EditLabel(tree, a), nullptr);
}

TEST_F(TreeFixture, ScrollsToKeepTheCaretInView) {
  Make(kStyle, 200, 100);
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 50; ++i) items.push_back(Add(TVI_ROOT, ("row " + std::to_string(i)).c_str()));
  TreeView_SelectItem(tree, items[40]);
  HTREEITEM top = TreeView_GetNextItem(tree, nullptr, TVGN_FIRSTVISIBLE);
  int page = static_cast<int>(SendMessage(tree, TVM_GETVISIBLECOUNT, 0, 0));
  // The items are all roots, so an index in this vector is also a row number. A handle that is not
  // found gives 50, which fails the next check.
  int topIndex = static_cast<int>(std::find(items.begin(), items.end(), top) - items.begin());
  EXPECT_LE(topIndex, 40);
  // The page holds rows topIndex to topIndex + page - 1, and row 40 must be among them.
  EXPECT_GT(topIndex + page, 40);
  // The scroll position counts rows, not pixels.
  EXPECT_EQ(GetScrollPos(tree, SB_VERT), topIndex);
  SendMessage(tree, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(TreeView_GetNextItem(tree, nullptr, TVGN_FIRSTVISIBLE), items[0]);
}

TEST_F(TreeFixture, DraggingAnItemStartsADragInsteadOfAClick) {
  Make();
  HTREEITEM a = Add(TVI_ROOT, "Drag me", TVI_LAST, 77);
  Add(TVI_ROOT, "Target");
  Pump();
  LPARAM dragged = 0;
  Answers()[TVN_BEGINDRAG] = [&](NMHDR* h) -> LRESULT {
    dragged = reinterpret_cast<NMTREEVIEW*>(h)->itemNew.lParam;
    return 0;
  };
  POINT p = LabelPoint(a);
  SimulateDrag(p.x, p.y, p.x + 10, p.y + 30);
  Pump();
  EXPECT_EQ(dragged, 77);
  // The release ends the drag, so it must not be reported as a click as well.
  EXPECT_EQ(CountNotes(NM_CLICK), 0);
  // With dragging switched off the same gesture is only a press.
  dragged = 0;
  // Setting GWL_STYLE replaces the whole style, so the new bit is added to the current value.
  SetWindowLong(tree, GWL_STYLE, GetWindowLong(tree, GWL_STYLE) | TVS_DISABLEDRAGDROP);
  SimulateDrag(p.x, p.y, p.x + 10, p.y + 30);
  Pump();
  EXPECT_EQ(dragged, 0);
}

TEST_F(TreeFixture, TooltipShowsALabelCutOffByTheEdge) {
  // The tree is narrow enough for the long label to run past its right edge, while the short one
  // fits.
  Make(kStyle, 120, 100);
  HTREEITEM shortOne = Add(TVI_ROOT, "Cash");
  HTREEITEM longOne = Add(TVI_ROOT, "Coupons and vouchers of the month");
  HWND tip = reinterpret_cast<HWND>(SendMessage(tree, TVM_GETTOOLTIPS, 0, 0));
  ASSERT_NE(tip, nullptr);
  // With no initial delay the tip can appear during the next pump, without a wait.
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
  RECT rc{};
  TreeView_GetItemRect(tree, longOne, &rc, TRUE);
  POINT p = ScreenPoint(tree, rc.left + 10, (rc.top + rc.bottom) / 2);
  SimulateMouseMove(p.x, p.y);
  Pump();
  EXPECT_TRUE(IsWindowVisible(tip));
  char buf[80] = {};
  TOOLINFO ti;
  ti.hwnd = tree;
  // A tool is found by its window and id together; here the tree's handle serves as both.
  ti.uId = reinterpret_cast<UINT_PTR>(tree);
  ti.lpszText = buf;
  // The first parameter is the size of buf, which bounds what is written through lpszText.
  SendMessage(tip, TTM_GETTEXT, 80, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(buf, "Coupons and vouchers of the month");
  // A label shown whole has no tip.
  TreeView_GetItemRect(tree, shortOne, &rc, TRUE);
  p = ScreenPoint(tree, rc.left + 5, (rc.top + rc.bottom) / 2);
  SimulateMouseMove(p.x, p.y);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip));
  // Without tooltips the tree has none.
  SetWindowLong(tree, GWL_STYLE, GetWindowLong(tree, GWL_STYLE) | TVS_NOTOOLTIPS);
  EXPECT_EQ(SendMessage(tree, TVM_GETTOOLTIPS, 0, 0), 0);
}

TEST_F(TreeFixture, PicturesOfNormalFocusedAndDisabledTrees) {
  host = CreateHost(10, 10, 780, 300);
  DWORD style = kStyle | TVS_CHECKBOXES | TVS_SHOWSELALWAYS;
  HWND trees[3];
  for (int k = 0; k < 3; ++k) {
    trees[k] = CreateWindowEx(WS_EX_CLIENTEDGE, WC_TREEVIEW, "", style, 10 + k * 250, 10, 240, 240, host, nullptr,
                              nullptr, nullptr);
    // Add works on the tree member, so the member is pointed at each tree in turn.
    tree = trees[k];
    HTREEITEM root = Add(TVI_ROOT, "收银员权限");
    HTREEITEM sales = Add(root, "Sales");
    Add(sales, "Discounts");
    Add(sales, "Refunds");
    HTREEITEM reports = Add(root, "Reports");
    Add(reports, "Daily");
    Add(TVI_ROOT, "Back office");
    // Each item is expanded before the next visible one is fetched, so its children have rows by
    // then and the walk reaches every item, from the first root down to "Back office". Expanding
    // after the step would skip the children.
    for (HTREEITEM h = TreeView_GetRoot(tree); h; h = TreeView_GetNextItem(tree, h, TVGN_NEXTVISIBLE)) {
      TVITEM it;
      it.mask = TVIF_STATE;
      it.hItem = h;
      it.state = INDEXTOSTATEIMAGEMASK(h == sales ? 2 : 1);
      it.stateMask = TVIS_STATEIMAGEMASK;
      TreeView_SetItem(tree, &it);
      TreeView_Expand(tree, h, TVE_EXPAND);
    }
    TreeView_SelectItem(tree, sales);
  }
  // The three trees now show three states: the first is enabled without focus, the second has the
  // focus and the third is disabled.
  EnableWindow(trees[2], FALSE);
  SetFocus(trees[1]);
  Pump();
  std::string file = std::string(QUILLA_TEST_TMP) + "/TreeViews.png";
  ASSERT_TRUE(SaveWindowPng(host, file));
  // The focused tree shows its selection in the highlight colour.
  RECT rc{};
  tree = trees[1];
  HTREEITEM sel = TreeView_GetSelection(tree);
  ASSERT_TRUE(TreeView_GetItemRect(tree, sel, &rc, TRUE));
  // Taken close to the label's top left corner, to read its background and not its text.
  POINT p = ScreenPoint(tree, rc.left + 1, rc.top + 2);
  ComposeScreen();
  EXPECT_EQ(GetScreenPixel(p.x, p.y), GetSysColor(COLOR_HIGHLIGHT));
  tree = trees[0];
  ASSERT_TRUE(TreeView_GetItemRect(tree, TreeView_GetSelection(tree), &rc, TRUE));
  p = ScreenPoint(tree, rc.left + 1, rc.top + 2);
  // TVS_SHOWSELALWAYS keeps the selection visible without the focus, in the button face colour
  // instead of the highlight.
  EXPECT_EQ(GetScreenPixel(p.x, p.y), GetSysColor(COLOR_BTNFACE));
  tree = nullptr;
}

}  // namespace
