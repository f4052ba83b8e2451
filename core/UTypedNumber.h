// Numbers typed by the user into money, price, discount and other number
// fields, read exactly (no binary floating point between the keys and the
// stored value) and checked against what the column and the business allow,
// so that a window refuses with a message before anything is posted.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "rtl/Currency.h"
#include "rtl/System.h"

class TField;

// The largest amount a money column keeps exactly: it is stored as a double,
// which holds ten-thousandths exactly up to 2^53 of them.
inline constexpr Currency MaxExactMoney = Currency::FromRaw(9007199254740992LL);

// The most copies of a receipt or slip printed at once: a stored count of
// copies is never taken beyond it.
inline constexpr int MaxPrintCopies = 99;

// The most days ahead that the birthday reminder looks: less than a year,
// so that the days from today to the last one never come round to today.
inline constexpr int MaxBirthdayPromptDays = 364;

// The largest price a dish may have.
inline constexpr Currency MaxDishPrice = Currency::FromRaw(9999999900LL);  // 999999.99

// Reads Text as a decimal number: an optional sign, digits with at most one
// decimal point and at most Decimals decimals; blanks around are ignored.
// False for anything else (letters, an exponent, several points, more
// decimals, no digit) and for a magnitude beyond MaxExactMoney.
bool ParseTypedMoney(const String& Text, int Decimals, Currency& Value);

// The number of decimals of Text when it is a plain decimal number (an
// optional sign, digits with at most one decimal point; blanks around are
// ignored), of any size; -1 for anything else.
int TypedDecimals(const String& Text);

// Refuses a typed amount of money that is no number or has more than the
// two decimals amounts are shown with.
extern const char* const AmountRefusalText;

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
// Checks a typed discount factor: a number of at most the two decimals the
// factors are shown with, and a discount factor. Empty when it passes
// (Factor then holds it); otherwise DiscountDecimalsText for a number with
// more decimals, DiscountRefusalText for anything else.
String DiscountRefusal(const String& Text, Currency& Factor);
extern const char* const DiscountRefusalText;
extern const char* const DiscountDecimalsText;

// Factors are shown with two decimals, and with the third and fourth that
// a stored one has (0.875, left by an older version or an import), so that
// the factor shown is the factor charged.
inline constexpr const char* FactorFormat = "0.00##";
class TDataSet;
// Shows the named factor columns of an open dataset in FactorFormat, in
// lists and in the edits bound to them.
void ShowFactorFields(TDataSet* Set, std::initializer_list<const char*> Names);

// Checks a typed whole number against Lo .. Hi: empty when it lies within,
// otherwise the message (no number, or out of range).
String WholeNumberRefusal(const String& Text, std::int64_t Lo, std::int64_t Hi);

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

// Watches the number columns behind the data-aware edits a window owns
// while it edits a row: a text the column cannot take (NumberFieldRefusal),
// or that is no discount factor for a column holding one, is kept here
// instead of reaching the field. Left to the field, it would fail on the
// way out of the edit, be logged, and the stored value would come back into
// the edit without a word, so that the next save stored that and said it
// was saved. The save asks Refused first and stores nothing while a typed
// text is refused.
class TNumberFieldWatch : public TObject {
 public:
  explicit TNumberFieldWatch(TComponent* Owner) : FOwner(Owner) {}
  ~TNumberFieldWatch() override { Watch(false); }
  TNumberFieldWatch(const TNumberFieldWatch&) = delete;
  TNumberFieldWatch& operator=(const TNumberFieldWatch&) = delete;

  // Columns (by name) whose value is a discount factor (IsDiscountFactor).
  void SetFactorFields(std::vector<String> Names) { FFactorFields = std::move(Names); }
  // Columns (by name) whose value is a count: nothing below 0 and nothing
  // above Max. Each call adds its columns.
  void SetCountFields(const std::vector<String>& Names, std::int64_t Max = INT64_MAX) {
    for (const String& name : Names) FCountFields[name] = Max;
  }
  // On: the number fields the owner's edits are bound to now take their
  // text through the watch (call once the row is open). Off: they convert
  // on their own again. Either way what was kept is forgotten.
  void Watch(bool On);
  // The first of the owner's edits whose typed text is refused, kept when
  // the focus left the edit or still in it, with the message in Refusal;
  // nullptr when every edit can be saved.
  TDBEdit* Refused(String& Refusal);
  // Puts the text kept for Edit back into it, selected, unless something
  // newer is being typed there. Call once the edit has the focus: taking
  // the focus shows the row's value again.
  void ShowTyped(TDBEdit* Edit);

 private:
  String RefusalFor(TField* Field, const String& Text) const;
  void FieldSetText(TField* Sender, const String& Text);
  TComponent* FOwner;
  std::vector<String> FFactorFields;
  std::map<String, std::int64_t> FCountFields;  // the largest count by column
  std::map<String, String> FKept;  // typed text by field name
};
