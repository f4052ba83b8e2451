// Wrappers of the date controls: TMonthCalendar over the month calendar
// window and TDateTimePicker over the date-time picker window.
#pragma once

#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "vcl/Controls.h"

QUILLA_EXCEPTION(EDateTimeError, Exception)

QUILLA_ENUM(TCalDayOfWeek, dowMonday, dowTuesday, dowWednesday, dowThursday, dowFriday, dowSaturday, dowSunday,
            dowLocaleDefault)

// The calendar's colours (MCSC_ indexes).
class TMonthCalColors : public TPersistent {
  QUILLA_CLASS(TMonthCalColors, TPersistent)
 public:
  explicit TMonthCalColors(TWinControl* AOwner) : FOwner(AOwner) {}
  void Assign(TPersistent* Source) override;
  TColor BackColor() const { return FColors[0]; }
  void SetBackColor(TColor Value) { SetColor(0, Value); }
  TColor TextColor() const { return FColors[1]; }
  void SetTextColor(TColor Value) { SetColor(1, Value); }
  TColor TitleBackColor() const { return FColors[2]; }
  void SetTitleBackColor(TColor Value) { SetColor(2, Value); }
  TColor TitleTextColor() const { return FColors[3]; }
  void SetTitleTextColor(TColor Value) { SetColor(3, Value); }
  TColor MonthBackColor() const { return FColors[4]; }
  void SetMonthBackColor(TColor Value) { SetColor(4, Value); }
  TColor TrailingTextColor() const { return FColors[5]; }
  void SetTrailingTextColor(TColor Value) { SetColor(5, Value); }
  // Sends every colour to the window (MCM_SETCOLOR or, for a date picker,
  // DTM_SETMCCOLOR).
  void Apply();

 private:
  void SetColor(int Index, TColor Value);
  TWinControl* FOwner;
  TColor FColors[6] = {clWindow, clWindowText, clActiveCaption, clCaptionText, clWindow, clGrayText};
};

class TMonthCalendar : public TWinControl {
  QUILLA_CLASS(TMonthCalendar, TWinControl)
 public:
  explicit TMonthCalendar(TComponent* AOwner);
  ~TMonthCalendar() override;

  // The selected day (the first of a range with MultiSelect).
  TDateTime Date();
  void SetDate(TDateTime Value);
  // The last day of the range with MultiSelect.
  TDateTime EndDate();
  void SetEndDate(TDateTime Value);
  TDateTime MinDate() const { return FMinDate; }
  void SetMinDate(TDateTime Value);
  TDateTime MaxDate() const { return FMaxDate; }
  void SetMaxDate(TDateTime Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  int MaxSelectRange() const { return FMaxSelectRange; }
  void SetMaxSelectRange(int Value);
  TCalDayOfWeek FirstDayOfWeek() const { return FFirstDayOfWeek; }
  void SetFirstDayOfWeek(TCalDayOfWeek Value);
  bool ShowToday() const { return FShowToday; }
  void SetShowToday(bool Value);
  bool ShowTodayCircle() const { return FShowTodayCircle; }
  void SetShowTodayCircle(bool Value);
  bool WeekNumbers() const { return FWeekNumbers; }
  void SetWeekNumbers(bool Value);
  TMonthCalColors* CalColors() const { return FCalColors.get(); }
  void SetCalColors(TMonthCalColors* Value) { FCalColors->Assign(Value); }

  // The selection changed (keyboard, mouse, month buttons).
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

 public:
  void DefaultHandler(TMessage& Message) override;

 private:
  // Mouse buttons and moves reach the window class too (the control's own
  // mouse handling does not always pass them on).
  void WMMouse(TMessage& Message);
  bool FPassedOn = false;
  void CNNotify(TWMNotify& Message);
  void SendRange();

  TDateTime FDate;
  TDateTime FEndDate;
  TDateTime FMinDate = 0;
  TDateTime FMaxDate = 0;
  bool FMultiSelect = false;
  int FMaxSelectRange = 31;
  TCalDayOfWeek FFirstDayOfWeek = dowLocaleDefault;
  bool FShowToday = true;
  bool FShowTodayCircle = true;
  bool FWeekNumbers = false;
  std::unique_ptr<TMonthCalColors> FCalColors;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_LBUTTONDOWN, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONUP, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONDOWN, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONUP, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(WM_MOUSEMOVE, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(CN_NOTIFY, TWMNotify, CNNotify)
  END_MESSAGE_MAP(TWinControl)
};

QUILLA_ENUM(TDateTimeKind, dtkDate, dtkTime)
QUILLA_ENUM(TDTDateMode, dmComboBox, dmUpDown)
QUILLA_ENUM(TDTDateFormat, dfShort, dfLong)
QUILLA_ENUM(TDTCalAlignment, dtaLeft, dtaRight)

// A date or a time in fields. Format (when set) is the window's own format:
// "yyyy-MM-dd", "HH:mm:ss" ("MM" months, "mm" minutes). Date keeps the time
// of day and Time keeps the date.
class TDateTimePicker : public TWinControl {
  QUILLA_CLASS(TDateTimePicker, TWinControl)
 public:
  explicit TDateTimePicker(TComponent* AOwner);
  ~TDateTimePicker() override;

  TDateTimeKind Kind() const { return FKind; }
  void SetKind(TDateTimeKind Value);
  const String& Format() const { return FFormat; }
  void SetFormat(const String& Value);
  TDateTime DateTime();
  void SetDateTime(TDateTime Value);
  TDateTime Date();
  void SetDate(TDateTime Value);
  TDateTime Time();
  void SetTime(TDateTime Value);
  TDateTime MinDate() const { return FMinDate; }
  void SetMinDate(TDateTime Value);
  TDateTime MaxDate() const { return FMaxDate; }
  void SetMaxDate(TDateTime Value);
  TDTDateMode DateMode() const { return FDateMode; }
  void SetDateMode(TDTDateMode Value);
  TDTDateFormat DateFormat() const { return FDateFormat; }
  void SetDateFormat(TDTDateFormat Value);
  TDTCalAlignment CalAlignment() const { return FCalAlignment; }
  void SetCalAlignment(TDTCalAlignment Value);
  bool ShowCheckbox() const { return FShowCheckbox; }
  void SetShowCheckbox(bool Value);
  bool Checked();
  void SetChecked(bool Value);
  bool DroppedDown();
  TMonthCalColors* CalColors() const { return FCalColors.get(); }
  void SetCalColors(TMonthCalColors* Value) { FCalColors->Assign(Value); }

  TNotifyEvent OnChange;
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnDropDown;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  virtual void Change();

 public:
  void DefaultHandler(TMessage& Message) override;

 private:
  // Mouse buttons and moves reach the window class too (the control's own
  // mouse handling does not always pass them on).
  void WMMouse(TMessage& Message);
  bool FPassedOn = false;
  void CNNotify(TWMNotify& Message);
  void SendValue();
  void SendRange();

  TDateTimeKind FKind = dtkDate;
  String FFormat;
  TDateTime FDateTime;
  TDateTime FMinDate = 0;
  TDateTime FMaxDate = 0;
  TDTDateMode FDateMode = dmComboBox;
  TDTDateFormat FDateFormat = dfShort;
  TDTCalAlignment FCalAlignment = dtaLeft;
  bool FShowCheckbox = false;
  bool FChecked = true;
  std::unique_ptr<TMonthCalColors> FCalColors;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_LBUTTONDOWN, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONUP, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONDOWN, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(WM_RBUTTONUP, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(WM_MOUSEMOVE, TMessage, WMMouse)
    VCL_MESSAGE_HANDLER(CN_NOTIFY, TWMNotify, CNNotify)
  END_MESSAGE_MAP(TWinControl)
};
