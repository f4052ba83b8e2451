// Choosing a folder: a tree of the folders under a root, filled level by
// level as its branches open, and a modal dialog around it that returns the
// folder chosen.
#pragma once

#include "rtl/SysUtils.h"
#include "vcl/ComCtrlsTree.h"

// The folders under Root ("/" unless set) as a tree; the top node stands
// for Root itself. Hidden folders are left out.
class TFolderTreeView : public TTreeView {
  QUILLA_CLASS(TFolderTreeView, TTreeView)
 public:
  explicit TFolderTreeView(TComponent* AOwner);

  String Root() const { return FRoot; }
  // Sets the root and starts the tree afresh with only its top node.
  void SetRoot(const String& Value);
  // The folder a node stands for (without a trailing '/', except "/").
  String PathOf(TTreeNode* Node) const;
  // The selected folder, or "" when nothing is selected.
  String Path();
  // Opens the branches down to Directory and selects it (or the deepest
  // folder of it that exists); the top node when it is not under Root.
  void SetPath(const String& Directory);

 private:
  void FolderExpanding(TObject* Sender, TTreeNode* Node, bool& AllowExpansion);
  String FRoot = "/";
};

// Shows the folders under Root ("/" when empty), with Directory opened and
// selected when it lies under Root. True and the chosen folder's full path
// (without a trailing '/', except for "/" itself) in Directory on OK; false
// and Directory unchanged on Cancel.
bool SelectDirectory(const String& Caption, const String& Root, String& Directory);
