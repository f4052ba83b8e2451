/*
 * Fills a combo from the staff table and keeps two vectors beside it, so that combo position i,
 * FIDs[i] and FPasswords[i] describe the same entry. A change of selection copies that pair into
 * the chosen values.
 */
#include "UEmpInfoListFrame.h"

#include <memory>

QUILLA_PUBLISHED(TEmpInfoListFrame,
  Field("cbEMPData", &Self::cbEMPData),
  Method("cbEMPDataChange", &Self::cbEMPDataChange))

void TEmpInfoListFrame::LoadEmployees(int IsOP) {
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(FConnection);
  // IsOP is a number: nothing of the user's text reaches the statement.
  q->SQL()->SetText("select EMPID,EMPName,Password from Employee where  IsOP=" + std::to_string(IsOP) +
                    " order by AutoSortID asc");
  q->Open();
  cbEMPData->Items()->Clear();
  FIDs.clear();
  FPasswords.clear();
  // This entry takes position 0 in the combo and in both vectors, which keeps them aligned. With
  // it FIDs is never empty, so "*" is chosen even when the query finds no staff.
  if (FShowAll) {
    cbEMPData->Items()->Add("全部员工");
    FIDs.push_back("*");
    FPasswords.push_back("*");
  }
  for (q->First(); !q->Eof(); q->Next()) {
    cbEMPData->Items()->Add(q->FieldByName("EMPName")->AsString());
    FIDs.push_back(q->FieldByName("EMPID")->AsString());
    FPasswords.push_back(q->FieldByName("Password")->AsString());
  }
  q->Close();
  if (!FIDs.empty()) {
    cbEMPData->SetItemIndex(0);
    FEmpID = FIDs[0];
    FPassword = FPasswords[0];
  }
}

void TEmpInfoListFrame::cbEMPDataChange(TObject* /*Sender*/) {
  const int i = cbEMPData->ItemIndex();
  if (FIDs.empty() || i < 0 || i >= static_cast<int>(FIDs.size())) return;
  FEmpID = FIDs[i];
  FPassword = FPasswords[i];
}
