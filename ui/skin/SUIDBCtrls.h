// The platform's data-aware edit, memo, combo box and grid with the skinned
// look: a thin border in the style's colour, style colours and, for the memo
// and the grid, optional skinned scroll bars laid over the native ones. The
// data link, editing and posting stay the platform's.
#pragma once

#include "SUIScrollBar.h"
#include "SUIThemes.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGrids.h"

class TsuiFileTheme;

// The skinned scroll bars linked to a memo or a grid: their placement over
// the control's edges and their range and position read from the native
// scroll bars.
class TsuiScrollBarLinks {
 public:
  // Inset: how far the bars lie inside the control's edges (grid 1, memo 2).
  TsuiScrollBarLinks(TWinControl* Control, int Inset, bool Grid);

  TsuiScrollBar* VBar = nullptr;
  TsuiScrollBar* HBar = nullptr;
  bool Syncing = false;
  bool ScrollingFromBar = false;

  // Replaces the bar of one role; the old bar is let go and reset.
  void Link(TsuiScrollBar*& Slot, TsuiScrollBar* Value, TsuiProgressBarOrientation Orientation,
            const TNotifyEvent& OnChange);
  void Place();
  void Sync();
  // Places or syncs the bars after the messages that move or scroll the
  // control.
  void AfterMessage(const TMessage& Message);
  // A bar being freed is dropped; true when it was one of the links.
  bool Drop(TComponent* AComponent);
  void SetStyle(TsuiUIStyle Style, TsuiFileTheme* FileTheme);

 private:
  void SyncOne(TsuiScrollBar* Bar, LONG ObjectId);
  TWinControl* FControl;
  int FInset;
  bool FGrid;
};

class TsuiDBEdit : public TDBEdit {
  QUILLA_CLASS(TsuiDBEdit, TDBEdit)
 public:
  explicit TsuiDBEdit(TComponent* AOwner);

  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);

 protected:
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void PasteNumber();
  TsuiUIStyle FUIStyle = DeepBlue;
  TsuiFileTheme* FFileTheme = nullptr;
  TColor FBorderColor = clBlack;
};

class TsuiDBMemo : public TDBMemo {
  QUILLA_CLASS(TsuiDBMemo, TDBMemo)
 public:
  explicit TsuiDBMemo(TComponent* AOwner);

  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  TsuiScrollBar* VScrollBar() const { return FLinks.VBar; }
  void SetVScrollBar(TsuiScrollBar* Value);
  TsuiScrollBar* HScrollBar() const { return FLinks.HBar; }
  void SetHScrollBar(TsuiScrollBar* Value);
  // The native scroll bars follow the links.
  void UpdateScrollBars();

 protected:
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 private:
  void BarChanged(TObject* Sender);
  TsuiUIStyle FUIStyle = DeepBlue;
  TsuiFileTheme* FFileTheme = nullptr;
  TColor FBorderColor = clBlack;
  TsuiScrollBarLinks FLinks{this, 2, false};
};

class TsuiDBComboBox : public TDBComboBox {
  QUILLA_CLASS(TsuiDBComboBox, TDBComboBox)
 public:
  explicit TsuiDBComboBox(TComponent* AOwner);

  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  TColor ArrowColor() const { return FArrowColor; }
  void SetArrowColor(TColor Value);
  TColor ButtonColor() const { return FButtonColor; }
  void SetButtonColor(TColor Value);
  void SetEnabled(bool Value) override;

 protected:
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CloseUp() override;
  virtual void PaintFrame();

 private:
  TsuiUIStyle FUIStyle = DeepBlue;
  TsuiFileTheme* FFileTheme = nullptr;
  TColor FBorderColor = clBlack;
  TColor FArrowColor = clBlack;
  TColor FButtonColor = clBtnFace;
};

class TsuiDBGrid : public TDBGrid {
  QUILLA_CLASS(TsuiDBGrid, TDBGrid)
 public:
  explicit TsuiDBGrid(TComponent* AOwner);

  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  TColor FocusedColor() const { return FFocusedColor; }
  void SetFocusedColor(TColor Value);
  TColor SelectedColor() const { return FSelectedColor; }
  void SetSelectedColor(TColor Value);
  TColor BGColor() const { return Color(); }
  void SetBGColor(TColor Value) { SetColor(Value); }
  TColor FixedBGColor() const { return FixedColor(); }
  void SetFixedBGColor(TColor Value) { SetFixedColor(Value); }
  TColor FontColor() const { return Font()->Color(); }
  void SetFontColor(TColor Value) { Font()->SetColor(Value); }
  TColor TitleFontColor() const { return TitleFont()->Color(); }
  void SetTitleFontColor(TColor Value);
  TsuiScrollBar* VScrollBar() const { return FLinks.VBar; }
  void SetVScrollBar(TsuiScrollBar* Value);
  TsuiScrollBar* HScrollBar() const { return FLinks.HBar; }
  void SetHScrollBar(TsuiScrollBar* Value);

  // The vertical bar moves the current record.
  void VScrollBarChange(TObject* Sender);

 protected:
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  void DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State) override;

 private:
  void HScrollBarChange(TObject* Sender);
  TsuiUIStyle FUIStyle = DeepBlue;
  TsuiFileTheme* FFileTheme = nullptr;
  TColor FBorderColor = clBlack;
  TColor FFocusedColor = clGreen;
  TColor FSelectedColor = clYellow;
  TsuiScrollBarLinks FLinks{this, 1, true};
};
