/*
 * Offers the member levels in a combo box backed by three parallel vectors, where one index means
 * the same level in all four. Choose copies the entry at an index into the fields the getters
 * return. SetConnection must come before LoadLevels, and LoadLevels before a level is selected.
 */
#include "UMemberTypeListFrame.h"

#include <memory>

#include "db/JetSql.h"

QUILLA_PUBLISHED(TMemberTypeListFrame,
  Field("cbMemType", &Self::cbMemType),
  Method("cbMemTypeChange", &Self::cbMemTypeChange))

void TMemberTypeListFrame::LoadLevels() {
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(FConnection);
  q->SQL()->SetText(" select InitCurPaySum, MemDiscount, MemTypeID, MemTypeName from  MemInfoType where MemTypeID <> " +
                    SqlQuoted("-1") + " Order By MemTypeID ");
  q->Open();
  // All four lists are emptied together, since a leftover entry in one would shift its indexes
  // against the others.
  cbMemType->Items()->Clear();
  FInitCurPaySums.clear();
  FDiscounts.clear();
  FIDs.clear();
  for (q->First(); !q->Eof(); q->Next()) {
    cbMemType->Items()->Add(q->FieldByName("MemTypeName")->AsString());
    FInitCurPaySums.push_back(q->FieldByName("InitCurPaySum")->AsInteger());
    FDiscounts.push_back(q->FieldByName("MemDiscount")->AsCurrency());
    FIDs.push_back(q->FieldByName("MemTypeID")->AsString());
  }
  q->Close();
  cbMemType->SetItemIndex(0);
  // With no levels loaded, the values chosen earlier stay.
  if (!FIDs.empty()) Choose(0);
}

void TMemberTypeListFrame::SelectLevel(const String& MemTypeID) {
  int found = -1;
  for (int i = 0; i < LevelCount(); ++i)
    if (FIDs[static_cast<size_t>(i)] == MemTypeID) found = i;
  if (found < 0) return;
  cbMemType->SetItemIndex(found);
  Choose(found);
}

void TMemberTypeListFrame::SelectStoredLevel(const String& MemTypeID, const String& MemTypeName) {
  for (const String& id : FIDs)
    if (id == MemTypeID) return SelectLevel(MemTypeID);
  // Only id and name are passed in, so the added entry carries 0 points and a zero discount.
  cbMemType->Items()->Add(MemTypeName);
  FInitCurPaySums.push_back(0);
  FDiscounts.push_back(Currency());
  FIDs.push_back(MemTypeID);
  cbMemType->SetItemIndex(LevelCount() - 1);
  // Called directly, so the current values do not depend on the combo box raising its change
  // event.
  Choose(LevelCount() - 1);
}

void TMemberTypeListFrame::cbMemTypeChange(TObject*) {
  const int i = cbMemType->ItemIndex();
  // The index is -1 while nothing is selected.
  if (i >= 0 && i < LevelCount()) Choose(i);
}

void TMemberTypeListFrame::Choose(int Index) {
  const auto i = static_cast<size_t>(Index);
  FInitCurPaySum = FInitCurPaySums[i];
  FMemDiscount = FDiscounts[i];
  FMemTypeID = FIDs[i];
}
