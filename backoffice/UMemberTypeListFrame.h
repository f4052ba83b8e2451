// A drop-down list of the member levels that keeps, for each entry, the
// level's initial points, discount and id, and the chosen level's values.
#pragma once

#include <vector>

#include "db/ADODB.h"
#include "skin/SUIComboBox.h"
#include "vcl/Forms.h"

class TMemberTypeListFrame : public TFrame {
  QUILLA_CLASS(TMemberTypeListFrame, TFrame)
 public:
  explicit TMemberTypeListFrame(TComponent* AOwner) : TFrame(AOwner) { InitFrame(); }

  TsuiComboBox* cbMemType = nullptr;

  void SetConnection(TADOConnection* Value) { FConnection = Value; }
  // Lists the levels (the hidden level "-1" left out) in id order and
  // chooses the first.
  void LoadLevels();
  // Chooses the level with this id; an id no entry has changes nothing.
  void SelectLevel(const String& MemTypeID);
  // Chooses a member's stored level: the entry of its id, or, for a level
  // the list does not offer (deleted since, or the hidden one), an entry of
  // its own under the stored name, so that the level shown is the member's
  // and is what a save writes back.
  void SelectStoredLevel(const String& MemTypeID, const String& MemTypeName);
  void cbMemTypeChange(TObject* Sender);

  int LevelCount() const { return static_cast<int>(FIDs.size()); }
  int InitCurPaySum() const { return FInitCurPaySum; }
  const Currency& MemDiscount() const { return FMemDiscount; }
  const String& MemTypeID() const { return FMemTypeID; }

 private:
  void Choose(int Index);
  TADOConnection* FConnection = nullptr;
  std::vector<int> FInitCurPaySums;
  std::vector<Currency> FDiscounts;
  std::vector<String> FIDs;
  int FInitCurPaySum = 0;
  Currency FMemDiscount;
  String FMemTypeID;
};
