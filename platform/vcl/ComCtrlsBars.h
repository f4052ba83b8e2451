// Wrappers of the bar controls: the status bar with its panels, the
// progress bar, the track bar and the up-down control.
#pragma once

#include <memory>

#include "classes/Component.h"
#include "db/DB.h"  // TAlignment
#include "vcl/Controls.h"

// Named by TStatusPanels and by the draw event before the class itself is defined.
class TStatusBar;

// ---------------------------------------------------------------------------
// Status bar.

QUILLA_ENUM(TStatusPanelStyle, psText, psOwnerDraw)
QUILLA_ENUM(TStatusPanelBevel, pbNone, pbLowered, pbRaised)

// One part of a status bar: its width (the last panel takes what is left),
// its text with an alignment, its border and whether the program draws it.
class TStatusPanel : public TCollectionItem {
  QUILLA_CLASS(TStatusPanel, TCollectionItem)
 public:
  explicit TStatusPanel(TCollection* Collection);
  void Assign(TPersistent* Source) override;
  String DisplayName() const override;

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TStatusPanelBevel Bevel() const { return FBevel; }
  // Each setter ignores an equal value and otherwise reports to the collection, so a live bar
  // follows without a further call.
  void SetBevel(TStatusPanelBevel Value);
  TStatusPanelStyle Style() const { return FStyle; }
  void SetStyle(TStatusPanelStyle Value);
  const String& Text() const { return FText; }
  void SetText(const String& Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);

 private:
  TAlignment FAlignment = taLeftJustify;
  TStatusPanelBevel FBevel = pbLowered;
  TStatusPanelStyle FStyle = psText;
  String FText;
  // In pixels. The last panel stretches to the end of the bar, so its own width does not show.
  int FWidth = 50;
};

// Ties the panels to their bar: a change reported by an item arrives in Update, which passes it to
// the window.
class TStatusPanels : public TCollection {
  QUILLA_CLASS(TStatusPanels, TCollection)
 public:
  explicit TStatusPanels(TStatusBar* StatusBar);
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
  // The cast holds because the constructor gives the collection TStatusPanel as its item class.
  TStatusPanel* Items(int Index) const { return static_cast<TStatusPanel*>(TCollection::Items(Index)); }
  TPersistent* GetOwner() const override;

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  // Not owned; the bar owns this collection and passes itself in when it creates it.
  TStatusBar* FStatusBar;
};

using TDrawPanelEvent = TClosure<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

// Shows either a row of panels or, with SimplePanel set, one text across the bar. Both contents
// are kept, so switching loses neither.
class TStatusBar : public TWinControl {
  QUILLA_CLASS(TStatusBar, TWinControl)
 public:
  explicit TStatusBar(TComponent* AOwner);
  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  ~TStatusBar() override;

  TStatusPanels* Panels() const { return FPanels.get(); }
  // Copies the panels into the bar's own collection; Value itself is not taken over and stays with
  // the caller.
  void SetPanels(TStatusPanels* Value) { FPanels->Assign(Value); }
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  const String& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const String& Value);
  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool Value);
  // The canvas OnDrawPanel draws on (valid during the event).
  TCanvas* Canvas() const { return FCanvas.get(); }
  // The rectangle of a panel in client coordinates, borders included.
  TRect PanelRect(int Index);

  // Raised for panels of style psOwnerDraw. Canvas has no device context outside this event.
  TDrawPanelEvent OnDrawPanel;

  // Sends the panels' widths and texts to the window.
  void UpdatePanels();
  // Resends text, border and alignment of one panel, but not its width. An index without a panel,
  // or one of 256 or more, is ignored.
  void UpdatePanel(int Index);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // Can be overridden to draw panels without the event; this version calls OnDrawPanel or else
  // fills the background.
  virtual void DrawPanel(TStatusPanel* Panel, const TRect& Rect);

 private:
  void CNDrawItem(TMessage& Message);
  void WMSize(TWMSize& Message);

  std::unique_ptr<TStatusPanels> FPanels;
  // Created once and kept, but tied to a device context only while CNDrawItem runs.
  std::unique_ptr<TCanvas> FCanvas;
  bool FSimplePanel = false;
  String FSimpleText;
  bool FSizeGrip = true;

 public:
  // Messages not listed here go on to the map of TWinControl.
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CN_DRAWITEM, TMessage, CNDrawItem)
    VCL_MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
  END_MESSAGE_MAP(TWinControl)
};

// ---------------------------------------------------------------------------
// Progress bar.

QUILLA_ENUM(TProgressBarOrientation, pbHorizontal, pbVertical)

class TProgressBar : public TWinControl {
  QUILLA_CLASS(TProgressBar, TWinControl)
 public:
  explicit TProgressBar(TComponent* AOwner);

  int Min() const { return FMin; }
  void SetMin(int Value);
  int Max() const { return FMax; }
  void SetMax(int Value);
  // Not const, because it refreshes FPosition from the window.
  int Position();
  void SetPosition(int Value);
  int Step() const { return FStep; }
  void SetStep(int Value);
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool Value);
  TProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TProgressBarOrientation Value);
  // Moves by Step (starting again from Min past Max), or by Delta.
  void StepIt();
  // Stops at Min or Max and does not start over as StepIt does.
  void StepBy(int Delta);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

 private:
  // Min may be above Max; the setters put the two in order before they limit the position.
  int FMin = 0;
  int FMax = 100;
  // The value while there is no window; afterwards a copy of the last one read or sent.
  int FPosition = 0;
  int FStep = 10;
  bool FSmooth = false;
  TProgressBarOrientation FOrientation = pbHorizontal;
};

// ---------------------------------------------------------------------------
// Track bar.

QUILLA_ENUM(TTrackBarOrientation, trHorizontal, trVertical)
QUILLA_ENUM(TTickMark, tmBottomRight, tmTopLeft, tmBoth)
QUILLA_ENUM(TTickStyle, tsNone, tsAuto, tsManual)

class TTrackBar : public TWinControl {
  QUILLA_CLASS(TTrackBar, TWinControl)
 public:
  explicit TTrackBar(TComponent* AOwner);
  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  int Min() const { return FMin; }
  void SetMin(int Value);
  int Max() const { return FMax; }
  void SetMax(int Value);
  // Asks the window when there is one and updates the cached field, which CNScroll compares
  // against.
  int Position();
  void SetPosition(int Value);
  int Frequency() const { return FFrequency; }
  void SetFrequency(int Value);
  int LineSize() const { return FLineSize; }
  void SetLineSize(int Value);
  int PageSize() const { return FPageSize; }
  void SetPageSize(int Value);
  int SelStart() const { return FSelStart; }
  void SetSelStart(int Value);
  int SelEnd() const { return FSelEnd; }
  void SetSelEnd(int Value);
  TTrackBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation Value);
  TTickMark TickMarks() const { return FTickMarks; }
  void SetTickMarks(TTickMark Value);
  TTickStyle TickStyle() const { return FTickStyle; }
  void SetTickStyle(TTickStyle Value);
  bool SliderVisible() const { return FSliderVisible; }
  void SetSliderVisible(bool Value);
  int ThumbLength() const { return FThumbLength; }
  void SetThumbLength(int Value);
  // A tick at Value (TickStyle tsManual).
  void SetTick(int Value);

  // Raised when the user or SetPosition changes the position, but not during loading and not when
  // Min or Max pushes it.
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  virtual void Changed();

 private:
  void CNScroll(TMessage& Message);

  // Kept at or below FMax by both range setters.
  int FMin = 0;
  int FMax = 10;
  // Also the memory of the last position reported: reading Position() refreshes it.
  int FPosition = 0;
  int FFrequency = 1;
  int FLineSize = 1;
  int FPageSize = 2;
  // A selection is shown in a new window only when its end lies above its start.
  int FSelStart = 0;
  int FSelEnd = 0;
  int FThumbLength = 20;
  TTrackBarOrientation FOrientation = trHorizontal;
  TTickMark FTickMarks = tmBottomRight;
  TTickStyle FTickStyle = tsAuto;
  bool FSliderVisible = true;

 public:
  // The parent gets the scroll messages and they come back as CN_ ones; horizontal or vertical
  // depends on the orientation, so both lead to one handler.
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CN_HSCROLL, TMessage, CNScroll)
    VCL_MESSAGE_HANDLER(CN_VSCROLL, TMessage, CNScroll)
  END_MESSAGE_MAP(TWinControl)
};

// ---------------------------------------------------------------------------
// Up-down.

QUILLA_ENUM(TUDAlignButton, udLeft, udRight)
QUILLA_ENUM(TUDOrientation, udHorizontal, udVertical)
QUILLA_ENUM(TUDBtnType, btNext, btPrev)

using TUDClickEvent = TClosure<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = TClosure<void(TObject* Sender, bool& AllowChange)>;

// Two arrow buttons that step Position between Min and Max by Increment,
// showing the number in the Associate control (an edit) and taking its Up
// and Down keys when ArrowKeys is set.
class TUpDown : public TWinControl {
  QUILLA_CLASS(TUpDown, TWinControl)
 public:
  explicit TUpDown(TComponent* AOwner);
  void WndProc(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  TWinControl* Associate() const { return FAssociate; }
  // Throws EInvalidOperation when given the control itself. The associate is not owned, and null
  // detaches it.
  void SetAssociate(TWinControl* Value);
  int Min() const { return FMin; }
  void SetMin(int Value);
  int Max() const { return FMax; }
  void SetMax(int Value);
  int Increment() const { return FIncrement; }
  void SetIncrement(int Value);
  // The associate's number when it holds one, else the last position.
  int Position();
  void SetPosition(int Value);
  TUDAlignButton AlignButton() const { return FAlignButton; }
  void SetAlignButton(TUDAlignButton Value);
  TUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TUDOrientation Value);
  bool ArrowKeys() const { return FArrowKeys; }
  void SetArrowKeys(bool Value);
  bool Thousands() const { return FThousands; }
  void SetThousands(bool Value);
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value);

  TUDClickEvent OnClick;
  // Raised before a change and able to refuse it, while OnClick follows after the position has
  // moved.
  TUDChangingEvent OnChanging;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual bool CanChange();
  // Declaring this overload hides the inherited Click, so the using line below makes that one
  // callable again.
  virtual void Click(TUDBtnType Button);
  using TControl::Click;

 private:
  void CNNotify(TWMNotify& Message);
  void CNScroll(TMessage& Message);
  void SendRange();

  // Not owned; set back to null by Notification when that control is destroyed.
  TWinControl* FAssociate = nullptr;
  // May be above FMax, in which case the up arrow counts downwards.
  int FMin = 0;
  int FMax = 100;
  int FIncrement = 1;
  int FPosition = 0;
  // The step last announced by UDN_DELTAPOS; its sign tells CNScroll which arrow was pressed. Zero
  // until the first announcement, and then the two positions are compared instead.
  int FLastDelta = 0;
  TUDAlignButton FAlignButton = udRight;
  TUDOrientation FOrientation = udVertical;
  bool FArrowKeys = true;
  bool FThousands = true;
  bool FWrap = false;

 public:
  // CN_NOTIFY arrives before a change and the scroll messages after it, so CNNotify leaves the
  // delta for CNScroll.
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CN_NOTIFY, TWMNotify, CNNotify)
    VCL_MESSAGE_HANDLER(CN_HSCROLL, TMessage, CNScroll)
    VCL_MESSAGE_HANDLER(CN_VSCROLL, TMessage, CNScroll)
  END_MESSAGE_MAP(TWinControl)
};
