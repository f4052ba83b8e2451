// The tree view: nodes with check boxes and radio groups on the platform's
// tree-view window. The window keeps the items, their order, selection,
// expansion and scrolling; each item points at its node object, which keeps
// the node's text, data strings, images, check kind and checked and grayed
// flags. The tree draws every item itself (lines, buttons, check marks,
// images, text) with an event before the text, and adds a multi-selection,
// a hint for long texts, label editing and nodes that open an address.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "comctl/TreeViewApi.h"
#include "fcCanvas.h"
#include "rtl/Streams.h"
#include "vcl/ComCtrlsTree.h"  // ETreeViewError, THitTests
#include "vcl/Controls.h"
#include "vcl/ImgList.h"
#include "vcl/Timer.h"

class TfcCustomTreeView;
class TfcTreeNodes;
class TfcTreeHintWindow;

QUILLA_ENUM(TfcTreeViewOption, tvoExpandOnDblClk, tvoExpandButtons3D, tvoFlatCheckBoxes, tvoHideSelection,
            tvoRowSelect, tvoShowButtons, tvoShowLines, tvoShowRoot, tvoHotTrack, tvoAutoURL, tvoToolTips,
            tvoEditText, tvo3StateCheckbox)
using TfcTreeViewOptions = Set<TfcTreeViewOption>;
QUILLA_ENUM(TfcSortType, fcstNone, fcstData, fcstText, fcstBoth)
QUILLA_ENUM(TfcItemState, fcisSelected, fcisGrayed, fcisDisabled, fcisChecked, fcisFocused, fcisDefault, fcisHot,
            fcisMarked, fcisIndeterminate)
using TfcItemStates = Set<TfcItemState>;
// Where MoveTo puts a node, relative to the destination.
QUILLA_ENUM(TfcNodeAttachMode, fcnaAdd, fcnaAddFirst, fcnaAddChild, fcnaAddChildFirst, fcnaInsert, fcnaInsertAfter)

// The size of the record of one node in the node stream.
constexpr int fcNodeRecordSize = 294;
constexpr int fcNodeRecordFixed = 39;
// The item state bits of a node's overlay image.
UINT fcOverlayBits(int OverlayIndex);

class TfcTreeNode : public TPersistent {
  QUILLA_CLASS(TfcTreeNode, TPersistent)
 public:
  explicit TfcTreeNode(TfcTreeNodes* AOwner);
  ~TfcTreeNode() override;
  void Assign(TPersistent* Source) override;

  TfcTreeNodes* Owner() const { return FOwner; }
  TfcCustomTreeView* TreeView() const;
  HTREEITEM ItemId() const { return FItemId; }

  const String& Text() const { return FText; }
  void SetText(const String& Value);
  int Data() const { return FData; }
  void SetData(int Value);
  const String& DataString() const { return FDataString; }
  void SetDataString(const String& Value) { FDataString = Value; }
  const String& DataString2() const { return FDataString2; }
  void SetDataString2(const String& Value) { FDataString2 = Value; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int Value);
  int OverlayIndex() const { return FOverlayIndex; }
  void SetOverlayIndex(int Value);
  int StateIndex() const { return FStateIndex; }
  void SetStateIndex(int Value);
  int CheckboxType() const { return FCheckboxType; }
  void SetCheckboxType(int Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Grayed() const { return FGrayed; }
  void SetGrayed(bool Value);
  bool MultiSelected() const { return FMultiSelected; }
  void SetMultiSelected(bool Value);
  bool Deleting() const { return FDeleting; }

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
  bool HasChildren();
  void SetHasChildren(bool Value);

  TfcTreeNode* Parent();
  TfcTreeNode* GetFirstChild();
  TfcTreeNode* GetLastChild();
  TfcTreeNode* GetNextSibling();
  TfcTreeNode* GetPrevSibling();
  // Pre-order successor and predecessor.
  TfcTreeNode* GetNext();
  TfcTreeNode* GetPrev();
  int Level();
  int Index();
  int AbsoluteIndex();
  int Count();
  TfcTreeNode* Item(int Index);
  int IndexOf(TfcTreeNode* Child);
  bool IsVisible();
  bool HasAsParent(TfcTreeNode* Value);
  TRect DisplayRect(bool TextOnly);

  void Expand(bool Recursive);
  void Collapse(bool Recursive);
  virtual void MoveTo(TfcTreeNode* Destination, TfcNodeAttachMode Mode);
  bool AlphaSort();
  bool CustomSort(PFNTVCOMPARE SortProc, LPARAM Data);
  void EndEdit(bool Cancel);
  bool EditText();
  void Delete();

  virtual void InvalidateNode();
  virtual int GetSizeOfNodeInfo() const { return fcNodeRecordSize; }
  virtual void ReadData(TStream* Stream, BYTE* Record, int StreamVersion);
  virtual void WriteData(TStream* Stream, BYTE* Record);

 private:
  // The node's record and strings alone; reading answers its child count.
  int ReadOwnData(TStream* Stream, BYTE* Record, bool& Expanded);
  void WriteOwnData(TStream* Stream, BYTE* Record);
  friend class TfcTreeNodes;
  friend class TfcCustomTreeView;
  HWND Window() const;
  bool GetState(UINT bit);
  void SetState(UINT bit, bool on);
  // Tells the window of a change to the node's item (nothing without one).
  void UpdateItem(TVITEM Item);
  TfcTreeNode* NodeOf(HTREEITEM h) const;
  void SiblingsChanged();  // re-sorts the siblings when the sort type asks
  void ExpandItem(UINT code);
  // The node and, when Recursive, every node under it, in pre-order.
  void ExpandBranch(UINT code, bool Recursive);
  // A new item for the node at the new place, then for each node under it;
  // false when a handler deleted the node or its new parent on the way.
  bool InternalMove(TfcTreeNode* Parent, HTREEITEM After);
  // Gives the node a new item and leaves the old one, without a node.
  HTREEITEM MoveOwnItem(HTREEITEM NewParent, HTREEITEM After);
  void ReapplyAll();

  bool FMultiSelected = false;
  BYTE FCheckboxType = 0;
  bool FChecked = false;
  TfcTreeNodes* FOwner;
  String FText;
  String FDataString;
  String FDataString2;
  int FData = 0;
  HTREEITEM FItemId = nullptr;
  int FImageIndex = 0;
  int FSelectedIndex = 0;
  int FOverlayIndex = -1;
  int FStateIndex = -1;
  bool FDeleting = false;
  bool FInTree = false;
  bool FGrayed = false;
};

class TfcTreeNodes : public TPersistent {
  QUILLA_CLASS(TfcTreeNodes, TPersistent)
 public:
  explicit TfcTreeNodes(TfcCustomTreeView* AOwner);
  ~TfcTreeNodes() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override;

  TfcCustomTreeView* Owner() const { return FOwner; }
  int Count() const;
  TfcTreeNode* Items(int Index);
  TfcTreeNode* Item(int Index) { return Items(Index); }
  TfcTreeNode* GetFirstNode() const;
  TfcTreeNode* GetNode(HTREEITEM ItemId) const;

  TfcTreeNode* Add(TfcTreeNode* Sibling, const String& S);
  TfcTreeNode* AddObject(TfcTreeNode* Sibling, const String& S, int Data);
  TfcTreeNode* AddChild(TfcTreeNode* Parent, const String& S);
  TfcTreeNode* AddChildObject(TfcTreeNode* Parent, const String& S, int Data);
  void Delete(TfcTreeNode* Node);
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // The node stream (the form's "Data" of Items). Reading refuses a stream
  // whose sizes or counts do not fit its data with EReadError.
  void WriteData(TStream* Stream);
  void ReadData(TStream* Stream);

 protected:
  void DefineProperties(TFiler* Filer) override;

 private:
  friend class TfcTreeNode;
  friend class TfcCustomTreeView;
  TfcTreeNode* InternalAdd(TfcTreeNode* Parent, const String& S, int Data);
  void ResetCache() {
    FCacheNode = nullptr;
    FCacheIndex = -1;
  }

  TfcCustomTreeView* FOwner;
  int FUpdateCount = 0;
  TfcTreeNode* FCacheNode = nullptr;
  int FCacheIndex = -1;
  bool FDestroying = false;
};

// The multi-selection settings of a tree.
class TfcTVMultiSelectAttributes : public TPersistent {
  QUILLA_CLASS(TfcTVMultiSelectAttributes, TPersistent)
 public:
  explicit TfcTVMultiSelectAttributes(TfcCustomTreeView* Tree = nullptr) : FTree(Tree) {}
  void Assign(TPersistent* Source) override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool AutoUnselect() const { return FAutoUnselect; }
  void SetAutoUnselect(bool Value) { FAutoUnselect = Value; }
  int MultiSelectLevel() const { return FMultiSelectLevel; }
  void SetMultiSelectLevel(int Value);
  bool MultiSelectCheckbox() const { return FMultiSelectCheckbox; }
  void SetMultiSelectCheckbox(bool Value);

 private:
  TfcCustomTreeView* FTree;
  bool FEnabled = false;
  bool FAutoUnselect = true;
  int FMultiSelectLevel = 0;
  bool FMultiSelectCheckbox = true;
};

using TfcTVChangingEvent = TClosure<void(TfcCustomTreeView* TreeView, TfcTreeNode* Node, bool& AllowChange)>;
using TfcTVChangedEvent = TClosure<void(TfcCustomTreeView* TreeView, TfcTreeNode* Node)>;
using TfcTVExpandingEvent = TClosure<void(TfcCustomTreeView* TreeView, TfcTreeNode* Node, bool& AllowExpansion)>;
using TfcTVCollapsingEvent = TClosure<void(TfcCustomTreeView* TreeView, TfcTreeNode* Node, bool& AllowCollapse)>;
using TfcTVEditingEvent = TClosure<void(TfcCustomTreeView* TreeView, TfcTreeNode* Node, bool& AllowEdit)>;
using TfcTVEditedEvent = TClosure<void(TfcCustomTreeView* TreeView, TfcTreeNode* Node, String& S)>;
using TfcTVCompareEvent =
    TClosure<void(TfcCustomTreeView* TreeView, TfcTreeNode* Node1, TfcTreeNode* Node2, int Data, int& Compare)>;
using TfcTreeMouseEvent = TClosure<void(TfcCustomTreeView* TreeView, TfcTreeNode* Node, TMouseButton Button,
                                        TShiftState Shift, int X, int Y)>;
using TfcTreeMouseMoveEvent =
    TClosure<void(TfcCustomTreeView* TreeView, TfcTreeNode* Node, TShiftState Shift, int X, int Y)>;
using TfcCalcNodeAttributesEvent =
    TClosure<void(TfcCustomTreeView* TreeView, TfcTreeNode* Node, TfcItemStates State)>;
using TfcTVDrawTextEvent = TClosure<void(TfcCustomTreeView* TreeView, TfcTreeNode* Node, TRect ARect,
                                         TfcItemStates AItemState, bool& DefaultDrawing)>;

class TfcCustomTreeView : public TWinControl {
  QUILLA_CLASS(TfcCustomTreeView, TWinControl)
 public:
  explicit TfcCustomTreeView(TComponent* AOwner);
  ~TfcCustomTreeView() override;

  TfcTreeNodes* Items() const { return FTreeNodes.get(); }
  void SetItems(TfcTreeNodes* Value) { FTreeNodes->Assign(Value); }
  TfcTreeNode* Selected();
  void SetSelected(TfcTreeNode* Value);
  TfcTreeNode* TopItem();
  void SetTopItem(TfcTreeNode* Value);
  TfcTreeNode* DropTarget();
  void SetDropTarget(TfcTreeNode* Value);
  TfcTreeNode* GetNodeAt(int X, int Y);
  THitTests HitTestAt(int X, int Y);
  void FullExpand();
  bool AlphaSort();
  bool CustomSort(PFNTVCOMPARE SortProc, LPARAM Data);
  // Sorts the children of an item (the top level for TVI_ROOT) with the
  // given comparison, or the tree's own when there is none.
  bool CustomSortChildren(HTREEITEM Parent, PFNTVCOMPARE SortProc, LPARAM Data);
  bool IsEditing();
  // Manual: the tree is dragged only when the program says so, and the
  // window reports no drag start (TVS_DISABLEDRAGDROP).
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode Value);
  void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
  void DragDrop(TObject* Source, int X, int Y) override;
  int CompareNodesFor(TfcTreeNode* Node1, TfcTreeNode* Node2);
  TfcCanvas* Canvas() const { return FCanvas.get(); }
  // The nodes in the multi-selection, in the order they were selected.
  const std::vector<TfcTreeNode*>& MultiSelectList() const { return FMultiSelectList; }
  void ClearMultiSelection(TfcTreeNode* Except = nullptr);

  bool AutoExpand() const { return FAutoExpand; }
  void SetAutoExpand(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  int ChangeDelay() const { return FChangeDelay; }
  void SetChangeDelay(int Value);
  bool DisableThemes() const { return FDisableThemes; }
  void SetDisableThemes(bool Value) { FDisableThemes = Value; }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TColor InactiveFocusColor() const { return FInactiveFocusColor; }
  void SetInactiveFocusColor(TColor Value);
  int Indent();
  void SetIndent(int Value);
  TColor LineColor() const { return FLineColor; }
  void SetLineColor(TColor Value);
  TfcTVMultiSelectAttributes* MultiSelectAttributes() const { return FMultiSelectAttributes.get(); }
  void SetMultiSelectAttributes(TfcTVMultiSelectAttributes* Value) { FMultiSelectAttributes->Assign(Value); }
  TfcTreeViewOptions Options() const { return FOptions; }
  void SetOptions(TfcTreeViewOptions Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool RightClickSelects() const { return FRightClickSelects; }
  void SetRightClickSelects(bool Value) { FRightClickSelects = Value; }
  TfcSortType SortType() const { return FSortType; }
  void SetSortType(TfcSortType Value);
  TCustomImageList* StateImages() const { return FStateImages; }
  void SetStateImages(TCustomImageList* Value);
  bool StreamExpandedNode() const { return FStreamExpandedNode; }
  void SetStreamExpandedNode(bool Value) { FStreamExpandedNode = Value; }
  bool UsePaintBuffering() const { return FUsePaintBuffering; }
  void SetUsePaintBuffering(bool Value) { FUsePaintBuffering = Value; }
  int StreamVersion() const { return FStreamVersion; }

  TfcTVChangedEvent OnChange;
  TfcTVChangingEvent OnChanging;
  TfcTVCollapsingEvent OnCollapsing;
  TfcTVChangedEvent OnCollapsed;
  TfcTVCompareEvent OnCompare;
  TfcTVChangedEvent OnDeletion;
  TfcTVEditingEvent OnEditing;
  TfcTVEditedEvent OnEdited;
  TfcTVExpandingEvent OnExpanding;
  TfcTVChangedEvent OnExpanded;
  TfcTVChangedEvent OnGetImageIndex;
  TfcTVChangedEvent OnGetSelectedIndex;
  TfcTreeMouseEvent OnMouseDown;
  TfcTreeMouseEvent OnMouseUp;
  TfcTreeMouseEvent OnDblClick;
  TfcTreeMouseMoveEvent OnMouseMove;
  TfcTVChangedEvent OnToggleCheckbox;
  TfcCalcNodeAttributesEvent OnCalcNodeAttributes;
  TfcTVDrawTextEvent OnDrawText;

  // Multi-selection: whether a node's level may be multi-selected, and
  // whether its check box mirrors its multi-selection.
  bool LevelQualifies(TfcTreeNode* Node);
  bool MultiSelectCheckboxApplies(TfcTreeNode* Node);
  // Whether a node shows a check box or radio button.
  bool ShowsCheck(TfcTreeNode* Node);
  void ResetCheckStates();

 protected:
  virtual TfcTreeNode* CreateNode();
  virtual void DoGetImageIndex(TfcTreeNode* Node);
  virtual void DoGetSelectedIndex(TfcTreeNode* Node);
  virtual void MultiSelectNode(TfcTreeNode* Node, bool Select, bool Repaint);
  virtual bool IsRowInView(TfcTreeNode* Node, bool UseTop);
  virtual void DoDrawText(TfcTreeNode* Node, TRect ARect, TfcItemStates AItemState, bool& DefaultDrawing);
  virtual int CompareNodes(TfcTreeNode* Node1, TfcTreeNode* Node2, int Data);
  virtual void DoCalcNodeAttributes(TfcTreeNode* Node, TfcItemStates State);
  virtual String GetDisplayText(TfcTreeNode* Node) { return Node->Text(); }
  virtual bool IsRowSelect() { return FOptions.Contains(tvoRowSelect); }
  virtual void BeginPainting() {}
  virtual void EndPainting() {}
  virtual void BeginItemPainting(TfcTreeNode*, TRect, TfcItemStates) {}
  virtual void PaintItem(TfcTreeNode* Node, TRect TextRect, TfcItemStates State);
  virtual void EndItemPainting(TfcTreeNode*, TRect, TfcItemStates) {}
  virtual void DoToggleCheckbox(TfcTreeNode* Node);
  virtual void HideHintWindow();
  virtual void ShowHintFor(TfcTreeNode* Node);

  virtual bool CanEdit(TfcTreeNode* Node);
  virtual bool CanChange(TfcTreeNode* Node);
  virtual bool CanCollapse(TfcTreeNode* Node);
  virtual bool CanExpand(TfcTreeNode* Node);
  virtual void Change(TfcTreeNode* Node);
  virtual void Collapsed(TfcTreeNode* Node);
  virtual void Deletion(TfcTreeNode* Node);
  virtual void Edited(TfcTreeNode* Node, String& S);
  virtual void Expanded(TfcTreeNode* Node);

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void DoStartDrag(TDragObject*& DragObject) override;
  void DoEndDrag(TObject* Target, int X, int Y) override;
  TDragImageList* GetDragImages() override;

 private:
  // A node the tree goes on using across an event: emptied when a handler
  // deletes the node, so the tree learns it is gone instead of using it.
  class TNodeWatch {
   public:
    TNodeWatch(TfcCustomTreeView* Tree, TfcTreeNode* ANode);
    ~TNodeWatch();
    TNodeWatch(const TNodeWatch&) = delete;
    TNodeWatch& operator=(const TNodeWatch&) = delete;
    TfcTreeNode* Node;

   private:
    friend class TfcCustomTreeView;
    TfcCustomTreeView* FTree;
    TNodeWatch* FOuter;
  };
  TNodeWatch* FWatches = nullptr;
  // Counts the nodes deleted so far: a walk over many nodes that calls out
  // to handlers stops holding them once it changes.
  std::uint64_t FForgotten = 0;
  bool FSorting = false;
  std::uint64_t FSortStart = 0;  // FForgotten when the sort began
  friend class TfcTreeNode;
  friend class TfcTreeNodes;
  friend class TfcTVMultiSelectAttributes;
  friend class TfcTreeHintWindow;
  void CNNotify(TWMNotify& Message);
  void WMPaint(TWMPaint& Message);
  void FreePaintBuffer();
  void WMEraseBkgnd(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMDestroy(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMCtl3DChanged(TMessage& Message);
  LRESULT CustomDraw(NMTVCUSTOMDRAW* cd);
  void LeftButtonDown(TMessage& Message);
  bool OnButtonOf(TfcTreeNode* Node, int X, int Y);
  void Track3DButton(TMessage& Message);
  void DoMouseDownHandling(TMouseButton Button, TShiftState Shift, int X, int Y);
  // The check toggle of a click on the check mark or of the Space key.
  void ToggleCheck(TfcTreeNode* Node, bool ByKey);
  // Passes a left press or double click on to the tree's own handlers; with
  // automatic dragging the platform's drag start is skipped (the tree starts
  // drags itself once the window reports one).
  void MouseToHandlers(TMessage& Message);
  bool AutoDragging();
  void SetStyleBit(DWORD bit, bool on);
  void ApplyImageLists();
  void ReapplyStateImages();
  void ImageListChange(TObject* Sender);
  void ChangeTimerTick(TObject* Sender);
  void HintTimerTick(TObject* Sender);
  void ForgetNode(TfcTreeNode* Node);
  // A label edit inside the branch that folds or unfolds ends first, and
  // the fold waits.
  bool EditEndedFor(TfcTreeNode* Node);
  void InvalidateRowOf(TfcTreeNode* Node, bool Erase = true);
  void EditProcHook(TMessage& Message);
  static LRESULT EditWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Item drawing parts.
  void DrawLines(TfcTreeNode* Node, const TRect& Slot, const TRect& Row);
  void DrawButton(TfcTreeNode* Node, const TRect& Slot);
  void DrawCheckOrState(TfcTreeNode* Node, const TRect& Slot, bool StateSlot);
  void DrawImage(TfcTreeNode* Node, const TRect& Slot, bool StateSlot, TfcItemStates State);
  TRect ButtonSlot(TfcTreeNode* Node, const TRect& TextRect, bool& StateSlot);
  bool ShowsStateSlot(TfcTreeNode* Node);
  // What a paint pass asks the window about the tree, asked once a pass.
  TfcTreeNode* PaintParentOf(TfcTreeNode* Node);
  bool PaintHasNextSibling(TfcTreeNode* Node);
  bool PaintHasPrevSibling(TfcTreeNode* Node);
  TfcTreeNode* PaintNodeOf(HTREEITEM Item);
  TfcTreeNode* PaintNodeOf(HTREEITEM Item, LPARAM Param);  // the item's TVIF_PARAM known
  const TVITEMPAINTFACTS* PaintFactsOf(TfcTreeNode* Node) const;
  void KnowPaintTree();
  void ForgetPaintFacts();
  // The empty 16 x 16 state list every tree without StateImages shares.
  static TCustomImageList* SharedStateList();

  std::unique_ptr<TfcTreeNodes> FTreeNodes;
  std::unique_ptr<TfcCanvas> FCanvas;
  std::unique_ptr<TfcTVMultiSelectAttributes> FMultiSelectAttributes;
  std::unique_ptr<TChangeLink> FImageChangeLink;
  std::unique_ptr<TChangeLink> FStateChangeLink;
  std::unique_ptr<TTimer> FChangeTimer;
  TfcTreeNode* FChangeNode = nullptr;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FStateImages = nullptr;
  bool FAutoExpand = false;
  TBorderStyle FBorderStyle = bsSingle;
  int FChangeDelay = 0;
  bool FDisableThemes = false;
  TColor FInactiveFocusColor = clBtnFace;
  int FIndent = 19;
  TColor FLineColor = clBtnShadow;
  TfcTreeViewOptions FOptions = TfcTreeViewOptions::FromBits(1257);
  bool FReadOnly = false;
  bool FRightClickSelects = false;
  TfcSortType FSortType = fcstNone;
  bool FStreamExpandedNode = false;
  bool FUsePaintBuffering = false;
  int FStreamVersion = 1;

  // Kept while the window is re-made.
  std::unique_ptr<TMemoryStream> FSavedNodes;
  int FSavedTop = 0;
  int FSavedSelected = 0;
  int FSavedIndent = -1;

  bool FExpandingSelf = false;
  bool FClearing = false;
  bool FDestroyingWindow = false;
  bool FSkipErase = false;
  int FPaintIndent = 19;
  HDC FPaintDC = nullptr;  // the off-screen picture of the client area
  HBITMAP FPaintBitmap = nullptr;
  HGDIOBJ FPaintOld = nullptr;
  TSize FPaintSize{};
  // The answers of the window during one paint pass: the parent and siblings
  // of the nodes whose lines are drawn, the node of an item, the selection,
  // the drop target and whether a label is being edited. The paint asks for
  // them row after row (every child asks for the same parent); the window
  // answers each once. They are forgotten when the pass ends, and as soon as
  // the window is told anything but a question, since a handler called while
  // painting may change the tree.
  struct TPaintLinks {
    TfcTreeNode* parent = nullptr;
    bool hasNext = false;
    int hasPrev = -1;  // -1 until asked
  };
  struct TPaintFacts {
    bool active = false;
    bool treeKnown = false;
    HTREEITEM selected = nullptr;
    TfcTreeNode* drop = nullptr;
    bool editing = false;
    std::unordered_map<TfcTreeNode*, TPaintLinks> links;
    std::unordered_map<HTREEITEM, TfcTreeNode*> nodes;
    // The window's answers about the row being drawn, handed over with its
    // drawing notice: good until the window is told anything.
    const TVITEMPAINTFACTS* item = nullptr;
    TfcTreeNode* itemNode = nullptr;
  };
  TPaintFacts FPaintFacts;
  std::vector<std::pair<TPoint, TPoint>> FRowLines;  // the dotted lines of the row being drawn
  TPaintLinks* PaintLinksOf(TfcTreeNode* Node);  // nullptr outside a paint pass
  int FBorderWidth = 1;

  std::vector<TfcTreeNode*> FMultiSelectList;
  TfcTreeNode* FAnchor = nullptr;
  TfcTreeNode* FPressNode = nullptr;      // under the mouse at the last left press
  TfcTreeNode* FPressSelected = nullptr;  // selected at the last left press
  TfcTreeNode* FRightClickNode = nullptr;
  TfcTreeNode* FEditingNode = nullptr;
  bool FEditJustBegun = false;
  HWND FEditHandle = nullptr;
  UINT FMouseDone = 0;
  // Drag and drop: whether the window reported a drag start during the
  // current press and for which node, the picture of the node dragged, and
  // the drop target kept while the mouse is outside the tree.
  bool FDragStarted = false;
  TfcTreeNode* FDragNode = nullptr;
  std::unique_ptr<TDragImageList> FDragImage;
  TfcTreeNode* FLastDropTarget = nullptr;
  TfcTreeNode* F3DNode = nullptr;  // whose three-dimensional button is held down
  bool F3DPressed = false;         // and looks pressed (the mouse is over it)

  std::unique_ptr<TfcTreeHintWindow> FHintWindow;
  std::unique_ptr<TTimer> FHintTimer;
  int FHintTicks = 0;
  TfcTreeNode* FHintNode = nullptr;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CN_NOTIFY, TWMNotify, CNNotify)
    VCL_MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(WM_KILLFOCUS, TMessage, WMKillFocus)
    VCL_MESSAGE_HANDLER(WM_DESTROY, TMessage, WMDestroy)
    VCL_MESSAGE_HANDLER(CM_COLORCHANGED, TMessage, CMColorChanged)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
    VCL_MESSAGE_HANDLER(CM_CTL3DCHANGED, TMessage, CMCtl3DChanged)
  END_MESSAGE_MAP(TWinControl)
};

// Shows the whole text of a node whose text does not fit the tree.
class TfcTreeHintWindow : public THintWindow {
  QUILLA_CLASS(TfcTreeHintWindow, THintWindow)
 public:
  explicit TfcTreeHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}
  TfcTreeNode* Node = nullptr;
  TfcCustomTreeView* Tree = nullptr;

 protected:
  void Paint() override;
};

class TfcTreeView : public TfcCustomTreeView {
  QUILLA_CLASS(TfcTreeView, TfcCustomTreeView)
 public:
  using TfcCustomTreeView::TfcCustomTreeView;
};
