/*
 * Registers the published properties, fields and methods of a family of test components and
 * implements the members that streaming calls. During a read, ReadState first gives a widget its
 * parent, DefineProperties takes in data that has no published property, and Loaded records the
 * outcome. GetChildren picks the components to stream below a root. SetParent keeps FParent and
 * the parent's FChildren in step, so parent changes have to go through it. The Loaded log is one
 * static list shared by widgets.
 */
#include "TestComponents.h"

#include <algorithm>

static const TIdentMapEntry colorIdents[] = {{clTestRed, "clTestRed"}, {clTestWindow, "clTestWindow"}};
// The count 2 has to match the number of entries in colorIdents.
static const TTypeInfo colorInfo = MakeIntegerTypeInfo("TTestColor", colorIdents, 2);
// An address constant needs no run-time initialisation, so the pointer is set before other static
// initialisers can read it.
const TTypeInfo* TestColorInfo = &colorInfo;

QUILLA_PUBLISHED(TTestFont,
  Property("Name", &Self::Name),
  Property("Size", &Self::Size).Default(9),
  Property("Style", &Self::Style).Default(TTestStyles{}))

void TTestFont::Assign(TPersistent* Source) {
  // The cast gives null for a null Source as well as for a foreign class, so both go on to the
  // inherited Assign.
  if (auto* f = dynamic_cast<TTestFont*>(Source)) {
    Name = f->Name;
    Size = f->Size;
    Style = f->Style;
    return;
  }
  TPersistent::Assign(Source);
}

QUILLA_PUBLISHED(TTestItem,
  Property("Caption", &Self::Caption),
  Property("Width", &Self::Width).Default(64),
  Property("Align", &Self::Align).Default(taNone),
  Property("Target", &Self::Target))

void TTestItem::Assign(TPersistent* Source) {
  if (auto* i = dynamic_cast<TTestItem*>(Source)) {
    Caption = i->Caption;
    Width = i->Width;
    Align = i->Align;
    return;
  }
  TCollectionItem::Assign(Source);
}

QUILLA_PUBLISHED(TTestItems)

QUILLA_PUBLISHED(TWidget,
  Property("Left", &Self::Left).Default(0),
  Property("Width", &Self::Width, &Self::SetWidth),
  Property("Visible", &Self::Visible).Default(true),
  Property("Accel", &Self::Accel).Default(0),
  Property("Big", &Self::Big).Default(0),
  Property("Ratio", &Self::Ratio),
  Property("Price", &Self::Price),
  Property("When", &Self::When),
  Property("Caption", &Self::Caption).Stored(&Self::IsCaptionStored),
  Property("Align", &Self::Align).Default(taNone),
  Property("Styles", &Self::Styles).Default(TTestStyles{tsBold}),
  Property("Color", &Self::Color).Default(clTestWindow).Idents(TestColorInfo),
  Property("Font", &Self::Font, &Self::SetFont),
  Property("Lines", &Self::Lines, &Self::SetLines),
  Property("Items", &Self::Items, &Self::SetItems),
  Property("Buddy", &Self::Buddy, &Self::SetBuddy),
  Property("OnClick", &Self::OnClick),
  Property("OnKey", &Self::OnKey))

TWidget::TWidget(TComponent* AOwner)
    : TComponent(AOwner), FFont(new TTestFont), FLines(new TStringList), FItems(new TTestItems(this)) {}

TWidget::~TWidget() {
  // Loops over a copy, because SetParent(nullptr) erases the child from FChildren and would
  // invalidate the iterators. Children are detached here, not deleted.
  for (TWidget* child : std::vector<TWidget*>(FChildren)) child->SetParent(nullptr);
  // Takes this widget out of its parent's list, which would otherwise keep a dangling pointer.
  SetParent(nullptr);
  delete FFont;
  delete FLines;
  delete FItems;
}

std::vector<String>& TWidget::LoadedLog() {
  static std::vector<String> log;
  return log;
}

void TWidget::SetParent(TWidget* Value) {
  // Besides saving work, this keeps a widget's place among its siblings: going on would move it to
  // the end.
  if (FParent == Value) return;
  if (FParent) {
    auto& siblings = FParent->FChildren;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  FParent = Value;
  if (FParent) FParent->FChildren.push_back(this);
}

// A null Value or one that is not a TWidget leaves the widget without a parent.
void TWidget::SetParentComponent(TComponent* Value) { SetParent(dynamic_cast<TWidget*>(Value)); }

void TWidget::GetChildren(TGetChildProc Proc, TComponent* Root) {
  for (TWidget* child : FChildren)
    if (child->Owner() == Root) Proc(child);
}

void TWidget::ReadState(TReader* Reader) {
  // Unlike SetParentComponent, a reader parent that is not a widget leaves the present parent
  // alone.
  if (auto* parent = dynamic_cast<TWidget*>(Reader->Parent())) SetParent(parent);
  TComponent::ReadState(Reader);
}

void TWidget::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "Blob",
      [this](TStream* s) {
        // Sized from the stream first, so that ReadBuffer has room for all its bytes.
        Blob.assign(static_cast<size_t>(s->Size()), '\0');
        s->ReadBuffer(Blob.data(), static_cast<int>(Blob.size()));
      },
      [this](TStream* s) { s->WriteBuffer(Blob.data(), static_cast<int>(Blob.size())); }, !Blob.empty());
  Filer->DefineProperty(
      "Marks",
      [this](TReader* r) {
        // Reading replaces the marks instead of adding to them.
        Marks.clear();
        r->ReadListBegin();
        while (!r->EndOfList()) Marks.push_back(static_cast<int>(r->ReadInteger()));
        r->ReadListEnd();
      },
      [this](TWriter* w) {
        w->WriteListBegin();
        for (int m : Marks) w->WriteInteger(m);
        w->WriteListEnd();
      },
      !Marks.empty());
  // A property older form files still have: read into Width, never written.
  Filer->DefineProperty("OldWidth", [this](TReader* r) { SetWidth(static_cast<int>(r->ReadInteger())); }, nullptr,
                        false);
}

void TWidget::Loaded() {
  TComponent::Loaded();
  ++LoadedCount;
  // Kept apart from FBuddy so that a test can see whether the reference was already resolved when
  // Loaded ran.
  BuddyAtLoaded = FBuddy;
  LoadedLog().push_back(Name());
}

QUILLA_PUBLISHED(TTestRoot,
  Method("ButtonClick", &Self::ButtonClick),
  Method("OtherClick", &Self::OtherClick),
  Method("KeyHandler", &Self::KeyHandler))

void TTestRoot::GetChildren(TGetChildProc Proc, TComponent* Root) {
  // Components with a parent are skipped, since that parent's own GetChildren passes them on;
  // otherwise they would be streamed twice.
  for (TComponent* c : ComponentList())
    if (!c->HasParent() && c->Owner() == Root) Proc(c);
}

QUILLA_PUBLISHED(TTestBaseForm,
  Field("btnOK", &Self::btnOK),
  Field("pnlTop", &Self::pnlTop))

TTestBaseForm::TTestBaseForm(TComponent* AOwner, bool load) : TTestRoot(AOwner) {
  if (load) InitInheritedComponent(this, classid(TTestRoot));
}

QUILLA_PUBLISHED(TTestDerivedForm,
  Field("btnHelp", &Self::btnHelp),
  Method("DerivedClick", &Self::DerivedClick))

TTestDerivedForm::TTestDerivedForm(TComponent* AOwner, bool AncestorLoads) : TTestBaseForm(AOwner, AncestorLoads) {
  // While the base constructor runs, the object's dynamic type is still TTestBaseForm, so only a
  // call made here can see the derived class.
  InitInheritedComponent(this, classid(TTestRoot));
}

QUILLA_PUBLISHED(TTestModule,
  Field("dsMenu", &Self::dsMenu),
  Method("ModuleCreate", &Self::ModuleCreate))

QUILLA_PUBLISHED(TTestNodes)
QUILLA_PUBLISHED(TTestTree, Property("Nodes", &Self::Nodes))

void TTestNodes::DefineProperties(TFiler* Filer) {
  Filer->DefineProperty("StreamVersion", [this](TReader* r) { VersionRead = r->ReadInteger(); },
                        [](TWriter* w) { w->WriteInteger(1); }, !Texts.empty());
  // Each text as a length byte and its bytes.
  Filer->DefineBinaryProperty(
      "Data",
      [this](TStream* s) {
        Texts.clear();
        unsigned char len = 0;
        // There is no count in front: the end of the stream ends the loop. "ab" is stored as 2,
        // 'a', 'b', and an empty text as a single 0 byte.
        while (s->Read(&len, 1) == 1) {
          String t(len, '\0');
          s->ReadBuffer(t.data(), len);
          Texts.push_back(t);
        }
      },
      [this](TStream* s) {
        for (const String& t : Texts) {
          auto len = static_cast<unsigned char>(t.size());
          s->WriteBuffer(&len, 1);
          s->WriteBuffer(t.data(), len);
        }
      },
      !Texts.empty());
}
