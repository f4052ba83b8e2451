// Every data-aware control of the platform, of grid family A, of grid family
// B and of the skinned library, bound to a small table of the field types it
// serves (text, integer, money, float, date-time, memo, flag; a record with
// values, one of nulls, one of empty texts; the field sometimes read-only),
// gets seeded random sequences of what a user does: characters (ASCII,
// Chinese, full-width digits, signs and separators), Backspace, Delete,
// Home/End, Shift selections, select-all then typing, pastes of random and
// hostile texts through Ctrl+V and Shift+Insert, Escape, leaving and coming
// back, F2/F4/Alt+Down where the control has a list or calendar, the
// navigator's Post and Cancel, and the dataset posting while the control
// still has the focus. Everything goes through the injected input, the path
// real keys take. After each sequence the control is left, and:
//  - what it shows is the row's value as stored, written by the harness
//    itself from that value and the field's display format, never by the
//    program's formatter (money rounded half a fen away from zero, whole
//    numbers, floats; dates and times taken apart by the harness and written
//    in the field's format letters, the 24-hour clock, leading zeros and
//    all; flags in the field's two words; a memo's marker), or it refused
//    with its message, and Escape brought the field's value back; focused, a
//    number field shows the number as typed, or in its display format where
//    it has no edit format; a date typed is the date stored, both read by
//    the harness;
//  - texts and memos are followed to their end, past the field's size (a
//    refusal, or the whole text stored); a rich text the harness's reader
//    cannot read is a finding;
//  - text typed into a free-text control is what it shows once left;
//  - a field that cannot change is unchanged and no box appeared;
//  - nothing raised past the control.
// A failing sequence is shortened to the fewest steps that still fail, and
// printed with its seed and number so that it can be run again alone. Each
// rule has a case of its own (ShownStoredRules) that puts the fault it
// exists for into the stored row and expects it named; the harness's
// writing of money (ShownStoredMoney) and of dates, times and flags
// (ShownStoredTexts) is checked against texts written out by hand.
//
// The harness lives in parts: what a user presses and the round
// (ShownStoredDriver.cpp), what the keys and the stored value make the
// control show and store (ShownStoredModel.cpp), the controls
// (ShownStoredControls.cpp, with grid family B's and the date pickers'
// beside it), and the rules with their own test (ShownStoredRules.cpp).
#pragma once

#include "ShownStoredModel.h"

namespace shown_stored {

using harness::TPick;

void Pump();
String Quoted(const String& s);
String Describe(const TStep& s);
String Describe(const std::vector<TStep>& steps);
const std::vector<String> kLookupNames = {"Cola", "Juice", "Tea"};
// A money display format that writes a negative value with its minus after
// it, as a till slip does.
constexpr const char* kMinusAfterFormat = "0.00;0.00-";
// The name the arrow keys choose in a lookup from the name `From`, in its
String GridColumn(TWinControl* w);
// What grid family A's data rows show, read while it paints each cell.
TShownCells GridACells(TWinControl* w);

class ShownStoredRound : public GridADbTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override;

  // The fields of the closed Items afresh, the dataset's own so that the
  // DATE column is a field of dates only (a default field would take it as
  // a date and time).
  void MakeItemsFields();

  // Runs one sequence from a fresh start: the table as above, the record
  // `Record`, the field read-only when `ReadOnlyField`, the whole dataset
  // when `ReadOnlyDataSet`. Answers what failed, empty when every rule held.
  String RunSequence(const TShownControl& c, const std::vector<TStep>& steps, int Record, bool ReadOnlyField,
                     bool ReadOnlyDataSet = false);

  std::vector<String> Findings;   // every rule the last sequence broke, the first answered
  std::function<void()> Tamper;  // run on the stored row before the rules read it
  bool TamperReloads = false;

  // Whether `Shown`, what a control shows for its field, is the row's
  // value as stored, read by SQL and read as the harness reads a typed
  // text: 1 it is, 0 it is not, -1 the text says nothing certain. `Stored`
  // gets the stored value as the row holds it.
  int ShowsStored(const TShownControl& c, TWinControl* control, const String& Shown, int Record, String& Stored);

  // What the stored row, read by SQL, holds of a number field after
  // `typed` was typed into its control, against the typed number with the
  // field's decimals (whole numbers, money to four places, floats as read):
  // empty when they agree or the text says nothing certain.
  String StoredNumberFault(const String& Field, const String& Typed, int Record);

  // What the stored row holds of a date field after `Typed` was typed into
  // its edit or cell: empty when it is the date typed (its day alone in a
  // field of dates only) or the text says nothing certain.
  String StoredDateFault(const String& Field, const String& Typed, int Record);

  // What a grid's data rows show against the rows as stored, read again by
  // SQL and formatted by the fresh fields of that reading (a column of dates
  // by the harness): a row is known by the record it is of, or by its place.
  // Empty when every cell agrees.
  String CellsFault(const TShownControl& c, TWinControl* control);

  TListedQuery* Items = nullptr;
  TListedQuery* Names = nullptr;
  TDataSource* Source = nullptr;
  TShownContext Context{};
};

}  // namespace shown_stored
