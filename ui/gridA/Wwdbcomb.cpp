// The data-aware combo box: items with values, the pop-up list, completion
// of typed text and the history of typed entries.
#include "Wwdbcomb.h"

#include <algorithm>

#include "Wwcommon.h"
#include "gdi/Gdi.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"
#include "vcl/Forms.h"

namespace {
// The display part and the value part of an item ("text<TAB>value").
String DisplayPart(const String& Item) {
  // Only the first tab splits an item, so "Red<TAB>1" shows as "Red". An item without a tab is its
  // own display text.
  size_t t = Item.find('\t');
  return t == String::npos ? Item : Item.substr(0, t);
}
bool HasValuePart(const String& Item) { return Item.find('\t') != String::npos; }
String ValuePart(const String& Item) {
  size_t t = Item.find('\t');
  // An item without a tab is its own value, while "None<TAB>" has an empty value. Callers that
  // must tell the two apart ask HasValuePart first.
  return t == String::npos ? Item : Item.substr(t + 1);
}

// Starts-with without regard to case, in every script.
bool StartsNoCase(const String& Text, const String& Prefix) { return AnsiStartsText(Prefix, Text); }

// One combo box may be open at a time: the mouse hook closes it on a press
// outside both the list and the combo.
HHOOK gComboHook = nullptr;
// Set together with gComboHook when a list opens and cleared with it by RemoveComboHook. The hook
// dereferences this pointer, so a combo must take it back before it closes or dies.
TwwDBCustomComboBox* gOpenCombo = nullptr;

// Both the window rectangle and the hook's point are in screen coordinates, so no conversion is
// needed. A null window counts as not hit.
bool InsideWindow(HWND W, POINT P) {
  RECT r;
  return W && GetWindowRect(W, &r) && PtInRect(&r, P);
}

// Calls the next hook first and returns its result unchanged, so the press still reaches the
// window it was meant for.
LRESULT ComboMouseHook(int Code, WPARAM W, LPARAM L) {
  LRESULT r = CallNextHookEx(gComboHook, Code, W, L);
  if (Code == HC_ACTION && (W == WM_LBUTTONDOWN || W == WM_NCLBUTTONDOWN) && gOpenCombo &&
      gOpenCombo->ListIsOpen()) {
    auto* mh = reinterpret_cast<MOUSEHOOKSTRUCT*>(L);
    // HandleAllocated is asked first so that reading Handle() does not create a list window from
    // inside the hook.
    HWND list = gOpenCombo->ListBox() && gOpenCombo->ListBox()->HandleAllocated() ? gOpenCombo->ListBox()->Handle()
                                                                                   : nullptr;
    // The closing is posted, not done here, because CloseList removes this very hook and can run
    // event handlers. The message carries a zero LParam, which WndProc reads as a press from
    // outside, and it closes the list taking the entry.
    if (!InsideWindow(list, mh->pt) && !InsideWindow(gOpenCombo->Handle(), mh->pt))
      PostMessage(gOpenCombo->Handle(), CM_CANCELMODE, 0, 0);
  }
  return r;
}

// Both globals go back to null together; OpenList installs a new hook only when gComboHook is
// null.
void RemoveComboHook() {
  if (gComboHook) UnhookWindowsHookEx(gComboHook);
  gComboHook = nullptr;
  gOpenCombo = nullptr;
}
}  // namespace

QUILLA_PUBLISHED(TwwComboStringList)
QUILLA_PUBLISHED(TwwPopupListbox)

// ---------------------------------------------------------------------------
// The item list and the pop-up list

void TwwComboStringList::Changed() {
  // Only a flag is set here, so a run of edits to the items costs one refill, made when the list
  // is next needed.
  TStringList::Changed();
  if (FCombo) FCombo->MarkListStale();
}

TwwPopupListbox::TwwPopupListbox(TComponent* AOwner) : TCustomListBox(AOwner) {
  SetVisible(false);
  SetBorderStyle(bsNone);  // the popup has its own one-pixel border
}

void TwwPopupListbox::CreateParams(TCreateParams& Params) {
  TCustomListBox::CreateParams(Params);
  // As a pop-up without a parent the list can reach beyond the form that holds the combo.
  // WS_VISIBLE is removed because the handle is also created just to set a selection, as in
  // MoveChoice, and the window must not appear then.
  Params.Style = (Params.Style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP | WS_BORDER;
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  Params.WindowClass.style |= CS_SAVEBITS;
  Params.WndParent = nullptr;
}

// The list never takes the focus: presses select and capture the mouse
// here, and a release inside closes the list taking the entry.
void TwwPopupListbox::WndProc(TMessage& Message) {
  auto pointOf = [&Message] {
    // The coordinates are signed: during a drag with the mouse captured the pointer can be left of
    // or above the list. The low word 0xFFFB must read as -5, not 65531.
    return TPoint{static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))};
  };
  switch (Message.Msg) {
    case WM_MOUSEACTIVATE:
      // If a press activated the list, the combo would get WM_KILLFOCUS and close the list before
      // the release could choose an entry.
      Message.Result = MA_NOACTIVATE;
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      int i = ItemAtPos(pointOf(), true);
      if (i >= 0) SetItemIndex(i);
      // With the capture the selection keeps following a drag, and the release arrives here even
      // when it happens outside the window. WM_MOUSEMOVE tests the capture, so plain hovering does
      // not change the selection.
      SetCapture(Handle());
      Message.Result = 0;
      return;
    }
    case WM_MOUSEMOVE:
      if (GetCapture() == Handle()) {
        int i = ItemAtPos(pointOf(), true);
        if (i >= 0 && i != ItemIndex()) SetItemIndex(i);
        Message.Result = 0;
        return;
      }
      break;
    case WM_LBUTTONUP: {
      if (GetCapture() == Handle()) ReleaseCapture();
      TPoint p = pointOf();
      TRect r = ClientRect();
      // A release outside the client area leaves the list open with its selection. A release
      // inside but on no entry keeps the present selection and still closes the list.
      if (Combo && PtInRect(&r, POINT{p.x, p.y})) {
        int i = ItemAtPos(p, true);
        if (i >= 0) SetItemIndex(i);
        Combo->CloseList(true);
      }
      Message.Result = 0;
      return;
    }
    default: break;
  }
  TCustomListBox::WndProc(Message);
}

void TwwPopupListbox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  TwwDBCustomComboBox* c = Combo;
  TCanvas* cv = Canvas();
  bool selected = State.Contains(odSelected);
  // The colours are set before the branch, so an OnDrawItem handler starts with those that fit the
  // selection state.
  cv->Brush()->SetColor(selected ? clHighlight : Color());
  cv->Font()->SetColor(selected ? clHighlightText : Font()->Color());
  if (c && c->OnDrawItem && c->IsOwnerDraw()) {
    c->OnDrawItem(c, Index, Rect, State);
  } else {
    cv->FillRect(Rect);
    String text = Items()->Strings(Index);
    if (c && c->TwoColumnDisplay()) {
      // Without a set column width the row is halved: a row 200 pixels wide gives the first column
      // 100.
      int col1 = c->Column1Width() > 0 ? c->Column1Width() : (Rect.right - Rect.left) / 2;
      // FillDropDownList stores display texts with MapList and values without it, so the second
      // column looks up whichever half the row does not hold.
      String other = c->MapList() ? c->ValueForDisplay(text) : c->DisplayForValue(text);
      cv->TextRect(TRect{Rect.left, Rect.top, Rect.left + col1, Rect.bottom}, Rect.left + 2, Rect.top + 1, text);
      cv->TextRect(TRect{Rect.left + col1, Rect.top, Rect.right, Rect.bottom}, Rect.left + col1 + 2, Rect.top + 1,
                   other);
    } else {
      cv->TextRect(Rect, Rect.left + 2, Rect.top + 1, text);
    }
  }
  // The line under the recent entries is drawn by the rows on both sides of it. With three recent
  // entries, row 2 paints its bottom pixel row and row 3 its top one. It comes after the row's own
  // drawing, which would otherwise cover it.
  int m = c ? c->MRUCount() : 0;
  if (m > 0 && (Index == m - 1 || Index == m)) {
    cv->Pen()->SetColor(clBtnShadow);
    int y = Index == m - 1 ? Rect.bottom - 1 : Rect.top;
    cv->MoveTo(Rect.left, y);
    cv->LineTo(Rect.right, y);
  }
}

// ---------------------------------------------------------------------------
// The combo box

QUILLA_PUBLISHED(TwwDBCustomComboBox,
  Property("Style", &Self::Style, &Self::SetStyle).Default(csDropDown),
  Property("MapList", &Self::MapList, &Self::SetMapList).Default(false),
  Property("AllowClearKey", &Self::AllowClearKey, &Self::SetAllowClearKey).Default(false),
  Property("AutoDropDown", &Self::AutoDropDown, &Self::SetAutoDropDown).Default(false),
  Property("ShowMatchText", &Self::ShowMatchText, &Self::SetShowMatchText).Default(false),
  Property("Column1Width", &Self::Column1Width, &Self::SetColumn1Width).Default(0),
  Property("DisableDropDownList", &Self::DisableDropDownList, &Self::SetDisableDropDownList).Default(false),
  Property("DropDownCount", &Self::DropDownCount, &Self::SetDropDownCount).Default(8),
  Property("DropDownWidth", &Self::DropDownWidth, &Self::SetDropDownWidth).Default(0),
  Property("HistoryList", &Self::HistoryList, &Self::SetHistoryList),
  Property("ItemHeight", &Self::ItemHeight, &Self::SetItemHeight).Default(0),
  Property("Items", &Self::Items, &Self::SetItems),
  Property("ItemIndex", &Self::ItemIndex, &Self::SetItemIndex).Default(-1),
  Property("Sorted", &Self::Sorted, &Self::SetSorted).Default(false),
  Property("TwoColumnDisplay", &Self::TwoColumnDisplay, &Self::SetTwoColumnDisplay).Default(false),
  Property("OnAddHistoryItem", &Self::OnAddHistoryItem),
  Property("OnDropDown", &Self::OnDropDown),
  Property("OnCloseUp", &Self::OnCloseUp),
  Property("OnDrawItem", &Self::OnDrawItem),
  Property("OnMeasureItem", &Self::OnMeasureItem))

QUILLA_PUBLISHED(TwwDBComboBox)

TwwDBCustomComboBox::TwwDBCustomComboBox(TComponent* AOwner)
    : TwwDBCustomCombo(AOwner),
      FItems(std::make_unique<TwwComboStringList>(this)),
      FHistoryList(std::make_unique<TwwHistoryList>()) {
  FHistoryList->Owner = this;
  SetButtonStyle(cbsDownArrow);
}

TwwDBCustomComboBox::~TwwDBCustomComboBox() {
  // From here on data notifications are ignored, as FieldDataChanged and DataChange return at
  // once. The hook and the list's back pointer are dropped as well, so neither can call into a
  // half-destroyed combo.
  FDestroying = true;
  if (gOpenCombo == this) RemoveComboHook();
  if (FListBox) FListBox->Combo = nullptr;
}

void TwwDBCustomComboBox::SetItems(TStrings* Value) {
  FItems->Assign(Value);
  FListStale = true;
  // The field's value is shown again because new items can map the same value to another text.
  FieldDataChanged();
}

void TwwDBCustomComboBox::SetSorted(bool Value) {
  FItems->SetSorted(Value);
  FListStale = true;
}

void TwwDBCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  SetShowButton(Value != csSimple);
  if (HandleAllocated()) Invalidate();
}

int TwwDBCustomComboBox::MRUCount() {
  // Gives the number of rows at the top of the list, which searches skip. With MRUMaxSize 5 and
  // three history entries it is 3. The history is not loaded here, so the count is right only
  // after EnsureHistoryLoaded.
  if (!FHistoryList->Enabled || !FHistoryList->MRUEnabled) return 0;
  int size = FHistoryList->List()->Count();
  return std::min(FHistoryList->MRUMaxSize, size);
}

void TwwDBCustomComboBox::MakeListReady() {
  if (!FListBox) {
    FListBox = std::make_unique<TwwPopupListbox>(nullptr);
    FListBox->Combo = this;
    FListStale = true;
  }
  // An empty list is refilled on each call even when it is not marked stale.
  if (FListStale || FListBox->Items()->Count() == 0) FillDropDownList();
}

void TwwDBCustomComboBox::FillDropDownList() {
  if (!FListBox) {
    FListBox = std::make_unique<TwwPopupListbox>(nullptr);
    FListBox->Combo = this;
  }
  TStrings* list = FListBox->Items();
  // The selection is kept by position, not by text, so after a refill with other entries the same
  // index may name another entry.
  int keep = FListBox->HandleAllocated() ? FListBox->ItemIndex() : -1;
  list->BeginUpdate();
  list->Clear();
  std::vector<String> entries;
  for (int i = 0; i < FItems->Count(); ++i) {
    const String item = FItems->Strings(i);
    // With MapList the rows hold display texts; otherwise they hold the value part where there is
    // one. Code that compares a row with text or a value depends on this choice.
    entries.push_back(FMapList ? DisplayPart(item) : (HasValuePart(item) ? ValuePart(item) : item));
  }
  bool mru = FHistoryList->Enabled && FHistoryList->MRUEnabled;
  if (FHistoryList->Enabled) {
    EnsureHistoryLoaded();
    for (int i = 0; i < FHistoryList->List()->Count(); ++i) {
      String h = FHistoryList->List()->Strings(i);
      // History entries that equal an item, case included, are not repeated in the body of the
      // list.
      if (std::find(entries.begin(), entries.end(), h) == entries.end()) entries.push_back(h);
    }
  }
  // With recent entries on top the body keeps the order of the items followed by the history, and
  // no sort is made here.
  if (!mru && FItems->Sorted())
    // Stable: items equal in the order keep the order of the sorted items.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const String& a, const String& b) { return AnsiCompareText(a, b) < 0; });
  if (mru) {
    // New history entries are appended, so the last is the newest and is shown first. For the
    // history A, B, C and two recent rows, the list starts with C, B. These rows are extra copies:
    // the same texts also stand in the body below.
    int m = MRUCount();
    int n = FHistoryList->List()->Count();
    for (int k = 0; k < m; ++k) list->Add(FHistoryList->List()->Strings(n - 1 - k));
  }
  for (const String& e : entries) list->Add(e);
  list->EndUpdate();
  FListStale = false;
  if (keep >= 0 && keep < list->Count()) FListBox->SetItemIndex(keep);
}

bool TwwDBCustomComboBox::ListIsOpen() { return FOpen; }

int TwwDBCustomComboBox::ItemIndex() {
  // Once the list window exists its own selection is the one that counts; FItemIndex stands in for
  // it before that.
  if (FListBox && FListBox->HandleAllocated()) return FListBox->ItemIndex();
  return FItemIndex;
}

void TwwDBCustomComboBox::SetItemIndex(int Value) {
  FItemIndex = Value;
  MakeListReady();
  FListBox->HandleNeeded();
  FListBox->SetItemIndex(Value);
  // An index counts rows of the pop-up list, recent entries included, not positions in Items. -1
  // clears the text; another index outside the list leaves the text as it is.
  if (Value >= 0 && Value < FListBox->Items()->Count())
    SetText(FListBox->Items()->Strings(Value));
  else if (Value == -1)
    SetText("");
}

// --- values and display texts -------------------------------------------------------

String TwwDBCustomComboBox::DisplayForValue(const String& Value) {
  if (!FMapList && !FTwoColumnDisplay) return Value;
  for (int i = 0; i < FItems->Count(); ++i) {
    const String item = FItems->Strings(i);
    // Values are compared exactly and the first match wins, while ValueForDisplay ignores case
    // when it compares display texts. A value that no item carries gives an empty text.
    if (HasValuePart(item) && ValuePart(item) == Value) return DisplayPart(item);
  }
  return "";
}

String TwwDBCustomComboBox::ValueForDisplay(const String& Text) {
  if (!FMapList && !FTwoColumnDisplay) return Text;
  for (int i = 0; i < FItems->Count(); ++i) {
    const String item = FItems->Strings(i);
    if (AnsiCompareText(DisplayPart(item), Text) == 0) return ValuePart(item);
  }
  // With MapList an unknown text has no value, so the result is empty. With only two columns the
  // text already is what gets stored, so it is returned as it is.
  return FMapList ? String() : Text;
}

String TwwDBCustomComboBox::ValueOfText() {
  if (FStyle == csDropDown && Text().empty()) return "";
  return ValueForDisplay(Text());
}

// With MapList a text that names no entry is kept as typed in an editable
// combo instead of being written as an empty value.
String TwwDBCustomComboBox::GetFieldText() {
  if (!FMapList) return Text();
  String v = ValueOfText();
  // An empty value does not prove that the text is unknown: the item "None<TAB>" maps to an empty
  // value on purpose. The loop tells the two apart, and only a text that matches no item is kept
  // as typed.
  if (v.empty() && !Text().empty() && FStyle == csDropDown) {
    bool matched = false;
    for (int i = 0; i < FItems->Count() && !matched; ++i)
      matched = AnsiCompareText(DisplayPart(FItems->Strings(i)), Text()) == 0;
    if (!matched) return Text();
  }
  return v;
}

bool TwwDBCustomComboBox::MapDisplayText(const String& Value, String& Text) {
  if (!FMapList) return false;
  Text = DisplayForValue(Value);
  return true;
}

int TwwDBCustomComboBox::FindListEntry(const String& Text, int Start) {
  if (!FListBox || FListBox->Items()->Count() == 0) return FItems->IndexOf(Text);
  TStrings* list = FListBox->Items();
  int n = list->Count();
  // With a start row the search wraps round the whole list and ignores case: for five rows and
  // Start 3 it tries 3, 4, 0, 1, 2.
  if (Start >= 0) {
    for (int k = 0; k < n; ++k) {
      int i = (Start + k) % n;
      if (AnsiCompareText(list->Strings(i), Text) == 0) return i;
    }
    return -1;
  }
  return list->IndexOf(Text);
}

void TwwDBCustomComboBox::ShowValue(const String& Value) {
  // An unchanged value leaves the edit text alone. An empty value with MapList goes on regardless,
  // because ValueOfText is empty both for no text and for a text that names no item.
  if (Value == ValueOfText() && !(Value.empty() && FMapList)) return;
  // An editable combo shows any text, listed or not; FItemIndex is then -1 for one that is not in
  // the list.
  if (FStyle == csDropDown && !FMapList) {
    SetEditText(Value);
    FItemIndex = FindListEntry(Value);
    if (FListBox && FListBox->HandleAllocated()) FListBox->SetItemIndex(FItemIndex);
    return;
  }
  int index = -1;
  if (FMapList) {
    for (int i = 0; i < FItems->Count(); ++i) {
      const String item = FItems->Strings(i);
      if (HasValuePart(item) && ValuePart(item) == Value) {
        index = FindListEntry(DisplayPart(item));
        SetEditText(DisplayPart(item));
        break;
      }
    }
  } else {
    index = Value.empty() ? -1 : FindListEntry(Value);
    // The row's own spelling is preferred to that of the value. The count is checked because
    // FindListEntry searches Items while the list has no rows, so the index may not belong to a
    // row.
    if (index >= 0) SetEditText(FListBox && FListBox->Items()->Count() > index ? FListBox->Items()->Strings(index)
                                                                               : Value);
  }
  if (FListBox && FListBox->HandleAllocated())
    FListBox->SetItemIndex(index);
  FItemIndex = index;
  // Without this a value that matches no entry would leave the preceding text standing.
  if (index < 0 && ItemIndex() < 0) SetEditText("");
}

void TwwDBCustomComboBox::FieldDataChanged() {
  // While a choice is being written, notifications from the data side must not put the field's old
  // text back over the new one.
  if (FWritingChoice || FDestroying) return;
  // ShowValue looks up row numbers, which exist only once the list has been filled with mapped
  // texts and history.
  if (FMapList || FHistoryList->Enabled) MakeListReady();
  TField* f = Field();
  if (FMapList) {
    String v = IsDesigning(this) ? Name() : f ? f->AsString() : String();
    ShowValue(v);
  } else if (f) {
    ShowValue(f->DisplayText());
    if (IsOwnerDraw()) {
      // DrawOwnerText hands FItemIndex to the OnDrawItem handler, so the index must follow the
      // field before the repaint.
      FItemIndex = FindListEntry(f->AsString());
      Invalidate();
    }
  }
}

void TwwDBCustomComboBox::DataChange(TObject* Sender) {
  if (FWritingChoice || FDestroying) return;
  TwwDBCustomCombo::DataChange(Sender);
  FInDataChange = true;
  // The flag is lowered on the exception path too; otherwise one failed update would leave it
  // raised for good.
  try {
    FieldDataChanged();
  } catch (...) {
    FInDataChange = false;
    throw;
  }
  FInDataChange = false;
}

bool TwwDBCustomComboBox::EditIsTextBox() { return FStyle != csDropDownList; }
bool TwwDBCustomComboBox::HasEditText() { return FStyle != csDropDownList; }

void TwwDBCustomComboBox::DrawOwnerText(TCanvas* Canvas, const TRect& Rect, const String& Text, int X, int Y) {
  if (OnDrawItem && IsOwnerDraw()) {
    TOwnerDrawState st;
    st.Include(odFocused);
    // The closed combo is painted by the same handler as the rows of the list. The index can be -1
    // here, when no entry is chosen, and the handler has to cope with that.
    OnDrawItem(this, FItemIndex, Rect, st);
    return;
  }
  TwwDBCustomCombo::DrawOwnerText(Canvas, Rect, Text, X, Y);
}

// --- history ------------------------------------------------------------------------

void TwwDBCustomComboBox::EnsureHistoryLoaded() {
  if (FHistoryList->Loaded()) return;
  // Entries added before the load are set aside and put back behind the stored ones, where they
  // count as newer. With X added early and A, B stored, the result is A, B, X.
  TStringList keep;
  keep.Assign(FHistoryList->List());
  FHistoryList->LoadHistory(nullptr);
  for (int i = 0; i < keep.Count(); ++i)
    if (FHistoryList->List()->IndexOf(keep.Strings(i)) < 0) FHistoryList->List()->Add(keep.Strings(i));
}

void TwwDBCustomComboBox::AddToHistory(const String& Value, bool Move) {
  EnsureHistoryLoaded();
  String t = Trim(Value);
  if (t.empty()) return;
  TStringList* h = FHistoryList->List();
  // OnAddHistoryItem is asked only about new entries. A known entry keeps its place unless Move is
  // set, which makes it the newest.
  int at = h->IndexOf(t);
  if (at < 0) {
    bool accept = true;
    if (OnAddHistoryItem) OnAddHistoryItem(this, t, accept);
    if (!accept) return;
    h->Add(t);
  } else if (Move) {
    h->Delete(at);
    h->Add(t);
  }
  // The oldest entry stands at index 0, so trimming starts there: with MaxSize 3, adding D to A,
  // B, C leaves B, C, D. A MaxSize of 0 or less means no limit.
  if (FHistoryList->MaxSize > 0)
    while (h->Count() > FHistoryList->MaxSize) h->Delete(0);
  // The row is appended now so that the list can show it at once; the stale flag brings it to its
  // proper place at the next refill.
  if (FListBox && FListBox->Items()->IndexOf(t) < 0) FListBox->Items()->Add(t);
  FListStale = true;
}

void TwwDBCustomComboBox::RemoveFromHistory(const String& Value) {
  EnsureHistoryLoaded();
  int at = FHistoryList->List()->IndexOf(Value);
  if (at >= 0) FHistoryList->List()->Delete(at);
  if (FListBox) {
    int i = FListBox->Items()->IndexOf(Value);
    if (i >= 0) FListBox->Items()->Delete(i);
  }
}

void TwwDBCustomComboBox::EmptyHistory() {
  EnsureHistoryLoaded();
  FHistoryList->List()->Clear();
  FHistoryList->SaveHistory();
  FListStale = true;
}

// --- opening and closing ------------------------------------------------------------------

void TwwDBCustomComboBox::OpenList() {
  if (FOpen || FStyle == csSimple) return;
  Invalidate();
  // The list is filled before OnDropDown, so the handler finds it ready, and again after it,
  // because the handler may have changed the items.
  FillDropDownList();
  FListBox->SetColor(Color());
  FListBox->SetFont(Font());
  if (OnDropDown) {
    OnDropDown(this);
    FillDropDownList();
  }
  // This comes after OnDropDown, so the event still fires when the list itself is disabled. FOpen
  // stays false.
  if (FDisableDropDownList) return;
  if (FEditModeOnDrop && DataSource() && DataSource()->DataSet()) DataLink()->Edit();
  bool mru = FHistoryList->Enabled && FHistoryList->MRUEnabled;
  // The line under the recent entries and the second column are painted by DrawItem, so these
  // lists need an owner-drawn style even when the combo's own style is a plain one.
  if (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable || mru || FTwoColumnDisplay)
    FListBox->SetStyle(FStyle == csOwnerDrawVariable ? lbOwnerDrawVariable : lbOwnerDrawFixed);
  else
    FListBox->SetStyle(lbStandard);
  FListBox->HandleNeeded();
  int ih = FItemHeight;
  if (ih <= 0) {
    FListBox->Canvas()->SetFont(Font());
    ih = FListBox->Canvas()->TextHeight("A") + 2;
  }
  FListBox->SetItemHeight(ih);
  FListBox->HandleNeeded();
  ih = FListBox->ItemHeight();
  int count = FListBox->Items()->Count();
  // Twenty entries of 16 pixels with DropDownCount 8 give 8 * 16 + 4 = 132. An empty list still
  // gets the height of one row.
  int h = std::min(count, FDropDownCount) * ih + 4;
  if (h < ih + 4) h = ih + 4;
  int w = FDropDownWidth > 0 ? FDropDownWidth : FColumn1Width > 0 ? FColumn1Width * 3 / 2 : Width();
  FListBox->SetItemIndex(Text().empty() ? -1 : FindListEntry(Text()));
  RECT cr;
  GetWindowRect(Handle(), &cr);
  TPoint p{cr.left, cr.top};
  // With a border the list moves up one pixel to overlap the combo's bottom edge.
  int y = cr.bottom - (BorderStyle() != bsNone ? 1 : 0);
  TRect work;
  GetWorkArea(work);
  int screenH = work.bottom > work.top ? work.bottom : GetSystemMetrics(SM_CYSCREEN);
  // A list that would run past the bottom of the work area goes above the combo. For a combo from
  // 680 to 700 and a height of 132, the bottom would be over 768, so y becomes 680 - 132 = 548.
  if (y + h > screenH) y = p.y - h;
  int x = p.x;
  // A list too wide for the screen is lined up with the combo's right edge instead, one pixel
  // short of it.
  if (x + w >= GetSystemMetrics(SM_CXSCREEN)) x = p.x + Width() - w - 1;
  FListBox->SetBounds(x, y, w, h);
  SetWindowPos(FListBox->Handle(), HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE);
  // The scroll bar follows the list's new height.
  SendMessage(FListBox->Handle(), WM_SETREDRAW, FALSE, 0);
  SendMessage(FListBox->Handle(), WM_SETREDRAW, TRUE, 0);
  SetWindowPos(FListBox->Handle(), HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  FListBox->SetVisible(true);
  if (FListBox->ItemIndex() >= 0) FListBox->SetTopIndex(std::max(0, FListBox->ItemIndex()));
  FOpen = true;
  FListVisible = true;
  FFirstKey = true;
  // When typing opened the list, the text is not selected, or the character still to come would
  // replace all of it.
  if (!FInAutoDropDown && HandleAllocated()) SelectAll();
  if (TypingAllowed() && HandleAllocated() && Focused()) ShowCaret(Handle());
  FSaveShowHint = ShowHint();
  SetShowHint(false);
  // The hook covers only this thread's mouse messages.
  if (!gComboHook) gComboHook = SetWindowsHookEx(WH_MOUSE, ComboMouseHook, nullptr, GetCurrentThreadId());
  gOpenCombo = this;
  // CloseList compares with this text to see whether the choice is a change, and puts it back on
  // cancel, since arrow keys write entries into the edit while the list is open.
  FDropText = Text();
}

bool TwwDBCustomComboBox::Writable() {
  if (Field()) return !ReadOnly() && Field()->CanModify();
  return !ReadOnly();
}

void TwwDBCustomComboBox::CloseList(bool Accept) {
  if (gOpenCombo == this) RemoveComboHook();
  if (FOpen) {
    // The list may still hold the capture from a press; it has to be given up before the window is
    // hidden.
    if (GetCapture() == FListBox->Handle()) ReleaseCapture();
    int sel = FListBox->ItemIndex();
    String chosen;
    if (Accept && Writable() && sel >= 0 && FListBox->Items()->Count() > 0)
      chosen = FListBox->Items()->Strings(sel);
    else if (FStyle == csDropDown || (FStyle == csDropDownList && sel < 0))
      chosen = Text();
    ShowWindow(FListBox->Handle(), SW_HIDE);
    FListBox->SetVisible(false);
    // Cleared before the text is written and OnCloseUp runs, so a CloseList called from within
    // those steps does not take the choice a second time.
    FOpen = false;
    FListVisible = false;
    if (Accept && (Field() || !ReadOnly())) {
      FWritingChoice = true;
      try {
        // The comparison is with the text at opening, not the present one, because
        // ListSelectionMoved may already have written the entry. Taking the same entry again
        // neither starts an edit nor marks a change.
        if (chosen != FDropText && EditCanModify()) {
          if (!chosen.empty() || FStyle == csDropDownList || FMapList) {
            if (Field() && !DataSourceBlocksEdit()) DataLink()->Edit();
            SetText(chosen);
          }
          FItemIndex = sel;
          SetModifiedState(true);
          if (FHistoryList->Enabled && Modified()) {
            AddToHistory(Text());
            FHistoryList->SaveHistory();
          }
        }
      } catch (...) {
        FWritingChoice = false;
        throw;
      }
      FWritingChoice = false;
    } else if (!Accept) {
      // The text of the moment of dropping down comes back.
      if (Text() != FDropText) SetText(FDropText);
    }
    if (!TypingAllowed() && HandleAllocated()) HideCaret(Handle());
    Invalidate();
    if (TypingAllowed() && HandleAllocated()) SelectAll();
    // The event is raised only for TwwDBComboBox and classes derived from it.
    if (OnCloseUp && dynamic_cast<TwwDBComboBox*>(this)) OnCloseUp(this, Accept);
    SetShowHint(FSaveShowHint);
  } else if (Accept && !FMapList && Text().empty()) {
    // Accepting with no list open and an empty text still drops the old selection, so that text
    // and index agree.
    FItemIndex = -1;
    if (FListBox && FListBox->HandleAllocated()) FListBox->SetItemIndex(-1);
  }
}

void TwwDBCustomComboBox::SetListOpen(bool Open) {
  // Closing this way takes the selected entry; use CloseList(false) to cancel.
  if (Open && !FOpen)
    OpenList();
  else if (!Open && FOpen)
    CloseList(true);
}

// --- keys ------------------------------------------------------------------------------

void TwwDBCustomComboBox::ListSelectionMoved() {
  int i = FListBox->ItemIndex();
  if (i < 0 || !Writable()) return;
  if (Field() && !DataSourceBlocksEdit()) DataLink()->Edit();
  // The flag keeps FieldDataChanged from answering this write with the field's old text.
  FWritingChoice = true;
  SetText(FListBox->Items()->Strings(i));
  FWritingChoice = false;
  SetModifiedState(true);
  if (TypingAllowed()) SelectAll();
}

void TwwDBCustomComboBox::MoveChoice(int Delta) {
  MakeListReady();
  FListBox->HandleNeeded();
  int n = FListBox->Items()->Count();
  if (n == 0) return;
  int i = ItemIndex();
  if (i < 0) i = FindListEntry(Text());
  // The move stops at the ends: from row 4 of five a step down gives 4 again, and the method
  // returns without starting an edit. With nothing selected, down begins at the first row and up
  // at the last.
  int next = std::clamp(i + Delta, 0, n - 1);
  if (i < 0) next = Delta > 0 ? 0 : n - 1;
  if (next == i) return;
  if (!Field() && ReadOnly()) return;
  if (Field()) {
    // The edit is asked for before the selection moves, so a refusal leaves list, index and text
    // untouched.
    if (DataSourceBlocksEdit() || !DataLink()->Edit()) return;
  }
  FListBox->SetItemIndex(next);
  FItemIndex = next;
  FWritingChoice = true;
  SetText(FListBox->Items()->Strings(next));
  FWritingChoice = false;
  SetModifiedState(true);
  SelectAll();
}

void TwwDBCustomComboBox::KeyDown(WORD& Key, TShiftState Shift) {
  if (GetKeyState(VK_MENU) < 0) Shift.Include(ssAlt);
  if (Key == VK_RETURN && FHistoryList->Enabled) AddToHistory(Text());
  // The arrow keys are not in these ranges, so moving about does not open the list.
  bool typing = Key == VK_BACK || Key == VK_SPACE || (Key >= 48 && Key <= 111) || Key > 145;
  if (!FOpen && typing && FAutoDropDown && Key != VK_BACK && Key != VK_DELETE && !Shift.Contains(ssAlt)) {
    FInAutoDropDown = true;
    OpenList();
    FInAutoDropDown = false;
  }
  if (FShowMatchText && FStyle == csDropDownList &&
      (Key == VK_DELETE || Key == VK_BACK || (Key == 'X' && Shift.Contains(ssCtrl)))) {
    // The text always is a list entry here, so it cannot be shortened by deleting. It can only be
    // cleared as a whole, when all of it is selected and AllowClearKey is set.
    if (FAllowClearKey && SelLength() >= Length(Text())) {
      EditIfNeeded();
      SetItemIndex(-1);
      SetModifiedState(true);
    }
    Key = 0;
    return;
  }
  // Inside a grid the arrows are left to the base class, as are Alt with an arrow. OnKeyDown is
  // called by hand because the return skips the base handler.
  if (!FOpen && !ParentGrid() && (Key == VK_UP || Key == VK_DOWN) && !Shift.Contains(ssAlt)) {
    MoveChoice(Key == VK_UP ? -1 : 1);
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
    Key = 0;
    return;
  }
  // Only the first typing key after each opening asks for edit mode.
  if (FOpen && FFirstKey && typing) {
    FFirstKey = false;
    EditIfNeeded();
  }
  TwwDBCustomCombo::KeyDown(Key, Shift);
}

void TwwDBCustomComboBox::ChooseEntry(int Index, bool SelectCompletion, int TypedLength) {
  MakeListReady();
  FListBox->HandleNeeded();
  FListBox->SetItemIndex(Index);
  FItemIndex = Index;
  String entry = FListBox->Items()->Strings(Index);
  if (Field() && !DataSourceBlocksEdit()) DataLink()->Edit();
  FWritingChoice = true;
  SetText(entry);
  FWritingChoice = false;
  SetModifiedState(true);
  if (SelectCompletion) {
    // Typing "Ca" that completes to "Canada" selects from position 2 for 4 characters, so the next
    // key replaces the completed tail.
    const int typed = std::min(TypedLength, Length(entry));
    SetSelStart(typed);
    SetSelLength(Length(entry) - typed);
  } else {
    SelectAll();
  }
}

// A typed character: completion from the entries (ShowMatchText), the next
// entry by its first character when typing is not allowed, or the open
// list's search.
bool TwwDBCustomComboBox::TypeCharacter(const String& Ch) {
  String t = Text();
  const int s = SelStart(), l = SelLength();
  // The text as it would be after this character; completion searches for it as a prefix.
  String next = ReplaceSelection(t, s, l, Ch);
  if (FShowMatchText && next != t) {
    // Completion applies only when the caret or selection reaches the end; typing in the middle of
    // the text falls through to ordinary editing.
    if (s + l >= Length(t)) {
      MakeListReady();
      int n = FListBox->Items()->Count();
      int first = MRUCount();
      for (int k = 0; k < n - first; ++k) {
        int i = first + k;
        if (StartsNoCase(FListBox->Items()->Strings(i), next)) {
          if (!Writable()) return true;
          ChooseEntry(i, true, Length(next));
          // The typed characters keep the case the person typed.
          return true;
        }
      }
      // A list-only combo swallows a character that fits no entry, so the text stays as it was.
      if (FStyle == csDropDownList) return true;
    }
    return false;
  }
  if (!TypingAllowed()) {
    MakeListReady();
    int n = FListBox->Items()->Count();
    int cur = ItemIndex();
    for (int k = 1; k <= n; ++k) {
      // The search starts after the current row and wraps round: from row 2 of five it tries 3, 4,
      // 0, 1, 2. Pressing the same letter again therefore steps through the entries that start
      // with it.
      int i = ((cur < 0 ? -1 : cur) + k) % n;
      if (i < 0) i += n;
      if (StartsNoCase(FListBox->Items()->Strings(i), Ch)) {
        if (Writable()) ChooseEntry(i, false, 0);
        break;
      }
    }
    return FStyle == csDropDownList;
  }
  return false;
}

void TwwDBCustomComboBox::ListSearch(const String& Ch, bool Backspace) {
  if (!FOpen) return;
  String search;
  // An owner-drawn combo gathers its own search text, and a pause of more than 1500 ms starts a
  // new one. The unsigned difference stays right when the tick count wraps. The other styles
  // search for the edit text.
  if (IsOwnerDraw()) {
    DWORD now = GetTickCount();
    if (now - FListBox->SearchTickCount > 1500) FListBox->SearchText.clear();
    FListBox->SearchTickCount = now;
    if (Backspace) {
      if (!FListBox->SearchText.empty()) FListBox->SearchText.pop_back();
    } else {
      FListBox->SearchText += Ch;
    }
    search = FListBox->SearchText;
  } else {
    search = Text();
  }
  int n = FListBox->Items()->Count();
  int found = -1;
  for (int i = MRUCount(); i < n && !search.empty(); ++i)
    if (StartsNoCase(FListBox->Items()->Strings(i), search)) {
      found = i;
      break;
    }
  // With no match the selection is cleared, and closing an editable combo then keeps the typed
  // text instead of an old entry.
  FListBox->SetItemIndex(found);
  if (found >= 0) FListBox->SetTopIndex(found);
}

void TwwDBCustomComboBox::KeyPress(char& Key) {
  if (Key == 13) {
    Key = 0;
    return;
  }
  if ((Key == 8 || Key == 24) && FOpen && !TypingAllowed()) {
    Key = 0;
    return;
  }
  if ((Key == 8 || Key == 24) && !FOpen && FStyle == csDropDownList) {
    ListSearch("", true);
    Key = 0;
    return;
  }
  unsigned char k = static_cast<unsigned char>(Key);
  bool savedAutoFill = AutoFillDate();
  // Switched off only for this key press; each return below has to restore the saved setting.
  if (FMapList) SetAutoFillDate(false);
  if (k >= 32 && k <= 254) {
    if (TypeCharacter(String(1, Key))) {
      Key = 0;
      SetAutoFillDate(savedAutoFill);
      return;
    }
  }
  TwwDBCustomCombo::KeyPress(Key);
  SetAutoFillDate(savedAutoFill);
}

void TwwDBCustomComboBox::KeyUp(WORD& Key, TShiftState Shift) {
  TwwDBCustomCombo::KeyUp(Key, Shift);
  // The search waits for the key to come up, when the edit already holds the new text that
  // ListSearch reads.
  if (FOpen && TypingAllowed() && (Key == VK_BACK || Key == VK_DELETE || Key == VK_SPACE || (Key >= 48 && Key <= 111) ||
                                   Key > 145))
    ListSearch("", false);
  if (!FAllowClearKey) return;
  if (FOpen && (Key == VK_DELETE || Key == VK_BACK) && Text().empty()) {
    FListBox->SetItemIndex(-1);
  } else if (!FOpen && (Key == VK_DELETE || Key == VK_BACK) && FStyle == csDropDownList && !FShowMatchText) {
    EditIfNeeded();
    SetText("");
    FItemIndex = -1;
    if (FListBox && FListBox->HandleAllocated()) FListBox->SetItemIndex(-1);
    SetModifiedState(true);
  }
}

void TwwDBCustomComboBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (FOpen) {
        WORD k = static_cast<WORD>(Message.WParam);
        bool alt = GetKeyState(VK_MENU) < 0;
        bool shift = GetKeyState(VK_SHIFT) < 0;
        if (k == VK_TAB) {
          CloseList(true);
          // Tab takes the entry and then goes on to the base class.
          break;
        }
        if (!alt && !shift && (k == VK_UP || k == VK_DOWN || k == VK_PRIOR || k == VK_NEXT)) {
          int n = FListBox->Items()->Count();
          if (n > 0) {
            int i = FListBox->ItemIndex();
            // A page is one row less than the visible count: with DropDownCount 8, Page Up from
            // row 10 goes to row 3. The clamp below stops at the ends.
            int page = std::max(1, FDropDownCount - 1);
            int next = k == VK_UP ? i - 1 : k == VK_DOWN ? i + 1 : k == VK_PRIOR ? i - page : i + page;
            if (i < 0) next = k == VK_UP || k == VK_PRIOR ? n - 1 : 0;
            next = std::clamp(next, 0, n - 1);
            FListBox->SetItemIndex(next);
            ListSelectionMoved();
          }
          Message.Result = 0;
          return;
        }
      }
      break;
    case WM_CHAR:
      // Characters beyond ASCII (typed Chinese text) never reach KeyPress.
      if (Message.WParam >= 0x80) {
        String ch = Utf8Encode(static_cast<char32_t>(Message.WParam));
        if (TypeCharacter(ch)) {
          Message.Result = 0;
          return;
        }
        if (!TypingAllowed()) {
          Message.Result = 0;
          return;
        }
        // The data source is put into edit mode before the base class inserts the character.
        if (Field() && !DataSourceBlocksEdit()) DataLink()->Edit();
        TwwDBCustomCombo::WndProc(Message);
        SetModifiedState(true);
        if (FOpen) ListSearch(ch, false);
        return;
      }
      break;
    case WM_GETDLGCODE:
      TwwDBCustomCombo::WndProc(Message);
      // Only while the list is open does the combo claim every key, so that a dialog does not take
      // Tab or the arrows for itself.
      if (FOpen) Message.Result |= DLGC_WANTALLKEYS;
      return;
    case WM_KILLFOCUS:
      TwwDBCustomCombo::WndProc(Message);
      if (FOpen) CloseList(true);
      return;
    case CM_EXIT:
      // The list closes first, so the history receives the chosen text.
      if (FOpen) CloseList(true);
      if (FHistoryList->Enabled && Modified()) {
        AddToHistory(Text());
        FHistoryList->SaveHistory();
      }
      break;
    case CM_ENTER:
      if (FHistoryList->Enabled) FListStale = true;
      break;
    case CM_CANCELMODE: {
      // Presses on the combo, its list or its button do not close it.
      auto* from = reinterpret_cast<TObject*>(Message.LParam);
      // The mouse hook posts this message without a sender, so it never counts as the combo's own.
      bool own = from && (from == this || from == FListBox.get() || from == Button() || from == ButtonHost());
      if (FOpen && !own) CloseList(true);
      Message.Result = 0;
      return;
    }
    case WM_CUT:
    case WM_CLEAR:
      // KeyDown stops the deleting keys in this mode; this stops the same change when it arrives
      // as a message.
      if (FStyle == csDropDownList && FShowMatchText && !FAllowClearKey) return;
      break;
    case WM_PASTE:
      if (FStyle == csDropDownList) return;
      break;
    default: break;
  }
  TwwDBCustomCombo::WndProc(Message);
}
