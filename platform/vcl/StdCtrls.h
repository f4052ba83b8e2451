// Wrappers of the standard controls: edits and memos, buttons, check boxes
// and radio buttons, group boxes, list boxes, combo boxes, labels, static
// texts and scroll bars. The windowed ones are sub-classes of the control
// library's window classes ("EDIT", "BUTTON" ...) and hear their
// notifications reflected back as CN_COMMAND, CN_DRAWITEM and the like.
#pragma once

#include <memory>

#include "comctl/StdCtrlsApi.h"
#include "db/DB.h"  // TAlignment
#include "rtl/Strings.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"  // TScrollBarKind
#include "vcl/Menus.h"  // TOwnerDrawState

// Puts native controls behind objects whose properties outlive the window. A setter keeps its
// value in a field, from which CreateParams can build the window's style; CreateWnd and DestroyWnd
// bracket the window's life, so contents such as list items can be carried over when it is made
// anew. Messages enter through a class's message map, go to a private handler and lead on to
// virtual methods such as Change, DrawItem or Scroll and to the matching events. The label and the
// group box work differently: they draw themselves in Paint.
QUILLA_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
// The height of a line of text in a font on the screen.
int FontHeight(TFont* Font);

QUILLA_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
QUILLA_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)
QUILLA_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
QUILLA_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw)
QUILLA_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)
QUILLA_ENUM(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll)
QUILLA_ENUM(TStaticBorderStyle, sbsNone, sbsSingle, sbsSunken)

using TDrawItemEvent = TClosure<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TClosure<void(TWinControl* Control, int Index, int& Height)>;
using TLBGetDataEvent = TClosure<void(TWinControl* Control, int Index, String& Data)>;
using TScrollEvent = TClosure<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

// The state flags of an owner-drawn item as the record gives them.
TOwnerDrawState OwnerDrawStateOf(UINT ItemState);

// ---------------------------------------------------------------------------
// Edits.

class TCustomEdit : public TWinControl {
  QUILLA_CLASS(TCustomEdit, TWinControl)
 public:
  explicit TCustomEdit(TComponent* AOwner);

  bool AutoSelect() const { return FAutoSelect; }
  // Just stores the flag and sends nothing to the window, so a change counts from the next time
  // the flag is read.
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  // Characters the person may type; 0 for no limit.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  bool Modified() const;
  void SetModified(bool Value);
  bool OEMConvert() const { return FOEMConvert; }
  void SetOEMConvert(bool Value);
  // A single byte, with 0 as the default for showing the text as it is. A character that takes
  // several bytes in UTF-8 does not fit here.
  char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  // Positions count characters of the text.
  int SelStart();
  void SetSelStart(int Value);
  // Not const, like SelStart and SelText, so code that holds a const TCustomEdit cannot ask for
  // the selection.
  int SelLength();
  void SetSelLength(int Value);
  String SelText();
  void SetSelText(const String& Value);

  void Clear();
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  void ClearUndo();
  bool CanUndo();
  void SelectAll();

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  // Virtual, so a derived edit can act on a new text without taking the OnChange event, which
  // belongs to the program that uses the control.
  virtual void Change();
  void DoEnter() override;
  void AdjustHeight();
  bool FCreating = false;

 private:
  // An edit reports to its parent with WM_COMMAND, the notification code in the high word of
  // wParam. Reflected as CN_COMMAND, that report ends here, in the control it is about.
  void CNCommand(TWMCommand& Message);
  void CMFontChanged(TMessage& Message);
  void CMCtl3DChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);

  bool FAutoSelect = true;
  TBorderStyle FBorderStyle = bsSingle;
  TEditCharCase FCharCase = ecNormal;
  bool FHideSelection = true;
  int FMaxLength = 0;
  bool FModified = false;
  bool FOEMConvert = false;
  char FPasswordChar = 0;
  bool FReadOnly = false;
  // The selection lives in the native edit and is lost with it. These fields have room for a start
  // and a length while there is no window; 0 and 0 stand for a caret before the first character.
  int FSaveSelStart = 0, FSaveSelLength = 0;

  // One handler for the seven mouse messages of the map, so it has to tell them apart by the
  // message number. The plain TMessage suits them all, but their lParam differs: WM_MOUSEWHEEL
  // carries screen coordinates, the button and move messages client ones. The middle button is not
  // listed and goes to the map of TWinControl.
  void WMNativeMouse(TMessage& Message);

 public:
  // The type in an entry must be the parameter type of its handler, since the message record is
  // passed on as that type. A message listed here is taken before TWinControl sees it, so a
  // handler that still wants the inherited treatment has to pass the message on itself.
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_LBUTTONDOWN, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONUP, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_MOUSEMOVE, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONDOWN, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONUP, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_MOUSEWHEEL, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
    VCL_MESSAGE_HANDLER(CM_CTL3DCHANGED, TMessage, CMCtl3DChanged)
    VCL_MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  END_MESSAGE_MAP(TWinControl)
};

// Adds nothing but the constructor; behaviour goes into TCustomEdit, where the memo inherits it as
// well.
class TEdit : public TCustomEdit {
  QUILLA_CLASS(TEdit, TCustomEdit)
 public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

// An edit of several lines. It inherits the selection, clipboard and undo methods and adds a
// line-wise view of the text. Its own map takes WM_GETDLGCODE and leaves the rest, CN_COMMAND
// included, to the map of TCustomEdit, so OnChange works as in a single-line edit.
class TCustomMemo : public TCustomEdit {
  QUILLA_CLASS(TCustomMemo, TCustomEdit)
 public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;

  // The text line by line (hard line breaks); changing it changes the text.
  TStrings* Lines() const { return FLines.get(); }
  void SetLines(TStrings* Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  bool WordWrap() const { return FWordWrap; }
  // With wrapping on, rows as shown and hard lines part ways. If the first hard line takes three
  // rows (0, 1 and 2), the second one has index 1 in Lines() but starts at row 3, the number
  // CaretPos counts by. Do not use the row of CaretPos as an index into Lines() while text may be
  // wrapped.
  void SetWordWrap(bool Value);
  // The caret as (column, line) in the lines as shown.
  TPoint CaretPos();

 protected:
  void CreateParams(TCreateParams& Params) override;
  // The key comes by reference, so an override can replace it, or drop it by setting it to 0,
  // before the edit acts on it.
  void KeyPress(char& Key) override;

 private:
  // Windows sends WM_GETDLGCODE to ask which keys a control wants for itself instead of leaving
  // them to dialog navigation. FWantTabs and FWantReturns hold the memo's wishes: by default Enter
  // makes a new line and Tab moves the focus on.
  void WMGetDlgCode(TMessage& Message);
  // Owned by the memo. Lines() lends the bare pointer, so callers must not delete it or keep it
  // after the memo is gone.
  std::unique_ptr<TStrings> FLines;
  TAlignment FAlignment = taLeftJustify;
  TScrollStyle FScrollBars = ssNone;
  bool FWantReturns = true;
  bool FWantTabs = false;
  bool FWordWrap = true;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_GETDLGCODE, TMessage, WMGetDlgCode)
  END_MESSAGE_MAP(TCustomEdit)
};

class TMemo : public TCustomMemo {
  QUILLA_CLASS(TMemo, TCustomMemo)
 public:
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

// ---------------------------------------------------------------------------
// Buttons.

class TButtonControl : public TWinControl {
  QUILLA_CLASS(TButtonControl, TWinControl)
 public:
  explicit TButtonControl(TComponent* AOwner);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);

 protected:
  // The defaults suit a button without a check state: it reads as unchecked and ignores being set.
  // TButton keeps them, while the check box and the radio button override both, so code that holds
  // a TButtonControl can treat the three alike.
  virtual bool GetChecked() const { return false; }
  virtual void SetChecked(bool /*Value*/) {}
  // Set while the control changes its own check state, so that the change
  // does not count as the person's click.
  bool ClicksDisabled = false;
  bool FWordWrap = false;

 private:
  // Handled once for push buttons, check boxes and radio buttons, whose own maps do not list
  // WM_ERASEBKGND and so hand it down to this one.
  void WMEraseBkgnd(TWMEraseBkgnd& Message);

  // Also reached by the derived buttons, since their maps name TButtonControl as the next one. An
  // entry for a mouse message in a derived map would come first and keep it from getting here.
  void WMNativeMouse(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_LBUTTONDOWN, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONUP, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_MOUSEMOVE, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONDOWN, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONUP, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_MOUSEWHEEL, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TWMEraseBkgnd, WMEraseBkgnd)
  END_MESSAGE_MAP(TWinControl)
};

// A push button that also answers keys typed elsewhere on the form. CM_DIALOGKEY brings Enter and
// Escape, CM_DIALOGCHAR the mnemonic of the caption, and CM_FOCUSCHANGED tells it that the default
// look may have to move. FDefault is what the program asked for and FActive what is drawn at the
// moment, so the two can differ.
class TButton : public TButtonControl {
  QUILLA_CLASS(TButton, TButtonControl)
 public:
  explicit TButton(TComponent* AOwner);

  // Enter presses the default button, Escape the cancel button, wherever
  // the focus is on the form (unless the focused control wants the key).
  bool Cancel() const { return FCancel; }
  // A flag is enough here, as being the cancel button has no look of its own. The default button
  // does have one, kept in FActive, so SetDefault is more than an assignment.
  void SetCancel(bool Value) { FCancel = Value; }
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  TModalResult ModalResult() const { return FModalResult; }
  // Stored until a click makes use of it. The default mrNone stands for no result, so a plain
  // button leaves a modal form open.
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  // Public, so a program can press the button without a mouse or key message. A derived button
  // that overrides it should call this one, or the modal result is lost.
  void Click() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // Virtual, so a button that paints itself can show the default look in its own way. ADefault is
  // the look wanted now, not the Default property.
  virtual void SetButtonStyle(bool ADefault);
  bool FActive = false;  // drawn as the default button now

 private:
  void CNCommand(TWMCommand& Message);
  void CMDialogKey(TWMKey& Message);
  void CMDialogChar(TWMKey& Message);
  void CMFocusChanged(TCMFocusChanged& Message);

  bool FCancel = false;
  bool FDefault = false;
  TModalResult FModalResult = mrNone;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
    VCL_MESSAGE_HANDLER(CM_DIALOGKEY, TWMKey, CMDialogKey)
    VCL_MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
    VCL_MESSAGE_HANDLER(CM_FOCUSCHANGED, TCMFocusChanged, CMFocusChanged)
  END_MESSAGE_MAP(TButtonControl)
};

// Keeps one value, FState, from which Checked is worked out; there is no separate boolean that
// could disagree with it. Changes by the program go through SetState, also those made with
// SetChecked, so that is the place where field and window are kept in step.
class TCustomCheckBox : public TButtonControl {
  QUILLA_CLASS(TCustomCheckBox, TButtonControl)
 public:
  explicit TCustomCheckBox(TComponent* AOwner);

  // taRightJustify: the caption right of the box (the usual place).
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AllowGrayed() const { return FAllowGrayed; }
  // Leaves FState alone: a box that is grayed when this is turned off stays grayed until its state
  // is next changed. The flag limits what clicks can reach through Toggle.
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState Value);
  // Grayed counts as not checked. With FState at cbGrayed this gives false, and passing that false
  // on to SetChecked sets cbUnchecked, so the third state is lost. Use State and SetState to save
  // and restore a box that may be grayed.
  bool Checked() const { return FState == cbChecked; }
  // Can give just two of the three states; cbGrayed needs SetState. It is public here though
  // protected in TButtonControl, so it can be called on a check box directly but not through a
  // pointer to the base class.
  void SetChecked(bool Value) override { SetState(Value ? cbChecked : cbUnchecked); }

 protected:
  bool GetChecked() const override { return Checked(); }
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // The next state of a click: unchecked, checked, grayed when allowed.
  virtual void Toggle();

 private:
  void CNCommand(TWMCommand& Message);
  void CMDialogChar(TWMKey& Message);

  TAlignment FAlignment = taRightJustify;
  bool FAllowGrayed = false;
  TCheckBoxState FState = cbUnchecked;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
    VCL_MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
  END_MESSAGE_MAP(TButtonControl)
};

class TCheckBox : public TCustomCheckBox {
  QUILLA_CLASS(TCheckBox, TCustomCheckBox)
 public:
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

// A two-state button whose group is its parent. With A and B in one group box and C and D in
// another, checking B unchecks A and leaves C and D as they were. Two independent choices on one
// form therefore need two parents.
class TRadioButton : public TButtonControl {
  QUILLA_CLASS(TRadioButton, TButtonControl)
 public:
  explicit TRadioButton(TComponent* AOwner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool Checked() const { return FChecked; }
  // Checking a radio button unchecks the others of the same parent.
  void SetChecked(bool Value) override;

 protected:
  bool GetChecked() const override { return FChecked; }
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

 private:
  void CNCommand(TWMCommand& Message);
  void CMDialogChar(TWMKey& Message);
  TAlignment FAlignment = taRightJustify;
  // Starts false for each button, so a new group has none checked until the program or the person
  // picks one.
  bool FChecked = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
    VCL_MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
  END_MESSAGE_MAP(TButtonControl)
};

// ---------------------------------------------------------------------------
// Group box: a frame with a caption that holds controls.

class TCustomGroupBox : public TCustomControl {
  QUILLA_CLASS(TCustomGroupBox, TCustomControl)
 public:
  explicit TCustomGroupBox(TComponent* AOwner);

 protected:
  // Draws frame and caption itself, as the class comes from TCustomControl and not from the button
  // classes.
  void Paint() override;
  // Shrinks the rectangle in place to the part left for child controls, so that aligned children
  // keep clear of the frame and the caption. It has to agree with what Paint draws.
  void AdjustClientRect(TRect& Rect) override;
  void CreateParams(TCreateParams& Params) override;

 private:
  void CMDialogChar(TWMKey& Message);
  // The caption is painted by this class and not by a native control, so a new text shows only
  // after a repaint.
  void CMTextChanged(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
    VCL_MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  END_MESSAGE_MAP(TCustomControl)
};

class TGroupBox : public TCustomGroupBox {
  QUILLA_CLASS(TGroupBox, TCustomGroupBox)
 public:
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

// ---------------------------------------------------------------------------
// List box.

class TCustomListBox : public TWinControl {
  QUILLA_CLASS(TCustomListBox, TWinControl)
 public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;

  // The list belongs to the list box and is lent out. It stays usable with or without a window:
  // while there is none, the items are in FSaveItems.
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value);
  int ItemIndex();
  void SetItemIndex(int Value);
  int ItemHeight();
  void SetItemHeight(int Value);
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle Value);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  // Tells how several items are selected, with Shift and Ctrl as in a file list, and not whether
  // they may be. It is on by default, yet a new list box selects one item, because FMultiSelect
  // starts false.
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool Value);
  bool IntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  int Columns() const { return FColumns; }
  void SetColumns(int Value) { FColumns = Value; }
  bool Selected(int Index);
  void SetSelected(int Index, bool Value);
  int SelCount();
  int TopIndex();
  void SetTopIndex(int Value);
  // Items of a virtual list (lbVirtual, lbVirtualOwnerDraw) are counted, not kept.
  int Count();
  void SetCount(int Value);

  void Clear();
  void ClearSelection();
  void SelectAll();
  void DeleteSelected();
  // The item at a client point; -1 (or the nearest when Existing is false).
  int ItemAtPos(TPoint Pos, bool Existing);
  TRect ItemRect(int Index);
  // Meant for drawing items from OnDrawItem or an override of DrawItem. The list box owns it.
  TCanvas* Canvas() const { return FCanvas.get(); }

  TDrawItemEvent OnDrawItem;
  // Height is passed by reference: the handler writes the wanted height there, and one that does
  // nothing leaves the value it was given.
  TMeasureItemEvent OnMeasureItem;
  // Supplies the text of one item of a virtual list through Data. Since the list keeps no more
  // than a count, the handler must be able to answer for any index from 0 to Count() - 1, whenever
  // it is asked.
  TLBGetDataEvent OnData;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
  virtual void MeasureItem(int Index, int& Height);
  // The two virtual styles differ in who draws, not in where the items are, so questions of
  // storage must test for both. An lbOwnerDrawFixed list is drawn by the program too but keeps its
  // items, and gives false.
  bool IsVirtual() const { return FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw; }
  // Lets the string list class reach FSaveItems, which it needs to serve the items while there is
  // no window to ask.
  friend class TListBoxStrings;
  std::unique_ptr<TStringList> FSaveItems;  // the items while there is no window

 private:
  void CNCommand(TWMCommand& Message);
  // The record behind the message gives the item's index, rectangle and state bits.
  // OwnerDrawStateOf turns the bits into the set that DrawItem takes, so overrides and event
  // handlers need not know the record.
  void CNDrawItem(TMessage& Message);
  // A list with rows of one height is measured once as a whole, one of the variable style item by
  // item, which is why MeasureItem is given an index.
  void CNMeasureItem(TMessage& Message);

  std::unique_ptr<TStrings> FItems;
  std::unique_ptr<TControlCanvas> FCanvas;
  TListBoxStyle FStyle = lbStandard;
  bool FSorted = false;
  bool FMultiSelect = false;
  bool FExtendedSelect = true;
  bool FIntegralHeight = false;
  TBorderStyle FBorderStyle = bsSingle;
  int FColumns = 0;
  int FItemHeight = 16;
  // -1 means that no item is selected; 0 would be the first item.
  int FSaveItemIndex = -1;
  int FCount = 0;

  void WMNativeMouse(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_LBUTTONDOWN, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONUP, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_MOUSEMOVE, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONDOWN, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONUP, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_MOUSEWHEEL, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
    VCL_MESSAGE_HANDLER(CN_DRAWITEM, TMessage, CNDrawItem)
    VCL_MESSAGE_HANDLER(CN_MEASUREITEM, TMessage, CNMeasureItem)
  END_MESSAGE_MAP(TWinControl)
};

class TListBox : public TCustomListBox {
  QUILLA_CLASS(TListBox, TCustomListBox)
 public:
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

// ---------------------------------------------------------------------------
// Combo box.

class TCustomComboBox : public TWinControl {
  QUILLA_CLASS(TCustomComboBox, TWinControl)
 public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;

  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value);
  int ItemIndex();
  void SetItemIndex(int Value);
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int Value) { FDropDownCount = Value; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  // Typing selects the first item that starts with what was typed.
  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool Value) { FAutoComplete = Value; }
  bool AutoDropDown() const { return FAutoDropDown; }
  void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
  int ItemHeight();
  void SetItemHeight(int Value);
  bool DroppedDown();
  void SetDroppedDown(bool Value);
  // The selection is that of the edit part, so it has a meaning only in the styles that have one;
  // with csDropDownList, EditHandle is nullptr.
  int SelStart();
  void SetSelStart(int Value);
  int SelLength();
  void SetSelLength(int Value);
  String SelText();
  void SetSelText(const String& Value);
  void SelectAll();
  void Clear();
  TCanvas* Canvas() const { return FCanvas.get(); }
  // The edit of the editable styles (nullptr for csDropDownList).
  HWND EditHandle();
  HWND ListHandle();

  TNotifyEvent OnChange;
  // Tells of an item picked from the list, while OnChange tells of a new text.
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void KeyPress(char& Key) override;
  // Takes characters that do not fit the single char of KeyPress: é, for instance, is two bytes in
  // UTF-8. For the same reason AutoCompleteChar takes a String and not a char.
  void WideKeyPress(UINT& Key) override;
  virtual void Change();
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();
  virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
  virtual void MeasureItem(int Index, int& Height);
  friend class TComboBoxStrings;
  // Holds the items while there is no window, as in the list box, so that Items can be filled
  // before the first window exists and survives a re-creation.
  std::unique_ptr<TStringList> FSaveItems;

 private:
  void CNCommand(TWMCommand& Message);
  void CNDrawItem(TMessage& Message);
  void CNMeasureItem(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void AdjustDropDown();
  // Completes the text or searches the list with a typed character (UTF-8);
  // true when the character was used so.
  bool AutoCompleteChar(const String& Ch);
  // The edit of an editable combo box is sub-classed: its focus and keys
  // are the combo box's.
  static LRESULT EditHook(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  std::unique_ptr<TStrings> FItems;
  std::unique_ptr<TControlCanvas> FCanvas;
  TComboBoxStyle FStyle = csDropDown;
  // The number of rows the open list shows before it has to scroll. With the default item height
  // of 16 that makes 8 * 16 = 128 pixels of items, borders not counted.
  int FDropDownCount = 8;
  bool FSorted = false;
  int FMaxLength = 0;
  TEditCharCase FCharCase = ecNormal;
  bool FAutoComplete = true;
  bool FAutoDropDown = false;
  int FItemHeight = 16;
  int FSaveItemIndex = -1;
  // What has been typed so far in a search of the list. FLastTime goes with it: after a pause the
  // next character starts a new search instead of adding to the old one.
  String FFilter;
  // Unsigned, so the time between two keys comes out right even when the clock wraps: 5 -
  // 0xFFFFFFFB gives 10. Compare differences, not the times themselves.
  DWORD FLastTime = 0;

  void WMNativeMouse(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_LBUTTONDOWN, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONUP, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_MOUSEMOVE, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONDOWN, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONUP, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_MOUSEWHEEL, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
    VCL_MESSAGE_HANDLER(CN_DRAWITEM, TMessage, CNDrawItem)
    VCL_MESSAGE_HANDLER(CN_MEASUREITEM, TMessage, CNMeasureItem)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  END_MESSAGE_MAP(TWinControl)
};

class TComboBox : public TCustomComboBox {
  QUILLA_CLASS(TComboBox, TCustomComboBox)
 public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

// ---------------------------------------------------------------------------
// Labels.

class TCustomLabel : public TGraphicControl {
  QUILLA_CLASS(TCustomLabel, TGraphicControl)
 public:
  // A label has no window, so it cannot take the focus. It paints on its parent's surface and
  // passes its mnemonic on to FocusControl.
  explicit TCustomLabel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AutoSize() const { return FAutoSize; }
  // Overrides the inherited setter and uses the inherited FAutoSize; this class declares no field
  // of its own for it.
  void SetAutoSize(bool Value) override;
  // The control an "&" mnemonic of the caption focuses.
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  // When on, "&File" shows as four characters with the F underlined; when off, all five appear and
  // the "&" is no mnemonic. Switching it thus changes the width of the text, which matters to a
  // label that sizes itself.
  void SetShowAccelChar(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);

 protected:
  void Paint() override;
  void AdjustBounds();
  // Hears that another component is being removed. FFocusControl is a bare pointer that must be
  // cleared when its control goes, or the next mnemonic would use a deleted object.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Rect is passed by reference because drawing and measuring share this call: with DT_CALCRECT
  // among the flags, the text is measured and Rect resized instead of anything being drawn. An
  // override must handle both uses, or the size of the label and its painted text will not match.
  virtual void DoDrawText(TRect& Rect, UINT Flags);
  // Properties arrive one at a time while a form is loaded, so a size worked out early could rest
  // on half of them. Here they are complete.
  void Loaded() override;

 private:
  void CMTextChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMDialogChar(TWMKey& Message);

  TAlignment FAlignment = taLeftJustify;
  TWinControl* FFocusControl = nullptr;
  TTextLayout FLayout = tlTop;
  bool FShowAccelChar = true;
  bool FTransparent = false;
  bool FWordWrap = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
    VCL_MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
  END_MESSAGE_MAP(TGraphicControl)
};

class TLabel : public TCustomLabel {
  QUILLA_CLASS(TLabel, TCustomLabel)
 public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

// A label with a window of its own, for places where a handle is needed or where the text must lie
// above other windowed controls. It cannot receive the focus for its mnemonic any more than
// TCustomLabel does, and so carries the same FocusControl.
class TStaticText : public TWinControl {
  QUILLA_CLASS(TStaticText, TWinControl)
 public:
  explicit TStaticText(TComponent* AOwner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TStaticBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TStaticBorderStyle Value);
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  // Needed for the same reason as in the label: FFocusControl is not owned and must not outlive
  // the control it points to.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void CMDialogChar(TWMKey& Message);
  void CNCommand(TWMCommand& Message);
  TAlignment FAlignment = taLeftJustify;
  TStaticBorderStyle FBorderStyle = sbsNone;
  TWinControl* FFocusControl = nullptr;
  bool FShowAccelChar = true;

  void WMNativeMouse(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_LBUTTONDOWN, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONUP, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_MOUSEMOVE, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONDOWN, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONUP, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_MOUSEWHEEL, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(CM_DIALOGCHAR, TWMKey, CMDialogChar)
    VCL_MESSAGE_HANDLER(CN_COMMAND, TWMCommand, CNCommand)
  END_MESSAGE_MAP(TWinControl)
};

// ---------------------------------------------------------------------------
// Scroll bar control.

class TScrollBar : public TWinControl {
  QUILLA_CLASS(TScrollBar, TWinControl)
 public:
  explicit TScrollBar(TComponent* AOwner);

  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  int Min() const { return FMin; }
  // The three setters go through SetParams, which sees position and range together; note its
  // order, position first. Moving 0..100 to 200..300 with SetMin(200) first would ask for a range
  // from 200 to 100. Call SetMax first, or SetParams once with the three new values.
  void SetMin(int Value) { SetParams(FPosition, Value, FMax); }
  int Max() const { return FMax; }
  void SetMax(int Value) { SetParams(FPosition, FMin, Value); }
  int Position() const { return FPosition; }
  void SetPosition(int Value) { SetParams(Value, FMin, FMax); }
  int PageSize() const { return FPageSize; }
  // Not a part of SetParams. In a native scroll bar the page shortens the way of the thumb: with
  // 0..100 and a page of 10, the highest position it reaches is 100 - 10 + 1 = 91.
  void SetPageSize(int Value);
  int SmallChange() const { return FSmallChange; }
  // Only stored, as a native scroll bar merely reports a click on an arrow and does not move by
  // itself. The step is applied when the notification is handled; LargeChange is the same for a
  // page.
  void SetSmallChange(int Value) { FSmallChange = Value; }
  int LargeChange() const { return FLargeChange; }
  void SetLargeChange(int Value) { FLargeChange = Value; }
  void SetParams(int APosition, int AMin, int AMax);

  TNotifyEvent OnChange;
  TScrollEvent OnScroll;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  virtual void Change();
  // Runs before the new position is taken over. ScrollPos is a reference, so an override or an
  // OnScroll handler can correct the position or hold the thumb where it is.
  virtual void Scroll(TScrollCode ScrollCode, int& ScrollPos);

 private:
  // Serves both directions: the map sends CN_HSCROLL and CN_VSCROLL here, as the scroll codes mean
  // the same in either.
  void CNScroll(TMessage& Message);
  // Hides the Windows function of the same name inside this class; a method that wants the system
  // call must write ::UpdateWindow.
  void UpdateWindow();

  TScrollBarKind FKind = sbHorizontal;
  int FMin = 0;
  int FMax = 100;
  int FPosition = 0;
  int FPageSize = 0;
  int FSmallChange = 1;
  int FLargeChange = 1;

  void WMNativeMouse(TMessage& Message);

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_LBUTTONDOWN, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONUP, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_MOUSEMOVE, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONDOWN, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONUP, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(WM_MOUSEWHEEL, TMessage, WMNativeMouse)
    VCL_MESSAGE_HANDLER(CN_HSCROLL, TMessage, CNScroll)
    VCL_MESSAGE_HANDLER(CN_VSCROLL, TMessage, CNScroll)
  END_MESSAGE_MAP(TWinControl)
};
