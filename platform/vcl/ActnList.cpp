/*
 * Converts key messages and texts to short-cut values, and runs commands for controls bound to
 * them. A key goes through ShortCutFromMessage to the list's IsShortCut, which picks the matching
 * action and runs it. Execution is offered to the list, the application hook, the action's own
 * handler and the form's targets until one takes it. Property setters normally hand a new value to
 * the links, store it, then call Change. Links and lists hold pointers to actions and actions
 * point back, so registration and removal change both ends together.
 */
#include "vcl/ActnList.h"
#include "vcl/ActnShortCuts.h"

#include <algorithm>

#include "classes/Streaming.h"
#include "rtl/SysUtils.h"
#include "vcl/ImgList.h"
#include "vcl/Messages.h"
#include "win/WinUser.h"

// ---------------------------------------------------------------------------
// Short-cuts.

namespace {

struct TKeyName {
  WORD Key;
  const char* Name;
};

// Names of the keys that are not a letter, a digit or a function key.
constexpr TKeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},       {VK_TAB, "Tab"},        {VK_RETURN, "Enter"},   {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"},     {VK_PRIOR, "PgUp"},     {VK_NEXT, "PgDn"},      {VK_END, "End"},
    {VK_HOME, "Home"},       {VK_LEFT, "Left"},      {VK_UP, "Up"},          {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},       {VK_INSERT, "Ins"},     {VK_DELETE, "Del"},     {VK_MULTIPLY, "Num *"},
    {VK_ADD, "Num +"},       {VK_SUBTRACT, "Num -"}, {VK_DECIMAL, "Num Del"}, {VK_DIVIDE, "Num /"},
    {VK_OEM_1, ";"},         {VK_OEM_PLUS, "="},     {VK_OEM_COMMA, ","},    {VK_OEM_MINUS, "-"},
    {VK_OEM_PERIOD, "."},    {VK_OEM_2, "/"},        {VK_OEM_3, "`"},        {VK_OEM_4, "["},
    {VK_OEM_5, "\\"},        {VK_OEM_6, "]"},        {VK_OEM_7, "'"},
};

// Letters and digits name themselves because their virtual-key codes equal the ASCII codes; an
// empty result means no name. Names must stay distinct, since TextToShortCut searches them: the
// digit key is "5", the pad key "Num 5".
String KeyName(WORD key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return String(1, static_cast<char>(key));
  // VK_F5 is 0x74 and VK_F1 is 0x70, so 0x74 - 0x70 + 1 gives "F5".
  if (key >= VK_F1 && key <= VK_F1 + 23) return "F" + IntToStr(key - VK_F1 + 1);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return "Num " + IntToStr(key - VK_NUMPAD0);
  for (const auto& k : kKeyNames)
    if (k.Key == key) return k.Name;
  return "";
}

// TextToShortCut skips these texts by the fixed lengths 6, 5 and 4, which must change with them.
constexpr const char* kShiftText = "Shift+";
constexpr const char* kCtrlText = "Ctrl+";
constexpr const char* kAltText = "Alt+";

// Needs pos <= text.size(), or the unsigned subtraction wraps; TextToShortCut moves pos only past
// a prefix it found.
bool StartsWithText(const String& text, size_t pos, const char* prefix) {
  const String p = prefix;
  return text.size() - pos >= p.size() && CompareText(text.substr(pos, p.size()), p) == 0;
}

TActionHook gExecuteHook = nullptr;

// Components are action targets through this.
const bool gTargetsInstalled = [] {
  // True means HandlesTarget accepted the target, whatever ExecuteTarget or UpdateTarget then did.
  ActionTargetProc = [](TBasicAction* Action, TObject* Target, bool Execute) {
    if (!Action || !Action->HandlesTarget(Target)) return false;
    if (Execute) Action->ExecuteTarget(Target);
    else Action->UpdateTarget(Target);
    return true;
  };
  return true;
}();
TActionHook gUpdateHook = nullptr;

}  // namespace

// A code above 0xFF would spill into the modifier byte, so it gives 0. Ctrl with S (0x53) gives
// 0x4000 | 0x53 = 0x4053.
TShortCut ShortCut(WORD Key, TShiftState Shift) {
  if (Key & 0xFF00) return 0;
  TShortCut result = Key;
  if (Shift.Contains(ssShift)) result |= scShift;
  if (Shift.Contains(ssCtrl)) result |= scCtrl;
  if (Shift.Contains(ssAlt)) result |= scAlt;
  return result;
}

void ShortCutToKey(TShortCut Value, WORD& Key, TShiftState& Shift) {
  Key = Value & 0xFF;
  Shift = TShiftState();
  if (Value & scShift) Shift.Include(ssShift);
  if (Value & scCtrl) Shift.Include(ssCtrl);
  if (Value & scAlt) Shift.Include(ssAlt);
}

String ShortCutToText(TShortCut Value) {
  // 0x1F00 covers the high-byte bits that are no modifier; a value with one of them has no text.
  const String name = (Value & 0x1F00) ? String() : KeyName(Value & 0xFF);
  if (name.empty()) return "";
  String result;
  if (Value & scShift) result += kShiftText;
  if (Value & scCtrl) result += kCtrlText;
  if (Value & scAlt) result += kAltText;
  return result + name;
}

// Strips modifier prefixes in a loop, so they may come in any order, then looks for a key with the
// remaining name. For "ctrl+shift+s" pos goes 0, 5, 11, the rest "s" matches code 0x53, and the
// result is 0x6053.
TShortCut TextToShortCut(const String& Text) {
  TShortCut shift = 0;
  size_t pos = 0;
  for (;;) {
    if (StartsWithText(Text, pos, kShiftText)) {
      shift |= scShift;
      pos += 6;
    } else if (StartsWithText(Text, pos, kCtrlText)) {
      shift |= scCtrl;
      pos += 5;
    } else if (StartsWithText(Text, pos, kAltText)) {
      shift |= scAlt;
      pos += 4;
    } else {
      break;
    }
  }
  const String rest = Text.substr(pos);
  if (rest.empty()) return 0;
  // Searching KeyName itself keeps both directions on the same names; the lowest matching code
  // wins.
  for (int key = 1; key <= 0xFF; ++key) {
    const String name = KeyName(static_cast<WORD>(key));
    if (!name.empty() && CompareText(name, rest) == 0) return static_cast<TShortCut>(key | shift);
  }
  return 0;
}

// Works by exclusion: a code not refused here passes even when KeyName has no name for it, such as
// VK_PAUSE.
bool IsProducibleShortCut(TShortCut Value) {
  if (Value & 0x1F00) return false;  // bits no modifier stands for
  const WORD key = Value & 0xFF;
  switch (key) {
    case 0x00: case 0x07: case 0x0A: case 0x0B: case 0x0E: case 0x0F:
    case VK_SHIFT: case VK_CONTROL: case VK_MENU:
    case 0xE0: case 0xE8: case 0xFF:
      return false;
    default:
      break;
  }
  if (key >= 0x3A && key <= 0x40) return false;
  if (key >= 0x88 && key <= 0x8F) return false;
  if (key >= 0x97 && key <= 0x9F) return false;
  if (key >= 0xA0 && key <= 0xA5) return false;  // left/right modifier keys
  if (key >= 0xB8 && key <= 0xB9) return false;
  if (key >= 0xC1 && key <= 0xDA) return false;
  return true;
}

// Shift and Ctrl come from GetKeyState, which is negative while the key is down, so this must run
// while the key message is being handled. Alt comes from the message itself.
TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState result;
  if (GetKeyState(VK_SHIFT) < 0) result.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) result.Include(ssCtrl);
  if (KeyData & KF_ALTDOWN_BIT) result.Include(ssAlt);
  return result;
}

// A CharCode above 0xFF becomes 0 in ShortCut, and key code 0 is then refused.
TShortCut ShortCutFromKey(WORD CharCode, LPARAM KeyData) {
  const TShortCut result = ShortCut(CharCode, KeyDataToShiftState(KeyData));
  return IsProducibleShortCut(result) ? result : 0;
}

TShortCut ShortCutFromMessage(const TWMKey& Message) { return ShortCutFromKey(Message.CharCode, Message.KeyData); }

QUILLA_IMPLEMENT_CLASS(TShortCutList)

TShortCut TShortCutList::ShortCuts(int Index) const { return TextToShortCut(Strings(Index)); }

int TShortCutList::IndexOfShortCut(TShortCut Value) const {
  // Texts that name no key also parse to 0, so without this test a search for 0 would find them.
  if (Value == 0) return -1;
  for (int i = 0; i < Count(); ++i)
    if (ShortCuts(i) == Value) return i;
  return -1;
}

namespace {

// Goes up with each change, so code that keeps look-up results can compare its stored number with
// the current one to see whether they are out of date.
std::uint64_t gShortCutsGeneration = 1;

void ShortCutsChanged() { ++gShortCutsGeneration; }

// Told of every change of an action's secondary short-cuts (before and
// after: a look-up between the two keeps nothing).
struct TSecondaryWatch : TObject {
  void Changed(TObject*) { ShortCutsChanged(); }
};
// One object serves every TCustomAction, since Changed needs neither the sender nor any state.
TSecondaryWatch gSecondaryWatch;

}  // namespace

std::uint64_t ActionShortCutsGeneration() { return gShortCutsGeneration; }

void SetApplicationActionHooks(TActionHook Execute, TActionHook Update) {
  gExecuteHook = Execute;
  gUpdateHook = Update;
}

// ---------------------------------------------------------------------------
// Links.

QUILLA_IMPLEMENT_CLASS(TBasicActionLink)

TBasicActionLink::TBasicActionLink(TObject* AClient) { AssignClient(AClient); }

// Takes the link off the action's client list, which would otherwise keep a dangling pointer.
TBasicActionLink::~TBasicActionLink() {
  if (FAction) FAction->UnRegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* AComponent) {
  if (!FAction) return false;
  // Kept for the comparisons below: an action being destroyed clears FAction through
  // SetAction(nullptr), so this pointer is then compared but not followed.
  TBasicAction* action = FAction;
  action->ActionComponent = AComponent;
  bool result = false;
  try {
    result = action->Execute();
  } catch (...) {
    if (FAction == action) action->ActionComponent = nullptr;
    throw;
  }
  // The handler may have freed the action or unlinked it.
  if (FAction == action) action->ActionComponent = nullptr;
  return result;
}

bool TBasicActionLink::Update() { return FAction && FAction->Update(); }

// UnRegisterChanges clears FAction, so the new value is stored after it. RegisterChanges then
// enters the link among the new action's clients.
void TBasicActionLink::SetAction(TBasicAction* Value) {
  if (Value == FAction) return;
  if (FAction) FAction->UnRegisterChanges(this);
  FAction = Value;
  if (FAction) FAction->RegisterChanges(this);
}

void TBasicActionLink::Change() { OnChange(this); }

QUILLA_IMPLEMENT_CLASS(TActionLink)

namespace {
TCustomAction* AsCustomAction(TBasicAction* a) { return dynamic_cast<TCustomAction*>(a); }
}  // namespace

// These base answers test only the action's type; comparing the client's value with the action's
// is left to overrides in descendants.
bool TActionLink::IsCaptionLinked() { return AsCustomAction(FAction) != nullptr; }
bool TActionLink::IsCheckedLinked() { return AsCustomAction(FAction) != nullptr; }
bool TActionLink::IsEnabledLinked() { return AsCustomAction(FAction) != nullptr; }
bool TActionLink::IsGroupIndexLinked() { return AsCustomAction(FAction) != nullptr; }
bool TActionLink::IsHelpContextLinked() { return AsCustomAction(FAction) != nullptr; }
bool TActionLink::IsHintLinked() { return AsCustomAction(FAction) != nullptr; }
bool TActionLink::IsImageIndexLinked() { return AsCustomAction(FAction) != nullptr; }
bool TActionLink::IsShortCutLinked() { return AsCustomAction(FAction) != nullptr; }
bool TActionLink::IsVisibleLinked() { return AsCustomAction(FAction) != nullptr; }

// ---------------------------------------------------------------------------
// TBasicAction.

QUILLA_PUBLISHED(TBasicAction)

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

// Each SetAction(nullptr) takes the last link off through UnRegisterChanges, which is what ends
// the loop, so an override of SetAction must call the base.
TBasicAction::~TBasicAction() {
  // Clients forget the action (their link's Action becomes nullptr).
  while (!FClients.empty()) FClients.back()->SetAction(nullptr);
}

bool TBasicAction::Execute() {
  if (!OnExecute.Assigned()) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate.Assigned()) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::ExecuteTarget(TObject* /*Target*/) {}

// Links get the new handler while OnExecute still holds the old one, so a link can compare its
// client's handler with the action's. The client list is copied because a link registering or
// unregistering meanwhile would break the iteration.
void TBasicAction::SetOnExecute(const TNotifyEvent& Value) {
  if (Value == OnExecute) return;
  for (auto* link : std::vector<TBasicActionLink*>(FClients)) link->SetOnExecute(Value);
  OnExecute = Value;
  Change();
}

void TBasicAction::RegisterChanges(TBasicActionLink* Value) {
  Value->FAction = this;
  if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end()) FClients.push_back(Value);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Value) {
  auto it = std::find(FClients.begin(), FClients.end(), Value);
  if (it != FClients.end()) {
    FClients.erase(it);
    Value->FAction = nullptr;
  }
}

void TBasicAction::Change() {
  FOnChange(this);
  for (auto* link : std::vector<TBasicActionLink*>(FClients)) link->Change();
}

void TBasicAction::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == ActionComponent) ActionComponent = nullptr;
}

// ---------------------------------------------------------------------------
// TContainedAction.

QUILLA_PUBLISHED(TContainedAction,
  Property("Category", &Self::Category, &Self::SetCategory))

TContainedAction::TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}

TContainedAction::~TContainedAction() {
  if (FActionList) FActionList->RemoveAction(this);
}

// Stops at the first step that returns true: the list, the application hook, OnExecute, then the
// form's targets. An assigned OnExecute counts as handling whatever it does, so targets are
// reached only without one.
bool TContainedAction::Execute() {
  if (FActionList && FActionList->ExecuteAction(this)) return true;
  if (gExecuteHook && gExecuteHook(this)) return true;
  if (TBasicAction::Execute()) return true;
  return DispatchActionTarget(this, true);
}

bool TContainedAction::Update() {
  if (FActionList && FActionList->UpdateAction(this)) return true;
  if (gUpdateHook && gUpdateHook(this)) return true;
  if (TBasicAction::Update()) return true;
  return DispatchActionTarget(this, false);
}

// The early return matters because AddAction would enter the same action twice. A null list just
// leaves the action without one.
void TContainedAction::SetActionList(TCustomActionList* AActionList) {
  if (AActionList == FActionList) return;
  if (FActionList) FActionList->RemoveAction(this);
  if (AActionList) AActionList->AddAction(this);
}

void TContainedAction::SetCategory(const String& Value) {
  if (Value == FCategory) return;
  FCategory = Value;
  if (FActionList) FActionList->Change();
}

int TContainedAction::Index() const {
  if (!FActionList) return -1;
  const auto& list = FActionList->FActions;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Value is the final position, clamped to the list. Moving A to 2 in A, B, C, D first leaves B, C,
// D and then gives B, C, A, D. Without a list nothing happens.
void TContainedAction::SetIndex(int Value) {
  const int cur = Index();
  if (cur < 0) return;
  auto& list = FActionList->FActions;
  Value = std::clamp(Value, 0, static_cast<int>(list.size()) - 1);
  if (Value == cur) return;
  list.erase(list.begin() + cur);
  list.insert(list.begin() + Value, this);
  FActionList->Change();
}

TComponent* TContainedAction::GetParentComponent() const {
  return FActionList ? FActionList : TBasicAction::GetParentComponent();
}

void TContainedAction::SetParentComponent(TComponent* AParent) {
  if (auto* list = dynamic_cast<TCustomActionList*>(AParent)) SetActionList(list);
}

void TContainedAction::ReadState(TReader* Reader) {
  TBasicAction::ReadState(Reader);
  if (auto* list = dynamic_cast<TCustomActionList*>(Reader->Parent())) SetActionList(list);
}

// ---------------------------------------------------------------------------
// TCustomAction.

QUILLA_PUBLISHED(TCustomAction)

QUILLA_PUBLISHED(TAction,
  Property("AutoCheck", &Self::AutoCheck, &Self::SetAutoCheck).Default(false),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("Checked", &Self::Checked, &Self::SetChecked).Default(false),
  Property("Enabled", &Self::Enabled, &Self::SetEnabled).Default(true),
  Property("GroupIndex", &Self::GroupIndex, &Self::SetGroupIndex).Default(0),
  Property("HelpContext", &Self::HelpContext, &Self::SetHelpContext).Default(0),
  Property("Hint", &Self::Hint, &Self::SetHint),
  Property("ImageIndex", &Self::ImageIndex, &Self::SetImageIndex).Default(-1),
  Property("SecondaryShortCuts", &Self::SecondaryShortCuts, &Self::SetSecondaryShortCuts)
      .Stored(&Self::IsSecondaryShortCutsStored),
  Property("ShortCut", &Self::ShortCut, &Self::SetShortCut).Default(0),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(true),
  Property("OnExecute", &Self::GetOnExecute, &Self::SetOnExecute),
  Property("OnUpdate", &Self::GetOnUpdate, &Self::SetOnUpdate))

TCustomAction::TCustomAction(TComponent* AOwner)
    : TContainedAction(AOwner), FSecondaryShortCuts(new TShortCutList) {
  // With both events connected, editing the secondary list in place raises the generation count
  // without any setter call.
  FSecondaryShortCuts->OnChanging = TNotifyEvent(&gSecondaryWatch, &TSecondaryWatch::Changed);
  FSecondaryShortCuts->OnChange = TNotifyEvent(&gSecondaryWatch, &TSecondaryWatch::Changed);
}

TCustomAction::~TCustomAction() { delete FSecondaryShortCuts; }

void TCustomAction::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TCustomAction*>(Source)) {
    SetAutoCheck(src->AutoCheck());
    SetCaption(src->Caption());
    SetChecked(src->Checked());
    // Copied before OnExecute: SetEnabled clears FDisabledForNoHandler, so the later SetOnExecute
    // does not switch a disabled copy back on.
    SetEnabled(src->Enabled());
    SetGroupIndex(src->GroupIndex());
    SetHelpContext(src->HelpContext());
    SetHint(src->Hint());
    SetImageIndex(src->ImageIndex());
    SetShortCut(src->ShortCut());
    SetSecondaryShortCuts(src->SecondaryShortCuts());
    SetVisible(src->Visible());
    SetOnExecute(src->OnExecute);
    OnUpdate = src->OnUpdate;
    return;
  }
  TContainedAction::Assign(Source);
}

// Both suspended states stop execution. Update comes first because OnUpdate may change Enabled,
// which is tested next. AutoCheck toggles before the handlers run, so they see the new Checked
// value.
bool TCustomAction::Execute() {
  if (ActionList() && ActionList()->State() != asNormal) return false;
  Update();
  if (!FEnabled) return false;
  if (FAutoCheck) SetChecked(!FChecked);
  return TContainedAction::Execute();
}

bool TCustomAction::Update() {
  const bool handled = TContainedAction::Update();
  if (!handled && DisableIfNoHandler) {
    // Only these two handlers are looked at: the application hook and the targets count only by
    // having handled the update.
    const bool hasHandler = OnExecute.Assigned() || (ActionList() && ActionList()->OnExecute.Assigned());
    if (!hasHandler && FEnabled) {
      SetEnabled(false);
      // Set after the call, because SetEnabled clears the flag.
      FDisabledForNoHandler = true;
    }
  }
  return handled;
}

// Enables only what Update disabled; an explicit SetEnabled(false) clears the flag, so that action
// stays disabled.
void TCustomAction::SetOnExecute(const TNotifyEvent& Value) {
  TContainedAction::SetOnExecute(Value);
  if (Value.Assigned() && FDisabledForNoHandler) SetEnabled(true);
}

bool TCustomAction::HandleShortCut() { return Execute(); }

TCustomImageList* TCustomAction::Images() const { return ActionList() ? ActionList()->Images() : nullptr; }

namespace {
// Works on a copy, since a setter may bind or unbind links, and passes over links that are not
// TActionLink.
template <class F>
void ForEachLink(const std::vector<TBasicActionLink*>& clients, F f) {
  for (auto* link : std::vector<TBasicActionLink*>(clients))
    if (auto* l = dynamic_cast<TActionLink*>(link)) f(l);
}
}  // namespace

// The setters below share this pattern: an equal value does nothing, and links are told before the
// field is stored. A link can thus still compare its client with the old value to see whether the
// client follows the action.
void TCustomAction::SetAutoCheck(bool Value) {
  if (Value == FAutoCheck) return;
  ForEachLink(FClients, [&](TActionLink* l) { l->SetAutoCheck(Value); });
  FAutoCheck = Value;
  Change();
}

void TCustomAction::SetCaption(const String& Value) {
  if (Value == FCaption) return;
  ForEachLink(FClients, [&](TActionLink* l) { l->SetCaption(Value); });
  FCaption = Value;
  Change();
}

// FChecking ignores nested calls on the same action, such as a client reporting back while its
// link sets it. With B checked in a group, checking A updates A's links and field, calls
// B.SetChecked(false), then runs A's Change. The inner call, with Value false, does not walk the
// group again.
void TCustomAction::SetChecked(bool Value) {
  if (FChecking || Value == FChecked) return;
  FChecking = true;
  try {
    ForEachLink(FClients, [&](TActionLink* l) { l->SetChecked(Value); });
    FChecked = Value;
    // Checking one action of a group unchecks the others of its list.
    if (Value && FGroupIndex > 0 && ActionList()) {
      for (int i = 0; i < ActionList()->ActionCount(); ++i) {
        auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
        if (other && other != this && other->FGroupIndex == FGroupIndex) other->SetChecked(false);
      }
    }
    Change();
  } catch (...) {
    // Without this reset, an exception from a link or handler would make later SetChecked calls do
    // nothing.
    FChecking = false;
    throw;
  }
  FChecking = false;
}

void TCustomAction::SetEnabled(bool Value) {
  // Cleared even when the value stays the same, so an explicit call overrides the decision made by
  // Update.
  FDisabledForNoHandler = false;
  if (Value == FEnabled) return;
  // While the list is asSuspended the value is stored without telling the links, though Change
  // still runs; asSuspendedEnabled takes the normal path.
  if (ActionList() && ActionList()->State() == asSuspended) {
    FEnabled = Value;
    Change();
    return;
  }
  ForEachLink(FClients, [&](TActionLink* l) { l->SetEnabled(Value); });
  FEnabled = Value;
  Change();
}

void TCustomAction::SetGroupIndex(int Value) {
  if (Value == FGroupIndex) return;
  ForEachLink(FClients, [&](TActionLink* l) { l->SetGroupIndex(Value); });
  FGroupIndex = Value;
  Change();
}

void TCustomAction::SetHelpContext(int Value) {
  if (Value == FHelpContext) return;
  ForEachLink(FClients, [&](TActionLink* l) { l->SetHelpContext(Value); });
  FHelpContext = Value;
  Change();
}

void TCustomAction::SetHint(const String& Value) {
  if (Value == FHint) return;
  ForEachLink(FClients, [&](TActionLink* l) { l->SetHint(Value); });
  FHint = Value;
  Change();
}

void TCustomAction::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  ForEachLink(FClients, [&](TActionLink* l) { l->SetImageIndex(Value); });
  FImageIndex = Value;
  Change();
}

void TCustomAction::SetShortCut(TShortCut Value) {
  if (Value == FShortCut) return;
  ForEachLink(FClients, [&](TActionLink* l) { l->SetShortCut(Value); });
  FShortCut = Value;
  // Comes after the store and before Change, so listeners already find the new count.
  ShortCutsChanged();
  Change();
}

void TCustomAction::SetSecondaryShortCuts(TShortCutList* Value) {
  if (Value == FSecondaryShortCuts) return;
  if (Value) FSecondaryShortCuts->Assign(Value);
  else FSecondaryShortCuts->Clear();
}

void TCustomAction::SetVisible(bool Value) {
  if (Value == FVisible) return;
  ForEachLink(FClients, [&](TActionLink* l) { l->SetVisible(Value); });
  FVisible = Value;
  Change();
}

// ---------------------------------------------------------------------------
// Action lists.

QUILLA_PUBLISHED(TCustomActionList)

QUILLA_PUBLISHED(TActionList,
  Property("Images", &Self::Images, &Self::SetImages),
  Property("State", &Self::State, &Self::SetState).Default(asNormal),
  Property("OnChange", &Self::OnChange),
  Property("OnExecute", &Self::OnExecute),
  Property("OnUpdate", &Self::OnUpdate))

TCustomActionList::TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {
  FImageChangeLink = new TChangeLink;
  FImageChangeLink->OnChange = TNotifyEvent(this, &TCustomActionList::ImageListChange);
  ShortCutsChanged();
}

// RemoveAction erases the entry it is given, which ends the loop; called from a destructor, it
// does not reach a descendant's override.
TCustomActionList::~TCustomActionList() {
  // Actions owned elsewhere stay but leave the list.
  while (!FActions.empty()) RemoveAction(FActions.back());
  delete FImageChangeLink;
  ShortCutsChanged();
}

// handled starts false, so a handler that leaves it alone lets the action go on to the next step
// of TContainedAction::Execute.
bool TCustomActionList::ExecuteAction(TBasicAction* Action) {
  if (!OnExecute.Assigned()) return false;
  bool handled = false;
  OnExecute(Action, handled);
  return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* Action) {
  if (!OnUpdate.Assigned()) return false;
  bool handled = false;
  OnUpdate(Action, handled);
  return handled;
}

bool TCustomActionList::IsShortCut(TWMKey& Message) { return IsShortCut(ShortCutFromMessage(Message)); }

// Compares Value with main and secondary short-cuts in list order. The first match decides: its
// result is returned, and later actions with the same short-cut are not tried.
bool TCustomActionList::IsShortCut(TShortCut Value) {
  if (Value == 0 || !IsProducibleShortCut(Value) || FState != asNormal) return false;
  for (auto* contained : std::vector<TContainedAction*>(FActions)) {
    auto* action = dynamic_cast<TCustomAction*>(contained);
    if (!action) continue;
    if (action->ShortCut() == Value || action->SecondaryShortCuts()->IndexOfShortCut(Value) != -1)
      return action->HandleShortCut();
  }
  return false;
}

// The change link moves from the old image list to the new one. FreeNotification lets Notification
// clear FImages when the image list is destroyed.
void TCustomActionList::SetImages(TCustomImageList* Value) {
  if (Value == FImages) return;
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink);
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink);
    FImages->FreeNotification(this);
  }
  Change();
}

void TCustomActionList::SetState(TActionListState Value) {
  if (Value == FState) return;
  FState = Value;
  Change();
}

void TCustomActionList::GetChildren(TGetChildProc Proc, TComponent* Root) {
  for (auto* action : FActions)
    if (action->Owner() == Root) Proc(action);
}

void TCustomActionList::SetChildOrder(TComponent* Component, int Order) {
  if (auto* action = dynamic_cast<TContainedAction*>(Component))
    if (action->ActionList() == this) action->SetIndex(Order);
}

// Checks neither for duplicates nor for a former list; SetActionList deals with both before
// calling it.
void TCustomActionList::AddAction(TContainedAction* Action) {
  FActions.push_back(Action);
  Action->FActionList = this;
  Action->FreeNotification(this);
  ShortCutsChanged();
}

void TCustomActionList::RemoveAction(TContainedAction* Action) {
  auto it = std::find(FActions.begin(), FActions.end(), Action);
  if (it == FActions.end()) return;
  FActions.erase(it);
  ShortCutsChanged();
  Action->FActionList = nullptr;
  Action->RemoveFreeNotification(this);
}

void TCustomActionList::Change() { OnChange(this); }

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The list, or the frame it lies in, given to another owner: the lists a
  // form looks in for short-cuts change.
  if ((Operation == opInsert || Operation == opRemove) && AComponent && (AComponent == this || AComponent == Owner()))
    ShortCutsChanged();
  if (Operation != opRemove) return;
  // The pointer is dropped before Change, so listeners no longer find the old image list.
  if (AComponent == FImages) {
    FImages = nullptr;
    Change();
  }
  if (auto* action = dynamic_cast<TContainedAction*>(AComponent)) RemoveAction(action);
}

void TCustomActionList::ImageListChange(TObject* /*Sender*/) { Change(); }
