// The two combo frames of the settings pages and the dish dialog: dish
// categories and ordering-terminal types. Both list the names of a table
// whose ids run 1, 2, ... without gaps in the order listed, so the chosen
// id is the selected position + 1.
#pragma once

#include "db/ADODB.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "vcl/Forms.h"

// What the two frames share: the stored connection, the fill and the
// chosen id that follows the combo's position.
class TNumberedListFrame : public TFrame {
  QUILLA_CLASS(TNumberedListFrame, TFrame)
 public:
  void SetConnection(TADOConnection* Value) { FConnection = Value; }
  TADOConnection* Connection() const { return FConnection; }
  // The id of the selected entry; it keeps its previous value while the
  // list is empty.
  int ChosenID() const { return FChosenID; }
  // Selects position Index (the chosen id becomes Index + 1); ignored
  // outside the list.
  void SelectPosition(int Index);
  // Shows the stored id ID chosen: its entry when the list holds it, else
  // its stored name Name as an entry of its own after the listed ones,
  // which stands for ID while it is selected. A stored id the list does not
  // offer (category 0, the set menus; a terminal type no longer listed) is
  // thus shown and kept as stored, never taken for the first entry.
  void SelectID(int ID, const String& Name);
  // The number of entries listed (an entry of a stored id not among them
  // is not counted).
  int Count();

 protected:
  explicit TNumberedListFrame(TComponent* AOwner) : TFrame(AOwner) {}
  virtual TsuiComboBox* Combo() const = 0;
  // Fills the combo from the one column of Sql and selects the first entry.
  void Fill(const String& Sql);
  void ComboChanged();

 private:
  TADOConnection* FConnection = nullptr;
  int FChosenID = 0;
  int FListed = 0;
  // The entry after the listed ones, while it is there, and the id it
  // stands for.
  bool FHasStored = false;
  int FStoredID = 0;
};

class TMenuTypeListFrame : public TNumberedListFrame {
  QUILLA_CLASS(TMenuTypeListFrame, TNumberedListFrame)
 public:
  explicit TMenuTypeListFrame(TComponent* AOwner) : TNumberedListFrame(AOwner) { InitFrame(); }

  TsuiComboBox* cbMenuTypeList = nullptr;

  void LoadMenuTypes();
  // SelectID with the category's stored name ("套餐" for 0; the id when no
  // such category is stored).
  void SelectType(int TypeID);
  void cbMenuTypeListChange(TObject* Sender);

 protected:
  TsuiComboBox* Combo() const override { return cbMenuTypeList; }
};

class TClientInfoListFrame : public TNumberedListFrame {
  QUILLA_CLASS(TClientInfoListFrame, TNumberedListFrame)
 public:
  explicit TClientInfoListFrame(TComponent* AOwner) : TNumberedListFrame(AOwner) { InitFrame(); }

  TsuiComboBox* cbClientInfoList = nullptr;

  void LoadClientTypes();
  void cbClientInfoListChange(TObject* Sender);

 protected:
  TsuiComboBox* Combo() const override { return cbClientInfoList; }
};

// A drop-down list whose first Listed entries are what it offers, showing
// a stored text: its entry, or, for a text the list does not offer (a port
// or state written by an older or another program), an entry of its own
// after them that stands for the stored value while it is selected; an
// empty text selects nothing. An entry of its own shown for an earlier row
// gives way first. What the list shows is thus what is stored, and a save
// that writes what it shows writes the stored value back unchanged.
// Returns the position shown (-1 for none).
int ShowStoredEntry(TCustomComboBox* Combo, int Listed, const String& Text);
// A number edit of an edit dialog showing a stored number with the edit's
// decimals. As long as the edit shows what it was shown, the stored number
// is what the dialog writes back: one stored with more decimals than the
// edit shows (by an older version, an import) is not rounded by a save
// that did not touch it. Once the user changed the text, the typed number
// counts, held to the dialog's decimals by its checks.
class TStoredNumber {
 public:
  void Show(TsuiNumberEdit* Edit, const Currency& Stored);
  // Whether Show was called and the edit still shows what it put there.
  bool Untouched() const;
  const Currency& Stored() const { return FStored; }
  // A value the program put into the edit on the user's choice (a button
  // that fills it in) counts as changed, whatever the edit shows.
  void Forget() { FEdit = nullptr; }

 private:
  TsuiNumberEdit* FEdit = nullptr;
  Currency FStored;
  String FShown;
};
// Whether the entry selected is the stored value's own entry.
bool StoredEntrySelected(TCustomComboBox* Combo, int Listed);
// The same for a list whose position k stands for the number k - Offset
// (a port list): a stored number beyond the list shows as the serial port
// "COM<n>" + ComSuffix for n from 1, else as the number; the position just
// before the list (no port) selects nothing.
int ShowStoredNumber(TCustomComboBox* Combo, int Listed, int Offset, int Stored, const String& ComSuffix);
// The number the selection stands for: the stored one for its own entry
// or when nothing is selected.
int ChosenNumber(TCustomComboBox* Combo, int Listed, int Offset, int Stored);
