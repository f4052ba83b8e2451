/*
 * Drives a dataset from a row of speed buttons and keeps each button's enabled state in step with
 * that dataset. A press goes through the button's Click to the dataset behind the navigator's data
 * source. The dataset's changes come back through a data link as an update cause, and the button
 * list hands that cause to each button, which works out its own state. The list stores no buttons:
 * it is a view of the navigator's child controls, so child order is button order. Layout and
 * autosizing move and resize those same children, and a layout counter keeps the resulting
 * alignment calls from starting another layout.
 */
#include "wwDBNavigator.h"

#include <algorithm>

#include "Wwcommon.h"
#include "Wwfltdum.h"
#include "Wwintl.h"
#include "Wwlocate.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "win/WinUser.h"
#include "wwfltdlg.h"
#include "wwidlg.h"
#include "wwrcdvw.h"

void RegisterNavGlyphs();

namespace {

// Indexed directly by the style value, so the entries must stay in the order of the enumeration.
// The names are more than labels: glyph resources, hint properties, dialog class names and
// generated component names are all built from them.
constexpr const char* kStyleNames[] = {
    "nbsFirst",        "nbsPrior",           "nbsNext",          "nbsLast",          "nbsInsert",
    "nbsDelete",       "nbsEdit",            "nbsPost",          "nbsCancel",        "nbsRefresh",
    "nbsPriorPage",    "nbsNextPage",        "nbsSaveBookmark",  "nbsRestoreBookmark", "nbsFilterDialog",
    "nbsRecordViewDialog", "nbsLocateDialog", "nbsSearchDialog", "nbsCustom"};

// The style's name without its "nbs" prefix ("First").
String StyleStem(TwwNavButtonStyle Style) { return String(kStyleNames[Style]).substr(3); }

// The unit start-up: the classes the dialog buttons create by name, and the
// glyph pictures as resources.
[[maybe_unused]] const bool navigatorUnitStarted = [] {
  RegisterClasses({TwwNavButton::StaticClass(), TwwFilterDialog::StaticClass(), TwwLocateDialog::StaticClass(),
                   TwwRecordViewDialog::StaticClass(), TwwSearchDialog::StaticClass()});
  RegisterNavGlyphs();
  return true;
}();

// A page hint's placeholder filled with the page size; a text without one
// stays as it is.
String FormatPageHint(const String& Text, int MoveBy) {
  String s = Text;
  // Just the first placeholder is filled: "Back %d rows" with 10 gives "Back 10 rows".
  auto at = s.find("%d");
  if (at != String::npos) s.replace(at, 2, IntToStr(MoveBy));
  return s;
}

}  // namespace

String NavButtonStyleName(TwwNavButtonStyle Style) { return kStyleNames[Style]; }
// For nbsPriorPage this gives WW_DBN_PRIORPAGE; DefaultNavGlyphs appends _ENABLED or _DISABLED to
// get the resource name.
String NavButtonGlyphStem(TwwNavButtonStyle Style) { return "WW_DBN_" + UpperCase(StyleStem(Style)); }
String NavButtonHintProperty(TwwNavButtonStyle Style) { return StyleStem(Style) + "Hint"; }
// A range test, which holds as long as the four dialog styles stay next to each other in the
// enumeration. TwwNavButton::SetDialog loops over the same range.
bool IsNavDialogStyle(TwwNavButtonStyle Style) { return Style >= nbsFilterDialog && Style <= nbsSearchDialog; }
// The styles that only move through the records. Holding one of these down repeats the move; the
// others act once per press.
bool IsNavRepeatStyle(TwwNavButtonStyle Style) {
  return Style == nbsFirst || Style == nbsPrior || Style == nbsNext || Style == nbsLast || Style == nbsPriorPage ||
         Style == nbsNextPage;
}

// One list shared by the buttons that show default glyphs, built on the first call and kept until
// the program ends. Each style adds two pictures, enabled then disabled, so style s sits at 2*s
// and 2*s+1: nbsNext, with value 2, has pictures 4 and 5. SetDefaultGlyph depends on this layout.
TCustomImageList* DefaultNavGlyphs() {
  static std::unique_ptr<TCustomImageList> glyphs = [] {
    // Also called by the unit start-up. Repeating it here guarantees the resources are registered
    // before they are loaded, even if the list is asked for while other units are still starting,
    // so the function has to bear being called twice.
    RegisterNavGlyphs();
    auto list = std::make_unique<TCustomImageList>(nullptr, 18, 18);
    for (int s = nbsFirst; s < nbsCustom; ++s)
      for (const char* state : {"_ENABLED", "_DISABLED"}) {
        TBitmap bmp;
        bmp.LoadFromResourceName(nullptr, NavButtonGlyphStem(static_cast<TwwNavButtonStyle>(s)) + state);
        list->AddMasked(&bmp, bmp.TransparentColor());
      }
    return list;
  }();
  return glyphs.get();
}

// ---------------------------------------------------------------------------

QUILLA_PUBLISHED(TwwNavRepeatInterval,
  Property("InitialDelay", &Self::InitialDelay),
  Property("Interval", &Self::Interval))

void TwwNavRepeatInterval::Assign(TPersistent* Source) {
  // Copies the two times by value, so source and target stay independent. A source of another
  // kind, or nil, is left to the base class.
  if (auto* s = dynamic_cast<TwwNavRepeatInterval*>(Source)) {
    InitialDelay = s->InitialDelay;
    Interval = s->Interval;
    return;
  }
  TPersistent::Assign(Source);
}

// The navigator's link to its dataset: every change of the data, the
// editing state or the active state re-evaluates the buttons.
class TwwNavDataLink : public TDataLink {
 public:
  explicit TwwNavDataLink(TwwDBNavigator* ANavigator) : FNavigator(ANavigator) {}
  ~TwwNavDataLink() override { FNavigator = nullptr; }

 protected:
  void ActiveChanged() override {
    if (FNavigator) FNavigator->ActiveChanged();
  }
  void DataSetChanged() override {
    if (FNavigator) FNavigator->DataChanged();
  }
  void EditingChanged() override {
    if (FNavigator) FNavigator->EditingChanged();
  }

 private:
  TwwDBNavigator* FNavigator;
};

// ---------------------------------------------------------------------------
// Buttons

QUILLA_PUBLISHED(TwwNavButton,
  Property("Dialog", &Self::Dialog, &Self::SetDialog),
  Property("Index", &Self::Index, &Self::SetIndex).Stored(false),
  Property("LineBreak", &Self::LineBreak, &Self::SetLineBreak).Default(false),
  Property("Style", &Self::Style, &Self::SetStyle),
  Property("OnAfterCreateDialog", &Self::OnAfterCreateDialog),
  Property("OnRowChanged", &Self::OnRowChanged),
  Property("OnUpdateState", &Self::OnUpdateState))

TwwNavButton::TwwNavButton(TComponent* AOwner) : TwwSpeedButton(AOwner) {}

TwwNavButton::~TwwNavButton() = default;

// A button made by AddButton knows its list; one that was merely given a navigator as its parent
// finds the list through that parent. With neither, the message is shown here and Abort then
// leaves the caller silently, so the result is never nil.
TwwNavButtons* TwwNavButton::NavButtonsOf() {
  if (FButtons) return FButtons;
  if (auto* nav = dynamic_cast<TwwDBNavigator*>(Parent())) return nav->Buttons();
  EInvalidOperation e("Parent propety of TwwNavButton not defined");
  Application->ShowException(&e);
  Abort();
}

// The forgiving counterpart of NavButtonsOf: it returns nil for a button without a navigator, and
// callers have to test for that.
TwwDBNavigator* TwwNavButton::NavigatorOf() {
  if (FButtons) return FButtons->Navigator();
  return dynamic_cast<TwwDBNavigator*>(Parent());
}

// Nil is let through so that a button can be taken off its navigator. Any other parent is refused
// before the base class changes anything.
void TwwNavButton::SetParent(TWinControl* AParent) {
  if (AParent && !dynamic_cast<TwwDBNavigator*>(AParent)) {
    MessageDlg("TwwNavButton 只能放在 TwwDBNavigator 上", mtError, {mbOK});
    Abort();
  }
  TwwSpeedButton::SetParent(AParent);
}

// The position among the navigator's child controls, found by a search on each call; hidden
// buttons count too.
int TwwNavButton::Index() const {
  auto* self = const_cast<TwwNavButton*>(this);
  TwwNavButtons* buttons = self->NavButtonsOf();
  for (int i = 0; i < buttons->Count(); ++i)
    if (buttons->Items(i) == this) return i;
  throw EInvalidOperation("Button parameter of RetrieveIndex not in Buttons list");
}

void TwwNavButton::SetIndex(int Value) {
  TwwDBNavigator* nav = NavigatorOf();
  // The navigator is tested first because Index() raises an error for a button that has none.
  // While loading, the order in the stream decides, so a set index is ignored.
  if (!nav || Value == Index() || nav->ComponentState().Contains(csLoading)) return;
  nav->SetChildOrder(this, Value);
  nav->Buttons()->Realign();
}

void TwwNavButton::SetLineBreak(bool Value) {
  if (FLineBreak == Value) return;
  FLineBreak = Value;
  TwwDBNavigator* nav = NavigatorOf();
  if (nav && !ComponentState().Contains(csLoading)) nav->Buttons()->Realign();
}

// The style is stored first because the glyph, the hint and the state are all derived from it. A
// picture chosen by the user is kept, and so is an existing hint unless the navigator asks for
// international texts.
void TwwNavButton::SetStyle(TwwNavButtonStyle Value) {
  FStyle = Value;
  if (ImageIndex() == -1) SetDefaultGlyph();
  SetHint(GetHintText());
  UpdateState(usOther);
}

// A default glyph reports -1 although the base class holds a real index into the shared list.
// SetImageList and SetStyle tell default pictures from chosen ones by this value.
int TwwNavButton::ImageIndex() const { return FDefaultGlyph ? -1 : TwwSpeedButton::ImageIndex(); }

void TwwNavButton::SetImageIndex(int Value) {
  if (Value == -1) {
    SetDefaultGlyph();
    return;
  }
  // The mark is cleared before the image list is changed, so the button already counts as having
  // its own picture and takes it from the navigator's list instead of the shared one.
  FDefaultGlyph = false;
  if (TwwDBNavigator* nav = NavigatorOf()) SetImages(nav->ImageList());
  TwwSpeedButton::SetImageIndex(Value);
}

void TwwNavButton::SetDefaultGlyph() {
  // A custom button has no default picture. During loading the style may not have been read yet,
  // so the choice waits for Loaded.
  if (FStyle == nbsCustom || ComponentState().Contains(csLoading)) return;
  // The enabled picture's place in the shared list. With two glyphs per button the disabled one
  // follows it: nbsLast, value 3, uses pictures 6 and 7.
  TwwSpeedButton::SetImageIndex(2 * FStyle);
  SetNumGlyphs(2);
  SetImages(DefaultNavGlyphs());
  FDefaultGlyph = true;
}

void TwwNavButton::Loaded() {
  TwwSpeedButton::Loaded();
  // Setting the index to itself does real work here: -1 now installs the default glyph that was
  // put off while loading, and a chosen index is tied to the navigator's image list, which may
  // have been read after the button.
  SetImageIndex(ImageIndex());
  TwwDBNavigator* nav = NavigatorOf();
  if (nav && nav->Options().Contains(noUseInternationalText)) SetHint(GetHintText());
}

// An existing hint wins unless noUseInternationalText is set. Otherwise the international text for
// the style replaces it, and page buttons get the page size filled in. A custom button has no
// international text, so it keeps its own hint in both cases.
String TwwNavButton::GetHintText() {
  String text = Hint();
  TwwDBNavigator* nav = NavigatorOf();
  const bool international = nav && nav->Options().Contains(noUseInternationalText);
  if (!text.empty() && !international) return text;
  if (FStyle != nbsCustom && GlobalIntl) text = GetStrProp(GlobalIntl->Navigator()->Hints(), NavButtonHintProperty(FStyle));
  if ((FStyle == nbsPriorPage || FStyle == nbsNextPage) && nav) text = FormatPageHint(text, nav->MoveBy());
  return text;
}

// Names a button after its navigator and style. For a navigator called Nav, the first nbsFirst
// button becomes NavFirst, the next NavFirst1, then NavFirst2. Buttons that already have a name
// are left alone, so calling this again is harmless.
void TwwNavButton::GenerateButtonName() {
  TwwDBNavigator* nav = NavigatorOf();
  if (!nav || !nav->Owner() || nav->Name().empty() || !Name().empty()) return;
  const String base = nav->Name() + (FStyle == nbsCustom ? String("Button") : StyleStem(FStyle));
  for (int i = 0;; ++i) {
    const String name = i == 0 ? base : base + IntToStr(i);
    // A taken name moves on to the next number, and so does a name that SetName refuses with an
    // exception below.
    if (nav->Owner()->FindComponent(name)) continue;
    try {
      SetName(name);
      return;
    } catch (const Exception&) {
    }
  }
}

// Both comparisons are strict: a button that ends exactly on the navigator's edge counts as not
// fitting, and AddButton then calls GrowToFit.
bool TwwNavButton::FitsInNavigator() {
  TwwDBNavigator* nav = NavigatorOf();
  return nav && Top() + Height() < nav->Height() && Left() + Width() < nav->Width();
}

void TwwNavButton::RefreshTransparent() {
  TwwDBNavigator* nav = NavigatorOf();
  if (nav && nav->IsTransparent() && nav->HandleAllocated())
    InvalidateTransparentParents(nav, nav->TransparentClearsBackground);
}

void TwwNavButton::SetDialog(TwwCustomDialog* Value) {
  if (FDialog == Value) return;
  // Only a dialog that this button owns is deleted. Those made by GetButtonDialog belong to the
  // navigator or the dataset, and those set from outside to their own owners.
  if (FDialog && FDialog->Owner() == this) delete FDialog;
  FDialog = Value;
  if (FDialog) {
    // Asks to be told when the dialog goes, so that Notification can clear the pointer.
    FDialog->FreeNotification(this);
    // The dialog's class names its style: "TwwLocateDialog" gives nbsLocateDialog.
    const String cls = FDialog->ClassName();
    for (int s = nbsFilterDialog; s <= nbsSearchDialog; ++s)
      if (cls == "Tww" + StyleStem(static_cast<TwwNavButtonStyle>(s))) SetStyle(static_cast<TwwNavButtonStyle>(s));
  }
  // A dialog button's state depends on whether its dialog has a primary dataset, so it is worked
  // out again for the new dialog, and also when the dialog was set to nil.
  UpdateState(usOther);
}

void TwwNavButton::Notification(TComponent* AComponent, TOperation Operation) {
  TwwSpeedButton::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDialog) FDialog = nullptr;
}

// Finds the button's dialog in three steps: the one already assigned, then one of the right class
// on the same owner that serves this dataset, then a new one. Whatever is found or made goes
// through SetDialog, so later presses return it at once. The caller must have made sure that
// navigator and data source exist, as Click does.
TwwCustomDialog* TwwNavButton::GetButtonDialog(TDataSet* DataSet) {
  if (FDialog) return FDialog;
  if (ComponentState().Contains(csDesigning)) return nullptr;
  TwwDBNavigator* nav = NavigatorOf();
  // A filter dialog belongs to the dataset and so is shared by navigators on that dataset; the
  // other dialogs belong to the navigator.
  TComponent* owner = FStyle == nbsFilterDialog ? static_cast<TComponent*>(nav->DataSource()->DataSet())
                                                : static_cast<TComponent*>(nav);
  // The class is looked up by its registered name: nbsLocateDialog asks for TwwLocateDialog. This
  // is why the unit start-up registers the dialog classes.
  TClass cls = GetClass("Tww" + StyleStem(FStyle));
  if (!cls || !owner) return nullptr;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    auto* d = dynamic_cast<TwwCustomDialog*>(owner->Components(i));
    if (d && d->ClassType()->InheritsFrom(cls) && d->GetPrimaryDataSet() == DataSet) {
      SetDialog(d);
      return d;
    }
  }
  auto* d = dynamic_cast<TwwCustomDialog*>(CreateObjectOf(cls, owner));
  if (!d) return nullptr;
  // A search dialog is given the dataset itself, the other kinds the data source. The property is
  // set by name and skipped when the dialog has none of that name or it does not hold an object.
  const bool search = d->ClassType()->InheritsFrom(TwwSearchDialog::StaticClass());
  const String prop = search ? "SearchTable" : "DataSource";
  if (PPropInfo info = GetPropInfo(d, prop); info && info->Kind() == tkClass)
    SetObjectProp(d, info, search ? static_cast<TObject*>(DataSet) : static_cast<TObject*>(nav->DataSource()));
  SetDialog(d);
  // Runs after the dialog is connected and assigned, so the handler can override what was set, and
  // before the dialog is first executed. A dialog that was found and not created does not raise
  // this event.
  if (OnAfterCreateDialog) OnAfterCreateDialog(d);
  return d;
}

// The base class goes first, then the style's action runs on the dataset. The repeat timer calls
// this too, so an action must bear being run many times in a row.
void TwwNavButton::Click() {
  TwwSpeedButton::Click();
  try {
    TwwDBNavigator* nav = NavigatorOf();
    if (!nav) return;
    TDataSet* ds = nav->GetDataSet(true);
    // Remembered so that the end of the method can tell whether the move reached or left an end of
    // the data.
    const bool bof = ds->Bof(), eof = ds->Eof();
    switch (FStyle) {
      case nbsFirst: ds->First(); break;
      case nbsPrior: ds->Prior(); break;
      case nbsNext: ds->Next(); break;
      case nbsLast: ds->Last(); break;
      case nbsInsert: ds->Insert(); break;
      case nbsDelete:
        // The question is asked when the option is in the set, and anything but OK leaves the
        // record alone.
        if (nav->Options().Contains(noConfirmDelete) &&
            MessageDlg(GlobalIntl->Navigator()->ConfirmDeleteMessage, mtConfirmation, {mbOK, mbCancel}) != mrOk)
          return;
        ds->Delete();
        break;
      case nbsEdit: ds->Edit(); break;
      case nbsPost: ds->Post(); break;
      case nbsCancel: ds->Cancel(); break;
      case nbsRefresh: ds->Refresh(); break;
      // The sign of MoveBy is dropped, so the two page buttons keep their directions: with -10
      // this one still goes 10 back and the next one 10 forward.
      case nbsPriorPage: ds->MoveBy(-std::abs(nav->MoveBy())); break;
      case nbsNextPage: ds->MoveBy(std::abs(nav->MoveBy())); break;
      case nbsSaveBookmark: nav->FindBookmark(ds, true); break;
      case nbsRestoreBookmark:
        if (TwwNavBookmark* saved = nav->FindBookmark(ds, false)) {
          try {
            ds->GotoBookmark(saved->Bookmark);
          } catch (const Exception&) {
            // A position that cannot be reached any more: forget the
            // dataset's bookmarks.
            nav->RemoveBookmarks(nav->DataSource()->DataSet());
            nav->Buttons()->UpdateButtonStates(usOther);
          }
        }
        break;
      case nbsFilterDialog:
      case nbsRecordViewDialog:
      case nbsLocateDialog:
      case nbsSearchDialog:
        if (TwwCustomDialog* d = GetButtonDialog(ds)) d->Execute();
        break;
      case nbsCustom: break;
    }
    // A move that finds the end without leaving the record tells nobody:
    // the buttons learn of it here.
    if (ds->Active() && (ds->Bof() != bof || ds->Eof() != eof)) nav->Buttons()->UpdateButtonStates(usDataChanged);
  } catch (...) {
    // A failing action must end the repeat, or the running timer would press the button again and
    // raise the same error at each tick.
    StopRepeat();
    throw;
  }
}

// Decides whether the button is enabled. The OnUpdateState handler comes first; if it changes the
// enabled state, its decision stands. If it raises an exception, the state is left as it is.
// Otherwise the rule of the style applies, except for custom buttons, which only a handler or the
// navigator's own SetEnabled switches.
void TwwNavButton::UpdateState(TwwUpdateCause Cause) {
  const bool wasEnabled = Enabled();
  TwwDBNavigator* nav = NavigatorOf();
  if (OnUpdateState) {
    try {
      OnUpdateState(nav, this, Cause);
    } catch (const Exception&) {
      return;
    }
  }
  if (Cause == usDataChanged && OnRowChanged) OnRowChanged(this);
  if (Enabled() != wasEnabled || FStyle == nbsCustom || !nav) return;
  TDataSet* ds = nav->GetDataSet(false);
  if (!ds) {
    SetEnabled(false);
    return;
  }
  // A disabled navigator counts as inactive, so data events that arrive while it is off do not
  // switch its buttons back on.
  const bool active = nav->FDataLink->Active() && nav->Enabled();
  const bool canModify = active && ds->CanModify();
  const bool editing = nav->FDataLink->Editing();
  bool on = false;
  switch (FStyle) {
    case nbsFirst:
    case nbsPrior:
    // On the first of several records, with Bof set, the three backward buttons are off and the
    // forward ones on. An empty dataset has Bof and Eof both set and turns off all six.
    case nbsPriorPage: on = active && !ds->Bof(); break;
    case nbsNext:
    case nbsLast:
    case nbsNextPage: on = active && !ds->Eof(); break;
    case nbsInsert:
    case nbsRefresh: on = canModify; break;
    // Bof and Eof together mean there is no record to delete; either one alone still leaves a
    // current record.
    case nbsDelete: on = canModify && !(ds->Bof() && ds->Eof()); break;
    case nbsEdit: on = canModify && !editing; break;
    case nbsPost:
    case nbsCancel: on = canModify && editing; break;
    case nbsSaveBookmark: on = active; break;
    case nbsRestoreBookmark:
      // Starting or ending an edit does not alter the saved bookmark, so the bookmark is not
      // checked again.
      if (Cause == usEditingChanged) return;
      on = active && nav->FindBookmark(ds, false) != nullptr;
      break;
    // A dialog button without a dialog stays enabled, because the press itself finds or creates
    // one. An assigned dialog must have a dataset to work on.
    default: on = active && (!FDialog || FDialog->GetPrimaryDataSet() != nullptr); break;
  }
  SetEnabled(on);
}

// The timer is made on first need, is owned by the button and is used again for later presses.
// Switching it off and on again starts the full initial delay anew.
void TwwNavButton::StartRepeat() {
  TwwDBNavigator* nav = NavigatorOf();
  if (!FRepeatTimer) {
    FRepeatTimer = new TTimer(this);
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetOnTimer(TNotifyEvent(this, &TwwNavButton::RepeatTick));
  }
  FRepeatTimer->SetEnabled(false);
  FRepeatTimer->SetInterval(nav ? nav->RepeatInterval()->InitialDelay : 500);
  FRepeatTimer->SetEnabled(true);
}

// The timer may be the one calling, so it is only switched off; it goes with
// the button.
void TwwNavButton::StopRepeat() {
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

void TwwNavButton::RepeatTick(TObject*) {
  // A negative key state means the mouse button is down. Both tests are needed, because a release
  // can go unseen by the button, for example when a window opened by the action takes it.
  if (!Pressed() || GetKeyState(VK_LBUTTON) >= 0) {
    StopRepeat();
    return;
  }
  TwwDBNavigator* nav = NavigatorOf();
  // From the first tick on, the short interval replaces the initial delay. It is set before Click,
  // so a Click that stops the timer has the last word.
  FRepeatTimer->SetInterval(nav ? nav->RepeatInterval()->Interval : 100);
  Click();
}

void TwwNavButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TwwSpeedButton::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && IsNavRepeatStyle(FStyle) && Enabled()) StartRepeat();
  RefreshTransparent();
}

void TwwNavButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The timer is off before the base class handles the release, so no tick can come while the
  // release is being dealt with.
  StopRepeat();
  TwwSpeedButton::MouseUp(Button, Shift, X, Y);
  RefreshTransparent();
}

void TwwNavButton::CMMouseEnter(TMessage& Message) {
  TwwSpeedButton::CMMouseEnter(Message);
  if (IsNavRepeatStyle(FStyle) && Pressed() && GetKeyState(VK_LBUTTON) < 0 && !RepeatTimer()) StartRepeat();
}

void TwwNavButton::CMMouseLeave(TMessage& Message) {
  TwwSpeedButton::CMMouseLeave(Message);
  StopRepeat();
  if (Enabled()) RefreshTransparent();
}

void TwwNavButton::CMEnabledChanged(TMessage& Message) {
  TwwSpeedButton::Dispatch(Message);
  // A disabled button gets no mouse release: it stops repeating now.
  if (!Enabled()) StopRepeat();
  Invalidate();
  RefreshTransparent();
}

// ---------------------------------------------------------------------------
// The button list

QUILLA_PUBLISHED(TwwNavButtons)

int TwwNavButtons::Count() { return FNavigator->ControlCount(); }

TwwNavButton* TwwNavButtons::Items(int Index) {
  if (Index < 0 || Index >= Count()) throw EInvalidOperation("Index of Buttons[] out of range");
  // The unchecked cast relies on CMControlListChange, which turns away controls that are not
  // navigator buttons.
  return static_cast<TwwNavButton*>(FNavigator->Controls(Index));
}

// Layout and size calculations pass over hidden buttons, but at design time they take part so that
// they can still be seen and selected.
bool TwwNavButtons::IsSkipped(TwwNavButton* Button) {
  return !Button->Visible() && !FNavigator->ComponentState().Contains(csDesigning);
}

int TwwNavButtons::VisibleCount() {
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (!IsSkipped(Items(i))) ++n;
  return n;
}

TwwNavButton* TwwNavButtons::VisibleItems(int Index) {
  if (Index < 0 || Index >= VisibleCount()) throw EInvalidOperation("Index of VisibleButtons[] out of range");
  // The index is counted down on visible buttons only, since the skip test comes first. With the
  // first of three buttons hidden, index 1 gives the third.
  for (int i = 0; i < Count(); ++i)
    if (!IsSkipped(Items(i)) && Index-- == 0) return Items(i);
  return nullptr;
}

// Nil when there is no visible button; callers check VisibleCount first. Of buttons with equal
// right edges the earlier one is returned.
TwwNavButton* TwwNavButtons::RightmostButton() {
  TwwNavButton* best = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TwwNavButton* b = Items(i);
    if (!IsSkipped(b) && (!best || b->Left() + b->Width() > best->Left() + best->Width())) best = b;
  }
  return best;
}

TwwNavButton* TwwNavButtons::LowestButton() {
  TwwNavButton* best = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TwwNavButton* b = Items(i);
    if (!IsSkipped(b) && (!best || b->Top() + b->Height() > best->Top() + best->Height())) best = b;
  }
  return best;
}

// The answer has three forms: another visible button under the point; nil when the point lies past
// the right or lower edge of the last button; Exclude itself when it lies elsewhere. Coordinates
// above or left of the navigator are moved to its edge first.
TwwNavButton* TwwNavButtons::ButtonAtPoint(TwwNavButton* Exclude, int X, int Y) {
  if (Count() == 0) return Exclude;
  X = std::max(X, 0);
  Y = std::max(Y, 0);
  for (int i = 0; i < Count(); ++i) {
    TwwNavButton* b = Items(i);
    if (IsSkipped(b) || b == Exclude) continue;
    if (X >= b->Left() && X < b->Left() + b->Width() && Y >= b->Top() && Y < b->Top() + b->Height()) return b;
  }
  TwwNavButton* last = Items(Count() - 1);
  if (X >= last->Left() + last->Width() || Y >= last->Top() + last->Height()) return nullptr;
  return Exclude;
}

// Creates the button with layout held back, so setting parent, style and dialog does not realign
// the row each time. The button's owner is the navigator's owner, not the navigator; the navigator
// is its parent.
TwwNavButton* TwwNavButtons::AddButton(TwwNavButtonStyle Style, TwwCustomDialog* Dialog) {
  BeginLayoutUpdate();
  auto* b = new TwwNavButton(FNavigator->Owner());
  // Set before the parent, so that messages sent while the button is being inserted already find
  // the list and its navigator.
  b->FButtons = this;
  b->SetParent(FNavigator);
  b->SetStyle(Style);
  b->UpdateState(usOther);
  b->SetFlat(FNavigator->Flat());
  if (IsNavDialogStyle(Style)) b->SetDialog(Dialog);
  b->SetHint(b->GetHintText());
  b->SetShowHint(FNavigator->ShowHint());
  if (FNavigator->ComponentState().Contains(csDesigning)) b->GenerateButtonName();
  // Needed again because the dialog assigned above takes part in the decision.
  b->UpdateState(usOther);
  EndLayoutUpdate();
  // Inside an outer layout update, as in AddDefaultButtons, this returns at once and the new
  // button has no place yet.
  Arrange();
  if (!b->FitsInNavigator()) FNavigator->GrowToFit();
  return b;
}

// Leaves the buttons unplaced, since Arrange does nothing during the update; the caller has to
// realign afterwards, as Paint does. AddDialogButtons realigns by itself.
void TwwNavButtons::AddDefaultButtons() {
  BeginLayoutUpdate();
  for (TwwNavButtonStyle s : {nbsFirst, nbsPriorPage, nbsPrior, nbsNext, nbsNextPage, nbsLast, nbsInsert, nbsDelete,
                              nbsEdit, nbsPost, nbsCancel, nbsRefresh, nbsSaveBookmark, nbsRestoreBookmark})
    AddButton(s, nullptr);
  EndLayoutUpdate();
}

void TwwNavButtons::AddDialogButtons() {
  BeginLayoutUpdate();
  for (TwwNavButtonStyle s : {nbsFilterDialog, nbsRecordViewDialog, nbsLocateDialog, nbsSearchDialog})
    AddButton(s, nullptr);
  EndLayoutUpdate();
  Realign();
}

void TwwNavButtons::ClearButtons() {
  // Goes backwards because deleting a button removes it from the child list and moves the later
  // ones down.
  for (int i = Count() - 1; i >= 0; --i) delete Items(i);
}

void TwwNavButtons::ShowButton(TwwNavButtonStyle Style) {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Style() == Style) {
      Items(i)->SetVisible(true);
      return;
    }
  TwwNavButton* b = AddButton(Style, nullptr);
  // The style value serves as the wanted position, limited to the last place: nbsPost, value 7,
  // goes to index 7 in a full row, but to index 2 when there are just three buttons.
  b->SetIndex(std::min<int>(Style, Count() - 1));
}

void TwwNavButtons::HideButton(TwwNavButtonStyle Style) {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Style() == Style) Items(i)->SetVisible(false);
}

void TwwNavButtons::UpdateButtonStates(TwwUpdateCause Cause) {
  for (int i = 0; i < Count(); ++i) Items(i)->UpdateState(Cause);
}

// Places the visible buttons one after another in child order, without changing their sizes. A new
// line starts when the next button would cross the navigator's edge or has LineBreak set. In a
// horizontal navigator 60 wide without bevels, buttons 25 wide start at 0 and 25; the third would
// end at 75 and goes to the next line.
void TwwNavButtons::Arrange() {
  if (FNavigator->ComponentState().Contains(csDestroying) || FUpdateCount > 0) return;
  const int bevels = FNavigator->BevelCount();
  int x = bevels, y = bevels;
  // Moving a button makes the navigator align its children again; the open update keeps that from
  // running a second layout inside this one.
  BeginLayoutUpdate();
  // Starts as the first visible button itself, so that a line break on that button has a size to
  // step by.
  TwwNavButton* prev = VisibleCount() > 0 ? VisibleItems(0) : nullptr;
  for (int i = 0; i < Count(); ++i) {
    TwwNavButton* b = Items(i);
    if (IsSkipped(b)) continue;
    if (FNavigator->Layout() == nlHorizontal) {
      if (FNavigator->Width() < x + b->Width() || b->LineBreak()) {
        x = bevels;
        // The step is the size of the button just before the break, not of the largest one in the
        // line.
        y += prev->Height();
      }
    } else if (FNavigator->Height() < y + b->Height() || b->LineBreak()) {
      y = bevels;
      x += prev->Width();
    }
    b->SetBounds(x, y, b->Width(), b->Height());
    prev = b;
    if (FNavigator->Layout() == nlHorizontal) x += b->Width();
    else y += b->Height();
  }
  EndLayoutUpdate();
}

// The order depends on which side is adjusted. When the buttons are fitted to the navigator, they
// need their new sizes before they can be placed; when the navigator is fitted to the buttons,
// their places must be known before its edges can be measured.
void TwwNavButtons::Realign() {
  if (FNavigator->AutosizeStyle() == asSizeNavButtons) {
    FNavigator->AutoSizeNavigator();
    Arrange();
  } else {
    Arrange();
    FNavigator->AutoSizeNavigator();
  }
}

// ---------------------------------------------------------------------------
// The navigator

QUILLA_PUBLISHED(TwwDBNavigator,
  Property("AutosizeStyle", &Self::AutosizeStyle, &Self::SetAutosizeStyle).Default(asSizeNavigator),
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("DisableThemes", &Self::DisableThemes).Default(false),
  Property("Flat", &Self::Flat, &Self::SetFlat).Default(true),
  Property("ImageList", &Self::ImageList, &Self::SetImageList),
  Property("Layout", &Self::Layout, &Self::SetLayout).Default(nlHorizontal),
  Property("MoveBy", &Self::MoveBy, &Self::SetMoveBy).Default(10),
  Property("Options", &Self::Options, &Self::SetOptions).Default(TwwNavOptions{noConfirmDelete}),
  Property("RepeatInterval", &Self::RepeatInterval, &Self::SetRepeatInterval),
  Property("ShowHint", &Self::GetShowHint, &Self::SetNavShowHint).Default(false),
  Property("Transparent", &Self::Transparent, &Self::SetTransparent).Default(false),
  Property("TransparentClearsBackground", &Self::TransparentClearsBackground).Default(false),
  Property("BevelInner", &Self::BevelInner, &Self::SetBevelInner),
  Property("BevelOuter", &Self::BevelOuter, &Self::SetBevelOuter),
  Property("OnResize", &Self::OnResize))

TwwDBNavigator::TwwDBNavigator(TComponent* AOwner)
    : TwwCustomTransparentPanel(AOwner),
      FButtons(std::make_unique<TwwNavButtons>(this)),
      FDataLink(std::make_unique<TwwNavDataLink>(this)),
      FRepeatInterval(std::make_unique<TwwNavRepeatInterval>()) {
  SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption});
  // Width 1 marks a navigator that has not been sized yet; Paint looks for it when it creates the
  // default buttons.
  SetBounds(Left(), Top(), 1, Height());
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
}

TwwDBNavigator::~TwwDBNavigator() {
  // Sets the destroying state first, which makes Arrange and AlignControls return at once while
  // the parts below are taken down.
  Destroying();
  // The link goes before the buttons lose their list, so no dataset event can reach a
  // half-dismantled navigator. DataSource and Notification test for the missing link for the same
  // reason.
  FDataLink.reset();
  FBookmarks.clear();
  // The buttons outlive this part of the navigator by a moment (the window
  // control frees its children afterwards): they must not reach the list.
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* b = dynamic_cast<TwwNavButton*>(Controls(i))) b->FButtons = nullptr;
}

TDataSource* TwwDBNavigator::DataSource() const { return FDataLink ? FDataLink->DataSource() : nullptr; }

void TwwDBNavigator::SetDataSource(TDataSource* Value) {
  if (Value) Value->FreeNotification(this);
  FDataLink->SetDataSource(Value);
  FButtons->UpdateButtonStates(usOther);
}

// With Raise the result is never nil, as a missing source or dataset raises an error. Without it
// the caller must be ready for nil.
TDataSet* TwwDBNavigator::GetDataSet(bool Raise) {
  TDataSource* source = DataSource();
  if (!source) {
    if (Raise) throw EInvalidOperation("Error, DataSource not assigned");
    return nullptr;
  }
  if (!source->DataSet() && Raise) throw EInvalidOperation("Error, DataSource has no DataSet");
  return source->DataSet();
}

void TwwDBNavigator::DataChanged() { FButtons->UpdateButtonStates(usDataChanged); }
void TwwDBNavigator::EditingChanged() { FButtons->UpdateButtonStates(usEditingChanged); }

void TwwDBNavigator::ActiveChanged() {
  TDataSet* ds = GetDataSet(false);
  // Bookmarks of a closed dataset are dropped before the buttons are updated, so the restore
  // button finds none and turns itself off.
  if (ds && !ds->Active()) RemoveBookmarks(ds);
  FButtons->UpdateButtonStates(usActiveChanged);
}

void TwwDBNavigator::SetLayout(TwwNavLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  FButtons->Realign();
}

void TwwDBNavigator::SetAutosizeStyle(TwwNavAutoSizeStyle Value) {
  if (FAutosizeStyle == Value) return;
  FAutosizeStyle = Value;
  FButtons->Realign();
}

void TwwDBNavigator::SetFlat(bool Value) {
  FFlat = Value;
  for (int i = 0; i < FButtons->Count(); ++i) FButtons->Items(i)->SetFlat(Value);
}

void TwwDBNavigator::SetImageList(TCustomImageList* Value) {
  FImageList = Value;
  if (Value) Value->FreeNotification(this);
  // Buttons showing a default glyph report -1 and keep the shared list; an index into it would
  // pick the wrong picture from another list.
  for (int i = 0; i < FButtons->Count(); ++i)
    if (FButtons->Items(i)->ImageIndex() >= 0) FButtons->Items(i)->SetImages(Value);
}

void TwwDBNavigator::SetNavShowHint(bool Value) {
  SetShowHint(Value);
  for (int i = 0; i < FButtons->Count(); ++i) FButtons->Items(i)->SetShowHint(Value);
}

void TwwDBNavigator::SetOptions(TwwNavOptions Value) { FOptions = Value; }

void TwwDBNavigator::SetMoveBy(int Value) {
  if (FMoveBy == Value) return;
  const int old = FMoveBy;
  FMoveBy = Value;
  for (int i = 0; i < FButtons->Count(); ++i) {
    TwwNavButton* b = FButtons->Items(i);
    // Only the page buttons mention the size. Going from 10 to 20, the international "10 rows"
    // would become "20 rows", whereas a user's "Skip a page" stays unchanged.
    if (b->Style() != nbsPriorPage && b->Style() != nbsNextPage) continue;
    // A hint that is the international one with the old page size follows
    // the new size; any other hint has its placeholder filled, when it has one.
    const String intl = GlobalIntl ? GetStrProp(GlobalIntl->Navigator()->Hints(), NavButtonHintProperty(b->Style())) : "";
    if (b->Hint() == FormatPageHint(intl, old)) b->SetHint(FormatPageHint(intl, Value));
    else b->SetHint(FormatPageHint(b->Hint(), Value));
  }
}

TwwNavButtonNavStylesEx TwwDBNavigator::ButtonStyleSet() {
  TwwNavButtonNavStylesEx set;
  for (int i = 0; i < FButtons->Count(); ++i)
    if (FButtons->Items(i)->Style() <= nbsRestoreBookmark) set << FButtons->Items(i)->Style();
  return set;
}

void TwwDBNavigator::SetButtonStyleSet(TwwNavButtonNavStylesEx Value) {
  // An empty navigator gets its default row first, so that the loop below has buttons to show or
  // hide. Hiding keeps a button in the list, where ShowButton can find it again.
  if (!ComponentState().Contains(csLoading) && FButtons->Count() == 0) FButtons->AddDefaultButtons();
  for (int s = nbsFirst; s <= nbsCustom; ++s) {
    const auto style = static_cast<TwwNavButtonStyle>(s);
    if (Value.Contains(style)) FButtons->ShowButton(style);
    else FButtons->HideButton(style);
  }
}

int TwwDBNavigator::BevelCount() { return (BevelInner() != bvNone ? 1 : 0) + (BevelOuter() != bvNone ? 1 : 0); }

int TwwDBNavigator::ButtonsWidth() {
  int w = 0;
  for (int i = 0; i < FButtons->Count(); ++i)
    if (!FButtons->IsSkipped(FButtons->Items(i))) w += FButtons->Items(i)->Width();
  return w;
}

// Fits one side to the other according to the style. For asSizeNavigator the navigator takes the
// extent of its buttons: with 2 bevels and three buttons 25 wide, the last ends at 77 and the
// width becomes 79. Otherwise the buttons are resized to fill the navigator, and placing them is
// left to Arrange.
void TwwDBNavigator::AutoSizeNavigator() {
  if (FAutosizeStyle == asNone || FButtons->VisibleCount() == 0) return;
  const int bevels = BevelCount();
  if (FAutosizeStyle == asSizeNavigator) {
    TwwNavButton* right = FButtons->RightmostButton();
    TwwNavButton* low = FButtons->LowestButton();
    SetBounds(Left(), Top(), bevels + right->Left() + right->Width(), bevels + low->Top() + low->Height());
    return;
  }
  // The buttons share the client area: the spare pixels go one each to the
  // first buttons of a line and to the first lines.
  std::vector<TwwNavButton*> visible;
  for (int i = 0; i < FButtons->Count(); ++i)
    if (!FButtons->IsSkipped(FButtons->Items(i))) visible.push_back(FButtons->Items(i));
  const bool horizontal = FLayout == nlHorizontal;
  int lines = 1;
  for (TwwNavButton* b : visible)
    if (b->LineBreak()) ++lines;
  const int W = Width() - 2 * bevels, H = Height() - 2 * bevels;
  const int across = horizontal ? H : W;
  int remAcross = across % lines;
  // Less than one pixel per line is left over, so this is 1 or 0. A client height of 51 on two
  // lines gives 25 with 1 to spare: the first line gets 26, the second 25.
  int extraAcross = std::min(remAcross / lines + 1, remAcross);
  FButtons->BeginLayoutUpdate();
  int start = 0;
  const int n = static_cast<int>(visible.size());
  for (int i = 0; i < n; ++i) {
    if (!visible[i]->LineBreak() && i != n - 1) continue;
    // A button with LineBreak belongs to the next line and is not counted; the last button, when
    // it has none, is. For a break on the very first button the count is 0, and skipping it avoids
    // a division by zero below.
    const int count = i - start + (visible[i]->LineBreak() ? 0 : 1);
    if (count <= 0) continue;
    const int along = horizontal ? W : H;
    int remAlong = along % count;
    int extraAlong = std::min(remAlong / count + 1, remAlong);
    for (int k = start; k <= i; ++k) {
      TwwNavButton* b = visible[k];
      if (horizontal) b->SetBounds(b->Left(), b->Top(), W / count + extraAlong, H / lines + extraAcross);
      else b->SetBounds(b->Left(), b->Top(), W / lines + extraAcross, H / count + extraAlong);
      remAlong -= extraAlong;
      // Once the spare pixels are used up, the extra falls to 0 for the rest of the line: a width
      // of 101 shared by three buttons gives 34, 34 and 33.
      if (remAlong < extraAlong) extraAlong = remAlong;
    }
    remAcross -= extraAcross;
    if (remAcross < extraAcross) extraAcross = remAcross;
    start = i;
  }
  FButtons->EndLayoutUpdate();
}

// Called after a button was added that does not fit. For asSizeNavigator, only the size across the
// row is set here, from the last button's edge; the other styles use their normal sizing, which
// does nothing for asNone.
void TwwDBNavigator::GrowToFit() {
  if (FAutosizeStyle != asSizeNavigator) {
    AutoSizeNavigator();
    return;
  }
  if (FButtons->Count() == 0) return;
  TwwNavButton* last = FButtons->Items(FButtons->Count() - 1);
  if (FLayout == nlVertical) SetWidth(last->Left() + last->Width());
  else SetHeight(last->Top() + last->Height());
}

void TwwDBNavigator::LinkToComponent(TComponent* Component, bool Force) {
  if (!Component) return;
  TDataSource* source = GetDataSourceProp(Component);
  // A component without a data source leaves the present link alone, unless Force is set, which
  // then disconnects the navigator.
  if (source || Force) SetDataSource(source);
}

// Keeps bookmarks per dataset, so switching between datasets does not lose them. With Save the
// present position replaces the stored one or starts a new entry. Without it the entry is returned
// only if its bookmark is still valid. The entry stays owned by the navigator, and the pointer is
// good until the dataset's bookmarks are removed.
TwwNavBookmark* TwwDBNavigator::FindBookmark(TDataSet* DataSet, bool Save) {
  if (!DataSet) return nullptr;
  for (auto it = FBookmarks.rbegin(); it != FBookmarks.rend(); ++it) {
    TwwNavBookmark* entry = it->get();
    if (entry->DataSet != DataSet) continue;
    if (Save) {
      DataSet->FreeBookmark(entry->Bookmark);
      entry->Bookmark = DataSet->GetBookmark();
      FButtons->UpdateButtonStates(usOther);
    }
    if (!entry->Bookmark.empty() && DataSet->BookmarkValid(entry->Bookmark)) return entry;
  }
  if (!Save) return nullptr;
  FBookmarks.push_back(std::make_unique<TwwNavBookmark>(DataSet, DataSet->GetBookmark()));
  DataSet->FreeNotification(this);
  TwwNavBookmark* entry = FBookmarks.back().get();
  // Comes after the entry is stored, because the restore button looks for it through this same
  // method to enable itself.
  FButtons->UpdateButtonStates(usOther);
  return entry;
}

void TwwDBNavigator::RemoveBookmarks(TDataSet* DataSet) {
  std::erase_if(FBookmarks, [DataSet](const std::unique_ptr<TwwNavBookmark>& e) { return e->DataSet == DataSet; });
}

void TwwDBNavigator::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomTransparentPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (FDataLink && AComponent == DataSource()) FDataLink->SetDataSource(nullptr);
  if (AComponent == FImageList) {
    FImageList = nullptr;
    for (int i = 0; i < FButtons->Count(); ++i)
      if (FButtons->Items(i)->Images() == AComponent) FButtons->Items(i)->SetImages(nullptr);
  }
  if (auto* ds = dynamic_cast<TDataSet*>(AComponent)) {
    // The dataset is going: its bookmarks must not be freed through it.
    for (auto& e : FBookmarks)
      if (e->DataSet == ds) e->DataSet = nullptr;
    std::erase_if(FBookmarks, [](const std::unique_ptr<TwwNavBookmark>& e) { return !e->DataSet; });
  }
}

void TwwDBNavigator::CMControlListChange(TMessage& Message) {
  TCMControlListChange m(Message);
  // Checked before the base class takes the control in, and for insertions only, so removing a
  // child is never blocked.
  if (m.Inserting && !dynamic_cast<TwwNavButton*>(m.Control))
    throw EInvalidOperation("TwwDBNavigator only accepts controls derived from TwwNavButton");
  TwwCustomTransparentPanel::Dispatch(Message);
}

void TwwDBNavigator::CMDialogChar(TMessage& Message) {
  const auto key = static_cast<WORD>(Message.WParam);
  // Accelerators work only while the parent is showing. The first enabled and visible button with
  // a matching caption takes the key, and the result of 1 reports it as handled.
  if (Parent() && Parent()->Showing()) {
    for (int i = 0; i < FButtons->Count(); ++i) {
      TwwNavButton* b = FButtons->Items(i);
      if (IsAccel(key, b->Caption()) && b->Enabled() && b->Visible()) {
        b->Click();
        Message.Result = 1;
        return;
      }
    }
  }
  TwwCustomTransparentPanel::Dispatch(Message);
}

void TwwDBNavigator::SetEnabled(bool Value) {
  // The base class goes first because UpdateState reads the navigator's own enabled state.
  TwwCustomTransparentPanel::SetEnabled(Value);
  for (int i = 0; i < FButtons->Count(); ++i) FButtons->Items(i)->SetEnabled(Value);
  // Switching on enabled all the buttons, so those that do not suit the dataset's state are now
  // turned off again. Custom buttons simply stay on.
  if (Value) FButtons->UpdateButtonStates(usOther);
}

void TwwDBNavigator::Loaded() {
  TwwCustomTransparentPanel::Loaded();
  // The navigator's own properties are read before its buttons exist, so the setters are run again
  // to pass the values on to them.
  SetFlat(FFlat);
  SetImageList(FImageList);
}

// Renames the buttons along with the navigator: from Nav to Main, NavFirst becomes MainFirst.
// Buttons whose names do not begin with the old name keep theirs, and a navigator that had no name
// puts the new one in front.
void TwwDBNavigator::SetName(const String& NewName) {
  const String old = Name();
  TwwCustomTransparentPanel::SetName(NewName);
  if (old == NewName) return;
  for (int i = 0; i < FButtons->Count(); ++i) {
    TwwNavButton* b = FButtons->Items(i);
    const String name = b->Name();
    if (name.empty()) continue;
    if (old.empty()) b->SetName(NewName + name);
    else if (name.compare(0, old.size(), old) == 0) b->SetName(NewName + name.substr(old.size()));
  }
}

// Replaces the base class's alignment altogether: the buttons are placed by Realign alone. The
// update test stops the recursion when the layout itself moves them.
void TwwDBNavigator::AlignControls(TControl*, TRect&) {
  if (FButtons->Updating() || ComponentState().Contains(csDestroying)) return;
  FButtons->Realign();
}

void TwwDBNavigator::CreateWnd() {
  if (ComponentState().Contains(csDesigning))
    for (int i = 0; i < FButtons->Count(); ++i) FButtons->Items(i)->GenerateButtonName();
  SetDataSource(DataSource());
  // Places and sizes are settled before the window is made, so it is created with its final
  // bounds.
  FButtons->Arrange();
  AutoSizeNavigator();
  TwwCustomTransparentPanel::CreateWnd();
}

void TwwDBNavigator::Paint() {
  // Updating the parent below can paint this control again before the default buttons are
  // finished; such a nested call must not start adding them too.
  if (FCreatingDefaults) return;
  if (FButtons->Count() == 0) {
    FCreatingDefaults = true;
    try {
      FButtons->AddDefaultButtons();
      // A navigator that never got a width takes the sum of its buttons' widths and the height of
      // the first, giving one full line. One that was sized beforehand keeps its size as the
      // starting point and is only realigned.
      if (Width() == 1 && FButtons->Count() > 0) {
        SetBounds(Left(), Top(), ButtonsWidth(), FButtons->Items(0)->Height());
        FButtons->Realign();
        if (Parent()) Parent()->Update();
        Invalidate();
      } else if (FButtons->Count() > 0) {
        FButtons->Realign();
      }
    } catch (...) {
      FCreatingDefaults = false;
      throw;
    }
  }
  FCreatingDefaults = false;
  TwwCustomTransparentPanel::Paint();
}
