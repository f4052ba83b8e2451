// The combo box and the check box of grid family B.
#include "gridB/DBCtrlsEh.h"

#include <algorithm>

#include "classes/TypInfo.h"
#include "comctl/StdCtlCommon.h"
#include "gridB/DBGridEhUtils.h"
#include "gridB/ToolCtrlsEh.h"
#include "rtl/Utf8.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "rtl/SysUtils.h"

// Implements a data-aware combo box and check box and publishes their properties with defaults and
// stored rules. In the combo, stepping, searching and choosing from the list meet in PutItemIndex,
// which moves index, key, image and text together, while values from the data link come in through
// LinkDataChanged and PutValue. Key mode, on while KeyItems has entries, makes the key the value
// and the text only its display. The check box reads its link through DataChange and writes
// through WriteToLink, with FState between them. In both controls a user's change to bound data
// first needs StartEdit to succeed.
QUILLA_PUBLISHED(TDropDownBoxEh,
  Property("Align", &Self::Align).Default(daLeft),
  Property("AutoDrop", &Self::AutoDrop).Default(false),
  Property("Rows", &Self::Rows).Default(7),
  Property("Sizable", &Self::Sizable).Default(false),
  Property("Width", &Self::Width).Default(0))

QUILLA_PUBLISHED(TCustomDBComboBoxEh)

QUILLA_PUBLISHED(TDBComboBoxEh,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Stored(&Self::AlignmentStored),
  Property("AlwaysShowBorder", &Self::AlwaysShowBorder, &Self::SetAlwaysShowBorder).Default(false),
  Property("AutoSelect", &Self::AutoSelect, &Self::SetAutoSelect).Default(true),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("DropDownBox", &Self::DropDownBox, &Self::SetDropDownBox),
  Property("EditButton", &Self::EditButton, &Self::SetEditButton),
  Property("EditButtons", &Self::EditButtons, &Self::SetEditButtons),
  Property("EditMask", &Self::EditMask, &Self::SetEditMask).Stored(&Self::EditMaskStored),
  Property("Flat", &Self::Flat, &Self::SetFlat).Default(false),
  Property("HighlightRequired", &Self::HighlightRequired, &Self::SetHighlightRequired).Default(false),
  Property("Images", &Self::Images, &Self::SetImages),
  Property("MRUList", &Self::MRUList, &Self::SetMRUList),
  Property("Items", &Self::Items, &Self::SetItems),
  Property("KeyItems", &Self::KeyItems, &Self::SetKeyItems),
  Property("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("Text", &Self::ComboText, &Self::AssignTextOnly),
  Property("OnChange", &Self::OnChange),
  Property("OnButtonClick", &Self::OnButtonClick),
  Property("OnButtonDown", &Self::OnButtonDown),
  Property("OnCloseUp", &Self::OnCloseUp),
  Property("OnDropDown", &Self::OnDropDown),
  Property("OnGetItemImageIndex", &Self::OnGetItemImageIndex),
  Property("OnNotInList", &Self::OnNotInList),
  Property("OnUpdateData", &Self::OnUpdateData))

QUILLA_PUBLISHED(TCustomDBCheckBoxEh)

QUILLA_PUBLISHED(TDBCheckBoxEh,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taRightJustify),
  Property("AllowGrayed", &Self::AllowGrayed).Default(false),
  Property("AlwaysShowBorder", &Self::AlwaysShowBorder, &Self::SetAlwaysShowBorder).Default(false),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("Checked", &Self::Checked, &Self::SetChecked).Default(false),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("Flat", &Self::Flat, &Self::SetFlat).Default(false),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("State", &Self::State, &Self::SetState).Default(cbUnchecked),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("ValueChecked", &Self::ValueChecked, &Self::SetValueChecked),
  Property("ValueUnchecked", &Self::ValueUnchecked, &Self::SetValueUnchecked),
  Property("OnClick", &Self::OnClick))

// ===========================================================================
// The drop-down box settings.

void TDropDownBoxEh::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TDropDownBoxEh*>(Source);
  // A source of another class, or null, is left to the base class.
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  Align = src->Align;
  Rows = src->Rows;
  Width = src->Width;
  Sizable = src->Sizable;
}

// ===========================================================================
// The combo box.

namespace {
// Client coordinates of a mouse message.
TPoint MousePoint(const TMessage& Message) {
  // The casts keep the sign: with the mouse captured a point may lie left of or above the control,
  // and 0xFFFF must read as -1, not 65535. The check box's release test relies on this.
  return TPoint{static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))};
}
}  // namespace

TCustomDBComboBoxEh::TCustomDBComboBoxEh(TComponent* AOwner)
    : TCustomDBEditEh(AOwner),
      FDropDownBox(std::make_unique<TDropDownBoxEh>()),
      FItems(std::make_unique<TStringList>()),
      FKeyItems(std::make_unique<TStringList>()) {
  InitButtons();
  // Keys "a" and "A" are different values, so the lookup in PutValue must tell them apart.
  FKeyItems->SetCaseSensitive(true);
  // From here on a change to either list recomputes FKeyMode, FItemsCount and FItemIndex, so these
  // need no upkeep by whoever edits the lists.
  FItems->OnChange = TNotifyEvent(this, &TCustomDBComboBoxEh::ItemsChanged);
  FKeyItems->OnChange = TNotifyEvent(this, &TCustomDBComboBoxEh::KeyItemsChanged);
}

// The lists are members and die after this body; detaching the handlers first keeps a late change
// event from calling into a half-destroyed combo.
TCustomDBComboBoxEh::~TCustomDBComboBoxEh() {
  FItems->OnChange = TNotifyEvent();
  FKeyItems->OnChange = TNotifyEvent();
}

TEditButtonEh* TCustomDBComboBoxEh::NewEditButton() {
  auto* b = new TVisibleEditButtonEh(nullptr);
  b->EditControl = this;
  return b;
}

// In key mode the field holds the key, so its alignment says nothing about the item text that is
// shown.
TAlignment TCustomDBComboBoxEh::FieldAlignment() const {
  return FKeyMode ? taLeftJustify : TCustomDBEditEh::FieldAlignment();
}

// Characters typed in key mode search the item texts and never enter the field, so the base's
// filter is skipped: letters can find an item whose key is a number.
bool TCustomDBComboBoxEh::AcceptsChar(char32_t Ch) { return FKeyMode || TCustomDBEditEh::AcceptsChar(Ch); }

void TCustomDBComboBoxEh::SyncReadOnly() {
  // The base goes first, so that whatever it sets cannot lift the lock that key mode adds.
  TCustomDBEditEh::SyncReadOnly();
  // In key mode the text is never typed directly.
  if (FKeyMode) TCustomMaskEdit::SetReadOnly(true);
}

// In key mode the limit is dropped outright, since the text shown is an item and not the stored
// key. Otherwise the base decides.
void TCustomDBComboBoxEh::ClearFieldMaxLength() {
  if (MaxLength() <= 0) return;
  if (FKeyMode) SetMaxLength(0);
  else TCustomDBEditEh::ClearFieldMaxLength();
}

// Works out the mode and the number of usable items; it must run before SyncItemIndex, which
// checks against FItemsCount. In key mode an item counts only if it has a key: 5 items with 3 keys
// give 3.
void TCustomDBComboBoxEh::RefreshItems() {
  FItemsCount = FItems->Count();
  FKeyMode = false;
  if (FKeyItems->Count() > 0) {
    FKeyMode = true;
    FItemsCount = std::min(FItems->Count(), FKeyItems->Count());
    SetEditText(String());
  }
  SyncReadOnly();
}

void TCustomDBComboBoxEh::SyncItemIndex() {
  // The index is derived from the text. A match beyond the usable items, one without a key in key
  // mode, counts as no item.
  FItemIndex = FItems->IndexOf(EditText());
  if (FItemIndex >= FItemsCount) FItemIndex = -1;
  ListFollows();
  RefreshImageIndex();
}

void TCustomDBComboBoxEh::ItemsChanged(TObject*) {
  RefreshItems();
  SyncItemIndex();
  ClearFieldMaxLength();
}

void TCustomDBComboBoxEh::KeyItemsChanged(TObject*) {
  RefreshItems();
  SyncItemIndex();
  ClearFieldMaxLength();
  // Comes after the mode and count are renewed, because the same stored value may now have to be
  // read as a key instead of a text, or the other way round.
  LinkDataChanged();
  SyncButtonControls();
}

void TCustomDBComboBoxEh::ListFollows() {
  // FList stays null until the list is first opened; while it is closed there is no need to
  // follow, as OpenList sets the index itself.
  if (FListVisible && FList) FList->SetItemIndex(FItemIndex);
}

// The route for program code. User actions call PutItemIndex directly, after their own StartEdit.
void TCustomDBComboBoxEh::SetItemIndex(int Value) {
  AssignAndPost([&] { PutItemIndex(Value); });
}

void TCustomDBComboBoxEh::RequestItems() {
  // Lets a handler fill the items only when they are first needed. Filling them fires
  // ItemsChanged, which updates FItemsCount, so callers must read the count after this call.
  if (FItems->Count() == 0 && OnItemsRequest) OnItemsRequest(this);
}

void TCustomDBComboBoxEh::SetImages(TCustomImageList* Value) {
  EditImage()->SetImages(Value);
  EditImage()->SetVisible(true);
}

void TCustomDBComboBoxEh::RefreshImageIndex() {
  // The item's own index is the default image; a handler may replace it through the reference
  // parameter before the base uses it.
  FItemImageIndex = FItemIndex;
  if (OnGetItemImageIndex) OnGetItemImageIndex(this, FItemIndex, FItemImageIndex);
  TCustomDBEditEh::RefreshImageIndex();
}

// Sets index, key, image, open list and text as one step. An index outside 0..FItemsCount-1 means
// no item: with 3 usable items, 3 gives index -1 and a Null key.
void TCustomDBComboBoxEh::PutItemIndex(int I) {
  if (I == FItemIndex) return;
  // Must precede the range check, which would otherwise reject any index while the items are still
  // to be filled.
  RequestItems();
  if (I < 0 || I >= FItemsCount) {
    FItemIndex = -1;
    FKeyValue = Null();
  } else {
    FItemIndex = I;
    if (FKeyMode) FKeyValue = Variant(FKeyItems->Strings(I));
  }
  RefreshImageIndex();
  ListFollows();
  // Calls the base version on purpose: the override would look the empty text up among the items
  // and, in key mode, return without clearing anything if it is not there.
  if (FItemIndex < 0) TCustomDBEditEh::AssignTextOnly(String());
  else SetEditText(FItems->Strings(FItemIndex));
}

void TCustomDBComboBoxEh::AssignTextOnly(const String& S) {
  // In key mode only a text with a key is accepted, and others leave the combo as it was. With
  // items Red, Green, Blue and keys 1, 2, "Green" sets key 2, while "Blue" at index 2 is ignored.
  if (FKeyMode) {
    const int i = FItems->IndexOf(S);
    if (i < 0 || i >= FItemsCount) return;
    FItemIndex = i;
    RefreshImageIndex();
    ListFollows();
    FKeyValue = Variant(FKeyItems->Strings(i));
    TCustomDBEditEh::AssignTextOnly(S);
    return;
  }
  TCustomDBEditEh::AssignTextOnly(S);
  // Outside key mode any text is allowed; the index only reports whether it is also an item.
  SyncItemIndex();
}

Variant TCustomDBComboBoxEh::ReadValue() {
  if (FKeyMode) return FKeyValue;
  return TCustomDBEditEh::ReadValue();
}

void TCustomDBComboBoxEh::PutValue(const Variant& V) {
  if (!FKeyMode) {
    TCustomDBEditEh::PutValue(V);
    SyncItemIndex();
    return;
  }
  // The key is kept even if no item has it. The text then goes blank, but ReadValue still returns
  // the key, so showing an unknown value does not lose it.
  FKeyValue = V;
  if (V.IsNull() || V.IsEmpty()) {
    FItemIndex = -1;
    SetEditText(String());
  } else {
    FItemIndex = FKeyItems->IndexOf(SafeVarToStr(V));
    // A key beyond the last item has no text to show, so it counts as not found.
    if (FItemIndex >= FItemsCount) FItemIndex = -1;
    SetEditText(FItemIndex < 0 ? String() : FItems->Strings(FItemIndex));
  }
  RefreshImageIndex();
  ListFollows();
}

void TCustomDBComboBoxEh::LinkDataChanged() {
  if (!FKeyMode) {
    TCustomDBEditEh::LinkDataChanged();
    SyncItemIndex();
    return;
  }
  // In key mode the stored value is the key: the text follows it.
  if (TField* f = Field()) PutValue(Variant(f->Text()));
  else if (IsUnbound()) PutValue(DataLink()->UnboundValue);
  else PutValue(Null());
  SyncReadOnly();
  // What was just shown came from the data and is not an edit, so the flag is cleared after the
  // text has been set.
  SetModified(false);
}

// Picks the form in which the value leaves: an unbound key-mode combo writes the variant, a bound
// one writes Value() as text, and an unbound plain one writes the text as it stands in the edit.
void TCustomDBComboBoxEh::WriteToLink() {
  // An unbound key-mode combo keeps "no item" as Null, not as ''.
  if (IsUnbound() && FKeyMode) DataLink()->WriteValue(Value());
  else if (!IsUnbound() || FKeyMode) DataLink()->WriteText(SafeVarToStr(Value()));
  else DataLink()->WriteText(EditText());
}

void TCustomDBComboBoxEh::PostToLink() {
  // Runs before the base posts. The index is also -1 when nothing is chosen, so a handler must
  // expect an empty text.
  if (OnNotInList && FItemIndex == -1) {
    bool recheck = false;
    OnNotInList(this, EditText(), recheck);
  }
  TCustomDBEditEh::PostToLink();
}

void TCustomDBComboBoxEh::Clear() {
  if (FKeyMode) SetValue(Null());
  else TCustomDBEditEh::Clear();
}

// Returns the lowest matching index, ignoring case, among the usable items only. For a partial
// search each item is cut to as many characters as S has, counted as UTF-8 characters so none is
// split: "gr" matches "Green" through "Gr". An empty S with Partial set matches the first item.
int TCustomDBComboBoxEh::LocateItemByText(const String& S, bool Partial) const {
  const size_t chars = Utf8Count(S);
  for (int i = 0; i < FItemsCount; ++i) {
    String item = FItems->Strings(i);
    if (Partial) item = item.substr(0, Utf8Offset(item, chars));
    if (AnsiCompareText(item, S) == 0) return i;
  }
  return -1;
}

// Returns true only if the index changed, not merely because an item was found. Without a match,
// plain mode drops to index -1 and keeps the free text, while key mode stays on its current item.
bool TCustomDBComboBoxEh::FindItemByText(const String& S, bool PartialKey) {
  // A field that cannot change (read-only, or its dataset not editing and
  // the source not editing on its own) keeps the item it shows.
  if (ReadOnly() || !DataLink()->StartEdit()) return false;
  const int old = FItemIndex;
  try {
    const int i = LocateItemByText(S, PartialKey);
    if (i < 0) {
      if (!FKeyMode) {
        FItemIndex = -1;
        ListFollows();
      }
    } else {
      PutItemIndex(i);
      // The completed tail after the typed part is selected.
      const int typed = std::min(Length(S), Length(Text()));
      // For "Gr" completed to "Green" the caret goes to 2 and the 3 characters "een" are selected,
      // so the next key typed replaces the guessed part. SearchTyped also reads the typed prefix
      // back from this selection.
      SetSelStart(typed);
      SetSelLength(Length(Text()) - typed);
    }
    return FItemIndex != old;
  } catch (Exception&) {
    // An error during the search counts as no change, with the old index back in place.
    FItemIndex = old;
    return false;
  }
}

// Incremental search for key mode. The text before the selection serves as the prefix typed so
// far, so no separate buffer is kept. A combo with a data source but no field takes no input.
void TCustomDBComboBoxEh::SearchTyped(const String& S) {
  if (ReadOnly() || (!IsUnbound() && !Field()) || !DataLink()->StartEdit()) return;
  if (S == "\b") {
    // Backspace in key mode widens the selected tail by one character.
    const String text = Text();
    // With "Green" and "en" selected from 3, backspace selects "een" from 2. If the whole text is
    // selected, the start moves to the last character instead. The item itself does not change
    // until the next character is searched.
    const int start = SelStart();
    int from = start > 0 ? start - 1 : 0;
    if (SelLength() == Length(text)) from = text.empty() ? 0 : Length(text) - 1;
    SetSelStart(from);
    SetSelLength(Length(text) - from);
    return;
  }
  RequestItems();
  // Copy counts from 1 and SelStart from 0, so SelStart is the length of the prefix. With "Green"
  // selected from 2, typing "a" searches for "Gra".
  FindItemByText(Copy(Text(), 1, std::max(0, SelStart())) + S, true);
}

// Moves one item and stops at the ends without wrapping. With 3 items and none chosen, up goes to
// 2 and down to 0; down from 2 stays there and returns before StartEdit, so no edit begins for
// nothing.
void TCustomDBComboBoxEh::StepItem(bool Previous) {
  if (ReadOnly() || FItemsCount == 0) return;
  int i = FItemIndex;
  if (Previous) {
    if (i > 0) --i;
    else if (i < 0) i = FItemsCount - 1;
  } else if (i < FItemsCount - 1) {
    ++i;
  }
  // A field or dataset that cannot change keeps its value.
  if (i == FItemIndex || !DataLink()->StartEdit()) return;
  PutItemIndex(i);
  DataLink()->MarkModified();
  SelectAll();
}

void TCustomDBComboBoxEh::ButtonPressed(bool IsDown) {
  if (EditButton()->Style() == ebsUpDownEh) {
    // The down half of the button goes to the next item, the up half to the previous one.
    if (!ReadOnly()) StepItem(!IsDown);
    return;
  }
  TCustomDBEditEh::ButtonPressed(IsDown);
}

// Pressing the button and dragging into the open list goes on as a drag
// in the list: the release there takes the entry under it.
void TCustomDBComboBoxEh::ButtonMouseMoveHandler(TObject* Sender, TShiftState Shift, int X, int Y) {
  auto* control = dynamic_cast<TControl*>(Sender);
  // Acts only while the left button is held, the list is open and this combo's window has the
  // capture, which means the drag began on the button.
  if (!control || !FListVisible || !FList || !Shift.Contains(ssLeft) || GetCapture() != Handle()) return;
  const TPoint screen = control->ClientToScreen(TPoint{X, Y});
  // The point is relative to the button, so it goes through screen coordinates to reach the list's
  // own.
  const TPoint p = FList->ScreenToClient(screen);
  const TRect r = FList->ClientRect();
  if (!PtInRect(&r, POINT{p.x, p.y})) return;
  // The button's press is cancelled and the capture given up before the list receives its press;
  // otherwise two controls would be tracking the same drag.
  control->Perform(WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  SendMessage(FList->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
}

// Creates the list on first use and keeps it for later openings.
TPopupListboxEh* TCustomDBComboBoxEh::ListControl() {
  if (FList) return FList;
  // A custom class is used only if it descends from TPopupListboxEh, which the static_cast below
  // depends on.
  const TClass cls = ListBoxClass && ListBoxClass->InheritsFrom(classid(TPopupListboxEh)) ? ListBoxClass
                                                                                          : classid(TPopupListboxEh);
  FList = static_cast<TPopupListboxEh*>(CreateObjectOf(cls, this));
  FList->SetVisible(false);
  // The list only reports how it was closed; hiding it and taking the value happen in CloseList.
  FList->SetCloseUp([this](bool Accept) { CloseList(Accept); });
  FList->OnGetItemImageIndex = TListGetImageIndexEventEh(this, &TCustomDBComboBoxEh::ListItemImageIndex);
  return FList;
}

void TCustomDBComboBoxEh::ListItemImageIndex(TObject*, int ItemIndex, int& ImageIndex) {
  // Passes the list's request on with the combo as sender, so one handler serves both the box and
  // its list.
  if (OnGetItemImageIndex) OnGetItemImageIndex(this, ItemIndex, ImageIndex);
}

int TCustomDBComboBoxEh::WidestItemWidth() {
  // Measured on the screen, whatever state the list's window is in.
  HDC dc = GetDC(nullptr);
  TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.Font()->Assign(Font());
  int w = 0;
  // Only usable items are measured, in the combo's own font.
  for (int i = 0; i < FItemsCount; ++i) w = std::max(w, MeasureTextWidth(&canvas, FItems->Strings(i)));
  // The canvas must let go of the DC before it is released, or it would hold a dead handle.
  canvas.SetHandle(nullptr);
  ReleaseDC(nullptr, dc);
  // The list draws its text a few pixels in from each side.
  return w + 8 + (Images() ? Images()->Width() + 4 : 0);
}

void TCustomDBComboBoxEh::OpenList() {
  if (FListVisible || !HandleAllocated()) return;
  TCustomDBEditEh::OpenList();
  // The handler and RequestItems both run before the items are counted, so either may still fill
  // them.
  if (OnDropDown) OnDropDown(this);
  TPopupListboxEh* l = ListControl();
  RequestItems();
  l->HandleNeeded();
  l->SetFont(Font());
  l->SetColor(Color());
  l->SetImages(Images());
  // Rows as high as the text, or as an image that the box shows at its
  // own height.
  int itemHeight = l->TextHeight();
  // An image taller than the text raises the row height, as long as the box uses image heights.
  if (Images() && EditImage()->UseImageHeight() && itemHeight < Images()->Height() + 1)
    itemHeight = Images()->Height();
  // The list shows the combo's own items, read as it draws them.
  l->SetExternalItems(FItems.get());
  // A change of style made the window anew.
  l->HandleNeeded();
  l->SetItemHeight(itemHeight);
  // All of the items are listed, in key mode too (those without a key
  // choose no value).
  l->SetCount(FItems->Count());
  l->SetItemIndex(FItemIndex);
  // The wanted row count is set first, because the frame width below needs to know whether a
  // scroll bar will show. A shorter list is shrunk afterwards: 7 rows with 3 items become 3.
  l->FitRows(FDropDownBox->Rows);
  const int frame = 2 * l->BorderWidth() + (l->Count() > l->RowCount() ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  // Width -1 fits the widest item, 0 means the combo's width, and a positive number is taken as it
  // is. The list is never narrower than the combo: for a combo of 120, 0 and 80 both give 120, and
  // 200 gives 200.
  int width = FDropDownBox->Width == -1 ? WidestItemWidth() + frame
              : FDropDownBox->Width < 1 ? Width()
                                        : FDropDownBox->Width;
  l->SetWidth(std::max(width, Width()));
  if (l->Count() < l->RowCount()) l->FitRows(l->Count());
  TDropDownAlign a = FDropDownBox->Align;
  // Right-to-left layout swaps left and right; centred stays centred.
  if (UseRightToLeftAlignment() && a != daCenter) a = a == daLeft ? daRight : daLeft;
  const TPopupAlignment align = a == daRight ? paRight : a == daCenter ? paCenter : paLeft;
  const TPoint p = PlaceDropDownWindow(this, l, align);
  // Shown without activation, so the focus and the typing stay in the combo.
  SetWindowPos(l->Handle(), HWND_TOPMOST, p.x, p.y, l->Width(), l->Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  l->SetVisible(true);
  // Scrolls the chosen item onto the last visible row: item 9 with 7 rows gives top index 3.
  if (FItemIndex >= 0) l->SetTopIndex(std::max(0, FItemIndex - l->RowCount() + 1));
  l->SizeGrip()->ShowGrip(FDropDownBox->Sizable);
  l->GripResized = false;
  // Set last, so ListFollows leaves the list alone while it is still being set up, for instance
  // when RequestItems fills the items.
  FListVisible = true;
}

void TCustomDBComboBoxEh::CloseList(bool Accept) {
  if (!FListVisible) return;
  if (GetCapture() == FList->Handle()) ReleaseCapture();
  SetWindowPos(FList->Handle(), nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  FList->SetVisible(false);
  // A size the person gave the list with its grip is kept for next time.
  if (FList->GripResized) {
    FDropDownBox->Rows = FList->RowCount();
    FDropDownBox->Width = FList->Width();
  }
  // Cleared before the handlers and PutItemIndex run: a nested CloseList then returns at once, and
  // ListFollows no longer touches the hidden list.
  FListVisible = false;
  TCustomDBEditEh::CloseList(Accept);
  if (BeforeListClose) BeforeListClose(this, Accept);
  // The list also shows items without a key. Accepting one of those in key mode passes an index
  // beyond FItemsCount, so the value becomes Null.
  if (Accept && !ReadOnly() && FList->ItemIndex() >= 0 && DataLink()->StartEdit()) {
    PutItemIndex(FList->ItemIndex());
    DataLink()->MarkModified();
    if (Focused()) SelectAll();
  }
  if (OnCloseUp) OnCloseUp(this, Accept);
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
}

TRect TCustomDBComboBoxEh::ButtonRect() const {
  if (ButtonControlCount() == 0) return TRect{};
  return ButtonControl(0)->BoundsRect();
}

void TCustomDBComboBoxEh::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_CANCELMODE: {
      TCustomDBEditEh::WndProc(Message);
      // A press on another control of the form closes the list unchosen.
      auto* sender = reinterpret_cast<TControl*>(Message.LParam);
      if (sender && FListVisible && !ContainsControl(sender) && !FList->ContainsControl(sender)) CloseList(false);
      return;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // The open list takes the keys that move in it.
      if (FListVisible) {
        const WORD key = static_cast<WORD>(Message.WParam);
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        // Home and End go to the list only with Ctrl; alone they still move the caret in the text.
        if (key == VK_PRIOR || key == VK_NEXT || key == VK_UP || key == VK_DOWN ||
            ((key == VK_HOME || key == VK_END) && ctrl)) {
          // Alt with Up or Down is not passed on, so that KeyDown can close the list with it.
          if (!(key == VK_UP || key == VK_DOWN) || GetKeyState(VK_MENU) >= 0) {
            SendMessage(FList->Handle(), Message.Msg, Message.WParam, Message.LParam);
            Message.Result = 0;
            return;
          }
        }
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // In key mode the whole box opens the list, as the button does.
      if (FKeyMode) {
        if (!Focused() && CanFocus()) SetFocus();
        // The second press of a double click arrives as WM_LBUTTONDBLCLK and is swallowed, so a
        // double click toggles the list once, not twice.
        if (Message.Msg == WM_LBUTTONDOWN) {
          if (FListVisible) CloseList(false);
          else OpenList();
        }
        Message.Result = 0;
        return;
      }
      break;
    case WM_MOUSEWHEEL:
      if (!FListVisible && Focused()) {
        // The wheel delta is signed; a positive one, rolling away from the user, goes to the
        // previous item.
        StepItem(static_cast<short>(HIWORD(Message.WParam)) > 0);
        Message.Result = 0;
        return;
      }
      break;
    case WM_KILLFOCUS:
      // WParam is the window that gets the focus. The list itself may take it without being
      // closed.
      if (FList && reinterpret_cast<HWND>(Message.WParam) != FList->Handle()) CloseList(false);
      break;
    case WM_PASTE:
      // In key mode the text is never edited: a paste searches the items
      // for the clipboard's text, as typing it would.
      if (FKeyMode) {
        if (!ReadOnly() && IsClipboardFormatAvailable(CF_TEXT)) SearchTyped(GetClipboardText());
        Message.Result = 0;
        return;
      }
      break;
    case CM_WANTSPECIALKEY:
      // Claims Enter and Escape for the open list, so that the form's default and cancel buttons
      // do not act on them; KeyPress then closes the list.
      if (FListVisible && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_CHAR: {
      const auto ch = static_cast<unsigned>(Message.WParam);
      // A character beyond ASCII (an input method's 包) never reaches
      // KeyPress: in key mode it searches the items here, as KeyPress does.
      if (FKeyMode && ch >= 0x80) {
        if (FDropDownBox->AutoDrop && !FListVisible) OpenList();
        if (!ReadOnly()) SearchTyped(stdctl::Utf8Encode(ch));
        Message.Result = 0;
        return;
      }
      // Text and selection are saved before the base inserts the character, because the tests
      // below compare the two states.
      const String before = Text();
      const int selStart = SelStart(), selLength = SelLength();
      TCustomDBEditEh::WndProc(Message);
      // Typing completes the text from the items: at the end the first item
      // that begins with it, with the completed tail selected. Escape and the
      // other control characters type nothing: the stored text Escape brings
      // back is not completed.
      if (FKeyMode || ch == 0 || ch == '.' || (ch < 32 && ch != 8) || GetKeyState(VK_CONTROL) < 0) return;
      // An unchanged text means that the character was refused or made no difference, so nothing
      // is completed.
      if (Text() == before && ch != 8) return;
      // A selected tail counts as the end too: "Green" with 3 characters selected from 2 gives 5
      // >= 5, so typing over a completion completes again.
      const bool atEnd = selStart + selLength >= Length(before);
      // In the middle of the text, or after backspace, only a whole match selects an item.
      // Completing after backspace would bring back the character just deleted.
      if (!atEnd || ch == 8) {
        const int at = SelStart(), length = SelLength();
        RequestItems();
        // Only a text that became another item has its tail selected; any
        // other keeps the caret where the character went (the search moves
        // it to the end), so the next character neither replaces the rest
        // of the text nor goes to its end.
        const bool changed = FindItemByText(Text(), false) && FItemIndex >= 0;
        SetSelStart(at);
        SetSelLength(changed ? Length(Text()) - at : length);
      } else {
        FindItemByText(Text(), true);
      }
      return;
    }
    default: break;
  }
  TCustomDBEditEh::WndProc(Message);
}

void TCustomDBComboBoxEh::KeyDown(WORD& Key, TShiftState Shift) {
  // Alt+Down is the button's short cut; F4 opens and closes as well.
  if (Key == VK_DOWN && Shift.Contains(ssAlt) && FListVisible) {
    CloseList(true);
    Key = 0;
    return;
  }
  // The base may use the key up and set it to 0, in which case nothing below applies.
  TCustomDBEditEh::KeyDown(Key, Shift);
  if (Key == 0) return;
  if (Key == VK_F4 && Shift.Empty()) {
    if (FListVisible) CloseList(true);
    else OpenList();
    Key = 0;
    return;
  }
  // Reached only with the list closed, as WndProc hands these keys to an open list.
  if ((Key == VK_UP || Key == VK_DOWN) && !ReadOnly() && !FListVisible) {
    StepItem(Key == VK_UP);
    Key = 0;
    return;
  }
  // The locked text of key mode cannot be deleted from, so Delete clears the whole value. The key
  // is used up even if the edit is refused.
  if (Key == VK_DELETE && FKeyMode && !ReadOnly()) {
    if (DataLink()->StartEdit()) {
      PutValue(Null());
      DataLink()->MarkModified();
    }
    Key = 0;
  }
}

void TCustomDBComboBoxEh::KeyPress(char& Key) {
  // Enter takes the highlighted entry and Escape leaves the value alone. Zeroing the key keeps it
  // from the base class.
  if (FListVisible && (Key == '\r' || Key == '\x1b')) {
    CloseList(Key == '\r');
    Key = 0;
    return;
  }
  TCustomDBEditEh::KeyPress(Key);
  if (Key == 0) return;
  if (Key == '\b' && FKeyMode && !ReadOnly()) {
    SearchTyped("\b");
    Key = 0;
  } else if (static_cast<unsigned char>(Key) > 31) {
    // The list opens before the search, so the item found is highlighted in it at once.
    if (FDropDownBox->AutoDrop && !FListVisible) OpenList();
    if (FKeyMode && !ReadOnly()) {
      SearchTyped(String(1, Key));
      Key = 0;
    }
  }
}

// ===========================================================================
// The check box.

TCustomDBCheckBoxEh::TCustomDBCheckBoxEh(TComponent* AOwner)
    : TButtonControl(AOwner), FDataLink(std::make_unique<TFieldDataLinkEh>()),
      FCanvas(std::make_unique<TControlCanvas>()) {
  FCanvas->SetControl(this);
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
  FControlStyle.Exclude(csDoubleClicks);
  FControlStyle.Include(csReplicatable);
  FDataLink->Control = this;
  // Unbound, the box keeps True, False or Null (grayed).
  FDataLink->UnboundValue = Variant(false);
  // The link calls DataChange when its data changes, and UpdateData when it wants the pending
  // state written.
  FDataLink->OnDataChange = TNotifyEvent(this, &TCustomDBCheckBoxEh::DataChange);
  FDataLink->OnWriteRequest = TNotifyEvent(this, &TCustomDBCheckBoxEh::UpdateData);
}

// reset() empties the pointer before deleting the link, so a Notification that arrives meanwhile
// finds null and leaves it alone.
TCustomDBCheckBoxEh::~TCustomDBCheckBoxEh() { FDataLink.reset(); }

void TCustomDBCheckBoxEh::SetDataSource(TDataSource* Value) {
  if (Value == FDataLink->DataSource()) return;
  // The notification request moves from the old source to the new one. Notification needs it to
  // drop a source that is destroyed first.
  if (FDataLink->DataSource()) FDataLink->DataSource()->RemoveFreeNotification(this);
  FDataLink->SetLinkDataSource(Value);
  if (Value) Value->FreeNotification(this);
  DataChange(this);
}

void TCustomDBCheckBoxEh::Notification(TComponent* AComponent, TOperation Operation) {
  TButtonControl::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource())
    FDataLink->SetLinkDataSource(nullptr);
}

void TCustomDBCheckBoxEh::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomDBCheckBoxEh::SetAlwaysShowBorder(bool Value) {
  if (Value == FAlwaysShowBorder) return;
  FAlwaysShowBorder = Value;
  Invalidate();
}

void TCustomDBCheckBoxEh::SetFlat(bool Value) {
  if (Value == FFlat) return;
  FFlat = Value;
  Invalidate();
}

void TCustomDBCheckBoxEh::SetValueChecked(const String& Value) {
  FValueChecked = Value;
  // The same field text may mean another state under the new list, so the state is read again;
  // nothing is written.
  DataChange(this);
}

void TCustomDBCheckBoxEh::SetValueUnchecked(const String& Value) {
  FValueUnchecked = Value;
  DataChange(this);
}

// True if the text equals one entry of the list, ignoring case.
bool TCustomDBCheckBoxEh::ValueMatches(const String& List, const String& Text) {
  for (const String& v : SplitFieldNames(List))
    if (AnsiCompareText(v, Text) == 0) return true;
  return false;
}

// Several entries may read as one state, but only the first is written: with entries Y and Yes,
// both show as checked and Y is stored.
String TCustomDBCheckBoxEh::FirstValue(const String& List) {
  const std::vector<String> values = SplitFieldNames(List);
  return values.empty() ? String() : values.front();
}

// A null field, or a text in neither list, shows as grayed, while a missing field shows as
// unchecked. The checked list is tried first, so a text in both lists counts as checked.
TCheckBoxState TCustomDBCheckBoxEh::FieldState() {
  if (IsUnbound()) {
    const Variant& v = FDataLink->UnboundValue;
    if (v.IsNull() || v.IsEmpty()) return cbGrayed;
    return v.AsBoolean() ? cbChecked : cbUnchecked;
  }
  TField* f = FDataLink->Field();
  if (!f) return cbUnchecked;
  if (f->IsNull()) return cbGrayed;
  if (f->DataType() == ftBoolean) return f->AsBoolean() ? cbChecked : cbUnchecked;
  const String text = f->Text();
  if (ValueMatches(FValueChecked, text)) return cbChecked;
  if (ValueMatches(FValueUnchecked, text)) return cbUnchecked;
  return cbGrayed;
}

void TCustomDBCheckBoxEh::DataChange(TObject*) {
  // Keeps the old flag instead of just setting false, so a caller that had already disabled clicks
  // finds them still disabled.
  const bool saved = ClicksDisabled;
  ClicksDisabled = true;
  PutState(FieldState());
  ClicksDisabled = saved;
  // Must follow PutState, which sets the flag whenever the state changes.
  FModified = false;
}

void TCustomDBCheckBoxEh::PutState(TCheckBoxState S) {
  if (S == FState) return;
  FState = S;
  // The handler already sees the new FState, but a bound field has not been written at this point.
  // Setting the same state again reports no click.
  if (!ClicksDisabled && OnClick) OnClick(this);
  Invalidate();
  FModified = true;
}

// Program code's way in: unlike a user's toggle, it writes to the field at once. If that fails,
// the record is restored and the error passed on.
void TCustomDBCheckBoxEh::SetState(TCheckBoxState Value) {
  if (!IsUnbound() && !FDataLink->StartEdit()) return;
  PutState(Value);
  try {
    WriteToLink();
  } catch (...) {
    if (!IsUnbound()) FDataLink->RestoreRecord();
    throw;
  }
}

void TCustomDBCheckBoxEh::WriteToLink() {
  if (IsUnbound()) {
    // Grayed is stored as Null, which FieldState reads back as grayed.
    FDataLink->WriteValue(FState == cbGrayed ? Null() : Variant(FState == cbChecked));
    return;
  }
  TField* f = FDataLink->Field();
  if (!f) return;
  if (FState == cbGrayed) {
    f->Clear();
  } else if (f->DataType() == ftBoolean) {
    f->SetAsBoolean(FState == cbChecked);
  } else {
    const String v = FirstValue(FState == cbChecked ? FValueChecked : FValueUnchecked);
    // Without a value for this state there is no text to store, so the field is cleared.
    if (v.empty()) f->Clear();
    else f->SetText(v);
  }
}

void TCustomDBCheckBoxEh::UpdateData(TObject*) { WriteToLink(); }

void TCustomDBCheckBoxEh::ToggleState() {
  if (!IsUnbound() && !FDataLink->StartEdit()) return;
  if (IsUnbound() && FDataLink->ReadOnly()) return;
  switch (FState) {
    // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked. Without it grayed is
    // skipped, though a grayed box still goes to checked.
    case cbUnchecked: PutState(AllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: PutState(cbUnchecked); break;
    default: PutState(cbChecked); break;
  }
  // Unbound, the value is stored at once. Bound, the link is only marked, and the field is written
  // when it calls UpdateData, for example on leaving the box.
  if (IsUnbound()) WriteToLink();
  else FDataLink->MarkModified();
  Invalidate();
}

void TCustomDBCheckBoxEh::Click() {
  // The state change itself reports the click (PutState).
}

void TCustomDBCheckBoxEh::KeyDown(WORD& Key, TShiftState Shift) {
  TButtonControl::KeyDown(Key, Shift);
  if (Key == VK_SPACE && !ReadOnly()) {
    // The press is only shown here and the toggle waits for the release, so holding the space bar
    // with key repeat toggles once.
    FSpacePressed = true;
    Invalidate();
  }
}

void TCustomDBCheckBoxEh::KeyUp(WORD& Key, TShiftState Shift) {
  TButtonControl::KeyUp(Key, Shift);
  // A release counts only if the press began here, not if the focus arrived with the space bar
  // already down.
  if (Key == VK_SPACE && FSpacePressed) {
    FSpacePressed = false;
    ToggleState();
  }
}

void TCustomDBCheckBoxEh::KeyPress(char& Key) {
  TButtonControl::KeyPress(Key);
  // Escape undoes a pending change to the field; without one it is left for others, such as the
  // form's cancel button.
  if (Key == '\x1b' && FModified && !IsUnbound()) {
    FDataLink->RestoreRecord();
    Key = 0;
  }
}

void TCustomDBCheckBoxEh::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!Focused() && CanFocus()) SetFocus();
      // The capture brings the release here even if the mouse has left the box by then.
      SetCapture(Handle());
      FMousePressed = true;
      Invalidate();
      Message.Result = 0;
      return;
    case WM_LBUTTONUP: {
      const bool was = FMousePressed;
      FMousePressed = false;
      if (GetCapture() == Handle()) ReleaseCapture();
      const TPoint p = MousePoint(Message);
      // Letting go outside the box drops the click, so a press can be taken back by dragging away.
      if (was && p.x >= 0 && p.y >= 0 && p.x < Width() && p.y < Height() && !ReadOnly()) ToggleState();
      Invalidate();
      Message.Result = 0;
      return;
    }
    case WM_CANCELMODE:
      FMousePressed = false;
      if (GetCapture() == Handle()) ReleaseCapture();
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      FMouseAbove = Message.Msg == CM_MOUSEENTER;
      Invalidate();
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED: Invalidate(); break;
    case CM_DIALOGCHAR:
      // The caption's accelerator focuses the box and toggles it.
      if (IsAccel(static_cast<WORD>(Message.WParam), Caption()) && CanFocus()) {
        SetFocus();
        // The control being left may refuse to give up the focus; the box toggles only if the
        // focus really came.
        if (Focused()) ToggleState();
        Message.Result = 1;
        return;
      }
      break;
    case CM_WANTSPECIALKEY:
      // Asks for Escape ahead of the form only while there is a change to undo; KeyPress then does
      // it.
      if (Message.WParam == VK_ESCAPE && FModified && !IsUnbound()) {
        Message.Result = 1;
        return;
      }
      break;
    case CM_EXIT:
      if (!IsUnbound()) {
        // Leaving the box writes the pending state. If the field rejects it, the focus returns
        // here and the error goes on to the caller.
        try {
          FDataLink->UpdateRecord();
        } catch (...) {
          if (CanFocus()) SetFocus();
          throw;
        }
      }
      break;
    case CM_GETDATALINK: Message.Result = reinterpret_cast<LRESULT>(FDataLink.get()); return;
    default: break;
  }
  TButtonControl::WndProc(Message);
}

void TCustomDBCheckBoxEh::PaintWindow(HDC DC) {
  // Ties the canvas to the given DC for the length of this method.
  const TCanvasOnDCEh bound(FCanvas.get(), DC);
  TCanvas* c = FCanvas.get();
  const bool focused = Focused();
  const bool pressed = (FMouseAbove && FMousePressed) || FSpacePressed || FMousePressed;
  c->Brush()->SetColor(Color());
  c->FillRect(TRect{0, 0, Width(), Height()});
  // The box at the side Alignment leaves free of the caption.
  const bool boxRight = FAlignment == taLeftJustify;
  const TRect box = CheckBoxPlacement(TRect{0, 0, Width(), Height()}, boxRight ? taRightJustify : taLeftJustify,
                                      tlCenter);
  // The caption gets what the box leaves free, less a gap of 5 pixels.
  const TRect caption = boxRight ? TRect{0, 0, box.left - 5, Height()} : TRect{box.right + 5, 0, Width(), Height()};
  c->Font()->Assign(Font());
  // Text is drawn without a background; otherwise the gray text would wipe out its own highlight
  // in the disabled look.
  c->Brush()->SetStyle(bsClear);
  TRect measure = caption;
  DrawText(c->Handle(), Caption().c_str(), -1, &measure, DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
  const int h = measure.bottom - measure.top;
  // Centres the measured line and caps its width at the caption's: height 17 and text height 13
  // give top 8 - 6 = 2 and bottom 15.
  TRect text{caption.left, Height() / 2 - h / 2, std::min(caption.right, caption.left + measure.right - measure.left),
             Height() / 2 - h / 2 + h};
  const UINT flags = DT_SINGLELINE | DT_LEFT | DT_NOCLIP;
  if (Enabled()) {
    DrawText(c->Handle(), Caption().c_str(), -1, &text, flags);
  } else {
    // Embossed: the highlight one pixel down and right, gray text on top.
    TRect shadow = text;
    OffsetRect(&shadow, 1, 1);
    c->Font()->SetColor(clHighlightText);
    DrawText(c->Handle(), Caption().c_str(), -1, &shadow, flags);
    c->Font()->SetColor(clGrayText);
    DrawText(c->Handle(), Caption().c_str(), -1, &text, flags);
  }
  c->Brush()->SetStyle(bsSolid);
  if (focused && !Caption().empty()) {
    TRect f{text.left - 1, text.top - 1, text.right + 1, text.bottom + 2};
    // Clipped to the caption's area, so the focus frame of a long caption does not run over the
    // box.
    IntersectRect(&f, &f, &caption);
    c->DrawFocusRect(f);
  }
  PaintEditButtonFace(DC, box, Color(), bkCheckBoxEh, pressed ? 1 : 0, FFlat,
                      FMouseAbove || focused || FAlwaysShowBorder, Enabled(), static_cast<int>(FState));
}
