// The process's regional settings (FormatSettings) from the user's
// "Control Panel\International" key in the registry.
#pragma once

#include "rtl/FormatSettings.h"

// Resets FormatSettings to the platform's defaults and applies what the key
// holds: sShortDate, sLongDate, sTimeFormat, sShortTime, sDate, sTime,
// sDecimal, sThousand, sList, sCurrency, iCurrDigits, iCurrency, iNegCurr,
// s1159, s2359. Run it once at start-up, before reading stored dates; the
// .reg importer runs it again after changing that key.
void LoadRegionalSettings();
// The same into any settings record.
void LoadRegionalSettings(TFormatSettings& Settings);
