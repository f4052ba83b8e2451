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
// A reader that does not open, or fails in the read (it was unplugged, its
// port or model in the settings is not the one connected).
inline const char* const NoReaderText = "读卡器没有连接好，请检查读卡器和它的接口设置后重新读卡！";

// Reads a card on the reader of model `readerType` ("ZTD100" .. "ZTD104") at
// `port`: the serial as 8 upper-case hexadecimal digits, or "--------" for
// an unknown model and for every failure (nothing is raised).
void ReadCardSerial(int port, const String& readerType, String& serial);

// What a read found: a card, no card on the reader, or no reader to read
// with (it does not open or fails in the read, the model is none of the
// five).
enum class TCardRead { Card, NoCard, NoReader };

// As ReadCardSerial, telling what the read found.
TCardRead ReadCard(int port, const String& readerType, String& serial);

// What a member window tells after a read that found no card:
// NoReaderText for the reader's fault, else NoCardReadText.
const char* CardReadFailureText(TCardRead What);

// The per-model reads behind it; each gives "--------" on failure.
String ReadZTD100(int port);
String ReadZTD101(int port);
String ReadZTD102(int port);
String ReadZTD103(int port);
String ReadZTD104(int port);
