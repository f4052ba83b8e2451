// The controls of the shown-equals-stored harness: each control, the field
// it is bound to and how to read what it shows. Grid family B's headers
// cannot meet grid family A's in one source file, so grid family B adds its
// controls from a source of its own.
#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "classes/TypInfo.h"
#include "rtl/Strings.h"

class TField;
class TForm;
class TWinControl;
class TDataSource;
class TDataSet;

// A grid's data rows as it paints them, top to bottom: each cell's field
// name and text, and the Id of the record the row is of (named kRecordId).
constexpr const char* kRecordId = "#record";
using TShownCells = std::vector<std::vector<std::pair<String, String>>>;

// What a control holds, which decides the keys typed into it.
enum class TValueKind { Text, Number, Date, Memo, Bool, List, Grid };

struct TShownContext {
  TDataSet* Names;  // the lookup list: Cola, Juice, Tea
  TDataSource* NamesSource;
  // The same names as keys of a list that shows a label of each ("Cola
  // 可乐"), by its column Label: a lookup of it stores the key, not the label.
  TDataSource* LabelsSource = nullptr;
};

struct TShownControl {
  using TMake = std::function<TWinControl*(TForm*, const TShownContext&)>;
  using TShown = std::function<String(TWinControl*)>;
  using TExpected = std::function<String(TWinControl*, TField*)>;
  using TAfterLeave = std::function<bool(TWinControl*, const String&, String&)>;
  using TPrepare = std::function<void(TField*)>;
  using TTyping = std::function<int(TWinControl*, const String&, int, const String&, String&)>;
  TShownControl(const char* AName, TValueKind AKind, const char* AField, TMake AMake, TShown AShown,
                TExpected AExpected = nullptr, bool ATyped = false, bool ALists = false,
                TAfterLeave AAfterLeave = nullptr, TPrepare APrepare = nullptr, TTyping ATyping = nullptr,
                std::function<bool(TWinControl*, double&)> AHeld = nullptr)
      : Name(AName), Kind(AKind), Field(AField), Make(std::move(AMake)), Shown(std::move(AShown)),
        Expected(std::move(AExpected)), Typed(ATyped), Lists(ALists), AfterLeave(std::move(AAfterLeave)),
        PrepareField(std::move(APrepare)), Typing(std::move(ATyping)), Held(std::move(AHeld)) {}
  // "<family>_<control>_<field>", the round's name.
  const char* Name;
  TValueKind Kind;
  const char* Field;  // empty: a grid, or a control that holds its own value
  // Makes the control on the form (bound by the harness when Field is set).
  std::function<TWinControl*(TForm*, const TShownContext&)> Make;
  // What the control shows (empty function: a grid, whose cells are not read).
  std::function<String(TWinControl*)> Shown;
  // What it must show once left, from the field (or from the control's own
  // value when it has no field); empty function: the field's display text.
  std::function<String(TWinControl*, TField*)> Expected;
  // Its text follows a plain editing model: what was typed and pasted, with
  // Backspace, Delete, Home, End and the Shift selections, is what it shows
  // once left (unless it refused with a message).
  bool Typed = false;
  // F2, F4 or Alt+Down open a list or calendar of its own (not a modal
  // dialog, which the harness does not open).
  bool Lists = false;
  // Turns the modelled text into what the control shows once left (a number
  // edit formats it); answers false when the text says nothing certain.
  std::function<bool(TWinControl*, const String&, String&)> AfterLeave;
  // Sets up the field for this control (a display format, say).
  std::function<void(TField*)> PrepareField;
  // For a control that filters typed characters: whether one character,
  // typed at a place in the text left once the selection is gone, is taken
  // (1, with what it inserts), refused with nothing changed (0), or not
  // modelled (-1). Empty function: every character is taken as typed.
  TTyping Typing;
  // For a control that holds a number of its own: that number (false when
  // it holds none). Once left it is the number typed.
  std::function<bool(TWinControl*, double&)> Held;
  // For a grid: what its data cells show, read through the text path that
  // paints them.
  std::function<TShownCells(TWinControl*)> Cells;
};

// A grid whose cells are read by Cells.
inline TShownControl GridControl(const char* Name, TShownControl::TMake Make,
                                 std::function<TShownCells(TWinControl*)> Cells) {
  TShownControl c(Name, TValueKind::Grid, "", std::move(Make), nullptr);
  c.Cells = std::move(Cells);
  return c;
}

// What a field of dates only shows, formatted by the harness from the
// stored value: the short date (empty for null).
String DateOnlyText(TWinControl*, TField* Stored);

// Paints a grid again while its drawing event logs the cells (Hook(true)
// sets the event, Hook(false) takes it off) and answers the logged rows,
// top to bottom by their tops, each with the record of its place in the
// data link.
class TDataLink;
TShownCells PaintRows(TWinControl* Grid, TDataLink* Link, const std::function<void(bool)>& Hook,
                      const std::map<int, std::vector<std::pair<String, String>>>& Logged);

// The field name of the column grid family B's current cell is in (empty
// for another control).
String GridBColumn(TWinControl* Grid);

// Adds grid family B's controls.
void AddGridBShownControls(std::vector<TShownControl>& Controls);

// A grid of family B on `Parent` over `Source`, a column for each of
// `Fields`, no title row (its export writes the records alone).
class TDataSource;
class TMemoryStream;
TWinControl* MakeGridB(TWinControl* Parent, TDataSource* Source, const std::vector<String>& Fields);
// The whole grid written as CSV (or tab-separated text) into `Out`.
void ExportGridB(TWinControl* Grid, bool Csv, TMemoryStream& Out);
// Tab-separated text read back into the grid's dataset from its first
// record on.
void ImportGridBText(TWinControl* Grid, TMemoryStream& In);
// The separator of the CSV the grid writes.
char GridBCsvSeparator();
