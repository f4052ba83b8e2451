/*
 * Checks that component trees survive the trip to form text and back, and that bad text is refused
 * with a precise message. Trees come from code, from text in the test or from registered form
 * resources; WriteComponentText turns them into text and ReadComponentText builds or fills a root
 * from it. Reading creates components, sets properties, resolves references and then runs Loaded,
 * and the tests look at the results of these steps. Some state outlives a single read: roots that
 * can be found by name, the log of Loaded calls and the registered form texts. Tests that depend
 * on it clear the log, free their roots or put the text back.
 */
#include "classes/Streaming.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "TestComponents.h"

namespace {

// No form resource exists under this class name, which the data module test needs in order to see
// InitFromResource fail.
class TNoFormModule : public TDataModule {
  QUILLA_CLASS(TNoFormModule, TDataModule)
 public:
  using TDataModule::TDataModule;
};

// The cast is unchecked, so the text must declare a TTestRoot as its root. The caller owns the
// result, and read errors pass through to the test.
std::unique_ptr<TTestRoot> Read(const String& text) {
  return std::unique_ptr<TTestRoot>(static_cast<TTestRoot*>(ReadComponentText(text)));
}

// Returns null when the root knows no such name, so tests assert on doubtful lookups first. The
// cast is unchecked: the name must belong to a TWidget.
TWidget* W(TComponent* root, const char* name) { return static_cast<TWidget*>(root->FindComponent(name)); }

// A tree with every kind of property set away from its default.
std::unique_ptr<TTestRoot> RichTree() {
  // Widgets get the root as their constructor argument and are not deleted here. That argument is
  // separate from SetParent: Edit1 is found by name through the root although its parent is
  // Panel1.
  auto root = std::make_unique<TTestRoot>(nullptr);
  root->SetName("Form1");
  root->Tag = 7;
  auto* panel = new TWidget(root.get());
  panel->SetName("Panel1");
  auto* edit = new TWidget(root.get());
  edit->SetName("Edit1");
  edit->SetParent(panel);
  auto* buddy = new TWidget(root.get());
  buddy->SetName("Label1");
  buddy->SetParent(panel);

  edit->Left = -5;
  edit->SetWidth(120);
  edit->Visible = false;
  edit->Accel = '&';
  // Too large for 32 bits, so a reader or writer that narrows to int changes it.
  edit->Big = INT64_C(-9000000000);
  // 0.1 has no exact binary form, so the text must carry enough digits to give back the same
  // double.
  edit->Ratio = 0.1;
  // The raw value counts ten-thousandths: 123456 stands for 12.3456.
  edit->Price = Currency::FromRaw(123456);
  edit->When = TDateTime(45000.75);
  // Quotes, a line break, non-ASCII text and length are combined because each of them can force
  // the writer to escape or split a string.
  edit->Caption = "It's \"quoted\"\r\n二行目 and a long tail that goes past sixty-four bytes of text for sure";
  edit->Align = taClient;
  edit->Styles = {tsItalic, tsUnderline};
  edit->Color = clTestRed;
  edit->Font()->Name = "宋体";
  edit->Font()->Size = 12;
  edit->Font()->Style = {tsBold};
  edit->Lines()->Add("first");
  // An empty string must keep its place between its neighbours instead of vanishing from the list.
  edit->Lines()->Add("");
  edit->Lines()->Add("it's");
  auto* item = static_cast<TTestItem*>(edit->Items()->Add());
  item->Caption = "Qty";
  item->Width = 40;
  static_cast<TTestItem*>(edit->Items()->Add())->Align = taBottom;
  edit->SetBuddy(buddy);  // a reference to a component read after it
  edit->OnClick = TNotifyEvent(root.get(), &TTestRoot::ButtonClick);
  edit->OnKey = TClosure<void(TObject*, int&)>(root.get(), &TTestRoot::KeyHandler);
  // The blob holds each byte value once, zero included, so code that stops at a zero byte or
  // treats the data as text loses some of it.
  for (int i = 0; i < 256; ++i) edit->Blob += static_cast<char>(i);
  edit->Marks = {3, -1, 2000000000};
  buddy->Color = 0x123456;

  auto* plain = new TWidget(root.get());  // no parent: written by the root
  plain->SetName("Timer1");
  plain->SetWidth(1);
  return root;
}

}  // namespace

QUILLA_IMPLEMENT_CLASS(TNoFormModule)

TEST(Streaming, RoundTripOfEveryKindOfProperty) {
  auto original = RichTree();
  String text = WriteComponentText(original.get());
  auto copy = Read(text);
  // Equal texts prove little alone: a property the writer leaves out is missing from both. The
  // checks below therefore look at the values in the copy itself.
  EXPECT_EQ(WriteComponentText(copy.get()), text);

  // The copy keeps the name although the original, built in code, is still alive with the same
  // one. Two roots that were both read from text would differ, as the frmTwice test shows.
  EXPECT_EQ(copy->Name(), "Form1");
  EXPECT_EQ(copy->Tag, 7);
  TWidget* edit = W(copy.get(), "Edit1");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Parent(), W(copy.get(), "Panel1"));
  EXPECT_EQ(edit->Left, -5);
  EXPECT_EQ(edit->Width(), 120);
  EXPECT_FALSE(edit->Visible);
  EXPECT_EQ(edit->Accel, '&');
  EXPECT_EQ(edit->Big, INT64_C(-9000000000));
  EXPECT_DOUBLE_EQ(edit->Ratio, 0.1);
  EXPECT_EQ(edit->Price.Val, 123456);
  EXPECT_DOUBLE_EQ(edit->When.Val, 45000.75);
  EXPECT_EQ(edit->Caption, W(original.get(), "Edit1")->Caption);
  EXPECT_EQ(edit->Align, taClient);
  EXPECT_EQ(edit->Styles, (TTestStyles{tsItalic, tsUnderline}));
  EXPECT_EQ(edit->Color, clTestRed);
  EXPECT_EQ(edit->Font()->Name, "宋体");
  EXPECT_EQ(edit->Font()->Size, 12);
  EXPECT_EQ(edit->Font()->Style, (TTestStyles{tsBold}));
  EXPECT_EQ(edit->Lines()->Text(), W(original.get(), "Edit1")->Lines()->Text());
  ASSERT_EQ(edit->Items()->Count(), 2);
  EXPECT_EQ(edit->Items()->Items(0)->Caption, "Qty");
  EXPECT_EQ(edit->Items()->Items(0)->Width, 40);
  EXPECT_EQ(edit->Items()->Items(1)->Align, taBottom);
  // The reference must lead to the copy's own Label1; a pointer into the original tree would also
  // look valid while both trees live.
  EXPECT_EQ(edit->Buddy(), W(copy.get(), "Label1"));
  EXPECT_EQ(edit->Blob, W(original.get(), "Edit1")->Blob);
  EXPECT_EQ(edit->Marks, (std::vector<int>{3, -1, 2000000000}));
  EXPECT_EQ(W(copy.get(), "Label1")->Color, 0x123456);
  EXPECT_EQ(W(copy.get(), "Timer1")->Parent(), nullptr);

  // The handler was written as a name and must be bound again to the new root, so the click is
  // logged in the copy.
  edit->OnClick(edit);
  EXPECT_EQ(copy->Clicks, (std::vector<String>{"ButtonClick:Edit1"}));
  int key = 9;
  // The handler gets the key by reference, so its change from 9 to 0 must reach the caller through
  // the closure.
  edit->OnKey(edit, key);
  EXPECT_EQ(key, 0);
}

TEST(Streaming, WritesOnlyStoredNonDefaultValuesInTheTextLayout) {
  TTestRoot root(nullptr);
  root.SetName("Dlg");
  auto* w = new TWidget(&root);
  w->SetName("Memo1");
  w->Lines()->Add("a");
  w->Lines()->Add("b");
  static_cast<TTestItem*>(w->Items()->Add())->Caption = "x";
  w->Caption = "-";  // its stored rule says no
  auto* w2 = new TWidget(&root);
  w2->SetName("Empty");
  // The whole text is compared, so order, indentation and the closing marks of lists count too.
  // Width and Font.Name appear though the test never set them, so a zero is not left out merely
  // for being zero. Caption is set but must be absent.
  const char* expected =
      "object Dlg: TTestRoot\n"
      "  object Memo1: TWidget\n"
      "    Width = 0\n"
      "    Font.Name = 'Arial'\n"
      "    Lines.Strings = (\n"
      "      'a'\n"
      "      'b')\n"
      "    Items = <\n"
      "      item\n"
      "        Caption = 'x'\n"
      "      end>\n"
      "  end\n"
      "  object Empty: TWidget\n"
      "    Width = 0\n"
      "    Font.Name = 'Arial'\n"
      "  end\n"
      "end\n";
  EXPECT_EQ(WriteComponentText(&root), expected);
}

TEST(Streaming, DefinedPropertyStandsInForAPropertyThatIsGone) {
  auto root = Read(
      "object F: TTestRoot\n"
      "  object W: TWidget\n"
      "    OldWidth = 55\n"
      "  end\n"
      "end\n");
  // The old name is accepted on reading and its value lands in Width.
  EXPECT_EQ(W(root.get(), "W")->Width(), 55);
  String text = WriteComponentText(root.get());
  // This check has to stand beside the next one, because "OldWidth = 55" itself contains "Width =
  // 55" and would satisfy that search.
  EXPECT_EQ(text.find("OldWidth"), String::npos);
  EXPECT_NE(text.find("Width = 55"), String::npos);
}

TEST(Streaming, TextSyntaxVariants) {
  auto root = Read(
      "\xEF\xBB\xBFobject F: TTestRoot\r\n"
      "  object W: TWidget\r\n"
      "    Caption = 'a' +\n"
      "      'b'#13#10#20013'c'#$41\n"
      "    Width = $10\n"
      "    Ratio = 1.5E2\n"
      "    Price = 3\n"
      "    Accel = #65\n"
      "    Styles = []\n"
      "    Color = clTestRed\n"
      "    Visible = false\n"
      "    Items = <>\n"
      "    Buddy = nil\n"
      "    OnClick = nil\n"
      "    Blob = {\n"
      "      00 ff 7F\n"
      "      }\n"
      "    Lines = ('x' 'y' + 'z')\n"
      "  end\n"
      "end\n");
  TWidget* w = W(root.get(), "W");
  // The plus sign joins strings across lines, and character codes attach directly: #13#10 is the
  // line break, #20013 is 中 and #$41 is hexadecimal 65, the letter A.
  EXPECT_EQ(w->Caption, "ab\r\n中cA");
  EXPECT_EQ(w->Width(), 16);
  EXPECT_DOUBLE_EQ(w->Ratio, 150);
  // A whole number is accepted for a currency and scaled by 10000, so 3 becomes 30000.
  EXPECT_EQ(w->Price.Val, 30000);
  EXPECT_EQ(w->Accel, 'A');
  EXPECT_TRUE(w->Styles.Empty());
  EXPECT_EQ(w->Color, clTestRed);
  EXPECT_FALSE(w->Visible);
  // The length is given because the first byte is zero and would end a plain C string.
  EXPECT_EQ(w->Blob, String("\x00\xff\x7f", 3));
  // Strings side by side are separate entries, while a plus joins them: 'x' 'y' + 'z' gives "x"
  // and "yz".
  EXPECT_EQ(w->Lines()->Count(), 2);
  EXPECT_EQ(w->Lines()->Strings(1), "yz");
}

TEST(Streaming, LoadedRunsOnceForEachComponentAfterFixUps) {
  // The log is shared by all widgets, so entries left by earlier tests have to go before its exact
  // content is compared.
  TWidget::LoadedLog().clear();
  auto root = Read(
      "object F: TTestRoot\n"
      "  object A: TWidget\n"
      "    Buddy = B\n"
      "    object B: TWidget\n"
      "      Buddy = A\n"
      "    end\n"
      "  end\n"
      "end\n");
  TWidget* a = W(root.get(), "A");
  TWidget* b = W(root.get(), "B");
  // A names B before B exists, and B names A while A is still being read. BuddyAtLoaded shows what
  // was set when Loaded ran, so both links must be resolved before the first Loaded call.
  EXPECT_EQ(a->BuddyAtLoaded, b);
  EXPECT_EQ(b->BuddyAtLoaded, a);
  EXPECT_EQ(a->LoadedCount, 1);
  EXPECT_EQ(TWidget::LoadedLog(), (std::vector<String>{"A", "B"}));
  EXPECT_FALSE(a->ComponentState().Contains(csLoading));
  EXPECT_FALSE(a->ComponentState().Contains(csReading));
  EXPECT_FALSE(root->ComponentState().Contains(csLoading));
}

TEST(Streaming, ReferencesIntoAnotherLoadedRoot) {
  auto db = Read(
      "object DinDB: TTestRoot\n"
      "  object dsMenu: TWidget\n"
      "  end\n"
      "end\n");
  // A root that has been read can be found by name without regard to case, and this is what lets
  // another form refer to DinDB.dsMenu.
  EXPECT_EQ(FindGlobalComponent("dindb"), db.get());
  auto form = Read(
      "object frmMenu: TTestRoot\n"
      "  object grid: TWidget\n"
      "    Buddy = DinDB.dsMenu\n"
      "  end\n"
      "end\n");
  TWidget* grid = W(form.get(), "grid");
  EXPECT_EQ(grid->Buddy(), W(db.get(), "dsMenu"));
  // The data module goes first: the form forgets the reference.
  db.reset();
  // A stale pointer here would be used after its target was freed, so destroying the target must
  // clear the reference.
  EXPECT_EQ(grid->Buddy(), nullptr);
  EXPECT_EQ(FindGlobalComponent("DinDB"), nullptr);
}

TEST(Streaming, SecondInstanceOfARootGetsItsOwnName) {
  const char* text = "object frmTwice: TTestRoot\nend\n";
  auto first = Read(text);
  // The first root must still be alive here, since its name being taken is what leads to the _1
  // suffix.
  auto second = Read(text);
  EXPECT_EQ(first->Name(), "frmTwice");
  EXPECT_EQ(second->Name(), "frmTwice_1");
}

TEST(Streaming, InheritedFormAppliesAncestorThenDescendant) {
  ASSERT_NE(FindFormResource("TestBaseForm"), nullptr);
  ASSERT_NE(FindFormResource("ttestbaseform"), nullptr);
  // The form is registered under two names, and both must give the same text.
  EXPECT_EQ(*FindFormResource("TestBaseForm"), *FindFormResource("ttestbaseform"));
  TWidget::LoadedLog().clear();

  TTestDerivedForm form(nullptr);
  EXPECT_EQ(form.Name(), "TestDerived");
  EXPECT_EQ(form.Tag, 2);
  ASSERT_NE(form.pnlTop, nullptr);
  ASSERT_NE(form.btnOK, nullptr);
  ASSERT_NE(form.btnHelp, nullptr);
  // The four are pnlTop, btnOK and Helper from the ancestor plus btnHelp from the descendant. A
  // larger count would mean that an inherited entry had created a second component instead of
  // changing the existing one.
  EXPECT_EQ(form.ComponentCount(), 4);
  EXPECT_EQ(form.pnlTop->Caption, "Derived top");  // overridden
  EXPECT_EQ(form.pnlTop->Align, taTop);            // kept from the ancestor
  EXPECT_EQ(form.btnOK->Caption, "OK");
  EXPECT_EQ(form.btnOK->Left, 10);
  EXPECT_EQ(form.btnHelp->Parent(), form.pnlTop);  // added inside an inherited panel
  EXPECT_EQ(form.btnHelp->Left, 90);
  EXPECT_EQ(form.btnHelp->Buddy(), form.btnOK);
  EXPECT_EQ(W(&form, "Helper")->Buddy(), form.btnOK);

  form.btnOK->OnClick(form.btnOK);  // rebound by the descendant
  form.btnHelp->OnClick(form.btnHelp);
  EXPECT_EQ(form.Clicks, (std::vector<String>{"DerivedClick:btnOK", "ButtonClick:btnHelp"}));

  // A plain ancestor made afterwards must show none of the descendant's changes: btnOK still calls
  // ButtonClick, and there are three components.
  TTestBaseForm base(nullptr);
  EXPECT_EQ(base.Name(), "TestBase");
  base.btnOK->OnClick(base.btnOK);
  EXPECT_EQ(base.Clicks, (std::vector<String>{"ButtonClick:btnOK"}));
  EXPECT_EQ(base.ComponentCount(), 3);
}

// Every window of a kind reads the one parse of its form resource; a
// resource registered anew is what the next window reads, and one whose
// text does not parse fails each window made from it.
TEST(Streaming, AFormResourceRegisteredAnewIsReadAnew) {
  // Registered under the unit's name and the class's, as the build does.
  const String original = *FindFormResource("TTestBaseForm");
  auto registerText = [](const String& Text) {
    // Both names have to change together, or a lookup by the other name would still give the old
    // text.
    for (const char* name : {"TestBaseForm", "TTestBaseForm"}) RegisterFormResource(name, Text.data(), Text.size());
  };
  {
    // Two windows alive at once show that sharing the parse does not use it up: the second gets
    // its full set of values too.
    TTestBaseForm first(nullptr), second(nullptr);
    EXPECT_EQ(first.Tag, 1);
    EXPECT_EQ(second.Tag, 1);
    EXPECT_EQ(second.btnOK->Caption, "OK");
  }
  String changed = original;
  // Both strings are 7 characters long, so only the digit changes.
  changed.replace(changed.find("Tag = 1"), 7, "Tag = 7");
  registerText(changed);
  {
    TTestBaseForm base(nullptr);
    EXPECT_EQ(base.Tag, 7);
  }
  registerText("object TestBase: TTestBaseForm\n  Tag = \n");
  // The second attempt shows that the first failure leaves nothing behind that a later window
  // would take for a good parse.
  for (int i = 0; i < 2; ++i) EXPECT_THROW(TTestBaseForm(nullptr), EReadError) << "window " << i;
  // Other tests build this form as well, so the text copied at the start is put back.
  registerText(original);
  TTestBaseForm again(nullptr);
  EXPECT_EQ(again.Tag, 1);
}

// A collection declared again (by an inherited form, or twice in one file)
// replaces the items read before it, and with them the references those
// items were still waiting for: nothing may be written into a freed item.
TEST(Streaming, CollectionDeclaredAgainDropsTheReplacedItemsReferences) {
  // Pairs each item's caption with its target, in list order, so one comparison checks the number
  // of items, their order and their references.
  auto targets = [](TWidget* w) {
    std::vector<std::pair<String, TComponent*>> out;
    for (int i = 0; i < w->Items()->Count(); ++i)
      out.emplace_back(w->Items()->Items(i)->Caption, w->Items()->Items(i)->Target);
    return out;
  };
  using Targets = std::vector<std::pair<String, TComponent*>>;

  TTestBaseForm base(nullptr);
  EXPECT_EQ(targets(W(&base, "Helper")), (Targets{{"base ok", base.btnOK}, {"base top", base.pnlTop}}));

  // The ancestor's file gives Helper two items pointing at its components;
  // the descendant's declares the list again with one item. Read in one load
  // session, the ancestor's references are still waiting when their items go.
  for (bool ancestorLoads : {true, false}) {
    // The result must be the same for both values of the flag: one item pointing at btnHelp, with
    // nothing left of the ancestor's two.
    TTestDerivedForm form(nullptr, ancestorLoads);
    TWidget* helper = W(&form, "Helper");
    EXPECT_EQ(targets(helper), (Targets{{"help", form.btnHelp}})) << ancestorLoads;
    EXPECT_EQ(helper->Buddy(), form.btnOK) << ancestorLoads;  // a reference outside the list stays
  }

  auto twice = Read(
      "object Form1: TTestRoot\n"
      "  object a: TWidget\n"
      "  end\n"
      "  object W: TWidget\n"
      "    Items = <\n"
      "      item\n"
      "        Target = a\n"
      "      end\n"
      "      item\n"
      "        Target = a\n"
      "      end>\n"
      "    Items = <\n"
      "      item\n"
      "        Caption = 'second'\n"
      "        Target = W\n"
      "      end>\n"
      "  end\n"
      "end\n");
  TWidget* w = W(twice.get(), "W");
  // The first list leaves two references to a waiting when the second list replaces it. Only the
  // new item may remain, and its target is the very widget that holds the list.
  EXPECT_EQ(targets(w), (Targets{{"second", w}}));
}

TEST(Streaming, InlineFrameKeepsItsOwnComponents) {
  auto host = Read(
      "object Host: TTestRoot\n"
      "  inline Frame1: TTestBaseForm\n"
      "    Tag = 5\n"
      "    inherited pnlTop: TWidget\n"
      "      Caption = 'Inline top'\n"
      "      inherited btnOK: TWidget\n"
      "        OnClick = OtherClick\n"
      "      end\n"
      "    end\n"
      "  end\n"
      "end\n");
  auto* frame = static_cast<TTestBaseForm*>(host->FindComponent("Frame1"));
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->ComponentState().Contains(csInline));
  // The frame first gets its own form, where Tag is 1, and the host's text is then applied on top.
  EXPECT_EQ(frame->Tag, 5);
  // The frame's components are named within the frame, so the host does not find pnlTop and two
  // frames of one class would not clash.
  EXPECT_EQ(host->FindComponent("pnlTop"), nullptr);
  EXPECT_EQ(frame->pnlTop->Caption, "Inline top");
  EXPECT_EQ(frame->pnlTop->Align, taTop);
  // The host's file binds the frame's button to a handler of the host.
  frame->btnOK->OnClick(frame->btnOK);
  // OtherClick is looked up in the host, whose text names it, although the button belongs to the
  // frame.
  EXPECT_EQ(host->Clicks, (std::vector<String>{"OtherClick:btnOK"}));
  EXPECT_TRUE(frame->Clicks.empty());
}

TEST(Streaming, FileRoundTrip) {
  auto original = RichTree();
  String file = String(QUILLA_TEST_TMP) + "/rich.dfm";
  WriteComponentResFile(file, original.get());
  TTestRoot copy(nullptr);
  // This reads into a root that already exists, unlike the Read helper, which has one created from
  // the text.
  ReadComponentResFile(file, &copy);
  EXPECT_EQ(WriteComponentText(&copy), WriteComponentText(original.get()));
}

TEST(Streaming, BadInputIsReportedWithLineAndText) {
  struct Case {
    const char* what;
    String body;  // lines 2.. of a form whose line 1 is the root
    const char* message;
    bool classNotFound = false;
  } cases[] = {
      {"unknown class", "  object W: TNoSuchWidget\n  end\n", "Line 2: Class TNoSuchWidget not found", true},
      {"unknown property", "  object W: TWidget\n    Bogus = 1\n  end\n",
       "Line 3: Error reading W.Bogus: Property Bogus does not exist"},
      {"unknown sub-property", "  object W: TWidget\n    Font.Bogus = 1\n  end\n",
       "Line 3: Error reading W.Font.Bogus: Property Bogus does not exist"},
      {"string for integer", "  object W: TWidget\n    Left = 'abc'\n  end\n",
       "Line 3: Error reading W.Left: Invalid property value 'abc'"},
      {"integer out of range", "  object W: TWidget\n    Left = 99999999999\n  end\n",
       "Line 3: Error reading W.Left: Invalid property value 99999999999"},
      {"unknown enumeration", "  object W: TWidget\n    Align = taSideways\n  end\n",
       "Line 3: Error reading W.Align: Invalid property value taSideways"},
      {"unknown set element", "  object W: TWidget\n    Styles = [tsBold, tsWavy]\n  end\n",
       "Line 3: Error reading W.Styles: Invalid property element: tsWavy"},
      {"unknown handler", "  object W: TWidget\n    OnClick = NoSuchHandler\n  end\n",
       "Line 3: Error reading W.OnClick: Method 'NoSuchHandler' not found in TTestRoot"},
      {"handler of another signature", "  object W: TWidget\n    OnClick = KeyHandler\n  end\n",
       "Line 3: Error reading W.OnClick: Method 'KeyHandler' does not have the parameters of OnClick"},
      {"unterminated string", "  object W: TWidget\n    Caption = 'abc\n  end\n", "Line 3: Unterminated string"},
      {"unresolved reference", "  object W: TWidget\n    Buddy = Nobody\n  end\n",
       "Line 3: Error reading W.Buddy: Unresolved reference to 'Nobody'"},
      {"reference to the wrong class", "  object W: TWidget\n    Buddy = Form1\n  end\n",
       "Line 3: Error reading W.Buddy: Invalid property value 'Form1' (a TTestRoot, not a TWidget)"},
      {"duplicate name", "  object W: TWidget\n  end\n  object w: TWidget\n  end\n",
       "Line 4: A component named w already exists"},
      {"invalid name", "  object Bad_Näme: TWidget\n  end\n", "Line 2: Invalid character in form text (byte 195)"},
      {"missing ancestor", "  inherited X: TWidget\n  end\n", "Line 2: Ancestor for 'X' not found"},
      {"missing end", "  object W: TWidget\n", "Line 4: 'end' expected but end of file found"},
      {"odd binary", "  object W: TWidget\n    Blob = {0A0}\n  end\n",
       "Line 3: Invalid binary value: odd number of digits"},
      {"text for binary", "  object W: TWidget\n    Blob = 'x'\n  end\n",
       "Line 3: Binary data expected for property Blob but 'x' found"},
      {"wrong value in a defined list", "  object W: TWidget\n    Marks = (1 'a')\n  end\n",
       "Line 3: Integer expected but 'a' found"},
      {"list for a string", "  object W: TWidget\n    Caption = ('a')\n  end\n",
       "Line 3: Error reading W.Caption: Invalid property value (...)"},
      {"collection for a font", "  object W: TWidget\n    Font = <>\n  end\n",
       "Line 3: Error reading W.Font: Invalid property value <...>"},
      {"item of no collection", "  object W: TWidget\n    Items = <\n      item\n        Nope = 1\n      end>\n  end\n",
       "Line 5: Error reading W.Items[0].Nope: Property Nope does not exist"},
      {"not a component class", "  object W: TTestFont\n  end\n", "Line 2: TTestFont is not a component class"},
      {"stray token", "  object W: TWidget\n    Left 5\n  end\n", "Line 3: '=' expected but '5' found"},
  };
  for (const Case& c : cases) {
    String text = "object Form1: TTestRoot\n" + c.body + "end\n";
    try {
      Read(text);
      ADD_FAILURE() << c.what << ": read without error";
    } catch (const EClassNotFound& e) {
      // The flag ties each case to its exception type, so the right message in the wrong type
      // still fails.
      EXPECT_TRUE(c.classNotFound) << c.what;
      EXPECT_EQ(e.Message, c.message) << c.what;
    } catch (const EReadError& e) {
      EXPECT_FALSE(c.classNotFound) << c.what;
      EXPECT_EQ(e.Message, c.message) << c.what;
    }
  }
  // A failed read leaves no root behind to be found by name.
  EXPECT_EQ(FindGlobalComponent("Form1"), nullptr);
}

TEST(Streaming, MutatedFormFilesNeverCrash) {
  String sample = WriteComponentText(RichTree().get());
  // A fixed seed gives the same 3000 texts on each run, so a failure can be repeated.
  std::mt19937 random(20240611);
  // These characters carry meaning in the form syntax, so an inserted one is likely to disturb the
  // structure and not just a value.
  const char alphabet[] = "abcXYZ019 =.'#$+-()[]<>{}:\n\t_";
  int read = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    String text = sample;
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      // The loop condition keeps the text non-empty here; a remainder by zero would be undefined.
      size_t at = random() % text.size();
      switch (random() % 4) {
        case 0: text.erase(at, 1 + random() % 8); break;
        // The subtraction leaves out the zero byte that ends the alphabet string.
        case 1: text.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]); break;
        case 2: text[at] = static_cast<char>(random() % 256); break;
        case 3: {
          size_t from = random() % text.size();
          // Copies up to 39 characters from elsewhere in the text, which can repeat names, headers
          // or stray end marks.
          text.insert(at, text.substr(from, random() % 40));
          break;
        }
      }
    }
    try {
      // A damaged text may still be valid, and then the root that was read has to be freed.
      delete ReadComponentText(text);
      ++read;
    } catch (const EReadError&) {
      ++refused;
    } catch (const EFilerError&) {
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  // An exception of another type would leave the loop and fail the test, so reaching this sum
  // means that each round ended in a tree or a known error.
  EXPECT_EQ(read + refused, 3000);
}

TEST(Streaming, PersistentWithItsOwnStreamedData) {
  TTestRoot root(nullptr);
  root.SetName("F");
  auto* tree = new TTestTree(&root);
  tree->SetName("Tree1");
  tree->Nodes()->Texts = {"Menu", "菜单", ""};
  String text = WriteComponentText(&root);
  // The object writes its own version and binary data under its property name, and the text must
  // show the two in this order.
  EXPECT_NE(text.find("    Nodes.StreamVersion = 1\n    Nodes.Data = {\n"), String::npos) << text;
  TTestRoot copy(nullptr);
  ReadComponentText(text, &copy);
  auto* tree2 = static_cast<TTestTree*>(copy.FindComponent("Tree1"));
  EXPECT_EQ(tree2->Nodes()->VersionRead, 1);
  EXPECT_EQ(tree2->Nodes()->Texts, tree->Nodes()->Texts);
}

TEST(Streaming, DataModuleFromItsFormFile) {
  // The module is held by a plain pointer because the test deletes it midway and then checks that
  // its name can no longer be found.
  auto* module = new TTestModule(nullptr);
  EXPECT_EQ(module->Name(), "TestDB");
  EXPECT_EQ(module->Created, 1);
  ASSERT_NE(module->dsMenu, nullptr);
  EXPECT_EQ(module->dsMenu->Left, 40);
  EXPECT_EQ(module->DesignHeight, 150);
  EXPECT_EQ(FindGlobalComponent("TestDB"), module);
  String text = WriteComponentText(module);
  // The indentation tells the levels apart: two spaces for the module's own values, four for those
  // of a component inside it.
  EXPECT_NE(text.find("  Left = 192\n  Top = 107\n  Height = 150\n  Width = 215\n"), String::npos) << text;
  EXPECT_NE(text.find("    Left = 40\n    Width = 0\n"), String::npos) << text;
  EXPECT_NE(text.find("    Top = 8\n"), String::npos) << text;
  EXPECT_NE(text.find("OnCreate = ModuleCreate"), String::npos);
  delete module;
  EXPECT_EQ(FindGlobalComponent("TestDB"), nullptr);

  // A module class without a form file says so.
  TNoFormModule bare(nullptr);
  try {
    // Constructing the bare module succeeds; the error comes from this explicit load and names the
    // class.
    bare.InitFromResource();
    ADD_FAILURE();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message, "Resource TNoFormModule not found");
  }
}

namespace {
// A component with one published variant.
class TVariantBox : public TComponent {
  QUILLA_CLASS(TVariantBox, TComponent)
 public:
  using TComponent::TComponent;
  TPropVariant Value;
};
}  // namespace

// Publishing ties the name used in form text to the field, so the reader and writer can reach it.
QUILLA_PUBLISHED(TVariantBox, Property("Value", &Self::Value))

// A variant is written as the form format writes its kind and reads back as
// the same kind and value; an unassigned one is not written.
TEST(Streaming, VariantPropertyRoundTripsEveryKind) {
  using V = TPropVariant;
  // Callers leave the fields a kind does not use at zero or empty, so that they match when whole
  // values are compared.
  auto make = [](V::TKind kind, int64_t i, double f, const char* s) {
    V v;
    v.Kind = kind;
    v.Int = i;
    v.Float = f;
    v.Str = s;
    return v;
  };
  struct Case {
    V value;
    const char* written;
  } cases[] = {
      {make(V::pvNull, 0, 0, ""), "Value = Null"},
      {make(V::pvInteger, 42, 0, ""), "Value = 42"},
      {make(V::pvInteger, INT64_C(-9000000000), 0, ""), "Value = -9000000000"},
      {make(V::pvFloat, 0, 2.0, ""), "Value = 2.0"},  // a float, not the integer 2
      {make(V::pvFloat, 0, -0.1, ""), "Value = -0.1"},
      {make(V::pvSingle, 0, 1.5, ""), "Value = 1.5s"},
      {make(V::pvCurrency, 123456, 0, ""), "Value = 12.3456c"},
      {make(V::pvCurrency, 50000, 0, ""), "Value = 5.0c"},
      {make(V::pvDate, 0, 45000.75, ""), "Value = 45000.75d"},
      {make(V::pvBoolean, 1, 0, ""), "Value = True"},
      {make(V::pvBoolean, 0, 0, ""), "Value = False"},
      {make(V::pvString, 0, 0, "it's 快餐"), "Value = 'it''s 快餐'"},
      {make(V::pvString, 0, 0, ""), "Value = ''"},
  };
  // The written form has to show the kind as well as the value: 2.0 keeps its point to stay a
  // float, and the endings s, c and d mark single, currency and date. Raw currency 50000 becomes
  // 5.0c.
  for (const Case& c : cases) {
    TVariantBox box(nullptr);
    box.SetName("Box");
    box.Value = c.value;
    const String text = WriteComponentText(&box);
    EXPECT_EQ(text, "object Box: TVariantBox\n  " + String(c.written) + "\nend\n");
    TVariantBox back(nullptr);
    ReadComponentText(text, &back);
    EXPECT_EQ(back.Value, c.value) << c.written;
  }
  TVariantBox unassigned(nullptr);
  unassigned.SetName("Box");
  EXPECT_EQ(WriteComponentText(&unassigned), "object Box: TVariantBox\nend\n");
  // Read as written by hand: nil clears, and a float of the platform's
  // long form stays a float.
  TVariantBox box(nullptr);
  // The kind is set beforehand so that reading nil has something to clear.
  box.Value.Kind = V::pvInteger;
  ReadComponentText("object Box: TVariantBox\n  Value = nil\nend\n", &box);
  EXPECT_EQ(box.Value.Kind, V::pvUnassigned);
  ReadComponentText("object Box: TVariantBox\n  Value = 1.000000000000000000\nend\n", &box);
  EXPECT_EQ(box.Value, make(V::pvFloat, 0, 1.0, ""));
  // A set, an unknown word and a list are not variant values; words are accepted only when known,
  // as Null and nil are.
  for (const char* bad : {"[a]", "Nothing", "(1 2)"})
    EXPECT_THROW(ReadComponentText(String("object Box: TVariantBox\n  Value = ") + bad + "\nend\n", &box), EReadError)
        << bad;
}
