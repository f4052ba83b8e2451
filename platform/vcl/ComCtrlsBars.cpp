/*
 * Keeps the settings of four Windows common controls in fields and carries them to the native
 * windows as style flags and messages. Setters store the value and message the window only if it
 * exists; CreateParams turns fields into styles and CreateWnd sends the rest, so a control can be
 * set up before its window is made and rebuilt later. Settings that are window styles go through
 * RecreateWnd. Scroll messages bring user input back, refresh the cached position and raise the
 * events. Panel edits travel from the item through its collection to the bar.
 */
#include "vcl/ComCtrlsBars.h"

#include <algorithm>
#include <vector>

#include "BarsNativeMouse.h"
#include "comctl/CommCtrl.h"
#include "comctl/ProgressApi.h"
#include "comctl/StatusBarApi.h"
#include "comctl/TrackBarApi.h"
#include "comctl/UpDownApi.h"

// ---------------------------------------------------------------------------
// TStatusPanel

QUILLA_PUBLISHED(TStatusPanel,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taLeftJustify),
  Property("Bevel", &Self::Bevel, &Self::SetBevel).Default(pbLowered),
  Property("Style", &Self::Style, &Self::SetStyle).Default(psText),
  Property("Text", &Self::Text, &Self::SetText),
  Property("Width", &Self::Width, &Self::SetWidth))

// Joins the collection only once its own fields are set: joining makes the
// bar read the panels.
TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(nullptr) { SetCollection(Collection); }

// Copies the fields directly instead of through the setters, so the collection is told once and
// not up to five times. A source of another type, or null, goes on to the base class.
void TStatusPanel::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TStatusPanel*>(Source)) {
    FAlignment = p->FAlignment;
    FBevel = p->FBevel;
    FStyle = p->FStyle;
    FText = p->FText;
    FWidth = p->FWidth;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

// A panel without text is listed under the name the base class gives it.
String TStatusPanel::DisplayName() const { return FText.empty() ? TCollectionItem::DisplayName() : FText; }

// An equal value returns early and spares the bar a message. Changed(false) reports this item
// alone, so TStatusPanels::Update resends a single part.
void TStatusPanel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
  if (FBevel == Value) return;
  FBevel = Value;
  Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed(false);
}

void TStatusPanel::SetText(const String& Value) {
  if (FText == Value) return;
  FText = Value;
  Changed(false);
}

// With three panels of 50, making the first one 80 moves the right edge of the second from 100 to
// 130. One part cannot be resent alone then, so the change is reported for the whole collection.
void TStatusPanel::SetWidth(int Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  Changed(true);  // the panels after it move
}

// ---------------------------------------------------------------------------
// TStatusPanels

QUILLA_PUBLISHED(TStatusPanels)

TStatusPanels::TStatusPanels(TStatusBar* StatusBar) : TCollection(classid(TStatusPanel)), FStatusBar(StatusBar) {}

TPersistent* TStatusPanels::GetOwner() const { return FStatusBar; }

// A null Item means that several panels may have changed, so all part edges are worked out again.
// Otherwise the item's current index picks the one part to resend.
void TStatusPanels::Update(TCollectionItem* Item) {
  if (Item)
    FStatusBar->UpdatePanel(Item->Index());
  else
    FStatusBar->UpdatePanels();
}

// ---------------------------------------------------------------------------
// TStatusBar

QUILLA_PUBLISHED(TStatusBar,
  Republish("Align").Default(alBottom),
  Property("Panels", &Self::Panels, &Self::SetPanels),
  Property("SimplePanel", &Self::SimplePanel, &Self::SetSimplePanel).Default(false),
  Property("SimpleText", &Self::SimpleText, &Self::SetSimpleText),
  Property("SizeGrip", &Self::SizeGrip, &Self::SetSizeGrip).Default(true),
  Property("OnDrawPanel", &Self::OnDrawPanel))

TStatusBar::TStatusBar(TComponent* AOwner)
    : TWinControl(AOwner), FPanels(std::make_unique<TStatusPanels>(this)), FCanvas(std::make_unique<TCanvas>()) {
  // Replaces the whole style set, so nothing the base constructor put into it remains.
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  SetColor(clBtnFace);
  SetBounds(0, 0, 200, 19);
  SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::CreateParams(TCreateParams& Params) {
  // The common control classes must be registered before CreateSubClass refers to one by name.
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, STATUSCLASSNAME);
  // The class library places the bar (Align); the window must not move itself.
  Params.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE;
  // A grip only where it can size something: a sizeable top-level window.
  HWND top = Params.WndParent ? GetAncestor(Params.WndParent, GA_ROOT) : nullptr;
  if (FSizeGrip && top && (GetWindowLong(top, GWL_STYLE) & WS_THICKFRAME)) Params.Style |= SBARS_SIZEGRIP;
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
  Params.WindowClass.style |= CS_HREDRAW | CS_VREDRAW;
}

// A new window knows nothing of the fields, so colour, parts and texts are sent each time one is
// made. The two default colours are not sent, which leaves the window its own background.
void TStatusBar::CreateWnd() {
  TWinControl::CreateWnd();
  if (FColor != clBtnFace && FColor != clDefault)
    SendMessage(FHandle, SB_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(FColor)));
  UpdatePanels();
}

// Resends all the window holds for the panels. The parts are set before the texts, since a text
// can only go to a part that exists. Without a window nothing happens, as CreateWnd calls this
// later.
void TStatusBar::UpdatePanels() {
  if (!HandleAllocated()) return;
  SendMessage(FHandle, SB_SIMPLE, FSimplePanel ? TRUE : FALSE, 0);
  SendMessage(FHandle, SB_SETTEXT, SB_SIMPLEID | SBT_NOBORDERS, reinterpret_cast<LPARAM>(FSimpleText.c_str()));
  int count = FPanels->Count();
  // SB_SETPARTS wants right edges, not widths: panels 50, 80 and 50 wide give 50, 130 and -1,
  // where -1 reaches to the right end of the window.
  std::vector<int> edges;
  int x = 0;
  for (int i = 0; i < count; ++i) {
    x += FPanels->Items(i)->Width();
    edges.push_back(i + 1 < count ? x : -1);  // the last panel takes what is left
  }
  // With no panels the bar still gets one part across its full width; the empty borderless text
  // sent below keeps it plain.
  if (edges.empty()) edges.push_back(-1);
  // The window holds at most 256 parts; more panels than that are not shown.
  SendMessage(FHandle, SB_SETPARTS, std::min<std::size_t>(edges.size(), 256), reinterpret_cast<LPARAM>(edges.data()));
  if (count == 0) SendMessage(FHandle, SB_SETTEXT, 0 | SBT_NOBORDERS, reinterpret_cast<LPARAM>(""));
  for (int i = 0; i < count && i < 256; ++i) UpdatePanel(i);
}

void TStatusBar::UpdatePanel(int Index) {
  // The part number shares the WPARAM with the drawing flags and has only the low byte. An index
  // of 256 would already set the bit of SBT_NOBORDERS, hence the upper limit.
  if (!HandleAllocated() || Index < 0 || Index >= FPanels->Count() || Index >= 256) return;
  TStatusPanel* p = FPanels->Items(Index);
  // No flag means the sunken border, so pbLowered needs no line here.
  UINT type = 0;
  if (p->Bevel() == pbNone) type |= SBT_NOBORDERS;
  if (p->Bevel() == pbRaised) type |= SBT_POPOUT;
  if (p->Style() == psOwnerDraw) {
    // An owner-drawn part gets the panel pointer in place of a text. The window then asks for the
    // drawing, which arrives in CNDrawItem.
    SendMessage(FHandle, SB_SETTEXT, static_cast<WPARAM>(Index) | type | SBT_OWNERDRAW, reinterpret_cast<LPARAM>(p));
    return;
  }
  // Tabs in the text pick the part's alignment; a tab typed in the text
  // itself would move it, so those become spaces.
  String text = p->Text();
  // Must run before the alignment tabs are put in front, or it would turn those into spaces too. A
  // centred text of A, tab, B is sent as tab, A, space, B.
  std::replace(text.begin(), text.end(), '\t', ' ');
  if (p->Alignment() == taCenter) text = "\t" + text;
  if (p->Alignment() == taRightJustify) text = "\t\t" + text;
  SendMessage(FHandle, SB_SETTEXT, static_cast<WPARAM>(Index) | type, reinterpret_cast<LPARAM>(text.c_str()));
}

// The window keeps the simple text apart from the part texts, so switching the mode needs no text
// to be sent again.
void TStatusBar::SetSimplePanel(bool Value) {
  if (FSimplePanel == Value) return;
  FSimplePanel = Value;
  if (HandleAllocated()) SendMessage(FHandle, SB_SIMPLE, Value ? TRUE : FALSE, 0);
}

// The text is sent even while the panels are showing; it waits under SB_SIMPLEID until the simple
// mode is switched on.
void TStatusBar::SetSimpleText(const String& Value) {
  if (FSimpleText == Value) return;
  FSimpleText = Value;
  if (HandleAllocated())
    SendMessage(FHandle, SB_SETTEXT, SB_SIMPLEID | SBT_NOBORDERS, reinterpret_cast<LPARAM>(FSimpleText.c_str()));
}

// CreateParams decides on the grip when the window is made, so a live window has to be rebuilt.
void TStatusBar::SetSizeGrip(bool Value) {
  if (FSizeGrip == Value) return;
  FSizeGrip = Value;
  if (HandleAllocated()) RecreateWnd();
}

// In simple mode Index is ignored and the single simple part is measured. The rectangle starts as
// zeros, so it stays empty if the window does not fill it in.
TRect TStatusBar::PanelRect(int Index) {
  RECT r{0, 0, 0, 0};
  SendMessage(Handle(), SB_GETRECT, static_cast<WPARAM>(FSimplePanel ? SB_SIMPLEID : Index), reinterpret_cast<LPARAM>(&r));
  return r;
}

// Without a handler the part is filled with the brush that CNDrawItem has just set up, so it shows
// as plain background.
void TStatusBar::DrawPanel(TStatusPanel* Panel, const TRect& Rect) {
  if (OnDrawPanel) {
    OnDrawPanel(this, Panel, Rect);
  } else {
    FCanvas->FillRect(Rect);
  }
}

// Lends the control's device context to FCanvas for the length of one drawing. The font and brush
// are set anew each time, so a handler starts from the bar's font and the button face colour,
// whatever the last handler left behind.
void TStatusBar::CNDrawItem(TMessage& Message) {
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
  int index = static_cast<int>(dis->itemID);
  // The part number comes from the window and may have no panel behind it, as with the single part
  // of a bar without panels.
  if (index < 0 || index >= FPanels->Count()) return;
  int saved = SaveDC(dis->hDC);
  FCanvas->SetHandle(dis->hDC);
  FCanvas->Font()->Assign(Font());
  FCanvas->Brush()->SetColor(clBtnFace);
  FCanvas->Brush()->SetStyle(bsSolid);
  DrawPanel(FPanels->Items(index), dis->rcItem);
  // The canvas lets go of the context before RestoreDC puts back the state saved above. The handle
  // belongs to the sender of the message and must not be kept after it.
  FCanvas->SetHandle(nullptr);
  RestoreDC(dis->hDC, saved);
  Message.Result = 1;
}

// Packs the cracked fields into a plain TMessage for the inherited dispatch and hands its result
// back. The whole bar is then repainted, because the last part stretches with the width.
void TStatusBar::WMSize(TWMSize& Message) {
  TMessage m(Message.Msg, Message.SizeType, MAKELPARAM(Message.Width, Message.Height));
  TWinControl::Dispatch(m);
  Message.Result = m.Result;
  if (HandleAllocated()) InvalidateRect(FHandle, nullptr, TRUE);
}

// ---------------------------------------------------------------------------
// TProgressBar

QUILLA_PUBLISHED(TProgressBar,
  Property("Min", &Self::Min, &Self::SetMin).Default(0),
  Property("Max", &Self::Max, &Self::SetMax).Default(100),
  Property("Orientation", &Self::Orientation, &Self::SetOrientation).Default(pbHorizontal),
  Property("Position", &Self::Position, &Self::SetPosition).Default(0),
  Property("Smooth", &Self::Smooth, &Self::SetSmooth).Default(false),
  Property("Step", &Self::Step, &Self::SetStep).Default(10))

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 150, 16);
}

void TProgressBar::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, PROGRESS_CLASS);
  // Both flags are read when the window is made, which is why SetSmooth and SetOrientation rebuild
  // it.
  if (FSmooth) Params.Style |= PBS_SMOOTH;
  if (FOrientation == pbVertical) Params.Style |= PBS_VERTICAL;
}

// The range goes first because the window limits a position to its current range. A new bar has 0
// to 100, so a position of 500 out of 1000 would be cut to 100 if it were sent before the range.
void TProgressBar::CreateWnd() {
  TWinControl::CreateWnd();
  SendMessage(FHandle, PBM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
  SendMessage(FHandle, PBM_SETSTEP, static_cast<WPARAM>(FStep), 0);
  SendMessage(FHandle, PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
}

void TProgressBar::SetMin(int Value) {
  if (FMin == Value) return;
  FMin = Value;
  // std::clamp needs its lower bound first, and nothing here stops Min from being above Max, so
  // the two ends are put in order. With Max at 100, raising Min from 0 to 20 moves a position of 5
  // to 20.
  FPosition = std::clamp(FPosition, std::min(FMin, FMax), std::max(FMin, FMax));
  if (HandleAllocated()) SendMessage(FHandle, PBM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
}

void TProgressBar::SetMax(int Value) {
  if (FMax == Value) return;
  FMax = Value;
  FPosition = std::clamp(FPosition, std::min(FMin, FMax), std::max(FMin, FMax));
  if (HandleAllocated()) SendMessage(FHandle, PBM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
}

// While a window exists its value counts and the field is only refreshed from it; without one the
// field is the answer.
int TProgressBar::Position() {
  if (HandleAllocated()) FPosition = static_cast<int>(SendMessage(FHandle, PBM_GETPOS, 0, 0));
  return FPosition;
}

void TProgressBar::SetPosition(int Value) {
  // While loading, Min and Max may come after Position: keep it as read.
  if (ComponentState().Contains(csLoading))
    FPosition = Value;
  else
    FPosition = std::clamp(Value, std::min(FMin, FMax), std::max(FMin, FMax));
  if (HandleAllocated()) SendMessage(FHandle, PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
}

void TProgressBar::SetStep(int Value) {
  FStep = Value;
  if (HandleAllocated()) SendMessage(FHandle, PBM_SETSTEP, static_cast<WPARAM>(FStep), 0);
}

void TProgressBar::SetSmooth(bool Value) {
  if (FSmooth == Value) return;
  FSmooth = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TProgressBar::SetOrientation(TProgressBarOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  if (HandleAllocated()) RecreateWnd();
}

// With a window the control does the step and the restart itself, and the result is read back into
// the field.
void TProgressBar::StepIt() {
  if (HandleAllocated()) {
    SendMessage(FHandle, PBM_STEPIT, 0, 0);
    FPosition = static_cast<int>(SendMessage(FHandle, PBM_GETPOS, 0, 0));
    return;
  }
  // Does the restart by hand when there is no window: at 95 with Step 10 and a range of 0 to 100,
  // next is 105, which is 5 past the end, so the bar goes to 5. The lower limit of 1 avoids a
  // division by zero when Min equals Max.
  int next = FPosition + FStep;
  if (next > FMax) next = FMin + (next - FMax) % std::max(1, FMax - FMin);
  SetPosition(next);
}

// Starts from the refreshed position and stops at the ends instead of starting over: 95 plus 10
// gives 100.
void TProgressBar::StepBy(int Delta) { SetPosition(Position() + Delta); }

// ---------------------------------------------------------------------------
// TTrackBar

QUILLA_PUBLISHED(TTrackBar,
  Property("Frequency", &Self::Frequency, &Self::SetFrequency).Default(1),
  Property("LineSize", &Self::LineSize, &Self::SetLineSize).Default(1),
  Property("Max", &Self::Max, &Self::SetMax).Default(10),
  Property("Min", &Self::Min, &Self::SetMin).Default(0),
  Property("Orientation", &Self::Orientation, &Self::SetOrientation).Default(trHorizontal),
  Property("PageSize", &Self::PageSize, &Self::SetPageSize).Default(2),
  Property("Position", &Self::Position, &Self::SetPosition).Default(0),
  Property("SelEnd", &Self::SelEnd, &Self::SetSelEnd).Default(0),
  Property("SelStart", &Self::SelStart, &Self::SetSelStart).Default(0),
  Property("SliderVisible", &Self::SliderVisible, &Self::SetSliderVisible).Default(true),
  Property("ThumbLength", &Self::ThumbLength, &Self::SetThumbLength).Default(20),
  Property("TickMarks", &Self::TickMarks, &Self::SetTickMarks).Default(tmBottomRight),
  Property("TickStyle", &Self::TickStyle, &Self::SetTickStyle).Default(tsAuto),
  Property("OnChange", &Self::OnChange))

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) {
  SetBounds(0, 0, 150, 45);
  SetTabStop(true);
}

void TTrackBar::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, TRACKBAR_CLASS);
  // The tsManual and tmBottomRight settings add no flag, as they are what the control does by
  // default.
  if (FOrientation == trVertical) Params.Style |= TBS_VERT;
  if (FTickStyle == tsNone) Params.Style |= TBS_NOTICKS;
  if (FTickStyle == tsAuto) Params.Style |= TBS_AUTOTICKS;
  if (FTickMarks == tmTopLeft) Params.Style |= TBS_TOP;
  if (FTickMarks == tmBoth) Params.Style |= TBS_BOTH;
  if (!FSliderVisible) Params.Style |= TBS_NOTHUMB;
  // Without these two styles the window would ignore the selection messages and the thumb length
  // sent in CreateWnd.
  Params.Style |= TBS_ENABLESELRANGE | TBS_FIXEDLENGTH;
}

// The range is sent before the position, which the window would otherwise cut to its initial
// range. Redrawing is held back with FALSE until the last message asks for it.
void TTrackBar::CreateWnd() {
  TWinControl::CreateWnd();
  SendMessage(FHandle, TBM_SETRANGEMIN, FALSE, FMin);
  SendMessage(FHandle, TBM_SETRANGEMAX, FALSE, FMax);
  SendMessage(FHandle, TBM_SETTICFREQ, static_cast<WPARAM>(FFrequency), 0);
  SendMessage(FHandle, TBM_SETLINESIZE, 0, FLineSize);
  SendMessage(FHandle, TBM_SETPAGESIZE, 0, FPageSize);
  SendMessage(FHandle, TBM_SETTHUMBLENGTH, static_cast<WPARAM>(FThumbLength), 0);
  // Equal ends, as in the default, mean that there is no selection to show.
  if (FSelEnd > FSelStart) SendMessage(FHandle, TBM_SETSEL, FALSE, MAKELPARAM(FSelStart, FSelEnd));
  SendMessage(FHandle, TBM_SETPOS, TRUE, FPosition);
}

// Keeps Min at or below Max by pushing Max along, which the clamp relies on: with 0 to 10, a Min
// of 20 makes Max and the position 20 as well. During loading the position is left alone, since
// its range may still be incomplete. Both ends are sent because both may have moved, and only the
// second message redraws.
void TTrackBar::SetMin(int Value) {
  if (FMin == Value) return;
  FMin = Value;
  if (FMax < FMin) FMax = FMin;
  if (!ComponentState().Contains(csLoading)) FPosition = std::clamp(FPosition, FMin, FMax);
  if (HandleAllocated()) {
    SendMessage(FHandle, TBM_SETRANGEMAX, FALSE, FMax);
    SendMessage(FHandle, TBM_SETRANGEMIN, TRUE, FMin);
  }
}

// Mirror of SetMin: a Max below Min pulls Min down with it.
void TTrackBar::SetMax(int Value) {
  if (FMax == Value) return;
  FMax = Value;
  if (FMin > FMax) FMin = FMax;
  if (!ComponentState().Contains(csLoading)) FPosition = std::clamp(FPosition, FMin, FMax);
  if (HandleAllocated()) {
    SendMessage(FHandle, TBM_SETRANGEMIN, FALSE, FMin);
    SendMessage(FHandle, TBM_SETRANGEMAX, TRUE, FMax);
  }
}

int TTrackBar::Position() {
  if (HandleAllocated()) FPosition = static_cast<int>(SendMessage(FHandle, TBM_GETPOS, 0, 0));
  return FPosition;
}

// Position() is asked before the field is overwritten, so the comparison is with what the window
// shows now. TBM_SETPOS sends no scroll message, so Changed is called from here, after field and
// window agree, and a handler reads the new value. Loading raises no event.
void TTrackBar::SetPosition(int Value) {
  int next = ComponentState().Contains(csLoading) ? Value : std::clamp(Value, FMin, FMax);
  bool changed = next != Position();
  FPosition = next;
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETPOS, TRUE, FPosition);
  if (changed && !ComponentState().Contains(csLoading)) Changed();
}

void TTrackBar::SetFrequency(int Value) {
  FFrequency = Value;
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETTICFREQ, static_cast<WPARAM>(Value), 0);
}

void TTrackBar::SetLineSize(int Value) {
  FLineSize = Value;
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETLINESIZE, 0, Value);
}

void TTrackBar::SetPageSize(int Value) {
  FPageSize = Value;
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETPAGESIZE, 0, Value);
}

void TTrackBar::SetSelStart(int Value) {
  FSelStart = Value;
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETSELSTART, TRUE, Value);
}

void TTrackBar::SetSelEnd(int Value) {
  FSelEnd = Value;
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETSELEND, TRUE, Value);
}

void TTrackBar::SetThumbLength(int Value) {
  FThumbLength = Value;
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETTHUMBLENGTH, static_cast<WPARAM>(Value), 0);
}

// The bounds are swapped before the window is rebuilt, so a bar of 150 by 45 is made anew as 45 by
// 150. Loading skips the swap, because the stored bounds already fit the orientation.
void TTrackBar::SetOrientation(TTrackBarOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  // A turned bar keeps its place and swaps width and height.
  if (!ComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  if (HandleAllocated()) RecreateWnd();
}

void TTrackBar::SetTickMarks(TTickMark Value) {
  if (FTickMarks == Value) return;
  FTickMarks = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TTrackBar::SetTickStyle(TTickStyle Value) {
  if (FTickStyle == Value) return;
  FTickStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TTrackBar::SetSliderVisible(bool Value) {
  if (FSliderVisible == Value) return;
  FSliderVisible = Value;
  if (HandleAllocated()) RecreateWnd();
}

// The tick is held by the window alone, with no field behind it, so a tick is set after the window
// is made and again after a rebuild.
void TTrackBar::SetTick(int Value) {
  if (HandleAllocated()) SendMessage(FHandle, TBM_SETTIC, 0, Value);
}

void TTrackBar::Changed() {
  if (OnChange) OnChange(this);
}

// Compares the cached position with the window's. One drag sends several scroll messages,
// including a final one at the same place; moving from 3 to 4 raises OnChange once, as the next
// message finds 4 in both.
void TTrackBar::CNScroll(TMessage& Message) {
  int old = FPosition;
  int now = Position();
  if (now != old) Changed();
  Message.Result = 0;
}

// ---------------------------------------------------------------------------
// TUpDown

QUILLA_PUBLISHED(TUpDown,
  Property("AlignButton", &Self::AlignButton, &Self::SetAlignButton).Default(udRight),
  Property("ArrowKeys", &Self::ArrowKeys, &Self::SetArrowKeys).Default(true),
  Property("Associate", &Self::Associate, &Self::SetAssociate),
  Property("Increment", &Self::Increment, &Self::SetIncrement).Default(1),
  Property("Max", &Self::Max, &Self::SetMax).Default(100),
  Property("Min", &Self::Min, &Self::SetMin).Default(0),
  Property("Orientation", &Self::Orientation, &Self::SetOrientation).Default(udVertical),
  Property("Position", &Self::Position, &Self::SetPosition).Default(0),
  Property("Thousands", &Self::Thousands, &Self::SetThousands).Default(true),
  Property("Wrap", &Self::Wrap, &Self::SetWrap).Default(false),
  Property("OnChanging", &Self::OnChanging),
  Property("OnClick", &Self::OnClick))

TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner) {
  // As wide as a vertical scroll bar and as high as two of its arrow buttons.
  SetBounds(0, 0, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYVSCROLL) * 2);
  // Without double clicks, two quick presses on an arrow count as two clicks.
  FControlStyle = FControlStyle - TControlStyle{csDoubleClicks};
}

void TUpDown::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, UPDOWN_CLASS);
  // Makes the control write its position into the associate's text by itself. Further down, the
  // thousands flag works the other way round: the style is set when the separators are not wanted.
  Params.Style |= UDS_SETBUDDYINT;
  if (FAlignButton == udRight) Params.Style |= UDS_ALIGNRIGHT;
  if (FAlignButton == udLeft) Params.Style |= UDS_ALIGNLEFT;
  if (FOrientation == udHorizontal) Params.Style |= UDS_HORZ;
  if (FArrowKeys) Params.Style |= UDS_ARROWKEYS;
  if (!FThousands) Params.Style |= UDS_NOTHOUSANDS;
  if (FWrap) Params.Style |= UDS_WRAP;
}

// Sends range and speed together and checks for the window itself, so the setters can call it at
// any time.
void TUpDown::SendRange() {
  if (!HandleAllocated()) return;
  SendMessage(FHandle, UDM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
  // The first number is the seconds an arrow has been held, the second the step from then on. With
  // an Increment of 2 the steps are 2 at once, 10 after two seconds and 40 after five.
  UDACCEL accel[3] = {{0, static_cast<UINT>(FIncrement)},
                      {2, static_cast<UINT>(FIncrement * 5)},
                      {5, static_cast<UINT>(FIncrement * 20)}};
  SendMessage(FHandle, UDM_SETACCEL, 3, reinterpret_cast<LPARAM>(accel));
}

void TUpDown::CreateWnd() {
  TWinControl::CreateWnd();
  SendRange();
  SendMessage(FHandle, UDM_SETPOS32, 0, FPosition);
  if (FAssociate) {
    SendMessage(FHandle, UDM_SETBUDDY, reinterpret_cast<WPARAM>(FAssociate->Handle()), 0);
    // The window moved beside its buddy; the control follows.
    RECT r;
    GetWindowRect(FHandle, &r);
    // The rectangle comes in screen coordinates; passing it as two points converts both corners to
    // the parent's coordinates. The fields are written directly because the window already stands
    // there.
    MapWindowPoints(nullptr, GetParent(FHandle), reinterpret_cast<POINT*>(&r), 2);
    FLeft = r.left;
    FTop = r.top;
    FWidth = r.right - r.left;
    FHeight = r.bottom - r.top;
  }
}

// The old associate is released in full, its notification and its tie to the window, before the
// new one is stored. Null just detaches.
void TUpDown::SetAssociate(TWinControl* Value) {
  if (Value == this) throw EInvalidOperation("An up-down control cannot be its own associate");
  if (FAssociate == Value) return;
  if (FAssociate) {
    FAssociate->RemoveFreeNotification(this);
    if (HandleAllocated()) SendMessage(FHandle, UDM_SETBUDDY, 0, 0);
  }
  FAssociate = Value;
  if (!FAssociate) return;
  // Asks to be told when the associate is destroyed; Notification then clears the pointer.
  FAssociate->FreeNotification(this);
  if (ComponentState().Contains(csLoading)) return;  // attached when the window is made
  if (HandleAllocated() && FAssociate->Parent()) {
    SendMessage(FHandle, UDM_SETBUDDY, reinterpret_cast<WPARAM>(FAssociate->Handle()), 0);
    // Sent again now that there is a buddy, so that its text shows the position.
    SendMessage(FHandle, UDM_SETPOS32, 0, FPosition);
    // Follow where the window placed itself and its buddy.
    RECT r;
    GetWindowRect(FHandle, &r);
    MapWindowPoints(nullptr, GetParent(FHandle), reinterpret_cast<POINT*>(&r), 2);
    SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // The buddy gave up some of its width to the arrows, so its object has to take over the new
    // bounds too.
    RECT b;
    GetWindowRect(FAssociate->Handle(), &b);
    MapWindowPoints(nullptr, GetParent(FAssociate->Handle()), reinterpret_cast<POINT*>(&b), 2);
    FAssociate->SetBounds(b.left, b.top, b.right - b.left, b.bottom - b.top);
  }
}

// Runs when the associate is destroyed first. Clearing the pointer here keeps the later calls from
// using a dead object.
void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FAssociate) {
    FAssociate = nullptr;
    if (HandleAllocated()) SendMessage(FHandle, UDM_SETBUDDY, 0, 0);
  }
}

// Min may lie above Max, which reverses the direction of the arrows, so the ends are put in order
// for the clamp only and sent as they are.
void TUpDown::SetMin(int Value) {
  if (FMin == Value) return;
  FMin = Value;
  if (!ComponentState().Contains(csLoading)) FPosition = std::clamp(FPosition, std::min(FMin, FMax), std::max(FMin, FMax));
  SendRange();
}

void TUpDown::SetMax(int Value) {
  if (FMax == Value) return;
  FMax = Value;
  if (!ComponentState().Contains(csLoading)) FPosition = std::clamp(FPosition, std::min(FMin, FMax), std::max(FMin, FMax));
  SendRange();
}

void TUpDown::SetIncrement(int Value) {
  if (FIncrement == Value) return;
  FIncrement = Value;
  SendRange();
}

// The window takes the number from its buddy's text, so a value typed there is picked up here as
// well.
int TUpDown::Position() {
  if (HandleAllocated()) FPosition = static_cast<int>(SendMessage(FHandle, UDM_GETPOS32, 0, 0));
  return FPosition;
}

void TUpDown::SetPosition(int Value) {
  FPosition = ComponentState().Contains(csLoading) ? Value
                                                   : std::clamp(Value, std::min(FMin, FMax), std::max(FMin, FMax));
  if (HandleAllocated()) SendMessage(FHandle, UDM_SETPOS32, 0, FPosition);
}

void TUpDown::SetAlignButton(TUDAlignButton Value) {
  if (FAlignButton == Value) return;
  FAlignButton = Value;
  if (HandleAllocated()) RecreateWnd();
}

// As in the track bar, the bounds are turned before the rebuild and left alone during loading.
void TUpDown::SetOrientation(TUDOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  if (!ComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  if (HandleAllocated()) RecreateWnd();
}

void TUpDown::SetArrowKeys(bool Value) {
  if (FArrowKeys == Value) return;
  FArrowKeys = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TUpDown::SetThousands(bool Value) {
  if (FThousands == Value) return;
  FThousands = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TUpDown::SetWrap(bool Value) {
  if (FWrap == Value) return;
  FWrap = Value;
  if (HandleAllocated()) RecreateWnd();
}

// Without a handler the change is allowed; a handler refuses it by setting its argument to false.
bool TUpDown::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TUpDown::Click(TUDBtnType Button) {
  if (OnClick) OnClick(this, Button);
}

// UDN_DELTAPOS comes before the position changes, and a result of 1 stops the change. The delta is
// kept because CNScroll, which runs after the change, is not given it.
void TUpDown::CNNotify(TWMNotify& Message) {
  if (Message.NMHdr->code == UDN_DELTAPOS) {
    auto* nm = reinterpret_cast<NMUPDOWN*>(Message.NMHdr);
    FLastDelta = nm->iDelta;
    Message.Result = CanChange() ? 0 : 1;
  }
}

// Raises OnClick after the position has changed; the closing scroll message with another code is
// ignored. The delta tells the arrow better than the positions do: with Wrap, the up arrow takes
// 100 to 0, yet a delta of 1 still gives btNext. When Max is below Min the up arrow has a negative
// delta, and comparing the two signs still gives btNext.
void TUpDown::CNScroll(TMessage& Message) {
  if (LOWORD(Message.WParam) == SB_THUMBPOSITION) {
    int old = FPosition;
    int now = static_cast<int>(SendMessage(FHandle, UDM_GETPOS32, 0, 0));
    FPosition = now;
    // The arrow that was pressed: up (or right) moves towards Max.
    bool next = FLastDelta != 0 ? ((FLastDelta > 0) == (FMax >= FMin)) : now > old;
    Click(next ? btNext : btPrev);
  }
  Message.Result = 0;
}

// Hands each message to BarsMouseWndProc along with the inherited procedure as a callback, so the
// base class sees it only when that function calls back. The lambda captures by reference and must
// not outlive the call.
void TStatusBar::WndProc(TMessage& Message) {
  BarsMouseWndProc(this, Message, [&] { TWinControl::WndProc(Message); });
}

// Reports the message to BarsNoteDefault before the inherited default handling runs; the track bar
// and the up-down do the same.
void TStatusBar::DefaultHandler(TMessage& Message) {
  BarsNoteDefault(Message);
  TWinControl::DefaultHandler(Message);
}

void TTrackBar::WndProc(TMessage& Message) {
  BarsMouseWndProc(this, Message, [&] { TWinControl::WndProc(Message); });
}

void TTrackBar::DefaultHandler(TMessage& Message) {
  BarsNoteDefault(Message);
  TWinControl::DefaultHandler(Message);
}

void TUpDown::WndProc(TMessage& Message) {
  BarsMouseWndProc(this, Message, [&] { TWinControl::WndProc(Message); });
}

void TUpDown::DefaultHandler(TMessage& Message) {
  BarsNoteDefault(Message);
  TWinControl::DefaultHandler(Message);
}
