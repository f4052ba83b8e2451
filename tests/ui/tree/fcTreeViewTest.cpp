// The tree view on a headless screen: the node list and its walk, check
// boxes and radio groups by mouse and Space, the node stream through a form
// file and refused when it does not fit its data, label editing, and what
// the drawing tells OnDrawText.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "../../WaitLimit.h"

#include "classes/Streaming.h"
#include "tree/fcTreeView.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

void Pump() { Application->ProcessMessages(); }

struct Events : TObject {
  std::vector<String> Log;
  bool InvertOnMouseDown = false;
  std::vector<std::pair<String, unsigned>> Drawn;
  void Toggled(TfcCustomTreeView*, TfcTreeNode* Node) { Log.push_back("toggle " + Node->Text()); }
  void Change(TfcCustomTreeView*, TfcTreeNode* Node) { Log.push_back("change " + (Node ? Node->Text() : "-")); }
  void Changing(TfcCustomTreeView*, TfcTreeNode* Node, bool&) {
    Log.push_back("changing " + (Node ? Node->Text() : "-"));
  }
  void Deletion(TfcCustomTreeView*, TfcTreeNode* Node) { Log.push_back("deleted " + Node->Text()); }
  void Edited(TfcCustomTreeView*, TfcTreeNode*, String& S) {
    Log.push_back("edited " + S);
    S += "!";
  }
  // As the rights windows do: the press inverts the node's check mark and
  // selects it.
  void MouseDown(TfcCustomTreeView*, TfcTreeNode* Node, TMouseButton, TShiftState, int, int) {
    Log.push_back("down " + (Node ? Node->Text() : "-"));
    if (InvertOnMouseDown && Node) {
      Node->SetChecked(!Node->Checked());
      Node->SetSelected(true);
    }
  }
  void MouseUp(TfcCustomTreeView*, TfcTreeNode* Node, TMouseButton, TShiftState, int, int) {
    Log.push_back("up " + (Node ? Node->Text() : "-"));
  }
  void DrawText(TfcCustomTreeView* Tree, TfcTreeNode* Node, TRect R, TfcItemStates State, bool& Default) {
    Drawn.push_back({Node->Text(), static_cast<unsigned>(State.ToBits())});
    if (State == TfcItemStates{fcisSelected} || State == TfcItemStates{fcisFocused}) {
      Tree->Canvas()->Brush()->SetColor(static_cast<TColor>(12632256));
      Tree->Canvas()->FillRect(R);
    }
    Default = true;
  }
};

class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    form = new TForm(nullptr);
    form->SetBounds(20, 20, 420, 360);
    tree = new TfcTreeView(form);
    tree->SetParent(form);
    tree->SetBounds(10, 10, 300, 300);
    tree->SetIndent(19);
    form->Show();
    Pump();
  }
  void TearDown() override {
    delete form;
    SimulateMouseMove(1000, 700);
    Pump();
  }
  // The centre of a node's check box, of its label, in screen coordinates.
  POINT CheckPoint(TfcTreeNode* n) {
    TRect r = n->DisplayRect(true);
    POINT p{r.left - 16 + 8, (r.top + r.bottom) / 2};
    ClientToScreen(tree->Handle(), &p);
    return p;
  }
  POINT LabelPoint(TfcTreeNode* n) {
    TRect r = n->DisplayRect(true);
    POINT p{r.left + 6, (r.top + r.bottom) / 2};
    ClientToScreen(tree->Handle(), &p);
    return p;
  }
  void Click(POINT p) {
    SimulateClick(p.x, p.y);
    Pump();
  }
  // A press on a point and a move away with the button held: the start of
  // a drag.
  void PressAndMoveAway(POINT p) {
    SimulateMouseMove(p.x, p.y);
    SimulateMouseDown(p.x, p.y);
    SimulateMouseMove(p.x + 12, p.y);
    SimulateMouseMove(p.x + 24, p.y);
    Pump();
  }
  // Groups (radio) with rights (check boxes) under them, as the rights
  // windows build them.
  void BuildRights() {
    TfcTreeNodes* items = tree->Items();
    items->BeginUpdate();
    items->Clear();
    const char* groups[] = {"管理员", "收银员"};
    for (const char* g : groups) {
      TfcTreeNode* n = items->Add(nullptr, g);
      n->SetCheckboxType(2);
      n->SetDataString(String("G") + g);
      for (const char* r : {"点菜", "结账", "挂单"}) {
        TfcTreeNode* c = items->AddChild(n, r);
        c->SetCheckboxType(1);
        c->SetChecked(false);
        c->SetDataString2("right");
      }
    }
    items->EndUpdate();
    tree->FullExpand();
    Pump();
  }
  TForm* form = nullptr;
  TfcTreeView* tree = nullptr;
  Events ev;
};

TEST_F(TreeTest, NodeListWalksInPreOrder) {
  TfcTreeNodes* items = tree->Items();
  TfcTreeNode* a = items->Add(nullptr, "a");
  TfcTreeNode* a1 = items->AddChild(a, "a1");
  TfcTreeNode* a11 = items->AddChild(a1, "a11");
  TfcTreeNode* a2 = items->Add(a1, "a2");
  TfcTreeNode* b = items->Add(a, "b");
  TfcTreeNode* b1 = items->AddChildObject(b, "b1", 7);
  EXPECT_EQ(items->Count(), 6);
  std::vector<TfcTreeNode*> walk;
  for (int i = 0; i < items->Count(); ++i) walk.push_back(items->Items(i));
  EXPECT_EQ(walk, (std::vector<TfcTreeNode*>{a, a1, a11, a2, b, b1}));
  // Backwards too, one step per call.
  for (int i = items->Count() - 1; i >= 0; --i) EXPECT_EQ(items->Items(i), walk[static_cast<size_t>(i)]);
  EXPECT_THROW(items->Items(6), ETreeViewError);
  EXPECT_THROW(items->Items(-1), ETreeViewError);
  EXPECT_EQ(a->Count(), 2);
  EXPECT_EQ(a->Item(1), a2);
  try {
    a->Item(2);
    ADD_FAILURE();
  } catch (const ETreeViewError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (2)");
  }
  EXPECT_EQ(a11->Level(), 2);
  EXPECT_EQ(a2->Index(), 1);
  EXPECT_EQ(b1->AbsoluteIndex(), 5);
  EXPECT_EQ(b1->Data(), 7);
  EXPECT_EQ(b1->Parent(), b);
  EXPECT_EQ(a11->GetPrev(), a1);
  EXPECT_EQ(b->GetPrev(), a2);
  EXPECT_TRUE(a->HasChildren());
  EXPECT_FALSE(a2->HasChildren());
  EXPECT_EQ(b1->StateIndex(), -1);
  // Clearing fires no selection events.
  tree->OnChange = TfcTVChangedEvent(&ev, &Events::Change);
  tree->OnChanging = TfcTVChangingEvent(&ev, &Events::Changing);
  tree->OnDeletion = TfcTVChangedEvent(&ev, &Events::Deletion);
  b1->SetSelected(true);
  EXPECT_EQ(tree->Selected(), b1);
  ev.Log.clear();
  a1->Delete();
  EXPECT_EQ(ev.Log, (std::vector<String>{"deleted a11", "deleted a1"}));
  EXPECT_EQ(items->Count(), 4);
  ev.Log.clear();
  items->Clear();
  EXPECT_EQ(items->Count(), 0);
  for (const String& s : ev.Log) EXPECT_EQ(s.rfind("chang", 0), String::npos) << s;
  EXPECT_EQ(ev.Log.size(), 4u);
}

TEST_F(TreeTest, CheckBoxAndRadioStates) {
  BuildRights();
  tree->OnToggleCheckbox = TfcTVChangedEvent(&ev, &Events::Toggled);
  TfcTreeNode* admin = tree->Items()->Items(0);
  TfcTreeNode* cashier = tree->Items()->Items(4);
  EXPECT_EQ(admin->StateIndex(), 1);
  EXPECT_EQ(tree->Items()->Items(1)->StateIndex(), 1);
  // A check-box node takes only -1 and 1 as state index; 0 is -1.
  TfcTreeNode* right = tree->Items()->Items(1);
  right->SetStateIndex(5);
  EXPECT_EQ(right->StateIndex(), 1);
  right->SetStateIndex(0);
  EXPECT_EQ(right->StateIndex(), -1);
  right->SetStateIndex(1);
  admin->SetChecked(true);
  cashier->SetChecked(true);
  EXPECT_FALSE(admin->Checked());
  EXPECT_TRUE(cashier->Checked());
  EXPECT_EQ(ev.Log, (std::vector<String>{"toggle 管理员", "toggle 收银员"}));
  // Unchecking a radio node stores it and tells no one.
  ev.Log.clear();
  cashier->SetChecked(false);
  EXPECT_FALSE(cashier->Checked());
  EXPECT_TRUE(ev.Log.empty());
  right->SetChecked(false);
  EXPECT_TRUE(ev.Log.empty());
}

TEST_F(TreeTest, MouseAndSpaceToggleOncePerAction) {
  BuildRights();
  tree->OnToggleCheckbox = TfcTVChangedEvent(&ev, &Events::Toggled);
  tree->OnMouseDown = TfcTreeMouseEvent(&ev, &Events::MouseDown);
  tree->OnMouseUp = TfcTreeMouseEvent(&ev, &Events::MouseUp);
  TfcTreeNode* admin = tree->Items()->Items(0);
  TfcTreeNode* order = tree->Items()->Items(1);
  TfcTreeNode* cashier = tree->Items()->Items(4);

  tree->OnChange = TfcTVChangedEvent(&ev, &Events::Change);
  tree->OnChanging = TfcTVChangingEvent(&ev, &Events::Changing);

  // The tree alone: a click on the box selects and toggles, on the label it
  // does not toggle.
  Click(CheckPoint(order));
  EXPECT_TRUE(order->Checked());
  EXPECT_EQ(ev.Log, (std::vector<String>{"changing 点菜", "change 点菜", "down 点菜", "toggle 点菜", "up 点菜"}));
  Click(LabelPoint(order));
  EXPECT_TRUE(order->Checked());
  Click(CheckPoint(order));
  EXPECT_FALSE(order->Checked());

  // With a handler that inverts the mark on every press (the rights
  // windows): one toggle per click, on the box as on the label.
  ev.InvertOnMouseDown = true;
  ev.Log.clear();
  Click(CheckPoint(order));
  EXPECT_TRUE(order->Checked());
  EXPECT_EQ(ev.Log, (std::vector<String>{"down 点菜", "toggle 点菜", "up 点菜"}));
  Click(LabelPoint(order));
  EXPECT_FALSE(order->Checked());
  ev.InvertOnMouseDown = false;

  // Radio buttons: checking one unchecks its siblings; a checked one stays.
  Click(CheckPoint(admin));
  EXPECT_TRUE(admin->Checked());
  ev.Log.clear();
  Click(CheckPoint(cashier));
  EXPECT_TRUE(cashier->Checked());
  EXPECT_FALSE(admin->Checked());
  EXPECT_EQ(ev.Log, (std::vector<String>{"changing 收银员", "change 收银员", "down 收银员", "toggle 收银员", "up 收银员"}));
  ev.Log.clear();
  Click(CheckPoint(cashier));
  EXPECT_TRUE(cashier->Checked());
  EXPECT_EQ(ev.Log, (std::vector<String>{"down 收银员", "up 收银员"}));

  // Space toggles the selected node; on a radio node it checks it.
  order->SetSelected(true);
  tree->SetFocus();
  Pump();
  SimulateKey(VK_SPACE);
  Pump();
  EXPECT_TRUE(order->Checked());
  SimulateKey(VK_SPACE);
  Pump();
  EXPECT_FALSE(order->Checked());
  admin->SetSelected(true);
  SimulateKey(VK_SPACE);
  Pump();
  EXPECT_TRUE(admin->Checked());
  EXPECT_FALSE(cashier->Checked());

  // Read-only: neither clicks nor Space change a mark.
  tree->SetReadOnly(true);
  order->SetSelected(true);
  Click(CheckPoint(order));
  SimulateKey(VK_SPACE);
  Pump();
  EXPECT_FALSE(order->Checked());
}

TEST_F(TreeTest, ThreeStateBoxCycles) {
  tree->SetOptions(tree->Options() + TfcTreeViewOptions{tvo3StateCheckbox});
  TfcTreeNode* n = tree->Items()->Add(nullptr, "x");
  n->SetCheckboxType(1);
  Pump();
  std::vector<std::pair<bool, bool>> seen;
  for (int i = 0; i < 3; ++i) {
    Click(CheckPoint(n));
    // A second press at once would be a double click.
    POINT away{200, 250};
    ClientToScreen(tree->Handle(), &away);
    Click(away);
    seen.push_back({n->Checked(), n->Grayed()});
  }
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {true, true}, {false, false}}));
}

// Multi-selection of the top level: Shift-clicks take every sibling between
// the anchor and the node; a child is never taken.
TEST_F(TreeTest, MultiSelectionOfOneLevel) {
  tree->MultiSelectAttributes()->SetEnabled(true);
  TfcTreeNodes* items = tree->Items();
  std::vector<TfcTreeNode*> top;
  for (const char* t : {"t0", "t1", "t2", "t3", "t4"}) top.push_back(items->Add(nullptr, t));
  TfcTreeNode* child = items->AddChild(top[1], "c");
  tree->FullExpand();
  Pump();
  auto names = [&] {
    std::vector<String> r;
    for (TfcTreeNode* n : tree->MultiSelectList()) r.push_back(n->Text());
    return r;
  };
  Click(LabelPoint(top[1]));
  EXPECT_EQ(names(), std::vector<String>{"t1"});
  EXPECT_TRUE(top[1]->Checked());  // the check box mirrors the multi-selection
  SimulateKeyDown(VK_SHIFT);
  Click(LabelPoint(top[4]));
  SimulateKeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(names(), (std::vector<String>{"t1", "t2", "t3", "t4"}));
  EXPECT_EQ(tree->Selected(), top[4]);
  Click(LabelPoint(child));
  EXPECT_FALSE(child->MultiSelected());
  EXPECT_EQ(names().size(), 4u);
  // A plain click starts again.
  Click(LabelPoint(top[0]));
  EXPECT_EQ(names(), std::vector<String>{"t0"});
  EXPECT_FALSE(top[3]->Checked());
}

TEST_F(TreeTest, ChangeDelayFiresOnceForTheLastNode) {
  tree->SetChangeDelay(300);
  tree->OnChange = TfcTVChangedEvent(&ev, &Events::Change);
  TfcTreeNodes* items = tree->Items();
  for (const char* t : {"a", "b", "c"}) items->Add(nullptr, t)->SetSelected(true);
  EXPECT_TRUE(ev.Log.empty());
  DWORD start = GetTickCount();
  while (ev.Log.empty() && GetTickCount() - start < static_cast<DWORD>(kWaitLimitMs)) {
    Pump();
    Sleep(10);
  }
  // Once: nothing more during twice the delay after it.
  start = GetTickCount();
  while (GetTickCount() - start < 600) {
    Pump();
    Sleep(10);
  }
  EXPECT_EQ(ev.Log, std::vector<String>{"change c"});
}

// A three-dimensional expand button acts on a release over it only.
TEST_F(TreeTest, ThreeDimensionalButtonActsOnRelease) {
  tree->SetOptions(tree->Options() + TfcTreeViewOptions{tvoExpandButtons3D});
  TfcTreeNode* a = tree->Items()->Add(nullptr, "a");
  tree->Items()->AddChild(a, "a1");
  tree->Items()->Add(nullptr, "b");
  Pump();
  TRect r = a->DisplayRect(true);
  POINT button{r.left - 16 - 19 + 7, (r.top + r.bottom) / 2};
  ClientToScreen(tree->Handle(), &button);
  SimulateMouseDown(button.x, button.y);
  Pump();
  EXPECT_FALSE(a->Expanded());
  SimulateMouseMove(button.x + 150, button.y + 60);
  SimulateMouseUp(button.x + 150, button.y + 60);
  Pump();
  EXPECT_FALSE(a->Expanded());
  Click(button);
  EXPECT_TRUE(a->Expanded());
  SimulateMouseMove(button.x + 150, button.y + 60);
  Pump();
  Click(button);
  EXPECT_FALSE(a->Expanded());
}

TEST_F(TreeTest, SortingAndMoving) {
  tree->OnChange = TfcTVChangedEvent(&ev, &Events::Change);
  TfcTreeNodes* items = tree->Items();
  TfcTreeNode* c = items->Add(nullptr, "c");
  TfcTreeNode* a = items->Add(nullptr, "a");
  TfcTreeNode* b = items->Add(nullptr, "b");
  items->AddChild(b, "z");
  items->AddChild(b, "y");
  auto order = [&] {
    String r;
    for (int i = 0; i < items->Count(); ++i) r += items->Items(i)->Text();
    return r;
  };
  tree->SetSortType(fcstData);  // no OnCompare: nothing moves
  EXPECT_EQ(order(), "cabzy");
  tree->SetSortType(fcstText);  // every level by text
  EXPECT_EQ(order(), "abyzc");
  a->SetText("d");  // a changed text takes its place again
  EXPECT_EQ(order(), "byzcd");
  tree->SetSortType(fcstNone);
  b->SetSelected(true);
  ev.Log.clear();
  b->MoveTo(b->GetFirstChild(), fcnaAddChild);  // into its own branch: nothing
  EXPECT_EQ(order(), "byzcd");
  b->MoveTo(a, fcnaInsertAfter);
  EXPECT_EQ(order(), "cdbyz");
  EXPECT_TRUE(b->Selected());
  EXPECT_TRUE(ev.Log.empty());
  c->MoveTo(b, fcnaAddChildFirst);
  EXPECT_EQ(order(), "dbcyz");
  EXPECT_EQ(c->Parent(), b);
  a->MoveTo(c, fcnaInsert);
  EXPECT_EQ(order(), "bdcyz");
}

// A text wider than the tree shows in a hint window while the mouse is on
// it; a text that fits shows none; leaving the tree takes the hint away.
TEST_F(TreeTest, HintForALongText) {
  TfcTreeNode* longNode = tree->Items()->Add(nullptr, String("前台营业权限") + String(40, 'x'));
  TfcTreeNode* shortNode = tree->Items()->Add(nullptr, "短");
  Pump();
  auto hint = [] {
    TfcTreeHintWindow* found = nullptr;
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
          if (auto* w = dynamic_cast<TfcTreeHintWindow*>(FindControl(h)); w && IsWindowVisible(h))
            *reinterpret_cast<TfcTreeHintWindow**>(p) = w;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  };
  POINT p = LabelPoint(longNode);
  SimulateMouseMove(p.x, p.y);
  Pump();
  TfcTreeHintWindow* h = hint();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->Caption(), longNode->Text());
  p = LabelPoint(shortNode);
  SimulateMouseMove(p.x, p.y);
  Pump();
  EXPECT_EQ(hint(), nullptr);
  p = LabelPoint(longNode);
  SimulateMouseMove(p.x, p.y);
  Pump();
  EXPECT_NE(hint(), nullptr);
  SimulateMouseMove(5, 5);
  DWORD start = GetTickCount();
  while (GetTickCount() - start < static_cast<DWORD>(kWaitLimitMs) && hint()) {
    Pump();
    Sleep(10);
  }
  EXPECT_EQ(hint(), nullptr);
}

// An address node is drawn blue and underlined.
TEST_F(TreeTest, AddressNodesAreBlue) {
  tree->SetOptions(tree->Options() + TfcTreeViewOptions{tvoAutoURL});
  TfcTreeNode* url = tree->Items()->Add(nullptr, "主页");
  url->SetDataString("http://example.invalid/");
  TfcTreeNode* plain = tree->Items()->Add(nullptr, "普通");
  Pump();
  auto blue = [&](TfcTreeNode* n) {
    TRect r = n->DisplayRect(true);
    HDC dc = GetDC(tree->Handle());
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        COLORREF c = GetPixel(dc, x, y);
        count += GetBValue(c) > 180 && GetRValue(c) < 90 && GetGValue(c) < 90;
      }
    ReleaseDC(tree->Handle(), dc);
    return count;
  };
  EXPECT_GT(blue(url), 10);
  EXPECT_EQ(blue(plain), 0);
}

// The background of an unfocused selection.
TEST_F(TreeTest, UnfocusedSelectionColours) {
  auto* other = new TEdit(form);
  other->SetParent(form);
  other->SetBounds(320, 10, 80, 20);
  TfcTreeNode* n = tree->Items()->Add(nullptr, "收银员名单");
  tree->Items()->Add(nullptr, "其他");
  n->SetSelected(true);
  Pump();
  other->SetFocus();
  struct Case {
    bool hideSelection;
    TColor inactive;
    COLORREF expected;
  } cases[] = {
      {true, clBtnFace, ColorToRGB(clWindow)},
      {false, clBtnFace, ColorToRGB(clBtnFace)},
      {false, clWindow, RGB(128, 128, 128)},  // the same as the tree's colour: gray
  };
  for (const Case& c : cases) {
    TfcTreeViewOptions o = tree->Options();
    tree->SetOptions(c.hideSelection ? o + TfcTreeViewOptions{tvoHideSelection} : o - TfcTreeViewOptions{tvoHideSelection});
    tree->SetInactiveFocusColor(c.inactive);
    tree->Invalidate();
    Pump();
    TRect r = n->DisplayRect(true);
    HDC dc = GetDC(tree->Handle());
    COLORREF got = GetPixel(dc, r.right - 2, r.top + 2);
    ReleaseDC(tree->Handle(), dc);
    EXPECT_EQ(got, c.expected) << c.hideSelection << " " << c.inactive;
  }
}

// A form stores the nodes in the stream of "Data"; they come back whole.
TEST_F(TreeTest, NodesRoundTripThroughAFormFile) {
  BuildRights();
  TfcTreeNodes* items = tree->Items();
  tree->SetName("tvRights");
  items->Items(4)->SetChecked(true);
  items->Items(2)->SetChecked(true);
  items->Items(3)->SetGrayed(true);
  items->Items(5)->SetImageIndex(3);
  items->Items(5)->SetSelectedIndex(4);
  items->Items(6)->SetText(String(300, 'w'));
  String text = WriteComponentText(form);
  EXPECT_NE(text.find("Items.StreamVersion = 1"), String::npos);
  EXPECT_NE(text.find("Items.Data = {"), String::npos);

  auto* copy = new TForm(nullptr);
  ReadComponentText(text, copy);
  auto* t2 = dynamic_cast<TfcTreeView*>(copy->FindComponent("tvRights"));
  ASSERT_NE(t2, nullptr);
  TfcTreeNodes* i2 = t2->Items();
  ASSERT_EQ(i2->Count(), items->Count());
  for (int i = 0; i < items->Count(); ++i) {
    SCOPED_TRACE(i);
    TfcTreeNode* a = items->Items(i);
    TfcTreeNode* b = i2->Items(i);
    EXPECT_EQ(b->Text(), a->Text().substr(0, 255));
    EXPECT_EQ(b->Level(), a->Level());
    EXPECT_EQ(b->DataString(), a->DataString());
    EXPECT_EQ(b->DataString2(), a->DataString2());
    EXPECT_EQ(b->CheckboxType(), a->CheckboxType());
    EXPECT_EQ(b->Checked(), a->Checked());
    EXPECT_EQ(b->Grayed(), a->Grayed());
    EXPECT_EQ(b->ImageIndex(), a->ImageIndex());
    EXPECT_EQ(b->SelectedIndex(), a->SelectedIndex());
    EXPECT_EQ(b->StateIndex(), a->StateIndex());
  }
  // Expanded state comes back only when the tree asks for it.
  EXPECT_FALSE(i2->Items(0)->Expanded());
  delete copy;
}

TEST_F(TreeTest, StreamLayout) {
  TfcTreeNodes* items = tree->Items();
  TMemoryStream empty;
  items->WriteData(&empty);
  EXPECT_EQ(empty.Size(), 4);
  for (int i = 0; i < 3; ++i) items->Add(nullptr, "");
  TMemoryStream three;
  items->WriteData(&three);
  EXPECT_EQ(three.Size(), 4 + 43 * 3);
  items->Clear();
  TfcTreeNode* n = items->Add(nullptr, String(300, 'a'));
  n->SetCheckboxType(1);
  n->SetChecked(true);
  n->SetDataString("id7");
  TMemoryStream s;
  items->WriteData(&s);
  const auto* b = static_cast<const BYTE*>(s.Memory());
  std::int32_t count, size;
  std::memcpy(&count, b, 4);
  std::memcpy(&size, b + 4, 4);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(size, 294);
  const BYTE* rec = b + 8;
  EXPECT_EQ(rec[16], 1);   // check box
  EXPECT_EQ(rec[17], 1);   // checked
  EXPECT_EQ(rec[38], 255);
  EXPECT_EQ(std::memcmp(rec + 294, "id7", 3), 0);
  EXPECT_EQ(s.Size(), 4 + 4 + 294 + 3);
}

// A stream that does not fit its data is refused with the stream error and
// leaves no nodes behind.
TEST_F(TreeTest, BadStreamsAreRefused) {
  TfcTreeNodes* items = tree->Items();
  TfcTreeNode* parent = items->Add(nullptr, "p");
  items->AddChild(parent, "c")->SetDataString("abc");
  TMemoryStream good;
  items->WriteData(&good);
  auto bytes = [&] {
    const auto* p = static_cast<const BYTE*>(good.Memory());
    return std::vector<BYTE>(p, p + good.Size());
  };
  auto put32 = [](std::vector<BYTE>& v, size_t at, std::int32_t x) { std::memcpy(v.data() + at, &x, 4); };
  // Offsets: 0 count, 4 size of p, 8 record of p (text 1 byte), 48 size of c.
  struct Case {
    const char* what;
    std::function<void(std::vector<BYTE>&)> spoil;
  } cases[] = {
      {"negative count", [&](std::vector<BYTE>& v) { put32(v, 0, -1); }},
      {"count beyond the data", [&](std::vector<BYTE>& v) { put32(v, 0, 1000000); }},
      {"record too small", [&](std::vector<BYTE>& v) { put32(v, 4, 30); }},
      {"record too large", [&](std::vector<BYTE>& v) { put32(v, 4, 400); }},
      {"size and text length disagree", [&](std::vector<BYTE>& v) { put32(v, 4, 60); }},
      {"negative string length", [&](std::vector<BYTE>& v) { put32(v, 8 + 26, -4); }},
      {"string beyond the data", [&](std::vector<BYTE>& v) { put32(v, 48 + 4 + 26, 5000); }},
      {"child count beyond the data", [&](std::vector<BYTE>& v) { put32(v, 8 + 34, 70000); }},
      {"cut short", [&](std::vector<BYTE>& v) { v.resize(v.size() - 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> v = bytes();
    c.spoil(v);
    TMemoryStream s;
    s.WriteBuffer(v.data(), static_cast<std::int64_t>(v.size()));
    s.SetPosition(0);
    EXPECT_THROW(items->ReadData(&s), EReadError);
    EXPECT_EQ(items->Count(), 0);
  }
  good.SetPosition(0);
  items->ReadData(&good);
  EXPECT_EQ(items->Count(), 2);
  EXPECT_EQ(items->Items(1)->DataString(), "abc");
}

TEST_F(TreeTest, LabelEditingCommittedAndCancelled) {
  tree->SetOptions(tree->Options() + TfcTreeViewOptions{tvoEditText});
  tree->OnEdited = TfcTVEditedEvent(&ev, &Events::Edited);
  TfcTreeNode* a = tree->Items()->Add(nullptr, "收银");
  tree->Items()->Add(nullptr, "会员");
  a->SetSelected(true);
  tree->SetFocus();
  Pump();
  // A press on the label of the selected node opens the editor.
  Click(LabelPoint(a));
  ASSERT_TRUE(tree->IsEditing());
  HWND edit = TreeView_GetEditControl(tree->Handle());
  SetWindowText(edit, "前台");
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_EQ(a->Text(), "前台!");
  EXPECT_EQ(ev.Log, std::vector<String>{"edited 前台"});
  ev.Log.clear();
  ASSERT_TRUE(a->EditText());
  SetWindowText(TreeView_GetEditControl(tree->Handle()), "丢弃");
  SimulateKey(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_EQ(a->Text(), "前台!");
  EXPECT_TRUE(ev.Log.empty());
}

TEST_F(TreeTest, RecreatingTheWindowKeepsTheNodes) {
  BuildRights();
  tree->OnDeletion = TfcTVChangedEvent(&ev, &Events::Deletion);
  TfcTreeNode* sel = tree->Items()->Items(5);
  sel->SetSelected(true);
  sel->SetChecked(true);
  tree->SetBorderStyle(bsNone);
  Pump();
  EXPECT_TRUE(ev.Log.empty());
  ASSERT_EQ(tree->Items()->Count(), 8);
  EXPECT_EQ(tree->Selected(), tree->Items()->Items(5));
  EXPECT_TRUE(tree->Items()->Items(5)->Checked());
  EXPECT_EQ(tree->Items()->Items(5)->Text(), "点菜");
}

// However deep the tree, its nodes come back through the node stream: when
// the window is made again and when the nodes are assigned to another tree.
TEST_F(TreeTest, ADeepChainOfNodesComesBackWhole) {
  constexpr int kLevels = 600;
  TfcTreeNodes* items = tree->Items();
  items->BeginUpdate();
  TfcTreeNode* n = nullptr;
  for (int i = 0; i < kLevels; ++i) {
    n = items->AddChild(n, "n" + IntToStr(i));
    n->SetDataString("d" + IntToStr(i));
  }
  items->AddChild(nullptr, "last");  // a second top-level node after the chain
  items->EndUpdate();
  auto* other = new TfcTreeView(form);
  other->SetParent(form);
  other->SetBounds(310, 10, 100, 100);
  struct Case {
    const char* What;
    std::function<TfcTreeView*()> Reload;
  } cases[] = {
      {"window made again",
       [&] {
         tree->SetBorderStyle(bsNone);
         return tree;
       }},
      {"items assigned", [&] {
         other->SetItems(tree->Items());
         return other;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TfcTreeView* t = c.Reload();
    Pump();
    ASSERT_EQ(t->Items()->Count(), kLevels + 1);
    TfcTreeNode* node = t->Items()->GetFirstNode();
    for (int i = 0; i < kLevels; ++i) {
      ASSERT_NE(node, nullptr) << i;
      EXPECT_EQ(node->Text(), "n" + IntToStr(i));
      EXPECT_EQ(node->DataString(), "d" + IntToStr(i));
      EXPECT_EQ(node->Level(), i);
      EXPECT_EQ(node->Count(), i + 1 < kLevels ? 1 : 0);
      if (i + 1 < kLevels) node = node->GetFirstChild();
    }
    EXPECT_EQ(t->Items()->GetFirstNode()->GetNextSibling()->Text(), "last");
  }
}

// Moving a branch takes no stack per level: a chain deeper than any call
// stack moves whole, its nodes in order under the new parent.
TEST_F(TreeTest, ADeepChainMovesWhole) {
  constexpr int kLevels = 100000;
  TfcTreeNodes* items = tree->Items();
  TfcTreeNode* target = items->Add(nullptr, "target");
  items->BeginUpdate();
  TfcTreeNode* top = nullptr;
  TfcTreeNode* n = nullptr;
  for (int i = 0; i < kLevels; ++i) {
    n = items->AddChild(n, "n" + IntToStr(i));
    if (!top) top = n;
  }
  items->EndUpdate();
  top->MoveTo(target, fcnaAddChild);
  ASSERT_EQ(items->Count(), kLevels + 1);
  ASSERT_EQ(items->GetFirstNode(), target);
  EXPECT_EQ(target->GetNextSibling(), nullptr);
  EXPECT_EQ(target->GetFirstChild(), top);
  TfcTreeNode* node = top;
  for (int i = 0; i < kLevels; ++i) {
    ASSERT_NE(node, nullptr) << i;
    ASSERT_EQ(node->Text(), "n" + IntToStr(i));
    TfcTreeNode* child = node->GetFirstChild();
    ASSERT_EQ(child == nullptr, i == kLevels - 1) << i;
    ASSERT_EQ(node->GetNextSibling(), nullptr) << i;
    node = child;
  }
  EXPECT_EQ(n->Level(), kLevels);
  items->Clear();
  EXPECT_EQ(items->Count(), 0);
}

// What the drawing tells OnDrawText: an unfocused selection is
// fcisSelected alone; a focused one adds fcisFocused.
TEST_F(TreeTest, DrawTextStates) {
  BuildRights();
  tree->OnDrawText = TfcTVDrawTextEvent(&ev, &Events::DrawText);
  TfcTreeNode* n = tree->Items()->Items(2);
  n->SetText("结账A");
  n->SetSelected(true);
  auto* other = new TEdit(form);
  other->SetParent(form);
  other->SetBounds(320, 10, 80, 20);
  Pump();
  other->SetFocus();
  Pump();
  ev.Drawn.clear();
  tree->Invalidate();
  Pump();
  auto stateOf = [&](const String& text) {
    unsigned s = 0;
    for (auto& d : ev.Drawn)
      if (d.first == text) s = d.second;
    return s;
  };
  ASSERT_FALSE(ev.Drawn.empty());
  EXPECT_EQ(stateOf("结账A"), 1u << fcisSelected);
  EXPECT_EQ(stateOf("点菜"), 0u);
  tree->SetFocus();
  Pump();
  ev.Drawn.clear();
  tree->Invalidate();
  Pump();
  EXPECT_EQ(stateOf("结账A"), (1u << fcisSelected) | (1u << fcisFocused));
}

// While the tree paints, a handler deletes a right of the first group and
// adds one to the second: the rows after the change are drawn from the tree
// as it is then, and the tree ends up showing what a fresh paint shows.
struct Reshaper : TObject {
  bool done = false;
  void Calc(TfcCustomTreeView* Tree, TfcTreeNode* Node, TfcItemStates) {
    if (done || Node->Text() != "点菜") return;
    done = true;
    Node->Parent()->GetLastChild()->Delete();
    Tree->Items()->AddChild(Tree->Items()->GetFirstNode()->GetNextSibling(), "外卖");
  }
};

TEST_F(TreeTest, AHandlerChangingTheTreeWhileItPaintsLeavesAFreshPicture) {
  BuildRights();
  Reshaper r;
  tree->OnCalcNodeAttributes = TfcCalcNodeAttributesEvent(&r, &Reshaper::Calc);
  tree->Invalidate();
  Pump();
  ASSERT_TRUE(r.done);
  EXPECT_EQ(tree->Items()->Count(), 8);
  auto pixels = [&](const char* name) {
    String path = String(QUILLA_TEST_TMP) + "/" + name;
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(SaveWindowPng(tree->Handle(), path));
    EXPECT_TRUE(LoadPngPixels(path, &px, &w, &h));
    return px;
  };
  std::vector<std::uint32_t> changed = pixels("tree_changed_while_painting.png");
  tree->OnCalcNodeAttributes = TfcCalcNodeAttributesEvent();
  tree->Invalidate();
  Pump();
  EXPECT_EQ(changed, pixels("tree_painted_afresh.png"));
}

// Space toggles the selected node's mark again after a label edit was
// cancelled with Escape, as after one that was accepted.
TEST_F(TreeTest, SpaceTogglesAfterACancelledLabelEdit) {
  tree->SetOptions(tree->Options() + TfcTreeViewOptions{tvoEditText});
  TfcTreeNode* a = tree->Items()->Add(nullptr, "收银");
  a->SetCheckboxType(1);
  a->SetSelected(true);
  tree->SetFocus();
  Pump();
  ASSERT_TRUE(a->EditText());
  SimulateKey(VK_ESCAPE);
  Pump();
  ASSERT_FALSE(tree->IsEditing());
  SimulateKey(VK_SPACE);
  Pump();
  EXPECT_TRUE(a->Checked());
  SimulateKey(VK_SPACE);
  Pump();
  EXPECT_FALSE(a->Checked());
}

// Drag and drop by mouse: the drop target follows the mouse over the nodes
// (the picture hidden while a row takes the highlight), is kept while the
// mouse is outside the tree and is forgotten after the drop.
struct DragEvents : TObject {
  TfcCustomTreeView* Tree = nullptr;
  std::vector<String> Log;
  // Whether the picture showed when a new drop target was first drawn.
  std::vector<bool> ImageShownWhilePainting;
  TfcTreeNode* LastDrawnTarget = nullptr;
  bool TriedEdit = false;
  bool EditStarted = false;
  static String TextOf(TfcTreeNode* n) { return n ? n->Text() : String("-"); }
  void StartDrag(TObject*, TDragObject*&) { Log.push_back("start"); }
  void DragOver(TObject* Sender, TObject* Source, int, int, TDragState State, bool& Accept) {
    if (State == dsDragMove) Log.push_back("over " + TextOf(Tree->DropTarget()));
    Accept = Sender == Tree && Source == Tree;
    if (!TriedEdit) {
      TriedEdit = true;
      EditStarted = Tree->Items()->GetFirstNode()->EditText();
    }
  }
  void DragDrop(TObject*, TObject* Source, int, int) {
    Log.push_back("drop " + TextOf(Tree->DropTarget()) + (Source == Tree ? " from tree" : ""));
  }
  void EndDrag(TObject*, TObject* Target, int, int) { Log.push_back(Target == Tree ? "end on tree" : "end"); }
  void Editing(TfcCustomTreeView*, TfcTreeNode*, bool&) { Log.push_back("editing"); }
  void Calc(TfcCustomTreeView*, TfcTreeNode* Node, TfcItemStates) {
    TDragImageList* images = DragObject() ? DragObject()->GetDragImages() : nullptr;
    if (!images || !Node->DropTarget() || Node == LastDrawnTarget) return;
    LastDrawnTarget = Node;
    ImageShownWhilePainting.push_back(images->DragImageShowing());
  }
};

TEST_F(TreeTest, DraggingANodeOntoAnother) {
  for (const char* t : {"甲", "乙", "丙", "丁"}) tree->Items()->Add(nullptr, t);
  TfcTreeNode* a = tree->Items()->Items(0);
  TfcTreeNode* b = tree->Items()->Items(1);
  TfcTreeNode* c = tree->Items()->Items(2);
  TfcTreeNode* d = tree->Items()->Items(3);
  tree->SetOptions(tree->Options() + TfcTreeViewOptions{tvoEditText});
  DragEvents de;
  de.Tree = tree;
  tree->OnStartDrag = TStartDragEvent(&de, &DragEvents::StartDrag);
  tree->OnDragOver = TDragOverEvent(&de, &DragEvents::DragOver);
  tree->OnDragDrop = TDragDropEvent(&de, &DragEvents::DragDrop);
  tree->OnEndDrag = TEndDragEvent(&de, &DragEvents::EndDrag);
  tree->OnEditing = TfcTVEditingEvent(&de, &DragEvents::Editing);
  tree->OnCalcNodeAttributes = TfcCalcNodeAttributesEvent(&de, &DragEvents::Calc);
  POINT pa = LabelPoint(a), pb = LabelPoint(b), pc = LabelPoint(c), pd = LabelPoint(d);

  // A tree dragged by hand (the default) is not dragged by the mouse.
  auto styled = [&] { return (GetWindowLong(tree->Handle(), GWL_STYLE) & TVS_DISABLEDRAGDROP) != 0; };
  EXPECT_EQ(tree->DragMode(), dmManual);
  EXPECT_TRUE(styled());
  SimulateDrag(pb.x, pb.y, pd.x, pd.y, 6);
  Pump();
  EXPECT_FALSE(tree->Dragging());
  EXPECT_EQ(DragControl(), nullptr);
  EXPECT_TRUE(de.Log.empty());
  EXPECT_EQ(tree->DropTarget(), nullptr);
  tree->SetDragMode(dmAutomatic);
  EXPECT_FALSE(styled());
  b->SetSelected(true);
  Pump();

  // Press on the first node and move away with the button held: the window
  // reports the drag start, the tree selects the node and is dragged.
  PressAndMoveAway(pa);
  ASSERT_TRUE(tree->Dragging());
  EXPECT_EQ(tree->Selected(), a);
  ASSERT_NE(DragObject(), nullptr);
  TDragImageList* images = DragObject()->GetDragImages();
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images->DragHotspot(), (TPoint{2, 2}));

  auto moveTo = [&](POINT p) {
    SimulateMouseMove(p.x, p.y);
    Pump();
  };
  moveTo(pb);
  EXPECT_EQ(tree->DropTarget(), b);
  moveTo(pc);
  EXPECT_EQ(tree->DropTarget(), c);
  EXPECT_TRUE(c->DropTarget());
  EXPECT_FALSE(b->DropTarget());
  EXPECT_TRUE(images->DragImageShowing());
  EXPECT_EQ(images->DragImagePos(), (TPoint{pc.x - 2, pc.y - 2}));
  EXPECT_TRUE(SaveWindowPng(tree->Handle(), String(QUILLA_TEST_TMP) + "/tree_drop_target.png"));
  // The rows repainted for the highlight were drawn with the picture hidden.
  ASSERT_FALSE(de.ImageShownWhilePainting.empty());
  for (bool shown : de.ImageShownWhilePainting) EXPECT_FALSE(shown);
  // Outside the tree the drop target is kept, without its highlight.
  TPoint formPoint = form->ClientToScreen(TPoint{380, 100});
  moveTo(POINT{formPoint.x, formPoint.y});
  EXPECT_EQ(tree->DropTarget(), c);
  EXPECT_FALSE(c->DropTarget());
  moveTo(pd);
  EXPECT_EQ(tree->DropTarget(), d);
  SimulateMouseUp(pd.x, pd.y);
  Pump();
  EXPECT_FALSE(tree->Dragging());
  EXPECT_EQ(tree->DropTarget(), nullptr);
  // No label is edited while the tree is dragged.
  EXPECT_TRUE(de.TriedEdit);
  EXPECT_FALSE(de.EditStarted);
  EXPECT_FALSE(tree->IsEditing());
  // Each place is reported as often as the mouse moves there.
  de.Log.erase(std::unique(de.Log.begin(), de.Log.end()), de.Log.end());
  EXPECT_EQ(de.Log, (std::vector<String>{"start", "over 甲", "over 乙", "over 丙", "over 丁", "drop 丁 from tree",
                                         "end on tree"}));
}

// A Shift click above the anchor takes the siblings from the node down to
// the anchor, as one below it takes those from the anchor down.
TEST_F(TreeTest, AShiftClickAboveTheAnchorSelectsTheRangeUpToIt) {
  tree->MultiSelectAttributes()->SetEnabled(true);
  std::vector<TfcTreeNode*> top;
  for (const char* t : {"t0", "t1", "t2", "t3", "t4"}) top.push_back(tree->Items()->Add(nullptr, t));
  Pump();
  Click(LabelPoint(top[3]));
  SimulateKeyDown(VK_SHIFT);
  Click(LabelPoint(top[1]));
  SimulateKeyUp(VK_SHIFT);
  Pump();
  std::vector<String> names;
  for (TfcTreeNode* n : tree->MultiSelectList()) names.push_back(n->Text());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<String>{"t1", "t2", "t3"}));
  EXPECT_EQ(tree->Selected(), top[1]);
}

// A branch moved elsewhere keeps the selection of its own node or of a node
// under it, also where it leaves a parent without children (whose collapse
// would take the selection).
TEST_F(TreeTest, AMovedBranchKeepsTheSelectedNodeUnderIt) {
  for (int which = 0; which < 3; ++which) {
    for (bool alone : {false, true}) {
      SCOPED_TRACE(IntToStr(which) + (alone ? ", the parent's only child" : ", with a sibling"));
      TfcTreeNodes* items = tree->Items();
      items->Clear();
      TfcTreeNode* parent = items->Add(nullptr, "parent");
      TfcTreeNode* branch = items->AddChild(parent, "branch");
      if (!alone) items->AddChild(parent, "sibling");
      TfcTreeNode* child = items->AddChild(branch, "child");
      TfcTreeNode* grandChild = items->AddChild(child, "grandchild");
      TfcTreeNode* target = items->Add(nullptr, "target");
      tree->FullExpand();
      TfcTreeNode* selected = which == 0 ? branch : which == 1 ? child : grandChild;
      selected->SetSelected(true);
      Pump();
      branch->MoveTo(target, fcnaAddChild);
      Pump();
      ASSERT_EQ(branch->Parent(), target);
      EXPECT_EQ(tree->Selected(), selected);
      EXPECT_TRUE(selected->Selected());
    }
  }
}

// A drop target kept while the mouse is outside the tree and then deleted
// is no longer answered as the drop target.
TEST_F(TreeTest, ADropTargetDeletedWhileTheMouseIsOutsideIsForgotten) {
  for (const char* t : {"甲", "乙", "丙"}) tree->Items()->Add(nullptr, t);
  TfcTreeNode* a = tree->Items()->Items(0);
  TfcTreeNode* c = tree->Items()->Items(2);
  tree->SetDragMode(dmAutomatic);
  Pump();
  POINT pa = LabelPoint(a), pc = LabelPoint(c);
  PressAndMoveAway(pa);
  ASSERT_TRUE(tree->Dragging());
  SimulateMouseMove(pc.x, pc.y);
  Pump();
  ASSERT_EQ(tree->DropTarget(), c);
  TPoint outside = form->ClientToScreen(TPoint{380, 100});
  SimulateMouseMove(outside.x, outside.y);
  Pump();
  ASSERT_EQ(tree->DropTarget(), c);
  c->Delete();
  EXPECT_EQ(tree->DropTarget(), nullptr);
  SimulateMouseUp(outside.x, outside.y);
  Pump();
  EXPECT_FALSE(tree->Dragging());
  EXPECT_EQ(tree->DropTarget(), nullptr);
}

// Handlers that rebuild the tree from every event, by mouse and by Space:
// the tree never goes on with a node that a handler deleted.
enum class Rebuild { Clear, Refill, DeleteNode };
enum class Via { CheckBox, Label, Space };

struct Rebuilder : TObject {
  TfcCustomTreeView* Tree = nullptr;
  Rebuild Action = Rebuild::Clear;
  bool Done = false;
  static void Fill(TfcTreeNodes* items) {
    items->BeginUpdate();
    for (const char* g : {"管理员", "收银员"}) {
      TfcTreeNode* n = items->Add(nullptr, g);
      for (const char* r : {"点菜", "结账", "挂单"}) {
        TfcTreeNode* c = items->AddChild(n, r);
        c->SetCheckboxType(1);
        c->SetGrayed(true);
      }
    }
    items->EndUpdate();
  }
  void Act(TfcTreeNode* Node) {
    if (Done) return;
    Done = true;
    switch (Action) {
      case Rebuild::Clear: Tree->Items()->Clear(); break;
      case Rebuild::Refill:
        Tree->Items()->Clear();
        Fill(Tree->Items());
        break;
      case Rebuild::DeleteNode:
        if (Node) Node->Delete();
        break;
    }
  }
  void Mouse(TfcCustomTreeView*, TfcTreeNode* Node, TMouseButton, TShiftState, int, int) { Act(Node); }
  void Click(TObject*) { Act(Tree->Selected()); }
  void Changed(TfcCustomTreeView*, TfcTreeNode* Node) { Act(Node); }
  void Changing(TfcCustomTreeView*, TfcTreeNode* Node, bool&) { Act(Node); }
};

TEST_F(TreeTest, HandlersRebuildingTheTreeFromEveryEvent) {
  const char* events[] = {"OnMouseDown", "OnMouseUp", "OnClick", "OnToggleCheckbox", "OnChange", "OnChanging"};
  struct Setup {
    const char* What;
    std::function<void()> Apply;
  } setups[] = {
      {"default options", [] {}},
      {"multi-selection",
       [&] {
         tree->MultiSelectAttributes()->SetEnabled(true);
         tree->MultiSelectAttributes()->SetMultiSelectLevel(-1);
       }},
      {"three-state boxes", [&] { tree->SetOptions(tree->Options() + TfcTreeViewOptions{tvo3StateCheckbox}); }},
  };
  for (const Setup& setup : setups)
    for (const char* event : events)
      for (Rebuild action : {Rebuild::Clear, Rebuild::Refill, Rebuild::DeleteNode})
        for (Via via : {Via::CheckBox, Via::Label, Via::Space}) {
          SCOPED_TRACE(String(setup.What) + ", " + event + ", action " + IntToStr(static_cast<int>(action)) +
                       ", input " + IntToStr(static_cast<int>(via)));
          delete tree;
          tree = new TfcTreeView(form);
          tree->SetParent(form);
          tree->SetBounds(10, 10, 300, 300);
          setup.Apply();
          Rebuilder r;
          r.Tree = tree;
          r.Action = action;
          Rebuilder::Fill(tree->Items());
          tree->FullExpand();
          TfcTreeNode* node = tree->Items()->Items(2);
          node->SetChecked(true);  // toggles to unchecked, or to grayed with three states
          node->SetGrayed(false);
          // Space toggles the selected node; a click selects another.
          (via == Via::Space ? node : tree->Items()->Items(5))->SetSelected(true);
          tree->SetFocus();
          Pump();
          String e = event;
          if (e == "OnMouseDown") tree->OnMouseDown = TfcTreeMouseEvent(&r, &Rebuilder::Mouse);
          if (e == "OnMouseUp") tree->OnMouseUp = TfcTreeMouseEvent(&r, &Rebuilder::Mouse);
          if (e == "OnClick") tree->OnClick = TNotifyEvent(&r, &Rebuilder::Click);
          if (e == "OnToggleCheckbox") tree->OnToggleCheckbox = TfcTVChangedEvent(&r, &Rebuilder::Changed);
          if (e == "OnChange") tree->OnChange = TfcTVChangedEvent(&r, &Rebuilder::Changed);
          if (e == "OnChanging") tree->OnChanging = TfcTVChangingEvent(&r, &Rebuilder::Changing);
          if (via == Via::Space) {
            SimulateKey(VK_SPACE);
            Pump();
          } else {
            Click(via == Via::CheckBox ? CheckPoint(node) : LabelPoint(node));
          }
          int count = tree->Items()->Count();
          if (!r.Done) {
            EXPECT_EQ(count, 8);
          } else if (action == Rebuild::Clear) {
            EXPECT_EQ(count, 0);
          } else if (action == Rebuild::Refill) {
            ASSERT_EQ(count, 8);
            // The refilled rights were left alone: none lost its gray.
            for (int i = 0; i < count; ++i)
              if (tree->Items()->Items(i)->CheckboxType() == 1) {
                EXPECT_TRUE(tree->Items()->Items(i)->Grayed()) << i;
              }
          } else {
            EXPECT_LT(count, 8);
          }
          // The tree goes on working.
          r.Done = true;
          if (count == 0) Rebuilder::Fill(tree->Items());
          tree->FullExpand();
          Pump();
          TfcTreeNode* right = tree->Items()->Items(1);
          bool was = right->Checked();
          Click(CheckPoint(right));
          EXPECT_NE(right->Checked(), was);
        }
}

// Every event the tree raises, with a handler that changes the tree once
// (clears it, refills it, or deletes the node it is told of, that node's
// parent or a sibling), reached by every way the tree is worked: keys,
// the mouse, MoveTo, Clear, FullExpand and "*". The tree never goes on
// with what a handler deleted (the sanitizer build reads every case), its
// node list stays whole, and it goes on working.
enum class Change { Clear, Refill, DeleteNode, DeleteParent, DeleteSibling };

struct Changer : TObject {
  TfcCustomTreeView* Tree = nullptr;
  Change Action = Change::Clear;
  bool Armed = false;
  bool Done = false;
  bool Deleted = false;  // a node was deleted by the change
  // Groups with their rights: the first with three, the second with an
  // only child, the third with none. Seven nodes.
  static constexpr int kNodes = 7;
  static void Fill(TfcTreeNodes* items) {
    items->BeginUpdate();
    struct Group {
      const char* Name;
      std::vector<const char*> Rights;
    };
    for (const Group& g : {Group{"管理员", {"点菜", "结账", "挂单"}}, Group{"收银员", {"退菜"}}, Group{"经理", {}}}) {
      TfcTreeNode* n = items->Add(nullptr, g.Name);
      n->SetCheckboxType(2);
      for (const char* r : g.Rights) items->AddChild(n, r)->SetCheckboxType(1);
    }
    items->EndUpdate();
  }
  void Act(TfcTreeNode* Node) {
    if (!Armed || Done) return;
    Done = true;
    TfcTreeNode* target = Node ? Node : Tree->Selected();
    if (!target) target = Tree->Items()->GetFirstNode();
    switch (Action) {
      case Change::Clear: Tree->Items()->Clear(); return;
      case Change::Refill:
        Tree->Items()->Clear();
        Fill(Tree->Items());
        return;
      case Change::DeleteNode: break;
      case Change::DeleteParent:
        if (target && target->Parent()) target = target->Parent();
        break;
      case Change::DeleteSibling:
        if (target) {
          TfcTreeNode* sibling = target->GetNextSibling();
          target = sibling ? sibling : target->GetPrevSibling();
        }
        break;
    }
    if (target && !target->Deleting()) {
      Deleted = true;
      target->Delete();
    }
  }
  void Node(TfcCustomTreeView*, TfcTreeNode* N) { Act(N); }
  void Allow(TfcCustomTreeView*, TfcTreeNode* N, bool&) { Act(N); }
  void Edited(TfcCustomTreeView*, TfcTreeNode* N, String&) { Act(N); }
  void Compare(TfcCustomTreeView*, TfcTreeNode* N, TfcTreeNode*, int, int& C) {
    C = 0;
    Act(N);
  }
  void Mouse(TfcCustomTreeView*, TfcTreeNode* N, TMouseButton, TShiftState, int, int) { Act(N); }
  void Move(TfcCustomTreeView*, TfcTreeNode* N, TShiftState, int, int) { Act(N); }
  void Calc(TfcCustomTreeView*, TfcTreeNode* N, TfcItemStates) { Act(N); }
  void Draw(TfcCustomTreeView*, TfcTreeNode* N, TRect, TfcItemStates, bool&) { Act(N); }
  void Click(TObject*) { Act(nullptr); }
  void Key(TObject*, WORD&, TShiftState) { Act(nullptr); }
  void Hook(const String& Event) {
    TfcCustomTreeView* t = Tree;
    if (Event == "OnChange") t->OnChange = TfcTVChangedEvent(this, &Changer::Node);
    if (Event == "OnChanging") t->OnChanging = TfcTVChangingEvent(this, &Changer::Allow);
    if (Event == "OnCollapsing") t->OnCollapsing = TfcTVCollapsingEvent(this, &Changer::Allow);
    if (Event == "OnCollapsed") t->OnCollapsed = TfcTVChangedEvent(this, &Changer::Node);
    if (Event == "OnCompare") t->OnCompare = TfcTVCompareEvent(this, &Changer::Compare);
    if (Event == "OnDeletion") t->OnDeletion = TfcTVChangedEvent(this, &Changer::Node);
    if (Event == "OnEditing") t->OnEditing = TfcTVEditingEvent(this, &Changer::Allow);
    if (Event == "OnEdited") t->OnEdited = TfcTVEditedEvent(this, &Changer::Edited);
    if (Event == "OnExpanding") t->OnExpanding = TfcTVExpandingEvent(this, &Changer::Allow);
    if (Event == "OnExpanded") t->OnExpanded = TfcTVChangedEvent(this, &Changer::Node);
    if (Event == "OnGetImageIndex") t->OnGetImageIndex = TfcTVChangedEvent(this, &Changer::Node);
    if (Event == "OnGetSelectedIndex") t->OnGetSelectedIndex = TfcTVChangedEvent(this, &Changer::Node);
    if (Event == "OnMouseDown") t->OnMouseDown = TfcTreeMouseEvent(this, &Changer::Mouse);
    if (Event == "OnMouseUp") t->OnMouseUp = TfcTreeMouseEvent(this, &Changer::Mouse);
    if (Event == "OnDblClick") t->OnDblClick = TfcTreeMouseEvent(this, &Changer::Mouse);
    if (Event == "OnMouseMove") t->OnMouseMove = TfcTreeMouseMoveEvent(this, &Changer::Move);
    if (Event == "OnToggleCheckbox") t->OnToggleCheckbox = TfcTVChangedEvent(this, &Changer::Node);
    if (Event == "OnCalcNodeAttributes") t->OnCalcNodeAttributes = TfcCalcNodeAttributesEvent(this, &Changer::Calc);
    if (Event == "OnDrawText") t->OnDrawText = TfcTVDrawTextEvent(this, &Changer::Draw);
    if (Event == "OnClick") t->OnClick = TNotifyEvent(this, &Changer::Click);
    if (Event == "OnKeyDown") t->OnKeyDown = TKeyEvent(this, &Changer::Key);
  }
};

TEST_F(TreeTest, EveryEventTimesEveryChangeTimesEveryCaller) {
  const char* events[] = {"OnChange",      "OnChanging",       "OnCollapsing",       "OnCollapsed",
                          "OnCompare",     "OnDeletion",       "OnEditing",          "OnEdited",
                          "OnExpanding",   "OnExpanded",       "OnGetImageIndex",    "OnGetSelectedIndex",
                          "OnMouseDown",   "OnMouseUp",        "OnDblClick",         "OnMouseMove",
                          "OnToggleCheckbox", "OnCalcNodeAttributes", "OnDrawText", "OnClick", "OnKeyDown"};
  auto find = [&](const char* text) -> TfcTreeNode* {
    for (TfcTreeNode* n = tree->Items()->GetFirstNode(); n; n = n->GetNext())
      if (n->Text() == text) return n;
    return nullptr;
  };
  auto key = [&](BYTE vk) {
    SimulateKey(vk);
    Pump();
  };
  // The centres of a node's check box and expand button, in screen
  // coordinates: left of its image (16 pixels and a gap of 2).
  auto checkPoint = [&](const char* text) {
    TRect r = find(text)->DisplayRect(true);
    POINT p{r.left - 18 - 16 + 8, (r.top + r.bottom) / 2};
    ClientToScreen(tree->Handle(), &p);
    return p;
  };
  auto buttonPoint = [&](const char* text) {
    TRect r = find(text)->DisplayRect(true);
    POINT p{r.left - 18 - 16 - 19 / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tree->Handle(), &p);
    return p;
  };
  struct Caller {
    const char* What;
    std::function<void()> Prepare;  // options and the starting state, before the handler is armed
    std::function<void()> Run;
  };
  auto selectAndFocus = [&](const char* text) {
    find(text)->SetSelected(true);
    tree->SetFocus();
  };
  const Caller callers[] = {
      {"Right opens", [&] { selectAndFocus("收银员"); }, [&] { key(VK_RIGHT); }},
      {"Left shuts", [&] { selectAndFocus("管理员"); }, [&] { key(VK_LEFT); }},
      {"Down moves", [&] { selectAndFocus("点菜"); }, [&] { key(VK_DOWN); }},
      {"Space checks", [&] { selectAndFocus("结账"); }, [&] { key(VK_SPACE); }},
      {"* opens all",
       [&] {
         find("管理员")->Collapse(true);
         selectAndFocus("管理员");
       },
       [&] { key(VK_MULTIPLY); }},
      {"F2 edits",
       [&] {
         tree->SetOptions(tree->Options() + TfcTreeViewOptions{tvoEditText});
         selectAndFocus("挂单");
       },
       [&] {
         key(VK_F2);
         SimulateText("x");
         key(VK_RETURN);
       }},
      {"click on a label", [&] { selectAndFocus("点菜"); }, [&] { Click(LabelPoint(find("挂单"))); }},
      {"click on a check box", [&] { selectAndFocus("点菜"); }, [&] { Click(checkPoint("结账")); }},
      {"click on a button", [&] { selectAndFocus("点菜"); }, [&] { Click(buttonPoint("管理员")); }},
      {"click on a 3D button with AutoExpand",
       [&] {
         tree->SetOptions(tree->Options() + TfcTreeViewOptions{tvoExpandButtons3D});
         tree->SetAutoExpand(true);
         selectAndFocus("经理");
       },
       [&] { Click(buttonPoint("收银员")); }},
      {"double click", [&] { selectAndFocus("点菜"); },
       [&] {
         POINT p = LabelPoint(find("收银员"));
         SimulateDblClick(p.x, p.y);
         Pump();
       }},
      {"mouse moves",
       [&] {
         tree->SetOptions(tree->Options() + TfcTreeViewOptions{tvoToolTips});
         find("结账")->SetText(String(80, 'x'));
       },
       [&] {
         for (const char* text : {"点菜", "管理员", "挂单"}) {
           if (!find(text)) break;
           POINT p = LabelPoint(find(text));
           SimulateMouseMove(p.x, p.y);
           Pump();
         }
       }},
      {"MoveTo out of an only child's parent", [] {},
       [&] { find("退菜")->MoveTo(find("管理员"), fcnaAddChild); }},
      {"MoveTo into a collapsed parent", [&] { find("管理员")->Collapse(false); },
       [&] { find("退菜")->MoveTo(find("管理员"), fcnaAddChildFirst); }},
      {"MoveTo into a parent without children", [] {}, [&] { find("挂单")->MoveTo(find("经理"), fcnaAddChild); }},
      {"MoveTo of a branch holding the selection", [&] { find("结账")->SetSelected(true); },
       [&] { find("管理员")->MoveTo(find("经理"), fcnaInsertAfter); }},
      {"Clear", [] {}, [&] { tree->Items()->Clear(); }},
      {"FullExpand", [&] { tree->Items()->GetFirstNode()->Collapse(true); }, [&] { tree->FullExpand(); }},
  };
  int fired = 0;
  for (const char* event : events)
    for (Change change : {Change::Clear, Change::Refill, Change::DeleteNode, Change::DeleteParent, Change::DeleteSibling})
      for (const Caller& caller : callers) {
        SCOPED_TRACE(String(event) + ", change " + IntToStr(static_cast<int>(change)) + ", " + caller.What);
        delete tree;
        TCustomImageList images(nullptr, 16, 16);
        tree = new TfcTreeView(form);
        tree->SetParent(form);
        tree->SetBounds(10, 10, 300, 300);
        tree->SetImages(&images);  // the window asks for each image
        if (String(event) == "OnCompare") tree->SetSortType(fcstBoth);
        Changer changer;
        changer.Tree = tree;
        changer.Action = change;
        Changer::Fill(tree->Items());
        tree->FullExpand();
        Pump();
        caller.Prepare();
        Pump();
        changer.Hook(event);
        changer.Armed = true;
        caller.Run();
        Pump();
        changer.Armed = false;
        if (changer.Done) ++fired;

        // The node list is whole: every node is reached once, and knows its item.
        TfcTreeNodes* items = tree->Items();
        int count = items->Count(), walked = 0;
        for (TfcTreeNode* n = items->GetFirstNode(); n && walked <= count; n = n->GetNext()) {
          ++walked;
          ASSERT_EQ(items->GetNode(n->ItemId()), n);
          ASSERT_FALSE(n->Deleting());
        }
        ASSERT_EQ(walked, count);
        if (String(caller.What) == "Clear") {
          EXPECT_EQ(count, 0);
        } else if (!changer.Done) {
          EXPECT_EQ(count, Changer::kNodes);
        } else if (change == Change::Clear) {
          EXPECT_EQ(count, 0);
        } else if (change == Change::Refill) {
          EXPECT_EQ(count, Changer::kNodes);
        } else {
          EXPECT_EQ(count < Changer::kNodes, changer.Deleted) << count;
        }

        // The tree goes on working.
        tree->OnCompare = nullptr;
        tree->Items()->Clear();
        Changer::Fill(tree->Items());
        tree->FullExpand();
        Pump();
        TfcTreeNode* right = find("点菜");
        ASSERT_NE(right, nullptr);
        bool was = right->Checked();
        Click(checkPoint("点菜"));
        EXPECT_NE(find("点菜")->Checked(), was);
        delete tree;
        tree = nullptr;
      }
  // Most pairs reach their handler: the sweep is not idle.
  EXPECT_GT(fired, 400);
  tree = new TfcTreeView(form);
}

}  // namespace
