// Every registered class of the platform and of the component libraries:
// each published property that holds another component, and each such
// property of the collection items and owned parts a class publishes, is
// set to a component of another form and to one of the holder's own form;
// the target is then freed. The property must no longer read the freed
// component, and the holder must still paint and free. A class the test may
// not make on its own (the application, the screen) is left out by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "classes/ClassRegistry.h"
#include "classes/Classes.h"
#include "classes/TypInfo.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"

namespace {

void Pump() { Application->ProcessMessages(); }

// Classes that stand for the whole program or need a live counterpart, not
// something a form holds.
const std::set<String> kNotMadeAlone = {"TApplication", "TScreen"};

// Controls that refuse any parent but one of their own kind.
const std::map<String, String> kParentClass = {{"TwwNavButton", "TwwDBNavigator"}};

bool Creatable(TClass cls) {
  const TClassExt* ext = cls && cls->Ext ? static_cast<const TClassExt*>(cls->Ext) : nullptr;
  return ext && ext->Create;
}

int Depth(TClass cls) {
  int d = 0;
  for (TClass c = cls; c; c = c->Parent) ++d;
  return d;
}

// A class of which a target of the property's class can be made: the class
// itself, else its nearest registered descendant that can be made.
TClass TargetClass(TClass wanted, const std::vector<TClass>& all) {
  if (Creatable(wanted) && !kNotMadeAlone.count(wanted->Name)) return wanted;
  TClass best = nullptr;
  for (TClass c : all)
    if (c != wanted && c->InheritsFrom(wanted) && Creatable(c) && !kNotMadeAlone.count(c->Name) &&
        !c->InheritsFrom(classid(TCustomForm)) && (!best || Depth(c) < Depth(best)))
      best = c;
  return best;
}

// One step from a holder to the object that publishes a reference: a
// property holding an owned part (a persistent, a collection or a
// sub-component), or the first item of a collection.
struct Step {
  String Prop;  // empty: the first item of the collection
};
using Path = std::vector<Step>;

String PathText(TClass holder, const Path& path, const String& prop) {
  String s = holder->Name;
  for (const Step& st : path) s += st.Prop.empty() ? String("[0]") : "." + st.Prop;
  return s + "." + prop;
}

TObject* Follow(TObject* holder, const Path& path) {
  TObject* at = holder;
  for (const Step& st : path) {
    if (!at) return nullptr;
    if (st.Prop.empty()) {
      auto* coll = dynamic_cast<TCollection*>(at);
      if (!coll) return nullptr;
      if (coll->Count() == 0) coll->Add();
      at = coll->Items(0);
    } else {
      PPropInfo p = GetPropInfo(at, st.Prop);
      at = p ? p->Access->GetObject(at) : nullptr;
    }
  }
  return at;
}

struct Reference {
  TClass Holder;
  Path Where;
  String Prop;
  TClass Target;
};

class ReferenceSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    All = RegisteredClasses();
    Home = new TForm(nullptr);
    Home->SetBounds(20, 20, 500, 400);
    Home->Show();
    Other = new TForm(nullptr);
    Other->SetBounds(540, 20, 200, 200);
    Other->Show();
    Pump();
  }
  void TearDown() override {
    delete Other;
    delete Home;
    Pump();
  }

  // A control on the home form, on the parent its class asks for.
  TComponent* MakeHolder(TClass cls) {
    auto* c = static_cast<TComponent*>(CreateObjectOf(cls, Home));
    auto* control = dynamic_cast<TControl*>(c);
    if (!control || dynamic_cast<TCustomForm*>(c)) return c;
    TWinControl* parent = Home;
    for (TClass k = cls; k; k = k->Parent)
      if (auto it = kParentClass.find(k->Name); it != kParentClass.end()) {
        parent = static_cast<TWinControl*>(CreateObjectOf(FindClass(it->second), Home));
        parent->SetParent(Home);
        parent->SetBounds(0, 0, 300, 200);
        break;
      }
    control->SetParent(parent);
    control->SetBounds(10, 10, 200, 120);
    return c;
  }
  // Frees the holder and the parent made for it.
  void FreeHolder(TComponent* holder) {
    auto* control = dynamic_cast<TControl*>(holder);
    TWinControl* parent = control ? control->Parent() : nullptr;
    delete holder;
    if (parent && parent != Home) delete parent;
    Pump();
  }

  // The references a holder of class cls publishes, itself and through its
  // owned parts and the first item of its collections.
  void Collect(TClass cls, TObject* at, Path path, int depth, std::set<const TObject*>& seen,
               std::vector<Reference>& out) {
    if (!at || depth > 3 || !seen.insert(at).second) return;
    for (PPropInfo p : GetPropList(at->ClassType(), TTypeKinds{tkClass})) {
      TClass pc = p->PropType->ClassType();
      if (!pc) continue;
      if (pc->InheritsFrom(classid(TComponent)) && p->IsWritable()) {
        if (TClass t = TargetClass(pc, All)) out.push_back({cls, path, p->Name, t});
        continue;
      }
      TObject* part = p->Access->GetObject(at);
      if (!part) continue;
      // A component reached here is one the holder owns (read-only
      // sub-component); a component of its own it is swept as a holder.
      if (auto* sub = dynamic_cast<TComponent*>(part); sub && sub->Owner() != at) continue;
      Path next = path;
      next.push_back({p->Name});
      if (auto* coll = dynamic_cast<TCollection*>(part)) {
        try {
          if (coll->Count() == 0) coll->Add();
        } catch (const Exception&) {
          continue;
        }
        if (coll->Count() == 0) continue;
        Path item = next;
        item.push_back({String()});
        Collect(cls, coll->Items(0), item, depth + 1, seen, out);
      } else {
        Collect(cls, part, next, depth + 1, seen, out);
      }
    }
  }

  enum Outcome { Refused, Cleared, Dangling };

  // Sets the reference to a fresh target owned by TargetOwner, frees the
  // target, and looks at what the reference reads then. The holder is
  // painted and freed afterwards unless it still points at the freed target.
  Outcome Sweep(const Reference& r, TComponent* TargetOwner) {
    TComponent* holder = MakeHolder(r.Holder);
    Pump();
    TObject* at = Follow(holder, r.Where);
    PPropInfo p = at ? GetPropInfo(at, r.Prop) : nullptr;
    if (!p) {
      FreeHolder(holder);
      return Refused;
    }
    auto* target = static_cast<TComponent*>(CreateObjectOf(r.Target, TargetOwner));
    bool held = false;
    try {
      p->Access->SetObject(at, target);
      held = p->Access->GetObject(at) == target;
    } catch (const Exception&) {
    }
    if (auto* control = dynamic_cast<TControl*>(holder)) control->Repaint();
    Pump();
    const void* gone = target;
    delete target;
    // Reading the property may reach the part again: the holder still lives.
    at = Follow(holder, r.Where);
    const bool dangling = held && at && p->Access->GetObject(at) == gone;
    if (dangling) {
      // Left alone: painting or freeing it would read the freed target.
      if (auto* control = dynamic_cast<TControl*>(holder)) control->SetParent(nullptr);
      Home->RemoveComponent(holder);
      return Dangling;
    }
    if (auto* control = dynamic_cast<TControl*>(holder)) control->Repaint();
    Pump();
    FreeHolder(holder);
    return held ? Cleared : Refused;
  }

  std::vector<TClass> All;
  TForm* Home = nullptr;
  TForm* Other = nullptr;
};

TEST_F(ReferenceSweepTest, EveryPublishedReferenceForgetsAFreedComponent) {
  std::vector<Reference> refs;
  for (TClass cls : All) {
    if (!cls->InheritsFrom(classid(TComponent)) || !Creatable(cls) || kNotMadeAlone.count(cls->Name)) continue;
    TComponent* holder = MakeHolder(cls);
    std::set<const TObject*> seen;
    Collect(cls, holder, {}, 0, seen, refs);
    FreeHolder(holder);
  }
  const bool verbose = std::getenv("QUILLA_SWEEP_VERBOSE") != nullptr;
  int swept = 0, refused = 0;
  std::vector<String> dangling;
  for (const Reference& r : refs) {
    for (TComponent* owner : {static_cast<TComponent*>(Other), static_cast<TComponent*>(Home)}) {
      const String where = PathText(r.Holder, r.Where, r.Prop) + (owner == Home ? " (own form)" : " (other form)");
      if (verbose) std::fprintf(stderr, "sweep %s <- %s\n", where.c_str(), r.Target->Name);
      switch (Sweep(r, owner)) {
        case Refused: ++refused; break;
        case Cleared: ++swept; break;
        case Dangling: ++swept, dangling.push_back(where); break;
      }
    }
  }
  std::fprintf(stderr, "references: %zu; set and freed: %d; refused: %d; dangling: %zu\n", refs.size(), swept,
               refused, dangling.size());
  for (const String& d : dangling) ADD_FAILURE() << d << " still reads the freed component";
  // The sweep reached the libraries' holders, not only the platform's.
  EXPECT_GT(swept, 500);
}

}  // namespace
