// The data-aware controls of grid family B: the edit bound to one field
// (or keeping its own value), with its buttons, image and remembered texts;
// the combo box on it, whose list of
// item texts (optionally paired with key values) drops down under it and
// completes or searches what is typed, and a check box painted by the
// family's own button painter that maps a field to checked, unchecked and
// grayed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "db/DB.h"
#include "gridB/DBGridEhEdit.h"
#include "gridB/DBGridEhService.h"
#include "gridB/EditButtonsEh.h"
#include "vcl/DBCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Mask.h"
#include "vcl/StdCtrls.h"

class TMRUListboxEh;

// Sent by an edit's image to the edit when its look changes.
constexpr UINT ImageChangedMessageEh = WM_USER + 101;
// Posted by an edit to itself while a button's drop-down menu is shown.
constexpr UINT PendingButtonMessageEh = WM_USER + 102;

// The field link of the data-aware controls of this family. Without a
// DataSource and a DataField it is unbound: the control then keeps its own
// value in UnboundValue.
class TFieldDataLinkEh : public TDataLink {
  QUILLA_CLASS(TFieldDataLinkEh, TDataLink)
 public:
  TFieldDataLinkEh();
  TComponent* Control = nullptr;
  // Each with the link as Sender.
  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnWriteRequest;
  TNotifyEvent OnActiveChange;
  // FieldName is a ';'-separated list of fields.
  bool MultiFieldMode = false;
  Variant UnboundValue = Null();

  String FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  void SetLinkDataSource(TDataSource* Value);
  TField* Field() const { return FFields.empty() ? nullptr : FFields.front(); }
  const std::vector<TField*>& Fields() const { return FFields; }
  bool Unbound() const { return FUnbound; }
  bool LinkEditing() const { return FEditing; }
  bool Modified() const { return FModified; }

  bool IsReady() const;
  bool CanWrite() const;
  bool StartEdit();
  void MarkModified() { FModified = true; }
  void RestoreRecord() { RecordChanged(nullptr); }
  void WriteText(const String& Text);
  void WriteValue(const Variant& Value);
  bool ContainsField(TField* F) const;
  virtual void RefreshFields();
  // Called by the platform's record changes; public so that the control
  // can reload its display through it.
  void RecordChanged(TField* F) override;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField** F) override;
  void LayoutChanged() override;
  void UpdateData() override;

 private:
  void AssignFields(const std::vector<TField*>& List);
  void SetEditingState(bool Value);
  void CheckUnbound();
  std::vector<TField*> FFields;
  String FFieldName;
  bool FUnbound = true;
  bool FEditing = false;
  bool FModified = false;
};

// The image an edit shows at its left edge.
class TEditImageEh : public TPersistent {
  QUILLA_CLASS(TEditImageEh, TPersistent)
 public:
  explicit TEditImageEh(TWinControl* EditControl) : FEditControl(EditControl) {}
  void Assign(TPersistent* Source) override;
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool UseImageHeight() const { return FUseImageHeight; }
  void SetUseImageHeight(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);

 private:
  void ImageChanged();
  TWinControl* FEditControl;
  int FImageIndex = -1;
  TCustomImageList* FImages = nullptr;
  bool FUseImageHeight = true;
  bool FVisible = false;
  int FWidth = 0;
};

// The control that hosts an edit in place (the data grid's filter row):
// it sees the edit's keys and messages first.
class IInplaceEditHolderEh {
 public:
  virtual ~IInplaceEditHolderEh() = default;
  virtual bool HolderCanModify(TWinControl* Edit) = 0;
  virtual bool HolderMouseDownInfo(TPoint& Pos, long& Time) = 0;
  virtual void HolderWndProc(TWinControl* Edit, TMessage& Message) = 0;
  virtual void HolderKeyDown(TWinControl* Edit, WORD& Key, TShiftState Shift) = 0;
  virtual void HolderKeyPress(TWinControl* Edit, char& Key) = 0;
  virtual void HolderKeyUp(TWinControl* Edit, WORD& Key, TShiftState Shift) = 0;
};

// What a hosting control sets on the edit it hosts.
class IHostedEditorEh {
 public:
  virtual ~IHostedEditorEh() = default;
  virtual TFont* GetFont() = 0;
  virtual void SetInplaceEditHolder(TWinControl* Value) = 0;
  virtual void SetBorderStyle(TBorderStyle Value) = 0;
  virtual void SetFont(TFont* Value) = 0;
  virtual void SetColor(TColor Value) = 0;
  virtual void SetOnKeyPress(const TKeyPressEvent& Value) = 0;
  virtual void SetOnExit(const TNotifyEvent& Value) = 0;
};

using TOnCheckDrawRequiredStateEventEh = TClosure<void(TObject* Sender, bool& DrawState)>;
using TGetImageIndexEventEh = TClosure<void(TObject* Sender, int& ImageIndex)>;
using TUpdateDataEventEh = TClosure<void(TObject* Sender, bool& Handled)>;

// Binds a control's canvas to a device context for one painting.
struct TCanvasOnDCEh {
  TCanvasOnDCEh(TControlCanvas* Canvas, HDC DC) : c(Canvas) {
    c->Lock();
    c->SetHandle(DC);
  }
  ~TCanvasOnDCEh() {
    c->SetHandle(nullptr);
    c->Unlock();
  }
  TCanvasOnDCEh(const TCanvasOnDCEh&) = delete;
  TCanvasOnDCEh& operator=(const TCanvasOnDCEh&) = delete;
  TControlCanvas* c;
};

// '' for a Variant array or a value that does not convert.
String SafeVarToStr(const Variant& V);

// A masked edit bound to one field, or keeping its own value when unbound:
// the field's edit text while focused, its display text otherwise; buttons
// at the right edge, an image at the left, and a drop-down of the texts it
// posted before.
class TCustomDBEditEh : public TCustomMaskEdit, public IDropDownOwnerEh, public IHostedEditorEh {
  QUILLA_CLASS(TCustomDBEditEh, TCustomMaskEdit)
 public:
  explicit TCustomDBEditEh(TComponent* AOwner);
  ~TCustomDBEditEh() override;

  // --- value and binding
  // Sets the text and posts it (unbound: into the own value).
  void SetText(const String& Value);
  String EditTextValue() const { return Text(); }
  // A form keeps the text of an unbound edit only.
  bool TextStored() const { return IsUnbound() && !Text().empty(); }
  Variant Value() { return ReadValue(); }
  void SetValue(const Variant& V) { AssignValue(V); }
  TField* Field() const { return FDataLink->Field(); }
  TDataSource* DataSource() const { return ReadDataSource(); }
  void SetDataSource(TDataSource* Value) { WriteDataSource(Value); }
  String DataField() const { return ReadDataField(); }
  void SetDataField(const String& Value) { WriteDataField(Value); }
  TFieldDataLinkEh* DataLink() const { return FDataLink.get(); }
  void Clear() { SetText(String()); }
  // The character of the WM_CHAR being handled ('' outside).
  const String& FullCharTyped() const { return FFullCharTyped; }

  // --- settings
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  bool AlignmentStored() const { return FAlignmentSet; }
  String EditMask() const { return TCustomMaskEdit::EditMask(); }
  void SetEditMask(const String& Value);
  bool EditMaskStored() const { return FEditMaskSet; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool AlwaysShowBorder() const { return FAlwaysShowBorder; }
  void SetAlwaysShowBorder(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  bool HighlightRequired() const { return FHighlightRequired; }
  void SetHighlightRequired(bool Value);
  bool ShowHint() const { return FOwnShowHint; }
  void SetShowHint(bool Value);
  bool Tooltips() const { return FTooltips; }
  void SetTooltips(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool EditAutoSize() const { return FAutoSize; }
  void SetEditAutoSize(bool Value);
  TEditButtonEh* EditButton() const { return FEditButton.get(); }
  void SetEditButton(TEditButtonEh* Value) { FEditButton->Assign(Value); }
  TEditButtonsEh* EditButtons() const { return FEditButtons.get(); }
  void SetEditButtons(TEditButtonsEh* Value) { FEditButtons->Assign(Value); }
  TEditImageEh* EditImage() const { return FEditImage.get(); }
  void SetEditImage(TEditImageEh* Value) { FEditImage->Assign(Value); }
  TMRUListEh* MRUList() const { return FMRUList.get(); }
  void SetMRUList(TMRUListEh* Value) { FMRUList->Assign(Value); }
  // The hosting control; it must be an IInplaceEditHolderEh.
  TWinControl* InplaceEditHolder() const { return FInplaceEditHolder; }
  void SetInplaceEditHolder(TWinControl* Value) override;
  bool InplaceMode() const { return FInplaceMode; }
  void MoveTo(const TRect& R);
  void MoveInplace(const TRect& R, bool Redraw);
  void HideInplace();
  // In place, the edit takes the focus only while its window shows, and
  // showing is its window's visibility (hiding it is HideInplace).
  void SetFocus() override;
  bool Visible() const;
  void SetVisible(bool Value);
  // Actions the edit does not handle itself go to its data link.
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;

  // --- what is shown
  // The button controls: 0 the main button, i the item i-1 of EditButtons.
  int ButtonControlCount() const { return static_cast<int>(FButtonControls.size()); }
  TEditButtonControlEh* ButtonControl(int Index) const { return FButtonControls[Index].second; }
  TShape* ButtonSeparator(int Index) const { return FButtonControls[Index].first; }
  int ButtonWidth() const { return FButtonWidth; }
  int ImageWidth() const { return FImageWidth; }
  bool BorderActive() const { return FBorderActive; }
  bool DroppedDown() const { return FDroppedDown; }
  TRect ButtonArea();
  TRect ImageArea();
  TRect TextRectOfPaint();
  // The list box of the remembered texts, made on first use.
  TMRUListboxEh* MRUListControl();
  // The whole text would not show in the box.
  bool TextDoesNotFit();

  // IDropDownOwnerEh
  void CloseUp(bool Accept) override { CloseList(Accept); }
  // IHostedEditorEh: the usual setters, reached through the interface.
  TFont* GetFont() override { return Font(); }
  void SetBorderStyle(TBorderStyle Value) override { TCustomMaskEdit::SetBorderStyle(Value); }
  void SetFont(TFont* Value) override { TCustomMaskEdit::SetFont(Value); }
  void SetColor(TColor Value) override { TCustomMaskEdit::SetColor(Value); }
  void SetOnKeyPress(const TKeyPressEvent& Value) override { OnKeyPress = Value; }
  void SetOnExit(const TNotifyEvent& Value) override { OnExit = Value; }

  TButtonClickEventEh OnButtonClick;
  TButtonDownEventEh OnButtonDown;
  TOnCheckDrawRequiredStateEventEh OnCheckDrawRequiredState;
  TGetImageIndexEventEh OnGetImageIndex;
  TUpdateDataEventEh OnUpdateData;

  // --- the overridable steps
  virtual bool HasActiveButton();
  virtual TEditButtonEh* NewEditButton();
  virtual TEditButtonControlEh* NewButtonControl();
  virtual TEditButtonsEh* NewEditButtons();
  virtual TMRUListboxEh* NewMRUListControl();
  virtual bool IsUnbound() const { return FDataLink->Unbound(); }
  virtual TAlignment FieldAlignment() const;
  virtual String FieldEditMask() const;
  virtual int BaseImageIndex() const { return -1; }
  virtual String ReadDataField() const { return FDataLink->FieldName(); }
  virtual TDataSource* ReadDataSource() const { return FDataLink->DataSource(); }
  virtual String TextForPaint();
  virtual Variant ReadValue();
  virtual bool AcceptsChar(char32_t Ch);
  virtual void LinkActiveChanged();
  virtual void FitHeight();
  virtual void ButtonPressed(bool IsDown);
  virtual void ComputeEditRect(TRect& R);
  virtual void CloseList(bool Accept);
  virtual void LinkDataChanged();
  virtual void OpenList();
  virtual void ButtonClickHandler(TObject* Sender);
  virtual void ButtonDownHandler(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
  virtual void ButtonMouseMoveHandler(TObject* Sender, TShiftState Shift, int X, int Y);
  virtual void ButtonMouseUpHandler(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void LinkEditingChanged() { SyncReadOnly(); }
  virtual void MRUEntryMatches(const String& Text, bool& Accept);
  virtual void AssignTextOnly(const String& Value) { TCustomMaskEdit::SetText(Value); }
  virtual void PutValue(const Variant& V) { AssignTextOnly(SafeVarToStr(V)); }
  virtual void WriteToLink();
  virtual void MRUBoxResized(TObject* Sender);
  virtual void DrawRequiredMark(TCanvas* Canvas);
  virtual void ClearFieldMaxLength();
  virtual void WriteDataField(const String& Value);
  virtual void WriteDataSource(TDataSource* Value);
  virtual void SetHasFocus(bool Value);
  virtual void AssignValue(const Variant& V);
  virtual void SyncReadOnly();
  virtual void SyncFixedHeight();
  virtual void SyncShowHint();
  virtual void RefreshImageIndex();
  virtual void UserTextChanged();
  virtual void PostToLink();
  void SyncButtonControls();
  void RebuildButtonControls();
  void ApplyFormatRect();
  void UpdateBorderActive();

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void PaintWindow(HDC DC) override;
  void WndProc(TMessage& Message) override;
  void Change() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoEnter() override;
  void DoExit() override;
  void Resize() override;
  // Makes EditButton and EditButtons through the factories; a descendant's
  // constructor calls it again to get its own kinds.
  void InitButtons();
  // Assign, then post (the Text, Value and item setters); a failing post
  // puts the record's value back.
  void AssignAndPost(const std::function<void()>& Assign);
  // Runs OnUpdateData; Handled when it took the posting over.
  bool FireUpdateData();
  void ButtonsChanged(TObject* Sender);
  void MRUDropDown(TObject* Sender);
  void MRUCloseUp(TObject* Sender, bool Accept);
  void MRUListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // The edit's text rectangle on the screen, which the MRU list drops from.
  TRect MRUAnchor();
  bool FDroppedDown = false;
  bool FNoClickCloseUp = false;

 private:
  void LinkDataChange(TObject* Sender);
  void LinkEditingChange(TObject* Sender);
  void LinkWriteRequest(TObject* Sender);
  void LinkActiveChange(TObject* Sender);
  void ApplyButtonToControl(int Index, TEditButtonEh* Button, int AvailableHeight, int& MinHeight);
  // The key was routed to the open MRU list (Message done).
  bool MRURouted(TMessage& Message);
  void PaintFlatFrame(HDC DC, bool Active);
  void PaintImage(HDC DC);
  void CaretCheck();

  std::unique_ptr<TFieldDataLinkEh> FDataLink;
  std::unique_ptr<TEditButtonEh> FEditButton;
  std::unique_ptr<TEditButtonsEh> FEditButtons;
  std::unique_ptr<TEditImageEh> FEditImage;
  std::unique_ptr<TMRUListEh> FMRUList;
  std::unique_ptr<TControlCanvas> FCanvas;
  TMRUListboxEh* FMRUListControl = nullptr;
  std::vector<std::pair<TShape*, TEditButtonControlEh*>> FButtonControls;
  String FFullCharTyped;
  TAlignment FAlignment = taLeftJustify;
  bool FAlignmentSet = false;
  bool FEditMaskSet = false;
  bool FReadOnly = false;
  bool FAlwaysShowBorder = false;
  bool FFlat = false;
  bool FHighlightRequired = false;
  bool FOwnShowHint = false;
  bool FTooltips = false;
  bool FWordWrap = false;
  bool FAutoSize = true;
  bool FBorderActive = false;
  bool FPosting = false;
  bool FFocused = false;
  bool FMouseAbove = false;
  bool FLinkSetting = false;
  int FButtonWidth = 0;
  int FImageWidth = 0;
  TWinControl* FInplaceEditHolder = nullptr;
  IInplaceEditHolderEh* FHolder = nullptr;
  bool FInplaceMode = false;
};

// The hint window of an edit's tool tip: in the edit's own font, which
// comes as the hint's data.
class TToolTipsWindow : public THintWindow {
  QUILLA_CLASS(TToolTipsWindow, THintWindow)
 public:
  explicit TToolTipsWindow(TComponent* AOwner) : THintWindow(AOwner) {}
  TRect CalcHintRect(int MaxWidth, const String& AHint, void* AData) override;
};

class TDBEditEh : public TCustomDBEditEh {
  QUILLA_CLASS(TDBEditEh, TCustomDBEditEh)
 public:
  explicit TDBEditEh(TComponent* AOwner) : TCustomDBEditEh(AOwner) {}
};

using TCloseUpEventEh = TClosure<void(TObject* Sender, bool Accept)>;
// Asked before a dropped list closes; the handler may change Accept.
using TBeforeListCloseEventEh = TClosure<void(TObject* Sender, bool& Accept)>;
// The image of item ItemIndex of a dropped list (it starts as the index).
using TListGetImageIndexEventEh = TClosure<void(TObject* Sender, int ItemIndex, int& ImageIndex)>;

// The size and placement of a combo's dropped list.
class TDropDownBoxEh : public TPersistent {
  QUILLA_CLASS(TDropDownBoxEh, TPersistent)
 public:
  TDropDownBoxEh() = default;
  // Copies Align, Rows, Width and Sizable (not AutoDrop).
  void Assign(TPersistent* Source) override;

  TDropDownAlign Align = daLeft;
  // Typing a character opens the list.
  bool AutoDrop = false;
  int Rows = 7;
  bool Sizable = false;
  // 0 or less: the combo's width; -1: the widest item.
  int Width = 0;
};

class TCustomDBComboBoxEh : public TCustomDBEditEh {
  QUILLA_CLASS(TCustomDBComboBoxEh, TCustomDBEditEh)
 public:
  explicit TCustomDBComboBoxEh(TComponent* AOwner);
  ~TCustomDBComboBoxEh() override;

  TStringList* Items() const { return FItems.get(); }
  void SetItems(TStringList* Value) { FItems->Assign(Value); }
  // With key items the combo is in key mode: its Value is the key of the
  // chosen item, and its text is always one of the items.
  TStringList* KeyItems() const { return FKeyItems.get(); }
  void SetKeyItems(TStringList* Value) { FKeyItems->Assign(Value); }
  TDropDownBoxEh* DropDownBox() const { return FDropDownBox.get(); }
  void SetDropDownBox(TDropDownBoxEh* Value) { FDropDownBox->Assign(Value); }
  bool KeyMode() const { return FKeyMode; }

  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  // Key mode: the chosen item's key (Null for none); else the text.
  Variant Value() { return ReadValue(); }
  void SetValue(const Variant& V) { AssignValue(V); }
  void Clear();
  // Sets the text; in key mode only an item's text is taken, and it
  // chooses that item.
  void AssignTextOnly(const String& S) override;
  String ComboText() const { return Text(); }
  // The usable items: all of them, in key mode no more than there are keys.
  int ItemsCount() const { return FItemsCount; }

  bool ListVisible() const { return FListVisible; }
  // The dropped list, made on first use.
  TPopupListboxEh* ListControl();
  void OpenList() override;
  void CloseList(bool Accept) override;
  // One item up (Previous) or down; from no item, the last or the first.
  void StepItem(bool Previous);
  // The first usable item whose text (cut to S's length when Partial)
  // equals S regardless of case; -1 for none.
  int LocateItemByText(const String& S, bool Partial) const;
  // The width the widest usable item needs in the list.
  int WidestItemWidth();
  // The rectangle of the drop-down button, in client coordinates.
  TRect ButtonRect() const;

  TCloseUpEventEh OnCloseUp;
  TNotifyEvent OnDropDown;
  TNotInListEventEh OnNotInList;
  // Runs before a closing list's choice is taken.
  TBeforeListCloseEventEh BeforeListClose;
  // Asked for the items whenever they are wanted and there are none.
  TNotifyEvent OnItemsRequest;
  // The image of an item in the list and, for the chosen item, in the box.
  TListGetImageIndexEventEh OnGetItemImageIndex;
  // The class of the list box to make (none: TPopupListboxEh); it must
  // derive from TPopupListboxEh.
  TClass ListBoxClass = nullptr;
  // The images of the box and its list; setting a list shows the image.
  TCustomImageList* Images() const { return EditImage()->Images(); }
  void SetImages(TCustomImageList* Value);
  // The image the chosen item proposes.
  int ItemImageIndex() const { return FItemImageIndex; }

  TEditButtonEh* NewEditButton() override;
  TAlignment FieldAlignment() const override;
  Variant ReadValue() override;
  bool AcceptsChar(char32_t Ch) override;
  void ButtonPressed(bool IsDown) override;
  void ButtonMouseMoveHandler(TObject* Sender, TShiftState Shift, int X, int Y) override;
  void LinkDataChanged() override;
  void PutValue(const Variant& V) override;
  void WriteToLink() override;
  void ClearFieldMaxLength() override;
  void SyncReadOnly() override;
  void PostToLink() override;
  int BaseImageIndex() const override { return FItemImageIndex; }
  void RefreshImageIndex() override;

 protected:
  void WndProc(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  virtual void RequestItems();
  virtual void PutItemIndex(int I);
  virtual bool FindItemByText(const String& S, bool PartialKey);
  virtual void SearchTyped(const String& S);

 private:
  void ItemsChanged(TObject* Sender);
  void KeyItemsChanged(TObject* Sender);
  void RefreshItems();
  void SyncItemIndex();
  void ListFollows();
  void ListItemImageIndex(TObject* Sender, int ItemIndex, int& ImageIndex);

  std::unique_ptr<TDropDownBoxEh> FDropDownBox;
  int FItemIndex = -1;
  std::unique_ptr<TStringList> FItems;
  std::unique_ptr<TStringList> FKeyItems;
  bool FListVisible = false;
  TPopupListboxEh* FList = nullptr;
  int FItemsCount = 0;
  bool FKeyMode = false;
  Variant FKeyValue = Null();
  int FItemImageIndex = -1;
};

class TDBComboBoxEh : public TCustomDBComboBoxEh {
  QUILLA_CLASS(TDBComboBoxEh, TCustomDBComboBoxEh)
 public:
  explicit TDBComboBoxEh(TComponent* AOwner) : TCustomDBComboBoxEh(AOwner) {}
};

// A check box bound to one field, or keeping its own state when unbound.
// Boolean fields map directly; other fields through ValueChecked and
// ValueUnchecked, each a list of alternatives separated by ';'.
class TCustomDBCheckBoxEh : public TButtonControl {
  QUILLA_CLASS(TCustomDBCheckBoxEh, TButtonControl)
 public:
  explicit TCustomDBCheckBoxEh(TComponent* AOwner);
  ~TCustomDBCheckBoxEh() override;

  TCheckBoxState State() const { return FState; }
  // Sets the state and writes it to the field (or the unbound value).
  void SetState(TCheckBoxState Value);
  bool Checked() const { return FState == cbChecked; }
  void SetChecked(bool Value) override { SetState(Value ? cbChecked : cbUnchecked); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AllowGrayed = false;
  bool AlwaysShowBorder() const { return FAlwaysShowBorder; }
  void SetAlwaysShowBorder(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  String ValueChecked() const { return FValueChecked; }
  void SetValueChecked(const String& Value);
  String ValueUnchecked() const { return FValueUnchecked; }
  void SetValueUnchecked(const String& Value);
  bool ReadOnly() const { return FDataLink->ReadOnly(); }
  void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TFieldDataLinkEh* DataLink() const { return FDataLink.get(); }
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TField* Field() const { return FDataLink->Field(); }
  bool Modified() const { return FModified; }

  // The state the data gives: the unbound value, the field's value or text.
  TCheckBoxState FieldState();
  // The user's toggle: unchecked, (grayed,) checked.
  virtual void ToggleState();

 protected:
  bool GetChecked() const override { return Checked(); }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void PaintWindow(HDC DC) override;
  void WndProc(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void Click() override;
  // Sets the state without writing it.
  virtual void PutState(TCheckBoxState S);
  virtual void WriteToLink();

 private:
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  bool IsUnbound() const { return FDataLink->Unbound(); }
  static bool ValueMatches(const String& List, const String& Text);
  static String FirstValue(const String& List);

  TAlignment FAlignment = taRightJustify;
  bool FAlwaysShowBorder = false;
  bool FFlat = false;
  bool FModified = false;
  bool FMouseAbove = false;
  bool FMousePressed = false;
  bool FSpacePressed = false;
  TCheckBoxState FState = cbUnchecked;
  String FValueChecked = "True";
  String FValueUnchecked = "False";
  std::unique_ptr<TFieldDataLinkEh> FDataLink;
  std::unique_ptr<TControlCanvas> FCanvas;
};

class TDBCheckBoxEh : public TCustomDBCheckBoxEh {
  QUILLA_CLASS(TDBCheckBoxEh, TCustomDBCheckBoxEh)
 public:
  explicit TDBCheckBoxEh(TComponent* AOwner) : TCustomDBCheckBoxEh(AOwner) {}
};

// The drop-down of an edit's remembered texts: a popup list box whose rows
// the person may resize with its grip.
class TMRUListboxEh : public TPopupListboxEh {
  QUILLA_CLASS(TMRUListboxEh, TPopupListboxEh)
 public:
  TMRUListboxEh(TComponent* AOwner, std::function<void(bool Accept)> CloseUp);
  void WndProc(TMessage& Message) override;
  // Places the list under Anchor (screen coordinates; above it without
  // room) and shows it without activating it.
  void ShowUnder(const TRect& Anchor);
  // The first opening: Owner's colour and font, no selection, Width wide
  // and Rows rows, its grip shown; OnResized hears of the person resizing.
  void Prepare(TWinControl* Owner, int Width, int Rows, const TNotifyEvent& OnResized);
  // Hides the list; a focus it had goes back to Owner.
  void HideList(TWinControl* Owner);
  // The list's own scroll bar, beside the grip: shown only when there are
  // more entries than rows.
  TScrollBar* ScrollBar() const { return FScrollBar; }
  void LayoutScrollBar();

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  void ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
  TScrollBar* FScrollBar = nullptr;
};
