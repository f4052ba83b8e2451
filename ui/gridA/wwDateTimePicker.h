// The month calendar of grid family A and its date and time picker: an edit
// that shows one date-time value in a display format, is changed field by
// field (digits, arrows, Home/End, letters for month names) or from a
// drop-down month calendar, and stands alone or edits a dataset field.
#pragma once

#include <memory>
#include <vector>

#include "Wwintl.h"
#include "db/DB.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "wwframe.h"

QUILLA_ENUM(TwwCalDayOfWeek, wwdowMonday, wwdowTuesday, wwdowWednesday, wwdowThursday, wwdowFriday, wwdowSaturday,
            wwdowSunday, wwdowLocaleDefault)
QUILLA_ENUM(TwwDTEditDataType, wwDTEdtDate, wwDTEdtTime, wwDTEdtDateTime)

// The whole-day part and the time of day of a value; joining them subtracts
// the time before 1899-12-30, as the platform's dates do.
namespace wwdt {
inline double DayPart(TDateTime v) { return static_cast<double>(static_cast<long long>(static_cast<double>(v))); }
inline double TimePart(TDateTime v) {
  double d = static_cast<double>(v) - DayPart(v);
  return d < 0 ? -d : d;
}
inline TDateTime Join(double day, double time) { return day < 0 ? day - time : day + time; }
}  // namespace wwdt

using TCalcBoldDayEvent =
    TClosure<void(TObject* Sender, TDateTime ADate, int Month, int Day, int Year, bool& Accept)>;

// A month calendar whose value keeps its time of day across date changes and
// whose limits hold on every path (keys, mouse, code).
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
  // The clamping setter: a value beyond a limit becomes the limit.
  void ApplyDateTime(TDateTime Value);
  virtual void NotifyChange();
  // Takes the focus when visible (the picker's drop-down does not).
  virtual void FocusIfVisible();

  TNotifyEvent OnDateChange;
  TCalcBoldDayEvent OnCalcBoldDay;

  // The month menu (twelve months) and the year menu (years in columns from
  // StartYear) that open on the title's month and year.
  TPopupMenu* MonthMenu() const { return FMonthMenu; }
  TPopupMenu* YearMenu() const { return FYearMenu; }
  int StartYear = 1990;
  int YearsPerColumn = 10;
  int NumberColumns = 2;
  void WndProc(TMessage& Message) override;

 protected:
  void CreateWnd() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

 private:
  void NativeChange(TObject* Sender);
  bool TitleMouseDown(int X, int Y);
  void MonthItemClick(TObject* Sender);
  void YearItemClick(TObject* Sender);
  bool Allowed(int Year, int Month, int Day) const;
  TPopupMenu* FMonthMenu = nullptr;
  TPopupMenu* FYearMenu = nullptr;
  int FTitleYear = 0, FTitleMonth = 0;
  bool FAfterMonthMenu = false, FAfterYearMenu = false;
  int FLastMenuMonth = 0;
  TDateTime FValue;
  TDateTime FMinLimit = 0;
  TDateTime FMaxLimit = 0;
  bool FApplying = false;
};

class TwwDBCustomDateTimePicker;

// The drop-down calendar of the picker: a popup that never takes the focus.
class TwwPopupCalendar : public TwwMonthCalendar {
  QUILLA_CLASS(TwwPopupCalendar, TwwMonthCalendar)
 public:
  explicit TwwPopupCalendar(TComponent* AOwner);
  void FocusIfVisible() override {}
  void NotifyChange() override;
  // A click on a day closes the calendar, taking that day.
  void WndProc(TMessage& Message) override;
  TwwDBCustomDateTimePicker* Picker = nullptr;

 protected:
  void CreateParams(TCreateParams& Params) override;
};

// The picker's drop-down button (a combo arrow drawn in a small window).
class TwwDateComboButton : public TCustomControl {
  QUILLA_CLASS(TwwDateComboButton, TCustomControl)
 public:
  explicit TwwDateComboButton(TComponent* AOwner);
  bool Down = false;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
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
  int CurrentField() const { return FCurrentField; }
  void SelectCurrentField();
  int TwoDigitYear(int YY) const;

  void ApplyParts(int Year, int Month, int Day, int Hour, int Minute, int Second, int MSec);
  bool CanModify() const;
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

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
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
  bool FieldIsNull() const;
  TDateTime FieldValue() const;
  void SetTextIfDifferent(const String& Value);
  int TypeDigit(int Digit);
  bool DigitCompletesField(const String& Token, int Digit) const;
  bool FieldValueValid(const String& Token, int V, int& Year, int& Month, int& Day) const;
  bool DecadeAllowed(int Digit) const;
  int HourFrom12(int Current, int Typed) const;
  bool FormatHasAmPm() const;
  void StepDatePart(const String& Token, int Delta, bool Wrap, int& Y, int& M, int& D);
  bool MonthByLetter(char Letter, bool Strict, const String& Token, int& Y, int& M, int& D);
  void StartValue(WORD Key);
  void DoCut();
  void DoPaste();
  void LayoutButton();
  void CalendarChanged();
  void ButtonClick();

  TDateTime FValue = 0;
  TDateTime FMinDate = 0;
  TDateTime FMaxDate = 0;
  TDateTime FFocusValue = 0;
  TDateTime FDropValue = 0;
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
  std::unique_ptr<TwwPopupCalendar> FCalendar;
  TwwDateComboButton* FButton = nullptr;
};

class TwwDBDateTimePicker : public TwwDBCustomDateTimePicker {
  QUILLA_CLASS(TwwDBDateTimePicker, TwwDBCustomDateTimePicker)
 public:
  explicit TwwDBDateTimePicker(TComponent* AOwner) : TwwDBCustomDateTimePicker(AOwner) {}
};
