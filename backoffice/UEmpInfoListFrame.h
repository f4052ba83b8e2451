// A drop-down list of staff names that keeps, for the chosen entry, the
// staff id and the stored password. The embedding window compares passwords.
#pragma once

#include <vector>

#include "db/ADODB.h"
#include "skin/SUIComboBox.h"
#include "vcl/Forms.h"

class TEmpInfoListFrame : public TFrame {
  QUILLA_CLASS(TEmpInfoListFrame, TFrame)
 public:
  explicit TEmpInfoListFrame(TComponent* AOwner) : TFrame(AOwner) { InitFrame(); }

  TsuiComboBox* cbEMPData = nullptr;

  void SetConnection(TADOConnection* Value) { FConnection = Value; }
  void SetShowAll(bool Value) { FShowAll = Value; }
  // Lists the staff of the given IsOP value in the order they were created
  // and chooses the first entry (none: the chosen values stay as they were).
  void LoadEmployees(int IsOP);
  void cbEMPDataChange(TObject* Sender);

  void SetEmpID(const String& Value) { FEmpID = Value; }
  void SetPassword(const String& Value) { FPassword = Value; }
  const String& EmpID() const { return FEmpID; }
  const String& Password() const { return FPassword; }
  int EmpCount() const { return static_cast<int>(FIDs.size()); }

 private:
  TADOConnection* FConnection = nullptr;
  bool FShowAll = false;
  String FEmpID;
  String FPassword;
  std::vector<String> FIDs;
  std::vector<String> FPasswords;
};
