/*
 * Tests how published members are found and used by name at run time: property lists, typed reads
 * and writes, defaults and stored rules, events, enumeration names and the class registry. Two
 * local descendants of TWidget show what happens when a class publishes properties again or has no
 * table at all. Most tests build their objects on the stack and compare access by name with the
 * plain C++ members. The class registry is shared by the whole process, so a test that changes it
 * has to put it back.
 */
#include "classes/TypInfo.h"

#include <gtest/gtest.h>

#include "TestComponents.h"

namespace {

// A descendant that publishes Width again with a default and adds one more.
class TWideWidget : public TWidget {
  QUILLA_CLASS(TWideWidget, TWidget)
 public:
  // Matches the default of 100 in the published table below, so a fresh object counts as having
  // its default width.
  explicit TWideWidget(TComponent* AOwner) : TWidget(AOwner) { SetWidth(100); }
  int Extra = 0;
  int Odd = 0;
};

// Stored rules given as functions of the object, of a const object and of
// an ancestor.
bool ExtraStored(const TWideWidget* W) { return W->Extra > 10; }
bool OddStored(TWideWidget* W) { return W->Odd % 2 == 1; }
bool LeftStored(const TWidget* W) { return W->Left != 5; }

// A rule that is not a bool nor a predicate must not compile: a pointer
// would convert to `true`.
template <class X>
concept StoredAccepts = requires(X x) { Property("Extra", &TWideWidget::Extra).Stored(x); };
// The concepts only ask whether the Stored call would compile; nothing is run. Breaking one of
// these rules therefore stops the build instead of failing a test.
static_assert(StoredAccepts<bool>);
static_assert(StoredAccepts<bool (*)(const TWideWidget*)>);
static_assert(!StoredAccepts<int>);
static_assert(!StoredAccepts<const char*>);
// A pointer to a pointer is not an object pointer, so a predicate with the right result type is
// still refused.
static_assert(!StoredAccepts<bool (*)(const TComponent**)>);
template <class X>
concept RepublishStoredAccepts = requires(X x) { Republish("Width").Stored(x); };
static_assert(RepublishStoredAccepts<bool>);
// Republish is given only a property name, with no member pointer that names a class, and here it
// takes a constant but not a predicate.
static_assert(!RepublishStoredAccepts<bool (*)(const TWideWidget*)>);

// A class with no published table of its own.
class TPlainWidget : public TWidget {
  QUILLA_CLASS(TPlainWidget, TWidget)
 public:
  using TWidget::TWidget;
};

}  // namespace

// Left2 is a second name for the inherited Left field. It carries its own stored rule and leaves
// the entry for Left untouched.
QUILLA_PUBLISHED(TWideWidget,
  Republish("Width").Default(100),
  Republish("Visible").Stored(false),
  Property("Extra", &Self::Extra).Stored(&ExtraStored),
  Property("Odd", &Self::Odd).Stored(&OddStored),
  Property("Left2", &Self::Left).Stored(&LeftStored))
QUILLA_IMPLEMENT_CLASS(TPlainWidget)

TEST(TypInfo, PropertiesComeInheritedFirstInPublishedOrder) {
  std::vector<String> names;
  // Name and Tag come first because TComponent publishes them; TWidget's own properties follow in
  // table order.
  for (PPropInfo p : GetPropList(classid(TWidget))) names.push_back(p->Name);
  std::vector<String> expected{"Name",  "Tag",     "Left",  "Width", "Visible", "Accel", "Big",
                               "Ratio", "Price",   "When",  "Caption", "Align", "Styles", "Color",
                               "Font",  "Lines",   "Items", "Buddy", "OnClick", "OnKey"};
  EXPECT_EQ(names, expected);
}

TEST(TypInfo, RepublishedPropertyKeepsItsPlaceWithTheNewDefault) {
  TPropList list = GetPropList(classid(TWideWidget));
  // TWidget lists 20 properties, and Extra, Odd and Left2 make 23. Width and Visible are replaced
  // in place and add nothing, so Width stays at index 3 and Extra is the first new one at 20. The
  // assertion stops the test before a short list could be indexed.
  ASSERT_EQ(list.size(), 23u);
  EXPECT_EQ(list[3]->Name, "Width");
  EXPECT_EQ(list[3]->Default, 100);
  EXPECT_EQ(list[20]->Name, "Extra");
  // The ancestor's entry must stay as it was: republishing in a descendant may not change it.
  EXPECT_EQ(GetPropInfo(classid(TWidget), "Width")->Default, NoDefault);

  TWideWidget w(nullptr);
  EXPECT_FALSE(GetPropInfo(&w, "Visible")->IsStored(&w));
  EXPECT_TRUE(IsDefaultPropertyValue(&w, GetPropInfo(&w, "Width")));
  // The inherited accessors still work through the republished entry.
  SetOrdProp(&w, "Width", 7);
  EXPECT_EQ(w.Width(), 7);
  // A class without a table of its own answers with its ancestor's.
  TPlainWidget plain(nullptr);
  EXPECT_TRUE(IsPublishedProp(&plain, "Caption"));
}

TEST(TypInfo, StoredRulesGivenAsFunctionsAreAskedEachTime) {
  TWideWidget w(nullptr);
  PPropInfo extra = GetPropInfo(&w, "Extra");
  PPropInfo odd = GetPropInfo(&w, "Odd");
  PPropInfo left = GetPropInfo(&w, "Left2");
  // With all three fields at 0, Extra is not above 10 and Odd is even, so neither is stored, while
  // Left differs from 5 and is. The values set below turn each answer round through the same
  // property pointers.
  EXPECT_FALSE(extra->IsStored(&w));
  EXPECT_FALSE(odd->IsStored(&w));
  EXPECT_TRUE(left->IsStored(&w));
  w.Extra = 11;
  w.Odd = 3;
  w.Left = 5;
  EXPECT_TRUE(extra->IsStored(&w));
  EXPECT_TRUE(odd->IsStored(&w));
  EXPECT_FALSE(left->IsStored(&w));
}

TEST(TypInfo, KindsOfProperties) {
  struct Case {
    const char* name;
    TTypeKind kind;
  } cases[] = {{"Name", tkLString},   {"Tag", tkInteger},   {"Visible", tkEnumeration}, {"Accel", tkChar},
               {"Big", tkInt64},      {"Ratio", tkFloat},   {"Price", tkFloat},         {"When", tkFloat},
               {"Align", tkEnumeration}, {"Styles", tkSet}, {"Color", tkInteger},      {"Font", tkClass},
               {"Buddy", tkClass},    {"OnClick", tkMethod}, {"OnKey", tkMethod}};
  TWidget w(nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(PropType(&w, c.name), c.kind) << c.name;
    EXPECT_TRUE(PropIsType(&w, c.name, c.kind)) << c.name;
  }
  // Looks up "font" in lower case, as property names are matched without regard to case.
  EXPECT_EQ(GetPropInfo(&w, "font")->PropType->ClassType(), classid(TTestFont));
  // The kinds act as a filter: a property that exists but has another kind gives null, just like a
  // missing one.
  EXPECT_EQ(GetPropInfo(&w, "Align", TTypeKinds{tkInteger}), nullptr);
  EXPECT_NE(GetPropInfo(&w, "Align", TTypeKinds{tkEnumeration}), nullptr);
  EXPECT_EQ(GetPropList(&w, tkMethods).size(), 2u);
}

TEST(TypInfo, ReadAndWriteByName) {
  TWidget w(nullptr);
  TWidget other(nullptr);
  SetStrProp(&w, "Caption", "按钮");
  EXPECT_EQ(w.Caption, "按钮");
  EXPECT_EQ(GetStrProp(&w, "caption"), "按钮");

  SetOrdProp(&w, "Left", -12);
  EXPECT_EQ(GetOrdProp(&w, "Left"), -12);
  // A bool can be written as an ordinal, and further down as an enumeration value by name.
  SetOrdProp(&w, "Visible", 0);
  EXPECT_FALSE(w.Visible);
  SetOrdProp(&w, "Accel", 'K');
  EXPECT_EQ(w.Accel, 'K');

  // Case is ignored on the way in, but reading gives back the declared spelling.
  SetEnumProp(&w, "Align", "TACLIENT");
  EXPECT_EQ(w.Align, taClient);
  EXPECT_EQ(GetEnumProp(&w, "Align"), "taClient");
  SetEnumProp(&w, "Visible", "True");
  EXPECT_TRUE(w.Visible);

  // Spaces after commas are accepted on input but not produced on output, and brackets appear only
  // when the last argument asks for them.
  SetSetProp(&w, "Styles", "[tsItalic, tsStrikeOut]");
  EXPECT_EQ(w.Styles, (TTestStyles{tsItalic, tsStrikeOut}));
  EXPECT_EQ(GetSetProp(&w, "Styles"), "tsItalic,tsStrikeOut");
  EXPECT_EQ(GetSetProp(&w, "Styles", true), "[tsItalic,tsStrikeOut]");
  SetSetProp(&w, "Styles", "[]");
  EXPECT_TRUE(w.Styles.Empty());

  // Too large for 32 bits, so a value cut short on the way would show.
  SetInt64Prop(&w, "Big", INT64_C(9000000000));
  EXPECT_EQ(GetInt64Prop(&w, "Big"), INT64_C(9000000000));

  SetFloatProp(&w, "Ratio", 2.5);
  EXPECT_DOUBLE_EQ(w.Ratio, 2.5);
  SetFloatProp(&w, "Price", 12.3456);
  // Currency holds ten-thousandths as an integer, so 12.3456 becomes 123456.
  EXPECT_EQ(w.Price.Val, 123456);
  EXPECT_DOUBLE_EQ(GetFloatProp(&w, "Price"), 12.3456);

  SetObjectProp(&w, "Buddy", &other);
  EXPECT_EQ(w.Buddy(), &other);
  EXPECT_EQ(GetObjectProp(&w, "Buddy"), &other);
  // The class argument sets what the object must be. Buddy holds a TWidget, which is not a
  // TTestRoot, so the answer is null and not an exception.
  EXPECT_EQ(GetObjectProp(&w, "Buddy", classid(TTestRoot)), nullptr);
  EXPECT_EQ(GetObjectProp(&w, "Font"), w.Font());
}

TEST(TypInfo, MisuseRaisesPropertyErrors) {
  TWidget w(nullptr);
  // A component but not a TWidget, so it is a wrong value for Buddy.
  TTestRoot root(nullptr);
  struct Case {
    const char* what;
    std::function<void()> action;
    const char* message;
  } cases[] = {
      {"unknown", [&] { GetOrdProp(&w, "Nope"); }, "Property Nope does not exist"},
      {"string as ordinal", [&] { GetOrdProp(&w, "Caption"); }, "Invalid property type"},
      {"ordinal as string", [&] { SetStrProp(&w, "Left", "1"); }, "Invalid property type"},
      {"bad enum", [&] { SetEnumProp(&w, "Align", "taNowhere"); }, "Invalid property element: taNowhere"},
      {"bad set", [&] { SetSetProp(&w, "Styles", "[tsBold, tsWavy]"); }, "Invalid property element: tsWavy"},
      {"wrong class", [&] { SetObjectProp(&w, "Buddy", &root); }, "Invalid property value"},
      {"float as method", [&] { GetMethodProp(&w, "Ratio"); }, "Invalid property type"},
  };
  for (const Case& c : cases) {
    try {
      c.action();
      // Does not end the test, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const EPropertyError& e) {
      EXPECT_EQ(e.Message, c.message) << c.what;
    }
  }
}

TEST(TypInfo, EventsByNameAndPublishedMethods) {
  TTestRoot root(nullptr);
  // Declared after its owner, so it is destroyed before it.
  TWidget w(&root);
  w.SetName("Button1");

  TMethod click = MethodAddress(&root, "buttonclick");
  ASSERT_NE(click.Code, nullptr);
  // A method value is a code pointer together with the object to call it on, here root and not the
  // widget that fires the event.
  EXPECT_EQ(click.Data, &root);
  SetMethodProp(&w, "OnClick", click);
  w.OnClick(&w);
  ASSERT_EQ(root.Clicks.size(), 1u);
  EXPECT_EQ(root.Clicks[0], "ButtonClick:Button1");
  EXPECT_EQ(GetMethodProp(&w, "OnClick"), click);
  EXPECT_EQ(MethodName(classid(TTestRoot), click), "ButtonClick");

  // A handler with var parameters.
  SetMethodProp(&w, "OnKey", MethodAddress(&root, "KeyHandler"));
  // Any value but 0 would do: KeyHandler sets the key to 0, which shows that the reference reaches
  // the caller's variable.
  int key = 13;
  w.OnKey(&w, key);
  EXPECT_EQ(key, 0);

  // The signature travels with the published method and with the event type.
  EXPECT_EQ(FindPublishedMethod(classid(TTestRoot), "ButtonClick")->Sig,
            GetPropInfo(&w, "OnClick")->PropType->MethodSig);
  EXPECT_NE(FindPublishedMethod(classid(TTestRoot), "KeyHandler")->Sig,
            GetPropInfo(&w, "OnClick")->PropType->MethodSig);
  // An unknown method name gives an empty method, whereas an unknown property name raises an
  // error.
  EXPECT_EQ(MethodAddress(&root, "Missing").Code, nullptr);

  SetMethodProp(&w, "OnClick", TMethod{});
  EXPECT_FALSE(w.OnClick.Assigned());
  w.OnClick(&w);  // an empty event does nothing
}

TEST(TypInfo, DefaultsAndStoredRules) {
  TWidget w(nullptr);
  auto isDefault = [&](const char* name) { return IsDefaultPropertyValue(&w, GetPropInfo(&w, name)); };
  EXPECT_TRUE(isDefault("Left"));
  EXPECT_TRUE(isDefault("Visible"));
  EXPECT_TRUE(isDefault("Styles"));
  EXPECT_TRUE(isDefault("Color"));
  EXPECT_TRUE(isDefault("Caption"));  // empty strings are not written
  EXPECT_TRUE(isDefault("Ratio"));    // nor zero numbers
  EXPECT_FALSE(isDefault("Width"));   // no default: always written
  w.Styles = {};
  EXPECT_FALSE(isDefault("Styles"));  // the default set differs from empty
  w.Left = 3;
  EXPECT_FALSE(isDefault("Left"));

  PPropInfo caption = GetPropInfo(&w, "Caption");
  // An empty caption counts as a default value and yet its stored rule says yes, as the rule only
  // refuses "-". The two checks are independent.
  EXPECT_TRUE(caption->IsStored(&w));
  w.Caption = "-";
  EXPECT_FALSE(caption->IsStored(&w));
  EXPECT_FALSE(GetPropInfo(&w, "Name")->IsStored(&w));
}

TEST(TypInfo, EnumerationNamesAndIntegerIdentifiers) {
  EXPECT_EQ(GetEnumName(taBottom), "taBottom");
  // The null pointer is there only for its type, which selects the enumeration.
  const TTypeInfo* align = QuillaTypeInfo(static_cast<TTestAlign*>(nullptr));
  EXPECT_EQ(align->Name, "TTestAlign");
  // Four names numbered from 0, so the highest value is 3.
  EXPECT_EQ(align->MaxValue, 3);
  EXPECT_EQ(GetEnumValue(align, "taclient"), 3);
  // The whole identifier is needed, prefix included; -1 means not found.
  EXPECT_EQ(GetEnumValue(align, "client"), -1);
  EXPECT_EQ(GetEnumName(align, 9), "");

  int64_t v = 0;
  EXPECT_TRUE(IdentToInt(TestColorInfo, "cltestred", v));
  EXPECT_EQ(v, clTestRed);
  String ident;
  EXPECT_TRUE(IntToIdent(TestColorInfo, clTestWindow, ident));
  EXPECT_EQ(ident, "clTestWindow");
  EXPECT_FALSE(IntToIdent(TestColorInfo, 12345, ident));
}

TEST(TypInfo, ClassRegistryCreatesByName) {
  EXPECT_EQ(GetClass("twidget"), classid(TWidget));
  EXPECT_EQ(FindClass("TTestItem"), classid(TTestItem));
  // GetClass answers null for an unknown name, while FindClass raises an exception.
  EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
  try {
    FindClass("TNoSuchClass");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message, "Class TNoSuchClass not found");
  }

  TTestRoot root(nullptr);
  // The second argument becomes the new component's owner, which the count and the first entry of
  // root confirm.
  TObject* obj = CreateObjectOf(FindClass("TWidget"), &root);
  ASSERT_NE(obj, nullptr);
  EXPECT_TRUE(obj->InheritsFrom(classid(TWidget)));
  EXPECT_EQ(root.ComponentCount(), 1);
  EXPECT_EQ(root.Components(0), obj);

  TTestItems items(nullptr);
  // With a collection as the owner, the new item is added to it.
  TObject* item = CreateObjectOf(classid(TTestItem), &items);
  EXPECT_EQ(items.Count(), 1);
  EXPECT_EQ(items.Items(0), item);
  // A collection needs its item class: it cannot be made from nothing.
  EXPECT_THROW(CreateObjectOf(classid(TCollection), nullptr), EInvalidOperation);

  UnRegisterClass(classid(TPlainWidget));
  EXPECT_EQ(GetClass("TPlainWidget"), nullptr);
  // Registers the class again, both to test RegisterClasses and to leave the registry as other
  // tests expect it.
  RegisterClasses({classid(TPlainWidget)});
  EXPECT_EQ(GetClass("TPlainWidget"), classid(TPlainWidget));
}

TEST(TypInfo, ClassNamesAreTestedAlongTheAncestry) {
  TWideWidget w(nullptr);
  EXPECT_TRUE(ClassNameInherits(&w, "twidget"));
  EXPECT_TRUE(ClassNameInherits(&w, "TComponent"));
  EXPECT_TRUE(ClassNameInherits(&w, "TObject"));
  EXPECT_FALSE(ClassNameInherits(&w, "TTestRoot"));
  // A null object inherits from nothing, not even TObject, and is answered without an exception.
  EXPECT_FALSE(ClassNameInherits(static_cast<TObject*>(nullptr), "TObject"));
  EXPECT_TRUE(w.ClassNameIs("TWIDEWIDGET"));
}
