// The date-time picker's value, kinds, formats, field layout, digit entry,
// its link to a dataset field, its button and its own painting; the popup
// calendar it drops down.
#include "wwDateTimePicker.h"

#include <cmath>

#include "Wwcommon.h"
#include "Wwdbigrd.h"
#include "Wwscan.h"
#include "comctl/MonthCalApi.h"
#include "rtl/DateUtils.h"
#include "win/WinUser.h"

// Keeps one date-time value, FValue, in step with an edit's text, a dataset field and a popup
// calendar. The display format is split into tokens, and the same tokens render the text and
// locate the part being typed, so both rest on FValue. Digits pass from TypeDigit through
// ApplyParts to SetDateTime or SetTime, which check the value and rewrite the text. UpdateData
// writes the value to the field and DataChange reads it back. FTyping marks digits not yet in the
// value, so FinishTyping must run before the value is read; FSettingText keeps the picker's own
// text writes from counting as edits.
void wwdt::RaiseAboveMax(TDateTime Max) {
  throw EDateTimeError(Format("Date exceeds maximum of %s", {DateToStr(Max)}));
}

// The message gives the limit's day without its time, in line with the limit checks, which compare
// whole days.
void wwdt::RaiseBelowMin(TDateTime Min) {
  throw EDateTimeError(Format("Date is less than minimum of %s", {DateToStr(Min)}));
}

namespace {

using wwdt::DayPart;
using wwdt::Join;
using wwdt::RaiseAboveMax;
using wwdt::RaiseBelowMin;
using wwdt::TimePart;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// letters beyond ASCII have where char is signed.
String Lower(const String& s) {
  String r = s;
  for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Two is the least number of digits, not a cut: 7 gives "07" and 123 stays "123".
String Pad2(int v) { return Format("%.2d", {v}); }

// A data grid of the family that draws lines between rows.
bool RowLineGrid(TWinControl* Parent) {
  // The cast gives null for a null parent as well as for another control, and the result is then
  // false. A TwwDBGrid fails the test just when dgRowLines is off and dgRowLinesDisableFixed is
  // on.
  auto* g = dynamic_cast<TwwCustomDBGrid*>(Parent);
  return g && ClassNameInherits(g, "TwwDBGrid") &&
         (g->Options().Contains(wwgrid::dgRowLines) || !g->Options().Contains(wwgrid::dgRowLinesDisableFixed));
}

}  // namespace

// ---------------------------------------------------------------------------
// TwwPopupCalendar

QUILLA_PUBLISHED(TwwPopupCalendar)

TwwPopupCalendar::TwwPopupCalendar(TComponent* AOwner, TwwDBCustomDateTimePicker* APicker)
    : TwwMonthCalendar(AOwner), Picker(APicker) {
  // Starts hidden, so creating the calendar shows nothing by itself.
  SetVisible(false);
  SetTabStop(false);
}

// A top-most tool window owned by the picker, so the control's notifications
// reach the picker, which hands them back to the calendar.
void TwwPopupCalendar::CreateParams(TCreateParams& Params) {
  TwwMonthCalendar::CreateParams(Params);
  // A window cannot be child and popup at once, so WS_CHILD goes before WS_POPUP is set. Without
  // WS_VISIBLE, creating the handle does not yet show the window.
  Params.Style = (Params.Style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP | WS_BORDER;
  // WS_EX_NOACTIVATE lets a click reach the calendar without activating its window, so the
  // picker's form stays active. WS_EX_TOOLWINDOW keeps it off the taskbar.
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  Params.WindowClass.style |= CS_SAVEBITS;
  // For a popup window WndParent means the owner. The HandleAllocated test avoids forcing the
  // picker's window into being just to ask for its handle.
  Params.WndParent = Picker && Picker->HandleAllocated() ? Picker->Handle() : nullptr;
}

// A release on the calendar part (a day, the background or the today line,
// but not the weekday names or week numbers) closes it, taking the date.
void TwwPopupCalendar::WndProc(TMessage& Message) {
  // The calendar handles the release first; the handle is tested afterwards, since the hit test
  // below needs a live window.
  TwwMonthCalendar::WndProc(Message);
  if (Message.Msg != WM_LBUTTONUP || !Picker || !HandleAllocated()) return;
  MCHITTESTINFO hit = {};
  hit.cbSize = sizeof hit;
  // The casts to short keep the sign: a release 5 pixels left of the window arrives as 65531 from
  // LOWORD and must become -5, or the hit test would look far to the right.
  hit.pt.x = static_cast<short>(LOWORD(Message.LParam));
  hit.pt.y = static_cast<short>(HIWORD(Message.LParam));
  SendMessage(Handle(), MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  // Weekday names and week numbers carry the MCHT_CALENDAR bit too, so the bit test lets them
  // through and they have to be excluded by their full codes.
  if (!(hit.uHit & MCHT_CALENDAR) || hit.uHit == MCHT_CALENDARDAY || hit.uHit == MCHT_CALENDARWEEKNUM) return;
  // The date is the calendar's own (taken at the press): a grey day of the
  // next or previous month turns the page, and another day now lies under
  // the release.
  if (Picker) Picker->CloseUp(true);
}

// The base deals with the change first; the picker is told after that.
void TwwPopupCalendar::NotifyChange() {
  TwwMonthCalendar::NotifyChange();
  if (Picker) Picker->CalendarChanged();
}

// ---------------------------------------------------------------------------
// TwwCalendarOptions

QUILLA_PUBLISHED(TwwCalendarOptions,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(wwdtaLeft),
  Property("Colors", &Self::Colors, &Self::SetColors),
  Property("Font", &Self::Font, &Self::SetFont),
  Property("Options", &Self::Options, &Self::SetOptions).Default(TwwMonthOptions{mdoDayState}),
  Property("PopupYearOptions", &Self::PopupYearOptions, &Self::SetPopupYearOptions),
  Property("FirstDayOfWeek", &Self::FirstDayOfWeek, &Self::SetFirstDayOfWeek).Default(wwdowLocaleDefault))

TwwCalendarOptions::TwwCalendarOptions()
    : FColors(std::make_unique<TwwDateTimeColors>(nullptr)),
      FFont(std::make_unique<TFont>()),
      FPopupYearOptions(std::make_unique<TwwPopupYearOptions>()) {}

TwwCalendarOptions::~TwwCalendarOptions() = default;

// Colours, font and popup year options are copied by content into the objects this instance owns,
// so the two never share one. Width and Height go along although they are not published. A source
// of another class is left to TPersistent.
void TwwCalendarOptions::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TwwCalendarOptions*>(Source)) {
    FAlignment = s->FAlignment;
    FColors->Assign(s->FColors.get());
    FFont->Assign(s->FFont.get());
    FOptions = s->FOptions;
    FPopupYearOptions->Assign(s->FPopupYearOptions.get());
    FFirstDayOfWeek = s->FFirstDayOfWeek;
    Width = s->Width;
    Height = s->Height;
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TwwDTInterval

QUILLA_PUBLISHED(TwwDTInterval,
  Property("MinutesInterval", &Self::MinutesInterval, &Self::SetMinutesInterval).Default(1),
  Property("RoundMinutes", &Self::RoundMinutes, &Self::SetRoundMinutes).Default(false))

void TwwDTInterval::SetMinutesInterval(int Value) { FMinutesInterval = Value < 1 ? 1 : Value > 60 ? 60 : Value; }

// The fields are copied without the setter's clamping, since the source's own setter has already
// held its interval between 1 and 60.
void TwwDTInterval::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TwwDTInterval*>(Source)) {
    FMinutesInterval = s->FMinutesInterval;
    FRoundMinutes = s->FRoundMinutes;
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TwwDateComboButton

QUILLA_PUBLISHED(TwwDateComboButton)

TwwDateComboButton::TwwDateComboButton(TComponent* AOwner) : TwwComboButton(AOwner) {
  // Lets the button be drawn as a copy onto another canvas; Paint asks InPaintCopy for that case.
  FControlStyle.Include(csReplicatable);
}

// Paints in up to three layers: the picker's own face, the inherited painting when that face was
// not drawn, and the edge on top. A button without a picker paints as a plain combo button.
void TwwDateComboButton::Paint() {
  TwwDBCustomDateTimePicker* p = Picker;
  if (!p) {
    TwwComboButton::Paint();
    return;
  }
  // Copies painted for a grid's cells leave the button out, so at run time it does not appear in
  // each row; the designer still shows it.
  if (InPaintCopy(p->ControlState()) && PaintingInGrid(p) && !IsDesigning(p)) return;
  bool pressed = State() == cbstDown || State() == cbstExclusive;
  bool focused = p->Focused();
  bool inGrid = p->Parent() && ClassNameInherits(p->Parent(), "TwwDBGrid");
  bool themed = !p->DisableThemes() && ThemesEnabledFor(p);
  TwwButtonEffects* fx = p->ButtonEffects();
  // Passed by reference to DrawButtonFace, which clears it once it has drawn a face. If the call
  // is skipped or the style is cbsCustom it stays true and the inherited painting does the work.
  bool defaultPaint = true;
  TRect r = ClientRect();
  // The picker's own face is for unthemed painting. An idle button outside a grid that has a glyph
  // keeps the inherited look, and so does a transparent arrow button.
  if ((Glyph()->Empty() || pressed || focused || inGrid) &&
      (!fx->Transparent() || p->ButtonStyle() != cbsDownArrow) && !themed)
    p->DrawButtonFace(Canvas(), r, defaultPaint, State());
  if (defaultPaint) {
    Ellipsis = p->ButtonStyle() == cbsEllipsis;
    TwwComboButton::Paint();
  }
  // Comes after the face, which would otherwise cover the edge. A flat button gets an edge just
  // while it is pressed, focused or in a grid; with themes on there is none.
  if ((pressed || !fx->Flat() || focused || inGrid) && !themed) {
    RECT e = r;
    DrawEdge(Canvas()->Handle(), &e, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
}

// ---------------------------------------------------------------------------
// TwwDBCustomDateTimePicker: value, kinds, texts and the field link

QUILLA_PUBLISHED(TwwDBCustomDateTimePicker,
  Property("AutoFillDateAndTime", &Self::AutoFillDateAndTime, &Self::SetAutoFillDateAndTime).Default(false),
  Property("ButtonEffects", &Self::ButtonEffects, &Self::SetButtonEffects),
  Property("ButtonGlyph", &Self::ButtonGlyph, &Self::SetButtonGlyph).Stored(&Self::IsButtonGlyphStored),
  Property("ButtonStyle", &Self::ButtonStyle, &Self::SetButtonStyle).Default(cbsDownArrow),
  Property("ButtonWidth", &Self::ButtonWidth, &Self::SetButtonWidth).Default(0),
  Property("CalendarAttributes", &Self::CalendarAttributes, &Self::SetCalendarAttributes),
  Property("Controller", &Self::Controller, &Self::SetController),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("DateFormat", &Self::DateFormat, &Self::SetDateFormat).Default(dfShort),
  Property("DisableThemes", &Self::DisableThemes, &Self::SetDisableThemes).Default(false),
  Property("DisplayFormat", &Self::DisplayFormat, &Self::SetDisplayFormat),
  Property("Epoch", &Self::Epoch, &Self::SetEpoch).Default(1950),
  Property("Frame", &Self::Frame, &Self::SetFrame),
  Property("Interval", &Self::Interval, &Self::SetInterval),
  Property("MaxDate", &Self::MaxDate, &Self::SetMaxDate),
  Property("MinDate", &Self::MinDate, &Self::SetMinDate),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("ShowButton", &Self::ShowButton, &Self::SetShowButton).Default(true),
  Property("UnboundDataType", &Self::UnboundDataType, &Self::SetUnboundDataType).Default(wwDTEdtDateTime),
  Property("OnCalcBoldDay", &Self::OnCalcBoldDay),
  Property("OnCloseUp", &Self::OnCloseUp),
  Property("OnDropDown", &Self::OnDropDown),
  Property("OnMouseEnter", &Self::OnMouseEnter),
  Property("OnMouseLeave", &Self::OnMouseLeave))

QUILLA_PUBLISHED(TwwDBDateTimePicker)

TwwDBCustomDateTimePicker::TwwDBCustomDateTimePicker(TComponent* AOwner)
    : TCustomEdit(AOwner),
      FDataLink(std::make_unique<TFieldDataLink>()),
      FInterval(std::make_unique<TwwDTInterval>()),
      FFrame(std::make_unique<TwwEditFrame>(this)) {
  // Allows the picker to be drawn as a copy, the case CustomPaint handles through InPaintCopy.
  FControlStyle.Include(csReplicatable);
  FDataLink->OnDataChange = TNotifyEvent(this, &TwwDBCustomDateTimePicker::DataChange);
  FDataLink->OnUpdateData = TNotifyEvent(this, &TwwDBCustomDateTimePicker::UpdateData);
  // The epoch decides the century of two-digit years; 1950 serves when there is no GlobalIntl.
  FEpoch = GlobalIntl ? GlobalIntl->DefaultEpochYear : 1950;
  FBtnParent = new TBtnWinControl(this);
  FBtnParent->SetBounds(0, 0, std::max(GetSystemMetrics(SM_CXVSCROLL) + 4, 17), 17);
  FBtnParent->SetVisible(true);
  FBtnParent->SetParent(this);
  FButton = new TwwDateComboButton(this);
  FButton->Picker = this;
  FButton->SetBounds(0, 0, FBtnParent->Width(), FBtnParent->Height());
  FButton->SetWidth(std::max(GetSystemMetrics(SM_CXVSCROLL), 15));
  FButton->SetParent(FBtnParent);
  FButton->OnClick = TNotifyEvent(this, &TwwDBCustomDateTimePicker::ButtonClick);
  // Created after FButton, which it takes as an argument.
  FButtonEffects = std::make_unique<TwwComboButtonEffects>(this, FButton);
  SetParentCtl3D(false);
  SetCtl3D(true);
  // The picker selects single fields of the date itself, so the edit must not select the whole
  // text on receiving the focus.
  SetAutoSelect(false);
  // Both the holder and the button must exist by now; an earlier call would return at the guard
  // without placing them.
  LayoutButton();
}

void TwwDBCustomDateTimePicker::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  // The date is a single line of text: Enter must not insert a line break and nothing scrolls
  // vertically.
  Params.Style &= ~(ES_WANTRETURN | ES_AUTOVSCROLL);
  // Keeps the edit from painting over its child window, the button's holder.
  Params.Style |= WS_CLIPCHILDREN;
  Params.WindowClass.style |= CS_DBLCLKS;
  // Windows honours a formatting rectangle in multiline edits alone, and without a border that
  // rectangle is what can hold the text away from the button and the frame.
  if (BorderStyle() == bsNone) Params.Style |= ES_MULTILINE;
  if (IsTransparentFrameActive(this) && FFrame->TransparentOnCreate) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TwwDBCustomDateTimePicker::CreateWnd() {
  TCustomEdit::CreateWnd();
  ClearFramedMargins();
  // A borderless picker fits its height to the frame except inside a grid, where the cell sets the
  // size.
  if (BorderStyle() == bsNone && AutoSize() && !dynamic_cast<TCustomGrid*>(Parent())) FFrame->AdjustHeight();
  // Laid out again because the client height is known for certain once the window exists.
  LayoutButton();
  // A parent that clips its children would not paint the area beneath a transparent picker, which
  // would then show stale pixels.
  if (IsTransparentFrameActive(this) && Parent()) ClearClipChildren(Parent());
}

void TwwDBCustomDateTimePicker::Loaded() {
  TCustomEdit::Loaded();
  // A stored width of 0 stands for the system's scroll bar width, but at least 15 pixels.
  if (FButtonWidth == 0) FButton->SetWidth(std::max(GetSystemMetrics(SM_CXVSCROLL), 15));
  LayoutButton();
}

// The holder sits inside the right edge (within the frame when one is
// active); the button fills it, and the text ends left of it.
void TwwDBCustomDateTimePicker::LayoutButton() {
  // The call may come while the constructor has not yet made the two controls.
  if (!FBtnParent || !FButton) return;
  bool frame = EditFrameActive(FFrame.get());
  int m = frame ? 2 : 0;
  int w = FButton->Width();
  // Before there is a usable client height, the height less 4 pixels for the borders serves as an
  // estimate.
  int client = ClientHeight() > 0 ? ClientHeight() : std::max(Height() - 4, 1);
  // With a 3D border 4 pixels are taken off for its two sides. For a width of 121 and a button of
  // 17 the holder starts at 100; borderless it starts at 104, or at 102 with an active frame.
  if (BorderStyle() != bsNone && Ctl3D())
    FBtnParent->SetBounds(Width() - w - 4, m, w, std::max(client - m, 1));
  else
    FBtnParent->SetBounds(Width() - w - m, m, w, std::max(client - 2 * m, 1));
  // A borderless button starts one pixel above the holder and is one pixel taller, so its bottom
  // still meets the holder's.
  if (BorderStyle() == bsNone)
    FButton->SetBounds(0, -1, w, FBtnParent->Height() + 1);
  else
    FButton->SetBounds(0, 0, w, FBtnParent->Height());
  // A time has no calendar to drop down, so the button is hidden for time kinds whatever
  // ShowButton says.
  FBtnParent->SetVisible(FShowButton && !IsTimeKind());
  // Must follow the placing of the holder, whose left edge gives the end of the text.
  UpdateEditRect();
}

// The text ends one pixel before the holder, or 2 pixels inside the client area when ShowButton is
// off. With a parent that is no grid the cast gives null and RowLineGrid false.
void TwwDBCustomDateTimePicker::UpdateEditRect() {
  auto* grid = dynamic_cast<TCustomGrid*>(Parent());
  SetButtonEditRect(this, FFrame.get(), FShowButton ? FBtnParent->Left() - 1 : ClientWidth() - 2, grid,
                    RowLineGrid(grid));
}

void TwwDBCustomDateTimePicker::SetShowButton(bool Value) {
  if (Value == FShowButton) return;
  FShowButton = Value;
  FBtnParent->SetVisible(Value && !IsTimeKind());
  // Without a window there is no edit rectangle to set; CreateWnd does it later through
  // LayoutButton.
  if (HandleAllocated()) {
    UpdateEditRect();
    Invalidate();
  }
}

void TwwDBCustomDateTimePicker::SetButtonStyle(TwwComboButtonStyle Value) {
  if (Value == FButtonStyle) return;
  FButtonStyle = Value;
  UpdateButtonGlyph();
  FButton->Invalidate();
}

void TwwDBCustomDateTimePicker::SetButtonWidth(int Value) {
  // The value is kept as given, while the button gets a real width: 0 or less means the standard
  // one. LayoutButton reads the button's width, so it comes last.
  FButtonWidth = Value;
  FButton->SetWidth(Value > 0 ? Value : std::max(GetSystemMetrics(SM_CXVSCROLL), 15));
  LayoutButton();
}

TBitmap* TwwDBCustomDateTimePicker::ButtonGlyph() const { return FButton->Glyph(); }

void TwwDBCustomDateTimePicker::SetButtonGlyph(TBitmap* Value) {
  FButton->SetGlyph(Value);
  FButton->Invalidate();
}

// A flat or transparent arrow button shows the small arrow glyph; a custom
// button keeps the glyph it was given.
void TwwDBCustomDateTimePicker::UpdateButtonGlyph() {
  if (FButtonStyle == cbsCustom) return;
  if (FButtonStyle == cbsDownArrow && (FButtonEffects->Flat() || FButtonEffects->Transparent())) {
    TBitmap b;
    MakeDropDownGlyph(&b);
    FButton->SetGlyph(&b);
  }
}

void TwwDBCustomDateTimePicker::DrawButtonFace(TCanvas* Canvas, const TRect& Rect, bool& DefaultPaint,
                                               int ButtonState) {
  // DefaultPaint stays true here, which tells the button's Paint to draw a custom button the
  // inherited way.
  if (FButtonStyle == cbsCustom) return;
  DefaultPaint = false;
  // A flat button looks flat just while it is neither pressed nor focused.
  bool flatLook = FButtonEffects->Flat() && ButtonState != cbstDown && !Focused();
  if (FButtonStyle == cbsDownArrow)
    DrawComboArrowButton(Canvas, Rect, flatLook ? cbstUp : ButtonState, Enabled(), ControlState());
  else
    DrawEllipsisButton(Canvas, Rect, ButtonState, Enabled(), flatLook, FButtonEffects->Transparent(), ControlState());
}

void TwwDBCustomDateTimePicker::SetController(TwwController* Value) {
  SetControllerFrame(FController, Value, this, FFrame.get());
}

void TwwDBCustomDateTimePicker::PaintFrame(TCanvas* Canvas) {
  PaintEditFrame(this, FFrame.get(), Canvas, FFocusedState);
}

void TwwDBCustomDateTimePicker::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomEdit::Notification(AComponent, Operation);
  // A freed data source is detached through SetDataSource, so the link and the unbound type are
  // reset with it. The controller is already going away, so its pointer is simply dropped.
  if (Operation != opRemove) return;
  if (FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
  if (AComponent == FController) FController = nullptr;
}

String TwwDBCustomDateTimePicker::DataField() const { return FDataLink->FieldName(); }

void TwwDBCustomDateTimePicker::SetDataField(const String& Value) {
  // Losing the field name puts the unbound type back to date-time, replacing one set before.
  if (Value.empty()) FUnboundDataType = wwDTEdtDateTime;
  FDataLink->SetFieldName(Value);
  // Read after the link has the new name, because Field() depends on it. Without a field a value
  // of 0 means nothing entered and is shown blank.
  FBlankWhenZero = Field() == nullptr;
}

TDataSource* TwwDBCustomDateTimePicker::DataSource() const { return FDataLink->DataSource(); }

void TwwDBCustomDateTimePicker::SetDataSource(TDataSource* Value) {
  if (!Value) FUnboundDataType = wwDTEdtDateTime;
  FDataLink->SetDataSource(Value);
  // Asks the source to announce its destruction; Notification relies on that to let go of the
  // pointer.
  if (Value) Value->FreeNotification(this);
  FBlankWhenZero = Field() == nullptr;
}

// The flag is kept in three places: CanModify reads the picker's own, the link refuses to edit the
// field, and the edit control refuses typing.
void TwwDBCustomDateTimePicker::SetReadOnly(bool Value) {
  FReadOnlyFlag = Value;
  FDataLink->SetReadOnly(Value);
  TCustomEdit::SetReadOnly(Value);
}

// True when a source or a field name is set but no field results, as with a closed dataset. The
// text is then blank, unlike that of a truly unbound picker.
bool TwwDBCustomDateTimePicker::Unresolved() const {
  return !Field() && (DataSource() || !DataField().empty());
}

bool TwwDBCustomDateTimePicker::FieldIsNull() const { return Field() && Field()->IsNull(); }

TDateTime TwwDBCustomDateTimePicker::FieldValue() const { return Field() ? Field()->AsDateTime() : TDateTime(0); }

// A field's own type decides; UnboundDataType counts just when there is no field. The other kind
// tests follow the same order.
bool TwwDBCustomDateTimePicker::IsDateTimeKind() const {
  if (Field()) return Field()->DataType() == ftDateTime || Field()->DataType() == ftTimeStamp;
  return FUnboundDataType == wwDTEdtDateTime;
}

bool TwwDBCustomDateTimePicker::IsDateKind() const {
  if (Field()) return Field()->DataType() == ftDate;
  return FUnboundDataType == wwDTEdtDate;
}

namespace {
// "c" counts because the general format includes a time. "m" is left out, as it may be a month as
// well as minutes.
bool FormatHasTimeLetters(const String& f) {
  for (char c : f) {
    char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (l == 'h' || l == 'n' || l == 's' || l == 't' || l == 'c') return true;
  }
  return false;
}
}  // namespace

bool TwwDBCustomDateTimePicker::IsTimeKind() const {
  if (Field()) {
    if (Field()->DataType() == ftTime) return true;
    if (!IsDateTimeKind()) return false;
    // A date-time field whose format shows no day, month or year is edited as a time: "hh:nn"
    // yields just h and n tokens and gives true.
    for (const auto& t : ReadFormatTokens(ExpandDisplayFormat()))
      if (t.Kind == 'd' || t.Kind == 'm' || t.Kind == 'y') return false;
    return true;
  }
  return FUnboundDataType == wwDTEdtTime;
}

// Unlike IsDateKind, which goes by type alone, this also takes in a date-time field whose format
// has no time letters, such as "dd/mm/yyyy". UpdateData uses it to keep the hidden time.
bool TwwDBCustomDateTimePicker::IsDateOnly() const {
  if (Field()) {
    if (Field()->DataType() == ftDate) return true;
    return IsDateTimeKind() && !FormatHasTimeLetters(ResolveDisplayFormat(true));
  }
  return FUnboundDataType == wwDTEdtDate;
}

// The picker's own format wins, then the field's, then the locale's. With WithDefaults false an
// empty result tells the caller that no format was set explicitly.
String TwwDBCustomDateTimePicker::ResolveDisplayFormat(bool WithDefaults) const {
  if (!FDisplayFormat.empty()) return FDisplayFormat;
  if (auto* f = dynamic_cast<TDateTimeField*>(Field()); f && !f->DisplayFormat.empty()) return f->DisplayFormat;
  if (!WithDefaults) return "";
  // The types are tested directly. IsTimeKind expands the display format for a date-time field,
  // which leads back here, so calling it would recurse without end.
  bool timeKind = Field() ? Field()->DataType() == ftTime : FUnboundDataType == wwDTEdtTime;
  bool dateKind = Field() ? Field()->DataType() == ftDate : FUnboundDataType == wwDTEdtDate;
  bool isLong = FDateFormat == dfLong;
  if (timeKind) return isLong ? FormatSettings.LongTimeFormat : FormatSettings.ShortTimeFormat;
  if (dateKind) return isLong ? FormatSettings.LongDateFormat : FormatSettings.ShortDateFormat;
  return isLong ? FormatSettings.LongDateFormat + " " + FormatSettings.LongTimeFormat : String("c");
}

// Replaces the shorthand letters by the locale formats they stand for, so that ReadFormatTokens
// sees plain day, month, year and time runs.
String TwwDBCustomDateTimePicker::ExpandDisplayFormat() const {
  String f = ResolveDisplayFormat(true);
  // One pass from left to right; text put in is not scanned again in the same pass, so a
  // replacement containing the search text cannot loop.
  auto replaceAll = [&f](const String& from, const String& to) {
    String r;
    for (size_t i = 0; i < f.size();) {
      if (f.compare(i, from.size(), from) == 0) {
        r += to;
        i += from.size();
      } else {
        r += f[i++];
      }
    }
    f = r;
  };
  replaceAll("c", FormatSettings.ShortDateFormat + " " + FormatSettings.LongTimeFormat);
  // Longer runs go before shorter ones. With "ddddd" first, "dddddd" would turn into the short
  // date followed by a stray "d"; the same holds for "tt" and "t".
  replaceAll("dddddd", FormatSettings.LongDateFormat);
  replaceAll("ddddd", FormatSettings.ShortDateFormat);
  replaceAll("tt", FormatSettings.LongTimeFormat);
  replaceAll("t", FormatSettings.ShortTimeFormat);
  return f;
}

String TwwDBCustomDateTimePicker::FormatValue(TDateTime Value) const {
  if (Unresolved()) return "";
  // Day 0 means no date, so a value of 0.5 gives an empty text unless the kind is time, where it
  // is noon.
  if (DayPart(Value) != 0 || IsTimeKind()) {
    // With the default long format a value at midnight shows the date alone, without a row of
    // zeros for the time.
    if (!IsTimeKind() && ResolveDisplayFormat(false).empty() && FDateFormat == dfLong && TimePart(Value) == 0)
      return FormatDateTime(FormatSettings.LongDateFormat, Value);
    return FormatDateTime(ResolveDisplayFormat(true), Value);
  }
  return "";
}

String TwwDBCustomDateTimePicker::DisplayText(TDateTime Value) const {
  if (Unresolved()) return "";
  // A null field is blank, except while the calendar is down, when the value being chosen is
  // shown.
  if (FieldIsNull() && !IsDroppedDown()) return "";
  // An unbound 0 is blank until SetDateTime is given a 0 and clears FBlankWhenZero; from then on a
  // time kind shows midnight.
  if (!Field() && Value == 0 && FBlankWhenZero) return "";
  return FormatValue(Value);
}

void TwwDBCustomDateTimePicker::SetTextIfDifferent(const String& Value) {
  if (Text() == Value) return;
  // Modified is saved and put back because writing the text can change it, and a text set by the
  // picker is no edit by the user. FSettingText makes Change return at once for the same reason.
  bool mod = Modified();
  FSettingText = true;
  SetText(Value);
  FSettingText = false;
  SetModified(mod);
}

void TwwDBCustomDateTimePicker::RefreshText() {
  // A modified value is formatted directly: DisplayText would blank it while the field itself is
  // still null.
  if (Modified())
    SetTextIfDifferent(FormatValue(FValue));
  else if (Field() || (FValue != 0 && !DataSource() && DataField().empty()))
    SetTextIfDifferent(DisplayText(FValue));
  else
    SetTextIfDifferent("");
  Invalidate();
}

void TwwDBCustomDateTimePicker::SetDisplayFormat(const String& Value) {
  if (Value == FDisplayFormat) return;
  FDisplayFormat = Value;
  RefreshText();
}

void TwwDBCustomDateTimePicker::SetDateFormat(TDTDateFormat Value) {
  if (Value == FDateFormat) return;
  FDateFormat = Value;
  RefreshText();
}

void TwwDBCustomDateTimePicker::SetUnboundDataType(TwwDTEditDataType Value) {
  if (Value == FUnboundDataType) return;
  FUnboundDataType = Value;
  RefreshText();
}

// Stores a value. A value beyond a limit raises EDateTimeError and is not
// stored: the old value and its text stay, so no path (typing, paste, code)
// can leave a date outside the limits behind.
void TwwDBCustomDateTimePicker::SetDateTime(TDateTime Value) {
  // Saved so that storing a value leaves the Modified flag as it was; marking an edit is up to the
  // caller.
  bool mod = Modified();
  if (!Field() && Value == 0)
    FBlankWhenZero = false;
  else if (Value == FValue && Value != 0)
    return;
  // For kinds with a date, 0 empties the value and the text and ends here. For a time kind 0 is
  // midnight and goes on to be formatted.
  if (Value == 0) {
    FValue = 0;
    if (!IsTimeKind()) {
      if (!Text().empty()) SetTextIfDifferent("");
      return;
    }
  }
  // Without limits of its own the picker still holds only the days it can
  // show and type: none after 9999-12-31, none before 1899-12-30 (a value
  // that is no number at all included).
  const double raw = Value;
  // Written as a negated comparison because comparisons with NaN are false: !(raw < limit) then
  // holds and the value is refused, where raw >= limit would let it in.
  if (!(raw < wwdt::LastDay + 1)) RaiseAboveMax(EffectiveMaxDate());
  // Without a minimum, values of -1 or lower, the days before 1899-12-30, are refused. With one
  // set, the floor moves down to FirstDay and the minimum itself is checked below.
  if (!(raw > -1) && (FMinDate == 0 || !(raw > wwdt::FirstDay - 1))) RaiseBelowMin(EffectiveMinDate());
  // The limits hold for every value stored, a null field's first one too.
  if (Value != 0 && (DayPart(Value) != 0 || !IsTimeKind())) {
    if (FMaxDate != 0 && DayPart(Value) > DayPart(FMaxDate)) RaiseAboveMax(FMaxDate);
    if (FMinDate != 0 && DayPart(Value) < DayPart(FMinDate)) RaiseBelowMin(FMinDate);
  }
  // Stored before the field is selected, since SelectCurrentField works out the field's place from
  // FValue.
  FValue = Value;
  SetTextIfDifferent(FormatValue(Value));
  SelectCurrentField();
  SetModified(mod);
}

TDateTime TwwDBCustomDateTimePicker::Date() {
  // Digits still being typed are taken first, so reading the date can change the value and mark it
  // modified.
  FinishTyping();
  return IsTimeKind() ? TDateTime(0) : TDateTime(DayPart(FValue));
}

TDateTime TwwDBCustomDateTimePicker::Time() {
  // As with Date, unfinished digits count. A date kind has no time of day and gives 0.
  FinishTyping();
  return IsDateKind() ? TDateTime(0) : TDateTime(TimePart(FValue));
}

// The day changes, the time of day stays. The limits compare whole days, as
// every other path does (a value on MaxDate with a time of day is allowed).
void TwwDBCustomDateTimePicker::SetDate(TDateTime Value) {
  if (IsTimeKind()) return;
  if (Field() || Value != 0) {
    // The same day again changes nothing, unless the value is 0 and so holds no date yet.
    if (DayPart(Value) == DayPart(FValue) && FValue != 0) return;
    // With a value of 45000.25, setting day 45010 gives 45010.25: 6 o'clock stays.
    TDateTime nv = Join(DayPart(Value), TimePart(FValue));
    if (nv == 0) {
      SetDateTime(0);
      Invalidate();
      return;
    }
    if (FMaxDate != 0 && DayPart(nv) > DayPart(FMaxDate)) RaiseAboveMax(FMaxDate);
    if (FMinDate != 0 && DayPart(nv) < DayPart(FMinDate)) RaiseBelowMin(FMinDate);
    SetDateTime(nv);
    return;
  }
  // In an unbound picker a date of 0 clears the time along with the day.
  FBlankWhenZero = false;
  SetDateTime(0);
}

void TwwDBCustomDateTimePicker::SetTime(TDateTime Value) {
  if (IsDateKind()) return;
  if (Field() || Value != 0) {
    if (TimePart(Value) == TimePart(FValue) && FValue != 0) return;
    // The day comes from the stored value and any day in Value is ignored.
    TDateTime nv = Join(DayPart(FValue), TimePart(Value));
    SetDateTime(nv);
    if (nv == 0) Invalidate();
    return;
  }
  FBlankWhenZero = false;
  SetDateTime(Value);
}

void TwwDBCustomDateTimePicker::SetMaxDate(TDateTime Value) {
  // A limit of 0 means none and is accepted whatever the other limit is. A maximum below the
  // minimum raises and leaves the old maximum in place.
  if (Value != 0 && FMinDate != 0 && DayPart(Value) < DayPart(FMinDate)) RaiseBelowMin(FMinDate);
  FMaxDate = Value;
}

void TwwDBCustomDateTimePicker::SetMinDate(TDateTime Value) {
  if (FMaxDate != 0 && Value != 0 && DayPart(Value) > DayPart(FMaxDate)) RaiseAboveMax(FMaxDate);
  FMinDate = Value;
}

// An unset maximum becomes the last day a date can be encoded for, so callers can compare without
// testing for 0.
TDateTime TwwDBCustomDateTimePicker::EffectiveMaxDate() const {
  return DayPart(FMaxDate) == 0 ? EncodeDate(9999, 12, 31) : FMaxDate;
}

// The default is 1899-12-31, which is day 1, because day 0 is how the picker represents an empty
// date.
TDateTime TwwDBCustomDateTimePicker::EffectiveMinDate() const {
  return DayPart(FMinDate) == 0 ? EncodeDate(1899, 12, 31) : FMinDate;
}

// A date the parts do not make (29 February of a year that has none, a
// day beyond the month's end) is refused like one beyond the limits: the
// text returns to the stored value. The day is never cut to the month's
// length here; a caller that moves a month or a year on purpose (stepping)
// keeps the day within the month itself.
bool TwwDBCustomDateTimePicker::ApplyParts(int Year, int Month, int Day, int Hour, int Minute, int Second, int MSec) {
  TDateTime t;
  // Parts that make no time, such as hour 24, leave the value alone; the text is rewritten from
  // it.
  if (!TryEncodeTime(Hour, Minute, Second, MSec, t)) {
    RefreshText();
    return false;
  }
  // For a time kind the date parts are ignored and SetTime keeps the stored day.
  if (IsTimeKind()) {
    SetTime(t);
    return true;
  }
  TDateTime d;
  // The limits are tested here so that typing beyond them returns false; SetDateTime would raise
  // EDateTimeError instead.
  if (!TryEncodeDate(Year, Month, Day, d) || DayPart(d) < DayPart(EffectiveMinDate()) ||
      DayPart(d) > DayPart(EffectiveMaxDate())) {
    RefreshText();
    return false;
  }
  SetDateTime(Join(DayPart(d), TimePart(t)));
  return true;
}

bool TwwDBCustomDateTimePicker::CanModify() const {
  if (FReadOnlyFlag) return false;
  if (!Field()) return true;
  if (Field()->ReadOnly || !FDataLink->DataSet() || !FDataLink->DataSet()->CanModify()) return false;
  // Without AutoEdit the picker must not start an edit itself, so changes are allowed just while
  // the dataset is already in edit or insert state.
  if (DataSource() && !DataSource()->AutoEdit) {
    TDataSetState s = DataSource()->State();
    return s == dsEdit || s == dsInsert;
  }
  return true;
}

// Calculated and lookup fields can take a value without the dataset being in edit state, so they
// pass here if neither they nor the picker is read-only and the dataset can be modified.
bool TwwDBCustomDateTimePicker::EditingOrCalculated() const {
  if (!DataSource() && DataField().empty()) return true;
  if (DataSource() && (DataSource()->State() == dsEdit || DataSource()->State() == dsInsert)) return true;
  TField* f = Field();
  if (FReadOnlyFlag || !f || !(f->Calculated() || f->Lookup()) || f->ReadOnly) return false;
  return FDataLink->DataSet() && FDataLink->DataSet()->CanModify();
}

void TwwDBCustomDateTimePicker::BeginEdit() {
  if (Field()) FDataLink->Edit();
}

void TwwDBCustomDateTimePicker::SetModifiedFlag(bool Flag) {
  // A read-only field cannot take a change, so the picker is not marked as having one to write.
  if (Flag && Field() && Field()->ReadOnly) return;
  if (Flag) FDataLink->Modify();
  SetModified(Flag);
}

// A bound picker reloads from the field. An unbound one returns to FFocusValue, and if the limits
// now exclude that value the error is swallowed and the present value stays.
void TwwDBCustomDateTimePicker::Reset() {
  if (Field())
    FDataLink->Reset();
  else
    try {
      SetDateTime(FFocusValue);
    } catch (const EDateTimeError&) {
    }
  SetModifiedFlag(false);
  // Fields are counted from 1, as LayoutField expects.
  FCurrentField = 1;
}

void TwwDBCustomDateTimePicker::DataChange(TObject*) {
  if (Field()) {
    if (Field()->IsNull()) {
      FValue = 0;
      SetTextIfDifferent("");
      // The position is reset in browse and insert state; during an edit it stays where the user
      // is typing.
      if (DataSource() && (DataSource()->State() == dsBrowse || DataSource()->State() == dsInsert)) FCurrentField = 1;
    } else {
      // Set before the text is made, since the layout and the painting also read FValue.
      FValue = Field()->AsDateTime();
      SetTextIfDifferent(DisplayText(FValue));
      // A record shown afresh (posted, cancelled, another one) is selected
      // whole: the next key starts at the first field, Backspace clears it.
      if (DataSource() && DataSource()->State() == dsBrowse) {
        FCurrentField = 1;
        if (HandleAllocated() && !IsDroppedDown()) SelectAll();
      }
      Invalidate();
    }
    // What has just come from the field is no edit; leaving the flag set would make UpdateData
    // write it back.
    SetModified(false);
    // A record posted, cancelled or left while the calendar is down: Escape
    // on the calendar goes back to what the record holds now, not to the
    // text of before.
    if (IsDroppedDown() && DataSource() && DataSource()->State() == dsBrowse) {
      FDropValue = FValue;
      FDropText = Text();
      FDropModified = false;
    }
    return;
  }
  // A link that names a field it cannot find shows blank. A truly unbound picker keeps its value.
  if (Unresolved()) RefreshText();
}

void TwwDBCustomDateTimePicker::UpdateData(TObject*) {
  if (FReadOnlyFlag || !Modified() || !Field()) return;
  // A write needs the dataset in edit state, with calculated and lookup fields excepted.
  if (!FDataLink->Editing() && !Field()->Calculated() && Field()->FieldKind != fkLookup) return;
  if (FPending != 0) {
    // A date typed to its end but for its last field: the record gets the
    // date the parts make, and the text shows it.
    FValue = FPending;
    FPending = 0;
    FTyping = false;
    RefreshText();
    SelectCurrentField();
  }
  TDateTime v = FValue;
  if (IsDateOnly()) {
    // A cleared date clears the field: the time the field held is no date.
    if (DayPart(FValue) == 0) {
      FBlankWhenZero = true;
      Field()->Clear();
      return;
    }
    // Keeps the time the format does not show: a field at 45000.75 and a chosen day 45010 give
    // 45010.75.
    double keep = Field()->IsNull() ? 0 : TimePart(Field()->AsDateTime());
    v = Join(DayPart(FValue), keep);
    if (v == 0) FBlankWhenZero = true;
  } else if (IsTimeKind()) {
    // Keeps the day the field holds and replaces the time alone.
    double day = Field()->IsNull() ? 0 : DayPart(Field()->AsDateTime());
    v = Join(day, TimePart(FValue));
    // A result of 0 is ambiguous for a time: empty text means cleared, any other text means
    // midnight and is stored.
    if (v == 0 && Text().empty())
      Field()->Clear();
    else
      Field()->SetAsDateTime(v);
    return;
  }
  if (v != 0)
    Field()->SetAsDateTime(v);
  else if (FBlankWhenZero || Text().empty())
    Field()->Clear();
}

// Has the link call UpdateData. If that fails, the focus returns to the picker and Modified is
// restored, because UpdateData ignores an unmodified picker and a second attempt would write
// nothing; the exception then goes on to the caller.
void TwwDBCustomDateTimePicker::CommitToField() {
  bool mod = Modified();
  try {
    FDataLink->UpdateRecord();
  } catch (...) {
    SelectCurrentField();
    if (CanFocus()) SetFocus();
    SetModified(mod);
    throw;
  }
}

void TwwDBCustomDateTimePicker::Change() {
  if (FSettingText) return;
  // A date taken from the calendar must count as an edit, or UpdateData would skip it.
  if (FFromCalendar) SetModified(true);
  TCustomEdit::Change();
  FDataLink->Modify();
  // Emptying the text drops the part being shown and keeps the other: 45000.75 becomes 0.75, or
  // 45000 for a time kind. A remaining time without a day is still shown as blank.
  if (Text().empty()) FValue = IsTimeKind() ? DayPart(FValue) : TimePart(FValue);
}

// ---------------------------------------------------------------------------
// Format tokens and field layout

std::vector<TwwDTToken> TwwDBCustomDateTimePicker::ReadFormatTokens(const String& F) {
  std::vector<TwwDTToken> out;
  auto lower = [&F](size_t i) { return static_cast<char>(std::tolower(static_cast<unsigned char>(F[i]))); };
  for (size_t i = 0; i < F.size();) {
    char c = lower(i);
    if (c == 'd' || c == 'm' || c == 'y' || c == 'h' || c == 'n' || c == 's') {
      size_t j = i;
      while (j < F.size() && lower(j) == c) ++j;
      size_t len = j - i;
      char kind = c;
      // An m run two places after an hour letter is minutes ("hh:mm").
      if (c == 'm' && i >= 2 && lower(i - 2) == 'h') kind = 'n', len = std::min<size_t>(len, 2);
      // The run is rebuilt in lower case, so "MM" and "mm" give the same token and later code can
      // go by its first letter.
      out.push_back({kind, String(len, kind)});
      i = j;
      continue;
    }
    if (c == 'a') {
      // The token keeps the letters' case as written, since RenderToken cuts the displayed marker
      // out of them.
      String rest = Lower(F.substr(i, 5));
      size_t n = rest.compare(0, 3, "a/p") == 0 ? 3 : rest == "am/pm" ? 5 : rest.compare(0, 4, "ampm") == 0 ? 4 : 0;
      if (n) {
        out.push_back({'a', F.substr(i, n)});
        i += n;
        continue;
      }
    }
    // Quoted text is taken over without its quotes and its letters are not read as fields. Without
    // a closing quote it runs to the end of the format.
    if (F[i] == '\'' || F[i] == '"') {
      size_t j = F.find(F[i], i + 1);
      if (j == String::npos) j = F.size();
      out.push_back({0, F.substr(i + 1, j - i - 1)});
      i = j + 1;
      continue;
    }
    // Separators become the locale's own, as FormatDateTime shows them; otherwise the offsets
    // worked out from the tokens could miss the real text.
    if (F[i] == '/') {
      out.push_back({0, String(1, FormatSettings.DateSeparator)});
    } else if (F[i] == ':') {
      out.push_back({0, String(1, FormatSettings.TimeSeparator)});
    } else {
      out.push_back({0, String(1, F[i])});
    }
    ++i;
  }
  return out;
}

bool TwwDBCustomDateTimePicker::FormatHasAmPm() const {
  for (const auto& t : ReadFormatTokens(ExpandDisplayFormat()))
    if (t.Kind == 'a') return true;
  return false;
}

namespace {
// Tells which tokens count as fields to step through and type into. Parts the kind does not hold,
// and literals with Kind 0, give false.
bool EditsKind(char kind, bool dateKind, bool timeKind) {
  bool isDate = kind == 'd' || kind == 'm' || kind == 'y';
  bool isTime = kind == 'h' || kind == 'n' || kind == 's' || kind == 'a';
  if (dateKind) return isDate;
  if (timeKind) return isTime;
  return isDate || isTime;
}

// Renders one token as FormatDateTime would, so the pieces add up to the displayed text and their
// lengths give true offsets.
String RenderToken(const TwwDTToken& t, TDateTime v, bool ampm) {
  unsigned short y, m, d, h, n, s, ms;
  DecodeDateTime(v, y, m, d, h, n, s, ms);
  size_t len = t.Text.size();
  switch (t.Kind) {
    case 'd':
      if (len == 1) return IntToStr(d);
      if (len == 2) return Pad2(d);
      // DayOfWeek counts from 1 for Sunday, while the name list starts at 0.
      return len == 3 ? FormatSettings.ShortDayNames[DayOfWeek(v) - 1] : FormatSettings.LongDayNames[DayOfWeek(v) - 1];
    case 'm':
      if (len == 1) return IntToStr(m);
      if (len == 2) return Pad2(m);
      return len == 3 ? FormatSettings.ShortMonthNames[m - 1] : FormatSettings.LongMonthNames[m - 1];
    case 'y': return len <= 2 ? Pad2(y % 100) : Format("%.4d", {static_cast<int>(y)});
    case 'h': {
      // Twelve-hour clock: hour 0 and hour 12 both show 12, and 13 shows 1.
      int hh = ampm ? (h % 12 == 0 ? 12 : h % 12) : h;
      return len == 1 ? IntToStr(hh) : Pad2(hh);
    }
    case 'n': return len == 1 ? IntToStr(n) : Pad2(n);
    case 's': return len == 1 ? IntToStr(s) : Pad2(s);
    case 'a': {
      String l = Lower(t.Text);
      bool pm = h >= 12;
      if (l == "ampm") return pm ? FormatSettings.TimePMString : FormatSettings.TimeAMString;
      if (l == "a/p") return String(1, pm ? t.Text[2] : t.Text[0]);
      // For "AM/PM" the last two letters are the afternoon marker and the first two the morning
      // one.
      return pm ? t.Text.substr(3, 2) : t.Text.substr(0, 2);
    }
    default: return t.Text;
  }
}
}  // namespace

// Uses the same test as LayoutField, so the count is also the number of the last field there.
int TwwDBCustomDateTimePicker::CountEditFields() const {
  int n = 0;
  bool dk = IsDateKind(), tk = IsTimeKind();
  for (const auto& t : ReadFormatTokens(ExpandDisplayFormat()))
    if (t.Kind && EditsKind(t.Kind, dk, tk)) ++n;
  return n;
}

// Renders tokens up to the Nth editable one, counted from 1, and notes where it begins. With
// "dd/mm/yyyy" on 5 March, N = 2 gives Start 3, Length 2 and the text so far "05/03".
TwwDTField TwwDBCustomDateTimePicker::LayoutField(int N, TDateTime Value) const {
  TwwDTField f;
  auto tokens = ReadFormatTokens(ExpandDisplayFormat());
  bool ampm = false;
  for (const auto& t : tokens) ampm |= t.Kind == 'a';
  bool dk = IsDateKind(), tk = IsTimeKind();
  String text;
  int count = 0;
  for (const auto& t : tokens) {
    String part = RenderToken(t, Value, ampm);
    // The count rises for editable tokens alone; the others still add their text and so shift the
    // offsets.
    if (t.Kind && EditsKind(t.Kind, dk, tk) && ++count == N) {
      f.Start = static_cast<int>(text.size());
      f.Token = t.Kind == 'a' ? t.Text : t.Text;
      f.Kind = t.Kind;
      f.Length = static_cast<int>(part.size());
      f.TextSoFar = text + part;
      f.Valid = true;
      return f;
    }
    text += part;
  }
  // No such field: callers must test Valid before using the offsets.
  return f;
}

// The general format "c" matters because FormatDateTime omits its time part at midnight, so the
// text can show fewer fields than the format has.
bool TwwDBCustomDateTimePicker::IsGeneralFormat() const {
  if (Field()) {
    auto* df = dynamic_cast<TDateTimeField*>(Field());
    if (IsDateTimeKind() && FDisplayFormat.empty() && (!df || df->DisplayFormat.empty())) return true;
    return df && df->DisplayFormat == "c";
  }
  return IsDateTimeKind() && (FDisplayFormat == "c" || (FDisplayFormat.empty() && FDateFormat == dfShort));
}

int TwwDBCustomDateTimePicker::VisibleFieldCount() {
  if (!IsGeneralFormat()) return CountEditFields();
  String text = Text();
  int n = 1;
  // Goes on until the layout is as long as the text. With the short date "dd/mm/yyyy",
  // "05/03/2024" at midnight has 10 characters, the third field reaches 10, and the result is 3.
  for (;; ++n) {
    TwwDTField f = LayoutField(n, FValue);
    if (!f.Valid || f.TextSoFar.size() >= text.size()) break;
  }
  return std::min(n, std::max(1, CountEditFields()));
}

bool TwwDBCustomDateTimePicker::TextIsComplete() {
  if (!IsGeneralFormat()) return true;
  // At midnight the general format drops the time, so the text is shorter than the layout through
  // the last field.
  return Text().size() >= LayoutField(CountEditFields(), FValue).TextSoFar.size();
}

// An invalid layout has Kind 0 and gives false.
bool TwwDBCustomDateTimePicker::OnGeneralTimeField() const {
  if (!IsGeneralFormat()) return false;
  const char kind = LayoutField(FCurrentField, FValue).Kind;
  return kind != 0 && kind != 'd' && kind != 'y' && kind != 'm';
}

void TwwDBCustomDateTimePicker::SelectCurrentField() {
  if (!HandleAllocated()) return;
  // What cannot be edited has no current field, so the whole text is selected.
  if (!CanModify()) {
    SelectAll();
    return;
  }
  // While the calendar is down no field is highlighted.
  if (IsDroppedDown()) {
    SendMessage(Handle(), EM_SETSEL, 0, 0);
    return;
  }
  if (Text().empty()) return;
  TwwDTField f = LayoutField(FCurrentField, FValue);
  if (!f.Valid) return;
  SendMessage(Handle(), EM_SETSEL, f.Start, f.Start + f.Length);
  // The highlight marks the field, so the caret is hidden; TypeDigit shows it again for partly
  // typed digits.
  HideCaret(Handle());
}

// Places the year in the hundred years from the epoch on. With 1950, 50 gives 1950, 49 gives 2049
// and 7 gives 2007.
int TwwDBCustomDateTimePicker::TwoDigitYear(int YY) const {
  int century = FEpoch / 100;
  return YY >= FEpoch % 100 ? 100 * century + YY : 100 * (century + 1) + YY;
}

bool TwwDBCustomDateTimePicker::DecadeAllowed(int Digit) const {
  if (FMinDate == 0) return true;
  // Takes the latest year the decade could give. With epoch 1950 and a minimum in 2020, digit 1
  // leads at best to 2019 and is refused, while 2 leads to 2029 and passes.
  int year = 100 * (FEpoch / 100 + (Digit * 10 < FEpoch % 100 ? 1 : 0)) + Digit * 10 + 9;
  TDateTime last;
  if (!TryEncodeDate(year, 12, 31, last)) return false;
  return DayPart(last) >= DayPart(FMinDate);
}

// Tells whether a first digit can have no second one: a day cannot begin with 4 or more, a month
// with 2, minutes and seconds with 6, an hour with 3, or with 2 on a twelve-hour clock. Two-digit
// years wait for both.
bool TwwDBCustomDateTimePicker::DigitCompletesField(const String& Token, int Digit) const {
  switch (Token.empty() ? 0 : Token[0]) {
    case 'd': return Digit > 3;
    case 'h': return FormatHasAmPm() ? Digit > 1 : Digit > 2;
    case 'm': return Digit > 1;
    case 'n':
    case 's': return Digit > 5;
    default: return false;
  }
}

// Checks a typed number against the other parts and the limits. Parts that come later in the
// format are still to be typed, so Year, Month and Day may be changed here to make room for it.
bool TwwDBCustomDateTimePicker::FieldValueValid(const String& Token, int V, int& Year, int& Month, int& Day) const {
  auto within = [this](int y, int m, int d) {
    TDateTime t;
    if (!TryEncodeDate(y, m, d, t)) return false;
    return DayPart(t) >= DayPart(EffectiveMinDate()) && DayPart(t) <= DayPart(EffectiveMaxDate());
  };
  String fmt = ExpandDisplayFormat();
  // A letter the format lacks is placed at its end, so it counts as coming after those present.
  auto firstOf = [&fmt](char lower, bool anyCase) {
    for (size_t i = 0; i < fmt.size(); ++i)
      if (fmt[i] == lower || (anyCase && std::tolower(static_cast<unsigned char>(fmt[i])) == lower))
        return static_cast<int>(i);
    return static_cast<int>(fmt.size());
  };
  // From 2021 this gives 2024. From 1897 the next multiple of 4 is 1900, no leap year, so it goes
  // on to 1904.
  auto nextLeap = [](int y) {
    int n = (y / 4 + 1) * 4;
    return IsLeapYear(n) ? n : n + 4;
  };
  switch (Token.empty() ? 0 : Token[0]) {
    case 'd': {
      if (V < 1 || V > 31) return false;
      // With the day typed before the month, 31 must not fail because the old month is April: the
      // first month long enough, January, takes its place.
      if (firstOf('d', false) < firstOf('m', true) && DaysInAMonth(Year, Month) < V)
        for (int m = 1; m <= 12; ++m)
          if (DaysInAMonth(Year, m) >= V) {
            Month = m;
            break;
          }
      // With "mm/dd/yyyy" in 2023, 02/29 moves the year on to 2024, as the year is typed last.
      if (V == 29 && Month == 2 && !IsLeapYear(Year) && firstOf('d', true) < firstOf('y', true)) Year = nextLeap(Year);
      return DaysInAMonth(Year, Month) >= V && within(Year, Month, V);
    }
    case 'h': return FormatHasAmPm() ? V <= 12 : V < 24;
    case 'm': {
      if (V < 1 || V > 12) return false;
      // The same for a month typed before the year: 29 January 2023 with month 2 becomes 29
      // February 2024.
      if (Day == 29 && V == 2 && !IsLeapYear(Year) && firstOf('m', true) < firstOf('y', true)) Year = nextLeap(Year);
      // Otherwise the day gives way to the month: 31 with month 4 becomes 30.
      Day = std::min(Day, DaysInAMonth(Year, V));
      return within(Year, V, Day);
    }
    case 'n':
    case 's': return V < 60;
    case 'y':
      // The working day must exist in the typed year: 29 February refuses a
      // year that is not a leap year.
      if (Token == "yy") return within(TwoDigitYear(V), Month, Day);
      if (Token == "yyyy") return V != 0 && V <= 9999 && within(V, Month, Day);
      return false;
    default: return false;
  }
}

// The hour held so far supplies the half of the day: 5 typed while it is 15 gives 17, and 12 typed
// while it is 9 gives 0.
int TwwDBCustomDateTimePicker::HourFrom12(int Current, int Typed) const {
  if (!FormatHasAmPm()) return Typed;
  if (Typed == 12 && Current < 12) return 0;
  if (Typed < 12 && Current >= 12) return Typed + 12;
  return Typed;
}

// Sets the part of a field from the number typed into it: a day or month of 0
// is not taken, a two-digit year goes through the epoch, an hour through the
// half of the day.
void TwwDBCustomDateTimePicker::SetTypedPart(char Kind, int V, int& Y, int& M, int& D, int& H, int& N, int& S) const {
  switch (Kind) {
    case 'd': D = V ? V : D; break;
    case 'm': M = V ? V : M; break;
    case 'y': Y = TwoDigitYear(V); break;
    case 'h': H = HourFrom12(H, V); break;
    case 'n': N = V; break;
    case 's': S = V; break;
    default: break;
  }
}

namespace {
// Lists the fields typed with at most two digits. Names such as "ddd" and "mmm" are absent, so
// TypeDigit refuses digits there.
bool TwoCharToken(const String& t) {
  return t == "dd" || t == "d" || t == "mm" || t == "m" || t == "hh" || t == "h" || t == "nn" || t == "n" ||
         t == "ss" || t == "s" || t == "yy";
}
}  // namespace

// Takes one digit into the current field. Returns the number the field now stands for, or -1 when
// the digit is refused. A first digit that may have a second changes the text alone; a completed
// field goes into the value through ApplyParts.
int TwwDBCustomDateTimePicker::TypeDigit(int Digit) {
  unsigned short y, m, d, h, n, s, ms;
  DecodeDateTime(FValue, y, m, d, h, n, s, ms);
  int Y = y, M = m, D = d, H = h, N = n, S = s;
  TwwDTField f = LayoutField(FCurrentField, FValue);
  if (!f.Valid) return -1;
  const String& tok = f.Token;
  String text = Text();
  int selStart = SelStart();
  if (TwoCharToken(tok)) {
    // The caret right behind the first character means that character was just typed, since a
    // first digit leaves the caret there.
    if (selStart == f.Start + 1 && f.Start < static_cast<int>(text.size()) && std::isdigit(static_cast<unsigned char>(text[f.Start]))) {
      int v = 10 * (text[f.Start] - '0') + Digit;
      // A day past the end of the month chosen (31 in April) is the
      // month's last day.
      if (tok[0] == 'd' && v <= 31 && M >= 1 && M <= 12 && v > DaysInAMonth(Y, M)) {
        // Tried on copies, so the real parts stay untouched. In "dd/mm" order 31 in April is valid
        // because the month gives way, and the day stays 31; in "mm/dd" order it is cut to 30.
        int y = Y, m = M, d = D;
        if (!FieldValueValid(tok, v, y, m, d)) v = DaysInAMonth(Y, M);
      }
      if (!FieldValueValid(tok, v, Y, M, D)) {
        MessageBeep(0);
        return -1;
      }
      SetTypedPart(tok[0], v, Y, M, D, H, N, S);
      ApplyParts(Y, M, D, H, N, S, ms);
      RefreshText();
      SelectCurrentField();
      return v;
    }
    if (DigitCompletesField(tok, Digit)) {
      if (!FieldValueValid(tok, Digit, Y, M, D)) {
        MessageBeep(0);
        return -1;
      }
      SendMessage(Handle(), EM_SETSEL, f.Start, f.Start + f.Length);
      // A lone 7 in a "dd" field is written as "07".
      String rep = tok.size() == 2 ? "0" + IntToStr(Digit) : IntToStr(Digit);
      FSettingText = true;
      SetSelText(rep);
      FSettingText = false;
      SendMessage(Handle(), EM_SETSEL, f.Start, f.Start + static_cast<int>(rep.size()));
      // The field is complete: the value takes the digit as the text shows
      // it (with the day kept within the new month), not only the text.
      SetTypedPart(tok[0], Digit, Y, M, D, H, N, S);
      ApplyParts(Y, M, D, H, N, S, ms);
      RefreshText();
      SelectCurrentField();
      return Digit;
    }
    if (tok == "yy" && !DecadeAllowed(Digit)) return -1;
    SendMessage(Handle(), EM_SETSEL, f.Start, f.Start + f.Length);
    FSettingText = true;
    SetSelText(IntToStr(Digit));
    FSettingText = false;
    // The caret goes behind the digit, where the next call looks for it. FValue is still the old
    // one; FTyping makes FinishTyping take the digit if no second follows.
    SendMessage(Handle(), EM_SETSEL, f.Start + 1, f.Start + 1);
    ShowCaret(Handle());
    FTyping = true;
    return Digit;
  }
  if (tok == "yyyy") {
    int k = selStart - f.Start;
    // Characters before the caret count as typed just when typing was under way; otherwise they
    // belong to the old year and a new one begins.
    bool typed = FTypingBefore && k > 0 && k <= 3;
    if (typed && k == 3) {
      int v = StrToIntDef(text.substr(f.Start, 3), 0) * 10 + Digit;
      if (FieldValueValid(tok, v, Y, M, D) || v == 0) {
        // Four zeros are not a year and bring back the year of FFocusValue.
        Y = v == 0 ? YearOf(FFocusValue) : v;
        ApplyParts(Y, M, D, H, N, S, ms);
        RefreshText();
        SelectCurrentField();
        return v;
      }
      // A year that loses the working day (29 February of a year without
      // it) or lies beyond the limits is refused whole: the field shows the
      // stored year again, never the three digits before it.
      FTypingBefore = false;
      FPending = 0;
      RefreshText();
      SelectCurrentField();
      return -1;
    }
    String digits = typed ? text.substr(f.Start, k) + IntToStr(Digit) : IntToStr(Digit);
    // The first digit replaces the whole field, so later ones replace just the digits typed so
    // far: "20" followed by 2 becomes "202".
    SendMessage(Handle(), EM_SETSEL, f.Start, typed ? selStart : f.Start + f.Length);
    FSettingText = true;
    SetSelText(digits);
    FSettingText = false;
    int caret = f.Start + static_cast<int>(digits.size());
    SendMessage(Handle(), EM_SETSEL, caret, caret);
    ShowCaret(Handle());
    FTyping = true;
    return StrToIntDef(digits, 0);
  }
  return -1;
}

void TwwDBCustomDateTimePicker::FinishTyping() {
  if (IsDroppedDown() || !FTyping || !HandleAllocated()) return;
  // Cleared before the value is applied, so a nested call returns at once.
  FTyping = false;
  // The date the digits made is the value now: a post or a click later
  // takes the value, not that date.
  FPending = 0;
  unsigned short y, m, d, h, n, s, ms;
  DecodeDateTime(FValue, y, m, d, h, n, s, ms);
  int Y = y, M = m, D = d, H = h, N = n, S = s;
  TwwDTField f = LayoutField(FCurrentField, FValue);
  const String& tok = f.Token;
  String text = Text();
  // The caret's distance from the start of the field is the number of digits typed.
  int k = SelStart() - f.Start;
  auto digitAt = [&](int i) {
    int p = f.Start + i;
    return p < static_cast<int>(text.size()) && std::isdigit(static_cast<unsigned char>(text[p])) ? text[p] - '0' : 0;
  };
  // The whole date the digits make is checked as a date typed in full is:
  // one that does not exist or lies beyond the limits is refused with a
  // beep, and the value stays.
  bool refused = false;
  if (f.Valid && (TwoCharToken(tok) || tok == "yyyy")) {
    if (tok != "yyyy" && k == 1) {
      SetTypedPart(tok[0], digitAt(0), Y, M, D, H, N, S);
      refused = !ApplyParts(Y, M, D, H, N, S, ms);
    } else if (k >= 0 && k <= 3) {
      bool apply = true;
      // In a yyyy field one or two digits are a short year taken through the epoch, while three
      // are the year itself: "202" means 202, which the default minimum refuses. Three zeros leave
      // the date alone.
      if (k == 1) Y = TwoDigitYear(digitAt(0));
      else if (k == 2) Y = TwoDigitYear(10 * digitAt(0) + digitAt(1));
      else if (k == 3) {
        int v = 100 * digitAt(0) + 10 * digitAt(1) + digitAt(2);
        if (v == 0) apply = false; else Y = v;
      }
      if (apply) refused = !ApplyParts(Y, M, D, H, N, S, ms);
    }
  }
  if (refused) MessageBeep(0);
  RefreshText();
  SelectCurrentField();
  // The digits went into the text with Change suppressed, so the link learns of the edit here. It
  // follows the text writes, which put the earlier flag back.
  SetModifiedFlag(true);
}

// ---------------------------------------------------------------------------
// Painting of an unfocused picker (or of a grid cell's copy): its text in the
// field's alignment, the frame's unfocused colours, a grid's highlight.

void TwwDBCustomDateTimePicker::CustomPaint(HDC DC) {
  // The canvas is made at the first painting and kept. It borrows the caller's DC and gives it up
  // at the end.
  if (!FCanvas) FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
  TCanvas* c = FCanvas.get();
  c->SetHandle(DC);
  bool copy = InPaintCopy(ControlState());
  auto* grid = dynamic_cast<TCustomGrid*>(Parent());
  bool inGrid = copy && grid;
  bool transparent = IsTransparentFrameActive(this);
  bool frameActive = EditFrameActive(FFrame.get());
  c->SetFont(Font());
  // A disabled picker is grey. A grid's copy takes the text colour the grid has already set in the
  // DC, and a picker standing in a grid the grid's font colour.
  if (!Enabled() && Color() != clGrayText)
    c->Font()->SetColor(clGrayText);
  else if (inGrid)
    c->Font()->SetColor(static_cast<TColor>(::GetTextColor(DC)));
  else if (grid)
    c->Font()->SetColor(grid->Font()->Color());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  TRect client = ClientRect();
  // A transparent picker and a grid's copy leave the background alone, as it has been painted
  // beneath them.
  if (!transparent && !inGrid) {
    if (frameActive && !FFocusedState && FFrame->NonFocusColor != clNone) c->Brush()->SetColor(FFrame->NonFocusColor);
    c->FillRect(client);
  }
  TRect r = FShowButton && !inGrid ? GetTextRect() : client;
  InflateRect(&r, -1, -1);
  String text;
  // A copy reads the field of the record being painted. A modified picker shows FValue, which the
  // field does not hold yet.
  if (copy && Field())
    text = DisplayText(FieldValue());
  else if (!Field() || Modified())
    text = DisplayText(FValue);
  else if (FieldIsNull() || FValue != 0)
    text = DisplayText(FieldValue());
  else
    text = FormatValue(0);
  bool highlight = !copy && FocusedGridCell();
  if (highlight) {
    c->Brush()->SetColor(clHighlight);
    c->Font()->SetColor(clHighlightText);
    // The grid may recolour its highlighted cell.
    if (auto* ww = dynamic_cast<TwwCustomDBGrid*>(grid); ww && ww->OnCalcCellColors)
      ww->OnCalcCellColors(grid, Field(), TGridDrawState{gdSelected}, true, c->Font(), c->Brush());
    c->FillRect(r);
  }
  int t = ParentIsInspector(this) ? 1 : RowLineGrid(grid) ? 2 : 1;
  int l = t;
  if (grid)
    l = 2;
  else if (frameActive)
    FFrame->GetTextOffset(l, t, FFocusedState);
  TAlignment a = Field() ? Field()->Alignment : taLeftJustify;
  int tw = c->TextWidth(text);
  if (a == taRightJustify) {
    int right = FShowButton ? FBtnParent->Left() - 1 : r.right;
    // The offset is relative to r.left: with r from 1 to 100, a text 60 wide and t = 1, it is 100
    // - 60 - 1 - 1 = 38.
    l = right - tw - t - r.left;
    if (frameActive) l -= FFrame->NonFocusTextOffsetX;
  } else if (a == taCenter) {
    l = (r.left + r.right - tw - (FShowButton ? FBtnParent->Width() : 0)) / 2 - r.left;
  }
  if (copy && (!grid || ParentIsInspector(this))) --l;
  // Transparent text keeps the grid's background or the highlight just filled.
  unsigned char flags = inGrid || (transparent && !FFocusedState) || highlight ? dctTransparent : 0;
  // These colours come last and so replace the ones chosen above; the transparent frame's colour
  // goes before the ordinary unfocused one.
  if (!FFocusedState) {
    if (transparent && FFrame->NonFocusTransparentFontColor != clNone)
      c->Font()->SetColor(FFrame->NonFocusTransparentFontColor);
    else if (frameActive && FFrame->NonFocusFontColor != clNone)
      c->Font()->SetColor(FFrame->NonFocusFontColor);
  }
  // The alignment is already in l, so the text is drawn from the left. A text too wide makes l
  // negative, and the clamp starts it at the left edge.
  DrawCellText(c, r, std::max(0, l - 1), std::max(0, t - 1), text, taLeftJustify, flags);
  if (highlight) {
    TRect fr = GetTextRect();
    if (BorderStyle() != bsNone) {
      fr.top += 1;
      fr.bottom -= 1;
      fr.left += 1;
    }
    c->DrawFocusRect(fr);
  }
  // Drawn last, so neither the fill nor the text covers the frame.
  if (frameActive) PaintFrame(c);
  // The DC belongs to the caller, so the kept canvas must not hold on to it.
  c->SetHandle(nullptr);
}
