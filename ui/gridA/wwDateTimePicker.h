// The month calendar of grid family A and its date and time picker: an edit
// that shows one date-time value in a display format, is changed field by
// field (digits, arrows, Home/End, letters for month names) or from a
// drop-down month calendar, and stands alone or edits a dataset field.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "Wwintl.h"
#include "db/DB.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "Wwdotdot.h"
#include "wwframe.h"

QUILLA_ENUM(TwwCalDayOfWeek, wwdowMonday, wwdowTuesday, wwdowWednesday, wwdowThursday, wwdowFriday, wwdowSaturday,
            wwdowSunday, wwdowLocaleDefault)
QUILLA_ENUM(TwwDTEditDataType, wwDTEdtDate, wwDTEdtTime, wwDTEdtDateTime)

// The whole-day part and the time of day of a value; joining them subtracts
// the time before 1899-12-30, as the platform's dates do.
namespace wwdt {
// (A value that is no number, or is beyond any integer, stays what it is.)
inline double DayPart(TDateTime v) { return std::trunc(static_cast<double>(v)); }
inline double TimePart(TDateTime v) {
  double d = static_cast<double>(v) - DayPart(v);
  return d < 0 ? -d : d;
}
inline TDateTime Join(double day, double time) { return day < 0 ? day - time : day + time; }
// The first and last days a date can hold: 0001-01-01 and 9999-12-31.
inline constexpr double FirstDay = -693593;
inline constexpr double LastDay = 2958465;
// EDateTimeError "Date exceeds maximum of %s" / "Date is less than minimum of
// %s" with the limit in the regional short date format.
[[noreturn]] void RaiseAboveMax(TDateTime Max);
[[noreturn]] void RaiseBelowMin(TDateTime Min);
}  // namespace wwdt

using TCalcBoldDayEvent =
    TClosure<void(TObject* Sender, TDateTime ADate, int Month, int Day, int Year, bool& Accept)>;
// Mouse events of the month calendar that also tell the date under the mouse
// (the day is 0 off the days).
using TmcMouseUPDownEvent = TClosure<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y,
                                          int Month, int Day, int Year)>;
using TmcMouseMoveEvent =
    TClosure<void(TObject* Sender, TShiftState Shift, int X, int Y, int Month, int Day, int Year)>;

QUILLA_ENUM(TwwMonthOption, mdoDayState, mdoWeekNumbers, mdoNoToday, mdoNoTodayCircle, mdoMultiSelect)
using TwwMonthOptions = Set<TwwMonthOption>;

// The shape of the calendar's year menu: years from StartYear in
// NumberColumns columns of YearsPerColumn, optionally led by an item that
// asks for any year.
class TwwPopupYearOptions : public TPersistent {
  QUILLA_CLASS(TwwPopupYearOptions, TPersistent)
 public:
  void Assign(TPersistent* Source) override;
  int YearsPerColumn() const { return FYearsPerColumn; }
  void SetYearsPerColumn(int Value) { FYearsPerColumn = Value; }
  int NumberColumns() const { return FNumberColumns; }
  void SetNumberColumns(int Value) { FNumberColumns = Value; }
  int StartYear() const { return FStartYear; }
  void SetStartYear(int Value) { FStartYear = Value; }
  bool ShowEditYear() const { return FShowEditYear; }
  void SetShowEditYear(bool Value) { FShowEditYear = Value; }

 private:
  int FYearsPerColumn = 10;
  int FNumberColumns = 2;
  int FStartYear = 1990;
  bool FShowEditYear = false;
};

// The six colours of a month calendar (background, text, title background,
// title text, month background, trailing days). A colour set on the colours of
// a TwwMonthCalendar reaches its window at once; the picker's copy only keeps
// them until the next drop-down.
class TwwDateTimeColors : public TPersistent {
  QUILLA_CLASS(TwwDateTimeColors, TPersistent)
 public:
  explicit TwwDateTimeColors(TControl* AOwner) : FOwner(AOwner) {}
  // Copies the colours 1 to 5 (the background stays); any other source
  // raises EConvertError.
  void Assign(TPersistent* Source) override;
  TColor TextColor() const { return FColors[1]; }
  void SetTextColor(TColor Value) { ApplyColor(1, Value); }
  TColor TitleBackColor() const { return FColors[2]; }
  void SetTitleBackColor(TColor Value) { ApplyColor(2, Value); }
  TColor TitleTextColor() const { return FColors[3]; }
  void SetTitleTextColor(TColor Value) { ApplyColor(3, Value); }
  TColor MonthBackColor() const { return FColors[4]; }
  void SetMonthBackColor(TColor Value) { ApplyColor(4, Value); }
  TColor TrailingTextColor() const { return FColors[5]; }
  void SetTrailingTextColor(TColor Value) { ApplyColor(5, Value); }
  TColor Color(int Index) const { return FColors[Index]; }
  // Sends the colour to the owner's window (when the owner is a month
  // calendar with a window), then keeps it.
  void ApplyColor(int Index, TColor Value);
  void ApplyAllColors();

 private:
  TControl* FOwner;
  TColor FColors[6] = {clWindow, clWindowText, clActiveCaption, clWhite, clWhite, clInactiveCaptionText};
};

// A pop-up menu of the calendar's title that knows whether it is up: from
// just before it pops up until its menu loop has returned.
class TCalendarPopupMenu : public TPopupMenu {
  QUILLA_CLASS(TCalendarPopupMenu, TPopupMenu)
 public:
  explicit TCalendarPopupMenu(TComponent* AOwner);
  void Popup(int X, int Y) override;
  bool IsShowing() const { return FIsShowing; }

 private:
  bool FIsShowing = false;
};

// A month calendar whose value keeps its time of day across date changes and
// whose limits hold on every path (keys, mouse, title buttons, menus, code).
class TwwMonthCalendar : public TMonthCalendar {
  QUILLA_CLASS(TwwMonthCalendar, TMonthCalendar)
 public:
  explicit TwwMonthCalendar(TComponent* AOwner);

  // The full date-time value.
  TDateTime DateTime() const { return FValue; }
  // Changes the day, keeping the time of day; beyond a limit raises
  // EDateTimeError (the control keeps the old value).
  void SetDateValue(TDateTime Value);
  void SetTimeValue(TDateTime Value);
  TDateTime MinLimit() const { return FMinLimit; }
  TDateTime MaxLimit() const { return FMaxLimit; }
  void SetMinLimit(TDateTime Value);
  void SetMaxLimit(TDateTime Value);
  // The value, the limits and the first day of the week under the names a
  // form and a program use; they stand in for the plain control's own, which
  // know neither the time of day nor the limits' messages.
  TDateTime Date() const { return FValue; }
  void SetDate(TDateTime Value) { SetDateValue(Value); }
  TDateTime Time() const { return FValue; }
  void SetTime(TDateTime Value) { SetTimeValue(Value); }
  TDateTime MinDate() const { return FMinLimit; }
  void SetMinDate(TDateTime Value) { SetMinLimit(Value); }
  TDateTime MaxDate() const { return FMaxLimit; }
  void SetMaxDate(TDateTime Value) { SetMaxLimit(Value); }
  TwwCalDayOfWeek FirstDayOfWeek() const { return static_cast<TwwCalDayOfWeek>(TMonthCalendar::FirstDayOfWeek()); }
  void SetFirstDayOfWeek(TwwCalDayOfWeek Value) { TMonthCalendar::SetFirstDayOfWeek(static_cast<TCalDayOfWeek>(Value)); }
  // The clamping setter: a value beyond a limit becomes the limit.
  void ApplyDateTime(TDateTime Value);
  virtual void NotifyChange();
  // Takes the focus when visible (the picker's drop-down does not).
  virtual void FocusIfVisible();
  // Never smaller than the month the control shows needs.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void FitToMinimumSize();

  TwwMonthOptions Options() const { return FOptions; }
  virtual void SetOptions(TwwMonthOptions Value);
  // bsSingle puts a border around the window (made anew on a change).
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  int MaxSelectCount() const { return MaxSelectRange(); }
  void SetMaxSelectCount(int Value);
  TwwPopupYearOptions* PopupYearOptions() const { return FPopupYearOptions.get(); }
  void SetPopupYearOptions(TwwPopupYearOptions* Value);
  TwwDateTimeColors* CalColors() const { return FCalColors.get(); }
  void SetCalColors(TwwDateTimeColors* Value);

  // The multi-day selection (with mdoMultiSelect).
  TDateTime RangeStart() const { return FRangeStart; }
  TDateTime RangeEnd() const { return FRangeEnd; }
  void SetRangeStart(TDateTime Value);
  void SetRangeEnd(TDateTime Value);
  bool SelectRange(TDateTime A, TDateTime B);

  // True while the year or the month menu is up.
  bool MenuShowing() const { return (FYearMenu && FYearMenu->IsShowing()) || FMonthMenu->IsShowing(); }

  // The value changed.
  TNotifyEvent OnChange;
  TCalcBoldDayEvent OnCalcBoldDay;
  TmcMouseUPDownEvent OnMouseDown;
  TmcMouseUPDownEvent OnMouseUp;
  TmcMouseMoveEvent OnMouseMove;

  // The month menu (twelve months) and the year menu (years in columns from
  // StartYear) that open under the title's month and year texts.
  TCalendarPopupMenu* MonthMenu() const { return FMonthMenu; }
  TCalendarPopupMenu* YearMenu() const { return FYearMenu; }
  // The month (its first day) of the title that opened the last menu.
  TDateTime MenuTitleDate() const { return FMenuTitleDate; }
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // The window is made anew once loading from a form has set everything.
  void Loaded() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  // Asks for a year (the year item of the year menu); false when cancelled.
  virtual bool AskYear(const String& Caption, const String& Prompt, String& Value);

 private:
  void NativeChange(TObject* Sender);
  void SelChange(const SYSTEMTIME& Start, const SYSTEMTIME& End);
  void SetRangeEdge(TDateTime& Edge, TDateTime Value);
  void DayState(void* Request);
  UINT HitAt(int X, int Y, int& Year, int& Month, int& Day);
  bool CalendarMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void TitleButton(bool Next);
  void OpenTitleMenu(bool MonthTitle, int X, int Y, int Year, int Month);
  TPoint TitleMenuPoint(bool MonthTitle, int X, int Y);
  int TitleYear() const;
  int TitleMonth() const;
  void MonthItemClick(TObject* Sender);
  void YearItemClick(TObject* Sender);
  void EditYearClick(TObject* Sender);
  void ChangeYear(int Year);
  bool Allowed(int Year, int Month, int Day) const;
  void VisibleMonths(SYSTEMTIME& First, SYSTEMTIME& Last);
  TCalendarPopupMenu* FMonthMenu = nullptr;
  TCalendarPopupMenu* FYearMenu = nullptr;
  std::unique_ptr<TwwPopupYearOptions> FPopupYearOptions = std::make_unique<TwwPopupYearOptions>();
  std::unique_ptr<TwwDateTimeColors> FCalColors = std::make_unique<TwwDateTimeColors>(this);
  TwwMonthOptions FOptions{mdoDayState};
  TBorderStyle FBorderStyle = bsNone;
  TDateTime FMenuTitleDate = 0;
  bool FAfterMonthMenu = false, FAfterYearMenu = false;
  bool FMonthMenuWasShowing = false, FYearMenuWasShowing = false;
  int FLastMenuMonth = 0;
  TDateTime FValue;
  TDateTime FMinLimit = 0;
  TDateTime FMaxLimit = 0;
  TDateTime FRangeStart = 0;
  TDateTime FRangeEnd = 0;
  bool FRangeChanged = false;
  bool FApplying = false;
};

class TwwDBCustomDateTimePicker;

// The drop-down calendar of the picker: a popup that never takes the focus.
class TwwPopupCalendar : public TwwMonthCalendar {
  QUILLA_CLASS(TwwPopupCalendar, TwwMonthCalendar)
 public:
  TwwPopupCalendar(TComponent* AOwner, TwwDBCustomDateTimePicker* APicker);
  void FocusIfVisible() override {}
  void NotifyChange() override;
  // A click on a day closes the calendar, taking that day.
  void WndProc(TMessage& Message) override;
  TwwDBCustomDateTimePicker* Picker = nullptr;

 protected:
  void CreateParams(TCreateParams& Params) override;
};

// The picker's drop-down button, in its holder window at the picker's right
// edge: an arrow, an ellipsis or a glyph of its own.
class TwwDateComboButton : public TwwComboButton {
  QUILLA_CLASS(TwwDateComboButton, TwwComboButton)
 public:
  explicit TwwDateComboButton(TComponent* AOwner);
  TwwDBCustomDateTimePicker* Picker = nullptr;

 protected:
  void Paint() override;
};

QUILLA_ENUM(TwwDTCalAlignment, wwdtaLeft, wwdtaRight, wwdtaCenter)

// How the picker's drop-down calendar looks and where it opens.
class TwwCalendarOptions : public TPersistent {
  QUILLA_CLASS(TwwCalendarOptions, TPersistent)
 public:
  TwwCalendarOptions();
  ~TwwCalendarOptions() override;
  void Assign(TPersistent* Source) override;
  TwwDTCalAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TwwDTCalAlignment Value) { FAlignment = Value; }
  TwwDateTimeColors* Colors() const { return FColors.get(); }
  void SetColors(TwwDateTimeColors* Value) { FColors->Assign(Value); }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TwwMonthOptions Options() const { return FOptions; }
  void SetOptions(TwwMonthOptions Value) { FOptions = Value; }
  TwwPopupYearOptions* PopupYearOptions() const { return FPopupYearOptions.get(); }
  void SetPopupYearOptions(TwwPopupYearOptions* Value) { FPopupYearOptions->Assign(Value); }
  TwwCalDayOfWeek FirstDayOfWeek() const { return FFirstDayOfWeek; }
  void SetFirstDayOfWeek(TwwCalDayOfWeek Value) { FFirstDayOfWeek = Value; }
  // The wanted size; 0 (or less than the calendar needs) is its minimum.
  int Width = 0;
  int Height = 0;

 private:
  TwwDTCalAlignment FAlignment = wwdtaLeft;
  std::unique_ptr<TwwDateTimeColors> FColors;
  std::unique_ptr<TFont> FFont;
  TwwMonthOptions FOptions{mdoDayState};
  std::unique_ptr<TwwPopupYearOptions> FPopupYearOptions;
  TwwCalDayOfWeek FFirstDayOfWeek = wwdowLocaleDefault;
};

class TwwDTInterval : public TPersistent {
  QUILLA_CLASS(TwwDTInterval, TPersistent)
 public:
  int MinutesInterval() const { return FMinutesInterval; }
  // Kept within 1 .. 60, so stepping never divides by zero or leaves 0 .. 59.
  void SetMinutesInterval(int Value);
  bool RoundMinutes() const { return FRoundMinutes; }
  void SetRoundMinutes(bool Value) { FRoundMinutes = Value; }
  void Assign(TPersistent* Source) override;

 private:
  int FMinutesInterval = 1;
  bool FRoundMinutes = false;
};

// One token of a display format: a field letter run, an AM/PM marker or a
// literal.
struct TwwDTToken {
  char Kind = 0;  // 'd' 'm' 'y' 'h' 'n' 's' 'a', or 0 for a literal
  String Text;    // the run in lower case ("mm"), an AM/PM marker as written, or the literal
};

// Where one edit field lies in the shown text.
struct TwwDTField {
  int Start = 0;
  String Token;
  int Length = 0;
  String TextSoFar;
  char Kind = 0;
  bool Valid = false;
};

class TwwDBCustomDateTimePicker : public TCustomEdit {
  QUILLA_CLASS(TwwDBCustomDateTimePicker, TCustomEdit)
 public:
  explicit TwwDBCustomDateTimePicker(TComponent* AOwner);
  ~TwwDBCustomDateTimePicker() override;

  // The value (0: empty for date kinds).
  TDateTime DateTime() const { return FValue; }
  void SetDateTime(TDateTime Value);
  TDateTime Date();
  void SetDate(TDateTime Value);
  TDateTime Time();
  void SetTime(TDateTime Value);
  TDateTime MinDate() const { return FMinDate; }
  void SetMinDate(TDateTime Value);
  TDateTime MaxDate() const { return FMaxDate; }
  void SetMaxDate(TDateTime Value);
  const String& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value);
  TDTDateFormat DateFormat() const { return FDateFormat; }
  void SetDateFormat(TDTDateFormat Value);
  TwwDTEditDataType UnboundDataType() const { return FUnboundDataType; }
  void SetUnboundDataType(TwwDTEditDataType Value);
  int Epoch() const { return FEpoch; }
  void SetEpoch(int Value) { FEpoch = Value; }
  bool AutoFillDateAndTime() const { return FAutoFillDateAndTime; }
  void SetAutoFillDateAndTime(bool Value) { FAutoFillDateAndTime = Value; }
  bool ShowButton() const { return FShowButton; }
  virtual void SetShowButton(bool Value);
  TwwDTInterval* Interval() const { return FInterval.get(); }
  void SetInterval(TwwDTInterval* Value) { FInterval->Assign(Value); }
  TwwEditFrame* Frame() const { return FFrame.get(); }
  void SetFrame(TwwEditFrame* Value) { FFrame->Assign(Value); }
  TwwCalendarOptions* CalendarAttributes() const { return FCalendarAttributes.get(); }
  void SetCalendarAttributes(TwwCalendarOptions* Value) { FCalendarAttributes->Assign(Value); }
  TwwController* Controller() const { return FController; }
  void SetController(TwwController* Value);
  TwwComboButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TwwComboButtonStyle Value);
  int ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(int Value);
  TBitmap* ButtonGlyph() const;
  void SetButtonGlyph(TBitmap* Value);
  TwwButtonEffects* ButtonEffects() const { return FButtonEffects.get(); }
  void SetButtonEffects(TwwButtonEffects* Value) { FButtonEffects->Assign(Value); }
  bool DisableThemes() const { return FDisableThemes; }
  void SetDisableThemes(bool Value) { FDisableThemes = Value; }
  virtual bool IsButtonGlyphStored() const { return FButtonStyle == cbsCustom; }
  // Draws the arrow or ellipsis face; DefaultPaint stays true when the
  // button is to paint its own glyph.
  virtual void DrawButtonFace(TCanvas* Canvas, const TRect& Rect, bool& DefaultPaint, int ButtonState);
  void UpdateButtonGlyph();
  virtual void UpdateEditRect();
  virtual TRect GetTextRect() { return ClientRect(); }
  virtual bool ShowsEditWhenFocused() { return true; }
  virtual void PaintFrame(TCanvas* Canvas);
  TBtnWinControl* ButtonHolder() const { return FBtnParent; }
  String DataField() const;
  void SetDataField(const String& Value);
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  TField* Field() const { return FDataLink->Field(); }
  bool ReadOnly() const { return FReadOnlyFlag; }
  void SetReadOnly(bool Value);

  // Kinds of value edited.
  bool IsDateTimeKind() const;
  bool IsDateKind() const;
  bool IsTimeKind() const;
  bool IsDateOnly() const;

  // Texts.
  String ResolveDisplayFormat(bool WithDefaults) const;
  String ExpandDisplayFormat() const;
  String FormatValue(TDateTime Value) const;
  String DisplayText(TDateTime Value) const;
  void RefreshText();
  // Fields of the shown text.
  static std::vector<TwwDTToken> ReadFormatTokens(const String& Expanded);
  int CountEditFields() const;
  TwwDTField LayoutField(int N, TDateTime Value) const;
  int VisibleFieldCount();
  bool IsGeneralFormat() const;
  // A general-format text shows its time (it is left out at midnight).
  bool TextIsComplete();
  // The current field of a general-format text is a time field.
  bool OnGeneralTimeField() const;
  int CurrentField() const { return FCurrentField; }
  void SelectCurrentField();
  int TwoDigitYear(int YY) const;

  // Stores the value the parts make; false (the text back to the stored
  // value) for a date that does not exist or lies beyond the limits.
  bool ApplyParts(int Year, int Month, int Day, int Hour, int Minute, int Second, int MSec);
  bool CanModify() const;
  // The record may take a value now: unbound, the dataset in edit or insert
  // state, or a writable calculated or lookup field of a modifiable dataset.
  virtual bool EditingOrCalculated() const;
  void SetModifiedFlag(bool Flag);
  void Reset();
  void FinishTyping();
  TDateTime EffectiveMinDate() const;
  TDateTime EffectiveMaxDate() const;

  // The drop-down calendar.
  virtual void DropDown();
  virtual void CloseUp(bool Accept);
  virtual bool IsDroppedDown() const;
  TwwPopupCalendar* Calendar() const { return FCalendar.get(); }
  TwwDateComboButton* Button() const { return FButton; }

  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TCalcBoldDayEvent OnCalcBoldDay;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // The picker repaints with its button.
  void Invalidate() override;
  // Actions reach the linked dataset when the edit does not take them.
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;
  // Fire OnMouseEnter / OnMouseLeave and show the frame's focus look while
  // the mouse is over an unfocused picker (when the frame asks for it).
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Change() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 public:
  void WndProc(TMessage& Message) override;

 private:
  friend class TwwPopupCalendar;
  friend class TwwDateComboButton;
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void CommitToField();
  void BeginEdit();
  bool Unresolved() const;
  bool RequiredFieldLinked() const { return Field() && Field()->Required; }
  bool FieldIsNull() const;
  TDateTime FieldValue() const;
  void SetTextIfDifferent(const String& Value);
  int TypeDigit(int Digit);
  bool DigitCompletesField(const String& Token, int Digit) const;
  bool FieldValueValid(const String& Token, int V, int& Year, int& Month, int& Day) const;
  bool DecadeAllowed(int Digit) const;
  int HourFrom12(int Current, int Typed) const;
  void SetTypedPart(char Kind, int V, int& Y, int& M, int& D, int& H, int& N, int& S) const;
  // The value the parts typed so far make while a field is still being typed
  // (none: 0); the record takes it when it is written before the field ends.
  void UpdatePending(char Kind, int V);
  // The digits typed so far into a four-digit year field (0 elsewhere).
  int YearDigitsTyped();
  bool FormatHasAmPm() const;
  void StepDatePart(const String& Token, int Delta, bool Wrap, int& Y, int& M, int& D);
  bool MonthByLetter(char Letter, bool Strict, const String& Token, int& Y, int& M, int& D);
  void StartValue(WORD Key);
  int AmPmByKey(char Letter, const String& Token, int Hour) const;
  void DoCut();
  void DoPaste();
  void LayoutButton();
  void CalendarChanged();
  void ButtonClick(TObject* Sender);
  // Keys that belong to the grid the picker edits in; true when passed on.
  bool RouteGridKey(WORD& Key, TShiftState Shift);
  void CustomPaint(HDC DC);
  void RecreateTransparent();
  void ClearFramedMargins();
  bool FocusedGridCell();

  TDateTime FValue = 0;
  TDateTime FMinDate = 0;
  TDateTime FMaxDate = 0;
  TDateTime FFocusValue = 0;
  TDateTime FDropValue = 0;
  String FDropText;
  bool FDropModified = false;
  TDateTime FPending = 0;
  String FDisplayFormat;
  TDTDateFormat FDateFormat = dfShort;
  TwwDTEditDataType FUnboundDataType = wwDTEdtDateTime;
  int FEpoch = 1950;
  int FCurrentField = 1;
  bool FTyping = false;
  bool FBlankWhenZero = true;
  bool FAutoFillDateAndTime = false;
  bool FShowButton = true;
  bool FReadOnlyFlag = false;
  bool FEscapeClosed = false;
  bool FClosing = false;
  bool FFromCalendar = false;
  bool FSettingText = false;
  // The typing flag as it was when the key arrived.
  bool FTypingBefore = false;
  std::unique_ptr<TFieldDataLink> FDataLink;
  std::unique_ptr<TwwDTInterval> FInterval;
  std::unique_ptr<TwwEditFrame> FFrame;
  std::unique_ptr<TwwCalendarOptions> FCalendarAttributes = std::make_unique<TwwCalendarOptions>();
  std::unique_ptr<TwwPopupCalendar> FCalendar;
  TBtnWinControl* FBtnParent = nullptr;
  TwwDateComboButton* FButton = nullptr;
  std::unique_ptr<TwwComboButtonEffects> FButtonEffects;
  std::unique_ptr<TControlCanvas> FCanvas;
  TwwController* FController = nullptr;
  TwwComboButtonStyle FButtonStyle = cbsDownArrow;
  int FButtonWidth = 0;
  bool FDisableThemes = false;
  bool FFocusedState = false;
  // ShowHint while the calendar is down (hints are off then).
  bool FSavedShowHint = false;
  // Set while the button's click gives the picker the focus.
  bool FButtonClicking = false;
  // Set from a refused write at focus exit until the focus comes back.
  bool FReportingRefusal = false;
};

class TwwDBDateTimePicker : public TwwDBCustomDateTimePicker {
  QUILLA_CLASS(TwwDBDateTimePicker, TwwDBCustomDateTimePicker)
 public:
  explicit TwwDBDateTimePicker(TComponent* AOwner) : TwwDBCustomDateTimePicker(AOwner) {}
};
