// Actions and action lists: a command with its caption, short-cut, image and
// state kept in one place; the controls and menu items bound to it through
// action links follow every change of the action.
#pragma once

#include <vector>

#include "classes/Component.h"
#include "rtl/Strings.h"

class TCustomImageList;
class TChangeLink;
struct TWMKey;

// ---------------------------------------------------------------------------
// Short-cuts: a virtual-key code in the low byte plus modifier bits; 0 is none.

using TShortCut = unsigned short;

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

// Key code plus the modifiers of Shift (ssShift, ssCtrl, ssAlt; the others ignored).
TShortCut ShortCut(WORD Key, TShiftState Shift);
// Splits a short-cut into its key code and shift state.
void ShortCutToKey(TShortCut ShortCut, WORD& Key, TShiftState& Shift);
// "Ctrl+S", "Shift+F5", "Alt+Down", "Del"; empty for 0 or a key without a name.
String ShortCutToText(TShortCut ShortCut);
// The reverse of ShortCutToText (modifier names in any case and order); 0
// when the text names no key.
TShortCut TextToShortCut(const String& Text);
// The short-cut a key message stands for: its key code with the shift state
// of the keyboard and the Alt bit of its key data. 0 for a key that cannot be
// a short-cut (no key code, a modifier key alone, or a code no key produces).
TShortCut ShortCutFromMessage(const TWMKey& Message);
TShortCut ShortCutFromKey(WORD CharCode, LPARAM KeyData);
// The shift state of a key message's key data and the keyboard.
TShiftState KeyDataToShiftState(LPARAM KeyData);
// True when a real keyboard can produce the short-cut's key code.
bool IsProducibleShortCut(TShortCut ShortCut);

// Secondary short-cuts of an action: texts ("Ctrl+Ins") with their values.
class TShortCutList : public TStringList {
  QUILLA_CLASS(TShortCutList, TStringList)
 public:
  TShortCut ShortCuts(int Index) const;
  // Index of a short-cut in the list, or -1.
  int IndexOfShortCut(TShortCut ShortCut) const;
};

// ---------------------------------------------------------------------------
// Actions.

class TBasicAction;
class TCustomActionList;

// Binds a client (a control, a menu item) to an action. The base only keeps
// the action and forwards execution; TActionLink adds the property setters
// the action calls when it changes, which descendants route to their client.
class TBasicActionLink : public TObject {
  QUILLA_CLASS(TBasicActionLink, TObject)
 public:
  explicit TBasicActionLink(TObject* AClient);
  ~TBasicActionLink() override;
  TBasicActionLink(const TBasicActionLink&) = delete;
  TBasicActionLink& operator=(const TBasicActionLink&) = delete;

  // Runs the action for the client (Target is the component acting).
  virtual bool Execute(TComponent* AComponent = nullptr);
  // Asks the action to update itself.
  virtual bool Update();
  TBasicAction* Action() const { return FAction; }
  virtual void SetAction(TBasicAction* Value);
  TNotifyEvent OnChange;

 protected:
  friend class TBasicAction;
  // Keeps the client typed. A base constructor cannot reach an override, so
  // a descendant's constructor calls its own AssignClient.
  virtual void AssignClient(TObject* /*AClient*/) {}
  // The action changed (called by the action on each of its links).
  virtual void Change();
  // True while the client's OnExecute is the action's.
  virtual bool IsOnExecuteLinked() { return true; }
  virtual void SetOnExecute(const TNotifyEvent& /*Value*/) {}

  TBasicAction* FAction = nullptr;
};

class TBasicAction : public TComponent {
  QUILLA_CLASS(TBasicAction, TComponent)
 public:
  explicit TBasicAction(TComponent* AOwner);
  ~TBasicAction() override;

  // Runs OnExecute (or the action list's and the application's handlers);
  // false when nobody handled it.
  virtual bool Execute();
  // Runs OnUpdate (or the list's and the application's); false when nobody did.
  virtual bool Update();
  // Target-aware execution for standard actions; the base handles nothing.
  virtual bool HandlesTarget(TObject* /*Target*/) { return false; }
  virtual void UpdateTarget(TObject* /*Target*/) {}
  virtual void ExecuteTarget(TObject* Target);
  virtual bool Suspended() const { return false; }

  // The control or menu item that runs the action at the moment.
  TComponent* ActionComponent = nullptr;
  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;
  const TNotifyEvent& GetOnExecute() const { return OnExecute; }
  virtual void SetOnExecute(const TNotifyEvent& Value);
  const TNotifyEvent& GetOnUpdate() const { return OnUpdate; }
  void SetOnUpdate(const TNotifyEvent& Value) { OnUpdate = Value; }

  void RegisterChanges(TBasicActionLink* Value);
  void UnRegisterChanges(TBasicActionLink* Value);
  int LinkCount() const { return static_cast<int>(FClients.size()); }
  TBasicActionLink* Links(int Index) const { return FClients[Index]; }

 protected:
  // Tells every link that the action changed.
  virtual void Change();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  std::vector<TBasicActionLink*> FClients;
  TNotifyEvent FOnChange;
};

using TBasicActionClass = TClass;

// An action that belongs to an action list and has a category in it.
class TContainedAction : public TBasicAction {
  QUILLA_CLASS(TContainedAction, TBasicAction)
 public:
  explicit TContainedAction(TComponent* AOwner);
  ~TContainedAction() override;

  bool Execute() override;
  bool Update() override;

  TCustomActionList* ActionList() const { return FActionList; }
  void SetActionList(TCustomActionList* AActionList);
  const String& Category() const { return FCategory; }
  void SetCategory(const String& Value);
  int Index() const;
  void SetIndex(int Value);

  // The form reader parents an action with its list.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* AParent) override;
  void ReadState(TReader* Reader) override;

 private:
  friend class TCustomActionList;
  TCustomActionList* FActionList = nullptr;
  String FCategory;
};

class TCustomAction : public TContainedAction {
  QUILLA_CLASS(TCustomAction, TContainedAction)
 public:
  explicit TCustomAction(TComponent* AOwner);
  ~TCustomAction() override;
  void Assign(TPersistent* Source) override;

  // Updates first; runs only while enabled (and toggles Checked with AutoCheck).
  bool Execute() override;
  // A handled update keeps what OnUpdate set; with nobody handling it and
  // DisableIfNoHandler, an action without OnExecute (its own or its list's)
  // is disabled; assigning an OnExecute enables it again.
  bool Update() override;
  void SetOnExecute(const TNotifyEvent& Value) override;
  const TNotifyEvent& GetOnExecute() const { return OnExecute; }
  // Runs the action for one of its short-cuts; false when it did not run.
  virtual bool HandleShortCut();

  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value);
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value);
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  TShortCutList* SecondaryShortCuts() const { return FSecondaryShortCuts; }
  void SetSecondaryShortCuts(TShortCutList* Value);
  bool IsSecondaryShortCutsStored() const { return FSecondaryShortCuts->Count() > 0; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool DisableIfNoHandler = true;
  TCustomImageList* Images() const;

 private:
  String FCaption;
  bool FAutoCheck = false;
  bool FChecked = false;
  bool FChecking = false;
  bool FEnabled = true;
  int FGroupIndex = 0;
  int FHelpContext = 0;
  String FHint;
  int FImageIndex = -1;
  TShortCut FShortCut = 0;
  TShortCutList* FSecondaryShortCuts = nullptr;
  bool FVisible = true;
  // Disabled by Update for having no OnExecute; assigning one enables it again.
  bool FDisabledForNoHandler = false;
};

class TAction : public TCustomAction {
  QUILLA_CLASS(TAction, TCustomAction)
 public:
  explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

// The link a client keeps to a TCustomAction: the action calls these setters;
// each Is...Linked says whether the client still follows that property
// (it does while its value equals the action's).
class TActionLink : public TBasicActionLink {
  QUILLA_CLASS(TActionLink, TBasicActionLink)
 public:
  using TBasicActionLink::TBasicActionLink;

  virtual bool IsCaptionLinked();
  virtual bool IsCheckedLinked();
  virtual bool IsEnabledLinked();
  virtual bool IsGroupIndexLinked();
  virtual bool IsHelpContextLinked();
  virtual bool IsHintLinked();
  virtual bool IsImageIndexLinked();
  virtual bool IsShortCutLinked();
  virtual bool IsVisibleLinked();
  virtual void SetAutoCheck(bool /*Value*/) {}
  virtual void SetCaption(const String& /*Value*/) {}
  virtual void SetChecked(bool /*Value*/) {}
  virtual void SetEnabled(bool /*Value*/) {}
  virtual void SetGroupIndex(int /*Value*/) {}
  virtual void SetHelpContext(int /*Value*/) {}
  virtual void SetHint(const String& /*Value*/) {}
  virtual void SetImageIndex(int /*Value*/) {}
  virtual void SetShortCut(TShortCut /*Value*/) {}
  virtual void SetVisible(bool /*Value*/) {}
};

// ---------------------------------------------------------------------------
// Action lists.

using TActionEvent = TClosure<void(TBasicAction* Action, bool& Handled)>;

QUILLA_ENUM(TActionListState, asNormal, asSuspended, asSuspendedEnabled)

class TCustomActionList : public TComponent {
  QUILLA_CLASS(TCustomActionList, TComponent)
 public:
  explicit TCustomActionList(TComponent* AOwner);
  ~TCustomActionList() override;

  // The list's OnExecute may handle any of its actions first.
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);
  // Runs the enabled action whose short-cut (or secondary short-cut) the key
  // message stands for; true when one ran. A disabled action's key is not
  // taken, and neither is any key while the list is suspended.
  virtual bool IsShortCut(TWMKey& Message);
  bool IsShortCut(TShortCut ShortCut);

  int ActionCount() const { return static_cast<int>(FActions.size()); }
  TContainedAction* Actions(int Index) const { return FActions[Index]; }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TActionListState State() const { return FState; }
  void SetState(TActionListState Value);

  TActionEvent OnExecute;
  TActionEvent OnUpdate;
  TNotifyEvent OnChange;

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Component, int Order) override;

 protected:
  friend class TContainedAction;
  virtual void AddAction(TContainedAction* Action);
  virtual void RemoveAction(TContainedAction* Action);
  virtual void Change();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void ImageListChange(TObject* Sender);

 private:
  std::vector<TContainedAction*> FActions;
  TCustomImageList* FImages = nullptr;
  TChangeLink* FImageChangeLink = nullptr;
  TActionListState FState = asNormal;
};

class TActionList : public TCustomActionList {
  QUILLA_CLASS(TActionList, TCustomActionList)
 public:
  explicit TActionList(TComponent* AOwner) : TCustomActionList(AOwner) {}
};

// Where unhandled action execution and updates go last (the application
// installs its handlers here; both return true when they handled it).
using TActionHook = bool (*)(TBasicAction* Action);
void SetApplicationActionHooks(TActionHook Execute, TActionHook Update);
// Offers an action nobody handled to the targets on the active form: its
// active control, the form, then the form's other visible controls.
bool DispatchActionTarget(TBasicAction* Action, bool Execute);
