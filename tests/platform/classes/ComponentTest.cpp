/*
 * Checks the component tree (owners, names, notifications, references, published fields) and the
 * collections of items that components hold. TProbe writes down what it hears and when it is
 * destroyed, and the tests compare these records with the exact order expected. Its log and last
 * state are static, as they are read after the probes are gone, so a test that reads the log
 * clears it first. The collection tests work on the items of a TWidget and on the list of updates
 * those items keep.
 */
#include "classes/Component.h"
#include "classes/ComponentRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "TestComponents.h"

namespace {

// Records its destruction and every notification it hears.
class TProbe : public TComponent {
  QUILLA_CLASS(TProbe, TComponent)
 public:
  // The base constructor has already entered the probe with its owner when the name is set, so the
  // notice of its insertion carries an empty name.
  explicit TProbe(TComponent* AOwner, String name = {}) : TComponent(AOwner) {
    if (!name.empty()) SetName(name);
  }
  // This body runs before the base class destructor, so the name and state can still be read, and
  // an owner's entry comes before those of the components it frees.
  ~TProbe() override {
    StateAtDestruction = ComponentState();
    Log().push_back("free " + Name());
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    Heard.push_back((Operation == opInsert ? "insert " : "remove ") + AComponent->Name());
    // Drops the pointer as soon as the watched component announces its removal, as a user of a
    // foreign component has to.
    if (Operation == opRemove && AComponent == Watched) Watched = nullptr;
  }
  static std::vector<String>& Log() {
    static std::vector<String> log;
    return log;
  }
  std::vector<String> Heard;
  TComponent* Watched = nullptr;
  // Holds the state of the probe destroyed last, whichever that was.
  static inline TComponentState StateAtDestruction;
};

}  // namespace

QUILLA_IMPLEMENT_CLASS(TProbe)

TEST(Component, OwnerFreesItsComponentsLastFirst) {
  TProbe::Log().clear();
  auto* owner = new TProbe(nullptr, "Owner");
  new TProbe(owner, "A");
  auto* b = new TProbe(owner, "B");
  new TProbe(b, "B1");
  new TProbe(owner, "C");
  EXPECT_EQ(owner->ComponentCount(), 3);
  owner->Free();
  // Owner holds A, B and C and frees them from the back: C, then B, which frees its own B1, then
  // A. Each destructor logs before its children go.
  std::vector<String> expected{"free Owner", "free C", "free B", "free B1", "free A"};
  EXPECT_EQ(TProbe::Log(), expected);
  // A was destroyed last, so this is its state: the flag was already set when its destructor
  // began.
  EXPECT_TRUE(TProbe::StateAtDestruction.Contains(csDestroying));
}

TEST(Component, FreeingAComponentTakesItFromItsOwner) {
  // An owner on the stack frees what it still holds at the end of the test, so b needs no delete.
  TProbe owner(nullptr, "Owner");
  auto* a = new TProbe(&owner, "A");
  auto* b = new TProbe(&owner, "B");
  EXPECT_EQ(b->ComponentIndex(), 1);
  delete a;
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), b);
  // The gap closes: b moves from index 1 to 0, and index 1 is out of range below.
  EXPECT_EQ(b->ComponentIndex(), 0);
  EXPECT_THROW(owner.Components(1), EListError);
  EXPECT_EQ(owner.FindComponent("A"), nullptr);
}

TEST(Component, NamesAreValidatedAndUniqueAmongSiblings) {
  TProbe owner(nullptr, "Owner");
  TProbe* a = new TProbe(&owner, "Edit1");
  TProbe* b = new TProbe(&owner);
  struct Case {
    const char* name;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"1Edit", "'1Edit' is not a valid component name"},
      {"Edit 2", "'Edit 2' is not a valid component name"},
      {"编辑", "'编辑' is not a valid component name"},
      {"edit1", "A component named edit1 already exists"},
      {"Edit2", nullptr},
      {"_x9", nullptr},
      {"", nullptr},
  };
  // Both outcomes are checked: a name wrongly accepted fails in the try part, one wrongly refused
  // in the catch part. "edit1" is refused although the sibling is called Edit1, as names are
  // compared without regard to case. The last case leaves b unnamed.
  for (const Case& c : cases) {
    try {
      b->SetName(c.name);
      EXPECT_EQ(c.error, nullptr) << c.name;
      EXPECT_EQ(b->Name(), c.name);
    } catch (const EComponentError& e) {
      ASSERT_NE(c.error, nullptr) << c.name;
      EXPECT_EQ(e.Message, c.error);
    }
  }
  // The same component may change the case of its own name.
  a->SetName("EDIT1");
  // The lookup ignores case as well: the component is now called EDIT1.
  EXPECT_EQ(owner.FindComponent("edit1"), a);
  // Unnamed components do not clash, and an owner of another tree is no sibling.
  new TProbe(&owner);
  TProbe stranger(nullptr, "EDIT1");
  EXPECT_EQ(stranger.Name(), "EDIT1");
  // Moving a component into an owner that has its name fails.
  EXPECT_THROW(owner.InsertComponent(&stranger), EComponentError);
  // The refused insertion must leave no owner behind, or the owner would later try to free an
  // object that lives on the stack.
  EXPECT_EQ(stranger.Owner(), nullptr);
}

TEST(Component, OwnerAndSiblingsHearOfInsertAndRemove) {
  TProbe owner(nullptr, "Owner");
  auto* a = new TProbe(&owner, "A");
  auto* b = new TProbe(&owner, "B");
  EXPECT_EQ(owner.Heard, (std::vector<String>{"insert ", "insert "}));  // unnamed while constructed
  // A hears of B's insertion but not of its own, while the owner hears of both.
  EXPECT_EQ(a->Heard, (std::vector<String>{"insert "}));
  // Removing does not free: b is without an owner until it is inserted again, which also hands the
  // duty to free it back to owner.
  owner.RemoveComponent(b);
  EXPECT_EQ(b->Owner(), nullptr);
  EXPECT_EQ(a->Heard.back(), "remove B");
  owner.InsertComponent(b);
  EXPECT_EQ(b->Owner(), &owner);
  EXPECT_EQ(a->Heard.back(), "insert B");
  b->SetComponentIndex(0);
  EXPECT_EQ(owner.Components(0), b);
}

TEST(Component, FreeNotificationAcrossOwners) {
  auto* formA = new TProbe(nullptr, "FormA");
  auto* formB = new TProbe(nullptr, "FormB");
  auto* source = new TProbe(formA, "Source");
  auto* user = new TProbe(formB, "User");
  user->Watched = source;
  // The two have different owners, so without this call user would not hear of the end of source.
  // The component watched is the one called, the listener is the argument.
  source->FreeNotification(user);
  EXPECT_TRUE(source->ComponentState().Contains(csFreeNotification));
  delete source;
  EXPECT_EQ(user->Watched, nullptr);
  EXPECT_EQ(user->Heard.back(), "remove Source");

  // The watcher goes first: the watched one must not call it later.
  auto* source2 = new TProbe(formA, "Source2");
  auto* user2 = new TProbe(formB, "User2");
  source2->FreeNotification(user2);
  delete user2;
  delete source2;  // would touch freed memory if user2 were still listed

  // RemoveFreeNotification ends the arrangement.
  auto* source3 = new TProbe(formA, "Source3");
  // Emptied because the notices from the steps above would hide whether a new one arrives.
  user->Heard.clear();
  source3->FreeNotification(user);
  source3->RemoveFreeNotification(user);
  delete source3;
  EXPECT_TRUE(user->Heard.empty());
  delete formA;
  delete formB;
}

TEST(Component, ReferencePropertiesAreClearedWhenTheTargetIsFreed) {
  TTestRoot formA(nullptr);
  TTestRoot formB(nullptr);
  auto* target = new TWidget(&formA);
  auto* holder = new TWidget(&formB);
  auto* sibling = new TWidget(&formA);
  holder->SetBuddy(target);
  sibling->SetBuddy(target);
  // The holder sits on another form and depends on this registration to learn that its buddy goes.
  target->FreeNotification(holder);
  target->FreeNotification(sibling);  // same owner: heard through the owner
  delete target;
  EXPECT_EQ(holder->Buddy(), nullptr);
  EXPECT_EQ(sibling->Buddy(), nullptr);
}

// A reference held by something that is no component, to a component on
// its own form or on another, freed alone or with its form, or outliving
// its holder: it becomes nothing exactly when its target goes, and a
// target it left no longer reaches it.
TEST(ComponentRef, BecomesNothingWhenItsTargetGoesWhoeverOwnsIt) {
  // Says what goes first: the target alone, the form that owns it, the reference, or the target
  // after the reference has moved on to another component.
  enum Freeing { TargetAlone, TargetsForm, HolderFirst, Retargeted };
  struct Case {
    const char* name;
    bool sameForm;
    Freeing freeing;
  };
  const Case cases[] = {
      {"on its own form, freed alone", true, TargetAlone},
      {"on another form, freed alone", false, TargetAlone},
      {"freed with its own form", true, TargetsForm},
      {"freed with another form", false, TargetsForm},
      {"its holder gone first", false, HolderFirst},
      {"left for another before it goes", false, Retargeted},
  };
  for (const Case& k : cases) {
    auto* home = new TProbe(nullptr, "Home");
    auto* away = new TProbe(nullptr, "Away");
    TProbe* targetForm = k.sameForm ? home : away;
    auto* target = new TProbe(targetForm, "Target");
    auto* other = new TProbe(home, "Other");
    int gone = 0;
    // Held by pointer so that a case can end the reference while its target still lives. The
    // callback counts how often the reference lost its target.
    auto ref = std::make_unique<TComponentRef<TProbe>>([&] { ++gone; });
    *ref = target;
    EXPECT_EQ(ref->get(), target) << k.name;
    switch (k.freeing) {
      case TargetAlone: delete target; break;
      case TargetsForm:
        // The pointer to the form about to be freed is set to null, so the deletes at the end of
        // the loop do nothing for it instead of freeing it twice.
        if (targetForm == home) home = nullptr;
        else away = nullptr;
        delete targetForm;
        break;
      // The target outlives the reference here. Its end must not call back into the freed
      // reference, so gone stays 0.
      case HolderFirst: ref.reset(); delete target; break;
      case Retargeted:
        *ref = other;
        // The old target goes unnoticed. Deleting other afterwards is what empties the reference
        // and brings gone to 1.
        delete target;
        EXPECT_EQ(ref->get(), other) << k.name;
        EXPECT_EQ(gone, 0) << k.name;
        delete other;
        break;
    }
    if (ref) EXPECT_EQ(ref->get(), nullptr) << k.name;
    EXPECT_EQ(gone, k.freeing == HolderFirst ? 0 : 1) << k.name;
    ref.reset();
    delete home;
    delete away;
  }
}

TEST(Component, PublishedFieldsFollowTheNamedComponent) {
  TTestBaseForm form(nullptr, false);
  auto* w = new TWidget(&form);
  EXPECT_EQ(form.btnOK, nullptr);
  // The field is found by the component's name: it fills when the name matches, empties when the
  // component is renamed, and empties again when it is freed.
  w->SetName("btnOK");
  EXPECT_EQ(form.btnOK, w);
  w->SetName("btnOther");
  EXPECT_EQ(form.btnOK, nullptr);
  w->SetName("btnOK");
  delete w;
  EXPECT_EQ(form.btnOK, nullptr);
  // A component of another class does not land in the field.
  auto* probe = new TProbe(&form, "pnlTop");
  EXPECT_EQ(form.pnlTop, nullptr);
  delete probe;
}

TEST(Component, DestroyComponentsAndState) {
  TProbe owner(nullptr, "Owner");
  new TProbe(&owner, "A");
  new TProbe(&owner, "B");
  EXPECT_TRUE(owner.ComponentState().Empty());
  EXPECT_FALSE(owner.ComponentState().Contains(csDesigning));
  // Frees the children but leaves the owner usable; its destructor then finds none left.
  owner.DestroyComponents();
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_EQ(owner.GetNamePath(), "Owner");
}

// ---------------------------------------------------------------------------
// Collections

TEST(Collection, AddInsertDeleteAndIndexes) {
  TWidget w(nullptr);
  w.SetName("Grid1");
  TTestItems* items = w.Items();
  auto* a = static_cast<TTestItem*>(items->Add());
  auto* b = static_cast<TTestItem*>(items->Add());
  // The order is now c, a, b, while the IDs follow creation: a has 0, b has 1, c has 2. An ID
  // stays with its item when the index changes.
  auto* c = static_cast<TTestItem*>(items->Insert(0));
  EXPECT_EQ(items->Count(), 3);
  EXPECT_EQ(c->Index(), 0);
  EXPECT_EQ(a->Index(), 1);
  EXPECT_EQ(c->ID(), 2);
  EXPECT_EQ(items->FindItemID(1), b);
  EXPECT_EQ(items->FindItemID(7), nullptr);

  // Gives b, c, a, which is why a answers index 2 in its name path below.
  b->SetIndex(0);
  EXPECT_EQ(items->Items(0), b);
  EXPECT_EQ(items->Items(2), a);
  EXPECT_THROW(b->SetIndex(5), EListError);

  EXPECT_EQ(items->GetOwner(), &w);
  EXPECT_EQ(items->GetNamePath(), "Grid1.Items");
  EXPECT_EQ(a->GetNamePath(), "Grid1.Items[2]");
  // Without a caption the item shows its class name.
  EXPECT_EQ(a->DisplayName(), "TTestItem");
  a->Caption = "Price";
  EXPECT_EQ(a->DisplayName(), "Price");

  // Takes out c and leaves b, a, so that 2 is out of range for the next Delete.
  items->Delete(1);
  EXPECT_EQ(items->Count(), 2);
  EXPECT_EQ(items->Items(1), a);
  EXPECT_THROW(items->Delete(2), EListError);
  delete a;  // an item freed on its own leaves the collection
  EXPECT_EQ(items->Count(), 1);
  items->Clear();
  EXPECT_EQ(items->Count(), 0);
}

// Items taken from the front, the back and the middle, moved and added
// again: every item answers the index it stands at, and the collection
// gives the item at each index.
TEST(Collection, IndexesHoldAsItemsComeAndGo) {
  TWidget w(nullptr);
  TTestItems* items = w.Items();
  // A plain list that goes through the same steps as the collection, to be compared with it after
  // each of them.
  std::vector<TCollectionItem*> expected;
  for (int i = 0; i < 8; ++i) expected.push_back(items->Add());
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    // Checked first and fatal for the lambda, since the loop below uses the collection's count to
    // index expected.
    ASSERT_EQ(items->Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < items->Count(); ++i) {
      EXPECT_EQ(items->Items(i), expected[static_cast<size_t>(i)]) << i;
      EXPECT_EQ(expected[static_cast<size_t>(i)]->Index(), i) << i;
    }
  };
  items->Delete(0);
  expected.erase(expected.begin());
  check("the first taken");
  delete expected.back();
  expected.pop_back();
  check("the last freed");
  items->Delete(2);
  expected.erase(expected.begin() + 2);
  check("one taken from the middle");
  expected[0]->SetIndex(3);
  // Moving the first of four to the end turns a, b, c, d into b, c, d, a and leaves the fifth item
  // where it is.
  std::rotate(expected.begin(), expected.begin() + 1, expected.begin() + 4);
  check("the first moved to the fourth place");
  expected.push_back(items->Add());
  items->Delete(0);
  expected.erase(expected.begin());
  expected.push_back(items->Add());
  check("added and taken at both ends");
  TTestItems other(&w);
  TCollectionItem* leaving = expected[1];
  // The item is moved and not freed, so leaving stays valid and now belongs to other.
  leaving->SetCollection(&other);
  expected.erase(expected.begin() + 1);
  check("one moved to another collection");
  EXPECT_EQ(leaving->Index(), 0);
  EXPECT_EQ(other.Items(0), leaving);
}

TEST(Collection, ChangesReachTheOwnerOutsideUpdates) {
  TWidget w(nullptr);
  TTestItems* items = w.Items();
  items->Add();
  auto* second = static_cast<TTestItem*>(items->Add());
  items->Updates.clear();
  second->Changed(false);
  second->Changed(true);
  // A change of one item reports its index, here 1; a change that concerns the whole collection
  // reports -1.
  EXPECT_EQ(items->Updates, (std::vector<int>{1, -1}));

  items->Updates.clear();
  items->BeginUpdate();
  // Updates nest: the first EndUpdate stays silent, and the second sends a single -1 for both the
  // added and the changed item.
  items->BeginUpdate();
  items->Add();
  second->Changed(false);
  items->EndUpdate();
  EXPECT_TRUE(items->Updates.empty());
  items->EndUpdate();
  EXPECT_EQ(items->Updates, (std::vector<int>{-1}));
}

TEST(Collection, AssignCopiesItems) {
  TWidget a(nullptr), b(nullptr);
  auto* item = static_cast<TTestItem*>(a.Items()->Add());
  item->Caption = "Qty";
  item->Width = 40;
  static_cast<TTestItem*>(a.Items()->Add())->Align = taClient;
  b.Items()->Add();
  b.Items()->Add();
  b.Items()->Add();
  // Forgets the notices of the three Adds, so that what remains below comes from the assignment.
  b.Items()->Updates.clear();
  b.SetItems(a.Items());
  // The copy replaces and does not append: the three items b had give way to the two of a.
  ASSERT_EQ(b.Items()->Count(), 2);
  EXPECT_EQ(b.Items()->Items(0)->Caption, "Qty");
  EXPECT_EQ(b.Items()->Items(0)->Width, 40);
  EXPECT_EQ(b.Items()->Items(1)->Align, taClient);
  EXPECT_EQ(b.Items()->Updates, (std::vector<int>{-1}));  // one change for the whole copy

  // Something that is not a collection cannot be assigned.
  TTestFont font;
  EXPECT_THROW(b.Items()->Assign(&font), EConvertError);
}
