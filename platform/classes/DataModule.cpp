/*
 * Builds a root component from its form files and then runs the create event, so that the handler
 * finds its components loaded. The streaming overrides choose the children and carry the design
 * position.
 */
#include "classes/DataModule.h"

QUILLA_PUBLISHED(TDataModule,
  Property("OldCreateOrder", &Self::OldCreateOrder),
  Property("OnCreate", &Self::OnCreate),
  Property("OnDestroy", &Self::OnDestroy))

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) {}

// OnDestroy is not run here: its handler belongs to the derived class, which
// is gone by now; the derived destructor calls DoDestroy.
TDataModule::~TDataModule() = default;

void TDataModule::InitFromResource() {
  if (!InitInheritedComponent(this, classid(TDataModule)))
    throw EResNotFound("Resource " + ClassName() + " not found");
  DoCreate();
}

void TDataModule::DoCreate() { OnCreate(this); }

void TDataModule::DoDestroy() {
  if (FDestroyed) return;
  // Set before the handler runs, so a DoDestroy called from inside OnDestroy returns at once.
  FDestroyed = true;
  OnDestroy(this);
}

void TDataModule::GetChildren(TGetChildProc Proc, TComponent* Root) {
  // If Root is another component nothing is passed on, since the components listed here are owned
  // by this module.
  for (TComponent* c : ComponentList())
    if (!c->HasParent() && c->Owner() == Root) Proc(c);
}

void TDataModule::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  auto define = [Filer](const char* name, int& value) {
    // The last argument leaves a zero value out of the written form.
    Filer->DefineProperty(
        name, [&value](TReader* r) { value = static_cast<int>(r->ReadInteger()); },
        [&value](TWriter* w) { w->WriteInteger(value); }, value != 0);
  };
  define("Height", DesignHeight);
  define("Width", DesignWidth);
  define("HorizontalOffset", DesignOffsetX);
  define("VerticalOffset", DesignOffsetY);
  define("PixelsPerInch", DesignPixelsPerInch);
}
