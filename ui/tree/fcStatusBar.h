// The status bar and its panels. The bar stands on the platform's status
// bar window: its parts are laid out from the panels' widths (pixels or a
// percentage of what the fixed panels leave) and every part is owner-drawn
// by its panel: its own text, a hosted control, a lock key, the date or
// time, the hint, a rich-text caret position, an image with text, or the
// user's or computer's name. A changed panel text repaints that panel at
// once through an off-screen bitmap. A changed width, or panels moved, lay
// the bar out once, when it is next painted or its parts are asked for.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "fcCollection.h"
#include "fcText.h"
#include "vcl/Controls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

class TfcCustomStatusBar;
class TfcStatusPanel;

QUILLA_ENUM(TfcStatusPanelBevel, pbNone, pbLowered, pbRaised)
QUILLA_ENUM(TfcStatusPanelStyle, psTextOnly, psControl, psOverWrite, psCapsLock, psNumLock, psDateTime, psDate,
            psTime, psGlyph, psRichEditStatus, psHint, psUserName, psComputerName, psScrollLock,
            psHintContainerOnly)

using TfcDrawTextEvent = TClosure<void(TfcStatusPanel* Panel, String& Text, bool& Enabled)>;
using TfcPanelTextChangedEvent = TClosure<void(TObject* Sender, const String& Text)>;
using TDrawPanelEvent = TClosure<void(TfcCustomStatusBar* StatusBar, TfcStatusPanel* Panel, const TRect& Rect)>;
using TDrawKeyboardStateEvent = TClosure<void(TfcCustomStatusBar* StatusBar, TfcStatusPanel* StatusPanel,
                                              bool KeyIsOn, TRect Rect, String& AText)>;

// The texts of the lock-key panels.
class TfcStatusBarText : public TPersistent {
  QUILLA_CLASS(TfcStatusBarText, TPersistent)
 public:
  explicit TfcStatusBarText(TfcCustomStatusBar* Bar = nullptr) : FBar(Bar) {}
  void Assign(TPersistent* Source) override;
  const String& CapsLock() const { return FCapsLock; }
  void SetCapsLock(const String& Value) { Set(FCapsLock, Value); }
  const String& Overwrite() const { return FOverwrite; }
  void SetOverwrite(const String& Value) { Set(FOverwrite, Value); }
  const String& NumLock() const { return FNumLock; }
  void SetNumLock(const String& Value) { Set(FNumLock, Value); }
  const String& ScrollLock() const { return FScrollLock; }
  void SetScrollLock(const String& Value) { Set(FScrollLock, Value); }

 private:
  void Set(String& field, const String& Value);
  TfcCustomStatusBar* FBar;
  String FCapsLock = "Caps";
  String FOverwrite = "Overwrite";
  String FNumLock = "Num";
  String FScrollLock = "Scroll";
};

class TfcStatusPanel : public TfcCollectionItem {
  QUILLA_CLASS(TfcStatusPanel, TfcCollectionItem)
 public:
  explicit TfcStatusPanel(TCollection* Collection);
  ~TfcStatusPanel() override;
  String DisplayName() const override;
  void AssignTo(TPersistent* Dest) override;

  TfcStatusPanelBevel Bevel() const { return FBevel; }
  void SetBevel(TfcStatusPanelBevel Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TComponent* Component() const { return FComponent; }
  void SetComponent(TComponent* Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value);
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  int Indent() const { return FIndent; }
  void SetIndent(int Value);
  int Margin() const { return FMargin; }
  void SetMargin(int Value);
  const String& Name() const { return FName; }
  void SetName(const String& Value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value) { FPopupMenu = Value; }
  TfcStatusPanelStyle Style() const { return FStyle; }
  void SetStyle(TfcStatusPanelStyle Value);
  const String& Text() const { return FText; }
  void SetText(const String& Value);
  TfcCaptionText* TextOptions() const { return FTextOptions.get(); }
  void SetTextOptions(TfcCaptionText* Value) { FTextOptions->Assign(Value); }
  const String& Width() const { return FWidth; }
  void SetWidth(const String& Value);
  // The width in pixels the bar gives the panel (laid out first when due).
  int PixelWidth() const;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TfcDrawTextEvent OnDrawText;
  TfcPanelTextChangedEvent OnTextChanged;

  virtual String GetDefaultName();
  virtual TfcCustomStatusBar* GetStatusBar() const;
  virtual bool IsWidthStored() const { return FWidth != "0"; }
  virtual void FontChanged(TObject* Sender);
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  virtual bool IsTextEnabled() { return FTextEnabled; }
  virtual void TextSizeChanged(TObject*) {}
  virtual bool UpdateDateTimeText();
  virtual void Paint(TCanvas* ACanvas, const TRect& ARect);
  virtual void PaintControl();
  virtual void PaintGlyph();
  virtual void PaintKeyState();
  virtual void PaintHint();
  virtual void PaintUserName();
  virtual void PaintComputerName();
  virtual void PaintRichEditStatus();
  virtual void DrawText(const String& AText, const TRect& ARect, bool AEnabled);
  virtual TPoint PanelToScreen(const TPoint& P);
  virtual TRect GetPanelRect();
  virtual void Repaint();

  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void TextChanged(const String& AText);

 private:
  friend class TfcCustomStatusBar;
  void TextOptionsChanged(TObject*) { Repaint(); }
  bool TextEnabledAnswer() { return IsTextEnabled(); }
  bool ContainerHasMouse();

  TfcStatusPanelBevel FBevel = pbLowered;
  TColor FColor = clBtnFace;
  // A freed control leaves the panel showing text.
  TComponentRef<TComponent> FComponent{[this] {
    FStyle = psTextOnly;
    Changed(false);
  }};
  bool FEnabled = true;
  std::unique_ptr<TFont> FFont;
  String FHint;
  int FImageIndex = 0;
  int FIndent = 0;
  int FMargin = 0;
  String FName;
  TComponentRef<TPopupMenu> FPopupMenu;
  TfcStatusPanelStyle FStyle = psTextOnly;
  String FText;
  std::unique_ptr<TfcCaptionText> FTextOptions;
  String FWidth = "50";

  int FPixelWidth = 50;
  TCanvas* FCanvas = nullptr;
  TRect FRect{};
  bool FTextEnabled = true;
  bool FInDrawing = false;
  int FRichLine = 0;
  int FRichCol = 0;
  double FLastDate = 0;
};

class TfcStatusPanels : public TfcCollection {
  QUILLA_CLASS(TfcStatusPanels, TfcCollection)
 public:
  explicit TfcStatusPanels(TfcCustomStatusBar* StatusBar);
  TfcStatusPanel* Add() { return static_cast<TfcStatusPanel*>(TCollection::Add()); }
  TfcStatusPanel* GetItem(int Index) const { return static_cast<TfcStatusPanel*>(TCollection::Items(Index)); }
  TfcStatusPanel* Items(int Index) const { return GetItem(Index); }
  TfcStatusPanel* FindPanel(const String& Name) const;
  void RepaintStyle(TfcStatusPanelStyle Style);
  TfcCustomStatusBar* StatusBar() const { return FStatusBar; }
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* Item) override;

 protected:
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

 private:
  friend class TfcStatusPanel;
  // How many panels have each default name "Panel<n>", so that a new
  // panel's free default name is found without a walk over the panels.
  void NameAdded(TfcStatusPanel* Panel);
  void NameRemoved(TfcStatusPanel* Panel);
  // The first free default name, n counted from the lowest number that may
  // be free.
  String FreeDefaultName();
  TfcCustomStatusBar* FStatusBar;
  std::vector<int> FDefaultNames;  // by n: the panels named "Panel<n>"
  int FFreeFrom = 0;  // no default name below this number is free
  TfcStatusPanel* FAppended = nullptr;  // added last, until the bar hears of it
};

class TfcCustomStatusBar : public TWinControl {
  QUILLA_CLASS(TfcCustomStatusBar, TWinControl)
 public:
  explicit TfcCustomStatusBar(TComponent* AOwner);
  ~TfcCustomStatusBar() override;

  TfcStatusPanels* Panels() const { return FPanels.get(); }
  void SetPanels(TfcStatusPanels* Value) { FPanels->Assign(Value); }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  const String& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const String& Value);
  bool SizeGrip() const;
  void SetSizeGrip(bool Value);
  TfcStatusBarText* StatusBarText() const { return FStatusBarText.get(); }
  void SetStatusBarText(TfcStatusBarText* Value) { FStatusBarText->Assign(Value); }
  bool DisableThemes() const { return FDisableThemes; }
  void SetDisableThemes(bool Value) { FDisableThemes = Value; }
  TCanvas* Canvas() const { return FCanvas.get(); }
  bool Sizing() const { return FSizing; }

  TDrawPanelEvent OnDrawPanel;
  TDrawKeyboardStateEvent OnDrawKeyboardState;

  virtual TClass GetPanelsClass() const { return classid(TfcStatusPanels); }
  virtual void UpdatePanels();
  virtual TfcStatusPanel* GetPanelAt(int X, int Y);
  void UpdatePanel(int Index, bool Invalidate);
  // The rectangle of a panel: its part's, or its share of the last part
  // (LastPart: that part's rectangle when known).
  bool PanelRect(int Index, RECT& Rect, const RECT* LastPart = nullptr);
  void ReleaseComponent(TComponent* AComponent, TfcStatusPanel* Panel, bool ThisBarOnly);
  // The panels' widths or places changed: the bar is laid out once, when
  // it is next painted or its parts or panels' places are asked for.
  void LayoutChanged();
  bool LayoutPending() const { return FLayoutPending; }
  // Lays the bar out now if a change asked for it.
  void LayOutIfPending();
  void Invalidate() override;
  void Resize() override;
  // Starts or stops the timer a panel style needs.
  void StartTimer(UINT Id);
  void StopTimerIfUnused(UINT Id);

 protected:
  virtual void DrawPanel(TfcStatusPanel* Panel, const TRect& Rect);
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  void Click() override;
  void DblClick() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  void CNDrawItem(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMSizeMsg(TWMSize& Message);
  void WMTimer(TMessage& Message);
  bool AnyPanel(std::initializer_list<TfcStatusPanelStyle> Styles, TfcStatusPanel* Except = nullptr) const;

  std::unique_ptr<TfcStatusPanels> FPanels;
  // What the window was last told: its part edges, and the panel and kind
  // of each part. Adding a panel then tells it only of what changed.
  std::vector<int> FSentEdges;
  std::vector<std::pair<TfcStatusPanel*, UINT>> FSentParts;
  void ForgetSentParts() {
    FSentEdges.clear();
    FSentParts.clear();
  }
  bool FWholeBarInvalid = false;  // asked to repaint whole, not yet painted
  bool FLayoutPending = false;    // see LayoutChanged
  // Gives each panel its width in pixels from its Width and the bar's;
  // true when a percentage panel was met.
  bool PixelWidths();
  // Where each panel drawn in the last part starts, from that part's left
  // edge: worked out once after the panels or their widths change, so that
  // finding every panel's place (as a resize does) stays linear.
  std::vector<int> FSharedStarts;
  bool FSharedStartsKnown = false;
  // Keeps the places known when a panel is appended, else forgets them.
  void PanelsChanged(TCollectionItem* Item, TCollectionNotification Action);
  friend class TfcStatusPanels;
  void InvalidateWholeBar();
  TCustomImageList* FImages = nullptr;
  bool FSimplePanel = false;
  String FSimpleText;
  bool FSizeGripStored = true;
  std::unique_ptr<TfcStatusBarText> FStatusBarText;
  bool FDisableThemes = false;
  std::unique_ptr<TControlCanvas> FCanvas;
  int FLastWidth = 0;
  int FLastHeight = 0;
  bool FSizing = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CN_DRAWITEM, TMessage, CNDrawItem)
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSizeMsg)
    VCL_MESSAGE_HANDLER(WM_TIMER, TMessage, WMTimer)
  END_MESSAGE_MAP(TWinControl)
};

class TfcStatusBar : public TfcCustomStatusBar {
  QUILLA_CLASS(TfcStatusBar, TfcCustomStatusBar)
 public:
  using TfcCustomStatusBar::TfcCustomStatusBar;
};
