#include "StdCtrlsTestUtil.h"

#include <functional>
#include <vector>

#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

namespace {

using StdCtrlsTest = VclFormTest;

TEST_F(StdCtrlsTest, EditTypingChangesAndRefusesPastMaxLength) {
  auto* e = Make<TEdit>(10, 10);
  e->OnChange = TNotifyEvent(&log, &EventLog::Change);
  e->SetMaxLength(4);
  EXPECT_EQ(e->Height(), LineHeight(e->Font()) + 8);  // the font's height plus the 3-D border
  e->SetFocus();
  SimulateText("abcdef");
  PumpVcl();
  EXPECT_EQ(e->Text(), "abcd");
  EXPECT_EQ(log.Count("Change"), 4);
  EXPECT_TRUE(e->Modified());
  e->SetText("xy");  // a change by the program is announced as well, once
  EXPECT_EQ(log.Count("Change"), 5);
  auto* unparented = new TEdit(form);
  unparented->OnChange = TNotifyEvent(&log, &EventLog::Change);
  unparented->SetText("no window yet");
  EXPECT_EQ(log.Count("Change"), 6);
  e->SetSelStart(1);
  e->SetSelLength(1);
  EXPECT_EQ(e->SelText(), "y");
  e->SetSelText("Z");
  EXPECT_EQ(e->Text(), "xZ");
}

TEST_F(StdCtrlsTest, EditPropertiesReachTheWindow) {
  auto* e = Make<TEdit>(10, 10);
  e->SetText("secret");
  e->SetPasswordChar('*');
  e->SetReadOnly(true);
  e->SetCharCase(ecUpperCase);  // made again with the new style, keeping the text
  EXPECT_EQ(SendMessage(e->Handle(), EM_GETPASSWORDCHAR, 0, 0), '*');
  EXPECT_TRUE(GetWindowLong(e->Handle(), GWL_STYLE) & ES_READONLY);
  EXPECT_TRUE(GetWindowLong(e->Handle(), GWL_STYLE) & ES_UPPERCASE);
  EXPECT_EQ(e->Text(), "secret");
  e->SetFocus();
  SimulateText("x");
  PumpVcl();
  EXPECT_EQ(e->Text(), "secret");
}

TEST_F(StdCtrlsTest, EditAutoSelectsOnEntryAndClipboardMethods) {
  auto* a = Make<TEdit>(10, 10);
  auto* b = Make<TEdit>(10, 40);
  b->SetText("whole");
  a->SetFocus();
  b->SetFocus();
  EXPECT_EQ(b->SelLength(), 5);
  b->CopyToClipboard();
  EXPECT_EQ(GetClipboardText(), "whole");
  b->SetSelStart(0);
  b->SetSelLength(2);
  b->CutToClipboard();
  EXPECT_EQ(b->Text(), "ole");
  b->SetSelStart(3);
  b->PasteFromClipboard();
  EXPECT_EQ(b->Text(), "olewh");
  EXPECT_TRUE(b->CanUndo());
  b->Undo();
  EXPECT_EQ(b->Text(), "ole");
}

TEST_F(StdCtrlsTest, MemoLinesAreTheTextsLines) {
  auto* m = Make<TMemo>(10, 10, 200, 100);
  m->Lines()->Add("first");
  m->Lines()->Add("second");
  EXPECT_EQ(m->Text(), "first\r\nsecond");
  EXPECT_EQ(m->Lines()->Count(), 2);
  m->Lines()->Insert(1, "middle");
  EXPECT_EQ(m->Lines()->Strings(1), "middle");
  m->Lines()->Delete(0);
  EXPECT_EQ(m->Lines()->Count(), 2);
  EXPECT_EQ(m->Lines()->Strings(1), "second");
  m->Lines()->SetText("a\nb\n");
  EXPECT_EQ(m->Text(), "a\r\nb");
  EXPECT_TRUE(GetWindowLong(m->Handle(), GWL_STYLE) & ES_MULTILINE);
  m->SetFocus();
  SendMessage(m->Handle(), EM_SETSEL, 3, 3);
  EXPECT_EQ(m->CaretPos().y, 1);
  m->Lines()->Clear();
  EXPECT_EQ(m->Lines()->Count(), 0);
}

TEST_F(StdCtrlsTest, ButtonClickRunsOnClickAndSetsTheModalResult) {
  auto* b = Make<TButton>(10, 10);
  b->SetCaption("OK");
  b->OnClick = TNotifyEvent(&log, &EventLog::Click);
  b->SetModalResult(mrOk);
  ClickAt(b, 10, 10);
  EXPECT_EQ(log.Count("Click"), 1);
  EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST_F(StdCtrlsTest, DefaultAndCancelButtonsAnswerEnterAndEscape) {
  auto* e = Make<TEdit>(10, 10);
  auto* ok = Make<TButton>(10, 50);
  auto* cancel = Make<TButton>(100, 50);
  ok->SetDefault(true);
  cancel->SetCancel(true);
  ok->SetModalResult(mrOk);
  cancel->SetModalResult(mrCancel);
  e->SetFocus();
  PumpVcl();
  EXPECT_EQ(GetWindowLong(ok->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  SimulateKey(VK_RETURN);
  PumpVcl();
  EXPECT_EQ(form->ModalResult(), mrOk);
  form->SetModalResult(mrNone);
  SimulateKey(VK_ESCAPE);
  PumpVcl();
  EXPECT_EQ(form->ModalResult(), mrCancel);
  // A focused button is the default while it has the focus.
  cancel->SetFocus();
  PumpVcl();
  EXPECT_EQ(GetWindowLong(cancel->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLong(ok->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST_F(StdCtrlsTest, CheckBoxAndRadioButtons) {
  auto* c = Make<TCheckBox>(10, 10);
  c->SetCaption("Check");
  c->OnClick = TNotifyEvent(&log, &EventLog::Click);
  ClickAt(c, 5, 8);
  EXPECT_TRUE(c->Checked());
  EXPECT_EQ(SendMessage(c->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  c->SetAllowGrayed(true);
  ClickAt(c, 5, 8);
  EXPECT_EQ(c->State(), cbUnchecked);
  ClickAt(c, 5, 8);
  EXPECT_EQ(c->State(), cbGrayed);
  EXPECT_EQ(log.Count("Click"), 3);
  c->SetChecked(true);  // the program's change is a click as well
  EXPECT_EQ(log.Count("Click"), 4);

  auto* r1 = Make<TRadioButton>(10, 40);
  auto* r2 = Make<TRadioButton>(10, 60);
  r1->SetChecked(true);
  ClickAt(r2, 5, 8);
  EXPECT_TRUE(r2->Checked());
  EXPECT_FALSE(r1->Checked());
  EXPECT_EQ(SendMessage(r1->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(StdCtrlsTest, ListBoxItemsBeforeAndAfterTheWindow) {
  auto* l = new TListBox(form);
  l->Items()->Add("b");
  l->Items()->Add("a");
  l->SetSorted(true);
  l->SetItemIndex(1);
  l->SetParent(form);
  l->SetBounds(10, 10, 120, 100);
  EXPECT_EQ(l->Items()->Count(), 2);
  EXPECT_EQ(l->Items()->Strings(0), "a");
  EXPECT_EQ(l->ItemIndex(), 1);
  l->OnClick = TNotifyEvent(&log, &EventLog::Click);
  l->Items()->AddObject("c", reinterpret_cast<TObject*>(&log));
  EXPECT_EQ(l->Items()->Objects(2), &log);
  TRect r = l->ItemRect(2);
  ClickAt(l, 5, (r.top + r.bottom) / 2);
  EXPECT_EQ(l->ItemIndex(), 2);
  EXPECT_EQ(log.Count("Click"), 1);
  EXPECT_EQ(l->ItemAtPos(TPoint{5, (r.top + r.bottom) / 2}, true), 2);
  l->SetStyle(lbOwnerDrawFixed);  // a new window keeps the items
  EXPECT_EQ(l->Items()->Count(), 3);
  EXPECT_EQ(l->Items()->Objects(2), &log);
  l->DeleteSelected();
  EXPECT_EQ(l->Items()->Count(), 2);
}

// A sorted list box or combo box keeps one order without its window and in
// it: the member window's titles in the order of their readings (打 da,
// 当 dang, 会 hui ... 有 you), and the item chosen before the window exists
// is the item chosen once it does, whichever it is. Titles equal but for
// case or for a character without a GBK code (ǅ, ß) stay distinct items.
TEST_F(StdCtrlsTest, SortedListsKeepOneOrderAndTheItemChosenAcrossTheWindow) {
  const std::vector<String> added = {"会员编号", "会员名称", "移动电话", "打折", "消费累积", "当前积分",
                                     "用户状态", "会员等级", "会员可用金额", "性别", "有效时间", "会员生日"};
  const std::vector<String> byReading = {"打折", "当前积分", "会员编号", "会员等级", "会员可用金额", "会员名称",
                                         "会员生日", "消费累积", "性别", "移动电话", "用户状态", "有效时间"};
  const std::vector<String> mixed = {"abc", "ǅx", "ABC", "ßx", "Zeta", "现金", "abc"};
  auto itemsOf = [](TStrings* Items) {
    std::vector<String> v;
    for (int i = 0; i < Items->Count(); ++i) v.push_back(Items->Strings(i));
    return v;
  };
  // Each item chosen before the window, for both kinds of control.
  auto check = [&](const std::vector<String>& Texts, auto* Control, int Chosen) {
    SCOPED_TRACE(String(Control->ClassName()) + " item " + std::to_string(Chosen));
    Control->SetSorted(true);
    for (const String& t : Texts) Control->Items()->Add(t);
    Control->SetItemIndex(Chosen);
    const std::vector<String> before = itemsOf(Control->Items());
    Control->SetParent(form);
    Control->HandleNeeded();
    EXPECT_EQ(itemsOf(Control->Items()), before);
    EXPECT_EQ(Control->ItemIndex(), Chosen);
    // The window made again keeps both.
    Control->SetBounds(10, 10, 160, 120);
    Control->RecreateWnd();
    Control->HandleNeeded();
    EXPECT_EQ(itemsOf(Control->Items()), before);
    EXPECT_EQ(Control->ItemIndex(), Chosen);
    return before;
  };
  for (int k = 0; k < static_cast<int>(added.size()); ++k) {
    auto* combo = new TComboBox(form);
    combo->SetStyle(csDropDownList);
    EXPECT_EQ(check(added, combo, k), byReading);
    EXPECT_EQ(combo->Text(), byReading[static_cast<std::size_t>(k)]);
    delete combo;
    auto* list = new TListBox(form);
    EXPECT_EQ(check(added, list, k), byReading);
    delete list;
  }
  for (int k = 0; k < static_cast<int>(mixed.size()); ++k) {
    auto* combo = new TComboBox(form);
    combo->SetStyle(csDropDownList);
    check(mixed, combo, k);
    delete combo;
    auto* list = new TListBox(form);
    check(mixed, list, k);
    delete list;
  }
  // Sorted while its window exists: the chosen item stays chosen.
  auto* combo = Make<TComboBox>(10, 10);
  combo->SetStyle(csDropDownList);
  for (const String& t : added) combo->Items()->Add(t);
  combo->SetItemIndex(0);
  combo->SetSorted(true);
  EXPECT_EQ(itemsOf(combo->Items()), byReading);
  EXPECT_EQ(combo->Text(), "会员编号");
  auto* list = Make<TListBox>(200, 10, 120, 100);
  for (const String& t : added) list->Items()->Add(t);
  list->SetItemIndex(3);
  list->SetSorted(true);
  EXPECT_EQ(itemsOf(list->Items()), byReading);
  EXPECT_EQ(list->Items()->Strings(list->ItemIndex()), "打折");
  // Without a window, sorted after an item was chosen.
  auto* late = new TComboBox(form);
  for (const String& t : added) late->Items()->Add(t);
  late->SetItemIndex(8);
  late->SetSorted(true);
  late->SetParent(form);
  EXPECT_EQ(late->Text(), "会员可用金额");
}

// An item added to a sorted list box that already has its window goes in
// before the items equal to it (equal but for case), as the list keeps
// them without its window: the same items added in the same order stand in
// one order either way, and the item chosen stays chosen.
TEST_F(StdCtrlsTest, AnEqualItemAddedToASortedListWithItsWindowGoesBeforeItsEquals) {
  const std::vector<String> added = {"现金", "abc", "Zeta", "ABC", "aBc"};
  // Latin before Chinese; of the three equal texts the one added last first.
  const std::vector<String> expected = {"aBc", "ABC", "abc", "Zeta", "现金"};
  auto itemsOf = [](TListBox* List) {
    std::vector<String> v;
    for (int i = 0; i < List->Items()->Count(); ++i) v.push_back(List->Items()->Strings(i));
    return v;
  };
  auto* shown = Make<TListBox>(10, 10, 120, 100);
  shown->SetSorted(true);
  ASSERT_TRUE(shown->HandleAllocated());
  auto* kept = new TListBox(form);
  kept->SetSorted(true);
  for (std::size_t i = 0; i < added.size(); ++i) {
    shown->Items()->Add(added[i]);
    kept->Items()->Add(added[i]);
    // "abc" chosen once it is there; the equal ones added after it go
    // before it and leave it chosen.
    if (added[i] == "abc") shown->SetItemIndex(shown->Items()->IndexOf("abc"));
  }
  EXPECT_EQ(itemsOf(shown), expected);
  EXPECT_EQ(itemsOf(kept), expected);
  ASSERT_GE(shown->ItemIndex(), 0);
  EXPECT_EQ(shown->Items()->Strings(shown->ItemIndex()), "abc");
  kept->SetParent(form);
  kept->HandleNeeded();
  EXPECT_EQ(itemsOf(kept), expected) << "the window keeps the order the list had";
}

// Texts that differ only in characters without a GBK code (or in letters
// outside ASCII) are different items of every sorted list, with and
// without its window: none is dropped as a duplicate, and each is found as
// itself.
TEST_F(StdCtrlsTest, TextsDifferingOutsideGbkStayApartInSortedLists) {
  const char* const pairs[][2] = {{"½份", "¼份"}, {"王䶮", "王㛃"}, {"🍜面", "🍔面"}, {"Ärger", "Örger"}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(String(pair[0]) + " / " + pair[1]);
    TStringList kept;
    kept.SetSorted(true);
    kept.SetDuplicates(dupIgnore);
    kept.Add(pair[0]);
    kept.Add(pair[1]);
    EXPECT_EQ(kept.Count(), 2);
    EXPECT_NE(kept.IndexOf(pair[0]), kept.IndexOf(pair[1]));
    auto check = [&](auto* Control) {
      for (const bool window : {false, true}) {
        if (window) {
          Control->SetParent(form);
          Control->HandleNeeded();
        }
        ASSERT_EQ(Control->Items()->Count(), 2) << window;
        for (const char* text : pair) {
          const int at = Control->Items()->IndexOf(text);
          ASSERT_GE(at, 0) << window;
          EXPECT_EQ(Control->Items()->Strings(at), text) << window;
        }
      }
    };
    auto* combo = new TComboBox(form);
    combo->SetSorted(true);
    combo->Items()->Add(pair[0]);
    combo->Items()->Add(pair[1]);
    check(combo);
    delete combo;
    auto* list = new TListBox(form);
    list->SetSorted(true);
    list->Items()->Add(pair[0]);
    list->Items()->Add(pair[1]);
    check(list);
    delete list;
  }
}

// Items inserted or deleted before the window exists move the chosen item
// with them, as the window does: the same item stays chosen, none when it
// is deleted; the window, once made, chooses that item.
TEST_F(StdCtrlsTest, TheChosenItemFollowsEditsBeforeTheWindow) {
  struct Case {
    const char* name;
    bool sorted;
    std::function<void(TStrings*)> edit;
    const char* chosen;  // the item chosen after the edit, "" for none
  };
  const Case cases[] = {
      {"inserted before", false, [](TStrings* s) { s->Insert(0, "戊"); }, "丙"},
      {"inserted at it", false, [](TStrings* s) { s->Insert(2, "戊"); }, "丙"},
      {"inserted after", false, [](TStrings* s) { s->Insert(3, "戊"); }, "丙"},
      {"one before deleted", false, [](TStrings* s) { s->Delete(0); }, "丙"},
      {"one after deleted", false, [](TStrings* s) { s->Delete(3); }, "丙"},
      {"itself deleted", false, [](TStrings* s) { s->Delete(2); }, ""},
      {"all cleared", false, [](TStrings* s) { s->Clear(); }, ""},
      {"sorted in before", true, [](TStrings* s) { s->Add("阿"); }, "丙"},
      {"sorted in after", true, [](TStrings* s) { s->Add("做"); }, "丙"},
  };
  auto chosenText = [](auto* Control) {
    const int i = Control->ItemIndex();
    if (i >= Control->Items()->Count()) return "item " + IntToStr(i) + " of " + IntToStr(Control->Items()->Count());
    return i < 0 ? String() : Control->Items()->Strings(i);
  };
  auto run = [&](const Case& c, auto* Control) {
    SCOPED_TRACE(String(Control->ClassName()) + ": " + c.name);
    Control->SetSorted(c.sorted);
    for (const char* t : {"甲", "乙", "丙", "丁"}) Control->Items()->Add(t);
    Control->SetItemIndex(Control->Items()->IndexOf("丙"));
    c.edit(Control->Items());
    EXPECT_FALSE(Control->HandleAllocated());
    EXPECT_EQ(chosenText(Control), c.chosen);
    Control->SetParent(form);
    Control->HandleNeeded();
    EXPECT_EQ(chosenText(Control), c.chosen);
  };
  for (const Case& c : cases) {
    auto* combo = new TComboBox(form);
    combo->SetStyle(csDropDownList);
    run(c, combo);
    delete combo;
    auto* list = new TListBox(form);
    run(c, list);
    delete list;
  }
}

TEST_F(StdCtrlsTest, ComboDropsWithAltDownAndChoosesWithTheKeyboard) {
  auto* c = Make<TComboBox>(10, 10);
  c->SetStyle(csDropDownList);
  for (const char* s : {"现金", "银行卡", "会员卡", "挂账"}) c->Items()->Add(s);
  c->SetItemIndex(0);
  c->OnChange = TNotifyEvent(&log, &EventLog::Change);
  c->OnSelect = TNotifyEvent(&log, &EventLog::Select);
  c->OnDropDown = TNotifyEvent(&log, &EventLog::DropDown);
  c->OnCloseUp = TNotifyEvent(&log, &EventLog::CloseUp);
  c->SetDropDownCount(3);
  c->SetFocus();
  PumpVcl();
  SimulateKey(VK_DOWN, SIM_ALT);
  PumpVcl();
  EXPECT_TRUE(c->DroppedDown());
  RECT lr;
  GetWindowRect(c->ListHandle(), &lr);
  EXPECT_EQ(lr.bottom - lr.top, 3 * static_cast<int>(SendMessage(c->Handle(), CB_GETITEMHEIGHT, 0, 0)) + 2);
  SimulateKey(VK_DOWN);
  SimulateKey(VK_DOWN);
  SimulateKey(VK_RETURN);
  PumpVcl();
  EXPECT_FALSE(c->DroppedDown());
  EXPECT_EQ(c->ItemIndex(), 2);
  EXPECT_EQ(c->Text(), "会员卡");
  EXPECT_EQ(log.seen.front(), "DropDown");
  EXPECT_EQ(log.Count("Select"), 2);
  EXPECT_EQ(log.Count("Change"), 0);  // OnSelect takes the selection changes
  EXPECT_EQ(log.seen.back(), "CloseUp");
  EXPECT_EQ(form->ModalResult(), mrNone);  // Enter closed the list, nothing else
}

TEST_F(StdCtrlsTest, EditableComboAutoCompletesAndTakesTheFormFocus) {
  auto* c = Make<TComboBox>(10, 10);
  for (const char* s : {"Apple", "Banana", "Cherry"}) c->Items()->Add(s);
  c->OnChange = TNotifyEvent(&log, &EventLog::Change);
  auto* e = Make<TEdit>(10, 50);
  e->SetFocus();
  c->SetFocus();
  PumpVcl();
  EXPECT_EQ(form->ActiveControl(), c);
  SimulateText("b");
  PumpVcl();
  EXPECT_EQ(c->Text(), "banana");  // what was typed, then the rest of the item
  EXPECT_EQ(c->SelStart(), 1);
  EXPECT_EQ(c->SelLength(), 5);
  EXPECT_EQ(c->ItemIndex(), 1);
  c->SetAutoComplete(false);
  c->SetText("");
  SimulateText("ch");
  PumpVcl();
  EXPECT_EQ(c->Text(), "ch");
  EXPECT_GE(log.Count("Change"), 2);
}

TEST_F(StdCtrlsTest, LabelSizesToItsCaptionAndFocusesItsControl) {
  auto* e = Make<TEdit>(100, 10);
  auto* l = Make<TLabel>(10, 14);
  l->SetCaption("&Name");
  l->SetFocusControl(e);
  int w1 = l->Width();
  l->SetCaption("&Name of the member");
  EXPECT_GT(l->Width(), w1);
  EXPECT_EQ(l->Height(), LineHeight(l->Font()));
  l->SetAlignment(taRightJustify);
  int right = l->Left() + l->Width();
  l->SetCaption("&N");
  EXPECT_EQ(l->Left() + l->Width(), right);  // shrinks towards its alignment
  SimulateKey('N', SIM_ALT);
  PumpVcl();
  EXPECT_TRUE(e->Focused());
  delete e;
  EXPECT_EQ(l->FocusControl(), nullptr);
}

TEST_F(StdCtrlsTest, ScrollBarFollowsThePersonAndKeepsItsRange) {
  auto* s = Make<TScrollBar>(10, 10, 200, 17);
  s->SetParams(0, 0, 10);
  s->SetLargeChange(3);
  s->OnChange = TNotifyEvent(&log, &EventLog::Change);
  ClickAt(s, 195, 8);  // the right arrow
  EXPECT_EQ(s->Position(), 1);
  ClickAt(s, 150, 8);  // the page area
  EXPECT_EQ(s->Position(), 4);
  EXPECT_EQ(log.Count("Change"), 2);
  s->SetPosition(50);
  EXPECT_EQ(s->Position(), 10);
  EXPECT_THROW(s->SetParams(0, 5, 1), EInvalidOperation);
  s->SetKind(sbVertical);
  EXPECT_EQ(s->Width(), 17);
  EXPECT_TRUE(GetWindowLong(s->Handle(), GWL_STYLE) & SBS_VERT);
}

struct DrawLog : TObject {
  std::vector<int> drawn;
  std::vector<bool> selected;
  void Draw(TWinControl*, int Index, TRect, TOwnerDrawState State) {
    drawn.push_back(Index);
    selected.push_back(State.Contains(odSelected));
  }
  void Measure(TWinControl*, int Index, int& Height) { Height = 14 + Index * 2; }
  void Data(TWinControl*, int Index, String& Data) { Data = "row " + IntToStr(Index); }
};

TEST_F(StdCtrlsTest, OwnerDrawnAndVirtualListBoxes) {
  DrawLog d;
  auto* l = Make<TListBox>(10, 10, 120, 100);
  l->SetStyle(lbOwnerDrawVariable);
  l->OnMeasureItem = TMeasureItemEvent(&d, &DrawLog::Measure);
  l->OnDrawItem = TDrawItemEvent(&d, &DrawLog::Draw);
  for (const char* s : {"a", "b", "c"}) l->Items()->Add(s);
  l->SetItemIndex(1);
  EXPECT_EQ(l->ItemRect(2).top, 14 + 16);
  d.drawn.clear();
  d.selected.clear();
  l->Repaint();
  ASSERT_EQ(d.drawn, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(d.selected, (std::vector<bool>{false, true, false}));

  auto* v = Make<TListBox>(150, 10, 120, 100);
  v->SetStyle(lbVirtualOwnerDraw);
  v->OnData = TLBGetDataEvent(&d, &DrawLog::Data);
  v->SetCount(100000);
  EXPECT_EQ(v->Count(), 100000);
  EXPECT_EQ(v->Items()->Strings(99999), "row 99999");
  v->SetItemIndex(50000);
  EXPECT_GT(v->TopIndex(), 40000);
  EXPECT_THROW(l->SetCount(3), EListError);  // only a virtual list is counted
}

// Selection positions count characters, whatever their size in bytes: a
// caret set between two Chinese characters takes typed text there, and a
// selection of whole characters is replaced whole. The same for an edit and
// the edit of a combo box.
template <class Control>
void TypeOverCharacterSelections(Control* e) {
  struct Case {
    const char* Text;
    int Start, Length;
    const char* Selected;
    const char* Typed;
    const char* After;
  } cases[] = {
      {"宫保鸡丁", 2, 0, "", "XY", "宫保XY鸡丁"},
      {"宫保鸡丁", 2, 1, "鸡", "X", "宫保X丁"},
      {"宫保鸡丁", 1, 2, "保鸡", "X", "宫X丁"},
      {"宫保鸡丁", 0, 4, "宫保鸡丁", "汉", "汉"},
      {"a🍔b", 1, 1, "🍔", "炒", "a炒b"},
      {"a🍔b", 2, 0, "", "c", "a🍔cb"},
      {"ab", 5, 0, "", "汉", "ab汉"},  // past the end is the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    e->SetText(c.Text);
    e->SelectAll();
    EXPECT_EQ(e->SelStart(), 0);
    EXPECT_EQ(e->SelLength(), Length(c.Text));
    e->SetSelStart(c.Start);
    e->SetSelLength(c.Length);
    EXPECT_EQ(e->SelStart(), std::min(c.Start, Length(c.Text)));
    EXPECT_EQ(e->SelLength(), c.Length);
    EXPECT_EQ(e->SelText(), c.Selected);
    SimulateText(c.Typed);
    PumpVcl();
    EXPECT_EQ(e->Text(), c.After);
    EXPECT_EQ(e->SelStart(), std::min(c.Start, Length(c.Text)) + Length(c.Typed));
  }
}

TEST_F(StdCtrlsTest, EditSelectionPositionsCountCharacters) {
  auto* e = Make<TEdit>(10, 10, 200, -1);
  e->SetFocus();
  TypeOverCharacterSelections(e);
  // A memo's caret column counts characters of its line too.
  auto* m = Make<TMemo>(10, 60, 200, 80);
  m->SetText("第一行\r\n汉堡包");
  m->SetSelStart(6);
  EXPECT_EQ(m->CaretPos().y, 1);
  EXPECT_EQ(m->CaretPos().x, 1);
}

TEST_F(StdCtrlsTest, ComboBoxSelectionPositionsCountCharacters) {
  auto* c = Make<TComboBox>(10, 10);
  c->SetAutoComplete(false);
  c->SetFocus();
  PumpVcl();
  TypeOverCharacterSelections(c);
}

// Chinese typed into an editable combo box completes an item as ASCII does;
// a drop-down list finds the item that starts with it.
TEST_F(StdCtrlsTest, ComboBoxAutoCompletesChinese) {
  auto* c = Make<TComboBox>(10, 10);
  for (const char* s : {"宫保鸡丁", "鱼香肉丝", "鱼丸"}) c->Items()->Add(s);
  c->SetFocus();
  PumpVcl();
  SimulateText("鱼");
  PumpVcl();
  EXPECT_EQ(c->Text(), "鱼香肉丝");  // what was typed, then the rest of the item
  EXPECT_EQ(c->SelStart(), 1);
  EXPECT_EQ(c->SelLength(), 3);
  EXPECT_EQ(c->ItemIndex(), 1);
  SimulateText("丸");
  PumpVcl();
  EXPECT_EQ(c->Text(), "鱼丸");
  EXPECT_EQ(c->ItemIndex(), 2);
  auto* list = Make<TComboBox>(10, 50);
  list->SetStyle(csDropDownList);
  for (const char* s : {"宫保鸡丁", "鱼香肉丝"}) list->Items()->Add(s);
  list->SetFocus();
  PumpVcl();
  SimulateText("鱼");
  PumpVcl();
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(list->Text(), "鱼香肉丝");
}

TEST_F(StdCtrlsTest, EditSelectsWithTheMouseAndShiftArrows) {
  auto* e = Make<TEdit>(10, 10, 200, -1);
  e->SetText("alpha beta");
  e->OnClick = TNotifyEvent(&log, &EventLog::Click);
  auto at = [&](int pos) {
    auto r = static_cast<DWORD>(SendMessage(e->Handle(), EM_POSFROMCHAR, static_cast<WPARAM>(pos), 0));
    return ScreenPoint(e, static_cast<SHORT>(LOWORD(r)), static_cast<SHORT>(HIWORD(r)) + 4);
  };
  POINT a = at(6), b = at(10);
  SimulateDrag(a.x, a.y, b.x, b.y);
  PumpVcl();
  EXPECT_TRUE(e->Focused());
  EXPECT_EQ(e->SelStart(), 6);
  EXPECT_EQ(e->SelLength(), 4);
  EXPECT_EQ(log.Count("Click"), 1);
  SimulateKey(VK_HOME);
  SimulateKey(VK_RIGHT, SIM_SHIFT);
  SimulateKey(VK_RIGHT, SIM_SHIFT);
  PumpVcl();
  EXPECT_EQ(e->SelText(), "al");
}

}  // namespace

// A message box opened while the mouse button is down on a control: the box's
// own loop hands the release (and anything else queued) to the same control
// while its press is still being handled. Each control keeps working.
struct WarnOnce : TObject {
  int shown = 0;
  int answer = 0;
  void Warn(TObject*) {
    if (shown++ == 0) answer = MessageDlg("联系方式不能超过20个字符！", mtWarning, TMsgDlgButtons{mbOK}, 0);
  }
};

TEST_F(StdCtrlsTest, MessageBoxDuringAPressLeavesTheControlWorking) {
  struct Case {
    const char* name;
    std::function<TWinControl*(WarnOnce&)> make;
    POINT at;  // the pressed point, in the control
  };
  const std::vector<Case> cases = {
      {"edit entered", [this](WarnOnce& w) -> TWinControl* {
         auto* e = Make<TEdit>(10, 10, 200, -1);
         e->SetText("abc");
         e->OnEnter = TNotifyEvent(&w, &WarnOnce::Warn);
         return e;
       }, {20, 8}},
      {"button entered", [this](WarnOnce& w) -> TWinControl* {
         auto* b = Make<TButton>(10, 10, 90, 30);
         b->SetCaption("确定");
         b->OnEnter = TNotifyEvent(&w, &WarnOnce::Warn);
         return b;
       }, {40, 15}},
      {"scroll bar moved", [this](WarnOnce& w) -> TWinControl* {
         auto* s = Make<TScrollBar>(10, 10, 200, 17);
         s->SetParams(0, 0, 10);
         s->OnChange = TNotifyEvent(&w, &WarnOnce::Warn);
         return s;
       }, {195, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* other = Make<TEdit>(10, 200);
    other->SetFocus();
    WarnOnce warn;
    TWinControl* control = c.make(warn);
    PumpVcl();
    POINT p = ScreenPoint(control, c.at.x, c.at.y);
    // Everything is queued before the press is handled, as a quick person
    // clicks and answers: press, release, a second click, Enter for the box.
    SimulateMouseDown(p.x, p.y);
    SimulateMouseUp(p.x, p.y);
    SimulateKey(VK_RETURN);
    SimulateClick(p.x, p.y);
    PumpVcl();
    const bool scrollBar = dynamic_cast<TScrollBar*>(control) != nullptr;
    EXPECT_EQ(warn.answer, mrOk);
    if (scrollBar) {
      EXPECT_EQ(static_cast<TScrollBar*>(control)->Position(), warn.shown);  // each click one step
    } else {
      EXPECT_EQ(warn.shown, 1);
      EXPECT_TRUE(control->Focused());
    }
    EXPECT_EQ(GetCapture(), nullptr);
    delete control;
    delete other;
    PumpVcl();
  }
}
