// The base of the drop-down edits: a data-aware masked edit with a button at
// its right edge that opens and closes a drop-down part, and the keys and
// mouse rules for doing so (Alt+Down, Alt+Up, F4, Enter, Esc).
#pragma once

#include "wwcombobutton.h"
#include "wwdbedit.h"

QUILLA_ENUM(TwwComboButtonStyle, cbsEllipsis, cbsDownArrow, cbsCustom)

class TwwDBCustomCombo;

// The small drop-down arrow glyph of flat and transparent down-arrow buttons
// (drawn, as the platform has no bitmap resources).
void MakeDropDownGlyph(TBitmap* B);

// The rectangle of a combo's button holder in the coordinates of the
// combo's parent (moved by Offset both ways).
RECT HolderInParent(TWinControl* Holder, TWinControl* Combo, int Offset);

// The window that hosts the button at the combo's right edge.
class TwwDBCustomDateTimePicker;

class TBtnWinControl : public TWinControl {
  QUILLA_CLASS(TBtnWinControl, TWinControl)
 public:
  explicit TBtnWinControl(TComponent* AOwner);

 private:
  void WMEraseBkgnd(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  // A picker's or lookup combo's holder: behind a flat or transparent
  // button held down, the combo's parent paints the holder's area again at
  // once (Guard set meanwhile). False: the holder erases as usual.
  bool SeeThroughErase(TWinControl* Combo, TwwButtonEffects* Fx, TwwComboButton* Button, bool& Guard, bool Erase);
  // The mouse left a flat button of an unfocused combo: the area behind it
  // shows again.
  void SeeThroughMouseLeave(TWinControl* Combo, TwwButtonEffects* Fx, bool Bordered);
  // Set while the parent repaints the area behind the holder.
  bool FEraseGuard = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
  END_MESSAGE_MAP(TWinControl)
};

class TwwComboDlgButton : public TwwComboButton {
  QUILLA_CLASS(TwwComboDlgButton, TwwComboButton)
 public:
  explicit TwwComboDlgButton(TComponent* AOwner) : TwwComboButton(AOwner) { FControlStyle.Include(csReplicatable); }
  TwwDBCustomCombo* Combo = nullptr;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
};

class TwwComboButtonEffects : public TwwButtonEffects {
  QUILLA_CLASS(TwwComboButtonEffects, TwwButtonEffects)
 public:
  // Control: the drop-down edit or the date-time picker that holds Button.
  TwwComboButtonEffects(TWinControl* Control, TControl* Button);
  void Refresh() override;
};

class TwwDBCustomCombo : public TwwDBCustomEdit {
  QUILLA_CLASS(TwwDBCustomCombo, TwwDBCustomEdit)
 public:
  explicit TwwDBCustomCombo(TComponent* AOwner);
  ~TwwDBCustomCombo() override;

  virtual bool IsGlyphStored() { return FButtonStyle == cbsCustom; }
  virtual void DrawButtonFace(TCanvas* Canvas, const TRect& Rect, bool& DefaultPaint, TControlState State,
                              int ButtonState);
  // False when the edit area acts as a button (drop-down lists).
  virtual bool EditIsTextBox() { return true; }
  virtual void CloseList(bool Accept);
  virtual void OpenList();
  virtual void UpdateEditRect();
  virtual bool TypingAllowed() { return EditIsTextBox() || ListIsOpen(); }
  virtual bool ListIsOpen() { return FListVisible; }
  bool IsDroppedDown() override { return ListIsOpen(); }
  bool QueryShowButton() override { return ShowButton(); }
  int ButtonWidth() override { return FBtnParent ? FBtnParent->Width() : 0; }
  int TextRightEdge() override { return FBtnParent ? FBtnParent->Left() - 1 : ClientWidth() - 1; }

  TwwComboButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TwwComboButtonStyle Value);
  TwwButtonEffects* ButtonEffects() const { return FButtonEffects.get(); }
  void SetButtonEffects(TwwButtonEffects* Value) { FButtonEffects->Assign(Value); }
  bool LimitEditRect() const { return FLimitEditRect; }
  void SetLimitEditRect(bool Value);
  bool ShowButton();
  void SetShowButton(bool Value);
  int ButtonWidthSetting() const { return FButtonWidth; }
  void SetButtonWidth(int Value);
  TBitmap* ButtonGlyph() const { return FButton->Glyph(); }
  void SetButtonGlyph(TBitmap* Value);
  TwwComboDlgButton* Button() const { return FButton; }
  TBtnWinControl* ButtonHost() const { return FBtnParent; }

  // Called by the base drop-down step (no class publishes it).
  TNotifyEvent OnDropDownBase;
  void ButtonClick(TObject* Sender);
  void LayoutButton();
  void Loaded() override;
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  // The drop-down keys; true when the key was taken.
  bool HandleDropKeys(WORD& Key, TShiftState Shift);
  bool FListVisible = false;
  bool FEditModeOnDrop = true;
  bool FClicked = false;
  char FSkipChar = 0;

 public:
  void UpdateButtonGlyph();

 private:
  TwwComboButtonStyle FButtonStyle = cbsEllipsis;
  std::unique_ptr<TwwButtonEffects> FButtonEffects;
  bool FLimitEditRect = false;
  int FButtonWidth = 0;
  TBtnWinControl* FBtnParent = nullptr;
  TwwComboDlgButton* FButton = nullptr;
};
