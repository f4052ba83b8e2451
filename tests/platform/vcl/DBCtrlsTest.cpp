/*
 * Drives data-bound controls with simulated keys, text and clicks, then checks what the control
 * shows, which state the dataset is in, and what a scalar query reads back from the table. The
 * tests share the fixture's form, its menu query and the data source over it, and bind a control
 * by data source and field name. Input normally travels from the control into the field, which
 * puts the dataset in edit, and reaches the table only on Post. A direct SetFocus is followed by
 * PumpVcl so that focus messages are handled before the next step, while Type, Key and ClickAt
 * pump by themselves.
 */
#include <cstdint>
#include <functional>

#include "DBCtrlsTestUtil.h"
#include "vcl/DBCtrls.h"

namespace {

// Click counts before it posts, so a failing Post can be told from a click that never came. It
// dereferences ds, which therefore has to be set before the button can fire.
struct Poster : TObject {
  TDataSet* ds = nullptr;
  int clicks = 0;
  void Click(TObject*) {
    ++clicks;
    ds->Post();
  }
};

}  // namespace

class DBEditTest : public DbFormTest {};

TEST_F(DBEditTest, CurrencyFieldShowsDisplayFormatRefusesLettersAndPostsOnEnter) {
  auto* price = dynamic_cast<TCurrencyField*>(menu->FieldByName("Price1"));
  ASSERT_NE(price, nullptr);
  // The two formats differ by the suffix, so the text alone tells which one is in use: 12.5 reads
  // "12.50元" at rest and "12.50" while focused.
  price->SetDisplayFormat("#,##0.00元");
  price->EditFormat = "0.00";
  auto* edit = Make<TDBEdit>(10, 10, 120, 24);
  auto* other = Make<TEdit>(10, 40, 120, 24);
  Poster poster;
  poster.ds = menu;
  auto* ok = Make<TButton>(10, 70, 80, 26);
  ok->SetDefault(true);
  ok->OnClick = TNotifyEvent(&poster, &Poster::Click);
  edit->SetDataSource(source);
  edit->SetDataField("Price1");
  PumpVcl();
  EXPECT_EQ(edit->Text(), "12.50元");  // not focused: the display format

  edit->SetFocus();
  PumpVcl();
  EXPECT_EQ(edit->Text(), "12.50");  // focused: the edit format
  edit->SelectAll();
  // The whole text is selected here, so a single accepted character would replace "12.50" and show
  // at once. Text input and a raw key press are both tried, as is a letter outside ASCII.
  Type("x");
  Type("元");
  Key('A');
  EXPECT_EQ(edit->Text(), "12.50") << "letters are refused in a currency field";
  // Refused input must not start an edit either, or merely pressing a wrong key would leave the
  // record waiting for a post.
  EXPECT_EQ(menu->State(), dsBrowse);
  // The refused letters left the selection alone, so this replaces the old text instead of adding
  // to it.
  Type("18.8");
  EXPECT_EQ(edit->Text(), "18.8");
  EXPECT_EQ(menu->State(), dsEdit);
  // Enter goes on to the default button; its post gathers the edit's text.
  Key(VK_RETURN);
  EXPECT_EQ(poster.clicks, 1);
  EXPECT_EQ(menu->State(), dsBrowse);
  // The query reads the table itself; looking at the field would not show that the post got that
  // far.
  EXPECT_EQ(Scalar("select Price1 from Menu where MenuID='001'").AsCurrency(), Currency::FromDouble(18.8));

  // Leaving the edit writes the field too.
  EXPECT_EQ(edit->Text(), "18.80");
  edit->SelectAll();
  Type("9.5");
  // Losing the focus moves the text into the field but does not post, so the field is checked
  // first and the table only after the explicit Post below.
  other->SetFocus();
  PumpVcl();
  EXPECT_EQ(price->AsCurrency(), Currency::FromDouble(9.5));
  EXPECT_EQ(edit->Text(), "9.50元");
  menu->Post();
  EXPECT_EQ(Scalar("select Price1 from Menu where MenuID='001'").AsCurrency(), Currency::FromDouble(9.5));
}

// The typed "abc" replaces the selected name on screen, and Escape must bring back the field's
// text without the focus moving or anything being posted.
TEST_F(DBEditTest, EscapeGivesBackTheFieldValue) {
  auto* edit = Make<TDBEdit>(10, 10, 160, 24);
  edit->SetDataSource(source);
  edit->SetDataField("MenuName30");
  edit->SetFocus();
  PumpVcl();
  edit->SelectAll();
  Type("abc");
  EXPECT_EQ(edit->Text(), "abc");
  Key(VK_ESCAPE);
  EXPECT_EQ(edit->Text(), "宫保鸡丁");
}

TEST_F(DBEditTest, ReadOnlyFieldCannotBeTypedInto) {
  // The lock is on the field, not on the control, so the edit has to ask the field before it
  // accepts a character.
  menu->FieldByName("MenuName30")->ReadOnly = true;
  auto* edit = Make<TDBEdit>(10, 10, 160, 24);
  edit->SetDataSource(source);
  edit->SetDataField("MenuName30");
  edit->SetFocus();
  PumpVcl();
  Type("zz");
  EXPECT_EQ(edit->Text(), "宫保鸡丁");
  EXPECT_EQ(menu->State(), dsBrowse);
  EXPECT_FALSE(edit->ReadOnly());  // the control's own switch stays as set
}

TEST_F(DBEditTest, FollowsTheRecordAndAnIntegerFieldRefusesLetters) {
  auto* edit = Make<TDBEdit>(10, 10, 160, 24);
  edit->SetDataSource(source);
  edit->SetDataField("SortID");
  // The record moves while the edit has no focus; the second record's SortID is 2, so a stale edit
  // would show another number.
  menu->Next();
  PumpVcl();
  EXPECT_EQ(edit->Text(), "2");
  edit->SetFocus();
  PumpVcl();
  edit->SelectAll();
  // Only the refused character drops out and the rest still arrives: "4", then "k" ignored, then
  // "5" gives "45".
  Type("4k5");
  EXPECT_EQ(edit->Text(), "45");
}

class DBCheckBoxTest : public DbFormTest {};

// ValueChecked may hold several values parted by semicolons, and case does not matter: "m" matches
// the "M" in "男;M". A value in neither list, and null as well, gives the grayed state.
TEST_F(DBCheckBoxTest, StateFollowsValueCheckedAndUnchecked) {
  auto* emp = Query("select * from Employee order by EMPID");
  auto* src = new TDataSource(Owner.get());
  src->SetDataSet(emp);
  auto* box = Make<TDBCheckBox>(10, 10, 120, 24);
  box->SetValueChecked("男;M");
  box->SetValueUnchecked("女");
  box->SetDataSource(src);
  box->SetDataField("Sex");
  struct Case {
    Variant value;
    TCheckBoxState state;
  };
  for (const Case& c : {Case{Variant("男"), cbChecked}, Case{Variant("m"), cbChecked}, Case{Variant("女"), cbUnchecked},
                        Case{Variant("x"), cbGrayed}, Case{Null(), cbGrayed}}) {
    // A field takes a value only while its record is being edited. The state is read without
    // pumping messages, so the box has to follow the field within SetValue itself.
    emp->Edit();
    emp->FieldByName("Sex")->SetValue(c.value);
    EXPECT_EQ(box->State(), c.state) << c.value.AsString();
    // Cancel drops the trial value and returns to browse, so each case starts from the stored
    // record.
    emp->Cancel();
  }
}

TEST_F(DBCheckBoxTest, ClickTogglesTheFieldWithTheValues) {
  auto* emp = Query("select * from Employee where EMPID='W01'");
  auto* src = new TDataSource(Owner.get());
  src->SetDataSet(emp);
  // The row is first stored with the unchecked value, so the starting state does not depend on the
  // test data.
  emp->Edit();
  emp->FieldByName("Sex")->SetAsString("女");
  emp->Post();
  auto* box = Make<TDBCheckBox>(10, 10, 120, 24);
  box->SetCaption("男");
  box->SetValueChecked("男");
  box->SetValueUnchecked("女");
  box->SetDataSource(src);
  box->SetDataField("Sex");
  PumpVcl();
  EXPECT_EQ(box->State(), cbUnchecked);
  // The click alone must put the dataset in edit; the test does not call Edit for it.
  ClickAt(box, 6, 12);
  EXPECT_EQ(box->State(), cbChecked);
  EXPECT_EQ(emp->State(), dsEdit);
  emp->Post();
  EXPECT_EQ(Scalar("select Sex from Employee where EMPID='W01'").AsString(), "男");
  // After the post the dataset is in browse again, so this click has to start a second edit and
  // toggle the other way.
  ClickAt(box, 6, 12);
  emp->Post();
  EXPECT_EQ(Scalar("select Sex from Employee where EMPID='W01'").AsString(), "女");
}

// No checked or unchecked texts are set here, so the box must work from the boolean field itself
// and a click must store true.
TEST_F(DBCheckBoxTest, BooleanFieldIsWrittenAsBoolean) {
  auto* box = Make<TDBCheckBox>(10, 10, 120, 24);
  box->SetDataSource(source);
  box->SetDataField("IsWithout");
  PumpVcl();
  EXPECT_EQ(box->State(), cbUnchecked);
  ClickAt(box, 6, 12);
  menu->Post();
  EXPECT_TRUE(Scalar("select IsWithout from Menu where MenuID='001'").AsBoolean());
}

class DBLookupTest : public DbFormTest {};

TEST_F(DBLookupTest, PicksAKeyFromItsList) {
  // Two datasets take part: the list source supplies the choices, the data source holds the record
  // being changed. KeyField is looked up in the first, DataField in the second.
  auto* types = Query("select * from MenuType order by TypeID");
  auto* typeSource = new TDataSource(Owner.get());
  typeSource->SetDataSet(types);
  auto* combo = Make<TDBLookupComboBox>(10, 10, 140, 24);
  combo->SetListSource(typeSource);
  combo->SetKeyField("TypeID");
  combo->SetListField("TypeName");
  combo->SetDataSource(source);
  combo->SetDataField("TypeID");
  PumpVcl();
  EXPECT_EQ(combo->Items()->Count(), 3);
  EXPECT_EQ(combo->Text(), "热菜");
  EXPECT_EQ(combo->KeyValue().AsInteger(), 1);
  EXPECT_EQ(types->RecNo(), 1) << "filling the list leaves the list dataset where it was";

  combo->SetFocus();
  PumpVcl();
  // Down picks the next list entry and writes its key, not its name, to the field at once: "凉菜" on
  // screen, 2 in TypeID. The table changes only with the Post.
  Key(VK_DOWN);
  EXPECT_EQ(combo->Text(), "凉菜");
  EXPECT_EQ(menu->FieldByName("TypeID")->AsInteger(), 2);
  menu->Post();
  EXPECT_EQ(Scalar("select TypeID from Menu where MenuID='001'").AsInteger(), 2);

  menu->Next();  // 002 is of type 2
  menu->Next();  // 003 of type 1
  EXPECT_EQ(combo->Text(), "热菜");
}

class DBOtherControlsTest : public DbFormTest {};

TEST_F(DBOtherControlsTest, TextComboRadioGroupAndMemoFollowTheRecord) {
  auto* text = Make<TDBText>(10, 10, 120, 20);
  text->SetDataSource(source);
  text->SetDataField("MenuName30");
  auto* combo = Make<TDBComboBox>(10, 40, 120, 24);
  combo->SetStyle(csDropDownList);
  // The items stand in record order, so the first record's value is found at index 0 and the
  // second's at index 1.
  combo->Items()->SetText("gbjd\nphg\nszy\n");
  combo->SetDataSource(source);
  combo->SetDataField("MenuName10");
  auto* radio = Make<TDBRadioGroup>(200, 10, 140, 100);
  radio->Items()->SetText("热菜\n凉菜\n");
  // Values runs parallel to Items: a TypeID of 2 matches the second value and so checks the second
  // button, captioned "凉菜". The field never holds the caption.
  radio->Values()->SetText("1\n2\n");
  radio->SetDataSource(source);
  radio->SetDataField("TypeID");
  auto* memo = Make<TDBMemo>(10, 120, 160, 60);
  memo->SetDataSource(source);
  memo->SetDataField("Unit1");
  PumpVcl();
  EXPECT_EQ(text->Caption(), "宫保鸡丁");
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(radio->ItemIndex(), 0);
  EXPECT_EQ(memo->Text(), "份");
  menu->Next();
  // Nothing is pumped after Next, so the controls must have followed the record before it
  // returned.
  EXPECT_EQ(text->Caption(), "拍黄瓜");
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(radio->ItemIndex(), 1);
  EXPECT_EQ(radio->Value(), "2");

  // Choosing another radio button writes its value on post.
  ClickAt(radio->Buttons(0), 6, 8);
  EXPECT_EQ(menu->State(), dsEdit);
  menu->Post();
  EXPECT_EQ(Scalar("select TypeID from Menu where MenuID='002'").AsInteger(), 1);
}

// A paste or a cut by key puts the record in edit before it changes the
// text, so the next typed character does not reload the field over it and
// leaving the memo stores what it shows.
TEST_F(DBOtherControlsTest, MemoPasteAndCutKeysPutTheRecordInEdit) {
  // Both key pairs for paste and for cut are covered, since each could reach the memo by its own
  // path.
  struct Case {
    const char* name;
    BYTE key;
    UINT mods;
    const char* shown;  // after the key and a typed ";", over "份" selected
  } cases[] = {
      {"Shift+Insert", VK_INSERT, SIM_SHIFT, "x少;"},
      {"Ctrl+V", 'V', SIM_CONTROL, "x少;"},
      {"Shift+Delete", VK_DELETE, SIM_SHIFT, ";"},
      {"Ctrl+X", 'X', SIM_CONTROL, ";"},
  };
  auto* memo = Make<TDBMemo>(10, 10, 160, 60);
  auto* other = Make<TEdit>(10, 80, 120, 24);
  memo->SetDataSource(source);
  memo->SetDataField("Unit1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    menu->First();
    memo->SetFocus();
    PumpVcl();
    // This also proves that the Cancel of the round before brought the stored text back; without
    // it the later checks would mean nothing.
    ASSERT_EQ(memo->Text(), "份");
    memo->SelectAll();
    // A cut overwrites the clipboard, so it is filled anew each round.
    SetClipboardText("x少");
    Key(c.key, c.mods);
    // The state is checked before the next character, because typing would start an edit by itself
    // and hide a key that did not.
    EXPECT_EQ(menu->State(), dsEdit);
    Type(";");
    // A paste turns the selected "份" into "x少" and the semicolon follows it; a cut leaves nothing,
    // so only ";" remains.
    EXPECT_EQ(memo->Text(), c.shown);
    other->SetFocus();
    PumpVcl();
    // Leaving the memo stores the text in the field without posting, so the record is still in
    // edit.
    ASSERT_EQ(menu->State(), dsEdit);
    EXPECT_EQ(menu->FieldByName("Unit1")->AsString(), c.shown);
    menu->Cancel();
  }

  // A field that cannot change drops the paste without a box.
  menu->FieldByName("Unit1")->ReadOnly = true;
  memo->SetFocus();
  PumpVcl();
  Key(VK_INSERT, SIM_SHIFT);
  other->SetFocus();
  PumpVcl();
  EXPECT_EQ(memo->Text(), "份");
  EXPECT_EQ(menu->State(), dsBrowse);
}

// Text committed by an input method or pasted starts the edit after it is
// in the combo box's text; the characters typed next still follow it, and
// leaving stores what was typed, in the order it was typed.
TEST_F(DBOtherControlsTest, ComboTypesAfterCommittedOrPastedText) {
  struct Case {
    const char* name;
    // The first step is a callable because it is typed text in some cases and clipboard plus key
    // in another.
    std::function<void()> first;
    const char* then;
    const char* typed;
  } cases[] = {
      {"committed Chinese", [] { Type("宫"); }, "保", "宫保"},
      {"committed full-width digits", [] { Type("２年"); }, "%", "２年%"},
      {"pasted", [] { SetClipboardText("２年"); Key(VK_INSERT, SIM_SHIFT); }, "%", "２年%"},
  };
  auto* combo = Make<TDBComboBox>(10, 10, 160, 24);
  auto* other = Make<TEdit>(10, 80, 120, 24);
  combo->Items()->SetText("gbjd\nphg\n");
  combo->SetDataSource(source);
  combo->SetDataField("MenuName10");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    menu->First();
    combo->SetFocus();
    PumpVcl();
    combo->SelectAll();
    c.first();
    // If starting the edit reloaded the field or moved the caret, this character would land in the
    // wrong text or place: "宫" then "保" must read "宫保".
    Type(c.then);
    EXPECT_EQ(combo->Text(), c.typed);
    other->SetFocus();
    PumpVcl();
    ASSERT_EQ(menu->State(), dsEdit);
    EXPECT_EQ(menu->FieldByName("MenuName10")->AsString(), c.typed);
    menu->Cancel();
  }
}

TEST_F(DBOtherControlsTest, NavigatorMovesAndEnablesItsButtons) {
  auto* nav = Make<TDBNavigator>(10, 10, 250, 25);
  nav->SetDataSource(source);
  PumpVcl();
  // On the first record in browse state there is nothing before it and nothing to post, so only
  // the forward button of these three is enabled.
  EXPECT_FALSE(nav->ButtonEnabled(nbPrior));
  EXPECT_TRUE(nav->ButtonEnabled(nbNext));
  EXPECT_FALSE(nav->ButtonEnabled(nbPost));
  TRect r = nav->ButtonRect(nbNext);
  // The x is the middle of the button's own rectangle, so the test does not rely on button widths;
  // 12 is about half the navigator's height of 25.
  ClickAt(nav, (r.left + r.right) / 2, 12);
  EXPECT_EQ(menu->RecNo(), 2);
  nav->BtnClick(nbLast);
  EXPECT_EQ(menu->RecNo(), 3);
  EXPECT_FALSE(nav->ButtonEnabled(nbNext));
  nav->BtnClick(nbEdit);
  EXPECT_EQ(menu->State(), dsEdit);
  EXPECT_TRUE(nav->ButtonEnabled(nbPost));
  EXPECT_FALSE(nav->ButtonEnabled(nbEdit));
  nav->BtnClick(nbCancel);
  EXPECT_EQ(menu->State(), dsBrowse);
  // Taking the dataset away must disable the buttons as well, though the navigator keeps its data
  // source.
  source->SetDataSet(nullptr);
  EXPECT_FALSE(nav->ButtonEnabled(nbFirst));
}

TEST_F(DBOtherControlsTest, ControlsLetGoOfAFreedDataSource) {
  auto* edit = Make<TDBEdit>(10, 10, 120, 24);
  auto* src = new TDataSource(Owner.get());
  src->SetDataSet(menu);
  edit->SetDataSource(src);
  edit->SetDataField("MenuID");
  EXPECT_EQ(edit->Text(), "001");
  // The source dies while the edit still points to it. The edit must clear its link then, or the
  // next read of the field would go through freed memory.
  delete src;
  EXPECT_EQ(edit->DataSource(), nullptr);
  EXPECT_EQ(edit->Field(), nullptr);
}
