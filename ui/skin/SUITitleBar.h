// TsuiTitleBar: the caption strip of a skinned frame: picture sections, the
// caption, a control-box button (or the application icon) at the left and
// minimize, maximize/restore, close, help and custom buttons at the right.
// Dragging it moves the window; a double click maximizes or restores it.
#pragma once

#include <memory>

#include "SUIPopupMenu.h"
#include "SUIThemes.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Graphics.h"

class TsuiTitleBar;
class TsuiFileTheme;

QUILLA_ENUM(TsuiTitleBarBtnType, suiMax, suiMin, suiClose, suiHelp, suiControlBox, suiCustom)
QUILLA_ENUM(TsuiTitleBarAlign, suiLeft, suiRight, suiClient)

using TsuiTitleBarButtonClickEvent = TClosure<void(TObject* Sender, int ButtonIndex)>;

// The private message the frame's host window answers with its side border width.
constexpr UINT SUIM_GETBORDERWIDTH = 9923;

// ---------------------------------------------------------------------------
class TsuiTitleBarButton : public TCollectionItem {
  QUILLA_CLASS(TsuiTitleBarButton, TCollectionItem)
 public:
  explicit TsuiTitleBarButton(TCollection* Collection);
  ~TsuiTitleBarButton() override;
  void Assign(TPersistent* Source) override;

  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  TsuiTitleBarBtnType ButtonType() const { return FButtonType; }
  // A second control box is refused with an error box.
  void SetButtonType(TsuiTitleBarBtnType Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  int Top() const { return FTop; }
  void SetTop(int Value);
  TPopupMenu* ControlBoxMenu() const { return FControlBoxMenu; }
  void SetControlBoxMenu(TPopupMenu* Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TPicture* PicNormal() const { return FPicNormal.get(); }
  void SetPicNormal(TPicture* Value);
  TPicture* PicMouseOn() const { return FPicMouseOn.get(); }
  void SetPicMouseOn(TPicture* Value);
  TPicture* PicMouseDown() const { return FPicMouseDown.get(); }
  void SetPicMouseDown(TPicture* Value);

  // Runs the button's action on the title bar's parent form.
  void Click();
  // The maximize button shows the restore pictures while the form is maximized.
  void UpdateMaxPicture();
  // Loads the pictures of the type from the style (custom buttons keep theirs).
  void UpdateUIStyle();

  TsuiTitleBar* TitleBar() const;

 private:
  friend class TsuiTitleBar;
  void Repaint();
  void LoadFrames(int First);

  TsuiUIStyle FUIStyle = DeepBlue;
  TsuiTitleBarBtnType FButtonType = suiCustom;
  bool FTransparent = false;
  int FTop = 2;
  TPopupMenu* FControlBoxMenu = nullptr;
  bool FVisible = true;
  std::unique_ptr<TPicture> FPicNormal;
  std::unique_ptr<TPicture> FPicMouseOn;
  std::unique_ptr<TPicture> FPicMouseDown;
};

class TsuiTitleBarButtons : public TCollection {
  QUILLA_CLASS(TsuiTitleBarButtons, TCollection)
 public:
  explicit TsuiTitleBarButtons(TsuiTitleBar* TitleBar);
  TsuiTitleBarButton* Add() { return static_cast<TsuiTitleBarButton*>(TCollection::Add()); }
  TsuiTitleBarButton* Items(int Index) const { return static_cast<TsuiTitleBarButton*>(TCollection::Items(Index)); }
  TPersistent* GetOwner() const override;
  TsuiTitleBar* TitleBar() const { return FTitleBar; }

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TsuiTitleBar* FTitleBar;
};

// ---------------------------------------------------------------------------
class TsuiTitleBarSection : public TCollectionItem {
  QUILLA_CLASS(TsuiTitleBarSection, TCollectionItem)
 public:
  explicit TsuiTitleBarSection(TCollection* Collection);
  ~TsuiTitleBarSection() override;
  void Assign(TPersistent* Source) override;

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  TsuiTitleBarAlign Align() const { return FAlign; }
  // A second client section is refused with an error box.
  void SetAlign(TsuiTitleBarAlign Value);
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool CapSec() const { return FCapSec; }
  void SetCapSec(bool Value);

 private:
  void Repaint();

  bool FAutoSize = false;
  int FWidth = 10;
  TsuiTitleBarAlign FAlign = suiLeft;
  std::unique_ptr<TPicture> FPicture;
  bool FStretch = false;
  bool FCapSec = false;
};

class TsuiTitleBarSections : public TCollection {
  QUILLA_CLASS(TsuiTitleBarSections, TCollection)
 public:
  explicit TsuiTitleBarSections(TsuiTitleBar* TitleBar);
  TsuiTitleBarSection* Add() { return static_cast<TsuiTitleBarSection*>(TCollection::Add()); }
  TsuiTitleBarSection* Items(int Index) const { return static_cast<TsuiTitleBarSection*>(TCollection::Items(Index)); }
  TPersistent* GetOwner() const override;
  TsuiTitleBar* TitleBar() const { return FTitleBar; }

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TsuiTitleBar* FTitleBar;
};

// ---------------------------------------------------------------------------
// The bar's system menu: minimize, maximize/restore, a line and close.
class TsuiTitleBarPopupMenu : public TsuiPopupMenu {
  QUILLA_CLASS(TsuiTitleBarPopupMenu, TsuiPopupMenu)
 public:
  explicit TsuiTitleBarPopupMenu(TComponent* AOwner);
  void Popup(int X, int Y) override;
  TsuiTitleBar* TitleBar() const { return FTitleBar; }
  void SetTitleBar(TsuiTitleBar* Value) { FTitleBar = Value; }

 private:
  void MinimizeClick(TObject* Sender);
  void MaximizeClick(TObject* Sender);
  void CloseClick(TObject* Sender);
  TsuiTitleBar* FTitleBar = nullptr;
  TMenuItem* FMinimize = nullptr;
  TMenuItem* FMaximize = nullptr;
  TMenuItem* FClose = nullptr;
};

// ---------------------------------------------------------------------------
class TsuiTitleBar : public TCustomPanel {
  QUILLA_CLASS(TsuiTitleBar, TCustomPanel)
 public:
  explicit TsuiTitleBar(TComponent* AOwner);
  ~TsuiTitleBar() override;

  bool Custom() const { return FCustom; }
  void SetCustom(bool Value) { FCustom = Value; }
  TsuiFileTheme* FileTheme() const { return FFileTheme; }
  void SetFileTheme(TsuiFileTheme* Value);
  TsuiUIStyle UIStyle() const { return FUIStyle; }
  void SetUIStyle(TsuiUIStyle Value);
  bool GetAutoSize() const { return FAutoSizeBar; }
  void PutAutoSize(bool Value);
  TsuiTitleBarSections* Sections() const { return FSections.get(); }
  void SetSections(TsuiTitleBarSections* Value) { FSections->Assign(Value); }
  TsuiTitleBarButtons* Buttons() const { return FButtons.get(); }
  void SetButtons(TsuiTitleBarButtons* Value) { FButtons->Assign(Value); }
  int ButtonInterval() const { return FButtonInterval; }
  void SetButtonInterval(int Value);
  String GetCaption() const { return FCaption; }
  void PutCaption(const String& Value);
  bool FormActive() const { return FFormActive; }
  void SetFormActive(bool Value);
  int LeftBtnXOffset() const { return FLeftBtnXOffset; }
  void SetLeftBtnXOffset(int Value);
  int RightBtnXOffset() const { return FRightBtnXOffset; }
  void SetRightBtnXOffset(int Value);
  bool DrawAppIcon() const { return FDrawAppIcon; }
  void SetDrawAppIcon(bool Value);
  int RoundCorner() const { return FRoundCorner; }
  void SetRoundCorner(int Value) { FRoundCorner = Value; }
  int RoundCornerBottom() const { return FRoundCornerBottom; }
  void SetRoundCornerBottom(int Value) { FRoundCornerBottom = Value; }
  TColor InactiveCaptionColor() const { return FInactiveCaptionColor; }
  void SetInactiveCaptionColor(TColor Value);

  TsuiTitleBarButtonClickEvent OnCustomBtnsClick;
  TsuiTitleBarButtonClickEvent OnHelpBtnClick;

  // The system menu, and the composed title picture (the sections over the
  // background colour) the frame reads: made when asked for and kept while
  // nothing it shows changes, since the bar and the frame read it several
  // times whenever the window is activated or painted. It is as large as the
  // bar, so only the few bars that composed last keep theirs, within a bound
  // of memory: once read (ReleaseTitlePicture; painting lets it go at its
  // end) a picture stays only while its bar is among them.
  TsuiTitleBarPopupMenu* SystemMenu() const { return FSystemMenu.get(); }
  TBitmap* TitlePicture();
  void ReleaseTitlePicture();
  // Anything invalidating the bar may change what its picture shows.
  void Invalidate() override;
  // The index of the button under the mouse, -1 for none.
  int HoveredButton() const { return FHoveredButton; }
  // The parent form of the bar (the form the buttons act on).
  TCustomForm* ParentForm() const;
  // Whether the bar sits on a skinned frame.
  bool InFrame() const;
  // Pops the system menu up at the bar's bottom-left corner.
  void PopupSystemMenu();
  // The caption text drawn by the last paint (shortened with "...").
  const String& DrawnCaption() const { return FDrawnCaption; }
  // Repaints at once (the composed pictures are made by painting).
  void PaintNow();

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TsuiTitleBarButton;
  void ApplyUIStyle(bool FromFileTheme);
  void DrawSections(TCanvas* ACanvas);
  void DrawButtons(TCanvas* ACanvas);
  int BorderAnswer() const;
  void WMEraseBkgnd(TMessage& Message);
  void WMNCMouse(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMFontChanged(TMessage& Message);

  bool FCustom = false;
  TsuiFileTheme* FFileTheme = nullptr;
  TsuiUIStyle FUIStyle = DeepBlue;
  bool FAutoSizeBar = false;
  std::unique_ptr<TsuiTitleBarSections> FSections;
  std::unique_ptr<TsuiTitleBarButtons> FButtons;
  int FButtonInterval = 0;
  String FCaption;
  bool FFormActive = true;
  int FLeftBtnXOffset = 0;
  int FRightBtnXOffset = 0;
  bool FDrawAppIcon = true;
  int FRoundCorner = 0;
  int FRoundCornerBottom = 0;
  TColor FInactiveCaptionColor = clInactiveCaption;

  std::unique_ptr<TsuiTitleBarPopupMenu> FSystemMenu;
  std::unique_ptr<TBitmap> FTitleBitmap;
  // What the picture was composed from besides the sections, buttons and
  // font (a change to those invalidates the bar): equal keys, same picture.
  struct TTitleKey {
    int Width = -1, Height = -1, X0 = 0, Y0 = 0;
    String Caption;
    TsuiFileTheme* Theme = nullptr;
    TsuiUIStyle Style{};
    TColor Trans = 0, Background = 0;
    bool operator==(const TTitleKey&) const = default;
  };
  TTitleKey FTitleKey;
  bool FTitleFresh = false;
  TTitleKey TitleKey(int X0, int Y0) const;
  // Lets the picture go now.
  void DropTitlePicture();
  // Composes the title picture at the bar's size (Measure: the canvas the
  // caption is measured on); false when there is nothing to compose.
  bool ComposeTitle(TCanvas* Measure, int& X0, int& Y0);
  int FHoveredButton = -1;
  bool FMouseDown = false;
  // The button the left button went down on (-1: none): only a release over
  // that same button runs its action.
  int FPressedButton = -1;
  TPoint FMousePos{-1, -1};
  String FShortCaption;
  String FDrawnCaption;
  int FButtonTop = 2;
  int FIconTop = 2;
  int FCaptionTop = 0;
  TColor FSkinBackground = clBtnFace;
  TColor FTransColor = 0xFF00FF;
  bool FFiveSections = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
    VCL_MESSAGE_HANDLER(WM_NCMOUSEMOVE, TMessage, WMNCMouse)
    VCL_MESSAGE_HANDLER(WM_NCLBUTTONDOWN, TMessage, WMNCMouse)
    VCL_MESSAGE_HANDLER(WM_NCLBUTTONUP, TMessage, WMNCMouse)
    VCL_MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  END_MESSAGE_MAP(TCustomPanel)
};
