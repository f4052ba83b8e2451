// The date-time picker control ("SysDateTimePick32"): a date or a time shown
// in fields that are typed or stepped, with a drop-down month calendar for
// dates or an up-down for times and an optional check box, spoken to through
// DTM_ messages; it tells its parent of changes through DTN_ notifications.
#pragma once

#include "comctl/MonthCalApi.h"

constexpr const char* DATETIMEPICK_CLASS = "SysDateTimePick32";

constexpr UINT DTM_FIRST = 0x1000;
constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1;
constexpr UINT DTM_SETSYSTEMTIME = DTM_FIRST + 2;
constexpr UINT DTM_GETRANGE = DTM_FIRST + 3;
constexpr UINT DTM_SETRANGE = DTM_FIRST + 4;
constexpr UINT DTM_SETFORMAT = DTM_FIRST + 5;
constexpr UINT DTM_SETFORMATA = DTM_SETFORMAT;
constexpr UINT DTM_SETMCCOLOR = DTM_FIRST + 6;
constexpr UINT DTM_GETMCCOLOR = DTM_FIRST + 7;
constexpr UINT DTM_GETMONTHCAL = DTM_FIRST + 8;
constexpr UINT DTM_SETMCFONT = DTM_FIRST + 9;
constexpr UINT DTM_GETMCFONT = DTM_FIRST + 10;

// Styles.
constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_SHOWNONE = 0x0002;
constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
constexpr DWORD DTS_TIMEFORMAT = 0x0009;
constexpr DWORD DTS_APPCANPARSE = 0x0010;
constexpr DWORD DTS_RIGHTALIGN = 0x0020;

// DTM_SETSYSTEMTIME wParam / NMDATETIMECHANGE dwFlags: GDT_VALID or GDT_NONE.

// Notifications.
constexpr UINT DTN_DATETIMECHANGE = 0U - 759U;
constexpr UINT DTN_USERSTRING = 0U - 758U;
constexpr UINT DTN_WMKEYDOWN = 0U - 757U;
constexpr UINT DTN_FORMAT = 0U - 756U;
constexpr UINT DTN_FORMATQUERY = 0U - 755U;
constexpr UINT DTN_DROPDOWN = 0U - 754U;
constexpr UINT DTN_CLOSEUP = 0U - 753U;

struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags = 0;  // GDT_VALID, or GDT_NONE when the check box is cleared
  SYSTEMTIME st;
};
