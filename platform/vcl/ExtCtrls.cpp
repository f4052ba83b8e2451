// Panels, bevels, shapes, images, splitters and radio groups.
#include "vcl/ExtCtrls.h"

#include <algorithm>
#include <cstdlib>

#include "classes/Streaming.h"

// Paints and runs a set of stock controls: framed containers, decorative shapes and pictures, a
// bar that resizes its neighbour, and controls that build buttons, pages or sections from strings.
// Setters store a value and then invalidate, realign or rebuild, and painting reads the current
// fields. Several controls hook OnChange of a part they own and unhook it in the destructor, so a
// change made directly to the part still reaches the control. The radio group and the notebook put
// off work while csLoading is set and finish it in Loaded. Frame3D shrinks the caller's rectangle
// as it draws, so frames drawn one after another nest.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
  Canvas->Pen()->SetWidth(1);
  // Lines need the last pixel inside the rectangle, so the far edges step in by one and are put
  // back at the end. A rectangle (0, 0, 100, 40) with Width 2 comes back as (2, 2, 98, 38), the
  // area inside the frame.
  Rect.bottom -= 1;
  Rect.right -= 1;
  for (int i = 0; i < Width; ++i) {
    Canvas->Pen()->SetColor(TopColor);
    TPoint top[] = {TPoint{Rect.left, Rect.bottom}, TPoint{Rect.left, Rect.top}, TPoint{Rect.right, Rect.top}};
    Canvas->Polyline(top, 3);
    Canvas->Pen()->SetColor(BottomColor);
    // The last point of a polyline is not drawn, so the line runs one pixel past the corner to
    // cover it.
    TPoint bottom[] = {TPoint{Rect.right, Rect.top}, TPoint{Rect.right, Rect.bottom}, TPoint{Rect.left - 1, Rect.bottom}};
    Canvas->Polyline(bottom, 3);
    InflateRect(&Rect, -1, -1);
  }
  Rect.bottom += 1;
  Rect.right += 1;
}

// ---------------------------------------------------------------------------
// TCustomPanel

QUILLA_PUBLISHED(TCustomPanel)

QUILLA_PUBLISHED(TPanel,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taCenter),
  Property("BevelInner", &Self::BevelInner, &Self::SetBevelInner).Default(bvNone),
  Property("BevelOuter", &Self::BevelOuter, &Self::SetBevelOuter).Default(bvRaised),
  Property("BevelWidth", &Self::BevelWidth, &Self::SetBevelWidth).Default(1),
  Property("BorderWidth", &Self::BorderWidth, &Self::SetBorderWidth).Default(0),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsNone),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("FullRepaint", &Self::FullRepaint).Default(true),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(false))

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                                csReplicatable};
  // The panel starts with its own colour instead of the parent's, and the window brush gets the
  // same colour that Paint fills with.
  FColor = clBtnFace;
  FParentColor = false;
  FBrush->SetColor(FColor);
  SetBounds(0, 0, 185, 41);
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) {
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  // Without these class styles Windows does not invalidate the whole client area at each change of
  // size.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomPanel::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  // The inset matches the frames that Paint draws, so aligned children stay clear of them. With
  // BorderWidth 2, BevelWidth 1, a raised outer bevel and no inner one it is 3. A bvSpace bevel
  // counts too.
  int inset = FBorderWidth;
  if (FBevelOuter != bvNone) inset += FBevelWidth;
  if (FBevelInner != bvNone) inset += FBevelWidth;
  InflateRect(&Rect, -inset, -inset);
}

void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  auto colors = [](TPanelBevel bevel, TColor& top, TColor& bottom) {
    top = bevel == bvLowered ? clBtnShadow : clBtnHighlight;
    bottom = bevel == bvLowered ? clBtnHighlight : clBtnShadow;
  };
  c->Brush()->SetColor(FColor);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  TColor top, bottom;
  if (FBevelOuter != bvNone) {
    colors(FBevelOuter, top, bottom);
    // bvSpace takes up its width in the panel's own colour, so it leaves a gap without a visible
    // edge.
    if (FBevelOuter == bvSpace) top = bottom = FColor;
    Frame3D(c, r, top, bottom, FBevelWidth);
  }
  // The border ring lies between the two bevels; drawing it also moves r inwards for the inner
  // bevel and the caption.
  Frame3D(c, r, FColor, FColor, FBorderWidth);
  if (FBevelInner != bvNone) {
    colors(FBevelInner, top, bottom);
    if (FBevelInner == bvSpace) top = bottom = FColor;
    Frame3D(c, r, top, bottom, FBevelWidth);
  }
  String text = Caption();
  if (text.empty()) return;
  c->Font()->Assign(FFont.get());
  c->TextHeight("0");  // selects the font into the DC
  HDC dc = c->Handle();
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(FFont->Color()));
  UINT flags = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
  if (FAlignment == taCenter) flags |= DT_CENTER;
  else if (FAlignment == taRightJustify) flags |= DT_RIGHT;
  // By now r is the area inside all the frames, so the caption is aligned within that area.
  // DT_VCENTER works only together with DT_SINGLELINE.
  DrawText(dc, text.c_str(), -1, &r, flags);
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel Value) {
  FBevelInner = Value;
  // The bevel changes the inset from AdjustClientRect, so aligned children must be placed again
  // before the repaint.
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value) {
  FBevelOuter = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int Value) {
  // A bevel is at least one pixel wide; bvNone is the way to have none.
  FBevelWidth = std::max(1, Value);
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int Value) {
  FBorderWidth = std::max(0, Value);
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border is a window style set in CreateParams, so it takes effect only on a new window.
  RecreateWnd();
}

void TCustomPanel::CMTextChanged(TMessage& /*Message*/) { Invalidate(); }

// ---------------------------------------------------------------------------
// TBevel

QUILLA_PUBLISHED(TBevel,
  Property("Shape", &Self::Shape, &Self::SetShape).Default(bsBox),
  Property("Style", &Self::Style, &Self::SetStyle).Default(bsLowered))

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value) {
  FShape = Value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
  FStyle = Value;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* c = Canvas();
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psSolid);
  // Lowered puts the shadow colour on the first line and the highlight on the second; the other
  // style swaps them.
  TColor c1 = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor c2 = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  int w = Width(), h = Height();
  auto rect = [&](TRect r, TColor a, TColor b) {
    c->Pen()->SetColor(a);
    TPoint p1[] = {TPoint{r.left, r.bottom}, TPoint{r.left, r.top}, TPoint{r.right, r.top}};
    c->Polyline(p1, 3);
    c->Pen()->SetColor(b);
    TPoint p2[] = {TPoint{r.right, r.top}, TPoint{r.right, r.bottom}, TPoint{r.left, r.bottom}};
    c->Polyline(p2, 3);
  };
  auto line = [&](TColor col, int x1, int y1, int x2, int y2) {
    c->Pen()->SetColor(col);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  switch (FShape) {
    case bsBox: rect(Rect(0, 0, w - 1, h - 1), c1, c2); break;
    case bsFrame:
      // Two outlines one pixel apart make the etched look. In a 50 by 50 bevel the c2 outline runs
      // from (1, 1) to (49, 49), then the c1 outline from (0, 0) to (48, 48) is drawn over it.
      rect(Rect(1, 1, w - 1, h - 1), c2, c2);
      rect(Rect(0, 0, w - 2, h - 2), c1, c1);
      break;
    case bsTopLine:
      // LineTo leaves out its end point, so ending at w covers the pixels up to w - 1.
      line(c1, 0, 0, w, 0);
      line(c2, 0, 1, w, 1);
      break;
    case bsBottomLine:
      line(c1, 0, h - 2, w, h - 2);
      line(c2, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(c1, 0, 0, 0, h);
      line(c2, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(c1, w - 2, 0, w - 2, h);
      line(c2, w - 1, 0, w - 1, h);
      break;
    case bsSpacer: break;
  }
}

// ---------------------------------------------------------------------------
// TShape

QUILLA_PUBLISHED(TShape,
  Property("Brush", &Self::Brush, &Self::SetBrush),
  Property("Pen", &Self::Pen, &Self::SetPen),
  Property("Shape", &Self::Shape, &Self::SetShape).Default(stRectangle))

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  FControlStyle.Include(csReplicatable);
  SetBounds(0, 0, 65, 65);
  // The pen and brush can be changed directly through their own properties; this hook is what
  // repaints the shape then.
  FPen->OnChange = TNotifyEvent(this, &TShape::StyleChanged);
  FBrush->OnChange = TNotifyEvent(this, &TShape::StyleChanged);
}

TShape::~TShape() {
  // Unhooked before the members are destroyed, so neither can call StyleChanged on a control that
  // is being torn down.
  FPen->OnChange = TNotifyEvent();
  FBrush->OnChange = TNotifyEvent();
}

void TShape::StyleChanged(TObject* /*Sender*/) { Invalidate(); }

void TShape::SetShape(TShapeType Value) {
  FShape = Value;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* c = Canvas();
  c->Pen()->Assign(FPen.get());
  c->Brush()->Assign(FBrush.get());
  int pw = FPen->Width();
  // The outline is centred on its path, so the path moves in by half the pen width to stay inside
  // the control. For width 65 and pen 3, x is 1 and w is 63, and the stroke covers pixels 0 to 64.
  int x = pw / 2, y = x;
  int w = Width() - pw + 1, h = Height() - pw + 1;
  // Pen width 0 draws a one pixel line, so the size is corrected to what width 1 would give.
  if (pw == 0) {
    --w;
    --h;
  }
  if (w < h) {
    // The square kinds take the shorter side and centre on the longer one: a 100 by 60 area gives
    // a side of 60, with x moved by 20.
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
      y += (h - w) / 2;
      h = w;
    }
  } else if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
    x += (w - h) / 2;
    w = h;
  }
  switch (FShape) {
    case stRectangle:
    case stSquare: c->Rectangle(x, y, x + w, y + h); break;
    case stRoundRect:
    case stRoundSquare: {
      // The corner ellipse measures a quarter of the shorter side, so the rounding grows with the
      // shape.
      int s = std::min(w, h) / 4;
      c->RoundRect(x, y, x + w, y + h, s, s);
      break;
    }
    case stEllipse:
    case stCircle: c->Ellipse(x, y, x + w, y + h); break;
  }
}

// ---------------------------------------------------------------------------
// TImage

QUILLA_PUBLISHED(TImage,
  Property("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(false),
  Property("Center", &Self::Center, &Self::SetCenter).Default(false),
  Property("Picture", &Self::Picture, &Self::SetPicture),
  Property("Proportional", &Self::Proportional, &Self::SetProportional).Default(false),
  Property("Stretch", &Self::Stretch, &Self::SetStretch).Default(false),
  Property("Transparent", &Self::Transparent, &Self::SetTransparent).Default(false))

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
  FControlStyle.Include(csReplicatable);
  FPicture->OnChange = TNotifyEvent(this, &TImage::PictureChanged);
  SetBounds(0, 0, 105, 105);
}

TImage::~TImage() { FPicture->OnChange = TNotifyEvent(); }

TCanvas* TImage::Canvas() {
  // Asking for the canvas of an empty image gives it a bitmap of the control's current size, so a
  // caller can draw without loading a picture.
  if (!FPicture->Graphic()) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetSize(Width(), Height());
    FPicture->SetGraphic(bmp.get());
  }
  // The local bitmap ends with the block above, so the canvas is taken from the graphic that the
  // picture holds. A graphic of another kind has no canvas to offer and raises the exception.
  auto* bmp = dynamic_cast<TBitmap*>(FPicture->Graphic());
  if (!bmp) throw EInvalidOperation("Can only modify an image if it contains a bitmap");
  return bmp->Canvas();
}

TRect TImage::DestRect() {
  int pw = FPicture->Width(), ph = FPicture->Height();
  int cw = Width(), ch = Height();
  int w = pw, h = ph;
  // Proportional alone only shrinks a picture that is too large; together with Stretch it also
  // enlarges a small one.
  if (FStretch || (FProportional && (pw > cw || ph > ch))) {
    if (FProportional && pw > 0 && ph > 0) {
      // The largest size of the picture's shape that fits.
      if (static_cast<long long>(cw) * ph < static_cast<long long>(ch) * pw) {
        w = cw;
        // The sides are compared by cross multiplication in 64 bits, which avoids both rounding
        // and overflow. A 200 by 100 picture in a 100 by 100 control is limited by width and
        // becomes 100 by 50.
        h = static_cast<int>(static_cast<long long>(ph) * cw / pw);
      } else {
        h = ch;
        w = static_cast<int>(static_cast<long long>(pw) * ch / ph);
      }
    } else {
      // Plain stretching fills the control and ignores the picture's shape; a picture with a zero
      // side also ends here, which avoids dividing by zero.
      w = cw;
      h = ch;
    }
  }
  TRect r = Rect(0, 0, w, h);
  // The offset is negative when the picture is larger than the control, which shows its middle:
  // 300 wide in 100 starts at -100.
  if (FCenter) OffsetRect(&r, (cw - w) / 2, (ch - h) / 2);
  return r;
}

void TImage::Paint() {
  TGraphic* g = FPicture->Graphic();
  if (!g || g->Empty()) return;
  // If SetTransparent reports a change, PictureChanged returns at once because of this flag, so
  // painting does not ask for another paint.
  FDrawing = true;
  g->SetTransparent(FTransparent);
  // The base class's canvas is the control's surface; this class's own Canvas is the one of the
  // picture's bitmap.
  TGraphicControl::Canvas()->StretchDraw(DestRect(), g);
  FDrawing = false;
}

void TImage::PictureChanged(TObject* /*Sender*/) {
  if (FDrawing) return;
  // An empty picture leaves the control's size as it is instead of collapsing it to nothing.
  if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0)
    SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
  if (TGraphic* g = FPicture->Graphic()) {
    // Setting the transparency may fire OnChange again; the flag stops that from coming back into
    // this method.
    FDrawing = true;
    g->SetTransparent(FTransparent);
    FDrawing = false;
  }
  Invalidate();
}

void TImage::SetAutoSize(bool Value) {
  TGraphicControl::SetAutoSize(Value);
  // The display setters share this path, so AutoSize, transparency and the repaint are brought up
  // to date together.
  PictureChanged(this);
}

void TImage::SetCenter(bool Value) {
  FCenter = Value;
  PictureChanged(this);
}

void TImage::SetProportional(bool Value) {
  FProportional = Value;
  PictureChanged(this);
}

void TImage::SetStretch(bool Value) {
  FStretch = Value;
  PictureChanged(this);
}

void TImage::SetTransparent(bool Value) {
  FTransparent = Value;
  PictureChanged(this);
}

// ---------------------------------------------------------------------------
// TSplitter

QUILLA_PUBLISHED(TSplitter,
  Property("Beveled", &Self::Beveled, &Self::SetBeveled).Default(false),
  Property("MinSize", &Self::MinSize, &Self::SetMinSize).Default(30),
  Property("ResizeStyle", &Self::ResizeStyle, &Self::SetResizeStyle).Default(rsUpdate),
  Property("OnMoved", &Self::OnMoved))

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetAlign(alLeft);
  SetBounds(0, 0, 3, 100);
  SetCursor(crHSplit);
  FParentColor = true;
}

void TSplitter::SetBeveled(bool Value) {
  FBeveled = Value;
  Invalidate();
}

void TSplitter::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(FColor);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  if (FBeveled) {
    // The frame is pushed out by 2 at its short ends, where the client area cuts it off, so just
    // the long edges show.
    if (Align() == alLeft || Align() == alRight) InflateRect(&r, -1, 2);
    else InflateRect(&r, 2, -1);
    Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
  }
}

TControl* TSplitter::FindControl() {
  if (!FParent) return nullptr;
  TAlign a = Align();
  // Probes one pixel beyond the splitter on the side it is aligned to. An alLeft splitter at Left
  // 100 tests x = 99, which hits a neighbour spanning 0 to 100.
  TPoint p{Left(), Top()};
  switch (a) {
    case alLeft: --p.x; break;
    case alRight: p.x += Width(); break;
    case alTop: --p.y; break;
    case alBottom: p.y += Height(); break;
    default: return nullptr;
  }
  for (int i = 0; i < FParent->ControlCount(); ++i) {
    TControl* c = FParent->Controls(i);
    // The neighbour must be visible and have the same alignment; then only the axis of movement is
    // compared, not the other one.
    if (c == this || !c->Visible() || c->Align() != a) continue;
    TRect r = c->BoundsRect();
    bool hit = (a == alLeft || a == alRight) ? (p.x >= r.left && p.x < r.right) : (p.y >= r.top && p.y < r.bottom);
    if (hit) return c;
  }
  return nullptr;
}

void TSplitter::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // Forgets a neighbour reported as removed during a drag, so later mouse moves do not touch it.
  if (Operation == opRemove && AComponent == FControl) FControl = nullptr;
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FControl = FindControl();
  if (!FControl) return;
  // Kept in screen coordinates because resizing the neighbour moves the splitter, and client
  // coordinates would shift along with it.
  FDownPos = ClientToScreen(TPoint{X, Y});
  bool horz = Align() == alLeft || Align() == alRight;
  FOldSize = horz ? FControl->Width() : FControl->Height();
  // The room the rest of the parent leaves: the other side keeps MinSize.
  int room = horz ? FParent->ClientWidth() : FParent->ClientHeight();
  for (int i = 0; i < FParent->ControlCount(); ++i) {
    TControl* c = FParent->Controls(i);
    if (!c->Visible() || c == FControl || c == this) continue;
    // Other visible controls aligned along the same axis keep their size, so their share is taken
    // from the room.
    if (horz && (c->Align() == alLeft || c->Align() == alRight)) room -= c->Width();
    if (!horz && (c->Align() == alTop || c->Align() == alBottom)) room -= c->Height();
  }
  // In a parent 400 wide with a 100 wide alRight panel, a 3 wide splitter and MinSize 30, the
  // neighbour may grow to 300 - 30 - 3 = 267. A parent that is too small gives FMinSize.
  FMaxSize = std::max(FMinSize, room - FMinSize - (horz ? Width() : Height()));
}

void TSplitter::UpdateSize(int X, int Y) {
  if (!FControl) return;
  TPoint now = ClientToScreen(TPoint{X, Y});
  int d = 0;
  switch (Align()) {
    case alLeft: d = now.x - FDownPos.x; break;
    // On the right and bottom the neighbour grows as the mouse moves back towards the middle, so
    // the difference is reversed.
    case alRight: d = FDownPos.x - now.x; break;
    case alTop: d = now.y - FDownPos.y; break;
    case alBottom: d = FDownPos.y - now.y; break;
    default: return;
  }
  // Each size is counted from the size at the press, so rounding or clamping does not add up over
  // moves. An old size of 120 moved by -100 gives 20 and becomes 30 with MinSize 30. The inner max
  // keeps the bounds in the order that std::clamp requires.
  int size = std::clamp(FOldSize + d, FMinSize, std::max(FMinSize, FMaxSize));
  if (Align() == alLeft || Align() == alRight) FControl->SetWidth(size);
  else FControl->SetHeight(size);
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  // A non-null FControl means a drag is under way. With rsNone nothing moves until MouseUp applies
  // the final position.
  if (FControl && Shift.Contains(ssLeft) && FResizeStyle != rsNone) UpdateSize(X, Y);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!FControl) return;
  UpdateSize(X, Y);
  // Cleared before OnMoved, so the handler finds the splitter idle.
  FControl = nullptr;
  OnMoved(this);
}

// ---------------------------------------------------------------------------
// TCustomRadioGroup

// The radio buttons a radio group makes for its items: not components of
// the form, and their clicks are the group's.
class TGroupButton : public TRadioButton {
  QUILLA_CLASS(TGroupButton, TRadioButton)
 public:
  // The button has no owner to free it; the group deletes it in UpdateButtons or in its
  // destructor.
  explicit TGroupButton(TCustomRadioGroup* Group) : TRadioButton(nullptr), FGroup(Group) {}
  void Click() override {
    TRadioButton::Click();
    // Only a click that leaves the button checked is passed on, so the group hears of the choice
    // made and not of one undone.
    if (FGroup && Checked()) FGroup->ButtonClick(this);
  }
  TCustomRadioGroup* FGroup;
};

QUILLA_PUBLISHED(TGroupButton)

QUILLA_PUBLISHED(TCustomRadioGroup)

QUILLA_PUBLISHED(TRadioGroup,
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("Columns", &Self::Columns, &Self::SetColumns).Default(1),
  Property("ItemIndex", &Self::ItemIndex, &Self::SetItemIndex).Default(-1),
  Property("Items", &Self::Items, &Self::SetItems))

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner) : TCustomGroupBox(AOwner), FItems(std::make_unique<TStringList>()) {
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csClickEvents, csCaptureMouse};
  FItems->OnChange = TNotifyEvent(this, &TCustomRadioGroup::ItemsChanged);
}

TCustomRadioGroup::~TCustomRadioGroup() {
  // Unhooked first, so the list cannot call ItemsChanged while the buttons are being deleted.
  FItems->OnChange = TNotifyEvent();
  for (TRadioButton* b : FButtons) delete b;
  FButtons.clear();
}

void TCustomRadioGroup::GetChildren(TGetChildProc /*Proc*/, TComponent* /*Root*/) {
  // The buttons come from Items; a form file does not list them.
}

void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  // ItemsChanged does nothing while loading, so the buttons are first made here, from the complete
  // list. ItemIndex was stored unchecked then, which is why its range is tested below.
  UpdateButtons();
  if (FItemIndex >= 0 && FItemIndex < static_cast<int>(FButtons.size())) {
    FUpdating = true;
    FButtons[static_cast<std::size_t>(FItemIndex)]->SetChecked(true);
    FUpdating = false;
  }
  ArrangeButtons();
}

void TCustomRadioGroup::ItemsChanged(TObject* /*Sender*/) {
  if (ComponentState().Contains(csLoading)) return;
  // A shorter list pulls the selection back to the last item: index 3 with two items left becomes
  // 1, and an empty list gives -1.
  if (FItemIndex >= FItems->Count()) FItemIndex = FItems->Count() - 1;
  UpdateButtons();
  if (FItemIndex >= 0) {
    // While FUpdating is set, ButtonClick ignores the check, so restoring the selection is not
    // reported as a user's choice.
    FUpdating = true;
    FButtons[static_cast<std::size_t>(FItemIndex)]->SetChecked(true);
    FUpdating = false;
  }
  ArrangeButtons();
  Invalidate();
}

void TCustomRadioGroup::UpdateButtons() {
  std::size_t n = static_cast<std::size_t>(FItems->Count());
  // Button i always stands for item i. Buttons are added or removed only at the end and then all
  // captions are rewritten, so inserting an item in the middle moves the captions, not the
  // buttons.
  while (FButtons.size() > n) {
    delete FButtons.back();
    FButtons.pop_back();
  }
  while (FButtons.size() < n) {
    auto* b = new TGroupButton(this);
    b->SetParent(this);
    b->SetTabStop(false);
    FButtons.push_back(b);
  }
  for (std::size_t i = 0; i < n; ++i) {
    FButtons[i]->SetCaption(FItems->Strings(static_cast<int>(i)));
    FButtons[i]->SetEnabled(Enabled());
  }
}

void TCustomRadioGroup::ArrangeButtons() {
  if (FButtons.empty()) return;
  int cols = std::max(1, FColumns);
  // Rounded up so that every button finds a place: 7 buttons in 3 columns give 3 per column,
  // filled as 3, 3 and 1.
  int perCol = (static_cast<int>(FButtons.size()) + cols - 1) / cols;
  int textH;
  {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FFont->Handle());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The old font goes back before the DC is released, as GDI expects.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    textH = tm.tmHeight;
  }
  int buttonW = (Width() - 10) / cols;
  int room = Height() - textH - 5;
  int buttonH = room / std::max(1, perCol);
  // The pixels that do not divide evenly are split above and below. With height 107, text height
  // 13 and 3 per column, the room is 89, each button gets 29, and the remaining 2 put the top
  // margin at 15.
  int topMargin = textH + 1 + (room % std::max(1, perCol)) / 2;
  for (std::size_t i = 0; i < FButtons.size(); ++i) {
    // Items run down each column first: with 3 per column, item 4 lands in column 1, row 1.
    int col = static_cast<int>(i) / perCol, row = static_cast<int>(i) % perCol;
    FButtons[i]->SetBounds(col * buttonW + 8, row * buttonH + topMargin, buttonW, buttonH);
    FButtons[i]->SetVisible(true);
  }
}

void TCustomRadioGroup::ButtonClick(TRadioButton* Sender) {
  if (FUpdating) return;
  auto it = std::find(FButtons.begin(), FButtons.end(), Sender);
  if (it == FButtons.end()) return;
  // The index is stored before Changed and Click, so handlers already read the new choice.
  FItemIndex = static_cast<int>(it - FButtons.begin());
  Changed();
  Click();
}

void TCustomRadioGroup::SetItemIndex(int Value) {
  // The items and buttons may not be there yet, so the raw value waits for Loaded.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) {
    FItemIndex = Value;
    return;
  }
  // -1 means no selection; with an empty list both bounds are -1.
  Value = std::clamp(Value, -1, FItems->Count() - 1);
  if (Value == FItemIndex) return;
  // Unchecked explicitly, because with -1 there is no new button to take the check over.
  if (FItemIndex >= 0 && FItemIndex < static_cast<int>(FButtons.size()))
    FButtons[static_cast<std::size_t>(FItemIndex)]->SetChecked(false);
  FItemIndex = Value;
  // FUpdating is not set here, so if checking the button raises its click, ButtonClick runs
  // Changed and Click for the group. FItemIndex must be set before that.
  if (FItemIndex >= 0) FButtons[static_cast<std::size_t>(FItemIndex)]->SetChecked(true);
}

void TCustomRadioGroup::SetColumns(int Value) {
  Value = std::clamp(Value, 1, 16);
  if (FColumns == Value) return;
  FColumns = Value;
  ArrangeButtons();
  Invalidate();
}

void TCustomRadioGroup::WMSize(TWMSize& Message) {
  // Dispatch takes the untyped message, so the size message is packed again for the base class;
  // the buttons are arranged after it has handled the new size.
  TMessage m(WM_SIZE, Message.SizeType, MAKELPARAM(Message.Width, Message.Height));
  TCustomGroupBox::Dispatch(m);
  ArrangeButtons();
}

void TCustomRadioGroup::CMEnabledChanged(TMessage& Message) {
  TCustomGroupBox::Dispatch(Message);
  // The buttons have their own enabled state, so each one has to follow the group's.
  for (TRadioButton* b : FButtons) b->SetEnabled(Enabled());
}

void TCustomRadioGroup::CMFontChanged(TMessage& Message) {
  TCustomGroupBox::Dispatch(Message);
  // The text height sets the top margin and the room for the buttons, so a new font needs a new
  // arrangement.
  ArrangeButtons();
}

// ---------------------------------------------------------------------------
// TPage and TNotebook

QUILLA_PUBLISHED(TPage,
  Property("Caption", &Self::Caption, &Self::SetCaption))

TPage::TPage(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = FControlStyle + TControlStyle{csAcceptsControls};
  SetAlign(alClient);
  // Pages start hidden; ShowPage of the notebook shows the current one.
  SetVisible(false);
}

// A page already in the notebook's list is not added a second time, so its position stays the
// same.
void TPage::ReadState(TReader* Reader) {
  // A page written inside a notebook joins it.
  if (auto* book = dynamic_cast<TNotebook*>(Reader->Parent()))
    if (std::find(book->FPages.begin(), book->FPages.end(), this) == book->FPages.end()) book->AddPage(this);
  TCustomControl::ReadState(Reader);
}

// The controls on a page belong to the notebook's owner (the form).
TComponent* TPage::GetChildOwner() { return Owner() ? Owner()->Owner() : nullptr; }

void TPage::Paint() {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

QUILLA_PUBLISHED(TNotebook,
  Property("ActivePage", &Self::ActivePage, &Self::SetActivePage).Stored(false),
  Property("PageIndex", &Self::PageIndex, &Self::SetPageIndex).Default(0),
  Property("Pages", &Self::Pages, &Self::SetPages).Stored(false),
  Property("OnPageChanged", &Self::OnPageChanged))

TNotebook::TNotebook(TComponent* AOwner) : TCustomControl(AOwner), FNames(std::make_unique<TStringList>()) {
  // The notebook itself takes no controls; they go onto its pages, which add this style for
  // themselves.
  FControlStyle = FControlStyle - TControlStyle{csAcceptsControls};
  SetBounds(0, 0, 150, 150);
  // A new notebook has one page, so page index 0 is valid from the start.
  auto* page = new TPage(this);
  page->SetCaption("Default");
  AddPage(page);
}

TNotebook::~TNotebook() = default;

void TNotebook::AddPage(TPage* Page) {
  FPages.push_back(Page);
  static_cast<TControl*>(Page)->SetParent(this);
  ShowPage();
}

TStrings* TNotebook::Pages() {
  // The list is filled anew from the captions at each call. It is a snapshot: changes reach the
  // pages through SetPages, not by editing the returned list.
  FNames->Clear();
  for (TPage* p : FPages) FNames->Add(p->Caption());
  return FNames.get();
}

void TNotebook::SetPages(TStrings* Value) {
  // The names are copied before any page changes, since Value may be the very list that Pages
  // returns.
  std::vector<String> names;
  for (int i = 0; i < Value->Count(); ++i) names.push_back(Value->Strings(i));
  while (FPages.size() > names.size()) {
    TPage* last = FPages.back();
    // Taken off the list before it is deleted, so FPages never holds a dead page.
    FPages.pop_back();
    delete last;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    // Pages are matched by position: an existing page keeps its controls and only gets a new
    // caption.
    if (i == FPages.size()) AddPage(new TPage(this));
    FPages[i]->SetCaption(names[i]);
  }
  // With index 3 and two names left the index becomes 1; with no names it is 0, and ActivePage
  // then gives an empty string.
  if (FPageIndex >= PageCount()) FPageIndex = std::max(0, PageCount() - 1);
  ShowPage();
}

void TNotebook::SetPageIndex(int Value) {
  if (ComponentState().Contains(csLoading)) {
    // The pages may still be unread, so the value is kept as it is and checked in Loaded.
    FPageIndex = Value;
    return;
  }
  // An index out of range or equal to the current one is ignored and raises no event.
  if (Value < 0 || Value >= PageCount() || Value == FPageIndex) return;
  FPageIndex = Value;
  ShowPage();
  if (OnPageChanged) OnPageChanged(this);
}

String TNotebook::ActivePage() const {
  return FPageIndex >= 0 && FPageIndex < PageCount() ? FPages[static_cast<size_t>(FPageIndex)]->Caption() : String();
}

void TNotebook::SetActivePage(const String& Value) {
  for (int i = 0; i < PageCount(); ++i)
    if (SameText(FPages[static_cast<size_t>(i)]->Caption(), Value)) {
      // The first caption that matches wins, without regard to case; an unknown name leaves the
      // page unchanged.
      SetPageIndex(i);
      return;
    }
}

void TNotebook::ShowPage() {
  // While pages are still being read, visibility is left alone; Loaded calls this again at the
  // end.
  if (ComponentState().Contains(csLoading)) return;
  for (int i = 0; i < PageCount(); ++i) FPages[static_cast<size_t>(i)]->SetVisible(i == FPageIndex);
}

void TNotebook::GetChildren(TGetChildProc Proc, TComponent*) {
  for (TPage* p : FPages) Proc(p);
}

void TNotebook::ReadState(TReader* Reader) {
  // The pages of the form file replace the default page.
  if (!ComponentState().Contains(csAncestor)) {
    std::vector<TPage*> pages;
    // Swapped out first, so the pages read from the file join an empty list and their positions
    // fit the stored PageIndex. With csAncestor set the existing pages are kept.
    pages.swap(FPages);
    for (TPage* p : pages) {
      p->SetParent(nullptr);  // out of the tab order before it goes
      delete p;
    }
  }
  TCustomControl::ReadState(Reader);
}

void TNotebook::Loaded() {
  TCustomControl::Loaded();
  // An index stored during loading that fits no page falls back to the first.
  if (FPageIndex < 0 || FPageIndex >= PageCount()) FPageIndex = 0;
  ShowPage();
}

void TNotebook::Paint() {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

// ===========================================================================
// THeader

namespace {
// Width in pixels that a newly added section gets.
constexpr int kDefaultSectionWidth = 50;
// How many pixels to either side of a section's right edge still count as the edge.
constexpr int kEdgeSlack = 3;
}  // namespace

QUILLA_PUBLISHED(THeader,
  Property("AllowResize", &Self::AllowResize, &Self::SetAllowResize).Default(true),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("Sections", &Self::Sections, &Self::SetSections),
  Property("OnSizing", &Self::OnSizing),
  Property("OnSized", &Self::OnSized))

THeader::THeader(TComponent* AOwner) : TCustomControl(AOwner), FSections(std::make_unique<TStringList>()) {
  FSections->OnChange = TNotifyEvent(this, &THeader::SectionsChanged);
  SetBounds(FLeft, FTop, 250, 25);
}

THeader::~THeader() { FSections->OnChange = TNotifyEvent(); }

void THeader::SetSections(TStrings* Value) { FSections->Assign(Value); }

void THeader::SectionsChanged(TObject*) {
  // Widths belong to positions, not to names: adding a third section to widths 80 and 120 gives
  // 80, 120, 50, and removing sections cuts from the end.
  FWidths.resize(static_cast<std::size_t>(FSections->Count()), kDefaultSectionWidth);
  Invalidate();
}

int THeader::SectionWidth(int Index) const {
  // An index without a section has width 0 instead of raising an error.
  return Index >= 0 && Index < static_cast<int>(FWidths.size()) ? FWidths[Index] : 0;
}

void THeader::SetSectionWidth(int Index, int Value) {
  if (Index < 0 || Index >= static_cast<int>(FWidths.size())) return;
  FWidths[Index] = std::max(0, Value);
  Invalidate();
}

void THeader::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  Invalidate();
}

int THeader::EdgeAt(int X) const {
  int right = 0;
  for (int i = 0; i < static_cast<int>(FWidths.size()); ++i) {
    right += FWidths[i];
    // With widths 50 and 50 the edges lie at 50 and 100: X = 52 gives section 0, X = 97 gives 1,
    // and X = 70 gives -1. Where edges lie close together, the leftmost match wins.
    if (std::abs(X - right) <= kEdgeSlack) return i;
  }
  return -1;
}

void THeader::Paint() {
  TCanvas* c = Canvas();
  TRect all = ClientRect();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(all);
  c->Font()->Assign(Font());
  int x = 0;
  for (int i = 0; i < FSections->Count(); ++i) {
    // The last section takes what is left of the width.
    int w = i == FSections->Count() - 1 ? std::max(FWidths[i], all.right - x) : FWidths[i];
    TRect r = Rect(x, 0, x + w, all.bottom);
    RECT e = r;
    DrawEdge(c->Handle(), &e, BDR_RAISEDINNER | BDR_RAISEDOUTER, BF_RECT);
    // A clear brush keeps the text from painting a background over the face; it is set solid again
    // after the text.
    c->Brush()->SetStyle(bsClear);
    TRect inner = Rect(r.left + 2, r.top + 1, r.right - 2, r.bottom - 1);
    c->TextRect(inner, inner.left + 2, (r.top + r.bottom - c->TextHeight("Wg")) / 2, FSections->Strings(i));
    c->Brush()->SetStyle(bsSolid);
    x += w;
  }
  if (FBorderStyle == bsSingle) {
    // Drawn last, so the frame lies over the outer edges of the sections.
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(all);
  }
}

void THeader::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && FAllowResize) {
    // FSizing holds the section being sized, or -1 when the press was not on an edge.
    FSizing = EdgeAt(X);
    if (FSizing >= 0) {
      FSizingLeft = 0;
      // The left side of the section is the sum of the widths before it. With widths 50, 80 and
      // 60, sizing section 1 starts at 50, so the mouse at X = 150 makes it 100 wide.
      for (int i = 0; i < FSizing; ++i) FSizingLeft += FWidths[i];
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void THeader::MouseMove(TShiftState Shift, int X, int Y) {
  if (FSizing >= 0) {
    // Dragging left past the section's start stops at width 0. The width is stored before Sizing
    // is called, so a handler sees the new value.
    FWidths[FSizing] = std::max(0, X - FSizingLeft);
    Sizing(FSizing, FWidths[FSizing]);
    Invalidate();
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void THeader::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FSizing >= 0) {
    int section = FSizing;
    FWidths[section] = std::max(0, X - FSizingLeft);
    // Sizing ends before Sized is called, so a handler that causes more mouse messages does not
    // resize again; the local copy keeps the index for it.
    FSizing = -1;
    Invalidate();
    Sized(section, FWidths[section]);
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void THeader::WMSetCursor(TWMSetCursor& Message) {
  if (Message.HitTest == HTCLIENT && FAllowResize && Screen) {
    POINT p;
    // WM_SETCURSOR carries no mouse position, so it is asked for and converted to client
    // coordinates for EdgeAt.
    GetCursorPos(&p);
    TPoint pt = ScreenToClient(TPoint{p.x, p.y});
    if (FSizing >= 0 || EdgeAt(pt.x) >= 0) {
      ::SetCursor(Screen->Cursors(crHSplit));
      // Marks the message as handled, so the resize cursor is not replaced by the default one.
      Message.Result = 1;
      return;
    }
  }
  // Away from an edge the message is packed again for the base class, and its result is handed
  // back to the sender.
  TMessage m(WM_SETCURSOR, reinterpret_cast<WPARAM>(Message.CursorWnd),
             MAKELPARAM(static_cast<WORD>(Message.HitTest), Message.MouseMsg));
  TCustomControl::Dispatch(m);
  Message.Result = m.Result;
}
