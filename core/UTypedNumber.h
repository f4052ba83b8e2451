// Numbers typed by the user into money, price, discount and other number
// fields, read exactly (no binary floating point between the keys and the
// stored value) and checked against what the column and the business allow,
// so that a window refuses with a message before anything is posted.
#pragma once

#include "rtl/Currency.h"
#include "rtl/System.h"

class TField;

// The largest amount a money column keeps exactly: it is stored as a double,
// which holds ten-thousandths exactly up to 2^53 of them.
inline constexpr Currency MaxExactMoney = Currency::FromRaw(9007199254740992LL);

// The largest price a dish may have.
inline constexpr Currency MaxDishPrice = Currency::FromRaw(9999999900LL);  // 999999.99

// Reads Text as a decimal number: an optional sign, digits with at most one
// decimal point and at most Decimals decimals; blanks around are ignored.
// False for anything else (letters, an exponent, several points, more
// decimals, no digit) and for a magnitude beyond MaxExactMoney.
bool ParseTypedMoney(const String& Text, int Decimals, Currency& Value);

// Checks a typed dish price: a number of at most two decimals, not negative,
// at most MaxDishPrice. Empty when it passes (Price then holds it); otherwise
// the message that says what is wrong.
String PriceRefusal(const String& Text, Currency& Price);

// The largest quantity an order line takes: its column keeps two decimals
// exactly up to there.
inline constexpr double MaxOrderQuantity = 99999.99;

// Checks a quantity typed into an order window or dialog (the number its
// field read): at most two decimals, at most MaxOrderQuantity. Empty when it
// passes; otherwise the message that says what is wrong.
String QuantityRefusal(double Quantity);

// A discount factor (0.88 is 12% off) lies above 0 and at most at 1: 0
// would give the goods away, above 1 would charge more than the price.
bool IsDiscountFactor(const Currency& Factor);
// Reads a typed discount factor with at most the four decimals a money
// column keeps; false when it is no number or no discount factor.
bool ParseDiscount(const String& Text, Currency& Factor);
extern const char* const DiscountRefusalText;

// Checks the text typed into an edit bound to a number column: a whole number
// within the column's range for whole-number columns, an exact number of at
// most four decimals up to MaxExactMoney for money columns, a finite number
// for other number columns. Empty when the column can take it (and for a
// field that is no number), otherwise the message.
String NumberFieldRefusal(TField* Field, const String& Text);

class TComponent;
class TDBEdit;
// The first data-aware edit that Owner owns, enabled, writable and typed
// into, whose text its number column cannot take (NumberFieldRefusal), with
// the message in Refusal; nullptr when every such edit can be posted.
TDBEdit* RefusedNumberEdit(TComponent* Owner, String& Refusal);
