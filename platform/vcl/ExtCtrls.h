// Panels, bevels, shapes, images, splitters and radio groups: controls the
// class library draws itself on top of the standard ones.
#pragma once

#include <memory>
#include <vector>

#include "vcl/StdCtrls.h"

QUILLA_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
using TPanelBevel = TBevelCut;
QUILLA_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)
QUILLA_ENUM(TBevelStyle, bsLowered, bsRaised)
QUILLA_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)
QUILLA_ENUM(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern)

// Draws a frame of Width pixels inside Rect, TopColor on the top and left,
// BottomColor on the bottom and right, and shrinks Rect by it.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width);

class TCustomPanel : public TCustomControl {
  QUILLA_CLASS(TCustomPanel, TCustomControl)
 public:
  explicit TCustomPanel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TPanelBevel BevelInner() const { return FBevelInner; }
  void SetBevelInner(TPanelBevel Value);
  TPanelBevel BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TPanelBevel Value);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool FullRepaint = true;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;

 private:
  void CMTextChanged(TMessage& Message);
  TAlignment FAlignment = taCenter;
  TPanelBevel FBevelInner = bvNone;
  TPanelBevel FBevelOuter = bvRaised;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_TEXTCHANGED, TMessage, CMTextChanged)
  END_MESSAGE_MAP(TCustomControl)
};

class TPanel : public TCustomPanel {
  QUILLA_CLASS(TPanel, TCustomPanel)
 public:
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

class TBevel : public TGraphicControl {
  QUILLA_CLASS(TBevel, TGraphicControl)
 public:
  explicit TBevel(TComponent* AOwner);
  TBevelShape Shape() const { return FShape; }
  void SetShape(TBevelShape Value);
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle Value);

 protected:
  void Paint() override;

 private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};

class TShape : public TGraphicControl {
  QUILLA_CLASS(TShape, TGraphicControl)
 public:
  explicit TShape(TComponent* AOwner);
  ~TShape() override;
  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType Value);
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }

 protected:
  void Paint() override;

 private:
  void StyleChanged(TObject* Sender);
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  TShapeType FShape = stRectangle;
};

class TImage : public TGraphicControl {
  QUILLA_CLASS(TImage, TGraphicControl)
 public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;

  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
  // The picture's bitmap, made the size of the image when there is no
  // picture yet; EInvalidOperation when the picture is not a bitmap.
  TCanvas* Canvas();
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  bool Proportional() const { return FProportional; }
  void SetProportional(bool Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) override;
  // Where the picture is drawn, in client coordinates.
  TRect DestRect();

 protected:
  void Paint() override;

 private:
  void PictureChanged(TObject* Sender);
  std::unique_ptr<TPicture> FPicture;
  bool FCenter = false;
  bool FProportional = false;
  bool FStretch = false;
  bool FTransparent = false;
  bool FDrawing = false;
};

class TSplitter : public TGraphicControl {
  QUILLA_CLASS(TSplitter, TGraphicControl)
 public:
  explicit TSplitter(TComponent* AOwner);
  bool Beveled() const { return FBeveled; }
  void SetBeveled(bool Value);
  int MinSize() const { return FMinSize; }
  void SetMinSize(int Value) { FMinSize = Value > 0 ? Value : 1; }
  TResizeStyle ResizeStyle() const { return FResizeStyle; }
  void SetResizeStyle(TResizeStyle Value) { FResizeStyle = Value; }
  TNotifyEvent OnMoved;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // The control beside the splitter that it resizes.
  TControl* FindControl();
  void UpdateSize(int X, int Y);
  TControl* FControl = nullptr;
  TPoint FDownPos{};
  int FOldSize = 0;
  int FMaxSize = 0;
  bool FBeveled = false;
  int FMinSize = 30;
  TResizeStyle FResizeStyle = rsUpdate;
};

class TCustomRadioGroup : public TCustomGroupBox {
  QUILLA_CLASS(TCustomRadioGroup, TCustomGroupBox)
 public:
  explicit TCustomRadioGroup(TComponent* AOwner);
  ~TCustomRadioGroup() override;

  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  int Columns() const { return FColumns; }
  void SetColumns(int Value);
  // The radio button of an item.
  TRadioButton* Buttons(int Index) const { return FButtons[static_cast<std::size_t>(Index)]; }

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void Loaded() override;

 protected:
  friend class TGroupButton;
  void ButtonClick(TRadioButton* Sender);
  void ItemsChanged(TObject* Sender);
  void UpdateButtons();
  void ArrangeButtons();

 private:
  void WMSize(TWMSize& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  std::unique_ptr<TStringList> FItems;
  std::vector<TRadioButton*> FButtons;
  int FItemIndex = -1;
  int FColumns = 1;
  bool FUpdating = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
    VCL_MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
    VCL_MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  END_MESSAGE_MAP(TCustomGroupBox)
};

class TRadioGroup : public TCustomRadioGroup {
  QUILLA_CLASS(TRadioGroup, TCustomRadioGroup)
 public:
  explicit TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
};

// A notebook: a stack of pages of which one shows at a time, chosen by
// index or by the page's name. In a form file the pages are written as
// unnamed `object TPage` items inside the notebook; the controls on them
// belong to the form.
class TNotebook;

class TPage : public TCustomControl {
  QUILLA_CLASS(TPage, TCustomControl)
 public:
  explicit TPage(TComponent* AOwner);
  void ReadState(TReader* Reader) override;
  TComponent* GetChildOwner() override;

 protected:
  void Paint() override;
};

class TNotebook : public TCustomControl {
  QUILLA_CLASS(TNotebook, TCustomControl)
 public:
  explicit TNotebook(TComponent* AOwner);
  ~TNotebook() override;

  // The names of the pages, in order. Setting it makes the pages match:
  // pages keep their controls where their place keeps its name.
  TStrings* Pages();
  void SetPages(TStrings* Value);
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TPage* Page(int Index) const { return FPages.at(static_cast<size_t>(Index)); }
  // The page shown; out-of-range values are ignored.
  int PageIndex() const { return FPageIndex; }
  void SetPageIndex(int Value);
  // The name of the page shown; setting an unknown name changes nothing.
  String ActivePage() const;
  void SetActivePage(const String& Value);
  TNotifyEvent OnPageChanged;

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }
  void ReadState(TReader* Reader) override;
  void Loaded() override;

 protected:
  void Paint() override;

 private:
  friend class TPage;
  void AddPage(TPage* Page);
  void ShowPage();
  std::vector<TPage*> FPages;
  std::unique_ptr<TStringList> FNames;
  int FPageIndex = 0;
};

// A row of section titles whose widths the mouse can drag (the older header
// control): Sections holds the texts, SectionWidth the widths.
using TSectionEvent = TClosure<void(TObject* Sender, int ASection, int AWidth)>;

class THeader : public TCustomControl {
  QUILLA_CLASS(THeader, TCustomControl)
 public:
  explicit THeader(TComponent* AOwner);
  ~THeader() override;
  TStrings* Sections() const { return FSections.get(); }
  void SetSections(TStrings* Value);
  int SectionWidth(int Index) const;
  void SetSectionWidth(int Index, int Value);
  bool AllowResize() const { return FAllowResize; }
  void SetAllowResize(bool Value) { FAllowResize = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // While a section's right edge is dragged, and when it is let go.
  TSectionEvent OnSizing;
  TSectionEvent OnSized;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  virtual void Sizing(int ASection, int AWidth) { OnSizing(this, ASection, AWidth); }
  virtual void Sized(int ASection, int AWidth) { OnSized(this, ASection, AWidth); }

 private:
  // The section whose right edge is near X, or -1.
  int EdgeAt(int X) const;
  void SectionsChanged(TObject* Sender);
  void WMSetCursor(TWMSetCursor& Message);
  std::unique_ptr<TStringList> FSections;
  std::vector<int> FWidths;
  bool FAllowResize = true;
  TBorderStyle FBorderStyle = bsSingle;
  int FSizing = -1;
  int FSizingLeft = 0;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_SETCURSOR, TWMSetCursor, WMSetCursor)
  END_MESSAGE_MAP(TCustomControl)
};
