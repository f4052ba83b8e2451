// The descriptions of the extra buttons that grid columns carry at their
// right edge (kind, width, visibility, short cut), kept so that columns
// stream them; the columns of the data grid own such a collection.
#pragma once

#include <algorithm>
#include <memory>

#include "classes/Classes.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

class TPopupMenu;
class TTimer;

QUILLA_ENUM(TEditButtonStyleEh, ebsDropDownEh, ebsEllipsisEh, ebsGlyphEh, ebsUpDownEh, ebsPlusEh, ebsMinusEh)

// A click on a button; Handled stops what the owner would do next.
using TButtonClickEventEh = TClosure<void(TObject* Sender, bool& Handled)>;
// A press on a button: TopButton tells the half of an up-down pair;
// Handled stops what the owner would do next.
using TButtonDownEventEh = TClosure<void(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled)>;

class TEditButtonEh;

// Keeps a button's Enabled, Hint, ShortCut and Visible in step with its
// action while the button's values match the action's.
class TEditButtonActionLinkEh : public TActionLink {
  QUILLA_CLASS(TEditButtonActionLinkEh, TActionLink)
 public:
  explicit TEditButtonActionLinkEh(TObject* AClient);
  bool IsEnabledLinked() override;
  bool IsHintLinked() override;
  bool IsShortCutLinked() override;
  bool IsVisibleLinked() override;
  void SetEnabled(bool Value) override;
  void SetHint(const String& Value) override;
  void SetShortCut(TShortCut Value) override;
  void SetVisible(bool Value) override;

 protected:
  void AssignClient(TObject* AClient) override;

 private:
  TEditButtonEh* FClient = nullptr;
};

class TEditButtonEh : public TCollectionItem {
  QUILLA_CLASS(TEditButtonEh, TCollectionItem)
 public:
  explicit TEditButtonEh(TCollection* Collection) : TEditButtonEh(Collection, false, 0) {}
  ~TEditButtonEh() override;
  void Assign(TPersistent* Source) override;

  // An action clicks for the button (when it has no OnClick) and lends it
  // its Enabled, Hint, ShortCut and Visible.
  TBasicAction* Action() const { return FActionLink ? FActionLink->Action() : nullptr; }
  void SetAction(TBasicAction* Value);
  void RefreshActionLink() {
    if (FActionLink) FActionLink->Update();
  }
  bool EnabledStored() const { return !(FActionLink && FActionLink->IsEnabledLinked()); }
  bool HintStored() const { return !(FActionLink && FActionLink->IsHintLinked()); }
  bool ShortCutStored() const { return !(FActionLink && FActionLink->IsShortCutLinked()); }
  bool VisibleStored() const { return !(FActionLink && FActionLink->IsVisibleLinked()); }

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { Set(FEnabled, Value); }
  // The picture of an ebsGlyphEh button: a strip of NumGlyphs images, the
  // first of which is drawn.
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* Value) {
    FGlyph->Assign(Value);
    NotifyChange();
  }
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { Set(FHint, Value); }
  // Between 1 and 4 pictures: smaller counts are taken as 1, larger as 4.
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int Value) { Set(FNumGlyphs, std::clamp(Value, 1, 4)); }
  int ShortCut() const { return FShortCut; }
  void SetShortCut(int Value) { Set(FShortCut, Value); }
  TEditButtonStyleEh Style() const { return FStyle; }
  void SetStyle(TEditButtonStyleEh Value) { Set(FStyle, Value); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { Set(FVisible, Value); }
  int Width() const { return FWidth; }
  void SetWidth(int Value) { Set(FWidth, Value); }
  TButtonClickEventEh OnClick;
  TButtonDownEventEh OnDown;
  // The menu the owner shows under the button when it is pressed.
  TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* Value) { FDropdownMenu = Value; }
  // The control that owns a standalone button (nil for collection items).
  TWinControl* EditControl = nullptr;
  // Set by the owning control: receives every change instead of the
  // collection's notification.
  TNotifyEvent OnChangeNotify;
  // A button control owned by the edit control and shown on it.
  virtual class TEditButtonControlEh* CreateButtonControl();
  // Runs OnClick when assigned (it decides Handled); else the action, when
  // there is one (Handled); else leaves Handled.
  virtual void ExecuteClick(TObject* Sender, bool& Handled);

 protected:
  // The collection hears of the new item once, when it is complete.
  TEditButtonEh(TCollection* Collection, bool Visible, int ShortCut);
  template <class T>
  void Set(T& Field, const T& Value) {
    if (Field == Value) return;
    Field = Value;
    NotifyChange();
  }
  void NotifyChange() {
    if (OnChangeNotify) OnChangeNotify(this);
    else Changed(false);
  }
  friend class TEditButtonActionLinkEh;
  void ActionChanged(TObject* Sender);
  // CheckDefaults (while loading): only values still at their defaults
  // take the action's.
  void ApplyActionProperties(TBasicAction* Sender, bool CheckDefaults);
  std::unique_ptr<TEditButtonActionLinkEh> FActionLink;
  bool FEnabled = true;
  std::unique_ptr<TBitmap> FGlyph;
  String FHint;
  int FNumGlyphs = 1;
  int FShortCut = 0;
  TEditButtonStyleEh FStyle = ebsDropDownEh;
  bool FVisible = false;
  int FWidth = 0;
  TComponentRef<TPopupMenu> FDropdownMenu;
};

// The item class of the columns' collections: visible, with Alt+Down.
class TVisibleEditButtonEh : public TEditButtonEh {
  QUILLA_CLASS(TVisibleEditButtonEh, TEditButtonEh)
 public:
  explicit TVisibleEditButtonEh(TCollection* Collection);
};

class TEditButtonsEh : public TCollection {
  QUILLA_CLASS(TEditButtonsEh, TCollection)
 public:
  TEditButtonsEh(TPersistent* Owner, TClass ItemClass) : TCollection(ItemClass), FOwner(Owner) {}
  TEditButtonEh* Items(int Index) const { return static_cast<TEditButtonEh*>(TCollection::Items(Index)); }
  TPersistent* GetOwner() const override { return FOwner; }
  TNotifyEvent OnChangeNotify;

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TPersistent* FOwner;
};

// The control that shows one edit button on its owner: paints the button's
// kind, tells which part (the whole, or the upper or lower half of an
// up-down pair) is pressed, and repeats the press of an up-down button
// while it is held (first after 400 ms, then every 100 ms).
class TEditButtonControlEh : public TSpeedButton {
  QUILLA_CLASS(TEditButtonControlEh, TSpeedButton)
 public:
  explicit TEditButtonControlEh(TComponent* AOwner);
  ~TEditButtonControlEh() override;

  // The owner is focused or hot: flat buttons draw their frame.
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  TEditButtonStyleEh Style() const { return FStyle; }
  void SetStyle(TEditButtonStyleEh Value);
  // 0 none, 1 the whole button or the upper half, 2 the lower half.
  int PressedPart() const { return FPressedPart; }
  // Keeps the button pressed while the owner's drop-down is open.
  void SetHeldDown(bool Value);
  bool HeldDown() const { return FHeldDown; }
  void FireButtonDown(bool TopButton, bool& AutoRepeat);
  // The repeat timer (made on first use), for the owner's tests of it.
  TTimer* RepeatTimer() const { return FRepeatTimer; }
  bool SuppressClick = false;
  TButtonDownEventEh OnDown;

  void Click() override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void UpdatePressedPart(int X, int Y);
  void RestartRepeatTimer(unsigned Interval);
  void StopRepeatTimer();
  void RepeatTimerTick(TObject* Sender);

 private:
  bool FActive = false;
  bool FHeldDown = false;
  int FPressedPart = 0;
  // The half pressed at the press, for the repeat to come back to.
  int FPressedAtDown = 0;
  TEditButtonStyleEh FStyle = ebsDropDownEh;
  TTimer* FRepeatTimer = nullptr;
};

// The published variant the calculator uses.
class TSpeedButtonEh : public TEditButtonControlEh {
  QUILLA_CLASS(TSpeedButtonEh, TEditButtonControlEh)
 public:
  explicit TSpeedButtonEh(TComponent* AOwner) : TEditButtonControlEh(AOwner) {}
};
