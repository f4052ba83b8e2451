// Member-card reading: one complete read (open, read, beep, close) through
// the reader library of the model named in the settings.
#pragma once

#include "rtl/System.h"

// The text of "no card read".
inline const String NoCardSerial = "--------";

// What a member window tells the cashier after a read: no card was read
// (nothing changes), and a card that is no member's in use.
inline const char* const NoCardReadText = "没有读到会员卡，请把卡放好后重新读卡！";
inline const char* const UnknownCardText = "会员编号不存在或者停用，不能充值！";

// Reads a card on the reader of model `readerType` ("ZTD100" .. "ZTD104") at
// `port`: the serial as 8 upper-case hexadecimal digits, or "--------" for
// an unknown model and for every failure (nothing is raised).
void ReadCardSerial(int port, const String& readerType, String& serial);

// The per-model reads behind it; each gives "--------" on failure.
String ReadZTD100(int port);
String ReadZTD101(int port);
String ReadZTD102(int port);
String ReadZTD103(int port);
String ReadZTD104(int port);
