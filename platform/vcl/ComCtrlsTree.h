// The tree-view control of the class library: TTreeView with its nodes.
// The nodes are objects of their own (TTreeNode) that keep everything the
// program set on them, so they outlive the window (which is re-made when
// styles change) and can be built before the window exists; the window
// shows them and tells of the user's changes (selection, expansion, check
// boxes, label edits).
#pragma once

#include <memory>
#include <vector>

#include "classes/Component.h"
#include "comctl/TreeViewApi.h"
#include "vcl/Controls.h"
#include "vcl/ImgList.h"

class TCustomTreeView;
class TTreeNodes;

// Custom-draw item states, bit i = CDIS_ bit i.
QUILLA_ENUM(TCustomDrawStateItem, cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot,
            cdsMarked, cdsIndeterminate)
using TCustomDrawState = Set<TCustomDrawStateItem>;

class ETreeViewError : public Exception {
 public:
  using Exception::Exception;
};

// TTreeNode::AttachMode of MoveTo and TTreeNodes::AddNode.
QUILLA_ENUM(TNodeAttachMode, naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert)

class TTreeNode : public TPersistent {
  QUILLA_CLASS(TTreeNode, TPersistent)
 public:
  explicit TTreeNode(TTreeNodes* AOwner);
  ~TTreeNode() override;
  void Assign(TPersistent* Source) override;

  TTreeNodes* Owner() const { return FOwner; }
  TCustomTreeView* TreeView() const;
  HTREEITEM ItemId() const { return FItemId; }

  const String& Text() const { return FText; }
  void SetText(const String& Value);
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int Value);
  int StateIndex();
  void SetStateIndex(int Value);
  int OverlayIndex() const { return FOverlayIndex; }
  void SetOverlayIndex(int Value);
  bool Expanded();
  void SetExpanded(bool Value);
  bool Selected();
  void SetSelected(bool Value);
  bool Focused();
  void SetFocused(bool Value);
  bool Cut();
  void SetCut(bool Value);
  bool DropTarget();
  void SetDropTarget(bool Value);
  // True when the node has children or was told it has some.
  bool HasChildren() const;
  void SetHasChildren(bool Value);

  TTreeNode* Parent() const { return FParent; }
  int Count() const { return static_cast<int>(FChildren.size()); }
  TTreeNode* Item(int Index) const;
  int Level() const;
  int Index() const;
  int AbsoluteIndex() const;
  bool IsVisible();
  TTreeNode* getFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
  TTreeNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }
  TTreeNode* getNextSibling() const;
  TTreeNode* getPrevSibling() const;
  // Depth first: the first child, else the next sibling, else the next
  // sibling of the nearest ancestor that has one.
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;
  TTreeNode* GetNextVisible();
  TTreeNode* GetPrevVisible();
  bool HasAsParent(TTreeNode* Value) const;
  int IndexOf(TTreeNode* Value) const;

  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  void MakeVisible();
  bool EditText();
  void EndEdit(bool Cancel);
  void Delete();
  void DeleteChildren();
  void MoveTo(TTreeNode* Destination, TNodeAttachMode Mode);
  TRect DisplayRect(bool TextOnly);

 private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  void UpdateItem(UINT mask);
  void SetStateBit(UINT bit, bool on);
  bool GetStateBit(UINT bit);

  TTreeNodes* FOwner;
  TTreeNode* FParent = nullptr;
  std::vector<TTreeNode*> FChildren;
  HTREEITEM FItemId = nullptr;
  String FText;
  void* FData = nullptr;
  int FImageIndex = 0;
  int FSelectedIndex = 0;
  int FStateIndex = -1;
  int FOverlayIndex = -1;
  UINT FState = 0;  // TVIS_ bits kept while there is no window
  bool FHasChildren = false;
  bool FDeleting = false;
};

class TTreeNodes : public TPersistent {
  QUILLA_CLASS(TTreeNodes, TPersistent)
 public:
  explicit TTreeNodes(TCustomTreeView* AOwner);
  ~TTreeNodes() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override;

  TCustomTreeView* Owner() const { return FOwner; }
  int Count() const;
  // The node at an absolute (depth-first) index.
  TTreeNode* Item(int Index) const;
  TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }
  TTreeNode* GetNode(HTREEITEM ItemId) const;

  // A node after the last sibling of Sibling (top level when Sibling is null).
  TTreeNode* Add(TTreeNode* Sibling, const String& S);
  TTreeNode* AddObject(TTreeNode* Sibling, const String& S, void* Ptr);
  TTreeNode* AddFirst(TTreeNode* Sibling, const String& S);
  TTreeNode* AddChild(TTreeNode* Parent, const String& S);
  TTreeNode* AddChildObject(TTreeNode* Parent, const String& S, void* Ptr);
  TTreeNode* AddChildFirst(TTreeNode* Parent, const String& S);
  // A node just before Sibling (at the end of the top level when null).
  TTreeNode* Insert(TTreeNode* Sibling, const String& S);
  TTreeNode* InsertObject(TTreeNode* Sibling, const String& S, void* Ptr);
  void Delete(TTreeNode* Node);
  void Clear();
  void BeginUpdate();
  void EndUpdate();

 protected:
  void DefineProperties(TFiler* Filer) override;

 private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  TTreeNode* InternalAdd(TTreeNode* Parent, int Position, const String& S, void* Ptr);
  std::vector<TTreeNode*>& SiblingsOf(TTreeNode* Parent) { return Parent ? Parent->FChildren : FRoots; }
  void CreateItems(TTreeNode* Parent);  // puts the nodes into a new window
  void CreateItem(TTreeNode* Node);
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);

  // Walks of Item(0..Count-1) stay linear: the count and the last node
  // looked up are kept until the shape of the tree changes.
  void ShapeChanged() const {
    FCount = -1;
    FLastIndex = -1;
    FLastNode = nullptr;
  }

  TCustomTreeView* FOwner;
  std::vector<TTreeNode*> FRoots;
  int FUpdateCount = 0;
  mutable int FCount = -1;
  mutable int FLastIndex = -1;
  mutable TTreeNode* FLastNode = nullptr;
};

using TTVChangingEvent = TClosure<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVChangedEvent = TClosure<void(TObject* Sender, TTreeNode* Node)>;
using TTVExpandingEvent = TClosure<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = TClosure<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = TClosure<void(TObject* Sender, TTreeNode* Node)>;
using TTVEditingEvent = TClosure<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = TClosure<void(TObject* Sender, TTreeNode* Node, String& S)>;
using TTVCustomDrawEvent = TClosure<void(TCustomTreeView* Sender, const TRect& ARect, bool& DefaultDraw)>;
using TTVCustomDrawItemEvent =
    TClosure<void(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw)>;
using TTVCompareEvent = TClosure<void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, int Data, int& Compare)>;

QUILLA_ENUM(TSortType, stNone, stData, stText, stBoth)
QUILLA_ENUM(THitTestItem, htAbove, htBelow, htNowhere, htOnItem, htOnButton, htOnIcon, htOnIndent, htOnLabel,
            htOnRight, htOnStateIcon, htToLeft, htToRight)
using THitTests = Set<THitTestItem>;
// The hit-test set of the window's TVHT_ flags.
THitTests HitTestsOf(UINT Flags);

class TCustomTreeView : public TWinControl {
  QUILLA_CLASS(TCustomTreeView, TWinControl)
 public:
  explicit TCustomTreeView(TComponent* AOwner);
  ~TCustomTreeView() override;

  TTreeNodes* Items() const { return FTreeNodes.get(); }
  void SetItems(TTreeNodes* Value) { FTreeNodes->Assign(Value); }
  TTreeNode* Selected();
  void SetSelected(TTreeNode* Value);
  TTreeNode* TopItem();
  void SetTopItem(TTreeNode* Value);
  TTreeNode* DropTarget();
  void SetDropTarget(TTreeNode* Value);
  TTreeNode* GetNodeAt(int X, int Y);
  THitTests GetHitTestInfoAt(int X, int Y);
  void FullExpand();
  void FullCollapse();
  bool IsEditing();
  bool AlphaSort();
  // The canvas of the custom-draw events (drawing on the control).
  TCanvas* Canvas() const { return FCanvas.get(); }

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool AutoExpand() const { return FAutoExpand; }
  void SetAutoExpand(bool Value) { FAutoExpand = Value; }
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value);
  int Indent();
  void SetIndent(int Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool RightClickSelect() const { return FRightClickSelect; }
  void SetRightClickSelect(bool Value) { FRightClickSelect = Value; }
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool Value);
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool Value);
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool Value);
  bool ShowRoot() const { return FShowRoot; }
  void SetShowRoot(bool Value);
  bool CheckBoxes() const { return FCheckBoxes; }
  void SetCheckBoxes(bool Value);
  bool ToolTips() const { return FToolTips; }
  void SetToolTips(bool Value);
  TSortType SortType() const { return FSortType; }
  void SetSortType(TSortType Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* StateImages() const { return FStateImages; }
  void SetStateImages(TCustomImageList* Value);

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVCollapsingEvent OnCollapsing;
  TTVExpandedEvent OnExpanded;
  TTVExpandedEvent OnCollapsed;
  TTVEditingEvent OnEditing;
  TTVEditedEvent OnEdited;
  TTVExpandedEvent OnDeletion;
  TTVExpandedEvent OnGetImageIndex;
  TTVExpandedEvent OnGetSelectedIndex;
  TTVCompareEvent OnCompare;
  TTVCustomDrawEvent OnCustomDraw;
  TTVCustomDrawItemEvent OnCustomDrawItem;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual bool CanChange(TTreeNode* Node);
  virtual void Change(TTreeNode* Node);
  virtual bool CanExpand(TTreeNode* Node);
  virtual bool CanCollapse(TTreeNode* Node);
  virtual void Expand(TTreeNode* Node);
  virtual void Collapse(TTreeNode* Node);
  virtual bool CanEdit(TTreeNode* Node);
  virtual void Edit(TTreeNode* Node, String& S);
  virtual void Delete(TTreeNode* Node);
  virtual void GetImageIndex(TTreeNode* Node);
  virtual void GetSelectedIndex(TTreeNode* Node);
  // A drag carries the picture of the node under the mouse (hot spot 2, 2).
  void DoStartDrag(TDragObject*& DragObject) override;
  void DoEndDrag(TObject* Target, int X, int Y) override;
  TDragImageList* GetDragImages() override;

 private:
  friend class TTreeNode;
  friend class TTreeNodes;
  void CNNotify(TWMNotify& Message);
  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  void CMColorChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void ImageListChange(TObject* Sender);
  void SetImageList(HIMAGELIST Value, WPARAM Which);
  void SetStyleBit(DWORD bit, bool on);
  DWORD StyleBits() const;
  LRESULT CustomDrawNotify(NMTVCUSTOMDRAW* cd);

  std::unique_ptr<TTreeNodes> FTreeNodes;
  std::unique_ptr<TDragImageList> FDragImage;
  TTreeNode* FDragNode = nullptr;
  std::unique_ptr<TCanvas> FCanvas;  // bound to the custom-draw DC during the pass
  std::unique_ptr<TChangeLink> FImageChangeLink;
  std::unique_ptr<TChangeLink> FStateChangeLink;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FStateImages = nullptr;
  TBorderStyle FBorderStyle = bsSingle;
  bool FAutoExpand = false;
  bool FHideSelection = true;
  bool FHotTrack = false;
  int FIndent = 19;
  bool FReadOnly = false;
  bool FRightClickSelect = false;
  bool FRowSelect = false;
  bool FShowButtons = true;
  bool FShowLines = true;
  bool FShowRoot = true;
  bool FCheckBoxes = false;
  bool FToolTips = true;
  TSortType FSortType = stNone;
  bool FRecreating = false;  // window being re-made: nodes stay
  UINT FMouseDone = 0;       // a mouse message the window has already had
  TTreeNode* FSavedSelected = nullptr;
  TTreeNode* FSavedTop = nullptr;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CN_NOTIFY, TWMNotify, CNNotify)
    VCL_MESSAGE_HANDLER(CM_COLORCHANGED, TMessage, CMColorChanged)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  END_MESSAGE_MAP(TWinControl)
};

class TTreeView : public TCustomTreeView {
  QUILLA_CLASS(TTreeView, TCustomTreeView)
 public:
  using TCustomTreeView::TCustomTreeView;
};
