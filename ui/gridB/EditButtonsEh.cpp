// Descriptions of the extra edit buttons of grid columns.
#include "gridB/EditButtonsEh.h"

#include "classes/TypInfo.h"

// Publishes the buttons' streamed properties, copies buttons and ties them to actions. SetAction
// creates a link, hooks its change event and copies the action's enabled state, hint, short cut
// and visibility to the button. The link's setters pass a new value on only while button and
// action still agree, and the same comparisons decide whether the button's own value is stored.
// Button changes that reach the collection are handed on to its OnChangeNotify.
QUILLA_PUBLISHED(TEditButtonEh,
  Property("Action", &Self::Action, &Self::SetAction),
  Property("DropdownMenu", &Self::DropdownMenu, &Self::SetDropdownMenu),
  Property("Enabled", &Self::Enabled, &Self::SetEnabled).Default(true).Stored(&Self::EnabledStored),
  Property("Glyph", &Self::Glyph, &Self::SetGlyph),
  Property("Hint", &Self::Hint, &Self::SetHint).Stored(&Self::HintStored),
  Property("NumGlyphs", &Self::NumGlyphs, &Self::SetNumGlyphs).Default(1),
  Property("ShortCut", &Self::ShortCut, &Self::SetShortCut).Default(0).Stored(&Self::ShortCutStored),
  Property("Style", &Self::Style, &Self::SetStyle).Default(ebsDropDownEh),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(false).Stored(&Self::VisibleStored),
  Property("Width", &Self::Width, &Self::SetWidth).Default(0),
  Property("OnClick", &Self::OnClick),
  Property("OnDown", &Self::OnDown))

QUILLA_PUBLISHED(TVisibleEditButtonEh,
  Property("ShortCut", &Self::ShortCut, &Self::SetShortCut).Default(32808),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(true))

QUILLA_PUBLISHED(TEditButtonsEh)

void TEditButtonEh::Assign(TPersistent* Source) {
  // Other kinds of source are left to the base class.
  auto* s = dynamic_cast<TEditButtonEh*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  // The action must go first: setting it overwrites the enabled state, hint, short cut and
  // visibility, and the setters below then restore the source's own values where they differ.
  SetAction(s->Action());
  SetDropdownMenu(s->FDropdownMenu.get());
  SetEnabled(s->FEnabled);
  SetGlyph(s->FGlyph.get());
  SetHint(s->FHint);
  SetNumGlyphs(s->FNumGlyphs);
  SetShortCut(s->FShortCut);
  SetStyle(s->FStyle);
  SetVisible(s->FVisible);
  SetWidth(s->FWidth);
  OnClick = s->OnClick;
  OnDown = s->OnDown;
}

namespace {
// Called from the constructor's initializer list, so that updates are held before the base
// constructor receives the collection. Each BeginUpdate here is matched by the EndUpdate at the
// end of that constructor.
TCollection* HoldUpdates(TCollection* Collection) {
  if (Collection) Collection->BeginUpdate();
  return Collection;
}
}  // namespace

TEditButtonEh::TEditButtonEh(TCollection* Collection, bool Visible, int ShortCut)
    : TCollectionItem(HoldUpdates(Collection)), FGlyph(std::make_unique<TBitmap>()) {
  FGlyph->SetTransparent(true);
  // The fields are written directly, since the setters would send notifications for a button still
  // being built.
  FVisible = Visible;
  FShortCut = ShortCut;
  if (Collection) Collection->EndUpdate();
}

TEditButtonEh::~TEditButtonEh() = default;

void TEditButtonEh::ExecuteClick(TObject* Sender, bool& Handled) {
  if (OnClick) {
    OnClick(Sender, Handled);
    return;
  }
  if (!FActionLink || !FActionLink->Action()) return;
  // The column's buttons have no edit control: the collection's owner is
  // the target when it is a component.
  TPersistent* owner = Collection() ? Collection()->GetOwner() : nullptr;
  // An owner that is no component, or no owner at all, gives a null target.
  FActionLink->Execute(dynamic_cast<TComponent*>(owner));
  Handled = true;
}

void TEditButtonEh::SetAction(TBasicAction* Value) {
  if (!Value) {
    // Only the link goes; the values taken from the action stay on the button.
    FActionLink.reset();
    return;
  }
  if (!FActionLink) FActionLink = std::make_unique<TEditButtonActionLinkEh>(this);
  FActionLink->SetAction(Value);
  FActionLink->OnChange = TNotifyEvent(this, &TEditButtonEh::ActionChanged);
  // While the action is still loading, values already set on the button win over the action's.
  ApplyActionProperties(Value, Value->ComponentState().Contains(csLoading));
}

void TEditButtonEh::ActionChanged(TObject* Sender) {
  // The action's change reaches the button through its link.
  if (Sender && (Sender == Action() || Sender == FActionLink.get())) ApplyActionProperties(Action(), false);
}

void TEditButtonEh::ApplyActionProperties(TBasicAction* Sender, bool CheckDefaults) {
  // Only a TCustomAction has the four values; with another action the button keeps its own.
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  if (!a) return;
  // With CheckDefaults, a button loaded as disabled stays disabled even if the action is enabled.
  // Likewise an empty hint takes the action's, and one already filled in stays.
  if (!CheckDefaults || Enabled()) SetEnabled(a->Enabled());
  if (!CheckDefaults || Hint().empty()) SetHint(a->Hint());
  if (!CheckDefaults || ShortCut() == 0) SetShortCut(a->ShortCut());
  if (!CheckDefaults || Visible()) SetVisible(a->Visible());
}

QUILLA_IMPLEMENT_CLASS(TEditButtonActionLinkEh)

TEditButtonActionLinkEh::TEditButtonActionLinkEh(TObject* AClient) : TActionLink(AClient) { AssignClient(AClient); }

// The link's constructor calls this itself, because a virtual call made during base construction
// would not reach this override. The exception ensures that a finished link has a client, so the
// other methods use FClient without a test.
void TEditButtonActionLinkEh::AssignClient(TObject* AClient) {
  FClient = dynamic_cast<TEditButtonEh*>(AClient);
  if (!FClient) throw Exception("Invalid class typecast");
}

static TCustomAction* LinkedAction(TBasicAction* Action) { return dynamic_cast<TCustomAction*>(Action); }

bool TEditButtonActionLinkEh::IsEnabledLinked() {
  // The inherited test comes first, so the cast action is dereferenced only after the base class
  // has reported a link. The three tests below work the same way.
  return TActionLink::IsEnabledLinked() && FClient->Enabled() == LinkedAction(FAction)->Enabled();
}
bool TEditButtonActionLinkEh::IsHintLinked() {
  return TActionLink::IsHintLinked() && FClient->Hint() == LinkedAction(FAction)->Hint();
}
bool TEditButtonActionLinkEh::IsShortCutLinked() {
  return TActionLink::IsShortCutLinked() && FClient->ShortCut() == LinkedAction(FAction)->ShortCut();
}
bool TEditButtonActionLinkEh::IsVisibleLinked() {
  return TActionLink::IsVisibleLinked() && FClient->Visible() == LinkedAction(FAction)->Visible();
}
void TEditButtonActionLinkEh::SetEnabled(bool Value) {
  // The comparison uses the action's present value, so the new one passes only while the action
  // still holds the old. If both were enabled, disabling reaches the button; a button that already
  // differed keeps its state.
  if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TEditButtonActionLinkEh::SetHint(const String& Value) {
  if (IsHintLinked()) FClient->SetHint(Value);
}
void TEditButtonActionLinkEh::SetShortCut(TShortCut Value) {
  if (IsShortCutLinked()) FClient->FShortCut = Value;
}
void TEditButtonActionLinkEh::SetVisible(bool Value) {
  if (IsVisibleLinked()) FClient->SetVisible(Value);
}

// Both values match the defaults published for this class above; change them together, or
// streaming will treat an untouched button wrongly.
TVisibleEditButtonEh::TVisibleEditButtonEh(TCollection* Collection)
    : TEditButtonEh(Collection, true, 32808 /* Alt+Down */) {}

void TEditButtonsEh::Update(TCollectionItem* Item) {
  TCollection::Update(Item);
  if (OnChangeNotify) OnChangeNotify(Item);
}
