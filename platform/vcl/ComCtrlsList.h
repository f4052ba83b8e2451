// The list-view control of the class library: TListView with its items and
// columns. As with the tree, the items are objects of their own that keep
// what the program set, so they exist before the window and outlive a new
// one; the window reports the user's changes (selection, check boxes).
#pragma once

#include <memory>
#include <vector>

#include "classes/Component.h"
#include "comctl/ListViewApi.h"
#include "db/DB.h"  // TAlignment
#include "rtl/Strings.h"
#include "vcl/ComCtrlsTree.h"  // TCustomDrawState
#include "vcl/Controls.h"
#include "vcl/ImgList.h"

// Declared ahead because columns, items and the item list each hold a pointer back to the view or
// the list, while the view in turn owns both lists.
class TCustomListView;
class TListItems;

// The order differs from that of the Win32 styles, where LVS_REPORT is 1 and LVS_LIST is 3 while
// vsReport comes last here, so a value has to be mapped to its style and not cast.
QUILLA_ENUM(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport)
QUILLA_ENUM(TItemChange, ctText, ctImage, ctState)

class TListColumn : public TCollectionItem {
  QUILLA_CLASS(TListColumn, TCollectionItem)
 public:
  explicit TListColumn(TCollection* Collection);
  ~TListColumn() override;
  void Assign(TPersistent* Source) override;
  String DisplayName() const override;

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  int Width();
  void SetWidth(int Value);

 private:
  friend class TCustomListView;
  TAlignment FAlignment = taLeftJustify;
  String FCaption;
  int FWidth = 50;
};

class TListColumns : public TCollection {
  QUILLA_CLASS(TListColumns, TCollection)
 public:
  explicit TListColumns(TCustomListView* AOwner);
  TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
  // The cast is unchecked. While a column's base constructor runs, the entry is already in the
  // collection but is not yet a TListColumn, so code reachable from Update has to go through
  // Built.
  TListColumn* Items(int Index) const { return static_cast<TListColumn*>(TCollection::Items(Index)); }
  TPersistent* GetOwner() const override;
  TCustomListView* Owner() const { return FOwner; }

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  friend class TListColumn;
  friend class TCustomListView;
  // The column at Index once its constructor has finished, else nullptr. A
  // column joins the collection (which updates the list view) from its base
  // constructor, before it is a column; it must not be used as one until then.
  TListColumn* Built(int Index) const;
  // A plain back pointer that owns nothing; the view owns this collection through FColumns.
  TCustomListView* FOwner;
  std::vector<TListColumn*> FBuilt;  // columns whose constructors have finished
};

class TListItem : public TPersistent {
  QUILLA_CLASS(TListItem, TPersistent)
 public:
  explicit TListItem(TListItems* AOwner);
  ~TListItem() override;
  void Assign(TPersistent* Source) override;

  TListItems* Owner() const { return FOwner; }
  TCustomListView* ListView() const;
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  // The texts of the report view's further columns; changing them shows.
  TStrings* SubItems() const { return FSubItems.get(); }
  // Copies into the item's own list instead of swapping the pointer, so a pointer got earlier from
  // SubItems stays good and the caller keeps ownership of Value.
  void SetSubItems(TStrings* Value) { FSubItems->Assign(Value); }
  // Not const, as with the other state getters, whereas Caption and ImageIndex merely return
  // fields: FState holds the bits only while there is no window, so it can't be relied on once
  // there is one.
  bool Checked();
  void SetChecked(bool Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  int StateIndex();
  void SetStateIndex(int Value);
  void* Data() const { return FData; }
  // Overwrites the pointer and does nothing with the old one, so a caller that allocated the old
  // data has to free it first.
  void SetData(void* Value) { FData = Value; }
  bool Selected();
  void SetSelected(bool Value);
  bool Focused();
  void SetFocused(bool Value);
  // No position is stored in the item, so the result holds only until items are inserted or
  // removed before it.
  int Index() const;
  void Delete();
  void MakeVisible(bool PartialOK);
  TRect DisplayRect(int Code);  // LVIR_ code

 private:
  friend class TListItems;
  friend class TCustomListView;
  void SubItemsChanged(TObject* Sender);
  // Only the bits in mask are meant to change, as in the Win32 item state calls: state 0 with mask
  // LVIS_SELECTED clears the selection and leaves the focus alone.
  void SetStateBits(UINT state, UINT mask);
  UINT GetStateBits(UINT mask);
  HWND Live() const;

  TListItems* FOwner;
  String FCaption;
  std::unique_ptr<TStringList> FSubItems;
  // Image indexes start at 0, so -1 names no picture in the list.
  int FImageIndex = -1;
  void* FData = nullptr;
  UINT FState = 0;  // LVIS_ bits kept while there is no window
  bool FDeleting = false;
};

class TListItems : public TPersistent {
  QUILLA_CLASS(TListItems, TPersistent)
 public:
  explicit TListItems(TCustomListView* AOwner);
  ~TListItems() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override;

  TCustomListView* Owner() const { return FOwner; }
  // The cast to int makes Count() - 1 come out as -1 for an empty list, where the unsigned size
  // would wrap to a huge number.
  int Count() const { return static_cast<int>(FItems.size()); }
  TListItem* Item(int Index) const;
  TListItem* Add();
  TListItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  int IndexOf(const TListItem* Value) const;
  // Calls have to be paired with EndUpdate. FUpdateCount is a counter and not a flag so that pairs
  // can nest: after two begins and one end it should still stand at 1.
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TListItem;
  friend class TCustomListView;
  void CreateItem(int Index);

  TCustomListView* FOwner;
  // The vector holds plain pointers, so erasing an entry does not destroy the item; whatever
  // removes one must also see to its deletion.
  std::vector<TListItem*> FItems;
  int FUpdateCount = 0;
};

using TLVChangeEvent = TClosure<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVChangingEvent = TClosure<void(TObject* Sender, TListItem* Item, TItemChange Change, bool& AllowChange)>;
using TLVSelectItemEvent = TClosure<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVColumnClickEvent = TClosure<void(TObject* Sender, TListColumn* Column)>;
using TLVDeletedEvent = TClosure<void(TObject* Sender, TListItem* Item)>;
using TLVCustomDrawItemEvent =
    TClosure<void(TCustomListView* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw)>;

class TCustomListView : public TWinControl {
  QUILLA_CLASS(TCustomListView, TWinControl)
 public:
  explicit TCustomListView(TComponent* AOwner);
  ~TCustomListView() override;

  TListItems* Items() const { return FListItems.get(); }
  void SetItems(TListItems* Value) { FListItems->Assign(Value); }
  TListColumns* Columns() const { return FColumns.get(); }
  void SetColumns(TListColumns* Value) { FColumns->Assign(Value); }
  TViewStyle ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TViewStyle Value);
  bool Checkboxes() const { return FCheckboxes; }
  void SetCheckboxes(bool Value);
  bool GridLines() const { return FGridLines; }
  void SetGridLines(bool Value);
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  bool ShowColumnHeaders() const { return FShowColumnHeaders; }
  void SetShowColumnHeaders(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  // Stores the flag and sends nothing to the window, so it matters only where FReadOnly is read.
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TCustomImageList* SmallImages() const { return FSmallImages; }
  void SetSmallImages(TCustomImageList* Value);
  TCustomImageList* LargeImages() const { return FLargeImages; }
  void SetLargeImages(TCustomImageList* Value);
  TCustomImageList* StateImages() const { return FStateImages; }
  void SetStateImages(TCustomImageList* Value);

  TListItem* Selected();
  void SetSelected(TListItem* Value);
  TListItem* ItemFocused();
  void SetItemFocused(TListItem* Value);
  int ItemIndex();
  void SetItemIndex(int Value);
  int SelCount();
  TListItem* GetItemAt(int X, int Y);
  TListItem* FindCaption(int StartIndex, const String& Value, bool Partial, bool Inclusive, bool Wrap);
  TListItem* FindData(int StartIndex, void* Value, bool Inclusive, bool Wrap);
  void Clear() { FListItems->Clear(); }
  // The canvas of the custom-draw events.
  TCanvas* Canvas() const { return FCanvas.get(); }

  TLVChangeEvent OnChange;
  // The handler answers through AllowChange, which is passed by reference, so it has to be set to
  // a definite value before the call.
  TLVChangingEvent OnChanging;
  TLVSelectItemEvent OnSelectItem;
  TLVColumnClickEvent OnColumnClick;
  TLVDeletedEvent OnDeletion;
  TLVDeletedEvent OnInsert;
  TLVCustomDrawItemEvent OnCustomDrawItem;

  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // The items outlive the window, but selection, focus and checks live in the control while it
  // exists, so they have to be read back before the handle is gone.
  void DestroyWnd() override;
  // The image lists belong to others and are held as plain pointers. When one is destroyed, the
  // matching field has to be cleared here or it would dangle.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual bool CanChange(TListItem* Item, TItemChange Change);
  virtual void Change(TListItem* Item, TItemChange Change);
  virtual void DoSelectItem(TListItem* Item, bool Selected);
  virtual void ColClick(TListColumn* Column);
  virtual void Delete(TListItem* Item);

 private:
  friend class TListItem;
  friend class TListItems;
  friend class TListColumn;
  friend class TListColumns;
  // A list view sends its notifications to its parent window; the parent hands them back as
  // CN_NOTIFY, and the message map below routes them here.
  void CNNotify(TWMNotify& Message);
  void ImageListChange(TObject* Sender);
  void UpdateColumns();
  void UpdateColumn(int Index);
  // Check boxes, grid lines and full row selection are extended list-view styles, set by a message
  // to an existing window and not through CreateParams, so each new window needs them again.
  void UpdateExStyle();
  void SetImageList(TCustomImageList* List, WPARAM Which);
  // Field and Link are references so that one routine can serve any of the three pairs, for
  // instance FSmallImages with FSmallLink.
  void SetImages(TCustomImageList*& Field, std::unique_ptr<TChangeLink>& Link, TCustomImageList* Value, WPARAM Which);
  TListItem* ItemOf(int Index) const;
  // The result goes back to the control, which uses it to decide whether to draw the item itself
  // and whether to ask again at later stages.
  LRESULT CustomDrawNotify(NMLVCUSTOMDRAW* cd);

  // Members are destroyed in reverse order, so unless the destructor resets them sooner, the links
  // go first, then the canvas, the columns and last the items, all before the TWinControl
  // destructor runs.
  std::unique_ptr<TListItems> FListItems;
  std::unique_ptr<TListColumns> FColumns;
  std::unique_ptr<TCanvas> FCanvas;
  std::unique_ptr<TChangeLink> FSmallLink, FLargeLink, FStateLink;
  TCustomImageList* FSmallImages = nullptr;
  TCustomImageList* FLargeImages = nullptr;
  TCustomImageList* FStateImages = nullptr;
  TViewStyle FViewStyle = vsIcon;
  bool FCheckboxes = false;
  bool FGridLines = false;
  bool FRowSelect = false;
  // Win32 has the opposite default: a list view allows multiple selection unless LVS_SINGLESEL is
  // set, so false is the case that needs the style bit.
  bool FMultiSelect = false;
  // Also inverted in Win32, where LVS_SHOWSELALWAYS keeps the selection visible without focus;
  // true means that bit is absent.
  bool FHideSelection = true;
  bool FShowColumnHeaders = true;
  bool FReadOnly = false;
  TBorderStyle FBorderStyle = bsSingle;
  UINT FMouseDone = 0;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CN_NOTIFY, TWMNotify, CNNotify)
  END_MESSAGE_MAP(TWinControl)
};

// Adds no members and inherits the constructors, so all behaviour comes from TCustomListView,
// which other controls can derive from as well.
class TListView : public TCustomListView {
  QUILLA_CLASS(TListView, TCustomListView)
 public:
  using TCustomListView::TCustomListView;
};
