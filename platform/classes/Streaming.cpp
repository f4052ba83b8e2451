/*
 * Turns form text into live components and writes components back as form text. TReader parses the
 * text into a tree of TFormObject nodes and walks it, creating or finding components and setting
 * their published properties; TWriter makes the reverse walk and gathers the text in a buffer.
 * References between components are only noted during reading, in a TLoadSession, and its Finish
 * resolves them once the whole tree exists, before the Loaded handlers run. Global roots,
 * registered form texts and their parsed trees live in one process-wide store behind a mutex.
 * InitInheritedComponent reads the forms of a class and its ancestors, ancestor first, through one
 * shared session.
 */
#include "classes/Streaming.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

QUILLA_IMPLEMENT_CLASS(TFiler)
QUILLA_IMPLEMENT_CLASS(TReader)
QUILLA_IMPLEMENT_CLASS(TWriter)

namespace {

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass unchanged. The
// result is the key of the form tables, which makes resource names case-insensitive.
String Upper(const String& s) {
  String r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// "Font.Name" gives "Font" and "Name"; a text without a dot, even an empty one, gives one part.
// Callers rely on this when they take the first or last part unchecked.
std::vector<String> SplitDots(const String& path) {
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = path.find('.', start);
    parts.push_back(path.substr(start, dot == String::npos ? String::npos : dot - start));
    if (dot == String::npos) break;
    start = dot + 1;
  }
  return parts;
}

String LineText(int line) { return "Line " + std::to_string(line) + ": "; }

// A variant as the form file holds it: Null, nil (unassigned), True, False,
// a whole number, a number with a point (marked s, c or d for single,
// currency and date) or a string. Anything else calls Bad, which raises.
template <class BadFn>
TPropVariant FormVariant(const TFormValue& Value, BadFn&& Bad) {
  TPropVariant v;
  switch (Value.Type) {
    case vaInt64:
      v.Kind = TPropVariant::pvInteger;
      v.Int = Value.Int;
      return v;
    case vaExtended:
    case vaSingle:
    case vaDate:
      v.Kind = Value.Type == vaSingle ? TPropVariant::pvSingle
               : Value.Type == vaDate ? TPropVariant::pvDate
                                      : TPropVariant::pvFloat;
      v.Float = Value.Float;
      return v;
    case vaCurrency:
      v.Kind = TPropVariant::pvCurrency;
      // Currency is held as a whole count of ten-thousandths: 12.34 becomes 123400. Rounding
      // matters because the product may land just beside the whole number, and a plain cast would
      // cut it down.
      v.Int = std::llround(Value.Float * 10000.0);
      return v;
    case vaString:
      v.Kind = TPropVariant::pvString;
      v.Str = Value.Str;
      return v;
    default:
      break;
  }
  if (Value.IsIdent("Null")) {
    v.Kind = TPropVariant::pvNull;
  } else if (Value.IsIdent("nil")) {
    v.Kind = TPropVariant::pvUnassigned;
  } else if (Value.IsIdent("True") || Value.IsIdent("False")) {
    v.Kind = TPropVariant::pvBoolean;
    v.Int = Value.IsIdent("True") ? 1 : 0;
  } else {
    Bad();
  }
  return v;
}

// The component a persistent belongs to (itself when it is one).
TComponent* OwningComponent(TPersistent* p) {
  // Climbs the chain of persistent owners until a component turns up. The limit of 64 steps ends
  // the walk even if the owners form a loop; nullptr means that no component was found.
  for (int guard = 0; p && guard < 64; ++guard) {
    if (auto* c = dynamic_cast<TComponent*>(p)) return c;
    p = GetPersistentOwner(p);
  }
  return nullptr;
}

// DefineProperties of the object, plus the string list's own "Strings".
void DefineAll(TPersistent* instance, TFiler* filer) {
  // Serves reading and writing alike: the filer's own DefineProperty decides which of the two
  // callbacks to run. The last argument, whether there is data, matters to the writer only; the
  // reader ignores it.
  CallDefineProperties(instance, filer);
  if (auto* strings = dynamic_cast<TStrings*>(instance)) {
    filer->DefineProperty(
        "Strings", [strings](TReader* r) { r->ReadStrings(strings); },
        [strings](TWriter* w) { w->WriteStrings(strings); }, strings->Count() > 0);
  }
}

// ---------------------------------------------------------------------------
// Global roots and embedded forms.

struct Globals {
  // Guards the members below. It is not recursive, so no code that may come back into these
  // functions can be called while it is held.
  std::mutex lock;
  std::vector<TComponent*> roots;
  std::vector<TFindGlobalComponent> procs;
  std::unordered_map<String, String> forms;
  // Form resources parsed once: each window of a kind made again reads the
  // same tree.
  std::unordered_map<String, std::shared_ptr<const TFormObject>> parsed;
};
Globals& G() {
  // Made on first use, so that registrations from static initialisers work in whatever order they
  // run.
  static Globals g;
  return g;
}

// True for a root without an owner or with an owner that has none itself. A component deeper in
// the ownership chain is not entered among the global roots, and its name is not made unique.
bool IsGlobalCandidate(TComponent* root) { return !root->Owner() || !root->Owner()->Owner(); }

}  // namespace

void AddGlobalRoot(TComponent* Root) {
  // The flag keeps a root from being listed twice, as happens when several layers of one form are
  // read into the same root.
  if (!Root || Root->FGlobalRoot) return;
  std::lock_guard guard(G().lock);
  G().roots.push_back(Root);
  Root->FGlobalRoot = true;
}

// The list holds plain pointers, so a root has to be taken out before it is freed; otherwise
// FindGlobalComponent would ask a dead object for its name. A root that is not listed does no harm
// here.
void RemoveGlobalRoot(TComponent* Root) {
  if (!Root) return;
  std::lock_guard guard(G().lock);
  auto& roots = G().roots;
  roots.erase(std::remove(roots.begin(), roots.end(), Root), roots.end());
  Root->FGlobalRoot = false;
}

TComponent* FindGlobalComponent(const String& Name) {
  if (Name.empty()) return nullptr;
  std::vector<TFindGlobalComponent> procs;
  {
    std::lock_guard guard(G().lock);
    for (TComponent* c : G().roots)
      if (SameText(c->Name(), Name)) return c;
    // Copied so that the callbacks run after the lock is released. A callback that registers
    // something or searches again would otherwise wait for the mutex its own thread holds.
    procs = G().procs;
  }
  for (TFindGlobalComponent proc : procs)
    if (TComponent* c = proc(Name)) return c;
  return nullptr;
}

void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
  std::lock_guard guard(G().lock);
  G().procs.push_back(Proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
  std::lock_guard guard(G().lock);
  auto& procs = G().procs;
  procs.erase(std::remove(procs.begin(), procs.end(), Proc), procs.end());
}

// A second registration under the same name replaces the text. The parsed tree is dropped under
// the same lock, so the next request parses the new text; readers still using the old tree keep it
// alive through their shared_ptr.
void RegisterFormResource(const char* Name, const char* Text, size_t Length) {
  std::lock_guard guard(G().lock);
  G().forms[Upper(Name)] = String(Text, Length);
  G().parsed.erase(Upper(Name));
}

namespace {

// The parsed tree of a registered form resource (nullptr: none), parsed
// the first time it is asked for. A text that does not parse throws each
// time, as it is read.
std::shared_ptr<const TFormObject> ParsedFormResource(const String& Name) {
  const String key = Upper(Name);
  String text;
  {
    std::lock_guard guard(G().lock);
    if (auto it = G().parsed.find(key); it != G().parsed.end()) return it->second;
    auto form = G().forms.find(key);
    if (form == G().forms.end()) return nullptr;
    // The text is copied so that parsing runs without the lock. Two threads may then parse the
    // same form at once, which costs time but yields equal trees.
    text = form->second;
  }
  auto tree = std::make_shared<const TFormObject>(ParseFormText(text));
  std::lock_guard guard(G().lock);
  auto form = G().forms.find(key);
  // Registered anew while it was parsed: that text is read next time.
  if (form != G().forms.end() && form->second == text) G().parsed[key] = tree;
  return tree;
}

}  // namespace

// The pointer leads into the table. Adding other forms does not move the string, but registering
// the same name again rewrites it in place, so don't hold the result across that.
const String* FindFormResource(const String& Name) {
  std::lock_guard guard(G().lock);
  auto it = G().forms.find(Upper(Name));
  return it == G().forms.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------
// The load session.

struct TLoadSession {
  // A component reference as read from the text, waiting for its target. The named component may
  // stand further down in the file, so the name is kept with what is needed to resolve it and, on
  // failure, to report the line and property.
  struct Fixup {
    TPersistent* Instance;
    PPropInfo Prop;
    String Name;
    int Line;
    String Where;
    TComponent* Root;
    String RootFileName;
    // The collection items whose properties were being read, outermost
    // first: when one of them is freed the reference goes with it.
    std::vector<TCollectionItem*> Items;
  };
  std::vector<TComponent*> Loaded;
  std::vector<Fixup> Fixups;
  // The collection items whose properties are being read, outermost first.
  std::vector<TCollectionItem*> Items;

  // Keeps the order of first sight and drops repeats. Several layers may visit the same component,
  // and its Loaded handler should still run once per session.
  void AddLoaded(TComponent* c) {
    if (std::find(Loaded.begin(), Loaded.end(), c) == Loaded.end()) Loaded.push_back(c);
  }

  // Forgets the references read into the items of Collection (and into
  // anything within them) before the items are freed: an inherited form that
  // declares a collection again replaces the items its ancestor's file made.
  void DropItemsOf(const TCollection* Collection) {
    // A reference counts as within the collection when one of these items is anywhere in its
    // chain, not just innermost. That way references from collections nested inside an item go as
    // well.
    std::vector<const TCollectionItem*> items;
    for (int i = 0; i < Collection->Count(); ++i) items.push_back(Collection->Items(i));
    if (items.empty()) return;
    auto within = [&](const Fixup& f) {
      for (const TCollectionItem* it : f.Items)
        if (std::find(items.begin(), items.end(), it) != items.end()) return true;
      return false;
    };
    Fixups.erase(std::remove_if(Fixups.begin(), Fixups.end(), within), Fixups.end());
  }

  // Looks for the first part among the root's own components, then as the root's own name, then
  // among the global roots; the further parts descend from there. The name in the file is tried
  // too, because a second instance of frmMain may be called frmMain_1 while its text still says
  // "frmMain.Panel1".
  static TComponent* Resolve(TComponent* root, const String& rootFileName, const String& name) {
    std::vector<String> parts = SplitDots(name);
    TComponent* c = root->FindComponent(parts[0]);
    if (!c && (SameText(parts[0], root->Name()) || SameText(parts[0], rootFileName))) c = root;
    if (!c) c = FindGlobalComponent(parts[0]);
    for (size_t i = 1; c && i < parts.size(); ++i) c = c->FindComponent(parts[i]);
    return c;
  }

  // The order counts: references are all set first, then csReading is cleared on every component,
  // and only then does the first Loaded handler run. A handler can therefore rely on the
  // references of other components. If one name cannot be resolved, the exception leaves before
  // any handler is called.
  void Finish() {
    for (const Fixup& f : Fixups) {
      TComponent* target = Resolve(f.Root, f.RootFileName, f.Name);
      if (!target)
        throw EReadError(LineText(f.Line) + "Error reading " + f.Where + ": Unresolved reference to '" + f.Name + "'");
      // A property type without a class accepts a component of any class.
      TClass want = f.Prop->PropType->ClassType();
      if (want && !target->InheritsFrom(want))
        throw EReadError(LineText(f.Line) + "Error reading " + f.Where + ": Invalid property value '" + f.Name +
                         "' (a " + target->ClassName() + ", not a " + want->Name + ")");
      f.Prop->Access->SetObject(f.Instance, target);
      // The reference is forgotten when the target is freed.
      if (TComponent* holder = OwningComponent(f.Instance))
        if (holder != target) target->FreeNotification(holder);
    }
    Fixups.clear();
    for (TComponent* c : Loaded) c->SetComponentStateFlag(csReading, false);
    // Copied: a Loaded handler may create components.
    std::vector<TComponent*> loaded = Loaded;
    for (TComponent* c : loaded) c->Loaded();
  }
};

// ---------------------------------------------------------------------------
// TReader

TReader::TReader(const String& Text) : FText(Text) {}

// With a tree given, FParsed is already true and the parsing steps below are skipped. The tree is
// shared and const, so one parsed form can serve many readers.
TReader::TReader(std::shared_ptr<const TFormObject> Tree) : FShared(std::move(Tree)), FParsed(FShared != nullptr) {}

// Takes the text from the stream's current position to its end, not from its start. With nothing
// left, FText stays empty.
TReader::TReader(TStream* Stream) {
  int64_t size = Stream->Size() - Stream->Position();
  if (size > 0) {
    FText.resize(static_cast<size_t>(size));
    Stream->ReadBuffer(FText.data(), static_cast<int>(size));
  }
}

TReader::~TReader() = default;

// Always throws, so the code after a failed check can use the value without testing it again. The
// line reported is the one last stored in FLine, which is why the methods below keep it up to
// date.
void TReader::Error(const String& Message) const { throw EReadError(LineText(FLine) + Message); }

void TReader::PropError(const String& Where, const String& Message, int Line) const {
  throw EReadError(LineText(Line) + "Error reading " + Where + ": " + Message);
}

// Reads into the given root or, when it is null, into a new object of the class named in the text.
// Owner matters only for a new object.
TComponent* TReader::ReadRootComponent(TComponent* Root, TComponent* Owner) {
  if (!FParsed) {
    FTree = ParseFormText(FText);
    FParsed = true;
  }
  bool created = false;
  if (!Root) {
    TClass cls = GetClass(Tree().ClassName);
    if (!cls) throw EClassNotFound(LineText(Tree().Line) + "Class " + Tree().ClassName + " not found");
    if (!cls->InheritsFrom(classid(TComponent)))
      throw EReadError(LineText(Tree().Line) + Tree().ClassName + " is not a component class");
    TObject* obj = CreateObjectOf(cls, Owner);
    if (!obj) throw EReadError(LineText(Tree().Line) + "Cannot create a " + Tree().ClassName);
    Root = static_cast<TComponent*>(obj);
    created = true;
  }
  try {
    TLoadSession session;
    ReadLayer(Root, session);
    session.Finish();
  } catch (...) {
    // Only an object made here is deleted. A root passed in by the caller survives a failure, with
    // the properties set so far.
    if (created) delete Root;
    throw;
  }
  return Root;
}

// Applies one form text to the root without finishing the session, so that InitInheritedComponent
// can lay several texts over one another. The caller must run Finish afterwards, and the session
// must outlive the reading.
void TReader::ReadLayer(TComponent* Root, TLoadSession& Session) {
  if (!FParsed) {
    FTree = ParseFormText(FText);
    FParsed = true;
  }
  FSession = &Session;
  FRoot = Root;
  FLookupRoot = Root;
  FOwner = Root;
  FParent = nullptr;
  FRootFileName = Tree().Name;
  FLine = Tree().Line;
  bool global = IsGlobalCandidate(Root);
  if (!Tree().Name.empty() && !SameText(Root->Name(), Tree().Name)) {
    // A second instance of a form gets a name of its own: frmMain_1.
    String name = Tree().Name;
    if (global) {
      // The first round tests the plain name. If frmMain is taken, frmMain_1 is tried, then
      // frmMain_2, until the name is free or belongs to this root already.
      for (int i = 1;; ++i) {
        TComponent* other = FindGlobalComponent(name);
        if (!other || other == Root) break;
        name = Tree().Name + "_" + std::to_string(i);
      }
    }
    try {
      Root->SetName(name);
    } catch (const EComponentError& e) {
      Error(e.Message);
    }
  }
  if (global) AddGlobalRoot(Root);
  Session.AddLoaded(Root);
  Root->SetComponentStateFlag(csLoading, true);
  Root->SetComponentStateFlag(csReading, true);
  // Must be set before ReadState, because ReadData takes its work from FNode.
  FNode = &Tree();
  Root->ReadState(this);
}

void TReader::ReadData(TComponent* Instance) {
  const TFormObject* node = FNode;
  if (!node) Error("Nothing to read for " + Instance->Name());
  String path = Instance->Name().empty() ? Instance->ClassName() : Instance->Name();
  // Own properties come before the children, so a child is created in a container that is already
  // set up.
  ReadProperties(Instance, node->Props, path);
  if (node->Children.empty()) return;
  TComponent* savedOwner = FOwner;
  TComponent* savedParent = FParent;
  TComponent* savedLookup = FLookupRoot;
  FParent = Instance->GetChildParent();
  TComponent* childOwner = Instance->GetChildOwner();
  // Components inside an inline frame belong to the frame; elsewhere they
  // belong to whoever owns the components at this level (the root).
  if (!childOwner) childOwner = Instance->ComponentState().Contains(csInline) ? Instance : FOwner;
  FOwner = childOwner;
  // References inside an inline frame are looked up in the frame first. Two frames of the same
  // kind on one form can thus each have a component of the same name without mixing them up.
  if (Instance->ComponentState().Contains(csInline)) FLookupRoot = Instance;
  try {
    for (const TFormObject& child : node->Children) ReadChild(child);
  } catch (...) {
    FOwner = savedOwner;
    FParent = savedParent;
    FLookupRoot = savedLookup;
    // ReadChild leaves FNode on the child when it throws, so it is put back here together with the
    // other three fields.
    FNode = node;
    throw;
  }
  FOwner = savedOwner;
  FParent = savedParent;
  FLookupRoot = savedLookup;
  FNode = node;
}

void TReader::ReadChild(const TFormObject& Node) {
  FLine = Node.Line;
  TComponent* comp = nullptr;
  bool created = false;
  if (Node.Inherited) {
    // An inherited node changes a component that an earlier layer made, so it is found by name and
    // not created. Without that layer the form cannot be read, which is an error.
    comp = FOwner->FindComponent(Node.Name);
    if (!comp) Error("Ancestor for '" + Node.Name + "' not found");
  } else {
    TClass cls = GetClass(Node.ClassName);
    if (!cls) throw EClassNotFound(LineText(Node.Line) + "Class " + Node.ClassName + " not found");
    if (!cls->InheritsFrom(classid(TComponent))) Error(Node.ClassName + " is not a component class");
    TObject* obj = nullptr;
    try {
      obj = CreateObjectOf(cls, FOwner);
    } catch (const EFilerError&) {
      throw;
    } catch (const Exception& e) {
      // Errors from a constructor know nothing of the form text, so they are raised again with the
      // line and the component's name. Filer errors pass through unchanged above.
      Error("Cannot create " + Node.Name + ": " + e.Message);
    }
    if (!obj) Error("Cannot create a " + Node.ClassName);
    comp = static_cast<TComponent*>(obj);
    created = true;
  }
  try {
    if (created) {
      // Has to happen before ReadState: ReadData looks at csInline to decide who owns the children
      // and where their references are looked up.
      if (Node.Inline) comp->SetInline(true);
      comp->SetComponentStateFlag(csLoading, true);
      if (!Node.Name.empty()) {
        // The form's field of that name must be able to hold the component.
        if (const TClassExt* ext = ClassExtOf(FOwner->ClassType()))
          if (const TFieldInfo* field = ext->FindField(Node.Name))
            if (!comp->InheritsFrom(field->FieldClass))
              Error("Field " + Node.Name + " of " + FOwner->ClassName() + " is a " + field->FieldClass->Name +
                    "; the form makes it a " + Node.ClassName);
        try {
          comp->SetName(Node.Name);
        } catch (const EComponentError& e) {
          Error(e.Message);
        }
      }
    }
    FSession->AddLoaded(comp);
    comp->SetComponentStateFlag(csLoading, true);
    comp->SetComponentStateFlag(csReading, true);
    if (Node.Position >= 0) {
      // At the top level, where no parent was set, the root puts the child in order.
      TComponent* parent = FParent ? FParent : FRoot;
      parent->SetChildOrder(comp, Node.Position);
    }
    const TFormObject* saved = FNode;
    FNode = &Node;
    comp->ReadState(this);
    FNode = saved;
    comp->SetComponentStateFlag(csReading, false);
  } catch (...) {
    // A component made here is taken out of the session before it is deleted, so that the session
    // holds neither its pointer nor references to be set in it. An inherited one stays, since this
    // call did not create it.
    if (created) {
      auto& loaded = FSession->Loaded;
      loaded.erase(std::remove(loaded.begin(), loaded.end(), comp), loaded.end());
      auto& fixups = FSession->Fixups;
      fixups.erase(std::remove_if(fixups.begin(), fixups.end(),
                                  [comp](const TLoadSession::Fixup& f) { return OwningComponent(f.Instance) == comp; }),
                   fixups.end());
      delete comp;
    }
    throw;
  }
}

void TReader::ReadProperties(TPersistent* Instance, const std::vector<TFormProperty>& Props, const String& Path) {
  for (const TFormProperty& prop : Props) ReadProperty(Instance, prop, Path);
}

void TReader::ReadProperty(TPersistent* Instance, const TFormProperty& Prop, const String& Path) {
  FLine = Prop.Line;
  String where = Path + "." + Prop.Name;
  try {
    std::vector<String> parts = SplitDots(Prop.Name);
    TPersistent* obj = Instance;
    // Follows a dotted name through all parts but the last. For "Font.Name" it fetches the object
    // behind Font, and Name is then set on that object. Each step needs a published property that
    // currently holds a persistent object.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      PPropInfo info = GetPropInfo(obj, parts[i]);
      if (!info) PropError(where, "Property " + parts[i] + " does not exist", Prop.Line);
      if (info->Kind() != tkClass) PropError(where, "Invalid property path", Prop.Line);
      auto* sub = dynamic_cast<TPersistent*>(info->Access->GetObject(obj));
      if (!sub) PropError(where, "Invalid property path", Prop.Line);
      obj = sub;
    }
    const String& last = parts.back();
    if (PPropInfo info = GetPropInfo(obj, last)) {
      ReadPropValue(obj, info, Prop.Value, where);
      return;
    }
    // Not published: perhaps extra data the object defines, or a property
    // it accepts in place of one it no longer has.
    FPropName = last;
    // Name and value are left in fields for DefineAll. The object offers its extra properties one
    // by one to DefineProperty or DefineBinaryProperty; the one whose name matches reads the value
    // and sets FPropHandled. If none does, the property is unknown.
    FPropValue = &Prop.Value;
    FPropHandled = false;
    DefineAll(obj, this);
    bool handled = FPropHandled;
    FPropName.clear();
    FPropValue = nullptr;
    if (!handled) PropError(where, "Property " + last + " does not exist", Prop.Line);
  } catch (const EFilerError&) {
    throw;
  } catch (const EReadError&) {
    throw;
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    // What a property setter throws has no position, so it is raised again with the line and the
    // path. The filer errors above already have theirs, and EAbort must keep its type.
    PropError(where, e.Message, Prop.Line);
  }
}

void TReader::ReadPropValue(TPersistent* Instance, PPropInfo Info, const TFormValue& Value, const String& Where) {
  FLine = Value.Line;
  // Throws through PropError, so the code after a call to it runs only with a valid value.
  auto bad = [&]() { PropError(Where, "Invalid property value " + Value.Describe(), Value.Line); };
  auto needWritable = [&]() {
    if (!Info->IsWritable()) PropError(Where, "Property " + Info->Name + " is read-only", Value.Line);
  };
  const TPropAccess* access = Info->Access.get();
  switch (Info->Kind()) {
    case tkInteger:
    case tkInt64: {
      int64_t v = 0;
      if (Value.Type == vaInt64)
        v = Value.Int;
      else if (Value.Type != vaIdent || !IdentToInt(Info->PropType, Value.Str, v))
        bad();
      // Goes up to the unsigned 32-bit limit so that unsigned properties fit as well: 4294967295
      // passes and 5000000000 does not. 64-bit properties skip the check.
      if (Info->Kind() == tkInteger && (v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX))) bad();
      needWritable();
      access->SetOrd(Instance, v);
      return;
    }
    case tkChar:
    case tkWChar: {
      int64_t v = 0;
      // One byte only: 'A' gives 65, while a character of several UTF-8 bytes is rejected.
      if (Value.Type == vaString && Value.Str.size() == 1)
        v = static_cast<unsigned char>(Value.Str[0]);
      else if (Value.Type == vaInt64 && Value.Int >= 0 && Value.Int < 256)
        v = Value.Int;
      else
        bad();
      needWritable();
      access->SetOrd(Instance, v);
      return;
    }
    case tkEnumeration: {
      if (Value.Type != vaIdent) bad();
      int64_t v = GetEnumValue(Info->PropType, Value.Str);
      if (v < 0) bad();
      needWritable();
      access->SetOrd(Instance, v);
      return;
    }
    case tkSet: {
      if (Value.Type != vaSet) bad();
      uint64_t bits = 0;
      for (const String& e : Value.Elements) {
        int64_t v = GetEnumValue(Info->PropType->CompType, e);
        if (v < 0 || v > 63) PropError(Where, "Invalid property element: " + e, Value.Line);
        // Elements with the values 0 and 2 give 1 | 4 = 5. Naming an element twice changes
        // nothing.
        bits |= uint64_t(1) << v;
      }
      needWritable();
      access->SetOrd(Instance, static_cast<int64_t>(bits));
      return;
    }
    case tkFloat: {
      double v = 0;
      // Whole numbers are accepted too, because FloatText writes 1.0 as "1".
      if (Value.IsFloat())
        v = Value.Float;
      else if (Value.Type == vaInt64)
        v = static_cast<double>(Value.Int);
      else
        bad();
      needWritable();
      access->SetFloat(Instance, v);
      return;
    }
    case tkString:
    case tkLString:
    case tkWString:
      if (Value.Type != vaString) bad();
      needWritable();
      access->SetStr(Instance, Value.Str);
      return;
    case tkClass: {
      if (Value.IsIdent("nil")) {
        needWritable();
        access->SetObject(Instance, nullptr);
        return;
      }
      if (Value.Type == vaIdent) {
        TClass cls = Info->PropType->ClassType();
        if (!cls || !cls->InheritsFrom(classid(TComponent))) bad();
        needWritable();
        // Only the property's type is checked here. Whether the named component exists and has the
        // right class is not known until Finish. The current chain of collection items is copied
        // along, so that DropItemsOf can later find this reference.
        FSession->Fixups.push_back({Instance, Info, Value.Str, Value.Line, Where, FLookupRoot,
                                    FLookupRoot == FRoot ? FRootFileName : FLookupRoot->Name(), FSession->Items});
        return;
      }
      TObject* obj = access->GetObject(Instance);
      if (Value.Type == vaList) {
        auto* strings = dynamic_cast<TStrings*>(obj);
        if (!strings) bad();
        // Puts the value on the reading stack as a list of one, so that ReadStrings finds it just
        // as it would inside a DefineProperty callback. There is no check for a writable property,
        // since the existing list is filled in place.
        FPending.push_back({&Value});
        FPendingPos.push_back(0);
        ReadStrings(strings);
        FPending.pop_back();
        FPendingPos.pop_back();
        return;
      }
      if (Value.Type == vaCollection) {
        auto* collection = dynamic_cast<TCollection*>(obj);
        if (!collection) bad();
        ApplyCollection(collection, Value, Where);
        return;
      }
      bad();
      return;
    }
    case tkVariant: {
      needWritable();
      access->SetVariant(Instance, FormVariant(Value, bad));
      return;
    }
    case tkMethod: {
      if (Value.IsIdent("nil")) {
        needWritable();
        access->SetMethod(Instance, TMethod{});
        return;
      }
      if (Value.Type != vaIdent) bad();
      // Handlers are methods of the root, whatever component the event belongs to. The method is
      // therefore looked up in the root's class, and the root becomes the object it is called on.
      const TMethodInfo* m = FindPublishedMethod(FRoot->ClassType(), Value.Str);
      if (!m) PropError(Where, "Method '" + Value.Str + "' not found in " + FRoot->ClassName(), Value.Line);
      // Code is stored as a bare pointer, so this comparison is what keeps an event from calling a
      // method with other parameters.
      if (m->Sig != Info->PropType->MethodSig)
        PropError(Where, "Method '" + Value.Str + "' does not have the parameters of " + Info->Name, Value.Line);
      needWritable();
      access->SetMethod(Instance, TMethod{m->Code.Code, FRoot});
      return;
    }
    default:
      PropError(Where, "Invalid property type", Value.Line);
  }
}

void TReader::ApplyCollection(TCollection* Collection, const TFormValue& Value, const String& Where) {
  Collection->BeginUpdate();
  try {
    // An empty collection in the text leaves the present items alone; one with items replaces them
    // all.
    if (!Value.CollectionItems.empty()) {
      // Must come before Clear. The references are matched by item address, and after Clear those
      // items are gone.
      if (FSession) FSession->DropItemsOf(Collection);
      Collection->Clear();
    }
    int index = 0;
    for (const TFormItem& item : Value.CollectionItems) {
      FLine = item.Line;
      TCollectionItem* it = nullptr;
      try {
        it = Collection->Add();
      } catch (const Exception& e) {
        PropError(Where, e.Message, item.Line);
      }
      // While an item is being read it is on the session's chain, so that each reference noted
      // meanwhile records which items it depends on. Both ways out take it off again.
      if (FSession) FSession->Items.push_back(it);
      try {
        ReadProperties(it, item.Props, Where + "[" + std::to_string(index++) + "]");
      } catch (...) {
        if (FSession) FSession->Items.pop_back();
        throw;
      }
      if (FSession) FSession->Items.pop_back();
    }
  } catch (...) {
    Collection->EndUpdate();
    throw;
  }
  Collection->EndUpdate();
}

// Called for each extra property the object defines, but acts only on the one ReadProperty is
// looking for, and only once.
void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
  if (FPropHandled || !FPropValue || !ReadData || !SameText(Name, FPropName)) return;
  FPropHandled = true;
  size_t depth = FPending.size();
  FPending.push_back({FPropValue});
  FPendingPos.push_back(0);
  try {
    ReadData(this);
  } catch (...) {
    FPending.resize(depth);
    FPendingPos.resize(depth);
    throw;
  }
  // The callback must have closed every list it opened and taken the single value. A list left
  // open makes the stack deeper than depth + 1, and an untouched value leaves the position at 0;
  // both count as an invalid value.
  bool consumed = FPending.size() == depth + 1 && FPendingPos.back() == FPending.back().size();
  int line = FPropValue->Line;
  FPending.resize(depth);
  FPendingPos.resize(depth);
  if (!consumed) throw EReadError(LineText(line) + "Invalid value for property " + Name);
}

void TReader::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc&, bool) {
  if (FPropHandled || !FPropValue || !ReadData || !SameText(Name, FPropName)) return;
  FPropHandled = true;
  if (FPropValue->Type != vaBinary)
    throw EReadError(LineText(FPropValue->Line) + "Binary data expected for property " + Name + " but " +
                     FPropValue->Describe() + " found");
  TMemoryStream stream;
  if (!FPropValue->Str.empty())
    stream.WriteBuffer(FPropValue->Str.data(), static_cast<int>(FPropValue->Str.size()));
  // Back to the first byte, since writing left the position at the end.
  stream.SetPosition(0);
  ReadData(&stream);
}

// Takes the next value of the innermost open list. FPending and FPendingPos are parallel stacks,
// lists and positions, and have to be pushed and popped together. The reference points into the
// parsed tree, not into the stack.
const TFormValue& TReader::TakeValue(const char* what) {
  if (FPending.empty() || FPendingPos.back() >= FPending.back().size())
    Error(String(what) + " expected but end of list found");
  const TFormValue* v = FPending.back()[FPendingPos.back()++];
  FLine = v->Line;
  return *v;
}

// Looks at the next value without taking it; vaNull also stands for the end of the list. Types are
// narrowed for the caller: 5 is reported as vaInt32 and 5000000000 as vaInt64, and the identifiers
// True, False and nil have types of their own.
TValueType TReader::NextValue() const {
  if (FPending.empty() || FPendingPos.back() >= FPending.back().size()) return vaNull;
  const TFormValue* v = FPending.back()[FPendingPos.back()];
  switch (v->Type) {
    case vaInt64:
      return v->Int >= INT32_MIN && v->Int <= INT32_MAX ? vaInt32 : vaInt64;
    case vaIdent:
      if (v->IsIdent("True")) return vaTrue;
      if (v->IsIdent("False")) return vaFalse;
      if (v->IsIdent("nil")) return vaNil;
      return vaIdent;
    default:
      return v->Type;
  }
}

bool TReader::EndOfList() const { return FPending.empty() || FPendingPos.back() >= FPending.back().size(); }

void TReader::ReadListBegin() {
  // Taking the list moves the outer position past it before the new level is pushed. After
  // ReadListEnd, reading goes on with the value behind the list.
  const TFormValue& v = TakeValue("List");
  if (v.Type != vaList) Error("List expected but " + v.Describe() + " found");
  std::vector<const TFormValue*> items;
  items.reserve(v.Items.size());
  for (const TFormValue& item : v.Items) items.push_back(&item);
  FPending.push_back(std::move(items));
  FPendingPos.push_back(0);
}

void TReader::ReadListEnd() {
  // The lowest level was put there by DefineProperty or ReadPropValue and is removed by them, so
  // at least two levels are needed here.
  if (FPending.size() < 2) Error("No list to end");
  if (!EndOfList()) Error("End of list expected but " + FPending.back()[FPendingPos.back()]->Describe() + " found");
  FPending.pop_back();
  FPendingPos.pop_back();
}

int64_t TReader::ReadInteger() {
  const TFormValue& v = TakeValue("Integer");
  if (v.Type != vaInt64) Error("Integer expected but " + v.Describe() + " found");
  return v.Int;
}

double TReader::ReadFloat() {
  const TFormValue& v = TakeValue("Number");
  if (v.IsFloat()) return v.Float;
  if (v.Type == vaInt64) return static_cast<double>(v.Int);
  Error("Number expected but " + v.Describe() + " found");
}

Currency TReader::ReadCurrency() { return Currency(ReadFloat()); }
TDateTime TReader::ReadDate() { return TDateTime(ReadFloat()); }

String TReader::ReadString() {
  const TFormValue& v = TakeValue("String");
  if (v.Type != vaString) Error("String expected but " + v.Describe() + " found");
  return v.Str;
}

String TReader::ReadIdent() {
  const TFormValue& v = TakeValue("Identifier");
  if (v.Type != vaIdent) Error("Identifier expected but " + v.Describe() + " found");
  return v.Str;
}

bool TReader::ReadBoolean() {
  const TFormValue& v = TakeValue("Boolean");
  if (v.IsIdent("True")) return true;
  if (v.IsIdent("False")) return false;
  Error("Boolean expected but " + v.Describe() + " found");
}

char TReader::ReadChar() {
  const TFormValue& v = TakeValue("Character");
  if (v.Type == vaString && v.Str.size() == 1) return v.Str[0];
  if (v.Type == vaInt64 && v.Int >= 0 && v.Int < 256) return static_cast<char>(v.Int);
  Error("Character expected but " + v.Describe() + " found");
}

void TReader::ReadStrings(TStrings* Strings) {
  // Comes before Clear, so a value that is not a list raises while the old strings are still
  // there.
  ReadListBegin();
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    while (!EndOfList()) Strings->Add(ReadString());
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
  ReadListEnd();
}

void TReader::ReadCollection(TCollection* Collection) {
  const TFormValue& v = TakeValue("Collection");
  if (v.Type != vaCollection) Error("Collection expected but " + v.Describe() + " found");
  ApplyCollection(Collection, v, Collection->GetNamePath());
}

// ---------------------------------------------------------------------------
// TWriter

namespace {

// Bytes after the first of a UTF-8 character have the bits 10xxxxxx: 0xA9 & 0xC0 is 0x80, while an
// ASCII letter or a leading byte gives another result.
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A string as the form text writes it: quoted runs, control characters as
// #nn, long texts in pieces joined by '+'.
String QuoteString(const String& s, const String& continuationIndent) {
  if (s.empty()) return "''";
  String out;
  bool quoted = false;
  size_t pieceBytes = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // Starts a new piece after 64 bytes of source text, but waits for the start of a character so
    // that none is split over two pieces. 100 ASCII letters give pieces of 64 and 36.
    if (pieceBytes >= 64 && !IsUtf8Continuation(c)) {
      if (quoted) out += '\'';
      quoted = false;
      out += " +\n" + continuationIndent;
      pieceBytes = 0;
    }
    // Control characters stand outside the quotes: a, line feed, b comes out as 'a'#10'b'.
    if (static_cast<unsigned char>(c) < 32) {
      if (quoted) out += '\'';
      quoted = false;
      out += '#' + std::to_string(static_cast<unsigned char>(c));
    } else {
      if (!quoted) out += '\'';
      quoted = true;
      out += c;
      // A quote within the text is doubled: it's becomes 'it''s'.
      if (c == '\'') out += '\'';
    }
    ++pieceBytes;
  }
  if (quoted) out += '\'';
  return out;
}

String FloatText(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  // Writes the shortest digits that read back as the same double, whatever the locale: 0.1 gives
  // "0.1" and 1.0 gives "1". Infinities and NaN were turned into "0" above.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return String(buf, r.ptr);
}

}  // namespace

// A destructor must not throw, so a failed write goes unnoticed here. WriteRootComponent flushes
// by itself, and there the error reaches the caller.
TWriter::~TWriter() {
  try {
    FlushBuffer();
  } catch (...) {
  }
}

void TWriter::FlushBuffer() {
  if (!FStream || FFlushed >= FText.size()) return;
  // Writes only what came after the last flush. The mark moves once the write has succeeded, so
  // after an exception the next flush starts from the same byte.
  FStream->WriteBuffer(FText.data() + FFlushed, static_cast<int>(FText.size() - FFlushed));
  FFlushed = FText.size();
}

void TWriter::NewLine() {
  // Line breaks are put in front of a line, not after it, so the text does not begin with an empty
  // line. WriteRootComponent adds the final one.
  if (!FText.empty()) FText += '\n';
}

void TWriter::BeginProperty(const String& Name) {
  NewLine();
  FText.append(static_cast<size_t>(FIndent) * 2, ' ');
  FText += Name + " = ";
}

void TWriter::Value(const String& Token) {
  // Inside a list each token gets a line of its own, indented by the list depth; otherwise it
  // follows "Name = " on the same line.
  if (FListDepth > 0) {
    NewLine();
    FText.append(static_cast<size_t>(FIndent + FListDepth) * 2, ' ');
  }
  FText += Token;
}

void TWriter::WriteRootComponent(TComponent* Root) {
  FRoot = Root;
  FLookupRoot = Root;
  WriteComponent(Root);
  FText += '\n';
  FlushBuffer();
}

void TWriter::WriteComponent(TComponent* Component) {
  Component->SetComponentStateFlag(csWriting, true);
  NewLine();
  FText.append(static_cast<size_t>(FIndent) * 2, ' ');
  FText += Component->ComponentState().Contains(csInline) ? "inline " : "object ";
  if (!Component->Name().empty()) FText += Component->Name() + ": ";
  FText += Component->ClassName();
  ++FIndent;
  String savedPrefix = FPrefix;
  // The prefix belongs to the object being written. Without clearing it, a component written while
  // "Font." is set would get that in front of its own property names.
  FPrefix.clear();
  try {
    Component->WriteState(this);
  } catch (...) {
    --FIndent;
    FPrefix = savedPrefix;
    Component->SetComponentStateFlag(csWriting, false);
    throw;
  }
  FPrefix = savedPrefix;
  --FIndent;
  NewLine();
  FText.append(static_cast<size_t>(FIndent) * 2, ' ');
  FText += "end";
  Component->SetComponentStateFlag(csWriting, false);
}

void TWriter::WriteData(TComponent* Instance) {
  WriteProperties(Instance);
  if (!IgnoreChildren) Instance->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
}

void TWriter::WriteProperties(TPersistent* Instance) {
  for (PPropInfo info : GetPropList(Instance)) WriteProperty(Instance, info);
  TPersistent* saved = FDefining;
  FDefining = Instance;
  DefineAll(Instance, this);
  FDefining = saved;
}

// The name by which Resolve will find the component again: "Button1" within the root being
// written, "frmOther.Button1" for one owned elsewhere. An empty result, for a component without a
// name, makes WriteProperty leave the property out.
String TWriter::ReferenceName(TComponent* Component) const {
  if (Component->Name().empty()) return {};
  if (Component == FLookupRoot || Component->Owner() == FLookupRoot) return Component->Name();
  if (Component->Owner() && !Component->Owner()->Name().empty())
    return Component->Owner()->Name() + "." + Component->Name();
  return Component->Name();
}

void TWriter::WriteProperty(TPersistent* Instance, PPropInfo Info) {
  if (!Info->IsStored(Instance)) return;
  String name = FPrefix + Info->Name;
  const TPropAccess* access = Info->Access.get();
  // Objects are handled before the test for a writable property, because a read-only object
  // property can still have contents worth writing.
  if (Info->Kind() == tkClass) {
    TObject* obj = access->GetObject(Instance);
    if (!obj) return;
    auto* comp = dynamic_cast<TComponent*>(obj);
    // A component is written as a reference by name, unless it is a subcomponent. Those belong to
    // the instance, and their properties are written out below like those of other persistents.
    if (comp && !comp->ComponentStyle().Contains(csSubComponent)) {
      if (!Info->IsWritable()) return;
      String ref = ReferenceName(comp);
      if (ref.empty()) return;
      BeginProperty(name);
      Value(ref);
      return;
    }
    if (auto* collection = dynamic_cast<TCollection*>(obj)) {
      if (collection->Count() == 0) return;
      BeginProperty(name);
      WriteCollection(collection);
      return;
    }
    if (auto* persistent = dynamic_cast<TPersistent*>(obj)) {
      String saved = FPrefix;
      // Nested objects become dotted names: within Font, the property Name is written as
      // "Font.Name". Deeper levels add to the prefix, and ReadProperty splits it again.
      FPrefix = name + ".";
      WriteProperties(persistent);
      FPrefix = saved;
    }
    return;
  }
  if (!Info->IsWritable()) return;
  // A default value is left out, so a reader gets it from the newly made object.
  if (IsDefaultPropertyValue(Instance, Info)) return;
  switch (Info->Kind()) {
    case tkInteger:
    case tkInt64: {
      int64_t v = access->GetOrd(Instance);
      String ident;
      BeginProperty(name);
      Value(IntToIdent(Info->PropType, v, ident) ? ident : std::to_string(v));
      return;
    }
    case tkChar:
    case tkWChar: {
      BeginProperty(name);
      WriteChar(static_cast<char>(access->GetOrd(Instance)));
      return;
    }
    case tkEnumeration:
      BeginProperty(name);
      Value(GetEnumName(Info->PropType, access->GetOrd(Instance)));
      return;
    case tkSet: {
      BeginProperty(name);
      String s = SetToString(Info->PropType, access->GetOrd(Instance), false);
      String out = "[";
      // Adds a space behind each comma: "akLeft,akTop" comes out as "[akLeft, akTop]".
      for (char c : s) out += c == ',' ? String(", ") : String(1, c);
      Value(out + "]");
      return;
    }
    case tkFloat:
      BeginProperty(name);
      WriteFloat(access->GetFloat(Instance));
      return;
    case tkString:
    case tkLString:
    case tkWString:
      BeginProperty(name);
      WriteString(access->GetStr(Instance));
      return;
    case tkVariant:
      BeginProperty(name);
      WriteVariant(access->GetVariant(Instance));
      return;
    case tkMethod: {
      TMethod m = access->GetMethod(Instance);
      // Only handlers on the root or the lookup root are written, since the reader looks handlers
      // up by name in the root. The test also makes the cast of Data below valid.
      if (!FRoot || (m.Data != FRoot && m.Data != FLookupRoot)) return;
      String handler = MethodName(static_cast<TObject*>(m.Data)->ClassType(), m);
      if (handler.empty()) return;
      BeginProperty(name);
      Value(handler);
      return;
    }
    default:
      return;
  }
}

void TWriter::WriteInteger(int64_t v) { Value(std::to_string(v)); }
void TWriter::WriteFloat(double v) { Value(FloatText(v)); }
void TWriter::WriteCurrency(const Currency& v) { Value(FloatText(v.ToDouble())); }
void TWriter::WriteDate(TDateTime v) { Value(FloatText(v.Val)); }
void TWriter::WriteString(const String& v) {
  Value(QuoteString(v, String(static_cast<size_t>(FIndent + FListDepth + 1) * 2, ' ')));
}
void TWriter::WriteIdent(const String& v) { Value(v); }

void TWriter::WriteVariant(const TPropVariant& v) {
  // A number that reads back as a float needs its point; the letter after
  // it tells single, currency and date from double.
  auto withPoint = [](String text) {
    // 3.0 arrives as "3" and would read back as an integer, so it becomes "3.0". A text with a
    // point or an exponent is a float already.
    if (text.find_first_of(".e") == String::npos) text += ".0";
    return text;
  };
  switch (v.Kind) {
    case TPropVariant::pvUnassigned: Value("nil"); return;
    case TPropVariant::pvNull: Value("Null"); return;
    case TPropVariant::pvInteger: WriteInteger(v.Int); return;
    case TPropVariant::pvFloat: Value(withPoint(FloatText(v.Float))); return;
    case TPropVariant::pvSingle: Value(withPoint(FloatText(v.Float)) + "s"); return;
    case TPropVariant::pvDate: Value(withPoint(FloatText(v.Float)) + "d"); return;
    case TPropVariant::pvCurrency:
      // Undoes the scaling of FormVariant: 123400 becomes "12.34c".
      Value(withPoint(FloatText(static_cast<double>(v.Int) / 10000.0)) + "c");
      return;
    case TPropVariant::pvBoolean: WriteBoolean(v.Int != 0); return;
    case TPropVariant::pvString: WriteString(v.Str); return;
  }
}
void TWriter::WriteBoolean(bool v) { Value(v ? "True" : "False"); }
void TWriter::WriteChar(char c) {
  // A byte of 128 or more is not valid UTF-8 on its own, so it is written by number, such as #200.
  if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 128)
    Value("#" + std::to_string(static_cast<unsigned char>(c)));
  else
    Value(QuoteString(String(1, c), {}));
}

void TWriter::WriteListBegin() {
  Value("(");
  ++FListDepth;
}

void TWriter::WriteListEnd() {
  if (FListDepth > 0) --FListDepth;
  // Added directly, not through Value, so the parenthesis closes behind the last token and not on
  // a line of its own.
  FText += ')';
}

void TWriter::WriteStrings(const TStrings* Strings) {
  WriteListBegin();
  for (int i = 0; i < Strings->Count(); ++i) WriteString(Strings->Strings(i));
  WriteListEnd();
}

void TWriter::WriteCollection(TCollection* Collection) {
  Value("<");
  int savedList = FListDepth;
  // Items are laid out by FIndent alone. A list depth left over from outside would make Value
  // break the line after every "Name = ", so it is set aside and restored at the end.
  FListDepth = 0;
  String savedPrefix = FPrefix;
  FPrefix.clear();
  ++FIndent;
  for (int i = 0; i < Collection->Count(); ++i) {
    NewLine();
    FText.append(static_cast<size_t>(FIndent) * 2, ' ');
    FText += "item";
    ++FIndent;
    WriteProperties(Collection->Items(i));
    --FIndent;
    NewLine();
    FText.append(static_cast<size_t>(FIndent) * 2, ' ');
    FText += "end";
  }
  --FIndent;
  FPrefix = savedPrefix;
  FListDepth = savedList;
  FText += '>';
}

void TWriter::DefineProperty(const String& Name, const TReaderProc&, const TWriterProc& WriteData, bool HasData) {
  if (!HasData || !WriteData) return;
  // The name goes out first, and the callback's Write calls then supply the value behind it.
  // Without data not even the name is written.
  BeginProperty(FPrefix + Name);
  WriteData(this);
}

void TWriter::DefineBinaryProperty(const String& Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData) {
  if (!HasData || !WriteData) return;
  TMemoryStream stream;
  WriteData(&stream);
  BeginProperty(FPrefix + Name);
  FText += '{';
  static const char hex[] = "0123456789ABCDEF";
  auto* data = static_cast<const unsigned char*>(stream.Memory());
  int64_t size = stream.Size();
  for (int64_t i = 0; i < size; ++i) {
    // 32 bytes, or 64 hex digits, to a line: 40 bytes give a line of 32 and one of 8.
    if (i % 32 == 0) {
      NewLine();
      FText.append(static_cast<size_t>(FIndent + 1) * 2, ' ');
    }
    // High half first: 0xAF is written as "AF".
    FText += hex[data[i] >> 4];
    FText += hex[data[i] & 15];
  }
  FText += '}';
}

// ---------------------------------------------------------------------------
// Whole roots.

TComponent* ReadComponentText(const String& Text, TComponent* Instance, TComponent* Owner) {
  TReader reader(Text);
  return reader.ReadRootComponent(Instance, Owner);
}

String WriteComponentText(TComponent* Instance) {
  TWriter writer;
  writer.WriteRootComponent(Instance);
  return writer.Text();
}

TComponent* ReadComponentResFile(const String& FileName, TComponent* Instance) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  TReader reader(&stream);
  return reader.ReadRootComponent(Instance);
}

void WriteComponentResFile(const String& FileName, TComponent* Instance) {
  TFileStream stream(FileName, fmCreate);
  // Declared after the stream, so it is destroyed first and its last flush still has a stream to
  // write to.
  TWriter writer(&stream);
  writer.WriteRootComponent(Instance);
}

bool ReadComponentRes(const String& ResName, TComponent* Instance) {
  std::shared_ptr<const TFormObject> tree = ParsedFormResource(ResName);
  // An unknown name is reported by the result, while a text that does not parse or load throws.
  if (!tree) return false;
  TReader reader(std::move(tree));
  reader.ReadRootComponent(Instance);
  return true;
}

bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor) {
  std::vector<TClass> chain;
  // Collects the classes from the object's own upwards, leaving out RootAncestor and TComponent.
  for (TClass c = Instance->ClassType(); c && c != RootAncestor && c != classid(TComponent); c = c->Parent) {
    // Layers an ancestor's constructor already applied stay applied.
    if (c == Instance->FFormLayer) break;
    chain.push_back(c);
  }
  // Ancestors have to come first: the inherited nodes of a descendant's form look for components
  // that the ancestor's form creates.
  std::reverse(chain.begin(), chain.end());
  bool any = Instance->FFormLayer != nullptr;
  // Shared by the layers, so references are resolved and Loaded runs once, after the last of them.
  // Properties set by a later layer win over earlier ones.
  TLoadSession session;
  bool read = false;
  for (TClass cls : chain) {
    std::shared_ptr<const TFormObject> tree = ParsedFormResource(cls->Name);
    // A class without a form of its own adds no layer.
    if (!tree) continue;
    TReader reader(std::move(tree));
    reader.ReadLayer(Instance, session);
    read = true;
  }
  if (read) {
    // Marks how far the forms have been applied. A later call for a more derived class stops its
    // walk at this class and reads only the layers below it.
    Instance->FFormLayer = Instance->ClassType();
    session.Finish();
  }
  // Also true when this call read nothing but an earlier one had already applied a layer.
  return any || read;
}
