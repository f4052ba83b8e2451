// The login dialog: finds the operator among the staff who may log in (by id
// or by name, with the password, letter case ignored), refuses an operator
// without a power group, and keeps the operator's rights.
#pragma once

#include "UDBEditBaseForm.h"
#include "UEmpInfoListFrame.h"
#include "UUserRights.h"
#include "skin/SUIEdit.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

class TLoginListBaseForm : public TDBEditBaseForm {
  QUILLA_CLASS(TLoginListBaseForm, TDBEditBaseForm)
 public:
  explicit TLoginListBaseForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  TImage* imgTop = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* lbHint = nullptr;
  TsuiEdit* etUserID = nullptr;
  TsuiEdit* etUserPass = nullptr;
  TEmpInfoListFrame* frEmpList = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void frEmpListcbEMPDataChange(TObject* Sender);
  void atOKExecute(TObject* Sender);

  // Finds the operator; on failure says so and focuses the password.
  bool CheckPassword();
  // Loads the kept operator's rights; false when no power group is assigned.
  bool LoadUserRights();
  void SetUserSysPower(const TUserSysPower& Value) { FUserSysPower = Value; }
  const TUserSysPower& UserSysPower() const { return FUserSysPower; }

  // The accepted operator, as stored in Employee.
  const String& EMPID() const { return FEMPID; }
  const String& EMPName() const { return FEMPName; }
  const String& Password() const { return FPassword; }

 protected:
  TLoginListBaseForm(TComponent* AOwner, TFormLayer) : TDBEditBaseForm(AOwner, FormLayer) {}

 private:
  String FEMPID;
  String FEMPName;
  String FPassword;
  TUserSysPower FUserSysPower;
};

// The picture across the top of the login dialog, drawn once.
TBitmap* LoginBannerBitmap();
