// The folder picker: a tree of folders filled as its branches open.
#include "vcl/FileCtrl.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "vcl/ComCtrls.h"
#include "vcl/CommDlgForm.h"

namespace fs = std::filesystem;
using namespace commdlg;

namespace {

// The sub-folders of Path by name (hidden ones left out), or none when the
// folder cannot be read.
std::vector<String> SubFolders(const String& Path) {
  std::vector<String> names;
  std::error_code ec;
  for (fs::directory_iterator it(Path, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code dirEc;
    if (!it->is_directory(dirEc)) continue;
    String name = it->path().filename().string();
    if (!name.empty() && name[0] != '.') names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return AnsiCompareText(a, b) < 0; });
  return names;
}

String Join(const String& Folder, const String& Name) {
  return Folder.empty() || Folder.back() == '/' ? Folder + Name : Folder + "/" + Name;
}

class TFolderForm : public TDialogForm {
 public:
  TFolderForm(const String& Caption, const String& Root)
      : TDialogForm(Caption.empty() ? Tr("浏览文件夹", "Browse for Folder") : Caption, 340, 380) {
    AddLabel(Tr("请选择文件夹：", "Choose a folder:"), 12, 10);
    Tree = new TFolderTreeView(this);
    Tree->SetParent(this);
    Tree->SetBounds(12, 30, 316, 270);
    Tree->SetHideSelection(false);
    Tree->SetRoot(Root);
    Tree->OnChange = TTVChangedEvent(this, &TFolderForm::TreeChange);
    PathLabel = AddLabel(Root, 12, 310, 316);
    AddOkCancel(168, 342);
  }

  TFolderTreeView* Tree = nullptr;
  TLabel* PathLabel = nullptr;

 private:
  // The chosen folder under the tree; a long path keeps its end ("..." in front).
  void TreeChange(TObject*, TTreeNode* Node) {
    String path = Tree->PathOf(Node);
    TBitmap measure;  // the form's own canvas belongs to its painting
    measure.SetSize(1, 1);
    TCanvas* c = measure.Canvas();
    c->Font()->Assign(PathLabel->Font());
    const int room = PathLabel->Width();
    if (c->TextWidth(path) > room) {
      size_t cut = 0;
      while (cut < path.size() && c->TextWidth("..." + path.substr(cut)) > room) {
        ++cut;
        while (cut < path.size() && (static_cast<unsigned char>(path[cut]) & 0xC0) == 0x80) ++cut;  // whole characters
      }
      path = "..." + path.substr(cut);
    }
    PathLabel->SetCaption(path);
  }
};

}  // namespace

QUILLA_PUBLISHED(TFolderTreeView)

TFolderTreeView::TFolderTreeView(TComponent* AOwner) : TTreeView(AOwner) {
  SetReadOnly(true);
  OnExpanding = TTVExpandingEvent(this, &TFolderTreeView::FolderExpanding);
  SetRoot("/");
}

void TFolderTreeView::SetRoot(const String& Value) {
  FRoot = Value.empty() ? String("/") : Value;
  if (FRoot.size() > 1 && FRoot.back() == '/') FRoot.pop_back();
  Items()->Clear();
  Items()->AddChild(nullptr, FRoot)->SetHasChildren(true);
}

String TFolderTreeView::PathOf(TTreeNode* Node) const {
  if (!Node) return String();
  if (!Node->Parent()) return FRoot;
  return Join(PathOf(Node->Parent()), Node->Text());
}

String TFolderTreeView::Path() { return PathOf(Selected()); }

void TFolderTreeView::SetPath(const String& Directory) {
  TTreeNode* node = Items()->Item(0);
  String rest = Directory;
  if (FRoot != "/" && rest.rfind(FRoot + "/", 0) != 0 && rest != FRoot) {
    SetSelected(node);
    return;
  }
  rest = rest.substr(FRoot == "/" ? 0 : FRoot.size());
  for (size_t at = 0; at < rest.size();) {
    size_t slash = rest.find('/', at);
    if (slash == String::npos) slash = rest.size();
    String part = rest.substr(at, slash - at);
    at = slash + 1;
    if (part.empty()) continue;
    node->Expand(false);
    TTreeNode* next = nullptr;
    for (int i = 0; i < node->Count(); ++i)
      if (node->Item(i)->Text() == part) next = node->Item(i);
    if (!next) break;
    node = next;
  }
  SetSelected(node);
}

void TFolderTreeView::FolderExpanding(TObject*, TTreeNode* Node, bool& AllowExpansion) {
  // The disk is read at every expansion: a folder made since the last look
  // shows up, one removed goes.
  const std::vector<String> names = SubFolders(PathOf(Node));
  for (int i = Node->Count() - 1; i >= 0; --i)
    if (std::find(names.begin(), names.end(), Node->Item(i)->Text()) == names.end()) Node->Item(i)->Delete();
  // The nodes left are in the order of names: the new ones go between them.
  int at = 0;
  for (const String& name : names) {
    if (at < Node->Count() && Node->Item(at)->Text() == name) {
      ++at;
      continue;
    }
    TTreeNode* added = at < Node->Count() ? Items()->Insert(Node->Item(at), name) : Items()->AddChild(Node, name);
    added->SetHasChildren(true);
    ++at;
  }
  if (Node->Count() == 0) {
    Node->SetHasChildren(false);
    AllowExpansion = false;
  }
}

bool SelectDirectory(const String& Caption, const String& Root, String& Directory) {
  String root = Root.empty() ? String("/") : Root;
  if (root.size() > 1 && root.back() == '/') root.pop_back();
  TFolderForm form(Caption, root);
  form.Tree->HandleNeeded();  // the tree keeps its selection in its window
  form.Tree->SetPath(Directory);
  if (form.ShowModal() != mrOk || !form.Tree->Selected()) return false;
  Directory = form.Tree->Path();
  return true;
}
