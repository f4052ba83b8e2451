// Every data-aware control of the platform and of both grid families over a
// dataset that cannot be modified: typing, deleting, opening a list and
// picking in it drop the key without a word. No message box, no exception,
// and the record stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "gridA/GridATestSupport.h"
#include "classes/TypInfo.h"
#include "vcl/DBCGrids.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"
#include "vcl/Clipbrd.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Simulate.h"
#include "win/WinUser.h"
#include "Wwdbcomb.h"
#include "Wwdbdlg.h"
#include "Wwdbgrid.h"
#include "wwDateTimePicker.h"
#include "wwdbedit.h"
#include "wwdblook.h"
#include "wwrcdvw.h"
#include "wwriched.h"
#include "ReadOnlyDataSetControls.h"

namespace {

void Pump() { Application->ProcessMessages(); }

class ReadOnlyDataSetTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("create table Items (Id integer primary key, Name varchar(20), Day datetime, Flag boolean, Note memo)");
    Run("insert into Items values (1, 'Cola', '2026-12-01 09:30:00', 1, 'cold'), "
        "(2, 'Tea', '2026-12-02 10:00:00', 0, 'hot')");
    Run("create table Names (Name varchar(20))");
    Run("insert into Names values ('Cola'), ('Juice'), ('Tea')");
    Items = Open("select * from Items order by Id");
    Items->Close();
    Items->LockType = ltReadOnly;
    Items->Open();
    Names = Open("select * from Names order by Name");
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Items);
  }
  // Every field of every record, as text.
  String Record() {
    String all;
    Items->First();
    for (; !Items->Eof(); Items->Next())
      for (int i = 0; i < Items->FieldCount(); ++i) all += Items->Fields()->Fields(i)->AsString() + "|";
    Items->First();
    return all;
  }
  struct Keys {
    const char* Name;
    bool Drops;
    std::function<void(TWinControl*)> Press;
  };
  std::vector<TReadOnlyControl> Controls();
  static std::vector<Keys> KeyTable();
  void EveryControlAndKey(const std::function<void()>& Before,
                          const std::function<void(const String&, const String&)>& Check,
                          const std::function<void()>& After, const std::vector<TClass>& Skip = {});
  TListedQuery* Items = nullptr;
  TListedQuery* Names = nullptr;
  TDataSource* Source = nullptr;
};

// The data-aware controls under test, each with the field it shows.
std::vector<TReadOnlyControl> ReadOnlyDataSetTest::Controls() {
  TDataSet* names = Names;
  auto items = [](TObject* c) {
    auto* list = dynamic_cast<TStrings*>(GetObjectProp(c, "Items"));
    list->Add("Cola");
    list->Add("Juice");
  };
  auto lookup = [names](TObject* c) {
    SetObjectProp(c, "LookupTable", names);
    SetStrProp(c, "LookupField", "Name");
  };
  using Control = TReadOnlyControl;
  std::vector<Control> controls = {
      {TDBEdit::StaticClass(), "Name", nullptr},
      {TDBMemo::StaticClass(), "Note", nullptr},
      {TDBCheckBox::StaticClass(), "Flag", nullptr},
      {TDBComboBox::StaticClass(), "Name", items},
      {TDBLookupComboBox::StaticClass(), "Name",
       [this](TObject* c) {
         auto* list = new TDataSource(Owner.get());
         list->SetDataSet(Names);
         SetObjectProp(c, "ListSource", list);
         SetStrProp(c, "KeyField", "Name");
         SetStrProp(c, "ListField", "Name");
       }},
      {TDBRadioGroup::StaticClass(), "Name", items},
      {TDBGrid::StaticClass(), "", nullptr},
      {TwwDBEdit::StaticClass(), "Name", nullptr},
      {TwwDBEditMemo::StaticClass(), "Note", nullptr, true},
      {TwwDBMemo::StaticClass(), "Note", nullptr, true},
      {TwwDBCheckBox::StaticClass(), "Flag", nullptr},
      {TwwDBComboBox::StaticClass(), "Name", items},
      {TwwDBCustomLookupCombo::StaticClass(), "Name", lookup},
      {TwwDBLookupComboDlg::StaticClass(), "Name", lookup, true},
      {TwwDBDateTimePicker::StaticClass(), "Day", nullptr},
      {TwwDBRichEdit::StaticClass(), "Note", nullptr, true},
      {TwwDBGrid::StaticClass(), "", nullptr},
  };
  AddGridBControls(controls, items);
  return controls;
}

// Keys, and whether they open a list or an editor (the dialogs that some
// controls open on those keys are not opened here).
std::vector<ReadOnlyDataSetTest::Keys> ReadOnlyDataSetTest::KeyTable() {
  auto below = [](TWinControl* c) {
    POINT p{20, c->Height() + 8};
    ClientToScreen(c->Handle(), &p);
    return p;
  };
  return {
      {"a letter", false, [](TWinControl*) { SimulateText("x"); }},
      {"two letters, Enter", false,
       [](TWinControl*) {
         SimulateText("Ci");
         SimulateKey(VK_RETURN);
       }},
      {"Backspace", false, [](TWinControl*) { SimulateKey(VK_BACK); }},
      {"Delete", false, [](TWinControl*) { SimulateKey(VK_DELETE); }},
      {"Space", false, [](TWinControl*) { SimulateKey(VK_SPACE); }},
      {"Ctrl+X", false, [](TWinControl*) { SimulateKey('X', SIM_CONTROL); }},
      {"Ctrl+V", false,
       [](TWinControl*) {
         Clipboard()->SetAsText("Zed");
         SimulateKey('V', SIM_CONTROL);
       }},
      {"F2, a letter, Enter", true,
       [](TWinControl*) {
         SimulateKey(VK_F2);
         SimulateText("y");
         SimulateKey(VK_RETURN);
       }},
      {"F4, Down, Enter", true,
       [](TWinControl*) {
         SimulateKey(VK_F4);
         Pump();
         SimulateKey(VK_DOWN);
         Pump();
         SimulateKey(VK_RETURN);
       }},
      {"Alt+Down, Down, Enter", true,
       [](TWinControl*) {
         SimulateKey(VK_DOWN, SIM_ALT);
         Pump();
         SimulateKey(VK_DOWN);
         Pump();
         SimulateKey(VK_RETURN);
       }},
      {"F4, a click on the list", true,
       [below](TWinControl* c) {
         SimulateKey(VK_F4);
         Pump();
         POINT p = below(c);
         SimulateClick(p.x, p.y);
       }},
  };
}

// Every control of the table on a form, in turn, gets every key of the key
// table; Before runs before the keys of a round, Check after them (while the
// control still has the focus) and After once the control was left.
void ReadOnlyDataSetTest::EveryControlAndKey(const std::function<void()>& Before,
                                             const std::function<void(const String&, const String&)>& Check,
                                             const std::function<void()>& After,
                                             const std::vector<TClass>& Skip) {
  auto shown = [](TWinControl* c) {
    char text[512] = {};
    GetWindowText(c->Handle(), text, sizeof text);
    return String(text);
  };
  for (const TReadOnlyControl& k : Controls()) {
    if (std::find(Skip.begin(), Skip.end(), k.Class) != Skip.end()) continue;
    SCOPED_TRACE(k.Class->Name);
    TForm form(nullptr);
    form.SetBounds(100, 100, 420, 320);
    auto* control = dynamic_cast<TWinControl*>(CreateObjectOf(k.Class, &form));
    ASSERT_NE(control, nullptr);
    control->SetParent(&form);
    control->SetBounds(16, 16, 200, k.Field[0] ? 24 : 120);
    if (k.Setup) k.Setup(control);
    SetObjectProp(control, "DataSource", Source);
    if (k.Field[0]) SetStrProp(control, "DataField", k.Field);
    auto* other = new TEdit(&form);
    other->SetParent(&form);
    other->SetBounds(16, 260, 100, 24);
    form.Show();
    Pump();
    for (const Keys& key : KeyTable()) {
      if (key.Drops && k.OpensDialog) continue;
      SCOPED_TRACE(key.Name);
      std::vector<String> boxes;
      String raised;
      boxes = AnsweringBoxes([&] {
        try {
          if (Before) Before();
          Pump();
          control->SetFocus();
          Pump();
          const String was = shown(control);
          key.Press(control);
          Pump();
          if (Check && k.Field[0]) Check(was, shown(control));
          SimulateKey(VK_ESCAPE);
          Pump();
          other->SetFocus();
          Pump();
        } catch (const Exception& e) {
          raised = e.Message;
        }
      });
      EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? String() : boxes[0]);
      EXPECT_EQ(raised, "");
      if (After) After();
    }
  }
}

TEST_F(ReadOnlyDataSetTest, KeysAreDroppedWithoutAWord) {
  ASSERT_FALSE(Items->CanModify());
  const String before = Record();
  EveryControlAndKey(nullptr, nullptr, [&] {
    EXPECT_EQ(Items->State(), dsBrowse);
    EXPECT_EQ(Record(), before);
  });
}

// A dataset that can be changed whose fields cannot: no key reaches a field,
// neither while the record is browsed nor while it is already in edit (put
// there through another field), and the control keeps showing the record's
// text while it has the focus.
TEST_F(ReadOnlyDataSetTest, ReadOnlyFieldsTakeNoKeyInBrowseAndInEdit) {
  Items->Close();
  Items->LockType = ltOptimistic;
  Items->Open();
  ASSERT_TRUE(Items->CanModify());
  for (int i = 0; i < Items->FieldCount(); ++i) Items->Fields()->Fields(i)->ReadOnly = true;
  const String before = Record();
  for (bool inEdit : {false, true}) {
    SCOPED_TRACE(inEdit ? "record in edit" : "record browsed");
    EveryControlAndKey(
        [&] {
          Items->First();
          if (inEdit) Items->Edit();
        },
        [&](const String& was, const String& now) {
          // What the control shows has not moved off the record.
          EXPECT_EQ(now, was);
          EXPECT_FALSE(Items->Modified());
        },
        [&] {
          EXPECT_FALSE(Items->Modified());
          if (Items->State() != dsBrowse) Items->Cancel();
          EXPECT_EQ(Record(), before);
        },
        // The rich edit keeps its text in its own editor window and has
        // its own tests for a field that cannot change.
        {TwwDBRichEdit::StaticClass()});
  }
}

}  // namespace
