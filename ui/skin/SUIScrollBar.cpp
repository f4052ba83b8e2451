/*
 * Joins a track and two arrow buttons into one scroll bar. Range, position and page size are held
 * by the track alone; arrow steps are written to it, and its change notification is passed on as
 * the bar's own OnChange. A change of style, theme or orientation runs LoadPictures and then
 * Layout, which ends in BuildThumb. That order matters: the pictures set the button sizes, the
 * buttons set the bar's thickness and the track's length, and the track's length can set the
 * thumb's.
 */
#include "SUIScrollBar.h"

#include <algorithm>

#include "SUI2Define.h"
#include "SUIMgr.h"
#include "SUIPublic.h"

QUILLA_PUBLISHED(TsuiScrollBar,
  Property("Max", &Self::Max, &Self::SetMax).Default(100),
  Property("Min", &Self::Min, &Self::SetMin).Default(0),
  Property("Position", &Self::Position, &Self::SetPosition).Default(0),
  Property("PageSize", &Self::PageSize, &Self::SetPageSize).Default(2),
  Property("LargeChange", &Self::LargeChange, &Self::SetLargeChange).Stored(false),
  Property("SmallChange", &Self::SmallChange, &Self::SetSmallChange).Default(1),
  Property("LineButton", &Self::LineButton, &Self::SetLineButton).Default(0),
  Property("Orientation", &Self::Orientation, &Self::SetOrientation).Default(suiHorizontal),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("OnChange", &Self::OnChange))

TsuiScrollBar::TsuiScrollBar(TComponent* AOwner)
    : TCustomPanel(AOwner),
      FThumb1(std::make_shared<TBitmap>()),
      FThumb2(std::make_shared<TBitmap>()),
      FThumb3(std::make_shared<TBitmap>()) {
  FControlStyle.Exclude(csAcceptsControls);
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  FTrack = new TsuiScrollTrackBar(this);
  FTrack->SetParent(this);
  FTrack->SetShowTick(false);
  FTrack->SetTabStop(false);
  FTrack->SetTransparent(false);
  FTrack->SetMax(100);
  FTrack->OnChange = TNotifyEvent(this, &TsuiScrollBar::TrackChange);
  FBtn1 = new TsuiImageButton(this);
  FBtn1->SetParent(this);
  FBtn1->SetTabStop(false);
  FBtn1->OnMouseDown = TMouseEvent(this, &TsuiScrollBar::FirstPressed);
  FBtn1->OnMouseContinuouslyDown = TNotifyEvent(this, &TsuiScrollBar::FirstRepeat);
  FBtn2 = new TsuiImageButton(this);
  FBtn2->SetParent(this);
  FBtn2->SetTabStop(false);
  FBtn2->OnMouseDown = TMouseEvent(this, &TsuiScrollBar::SecondPressed);
  FBtn2->OnMouseContinuouslyDown = TNotifyEvent(this, &TsuiScrollBar::SecondRepeat);
  // The three children must exist by now, since a size change can run Resize, and the Layout it
  // calls uses all of them.
  SetBounds(Left(), Top(), 185, 185);
  FUIStyle = GetOwnerUIStyle(AOwner);
  LoadPictures();
  Layout();
}

// The track is owned by the bar and is destroyed later, with the base class. Cutting the link
// first keeps a late change from calling into a bar that is already half gone.
TsuiScrollBar::~TsuiScrollBar() { FTrack->OnChange = TNotifyEvent(); }

void TsuiScrollBar::TrackChange(TObject* /*Sender*/) {
  if (OnChange) OnChange(this);
}

// Raises no event itself: OnChange comes only through TrackChange, when the track reports a
// change.
void TsuiScrollBar::SetPosition(int Value) {
  if (Value == FTrack->Position()) return;
  FTrack->SetPosition(Value);
}

// The thumb is rebuilt because, with no LineButton set, its length is a percentage taken from the
// page size.
void TsuiScrollBar::SetPageSize(int Value) {
  FTrack->SetPageSize(Value);
  BuildThumb();
}

// A press on an arrow moves one step at once; holding it repeats the step
// every 100 ms, so that a short click is never lost.
void TsuiScrollBar::FirstPressed(TObject* /*Sender*/, TMouseButton Button, TShiftState, int, int) {
  if (Button == mbLeft) FirstRepeat(nullptr);
}

void TsuiScrollBar::SecondPressed(TObject* /*Sender*/, TMouseButton Button, TShiftState, int, int) {
  if (Button == mbLeft) SecondRepeat(nullptr);
}

// Also called directly by the press handlers with a null sender, so the sender must stay unused.
// The new value goes to the track without a check against Min or Max here.
void TsuiScrollBar::FirstRepeat(TObject* /*Sender*/) { FTrack->SetPosition(FTrack->Position() - FSmallChange); }
void TsuiScrollBar::SecondRepeat(TObject* /*Sender*/) { FTrack->SetPosition(FTrack->Position() + FSmallChange); }

// A length greater than the track is ignored and the old one kept: with a track of 153 pixels, 160
// changes nothing. Zero goes back to a thumb sized by the page.
void TsuiScrollBar::SetLineButton(int Value) {
  if (Value == FLineButton) return;
  if (Value > TrackLength()) return;
  FLineButton = Value;
  BuildThumb();
}

void TsuiScrollBar::SetOrientation(TsuiProgressBarOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  // Turning the bar swaps its sides, so 185 x 16 becomes 16 x 185. While loading, the stored
  // bounds already belong to the stored orientation and must not be swapped.
  if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Height(), Width());
  // SetBounds may already have run Layout with the pictures of the old direction, so both steps
  // follow here again.
  LoadPictures();
  Layout();
}

// An unchanged value is not skipped, because SetFileTheme passes the current style again just to
// have the pictures reloaded.
void TsuiScrollBar::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  LoadPictures();
  Layout();
}

void TsuiScrollBar::SetFileTheme(TsuiFileTheme* Value) {
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  SetUIStyle(FUIStyle);
}

void TsuiScrollBar::Notification(TComponent* AComponent, TOperation Operation) {
  // Worked out before the pointer is cleared, as the comparison could not succeed afterwards. The
  // pointer is cleared before SetUIStyle, so that LoadPictures cannot reach the theme being
  // destroyed.
  bool fileThemeGone = Operation == opRemove && AComponent && AComponent == FFileTheme;
  if (fileThemeGone) FFileTheme = nullptr;
  TCustomPanel::Notification(AComponent, Operation);
  if (fileThemeGone) SetUIStyle(DeepBlue);
}

void TsuiScrollBar::SetThumbShown(bool Value) { FTrack->Slider()->SetVisible(Value); }

// Loads thumb parts and buttons either from the skin file, as shared pictures, or from the
// built-in style, as the bar's own. Each branch clears the kind of button picture the other one
// sets, so a button does not keep both. The buttons are sized here but placed only by Layout,
// which has to follow.
void TsuiScrollBar::LoadPictures() {
  TsuiUIStyle style = DeepBlue;
  const bool horizontal = FOrientation == suiHorizontal;
  if (UsesFileTheme(FFileTheme, FUIStyle, style)) {
    // The skin's pictures, cut and turned once for every control of the
    // file theme: the thumb's parts come from the picture turned left, the
    // buttons' are turned left on a horizontal bar.
    using TTurn = TsuiFileTheme::TTurn;
    SetColor(FFileTheme->GetColor(SKIN2_SCROLLBARCOLOR));
    // A picture the skin lacks becomes an empty bitmap instead of null, so the sizes can be read
    // below without a check.
    auto part = [this](int Index, int Frame, TTurn Before, TTurn After) {
      std::shared_ptr<TBitmap> p = FFileTheme->SharedPicture(Index, Frame, 3, pfDevice, Before, After);
      return p ? p : std::make_shared<TBitmap>();
    };
    // On a vertical bar the right turn after cutting undoes the left turn before it, so the parts
    // end up in the skin's own direction.
    const TTurn thumbTurn = horizontal ? TTurn::None : TTurn::Right;
    FThumb1 = part(SKIN2_SCROLLBAR, 1, TTurn::Left, thumbTurn);
    FThumb2 = part(SKIN2_SCROLLBAR, 2, TTurn::Left, thumbTurn);
    FThumb3 = part(SKIN2_SCROLLBAR, 3, TTurn::Left, thumbTurn);
    const TTurn buttonTurn = horizontal ? TTurn::Left : TTurn::None;
    std::shared_ptr<TBitmap> up[3], down[3];
    for (int i = 0; i < 3; ++i) {
      up[i] = part(SKIN2_SCROLLBARUPBUTTON, i + 1, TTurn::None, buttonTurn);
      down[i] = part(SKIN2_SCROLLBARDOWNBUTTON, i + 1, TTurn::None, buttonTurn);
    }
    for (TsuiImageButton* b : {FBtn1, FBtn2}) {
      for (TPicture* p : {b->PicNormal(), b->PicMouseOn(), b->PicMouseDown()}) p->SetGraphic(nullptr);
    }
    FBtn1->SetSharedPictures(up[0], up[1], up[2]);
    FBtn2->SetSharedPictures(down[0], down[1], down[2]);
    // The normal picture gives the button its size; Layout later reads the bar's thickness from
    // it.
    FBtn1->SetBounds(FBtn1->Left(), FBtn1->Top(), up[0]->Width(), up[0]->Height());
    FBtn2->SetBounds(FBtn2->Left(), FBtn2->Top(), down[0]->Width(), down[0]->Height());
    Invalidate();
    return;
  }
  TBitmap normal1, over1, down1, normal2, over2, down2;
  SetColor(GetThemeColor(style, SUI_THEME_SCROLLBAR_BACKGROUND_COLOR));
  // The bar's own thumb: the parts shown before may be shared.
  FThumb1 = std::make_shared<TBitmap>();
  FThumb2 = std::make_shared<TBitmap>();
  FThumb3 = std::make_shared<TBitmap>();
  GetThemeBitmapPart(style, SUI_THEME_SCROLLBAR_SLIDER_IMAGE, FThumb1.get(), 1, 3);
  GetThemeBitmapPart(style, SUI_THEME_SCROLLBAR_SLIDER_IMAGE, FThumb2.get(), 2, 3);
  GetThemeBitmapPart(style, SUI_THEME_SCROLLBAR_SLIDER_IMAGE, FThumb3.get(), 3, 3);
  // The strip holds six frames: 1 to 3 are the first button's normal, hovered and pressed
  // pictures, 4 to 6 the second button's.
  GetThemeBitmapPart(style, SUI_THEME_SCROLLBAR_BUTTON_IMAGE, &normal1, 1, 6);
  GetThemeBitmapPart(style, SUI_THEME_SCROLLBAR_BUTTON_IMAGE, &over1, 2, 6);
  GetThemeBitmapPart(style, SUI_THEME_SCROLLBAR_BUTTON_IMAGE, &down1, 3, 6);
  GetThemeBitmapPart(style, SUI_THEME_SCROLLBAR_BUTTON_IMAGE, &normal2, 4, 6);
  GetThemeBitmapPart(style, SUI_THEME_SCROLLBAR_BUTTON_IMAGE, &over2, 5, 6);
  GetThemeBitmapPart(style, SUI_THEME_SCROLLBAR_BUTTON_IMAGE, &down2, 6, 6);
  // The built-in buttons are stored for a vertical bar and the slider for a horizontal one, so
  // just the set that does not match is turned. This has to come before the sizes are read below.
  if (horizontal) {
    for (TBitmap* b : {&normal1, &over1, &down1, &normal2, &over2, &down2}) RotateBitmapLeft(b);
  } else {
    for (TBitmap* b : {FThumb1.get(), FThumb2.get(), FThumb3.get()}) RotateBitmapRight(b);
  }
  FBtn1->SetSharedPictures(nullptr, nullptr, nullptr);
  FBtn2->SetSharedPictures(nullptr, nullptr, nullptr);
  FBtn1->PicNormal()->SetBitmap(&normal1);
  FBtn1->PicMouseOn()->SetBitmap(&over1);
  FBtn1->PicMouseDown()->SetBitmap(&down1);
  FBtn2->PicNormal()->SetBitmap(&normal2);
  FBtn2->PicMouseOn()->SetBitmap(&over2);
  FBtn2->PicMouseDown()->SetBitmap(&down2);
  FBtn1->SetBounds(FBtn1->Left(), FBtn1->Top(), normal1.Width(), normal1.Height());
  FBtn2->SetBounds(FBtn2->Left(), FBtn2->Top(), normal2.Width(), normal2.Height());
  Invalidate();
}

// Negative when the bar is shorter than its two buttons: a height of 20 with buttons of 16 gives
// -12. Layout and BuildThumb therefore raise it to 0.
int TsuiScrollBar::TrackLength() const {
  if (FOrientation == suiVertical) return Height() - FBtn1->Height() - FBtn2->Height();
  return Width() - FBtn1->Width() - FBtn2->Width();
}

void TsuiScrollBar::Layout() {
  // The SetBounds calls below can come back here through Resize; the flag ends that inner call at
  // once.
  if (FLayingOut) return;
  FLayingOut = true;
  FTrack->SetOrientation(FOrientation);
  if (Width() > 0 && Height() > 0) {
    if (FOrientation == suiVertical) {
      int w = FBtn1->Width();
      // The bar's thickness follows the button, whatever width was asked for; only its length is
      // free.
      SetBounds(Left(), Top(), w, Height());
      FBtn1->SetBounds(0, 0, FBtn1->Width(), FBtn1->Height());
      int length = std::max(0, TrackLength());
      FTrack->SetBounds(0, FBtn1->Height(), w, length);
      FBtn2->SetBounds(0, Height() - FBtn2->Height(), FBtn2->Width(), FBtn2->Height());
    } else {
      int h = FBtn1->Height();
      SetBounds(Left(), Top(), Width(), h);
      FBtn1->SetBounds(0, 0, FBtn1->Width(), FBtn1->Height());
      int length = std::max(0, TrackLength());
      FTrack->SetBounds(FBtn1->Width(), 0, length, h);
      FBtn2->SetBounds(Width() - FBtn2->Width(), 0, FBtn2->Width(), FBtn2->Height());
    }
  }
  FLayingOut = false;
  BuildThumb();
}

// Composes the thumb from its two unscaled ends and a stretched middle and hands it to the track
// as the slider picture. A LineButton above 0 gives the length directly, but at least 16.
void TsuiScrollBar::BuildThumb() {
  const bool vertical = FOrientation == suiVertical;
  int thickness = vertical ? FThumb1->Width() : FThumb1->Height();
  int trackLength = std::max(0, TrackLength());
  int length;
  if (FLineButton > 0) {
    length = std::max(FLineButton, 16);
  } else {
    int page = FTrack->PageSize();
    // A page outside 10 to 100 counts as 10, which includes the default of 2. On a track of 153
    // pixels that gives 153 * 10 / 100 = 15, while a page of 20 gives 30.
    if (page < 10 || page > 100) page = 10;
    length = trackLength * page / 100;
  }
  // Without a length or a thickness the slider keeps the picture it had.
  if (length <= 0 || thickness <= 0) return;
  TBitmap thumb;
  TCanvas* c;
  if (vertical) {
    thumb.SetSize(thickness, length);
    c = thumb.Canvas();
    int end1 = FThumb1->Height(), end3 = FThumb3->Height();
    c->Draw(0, 0, FThumb1.get());
    // For a length of 30 and ends of 5 the middle fills 5 to 25. When the ends do not both fit,
    // std::max leaves the middle empty instead of upside down, and the last end is drawn over the
    // first.
    c->StretchDraw(Rect(0, end1, thickness, std::max(end1, length - end3)), FThumb2.get());
    c->Draw(0, length - end3, FThumb3.get());
  } else {
    thumb.SetSize(length, thickness);
    c = thumb.Canvas();
    int end1 = FThumb1->Width(), end3 = FThumb3->Width();
    c->Draw(0, 0, FThumb1.get());
    c->StretchDraw(Rect(end1, 0, std::max(end1, length - end3), thickness), FThumb2.get());
    c->Draw(length - end3, 0, FThumb3.get());
  }
  TPicture picture;
  picture.SetBitmap(&thumb);
  FTrack->SetSliderImage(&picture);
  // The slider must match the new picture's size before UpdateSlider is called.
  FTrack->Slider()->SetBounds(FTrack->Slider()->Left(), FTrack->Slider()->Top(), thumb.Width(), thumb.Height());
  FTrack->UpdateSlider();
}

void TsuiScrollBar::Resize() {
  TCustomPanel::Resize();
  Layout();
}

// The answer 1 tells Windows that the background is dealt with, so no default fill flashes under
// the children.
void TsuiScrollBar::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TsuiScrollBar::CMColorChanged(TMessage& Message) {
  // The base class's Dispatch is named outright; the bar's own would lead back into this handler
  // without end.
  TCustomPanel::Dispatch(Message);
  FTrack->SetColor(Color());
}

void TsuiScrollBar::CMVisibleChanged(TMessage& Message) {
  TCustomPanel::Dispatch(Message);
  FTrack->SetVisible(Visible());
  FBtn1->SetVisible(Visible());
  FBtn2->SetVisible(Visible());
}
