// Small components with every kind of published property, shared by the
// tests of the component model.
#pragma once

#include <vector>

#include "classes/Classes.h"

QUILLA_ENUM(TTestAlign, taNone, taTop, taBottom, taClient)
QUILLA_ENUM(TTestStyle, tsBold, tsItalic, tsUnderline, tsStrikeOut)
using TTestStyles = Set<TTestStyle>;

// Colours are integers that the form files may name.
using TTestColor = int;
extern const TTypeInfo* TestColorInfo;
constexpr TTestColor clTestRed = 0x0000FF;
constexpr TTestColor clTestWindow = -2147483643;

class TTestFont : public TPersistent {
  QUILLA_CLASS(TTestFont, TPersistent)
 public:
  void Assign(TPersistent* Source) override;
  String Name = "Arial";
  int Size = 9;
  TTestStyles Style;
};

class TTestItem : public TCollectionItem {
  QUILLA_CLASS(TTestItem, TCollectionItem)
 public:
  using TCollectionItem::TCollectionItem;
  void Assign(TPersistent* Source) override;
  String DisplayName() const override { return Caption.empty() ? TCollectionItem::DisplayName() : Caption; }
  String Caption;
  int Width = 64;
  TTestAlign Align = taNone;
  // A reference the form reader resolves after the whole form is read.
  TComponent* Target = nullptr;
  using TCollectionItem::Changed;
};

class TTestItems : public TOwnedCollection {
  QUILLA_CLASS(TTestItems, TOwnedCollection)
 public:
  explicit TTestItems(TPersistent* AOwner) : TOwnedCollection(AOwner, classid(TTestItem)) {}
  TTestItem* Items(int i) const { return static_cast<TTestItem*>(TCollection::Items(i)); }
  // What Update was told: -1 for all items, else the item's index.
  std::vector<int> Updates;

 protected:
  void Update(TCollectionItem* Item) override { Updates.push_back(Item ? Item->Index() : -1); }
};

class TWidget : public TComponent {
  QUILLA_CLASS(TWidget, TComponent)
 public:
  explicit TWidget(TComponent* AOwner);
  ~TWidget() override;

  void SetParent(TWidget* Value);
  TWidget* Parent() const { return FParent; }
  const std::vector<TWidget*>& Children() const { return FChildren; }

  TTestFont* Font() const { return FFont; }
  void SetFont(TTestFont* Value) { FFont->Assign(Value); }
  TStringList* Lines() const { return FLines; }
  void SetLines(TStringList* Value) { FLines->Assign(Value); }
  TTestItems* Items() const { return FItems; }
  void SetItems(TTestItems* Value) { FItems->Assign(Value); }
  TWidget* Buddy() const { return FBuddy; }
  void SetBuddy(TWidget* Value) { FBuddy = Value; }
  int Width() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  bool IsCaptionStored() const { return Caption != "-"; }

  int Left = 0;
  bool Visible = true;
  char Accel = 0;
  int64_t Big = 0;
  double Ratio = 0;
  Currency Price;
  TDateTime When;
  String Caption;
  TTestAlign Align = taNone;
  TTestStyles Styles{tsBold};
  TTestColor Color = clTestWindow;
  TNotifyEvent OnClick;
  TClosure<void(TObject* Sender, int& Key)> OnKey;

  // Streamed through DefineProperties: raw bytes and a list of numbers.
  String Blob;
  std::vector<int> Marks;
  // Loaded calls, in order, across all widgets.
  static std::vector<String>& LoadedLog();
  int LoadedCount = 0;
  TWidget* BuddyAtLoaded = nullptr;

  bool HasParent() const override { return FParent != nullptr; }
  TComponent* GetParentComponent() const override { return FParent; }
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void ReadState(TReader* Reader) override;
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;

 private:
  TWidget* FParent = nullptr;
  std::vector<TWidget*> FChildren;
  TTestFont* FFont;
  TStringList* FLines;
  TTestItems* FItems;
  TWidget* FBuddy = nullptr;
  int FWidth = 0;
};

// A root that streams its components the way forms and data modules do, with
// handler methods the form files bind.
class TTestRoot : public TComponent {
  QUILLA_CLASS(TTestRoot, TComponent)
 public:
  explicit TTestRoot(TComponent* AOwner) : TComponent(AOwner) {}
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;

  void ButtonClick(TObject* Sender) { Clicks.push_back("ButtonClick:" + static_cast<TComponent*>(Sender)->Name()); }
  void OtherClick(TObject* Sender) { Clicks.push_back("OtherClick:" + static_cast<TComponent*>(Sender)->Name()); }
  void KeyHandler(TObject*, int& Key) { Key = 0; }
  std::vector<String> Clicks;
};

// A form with an ancestor; both have embedded form files.
class TTestBaseForm : public TTestRoot {
  QUILLA_CLASS(TTestBaseForm, TTestRoot)
 public:
  explicit TTestBaseForm(TComponent* AOwner, bool load = true);
  TWidget* btnOK = nullptr;
  TWidget* pnlTop = nullptr;
};

class TTestDerivedForm : public TTestBaseForm {
  QUILLA_CLASS(TTestDerivedForm, TTestBaseForm)
 public:
  // AncestorLoads false: the ancestor's constructor leaves its form file to
  // this one, so both files are read in one load session.
  explicit TTestDerivedForm(TComponent* AOwner, bool AncestorLoads = true);
  void DerivedClick(TObject* Sender) { Clicks.push_back("DerivedClick:" + static_cast<TComponent*>(Sender)->Name()); }
  TWidget* btnHelp = nullptr;
};

class TTestModule : public TDataModule {
  QUILLA_CLASS(TTestModule, TDataModule)
 public:
  explicit TTestModule(TComponent* AOwner) : TDataModule(AOwner) { InitFromResource(); }
  ~TTestModule() override { DoDestroy(); }
  void ModuleCreate(TObject*) { ++Created; }
  TWidget* dsMenu = nullptr;
  int Created = 0;
};

// A persistent that streams its own data, as a tree's node list does.
class TTestNodes : public TPersistent, public TDefinesProperties {
  QUILLA_CLASS(TTestNodes, TPersistent)
 public:
  void DefineProperties(TFiler* Filer) override;
  std::vector<String> Texts;
  int64_t VersionRead = 0;
};

class TTestTree : public TComponent {
  QUILLA_CLASS(TTestTree, TComponent)
 public:
  using TComponent::TComponent;
  TTestNodes* Nodes() const { return const_cast<TTestNodes*>(&FNodes); }

 private:
  TTestNodes FNodes;
};
