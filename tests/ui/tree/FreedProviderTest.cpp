// A component that others register with (an image list, a data source, a
// popup menu, an action) freed while they still use it: deleted on its own,
// deleted beside its client on one form, freed by the form that owns it
// before the client's form goes, and deleted from a handler of the client.
// Each client lets go of it while it is still whole: a watcher beside the
// client finds it still of its own class when told it goes, and the
// sanitizer build reads every client's letting go (a tree unregistering from
// its image list) for freed memory.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "db/DB.h"
#include "tree/fcTreeView.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrlsList.h"
#include "vcl/ComCtrlsTree.h"
#include "vcl/DBCtrls.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace {

void Pump() { Application->ProcessMessages(); }

// Told when the watched component goes: whether it was still whole then.
class TWatcher : public TComponent {
 public:
  TWatcher(TComponent* AOwner, std::function<bool(TComponent*)> Whole) : TComponent(AOwner), FWhole(std::move(Whole)) {}
  TComponent* Watched = nullptr;
  int Told = 0;
  bool WasWhole = false;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || AComponent != Watched) return;
    ++Told;
    WasWhole = FWhole(AComponent);
  }

 private:
  std::function<bool(TComponent*)> FWhole;
};

template <class T>
bool IsA(TComponent* c) {
  return dynamic_cast<T*>(c) != nullptr;
}

// A provider and a client that uses it, made on the forms given.
struct Kind {
  const char* Name;
  std::function<TComponent*(TComponent* Owner)> MakeProvider;
  // Makes the client on Form (owned and parented there) using Provider.
  std::function<TComponent*(TForm* Form, TComponent* Provider)> MakeClient;
  // What the client refers to now.
  std::function<TComponent*(TComponent* Client)> Uses;
  std::function<bool(TComponent*)> Whole;
};

TControl* Placed(TForm* Form, TControl* Control) {
  if (auto* w = dynamic_cast<TWinControl*>(Control)) w->SetParent(Form);
  Control->SetBounds(10, 10, 200, 150);
  return Control;
}

// A tree of either library on the form, with the image list for both its
// normal and its state images.
template <class Tree>
TComponent* MakeTree(TForm* Form, TComponent* Provider) {
  auto* tree = new Tree(Form);
  Placed(Form, tree);
  tree->Items()->Add(nullptr, "收银员");
  tree->SetImages(static_cast<TCustomImageList*>(Provider));
  tree->SetStateImages(static_cast<TCustomImageList*>(Provider));
  return tree;
}

template <class Tree>
TComponent* TreeImages(TComponent* Client) {
  return static_cast<Tree*>(Client)->Images();
}

std::vector<Kind> Kinds() {
  auto images = [](TComponent* owner) -> TComponent* {
    auto* list = new TCustomImageList(owner, 16, 16);
    list->Handle();
    return list;
  };
  auto imagesWhole = IsA<TCustomImageList>;
  return {
      {"image list of the tree library's tree", images, MakeTree<TfcTreeView>, TreeImages<TfcTreeView>, imagesWhole},
      {"image list of the platform's tree", images, MakeTree<TTreeView>, TreeImages<TTreeView>, imagesWhole},
      {"image list of a list view", images,
       [](TForm* form, TComponent* provider) -> TComponent* {
         auto* list = new TListView(form);
         Placed(form, list);
         list->SetSmallImages(static_cast<TCustomImageList*>(provider));
         return list;
       },
       [](TComponent* c) -> TComponent* { return static_cast<TListView*>(c)->SmallImages(); }, imagesWhole},
      {"image list of a menu", images,
       [](TForm* form, TComponent* provider) -> TComponent* {
         auto* menu = new TPopupMenu(form);
         auto* item = new TMenuItem(menu);
         item->SetCaption("结账");
         menu->Items()->Add(item);
         menu->SetImages(static_cast<TCustomImageList*>(provider));
         return menu;
       },
       [](TComponent* c) -> TComponent* { return static_cast<TPopupMenu*>(c)->Images(); }, imagesWhole},
      {"data source of a data-aware edit", [](TComponent* owner) -> TComponent* { return new TDataSource(owner); },
       [](TForm* form, TComponent* provider) -> TComponent* {
         auto* edit = new TDBEdit(form);
         Placed(form, edit);
         edit->SetDataSource(static_cast<TDataSource*>(provider));
         return edit;
       },
       [](TComponent* c) -> TComponent* { return static_cast<TDBEdit*>(c)->DataSource(); }, IsA<TDataSource>},
      {"popup menu of a button", [](TComponent* owner) -> TComponent* { return new TPopupMenu(owner); },
       [](TForm* form, TComponent* provider) -> TComponent* {
         auto* button = new TButton(form);
         Placed(form, button);
         button->SetPopupMenu(static_cast<TPopupMenu*>(provider));
         return button;
       },
       [](TComponent* c) -> TComponent* { return static_cast<TButton*>(c)->PopupMenu(); }, IsA<TPopupMenu>},
      {"action of a button",
       [](TComponent* owner) -> TComponent* {
         auto* action = new TAction(owner);
         action->SetCaption("挂单");
         return action;
       },
       [](TForm* form, TComponent* provider) -> TComponent* {
         auto* button = new TButton(form);
         Placed(form, button);
         button->SetAction(static_cast<TAction*>(provider));
         return button;
       },
       [](TComponent* c) -> TComponent* { return static_cast<TButton*>(c)->Action(); }, IsA<TAction>},
  };
}

enum class Way { Alone, BesideItsClient, ByItsForm };

class FreedProviderTest : public ::testing::Test {
 protected:
  void SetUp() override { InitApplication(); }
  static TForm* NewForm() {
    auto* form = new TForm(nullptr);
    form->SetBounds(20, 20, 420, 300);
    form->Show();
    return form;
  }
};

TEST_F(FreedProviderTest, ClientsLetGoOfAProviderWhileItIsWhole) {
  for (const Kind& kind : Kinds())
    for (Way way : {Way::Alone, Way::BesideItsClient, Way::ByItsForm}) {
      SCOPED_TRACE(String(kind.Name) + ", way " + IntToStr(static_cast<int>(way)));
      std::unique_ptr<TForm> clientForm(NewForm());
      std::unique_ptr<TForm> providerForm(NewForm());
      TComponent* provider = kind.MakeProvider(way == Way::BesideItsClient ? clientForm.get() : providerForm.get());
      TComponent* client = kind.MakeClient(clientForm.get(), provider);
      // One watcher from another form, one beside the provider.
      auto* far = new TWatcher(clientForm.get(), kind.Whole);
      auto* near = new TWatcher(provider->Owner(), kind.Whole);
      for (TWatcher* w : {far, near}) {
        w->Watched = provider;
        provider->FreeNotification(w);
      }
      Pump();
      ASSERT_EQ(kind.Uses(client), provider);

      if (way == Way::ByItsForm) providerForm.reset();
      else delete provider;
      Pump();

      EXPECT_EQ(kind.Uses(client), nullptr);
      EXPECT_EQ(far->Told, 1);
      EXPECT_TRUE(far->WasWhole);
      if (way != Way::ByItsForm) {
        EXPECT_EQ(near->Told, 1);
        EXPECT_TRUE(near->WasWhole);
      }
      // The client goes on working, and goes with its form.
      if (auto* control = dynamic_cast<TControl*>(client)) {
        control->Invalidate();
        Pump();
      }
    }
}

// The trees' image list deleted by a handler of the tree, while the tree
// is busy with the change the handler was told of.
struct Deleter : TObject {
  TCustomImageList* List = nullptr;
  void Go() {
    delete List;
    List = nullptr;
  }
  void FcChanged(TfcCustomTreeView*, TfcTreeNode*) { Go(); }
  void Changed(TObject*, TTreeNode*) { Go(); }
};

// Tree: the tree's class; Event: its OnChange closure type, bound to
// Handler of the deleter.
template <class Tree, class Event, class Handler>
void DeleteFromOnChange(TForm* Form, Handler Method) {
  Deleter deleter;
  deleter.List = new TCustomImageList(Form, 16, 16);
  auto* tree = new Tree(Form);
  Placed(Form, tree);
  tree->SetImages(deleter.List);
  tree->Items()->Add(nullptr, "点菜");
  auto* second = tree->Items()->Add(nullptr, "退菜");
  Application->ProcessMessages();
  tree->OnChange = Event(&deleter, Method);
  second->SetSelected(true);
  Application->ProcessMessages();
  EXPECT_EQ(deleter.List, nullptr) << "the handler did not run";
  EXPECT_EQ(tree->Images(), nullptr);
  tree->OnChange = nullptr;
  delete tree;
}

TEST_F(FreedProviderTest, ATreesImageListDeletedFromItsHandler) {
  std::unique_ptr<TForm> form(NewForm());
  DeleteFromOnChange<TfcTreeView, TfcTVChangedEvent>(form.get(), &Deleter::FcChanged);
  DeleteFromOnChange<TTreeView, TTVChangedEvent>(form.get(), &Deleter::Changed);
}

}  // namespace
